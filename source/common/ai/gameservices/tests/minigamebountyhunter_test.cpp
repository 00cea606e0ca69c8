// The bounty hunter in a started game scene over a fixture arena: six spawn points ten metres apart
// around a pit, twelve barriers, a jackpot target and zombies the tests place in the pit. Its events go
// round through the game's broadcast handlers, as on one machine, or between two machines over loopback.
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "library/systemlib/common/timer.h"
#include "source/common/ai/aimanager.h"
#include "source/common/ai/hitinfo.h"
#include "source/common/ai/minigamemanager/minigamebountyhunter.h"
#include "source/common/ai/minigamemanager/minigamemanager.h"
#include "source/common/ai/zombieinfo.h"
#include "source/common/assets/assetmanagers/zombiemanager/zombiemanager.h"
#include "source/common/core/broadcastevents.h"
#include "source/common/core/config.h"
#include "source/common/core/controller.h"
#include "source/common/core/tests/gametestworld.h"
#include "source/common/core/tests/twoscenesession.h"
#include "source/common/storage/gamedata.h"
#include "source/common/storage/playerdatatracker.h"

namespace {

using cBounty = cMiniGameBountyHunter;

class cFixtureBounty : public cBountyHunterWorld {
public:
    // One successful CreateZombie call. The index in mZombies serves as the zombie's id, and
    // mScene tells the two machines' zombies apart when both share one arena.
    struct tZombie {
        cScene* mScene = nullptr;
        int32_t mBodyType = 0;
        COORD3 mPosition;
        float mHeading = 0.0f;
        bool mFlower = false;
        bool mHeld = false;
    };
    static constexpr int32_t TARGET_ID = 77;
    // A flower prop's id names its zombie.
    static constexpr int32_t FLOWER_IDS = 1000;
    static COORD3 Spawn(int32_t point) { return {10.0f * static_cast<float>(point), 0.0f, 0.0f}; }
    // The points asked for are 1 to 6, at x 10 to 60, so the pit's x of 35 lies halfway along them
    // and 30 to the side. Each point therefore has its own heading to the pit.
    static COORD3 Pit() { return {35.0f, 0.0f, 30.0f}; }

    // The centre is written even when the answer is false, so the return value alone says whether
    // there is a pit.
    bool FindPit(cScene*, COORD3* centre) override {
        *centre = Pit();
        return mHasPit;
    }
    void AttractToPit(cScene*) override { ++mAttracted; }
    bool FindSpawnPoint(cScene*, int32_t point, COORD3* position) override {
        *position = Spawn(point);
        return true;
    }
    void HoldPlayerBlend(cScene*, int32_t player) override { mHeldPlayers.insert(player); }
    bool FindBarrier(cScene*, int32_t player, int32_t barrier) override {
        return !(player == mMissingBarrier[0] && barrier == mMissingBarrier[1]);
    }
    void SetBarrierHeight(cScene*, int32_t player, int32_t barrier, float height) override {
        // Barriers arrive numbered from one while players count from zero, so barrier 2 of player
        // 1 is kept in mHeights[1][1].
        mHeights[player][barrier - 1] = height;
    }
    void PlayBarrierSound(cScene*, int32_t player, int32_t barrier, const char* name) override {
        mSounds.push_back(std::string(name) + " " + std::to_string(player) + "." + std::to_string(barrier));
    }
    bool PrepareJackpot(cScene*) override { return true; }
    void SwitchMechanism(cScene*, bool on) override { mMechanism.push_back(on); }
    void FollowMechanism(cScene*) override { ++mFollows; }
    bool IsJackpotTarget(cScene*, int32_t propId) override { return propId == TARGET_ID; }
    bool ArmPlayer(cScene*, int32_t colour) override {
        mArmed.push_back(colour);
        return true;
    }
    void SpawnSurvivor(cScene*, const char* name, const COORD3&, float) override { mSurvivors.push_back(name); }
    int32_t GetZombieCount(cScene*) override { return mZombieCount; }
    // Returns the new zombie's index as its id. A refusal returns -1 and records nothing.
    int32_t CreateZombie(cScene* scene, int32_t bodyType, const COORD3& position, float heading) override {
        if (mRefuseZombies) return -1;
        tZombie zombie;
        zombie.mScene = scene;
        zombie.mBodyType = bodyType;
        zombie.mPosition = position;
        zombie.mHeading = heading;
        mZombies.push_back(zombie);
        return static_cast<int32_t>(mZombies.size()) - 1;
    }
    // There is no range check here, so the id must be one that CreateZombie returned.
    void AttachFlower(cScene*, int32_t zombie) override { mZombies[zombie].mFlower = true; }
    void SetZombieHeld(cScene*, int32_t zombie, bool held) override {
        if (zombie >= 0 && zombie < static_cast<int32_t>(mZombies.size())) mZombies[zombie].mHeld = held;
    }
    // Writes at most capacity ids and returns how many it wrote. The list is not emptied, so a
    // zombie is reported again on each call until the test clears mInPit; remembering who was
    // already announced is left to the minigame.
    int32_t CollectPitArrivals(cScene*, int32_t* out, int32_t capacity) override {
        int32_t n = 0;
        for (int32_t zombie : mInPit)
            if (n < capacity) out[n++] = zombie;
        return n;
    }
    bool HasFlower(cScene*, int32_t zombie) override {
        // The range check matters to FlowerCarrier, which passes on whatever is left after
        // subtracting FLOWER_IDS, negative numbers included.
        return zombie >= 0 && zombie < static_cast<int32_t>(mZombies.size()) && mZombies[zombie].mFlower;
    }
    void PopFlower(cScene*, int32_t zombie, int32_t killer) override { mPops.push_back({zombie, killer}); }
    // Prop 1001 gives zombie 1 if that zombie has a flower. The jackpot target's 77 gives -923,
    // which HasFlower rejects, so the answer is -1.
    int32_t FlowerCarrier(cScene* scene, int32_t propId) override {
        return HasFlower(scene, propId - FLOWER_IDS) ? propId - FLOWER_IDS : -1;
    }
    // Just records the request: the zombie stays in the list and no kill is reported back to the
    // minigame, so a score does not move because of it.
    void KillZombie(cScene*, int32_t zombie, cGameActor*) override { mKilled.push_back(zombie); }
    void PlayFlowerSound(cScene*, int32_t, const char* name) override { mFlowerSounds.push_back(name); }
    void MarkStuckProp(cScene*, cProp*) override {}
    void PostAVEvent(cScene*, int32_t id, int32_t player) override { mAVEvents.push_back({id, player}); }

