// The tundra battle: the missions hear how it ended, tamed it is won whatever the tiger's health, the
// meat is laid out once and not after a resume, and the survivor is spared while his health is low;
// over loopback the host alone makes the meat and decides the twins.
#include "source/common/ai/battlemanager/battletundra.h"

#include <gtest/gtest.h>

#include "source/common/ai/battlemanager/tests/battlecharacters.h"

#include <cstring>
#include <memory>

#include "library/systemlib/common/hash.h"
#include "source/common/ai/aimanager.h"
#include "source/common/ai/battlemanager/battlemanager.h"
#include "source/common/ai/battlemanager/battletwins.h"
#include "source/common/ai/environmentmanager/environmentmanager.h"
#include "source/common/ai/environmentmanager/tests/testitems.h"
#include "source/common/ai/hitinfo.h"
#include "source/common/ai/missionmanager/missionmanager.h"
#include "source/common/ai/npcai/bossstates/bosskindblocks.h"
#include "source/common/ai/npcai/bossstates/npcaibossstateinfo.h"
#include "source/common/assets/gameactors/actorstatusinfo/npcstatusinfo.h"
#include "source/common/ai/tests/factoryscope.h"
#include "source/common/assets/assetfactoryobjects/item/actoritems.h"
#include "source/common/assets/assetfactoryobjects/item/simpleitems.h"
#include "source/common/core/actormanager.h"
#include "source/common/assets/level.h"
#include "source/common/core/tests/gametestworld.h"
#include "source/common/core/tests/twoscenesession.h"
#include "source/common/online/onlinesession.h"
#include "source/common/online/testing/onlinetesthook.h"

