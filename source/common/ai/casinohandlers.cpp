// The handlers of the casino: the poker table, where the host deals and announces every step and the
// clients apply them, and the large machines, whose state the host's events copy into the casino
// state for the AV manager to show. A seat or a card count from a peer is checked against the five
// places the table has, and a machine's record against the deck, its states and its counts.
#include <cmath>

#include "library/systemlib/common/debug.h"
#include "source/common/ai/broadcasthandlers.h"
#include "source/common/ai/casinostate/casinorules.h"
#include "source/common/ai/casinostate/casinostate.h"
#include "source/common/ai/pokergamemanager/pokergamemanager.h"
#include "source/common/assets/gameactors/gameactor.h"
#include "source/common/core/scene.h"
#include "source/common/flow/gamestatemanager.h"
#include "source/common/online/onlinesession.h"
#include "source/common/storage/playerdatatracker.h"

namespace broadcasthandlers {

namespace {

using tEvent = cPokerActionBroadcastEvent;

constexpr int32_t AV_EVENT_STRIP_PROXY_HIDDEN = 113;
constexpr int32_t AV_EVENT_STRIP_PROXY_SHOWN = 114;
constexpr int32_t AV_EVENT_BLACKJACK = 45;
constexpr int32_t AV_EVENT_VIDEO_POKER = 46;
constexpr int32_t AV_EVENT_SLOTS = 47;
constexpr int32_t AV_EVENT_ROULETTE = 48;
// The prize action pays one of these two amounts: 500000 when IsOnlineCoop says so, otherwise
// 1000000.
constexpr int32_t POKER_PRIZE_ONLINE = 500000;
constexpr int32_t POKER_PRIZE = 1000000;
constexpr int32_t MONEY_KIND_POKER = 1;
constexpr int32_t DISPLAY_STATE_WIN_PERCENT = 3;
constexpr int32_t DISPLAY_INDEX_LEFT = 12;

// Gives null for an owner without an AI manager as well as for one whose manager has no poker
// manager, so a handler needs only one null test on the result.
cPokerGameManager* Poker(cScene* owner) {
    cAIManager* ai = AI(owner);
    return ai ? ai->GetPokerGameManager() : nullptr;
}

cCasinoState* Casino(cScene* owner) {
    cAIManager* ai = AI(owner);
    return ai ? ai->GetCasinoState() : nullptr;
}

// Guards the seat arrays. Callers return on false before they use the index, and the text in what
// names the action in the printed line.
bool IsSeat(int32_t seat, const char* what) {
    if (seat >= 0 && seat < tPokerGame::NUM_SEATS) return true;
    dbPrintf("%s: seat %d is not at the table, ignored\n", what, seat);
    return false;
}

// Bounds the player count before it drives a loop over seats. With five seats a count of 7 becomes
// 5 and a count of -1 becomes 0, which leaves such a loop nothing to do.
int32_t ClampCount(int32_t count, int32_t most) { return count < 0 ? 0 : (count > most ? most : count); }

// The steps only the dealer decides: a client applies them, the host that announced them only notes
// that it did.
bool IsAnnouncedStep(int32_t action) {
    // This list and the cases of AnnouncedStep must stay in step. An action added here alone would
    // be translated there by the default case and run as the river.
    switch (action) {
        case 1:
        case 2:
        case 3:
        case 4:
        case 5:
        case 10:
        case 12:
        case 13:
        case 14:
        case 15: return true;
        default: return false;
    }
}

// Copies the two words as they came, with no check. AreAnnouncedCards has to pass the result
// before the step that uses it may run.
tPokerCard Card(const tEvent::tCard& card) { return {card.mWords[0], card.mWords[1]}; }

// Meant for actions that IsAnnouncedStep accepts. Action 15 has no case of its own and falls to
// the default, so any other number would also come out as RIVER.
ePokerStep AnnouncedStep(int32_t action) {
    switch (action) {
        case 1: return ePokerStep::START_HAND;
        case 2: return ePokerStep::STEP_2;
        case 3: return ePokerStep::STEP_3;
        case 4: return ePokerStep::STEP_4;
        case 5: return ePokerStep::STEP_5;
        case 10: return ePokerStep::STEP_10;
        case 12: return ePokerStep::DEAL;
        case 13: return ePokerStep::FLOP;
        case 14: return ePokerStep::TURN;
        default: return ePokerStep::RIVER;
    }
}

// A card a peer announced is a card of the deck or the empty card.
bool IsAnnouncedCard(const tPokerCard& card) {
    // Both halves must be the empty values. A card with an empty rank and a real suit is neither a
    // card nor empty, and is refused.
    return card.IsCard() || (card.mRank == tPokerCard::EMPTY_RANK && card.mSuit == tPokerCard::EMPTY_SUIT);
}

// The cards an announcement brings: each a card or empty, and none twice in the deal, counting the
// hole cards and the other board cards this machine holds already (a new deal brings all the hole
// cards, so only its own count then).
bool AreAnnouncedCards(const cPokerGame& table, const tPokerCard* cards, int32_t count, int32_t firstBoardSlot,
                       int32_t kind) {
    // One flag for each rank and suit, all false at the start. The lambda below sets a card's flag
    // and returns false when it was set already, which is how a second copy is found.
    bool seen[tPokerCard::NUM_RANKS][tPokerCard::NUM_SUITS] = {};
    auto see = [&seen](const tPokerCard& card) {
        // Empty cards count as new each time, so several of them can stand in one announcement.
        // The test also comes before the indexing, because an empty card's rank and suit are no
        // place in the array.
        if (!card.IsCard()) return true;
        bool& slot = seen[card.mRank][card.mSuit];
        if (slot) return false;
        slot = true;
        return true;
    };
    // Cards already held are only marked, so the results of see are dropped here. Board slots from
    // firstBoardSlot on are left out: a turn announced again is compared with slots 0 to 2 and the
    // hole cards, not with its own earlier copy in slot 3.
    if (kind != 12) {
        for (int32_t seat = 0; seat < cPokerGame::NUM_SEATS; ++seat)
            for (const tPokerCard& card : table.GetSeat(seat)->mHoleCards) see(card);
        for (int32_t slot = 0; slot < firstBoardSlot; ++slot) see(table.GetBoardCard(slot));
    }
    // Each card is marked as it passes, so the announcement is checked against itself too. If
    // cards 0 and 2 of a flop are the same, card 0 passes and card 2 is refused. The first bad
    // card refuses the whole announcement.
    for (int32_t card = 0; card < count; ++card) {
        if (!IsAnnouncedCard(cards[card])) {
            dbPrintf("PokerAction %d: card %d (%d, %d) is no card, refused as a desync\n", kind, card,
                     cards[card].mRank, cards[card].mSuit);
            return false;
        }
        if (!see(cards[card])) {
            dbPrintf("PokerAction %d: card %d (%d, %d) is dealt twice, refused as a desync\n", kind, card,
                     cards[card].mRank, cards[card].mSuit);
            return false;
        }
    }
    return true;
}

// The local cards serve the check alone; the step itself receives the whole event. A refused
// announcement returns before RunPokerStep, so none of it is applied. Actions 1 to 5 and 10 are
// not checked for cards and go straight to their step.
void ApplyAnnouncedStep(cHandlerServices& services, const cPokerGame& table, const tEvent& poker) {
    tPokerCard cards[tEvent::NUM_DEAL_CARDS];
    switch (poker.mAction) {
        case 12:
            for (int32_t card = 0; card < tEvent::NUM_DEAL_CARDS; ++card) cards[card] = Card(poker.mDealCards[card]);
            if (!AreAnnouncedCards(table, cards, tEvent::NUM_DEAL_CARDS, 0, 12)) return;
            break;
        case 13:
            for (int32_t card = 0; card < tEvent::NUM_FLOP_CARDS; ++card) cards[card] = Card(poker.mFlopCards[card]);
            if (!AreAnnouncedCards(table, cards, tEvent::NUM_FLOP_CARDS, 0, 13)) return;
            break;
        case 14:
            // The 3 marks the board slots before the turn: slots 0 to 2, the flop, are counted as
            // already dealt.
            cards[0] = Card(poker.mTurnCard);
            if (!AreAnnouncedCards(table, cards, 1, 3, 14)) return;
            break;
        case 15:
            // With 4 as the first slot, the river is compared with the flop in slots 0 to 2 and
            // the turn in slot 3, besides the hole cards.
            cards[0] = Card(poker.mRiverCard);
            if (!AreAnnouncedCards(table, cards, 1, 4, 15)) return;
            break;
        default: break;
    }
    services.RunPokerStep(AnnouncedStep(poker.mAction), poker);
}

// The session host sent it (or this machine, when it hosts or plays offline).
bool IsFromHost(cScene* owner, const tEvent& poker, bool host) {
    // The second half accepts this machine's own events while it hosts or plays offline, even when
    // GetSessionHostUser gives a different number from the local player's.
    const int32_t sender = poker.GetHeaderUser();
    return sender == GetSessionHostUser() || (sender == owner->GetLocalUserPlayer() && host);
}

// The steps, the seat values, the beaten opponents, the stacks and the prize are the host's alone.
bool IsHostOnly(int32_t action) { return IsAnnouncedStep(action) || (action >= 20 && action <= 23); }

// A seat's decision comes from the host, or from the machine whose player sits in that seat.
bool IsDecisionSender(cScene* owner, const cPokerGame& table, const tEvent& poker, bool host) {
    // The caller must have passed mSeatIndex through IsSeat first, because the index goes to
    // GetSeatActor as it is. The host may decide for any seat, which covers the seats that no
    // machine's player holds.
    if (IsFromHost(owner, poker, host)) return true;
    cGameActor* player = owner->GetPlayer(poker.GetHeaderUser());
    // The null test keeps a sender without a player from matching a seat whose actor is null too.
    return player != nullptr && table.GetSeatActor(poker.mSeatIndex) == player;
}

// Each machine that handles the event brings its own local player to the table, not the sender. A
// missing or busy player skips the table and the engagement broadcast, but the start command is
// queued either way.
void EnterTable(cScene* owner, cHandlerServices& services, cPokerGameManager& manager, const tEvent& poker) {
    cGameActor* player = owner->GetPlayer(owner->GetLocalUserPlayer());
    if (player && !services.IsPlayerBusy(player)) {
        manager.EnterTable(poker.mGameMode, poker.mTable, player);
        // The table has to be entered before it is set up, and the engagement is broadcast only
        // after both.
        manager.SetUpOpenTable();
        cPropEngagmentBroadcastEvent engage(poker.mTable, player, 0);
        Send(owner, engage, BROADCAST_NORMAL, __FILE__, __LINE__);
    }
    if (services.mGameState) services.mGameState->QueueCommand(GS_START_POKER, owner, nullptr);
}

void LeaveTable(cScene* owner, cAIManager& ai, cHandlerServices& services, cPokerGameManager& manager) {
    // With no active table there is nothing to take down, so a repeated leave only queues the
    // shutdown command. Inside, the order matters: the game mode and the player are read while the
    // table is still in place, and the draw thread is waited for before the marker is dealt with
    // and the table is left.
    if (manager.IsActive()) {
        tPokerGame& game = manager.GetGame();
        game.mDisplayState = 0;
        game.mDisplayIndex = DISPLAY_INDEX_LEFT;
        cGameActor* player = manager.GetPlayer();
        services.PostAudioMessage(game.mGameMode == tPokerGame::MODE_STRIP ? "StripPokerExit" : "HighRollerPokerExit",
                                  player, false, 0);
        services.WaitForDrawThread();
        ai.OnPokerTableLeft(player, services.GetPokerTableMarker(player));
        manager.LeaveTable();
    }
    if (services.mGameState) services.mGameState->QueueCommand(GS_SHUTDOWN_POKER, owner, nullptr);
}

void PokerActionHandler(cScene* owner, const tBroadcastMessage& envelope, cBroadcastEvent* event) {
    // This stands before the cast below, which is valid only for an event of this type. The owner
    // is tested here as well because the sender checks further down use it without another test.
    if (!IsFor(envelope, event, tEvent::TYPE) || !owner) return;
    cAIManager* ai = AI(owner);
    cHandlerServices* services = Services(owner);
    cPokerGameManager* manager = Poker(owner);
    if (!ai || !services || !manager) return;
    const auto* poker = static_cast<const tEvent*>(event);
    tPokerGame& game = manager->GetGame();
    const bool host = IsHostOrOffline();
    // Runs before any action has an effect. Actions 1 to 5, 10, 12 to 15 and 20 to 23 stop here
    // unless the host sent them. Action 16 is not among them because a seated player may send it
    // too, and it has its own sender check.
    if (IsHostOnly(poker->mAction) && !IsFromHost(owner, *poker, host)) {
        dbPrintf("PokerAction %d from user %d, not the session host, refused as a desync\n", poker->mAction,
                 poker->GetHeaderUser());
        return;
    }
    // Announced steps end here, so the switch below has no cases for them. On the host the flag
    // stays up until action 7 clears it; a client does not set it and applies the step instead.
    if (IsAnnouncedStep(poker->mAction)) {
        if (host)
            game.mHostAnnounced = true;
        else
            ApplyAnnouncedStep(*services, manager->GetTableGame(), *poker);
        return;
    }
    switch (poker->mAction) {
        case 0: EnterTable(owner, *services, *manager, *poker); break;
        case 6: LeaveTable(owner, *ai, *services, *manager); break;
        case 7:
            if (host) game.mHostAnnounced = false;
            break;
        case 8:
            // Type 2 is for every machine, 0 for the host and 1 for the clients. A type 1 event on
            // the host is compared with 2 and 0, matches neither and leaves the flag as it was.
            if (poker->mUpdateType == 2 || poker->mUpdateType == (host ? 0 : 1)) game.mUpdatePending = true;
            break;
        case 9:
            // The bet type travels in the event's mCameraMode field, so a change to that field's
            // use changes the bets shown with a stripping player.
            game.mBetType = poker->mCameraMode;
            game.mStrippingPlayer = poker->mStrippingPlayer;
            game.mStrippingShown = true;
            break;
        // Ends the wait that action 17 begins on the host and the clients alike.
        case 11: game.mClientAnimationPending = false; break;
        case 16: {
            // The range check comes first, since the sender check, the refusal text and
            // ApplyDecision all use this seat.
            if (!IsSeat(poker->mSeatIndex, "PokerAction 16")) return;
            cPokerGame& table = manager->GetTableGame();
            if (!IsDecisionSender(owner, table, *poker, host)) {
                dbPrintf("PokerAction 16: seat %d's decision from user %d, who neither hosts nor sits there, "
                         "refused as a desync\n",
                         poker->mSeatIndex, poker->GetHeaderUser());
                return;
            }
            // The first word of the move is the action and the second the amount. A decision the
            // table turns down leaves mMoveSeen unset, so a client does not take a refused move
            // for one that was made.
            if (!table.ApplyDecision(poker->mSeatIndex, poker->mMove.mWords[0], poker->mMove.mWords[1])) {
                dbPrintf("PokerAction 16: seat %d, action %d, amount %d does not fit the table, refused as a desync\n",
                         poker->mSeatIndex, poker->mMove.mWords[0], poker->mMove.mWords[1]);
                return;
            }
            if (!host) game.mMoveSeen = true;
            break;
        }
        case 17: {
            tPokerAnimationRequest request;
            for (int32_t i = 0; i < tPokerAnimationRequest::NUM_FIELDS; ++i)
                request.mFields[i] = poker->mAnimClientVardoInfo[i];
            // The host asked for the animation; only the clients play it.
            if (!host) services->RunPokerAnimation(request);
            // Set on the host too, although it does not play the animation here. Action 11 clears
            // it.
            game.mClientAnimationPending = true;
            break;
        }
        case 18: {
            // Seats past the player count are zeroed, not left with an earlier hand's values. With
            // three players, seats 0 to 2 take the event's values and seats 3 and 4 get type 0 and
            // amount 0.
            game.mInformationShown = true;
            const int32_t players = ClampCount(services->GetPokerPlayerCount(), tPokerGame::NUM_SEATS);
            for (int32_t seat = 0; seat < tPokerGame::NUM_SEATS; ++seat) {
                game.mInfoType[seat] = seat < players ? poker->mPlayerInfoType[seat] : 0;
                game.mInfoAmount[seat] = seat < players ? poker->mPlayerInfoAmount[seat] : 0;
            }
            // The condition that follows calls ApplyShowdownResults as its last part, so it runs
            // only on a client, for the host's event, in the end-of-hand phase. It receives the
            // event's own arrays, not the trimmed copies above. A false result is printed and the
            // information stays shown.
            if (!host) game.mBetUpdate = true;
            // After a showdown the host's results carry where its odd chips went.
            if (!host && IsFromHost(owner, *poker, host) &&
                manager->GetTableGame().GetPhase() == cPokerGame::PHASE_END_OF_HAND &&
                !manager->GetTableGame().ApplyShowdownResults(poker->mPlayerInfoType, poker->mPlayerInfoAmount))
                dbPrintf("PokerAction 18: the showdown results do not fit this machine's showdown, refused as a "
                         "desync\n");
            break;
        }
        case 19:
            services->DispatchAVEvent(poker->mFlag ? AV_EVENT_STRIP_PROXY_SHOWN : AV_EVENT_STRIP_PROXY_HIDDEN, nullptr,
                                      0);
            game.mStripProxyShown = !poker->mFlag;
            break;
        case 20:
            // Actions 20 to 23 take effect on the host as well as on the clients, unlike the
            // announced steps. Here the seat and the stage are both checked before either call, so
            // a refused event changes neither the table nor the game data.
            if (!IsSeat(poker->mSeat, "PokerAction 20")) return;
            if (poker->mStripProxyType < 0 || poker->mStripProxyType > tPokerSeat::LAST_STRIP_STAGE) {
                dbPrintf("PokerAction 20: strip stage %d outside 0 to 5, refused\n", poker->mStripProxyType);
                return;
            }
            services->RunPokerStep(ePokerStep::SET_SEAT_VALUE, *poker);
            services->GameDataRecord(poker->mHashName, poker->mStripProxyType);
            break;
        case 21:
            // The beaten opponent names one of the three poker flags.
            if (poker->mSeat < 0 || poker->mSeat >= cPlayerDataTracker::NUM_POKER_FLAGS) {
                dbPrintf("PokerAction 21: poker flag %d outside 0 to 2, refused\n", poker->mSeat);
                return;
            }
            // The same call records two kinds of value, told apart by the action number: 21 takes
            // a flag index and 0 or 1, 22 takes a seat and its chips. The 3 that is a good seat
            // for action 22 is therefore refused for 21.
            services->RecordPokerSeatValue(21, poker->mSeat, poker->mFlag ? 1 : 0);
            break;
        case 22:
            if (!IsSeat(poker->mSeat, "PokerAction 22")) return;
            // A stack of 0 is accepted: it is a player who has run out of chips.
            if (poker->mChips < 0) {
                dbPrintf("PokerAction 22: a stack of %d chips, refused\n", poker->mChips);
                return;
            }
            services->RecordPokerSeatValue(22, poker->mSeat, poker->mChips);
            break;
        case 23:
            // Every machine that handles the event pays its own local player, so in online co-op
            // each player gets the online prize on their own machine.
            services->AwardPlayerMoney(owner->GetPlayer(owner->GetLocalUserPlayer()),
                                       services->IsOnlineCoop() ? POKER_PRIZE_ONLINE : POKER_PRIZE, MONEY_KIND_POKER);
            break;
        default: break;
    }
}

void PokerAttachPropHandler(cScene* owner, const tBroadcastMessage& envelope, cBroadcastEvent* event) {
    if (!IsFor(envelope, event, cPokerAttachPropBroadcastEvent::TYPE)) return;
    cPokerGameManager* manager = Poker(owner);
    const auto* attach = static_cast<const cPokerAttachPropBroadcastEvent*>(event);
    if (manager) manager->AttachProp(attach->mProp, attach->mPropType, attach->mIndices);
}

void PokerAttachNpcHandler(cScene* owner, const tBroadcastMessage& envelope, cBroadcastEvent* event) {
    if (!IsFor(envelope, event, cPokerAttachNpcBroadcastEvent::TYPE)) return;
    cHandlerServices* services = Services(owner);
    cPokerGameManager* manager = Poker(owner);
    const auto* attach = static_cast<const cPokerAttachNpcBroadcastEvent*>(event);
    if (!services || !manager || !owner || !IsSeat(attach->mSeatIndex, "PokerAttachNpc")) return;
    // Seats are the host's to fill: its own set-up seated its opponents already, and another
    // machine seats what the host names.
    const bool host = IsHostOrOffline();
    const int32_t sender = attach->GetHeaderUser();
    if (sender != GetSessionHostUser() && !(host && sender == owner->GetLocalUserPlayer())) {
        dbPrintf("PokerAttachNpc from user %d, not the session host, refused as a desync\n", sender);
        return;
    }
    // Action 1 concerns the seat's opponent and is compared with GetSeatOpponent; any other action
    // is compared with GetSeatActor.
    const bool second = attach->mAction == 1;
    // A null actor never counts as seated, so on a client an event with no actor still reaches
    // SeatActor for actions 0 and 1.
    const bool seatedHere = attach->mActor != nullptr &&
                            (second ? manager->GetTableGame().GetSeatOpponent(attach->mSeatIndex)
                                    : manager->GetTableGame().GetSeatActor(attach->mSeatIndex)) == attach->mActor;
    // Skipped on the host and for an actor already in place, so an event that arrives twice does
    // not seat the actor again. Actions other than 0 and 1 pass by here but still reach SeatNpc
    // below.
    if (!host && !seatedHere && (attach->mAction == 0 || second)) manager->SeatActor(attach->mActor, attach->mSeatIndex, second, !second);
    if (!attach->mActor) return;
    // From here on the host takes part too: it did not seat the actor above, but it clears the
    // marker and seats the NPC as the clients do.
    services->ClearNpcSeatMarker(attach->mActor);
    manager->SeatNpc(attach->mActor, attach->mSeatIndex, second);
}

void PokerWinPercentHandler(cScene* owner, const tBroadcastMessage& envelope, cBroadcastEvent* event) {
    if (!IsFor(envelope, event, cPokerWinPercentBroadcastEvent::TYPE)) return;
    cHandlerServices* services = Services(owner);
    cPokerGameManager* manager = Poker(owner);
    if (!services || !manager) return;
    const auto* win = static_cast<const cPokerWinPercentBroadcastEvent*>(event);
    // Only the host estimates; shares from anyone else, or outside 0 to 1, are not shown.
    const int32_t sender = event->GetHeaderUser();
    // The owner was not tested before this point, so the null test has to come before its local
    // player is read.
    const bool fromHere = owner != nullptr && sender == owner->GetLocalUserPlayer();
    if (sender != GetSessionHostUser() && !(fromHere && IsHostOrOffline())) {
        dbPrintf("PokerWinPercent from user %d, not the session host: ignored\n", sender);
        return;
    }
    // All shares are checked before one is stored, including those of seats nobody holds, so a
    // refused event leaves every seat's share as it was. The isfinite test is needed for NaN,
    // which is neither below 0 nor above 1 and would pass the two comparisons.
    for (float share : win->mWinPercent) {
        if (!std::isfinite(share) || share < 0.0f || share > 1.0f) {
            dbPrintf("PokerWinPercent: share %f is not within 0 to 1, ignored\n", static_cast<double>(share));
            return;
        }
    }
    tPokerGame& game = manager->GetGame();
    cPokerGame& table = manager->GetTableGame();
    const int32_t players = ClampCount(services->GetPokerPlayerCount(), tPokerGame::NUM_SEATS);
    // Seats past the player count keep the share they had.
    for (int32_t seat = 0; seat < players; ++seat) table.GetSeat(seat)->mWinPercent = win->mWinPercent[seat];
    game.mDisplayState = DISPLAY_STATE_WIN_PERCENT;
    dbLog("[Poker] PokerWinPercent shown for %d seats\n", players);
    // Marked done last, once the shares are in the seats, so the finished state stands for values
    // already stored.
    manager->GetTableGame().GetWinPercentState().mRequestState = tPokerWinPercentState::STATE_DONE;
}

// ---- The machines ----

void MachineActivateHandler(cScene* owner, const tBroadcastMessage& envelope, cBroadcastEvent* event) {
    if (!IsFor(envelope, event, cMachineActivateBroadcastEvent::TYPE)) return;
    cHandlerServices* services = Services(owner);
    const auto* activate = static_cast<const cMachineActivateBroadcastEvent*>(event);
    // Only the prop is required; the actor is passed on as it came, even when null.
    if (services && activate->mProp) services->ActivateMachine(activate->mProp, activate->mActor);
}

void PawnShopDisplayHandler(cScene* owner, const tBroadcastMessage& envelope, cBroadcastEvent* event) {
    if (!IsFor(envelope, event, cPawnShopDisplayActivateBroadcastEvent::TYPE)) return;
    cHandlerServices* services = Services(owner);
    const auto* display = static_cast<const cPawnShopDisplayActivateBroadcastEvent*>(event);
    // A machine buys for its own player only: the buyer it names pays and gets the item.
    if (display->mLocalPlayer != event->GetHeaderUser()) {
        dbPrintf("PawnShopDisplayActivate: user %d named player %d as the buyer, ignored\n", event->GetHeaderUser(),
                 display->mLocalPlayer);
        return;
    }
    if (services && display->mProp)
        services->ActivatePawnShopDisplay(display->mProp, display->mActor, display->mLocalPlayer, display->mInstanceId);
}

// A machine record from a peer reaches the casino state whole or not at all: the screens index card
// names by its codes and the rules count its cards.
bool IsMachineCard(int32_t card) { return casinorules::IsCard(card); }
// Both ends are allowed, so a count equal to the number of card places, a full hand, is accepted.
bool IsMachineCount(int32_t count, int32_t most) { return count >= 0 && count <= most; }
bool IsMachineState(int32_t state) { return state == 0 || state == 1; }
// The moves each machine sends: blackjack deal, hit, stand, double; video poker a hold of cards 0..4 or
// the draw; the giant slots bet one, bet max or spin; roulette spin, category, target or bet.
constexpr int32_t LAST_BLACKJACK_MOVE = 3;
constexpr int32_t LAST_VIDEO_POKER_MOVE = 5;
constexpr int32_t LAST_SLOTS_MOVE = 2;
constexpr int32_t LAST_ROULETTE_MOVE = 3;
// The roulette machine places its bets at this amount.
constexpr int32_t ROULETTE_MOST_BET = 500;
constexpr int32_t NUM_ROULETTE_BETS = 5;
bool IsMove(int32_t move, int32_t last) { return move >= 0 && move <= last; }

void HugeBlackjackHandler(cScene* owner, const tBroadcastMessage& envelope, cBroadcastEvent* event) {
    if (!IsFor(envelope, event, cSlotMachineHugeBlackjackBroadcastEvent::TYPE)) return;
    cHandlerServices* services = Services(owner);
    cCasinoState* casino = Casino(owner);
    if (!services || !casino) return;
    const auto* blackjack = static_cast<const cSlotMachineHugeBlackjackBroadcastEvent*>(event);
    bool whole = IsMove(blackjack->mCommand, LAST_BLACKJACK_MOVE) && IsMachineState(blackjack->mState) &&
                 blackjack->mCreditsIn >= 0 && IsMachineCount(blackjack->mCardCountDealer, tHugeBlackjack::NUM_CARDS) &&
                 IsMachineCount(blackjack->mCardCountPlayer, tHugeBlackjack::NUM_CARDS) &&
                 IsMachineCount(blackjack->mCardsDealt, tHugeBlackjack::NUM_CARDS);
    // Every card place is checked, not just those below the counts, because the copy further down
    // takes them all. A sender must therefore fill its unused places with valid cards too. Once
    // whole is false it stays false.
    for (int32_t i = 0; i < tHugeBlackjack::NUM_CARDS; ++i)
        whole = whole && IsMachineCard(blackjack->mCardsDealer[i]) && IsMachineCard(blackjack->mCardsPlayer[i]);
    if (!whole) {
        dbPrintf(
            "SlotMachineHugeBlackjack from user %d: move %d, state %d, bet %d, counts %d/%d/%d or a card outside "
            "the deck, refused\n",
            event->GetHeaderUser(), blackjack->mCommand, blackjack->mState, blackjack->mCreditsIn,
            blackjack->mCardCountDealer, blackjack->mCardCountPlayer, blackjack->mCardsDealt);
        return;
    }
    // The state is written before the AV event is sent, because the screen reads it from the
    // casino state. The move is not stored there and travels only in the event passed along.
    tHugeBlackjack& table = casino->GetBlackjack();
    table.mState = blackjack->mState;
    table.mCredits = blackjack->mCreditsIn;
    table.mDealerCount = blackjack->mCardCountDealer;
    table.mPlayerCount = blackjack->mCardCountPlayer;
    table.mCardsDealt = blackjack->mCardsDealt;
    for (int32_t i = 0; i < tHugeBlackjack::NUM_CARDS; ++i) {
        table.mDealerCards[i] = blackjack->mCardsDealer[i];
        table.mPlayerCards[i] = blackjack->mCardsPlayer[i];
    }
    services->DispatchAVEventWith(AV_EVENT_BLACKJACK, event);
}

void HugeVideoPokerHandler(cScene* owner, const tBroadcastMessage& envelope, cBroadcastEvent* event) {
    if (!IsFor(envelope, event, cSlotMachineHugeVideoPokerBroadcastEvent::TYPE)) return;
    cHandlerServices* services = Services(owner);
    cCasinoState* casino = Casino(owner);
    if (!services || !casino) return;
    const auto* video = static_cast<const cSlotMachineHugeVideoPokerBroadcastEvent*>(event);
    bool whole = IsMove(video->mCommand, LAST_VIDEO_POKER_MOVE) && IsMachineState(video->mState) &&
                 IsMachineCount(video->mCount, tHugeVideoPoker::NUM_CARDS);
    for (int32_t bet : video->mCreditsIn) whole = whole && bet >= 0;
    for (int32_t card : video->mHand) whole = whole && IsMachineCard(card);
    if (!whole) {
        dbPrintf(
            "SlotMachineHugeVideoPoker from user %d: move %d, state %d, count %d, a negative bet or a card "
            "outside the deck, refused\n",
            event->GetHeaderUser(), video->mCommand, video->mState, video->mCount);
        return;
    }
    // Reached only by a record that passed as a whole, so the hand, the count and the credits
    // change together. The AV event follows the last copy for the same reason as with blackjack.
    tHugeVideoPoker& machine = casino->GetVideoPoker();
    machine.mState = video->mState;
    machine.mCount = video->mCount;
    for (int32_t i = 0; i < tHugeVideoPoker::NUM_CREDITS; ++i) machine.mCredits[i] = video->mCreditsIn[i];
    for (int32_t i = 0; i < tHugeVideoPoker::NUM_CARDS; ++i) {
        machine.mHand[i] = video->mHand[i];
        machine.mHeld[i] = video->mHeld[i];
    }
    services->DispatchAVEventWith(AV_EVENT_VIDEO_POKER, event);
}

// The spin the wheel shows, and the bets the screen settles against it, stay on the table.
void HugeRouletteHandler(cScene* owner, const tBroadcastMessage& envelope, cBroadcastEvent* event) {
    if (!IsFor(envelope, event, cSlotMachineHugeRouletteBroadcastEvent::TYPE)) return;
    cHandlerServices* services = Services(owner);
    if (!services) return;
    const auto* roulette = static_cast<const cSlotMachineHugeRouletteBroadcastEvent*>(event);
    // The machine holds five bets; each names a type 1..12, one of that type's targets and an amount up to
    // the machine's bet.
    bool whole = IsMove(roulette->mCommand, LAST_ROULETTE_MOVE) && roulette->mResult >= 0 &&
                 roulette->mResult < casinorules::NUM_POCKETS && IsMachineCount(roulette->mBetCount, NUM_ROULETTE_BETS);
    // The loop starts only while whole is true, so a bet count outside 0 to 5 has already stopped
    // it before it could index past the five bets. It also ends at the first bad bet.
    for (int32_t i = 0; whole && i < roulette->mBetCount; ++i) {
        const cSlotMachineHugeRouletteBroadcastEvent::tBet& bet = roulette->mBets[i];
        // A type with no targets is refused by the test for more than 0. For a type with 12
        // targets, targets 0 to 11 pass and 12 does not. Amounts of 0 and 500 are both accepted,
        // 501 is not.
        const int32_t targets = casinorules::RouletteTargetCount(bet.mCategory);
        whole = targets > 0 && bet.mSubCategory >= 0 && bet.mSubCategory < targets && bet.mAmount >= 0 &&
                bet.mAmount <= ROULETTE_MOST_BET;
    }
    if (!whole) {
        dbPrintf(
            "SlotMachineHugeRoulette from user %d: move %d, pocket %d, %d bets or a bet outside its type, "
            "targets or amounts, refused\n",
            event->GetHeaderUser(), roulette->mCommand, roulette->mResult, roulette->mBetCount);
        return;
    }
    // Nothing is copied to the casino state here; the screen gets the spin and the bets from the
    // event itself. That is why this handler asks for the services alone.
    services->DispatchAVEventWith(AV_EVENT_ROULETTE, event);
}

// Any spin value is a spin (the screen masks each reel's symbol to its strip); the move and the bet are
// checked.
void HugeSlotsHandler(cScene* owner, const tBroadcastMessage& envelope, cBroadcastEvent* event) {
    if (!IsFor(envelope, event, cSlotMachineHugeSlotsBroadcastEvent::TYPE)) return;
    cHandlerServices* services = Services(owner);
    if (!services) return;
    const auto* slots = static_cast<const cSlotMachineHugeSlotsBroadcastEvent*>(event);
    // A bet of 0 passes; only a negative one is refused.
    if (!IsMove(slots->mCommand, LAST_SLOTS_MOVE) || slots->mMoneyIn < 0) {
        dbPrintf("SlotMachineHugeSlots from user %d: move %d, bet %d, refused\n", event->GetHeaderUser(),
                 slots->mCommand, slots->mMoneyIn);
        return;
    }
    services->DispatchAVEventWith(AV_EVENT_SLOTS, event);
}

}  // namespace

// Each handler is filed under the same TYPE that its own IsFor test names. The two must be changed
// together, or the handler would be called and return without doing anything.
void RegisterCasinoHandlers(tHandlerTable table) {
    table[tEvent::TYPE] = PokerActionHandler;
    table[cPokerAttachPropBroadcastEvent::TYPE] = PokerAttachPropHandler;
    table[cPokerAttachNpcBroadcastEvent::TYPE] = PokerAttachNpcHandler;
    table[cPokerWinPercentBroadcastEvent::TYPE] = PokerWinPercentHandler;
    table[cMachineActivateBroadcastEvent::TYPE] = MachineActivateHandler;
    table[cPawnShopDisplayActivateBroadcastEvent::TYPE] = PawnShopDisplayHandler;
    table[cSlotMachineHugeBlackjackBroadcastEvent::TYPE] = HugeBlackjackHandler;
    table[cSlotMachineHugeVideoPokerBroadcastEvent::TYPE] = HugeVideoPokerHandler;
    table[cSlotMachineHugeSlotsBroadcastEvent::TYPE] = HugeSlotsHandler;
    table[cSlotMachineHugeRouletteBroadcastEvent::TYPE] = HugeRouletteHandler;
}

}  // namespace broadcasthandlers
