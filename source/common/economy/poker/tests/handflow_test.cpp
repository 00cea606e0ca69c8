// The hand flow of the table game: the start, the blinds walk, the deal and the board on the scene
// clock, the betting step with its round ends and the short all-in rule, and a client that applies
// the host's announcements to the same hand.
#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <string>
#include <vector>

#include "library/systemlib/common/hash.h"
#include "library/systemlib/common/timer.h"
#include "source/common/economy/poker/pokergame.h"

namespace {

// The game around the table: its clock, its role and every announcement it was asked to make.
class cRecordingServices : public cPokerGameServices {
public:
    bool IsHost() override { return mHost; }
    float GetSceneTime() override { return mTime; }
    // Keeps a copy of the announcement instead of sending it anywhere. Tests read the list through
    // OfKind or Kinds, and Relay walks it by index to feed a client, so the order of calls is the
    // order a client sees.
    void Announce(const tPokerAnnouncement& announcement) override { mAnnounced.push_back(announcement); }
    // Reports whatever the game last stored through SetActionInFlight. Nothing in this class
    // clears the flag by itself, so a loop that plays several computer decisions has to reset
    // mInFlight between frames, as the seeded-hands test does.
    bool IsActionInFlight() override { return mInFlight; }
    void SetActionInFlight(bool inFlight) override { mInFlight = inFlight; }
    void SetWaitingOnHost() override { ++mWaitsOnHost; }
    void SetPendingStart(int32_t dealer) override { mPendingStart = dealer; }
    int32_t NextPlayerStripPart(const cGameActor*) override { return mPlayerStripPart; }
    // Knows one actor at a time. Any other actor gives 0, which the strip table test relies on:
    // the seat with no stored stack starts on STRIP_STACK while the seat of mStoredStackActor
    // starts on its 61000.
    int32_t GetStoredStack(const cGameActor* actor) override { return actor == mStoredStackActor ? mStoredStack : 0; }
    int32_t GetCharacterId(const cGameActor* actor) override { return actor == mCharacterActor ? mCharacterId : 0; }
    // The range test comes first, so a flag below 0 or above 2 reads as false without touching the
    // three-entry array.
    bool GetPokerFlag(int32_t flag) override { return flag >= 0 && flag < 3 && mPokerFlags[flag]; }
    bool AreAllStripOpponentsBeaten() override { return mAllBeaten; }
    void SendMissionEvent(const char* name) override { mMissionEvents.push_back(name); }
    void SetPendingMissionEvent(const char* name) override { mPendingMissionEvent = name; }
    void SetSendMissionEventOnLeave() override { mSendOnLeave = true; }
    void SetPlayerWon() override { mPlayerWon = true; }
    // An actor's generation is 0 until it is named in mReused, then 7. The change after seating is
    // what makes the game treat the seat's actor as gone; seating the same actor again takes the
    // new value, and the two agree once more.
    uint32_t GetActorGeneration(const cGameActor* actor) override { return actor == mReused ? 7u : 0u; }
    // Returns the index in NAMES whose hash matches, or -1. Index 0 is a real result, so callers
    // have to tell "first name" from "no name"; the first entry is there to exercise that.
    int32_t FindCharacterName(uint32_t nameHash) override {
        for (int32_t place = 0; place < static_cast<int32_t>(std::size(NAMES)); ++place)
            if (HashName(NAMES[place]) == nameHash) return place;
        return -1;
    }
    // The inverse of FindCharacterName: a place outside NAMES, including the -1 of a failed
    // search, gives null.
    const char* GetCharacterName(int32_t place) override {
        return place >= 0 && place < static_cast<int32_t>(std::size(NAMES)) ? NAMES[place] : nullptr;
    }
    static constexpr const char* NAMES[] = {"boss_army_helicopter_1", "srv_kristin_0", "srv_kristin_1", "srv_kristin_2"};
    // Filters by announcement kind and keeps the order in which they were made. The results are
    // copies, so they stay valid after a test clears mAnnounced or lets the game announce more.
    std::vector<tPokerAnnouncement> OfKind(int32_t kind) const {
        std::vector<tPokerAnnouncement> found;
        for (const tPokerAnnouncement& announcement : mAnnounced)
            if (announcement.mKind == kind) found.push_back(announcement);
        return found;
    }
    std::vector<int32_t> Kinds() const {
        std::vector<int32_t> kinds;
        for (const tPokerAnnouncement& announcement : mAnnounced) kinds.push_back(announcement.mKind);
        return kinds;
    }
    bool mHost = true;
    float mTime = 0.0f;
    bool mInFlight = false;
    int32_t mWaitsOnHost = 0;
    // Stays -1 until the game asks for a delayed start, so a recorded dealer of 0 can be told from
    // no request.
    int32_t mPendingStart = -1;
    int32_t mPlayerStripPart = 13;
    const cGameActor* mStoredStackActor = nullptr;
    int32_t mStoredStack = 0;
    const cGameActor* mCharacterActor = nullptr;
    int32_t mCharacterId = 0;
    bool mPokerFlags[3] = {};
    bool mAllBeaten = false;
    std::vector<std::string> mMissionEvents;
    std::string mPendingMissionEvent;
    bool mSendOnLeave = false;
    bool mPlayerWon = false;
    const cGameActor* mReused = nullptr;  // an actor whose slot has been reused since it sat down
    std::vector<tPokerAnnouncement> mAnnounced;
};

// A table seated and opened, with a stand-in actor per seat (the game only asks whether there is one).
struct cTable {
    // The game is given the addresses of mPlayers, mServices and mActors in this same object. A
    // table is therefore used where it was built and passed by reference; a copy would hold a game
    // still pointing into the first table.
    cPokerGame mGame;
    cPokerPlayer mPlayers[cPokerGame::NUM_SEATS];
    cRecordingServices mServices;
    char mActors[cPokerGame::NUM_SEATS] = {};

