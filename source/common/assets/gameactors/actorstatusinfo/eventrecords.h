// What the camera, feedback, character-state and zombie-attack animation events keep of an actor
// between their frames, and what the players' and NPCs' own code sets for them to read.
#pragma once

#include <cstdint>

#include "library/systemlib/common/math.h"

class cVehicle;
class cZombieInfo;

// The vomit record: when the next vomit is due (-1 none), when the vomiting ends, when it last
// happened, how many remain and the phase of the vomit in progress (2 while it plays).
struct tVomitRecord {
    static constexpr int32_t PHASE_PLAYING = 2;
    float mNextTime = -1.0f;
    float mEndTime = 0.0f;
    float mLastTime = 0.0f;
    int32_t mRemaining = 0;
    int32_t mPhase = 0;
};

struct tCharacterEventRecords {
    // The head-tracking limits and weights the head-tracking pose warpers read.
    static constexpr int32_t NUM_HEAD_TRACK_WORDS = 21;
    float mHeadTrack[NUM_HEAD_TRACK_WORDS] = {};
    // A landing reaction still to be played.
    bool mPendingLandReaction = false;
    tVomitRecord mVomit;
    // The interaction the actor is in (19: with a vehicle, the interaction prop) and what a vehicle
    // interaction does: 1 get in, 4 get out, 5 let out as a passenger.
    static constexpr int32_t INTERACTION_VEHICLE = 19;
    int32_t mInteractionKind = 0;
    cVehicle* mInteractionVehicle = nullptr;
    int32_t mVehicleAction = 0;
    // The slam's three values, where the last jump started, and the height the actor's components
    // keep for the slam's reach.
    float mSlamValues[3] = {};
    COORD3 mJumpStartPosition{0.0f, 0.0f, 0.0f};
    float mComponentsHeight = 0.0f;
    // Limb explosions and smashes award prestige once while set.
    bool mAwardLimbPoints = false;
    // The point the last hit struck, which body effects aim at.
    COORD3 mStoredHitPoint{0.0f, 0.0f, 0.0f};
    // The zombie the current attack aims at.
    cZombieInfo* mAttackTargetZombie = nullptr;
};
