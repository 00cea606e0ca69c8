// The wheelbarrow in a started game scene over a fixture arena: four gates, a scoring area that is the
// half x > 0, and zombies the tests place by index. The fixture's pusher shows the load it is given.
#include <gtest/gtest.h>

#include <map>
#include <utility>
#include <vector>

#include "source/common/ai/aimanager.h"
#include "source/common/ai/gameservices/tests/minigametestsupport.h"
#include "source/common/ai/minigamemanager/minigamemanager.h"
#include "source/common/ai/minigamemanager/minigamewheelbarrow.h"
#include "source/common/core/config.h"
#include "source/common/core/controller.h"
#include "source/common/core/tests/gametestworld.h"
#include "source/common/core/tests/twoscenesession.h"
#include "source/common/storage/gamedata.h"
#include "source/common/storage/playerdatatracker.h"

namespace {

using cWheelbarrow = cMiniGameWheelbarrow;
constexpr float STEP = 0.05f;

class cFixtureWheelbarrow : public cWheelbarrowWorld {
public:
    void CreateZombies(cScene*, const char* warehouse, int32_t count) override {
        mWarehouse = warehouse;
        mPopulation = count;
    }
    bool IsSlotEmptyOnHost(cScene*, int32_t player) override { return player >= mHeldSlots; }
    void RemoveWheelbarrow(cScene*, const char* name) override { mRemoved.push_back(name); }
    int32_t FindGate(cScene*, const char* name) override {
        mGateNames.push_back(name);
        return static_cast<int32_t>(mGateNames.size()) - 1;
    }
    void SetGateRotation(cScene*, int32_t gate, const QUAT& rotation) override { mGateRotations[gate] = rotation; }
    void FinishGate(cScene*, int32_t gate) override { ++mGatesFinished[gate]; }
    int32_t FindScoringArea(cScene*, const char*) override { return 7; }
    bool InScoringArea(cScene*, int32_t area, const COORD3& point) override { return area == 7 && point.x > 0.0f; }
    void SpawnEffect(cScene*, int32_t effect, const COORD3& position) override { mEffects.push_back({effect, position}); }
    bool SeatLocalPlayer(cScene*, const char* name) override {
        mSeated = name;
        return true;
    }
    bool GetLoad(cScene*, cGameActor*, tLoad* load) override {
        if (mLoad.mCount == 0) return false;
        *load = mLoad;
        return true;
    }
    bool FacesForward(const cGameActor*) override { return mForward; }
    eZombie GetZombie(cScene* scene, int32_t zombie, COORD3* position) override {
        if (mBurning[scene].count(zombie) != 0) return ZOMBIE_BURNING;
        *position = mPositions.count(zombie) != 0 ? mPositions[zombie] : COORD3(-5.0f, 0.0f, 0.0f);
        return ZOMBIE_READY;
    }
    void SetOnFire(cScene* scene, int32_t zombie, float value) override {
        mBurning[scene][zombie] = value;
    }
    void CountBurn(cScene*, int32_t player) override { ++mBurnCounts[player & 3]; }
    bool LocalPlayerBoosts(cScene*) override { return mInBoostState; }
    bool LocalPushesBoostingWheelbarrow(cScene*) override { return mBoostingCart; }

    // A load of the pusher's zombies first, first.
    void Load(int32_t pusher, std::vector<int32_t> zombies) {
        mLoad = tLoad{};
        mLoad.mPusher = pusher;
        mLoad.mCount = static_cast<int32_t>(zombies.size());
        for (size_t j = 0; j < zombies.size() && j < MAX_LOAD; ++j) mLoad.mZombies[j] = zombies[j];
    }
    void Inside(int32_t zombie) { mPositions[zombie] = COORD3(5.0f, 0.0f, 0.0f); }

    const char* mWarehouse = "";
    int32_t mPopulation = 0;
    int32_t mHeldSlots = 4;
    std::vector<std::string> mRemoved;
    std::vector<std::string> mGateNames;
    std::map<int32_t, QUAT> mGateRotations;
    std::map<int32_t, int32_t> mGatesFinished;
    std::vector<std::pair<int32_t, COORD3>> mEffects;
    std::string mSeated;
    tLoad mLoad;
    bool mForward = false;
    std::map<int32_t, COORD3> mPositions;
    std::map<cScene*, std::map<int32_t, float>> mBurning;
    int32_t mBurnCounts[4] = {};
    bool mInBoostState = false;
    bool mBoostingCart = false;
};

class WheelbarrowArena : public ::testing::Test {
protected:
    WheelbarrowArena() {
        mGameWorld = GetWheelbarrowWorld();
        SetWheelbarrowWorld(&mArena);
        gConfig.zombie_attack_disabled = 0;
        mMiniGames = mWorld.Scene().GetAIManager()->GetMiniGameManager();
        mGame = minigametest::Start<cWheelbarrow>(mWorld.Scene(), cWheelbarrow::TYPE);
    }
    ~WheelbarrowArena() override { SetWheelbarrowWorld(mGameWorld); }
    cGameActor* Local() { return mWorld.Scene().GetPlayer(mWorld.Scene().GetLocalUserPlayer()); }
    // The pusher reports his load each frame, as the player logic's update does.
    void Frames(int32_t count, bool pushing = true) {
        for (int32_t n = 0; n < count; ++n) {
            if (pushing) mGame->OnActorUpdate(Local(), 0);
            mGame->UpdateFrame(STEP);
        }
    }

