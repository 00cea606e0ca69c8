// A zombie's targets, probes and update-info upkeep on a scripted world.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "source/common/ai/tests/lonezombie.h"
#include "source/common/ai/tests/zombietestworld.h"
#include "source/common/ai/zombiedamage.h"
#include "source/common/ai/zombieinfo.h"
#include "source/common/ai/zombieprobes.h"
#include "source/common/assets/assetfactoryobjects/item/zombieitems.h"
#include "source/common/assets/gameactors/actorstatusinfo/npcstatusinfo.h"
#include "source/common/assets/gameactors/gameactor.h"
#include "source/common/assets/gameactors/humanactor.h"
#include "source/common/core/tests/gametestworld.h"

namespace {

// Lines and boxes blocked where the test says; every zombie a pick unless told otherwise.
class cScriptedProbeWorld : public cZombieProbeWorld {
public:
    // mOwner is handed back as the hit's object; the walls these tests add leave it null.
    struct tWall {
        float mZ = 0.0f;  // a wall across the z axis at this depth
        const void* mOwner = nullptr;
    };
    // Walls are tried in list order and the first one crossed wins, which need not be the nearest.
    // mLines counts each call, hit or miss.
    bool CastLine(const cZombieInfo&, const COORD3& from, const COORD3& to, tZombieProbeHit* hit) override {
        ++mLines;
        for (const tWall& wall : mWalls) {
            // The product is positive when both ends lie on the same side, so a line that ends
            // exactly on the wall still hits. Equal depths must be skipped because a line lying in
            // the wall's plane passes the first check and would then divide by zero.
            if ((from.z - wall.mZ) * (to.z - wall.mZ) > 0.0f || from.z == to.z) continue;
            // From z 0 to z 3 with a wall at 0.5, t is 0.5 / 3, about 0.17; the hit point is then
            // taken along the whole line, so x and y follow the slope.
            const float t = (wall.mZ - from.z) / (to.z - from.z);
            hit->mFraction = t;
            hit->mPoint = from + (to - from) * t;
            hit->mObject = wall.mOwner;
            return true;
        }
        return false;
    }
    // The ground is one endless level plane, and the box's size is ignored. It is hit only by a
    // cast that starts at or above mGroundY and ends at or below it: from 1 down to -1 over ground
    // at -0.5 the fraction is 1.5 / 2 = 0.75.
    bool CastBox(const cZombieInfo&, const COORD3& from, const COORD3& to, const COORD3&, tZombieProbeHit* hit) override {
        ++mBoxes;
        if (!mHasGround || from.y < mGroundY || to.y > mGroundY) return false;
        hit->mFraction = (from.y - mGroundY) / (from.y - to.y);
        hit->mPoint = COORD3(from.x, mGroundY, from.z);
        return true;
    }
    // At -1 every pool numbered 0 or more is picked; setting a pool's number turns off the probes
    // that ask for that pool alone.
    bool IsPick(int32_t pool, const cZombieInfo&) override { return pool != mNotPicked; }
    float RandomUnit() override { return mRandom; }
    float GetAttractionReduction(const cZombieInfo&) override { return mReduction; }

