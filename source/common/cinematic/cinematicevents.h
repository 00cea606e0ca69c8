// The timed events of a cinematic, as its text file defines them: each runs its event operation when
// the cinematic reaches its time.
#pragma once

#include <cstdint>

#include "library/systemlib/common/math.h"
#include "library/systemlib/common/stringname.h"
#include "source/common/ai/environmentmanager/dynamicpropextension.h"
#include "source/common/ai/zombiehandle.h"
#include "source/common/audio/zombiencemanager.h"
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

class cCinematicManager;

// The cinematic manager the events talk to: the game scene's, or the one a test set.
cCinematicManager* GetEventCinematicManager();
void SetEventCinematicManager(cCinematicManager* manager);
// The zombie manager the zombie events create through: the game scene's, or the one a test set.
cZombieManager* GetEventZombieManager();
void SetEventZombieManager(cZombieManager* zombies);

class cNPCActor;
// The game scene's NPC of that character name, none for an empty name.
cNPCActor* FindCinematicNPC(const char* name);

// The construction and registration of a character event: the base's properties first, then its own.
// The type stays the base's, so the cinematic finds the event among its children.
#define GM_CINE_CHARACTER_EVENT(cls)        \
    cls() { ApplyPropertyDefaults(*this); } \
    void RegisterProperties() override {    \
        cCineEvent::RegisterProperties();   \
        RegisterDeclaredProperties(*this);  \
    }

// The end of a cinematic zombie's event: the zombie is handed back to the zombie AI (desired state 6)
// unless it is gone.
void ReleaseCinematicZombie(const tZombieHandle& zombie);

// Starts the main animation of one actor: the track is prepared when the cinematic loads and bound when
// it starts playing, whatever the event's Time.
class cCineAnim : public cCineEvent {
public:
    GM_CINE_CHARACTER_EVENT(cCineAnim)
    void OnLevelLoaded() override;
    void Prepare() override;

    template <typename V>
    void DeclareProperties(V& v) {
        v(PROPERTY_STRING, "AnimationName", mAnimationName, "");
        v(PROPERTY_BOOL, "LoopAnimation", mLoopAnimation, false);
    }

    cStringName mAnimationName;
    bool mLoopAnimation = false;
    int32_t mManagerValue = 0;
};

// Spawns a zombie that plays the track and registers it under the text after the "~".
class cCineZombieAnim : public cCineEvent {
public:
    static constexpr int32_t NAME_LENGTH = 64;

    GM_CINE_CHARACTER_EVENT(cCineZombieAnim)
    void Reset() override;
    void OnLevelLoaded() override;
    void OnStart() override;
    void OnEnd() override;
    cZombieInfo* GetZombie() const { return mZombie.Get(); }
    const char* GetZombieName() const { return mZombieName; }

    template <typename V>
    void DeclareProperties(V& v) {
        v(PROPERTY_STRING, "AnimationName", mAnimationName, "");
        v(PROPERTY_INT, "BodyType", mBodyType, 0);
    }

    cStringName mAnimationName;
    int32_t mBodyType = 0;

protected:
    // The zombie the manager made for the track, named after the role when the role is longer than one
    // character (at most 63 kept).
    void Adopt(cZombieInfo* zombie);

    tZombieHandle mZombie;
    char mZombieName[NAME_LENGTH] = {};
};

class cCineSpecificZombieAnim : public cCineZombieAnim {
public:
    cCineSpecificZombieAnim() { ApplyPropertyDefaults(*this); }
    void RegisterProperties() override {
        cCineEvent::RegisterProperties();
        RegisterDeclaredProperties(*this);
    }
    void OnStart() override;

    template <typename V>
    void DeclareProperties(V& v) {
        cCineZombieAnim::DeclareProperties(v);
        v(PROPERTY_INT64, "ZombieNumber", mZombieNumber, int64_t{0});
        v(PROPERTY_INT, "ShaderVariation", mShaderVariation, 0);
    }

