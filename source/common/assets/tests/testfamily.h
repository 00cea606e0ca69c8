// A small family of definition classes for the factory and parser tests: one class that keeps the
// base operations, one with a property of every type code, a derived one that repeats a name and
// adds a numbered run, and a container that records the order in which objects are destroyed.
#pragma once

#include <string>
#include <vector>

#include "source/common/ai/environmentmanager/gameobjectfactory.h"
#include "source/common/assets/assetfactory.h"
#include "source/common/assets/assetmanager.h"

namespace testfamily {

// Names of destroyed objects, in destruction order.
inline std::vector<std::string>& Destroyed() {
    static std::vector<std::string> destroyed;
    return destroyed;
}

// Keeps only the name hash.
class cTestMarker : public cAssetFactoryObject {
public:
    static constexpr uint32_t TYPE = HashName("cTestMarker");
    uint32_t GetType() const override { return TYPE; }
};

class cTestValues : public cAssetFactoryObject {
public:
    static constexpr uint32_t TYPE = HashName("cTestValues");
    cTestValues() { ApplyPropertyDefaults(*this); }
    ~cTestValues() override { Destroyed().push_back(mName.GetText()); }
    uint32_t GetType() const override { return TYPE; }
    void RegisterProperties() override { RegisterDeclaredProperties(*this); }
    bool Finalise() override { return !mFailFinalise; }
    const char* GetName() const override { return mName.GetText(); }
    void SetName(const char* name, int32_t length) override { mName.Set(name, length < 63 ? length : 63); }

    template <typename V>
    void DeclareProperties(V& v) {
        v(PROPERTY_STRING, "Label", mLabel, "unlabelled");
        v(PROPERTY_FLOAT, "Radius", mRadius, 1.5f);
        v(PROPERTY_INT, "Count", mCount, 3);
        v(PROPERTY_INT_ALT, "Limit", mLimit, 0);
        v(PROPERTY_BOOL, "Enabled", mEnabled, false);
        v(PROPERTY_HASH_NUMBER, "Id", mId, 0u);
        v(PROPERTY_VECTOR, "Location", mLocation, COORD3(0.0f, 1.0f, 0.0f));
        v(PROPERTY_FOUR_FLOATS, "Colour", mColour, COORD4(1.0f, 1.0f, 1.0f, 1.0f));
        v(PROPERTY_ROTATION, "Rotation", mRotation, QUAT());
        v.Ignored("Comment");
        v(PROPERTY_TEXT_NUMBER, "TextId", mTextId, -1);
        v(PROPERTY_LEVEL_LOCATION, "Place", mPlace, tLevelLocation());
        v(PROPERTY_HASHED_NAME, "Model", mModel, 0u);
        v(PROPERTY_HASHED_NAME_ALT, "Sound", mSound, 0u);
        v(PROPERTY_INT64, "Money", mMoney, int64_t{0});
        v(PROPERTY_BOOL, "FailFinalise", mFailFinalise, false);
    }

    cStringName mName;
    cStringName mLabel;
    float mRadius = 0.0f;
    int32_t mCount = 0;
    int32_t mLimit = 0;
    bool mEnabled = false;
    uint32_t mId = 0;
    COORD3 mLocation;
    COORD4 mColour;
    QUAT mRotation;
    int32_t mTextId = 0;
    tLevelLocation mPlace;
    uint32_t mModel = 0;
    uint32_t mSound = 0;
    int64_t mMoney = 0;
    bool mFailFinalise = false;
};

// Registers "Radius" a second time (the ancestor's entry wins) and a numbered run.
class cTestDerived : public cTestValues {
public:
    static constexpr uint32_t TYPE = HashName("cTestDerived");
    cTestDerived() { ApplyPropertyDefaults(*this); }
    uint32_t GetType() const override { return TYPE; }
    void RegisterProperties() override {
        cTestValues::RegisterProperties();
        RegisterDeclaredProperties(*this);
    }

    template <typename V>
    void DeclareProperties(V& v) {
        v(PROPERTY_FLOAT, "radius", mOwnRadius, 7.0f);
        v(PROPERTY_VECTOR, "Vertex", mVertices, 3, COORD3());
    }

    float mOwnRadius = 0.0f;
    COORD3 mVertices[4];
};

// Holds children; its own value tells whether a line reached it.
class cTestContainer : public cTestValues {
public:
    static constexpr uint32_t TYPE = HashName("cTestContainer");
    uint32_t GetType() const override { return TYPE; }
};

inline const tAssetClass TEST_CLASSES[] = {
    {"cTestMarker", &CreateAssetObject<cTestMarker>},
    {"cTestValues", &CreateAssetObject<cTestValues>},
    {"cTestDerived", &CreateAssetObject<cTestDerived>},
    {"cTestContainer", &CreateAssetObject<cTestContainer>},
    {"cTestUnbuilt", nullptr},
};
constexpr int32_t TEST_CLASS_COUNT = 5;

// A family that has the class a null class name stands for.
inline const tAssetClass ITEM_LIKE_CLASSES[] = {
    {"cTestValues", &CreateAssetObject<cTestValues>},
    {"cApplianceItem", &CreateAssetObject<cTestContainer>},
};

// Every test gets a fresh game object factory and an empty registry.
class cFamilyFixture {
public:
    cFamilyFixture() {
        cGameObjectFactory::CreateInstance();
        ClearAssetProperties();
        Destroyed().clear();
    }
    ~cFamilyFixture() {
        ClearAssetProperties();
        cGameObjectFactory::DestroyInstance();
        Destroyed().clear();
    }
    cFamilyFixture(const cFamilyFixture&) = delete;
    cFamilyFixture& operator=(const cFamilyFixture&) = delete;
};

// The one asset manager for a test's lifetime; it takes the factories that exist already.
class cAssetManagerScope {
public:
    cAssetManagerScope() { cAssetManager::Create(); }
    ~cAssetManagerScope() { cAssetManager::Destroy(); }
    cAssetManagerScope(const cAssetManagerScope&) = delete;
    cAssetManagerScope& operator=(const cAssetManagerScope&) = delete;
    cAssetManager& operator*() const { return *cAssetManager::Instance(); }
    cAssetManager* operator->() const { return cAssetManager::Instance(); }
};

}  // namespace testfamily
