// The pike minigame in a started game scene over a fixture arena: nine drop points three metres apart
// in a grid, ten launchers, zombies that fly and fall as the tests say, and the players where the tests
// put them. Its events go round through the game's broadcast handlers, as on one machine.
#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <string>
#include <vector>

#include "library/systemlib/common/debug.h"
#include "library/systemlib/common/timer.h"
#include "source/common/ai/aimanager.h"
#include "source/common/ai/minigamemanager/minigamemanager.h"
#include "source/common/ai/gameservices/pikeworld.h"
#include "source/common/ai/minigamemanager/minigamepike.h"
#include "source/common/assets/gameactors/goals/vehiclegoals.h"
#include "source/common/camera/cameradirector.h"
#include "source/common/core/broadcastevents.h"
#include "source/common/core/config.h"
#include "source/common/core/controller.h"
#include "source/common/core/tests/gametestworld.h"
#include "source/common/core/tests/twoscenesession.h"
#include "source/common/storage/gamedata.h"

namespace {

class cFixtureArena : public cPikeWorld {
public:
    struct tZombie {
        int32_t mBodyType = 0;
        COORD3 mPosition;
        float mSpeedSq = 0.0f;
        int32_t mRagdoll = RAGDOLL_NONE;
        bool mHeld = true;
        int32_t mCaughtBy = -1;
        int32_t mImpulses = 0;
        COORD3 mLastImpulse;
    };
    static constexpr float SPACING = 3.0f;
    static constexpr float RADIUS = 1.0f;

    cFixtureArena() {
        for (int32_t n = 0; n < cMiniGamePike::NUM_DROP_POINTS; ++n)
            mVolumes[n] = {(n % 3 - 1) * SPACING, 0.0f, (n / 3 - 1) * SPACING};
        for (bool& launcher : mLaunchers) launcher = true;
    }
    bool FindDropPoint(cScene*, int32_t index, COORD3* position) override {
        *position = {(index % 3 - 1) * SPACING, 0.0f, (index / 3 - 1) * SPACING};
        return true;
    }
    void PlaceDropPoint(cScene*, int32_t index, const COORD3& position, bool active) override {
        mVolumes[index] = position;
        mActive[index] = active;
    }
    bool DropPointContains(cScene*, int32_t index, const COORD3& p) override {
        const float dx = p.x - mVolumes[index].x, dz = p.z - mVolumes[index].z;
        return dx * dx + dz * dz <= RADIUS * RADIUS;
    }
    bool FindLauncher(cScene*, int32_t index) override { return mLaunchers[index]; }
    bool FireLauncher(cScene*, int32_t index, COORD3* node, COORD3* forward) override {
        mFired.push_back(index);
        *node = {20.0f, 2.0f, static_cast<float>(index)};
        *forward = {0.0f, 0.0f, 1.0f};
        return true;
    }
    int32_t CreateZombie(cScene*, int32_t bodyType, const COORD3& position) override {
        tZombie zombie;
        zombie.mBodyType = bodyType;
        zombie.mPosition = position;
        mZombies.push_back(zombie);
        return static_cast<int32_t>(mZombies.size()) - 1;
    }
    void SetZombieHeld(cScene*, int32_t zombie, bool held) override { mZombies[zombie].mHeld = held; }
    int32_t GetRagdollState(cScene*, int32_t zombie) override { return mZombies[zombie].mRagdoll; }
    void StartRagdoll(cScene*, int32_t zombie) override { mZombies[zombie].mRagdoll = RAGDOLL_STARTED; }
    void ActivateRagdoll(cScene*, int32_t zombie) override { mZombies[zombie].mRagdoll = RAGDOLL_ACTIVE; }
    bool GetZombieMotion(cScene*, int32_t zombie, COORD3* position, float* speedSq) override {
        *position = mZombies[zombie].mPosition;
        *speedSq = mZombies[zombie].mSpeedSq;
        return true;
    }
    void ApplyImpulse(cScene*, int32_t zombie, const COORD3& linear, const COORD3&) override {
        ++mZombies[zombie].mImpulses;
        mZombies[zombie].mLastImpulse = linear;
    }
    // The limb the tests name for every landing.
    int32_t ApplyLimbHit(cScene*, int32_t, const COORD3&) override { return mLimbHit; }
    void ExplodeLimbs(cScene*, int32_t zombie, uint32_t limbBits) override { mBursts.push_back(zombie * 1000 + static_cast<int32_t>(limbBits)); }
    void ReleaseZombie(cScene*, int32_t zombie) override { mZombies[zombie].mRagdoll = RAGDOLL_GONE; }
    void CatchZombie(cScene*, int32_t zombie, int32_t winner) override { mZombies[zombie].mCaughtBy = winner; }
    void CountWin(cScene*, int32_t winner) override { ++mWins[winner & 3]; }
    void ReactToWinner(cScene*, int32_t player, int32_t winner) override { mReactions.push_back(player * 10 + winner); }
    void ClearReaction(cScene*, cGameActor*) override {}
    bool GetPlayerPosition(cScene*, int32_t player, COORD3* out) override {
        if (!mHasPlayer[player]) return false;
        *out = mPlayers[player];
        return true;
    }
    bool HasPendingAnimation(cScene*, int32_t) override { return false; }
    void HoldPlayerBlend(cScene*, int32_t player) override { mHeldBlends.insert(player); }
    // Each machine reads its own local player's buttons.
    void ReadButtons(cScene* scene, int32_t* pressed, int32_t* count) override {
        const int32_t local = scene->GetLocalUserPlayer() & 3;
        *pressed = mPressed[local];
        *count = mPressCount[local];
    }
    bool GivePike(cScene*, int32_t colourIndex) override {
        mPikeColours.push_back(colourIndex);
        return true;
    }
    void CreateMarkers(cScene*) override { ++mMarkerSets; }
    void ReleaseMarkers(cScene*) override { --mMarkerSets; }
    void DrawMarker(cScene*, int32_t marker, const COORD3&, float, float, float) override { mDrawn.push_back(marker); }