namespace {

using battletest::cCharacter;

// The tests drive a battle built by hand over a one-scene world: they call its hooks directly and
// set its fields themselves, so no battle manager starts or ends it. The member order matters. The
// factory scope is built before the world and outlives it, and the battle comes last because its
// record takes a pointer to the world's scene.
class BattleTundraTest : public testing::Test {
protected:
    cMissionManager& Missions() { return *mWorld.Scene().GetAIManager()->GetMissionManager(); }
    testsupport::tGameObjectFactoryScope mFactory;
    gametest::cGameWorld mWorld;
    cBattleTundra mBattle{tBattleRecord{&mWorld.Scene(), "Tundra", cBattleTundra::INDEX, 42}};
};

// One battle object serves both rows, so the tamed flag is written before each ending and the
// second row also shows that an earlier OnEnd does not block a later one.
TEST_F(BattleTundraTest, TheMissionsHearWhetherTheTigerWasTamed) {
    struct tCase {
        bool mTamed;
        const char* mEvent;
        int32_t mOutcome;
    };
    // The outcome in the second row is not compared, because the check below runs only for the
    // tamed row.
    const tCase cases[] = {{true, "TundraLived", cBattleInterface::OUTCOME_WON},
                           {false, "TundraDead", cBattleInterface::OUTCOME_UNDECIDED}};
    for (const tCase& c : cases) {
        SCOPED_TRACE(c.mEvent);
        mBattle.mTamed = c.mTamed;
        // No tiger registered: only taming decides; the base rule waits for a registered boss.
        if (c.mTamed) { EXPECT_EQ(mBattle.GetPlayersOutcome(), c.mOutcome); }
        // The count is read before each ending so that the difference proves exactly one event per
        // OnEnd; the hash then tells which event it was.
        const int32_t before = Missions().GetMissionEventCount();
        mBattle.OnEnd();
        EXPECT_EQ(Missions().GetMissionEventCount(), before + 1);
        EXPECT_EQ(Missions().GetLastMissionEventHash(), HashName(c.mEvent));
    }
    // Even after two OnEnd calls the battle reports no ending in progress and leaves time at
    // normal speed.
    EXPECT_FALSE(mBattle.IsEnding());
    EXPECT_FLOAT_EQ(mBattle.GetEndTimeScale(), 1.0f);
}

// Two separate things hold the meat back: an id that is already set, and the resumed flag. The
// steps switch them on one at a time so that each refusal has a single cause.
TEST_F(BattleTundraTest, TheMeatIsLaidOutOnceAndNotAfterAResume) {
    EXPECT_TRUE(mBattle.WantsMeat());
    mBattle.mMeatId = 7;
    EXPECT_FALSE(mBattle.WantsMeat()) << "made already";
    // Reset returns the id to -1, so the refusal after PrepareData can come only from the resumed
    // flag.
    mBattle.Reset();
    EXPECT_EQ(mBattle.mMeatId, -1);
    mBattle.PrepareData();  // what a resume runs
    EXPECT_TRUE(mBattle.mResumed);
    EXPECT_FALSE(mBattle.WantsMeat()) << "resumed";
    // Suspending clears the resumed flag, and with the id still at -1 the battle wants its meat
    // again.
    mBattle.OnSuspend();
    EXPECT_TRUE(mBattle.WantsMeat());
    mBattle.UnloadBattleData();
}

// After physics the tiger's block holds where its body stands and faces; a suspend makes the tiger let
// its held victim go, and one with nobody held changes nothing.
TEST_F(BattleTundraTest, TheBodyIsRecordedAndASuspendLetsTheVictimGo) {
    cCharacter definition{"boss_tundra_t1", cBattleTundra::TIGER_KIND};
    cNPCActor* tiger = battletest::SpawnNPC(mWorld, definition, 2, 2);
    ASSERT_NE(tiger, nullptr);
    // The boss slot is filled by hand in place of registration, and this has to happen before
    // TigerBlock is asked for the tiger's state.
    mBattle.mBosses[0] = {true, tActorHandle::Of(tiger), cBattleTundra::TIGER_KIND};
    cNPCAITundraStateData* block = mBattle.TigerBlock();
    ASSERT_NE(block, nullptr);
    // The body is moved and turned after the spawn, so the values expected below can reach the
    // block only through PostPhysicsUpdate reading the actor.
    tiger->SetPosition(COORD3(4.0f, 1.0f, -2.0f));
    tiger->SetHeading(0.75f);
    mBattle.PostPhysicsUpdate(1.0f / 30.0f);
    const COORD3& at = block->mPositions[cNPCAITundraStateData::PHYSICS_POSITION];
    EXPECT_FLOAT_EQ(at.x, 4.0f);
    EXPECT_FLOAT_EQ(at.z, -2.0f);
    EXPECT_FLOAT_EQ(block->mPhysicsHeading, 0.75f);
    gametest::cTestActor victim(mWorld);
    // This is a reference into the tiger's own status, so the handle written in the loop is the
    // one OnSuspend works on.
    cNPCAIBossStateInfo& info = tiger->GetNPCStatusInfo()->mBossStateInfo;
    // The resumed flag is raised again in each pass because OnSuspend clears it, which it must do
    // with a victim held and without one.
    for (bool held : {true, false}) {
        SCOPED_TRACE(held);
        info.mHeldActor = held ? tActorHandle::Of(&victim) : tActorHandle();
        mBattle.mResumed = true;
        mBattle.OnSuspend();
        EXPECT_EQ(info.mHeldActor.Get(), nullptr);
        EXPECT_FALSE(mBattle.mResumed);
    }
}

// Three conditions must hold together for a hit to be cancelled: the victim is the survivor, he is
// under AI control, and his health is low. The last three rows each break one of them.
TEST_F(BattleTundraTest, TheSurvivorIsSparedWhileHisHealthIsLow) {
    cCharacter otto{"srv_otto"};
    cCharacter other{"srv_other"};
    cNPCActor* survivor = battletest::SpawnNPC(mWorld, otto, 2, 2);
    cNPCActor* stranger = battletest::SpawnNPC(mWorld, other, 3, 2);
    ASSERT_NE(survivor, nullptr);
    ASSERT_NE(stranger, nullptr);
    struct tCase {
        const char* mWhat;
        cNPCActor* mVictim;
        float mHealth;
        int32_t mControlState;
        float mExpected;
    };
    // A hit of 25 becomes 0 at a health of exactly 100, so that value still counts as low, while
    // at 150 the full 25 stays.
    const tCase cases[] = {
        {"at 100", survivor, 100.0f, 2, 0.0f},
        {"below", survivor, 30.0f, 2, 0.0f},
        {"above", survivor, 150.0f, 2, 25.0f},
        {"not under AI control", survivor, 30.0f, 0, 25.0f},
        {"another NPC", stranger, 30.0f, 2, 25.0f},
    };
    for (const tCase& c : cases) {
        SCOPED_TRACE(c.mWhat);
        // The survivor is shared by four rows, so his control state and health are set anew each
        // time; otherwise a row would inherit them from the one before.
        c.mVictim->mControlState = c.mControlState;
        c.mVictim->GetStatusInfo().SetHealth(c.mHealth);
        // OnHit changes the damage in place, so each row needs a fresh hit that starts again from
        // 25.
        tHitInfo hit;
        hit.mVictim = c.mVictim;
        hit.mDamage = 25.0f;
        mBattle.OnHit(hit);
        EXPECT_FLOAT_EQ(hit.mDamage, c.mExpected);
    }
}

}  // namespace

