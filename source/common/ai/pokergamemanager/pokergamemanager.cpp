// The poker game manager's drive of the table game, its announcements and the table's win-percentage
// estimate.
#include "source/common/ai/pokergamemanager/pokergamemanager.h"

#include "library/systemlib/common/debug.h"
#include "library/systemlib/common/hash.h"
#include "source/common/ai/aimanager.h"
#include "source/common/ai/broadcastmanager.h"
#include "source/common/ai/clothingmanager/clothingmanager.h"
#include "source/common/ai/environmentmanager/dynamicprop.h"
#include "source/common/ai/environmentmanager/pokertable.h"
#include "source/common/ai/environmentmanager/pokertablesetup.h"
#include "source/common/ai/pokergamemanager/characternames.h"
#include "source/common/ai/missionmanager/missionmanager.h"
#include "source/common/assets/assetfactoryobjects/item/actoritems.h"
#include "source/common/assets/gameactors/actorstatusinfo/humanstatusinfo.h"
#include "source/common/assets/gameactors/gameactor.h"
#include "source/common/core/broadcastevents.h"
#include "source/common/core/scene.h"
#include "source/common/online/onlinesession.h"
#include "source/common/storage/gamedata.h"
#include "source/common/storage/playerdatatracker.h"

namespace {

cBroadcastManager* BroadcastsOf(cScene* scene) {
    cAIManager* ai = scene != nullptr ? scene->GetAIManager() : nullptr;
    return ai != nullptr ? ai->GetBroadcastManager() : nullptr;
}

cPokerActionBroadcastEvent::tCard Announced(const tPokerCard& card) {
    cPokerActionBroadcastEvent::tCard announced;
    announced.mWords[0] = card.mRank;
    announced.mWords[1] = card.mSuit;
    return announced;
}

cPlayerDataTracker* Tracker() {
    const cGameData* data = cGameData::Instance();
    return data != nullptr ? data->GetTracker() : nullptr;
}

// The strip opponent's place in the tracker's records (Cora, Woodrow, Kristin, TrixieLynn, Jack).
int32_t StripIndexOf(const cGameActor* actor) {
    const cNPCItem* character = actor != nullptr ? actor->GetCharacterDefinition() : nullptr;
    const int32_t index = character != nullptr ? character->mPokerStripCharacterIndex : -1;
    return index >= 0 && index < cPlayerDataTracker::NUM_POKER_OPPONENTS ? index : -1;
}

}  // namespace

bool cPokerGameManager::cTableServices::IsPlayerCharacter(const cGameActor* actor, bool /*human*/) {
    // The player characters carry no opponent definition; an actor the game plays is one.
    return actor != nullptr && actor->IsPlayer();
}

uint32_t cPokerGameManager::cTableServices::GetActorGeneration(const cGameActor* actor) {
    return actor != nullptr ? actor->mGeneration : 0u;
}

int32_t cPokerGameManager::cTableServices::GetActorAnimationState(const cGameActor* actor) {
    return actor != nullptr ? actor->GetCurrentAnimState(cGameActor::MAIN_ANIM_CONTROLLER) : 536;
}

int32_t cPokerGameManager::cTableServices::GetStoredStack(const cGameActor* actor) {
    const cPlayerDataTracker* tracker = Tracker();
    const int32_t index = StripIndexOf(actor);
    return tracker != nullptr && index >= 0 ? tracker->mPokerOpponentStacks[index] : 0;
}

bool cPokerGameManager::cTableServices::GetPokerFlag(int32_t flag) {
    const cPlayerDataTracker* tracker = Tracker();
    return tracker != nullptr && flag >= 0 && flag < 3 && tracker->mPokerFlags[flag] != 0;
}

bool cPokerGameManager::cTableServices::AreAllStripOpponentsBeaten() {
    const cPlayerDataTracker* tracker = Tracker();
    if (tracker == nullptr) return false;
    for (int32_t stage : tracker->mPokerOpponentValues)
        if (stage != tPokerSeat::LAST_STRIP_STAGE) return false;
    return true;
}

