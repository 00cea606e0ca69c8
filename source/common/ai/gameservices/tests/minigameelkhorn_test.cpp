// The elkhorn in a started game scene over a fixture arena: four pens with their drop areas, droppers
// and scales, zombies the tests move about and touches the tests make. Its events go round through the
// game's broadcast handlers, as on one machine, or between two machines over loopback.
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <string>
#include <vector>

#include "source/common/ai/aimanager.h"
#include "source/common/ai/minigamemanager/minigameelkhorn.h"
#include "source/common/ai/minigamemanager/minigamemanager.h"
#include "source/common/assets/assetmanagers/zombiemanager/zombiemanager.h"
#include "source/common/core/broadcastevents.h"
#include "source/common/core/config.h"
#include "source/common/core/controller.h"
#include "source/common/core/tests/gametestworld.h"
#include "source/common/core/tests/twoscenesession.h"
#include "source/common/storage/gamedata.h"

namespace {

using cElk = cMiniGameElkhorn;

// Answers the elkhorn's world calls by arithmetic on the player or scale index, spacing the pens
// 20 metres apart, and keeps what the game does in public members. Tests set those members up, run
// the game, then read them back. It holds no rules of the game, so a score, a dip or a crush seen
// in a test comes from the code under test.
class cFixtureElkhorn : public cElkhornWorld {
public:
    // A zombie's handle is its index in mZombies. Crushing therefore sets a flag and leaves the
    // entry in place, because erasing one would shift the handles that the elkhorn's tables still
    // hold.
    struct tZombie {
        cScene* mScene = nullptr;
        int32_t mBodyType = 0;
        COORD3 mPosition;
        float mHeading = 0.0f;
        int32_t mState = 0;
        bool mCrushed = false;
        bool mHeld = false;
        bool mOnScale = false;
        int32_t mPool = -1;
    };
    // Player p's pen: a six by four metre area at x = 20 p, two metres up.
    static COORD3 Pen(int32_t player) { return {20.0f * static_cast<float>(player), 2.0f, 0.0f}; }
    // Over the middle of the pen, eight metres above its floor: player 0's dropper hangs at (3,
    // 10, 2).
    static COORD3 Dropper(int32_t player) { return {20.0f * static_cast<float>(player) + 3.0f, 10.0f, 2.0f}; }

