// Small lookups: the slot lookup stops at an empty entry and after one lap, routes come in stored or
// reversed order, the interaction radii by flags, angles, the near-target list, the sound bank path
// the door's use nodes, the target test and the level transition's preparation.
#include "source/common/ai/environmentmanager/smallrecords.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "source/common/ai/environmentmanager/environmentmanager.h"
#include "source/common/ai/environmentmanager/tests/testitems.h"
#include "source/common/assets/assetfactoryobjects/item/simpleitems.h"
#include "source/common/assets/gameactors/gameactor.h"
#include "source/common/core/scenecomponents.h"
#include "source/common/core/tests/gametestworld.h"

namespace {

using testsupport::MakeItem;

// Expected results are table indices, with -1 for not found. The probe starts at key % size and
// steps forward, so the tables place keys on and past their home slot to cover both a direct hit
// and a walk.
TEST(SmallRecords, FindHashSlotStopsAtAnEmptyEntryAndAfterOneLap) {
    const uint32_t table[5] = {10, 0, 7, 12, 0};
    EXPECT_EQ(FindHashSlot(table, 5, 7), 2);    // 7 % 5 = 2
    EXPECT_EQ(FindHashSlot(table, 5, 12), 3);   // 12 % 5 = 2, one step on
    EXPECT_EQ(FindHashSlot(table, 5, 10), 0);   // wraps from 10 % 5 = 0
    EXPECT_EQ(FindHashSlot(table, 5, 17), -1);  // meets the empty entry at 4
    const uint32_t full[3] = {4, 5, 6};
    EXPECT_EQ(FindHashSlot(full, 3, 9), -1);  // no empty entry: one lap
    // 6 % 3 = 0, so the probe passes 4 and 5 and hits on the last slot of its lap. A lap cut one
    // step short would miss it.
    EXPECT_EQ(FindHashSlot(full, 3, 6), 2);
}

TEST(SmallRecords, FindRouteAnswersInStoredOrderOrReversed) {
    tKeyRoute routes[2];
    routes[0] = {{1, 2, 3}, 3};
    // The trailing 4 lies after 9, so a search from 6 to 9 has to stop before the route's end as
    // well as start after its beginning.
    routes[1] = {{5, 6, 7, 8, 9, 4}, 6};
    uint32_t out[tKeyRoute::MAX_KEYS] = {};
    // Both end keys count: 6, 7, 8, 9 makes 4. The assert stops the test here on a wrong count,
    // because the checks below read that many entries.
    ASSERT_EQ(FindRoute(routes, 2, 6, 9, out, false), 4);
    EXPECT_EQ(out[0], 6u);
    EXPECT_EQ(out[3], 9u);
    // The reversed flag changes the order of the output, not the search: the keys are still given
    // as 6 then 9, but come out as 9, 8, 7, 6.
    ASSERT_EQ(FindRoute(routes, 2, 6, 9, out, true), 4);
    EXPECT_EQ(out[0], 9u);
    EXPECT_EQ(out[3], 6u);
    EXPECT_EQ(FindRoute(routes, 2, 9, 6, out, false), 0);  // toKey must come later
    // 1 and 8 both exist, but in different routes. Both keys have to lie in the same route, so the
    // answer is 0 keys.
    EXPECT_EQ(FindRoute(routes, 2, 1, 8, out, false), 0);
}

// The expected values are squares: 64 is 8, 49 is 7, 30.25 is 5.5 and 16 is 4. The far argument
// matters with 0x100 alone, where it lifts 16 to 49; with 0x200 alone or no flag both answers stay
// put.
TEST(SmallRecords, InteractionRadiusByFlags) {
    struct {
        uint32_t mFlag2;
        bool mFar;
        float mRadiusSq;
    } const cases[] = {
        {0x300, false, 64.0f},  {0x100, true, 49.0f},  {0x100, false, 16.0f},
        {0x200, false, 30.25f}, {0x200, true, 30.25f}, {0x0, true, 16.0f},
    };
    for (const auto& c : cases) {
        tPropTransform transform;
        transform.mFlag2 = c.mFlag2;
        EXPECT_FLOAT_EQ(GetInteractionRadiusSquared(transform, c.mFar), c.mRadiusSq) << c.mFlag2 << c.mFar;
    }
    // The heading goes in as radians and the angle comes out in degrees. Heading 0 faces +Z, so a
    // target on +X is 90 degrees away.
    EXPECT_NEAR(AngleToTarget(COORD3(), 0.0f, COORD3(1.0f, 0.0f, 0.0f)), 90.0f, 1e-4f);
    // 3.0 radians is about 171.89 degrees and -Z lies at 180, which leaves about 8.11.
    EXPECT_NEAR(AngleToTarget(COORD3(), 3.0f, COORD3(0.0f, 0.0f, -1.0f)), 8.1121f, 1e-2f);
    // -3.1 radians is about -177.62 degrees and the target lies at 0, so the result is the
    // positive difference.
    EXPECT_NEAR(AngleToTarget(COORD3(), -3.1f, COORD3(0.0f, 0.0f, 1.0f)), 177.6169f, 1e-2f);
}

TEST(SmallRecords, BuildSoundEffectPathTurnsHyphensIntoBanksAndRefusesWhatDoesNotFit) {
    char path[256];
    const char* bank = nullptr;
    // The hyphen becomes ".big/" and ".sfx" is appended. The bank is named inside the path, so the
    // separate bank pointer is still null afterwards.
    ASSERT_TRUE(BuildSoundEffectPath("zombie-groan", path, sizeof(path), &bank));
    EXPECT_STREQ(path, "zombie.big/groan.sfx");
    EXPECT_EQ(bank, nullptr);
    // Without a hyphen the name is passed through with no extension, and the bank comes back
    // through the pointer instead.
    ASSERT_TRUE(BuildSoundEffectPath("door_slam", path, sizeof(path), &bank));
    EXPECT_STREQ(path, "door_slam");
    EXPECT_STREQ(bank, "fx_main");
    // 100 hyphens grow a 200-character name past 255.
    std::string many;
    for (int32_t i = 0; i < 100; ++i) many += "a-";
    // Each hyphen turns into five characters, so the 200 characters need 600 before the extension.
    EXPECT_FALSE(BuildSoundEffectPath(many.c_str(), path, sizeof(path), &bank));
    // The buffer still held "door_slam" from the call above, so this shows that a refusal empties
    // the path rather than leaving the old one.
    EXPECT_STREQ(path, "");
    EXPECT_FALSE(BuildSoundEffectPath(nullptr, path, sizeof(path), &bank));
}

TEST(SmallRecords, DoorUseNodesLieInTheirKindsGroups) {
    EXPECT_EQ(GetDoorUseNode(0, 0), 0);
    // Kind 0 owns nodes 0 and 1, and a number past the group wraps within it: 3 % 2 = 1.
    EXPECT_EQ(GetDoorUseNode(0, 3), 1);
    EXPECT_EQ(GetDoorUseNode(1, 5), 3);    // kind 1: nodes 2..5
    // 19 % 10 = 9, and 16 + 9 = 25, the last node of the group.
    EXPECT_EQ(GetDoorUseNode(9, 19), 25);  // kind 9: nodes 16..25
    EXPECT_EQ(GetDoorUseNode(11, 7), 28);
    // Kinds outside the table, above or below, give -1 instead of a node.
    EXPECT_EQ(GetDoorUseNode(12, 0), -1);
    EXPECT_EQ(GetDoorUseNode(-1, 0), -1);
    const tSortEntry a{0, 1.0f}, b{1, 2.0f};
    EXPECT_EQ(CompareAscending(b, a), 1);
    // Neither comparison returns 0 for equal entries. This one answers -1 and the stable one below
    // answers 1, so the two are not interchangeable on ties.
    EXPECT_EQ(CompareAscending(a, a), -1);
    EXPECT_EQ(CompareAscendingStable(a, b), -1);
    EXPECT_EQ(CompareAscendingStable(a, a), 1);
}

// Props of a plain and a key item for the target lists.
class TargetLists : public ::testing::Test {
protected:
    // The prop gets a plain pointer to the item; the fixture's unique_ptr members keep ownership.
    cDynamicProp* Make(const cBaseItem* item) {
        tDynamicPropParams params;
        params.mItem = item;
        return mManager.CreateDynamicProp(params);
    }
    gametest::cGameWorld mWorld;
    // Built from the world's scene, so mWorld has to stay declared above it: members are
    // initialised in declaration order.
    cEnvironmentManager mManager{&mWorld.Scene()};
    std::unique_ptr<cPhysicsItem> mCrate = MakeItem<cPhysicsItem>("Crate");
    std::unique_ptr<cKeyItem> mKey = MakeItem<cKeyItem>("Key");
};

TEST_F(TargetLists, NearTargetsPinKeyItemsFirstAndDropPastTen) {
    tNearTargetList list;
    cDynamicProp* far = Make(mCrate.get());
    cDynamicProp* near = Make(mCrate.get());
    InsertNearTarget(list, far, COORD3(5.0f, 0.0f, 0.0f), COORD3());
    InsertNearTarget(list, near, COORD3(1.0f, 0.0f, 0.0f), COORD3());
    cDynamicProp* keyProp = Make(mKey.get());
    // The key item is the farthest of the three at 9, yet it must come first. Distance orders just
    // the unpinned entries behind it.
    InsertNearTarget(list, keyProp, COORD3(9.0f, 0.0f, 0.0f), COORD3());
    ASSERT_EQ(list.mCount, 3);
    EXPECT_EQ(list.mEntries[0].mProp, keyProp);
    EXPECT_TRUE(list.mEntries[0].mPinned);
    EXPECT_EQ(list.mEntries[1].mProp, near);
    EXPECT_EQ(list.mEntries[2].mProp, far);
    // Three entries plus eight make eleven for ten places. The new ones at 2 sort in front of the
    // prop at 5, which becomes the eleventh and falls off.
    for (int32_t i = 0; i < 8; ++i) InsertNearTarget(list, Make(mCrate.get()), COORD3(2.0f, 0.0f, 0.0f), COORD3());
    EXPECT_EQ(list.mCount, tNearTargetList::MAX_ENTRIES);
    EXPECT_NE(list.mEntries[9].mProp, far);  // pushed off the end
    cDynamicProp* farthest = Make(mCrate.get());
    // The list is full and its last entry lies at 2, so a prop at 50 never gets in.
    InsertNearTarget(list, farthest, COORD3(50.0f, 0.0f, 0.0f), COORD3());
    for (const auto& entry : list.mEntries) EXPECT_NE(entry.mProp, farthest);
}

TEST_F(TargetLists, ScoredTargetsKeepThirtyLowestFirstWithKeyItemsPinned) {
    tScoredTargetList list;
    // A null prop is ignored and leaves the count at 0.
    InsertScoredTarget(list, nullptr, 1.0f);
    EXPECT_EQ(list.mCount, 0);
    cDynamicProp* worst = Make(mCrate.get());
    InsertScoredTarget(list, worst, 900.0f);
    // Scores 0 to 27. With the 900 before and the key item after, that is 1 + 28 + 1 = 30, exactly
    // full.
    for (int32_t i = 0; i < 28; ++i) InsertScoredTarget(list, Make(mCrate.get()), static_cast<float>(i));
    cDynamicProp* keyProp = Make(mKey.get());
    InsertScoredTarget(list, keyProp, 5000.0f);
    ASSERT_EQ(list.mCount, tScoredTargetList::MAX_ENTRIES);
    EXPECT_EQ(list.mEntries[0].mProp, keyProp);
    EXPECT_TRUE(list.mEntries[0].mPinned);
    // Starts at 2 so the first pair compared is entries 1 and 2. The pinned key item at 0 stands
    // outside the ascending order.
    for (int32_t i = 2; i < list.mCount; ++i) EXPECT_LE(list.mEntries[i - 1].mValue, list.mEntries[i].mValue) << i;
    EXPECT_EQ(list.mEntries[29].mProp, worst);
    // The 31st pushes the worst off; one scored beyond every entry is dropped.
    InsertScoredTarget(list, Make(mCrate.get()), 3.5f);
    EXPECT_EQ(list.mCount, tScoredTargetList::MAX_ENTRIES);
    for (const auto& entry : list.mEntries) EXPECT_NE(entry.mProp, worst);
    cDynamicProp* beyond = Make(mCrate.get());
    // After the 900 has gone the highest score left is 27, so 1000 finds no place.
    InsertScoredTarget(list, beyond, 1000.0f);
    for (const auto& entry : list.mEntries) EXPECT_NE(entry.mProp, beyond);
}

// The target test's answers for what is not built yet, set per case.
class cFakeTargetQueries : public cTargetQueries {
public:
    bool IsUsable(const cDynamicProp&) override { return mUsable; }
    bool IsItemLocked(const cDynamicProp&) override { return mLocked; }
    bool GetVehicleSeats(const cDynamicProp&, int32_t& occupied, int32_t& seats) override {
        occupied = mOccupied;
        seats = mSeats;
        // The return value says whether the prop is a vehicle at all, so zero seats stands for an
        // ordinary prop.
        return mSeats > 0;
    }
    cGameActor* GetHolder(const cDynamicProp&) override { return mHolder; }
    bool mUsable = true, mLocked = false;
    int32_t mOccupied = 0, mSeats = 0;
    cGameActor* mHolder = nullptr;
};

TEST_F(TargetLists, TargetCandidatesArePlacedShownUsableFreeProps) {
    // Same item type as the crate, so the name is what sets the jar apart in the cases below.
    std::unique_ptr<cPhysicsItem> jar = MakeItem<cPhysicsItem>("QueenBeeJar");
    cDynamicProp* crate = Make(mCrate.get());
    cDynamicProp* jarProp = Make(jar.get());
    cGameActor holder(nullptr);
    // Going by the labels, 0x80000 is placed, 0x100000 hidden and 0x200000 marked. The jar passes
    // while hidden and unplaced, but the mark still rules it out. For vehicles the seats decide: 1
    // of 2 taken passes even with a holder, 2 of 2 fails even without one.
    struct tCase {
        const char* mWhat;
        uint32_t mFlag2;
        bool mJar, mUsable, mLocked, mDying, mHeld;
        int32_t mOccupied, mSeats;
        bool mExpected;
    } cases[] = {
        {"placed and shown", 0x80000, false, true, false, false, false, 0, 0, true},
        {"not placed", 0, false, true, false, false, false, 0, 0, false},
        {"hidden", 0x180000, false, true, false, false, false, 0, 0, false},
        {"a jar needs neither", 0x100000, true, true, false, false, false, 0, 0, true},
        {"marked", 0x280000, true, true, false, false, false, 0, 0, false},
        {"not usable", 0x80000, false, false, false, false, false, 0, 0, false},
        {"locked", 0x80000, false, true, true, false, false, 0, 0, false},
        {"dying", 0x80000, false, true, false, true, false, 0, 0, false},
        {"held", 0x80000, false, true, false, false, true, 0, 0, false},
        {"vehicle with a free seat", 0x80000, false, true, false, false, true, 1, 2, true},
        {"full vehicle", 0x80000, false, true, false, false, false, 2, 2, false},
    };
    for (const tCase& c : cases) {
        cDynamicProp* prop = c.mJar ? jarProp : crate;
        tPropTransform transform;
        transform.mFlag2 = c.mFlag2;
        // Written for both outcomes because the cases share the same two props; a dying state left
        // over would spoil the cases after it.
        prop->mLifeState = c.mDying ? 2 : 0;
        cFakeTargetQueries queries;
        queries.mUsable = c.mUsable;
        queries.mLocked = c.mLocked;
        queries.mHolder = c.mHeld ? &holder : nullptr;
        queries.mOccupied = c.mOccupied;
        queries.mSeats = c.mSeats;
        EXPECT_EQ(IsTargetCandidate(prop, transform, queries), c.mExpected) << c.mWhat;
    }
    cFakeTargetQueries queries;
    EXPECT_FALSE(IsTargetCandidate(nullptr, tPropTransform{}, queries));
}

// Logs the calls in order so the test can compare the whole sequence. A player other than 1 has no
// actor, and holding anything but player 1's actor would show up as "hold ?".
class cRecordingTransition : public cLevelTransitionServices {
public:
    void ReinitialiseManagers(cScene&) override { mCalls.push_back("init"); }
    cGameActor* GetPlayerActor(cScene&, int32_t player) override { return player == 1 ? &mPlayer : nullptr; }
    void HoldStill(cGameActor* actor) override { mCalls.push_back(actor == &mPlayer ? "hold 1" : "hold ?"); }
    bool IsConnectedCoopClient() override { return mClient; }
    // Records the request without completing it, so the trigger stays in the waiting state for the
    // test to see.
    void StartNetworkWait(cLevelStartTrigger&) override { mCalls.push_back("wait"); }
    cGameActor mPlayer{nullptr};
    bool mClient = false;
    std::vector<std::string> mCalls;
};

TEST(SmallRecords, PrepareLevelTransitionStartsAtOnceUnlessAClientWaitsForTheNetwork) {
    for (const bool client : {false, true}) {
        gametest::cGameWorld world;
        cLevelStartTrigger trigger(&world.Scene());
        cRecordingTransition services;
        services.mClient = client;
        PrepareLevelTransition(world.Scene(), trigger, services);
        EXPECT_EQ(trigger.GetState(),
                  client ? cLevelStartTrigger::STATE_WAITING_FOR_NETWORK : cLevelStartTrigger::STATE_START_LEVEL);
        EXPECT_EQ(trigger.GetPreviousState(), cLevelStartTrigger::STATE_IDLE);
        // The order is part of the check: managers are reinitialised before the player is held
        // still, and a client's wait comes last.
        std::vector<std::string> expected = {"init", "hold 1"};
        if (client) expected.push_back("wait");
        EXPECT_EQ(services.mCalls, expected);
    }
}

TEST(SmallRecords, TheLevelStartTriggersPrepareRunsTheTransition) {
    gametest::cGameWorld world;
    cLevelStartTrigger trigger(&world.Scene());
    trigger.Prepare();
    // Offline: no network wait, the level starts on the next step.
    EXPECT_EQ(trigger.GetState(), cLevelStartTrigger::STATE_START_LEVEL);
    EXPECT_EQ(trigger.GetPreviousState(), cLevelStartTrigger::STATE_IDLE);

    // Without a wait of the session layer the default wait completes at once, which starts the level.
    cLevelStartTrigger waiting(&world.Scene());
    waiting.ChangeState(cLevelStartTrigger::STATE_WAITING_FOR_NETWORK);
    cLevelTransitionServices services;
    services.StartNetworkWait(waiting);
    EXPECT_EQ(waiting.GetState(), cLevelStartTrigger::STATE_IDLE);
    // The previous state is the evidence that the level start was passed through: by the time the
    // call returns the trigger is already idle again.
    EXPECT_EQ(waiting.GetPreviousState(), cLevelStartTrigger::STATE_START_LEVEL);
}

TEST(SmallRecords, RecordInitialisersGiveTheirStartValues) {
    tPropInfo info;
    // The fields are filled with other values first, so the checks prove that the initialiser
    // overwrites them.
    info.mAnimStates[1] = 4;
    info.mVelocityScale = 2.0f;
    info.mCounts[0] = 9;
    InitPropInfo(info);
    EXPECT_EQ(info.mAnimStates[0], 891);
    EXPECT_EQ(info.mAnimStates[1], 891);
    EXPECT_FLOAT_EQ(info.mVelocityScale, -1.0f);
    EXPECT_EQ(info.mCounts[0], 1);
    EXPECT_EQ(info.mCounts[1], 2);
    tHitRecord hit;
    hit.mAnimState = 3;
    InitHitRecord(hit);
    EXPECT_EQ(hit.mAnimState, ANIMSTATE_MAX);
    // 500 degrees expressed in radians, about 8.727.
    EXPECT_NEAR(hit.mTurnRate, 500.0f * 3.14159265f / 180.0f, 1e-4f);
    tRotationRows rows;
    InitIdentityRotation(rows);
    EXPECT_FLOAT_EQ(rows.mRows[1].y, 1.0f);
    EXPECT_FLOAT_EQ(rows.mRows[1].x, 0.0f);
    // From here on the start values come from default construction, with no initialiser call.
    const tPhysicsObjectBuildInfo build;
    EXPECT_EQ(build.mKind, 21);
    EXPECT_EQ(build.mId, -1);
    EXPECT_FLOAT_EQ(build.mMass, 35.0f);
    EXPECT_FLOAT_EQ(build.mSize, 7.0f);
    EXPECT_STREQ(build.mDebugName, "tPhysicsObjectBuildInfo()");
    EXPECT_FLOAT_EQ(tRangeRecord().mValues[2], 10000.0f);
    EXPECT_EQ(tRequestRecord().mKind, 28);
    EXPECT_FLOAT_EQ(tPoseRecord().mTime, -1.0f);
    tPackedTransform transform;
    CopyPackedTransform(COORD3(1.0f, 2.0f, 3.0f), QUAT(0.0f, 0.0f, 0.0f, 1.0f), COORD3(4.0f, 5.0f, 6.0f),
                        COORD3(7.0f, 8.0f, 9.0f), transform);
    // The parts are packed back to back as 3 + 4 + 3 + 3 = 13 values. The quaternion takes 3 to 6
    // with its fourth value last, and index 12 is the end of the last vector.
    EXPECT_FLOAT_EQ(transform.mValues[6], 1.0f);
    EXPECT_FLOAT_EQ(transform.mValues[12], 9.0f);
}

}  // namespace

namespace {

TEST(SmallRecords, AVectorStartsAtZeroWithItsFourthValue) {
    // The fourth value starts at 4, so clearing just x, y and z would fail the comparison.
    COORD4 vector(1.0f, 2.0f, 3.0f, 4.0f);
    SetVectorZeroW(vector);
    EXPECT_EQ(vector, COORD4(0.0f, 0.0f, 0.0f, 0.0f));
}

}  // namespace
