// The militia battle's spawn rule over a sequence of visits: the front row first, a back-row man only
// once his partner is beaten, each later level only its own man; and the spawn question by name. Then
// each level's visit: its weapons and row, the men's records, the wait for the due, the hits, the outcome
// and the saved spawn bytes.
#include "source/common/ai/battlemanager/battlemilitia.h"

#include <gtest/gtest.h>

#include "source/common/ai/aimanager.h"
#include "source/common/ai/aistreams.h"
#include "source/common/ai/battlemanager/tests/battlecharacters.h"
#include "source/common/ai/environmentmanager/vehicle.h"
#include "source/common/ai/hitinfo.h"
#include "source/common/ai/npcai/bossstates/bosskindblocks.h"
#include "source/common/ai/npcai/bossstates/npcaibossstateinfo.h"
#include "source/common/ai/npcai/bosstuning.h"
#include "source/common/ai/tests/factoryscope.h"
#include "source/common/assets/gameactors/actorstatusinfo/npcstatusinfo.h"
#include "source/common/assets/level.h"
#include "source/common/core/tests/gametestworld.h"

namespace {

TEST(BattleMilitiaTest, TheBackRowComesOnlyAfterItsPartnerIsBeaten) {
    gametest::cGameWorld world;
    cBattleMilitia battle(tBattleRecord{&world.Scene(), "Militia", cBattleMilitia::INDEX, 29});
    auto use = [&](int32_t slot, float health) {
        battle.mBosses[slot].mUsed = true;
        battle.mBosses[slot].mBossKind = 11;
        battle.mBosses[slot].mHealth = health;
    };
    struct tVisit {
        const char* mWhat;
        int32_t mLevelIndex;
        bool mExpected[4];
    };
    bool bytes[4] = {};
    // Nothing registered: the front row, whatever the level.
    const tVisit first[] = {{"first visit", 0, {true, true, false, false}}, {"first, outside", 5, {true, true, false, false}}};
    for (const tVisit& v : first) {
        SCOPED_TRACE(v.mWhat);
        battle.ComputeSpawnBytes(v.mLevelIndex, bytes);
        for (int32_t k = 0; k < 4; ++k) EXPECT_EQ(bytes[k], v.mExpected[k]) << k;
    }
    use(0, 100.0f);
    use(1, 100.0f);
    battle.ComputeSpawnBytes(0, bytes);
    EXPECT_TRUE(bytes[0] && bytes[1] && !bytes[2] && !bytes[3]) << "both standing";
    battle.mBosses[0].mHealth = 0.0f;  // slot 0's man beaten
    const tVisit later[] = {
        {"back in the first level", 0, {false, true, true, false}},
        {"level 1 stages slot 0 only", 1, {false, false, false, false}},
        {"level 2 stages slot 1 only", 2, {false, true, false, false}},
        {"level 3 stages slot 2 only", 3, {false, false, true, false}},
        {"level 4 stages slot 3 only", 4, {false, false, false, false}},
        {"outside the five", 5, {false, false, false, false}},
    };
    for (const tVisit& v : later) {
        SCOPED_TRACE(v.mWhat);
        battle.ComputeSpawnBytes(v.mLevelIndex, bytes);
        for (int32_t k = 0; k < 4; ++k) EXPECT_EQ(bytes[k], v.mExpected[k]) << k;
    }
    battle.mBosses[1].mDead = true;  // slot 1's man beaten too
    battle.ComputeSpawnBytes(0, bytes);
    EXPECT_TRUE(!bytes[0] && !bytes[1] && bytes[2] && bytes[3]);
    battle.ComputeSpawnBytes(4, bytes);
    EXPECT_TRUE(bytes[3] && !bytes[2]);

    // The spawn question in the first level (29): by base name without case, with or without "_t1".
    world.Scene().GetAIManager()->GetLevel()->SetLevel(29, 0, 0, 0, 0);
    battle.mBosses[1].mDead = false;
    battle.mBosses[1].mHealth = 100.0f;
    EXPECT_TRUE(battle.ShouldSpawnBoss("BOSS_MILITIAMEN1")) << "slot 2, its partner beaten";
    EXPECT_FALSE(battle.ShouldSpawnBoss("boss_militiamen2")) << "slot 3, its partner standing";
    EXPECT_FALSE(battle.ShouldSpawnBoss("boss_militiamen3_t1")) << "slot 0, beaten";
    EXPECT_TRUE(battle.ShouldSpawnBoss("boss_militiamen4")) << "slot 1, standing";
    EXPECT_TRUE(battle.ShouldSpawnBoss("boss_militiamen3x")) << "another name";
    EXPECT_EQ(cBattleMilitia::LevelIndexOf(29), 0);
    EXPECT_EQ(cBattleMilitia::LevelIndexOf(33), 4);
    EXPECT_EQ(cBattleMilitia::LevelIndexOf(42), cBattleMilitia::NO_LEVEL);
    EXPECT_TRUE(battle.ShouldSpawnBoss("someone_else"));
    EXPECT_TRUE(battle.ShouldSpawnBoss(nullptr));
    EXPECT_FALSE(battle.IsEnding());
    EXPECT_FLOAT_EQ(battle.GetEndDelay(), 7.0f);
}

}  // namespace

