// The timed events of a cinematic, as its text file defines them: each runs its event operation when
// the cinematic reaches its time.
#pragma once

#include <cstdint>

#include "library/systemlib/common/math.h"
#include "library/systemlib/common/stringname.h"
#include "source/common/assets/assetfactory.h"

class cZombieInfo;
class cZombieManager;

// What every cinematic event gives first: when it runs, how long, and a note for the editor. The
// cinematic manager is the only caller of the event operations; it drives them as the cinematic's time
// passes through the window [Time, Time + Duration].
class cCineEvent : public cAssetFactoryObject {
public:
    // Every event class reports the one type, so the cinematic finds its events whatever their class.
    static constexpr uint32_t CINE_EVENT_TYPE = HashName("cCineEvent");

    cCineEvent() { ApplyPropertyDefaults(*this); }
    uint32_t GetType() const override { return CINE_EVENT_TYPE; }
    void RegisterProperties() override { RegisterDeclaredProperties(*this); }
    bool ReservedQuery() const override { return true; }
    const char* GetName() const override { return mName.GetText(); }
    void SetName(const char* name, int32_t length) override { mName.Set(name, length); }
    // Per-playback state back to its start; the manager itself never calls it.
    virtual void Reset() {}
    // Once for every event when the cinematic has loaded: what must load or be made before playing.
    virtual void OnLevelLoaded() {}
    // When playing starts, and again after an exclusive cinematic's streaming wait.
    virtual void Prepare() {}
    // The first frame of the window, every frame of it (fraction 0 to 1, taken at the previous
    // frame's time) and the first frame after it.
    virtual void OnStart() {}
    virtual void Update(float fraction) { (void)fraction; }
    virtual void OnEnd() {}

    template <typename V>
    void DeclareProperties(V& v) {
        v(PROPERTY_FLOAT, "Time", mTime, 0.0f);
        v(PROPERTY_FLOAT, "Duration", mDuration, 0.0f);
        v(PROPERTY_STRING, "Annotation", mAnnotation, "");
    }

    cStringName mName;
    float mTime = 0.0f;
    float mDuration = 0.0f;
    cStringName mAnnotation;
};

// An author's note on the timeline: read with the cinematic, never started (it is no event).
class cCineAnnotation : public cAssetFactoryObject {
public:
    static constexpr uint32_t TYPE = HashName("cCineAnnotation");

    cCineAnnotation() { ApplyPropertyDefaults(*this); }
    uint32_t GetType() const override { return TYPE; }
    void RegisterProperties() override { RegisterDeclaredProperties(*this); }
    const char* GetName() const override { return mName.GetText(); }
    void SetName(const char* name, int32_t length) override { mName.Set(name, length); }

    template <typename V>
    void DeclareProperties(V& v) {
        v(PROPERTY_STRING, "Name", mName, "");
        v(PROPERTY_FLOAT, "Time", mTime, 0.0f);
        v(PROPERTY_FLOAT, "Duration", mDuration, 0.0f);
    }

    cStringName mName;
    float mTime = 0.0f;
    float mDuration = 0.0f;
};

// Creates one zombie of a given body where and as the cinematic wants it, straight through the zombie
// manager: no event is sent, every machine plays the cinematic itself.
class cCineZombieSpawnSpecific : public cCineEvent {
public:
    static constexpr uint32_t TYPE = HashName("cCineZombieSpawnSpecific");

    cCineZombieSpawnSpecific() { ApplyPropertyDefaults(*this); }
    uint32_t GetType() const override { return TYPE; }
    void RegisterProperties() override {
        cCineEvent::RegisterProperties();
        RegisterDeclaredProperties(*this);
    }
    // Spawns through the game scene's zombie manager.
    void OnStart() override;
    // Forgets the zombie made before, then asks the zombie manager for a new one; the zombie made, or
    // null when none could be (or there is no zombie manager).
    cZombieInfo* Spawn(cZombieManager* zombies);
    cZombieInfo* GetSpawnedZombie() const { return mZombie; }

    template <typename V>
    void DeclareProperties(V& v) {
        v(PROPERTY_VECTOR, "ZombieLocation", mZombieLocation, COORD3(0.0f, 0.0f, 0.0f));
        v(PROPERTY_FLOAT, "ZombieHeading", mZombieHeading, 0.0f);
        v(PROPERTY_INT, "BodyType", mBodyType, 0);
        v(PROPERTY_INT64, "ZombieNumber", mZombieNumber, int64_t{0});
        v(PROPERTY_INT, "ShaderVariation", mShaderVariation, 0);
    }

    COORD3 mZombieLocation;
    float mZombieHeading = 0.0f;
    int32_t mBodyType = 0;
    int64_t mZombieNumber = 0;
    int32_t mShaderVariation = 0;

private:
    cZombieInfo* mZombie = nullptr;
};

// The creators the cinematic class table names.
cAssetFactoryObject* CreateCineZombieSpawnSpecific();
cAssetFactoryObject* CreateCineAnnotation();
