// The human actor: the game actor of a character that takes part in the world with a physics proxy,
// an overlap phantom, the living update order, default poses of the face and hand layers, fading near
// the camera and the identity word of replays. The player and NPC actors derive from it.
#pragma once

#include <cstdint>

#include "source/common/assets/gameactors/actorgoals.h"
#include "source/common/assets/gameactors/actorview.h"
#include "source/common/assets/gameactors/gameactor.h"
#include "source/common/assets/gameactors/limbik.h"
#include "source/common/render/protolightmanager.h"

class cActorComponents;

namespace physics {
class cPhantom;
}

struct tActorCommand;

class cHumanActor : public cGameActor {
public:
    // The proxy's collision filter words: carried, a dead survivor, a survivor riding a pushable,
    // everyone else.
    static constexpr uint32_t FILTER_CARRIED = 0;
    static constexpr uint32_t FILTER_DEAD_SURVIVOR = 0x20A8C3;
    static constexpr uint32_t FILTER_SURVIVOR_IN_PUSHABLE = 0x131F9D1;
    static constexpr uint32_t FILTER_DEFAULT = 0x131F9DB;
    // Half a foot: a move at least this long counts as significant.
    static constexpr float SIGNIFICANT_MOVE = 0.15240185f;
    static constexpr float HEAD_LOOK_LIMIT_RADIANS = 1.5707964f;
    static constexpr float HEAD_LOOK_RATE_RADIANS = 60.0f * 0.017453292f;
    static constexpr float HEAD_EYE_OFFSET = 0.7f;
    static constexpr float OPACITY_BASE = 0.75f;
    static constexpr float OPACITY_CLOSE_FADE_BASE = 0.5f;
    static constexpr float OPACITY_NEAR = 0.3f;
    // Frames shorter than this keep the old velocity: dividing by them gives nothing sound.
    static constexpr float VELOCITY_MIN_ELAPSED = 1.0e-6f;
    // The standard human height: 6 feet in metres.
    static constexpr float DEFAULT_HEIGHT = 1.8288f;
    // The step-over test: lower obstacles pass at once, higher ones never; between them the actor must
    // have walked against one for a time growing from 1 to 2 seconds with its height, and then cools
    // down for a second.
    static constexpr float STEP_OVER_FREE_HEIGHT = 0.2f;
    static constexpr float STEP_OVER_MAX_HEIGHT = 1.5f;
    static constexpr float STEP_OVER_MIN_WAIT = 1.0f;
    static constexpr float STEP_OVER_MAX_WAIT = 2.0f;
    static constexpr float STEP_OVER_COOL_DOWN = -1.0f;
    // The survivor NPCs' casual idle.
    static constexpr int32_t CASUAL_IDLE = 62;
    static constexpr int32_t SURVIVOR_CASUAL_IDLE = 677;
    // The root motion: this event makes any state's motion absolute, and only the two vehicle
    // ejection states keep the root's height.
    static constexpr uint32_t EVENT_ABSOLUTE_ROOT_MOTION = 0x99c031e9u;
    static constexpr int32_t STATE_VEHICLE_EJECT = 866;
    static constexpr int32_t STATE_VEHICLE_EJECT_FLY = 867;
    // Control ids of the identity word: 6 bits, -1 written as 63; above 15 reads back as none.
    static constexpr int32_t MAX_CONTROL_ID = 15;

    cHumanActor(cScene* scene, int32_t kind, int32_t modelIndex, bool hasUpperBodyLayer);
    cHumanActor(cScene* scene, int32_t kind, int32_t nSkel, int32_t nUpper, int32_t nMain, int32_t nL2, int32_t nL1,
                bool hasUpperBodyLayer);
    ~cHumanActor() override;