namespace {

class BattleMilitiaVisitTest : public ::testing::Test {
protected:
    void SetLevel(int32_t id) { mWorld.Scene().GetAIManager()->GetLevel()->SetLevel(id, 0, 0, 0, 0); }
    cNPCActor* Spawn(battletest::cCharacter& definition, int32_t slot) {
        cNPCActor* actor = battletest::SpawnNPC(mWorld, definition, slot, 2);
        if (actor != nullptr) actor->GetStatusInfo().SetHealth(100.0f);
        return actor;
    }
    cNPCAIMilitiaStateData* Record(cNPCActor* man) {
        return static_cast<cNPCAIMilitiaStateData*>(
            man->GetNPCStatusInfo()->mBossStateInfo.GetKindBlock(cBattleMilitia::BOSS_KIND));
    }

    testsupport::tGameObjectFactoryScope mFactory;
    gametest::cGameWorld mWorld;
    battletest::cCharacter mFront{"boss_militiamen3", 11};
    battletest::cCharacter mFrontLater{"boss_militiamen3_t1", 11};
    battletest::cCharacter mSecond{"boss_militiamen4", 11};
};

// Each level's visit arms the men with that level's weapons and hands the logic that level's row every
// frame; outside the five the logic keeps what it has. A Reset puts back rows a run changed.
TEST_F(BattleMilitiaVisitTest, EachLevelArmsTheMenAndWritesItsRow) {
    const char* const names[] = {"MilitiaSniperRifle1", "MilitiaSniperRifle2", "MilitiaSniperRifle3",
                                 "MilitiaSniperRifle4", "MilitiaSniperRifle",  "MilitiaMachete",
                                 "MilitiaBowieKnife"};
    cDynamicProp* props[7] = {};
    for (int32_t i = 0; i < 7; ++i) props[i] = mWorld.MakeProp(names[i]);
    struct tVisit {
        int32_t mLevelId;
        int32_t mWeapons[6];  // the prop in each weapon slot, -1 for none
        float mRun, mReload, mStop, mChase;
        int32_t mSpecials;
        float mA, mB;
    };
    const tVisit visits[] = {
        {29, {0, 1, 2, 3, -1, 5}, 1.25f, 1.15f, -1.0f, -1.0f, 4, 5.0f, -1.0f},
        {83, {-1, -1, -1, -1, 4, 6}, 1.35f, 1.45f, 5.0f, 5.0f, 4, 3.0f, 9.0f},
        {35, {-1, -1, -1, -1, 4, 6}, 1.4f, 1.15f, 8.0f, 0.0f, 10, 8.0f, 0.0f},
        {37, {-1, -1, -1, -1, 4, 6}, 1.25f, 1.35f, 5.0f, 4.0f, 2, 8.0f, -1.0f},
        {33, {-1, -1, -1, -1, 4, 5}, 1.35f, 1.45f, 5.0f, 5.0f, 4, 3.0f, 9.0f},
    };
    const tMilitiaBossTuning saved = gMilitiaBossTuning;
    for (const tVisit& v : visits) {
        SCOPED_TRACE(v.mLevelId);
        // Id 83 is the level table's "no level": that visit's index is set as the battle would find it.
        SetLevel(v.mLevelId);
        cBattleMilitia battle(tBattleRecord{&mWorld.Scene(), "Militia", cBattleMilitia::INDEX, 29});
        battle.Reset();
        battle.RecomputeSpawnBytes();
        battle.mLevelIndex = cBattleMilitia::LevelIndexOf(v.mLevelId);
        battle.RegisterBosses();
        for (int32_t slot = 0; slot < 6; ++slot)
            EXPECT_EQ(battle.GetWeapon(slot), v.mWeapons[slot] < 0 ? nullptr : props[v.mWeapons[slot]]) << slot;
        battle.UpdateBattle(0.0f);
        EXPECT_FLOAT_EQ(gMilitiaBossTuning.mRunSpeedWarp, v.mRun);
        EXPECT_FLOAT_EQ(gMilitiaBossTuning.mReloadSpeedWarp, v.mReload);
        EXPECT_FLOAT_EQ(gMilitiaBossTuning.mMeleeStopDistance, v.mStop);
        EXPECT_FLOAT_EQ(gMilitiaBossTuning.mMaxMeleeChaseTime, v.mChase);
        EXPECT_EQ(gMilitiaBossTuning.mMeleeSpecialCount, v.mSpecials);
        EXPECT_FLOAT_EQ(gMilitiaBossTuning.mPhaseValueA, v.mA);
        EXPECT_FLOAT_EQ(gMilitiaBossTuning.mPhaseValueB, v.mB);
        for (int32_t slot = 0; slot < 6; ++slot) battle.mWeapons[slot].Clear();
    }
    SetLevel(42);
    cBattleMilitia outside(tBattleRecord{&mWorld.Scene(), "Militia", cBattleMilitia::INDEX, 29});
    outside.RecomputeSpawnBytes();
    gMilitiaBossTuning.mRunSpeedWarp = 9.0f;
    outside.UpdateBattle(0.0f);
    EXPECT_FLOAT_EQ(gMilitiaBossTuning.mRunSpeedWarp, 9.0f) << "no row outside the five";
    outside.mRows[0].mRunSpeedWarp = 3.0f;
    outside.Reset();
    EXPECT_FLOAT_EQ(outside.mRows[0].mRunSpeedWarp, 1.25f);
    gMilitiaBossTuning = saved;
}

// A man's record gets his slot and his start time (the snipers' longer delay in the first level), and in
// the first level his two ranges; a start already set stands. debug_jump acts once and only within the
// five, and the battle waits only for the men due, naming itself.
TEST_F(BattleMilitiaVisitTest, TheMenGetTheirSlotsStartsAndRangesAndOnlyTheDueAreAwaited) {
    const tMilitiaBossTuning saved = gMilitiaBossTuning;
    struct tCase {
        int32_t mLevelId;
        battletest::cCharacter* mDefinition;
        float mDelay;
        float mRange;
    };
    const tCase cases[] = {{29, &mFront, 10.0f, 50.0f}, {35, &mFrontLater, 5.0f, 0.0f}};
    for (const tCase& c : cases) {
        SCOPED_TRACE(c.mLevelId);
        SetLevel(c.mLevelId);
        cBattleMilitia battle(tBattleRecord{&mWorld.Scene(), "Militia", cBattleMilitia::INDEX, 29});
        battle.RecomputeSpawnBytes();
        cNPCActor* man = Spawn(*c.mDefinition, 2);
        ASSERT_NE(man, nullptr);
        battle.mState = cBattleInterface::STATE_RUNNING;
        EXPECT_FALSE(battle.CheckBossesReady()) << "slots 0 and 1 due, none there";
        battle.RegisterBosses();
        ASSERT_EQ(battle.GetBossActor(0), man);
        cNPCAIMilitiaStateData* record = Record(man);
        EXPECT_FLOAT_EQ(record->mRanges[1], c.mRange * 2.0f);
        EXPECT_FLOAT_EQ(record->mRangesSquared[0], c.mRange * c.mRange);
        battle.UpdateBattle(0.0f);
        EXPECT_EQ(record->mSlotIndex, 0);
        EXPECT_FLOAT_EQ(record->mStartTime, battle.Now() + c.mDelay);
        record->mStartTime = 123.0f;
        battle.UpdateBattle(0.0f);
        EXPECT_FLOAT_EQ(record->mStartTime, 123.0f);
        EXPECT_FALSE(battle.CheckBossesReady()) << "slot 1 due, not there";
        battle.mSpawnAllowed[1] = false;
        EXPECT_TRUE(battle.CheckBossesReady()) << "the slots not due are not awaited";
        mWorld.Scene().GetActorManager()->DespawnNPC(man, 0);
    }
    SetLevel(29);
    cBattleMilitia battle(tBattleRecord{&mWorld.Scene(), "Militia", cBattleMilitia::INDEX, 29});
    battle.RecomputeSpawnBytes();
    const int32_t jumps[] = {0, 3, 7, -5};
    const int32_t after[] = {0, -1, -1, -1};
    for (int32_t i = 0; i < 4; ++i) {
        gMilitiaBossTuning.mDebugJump = jumps[i];
        battle.UpdateBattle(0.0f);
        EXPECT_EQ(gMilitiaBossTuning.mDebugJump, after[i]) << jumps[i];
    }
    gMilitiaBossTuning = saved;
}

// Hits on a man are staggers unless his logic allows full reactions outside the current-state set; his
// shot on a rider pushes the vehicle and throws the rider, unless his logic spares vehicles.
TEST_F(BattleMilitiaVisitTest, HitsOnAndByTheMenAreReshaped) {
    SetLevel(29);
    cBattleMilitia battle(tBattleRecord{&mWorld.Scene(), "Militia", cBattleMilitia::INDEX, 29});
    cNPCActor* man = Spawn(mFront, 2);
    ASSERT_NE(man, nullptr);
    battle.mBosses[0] = {true, tActorHandle::Of(man), 11};
    cNPCAIMilitiaStateData* record = Record(man);
    gametest::cTestActor player(mWorld);
    // A vehicle whose chassis keeps the impulses on it.
    struct cPushedChassis : cVehicleKit {
        void ApplyImpulse(const COORD3& impulse, const COORD3& point) override {
            mImpulse = impulse;
            mPoint = point;
        }
        COORD3 mImpulse{0.0f, 0.0f, 0.0f};
        COORD3 mPoint{0.0f, 0.0f, 0.0f};
    };
    cPushedChassis chassis;
    cVehicle vehicle(mWorld.MakeProp("bike"));
    vehicle.SetKit(&chassis);
    struct tCase {
        const char* mWhat;
        bool mOnMan;
        bool mFullReactions;
        bool mRiding;
        bool mSpares;
        int32_t mExpectedType;
        bool mPushed;
    };
    const tCase cases[] = {
        {"on him, reactions held back", true, false, false, false, 2, false},
        {"on him, full reactions", true, true, false, false, 3, false},
        {"by him on a rider", false, false, true, false, 11, true},
        {"by him on a rider, vehicles spared", false, false, true, true, 3, false},
        {"by him on foot", false, false, false, false, 3, false},
    };
    for (const tCase& c : cases) {
        SCOPED_TRACE(c.mWhat);
        record->mFullReactions = c.mFullReactions;
        record->mSparesVehicles = c.mSpares;
        player.GetStatusInfo().mVehicle = c.mRiding ? &vehicle : nullptr;
        chassis.mImpulse = COORD3(0.0f, 0.0f, 0.0f);
        tHitInfo hit;
        hit.mAttacker = c.mOnMan ? static_cast<cGameActor*>(&player) : man;
        hit.mVictim = c.mOnMan ? static_cast<cGameActor*>(man) : &player;
        hit.mAttackType = tHitInfo::HIT_TYPE_BLOCKABLE;
        hit.mCausesReaction = false;
        hit.mHitDirection = 0.0f;
        hit.mContactPoint = COORD3(1.0f, 2.0f, 3.0f);
        battle.OnHit(hit);
        EXPECT_EQ(hit.mAttackType, c.mExpectedType);
        EXPECT_FLOAT_EQ(chassis.mImpulse.z, c.mPushed ? 100.0f : 0.0f) << "along the hit's heading";
        if (c.mPushed) {
            EXPECT_FLOAT_EQ(chassis.mPoint.y, 2.0f) << "at the hit point";
            EXPECT_TRUE(hit.mCausesReaction);
            EXPECT_FLOAT_EQ(hit.mRerodiHitDistance, 2.0f);
            EXPECT_FLOAT_EQ(hit.mRerodiHitAirTime, 0.5f);
        }
    }
    player.GetStatusInfo().mVehicle = nullptr;
    vehicle.SetKit(nullptr);
}

// The outcome waits for all four slots to have been used, even with every man present beaten; a visit
// with nobody due suspends, the level without a file runs on its base data; the record carries the
// four spawn bytes and refuses any other value.
TEST_F(BattleMilitiaVisitTest, OutcomeVisitsAndTheSavedSpawnBytes) {
    SetLevel(29);
    cBattleMilitia battle(tBattleRecord{&mWorld.Scene(), "Militia", cBattleMilitia::INDEX, 29});
    battle.mReady = true;
    for (int32_t k = 0; k < 2; ++k) battle.mBosses[k] = {true, {}, 11, 0.0f, COORD3(0, 0, 0), 0.0f, true};
    EXPECT_EQ(battle.GetPlayersOutcome(), cBattleInterface::OUTCOME_UNDECIDED) << "the back row never came";
    for (int32_t k = 2; k < 4; ++k) battle.mBosses[k] = {true, {}, 11, 0.0f, COORD3(0, 0, 0), 0.0f, true};
    cNPCActor* man = Spawn(mFront, 2);
    battle.mBosses[0].mActor = tActorHandle::Of(man);
    man->GetStatusInfo().SetHealth(0.0f);
    EXPECT_NE(battle.GetPlayersOutcome(), cBattleInterface::OUTCOME_UNDECIDED) << "all four used and beaten";

    // Level index 2 stages slot 1 only, and he is beaten: the visit suspends the battle.
    SetLevel(35);
    battle.mState = cBattleInterface::STATE_RUNNING;
    battle.PrepareData();
    EXPECT_EQ(battle.mState, cBattleInterface::STATE_SUSPENDED);
    // Nothing registered yet: the visit runs, with the front row due.
    cBattleMilitia fresh(tBattleRecord{&mWorld.Scene(), "Militia", cBattleMilitia::INDEX, 29});
    fresh.mState = cBattleInterface::STATE_RUNNING;
    fresh.PrepareData();
    EXPECT_EQ(fresh.mState, cBattleInterface::STATE_RUNNING);
    EXPECT_TRUE(fresh.mDataLoaded);
    EXPECT_TRUE(fresh.mSpawnAllowed[0] && fresh.mSpawnAllowed[1] && !fresh.mSpawnAllowed[2]);
    fresh.UnloadBattleData();
    // The level without a file (index 1) loads none and runs on the battle's base data.
    EXPECT_STREQ(fresh.mBattleFiles[1], "");
    fresh.LoadBattleData(fresh.mBattleFiles[1]);
    EXPECT_TRUE(fresh.mDataLoaded);
    fresh.UnloadBattleData();

    fresh.mSpawnAllowed[3] = true;
    uint8_t bytes[cBattleInterface::RECORD_SIZE + cBattleMilitia::SERIALISED_EXTRA] = {};
    cAIMemoryStream out(bytes, sizeof(bytes), false);
    uint32_t cursor = 0;
    ASSERT_TRUE(fresh.Serialise(&out, &cursor, 0));
    EXPECT_EQ(cursor, sizeof(bytes));
    EXPECT_EQ(bytes[cBattleInterface::RECORD_SIZE + 3], 1);
    cBattleMilitia read(tBattleRecord{&mWorld.Scene(), "Militia", cBattleMilitia::INDEX, 29});
    cAIMemoryStream in(bytes, sizeof(bytes), true);
    cursor = 0;
    ASSERT_TRUE(read.Serialise(&in, &cursor, cBattleInterface::APPLY_FLAG));
    EXPECT_TRUE(read.mSpawnAllowed[0] && read.mSpawnAllowed[1] && !read.mSpawnAllowed[2] && read.mSpawnAllowed[3]);
    bytes[cBattleInterface::RECORD_SIZE + 2] = 2;
    cAIMemoryStream bad(bytes, sizeof(bytes), true);
    cursor = 0;
    EXPECT_FALSE(read.Serialise(&bad, &cursor, cBattleInterface::APPLY_FLAG));
    EXPECT_FALSE(read.mSpawnAllowed[2]) << "a refused record changes no spawn byte";
}

}  // namespace
