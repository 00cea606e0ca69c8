// The giant blackjack machine's screen over the casino state's table and the blackjack rules.
#include "source/common/fe/screen/custom/ig/feigemhugeblackjack.h"

#include <cstdio>
#include <initializer_list>

#include "library/systemlib/common/debug.h"
#include "library/systemlib/common/hash.h"
#include "source/common/ai/casinostate/casinorules.h"
#include "source/common/core/broadcastevents.h"

using namespace fecasino;

namespace {

// Plays blackjack on a table held by the casino state and animates what the table says. A button
// event changes the table through the rules and broadcasts the move; the received move asks for a
// redraw, and Update then shows cards and starts their animations. The dealer's row is revealed
// one card at a time, as card events raise mShownDealer and request the next redraw. Once the
// whole row is out and the round is over, Update pays the bet. Presses are ignored while mReady is
// false, and no new deal is taken while mResultPending is set.
constexpr const char* RESULT_NAMES[5] = {"bj", "win", "lose", "bust", "push"};

// Frame 0 stands for no visible face, so faces are shifted by one: card 0 uses frame 1 and card 12
// frame 13. An index at or past count, or a value that is no card, also gives 0.
int32_t CardFrame(const int32_t* cards, int32_t count, int32_t index) {
    return index < count && casinorules::IsCard(cards[index]) ? cards[index] + 1 : 0;
}

// The digit of "CardDealtD1".."CardDealtD5" or "CardFlipD1".."CardFlipD5"; 0 for neither.
int32_t CardEventNumber(uint32_t name, const char* prefix) {
    char text[32];
    for (int32_t n = 1; n <= cFEIGEMHugeBlackjack::NUM_CARDS; ++n) {
        std::snprintf(text, sizeof(text), "%s%d", prefix, n);
        // A hash cannot be turned back into a name, so each candidate is built and hashed. Numbers
        // start at 1, which lets callers test the result as a condition.
        if (HashName(text) == name) return n;
    }
    return 0;
}

}  // namespace

// Null without services or casino state, so callers check it. The table belongs to the casino
// state and outlasts this screen's display fields.
tHugeBlackjack* cFEIGEMHugeBlackjack::Table() const {
    cCasinoState* casino = Services() != nullptr ? Services()->GetCasinoState() : nullptr;
    return casino != nullptr ? &casino->GetBlackjack() : nullptr;
}

int32_t cFEIGEMHugeBlackjack::DealCards(tHugeBlackjack& table) { return casinorules::BlackjackDeal(table); }

void cFEIGEMHugeBlackjack::BindRow(tRow& row, const char* cards, const char* results) {
    cFEWidget* group = Child(Find("Cards"), cards);
    char name[16];
    for (int32_t i = 0; i < NUM_CARDS; ++i) {
        std::snprintf(name, sizeof(name), "Card%d", i + 1);
        row.mCards[i] = Child(group, name);
        SetFrame(row.mCards[i], 0);
    }
    cFEWidget* result = Find(results);
    // The slots follow the order of RESULT_NAMES, and the RESULT_ indices used in Update and
    // Payout must agree with it.
    for (int32_t i = 0; i < 5; ++i) row.mResults[i] = Child(result, RESULT_NAMES[i]);
}

bool cFEIGEMHugeBlackjack::Init() {
    Subscribe();
    if (Services() != nullptr) Services()->PostSound("SlotEnter", nullptr, 0);
    BindRow(mDealer, "Dealer", "game_result_dealer");
    BindRow(mPlayer, "Player", "game_result_player");
    cFEWidget* totals = Find("Totals");
    mDealerTotal = Child(totals, "Dealer");
    mPlayerTotal = Child(totals, "Player");
    // Makes the first Update draw the player's row and the buttons, which Init leaves alone.
    mRedraw = true;
    if (const tHugeBlackjack* table = Table()) {
        // The dealer's row as the round left it: during play only the up card shows its face.
        mShownDealer = table->mState == 1 ? 1 : table->mDealerCount;
        for (int32_t i = 0; i < mShownDealer && i < NUM_CARDS; ++i)
            SetFrame(mDealer.mCards[i], CardFrame(table->mDealerCards, table->mDealerCount, i));
        // Needs mShownDealer set first. It also marks a payout as due if the table holds a
        // finished round with its bet still on, so the next redraw can settle it.
        WriteDealerTotal(mShownDealer);
    }
    mReady = true;
    return true;
}

void cFEIGEMHugeBlackjack::Press(const char* sound) {
    Services()->PostSound("GiantMachineButtonHit", nullptr, 0);
    Services()->PostSound(sound, nullptr, 0);
    Services()->PlayPlayerAnimation(ANIM_PRESS);
}

