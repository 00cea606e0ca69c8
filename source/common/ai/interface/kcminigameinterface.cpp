/*
 * Plays a timed series of prompts between a boss and a player, with mTimeLeft above 0 meaning that
 * a game is running. Each Update first lets RunButtonTimer count down the open window or the gap
 * before the next prompt, then lets CheckInput judge the player's input, and last decides whether
 * the game is over. A failure does not call Finish itself: it sets mTimeLeft to 0, and the end of
 * the same Update turns that into an outcome. The outcome stays readable after Finish, until Reset
 * clears it and takes the player's reads out.
 */
#include "source/common/ai/interface/kcminigameinterface.h"

#include <cstdio>

#include "library/systemlib/common/debug.h"
#include "source/common/ai/avmanager/avevent.h"
#include "source/common/ai/npcai/bosstuning.h"
#include "source/common/ai/playerbuttons.h"
#include "source/common/assets/gameactors/gameactor.h"
#include "source/common/core/broadcastevents.h"
#include "source/common/core/config.h"

namespace {

// The actions of the buttons A, B, X and Y.
constexpr int32_t BUTTON_ACTIONS[cKCMinigameInterface::NUM_BUTTONS] = {PLAYERBUTTON_MINIGAME_A, PLAYERBUTTON_MINIGAME_B,
                                                                       PLAYERBUTTON_MINIGAME_X, PLAYERBUTTON_MINIGAME_Y};
constexpr const char* BUTTON_NAMES[cKCMinigameInterface::NUM_BUTTONS] = {"A", "B", "X", "Y"};
// A generator that keeps answering the shown button gives way after this many draws.
constexpr int32_t MAX_BUTTON_DRAWS = 64;

}  // namespace

void cKCMinigameInterface::Start(cGameActor* boss, cGameActor* player) {
    // Checked before Reset, so a call with a missing actor or a dead player leaves a running game
    // as it is.
    if (boss == nullptr || player == nullptr || !(player->GetStatusInfo().GetHealth() > 0.0f)) return;
    Reset();
    mTimeLeft = gKCBossTuning.mMinigameLoopingTime;
    mBoss = tActorHandle::Of(boss);
    mPlayer = tActorHandle::Of(player);
    float* sample = player->GetStatusInfo().mButtonMinigame.mStickSample;
    sample[0] = 1.0f;
    sample[1] = 0.0f;
    mReadsOf = player->GetPlayerIndex();
    PutInButtonMiniGame(*player, this);
    PlaySound("KCOTMiniGameStart");
}

int32_t cKCMinigameInterface::Reset() {
    if (mReadsOf >= 0) TakeOutButtonMiniGame(mReadsOf, this);
    mReadsOf = -1;
    mTimeLeft = mButtonTimeLeft = mGapTimer = 0.0f;
    mBoss.Clear();
    mPlayer.Clear();
    mOutcome = OUTCOME_NONE;
    mSuccess = mSecondFlag = false;
    mButtonsStarted = false;
    mWiggles = tWiggleState();
    mWigglesRequired = STICK_WIGGLES;
    mSuccesses = 0;
    // The number of the current prompt, counted from 0: the first OpenPrompt raises it to 0, the
    // stick prompt, and the buttons start at 1.
    mPromptsShown = -1;
    mButton = BUTTON_A;
    // Closed from the start, or RunButtonTimer would take the time before the first prompt for a
    // missed window.
    mClosed = true;
    mWindow = gKCBossTuning.mMinigameButtonEventTime1;
    return 0;
}

void cKCMinigameInterface::Update(float dt) {
    cInterface::Update(dt);
    if (IsPaused()) return;
    const float startLeft = mTimeLeft;
    // Also skips a game ended by ForceFinished, which therefore keeps the outcome it had.
    if (!(startLeft > 0.0f)) return;
    cGameActor* player = mPlayer.Get();
    if (player == nullptr || mBoss.Get() == nullptr) {
        // An actor gone in the middle of the game ends it as a missed prompt would.
        mTimeLeft = 0.0f;
    } else {
        mTimeLeft -= dt;
        RunButtonTimer(dt);
        CheckInput(*player);
    }
    // With 4 events, prompts 0 to 3 are played in full, and opening number 4 ends the game within
    // the same Update. The successes then choose between won, tie and lost.
    if (mPromptsShown >= gKCBossTuning.mMinigameNumButtonEvents) {
        const int32_t outcome = mSuccesses >= gKCBossTuning.mMinigameWinButtonEvents   ? OUTCOME_WON
                                : mSuccesses >= gKCBossTuning.mMinigameTieButtonEvents ? OUTCOME_TIE
                                                                                      : OUTCOME_LOST;
        Finish(outcome);
    } else if (!(mTimeLeft > 0.0f)) {
        // Reached when the clock runs out and after a miss or a wrong press, as those set the time
        // to 0. There is no tie here: fewer successes than events is a loss, unless the tuning
        // turns losing off, which makes it a win.
        const bool lost = mSuccesses < gKCBossTuning.mMinigameNumButtonEvents;
        Finish(lost && !gKCBossTuning.mMinigameDisableLoseMinigame ? OUTCOME_LOST : OUTCOME_WON);
    }
}

void cKCMinigameInterface::Finish(int32_t outcome) {
    mOutcome = outcome;
    if (outcome == OUTCOME_WON) PlaySound("KCOTMiniGameWin");
    // Zeroed before the last PostPrompt, so that one carries a fraction of 0; it also stops later
    // Updates at their first time check.
    mTimeLeft = mButtonTimeLeft = 0.0f;
    PlaySound("KCOTMiniGameEnd");
    PostPrompt(4);
}

