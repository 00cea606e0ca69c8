// Prop instance ids: allocation by owner, the recycle rings, claims, the PropIDFreed exchange offline
// and between two machines, and the checks on a peer's RecycleQueueSync.
#include "source/common/ai/environmentmanager/propinstanceids.h"

#include <gtest/gtest.h>

#include <string>

#include "library/systemlib/testing/testsupport.h"
#include "source/common/ai/aimanager.h"
#include "source/common/ai/environmentmanager/environmentmanager.h"
#include "source/common/core/tests/twoscenesession.h"
#include "source/common/online/onlinesession.h"

namespace {

// Checks how prop instance ids are built, handed out, released and reused, first on one manager
// and then on two machines. An id packs an owner and a 13-bit raw number, which comes from the
// owner's counter or, once enough numbers have been released, from the front of that owner's ring.
// The single-manager tests drive counters, rings and peer callbacks directly. The two-machine
// tests make the same prop on a host and a client, destroy both copies and pump the session so
// that the release messages arrive. Counters and rings have to agree on both machines afterwards,
// or one id would name different props.
int32_t Id(int32_t owner, int32_t raw) { return MakePropInstanceId(owner, raw); }

// One machine on its own: what it sends it hears at once.
class cPropIdsTest : public ::testing::Test {
protected:
    // The recorder is static, so it is emptied before and after a test to keep asserts from
    // leaking between tests.
    void SetUp() override { testsupport::cAssertRecorder::Clear(); }
    void TearDown() override { testsupport::cAssertRecorder::Clear(); }
    // Uses the id as given and makes no claim on it; a test that wants the counter to move
    // allocates or claims the id first.
    cDynamicProp* MakeProp(int32_t id) {
        tDynamicPropParams params;
        params.mName = "Crate";
        params.mInstanceId = id;
        return mManager.CreateDynamicProp(params);
    }
    cEnvironmentManager mManager{nullptr};
};

TEST(PropInstanceId, LayoutAndNames) {
    // The owner sits above 13 raw bits: owner 1 with raw 5 is 0x2000 + 5, and owner 4 with the
    // highest raw number is 0x8000 + 0x1FFF.
    EXPECT_EQ(MakePropInstanceId(1, 5), 0x2005);
    EXPECT_EQ(MakePropInstanceId(4, 8191), 0x9FFF);
    EXPECT_EQ(GetPropInstanceIdOwner(0x9FFF), 4);
    // The owner bits of 0xE000 hold 7, since 7 << 13 is 0xE000.
    EXPECT_EQ(GetPropInstanceIdOwner(0xE000), 0) << "owners above 4 count as 0";
    EXPECT_STREQ(NetUserName(0), "U1");
    EXPECT_STREQ(NetUserName(3), "U4");
    EXPECT_STREQ(NetUserName(4), "UN");
    EXPECT_STREQ(NetUserName(5), "bad");
}

TEST_F(cPropIdsTest, FreshCountersCountUpAndWrapAfter8191) {
    EXPECT_EQ(mManager.AllocateLocalInstanceId(), Id(0, 0));
    EXPECT_EQ(mManager.AllocateLocalInstanceId(), Id(0, 1));
    EXPECT_EQ(mManager.AllocateSharedInstanceId(), Id(4, 0));
    EXPECT_EQ(mManager.AllocateSharedInstanceId(), Id(4, 1));
    EXPECT_EQ(mManager.AllocateDynamicInstanceId(5), -1);
    // Claiming 8191 would move the counter to 8192, which no longer fits 13 bits, so it starts
    // again at 0.
    mManager.AllocateInstanceId(0, 8191);
    EXPECT_EQ(mManager.AllocateLocalInstanceId(), Id(0, 0));
    // Just the owner of the given id counts: its raw 7 is ignored and the shared counter, standing
    // at 2, supplies the number.
    EXPECT_EQ(mManager.AllocateInstanceIdLike(Id(4, 7)), Id(4, 2));
}

// The counters restart with the world while props kept across it stay: a counter that reaches an id a
// live prop holds passes over it, for a player and for the shared owner alike.
TEST_F(cPropIdsTest, ARestartedCounterPassesOverTheIdsLivePropsStillHold) {
    ASSERT_NE(MakeProp(Id(0, 0)), nullptr);
    ASSERT_NE(MakeProp(Id(0, 1)), nullptr);
    ASSERT_NE(MakeProp(Id(4, 0)), nullptr);
    // The reset takes the counters back to 0 but leaves the three props alive, so player 0's
    // counter has to step over 0 and 1, and the shared one over 0.
    mManager.ResetInstanceIds(0, false);
    EXPECT_EQ(mManager.AllocateLocalInstanceId(), Id(0, 2));
    EXPECT_EQ(mManager.AllocateLocalInstanceId(), Id(0, 3));
    EXPECT_EQ(mManager.AllocateSharedInstanceId(), Id(4, 1));
    EXPECT_EQ(mManager.AllocateDynamicInstanceId(1), Id(1, 0)) << "another player's ids are its own";
}

TEST_F(cPropIdsTest, RingIsUsedOnlyFromNineIdsOnAndPeekShowsTheNextOne) {
    // Eight queued ids are one too few for reuse, so the counter still supplies 0 below.
    for (int32_t i = 0; i < 8; ++i) mManager.InstanceIDRecycleQueuePush(Id(0, 100 + i));
    EXPECT_EQ(mManager.PeekNextInstanceId(0), 0);
    EXPECT_EQ(mManager.AllocateLocalInstanceId(), Id(0, 0));
    mManager.InstanceIDRecycleQueuePush(Id(0, 108));
    // With nine queued, the front entry 100 wins over the counter, which stands at 1. The peek
    // leaves it in place; the allocation takes it out, and the eight that remain are again too few
    // for reuse.
    EXPECT_EQ(mManager.PeekNextInstanceId(0), 100);
    EXPECT_EQ(mManager.AllocateLocalInstanceId(), Id(0, 100));
    EXPECT_EQ(mManager.GetRecycleQueueLength(0), 8);
    mManager.InstanceIDRecycleQueuePush(Id(4, 3));
    EXPECT_EQ(mManager.GetRecycleQueueLength(0), 8) << "shared ids are never queued";
}

TEST_F(cPropIdsTest, ClaimsMoveTheCountersAsTheyShould) {
    // A claim takes a raw number that was chosen elsewhere. Moving the counter to raw + 1 keeps
    // the next allocation from giving out the same number.
    mManager.AllocateInstanceId(0, 40);
    EXPECT_EQ(mManager.GetNextRawInstanceId(0), 41) << "above the counter: moved past it";
    mManager.AllocateInstanceId(0, 10);
    EXPECT_EQ(mManager.GetNextRawInstanceId(0), 41) << "below: left";
    mManager.AllocateInstanceId(4, 30);
    mManager.AllocateInstanceId(4, 5);
    EXPECT_EQ(mManager.GetNextRawInstanceId(4), 6) << "a shared claim sets it, even backwards";
    mManager.AllocateInstanceId(1, 8191);
    EXPECT_EQ(mManager.GetNextRawInstanceId(1), 0);
}

TEST_F(cPropIdsTest, ClaimsReportRingsOutOfOrderDuplicatesAndTakenIds) {
    for (int32_t raw : {3, 4, 5}) mManager.InstanceIDRecycleQueuePush(Id(0, raw));
    // This brings the counter to 11, so that 3, 4 and 5 lie below it, as numbers that were used
    // and then released do.
    mManager.AllocateInstanceId(0, 10);
    const int32_t before = GetDesyncReportCount();
    // 4 waits behind 3 in the ring. The claim is reported but the entry stays queued: taking 3
    // afterwards leaves two entries, 4 and 5.
    mManager.AllocateInstanceId(0, 4);
    EXPECT_EQ(GetDesyncReportCount(), before + 2) << "behind the front, and a duplicate below the counter";
    EXPECT_STREQ(GetLastDesyncText(), "AllocateInstanceId - Duplicate prop ID in recycle queue!");
    mManager.AllocateInstanceId(0, 3);
    EXPECT_EQ(GetDesyncReportCount(), before + 2) << "the front is claimed without a report";
    EXPECT_EQ(mManager.GetRecycleQueueLength(0), 2);
    ASSERT_NE(MakeProp(Id(0, 20)), nullptr);
    mManager.AllocateInstanceId(0, 20);
    EXPECT_STREQ(GetLastDesyncText(), "AllocateInstanceId - An object with this ID already exists.");
}

TEST_F(cPropIdsTest, OfflineAFreedLocalIdIsQueuedAtOnceAndSharedOrUnreportedOnesNever) {
    // The peek names raw 0 without taking it, and the claim then takes it and moves the counter
    // on.
    cDynamicProp* local = MakeProp(mManager.AllocateInstanceId(0, mManager.PeekNextInstanceId(0)));
    cDynamicProp* shared = MakeProp(mManager.AllocateSharedInstanceId());
    ASSERT_NE(local, nullptr);
    ASSERT_NE(shared, nullptr);
    // With no other machine to wait for, the whole release finishes inside DestroyProp.
    mManager.DestroyProp(local->GetSlot());
    ASSERT_EQ(mManager.GetRecycleQueueLength(0), 1);
    EXPECT_EQ(mManager.GetRecycleEntry(0, 0), 0);
    EXPECT_EQ(mManager.GetPendingFreedCount(Id(0, 0)), -1) << "nothing left pending";
    mManager.DestroyProp(shared->GetSlot());
    EXPECT_EQ(mManager.GetRecycleQueueLength(0), 1);

    mManager.SetReportFreedInstanceIds(false);
    // One queued id is too few for reuse, so this prop gets raw 1 from the counter. With reporting
    // off, destroying it leaves the ring at one entry.
    cDynamicProp* unreported = MakeProp(mManager.AllocateLocalInstanceId());
    mManager.DestroyProp(unreported->GetSlot());
    EXPECT_EQ(mManager.GetRecycleQueueLength(0), 1);
    // A prop without an id frees nothing.
    mManager.SetReportFreedInstanceIds(true);
    mManager.FreeInstanceId(-1);
    EXPECT_EQ(mManager.GetRecycleQueueLength(0), 1);
}

TEST_F(cPropIdsTest, FullRingRefusesTheNextIdAndADrainedRingReadsEmpty) {
    testing::internal::CaptureStdout();
    for (int32_t i = 0; i < 170; ++i) mManager.InstanceIDRecycleQueuePush(Id(1, i));
    const std::string log = testing::internal::GetCapturedStdout();
    // The ring has 170 slots but holds 169 ids: equal front and back indices mean empty, so one
    // slot stays free to tell a full ring from an empty one. The 170th push is dropped, and the
    // older entries come out in the order they went in.
    EXPECT_EQ(mManager.GetRecycleQueueLength(1), 169);
    EXPECT_NE(log.find("InstanceIDRecycleQueuePush: out of space U2-" + std::to_string(Id(1, 169))), std::string::npos);
    for (int32_t i = 0; i < 169; ++i) EXPECT_EQ(mManager.InstanceIDRecycleQueuePop(1), i);
    EXPECT_EQ(mManager.InstanceIDRecycleQueuePop(1), -1);

    // A push and a pop 170 times over: the front comes round to slot 0 with the ring empty.
    cEnvironmentManager fresh(nullptr);
    for (int32_t i = 0; i < 170; ++i) {
        fresh.InstanceIDRecycleQueuePush(Id(2, i));
        ASSERT_EQ(fresh.InstanceIDRecycleQueuePop(2), i);
    }
    EXPECT_EQ(fresh.GetRecycleFrontIndex(2), 0);
    EXPECT_EQ(fresh.GetRecycleQueueLength(2), 0);
    EXPECT_EQ(fresh.InstanceIDRecycleQueuePop(2), -1) << "no stale id comes back";
    // Pushes and pops leave the counter alone, so with an empty ring the peek reads its 0.
    EXPECT_EQ(fresh.PeekNextInstanceId(2), 0);
}

TEST_F(cPropIdsTest, RecycleQueueSyncIsCheckedWhole) {
    const int32_t entries[3] = {7, 8, 9};
    // Each row breaks one rule: player within 0 to 3, front within 0 to 169, back at most 170,
    // next within 0 to 8191, at most 64 entries, and entries of at most 8191. A bad entry of -1
    // means the values stay good.
    struct tCase {
        int32_t mPlayer, mFront, mBack, mNext, mCount;
        int32_t mBadEntry;
    } refused[] = {
        {4, 0, 3, 10, 3, -1},  {-1, 0, 3, 10, 3, -1},  {0, 170, 3, 10, 3, -1},
        {0, -1, 3, 10, 3, -1}, {0, 0, 171, 10, 3, -1}, {0, 0, 3, 8192, 3, -1},
        {0, 0, 3, -1, 3, -1},  {0, 0, 3, 10, 65, -1},  {0, 0, 3, 10, 3, 8192},
    };
    for (const tCase& c : refused) {
        // There are 65 elements so that the row with a count of 65 has real memory behind it.
        int32_t values[65] = {};
        for (int32_t i = 0; i < 3; ++i) values[i] = entries[i];
        if (c.mBadEntry != -1) values[1] = c.mBadEntry;
        EXPECT_FALSE(mManager.RecycleQueueSyncCallback(c.mPlayer, c.mFront, c.mBack, c.mNext, c.mCount, values))
            << c.mPlayer << " " << c.mFront << " " << c.mBack << " " << c.mNext << " " << c.mCount;
    }
    // The checks have to come before the first write, so nine refused calls leave ring and counter
    // untouched.
    EXPECT_EQ(mManager.GetRecycleQueueLength(0), 0);
    EXPECT_EQ(mManager.GetNextRawInstanceId(0), 0);

    // Front 168 and back 1 enclose (1 - 168 + 170) % 170 = 3 entries, in slots 168, 169 and 0.
    EXPECT_TRUE(mManager.RecycleQueueSyncCallback(0, 168, 1, 50, 3, entries));
    EXPECT_EQ(mManager.GetRecycleQueueLength(0), 3);
    EXPECT_EQ(mManager.GetRecycleEntry(0, 169), 8);
    EXPECT_EQ(mManager.GetRecycleEntry(0, 0), 9) << "written from the front, wrapping after 169";
    EXPECT_EQ(mManager.GetNextRawInstanceId(0), 50);
    EXPECT_TRUE(mManager.RecycleQueueSyncCallback(3, 0, 170, 0, 0, nullptr));
    EXPECT_EQ(mManager.GetRecycleBackIndex(3), 0) << "a back index of 170 is slot 0";
}

TEST_F(cPropIdsTest, PendingListOfOneHundredSixtyIdsReportsTheNext) {
    for (int32_t raw = 0; raw < 161; ++raw) ASSERT_NE(MakeProp(Id(1, raw)), nullptr);
    const int32_t before = GetDesyncReportCount();
    // The first release of an id opens an entry that waits for one more, so 160 different ids fill
    // the list without a report.
    for (int32_t raw = 0; raw < 160; ++raw) mManager.PropIDFreedCallback(cPropInstanceIds::ACTION_FREED, Id(1, raw));
    EXPECT_EQ(GetDesyncReportCount(), before);
    EXPECT_EQ(mManager.GetPendingFreedCount(Id(1, 7)), 1);
    mManager.PropIDFreedCallback(cPropInstanceIds::ACTION_FREED, Id(1, 160));
    EXPECT_EQ(GetDesyncReportCount(), before + 1);
    EXPECT_STREQ(GetLastDesyncText(),
                 "PropIDFreedCallback - Ran out of room in the pending dynamic prop ID recycle list!  Please tell an "
                 "online SE.");
}

// ---- Two machines ----

using gametest::cTwoSceneSession;

class cTwoMachineIds : public ::testing::Test {
protected:
    void SetUp() override {
        for (int32_t machine : {cTwoSceneSession::HOST, cTwoSceneSession::CLIENT}) {
            cEnvironmentManager& manager = Environment(machine);
            mSession.As(machine, [&] { manager.Init(); });
            manager.SetLocalPlayerIndex(cTwoSceneSession::UserOf(machine));
        }
        // Read last, so that the tests compare against the reports they cause themselves.
        mDesyncs = GetDesyncReportCount();
    }
    cEnvironmentManager& Environment(int32_t machine) {
        return *mSession.Scene(machine).GetAIManager()->GetEnvironmentManager();
    }
    // Every machine claims the id and makes its prop, as a creation event makes them do.
    void CreateEverywhere(int32_t owner, int32_t raw) {
        for (int32_t machine : {cTwoSceneSession::HOST, cTwoSceneSession::CLIENT}) {
            mSession.As(machine, [&] {
                tDynamicPropParams params;
                params.mName = "Crate";
                params.mInstanceId = Environment(machine).AllocateInstanceId(owner, raw);
                // Slots are kept per machine, because the machines agree on the id and not
                // necessarily on the slot.
                mSlots[machine] = Environment(machine).CreateDynamicProp(params)->GetSlot();
            });
        }
    }
    // Works on the slot of the latest CreateEverywhere, so a prop has to be destroyed before the
    // next one is created.
    void Destroy(int32_t machine) {
        mSession.As(machine, [&] { Environment(machine).DestroyProp(mSlots[machine]); });
    }
    cTwoSceneSession mSession;
    int32_t mSlots[2] = {};
    int32_t mDesyncs = 0;
};

TEST_F(cTwoMachineIds, AnIdComesBackOnlyOnceBothMachinesReleasedIt) {
    const int32_t host = cTwoSceneSession::HOST, client = cTwoSceneSession::CLIENT;
    ASSERT_NE(Environment(host).GetScene(), Environment(client).GetScene());
    // A peek and not an allocation, since CreateEverywhere makes the claim on both machines, the
    // host included.
    const int32_t raw = Environment(host).PeekNextInstanceId(0);
    CreateEverywhere(0, raw);
    const int32_t id = Id(0, raw);

    Destroy(host);
    EXPECT_EQ(Environment(host).GetPendingFreedCount(id), 1) << "two machines: 2, less the owner's own release";
    mSession.Pump();
    EXPECT_EQ(Environment(host).GetRecycleQueueLength(0), 0) << "the client still holds the prop";
    EXPECT_EQ(Environment(client).GetRecycleQueueLength(0), 0);

    Destroy(client);
    mSession.Pump();
    for (int32_t machine : {host, client}) {
        EXPECT_EQ(Environment(machine).GetRecycleQueueLength(0), 1) << machine;
        EXPECT_EQ(Environment(machine).GetRecycleEntry(0, 0), raw) << machine;
        EXPECT_EQ(Environment(machine).GetPendingFreedCount(id), -1) << machine;
    }
    EXPECT_EQ(GetDesyncReportCount(), mDesyncs);
}

TEST_F(cTwoMachineIds, EveryMachineNamesTheSamePropsByTheSameIds) {
    const int32_t host = cTwoSceneSession::HOST, client = cTwoSceneSession::CLIENT;
    // Props of both players come and go; the client frees first this time.
    for (int32_t round = 0; round < 12; ++round) {
        // Owners alternate, so each gets six rounds. Their rings stay below nine entries, so the
        // peek keeps reading the counter: raw 0 to 5 for each owner, with the counter at 6 in the
        // end.
        const int32_t owner = round % 2;
        const int32_t maker = owner == 0 ? host : client;
        const int32_t raw = Environment(maker).PeekNextInstanceId(owner);
        CreateEverywhere(owner, raw);
        Destroy(client);
        mSession.Pump();
        Destroy(host);
        mSession.Pump();
    }
    for (int32_t owner = 0; owner < 2; ++owner) {
        // Equality alone would also hold for two empty rings, so the length is fixed as well.
        EXPECT_EQ(Environment(host).GetRecycleQueueLength(owner), 6);
        EXPECT_EQ(Environment(host).GetRecycleQueueLength(owner), Environment(client).GetRecycleQueueLength(owner));
        EXPECT_EQ(Environment(host).GetNextRawInstanceId(owner), Environment(client).GetNextRawInstanceId(owner));
        EXPECT_EQ(Environment(host).PeekNextInstanceId(owner), Environment(client).PeekNextInstanceId(owner));
        // The order inside the ring matters too, since the front decides which id is given out
        // next.
        for (int32_t slot = 0; slot < 6; ++slot)
            EXPECT_EQ(Environment(host).GetRecycleEntry(owner, slot), Environment(client).GetRecycleEntry(owner, slot));
    }
    EXPECT_EQ(GetDesyncReportCount(), mDesyncs);
}

}  // namespace
