// What an actor's status keeps of the hit it reacts to across frames: the multi-frame reactions (the
// rerodi hit, the ejection through the air, the carried reaction) keep their progress here, so that a
// reaction asked for again goes on with its sequence rather than starting it over.
#pragma once

#include <cstdint>

#include "library/systemlib/common/math.h"

// The ejection sequence's record: its phase 0 to 4, the flags of its steps, the direction word and
// heading it flies and lands by, the fly and landing directions in x and z, the vertical speed under
// which a launch turns to free fall, and the landing timer.
struct tEjectionRecord {
    int32_t mPhase = 0;
    bool mAirborne = false;
    bool mEjectPositionActivated = false;
    bool mLandingHandled = false;
    bool mTurnBack = false;
    int32_t mDirection = 0;
    float mHeading = 0.0f;
    float mFlyDirectionX = 0.0f;
    float mFlyDirectionZ = 1.0f;
    float mLandingDirectionX = 0.0f;
    float mLandingDirectionZ = 1.0f;
    float mVerticalThreshold = 0.0f;
    float mLandingTimer = 0.0f;
};

struct tHitReactionStatus {
    // The word every new hit reaction clears as it starts.
    int32_t mHitWord = 0;
    // The rerodi hit: when and for how long the reaction plays, the heading of the floor it lands on,
    // the lying kind, and its started, get-up-allowed and get-up-marked bytes.
    float mReactionStartTime = 0.0f;
    float mReactionDuration = 0.0f;
    float mFloorHeading = 0.0f;
    int32_t mLyingKind = 0;
    bool mRerodiStarted = false;
    bool mGetUpAllowed = false;
    bool mGetUpMarked = false;
    // The carried reaction's byte and heading.
    bool mCarryReaction = false;
    float mCarryReactionHeading = 0.0f;
    // While set, a hit that drops nothing plays the plain reaction whatever its kind.
    bool mKeepDefaultReaction = false;
    tEjectionRecord mEjection;
    // The hit an eject launch flies by: its strength, its direction (from where it came, through the
    // actor) and the heading it turns the body to.
    float mLaunchStrength = 0.0f;
    COORD3 mLaunchDirection{0.0f, 0.0f, 1.0f};
    float mLaunchHeading = 0.0f;

    // The NPC side the hit reaction reads: the hit-snap answer and the hold position it snaps to, the
    // mermaid byte, and the carried-hit meter with the tolerance it drops the NPC above. They belong to
    // the NPC status info and move there with it.
    bool mHitSnap = false;
    COORD3 mHoldPosition{0.0f, 0.0f, 0.0f};
    bool mMermaidFlag = false;
    float mCarriedHitMeter = 0.0f;
    float mCarriedHitTolerance = 1.0f;

    void Reset() { *this = tHitReactionStatus{}; }
};
