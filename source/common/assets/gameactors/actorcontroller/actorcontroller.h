// The actor controller: keeps a human actor's character proxy in step with the animation that moves
// the actor. Each frame it picks the proxy's shape, turns the root motion into a movement input along
// the view axes of the controlling pad, runs the ground, air, jump, climb and fly states, steps the proxy
// under the world lock and records the ground support. It also keeps the vehicle the actor is in.
#pragma once

#include <cstdint>

#include "library/systemlib/common/math.h"

class cVehicle;
class cHumanStatusInfo;
class cDynamicProp;
class cGameActor;
struct tAnimGoalSync;

// The obstacle probe the controller reads before it snaps an airborne actor onto an edge: filled by
// whoever probes (nothing yet), read only here.
struct tActorGoalRecord {
    bool mValid = false;
    float mMeasureA = 0.0f;
    float mMeasureB = 0.0f;
    float mDistance = 0.0f;
    COORD3 mNormal{0.0f, 0.0f, 0.0f};
    float mTopHeight = 0.0f;
    bool mGround = false;
};

// What the controller keeps across frames in the actor's status info, and what the goals and
// animation events set for it to read. Everything is zero after a reset.
struct tActorControlRecord {
    // The movement lock code: 1, 2 and 4 stop the controller unless another rule lets it run.
    int32_t mMovementLock = 0;
    // Set while something other than the animation moves the actor.
    bool mExternalMotion = false;
    // Last frame's ground support: 0 unsupported, 1 sliding, 2 supported, 3 touching a steep surface.
    int32_t mSupport = 0;
    COORD3 mSupportNormal{0.0f, 0.0f, 0.0f};
    COORD3 mSupportVelocity{0.0f, 0.0f, 0.0f};
    float mSteepContactTime = 0.0f;
    // Height of the actor above what lies under it, this frame and the last.
    float mGroundHeight = 0.0f;
    float mLastGroundHeight = 0.0f;
    tActorGoalRecord mObstacleProbe;
    // The obstacle snap: where it started and goes, when, what is left and whether ground is there.
    bool mSnapActive = false;
    COORD3 mSnapStart{0.0f, 0.0f, 0.0f};
    COORD3 mSnapTarget{0.0f, 0.0f, 0.0f};
    float mSnapStartTime = 0.0f;
    float mSnapRemaining = 0.0f;
    bool mSnapGround = false;
    bool mFallHold = false;
    bool mPushStop = false;
    bool mAssist = false;
    bool mHeavyFall = false;
    bool mNoFreeFall = false;
    bool mGroundPin = false;
    bool mAnimSync = false;
    bool mJumpRequest = false;
    bool mWarp = false;
    bool mWarpMove = false;
    bool mPlaceRequest = false;
    bool mPlaceActor = false;
    float mFallStartTime = 0.0f;
    float mRunBlend = 0.0f;
    float mVaultHeight = 0.0f;
    float mAssistHeight = 0.0f;
    // The height a jump reaches, and the proxy shape taken while carrying another actor.
    float mJumpValue = 0.0f;
    int32_t mCarryShape = 0;
    // The elbow drop's fall curve.
    float mElbowJerk = 0.0f;
    float mElbowAcceleration = 0.0f;
    float mElbowSpeed = 0.0f;
};

class cActorController {
public:
    static constexpr int32_t VEHICLE_STATE_NONE = 0;
    enum eMovementState : int32_t {
        STATE_ON_GROUND = 0,
        STATE_IN_AIR = 1,
        STATE_JUMPING = 2,
        STATE_CLIMBING = 3,
        STATE_FLYING = 4,
        NUM_MOVEMENT_STATES = 5,
        STATE_NONE = -1
    };