    void Reset() override;
    // Layer states, face layer, velocity, components, the game-actor update, status info, significant
    // position, head look-at, opacity.
    void Update(float dt) override;
    // The status info's per-frame step first, then the controllers.
    void StepControllers(float dt) override;
    // Whether the character proxy may pass through the obstacle (a game object and its body): never
    // a door; by the obstacle's top above the feet and the time the actor has walked against it. A
    // pass starts the cool-down and has the proxy's and the body's collision filters evaluated again.
    bool CanStepOver(const cDynamicPropExtension* other, cPhysicsObject* body);
    // Parks the proxy (keyframed, still, filter 0) or lets it collide by the actor's state.
    void SetInactive(bool inactive) override;
    // A free slot is inactive; a spawned one plays.
    void SetDormant(bool dormant) override;
    // The render pose from the render copies (the character's model draws with it).
    void Render(void* renderContext) override;
    // The survivors' casual idle is their own; a main state is recorded in the status info.
    void RequestAnimState(int32_t state, int32_t controller) override;
    void ForceAnimState(int32_t state, int32_t controller) override;
    void ResetLayer2Pose() override;
    void ResetLayer1Pose(bool requestOnly) override;
    // Picks the hand layer's state by the actor and its skeleton kind.
    void ChooseLayer2State();
    // The attack kind, the hand layer's choice and the face layer's choice.
    void UpdateLayerStates(float dt);
    void SetAnimFrame(const COORD3& position, float heading) override;
    // Moves the actor by the main controller's root motion of the frame: relative states add the
    // frame's displacement, absolute ones place the actor at the animation origin plus the
    // displacement since they began.
    void ApplyRootMotion() override;
    void SyncPhysicsToTransform() override { SyncPhysicsProxy(); }
    // Puts the physics proxy where the status's body mode says (nothing without a proxy).
    void SyncPhysicsProxy();
    void LateAnimationUpdate(float dt) override;
    void OnStateEntered(cAnimStateController* controller, int32_t state, bool changed) override;
    void CaptureRenderState() override;
    int32_t WriteReplay(cReplayPacket& packet, int32_t reason) override;
    void PlayReplay(cReplayPacket& earlier, cReplayPacket& later, float fraction) override;
    // The game actor's skip, then on to the next record's data (past the animation word).
    bool SkipReplayRecord(float frameTime, cReplayPacket& packet) override;
    uint32_t GetReplayRecordBytes() const override;
    // What a kind of human appends after the animation word of a whole record, and reads back from
    // both records once the word has read whole; a kind without a tail ends its record at the word.
    virtual void WriteReplayTail(cReplayPacket&) {}
    virtual bool HasReplayTail() const { return false; }
    virtual void PlayReplayTail(cReplayPacket& earlier, cReplayPacket& later, float fraction) {
        (void)earlier, (void)later, (void)fraction;
    }
    // ---- Limb IK on the built pose ----
    // The flagged limbs of the pose bent towards their targets, then the head look-at.
    void ApplyPostPoseWorldSpaceIK(const MATRIX44& modelToWorld, const MATRIX44& worldToModel) override;
    // The four targets before the sides are chosen: partner, status-info hand, held object.
    void GetIKTargets(const MATRIX44& modelToWorld, tLimbTarget (&targets)[NUM_LIMBS]);
    // The refinement after the chains are copied: grips of the grip object or of an interaction
    // object, a survivor's stepping and climbing feet, a ridden object's grips and pedals.
    void GatherLimbTargets(const MATRIX44& modelToWorld, tLimbTarget (&targets)[NUM_LIMBS]);
    // The hand targets from the first attachment that is a two-hand (kind 34) item; false for none.
    bool ApplyInteractionGrip(tLimbTarget (&targets)[NUM_LIMBS]);
    void TargetsFromGrips(tLimbTarget (&targets)[NUM_LIMBS]);
    void TargetsFromHeldObject(const MATRIX44& root, tLimbTarget (&targets)[NUM_LIMBS], float dt);
    void TargetFromStatusInfo(tLimbTarget (&targets)[NUM_LIMBS]);
    void StepInPlace(tLimbTarget (&targets)[NUM_LIMBS]);
    void ClimbFootClamp(tLimbTarget (&targets)[NUM_LIMBS]);
    // Hands on a ridden vehicle's grips and feet on its pedals or the ground under it.
    void TargetsFromRiddenObject(cVehicle* vehicle, tLimbTarget (&targets)[NUM_LIMBS]);
    bool HasAnimEventOnController(int32_t controller, uint32_t hash) const;
    // Whether the survivor NPC aims in one of the states that keep its arms on the IK.
    bool IsInIKAimingState() const;
    // ---- Rendering ----
    // The render frame's preparation, once a frame, from the view the context names (a tActorView).
    void PreRender(void* renderContext) override;
    // Model instance, visibility, pose offset, render pose and skinning for the view; false when the
    // actor is not drawn this frame. At most once per render frame: a second view finds it prepared.
    bool PrepareRender(const tActorView& view);
    // The views (passes) of the list the actor is visible in, as bit (view number) of mPassMask.
    uint32_t PreparePasses(const tActorView* views, int32_t count);
    // The pass kind a view must accept: 4 the local player, 8 another player, 16 an NPC, 0 any other.
    int32_t GetPassKind() const;
    // The draw into one view: opacity, the opening step with the actor's lights, stencil, draw mode,
    // body, held props, the state objects of the main and upper-body controllers in the main view,
    // the closing step; the model draws made.
    int32_t DrawIntoView(const tActorView& view);
    // The actor's lights from the level (its box is the render position +- the render scale): chosen
    // again when the lights changed, the chosen ones are no longer active or the box moved to other
    // light-grid cells; the probe blend follows the nearest probe.
    void LookUpLighting();
    // The light sets of the actor's lights (-1 for a light without one), at most MAX_DRAW_LIGHTS.
    int32_t GetLightSets(int32_t (&sets)[MAX_DRAW_LIGHTS]) const;
    // The velocity pass's draws: the velocity switches set around a mode-1 draw of the body.
    void RenderSecondPass(void* renderContext) override;
    // The held props of the attachment slots into the view, with their previous transforms for
    // motion blur; the prop draws made.
    int32_t DrawHeldProps(const tActorView& view, bool velocityPass);
    // The decal layer an attachment key's prop is stained in (keys 0 to 6), -1 for none.
    static int32_t GetAttachmentDecalLayer(int32_t key);
    // The pose offset eased towards its target (0.4 of the difference a frame); the target resets.
    void EasePoseOffset(MATRIX44& root);
    cModel* GetModel() const { return mModel; }
    // The mesh groups of the model instance (group bits by mesh name: "*" matches any rest, an item
    // without one the whole name).
    static uint32_t GetMeshGroupMask(const char* meshName);
    static constexpr int32_t NUM_MESH_GROUPS = 8;
    // The costume colour slot of a player, -1 where the parts keep their own colours.
    int32_t GetCostumeColourSlot(bool arenaOrMode5) const;
    static constexpr float VISIBILITY_RADIUS_SCALE = 12.0f;
    static constexpr float POSE_OFFSET_EASE = 0.4f;
    static constexpr float POSE_OFFSET_STOP_SQUARED = 1e-4f;
    static constexpr int32_t DRAW_MODE_OPAQUE = 2;
    static constexpr int32_t DRAW_MODE_FADING = 3;
    static constexpr int32_t DRAW_MODE_VELOCITY = 1;
    // The stencil of an actor's main draw: reference 1, compare and operation values 7 and 2, read
    // mask 254 and write masks 255.
    static constexpr uint32_t STENCIL_REFERENCE = 1;
    static constexpr uint32_t STENCIL_COMPARE = 7;
    static constexpr uint32_t STENCIL_OPERATION = 2;
    static constexpr uint32_t STENCIL_READ_MASK = 254;
    static constexpr uint32_t STENCIL_WRITE_MASK = 255;
    // The flag word of a prop's item definition (the low four bits all set: a weapon-class item that
    // is gripped and drawn held). The item definitions keep no flag words yet: the item data answers
    // this once they do; until then no item has any flag.
    static inline uint32_t (*sItemFlags)(const cDynamicProp* prop) = nullptr;
    static uint32_t GetItemFlags(const cDynamicProp* prop) { return sItemFlags != nullptr ? sItemFlags(prop) : 0u; }
    // Whether a human actor that holds the prop draws it with itself: a weapon-class item (the low four
    // item flags all set) not kept from view while held (0x800000). The prop pass leaves those to it.
    static constexpr uint32_t ITEM_WEAPON_CLASS_BITS = 0xF;
    static constexpr uint32_t ITEM_NOT_DRAWN_HELD = 0x800000;
    // Where the actor's hands (or head or pelvis) hold the prop this frame: its hold slot's bone with the
    // prop's grip. False for a prop in no hold slot or a bone the skeleton lacks.
    bool GetHeldPropMatrix(const cDynamicProp* prop, MATRIX44& out) const;
    static bool DrawsHeldProp(const cDynamicProp* prop) {
        const uint32_t flags = GetItemFlags(prop);
        return (flags & ITEM_WEAPON_CLASS_BITS) == ITEM_WEAPON_CLASS_BITS && (flags & ITEM_NOT_DRAWN_HELD) == 0;
    }
    static constexpr int32_t NUM_ATTACH_SLOTS = 25;
    static constexpr int32_t MAX_PREV_ATTACH_BONES = 32;
    cModel* mModel = nullptr;
    bool mModelPending = true;
    // While set the camera manager ignores this player's stick.
    uint8_t mNoCameraInput = 0;
    bool mModelApplyPending = false;
    bool mPreparedThisFrame = false;
    uint32_t mPreparedFrame = 0;
    bool mInMainView = false;
    uint32_t mPassMask = 0;
    COORD3 mPoseOffsetTarget{0.0f, 0.0f, 0.0f};
    COORD3 mPoseOffset{0.0f, 0.0f, 0.0f};
    bool mPoseOffsetActive = false;
    bool mPrevAttachValid[NUM_ATTACH_SLOTS] = {};
    bool mHeldDrawSaid[NUM_ATTACH_SLOTS] = {};  // the first draw of a slot's prop is logged
    MATRIX44 mPrevAttachBones[NUM_ATTACH_SLOTS][MAX_PREV_ATTACH_BONES];
    MATRIX44 mPrevAttachRoots[NUM_ATTACH_SLOTS];
    int32_t mPrevAttachPaletteSize[NUM_ATTACH_SLOTS] = {};
    MATRIX44 mPrevViewMatrix;
    // The skinning palette as two data textures the shaders read, alternating by frame; off until the
    // scene renderer gives an actor its textures.
    bool mUseBoneTextures = false;
    int32_t mBoneTextures[2] = {-1, -1};
    int32_t mBoneTextureIndex = 0;
    // The lights the actor is drawn with and the light-grid cells of the box they were chosen for;
    // the stamp is the level's lighting stamp then (-1: never chosen).
    static constexpr float LIGHT_GRID = 1.0f;
    int32_t mLightIds[MAX_DRAW_LIGHTS] = {-1, -1, -1};
    int32_t mLightCount = 0;
    int32_t mLightProbe = -1;
    int32_t mLightCells[6] = {};
    int32_t mLightStamp = -1;
    tSHProbeBlend mLightBlend;
    // What the last draws did (tests, the run's log): the draw mode and the model draws so far.
    int32_t mLastDrawMode = -1;
    int32_t mModelDraws = 0;