    int64_t mZombieNumber = 0;
    int32_t mShaderVariation = 0;
};

// Creates one zombie with a random appearance where the cinematic wants it.
class cCineZombieSpawn : public cCineEvent {
public:
    GM_CINE_CHARACTER_EVENT(cCineZombieSpawn)
    // Spawns through the game scene's zombie manager.
    void OnStart() override { Spawn(GetEventZombieManager()); }
    void OnEnd() override { ReleaseCinematicZombie(mZombie); }
    // Forgets the zombie made before, then asks the zombie manager for a new one; the zombie made, or
    // null when none could be (or there is no zombie manager).
    virtual cZombieInfo* Spawn(cZombieManager* zombies);
    cZombieInfo* GetSpawnedZombie() const { return mZombie.Get(); }

    template <typename V>
    void DeclareProperties(V& v) {
        v(PROPERTY_VECTOR, "ZombieLocation", mZombieLocation, COORD3(0.0f, 0.0f, 0.0f));
        v(PROPERTY_FLOAT, "ZombieHeading", mZombieHeading, 0.0f);
        v(PROPERTY_INT, "BodyType", mBodyType, 0);
    }

    COORD3 mZombieLocation;
    float mZombieHeading = 0.0f;
    int32_t mBodyType = 0;

protected:
    tZombieHandle mZombie;
};

// Creates one zombie of a given body where and as the cinematic wants it, straight through the zombie
// manager: no event is sent, every machine plays the cinematic itself.
class cCineZombieSpawnSpecific : public cCineZombieSpawn {
public:
    cCineZombieSpawnSpecific() { ApplyPropertyDefaults(*this); }
    void RegisterProperties() override {
        cCineEvent::RegisterProperties();
        RegisterDeclaredProperties(*this);
    }
    cZombieInfo* Spawn(cZombieManager* zombies) override;

    template <typename V>
    void DeclareProperties(V& v) {
        cCineZombieSpawn::DeclareProperties(v);
        v(PROPERTY_INT64, "ZombieNumber", mZombieNumber, int64_t{0});
        v(PROPERTY_INT, "ShaderVariation", mShaderVariation, 0);
    }

    int64_t mZombieNumber = 0;
    int32_t mShaderVariation = 0;
};

// The zombie sets a cinematic needs, loaded with it and given back at its end.
class cCineZombieSetLoad : public cCineEvent {
public:
    static constexpr int32_t NO_SET = -1;

    GM_CINE_CHARACTER_EVENT(cCineZombieSetLoad)
    void OnLevelLoaded() override;
    void OnEnd() override;
    // The mask of the three sets other than -1; a number outside the set table is not marked (logged).
    uint32_t BuildMask() const;

    template <typename V>
    void DeclareProperties(V& v) {
        v(PROPERTY_INT, "ZombieSet1", mZombieSet1, NO_SET);
        v(PROPERTY_INT, "ZombieSet2", mZombieSet2, NO_SET);
        v(PROPERTY_INT, "ZombieSet3", mZombieSet3, NO_SET);
    }

    int32_t mZombieSet1 = NO_SET;
    int32_t mZombieSet2 = NO_SET;
    int32_t mZombieSet3 = NO_SET;
    // The mask the load set was last rebuilt from, and whether it was the level's own sets (no mask).
    uint32_t mLastMask = 0;
    bool mLastOwnSets = false;
    int32_t mRebuilds = 0;

private:
    // The zombie manager's load set built afresh: for the sets of the mask, or the level's own sets
    // without one.
    void RebuildLoadSet(const uint32_t* mask);
};

// Bursts the head of a named cinematic zombie owned by this machine's player.
class cCineHeadPopEvent : public cCineEvent {
public:
    GM_CINE_CHARACTER_EVENT(cCineHeadPopEvent)
    void OnStart() override;
    // The zombie whose head may burst here: active, owned by this machine's player, not in states 2, 5
    // or 6.
    static bool CanPop(const cZombieInfo* zombie);

