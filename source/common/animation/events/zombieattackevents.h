// The physical results of wrestling and melee moves: ground slams, breakable props along a limb,
// exploding limbs, a held zombie smashed into the world, effects on bones and slicing.
#pragma once

#include <cstdint>

#include "library/systemlib/common/math.h"
#include "library/systemlib/common/stringname.h"
#include "source/common/animation/events/animevent.h"

class cScene;

// One row of the limb table the zombie code reads: the explodable and frozen parts' name hashes and
// the values that go with the row.
struct tZombieLimbRow {
    uint32_t mExplodablePart;
    uint32_t mFrozenPart;
    int32_t mValues[2];
    uint8_t mFlag;
    int32_t mMoreValues[3];
};
static_assert(sizeof(tZombieLimbRow) == 32);
constexpr int32_t NUM_ZOMBIE_LIMB_ROWS = 8;
extern const tZombieLimbRow gZombieLimbTable[NUM_ZOMBIE_LIMB_ROWS];

// An attack type name of the 36 (case ignored); 36, none, for any other.
constexpr int32_t NO_ATTACK_TYPE = 36;
int32_t ParseAttackType(const char* name);

// The prestige points of an award with the local player's attribute 22: amount x (1 + attribute),
// truncated.
int32_t PointsWithAttributeBonus(int32_t amount, float attribute);
// Awards them to the scene's local player at the position; the points given.
int32_t AwardPointsWithAttributeBonus(cScene* scene, int32_t amount, const COORD3& position);

// Whether a limb row of the zombie is gone: its bit among the zombie's removed limbs, whose bits
// follow the rows (head, arms, legs, upper body, full body).
bool IsZombieLimbMissing(const cZombieInfo* zombie, int32_t row);

class cSlamGroundEvent : public cAnimEventOf<CATEGORY_ANIMEVENT> {
public:
    static constexpr int32_t NO_BONE = 61;
    static constexpr int32_t SLAM_EFFECT = 166;
    static constexpr int32_t SLAM_RUMBLE = 9;
    void RegisterProperties() override;
    bool Finish() override;
    void OnActorGainFocus(cGameActor* actor) const override;
    // The limbs a slam explodes and the reach it adds, from the height the actor dropped.
    static void SlamReach(bool relativeToHeight, float drop, int32_t* limbs, float* reach);

    int32_t mContactBone = NO_BONE;
    int32_t mAttackType = NO_ATTACK_TYPE;
    float mMaxLimbDist = 0.35f;
    float mExtraHeadDistTolerance = 0.0f;
    bool mShakeCameraOnly = false;
    bool mProjectContactPointToGround = false;
    bool mSendSlamEvent = false;
    bool mLimbsExplodeRelToHeight = false;
    bool mLeftElbow = false;
    bool mCurbStompHack = false;
    bool mDropKickHack = false;

private:
    void PlaySlamEffect(cGameActor* actor, const COORD3& point) const;
    void ExplodeNearbyLimbs(cGameActor* actor, const COORD3& point) const;
};

class cCheckForBreakableEvent : public cAnimEventOf<CATEGORY_ANIMEVENT> {
public:
    void RegisterProperties() override;
    void OnActorUpdate(cGameActor* actor) const override;
    // The segment the ray runs along, from the world positions of pose nodes 6, 12, 11 and 40 and the
    // actor's position; false when the move checks nothing.
    bool ChooseSegment(const COORD3& node6, const COORD3& node12, const COORD3& node11, const COORD3& node40,
                       const COORD3& actor, COORD3* from, COORD3* to) const;

    bool mSweepKick = false;
    bool mArmRipper = false;
    bool mEnviroSmash = false;
    bool mBellyFlop = false;
    bool mJumpKick = false;
    bool mDropKick = false;
    bool mElbowDrop = false;
    bool mTossZombie = false;
    bool mFrontDDT = false;
    bool mBackDDT = false;
};

class cExplodeZombieLimbsEvent : public cAnimEventOf<CATEGORY_ANIMEVENT> {
public:
    static constexpr int32_t ARM_RIPPER_POINTS = 200;
    static constexpr uint32_t LIMB_POINTS_EVENT = 0x86a1844bu;
    void RegisterProperties() override;
    bool Finish() override;
    void OnActorGainFocus(cGameActor* actor) const override;
    void OnZombieBegin(cZombieInfo* zombie) const override;

    bool mHead = false;
    bool mLeftArm = false;
    bool mRightArm = false;
    bool mLeftLeg = false;
    bool mRightLeg = false;
    bool mUpperBody = false;
    bool mFullBody = false;
    bool mArmRipper = false;
    int32_t mLimbFlags = 0;
};

class cSmashZombieOnEnviroEvent : public cAnimEventOf<CATEGORY_ANIMEVENT> {
public:
    static constexpr int32_t MAX_SWEEP_POINTS = 8;
    struct tSweepPoint {
        int32_t mBone = 0;
        int32_t mLimbRow = 0;
        int32_t mMask = 0;
    };
    // The reaction a smashed zombie plays by the hit point's height above it: its animation (0 none)
    // and start value.
    struct tReaction {
        uint32_t mAnimation = 0;
        float mStart = 0.0f;
    };
    static tReaction ChooseReaction(int32_t attackType, bool fallForward, float height);
    // The points a smash awards for its attack type: 200 a belly flop, 75 a face breaker, else none.
    static int32_t SmashPoints(int32_t attackType);
    void RegisterProperties() override;
    bool Finish() override;
    void OnZombieUpdate(cZombieInfo* zombie) const override;
    void OnZombieEnd(cZombieInfo* zombie) const override;

    tSweepPoint mSweepPoints[MAX_SWEEP_POINTS];
    int32_t mSweepCount = 0;
    int32_t mAttackType = NO_ATTACK_TYPE;
    bool mPlayHitReaction = false;
    bool mUseBoneTrajectory = false;
    bool mHead = false;
    bool mUpperBody = false;
    bool mUseFallForwardReactions = false;

private:
    void ExplodePointLimbs(cZombieInfo* zombie, const tSweepPoint& point) const;
};

class cBodyEffectsEvent : public cAnimEventOf<CATEGORY_ANIMEVENT> {
public:
    static constexpr uint32_t AIMED_KEY = 0x002e481eu;
    static constexpr int32_t SAVE_PROGRESS_STATE = 658;
    static constexpr int32_t AIMED_EFFECT = 354;
    void RegisterProperties() override;
    bool Finish() override;
    void OnActorGainFocus(cGameActor* actor) const override;
    void OnActorUpdate(cGameActor* actor) const override;
    void OnZombieUpdate(cZombieInfo* zombie) const override;

    int32_t mBloodEffectID = 0;
    int32_t mBone = 7;
    bool mUseImpactEffect = false;
};
// The effect-debug switch: body effects play even while the actor saves its progress.
extern bool gBodyEffectsDebug;

class cSliceZombieEvent : public cAnimEventOf<CATEGORY_ANIMEVENT> {
public:
    void RegisterProperties() override;
    void OnActorUpdate(cGameActor* actor) const override;
    void OnZombieUpdate(cZombieInfo* zombie) const override;

    bool mSplitZombie = false;
    bool mTurnOffZombieFollowEffects = false;
};
