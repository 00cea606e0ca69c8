// The battles' button games on a scripted pad and clock, over the players of a game scene: the wiggle
// counting, the KC counter game's prompts and outcomes, the crank's warp and its ends, the boss grab
// and the blob game with their HUD records, the scene's update order, and no allocation while a game
// plays.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "library/systemlib/common/allocationcount.h"
#include "source/common/ai/aimanager.h"
#include "source/common/ai/avmanager/avevent.h"
#include "source/common/ai/battlemanager/battlemanager.h"
#include "source/common/ai/interface/bossminigameinterface.h"
#include "source/common/ai/interface/divagames/divafireworks.h"
#include "source/common/ai/interface/divagames/divagames.h"
#include "source/common/ai/interface/kccrankgameinterface.h"
#include "source/common/ai/interface/kcminigameinterface.h"
#include "source/common/ai/minigamemanager/minigamemanager.h"
#include "source/common/ai/npcai/bosstuning.h"
#include "source/common/ai/playerbuttons.h"
#include "source/common/assets/gameactors/humanactor.h"
#include "source/common/core/broadcastevents.h"
#include "source/common/core/config.h"
#include "source/common/core/scene.h"
#include "source/common/core/tests/gametestworld.h"

namespace {

// One simulated step of a thirtieth of a second. The expected times below are whole multiples of
// it, so 15 frames are 0.5 s and 90 frames are 3 s.
constexpr float FRAME = 1.0f / 30.0f;
// Size of the scripted pad. IsPressed answers false outside 0 to 95, but Press writes with no
// range check, so a test must pass an action inside it.
constexpr int32_t NUM_ACTIONS = 96;

// One posted HUD event cut down to a common shape. What mValue and mFraction mean depends on mId:
// for the ice game they are the score and the percentage, for the wire game the packed window and
// its fraction.
struct tAV {
    int32_t mId;
    int32_t mState;
    int32_t mValue;  // the prompt (68) or the wiggles still needed (118)
    float mFraction;
};

// A game with its pad, clock, pause, generator and outputs scripted and recorded. Reserved records:
// recording allocates nothing while a game plays.
template <class tGame>
class cScripted : public tGame {
public:
    // The capacities must exceed what any allocation-counted run records; a vector that grew
    // during such a run would be counted against the game. A longer run there needs larger
    // reserves.
    explicit cScripted(cScene* scene) : tGame(scene) {
        mAV.reserve(4096);
        mSounds.reserve(256);
        mKC.reserve(256);
        mCodes.reserve(4096);
        mTracks.reserve(1024);
    }
    float Now() const override { return mNow; }
    bool IsPaused() const override { return mPaused; }
    // Reading a press consumes it, so one Press is seen by one read only. A press no game reads
    // stays set and is found by a later frame.
    bool IsPressed(const cGameActor&, int32_t action) override {
        const bool down = action >= 0 && action < NUM_ACTIONS && mPressed[action];
        if (down) mPressed[action] = false;
        return down;
    }
    void GetLeftStick(const cGameActor&, float* x, float* y) override {
        *x = mStick[0];
        *y = mStick[1];
    }
    // The id is compared before each cast because the event arrives as its base type. Events with
    // other ids are dropped without a record.
    void PostAV(const tAVEvent& event) override {
        if (event.mId == tAVKCCounterEvent::ID) {
            const auto& kc = static_cast<const tAVKCCounterEvent&>(event);
            mAV.push_back({event.mId, kc.mState, kc.mPrompt, kc.mFraction});
        } else if (event.mId == tAVGrappleHudEvent::ID) {
            const auto& hud = static_cast<const tAVGrappleHudEvent&>(event).mHud;
            // Five HUD fields are checked as one decimal number: icon 4, first 5, second 5, value
            // 1 and step 0 give 40000 + 5000 + 500 + 10 + 0 = 45510.
            EXPECT_EQ(hud.mIcon * 10000 + hud.mFirst * 1000 + hud.mSecond * 100 + hud.mValue * 10 + hud.mStep, 45510);
            mAV.push_back({event.mId, hud.mState, hud.mPresses, hud.mFraction});
        } else if (event.mId == tAVDivaIceEvent::ID) {
            const auto& ice = static_cast<const tAVDivaIceEvent&>(event);
            mAV.push_back({event.mId, ice.mState, ice.mScore, static_cast<float>(ice.mPercent)});
        } else if (event.mId == tAVDivaWireEvent::ID) {
            const auto& wire = static_cast<const tAVDivaWireEvent&>(event);
            // Group and slot share one number: group 2, slot 3 is stored as 23.
            mAV.push_back({event.mId, wire.mState, wire.mGroup * 10 + wire.mSlot, wire.mFraction});
        } else if (event.mId == tAVCounterTrackEvent::ID) {
            mTracks.push_back(static_cast<const tAVCounterTrackEvent&>(event));
        }
    }
    void PlaySound(const char* name) override { mSounds.push_back(name); }
    // Events are copied by value, so later checks read what was sent at that moment even if the
    // game reuses its event object. Every diva event must also carry a time left of -1.
    void Send(cBroadcastEvent& event, const char*, int32_t) override {
        if (event.mBroadcastType == cKCBroadcastEvent::TYPE) mKC.push_back(static_cast<cKCBroadcastEvent&>(event));
        if (event.mBroadcastType == cDivaMinigameBroadcastEvent::TYPE) {
            const auto& diva = static_cast<cDivaMinigameBroadcastEvent&>(event);
            EXPECT_EQ(diva.mTimeLeft, -1.0f);
            mCodes.push_back(diva.mMiniGameState);
        }
    }
    // Without a script the draws run 1 % n, 2 % n and so on, so n = 4 yields 1, 2, 3, 0. With a
    // script the values repeat in a cycle and are returned without reduction by n, so a script
    // must hold only values below it.
    int32_t Random(int32_t n) override {
        ++mDraws;
        return mRandoms.empty() ? (mDraws % n) : mRandoms[(mDraws - 1) % mRandoms.size()];
    }
    // These strings are not reserved for, so rendering with debug text on does allocate; the
    // allocation test never calls Render.
    void DrawDebugText(float, float, const char* text) override { mTexts.emplace_back(text); }

    void Press(int32_t action) { mPressed[action] = true; }
    // The clock moves before the update, so a game already sees the new time during its frame.
    // Input set before the call is read by the first of the frames.
    void Frames(int32_t count) {
        for (int32_t i = 0; i < count; ++i) {
            mNow += FRAME;
            this->Update(FRAME);
        }
    }
    // Compares the text, not the pointers, since equal literals in different source files need not
    // share an address.
    bool Played(const char* sound) const {
        for (const char* name : mSounds)
            if (std::string(name) == sound) return true;
        return false;
    }
    // Answers -1 while nothing has been posted, so a check on the last state fails cleanly instead
    // of reading an empty vector.
    int32_t LastAVState() const { return mAV.empty() ? -1 : mAV.back().mState; }