void cKCMinigameInterface::RunButtonTimer(float dt) {
    // A window that reaches 0 here is still posted once as running and is counted as missed on the
    // next call. If the game clock runs out while a prompt is open, the prompt falls through to
    // the miss below at once.
    if (mButtonTimeLeft > 0.0f && mTimeLeft > 0.0f) {
        mButtonTimeLeft = mButtonTimeLeft > dt ? mButtonTimeLeft - dt : 0.0f;
        mGapTimer = 0.0f;
        PostPrompt(1);
        return;
    }
    if (!mClosed) {
        // The window ran out without a good press.
        mClosed = true;
        PostPrompt(3);
        PlaySound("KCOTMiniGameFailButton");
        mTimeLeft = 0.0f;
    }
    mGapTimer += dt;
    if (mGapTimer >= gKCBossTuning.mMinigameNextButtonEventTime) OpenPrompt();
}

void cKCMinigameInterface::OpenPrompt() {
    const int32_t shown = mButton;
    int32_t button = shown;
    for (int32_t draws = 0; button == shown && draws < MAX_BUTTON_DRAWS; ++draws) button = Random(NUM_BUTTONS);
    // Covers 64 equal draws and a number out of range by taking the next button, so the prompt
    // still changes: after Y (3) comes (3 + 1) % 4 = 0, which is A.
    if (button == shown || button < 0 || button >= NUM_BUTTONS) button = (shown + 1) % NUM_BUTTONS;
    mButton = button;
    ++mPromptsShown;
    // The full window is kept in mWindow as the divisor for the fraction that PostPrompt sends.
    mWindow = mButtonTimeLeft = EventTime(mSuccesses);
    mClosed = false;
    if (mPromptsShown > 0) mButtonsStarted = true;
    PostPrompt(0);
    PlaySound("KCOTMiniGameButtonShow");
}

float cKCMinigameInterface::EventTime(int32_t successes) {
    switch (successes) {
        case 0: return gKCBossTuning.mMinigameButtonEventTime1;
        case 1: return gKCBossTuning.mMinigameButtonEventTime2;
        case 2: return gKCBossTuning.mMinigameButtonEventTime3;
        case 3: return gKCBossTuning.mMinigameButtonEventTime4;
        default: return gKCBossTuning.mMinigameButtonEventTime5;
    }
}

void cKCMinigameInterface::CheckInput(cGameActor& player) {
    if (mClosed || !(mButtonTimeLeft > 0.0f)) return;
    if (!mButtonsStarted) {
        CountWiggles(player, mWiggles);
        if (mWiggles.mCounted >= mWigglesRequired) {
            ++mSuccesses;
            cKCBroadcastEvent event;
            event.Set(mBoss.Get(), &player, EVENT_GOOD_PRESS, true);
            Send(event, SOURCE_FILE, __LINE__);
            PlaySound("KCOTMiniGameSuccessButton");
            ClosePrompt();
        }
        return;
    }
    bool pressed[NUM_BUTTONS] = {};
    bool any = false;
    // X, Y, A, B: every press is read (and consumed), so a press with another one is seen.
    for (int32_t button : {BUTTON_X, BUTTON_Y, BUTTON_A, BUTTON_B}) {
        pressed[button] = IsPressed(player, BUTTON_ACTIONS[button]);
        any = any || pressed[button];
    }
    if (!any) return;
    bool good = pressed[mButton];
    // Good only if the asked button is the sole one pressed: with X asked, X and B together fail.
    for (int32_t button = 0; button < NUM_BUTTONS; ++button) good = good && (button == mButton || !pressed[button]);
    if (good) {
        ++mSuccesses;
        // Posted before ClosePrompt clears the time, so the event still carries the share of the
        // window that was left.
        PostPrompt(2);
        cKCBroadcastEvent event;
        event.Set(mBoss.Get(), &player, EVENT_GOOD_PRESS, true);
        Send(event, SOURCE_FILE, __LINE__);
        PlaySound("KCOTMiniGameSuccessButton");
    } else {
        PostPrompt(3);
        PlaySound("KCOTMiniGameFailButton");
        mTimeLeft = 0.0f;
    }
    ClosePrompt();
}

void cKCMinigameInterface::ClosePrompt() {
    mClosed = true;
    mButtonTimeLeft = 0.0f;
    // The wait for the next prompt starts from 0 here, so a quick answer does not shorten it.
    mGapTimer = 0.0f;
}

void cKCMinigameInterface::PostPrompt(int32_t state) {
    // Before the first prompt 0 is sent, and from the third prompt on the number stays at 2.
    const int32_t prompt = mPromptsShown < 0 ? 0 : mPromptsShown > 2 ? 2 : mPromptsShown;
    // The share of the window still left: 0.5 s of a 2 s window gives 0.25. A window of 0 gives 0
    // instead of a division by zero.
    const float fraction = mWindow > 0.0f ? mButtonTimeLeft / mWindow : 0.0f;
    PostAV(tAVKCCounterEvent(state, prompt, mButton, fraction));
}

void cKCMinigameInterface::Render(int32_t viewKind) {
    cInterface::Render(viewKind);
    if (!gConfig.draw_boss_debug_text || gFinal) return;
    char text[64];
    if (mTimeLeft > 0.0f) {
        std::snprintf(text, sizeof(text), "KC Minigame Time Left : %.2f", mTimeLeft);
        DrawDebugText(0.5f, 0.5f, text);
    }
    if (mButtonTimeLeft > 0.0f && mButton >= 0 && mButton < NUM_BUTTONS) {
        std::snprintf(text, sizeof(text), "Press %s to counter!!!", BUTTON_NAMES[mButton]);
        DrawDebugText(0.5f, 0.55f, text);
    }
}