    static constexpr float MIN_TIME_STEP = 1e-6f;
    static constexpr float ANCHOR_OFFSET = -0.055f;
    static constexpr float FREE_FALL_HEIGHT = 0.3f;
    static constexpr float STRAIGHT_FALL_SECONDS = 0.25f;
    static constexpr float PARTNER_GROUND_TIME = 0.75f;
    static constexpr float SHAPE_LIFT = 0.89f;
    static constexpr float GRAVITY = -14.0f;
    static constexpr float RUN_START_GRAVITY_FACTOR = 5.0f;
    static constexpr float RUN_START_BLEND = 0.92f;
    static constexpr float HEAVY_FALL_GRAVITY_FACTOR = 3.0f;
    static constexpr float ELBOW_DROP_DAMPING = 2.2f;
    static constexpr float ELBOW_DROP_JERK_RATE = -2000.0f;
    static constexpr float ELBOW_DROP_JERK_LIMIT = -2000.0f;
    static constexpr float ELBOW_DROP_ACCELERATION_LIMIT = -400.0f;
    static constexpr float ELBOW_DROP_SPEED_LIMIT = -100.0f;
    static constexpr float SNAP_SPEED = 6.5f;
    static constexpr float SNAP_END_DISTANCE = 0.02f;
    static constexpr float AIR_PUSH_SPEED = 4.0f;
    static constexpr float AIR_PUSH_STOP_SPEED_SQUARED = 9.0f;
    static constexpr float AIR_TURN_RATE = 1.0f;
    static constexpr float ASSIST_TOP_LIMIT = 1.0f;
    static constexpr float LIGHT_PROP_HEIGHT_FACTOR = 0.143f;
    static constexpr float STEEP_CONTACT_SECONDS = 3.0f;
    static constexpr float MAX_VELOCITY_CHANGE = 100.0f;
    static constexpr float JUMP_EXTRA_HEIGHT = 0.05f;
    static constexpr int32_t JUMP_HANDOVER_FRAMES = 30;
    static constexpr uint32_t SUPPORT_MASK = 0xb00445u;
    // A surface whose normal leans further than this from up gives no ground projection: dividing by
    // it would blow the velocity up.
    static constexpr float MIN_UP_DOT_NORMAL = 0.05f;
    // The fastest a received velocity may move a replica (units per second).
    static constexpr float MAX_RECEIVED_SPEED = 20.0f;
    static constexpr int32_t QUADRUPED_SKELETON = 9;

    // The frame's movement input to the current state.
    struct tMovementInput {
        float mSide = 0.0f;
        float mForward = 0.0f;
        bool mJump = false;
        bool mAtLadder = false;
        bool mWantFly = false;
        COORD3 mUp{0.0f, 1.0f, 0.0f};
        COORD3 mViewForward{0.0f, 0.0f, 1.0f};
        bool mSupported = false;
        COORD3 mSurfaceNormal{0.0f, 1.0f, 0.0f};
        COORD3 mSurfaceVelocity{0.0f, 0.0f, 0.0f};
        float mTimeStep = 0.0f;
        float mInverseTimeStep = 0.0f;
        COORD3 mPosition{0.0f, 0.0f, 0.0f};
        COORD3 mVelocity{0.0f, 0.0f, 0.0f};
        COORD3 mGravity{0.0f, GRAVITY, 0.0f};
    };

    // One movement state; Leave does nothing in any of them. A state that finds another one applies
    // switches to it with ChangeState (run now) and its own update ends there.
    class cMovementState {
    public:
        virtual ~cMovementState() = default;
        virtual void Enter() {}
        virtual void Update(const tMovementInput& input, COORD3& velocity) = 0;
        virtual void Leave() {}
        cActorController* mController = nullptr;
    };
    class cOnGroundState : public cMovementState {
    public:
        void Enter() override {
            mGain = 1.0f;
            mKillVelocityOnLaunch = true;
            mLimitVerticalVelocity = mDisableHorizontalProjection = false;
        }
        void Update(const tMovementInput& input, COORD3& velocity) override;
        float mGain = 1.0f;
        // Leaving the ground drops the vertical part of the input velocity.
        bool mKillVelocityOnLaunch = true;
        // The downward speed grows by at most one step of gravity.
        bool mLimitVerticalVelocity = false;
        bool mDisableHorizontalProjection = false;
    };
    class cInAirState : public cMovementState {
    public:
        void Enter() override { mGain = 1.0f; }
        void Update(const tMovementInput& input, COORD3& velocity) override;
        float mGain = 1.0f;
    };
    class cJumpingState : public cMovementState {
    public:
        void Enter() override;
        void Update(const tMovementInput& input, COORD3& velocity) override;
        float mJumpHeight = 0.0f;
        int32_t mCounter = 0;
    };
    class cClimbingState : public cMovementState {
    public:
        void Update(const tMovementInput& input, COORD3& velocity) override;
    };
    class cFlyingState : public cMovementState {
    public:
        void Update(const tMovementInput& input, COORD3& velocity) override;
    };

    cActorController();
    cActorController(const cActorController&) = delete;
    cActorController& operator=(const cActorController&) = delete;
    ~cActorController() = default;

    // The owning actor, kept from construction on.
    void Bind(cGameActor* actor) { mActor = actor; }
    cGameActor* GetActor() const { return mActor; }
    // Back to no movement state and no vehicle.
    void Reset();

