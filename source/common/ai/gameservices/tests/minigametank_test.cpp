// The tank minigame in a started game scene over a fixture arena: four statues at the corners, twelve
// droppers and four tanks at places the tests choose, players the tests place, and props, shooters and
// vehicles named by small numbers. Its events go round through the game's broadcast handlers, as on one
// machine, or between two machines over loopback.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "library/systemlib/common/timer.h"
#include "source/common/ai/aimanager.h"
#include "source/common/assets/assetmanagers/zombiemanager/zombiemanager.h"
#include "source/common/ai/broadcastmanager.h"
#include "source/common/ai/environmentmanager/prophitreactions.h"
#include "source/common/ai/minigamemanager/minigamemanager.h"
#include "source/common/ai/minigamemanager/minigametank.h"
#include "source/common/ai/zombieinfo.h"
#include "source/common/audio/audiomanager.h"
#include "source/common/camera/cameradirector.h"
#include "source/common/core/broadcastevents.h"
#include "source/common/core/config.h"
#include "source/common/core/controller.h"
#include "source/common/core/tests/gametestworld.h"
#include "source/common/core/tests/twoscenesession.h"
#include "source/common/storage/gamedata.h"

namespace {

using cTank = cMiniGameTank;

// Statue props are these pointers plus their number; vehicles are the tank slot plus one; a firing prop's
// id is 100 plus the tank slot that fired.
constexpr intptr_t STATUE_BASE = 0x20000;
cDynamicProp* StatueProp(int32_t n) { return reinterpret_cast<cDynamicProp*>(STATUE_BASE + n); }
// The prop hit record of a shot: the struck prop and the prop that fired.
tPropHitRecord Struck(cDynamicProp* prop, int32_t firing) {
    tPropHitRecord record;
    record.mVictim = prop;
    record.mAttackerId = firing;
    return record;
}
tAIWord Vehicle(int32_t slot) { return slot + 1; }
constexpr int32_t FIRING_BASE = 100;

class cFixtureTank : public cTankWorld {
public:
    struct tZombie {
        cScene* mScene;
        COORD3 mPosition;
        float mHeading;
        int32_t mBodyType;
    };
    cFixtureTank() {
        const COORD3 corners[4] = {{-20, 0, -20}, {20, 0, -20}, {-20, 0, 20}, {20, 0, 20}};
        for (int32_t i = 0; i < 4; ++i) mStatues[i] = corners[i];
        for (int32_t d = 0; d < cTank::NUM_DROPPERS; ++d) mDroppers[d] = {static_cast<float>(30 + 10 * d), 8.0f, 0.0f};
        for (int32_t s = 0; s < 4; ++s) mTanks[s] = {static_cast<float>(s * 4), 0.0f, 0.0f};
    }
    bool HasProp(cScene*, ePart, int32_t) override { return true; }
    void SetPhysicsFlag(cScene*, ePart part, int32_t, uint32_t flag) override { mPhysicsFlags[part] += flag == 0x400; }
    void SetPropFlag(cScene*, ePart part, int32_t, uint32_t flag, bool on) override {
        if (part == PART_STATUE && flag == 0x10000 && on) ++mStatueFlags;
        if (part == PART_DROPPER && flag == 0x80000000u && !on) ++mDroppersShown;
    }
    void LoadTextureSet(cScene*, ePart part, int32_t n, int32_t set) override {
        if (part == PART_TANK) mTankTextures[n & 3] = set;
        if (part == PART_STATUE) mStatueTextures.push_back({n, set});
    }
    void PlayAnimation(cScene*, ePart part, int32_t n, int32_t value, int32_t mode) override {
        if (part == PART_TANK) mTankAnimations.push_back(n * 100 + value * 10 + mode);
    }
    void RestartKeyedTimer(cScene*, ePart, int32_t, bool) override {}
    bool GetPosition(cScene*, ePart part, int32_t n, COORD3* position) override {
        switch (part) {
            case PART_DROPPER: *position = mDroppers[n]; return true;
            case PART_TANK: *position = mTanks[n & 3]; return true;
            default: *position = mStatues[n & 3]; return true;
        }
    }
    void SetHeight(cScene*, ePart, int32_t n, float height) override { mDroppers[n].y = height; }
    void ApplyImpulse(cScene*, ePart, int32_t n, const COORD3& impulse) override {
        mImpulses[n & 3] = mImpulses[n & 3] + impulse;
    }
    void RemoveProp(cScene*, ePart, int32_t n) override { mRemoved.push_back(n); }
    const void* TankShooter(cScene*, int32_t slot) override { return &mShooters[slot & 3]; }
    const void* ShooterOf(cScene*, int32_t id) override {
        return id >= FIRING_BASE && id < FIRING_BASE + 4 ? &mShooters[id - FIRING_BASE] : nullptr;
    }
    int32_t TankOf(cScene*, tAIWord object) override { return object >= 1 && object <= 4 ? static_cast<int32_t>(object - 1) : -1; }
    int32_t StatueOf(cScene*, const cDynamicProp* prop) override {
        const intptr_t n = reinterpret_cast<intptr_t>(prop) - STATUE_BASE;
        return n >= 0 && n < 4 ? static_cast<int32_t>(n) : -1;
    }
    float ContactSpeed(tAIWord) override { return 12.7f; }
    bool GetPlayer(cScene*, int32_t player, tTankPlayer* out) override {
        if (!mPresent[player]) return false;
        *out = mPlayers[player];
        return true;
    }
    void BoardTank(cScene*, int32_t player, int32_t slot) override { mBoarded.push_back(player * 10 + slot); }
    void LeaveTank(cScene*, int32_t player) override { mLeft.push_back(player); }
    int32_t CountZombies(cScene*) override { return mZombieCount; }
    int32_t CountZombiesNear(cScene*, const COORD3& at, float range) override {
        mNearRange = range;
        for (int32_t d = 0; d < cTank::NUM_DROPPERS; ++d)
            if (mDroppers[d].x == at.x) return mCrowds[d];
        return 0;
    }
    void CreateZombies(cScene*, const char* warehouse, int32_t population) override {
        mWarehouse = warehouse;
        mPopulation = population;
    }
    void CreateZombie(cScene* scene, const COORD3& position, float heading, int32_t bodyType) override {
        mZombies.push_back({scene, position, heading, bodyType});
    }
    void HoldZombie(cScene*, cZombieInfo*) override { ++mHeld; }
    void SetZombieMinigameFlag(cScene*) override { ++mMinigameFlags; }
    float GetZombieRange(int32_t which) override { return mRanges[which]; }
    void SetZombieRange(int32_t which, float value) override { mRanges[which] = value; }

