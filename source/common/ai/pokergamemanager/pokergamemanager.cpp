// The poker game manager's drive of the table game, its announcements and the table's win-percentage
// estimate.
#include "source/common/ai/pokergamemanager/pokergamemanager.h"

#include <optional>

#include "library/frontendlib/common/femanager.h"
#include "library/physicslib/common/physicsproxyobject.h"
#include "library/systemlib/common/debug.h"
#include "library/systemlib/common/hash.h"
#include "library/systemlib/common/memorynanny.h"
#include "source/common/ai/aimanager.h"
#include "source/common/ai/broadcastmanager.h"
#include "source/common/ai/clothingmanager/clothingmanager.h"
#include "source/common/ai/environmentmanager/dynamicprop.h"
#include "source/common/ai/environmentmanager/pokertable.h"
#include "source/common/ai/environmentmanager/pokertablesetup.h"
#include "source/common/ai/missionmanager/missionmanager.h"
#include "source/common/ai/physics/worldphysics.h"
#include "source/common/ai/pokergamemanager/characternames.h"
#include "source/common/assets/assetfactoryobjects/item/actoritems.h"
#include "source/common/assets/assetmanager.h"
#include "source/common/assets/gameactors/actorstatusinfo/humanstatusinfo.h"
#include "source/common/assets/gameactors/gameactor.h"
#include "source/common/camera/cameradirector.h"
#include "source/common/camera/cameralogicevaluator.h"
#include "source/common/core/actormanager.h"
#include "source/common/core/broadcastevents.h"
#include "source/common/core/scene.h"
#include "source/common/online/onlinesession.h"
#include "source/common/storage/gamedata.h"
#include "source/common/storage/playerdatatracker.h"

namespace {

// A missing scene or AI manager gives null instead of failing, so callers test the result before
// they broadcast.
cBroadcastManager* BroadcastsOf(cScene* scene) {
    cAIManager* ai = scene != nullptr ? scene->GetAIManager() : nullptr;
    return ai != nullptr ? ai->GetBroadcastManager() : nullptr;
}

// Word 0 takes the rank and word 1 the suit. The event's card type is a plain pair of words, which
// Announce also uses to carry an action and its amount.
cPokerActionBroadcastEvent::tCard Announced(const tPokerCard& card) {
    cPokerActionBroadcastEvent::tCard announced;
    announced.mWords[0] = card.mRank;
    announced.mWords[1] = card.mSuit;
    return announced;
}

// The scene's clothing manager, else the program's.
cClothingManager* ClothingOf(const cScene* scene) {
    const cAIManager* ai = scene != nullptr ? scene->GetAIManager() : nullptr;
    auto* own = ai != nullptr ? static_cast<cClothingManager*>(ai->GetMember(AI_MEMBER_CLOTHING_MANAGER)) : nullptr;
    return own != nullptr ? own : cClothingManager::Instance();
}

// Null until the program's game data exists, so each user needs its own answer for a missing
// tracker.
cPlayerDataTracker* Tracker() {
    const cGameData* data = cGameData::Instance();
    return data != nullptr ? data->GetTracker() : nullptr;
}

// The strip opponent's place in the tracker's records (Cora, Woodrow, Kristin, TrixieLynn, Jack).
int32_t StripIndexOf(const cGameActor* actor) {
    // A null actor, an actor without a definition and an index outside the tracker's arrays all
    // end as -1. Any other result can therefore index the per-opponent records directly.
    const cNPCItem* character = actor != nullptr ? actor->GetCharacterDefinition() : nullptr;
    const int32_t index = character != nullptr ? character->mPokerStripCharacterIndex : -1;
    return index >= 0 && index < cPlayerDataTracker::NUM_POKER_OPPONENTS ? index : -1;
}

}  // namespace

// Only the actor itself decides the answer; the second argument is ignored.
bool cPokerGameManager::cTableServices::IsPlayerCharacter(const cGameActor* actor, bool /*human*/) {
    // The player characters carry no opponent definition; an actor the game plays is one.
    return actor != nullptr && actor->IsPlayer();
}

// Generation 0 stands for a null actor.
uint32_t cPokerGameManager::cTableServices::GetActorGeneration(const cGameActor* actor) {
    return actor != nullptr ? actor->mGeneration : 0u;
}

// A null actor reports 536, the same state at which PlaceSeatActors takes the presented actor's
// weight down to 0.
int32_t cPokerGameManager::cTableServices::GetActorAnimationState(const cGameActor* actor) {
    return actor != nullptr ? actor->GetCurrentAnimState(cGameActor::MAIN_ANIM_CONTROLLER) : 536;
}

// The result 0 has two meanings: a stored stack of 0, or an actor that has no place in the
// tracker's records.
int32_t cPokerGameManager::cTableServices::GetStoredStack(const cGameActor* actor) {
    const cPlayerDataTracker* tracker = Tracker();
    const int32_t index = StripIndexOf(actor);
    return tracker != nullptr && index >= 0 ? tracker->mPokerOpponentStacks[index] : 0;
}

int32_t cPokerGameManager::cTableServices::GetCharacterId(const cGameActor* actor) {
    const cNPCItem* character = actor != nullptr ? actor->GetCharacterDefinition() : nullptr;
    return character != nullptr ? character->mFullName : 0;
}

// Without a tracker each flag reads as not set.
bool cPokerGameManager::cTableServices::GetPokerFlag(int32_t flag) {
    const cPlayerDataTracker* tracker = Tracker();
    return tracker != nullptr && tracker->GetPokerFlag(flag);
}

// One opponent at any stage other than the last makes the answer false, and so does a missing
// tracker: four at the last stage and one a stage earlier is still false.
bool cPokerGameManager::cTableServices::AreAllStripOpponentsBeaten() {
    const cPlayerDataTracker* tracker = Tracker();
    if (tracker == nullptr) return false;
    for (int32_t stage : tracker->mPokerOpponentValues)
        if (stage != tPokerSeat::LAST_STRIP_STAGE) return false;
    return true;
}

// The front end receives the name's hash, not its text; a null name sends nothing.
void cPokerGameManager::cTableServices::SendFrontEndEvent(const char* name) {
    if (name != nullptr) cFEManager::SendEvent({cFEManager::EVENT_KIND_CUSTOM_ACTION, HashName(name), 0, 0});
}

