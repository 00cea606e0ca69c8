// The zombie events manager: its sub-managers and forwarding, the shared cooldowns on the scene clock,
// hazard areas, dead-body cleanup, the full queues, the special sets, the statistics lines and the
// population snapshot with the records it refuses.
#include "source/common/ai/zombieeventsmanager/zombieeventsmanager.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "source/common/ai/aistreams.h"
#include "source/common/ai/environmentmanager/dynamicprop.h"
#include "source/common/ai/tests/zombiepools.h"
#include "source/common/ai/zombieeventsmanager/zombiepopulationsnapshot.h"
#include "source/common/assets/assetfactoryobjects/item/zombieitems.h"
#include "source/common/assets/assetmanagers/zombiemanager/zombiemanager.h"
#include "source/common/core/config.h"
#include "source/common/core/scene.h"
#include "source/common/core/tests/gametestworld.h"

namespace {

// The manager with the scene's zombies and clock, a player of the test's and the cleanup allowed.
class cTestEvents : public cZombieEventsManager {
public:
    using cZombieEventsManager::cZombieEventsManager;
    cGameActor* mPlayer = nullptr;
    // Each entry is the line's height in thousandths, a space and the text, so a line drawn at y =
    // 0.5 is stored as "500 ...". Rounding to a whole number lets the tests compare positions as
    // strings.
    std::vector<std::string> mLines;

protected:
    cGameActor* GetLocalPlayer() const override { return mPlayer; }
    bool IsCleanupAllowed() const override { return true; }
    void DrawStatisticsLine(float, float y, const char* text) override {
        mLines.push_back(std::to_string(static_cast<int>(std::lround(y * 1000.0f))) + " " + text);
    }
};

// A world, a player and a manager made afresh for each test. The zombies belong to the scene's own
// zombie manager, so the tests reach them through Zombies() and not through mEvents.
class ZombieEventsManagerTest : public ::testing::Test {
protected:
    void SetUp() override {
        // A fatal failure here leaves SetUp, and gtest then skips the test body but still runs
        // TearDown.
        ASSERT_TRUE(testsupport::PrepareZombiePools(Zombies(), 200));
        mStates.Install(Zombies());
        mPlayer.mRole = ROLE_PLAYER;
        mEvents.mPlayer = &mPlayer;
        Scene().SetElapsedSeconds(0.0f);
    }
    void TearDown() override {
        // The updating flag on the zombie and the updating list are kept separately. The flags are
        // taken off first, while the list can still be walked, and the list is emptied after.
        for (int32_t n = 0; n < Zombies().GetUpdatingCount(); ++n)
            Zombies().GetUpdatingZombie(n)->SetUpdating(false, &Scene());
        Zombies().ClearUpdatingZombies();
        // Members are destroyed in reverse order, so mStates goes before mWorld. Detaching the
        // handlers here keeps the zombie manager from holding a pointer to handlers already gone.
        Zombies().SetStateHandlers(nullptr);
    }
    cScene& Scene() { return mWorld.Scene(); }
    cZombieManager& Zombies() { return *Scene().GetZombieManager(); }
    // Returns null when the manager gives no zombie. With updating set, the zombie gets both the
    // flag and its place in the updating list, and TearDown or the test has to undo both. The
    // state is written last, straight into the priority info, so it is the one the next Update
    // meets.
    cZombieInfo* MakeZombie(int32_t pool, const COORD3& at, int32_t state, bool updating) {
        tZombieCreateRequest request;
        request.mPool = pool;
        request.mPosition = at;
        cZombieInfo* zombie = Zombies().CreateZombie(request);
        if (zombie == nullptr) return nullptr;
        if (updating) {
            zombie->SetUpdating(true, &Scene());
            Zombies().AddUpdatingZombie(zombie);
        }
        zombie->GetPriorityCalcInfo()->SetState(state);
        return zombie;
    }
    // The argument is an absolute time on the scene clock, not a step: Tick(4.9f) followed by
    // Tick(5.0f) moves on by 0.1 s. Update gets a delta of zero, so what falls due does so by the
    // clock alone.
    void Tick(float seconds) {
        Scene().SetElapsedSeconds(seconds);
        mEvents.Update(0.0f);
    }

