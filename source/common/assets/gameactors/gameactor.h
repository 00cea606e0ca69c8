// The game's human actors as the game core drives them: the player and NPC actors with their status
// information, physics proxy, animation controllers and the character an NPC was spawned with.
#pragma once

#include <cstdint>
#include <initializer_list>

#include "library/systemlib/common/math.h"
#include "platform/physics/ragdoll.h"
#include "source/common/ai/environmentmanager/dynamicpropextension.h"
#include "source/common/assets/gameactors/actorcontroller/actorcontroller.h"
#include "source/common/assets/gameactors/actorstatusinfo/humanstatusinfo.h"
#include "source/common/ai/hitmemory.h"
#include "source/common/ai/physics/actorproxylistener.h"
#include "source/common/animation/animstatecontroller.h"
#include "source/common/assets/gameactors/actorstatusinfo/npcstatusinfo.h"
#include "source/common/core/sceneobject.h"

class cScene;
class cPhysicsObject;
class cPhysicsProxyObject;
class cGameActor;
class cPlayerActor;
class cZombieInfo;
class cNPCItem;
class cBaseItem;
class cBossMover;
struct tHitInfo;
struct tItemAction;

constexpr int32_t ROLE_PLAYER = 1;
constexpr int32_t ROLE_NPC = 2;
constexpr int32_t ROLE_NONE = -1;

class cVehicle;
class cHumanStatusInfo;

// One limb's inverse-kinematics record: how it is targeted (0 none, 1 a target, 2 a target found by a
// ray), the transform it blends from when the mode changes, its end bone relative to the actor root in
// the last render pose, and the blend progress 0..1.
struct tLimbState {
    int32_t mMode = 0;
    TRANSFORM mBlendFrom;
    TRANSFORM mCurrent;
    float mWeight = 0.0f;
};

// The snapshot of an actor's movement state that its render copies are blended from, and the replays
// record: the valid flag (the actor active), position, heading, direction (the up axis), body heading
// (the animation heading), orientation (the root rotation) and the scalar (the root's height; its other
// two components are not kept).
struct tActorStateRecord {
    bool mInactive = false;
    COORD3 mPosition{0.0f, 0.0f, 0.0f};
    float mHeading = 0.0f;
    COORD3 mUpAxis{0.0f, 1.0f, 0.0f};
    float mAnimHeading = 0.0f;
    QUAT mRootRotation;
    COORD3 mRootTranslation{0.0f, 0.0f, 0.0f};
};

class cGameActor : public cSceneObject {
public:
    static constexpr int32_t NUM_ANIM_CONTROLLERS = 4;
    static constexpr int32_t NUM_LIMBS = 4;
    static constexpr int32_t NUM_REMAPS = 11;
    static constexpr float SURROUNDINGS_INVALIDATE_SECONDS = 12345.0f;
    // The rigs whose sizes an actor is built with: the actor skeleton, the upper-body rig, the main
    // (root) rig, and the rigs of layer 2 (hands) and layer 1 (face).
    enum eRig : int32_t { RIG_SKELETON, RIG_UPPER_BODY, RIG_MAIN, RIG_LAYER2, RIG_LAYER1, NUM_RIGS };
    // The sizes an actor takes when its character's models are not loaded.
    static constexpr int32_t DEFAULT_RIG_SIZES[NUM_RIGS] = {112, 48, 2, 32, 28};
    // The actor kinds the construction tells apart: the player's main controller plays four layers.
    static constexpr int32_t BUILD_KIND_PLAYER = 1;
    static constexpr int32_t BUILD_KIND_NPC = 2;
    // The pose buffer's matrix that takes the root motion before the model matrices are computed.
    static constexpr int32_t ROOT_MOTION_MATRIX = 2;
    // A replay record: 13 little-endian floats, then each existing controller's snapshots.
    static constexpr uint32_t REPLAY_RECORD_BYTES = 52;
    static constexpr float DEFAULT_FOOT_OFFSETS[3] = {0.001f, 0.1106f, 0.014f};
    static constexpr float DEFAULT_FOOT_ANGLE_LIMIT = -0.775f;
    static constexpr float GROUND_PROBE_UNSET = 99999.0f;