// The table goes along with the event, so this has to run while the manager still holds its table
// handle, that is before ForgetTable.
void cPokerGameManager::cTableServices::SendMissionEvent(const char* name) {
    cScene* scene = mManager.GetScene();
    cAIManager* ai = scene != nullptr ? scene->GetAIManager() : nullptr;
    cMissionManager* missions = ai != nullptr ? ai->GetMissionManager() : nullptr;
    // Logged before the mission manager is tested, so the line alone does not prove that a mission
    // received the event.
    dbLog("[Poker] Mission event %s offered\n", name);
    if (missions != nullptr) missions->SendEventToMissions(HashName(name), mManager.GetTable());
}

// Returns the first part in ORDER that is not at its default. With part 2 already default and part
// 1 still worn, the answer is 1. Nothing is changed here, so the same part comes back until the
// clothing manager reports it as default. NONE_LEFT also covers a null actor, an NPC and a missing
// clothing manager, and UpdatePlayerOutfit ignores that value.
int32_t cPokerGameManager::NextPlayerStripPart(const cGameActor* actor) const {
    constexpr int32_t ORDER[] = {2, 1, 6, 0, 4, 3, 5};
    constexpr int32_t NONE_LEFT = 13;
    const cClothingManager* clothing = ClothingOf(GetScene());
    if (actor == nullptr || !actor->IsPlayer() || clothing == nullptr) return NONE_LEFT;
    for (int32_t part : ORDER)
        if (!clothing->IsPartDefault(actor->GetPlayerIndex(), part)) return part;
    return NONE_LEFT;
}

// The event goes out only when both the flag and a name are set, but the state is cleared either
// way, so a second call sends nothing.
void cPokerGameManager::SendPendingMissionEvent() {
    if (mSendMissionEventOnLeave && mPendingMissionEvent != nullptr) mTableServices.SendMissionEvent(mPendingMissionEvent);
    mPendingMissionEvent = nullptr;
    mSendMissionEventOnLeave = false;
    mPlayerWon = false;
}

// Handles the front request only, so Update presents at most one request per frame and later ones
// wait their turn.
void cPokerGameManager::PresentSeatAnimation() {
    const tPokerSeatAnimation& request = mTableGame.GetAnimationRequest(0);
    if (request.IsFree()) return;
    // Only the host announces the request; another machine just plays the one in its own table
    // game.
    if (IsHostOrOffline()) {
        tPokerAnnouncement announcement;
        announcement.mKind = 17;
        announcement.mAnimation = request;
        mTableServices.Announce(announcement);
    }
    dbLog("[Poker] Seat %d plays reaction %d in state %d, camera %d\n", request.mSeat, request.mReaction,
          request.mAnimationState, mTableGame.GetCameraStep());
    PlaySeatAnimation(request.mSeat, request.mAnimationState, request.mReaction);
    // A request can pair two seats. The second one plays in the same call, so that both start
    // together.
    if (request.mSecondAnimation != tPokerSeatAnimation::NO_ANIMATION)
        PlaySeatAnimation(request.mSecondSeat, request.mSecondAnimation, request.mSecondReaction);
    // The pop comes last because request is a reference and may point into the entry being
    // removed; every use of it has to stay above this line.
    mTableGame.PopAnimation();
}

// Asks a seated NPC for an animation by filling its poker status first and then requesting the
// state on its main controller. An empty seat or NO_ANIMATION leaves everything as it was.
void cPokerGameManager::PlaySeatAnimation(int32_t seat, int32_t state, int32_t reaction) {
    cGameActor* actor = mTableGame.GetSeatActor(seat);
    if (actor == nullptr || state == tPokerSeatAnimation::NO_ANIMATION) return;
    // A player's seated animations are its table logic's, which plays the reactions its seat picks.
    if (actor->IsPlayer()) return;
    cHumanStatusInfo::tPokerSeatStatus& status = actor->GetStatusInfo().mPokerSeat;
    status.mReactionState = reaction;
    // The NPC's poker logic plays the state as the reaction asked for, and brings the table idle back.
    status.mSeatAnimation = state;
    status.mSeatState = 1;
    actor->RequestAnimState(state, cGameActor::MAIN_ANIM_CONTROLLER);
    dbLog("[Poker] Seat %d's %s asked for state %d with reaction %d\n", seat, mTableGame.GetSeatModelName(seat),
          actor->GetDesiredAnimState(cGameActor::MAIN_ANIM_CONTROLLER), reaction);
}

bool cPokerGameManager::cTableServices::IsHost() { return IsHostOrOffline(); }

// Gives -1 for an unknown hash. GetCharacterName accepts that value and answers null, so the two
// can be chained without a test in between.
int32_t cPokerGameManager::cTableServices::FindCharacterName(uint32_t nameHash) {
    return FindCharacterIndexByHash(GetCharacterNameTable(), nameHash);
}

// The place is checked against both ends of the table, so -1 and a place past the last name give
// null.
const char* cPokerGameManager::cTableServices::GetCharacterName(int32_t place) {
    const tCharacterNameTable& names = GetCharacterNameTable();
    return place >= 0 && place < names.mCount ? names.mNames[place] : nullptr;
}

// Time reads as 0 while there is no scene.
float cPokerGameManager::cTableServices::GetSceneTime() {
    const cScene* scene = mManager.GetScene();
    return scene != nullptr ? scene->GetElapsedSeconds() : 0.0f;
}

