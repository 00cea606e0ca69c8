// What the time and position warpers keep of an actor between frames, and the values gameplay sets for
// them. Warpers are shared by every actor that plays their state, so each actor's part lives here, in
// its status info.
#pragma once

#include <cstdint>

#include "library/systemlib/common/math.h"
#include "source/common/ai/environmentmanager/dynamicpropextension.h"

class cZombieInfo;

// A move by an offset spread over a window of frames.
struct tPositionWarpRecord {
    COORD3 mOffset{0.0f, 0.0f, 0.0f};
    float mStartHeading = 0.0f;
    COORD3 mStartPosition{0.0f, 0.0f, 0.0f};
    float mWindowLength = 0.0f;
    float mWindowStart = 0.0f;
    float mWindowEnd = 0.0f;
    bool mStarted = false;
    // Armed by gameplay; the warper's state clears nothing but sets the disabled flag when it ends.
    float mTargetHeading = 0.0f;
    COORD3 mTargetOffset{0.0f, 0.0f, 0.0f};
    bool mDisabled = false;
};

// The animation ends where the actor stood when its state began.
struct tSimplePositionRecord {
    bool mArmed = false;
    float mStoredHeading = 0.0f;
    COORD3 mStoredPosition{0.0f, 0.0f, 0.0f};
    COORD3 mOffset{0.0f, 0.0f, 0.0f};
};

struct tLoopTranslationRecord {
    bool mDone = false;
    float mStartHeight = 0.0f;
    float mEndHeight = 0.0f;
    bool mLoop = false;
};

struct tTurnRecord {
    static constexpr int32_t NO_BONE = 61;
    float mAmount = 0.0f;
    float mStartHeading = 0.0f;
    float mEnd = -1.0f;       // frames; -1 without an end event
    float mStartTime = 0.0f;  // the normalised time the turn began at
    int32_t mAnchorBone = NO_BONE;
    COORD3 mAnchorPosition{0.0f, 0.0f, 0.0f};
};

// What a tracking turn faces: an object (actor or prop) or a zombie, set by the AI that picks it.
struct tTrackingTargetRecord {
    static constexpr int32_t KIND_NONE = -1;
    static constexpr int32_t KIND_OBJECT = 0;
    static constexpr int32_t KIND_ZOMBIE = 1;
    int32_t mKind = KIND_NONE;
    tObjectReference mObject;
    cZombieInfo* mZombie = nullptr;
};

// A flight after a hit: the heading it came from, how far and how long, and when it started (the hit
// reactions of the rerodipath boss set it).
struct tHitFlightRecord {
    float mHitHeading = 0.0f;
    float mDistance = 0.0f;
    float mDuration = 0.0f;
    float mStartTime = 0.0f;
};

// A boss turns by steps or towards a target; the boss AI enables it and sets the headings, the step and
// the threshold.
struct tBossTurnRecord {
    float mAccumulated = 0.0f;
    float mTargetHeading = 0.0f;
    float mDefaultStep = 0.0f;
    float mThreshold = 0.0f;
    float mReferenceHeading = 0.0f;
    float mGoalHeading = 0.0f;
    bool mActive = false;
    bool mEnabled = false;
};

// A boss jump from a point to a point between two scene times, set by the boss AI.
struct tBossJumpRecord {
    COORD3 mStart{0.0f, 0.0f, 0.0f};
    COORD3 mTarget{0.0f, 0.0f, 0.0f};
    float mStartTime = 0.0f;
    float mEndTime = 0.0f;
    bool mRising = false;
};

// A velocity the actor's physics proxy takes instead of the animation's while the flag is set. The
// movement of bosses and boards that applies it comes with the boss AI and the vehicles.
struct tRequestedVelocity {
    bool mSet = false;
    COORD3 mVelocity{0.0f, 0.0f, 0.0f};
};

// ---- Blend-choosing, attachment and pose warpers ----
// The bike rider's lean and riding mode; the seat lag of the vehicle warper keeps its position.
struct tBikeLeanRecord {
    COORD3 mPosition{0.0f, 0.0f, 0.0f};
    QUAT mOrientation;
    float mLean = 0.0f;      // -1..1
    int32_t mCurrent = 1;    // the riding mode fully in (Idle)
    int32_t mDesired = 1;    // the one blending in
    float mTimer = 1.0f;     // while above 0 the two are mixed
    COORD3 mOffset{0.0f, 0.0f, 0.0f};
    // The cells chosen this frame, for the debug drawing: mode, column and weight.
    int32_t mChosen = 0;
    int32_t mChosenMode[4] = {};
    int32_t mChosenColumn[4] = {};
    float mChosenWeight[4] = {};
};

// A ledge the actor climbs onto: the point, the wall's normal (both set by the climb), and whether the
// warper placed the actor in this state already.
struct tLedgeRecord {
    COORD3 mPoint{0.0f, 0.0f, 0.0f};
    COORD3 mNormal{0.0f, 0.0f, 1.0f};
    COORD3 mEndOffset{0.0f, 0.0f, 0.0f};
    bool mDone = false;
};