    // A game actor on the character of model index 0 with an upper-body layer (fixtures and tests).
    explicit cGameActor(cScene* scene) : cGameActor(scene, 0, 0, true) {}
    // Rig sizes from the asset manager's skeleton row of the model index (the defaults for a row that
    // is not loaded); the actor is then bound to that character.
    cGameActor(cScene* scene, int32_t kind, int32_t modelIndex, bool hasUpperBodyLayer);
    // Rig sizes as given: the actor skeleton, upper-body, main, layer-2 and layer-1 rigs.
    cGameActor(cScene* scene, int32_t kind, int32_t nSkel, int32_t nUpper, int32_t nMain, int32_t nL2, int32_t nL1,
               bool hasUpperBodyLayer);
    ~cGameActor() override;

    // ---- Life ----
    void Reset() override;
    // The owner's reset of the actor's gameplay state (status, controller, heading, placement).
    virtual void ResetActor();
    // The controllers' step, then the root motion and the heading it carries. Nothing while inactive;
    // the controllers stand while the animation is paused.
    virtual void Update(float dt);
    // The controllers 2, 1, 3, then 0 (built with the full set only) with the same elapsed time; nothing
    // while a cinematic supplies the pose and does not keep the actor's controllers running.
    virtual void StepControllers(float dt);
    // The actor's own controllers drive its pose exactly when no cinematic does; the new value.
    virtual bool SyncOwnAnimationFlag() {
        mOwnAnimation = !mUseStoredPose;
        return mOwnAnimation;
    }
    bool HasOwnAnimation() const { return mOwnAnimation; }
    virtual void Render(void* renderContext);
    virtual void PreRender(void* renderContext);
    virtual void SetDormant(bool dormant);
    // The inactive flag: an inactive actor's update, render and replay steps do nothing.
    virtual void SetInactive(bool inactive) { mInactive = inactive; }
    bool IsInactive() const { return mInactive; }
    // In turns: the new heading is wrapped into -pi..pi and the body (animation) heading turns by the
    // same wrapped change; the transform is marked changed. A heading that is not finite is refused.
    // With the heading display on, a line 6 feet long along the forward direction before and after.
    virtual void SetHeading(float heading);
    // The heading from the body heading and the turn the root bone carries about the up axis.
    void HeadingFromRootBone();
    // The program-wide heading display (no settings key: switched by development code and tests).
    static inline bool sShowHeading = false;
    static constexpr float HEADING_LINE_LENGTH = 6.0f * 0.3048037f;
    virtual void SetScale(const COORD3& scale) { mRecords[0].mScale = scale; }
    virtual COORD3 GetScale() const { return mRecords[0].mScale; }
    void SetUpAxis(const COORD3& up) { mUpAxis = up; }
    const COORD3& GetUpAxis() const { return mUpAxis; }
    virtual void PostUpdate(float dt);
    virtual void SendMessage(int32_t message, int32_t argument);
    // Puts the physics proxy where the actor stands (the human actor's; nothing here).
    virtual void SyncPhysicsToTransform() {}
    // The proxy stops taking part in the world: keyframed, still and colliding with nothing.
    virtual void DisableProxy(bool disable);
    // A remote player's actor as the game turns from one player to several.
    void BeginMultiplayerSwitch();
    virtual void RenderSecondPass(void* renderContext);
    virtual void RenderOverlays(void* renderContext);
    // The development display at a screen position (moved down as lines print) with a line step; the
    // human actors answer it.
    virtual void DrawDebug(float position[2], float lineStep) { (void)position, (void)lineStep; }
    virtual bool IsPlayer() const { return false; }
    virtual float GetSize() const { return mSize; }
    virtual bool IsBusyWithSpecialState() const { return mBusy; }
    // A state became, or stopped being, the state of a workspace of one of the actor's controllers.
    virtual void OnStateEntered(cAnimStateController* controller, int32_t state, bool changed) {
        (void)controller, (void)state, (void)changed;
    }
    virtual void OnStateLeft(cAnimStateController* controller, int32_t state) { (void)controller, (void)state; }
    // The per-frame animation hook the main controller calls: moves the actor by the root motion (the
    // actor controller's; nothing here).
    virtual void ApplyRootMotion() {}
    // The late pass of the controllers' warpers, 2, 1, 3, then 0.
    virtual void LateAnimationUpdate(float dt);
    // Driven by another machine of a co-op game: the player actor's remote flag, the NPC actor's
    // ownership; an actor of neither kind (fixtures) reads the remote flag.
    virtual bool IsRemote() const { return mNotLocallyControlled; }
    // Whether the actor takes part in the game: not inactive (a remote player always does).
    virtual bool IsActive() const { return !mInactive; }
    // The user player the actor belongs to: a player's index, the owner of an NPC.
    virtual int32_t GetPlayerIndex() const { return mIndex; }
    virtual cPlayerActor* AsPlayerActor() { return nullptr; }
    virtual const cPlayerActor* AsPlayerActor() const { return nullptr; }
    cScene* GetGameScene() const { return mGameScene; }