    // ---- Transforms and sight ----
    // The facing direction on the ground plane from the shoulders: u = left - right clavicle, the
    // result (-u.z, 0, u.x), not normalised. The clavicles are read once an update.
    COORD3 GetHeadingVector();
    // Whether a survivor NPC sees the point: inside the near radius always, at or beyond the far radius
    // never, between them within half the view angle of the shoulder direction.
    bool CanSeePoint(const COORD3& point, bool checkLine);
    // The sight values in use: the definition's with "use_homogeneous_survivor_awareness", else
    // 90 degrees, 10.0 and 4.0.
    static constexpr float DEFAULT_VIEW_ANGLE = 90.0f;
    static constexpr float DEFAULT_FAR_RADIUS = 10.0f;
    static constexpr float DEFAULT_NEAR_RADIUS = 4.0f;
    void GetSightValues(float& viewAngle, float& farRadius, float& nearRadius) const;
    // The matrix the pose is drawn from: turned about the spine in the two rerodipath hit states, else
    // scale, the render heading's rotation and the render position.
    MATRIX44 GetWorldRootMatrix();
    COORD3 mHeadingCache[2] = {};

    // Added to every target's position while active.
    bool mIKTargetOffsetActive = false;
    COORD3 mIKTargetOffset{0.0f, 0.0f, 0.0f};
    // Limbs the last IK call solved (tests, debug).
    int32_t mLastIKSolves = 0;
    // The feet's world positions in the pose being bent (left, right), and the pose's root.
    COORD3 mIKFootWorld[2] = {};
    MATRIX44 mIKRoot;

