// The boss kinds' tuning values that the props read: global values with built-in defaults, which the
// boss definition files overwrite when they are read. The helicopter's values without a key of their
// own (its hit boxes, health and damage) keep their defaults.
#pragma once

#include <cstdint>

#include "library/systemlib/common/math.h"

// The helicopter kind's values the helicopter prop reads (distances in metres, times in seconds).
struct tHelicopterBossTuning {
    bool mRenderDebugInfo = false;
    float mHeliGunRotation = 0.0f;
    float mAccuracyMinDist = 0.3f;
    float mAccuracyMidDist = 20.0f;
    float mAccuracyMaxDist = 26.0f;
    float mShootLowHeight = 0.0f;
    float mShootLowDist = 0.0f;
    float mShootHighDist = 0.0f;
    float mShootLineLen = 0.0f;
    float mShotLagFactor = 0.0f;
    float mMinShootDelay = 0.0f;
    float mMidShootDelay = 0.0f;
    float mMaxShootDelay = 0.0f;
    float mMinShootWarmup = 0.0f;
    float mMidShootWarmup = 0.0f;
    float mMaxShootWarmup = 0.0f;
    float mShootTime = 0.0f;
    COORD3 mHeliGunOffset{0.0f, 0.0f, 0.0f};
    COORD3 mWinchPosition{-137.7f, 71.6f, 42.1f};

    // The values without a key of their own, in the order the kind registers them.
    COORD3 mRotorBoxCentre{0.0f, 1.5f, 1.0f};  // the first "xxx", the one a file can reach
    COORD3 mTailBoxCentre{0.25f, 0.6f, -7.0f};
    COORD3 mRotorBoxHalfExtents{7.0f, 0.5f, 7.0f};
    COORD3 mTailBoxHalfExtents{0.5f, 1.25f, 1.0f};
    int32_t mHitTimer = 30;
    float mHealth = 8000.0f;
    float mBulletDamageRotor = 20.0f;
    float mBulletDamageTail = 20.0f;
    float mBulletDamageElsewhere = 20.0f;
    // Prop damage by the prop's kind, each elsewhere, tail box, rotor box.
    float mPropDamage[3] = {2000.0f, 3000.0f, 2700.0f};
    float mPickupDamage[3] = {1000.0f, 2000.0f, 1700.0f};
    float mLightPropDamage[3] = {50.0f, 300.0f, 150.0f};
    float mCooldownFactor = 0.5f;
    float mCooldownLength = 5.0f;
    float mOneHitDamage = 100000.0f;
};
inline tHelicopterBossTuning gHelicopterBossTuning;

// The army kinds' values the helicopter prop reads.
struct tArmyBossTuning {
    COORD3 mArmyHeliGunOffset{1.2f, -0.9f, 0.4f};
    float mEngagePlayerDist = 40.0f;
    // The second "engage_player_dist" of the army list, which no key line reaches.
    float mSweepTime = 5.0f;
};
inline tArmyBossTuning gArmyBossTuning;

// The debug switch under which every hit kills outright.
inline bool gBossOneHitKills = false;

// The train battle's values the train cars read: the lift every car rides at and the front car's
// offset in its own frame.
struct tTrainBossTuning {
    float mTrainHeightOffset = 2.5f;            // "train_height_offset"
    COORD3 mTrainFrontOffset{2.4f, -0.8f, 0.0f};  // "train_front_offset"
};
inline tTrainBossTuning gTrainBossTuning;