    // Corner 0 is the origin, corner 1 lies six metres along x and corner 2 four metres along z.
    // The two edges from corner 0 are what the grid of standing places is laid along.
    bool FindDropArea(cScene*, int32_t player, COORD3 corners[3]) override {
        const COORD3 c = Pen(player);
        corners[0] = c;
        corners[1] = COORD3(c.x + 6.0f, c.y, c.z);
        corners[2] = COORD3(c.x, c.y, c.z + 4.0f);
        return true;
    }
    bool FindAimVolume(cScene*, int32_t player, COORD3* position) override {
        *position = COORD3(20.0f * static_cast<float>(player) + 3.0f, 2.0f, 2.0f);
        return true;
    }
    bool FindButton(cScene*, int32_t player, COORD3* position) override {
        *position = COORD3(20.0f * static_cast<float>(player), 1.0f, -3.0f);
        return true;
    }
    bool FindDropper(cScene*, int32_t player, COORD3* position) override {
        *position = Dropper(player);
        // The position is written either way; only the result says whether the prop exists. The
        // default of -1 matches no player, so each dropper is found.
        return player != mMissingDropper;
    }
    // The last position wins, which lets the dropper test read the height after each frame.
    void PlaceDropper(cScene*, int32_t player, const COORD3& position) override { mDroppers[player] = position; }
    void PlayDropperAnimation(cScene*, int32_t player) override { ++mDropperAnimations[player]; }
    // The box spans x 1..5 and z 1..3 of the pen.
    bool GetDropperBox(cScene*, int32_t player, COORD3* min, COORD3* max) override {
        // With the pen's origin at y 2, the box is one metre high, from y 3 to y 4. Player 2's box
        // spans x 41 to 45.
        const COORD3 c = Pen(player);
        *min = COORD3(c.x + 1.0f, 3.0f, 1.0f);
        *max = COORD3(c.x + 5.0f, 4.0f, 3.0f);
        return true;
    }
    // A crush draws its box, so the number of boxes kept here serves the tests as a count of
    // crushes.
    void DrawBox(cScene*, const COORD3& min, const COORD3& max) override { mBoxes.push_back({min, max}); }
    bool Dress(cScene*, const char* item) override {
        mDressed.push_back(item);
        return true;
    }
    void PlayPlayerAnimation(cScene*, int32_t request) override { mAnimations.push_back(request); }
    // Scale s stands at x = 20 s, with its plate at height 1.0 and the other part at 0.8. The same
    // heights go into mHeights, so GetScaleHeight agrees with what setup was told.
    bool PrepareScale(cScene*, int32_t scale, int32_t part, COORD3* position) override {
        *position = COORD3(20.0f * static_cast<float>(scale), part == PLATE ? 1.0f : 0.8f, 10.0f);
        mHeights[scale][part] = position->y;
        return true;
    }
    float GetScaleHeight(cScene*, int32_t scale, int32_t part) override { return mHeights[scale][part]; }
    // Only the speed is kept; mHeights does not move. A part thus reads as at rest in each frame,
    // and the speed asked for is the whole distance to the curve divided by the frame time.
    void DriveScale(cScene*, int32_t scale, int32_t part, float speed) override { mSpeeds[scale][part] = speed; }
    void PlaySound(cScene*, const char* name, const COORD3&) override { mSounds.push_back(name); }
    // Both machines of a session create into this one list, so mScene is what tells their zombies
    // apart. A new zombie has state 0 and belongs to no pool until a test sets mPool.
    int32_t CreateZombie(cScene* scene, int32_t bodyType, const COORD3& position, float heading) override {
        tZombie zombie;
        zombie.mScene = scene;
        zombie.mBodyType = bodyType;
        zombie.mPosition = position;
        zombie.mHeading = heading;
        mZombies.push_back(zombie);
        return static_cast<int32_t>(mZombies.size()) - 1;
    }
    bool GetZombie(cScene*, int32_t zombie, tZombieView* out) override {
        // A crushed zombie answers like a handle that was never given out: false, with the view
        // left as it was.
        if (zombie < 0 || zombie >= static_cast<int32_t>(mZombies.size()) || mZombies[zombie].mCrushed) return false;
        out->mPosition = mZombies[zombie].mPosition;
        out->mState = mZombies[zombie].mState;
        out->mBodyType = mZombies[zombie].mBodyType;
        out->mHasRagdoll = true;
        // The ragdoll height is simply the zombie's own height, so moving mPosition moves both.
        out->mRagdollHeight = mZombies[zombie].mPosition.y;
        return true;
    }
    void CrushZombie(cScene*, int32_t zombie) override { mZombies[zombie].mCrushed = true; }
    // Fills in the handles of the player's uncrushed zombies in order of creation, and stops at
    // capacity so the caller's array is not overrun.
    int32_t GetPoolZombies(cScene*, int32_t player, int32_t* out, int32_t capacity) override {
        int32_t n = 0;
        for (int32_t z = 0; z < static_cast<int32_t>(mZombies.size()) && n < capacity; ++z)
            if (mZombies[z].mPool == player && !mZombies[z].mCrushed) out[n++] = z;
        return n;
    }
    void SetZombieHeld(cScene*, int32_t zombie, bool held) override { mZombies[zombie].mHeld = held; }
    void MarkOnScale(cScene*, int32_t zombie) override { mZombies[zombie].mOnScale = true; }
    // Counts the question even when the answer is no, which lets a test tell how often the class
    // was asked for apart from how often its absence was logged.
    bool SetElkhornClass(cScene*, cZombieInfo*) override {
        ++mClassAsks;
        return mHasClass;
    }
    // No touch is ever read here; the tests build a tTouch themselves and hand it to OnScaleTouch.
    bool ReadTouch(cScene*, tAIWord, tAIWord, tAIWord, tTouch*) override { return false; }

    int32_t mMissingDropper = -1;
    COORD3 mDroppers[4];
    int32_t mDropperAnimations[4] = {};
    std::vector<std::pair<COORD3, COORD3>> mBoxes;
    std::vector<std::string> mDressed;
    std::vector<int32_t> mAnimations;
    // Indexed by scale, then by part, as is mSpeeds.
    float mHeights[4][2] = {};
    float mSpeeds[4][2] = {};
    std::vector<std::string> mSounds;
    std::vector<tZombie> mZombies;
    int32_t mClassAsks = 0;
    bool mHasClass = false;
};

// Starts the elkhorn in a game scene with the fixture arena installed, and puts the globals it
// changed back afterwards. Tests call the elkhorn's methods directly or step it with UpdateFrame,
// so time passes only as far as a test says.
class ElkhornArena : public ::testing::Test {
protected:
    ElkhornArena() {
        // Asked before Create, since the answer decides whether the destructor may destroy the
        // game data or must leave it to whoever made it.
        mOwnGameData = cGameData::Instance() == nullptr;
        cGameData::Create();
        mGameWorld = GetElkhornWorld();
        // The arena has to be in place before the mini game starts, because setup looks up
        // droppers, scales and drop areas through it.
        SetElkhornWorld(&mArena);
        // Taken before StartMiniGame, which changes these values. Taken later, it would hold the
        // elkhorn's own settings and the destructor would pass them on to the next test.
        mSaved = gZombieTuningValues;
        mMiniGames = mWorld.Scene().GetAIManager()->GetMiniGameManager();
        mMiniGames->StartMiniGame(cElk::TYPE);
        mElk = dynamic_cast<cElk*>(mMiniGames->GetMiniGameByType(cElk::TYPE));
        mElk->StartPlay();
        gConfig.pause_minigame_timer = 1;
    }
    // The body runs before the members are destroyed, so the global world pointer has left mArena
    // by the time mArena goes.
    ~ElkhornArena() override {
        SetElkhornWorld(mGameWorld);
        gZombieTuningValues = mSaved;
        gConfig.pause_minigame_timer = mPaused;
        if (mOwnGameData) cGameData::Destroy();
        cController::SetState(mControllerState);
    }
    // A batch for the local player topping the pen up from the counts, as its event brings it.
    void Batch(int32_t total, int32_t average = 0, int32_t fat = 0) { mElk->SpawnBatch(0, total, average, fat); }
    cGameActor* Local() { return mWorld.Scene().GetPlayer(mWorld.Scene().GetLocalUserPlayer()); }
    // State 2 counts as knocked down, and the touch is on a scale base; tests override one of
    // these to get a refusal. The speed goes into the first slot only, and downward speeds are
    // negative.
    cElkhornWorld::tTouch Touch(int32_t zombie, int32_t scale, float speed, int32_t state = 2) {
        cElkhornWorld::tTouch touch;
        touch.mZombie = zombie;
        touch.mState = state;
        touch.mScaleBase = true;
        touch.mScale = scale;
        touch.mHasRagdoll = true;
        touch.mSpeeds[0] = speed;
        return touch;
    }

