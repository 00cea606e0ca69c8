// The shooting gallery in a started game scene over a fixture arena: sixteen stations two metres apart,
// each with its doors, hook and cage, zombies the tests hit and doors the tests let finish. Its events go
// round through the game's broadcast handlers, as on one machine.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "library/systemlib/common/timer.h"
#include "source/common/ai/aimanager.h"
#include "source/common/ai/minigamemanager/minigamemanager.h"
#include "source/common/ai/minigamemanager/minigameshootinggallery.h"
#include "source/common/ai/zombieinfo.h"
#include "source/common/camera/cameradirector.h"
#include "source/common/core/broadcastevents.h"
#include "source/common/core/config.h"
#include "source/common/core/controller.h"
#include "source/common/core/tests/gametestworld.h"
#include "source/common/core/tests/twoscenesession.h"
#include "source/common/storage/gamedata.h"
#include "source/common/storage/playerdatatracker.h"

namespace {

using cGallery = cMiniGameShootingGallery;

class cFixtureGallery : public cGalleryWorld {
public:
    struct tZombie {
        int32_t mBodyType = 0;
        COORD3 mPosition;
        float mHeading = 0.0f;
        bool mFlag = true;
        bool mWearsProp = false;
        bool mRemoved = false;
        int32_t mPoppedBy = -1;
        int32_t mActions = 0;
        bool mMarked = false;
    };
    static COORD3 Placement(int32_t n) { return {2.0f * static_cast<float>(n), 0.0f, 10.0f}; }
    static COORD3 Hook(int32_t n) { return {2.0f * static_cast<float>(n), 5.0f, 12.0f}; }

    void MarkPlayer(cScene*, int32_t player) override { mMarkedPlayers.insert(player); }
    bool FindPlacement(cScene*, int32_t n, COORD3* position) override {
        *position = Placement(n);
        return true;
    }
    bool FindDoors(cScene*, int32_t) override { return true; }
    void PlayDoors(cScene*, int32_t n, bool forwards) override { mDoorPlays.push_back(forwards ? n : -1 - n); }
    bool DoorsAtEnd(cScene*, int32_t n) override { return mAtEnd[n]; }
    float DoorProgress(cScene*, int32_t n) override { return mProgress[n]; }
    bool FindHook(cScene*, int32_t n, COORD3* position) override {
        *position = Hook(n);
        return true;
    }
    void PlaceHook(cScene*, int32_t n, const COORD3& position) override { mHooks[n] = position; }
    bool FindCage(cScene*, int32_t) override { return true; }
    void SetCageSpecial(cScene*, int32_t n, bool special) override { mCageSpecial[n] = special; }
    int32_t CreateZombie(cScene*, int32_t bodyType, const COORD3& position, float heading) override {
        tZombie zombie;
        zombie.mBodyType = bodyType;
        zombie.mPosition = position;
        zombie.mHeading = heading;
        zombie.mWearsProp = mNextWearsProp;
        mZombies.push_back(zombie);
        return static_cast<int32_t>(mZombies.size()) - 1;
    }
    void MarkSpecialZombie(cScene*, int32_t zombie) override { mZombies[zombie].mMarked = true; }
    void ClearZombieFlag(cScene*, int32_t zombie) override { mZombies[zombie].mFlag = false; }
    void HangZombie(cScene*, int32_t zombie, const COORD3& position) override { mZombies[zombie].mPosition = position; }
    bool ActOnZombieProp(cScene*, int32_t zombie) override {
        ++mZombies[zombie].mActions;
        return mZombies[zombie].mWearsProp;
    }
    bool PopZombieProp(cScene*, int32_t zombie, int32_t shooter) override {
        if (!mZombies[zombie].mWearsProp) return false;
        mZombies[zombie].mPoppedBy = shooter;
        mZombies[zombie].mWearsProp = false;
        return true;
    }
    void RemoveZombie(cScene*, int32_t zombie) override { mZombies[zombie].mRemoved = true; }
    bool PropExists(cScene*, int32_t propId) override { return propId == LIVE_PROP; }
    int32_t StationOfDoor(cScene*, tAIWord prop) override { return static_cast<int32_t>(prop) - 100; }
    void ExplodeLimbs(cScene*, tAIWord zombie) override { mExploded.push_back(static_cast<int32_t>(zombie)); }
    bool IsLocalProjectile(cScene*, tAIWord object, tProjectile* out) override {
        if (object < 200) return false;
        out->mSpent = object >= 300;
        return true;
    }
    void SendProjectileHit(cScene*, tAIWord object) override { mProjectileHits.push_back(static_cast<int32_t>(object)); }
    bool GiveLauncher(cScene*, int32_t player) override {
        mLaunchers.push_back(player);
        return true;
    }
    int32_t GetFireSetting(cScene*) override { return mFireSetting; }
    void SetFireSetting(cScene*, int32_t setting) override { mFireSetting = setting; }
    void SetAimMode(cScene*, bool on) override { mAims.push_back(on); }
    void PlayJammedAnimation(cScene*) override { ++mJammedAnimations; }
    void ClearActionStates(cScene*) override { ++mActionClears; }
    // Each machine reads its own local player's buttons.
    void ReadButtons(cScene* scene, int32_t* pressed, int32_t* count) override {
        const int32_t local = scene->GetLocalUserPlayer() & 3;
        *pressed = mPressed[local];
        *count = mPressCount[local];
    }