    COORD3 mStatues[4];
    COORD3 mDroppers[cTank::NUM_DROPPERS];
    COORD3 mTanks[4];
    int32_t mCrowds[cTank::NUM_DROPPERS] = {};
    int32_t mPhysicsFlags[4] = {};
    int32_t mStatueFlags = 0;
    int32_t mDroppersShown = 0;
    int32_t mTankTextures[4] = {-1, -1, -1, -1};
    std::vector<std::pair<int32_t, int32_t>> mStatueTextures;
    std::vector<int32_t> mTankAnimations;
    COORD3 mImpulses[4];
    std::vector<int32_t> mRemoved;
    int32_t mShooters[4] = {};
    bool mPresent[4] = {true, false, false, false};
    tTankPlayer mPlayers[4];
    std::vector<int32_t> mBoarded;
    std::vector<int32_t> mLeft;
    int32_t mZombieCount = 0;
    float mNearRange = 0.0f;
    const char* mWarehouse = "";
    int32_t mPopulation = 0;
    std::vector<tZombie> mZombies;
    int32_t mHeld = 0;
    int32_t mMinigameFlags = 0;
    float mRanges[2] = {1.7f, 1.0f};
};

class TankArena : public ::testing::Test {
protected:
    TankArena() {
        mOwnGameData = cGameData::Instance() == nullptr;
        cGameData::Create();
        mGameWorld = GetTankWorld();
        SetTankWorld(&mArena);
        gConfig.pause_minigame_timer = 1;
        mMiniGames = mWorld.Scene().GetAIManager()->GetMiniGameManager();
        mCamera = mWorld.Scene().GetCameraDirector();
        if (mCamera != nullptr) mCamera->SetMode(5);
        mMiniGames->StartMiniGame(cTank::TYPE);
        mTank = dynamic_cast<cTank*>(mMiniGames->GetMiniGameByType(cTank::TYPE));
    }
    ~TankArena() override {
        SetTankWorld(mGameWorld);
        gConfig.pause_minigame_timer = mPaused;
        if (mOwnGameData) cGameData::Destroy();
        cController::SetState(mControllerState);
    }
    void Play() {
        mMiniGames->OnMiniGameIntro();
        mTank->StartPlay();
    }
    void Frames(int32_t count, float step) {
        for (int32_t n = 0; n < count; ++n) mTank->UpdateFrame(step);
    }

