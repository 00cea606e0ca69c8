// The casino handlers: the host deals and only notes its own announcements, clients apply them, a
// table slot keeps its first prop, seats and card counts from a peer stay inside the table, and the
// large machines are shown through their AV events.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "source/common/ai/casinostate/casinostate.h"
#include "source/common/ai/pokergamemanager/pokergamemanager.h"
#include "source/common/ai/tests/storyhandlertestworld.h"

namespace {

using namespace handlertest;

// Feeds poker and casino machine events to a host and a client and checks what each one keeps,
// shows or refuses. An event is either handed to one machine's handlers with Deliver or sent from
// a machine through the session with SendAndPump, which is used where the sender decides the
// outcome. Effects are read back from the poker manager, the casino state and the recording story
// object, whose lists grow as steps are accepted. The refusal tests therefore compare lists and
// stored values with what they held before, and several end with a valid record, so a handler that
// ignored everything would fail too.
class CasinoHandlers : public cStoryHandlerWorld {
protected:
    // Dereferences the manager without a null check, so the machine index must be HOST or CLIENT
    // and its AI must already exist.
    cPokerGameManager& Poker(int32_t machine) { return *mAI[machine]->GetPokerGameManager(); }
};

TEST_F(CasinoHandlers, ADealReachesTheClientsCardsWhileTheHostOnlyNotesItAnnouncedIt) {
    cPokerActionBroadcastEvent deal;
    deal.mAction = 12;
    // Ranks 2 to 11 make the ten dealt cards distinct. The river below uses rank 12, so it cannot
    // repeat one of them.
    for (int32_t i = 0; i < cPokerActionBroadcastEvent::NUM_DEAL_CARDS; ++i) deal.mDealCards[i].mWords[0] = i + 2;
    cPokerActionBroadcastEvent river;
    river.mAction = 15;
    river.mRiverCard.mWords[0] = 12;
    river.mRiverCard.mWords[1] = 3;
    for (cPokerActionBroadcastEvent* step : {&deal, &river}) DeliverBoth(*step);

    // The two machines must end up as opposites: the host sets its flag and records no step, while
    // the client records both steps in delivery order and leaves the flag unset.
    EXPECT_TRUE(Poker(HOST).GetGame().mHostAnnounced);
    EXPECT_TRUE(mStory[HOST].mPokerSteps.empty());
    EXPECT_FALSE(Poker(CLIENT).GetGame().mHostAnnounced);
    EXPECT_EQ(mStory[CLIENT].mPokerSteps, (std::vector<ePokerStep>{ePokerStep::DEAL, ePokerStep::RIVER}));

    // Cards outside the deck, or a card dealt twice, are refused before any step runs.
    struct tCase {
        // The action selects which card fields matter. Rank goes into a card's first word and suit
        // into its second.
        int32_t mAction;
        int32_t mRank, mSuit;
    };
    // Ranks run from 0 to 12 and suits from 0 to 3, so 13 and 4 are the first values past each
    // end. The entries {12, 2, 0} and {13, 0, 0} hold cards inside the deck and are refused as
    // repeats: the first matches the rank 2 card that opens the deal, the second is written to two
    // flop cards.
    const tCase bad[] = {{12, 13, 0}, {12, 0, 4}, {12, -1, 0}, {12, -2, 0}, {12, 5, -1}, {12, 2, 0},
                         {13, 14, 0}, {13, 0, 0}, {14, -3, -1}, {15, 0x7fffffff, 2}};
    for (const tCase& c : bad) {
        cPokerActionBroadcastEvent event;
        event.mAction = c.mAction;
        // Starts every event from ten valid cards, so for a deal the replaced last card is the
        // only reason to refuse it.
        for (int32_t i = 0; i < cPokerActionBroadcastEvent::NUM_DEAL_CARDS; ++i) event.mDealCards[i].mWords[0] = i + 2;
        // The deal's last card, or the board card, is the bad one; a flop's second card repeats its first.
        if (c.mAction == 12) event.mDealCards[9] = {{c.mRank, c.mSuit}};
        if (c.mAction == 13) {
            event.mFlopCards[0] = {{c.mRank, c.mSuit}};
            event.mFlopCards[1] = {{c.mRank, c.mSuit}};
        }
        // Both board cards are filled whatever the action is, which lets the same loop serve the
        // turn (14) and the river (15).
        event.mTurnCard = {{c.mRank, c.mSuit}};
        event.mRiverCard = {{c.mRank, c.mSuit}};
        Deliver(CLIENT, event);
        // The two steps are the deal and the river accepted above. Since the list is never
        // cleared, any bad card that slipped through would make it three.
        EXPECT_EQ(mStory[CLIENT].mPokerSteps.size(), 2u) << c.mAction << " " << c.mRank << " " << c.mSuit;
    }
    // A board card already in a seat's hand is dealt twice.
    cPokerGame& table = Poker(CLIENT).GetTableGame();
    // The card is written straight into the client's seat, so the turn below collides with a hand
    // and not with another card in the same event.
    table.GetSeat(1)->mHoleCards[0] = {7, 2};
    cPokerActionBroadcastEvent turn;
    turn.mAction = 14;
    turn.mTurnCard = {{7, 2}};
    Deliver(CLIENT, turn);
    EXPECT_EQ(mStory[CLIENT].mPokerSteps.size(), 2u);
    // Same rank, other suit: this one is accepted, which shows that a repeat means both rank and
    // suit match.
    turn.mTurnCard = {{7, 1}};
    Deliver(CLIENT, turn);
    EXPECT_EQ(mStory[CLIENT].mPokerSteps.size(), 3u);

    // The animation the host asks for plays on the clients; both note it is pending.
    const int32_t fields[cPokerActionBroadcastEvent::ANIM_CLIENT_VARDO_WORDS] = {5, 6, 7, 8, 9, 10};
    cPokerActionBroadcastEvent animation;
    animation.mAction = 17;
    for (int32_t i = 0; i < cPokerActionBroadcastEvent::ANIM_CLIENT_VARDO_WORDS; ++i)
        animation.mAnimClientVardoInfo[i] = fields[i];
    DeliverBoth(animation);
    EXPECT_EQ(mStory[HOST].mAnimations, 0);
    // Fatal on failure, because the request read next only means something once an animation has
    // been recorded.
    ASSERT_EQ(mStory[CLIENT].mAnimations, 1);
    const tPokerAnimationRequest& request = mStory[CLIENT].mAnimation;
    // The event was given only its action and six words. State, target and marker are therefore
    // not copied from anything this test wrote, while the fields are: index 4 holds 9, the fifth
    // word sent.
    EXPECT_EQ(request.mState, 891);
    EXPECT_EQ(request.mTarget, -1);
    EXPECT_EQ(request.mMarker, 98765);
    EXPECT_EQ(request.mFields[4], 9);
    EXPECT_TRUE(Poker(HOST).GetGame().mClientAnimationPending);
    EXPECT_TRUE(Poker(CLIENT).GetGame().mClientAnimationPending);
}

TEST_F(CasinoHandlers, EnteringAndLeavingTheTableQueueTheStartAndTheShutdownOfPoker) {
    // One prop for each machine, indexed by machine. An event delivered to the client has to carry
    // the client's own copy.
    cDynamicProp* table[2];
    CreateEverywhere("PokerTable", table);
    for (int32_t mode : {tPokerGame::MODE_STRIP, tPokerGame::MODE_HIGH_ROLLER}) {
        cStoryServices& story = mStory[CLIENT];
        story.mAudioMessages.clear();
        StoryAI(CLIENT).mNotes.clear();
        // Each mode gets a fresh state manager. The assignment destroys the previous one, so the
        // story's raw pointer must be set again straight away or it would dangle.
        mGameStates[CLIENT] = std::make_unique<GamestateMan>();
        story.mGameState = mGameStates[CLIENT].get();
        // Baselines, because the session's send count carries over from the first mode to the
        // second. The checks below look only at the growth.
        const int32_t queued = mGameStates[CLIENT]->GetQueuedCount();
        const int32_t sent = mSession.SentBy(CLIENT);
        cPokerActionBroadcastEvent enter;
        enter.mAction = 0;
        enter.mTable = table[CLIENT];
        enter.mGameMode = mode;
        Deliver(CLIENT, enter);
        EXPECT_TRUE(Poker(CLIENT).IsActive());
        EXPECT_EQ(Poker(CLIENT).GetPlayer(), Player(CLIENT, 1));
        EXPECT_EQ(mSession.SentBy(CLIENT), sent + 1) << "the table is engaged on both machines";
        // Entering queues one state and leaving queues another, which is why the final check
        // expects two more than the baseline.
        EXPECT_EQ(mGameStates[CLIENT]->GetQueuedCount(), queued + 1);

        cPokerActionBroadcastEvent leave;
        leave.SetKind6();
        Deliver(CLIENT, leave);
        EXPECT_FALSE(Poker(CLIENT).IsActive());
        EXPECT_EQ(story.mAudioMessages,
                  std::vector<std::string>{mode == tPokerGame::MODE_STRIP ? "StripPokerExit" : "HighRollerPokerExit"});
        // The notes were cleared at the top of the loop, so exactly one is expected in each mode
        // and not a running total.
        EXPECT_EQ(StoryAI(CLIENT).Count("OnPokerTableLeft"), 1);
        EXPECT_EQ(Poker(CLIENT).GetGame().mDisplayIndex, 12);
        EXPECT_EQ(mGameStates[CLIENT]->GetQueuedCount(), queued + 2);
    }
}

TEST_F(CasinoHandlers, ThePrizeIsHalvedInAnOnlineCoopGame) {
    for (bool online : {true, false}) {
        // Resetting the money makes the amount read below this prize alone, 1000000 offline or
        // half of it in online co-op.
        mStory[HOST].mMoney = 0;
        mStory[HOST].mOnlineCoop = online;
        cPokerActionBroadcastEvent prize;
        prize.SetKind23();
        Deliver(HOST, prize);
        EXPECT_EQ(mStory[HOST].mMoney, online ? 500000 : 1000000);
    }
}

TEST_F(CasinoHandlers, ATableSlotKeepsItsFirstPropAndAnIndexOutsideTheTableIsIgnored) {
    cDynamicProp* props[2][2];
    CreateEverywhere("First", props[0]);
    CreateEverywhere("Second", props[1]);
    cDynamicProp* first = props[0][HOST];
    cDynamicProp* second = props[1][HOST];
    // The type picks the kind of slot and how many of the three indices are used. Unused ones are
    // given as -1.
    struct tCase {
        int32_t mType;
        int32_t mIndices[3];
    };
    // Apart from the hand slot and the table prop, which takes no index, these are the highest
    // valid indices: seat 4, chip slot 4, 3, 4 and player slot 3, 4.
    const tCase cases[] = {{0, {4, -1, -1}}, {1, {2, 1, -1}}, {2, {-1, -1, -1}}, {3, {4, 3, 4}}, {4, {3, 4, -1}}};
    for (const tCase& c : cases) {
        // The order matters: the first prop fills the slot and the second then asks for the same
        // one, so finding the first afterwards proves that a filled slot is not overwritten.
        for (cDynamicProp* prop : {first, second}) {
            cPokerAttachPropBroadcastEvent attach;
            attach.Set(prop, c.mType, c.mIndices[0], c.mIndices[1], c.mIndices[2]);
            Deliver(HOST, attach);
        }
    }
    cPokerGameManager& poker = Poker(HOST);
    EXPECT_EQ(poker.GetSeatProp(4), first);
    EXPECT_EQ(poker.GetHandProp(2, 1), first);
    EXPECT_EQ(poker.GetTableProp(), first);
    EXPECT_EQ(poker.GetChipProp(4, 3, 4), first);
    EXPECT_EQ(poker.GetPlayerProp(3, 4), first);

    // Each row has one value outside its range, mostly the first one past the end: seat 5, hand
    // card 2, chip indices 4 and 5, player slot 4 and 5. The last two rows try a negative seat and
    // a type that names no slot.
    const tCase outside[] = {{0, {5, 0, 0}}, {1, {0, 2, 0}}, {3, {0, 4, 0}},  {3, {0, 0, 5}},
                             {4, {4, 0, 0}}, {4, {0, 5, 0}}, {0, {-1, 0, 0}}, {7, {0, 0, 0}}};
    for (const tCase& c : outside) {
        cPokerAttachPropBroadcastEvent attach;
        attach.Set(second, c.mType, c.mIndices[0], c.mIndices[1], c.mIndices[2]);
        Deliver(HOST, attach);
    }
    // Seat 4 is left out because it was filled above. The zero entries checked next would be
    // occupied if a bad index were pulled back to 0 instead of being refused.
    for (int32_t seat = 0; seat < 4; ++seat) EXPECT_EQ(poker.GetSeatProp(seat), nullptr);
    EXPECT_EQ(poker.GetHandProp(0, 0), nullptr);
    EXPECT_EQ(poker.GetChipProp(0, 0, 0), nullptr);
    EXPECT_EQ(poker.GetPlayerProp(0, 0), nullptr);
    // The index is valid here and the seat is empty, so the null prop is the only thing special
    // about this event.
    cPokerAttachPropBroadcastEvent none;
    none.Set(nullptr, 0, 0, 0, 0);
    Deliver(HOST, none);
    EXPECT_EQ(poker.GetSeatProp(0), nullptr);
}

// The table's positions as the screen keeps and reads them: each query answers its own entry in range
// and its first entry for any index outside its table, a store outside the tables changes nothing; the
// hand count stops at 75.
TEST_F(CasinoHandlers, TheTablesQueriesAnswerTheirFirstEntryOrNothingOutOfRangeAndTheHandCountStopsAt75) {
    cPokerGameManager& poker = Poker(HOST);
    // The last entry and entry 0 get different values, so a query that falls back to the first
    // entry can be told apart from one that answers its own.
    poker.SetChipStackPosition(3, 4, COORD3(1.0f, 2.0f, 3.0f));
    poker.SetPotPosition(4, 3, 4, COORD3(1.0f, 2.0f, 3.0f));
    poker.SetChipStackPosition(0, 0, COORD3(4.0f, 5.0f, 6.0f));
    poker.SetPotPosition(0, 0, 0, COORD3(4.0f, 5.0f, 6.0f));
    // The 9s are markers for stores that must be dropped. If one landed in entry 0 or the last
    // entry, the comparisons below would read 9 there.
    poker.SetChipStackPosition(4, 0, COORD3(9.0f, 9.0f, 9.0f));
    poker.SetPotPosition(0, 4, 0, COORD3(9.0f, 9.0f, 9.0f));
    poker.SetCardPosition(4, COORD3(1.0f, 2.0f, 3.0f));
    poker.SetCardPosition(0, COORD3(4.0f, 5.0f, 6.0f));
    poker.SetCardPosition(5, COORD3(9.0f, 9.0f, 9.0f));
    const COORD3 in(1.0f, 2.0f, 3.0f), entry0(4.0f, 5.0f, 6.0f);
    // The queries run while this table is being built, so every store has to come before it.
    const struct {
        const char* mQuery;
        COORD3 mGot, mExpected;
    } cases[] = {
        {"stack 3,4", poker.GetChipStackPosition(3, 4), in},
        {"stack seat above 3", poker.GetChipStackPosition(4, 4), entry0},
        {"stack above 4", poker.GetChipStackPosition(3, 5), entry0},
        {"stack negative seat", poker.GetChipStackPosition(-1, 0), entry0},
        {"pot 4,3,4", poker.GetPotPosition(4, 3, 4), in},
        {"pot seat above 4", poker.GetPotPosition(5, 3, 4), entry0},
        {"pot stage above 3", poker.GetPotPosition(4, 4, 4), entry0},
        {"pot chip above 4", poker.GetPotPosition(4, 3, 5), entry0},
        {"pot negative chip", poker.GetPotPosition(4, 3, -1), entry0},
        {"card 4", poker.GetCardPosition(4), in},
        {"card above 4", poker.GetCardPosition(5), entry0},
        {"card negative", poker.GetCardPosition(-1), entry0},
        {"seat spot 5 is the single spot", poker.GetSeatSpotOffset(5), cPokerGameManager::SINGLE_SPOT.mOffset},
        {"seat spot above 5", poker.GetSeatSpotOffset(6), cPokerGameManager::SEAT_PLACEMENTS[0].mOffset},
        {"seat spot negative", poker.GetSeatSpotOffset(-1), cPokerGameManager::SEAT_PLACEMENTS[0].mOffset},
    };
    for (const auto& c : cases) {
        // Exact comparison is right here, since the coordinates are stored and read back without
        // arithmetic.
        EXPECT_EQ(c.mGot.x, c.mExpected.x) << c.mQuery;
        EXPECT_EQ(c.mGot.y, c.mExpected.y) << c.mQuery;
        EXPECT_EQ(c.mGot.z, c.mExpected.z) << c.mQuery;
    }
    // A hand record outside the two is neither stored nor written out.
    cPokerGameManager::tHandRecord stored, read;
    // Word 8 serves as the probe. Record 1 should keep 77, and the 99 written next goes only to
    // indices 2 and -1, so it must never be read back.
    stored.mWords[8] = 77;
    poker.SetHandRecord(1, stored);
    stored.mWords[8] = 99;
    poker.SetHandRecord(2, stored);
    poker.SetHandRecord(-1, stored);
    const struct {
        int32_t mHand;
        bool mRead;
        uint32_t mLastWord;
    } hands[] = {{1, true, 77}, {0, true, 0}, {2, false, 55}, {-1, false, 55}};
    for (const auto& h : hands) {
        // Preloading 55 shows whether the call wrote to the output. A refused read leaves 55,
        // while record 0, which was never set, overwrites it with 0.
        read.mWords[8] = 55;
        EXPECT_EQ(poker.GetHandRecord(h.mHand, &read), h.mRead) << h.mHand;
        EXPECT_EQ(read.mWords[8], h.mLastWord) << h.mHand;
    }
    EXPECT_FALSE(poker.GetHandRecord(0, nullptr));
    // Addresses are compared, so this checks that the same player object is returned: seat 4 gives
    // its own, and seat 5 falls back to seat 0's.
    EXPECT_EQ(&poker.GetSeatPlayer(4), poker.GetPokerPlayer(4));
    EXPECT_EQ(&poker.GetSeatPlayer(5), poker.GetPokerPlayer(0));
    cPokerGame& table = poker.GetTableGame();
    table.GetSeat(4)->mChips = 700;
    EXPECT_EQ(table.GetSeatChips(4), 700);
    // Unlike the position queries, chips and round bets answer 0 for a seat outside the table and
    // not the first seat's value.
    EXPECT_EQ(table.GetSeatChips(5), 0);
    EXPECT_EQ(table.GetSeatRoundBet(5), 0);
    // Pairs of count before and count after: 74 still goes up to 75, and 75 stays where it is.
    const int32_t counts[][2] = {{0, 1}, {74, 75}, {75, 75}};
    for (const auto& h : counts) EXPECT_EQ(cPokerGame::CountHand(h[0]), h[1]) << h[0];
    // A new table forgets the positions of the last one's props.
    poker.Init();
    EXPECT_EQ(poker.GetPotPosition(4, 3, 4).x, 0.0f);
    EXPECT_EQ(poker.GetCardPosition(4).x, 0.0f);
    ASSERT_TRUE(poker.GetHandRecord(1, &read));
    // The record still held 55 from the last refused read, so a 0 here proves that Init cleared
    // the stored record and that the call copied it out.
    EXPECT_EQ(read.mWords[8], 0u);
}

TEST_F(CasinoHandlers, APeersSeatOutsideTheTableChangesNoSeat) {
    cPokerPlayer players[3];
    cPokerGame& table = Poker(CLIENT).GetTableGame();
    table.SetSeatCount(3);
    for (int32_t seat = 0; seat < 3; ++seat) {
        tPokerSeat& record = *table.GetSeat(seat);
        // The seats only borrow these local players. The test keeps its own array so it can read
        // the pending actions directly.
        record.mPlayer = &players[seat];
        record.mSeatState = tPokerSeat::STATE_IN_GAME_FROM_START;
        record.mChips = 5000;
    }
    // Three seats outside the table come first and the valid seat 2 comes last, so the final state
    // shows both that the bad ones changed nothing and that the same events work for a real seat.
    for (int32_t seat : {-1, 5, 1 << 20, 2}) {
        cPokerActionBroadcastEvent move;
        cPokerActionBroadcastEvent::tCard value;
        value.mWords[0] = POKER_ACTION_CALL;
        value.mWords[1] = 1000;
        move.SetKind16(value, seat, false);
        Deliver(CLIENT, move);
        cPokerActionBroadcastEvent proxy;
        proxy.SetStripProxy(seat, 0x1234, 3);
        Deliver(CLIENT, proxy);
        cPokerAttachNpcBroadcastEvent npc;
        npc.SetKind1(Player(CLIENT, 0), seat, true, false);
        Deliver(CLIENT, npc);
    }
    for (int32_t seat = 0; seat < tPokerGame::NUM_SEATS; ++seat) {
        // Only three players exist, so the modulo maps the higher seats onto them: seat 3 checks
        // player 0 again. Only seat 2 may show the call and the seated character.
        EXPECT_EQ(players[seat % 3].mPendingAction, seat == 2 ? POKER_ACTION_CALL : POKER_ACTION_NONE) << seat;
        EXPECT_EQ(Poker(CLIENT).GetSeatedNpc(seat), seat == 2 ? Player(CLIENT, 0) : nullptr) << seat;
    }
    EXPECT_EQ(players[2].mPendingAmount, 1000);
    // Four proxies were delivered and one step was recorded, the one for seat 2. The moves and the
    // attached characters record no step of their own.
    EXPECT_EQ(mStory[CLIENT].mPokerSteps, std::vector<ePokerStep>{ePokerStep::SET_SEAT_VALUE});
}

// The host's strip stages, beaten opponents and stacks are taken only within their ranges: a stage
// 0 to 5, a poker flag 0 to 2, a seat of the table and a stack of no fewer than 0 chips.
TEST_F(CasinoHandlers, TheHostsStripStagesFlagsAndStacksAreTakenOnlyWithinTheirRanges) {
    // The values just outside each end go first and the accepted one last, so a single recorded
    // step can only be stage 3. The flag loop below follows the same pattern with 2.
    for (int32_t stage : {-1, 6, 3}) {
        cPokerActionBroadcastEvent proxy;
        proxy.SetStripProxy(1, 0x1234, stage);
        Deliver(CLIENT, proxy);
    }
    EXPECT_EQ(mStory[CLIENT].mPokerSteps, std::vector<ePokerStep>{ePokerStep::SET_SEAT_VALUE});
    for (int32_t flag : {-1, 3, 2}) {
        cPokerActionBroadcastEvent beaten;
        beaten.SetSeatFlag(flag, true);
        Deliver(CLIENT, beaten);
    }
    // Pairs of seat and chips. The first has a valid seat with a negative stack, the next two have
    // a bad seat with a valid stack, and the last is the accepted edge: the highest seat with no
    // chips.
    const std::pair<int32_t, int32_t> stacks[] = {{1, -1}, {5, 100}, {-1, 100}, {4, 0}};
    for (const auto& [seat, chips] : stacks) {
        cPokerActionBroadcastEvent stack;
        stack.SetChips(seat, chips);
        Deliver(CLIENT, stack);
    }
    // The flag event leaves flag 2 with true stored as 1, and the stack event leaves seat 4 with 0
    // chips. The five refused events leave no entry.
    EXPECT_EQ(mStory[CLIENT].mSeatValues, (std::vector<std::array<int32_t, 3>>{{21, 2, 1}, {22, 4, 0}}));
}

TEST_F(CasinoHandlers, ADecisionIsTakenOnlyFromTheHostOrTheSeatsOwnMachineAndOnlyWithinTheSeatsChips) {
    cPokerPlayer players[3];
    cPokerGame& table = Poker(HOST).GetTableGame();
    table.SetSeatCount(3);
    for (int32_t seat = 0; seat < 3; ++seat) {
        tPokerSeat& record = *table.GetSeat(seat);
        record.mPlayer = &players[seat];
        record.mSeatState = tPokerSeat::STATE_IN_GAME_FROM_START;
        record.mChips = 5000;
    }
    // The client's player sits in seat 1; seat 2 is not in the game.
    table.SetSeatActor(1, mSession.Scene(HOST).GetPlayer(cTwoSceneSession::UserOf(CLIENT)));
    table.GetSeat(2)->mSeatState = tPokerSeat::STATE_NOT_PLAYING;
    struct tCase {
        int32_t mSeat, mAction, mAmount;
        bool mAccepted;
    };
    // With 5000 chips a raise of 5000 is the whole stack and passes, while 5001 does not. Actions
    // 0 and 6 lie on either side of the valid codes. The folds are refused because of the seat: 0
    // is not the client's and 2 is not playing.
    const tCase cases[] = {
        {1, POKER_ACTION_RAISE, 5000, true}, {1, POKER_ACTION_RAISE, 5001, false}, {1, POKER_ACTION_CALL, -1, false},
        {1, 0, 0, false},                     {1, 6, 0, false},                     {0, POKER_ACTION_FOLD, 0, false},
        {2, POKER_ACTION_FOLD, 0, false},
    };
    for (const tCase& c : cases) {
        // Clears the raise accepted in the first case. Otherwise it would still be pending on seat
        // 1 and make the refused cases look accepted.
        for (cPokerPlayer& player : players) player.SetAction(POKER_ACTION_NONE, 0);
        cPokerActionBroadcastEvent move;
        cPokerActionBroadcastEvent::tCard value;
        value.mWords[0] = c.mAction;
        value.mWords[1] = c.mAmount;
        move.SetKind16(value, c.mSeat, false);
        // Sent from the client and not handed to the host directly, because the check depends on
        // which machine the move came from.
        SendAndPump(CLIENT, move);
        EXPECT_EQ(players[c.mSeat].mPendingAction, c.mAccepted ? c.mAction : POKER_ACTION_NONE)
            << c.mSeat << " " << c.mAction << " " << c.mAmount;
    }
}

TEST_F(CasinoHandlers, TheHostsEstimateIsShownEverywhereAndSharesFromElsewhereOrOutOfRangeAreRefused) {
    // The river: aces against kings, the aces hold.
    cPokerPlayer players[2];
    cPokerGame& table = Poker(HOST).GetTableGame();
    table.SetSeatCount(2);
    table.mHost = true;
    const tPokerCard holes[2][2] = {{{12, 3}, {12, 2}}, {{11, 3}, {11, 2}}};
    for (int32_t seat = 0; seat < 2; ++seat) {
        tPokerSeat& record = *table.GetSeat(seat);
        record.mPlayer = &players[seat];
        record.mSeatState = tPokerSeat::STATE_IN_GAME_FROM_START;
        record.mHandStatus = tPokerSeat::HAND_ACTIVE;
        record.mHoleCards[0] = holes[seat][0];
        record.mHoleCards[1] = holes[seat][1];
    }
    // Five different ranks with no suit more than twice give neither hand a straight or a flush,
    // so the pair of aces beats the pair of kings. With the board complete nothing is left to
    // draw, and the shares are exactly 1 and 0.
    const tPokerCard board[5] = {{0, 0}, {5, 1}, {7, 2}, {9, 0}, {2, 3}};
    for (int32_t card = 0; card < 5; ++card) table.mBoard[card] = board[card];
    mStory[HOST].mPokerPlayers = 2;
    mStory[CLIENT].mPokerPlayers = 2;
    // The request has to come before the drive, which works on it as the host. The pump then
    // carries the result to the client.
    RequestWinPercentages(table, POKER_PHASE_RIVER);
    mSession.As(HOST, [&] { Poker(HOST).DriveWinPercentages(); });
    mSession.Pump();
    for (int32_t machine : {HOST, CLIENT}) {
        const tPokerGame& game = Poker(machine).GetGame();
        EXPECT_EQ(Poker(machine).GetTableGame().GetSeat(0)->mWinPercent, 1.0f) << machine;
        EXPECT_EQ(Poker(machine).GetTableGame().GetSeat(1)->mWinPercent, 0.0f) << machine;
        EXPECT_EQ(game.mDisplayState, 3) << machine;
        EXPECT_EQ(Poker(machine).GetTableGame().GetWinPercentState().mRequestState, tPokerWinPercentState::STATE_DONE)
            << machine;
    }
    // A done estimate announces nothing more.
    mSession.As(HOST, [&] { Poker(HOST).DriveWinPercentages(); });

    // These shares are within range and name the other seat as the winner, so only their sender
    // can be the reason to refuse them.
    const float fromClient[5] = {0.0f, 1.0f, 0.0f, 0.0f, 0.0f};
    cPokerWinPercentBroadcastEvent forged;
    forged.Set(fromClient);
    SendAndPump(CLIENT, forged);
    // One share above 1, one below 0, one that is not a number and one infinite. NaN fails every
    // ordered comparison, so a test for "below 0 or above 1" alone would let it through. The
    // infinity sits in the fifth share although two seats are playing, so the unused shares are
    // checked as well.
    const float bad[][5] = {
        {0.5f, 1.5f, 0, 0, 0}, {-0.1f, 0.5f, 0, 0, 0}, {std::nanf(""), 0.5f, 0, 0, 0}, {0.5f, 0.5f, 0, 0, INFINITY}};
    for (const float(&shares)[5] : bad) {
        cPokerWinPercentBroadcastEvent outOfRange;
        outOfRange.Set(shares);
        SendAndPump(HOST, outOfRange);
    }
    for (int32_t machine : {HOST, CLIENT}) {
        EXPECT_EQ(Poker(machine).GetTableGame().GetSeat(0)->mWinPercent, 1.0f) << machine;
        EXPECT_EQ(Poker(machine).GetTableGame().GetSeat(1)->mWinPercent, 0.0f) << machine;
    }
}

TEST_F(CasinoHandlers, TheLargeMachinesCopyTheHostsStateAndShowItThroughTheirAVEvents) {
    cSlotMachineHugeBlackjackBroadcastEvent blackjack;
    const int32_t dealer[5] = {1, 2, 3, 4, 5};
    const int32_t player[5] = {6, 7, 8, 9, 51};
    // The arguments are move, state, credits, the dealer's cards and count, then the player's
    // cards and count. A player count of 0 with card 51 in the last place checks below that all
    // five cards are copied whatever the count says.
    blackjack.Set(1, 1, 300, dealer, 5, player, 0, 0);
    cSlotMachineHugeVideoPokerBroadcastEvent video;
    const int32_t credits[4] = {1, 2, 3, 4};
    const int32_t hand[5] = {11, 12, 13, 14, 15};
    const bool held[5] = {true, false, true, false, true};
    video.Set(1, 1, 2, credits, hand, held);
    cSlotMachineHugeSlotsBroadcastEvent slots;
    cSlotMachineHugeRouletteBroadcastEvent roulette;
    // Pocket 37 is the highest on the wheel, used both as the result and as the bet's target.
    roulette.mResult = 37;
    roulette.SetBetCount(1);
    roulette.SetBet(0, 12, 37, 50);
    for (cBroadcastEvent* event : std::vector<cBroadcastEvent*>{&blackjack, &video, &slots, &roulette})
        Deliver(CLIENT, *event);
    // One event per machine in delivery order: 45 for blackjack, 46 for video poker, 47 for slots
    // and 48 for roulette.
    EXPECT_EQ(mStory[CLIENT].mAVEvents, (std::vector<int32_t>{45, 46, 47, 48}));
    cCasinoState& casino = *mAI[CLIENT]->GetCasinoState();
    const tHugeBlackjack& table = casino.GetBlackjack();
    EXPECT_EQ(table.mState, 1);
    EXPECT_EQ(table.mCredits, 300);
    EXPECT_EQ(table.mDealerCount, 5);
    EXPECT_EQ(table.mPlayerCount, 0);
    EXPECT_EQ(table.mPlayerCards[4], 51);
    const tHugeVideoPoker& machine = casino.GetVideoPoker();
    EXPECT_EQ(machine.mState, 1);
    EXPECT_EQ(machine.mCount, 2);
    EXPECT_EQ(machine.mHand[2], 13);
    EXPECT_TRUE(machine.mHeld[4]);
    EXPECT_EQ(machine.mCredits[3], 4);
}

// A peer's record with a card off the deck, a state other than 0 or 1, a count outside 0 to 5, a
// negative bet or a pocket off the wheel reaches neither the casino state nor the screens.
TEST_F(CasinoHandlers, AMachineRecordOutsideItsRangesIsRefusedWhole) {
    const int32_t cards[5] = {1, 2, 3, 4, 5};
    const bool held[5] = {};
    struct tBlackjack {
        int32_t mState, mBet, mDealerCount, mPlayerCount, mThird, mCard;
    };
    // Each row breaks one field and keeps the rest valid: the state, the bet, one of the three
    // counts, or the card. Card 52 is the first past the deck.
    const tBlackjack blackjacks[] = {{2, 10, 1, 2, 0, 9},  {-1, 10, 1, 2, 0, 9}, {1, -5, 1, 2, 0, 9},
                                     {1, 10, 6, 2, 0, 9},  {1, 10, 1, -1, 0, 9}, {1, 10, 1, 2, 6, 9},
                                     {1, 10, 1, 2, 0, 52}, {1, 10, 1, 2, 0, -1}};
    for (const tBlackjack& c : blackjacks) {
        cSlotMachineHugeBlackjackBroadcastEvent event;
        // The tested card goes in the fifth place while the player count is 2, so cards beyond the
        // count must be on the deck too.
        int32_t player[5] = {6, 7, 8, 9, c.mCard};
        event.Set(1, c.mState, c.mBet, cards, c.mDealerCount, player, c.mPlayerCount, c.mThird);
        Deliver(CLIENT, event);
    }
    struct tVideo {
        int32_t mState, mCount, mBet, mCard;
    };
    const tVideo videos[] = {{4, 2, 1, 9}, {1, 6, 1, 9}, {1, -1, 1, 9}, {1, 2, -1, 9}, {0, 2, 1, 52}, {0, 2, 1, -2}};
    for (const tVideo& c : videos) {
        cSlotMachineHugeVideoPokerBroadcastEvent event;
        const int32_t credits[4] = {1, 2, c.mBet, 4};
        const int32_t hand[5] = {c.mCard, 12, 13, 14, 15};
        event.Set(1, c.mState, c.mCount, credits, hand, held);
        Deliver(CLIENT, event);
    }
    for (int32_t pocket : {-1, 38, 1000}) {
        cSlotMachineHugeRouletteBroadcastEvent event;
        event.mResult = pocket;
        Deliver(CLIENT, event);
    }
    cSlotMachineHugeRouletteBroadcastEvent negative;
    negative.SetBetCount(2);
    negative.SetBet(1, 12, 5, -100);
    Deliver(CLIENT, negative);
    cSlotMachineHugeRouletteBroadcastEvent tooMany;
    // One more bet than the event has room for, which has to be refused before the count is used
    // to walk the bets.
    tooMany.mBetCount = cSlotMachineHugeRouletteBroadcastEvent::NUM_BETS + 1;
    Deliver(CLIENT, tooMany);

    EXPECT_TRUE(mStory[CLIENT].mAVEvents.empty());
    cCasinoState& casino = *mAI[CLIENT]->GetCasinoState();
    // An applied record would have left other values here: the bet as credits, 1 as the dealer's
    // first card and 12 as the second card of the poker hand.
    EXPECT_EQ(casino.GetBlackjack().mCredits, 0);
    EXPECT_EQ(casino.GetBlackjack().mDealerCards[0], 0);
    EXPECT_EQ(casino.GetVideoPoker().mState, 0);
    EXPECT_EQ(casino.GetVideoPoker().mHand[1], 0);
}

// The move codes of the four machines, and each roulette bet's type, target and amount, are checked
// where the move arrives: the screens apply only whole moves.
TEST_F(CasinoHandlers, AMachineMoveOutsideItsCodesOrARouletteBetOutsideItsTypeIsRefused) {
    const int32_t cards[5] = {1, 2, 3, 4, 5};
    const bool held[5] = {};
    const int32_t credits[4] = {};
    // Blackjack moves end at 3 and video poker moves at 5, so 4 and 6 are the first codes refused.
    // The other arguments are valid.
    for (int32_t move : {-1, 4, 200}) {
        cSlotMachineHugeBlackjackBroadcastEvent blackjack;
        blackjack.Set(move, 1, 10, cards, 1, cards, 2, 0);
        Deliver(CLIENT, blackjack);
    }
    for (int32_t move : {-1, 6}) {
        cSlotMachineHugeVideoPokerBroadcastEvent video;
        video.Set(move, 1, 0, credits, cards, held);
        Deliver(CLIENT, video);
    }
    struct tSlots {
        int32_t mMove, mBet;
    };
    for (const tSlots& c : {tSlots{3, 10}, tSlots{-1, 10}, tSlots{2, -1}}) {
        cSlotMachineHugeSlotsBroadcastEvent slots;
        slots.mCommand = c.mMove;
        slots.mMoneyIn = c.mBet;
        Deliver(CLIENT, slots);
    }
    struct tBet {
        int32_t mMove, mCount, mType, mTarget, mAmount;
    };
    // The rows go through the move, the number of bets, the type (0 and 13 lie outside 1 to 12),
    // the target and the amount. The target's limit depends on the type: 22 is too high for type
    // 8, while type 12 goes up to 37. The amount may not pass 500 or be negative.
    const tBet bets[] = {
        {4, 1, 12, 5, 500},  {-1, 1, 12, 5, 500}, {0, 6, 12, 5, 500}, {0, 1, 0, 0, 500},
        {0, 1, 13, 0, 500},  {0, 1, 1, 2, 500},   {0, 1, 7, 1, 500},  {0, 1, 8, 22, 500},
        {0, 1, 12, 38, 500}, {0, 1, 12, -1, 500}, {0, 1, 12, 5, 501}, {0, 1, 12, 5, -1},
    };
    for (const tBet& c : bets) {
        cSlotMachineHugeRouletteBroadcastEvent roulette;
        roulette.mCommand = c.mMove;
        roulette.SetBetCount(c.mCount);
        // Valid bets fill the list first and then bet 0 is replaced by the row's values, so no
        // later bet can be the cause of a refusal.
        for (int32_t i = 0; i < c.mCount; ++i) roulette.SetBet(i, 12, 0, 500);
        roulette.SetBet(0, c.mType, c.mTarget, c.mAmount);
        Deliver(CLIENT, roulette);
    }
    EXPECT_TRUE(mStory[CLIENT].mAVEvents.empty());
    EXPECT_EQ(mAI[CLIENT]->GetCasinoState()->GetBlackjack().mCredits, 0) << "a refused record changes nothing";

    // The edges themselves pass: the last move codes, the last target of a type, the machine's bet.
    cSlotMachineHugeBlackjackBroadcastEvent doubled;
    doubled.Set(3, 0, 20, cards, 2, cards, 3, 0);
    cSlotMachineHugeVideoPokerBroadcastEvent draw;
    draw.Set(5, 0, 0, credits, cards, held);
    cSlotMachineHugeSlotsBroadcastEvent spin;
    spin.mResult = -1;  // any spin value is a spin
    cSlotMachineHugeRouletteBroadcastEvent corner;
    corner.mCommand = 3;
    corner.SetBetCount(5);
    // Four bets of 500 and a last one of 0, so both ends of the amount range are covered, with 21
    // as the highest target of type 8.
    for (int32_t i = 0; i < 5; ++i) corner.SetBet(i, 8, 21, i == 4 ? 0 : 500);
    for (cBroadcastEvent* event : std::vector<cBroadcastEvent*>{&doubled, &draw, &spin, &corner})
        Deliver(CLIENT, *event);
    // All four machines respond to these edge values, so the empty list above came from the range
    // checks and not from handlers that show nothing.
    EXPECT_EQ(mStory[CLIENT].mAVEvents, (std::vector<int32_t>{45, 46, 47, 48}));
}

}  // namespace
