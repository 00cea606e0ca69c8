// The automated game-show player's target choice on minigame doubles, with the performance counter in
// the test's hands: random(n), the living test, each minigame's target point and zombie, the lawnmower
// route, the tank corners and stuck time, the pike's draws, the dispensers found by name, and the
// update's running test.
#include "source/common/ai/minigamemanager/tests/recordingminigame.h"
#include "source/common/ai/playerai/playeraiautokxrplayer.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <set>
#include <utility>
#include <vector>

#include "library/physicslib/common/physicslib.h"
#include "library/physicslib/common/physicsobject.h"
#include "platform/kernel/kernel.h"
#include "platform/physics/physics.h"
#include "source/common/ai/aimanager.h"
#include "source/common/ai/environmentmanager/dynamicprop.h"
#include "source/common/ai/environmentmanager/environmentmanager.h"
#include "source/common/ai/environmentmanager/tests/testprops.h"
#include "source/common/ai/environmentmanager/vehicle.h"
#include "source/common/ai/minigamemanager/minigamemanager.h"
#include "source/common/ai/playerai/playerai.h"
#include "source/common/flow/flow.h"
#include "source/common/ai/tests/lonezombie.h"
#include "source/common/assets/gameactors/humanactor.h"
#include "source/common/core/config.h"
#include "source/common/core/scene.h"
#include "source/common/core/tests/gametestworld.h"

namespace {

// The counter reads the value, then steps it, so a run of draws can be laid out.
int64_t gTicks = 0;
int64_t gTickStep = 0;
int32_t gReads = 0;
int64_t TestCounter() {
    ++gReads;
    const int64_t now = gTicks;
    gTicks += gTickStep;
    return now;
}

// The game-show player with its zombies, held prop, vehicle, rays and inventory in the test's hands;
// the minigame, the players and the dispensers are the scene's own.
class cTestKXRPlayer : public cPlayerAIAutoKXRPlayer {
public:
    using cPlayerAIAutoKXRPlayer::cPlayerAIAutoKXRPlayer;

    std::vector<cZombieInfo*> mZombies;
    std::vector<int32_t> mPools;
    std::set<const cZombieInfo*> mHolding;
    std::set<const cZombieInfo*> mBlocked;
    std::vector<std::pair<COORD3, COORD3>> mLines;
    cDynamicProp* mHeld = nullptr;
    cVehicle* mVehicle = nullptr;
    COORD3 mVehiclePosition{0.0f, 0.0f, 0.0f};
    int32_t mInventory = -1;
    float mFrameTime = 1.0f;
    mutable std::vector<int32_t> mAskedPlayers;

protected:
    cGameActor* PlayerOfIndex(int32_t index) const override {
        mAskedPlayers.push_back(index);
        return cPlayerAIAutoKXRPlayer::PlayerOfIndex(index);
    }
    float FrameTime() const override { return mFrameTime; }
    int32_t ZombieCount() const override { return static_cast<int32_t>(mZombies.size()); }
    cZombieInfo* ZombieAt(int32_t index) const override {
        return index >= 0 && index < ZombieCount() ? mZombies[index] : nullptr;
    }
    int32_t PoolOfZombie(int32_t index) const override {
        return index >= 0 && index < static_cast<int32_t>(mPools.size()) ? mPools[index] : 0;
    }
    const cDynamicProp* ZombieHeldProp(const cZombieInfo& zombie) const override {
        return mHolding.count(&zombie) != 0 ? mHeld : nullptr;
    }
    bool IsWayClear(const COORD3& from, const COORD3& to) const override {
        const_cast<cTestKXRPlayer*>(this)->mLines.emplace_back(from, to);
        for (const cZombieInfo* zombie : mBlocked)
            if (zombie->GetPosition().x == to.x && zombie->GetPosition().z == to.z) return false;
        return true;
    }
    bool IsRayClearToZombie(const COORD3& from, const COORD3& to, const cZombieInfo& zombie) const override {
        const_cast<cTestKXRPlayer*>(this)->mLines.emplace_back(from, to);
        return mBlocked.count(&zombie) == 0;
    }
    cDynamicProp* HeldProp(const cGameActor&) const override { return mHeld; }
    int32_t InventoryCount(const cGameActor&) const override { return mInventory; }
    cVehicle* RiddenVehicle(const cGameActor&) const override { return mVehicle; }
    COORD3 VehiclePosition(const cVehicle&) const override { return mVehiclePosition; }
};

class AutoKXRPlayerTest : public ::testing::Test {
protected:
    AutoKXRPlayerTest() {
        kernel::SetPerformanceCounterSource(TestCounter);
        SetTicks(0);
        mPlayer = mWorld.ActivePlayer(0);
        mPlayer->SetPosition(COORD3(0.0f, 0.0f, 0.0f));
        mOther = mWorld.ActivePlayer(1);
        mOther->SetPosition(COORD3(30.0f, 0.0f, 40.0f));
        gConfig.enable_kxr_soak_test = 1;
        mKXR.Reset();
        mHeldProp = mWorld.MakeProp("Bat");
    }
    ~AutoKXRPlayerTest() override {
        if (mVehicleProp != nullptr) mVehicleProp->SetExtension(nullptr);
        Manager().SetMiniGame(mType, nullptr);
        kernel::SetPerformanceCounterSource(nullptr);
    }