    bool mHasPit = true;
    int32_t mMissingBarrier[2] = {-1, -1};
    int32_t mAttracted = 0;
    std::set<int32_t> mHeldPlayers;
    float mHeights[4][3] = {};
    std::vector<std::string> mSounds;
    std::vector<bool> mMechanism;
    int32_t mFollows = 0;
    std::vector<int32_t> mArmed;
    std::vector<std::string> mSurvivors;
    int32_t mZombieCount = 0;
    bool mRefuseZombies = false;
    std::vector<tZombie> mZombies;
    std::vector<int32_t> mInPit;
    std::vector<std::pair<int32_t, int32_t>> mPops;
    std::vector<int32_t> mKilled;
    std::vector<std::string> mFlowerSounds;
    std::vector<std::pair<int32_t, int32_t>> mAVEvents;
};

// The work is done in the constructor and destructor instead of SetUp and TearDown. The destructor
// body runs before the members go, so the game's own world is back in place before mArena is
// destroyed.
class BountyArena : public ::testing::Test {
protected:
    BountyArena() {
        // Noted before Create, because afterwards an instance exists either way and the destructor
        // could not tell whose it is.
        mOwnGameData = cGameData::Instance() == nullptr;
        cGameData::Create();
        mGameWorld = GetBountyHunterWorld();
        // Must come before StartMiniGame: arming the player, placing survivors and attracting
        // zombies happen during setup and would otherwise miss the recorder.
        SetBountyHunterWorld(&mArena);
        // Starting the minigame overwrites both tunables, so they are saved ahead of it.
        mSavedRadius = gZombieTuningValues.mZombieRadius;
        mSavedScan = gConfig.zombie_disable_terrain_scan;
        // Forced to 0 so that setup's change to 1 and cleanup's return to 0 are both visible
        // whatever the configuration held before.
        gConfig.zombie_disable_terrain_scan = 0;
        mMiniGames = mWorld.Scene().GetAIManager()->GetMiniGameManager();
        mMiniGames->StartMiniGame(cBounty::TYPE);
        mBounty = dynamic_cast<cBounty*>(mMiniGames->GetMiniGameByType(cBounty::TYPE));
        mBounty->StartPlay();
        gConfig.pause_minigame_timer = 1;
    }
    ~BountyArena() override {
        SetBountyHunterWorld(mGameWorld);
        gZombieTuningValues.mZombieRadius = mSavedRadius;
        gConfig.zombie_disable_terrain_scan = mSavedScan;
        gConfig.pause_minigame_timer = mPaused;
        if (mOwnGameData) cGameData::Destroy();
        cController::SetState(mControllerState);
    }
    // The barriers' state of every player, first barrier only.
    void FirstBarriers(std::initializer_list<int32_t> states) {
        int32_t p = 0;
        for (int32_t state : states) mBounty->mBarriers[p++][0].mState = state;
    }
    cGameActor* Local() { return mWorld.Scene().GetPlayer(mWorld.Scene().GetLocalUserPlayer()); }