    // The role is written into the services before the game receives them. The game also has an
    // mHost of its own, so a test that changes the role after construction has to set both, as the
    // client showdown test does.
    explicit cTable(int32_t seats, bool host = true, bool humans = false) {
        mServices.mHost = host;
        mGame.SetServices(&mServices);
        mGame.SetSeatCount(seats);
        mGame.SetGameState(cPokerGame::STATE_SEATING);
        for (int32_t seat = 0; seat < seats; ++seat) {
            // Computer seats decide for themselves when the betting step runs. Tests that script
            // the betting with Act pass humans = true, so that the decision applied is the one
            // they set.
            mPlayers[seat].mComputer = !humans;
            mGame.SitDown(&mPlayers[seat], seat);
            // The actor is just a distinct, non-null address taken from mActors. The services
            // compare such pointers and do not read through them; nothing used with this fixture
            // may treat one as a real actor object.
            mGame.SetSeatActor(seat, reinterpret_cast<cGameActor*>(&mActors[seat]));
        }
    }
    // The index names a place at the table, not a person. After an elimination the seat records
    // move, so the same index can give another player; tests that cross that point compare mPlayer
    // instead.
    tPokerSeat& Seat(int32_t seat) { return *mGame.GetSeat(seat); }
    // The start and the new hand with a chosen dealer (the host's draw replaced).
    void StartWithDealer(int32_t dealer) {
        // On a host, StartHand draws the dealer itself, so the chosen dealer has to be written
        // afterwards or the draw would replace it. The call also uses up a value of random stream
        // 3, which is why tests that predict later draws seed the stream after this.
        mGame.StartHand(dealer);
        mGame.mDealer = dealer;
    }
    void NewHand() {
        // Moves the clock exactly to the due time and updates once, which is enough for one step.
        // Here that step posts the blinds and leaves the hand in PHASE_DEAL; the cards need
        // another Update at the next due time.
        mServices.mTime = mGame.mNextStepTime;
        mGame.Update();
    }
    // The human seat to act decides, and the betting step applies it.
    void Act(int32_t action, int32_t amount) {
        // Calls the betting step directly, so the scene clock plays no part. The step moves
        // mSeatToAct on, so consecutive calls act for consecutive seats and the caller names no
        // seat.
        mPlayers[mGame.mSeatToAct].SetAction(action, amount);
        mGame.RunBettingStep();
    }
    // The chips the seat to act still owes. With a bet of 2000, the dealer without a blind owes
    // 2000 - 0 = 2000, the small blind 2000 - 1000 = 1000 and the big blind 0. The result is not
    // limited to the seat's stack.
    int32_t Call() const {
        const tPokerSeat& seat = *mGame.GetSeat(mGame.mSeatToAct);
        return mGame.mCurrentBet - seat.mRoundBet;
    }
};

TEST(PokerHandFlow, TheStartWaitsForEveryoneSeatedThenTheHostDrawsAndAnnouncesTheDealer) {
    cTable table(3);
    // Emptying one seat makes the table incomplete. StartHand then just notes the requested dealer
    // as pending and leaves the state at STATE_SEATING, with no announcement.
    table.mGame.GetSeat(2)->mPlayer = nullptr;
    table.mGame.StartHand(1);
    EXPECT_EQ(table.mServices.mPendingStart, 1);
    EXPECT_EQ(table.mGame.GetGameState(), cPokerGame::STATE_SEATING);

    table.mGame.GetSeat(2)->mPlayer = &table.mPlayers[2];
    SeedRand(3, 7);
    // Predicts the dealer by making the same draw the host will make. The stream is then seeded
    // again with the same value, so the prediction holds as long as the dealer is the first thing
    // StartHand draws from stream 3.
    const int32_t dealer = static_cast<int32_t>(Rand(3) % 3u);
    SeedRand(3, 7);
    // The 0 passed here is not the expected dealer. A host uses its own draw, while the client
    // further down takes the argument it is given.
    table.mGame.StartHand(0);
    ASSERT_EQ(table.mServices.Kinds(), (std::vector<int32_t>{1}));
    EXPECT_EQ(table.mServices.mAnnounced[0].mDealer, dealer);
    EXPECT_EQ(table.mGame.mDealer, dealer);
    EXPECT_EQ(table.mGame.GetGameState(), cPokerGame::STATE_PLAYING);
    EXPECT_EQ(table.mGame.mBlindLevel, 12);
    EXPECT_EQ(table.mGame.mBoardBias, cPokerGame::BOARD_BIAS);
    EXPECT_EQ(table.mGame.GetNumPlayers(), 3);
    for (int32_t seat = 0; seat < 3; ++seat) EXPECT_EQ(table.Seat(seat).mChips, cPokerGame::HIGH_ROLLER_STACK);

    // A client takes the announced dealer and starts the strip table's stacks.
    cTable client(2, false);
    // The table kind has to be set before the start, because StartHand hands out the stacks and
    // chooses their size by the kind.
    client.mGame.SetTableKind(cPokerGame::TABLE_STRIP);
    client.mGame.StartHand(1);
    EXPECT_EQ(client.mGame.mDealer, 1);
    EXPECT_TRUE(client.mServices.mAnnounced.empty());
    EXPECT_EQ(client.mServices.mWaitsOnHost, 1);
    EXPECT_EQ(client.Seat(0).mChips, cPokerGame::STRIP_STACK);
}

TEST(PokerHandFlow, TheBlindsWalkFromTheDealer) {
    struct tCase {
        int32_t mSeats;
        int32_t mDealer;
        int32_t mShortSeat;  // -1: every stack covers its blind
        int32_t mSmall, mBig, mFirst;
        int32_t mSmallPaid, mBigPaid;
        bool mDecided;
    };
    // With three or more seats the blinds are the next two seats after the dealer and the one
    // after them opens, wrapping at the seat count. For 5 seats and dealer 3: small blind 4, big
    // blind (3 + 2) % 5 = 0, first to act 1. With three seats the opener is the dealer again.
    const tCase cases[] = {
        {3, 0, -1, 1, 2, 0, 1000, 2000, false},
        {3, 2, -1, 0, 1, 2, 1000, 2000, false},
        {5, 3, -1, 4, 0, 1, 1000, 2000, false},
        // Heads-up the dealer posts the small blind and acts first.
        {2, 0, -1, 0, 1, 0, 1000, 2000, false},
        {2, 1, -1, 1, 0, 1, 1000, 2000, false},
        // A short big blind posts what it has and is all-in.
        {3, 0, 2, 1, 2, 0, 1000, 1500, false},
        // Heads-up, a big blind all-in for no more than the small blind decides the hand at once.
        {2, 0, 1, 0, 1, 0, 1000, 1000, true},
        // Heads-up, a small blind all-in decides it too.
        {2, 0, 0, 0, 1, 0, 800, 2000, true},
    };
    for (const tCase& c : cases) {
        cTable table(c.mSeats);
        table.StartWithDealer(c.mDealer);
        // Sets the short stack between the start, which would overwrite it, and the blinds, which
        // read it. The value 800 marks the row where the small blind is short; in the other short
        // rows the big blind is short, and its stack is exactly what it can pay.
        if (c.mShortSeat >= 0) table.Seat(c.mShortSeat).mChips = c.mSmallPaid == 800 ? 800 : c.mBigPaid;
        table.NewHand();
        SCOPED_TRACE(testing::Message() << c.mSeats << " seats, dealer " << c.mDealer << ", short " << c.mShortSeat);
        cPokerGame& game = table.mGame;
        EXPECT_EQ(game.mSmallBlindSeat, c.mSmall);
        EXPECT_EQ(game.mBigBlindSeat, c.mBig);
        EXPECT_EQ(game.mSeatToAct, c.mFirst);
        // The opener is also entered as the last aggressor. That gives the betting round its end
        // point before anyone has raised.
        EXPECT_EQ(game.mLastAggressor, c.mFirst);
        EXPECT_EQ(game.GetSeatRoundBet(c.mSmall), c.mSmallPaid);
        EXPECT_EQ(game.GetSeatRoundBet(c.mBig), c.mBigPaid);
        // The bet to match remains the full big blind even when the seat posting it had less: in
        // the row with 1500 paid, the others still owe up to 2000.
        EXPECT_EQ(game.mCurrentBet, 2000);
        // A seat whose blind took its last chip is still in the hand but can no longer act, so one
        // short seat lowers the count by one.
        EXPECT_EQ(game.mPlayersAbleToAct, c.mSeats - (c.mShortSeat >= 0 ? 1 : 0));
        // Heads-up, a big blind all-in for 1000 is already matched by the small blind's 1000, and
        // an all-in small blind of 800 is covered by the 2000 against it, so no decision is left.
        // With three seats and one all-in, two can still bet against each other.
        EXPECT_EQ(game.IsHandDecided(), c.mDecided);
        EXPECT_EQ(game.GetPhase(), cPokerGame::PHASE_DEAL);
        EXPECT_EQ(game.GetCameraStep(), 35);
        if (c.mShortSeat >= 0) {
            EXPECT_EQ(table.Seat(c.mShortSeat).mHandStatus, tPokerSeat::HAND_ALL_IN);
        }
    }
}

// When the big blind is reached nobody has raised, and its bet already equals the current bet.
// Ending the round on equal bets alone would skip its turn, so this walks all three decisions and
// checks the phase before and after the last one.
TEST(PokerHandFlow, ThreeHandedTheBigBlindActsOnceBeforeTheRoundEnds) {
    cTable table(3, true, true);
    table.StartWithDealer(0);
    table.NewHand();
    cPokerGame& game = table.mGame;
    table.mServices.mTime = game.mNextStepTime;
    game.Update();  // the deal
    ASSERT_EQ(game.GetPhase(), POKER_PHASE_PREFLOP);
    EXPECT_TRUE(game.IsWaitingForDecision());
    // Dealer, small blind: each calls the big blind.
    EXPECT_EQ(game.mSeatToAct, 0);
    table.Act(POKER_ACTION_CALL, table.Call());
    EXPECT_EQ(game.mSeatToAct, 1);
    table.Act(POKER_ACTION_CALL, table.Call());
    // The big blind's option still comes.
    EXPECT_EQ(game.mSeatToAct, 2);
    EXPECT_EQ(game.GetPhase(), POKER_PHASE_PREFLOP);
    table.Act(POKER_ACTION_CHECK, 0);
    EXPECT_EQ(game.GetPhase(), cPokerGame::PHASE_FLOP_DEAL);
    // Three seats with 2000 each make 6000. The bets have moved into the pot by now, and the
    // current bet starts again from 0 for the flop.
    EXPECT_EQ(game.GetPot(false), 6000);
    EXPECT_EQ(game.mCurrentBet, 0);
    // After the flop the first active seat after the dealer opens.
    EXPECT_EQ(game.mSeatToAct, 1);
    EXPECT_EQ(game.mLastAggressor, 1);
    // The history holds the three decisions, oldest first, and no entries for the blinds. Entry 1
    // is the small blind's call; its round bet reads 2000, the blind included, not the 1000 it
    // added.
    ASSERT_EQ(game.GetHistoryCount(), 3);
    EXPECT_EQ(game.GetHistory(2).mKind, tPokerHistoryEntry::CHECK);
    EXPECT_EQ(game.GetHistory(1).mRoundBet, 2000);
    // A sync of every betting step.
    int32_t steps = 0;
    // Kind 10 is the announcement that a betting step ran. A client repeats its own step on it, so
    // there has to be one for each of the three decisions.
    for (int32_t kind : table.mServices.Kinds()) steps += kind == 10 ? 1 : 0;
    EXPECT_EQ(steps, 3);
}

TEST(PokerHandFlow, AShortAllInRaiseDoesNotReopenRaisingForTheLastFullRaiser) {
    cTable table(3, true, true);
    table.StartWithDealer(0);
    // Written after the start, which fills the stacks, and before the blinds. Posting 1000 leaves
    // 6000, so the later all-in brings the seat's round bet to 7000.
    table.Seat(1).mChips = 7000;  // the small blind: 6000 behind its blind
    table.NewHand();
    cPokerGame& game = table.mGame;
    table.mServices.mTime = game.mNextStepTime;
    game.Update();
    // The dealer raises to 6000 (a raise of 4000); the small blind goes all-in for 7000, 1000 more.
    table.Act(POKER_ACTION_RAISE, 6000);
    // The raise from 2000 to 6000 is a full one. It makes seat 0 the last full raiser and sets the
    // smallest further raise to 6000 - 2000 = 4000.
    EXPECT_EQ(game.mLastFullRaiser, 0);
    EXPECT_EQ(game.mMinimumRaise, 4000);
    table.Act(POKER_ACTION_ALL_IN, 0);
    // The all-in ignores the amount of 0 and puts in the whole stack: 1000 + 6000 = 7000. That is
    // 1000 above the bet, short of the 4000 minimum.
    EXPECT_EQ(table.Seat(1).mRoundBet, 7000);
    EXPECT_EQ(table.Seat(1).mChips, 0);
    EXPECT_EQ(game.mCurrentBet, 7000);
    // The two records part here. The aggressor moves to seat 1, because the others must answer the
    // higher bet, while the last full raiser stays at seat 0, which later bars that seat from
    // raising again.
    EXPECT_EQ(game.mLastAggressor, 1);
    EXPECT_EQ(game.mLastFullRaiser, 0);
    // The big blind may still raise; it calls, and the dealer may only call or fold.
    EXPECT_TRUE(GetSeatOptions(game).mRaise);
    table.Act(POKER_ACTION_CALL, table.Call());
    EXPECT_EQ(game.mSeatToAct, 0);
    // The action is back at the last full raiser with nothing but a short raise since its own. It
    // owes 7000 - 6000 = 1000 and may pay or fold.
    EXPECT_FALSE(game.mReraiseAllowed);
    const tPokerSeatOptions options = GetSeatOptions(game);
    EXPECT_FALSE(options.mRaise);
    EXPECT_TRUE(options.mCall);
    EXPECT_TRUE(options.mFold);
    table.Act(POKER_ACTION_CALL, table.Call());
    // The round ends at the all-in seat; raising is open again on the flop.
    EXPECT_EQ(game.GetPhase(), cPokerGame::PHASE_FLOP_DEAL);
    // The bar on raising belongs to one betting round. If it outlived the round, the dealer could
    // not raise on the flop either.
    EXPECT_TRUE(game.mReraiseAllowed);
    // All three seats matched 7000, giving 21000. The all-in seat remains in the hand but not
    // among those able to act, hence 2.
    EXPECT_EQ(game.GetPot(false), 21000);
    EXPECT_EQ(game.mPlayersAbleToAct, 2);
}

TEST(PokerHandFlow, AFoldToOnePlayerGoesToTheShowdownAfterTwoSeconds) {
    cTable table(3, true, true);
    table.StartWithDealer(0);
    table.NewHand();
    cPokerGame& game = table.mGame;
    table.mServices.mTime = game.mNextStepTime;
    game.Update();
    // A round number on the clock makes the delay easy to read: the last fold sets the next step
    // to 100 + 2 = 102.
    table.mServices.mTime = 100.0f;
    table.Act(POKER_ACTION_FOLD, 0);
    table.Act(POKER_ACTION_FOLD, 0);
    EXPECT_EQ(game.GetPhase(), cPokerGame::PHASE_SHOWDOWN);
    EXPECT_FLOAT_EQ(game.mNextStepTime, 102.0f);
    // The dealer and the small blind folded, but the blinds already posted stay in the pot: 1000 +
    // 2000 = 3000 for the one seat left.
    EXPECT_EQ(game.GetPot(false), 3000);
    EXPECT_EQ(game.mPlayersInHand, 1);
}

TEST(PokerHandFlow, TheLevelsRiseOneByOneSkippingTwentyOneAndStayAtThirty) {
    const int32_t cases[][2] = {{0, 1}, {12, 13}, {19, 20}, {20, 22}, {22, 23}, {29, 30}, {30, 30}};
    for (const auto& c : cases) EXPECT_EQ(cPokerGame::NextBlindLevel(c[0]), c[1]) << c[0];
    // The blinds depend on the level alone, so a bare game with no seats or services is enough to
    // read them.
    cPokerGame game;
    game.mBlindLevel = 12;
    EXPECT_EQ(game.GetSmallBlind(), 1000);
    EXPECT_EQ(game.GetBigBlind(), 2000);
    game.mBlindLevel = cPokerGame::NextBlindLevel(12);
    EXPECT_EQ(game.GetSmallBlind(), 1500);
    EXPECT_EQ(game.GetBigBlind(), 3000);
}

// Relays the host's announcements to the client as the handler does; false when the client refused one.
bool Relay(cTable& host, size_t& next, cTable& client) {
    // Carries `next` from call to call, so an announcement reaches the client once. The apply call
    // stands on the left of && on purpose: after one refusal the later announcements are still
    // delivered, and the client does not fall further behind.
    bool accepted = true;
    for (; next < host.mServices.mAnnounced.size(); ++next) {
        // The reference points into the host's list. It stays valid through the switch because the
        // client records its own announcements in its own services, so nothing is added to the
        // list being read.
        const tPokerAnnouncement& a = host.mServices.mAnnounced[next];
        // Kind 13 brings three board cards, kinds 14 and 15 one each. Kinds without a case are
        // passed over and do not count as refused, so a true result says nothing about them.
        switch (a.mKind) {
            case 1: client.mGame.StartHand(a.mDealer); break;
            case 2: accepted = client.mGame.ApplyNewHand() && accepted; break;
            case 10: accepted = client.mGame.ApplyBettingStep() && accepted; break;
            case 12: accepted = client.mGame.ApplyDeal(a.mCards) && accepted; break;
            case 13: accepted = client.mGame.ApplyBoard(13, a.mCards, 3) && accepted; break;
            case 14:
            case 15: accepted = client.mGame.ApplyBoard(a.mKind, a.mCards, 1) && accepted; break;
            case 16: accepted = client.mGame.ApplyDecision(a.mSeat, a.mAction, a.mAmount) && accepted; break;
            default: break;
        }
    }
    return accepted;
}

// Compares rank and suit without asking whether a card is there. A board place that a hand won by
// folds left empty thus counts as equal when it is empty on both sides.
bool Same(const tPokerCard& a, const tPokerCard& b) { return a.mRank == b.mRank && a.mSuit == b.mSuit; }

TEST(PokerHandFlow, TheHostPlaysSeededHandsOnTheSceneClockAndAClientAppliesTheSameSteps) {
    int32_t rivers = 0;
    int32_t folds = 0;
    for (uint32_t seed : {1u, 2u, 3u, 4u, 5u, 6u, 7u, 8u}) {
        SCOPED_TRACE(seed);
        // Seeded before the host starts, since the dealer is the first draw of the hand. With the
        // seed fixed, the deal and the other draws from stream 3 repeat from run to run.
        SeedRand(3, seed);
        cTable host(4);
        cTable client(4, false);
        size_t relayed = 0;
        host.mGame.StartHand(0);
        // The start has to reach the client before the first frame. It gives the client its dealer
        // and stacks, without which it would refuse the new hand.
        bool accepted = Relay(host, relayed, client);
        std::vector<int32_t> phases;
        bool flopEstimate = false;
        // The frame limit keeps a hand that stops advancing from looping for good: 400 frames of
        // half a second cover 200 seconds of scene time. The assertion after the loop tells a
        // finished hand from one that ran out of frames.
        for (int32_t frame = 0; frame < 400 && host.mGame.GetPhase() < cPokerGame::PHASE_SHOWDOWN; ++frame) {
            host.mServices.mTime += 0.5f;
            // The decision is shown at once: no screen holds it.
            host.mServices.mInFlight = false;
            // Taken before the update so that the frame which deals the flop can be recognised: it
            // begins in PHASE_FLOP_DEAL and ends in a later phase.
            const int32_t before = host.mGame.GetPhase();
            host.mGame.Update();
            // Records a phase when it changes, so waiting frames add nothing and the list reads as
            // the path of the hand.
            if (phases.empty() || phases.back() != host.mGame.GetPhase()) phases.push_back(host.mGame.GetPhase());
            // Evaluated on each frame that begins in the flop deal, and the last result wins.
            // Frames that merely wait for the clock are overwritten by the one that deals the
            // cards and asks for the estimate.
            if (before == cPokerGame::PHASE_FLOP_DEAL)
                flopEstimate = host.mGame.GetWinPercentState().mRequestState == tPokerWinPercentState::STATE_REQUESTED &&
                               host.mGame.GetWinPercentState().mPhase == POKER_PHASE_FLOP;
            accepted = Relay(host, relayed, client) && accepted;
        }
        EXPECT_TRUE(accepted);
        ASSERT_EQ(host.mGame.GetPhase(), cPokerGame::PHASE_SHOWDOWN);
        EXPECT_EQ(phases.front(), cPokerGame::PHASE_DEAL);
        // The flop's estimate is asked when the hand reached it.
        const bool flop = std::find(phases.begin(), phases.end(), POKER_PHASE_FLOP) != phases.end();
        if (flop) {
            EXPECT_TRUE(flopEstimate);
        }
        rivers += std::find(phases.begin(), phases.end(), POKER_PHASE_RIVER) != phases.end() ? 1 : 0;
        // A hand that ends with one player left was won by folds. Together with the river count
        // this shows that the chosen seeds reach both endings.
        folds += host.mGame.mPlayersInHand == 1 ? 1 : 0;
        EXPECT_EQ(client.mGame.GetPhase(), host.mGame.GetPhase());
        EXPECT_EQ(client.mGame.mDealer, host.mGame.mDealer);
        EXPECT_EQ(client.mGame.GetPot(true), host.mGame.GetPot(true));
        EXPECT_EQ(client.mGame.mPlayersInHand, host.mGame.mPlayersInHand);
        // The client was told the steps and the decisions but no totals. Equal chips, status and
        // contribution therefore mean that both sides computed the same betting.
        for (int32_t seat = 0; seat < 4; ++seat) {
            EXPECT_EQ(client.Seat(seat).mChips, host.Seat(seat).mChips) << seat;
            EXPECT_EQ(client.Seat(seat).mHandStatus, host.Seat(seat).mHandStatus) << seat;
            EXPECT_EQ(client.Seat(seat).mHandContribution, host.Seat(seat).mHandContribution) << seat;
            for (int32_t card = 0; card < 2; ++card)
                EXPECT_TRUE(Same(client.Seat(seat).mHoleCards[card], host.Seat(seat).mHoleCards[card]));
        }
        for (int32_t card = 0; card < cPokerGame::NUM_BOARD_CARDS; ++card)
            EXPECT_TRUE(Same(client.mGame.GetBoardCard(card), host.mGame.GetBoardCard(card)));
        // No step is dispatched by the client's own clock.
        client.mServices.mTime = 1000.0f;
        // The clock is far past any due time, which would make a host run its next step. The
        // client's phase must stay put, because its steps come from announcements.
        const int32_t phase = client.mGame.GetPhase();
        client.mGame.Update();
        EXPECT_EQ(client.mGame.GetPhase(), phase);
    }
    // The seeds play both kinds of hand: one betting to the river and one won by folds.
    EXPECT_GT(rivers, 0);
    EXPECT_GT(folds, 0);
}

TEST(PokerHandFlow, TheHostWaitsOnTheClockAndANewHandAsksItsEstimatesAfresh) {
    cTable table(2);
    table.mGame.StartHand(0);
    table.mServices.mTime = 10.0f;
    table.mGame.Update();
    ASSERT_EQ(table.mGame.GetPhase(), cPokerGame::PHASE_DEAL);
    // The new hand ran at 10, and the deal is due four seconds later. At 13.9 the game still
    // waits; at exactly 14.0 it goes on, so reaching the due time counts as due.
    EXPECT_FLOAT_EQ(table.mGame.mNextStepTime, 14.0f);
    table.mServices.mTime = 13.9f;
    table.mGame.Update();
    EXPECT_TRUE(table.mGame.IsWaitingForTime());
    EXPECT_EQ(table.mGame.GetPhase(), cPokerGame::PHASE_DEAL);
    table.mServices.mTime = 14.0f;
    table.mGame.Update();
    EXPECT_EQ(table.mGame.GetPhase(), POKER_PHASE_PREFLOP);
    EXPECT_FLOAT_EQ(table.mGame.mNextStepTime, 17.0f);
    // The second hole card is the one checked, as it shows that the deal went fully round the
    // table.
    for (int32_t seat = 0; seat < 2; ++seat) EXPECT_TRUE(table.Seat(seat).mHoleCards[1].IsCard());

    // The last hand's estimate stopped at the flop; the next hand's flop asks again.
    table.mGame.GetWinPercentState().mPhase = POKER_PHASE_FLOP;
    // Leaves the state a finished flop estimate would leave, then sends the game back to the start
    // of a hand. Unless the new hand clears that record, the request for the next flop looks
    // already answered and nothing is asked.
    table.mGame.GetWinPercentState().mRequestState = tPokerWinPercentState::STATE_DONE;
    table.mGame.mPhase = cPokerGame::PHASE_NEW_HAND;
    table.mServices.mTime = table.mGame.mNextStepTime;
    table.mGame.Update();
    ASSERT_EQ(table.mGame.GetPhase(), cPokerGame::PHASE_DEAL);
    RequestWinPercentages(table.mGame, POKER_PHASE_FLOP);
    EXPECT_EQ(table.mGame.GetWinPercentState().mRequestState, tPokerWinPercentState::STATE_REQUESTED);
}

TEST(PokerHandFlow, AClientRefusesAnnouncementsThatDoNotFitItsHand) {
    cTable client(3, false);
    client.mGame.StartHand(0);
    // The cards are left as constructed. What decides between acceptance and refusal in these
    // calls is how far the client's hand has come, not which cards arrive.
    tPokerCard cards[tPokerAnnouncement::NUM_DEAL_CARDS];
    // Nothing before the new hand; no board before the betting round ends.
    EXPECT_FALSE(client.mGame.ApplyDeal(cards));
    EXPECT_FALSE(client.mGame.ApplyBettingStep());
    EXPECT_TRUE(client.mGame.ApplyNewHand());
    // A second new hand once the blinds are posted would clear them and post them again.
    auto onTable = [&client] {
        // Pot and stacks together must equal the three starting stacks at any moment. Counting
        // both is what would show blinds that were wiped from the seats or posted twice, even if
        // the individual stacks looked plausible.
        int32_t chips = client.mGame.GetPot(true);
        for (int32_t seat = 0; seat < 3; ++seat) chips += client.mGame.GetSeat(seat)->mChips;
        return chips;
    };
    EXPECT_GT(client.mGame.GetPot(true), 0);
    EXPECT_FALSE(client.mGame.ApplyNewHand());
    EXPECT_EQ(onTable(), 3 * cPokerGame::HIGH_ROLLER_STACK);
    EXPECT_FALSE(client.mGame.ApplyBoard(13, cards, 3));
    EXPECT_TRUE(client.mGame.ApplyDeal(cards));
    // A repeated deal is refused because the first one moved the hand on to the preflop betting.
    // The same holds for a new hand or a board card arriving at this point.
    EXPECT_FALSE(client.mGame.ApplyDeal(cards));
    EXPECT_FALSE(client.mGame.ApplyNewHand());
    EXPECT_FALSE(client.mGame.ApplyBoard(14, cards, 1));
    struct tDecision {
        int32_t mSeat, mAction, mAmount;
        bool mAccepted;
    };
    // The first two rows and the refused raises mark the limits: amounts from 0 to 100000 pass, -1
    // and 100001 do not. No action and action 6 are refused, as are seat 3, beyond the three seats
    // in use, and the indices -1 and 5.
    const tDecision decisions[] = {
        {0, POKER_ACTION_CALL, 1000, true},       {0, POKER_ACTION_ALL_IN, 100000, true},
        {0, POKER_ACTION_NONE, 0, false},         {0, 6, 0, false},
        {0, POKER_ACTION_RAISE, -1, false},       {0, POKER_ACTION_RAISE, 100001, false},
        {3, POKER_ACTION_CALL, 0, false},         {-1, POKER_ACTION_CALL, 0, false},
        {5, POKER_ACTION_CALL, 0, false},
    };
    for (const tDecision& d : decisions) {
        // Cleared before each row, because an accepted decision stays pending on the player.
        // Without this, the check that a refused decision left nothing behind would see the one
        // accepted earlier.
        client.mPlayers[0].SetAction(POKER_ACTION_NONE, 0);
        EXPECT_EQ(client.mGame.ApplyDecision(d.mSeat, d.mAction, d.mAmount), d.mAccepted)
            << d.mSeat << " " << d.mAction << " " << d.mAmount;
        if (!d.mAccepted && d.mSeat == 0) {
            EXPECT_EQ(client.mPlayers[0].mPendingAction, POKER_ACTION_NONE);
        }
    }
    // A host never applies another's steps.
    cTable host(3);
    // The host has started, so the new hand would be the fitting step. The refusal comes from its
    // role.
    host.mGame.StartHand(0);
    EXPECT_FALSE(host.mGame.ApplyNewHand());
}

}  // namespace

