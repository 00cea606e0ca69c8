// The actor manager: the four player actors and the pool of ten NPC actors of a scene, their frame
// passes, spawning and despawning, lookups for the whole game and the audio system's queries.
#pragma once

#include <cstdint>

#include "library/audiolib/common/audiocontext.h"
#include "library/systemlib/common/math.h"
#include "source/common/animation/animpools.h"

class cScene;
class cGameActor;
class cPlayerActor;
class cNPCActor;
class cNPCItem;
class cSceneObject;
class cRenderView;

constexpr int32_t MAX_USER_PLAYERS = 4;
constexpr int32_t NUM_NPC_SLOTS = 10;
constexpr int32_t NUM_ACTORS = MAX_USER_PLAYERS + NUM_NPC_SLOTS;
constexpr float DESPAWN_PARK_COORDINATE = 900.0f;
constexpr float NO_PLAYER_DISTANCE_SQUARED = 10000000.0f;

// The combined actor index: 0 to 3 the players, 4 to 13 NPC slots 0 to 9; -1 for anything else.
int32_t ActorSlotIndex(int32_t npcSlot);

// Render passes run only while this is on.
extern bool gDrawActors;

struct tSpawnNPCRequest {
    float mX = 0.0f, mY = 0.0f, mZ = 0.0f;
    float mHeading = 0.0f;
    cNPCItem* mCharacter = nullptr;  // the NPC or survivor definition
    int32_t mRegistrationFlag = 0;
    int32_t mRequestedSlot = -1;  // negative: any slot
};

class cActorManager : public cAudioContextProvider {
public:
    static constexpr int32_t JOINT_POOL_CAPACITY = 46940;
    static constexpr int32_t WORKSPACE_POOL_CAPACITY = 224;
    static constexpr int32_t POSE_TAG_POOL_CAPACITY = 224;
    // Pools smaller than the standard ones (tests); the standard capacities otherwise.
    struct tPoolSizes {
        int32_t mJoints = JOINT_POOL_CAPACITY;
        int32_t mWorkspaces = WORKSPACE_POOL_CAPACITY;
        int32_t mPoseTags = POSE_TAG_POOL_CAPACITY;
    };

    explicit cActorManager(cScene* scene);
    cActorManager(cScene* scene, const tPoolSizes& sizes);
    ~cActorManager() override;
    cActorManager(const cActorManager&) = delete;
    cActorManager& operator=(const cActorManager&) = delete;

    void ResetActors();
    // The actors' own model instances (those of their skeleton models) go; each asks for a new one when
    // it is drawn next. A level's shutdown lets them go, as they were made inside the level's memory.
    void ReleaseModelInstances();
    void ActivateNextPlayer();

    // Out of range: an assertion and null.
    cPlayerActor* GetPlayer(int32_t index) const;
    cNPCActor* GetNPC(int32_t slot) const;
    cGameActor* GetActor(int32_t combinedIndex) const;
    cGameActor* GetActiveActor(int32_t combinedIndex) const;
    int32_t GetActorIndex(const cGameActor* actor) const;
    int32_t GetNPCIndex(const cGameActor* actor) const;
    int32_t GetOccupiedPlayerCount() const { return mSlots[MAX_USER_PLAYERS].mCount; }

    cNPCActor* FindNPCByObject(const cNPCItem* character) const;
    cNPCActor* FindNPCByNameHash(uint32_t nameHash, bool loadedOnly) const;
    cNPCActor* FindNPCByName(const char* name, bool loadedOnly) const;
    // The first usable NPC slot whose bit the mask does not hold; -1 when none is left.
    int32_t FindFreeNPCSlot(uint32_t skippedSlots = 0) const;
    cPlayerActor* FindNearestPlayer(const COORD3& point, float& distanceSquared) const;
    bool IsInMainCameraView(const cSceneObject* object) const;

    cNPCActor* SpawnNPC(tSpawnNPCRequest request);
    bool DespawnNPC(cGameActor* actor, int32_t keepRegistration);
    void DespawnAllNPCs(bool keepBoss);

    void Update(float dt);
    void PostUpdate(float dt);
    void PreRender(void* renderContext, bool contextEnabled);
    // Prepares the actors (once a render frame) and counts their render step.
    void Render(void* renderContext);
    // The actors' draws into the view as it renders: each draws when it is visible in that pass. The
    // model draws made.
    int32_t DrawView(const cRenderView& view);
    // Each actor's render preparation for the main view and its pass mask over the game's views.
    void PrepareActors();
    void RenderSecondPass(void* renderContext);
    void RenderOverlays(void* renderContext);
    // The debug pass, once a frame: each active actor's development display, one below the other from
    // the top left of the screen with the debug text's line height. Nothing while gFinal is on. The
    // actors that drew.
    int32_t DrawDebug();
    static constexpr float DEBUG_START_X = 0.1f;
    static constexpr float DEBUG_START_Y = 0.1f;
    void InvalidateActorsInBox(const COORD3& minimum, const COORD3& maximum);
    void ClearPendingAnimRequests();
    void ClearControllerInputs();
    bool BroadcastToStatusInfos(int32_t a, int32_t b, int32_t c);

    // The audio context query read into its typed record, answered, and the answer written back.
    uint32_t GetId() const override;
    int32_t AnswerContextQuery(const cAudioMessage& message, cAudioMessage& reply) override;
    int32_t QueryAudioContext(const cAudioContextQuery& query, cAudioContextResult& result);

    const tRecordPool<tPoseJoint>& GetJointPool() const { return mJointPool; }
    const tRecordPool<cAnimStateWorkspace>& GetWorkspacePool() const { return mWorkspacePool; }
    const tRecordPool<cPoseTag>& GetPoseTagPool() const { return mPoseTagPool; }
    bool IsRegisteredWithLocator() const { return mRegistered; }

private:
    void Build(const tPoolSizes& sizes);
    bool IsUsableNPCSlot(int32_t slot) const;
    void UpdateActor(cGameActor* actor, float dt);

    cScene* mScene;
    // Players at 0..3, the occupied-player count at 4, NPC slots at 5..14: lookups by combined index
    // skip word 4.
    union tSlotWord {
        cGameActor* mActor;
        int32_t mCount;
    } mSlots[NUM_ACTORS + 1] = {};
    tRecordPool<tPoseJoint> mJointPool;
    tRecordPool<cAnimStateWorkspace> mWorkspacePool;
    tRecordPool<cPoseTag> mPoseTagPool;
    bool mRegistered = false;
    uint32_t mLoggedMainDrawn = 0xFFFFFFFFu;
    bool mLoggedDebugDisplay = false;
};