    // This initialiser and the next one run before mWorld is constructed, so they catch the values
    // from before the scene and the minigame touched them.
    uint32_t mControllerState = cController::GetState();
    uint8_t mPaused = gConfig.pause_minigame_timer;
    bool mOwnGameData = false;
    float mSavedRadius = 0.0f;
    uint8_t mSavedScan = 0;
    // Declared before mWorld and so destroyed after it: the recorder outlives the scene whose
    // minigame calls it.
    cFixtureBounty mArena;
    gametest::cGameWorld mWorld;
    cMiniGameManager* mMiniGames = nullptr;
    cBounty* mBounty = nullptr;
    cBountyHunterWorld* mGameWorld = nullptr;
};

TEST_F(BountyArena, SetupArmsThePlayerSpawnsTheSurvivorsAndSetsTheTunablesThatCleanupGivesBack) {
    ASSERT_NE(mBounty, nullptr);
    EXPECT_EQ(cGameData::Instance()->GetTracker()->GetMinigameValue(), 1);
    EXPECT_FLOAT_EQ(gZombieTuningValues.mZombieRadius, 100.0f);
    EXPECT_EQ(gConfig.zombie_disable_terrain_scan, 1);
    EXPECT_EQ(mArena.mAttracted, 1);
    EXPECT_EQ(mArena.mHeldPlayers, (std::set<int32_t>{0, 1, 2, 3}));
    EXPECT_EQ(mArena.mArmed.size(), 1u);
    EXPECT_EQ(mArena.mSurvivors, (std::vector<std::string>{"srv_dean", "srv_gordon", "srv_jeanna", "srv_kenneth"}));
    // The timer's start is checked as a range from 0 up to but not including 5, not as one value.
    EXPECT_GE(mBounty->mBonusTimer, 0.0f);
    EXPECT_LT(mBounty->mBonusTimer, 5.0f);
    // Of each player's three barriers just the middle one, index 1, carries the sound flag. This
    // is why the later tests count one sound per raised player and not three.
    for (int32_t p = 0; p < 4; ++p)
        for (int32_t b = 0; b < 3; ++b) EXPECT_EQ(mBounty->GetBarrier(p, b).mSound, b == 1) << p << "." << b;
    // Cleanup gives back the values found at the start, so the radius is compared with the saved
    // one and the scan flag with the 0 the constructor wrote.
    mBounty->Cleanup();
    EXPECT_FLOAT_EQ(gZombieTuningValues.mZombieRadius, mSavedRadius);
    EXPECT_EQ(gConfig.zombie_disable_terrain_scan, 0);
}

TEST_F(BountyArena, AWavePlacesOneZombiePerPointFacingThePitAndNoPointHoldsMoreThanItsCaps) {
    // Each row gives the wave's budget and kind, what every point holds beforehand, and the
    // result. A point stops at 20 ordinary zombies or 2 flowers. The row with 20 and 1 makes
    // nothing even in a flower wave, so a point full of ordinary zombies takes no flower either.
    // An expected count of -1 skips the check per point.
    struct {
        int32_t budget;
        bool flowers;
        int32_t ordinary, flowerCount;  // each point's counts before the wave
        int32_t made;
        int32_t ordinaryAfter, flowersAfter;
    } const cases[] = {
        {138, false, 0, 0, 6, 1, 0},
        {138, true, 0, 0, 6, 0, 1},
        // Points with two flowers take ordinary zombies even in a flower wave.
        {138, true, 5, 2, 6, 6, 2},
        // Full points make nothing.
        {138, false, 20, 0, 0, 20, 0},
        {138, true, 20, 1, 0, 20, 1},
        // The budget ends the wave early; none at all with nothing free.
        {4, false, 0, 0, 4, -1, -1},
        {0, true, 0, 0, 0, 0, 0},
    };
    for (const auto& c : cases) {
        mArena.mZombies.clear();
        for (int32_t n = 0; n < cBounty::NUM_SPAWN_POINTS; ++n) {
            cBounty::tSpawnPoint& point = mBounty->mSpawnPoints[n];
            point.mNumZombies = c.ordinary;
            point.mNumFlowers = c.flowerCount;
            // The slots are emptied even where the counts say 20, so a full point is refused on
            // its count and not for want of a free slot.
            for (int32_t& slot : point.mZombies) slot = -1;
            for (int32_t& slot : point.mFlowers) slot = -1;
        }
        mBounty->SpawnWave(c.budget, c.flowers);
        ASSERT_EQ(static_cast<int32_t>(mArena.mZombies.size()), c.made) << c.budget << " " << c.ordinary;
        // Skipped for the budget of 4, which leaves four points with one zombie and two with none,
        // so no single expected count fits them all.
        for (int32_t n = 0; n < cBounty::NUM_SPAWN_POINTS && c.ordinaryAfter >= 0; ++n) {
            EXPECT_EQ(mBounty->GetSpawnPoint(n).mNumZombies, c.ordinaryAfter) << n;
            EXPECT_EQ(mBounty->GetSpawnPoint(n).mNumFlowers, c.flowersAfter) << n;
        }
        for (size_t z = 0; z < mArena.mZombies.size(); ++z) {
            const cFixtureBounty::tZombie& zombie = mArena.mZombies[z];
            // Zombies are made in point order and points are asked for by numbers from one: the
            // first belongs near x = 10 and the sixth near x = 60. Clearing mZombies for each row
            // keeps index and point in step.
            const COORD3 spawn = cFixtureBounty::Spawn(static_cast<int32_t>(z) + 1);
            EXPECT_GE(zombie.mPosition.x - spawn.x, -0.5f);
            EXPECT_LT(zombie.mPosition.x - spawn.x, 0.5f);
            EXPECT_GE(zombie.mPosition.z - spawn.z, -0.5f);
            EXPECT_LT(zombie.mPosition.z - spawn.z, 0.5f);
            const COORD3 pit = cFixtureBounty::Pit();
            // The heading is measured from where the zombie really stands, scatter included, with
            // zero along positive z. From the exact centre of the first point it would be
            // atan2(25, 30), about 0.69 radians.
            EXPECT_NEAR(zombie.mHeading, std::atan2(pit.x - zombie.mPosition.x, pit.z - zombie.mPosition.z), 1e-5f);
            EXPECT_TRUE(zombie.mBodyType == 0 || zombie.mBodyType == 2 || zombie.mBodyType == 15);
        }
    }
    // A wave's free budget from the event is taken within 0..138.
    for (cBounty::tSpawnPoint& point : mBounty->mSpawnPoints) {
        point = cBounty::tSpawnPoint{};
        // The assignment above also overwrites the found mark that setup left, so it is set again
        // by hand.
        point.mFound = true;
    }
    // 139 and -1 are refused whole, not clamped into range. They go first, so the six zombies made
    // for 138 also show that the refused events left the points open.
    for (const int32_t budget : {139, -1, 138}) {
        mArena.mZombies.clear();
        cMinigameBountyHunterBroadcastEvent wave;
        wave.SetWave(budget, false, 5, 6);
        BroadcastMiniGameEvent(&mWorld.Scene(), wave, BROADCAST_NORMAL, __FILE__, __LINE__);
        EXPECT_EQ(mArena.mZombies.size(), budget == 138 ? 6u : 0u) << budget;
    }
}

TEST_F(BountyArena, TheHostsWavesComeEverySecondFlowersOnceTheBonusTimerRanOutAndNoneAtTheBudget) {
    // Steps of half a second use up the 2.5 in five frames, so the fifth frame's wave is the first
    // one with flowers.
    mBounty->mBonusTimer = 2.5f;
    struct {
        int32_t zombieCount;
        int32_t made;       // zombies this frame
        int32_t flowers;    // of which flowers
    } const frames[] = {
        // The first frame's wave at once; then one a second; the bonus timer runs out in the third.
        {0, 6, 0}, {0, 0, 0}, {0, 6, 0}, {0, 0, 0}, {0, 6, 6}, {0, 0, 0},
        // With the zombie count at the budget of 138 (the limit 150 less 10, at most 138) a wave makes
        // nothing; one below it, one zombie, a flower again 1.5 s after the last flowers.
        {138, 0, 0}, {0, 0, 0}, {137, 1, 1},
    };
    size_t before = mArena.mZombies.size();
    int32_t n = 0;
    for (const auto& f : frames) {
        // This is the count the minigame is told, independent of the zombies recorded, so crowding
        // can be set without creating anyone. A count of 137 against the budget of 138 leaves room
        // for exactly one.
        mArena.mZombieCount = f.zombieCount;
        mBounty->UpdateFrame(0.5f);
        // The list keeps growing over the frames, so a frame's own zombies are those past the
        // previous size.
        const int32_t made = static_cast<int32_t>(mArena.mZombies.size() - before);
        int32_t flowers = 0;
        for (size_t z = before; z < mArena.mZombies.size(); ++z) flowers += mArena.mZombies[z].mFlower ? 1 : 0;
        EXPECT_EQ(made, f.made) << "frame " << n;
        EXPECT_EQ(flowers, f.flowers) << "frame " << n;
        before = mArena.mZombies.size();
        ++n;
    }
    EXPECT_EQ(mBounty->GetBudget(), 138);
}

TEST_F(BountyArena, TheMeterCountsOnlyWhileBelowFullWithTheFirstBarriersOfPlayersZeroAndOneDown) {
    using B = cBounty;
    // An ordinary arrival adds 100 and a flower 500, up to 2500: 2100 + 500 would be 2600 and is
    // kept as 2500. Reaching full raises the jackpot. The second row has player two's barrier up
    // and still counts, while the last three each have player zero's or player one's not down and
    // add nothing.
    struct {
        int32_t meter;
        int32_t first0, first1, first2;
        bool flower;
        int32_t after;
        bool appears;
    } const cases[] = {
        {0, B::BARRIER_DOWN, B::BARRIER_DOWN, B::BARRIER_DOWN, false, 100, false},
        {0, B::BARRIER_DOWN, B::BARRIER_DOWN, B::BARRIER_UP, true, 500, false},
        {2400, B::BARRIER_DOWN, B::BARRIER_DOWN, B::BARRIER_DOWN, false, 2500, true},
        {2100, B::BARRIER_DOWN, B::BARRIER_DOWN, B::BARRIER_DOWN, true, 2500, true},
        // Full: it stays full and the jackpot does not appear again.
        {2500, B::BARRIER_DOWN, B::BARRIER_DOWN, B::BARRIER_DOWN, true, 2500, false},
        {100, B::BARRIER_UP, B::BARRIER_DOWN, B::BARRIER_DOWN, false, 100, false},
        {100, B::BARRIER_DOWN, B::BARRIER_RISING, B::BARRIER_DOWN, true, 100, false},
        {100, B::BARRIER_FALLING, B::BARRIER_DOWN, B::BARRIER_DOWN, false, 100, false},
    };
    // Holds off the regular waves, so the one zombie each case spawns is the only one present.
    mBounty->mWaveTimer = 100.0f;
    for (const auto& c : cases) {
        mArena.mZombies.clear();
        mArena.mAVEvents.clear();
        mBounty->mJackpotActive = false;
        // Fresh points send the single zombie to the first point, and the emptied list makes its
        // id 0, the id put in the pit below.
        for (cBounty::tSpawnPoint& point : mBounty->mSpawnPoints) {
        point = cBounty::tSpawnPoint{};
        point.mFound = true;
    }
        mBounty->SpawnWave(1, c.flower);
        ASSERT_EQ(mArena.mZombies.size(), 1u);
        // Set by hand so that the release is visible; a fresh record already says it is not held.
        mArena.mZombies[0].mHeld = true;
        mBounty->mJackpotMeter = c.meter;
        FirstBarriers({c.first0, c.first1, c.first2});
        // The host announces the arrival; the handler applies it.
        mArena.mInPit = {0};
        // Each case reuses id 0. Without forgetting the earlier announcement, the second case's
        // zombie would count as already reported and the meter would not move.
        mBounty->mNumAnnounced = 0;
        // A step of zero length moves no timer and no barrier, so the rising and falling states
        // set above are still in place when the arrival is judged.
        mBounty->UpdateFrame(0.0f);
        EXPECT_EQ(mBounty->mJackpotMeter, c.after) << c.meter << " " << c.first0 << c.first1;
        EXPECT_EQ(mBounty->mJackpotActive, c.appears) << c.meter;
        EXPECT_EQ(mArena.mAVEvents.size(), c.appears ? 1u : 0u);
        EXPECT_FALSE(mArena.mZombies[0].mHeld) << "the pit takes the zombie from the minigame";
        // The two counts are added because the case decides which of them held the zombie; either
        // way its place at the point must be free again.
        EXPECT_EQ(mBounty->GetSpawnPoint(0).mNumZombies + mBounty->GetSpawnPoint(0).mNumFlowers, 0);
        // A zombie that stays in the pit is announced once.
        mBounty->UpdateFrame(0.0f);
        EXPECT_EQ(mBounty->mJackpotMeter, c.after);
    }
    mArena.mInPit.clear();
}

TEST_F(BountyArena, WithoutThePitNothingIsAttractedAndNoArrivalIsTested) {
    mBounty->Cleanup();
    mArena.mHasPit = false;
    // The constructor's setup has already attracted once, so the counter is cleared before the
    // second setup.
    mArena.mAttracted = 0;
    mBounty->Reset();
    // The pit is looked up during setup, so changing mHasPit has no effect until the minigame has
    // been cleaned up, reset and set up again.
    mBounty->Setup();
    mBounty->StartPlay();
    mBounty->mWaveTimer = 100.0f;
    EXPECT_EQ(mArena.mAttracted, 0);
    mBounty->SpawnWave(1, false);
    mArena.mInPit = {0};
    mBounty->UpdateFrame(0.0f);
    EXPECT_EQ(mBounty->GetSpawnPoint(0).mNumZombies, 1) << "no arrival was announced";
    mArena.mInPit.clear();
}

TEST_F(BountyArena, AJackpotHitRaisesTheShieldsOfOtherPlayersWithTheFirstBarrierDownOnly) {
    using B = cBounty;
    // The hitter is spared, and so is a player whose first barrier is not down. With hitter 2,
    // player 1 up and player 3 falling, just player 0 is left to raise.
    struct {
        int32_t hitter;
        int32_t first[4];
        bool raised[4];
    } const cases[] = {
        {0, {B::BARRIER_DOWN, B::BARRIER_DOWN, B::BARRIER_DOWN, B::BARRIER_DOWN}, {false, true, true, true}},
        {2, {B::BARRIER_DOWN, B::BARRIER_UP, B::BARRIER_DOWN, B::BARRIER_FALLING}, {true, false, false, false}},
        {3, {B::BARRIER_RISING, B::BARRIER_DOWN, B::BARRIER_DOWN, B::BARRIER_DOWN}, {false, true, true, false}},
    };
    for (const auto& c : cases) {
        // Every barrier starts down, then the first ones take the case's states, so the other two
        // of a spared player can be checked for having stayed put.
        for (auto& player : mBounty->mBarriers)
            for (cBounty::tBarrier& barrier : player) barrier.mState = B::BARRIER_DOWN;
        for (int32_t p = 0; p < 4; ++p) mBounty->mBarriers[p][0].mState = c.first[p];
        mArena.mSounds.clear();
        mArena.mAVEvents.clear();
        mBounty->mJackpotActive = true;
        mBounty->mJackpotMeter = 2500;
        ASSERT_TRUE(mBounty->OnJackpotHit(c.hitter));
        EXPECT_FALSE(mBounty->mJackpotActive);
        EXPECT_EQ(mBounty->mJackpotMeter, 0);
        ASSERT_EQ(mArena.mAVEvents.size(), 1u);
        EXPECT_EQ(mArena.mAVEvents[0], std::make_pair(88, c.hitter));
        size_t sounds = 0;
        for (int32_t p = 0; p < 4; ++p) {
            for (int32_t b = 0; b < 3; ++b) {
                const int32_t state = mBounty->GetBarrier(p, b).mState;
                if (c.raised[p]) { EXPECT_EQ(state, B::BARRIER_RISING) << p << "." << b; }
                // The first barrier of a player who was not raised is left out, since its state is
                // the case's own input and need not be down.
                if (!c.raised[p] && b > 0) { EXPECT_EQ(state, B::BARRIER_DOWN) << p << "." << b; }
            }
            sounds += c.raised[p] ? 1 : 0;
        }
        EXPECT_EQ(mArena.mSounds.size(), sounds) << "only the middle barrier sounds";
        // With no jackpot up, a hit changes nothing.
        EXPECT_FALSE(mBounty->OnJackpotHit(c.hitter));
        EXPECT_EQ(mArena.mAVEvents.size(), 1u);
    }
}

TEST_F(BountyArena, BarriersRiseOverAQuarterSecondStayUpThreeSecondsAndFallBack) {
    // The state is written directly, without a jackpot hit, so the one sound expected at the end
    // comes from stepping the barrier. Its "1.2" is player 1 and barrier 2, which is index 1 here.
    mBounty->mBarriers[1][1].mState = cBounty::BARRIER_RISING;
    // The travel is linear over half a second: 0.125 seconds is a quarter of the 1.68, 0.375 is
    // three quarters, and 0.5 reaches the top. The barrier stays up for 2.5 + 0.5 = 3 seconds,
    // begins to fall from full height, and needs another two steps of 0.25 to be down at 6.338.
    struct {
        float step;
        int32_t state;
        float height;
    } const steps[] = {
        {0.125f, cBounty::BARRIER_RISING, 6.338f + 1.68f * 0.25f},
        {0.25f, cBounty::BARRIER_RISING, 6.338f + 1.68f * 0.75f},
        {0.125f, cBounty::BARRIER_UP, 6.338f + 1.68f},
        {2.5f, cBounty::BARRIER_UP, 6.338f + 1.68f},
        {0.5f, cBounty::BARRIER_FALLING, 6.338f + 1.68f},
        {0.25f, cBounty::BARRIER_FALLING, 6.338f + 1.68f * 0.5f},
        {0.25f, cBounty::BARRIER_DOWN, 6.338f},
    };
    for (const auto& s : steps) {
        mBounty->UpdateFrame(s.step);
        EXPECT_EQ(mBounty->GetBarrier(1, 1).mState, s.state) << s.step;
        EXPECT_NEAR(mArena.mHeights[1][1], s.height, 1e-4f) << s.state;
    }
    EXPECT_EQ(mArena.mSounds, std::vector<std::string>{"MgBountyShieldDown 1.2"});
    // A missing barrier is skipped.
    mBounty->mBarriers[2][0].mFound = false;
    mBounty->mBarriers[2][0].mState = cBounty::BARRIER_RISING;
    mBounty->UpdateFrame(0.5f);
    // A barrier not found keeps its state even through a step long enough for a full rise, and its
    // height stays at the recorder's initial 0 because no height was sent.
    EXPECT_EQ(mBounty->GetBarrier(2, 0).mState, cBounty::BARRIER_RISING);
    EXPECT_FLOAT_EQ(mArena.mHeights[2][0], 0.0f);
}

TEST_F(BountyArena, KillsScoreForTheLocalKillerMoreWithAFlowerAndTheJackpotTargetPaysAThousand) {
    for (cBounty::tSpawnPoint& point : mBounty->mSpawnPoints) {
        point = cBounty::tSpawnPoint{};
        point.mFound = true;
    }
    // Zombies 0 and 1 are ordinary and zombie 2 has the flower; the cases below refer to them by
    // these ids.
    mBounty->SpawnWave(2, false);
    mBounty->SpawnWave(1, true);
    ASSERT_EQ(mArena.mZombies.size(), 3u);
    std::vector<cZombieInfo> zombies(3);
    // The index in the info is what links a kill to the zombie recorded at creation, so it must
    // follow the creation order.
    for (int32_t z = 0; z < 3; ++z) zombies[z].mZombieIndex = z;
    cGameActor* local = Local();
    ASSERT_NE(local, nullptr);
    // The score column is a running total: 100 for the first kill, nothing added when there is no
    // killer, then 500 more for the flower zombie, making 600.
    struct {
        int32_t zombie;
        cGameActor* killer;
        int32_t score;
        size_t pops;
    } const cases[] = {
        {0, local, 100, 0},
        {1, nullptr, 100, 0},
        // A flower zombie: 500 and its flower pops in the killer's colour.
        {2, local, 600, 1},
    };
    for (const auto& c : cases) {
        mBounty->OnZombieKilled(c.killer, nullptr, nullptr, &zombies[c.zombie], 0);
        EXPECT_EQ(mBounty->GetScore(0), c.score) << c.zombie;
        EXPECT_EQ(mArena.mPops.size(), c.pops) << c.zombie;
    }
    EXPECT_EQ(mArena.mPops[0], std::make_pair(2, 0));
    EXPECT_EQ(mArena.mFlowerSounds, std::vector<std::string>{"MgBonusZombiePop"});
    // The places are free again for all three, including the zombie that died without a killer: a
    // kill is taken off its point even when it scores for nobody.
    for (int32_t n = 0; n < 3; ++n) EXPECT_EQ(mBounty->GetSpawnPoint(n).mNumZombies + mBounty->GetSpawnPoint(n).mNumFlowers, 0);
    // A shot at a carried flower kills its zombie; a shot at the jackpot target counts only while it is up.
    mArena.mZombies[1].mFlower = true;
    tBulletHitRecord hit;
    // The id 1001 leads back to zombie 1, which was given its flower by hand on the line above.
    hit.mHitPropId = cFixtureBounty::FLOWER_IDS + 1;
    mBounty->OnBulletHitProp(reinterpret_cast<tAIWord>(local), reinterpret_cast<tAIWord>(&hit));
    EXPECT_EQ(mArena.mKilled, std::vector<int32_t>{1});
    hit.mHitPropId = cFixtureBounty::TARGET_ID;
    mBounty->OnBulletHitProp(reinterpret_cast<tAIWord>(local), reinterpret_cast<tAIWord>(&hit));
    // The jackpot is not up yet, so hitting its target leaves the 600 from the kills as it was.
    EXPECT_EQ(mBounty->GetScore(0), 600);
    mBounty->mJackpotActive = true;
    // With every first barrier down, the only reason left for a player to be spared is being the
    // hitter, which the checks below rely on.
    FirstBarriers({cBounty::BARRIER_DOWN, cBounty::BARRIER_DOWN, cBounty::BARRIER_DOWN, cBounty::BARRIER_DOWN});
    mBounty->OnBulletHitProp(reinterpret_cast<tAIWord>(local), reinterpret_cast<tAIWord>(&hit));
    // 600 plus the target's 1000.
    EXPECT_EQ(mBounty->GetScore(0), 1600);
    // The hit went round as the hitter's event: the jackpot is down and the others' shields rise.
    EXPECT_FALSE(mBounty->mJackpotActive);
    EXPECT_EQ(mBounty->GetBarrier(0, 0).mState, cBounty::BARRIER_DOWN);
    EXPECT_EQ(mBounty->GetBarrier(1, 0).mState, cBounty::BARRIER_RISING);
    // A remote shooter, or none, scores nothing here.
    mBounty->mJackpotActive = true;
    mBounty->OnBulletHitProp(0, reinterpret_cast<tAIWord>(&hit));
    EXPECT_EQ(mBounty->GetScore(0), 1600);
}

TEST_F(BountyArena, TheAnnouncerSkipsTheJackpotLinesInTheLastEightSeconds) {
    struct {
        float limit, clock;
        bool announces;
    } const cases[] = {{90.0f, 0.0f, true}, {90.0f, 81.0f, true}, {90.0f, 81.5f, false}, {90.0f, 82.0f, false}};
    for (const auto& c : cases) {
        mBounty->mTimeLimit = c.limit;
        mBounty->mClock = c.clock;
        EXPECT_EQ(mBounty->AnnouncerTime(), c.announces) << c.clock;
    }
}

// Two machines over loopback: a wave the host announces is created alike on both; a pit arrival fills
// the host's meter until the jackpot appears on both; the client's player's hit scores on the client and
// lowers the jackpot on both; a client's wave or a hit for another player is refused.
TEST(BountyHunterSession, AWaveIsCreatedAlikeOnBothAndTheClientsJackpotHitReachesBoth) {
    // There is no fixture here, so this test saves the same globals itself before the session and
    // the two minigames change them.
    const uint32_t controllerState = cController::GetState();
    const uint8_t paused = gConfig.pause_minigame_timer;
    const float radius = gZombieTuningValues.mZombieRadius;
    const uint8_t scan = gConfig.zombie_disable_terrain_scan;
    const bool ownGameData = cGameData::Instance() == nullptr;
    cGameData::Create();
    // One recorder serves both machines. It is declared outside the block below so that it
    // outlives the session.
    cFixtureBounty arena;
    cBountyHunterWorld* gameWorld = GetBountyHunterWorld();
    {
        gametest::cTwoSceneSession session;
        // Read again once the session is up, so the world put back at the end is the one in place
        // at this moment.
        gameWorld = GetBountyHunterWorld();
        SetBountyHunterWorld(&arena);
        cBounty* games[2] = {};
        for (int32_t machine : {0, 1}) {
            // Each machine starts its own minigame from its own scene. As makes the code inside
            // run as that machine, which matters because both live in one process.
            session.As(machine, [&] {
                cMiniGameManager* minigames = session.Scene(machine).GetAIManager()->GetMiniGameManager();
                minigames->StartMiniGame(cBounty::TYPE);
                games[machine] = dynamic_cast<cBounty*>(minigames->GetMiniGameByType(cBounty::TYPE));
                games[machine]->StartPlay();
            });
        }
        ASSERT_TRUE(games[0] != nullptr && games[1] != nullptr);
        gConfig.pause_minigame_timer = 1;
        // The host's first frame sends the wave; both machines create it.
        session.As(0, [&] { games[0]->UpdateFrame(0.0f); });
        session.Pump();
        std::map<cScene*, std::vector<cFixtureBounty::tZombie>> made;
        // Both machines' zombies land in one list, so they are parted by scene before being
        // compared in creation order.
        for (const cFixtureBounty::tZombie& zombie : arena.mZombies) made[zombie.mScene].push_back(zombie);
        ASSERT_EQ(made.size(), 2u);
        const auto& host = made[&session.Scene(0)];
        const auto& client = made[&session.Scene(1)];
        ASSERT_EQ(host.size(), 6u);
        ASSERT_EQ(client.size(), host.size());
        for (size_t z = 0; z < host.size(); ++z) {
            // Body types and positions must agree exactly, scatter included, so the event has to
            // carry enough for each machine to work out the same zombies.
            EXPECT_EQ(client[z].mBodyType, host[z].mBodyType) << z;
            EXPECT_FLOAT_EQ(client[z].mPosition.x, host[z].mPosition.x) << z;
            EXPECT_FLOAT_EQ(client[z].mPosition.z, host[z].mPosition.z) << z;
        }
        // A wave the client sends is refused on both.
        const size_t before = arena.mZombies.size();
        session.As(1, [&] {
            cMinigameBountyHunterBroadcastEvent wave;
            wave.SetWave(6, false, 1, 2);
            BroadcastMiniGameEvent(&session.Scene(1), wave, BROADCAST_NORMAL, __FILE__, __LINE__);
        });
        session.Pump();
        // The count covers both machines, six zombies each, so a wave accepted on either one would
        // raise it above 12.
        EXPECT_EQ(arena.mZombies.size(), before);
        // Pit arrivals on the host fill the meter to full: the jackpot appears on both.
        games[0]->mJackpotMeter = 2400;
        // The pit list is shared, but the client is not stepped while it is filled. The host alone
        // reports the arrival, and 2400 + 100 fills its meter.
        arena.mInPit = {0};
        session.As(0, [&] { games[0]->UpdateFrame(0.0f); });
        session.Pump();
        arena.mInPit.clear();
        EXPECT_EQ(games[0]->mJackpotMeter, 2500);
        EXPECT_TRUE(games[0]->mJackpotActive);
        EXPECT_TRUE(games[1]->mJackpotActive);
        // A hit the client claims for the host's player is refused; its own player's hit counts on both.
        session.As(1, [&] {
            cMinigameBountyHunterBroadcastEvent hit;
            hit.mType = cBounty::EVENT_JACKPOT_HIT;
            // Index 0 names the host's player while the event is sent by the client, whose own
            // player is 1.
            hit.mIndex = 0;
            BroadcastMiniGameEvent(&session.Scene(1), hit, BROADCAST_NORMAL, __FILE__, __LINE__);
        });
        session.Pump();
        EXPECT_TRUE(games[0]->mJackpotActive);
        cGameActor* clientPlayer = session.Scene(1).GetPlayer(session.Scene(1).GetLocalUserPlayer());
        ASSERT_NE(clientPlayer, nullptr);
        tBulletHitRecord shot;
        shot.mHitPropId = cFixtureBounty::TARGET_ID;
        session.As(1, [&] {
            games[1]->OnBulletHitProp(reinterpret_cast<tAIWord>(clientPlayer), reinterpret_cast<tAIWord>(&shot));
        });
        session.Pump();
        // Checked on the client straight away; the host learns of these points later, from the
        // batch.
        EXPECT_EQ(games[1]->GetScore(1), 1000);
        for (int32_t machine : {0, 1}) {
            EXPECT_FALSE(games[machine]->mJackpotActive) << machine;
            EXPECT_EQ(games[machine]->mJackpotMeter, 0) << machine;
            // Player 1 is the hitter and keeps its barriers down, and player 0, the other player,
            // has them raised. Both machines must agree on this.
            EXPECT_EQ(games[machine]->GetBarrier(0, 0).mState, cBounty::BARRIER_RISING) << machine;
            EXPECT_EQ(games[machine]->GetBarrier(1, 0).mState, cBounty::BARRIER_DOWN) << machine;
        }
        // The client's batched points reach the host once they are sent.
        for (int32_t n = 0; n < 24; ++n) {
            for (int32_t machine : {0, 1}) session.As(machine, [&] { games[machine]->UpdateFrame(0.05f); });
            session.Pump();
        }
        EXPECT_EQ(games[0]->GetScore(1), 1000);
        // The points must arrive under the client's player and not be credited to the host's own.
        EXPECT_EQ(games[0]->GetScore(0), 0);
    }
    // The session has ended with the block above, so neither minigame can call the recorder any
    // more when the game's world is put back.
    SetBountyHunterWorld(gameWorld);
    gConfig.pause_minigame_timer = paused;
    gZombieTuningValues.mZombieRadius = radius;
    gConfig.zombie_disable_terrain_scan = scan;
    if (ownGameData) cGameData::Destroy();
    cController::SetState(controllerState);
}

}  // namespace
