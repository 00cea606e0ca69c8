// The poker table over two scenes with nothing faked: the host's manager starts the table game, deals
// and decides for the computer seat, each machine's seated player decides for its own seat, every
// step goes out as "PokerAction" and the client's handler applies it, so both tables hold the same
// chips, cards and phase; the host's estimate reaches both; announcements that do not fit are refused.
#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <memory>

#include "library/systemlib/common/hash.h"
#include "library/systemlib/common/timer.h"
#include "source/common/ai/aimanager.h"
#include "source/common/ai/gameservices/tests/handlertestprops.h"
#include "source/common/ai/pokergamemanager/pokergamemanager.h"
#include "source/common/ai/environmentmanager/pokertable.h"
#include "source/common/ai/environmentmanager/pokertablesetup.h"
#include "source/common/assets/gameactors/actorstatusinfo/humanstatusinfo.h"
#include "source/common/assets/assetfactoryobjects/item/gameobjectitems.h"
#include "source/common/assets/assetfactoryobjects/item/vehicleitems.h"
#include "source/common/ai/environmentmanager/tests/testitems.h"
#include "source/common/assets/itemmanager.h"
#include "source/common/camera/cameradirector.h"
#include "source/common/camera/cameralogicevaluator.h"
#include "source/common/core/broadcastevents.h"
#include "source/common/core/actormanager.h"
#include "source/common/core/tests/testcharacter.h"
#include "source/common/core/tests/twoscenesession.h"
#include "source/common/online/onlinesession.h"
#include "source/common/storage/gamedata.h"
#include "source/common/storage/playerdatatracker.h"

namespace {

using gametest::cTwoSceneSession;
constexpr int32_t HOST = cTwoSceneSession::HOST;
constexpr int32_t CLIENT = cTwoSceneSession::CLIENT;
constexpr int32_t SEATS = 3;

cPokerGameManager& Poker(cScene& scene) { return *scene.GetAIManager()->GetPokerGameManager(); }

bool Same(const tPokerCard& a, const tPokerCard& b) { return a.mRank == b.mRank && a.mSuit == b.mSuit; }

class HandlerPoker : public ::testing::Test {
protected:
    void SetUp() override {
        mTableItem = testsupport::MakeItem<cVehicleItem>("PokerTableStandIn");
        for (int32_t machine : {HOST, CLIENT}) {
            cScene& scene = mSession.Scene(machine);
            mSession.As(machine, [&] {
                mProps[machine] = std::make_unique<handlertest::cPropKeeper>(scene);
                cDynamicProp* table = mProps[machine]->Make(mTableItem.get(), COORD3(0.0f, 0.0f, 0.0f), 9);
                ASSERT_NE(table, nullptr);
                cPokerGameManager& poker = Poker(scene);
                poker.EnterTable(tPokerGame::MODE_HIGH_ROLLER, table, scene.GetPlayer(scene.GetLocalUserPlayer()));
                cPokerGame& game = poker.GetTableGame();
                game.Reset();
                game.SetSeatCount(SEATS);
                game.SetGameState(cPokerGame::STATE_SEATING);
                // Seats 0 and 1 are the two players (the host's first), seat 2 the computer's.
                for (int32_t seat = 0; seat < SEATS; ++seat) {
                    cPokerPlayer* player = poker.GetPokerPlayer(seat);
                    player->mComputer = seat == 2;
                    player->SetAction(POKER_ACTION_NONE, 0);
                    game.SitDown(player, seat);
                    game.SetSeatActor(seat, scene.GetPlayer(seat));
                }
            });
        }
    }
    void TearDown() override {
        for (int32_t machine : {HOST, CLIENT})
            mSession.As(machine, [&] {
                Poker(mSession.Scene(machine)).LeaveTable();
                mProps[machine].reset();
            });
    }
    cPokerGame& Table(int32_t machine) { return Poker(mSession.Scene(machine)).GetTableGame(); }
    // Frames of half a second on both machines until the host's hand reaches the showdown.
    void PlayToShowdown() {
        PlayUntil([this] { return Table(HOST).GetPhase() == cPokerGame::PHASE_SHOWDOWN; });
    }
    template <typename F>
    void PlayUntil(F done) {
        for (int32_t frame = 0; frame < 3000 && !done(); ++frame) {
            mTime += 0.5f;
            for (int32_t machine : {HOST, CLIENT})
                mSession.As(machine, [&] {
                    mSession.Scene(machine).SetElapsedSeconds(mTime);
                    Poker(mSession.Scene(machine)).Update(0.5f);
                });
            mSession.Pump();
        }
    }