    // The packed animation word: the caller's bit 0 and bits 15..31, the kind (the 8-bit value) in bits
    // 1..8 and the control id (the 6-bit index, -1 as 63) in bits 9..14; an index above 15 reads as -1.
    static uint32_t EncodeAnimWord(uint32_t callerBits, int32_t kind, int32_t controlId);
    static void DecodeAnimWord(uint32_t word, int32_t& kind, int32_t& controlId);
    // The character proxy in the scene's physics world, and the overlap phantom when there is none yet.
    void CreateCharacterProxy(int32_t heap) override;
    physics::cPhantom* GetPhantom() const { return mPhantom; }
    // The free body that carries the actor when it is thrown: built with the actor, out of the world
    // until an eject adds it; null where the scene has no world physics or the body could not be made.
    cPhysicsObject* GetEjectBody() const { return mEjectBody; }
    // The eject body's shape: a twelve-point shape of value 2 and size 0.5, shared by every actor.
    static constexpr int32_t EJECT_SHAPE_VALUE = 2;
    static constexpr float EJECT_SHAPE_SIZE = 0.5f;
    // Launches the eject body (ejectbody.cpp): from the vehicle ridden, else from the attached object,
    // else by the hit the status recorded; the proxy then follows it. Nothing while ejected already.
    void Eject(bool addLift);
    // The body leaves the world and the actor is no longer ejected; nothing when it is not.
    void EndEject();
    // Whether a corridor two long towards the heading is free of world geometry, by four rays through
    // the overlap phantom.
    bool TestClearance(float direction);
    // Samples the main pose over the frame's part of the current attack window into the status's sweep
    // (meleesweep.cpp); whether a window was found inside the frame.
    bool SampleMeleeSweep(float elapsed);
    // Writes sample i of the sweep from the pose the main controller holds now.
    void RecordSweepSample(const MATRIX44& weapon, int32_t sample);

