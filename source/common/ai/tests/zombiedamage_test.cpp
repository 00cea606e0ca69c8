// The zombie's damage side: the limb tables, segment hiding and limb removal, bleeding, the contact
// rules for pushables, knocked zombies, vehicles, doors and props, and the prop contact list.
#include "source/common/ai/zombiedamage.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "source/common/ai/hitinfo.h"
#include "source/common/ai/tests/zombietestworld.h"
#include "source/common/ai/zombieinfo.h"
#include "source/common/animation/animstatecontroller.h"
#include "source/common/assets/assetmanagers/zombieassetphysicsmanager.h"
#include "source/common/assets/gameactors/gameactor.h"
#include "source/common/core/broadcastevents.h"
#include "source/common/core/config.h"

namespace {

using zombietest::cZombieTestWorld;

// Records what the rules hand on; the nearest limb and the random draw are set by the test.
class cRecordingHitServices : public cZombieHitServices {
public:
    // Holds the arguments of one SpawnEffectOnZombie call as they came in, so a test can check
    // effect, bone, offset and the alive flag together.
    struct tEffect {
        int32_t mEffect;
        int32_t mBone;
        COORD3 mOffset;
        bool mAlive;
    };
    // Holds copies taken at the moment ProcessHit is called; anything the caller changes in its
    // hit afterwards does not show here.
    std::vector<tHitInfo> mHits;
    std::vector<int32_t> mBroadcasts;
    std::vector<tEffect> mEffects;
    // Names of the notifications in the order they arrived. Hits, broadcasts, effects and
    // pushed-object notices have their own lists and do not appear here.
    std::vector<std::string> mCalls;
    int32_t mNearestLimb = ZOMBIE_LIMB_NONE;
    // A fraction of the asked range, not an absolute draw: 0.5 makes RandomFloat(100) return 50. A
    // sever chance of 0 or 1 then lies clearly on either side of the draw.
    float mRandom = 0.5f;
    cZombieHealthChangeBroadcastEvent mLastHealthChange;

    // Only records. No health is taken and no state changes, so a zombie keeps its 100 points
    // after a hit and a test can strike it again with the same expectations.
    int32_t ProcessHit(cZombieInfo&, tHitInfo& hit) override {
        mHits.push_back(hit);
        return 1;
    }
    // The pushed object's record for the prestige manager follows the hit it dealt.
    void OnPushedObjectHit(cZombieInfo&, const tZombiePushableContact&) override { mPushedAfter.push_back(mHits.size()); }
    // Stores how many hits were on record at each notice. A value of 1 means the first hit was
    // already processed; a notice sent too early would store 0.
    std::vector<size_t> mPushedAfter;
    // The type number is checked before the downcast, since other event types share this entry
    // point. The event is copied because the reference need not outlive the call.
    void Broadcast(cZombieInfo&, cBroadcastEvent& event, int32_t) override {
        mBroadcasts.push_back(event.mBroadcastType);
        if (event.mBroadcastType == cZombieHealthChangeBroadcastEvent::TYPE)
            mLastHealthChange = static_cast<cZombieHealthChangeBroadcastEvent&>(event);
    }
    int32_t SpawnEffectOnZombie(cZombieInfo&, int32_t effect, int32_t bone, const COORD3& offset, bool alive) override {
        mEffects.push_back({effect, bone, offset, alive});
        return 1;
    }
    float RandomFloat(float range) override { return mRandom * range; }
    // Ignores the position, so the test picks the struck limb through mNearestLimb instead of
    // placing bones.
    int32_t FindNearestLimb(const cZombieInfo&, const COORD3&) override { return mNearestLimb; }
    int32_t FindNearestBone(const cZombieInfo&, const COORD3&) override { return 30; }
    void AttachToPushable(cZombieInfo&, const tZombiePushableContact&, uint32_t, const COORD3&, float) override {
        mCalls.push_back("attach");
    }
    void TellVehicleHit(const tZombieVehicleContact&, tHitInfo&) override { mCalls.push_back("vehiclehit"); }
    void OnZombiePropContact(cZombieInfo&, const void*, int32_t, const COORD3&) override {
        mCalls.push_back("propcontact");
    }
    void OnPropHitZombie(cProp*, cZombieInfo&, const COORD3&) override { mCalls.push_back("prophit"); }
    void OnThrownPropHitZombie(cGameActor* thrower, cProp*, cZombieInfo&) override {
        mCalls.push_back("thrownhit");
        mThrower = thrower;
    }
    cGameActor* mThrower = nullptr;
};

// Gives each test its own world, recorder and per-slot records. The hit services and gConfig are
// global, so SetUp installs or saves them and TearDown puts them back for the next test.
class ZombieHits : public ::testing::Test {
protected:
    void SetUp() override {
        // The rules find their services through this global pointer, so it has to be set before a
        // test spawns or strikes anything.
        SetZombieHitServices(&mServices);
        mSavedConfig = gConfig;
    }
    void TearDown() override {
        // TearDown runs before the fixture's members are destroyed, so the global pointer is
        // cleared while mServices still exists and never dangles.
        SetZombieHitServices(nullptr);
        // Restoring here rather than in the test body also covers a failed ASSERT, which leaves
        // the body early with zombie_immortal still changed.
        gConfig = mSavedConfig;
    }
    // An updating zombie with an animation record and a body, in a state.
    cZombieInfo& Zombie(int32_t index, int32_t state = ZOMBIESTATE_IDLE, int32_t bodyType = 0) {
        // Loops call this again with the same index, so every case starts from a new spawn in that
        // slot and sets its own fields afterwards.
        cZombieInfo& zombie = mWorld.Spawn(index, bodyType);
        zombie.GetPriorityCalcInfo()->SetState(state);
        // Current and desired state are set to the same value so that no state change is waiting
        // when the rule under test runs.
        zombie.mDesiredState = static_cast<int8_t>(state);
        zombie.mAnimInfo = &mAnimInfos[index];
        zombie.mPhysicsProxy = &mBodies[index];
        // The expected values in the bleeding and severing tests are worked out from these 100
        // points.
        zombie.mHealth = 100.0f;
        return zombie;
    }
    cGameActor* Player() { return mWorld.Scene().GetPlayer(0); }