    static void SetTicks(int64_t ticks, int64_t step = 0) {
        gTicks = ticks;
        gTickStep = step;
        gReads = 0;
    }
    cMiniGameManager& Manager() { return *mWorld.Scene().GetAIManager()->GetMiniGameManager(); }
    cEnvironmentManager& Environment() { return *mWorld.Scene().GetAIManager()->GetEnvironmentManager(); }
    // The minigame of the type becomes the current one, running.
    void Play(int32_t type) {
        Manager().SetMiniGame(mType, nullptr);
        mType = type;
        mGame.mState = cMiniGameInterface::STATE_RUNNING;
        Manager().SetMiniGame(type, &mGame);
        Manager().SetCurrentMiniGame(type);
    }
    // One update; the target point it chose.
    COORD3 Frame() {
        mKXR.Update(1.0f / 30.0f);
        return mKXR.mTargetPoint;
    }
    // Zombies at the points; all living, in pool 0.
    void AddZombies(std::initializer_list<COORD3> points) {
        for (const COORD3& at : points) {
            auto zombie =
                std::make_unique<testsupport::cLoneZombie>(&mWorld.Scene(), static_cast<int32_t>(mOwned.size()));
            zombie->StorePosition(at);
            mKXR.mZombies.push_back(zombie.get());
            mKXR.mPools.push_back(0);
            mOwned.push_back(std::move(zombie));
        }
    }
    cZombieInfo& Zombie(int32_t i) { return *mOwned[i]; }
    void SitInVehicle() {
        mVehicleProp = testsupport::MakeNamedProp(Environment(), "Mower", COORD3(0.0f, 0.0f, 0.0f));
        mVehicle = std::make_unique<cVehicle>(mVehicleProp);
        mVehicleProp->SetExtension(mVehicle.get());
        mKXR.mVehicle = mVehicle.get();
    }