    // Must stay the first member: mPlayer and mEvents are built from it, and it has to outlive
    // them.
    gametest::cGameWorld mWorld;
    testsupport::tQuietZombieStates mStates;
    gametest::cTestActor mPlayer{mWorld};
    cTestEvents mEvents{&mWorld.Scene()};
};

TEST_F(ZombieEventsManagerTest, SubManagersComeInListOrderAndEachHearsTheForwardedNotification) {
    EXPECT_EQ(mEvents.GetSubManager(0), &mEvents.GetAttractionList());
    EXPECT_EQ(mEvents.GetSubManager(1), &mEvents.GetSwarmManager());
    EXPECT_EQ(mEvents.GetSubManager(2), &mEvents.GetSpecialAnimSets());
    ASSERT_NE(mEvents.GetSubManager(3), nullptr) << "the empty sub-manager";
    EXPECT_EQ(mEvents.GetSubManager(4), nullptr);

    tDynamicPropTransform meatTransform, larvaTransform;
    cDynamicProp meat(&Scene(), &meatTransform, 1), larva(&Scene(), &larvaTransform, 2);
    // The names are set before the props are announced, since the listeners choose by them: the
    // meat goes to the attraction list and the larva to the swarm manager's count.
    meat.SetName("HunkOfMeat");
    larva.SetName("Larvae");
    mEvents.OnPropCreated(reinterpret_cast<tAIWord>(&meat), 0);
    mEvents.OnPropCreated(reinterpret_cast<tAIWord>(&larva), 0);
    ASSERT_NE(mEvents.GetAttractionList().Find(&meat), nullptr) << "the attraction list heard it";
    EXPECT_EQ(mEvents.GetAttractionList().Find(&larva), nullptr);
    // Both props were announced to both listeners, so a count of 1 also shows that the meat was
    // not taken for a larva.
    EXPECT_EQ(mEvents.GetSwarmManager().GetLarvaCount(), 1) << "the swarm manager heard it";
    EXPECT_FLOAT_EQ(larva.mDurability, cZombieBeeMaggotManager::LARVA_PROP_VALUE);
    // An object removed leaves both.
    mEvents.OnNotify183(&meat);
    mEvents.OnNotify183(&larva);
    EXPECT_EQ(mEvents.GetAttractionList().Find(&meat), nullptr);
    EXPECT_EQ(mEvents.GetSwarmManager().GetLarvaCount(), 0);
}

TEST_F(ZombieEventsManagerTest, SharedCooldownsHoldOnTheSceneClock) {
    // One row for each cooldown: the method that starts it, the one that asks whether it is over,
    // and its length in seconds.
    struct tCase {
        const char* mName;
        void (cZombieEventsManager::*mStart)();
        bool (cZombieEventsManager::*mIsOver)() const;
        float mSeconds;
    };
    const tCase cases[] = {
        {"alarm", &cZombieEventsManager::StartAlarm, &cZombieEventsManager::IsAlarmOver, 30.0f},
        {"attack", &cZombieEventsManager::StartAttackCooldown, &cZombieEventsManager::IsAttackCooldownOver, 5.0f},
        {"ledge", &cZombieEventsManager::StampLedge, &cZombieEventsManager::IsLedgeSpacingOver, 4.0f},
        {"gas", &cZombieEventsManager::StampGas, &cZombieEventsManager::IsGasSpacingOver, 2.0f},
    };
    for (const tCase& c : cases) {
        Scene().SetElapsedSeconds(100.0f);
        (mEvents.*c.mStart)();
        // The clock is read 0.01 s either side of the end, for the alarm at 129.99 and 130.01, so
        // the test does not depend on how floats compare at the exact moment.
        Scene().SetElapsedSeconds(100.0f + c.mSeconds - 0.01f);
        EXPECT_FALSE((mEvents.*c.mIsOver)()) << c.mName;
        Scene().SetElapsedSeconds(100.0f + c.mSeconds + 0.01f);
        EXPECT_TRUE((mEvents.*c.mIsOver)()) << c.mName;
    }
    // A level that has met no ledge yet lets its first ledge probe run at once.
    cTestEvents fresh{&Scene()};
    // At 0.5 s the clock is still below the 4 s ledge spacing. A stamp starting at time 0 would
    // hold back the first probe until 4 s, so Init has to leave one that already counts as over.
    fresh.Init();
    Scene().SetElapsedSeconds(0.5f);
    EXPECT_TRUE(fresh.IsLedgeSpacingOver());
    // The level restart starts the alarm again.
    Scene().SetElapsedSeconds(200.0f);
    mEvents.OnLevelRestart();
    // The alarm time is the moment the alarm ends, not the one it started: 200 + 30 s.
    EXPECT_FLOAT_EQ(mEvents.GetAlarmTime(), 230.0f);
}

TEST_F(ZombieEventsManagerTest, HazardAreasBurnOncePerAreaAndSkipTinyAreasAndOtherStates) {
    struct tCase {
        const char* mName;
        int32_t mKind;
        // The zombie stands at x = 0.5 and the area at x = 1, so the squared distance is 0.25.
        // That lies inside both 4.0 and 0.29: the tiny area is passed over for its size, not
        // because the zombie is out of it.
        float mRadiusSq;
        int32_t mAreas;  // overlapping copies
        int32_t mState;
        float mHealth;
        bool mFlagged;
        bool mBurning;
    };
    // Of the kinds here, 3 burns, 11 sets the hazard flag, and 8 and 4 leave the zombie alone. The
    // two overlapping areas together take 1.5 off a health of 100 in one Update. The idle zombie
    // stands in the same burning area as the first row and is spared by its state.
    const tCase cases[] = {
        {"two burning areas", 3, 4.0f, 2, ZOMBIESTATE_CHASE, 98.5f, false, true},
        {"a tiny burning area", 3, 0.29f, 1, ZOMBIESTATE_CHASE, 100.0f, false, false},
        {"a flagging area", 11, 4.0f, 1, ZOMBIESTATE_WANDER, 100.0f, true, false},
        {"an area without effect", 8, 4.0f, 1, ZOMBIESTATE_WANDER, 100.0f, false, false},
        {"an idle zombie", 3, 4.0f, 1, ZOMBIESTATE_IDLE, 100.0f, false, false},
        {"an area of another kind", 4, 4.0f, 1, ZOMBIESTATE_CHASE, 100.0f, false, false},
    };
    for (const tCase& c : cases) {
        // Areas stay in the list until cleared, and one left from the row before would add its
        // effect to this one.
        mEvents.GetHazardAreas().Clear();
        for (int32_t n = 0; n < c.mAreas; ++n)
            mEvents.GetHazardAreas().Add(c.mKind, {1.0f, 0.0f, 0.0f, c.mRadiusSq, 0.0f});
        cZombieInfo* zombie = MakeZombie(4, COORD3(0.5f, 0.0f, 0.0f), c.mState, true);
        ASSERT_NE(zombie, nullptr);
        ASSERT_NE(zombie->GetUpdateInfo(), nullptr);
        mEvents.Update(0.0f);
        EXPECT_FLOAT_EQ(zombie->mHealth, c.mHealth) << c.mName;
        EXPECT_EQ(zombie->GetUpdateInfo()->mInHazardArea, c.mFlagged) << c.mName;
        EXPECT_EQ(zombie->GetUpdateInfo()->mOnFire, c.mBurning) << c.mName;
        // The zombie is not destroyed, just taken out of updating, so the next row's zombie is
        // alone in the list.
        zombie->SetUpdating(false, &Scene());
        Zombies().ClearUpdatingZombies();
    }
}

TEST_F(ZombieEventsManagerTest, TheSlipKindsAskAChasingOrWanderingZombieToSlip) {
    struct tCase {
        int32_t mKind;
        float mRadiusSq;
        int32_t mState;
        bool mSlips;
    };
    // Kinds 1, 2, 5, 6, 11, 16 and 24 cause a slip, while 3 and 4 do not. Kind 11 therefore does
    // two things, as it also sets the hazard flag in the test above. The last two rows show that a
    // slip kind is still refused for a tiny area or an idle zombie.
    const tCase cases[] = {
        {1, 4.0f, ZOMBIESTATE_CHASE, true},    {2, 4.0f, ZOMBIESTATE_WANDER, true}, {5, 4.0f, ZOMBIESTATE_CHASE, true},
        {11, 4.0f, ZOMBIESTATE_CHASE, true},   {16, 4.0f, ZOMBIESTATE_CHASE, true}, {6, 4.0f, ZOMBIESTATE_CHASE, true},
        {24, 4.0f, ZOMBIESTATE_CHASE, true},   {4, 4.0f, ZOMBIESTATE_CHASE, false}, {3, 4.0f, ZOMBIESTATE_CHASE, false},
        {11, 0.29f, ZOMBIESTATE_CHASE, false}, {11, 4.0f, ZOMBIESTATE_IDLE, false},
    };
    for (const tCase& c : cases) {
        mEvents.GetHazardAreas().Clear();
        mEvents.GetHazardAreas().Add(c.mKind, {1.0f, 0.0f, 0.0f, c.mRadiusSq, 0.0f});
        cZombieInfo* zombie = MakeZombie(4, COORD3(0.5f, 0.0f, 0.0f), c.mState, true);
        ASSERT_NE(zombie, nullptr);
        ASSERT_NE(zombie->GetUpdateInfo(), nullptr);
        // Cleared by hand so that a request found afterwards can only come from the Update below.
        zombie->GetUpdateInfo()->mSlipPending = false;
        mEvents.Update(0.0f);
        EXPECT_EQ(zombie->GetUpdateInfo()->mSlipPending, c.mSlips) << c.mKind << " " << c.mRadiusSq;
        zombie->SetUpdating(false, &Scene());
        Zombies().ClearUpdatingZombies();
    }
    cZombieEventsManager::RequestZombieSlip(nullptr);  // none: nothing to ask
}

TEST_F(ZombieEventsManagerTest, DistantDeadBodiesGoSixAPassAndTheLastZombieIsExaminedToo) {
    mPlayer.SetPosition(COORD3(0.0f, 0.0f, 0.0f));
    // Pool 0's indices come first, so the walk meets them in its first 50.
    MakeZombie(0, COORD3(1.0f, 0.0f, 0.0f), ZOMBIESTATE_IDLE, false);                   // alive: stays
    MakeZombie(0, COORD3(1.0f, 0.0f, 0.0f), ZOMBIESTATE_DEAD, false)->SetHealth(0.0f);  // dead but near: stays
    std::vector<int32_t> far;
    // Eight bodies are more than one pass takes, so the rest must wait for a second pass. They lie
    // 20 units from the player, against 1 unit for the dead body that stays.
    for (int32_t n = 0; n < 8; ++n) {
        cZombieInfo* body = MakeZombie(0, COORD3(0.0f, 0.0f, -20.0f), ZOMBIESTATE_DEAD, false);
        body->SetHealth(0.0f);
        far.push_back(body->GetZombieIndex());
    }
    // The end of the walk is checked through this body. Were it not the last index, a loop
    // stopping one zombie early could still pass the test.
    ASSERT_EQ(far.back(), Zombies().GetNumZombies() - 1) << "the last body is the last zombie";
    Tick(4.9f);
    EXPECT_EQ(Zombies().GetDestroyRequestCount(), 0) << "not yet 5 s";
    Tick(5.0f);
    // The pass stops once its count exceeds five, so the sixth body is still taken and two are
    // left over.
    EXPECT_EQ(Zombies().GetDestroyRequestCount(), 6) << "more than five ends the pass";
    // Two seconds after the pass at 5 s nothing new is due; the next one comes at 10 s and takes
    // the remaining two, making 8.
    Tick(7.0f);
    EXPECT_EQ(Zombies().GetDestroyRequestCount(), 6);
    Tick(10.0f);
    // Fatal on failure, because the checks below read the eighth request.
    ASSERT_EQ(Zombies().GetDestroyRequestCount(), 8);
    EXPECT_EQ(Zombies().GetDestroyRequest(7)->mIndex, far.back());
    EXPECT_EQ(Zombies().GetDestroyRequest(7)->mKind, 1);
    EXPECT_EQ(mEvents.GetCleanupCursor(), 0) << "the walk starts over after the last zombie";
}

TEST_F(ZombieEventsManagerTest, OnlyTheLocalPlayerAlertsTheGuardingMercenariesNearThePoint) {
    struct tCase {
        const char* mName;
        int32_t mBodyType;
        int32_t mState;
        float mDistance;
        bool mAlerted;
    };
    // Body types 23, 24 and 26 stand for mercenaries here, and states 26 and 27 for guarding and
    // patrolling. The reach ends somewhere between 3 and 4 units. The last two rows are well
    // within it and are refused for their state or their body type.
    const tCase cases[] = {
        {"a guard near", 23, 26, 3.0f, true},
        {"a patrol near", 26, 27, 3.0f, true},
        {"a guard beyond reach", 24, 26, 4.0f, false},
        {"a mercenary in another state", 23, 30 + 1, 1.0f, false},
        {"a zombie", 0, 26, 1.0f, false},
    };
    for (const tCase& c : cases) {
        // Built by hand instead of with MakeZombie, which has no way to pass the body type in
        // mSet.
        tZombieCreateRequest request;
        request.mPool = 4;
        request.mSet = c.mBodyType;
        request.mPosition = COORD3(c.mDistance, 0.0f, 0.0f);
        cZombieInfo* zombie = Zombies().CreateZombie(request);
        ASSERT_NE(zombie, nullptr) << c.mName;
        zombie->SetUpdating(true, &Scene());
        Zombies().AddUpdatingZombie(zombie);
        zombie->GetPriorityCalcInfo()->SetState(c.mState);
        const int32_t before = zombie->GetDesiredState();
        gametest::cTestActor other(mWorld, 1);
        // The stranger calls first. Once the player's call has changed the desired state, a
        // comparison with the earlier value would say nothing about the stranger.
        mEvents.AlertMercenaries(&other, COORD3(0.0f, 0.0f, 0.0f));
        EXPECT_EQ(zombie->GetDesiredState(), before) << c.mName << ": not the local player";
        mEvents.AlertMercenaries(&mPlayer, COORD3(0.0f, 0.0f, 0.0f));
        // Compares two truth values, so a row that must not be alerted passes with any desired
        // state other than the alert one.
        EXPECT_EQ(zombie->GetDesiredState() == cZombieEventsManager::MERCENARY_ALERT_STATE, c.mAlerted) << c.mName;
        zombie->SetUpdating(false, &Scene());
        Zombies().ClearUpdatingZombies();
    }
}

TEST_F(ZombieEventsManagerTest, FullAttachQueueAndForcedTargetsRefuseMore) {
    std::vector<cZombieInfo*> made;
    // One zombie more than the forced targets can hold, so the last is the one refused. The attach
    // queue draws on the same vector and reads made[MAX_ATTACH_QUEUE], so its limit must not be
    // larger than MAX_FORCED_TARGETS.
    for (int32_t n = 0; n < cZombieEventsManager::MAX_FORCED_TARGETS + 1; ++n)
        made.push_back(MakeZombie(4, COORD3(0.0f, 0.0f, 0.0f), ZOMBIESTATE_IDLE, false));
    for (int32_t n = 0; n < cZombieEventsManager::MAX_ATTACH_QUEUE; ++n) EXPECT_TRUE(mEvents.QueuePropAttach(made[n]));
    // Asked while the queue is full, so the true cannot come from a new slot: a zombie already
    // queued is accepted and the count stays at the maximum.
    EXPECT_TRUE(mEvents.QueuePropAttach(made[0])) << "queued once";
    EXPECT_FALSE(mEvents.QueuePropAttach(made[cZombieEventsManager::MAX_ATTACH_QUEUE]));
    EXPECT_EQ(mEvents.GetAttachQueueCount(), cZombieEventsManager::MAX_ATTACH_QUEUE);
    for (int32_t n = 0; n < cZombieEventsManager::MAX_FORCED_TARGETS; ++n)
        EXPECT_TRUE(mEvents.AddForcedTarget(made[n], 1u));
    EXPECT_FALSE(mEvents.AddForcedTarget(made.back(), 1u));
    // The players' reset empties both.
    mEvents.OnLevelTransitionFinishing();
    EXPECT_EQ(mEvents.GetAttachQueueCount(), 0);
    EXPECT_EQ(mEvents.GetForcedTargetCount(), 0);
}

TEST_F(ZombieEventsManagerTest, StatisticsLinesFollowTheOtherDebugTextWhileSwitchedOn) {
    MakeZombie(4, COORD3(0.0f, 0.0f, 0.0f), ZOMBIESTATE_IDLE, true);
    MakeZombie(4, COORD3(0.0f, 0.0f, 0.0f), ZOMBIESTATE_IDLE, false)->SetHealth(0.0f);
    tDebugTextCursor cursor;
    cursor.mY = 0.5f;
    gConfig.RenderZombieStats = 0;
    // With the switch off the cursor must stay put as well, since the lines of the next call are
    // expected to begin at 0.5.
    mEvents.DebugText(0, &cursor, 0.25f);
    EXPECT_TRUE(mEvents.mLines.empty());
    gConfig.RenderZombieStats = 1;
    mEvents.DebugText(0, &cursor, 0.25f);
    // gConfig is shared by the whole test program, so the switch goes back off before any check.
    gConfig.RenderZombieStats = 0;
    const std::string total = std::to_string(Zombies().GetTotalZombies());
    // One zombie updates and none is rendered, and the dead one is left out of the alive count. In
    // the second line the total is GetNumZombies() and the maximum is GetTotalZombies(). The lines
    // stand at 0.5 and 0.75, and the cursor ends a further step down at 1.0.
    EXPECT_EQ(mEvents.mLines,
              (std::vector<std::string>{"500 Updating/Rendering/ Zombies In Level: (1/0)",
                                        "750 Alive/total/max Zombies In Level: (1/" +
                                            std::to_string(Zombies().GetNumZombies()) + "/" + total + ")"}));
    EXPECT_FLOAT_EQ(cursor.mY, 1.0f);
}

// The names the special sets are found by, and the draw by kind.
class cNamedSets : public cZombieSpecialAnimSets {
public:
    using cZombieSpecialAnimSets::cZombieSpecialAnimSets;
    // Every name looked up, in order, including those that find nothing. It is mutable because
    // FindSet is const.
    mutable std::vector<std::string> mAsked;
    // One item for each set in the flat order of the sets, so an item's address tells which set
    // was found.
    cZombieAnimSetItem mItems[NUM_SETS];
    // The one name no set answers to, when given.
    std::string mMissing;

protected:
    const cZombieAnimSetItem* FindSet(const char* name) const override {
        mAsked.emplace_back(name);
        if (name == mMissing) return nullptr;
        // The index runs on across the kinds while n starts again at 1 for each, with numbers
        // below 10 padded to two digits. GasZombieSet10 comes out at index 25: 16 sets stand
        // before its kind, and it is the tenth within it.
        for (int32_t kind = 0, index = 0; kind < NUM_KINDS; ++kind)
            for (int32_t n = 1; n <= KINDS[kind].mCount; ++n, ++index)
                if (std::string(name) == KINDS[kind].mName + std::string(n < 10 ? "0" : "") + std::to_string(n))
                    return &mItems[index];
        return nullptr;
    }
};

TEST(ZombieSpecialAnimSets, SetsAreFoundByNumberedNameAndDrawnWithinTheirKind) {
    cNamedSets sets(nullptr);
    sets.Refresh();
    ASSERT_EQ(sets.mAsked.size(), static_cast<size_t>(cZombieSpecialAnimSets::NUM_SETS));
    EXPECT_EQ(sets.mAsked.front(), "LimpingZombie01");
    EXPECT_EQ(sets.mAsked[2], "OnFireZombieSet01");
    EXPECT_EQ(sets.mAsked[25], "GasZombieSet10");
    EXPECT_EQ(sets.mAsked.back(), "ElectrifiedZombieSet01");
    // Written out here instead of read from KINDS, so that a changed table is noticed. The counts
    // add up to 29 sets; the first four make OnFireZombieSet01 index 2 and the kind after it start
    // at 6.
    const int32_t counts[] = {2, 4, 2, 1, 1, 1, 1, 1, 3, 10, 2, 1};
    for (int32_t kind = 0; kind < cZombieSpecialAnimSets::NUM_KINDS; ++kind) {
        // Repeated because a draw may give any set of the kind, and one draw could land within the
        // bounds by luck.
        for (int32_t draw = 0; draw < 20; ++draw) {
            const cZombieAnimSetItem* set = sets.PickSpecialAnimSet(kind);
            const int32_t index = static_cast<int32_t>(set - sets.mItems);
            EXPECT_GE(index, cZombieSpecialAnimSets::FirstOfKind(kind)) << kind;
            EXPECT_LT(index, cZombieSpecialAnimSets::FirstOfKind(kind) + counts[kind]) << kind;
            EXPECT_TRUE(sets.IsSpecialAnimSetOfKind(kind, set));
            // The neighbouring kind must refuse the set; the remainder wraps the last kind, 11,
            // round to 0.
            EXPECT_FALSE(sets.IsSpecialAnimSetOfKind((kind + 1) % cZombieSpecialAnimSets::NUM_KINDS, set));
        }
    }
    EXPECT_EQ(sets.PickSpecialAnimSet(12), nullptr);
    EXPECT_EQ(sets.PickSpecialAnimSet(-1), nullptr);
    EXPECT_FALSE(sets.IsSpecialAnimSetOfKind(12, &sets.mItems[0]));
}

// ---- The population snapshot ----

struct tPoolState {
    std::vector<int32_t> mInUse[cPopulationSnapshot::NUM_SAVED_POOLS];
    std::vector<uint16_t> mFree[cPopulationSnapshot::NUM_SAVED_POOLS];
    uint32_t mChecksums[cPopulationSnapshot::NUM_SAVED_POOLS][2] = {};
    int32_t mTotal = 0;
    // The checksums run over the order of every push and pop, which a restore does not repeat; a
    // refused record must leave them too.
    bool Same(const tPoolState& other, bool checksums) const {
        for (int32_t pool = 0; pool < cPopulationSnapshot::NUM_SAVED_POOLS; ++pool) {
            // Vectors compare element by element, so the order counts too. A free stack with the
            // same indices in another order would hand out different zombies next.
            if (mInUse[pool] != other.mInUse[pool] || mFree[pool] != other.mFree[pool]) return false;
            if (checksums &&
                (mChecksums[pool][0] != other.mChecksums[pool][0] || mChecksums[pool][1] != other.mChecksums[pool][1]))
                return false;
        }
        return mTotal == other.mTotal;
    }
};

tPoolState PoolsOf(const cZombieManager& zombies) {
    tPoolState state;
    state.mTotal = zombies.GetTotalZombies();
    for (int32_t pool = 0; pool < cPopulationSnapshot::NUM_SAVED_POOLS; ++pool) {
        // The buffer is made large enough for the biggest possible answer and then cut to the
        // number returned. The free stack below is read in the same way.
        std::vector<int32_t> inUse(cZombieManager::MAX_ZOMBIES);
        inUse.resize(zombies.GetZombiesOfPool(pool, inUse.data(), cZombieManager::MAX_ZOMBIES));
        state.mInUse[pool] = inUse;
        std::vector<uint16_t> free(cZombieManager::MAX_ZOMBIES);
        free.resize(zombies.CopyPoolStack(pool, free.data(), cZombieManager::MAX_ZOMBIES));
        state.mFree[pool] = free;
        state.mChecksums[pool][0] = zombies.GetPoolChecksum(pool);
        state.mChecksums[pool][1] = zombies.GetPoolPopChecksum(pool);
    }
    return state;
}

// A fill looks up only the sets not found yet: a missing one again at each fill, a found one not
// until the cache is cleared.
TEST(ZombieSpecialAnimSets, AFillLooksUpOnlyTheSetsNotFoundYet) {
    cNamedSets sets(nullptr);
    sets.mMissing = "BlindZombieSet01";
    const int32_t blind = cZombieSpecialAnimSets::FirstOfKind(cZombieSpecialAnimSets::KIND_BLIND);
    sets.Fill();
    ASSERT_EQ(sets.mAsked.size(), static_cast<size_t>(cZombieSpecialAnimSets::NUM_SETS));
    EXPECT_EQ(sets.GetSet(blind), nullptr);
    // The set after the missing one is there, so a failed lookup does not end the fill.
    EXPECT_EQ(sets.GetSet(blind + 1), &sets.mItems[blind + 1]);
    // The log is emptied before the next fill, so that it shows that fill's lookups and no earlier
    // ones. From here on the missing name is answered.
    sets.mAsked.clear();
    sets.mMissing.clear();
    sets.Fill();
    EXPECT_EQ(sets.mAsked, std::vector<std::string>{"BlindZombieSet01"});
    EXPECT_EQ(sets.GetSet(blind), &sets.mItems[blind]);
    sets.mAsked.clear();
    sets.Fill();
    EXPECT_TRUE(sets.mAsked.empty());
    // Init empties the cache. The log is not cleared between here and the restart, so the final
    // count covers both calls: together they make exactly one lookup for each set.
    sets.Init();
    for (int32_t i = 0; i < cZombieSpecialAnimSets::NUM_SETS; ++i) EXPECT_EQ(sets.GetSet(i), nullptr) << i;
    sets.OnLevelRestart();
    EXPECT_EQ(sets.mAsked.size(), static_cast<size_t>(cZombieSpecialAnimSets::NUM_SETS));
}

TEST_F(ZombieEventsManagerTest, PopulationSnapshotRoundTripsAndAMalformedRecordChangesNothing) {
    const cZombieInfo* first = MakeZombie(0, COORD3(1.0f, 0.0f, 2.0f), ZOMBIESTATE_IDLE, false);
    MakeZombie(0, COORD3(2.0f, 0.0f, 2.0f), ZOMBIESTATE_IDLE, false);
    MakeZombie(1, COORD3(3.0f, 0.0f, 4.0f), ZOMBIESTATE_IDLE, false);
    cZombieInfo* dead = MakeZombie(1, COORD3(5.0f, 0.0f, 6.0f), ZOMBIESTATE_IDLE, false);
    dead->SetHealth(0.0f);
    const int32_t deadIndex = dead->GetZombieIndex();  // the records are made anew by the restore
    MakeZombie(0, COORD3(7.0f, 0.0f, 8.0f), ZOMBIESTATE_IDLE, false);
    Zombies().FreeZombie(first->GetZombieIndex());  // a freed index goes back onto its stack
    // Taken after the free, so the saved state has a returned index on pool 0's stack and two
    // zombies of that pool still in use.
    const tPoolState saved = PoolsOf(Zombies());

    std::vector<uint8_t> record(64 * 1024);
    cAIMemoryStream writer(record.data(), static_cast<uint32_t>(record.size()), false);
    uint32_t written = 0;
    ASSERT_TRUE(mEvents.SerialiseSections(&writer, &written, 0));
    // Trimmed to what was written, so the reader is given no spare bytes and the shortened record
    // below really ends inside its data.
    record.resize(written);

    // The population moves on; the snapshot brings it back.
    MakeZombie(0, COORD3(0.0f, 0.0f, 0.0f), ZOMBIESTATE_IDLE, false);
    MakeZombie(3, COORD3(0.0f, 0.0f, 0.0f), ZOMBIESTATE_IDLE, false);
    cAIMemoryStream reader(record.data(), static_cast<uint32_t>(record.size()), true);
    uint32_t read = 0;
    ASSERT_TRUE(mEvents.SerialiseSections(&reader, &read, 0));
    EXPECT_EQ(read, written);
    // The checksums are left out here, since the restore reaches the same pools by other pushes
    // and pops.
    EXPECT_TRUE(PoolsOf(Zombies()).Same(saved, false));
    const cZombieInfo* restored = Zombies().GetZombieInfo(deadIndex);
    ASSERT_NE(restored, nullptr);
    EXPECT_TRUE(restored->IsDead());
    EXPECT_FLOAT_EQ(restored->GetPosition().z, 6.0f);

    // Offsets of the record's fields: the total, five fractions, then pool 0's count and zombies.
    constexpr uint32_t TOTAL = 0, FRACTION0 = 4, FRACTION4 = 20, POOL0_COUNT = 24, POOL0_FIRST_INDEX = 28;
    // Comes to 42 bytes, the first two being the zombie's index. The second zombie of pool 0
    // therefore starts at 28 + 42 = 70.
    constexpr uint32_t ZOMBIE_RECORD = 2 + 12 + 4 + 4 + 4 + 8 + 4 + 4;
    auto word = [](uint32_t value) { return value; };
    // Copies the float's bit pattern, so that a fraction goes into the table as the same kind of
    // 32-bit word as the other values.
    auto floatWord = [](float value) {
        uint32_t bits;
        std::memcpy(&bits, &value, 4);
        return bits;
    };
    // Taken after the good restore. All the bad records are compared with this one state, which
    // holds as long as each of them changes nothing.
    const tPoolState before = PoolsOf(Zombies());
    struct tCase {
        const char* mName;
        uint32_t mOffset;
        uint32_t mValue;
        int32_t mSize;  // bytes written at the offset; 0: the record is cut at the offset
    };
    // Most rows spoil a single field. NaN has its own row because ordered comparisons with it are
    // false, so a test for below 0 or above 1 would let it through. 8192 is the first total over
    // the limit. A negative size marks the row whose value is copied from elsewhere in the record,
    // and its mValue is not used.
    const tCase cases[] = {
        {"a negative total", TOTAL, word(0xFFFFFFFFu), 4},
        {"more than 8191 zombies", TOTAL, word(8192), 4},
        {"a fraction that is no number", FRACTION0, floatWord(std::nanf("")), 4},
        {"a negative fraction", FRACTION0, floatWord(-0.1f), 4},
        {"fractions summing past 1", FRACTION4, floatWord(0.9f), 4},
        {"more zombies than the pool holds", POOL0_COUNT, word(5000), 4},
        {"an index of another pool", POOL0_FIRST_INDEX, word(8000), 2},
        {"an index twice", POOL0_FIRST_INDEX + ZOMBIE_RECORD, 0xFFFFFFFFu, -2},
        {"a record cut short", static_cast<uint32_t>(record.size()) - 1, 0, 0},
    };
    for (const tCase& c : cases) {
        // Each row starts from the good record, so the damage of one does not carry over to the
        // next.
        std::vector<uint8_t> bad = record;
        if (c.mSize == 0) {
            // Drops the last byte alone, so everything before it reads well and the fault shows at
            // the very end. A reader that applied zombies as it went would have changed the pools
            // by then.
            bad.resize(c.mOffset);
        } else if (c.mSize < 0) {
            // The second zombie of pool 0 names the first one's index.
            std::memcpy(&bad[c.mOffset], &bad[POOL0_FIRST_INDEX], 2);
        } else {
            // Writes the low byte first: 8192, or 0x2000, becomes 00 20 00 00. An index takes just
            // two bytes, which leaves the position after it untouched.
            for (int32_t b = 0; b < c.mSize; ++b) bad[c.mOffset + b] = static_cast<uint8_t>(c.mValue >> (8 * b));
        }
        cAIMemoryStream badReader(bad.data(), static_cast<uint32_t>(bad.size()), true);
        uint32_t at = 0;
        EXPECT_FALSE(mEvents.SerialiseSections(&badReader, &at, 0)) << c.mName;
        // A refused record also reports no bytes read, however far the reader got before it found
        // the fault.
        EXPECT_EQ(at, 0u) << c.mName;
        // The checksums are compared this time. Indices popped and then pushed back would leave
        // equal stacks but different checksums, so the record has to be refused before any pool is
        // touched.
        EXPECT_TRUE(PoolsOf(Zombies()).Same(before, true)) << c.mName;
    }
}

}  // namespace