    cZombieTestWorld mWorld;
    cRecordingHitServices mServices;
    // Both arrays are indexed by the zombie's slot number, so an index given to Zombie must stay
    // below NUM_ZOMBIES.
    tZombieAnimInfo mAnimInfos[zombietest::NUM_ZOMBIES];
    tZombiePhysicsEntry mBodies[zombietest::NUM_ZOMBIES];
    tConfig mSavedConfig;
};

TEST_F(ZombieHits, LimbTablesHitBonesAndRemovedLimbQueries) {
    // Limb 8 (none) and any other number has no row: bone 1.
    const int32_t bones[] = {15, 20, 26, 5, 8, 11, 11, 11, 1, 1};
    for (int32_t limb = 0; limb < 10; ++limb) EXPECT_EQ(GetLimbHitBone(limb), bones[limb]) << "limb " << limb;
    EXPECT_EQ(GetLimbHitBone(-1), 1);
    for (int32_t row = 0; row < NUM_ZOMBIE_LIMB_PARTS; ++row) {
        // The row number must equal the limb number, since callers may index the table by limb
        // directly; reordering the rows breaks this.
        EXPECT_EQ(ZombieLimbPartTable[row].mLimb, row);
        EXPECT_NE(GetLimbExplosionEffectHash(row), 0u);
    }
    EXPECT_EQ(GetLimbFrozenVariantHash(0), 0u) << "the empty name";
    EXPECT_EQ(GetLimbFrozenVariantHash(3), GetLimbFrozenVariantHash(4));
    // 0x140C is bits 2, 3, 10 and 12 of the part mask.
    EXPECT_EQ(ZombieBodySegmentTable[0].mPartMaskBits, 0x140Cu);
    EXPECT_EQ(ZombieLimbSegmentTable[10].mLimb, 7);

    cZombieInfo& zombie = Zombie(0);
    struct tCase {
        uint8_t mRemoved;
        bool mHead, mLeftArm, mRightArm, mLeftLeg, mRightLeg;
    };
    // Bit n of mRemovedLimbs stands for limb n: bit 0 is the head, bits 1 and 2 (0x06) the arms,
    // bits 3 and 4 (0x18) the legs. Bits 5 to 7 (0xE0) must not make any of the five queries
    // answer true.
    for (const tCase& c :
         {tCase{0x01, true, false, false, false, false}, tCase{0x06, false, true, true, false, false},
          tCase{0x18, false, false, false, true, true}, tCase{0xE0, false, false, false, false, false}}) {
        zombie.mRemovedLimbs = c.mRemoved;
        EXPECT_EQ(zombie.IsHeadRemoved(), c.mHead);
        EXPECT_EQ(zombie.IsLeftArmRemoved(), c.mLeftArm);
        EXPECT_EQ(zombie.IsRightArmRemoved(), c.mRightArm);
        EXPECT_EQ(zombie.IsLeftLegRemoved(), c.mLeftLeg);
        EXPECT_EQ(zombie.IsRightLegRemoved(), c.mRightLeg);
    }
}

TEST_F(ZombieHits, HidingSegmentsSetsTheirPartBitsAndTheWaistCutKeepsWhatRemains) {
    struct tCase {
        int32_t mSegment;
        bool mKeepOnly;
        uint8_t mRemoved;
        uint64_t mStart;
        uint64_t mExpected;
        bool mCutMark;
    };
    // A set bit hides a part. Keeping only segment 2 sets every other segment's bits and leaves
    // 0x20, the right arm, clear. In the keep case of segment 0, 0x3F1 loses the head's 0x301 and
    // the right arm's 0x20 and ends as 0xD0; 0x10 stays set because bit 1 of the removed limbs
    // marks the left arm as gone.
    const tCase cases[] = {
        {1, false, 0, 0x2, 0x301, false},                               // the head, mask bit 1 cleared
        {5, false, 0, 0x0, 0x40, false},                                // the left leg
        {2, true, 0, 0x2, 0x140C | 0x301 | 0x10 | 0x80 | 0x40, false},  // only the right arm shows
        {0, false, 0, 0x0, 0x331, true},                                // the waist cut hides head and both arms
        {0, true, 0x2, 0x3F1, 0x3F1 & ~0x301ull & ~0x20ull, true},      // the left arm is gone: it stays hidden
        {7, false, 0, 0x5, 0x5, false},                                 // no such segment
    };
    for (const tCase& c : cases) {
        // The last case follows two that set the cut mark and expects it clear, so the mark must
        // not survive the new spawn.
        cZombieInfo& zombie = Zombie(0);
        zombie.mRemovedLimbs = c.mRemoved;
        zombie.mPartMask = c.mStart;
        zombie.HideBodySegment(c.mSegment, c.mKeepOnly);
        EXPECT_EQ(zombie.mPartMask, c.mExpected) << "segment " << c.mSegment << " keep " << c.mKeepOnly;
        // Of these cases, the two for segment 0 raise the mark, whether they hide or keep; hiding
        // a single limb leaves it alone.
        EXPECT_EQ((zombie.GetUpdateInfo()->mFlagByte2 & tZombieUpdateInfo::FLAG2_LIMB_CUT) != 0, c.mCutMark);
    }
}

TEST_F(ZombieHits, RemovingALimbHidesItsSegmentOnceAndStartsTheBloodAtItsBone) {
    cZombieInfo& zombie = Zombie(0);
    zombie.RemoveLimbWithEffect(3);
    // Limb 3 sets bit 3, which is 0x08, and hides the same 0x40 that segment 5 hides in the test
    // above.
    EXPECT_EQ(zombie.mRemovedLimbs, 0x08);
    EXPECT_EQ(zombie.mPartMask, 0x40u);
    ASSERT_EQ(mServices.mEffects.size(), 1u);
    EXPECT_EQ(mServices.mEffects[0].mEffect, 212);
    // The blood has a bone of its own: it starts at bone 4, while GetLimbHitBone(3) gives 5. The
    // two tables must not be swapped for one another.
    EXPECT_EQ(mServices.mEffects[0].mBone, 4);
    EXPECT_FLOAT_EQ(mServices.mEffects[0].mOffset.x, 0.2f);
    EXPECT_TRUE(mServices.mEffects[0].mAlive);
    // Clearing the mask by hand while the removed bit stays set shows whether the second call
    // hides the segment again.
    zombie.mPartMask = 0;
    zombie.RemoveLimbWithEffect(3);
    EXPECT_EQ(zombie.mPartMask, 0u) << "already removed: nothing hidden again";
    zombie.SetHealth(0.0f);
    zombie.RemoveLimbWithEffect(0);
    // Three effects after three calls: the repeated removal hid nothing, yet it still spawned its
    // blood.
    ASSERT_EQ(mServices.mEffects.size(), 3u);
    EXPECT_EQ(mServices.mEffects[2].mEffect, 193);
    EXPECT_EQ(mServices.mEffects[2].mBone, 15);
    EXPECT_FLOAT_EQ(mServices.mEffects[2].mOffset.x, 0.0f);
    EXPECT_FALSE(mServices.mEffects[2].mAlive);
    // Rows just outside both ends of the table; the test asks only that these calls return.
    for (int32_t row : {-1, 8}) zombie.RemoveLimbWithEffect(row);
}

TEST_F(ZombieHits, BleedingDrainsHalfAPointPerLostLimbPerUpdateAndEndsInTheKillHit) {
    struct tCase {
        int32_t mState;
        uint8_t mRemoved;
        float mHealth;  // after one update
    };
    // The loss is 0.5 for each set bit among 1 to 4. 0x06 has two, so 100 falls to 99; 0x1E has
    // four, so it falls to 98. The last two rows show that the state can stop the bleeding even
    // with both arms gone.
    const tCase cases[] = {
        {ZOMBIESTATE_IDLE, 0x06, 99.0f},    // both arms
        {ZOMBIESTATE_CHASE, 0x08, 99.5f},   // one leg
        {ZOMBIESTATE_WANDER, 0x1E, 98.0f},  // all four
        {ZOMBIESTATE_IDLE, 0x01, 100.0f},   // the head does not bleed here
        {ZOMBIESTATE_TAKINGDAMAGE, 0x06, 100.0f}, {ZOMBIESTATE_RAGDOLL, 0x06, 100.0f},
    };
    for (const tCase& c : cases) {
        cZombieInfo& zombie = Zombie(0, c.mState);
        zombie.mRemovedLimbs = c.mRemoved;
        cZombieInfo::UpdateLimbBleed(&zombie);
        EXPECT_FLOAT_EQ(zombie.mHealth, c.mHealth) << "state " << c.mState << " limbs " << int(c.mRemoved);
    }
    // This zombie is idle with both arms gone, which costs a point in the first case above; being
    // frozen is what holds its health at 100.
    cZombieInfo& frozen = Zombie(1);
    frozen.mRemovedLimbs = 0x06;
    frozen.GetUpdateInfo()->mFreezeState = tZombieUpdateInfo::FREEZE_STATE_FROZEN;
    cZombieInfo::UpdateLimbBleed(&frozen);
    EXPECT_FLOAT_EQ(frozen.mHealth, 100.0f);
    // Body type 23 does not bleed, although its state and lost limbs match the first case.
    cZombieInfo& mercenary = Zombie(2, ZOMBIESTATE_IDLE, 23);
    mercenary.mRemovedLimbs = 0x06;
    cZombieInfo::UpdateLimbBleed(&mercenary);
    EXPECT_FLOAT_EQ(mercenary.mHealth, 100.0f);

    cZombieInfo& dying = Zombie(3);
    dying.mRemovedLimbs = 0x06;
    // Two lost arms cost exactly this one point, so health reaches 0 in a single update and the
    // kill hit must follow in that same update.
    dying.mHealth = 1.0f;
    // The bleeding has no striker of its own, so the kill is credited to the actor remembered from
    // the severing.
    dying.mLastSeveringActor = Player();
    cZombieInfo::UpdateLimbBleed(&dying);
    ASSERT_EQ(mServices.mHits.size(), 1u);
    const tHitInfo& kill = mServices.mHits[0];
    EXPECT_EQ(kill.mVictimZombie, &dying);
    EXPECT_EQ(kill.mAttackType, 32);
    EXPECT_EQ(kill.mReaction, 50);
    EXPECT_EQ(kill.mDeathReaction, 50);
    EXPECT_FLOAT_EQ(kill.mDamage, 500.0f);
    EXPECT_EQ(kill.mAttacker, Player());

    cZombieInfo& crawler = Zombie(4, ZOMBIESTATE_CRAWLING);
    crawler.mStatusFlags |= cZombieInfo::STATUS_CRAWLER;
    crawler.mRemovedLimbs = 0x18;
    // Two lost legs cost 1.0, more than the 0.5 left, yet the event must report 0.0 and not -0.5.
    crawler.mHealth = 0.5f;
    cZombieInfo::UpdateLimbBleed(&crawler);
    EXPECT_EQ(mServices.mHits.size(), 1u) << "a crawler dies through the event, not a hit";
    // One broadcast in the whole test also shows that the zombie killed by a hit just before sent
    // no health event itself.
    ASSERT_EQ(mServices.mBroadcasts, std::vector<int32_t>{cZombieHealthChangeBroadcastEvent::TYPE});
    EXPECT_EQ(mServices.mLastHealthChange.mZombie, &crawler);
    EXPECT_EQ(mServices.mLastHealthChange.mOtherZombie, nullptr);
    EXPECT_FLOAT_EQ(mServices.mLastHealthChange.mCurrentHealth, 0.0f);
    EXPECT_EQ(mServices.mLastHealthChange.mAttackType, 32);
    // No hit is there to bring on the death, so the bleed itself has to ask for the dead state.
    EXPECT_EQ(crawler.GetDesiredState(), ZOMBIESTATE_DEAD);
}

TEST_F(ZombieHits, PushableContactsGiveTheTabledDamageReactionAndImpulse) {
    struct tCase {
        const char* mWhat;
        // The driver's animation state picks the reaction, and with it the damage and impulse; the
        // pushable's own speed is not set anywhere in the case.
        int32_t mAnim;
        bool mFront;
        bool mArena;
        bool mCrush;
        const char* mItem;
        int32_t mReaction;
        float mDamage;
        float mImpulse;
    };
    // The last two rows repeat the first with one switch turned on: the crush volume raises the
    // damage to 9999 and arena mode drops it to 0, while reaction 61 and impulse 1.6 stay as they
    // were.
    const tCase cases[] = {
        {"running, off the front", 606, false, false, false, "Cart", 61, 70.0f, 1.6f},
        {"slow push", 597, false, false, false, "Cart", 33, 30.0f, 1.0f},
        {"push start", 604, false, false, false, "Cart", 3, 30.0f, 1.6f},
        {"standing", 1, false, false, false, "Cart", 52, 0.0f, 1.6f},
        {"front, nothing to catch with", 599, true, false, false, "Cart", 60, 70.0f, 1.6f},
        {"crush volume", 606, false, false, true, "Cart", 61, 9999.0f, 1.6f},
        {"arena", 606, false, true, false, "Cart", 61, 0.0f, 1.6f},
    };
    for (const tCase& c : cases) {
        mServices.mHits.clear();
        mServices.mPushedAfter.clear();
        cZombieInfo& zombie = Zombie(0);
        // Built anew for each case so that no switch from an earlier row carries over.
        tZombiePushableContact pushable;
        pushable.mDriver = Player();
        pushable.mDriverAnimState = c.mAnim;
        // With a tolerance of 0.5, a distance of 0.1 counts as the front and 5.0 does not.
        pushable.mFrontPlaneDistance = c.mFront ? 0.1f : 5.0f;
        pushable.mFrontTolerance = 0.5f;
        pushable.mArenaMode = c.mArena;
        pushable.mInCrushVolume = c.mCrush;
        pushable.mItemName = c.mItem;
        // The pushable stands at z -2 and the contact lies at z -0.5, so a blow away from it has
        // to point towards +z.
        pushable.mPosition = COORD3(0.0f, 0.0f, -2.0f);
        EXPECT_TRUE(zombie.OnPushableContact(pushable, COORD3(0.0f, 1.0f, -0.5f))) << c.mWhat;
        ASSERT_EQ(mServices.mHits.size(), 1u) << c.mWhat;
        EXPECT_EQ(mServices.mPushedAfter, std::vector<size_t>{1u}) << c.mWhat;
        const tHitInfo& hit = mServices.mHits[0];
        EXPECT_EQ(hit.mAttackType, 9) << c.mWhat;
        EXPECT_EQ(hit.mReaction, c.mReaction) << c.mWhat;
        EXPECT_EQ(hit.mDeathReaction, c.mReaction) << c.mWhat;
        EXPECT_FLOAT_EQ(hit.mDamage, c.mDamage) << c.mWhat;
        EXPECT_FLOAT_EQ(hit.mHitMagnitude, c.mImpulse) << c.mWhat;
        EXPECT_EQ(hit.mAttacker, Player());
        EXPECT_GT(hit.mImpactDirection.z, 0.0f) << "away from the pushable";
        EXPECT_FLOAT_EQ(zombie.GetUpdateInfo()->mCollisionTimer, 2.0f);
    }
}

// Each refusal is lifted before the next is tried, so one cause at a time is left to explain the
// false result.
TEST_F(ZombieHits, PushableContactsThatDoNothing) {
    tZombiePushableContact pushable;
    pushable.mDriverAnimState = 606;
    cZombieInfo& zombie = Zombie(0);
    EXPECT_FALSE(zombie.OnPushableContact(pushable, COORD3())) << "nobody drives";
    pushable.mDriver = Player();
    pushable.mDriverAlive = false;
    EXPECT_FALSE(zombie.OnPushableContact(pushable, COORD3())) << "a dead driver";
    pushable.mDriverAlive = true;
    // Arena mode alone still strikes, with zero damage, as the table test shows; it is the running
    // timer that refuses the contact.
    pushable.mArenaMode = true;
    pushable.mArenaTimerRunning = true;
    EXPECT_FALSE(zombie.OnPushableContact(pushable, COORD3())) << "minigame 8's timer runs";
    pushable.mArenaMode = pushable.mArenaTimerRunning = false;
    cZombieInfo& reeling = Zombie(1, ZOMBIESTATE_TAKINGDAMAGE);
    EXPECT_FALSE(reeling.OnPushableContact(pushable, COORD3())) << "reeling without the early-out window";
    // The contact and the state stay the same; this active animation event is the one change that
    // turns the refusal into a hit.
    reeling.AddActiveAnimEvent(0xE66014AD);
    EXPECT_TRUE(reeling.OnPushableContact(pushable, COORD3()));
    EXPECT_EQ(mServices.mHits.size(), 1u);

    // A catching pushable takes the zombie instead of hitting it; a DoridOvoravu deals 500 when the
    // catch is dropped.
    cZombieInfo& caught = Zombie(2);
    // All parts of a catch are in place: the contact is within the front tolerance, an attach mode
    // is set and there is room for two. The hit count therefore stays at the one from the reeling
    // zombie.
    pushable.mFrontPlaneDistance = 0.0f;
    pushable.mFrontTolerance = 0.5f;
    pushable.mAttachMode = 1;
    pushable.mMaxAttached = 2;
    pushable.mPosition = COORD3(0.0f, 0.0f, -2.0f);
    EXPECT_TRUE(caught.OnPushableContact(pushable, COORD3()));
    EXPECT_EQ(mServices.mCalls, std::vector<std::string>{"attach"});
    EXPECT_EQ(mServices.mHits.size(), 1u);
    pushable.mItemName = "DoridOvoravu";
    // A pushable that already carries something cannot catch, so the contact falls through to the
    // hit. The recorder's attach moved nothing, which leaves the same zombie free to be struck.
    pushable.mCarriesSomething = true;
    EXPECT_TRUE(caught.OnPushableContact(pushable, COORD3()));
    ASSERT_EQ(mServices.mHits.size(), 2u);
    EXPECT_FLOAT_EQ(mServices.mHits[1].mDamage, 500.0f);
}

TEST_F(ZombieHits, VehicleImpactsPickTheirRowFromTheDoubledSpeedFactor) {
    struct tCase {
        const char* mWhat;
        float mSpeedMs;
        const char* mItem;
        bool mBike;
        float mWeight;
        float mScale;
        int32_t mReaction;  // 0: no hit
    };
    // At 1.2 m/s v is 4.32. The weighed van scales its thresholds by 1 / 2.3, about 0.43, and so
    // reaches a higher row, reaction 59 instead of 12; its own scale of 9 would have ruled out any
    // hit. A scale of 2 drops the 12 m/s van from reaction 41 to 59.
    const tCase cases[] = {
        // v = speed x 3.6; a row is taken when threshold x scale < v.
        {"row 4", 12.0f, "Van", true, 0.0f, 1.0f, 41},
        {"row 3", 3.0f, "Van", true, 0.0f, 1.0f, 59},
        {"row 2", 1.5f, "Van", true, 0.0f, 1.0f, 59},
        {"row 1", 1.2f, "Van", true, 0.0f, 1.0f, 12},
        {"row 0", 0.6f, "Van", true, 0.0f, 1.0f, 12},
        {"too slow", 0.5f, "Van", true, 0.0f, 1.0f, 0},
        {"GirlsBike skips row 1", 1.2f, "GirlsBike", true, 0.0f, 1.0f, 12},
        {"weighed: 1 / (1000 x 2.3 x 0.001)", 1.2f, "Van", false, 1000.0f, 9.0f, 59},
        {"weight 0 uses the item's scale", 1.2f, "Van", false, 0.0f, 2.0f, 12},
        {"weight below 0 uses the item's scale", 12.0f, "Van", false, -5.0f, 2.0f, 59},
    };
    for (const tCase& c : cases) {
        mServices.mHits.clear();
        cZombieInfo& zombie = Zombie(0);
        // The zombie is ahead of the vehicle's +z travel, with the contact point at z 1.5 between
        // its position and the origin.
        zombie.StorePosition(COORD3(0.0f, 0.0f, 2.0f));
        tZombieVehicleContact vehicle;
        vehicle.mDriver = Player();
        vehicle.mVelocity = COORD3(0.0f, 0.0f, c.mSpeedMs);
        vehicle.mItemName = c.mItem;
        vehicle.mIsBike = c.mBike;
        vehicle.mWeight = c.mWeight;
        vehicle.mThresholdScale = c.mScale;
        vehicle.mDamageFactor = 0.5f;
        vehicle.mBaseDamage = 10.0f;
        const COORD3 point(0.0f, 1.0f, 1.5f);
        // False comes back whether or not a hit was dealt, so the result cannot be used to tell if
        // the zombie was struck.
        EXPECT_FALSE(zombie.OnVehicleContact(vehicle, &point)) << c.mWhat;
        // Leaves before mHits[0] is read, as the list is empty when the vehicle is too slow.
        if (c.mReaction == 0) {
            EXPECT_TRUE(mServices.mHits.empty()) << c.mWhat;
            continue;
        }
        ASSERT_EQ(mServices.mHits.size(), 1u) << c.mWhat;
        const tHitInfo& hit = mServices.mHits[0];
        EXPECT_EQ(hit.mReaction, c.mReaction) << c.mWhat;
        const float v = c.mSpeedMs * 3.6f;
        // The factor 3.6 is applied twice here, though the row is chosen from v, which has it
        // once. For 12 m/s v is 43.2, the strength 155.52 and the damage 155.52 x 0.5 + 10 =
        // 87.76.
        EXPECT_FLOAT_EQ(hit.mDamage, v * 3.6f * 0.5f + 10.0f) << c.mWhat;
        EXPECT_FLOAT_EQ(zombie.GetUpdateInfo()->mImpactStrength, v * 3.6f);
        EXPECT_NE(zombie.GetUpdateInfo()->mFlagByte2 & tZombieUpdateInfo::FLAG2_PUSH_BACK, 0);
    }
}

TEST_F(ZombieHits, VehicleImpactsFromBehindAttachmentsAndMissingDrivers) {
    cZombieInfo& zombie = Zombie(0);
    zombie.StorePosition(COORD3(0.0f, 0.0f, -2.0f));
    tZombieVehicleContact vehicle;
    vehicle.mVelocity = COORD3(0.0f, 0.0f, -2.0f);
    EXPECT_FALSE(zombie.OnVehicleContact(vehicle, nullptr)) << "no driver";
    EXPECT_TRUE(mServices.mHits.empty());
    vehicle.mDriver = Player();
    // This kind chooses by the share of top speed: 2 of 10 is 0.2, below 0.8, and gives 42; 9 of
    // 10 is 0.9 and gives 43. Both calls pass no contact point, which the rule has to accept.
    vehicle.mKind = 2;
    vehicle.mTopSpeed = 10.0f;
    zombie.OnVehicleContact(vehicle, nullptr);
    vehicle.mVelocity = COORD3(0.0f, 0.0f, -9.0f);
    zombie.OnVehicleContact(vehicle, nullptr);
    ASSERT_EQ(mServices.mHits.size(), 2u);
    EXPECT_EQ(mServices.mHits[0].mReaction, 42) << "0.8 above 2/10";
    EXPECT_EQ(mServices.mHits[1].mReaction, 43);
    vehicle.mKind = 0;
    vehicle.mHasAttachment = true;
    const COORD3 point(0.0f, 1.0f, -1.0f);
    EXPECT_TRUE(zombie.OnVehicleContact(vehicle, &point)) << "the attachment takes the contact";
    EXPECT_EQ(mServices.mHits.size(), 2u);
    // The vehicle still has the attachment that returned true a moment ago, so false here means
    // the animation record is checked first.
    zombie.mAnimInfo = nullptr;
    EXPECT_FALSE(zombie.OnVehicleContact(vehicle, &point)) << "no animation record";
}

TEST_F(ZombieHits, KnockedZombiesReactByStrengthAndPassOnHalfOfIt) {
    struct tCase {
        int32_t mStrikerState;
        float mStrength;
        int32_t mReaction;  // 0: no hit
        float mPassedOn;
    };
    // A ragdolling striker needs less strength for the same reaction: 3.0 gives 34 there, while
    // 5.0 from a reeling one gives just 33. Half the strength is passed on, 20 becoming 10, but at
    // 0.4 the struck zombie gets 0 and not 0.2, which ends the chain.
    const tCase cases[] = {
        {ZOMBIESTATE_TAKINGDAMAGE, 20.0f, 34, 10.0f}, {ZOMBIESTATE_TAKINGDAMAGE, 15.0f, 34, 7.5f},
        {ZOMBIESTATE_TAKINGDAMAGE, 5.0f, 33, 2.5f},   {ZOMBIESTATE_TAKINGDAMAGE, 1.0f, 32, 0.5f},
        {ZOMBIESTATE_TAKINGDAMAGE, 0.4f, 32, 0.0f},   {ZOMBIESTATE_TAKINGDAMAGE, 0.2f, 0, 0.0f},
        {ZOMBIESTATE_RAGDOLL, 3.0f, 34, 1.5f},        {ZOMBIESTATE_RAGDOLL, 1.0f, 33, 0.5f},
        {ZOMBIESTATE_RAGDOLL, 0.5f, 32, 0.25f},
    };
    for (const tCase& c : cases) {
        mServices.mHits.clear();
        cZombieInfo& striker = Zombie(0, c.mStrikerState);
        // The struck zombie is spawned again for each case; the knocked flag left by the case
        // before would otherwise block the hit.
        cZombieInfo& struck = Zombie(1, ZOMBIESTATE_CHASE);
        striker.StorePosition(COORD3(0.0f, 0.0f, 0.0f));
        struck.StorePosition(COORD3(0.0f, 0.0f, 1.0f));
        tZombieUpdateInfo& info = *striker.GetUpdateInfo();
        info.mImpactStrength = c.mStrength;
        // The hit's attacker is taken from the striker's current target, so the list, its count
        // and the current index must all be filled in.
        info.mTargets[0] = {tZombieTarget::KIND_ACTOR, Player(), 1.0f};
        info.mNumTargets = 1;
        info.mCurrentTarget = 0;
        struck.OnZombieContact(striker, COORD3());
        if (c.mReaction == 0) {
            EXPECT_TRUE(mServices.mHits.empty()) << c.mStrength;
            continue;
        }
        ASSERT_EQ(mServices.mHits.size(), 1u) << c.mStrength;
        EXPECT_EQ(mServices.mHits[0].mVictimZombie, &struck);
        EXPECT_EQ(mServices.mHits[0].mAttackType, 17);
        EXPECT_EQ(mServices.mHits[0].mReaction, c.mReaction) << c.mStrength;
        EXPECT_EQ(mServices.mHits[0].mAttacker, Player());
        EXPECT_FLOAT_EQ(struck.GetUpdateInfo()->mImpactStrength, c.mPassedOn) << c.mStrength;
        EXPECT_NE(struck.GetUpdateInfo()->mFlagByte2 & tZombieUpdateInfo::FLAG2_KNOCKED_BY_ZOMBIE, 0);
        // Already knocked: the chain does not come back.
        struck.OnZombieContact(striker, COORD3());
        EXPECT_EQ(mServices.mHits.size(), 1u);
    }
    // The striker's actor: throwing a zombie off (650) spares one that attacks it; a shove (152)
    // halves a ragdolling striker's strength and marks it.
    cAnimStateController* actorState = Player()->GetAnimController(cGameActor::MAIN_ANIM_CONTROLLER);
    ASSERT_NE(actorState, nullptr);
    struct tActorCase {
        int32_t mActorState;
        int32_t mStrikerState;
        int32_t mStruckState;
        int32_t mReaction;  // 0: no hit
        bool mShove;
    };
    // The first two rows differ only in the struck zombie's state, and that decides whether 650
    // spares it. The last two differ only in the striker's state: 152 leaves its mark on a
    // ragdolling striker and not on a reeling one.
    for (const tActorCase& c : {tActorCase{650, ZOMBIESTATE_TAKINGDAMAGE, ZOMBIESTATE_ATTACK, 0, false},
                                tActorCase{650, ZOMBIESTATE_TAKINGDAMAGE, ZOMBIESTATE_CHASE, 34, false},
                                tActorCase{152, ZOMBIESTATE_RAGDOLL, ZOMBIESTATE_CHASE, 34, true},
                                tActorCase{152, ZOMBIESTATE_TAKINGDAMAGE, ZOMBIESTATE_CHASE, 34, false}}) {
        mServices.mHits.clear();
        // Written directly instead of played, so the rule sees this state without any animation
        // update running.
        actorState->mCurrentState = c.mActorState;
        cZombieInfo& striker = Zombie(0, c.mStrikerState);
        cZombieInfo& struck = Zombie(1, c.mStruckState);
        striker.StorePosition(COORD3(0.0f, 0.0f, 0.0f));
        struck.StorePosition(COORD3(0.0f, 0.0f, 1.0f));
        tZombieUpdateInfo& info = *striker.GetUpdateInfo();
        info.mImpactStrength = 20.0f;  // halved: 10, still above the ragdoll's 3.0
        info.mTargets[0] = {tZombieTarget::KIND_ACTOR, Player(), 1.0f};
        info.mNumTargets = 1;
        info.mCurrentTarget = 0;
        struck.OnZombieContact(striker, COORD3());
        // An empty list reads as 0, the table's value for no hit, which avoids indexing into
        // nothing.
        EXPECT_EQ(mServices.mHits.empty() ? 0 : mServices.mHits[0].mReaction, c.mReaction) << c.mActorState;
        EXPECT_EQ(info.mShoveMark, c.mShove) << c.mActorState;
    }
    actorState->mCurrentState = -1;

    mServices.mHits.clear();
    cZombieInfo& a = Zombie(0, ZOMBIESTATE_IDLE);
    cZombieInfo& b = Zombie(1, ZOMBIESTATE_IDLE);
    // The strength would be ample for reaction 34; with both zombies idle, neither counts as a
    // striker, so it must not matter.
    a.GetUpdateInfo()->mImpactStrength = 20.0f;
    a.OnZombieContact(b, COORD3());
    EXPECT_TRUE(mServices.mHits.empty()) << "neither strikes";
}

TEST_F(ZombieHits, DoorsCarriedPropsAndThrownPropsHit) {
    cZombieInfo& zombie = Zombie(0);
    tZombiePropContact door;
    door.mIsMovingDoor = true;
    // The hinge is at x 1 and the contact at x 3, so the push runs along +x; its length of 2 is
    // normalised to 1.
    door.mDoorPivot = COORD3(1.0f, 0.0f, 0.0f);
    for (int32_t kind : {0, 1, 2, 5}) {
        zombie.GetUpdateInfo()->mAnimEventKind = kind;
        EXPECT_TRUE(zombie.OnPropContact(door, COORD3(3.0f, 1.0f, 0.0f), COORD3()));
        // Hits pile up over the loop, so the last entry is the one that belongs to this kind.
        // Kinds 1 and 2 double the damage from 5 to 10.
        EXPECT_FLOAT_EQ(mServices.mHits.back().mDamage, kind == 1 || kind == 2 ? 10.0f : 5.0f) << kind;
        EXPECT_EQ(mServices.mHits.back().mAttackType, 33);
        EXPECT_EQ(mServices.mHits.back().mReaction, 73);
        EXPECT_FLOAT_EQ(mServices.mHits.back().mImpactDirection.x, 1.0f) << "across the hinge, away from it";
    }
    mServices.mHits.clear();
    // The loop left this at 5; it is reset so the prop blows below do not depend on it.
    zombie.GetUpdateInfo()->mAnimEventKind = 0;

    tZombiePropContact carried;
    carried.mHolder = Player();
    EXPECT_TRUE(zombie.OnPropContact(carried, COORD3(), COORD3()));
    ASSERT_EQ(mServices.mHits.size(), 1u);
    EXPECT_EQ(mServices.mHits[0].mAttackType, 30);
    EXPECT_EQ(mServices.mHits[0].mReaction, 52);
    // Here the death reaction differs from the normal one, unlike in the pushable hits, so the two
    // fields must be set separately.
    EXPECT_EQ(mServices.mHits[0].mDeathReaction, 50);
    EXPECT_FLOAT_EQ(mServices.mHits[0].mDamage, 1.0f);
    mServices.mHits.clear();

    struct tCase {
        const char* mWhat;
        int32_t mLimb;
        float mSeverChance;
        bool mImmortal;
        float mDamage;
    };
    // The prop deals 20. A head blow makes it 80, and a severed leg takes the 100 points the
    // fixture gave, while a severed arm stays at 20. With zombie_immortal set the hit is still
    // sent, with zero damage.
    const tCase cases[] = {
        {"body", 5, 0.0f, false, 20.0f},
        {"head: four times", 0, 0.0f, false, 80.0f},
        {"severed leg: the whole health", 3, 1.0f, false, 100.0f},
        {"severed arm: the prop's damage", 1, 1.0f, false, 20.0f},
        {"immortal", 5, 0.0f, true, 0.0f},
    };
    for (const tCase& c : cases) {
        mServices.mHits.clear();
        mServices.mNearestLimb = c.mLimb;
        gConfig.zombie_immortal = c.mImmortal;
        tZombiePropContact thrown;
        thrown.mThrown = true;
        thrown.mThrownByLocalPlayer = true;
        thrown.mThrower = Player();
        thrown.mThrownDamage = 20.0f;
        thrown.mVelocity = COORD3(0.0f, 0.0f, 5.0f);
        thrown.mHasWeapon = true;
        thrown.mCanSever = true;
        // Every limb gets the same chance, so the outcome does not depend on which entry the
        // struck limb reads.
        for (float& chance : thrown.mSeverChance) chance = c.mSeverChance;
        EXPECT_TRUE(zombie.OnPropContact(thrown, COORD3(), COORD3())) << c.mWhat;
        ASSERT_EQ(mServices.mHits.size(), 1u) << c.mWhat;
        EXPECT_EQ(mServices.mHits[0].mAttackType, 3);
        EXPECT_EQ(mServices.mHits[0].mReaction, 34);
        EXPECT_FLOAT_EQ(mServices.mHits[0].mDamage, c.mDamage) << c.mWhat;
        EXPECT_EQ(mServices.mHits[0].mHitBone, 13) << "no bone near: 13";
    }
    gConfig.zombie_immortal = false;
    mServices.mHits.clear();
    tZombiePropContact lying;
    EXPECT_FALSE(zombie.OnPropContact(lying, COORD3(), COORD3())) << "neither thrown nor held";
    // Thrown alone is not enough: mThrownByLocalPlayer is still unset, so the contact is left
    // alone and returns false.
    lying.mThrown = true;
    EXPECT_FALSE(zombie.OnPropContact(lying, COORD3(), COORD3())) << "not the local player's throw";
    EXPECT_TRUE(mServices.mHits.empty());
}

TEST_F(ZombieHits, AThrownPropsBlowTellsTheEnvironmentWhoThrewItBeforeTheHitEvent) {
    cZombieInfo& zombie = Zombie(0);
    tZombiePropContact thrown;
    thrown.mThrown = true;
    thrown.mThrownByLocalPlayer = true;
    thrown.mThrower = Player();
    thrown.mThrownDamage = 20.0f;
    EXPECT_TRUE(zombie.OnPropContact(thrown, COORD3(), COORD3()));
    ASSERT_EQ(mServices.mCalls, (std::vector<std::string>{"thrownhit", "prophit"}));
    EXPECT_EQ(mServices.mThrower, Player());

    // A prop swung in the hands strikes as well, but nothing threw it.
    mServices.mCalls.clear();
    cZombieInfo& other = Zombie(1);
    // The copy keeps the thrower and the local-player flag, so the missing thrownhit can only come
    // from mThrown being false.
    tZombiePropContact swung = thrown;
    swung.mThrown = false;
    swung.mHolder = Player();
    swung.mHolderAlive = false;
    EXPECT_TRUE(other.OnPropContact(swung, COORD3(), COORD3()));
    EXPECT_EQ(mServices.mCalls, (std::vector<std::string>{"prophit"}));
}

TEST_F(ZombieHits, TheContactListReactsOncePerPairAndNeverStoresPastItsSlots) {
    cZombiePropContactList list(this);
    cZombieInfo& zombie = Zombie(0);
    tZombiePropContact door;
    door.mIsMovingDoor = true;
    cProp* props[40];
    // Made-up, distinct, non-null addresses that serve as identities. They point to no object, so
    // nothing on this path may dereference them.
    for (int32_t i = 0; i < 40; ++i) props[i] = reinterpret_cast<cProp*>(static_cast<uintptr_t>(0x1000 + 16 * i));
    door.mProp = props[0];
    EXPECT_TRUE(list.Report(zombie, door, 7, COORD3(), COORD3()));
    EXPECT_FALSE(list.Report(zombie, door, 7, COORD3(), COORD3())) << "the pair reacted already";
    EXPECT_EQ(mServices.mHits.size(), 1u);
    EXPECT_EQ(mServices.mCalls, (std::vector<std::string>{"propcontact"}));
    // A pending hit refuses even a pair that has not been seen before, which is why a different
    // prop is used here.
    zombie.GetUpdateInfo()->mMoveRequest.mPendingHit = true;
    door.mProp = props[1];
    EXPECT_FALSE(list.Report(zombie, door, 7, COORD3(), COORD3())) << "a hit is pending";
    zombie.GetUpdateInfo()->mMoveRequest.mPendingHit = false;
    // Starts at 2 because props 0 and 1 were used above. These 38 props and prop 0 offer more
    // pairs than the list has slots.
    for (int32_t i = 2; i < 40; ++i) {
        door.mProp = props[i];
        list.Report(zombie, door, 7, COORD3(), COORD3());
    }
    EXPECT_EQ(list.GetCount(), cZombiePropContactList::MAX_CONTACTS) << "full, and nothing past it";
    // Removal goes by the zombie and prop pair and gives back exactly one slot of the full list.
    list.Remove(&zombie, props[0]);
    EXPECT_EQ(list.GetCount(), cZombiePropContactList::MAX_CONTACTS - 1);
    list.Clear();
    EXPECT_EQ(list.GetCount(), 0);
}

}  // namespace
