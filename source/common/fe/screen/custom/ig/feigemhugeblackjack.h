// The giant blackjack machine's face: the dealer's and the player's cards and totals and the result,
// the moves of its buttons sent to every machine of the session, and the payout of the round to the
// player who dealt it.
#pragma once

#include <cstdint>

#include "source/common/ai/casinostate/casinostate.h"
#include "source/common/fe/screen/custom/ig/fecasinoscreen.h"

class cFEIGEMHugeBlackjack : public cFEIGEMMachineScreen {
public:
    static constexpr int32_t SCREEN_ID = 40;
    static constexpr int32_t AV_EVENT_MOVE = 45;
    enum eMove : int32_t { MOVE_DEAL = 0, MOVE_HIT = 1, MOVE_STAND = 2, MOVE_DOUBLE = 3 };
    static constexpr int32_t NUM_CARDS = tHugeBlackjack::NUM_CARDS;
    // A broken deck or rules can never keep the lucky deal from ending.
    static constexpr int32_t MAX_LUCKY_DEALS = 256;
    static constexpr int32_t ANIM_PRESS = 702;
    static constexpr int32_t ANIM_WIN = 703;
    static constexpr int32_t ANIM_LOSE = 701;
    static constexpr int32_t PROMPT_DEAL = 0x1590;
    static constexpr int32_t PROMPT_HIT = 0x159B;
    static constexpr int32_t PART_DEAL = 8;
    static constexpr int32_t PART_HIT = 9;
    static constexpr int32_t PART_DOUBLE = 11;
    static constexpr int32_t FUNCTION_IN_GAME = 10;

    bool Init() override;
    bool Update() override;
    bool HandleEvent(const tFEEventRecord& event, uint32_t flags) override;
    void OnAVEvent(const tAVEvent* event) override;

    bool IsReady() const { return mReady; }
    // The payout of the last round settled on this machine (paid only when its player dealt it).
    int32_t GetLastPayout() const { return mLastPayout; }

protected:
    // One deal of the rules over the record; a test rigs it.
    virtual int32_t DealCards(tHugeBlackjack& table);

private:
    struct tRow {
        cFEWidget* mCards[NUM_CARDS] = {};
        cFEWidget* mResults[5] = {};
    };
    enum eResultWidget : int32_t { RESULT_BJ = 0, RESULT_WIN = 1, RESULT_LOSE = 2, RESULT_BUST = 3, RESULT_PUSH = 4 };

    tHugeBlackjack* Table() const;
    void BindRow(tRow& row, const char* cards, const char* results);
    bool Deal(int32_t bet);
    void Press(const char* sound);
    void SendMove(int32_t move);
    void ResetDisplay();
    void WriteDealerTotal(int32_t cards);
    void DealerCardDealt(int32_t card);
    void DealerCardFlipped(int32_t card);
    void Payout();
    void UpdateButtons();

    tRow mDealer;
    tRow mPlayer;
    cFEWidget* mDealerTotal = nullptr;
    cFEWidget* mPlayerTotal = nullptr;
    char mPlayerTotalText[fecasino::TEXT_LENGTH] = {};
    int32_t mShownDealer = 0;
    // The player whose deal started the round: the stake is theirs.
    int32_t mRoundUser = -1;
    int32_t mLastPayout = 0;
    bool mResultPending = false;
    bool mReady = true;
    bool mRedraw = false;
};
