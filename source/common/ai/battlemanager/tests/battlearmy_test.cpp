// The army battle: the gunship's orbit wraps into [-pi, pi) and faces along its circle, a gunner sits at
// his offset on his helicopter, and the battle is won once the local player stands within the goal
// node's radius, whatever the helicopters' state.
#include "source/common/ai/battlemanager/battlearmy.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "source/common/ai/battlemanager/tests/battlecharacters.h"
#include "source/common/ai/environmentmanager/dynamicprop.h"
#include "source/common/ai/npcai/bossstates/bosskindblocks.h"
#include "source/common/ai/npcai/bossstates/npcaibossstateinfo.h"
#include "source/common/ai/tests/factoryscope.h"
#include "source/common/assets/gameactors/actorstatusinfo/npcstatusinfo.h"
#include "source/common/assets/levelobjectmanagers.h"
#include "source/common/assets/worldobjects.h"
#include "source/common/assets/tests/testfamily.h"
#include "source/common/core/scene.h"
#include "source/common/core/tests/gametestworld.h"

namespace {

void ExpectNear(const COORD3& got, const COORD3& want) {
    EXPECT_NEAR(got.x, want.x, 1e-3f);
    EXPECT_NEAR(got.y, want.y, 1e-3f);
    EXPECT_NEAR(got.z, want.z, 1e-3f);
}

TEST(BattleArmyTest, TheGunshipCirclesWrappedAndTheGunnersSitAtTheirOffset) {
    struct tCase {
        float mAngle;
        float mDt;
        float mExpected;
    };
    const tCase cases[] = {
        {0.0f, 1.0f, 0.261799f},
        {0.0f, 0.0f, 0.0f},
        {3.0f, 1.0f, 3.261799f - 6.2831855f},       // past pi wraps to the negative side
        {-3.14159265f, 0.0f, -3.14159265f},          // -pi is kept
        {3.14159265f, 0.0f, -3.14159265f},           // pi itself reads as -pi
        {0.0f, 48.0f, 0.0f},                         // two whole turns
        {NAN, 1.0f, 0.0f},                           // a broken angle starts over
    };
    for (const tCase& c : cases) {
        SCOPED_TRACE(c.mAngle);
        const float next = cBattleArmy::AdvanceOrbit(c.mAngle, c.mDt);
        EXPECT_GE(next, -3.14159265f);
        EXPECT_LT(next, 3.14159265f);
        EXPECT_NEAR(next, c.mExpected, 1e-3f);
    }
    ExpectNear(cBattleArmy::OrbitPosition(0.0f), COORD3(-103.0f, 60.0f, -35.0f));
    ExpectNear(cBattleArmy::OrbitPosition(1.5707964f), COORD3(47.0f, 60.0f, -185.0f));
    EXPECT_NEAR(cBattleArmy::OrbitHeading(1.5707964f), 0.0f, 1e-6f) << "along the circle";
    ExpectNear(cBattleArmy::GunnerSeat(COORD3(10.0f, 5.0f, 20.0f), 0.0f), COORD3(10.1f, 3.75f, 20.4f));
    // A quarter turn takes the helicopter's forward to +x and its right to -z.
    ExpectNear(cBattleArmy::GunnerSeat(COORD3(10.0f, 5.0f, 20.0f), 1.5707964f), COORD3(10.4f, 3.75f, 19.9f));
}

class BattleArmyGoalTest : public testing::Test {
protected:
    void TearDown() override { mBattle.UnloadBattleData(); }
    testfamily::cFamilyFixture mFamily;
    gametest::cGameWorld mWorld;
    cBattleArmy mBattle{tBattleRecord{&mWorld.Scene(), "Army", cBattleArmy::INDEX, 42}};
};

TEST_F(BattleArmyGoalTest, ReachingTheGoalNodeWinsWithoutAnyHelicopter) {
    const std::string text = R"(
        cBossNode Route { Boss = "boss_army_1" Type = 3 Location = "0,0,0" }
        cBossNode Goal { Boss = "boss_army_1" Type = 5 Location = "20,0,0" Radius = 4 }
    )";
    const char* cursor = text.c_str();
    ASSERT_TRUE(mWorld.Scene().GetBattleAssetManager()->ParseFile(text.c_str(), &cursor, nullptr, 0, "army.txt"));
    mBattle.LoadBattleData("data/datafile/battles/absent.txt");
    mBattle.RegisterBosses();
    EXPECT_EQ(mBattle.mGoalNode, 1) << "the node's index in the loaded list";
    EXPECT_FALSE(mBattle.CheckRegistration()) << "the gunners and their props are not there";
    cPlayerActor* player = mWorld.ActivePlayer(0);
    struct tStep {
        COORD3 mPosition;
        bool mReached;
    };
    const tStep steps[] = {{{0.0f, 0.0f, 0.0f}, false}, {{15.9f, 0.0f, 0.0f}, false}, {{16.0f, 0.0f, 0.0f}, true},
                           {{0.0f, 0.0f, 0.0f}, true}};
    for (const tStep& step : steps) {
        player->SetPosition(step.mPosition);
        mBattle.UpdateBattle(0.1f);
        EXPECT_EQ(mBattle.mReached, step.mReached) << step.mPosition.x;
        EXPECT_EQ(mBattle.GetPlayersOutcome(),
                  step.mReached ? cBattleInterface::OUTCOME_WON : cBattleInterface::OUTCOME_UNDECIDED);
    }
    EXPECT_FLOAT_EQ(mBattle.GetEndTimeScale(), 1.0f);
    mBattle.Reset();
    EXPECT_FALSE(mBattle.mReached);
    EXPECT_EQ(mBattle.mGoalNode, -1);
}

