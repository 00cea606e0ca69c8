// The boss logic's records as far as the boss animation events read and write them: the throw the
// logic prepared, its throw and mail-bomb timers, the line-up and warp records, the fallen flag, the
// props it kicks and throws, the locomotion index and the battle partners. The boss framework fills
// and drives them; until it is built they stay as set.
#pragma once

#include <cstdint>

#include "library/systemlib/common/math.h"
#include "library/systemlib/common/stringname.h"
#include "source/common/ai/environmentmanager/dynamicpropextension.h"
#include "source/common/ai/npcai/util/npcaibossutil.h"

class cGameActor;

class cDynamicProp;
class cEnvironmentManager;

// The throw a boss logic prepared for its next throw frame, with the props created for it.
struct tBossThrowDescription {
    static constexpr int32_t NUM_PROP_IDS = 16;
    static constexpr int32_t NO_PROP_ID = -1;
    static constexpr int32_t DEFAULT_HOLD_BONE = 22;

    tBossThrowDescription() {
        for (int32_t& id : mPropIds) id = NO_PROP_ID;
    }
    // Every field but the spin back to its start: no props, hold point 22, the launch orientation a
    // quarter turn back about z, visible.
    void Reset();
    // Creates the props still to create (none while creation is done), stopping at the first the
    // environment refuses and at the 16th.
    void CreateThrowProps(cEnvironmentManager* environment);
    // The last created prop once it is fully flagged: taken off the list (its slot becomes 0). Null,
    // with the count kept, at count 0, for a missing prop or one short of the four low second flags.
    cDynamicProp* TakeLastProp(cEnvironmentManager* environment);

    int32_t mPropIds[NUM_PROP_IDS];
    int32_t mPropsToCreate = 0;
    int32_t mPropsCreated = 0;
    float mValues[2] = {};
    bool mCreationDone = false;
    cStringName mItemName;  // the item spawned for the throw when the logic spawns its props
    int32_t mFanIndex = 0;
    bool mThrowOtherHeldProp = false;
    int32_t mHoldBone = 0;  // the hold point: a bone id of the boss's skeleton
    COORD3 mTarget{0.0f, 0.0f, 0.0f};
    bool mArc = false;
    float mPitch = 0.0f;  // radians
    bool mSpin = false;
    COORD3 mSpinVector{0.0f, 0.0f, 0.0f};
    bool mFixedSpeed = false;
    float mSpeed = 0.0f;
    QUAT mRotation;                   // the launch orientation
    bool mSetFlag4000 = false;        // visible: a created prop gets transform flag 0x4000
    bool mCollisionCallback = false;  // a created prop gets the release callback and the value
    int32_t mCollisionValue = 0;
    bool mSetWeaponValue = false;
    float mWeaponValue = 0.0f;
    bool mSetExtraFlag = false;
    int32_t mExtraValue = 0;
    float mValueFive = 5.0f;
    bool mByteAfterFive = false;
    float mValueThirty = 30.0f;
    tPropHandle mProp;  // the prop to throw when the logic does not spawn one
};

// Given to the props a boss throws: the prop lets go as if it had hit something.
void ThrowPropReleaseCallback(cDynamicProp& prop);

class cAIManager;

// One falling-bomb trail of the gunship battle: its effect and its looping fly sound move from the
// start to the end point over "barrage_trail_time" seconds, then stop where they are.
struct tBombFlyTrail {
    static constexpr int32_t NONE = -1;
    COORD3 mStart{0.0f, 0.0f, 0.0f};
    COORD3 mEnd{0.0f, 0.0f, 0.0f};
    bool mActive = false;  // set by the barrage when the trail starts
    int32_t mAudioRequest = NONE;
    int32_t mEffect = NONE;
    float mElapsed = 0.0f;

    // Nothing while inactive; the effect goes through the AI manager (none: left alone).
    void Update(float dt, cAIManager* ai);
};

// A move from a start to a target position and heading over an animation window.
struct tBossLineUp {
    COORD3 mStart{0.0f, 0.0f, 0.0f};
    float mStartHeading = 0.0f;
    COORD3 mTarget{0.0f, 0.0f, 0.0f};
    float mTargetHeading = 0.0f;
};

class cBossLogic {
public:
    static constexpr int32_t NO_PROP = -1;
    explicit cBossLogic(int32_t kind) : mKind(kind) {}

    // "BossType" of the boss's character definition.
    int32_t mKind = 0;
    // The logic's own state (the fan throw is state 3 of kind 0).
    int32_t mState = 0;
    bool mSpawnsThrowProps = false;
    tBossThrowDescription mThrow;
    float mThrowTimers[2] = {};
    float mThrowTimerLimits[2] = {};
    bool mHasThrown = false;
    float mMailBombTimer = 0.0f;
    float mMailBombDelay = 0.0f;
    int32_t mLocomotionIndex = 0;
    bool mFallen = false;
    tBossLineUp mLineUp;
    // The jump warp and the warp turn.
    bool mJumpWarp = false;
    bool mWarpStartSet = false;
    COORD3 mWarpStart{0.0f, 0.0f, 0.0f};
    COORD3 mWarpEnd{0.0f, 0.0f, 0.0f};
    float mWarpHeading = 0.0f;
    bool mWarpTurn = false;
    float mWarpStartHeading = 0.0f;
    float mWarpTargetHeading = 0.0f;
    // The gunslinger's draw on a roll, kick prop and flare.
    bool mRollDraw = false;
    int32_t mKickPropId = NO_PROP;
    int32_t mFlareId = NO_PROP;
    COORD3 mFlareTarget{0.0f, 0.0f, 0.0f};
    // The position the logic's target is tracked at.
    COORD3 mTargetPosition{0.0f, 0.0f, 0.0f};
    // The mascot's toy drops: calls counted and which toy comes next.
    int32_t mToyCalls = 0;
    int32_t mNextToy = 0;
};

// The tuning values of the boss kinds the events read: entries of the postman's, Vodevida's and the
// mascot's key lists (bosstuningkeys.cpp), which the boss definition files set.
struct tBossEventTuning {
    float mMailBombThrowDelay = 1.7f;                 // "mailbomb_throw_delay"
    float mKickMagnitude = 10.0f;                     // "prop_kick_magnitude"
    float mFlarePitchDegrees = 30.0f;                 // "flare_pitch_longrange"
    COORD3 mFlareAngularVelocity{0.0f, 0.0f, 10.0f};  // "flare_ang_velocity"
    bool mPaintBallsOn = true;                        // "MASCOT_PAINTBALL_ENABLE_PTYPE"
    float mPaintBallSpeed = 30.0f;                    // "MASCOT_PAINTBALL_LAUNCH_SPEED"
};
inline tBossEventTuning gBossEventTuning;
