// The casino state; saved, reset and updated by the AI manager but not one of its listeners. It holds
// what the host's large machines show: the blackjack table's cards and the video poker machine's hand.
#pragma once

#include <cstdint>

#include "source/common/ai/placeholdermanager.h"

struct tHugeBlackjack {
    static constexpr int32_t NUM_CARDS = 5;
    int32_t mState = 0;
    int32_t mCredits = 0;
    int32_t mDealerCount = 0;
    int32_t mPlayerCount = 0;
    int32_t mCardsDealt = 0;
    int32_t mDealerCards[NUM_CARDS] = {};
    int32_t mPlayerCards[NUM_CARDS] = {};
};

struct tHugeVideoPoker {
    static constexpr int32_t NUM_CARDS = 5;
    static constexpr int32_t NUM_CREDITS = 4;
    int32_t mState = 0;
    int32_t mCount = 0;
    int32_t mCredits[NUM_CREDITS] = {};
    int32_t mHand[NUM_CARDS] = {};
    bool mHeld[NUM_CARDS] = {};
};

class cCasinoState : public cPlaceholderManager {
public:
    using cPlaceholderManager::cPlaceholderManager;

    tHugeBlackjack& GetBlackjack() { return mBlackjack; }
    tHugeVideoPoker& GetVideoPoker() { return mVideoPoker; }

private:
    tHugeBlackjack mBlackjack;
    tHugeVideoPoker mVideoPoker;
};