    std::vector<tWall> mWalls;
    bool mHasGround = true;
    float mGroundY = 0.0f;
    int32_t mNotPicked = -1;
    float mRandom = 0.5f;
    float mReduction = 0.0f;
    int32_t mLines = 0;
    int32_t mBoxes = 0;
};

// Answers each draw with the same share of the range asked for, half by default, so that damage
// code drawing random numbers gives repeatable results.
class cFixedRandomServices : public cZombieHitServices {
public:
    float RandomFloat(float range) override { return mValue * range; }
    float mValue = 0.5f;
};

// Shares one scripted probe world and one fixed random source between the test and the zombie
// code, which reaches them through global setters. A test scripts the world by changing mProbes
// between calls.
class ZombieTargets : public ::testing::Test {
protected:
    void SetUp() override {
        SetZombieProbeWorld(&mProbes);
        SetZombieHitServices(&mRandom);
    }
    // The globals point at members of this fixture, so they must be let go before the fixture is
    // destroyed. Tests that use no fixture, such as the ledge spacing one at the end, also rely on
    // the scripted world being gone.
    void TearDown() override {
        SetZombieProbeWorld(nullptr);
        SetZombieHitServices(nullptr);
    }
    // Table tests call this again with the same index to start each case from a fresh record. The
    // position has to be stored before the reset, because the reset copies the zombie's position
    // and heading into its cached values. A test that needs another state than chase sets it
    // afterwards.
    cZombieInfo& Spawn(int32_t index, const COORD3& at = COORD3(0.0f, 0.0f, 0.0f), int32_t bodyType = 0) {
        cZombieInfo& zombie = mWorld.Spawn(index, bodyType);
        zombie.StorePosition(at);
        cZombieInfo::ResetUpdateInfo(*zombie.GetUpdateInfo(), &zombie);
        zombie.GetPriorityCalcInfo()->SetState(ZOMBIESTATE_CHASE);
        return zombie;
    }
    zombietest::cZombieTestWorld mWorld;
    cScriptedProbeWorld mProbes;
    cFixedRandomServices mRandom;
};

TEST_F(ZombieTargets, AResetUpdateInfoTakesTheTabledValues) {
    cZombieInfo& zombie = Spawn(0, COORD3(1.0f, 2.0f, 3.0f));
    zombie.SetHeading(0.5f);
    tZombieUpdateInfo& info = *zombie.GetUpdateInfo();
    // Dirties an entry in the middle of the list and one low-frequency slot, so the loops below
    // show that the reset clears whole arrays and not just their first elements.
    info.mTargets[3] = {tZombieTarget::KIND_ACTOR, &zombie, 1.0f};
    info.mNumTargets = 4;
    info.mLowFrequencySlots[7] = 2;
    cZombieInfo::ResetUpdateInfo(info, &zombie);
    EXPECT_EQ(info.mPreviousState, ZOMBIESTATE_NONE);
    EXPECT_EQ(info.mCurrentAnimation, 0xD5226CD7u);
    EXPECT_EQ(info.mBlendValue, 34);
    EXPECT_FLOAT_EQ(info.mSettleValue, 0.1f);
    EXPECT_EQ(info.mFreezeState, tZombieUpdateInfo::FREEZE_STATE_NONE);
    EXPECT_EQ(info.mClipInfoHandle, -1);
    EXPECT_EQ(info.mSeveredRow, 8);
    EXPECT_EQ(info.mNumTargets, 0);
    EXPECT_FLOAT_EQ(info.mFacing, 0.5f);
    EXPECT_FLOAT_EQ(info.mCachedPosition.z, 3.0f);
    for (int32_t slot : info.mLowFrequencySlots) EXPECT_EQ(slot, -1);
    for (const tZombieTarget& entry : info.mTargets) {
        EXPECT_EQ(entry.mKind, tZombieTarget::KIND_NONE);
        EXPECT_EQ(entry.mObject, nullptr);
        // An empty entry holds a large squared distance, not zero, so it can't be taken for a
        // target at the zombie's own position.
        EXPECT_EQ(entry.mDistanceSq, 10000.0f);
    }
    cZombieInfo::ConstructUpdateInfo(info);
    EXPECT_FLOAT_EQ(info.mCachedHeading, -1.0f) << "a record for no zombie";
    EXPECT_FLOAT_EQ(info.mCachedPosition.z, 0.0f);
}

TEST_F(ZombieTargets, TheTargetListKeepsEachObjectOnceAndItsLimits) {
    cZombieInfo& zombie = Spawn(0);
    tZombieUpdateInfo& info = *zombie.GetUpdateInfo();
    tZombieLocation places[16];
    EXPECT_TRUE(zombie.AddLocationTarget(&places[0]));
    EXPECT_FALSE(zombie.AddLocationTarget(&places[0])) << "a duplicate keeps one entry";
    EXPECT_EQ(info.mNumTargets, 1);
    EXPECT_TRUE(info.mTargetsDirty);
    // Twelve more adds bring the list to 13 entries, at indices 0 to 12, one short of the limit
    // for selects.
    for (int32_t i = 1; i < 13; ++i) EXPECT_TRUE(zombie.AddLocationTarget(&places[i]));
    // The select appends at index 13 and makes that entry current, which brings the count to 14.
    EXPECT_TRUE(zombie.SelectLocationTarget(&places[13])) << "13 listed: a select still adds";
    EXPECT_EQ(info.mCurrentTarget, 13);
    EXPECT_FALSE(zombie.SelectLocationTarget(&places[14])) << "selects refuse at 14";
    // Selecting an object already listed needs no room, so it works at the limit where a new one
    // is refused. It moves the current index and leaves the count alone.
    EXPECT_TRUE(zombie.SelectLocationTarget(&places[2])) << "a listed one is found";
    EXPECT_EQ(info.mCurrentTarget, 2);
    EXPECT_TRUE(zombie.AddLocationTarget(&places[14]));
    EXPECT_FALSE(zombie.AddLocationTarget(&places[15])) << "adds refuse at 15";
    EXPECT_EQ(info.mNumTargets, 15);

    // Removing before the current entry moves it down; removing the current last entry makes 0 current.
    cZombieInfo::RemoveTargetEntry(info, 0, 4.0f);
    // Entry 2 was current and has slid down to 1, so the same object stays current. The count goes
    // from 15 to 14, and the slot vacated at index 14 must read as empty.
    EXPECT_EQ(info.mCurrentTarget, 1);
    EXPECT_EQ(info.mTargets[14].mKind, tZombieTarget::KIND_NONE);
    EXPECT_EQ(info.mTargets[14].mDistanceSq, 10000.0f);
    // With 14 entries left this picks index 13, the last, so no entry can slide into its place and
    // the current index has to fall back to 0.
    info.mCurrentTarget = info.mNumTargets - 1;
    info.mTargetTime = 3.0f;
    cZombieInfo::RemoveTargetEntry(info, info.mCurrentTarget, 4.0f);
    EXPECT_EQ(info.mCurrentTarget, 0);
    // Losing the current entry counts as a retarget: the time passed in is recorded and the time
    // spent on the target starts again from zero.
    EXPECT_FLOAT_EQ(info.mLastRetargetTime, 4.0f);
    EXPECT_FLOAT_EQ(info.mTargetTime, 0.0f);
    EXPECT_EQ(info.mNumTargets, 13);
}

TEST_F(ZombieTargets, AZombieTargetFreedOrReusedDropsItsEntry) {
    cZombieInfo& zombie = Spawn(0);
    cZombieInfo& other = Spawn(1, COORD3(0.0f, 0.0f, 2.0f));
    cZombieInfo& third = Spawn(2, COORD3(0.0f, 0.0f, 3.0f));
    ASSERT_TRUE(zombie.SelectZombieTarget(&other));
    ASSERT_TRUE(zombie.AddZombieTarget(&third));
    // The result is the number of entries dropped: 0 while both listed zombies are still the ones
    // that were added, 1 after slot 1 has been taken again.
    EXPECT_EQ(zombie.ResolveTargets(), 0);
    mWorld.Zombies().TakeInUse(1, 0);  // freed and taken again: another zombie now
    EXPECT_EQ(zombie.ResolveTargets(), 1);
    const tZombieUpdateInfo& info = *zombie.GetUpdateInfo();
    ASSERT_EQ(info.mNumTargets, 1);
    // The third zombie was entry 1 and moves up to 0 when the entry before it goes.
    EXPECT_EQ(info.mTargets[0].mObject, &third);
    EXPECT_EQ(info.mCurrentTarget, 0);
    // Forgetting an object takes every reference to it.
    zombie.GetUpdateInfo()->mObjectLinks[1] = &third;
    zombie.ForgetObject(&third);
    EXPECT_EQ(info.mNumTargets, 0);
    EXPECT_EQ(info.mObjectLinks[1], nullptr);
}

TEST_F(ZombieTargets, AnActorTargetIsNamedByItsPlayerSlotOrItsNPCSlotPlusTen) {
    // The id a snapshot carries: 0 to 3 a player, 10 and up an NPC's slot, as the receiver resolves it.
    struct tCase {
        bool mNPC;
        int32_t mSlot;
        int32_t mId;
    };
    const tCase cases[] = {{false, 0, 0}, {false, 1, 1}, {true, 0, 10}, {true, 3, 13}};
    int32_t index = 0;
    for (const tCase& c : cases) {
        // The casts give both arms of the conditional the one type cGameActor*.
        cGameActor* actor = c.mNPC ? static_cast<cGameActor*>(mWorld.Scene().GetNPC(c.mSlot))
                                   : static_cast<cGameActor*>(mWorld.Scene().GetPlayer(c.mSlot));
        ASSERT_NE(actor, nullptr) << c.mSlot;
        actor->SetInactive(false);
        cZombieInfo& zombie = Spawn(index++);
        ASSERT_TRUE(zombie.SelectActorTarget(actor)) << c.mSlot;
        // The value starts at -1 so that player slot 0, whose id is 0, can't pass on a value the
        // call never wrote.
        int32_t kind = 0, value = -1;
        EXPECT_EQ(zombie.GetCurrentTargetInfo(&kind, &value), actor);
        EXPECT_EQ(kind, tZombieTarget::KIND_ACTOR);
        EXPECT_EQ(value, c.mId) << (c.mNPC ? "NPC " : "player ") << c.mSlot;
        actor->SetInactive(true);
    }
}

TEST_F(ZombieTargets, SortingPutsFreeTargetsThenTheLivingThenTheRestEachNearestFirst) {
    cZombieInfo& zombie = Spawn(0);
    cZombieInfo& farLiving = Spawn(1, COORD3(0.0f, 0.0f, 6.0f));
    cZombieInfo& nearLiving = Spawn(2, COORD3(0.0f, 0.0f, 2.0f));
    cZombieInfo& dead = Spawn(3, COORD3(0.0f, 0.0f, 1.0f));
    // The dead zombie is the nearest of all at 1 m, yet must come last: the group decides before
    // the distance does.
    dead.SetHealth(0.0f);
    tZombieLocation farPlace{COORD3(0.0f, 0.0f, 9.0f), 7};
    tZombieLocation nearPlace{COORD3(0.0f, 0.0f, 4.0f), 8};
    // Added in an order that matches neither the groups nor the distances, so a sort that did
    // nothing would fail.
    zombie.AddZombieTarget(&dead);
    zombie.AddZombieTarget(&farLiving);
    zombie.AddLocationTarget(&farPlace);
    zombie.AddZombieTarget(&nearLiving);
    zombie.AddLocationTarget(&nearPlace);
    // Marks the current target as reachable, which keeps the forgetting of unreachable targets,
    // tested further down, out of this sort.
    zombie.GetUpdateInfo()->mReachable = true;
    zombie.SortTargets();
    const tZombieUpdateInfo& info = *zombie.GetUpdateInfo();
    const void* expected[] = {&nearPlace, &farPlace, &nearLiving, &farLiving, &dead};
    ASSERT_EQ(info.mNumTargets, 5);
    for (int32_t i = 0; i < 5; ++i) EXPECT_EQ(info.mTargets[i].mObject, expected[i]) << i;
    // Distances are kept squared: the near place is 4 m off, so 16.
    EXPECT_FLOAT_EQ(info.mTargets[0].mDistanceSq, 16.0f);
    EXPECT_EQ(info.mCurrentTarget, 0);
    EXPECT_FALSE(info.mTargetsDirty);
    int32_t kind = 0, value = 0;
    EXPECT_EQ(zombie.GetCurrentTargetInfo(&kind, &value), &nearPlace);
    EXPECT_EQ(kind, tZombieTarget::KIND_LOCATION);
    // For a location the value is the number stored with it, 8 for the near place, where an actor
    // target gives its slot id.
    EXPECT_EQ(value, 8);

    // An unreachable target is forgotten once the memory time (15 s without a record) has passed.
    zombie.GetUpdateInfo()->mReachable = false;
    // After 14 s the 15 s are not yet over and all five entries stay; two more seconds make 16,
    // and one entry goes.
    mWorld.AdvanceClock(14.0f);
    zombie.SortTargets();
    EXPECT_EQ(info.mNumTargets, 5);
    mWorld.AdvanceClock(2.0f);
    zombie.SortTargets();
    EXPECT_EQ(info.mNumTargets, 4);
}

// With the game's probe world, a chased survivor that has turned zombie leaves the list at the next sort;
// one that has not stays.
TEST_F(ZombieTargets, ASurvivorTurnedZombieIsDroppedAsTheChasedTarget) {
    // Passing null puts the game's own probe world back in place of the scripted one, since the
    // check for a survivor turned zombie is made there.
    SetZombieProbeWorld(nullptr);
    cZombieInfo& zombie = Spawn(0);
    cNPCActor* survivor = mWorld.Scene().GetNPC(0);
    ASSERT_NE(survivor, nullptr);
    // The survivor belongs to the scene, so its inactive flag is saved here and put back at the
    // end.
    const bool inactive = survivor->IsInactive();
    survivor->SetInactive(false);
    cNPCStatusInfo* status = survivor->GetNPCStatusInfo();
    ASSERT_NE(status, nullptr);
    ASSERT_TRUE(zombie.SelectActorTarget(survivor));
    zombie.SortTargets();
    EXPECT_EQ(zombie.GetUpdateInfo()->mNumTargets, 1) << "still a survivor";
    status->mZombified = true;
    // The sort above cleared the dirty flag, and writing the status directly tells the list
    // nothing, so the test marks it dirty itself.
    zombie.GetUpdateInfo()->mTargetsDirty = true;
    zombie.SortTargets();
    EXPECT_EQ(zombie.GetUpdateInfo()->mNumTargets, 0);
    status->mZombified = false;
    survivor->SetInactive(inactive);
}

TEST_F(ZombieTargets, SightHearingAndTheApproachBand) {
    cZombieInfo& zombie = Spawn(0);
    cZombieInfo& other = Spawn(1, COORD3(0.0f, 0.0f, 1.1f));
    // A location by its kind alone; the object given is the zombie itself and not a
    // tZombieLocation.
    const tZombieTarget location(tZombieTarget::KIND_LOCATION, &zombie, 0.0f);
    const tZombieTarget target(tZombieTarget::KIND_ZOMBIE, &other, 0.0f);
    EXPECT_FLOAT_EQ(zombie.GetHearingDistanceSq(location), 0.3f);
    EXPECT_FLOAT_EQ(zombie.GetHearingDistanceSq(target), 0.09f);
    EXPECT_FLOAT_EQ(zombie.GetSightDistanceSq(target), 25.0f);
    // The reduction scales the squared distance: 0.09 becomes 0.045, where halving the distance
    // before squaring would give 0.0225. It stays set for the rest of this test.
    mProbes.mReduction = 0.5f;
    EXPECT_FLOAT_EQ(zombie.GetHearingDistanceSq(target), 0.045f);

    ASSERT_TRUE(zombie.SelectZombieTarget(&other));
    // The band and near checks go by the distance stored in the entry, so it must be refreshed
    // after each move of the target.
    zombie.UpdateTargetDistance(zombie.GetUpdateInfo()->mTargets[0]);
    EXPECT_TRUE(zombie.IsTargetInApproachBand());
    EXPECT_FALSE(zombie.IsTargetNear());
    // This point is about 1.11 m away in a straight line (0.65 squared plus 0.9 squared is
    // 1.2325), nearly the same as the 1.1 m that passed, so it is the height that rules it out.
    other.StorePosition(COORD3(0.0f, 0.65f, 0.9f));
    zombie.UpdateTargetDistance(zombie.GetUpdateInfo()->mTargets[0]);
    EXPECT_FALSE(zombie.IsTargetInApproachBand()) << "too far above";

    // In view ahead within sight, not behind a narrow field of view.
    cZombieBehaviourItem behaviour;
    behaviour.mAwareOfActorToPursueAngle = 45.0f;
    zombie.SetClassInfo(&behaviour);
    // 4 m squared is 16, inside the sight limit of 25. The next position is just as far away but
    // behind, so only the angle can change the result.
    other.StorePosition(COORD3(0.0f, 0.0f, 4.0f));
    zombie.UpdateTargetInView();
    EXPECT_NE(zombie.GetUpdateInfo()->mProbeStatus & tZombieUpdateInfo::PROBE_IN_VIEW, 0);
    other.StorePosition(COORD3(0.0f, 0.0f, -4.0f));
    zombie.UpdateTargetInView();
    EXPECT_EQ(zombie.GetUpdateInfo()->mProbeStatus & tZombieUpdateInfo::PROBE_IN_VIEW, 0);
    other.StorePosition(COORD3(0.0f, 0.0f, 1.0f));
    zombie.UpdateTargetHeard();
    EXPECT_NE(zombie.GetUpdateInfo()->mProbeStatus & tZombieUpdateInfo::PROBE_HEARD, 0);
    other.StorePosition(COORD3(0.0f, 0.0f, 3.0f));
    zombie.UpdateTargetHeard();
    EXPECT_EQ(zombie.GetUpdateInfo()->mProbeStatus & tZombieUpdateInfo::PROBE_HEARD, 0);
}

TEST_F(ZombieTargets, TheNearTimeStopsAtTwentySecondsAndRunsBackToZero) {
    cZombieInfo& zombie = Spawn(0);
    cZombieInfo& other = Spawn(1, COORD3(0.0f, 0.0f, 3.0f));
    ASSERT_TRUE(zombie.SelectZombieTarget(&other));
    tZombieUpdateInfo& info = *zombie.GetUpdateInfo();
    // Thirty seconds are offered with the target 3 m away, but the time stops at 20. The cap
    // matters for the way back: 5 s with the target gone must leave 15, not 25.
    for (int32_t i = 0; i < 30; ++i) zombie.UpdateNearTargetTime(1.0f);
    EXPECT_FLOAT_EQ(info.mNearTargetTime, 20.0f);
    other.StorePosition(COORD3(0.0f, 0.0f, 30.0f));
    zombie.UpdateNearTargetTime(5.0f);
    EXPECT_FLOAT_EQ(info.mNearTargetTime, 15.0f);
    // Taking 20 from 15 would go below zero; the time is held at 0 and the reset time is set. A
    // further second away must not push it negative.
    zombie.UpdateNearTargetTime(20.0f);
    EXPECT_FLOAT_EQ(info.mNearTargetTime, 0.0f);
    EXPECT_FLOAT_EQ(info.mNearTargetResetTime, 0.1f);
    zombie.UpdateNearTargetTime(1.0f);
    EXPECT_FLOAT_EQ(info.mNearTargetTime, 0.0f);
}

TEST_F(ZombieTargets, ReachByDistanceAndByTheTwoLines) {
    struct tCase {
        const char* mName;
        float mTargetZ;
        int32_t mKind;
        float mWallZ;  // 0: no wall
        bool mReachable;
    };
    // The first two cases lie within the distance for their kind. The next three depend on how far
    // the lines get before a wall, and the last has no wall at all, so only its distance can fail
    // it.
    const tCase cases[] = {
        {"a zombie within 0.54", 0.5f, tZombieTarget::KIND_ZOMBIE, 0.0f, true},
        {"a location within 1.0", 0.9f, tZombieTarget::KIND_LOCATION, 0.0f, true},
        {"a location past 1.0 with clear lines", 3.0f, tZombieTarget::KIND_LOCATION, 0.0f, true},
        {"a wall close by", 3.0f, tZombieTarget::KIND_LOCATION, 0.5f, false},
        {"a wall beyond the margin", 3.0f, tZombieTarget::KIND_LOCATION, 2.0f, true},
        {"beyond sight and hearing", 120.0f, tZombieTarget::KIND_LOCATION, 0.0f, false},
    };
    for (const tCase& c : cases) {
        cZombieInfo& zombie = Spawn(0);
        cZombieInfo& other = Spawn(1, COORD3(0.0f, 0.0f, c.mTargetZ));
        tZombieLocation place{COORD3(0.0f, 0.0f, c.mTargetZ), 0};
        if (c.mKind == tZombieTarget::KIND_ZOMBIE)
            ASSERT_TRUE(zombie.SelectZombieTarget(&other));
        else
            ASSERT_TRUE(zombie.SelectLocationTarget(&place));
        // The scripted world outlives each case, so a wall left from the one before would block
        // the next.
        mProbes.mWalls.clear();
        if (c.mWallZ != 0.0f) mProbes.mWalls.push_back({c.mWallZ, nullptr});
        zombie.ProbeReach();
        EXPECT_EQ(zombie.GetUpdateInfo()->mReachable, c.mReachable) << c.mName;
        // A failed probe leaves the same margin of 0.47 whether a wall or the distance was the
        // cause; a successful one leaves 0.
        EXPECT_FLOAT_EQ(zombie.GetUpdateInfo()->mReachMargin, c.mReachable ? 0.0f : 0.47f) << c.mName;
    }
    // Not a pick of the reach pool: nothing runs.
    cZombieInfo& zombie = Spawn(0);
    tZombieLocation place{COORD3(0.0f, 0.0f, 0.5f), 0};
    ASSERT_TRUE(zombie.SelectLocationTarget(&place));
    // The place is 0.5 m away, near enough to be reached by distance alone, so staying unreachable
    // shows that the pick is asked before the distance is looked at.
    mProbes.mNotPicked = 3;
    zombie.ProbeReach();
    EXPECT_FALSE(zombie.GetUpdateInfo()->mReachable);
}

TEST_F(ZombieTargets, TheGroundAheadProbeTripsOverDropsButNotInState22) {
    cZombieBehaviourItem behaviour;
    behaviour.mHeightZeroChanceTripping = 0.3f;
    behaviour.mHeightOneChanceTripping = 0.3f;  // no range: a step at the low height
    struct tCase {
        const char* mName;
        bool mGround;
        float mGroundY;
        float mRandom;
        bool mTrip;
    };
    // The draws are set against the expected result: 0.99 trips only if the chance is practically
    // 1, and 0.0 fails to trip only if a chance of 0 never does. A drop of 0.5 is past the step at
    // 0.3.
    const tCase cases[] = {
        {"no ground at all", false, 0.0f, 0.99f, true},
        {"level ground", true, 0.0f, 0.0f, false},
        {"a drop past the step", true, -0.5f, 0.99f, true},
    };
    for (const tCase& c : cases) {
        cZombieInfo& zombie = Spawn(0);
        zombie.SetClassInfo(&behaviour);
        tZombieLocation place{COORD3(0.0f, 0.0f, 5.0f), 0};
        ASSERT_TRUE(zombie.SelectLocationTarget(&place));
        mProbes.mHasGround = c.mGround;
        mProbes.mGroundY = c.mGroundY;
        mProbes.mRandom = c.mRandom;
        zombie.ProbeGroundAhead();
        EXPECT_EQ((zombie.GetUpdateInfo()->mProbeStatus & tZombieUpdateInfo::PROBE_TRIP) != 0, c.mTrip) << c.mName;
    }
    cZombieInfo& zombie = Spawn(0);
    zombie.GetPriorityCalcInfo()->SetState(22);
    // The cases above have already cast boxes, so the count is compared with its value just before
    // the call and not with zero.
    const int32_t boxes = mProbes.mBoxes;
    zombie.ProbeGroundAhead();
    EXPECT_EQ(mProbes.mBoxes, boxes) << "state 22 runs no ground probes";
}

TEST_F(ZombieTargets, TheTripChanceRunsFromTheLowToTheHighHeight) {
    struct tCase {
        float mDrop, mLow, mHigh, mChance;
    };
    // Between the heights the chance grows evenly: (0.8 - 0.4) / (1.2 - 0.4) = 0.5, held to 0
    // below and 1 above. Equal heights make a step. With the low height above the high one, 0.7
    // gives 0, where the plain formula would give about 0.33.
    const tCase cases[] = {
        {0.2f, 0.4f, 1.2f, 0.0f}, {0.8f, 0.4f, 1.2f, 0.5f}, {2.0f, 0.4f, 1.2f, 1.0f},
        {0.5f, 0.6f, 0.6f, 0.0f}, {0.7f, 0.6f, 0.6f, 1.0f}, {0.7f, 0.9f, 0.3f, 0.0f},
    };
    for (const tCase& c : cases) {
        const float chance = cZombieInfo::GetTripChance(c.mDrop, c.mLow, c.mHigh);
        // Equal heights would divide by zero in the plain formula; this catches an infinite or NaN
        // chance.
        EXPECT_TRUE(std::isfinite(chance));
        EXPECT_FLOAT_EQ(chance, c.mChance) << c.mDrop << " " << c.mLow << " " << c.mHigh;
    }
}

TEST_F(ZombieTargets, WanderLedgeLineAndFacing) {
    cZombieInfo& zombie = Spawn(0);
    tZombieUpdateInfo& info = *zombie.GetUpdateInfo();
    mProbes.mRandom = 0.0f;  // straight ahead along +z, at the shortest distance
    zombie.ProbeWanderTarget();
    ASSERT_TRUE(info.mHasWanderTarget);
    EXPECT_FLOAT_EQ(info.mWanderTarget.z, 1.5f);
    // Cleared by hand so that the flag can only be set again by the second probe. The wall added
    // next, at 1.0, stands between the zombie and the point at 1.5.
    info.mHasWanderTarget = false;
    mProbes.mWalls.push_back({1.0f, nullptr});
    zombie.ProbeWanderTarget();
    EXPECT_FALSE(info.mHasWanderTarget) << "a blocked line sets no point";

    // A target high above within 5 m: the line to it is blocked by the wall at 1 m.
    tZombieLocation ledge{COORD3(0.0f, 2.5f, 3.0f), 0};
    // 2.5 up and 3 ahead is about 3.9 m in a straight line, inside the 5 m. The wall from the
    // wander check is still in place.
    ASSERT_TRUE(zombie.SelectLocationTarget(&ledge));
    zombie.ProbeLedge();
    EXPECT_NE(info.mProbeStatus & tZombieUpdateInfo::PROBE_LEDGE_BLOCKED, 0);
    EXPECT_NEAR(info.mLedgeBlockedDistance, 1.0f, 1e-4f);
    mProbes.mWalls.clear();
    // With the wall gone the probe must clear both the flag and the distance, or the zombie would
    // go on acting on an old blockage.
    zombie.ProbeLedge();
    EXPECT_EQ(info.mProbeStatus & tZombieUpdateInfo::PROBE_LEDGE_BLOCKED, 0);
    EXPECT_FLOAT_EQ(info.mLedgeBlockedDistance, 0.0f);

    zombie.SetFacing(1.0f);
    // A NaN compares false with everything and spreads through later angle sums, so the last good
    // facing has to survive.
    zombie.SetFacing(std::numeric_limits<float>::quiet_NaN());
    EXPECT_FLOAT_EQ(zombie.GetFacing(), 1.0f) << "a NaN facing is refused";
}

TEST_F(ZombieTargets, TripBandsByStepHeightAndNoFallForTheGasZombie) {
    cZombieBehaviourItem behaviour;
    // With each band enabled and certain to fall, the random draw plays no part; the height, the
    // disabled band 1 and the body type decide alone.
    for (auto& band : behaviour.mFallCases) {
        band.mEnabled = true;
        band.mFallChance = 1.0f;
    }
    behaviour.mFallCases[1].mEnabled = false;
    struct tCase {
        float mHeight;
        int32_t mBodyType;
        bool mChosen;
        int32_t mBand;
        bool mFalls;
    };
    // Heights 0.1 and 1.2 match no band, and 0.7 finds none while band 1 is off. Body type 28 is
    // still given band 2 at 1.0 but isn't marked to fall.
    const tCase cases[] = {
        {0.1f, 0, false, -1, false}, {0.3f, 0, true, 0, true},   {0.7f, 0, false, -1, false},
        {0.85f, 0, true, 2, true},   {1.0f, 28, true, 2, false}, {1.2f, 0, false, -1, false},
    };
    for (const tCase& c : cases) {
        cZombieInfo& zombie = Spawn(0, COORD3(0.0f, 0.0f, 0.0f), c.mBodyType);
        zombie.SetClassInfo(&behaviour);
        tZombieUpdateInfo& info = *zombie.GetUpdateInfo();
        info.mStepHeight = c.mHeight;
        // The ledge-ahead flag is set by hand, as if a probe had found one. Choosing a band uses
        // it up, even when no fall follows; if no band is chosen it stays.
        info.mProbeStatus = tZombieUpdateInfo::PROBE_LEDGE_AHEAD;
        EXPECT_EQ(zombie.ChooseTripBand(), c.mChosen) << c.mHeight;
        EXPECT_EQ(info.mTripBand, c.mBand) << c.mHeight;
        EXPECT_EQ((info.mProbeStatus & tZombieUpdateInfo::PROBE_WILL_FALL) != 0, c.mFalls) << c.mHeight;
        EXPECT_EQ((info.mProbeStatus & tZombieUpdateInfo::PROBE_LEDGE_AHEAD) != 0, !c.mChosen) << c.mHeight;
    }
}

TEST_F(ZombieTargets, ACopyTakesTheRecordAndABurningOnesFire) {
    cZombieInfo& zombie = Spawn(0);
    cZombieInfo& other = Spawn(1, COORD3(0.0f, 0.0f, 2.0f));
    cZombieInfo& target = Spawn(2, COORD3(0.0f, 0.0f, 4.0f));
    ASSERT_TRUE(other.SelectZombieTarget(&target));
    tZombieUpdateInfo& theirs = *other.GetUpdateInfo();
    // The values set here differ from those of a fresh record, so each check below can only pass
    // if the copy carried them over.
    theirs.mOnFire = true;
    theirs.mFacing = 2.0f;
    theirs.mSettleValue = 0.7f;
    theirs.mFlagByte1 = 0xFF;
    zombie.CopyUpdateInfoFrom(theirs);
    const tZombieUpdateInfo& mine = *zombie.GetUpdateInfo();
    EXPECT_TRUE(mine.mOnFire);
    // The facing is copied, then the fire the copy lights turns the zombie round.
    EXPECT_NEAR(mine.mFacing, zombie.GetHeading() + 3.14159265f, 1e-5f);
    EXPECT_FLOAT_EQ(mine.mSettleValue, 0.7f);
    EXPECT_EQ(mine.mFlagByte1, 0x7) << "only the low three bits travel";
    EXPECT_EQ(mine.mNumTargets, 1);
}

// The game's probe world spaces the ledge-ahead probes by the zombie events manager of the zombie's
// scene: a ledge found holds the next probe off for 4 s.
TEST(ZombieLedgeSpacing, TheProbesAskTheScenesZombieEventsManager) {
    // No fixture here, so the probe world fetched below is the game's own, and time comes from the
    // scene's elapsed seconds.
    gametest::cGameWorld world;
    testsupport::cLoneZombie zombie(&world.Scene(), 0);
    cZombieProbeWorld& probes = GetZombieProbeWorld();
    world.Scene().SetElapsedSeconds(10.0f);
    EXPECT_TRUE(probes.IsLedgeProbeAllowed(zombie));
    // Noted at 10 s, so the wait runs to 14 s. At exactly 14 the probe is still refused and at
    // 14.5 it is allowed: the 4 s must be passed, not just reached.
    probes.NoteLedgeAhead(zombie);
    world.Scene().SetElapsedSeconds(14.0f);
    EXPECT_FALSE(probes.IsLedgeProbeAllowed(zombie)) << "4 s exactly";
    world.Scene().SetElapsedSeconds(14.5f);
    EXPECT_TRUE(probes.IsLedgeProbeAllowed(zombie));
    testsupport::cLoneZombie alone(nullptr, 1);
    // Without a scene there is no manager to hold the time, so the note must do nothing and the
    // next probe is allowed at once.
    probes.NoteLedgeAhead(alone);
    EXPECT_TRUE(probes.IsLedgeProbeAllowed(alone)) << "a zombie of no scene has no spacing";
}

}  // namespace