    cTwoSceneSession mSession;
    std::unique_ptr<cVehicleItem> mTableItem;
    std::unique_ptr<handlertest::cPropKeeper> mProps[2];
    float mTime = 0.0f;
};

TEST_F(HandlerPoker, BothScenesPlayASeededHandToTheSameChipsCardsAndPhase) {
    SeedRand(3, 11);
    PlayToShowdown();
    cPokerGame& host = Table(HOST);
    cPokerGame& client = Table(CLIENT);
    ASSERT_EQ(host.GetPhase(), cPokerGame::PHASE_SHOWDOWN);
    EXPECT_EQ(client.GetPhase(), host.GetPhase());
    EXPECT_EQ(client.GetGameState(), cPokerGame::STATE_PLAYING);
    EXPECT_EQ(client.mDealer, host.mDealer);
    EXPECT_EQ(client.GetPot(true), host.GetPot(true));
    EXPECT_GE(host.GetPot(true), 3000);
    for (int32_t seat = 0; seat < SEATS; ++seat) {
        const tPokerSeat& a = *host.GetSeat(seat);
        const tPokerSeat& b = *client.GetSeat(seat);
        EXPECT_EQ(b.mChips, a.mChips) << seat;
        EXPECT_EQ(b.mHandStatus, a.mHandStatus) << seat;
        EXPECT_EQ(b.mHandContribution, a.mHandContribution) << seat;
        for (int32_t card = 0; card < 2; ++card) {
            EXPECT_TRUE(a.mHoleCards[card].IsCard()) << seat;
            EXPECT_TRUE(Same(b.mHoleCards[card], a.mHoleCards[card])) << seat;
        }
        EXPECT_FLOAT_EQ(b.mWinPercent, a.mWinPercent) << seat;
    }
    for (int32_t card = 0; card < cPokerGame::NUM_BOARD_CARDS; ++card)
        EXPECT_TRUE(Same(client.GetBoardCard(card), host.GetBoardCard(card))) << card;
    // The players checked or called through to the river (their stand-in decision), so the river's
    // estimate reached both machines unless the computer's raise was its own all-in.
    EXPECT_TRUE(host.GetBoardCard(4).IsCard());
    float shares = 0.0f;
    for (int32_t seat = 0; seat < SEATS; ++seat) shares += client.GetSeat(seat)->mWinPercent;
    EXPECT_GT(shares, 0.0f);
}

TEST_F(HandlerPoker, BothScenesPlaySeveralHandsToTheSameStacksAndBlinds) {
    SeedRand(3, 23);
    cPokerGame& host = Table(HOST);
    cPokerGame& client = Table(CLIENT);
    PlayUntil([&] {
        return host.GetGameState() == cPokerGame::STATE_OVER ||
               (host.mHandsPlayed == 4 && host.GetPhase() == cPokerGame::PHASE_DEAL);
    });
    ASSERT_GE(host.mHandsPlayed, 3);
    EXPECT_EQ(client.mHandsPlayed, host.mHandsPlayed);
    EXPECT_EQ(client.GetPhase(), host.GetPhase());
    EXPECT_EQ(client.mBlindLevel, host.mBlindLevel);
    EXPECT_EQ(client.mDealer, host.mDealer);
    EXPECT_EQ(client.GetNumPlayers(), host.GetNumPlayers());
    int64_t total = 0;
    for (int32_t seat = 0; seat < SEATS; ++seat) {
        EXPECT_EQ(client.GetSeat(seat)->mChips, host.GetSeat(seat)->mChips) << seat;
        EXPECT_EQ(client.GetSeat(seat)->mSeatState, host.GetSeat(seat)->mSeatState) << seat;
        total += host.GetSeat(seat)->mChips + host.GetSeat(seat)->mRoundBet;
    }
    // No chip made or lost on the way.
    EXPECT_EQ(total, 3 * cPokerGame::HIGH_ROLLER_STACK);
}

// A seeded high-roller game played to its end: blinds rising, all-ins with side pots, folds and
// eliminations, the seat records moved behind on both machines alike, and the same places.
TEST_F(HandlerPoker, BothScenesPlayAHighRollerGameToItsEndWithTheSameEliminationsAndPlaces) {
    SeedRand(3, 7);
    cPokerGame& host = Table(HOST);
    cPokerGame& client = Table(CLIENT);
    for (int32_t frame = 0; frame < 12000 && host.GetGameState() != cPokerGame::STATE_OVER; ++frame) {
        mTime += 0.5f;
        for (int32_t machine : {HOST, CLIENT})
            mSession.As(machine, [&] {
                mSession.Scene(machine).SetElapsedSeconds(mTime);
                Poker(mSession.Scene(machine)).Update(0.5f);
            });
        mSession.Pump();
    }
    ASSERT_EQ(host.GetGameState(), cPokerGame::STATE_OVER);
    EXPECT_EQ(client.GetGameState(), cPokerGame::STATE_OVER);
    EXPECT_EQ(client.mHandsPlayed, host.mHandsPlayed);
    EXPECT_EQ(client.mBlindLevel, host.mBlindLevel);
    int32_t eliminated = 0;
    int64_t total = 0;
    for (int32_t seat = 0; seat < SEATS; ++seat) {
        const tPokerSeat& a = *host.GetSeat(seat);
        const tPokerSeat& b = *client.GetSeat(seat);
        // The same record sits at each seat on both machines: the same player slot of its manager.
        EXPECT_EQ(a.mPlayer - Poker(mSession.Scene(HOST)).GetPokerPlayer(0),
                  b.mPlayer - Poker(mSession.Scene(CLIENT)).GetPokerPlayer(0))
            << seat;
        EXPECT_EQ(b.mChips, a.mChips) << seat;
        EXPECT_EQ(b.mSeatState, a.mSeatState) << seat;
        EXPECT_EQ(b.mFinishingPosition, a.mFinishingPosition) << seat;
        if (a.mSeatState == tPokerSeat::STATE_ELIMINATED) ++eliminated;
        total += a.mChips;
    }
    EXPECT_GE(eliminated, 1);
    // While a player remained, each eliminated record moved behind those still in the game; the
    // elimination that leaves no player ends the game where the seats stand.
    for (int32_t seat = 1; seat < SEATS; ++seat)
        if (host.GetSeat(seat - 1)->mSeatState == tPokerSeat::STATE_ELIMINATED && host.mHumanSeats > 0) {
            EXPECT_EQ(host.GetSeat(seat)->mSeatState, tPokerSeat::STATE_ELIMINATED) << seat;
        }
    EXPECT_EQ(total, SEATS * cPokerGame::HIGH_ROLLER_STACK);
}

// The host's player is left alone at the high-roller table once the other two seats, emptied of
// chips, have busted: it wins the game, and the game's end pays the prize to the local player of
// each machine (the two machines here share one wallet).
TEST_F(HandlerPoker, ThePlayerLeftAloneWinsAndEachMachinePaysItsLocalPlayerThePrize) {
    SeedRand(3, 5);
    const bool ownData = cGameData::Instance() == nullptr;
    if (ownData) cGameData::Create();
    cPlayerDataTracker* tracker = cGameData::Instance()->GetTracker();
    ASSERT_NE(tracker, nullptr);
    const int32_t money = tracker->mMoney;
    cPokerGame& host = Table(HOST);
    cPokerGame& client = Table(CLIENT);
    PlayUntil([&] { return host.GetGameState() == cPokerGame::STATE_PLAYING; });
    for (int32_t machine : {HOST, CLIENT})
        for (int32_t seat : {1, 2}) Table(machine).GetSeat(seat)->mChips = 0;
    PlayUntil([&] { return host.GetGameState() == cPokerGame::STATE_OVER; });
    ASSERT_EQ(host.GetGameState(), cPokerGame::STATE_OVER);
    EXPECT_EQ(client.GetGameState(), cPokerGame::STATE_OVER);
    EXPECT_EQ(host.GetFinishingPosition(0), 1);
    EXPECT_EQ(client.GetFinishingPosition(0), 1);
    EXPECT_TRUE(Poker(mSession.Scene(HOST)).HasPlayerWon());
    const int32_t prize = IsOnlineCoop() ? 500000 : 1000000;
    EXPECT_EQ(tracker->mMoney - money, 2 * prize);
    tracker->mMoney = money;
    if (ownData) cGameData::Destroy();
}

// A presented request is played on its seats' actors on both machines: a computer opponent's actor
// takes up the state with the reaction, a player's seat is left to its own table logic.
TEST_F(HandlerPoker, APresentedReactionIsPlayedOnTheOpponentsSeatedActor) {
    gametest::cTestCharacter opponent("srv_opponent");
    cGameActor* npcs[2] = {};
    for (int32_t machine : {HOST, CLIENT})
        mSession.As(machine, [&] {
            tSpawnNPCRequest request;
            request.mCharacter = &opponent;
            request.mRequestedSlot = 0;
            npcs[machine] = mSession.Scene(machine).GetActorManager()->SpawnNPC(request);
            ASSERT_NE(npcs[machine], nullptr);
            Table(machine).SetSeatActor(2, npcs[machine]);
        });
    cGameActor* player = mSession.Scene(HOST).GetPlayer(0);
    const int32_t playerState = player->GetDesiredAnimState(cGameActor::MAIN_ANIM_CONTROLLER);
    tPokerSeatAnimation request;
    request.mCameraKind = cPokerGame::CAMERA_FIRST_SEAT + 2;
    request.mAnimationState = tPokerSeatAnimation::ACTION;
    request.mSeat = 2;
    request.mReaction = 77;
    request.mSecondAnimation = tPokerSeatAnimation::LOSE;
    request.mSecondSeat = 0;
    request.mSecondReaction = 53;
    mSession.As(HOST, [&] {
        ASSERT_TRUE(Table(HOST).QueueAnimation(request));
        Poker(mSession.Scene(HOST)).PresentSeatAnimation();
    });
    mSession.Pump();
    mSession.As(CLIENT, [&] { Poker(mSession.Scene(CLIENT)).PresentSeatAnimation(); });
    for (int32_t machine : {HOST, CLIENT}) {
        EXPECT_EQ(npcs[machine]->GetDesiredAnimState(cGameActor::MAIN_ANIM_CONTROLLER), tPokerSeatAnimation::ACTION)
            << machine;
        EXPECT_EQ(npcs[machine]->GetStatusInfo().mPokerSeat.mReactionState, 77) << machine;
        EXPECT_TRUE(Table(machine).GetAnimationRequest(0).IsFree()) << machine;
    }
    EXPECT_EQ(player->GetDesiredAnimState(cGameActor::MAIN_ANIM_CONTROLLER), playerState);
}

// At the strip table a short-stacked computer opponent busts and is restaked on both machines.
TEST_F(HandlerPoker, BothScenesRestakeABustedStripOpponentAlike) {
    SeedRand(3, 9);
    const bool ownData = cGameData::Instance() == nullptr;
    if (ownData) cGameData::Create();
    cPlayerDataTracker* tracker = cGameData::Instance()->GetTracker();
    ASSERT_NE(tracker, nullptr);
    // The computer seat is an opponent character: an NPC with its definition, the first strip opponent.
    gametest::cTestCharacter opponent("srv_opponent");
    opponent.mPokerStripCharacterIndex = 0;
    for (int32_t machine : {HOST, CLIENT})
        mSession.As(machine, [&] {
            tSpawnNPCRequest request;
            request.mCharacter = &opponent;
            request.mRequestedSlot = 0;
            cGameActor* npc = mSession.Scene(machine).GetActorManager()->SpawnNPC(request);
            ASSERT_NE(npc, nullptr);
            Table(machine).SetSeatActor(2, npc);
            Table(machine).SetTableKind(cPokerGame::TABLE_STRIP);
        });
    cPokerGame& host = Table(HOST);
    cPokerGame& client = Table(CLIENT);
    PlayUntil([&] { return host.GetGameState() == cPokerGame::STATE_PLAYING; });
    for (int32_t machine : {HOST, CLIENT}) Table(machine).GetSeat(2)->mChips = 300;
    PlayUntil([&] { return host.GetGameState() != cPokerGame::STATE_PLAYING || host.GetSeat(2)->mChips > 900; });
    PlayUntil([&] { return host.GetGameState() != cPokerGame::STATE_PLAYING || host.GetPhase() == cPokerGame::PHASE_DEAL; });
    ASSERT_EQ(host.GetGameState(), cPokerGame::STATE_PLAYING);
    // Three times 300 is the most it could have won: above that it was restaked.
    EXPECT_GT(host.GetSeat(2)->mChips, 900);
    EXPECT_TRUE(host.GetSeat(2)->IsInGame());
    for (int32_t seat = 0; seat < SEATS; ++seat) {
        EXPECT_EQ(client.GetSeat(seat)->mChips, host.GetSeat(seat)->mChips) << seat;
        EXPECT_EQ(client.GetSeat(seat)->mSeatState, host.GetSeat(seat)->mSeatState) << seat;
    }
    // The tracker keeps the opponent's stack as the new hand began (its blind since posted), under
    // its place among the strip opponents.
    EXPECT_EQ(tracker->mPokerOpponentStacks[0], host.GetSeat(2)->mChips + host.GetSeat(2)->mRoundBet);
    // A beaten opponent's flag is the host's to announce: a client's is refused, the host's recorded.
    tracker->mPokerFlags[1] = 0;
    cPokerActionBroadcastEvent beaten;
    beaten.SetSeatFlag(1, true);
    mSession.Send(CLIENT, beaten);
    mSession.Pump();
    EXPECT_EQ(tracker->mPokerFlags[1], 0);
    mSession.Send(HOST, beaten);
    mSession.Pump();
    EXPECT_EQ(tracker->mPokerFlags[1], 1);
    tracker->mPokerFlags[1] = 0;
    for (int32_t& stack : tracker->mPokerOpponentStacks) stack = 0;
    if (ownData) cGameData::Destroy();
}

// A strip opponent's new stage reaches the player data of both machines under that opponent; a name
// of no strip opponent stores nothing.
TEST_F(HandlerPoker, AStripOpponentsNewStageIsKeptInThePlayersData) {
    const bool ownData = cGameData::Instance() == nullptr;
    if (ownData) cGameData::Create();
    cPlayerDataTracker* tracker = cGameData::Instance()->GetTracker();
    ASSERT_NE(tracker, nullptr);
    int32_t saved[cPlayerDataTracker::NUM_POKER_OPPONENTS];
    std::copy(std::begin(tracker->mPokerOpponentValues), std::end(tracker->mPokerOpponentValues), saved);
    for (int32_t& value : tracker->mPokerOpponentValues) value = 0;

    cPokerActionBroadcastEvent stripped;
    stripped.SetStripProxy(2, HashName("srv_woodrow"), 3);
    mSession.Send(HOST, stripped);
    mSession.Pump();
    EXPECT_EQ(tracker->GetPokerOpponentValue("srv_woodrow"), 3);
    EXPECT_EQ(tracker->GetPokerOpponentValue("srv_coral"), 0);

    cPokerActionBroadcastEvent stranger;
    stranger.SetStripProxy(2, HashName("srv_opponent"), 4);
    mSession.Send(HOST, stranger);
    mSession.Pump();
    for (int32_t value : tracker->mPokerOpponentValues) EXPECT_NE(value, 4);

    std::copy(std::begin(saved), std::end(saved), tracker->mPokerOpponentValues);
    if (ownData) cGameData::Destroy();
}

// At the strip table the host seats an opponent and its next model waiting, and both machines hold
// them alike; the host strips the opponent: the stage reaches both machines' player data, the dressed
// model goes, the waiting one takes the seat and the model after it is spawned to wait in turn, at
// the same places on both machines. A strip stage a client sends is refused.
TEST_F(HandlerPoker, BothScenesStripAnOpponentAndSeatItsNextModelsAlike) {
    const bool ownData = cGameData::Instance() == nullptr;
    if (ownData) cGameData::Create();
    cPlayerDataTracker* tracker = cGameData::Instance()->GetTracker();
    ASSERT_NE(tracker, nullptr);
    int32_t saved[cPlayerDataTracker::NUM_POKER_OPPONENTS];
    std::copy(std::begin(tracker->mPokerOpponentValues), std::end(tracker->mPokerOpponentValues), saved);
    for (int32_t& value : tracker->mPokerOpponentValues) value = 0;
    constexpr int32_t KRISTIN = 2;  // her place in the tracker's records
    constexpr int32_t SEAT = 2;
    const char* const stages[] = {"srv_kristin_0", "srv_kristin_1", "srv_kristin_2"};
    std::vector<std::unique_ptr<gametest::cTestCharacter>> characters;
    testsupport::cBorrowedItems items;
    for (const char* name : stages) {
        characters.push_back(std::make_unique<gametest::cTestCharacter>(name));
        characters.back()->mPokerStripCharacterIndex = KRISTIN;
        items.AddTopLevel(characters.back().get());
    }
    cItemManager::SetInstance(&items);
    gametest::cTestCharacter bystander("srv_bystander");
    cGameActor* models[2][2] = {};  // machine, stage 0 or 1
    for (int32_t machine : {HOST, CLIENT})
        mSession.As(machine, [&] {
            Table(machine).SetTableKind(cPokerGame::TABLE_STRIP);
            // The first NPC slot is someone else's: the next model goes to a free one.
            tSpawnNPCRequest other;
            other.mCharacter = &bystander;
            other.mRequestedSlot = 0;
            ASSERT_NE(mSession.Scene(machine).GetActorManager()->SpawnNPC(other), nullptr);
            for (int32_t stage = 0; stage < 2; ++stage) {
                tSpawnNPCRequest request;
                request.mCharacter = characters[stage].get();
                request.mRequestedSlot = stage + 2;
                models[machine][stage] = mSession.Scene(machine).GetActorManager()->SpawnNPC(request);
                ASSERT_NE(models[machine][stage], nullptr);
            }
        });
    // The host seats the opponent and its waiting model and names them; the client seats what it names.
    cPokerGameManager& host = Poker(mSession.Scene(HOST));
    mSession.As(HOST, [&] {
        cPokerGame& game = host.GetTableGame();
        for (int32_t stage = 0; stage < 3; ++stage) game.SetStripStageModel(SEAT, stage, HashName(stages[stage]));
        game.SetSeatActor(SEAT, nullptr);
        ASSERT_TRUE(host.SeatActor(models[HOST][0], SEAT, false, true));
        ASSERT_TRUE(host.SeatActor(models[HOST][1], SEAT, true, false));
        cPokerAttachNpcBroadcastEvent seated;
        seated.Set(models[HOST][0], SEAT, false, false);
        mSession.Send(HOST, seated);
        cPokerAttachNpcBroadcastEvent waiting;
        waiting.SetKind1(models[HOST][1], SEAT, false, false);
        mSession.Send(HOST, waiting);
    });
    mSession.As(CLIENT, [&] { Table(CLIENT).SetSeatActor(SEAT, nullptr); });
    // A seat the NPC held elsewhere is let go as the table seats it.
    models[CLIENT][0]->GetStatusInfo().mSeat = reinterpret_cast<cSceneObject*>(mSession.Scene(CLIENT).GetPlayer(0));
    mSession.Pump();
    EXPECT_EQ(models[CLIENT][0]->GetStatusInfo().mSeat, nullptr);
    EXPECT_EQ(Table(CLIENT).GetSeatActor(SEAT), models[CLIENT][0]);
    EXPECT_EQ(Table(CLIENT).GetSeatOpponent(SEAT), models[CLIENT][1]);

    mSession.As(HOST, [&] { host.StripNextPart(SEAT); });
    mSession.Pump();
    mSession.Pump();
    EXPECT_EQ(tracker->mPokerOpponentValues[KRISTIN], 1);
    COORD3 seatedAt[2], waitingAt[2];
    for (int32_t machine : {HOST, CLIENT}) {
        cScene& scene = mSession.Scene(machine);
        const cPokerGame& game = Table(machine);
        EXPECT_EQ(game.GetSeatActor(SEAT), models[machine][1]) << machine;
        EXPECT_EQ(scene.GetActorManager()->FindNPCByName("srv_kristin_0", false), nullptr) << machine;
        cGameActor* next = scene.GetActorManager()->FindNPCByName("srv_kristin_2", false);
        ASSERT_NE(next, nullptr) << machine;
        EXPECT_EQ(game.GetSeatOpponent(SEAT), next) << machine;
        EXPECT_TRUE(next->GetStatusInfo().mPokerSeat.mAttached) << machine;
        EXPECT_NE(scene.GetActorManager()->FindNPCByName("srv_bystander", false), nullptr) << machine;
        seatedAt[machine] = models[machine][1]->GetPosition();
        waitingAt[machine] = next->GetPosition();
    }
    for (int32_t axis = 0; axis < 3; ++axis) {
        EXPECT_NEAR((&seatedAt[HOST].x)[axis], (&seatedAt[CLIENT].x)[axis], 1e-4f) << axis;
        EXPECT_NEAR((&waitingAt[HOST].x)[axis], (&waitingAt[CLIENT].x)[axis], 1e-4f) << axis;
    }
    EXPECT_NEAR(waitingAt[HOST].x, cPokerGameManager::SINGLE_SPOT.mOffset.x, 1e-4f);

    // The stage is the host's to announce: a client's changes nothing on either machine.
    cPokerActionBroadcastEvent forged;
    forged.SetStripProxy(SEAT, HashName("srv_kristin_1"), 4);
    mSession.Send(CLIENT, forged);
    mSession.Pump();
    EXPECT_EQ(tracker->mPokerOpponentValues[KRISTIN], 1);
    for (int32_t machine : {HOST, CLIENT}) EXPECT_EQ(Table(machine).GetStripStage(SEAT), 1) << machine;

    // The leave action takes both machines from the table, the seats given back.
    cPokerActionBroadcastEvent leave;
    leave.SetKind6();
    mSession.Send(HOST, leave);
    mSession.Pump();
    for (int32_t machine : {HOST, CLIENT}) {
        EXPECT_FALSE(Poker(mSession.Scene(machine)).IsActive()) << machine;
        EXPECT_EQ(Table(machine).GetSeatActor(SEAT), nullptr) << machine;
        EXPECT_EQ(Table(machine).GetSeatOpponent(SEAT), nullptr) << machine;
    }
    cItemManager::SetInstance(nullptr);
    std::copy(std::begin(saved), std::end(saved), tracker->mPokerOpponentValues);
    if (ownData) cGameData::Destroy();
}

// Jack's last part: the host strips him to stage 5, no model is left to wait, so the strip points are
// paid (5000, then 10000 more as every strip opponent is now fully stripped), and the outfit is his
// unlock at the next exit, which sets its progress flag.
TEST_F(HandlerPoker, StrippingJacksLastPartPaysThePointsAndUnlocksTheOutfitAtTheExit) {
    const bool ownData = cGameData::Instance() == nullptr;
    if (ownData) cGameData::Create();
    cPlayerDataTracker* tracker = cGameData::Instance()->GetTracker();
    ASSERT_NE(tracker, nullptr);
    tracker->ResetAll();
    for (int32_t& value : tracker->mPokerOpponentValues) value = tPokerSeat::LAST_STRIP_STAGE;
    constexpr int32_t JACK = 4;
    constexpr int32_t SEAT = 2;
    tracker->mPokerOpponentValues[JACK] = 4;
    gametest::cTestCharacter dressed("srv_jack_4"), last("srv_jack_5");
    for (gametest::cTestCharacter* character : {&dressed, &last}) character->mPokerStripCharacterIndex = JACK;
    cPokerGameManager& host = Poker(mSession.Scene(HOST));
    mSession.As(HOST, [&] {
        cPokerGame& game = host.GetTableGame();
        game.SetTableKind(cPokerGame::TABLE_STRIP);
        game.SetStripStageModel(SEAT, 4, HashName("srv_jack_4"));
        game.SetStripStageModel(SEAT, 5, HashName("srv_jack_5"));
        game.SetSeatValue(SEAT, 4);
        cGameActor* npcs[2] = {};
        for (int32_t i = 0; i < 2; ++i) {
            tSpawnNPCRequest request;
            request.mCharacter = i == 0 ? &dressed : &last;
            request.mRequestedSlot = i;
            npcs[i] = mSession.Scene(HOST).GetActorManager()->SpawnNPC(request);
            ASSERT_NE(npcs[i], nullptr);
        }
        game.SetSeatActor(SEAT, nullptr);
        ASSERT_TRUE(host.SeatActor(npcs[0], SEAT, false, true));
        ASSERT_TRUE(host.SeatActor(npcs[1], SEAT, true, false));
        const int32_t before = tracker->mPrestigePointsTotal;
        host.StripNextPart(SEAT);
        EXPECT_EQ(tracker->mPokerOpponentValues[JACK], tPokerSeat::LAST_STRIP_STAGE);
        EXPECT_EQ(tracker->mPrestigePointsTotal - before, 5000 + 10000);
        EXPECT_EQ(game.GetSeatActor(SEAT), npcs[1]);
        EXPECT_EQ(game.GetSeatOpponent(SEAT), nullptr);
        // Stripped to the last stage, nothing more happens.
        host.StripNextPart(SEAT);
        EXPECT_EQ(game.GetSeatActor(SEAT), npcs[1]);
        EXPECT_EQ(tracker->mPrestigePointsTotal - before, 5000 + 10000);
        EXPECT_TRUE(host.IsOutfitUnlockPending());
        EXPECT_EQ(tracker->GetProgressFlag(cPokerGameManager::OUTFIT_PROGRESS_FLAG), 0);
        // The cameras held the table; leaving lets them go.
        cCameraDirector* director = mSession.Scene(HOST).GetCameraDirector();
        ASSERT_NE(director, nullptr);
        director->SetTargetProp(host.GetTable());
        ASSERT_NE(director->GetTargetProp(), nullptr);
        SetCameraTargetOverride(npcs[1]);
        host.LeaveTable();
        EXPECT_FALSE(host.IsOutfitUnlockPending());
        EXPECT_EQ(tracker->GetProgressFlag(cPokerGameManager::OUTFIT_PROGRESS_FLAG), 1);
        EXPECT_EQ(director->GetTargetProp(), nullptr);
        EXPECT_EQ(GetCameraTargetOverride(), nullptr);
    });
    tracker->ResetAll();
    if (ownData) cGameData::Destroy();
}

// A player who leaves the game takes its actor from its seat; the other seats keep theirs, and a
// player who sits nowhere changes nothing.
TEST_F(HandlerPoker, ALeavingPlayersSeatIsEmptiedAndTheOthersKeepTheirs) {
    cPokerGameManager& poker = Poker(mSession.Scene(HOST));
    cPokerGame& game = Table(HOST);
    cGameActor* partner = mSession.Scene(HOST).GetPlayer(1);
    ASSERT_NE(partner, nullptr);
    ASSERT_TRUE(partner->IsPlayer());
    mSession.As(HOST, [&] {
        poker.OnNotify214(3);
        EXPECT_FALSE(poker.HasSeatLeft());
        poker.OnNotify214(1);
    });
    EXPECT_TRUE(poker.HasSeatLeft());
    EXPECT_EQ(game.GetSeatActor(1), nullptr);
    EXPECT_EQ(game.GetSeatActor(0), mSession.Scene(HOST).GetPlayer(0));
    EXPECT_NE(game.GetSeatActor(2), nullptr);
}

// The host's player sits down at the strip table (its seat is the table, the table-start flag set):
// the host opens the table, both machines enter it in strip mode as the announcement reaches them,
// each sets its table game up at that kind, and the game starts on both.
TEST(HandlerPokerTable, TheHostOpensTheTableItsPlayerSatAtAndBothMachinesSetItUp) {
    cTwoSceneSession session;
    auto item = testsupport::MakeItem<cPokerTableItem>("PokerTableStrip");
    std::unique_ptr<handlertest::cPropKeeper> props[2];
    cDynamicProp* tables[2] = {};
    for (int32_t machine : {HOST, CLIENT})
        session.As(machine, [&] {
            props[machine] = std::make_unique<handlertest::cPropKeeper>(session.Scene(machine));
            tables[machine] = props[machine]->Make(item.get(), COORD3(4.0f, 0.0f, 4.0f), 12, 10.0f, "pokertable_strip");
            if (tables[machine] == nullptr) return;
            // The table's game object resets its prop as it is made: the prop keeps its id and place.
            tDynamicPropTransform* transform = tables[machine]->GetDynamicTransform();
            const tDynamicPropTransform kept = *transform;
            props[machine]->Extend<cPokerTable>(*tables[machine]);
            transform->mInstanceId = kept.mInstanceId;
            transform->mPosition = kept.mPosition;
            Poker(session.Scene(machine)).GetTableGame().Reset();
        });
    ASSERT_NE(tables[HOST], nullptr);
    ASSERT_NE(tables[CLIENT], nullptr);
    cScene& hostScene = session.Scene(HOST);
    cGameActor* seated = hostScene.GetPlayer(hostScene.GetLocalUserPlayer());
    ASSERT_NE(seated, nullptr);
    seated->GetStatusInfo().mSeat = reinterpret_cast<cSceneObject*>(static_cast<cProp*>(tables[HOST]));
    auto frame = [&] {
        for (int32_t machine : {HOST, CLIENT})
            session.As(machine, [&] { Poker(session.Scene(machine)).Update(0.5f); });
        session.Pump();
    };
    // Without the table-start flag nobody has sat down: nothing opens.
    frame();
    EXPECT_FALSE(Poker(hostScene).IsActive());
    session.As(HOST, [&] { Poker(hostScene).SetTableStart(true); });
    frame();
    frame();
    for (int32_t machine : {HOST, CLIENT}) {
        cPokerGameManager& poker = Poker(session.Scene(machine));
        EXPECT_EQ(poker.GetTable(), tables[machine]) << machine;
        EXPECT_EQ(poker.GetGame().mGameMode, tPokerGame::MODE_STRIP) << machine;
        EXPECT_EQ(poker.GetTableGame().GetTableKind(), cPokerGame::TABLE_STRIP) << machine;
        // The strip table without opponents to pick seats the session's two players, and with both
        // seated the host has started the game and its client has taken the announced start.
        EXPECT_EQ(poker.GetTableGame().GetSeatCount(), 2) << machine;
        EXPECT_EQ(poker.GetTableGame().GetGameState(), cPokerGame::STATE_PLAYING) << machine;
    }
    seated->GetStatusInfo().mSeat = nullptr;
    gPokerTableInUse = false;
    for (int32_t machine : {HOST, CLIENT})
        session.As(machine, [&] {
            Poker(session.Scene(machine)).LeaveTable();
            Poker(session.Scene(machine)).GetTableGame().Reset();
            props[machine].reset();
        });
}

TEST_F(HandlerPoker, AnnouncementsThatDoNotFitAreRefusedOnBothSides) {
    SeedRand(3, 5);
    PlayToShowdown();
    cPokerGame& host = Table(HOST);
    cPokerGame& client = Table(CLIENT);
    ASSERT_EQ(client.GetPhase(), cPokerGame::PHASE_SHOWDOWN);
    const int32_t chips = client.GetSeat(2)->mChips;

    // A step a client forges is the host's alone: neither machine takes it.
    cPokerActionBroadcastEvent forged;
    forged.mAction = 2;
    mSession.Send(CLIENT, forged);
    mSession.Pump();
    EXPECT_EQ(host.GetPhase(), cPokerGame::PHASE_SHOWDOWN);
    EXPECT_EQ(client.GetPhase(), cPokerGame::PHASE_SHOWDOWN);

    // A decision for a seat the client's player does not sit in is refused by the host.
    cPokerActionBroadcastEvent decision;
    cPokerActionBroadcastEvent::tCard move;
    move.mWords[0] = POKER_ACTION_FOLD;
    decision.SetKind16(move, 2, false);
    mSession.Send(CLIENT, decision);
    mSession.Pump();
    EXPECT_EQ(host.GetSeatPlayer(2)->mPendingAction, POKER_ACTION_NONE);

    // The host's board card already dealt, or a step out of the client's phase, changes nothing.
    mSession.As(HOST, [&] {
        cPokerActionBroadcastEvent river;
        cPokerActionBroadcastEvent::tCard card;
        card.mWords[0] = host.GetSeat(0)->mHoleCards[0].mRank;
        card.mWords[1] = host.GetSeat(0)->mHoleCards[0].mSuit;
        river.SetRiver(card);
        cPokerActionBroadcastEvent deal;
        cPokerActionBroadcastEvent::tCard cards[cPokerActionBroadcastEvent::NUM_DEAL_CARDS];
        deal.SetDealCards(cards);
        cPokerActionBroadcastEvent step;
        step.SetKind10();
        for (cPokerActionBroadcastEvent* event : {&river, &deal, &step}) mSession.Send(HOST, *event);
    });
    mSession.Pump();
    EXPECT_EQ(client.GetPhase(), cPokerGame::PHASE_SHOWDOWN);
    EXPECT_EQ(client.GetSeat(2)->mChips, chips);
    EXPECT_TRUE(Same(client.GetBoardCard(4), host.GetBoardCard(4)));
    EXPECT_TRUE(client.GetSeat(0)->mHoleCards[0].IsCard());
}

}  // namespace