// Sends a snapshot of the table, so the rules must already have applied the move when this is
// called.
void cFEIGEMHugeBlackjack::SendMove(int32_t move) {
    const tHugeBlackjack* table = Table();
    if (table == nullptr) return;
    cSlotMachineHugeBlackjackBroadcastEvent event;
    event.Set(move, table->mState, table->mCredits, table->mDealerCards, table->mDealerCount, table->mPlayerCards,
              table->mPlayerCount, table->mCardsDealt);
    Services()->Broadcast(event);
}

// Starts a round with the given bet and returns false if there is no table or a round is still
// open. The display is not touched here; it is reset when the deal's broadcast arrives in
// OnAVEvent.
bool cFEIGEMHugeBlackjack::Deal(int32_t bet) {
    tHugeBlackjack* table = Table();
    // A round whose payout is still due takes no new deal: the new bet would take the old one's place.
    if (table == nullptr || table->mState != 0 || mResultPending) return false;
    // Sets the counts and the bet afresh each time, so it can be repeated over the same table for
    // a lucky redeal.
    const auto deal = [&] {
        table->mDealerCount = NUM_CARDS;
        table->mPlayerCount = NUM_CARDS;
        table->mCardsDealt = 0;
        table->mCredits = bet;
        DealCards(*table);
    };
    deal();
    cCasinoScreenServices& services = *Services();
    // With a local player, the luck flag and a roll below the luck value, the hand is dealt again
    // until the player's two cards make 21. The first deal counts towards MAX_LUCKY_DEALS: a 20
    // followed by a 21 ends the loop with deals at 2.
    if (services.GetLocalPlayer() >= 0 && services.GetLuckFlag() && RandomFraction() < services.GetLuckScaled()) {
        int32_t deals = 1;
        while (casinorules::BlackjackHandValue(table->mPlayerCards, 2) != 21 && deals < MAX_LUCKY_DEALS) {
            deal();
            ++deals;
        }
        if (deals == MAX_LUCKY_DEALS) dbLog("[FE] Giant blackjack: no lucky deal in %d deals\n", deals);
    }
    // Sent after the loop, so only the final hand is broadcast and discarded deals stay local.
    SendMove(MOVE_DEAL);
    dbLog("[FE] Giant blackjack: dealt for %d, player %d, dealer %d, state %d\n", bet,
          casinorules::BlackjackHandValue(table->mPlayerCards, table->mPlayerCount),
          casinorules::BlackjackHandValue(table->mDealerCards, 1), table->mState);
    return true;
}

bool cFEIGEMHugeBlackjack::HandleEvent(const tFEEventRecord& event, uint32_t) {
    if (event.mKind != tFEEventRecord::KIND_NAMED || Services() == nullptr) return false;
    const uint32_t name = event.mNameHash;
    const bool button = name == HashName("Deal") || name == HashName("Hit") || name == HashName("Stand") ||
                        name == HashName("DoubleDown");
    if (button) {
        // The cards still move: the press is taken and forgotten.
        if (!mReady) return true;
        tHugeBlackjack* table = Table();
        if (table == nullptr) return false;
        if (name == HashName("Deal")) return Deal(event.mValue);
        // Hit, stand and double need a running round, state 1, whereas Deal needs state 0.
        if (table->mState != 1) return false;
        if (name == HashName("Hit")) {
            Press("BlackjackHit");
            casinorules::BlackjackHit(*table);
            SendMove(MOVE_HIT);
        } else if (name == HashName("Stand")) {
            Press("BlackjackStand");
            casinorules::BlackjackStand(*table);
            SendMove(MOVE_STAND);
        } else {
            const int32_t money = Services()->GetPlayerMoney();
            // Doubling is open only on the first two cards, and the money must cover both the
            // amount sent with the event and the rules' own check. A refusal comes before any
            // sound or animation.
            if (table->mPlayerCount != 2 || money < event.mValue || !casinorules::BlackjackCanDouble(*table, money))
                return false;
            Press("BlackjackDoubleDown");
            casinorules::BlackjackDoubleDown(*table, money);
            SendMove(MOVE_DOUBLE);
        }
        return true;
    }
    if (const int32_t n = CardEventNumber(name, "CardDealtD")) {
        DealerCardDealt(n);
        return true;
    }
    if (const int32_t n = CardEventNumber(name, "CardFlipD")) {
        DealerCardFlipped(n);
        return true;
    }
    return false;
}