    // Members are initialised in order of declaration, so this and mPaused are read before mWorld
    // is built and before the constructor's body changes anything.
    uint32_t mControllerState = cController::GetState();
    uint8_t mPaused = gConfig.pause_minigame_timer;
    bool mOwnGameData = false;
    tZombieTuningValues mSaved;
    // Declared before mWorld, so it is destroyed after it.
    cFixtureElkhorn mArena;
    gametest::cGameWorld mWorld;
    cMiniGameManager* mMiniGames = nullptr;
    cElk* mElk = nullptr;
    cElkhornWorld* mGameWorld = nullptr;
};

// With two fat zombies present, r below 0.5 gives a light one if more than two average ones stand
// there, r below 0.8 gives an average one, and anything higher a fat one. So r = 0.49 is light
// with three average but r = 0.1 is average with two. A light zombie raises neither count.
TEST(ElkhornRules, FatZombiesComeUntilThePenHoldsTwoAndLightOnesOnlyWithMoreThanTwoAverageAndOneFat) {
    struct {
        float r;
        int32_t average, fat;
        int32_t kind, averageAfter, fatAfter;
    } const cases[] = {
        {0.1f, 0, 0, cElk::KIND_FAT, 0, 1},     {0.1f, 5, 1, cElk::KIND_FAT, 5, 2},
        {0.1f, 2, 2, cElk::KIND_AVERAGE, 3, 2}, {0.79f, 3, 2, cElk::KIND_AVERAGE, 4, 2},
        {0.49f, 3, 2, cElk::KIND_LIGHT, 3, 2},  {0.5f, 3, 2, cElk::KIND_AVERAGE, 4, 2},
        {0.8f, 3, 2, cElk::KIND_FAT, 3, 3},     {1.0f, 0, 2, cElk::KIND_FAT, 0, 3},
    };
    for (const auto& c : cases) {
        // ChooseKind updates the counts through its pointers, so each case works on copies and
        // keeps its own numbers for the message.
        int32_t average = c.average, fat = c.fat;
        EXPECT_EQ(cElk::ChooseKind(c.r, &average, &fat), c.kind) << c.r << " " << c.average << " " << c.fat;
        EXPECT_EQ(average, c.averageAfter);
        EXPECT_EQ(fat, c.fatAfter);
    }
}

// Place n is column n % 6 and row n / 6, at the middle of a one metre cell. For n = 14 that is
// column 2, row 2, hence (2.5, 2.5); n = 23 is the last cell.
TEST(ElkhornRules, ZombiesStandOnTheDropAreasSixByFourGrid) {
    const COORD3 corners[3] = {{0.0f, 2.0f, 0.0f}, {6.0f, 2.0f, 0.0f}, {0.0f, 2.0f, 4.0f}};
    struct {
        int32_t n;
        float x, z;
    } const cases[] = {{0, 0.5f, 0.5f}, {5, 5.5f, 0.5f}, {6, 0.5f, 1.5f}, {23, 5.5f, 3.5f}, {14, 2.5f, 2.5f}};
    for (const auto& c : cases) {
        const COORD3 at = cElk::GridPosition(corners, c.n);
        EXPECT_FLOAT_EQ(at.x, c.x) << c.n;
        EXPECT_FLOAT_EQ(at.z, c.z) << c.n;
        EXPECT_FLOAT_EQ(at.y, 2.0f);
    }
}

// Checks what the constructor's StartMiniGame and StartPlay left behind, then runs Cleanup by hand
// and compares the tunables with the copy taken before the start.
TEST_F(ElkhornArena, SetupDressesThePlayerAndSetsTheTunablesThatCleanupGivesBack) {
    ASSERT_NE(mElk, nullptr);
    EXPECT_EQ(mArena.mDressed, std::vector<std::string>{"MinigameElkHornRed"});
    EXPECT_FLOAT_EQ(gZombieTuningValues.mGetUpDistance, 0.2f);
    EXPECT_TRUE(gZombieTuningValues.mDeadBodySwitch);
    EXPECT_FLOAT_EQ(mElk->mExtraTime, 6.0f);
    EXPECT_FLOAT_EQ(mElk->GetScaleFactor(), 0.2f);
    EXPECT_STREQ(mElk->GetIntroMovieName(), "gsintro_two.bik");
    COORD3 none;
    // There are four players, so index 4 is the first one out of range.
    EXPECT_FALSE(mElk->GetAimVolume(4, &none));
    for (int32_t p = 0; p < 4; ++p) {
        EXPECT_EQ(mElk->GetDropper(p).mState, cElk::DROPPER_IDLE);
        // -1 is the timer's resting value, meaning that no dip is under way.
        EXPECT_FLOAT_EQ(mElk->GetScale(p).mDipTimer, -1.0f);
        COORD3 point;
        ASSERT_TRUE(mElk->GetPlayerPoint(p, &point)) << "the game-show player's point is the player's scale";
        EXPECT_FLOAT_EQ(point.x, 20.0f * static_cast<float>(p));
        ASSERT_TRUE(mElk->GetAimVolume(p, &point));
        EXPECT_FLOAT_EQ(point.x, 20.0f * static_cast<float>(p) + 3.0f);
    }
    mElk->StartIntro();
    EXPECT_EQ(mArena.mAnimations, std::vector<int32_t>{312});
    mElk->Cleanup();
    EXPECT_FLOAT_EQ(gZombieTuningValues.mGetUpDistance, mSaved.mGetUpDistance);
    EXPECT_EQ(gZombieTuningValues.mDeadBodySwitch, mSaved.mDeadBodySwitch);
    // Without the class "ElkhornZombie" nothing is set, and it is said once.
    cZombieInfo zombie;
    // Two zombies cause two asks, because a missing class does not stop the next zombie from
    // asking; the flag only keeps the message from being repeated.
    mElk->OnZombieCreated(&zombie);
    mElk->OnZombieCreated(&zombie);
    EXPECT_EQ(mArena.mClassAsks, 2);
    EXPECT_TRUE(mElk->mClassMissingLogged);
}

// A batch makes 24 minus the total: a total of 20 brings 4 zombies, 23 brings one and 24 none. The
// average and fat counts tell the choice of kinds what already stands in the pen.
TEST_F(ElkhornArena, ABatchTopsThePenUpToTwentyFourAndIsTrackedOnlyForTheLocalPlayer) {
    struct {
        int32_t player, total, average, fat;
        int32_t made, tracked;
    } const cases[] = {
        {0, 0, 0, 0, 24, 24},
        {1, 20, 0, 0, 4, 0},
        {0, 24, 3, 2, 0, 0},
        {0, 23, 3, 2, 1, 1},
    };
    for (const auto& c : cases) {
        mArena.mZombies.clear();
        // Clearing mZombies makes handles start from 0 again, so entries left from the last case
        // would point at this case's zombies.
        for (auto& entry : mElk->mTracked[0]) entry = cElk::tTracked{};
        mElk->SpawnBatch(c.player, c.total, c.average, c.fat);
        EXPECT_EQ(static_cast<int32_t>(mArena.mZombies.size()), c.made) << c.player << " " << c.total;
        EXPECT_EQ(mElk->CountTracked(), c.tracked) << c.player << " " << c.total;
        // Starts from the fat zombies the event claims and adds those made, body type 0 being the
        // fat one. Whenever something was made the sum must reach two.
        int32_t fat = c.fat;
        for (size_t z = 0; z < mArena.mZombies.size(); ++z) {
            const COORD3 pen = cFixtureElkhorn::Pen(c.player);
            EXPECT_GT(mArena.mZombies[z].mPosition.x, pen.x);
            EXPECT_LT(mArena.mZombies[z].mPosition.x, pen.x + 6.0f);
            fat += mArena.mZombies[z].mBodyType == 0 ? 1 : 0;
            if (z < 2 && c.fat == 0) { EXPECT_EQ(mArena.mZombies[z].mBodyType, 0) << "fat until the pen holds two"; }
        }
        EXPECT_GE(fat, c.made > 0 ? 2 : c.fat);
        for (const cElk::tTracked& entry : mElk->mTracked[0]) {
            // KIND_EMPTY marks a free entry, and it must be skipped before the kind is used as an
            // index into KINDS.
            if (entry.mKind == cElk::KIND_EMPTY) continue;
            // A zombie is worth its kind's base value plus 0 to 9.
            EXPECT_GE(entry.mValue, cElk::KINDS[entry.mKind].mValue);
            EXPECT_LE(entry.mValue, cElk::KINDS[entry.mKind].mValue + 9);
        }
    }
}

// Each case sets the dropper, the request flag and the pen by hand. Seven standing zombies still
// allow a press and eight do not.
TEST_F(ElkhornArena, TheButtonIsRefusedBeforeTheFirstBatchWithEightStandingOrWhileTheDropperCycles) {
    cGameActor* local = Local();
    ASSERT_NE(local, nullptr);
    struct {
        bool requested;
        int32_t standing;
        bool cycling;
        bool allowed;
    } const cases[] = {
        {false, 0, false, false}, {false, 0, true, false}, {true, 0, false, true}, {true, 7, false, true},
        {true, 8, false, false},  {true, 0, true, false},
    };
    for (const auto& c : cases) {
        mArena.mZombies.clear();
        for (auto& entry : mElk->mTracked[0]) entry = cElk::tTracked{};
        mElk->mDroppers[0] = cElk::tDropper{true, c.cycling, false, cFixtureElkhorn::Dropper(0), cFixtureElkhorn::Dropper(0),
                                            c.cycling ? cElk::DROPPER_WAIT : cElk::DROPPER_IDLE, 0.0f};
        mElk->mBatchRequested = c.requested;
        // The total is chosen so that exactly the wanted number is made: for 7 standing it is 17,
        // and 24 - 17 = 7.
        Batch(cElk::PEN_SIZE - c.standing);
        // A dead zombie does not stand in the pen.
        Batch(cElk::PEN_SIZE - 1);
        // The extra zombie becomes a dead one, state 6. With 7 standing there are then 8 in the
        // arena, and the button must still be allowed.
        if (!mArena.mZombies.empty()) mArena.mZombies.back().mState = 6;
        // A frame of zero length works out mButtonAllowed anew without moving the dropper on.
        mElk->UpdateFrame(0.0f);
        EXPECT_EQ(mElk->mButtonAllowed, c.allowed) << c.requested << " " << c.standing << " " << c.cycling;
        // The arena's counter runs on through the cases, so only the difference made by this press
        // is compared.
        const int32_t animations = mArena.mDropperAnimations[0];
        // Before any batch the animation's first press still starts the first cycle.
        const bool pressed = c.allowed || (!c.requested && !c.cycling);
        EXPECT_EQ(mElk->OnButtonPressed(local), pressed);
        EXPECT_EQ(mArena.mDropperAnimations[0], animations + (pressed ? 1 : 0)) << "the press went round";
        EXPECT_FALSE(mElk->OnButtonPressed(local)) << "a second press while the dropper cycles";
    }
    // Another player's press of the local player's animation is no press.
    EXPECT_FALSE(mElk->OnButtonPressed(nullptr));
}

// The slam falls at 24.5 metres a second and stops 4.9 metres down, after 0.2 s. The bounce takes
// 0.3 s up and 0.3 s down, the wait 0.5 s and the lift one second. Time left over when a phase
// ends is dropped, so the next phase starts from zero: the lift's first 0.5 s covers exactly half
// of 4.9 metres.
TEST_F(ElkhornArena, TheDropperSlamsCrushesOnceBouncesWaitsAsksForTheBatchAndLiftsBack) {
    // Cleared so that the flag turning true can only come from the end of the wait.
    mElk->mBatchRequested = false;
    mElk->OnSpawnButton(0);
    const float start = cFixtureElkhorn::Dropper(0).y;
    struct {
        float step;
        int32_t state;
        float height;
        size_t boxes;
        bool requested;
    } const steps[] = {
        {0.05f, cElk::DROPPER_SLAM, start - 24.5f * 0.05f, 0, false},
        // The crush runs once past 0.1 s.
        {0.06f, cElk::DROPPER_SLAM, start - 24.5f * 0.11f, 1, false},
        {0.05f, cElk::DROPPER_SLAM, start - 24.5f * 0.16f, 1, false},
        {0.05f, cElk::DROPPER_BOUNCE_UP, start - 4.9f, 1, false},
        {0.25f, cElk::DROPPER_BOUNCE_UP, start - 4.9f + 1.6333333f * 3.3333333f * 0.25f, 1, false},
        {0.1f, cElk::DROPPER_BOUNCE_DOWN, start - 4.9f + 1.6333333f * 3.3333333f * 0.25f, 1, false},
        {0.25f, cElk::DROPPER_BOUNCE_DOWN, start - 4.9f, 1, false},
        {0.1f, cElk::DROPPER_WAIT, start - 4.9f, 1, false},
        {0.45f, cElk::DROPPER_WAIT, start - 4.9f, 1, false},
        // The wait's end asks for the local player's batch.
        {0.1f, cElk::DROPPER_LIFT, start - 4.9f, 1, true},
        {0.5f, cElk::DROPPER_LIFT, start - 4.9f + 4.9f * 0.5f, 1, true},
        {0.45f, cElk::DROPPER_LIFT, start - 4.9f + 4.9f * 0.95f, 1, true},
        {0.1f, cElk::DROPPER_IDLE, start, 1, true},
    };
    int32_t n = 0;
    for (const auto& s : steps) {
        // The step sizes add up to just past each limit: 0.05 + 0.06 passes the crush at 0.1 s,
        // and another 0.05 + 0.05 makes 0.21 and ends the slam.
        mElk->UpdateFrame(s.step);
        EXPECT_EQ(mElk->GetDropper(0).mState, s.state) << "step " << n;
        EXPECT_NEAR(mArena.mDroppers[0].y, s.height, 1e-3f) << "step " << n;
        EXPECT_EQ(mArena.mBoxes.size(), s.boxes) << "step " << n;
        EXPECT_EQ(mElk->mBatchRequested, s.requested) << "step " << n;
        ++n;
    }
    EXPECT_FALSE(mElk->GetDropper(0).mActive);
    // The pen was empty, so the batch asked for at the end of the wait is a full one.
    EXPECT_EQ(mElk->CountTracked(), cElk::PEN_SIZE) << "the requested batch came round";
    // The box is drawn from a metre below its bottom to a metre above its top.
    EXPECT_FLOAT_EQ(mArena.mBoxes[0].first.y, 2.0f);
    EXPECT_FLOAT_EQ(mArena.mBoxes[0].second.y, 5.0f);
    // Without its prop a dropper neither cycles nor crushes.
    mElk->mDroppers[1].mFound = false;
    mElk->OnSpawnButton(1);
    // 0.15 s is past the moment of the crush but short of the slam's end, so the unchanged number
    // of boxes below is what shows that nothing was crushed.
    mElk->UpdateFrame(0.15f);
    EXPECT_EQ(mElk->GetDropper(1).mState, cElk::DROPPER_SLAM);
    EXPECT_EQ(mArena.mBoxes.size(), 1u);
}

// Crush is called directly, without a dropper cycle. The local player's zombies are found through
// the tracked table, another player's through the pool.
TEST_F(ElkhornArena, TheCrushReleasesZombiesStrictlyInsideTheBoxFromTheLocalTableOrTheOtherPlayersPool) {
    Batch(0);
    ASSERT_EQ(mArena.mZombies.size(), 24u);
    // Inside, on the edge, outside; a dead zombie outside leaves its entry too.
    struct {
        float x, z;
        int32_t state;
        bool crushed, tracked;
    } const zombies[] = {
        {2.0f, 2.0f, 0, true, false}, {1.0f, 2.0f, 0, false, true}, {5.0f, 2.9f, 0, false, true},
        {4.9f, 1.1f, 2, true, false}, {0.5f, 0.5f, 6, false, false}, {5.5f, 3.5f, 0, false, true},
    };
    for (int32_t z = 0; z < 6; ++z) {
        // The zombies lie at y 2, under the box's own 3 to 4, and are crushed all the same; x and
        // z decide. At x = 1.0 or 5.0 a zombie is on the edge and survives.
        mArena.mZombies[z].mPosition = COORD3(zombies[z].x, 2.0f, zombies[z].z);
        mArena.mZombies[z].mState = zombies[z].state;
    }
    // The remaining zombies are moved well clear of the box so that the six cases stand alone.
    for (int32_t z = 6; z < 24; ++z) mArena.mZombies[z].mPosition = COORD3(10.0f, 2.0f, 10.0f);
    mElk->Crush(0);
    for (int32_t z = 0; z < 6; ++z) {
        EXPECT_EQ(mArena.mZombies[z].mCrushed, zombies[z].crushed) << z;
        // The first batch gives handles 0 to 23, so z is both the index in the arena and the
        // handle to look up.
        EXPECT_EQ(mElk->IsTracked(z), zombies[z].tracked) << z;
    }
    // Player 2's pool under player 2's dropper.
    const int32_t other = mArena.CreateZombie(nullptr, 2, COORD3(43.0f, 2.0f, 2.0f), 0.0f);
    const int32_t outside = mArena.CreateZombie(nullptr, 2, COORD3(46.0f, 2.0f, 2.0f), 0.0f);
    // CreateZombie puts nobody in a pool, and without one Crush(2) would find neither zombie.
    mArena.mZombies[other].mPool = mArena.mZombies[outside].mPool = 2;
    mElk->Crush(2);
    EXPECT_TRUE(mArena.mZombies[other].mCrushed);
    EXPECT_FALSE(mArena.mZombies[outside].mCrushed);
}

// A tracked zombie that is knocked down scores its value once. The dip is worked out separately,
// from the touch speed, the body type and whether the scale already lists the zombie.
TEST_F(ElkhornArena, AnOwnZombieScoresOnceOnAnyPlateAndTheScaleDipsBySpeedKindAndRepeat) {
    Batch(0);
    // The value varies within its kind's range, so it is read from the table instead of being
    // written out as a number.
    const int32_t value = mElk->GetTracked(0, 0).mValue;
    const int32_t zombie = mElk->GetTracked(0, 0).mZombie;
    // Not knocked down, or not a scale base: nothing.
    mElk->OnScaleTouch(Touch(zombie, 3, -7.0f, 1));
    cElkhornWorld::tTouch wall = Touch(zombie, 3, -7.0f);
    wall.mScaleBase = false;
    mElk->OnScaleTouch(wall);
    EXPECT_EQ(mElk->GetScore(0), 0);
    // On another player's plate it still scores, once.
    mElk->OnScaleTouch(Touch(zombie, 3, -7.0f));
    EXPECT_EQ(mElk->GetScore(0), value);
    EXPECT_TRUE(mArena.mZombies[zombie].mHeld);
    EXPECT_TRUE(mArena.mZombies[zombie].mOnScale);
    mElk->OnScaleTouch(Touch(zombie, 3, -7.0f));
    EXPECT_EQ(mElk->GetScore(0), value);
    // A zombie of another pen dips the scale but scores nothing here.
    const int32_t stranger = mArena.CreateZombie(nullptr, 2, COORD3(), 0.0f);
    mElk->OnScaleTouch(Touch(stranger, 1, -7.0f));
    EXPECT_EQ(mElk->GetScore(0), value);
    // A speed of 7 gives a dip of one metre for an ordinary zombie: 7 / 7 = 1.
    EXPECT_NEAR(mElk->GetScale(1).mCurves[0].mDip, 1.0f, 1e-5f);

    const int32_t fat = mArena.CreateZombie(nullptr, 0, COORD3(), 0.0f);
    const int32_t light = mArena.CreateZombie(nullptr, 15, COORD3(), 0.0f);
    // Body type 15 now counts at half impact. The fixture's destructor puts the tuning values
    // back.
    gZombieTuningValues.mHalfImpactTypes[15] = 1;
    struct {
        int32_t zombie;
        float speed;
        float dip;  // 0: the scale does not move
    } const cases[] = {
        {stranger, -1.9f, 0.0f}, {stranger, -2.0f, 0.0f},
        // Already on the list: half strength.
        {stranger, -14.0f, 1.0f}, {fat, -2.8f, 1.0f},
        // The fat one is listed now: 2.5 times, halved, capped at 1.5.
        {fat, -14.0f, 1.5f},      {light, -7.0f, 0.5f},
    };
    for (const auto& c : cases) {
        // Each case gets a fresh scale with both parts found and only the stranger listed. Dips
        // need more than 2.0 of speed. The stranger at 14 gives 14 / 7 = 2, halved to 1; the fat
        // one at 2.8 gives 0.4 times 2.5 = 1; the light one at 7 gives 1, halved to 0.5.
        mElk->mScales[0] = cElk::tScale{};
        mElk->mScales[0].mFound[0] = mElk->mScales[0].mFound[1] = true;
        mElk->mScales[0].mZombies[0] = stranger;
        mElk->mScales[0].mNumZombies = 1;
        // Listing the fat zombie beforehand makes it a repeat: 2 times 2.5, halved, is 2.5, which
        // the cap brings down to 1.5.
        if (c.zombie == fat && c.dip == 1.5f) mElk->mScales[0].mZombies[mElk->mScales[0].mNumZombies++] = fat;
        mElk->OnScaleTouch(Touch(c.zombie, 0, c.speed));
        const cElk::tScale& scale = mElk->GetScale(0);
        EXPECT_NEAR(scale.mCurves[0].mDip, c.dip, 1e-5f) << c.zombie << " " << c.speed;
        // A dip starts the timer at 0.3 s; a touch that is too slow leaves it at rest.
        EXPECT_FLOAT_EQ(scale.mDipTimer, c.dip > 0.0f ? 0.3f : -1.0f) << c.speed;
    }
    // The plate follows its curve down and is driven back to rest after the dip.
    mElk->mScales[0] = cElk::tScale{{true, true}, {{1.0f, 0.0f}, {0.8f, 0.0f}}, {1.0f, 0.8f}};
    // Strength 7 / 7 = 1, so the plate's curve goes one metre down and returns within 0.3 s.
    mElk->DipScale(0, -7.0f, 2);
    mElk->UpdateFrame(0.15f);
    EXPECT_NEAR(mArena.mSpeeds[0][0], 0.0f, 1e-3f) << "the curve starts at rest";
    // The curve is read at the time reached before this frame, here 0.15 s. The fixture's plate
    // has not moved, so the whole metre is to be covered in one frame: -1 / 0.15, about -6.7
    // metres a second.
    mElk->UpdateFrame(0.15f);
    EXPECT_NEAR(mArena.mSpeeds[0][0], -1.0f / 0.15f, 1e-3f) << "half way: the lowest point, a metre down";
    EXPECT_NEAR(mArena.mSpeeds[0][1], -1.0f / 0.15f, 1e-3f) << "the collision follows its own curve";
    mElk->UpdateFrame(0.1f);
    EXPECT_NEAR(mArena.mSpeeds[0][0], 0.0f, 1e-3f) << "back at rest";
}

// Two machines over loopback: the client's batch is created alike on both and tracked on the client
// alone; a batch claiming a negative total, or sent for another player, is refused.
TEST(ElkhornSession, TheClientsBatchIsCreatedAlikeOnBothAndTrackedOnlyThere) {
    // This test has no fixture class, so it saves the globals itself before the session is built
    // and restores them at the end.
    const uint32_t controllerState = cController::GetState();
    const uint8_t paused = gConfig.pause_minigame_timer;
    const tZombieTuningValues tuning = gZombieTuningValues;
    const bool ownGameData = cGameData::Instance() == nullptr;
    cGameData::Create();
    cFixtureElkhorn arena;
    cElkhornWorld* gameWorld = GetElkhornWorld();
    {
        // The inner scope ends the session while the arena is still alive and installed; the
        // globals are put back only after that.
        gametest::cTwoSceneSession session;
        // Read again now that the session stands, so that what is restored is the world in place
        // just before the arena's.
        gameWorld = GetElkhornWorld();
        SetElkhornWorld(&arena);
        cElk* games[2] = {};
        for (int32_t machine : {0, 1}) {
            session.As(machine, [&] {
                cMiniGameManager* minigames = session.Scene(machine).GetAIManager()->GetMiniGameManager();
                minigames->StartMiniGame(cElk::TYPE);
                games[machine] = dynamic_cast<cElk*>(minigames->GetMiniGameByType(cElk::TYPE));
                games[machine]->StartPlay();
            });
        }
        ASSERT_TRUE(games[0] != nullptr && games[1] != nullptr);
        gConfig.pause_minigame_timer = 1;
        // The client, player 1, asks; the batch goes out as an event, and nothing is compared
        // until Pump has delivered it to both machines.
        session.As(1, [&] { EXPECT_TRUE(games[1]->RequestBatch()); });
        session.Pump();
        std::map<cScene*, std::vector<cFixtureElkhorn::tZombie>> made;
        // Both games create into the same arena, so the zombies are sorted by scene, keeping the
        // order in which each machine made them.
        for (const cFixtureElkhorn::tZombie& zombie : arena.mZombies) made[zombie.mScene].push_back(zombie);
        const auto& host = made[&session.Scene(0)];
        const auto& client = made[&session.Scene(1)];
        ASSERT_EQ(host.size(), 24u);
        ASSERT_EQ(client.size(), 24u);
        // Kinds, headings and places must agree zombie by zombie, not just in number, since each
        // machine creates its own.
        for (size_t z = 0; z < host.size(); ++z) {
            EXPECT_EQ(client[z].mBodyType, host[z].mBodyType) << z;
            EXPECT_FLOAT_EQ(client[z].mHeading, host[z].mHeading) << z;
            EXPECT_FLOAT_EQ(client[z].mPosition.x, host[z].mPosition.x) << z;
            EXPECT_GT(host[z].mPosition.x, cFixtureElkhorn::Pen(1).x) << "in the client player's pen";
        }
        EXPECT_EQ(games[1]->CountTracked(), 24);
        EXPECT_EQ(games[0]->CountTracked(), 0);
        const size_t before = arena.mZombies.size();
        // Each row holds player, total, average and fat. A total of -1000 would call for 1024
        // zombies if taken at its word, 11 average ones cannot be among 10, and player 0 is not
        // the client that sends it.
        for (const auto& counts : {std::vector<int32_t>{1, -1000, 0, 0}, std::vector<int32_t>{1, 10, 11, 0},
                                   std::vector<int32_t>{0, 0, 0, 0}}) {
            session.As(1, [&] {
                cElkhornBroadcastEvent batch;
                batch.SetRing(1, 2, counts[0], counts[1], counts[2], counts[3]);
                BroadcastMiniGameEvent(&session.Scene(1), batch, BROADCAST_NORMAL, __FILE__, __LINE__);
            });
            session.Pump();
        }
        EXPECT_EQ(arena.mZombies.size(), before) << "a negative total, too many average, another player's pen";
        // The client's press of its own button starts its dropper on both machines; one for the host's
        // player, or for no player, starts nothing.
        for (const int32_t player : {0, 7, 1}) {
            session.As(1, [&] {
                cElkhornBroadcastEvent press;
                press.mType = cElk::EVENT_BUTTON;
                press.mIndex = player;
                BroadcastMiniGameEvent(&session.Scene(1), press, BROADCAST_NORMAL, __FILE__, __LINE__);
            });
            session.Pump();
        }
        for (int32_t machine : {0, 1}) {
            EXPECT_FALSE(games[machine]->GetDropper(0).mActive) << machine;
            EXPECT_TRUE(games[machine]->GetDropper(1).mActive) << machine;
        }
    }
    // Done before the arena goes out of scope, so that the global does not keep pointing at it.
    SetElkhornWorld(gameWorld);
    gConfig.pause_minigame_timer = paused;
    gZombieTuningValues = tuning;
    if (ownGameData) cGameData::Destroy();
    cController::SetState(controllerState);
}

// A point takes three floats, so seven floats hold points 0 and 1. Index 2 would begin at the
// stray 9 and lacks two values, which is why it gets null, as do negative indices.
TEST(ElkhornRules, AGatePointIsOneOfTheRecordsPointsOrNone) {
    tMiniGameGateRecord gate;
    gate.mHeader[5] = 7;
    gate.mPoints = {1.0f, 2.0f, 3.0f, 4.0f, 5.0f, 6.0f, 9.0f};  // two whole points and a stray float
    const float* first = GetGatePoint(gate, 0);
    const float* second = GetGatePoint(gate, 1);
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(first[2], 3.0f);
    // Point 1 starts at the fourth float, 1 * 3 = 3 places in.
    EXPECT_EQ(second[0], 4.0f);
    for (int32_t outside : {-1, 2, 3}) EXPECT_EQ(GetGatePoint(gate, outside), nullptr) << outside;
    // A record without points has no point 0 either.
    EXPECT_EQ(GetGatePoint(tMiniGameGateRecord(), 0), nullptr);
}

}  // namespace