    gametest::cGameWorld mWorld;
    cPlayerActor* mPlayer = nullptr;
    cPlayerActor* mOther = nullptr;
    cTestKXRPlayer mKXR{&mWorld.Scene(), cPlayerAIAutoKXRPlayer::LOGIC_ID};
    minigametest::cPlainMiniGame mGame;
    int32_t mType = 0;
    cDynamicProp* mHeldProp = nullptr;
    cDynamicProp* mVehicleProp = nullptr;
    std::unique_ptr<cVehicle> mVehicle;
    std::vector<std::unique_ptr<testsupport::cLoneZombie>> mOwned;
};

void ExpectPoint(const COORD3& actual, const COORD3& expected, const char* what) {
    EXPECT_FLOAT_EQ(actual.x, expected.x) << what;
    EXPECT_FLOAT_EQ(actual.y, expected.y) << what;
    EXPECT_FLOAT_EQ(actual.z, expected.z) << what;
}

const COORD3 NONE{0.0f, 0.0f, 0.0f};

// ---- Shared rules ----

TEST_F(AutoKXRPlayerTest, RandomIsTheCounterModuloNAsASignedRemainder) {
    struct tCase {
        int64_t mTicks;
        int64_t mN;
        int32_t mExpected;
    } cases[] = {{17, 5, 2},
                 {17, 0, 0},
                 {-7, 3, -1},
                 {(int64_t{1} << 40) + 3, 11, static_cast<int32_t>(((int64_t{1} << 40) + 3) % 11)},
                 {4, 4, 0}};
    for (const tCase& c : cases) {
        SetTicks(c.mTicks);
        EXPECT_EQ(cPlayerAIAutoKXRPlayer::Random(c.mN), c.mExpected) << c.mTicks << " mod " << c.mN;
    }
    // n = 0 never reads the counter.
    SetTicks(5);
    cPlayerAIAutoKXRPlayer::Random(0);
    EXPECT_EQ(gReads, 0);
}

TEST_F(AutoKXRPlayerTest, LivingIsInUseWithHealthAboveZero) {
    AddZombies({{1.0f, 0.0f, 0.0f}, {2.0f, 0.0f, 0.0f}, {3.0f, 0.0f, 0.0f}});
    Zombie(1).SetHealth(0.0f);
    static_cast<testsupport::cLoneZombie&>(Zombie(2)).TakeOutOfPlay();
    EXPECT_TRUE(cPlayerAIAutoKXRPlayer::IsLiving(&Zombie(0)));
    EXPECT_FALSE(cPlayerAIAutoKXRPlayer::IsLiving(&Zombie(1))) << "dead";
    EXPECT_FALSE(cPlayerAIAutoKXRPlayer::IsLiving(&Zombie(2))) << "given back to the pool";
    EXPECT_FALSE(cPlayerAIAutoKXRPlayer::IsLiving(nullptr));
}

// ---- Lifecycle and update ----

TEST_F(AutoKXRPlayerTest, StartFindsTheTenDispensersByNameOnlyWithTheSwitchOn) {
    cDynamicProp* bucket2 = testsupport::MakeNamedProp(Environment(), "RCBucketDrillDispenser2", {5.0f, 0.0f, 0.0f});
    cDynamicProp* tutu2 = testsupport::MakeNamedProp(Environment(), "tutu_disp2", {0.0f, 0.0f, 5.0f});
    gConfig.enable_kxr_soak_test = 0;
    mKXR.mPikeZone = 3;
    mKXR.Start();
    EXPECT_EQ(mKXR.mHatTrickDispensers[1], nullptr) << "switch off: nothing looked up";
    EXPECT_EQ(mKXR.mPikeZone, 3) << "switch off: no reset";
    gConfig.enable_kxr_soak_test = 1;
    mKXR.Start();
    EXPECT_EQ(mKXR.mPikeZone, -1);
    for (int32_t i = 0; i < cPlayerAIAutoKXRPlayer::NUM_HAT_TRICK_DISPENSERS; ++i)
        EXPECT_EQ(mKXR.mHatTrickDispensers[i], i == 1 ? bucket2 : nullptr) << i;
    for (int32_t i = 0; i < cPlayerAIAutoKXRPlayer::NUM_STICK_IT_DISPENSERS; ++i)
        EXPECT_EQ(mKXR.mStickItDispensers[i], i == 3 ? tutu2 : nullptr) << i;
}

TEST_F(AutoKXRPlayerTest, TheUpdateChoosesOnlyWhileTheMinigameRuns) {
    mPlayer->SetPosition(COORD3(3.0f, 0.0f, 4.0f));
    AddZombies({{1.0f, 0.0f, 0.0f}});
    Play(cPlayerAIAutoKXRPlayer::MINIGAME_SHOOTING_GALLERY);
    mGame.mState = 2;
    mKXR.mTargetPoint = COORD3(9.0f, 0.0f, 9.0f);
    ExpectPoint(Frame(), {9.0f, 0.0f, 9.0f}, "not running: the point stays");
    EXPECT_EQ(mKXR.mMiniGameIndex, 0);
    EXPECT_EQ(mKXR.mMiniGame, &mGame);
    mGame.mState = cMiniGameInterface::STATE_RUNNING;
    ExpectPoint(Frame(), {3.0f, 0.0f, 4.0f}, "running: the player's own position");
    Manager().SetCurrentMiniGame(cMiniGameManager::MINIGAME_NONE);
    ExpectPoint(Frame(), {3.0f, 0.0f, 4.0f}, "no minigame: unchanged");
    EXPECT_EQ(mKXR.mMiniGameIndex, cPlayerAIAutoKXRPlayer::MINIGAME_NONE);
    EXPECT_EQ(mKXR.mMiniGame, nullptr);
}

// ---- Per minigame ----

TEST_F(AutoKXRPlayerTest, TheGalleryTakesTheLastLivingZombieFromTheDrawAndKeepsALivingOne) {
    mPlayer->SetPosition(COORD3(1.0f, 0.0f, 2.0f));
    AddZombies({{1.0f, 0.0f, 0.0f}, {2.0f, 0.0f, 0.0f}, {3.0f, 0.0f, 0.0f}, {4.0f, 0.0f, 0.0f}, {5.0f, 0.0f, 0.0f}});
    Zombie(4).SetHealth(0.0f);
    Play(cPlayerAIAutoKXRPlayer::MINIGAME_SHOOTING_GALLERY);
    SetTicks(6);  // 6 mod 5 = 1
    ExpectPoint(Frame(), {1.0f, 0.0f, 2.0f}, "the player's position");
    EXPECT_EQ(mKXR.GetTarget(), &Zombie(3)) << "the last living one at or after index 1";
    ExpectPoint(Frame(), NONE, "a living target: no point");
    EXPECT_EQ(mKXR.GetTarget(), &Zombie(3));
    Zombie(3).SetHealth(0.0f);
    SetTicks(4);  // from index 4 only the dead one
    Frame();
    EXPECT_EQ(mKXR.GetTarget(), nullptr);
}

TEST_F(AutoKXRPlayerTest, TheLawnmowerRouteOfPlayerZeroTurnsBackBeyondTen) {
    Play(cPlayerAIAutoKXRPlayer::MINIGAME_LAWNMOWER);
    SitInVehicle();
    mKXR.mVehiclePosition = COORD3(50.0f, 0.0f, 50.0f);
    ExpectPoint(Frame(), {-10.0f, 0.0f, 17.0f}, "the start");
    const COORD3 route[] = {{-6.0f, 0.0f, -17.0f}, {-2.0f, 0.0f, 17.0f}, {2.0f, 0.0f, -17.0f},  {6.0f, 0.0f, 17.0f},
                            {10.0f, 0.0f, -17.0f}, {14.0f, 0.0f, 17.0f}, {10.0f, 0.0f, -17.0f}, {6.0f, 0.0f, 17.0f}};
    for (const COORD3& next : route) {
        // The mower stands within 2 m of the waypoint: the next one.
        mKXR.mVehiclePosition = mKXR.mLawnmowerWaypoint + COORD3(1.0f, 0.0f, 1.0f);
        ExpectPoint(Frame(), next, "the route");
        // Still 2 m or more away: the waypoint holds.
        mKXR.mVehiclePosition = mKXR.mLawnmowerWaypoint + COORD3(2.0f, 0.0f, 0.0f);
        ExpectPoint(Frame(), next, "held");
    }
    EXPECT_EQ(mKXR.mLawnmowerStep, -1);
}

TEST_F(AutoKXRPlayerTest, TheLawnmowerStartsPerPlayerIndex) {
    struct tCase {
        int32_t mPlayer;
        COORD3 mStart;
        int32_t mStep;
    } cases[] = {{0, {-10.0f, 0.0f, 17.0f}, 1},
                 {1, {-5.0f, 0.0f, 20.0f}, -1},
                 {2, {0.0f, 0.0f, 14.0f}, 1},
                 {3, {10.0f, 0.0f, 10.0f}, -1}};
    mKXR.mMiniGameIndex = cPlayerAIAutoKXRPlayer::MINIGAME_LAWNMOWER;
    for (const tCase& c : cases) {
        mKXR.Reset();
        cPlayerActor* player = mWorld.ActivePlayer(c.mPlayer);
        // On foot the mower's place is the origin: no start is within 2 m of it.
        ExpectPoint(mKXR.ChooseTargetPoint(*player), c.mStart, "start");
        EXPECT_EQ(mKXR.mLawnmowerStep, c.mStep) << c.mPlayer;
    }
    // Player 2's start is 14 m out; at it the route steps +4 along x and flips z.
    mKXR.Reset();
    SitInVehicle();
    mKXR.mVehiclePosition = COORD3(0.0f, 0.0f, 14.0f);
    ExpectPoint(mKXR.ChooseTargetPoint(*mWorld.ActivePlayer(2)), {4.0f, 0.0f, -14.0f}, "player 2's second waypoint");
}

TEST_F(AutoKXRPlayerTest, ElkhornTakesTheMinigamePointOrALivingZombieOfThePlayersPool) {
    mPlayer->SetPosition(COORD3(7.0f, 0.0f, 7.0f));
    AddZombies({{1.0f, 0.0f, 0.0f}, {2.0f, 0.0f, 0.0f}, {3.0f, 0.0f, 0.0f}, {4.0f, 0.0f, 0.0f}});
    mKXR.mPools = {1, 0, 0, 1};
    Zombie(2).SetHealth(0.0f);
    Play(cPlayerAIAutoKXRPlayer::MINIGAME_ELKHORN);
    // Running and ready: the minigame's point for player 0.
    mGame.mReady = 1;
    mGame.mHasPlayerPoint[0] = true;
    mGame.mPlayerPoints[0] = COORD3(-4.0f, 0.0f, 6.0f);
    ExpectPoint(Frame(), {-4.0f, 0.0f, 6.0f}, "ready");
    EXPECT_EQ(mKXR.GetTarget(), nullptr);
    // Not ready: from index 3 the search wraps past the other pool to zombie 1.
    mGame.mReady = 0;
    SetTicks(3);
    ExpectPoint(Frame(), {2.0f, 0.0f, 0.0f}, "the pool's living zombie");
    EXPECT_EQ(mKXR.GetTarget(), &Zombie(1));
    // It dies and the pool has no other living one: it stays the target, its place the point.
    Zombie(1).SetHealth(0.0f);
    SetTicks(0);
    ExpectPoint(Frame(), {2.0f, 0.0f, 0.0f}, "the dead target kept");
    EXPECT_EQ(mKXR.GetTarget(), &Zombie(1));
    // With no target at all the point is the player's own position.
    mKXR.SetTarget(nullptr);
    ExpectPoint(Frame(), {7.0f, 0.0f, 7.0f}, "no target");
}

TEST_F(AutoKXRPlayerTest, TheHamstroBallChasesAPointOrThePlayerNamedByAValidIndex) {
    Play(cPlayerAIAutoKXRPlayer::MINIGAME_HAMSTRO_BALL);
    mGame.mNumPoints = 11;
    for (int32_t i = 0; i < 11; ++i) mGame.mPoints[i] = COORD3(static_cast<float>(i), 0.0f, 1.0f);
    mGame.mChasingPlayer = 0;
    SetTicks(25);  // 25 mod 11 = 3
    ExpectPoint(Frame(), {3.0f, 0.0f, 1.0f}, "the drawn point");
    SetTicks(30);
    ExpectPoint(Frame(), {3.0f, 0.0f, 1.0f}, "the point index persists");
    EXPECT_EQ(mKXR.mHamstroPoint, 3);
    mGame.mNumPoints = 2;
    ExpectPoint(Frame(), NONE, "the minigame has no such point");
    // Another player chases: its position, but only for an index naming a player.
    struct tCase {
        int32_t mChasing;
        COORD3 mPoint;
    } cases[] = {{1, {30.0f, 0.0f, 40.0f}}, {4, NONE}, {7, NONE}, {-1, NONE}};
    for (const tCase& c : cases) {
        mGame.mChasingPlayer = c.mChasing;
        ExpectPoint(Frame(), c.mPoint, "chasing index");
    }
    // An index outside 0..3 never reaches the actor manager's player table.
    EXPECT_EQ(mKXR.mAskedPlayers, std::vector<int32_t>{1});
}

TEST_F(AutoKXRPlayerTest, TheHatTrickPicksAFreeVisibleZombieOrADispenserOrTheNearerPoint) {
    AddZombies({{1.0f, 0.0f, 0.0f}, {2.0f, 0.0f, 0.0f}, {3.0f, 0.0f, 0.0f}, {4.0f, 0.0f, 0.0f}, {5.0f, 0.0f, 0.0f}});
    mKXR.mHolding.insert(&Zombie(1));
    Zombie(2).GetPriorityCalcInfo()->SetState(5);
    mKXR.mBlocked.insert(&Zombie(3));
    Play(cPlayerAIAutoKXRPlayer::MINIGAME_HAT_TRICK);
    mKXR.mHeld = mHeldProp;
    SetTicks(1);  // from index 1: holding, state 5, blocked, then zombie 4
    ExpectPoint(Frame(), {5.0f, 0.0f, 0.0f}, "the first free, visible living zombie");
    EXPECT_EQ(mKXR.GetTarget(), &Zombie(4));
    ASSERT_FALSE(mKXR.mLines.empty());
    EXPECT_FLOAT_EQ(mKXR.mLines.back().first.y, 0.457206f);
    EXPECT_FLOAT_EQ(mKXR.mLines.back().second.y, 0.5f);
    // Without a held prop and with target value 0 unset: the nearest dispenser within 1000 m.
    testsupport::MakeNamedProp(Environment(), "RCBucketDrillDispenser1", {20.0f, 0.0f, 0.0f});
    testsupport::MakeNamedProp(Environment(), "RCBucketDrillDispenser3", {-8.0f, 5.0f, 0.0f});
    testsupport::MakeNamedProp(Environment(), "RCBucketDrillDispenser4", {3.0f, 0.0f, 1500.0f});
    mKXR.Start();
    mKXR.mHeld = nullptr;
    ExpectPoint(Frame(), {-8.0f, 5.0f, 0.0f}, "the nearest dispenser");
    // With target value 0 set: the nearer of the minigame's points 0 and 1, point 1 on a tie.
    mGame.mTargetValues[0] = 2;
    mGame.mNumPoints = 2;
    mGame.mPoints[0] = COORD3(0.0f, 0.0f, 3.0f);
    mGame.mPoints[1] = COORD3(4.0f, 9.0f, 0.0f);
    ExpectPoint(Frame(), {0.0f, 0.0f, 3.0f}, "point 0 nearer");
    mGame.mPoints[1] = COORD3(-3.0f, 0.0f, 0.0f);
    ExpectPoint(Frame(), {-3.0f, 0.0f, 0.0f}, "a tie: point 1");
}

TEST_F(AutoKXRPlayerTest, TheBountyHunterTakesTheLastVisibleLivingZombieFromTheDraw) {
    mPlayer->SetPosition(COORD3(0.0f, 2.0f, 0.0f));
    AddZombies({{1.0f, 0.0f, 0.0f}, {2.0f, 0.0f, 0.0f}, {3.0f, 0.0f, 0.0f}, {4.0f, 0.0f, 0.0f}});
    mKXR.mBlocked.insert(&Zombie(3));
    Play(cPlayerAIAutoKXRPlayer::MINIGAME_BOUNTY_HUNTER);
    SetTicks(1);
    ExpectPoint(Frame(), {0.0f, 2.0f, 0.0f}, "the player's own position");
    EXPECT_EQ(mKXR.GetTarget(), &Zombie(2)) << "the last clear one; zombie 3's ray is blocked";
    EXPECT_FLOAT_EQ(mKXR.mLines.back().first.y, 3.0f);
    EXPECT_FLOAT_EQ(mKXR.mLines.back().second.y, 0.5f);
    const size_t rays = mKXR.mLines.size();
    Frame();
    EXPECT_EQ(mKXR.mLines.size(), rays) << "a living target is kept without a search";
    mKXR.mBlocked = {&Zombie(1), &Zombie(2), &Zombie(3)};
    Zombie(2).SetHealth(0.0f);
    Frame();
    EXPECT_EQ(mKXR.GetTarget(), nullptr) << "none visible";
}

TEST_F(AutoKXRPlayerTest, TheTankNeverDrawsTheNearestCornerAndGivesUpACornerAfterFourSecondsStuck) {
    Play(cPlayerAIAutoKXRPlayer::MINIGAME_TANK);
    mGame.mNumCorners = 4;
    mGame.mCorners[0] = COORD3(-20.0f, 0.0f, -20.0f);
    mGame.mCorners[1] = COORD3(20.0f, 0.0f, -20.0f);
    mGame.mCorners[2] = COORD3(20.0f, 0.0f, 20.0f);
    mGame.mCorners[3] = COORD3(-20.0f, 0.0f, 20.0f);
    ExpectPoint(Frame(), NONE, "on foot: no point");
    SitInVehicle();
    mPlayer->SetPosition(COORD3(18.0f, 0.0f, -17.0f));  // nearest corner 1
    const int32_t expected[4] = {0, 3, 2, 3};
    for (int32_t draw = 0; draw < 4; ++draw) {
        mKXR.mTankCorner = -1;
        SetTicks(draw);
        const COORD3 point = Frame();
        EXPECT_EQ(mKXR.mTankCorner, expected[draw]) << "draw " << draw;
        ExpectPoint(point, mGame.mCorners[expected[draw]], "the corner's position");
    }
    // Closer than 6 m to the chosen corner: the player's own position.
    mPlayer->SetPosition(COORD3(-17.0f, 0.0f, 18.0f));
    ExpectPoint(Frame(), {-17.0f, 0.0f, 18.0f}, "at the corner");
    // Standing still counts the frame time; beyond 4 s the corner is drawn again.
    mKXR.mStuckTime = 0.0f;
    mKXR.mFrameTime = 1.5f;
    SetTicks(0);
    Frame();
    Frame();
    EXPECT_FLOAT_EQ(mKXR.mStuckTime, 3.0f);
    EXPECT_EQ(mKXR.mTankCorner, 3);
    Frame();
    EXPECT_FLOAT_EQ(mKXR.mStuckTime, 0.0f);
    EXPECT_EQ(mKXR.mTankCorner, 0) << "drawn again, the nearest (3) excluded";
    // Moving, or held at the tank point, the time starts over.
    mKXR.mStuckTime = 2.0f;
    mPlayer->SetPosition(COORD3(-16.0f, 0.0f, 18.0f));
    Frame();
    EXPECT_FLOAT_EQ(mKXR.mStuckTime, 0.0f);
    mKXR.mStuckTime = 2.0f;
    mKXR.mAtTankPoint = true;
    Frame();
    EXPECT_FLOAT_EQ(mKXR.mStuckTime, 0.0f);
}

TEST_F(AutoKXRPlayerTest, ThePikeDrawsUpToTwentyTimesForAFreeZone) {
    Play(cPlayerAIAutoKXRPlayer::MINIGAME_PIKE);
    for (int32_t zone = 0; zone < cMiniGameInterface::NUM_PIKE_ZONES; ++zone) {
        mGame.mPikeZones[zone].mValue = 2.0f;
        mGame.mPikeZones[zone].mOccupied = 1;
        mGame.mLocators[zone] = COORD3(static_cast<float>(zone), 0.0f, 5.0f);
    }
    // None free: twenty draws, no zone, no point.
    SetTicks(0, 1);
    ExpectPoint(Frame(), NONE, "none free");
    EXPECT_EQ(gReads, 20);
    EXPECT_EQ(mKXR.mPikeZone, -1);
    // Zone 5 free on the draw sequence 0, 1, 2, ...: the sixth draw takes it.
    mGame.mPikeZones[5].mOccupied = 0;
    SetTicks(0, 1);
    ExpectPoint(Frame(), {5.0f, 0.0f, 5.0f}, "the zone's locator");
    EXPECT_EQ(gReads, 6);
    // While it stays free no draw is made.
    SetTicks(0, 1);
    Frame();
    EXPECT_EQ(gReads, 0);
    // Each part of the free test: the object's flag, the occupied byte, the value above 1.
    struct tCase {
        uint8_t mFlag;
        uint8_t mOccupied;
        float mValue;
        bool mFree;
    } cases[] = {{0, 0, 2.0f, true}, {1, 0, 2.0f, false}, {0, 1, 2.0f, false}, {0, 0, 1.0f, false}};
    for (const tCase& c : cases) {
        mGame.mPikeZones[5] = {c.mFlag, c.mValue, c.mOccupied};
        mKXR.mPikeZone = 5;
        SetTicks(5, 0);
        Frame();
        EXPECT_EQ(mKXR.mPikeZone, c.mFree ? 5 : -1) << int(c.mFlag) << int(c.mOccupied) << c.mValue;
    }
    // A pike in progress: no draws.
    mGame.mPikeZones[5] = {0, 2.0f, 0};
    mGame.mPikeInProgress = 1;
    mKXR.mPikeZone = -1;
    SetTicks(5, 0);
    ExpectPoint(Frame(), NONE, "in progress");
    EXPECT_EQ(gReads, 0);
}

TEST_F(AutoKXRPlayerTest, StickItVisitsADispenserOrTakesTheFirstLivingZombie) {
    AddZombies({{1.0f, 0.0f, 0.0f}, {2.0f, 0.0f, 0.0f}, {3.0f, 0.0f, 0.0f}});
    Zombie(1).SetHealth(0.0f);
    testsupport::MakeNamedProp(Environment(), "unicorn_disp1", {0.0f, 0.0f, -6.0f});
    testsupport::MakeNamedProp(Environment(), "flower_disp2", {9.0f, 0.0f, 0.0f});
    mKXR.Start();
    Play(cPlayerAIAutoKXRPlayer::MINIGAME_STICK_IT);
    ExpectPoint(Frame(), {0.0f, 0.0f, -6.0f}, "empty-handed: the nearest dispenser");
    mKXR.mHeld = mHeldProp;
    // Count 2: the visit byte is random(12) = 0; 24 gives 0, and the zombie search starts at 24 mod 3 = 0.
    mKXR.mInventory = 2;
    SetTicks(24);
    ExpectPoint(Frame(), {1.0f, 0.0f, 0.0f}, "the first living zombie");
    EXPECT_TRUE(mKXR.mVisitDispenser);
    ExpectPoint(Frame(), {0.0f, 0.0f, -6.0f}, "the visit byte sends it to a dispenser");
    // A draw that is not 0 clears it; from index 1 the dead zombie is passed over.
    mKXR.mVisitDispenser = false;
    mKXR.SetTarget(nullptr);
    SetTicks(13);  // 13 mod 12 = 1, 13 mod 3 = 1
    ExpectPoint(Frame(), {3.0f, 0.0f, 0.0f}, "past the dead one");
    EXPECT_FALSE(mKXR.mVisitDispenser);
    // Four items or more: no visit draw.
    mKXR.mInventory = 4;
    mKXR.SetTarget(nullptr);
    SetTicks(12);
    Frame();
    EXPECT_FALSE(mKXR.mVisitDispenser);
}

// ---- The minigame manager's minigames ----

TEST_F(AutoKXRPlayerTest, TheManagerAnswersItsOwnMinigameUntilOneIsPutIn) {
    cMiniGameInterface* own = Manager().GetMiniGameByType(7);
    ASSERT_NE(own, nullptr);
    EXPECT_EQ(own->GetKind(), 7);
    EXPECT_NE(own->GetState(), cMiniGameInterface::STATE_RUNNING) << "a minigame not built never runs";
    EXPECT_EQ(own->GetTargetValue(0), -1);
    EXPECT_EQ(own->FindPlayerZone(0), -1);
    EXPECT_EQ(Manager().GetMiniGameByType(11), nullptr);
    EXPECT_EQ(Manager().GetMiniGameByType(-1), nullptr);
    Play(7);
    EXPECT_EQ(Manager().GetMiniGameByType(7), &mGame);
    Manager().SetMiniGame(7, nullptr);
    EXPECT_EQ(Manager().GetMiniGameByType(7), own);
}

}  // namespace

