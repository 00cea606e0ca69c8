// The game's answers of the handler services about the casino: the large machines' notices to the
// AV manager's hub.
#include "library/systemlib/common/debug.h"
#include "source/common/ai/aimanager.h"
#include "source/common/ai/avmanager/avmanager.h"
#include "source/common/ai/gameservices/handlerservices.h"
#include "source/common/ai/pokergamemanager/pokergamemanager.h"
#include "source/common/assets/assetfactoryobjects/item/actoritems.h"
#include "source/common/assets/gameactors/actorstatusinfo/humanstatusinfo.h"
#include "source/common/assets/gameactors/gameactor.h"
#include "source/common/core/broadcastevents.h"
#include "source/common/core/scene.h"
#include "source/common/storage/gamedata.h"
#include "source/common/storage/playerdatatracker.h"

// The slot machines, the pawn shop display and the queen bee answer in the
// shared services.

namespace {

// Gives null when the scene, its AI manager or the poker manager is missing, so callers need just
// one test.
cPokerGameManager* PokerOf(cScene* scene) {
    cAIManager* ai = scene != nullptr ? scene->GetAIManager() : nullptr;
    return ai != nullptr ? ai->GetPokerGameManager() : nullptr;
}

// Copies the card's two words in order, without looking at what they hold.
tPokerCard CardOf(const cPokerActionBroadcastEvent::tCard& card) { return {card.mWords[0], card.mWords[1]}; }

}  // namespace

// Applies one announced poker step to this machine's table game. The game itself decides whether
// the step fits its hand, and a refusal is logged and not retried.
void cGameHandlerServices::RunPokerStep(ePokerStep step, const cPokerActionBroadcastEvent& event) {
    cPokerGameManager* poker = PokerOf(mScene);
    if (poker == nullptr) return;
    cPokerGame& game = poker->GetTableGame();
    // Cleared before the step is tried, so a refused or unknown step does not leave the table
    // waiting on the host.
    poker->SetWaitingOnHost(false);
    // One buffer serves the deal, flop, turn and river, so the number of deal cards must not fall
    // below the number of flop cards.
    tPokerCard cards[tPokerAnnouncement::NUM_DEAL_CARDS];
    // Stays true for the steps that report no result, which are the hand's start, the seat value
    // and an unknown step, so these never reach the refusal message.
    bool applied = true;
    switch (step) {
        case ePokerStep::START_HAND: game.StartHand(event.mDealer); break;
        case ePokerStep::STEP_2: applied = game.ApplyNewHand(); break;
        case ePokerStep::STEP_10: applied = game.ApplyBettingStep(); break;
        case ePokerStep::DEAL:
            for (int32_t card = 0; card < tPokerAnnouncement::NUM_DEAL_CARDS; ++card)
                cards[card] = CardOf(event.mDealCards[card]);
            applied = game.ApplyDeal(cards);
            break;
        case ePokerStep::FLOP:
            for (int32_t card = 0; card < cPokerActionBroadcastEvent::NUM_FLOP_CARDS; ++card)
                cards[card] = CardOf(event.mFlopCards[card]);
            // Flop, turn and river share one routine and differ in the number passed, 13, 14 or
            // 15, and in how many cards of the buffer count. The turn and river pass 1, so only
            // cards[0] is filled for them.
            applied = game.ApplyBoard(13, cards, cPokerActionBroadcastEvent::NUM_FLOP_CARDS);
            break;
        case ePokerStep::TURN:
            cards[0] = CardOf(event.mTurnCard);
            applied = game.ApplyBoard(14, cards, 1);
            break;
        case ePokerStep::RIVER:
            cards[0] = CardOf(event.mRiverCard);
            applied = game.ApplyBoard(15, cards, 1);
            break;
        case ePokerStep::STEP_3: applied = game.ApplyHandStep(3); break;
        case ePokerStep::STEP_4: applied = game.ApplyHandStep(4); break;
        case ePokerStep::STEP_5: applied = game.ApplyHandStep(5); break;
        // The seat's value travels in the event's mStripProxyType field.
        case ePokerStep::SET_SEAT_VALUE: game.SetSeatValue(event.mSeat, event.mStripProxyType); break;
        default: break;
    }
    if (!applied)
        dbPrintf("PokerAction %d: the step does not fit this machine's hand (phase %d), refused as a desync\n",
                 event.mAction, game.GetPhase());
}