    float mNow = 10.0f;
    bool mPaused = false;
    bool mPressed[NUM_ACTIONS] = {};
    float mStick[2] = {0.0f, 0.0f};
    std::vector<int32_t> mRandoms;
    // Counts draws and doubles as the position in mRandoms. A test that swaps the script must set
    // it back to 0 to start at the new first value.
    int32_t mDraws = 0;
    std::vector<tAV> mAV;
    // Only the pointers are kept, so a sound name has to outlive the recording, as a string
    // literal does.
    std::vector<const char*> mSounds;
    std::vector<cKCBroadcastEvent> mKC;
    std::vector<int32_t> mCodes;
    std::vector<tAVCounterTrackEvent> mTracks;
    std::vector<std::string> mTexts;
};

class ButtonGames : public ::testing::Test {
protected:
    ButtonGames() {
        mPlayer = mWorld.ActivePlayer(0);
        mBoss = mWorld.ActivePlayer(1);
        // Both actors need health: a dead one counts no wiggles and cannot start the boss grab,
        // which the tests check by setting the player's health to 0.
        for (cPlayerActor* actor : {mPlayer, mBoss}) actor->GetStatusInfo().SetHealth(100.0f);
        mSavedKC = gKCBossTuning;
    }
    // The KC tuning is a global shared by the whole test program. Restoring it here also covers a
    // test that leaves early through a failed ASSERT.
    ~ButtonGames() override { gKCBossTuning = mSavedKC; }
    cMiniGameManager& MiniGames() { return *mWorld.Scene().GetAIManager()->GetMiniGameManager(); }
    cHumanStatusInfo& Status() { return mPlayer->GetStatusInfo(); }

    // Wiggles the stick right and left until the count is reached (one frame a flick).
    template <class tGame>
    void Flick(tGame& game, int32_t flicks) {
        // Runs exactly this many frames whatever the game has counted so far. Flick 0 goes left,
        // flick 1 right; the first may match the direction already stored and count nothing, so
        // callers that want a win pass at least one flick more than the game needs.
        for (int32_t i = 0; i < flicks; ++i) {
            game.mStick[0] = i % 2 == 0 ? -1.0f : 1.0f;
            game.mStick[1] = 0.0f;
            game.Frames(1);
        }
        // Centres the stick so that frames run afterwards add no wiggles.
        game.mStick[0] = game.mStick[1] = 0.0f;
    }