    cActorController& GetController() { return mController; }
    const cActorController& GetController() const { return mController; }
    // An NPC actor's status is its NPC status info; every other actor's the human one it embeds.
    cHumanStatusInfo& GetStatusInfo() { return *mStatus; }
    const cHumanStatusInfo& GetStatusInfo() const { return *mStatus; }
    // The NPC status info of an NPC actor; null for any other actor.
    cNPCStatusInfo* GetNPCStatusInfo() { return mStatus->AsNPCStatusInfo(); }
    const cNPCStatusInfo* GetNPCStatusInfo() const { return mStatus->AsNPCStatusInfo(); }
    // The NPC or survivor definition the NPC was spawned with; null while the slot is free.
    cNPCItem* GetSpawnCharacter() const { return mSpawnCharacter; }
    // Dormant exactly when no character; the character's scale factors apply while it is set.
    void SetSpawnCharacter(cNPCItem* character);
    // The character definition the actor plays: the NPC's spawn character, none for a player.
    virtual cNPCItem* GetCharacterDefinition() const { return mSpawnCharacter; }
    // Whether the actor's status info is an NPC's: an NPC's status is (the NPC actor's answer).
    virtual bool HasNPCStatusInfo() const { return mRole == ROLE_NPC; }
    void InvalidateSurroundings();
    // Builds the actor's character proxy in the scene's physics world; an actor that has one keeps it
    // (the human actor's; nothing here).
    virtual void CreateCharacterProxy(int32_t heap) { (void)heap; }
    void ResetAnimControllers();
    // ---- The draw's opening and closing steps ----
    // Opening: the shader context flag (any light) and the actor bit on, one game-actor constant set
    // per light set that is not -1, then the local SH set of the matrices; what went onto the stack
    // is kept, so that EndDraw takes back exactly that.
    void BeginDraw(const int32_t* lightSets, int32_t count, const MATRIX44 (&shMatrices)[3]);
    // Closing, after the models drew: the local SH set and the light sets popped, flag and actor bit
    // off, the base draw state back to its initial value.
    void EndDraw();
    int32_t GetDrawLightsPushed() const { return mDrawLightsPushed; }
    // The most light sets an actor is drawn with.
    static constexpr int32_t MAX_DRAW_LIGHTS = 3;
    // Both workspaces of each of the four controllers that exists go idle (the controllers keep
    // their states); and the reset of the animation with the status that a level restart asks for.
    void ClearAnimControllers();
    void ResetAnimationAndStatus();
    void ClearControllerInputs();
    cAnimStateController* GetAnimController(int32_t index) { return mControllers[index & 3]; }
    const cAnimStateController* GetAnimController(int32_t index) const { return mControllers[index & 3]; }
    // Controller 3 plays the whole body; 0 the upper body, 1 the face, 2 the hands.
    static constexpr int32_t UPPER_BODY_ANIM_CONTROLLER = 0;
    static constexpr int32_t FACIAL_ANIM_CONTROLLER = 1;
    static constexpr int32_t HAND_ANIM_CONTROLLER = 2;
    static constexpr int32_t MAIN_ANIM_CONTROLLER = 3;
    // The order the controllers update, sample and build in.
    static constexpr int32_t CONTROLLER_UPDATE_ORDER[NUM_ANIM_CONTROLLERS] = {2, 1, 3, 0};
    // A requested state is walked to through the state graph; a forced one is entered from no state
    // on the controller's next update. An index outside 0..3 or an absent controller is ignored. A
    // forced main state lets the face and hand layers start again from their default poses.
    virtual void RequestAnimState(int32_t state, int32_t controller);
    virtual void ForceAnimState(int32_t state, int32_t controller);
    // The controller's current and desired states; ANIMSTATE_MAX for an index outside 0..3 or an
    // absent controller.
    int32_t GetCurrentAnimState(int32_t controller) const;
    int32_t GetDesiredAnimState(int32_t controller) const;
    // The hand and face layers' default poses; an actor of this kind has none.
    virtual void ResetLayer2Pose() {}
    virtual void ResetLayer1Pose(bool requestOnly) { (void)requestOnly; }
    bool IsPlayerControlState2() const { return mRole == ROLE_NPC && mControlState == 2; }
    // Survivors: NPCs in control state 0.
    bool IsPlayerControlState0() const { return mRole == ROLE_NPC && mControlState == 0; }
    bool IsNPC() const { return mRole == ROLE_NPC; }
    // A survivor NPC: kind 2, an NPC status info and a character definition that is an NPC
    // definition of NPCType 0. A rerodipath NPC: the same with NPCType 2. Asked afresh each time.
    bool IsSurvivorNPC() const;
    bool IsRerodipathNPC() const;
    // Down: the actor lies beaten and takes no more hits for health.
    virtual bool IsDown() const { return mDown; }
    // Whether an animation event with that name hash plays on any controller.
    bool HasActiveAnimEvent(uint32_t hash) const {
        for (int32_t i = 0; i < mActiveAnimEventCount; ++i) {
            if (mActiveAnimEvents[i] != 0 && mActiveAnimEvents[i] == hash) return true;
        }
        return false;
    }
    // The first active event of the name hash on controller 0..3, or (4) on each existing controller in
    // index order; null when none.
    const cAnimEvent* FindActiveAnimEvent(uint32_t hash, int32_t controller) const;
    // Frames until an event of the key on controller 0..3, or (4) on the first controller that has one.
    bool GetFramesToEvent(uint32_t key, float& frames, int32_t controller) const;
    float GetHeading() const { return mHeading; }
    float GetAnimHeading() const { return mAnimHeading; }
    // (0, 0, 1) turned about the world up axis by the heading.
    COORD3 GetObjectForwardVector() const;
    // The root's rotation and the animation heading follow the scene heading.
    void SyncRootToHeading();
    // Places the actor and its animation frame; the physics proxy follows.
    virtual void SetAnimFrame(const COORD3& position, float heading);
    // Places the animation frame; the scene position too unless the main state plays in an absolute
    // frame.
    void SetAnimPosition(const COORD3& position, float heading);
    // The direction the actor's next move starts from.
    void SetPendingVector(const COORD3& vector) { mPendingVector = vector; }
    const COORD3& GetPendingVector() const { return mPendingVector; }
    float GetCapsuleHeight() const { return mCapsuleHeight; }
    bool UsesHeapRecords() const;
    // Selects the character proxy's collision shape by index (nothing without a proxy).
    void ForwardToController(int32_t shape);
    // The kit evaluates the proxy's collision filter again after its flags changed (nothing without a
    // proxy).
    void UpdateProxyCollisionFilter();

