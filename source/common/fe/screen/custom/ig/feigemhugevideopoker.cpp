// The giant video poker machine's screen over the casino state's machine and the video poker rules.
#include "source/common/fe/screen/custom/ig/feigemhugevideopoker.h"

#include <cstdio>

#include "library/frontendlib/common/festringtable.h"
#include "library/systemlib/common/hash.h"
#include "source/common/ai/casinostate/casinorules.h"
#include "source/common/core/broadcastevents.h"

using namespace fecasino;

namespace {

// The held-card index 1..5 of "Hold1".."Hold5"; 0 for another name.
int32_t HoldNumber(uint32_t name) {
    // Holds "Hold", one digit and the ending zero with room to spare.
    char text[8];
    for (int32_t n = 1; n <= cFEIGEMHugeVideoPoker::NUM_CARDS; ++n) {
        std::snprintf(text, sizeof(text), "Hold%d", n);
        if (HashName(text) == name) return n;
    }
    return 0;
}

// Five zeros mean that no cards are dealt. A single zero does not, so one other card is enough to
// count as a hand.
bool HasHand(const tHugeVideoPoker& machine) {
    for (int32_t card : machine.mHand)
        if (card != 0) return true;
    return false;
}

// The pairs, two pairs, trips and quads win with the cards of the shared rank alone.
bool WinsByRank(int32_t category) { return category == 1 || category == 2 || category == 3 || category == 7; }

}  // namespace

// The hand, held cards and credits live in the casino state, not in the screen. The result is null
// without services or a casino state, and callers must test it.
tHugeVideoPoker* cFEIGEMHugeVideoPoker::Machine() const {
    cCasinoState* casino = Services() != nullptr ? Services()->GetCasinoState() : nullptr;
    return casino != nullptr ? &casino->GetVideoPoker() : nullptr;
}

void cFEIGEMHugeVideoPoker::Sound(const char* name) { Services()->PostSound(name, "SlotTheme", mTheme); }

bool cFEIGEMHugeVideoPoker::Init() {
    Subscribe();
    char name[16];
    for (int32_t i = 0; i < NUM_CARDS; ++i) {
        std::snprintf(name, sizeof(name), "Card%d", i + 1);
        mCards[i] = Find(name);
        std::snprintf(name, sizeof(name), "Hold%d", i + 1);
        mHolds[i] = Find(name);
        Show(mHolds[i], false);
    }
    mWin = Find("win");
    mLose = Find("lose");
    mMessage = Find("message_area");
    Show(mMessage, false);
    if (Services() != nullptr) Sound("SlotEnter");
    // A hand the machine finished before this screen opened was settled then.
    if (const tHugeVideoPoker* machine = Machine()) mSettled = machine->mState == 0;
    // The first Update draws whatever the record holds, so a hand in progress appears when the
    // screen opens.
    mRedraw = true;
    return true;
}

// Sends the whole record, so it must be called after the record is changed. It does not test
// Machine() for null; Draw and HandleEvent do so before calling.
void cFEIGEMHugeVideoPoker::SendMove(int32_t move) {
    const tHugeVideoPoker* machine = Machine();
    cSlotMachineHugeVideoPokerBroadcastEvent event;
    event.Set(move, machine->mState, machine->mCount, machine->mCredits, machine->mHand, machine->mHeld);
    Services()->Broadcast(event);
}