namespace {

// Two machines over loopback, each with the tiger and the twins spawned: the meat is made by the host
// alone; with the silver twin beaten on both, the host decides the twins' battle won while the client
// stays undecided.
TEST(BattleSmallSession, TheHostAloneMakesTheMeatAndDecidesTheTwins) {
    using gametest::cTwoSceneSession;
    testsupport::tGameObjectFactoryScope factory;
    cTwoSceneSession session;
    constexpr int32_t HOST = cTwoSceneSession::HOST;
    constexpr int32_t CLIENT = cTwoSceneSession::CLIENT;
    // The order matters: the spawn loop picks out the silver twin by its index 1.
    cCharacter characters[] = {cCharacter("boss_tundra_t1", 3), cCharacter("boss_twinsilver", 12),
                               cCharacter("boss_twingold", 13)};
    const auto manager = [&](int32_t machine) { return session.Scene(machine).GetAIManager()->GetBattleManager(); };
    const auto tundra = [&](int32_t machine) {
        // The cast is unchecked and relies on the manager keeping the tundra battle at this index.
        return static_cast<cBattleTundra*>(manager(machine)->mBattles[cBattleTundra::INDEX]);
    };
    const auto twins = [&](int32_t machine) { return manager(machine)->mBattles[cBattleTwins::INDEX]; };
    cNPCActor* silver[2] = {};
    // The unique_ptr owns the item and the item list gets only a raw pointer, so the item is
    // declared first and is destroyed after the list.
    const std::unique_ptr<cUtilityItem> meat = testsupport::MakeItem<cUtilityItem>(cBattleTundra::MEAT_NAME);
    testsupport::cBorrowedItems items;
    items.AddTopLevel(meat.get());
    cItemManager::SetInstance(&items);
    SetActiveOnlineUser(tOnlineUser{true, true, 1});
    // The host goes first and the session is pumped after each machine, so a pump has already run
    // between the host's start of the battle and the client's.
    for (int32_t machine : {HOST, CLIENT}) {
        session.As(machine, [&] {
            cScene& scene = session.Scene(machine);
            scene.GetAIManager()->GetLevel()->SetLevel(47, 0, 0, 0, 0);
            for (int32_t i = 0; i < 3; ++i) {
                tSpawnNPCRequest request;
                request.mCharacter = &characters[i];
                // Both machines ask for the same slots, 2, 3 and 4, for the same three characters.
                request.mRequestedSlot = 2 + i;
                cNPCActor* actor = scene.GetActorManager()->SpawnNPC(request);
                ASSERT_NE(actor, nullptr);
                actor->mControlState = 2;
                actor->GetStatusInfo().SetHealth(100.0f);
                if (i == 1) silver[machine] = actor;
            }
            manager(machine)->StartBattle(cBattleTundra::INDEX, 1);
        });
        session.Pump();
    }
    // An id of 0 or more means this battle made the meat itself; -1 is the value Reset gives.
    EXPECT_GE(tundra(HOST)->mMeatId, 0) << "the host lays out the meat";
    EXPECT_EQ(tundra(CLIENT)->mMeatId, -1) << "the client makes none of its own";
    // The prop is looked up by its name because the client's battle has no id for it, although the
    // prop does exist in its scene.
    const auto meats = [&](int32_t machine) {
        const cEnvironmentManager* environment = session.Scene(machine).GetAIManager()->GetEnvironmentManager();
        return environment->FindPropByName(HashName(cBattleTundra::MEAT_NAME)) != nullptr;
    };
    EXPECT_TRUE(meats(HOST));
    EXPECT_TRUE(meats(CLIENT)) << "the client sees the host's";
    for (int32_t machine : {HOST, CLIENT}) {
        session.As(machine, [&] {
            // On each machine the tundra battle ends before the twins' battle starts. The silver
            // twin's health drops to 0 on both, so the client's undecided answer below cannot come
            // from a twin still standing there.
            manager(machine)->EndBattleByIndex(cBattleTundra::INDEX);
            manager(machine)->StartBattle(cBattleTwins::INDEX, 1);
            silver[machine]->GetStatusInfo().SetHealth(0.0f);
        });
    }
    session.As(HOST, [&] { EXPECT_EQ(twins(HOST)->GetPlayersOutcome(), cBattleInterface::OUTCOME_WON); });
    session.As(CLIENT, [&] { EXPECT_EQ(twins(CLIENT)->GetPlayersOutcome(), cBattleInterface::OUTCOME_UNDECIDED); });
    // The battles are ended while the session, the item list and the online user are still in
    // place.
    for (int32_t machine : {HOST, CLIENT})
        session.As(machine, [&] { manager(machine)->EndBattleByIndex(cBattleTwins::INDEX); });
    // The online user and the item manager instance are global and the item list is a local, so
    // both are put back before the test returns.
    SetActiveOnlineUser(tOnlineUser{});
    cItemManager::SetInstance(nullptr);
}

}  // namespace
