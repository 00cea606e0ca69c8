// The giant roulette machine's face: up to five bets chosen with the machine's buttons, the wheel and
// its ball, the called pocket, the settled bets and the last five pockets. Every press is sent to every
// machine of the session; the spinner's pocket travels with the spin, and each machine pays the bets
// its own player placed.
#pragma once

#include <cstdint>

#include "source/common/fe/screen/custom/ig/fecasinoscreen.h"

class cFEIGEMHugeRoulette : public cFEIGEMMachineScreen {
public:
    static constexpr int32_t SCREEN_ID = 42;
    static constexpr int32_t AV_EVENT_MOVE = 48;
    enum eMove : int32_t { MOVE_SPIN = 0, MOVE_CATEGORY = 1, MOVE_TARGET = 2, MOVE_BET = 3 };
    enum eSpinState : int32_t { STATE_BETTING = 0, STATE_FAST = 1, STATE_SLOWING = 2, STATE_RESULTS = 3 };
    static constexpr int32_t NUM_BETS = 5;
    static constexpr int32_t BET_AMOUNT = 500;
    static constexpr int32_t NUM_BET_TYPES = 13;
    static constexpr int32_t SPIN_FRAMES = 1800;
    static constexpr int32_t SLOWING_FRAMES = 1500;
    static constexpr float FAST_SPEED = 0.15f;
    static constexpr float SLOWING_STEP = 0.00165f;
    static constexpr float SLOWEST_SPEED = 0.01f;
    static constexpr int32_t THEME = 17;
    static constexpr int32_t PART_FIRST_BET_BUTTON = 12;
    static constexpr int32_t PART_SPIN = 16;
    static constexpr int32_t FUNCTION_SPIN = 15;
    static constexpr int32_t FUNCTION_START = 16;
    static constexpr int32_t PROMPT_SPIN = 0x1586;
    static constexpr int32_t PROMPT_START = 0x1650;

    struct tBet {
        int32_t mType = 1;
        int32_t mTarget = 0;
        int32_t mAmount = 0;
    };

    // The targets a bet type's target button cycles through; 0 for a type outside 1..12.
    static int32_t TargetCount(int32_t type);
    // The text of a bet type's target into out (at least 32 characters).
    static void TargetText(int32_t type, int32_t target, char* out, int32_t length);
    static int32_t CategoryTextId(int32_t type);

    bool Init() override;
    bool Update() override;
    bool HandleEvent(const tFEEventRecord& event, uint32_t flags) override;
    void OnAVEvent(const tAVEvent* event) override;

    int32_t GetSpinState() const { return mSpinState; }
    int32_t GetBetCount() const { return mBetCount; }
    const tBet& GetBet(int32_t index) const {
        return mBets[index < 0 ? 0 : (index >= NUM_BETS ? NUM_BETS - 1 : index)];
    }
    int32_t GetPocket() const { return mPocket; }

private:
    void Sound(const char* name);
    void Press(const char* sound);
    void SendMove(int32_t move, int32_t pocket);
    // The sender's pocket, drawn again with the player's luck while the bets win nothing.
    int32_t DrawPocket() const;
    int32_t Winnings(int32_t pocket, bool localOnly) const;
    void StartSpin(int32_t pocket);
    void EndSpin();
    void Settle();
    void Redraw();
    void UpdateButtons();
    void ResetBets();
    int32_t NowFrames() const;

    cFEWidget* mHistory[5] = {};
    cFEWidget* mBetWidgets[NUM_BETS] = {};
    cFEWidget* mWheel = nullptr;
    cFEWidget* mBall = nullptr;
    cFEWidget* mTable = nullptr;
    cFEWidget* mCategory = nullptr;
    cFEWidget* mTargetWidget = nullptr;
    tBet mBets[NUM_BETS];
    // Bets this machine's player placed: only those are paid here.
    bool mLocalBets[NUM_BETS] = {};
    int32_t mBetCount = 0;
    int32_t mSpinState = STATE_RESULTS;
    float mAngle = 0.0f;
    float mSpeed = 0.0f;
    int32_t mEndFrame = 0;
    int32_t mPocket = 0;
    int32_t mLastWinnings = 0;
    bool mRedraw = false;
    bool mBetsChanged = false;
    bool mResultsReady = false;
};
