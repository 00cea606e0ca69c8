// Fuzz target of the poker announcements a peer sends: the first byte picks how far the client's
// table has got (bits 0 and 1: seated, started, a new hand, the cards dealt), the event (bit 2: the
// win percentages, else a "PokerAction") and its sender (bits 3 and 4: user 1 hosts, this machine is
// user 0); the rest is read by the event's class and handed to the handler the broadcast manager has
// for it. The client's table seats two
// humans and the computer. Whatever arrives, the chips on the table stay those the stacks started
// with, the phase stays one of the hand's, no card is other than a deck card or the empty card, no
// card is held twice, and every seat's share stays within 0 to 1.
#include <cmath>
#include <cstddef>
#include <cstdint>

#include "fuzz/fuzzsupport.h"
#include "source/common/ai/aimanager.h"
#include "source/common/ai/broadcastmanager.h"
#include "source/common/ai/gameservices/handlerservices.h"
#include "source/common/ai/pokergamemanager/pokergamemanager.h"
#include "source/common/assets/gameactors/gameactor.h"
#include "source/common/core/broadcastevents.h"
#include "source/common/core/eventreferences.h"
#include "source/common/core/game.h"
#include "source/common/core/packetbuffer.h"
#include "source/common/core/scene.h"
#include "source/common/online/onlinesession.h"
#include "source/common/online/testing/onlinetesthook.h"

namespace {

using fuzzsupport::Check;

constexpr int32_t SEATS = 3;
constexpr int32_t HOST_USER = 1;

struct tWorld {
    cScene* mScene = nullptr;
    cSceneEventReferences* mReferences = nullptr;
    cAIManager* mAI = nullptr;
    cGameHandlerServices* mServices = nullptr;
    // The seats' actors: plain actors of the scene, which the table reads for their generation.
    cGameActor* mActors[SEATS] = {};
};

tWorld& World() {
    static tWorld world = [] {
        fuzzsupport::QuietStart();
        tWorld made;
        cGame::Create();
        made.mScene = new cScene;
        cGame::Instance()->SetObject(made.mScene);
        made.mScene->Reset();
        made.mReferences = new cSceneEventReferences(made.mScene);
        made.mScene->SetEventReferences(made.mReferences);
        made.mAI = new cAIManager(made.mScene);
        made.mScene->SetAIManagerOverride(made.mAI);
        made.mServices = new cGameHandlerServices;
        made.mServices->mScene = made.mScene;
        made.mAI->SetHandlerServices(made.mServices);
        for (cGameActor*& actor : made.mActors) actor = new cGameActor(made.mScene);
        // This machine is a client of the session that user 1 hosts.
        SetOnlineSessionState(false, nullptr);
        SetSessionHostUser(HOST_USER);
        return made;
    }();
    return world;
}

cGameActor* Actor(tWorld& world, int32_t seat) { return world.mActors[seat]; }

// The table seated anew, then taken as far as the stage asks, as the host's announcements would.
void SetUpTable(tWorld& world, int32_t stage) {
    cPokerGameManager& manager = *world.mAI->GetPokerGameManager();
    cPokerGame& game = manager.GetTableGame();
    game.Reset();
    game.SetSeatCount(SEATS);
    game.SetGameState(cPokerGame::STATE_SEATING);
    for (int32_t seat = 0; seat < SEATS; ++seat) {
        cPokerPlayer* player = manager.GetPokerPlayer(seat);
        player->mComputer = seat == 2;
        player->SetAction(POKER_ACTION_NONE, 0);
        game.SitDown(player, seat);
        game.SetSeatActor(seat, Actor(world, seat));
    }
    if (stage >= 1) game.StartHand(0);
    if (stage >= 2) game.ApplyNewHand();
    if (stage >= 3) {
        tPokerCard cards[tPokerAnnouncement::NUM_DEAL_CARDS];
        for (int32_t card = 0; card < 2 * SEATS; ++card) cards[card] = {card, card % 4};
        game.ApplyDeal(cards);
    }
}

int64_t ChipsOnTable(const cPokerGame& game) {
    int64_t chips = 0;
    for (int32_t seat = 0; seat < cPokerGame::NUM_SEATS; ++seat) {
        const tPokerSeat* record = game.GetSeat(seat);
        chips += record->mChips + record->mHandContribution + record->mRoundBet;
    }
    return chips;
}

bool IsCardOrEmpty(const tPokerCard& card) {
    return (card.mRank == -2 && card.mSuit == -1) || (card.mRank >= 0 && card.mRank <= 12 && card.mSuit >= 0 &&
                                                      card.mSuit <= 3);
}

void CheckTable(const cPokerGame& game, int64_t chips) {
    Check(game.GetPhase() >= cPokerGame::PHASE_NEW_HAND && game.GetPhase() <= cPokerGame::PHASE_NEXT);
    Check(ChipsOnTable(game) == chips);
    bool seen[13][4] = {};
    auto see = [&seen](const tPokerCard& card) {
        Check(IsCardOrEmpty(card));
        if (card.mRank < 0 || card.mRank > 12 || card.mSuit < 0 || card.mSuit > 3) return;
        Check(!seen[card.mRank][card.mSuit]);
        seen[card.mRank][card.mSuit] = true;
    };
    for (int32_t seat = 0; seat < cPokerGame::NUM_SEATS; ++seat) {
        const tPokerSeat* record = game.GetSeat(seat);
        Check(record->mChips >= 0);
        Check(std::isfinite(record->mWinPercent) && record->mWinPercent >= 0.0f && record->mWinPercent <= 1.0f);
        for (const tPokerCard& card : record->mHoleCards) see(card);
    }
    for (int32_t card = 0; card < cPokerGame::NUM_BOARD_CARDS; ++card) see(game.GetBoardCard(card));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1 || size > 4096) return 0;
    tWorld& world = World();
    const int32_t stage = data[0] & 3;
    SetUpTable(world, stage);
    cPokerGame& game = world.mAI->GetPokerGameManager()->GetTableGame();
    const int64_t chips = ChipsOnTable(game);
    cBroadcastManager* broadcasts = world.mAI->GetBroadcastManager();
    if (broadcasts == nullptr) return 0;
    cPokerActionBroadcastEvent action;
    cPokerWinPercentBroadcastEvent shares;
    cBroadcastEvent& event =
        (data[0] & 4) != 0 ? static_cast<cBroadcastEvent&>(shares) : static_cast<cBroadcastEvent&>(action);
    cPacketBuffer reader(const_cast<uint8_t*>(data + 1), static_cast<int32_t>(size - 1), cPacketBuffer::MODE_BINARY);
    event.StampHeader((data[0] >> 3) & 3, 0);
    event.Read(world.mScene, reader);
    if (reader.IsRefused()) return 0;
    tBroadcastMessage envelope;
    envelope.mFlags = static_cast<uint32_t>(event.mBroadcastType) << tBroadcastMessage::TYPE_SHIFT;
    if (auto handler = broadcasts->GetHandler(event.mBroadcastType)) handler(world.mScene, envelope, &event);
    // A seated table's stacks come with the announced start; after it no chip comes or goes.
    CheckTable(game, stage == 0 ? ChipsOnTable(game) : chips);
    return 0;
}
