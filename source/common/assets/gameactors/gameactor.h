// The game's human actors as the game core drives them: the player and NPC actors with their status
// information, physics proxy, animation controllers and the character an NPC was spawned with.
#pragma once

#include <cstdint>

#include "library/systemlib/common/math.h"
#include "source/common/ai/hitmemory.h"
#include "source/common/animation/animpools.h"
#include "source/common/core/sceneobject.h"

class cScene;
class cCharacterProxy;
class cGameActor;

constexpr int32_t ROLE_PLAYER = 1;
constexpr int32_t ROLE_NPC = 2;
constexpr int32_t ROLE_NONE = -1;

// The character definition an NPC is spawned with.
class cCharacterDefinition {
public:
    static constexpr int32_t NAME_LENGTH = 64;
    explicit cCharacterDefinition(const char* name);
    const char* GetName() const { return mName; }
    uint32_t GetNameHash() const { return mNameHash; }

    char mName[NAME_LENGTH] = {};
    uint32_t mNameHash = 0;
    uint32_t mNameId = 0;
    COORD3 mScale{1.0f, 1.0f, 1.0f};
    float mTauntDistance = 0.0f;
    float mTauntInterval = 0.0f;
    int32_t mKind = 0;
    int32_t mCharacterId = 0;
};

class cVehicle {
public:
    cGameActor* mRider = nullptr;
    // Clears the rider's physics flags and lets it go.
    void ReleaseRider(cGameActor* replacement) { mRider = replacement; }
};

class cHumanStatusInfo {
public:
    void Reset();
    bool HandleBroadcast(int32_t, int32_t, int32_t) { return true; }
    // A status animation request: a state at a position and heading with a blend value and priority.
    void StartState(int32_t state, const COORD3& position, float heading, int32_t blend, int32_t priority);

    cGameActor* mParent = nullptr;
    bool mHasHealth = true;
    float mHealth = 1.0f;
    int32_t mPendingAnimRequest = 0;
    cVehicle* mVehicle = nullptr;
    int32_t mStartedState = 0;
    int32_t mStartedBlend = 0;
    int32_t mStartedPriority = 0;
    // The guard against repeats of notification 9: set with the time it was raised; a time of -1 (after
    // a money pick-up) lets the next one through.
    bool mGuardActive = false;
    float mGuardTime = 0.0f;
    // When the two throttled notification pairs were last delivered for this actor.
    float mThrottleStamps[2] = {-1.0e9f, -1.0e9f};
    // The hits the actor took or dealt lately, and its count of attacks (the key of most melee hits).
    tHitMemory mHitMemory;
    int32_t mAttackCounter = 0;
};

class cGameActor : public cSceneObject {
public:
    static constexpr int32_t NUM_ANIM_CONTROLLERS = 4;
    static constexpr int32_t JOINTS_PER_ACTOR = 128;
    static constexpr float SURROUNDINGS_INVALIDATE_SECONDS = 12345.0f;

    explicit cGameActor(cScene* scene);
    ~cGameActor() override;

    virtual void ResetActor();
    virtual void Update(float dt);
    virtual void Render(void* renderContext);
    virtual void PreRender(void* renderContext);
    virtual void SetDormant(bool dormant);
    virtual void SetHeading(float heading) { mHeading = heading; }
    virtual void SetScale(const COORD3& scale) { mRecords[0].mScale = scale; }
    virtual void PostUpdate(float dt);
    virtual void SendMessage(int32_t message, int32_t argument);
    virtual void SyncPhysicsProxy();
    virtual void RenderSecondPass(void* renderContext);
    virtual void RenderOverlays(void* renderContext);
    virtual bool IsPlayer() const { return false; }
    virtual float GetSize() const { return mSize; }
    virtual bool IsBusyWithSpecialState() const { return mBusy; }

    cHumanStatusInfo& GetStatusInfo() { return mStatusInfo; }
    const cHumanStatusInfo& GetStatusInfo() const { return mStatusInfo; }
    const cCharacterDefinition* GetSpawnCharacter() const { return mSpawnCharacter; }
    // Dormant exactly when no character; the character's scale applies while it is set.
    void SetSpawnCharacter(const cCharacterDefinition* character);
    void InvalidateSurroundings();
    void RebuildPhysicsProxy(int32_t);
    void ResetAnimControllers();
    void ClearControllerInputs();
    cAnimStateController* GetAnimController(int32_t index) { return mControllers[index & 3]; }
    bool IsPlayerControlState2() const { return mRole == ROLE_NPC && mControlState == 2; }
    float GetHeading() const { return mHeading; }
    float GetCapsuleHeight() const { return mCapsuleHeight; }
    bool UsesHeapRecords() const;

    bool mDormant = false;
    int32_t mRole = ROLE_NONE;
    int32_t mIndex = 0;        // player index 0..3 or NPC slot 0..9
    int32_t mActorIndex = -1;  // the combined index, NPCs only
    int32_t mLocalPlayerAtSpawn = 0;
    int32_t mControlState = 0;
    int32_t mControllerIndex = -1;  // the controller the local player plays with
    // Set for a player actor another machine plays, and for the players of the front end.
    bool mNotLocallyControlled = false;
    cCharacterProxy* mProxy = nullptr;
    COORD3 mSpawnPosition{0.0f, 0.0f, 0.0f};
    bool mPlaced[2] = {};
    bool mBusy = false;
    float mCapsuleHeight = 1.8f;
    float mSize = 1.0f;
    float mSurroundingsTimer = 0.0f;
    int32_t mUpdateCount = 0;
    uint32_t mLastUpdateSerial = 0;  // the order of the last update among all actors
    static inline uint32_t sUpdateSerial = 0;
    int32_t mRenderCount = 0;
    int32_t mLastMessage[2] = {};
    cScene* mGameScene;

protected:
    const cCharacterDefinition* mSpawnCharacter = nullptr;
    cHumanStatusInfo mStatusInfo;
    float mHeading = 0.0f;
    cAnimStateController* mControllers[NUM_ANIM_CONTROLLERS] = {};
    cAnimationPoser* mPoser = nullptr;
};

class cPlayerActor : public cGameActor {
public:
    cPlayerActor(cScene* scene, int32_t flags, int32_t playerIndex);
    bool IsPlayer() const override { return true; }
    void ResetPlayer(int32_t playerIndex);
};

class cNPCActor : public cGameActor {
public:
    cNPCActor(cScene* scene, int32_t first, const void* model2, const void* model1, const void* model3, int32_t second);
};