    // ---- Development display (actordebug.cpp) ----
    // The sections switched on by their settings keys, labels 0.05 left of the position; the status
    // info's and the goals' displays between them. Nothing while gFinal is on.
    void DrawDebug(float position[2], float lineStep) override;

    // ---- Virtual slots the player and NPC actors answer ----
    virtual cActorComponents* GetComponents() { return nullptr; }
    // The pending animation request as the command's script goal, as the queued step copies it;
    // nothing for a null record.
    void FillScriptCommand(tActorCommand* command) const;
    // The status info's per-frame step: for an active actor, the actor controller's step of the proxy.
    virtual void UpdateStatusInfo(float dt);
    // Whether the actor stands still in an idle state (the animation-state-set queries answer this;
    // until then no state counts as idle).
    virtual bool IsInIdleState() const { return false; }
    // The player this machine plays is never faded.
    virtual bool IsLocalPlayer() const { return false; }
    virtual float GetHeight() const { return DEFAULT_HEIGHT; }
    // The main camera's position and forward direction; false without one.
    virtual bool GetMainCamera(COORD3& position, COORD3& forward) const;
    // Whether a cinematic plays (no fading then).
    virtual bool IsCinematicPlaying() const;

    // What the update leaves for others to read.
    const COORD3& GetVelocity() const { return mVelocity; }
    float GetOpacity() const { return mOpacity; }
    const QUAT& GetHeadLook() const { return mHeadLook; }
    const QUAT& GetHeadLookTarget() const { return mHeadLookTarget; }
    const COORD3& GetLastSignificantPosition() const { return mLastSignificantPosition; }
    // Whether the actor stands in a vehicle (for the body sounds).
    bool IsInVehicle() const { return GetStatusInfo().mVehicle != nullptr || mController.GetVehicle() != nullptr; }