    // The player stands on the drop point's volume, at the heading and distance.
    void Stand(int32_t player, const COORD3& centre, float heading, float distance) {
        mHasPlayer[player] = true;
        mPlayers[player] = {centre.x + distance * std::sin(heading), 0.0f, centre.z + distance * std::cos(heading)};
    }

    COORD3 mVolumes[cMiniGamePike::NUM_DROP_POINTS];
    bool mActive[cMiniGamePike::NUM_DROP_POINTS] = {};
    bool mLaunchers[cMiniGamePike::NUM_LAUNCHERS] = {};
    std::vector<int32_t> mFired;
    std::vector<tZombie> mZombies;
    std::vector<int32_t> mReactions;
    bool mHasPlayer[4] = {};
    COORD3 mPlayers[4];
    int32_t mPressed[4] = {4, 4, 4, 4};
    int32_t mPressCount[4] = {};
    int32_t mMarkerSets = 0;
    std::vector<int32_t> mPikeColours;
    std::vector<int32_t> mDrawn;
    std::set<int32_t> mHeldBlends;
    int32_t mWins[4] = {};
    int32_t mLimbHit = 8;
    std::vector<int32_t> mBursts;
};

int32_t Pack(int32_t x, int32_t z) {
    return static_cast<int32_t>((static_cast<uint32_t>(static_cast<uint16_t>(x)) << 16) | static_cast<uint16_t>(z));
}

class PikeArena : public ::testing::Test {
protected:
    PikeArena() {
        mOwnGameData = cGameData::Instance() == nullptr;
        cGameData::Create();
        mGameWorld = GetPikeWorld();
        SetPikeWorld(&mArena);
        mMiniGames = mWorld.Scene().GetAIManager()->GetMiniGameManager();
        mMiniGames->StartMiniGame(cMiniGamePike::TYPE);
        mPike = dynamic_cast<cMiniGamePike*>(mMiniGames->GetMiniGameByType(cMiniGamePike::TYPE));
        mPike->StartPlay();
        mPaused = gConfig.pause_minigame_timer;
    }
    ~PikeArena() override {
        SetPikeWorld(mGameWorld);
        gConfig.pause_minigame_timer = mPaused;
        if (mOwnGameData) cGameData::Destroy();
        cController::SetState(mControllerState);
    }
    // The event as the host sends it, through the broadcasts and the pike's handler.
    void Send(int32_t kind, int32_t dropPoint, int32_t player, int32_t extra) {
        cPikeBroadcastEvent event(kind, dropPoint, player, extra);
        BroadcastMiniGameEvent(&mWorld.Scene(), event, BROADCAST_NORMAL, __FILE__, __LINE__);
    }
    // An event of another player's machine, as the handler passes it on once it has checked its sender.
    void FromPeer(int32_t kind, int32_t dropPoint, int32_t player, int32_t extra) {
        mPike->OnPikeEvent(kind, dropPoint, player, extra);
    }
    void Frames(int32_t count, float step) {
        for (int32_t n = 0; n < count; ++n) mPike->UpdateFrame(step);
    }
    // Frames until the drop point's drop is over (its marker slot given back).
    void PlayOut(int32_t dropPoint, float step = 0.1f) {
        for (int32_t n = 0; n < 400 && mPike->GetDropPoint(dropPoint)->mMarkerSlot >= 0; ++n) mPike->UpdateFrame(step);
    }