    static constexpr int32_t LIVE_PROP = 7;
    std::set<int32_t> mMarkedPlayers;
    std::vector<int32_t> mDoorPlays;
    bool mAtEnd[cGallery::NUM_STATIONS] = {};
    float mProgress[cGallery::NUM_STATIONS] = {};
    COORD3 mHooks[cGallery::NUM_STATIONS];
    bool mCageSpecial[cGallery::NUM_STATIONS] = {};
    std::vector<tZombie> mZombies;
    bool mNextWearsProp = false;
    std::vector<int32_t> mExploded;
    std::vector<int32_t> mProjectileHits;
    std::vector<int32_t> mLaunchers;
    int32_t mFireSetting = 1;
    std::vector<bool> mAims;
    int32_t mJammedAnimations = 0;
    int32_t mActionClears = 0;
    int32_t mPressed[4] = {cGallery::NO_BUTTON, cGallery::NO_BUTTON, cGallery::NO_BUTTON, cGallery::NO_BUTTON};
    int32_t mPressCount[4] = {};
};

class GalleryArena : public ::testing::Test {
protected:
    GalleryArena() {
        mOwnGameData = cGameData::Instance() == nullptr;
        cGameData::Create();
        mGameWorld = GetGalleryWorld();
        SetGalleryWorld(&mArena);
        mMiniGames = mWorld.Scene().GetAIManager()->GetMiniGameManager();
        mMiniGames->StartMiniGame(cGallery::TYPE);
        mGallery = dynamic_cast<cGallery*>(mMiniGames->GetMiniGameByType(cGallery::TYPE));
        mGallery->StartPlay();
    }
    ~GalleryArena() override {
        SetGalleryWorld(mGameWorld);
        if (mOwnGameData) cGameData::Destroy();
        cController::SetState(mControllerState);
    }
    // A damage event of the shooter's hit on the zombie by the prop.
    void Hit(int32_t zombie, int32_t shooter, int32_t prop = cFixtureGallery::LIVE_PROP) {
        cZombieTakingDamageBroadcastEvent damage;
        damage.mPackedDataU64 = static_cast<uint64_t>(zombie & 0x1FFF) | (static_cast<uint64_t>(shooter & 0x1FFF) << 42);
        damage.mPropID = prop;
        mGallery->OnZombieTakingDamage(damage);
    }
    // The station opens as the host's event has it, its doors finish, and it is open.
    int32_t Open(int32_t n, bool special = false) {
        mGallery->OpenOrCloseStation(n, false, 2, special);
        mArena.mAtEnd[n] = true;
        mGallery->UpdateFrame(0.0f);
        return mGallery->GetStation(n).mZombie;
    }
    // The clock held at the limit: no station opens by itself and time is never up.
    void Quiet() {
        gConfig.pause_minigame_timer = 1;
        mGallery->mClock = mGallery->mTimeLimit;
    }
    void Frames(int32_t count, float step) {
        for (int32_t n = 0; n < count; ++n) mGallery->UpdateFrame(step);
    }