    // The process-wide attack kind the speed table of the workspaces reads (0 none, 1 to 3).
    static inline int32_t sAttackKind = 0;

    int32_t mControlId = -1;
    int32_t mRenderKind = 0;
    int32_t mRenderControlId = -1;
    int32_t mRequestPending = 0;
    float mOpacityOverride = 2.0f;
    // What the follow camera asks of the model for one frame: moved by the offset (while the flag is
    // set) or kept out of the main view. The renderer applies and clears them.
    COORD3 mCameraOffset{0.0f, 0.0f, 0.0f};
    bool mCameraOffsetSet = false;
    bool mHiddenFromCamera = false;
    // The fade of an actor that stands in the follow camera's way, and its fading flag
    // (FadeActorTowards); the actor's update fades it back.
    float mCameraFade = 1.0f;
    bool mCameraFading = false;
    // The hidden flag as the frame's preparation took it, for the frame's main draw.
    bool mHiddenFromCameraThisFrame = false;
    bool mForceLayer2State = false;
    bool mChooseLayer2State = false;
    bool mUpdateLayerStates = false;
    bool mHiddenInPasses = false;
    bool mHeadingCacheValid = false;
    uint8_t mControllerFlags[NUM_ANIM_CONTROLLERS] = {};

protected:
    void HumanConstruct();
    // The facial state the update asks for, ANIMSTATE_MAX for no choice.
    int32_t ChooseFacialState() const;
    void UpdateVelocity(float dt);
    void UpdateHeadLook(float dt);
    void UpdateOpacity(float dt = 0.0f);
    void ApplyProxyFilter();
    // The eject body on the scene's cached "EJECT_PROXY" shape, made under the world lock.
    void BuildEjectBody();
    void ReleaseEjectBody();
    // Gives a physics object of this actor back to the scene's factory: the proxy (made apart) or the
    // eject body (from the factory's pool).
    void ReleaseToSceneFactory(cPhysicsObject* object, bool pooled);
    // The world position of a bone of the pose as the main controller samples it now.
    bool SampleBoneWorld(int32_t boneId, MATRIX44& out);

public:
    // ---- Co-op animation goal ----
    // The main states whose partner a new owner plays, and the remote snap events.
    static constexpr int32_t STATE_PIVOT = 467;
    static constexpr int32_t STATE_SURVIVOR_PRE_JOIN = 725;
    static constexpr uint32_t EVENT_REMOTE_HOLD = 0xA840DB33u;
    static constexpr uint32_t EVENT_REMOTE_HOLD_ALT = 0x0638A0FAu;
    static constexpr float REMOTE_SNAP_DISTANCE = 0.2f;
    static constexpr float REMOTE_EASE_DISTANCE = 0.15f;
    static constexpr float REMOTE_EASE_FACTOR = 0.1f;
    static constexpr float REMOTE_STANDING_SCALE = 5.0f;
    // Fills the record from the actor: where it is, which way it faces, how fast it moves, what its
    // main and upper-body controllers play and the status values the replica takes.
    void BuildAnimGoalRecord(tAnimGoalRecord& record) const;
    // Once a frame for an actor this machine drives: builds the record and hands it to the session's
    // online AI when the send rules say so. Whether a record went.
    bool SendAnimGoalUpdate(float frameTime);
    // A record a peer sent for this actor. Kept (into the buffer bit 12 selects, bit 9 set) only when
    // the actor is remote, the sender is its owner and the bytes read whole and sound; else logged
    // and false.
    bool StoreReceivedGoal(const uint8_t* bytes, int32_t length, int32_t senderUser);
    // The waiting received record, if any, taken and applied; whether one was.
    bool ApplyReceivedGoal();
    // The replica eased towards the record, its states and status values taken.
    void ApplyRemoteActorState(const tAnimGoalRecord& record);
    // Another machine stops animating the actor: its stored received record is fresh again, a partner
    // state in play on the main controller gives way to the state it stands for (at the same time),
    // and every controller's remote-control request is cleared.
    void ResetRemoteAnimControl();
    // The records of the session: sent on a change or on expiry, and received and applied.
    tAnimGoalSync mAnimGoalSync;

protected:
    physics::cPhantom* mPhantom = nullptr;
    // Owned here; the proxy sync reads it as the body object while the actor is ejected.
    cPhysicsObject* mEjectBody = nullptr;
    float mOpacity = 1.0f;
    COORD3 mLastSignificantPosition{0.0f, 0.0f, 0.0f};
    COORD3 mVelocity{0.0f, 0.0f, 0.0f};
    COORD3 mVelocityPrevPosition{0.0f, 0.0f, 0.0f};
    QUAT mHeadLook;
    QUAT mHeadLookTarget;
};