    gametest::cGameWorld mWorld;
    cPlayerActor* mPlayer = nullptr;
    cPlayerActor* mBoss = nullptr;
    tKCBossTuning mSavedKC;
};

// ---- Wiggle counting ----

TEST_F(ButtonGames, WiggleCountingCountsCrossingsAndFlicksOutsideTheRadiusOnly) {
    // Each case starts from a stored sample of (1, 0). That is why four flicks beginning on the
    // right count 3: the first sample equals the stored one and only the three reversals count.
    struct tCase {
        const char* mName;
        std::vector<std::pair<float, float>> mSamples;
        int32_t mCounted;
    };
    // A turn to the right in steps of 40 degrees from straight up: the turn sets the reference at 40
    // degrees, and the point opposite (220) is crossed once.
    std::vector<std::pair<float, float>> turn;
    // Sine goes to x and cosine to y, so 0 degrees is straight up and angles grow to the right.
    // The eight samples run from 0 to 280 degrees; 220 is passed between step 5 (200) and step 6
    // (240).
    for (int32_t step = 0; step < 8; ++step) {
        const float angle = static_cast<float>(step) * 40.0f * 3.14159265f / 180.0f;
        turn.emplace_back(std::sin(angle), std::cos(angle));
    }
    const std::vector<tCase> cases = {
        {"inside the radius never counts", {{0.5f, 0.3f}, {-0.5f, -0.3f}, {0.5f, 0.3f}, {-0.5f, 0.3f}}, 0},
        {"right-left flicks count one each", {{1, 0}, {-1, 0}, {1, 0}, {-1, 0}}, 3},
        {"a short jump into the other half is no flick", {{0.3f, 0.9f}, {0.0f, -1.0f}}, 0},
        {"a turn counts at the opposite point", turn, 1},
    };
    for (const tCase& c : cases) {
        cScripted<cBlobWiggleGameInterface> game(&mWorld.Scene());
        tWiggleState state;
        // The previous sample lives in the player's status, not in the game or the wiggle state,
        // so a new game alone would still start from the last case's stick.
        Status().mButtonMinigame.mStickSample[0] = 1.0f;
        Status().mButtonMinigame.mStickSample[1] = 0.0f;
        for (const auto& [x, y] : c.mSamples) {
            game.mStick[0] = x;
            game.mStick[1] = y;
            game.CountWiggles(*mPlayer, state);
        }
        EXPECT_EQ(state.mCounted, c.mCounted) << c.mName;
    }
    // A stick inside the radius, and a dead actor, count nothing and leave the stored sample.
    cScripted<cBlobWiggleGameInterface> game(&mWorld.Scene());
    tWiggleState state;
    Status().mButtonMinigame.mStickSample[0] = 1.0f;
    Status().mButtonMinigame.mStickSample[1] = 0.0f;
    // This position is about 0.14 from the centre, well inside the radius.
    game.mStick[0] = 0.1f;
    game.mStick[1] = 0.1f;
    EXPECT_FALSE(game.CountWiggles(*mPlayer, state));
    EXPECT_EQ(Status().mButtonMinigame.mStickSample[0], 1.0f);
    // Health is removed before the stick goes full left. That flick would otherwise be far enough
    // out to count, so the refusal can only come from the dead actor.
    Status().SetHealth(0.0f);
    game.mStick[0] = -1.0f;
    EXPECT_FALSE(game.CountWiggles(*mPlayer, state));
    EXPECT_EQ(Status().mButtonMinigame.mStickSample[0], 1.0f);
}

// ---- The KC counter game ----

// Plays the stick prompt and then presses for the button prompts: one entry a prompt, the actions
// pressed together (none: the window runs out).
struct tKCPlay {
    // mSuccesses includes the stick prompt, so a play with both button prompts won expects 3 and
    // one lost at its first button expects 1.
    const char* mName;
    std::vector<std::vector<int32_t>> mPresses;
    bool mDisableLose;
    int32_t mOutcome;
    int32_t mSuccesses;
};

// Maps a button number to its pad action: 0 A, 1 B, 2 X, 3 Y. There is no range check, so callers
// keep the number in 0 to 3, wrapping with % 4 where they add to it.
int32_t ActionOf(int32_t button) {
    constexpr int32_t ACTIONS[4] = {PLAYERBUTTON_MINIGAME_A, PLAYERBUTTON_MINIGAME_B, PLAYERBUTTON_MINIGAME_X,
                                    PLAYERBUTTON_MINIGAME_Y};
    return ACTIONS[button];
}

TEST_F(ButtonGames, TheKCCounterGameIsOneStickPromptAndTwoButtonPromptsEachOfWhichMustBeWon) {
    // RIGHT and WRONG are negative markers, not actions. The shown button is drawn while the game
    // runs, so they are turned into real actions only once the prompt is open.
    constexpr int32_t RIGHT = -1;  // the shown button's action
    constexpr int32_t WRONG = -2;  // the next button's action
    const std::vector<tKCPlay> plays = {
        {"every prompt won", {{RIGHT}, {RIGHT}}, false, cKCMinigameInterface::OUTCOME_WON, 3},
        {"a wrong button", {{WRONG}}, false, cKCMinigameInterface::OUTCOME_LOST, 1},
        {"the right button with another", {{RIGHT, WRONG}}, false, cKCMinigameInterface::OUTCOME_LOST, 1},
        {"a missed window", {{RIGHT}, {}}, false, cKCMinigameInterface::OUTCOME_LOST, 2},
        {"a missed window, losing disabled", {{RIGHT}, {}}, true, cKCMinigameInterface::OUTCOME_WON, 2},
    };
    for (const tKCPlay& play : plays) {
        // Set for every play, since the value would otherwise carry over from the one before.
        gKCBossTuning.mMinigameDisableLoseMinigame = play.mDisableLose;
        cScripted<cKCMinigameInterface> game(&mWorld.Scene());
        // The boss comes first and the player second. The broadcast events keep that order as
        // mActor and mSecondActor, and the manager's slot 0 belongs to the player.
        game.Start(mBoss, mPlayer);
        ASSERT_TRUE(game.Played("KCOTMiniGameStart"));
        EXPECT_EQ(MiniGames().GetButtonMiniGame(0), &game) << "its reads are put in for the player";
        // The gap, then the stick prompt: five wiggles win it well within its window.
        while (game.mPromptsShown < 0) game.Frames(1);
        // The shown count is negative during the opening gap and becomes 0 with the stick prompt,
        // so button prompt n is open once the count reaches n + 1.
        EXPECT_EQ(game.GetHudPrompt(), cKCMinigameInterface::HUD_STICK_PROMPT);
        EXPECT_FLOAT_EQ(game.mWindow, 1.1f);
        Flick(game, 6);
        ASSERT_EQ(game.mSuccesses, 1) << play.mName;
        // The time left is tested as well as the prompt count because a lost prompt ends the game.
        // Without it the wait for the next prompt would never finish.
        for (size_t prompt = 0; prompt < play.mPresses.size() && game.mTimeLeft > 0.0f; ++prompt) {
            while (game.mPromptsShown < static_cast<int32_t>(prompt) + 1 && game.mTimeLeft > 0.0f) game.Frames(1);
            EXPECT_FLOAT_EQ(game.mWindow, 0.85f) << "the windows by successes: " << play.mName;
            // The wrong button is the next one round: for button 3 (Y) it is (3 + 1) % 4 = 0 (A).
            // A play listing both markers presses two buttons in the same frame.
            for (int32_t press : play.mPresses[prompt])
                game.Press(ActionOf(press == RIGHT ? game.mButton : (game.mButton + 1) % 4));
            // To miss a prompt the window has to run out completely: 0.85 s is 25.5 frames, cut to
            // 25, and the two added frames make 27, or 0.9 s.
            if (play.mPresses[prompt].empty())
                game.Frames(static_cast<int32_t>(game.mWindow / FRAME) + 2);
            else
                game.Frames(1);
        }
        // The fourth prompt would open: the game is over.
        for (int32_t frame = 0; frame < 60 && game.mTimeLeft > 0.0f; ++frame) game.Frames(1);
        // With losing disabled a missed window still ends as won, although its success count stays
        // at 2. Outcome and successes are therefore checked separately.
        EXPECT_EQ(game.mOutcome, play.mOutcome) << play.mName;
        EXPECT_EQ(game.mSuccesses, play.mSuccesses) << play.mName;
        EXPECT_EQ(game.GetCountdown(), 0.0f) << play.mName;
        EXPECT_EQ(game.GetPhase(), play.mOutcome) << "the player logic's phase: " << play.mName;
        EXPECT_EQ(game.LastAVState(), 4) << play.mName;
        EXPECT_TRUE(game.Played("KCOTMiniGameEnd")) << play.mName;
        EXPECT_EQ(game.Played("KCOTMiniGameWin"), play.mOutcome == cKCMinigameInterface::OUTCOME_WON) << play.mName;
        // One good-press event goes out for each success and none for a missed or wrong prompt,
        // even when the tuning turns the miss into a win.
        ASSERT_EQ(static_cast<int32_t>(game.mKC.size()), play.mSuccesses) << play.mName;
        for (const cKCBroadcastEvent& event : game.mKC) {
            EXPECT_EQ(event.mAction, 0);
            EXPECT_EQ(event.mActor, mBoss);
            EXPECT_EQ(event.mSecondActor, mPlayer);
            EXPECT_EQ(event.mMiniGameState, cKCMinigameInterface::EVENT_GOOD_PRESS);
        }
        // Idle frames after the end post nothing more.
        const size_t posted = game.mAV.size();
        game.Frames(5);
        EXPECT_EQ(game.mAV.size(), posted) << play.mName;
        // The manager belongs to the world and outlives this loop's local game, so the game must
        // leave slot 0 before it is destroyed.
        game.Reset();
        EXPECT_NE(MiniGames().GetButtonMiniGame(0), &game) << "taken out again";
    }
}

TEST_F(ButtonGames, AKCButtonNeverRepeatsTheLastOneAndThePausedViewportStopsTheGame) {
    cScripted<cKCMinigameInterface> game(&mWorld.Scene());
    // The generator answers the shown button twice before another one.
    game.mRandoms = {0, 0, 2};
    game.Start(mBoss, mPlayer);
    while (game.mPromptsShown < 0) game.Frames(1);
    EXPECT_EQ(game.mButton, 2);
    // Three draws for one button: 0 is refused twice because it is the current button, then 2 is
    // taken. The draw count shows that the game draws again instead of shifting the number.
    EXPECT_EQ(game.mDraws, 3);
    game.mRandoms = {2, 3};
    // Restarts the new script at its first value. The 2 now repeats the shown button and is
    // refused, and the second draw gives 3.
    game.mDraws = 0;
    Flick(game, 6);
    while (game.mPromptsShown < 1) game.Frames(1);
    EXPECT_EQ(game.mButton, 3);
    EXPECT_EQ(game.mDraws, 2);
    // Paused: no time passes, no press counts.
    game.mPaused = true;
    const float left = game.mTimeLeft;
    game.Press(ActionOf(game.mButton));
    // The scripted clock still advances by ten frames, a third of a second, so an unchanged time
    // left shows that the game itself ignores time while paused.
    game.Frames(10);
    EXPECT_EQ(game.mTimeLeft, left);
    // The single success is the stick prompt won earlier; the correct button pressed during the
    // pause adds none.
    EXPECT_EQ(game.mSuccesses, 1);
    // The debug text only with its setting.
    game.mPaused = false;
    // The fixture does not restore gConfig, so this test saves the setting itself.
    const bool saved = gConfig.draw_boss_debug_text;
    gConfig.draw_boss_debug_text = false;
    game.Render(0);
    EXPECT_TRUE(game.mTexts.empty());
    gConfig.draw_boss_debug_text = true;
    game.Render(0);
    // Put back before the ASSERT below, which would leave the test on failure and skip a later
    // restore.
    gConfig.draw_boss_debug_text = saved;
    ASSERT_EQ(game.mTexts.size(), 2u);
    // Button 3 was drawn last, and it is shown as Y.
    EXPECT_EQ(game.mTexts[1], "Press Y to counter!!!");
}

// ---- The crank ----

TEST_F(ButtonGames, TheCrankWarpFollowsTheNextPressAndAnyOtherInputTakesThePlayerOff) {
    cScripted<cKCCrankGameInterface> game(&mWorld.Scene());
    // Start puts the player at the crank, and BeginCranking is the separate step after which the
    // game reports cranking.
    game.Start(mPlayer);
    EXPECT_TRUE(Status().mButtonMinigame.mAtCrank);
    game.BeginCranking();
    EXPECT_TRUE(game.IsCranking());
    game.Press(PLAYERBUTTON_MINIGAME_OK);
    game.Frames(1);
    ASSERT_EQ(game.mKC.size(), 1u);
    EXPECT_EQ(game.mKC[0].mTimedMiniGameState, cKCCrankGameInterface::EVENT_GOOD_PRESS);
    EXPECT_EQ(game.mKC[0].mTimeLeft, 0.0f) << "no deadline before the first press";
    // Warp = 1 + (deadline - now) / 0.5 x (2 - 1), clamped: it falls to 1 at the deadline and stays.
    struct tStep {
        // Frames add up from step to step: 1, then 6, 15 and 45 after the press. The warps are
        // 1.933, 1.6, then 1 at the 0.5 s deadline and 1 from there on.
        int32_t mFrames;
        float mWarp;
    };
    // Taken after the frame that read the press, which is the time the 0.5 s deadline counts from.
    const float pressed = game.mNow;
    for (const tStep step : {tStep{1, 2.0f - FRAME / 0.5f}, tStep{5, 2.0f - 6 * FRAME / 0.5f}, tStep{9, 1.0f},
                             tStep{30, 1.0f}}) {
        game.Frames(step.mFrames);
        // The warp is compared with the formula at the current clock and with the value written in
        // the table, so a mistake in one cannot hide behind the other.
        const float expected = std::fmax(1.0f, 1.0f + (pressed + 0.5f - game.mNow) / 0.5f);
        EXPECT_NEAR(Status().mButtonMinigame.mCrankSpeedWarp, expected, 1e-3f);
        EXPECT_NEAR(Status().mButtonMinigame.mCrankSpeedWarp, step.mWarp, 1e-3f);
    }
    // A press again keeps it near the maximum; the time left before the deadline goes out (not below 0).
    game.Press(PLAYERBUTTON_MINIGAME_OK);
    game.Frames(1);
    // The press before this one found its deadline long past. This one comes a single frame after
    // it, so the time sent is 0.5 - 1/30, about 0.467.
    game.Press(PLAYERBUTTON_MINIGAME_OK);
    game.Frames(1);
    EXPECT_NEAR(game.mKC.back().mTimeLeft, 0.5f - FRAME, 1e-3f);
    game.Frames(1);
    EXPECT_GT(Status().mButtonMinigame.mCrankSpeedWarp, 1.8f);

    // Each way off the crank: warp 1, off the crank, the stop event, idle.
    struct tEnd {
        const char* mName;
        float mStick[2];
        std::vector<int32_t> mPresses;
        bool mInterrupted;
    };
    const std::vector<tEnd> ends = {
        {"the stick pushed sideways", {0.3f, 0.0f}, {}, false},
        {"the stick pushed up", {0.0f, -0.25f}, {}, false},
        {"OK with B", {0, 0}, {PLAYERBUTTON_MINIGAME_OK, PLAYERBUTTON_MINIGAME_B}, false},
        {"X alone", {0, 0}, {PLAYERBUTTON_MINIGAME_X}, false},
        {"the interrupted byte", {0, 0}, {}, true},
    };
    for (const tEnd& end : ends) {
        cScripted<cKCCrankGameInterface> crank(&mWorld.Scene());
        crank.Start(mPlayer);
        crank.BeginCranking();
        // Each case first makes one good press, so the event list holds exactly one entry and the
        // stop must be the second.
        crank.Press(PLAYERBUTTON_MINIGAME_OK);
        crank.Frames(1);
        crank.mStick[0] = end.mStick[0];
        crank.mStick[1] = end.mStick[1];
        for (int32_t action : end.mPresses) crank.Press(action);
        Status().mButtonMinigame.mInterrupted = end.mInterrupted;
        crank.Frames(1);
        // The byte is in the shared player's status, so it is cleared here to keep it from ending
        // a later crank.
        Status().mButtonMinigame.mInterrupted = false;
        EXPECT_EQ(crank.GetActor(), nullptr) << end.mName;
        EXPECT_FALSE(Status().mButtonMinigame.mAtCrank) << end.mName;
        EXPECT_EQ(Status().mButtonMinigame.mCrankSpeedWarp, 1.0f) << end.mName;
        ASSERT_EQ(crank.mKC.size(), 2u) << end.mName;
        EXPECT_EQ(crank.mKC[1].mTimedMiniGameState, cKCCrankGameInterface::EVENT_STOPPED) << end.mName;
        // The stop event carries -1, which tells it apart from a press, whose time left is 0 or
        // more.
        EXPECT_EQ(crank.mKC[1].mTimeLeft, -1.0f) << end.mName;
    }
    // Another player on a crank ends it too.
    cScripted<cKCCrankGameInterface> crank(&mWorld.Scene());
    crank.Start(mPlayer);
    // The other player is put on a crank through the status flag alone. The game has to notice it
    // by looking at the players, with no call telling it.
    mBoss->GetStatusInfo().mButtonMinigame.mAtCrank = true;
    crank.Frames(1);
    EXPECT_EQ(crank.GetActor(), nullptr);
}

// ---- The boss grab and the blob game ----

TEST_F(ButtonGames, TheBossGrabEndsWithExactlyOneByteAndWritesTheBattlesTimeLeft) {
    cBattleManager& battles = *mWorld.Scene().GetAIManager()->GetBattleManager();
    struct tCase {
        // mWiggles is what the game asks for and mFlicks what the stick does: 6 flicks are enough
        // for 4 wiggles but leave 20 out of reach.
        const char* mName;
        int32_t mWiggles;
        int32_t mFlicks;
        bool mSuccess;
    };
    for (const tCase& c : {tCase{"the count reached", 4, 6, true}, tCase{"the time out", 20, 6, false}}) {
        cScripted<cBossMinigameInterface> game(&mWorld.Scene());
        game.Start(mPlayer, c.mWiggles, 1.0f);
        EXPECT_EQ(game.LastAVState(), cWiggleGameInterface::HUD_STARTED);
        EXPECT_EQ(MiniGames().GetButtonMiniGame(0), &game);
        Flick(game, c.mFlicks);
        if (!c.mSuccess) {
            // Six flicks use six frames, so 1 - 6/30 = 0.8 s should remain. The 40 frames that
            // follow take another 1.33 s and run the limit out.
            EXPECT_NEAR(battles.mButtonMiniGameTimeLeft, 1.0f - c.mFlicks * FRAME, 1e-4f) << c.mName;
            game.Frames(40);
        }
        EXPECT_FALSE(game.IsRunning()) << c.mName;
        EXPECT_EQ(game.mSuccess, c.mSuccess) << c.mName;
        EXPECT_EQ(game.mFail, !c.mSuccess) << c.mName;
        EXPECT_EQ(game.LastAVState(), cWiggleGameInterface::HUD_ENDED) << c.mName;
        // Both endings set the battle's time back to 0, so nothing of a finished grab stays behind
        // for its readers.
        EXPECT_EQ(battles.mButtonMiniGameTimeLeft, 0.0f) << c.mName;
        // The player logic's reads: the stage by the byte, the count 0.
        EXPECT_EQ(game.GetCountdown(), 0.0f);
        EXPECT_EQ(game.IsStarted(), c.mSuccess);
        EXPECT_EQ(game.IsSecondStage(), !c.mSuccess);
        EXPECT_EQ(game.GetResult(), 0);
        // The grab's end from outside keeps the bytes.
        game.End();
        EXPECT_EQ(game.mSuccess, c.mSuccess) << c.mName;
        EXPECT_EQ(game.mFail, !c.mSuccess) << c.mName;
        game.Reset();
    }
    // No count: it waits for the end from outside; only a live player starts it.
    cScripted<cBossMinigameInterface> game(&mWorld.Scene());
    // With a count of -1 and no limit neither ending can happen by itself, and the time left keeps
    // its special value instead of counting down.
    game.Start(mPlayer, -1, cBossMinigameInterface::NO_TIME_LIMIT);
    game.Frames(30);
    EXPECT_TRUE(game.IsRunning());
    EXPECT_EQ(game.GetTimeLeft(), cBossMinigameInterface::NO_TIME_LIMIT);
    game.Reset();
    // The game was reset just before, so the refused start comes from the player's health and not
    // from a grab still running.
    Status().SetHealth(0.0f);
    game.Start(mPlayer, 3, 1.0f);
    EXPECT_FALSE(game.IsRunning());
}

TEST_F(ButtonGames, TheBlobGameWantsTwentyFiveWigglesInThreeSecondsAndStampsTheStruggleWithThree) {
    struct tCase {
        const char* mName;
        int32_t mFlicks;
        bool mSuccess;
        int32_t mHudState;
    };
    for (const tCase& c : {tCase{"25 wiggles", 26, true, cWiggleGameInterface::HUD_SUCCEEDED},
                           tCase{"too few", 20, false, cWiggleGameInterface::HUD_FAILED}}) {
        cScripted<cBlobWiggleGameInterface> game(&mWorld.Scene());
        // Cleared for each case, so the 3.0 checked at the end must have been written by this game
        // and not by the one before.
        Status().mButtonMinigame.mStruggleTime = 0.0f;
        game.Start(mPlayer);
        ASSERT_TRUE(game.IsRunning()) << c.mName;
        // The first HUD record states how many wiggles are still needed, here all 25.
        EXPECT_EQ(game.mAV.back().mValue, 25);
        Flick(game, c.mFlicks);
        // With the flicks before them these frames make at least 120, past the 90 of the 3 s
        // limit. For the winning case they also show that running on changes nothing.
        game.Frames(100);
        EXPECT_FALSE(game.IsRunning()) << c.mName;
        EXPECT_EQ(game.mSuccess, c.mSuccess) << c.mName;
        EXPECT_EQ(game.mFail, !c.mSuccess) << c.mName;
        int32_t ends = 0;
        // States from HUD_SUCCEEDED upwards are endings. Counting them over all records catches an
        // end posted twice, which the last state alone would not show.
        for (const tAV& av : game.mAV) ends += av.mState >= cWiggleGameInterface::HUD_SUCCEEDED ? 1 : 0;
        EXPECT_EQ(ends, 1) << c.mName;
        EXPECT_EQ(game.LastAVState(), c.mHudState) << c.mName;
        // Kept as the game has it: the game's length, not the clock.
        EXPECT_EQ(Status().mButtonMinigame.mStruggleTime, 3.0f) << c.mName;
    }
    // Not a player: nothing starts.
    cScripted<cBlobWiggleGameInterface> game(&mWorld.Scene());
    game.Start(nullptr);
    EXPECT_FALSE(game.IsRunning());
}

// ---- The diva games ----

// Codes other than the repeated "finished", in order.
std::vector<int32_t> Results(const std::vector<int32_t>& codes) {
    // Good-press codes are left out as well as the finished ones, so tests that care about good
    // presses count them from the full list.
    std::vector<int32_t> out;
    for (int32_t code : codes)
        if (code != DIVA_CODE_FINISHED && code != DIVA_CODE_GOOD) out.push_back(code);
    return out;
}

TEST_F(ButtonGames, TheIceGameIsWonOnlyStrictlyInsideItsWindowAndSaysFinishedUntilReset) {
    // The fixture restores only the KC tuning, so this test saves the diva tuning itself. It uses
    // EXPECT throughout because a failed ASSERT would skip the restore on its last line.
    const tDivaBossTuning saved = gDivaBossTuning;
    // Without decay each press is worth exactly 5: 14 presses make 70 and lose, 15 make 75 and
    // win, 16 make 80 and lose.
    gDivaBossTuning.mDivaIceDecay = 0.0f;
    struct tCase {
        int32_t mPresses;
        bool mAlwaysWin;
        int32_t mResult;
    };
    for (const tCase& c : {tCase{14, false, DIVA_CODE_LOST}, tCase{15, false, DIVA_CODE_WON},
                           tCase{16, false, DIVA_CODE_LOST}, tCase{0, false, DIVA_CODE_LOST},
                           tCase{0, true, DIVA_CODE_WON}}) {
        gDivaBossTuning.mDivaAlwaysWinMinigame = c.mAlwaysWin;
        cScripted<cDivaIceGameInterface> game(&mWorld.Scene());
        game.Start(mPlayer);
        for (int32_t press = 0; press < c.mPresses; ++press) {
            game.Press(PLAYERBUTTON_MINIGAME_OK);
            game.Frames(1);
        }
        EXPECT_FLOAT_EQ(game.mScore, 5.0f * static_cast<float>(c.mPresses)) << c.mPresses;
        // Runs 5.3 s past the last press, so the game reaches its end and judges the score even
        // with no input at all.
        game.Frames(160);
        EXPECT_EQ(Results(game.mCodes), std::vector<int32_t>{c.mResult}) << c.mPresses << " presses";
        int32_t good = 0;
        for (int32_t code : game.mCodes) good += code == DIVA_CODE_GOOD ? 1 : 0;
        EXPECT_EQ(good, c.mPresses);
        EXPECT_EQ(game.LastAVState(), 1);
        // Finished every frame past the end, until the battle resets the game.
        const size_t sent = game.mCodes.size();
        game.Frames(3);
        EXPECT_EQ(game.mCodes.size(), sent + 3);
        EXPECT_EQ(game.mCodes.back(), DIVA_CODE_FINISHED);
        game.Reset();
        game.Frames(3);
        // The count still equals the earlier one plus the three finished codes, so the frames
        // after the reset sent nothing.
        EXPECT_EQ(game.mCodes.size(), sent + 3);
    }
    gDivaBossTuning = saved;
}

TEST_F(ButtonGames, TheWireGameReadsStickDirectionsAndMatchesGesturesFromAnyStart) {
    struct tCase {
        // Directions run clockwise from up: 0 up, 1 right, 2 down, 3 left. 4 is the centre and 5 a
        // diagonal between two directions; a small slant such as (0.3, 0.95) still reads as up.
        float mX, mY;
        int32_t mDirection;
    };
    for (const tCase& c : {tCase{0, 1, 0}, tCase{1, 0, 1}, tCase{0, -1, 2}, tCase{-1, 0, 3}, tCase{0.1f, 0.1f, 4},
                           tCase{0.7f, 0.7f, 5}, tCase{0.3f, 0.95f, 0}, tCase{-0.99f, -0.3f, 3}})
        EXPECT_EQ(cDivaWireGameInterface::DirectionOf(c.mX, c.mY), c.mDirection) << c.mX << ", " << c.mY;
    // A full turn right (type 0) from each start; the other way (type 1) is no match for it.
    for (int32_t start = 0; start < 4; ++start) {
        // Built without a scene or Start, since the gesture matching needs only the directions
        // pushed.
        cDivaWireGameInterface game;
        game.PushDirection(4);
        // Start 2 pushes 2, 3, 0, 1, a full turn to the right that begins at the bottom.
        for (int32_t k = 0; k < 4; ++k) game.PushDirection((start + k) % 4);
        EXPECT_TRUE(game.GestureMatches(0)) << start;
        EXPECT_FALSE(game.GestureMatches(1)) << start;
    }
    cDivaWireGameInterface game;
    // The second 3 is a repeat and the 5 a diagonal. Without them 3, 2, 1 remain, which is gesture
    // type 2.
    for (int32_t direction : {3, 3, 2, 5, 1}) game.PushDirection(direction);
    EXPECT_TRUE(game.GestureMatches(2)) << "repeats and between-directions are not pushed";
}

class WireGame : public ButtonGames {
protected:
    // Plays window k: waits for it, then draws the steps one a frame (none for a lift); then waits
    // until the game has moved past it.
    void Play(cScripted<cDivaWireGameInterface>& game, int32_t k, const std::vector<int32_t>& steps) {
        const cDivaWireGameInterface::tWindow& window = game.mWindows[k];
        while (game.mNow + FRAME < window.mStart) game.Frames(1);
        // One centred frame is played as the window opens, so the gesture starts from rest and not
        // from the stick position of the previous window.
        game.mStick[0] = game.mStick[1] = 0.0f;
        game.Frames(1);
        // Steps 0 to 3 deflect the stick fully and a 4 holds it in the centre for a frame. An
        // empty list draws nothing, which is how a lift is played.
        for (int32_t step : steps) {
            constexpr float STICK[4][2] = {{0, 1}, {1, 0}, {0, -1}, {-1, 0}};
            game.mStick[0] = step < 4 ? STICK[step][0] : 0.0f;
            game.mStick[1] = step < 4 ? STICK[step][1] : 0.0f;
            game.Frames(1);
        }
        // The stick returns to the centre and the game runs until it leaves the window. The end
        // time is tested too, because a game that has finished may never change its index again.
        game.mStick[0] = game.mStick[1] = 0.0f;
        while (game.mIndex == k && game.mEndTime < 0.0f) game.Frames(1);
    }
};

TEST_F(WireGame, GesturesInEveryWindowWinAndThreeFailedWindowsLoseAtOnce) {
    // The gesture of each window by its type (lifts draw nothing).
    const std::vector<int32_t> BY_TYPE[5] = {{0, 1, 2, 3}, {0, 3, 2, 1}, {3, 2, 1}, {1, 2, 3, 0}, {0, 3, 2, 1, 0}};
    cScripted<cDivaWireGameInterface> game(&mWorld.Scene());
    game.Start(mPlayer);
    for (int32_t k = 0; k < cDivaWireGameInterface::NUM_WINDOWS; ++k) {
        const auto& window = game.mWindows[k];
        // The gesture is looked up from the window's own type, so the test does not depend on the
        // order in which the game lays out its windows.
        Play(game, k, window.mLift ? std::vector<int32_t>{} : BY_TYPE[window.mType]);
    }
    EXPECT_EQ(game.mFails, 0);
    // A passed window sends no code of its own here: besides the two cues only the win is left
    // after filtering.
    EXPECT_EQ(Results(game.mCodes),
              (std::vector<int32_t>{DIVA_CODE_WIRE_CUE_EARLY, DIVA_CODE_WIRE_CUE_LATE, DIVA_CODE_WON}));
    int32_t passed = 0;
    // HUD state 2 marks a passed window.
    for (const tAV& av : game.mAV) passed += av.mState == 2 ? 1 : 0;
    EXPECT_EQ(passed, 9);
    game.Frames(2);
    EXPECT_EQ(game.mCodes.back(), DIVA_CODE_FINISHED);

    // The stick resting in the centre, and a turn begun before the window opened, fail their windows:
    // the third failed window loses at once.
    cScripted<cDivaWireGameInterface> lost(&mWorld.Scene());
    lost.Start(mPlayer);
    lost.mStick[0] = 1.0f;  // right, then up, drawn before window 0 opens
    lost.Frames(5);
    lost.mStick[0] = 0.0f;
    lost.mStick[1] = 1.0f;
    lost.Frames(5);
    // With the early right and up these steps would read 1, 0, 3, 2, a full turn to the left. The
    // window fails all the same, so directions drawn before it opened do not count.
    Play(lost, 0, {3, 2});
    // Three frames of centred stick, which is no gesture.
    Play(lost, 1, {4, 4, 4});
    Play(lost, 2, {});
    EXPECT_EQ(lost.mIndex, cDivaWireGameInterface::LOST_INDEX);
    // The cue codes still come between the failures, and the loss follows the third failure with
    // no further window played.
    EXPECT_EQ(Results(lost.mCodes), (std::vector<int32_t>{DIVA_CODE_WINDOW_FAILED, DIVA_CODE_WINDOW_FAILED,
                                                           DIVA_CODE_WIRE_CUE_EARLY, DIVA_CODE_WINDOW_FAILED,
                                                           DIVA_CODE_WIRE_CUE_LATE, DIVA_CODE_LOST}));
    EXPECT_EQ(lost.LastAVState(), 4);
}

class FireworksGame : public ButtonGames {
protected:
    // The tuning is saved and restored by the fixture, so the tests below may change it freely and
    // leave early through an ASSERT.
    FireworksGame() : mSaved(gDivaBossTuning) {}
    ~FireworksGame() override { gDivaBossTuning = mSaved; }