// The host hands each gunner his index and the first three route nodes; a gunner without his block
// is passed over.
TEST_F(BattleArmyGoalTest, EachGunnerGetsHisIndexAndTheRouteNodes) {
    testsupport::tGameObjectFactoryScope factory;
    const std::string text = R"(
        cBossNode A { Boss = "boss_army_1" Type = 3 Location = "0,0,0" }
        cBossNode Goal { Boss = "boss_army_1" Type = 5 Location = "20,0,0" Radius = 4 }
        cBossNode B { Boss = "boss_army_1" Type = 3 Location = "1,0,0" }
        cBossNode C { Boss = "boss_army_1" Type = 3 Location = "2,0,0" }
        cBossNode D { Boss = "boss_army_1" Type = 3 Location = "3,0,0" }
    )";
    const char* cursor = text.c_str();
    ASSERT_TRUE(mWorld.Scene().GetBattleAssetManager()->ParseFile(text.c_str(), &cursor, nullptr, 0, "army.txt"));
    mBattle.LoadBattleData("data/datafile/battles/absent.txt");
    battletest::cCharacter definitions[2] = {battletest::cCharacter{"boss_army_helicopter_1", 22},
                                             battletest::cCharacter{"boss_army_helicopter_2", 23}};
    cNPCAIArmyStateData* blocks[2] = {};
    for (int32_t i = 0; i < 2; ++i) {
        cNPCActor* gunner = battletest::SpawnNPC(mWorld, definitions[i], 2 + i, 2);
        ASSERT_NE(gunner, nullptr);
        mBattle.mBosses[i] = {true, tActorHandle::Of(gunner), 22 + i};
        blocks[i] = mBattle.GunnerBlock(i);
        ASSERT_NE(blocks[i], nullptr) << i;
    }
    mBattle.OnReadyHost();
    for (int32_t i = 0; i < 2; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(blocks[i]->mGunnerIndex, i);
        EXPECT_EQ(blocks[i]->mRouteNodeCount, 3) << "three at most";
        const int32_t expected[3] = {0, 2, 3};  // the list indices of A, B and C
        for (int32_t n = 0; n < 3; ++n) EXPECT_EQ(blocks[i]->mRouteNodes[n], expected[n]) << n;
    }
    EXPECT_EQ(mBattle.GunnerBlock(2), nullptr) << "no third gunner";
}