namespace {

// The player AI's own game-show player: a level restart starts it, so the new level's dispensers are
// found, and its update runs with the switch on.
TEST_F(AutoKXRPlayerTest, ALevelRestartStartsThePlayerAIsGameShowPlayer) {
    cPlayerAI ai(&mWorld.Scene());
    ai.Init();
    cPlayerAIAutoKXRPlayer* kxr = AutoKXRPlayerOf(ai);
    ASSERT_NE(kxr, nullptr);
    EXPECT_EQ(kxr->GetOwner(), &ai);
    cDynamicProp* flower = testsupport::MakeNamedProp(Environment(), "flower_disp1", {2.0f, 0.0f, 0.0f});
    ai.OnLevelRestart();
    EXPECT_EQ(kxr->mStickItDispensers[0], flower);
    const int32_t updates = kxr->GetUpdateCount();
    ai.Update(1.0f / 30.0f);
    EXPECT_EQ(kxr->GetUpdateCount(), updates + 1);
    EXPECT_EQ(kxr->mMiniGameIndex, cPlayerAIAutoKXRPlayer::MINIGAME_NONE);
    gConfig.enable_kxr_soak_test = 0;
    ai.Update(1.0f / 30.0f);
    EXPECT_EQ(kxr->GetUpdateCount(), updates + 1) << "switch off: no update";
}

// A level restart in the game show's flows keeps the show's outfit on: only the story's flows put the
// stored outfit back.
TEST_F(AutoKXRPlayerTest, ALevelRestartInTheGameShowKeepsTheShowsOutfit) {
    cPlayerAI ai(&mWorld.Scene());
    cFlow* saved = cFlow::Instance();
    cFlow flow;
    cFlow::SetInstance(&flow);
    const struct {
        int32_t mFlow;
        bool mRestores;
    } cases[] = {{cFlow::FLOW_GAMEPLAY, true}, {cFlow::FLOW_GAME_SHOW, false}, {cFlow::FLOW_FE_TO_GAME_SHOW, false}};
    for (const auto& c : cases) {
        flow.SetFlow(c.mFlow);
        EXPECT_EQ(ai.RestartRestoresOutfit(), c.mRestores) << c.mFlow;
    }
    cFlow::SetInstance(saved);
}

}  // namespace

