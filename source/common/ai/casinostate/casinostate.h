// The casino state; saved, reset and updated by the AI manager but not one of its listeners. It holds
// what the giant machines show: the blackjack table's cards, the video poker machine's hand and the
// roulette wheel's last results. The machine rules work on these records and the machine events write
// them, so every screen of the scene sees one state. It owns the giant machine's bank, the scene's one.
#pragma once

#include <cstdint>

#include "source/common/ai/environmentmanager/slotmachinebank.h"
#include "source/common/ai/placeholdermanager.h"

struct tHugeBlackjack {
    static constexpr int32_t NUM_CARDS = 5;
    int32_t mState = 0;
    int32_t mCredits = 0;
    int32_t mDealerCount = 0;
    int32_t mPlayerCount = 0;
    // The third hand's count: the table has no split, so it stays 0.
    int32_t mCardsDealt = 0;
    int32_t mDealerCards[NUM_CARDS] = {};
    int32_t mPlayerCards[NUM_CARDS] = {};
};

struct tHugeVideoPoker {
    static constexpr int32_t NUM_CARDS = 5;
    static constexpr int32_t NUM_CREDITS = 4;
    int32_t mState = 0;
    int32_t mCount = 0;
    // One bet per player.
    int32_t mCredits[NUM_CREDITS] = {};
    int32_t mHand[NUM_CARDS] = {};
    bool mHeld[NUM_CARDS] = {};
};

// The wheel's last five pockets, newest first.
struct tHugeRoulette {
    static constexpr int32_t NUM_HISTORY = 5;
    int32_t mHistory[NUM_HISTORY] = {22, 7, 0, 1, 5};
};

class cCasinoState : public cPlaceholderManager {
public:
    explicit cCasinoState(cScene* scene) : cPlaceholderManager(scene) {}

    // Clears the whole record, the wheel's history back to its first pockets, and empties the giant
    // machine's bank.
    void Init() override;
    // The level restarts: the machines start their rounds afresh, as the themes are collected again.
    void OnLevelRestart() override;

    tHugeBlackjack& GetBlackjack() { return mBlackjack; }
    tHugeVideoPoker& GetVideoPoker() { return mVideoPoker; }
    tHugeRoulette& GetRoulette() { return mRoulette; }
    cSlotMachineBank& GetBank() { return mBank; }

private:
    tHugeBlackjack mBlackjack;
    tHugeVideoPoker mVideoPoker;
    tHugeRoulette mRoulette;
    cSlotMachineBank mBank;
};