    // ---- Bones and poses ----
    // The bone index of a bone id for the actor's skeleton kind; -1 when the kind has no such bone.
    int32_t FindBoneIndex(int32_t boneId) const;
    int32_t GetNumBones() const { return mRigSizes[RIG_SKELETON]; }
    // The model-space matrix of a bone in the pose, null for an index outside the skeleton (-1 from
    // FindBoneIndex included): callers skip such a bone.
    const MATRIX44* FindBoneMatrix(int32_t boneIndex) const;
    // The same matrix by reference; an index outside the skeleton is reported once and answers identity.
    const MATRIX44& GetBoneMatrix(int32_t boneIndex) const;
    // The local workspaces into the pose under root (controller 0 with both workspaces), the root motion
    // at matrix 2, the model matrices; out takes the bone's matrix (left alone for a bone outside).
    void BuildPose(MATRIX44& out, const MATRIX44& root, int32_t boneIndex, bool withPoseWarpers,
                   int32_t workspaceMode);
    // BuildPose under the root from the scene position, the animation heading and the scale.
    void GetObjectNodeWorldMatrix(MATRIX44& out, int32_t boneIndex, bool withPoseWarpers, int32_t workspaceMode);
    // The pose of every controller (or of the main one) at a normalised time of its current animation.
    void SamplePoseAtTime(MATRIX44& out, int32_t boneIndex, float normalizedTime, MATRIX44* rootOut,
                          bool computeModelMatrices);
    void SampleMainPoseAtTime(MATRIX44& out, int32_t boneIndex, float normalizedTime, bool computeModelMatrices);
    // The bone's matrix with every controller sampled where an event of the main controller's current
    // animation starts (at its beginning when the animation has no such event).
    void GetBoneMatrixAtEventStart(MATRIX44& out, int32_t boneIndex, uint32_t eventKey, MATRIX44* rootMotion,
                                   bool computeModelMatrices);
    // The render-state pose (render position, animation heading and root) into the pose buffer.
    void ComputeWorldPose(MATRIX44& out, int32_t boneIndex);
    // The render pose under the world matrix, and each limb's end bone relative to the root.
    void RenderPose(void* viewport, const MATRIX44& world);
    // Bends the limbs of the built pose (local matrices) towards their targets before the model
    // matrices are computed under modelToWorld (the human actor's; nothing here).
    virtual void ApplyPostPoseWorldSpaceIK(const MATRIX44& modelToWorld, const MATRIX44& worldToModel) {
        (void)modelToWorld, (void)worldToModel;
    }
    // Whether the bound skeleton model fits the actor's skeleton for the limb IK: no more bones than the
    // actor holds, each parent before its child, and room for every bone chain the IK copies.
    bool HasLimbIKSkeleton() const { return mLimbIKSkeleton; }
    // The root matrix of the live frame: scene position, animation heading and scale.
    MATRIX44 GetAnimRootMatrix() const;
    // The held prop's matrix: the attach bone (a bone id) where the last pose put it, times the prop's
    // grip matrix (cProp::GetNodeGripMatrix), so that the prop's node meets the bone; false, the output
    // untouched, for a bone the skeleton lacks.
    bool GetHeldPropNodeMatrix(int32_t attachBoneId, const MATRIX44& grip, MATRIX44& out) const;
    // The zombie routines' actor poser (a tZombieActorPoser): the actor's pose under the world matrix,
    // with the pose warpers when the first option is set and the second as the workspace mode; false,
    // the output untouched, for no actor or a bone index outside the skeleton.
    static bool PoseForZombie(void* actor, const MATRIX44& world, int32_t boneIndex, int32_t withPoseWarpers,
                              int32_t workspaceMode, MATRIX44* boneWorld);
    cAnimationPoseBuffer* GetPoseBuffer() const { return mPoseBuffer; }
    cAnimationPoser* GetRootPoser() const { return mRootPoser; }
    const int32_t* GetRigSizes() const { return mRigSizes; }
    bool HasUpperBodyLayer() const { return mHasUpperBodyLayer; }
    // Binds the actor to the character of a model index: skeleton kind, models of the controllers, the
    // remaps by bone name, the kit skeleton from the actor skeleton's model; then the reset.
    void SetSkeletonKind(int32_t modelIndex);
    // The same with the rigs' models given, in eRig order (null: none); the skeleton kind as given.
    void BindModels(int32_t skeletonKind, const cModel* const (&rigs)[NUM_RIGS]);
    const TRANSFORM& GetRootMotion() const { return mRootMotion; }
    const TRANSFORM& GetPrevRootMotion() const { return mPrevRootMotion; }
    const TRANSFORM& GetRenderRoot() const { return mRenderRoot; }
    const COORD3& GetRootMotionDelta() const { return mRootMotionDelta; }
    const COORD3& GetPrevRootMotionDelta() const { return mPrevRootMotionDelta; }
    int32_t GetPoseBuildCount() const { return mPoseBuilds; }
    // Updates that ran the controllers' step (the actor active).
    int32_t GetActiveUpdateCount() const { return mActiveUpdates; }