    template <typename V>
    void DeclareProperties(V& v) {
        v(PROPERTY_STRING, "ZombieName", mZombieName, "");
    }

    cStringName mZombieName;
};

// Fades an NPC between two transparencies over the event's window; 2.0 (no fade) after it.
class cCineNPCTransparency : public cCineEvent {
public:
    static constexpr float NO_FADE = 2.0f;

    GM_CINE_CHARACTER_EVENT(cCineNPCTransparency)
    void Prepare() override;
    void Update(float fraction) override;
    void OnEnd() override;

    template <typename V>
    void DeclareProperties(V& v) {
        v(PROPERTY_STRING, "NPCName", mNPCName, "");
        v(PROPERTY_FLOAT, "mTransparencyStart", mTransparencyStart, 0.0f);
        v(PROPERTY_FLOAT, "mTransparencyEnd", mTransparencyEnd, 0.0f);
    }

    cStringName mNPCName;
    float mTransparencyStart = 0.0f;
    float mTransparencyEnd = 0.0f;
    tActorHandle mActor;
};

// Puts an outfit (0 to 190) on the cinematic's player.
class cCineClothesChangeEvent : public cCineEvent {
public:
    static constexpr int32_t LAST_OUTFIT = 190;

    GM_CINE_CHARACTER_EVENT(cCineClothesChangeEvent)
    void OnStart() override;

    template <typename V>
    void DeclareProperties(V& v) {
        v(PROPERTY_INT, "OutFitID", mOutFitID, 0);
    }

    int32_t mOutFitID = 0;
};

// Keeps the players' held items visible while its window lasts.
class cCineShowHeldProps : public cCineEvent {
public:
    GM_CINE_CHARACTER_EVENT(cCineShowHeldProps)
    void OnStart() override;
    void OnEnd() override;
    template <typename V>
    void DeclareProperties(V&) {}
};

// Lights the world as at night for the rest of the cinematic.
class cCineZombieRedEyeEvent : public cCineEvent {
public:
    GM_CINE_CHARACTER_EVENT(cCineZombieRedEyeEvent)
    void OnStart() override;
    template <typename V>
    void DeclareProperties(V&) {}
};

// Silences the zombie ambience while its window lasts.
class cCineZombianceOff : public cCineEvent {
public:
    static constexpr int32_t STATE_ON = cZombienceManager::STATE_NORMAL;
    static constexpr int32_t STATE_OFF = cZombienceManager::STATE_OFF;

    GM_CINE_CHARACTER_EVENT(cCineZombianceOff)
    void OnStart() override;
    void OnEnd() override;
    template <typename V>
    void DeclareProperties(V&) {}
};

// Registers only the base properties and does nothing.
class cCineControllerVibrate : public cCineEvent {
public:
    GM_CINE_CHARACTER_EVENT(cCineControllerVibrate)
    template <typename V>
    void DeclareProperties(V&) {}
};

// X(class): the character events, with their creators for the cinematic class table.
#define GM_CINE_CHARACTER_EVENT_CLASSES(X)                                                                       \
    X(cCineAnim)                                                                                                 \
    X(cCineZombieAnim) X(cCineSpecificZombieAnim) X(cCineZombieSpawn) X(cCineZombieSetLoad) X(cCineHeadPopEvent) \
        X(cCineNPCTransparency) X(cCineClothesChangeEvent) X(cCineShowHeldProps) X(cCineZombieRedEyeEvent)       \
            X(cCineZombianceOff) X(cCineControllerVibrate)

// The creators the cinematic class table names.
#define GM_CINE_CHARACTER_CREATOR_DECLARATION(cls) cAssetFactoryObject* Create##cls();
GM_CINE_CHARACTER_EVENT_CLASSES(GM_CINE_CHARACTER_CREATOR_DECLARATION)
#undef GM_CINE_CHARACTER_CREATOR_DECLARATION
cAssetFactoryObject* CreateCineZombieSpawnSpecific();
cAssetFactoryObject* CreateCineAnnotation();