    uint32_t mControllerState = cController::GetState();
    uint8_t mPaused = gConfig.pause_minigame_timer;
    bool mOwnGameData = false;
    cFixtureTank mArena;
    gametest::cGameWorld mWorld;
    cMiniGameManager* mMiniGames = nullptr;
    cCameraDirector* mCamera = nullptr;
    cTank* mTank = nullptr;
    cTankWorld* mGameWorld = nullptr;
};

TEST(TankRules, PairIndicesAndTheTimeToReachADropper) {
    const int32_t pairs[6][3] = {{0, 1, 0}, {0, 2, 1}, {0, 3, 2}, {1, 2, 3}, {1, 3, 4}, {2, 3, 5}};
    for (const auto& p : pairs) EXPECT_EQ(cTank::PairIndex(p[0], p[1]), p[2]) << p[0] << "," << p[1];
    // The player stands at the origin looking along +z.
    struct {
        COORD3 point;
        float speed, seconds;
    } const cases[] = {
        {{1.0f, 0.0f, 2.0f}, 0.0f, 0.0f},              // within the square root of 5 m
        {{0.0f, 5.0f, 2.3f}, 0.0f, 8.0f},              // height does not count; on foot
        {{0.0f, 0.0f, 36.0f}, 36.0f, 36.0f / 10.24f},  // ahead at 36 km/h
        {{0.0f, 0.0f, -36.0f}, 36.0f, 8.0f},           // behind him
        {{36.0f, 0.0f, 0.0f}, 36.0f, 8.0f},            // right beside him: not ahead
        {{0.0f, 0.0f, 36.0f}, -20.0f, 8.0f},           // backing: only a positive speed gives a time
    };
    for (const auto& c : cases) {
        tTankPlayer player;
        player.mVehicleSpeed = c.speed;
        EXPECT_NEAR(cTank::TimeToReach(player, c.point), c.seconds, 1e-4f) << c.point.x << "," << c.point.z << " " << c.speed;
    }
}

TEST_F(TankArena, SetupColoursTheTanksBoardsTheLocalOneAndTakesTheTankCameraAndRanges) {
    ASSERT_NE(mTank, nullptr);
    EXPECT_TRUE(mTank->KeepsPlayerInVehicle());
    EXPECT_STREQ(mArena.mWarehouse, "hamstro_warehouse");
    EXPECT_EQ(mArena.mPopulation, 40);
    EXPECT_EQ(mArena.mPhysicsFlags[cTankWorld::PART_STATUE], 4);
    EXPECT_EQ(mArena.mPhysicsFlags[cTankWorld::PART_STATUE_BODY], 4);
    EXPECT_EQ(mArena.mPhysicsFlags[cTankWorld::PART_DROPPER], 12);
    EXPECT_EQ(mArena.mStatueFlags, 4);
    EXPECT_EQ(mTank->GetNumCorners(), 4);
    // Slot colours 1, 0, 2, 3; only the present (local) player's tank plays key 3 with value 1, mode 0.
    EXPECT_EQ(std::vector<int32_t>(mArena.mTankTextures, mArena.mTankTextures + 4), (std::vector<int32_t>{1, 0, 2, 3}));
    EXPECT_EQ(mArena.mTankAnimations, (std::vector<int32_t>{10}));
    EXPECT_EQ(mArena.mBoarded, (std::vector<int32_t>{0}));
    EXPECT_EQ(mTank->mLocalShooter, &mArena.mShooters[0]);
    EXPECT_FLOAT_EQ(mArena.mRanges[0], 3.5f);
    EXPECT_FLOAT_EQ(mArena.mRanges[1], 3.5f);
    ASSERT_NE(mCamera, nullptr);
    EXPECT_EQ(mCamera->GetMinigameType(), 7);
    EXPECT_EQ(mCamera->GetMode(), 3);
    EXPECT_EQ(mCamera->GetReturnMode(), 3);
    EXPECT_EQ(mCamera->GetPreviousMode(), 5);
    // Already in the minigame mode, the previous mode stays.
    mCamera->SetMinigameCamera(cTank::TYPE);
    EXPECT_EQ(mCamera->GetPreviousMode(), 5);
    mTank->Stop();
    EXPECT_EQ(mArena.mLeft, (std::vector<int32_t>{0}));
    EXPECT_EQ(mArena.mMinigameFlags, 1);
    mTank->Finish();
    EXPECT_FLOAT_EQ(mArena.mRanges[0], 1.7f);
    EXPECT_FLOAT_EQ(mArena.mRanges[1], 1.0f);
}

// Over a minute of play: two statues stay open, each for 8 to 12 s, its successor always another, at most
// one change a frame, and the textures are set only when they change.
TEST_F(TankArena, TwoStatuesStayOpenEachForEightToTwelveSecondsAndGiveWayToAnother) {
    SeedRand(3, 12345);
    Play();
    EXPECT_EQ(mArena.mDroppersShown, 12);
    ASSERT_EQ(mTank->CountOpenStatues(), 2);
    const float step = 0.05f;
    float openedAt[4] = {};
    bool open[4] = {};
    for (int32_t i = 0; i < 4; ++i) open[i] = mTank->mStatues[i].mOpen;
    int32_t closings = 0;
    for (int32_t frame = 1; frame <= 1200; ++frame) {
        Frames(1, step);
        const float now = frame * step;
        int32_t changes = 0, closed = -1, opened = -1;
        for (int32_t i = 0; i < 4; ++i) {
            if (mTank->mStatues[i].mOpen == open[i]) continue;
            ++changes;
            if (open[i]) {
                closed = i;
                const float lasted = now - openedAt[i];
                // The first two opened before the clock began.
                EXPECT_GE(lasted, 8.0f - step) << i;
                EXPECT_LE(lasted, 12.0f + step) << i;
                ++closings;
            } else {
                opened = i;
                openedAt[i] = now;
            }
            open[i] = mTank->mStatues[i].mOpen;
        }
        ASSERT_EQ(mTank->CountOpenStatues(), 2) << now;
        ASSERT_TRUE(changes == 0 || (changes == 2 && closed >= 0 && opened >= 0 && opened != closed)) << now;
    }
    EXPECT_GE(closings, 8);
    for (size_t n = 1; n < mArena.mStatueTextures.size(); ++n)
        for (size_t m = n; m-- > 0;)
            if (mArena.mStatueTextures[m].first == mArena.mStatueTextures[n].first) {
                EXPECT_NE(mArena.mStatueTextures[m].second, mArena.mStatueTextures[n].second) << n;
                break;
            }
}

// The host's choice once a second: none while 40 zombies are about; of the droppers beyond 8 m of every
// player, more than 2 s from each and with fewer than 9 zombies within 3 m, the one farthest from its
// nearest player.
TEST_F(TankArena, TheDropperChoiceKeepsAwayFromPlayersAndCrowdsAndTakesTheFarthest) {
    // The player stands at the origin facing +x; dropper d stands 30 + 10 d metres ahead of him, unless the
    // case moves those from nearFrom on to the point (0, 8, near).
    struct {
        const char* what;
        int32_t zombies;
        float speed;
        int32_t crowded;
        int32_t nearFrom;
        float near;
        int32_t chosen;
    } const cases[] = {
        {"the farthest of all", 0, 0.0f, -1, 12, 0.0f, 11},
        {"forty zombies", 40, 0.0f, -1, 12, 0.0f, -1},
        {"thirty-nine zombies", 39, 0.0f, -1, 12, 0.0f, 11},
        {"nine zombies at the farthest", 0, 0.0f, 11, 12, 0.0f, 10},
        {"all within 8 m", 0, 0.0f, -1, 0, 7.9f, -1},
        {"all at 8 m exactly", 0, 0.0f, -1, 0, 8.0f, -1},
        {"all at 8.1 m: the first of the equals", 0, 0.0f, -1, 0, 8.1f, 0},
        // At 60 km/h he needs 1.76 s to the dropper 30 m ahead; on foot 8 s.
        {"the one left on foot", 0, 0.0f, 1, 2, 7.9f, 0},
        {"the one left reached in 1.76 s", 0, 60.0f, 1, 2, 7.9f, -1},
        {"the one left reached backing", 0, -60.0f, 1, 2, 7.9f, 0},
    };
    for (const auto& c : cases) {
        mArena = cFixtureTank();
        mArena.mZombieCount = c.zombies;
        mArena.mPlayers[0].mForward = {1.0f, 0.0f, 0.0f};
        mArena.mPlayers[0].mVehicleSpeed = c.speed;
        if (c.crowded >= 0) mArena.mCrowds[c.crowded] = 9;
        for (int32_t d = c.nearFrom; d < cTank::NUM_DROPPERS; ++d) mArena.mDroppers[d] = {0.0f, 8.0f, c.near};
        EXPECT_EQ(mTank->ChooseDropper(), c.chosen) << c.what;
        if (c.chosen >= 0) {
            EXPECT_FLOAT_EQ(mArena.mNearRange, 3.0f) << c.what;
        }
    }
    // A dropper on its cooldown is passed over.
    mArena = cFixtureTank();
    mTank->mDroppers[11].mCooldown = 3.0f;
    EXPECT_EQ(mTank->ChooseDropper(), 10);
}

// A dropper sent down falls for 0.25 s, rests 0.1 s at the bottom (where the host sends its group), and
// rises over 0.4 s; it is sent down again only once up, not in time up, and never for an index outside
// the twelve.
TEST_F(TankArena, ADropperFallsSetsDownItsGroupOfNineAndRises) {
    Play();
    mTank->OnDropperDown(3);
    EXPECT_EQ(mTank->mDroppers[3].mState, cTank::DROPPER_GOING_DOWN);
    EXPECT_FLOAT_EQ(mTank->mDroppers[3].mCooldown, 15.0f);
    mTank->mDropperChoiceTimer = 100.0f;
    Frames(1, 0.125f);
    EXPECT_NEAR(mArena.mDroppers[3].y, 8.0f - 12.5f * 0.5f, 1e-4f);
    mTank->OnDropperDown(3);  // not up: ignored
    EXPECT_FLOAT_EQ(mTank->mDroppers[3].mTimer, 0.125f);
    const COORD3 at = mArena.mDroppers[3];
    Frames(1, 0.125f);
    EXPECT_EQ(mTank->mDroppers[3].mState, cTank::DROPPER_DOWN);
    EXPECT_FLOAT_EQ(mArena.mDroppers[3].y, -4.5f);
    // The host's action 2 came round through the handler: nine zombies on the 2 m grid at -2.3.
    ASSERT_EQ(mArena.mZombies.size(), 9u);
    for (size_t n = 0; n < 9; ++n) {
        const cFixtureTank::tZombie& zombie = mArena.mZombies[n];
        const float cellX = at.x - 3.0f + 2.0f * static_cast<float>(n / 3), cellZ = at.z - 3.0f + 2.0f * static_cast<float>(n % 3);
        EXPECT_GE(zombie.mPosition.x, cellX - 1.0f) << n;
        EXPECT_LT(zombie.mPosition.x, cellX + 1.0f) << n;
        EXPECT_GE(zombie.mPosition.z, cellZ - 1.0f) << n;
        EXPECT_LT(zombie.mPosition.z, cellZ + 1.0f) << n;
        EXPECT_FLOAT_EQ(zombie.mPosition.y, -2.3f) << n;
        EXPECT_TRUE(zombie.mHeading >= 0.0f && zombie.mHeading < 6.2831853f) << n;
        EXPECT_TRUE(zombie.mBodyType == 2 || zombie.mBodyType == 0 || zombie.mBodyType == 15) << n;
    }
    Frames(2, 0.1f);
    EXPECT_EQ(mTank->mDroppers[3].mState, cTank::DROPPER_GOING_UP);
    Frames(4, 0.1f);
    EXPECT_EQ(mTank->mDroppers[3].mState, cTank::DROPPER_UP);
    EXPECT_FLOAT_EQ(mArena.mDroppers[3].y, 8.0f);
    EXPECT_FLOAT_EQ(mTank->mDroppers[3].mTimer, -1.0f);
    mTank->OnDropperDown(-1);
    mTank->OnDropperDown(12);
    mTank->OnDropperGroup(12);
    mTank->mState = cMiniGameInterface::STATE_TIME_UP;
    mTank->OnDropperDown(4);
    EXPECT_EQ(mTank->mDroppers[4].mState, cTank::DROPPER_UP);
    EXPECT_EQ(mArena.mZombies.size(), 9u);
}

// Only a shot of the local player's own tank on an open statue scores 40.
TEST_F(TankArena, OnlyTheLocalTanksShotsOnAnOpenStatueScore) {
    Play();
    int32_t open = -1, closed = -1;
    for (int32_t i = 0; i < 4; ++i) (mTank->mStatues[i].mOpen ? open : closed) = i;
    struct {
        const char* what;
        cDynamicProp* struck;
        int32_t firing;
        int32_t score;
    } const cases[] = {
        {"the local tank on an open statue", StatueProp(open), FIRING_BASE + 0, 40},
        {"another player's tank", StatueProp(open), FIRING_BASE + 2, 40},
        {"a prop that is no tank", StatueProp(open), 7, 40},
        {"a closed statue", StatueProp(closed), FIRING_BASE + 0, 40},
        {"no statue", reinterpret_cast<cDynamicProp*>(0x999), FIRING_BASE + 0, 40},
        {"the local tank again", StatueProp(open), FIRING_BASE + 0, 80},
    };
    for (const auto& c : cases) {
        tPropHitRecord record = Struck(c.struck, c.firing);
        mMiniGames->OnNotify109(reinterpret_cast<tAIWord>(&record));
        EXPECT_EQ(mTank->GetScore(0), c.score) << c.what;
    }
}

// Tanks that keep touching bounce at most every 0.1 s a pair: each up by 150 and 1000 apart, the crowd
// cheering with the crash speed; two tanks at one point part along z.
TEST_F(TankArena, TouchingTanksBounceApartAtMostEveryTenthOfASecondForEveryPair) {
    Play();
    mTank->mDropperChoiceTimer = 100.0f;
    cAudioManager::Instance().ClearNamedPosts();
    tPhysicsContact contact;
    mMiniGames->OnPropHitStatic(reinterpret_cast<cVehicle*>(Vehicle(1)), reinterpret_cast<cVehicle*>(Vehicle(0)), &contact);
    EXPECT_NEAR(mArena.mImpulses[0].x, -1000.0f, 1e-3f);
    EXPECT_NEAR(mArena.mImpulses[0].y, 150.0f, 1e-3f);
    EXPECT_NEAR(mArena.mImpulses[1].x, 1000.0f, 1e-3f);
    EXPECT_FLOAT_EQ(mTank->mCollisionCooldowns[0], 0.1f);
    ASSERT_EQ(cAudioManager::Instance().GetNamedPostCount(), 1);
    EXPECT_STREQ(cAudioManager::Instance().GetNamedPost(0)->mName, "CrowdYeah");
    EXPECT_STREQ(cAudioManager::Instance().GetNamedPost(0)->mVariable, "IcegrinderSpeed");
    EXPECT_EQ(cAudioManager::Instance().GetNamedPost(0)->mValue, 12);
    // Every pair keeps its own cooldown: each bounces once over 0.1 s of touching frames.
    for (int32_t a = 0; a < 4; ++a)
        for (int32_t b = a + 1; b < 4; ++b) {
            mArena.mImpulses[a] = mArena.mImpulses[b] = COORD3(0.0f, 0.0f, 0.0f);
            mTank->mCollisionCooldowns[cTank::PairIndex(a, b)] = 0.0f;
            int32_t bounces = 0;
            for (int32_t frame = 0; frame < 6; ++frame) {
                const float before = mArena.mImpulses[a].y;
                mMiniGames->OnPropHitStatic(reinterpret_cast<cVehicle*>(Vehicle(a)), reinterpret_cast<cVehicle*>(Vehicle(b)), nullptr);
                bounces += mArena.mImpulses[a].y > before ? 1 : 0;
                Frames(1, 0.03f);
            }
            EXPECT_EQ(bounces, 2) << a << "," << b;  // at 0 and once 0.1 s has run down (frame 4)
        }
    // A tank with itself, and a vehicle that is no tank, do nothing.
    mArena.mImpulses[2] = COORD3(0.0f, 0.0f, 0.0f);
    mTank->mCollisionCooldowns[cTank::PairIndex(2, 3)] = 0.0f;
    mMiniGames->OnPropHitStatic(reinterpret_cast<cVehicle*>(Vehicle(2)), reinterpret_cast<cVehicle*>(Vehicle(2)), nullptr);
    mMiniGames->OnPropHitStatic(reinterpret_cast<cVehicle*>(Vehicle(2)), reinterpret_cast<cVehicle*>(9), nullptr);
    EXPECT_FLOAT_EQ(mArena.mImpulses[2].y, 0.0f);
    mArena.mTanks[3] = mArena.mTanks[2];
    mMiniGames->OnPropHitStatic(reinterpret_cast<cVehicle*>(Vehicle(3)), reinterpret_cast<cVehicle*>(Vehicle(2)), nullptr);
    EXPECT_FLOAT_EQ(mArena.mImpulses[2].z, 1000.0f);
    EXPECT_FLOAT_EQ(mArena.mImpulses[3].z, -1000.0f);
}

TEST_F(TankArena, ALeavingPlayersTankGoesAndTheMinigameHoldsItsZombies) {
    mTank->mScores[2] = 120;
    mTank->RemovePlayer(2);
    mTank->RemovePlayer(7);
    EXPECT_EQ(mTank->GetScore(2), 0);
    EXPECT_EQ(mArena.mRemoved, (std::vector<int32_t>{2}));
    cZombieInfo zombie;
    mMiniGames->OnNotify217(&zombie);
    EXPECT_EQ(mArena.mHeld, 1);
}

// Two machines over loopback: the host's statues open and close alike on both, a dropper's group is made
// alike on both from the event's streams, only the host's actions count, and a hit of the client's own
// tank scores on the client only.
TEST(TankSession, StatuesAndGroupsAgreeAndTheClientsHitScoresThereOnly) {
    const uint32_t controllerState = cController::GetState();
    const uint8_t paused = gConfig.pause_minigame_timer;
    const bool ownGameData = cGameData::Instance() == nullptr;
    cGameData::Create();
    cFixtureTank arena;
    arena.mPresent[1] = true;
    cTankWorld* gameWorld = GetTankWorld();
    {
        gametest::cTwoSceneSession session;
        SetTankWorld(&arena);
        cTank* games[2] = {};
        for (int32_t machine : {0, 1}) {
            session.As(machine, [&] {
                cMiniGameManager* minigames = session.Scene(machine).GetAIManager()->GetMiniGameManager();
                minigames->StartMiniGame(cTank::TYPE);
                games[machine] = dynamic_cast<cTank*>(minigames->GetMiniGameByType(cTank::TYPE));
            });
        }
        ASSERT_TRUE(games[0] != nullptr && games[1] != nullptr);
        gConfig.pause_minigame_timer = 1;
        for (int32_t machine : {1, 0})
            session.As(machine, [&] {
                session.Scene(machine).GetAIManager()->GetMiniGameManager()->OnMiniGameIntro();
                games[machine]->StartPlay();
            });
        session.Pump();
        const auto openSet = [](const cTank& game) {
            int32_t bits = 0;
            for (int32_t i = 0; i < 4; ++i) bits |= game.mStatues[i].mOpen ? 1 << i : 0;
            return bits;
        };
        EXPECT_EQ(games[1]->CountOpenStatues(), 2);
        EXPECT_EQ(openSet(*games[0]), openSet(*games[1]));
        // 25 s of frames: the statues change on the host's word and stay alike; the host's droppers come
        // down and their groups are made on both machines at the same places.
        for (int32_t frame = 0; frame < 500; ++frame) {
            for (int32_t machine : {0, 1}) session.As(machine, [&] { games[machine]->UpdateFrame(0.05f); });
            session.Pump();
            ASSERT_EQ(openSet(*games[0]), openSet(*games[1])) << frame;
        }
        std::vector<cFixtureTank::tZombie> made[2];
        for (const cFixtureTank::tZombie& zombie : arena.mZombies) made[zombie.mScene == &session.Scene(1) ? 1 : 0].push_back(zombie);
        ASSERT_GE(made[0].size(), 9u);
        ASSERT_EQ(made[0].size(), made[1].size());
        for (size_t n = 0; n < made[0].size(); ++n) {
            EXPECT_FLOAT_EQ(made[0][n].mPosition.x, made[1][n].mPosition.x) << n;
            EXPECT_FLOAT_EQ(made[0][n].mPosition.z, made[1][n].mPosition.z) << n;
            EXPECT_FLOAT_EQ(made[0][n].mHeading, made[1][n].mHeading) << n;
            EXPECT_EQ(made[0][n].mBodyType, made[1][n].mBodyType) << n;
        }
        // The client's own dropper order and an index outside the twelve are refused on the host.
        const size_t before = arena.mZombies.size();
        int32_t upDropper = -1;
        for (int32_t d = 0; d < cTank::NUM_DROPPERS && upDropper < 0; ++d)
            if (games[0]->mDroppers[d].mState == cTank::DROPPER_UP) upDropper = d;
        ASSERT_GE(upDropper, 0);
        cMinigameTankActionBroadcastEvent forged;
        forged.SetKind1(1, 2, upDropper);
        session.Send(1, forged);
        session.Pump();
        EXPECT_EQ(games[0]->mDroppers[upDropper].mState, cTank::DROPPER_UP);
        cMinigameTankActionBroadcastEvent outside;
        testing::internal::CaptureStdout();
        outside.SetKind2(1, 2, 12);
        session.Send(0, outside);
        outside.SetKind1(1, 2, -1);
        session.Send(0, outside);
        session.Pump();
        const std::string log = testing::internal::GetCapturedStdout();
        EXPECT_EQ(arena.mZombies.size(), before);
        EXPECT_NE(log.find("MinigameTankAction: index 12 is outside its table, ignored"), std::string::npos) << log;
        EXPECT_NE(log.find("MinigameTankAction: index -1 is outside its table, ignored"), std::string::npos) << log;
        // The client's player (1) drives the tank of slot 1: his hit on an open statue is his machine's.
        int32_t open = -1;
        for (int32_t i = 0; i < 4 && open < 0; ++i) open = games[1]->mStatues[i].mOpen ? i : -1;
        ASSERT_GE(open, 0);
        EXPECT_EQ(games[1]->mLocalShooter, &arena.mShooters[1]);
        tPropHitRecord record = Struck(StatueProp(open), FIRING_BASE + 1);
        for (int32_t machine : {0, 1})
            session.As(machine, [&] {
                session.Scene(machine).GetAIManager()->GetMiniGameManager()->OnNotify109(reinterpret_cast<tAIWord>(&record));
            });
        EXPECT_EQ(games[1]->GetScore(1), 40);
        // The host scored nothing of its own; the client's points reach it later with the points batch.
        EXPECT_EQ(games[0]->GetScore(0), 0);
        EXPECT_EQ(games[0]->GetScore(1), 0);
    }
    SetTankWorld(gameWorld);
    gConfig.pause_minigame_timer = paused;
    if (ownGameData) cGameData::Destroy();
    cController::SetState(controllerState);
}

// The game's tank world: a stopped tank game sets the zombie manager's minigame flag, so the next frame
// step rebuilds the zombie lists.
TEST(TankWorld, AStoppedGameSetsTheZombieManagersMinigameFlag) {
    gametest::cGameWorld world;
    cZombieManager* zombies = world.Scene().GetZombieManager();
    ASSERT_NE(zombies, nullptr);
    cTankWorld* tank = GetTankWorld();
    ASSERT_NE(tank, nullptr);
    EXPECT_FALSE(zombies->IsRefreshPending());
    tank->SetZombieMinigameFlag(&world.Scene());
    EXPECT_TRUE(zombies->IsRefreshPending());
    tank->SetZombieMinigameFlag(nullptr);
}

// The game's tank world: the arena's droppers and statues take the minigame's physics flag in their
// physics record; a part the level lacks takes nothing.
TEST(TankWorld, ThePhysicsFlagJoinsTheNamedPartsPhysicsRecord) {
    gametest::cGameWorld world;
    cDynamicProp* dropper = world.MakeProp("zombiedropper00");
    ASSERT_NE(dropper, nullptr);
    dropper->mPhysicsRecordFlags = 0x1;
    cTankWorld* tank = GetTankWorld();
    ASSERT_NE(tank, nullptr);
    tank->SetPhysicsFlag(&world.Scene(), cTankWorld::PART_DROPPER, 0, 0x400);
    EXPECT_EQ(dropper->mPhysicsRecordFlags, 0x401u);
    tank->SetPhysicsFlag(&world.Scene(), cTankWorld::PART_DROPPER, 1, 0x400);
    tank->SetPhysicsFlag(&world.Scene(), cTankWorld::PART_STATUE, 0, 0x400);
    EXPECT_EQ(dropper->mPhysicsRecordFlags, 0x401u);
    world.Scene().GetAIManager()->GetEnvironmentManager()->DestroyPropByPointer(dropper);
}

}  // namespace