    // ---- Render copies and replays ----
    // The live state into the render copies at blend 1; the controllers mirror their workspaces.
    virtual void CaptureRenderState();
    void CaptureState(tActorStateRecord& record) const;
    // The render copies from two snapshots at a factor (0 the first, 1 the second): shown when both
    // are valid; positions, the scalar and the direction (normalised; (0, 0, 1) for none) linearly,
    // headings the short way round without wrapping the result again, orientations by slerp.
    void BlendState(const tActorStateRecord& a, const tActorStateRecord& b, float f);
    bool IsRenderHidden() const { return mRenderHidden; }
    const COORD3& GetRenderPosition() const { return mRenderPosition; }
    float GetRenderHeading() const { return mRenderHeading; }
    float GetRenderAnimHeading() const { return mRenderAnimHeading; }
    const COORD3& GetRenderUpAxis() const { return mRenderUpAxis; }
    const COORD3& GetRenderScale() const { return mRenderScale; }
    // The 52-byte record and each existing controller's snapshots; nothing for an inactive actor
    // (answers REPLAY_WROTE_CHANGE), else REPLAY_WROTE_KEY.
    int32_t WriteReplay(cReplayPacket& packet, int32_t reason) override;
    // Reads one record of each frame, checking every value; a record that does not read back whole
    // leaves the render copies as they were. Nothing is read while a cinematic supplies the pose.
    void PlayReplay(cReplayPacket& earlier, cReplayPacket& later, float fraction) override;
    // Past one record as WriteReplay makes it (the frame time is not used); false when the packet ends
    // first.
    bool SkipReplayRecord(float frameTime, cReplayPacket& packet) override;
    // The bytes of one record this actor writes.
    virtual uint32_t GetReplayRecordBytes() const;
    int32_t CountControllers() const;

