// The human actor: the game actor of a character that takes part in the world with a physics proxy,
// an overlap phantom, the living update order, default poses of the face and hand layers, fading near
// the camera and the identity word of replays. The player and NPC actors derive from it.
#pragma once

#include <cstdint>

#include "source/common/assets/gameactors/gameactor.h"

class cActorComponents;

namespace physics {
class cPhantom;
}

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
    static constexpr float DEFAULT_HEIGHT = 1.8288222f;
    // The survivor NPCs' casual idle.
    static constexpr int32_t CASUAL_IDLE = 62;
    static constexpr int32_t SURVIVOR_CASUAL_IDLE = 677;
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
    void SyncPhysicsToTransform() override { SyncPhysicsProxy(); }
    // Puts the physics proxy where the status's body mode says (nothing without a proxy).
    void SyncPhysicsProxy();
    void LateAnimationUpdate(float dt) override;
    void OnStateEntered(cAnimStateController* controller, int32_t state, bool changed) override;
    void CaptureRenderState() override;
    int32_t WriteReplay(cReplayPacket& packet, int32_t reason) override;
    void PlayReplay(cReplayPacket& earlier, cReplayPacket& later, float fraction) override;
    bool SkipRecord(cReplayPacket& packet) override;
    uint32_t GetReplayRecordBytes() const override;
    // The identity word: the caller's bit 0 and bits 15..31, the kind in bits 1..8 and the control id
    // in bits 9..14.
    static uint32_t EncodeIdentity(uint32_t callerBits, int32_t kind, int32_t controlId);
    static void DecodeIdentity(uint32_t word, int32_t& kind, int32_t& controlId);
    // The character proxy in the scene's physics world, and the overlap phantom when there is none yet.
    void RebuildPhysicsProxy(int32_t heap) override;
    physics::cPhantom* GetPhantom() const { return mPhantom; }
    // The free body that carries the actor when it is thrown: built with the actor, out of the world
    // until an eject adds it; null where the scene has no world physics or the body could not be made.
    cPhysicsObject* GetEjectBody() const { return mEjectBody; }
    // The eject body's shape: a twelve-point shape of value 2 and size 0.5, shared by every actor.
    static constexpr int32_t EJECT_SHAPE_VALUE = 2;
    static constexpr float EJECT_SHAPE_SIZE = 0.5f;

    // ---- Virtual slots the player and NPC actors answer ----
    virtual cActorComponents* GetComponents() { return nullptr; }
    // The status info's own per-frame step (the actor status subsystem's; nothing yet).
    virtual void UpdateStatusInfo(float dt) { (void)dt; }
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
    bool IsInVehicle() const { return mStatusInfo.mVehicle != nullptr || mController.GetVehicle() != nullptr; }

    // The process-wide attack kind the speed table of the workspaces reads (0 none, 1 to 3).
    static inline int32_t sAttackKind = 0;

    int32_t mControlId = -1;
    int32_t mRenderKind = 0;
    int32_t mRenderControlId = -1;
    int32_t mRequestPending = 0;
    float mOpacityOverride = 2.0f;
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
    void UpdateOpacity();
    void ApplyProxyFilter();
    // The eject body on the scene's cached "EJECT_PROXY" shape, made under the world lock.
    void BuildEjectBody();
    void ReleaseEjectBody();
    // Gives a physics object of this actor back to the scene's factory: the proxy (made apart) or the
    // eject body (from the factory's pool).
    void ReleaseToSceneFactory(cPhysicsObject* object, bool pooled);
    // The world position of a bone of the pose as the main controller samples it now.
    bool SampleBoneWorld(int32_t boneId, MATRIX44& out);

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

class cPlayerActor : public cHumanActor {
public:
    cPlayerActor(cScene* scene, int32_t flags, int32_t playerIndex);
    static constexpr int32_t CASUAL_IDLE_STATE = 62;  // "CasualIdle"
    bool IsPlayer() const override { return true; }
    bool IsLocalPlayer() const override;
    // Resets the actor and its controllers for the user player of that index.
    void ResetPlayer(int32_t playerIndex);
};

class cNPCActor : public cHumanActor {
public:
    // Actor skeleton, upper-body, main, layer-2 and layer-1 rig sizes.
    cNPCActor(cScene* scene, int32_t skeletonBones, int32_t upperBodyJoints, int32_t mainJoints, int32_t layer2Joints,
              int32_t layer1Joints);
    // The fixtures' form: the default rig sizes (the values are not read).
    cNPCActor(cScene* scene, int32_t, const void*, const void*, const void*, int32_t);
    float GetHeight() const override;
};