void cPokerGameManager::cTableServices::SendMissionEvent(const char* name) {
    cScene* scene = mManager.GetScene();
    cAIManager* ai = scene != nullptr ? scene->GetAIManager() : nullptr;
    cMissionManager* missions = ai != nullptr ? ai->GetMissionManager() : nullptr;
    dbLog("[Poker] Mission event %s offered\n", name);
    if (missions != nullptr) missions->SendEventToMissions(HashName(name), mManager.mTable);
}

int32_t cPokerGameManager::NextPlayerStripPart(const cGameActor* actor) const {
    constexpr int32_t ORDER[] = {2, 1, 6, 0, 4, 3, 5};
    constexpr int32_t NONE_LEFT = 13;
    const cClothingManager* clothing = cClothingManager::Instance();
    if (actor == nullptr || !actor->IsPlayer() || clothing == nullptr) return NONE_LEFT;
    for (int32_t part : ORDER)
        if (!clothing->IsPartDefault(actor->GetPlayerIndex(), part)) return part;
    return NONE_LEFT;
}

void cPokerGameManager::SendPendingMissionEvent() {
    if (mSendMissionEventOnLeave && mPendingMissionEvent != nullptr) mTableServices.SendMissionEvent(mPendingMissionEvent);
    mPendingMissionEvent = nullptr;
    mSendMissionEventOnLeave = false;
    mPlayerWon = false;
}

void cPokerGameManager::PresentSeatAnimation() {
    const tPokerSeatAnimation& request = mTableGame.GetAnimationRequest(0);
    if (request.IsFree()) return;
    if (IsHostOrOffline()) {
        tPokerAnnouncement announcement;
        announcement.mKind = 17;
        announcement.mAnimation = request;
        mTableServices.Announce(announcement);
    }
    dbLog("[Poker] Seat %d plays reaction %d in state %d, camera %d\n", request.mSeat, request.mReaction,
          request.mAnimationState, mTableGame.GetCameraStep());
    PlaySeatAnimation(request.mSeat, request.mAnimationState, request.mReaction);
    if (request.mSecondAnimation != tPokerSeatAnimation::NO_ANIMATION)
        PlaySeatAnimation(request.mSecondSeat, request.mSecondAnimation, request.mSecondReaction);
    mTableGame.PopAnimation();
}

void cPokerGameManager::PlaySeatAnimation(int32_t seat, int32_t state, int32_t reaction) {
    cGameActor* actor = mTableGame.GetSeatActor(seat);
    if (actor == nullptr || state == tPokerSeatAnimation::NO_ANIMATION) return;
    // A player's seated animations are its table logic's, which plays the reactions its seat picks.
    if (actor->IsPlayer()) return;
    actor->GetStatusInfo().mPokerSeat.mReactionState = reaction;
    actor->RequestAnimState(state, cGameActor::MAIN_ANIM_CONTROLLER);
    dbLog("[Poker] Seat %d's %s asked for state %d with reaction %d\n", seat, mTableGame.GetSeatModelName(seat),
          actor->GetDesiredAnimState(cGameActor::MAIN_ANIM_CONTROLLER), reaction);
}

bool cPokerGameManager::cTableServices::IsHost() { return IsHostOrOffline(); }

int32_t cPokerGameManager::cTableServices::FindCharacterName(uint32_t nameHash) {
    return FindCharacterIndexByHash(GetCharacterNameTable(), nameHash);
}

const char* cPokerGameManager::cTableServices::GetCharacterName(int32_t place) {
    const tCharacterNameTable& names = GetCharacterNameTable();
    return place >= 0 && place < names.mCount ? names.mNames[place] : nullptr;
}

float cPokerGameManager::cTableServices::GetSceneTime() {
    const cScene* scene = mManager.GetScene();
    return scene != nullptr ? scene->GetElapsedSeconds() : 0.0f;
}