    // Counts the actor's lives in its slot: held references compare it, so one taken before the
    // actor was despawned resolves to nothing.
    uint32_t mGeneration = 1;
    bool mDormant = false;
    int32_t mRole = ROLE_NONE;
    int32_t mIndex = 0;        // player index 0..3 or NPC slot 0..9
    int32_t mActorIndex = -1;  // the combined index, NPCs only
    int32_t mLocalPlayerAtSpawn = 0;
    int32_t mControlState = 0;
    int32_t mControllerIndex = -1;  // the controller the local player plays with
    // Set for a player actor another machine plays, and for the players of the front end: the player
    // actor's remote flag.
    bool mNotLocallyControlled = false;
    cPhysicsProxyObject* mProxy = nullptr;
    // The actor's rigid body at the physics side, which leads or follows the proxy by the body mode.
    cPhysicsObject* mBodyObject = nullptr;
    // The proxy's pose states that the proxy sync treats apart: crawling, and one it leaves alone.
    static constexpr int32_t PROXY_STATE_CRAWL = 2;
    static constexpr int32_t PROXY_STATE_UNSYNCED = 9;
    // Over the proxy's own vertical offset, a body leading the proxy stands this much higher.
    static constexpr float BODY_PROXY_LIFT = 0.25f;
    // Set by the switch from one player to several.
    bool mMultiplayerSwitch = false;
    // Which players' machines (slots 0..3) have this actor's character loaded. Only NPCs track it: their
    // characters load on each machine in its own time, while a player's actor is there from the start.
    static constexpr int32_t NUM_LOADING_PLAYERS = 4;
    bool TracksPlayerLoading() const { return IsNPC(); }
    // Slots outside 0..3 are ignored.
    void SetLoadedFor(int32_t slot) {
        if (slot >= 0 && slot < NUM_LOADING_PLAYERS) mLoadedFor[slot] = 1;
    }
    void ClearLoadedFor(int32_t slot) {
        if (slot >= 0 && slot < NUM_LOADING_PLAYERS) mLoadedFor[slot] = 0;
    }
    // False outside 0..3; true for an actor that does not track its loading.
    bool IsLoadedFor(int32_t slot) const {
        if (slot < 0 || slot >= NUM_LOADING_PLAYERS) return false;
        return !TracksPlayerLoading() || mLoadedFor[slot] != 0;
    }
    // Every slot cleared; an actor that does not track keeps its bytes.
    void ClearAllLoaded() {
        if (!TracksPlayerLoading()) return;
        for (uint8_t& loaded : mLoadedFor) loaded = 0;
    }
    uint8_t mLoadedFor[NUM_LOADING_PLAYERS] = {};
    // The column of the bone table the actor's bone ids map through (7: the survivors'); -1 until the
    // actor is bound to a character.
    int32_t mSkeletonKind = -1;
    int32_t mProxySerial = -1;  // the id of the proxy's physics object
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
    bool mDown = false;
    // The actor kind word (survivors of kind 8 ignore zombies; NPCs of kind 7 never push, 9 push wide).
    int32_t mActorKind = 0;
    // An NPC taken out of the rules (removed or scripted).
    bool mFlagged = false;
    // The name hashes of the events active on the controllers after the last update.
    static constexpr int32_t MAX_ACTIVE_ANIM_EVENTS = NUM_ANIM_CONTROLLERS * cAnimStateController::MAX_ACTIVE_EVENTS;
    uint32_t mActiveAnimEvents[MAX_ACTIVE_ANIM_EVENTS] = {};
    int32_t mActiveAnimEventCount = 0;
    // Seconds the actor's animation stays still (the test harness pauses NPCs it spawns).
    void PauseAnimation(int32_t milliseconds) { mAnimationPause = milliseconds > 0 ? milliseconds * 0.001f : 0.0f; }
    float mAnimationPause = 0.0f;