    uint32_t mControllerState = cController::GetState();
    bool mOwnGameData = false;
    cFixtureGallery mArena;
    gametest::cGameWorld mWorld;
    cMiniGameManager* mMiniGames = nullptr;
    cGallery* mGallery = nullptr;
    cGalleryWorld* mGameWorld = nullptr;
};

TEST_F(GalleryArena, SetupMarksThePlayersGivesTheLauncherAndFindsTheStations) {
    ASSERT_NE(mGallery, nullptr);
    EXPECT_EQ(cGameData::Instance()->GetTracker()->GetMinigameValue(), 2);
    EXPECT_EQ(mArena.mMarkedPlayers, (std::set<int32_t>{0, 1, 2, 3}));
    EXPECT_EQ(mArena.mLaunchers, std::vector<int32_t>{0});
    EXPECT_EQ(mGallery->mSavedFireSetting, 1);
    EXPECT_EQ(mArena.mAims, std::vector<bool>{true});
    EXPECT_EQ(mGallery->mExtraTime, 3.0f);
    for (int32_t kind = 0; kind < cGallery::NUM_KINDS; ++kind)
        EXPECT_EQ(mGallery->mRemaining[kind], cGallery::KIND_COUNTS[kind]) << kind;
    for (int32_t n = 0; n < cGallery::NUM_STATIONS; ++n) {
        const cGallery::tStation& station = mGallery->GetStation(n);
        EXPECT_EQ(station.mDoorState, cGallery::DOORS_CLOSED);
        EXPECT_EQ(station.mKind, cGallery::NO_KIND);
        EXPECT_FLOAT_EQ(station.mPlacement.x, cFixtureGallery::Placement(n).x);
        EXPECT_FLOAT_EQ(station.mHookRest.z, cFixtureGallery::Hook(n).z);
    }
    mGallery->Cleanup();
    EXPECT_EQ(mArena.mAims, (std::vector<bool>{true, false}));
}

TEST_F(GalleryArena, TheWantedStationsGrowWithTheClockAndAShortLimitStillDividesByASecond) {
    struct {
        float limit, clock;
        int32_t wanted;
    } const cases[] = {
        {90.0f, 0.0f, 2}, {90.0f, 14.9f, 2}, {90.0f, 15.0f, 3}, {90.0f, 74.0f, 6}, {90.0f, 75.0f, 7},
        {90.0f, 89.9f, 7}, {60.0f, 10.0f, 3}, {5.0f, 0.0f, 2},  {5.0f, 3.5f, 5},  {1.0f, 0.5f, 2},
    };
    for (const auto& c : cases) {
        mGallery->mTimeLimit = c.limit;
        mGallery->mClock = c.clock;
        EXPECT_EQ(mGallery->GetWantedStations(), c.wanted) << c.limit << " " << c.clock;
    }
    // The host's first frame opens two stations, distinct, each with a zombie of the three body types.
    mGallery->mTimeLimit = 90.0f;
    mGallery->mClock = 0.0f;
    mGallery->UpdateFrame(0.0f);
    EXPECT_EQ(mGallery->CountActiveStations(), 2);
    ASSERT_EQ(mArena.mZombies.size(), 2u);
    for (const cFixtureGallery::tZombie& zombie : mArena.mZombies) {
        EXPECT_TRUE(zombie.mBodyType == 2 || zombie.mBodyType == 0 || zombie.mBodyType == 15) << zombie.mBodyType;
        EXPECT_NEAR(zombie.mHeading, 3.14159265f, 1e-5f);
    }
    // Fifteen seconds in, a third.
    mGallery->mClock = 15.0f;
    mGallery->UpdateFrame(0.0f);
    EXPECT_EQ(mGallery->CountActiveStations(), 3);
    // After time is up none more opens.
    mGallery->mClock = 91.0f;
    mGallery->mTimeLimit = 90.0f;
    mGallery->mState = cMiniGameInterface::STATE_TIME_UP;
    const size_t made = mArena.mZombies.size();
    mGallery->UpdatePlay();
    EXPECT_EQ(mArena.mZombies.size(), made);
}

TEST_F(GalleryArena, TheKindIsSpecialOnlyOnceTheSpecialTimerRanOutAndTheLastSpecialsAreAutoShots) {
    struct {
        float specialTimer, timeLeft;
        int32_t remaining[4];
        std::set<int32_t> kinds;
        float timerAfter;
    } const cases[] = {
        {5.0f, 60.0f, {0, 4, 2, 6}, {0}, 5.0f},
        {0.0f, 60.0f, {0, 4, 2, 6}, {1, 2, 3}, 10.0f},
        {-0.5f, 60.0f, {0, 0, 1, 0}, {2}, 10.0f},
        {0.0f, 60.0f, {0, 0, 0, 0}, {3}, 10.0f},
        {0.0f, 60.0f, {-3, 0, 0, -1}, {3}, 10.0f},
        // A normal count above 0 keeps the special a normal station.
        {0.0f, 60.0f, {1, 4, 2, 6}, {0}, 10.0f},
        {0.0f, 14.9f, {0, 4, 2, 0}, {3}, 10.0f},
        {5.0f, 10.0f, {0, 4, 2, 6}, {0}, 5.0f},
    };
    for (const auto& c : cases) {
        mGallery->mTimeLimit = 90.0f;
        mGallery->mClock = 90.0f - c.timeLeft;
        for (int32_t k = 0; k < 4; ++k) mGallery->mRemaining[k] = c.remaining[k];
        mGallery->mSpecialTimer = c.specialTimer;
        const int32_t kind = mGallery->ChooseKind();
        EXPECT_EQ(c.kinds.count(kind), 1u) << kind << " at " << c.specialTimer << ", " << c.timeLeft;
        EXPECT_FLOAT_EQ(mGallery->mSpecialTimer, c.timerAfter);
        EXPECT_EQ(mGallery->mRemaining[kind], c.remaining[kind] - 1) << "the chosen kind's count goes down";
    }
}

TEST_F(GalleryArena, DoorsCycleOnTheirAnimationsEndAndTheHookAndItsZombieFollowThem) {
    const int32_t n = 5;
    const COORD3 rest = cFixtureGallery::Hook(n);
    mGallery->OpenOrCloseStation(n, false, 15, true);
    const int32_t zombie = mGallery->GetStation(n).mZombie;
    ASSERT_EQ(zombie, 0);
    EXPECT_EQ(mArena.mZombies[0].mBodyType, 15);
    EXPECT_TRUE(mArena.mZombies[0].mMarked) << "the host marks a special zombie";
    EXPECT_TRUE(mArena.mCageSpecial[n]);
    EXPECT_EQ(mArena.mDoorPlays, std::vector<int32_t>{n});
    struct {
        bool close;  // the station is told to close before this step
        bool atEnd;
        float progress;
        int32_t state;
        float hookOffset;
    } const steps[] = {
        {false, false, 0.5f, cGallery::DOORS_OPENING, -0.6f},
        {false, true, 1.0f, cGallery::DOORS_OPEN, -1.2f},
        {false, false, 0.0f, cGallery::DOORS_OPEN, -1.2f},
        {true, false, 0.25f, cGallery::DOORS_CLOSING, -0.3f},
        {false, true, 0.0f, cGallery::DOORS_CLOSED, 0.0f},
    };
    Quiet();
    for (const auto& s : steps) {
        if (s.close) mGallery->OpenOrCloseStation(n, true, 0, false);
        mArena.mAtEnd[n] = s.atEnd;
        mArena.mProgress[n] = s.progress;
        // A client's frame: the host's removal stays out of the way until the last step.
        mGallery->UpdateFrame(0.0f);
        EXPECT_EQ(mGallery->GetStation(n).mDoorState, s.state) << s.progress;
        EXPECT_NEAR(mArena.mHooks[n].z, rest.z + s.hookOffset, 1e-5f) << s.state << " " << s.progress;
        if (s.state != cGallery::DOORS_CLOSED) {
            EXPECT_NEAR(mArena.mZombies[0].mPosition.y, rest.y - 2.0f, 1e-5f) << "hangs two below the hook";
            EXPECT_NEAR(mArena.mZombies[0].mPosition.z, mArena.mHooks[n].z, 1e-5f);
        }
    }
    EXPECT_EQ(mArena.mDoorPlays, (std::vector<int32_t>{n, -1 - n}));
    EXPECT_FALSE(mArena.mCageSpecial[n]) << "the cage's texture goes back once closed";
    // The host takes the zombie from behind the closed doors: its prop acted on, flag cleared, removed
    // on the next frame, and listed once.
    EXPECT_EQ(mGallery->GetStation(n).mZombie, -1);
    EXPECT_FALSE(mArena.mZombies[0].mFlag);
    EXPECT_EQ(mArena.mZombies[0].mActions, 1);
    EXPECT_EQ(mGallery->mNumRemovals, 1);
    mGallery->UpdateFrame(0.0f);
    EXPECT_TRUE(mArena.mZombies[0].mRemoved);
    EXPECT_EQ(mGallery->mNumRemovals, 0);
}

TEST_F(GalleryArena, TheHostScoresEachPresentedZombieOnceForItsKindAndCutsTheCloseTimer) {
    Quiet();
    mGallery->mState = cMiniGameInterface::STATE_RUNNING;
    struct {
        int32_t kind;
        int32_t shooter;
        int32_t prop;
        bool closing;
        int32_t points;  // 0: nothing scored
    } const cases[] = {
        {cGallery::KIND_NORMAL, 1, cFixtureGallery::LIVE_PROP, false, 400},
        {cGallery::KIND_JACKPOT, 2, cFixtureGallery::LIVE_PROP, false, 2000},
        {cGallery::KIND_AUTO_SHOT, 3, cFixtureGallery::LIVE_PROP, false, 400},
        // A zombie shot while its doors close still scores.
        {cGallery::KIND_NORMAL, 0, cFixtureGallery::LIVE_PROP, true, 400},
        // A shooter beyond the four players, or a prop already gone, scores nothing.
        {cGallery::KIND_NORMAL, 4, cFixtureGallery::LIVE_PROP, false, 0},
        {cGallery::KIND_NORMAL, 8191, cFixtureGallery::LIVE_PROP, false, 0},
        {cGallery::KIND_NORMAL, 1, 99, false, 0},
    };
    int32_t n = 0;
    for (const auto& c : cases) {
        mArena.mNextWearsProp = true;
        const int32_t zombie = Open(n);
        cGallery::tStation& station = mGallery->mStations[n];
        station.mKind = c.kind;
        station.mCloseTimer = 5.0f;
        if (c.closing) mGallery->OpenOrCloseStation(n, true, 0, false);
        const int32_t before = c.shooter < 4 ? mGallery->GetScore(c.shooter) : 0;
        Hit(zombie, c.shooter, c.prop);
        const bool scored = c.points > 0;
        EXPECT_EQ(c.shooter < 4 ? mGallery->GetScore(c.shooter) : 0, before + c.points) << n;
        EXPECT_EQ(station.mZombie, scored ? -1 : zombie) << n;
        EXPECT_FLOAT_EQ(station.mCloseTimer, scored ? 1.0f : 5.0f) << n;
        EXPECT_EQ(mArena.mZombies[zombie].mPoppedBy, scored ? c.shooter : -1) << n;
        // The station forgot its zombie: a second hit scores nothing.
        const int32_t after = c.shooter < 4 ? mGallery->GetScore(c.shooter) : 0;
        Hit(zombie, c.shooter, c.prop);
        EXPECT_EQ(c.shooter < 4 ? mGallery->GetScore(c.shooter) : 0, after) << n;
        ++n;
    }
    // The jackpot and the auto shot went out as their events; the local player 0 was not the scorer.
    EXPECT_FLOAT_EQ(mGallery->mAutoShotTimer, 0.0f);
    // Every hit on a zombie is lethal.
    tHitInfo hit;
    hit.mDamage = 5.0f;
    EXPECT_TRUE(mGallery->OnHit(hit));
    EXPECT_FLOAT_EQ(hit.mDamage, 5.0f) << "no zombie target";
    cZombieInfo target;
    hit.mVictimZombie = &target;
    EXPECT_TRUE(mGallery->OnHit(hit));
    EXPECT_FLOAT_EQ(hit.mDamage, 1000.0f);
    EXPECT_EQ(hit.mReaction, 38);
    EXPECT_EQ(hit.mDeathReaction, 38);
}

TEST_F(GalleryArena, TheLocalAutoShotFiresAutomaticallyForFiveSecondsThenGivesTheSettingBack) {
    Quiet();
    mGallery->OnAutoShot(0);
    EXPECT_EQ(mArena.mFireSetting, cGallery::AUTO_FIRE);
    Frames(39, 0.125f);
    EXPECT_EQ(mArena.mFireSetting, cGallery::AUTO_FIRE);
    Frames(2, 0.125f);
    EXPECT_EQ(mArena.mFireSetting, 1);
    // Another player's auto shot leaves the local weapon alone.
    mGallery->OnAutoShot(2);
    EXPECT_EQ(mArena.mFireSetting, 1);
    mGallery->OnAutoShot(4);
    EXPECT_FLOAT_EQ(mGallery->mAutoShotTimer, 0.0f);
}

TEST_F(GalleryArena, AJamTakesFourCorrectButtonsOneAtATimeOrEndsAfterFiveSeconds) {
    Quiet();
    cCameraDirector* camera = mWorld.Scene().GetCameraDirector();
    ASSERT_NE(camera, nullptr);
    constexpr float STEP = 0.125f;
    // Each case presses per frame: -1 the expected button, -2 a wrong one, -3 two at once, -4 nothing.
    struct {
        std::vector<int32_t> presses;
        int32_t framesToFree;  // the frame on which the gun is free, 0 for not within the presses
    } const cases[] = {
        {{-1, -1, -1, -1}, 4},
        {{-1, -4, -1, -1, -1}, 5},
        // A wrong button, or two at once, costs a second of cooldown (eight frames here) and no progress.
        {{-2, -1, -1, -1, -1}, 0},
        {{-3, -4, -4, -4, -4, -4, -4, -4, -4, -1, -1, -1, -1}, 13},
        {{-2, -4, -4, -4, -4, -4, -4, -4, -4, -1, -1, -1, -1}, 13},
    };
    for (const auto& c : cases) {
        camera->SetMode(cCameraDirector::MODE_GAMEPLAY);
        mArena.mAims.clear();
        mGallery->OnJamGuns(1);
        ASSERT_TRUE(mGallery->IsJammed(0));
        EXPECT_FALSE(mGallery->IsJammed(1));
        EXPECT_TRUE(mGallery->IsJammed(3));
        EXPECT_EQ(cController::GetState(), 4u);
        EXPECT_EQ(camera->GetMode(), cCameraDirector::MODE_PLAYER_SPECIAL);
        EXPECT_EQ(mArena.mAims, std::vector<bool>{false});
        EXPECT_NE(mGallery->mExpectedButton, mGallery->mNextButton);
        int32_t freed = 0;
        for (size_t f = 0; f < c.presses.size() && freed == 0; ++f) {
            const int32_t press = c.presses[f];
            mArena.mPressCount[0] = press == -4 ? 0 : press == -3 ? 2 : 1;
            mArena.mPressed[0] = press == -2 ? (mGallery->mExpectedButton + 1) % 4 : mGallery->mExpectedButton;
            mGallery->UpdateFrame(STEP);
            if (mGallery->mJamTimer <= 0.0f) freed = static_cast<int32_t>(f) + 1;
        }
        mArena.mPressCount[0] = 0;
        EXPECT_EQ(freed, c.framesToFree) << c.presses.size();
        if (freed == 0) {
            // Without the four presses the jam ends when its five seconds are out.
            Frames(60, STEP);
            EXPECT_LE(mGallery->mJamTimer, 0.0f);
        }
        // The freed gun: play controls, the camera back where it was, aiming on, and kind 7 for player 0
        // back through the handler.
        EXPECT_EQ(cController::GetState(), 1u);
        EXPECT_EQ(camera->GetMode(), camera->GetDefaultMode());
        EXPECT_EQ(mArena.mAims.back(), true);
        EXPECT_FALSE(mGallery->IsJammed(0));
        EXPECT_EQ(mGallery->mCorrectPresses, 0);
    }
}

TEST_F(GalleryArena, TimeUpEndsARunningJamAtOnce) {
    mGallery->OnJamGuns(2);
    ASSERT_GT(mGallery->mJamTimer, 0.0f);
    const int32_t clears = mArena.mActionClears;
    mGallery->TimeUp();
    EXPECT_FLOAT_EQ(mGallery->mJamTimer, 0.0f);
    EXPECT_FALSE(mGallery->IsJammed(0));
    EXPECT_EQ(mArena.mActionClears, clears + 1);
    EXPECT_EQ(mArena.mAims.back(), false);
}

TEST_F(GalleryArena, ClosingDoorsTakeLimbsAndOnlyFreshLocalProjectilesReportTheirHits) {
    Quiet();
    Open(3);
    // The touches arrive as the zombies' prop-contact events.
    mMiniGames->OnNotify156(41, 103, 0, 0);  // open doors
    mGallery->OpenOrCloseStation(3, true, 0, false);
    mMiniGames->OnNotify156(42, 103, 0, 0);  // closing doors
    mMiniGames->OnNotify156(43, 99, 0, 0);   // not a door
    EXPECT_EQ(mArena.mExploded, std::vector<int32_t>{42});
    mGallery->OnObjectsCollided(250, 5, 0);
    mGallery->OnObjectsCollided(5, 260, 0);
    mGallery->OnObjectsCollided(350, 5, 0);  // spent
    EXPECT_EQ(mArena.mProjectileHits, (std::vector<int32_t>{250, 260}));
}

// Two machines over loopback: the host opens the stations on both, scores the client's player's shot
// on both, and a jam on the client ends with the client's own freed-gun event; an opening the client
// sends changes nothing on either.
TEST(GallerySession, TwoMachinesAgreeOnStationsScoresAndJamsAndAClientCannotOpenAStation) {
    const uint32_t controllerState = cController::GetState();
    const uint8_t paused = gConfig.pause_minigame_timer;
    const bool ownGameData = cGameData::Instance() == nullptr;
    cGameData::Create();
    cFixtureGallery arena;
    cGalleryWorld* gameWorld = GetGalleryWorld();
    {
        gametest::cTwoSceneSession session;
        gameWorld = GetGalleryWorld();
        SetGalleryWorld(&arena);
        cGallery* galleries[2] = {};
        for (int32_t machine : {0, 1}) {
            session.As(machine, [&] {
                cMiniGameManager* minigames = session.Scene(machine).GetAIManager()->GetMiniGameManager();
                minigames->StartMiniGame(cGallery::TYPE);
                galleries[machine] = dynamic_cast<cGallery*>(minigames->GetMiniGameByType(cGallery::TYPE));
                galleries[machine]->StartPlay();
            });
        }
        ASSERT_TRUE(galleries[0] != nullptr && galleries[1] != nullptr);
        const auto frames = [&](int32_t count, float step) {
            for (int32_t n = 0; n < count; ++n) {
                for (int32_t machine : {0, 1}) session.As(machine, [&] { galleries[machine]->UpdateFrame(step); });
                session.Pump();
            }
        };
        // The host's first frame opens two stations on both machines, each with its own zombie.
        frames(1, 0.0f);
        std::vector<int32_t> open[2];
        for (int32_t machine : {0, 1})
            for (int32_t n = 0; n < cGallery::NUM_STATIONS; ++n)
                if (galleries[machine]->GetStation(n).mDoorState == cGallery::DOORS_OPENING) open[machine].push_back(n);
        ASSERT_EQ(open[0].size(), 2u);
        EXPECT_EQ(open[1], open[0]);
        for (int32_t n : open[1]) EXPECT_GE(galleries[1]->GetStation(n).mZombie, 0);
        gConfig.pause_minigame_timer = 1;
        for (cGallery* gallery : galleries) gallery->mClock = gallery->mTimeLimit;
        // A station the client opens stays shut on both.
        const int32_t shut = open[0][0] == 15 || open[0][1] == 15 ? (open[0][0] == 14 || open[0][1] == 14 ? 13 : 14) : 15;
        session.As(1, [&] {
            cShootingGalleryBroadcastEvent event;
            event.mEventType = cGallery::EVENT_OPEN;
            event.mIDX = shut;
            BroadcastMiniGameEvent(&session.Scene(1), event, BROADCAST_NORMAL, __FILE__, __LINE__);
        });
        session.Pump();
        for (int32_t machine : {0, 1}) EXPECT_EQ(galleries[machine]->GetStation(shut).mDoorState, cGallery::DOORS_CLOSED);
        // The client's player shoots the host's zombie at the first station, a jammer: 400 on both, and the
        // host's own player is jammed.
        const int32_t first = open[0][0];
        galleries[0]->mStations[first].mKind = cGallery::KIND_JAMMER;
        session.As(0, [&] {
            cZombieTakingDamageBroadcastEvent damage;
            damage.mPackedDataU64 = static_cast<uint64_t>(galleries[0]->GetStation(first).mZombie) | (1ull << 42);
            damage.mPropID = cFixtureGallery::LIVE_PROP;
            galleries[0]->OnZombieTakingDamage(damage);
        });
        session.Pump();
        for (int32_t machine : {0, 1}) {
            EXPECT_EQ(galleries[machine]->GetScore(1), 400) << machine;
            EXPECT_TRUE(galleries[machine]->IsJammed(0)) << machine;
            EXPECT_FALSE(galleries[machine]->IsJammed(1)) << machine;
        }
        EXPECT_GT(galleries[0]->mJamTimer, 0.0f);
        EXPECT_FLOAT_EQ(galleries[1]->mJamTimer, 0.0f);
        // The host's player enters the four buttons: his machine frees his gun on both.
        for (int32_t press = 0; press < 4; ++press) {
            arena.mPressed[0] = galleries[0]->mExpectedButton;
            arena.mPressCount[0] = 1;
            frames(1, 0.125f);
        }
        arena.mPressCount[0] = 0;
        for (int32_t machine : {0, 1}) EXPECT_FALSE(galleries[machine]->IsJammed(0)) << machine;
        // The second station's zombie, shot by the host's player as a jackpot: 2000 on both.
        const int32_t second = open[0][1];
        galleries[0]->mStations[second].mKind = cGallery::KIND_JACKPOT;
        session.As(0, [&] {
            cZombieTakingDamageBroadcastEvent damage;
            damage.mPackedDataU64 = static_cast<uint64_t>(galleries[0]->GetStation(second).mZombie);
            damage.mPropID = cFixtureGallery::LIVE_PROP;
            galleries[0]->OnZombieTakingDamage(damage);
        });
        session.Pump();
        for (int32_t machine : {0, 1}) EXPECT_EQ(galleries[machine]->GetScore(0), 2000) << machine;
    }
    SetGalleryWorld(gameWorld);
    gConfig.pause_minigame_timer = paused;
    if (ownGameData) cGameData::Destroy();
    cController::SetState(controllerState);
}

}  // namespace
