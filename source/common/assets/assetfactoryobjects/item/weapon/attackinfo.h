// The attack record the combat operations receive from an attack window: what kind of blow it is,
// which reactions it asks for, its reach and arc, and which body parts strike. One record lives in
// every attack event and is shared by every actor that plays it.
#pragma once

#include <cstdint>

class cAttackEvent;

struct tAttackInfo {
    static constexpr int32_t NUM_ATTACK_TYPES = 36;
    static constexpr int32_t NO_ATTACK_TYPE = 36;  // none: never a table index
    static constexpr int32_t NUM_HIT_REACTIONS = 87;
    static constexpr int32_t NO_HIT_REACTION = 87;  // none: never a table index
    static constexpr int32_t FATAL_REACTION_1 = 7;
    enum eLimb : int32_t { LIMB_LEFT_HAND, LIMB_RIGHT_HAND, LIMB_LEFT_FOOT, LIMB_RIGHT_FOOT, LIMB_HEAD, NUM_LIMBS };

    virtual ~tAttackInfo() = default;

    // The values every attack starts from; the owning event stays (a record outside an event has none).
    void Reset() {
        cAttackEvent* event = mEvent;
        *this = tAttackInfo();
        mEvent = event;
    }
    bool HasAttackType() const { return mAttackType >= 0 && mAttackType < NUM_ATTACK_TYPES; }
    bool HasHitReaction() const { return mHitReaction >= 0 && mHitReaction < NUM_HIT_REACTIONS; }

    uint8_t mActiveLimbs[NUM_LIMBS] = {};
    int32_t mAttackType = 0;
    int32_t mHitReaction = 1;
    int32_t mFatalReaction = FATAL_REACTION_1;
    bool mHandToHandAttack = false;
    bool mWeaponAttack = false;
    bool mPushableAttack = false;
    bool mStompAttack = false;
    bool mGrappleAttack = false;
    bool mWearableAttack = false;
    bool mRadiusAttack = false;
    float mAttackRadius = 1000.0f;
    bool mIsArcAttack = false;
    float mAngleWindowSize = 360.0f;  // degrees
    float mAngleWindowCenter = 0.0f;  // degrees from the heading
    bool mSingleTarget = false;
    bool mDontSliceLimbs = false;
    bool mPlayMissAnimIfSingleTarget = false;
    cAttackEvent* mEvent = nullptr;
    bool mThrowAtClosestZombie = false;
    bool mLobAtZombieAhead = false;
    bool mPlacePropOnZombie = false;
    bool mGrabAndGrappleZombie = false;
    bool mReleaseGrabbedZombie = false;
    bool mZombieTagJumpingActors = false;
    bool mPushAsideAttack = false;
    float mPositionOffsetZ = 0.0f;
    float mAttackEffectiveness = 1.0f;
    bool mTriggerWeapon = false;
    float mMaxHeightDiff = 1.0f;
    bool mIsGrabZombieFromBehindMelee = false;
    bool mIsGrabZombieFromFrontMelee = false;
    float mMinHitMagnitude = 1.0f;
    float mMaxHitMagnitude = 1.0f;
};