namespace {

TEST(PokerReactions, AGroupPicksAmongItsSetEntriesOnStreamThreeAndOtherTypesGiveTheirOwn) {
    cPokerPlayer player;
    // Clears whatever a new player starts with, so that the entries set by the cases are the only
    // ones a pick can find.
    for (int32_t type = 0; type < cPokerPlayer::NUM_REACTIONS; ++type) player.mReactions[type] = 0;
    struct tCase {
        int32_t mType;
        std::vector<int32_t> mSet;  // the group's entries, in type order, from its first type
        int32_t mFirst;
    };
    // A case may ask for any type of a group. Type 4 belongs to the group starting at type 1, with
    // entries 11, 0, 13 and 14: the 0 is left out, and the pick is among three ids, not four.
    const tCase cases[] = {
        {1, {11, 0, 13, 14}, 1}, {4, {11, 0, 13, 14}, 1}, {6, {0, 52}, 5},    {9, {81, 82, 83}, 8},
        {12, {121, 0, 0}, 12},   {16, {151, 152}, 15},    {19, {181, 182}, 18}, {21, {0, 202}, 20},
        {22, {221, 222}, 22},
    };
    for (const tCase& c : cases) {
        // Entry i belongs to type mFirst + i. The second case writes the same values as the first,
        // and the groups of the other cases do not overlap, so leftovers from earlier rows do no
        // harm.
        for (size_t i = 0; i < c.mSet.size(); ++i) player.mReactions[c.mFirst + static_cast<int32_t>(i)] = c.mSet[i];
        std::vector<int32_t> set;
        for (int32_t id : c.mSet)
            if (id != 0) set.push_back(id);
        SeedRand(3, 9);
        std::vector<int32_t> expected;
        // Builds the expected list with the same seed and one draw per pick. A pick that drew
        // twice, or counted the empty entries in the modulus, would soon leave this sequence. A
        // case needs at least one entry that is not 0, or the modulus here would be zero.
        for (int32_t pick = 0; pick < 12; ++pick) expected.push_back(set[Rand(3) % set.size()]);
        SeedRand(3, 9);
        std::vector<int32_t> picked;
        for (int32_t pick = 0; pick < 12; ++pick) picked.push_back(PickPokerReaction(player, c.mType));
        EXPECT_EQ(picked, expected) << c.mType;
    }
    // Outside the groups each type gives its own entry; outside the table none.
    player.mReactions[0] = 536;
    // Type 7 lies between the groups 5-6 and 8-10, and type 38 is the last in the table, so both
    // return their own entry.
    player.mReactions[7] = 7;
    player.mReactions[38] = 178;
    // Type 39 is the first past the end; it, -1 and the very large type all give 1186.
    const int32_t own[][2] = {{0, 536}, {7, 7}, {38, 178}, {39, 1186}, {-1, 1186}, {1 << 30, 1186}};
    for (const auto& c : own) EXPECT_EQ(PickPokerReaction(player, c[0]), c[1]) << c[0];
    // A group with no entry set gives the type's own (empty) entry.
    for (int32_t type = 1; type <= 4; ++type) player.mReactions[type] = 0;
    EXPECT_EQ(PickPokerReaction(player, 2), 0);
}

TEST(PokerReactions, SetReactionTakesIdsOneToElevenEightySixExceptForTheStripTypes) {
    // Ordinary types accept ids from 1 to 1186, so 0 and 1187 mark the two refusals. Types 33, 36
    // and 38 take any number shown, including 0, a negative one and 99999. The types -1 and 39 are
    // refused whatever the id.
    const struct {
        int32_t mType, mId;
        bool mTaken;
    } cases[] = {{0, 1, true},   {32, 1186, true}, {0, 0, false},  {5, 1187, false}, {-1, 5, false},
                 {39, 5, false}, {33, 0, true},    {38, -7, true}, {36, 99999, true}};
    for (const auto& c : cases) {
        cPokerPlayer player;
        EXPECT_EQ(player.SetReaction(c.mType, c.mId), c.mTaken) << c.mType << " " << c.mId;
        if (c.mTaken) {
            EXPECT_EQ(player.mReactions[c.mType], c.mId);
        }
    }
}

}  // namespace

