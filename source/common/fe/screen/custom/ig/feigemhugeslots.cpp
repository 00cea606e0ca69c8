// The giant three-reel machine's screen.
#include "source/common/fe/screen/custom/ig/feigemhugeslots.h"

#include <cstdio>

#include "library/systemlib/common/hash.h"
#include "library/systemlib/common/timer.h"
#include "source/common/ai/casinostate/casinorules.h"
#include "source/common/core/broadcastevents.h"

using namespace fecasino;

namespace {

// The bet's multiplier by the paying symbol; the wild (7) pays as three of itself.
constexpr int32_t PAY[cFEIGEMHugeSlots::STRIP] = {100, 10, 50, 25, 1, 2, 5, 100};

// The reel (1..3) of "EndSpin1".."EndSpin3"; 0 for another name.
int32_t ReelEnd(uint32_t name, int32_t reels) {
    // Events carry only the hash of their name, so each possible name is built and hashed for the
    // comparison.
    char text[16];
    for (int32_t n = 1; n <= reels; ++n) {
        std::snprintf(text, sizeof(text), "EndSpin%d", n);
        if (HashName(text) == name) return n;
    }
    return 0;
}

uint32_t RandomSpin() {
    // The casino stream gives 15 bits a draw: two cover the three reels' bytes.
    const uint32_t low = Rand(casinorules::RANDOM_STREAM) & 0x7FFFu;
    // The second draw fills bits 15 to 29. The third reel reads bits 16 to 18, which one draw
    // would leave at zero. The top two bits stay clear, so the value remains positive when sent as
    // a signed number.
    return low | ((Rand(casinorules::RANDOM_STREAM) & 0x7FFFu) << 15);
}

}  // namespace

int32_t cFEIGEMHugeSlots::Multiplier(int32_t a, int32_t b, int32_t c) {
    // Wins are three alike, two alike with a wild, or one symbol with two wilds. A single wild
    // beside two different symbols loses.
    const bool wins = (a == b && (a == c || c == WILD)) || (a == c && b == WILD) ||
                      (a == WILD && (a == b || a == c || b == c)) || (b == WILD && b == c);
    if (!wins) return 0;
    // Finds the symbol that is not wild: 7, 7, 2 and 7, 2, 7 both pay as symbol 2, fifty times the
    // bet. Three wilds leave 7 itself.
    const int32_t paying = a != WILD ? a : (a == b ? c : b);
    return paying >= 0 && paying < STRIP ? PAY[paying] : 0;
}

cFEIGEMHugeSlots::~cFEIGEMHugeSlots() {
    // A screen closed during a spin would otherwise leave the machine's buttons off, since only
    // Result turns them on again.
    if (Services() != nullptr) EnableParts(true);
}

void cFEIGEMHugeSlots::Sound(const char* name) { Services()->PostSound(name, "SlotTheme", mTheme); }

void cFEIGEMHugeSlots::EnableParts(bool enabled) {
    for (int32_t part = FIRST_PART; part <= LAST_PART; ++part) Services()->SetPart(part, enabled, 0, 0);
}

// Each reel shows the drawn symbol with its two neighbours on the strip. Symbol 0 gives frames 1,
// 0 and 7; adding STRIP before the remainder keeps the last one from going negative.
void cFEIGEMHugeSlots::SetStopFrames(uint32_t spin) {
    for (int32_t i = 0; i < mReels.GetCount(); ++i) {
        const int32_t t = Symbol(spin, i);
        cFESlotReels::tReel& reel = mReels.Reel(i);
        reel.mStopFrames[0] = (t + 1) % STRIP;
        reel.mStopFrames[1] = t;
        reel.mStopFrames[2] = (t + STRIP - 1) % STRIP;
    }
}

bool cFEIGEMHugeSlots::Init() {
    Subscribe();
    // The reels must be bound first, because the loops below run over their count. With mSpin
    // still 0, each reel starts on symbol 0.
    mReels.Bind(mScreen, 3);
    mReels.SetRestSpeed(REST_SPEED);
    SetStopFrames(mSpin);
    for (int32_t i = 0; i < mReels.GetCount(); ++i) mReels.ShowStopFrames(i);
    if (Services() != nullptr) EnableParts(true);
    return true;
}

// Bets and spins take effect in OnAVEvent, when the move comes back. The signed cast is undone
// there, so the spin's bits are unchanged.
void cFEIGEMHugeSlots::SendMove(int32_t move, uint32_t spin, int32_t bet) {
    cSlotMachineHugeSlotsBroadcastEvent event;
    event.mCommand = move;
    event.mResult = static_cast<int32_t>(spin);
    event.mMoneyIn = bet;
    Services()->Broadcast(event);
}