// Turns the table game's announcement into the broadcast event of the same kind and sends it
// through the scene's broadcast manager. A kind without a case returns at once and sends nothing,
// so a new kind needs its own case here before it can reach other machines.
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
            // The event has its own card type, so the cards are converted one at a time; mCards
            // must hold NUM_DEAL_CARDS valid entries for this kind.
            cPokerActionBroadcastEvent::tCard cards[cPokerActionBroadcastEvent::NUM_DEAL_CARDS];
            for (int32_t card = 0; card < cPokerActionBroadcastEvent::NUM_DEAL_CARDS; ++card)
                cards[card] = Announced(announcement.mCards[card]);
            event.SetDealCards(cards);
            break;
        }
        case 13: {
            // The flop reads the first NUM_FLOP_CARDS entries of the same mCards array. The turn
            // and the river each read only entry 0.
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
            // The order of the words is the event's layout and must match its reader: camera kind,
            // state, seat, reaction, the flag as 1 or 0, and a last word of 0. The request's
            // second seat and animation are not part of the record.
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
            // The card pair carries the player's move here: word 0 is the action and word 1 the
            // amount. A call of 50 travels as POKER_ACTION_CALL and 50.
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

// Fills the seat's player record for a person. Clearing mComputer matters later:
// DecideForLocalPlayer acts only for such a record, and RunStripEvents strips an NPC only when its
// record is a computer's. Null comes back when the seat has no record.
cPokerPlayer* cPokerGameManager::SetUpHumanPlayer(int32_t seat, int32_t dealBias, const char* name) {
    cPokerPlayer* player = GetPokerPlayer(seat);
    if (player == nullptr) return nullptr;
    player->SetName(name);
    player->mDealBias = dealBias;
    player->mComputer = false;
    WritePokerReactions(player->mReactions, mTableGame.GetTableKind());
    return player;
}

// Fills the seat's player record for an opponent the game plays. A null character still gives a
// usable computer player, just one without reactions.
cPokerPlayer* cPokerGameManager::SetUpOpponentPlayer(int32_t seat, const char* name, const cNPCItem* character) {
    cPokerPlayer* player = GetPokerPlayer(seat);
    if (player == nullptr) return nullptr;
    player->SetName(name);
    player->mDealBias = cPokerPlayer::DEFAULT_DEAL_BIAS;
    player->mComputer = true;
    // All reactions are cleared first, so a record used for an earlier character keeps none of
    // that character's reactions.
    for (int32_t& reaction : player->mReactions) reaction = cPokerPlayer::NO_REACTION;
    if (character == nullptr) return player;
    // Only a strip table takes the full range. On any other table the copy stops before
    // FIRST_STRIP_REACTION, and the strip reactions stay at NO_REACTION.
    const int32_t types = mTableGame.GetTableKind() == cPokerGame::TABLE_STRIP ? cPokerPlayer::NUM_REACTIONS
                                                                                : cPokerPlayer::FIRST_STRIP_REACTION;
    // An id the player record does not take (0 for a reaction the definition leaves out) stays none.
    for (int32_t type = 0; type < types && type < cNPCItem::NUM_POKER_ANIMS; ++type)
        player->SetReaction(type, character->mPokerAnimTypes[type]);
    return player;
}

// Records the player and the table on the host and tells every machine which table was entered and
// in which mode. Any argument that does not fit, or a machine that is not the host, leaves the
// manager's state as it was.
void cPokerGameManager::OpenTable(cGameActor* player, cDynamicProp* table) {
    if (!IsHostOrOffline() || player == nullptr || table == nullptr) return;
    cDynamicPropExtension* extension = table->GetExtension();
    // A dynamic prop need not be a poker table; one without that extension is turned away before
    // any handle is stored.
    const cPokerTable* poker = extension != nullptr ? extension->AsPokerTable() : nullptr;
    if (poker == nullptr) return;
    mPlayer = tActorHandle::Of(player);
    mTable = tPropHandle::Of(table);
    // Set ahead of the broadcast, which keeps OpenSeatedTable from opening the same table again in
    // the next frame.
    mTableOpened = true;
    // Every kind other than KIND_STRIP plays as high roller.
    const int32_t mode =
        poker->GetTableKind() == cPokerTable::KIND_STRIP ? tPokerGame::MODE_STRIP : tPokerGame::MODE_HIGH_ROLLER;
    cPokerActionBroadcastEvent event;
    event.SetEnterTable(table, mode);
    cBroadcastManager* broadcasts = BroadcastsOf(GetScene());
    if (broadcasts == nullptr) return;
    dbLog("[Poker] Table %s opened in mode %d\n", table->GetName() != nullptr ? table->GetName() : "", mode);
    broadcasts->Broadcast(event, "pokergamemanager", __LINE__);
}

// Runs in each Update and does its work once per table: mTableOpened shuts it off until
// ForgetTable clears it.
void cPokerGameManager::OpenSeatedTable() {
    if (mTableOpened || !mTableStart || !IsHostOrOffline()) return;
    cScene* scene = GetScene();
    cGameActor* local = scene != nullptr ? scene->GetPlayer(scene->GetLocalUserPlayer()) : nullptr;
    if (local == nullptr) return;
    // The table records itself as the player's seat when the player sits down at it.
    cProp* seat = reinterpret_cast<cProp*>(local->GetStatusInfo().mSeat);
    // A player who has no seat yet, or whose seat is not a dynamic prop, gives null. OpenTable
    // ignores null and leaves mTableOpened unset, so the next frame tries again.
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
    // Marked before the set-up runs, so a set-up that reports failure is not repeated each frame.
    // ForgetTable clears the mark for the next table.
    mTableSetUp = true;
    const bool ready = RunPokerTableSetUp(*environment, false);
    dbLog("[Poker] Table set up: %d, %d seats\n", ready ? 1 : 0, mTableGame.GetSeatCount());
}

// Advances the table by one frame. The services are set first because the table game works through
// them, and opening comes before setting up. The game is then updated ahead of its presentation,
// so a request it raises can be shown in the same frame. The countdowns and the win percentages
// also run while no table is active.
void cPokerGameManager::Update(float /*elapsed*/) {
    mTableGame.SetServices(&mTableServices);
    OpenSeatedTable();
    SetUpOpenTable();
    if (IsActive()) {
        // The host starts once everyone is seated; another machine takes up a start announced
        // before it was.
        if (mTableGame.AllSeated() && (IsHostOrOffline() || mPendingStart >= 0)) {
            // An announced start of 2 begins with StartHand(2); a host with nothing pending begins
            // with StartHand(0). The value goes back to -1 afterwards so that it is used only
            // once.
            mTableGame.StartHand(mPendingStart >= 0 ? mPendingStart : 0);
            mPendingStart = -1;
            // Only the first hand at a table starts the presentation; ForgetTable clears the mark.
            if (!mPresentationStarted) StartPresentation();
        }
        // The poker table screen clears this once it has shown the opponent's decision; until it
        // exists a decision counts as shown by the next frame.
        mActionPending = false;  // stands in until the poker table screen (menus)
        mTableGame.Update();
        // Strip events are read from the animations the actors have now, before
        // PresentSeatAnimation may ask those actors for another state.
        RunStripEvents();
        PresentSeatAnimation();
        DecideForLocalPlayer();
    }
    // The countdowns count calls of Update, not seconds, and stop at 0.
    for (int32_t& countdown : mCountdowns)
        if (countdown > 0) --countdown;
    DriveWinPercentages();
}

cPokerGameManager::~cPokerGameManager() { UnloadPokerAnimations(); }

// Brings the manager back to the state of having no table. The animation bank's loaded mark is
// left alone, so a bank that is still in can be unloaded later.
void cPokerGameManager::Init() {
    mTableGame.Reset();
    for (cPokerPlayer& player : mPlayers) player = cPokerPlayer();
    mGame = tPokerGame();
    ForgetTable();
    mPartner.Clear();
    for (tActorHandle& npc : mSeatedNpcs) npc.Clear();
    ForgetTableProps();
    for (int32_t& countdown : mCountdowns) countdown = 0;
    mPendingMissionEvent = nullptr;
    mSendMissionEventOnLeave = false;
    mPlayerWon = false;
    mWaitingOnHost = false;
    // The marker for no start is -1 because 0 is a real start value: Update tests for >= 0.
    mPendingStart = -1;
    mActionPending = false;
    mClosePending = false;
    mReactionCount = 0;
    mNextReactionTime = -1.0f;
    mLastPresentedSeat = -1;
    mFollowedSeat = -1;
    // No count of placed actors equals -1, so the next PlaceSeatActors writes its log line even
    // when it places nobody.
    mLastPlacedCount = -1;
    mOutfitUnlock = false;
    mSeatLeft = false;
}

// Drops the handles, stored positions and hand records of one table. Only the manager's own
// references go; no prop is destroyed here.
void cPokerGameManager::ForgetTableProps() {
    for (tPropHandle& prop : mSeatProps) prop.Clear();
    for (auto& hands : mHandProps)
        for (tPropHandle& prop : hands) prop.Clear();
    for (auto& stacks : mChipProps)
        for (auto& positions : stacks)
            for (tPropHandle& prop : positions) prop.Clear();
    for (auto& players : mPlayerProps)
        for (tPropHandle& prop : players) prop.Clear();
    mTableProp.Clear();
    // The next table's screen stores its own positions.
    for (auto& stacks : mChipPropPositions)
        for (auto& positions : stacks)
            for (COORD3& position : positions) position = COORD3(0.0f, 0.0f, 0.0f);
    for (auto& players : mPlayerPropPositions)
        for (COORD3& position : players) position = COORD3(0.0f, 0.0f, 0.0f);
    for (COORD3& position : mCardPositions) position = COORD3(0.0f, 0.0f, 0.0f);
    for (tHandRecord& record : mHandRecords) record = tHandRecord();
}

// Drops the table and player handles and clears the once-per-table marks, without which the next
// table would be neither opened nor set up. Whatever still needs the player or the table has to
// run before it.
void cPokerGameManager::ForgetTable() {
    mTable.Clear();
    mPlayer.Clear();
    mTableStart = false;
    mTableOpened = false;
    mTableSetUp = false;
    mPresentationStarted = false;
    // The time scale is set program-wide, so a speed set at the table would otherwise go on in the
    // world after it.
    cTimeManager::SetTimeScale(cTimeManager::DEFAULT_TIME_SCALE);
}

// Places the actors for the first time and puts the camera step at -1. Update calls it right after
// the first StartHand, when the table's seats are filled.
void cPokerGameManager::StartPresentation() {
    mPresentationStarted = true;
    PlaceSeatActors();
    mTableGame.SetCameraStep(-1);
}

void cPokerGameManager::OnLevelTransitionFinishing() {
    // Leaving only while the poker animations are in, as the leave action does.
    if (!mBankLoaded) return;
    cScene* scene = GetScene();
    cAIManager* ai = scene != nullptr ? scene->GetAIManager() : nullptr;
    cGameActor* player = GetPlayer();
    // The exit sound and the notice to the AI manager come first because both are given the
    // player, whose handle ForgetTable clears below.
    if (ai != nullptr) {
        ai->GetHandlerServices().PostAudioMessage(
            mGame.mGameMode == tPokerGame::MODE_STRIP ? "StripPokerExit" : "HighRollerPokerExit", player, false, 0);
        if (player != nullptr) ai->OnPokerTableLeft(player, reinterpret_cast<cProp*>(player->GetStatusInfo().mSeat));
    }
    // EXIT_UNLOAD drops the animation bank but does not release the seats, restore the world, send
    // the pending mission event or give the outfit; only EXIT_RESTORE does those. It must precede
    // ForgetTable because ExitPoker still asks for the player.
    ExitPoker(EXIT_UNLOAD);
    ForgetTable();
}

// Empties each place the leaving player holds. Both the seat's own actor and its second one are
// looked at, and the search goes on after a match.
void cPokerGameManager::OnNotify214(int32_t player) {
    for (int32_t seat = 0; seat < NUM_SEATS; ++seat) {
        for (const bool second : {false, true}) {
            cGameActor* actor = second ? mTableGame.GetSeatOpponent(seat) : mTableGame.GetSeatActor(seat);
            if (actor == nullptr || !actor->IsPlayer() || actor->GetPlayerIndex() != player) continue;
            mSeatLeft = true;
            // Passing null clears just the table game's entry for that place; the actor's own
            // poker status and collision mask are not touched.
            SeatActor(nullptr, seat, second, true);
            dbLog("[Poker] Player %d left: seat %d emptied\n", player, seat);
        }
    }
}

// Prefers the scene's environment manager and falls back on the one remembered in the table
// handle, so the result can still be null when neither exists.
cEnvironmentManager* cPokerGameManager::Environment() const {
    cScene* scene = GetScene();
    cAIManager* ai = scene != nullptr ? scene->GetAIManager() : nullptr;
    cEnvironmentManager* environment = ai != nullptr ? ai->GetEnvironmentManager() : nullptr;
    return environment != nullptr ? environment : mTable.mManager;
}

// Makes the move for the local player when the table waits on that player's seat: a check if
// allowed, else a call, else all in. A seat held by another actor or by a computer player is left
// alone.
void cPokerGameManager::DecideForLocalPlayer() {
    cPokerGame& game = mTableGame;
    cGameActor* local = GetPlayer();
    if (!game.IsWaitingForDecision() || local == nullptr) return;
    tPokerSeat* seat = game.GetSeat(game.mSeatToAct);
    if (seat == nullptr || game.GetSeatActor(game.mSeatToAct) != local || seat->mPlayer == nullptr ||
        seat->mPlayer->mComputer)
        return;
    // A move already chosen but not yet taken up by the game must not be overwritten.
    if (seat->mPlayer->mPendingAction != POKER_ACTION_NONE) return;
    const tPokerSeatOptions options = GetSeatOptions(game);
    tPokerAnnouncement decision;
    decision.mKind = 16;
    decision.mSeat = game.mSeatToAct;
    if (options.mCheck) {
        decision.mAction = POKER_ACTION_CHECK;
    } else if (options.mCall) {
        decision.mAction = POKER_ACTION_CALL;
        // Only the difference is paid: with a current bet of 200 and 50 already put in this round,
        // the call costs 150.
        decision.mAmount = game.mCurrentBet - seat->mRoundBet;
    } else {
        decision.mAction = POKER_ACTION_ALL_IN;
        decision.mAmount = seat->mChips;
    }
    seat->mPlayer->SetAction(decision.mAction, decision.mAmount);
    // The wait is cleared once the move is stored; otherwise the next frame could decide for the
    // same turn again.
    game.ClearWaitingForDecision();
    mTableServices.Announce(decision);
}

// Runs the estimate while it is requested or in progress, one call of UpdateWinPercentages per
// frame. The shares are broadcast only when that call reports true, so a partial result is never
// sent.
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

namespace {

// The survivors' table lists Cora, TrixieLynn, Kristin, Woodrow and Jack; the tracker keeps Cora,
// Woodrow, Kristin, TrixieLynn and Jack.
int32_t TrackerIndexOf(const tStripSurvivor& survivor) {
    // Indexed by the survivors' table, giving the tracker's place: TrixieLynn is entry 1 there and
    // 3 in the tracker, Woodrow is 3 there and 1 in the tracker. A change to either order must be
    // made here too.
    constexpr int32_t TRACKER_INDEX[NUM_STRIP_SURVIVORS] = {0, 3, 2, 1, 4};
    // The place comes from pointer subtraction, so the reference must be to an element of
    // STRIP_SURVIVORS itself; a copy of one would give a meaningless index.
    return TRACKER_INDEX[&survivor - STRIP_SURVIVORS];
}

}  // namespace

// Any name the survivor goes by works, including the model name of a strip stage. Others get
// NOT_A_STRIP_OPPONENT, which callers must tell apart from a stage.
int32_t cPlayerDataTracker::GetPokerOpponentValue(const char* characterName) const {
    const tStripSurvivor* survivor = FindStripSurvivor(characterName);
    if (survivor == nullptr) return NOT_A_STRIP_OPPONENT;
    return mPokerOpponentValues[TrackerIndexOf(*survivor)];
}

// A hash that belongs to no strip survivor changes nothing.
void cPlayerDataTracker::SetPokerOpponentValue(uint32_t characterNameHash, int32_t stage) {
    if (const tStripSurvivor* survivor = FindStripSurvivorByHash(characterNameHash))
        mPokerOpponentValues[TrackerIndexOf(*survivor)] = stage;
}

// Adds the spot's offset to the table's position. The index NUM_SEATS selects the single spot,
// used when seated is false or the seat is out of range. The table's own rotation does not enter,
// and without a table the offset counts from the origin.
COORD3 cPokerGameManager::GetSeatPosition(int32_t seat, bool seated) const {
    const cDynamicProp* prop = GetTable();
    const COORD3 table = PositionOf(prop);
    const COORD3 offset = GetSeatSpotOffset(seated && InRange(seat, NUM_SEATS) ? seat : NUM_SEATS);
    return COORD3(table.x + offset.x, table.y + offset.y, table.z + offset.z);
}

COORD3 cPokerGameManager::PositionOf(const cDynamicProp* prop) {
    return prop != nullptr && prop->mTransform != nullptr ? prop->mTransform->mPosition : COORD3(0.0f, 0.0f, 0.0f);
}

// Chooses between seat and single spot by the same test as GetSeatPosition, so a position and a
// heading asked for with the same arguments belong together.
float cPokerGameManager::GetSeatHeading(int32_t seat, bool seated) {
    return seated && InRange(seat, NUM_SEATS) ? SEAT_PLACEMENTS[seat].mHeading : SINGLE_SPOT.mHeading;
}

// Sets all physics objects active, so that resting ones take part again after the actors and their
// collision masks have changed.
void cPokerGameManager::WakeWorld() {
    cScene* scene = GetScene();
    cWorldPhysics* world = scene != nullptr ? scene->GetWorldPhysics() : nullptr;
    if (world != nullptr) world->SetAllObjectsActive();
}

// With toggle the filter's bits are flipped, otherwise the mask is replaced. Flipping 0011 in 0110
// gives 0101, and flipping again gives back 0110, so a toggle must not be repeated by accident.
// The proxy's filter update has to follow the new mask.
void cPokerGameManager::SetActorFilter(cGameActor* actor, uint32_t filter, bool toggle) {
    if (actor == nullptr || actor->mProxy == nullptr) return;
    actor->mProxy->mMask = toggle ? actor->mProxy->mMask ^ filter : filter;
    actor->UpdateProxyCollisionFilter();
}

// Puts an actor into one of a seat's two places: its own actor, or with attach the second one,
// which waits at the single spot. A null actor empties the chosen place. The seated argument picks
// where the actor stands, independently of the place. False means the request was refused and
// nothing changed.
bool cPokerGameManager::SeatActor(cGameActor* actor, int32_t seat, bool attach, bool seated) {
    if (!InRange(seat, NUM_SEATS)) return false;
    if (actor == nullptr) {
        if (attach)
            mTableGame.SetSeatOpponent(seat, nullptr);
        else
            mTableGame.SetSeatActor(seat, nullptr);
        return true;
    }
    const cNPCItem* character = actor->GetCharacterDefinition();
    // An attached actor must be a defined character, so a player character without a definition
    // cannot take the second place.
    if (attach && character == nullptr) return false;
    // The seat's own place has to be emptied before another actor can take it, which is why
    // StripNextPart first seats null. The second place has no such test and is simply replaced.
    if (!attach && mTableGame.GetSeatActor(seat) != nullptr) {
        dbLog("[Poker] Seat %d already holds an actor: another refused\n", seat);
        return false;
    }
    cHumanStatusInfo::tPokerSeatStatus& status = actor->GetStatusInfo().mPokerSeat;
    status.mAttached = attach;
    status.mTable = reinterpret_cast<cSceneObject*>(GetTable());
    if (character != nullptr) mTableGame.SetSeatModelName(seat, character->GetName());
    // Each seating flips these bits once more, so an actor moved from the second place to the seat
    // has them flipped twice. PlaceSeatActors later sets a fixed mask on the seat's own actor.
    SetActorFilter(actor, SEATED_FILTER_TOGGLE, true);
    WakeWorld();
    actor->SetAnimFrame(GetSeatPosition(seat, seated), GetSeatHeading(seat, seated));
    if (attach) {
        mTableGame.SetSeatOpponent(seat, actor);
        return true;
    }
    mTableGame.SetSeatActor(seat, actor);
    mTableGame.SetSizeOffset(seat, character != nullptr ? character->mPokerCharacterSizeOffset : 0.0f);
    // Only a defined character gets an opponent's record here; a player character keeps the record
    // that SetUpHumanPlayer filled.
    if (seated && character != nullptr) SetUpOpponentPlayer(seat, character->GetName(), character);
    return true;
}

// Moves the seats' actors to their spots and sets how far each is shown. All players and NPCs are
// first set to weight 0, then the seated ones get theirs, so somebody who has left the table does
// not stay shown.
void cPokerGameManager::PlaceSeatActors() {
    if (!IsActive()) return;
    cScene* scene = GetScene();
    // Nothing shows the table's presentation until it is placed again: neither a player nor any NPC.
    for (int32_t player = 0; scene != nullptr && player < NUM_PLAYERS; ++player)
        if (cGameActor* actor = scene->GetPlayer(player)) actor->GetStatusInfo().mPokerSeat.mPresentationWeight = 0.0f;
    if (const cActorManager* actors = scene != nullptr ? scene->GetActorManager() : nullptr)
        for (int32_t slot = 0; slot < NUM_NPC_SLOTS; ++slot)
            if (cGameActor* npc = actors->GetNPC(slot)) npc->GetStatusInfo().mPokerSeat.mPresentationWeight = 0.0f;
    const tPokerSeatAnimation& request = mTableGame.GetAnimationRequest(0);
    int32_t presented = -1;
    // The host takes the presented seat from the front request, and only when that request is
    // flagged. Another machine uses the seat it was told to follow. In both cases -1 means that
    // nobody is presented.
    if (IsHostOrOffline())
        presented = !request.IsFree() && request.mFlag ? request.mSeat : -1;
    else
        presented = mFollowedSeat;
    const bool strip = mTableGame.GetTableKind() == cPokerGame::TABLE_STRIP;
    int32_t placed = 0;
    for (int32_t seat = 0; seat < NUM_SEATS && seat < mTableGame.GetSeatCount(); ++seat) {
        cGameActor* actor = mTableGame.GetSeatActor(seat);
        // An actor without a physics proxy is passed over and not counted, and so is its seat's
        // second actor.
        if (actor == nullptr || actor->mProxy == nullptr) continue;
        cGameActor* second = mTableGame.GetSeatOpponent(seat);
        SetActorFilter(actor, PLACED_FILTER, false);
        if (second != nullptr) second->UpdateProxyCollisionFilter();
        cHumanStatusInfo::tPokerSeatStatus& status = actor->GetStatusInfo().mPokerSeat;
        // The presented actor stands at the single spot instead of its chair and goes to weight 0
        // once its animation state is 536.
        if (seat == presented) {
            actor->SetAnimFrame(GetSeatPosition(seat, false), GetSeatHeading(seat, false));
            const bool ending = actor->GetCurrentAnimState(cGameActor::MAIN_ANIM_CONTROLLER) == 536;
            status.mPresentationWeight = ending ? 0.0f : 1.0f;
            mLastPresentedSeat = seat;
        } else {
            COORD3 position = GetSeatPosition(seat, true);
            // The size offset fits characters of different height to the chair, so it applies only
            // to the seated position and not to the single spot.
            position.y += mTableGame.GetSizeOffset(seat);
            actor->SetAnimFrame(position, GetSeatHeading(seat, true));
            // On a strip table a seated actor is hidden at its last stage, and also while another
            // seat is presented: with seat 2 presented, seats 0 and 1 get weight 0. On other
            // tables the seated actors stay visible throughout.
            const bool hidden = strip && (mTableGame.GetStripStage(seat) == tPokerSeat::LAST_STRIP_STAGE ||
                                          (!request.IsFree() && presented >= 0));
            status.mPresentationWeight = hidden ? 0.0f : 1.0f;
        }
        // The second actor waits at the same single spot where the seat is presented, so it stays
        // at weight 0 to avoid showing two models at once.
        if (second != nullptr) {
            second->SetAnimFrame(GetSeatPosition(seat, false), GetSeatHeading(seat, false));
            second->GetStatusInfo().mPokerSeat.mPresentationWeight = 0.0f;
        }
        ++placed;
    }
    for (int32_t seat = 0; seat < NUM_SEATS; ++seat) {
        cDynamicProp* prop = mSeatProps[seat].Get();
        if (prop == nullptr) continue;
        // Seat props follow the table game's seat points, raised by a fixed height; a seat without
        // a prop is skipped.
        COORD3 position = mTableGame.mSeatPoints[seat];
        position.y += SEAT_PROP_RAISE;
        prop->SetPosition(position);
    }
    // Written only when the count changes, since repeated placements would otherwise fill the log.
    if (placed != mLastPlacedCount) dbLog("[Poker] %d seat actors placed, seat %d presented\n", placed, presented);
    mLastPlacedCount = placed;
}

// Clears the actor's ties to the table. Players also get their collision mask and seat state back.
// An NPC is made active again only when services are given; with null its activity stays as it is.
void cPokerGameManager::ReleaseSeatActor(cGameActor* actor, cPokerTableServices* services) {
    if (actor == nullptr) return;
    cHumanStatusInfo::tPokerSeatStatus& status = actor->GetStatusInfo().mPokerSeat;
    status.mAttached = false;
    status.mTable = nullptr;
    status.mPresentationWeight = 0.0f;
    // A player character leaves its poker state; the NPCs go back to the world as they are.
    if (actor->IsPlayer()) {
        SetActorFilter(actor, RELEASED_SEAT_FILTER, false);
        status.mSeatState = 0;
        status.mSeatAnimation = cHumanStatusInfo::tPokerSeatStatus::NO_ANIMATION;
        status.mWaiting = false;
    } else if (services != nullptr) {
        // The set-up held the NPC's own logics back while it sat at the table.
        services->SetNpcActive(actor, true);
    }
}

void cPokerGameManager::ExitPoker(int32_t mode) {
    // Cleared for every mode, even one that does nothing further.
    gPokerTableInUse = false;
    if (mode != EXIT_RESTORE && mode != EXIT_UNLOAD) return;
    if (mode == EXIT_UNLOAD) UnloadPokerAnimations();
    if (mode == EXIT_RESTORE) {
        cEnvironmentManager* environment = Environment();
        // The services exist only when an environment manager does, and they must outlive the
        // release loop, which uses them through a pointer. Without them the seats are still
        // emptied.
        std::optional<cPokerTableServices> services;
        if (environment != nullptr) {
            services.emplace(*environment);
            RestorePokerWorld(*services, mGame.mGameMode);
        }
        cPokerTableServices* release = services.has_value() ? &*services : nullptr;
        for (int32_t seat = 0; seat < NUM_SEATS; ++seat) {
            // Both actors are released while the table game still names them; clearing the seats
            // first would leave nothing to release.
            ReleaseSeatActor(mTableGame.GetSeatActor(seat), release);
            ReleaseSeatActor(mTableGame.GetSeatOpponent(seat), release);
            mTableGame.SetSeatActor(seat, nullptr);
            mTableGame.SetSeatOpponent(seat, nullptr);
            mSeatedNpcs[seat].Clear();
        }
        // Sent while the table handle is still held, because the mission event carries the table.
        SendPendingMissionEvent();
        GiveUnlockedOutfit();
    }
    // The seats' props, the presentation and the camera's hold on the table go.
    ForgetTableProps();
    mLastPresentedSeat = -1;
    mFollowedSeat = -1;
    mLastPlacedCount = -1;
    // The gameplay camera's release of its modifiers, its cut and its target override are the camera
    // logic evaluator's.
    ReleaseCameraHold();
    // Replaces the mask ReleaseSeatActor may have given the player just before, so this filter is
    // the one that lasts.
    SetActorFilter(GetPlayer(), RELEASED_PLAYER_FILTER, false);
    WakeWorld();
    // The reset follows the seat loop, which reads the actors from the table game.
    mTableGame.Reset();
    dbLog("[Poker] Left the table in mode %d: the world restored\n", mode);
}

// Gives the camera back from the table. The previous pivot is zeroed together with the snap, so
// the first gameplay view does not start from the table's pivot. The target override is cleared
// even when there is no camera director.
void cPokerGameManager::ReleaseCameraHold() {
    cScene* scene = GetScene();
    cCameraDirector* director = scene != nullptr ? scene->GetCameraDirector() : nullptr;
    if (cCameraLogicEvaluator* evaluator = director != nullptr ? director->GetEvaluator() : nullptr) {
        evaluator->ReleaseModifiers();
        evaluator->mSnap = true;
        evaluator->GetState().mPreviousPivot = COORD3(0.0f, 0.0f, 0.0f);
    }
    SetCameraTargetOverride(nullptr);
    if (director != nullptr) director->SetTargetProp(nullptr);
}

// Returns true on every path, also when the bank could not be loaded; mBankLoaded is what tells
// whether the bank is in.
bool cPokerGameManager::LoadPokerAnimations() {
    cAssetManager* assets = cAssetManager::Instance();
    if (mBankLoaded || assets == nullptr) return true;
    // The bank is one of the survivor group's, where the default bank's animations stay its base.
    constexpr int32_t GROUP = cAnimBankManager::SURVIVOR_GROUP;
    // A slot of 0 or more means the bank is already in the group, and the load below is then
    // skipped.
    int32_t slot = assets->FindBank(GROUP, POKER_BANK_PATH);
    // The bank is taken whole, outside the heaps' budget checks.
    const bool checks = cMemoryNanny::IsEnabled();
    cMemoryNanny::SetEnabled(false);
    const bool loaded = slot >= 0 || assets->Load(POKER_BANK_PATH, GROUP, 0, 0,
                                                  assets->GetAnimHeap(cAssetManager::ANIM_HEAP_SURVIVOR), &slot,
                                                  nullptr, 0, nullptr);
    // Puts back the setting found above rather than simply turning the checks on, and does so
    // after a failed load too.
    cMemoryNanny::SetEnabled(checks);
    if (!loaded) {
        dbLog("[Poker] Animation bank %s cannot be loaded\n", POKER_BANK_PATH);
        return true;
    }
    mBankLoaded = true;
    dbLog("[Poker] Animation bank %s loaded in slot %d\n", POKER_BANK_PATH, slot);
    return true;
}

// Does nothing unless the poker bank is in, so the destructor can call it after ExitPoker has
// already unloaded. The mark is cleared first; the default bank is loaded again only if its group
// no longer holds it.
void cPokerGameManager::UnloadPokerAnimations() {
    cAssetManager* assets = cAssetManager::Instance();
    if (!mBankLoaded || assets == nullptr) return;
    mBankLoaded = false;
    assets->UnloadBankByName(POKER_BANK_PATH);
    // Back to the default bank alone.
    if (assets->FindBank(cAssetManager::BANK_GROUP_DEFAULT, DEFAULT_BANK_PATH) < 0)
        assets->Load(DEFAULT_BANK_PATH, cAssetManager::BANK_GROUP_DEFAULT, 0, 0,
                     assets->GetAnimHeap(cAssetManager::ANIM_HEAP_DEFAULT), nullptr, nullptr, 0, nullptr);
    dbLog("[Poker] Animation bank %s unloaded\n", POKER_BANK_PATH);
}

// Moves a seat on to its next strip stage. The current actor is removed, the waiting one takes the
// chair, and the model of the stage after that is spawned to wait in turn. Each change is
// broadcast as well as made here. Nothing happens off a strip table or once the last stage is
// reached.
void cPokerGameManager::StripNextPart(int32_t seat) {
    cPokerGame& game = mTableGame;
    if (game.GetTableKind() != cPokerGame::TABLE_STRIP || !InRange(seat, NUM_SEATS)) return;
    const int32_t stage = game.GetStripStage(seat);
    if (stage < 0 || stage >= tPokerSeat::LAST_STRIP_STAGE) return;
    // Stages without a model are skipped. From stage 1 with no model for stage 2, next becomes 3;
    // with a model for stage 4, after becomes 4. With no model left at all the method ends before
    // announcing anything.
    int32_t next = stage + 1;
    while (next <= tPokerSeat::LAST_STRIP_STAGE && game.GetStripStageModel(seat, next) == nullptr) ++next;
    if (next > tPokerSeat::LAST_STRIP_STAGE) return;
    int32_t after = next + 1;
    while (after <= tPokerSeat::LAST_STRIP_STAGE && game.GetStripStageModel(seat, after) == nullptr) ++after;
    cBroadcastManager* broadcasts = BroadcastsOf(GetScene());
    const cNPCItem* character = game.GetSeatActor(seat) != nullptr ? game.GetSeatActor(seat)->GetCharacterDefinition()
                                                                    : nullptr;
    cPokerActionBroadcastEvent announce;
    // The proxy is announced with the name of the character seated now, so this has to come before
    // the seat is emptied.
    announce.SetStripProxy(seat, HashName(character != nullptr ? character->GetName() : ""), next);
    if (broadcasts != nullptr) broadcasts->Broadcast(announce, "pokergamemanager", __LINE__);
    dbLog("[Poker] Seat %d strips to stage %d\n", seat, next);
    // The seat's actor goes; the model of the next stage, waiting at the single spot, takes its place.
    cGameActor* current = game.GetSeatActor(seat);
    // Both actors are read before the seat is cleared, because the SeatActor calls with null below
    // remove them from the table game.
    cGameActor* waiting = game.GetSeatOpponent(seat);
    if (current != nullptr && broadcasts != nullptr) {
        cDestroyNPCBroadcastEvent destroy;
        destroy.mAction = 0;
        destroy.AddNPC(current);
        broadcasts->Broadcast(destroy, "pokergamemanager", __LINE__);
    }
    cPokerAttachNpcBroadcastEvent cleared;
    cleared.Set(nullptr, seat, false, false);
    if (broadcasts != nullptr) broadcasts->Broadcast(cleared, "pokergamemanager", __LINE__);
    // Both places are emptied here: the first so that SeatActor accepts the waiting actor, the
    // second so that it is not held in two places.
    SeatActor(nullptr, seat, false, true);
    SeatActor(nullptr, seat, true, false);
    if (waiting != nullptr) {
        cPokerAttachNpcBroadcastEvent seated;
        seated.Set(waiting, seat, false, false);
        if (broadcasts != nullptr) broadcasts->Broadcast(seated, "pokergamemanager", __LINE__);
        SeatActor(waiting, seat, false, true);
    }
    mLastPresentedSeat = -1;
    // Null when next was the last stage with a model, which is what marks the seat as fully
    // stripped below.
    const char* model = after <= tPokerSeat::LAST_STRIP_STAGE ? game.GetStripStageModel(seat, after) : nullptr;
    cGameActor* spawned = nullptr;
    if (model != nullptr && broadcasts != nullptr) {
        cScene* scene = GetScene();
        cActorManager* actors = scene != nullptr ? scene->GetActorManager() : nullptr;
        // Every machine spawns it into the slot the host found free.
        const int32_t slot = actors != nullptr ? actors->FindFreeNPCSlot() : -1;
        if (slot >= 0) {
            cSpawnNPCBroadcastEvent spawn(model, GetSeatPosition(seat, false), GetSeatHeading(seat, true), -1);
            // The chosen slot travels with the event, so the receivers need not search for one of
            // their own.
            spawn.mIndexToUse = slot;
            broadcasts->Broadcast(spawn, "pokergamemanager", __LINE__);
            // The new actor is looked up by its model name after the broadcast; if it is not
            // found, no second actor is attached.
            spawned = actors->FindNPCByName(model, false);
        } else {
            dbLog("[Poker] Seat %d: no free NPC slot for %s\n", seat, model);
        }
    }
    if (spawned != nullptr) {
        spawned->GetStatusInfo().mPokerSeat.mPresentationWeight = 0.0f;
        cPokerAttachNpcBroadcastEvent second;
        second.SetKind1(spawned, seat, false, false);
        if (broadcasts != nullptr) broadcasts->Broadcast(second, "pokergamemanager", __LINE__);
        SeatActor(spawned, seat, true, false);
    } else if (model == nullptr) {
        // Points are given only when no further stage model exists. A model that exists but could
        // not be spawned earns none.
        if (cPlayerDataTracker* tracker = Tracker()) tracker->AwardStripPoints(STRIP_POINTS);
        dbLog("[Poker] Seat %d fully stripped: %d strip points\n", seat, STRIP_POINTS);
    }
    const cPlayerDataTracker* tracker = Tracker();
    // Jack is the last of the tracker's opponents: with five of them the index is 4.
    constexpr int32_t JACK = cPlayerDataTracker::NUM_POKER_OPPONENTS - 1;
    // Here the outfit is only noted, and only while its progress flag is 0; GiveUnlockedOutfit
    // hands it over when the table is left with EXIT_RESTORE.
    if (tracker != nullptr && tracker->GetProgressFlag(OUTFIT_PROGRESS_FLAG) == 0 &&
        tracker->mPokerOpponentValues[JACK] == tPokerSeat::LAST_STRIP_STAGE)
        mOutfitUnlock = true;
    // The seat now holds other actors, so places and weights are worked out again for all seats.
    PlaceSeatActors();
}

// Takes one clothing part off a player, normally by broadcasting the piece to put on in its place.
void cPokerGameManager::UpdatePlayerOutfit(cGameActor* actor, int32_t part) {
    if (actor == nullptr || !actor->IsPlayer()) return;
    cClothingManager* clothing = ClothingOf(GetScene());
    // Part 3 has no replacement piece: it is unloaded directly from this machine's clothing
    // manager, without a broadcast.
    if (part == 3) {
        if (clothing != nullptr) clothing->UnloadClothingPart(clothing->GetPlayerSlotOfActor(actor), part);
        return;
    }
    const char* name = nullptr;
    switch (part) {
        case 0: name = "base"; break;
        case 1:
        case 4:
        case 5: name = "naked"; break;
        case 2: name = ""; break;
        case 6: name = "naked_over"; break;
        // Also catches the 13 that NextPlayerStripPart returns when nothing is left to take off.
        default: return;
    }
    cPlayerPutOnClothingBroadcastEvent event;
    event.Set(actor, part, -1, name, true);
    cBroadcastManager* broadcasts = BroadcastsOf(GetScene());
    if (broadcasts != nullptr) broadcasts->Broadcast(event, "pokergamemanager", __LINE__);
    dbLog("[Poker] The player strips part %d to \"%s\"\n", part, name);
}

// The host alone reacts to the strip event in an actor's animation, since the changes that follow
// are broadcast from there.
void cPokerGameManager::RunStripEvents() {
    if (!IsHostOrOffline()) return;
    for (int32_t seat = 0; seat < NUM_SEATS && seat < mTableGame.GetSeatCount(); ++seat) {
        cGameActor* actor = mTableGame.GetSeatActor(seat);
        // The event is looked for on the seat's own actor only. A player then loses the next
        // clothing part, while an NPC changes its stage model if its record is a computer
        // player's.
        if (actor == nullptr || !actor->HasActiveAnimEvent(STRIP_EVENT_HASH)) continue;
        if (actor->IsPlayer())
            UpdatePlayerOutfit(actor, NextPlayerStripPart(actor));
        else if (const cPokerPlayer* player = mTableGame.GetSeatPlayer(seat); player != nullptr && player->mComputer)
            StripNextPart(seat);
    }
}

// Hands over the outfit noted by StripNextPart. The note is cleared first so it is given once. The
// progress flag is set even when the outfit cannot be put on for lack of a player or a clothing
// manager.
void cPokerGameManager::GiveUnlockedOutfit() {
    if (!mOutfitUnlock) return;
    mOutfitUnlock = false;
    cClothingManager* clothing = ClothingOf(GetScene());
    if (cGameActor* player = GetPlayer(); clothing != nullptr && player != nullptr)
        clothing->ApplyOutfit(clothing->GetPlayerSlotOfActor(player), cClothingManager::OUTFIT_PELLOR, false);
    // Through the tracker's own setter, so the flag's unlock message is shown.
    if (cPlayerDataTracker* tracker = Tracker()) tracker->SetProgressFlag(OUTFIT_PROGRESS_FLAG, 1);
    dbLog("[Poker] Outfit pellor unlocked\n");
}