void cFEIGEMHugeBlackjack::OnAVEvent(const tAVEvent* event) {
    const cBroadcastEvent* received = MoveOf(event, AV_EVENT_MOVE);
    if (received == nullptr) return;
    const auto* move = static_cast<const cSlotMachineHugeBlackjackBroadcastEvent*>(received);
    if (move->mCommand == MOVE_DEAL) {
        // Remembered for the whole round, since Payout compares it with the local player. Later
        // moves leave it alone.
        mRoundUser = move->GetHeaderUser();
        ResetDisplay();
    }
    // The cards in the event are not read here; Update draws from the table.
    mRedraw = true;
}

void cFEIGEMHugeBlackjack::ResetDisplay() {
    Press("BlackjackDeal");
    for (tRow* row : {&mDealer, &mPlayer}) {
        for (cFEWidget* result : row->mResults) ClearTrigger(result, TRIGGER);
        for (cFEWidget* card : row->mCards) {
            // Update starts a deal animation only when a card goes from hidden to visible, so
            // every card has to be hidden before a new round.
            Show(card, false);
            SetFrame(card, 0);
        }
    }
    // Cleared before the total is written, because WriteDealerTotal uses it to decide whether a
    // payout is due.
    mShownDealer = 0;
    WriteDealerTotal(0);
}

// Shows the value of the first cards of the dealer's hand, capped at the number held, and hides
// the total at 0. It also recomputes mResultPending from mShownDealer, so that field must be
// current before the call.
void cFEIGEMHugeBlackjack::WriteDealerTotal(int32_t cards) {
    const tHugeBlackjack* table = Table();
    if (table == nullptr) return;
    const int32_t count = cards < table->mDealerCount ? cards : table->mDealerCount;
    char text[16];
    std::snprintf(text, sizeof(text), "%d", casinorules::BlackjackHandValue(table->mDealerCards, count));
    SetText(mDealerTotal, text);
    Show(mDealerTotal, cards > 0);
    // With no bet on there is nothing to pay.
    mResultPending = mShownDealer >= table->mDealerCount && table->mState == 0 && table->mCredits > 0;
}

void cFEIGEMHugeBlackjack::DealerCardDealt(int32_t card) {
    mShownDealer = card;
    if (card == 2) {
        // The second card may lie face down, and then only the first is counted: a ten beside a
        // hidden card shows 10. The other cards are turned over as soon as they land.
        WriteDealerTotal(GetFrame(mDealer.mCards[1]) != 0 ? 2 : 1);
    } else {
        Restart(Child(mDealer.mCards[card - 1], "flip"), TRIGGER);
        WriteDealerTotal(card);
    }
    mRedraw = true;
}

void cFEIGEMHugeBlackjack::DealerCardFlipped(int32_t card) {
    const tHugeBlackjack* table = Table();
    if (table != nullptr) {
        // The face is set only now, so a dealer's card keeps frame 0 until its flip reports back.
        SetFrame(mDealer.mCards[card - 1], CardFrame(table->mDealerCards, table->mDealerCount, card - 1));
        // Takes the larger number, so a flip reported late does not lower the total: card 2
        // turning after card 3 has landed still counts three.
        WriteDealerTotal(mShownDealer > card ? mShownDealer : card);
    }
    mReady = true;
    mRedraw = true;
}

bool cFEIGEMHugeBlackjack::Update() {
    if (!mRedraw || Services() == nullptr) return true;
    mRedraw = false;
    if (Services()->IsDisplayBusy()) return true;
    tHugeBlackjack* table = Table();
    if (table == nullptr) return true;
    for (int32_t i = 0; i < NUM_CARDS; ++i) {
        cFEWidget* card = mDealer.mCards[i];
        if (card == nullptr) continue;
        const bool wasVisible = card->HasFlag(cFEWidget::VISIBLE);
        // Shows one card beyond those already landed, so each card starts moving only when the one
        // before it has arrived. Index 1 is let through even if the table counts a single dealer
        // card, which leaves it lying face down.
        const bool visible = i <= mShownDealer && (i < table->mDealerCount || i == 1);
        Show(card, visible);
        if (visible && !wasVisible) {
            Restart(Child(card, "deal"), TRIGGER);
            // Blocks the buttons until DealerCardFlipped sets it again.
            mReady = false;
        }
        // The face-down card is turned once the round is over; frame 0 shows that it has not been
        // turned yet.
        if (i == 1 && visible && GetFrame(card) == 0 && table->mState == 0) Restart(Child(card, "flip"), TRIGGER);
    }
    for (int32_t i = 0; i < NUM_CARDS; ++i) {
        cFEWidget* card = mPlayer.mCards[i];
        if (card == nullptr) continue;
        const bool wasVisible = card->HasFlag(cFEWidget::VISIBLE);
        const bool visible = i < table->mPlayerCount;
        // The player's cards show their faces at once, unlike the dealer's, which wait for a flip
        // event.
        SetFrame(card, CardFrame(table->mPlayerCards, table->mPlayerCount, i));
        Show(card, visible);
        if (visible && !wasVisible) Restart(Child(card, "deal"), TRIGGER);
    }
    const int32_t player = casinorules::BlackjackHandValue(table->mPlayerCards, table->mPlayerCount);
    std::snprintf(mPlayerTotalText, sizeof(mPlayerTotalText), "%d", player);
    SetText(mPlayerTotal, mPlayerTotalText);
    // Only revealed cards count towards the dealer's bust, so the result does not show before the
    // cards do.
    const int32_t shown = mShownDealer < table->mDealerCount ? mShownDealer : table->mDealerCount;
    if (casinorules::BlackjackHandValue(table->mDealerCards, shown) > 21)
        SetTrigger(mDealer.mResults[RESULT_BUST], TRIGGER);
    if (player > 21) SetTrigger(mPlayer.mResults[RESULT_BUST], TRIGGER);
    if (table->mState == 0 && table->mCredits > 0 && mShownDealer >= table->mDealerCount && mResultPending) Payout();
    UpdateButtons();
    return true;
}