// Each minigun in the world is drawn as its name and a barrel line; a missing one is not. Registration
// leaves them visible, so the world's prop pass renders them.
TEST(BattleArmyTest, TheMinigunsInTheWorldAreDrawn) {
    class cRecorder : public cZoneDebugDrawer {
    public:
        void DrawLine(const COORD3& from, const COORD3& to, uint32_t) override { mLines.push_back({from, to}); }
        void DrawText(const COORD3&, const char* text, uint32_t) override { mTexts.emplace_back(text); }
        std::vector<std::pair<COORD3, COORD3>> mLines;
        std::vector<std::string> mTexts;
    };
    testsupport::tGameObjectFactoryScope factory;
    gametest::cGameWorld world;
    cBattleArmy battle{tBattleRecord{&world.Scene(), "Army", cBattleArmy::INDEX, 42}};
    cRecorder none;
    EXPECT_EQ(battle.DrawMiniguns(none), 0);
    cDynamicProp* first = world.MakeProp("HelicopterMiniGun1");
    cDynamicProp* third = world.MakeProp("HelicopterMiniGun3");
    ASSERT_NE(first, nullptr);
    ASSERT_NE(third, nullptr);
    first->SetPosition(COORD3(5.0f, 2.0f, 1.0f));
    battle.RegisterBosses();
    EXPECT_EQ(battle.GetWeapon(cBattleArmy::WEAPON_FIRST_MINIGUN), first);
    EXPECT_FALSE(first->IsHidden());
    EXPECT_FALSE(third->IsHidden());
    cRecorder two;
    EXPECT_EQ(battle.DrawMiniguns(two), 2);
    ASSERT_EQ(two.mLines.size(), 2u);
    EXPECT_EQ(two.mTexts, (std::vector<std::string>{"HelicopterMiniGun1", "HelicopterMiniGun3"}));
    ExpectNear(two.mLines[0].first, COORD3(5.0f, 2.0f, 1.0f));
    EXPECT_NEAR((two.mLines[0].second - two.mLines[0].first).Length(), cBattleArmy::MINIGUN_BARREL_LENGTH, 1e-4f);
}

// Registration holds until every gunner and prop is there and each gunner's AI has taken him over: a
// gunner found before that has no block for the set-up at ready.
TEST(BattleArmyTest, RegistrationWaitsForEveryGunnersKind) {
    testsupport::tGameObjectFactoryScope factory;
    gametest::cGameWorld world;
    cBattleArmy battle{tBattleRecord{&world.Scene(), "Army", cBattleArmy::INDEX, 42}};
    for (const char* name : cBattleArmy::WEAPON_NAMES) ASSERT_NE(world.MakeProp(name), nullptr) << name;
    battletest::cCharacter definition{"boss_army_helicopter_1", 22};
    cNPCActor* gunner = battletest::SpawnNPC(world, definition, 2, 2);
    ASSERT_NE(gunner, nullptr);
    battle.RegisterBosses();
    struct tCase {
        const char* mWhat;
        int32_t mKinds[3];  // -1: slot unused
        bool mRegistered;
    };
    const tCase cases[] = {
        {"a slot unused", {22, 22, -1}, false},
        {"a gunner not yet taken over", {22, tBattleBossSlot::KIND_NONE, 22}, false},
        {"all three taken over", {22, 23, 24}, true},
    };
    for (const tCase& c : cases) {
        SCOPED_TRACE(c.mWhat);
        for (int32_t i = 0; i < 3; ++i)
            battle.mBosses[i] = c.mKinds[i] < 0 ? tBattleBossSlot()
                                                : tBattleBossSlot{true, tActorHandle::Of(gunner), c.mKinds[i]};
        EXPECT_EQ(battle.CheckRegistration(), c.mRegistered);
    }
}

}  // namespace
