// What the hand, face, prop, movement and game-flow animation events keep of an actor between their
// frames: layer overrides, limb IK switches, the spray request, the combo prompt, jumps and flights,
// the ride value and the button timer. Cleared with the status.
#pragma once

#include <cstdint>

#include "library/systemlib/common/math.h"
#include "source/common/ai/environmentmanager/dynamicpropextension.h"

struct tHandMoveEventStatus {
    // The hand layer: overridden while a hand event plays, the chooser value it sets (-1 none), and
    // the reset and release the actor's hand layer takes on its next update.
    bool mHandOverride = false;
    int32_t mChooserValue = -1;
    bool mHandReset = false;
    bool mHandRelease = false;
    // The face layer: 1 once a facial event let go (the face plays its own states again).
    uint8_t mFaceOverride = 1;
    // The limb IK switches: left hand, right hand, left foot, right foot.
    static constexpr int32_t NUM_IK_LIMBS = 4;
    uint8_t mIKEnable[NUM_IK_LIMBS] = {};
    // A spray asked for outside the spray button (the player's own code sets it).
    uint8_t mSprayRequested = 0;
    // The combo prompt: the combo value shown, the pending combination (-1 none) and whether the prompt
    // shows.
    int32_t mComboValue = 0;
    int32_t mPendingComboId = -1;
    bool mComboPrompt = false;
    // The combo value a combo-accept event saw as it began, per actor (one event serves every actor).
    int32_t mRememberedComboValue = 0;
    // The prop the weapon-effects event started its effect on, per actor so that two actors playing
    // the event at once each stop their own; a destroyed prop reads as none.
    tPropHandle mWeaponEffectsProp;
    // Jumps: in the air, the two landing bytes and how high the jump began (where it began is the
    // character event records' jump start, which the slams read).
    bool mInAir = false;
    uint8_t mLandingBytes[2] = {};
    float mJumpHeight = 0.0f;
    // Flights: where the flight began, the take-off height and the two take-off times; flying, the
    // flight's update request, a flight animation the blend lacks, and the animation-driven move with
    // its collision switch.
    COORD3 mFlightStart{0.0f, 0.0f, 0.0f};
    float mTakeOffHeight = 0.0f;
    float mTakeOffTimes[2] = {};
    bool mFlying = false;
    bool mFlyUpdate = false;
    bool mMissingFlyAnimation = false;
    bool mAnimDrivenMove = false;
    bool mIgnoreCollisions = false;
    // The movement mode the player logics set; 4 turns the actor to the aim heading.
    int32_t mMovementMode = 0;
    static constexpr int32_t MOVEMENT_AIM_HEADING = 4;
    // The ride value a ridden prop's component steps.
    float mRideValue = 0.0f;
    // The button timer of the button minigames; -1 once an animation pressed the button.
    float mButtonTimer = 0.0f;
    // The fire-pit microgame the actor plays at (the microgame sets it).
    tPropHandle mFirePit;
};

// A survivor's scale while a scaling event plays (the y component of its scale).
struct tSurvivorScale {
    // Set by the survivor-scale event: the actor's scale is then (mCurrent, mCurrent, mCurrent).
    bool mOverride = false;
    float mCurrent = 1.0f;
    float mTarget = 1.0f;
    float mStep = 0.0f;
};