    // A press of some buttons at an offset from a note's beat; no buttons is no press.
    struct tPress {
        // mNote indexes the game's note list and mOffset is in seconds, negative for before the
        // beat. Presses must be listed in order of time because the clock cannot run back.
        int32_t mNote;
        std::vector<int32_t> mActions;
        float mOffset;
    };
    // Plays the presses in order, then runs the game to its end.
    void Play(cScripted<cDivaFireworksGameInterface>& game, const std::vector<tPress>& presses) {
        for (const tPress& press : presses) {
            // Stops when the next frame would reach the wanted time, so a press is read at that
            // moment or less than one frame after it.
            const float at = game.mNotes[press.mNote].mBeat + press.mOffset;
            while (game.mNow + FRAME < at) game.Frames(1);
            for (int32_t action : press.mActions) game.Press(action);
            game.Frames(1);
        }
        // At most 600 frames, or 20 s, so a game that never ends fails the checks instead of
        // hanging the test run.
        for (int32_t frame = 0; frame < 600 && game.mEndTime < 0.0f; ++frame) game.Frames(1);
    }
    tDivaBossTuning mSaved;
};

// Short names for the tables below. They are pad actions, not the button numbers 0 to 3 held by
// the notes.
constexpr int32_t A = PLAYERBUTTON_MINIGAME_A, B = PLAYERBUTTON_MINIGAME_B, X = PLAYERBUTTON_MINIGAME_X,
                  Y = PLAYERBUTTON_MINIGAME_Y;

TEST_F(FireworksGame, EachNoteIsHitOnlyByItsButtonInsideItsWindowAndTwoFailsLose) {
    // The button notes are 2 A, 4 X, 6 A, 7 X, 8 Y, 9 X; the rests between are skipped without input.
    const std::vector<tPress> RIGHT = {{2, {A}, 0}, {4, {X}, 0}, {6, {A}, 0}, {7, {X}, 0}, {8, {Y}, 0}, {9, {X}, 0}};
    struct tCase {
        const char* what;
        std::vector<tPress> presses;
        bool alwaysSucceed;
        // Hits report by button: the notes A, X, A, X, Y, X give 9, 11, 9, 11, 12, 11. A closing 6
        // ends a game with fewer than two fails and 7 one with more; even after the second fail
        // the remaining notes are still played.
        std::vector<int32_t> codes;
        int32_t hits, fails;
    } cases[] = {
        {"every note on its beat", RIGHT, false, {9, 11, 9, 11, 12, 11, 6}, 6, 0},
        {"late inside the window", {{2, {A}, 0.15f}, {4, {X}, -0.15f}, {6, {A}, 0}, {7, {X}, 0}, {8, {Y}, 0}, {9, {X}, 0}},
         false, {9, 11, 9, 11, 12, 11, 6}, 6, 0},
        {"one wrong button", {{2, {B}, 0}, {4, {X}, 0}, {6, {A}, 0}, {7, {X}, 0}, {8, {Y}, 0}, {9, {X}, 0}}, false,
         {14, 15, 11, 9, 11, 12, 11, 6}, 5, 1},
        {"the right button early", {{2, {A}, -0.5f}, {4, {X}, 0}, {6, {A}, 0}, {7, {X}, 0}, {8, {Y}, 0}, {9, {X}, 0}},
         false, {14, 14, 11, 9, 11, 12, 11, 6}, 5, 1},
        {"two buttons at once, then one unplayed",
         {{2, {A}, 0}, {4, {A, X}, 0}, {7, {X}, 0}, {8, {Y}, 0}, {9, {X}, 0}}, false,
         {9, 16, 4, 14, 13, 11, 12, 11, 7}, 4, 2},
        {"no press at all", {}, false, {14, 13, 16, 13, 14, 13, 16, 13, 17, 13, 16, 13, 7}, 0, 6},
        {"always succeeding", {{2, {Y}, -0.5f}, {4, {B}, 0}, {6, {A}, 0}, {7, {X}, 0}, {8, {Y}, 0}, {9, {X}, 0}}, true,
         {9, 11, 9, 11, 12, 11, 6}, 6, 0},
    };
    for (const tCase& c : cases) {
        // Set before each game because the tuning is global and the last case turns it on.
        gDivaBossTuning.mDivaFireworksAlwaysSucceed = c.alwaysSucceed;
        cScripted<cDivaFireworksGameInterface> game(&mWorld.Scene());
        game.Start(mPlayer, 1.9f);
        Play(game, c.presses);
        EXPECT_EQ(Results(game.mCodes), c.codes) << c.what;
        EXPECT_EQ(game.mHits, c.hits) << c.what;
        EXPECT_EQ(game.mFails, c.fails) << c.what;
        int32_t right = 0, wrong = 0;
        for (const char* sound : game.mSounds) {
            right += std::string(sound) == "HudCorrectButtonDiva" ? 1 : 0;
            wrong += std::string(sound) == "HudWrongButtonDiva" ? 1 : 0;
        }
        // Each hit must make its sound exactly once, so a missing or doubled sound both fail here.
        EXPECT_EQ(right, c.hits) << c.what;
        EXPECT_LE(wrong, c.fails) << c.what << ": an unplayed note makes no sound";
        // Finished every frame past the end, until the battle resets the game.
        const size_t sent = game.mCodes.size();
        game.Frames(3);
        EXPECT_EQ(game.mCodes.size(), sent + 3) << c.what;
        EXPECT_EQ(game.mCodes.back(), DIVA_CODE_FINISHED) << c.what;
        game.Reset();
        game.Frames(3);
        EXPECT_EQ(game.mCodes.size(), sent + 3) << c.what;
    }
}

TEST_F(FireworksGame, TheBeatsFollowTheSpeedAndASpeedThatIsNoPositiveNumberTakesTheStartSpeed) {
    struct tCase {
        // taken is the speed the game should use. Zero, negative, not-a-number and infinite speeds
        // all give 1.9, which also keeps the 1 / speed spacing finite and positive.
        float speed, taken;
    } cases[] = {{2.5f, 2.5f},     {1.0f, 1.0f},        {0.0f, 1.9f},
                 {-1.0f, 1.9f},    {std::nanf(""), 1.9f}, {INFINITY, 1.9f}};
    for (const tCase& c : cases) {
        cScripted<cDivaFireworksGameInterface> game(&mWorld.Scene());
        game.Start(mPlayer, c.speed);
        EXPECT_FLOAT_EQ(game.mSpeed, c.taken) << c.speed;
        for (int32_t i = 0; i < cDivaFireworksGameInterface::NUM_NOTES; ++i) {
            const auto& note = game.mNotes[i];
            // The first beat falls 2.5 s after the start and the rest follow at 1 / speed: at
            // speed 2.5 they are 0.4 s apart, so note 2 is due at 2.5 + 2 / 2.5 = 3.3 s.
            EXPECT_NEAR(note.mBeat, game.mNow + 2.5f + static_cast<float>(i) / c.taken, 1e-4f) << c.speed << " note " << i;
            // The judging window is 0.4 s wide at every speed. The earlier cases fit this: 0.15 s
            // off the beat is a hit, 0.5 s early is not.
            EXPECT_NEAR(note.mJudgeEnd - note.mJudgeStart, 0.4f, 1e-4f);
        }
    }
    cScripted<cDivaFireworksGameInterface> idle(&mWorld.Scene());
    // Without a player the game stays idle and sends neither codes nor track updates.
    idle.Start(nullptr, 2.0f);
    idle.Frames(3);
    EXPECT_TRUE(idle.mCodes.empty());
    EXPECT_TRUE(idle.mTracks.empty());
}

TEST_F(FireworksGame, TheTrackLaysTheNotesOnFiveLanesByTheirLead) {
    struct tCase {
        const char* what;
        float lead, speed;
        int32_t button;
        bool hit, missed, reported;
        // The values are state, note number, button and position. The positions fit 10 + 36 x lead
        // x speed: 1 s at speed 2 gives 82 and 2.5 s at speed 1 gives 100, the end of the track.
        // State 0 is on its way, 1 hit, 2 missed and 3 done or a rest.
        int32_t lane[4];  // note 7, in lane 2; unchanged is the {9, 9, 9, 9} it starts as
    } cases[] = {
        {"2.5 s ahead at speed 1", 2.5f, 1.0f, 2, false, false, false, {0, 7, 2, 100}},
        {"due now", 0.0f, 1.0f, 2, false, false, false, {0, 7, 2, 10}},
        {"twice the speed", 1.0f, 2.0f, 3, false, false, false, {0, 7, 3, 82}},
        {"beyond the end", 2.6f, 1.0f, 2, false, false, false, {9, 9, 9, 9}},
        {"past the line", -1.0f, 1.0f, 2, false, false, false, {3, 7, 2, 0}},
        {"reported", 1.0f, 1.0f, 2, true, false, true, {3, 7, 2, 0}},
        {"a rest", 1.0f, 1.0f, 4, false, false, false, {3, 7, 4, 46}},
        {"hit", 1.0f, 1.0f, 2, true, false, false, {1, 7, 2, 46}},
        {"missed", 1.0f, 1.0f, 2, false, true, false, {2, 7, 2, 46}},
    };
    for (const tCase& c : cases) {
        cScripted<cDivaFireworksGameInterface> game(&mWorld.Scene());
        // The other notes lie beyond the track and leave their lanes alone.
        for (auto& note : game.mNotes) note.mBeat = game.mNow + 10.0f;
        auto& note = game.mNotes[7];
        note.mBeat = game.mNow + c.lead;
        note.mButton = c.button;
        note.mHit = c.hit;
        note.mMissed = c.missed;
        note.mReported = c.reported;
        // Written directly because Start is not called here; it would lay out the notes anew and
        // overwrite the ones set up above.
        game.mSpeed = c.speed;
        // Filled with 9 beforehand, so a lane the game leaves alone can be told from one it wrote.
        cDivaFireworksGameInterface::tLanes lanes;
        for (auto& lane : lanes)
            for (int32_t& value : lane) value = 9;
        game.FillTrackLanes(lanes, game.mNow);
        for (int32_t k = 0; k < 4; ++k) EXPECT_EQ(lanes[2][k], c.lane[k]) << c.what << " value " << k;
        // Notes 1 and 6 belong to lane 1 and lie 10 s ahead, beyond the track, so their lane must
        // still hold the 9.
        EXPECT_EQ(lanes[1][0], 9) << c.what;
    }
    // In play: the note just left shows missed once, then done; the clear empties every lane.
    cScripted<cDivaFireworksGameInterface> game(&mWorld.Scene());
    game.Start(mPlayer, 1.9f);
    game.Frames(1);
    ASSERT_EQ(game.mTracks.size(), 1u);
    EXPECT_EQ(game.mTracks[0].mMode, 0);
    while (game.mIndex == 2) game.Frames(1);
    // The frame in which the game leaves note 2, the first that needs a button, shows it as
    // missed. This has to be read before the next frame, which already turns it into done.
    const auto& missed = game.mTracks.back();
    EXPECT_EQ(missed.mRows[2][0], 2);
    EXPECT_EQ(missed.mRows[2][1], 2);
    game.Frames(1);
    EXPECT_EQ(game.mTracks.back().mRows[2][0], 3);
    game.ClearTrack();
    EXPECT_EQ(game.mTracks.back().mMode, 1);
    // A cleared row keeps its lane number in the second value, with state 3 and button and
    // position 0.
    for (int32_t i = 0; i < 5; ++i) {
        const int32_t want[4] = {3, i, 0, 0};
        for (int32_t k = 0; k < 4; ++k) EXPECT_EQ(game.mTracks.back().mRows[i][k], want[k]) << i;
    }
}

// ---- The scene's objects ----

TEST_F(ButtonGames, TheSceneMakesEachGameInItsSlotAndUpdatesTheWireBeforeTheFireworks) {
    cScene& scene = mWorld.Scene();
    // A failed lookup must stop the test here, because the lines below call through the returned
    // pointers.
    ASSERT_NE(scene.GetKCMinigameInterface(), nullptr);
    EXPECT_EQ(scene.GetKCMinigameInterface()->GetIndex(), 5);
    EXPECT_EQ(scene.GetKCCrankGameInterface()->GetIndex(), 6);
    EXPECT_EQ(scene.GetBossMinigameInterface()->GetIndex(), 10);
    EXPECT_EQ(scene.GetBlobWiggleGameInterface()->GetIndex(), 12);
    EXPECT_EQ(scene.GetDivaWireGameInterface()->GetIndex(), 8);
    EXPECT_EQ(scene.GetDivaIceGameInterface()->GetIndex(), 9);
    EXPECT_EQ(scene.GetDivaFireworksGameInterface()->GetIndex(), 7);
    // Slot 8, the wire game, comes before slot 7, the fireworks, so the order is not simply
    // ascending. Slot 0 is not in the list.
    const std::vector<int32_t> order(INTERFACE_UPDATE_ORDER, INTERFACE_UPDATE_ORDER + NUM_UPDATED_INTERFACE_OBJECTS);
    EXPECT_EQ(order, (std::vector<int32_t>{1, 2, 3, 4, 5, 6, 8, 7, 9, 10, 11, 12, 13}));
}

TEST_F(ButtonGames, APlayedGameAllocatesNothing) {
    // All games are built before the count is read, since their constructors allocate the
    // recording vectors. Starting them falls inside the measured span.
    cScripted<cKCMinigameInterface> kc(&mWorld.Scene());
    cScripted<cBossMinigameInterface> boss(&mWorld.Scene());
    cScripted<cBlobWiggleGameInterface> blob(&mWorld.Scene());
    cScripted<cKCCrankGameInterface> crank(&mWorld.Scene());
    cScripted<cDivaIceGameInterface> ice(&mWorld.Scene());
    cScripted<cDivaWireGameInterface> wire(&mWorld.Scene());
    cScripted<cDivaFireworksGameInterface> fireworks(&mWorld.Scene());
    const uint64_t before = GetAllocationCount();
    fireworks.Start(mPlayer, 1.9f);
    ice.Start(mPlayer);
    wire.Start(mPlayer);
    kc.Start(mBoss, mPlayer);
    boss.Start(mPlayer, 10, 2.0f);
    blob.Start(mPlayer);
    crank.Start(mPlayer);
    crank.BeginCranking();
    // Ninety frames are 3 s with every game running side by side. The test checks no outcome, only
    // that playing allocates nothing.
    for (int32_t frame = 0; frame < 90; ++frame) {
        // The stick changes side each frame, so the three wiggle-driven games get a flick in every
        // frame.
        for (auto* stick : {kc.mStick, boss.mStick, blob.mStick}) stick[0] = frame % 2 == 0 ? -1.0f : 1.0f;
        if (frame % 5 == 0) crank.Press(PLAYERBUTTON_MINIGAME_OK);
        kc.Frames(1);
        boss.Frames(1);
        blob.Frames(1);
        crank.Frames(1);
        ice.Press(PLAYERBUTTON_MINIGAME_OK);
        ice.Frames(1);
        // The stick turns by one radian, about 57 degrees, each frame at full deflection, so the
        // wire game keeps receiving new directions.
        wire.mStick[0] = std::sin(static_cast<float>(frame));
        wire.mStick[1] = std::cos(static_cast<float>(frame));
        wire.Frames(1);
        // Presses alternate between the two buttons: A on frame 0, X on 7, A on 14.
        if (frame % 7 == 0) fireworks.Press(frame % 14 == 0 ? A : X);
        fireworks.Frames(1);
    }
    EXPECT_EQ(GetAllocationCount() - before, 0u);
    // Guards the zero above: games that had stopped or never started would allocate nothing
    // either, so the records must show that they really played.
    EXPECT_GT(fireworks.mTracks.size(), 80u);
    EXPECT_GT(crank.mKC.size(), 3u);
}

}  // namespace