    uint32_t mControllerState = cController::GetState();
    bool mOwnGameData = false;
    uint8_t mPaused = 0;
    cFixtureArena mArena;
    gametest::cGameWorld mWorld;
    cMiniGameManager* mMiniGames = nullptr;
    cMiniGamePike* mPike = nullptr;
    cPikeWorld* mGameWorld = nullptr;
};

TEST_F(PikeArena, DropsTakeTheirMarkerMoveTheVolumeAndLastTenSecondsForTheFirstTwoThenFive) {
    ASSERT_NE(mPike, nullptr);
    EXPECT_EQ(mArena.mMarkerSets, 1);
    EXPECT_EQ(mPike->mExtraTime, 1.0f);
    EXPECT_EQ(cGameData::Instance()->GetTracker()->GetMinigameValue(), 1);
    // The local player 0 gets its pike in its colour.
    EXPECT_EQ(mArena.mPikeColours, std::vector<int32_t>{mPike->GetColourIndex(0)});
    // Every player's minigame blend is held.
    EXPECT_EQ(mArena.mHeldBlends, (std::set<int32_t>{0, 1, 2, 3}));
    Send(cMiniGamePike::EVENT_DROP_SCHEDULED, 4, 4, Pack(-150, 149));
    const cMiniGamePike::tDropPoint* point = mPike->GetDropPoint(4);
    EXPECT_EQ(point->mMarkerSlot, 0);
    EXPECT_FLOAT_EQ(point->mTimer, 10.0f);
    EXPECT_TRUE(mArena.mActive[4]);
    EXPECT_NEAR(mArena.mVolumes[4].x, -1.5f, 1e-5f);
    EXPECT_NEAR(mArena.mVolumes[4].z, 1.49f, 1e-5f);
    EXPECT_EQ(mPike->GetMarker(0).mDropPoint, 4);
    EXPECT_FLOAT_EQ(mPike->GetMarker(0).mScale, 2.0f);
    Send(cMiniGamePike::EVENT_DROP_SCHEDULED, 0, 4, Pack(0, 0));
    EXPECT_EQ(mPike->GetDropPoint(0)->mMarkerSlot, 1);
    EXPECT_FLOAT_EQ(mPike->GetDropPoint(0)->mTimer, 10.0f);
    // Offsets beyond the sender's range are refused whole.
    Send(cMiniGamePike::EVENT_DROP_SCHEDULED, 8, 4, Pack(150, 0));
    Send(cMiniGamePike::EVENT_DROP_SCHEDULED, 8, 4, Pack(0, -151));
    EXPECT_EQ(mPike->GetDropPoint(8)->mMarkerSlot, -1);
    EXPECT_EQ(mPike->mDropCounter, 2);
    // Both play out (nobody joined); the third drop lasts five seconds.
    PlayOut(4);
    PlayOut(0);
    Send(cMiniGamePike::EVENT_DROP_SCHEDULED, 8, 4, Pack(0, 0));
    EXPECT_FLOAT_EQ(mPike->GetDropPoint(8)->mTimer, 5.0f);
}

TEST_F(PikeArena, TheMarkerShrinksWithItsTimerSpinsBothWaysAndDrawsOnlyWithASecondLeft) {
    Send(cMiniGamePike::EVENT_DROP_SCHEDULED, 4, 4, Pack(0, 0));
    struct {
        int32_t frames;
        float scale;
    } const cases[] = {{1, 2.0f}, {50, 2.0f}, {60, 1.6f}, {80, 0.8f}, {89, 0.5f}};
    int32_t done = 0;
    for (const auto& c : cases) {
        Frames(c.frames - done, 0.1f);
        done = c.frames;
        const float timer = 10.0f - 0.1f * static_cast<float>(done);
        EXPECT_NEAR(mPike->GetDropPoint(4)->mTimer, timer, 1e-3f) << done;
        EXPECT_NEAR(mPike->GetMarker(0).mScale, c.scale, 1e-3f) << done;
        const float spinA = std::fmod(0.05f * static_cast<float>(done), 6.2831853f);
        const float spinB = std::fmod(6.2831853f * 10.0f - 0.1f * static_cast<float>(done), 6.2831853f);
        EXPECT_NEAR(mPike->GetMarker(0).mSpinA, spinA, 1e-3f) << done;
        EXPECT_NEAR(mPike->GetMarker(0).mSpinB, spinB, 1e-3f) << done;
    }
    mPike->Render(0);
    EXPECT_EQ(mArena.mDrawn.size(), 1u);
    Frames(15, 0.1f);  // 0.5 s left
    mArena.mDrawn.clear();
    mPike->Render(0);
    EXPECT_TRUE(mArena.mDrawn.empty());
}

TEST_F(PikeArena, SchedulingDrawsAmongTheDropPointsAwayFromTheActiveMarkersAndTheLastOne) {
    struct {
        int32_t markers[2];  // -1: that marker inactive
        int32_t last;
        std::set<int32_t> expected;
    } const cases[] = {
        {{-1, -1}, -1, {0, 1, 2, 3, 4, 5, 6, 7, 8}},
        // An inactive marker excludes nothing, drop point 2 included.
        {{-1, -1}, 4, {0, 1, 2, 3, 5, 6, 7, 8}},
        {{4, -1}, -1, {0, 2, 6, 8}},
        {{0, -1}, 8, {2, 4, 5, 6, 7}},
        {{2, 6}, -1, {0, 4, 8}},
        {{3, 5}, 1, {7}},
        // A drop point waiting for its verdict still holds its marker slot: nothing qualifies.
        {{3, 5}, 1, {}},
    };
    for (const auto& c : cases) {
        for (int32_t m = 0; m < 2; ++m) {
            mPike->mMarkers[m] = cMiniGamePike::tMarker{};
            mPike->mMarkers[m].mActive = c.markers[m] >= 0;
            mPike->mMarkers[m].mDropPoint = c.markers[m] >= 0 ? c.markers[m] : 7;  // a stale index when inactive
        }
        if (c.markers[0] < 0 && c.markers[1] < 0) mPike->mMarkers[0].mDropPoint = -1;
        mPike->mLastDropPoint = c.last;
        mPike->mDropPoints[7].mMarkerSlot = c.expected.empty() ? 0 : -1;
        std::set<int32_t> drawn;
        for (int32_t n = 0; n < 400; ++n) drawn.insert(mPike->ChooseDropPoint());
        if (c.expected.empty()) {
            EXPECT_EQ(drawn, std::set<int32_t>{-1}) << c.markers[0] << "," << c.markers[1];
        } else {
            EXPECT_EQ(drawn, c.expected) << c.markers[0] << "," << c.markers[1] << " last " << c.last;
        }
    }
}

TEST_F(PikeArena, TheLauncherNeverRepeatsWhileAnotherIsPresentAndNoneFiresWithoutLaunchers) {
    struct {
        std::vector<int32_t> present;
        int32_t last;
        std::set<int32_t> expected;
    } const cases[] = {
        {{0, 1, 2, 3, 4, 5, 6, 7, 8, 9}, 3, {0, 1, 2, 4, 5, 6, 7, 8, 9}},
        {{3, 7}, 3, {7}},
        {{3}, 3, {3}},
        {{2, 5}, 0, {2, 5}},
        {{}, 0, {-1}},
    };
    for (const auto& c : cases) {
        for (bool& launcher : mPike->mLaunchers) launcher = false;
        for (int32_t n : c.present) mPike->mLaunchers[n] = true;
        mPike->mLastLauncher = c.last;
        std::set<int32_t> drawn;
        for (int32_t n = 0; n < 300; ++n) drawn.insert(mPike->ChooseLauncher());
        EXPECT_EQ(drawn, c.expected) << c.present.size();
    }
    // Fired through the event: a zombie one metre below the node, the launcher the last one.
    for (bool& launcher : mPike->mLaunchers) launcher = true;
    mPike->mLastLauncher = 0;
    Send(cMiniGamePike::EVENT_LAUNCHER_FIRES, 0, 0, 0);
    ASSERT_EQ(mArena.mFired.size(), 1u);
    EXPECT_NE(mArena.mFired[0], 0);
    EXPECT_EQ(mPike->mLastLauncher, mArena.mFired[0]);
    ASSERT_EQ(mArena.mZombies.size(), 1u);
    EXPECT_FLOAT_EQ(mArena.mZombies[0].mPosition.y, 1.0f);
    EXPECT_EQ(mPike->mLaunchedZombies[0], 0);
}

TEST_F(PikeArena, ALaunchedZombieGoesLimpIsPushedWhileSlowAndAboveSevenMetresSchedulesTheNextDrop) {
    Send(cMiniGamePike::EVENT_LAUNCHER_FIRES, 0, 0, 0);
    cFixtureArena::tZombie& zombie = mArena.mZombies[0];
    zombie.mPosition = {0.0f, 3.0f, -10.0f};  // the origin lies along +z: heading 0, tilted about +x
    // Limp and set going in one frame, and nothing more that frame.
    Frames(1, 0.1f);
    EXPECT_EQ(zombie.mRagdoll, cPikeWorld::RAGDOLL_ACTIVE);
    EXPECT_EQ(zombie.mImpulses, 0);
    Frames(1, 0.1f);
    ASSERT_EQ(zombie.mImpulses, 1);
    EXPECT_NEAR(zombie.mLastImpulse.y, 100.0f * std::cos(0.2617994f), 1e-3f);
    EXPECT_NEAR(zombie.mLastImpulse.z, 100.0f * std::sin(0.2617994f), 1e-3f);
    zombie.mSpeedSq = 60.0f;
    Frames(1, 0.1f);
    EXPECT_EQ(zombie.mImpulses, 1);
    zombie.mPosition.y = 7.5f;
    Frames(1, 0.1f);
    EXPECT_EQ(zombie.mRagdoll, cPikeWorld::RAGDOLL_GONE);
    EXPECT_EQ(mPike->mLaunchedZombies[0], -1);
    int32_t scheduled = 0;
    for (int32_t n = 0; n < cMiniGamePike::NUM_DROP_POINTS; ++n) scheduled += mPike->GetDropPoint(n)->mMarkerSlot >= 0;
    EXPECT_EQ(scheduled, 1);
}

TEST_F(PikeArena, ALonePlayerReadsNoButtonsKeepsTenAndCatchesForAThousandAfterATenthOfASecond) {
    Send(cMiniGamePike::EVENT_DROP_SCHEDULED, 4, 4, Pack(0, 0));
    mArena.Stand(0, mArena.mVolumes[4], 0.0f, 0.5f);
    EXPECT_EQ(mPike->FindDropPointOfPlayer(0), 4);
    ASSERT_TRUE(mPike->CanJoinDropPoint(4));
    mPike->StartSequence(4, 0);
    EXPECT_TRUE(mPike->mSequenceActive);
    for (int32_t n = 1; n < cMiniGamePike::SEQUENCE_LENGTH; ++n) EXPECT_NE(mPike->mSequence[n], mPike->mSequence[n - 1]);
    EXPECT_EQ(mPike->GetDropPoint(4)->mScores[0], 10);
    EXPECT_FLOAT_EQ(mPike->GetDropPoint(4)->mTimer, 12.0f);
    mArena.mPressed[0] = mPike->mSequence[0];
    mArena.mPressCount[0] = 1;
    Frames(5, 0.1f);
    EXPECT_EQ(mPike->GetDropPoint(4)->mScores[0], 10) << "one participant reads no buttons";
    PlayOut(4, 0.05f);
    // The catch: a zombie at the winner at 10.7 m on its pike, then the points and the next launch.
    ASSERT_FALSE(mArena.mZombies.empty());
    EXPECT_EQ(mArena.mZombies.back().mCaughtBy, 0);
    EXPECT_FLOAT_EQ(mArena.mZombies.back().mPosition.y, 10.7f);
    EXPECT_EQ(mPike->GetWinner(0).mPlayer, 0);
    // The delay of 0.1 s started in the verdict's frame.
    EXPECT_NEAR(mPike->GetWinner(0).mDelay, 0.05f, 1e-4f);
    EXPECT_FALSE(mPike->mSequenceActive);
    EXPECT_EQ(mPike->mLastWinner, 0);
    EXPECT_EQ(mPike->mLastParticipants, 1);
    EXPECT_EQ(mWorld.Scene().GetCameraDirector()->GetMode(), 20);
    EXPECT_EQ(mPike->GetResultPose(0), 0);
    EXPECT_EQ(mArena.mWins[0], 1) << "the winner's record counts the won drop point";
    const size_t fired = mArena.mFired.size();
    Frames(1, 0.05f);
    EXPECT_EQ(mPike->GetScore(0), 1000);
    EXPECT_EQ(mPike->GetWinner(0).mPlayer, cMiniGamePike::NO_PLAYER);
    EXPECT_EQ(mArena.mFired.size(), fired + 1);
    EXPECT_FALSE(mArena.mZombies[mArena.mZombies.size() - 2].mHeld);
}

TEST_F(PikeArena, ContestedPressesScoreAWrongOrDoublePressLocksOutAndATieGoesToTheLowerIndex) {
    Send(cMiniGamePike::EVENT_DROP_SCHEDULED, 4, 4, Pack(0, 0));
    mArena.Stand(0, mArena.mVolumes[4], 0.0f, 1.5f);
    mArena.Stand(1, mArena.mVolumes[4], 3.14159f, 1.5f);
    FromPeer(cMiniGamePike::EVENT_PLAYER_JOINED, 4, 1, 12);
    mPike->StartSequence(4, 0);
    // A late joiner starts with the average: (12) / 1.
    EXPECT_EQ(mPike->GetDropPoint(4)->mScores[0], 12);
    EXPECT_EQ(mPike->GetDropPoint(4)->mParticipants, 2);
    EXPECT_FLOAT_EQ(mPike->GetDropPoint(4)->mTimer, 14.0f);
    EXPECT_EQ(cController::GetState(), 4u);
    EXPECT_EQ(mWorld.Scene().GetCameraDirector()->GetMode(), 19);
    // Two at once: a wrong press, half a second of lockout.
    mArena.mPressed[0] = mPike->mSequence[0];
    mArena.mPressCount[0] = 2;
    Frames(1, 0.1f);
    EXPECT_FLOAT_EQ(mPike->mLockout, 0.5f);
    mArena.mPressCount[0] = 0;
    Frames(6, 0.1f);
    EXPECT_LE(mPike->mLockout, 0.0f);
    EXPECT_EQ(mPike->GetDropPoint(4)->mScores[0], 12);
    mArena.mPressCount[0] = 1;
    // Right presses, each one shifting the sequence.
    for (int32_t press = 0; press < 3; ++press) {
        mArena.mPressed[0] = mPike->mSequence[0];
        const int32_t next = mPike->mSequence[1];
        Frames(1, 0.1f);
        EXPECT_EQ(mPike->mSequence[0], next);
    }
    EXPECT_EQ(mPike->GetDropPoint(4)->mScores[0], 15);
    // A wrong single button.
    mArena.mPressed[0] = (mPike->mSequence[0] + 1) % 4;
    Frames(1, 0.1f);
    EXPECT_FLOAT_EQ(mPike->mLockout, 0.5f);
    EXPECT_EQ(mPike->GetDropPoint(4)->mScores[0], 15);
    mArena.mPressCount[0] = 0;
    // Player 1 draws level from its own machine; a tie goes to player 0.
    for (int32_t n = 0; n < 3; ++n) FromPeer(cMiniGamePike::EVENT_CORRECT_BUTTON, 4, 1, 0);
    EXPECT_EQ(mPike->GetDropPoint(4)->mScores[1], 15);
    PlayOut(4);
    EXPECT_EQ(mPike->GetWinner(0).mPlayer, 0);
    EXPECT_EQ(mPike->GetWinner(0).mParticipants, 2);
    EXPECT_NEAR(mPike->GetWinner(0).mDelay, 1.6f, 1e-4f);
    EXPECT_EQ(mArena.mReactions, std::vector<int32_t>{10});
    EXPECT_EQ(mPike->GetResultPose(0), 1);
    EXPECT_EQ(mPike->GetResultPose(1), 0);
    EXPECT_EQ(cController::GetState(), 1u);
    Frames(18, 0.1f);
    EXPECT_EQ(mPike->GetScore(0), 2000);
    EXPECT_EQ(mPike->GetScore(1), 0);
}

TEST_F(PikeArena, ADropPointCannotBeJoinedInItsLastSecondOrOnceLocked) {
    Send(cMiniGamePike::EVENT_DROP_SCHEDULED, 4, 4, Pack(0, 0));
    Frames(89, 0.1f);  // 1.1 s left
    EXPECT_TRUE(mPike->CanJoinDropPoint(4));
    Frames(1, 0.1f);
    EXPECT_FALSE(mPike->CanJoinDropPoint(4));
    mPike->StartSequence(4, 0);
    EXPECT_FALSE(mPike->mSequenceActive);
    Send(cMiniGamePike::EVENT_DROP_SCHEDULED, 0, 4, Pack(0, 0));
    mPike->mDropPoints[0].mLocked = true;
    EXPECT_FALSE(mPike->CanJoinDropPoint(0));
    EXPECT_FALSE(mPike->CanJoinDropPoint(9));
}

// A join counts once: a player already in, a drop point with no drop, or a score that would not count
// the player in changes neither the count nor the timer.
TEST_F(PikeArena, AJoinCountsOnceAtADropWithAScoreAboveNothing) {
    Send(cMiniGamePike::EVENT_DROP_SCHEDULED, 4, 4, Pack(0, 0));
    FromPeer(cMiniGamePike::EVENT_PLAYER_JOINED, 4, 1, 10);
    struct tJoin {
        int32_t mDropPoint, mPlayer, mScore;
    };
    const tJoin refused[] = {{4, 1, 10}, {4, 1, 30}, {3, 2, 10}, {4, 2, 0}, {4, 3, -5}};
    for (const tJoin& join : refused) {
        FromPeer(cMiniGamePike::EVENT_PLAYER_JOINED, join.mDropPoint, join.mPlayer, join.mScore);
        EXPECT_EQ(mPike->GetDropPoint(4)->mParticipants, 1) << join.mDropPoint << " " << join.mPlayer;
        EXPECT_EQ(mPike->GetDropPoint(3)->mParticipants, 0);
        EXPECT_FLOAT_EQ(mPike->GetDropPoint(4)->mTimer, 12.0f);
        EXPECT_EQ(mPike->GetDropPoint(4)->mScores[1], 10);
    }
    FromPeer(cMiniGamePike::EVENT_PLAYER_JOINED, 4, 2, 10);
    EXPECT_EQ(mPike->GetDropPoint(4)->mParticipants, 2);
}

TEST_F(PikeArena, AnUncontestedDropFallsFromEightMetresAndItsLandingFiresTheNextLauncher) {
    Send(cMiniGamePike::EVENT_DROP_SCHEDULED, 2, 4, Pack(0, 0));
    PlayOut(2);
    ASSERT_EQ(mArena.mZombies.size(), 1u);
    EXPECT_EQ(mArena.mZombies[0].mCaughtBy, -1);
    EXPECT_FLOAT_EQ(mArena.mZombies[0].mPosition.y, 8.0f);
    EXPECT_FLOAT_EQ(mArena.mZombies[0].mPosition.x, 3.0f);
    EXPECT_EQ(mPike->mDroppedZombies[0], 0);
    EXPECT_FALSE(mArena.mActive[2]);
    EXPECT_FALSE(mPike->GetMarker(0).mActive);
    // Limp, then pushed down while slow.
    Frames(2, 0.1f);
    EXPECT_EQ(mArena.mZombies[0].mImpulses, 1);
    EXPECT_FLOAT_EQ(mArena.mZombies[0].mLastImpulse.y, -50.0f);
    // Only the floor (a static body, kind 1) at height 0 or below lands it; a hard landing on a limb
    // bursts that limb.
    struct tContact {
        uint32_t mOtherKind;
        float mHeight;
        int32_t mLimb;
        float mSpeed;
        bool mLands;
        int32_t mBurst;  // the limb bits burst, 0 none
    };
    const tContact contacts[] = {
        {2, -0.01f, 8, 1.0f, false, 0},   // a prop
        {1, 0.2f, 8, 1.0f, false, 0},     // above the floor
        {1, 0.0f, 3, 20.0f, true, 0},     // a limb, but not fast enough (400 is not above 400)
        {1, -0.01f, 8, 30.0f, true, 0},   // fast, but no limb
        {1, -0.01f, 5, 21.0f, true, 32},  // fast on limb 5
    };
    for (const tContact& contact : contacts) {
        mArena.mBursts.clear();
        mArena.mFired.clear();
        mArena.mZombies[0].mHeld = true;
        mPike->mDroppedZombies[0] = 0;
        mArena.mLimbHit = contact.mLimb;
        cMiniGameInterface::tMinigameCollision collision;
        collision.mKinds[0] = contact.mOtherKind;
        collision.mKinds[1] = 32;
        collision.mZombies[1] = 0;
        collision.mPosition = {3.0f, contact.mHeight, -3.0f};
        collision.mVelocities[1] = {0.0f, -contact.mSpeed, 0.0f};
        mMiniGames->OnObjectsCollided(collision);
        EXPECT_EQ(mPike->mDroppedZombies[0], contact.mLands ? -1 : 0) << contact.mHeight << " " << contact.mOtherKind;
        EXPECT_EQ(mArena.mZombies[0].mHeld, !contact.mLands);
        EXPECT_EQ(mArena.mFired.size(), contact.mLands ? 1u : 0u);
        EXPECT_EQ(mArena.mBursts, contact.mBurst != 0 ? std::vector<int32_t>{contact.mBurst} : std::vector<int32_t>{});
    }
}

// The player's logics and the game-show player see the drop points as pike zones; the approach
// warpers and the plant-pike goal read each participant's ring spot and adjusting flag.
TEST_F(PikeArena, TheDropPointsAnswerAsPikeZonesAndThePlantPikeGoalReadsTheAdjustingFlag) {
    EXPECT_EQ(cPlantPikeGoal::sPikeByte, &PikeAdjustingByte);
    Send(cMiniGamePike::EVENT_DROP_SCHEDULED, 4, 4, Pack(0, 0));
    const COORD3 centre = mArena.mVolumes[4];
    mArena.Stand(0, centre, 0.0f, 0.5f);
    cMiniGameInterface& zones = *mPike;
    EXPECT_EQ(zones.FindPlayerZone(0), 4);
    EXPECT_TRUE(zones.IsPikeZoneFree(4));
    EXPECT_FALSE(zones.IsPikeZoneFree(3));
    EXPECT_FLOAT_EQ(zones.GetPikeZone(4)->mValue, 10.0f);
    EXPECT_EQ(zones.GetPikeZone(3)->mObjectFlag, 1);
    EXPECT_TRUE(zones.IsPlayerActive(4));
    EXPECT_FLOAT_EQ(zones.GetPlayerLocatorPosition(4).x, centre.x);
    EXPECT_FALSE(PikeAdjustingByte(mMiniGames, 0)) << "not in a drop point's sequence yet";
    zones.StartPikeZone(4, 0);
    EXPECT_TRUE(zones.IsPikeInProgress());
    Frames(1, 0.1f);
    COORD3 slot{};
    ASSERT_TRUE(mMiniGames->GetPikeSlotPosition(0, &slot));
    EXPECT_NEAR(std::hypot(slot.x - centre.x, slot.z - centre.z), 0.6f, 1e-4f);
    COORD3 locator{};
    ASSERT_TRUE(mMiniGames->GetPikePlayerLocatorPosition(0, &locator));
    EXPECT_FLOAT_EQ(locator.z, centre.z);
    EXPECT_TRUE(PikeAdjustingByte(mMiniGames, 0));
    // On the ring the flag clears; an index beyond the players, or no manager, reads clear.
    mArena.Stand(0, centre, 0.0f, 1.5f);
    Frames(1, 0.1f);
    EXPECT_FALSE(PikeAdjustingByte(mMiniGames, 0));
    mArena.Stand(0, centre, 0.0f, 0.5f);
    Frames(1, 0.1f);
    EXPECT_TRUE(PikeAdjustingByte(mMiniGames, 0));
    EXPECT_FALSE(PikeAdjustingByte(mMiniGames, 4));
    EXPECT_FALSE(PikeAdjustingByte(mMiniGames, -1));
    EXPECT_FALSE(PikeAdjustingByte(nullptr, 0));
    // After the game nobody has a ring spot.
    mPike->Finish();
    EXPECT_FALSE(mMiniGames->GetPikeSlotPosition(0, &slot));
}

TEST_F(PikeArena, ResultPosesWalkBackwardsRoundTheOrderFromTheWinner) {
    struct {
        int32_t participants;
        int32_t order[4];
        int32_t winner;
        int32_t poses[4];
    } const cases[] = {
        {1, {2, 4, 4, 4}, 2, {9, 9, 0, 9}},
        {2, {0, 3, 4, 4}, 3, {0, 9, 9, 1}},
        {3, {0, 1, 2, 4}, 1, {1, 2, 3, 9}},
        {4, {0, 1, 2, 3}, 2, {4, 2, 3, 5}},
        {4, {3, 1, 0, 2}, 3, {4, 5, 2, 3}},
    };
    for (const auto& c : cases) {
        int32_t poses[4] = {9, 9, 9, 9};
        cMiniGamePike::AssignResultPoses(c.order, c.participants, c.winner, poses);
        for (int32_t p = 0; p < 4; ++p) EXPECT_EQ(poses[p], c.poses[p]) << c.participants << " player " << p;
    }
}

TEST_F(PikeArena, TheRingTurnsPlayersApartAtMostADegreeACallAndBringsThemToOneAndAHalfMetres) {
    Send(cMiniGamePike::EVENT_DROP_SCHEDULED, 4, 4, Pack(0, 0));
    const COORD3 centre = mArena.mVolumes[4];
    struct {
        float heading0, distance0, heading1;  // player 1 at 1.5 m; heading1 < 0: player 0 alone
        float heading, distance;
        bool adjusting;
    } const cases[] = {
        // Alone: the heading stays, the distance moves by a fifth, outwards at most 0.1 m.
        {0.3f, 3.0f, -1.0f, 0.3f, 2.7f, true},
        {0.3f, 0.5f, -1.0f, 0.3f, 0.6f, true},
        {0.3f, 1.55f, -1.0f, 0.3f, 1.5f, false},
        // Facing each other already: nothing to do.
        {0.0f, 1.5f, 3.14159265f, 0.0f, 1.5f, false},
        // Half a radian apart: away from the other by a degree.
        {0.0f, 1.5f, 0.5f, -0.017453292f, 1.5f, true},
        // Nearly opposite: a fifth of the gap, no more than a degree.
        {0.0f, 1.5f, 3.1f, -0.0083185f, 1.5f, true},
    };
    for (const auto& c : cases) {
        mPike->mDropPoints[4].mScores[0] = 10;
        mPike->mDropPoints[4].mScores[1] = c.heading1 < 0.0f ? 0 : 10;
        mArena.Stand(0, centre, c.heading0, c.distance0);
        if (c.heading1 >= 0.0f) mArena.Stand(1, centre, c.heading1, 1.5f);
        COORD3 spot{};
        const bool adjusting = mPike->GetRingPosition(4, 0, &spot);
        EXPECT_EQ(adjusting, c.adjusting) << c.heading0 << " " << c.distance0 << " " << c.heading1;
        EXPECT_EQ(mPike->IsAdjusting(0), c.adjusting);
        const float dx = spot.x - centre.x, dz = spot.z - centre.z;
        EXPECT_NEAR(std::sqrt(dx * dx + dz * dz), c.distance, 1e-4f);
        EXPECT_NEAR(std::atan2(dx, dz), c.heading, 1e-4f) << c.heading0 << " " << c.heading1;
    }
}

TEST_F(PikeArena, TimeUpClosesOpenDropPointsHoldsTheClockAndTheSyncGoesOnceEveryoneIsReady) {
    Send(cMiniGamePike::EVENT_DROP_SCHEDULED, 4, 4, Pack(0, 0));
    mArena.mHasPlayer[0] = true;
    const int32_t syncs = mMiniGames->GetPendingSyncs();
    mPike->TimeUp();
    EXPECT_EQ(mPike->GetState(), cMiniGameInterface::STATE_TIME_UP);
    EXPECT_TRUE(gConfig.pause_minigame_timer);
    // The closing added the drop point's sync, the end of the game its own.
    EXPECT_TRUE(mPike->GetDropPoint(4)->mLocked);
    EXPECT_EQ(mMiniGames->GetPendingSyncs(), syncs + 2);
    Frames(1, 0.1f);
    // Offline the verdict comes at once, and the lone player is ready.
    EXPECT_EQ(mPike->GetDropPoint(4)->mMarkerSlot, -1);
    EXPECT_TRUE(mPike->mPlayerReady[0]);
    EXPECT_EQ(mMiniGames->GetPendingSyncs(), syncs);
    EXPECT_FALSE(gConfig.pause_minigame_timer);
    // The zombies stay after time up.
    EXPECT_FALSE(mArena.mZombies.empty());
}

// Two machines over loopback: the host schedules and decides, each machine reports its own player, and
// both arrive at the same verdicts, scores and end of the game; a press sent for another machine's
// player changes nothing on either.
TEST(PikeSession, TwoMachinesPlayDropsToTheSameVerdictsAndScoresAndARefusedSenderChangesNothing) {
    const uint32_t controllerState = cController::GetState();
    const uint8_t paused = gConfig.pause_minigame_timer;
    const bool ownGameData = cGameData::Instance() == nullptr;
    cGameData::Create();
    cFixtureArena arena;
    cPikeWorld* gameWorld = GetPikeWorld();
    {
        gametest::cTwoSceneSession session;
        gameWorld = GetPikeWorld();
        SetPikeWorld(&arena);
        cMiniGameManager* managers[2] = {};
        cMiniGamePike* pikes[2] = {};
        for (int32_t machine : {0, 1}) {
            session.As(machine, [&] {
                managers[machine] = session.Scene(machine).GetAIManager()->GetMiniGameManager();
                managers[machine]->StartMiniGame(cMiniGamePike::TYPE);
                pikes[machine] = dynamic_cast<cMiniGamePike*>(managers[machine]->GetMiniGameByType(cMiniGamePike::TYPE));
                pikes[machine]->StartPlay();
            });
        }
        ASSERT_TRUE(pikes[0] != nullptr && pikes[1] != nullptr);
        const auto send = [&](int32_t machine, int32_t kind, int32_t dropPoint, int32_t player, int32_t extra) {
            session.As(machine, [&] {
                cPikeBroadcastEvent event(kind, dropPoint, player, extra);
                BroadcastMiniGameEvent(&session.Scene(machine), event, BROADCAST_NORMAL, __FILE__, __LINE__);
            });
            session.Pump();
        };
        const auto frames = [&](int32_t count) {
            for (int32_t n = 0; n < count; ++n) {
                for (int32_t machine : {0, 1}) session.As(machine, [&] { pikes[machine]->UpdateFrame(0.1f); });
                session.Pump();
            }
        };
        // The host schedules a drop at 4; both players stand there and join from their own machines.
        send(0, cMiniGamePike::EVENT_DROP_SCHEDULED, 4, 4, Pack(10, -20));
        arena.Stand(0, arena.mVolumes[4], 0.0f, 0.5f);
        arena.Stand(1, arena.mVolumes[4], 3.0f, 0.5f);
        session.As(0, [&] { pikes[0]->StartSequence(4, 0); });
        session.Pump();
        session.As(1, [&] { pikes[1]->StartSequence(4, 1); });
        session.Pump();
        for (int32_t machine : {0, 1}) {
            EXPECT_EQ(pikes[machine]->GetDropPoint(4)->mParticipants, 2) << machine;
            EXPECT_EQ(pikes[machine]->GetDropPoint(4)->mScores[1], 10) << machine;
        }
        // The client presses for the host's player: refused on both machines.
        send(1, cMiniGamePike::EVENT_CORRECT_BUTTON, 4, 0, 0);
        for (int32_t machine : {0, 1}) EXPECT_EQ(pikes[machine]->GetDropPoint(4)->mScores[0], 10) << machine;
        // Nor may the client schedule a drop, which is the host's to decide.
        send(1, cMiniGamePike::EVENT_DROP_SCHEDULED, 8, 4, Pack(0, 0));
        for (int32_t machine : {0, 1}) EXPECT_EQ(pikes[machine]->GetDropPoint(8)->mMarkerSlot, -1) << machine;
        // The client's player presses right twice; the host's never.
        for (int32_t press = 0; press < 2; ++press) {
            arena.mPressed[1] = pikes[1]->mSequence[0];
            arena.mPressCount[1] = 1;
            frames(1);
            arena.mPressCount[1] = 0;
            frames(1);
        }
        for (int32_t machine : {0, 1}) EXPECT_EQ(pikes[machine]->GetDropPoint(4)->mScores[1], 12) << machine;
        // The host closes, waits for both final scores, and both machines give player 1 the catch.
        for (int32_t n = 0; n < 200 && pikes[1]->GetDropPoint(4)->mMarkerSlot >= 0; ++n) frames(1);
        frames(20);
        for (int32_t machine : {0, 1}) {
            EXPECT_EQ(pikes[machine]->GetDropPoint(4)->mMarkerSlot, -1) << machine;
            EXPECT_EQ(pikes[machine]->GetScore(1), 2000) << machine;
            EXPECT_EQ(pikes[machine]->GetScore(0), 0) << machine;
            EXPECT_EQ(pikes[machine]->GetResultPose(1), 1) << machine;
            EXPECT_EQ(pikes[machine]->GetResultPose(0), 0) << machine;
            EXPECT_EQ(managers[machine]->GetPendingSyncs(), 0) << machine;
        }
        EXPECT_EQ(pikes[1]->mLastWinner, 1);
        EXPECT_EQ(pikes[0]->mLastWinner, 1);
        // An uncontested drop: both machines drop a zombie from above drop point 0.
        const size_t zombies = arena.mZombies.size();
        send(0, cMiniGamePike::EVENT_DROP_SCHEDULED, 0, 4, Pack(0, 0));
        for (int32_t n = 0; n < 200 && pikes[1]->GetDropPoint(0)->mMarkerSlot >= 0; ++n) frames(1);
        for (int32_t machine : {0, 1}) EXPECT_GE(pikes[machine]->mDroppedZombies[0], 0) << machine;
        EXPECT_GE(arena.mZombies.size(), zombies + 2);
        // Time up: each machine holds the clock until both players are ready, then lets it go.
        for (int32_t machine : {0, 1}) pikes[machine]->mTimeLimit = pikes[machine]->mClock;
        frames(1);
        for (int32_t machine : {0, 1}) EXPECT_EQ(pikes[machine]->GetState(), cMiniGameInterface::STATE_TIME_UP) << machine;
        frames(2);
        for (int32_t machine : {0, 1}) {
            EXPECT_TRUE(pikes[machine]->mPlayerReady[0] && pikes[machine]->mPlayerReady[1]) << machine;
            EXPECT_FALSE(pikes[machine]->mEndSyncPending) << machine;
            EXPECT_EQ(managers[machine]->GetPendingSyncs(), 0) << machine;
        }
        frames(15);
        for (int32_t machine : {0, 1}) EXPECT_EQ(pikes[machine]->GetState(), cMiniGameInterface::STATE_FINISHED) << machine;
    }
    SetPikeWorld(gameWorld);
    gConfig.pause_minigame_timer = paused;
    if (ownGameData) cGameData::Destroy();
    cController::SetState(controllerState);
}

TEST(PikeCamera, ContestedPicksTheOrbitElseTheSequenceAndKeepsTheModeItLeft) {
    cCameraDirector camera;
    camera.SetMode(5);
    camera.SetPikeContested(true);
    EXPECT_EQ(camera.GetMode(), 19);
    EXPECT_EQ(camera.GetPreviousMode(), 5);
    camera.SetPikeContested(true);
    EXPECT_EQ(camera.GetPreviousMode(), 5);
    camera.SetPikeContested(false);
    EXPECT_EQ(camera.GetMode(), 20);
    EXPECT_EQ(camera.GetPreviousMode(), 19);
}

}  // namespace