// The offset from an actor's centre down to its feet: minus half its height.
float GetNegHalfExtent(const cHumanActor& actor);

// Who simulates an actor, as the co-op session asks it: the player whose machine plays it.
class cActorOwnership {
public:
    virtual ~cActorOwnership() = default;
    virtual int32_t GetOwnerIndex() const = 0;
};

// An NPC's ownership moves between the machines of a co-op game.
class cNPCOwnership : public cActorOwnership {
public:
    virtual bool IsOwnedLocally() const = 0;
    // The owner becomes the user player of the owner actor.
    virtual void SetOwner(const cGameActor& owner) = 0;
    virtual bool CanChangeOwner() const = 0;
    // Whether the actor's scale follows its definition (no animation event drives it).
    virtual bool IsScaleUnlocked() const = 0;
};

// The character of one user player. Its remote flag is mNotLocallyControlled.
class cPlayerActor : public cHumanActor, public cActorOwnership {
public:
    // The player index while the actor is being built: no user player yet.
    static constexpr int32_t CONSTRUCTING_PLAYER_INDEX = 4;
    // The unread second value is kept for the actor manager's form.
    cPlayerActor(cScene* scene, int32_t unused, int32_t playerIndex);
    ~cPlayerActor() override;
    static constexpr int32_t CASUAL_IDLE_STATE = 62;  // "CasualIdle"

    int32_t GetOwnerIndex() const override { return mIndex; }
    bool IsPlayer() const override { return true; }
    bool IsLocalPlayer() const override;
    bool IsRemote() const override { return mNotLocallyControlled; }
    bool IsActive() const override { return IsRemote() || !IsInactive(); }
    int32_t GetPlayerIndex() const override { return GetOwnerIndex(); }
    cPlayerActor* AsPlayerActor() override { return this; }
    const cPlayerActor* AsPlayerActor() const override { return this; }
    cNPCItem* GetCharacterDefinition() const override { return nullptr; }
    cActorComponents* GetComponents() override { return mComponents; }
    // While the weapons aim and this is the scene's local player, the heading turns towards the aim;
    // then the human update.
    void Update(float dt) override;
    // The heading after one frame's turn towards the aim: h + (1 - smoothing) x the wrapped turn to
    // the aim heading plus pi; a dead player (health 0 or less) keeps h.
    static float AimedHeading(float heading, float aimHeading, float smoothing, float health);
    // Resets the actor, its components and its status for the user player of that index.
    void ResetForPlayer(int32_t playerIndex);
    // Driven by another machine from here on: remote and inactive.
    void MarkRemote();
    // Simulated on this machine again: reset as a local player of the same kind.
    void MakeLocal();
    int32_t GetNetworkId() const { return mNetworkId; }
    // The clothing manager's player slot that holds this actor; -1 when it found none free.
    int32_t GetClothingSlot() const { return mClothingSlot; }