// One button does both steps: in state 0 it takes the bet and deals, in state 1 it replaces cards.
// The result is worked out on this machine and then sent.
bool cFEIGEMHugeVideoPoker::Draw(int32_t bet) {
    tHugeVideoPoker* machine = Machine();
    if (machine == nullptr) return true;
    const int32_t player = Services()->GetLocalPlayer();
    // The stake is noted only as a new hand begins, so the value that comes with the second press
    // cannot change it.
    if (machine->mState == 0 && player >= 0 && player < tHugeVideoPoker::NUM_CREDITS) machine->mCredits[player] = bet;
    // Luck applies only to the second step, not to the deal.
    int32_t redraws = player >= 0 && machine->mState == 1 ? Services()->GetLuckLevel() : 0;
    // The rules change the record in place. This copy lets each further try start from the same
    // cards and holds, and gives the category the draw has to beat.
    const tHugeVideoPoker before = *machine;
    const int32_t category = casinorules::VideoPokerEvaluate(before);
    machine->mState = casinorules::VideoPokerDealOrDraw(*machine);
    // The player's luck draws again while the hand is no better than it was.
    while (redraws > 0 && casinorules::VideoPokerEvaluate(*machine) <= category) {
        *machine = before;
        machine->mState = casinorules::VideoPokerDealOrDraw(*machine);
        // A luck level of 2 allows three draws at most. When the tries run out, the last draw
        // stands even if it is no better.
        --redraws;
    }
    SendMove(MOVE_DRAW);
    return true;
}

bool cFEIGEMHugeVideoPoker::HandleEvent(const tFEEventRecord& event, uint32_t) {
    if (event.mKind != tFEEventRecord::KIND_NAMED || Services() == nullptr) return false;
    const uint32_t name = event.mNameHash;
    if (name == HashName("Draw")) return Draw(event.mValue);
    if (name == HashName("SlotTheme")) {
        mTheme = event.mValue;
        return true;
    }
    const char* AXES[3] = {"AudioPosX", "AudioPosY", "AudioPosZ"};
    for (int32_t axis = 0; axis < 3; ++axis) {
        if (name != HashName(AXES[axis])) continue;
        // Positions arrive as whole thousandths: 1500 becomes 1.5.
        mPosition[axis] = static_cast<float>(event.mValue) * 0.001f;
        return true;
    }
    if (const int32_t n = HoldNumber(name)) {
        tHugeVideoPoker* machine = Machine();
        // Cards can be held only between the deal and the draw. At other times the event is
        // reported as not handled.
        if (machine == nullptr || machine->mState != 1) return false;
        Sound("GiantMachineButtonHit");
        // Chosen before the flag is flipped, so a card held until now gets the release sound.
        Sound(machine->mHeld[n - 1] ? "SlotUnHold" : "SlotHold");
        machine->mHeld[n - 1] = !machine->mHeld[n - 1];
        SendMove(n - 1);
        return true;
    }
    return false;
}

// Reads only the command and the state from the move. The cards are drawn by the next Update from
// the casino state's record.
void cFEIGEMHugeVideoPoker::OnAVEvent(const tAVEvent* event) {
    const cBroadcastEvent* received = MoveOf(event, AV_EVENT_MOVE);
    if (received == nullptr) return;
    const auto* move = static_cast<const cSlotMachineHugeVideoPokerBroadcastEvent*>(received);
    // A new hand is dealt: the next finished hand is settled.
    if (move->mState == 1) mSettled = false;
    if (move->mCommand == MOVE_DRAW && Services() != nullptr) {
        Sound("GiantMachineButtonHit");
        Sound(move->mState == 0 ? "SlotStart" : "SlotDraw");
        // Clears the last result's message, win and lose effects and card marks, which would
        // otherwise stay over the new cards.
        Show(mMessage, false);
        ClearTrigger(mWin, TRIGGER);
        ClearTrigger(mLose, TRIGGER);
        for (cFEWidget* card : mCards) {
            ClearTrigger(card, TRIGGER | STATE_DISABLE);
            SetTrigger(card, STATE_NORMAL);
        }
    }
    mRedraw = true;
}