namespace {

// Rank and suit are positions in the two strings: "2c" is rank 0, suit 0 and "Js" is rank 9, suit
// 3. A character that is not found yields no usable position, so the text has to be a valid card.
tPokerCard Card(const char* text) {
    const std::string ranks = "23456789TJQKA", suits = "cdhs";
    return {static_cast<int32_t>(ranks.find(text[0])), static_cast<int32_t>(suits.find(text[1]))};
}

// A table at the showdown: each seat's hole cards, contribution and hand status, and the board.
struct cShowdownTable : cTable {
    explicit cShowdownTable(int32_t seats) : cTable(seats) {
        StartWithDealer(0);
        // Jumps straight to the showdown, past blinds, deal and betting. The pot therefore
        // consists of just the contributions a test gives its seats.
        mGame.mPhase = cPokerGame::PHASE_SHOWDOWN;
        // The board has four suits and no more than two cards of one, so no two hole cards can
        // make a flush. The tests can reason from ranks alone.
        const char* board[] = {"2c", "7d", "9h", "Js", "3d"};
        for (int32_t card = 0; card < 5; ++card) mGame.mBoard[card] = Card(board[card]);
    }
    // Fills in a seat as it stands after the betting: `contribution` is already paid, and `chips`
    // is what remains behind. This overload hides the one-argument Seat of the base, which is why
    // the tests write cTable::Seat to read a record.
    void Seat(int32_t seat, const char* first, const char* second, int32_t contribution, int32_t chips,
              int32_t status = tPokerSeat::HAND_ALL_IN) {
        tPokerSeat& record = cTable::Seat(seat);
        record.mHoleCards[0] = Card(first);
        record.mHoleCards[1] = Card(second);
        record.mHandContribution = contribution;
        record.mChips = chips;
        record.mHandStatus = status;
    }
};

TEST(PokerShowdown, TheLayersPayTheAllInItsShareAndTheRestToTheBestOfTheOthers) {
    cShowdownTable table(3);
    table.Seat(0, "As", "Ah", 1000, 0);                           // the best hand, all-in for 1000
    table.Seat(1, "Ks", "Kh", 5000, 0, tPokerSeat::HAND_ACTIVE);  // the better of the callers
    table.Seat(2, "Qs", "Qh", 5000, 0, tPokerSeat::HAND_ACTIVE);
    table.mGame.Update();
    // The pot is paid in layers. Up to 1000 all three contributed: 3 x 1000 = 3000 goes to the
    // aces. The remaining 4000 each from seats 1 and 2 make 8000, which the aces cannot win, so
    // the kings take it.
    EXPECT_EQ(table.cTable::Seat(0).mChips, 3000);
    EXPECT_EQ(table.cTable::Seat(1).mChips, 8000);
    EXPECT_EQ(table.cTable::Seat(2).mChips, 0);
    EXPECT_EQ(table.mGame.GetShowdownResult(), 3);
    EXPECT_EQ(table.mGame.GetShowdownWinner(), 0);
    // Places follow the strength of the hands, not the money. Seat 0 stands first with 3000 won,
    // ahead of the second place with 8000.
    EXPECT_EQ(table.mGame.GetShowdownPlace(0).mSeat, 0);
    EXPECT_EQ(table.mGame.GetShowdownPlace(0).mCategory, HAND_ONE_PAIR);
    EXPECT_EQ(table.mGame.GetShowdownPlace(1).mWinnings, 8000);
    EXPECT_EQ(table.mGame.GetPhase(), cPokerGame::PHASE_END_OF_HAND);
}

TEST(PokerShowdown, AThreeWaySplitGivesTheOddChipToARandomMemberAndAFoldedExcessStaysOut) {
    int32_t oddChipSeats[3] = {};
    for (uint32_t seed = 1; seed <= 12; ++seed) {
        cShowdownTable table(4);
        // Three hold the same ranks in different suits: J-9-7-5-4 each.
        table.Seat(0, "4c", "5c", 33, 0);
        table.Seat(1, "4d", "5d", 33, 0);
        table.Seat(2, "4h", "5h", 33, 0);
        // The folded seat put in 1 chip below the layer, and 10 more that no one else matched.
        table.Seat(3, "Ac", "Ad", 11, 0, tPokerSeat::HAND_FOLDED);
        // Seeded after the table is built, because its constructor has already used the stream for
        // the dealer. The showdown's first draw is then the one predicted on the next line.
        SeedRand(3, seed);
        const int32_t start = static_cast<int32_t>(Rand(3) % 3u);
        SeedRand(3, seed);
        table.mGame.Update();
        int32_t total = 0;
        for (int32_t seat = 0; seat < 3; ++seat) {
            const int32_t chips = table.cTable::Seat(seat).mChips;
            EXPECT_TRUE(chips == 36 || chips == 37) << seat << " " << chips;
            // Counts who gets an extra chip under the different seeds. At the end each of the
            // three must have had one at least once, which a fixed receiver would fail.
            if (chips == 37) ++oddChipSeats[seat];
            total += chips;
        }
        // 3 x 33 + 11 = 110: 36 each and 2 odd chips, given from the drawn member on. The group
        // stands as ranked from the seat after the dealer: seats 1, 2, 0.
        EXPECT_EQ(total, 110);
        EXPECT_EQ(table.cTable::Seat((start + 1) % 3).mChips, 37);
        EXPECT_EQ(table.mGame.GetShowdownWinner(), cPokerGame::NO_SEAT);
        EXPECT_EQ(table.mGame.GetShowdownResult(), 3);
    }
    for (int32_t count : oddChipSeats) EXPECT_GT(count, 0);
}

TEST(PokerShowdown, ALayerOfAHundredSplitThreeWaysGivesThirtyThreeEachAndOneOddChip) {
    cShowdownTable table(4);
    table.Seat(0, "4c", "5c", 33, 0);
    table.Seat(1, "4d", "5d", 33, 0);
    table.Seat(2, "4h", "5h", 33, 0);
    // The folded chip still counts although its owner cannot win. The first layer is 4 x 1 = 4,
    // one each and one over; the second is 3 x 32 = 96, 32 each. That makes 33 apiece and a single
    // odd chip.
    table.Seat(3, "Ac", "Kd", 1, 0, tPokerSeat::HAND_FOLDED);
    table.mGame.Update();
    int32_t odd = 0;
    for (int32_t seat = 0; seat < 3; ++seat) {
        EXPECT_GE(table.cTable::Seat(seat).mChips, 33);
        odd += table.cTable::Seat(seat).mChips - 33;
    }
    EXPECT_EQ(odd, 1);
}

TEST(PokerShowdown, AfterTwoHandsTheBlindsRiseAndTheDealerMovesOnPastABustedSeat) {
    cTable table(3);
    table.mPlayers[1].mComputer = false;  // a player stays at the table, so the game goes on
    table.StartWithDealer(0);
    cPokerGame& game = table.mGame;
    // Passes twice through the end of a hand without playing one. Two steps lead from
    // PHASE_END_OF_HAND over PHASE_NEXT to PHASE_NEW_HAND, and the clock is moved to the due time
    // before each.
    for (int32_t hand = 0; hand < 2; ++hand) {
        game.mPhase = cPokerGame::PHASE_END_OF_HAND;
        table.mServices.mTime = game.mNextStepTime;
        game.Update();
        EXPECT_EQ(game.GetPhase(), cPokerGame::PHASE_NEXT);
        table.mServices.mTime = game.mNextStepTime;
        game.Update();
        EXPECT_EQ(game.GetPhase(), cPokerGame::PHASE_NEW_HAND);
    }
    // Two finished hands raise the level once, from 12 to 13, while the dealer moves after each:
    // 0, 1, 2.
    EXPECT_EQ(game.mBlindLevel, 13);
    EXPECT_EQ(game.GetSmallBlind(), 1500);
    EXPECT_EQ(game.mDealer, 2);

    // A busted high-roller seat is eliminated and the button skips it.
    game.mPhase = cPokerGame::PHASE_END_OF_HAND;
    table.Seat(0).mChips = 0;
    table.Seat(0).mHandStatus = tPokerSeat::HAND_ALL_IN;
    // Only seats that reached the showdown bust: run one with seat 0 in it.
    game.mPhase = cPokerGame::PHASE_SHOWDOWN;
    table.mServices.mTime = game.mNextStepTime;
    game.Update();
    // Emptied again after the showdown step, so that nothing paid there can keep the seat in the
    // game. The end-of-hand step that follows is the one that looks for empty stacks.
    table.Seat(0).mChips = 0;
    table.mServices.mTime = game.mNextStepTime;
    game.Update();
    // The eliminated record moved behind the two still playing, and the dealer (seat 1's player) with it.
    EXPECT_EQ(table.Seat(2).mSeatState, tPokerSeat::STATE_ELIMINATED);
    EXPECT_EQ(table.Seat(2).mPlayer, &table.mPlayers[0]);
    // The position is the number of players left when the seat went out: first out of three
    // finishes third.
    EXPECT_EQ(table.Seat(2).mFinishingPosition, 3);
    EXPECT_EQ(game.GetNumPlayers(), 2);
    // The button passes from seat 2 over the busted seat 0 to player 1. With player 0 moved to the
    // back the order is 1, 2, 0, so player 1 is now found at index 0.
    EXPECT_EQ(game.mDealer, 0);
    EXPECT_EQ(table.Seat(game.mDealer).mPlayer, &table.mPlayers[1]);
    EXPECT_FLOAT_EQ(game.mNextStepTime, table.mServices.mTime);
}

TEST(PokerShowdown, AtTheStripTableABustedOpponentIsRestakedAndTheLastPlayerEndsTheGame) {
    cTable table(2);
    table.mGame.SetTableKind(cPokerGame::TABLE_STRIP);
    table.mPlayers[0].mComputer = false;
    table.StartWithDealer(0);
    cPokerGame& game = table.mGame;
    // The same opponent goes broke three times. At stages 0 and 4 it gets a new stack and plays
    // on; at stage 5 there is no further stage and it is eliminated.
    for (int32_t stage : {0, 4, 5}) {
        game.mPhase = cPokerGame::PHASE_SHOWDOWN;
        // Both seats are marked active so that they count as having reached the showdown. A seat
        // that did not is not considered for busting.
        table.Seat(1).mHandStatus = tPokerSeat::HAND_ACTIVE;
        table.Seat(0).mHandStatus = tPokerSeat::HAND_ACTIVE;
        table.Seat(1).mStripStage = stage;
        table.mServices.mTime = game.mNextStepTime;
        game.Update();
        table.Seat(1).mChips = 0;
        table.mServices.mTime = game.mNextStepTime;
        game.Update();
        SCOPED_TRACE(stage);
        if (stage < 5) {
            EXPECT_EQ(table.Seat(1).mChips, cPokerGame::STRIP_STACK);
            EXPECT_TRUE(table.Seat(1).IsInGame());
        } else {
            EXPECT_EQ(table.Seat(1).mSeatState, tPokerSeat::STATE_ELIMINATED);
        }
    }
    // With one player left, the next step ends the game instead of starting another hand.
    table.mServices.mTime = game.mNextStepTime;
    game.Update();
    EXPECT_EQ(game.GetGameState(), cPokerGame::STATE_OVER);
}


// A showdown where seat `out` holds the worst hand and goes all-in with its last chips, and seat
// `best` the best; every other seat calls with chips behind.
void BustAtShowdown(cShowdownTable& table, int32_t seats, int32_t out, int32_t best) {
    // Pairs in falling order, handed to the remaining seats from the lowest index up. `next`
    // advances just for those seats, so the ranking among them is known. The losing seat's 4 and 5
    // make no pair with the board, so it finishes last, and the equal contributions give the whole
    // pot to `best`.
    const char* hands[][2] = {{"Ks", "Kh"}, {"Qs", "Qh"}, {"Ts", "Th"}, {"8s", "8h"}};
    int32_t next = 0;
    for (int32_t seat = 0; seat < seats; ++seat) {
        if (seat == out)
            table.Seat(seat, "4c", "5h", 1000, 0);
        else if (seat == best)
            table.Seat(seat, "As", "Ah", 1000, 5000, tPokerSeat::HAND_ACTIVE);
        else {
            table.Seat(seat, hands[next][0], hands[next][1], 1000, 5000, tPokerSeat::HAND_ACTIVE);
            ++next;
        }
    }
}

TEST(PokerShowdown, TheWinnerWinsBigTheSecondLosesBigAndEverySeatAtTheShowdownGetsItsResultCode) {
    cShowdownTable table(3);
    table.Seat(0, "Ks", "Kh", 1000, 5000, tPokerSeat::HAND_ACTIVE);
    table.Seat(1, "As", "Ah", 1000, 5000, tPokerSeat::HAND_ACTIVE);
    table.Seat(2, "Qs", "Qh", 1000, 5000, tPokerSeat::HAND_ACTIVE);
    for (int32_t seat = 0; seat < 3; ++seat) {
        // Clears the win and loss groups, so that the one entry set below in each is the only
        // possible pick and the expected ids do not depend on the random stream.
        for (int32_t type = 8; type <= 14; ++type) table.mPlayers[seat].mReactions[type] = 0;
        table.mPlayers[seat].mReactions[9] = 100 + seat;   // its one big win
        table.mPlayers[seat].mReactions[13] = 200 + seat;  // its one big loss
    }
    table.mGame.Update();
    const tPokerSeatAnimation& request = table.mGame.GetAnimationRequest(0);
    EXPECT_EQ(request.mAnimationState, tPokerSeatAnimation::WIN);
    EXPECT_EQ(request.mSeat, 1);
    // The reaction ids carry the seat number, so 101 and 200 show both that the right group was
    // used and that it was read from the right player: the winner's win and the second-best hand's
    // loss.
    EXPECT_EQ(request.mReaction, 101);
    EXPECT_EQ(request.mSecondAnimation, tPokerSeatAnimation::LOSE);
    EXPECT_EQ(request.mSecondSeat, 0);
    EXPECT_EQ(request.mSecondReaction, 200);
    // The camera step for a seat is 5 plus its index, here 5 + 1 = 6 for the winner.
    EXPECT_EQ(request.mCameraKind, 6);
    EXPECT_EQ(table.mGame.GetCameraStep(), 6);
    // Code 6 goes to the sole winner and 7 to the seats that lost at the showdown. A split gives 8
    // further down, and a folded seat keeps 0.
    const int32_t codes[] = {7, 6, 7};
    const std::vector<tPokerAnnouncement> results = table.mServices.OfKind(18);
    ASSERT_EQ(results.size(), 1u);
    for (int32_t seat = 0; seat < 3; ++seat) {
        EXPECT_EQ(request.mActionCodes[seat], codes[seat]) << seat;
        EXPECT_EQ(results[0].mInfoTypes[seat], codes[seat]) << seat;
        // The amount is the full payout, the winner's own 1000 included: 3 x 1000 = 3000.
        EXPECT_EQ(results[0].mInfoAmounts[seat], seat == 1 ? 3000 : 0) << seat;
    }
    EXPECT_TRUE(table.mGame.IsPresentationBusy());
    // The presentation counts as busy for as long as a request is queued, so taking out the one
    // request frees it.
    table.mGame.PopAnimation();
    EXPECT_FALSE(table.mGame.IsPresentationBusy());

    // A split first place gives each of its seats code 8.
    cShowdownTable split(3);
    split.Seat(0, "4c", "5c", 100, 0);
    split.Seat(1, "4d", "5d", 100, 0);
    split.Seat(2, "Kc", "Qd", 100, 5000, tPokerSeat::HAND_FOLDED);
    split.mGame.Update();
    // The two seats hold the same ranks and share first place. The third put in as much but
    // folded, so it gets no code even though its king is higher.
    const int32_t splitCodes[] = {8, 8, 0};
    for (int32_t seat = 0; seat < 3; ++seat)
        EXPECT_EQ(split.mGame.GetAnimationRequest(0).mActionCodes[seat], splitCodes[seat]) << seat;
}

// A strip stage's model is named by its hash and kept as its place in the character names; a name
// the list does not hold, a seat or a stage outside the table leave the seat as it was.
TEST(PokerSeatRecord, StripStageModelsComeByNameHashAndTheSeatKeepsItsModelAndSize) {
    cTable table(3);
    const struct {
        int32_t mSeat, mStage;
        const char* mName;
        bool mTaken;
    } cases[] = {
        {1, 0, "srv_kristin_0", true},  {1, 5, "srv_kristin_2", true}, {1, 1, "boss_army_helicopter_1", true},
        {1, 2, "srv_nobody", false},    {1, 6, "srv_kristin_1", false}, {1, -1, "srv_kristin_1", false},
        {5, 0, "srv_kristin_1", false}, {-1, 0, "srv_kristin_1", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.mName) + " " + std::to_string(c.mSeat) + "/" + std::to_string(c.mStage));
        EXPECT_EQ(table.mGame.SetStripStageModel(c.mSeat, c.mStage, HashName(c.mName)), c.mTaken);
        const char* model = table.mGame.GetStripStageModel(c.mSeat, c.mStage);
        if (c.mTaken) {
            ASSERT_NE(model, nullptr);
            EXPECT_STREQ(model, c.mName);
        } else {
            // A refused row writes nothing. The stages used by the refused rows are not filled by
            // any other row, so null here shows that the refusal left them empty.
            EXPECT_EQ(model, nullptr);
        }
    }
    // The first name of the list still counts as a model, and a refused name keeps the stage's.
    EXPECT_NE(table.Seat(1).mStripModels[1], 0);
    EXPECT_FALSE(table.mGame.SetStripStageModel(1, 0, HashName("srv_nobody")));
    EXPECT_STREQ(table.mGame.GetStripStageModel(1, 0), "srv_kristin_0");
    EXPECT_EQ(table.mGame.GetStripStageModel(1, 3), nullptr);
    // Stage 5 is the last one. Writes to stage 6 or seat 7 are dropped, and reading them gives 0
    // instead of a neighbour's value.
    table.mGame.SetStripPartValue(1, 5, 27);
    table.mGame.SetStripPartValue(1, 6, 99);
    table.mGame.SetStripPartValue(7, 0, 99);
    EXPECT_EQ(table.mGame.GetStripPartValue(1, 5), 27);
    EXPECT_EQ(table.mGame.GetStripPartValue(1, 6), 0);
    EXPECT_EQ(table.mGame.GetStripPartValue(7, 0), 0);