namespace {

// The player's own way test over a Bullet world: the ground walk at the player's width.
class cWayKXRPlayer : public cPlayerAIAutoKXRPlayer {
public:
    using cPlayerAIAutoKXRPlayer::cPlayerAIAutoKXRPlayer;
    using cPlayerAIAutoKXRPlayer::IsWayClear;
};

class AutoKXRPlayerWayTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(CreateLibPhysics(0x1100000));
        ASSERT_TRUE(gLibPhysics->Setup(false));
        mWorld = std::make_unique<gametest::cGameWorld>();
        mKXR = std::make_unique<cWayKXRPlayer>(&mWorld->Scene(), cPlayerAIAutoKXRPlayer::LOGIC_ID);
    }
    void TearDown() override {
        for (cPhysicsObject* object : mObjects) gLibPhysics->ReleaseEntity(object, true);
        for (cPhysicsObject* object : mObjects) delete object;
        for (physics::cShape* shape : mShapes) physics::DestroyShape(shape);
        mKXR.reset();
        mWorld.reset();
        DestroyLibPhysics();
        ResetPhysicsObjectIds();
    }
    // A fixed piece of level geometry from the low corner to the high one.
    void Box(const COORD3& low, const COORD3& high) {
        const COORD3 half = (high - low) * 0.5f;
        physics::cShape* shape = physics::CreateBoxShape({half.x, half.y, half.z});
        mShapes.push_back(shape);
        auto* object = new cPhysicsObject(1, 0x288DB3E, 0);
        gLibPhysics->CreateRigidBody(shape, (low + high) * 0.5f, QUAT(), MOTION_FIXED, 0.0f, object, true, false);
        mObjects.push_back(object);
    }

    std::unique_ptr<gametest::cGameWorld> mWorld;
    std::unique_ptr<cWayKXRPlayer> mKXR;
    std::vector<cPhysicsObject*> mObjects;
    std::vector<physics::cShape*> mShapes;
};

}  // namespace