// Unpacks the request by position, so the order of its fields must match on the sending side.
void cGameHandlerServices::RunPokerAnimation(const tPokerAnimationRequest& request) {
    cPokerGameManager* poker = PokerOf(mScene);
    if (poker == nullptr) return;
    // The host's fields: camera kind, animation state, seat, reaction and flag.
    tPokerSeatAnimation animation;
    animation.mCameraKind = request.mFields[0];
    animation.mAnimationState = request.mFields[1];
    animation.mSeat = request.mFields[2];
    animation.mReaction = request.mFields[3];
    // Any value other than zero counts as set.
    animation.mFlag = request.mFields[4] != 0;
    if (!poker->GetTableGame().ApplyClientAnimation(animation))
        dbPrintf("PokerAction 17: seat %d's animation does not fit the table, ignored\n", animation.mSeat);
}

// Stores a poker result in the player's saved data. Kind 21 sets a flag, kind 22 a stack, and
// other kinds are ignored.
void cGameHandlerServices::RecordPokerSeatValue(int32_t kind, int32_t seat, int32_t value) {
    cGameData* data = cGameData::Instance();
    cPlayerDataTracker* tracker = data != nullptr ? data->GetTracker() : nullptr;
    cPokerGameManager* poker = PokerOf(mScene);
    if (tracker == nullptr || poker == nullptr) return;
    if (kind == 21) {
        // A beaten high roller: its poker flag, by the flag's code.
        if (seat >= 0 && seat < 3) tracker->mPokerFlags[seat] = value != 0 ? 1 : 0;
        return;
    }
    // A negative stack is dropped and the stored one kept, while zero is a valid stack.
    if (kind != 22 || value < 0) return;
    // A strip opponent's stack, kept by its place among the strip opponents.
    const cGameActor* actor = poker->GetTableGame().GetSeatActor(seat);
    const cNPCItem* character = actor != nullptr ? actor->GetCharacterDefinition() : nullptr;
    // The -1 makes an empty seat or a missing definition fail the range test below, so nothing is
    // written for them.
    const int32_t index = character != nullptr ? character->mPokerStripCharacterIndex : -1;
    // The stack follows the character and not the chair: an opponent in seat 4 whose index is 1 is
    // stored in entry 1.
    if (index >= 0 && index < cPlayerDataTracker::NUM_POKER_OPPONENTS) tracker->mPokerOpponentStacks[index] = value;
}

// Works from the game data alone and needs no scene, unlike RecordPokerSeatValue.
void cGameHandlerServices::GameDataRecord(uint32_t characterNameHash, int32_t stage) {
    cGameData* data = cGameData::Instance();
    if (cPlayerDataTracker* tracker = data != nullptr ? data->GetTracker() : nullptr)
        tracker->SetPokerOpponentValue(characterNameHash, stage);
}

bool cGameHandlerServices::IsPlayerBusy(cGameActor* actor) { return IsPlayerBusyForInteraction(actor); }

cProp* cGameHandlerServices::GetPokerTableMarker(cGameActor* player) {
    return player != nullptr ? reinterpret_cast<cProp*>(player->GetStatusInfo().mSeat) : nullptr;
}

// Empties the same seat field that GetPokerTableMarker reads, so that call then gives null for
// this actor.
void cGameHandlerServices::ClearNpcSeatMarker(cGameActor* npc) {
    if (npc != nullptr) npc->GetStatusInfo().mSeat = nullptr;
}

// Zero means either no players at the table or no poker manager in the scene.
int32_t cGameHandlerServices::GetPokerPlayerCount() {
    cPokerGameManager* poker = PokerOf(mScene);
    return poker != nullptr ? poker->GetTableGame().GetNumPlayers() : 0;
}

void cGameHandlerServices::DispatchAVEventWith(int32_t id, cBroadcastEvent* event) {
    cAVManager* av = SceneAVManager();
    if (av == nullptr) return;
    tAVEventData notice(id);
    // The event travels in the first object slot, where a receiver has to look for it. The notice
    // is a local, so a receiver must not keep a pointer to it after the dispatch returns.
    notice.mObjects[0] = event;
    av->DispatchEvent(notice);
}
