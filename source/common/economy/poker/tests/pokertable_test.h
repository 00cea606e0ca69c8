// A poker table built for the tests: seats with players, chips and hole cards, a board, and the deck
// holding exactly the cards not dealt.
#pragma once

#include <initializer_list>
#include <string>

#include "source/common/economy/poker/pokergame.h"

namespace pokertest {

// Cards written as "As", "Td", "7h": rank 2-9, T, J, Q, K, A and suit c, d, h, s (0 to 3).
inline tPokerCard C(const char* text) {
    const std::string ranks = "23456789TJQKA", suits = "cdhs";
    return {static_cast<int32_t>(ranks.find(text[0])), static_cast<int32_t>(suits.find(text[1]))};
}

struct cTestTable {
    cPokerGame mGame;
    cPokerPlayer mPlayers[cPokerGame::NUM_SEATS];

    explicit cTestTable(int32_t seats) {
        mGame.SetSeatCount(seats);
        mGame.mHost = true;
        mGame.mNumPlayers = seats;
        mGame.mPlayersInHand = seats;
        mGame.mPlayersAtRoundStart = seats;
        mGame.mPlayersAbleToAct = seats;
        for (int32_t seat = 0; seat < seats; ++seat) {
            tPokerSeat& record = *mGame.GetSeat(seat);
            record.mPlayer = &mPlayers[seat];
            mPlayers[seat].mComputer = true;
            record.mSeatState = tPokerSeat::STATE_IN_GAME_FROM_START;
            record.mHandStatus = tPokerSeat::HAND_ACTIVE;
            record.mChips = 100000;
        }
    }
    tPokerSeat& Seat(int32_t seat) { return *mGame.GetSeat(seat); }
    void Hole(int32_t seat, const char* first, const char* second) {
        Seat(seat).mHoleCards[0] = C(first);
        Seat(seat).mHoleCards[1] = C(second);
    }
    void Board(std::initializer_list<const char*> cards) {
        int32_t slot = 0;
        for (const char* card : cards) mGame.mBoard[slot++] = C(card);
    }
    // The deck as the deal leaves it: every card not in a seat's hand or on the board is live.
    void DealDeck() {
        cPokerDeck& deck = mGame.mDeck;
        deck.Reset();
        while (deck.GetCount() > 0) deck.Draw(50);
        bool dealt[13][4] = {};
        for (int32_t seat = 0; seat < cPokerGame::NUM_SEATS; ++seat)
            for (const tPokerCard& card : Seat(seat).mHoleCards)
                if (card.IsCard()) dealt[card.mRank][card.mSuit] = true;
        for (const tPokerCard& card : mGame.mBoard)
            if (card.IsCard()) dealt[card.mRank][card.mSuit] = true;
        for (int32_t rank = 0; rank < 13; ++rank)
            for (int32_t suit = 0; suit < 4; ++suit)
                if (!dealt[rank][suit]) deck.Return({rank, suit});
    }
};

}  // namespace pokertest