void cPokerGameManager::cTableServices::Announce(const tPokerAnnouncement& announcement) {
    cPokerActionBroadcastEvent event;
    switch (announcement.mKind) {
        case 1: event.SetDealer(announcement.mDealer); break;
        case 2: event.SetKind2(); break;
        case 3: event.SetKind3(); break;
        case 4: event.SetKind4(); break;
        case 8: event.SetKind8(announcement.mUpdateType); break;
        case 10: event.SetKind10(); break;
        case 12: {
            cPokerActionBroadcastEvent::tCard cards[cPokerActionBroadcastEvent::NUM_DEAL_CARDS];
            for (int32_t card = 0; card < cPokerActionBroadcastEvent::NUM_DEAL_CARDS; ++card)
                cards[card] = Announced(announcement.mCards[card]);
            event.SetDealCards(cards);
            break;
        }
        case 13: {
            cPokerActionBroadcastEvent::tCard cards[cPokerActionBroadcastEvent::NUM_FLOP_CARDS];
            for (int32_t card = 0; card < cPokerActionBroadcastEvent::NUM_FLOP_CARDS; ++card)
                cards[card] = Announced(announcement.mCards[card]);
            event.SetFlop(cards);
            break;
        }
        case 14: event.SetTurn(Announced(announcement.mCards[0])); break;
        case 15: event.SetRiver(Announced(announcement.mCards[0])); break;
        case 17: {
            const tPokerSeatAnimation& request = announcement.mAnimation;
            const int32_t record[cPokerActionBroadcastEvent::ANIM_CLIENT_VARDO_WORDS] = {
                request.mCameraKind, request.mAnimationState, request.mSeat, request.mReaction, request.mFlag ? 1 : 0,
                0};
            event.SetAnimClientVardo(record);
            break;
        }
        case 18: event.SetPlayerInfo(announcement.mInfoTypes, announcement.mInfoAmounts); break;
        case 21: event.SetSeatFlag(announcement.mSeat, true); break;
        case 22: event.SetChips(announcement.mSeat, announcement.mAmount); break;
        case 23: event.SetKind23(); break;
        case 16: {
            cPokerActionBroadcastEvent::tCard move;
            move.mWords[0] = announcement.mAction;
            move.mWords[1] = announcement.mAmount;
            event.SetKind16(move, announcement.mSeat, IsHostOrOffline());
            break;
        }
        default: return;
    }
    // The host-only kinds stay unfilled on any other machine.
    if (event.mAction == cPokerActionBroadcastEvent::ACTION_NONE) return;
    cBroadcastManager* broadcasts = BroadcastsOf(mManager.GetScene());
    if (broadcasts == nullptr) return;
    dbLog("[Poker] PokerAction %d announced in phase %d\n", event.mAction, mManager.mTableGame.GetPhase());
    broadcasts->Broadcast(event, "pokergamemanager", __LINE__);
}

cPokerPlayer* cPokerGameManager::SetUpOpponentPlayer(int32_t seat, const char* name, const cNPCItem* character) {
    cPokerPlayer* player = GetPokerPlayer(seat);
    if (player == nullptr) return nullptr;
    player->SetName(name);
    player->mDealBias = cPokerPlayer::DEFAULT_DEAL_BIAS;
    player->mComputer = true;
    for (int32_t& reaction : player->mReactions) reaction = cPokerPlayer::NO_REACTION;
    if (character == nullptr) return player;
    const int32_t types = mTableGame.GetTableKind() == cPokerGame::TABLE_STRIP ? cPokerPlayer::NUM_REACTIONS
                                                                                : cPokerPlayer::FIRST_STRIP_REACTION;
    // An id the player record does not take (0 for a reaction the definition leaves out) stays none.
    for (int32_t type = 0; type < types && type < cNPCItem::NUM_POKER_ANIMS; ++type)
        player->SetReaction(type, character->mPokerAnimTypes[type]);
    return player;
}

void cPokerGameManager::OpenTable(cGameActor* player, cDynamicProp* table) {
    if (!IsHostOrOffline() || player == nullptr || table == nullptr) return;
    cDynamicPropExtension* extension = table->GetExtension();
    const cPokerTable* poker = extension != nullptr ? extension->AsPokerTable() : nullptr;
    if (poker == nullptr) return;
    mPlayer = player;
    mTable = table;
    mTableOpened = true;
    const int32_t mode =
        poker->GetTableKind() == cPokerTable::KIND_STRIP ? tPokerGame::MODE_STRIP : tPokerGame::MODE_HIGH_ROLLER;
    cPokerActionBroadcastEvent event;
    event.SetEnterTable(table, mode);
    cBroadcastManager* broadcasts = BroadcastsOf(GetScene());
    if (broadcasts == nullptr) return;
    dbLog("[Poker] Table %s opened in mode %d\n", table->GetName() != nullptr ? table->GetName() : "", mode);
    broadcasts->Broadcast(event, "pokergamemanager", __LINE__);
}