    // The low camera: the follow camera's pivot close to the ground and its pitch kept above 3 degrees.
    // Nothing sets it until the player's own code that asks for it is built.
    bool mLowCamera = false;

private:
    cActorComponents* mComponents = nullptr;
    int32_t mNetworkId = -1;
    int32_t mClothingSlot = -1;
};

// A survivor or other non-player human: one of ten reusable slots that a character definition fills.
// The slot's combined index is mActorIndex, its local user player mLocalPlayerAtSpawn.
class cNPCActor : public cHumanActor, public cNPCOwnership {
public:
    // The main controller's remote-control ping and pong: a new owner asks for their partner state.
    static constexpr int32_t STATE_REMOTE_CONTROL_PING = 624;
    static constexpr int32_t STATE_REMOTE_CONTROL_PONG = 625;

    // Actor skeleton, upper-body, main, layer-2 and layer-1 rig sizes.
    cNPCActor(cScene* scene, int32_t skeletonBones, int32_t upperBodyJoints, int32_t mainJoints, int32_t layer2Joints,
              int32_t layer1Joints);
    // The fixtures' form: the default rig sizes (the values are not read).
    cNPCActor(cScene* scene, int32_t, const void*, const void*, const void*, int32_t);
    ~cNPCActor() override;

    int32_t GetOwnerIndex() const override { return mOwnerIndex; }
    bool IsOwnedLocally() const override { return mOwnerIndex == mLocalPlayerAtSpawn; }
    void SetOwner(const cGameActor& owner) override;
    // Not while another actor carries the NPC.
    bool CanChangeOwner() const override { return GetStatusInfo().mPartner.Get() == nullptr; }

    // The human reset, then the components and the status; owned by player 0 with network word 0,
    // the local user player from the scene and no synchronisation pending.
    void Reset() override;
    // The human update; then the proxy's collision filter is evaluated again when asked for.
    void Update(float dt) override;
    bool IsRemote() const override { return !IsOwnedLocally(); }
    bool IsActive() const override { return !IsInactive(); }
    int32_t GetPlayerIndex() const override { return GetOwnerIndex(); }
    cNPCItem* GetCharacterDefinition() const override { return mSpawnCharacter; }
    cActorComponents* GetComponents() override { return mComponents; }
    // The definition's "Height" when it gives a sound one (finite and above 0), else the standard.
    float GetHeight() const override;
    // The definition's scale; a survivor whose scale an animation event drives answers that scale on
    // every axis.
    COORD3 GetScale() const override;
    bool IsScaleUnlocked() const override;
    // The id peers know the NPC by; the reset gives word 0, NO_NETWORK_ID stands for none.
    static constexpr int32_t NO_NETWORK_ID = -1;
    int32_t GetNetworkId() const { return mNetworkId; }
    void SetNetworkId(int32_t id) { mNetworkId = id; }
    // Set by the co-op synchronisation writer for a record still to go; the reset clears it.
    bool mPendingSync = false;
    // The definition fills the slot and activates it with its scale; null frees it: inactive, scale
    // (1, 1, 1) and local user player 0.
    void SetCharacterDefinition(cNPCItem* definition);
    int32_t GetCombinedIndex() const { return mActorIndex; }
    // The human display, then with "npc_show_debug_info" the name, behaviour and action status and
    // the NPC status info's display.
    void DrawDebug(float position[2], float lineStep) override;
    // A boss NPC's record carries its boss state info's replay record ("enable_boss_replay"), and
    // playing it back syncs the state info from the earlier record, the later one stepped past alike.
    void WriteReplayTail(cReplayPacket& packet) override;
    bool HasReplayTail() const override { return true; }
    void PlayReplayTail(cReplayPacket& earlier, cReplayPacket& later, float fraction) override;

private:
    void ConstructNPC();
    cNPCStatusInfo mNPCStatusInfo;
    cActorComponents* mComponents = nullptr;
    int32_t mOwnerIndex = 0;
    int32_t mNetworkId = 0;
    bool mReaddProxy = false;
};