    // What the limb IK and the actor controller keep.
    tLimbState mLimbs[NUM_LIMBS];
    bool mFootIkActive = false;
    float mFootOffsets[3] = {DEFAULT_FOOT_OFFSETS[0], DEFAULT_FOOT_OFFSETS[1], DEFAULT_FOOT_OFFSETS[2]};
    float mFootAngleLimit = DEFAULT_FOOT_ANGLE_LIMIT;
    COORD3 mGroundProbe{0.0f, GROUND_PROBE_UNSET, 0.0f};
    COORD3 mRootMotionDelta{0.0f, 0.0f, 0.0f};
    COORD3 mPrevRootMotionDelta{0.0f, 0.0f, 0.0f};
    bool mRootMotionApplied = false;
    COORD3 mRootMotionCarry{0.0f, 0.0f, 0.0f};
    COORD3 mAnimPosition{0.0f, 0.0f, 0.0f};
    // A stored (cinematic) pose replaces the controllers while used; its poser and remap belong to
    // whoever set them. Held: its time is not advanced.
    bool mRebuildStoredPose = false;
    // Set while a cinematic supplies the actor's pose; the cinematic may keep the actor's own
    // controllers running meanwhile.
    bool mUseStoredPose = false;
    bool mCinematicKeepsControllers = false;
    bool mOwnAnimation = true;
    bool mStoredPoseHeld = false;
    cAnimationPoser* mStoredPoser = nullptr;
    cBoneRemap* mStoredPoseRemap = nullptr;
    COORD3 mStoredPoseScale{1.0f, 1.0f, 1.0f};
    MATRIX44 mStoredRootMatrix;
    // The kit skeleton of the actor skeleton: bones, parents and reference pose.
    physics::cSkeleton mSkeleton;

protected:
    // The two constructors' shared part.
    void Construct(int32_t kind);
    // The root poser from the main controller's workspaces: the current one's root, blended from the
    // previous one while the change blends.
    void GatherRootPose();
    void CollectActiveEvents();
    // Bones no layer writes start a build from their rest pose, not from the last build's model-space
    // matrices.
    void ResetPoseForBuild();
    // Whether the main state plays in an absolute frame.
    bool MainStateIsAbsolute() const;
    MATRIX44 MakeRootMatrix(const COORD3& position, float animHeading, const COORD3& scale) const;

