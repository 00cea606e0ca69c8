// The asset factory: every kind of data defined in text is a forest of objects of one family of
// classes. A factory holds the family's class table, builds objects by class name, keeps them in
// one forest in file order, finds, walks, collects and destroys them, and parses definition files
// into the forest.
#pragma once

#include <cstdint>

#include "library/systemlib/common/hash.h"
#include "library/systemlib/common/memory.h"
#include "library/systemlib/common/stringname.h"
#include "source/common/ai/environmentmanager/gameobjectfactory.h"
#include "source/common/assets/assetproperty.h"

class cTriggerVolume;
class cEnvironmentVolume;

// The base of every definition object: its name hash and its three tree links.
class cAssetFactoryObject {
public:
    cAssetFactoryObject() = default;
    // The registry never outlives the object it describes.
    virtual ~cAssetFactoryObject();
    cAssetFactoryObject(const cAssetFactoryObject&) = delete;
    cAssetFactoryObject& operator=(const cAssetFactoryObject&) = delete;

    // HashName of the class name under which objects of this class are looked up.
    virtual uint32_t GetType() const = 0;
    virtual void RegisterProperties() {}
    // Called when the object's block closes; false fails the parse.
    virtual bool Finalise() { return true; }
    virtual bool ReservedQuery() const { return false; }
    virtual const char* GetName() const { return nullptr; }
    virtual void SetName(const char*, int32_t) {}
    // Keeps an audio parameter record the object holds within its limits; nothing for the others.
    virtual void ClampAudioSettings() {}
    // The object as a trigger volume definition; null for every other class.
    virtual const cTriggerVolume* AsTriggerVolumeDefinition() const { return nullptr; }
    // The object as an environment volume definition; null for every other class.
    virtual const cEnvironmentVolume* AsEnvironmentVolumeDefinition() const { return nullptr; }

    // Appends at the end of the child chain.
    void AddChild(cAssetFactoryObject* child);
    // Appends at the end of this object's chain, under the chain's parent.
    void AddSibling(cAssetFactoryObject* object);
    // Unlinks the first object after this one in its chain whose GetName is the name, exactly.
    cAssetFactoryObject* UnlinkSiblingByName(const char* name);

    uint32_t GetNameHash() const { return mNameHash; }
    void SetNameHash(uint32_t hash) { mNameHash = hash; }
    cAssetFactoryObject* GetFirstChild() const { return mFirstChild; }
    cAssetFactoryObject* GetNextSibling() const { return mNextSibling; }
    cAssetFactoryObject* GetParent() const { return mParent; }

private:
    friend class cProtoAssetFactory;

    uint32_t mNameHash = 0;
    cAssetFactoryObject* mFirstChild = nullptr;
    cAssetFactoryObject* mNextSibling = nullptr;
    cAssetFactoryObject* mParent = nullptr;
};

// A definition object that keeps the block's name token as its own name.
class cNamedAssetObject : public cAssetFactoryObject {
public:
    explicit cNamedAssetObject(const char* name = "") : mName(name) {}
    const char* GetName() const override { return mName.GetText(); }
    void SetName(const char* name, int32_t length) override { mName.Set(name, length); }

    cStringName mName;
};

using tAssetCreator = cAssetFactoryObject* (*)();

// One entry of a family's class table; index 0 is the class that "cZombieSpawnRegion" builds.
struct tAssetClass {
    const char* mName;
    tAssetCreator mCreator;  // null for a class not built yet: the name is known, nothing is made
};

// The creator of every class: an object from the game object factory's pools.
template <typename T>
cAssetFactoryObject* CreateAssetObject() {
    cGameObjectFactory* factory = cGameObjectFactory::Instance();
    return factory != nullptr ? factory->Create<T>() : nullptr;
}

class cProtoAssetFactory {
public:
    // Nested blocks deeper than this fail the parse.
    static constexpr int32_t MAX_PARSE_DEPTH = 64;

    cProtoAssetFactory(const tAssetClass* classes, int32_t count);
    // Frees nothing: the managers free their forests themselves.
    virtual ~cProtoAssetFactory() = default;
    cProtoAssetFactory(const cProtoAssetFactory&) = delete;
    cProtoAssetFactory& operator=(const cProtoAssetFactory&) = delete;

    // A named top-level object of the class (null: "cApplianceItem"), or null.
    virtual cAssetFactoryObject* Create(const char* objectName, const char* className);
    // Destroys the top-level object of that name with its descendants.
    virtual bool Remove(const char* objectName);
    // The first object in walk order from the start (itself included; null: the root) with the hash.
    virtual cAssetFactoryObject* FindByHash(uint32_t nameHash, cAssetFactoryObject* start);

    bool FindClassIndex(const char* token, int32_t length, int32_t* index) const;
    cAssetFactoryObject* CreateByClassName(const char* token, int32_t length) const;
    cAssetFactoryObject* FindByName(const char* objectName, cAssetFactoryObject* start) {
        return FindByHash(HashName(objectName), start);
    }
    cAssetFactoryObject* GetNextObject(uint32_t type, cAssetFactoryObject* previous) const;
    void CountObjectsOfType(uint32_t type, cAssetFactoryObject* first, cAssetFactoryObject** out, int32_t* count,
                            bool store) const;
    // A null-terminated array in walk order from the top end of the heap (MAP_TEMP), freed by the
    // caller with delete[]; null only when the allocation fails.
    cAssetFactoryObject** CollectObjectsOfType(uint32_t type, int32_t heap, cAssetFactoryObject* parent) const;
    void DeleteAll();

    // Reads and parses a definition file into the forest: from the data files when fromArchive is
    // set, else from the file system. A file that cannot be read, or that holds a zero byte, fails.
    bool LoadFile(const char* path, int32_t heap, bool fromArchive, bool wholeFile);
    // Parses a terminated text from the cursor; depth 0 reads to the end.
    bool ParseFile(const char* textStart, const char** cursor, cAssetFactoryObject* parent, int32_t depth,
                   const char* path);
    static void ReportParseError(const char* message, const char* textStart, const char* errorPosition,
                                 const char* path);
    // A value the property refused (not a finite number): logged with the key, the file and the line; the
    // parse goes on with the member's default.
    static void ReportRefusedValue(const char* key, int32_t keyLength, const char* textStart, const char* valuePosition,
                                   const char* path);

    cAssetFactoryObject* GetRoot() const { return mRoot; }
    // Changes whenever objects of the forest are destroyed, and differs between factories: a holder
    // of pointers into the forest tells from it that they may be gone.
    uint32_t GetGeneration() const { return mGeneration; }
    int32_t GetClassCount() const { return mCount; }
    const char* GetClassName(int32_t index) const {
        return (index >= 0 && index < mCount) ? mClasses[index].mName : nullptr;
    }

    // The next object in walk order, not leaving the chain under boundary (null: the whole forest).
    static cAssetFactoryObject* NextInWalk(const cAssetFactoryObject* object, const cAssetFactoryObject* boundary);
    // Destroys the object and every descendant, children before parents; the object must be unlinked.
    static void DestroyTree(cAssetFactoryObject* object);

protected:
    void AddTopLevel(cAssetFactoryObject* object);

    cAssetFactoryObject* mRoot = nullptr;
    // The last top-level object, so that appending does not walk the whole chain; reset whenever a
    // top-level object leaves the forest.
    cAssetFactoryObject* mLastTopLevel = nullptr;
    const tAssetClass* mClasses;
    int32_t mCount;
    uint32_t mGeneration;

private:
    void NextGeneration();
};