    // The seat actor's model name is cut to 155 characters; the size offset is the seat's own.
    const std::string longName(200, 'm');
    table.mGame.SetSeatModelName(2, longName.c_str());
    EXPECT_EQ(std::string(table.mGame.GetSeatModelName(2)), longName.substr(0, 155));
    table.mGame.SetSeatModelName(2, "srv_jacob");
    EXPECT_STREQ(table.mGame.GetSeatModelName(2), "srv_jacob");
    // A null name clears the stored one, so the getter goes on returning an empty text and not
    // null.
    table.mGame.SetSeatModelName(2, nullptr);
    EXPECT_STREQ(table.mGame.GetSeatModelName(2), "");
    table.mGame.SetSeatModelName(5, "srv_jacob");
    EXPECT_STREQ(table.mGame.GetSeatModelName(5), "");
    table.mGame.SetSizeOffset(2, 0.12f);
    // A seat outside the table is ignored on writing and reads as 0, the same answer as a seat
    // without an offset.
    table.mGame.SetSizeOffset(-1, 0.5f);
    EXPECT_FLOAT_EQ(table.mGame.GetSizeOffset(2), 0.12f);
    EXPECT_FLOAT_EQ(table.mGame.GetSizeOffset(-1), 0.0f);
    // A new table forgets them.
    table.mGame.Reset();
    EXPECT_FLOAT_EQ(table.mGame.GetSizeOffset(2), 0.0f);
    EXPECT_EQ(table.mGame.GetStripStageModel(1, 0), nullptr);
}