    // The per-frame step (frame time in seconds).
    void Update(float dt);
    bool CanUpdate() const;
    // Puts the actor where its proxy is.
    void SyncActorFromProxy();
    bool ComputeObstacleSnap(float heightOffset, float extraDistance, COORD3& contactOffset, COORD3& target,
                             bool& ground) const;
    void RunMovementState(const tMovementInput& input, COORD3& velocity);
    void ChangeState(int32_t index, const tMovementInput& input, COORD3& velocity, bool runNow);
    // The current movement state's index, STATE_NONE before the first update.
    int32_t GetMovementState() const;
    cMovementState* GetState(int32_t index) { return index >= 0 && index < NUM_MOVEMENT_STATES ? mStates[index] : nullptr; }

    // Warps and placements: the actor and its animation frame go to the position and heading, and the
    // proxy follows at once, still and with last frame's support forgotten.
    void Warp(const COORD3& position, float heading);

    // The network record of the goals a peer sent for this actor (set by the goal sync); null while
    // there is none.
    void SetGoalSync(const tAnimGoalSync* sync) { mGoalSync = sync; }
    // The velocity a peer sent, checked: a non-finite one is none, and a faster one is cut to
    // MAX_RECEIVED_SPEED.
    static COORD3 SanitizeReceivedVelocity(const COORD3& velocity);

    // The physics library's movement calculation: moves the input's velocity, relative to the surface
    // velocity, toward the desired forward, side and up components in the frame of view forward, up and
    // the surface normal, by at most MAX_VELOCITY_CHANGE a step scaled by the gain. The velocity given
    // is what it answers when up and forward are parallel (the calculation writes nothing then).
    static COORD3 Move(float gain, float forward, float side, float up, const COORD3& upAxis, const COORD3& normal,
                       const tMovementInput& input, const COORD3& velocity);

    // Where the actor stood before this frame's root motion moved it (the root-motion hook sets it).
    COORD3 mPreAnimationPosition{0.0f, 0.0f, 0.0f};
    // Where the step before the last one left the actor: with the actor's position, its last move.
    const COORD3& GetPreviousStepPosition() const { return mPreviousStepPosition; }
    // The actor's height as its proxy's current shape stands (twice the shape's drop to its centre);
    // the capsule height without a proxy.
    float GetProxyHeight() const;

    // ---- The vehicle side ----
    // The previous vehicle is kept when the actor leaves one.
    void SetVehicle(cVehicle* vehicle) {
        if (vehicle == nullptr && mVehicle != nullptr) mPreviousVehicle = mVehicle;
        mVehicle = vehicle;
    }
    cVehicle* GetVehicle() const { return mVehicle; }
    cVehicle* GetPreviousVehicle() const { return mPreviousVehicle; }
    // The combo station the actor uses: remembered in its status with the HUD's combo flag raised.
    // Leaving (null) forgets it, and lowers the flag only once nothing lies in the station's slot 0.
    // It lives with the station, whose slots it reads.
    static void SetComboStation(cHumanStatusInfo& status, cDynamicProp* station);

    // The actor's state towards its vehicle (2 while getting in, 0 after leaving).
    int32_t mVehicleState = VEHICLE_STATE_NONE;

private:
    // The frame's work once the lock is held; the caller releases it.
    void UpdateLocked(float dt);
    // The shape for what the actor is doing; at ladder is set in the climbing states.
    void ChooseShape(bool& atLadder);
    // The frame's root-motion velocity (steps of the root motion into velocity); false when the frame
    // ended early.
    COORD3 RootMotionVelocity(float dt, COORD3& velocity, COORD3& desired);
    float AnchorHeight() const;
    // The actor's height above what lies under it (a ray straight down).
    float ProbeGroundHeight() const;

    cGameActor* mActor = nullptr;
    cOnGroundState mOnGround;
    cInAirState mInAir;
    cJumpingState mJumping;
    cClimbingState mClimbing;
    cFlyingState mFlying;
    cMovementState* mStates[NUM_MOVEMENT_STATES] = {};
    cMovementState* mCurrent = nullptr;
    const tAnimGoalSync* mGoalSync = nullptr;
    // The last finite actor position: a non-finite one is put back to it.
    COORD3 mLastFinitePosition{0.0f, 0.0f, 0.0f};
    bool mHasFinitePosition = false;
    COORD3 mSideAxis{-1.0f, 0.0f, 0.0f};
    COORD3 mPreviousStepPosition{0.0f, 0.0f, 0.0f};
    cVehicle* mVehicle = nullptr;
    cVehicle* mPreviousVehicle = nullptr;
};
