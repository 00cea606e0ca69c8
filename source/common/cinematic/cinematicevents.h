// The timed events of a cinematic, as its text file defines them: each runs its event operation when
// the cinematic reaches its time.
#pragma once

#include <cstdint>

#include "library/systemlib/common/math.h"
#include "library/systemlib/common/stringname.h"
#include "source/common/assets/assetfactory.h"

class cZombieInfo;
class cZombieManager;

// What every cinematic event gives first: when it runs, how long, and a note for the editor.
class cCinematicEvent : public cAssetFactoryObject {
public:
    // Every event class reports the one type, so the cinematic finds its events whatever their class.
    static constexpr uint32_t CINE_EVENT_TYPE = HashName("cCineEvent");

    cCinematicEvent() { ApplyPropertyDefaults(*this); }
    uint32_t GetType() const override { return CINE_EVENT_TYPE; }
    void RegisterProperties() override { RegisterDeclaredProperties(*this); }
    bool ReservedQuery() const override { return true; }
    const char* GetName() const override { return mName.GetText(); }
    void SetName(const char* name, int32_t length) override { mName.Set(name, length); }
    // Called by the cinematic manager when the cinematic reaches the event.
    virtual void RunEvent() {}
    // The cinematic manager's steps: when the cinematic is set up, when the event's time comes, every
    // frame of its duration (fraction 0 to 1 of it) and when it is over.
    virtual void OnBegin() {}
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

// Creates one zombie of a given body where and as the cinematic wants it, straight through the zombie
// manager: no event is sent, every machine plays the cinematic itself.
class cCineZombieSpawnSpecific : public cCinematicEvent {
public:
    static constexpr uint32_t TYPE = HashName("cCineZombieSpawnSpecific");

    cCineZombieSpawnSpecific() { ApplyPropertyDefaults(*this); }
    uint32_t GetType() const override { return TYPE; }
    void RegisterProperties() override {
        cCinematicEvent::RegisterProperties();
        RegisterDeclaredProperties(*this);
    }
    // Spawns through the game scene's zombie manager.
    void RunEvent() override;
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