TEST(PokerShowdown, ABustedSeatStripsItsStageOrIsKnockedOutWithItsCameraStep) {
    const struct {
        int32_t mTableKind;
        int32_t mStage;
        int32_t mModelStage;  // the stage that still has a model, -1 none
        int32_t mPartValue;
        int32_t mState, mCamera, mReactionType;
    } cases[] = {
        {cPokerGame::TABLE_STRIP, 0, 0, 0, tPokerSeatAnimation::STRIP, 2 + 10, 33},
        {cPokerGame::TABLE_STRIP, 1, 3, 17, tPokerSeatAnimation::STRIP, 2 + 15, 34},
        {cPokerGame::TABLE_STRIP, 4, 4, 34, tPokerSeatAnimation::STRIP, 2 + 30, 37},
        {cPokerGame::TABLE_STRIP, 2, 2, 40, tPokerSeatAnimation::STRIP, 40, 35},
        {cPokerGame::TABLE_STRIP, 2, 2, 7, tPokerSeatAnimation::STRIP, 7, 35},
        {cPokerGame::TABLE_STRIP, 3, 1, 10, tPokerSeatAnimation::KNOCKED_OUT, 5 + 2, 32},  // nothing left to take off
        {0, 0, 0, 10, tPokerSeatAnimation::KNOCKED_OUT, 5 + 2, 32},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.mStage * 100 + c.mPartValue);
        cShowdownTable table(3);
        table.mGame.SetTableKind(c.mTableKind);
        BustAtShowdown(table, 3, 2, 0);
        // Gives each of these types an id of 500 plus its number, so the picked id shows which
        // type was asked for.
        for (int32_t type = 32; type < cPokerPlayer::NUM_REACTIONS; ++type) table.mPlayers[2].mReactions[type] = 500 + type;
        table.mGame.GetSeat(2)->mStripStage = c.mStage;
        if (c.mModelStage >= 0) table.mGame.SetStripStageModel(2, c.mModelStage, HashName("srv_kristin_1"));
        table.mGame.SetStripPartValue(2, c.mStage, c.mPartValue);
        table.mGame.Update();
        // The winner's request is at the front of the queue, so the busted seat's own request is
        // the second.
        const tPokerSeatAnimation& request = table.mGame.GetAnimationRequest(1);
        EXPECT_EQ(request.mSeat, 2);
        EXPECT_EQ(request.mAnimationState, c.mState);
        EXPECT_EQ(request.mReaction, 500 + c.mReactionType);
        EXPECT_EQ(table.mGame.GetCameraStep(), c.mCamera);
        EXPECT_EQ(table.mGame.IsStripStep(), c.mState == tPokerSeatAnimation::STRIP);
        EXPECT_EQ(request.mActionCodes[2], c.mState == tPokerSeatAnimation::KNOCKED_OUT ? 11 : 0);
    }
    // A later stage's model named by the table set-up counts as clothing left too.
    cShowdownTable named(3);
    named.mGame.SetTableKind(cPokerGame::TABLE_STRIP);
    BustAtShowdown(named, 3, 2, 0);
    // The entries go by stage, and null means no model named there. The one at stage 2 lies ahead
    // of the seat's stage 1, so the seat still has something to take off.
    const char* const parts[cPokerGame::NUM_OUTFIT_PARTS] = {nullptr, nullptr, "srv_kristin_2", nullptr, nullptr, nullptr};
    named.mGame.SetOutfitParts(2, parts);
    named.mGame.GetSeat(2)->mStripStage = 1;
    named.mGame.Update();
    EXPECT_EQ(named.mGame.GetAnimationRequest(1).mAnimationState, tPokerSeatAnimation::STRIP);
    // The player character's next part kind gives its own reaction and camera step.
    cShowdownTable table(3);
    table.mGame.SetTableKind(cPokerGame::TABLE_STRIP);
    table.mPlayers[2].mComputer = false;
    // For a seat that is not a computer the part comes from NextPlayerStripPart, not from the
    // stage models; this table sets none.
    table.mServices.mPlayerStripPart = 5;
    BustAtShowdown(table, 3, 2, 0);
    table.mGame.Update();
    EXPECT_EQ(table.mGame.GetAnimationRequest(1).mReaction, 181);
    EXPECT_EQ(table.mGame.GetCameraStep(), 25);
    // Still clothed, the player is restaked at the strip table's stack.
    table.mServices.mTime = table.mGame.mNextStepTime;
    // The table was built and started with computer seats, and this player was changed afterwards,
    // so the count of human seats is set by hand. It has to be in place before the end-of-hand
    // step.
    table.mGame.mHumanSeats = 1;
    table.mGame.Update();
    EXPECT_EQ(table.cTable::Seat(2).mChips, cPokerGame::STRIP_STACK);
    EXPECT_TRUE(table.cTable::Seat(2).IsInGame());
    EXPECT_FLOAT_EQ(table.mGame.mNextStepTime, table.mServices.mTime);  // a strip goes on at once
}