    minigametest::cGlobals mGlobals;
    cFixtureWheelbarrow mArena;
    gametest::cGameWorld mWorld;
    cMiniGameManager* mMiniGames = nullptr;
    cWheelbarrow* mGame = nullptr;
    cWheelbarrowWorld* mGameWorld = nullptr;
};

TEST(WheelbarrowRules, AStepPays200AZombiePlusTheBonusOfItsCountAndNothingOutsideTheTable) {
    const struct {
        int32_t count, bonus, points;
    } cases[] = {{-1, 0, 0},  {0, 0, 0},     {1, 0, 200},   {2, 100, 500},  {3, 200, 800}, {4, 300, 1100},
                 {5, 400, 1400}, {6, 600, 1800}, {7, 800, 2200}, {8, 1000, 2600}, {9, 0, 0},     {1000, 0, 0}};
    for (const auto& c : cases) {
        EXPECT_EQ(cWheelbarrow::GetBonus(c.count), c.bonus) << c.count;
        EXPECT_EQ(cWheelbarrow::GetPointsForZombies(c.count), c.points) << c.count;
    }
}

TEST_F(WheelbarrowArena, SetupAsksForItsZombiesFindsTheGatesLightsTheFireRowAndHoldsTheZombiesBack) {
    ASSERT_NE(mGame, nullptr);
    EXPECT_STREQ(mArena.mWarehouse, "Headache_warehouse");
    EXPECT_EQ(mArena.mPopulation, 150);
    EXPECT_EQ(cGameData::Instance()->GetTracker()->GetMinigameValue(), 1);
    EXPECT_EQ(mArena.mGateNames, (std::vector<std::string>{"gate_Red", "gate_Blue", "gate_Green", "gate_Yellow"}));
    EXPECT_TRUE(mArena.mRemoved.empty());
    EXPECT_EQ(mArena.mSeated, "wheelbarrow_Red");
    ASSERT_EQ(mArena.mEffects.size(), 10u);
    EXPECT_EQ(mArena.mEffects[0].first, 177);
    EXPECT_FLOAT_EQ(mArena.mEffects[0].second.x, -8.25f);
    EXPECT_FLOAT_EQ(mArena.mEffects[9].second.x, 7.95f);
    EXPECT_FLOAT_EQ(mArena.mEffects[9].second.y, -2.5f);
    EXPECT_FLOAT_EQ(mArena.mEffects[9].second.z, 17.0f);
    EXPECT_EQ(gConfig.zombie_attack_disabled, 1);
    // The gates swing open in a quarter second, each told once to end its move.
    Frames(2, false);
    EXPECT_TRUE(mArena.mGatesFinished.empty());
    Frames(4, false);
    for (int32_t gate = 0; gate < 4; ++gate) {
        EXPECT_EQ(mArena.mGatesFinished[gate], 1) << gate;
        const QUAT& q = mArena.mGateRotations[gate];
        EXPECT_NEAR(q.y, 0.643f, 1e-3f);
        EXPECT_NEAR(q.z, 0.766f, 1e-3f);
    }
    for (int32_t n = 0; n < 20; ++n) {
        const int32_t body = mGame->PickZombieBodyType();
        EXPECT_TRUE(body == 2 || body == 15) << body;
    }
    // The setting comes back at the finish.
    mGame->Finish();
    EXPECT_EQ(gConfig.zombie_attack_disabled, 0);
}

TEST_F(WheelbarrowArena, AHostWithoutAPeerInASlotTakesThatSlotsWheelbarrowAway) {
    mMiniGames->OnLevelReset();
    mArena.mHeldSlots = 2;
    mMiniGames->StartMiniGame(cWheelbarrow::TYPE);
    EXPECT_EQ(mArena.mRemoved, (std::vector<std::string>{"wheelbarrow_Green", "wheelbarrow_Yellow"}));
    EXPECT_EQ(mGame->GetState(), cMiniGameInterface::STATE_BEGUN) << "the set-up leaves the game begun";
}

TEST_F(WheelbarrowArena, ABatchBurnsFromHalfASecondToTwoAndPaysByTheCountBurnedInOneStep) {
    const struct {
        const char* name;
        bool oneAtATime;  // the zombies reach the area one per burning step
        int32_t points;
    } cases[] = {{"all in one step", false, 1100}, {"one per step", true, 800}};
    for (const auto& c : cases) {
        mArena.mBurning.clear();
        mArena.mPositions.clear();
        const int32_t before = mGame->GetScore(0);
        const int32_t first = c.oneAtATime ? 20 : 10;
        mArena.Load(0, {first, first + 1, first + 2, first + 3});
        if (!c.oneAtATime)
            for (int32_t j = 0; j < 4; ++j) mArena.Inside(first + j);
        // Nothing burns until the batch is half a second old.
        Frames(9);
        EXPECT_TRUE(mArena.mBurning[&mWorld.Scene()].empty()) << c.name;
        Frames(2);
        for (int32_t j = 0; j < 4; ++j) {
            if (c.oneAtATime) mArena.Inside(first + j);
            Frames(1);
        }
        EXPECT_EQ(mArena.mBurning[&mWorld.Scene()].size(), 4u) << c.name;
        EXPECT_FLOAT_EQ(mArena.mBurning[&mWorld.Scene()][first], 10.0f);
        EXPECT_EQ(mGame->GetScore(0) - before, c.points) << c.name;
        EXPECT_TRUE(mGame->HasScored());
        // Burning zombies score once; past two seconds the batch is cleared and armed again.
        Frames(30, false);
        EXPECT_EQ(mGame->GetScore(0) - before, c.points) << c.name;
        EXPECT_EQ(mGame->GetBatch(0).mActive, 0) << c.name;
        EXPECT_EQ(mGame->GetBatch(0).mZombies[0], -1) << c.name;
    }
    EXPECT_EQ(mArena.mBurnCounts[0], 8);
}

TEST_F(WheelbarrowArena, OnlyTheBurnersMachineScoresAndALoadWithoutAPlayerPusherArmsNothing) {
    // Another player's load burns here but scores on his own machine.
    mArena.Load(2, {30, 31});
    mArena.Inside(30);
    mArena.Inside(31);
    Frames(12);
    EXPECT_EQ(mArena.mBurning[&mWorld.Scene()].size(), 2u);
    EXPECT_EQ(mArena.mBurnCounts[2], 2);
    EXPECT_EQ(mGame->GetScore(2), 0);
    EXPECT_FALSE(mGame->HasScored());
    // A load whose pusher is no player arms no batch.
    mArena.Load(-1, {40});
    Frames(3);
    EXPECT_EQ(mGame->GetBatch(0).mActive, 0);
    EXPECT_TRUE(mGame->IsZombieNotCarried(40));
    // A count beyond the batch's slots records its eight.
    mArena.Load(0, {50, 51, 52, 53, 54, 55, 56, 57});
    mArena.mLoad.mCount = 12;
    Frames(1);
    EXPECT_EQ(mGame->GetBatch(0).mZombies[7], 57);
}

TEST_F(WheelbarrowArena, ACarriedZombieStaysCarriedForAFifthOfASecondAndAForwardPushTipsForNineTenths) {
    mArena.Load(0, {60});
    mArena.mForward = true;
    Frames(1);
    EXPECT_FALSE(mGame->IsZombieNotCarried(60));
    EXPECT_TRUE(mGame->IsZombieNotCarried(61));
    EXPECT_TRUE(mGame->IsTipping());
    mArena.mLoad = cWheelbarrowWorld::tLoad{};
    Frames(2);
    EXPECT_FALSE(mGame->IsZombieNotCarried(60)) << "0.15 s after it was seen";
    Frames(2);
    EXPECT_TRUE(mGame->IsZombieNotCarried(60)) << "0.25 s after it was seen";
    Frames(12);
    EXPECT_TRUE(mGame->IsTipping());
    Frames(2);
    EXPECT_FALSE(mGame->IsTipping());
    // A pusher facing away carries without tipping; a full list takes no more zombies.
    mArena.mForward = false;
    mArena.Load(0, {70, 71, 72, 73, 74, 75, 76, 77});
    for (int32_t n = 0; n < 5; ++n) mGame->OnActorUpdate(Local(), 0);
    EXPECT_FALSE(mGame->IsTipping());
    mArena.Load(0, {80});
    mGame->OnActorUpdate(Local(), 0);
    EXPECT_TRUE(mGame->IsZombieNotCarried(80));
    EXPECT_FALSE(mGame->IsZombieNotCarried(77));
}

TEST_F(WheelbarrowArena, TheBoostMeterDrainsInTwoSecondsRefillsInFourAfterASecondAndCarriesOver) {
    const auto frames = [&](float seconds) { Frames(static_cast<int32_t>(seconds / STEP + 0.5f), false); };
    // A boost starts above 0.3; a running one goes on while the meter is not empty.
    const struct {
        float meter;
        bool running;
        bool can;
    } cases[] = {{0.0f, false, false}, {0.3f, false, false}, {0.31f, false, true}, {1.0f, false, true},
                 {0.0f, true, false},  {0.05f, true, true},  {0.3f, true, true}};
    for (const auto& c : cases) {
        mGame->mBoostMeter = c.meter;
        mArena.mBoostingCart = c.running;
        EXPECT_EQ(mGame->CanBoost(), c.can) << c.meter << " " << c.running;
    }
    mArena.mBoostingCart = false;
    // The meter starts empty in the first game and fills at a quarter a second.
    mMiniGames->OnLevelReset();
    mGame->mBoostMeter = 0.0f;
    mMiniGames->StartMiniGame(cWheelbarrow::TYPE);
    mGame->StartPlay();
    frames(3.9f);
    EXPECT_LT(mGame->GetBoostMeter(), 1.0f);
    frames(0.2f);
    EXPECT_FLOAT_EQ(mGame->GetBoostMeter(), 1.0f);
    // Boosting outside the boost state keeps the meter; in it the meter drains in two seconds.
    mGame->StartBoost();
    mArena.mBoostingCart = true;
    frames(0.5f);
    EXPECT_FLOAT_EQ(mGame->GetBoostMeter(), 1.0f);
    mArena.mInBoostState = true;
    frames(1.9f);
    EXPECT_NEAR(mGame->GetBoostMeter(), 0.05f, 1e-4f);
    EXPECT_TRUE(mGame->CanBoost()) << "a running boost goes on below 0.3";
    frames(0.2f);
    EXPECT_FLOAT_EQ(mGame->GetBoostMeter(), 0.0f);
    EXPECT_FALSE(mGame->CanBoost());
    // Let go: a second's pause, then the refill.
    mGame->StopBoost();
    mArena.mBoostingCart = mArena.mInBoostState = false;
    frames(0.9f);
    EXPECT_FLOAT_EQ(mGame->GetBoostMeter(), 0.0f);
    frames(2.1f);
    EXPECT_NEAR(mGame->GetBoostMeter(), 0.5f, 0.013f);
    // The next game starts with the meter where this one left it.
    const float left = mGame->GetBoostMeter();
    mMiniGames->OnLevelReset();
    mMiniGames->StartMiniGame(cWheelbarrow::TYPE);
    EXPECT_FLOAT_EQ(mGame->GetBoostMeter(), left);
    EXPECT_EQ(mGame->IsBoosting(), false);
}

// Two machines over loopback: the client's player's load burns on both machines, but only the client
// adds its points; the host learns them through the client's points change.
TEST(WheelbarrowSession, ALoadBurnedByOnePlayersMachineScoresThereOnly) {
    minigametest::cGlobals globals;
    cFixtureWheelbarrow arena;
    cWheelbarrowWorld* gameWorld = GetWheelbarrowWorld();
    {
        gametest::cTwoSceneSession session;
        gameWorld = GetWheelbarrowWorld();
        SetWheelbarrowWorld(&arena);
        cWheelbarrow* games[2] = {};
        for (int32_t machine : {0, 1})
            session.As(machine, [&] { games[machine] = minigametest::Start<cWheelbarrow>(session.Scene(machine), cWheelbarrow::TYPE); });
        ASSERT_TRUE(games[0] != nullptr && games[1] != nullptr);
        arena.Load(1, {90, 91, 92, 93});
        for (int32_t j = 0; j < 4; ++j) arena.Inside(90 + j);
        cGameActor* pusher = session.Scene(1).GetPlayer(1);
        ASSERT_NE(pusher, nullptr);
        // Both machines see the client's pusher; the points wait a second before they travel.
        for (int32_t n = 0; n < 40; ++n) {
            for (int32_t machine : {0, 1})
                session.As(machine, [&] {
                    games[machine]->OnActorUpdate(pusher, 0);
                    games[machine]->UpdateFrame(STEP);
                });
            session.Pump();
        }
        for (int32_t machine : {0, 1}) {
            EXPECT_EQ(arena.mBurning[&session.Scene(machine)].size(), 4u) << machine;
            EXPECT_EQ(games[machine]->GetScore(1), 1100) << machine;
            EXPECT_EQ(games[machine]->GetScore(0), 0) << machine;
        }
        EXPECT_TRUE(games[1]->HasScored());
        EXPECT_FALSE(games[0]->HasScored());
    }
    SetWheelbarrowWorld(gameWorld);
}

}  // namespace