void cFEIGEMHugeBlackjack::Payout() {
    tHugeBlackjack* table = Table();
    cCasinoScreenServices& services = *Services();
    // Cleared first, so the round is settled once and Deal accepts a new bet.
    mResultPending = false;
    const int32_t bet = table->mCredits;
    const int32_t result = casinorules::BlackjackResult(*table);
    // The result counts half bets and includes the stake: a result of 5 on a bet of 100 pays 250,
    // and on 15 it pays 37, as 75 / 2 drops the remainder. The product is taken in 64 bits so a
    // large bet cannot overflow it.
    const int32_t payout = static_cast<int32_t>(static_cast<int64_t>(result) * bet / 2);
    mLastPayout = payout;
    if (payout > bet) SetTrigger(mPlayer.mResults[RESULT_WIN], TRIGGER);
    // Comes on top of the win above: 250 on a bet of 100 exceeds both 100 and 200, so both results
    // light up.
    if (payout > 2 * static_cast<int64_t>(bet)) SetTrigger(mPlayer.mResults[RESULT_BJ], TRIGGER);
    if (payout == bet) SetTrigger(mPlayer.mResults[RESULT_PUSH], TRIGGER);
    if (payout < bet) SetTrigger(mPlayer.mResults[RESULT_LOSE], TRIGGER);
    switch (result) {
        case casinorules::RESULT_PUSH: services.PostSound("SlotWinSmall", nullptr, 0); break;
        case casinorules::RESULT_WIN: services.PostSound("SlotWinBig", nullptr, 0); break;
        case casinorules::RESULT_BLACKJACK:
            services.PostSound("SlotWinJackpot", nullptr, 0);
            services.PlayJackpotEffect();
            break;
        default: services.PostSound("SlotLose", nullptr, 0); break;
    }
    // Only a loss plays the losing animation; a push counts as a win here.
    services.PlayPlayerAnimation(result == casinorules::RESULT_LOSE ? ANIM_LOSE : ANIM_WIN);
    dbLog("[FE] Giant blackjack: result %d of a bet of %d pays %d\n", result, bet, payout);
    // Every machine settles the round; only the dealing player's own machine pays their stake.
    if (payout > 0 && mRoundUser >= 0 && mRoundUser == services.GetLocalPlayer()) services.AwardPlayerMoney(payout);
    // With no bet left, neither WriteDealerTotal nor Update will treat this round as payable
    // again.
    table->mCredits = 0;
}

// Relies on Update having checked the table and the services.
void cFEIGEMHugeBlackjack::UpdateButtons() {
    const tHugeBlackjack* table = Table();
    cCasinoScreenServices& services = *Services();
    // During a round the deal part is kept but prompts for a hit. Doubling is offered only with
    // two cards, matching the test in HandleEvent.
    if (table->mState == 1) {
        services.SetPart(PART_DEAL, true, FUNCTION_IN_GAME, PROMPT_HIT);
        services.SetPart(PART_HIT, true, 0, 0);
        services.SetPart(PART_DOUBLE, table->mPlayerCount == 2, 0, 0);
        services.SetPlayFlag(true);
    } else {
        services.SetPart(PART_DEAL, true, PART_DEAL, PROMPT_DEAL);
        services.SetPart(PART_HIT, false, 0, 0);
        services.SetPart(PART_DOUBLE, false, 0, 0);
        services.SetPlayFlag(false);
    }
}