// A swing over a bar: the state 0..3 of the warper, its window (normalised time), the offset it spreads
// over it, the actor's height when it began, and the bar the climb set.
struct tSwingRecord {
    int32_t mState = 0;
    float mWindowStart = 0.0f;
    float mWindowEnd = 0.0f;
    COORD3 mOffset{0.0f, 0.0f, 0.0f};
    float mStoredHeight = 0.0f;
    COORD3 mVector{0.0f, 0.0f, 0.0f};
    COORD3 mBarPoint{0.0f, 0.0f, 0.0f};
    float mBarHeading = 0.0f;
};

// Where the actor and its partner look together.
struct tSharedFocus {
    COORD3 mPoint{0.0f, 0.0f, 0.0f};
    float mWeight = 0.0f;
};

// The head of a survivor: what it looks at and the rotation it turned to last.
struct tHeadTrackingRecord {
    COORD3 mTarget{0.0f, 0.0f, 0.0f};
    bool mHasTarget = false;
    QUAT mLastRotation{0.0f, 0.0f, 0.0f, 0.0f};  // not a unit quaternion: start from the pose
    float mTime = 1.0e6f;                        // seconds since the last update
};

// The smoothed aim angles, once per frame.
struct tAimRecord {
    int32_t mLastFrame = -1;
    float mSpineYaw = 0.0f, mSpinePitch = 0.0f;
    float mArmYaw = 0.0f, mArmPitch = 0.0f;
    float mForearm = 0.0f;
    float mSwayPhase = 0.0f;
    bool mValid = false;
    bool mKeepAim = false;
};

struct tAimTargetRecord {
    bool mHasTarget = false;
    bool mUseCamera = false;
    COORD3 mPoint{0.0f, 0.0f, 0.0f};
};

// The rider's lean on a bike: the last six engine values (oldest last) and the smoothed roll and pitch.
struct tBikePoseRecord {
    static constexpr int32_t NUM_SAMPLES = 6;
    float mSamples[NUM_SAMPLES] = {};
    int32_t mLastFrame = -1;
    float mRoll = 0.0f;
    float mPitch = 0.0f;
};

struct tUpperBodyBlendRecord {
    float mStart = -1.0e6f;  // scene seconds
    bool mBlendOut = false;
};

// A pending hit of the held weapon and the two entries' timers (seconds, counted down by the status).
struct tWeaponImpactRecord {
    bool mPending = false;
    int32_t mHitKind = 0;
    float mTimers[2] = {0.0f, 0.0f};
};

struct tPoseWarperRecords {
    tBikeLeanRecord mBikeLean;
    tLedgeRecord mLedge;
    tSwingRecord mSwing;
    tSharedFocus mSharedFocus;
    tHeadTrackingRecord mHeadTracking;
    tAimRecord mAim;
    tAimTargetRecord mAimTarget;
    float mSpineTwist = 0.0f;
    // The zombie the actor fights, set by the fight logic; null for none.
    const cZombieInfo* mFightTarget = nullptr;
    tBikePoseRecord mBikePose;
    tUpperBodyBlendRecord mUpperBodyBlend;
    QUAT mWrist;
    tWeaponImpactRecord mImpact;
    // Set while the actor's physics proxy must not follow it (the seat keeps the actor instead).
    bool mProxyUpdateStopped = false;
    // The board's lean -1..1 before a jump, set by the board's control.
    float mBoardLean = 0.0f;
};
// The status's step of the warpers' clocks: the head's time since its update grows, the impact timers
// count down to 0.
inline void AdvanceWarperTimers(tPoseWarperRecords& records, float elapsed) {
    if (!(elapsed > 0.0f) || elapsed > 1.0e6f) return;
    records.mHeadTracking.mTime += elapsed;
    for (float& timer : records.mImpact.mTimers) timer = timer > elapsed ? timer - elapsed : 0.0f;
}
// ---- End of the blend-choosing, attachment and pose warpers ----

struct tWarperRecords {
    // ---- Time warpers ----
    float mAnimationSpeedFactor = 1.0f;
    float mRunAccelFactor = 1.0f;
    float mBossRunSpeedFactor = 1.0f;
    // Drawn afresh each time a desync state gains focus.
    float mDesyncFactor = 1.0f;
    float mThrowIdleSpeedFactor = 1.0f;
    // The animation holds on its hold-frame event while set.
    bool mHoldFrame = false;
    // The rollable the actor rides: the factor it plays at while airborne and free, and its state.
    static constexpr int32_t ROLLABLE_FREE_STATE = 450;  // NullState
    float mRollableSpeedFactor = 1.0f;
    int32_t mRollableState = ROLLABLE_FREE_STATE;

    // ---- Position warpers ----
    tPositionWarpRecord mPositionWarp;
    tSimplePositionRecord mSimplePosition;
    tLoopTranslationRecord mLoopTranslation;
    tTurnRecord mTurn;
    tTrackingTargetRecord mTrackingTarget;
    tHitFlightRecord mHitFlight;
    tBossTurnRecord mBossTurn;
    tBossJumpRecord mBossJump;
    tRequestedVelocity mRequestedVelocity;
    // The strafe circle: its centre and the heading around it the actor keeps to.
    COORD3 mStrafeCentre{0.0f, 0.0f, 0.0f};
    float mStrafeHeading = 0.0f;
    // A board: its speed, and the steering direction while steering.
    float mBoardSpeed = 0.0f;
    bool mSteering = false;
    COORD3 mSteeringDirection{0.0f, 1.0f, 0.0f};
    // ---- Blend-choosing, attachment and pose warpers ----
    tPoseWarperRecords mPose;
};