TEST(PokerShowdown, AnEliminationMovesTheSeatBehindThoseInTheGameAndCorrectsTheIndicesHeld) {
    const struct {
        int32_t mSeats, mOut, mBest, mDealerBefore;
        std::vector<int32_t> mOrder;  // the players seat by seat afterwards
        int32_t mDealerPlayer;
    } cases[] = {
        {4, 1, 2, 3, {0, 2, 3, 1}, 0},
        {4, 0, 3, 2, {1, 2, 3, 0}, 3},
        {5, 2, 4, 1, {0, 1, 3, 4, 2}, 3},
        {3, 2, 1, 0, {0, 1, 2}, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.mSeats * 10 + c.mOut);
        cShowdownTable table(c.mSeats);
        cPokerGame& game = table.mGame;
        game.mHumanSeats = 1;
        game.mDealer = c.mDealerBefore;
        BustAtShowdown(table, c.mSeats, c.mOut, c.mBest);
        game.Update();
        // The first update settles the showdown and queues the requests under the old indices. The
        // second one eliminates the seat and reorders the records, which is when those indices
        // have to be corrected.
        table.mServices.mTime = game.mNextStepTime;
        game.Update();
        for (int32_t seat = 0; seat < c.mSeats; ++seat)
            EXPECT_EQ(table.cTable::Seat(seat).mPlayer, &table.mPlayers[c.mOrder[seat]]) << seat;
        const int32_t last = c.mSeats - 1;
        EXPECT_EQ(table.cTable::Seat(last).mSeatState, tPokerSeat::STATE_ELIMINATED);
        EXPECT_EQ(table.cTable::Seat(last).mFinishingPosition, c.mSeats);
        EXPECT_EQ(game.GetNumPlayers(), c.mSeats - 1);
        EXPECT_EQ(table.cTable::Seat(game.mDealer).mPlayer, &table.mPlayers[c.mDealerPlayer]);
        // The queued requests and the showdown's places follow their players.
        EXPECT_EQ(table.cTable::Seat(game.GetShowdownWinner()).mPlayer, &table.mPlayers[c.mBest]);
        EXPECT_EQ(table.cTable::Seat(game.GetAnimationRequest(0).mSeat).mPlayer, &table.mPlayers[c.mBest]);
        EXPECT_EQ(game.GetAnimationRequest(1).mSeat, last);
        // The action codes are stored by seat, so they have to be reordered together with the
        // records. The knock-out code 11 ends up in the last slot, beside the eliminated player.
        EXPECT_EQ(game.GetAnimationRequest(1).mActionCodes[last], 11);
    }
}

TEST(PokerShowdown, BeatingAHighRollerRecordsItsFlagAndWithTheOtherTwoSetItsMissionEvent) {
    const struct {
        int32_t mTableKind, mId;
        bool mFlags[3];
        int32_t mFlag;  // -1: no kind 21
        const char* mEvent;
    } cases[] = {
        {0, 81725, {false, false, false}, 1, ""},
        {0, 81725, {true, false, true}, 1, "PokerBeatJessica"},
        {0, 81727, {false, true, true}, 0, "PokerBeatNevada"},
        {0, 81726, {true, true, false}, 2, "PokerBeatJacob"},
        {0, 81726, {true, false, false}, 2, ""},
        {0, 12345, {true, true, true}, -1, ""},
        {cPokerGame::TABLE_STRIP, 81725, {true, true, true}, -1, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.mId);
        cShowdownTable table(3);
        table.mGame.SetTableKind(c.mTableKind);
        table.mGame.mHumanSeats = 1;
        // At the last stage the seat is eliminated at the strip table too, so that row tests the
        // table kind and not a restake.
        table.mGame.GetSeat(1)->mStripStage = tPokerSeat::LAST_STRIP_STAGE;
        BustAtShowdown(table, 3, 1, 0);
        // The actor is fetched while the opponent is still at seat 1. After the elimination that
        // index may belong to someone else.
        table.mServices.mCharacterActor = table.mGame.GetSeatActor(1);
        table.mServices.mCharacterId = c.mId;
        for (int32_t flag = 0; flag < 3; ++flag) table.mServices.mPokerFlags[flag] = c.mFlags[flag];
        table.mGame.Update();
        table.mServices.mTime = table.mGame.mNextStepTime;
        table.mGame.Update();
        const std::vector<tPokerAnnouncement> beaten = table.mServices.OfKind(21);
        // The size is asserted before the first element is read, so a missing announcement ends
        // the test here instead of reading an empty list.
        ASSERT_EQ(beaten.size(), c.mFlag < 0 ? 0u : 1u);
        if (c.mFlag >= 0) {
            EXPECT_EQ(beaten[0].mSeat, c.mFlag);
        }
        EXPECT_EQ(table.mServices.mPendingMissionEvent, c.mEvent);
    }
}

TEST(PokerShowdown, TheStripTableKeepsTheOpponentsStacksAndOffersItsEndsToTheMissions) {
    cTable table(3);
    cPokerGame& game = table.mGame;
    game.SetTableKind(cPokerGame::TABLE_STRIP);
    table.mPlayers[0].mComputer = false;
    // The stored stack is prepared before the start, as that is when the stacks are handed out.
    // Seat 1 has none stored and gets the table's standard stack.
    table.mServices.mStoredStackActor = game.GetSeatActor(2);
    table.mServices.mStoredStack = 61000;
    table.StartWithDealer(0);
    EXPECT_EQ(table.cTable::Seat(1).mChips, cPokerGame::STRIP_STACK);
    EXPECT_EQ(table.cTable::Seat(2).mChips, 61000);
    table.NewHand();
    // Each computer seat's stack goes to the tracker as the hand begins.
    std::vector<tPokerAnnouncement> stacks = table.mServices.OfKind(22);
    ASSERT_EQ(stacks.size(), 2u);
    EXPECT_EQ(stacks[0].mSeat, 1);
    EXPECT_EQ(stacks[1].mSeat, 2);
    // Seat 2 is the big blind in this hand, yet the amount is the whole 61000. The stacks are
    // announced as they were before the blinds came off.
    EXPECT_EQ(stacks[1].mAmount, 61000);

    // Seat 1 busts with clothing left and is restaked (announced); seat 2, stripped bare, is out.
    for (int32_t seat = 0; seat < 3; ++seat) {
        // The hand was opened with real blinds. The seats are set back to active with no open bet,
        // so that all three reach the showdown forced below.
        table.cTable::Seat(seat).mHandStatus = tPokerSeat::HAND_ACTIVE;
        table.cTable::Seat(seat).mRoundBet = 0;
    }
    table.cTable::Seat(2).mStripStage = tPokerSeat::LAST_STRIP_STAGE;
    game.mPhase = cPokerGame::PHASE_SHOWDOWN;
    table.mServices.mTime = game.mNextStepTime;
    game.Update();
    table.cTable::Seat(1).mChips = 0;
    table.cTable::Seat(2).mChips = 0;
    table.mServices.mAllBeaten = true;
    // Drops the two announcements from the start of the hand, so that the next search finds just
    // the restake.
    table.mServices.mAnnounced.clear();
    table.mServices.mTime = game.mNextStepTime;
    game.Update();
    stacks = table.mServices.OfKind(22);
    ASSERT_EQ(stacks.size(), 1u);
    EXPECT_EQ(stacks[0].mSeat, 1);
    EXPECT_EQ(stacks[0].mAmount, cPokerGame::STRIP_STACK);
    // Seat 2 is at its last stage, so it is eliminated and no new stack is announced for it.
    EXPECT_EQ(table.cTable::Seat(2).mSeatState, tPokerSeat::STATE_ELIMINATED);
    EXPECT_EQ(table.mServices.mMissionEvents, (std::vector<std::string>{"AnteUpEnds", "AnteUpAllBeaten"}));
}