    cNPCItem* mSpawnCharacter = nullptr;
    cHumanStatusInfo mStatusInfo;
    cHumanStatusInfo* mStatus = &mStatusInfo;
    cActorController mController;
    float mHeading = 0.0f;
    float mAnimHeading = 0.0f;
    COORD3 mUpAxis{0.0f, 1.0f, 0.0f};
    bool mInactive = true;
    COORD3 mPendingVector{0.0f, 0.0f, 0.0f};
    cAnimStateController* mControllers[NUM_ANIM_CONTROLLERS] = {};
    int32_t mDrawLightsPushed = 0;
    bool mDrawLocalSHPushed = false;
    bool mDrawOpen = false;
    TRANSFORM mRootMotion;
    TRANSFORM mPrevRootMotion;
    bool mFirstUpdate = true;
    // This update's animation pause: the controllers stand.
    bool mControllersPaused = false;
    cAnimationPoseBuffer* mPoseBuffer = nullptr;
    cAnimationPoseBuffer* mPoseBuffer2 = nullptr;
    cAnimationPoser* mRootPoser = nullptr;
    cBoneRemap* mRemaps[NUM_REMAPS] = {};
    int32_t mRigSizes[NUM_RIGS] = {};
    bool mHasUpperBodyLayer = true;
    int32_t mBuildKind = 0;
    // Render copies, written by CaptureRenderState and the replay.
    bool mRenderHidden = true;
    COORD3 mRenderPosition{0.0f, 0.0f, 0.0f};
    float mRenderHeading = 0.0f;
    COORD3 mRenderUpAxis{0.0f, 1.0f, 0.0f};
    COORD3 mRenderScale{1.0f, 1.0f, 1.0f};
    float mRenderAnimHeading = 0.0f;
    TRANSFORM mRenderRoot;
    int32_t mPoseBuilds = 0;
    int32_t mActiveUpdates = 0;
    mutable bool mReportedBadBone = false;
    bool mLimbIKSkeleton = false;
};

// The human actor and, derived from it, the player and NPC actors.
#include "source/common/assets/gameactors/humanactor.h"
