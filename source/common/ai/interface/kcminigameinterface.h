// The KC counter game, one of the scene's interface objects: a boss and a player, one stick prompt
// (wiggle the stick) and then button prompts, each in a window that narrows with the successes and
// after a gap. A missed window or a wrong press ends the game lost; enough good prompts win it. The
// player logic reads it, while it is put in, as the player's button minigame: its countdown is the
// game time left and its phase the outcome. A boss that lets go of its victim in the middle of a game
// forces it to its finished state, so that nothing waits on a game no one plays.
#pragma once

#include <cstdint>

#include "source/common/ai/interface/buttongame.h"
#include "source/common/ai/minigamemanager/minigamemanager.h"

constexpr int32_t KC_MINIGAME_OBJECT_INDEX = 5;

class cKCMinigameInterface : public cButtonGameInterface, public cButtonMiniGame {
public:
    static constexpr const char* SOURCE_FILE = "source/common/ai/interface/kcminigameinterface";
    enum eOutcome : int32_t { OUTCOME_NONE = 0, OUTCOME_WON = 3, OUTCOME_TIE = 4, OUTCOME_LOST = 5 };
    enum eButton : int32_t { BUTTON_A = 0, BUTTON_B = 1, BUTTON_X = 2, BUTTON_Y = 3, NUM_BUTTONS = 4 };
    // The HUD's prompt value of the stick prompt.
    static constexpr int32_t HUD_STICK_PROMPT = 4;
    static constexpr int32_t STICK_WIGGLES = 5;
    // The good press's phase of the counter start event.
    static constexpr int32_t EVENT_GOOD_PRESS = 6;

    explicit cKCMinigameInterface(cScene* scene = nullptr) : cButtonGameInterface(scene, KC_MINIGAME_OBJECT_INDEX) {}
    ~cKCMinigameInterface() override { if (mReadsOf >= 0) TakeOutButtonMiniGame(mReadsOf, this); }

    // Nothing without both actors or with a dead player.
    void Start(cGameActor* boss, cGameActor* player);
    int32_t Reset() override;
    void Update(float dt) override;
    void Render(int32_t viewKind) override;

    // Success set, the second flag cleared, no time left.
    void ForceFinished() {
        mSuccess = true;
        mSecondFlag = false;
        mTimeLeft = 0.0f;
        mButtonTimeLeft = 0.0f;
    }

    // The player logic's reads.
    float GetCountdown() const override { return mTimeLeft; }
    int32_t GetPhase() const override { return mOutcome; }
    bool IsStarted() const override { return mSuccess; }
    bool IsSecondStage() const override { return mSecondFlag; }
    int32_t GetResult() const override { return 0; }

    // The HUD's reads: the prompt (the stick during prompt 0, else the button) and the wiggles left.
    int32_t GetHudPrompt() const { return mButtonsStarted ? mButton : HUD_STICK_PROMPT; }
    cGameActor* GetPlayer() const { return mPlayer.Get(); }

    bool mSuccess = false;
    bool mSecondFlag = false;
    // The game runs while this is above 0.
    float mTimeLeft = 0.0f;
    float mButtonTimeLeft = 0.0f;
    float mWindow = 0.0f;
    float mGapTimer = 0.0f;
    int32_t mButton = BUTTON_A;
    int32_t mPromptsShown = -1;
    int32_t mSuccesses = 0;
    bool mClosed = true;
    bool mButtonsStarted = false;
    int32_t mWigglesRequired = STICK_WIGGLES;
    tWiggleState mWiggles;
    int32_t mOutcome = OUTCOME_NONE;

private:
    void RunButtonTimer(float dt);
    void CheckInput(cGameActor& player);
    void OpenPrompt();
    void ClosePrompt();
    void Succeed();
    void Fail();
    void Finish(int32_t outcome);
    void PostPrompt(int32_t state);
    // The window of the next prompt by the successes so far.
    static float EventTime(int32_t successes);

    tActorHandle mBoss;
    tActorHandle mPlayer;
    // The player whose reads are put in.
    int32_t mReadsOf = -1;
};