bool cFEIGEMHugeSlots::HandleEvent(const tFEEventRecord& event, uint32_t) {
    if (event.mKind != tFEEventRecord::KIND_NAMED || Services() == nullptr) return false;
    const uint32_t name = event.mNameHash;
    if (name == HashName("SlotTheme")) {
        mTheme = event.mValue;
        return true;
    }
    if (name == HashName("SlotId") || name == HashName("AudioPosX") || name == HashName("AudioPosY") ||
        name == HashName("AudioPosZ"))
        return true;
    if (const int32_t reel = ReelEnd(name, NUM_REELS)) {
        // The end of a reel's turn counts only during a spin, though the event is still taken as
        // handled.
        if (Services()->IsDisplayBusy() || !mSpinning) return true;
        // The names count reels from 1 and the reels are indexed from 0.
        if (mReels.Step(reel - 1, STRIP, REST_SPEED, SPEED_STEP)) Sound("SlotRowStop");
        // The last reel to stop settles the spin, whichever one it is.
        if (mReels.GetRunning() == 0) Result();
        return true;
    }
    const bool bet = name == HashName("Bet"), betMax = name == HashName("BetMax"), spin = name == HashName("Spin");
    if (!bet && !betMax && !spin) return false;
    // A running spin takes no presses.
    if (mSpinning) return true;
    if (bet) {
        const int64_t grown = static_cast<int64_t>(mBet) + event.mValue;
        const int32_t total = grown > INT32_MAX ? INT32_MAX : static_cast<int32_t>(grown);
        // The tenth equal bet is sent as the maximum: with a step of 5 and 45 already in, the
        // total of 50 goes out as MOVE_BET_MAX.
        SendMove(mBet == 9 * event.mValue ? MOVE_BET_MAX : MOVE_BET_ONE, mSpin, total);
    } else if (betMax) {
        // The event's value is the whole bet here and replaces what was in, where a single bet
        // adds to it.
        SendMove(MOVE_BET_MAX, mSpin, event.mValue);
    } else if (mBet > 0) {
        uint32_t value = RandomSpin();
        // Each level of luck allows one more draw while the spin loses. Without a local player the
        // first draw stands.
        int32_t redraws = Services()->GetLocalPlayer() >= 0 ? Services()->GetLuckLevel() : 0;
        while (redraws-- > 0 && Multiplier(value) == 0) value = RandomSpin();
        SendMove(MOVE_SPIN, value, mBet);
    }
    return true;
}

void cFEIGEMHugeSlots::OnAVEvent(const tAVEvent* event) {
    const cBroadcastEvent* received = MoveOf(event, AV_EVENT_MOVE);
    if (received == nullptr || Services() == nullptr) return;
    const auto* move = static_cast<const cSlotMachineHugeSlotsBroadcastEvent*>(received);
    // Taken from every move, so all machines hold the same bet and spin before the reels start.
    mSpin = static_cast<uint32_t>(move->mResult);
    mBet = move->mMoneyIn;
    switch (move->mCommand) {
        case MOVE_BET_ONE:
            Sound("GiantMachineButtonHit");
            Sound("SlotBetOne");
            break;
        case MOVE_BET_MAX:
            Sound("GiantMachineButtonHit");
            Sound("SlotBetMax");
            break;
        default: {
            Sound("SlotEnter");
            Sound("SlotSpin");
            // Kept until the reels stop, since Result needs to know whose machine pays.
            mSpinUser = move->GetHeaderUser();
            int32_t targets[NUM_REELS];
            for (int32_t i = 0; i < NUM_REELS; ++i) targets[i] = Symbol(mSpin, i);
            SetStopFrames(mSpin);
            mReels.Start(targets, STRIP);
            EnableParts(false);
            // Without bound reels no stop would ever arrive, and a spin marked as running would
            // refuse all further presses.
            mSpinning = mReels.GetCount() > 0;
            break;
        }
    }
}

void cFEIGEMHugeSlots::Result() {
    cCasinoScreenServices& services = *Services();
    Sound("SlotSpinEnd");
    // Computed again from mSpin on each machine. Multipliers 1 and 2 count as small wins, 5 and 10
    // as big, 25 and 50 add the jackpot effect, and 100 has the jackpot sound too.
    const int32_t multiplier = Multiplier(mSpin);
    if (multiplier == 0) {
        Sound("SlotLose");
    } else if (multiplier <= 2) {
        Sound("SlotWinSmall");
    } else if (multiplier <= 10) {
        Sound("SlotWinBig");
    } else if (multiplier <= 50) {
        services.PlayJackpotEffect();
        Sound("SlotWinBig");
    } else {
        Sound("SlotWinJackpot");
        services.PlayJackpotEffect();
    }
    // Every machine turns the reels; only the spinner's own machine pays the spinner's bet.
    const int64_t won = static_cast<int64_t>(multiplier) * mBet;
    if (won > 0 && mSpinUser >= 0 && mSpinUser == services.GetLocalPlayer())
        services.AwardPlayerMoney(won > INT32_MAX ? INT32_MAX : static_cast<int32_t>(won));
    // The bet is used up by the spin, so another needs a new bet first.
    mBet = 0;
    mSpinning = false;
    EnableParts(true);
    mTheme = -1;
}