// The hat-trick search's heights: from 0.457206 above the player to 0.5 above the zombie.
TEST_F(AutoKXRPlayerWayTest, TheWayIsAWalkClearOverTheFloorAndLowStepsButNotThroughWallsOrBarriers) {
    Box(COORD3(-50, -1, -50), COORD3(50, 0, 50));
    Box(COORD3(2, -1, -1), COORD3(6, 0.2f, 1));          // a step up of 0.2 at x = 2
    Box(COORD3(11.9f, -1, -1), COORD3(12.1f, 3, 1));     // a wall at x = 12
    Box(COORD3(21.9f, -1, -1), COORD3(22.1f, 0.4f, 1));  // a barrier at x = 22 that a straight line clears
    struct tCase {
        const char* mName;
        COORD3 mPlayer, mZombie;
        bool mClear;
    };
    const tCase cases[] = {
        {"flat floor", {-10, 0, 0}, {-4, 0, 0}, true},
        {"up a step of 0.2", {0, 0, 0}, {4, 0.2f, 0}, true},
        {"through a wall", {10, 0, 0}, {14, 0, 0}, false},
        {"over a barrier no walk climbs", {20, 0, 0}, {24, 0, 0}, false},
    };
    for (const tCase& c : cases) {
        const COORD3 from = c.mPlayer + COORD3(0, 0.457206f, 0), to = c.mZombie + COORD3(0, 0.5f, 0);
        EXPECT_EQ(mKXR->IsWayClear(from, to), c.mClear) << c.mName;
    }
}