bool cFEIGEMHugeVideoPoker::Update() {
    if (!mRedraw || Services() == nullptr) return true;
    mRedraw = false;
    // mSettled is untouched on this path, so a finished hand is still paid by a later redraw.
    if (Services()->IsDisplayBusy()) return true;
    tHugeVideoPoker* machine = Machine();
    if (machine == nullptr) return true;
    const bool hand = HasHand(*machine);
    for (int32_t i = 0; i < NUM_CARDS; ++i) {
        // Frame 0 is used when there is no hand, so cards are shifted by one: card 0 is frame 1.
        SetFrame(mCards[i], hand ? machine->mHand[i] + 1 : 0);
        Show(mHolds[i], machine->mHeld[i]);
    }
    if (machine->mState == 1) mSettled = false;
    // A finished hand stays in the record with state 0, and mSettled keeps later redraws from
    // paying it again.
    if (hand && machine->mState == 0 && !mSettled) Payout(*machine);
    // The draw button is on in both states and only its prompt changes; the hold buttons below
    // work only in state 1.
    Services()->SetPart(PART_DRAW, true, PART_DRAW, machine->mState == 1 ? PROMPT_DRAW : PROMPT_DEAL);
    for (int32_t i = 0; i < NUM_CARDS; ++i) Services()->SetPart(PART_FIRST_HOLD + i, machine->mState == 1, 0, 0);
    return true;
}

// The hand's effects play on each machine when any player's bet wins, while the money depends on
// the local player's credits alone.
void cFEIGEMHugeVideoPoker::Payout(tHugeVideoPoker& machine) {
    cCasinoScreenServices& services = *Services();
    mSettled = true;
    const int32_t category = casinorules::VideoPokerEvaluate(machine);
    const int64_t multiplier = casinorules::VideoPokerMultiplier(category);
    // The sum of every player's bet decides the effects; each machine pays its own player's stake.
    if (multiplier * casinorules::VideoPokerTotalBet(machine) <= 0) {
        Sound("SlotLose");
        services.PlayPlayerAnimation(ANIM_LOSE);
        SetTrigger(mLose, TRIGGER);
    } else {
        services.PlayPlayerAnimation(ANIM_WIN);
        Show(mMessage, true);
        SetText(mMessage, cFEStringTable::GetString(casinorules::VideoPokerHandNameId(category)));
        SetTrigger(mWin, TRIGGER);
        // Hands below a straight get the plain win sound; a straight or better gets the jackpot
        // sound and effect.
        if (category < casinorules::CATEGORY_STRAIGHT) {
            Sound("SlotWin");
        } else {
            Sound("SlotWinJackpot");
            services.PlayJackpotEffect();
        }
        for (int32_t i = 0; i < NUM_CARDS; ++i) {
            // Hands that win as a whole mark all five cards. For the others a card must share its
            // rank with another: with ranks 9, 9, 4, 2 and 7 only the first two are marked.
            bool winning = !WinsByRank(category);
            for (int32_t j = 0; j < NUM_CARDS && !winning; ++j)
                winning =
                    j != i && machine.mHand[j] / casinorules::NUM_SUITS == machine.mHand[i] / casinorules::NUM_SUITS;
            if (winning)
                SetTrigger(Child(mCards[i], "winninghand"), TRIGGER);
            else
                SetTrigger(Child(mCards[i], "losing_card_disable"), STATE_DISABLE);
        }
    }
    const int32_t player = services.GetLocalPlayer();
    // The index is checked because there may be no local player; the bet is then 0 and nothing is
    // paid.
    const int64_t bet = player >= 0 && player < tHugeVideoPoker::NUM_CREDITS ? machine.mCredits[player] : 0;
    const int64_t won = multiplier * bet;
    // The product is made in 64 bits and capped, so a large bet cannot overflow into a negative
    // payout.
    mLastPayout = static_cast<int32_t>(won > INT32_MAX ? INT32_MAX : won);
    if (mLastPayout > 0) services.AwardPlayerMoney(mLastPayout);
    // Cleared only after the payout has read them, so a stake counts for one hand.
    for (int32_t& credits : machine.mCredits) credits = 0;
}