void cPokerGameManager::OpenSeatedTable() {
    if (mTableOpened || !mTableStart || !IsHostOrOffline()) return;
    cScene* scene = GetScene();
    cGameActor* local = scene != nullptr ? scene->GetPlayer(scene->GetLocalUserPlayer()) : nullptr;
    if (local == nullptr) return;
    // The table records itself as the player's seat when the player sits down at it.
    cProp* seat = reinterpret_cast<cProp*>(local->GetStatusInfo().mSeat);
    cProp* dynamic = seat != nullptr ? seat->AsDynamicProp() : nullptr;
    OpenTable(local, static_cast<cDynamicProp*>(dynamic));
}

void cPokerGameManager::SetUpOpenTable() {
    // The poker table screen sets the table up as it opens; until it exists the manager does it as
    // soon as the announced table is open here.
    if (mTableSetUp || !IsActive() || mTableGame.GetGameState() != cPokerGame::STATE_IDLE) return;
    cScene* scene = GetScene();
    cAIManager* ai = scene != nullptr ? scene->GetAIManager() : nullptr;
    cEnvironmentManager* environment = ai != nullptr ? ai->GetEnvironmentManager() : nullptr;
    if (environment == nullptr) return;
    mTableSetUp = true;
    const bool ready = RunPokerTableSetUp(*environment, false);
    dbLog("[Poker] Table set up: %d, %d seats\n", ready ? 1 : 0, mTableGame.GetSeatCount());
}

void cPokerGameManager::Update(float /*elapsed*/) {
    mTableGame.SetServices(&mTableServices);
    OpenSeatedTable();
    SetUpOpenTable();
    if (IsActive()) {
        // The host starts once everyone is seated; another machine takes up a start announced
        // before it was.
        if (mTableGame.AllSeated() && (IsHostOrOffline() || mPendingStart >= 0)) {
            mTableGame.StartHand(mPendingStart >= 0 ? mPendingStart : 0);
            mPendingStart = -1;
        }
        // The poker table screen clears this once it has shown the opponent's decision; until it
        // exists a decision counts as shown by the next frame.
        mActionPending = false;  // stands in until the poker table screen (menus)
        mTableGame.Update();
        PresentSeatAnimation();
        DecideForLocalPlayer();
    }
    DriveWinPercentages();
}

void cPokerGameManager::DecideForLocalPlayer() {
    cPokerGame& game = mTableGame;
    if (!game.IsWaitingForDecision() || mPlayer == nullptr) return;
    tPokerSeat* seat = game.GetSeat(game.mSeatToAct);
    if (seat == nullptr || game.GetSeatActor(game.mSeatToAct) != mPlayer || seat->mPlayer == nullptr || seat->mPlayer->mComputer) return;
    if (seat->mPlayer->mPendingAction != POKER_ACTION_NONE) return;
    const tPokerSeatOptions options = GetSeatOptions(game);
    tPokerAnnouncement decision;
    decision.mKind = 16;
    decision.mSeat = game.mSeatToAct;
    if (options.mCheck) {
        decision.mAction = POKER_ACTION_CHECK;
    } else if (options.mCall) {
        decision.mAction = POKER_ACTION_CALL;
        decision.mAmount = game.mCurrentBet - seat->mRoundBet;
    } else {
        decision.mAction = POKER_ACTION_ALL_IN;
        decision.mAmount = seat->mChips;
    }
    seat->mPlayer->SetAction(decision.mAction, decision.mAmount);
    game.ClearWaitingForDecision();
    mTableServices.Announce(decision);
}

void cPokerGameManager::DriveWinPercentages() {
    const int32_t state = mTableGame.GetWinPercentState().mRequestState;
    if (state != tPokerWinPercentState::STATE_REQUESTED && state != tPokerWinPercentState::STATE_RUNNING) return;
    if (!UpdateWinPercentages(mTableGame)) return;
    cBroadcastManager* broadcasts = BroadcastsOf(GetScene());
    if (broadcasts == nullptr) return;
    cPokerWinPercentBroadcastEvent event;
    event.Set(mTableGame.GetWinPercentState().mShares);
    broadcasts->Broadcast(event, "pokergamemanager", __LINE__);
}