TEST(PokerShowdown, TheLastPlayerWinsTheTableAndAtTheHighRollersThePrizeIsAnnounced) {
    for (int32_t kind : {0, cPokerGame::TABLE_STRIP}) {
        SCOPED_TRACE(kind);
        cShowdownTable table(2);
        table.mGame.SetTableKind(kind);
        table.mPlayers[0].mComputer = false;
        table.mGame.mHumanSeats = 1;
        table.mGame.GetSeat(1)->mStripStage = tPokerSeat::LAST_STRIP_STAGE;
        BustAtShowdown(table, 2, 1, 0);
        // Three steps, each at its due time: the showdown, the end of the hand with the
        // elimination, and the next step, which finds one player left and closes the game.
        for (int32_t step = 0; step < 3; ++step) {
            table.mServices.mTime = table.mGame.mNextStepTime;
            table.mGame.Update();
        }
        EXPECT_EQ(table.mGame.GetGameState(), cPokerGame::STATE_OVER);
        EXPECT_EQ(table.cTable::Seat(0).mFinishingPosition, 1);
        EXPECT_EQ(table.cTable::Seat(1).mFinishingPosition, 2);
        EXPECT_TRUE(table.mServices.mPlayerWon);
        // Both tables record the player's win. Sending the mission event on leaving and the prize
        // announcement, kind 23, belong to table kind 0 alone.
        EXPECT_EQ(table.mServices.mSendOnLeave, kind == 0);
        EXPECT_EQ(table.mServices.OfKind(23).size(), kind == 0 ? 1u : 0u);
    }
}

TEST(PokerShowdown, AClientPaysTheOddChipsWhereTheHostsResultsSayAndRefusesResultsThatDoNotFit) {
    for (uint32_t seed = 1; seed <= 6; ++seed) {
        SCOPED_TRACE(seed);
        cShowdownTable host(4);
        cShowdownTable client(4);
        client.mServices.mHost = false;
        // The client table was built as a host to get its dealer and phase. The game keeps the
        // role itself, so changing the services alone would leave it acting as one.
        client.mGame.mHost = false;
        for (cShowdownTable* table : {&host, &client}) {
            table->Seat(0, "4c", "5c", 33, 0);
            table->Seat(1, "4d", "5d", 33, 0);
            table->Seat(2, "4h", "5h", 33, 0);
            table->Seat(3, "Ac", "Ad", 11, 0, tPokerSeat::HAND_FOLDED);
        }
        SeedRand(3, seed);
        host.mGame.Update();
        // Lets the client settle the showdown itself. It can work out the shares, but not who gets
        // the odd chips, since the host draws that; the results below supply it.
        ASSERT_TRUE(client.mGame.ApplyHandStep(3));
        const tPokerAnnouncement results = host.mServices.OfKind(18).at(0);
        // Results that pay out another total, or name a seat that did not reach the showdown, are refused.
        tPokerAnnouncement bad = results;
        // One chip more than the pot of 110 holds, so the total no longer agrees with what the
        // client settled.
        bad.mInfoAmounts[0] += 1;
        EXPECT_FALSE(client.mGame.ApplyShowdownResults(bad.mInfoTypes, bad.mInfoAmounts));
        bad = results;
        // Seat 3 folded, and a code for the showdown does not fit it even though the amounts are
        // right.
        bad.mInfoTypes[3] = 7;
        EXPECT_FALSE(client.mGame.ApplyShowdownResults(bad.mInfoTypes, bad.mInfoAmounts));
        bad = results;
        // Seat 1 is given what seat 0 lost, so the sum is unchanged: -1 + (b + a + 1) = a + b. The
        // total cannot reveal this one; the negative amount has to be refused on its own.
        bad.mInfoAmounts[0] = -1;
        bad.mInfoAmounts[1] += results.mInfoAmounts[0] + 1;
        EXPECT_FALSE(client.mGame.ApplyShowdownResults(bad.mInfoTypes, bad.mInfoAmounts));
        // The correct results are still taken after three refusals, so a refused set must leave
        // the client's state and stacks untouched.
        EXPECT_TRUE(client.mGame.ApplyShowdownResults(results.mInfoTypes, results.mInfoAmounts));
        for (int32_t seat = 0; seat < 4; ++seat)
            EXPECT_EQ(client.cTable::Seat(seat).mChips, host.cTable::Seat(seat).mChips) << seat;
        // Once taken, a second copy changes nothing.
        EXPECT_FALSE(client.mGame.ApplyShowdownResults(results.mInfoTypes, results.mInfoAmounts));
        EXPECT_FALSE(host.mGame.ApplyShowdownResults(results.mInfoTypes, results.mInfoAmounts));
    }
}

TEST(PokerPresentation, TheQueueHoldsSixRequestsTheCameraFollowsASeatAndTheDealsSequenceAdvancesEveryFourthCall) {
    cTable table(3);
    cPokerGame& game = table.mGame;
    tPokerSeatAnimation request;
    request.mAnimationState = tPokerSeatAnimation::ACTION;
    for (int32_t slot = 0; slot < cPokerGame::NUM_ANIMATION_SLOTS; ++slot) {
        // The seats run 0, 1, 2, 0, 1, 2 through the six slots. After one request is taken out,
        // the front must therefore show seat 1 and the last slot must be free.
        request.mSeat = slot % 3;
        EXPECT_TRUE(game.QueueAnimation(request));
    }
    EXPECT_FALSE(game.QueueAnimation(request));
    EXPECT_TRUE(game.GetAnimationRequest(-1).IsFree());
    EXPECT_TRUE(game.GetAnimationRequest(6).IsFree());
    // Writing past the last slot is ignored. Reading slot -1 or 6 gives a free request, so callers
    // can ask without checking the index first.
    game.SetAnimationRequest(6, request);
    game.PopAnimation();
    EXPECT_EQ(game.GetAnimationRequest(0).mSeat, 1);
    EXPECT_TRUE(game.GetAnimationRequest(5).IsFree());
    // A client queues only what names a seat of the table, and a host queues its own.
    cTable client(3, false);
    request.mSeat = 5;
    EXPECT_FALSE(client.mGame.ApplyClientAnimation(request));
    request.mSeat = 2;
    EXPECT_TRUE(client.mGame.ApplyClientAnimation(request));
    EXPECT_TRUE(client.mGame.IsPresentationBusy());

    // Steps 5 to 9 follow seats 0 to 4. The steps 4 and 10 are outside that range and keep the
    // seat followed before, which is the 2 set by step 7, so the order of the rows matters.
    const int32_t cameraCases[][2] = {{5, 0}, {9, 4}, {7, 2}, {4, 2}, {10, 2}};
    for (const auto& c : cameraCases) {
        game.SetCameraStep(c[0]);
        EXPECT_EQ(game.GetFollowedSeat(), c[1]) << c[0];
    }
    table.StartWithDealer(0);
    table.NewHand();
    table.mServices.mTime = game.mNextStepTime;
    game.Update();  // the deal starts the sequence at step 0
    ASSERT_EQ(game.GetCameraStep(), 0);
    // The steps so far have made announcements of their own. Clearing them makes the count at the
    // end cover the camera sequence alone.
    table.mServices.mAnnounced.clear();
    for (int32_t call = 1; call <= 60; ++call) {
        game.AdvanceCameraStep();
        // Four calls make one step, so call 3 still shows 0 and call 4 shows 1. Call 48 reaches
        // 12, and the twelve calls after it change and announce nothing more.
        if (call <= 48) {
            EXPECT_EQ(game.GetCameraStep(), call / 4) << call;
        }
    }
    EXPECT_EQ(game.GetCameraStep(), 12);
    EXPECT_EQ(table.mServices.OfKind(8).size(), 12u);
}


TEST(PokerSeats, ASeatActorWhoseSlotHasBeenReusedReadsAsGoneUntilSeatedAgain) {
    cTable table(3);
    cGameActor* actor = table.mGame.GetSeatActor(1);
    ASSERT_NE(actor, nullptr);
    EXPECT_EQ(table.mGame.FindSeatPlayerOfActor(actor), &table.mPlayers[1]);
    // The pointer is the same as before, but its generation no longer matches the one from when it
    // sat down. That is enough for the lookups in both directions to fail, while the other seats
    // are unaffected.
    table.mServices.mReused = actor;
    EXPECT_EQ(table.mGame.GetSeatActor(1), nullptr);
    EXPECT_EQ(table.mGame.FindSeatPlayerOfActor(actor), nullptr);
    EXPECT_NE(table.mGame.GetSeatActor(0), nullptr);
    // A seat whose actor has gone does not play.
    table.StartWithDealer(0);
    // The player record is still at the seat, but without a living actor it is not counted in: two
    // of the three play.
    EXPECT_EQ(table.mGame.GetNumPlayers(), 2);
    // Seating the actor again records its present generation, after which the seat finds it.
    table.mGame.SetSeatActor(1, actor);
    EXPECT_EQ(table.mGame.GetSeatActor(1), actor);
    EXPECT_EQ(table.mGame.GetSeatOpponent(5), nullptr);
}

}  // namespace
