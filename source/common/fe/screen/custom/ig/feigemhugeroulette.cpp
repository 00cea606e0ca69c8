// The giant roulette machine's screen over the casino state's wheel and the roulette rules.
#include "source/common/fe/screen/custom/ig/feigemhugeroulette.h"

#include <cmath>
#include <cstdio>

#include "library/frontendlib/common/festringtable.h"
#include "library/systemlib/common/hash.h"
#include "source/common/ai/casinostate/casinorules.h"
#include "source/common/ai/casinostate/casinostate.h"
#include "source/common/core/broadcastevents.h"

using namespace fecasino;

namespace {

// One whole turn in radians. Update and EndSpin reduce mAngle by this with fmod, so the angle
// stays small however long the wheel turns and the sine and cosine keep their precision.
constexpr float WHEEL_TURN = 6.2831853f;
constexpr float HALF_TURN = 3.14159265f;
// The pockets around the wheel in order (37 is "00"): a pocket's angle is its place times 2 pi / 38.
constexpr int32_t WHEEL_ORDER[casinorules::NUM_POCKETS] = {0,  28, 9,  26, 30, 11, 7,  20, 32, 17, 5,  22, 34,
                                                           15, 3,  24, 36, 13, 1,  37, 27, 10, 25, 29, 12, 8,
                                                           19, 31, 18, 6,  21, 33, 16, 4,  23, 35, 14, 2};
constexpr const char* AXIS_NAMES[3] = {"AudioPosX", "AudioPosY", "AudioPosZ"};

// Searches for the pocket's place, because numbers that follow each other do not lie side by side:
// pocket 9 is at place 2, so its angle is 2 * 6.283 / 38, about 0.33. A number not on the wheel
// gets 0, the same angle as pocket 0.
float PocketAngle(int32_t pocket) {
    for (int32_t place = 0; place < casinorules::NUM_POCKETS; ++place)
        if (WHEEL_ORDER[place] == pocket) return static_cast<float>(place) * WHEEL_TURN / casinorules::NUM_POCKETS;
    return 0.0f;
}

// The double zero is held as a number of its own and needs its own text, or it would print as
// "37". The plain zero goes through the number branch and prints "0".
void PocketText(int32_t pocket, char* out, int32_t length) {
    if (pocket == casinorules::POCKET_DOUBLE_ZERO)
        std::snprintf(out, static_cast<size_t>(length), "00");
    else
        std::snprintf(out, static_cast<size_t>(length), "%d", pocket);
}

}  // namespace

// This count is the modulus when the target button is pressed, so TargetText must have a text for
// each target from 0 to the count less one.
int32_t cFEIGEMHugeRoulette::TargetCount(int32_t type) { return casinorules::RouletteTargetCount(type); }

// Types 1 to 9 have consecutive string ids, so type 4 gives 0x15BD. Types 10 and 11 share one
// string, and any other type, 12 included, gets the last.
int32_t cFEIGEMHugeRoulette::CategoryTextId(int32_t type) {
    if (type >= 1 && type <= 9) return 0x15BA + (type - 1);
    return type == 10 || type == 11 ? 0x15C3 : 0x15C4;
}

// Targets count from 0 within their type. Types 1 to 5 take their text from the string table,
// types 6 to 11 build it from the table's numbers, and the rest treat the target as a pocket.
void cFEIGEMHugeRoulette::TargetText(int32_t type, int32_t target, char* out, int32_t length) {
    const size_t size = static_cast<size_t>(length);
    const auto text = [&](int32_t id) { std::snprintf(out, size, "%s", cFEStringTable::GetString(id)); };
    switch (type) {
        // The two strings are taken in falling order here: target 0 has the higher id, unlike the
        // types below, which add the target to a base.
        case 1: text(target == 0 ? 0x15AE : 0x15AD); break;
        case 2: text(0x15AB + target); break;
        case 3: text(0x15A9 + target); break;
        case 4: text(0x15B7 + target); break;
        case 5: text(0x15A6 + target); break;
        // Each target starts one row of three further on and covers two rows, so neighbours
        // overlap: target 0 is "1-6", target 1 is "4-9".
        case 6: std::snprintf(out, size, "%d-%d", 3 * target + 1, 3 * target + 6); break;
        case 7: std::snprintf(out, size, "0,00,1-3"); break;
        case 8: {
            // Two corners a row: the first and second columns' numbers start them.
            const int32_t first = 3 * (target / 2) + 1 + target % 2;
            // Target 3 gives first = 3 * 1 + 1 + 1 = 5 and the text "5,6,8,9": a number, its
            // neighbour in the row and the two below them.
            std::snprintf(out, size, "%d,%d,%d,%d", first, first + 1, first + 3, first + 4);
            break;
        }
        case 9: std::snprintf(out, size, "%d-%d", 3 * target + 1, 3 * target + 3); break;
        // A pair down a column: the numbers of one column are three apart, so target 0 is "1,4".
        case 10: std::snprintf(out, size, "%d,%d", target + 1, target + 4); break;
        case 11:
            if (target == 0) {
                std::snprintf(out, size, "0,00");
            } else {
                // Target 0 is taken by the two zeros, so the pairs within a row are counted from
                // target 1: targets 1, 2 and 3 give "1,2", "2,3" and "4,5".
                const int32_t first = 3 * ((target - 1) / 2) + 1 + (target - 1) % 2;
                std::snprintf(out, size, "%d,%d", first, first + 1);
            }
            break;
        default: PocketText(target, out, length); break;
    }
}

void cFEIGEMHugeRoulette::Sound(const char* name) { Services()->PostSound(name, "SlotTheme", THEME); }

// Heard only on the machine whose button was pressed, since HandleEvent calls it and the received
// move does not.
void cFEIGEMHugeRoulette::Press(const char* sound) {
    Sound("GiantMachineButtonHit");
    Sound(sound);
}

// Scene time in thirtieths of a second, rounded to the nearest: 2.5 seconds is frame 75. On this
// scale SPIN_FRAMES is one minute.
int32_t cFEIGEMHugeRoulette::NowFrames() const {
    return static_cast<int32_t>(std::lround(Services()->GetSceneSeconds() * 30.0f));
}

bool cFEIGEMHugeRoulette::Init() {
    Subscribe();
    char name[16];
    for (int32_t i = 0; i < 5; ++i) {
        std::snprintf(name, sizeof(name), "history%d", i + 1);
        mHistory[i] = Find(name);
        std::snprintf(name, sizeof(name), "bet%d", i + 1);
        mBetWidgets[i] = Find(name);
    }
    mWheel = Find("wheel");
    mBall = Find("ballGroup");
    mTable = Find("roulette_table");
    mCategory = Find("category");
    mTargetWidget = Find("subcategory");
    // The history the wheel keeps shows from the start.
    mResultsReady = true;
    // Nothing is drawn here. The flags make the first Update fill in the history and the bets, and
    // the initial STATE_RESULTS makes it offer the start button.
    mBetsChanged = true;
    mRedraw = true;
    return true;
}

// A fresh tBet is type 1, target 0 and no money, so choosing begins again from the first type. The
// ownership flags must go too, or a later bet in the same slot could be paid to the wrong player.
void cFEIGEMHugeRoulette::ResetBets() {
    for (int32_t i = 0; i < NUM_BETS; ++i) {
        mBets[i] = tBet();
        mLocalBets[i] = false;
    }
    mBetCount = 0;
}

// Sends the bets as they stand before the move and changes nothing itself. OnAVEvent applies the
// move when it arrives, on the sending machine as well, so every machine runs the same steps.
void cFEIGEMHugeRoulette::SendMove(int32_t move, int32_t pocket) {
    cSlotMachineHugeRouletteBroadcastEvent event;
    event.mCommand = move;
    event.mResult = pocket;
    // The placed bets and the one being chosen.
    const int32_t count = mBetCount < NUM_BETS ? mBetCount + 1 : NUM_BETS;
    event.SetBetCount(count);
    // The entry after the placed bets carries an amount of 0, which is how the receiver tells the
    // bet being chosen from the placed ones. With two bets placed, three entries go out.
    for (int32_t i = 0; i < count; ++i) event.SetBet(i, mBets[i].mType, mBets[i].mTarget, mBets[i].mAmount);
    Services()->Broadcast(event);
}

// Called with localOnly false to judge a pocket for all bets, and with true to find what this
// machine pays. The sum is kept in 64 bits and capped, so it cannot wrap to a negative amount.
int32_t cFEIGEMHugeRoulette::Winnings(int32_t pocket, bool localOnly) const {
    int64_t sum = 0;
    for (int32_t i = 0; i < mBetCount; ++i)
        if (!localOnly || mLocalBets[i])
            sum += casinorules::RouletteWinnings(pocket, mBets[i].mType, mBets[i].mTarget, mBets[i].mAmount);
    return static_cast<int32_t>(sum > INT32_MAX ? INT32_MAX : sum);
}

// Stops at the first pocket that wins any placed bet, whoever placed it. A luck level of 3 allows
// at most four spins of the wheel in all; without a local player the first pocket stands.
int32_t cFEIGEMHugeRoulette::DrawPocket() const {
    int32_t pocket = casinorules::RouletteSpin();
    int32_t redraws = Services()->GetLocalPlayer() >= 0 ? Services()->GetLuckLevel() : 0;
    while (redraws > 0 && Winnings(pocket, false) == 0) {
        pocket = casinorules::RouletteSpin();
        --redraws;
    }
    return pocket;
}

bool cFEIGEMHugeRoulette::HandleEvent(const tFEEventRecord& event, uint32_t) {
    if (event.mKind != tFEEventRecord::KIND_NAMED || Services() == nullptr) return false;
    const uint32_t name = event.mNameHash;
    if (name == HashName("Start")) {
        Press("RouletteChooseLuckyMarble");
        // The table's two triggers are opposites, so the old one is cleared before the new one is
        // set. StartSpin does the reverse.
        ClearTrigger(mTable, TRIGGER_DECREASE);
        SetTrigger(mTable, TRIGGER_INCREASE);
        // This press is not sent: the state and the emptied bets change on this machine at once,
        // and later moves carry the bets to the others.
        mSpinState = STATE_BETTING;
        ResetBets();
        mBetsChanged = true;
        mRedraw = true;
        return true;
    }
    if (name == HashName("Category")) {
        Press("RouletteChooseCategory");
        SendMove(MOVE_CATEGORY, 0);
        return true;
    }
    if (name == HashName("SubCategory")) {
        Press("RouletteChooseBetType");
        SendMove(MOVE_TARGET, 0);
        return true;
    }
    if (name == HashName("Bet")) {
        Press("RouletteChooseBet");
        SendMove(MOVE_BET, 0);
        return true;
    }
    if (name == HashName("Spin")) {
        Press("RouletteStartAndSpin");
        // The pocket is drawn before sending, so all machines stop at the same number instead of
        // each drawing its own.
        SendMove(MOVE_SPIN, DrawPocket());
        return true;
    }
    // These names are reported as handled although their values are not used here.
    for (const char* axis : AXIS_NAMES)
        if (name == HashName(axis)) return true;
    return name == HashName("SlotTheme");
}

// Replaces the bets with those in the move, then applies the command to them. Taking the whole
// list each time brings a machine that missed an earlier move back in step.
void cFEIGEMHugeRoulette::OnAVEvent(const tAVEvent* event) {
    const cBroadcastEvent* received = MoveOf(event, AV_EVENT_MOVE);
    if (received == nullptr || Services() == nullptr) return;
    const auto* move = static_cast<const cSlotMachineHugeRouletteBroadcastEvent*>(received);
    const bool fromHere = move->GetHeaderUser() == Services()->GetLocalPlayer();
    // The handler passed only whole moves: types 1..12, targets within their type, amounts up to 500.
    int32_t placed = 0;
    for (int32_t i = 0; i < NUM_BETS; ++i) {
        const bool sent = i < move->mBetCount;
        mBets[i] = sent ? tBet{move->mBets[i].mCategory, move->mBets[i].mSubCategory, move->mBets[i].mAmount} : tBet();
        // Counts only the unbroken run of paid bets from the first slot: amounts 500, 500, 0 give
        // 2, and the third slot is the bet being chosen.
        if (sent && mBets[i].mAmount > 0 && placed == i) ++placed;
        // Ownership is not part of the move. It is kept from the time the bet was placed and
        // dropped once its slot is empty.
        if (!sent || mBets[i].mAmount == 0) mLocalBets[i] = false;
    }
    mBetCount = placed;
    // With all five bets placed there is no bet being chosen. The clamp only keeps the reference
    // inside the array, and the cases below test mBetCount before they write through it.
    tBet& current = mBets[mBetCount < NUM_BETS ? mBetCount : NUM_BETS - 1];
    switch (move->mCommand) {
        case MOVE_SPIN: StartSpin(move->mResult); break;
        case MOVE_CATEGORY:
            if (mBetCount < NUM_BETS) {
                // Type 0 is skipped: after 12 the remainder is 0, which becomes 1.
                current.mType = (current.mType + 1) % NUM_BET_TYPES;
                if (current.mType == 0) current.mType = 1;
                // Types have different numbers of targets, so the old target may not exist in the
                // new type.
                current.mTarget = 0;
            }
            break;
        case MOVE_TARGET:
            if (mBetCount < NUM_BETS && TargetCount(current.mType) > 0)
                current.mTarget = (current.mTarget + 1) % TargetCount(current.mType);
            break;
        case MOVE_BET:
            if (mBetCount >= NUM_BETS) break;
            Services()->PostSound("GHudSlotBet", "SlotTheme", THEME);
            current.mAmount = BET_AMOUNT;
            // Written before the count grows, while mBetCount is still the index of this bet.
            mLocalBets[mBetCount] = fromHere;
            ++mBetCount;
            // The next choice starts from the bet just placed, so pressing the bet button again
            // repeats it.
            if (mBetCount < NUM_BETS) mBets[mBetCount] = tBet{current.mType, current.mTarget, 0};
            // The fifth bet spins at once; the machine that placed it draws the pocket for every machine.
            if (mBetCount == NUM_BETS && fromHere) SendMove(MOVE_SPIN, DrawPocket());
            break;
        default: break;
    }
    mBetsChanged = true;
    mRedraw = true;
}

void cFEIGEMHugeRoulette::StartSpin(int32_t pocket) {
    mPocket = pocket;
    ClearTrigger(mTable, TRIGGER_INCREASE);
    SetTrigger(mTable, TRIGGER_DECREASE);
    Show(mCategory, false);
    Show(mTargetWidget, false);
    mSpinState = STATE_FAST;
    // The latest moment the spin may end. Normally the wheel reaches its slowest speed well before
    // this.
    mEndFrame = NowFrames() + SPIN_FRAMES;
    Services()->PostSound("MinigameRouletteSpin", "SlotTheme", THEME);
    SetTrigger(mBall, TRIGGER);
    // The betting buttons go off at once, without waiting for a redraw, which is skipped while the
    // display is busy.
    for (int32_t part = PART_FIRST_BET_BUTTON; part < PART_SPIN; ++part) Services()->SetPart(part, false, 0, 0);
}

// The pocket enters the history before mResultsReady lets Redraw read it. mBetsChanged is not set
// here, because redrawing the bets would overwrite the win and lose texts Settle puts in their
// widgets.
void cFEIGEMHugeRoulette::EndSpin() {
    ClearTrigger(mBall, TRIGGER);
    SetTrigger(mBall, STATE_NORMAL);
    if (cCasinoState* casino = Services()->GetCasinoState())
        casinorules::RoulettePushHistory(casino->GetRoulette(), mPocket);
    Settle();
    mResultsReady = true;
    // The wheel rests half a turn past the pocket's own angle: pocket 28 gives 0.165 + 3.142,
    // about 3.307.
    mAngle = std::fmod(PocketAngle(mPocket) + HALF_TURN, WHEEL_TURN);
    mRedraw = true;
}

void cFEIGEMHugeRoulette::Settle() {
    char stream[32];
    std::snprintf(stream, sizeof(stream),
                  mPocket == casinorules::POCKET_DOUBLE_ZERO ? "GambRoulette00" : "GambRoulette%d", mPocket);
    Services()->PlayStream(stream, "streamfx.big", "JumboGMach");
    char target[32], text[TEXT_LENGTH];
    // Shows the outcome of every placed bet, including those of other players; the money is worked
    // out separately below.
    for (int32_t i = 0; i < mBetCount; ++i) {
        const tBet& bet = mBets[i];
        const int32_t won = casinorules::RouletteWinnings(mPocket, bet.mType, bet.mTarget, bet.mAmount);
        TargetText(bet.mType, bet.mTarget, target, sizeof(target));
        if (won > 0) {
            // The typed formatter: the target's text, then the win.
            char named[TEXT_LENGTH];
            SubstituteName(named, sizeof(named), cFEStringTable::GetString(0x15C5), target);
            SubstituteNumber(text, sizeof(text), named, won);
            SetTrigger(mBetWidgets[i], TRIGGER_INCREASE);
            Sound("RouletteWin");
        } else {
            SubstituteName(text, sizeof(text), cFEStringTable::GetString(0x15C6), target);
            SetTrigger(mBetWidgets[i], TRIGGER_DECREASE);
            Sound("RouletteLose");
        }
        SetText(mBetWidgets[i], text);
    }
    // Each machine pays the bets its own player placed.
    mLastWinnings = Winnings(mPocket, true);
    // Paid once, as the sum of the local bets, after all results are shown.
    if (mLastWinnings > 0) Services()->AwardPlayerMoney(mLastWinnings);
}

bool cFEIGEMHugeRoulette::Update() {
    if (Services() == nullptr) return true;
    if (mSpinState == STATE_FAST || mSpinState == STATE_SLOWING) {
        const int32_t remaining = mEndFrame - NowFrames();
        if (mSpinState == STATE_FAST) {
            mSpeed = FAST_SPEED;
            mAngle += mSpeed;
            // Slowing begins when 1500 of the 1800 frames are left, ten seconds into the spin.
            if (remaining <= SLOWING_FRAMES) mSpinState = STATE_SLOWING;
        } else {
            // Falls by a fixed step per update and never below the slowest speed: from 0.15 in
            // steps of 0.00165 it gets to 0.01 on the 85th update.
            mSpeed = mSpeed - SLOWING_STEP > SLOWEST_SPEED ? mSpeed - SLOWING_STEP : SLOWEST_SPEED;
            mAngle += mSpeed;
            // The ball comes to rest once the wheel has slowed to its slowest, or when the spin's time is up.
            if (mSpeed <= SLOWEST_SPEED || remaining <= 0) EndSpin();
        }
        mAngle = std::fmod(mAngle, WHEEL_TURN);
        // fmod keeps the sign of its input, so a negative angle is lifted back into the range from
        // 0 to a full turn.
        if (mAngle < 0.0f) mAngle += WHEEL_TURN;
    }
    if (mWheel != nullptr) {
        // A turn about the z axis as a quaternion, which takes half the angle. It is written on
        // each update, so the wheel also holds its rest position between spins.
        mWheel->mRotation = QUAT(0.0f, 0.0f, std::sin(mAngle * 0.5f), std::cos(mAngle * 0.5f));
        mWheel->SetFlag(cFEWidget::TRANSFORM_DIRTY, true);
    }
    if (mRedraw) Redraw();
    return true;
}

void cFEIGEMHugeRoulette::Redraw() {
    mRedraw = false;
    // Leaving here keeps mResultsReady and mBetsChanged set, so that work is still done by a later
    // redraw.
    if (Services()->IsDisplayBusy()) return;
    char text[TEXT_LENGTH], target[32];
    if (mResultsReady) {
        mResultsReady = false;
        if (cCasinoState* casino = Services()->GetCasinoState()) {
            for (int32_t i = 0; i < 5; ++i) {
                const int32_t pocket = casinorules::RouletteHistory(casino->GetRoulette(), i);
                PocketText(pocket, text, sizeof(text));
                SetText(mHistory[i], text);
                const COORD4 colour = casinorules::RoulettePocketColour(pocket);
                if (mHistory[i] != nullptr) {
                    mHistory[i]->mColour[0] = colour.x;
                    mHistory[i]->mColour[1] = colour.y;
                    mHistory[i]->mColour[2] = colour.z;
                    mHistory[i]->mColour[3] = colour.w;
                }
            }
        }
        // A finished spin shows its results; the history shown as the screen opens changes no state.
        if (mSpinState == STATE_SLOWING) mSpinState = STATE_RESULTS;
    }
    if (mBetsChanged) {
        mBetsChanged = false;
        for (int32_t i = 0; i < NUM_BETS; ++i) {
            cFEWidget* widget = mBetWidgets[i];
            // Removes the win and lose triggers left by the last settled spin before the slots are
            // used for new bets.
            ClearTrigger(widget, TRIGGER_INCREASE | TRIGGER_DECREASE);
            SetTrigger(widget, STATE_NORMAL);
            Show(widget, mBets[i].mAmount > 0);
            // The typed formatter: the machine's bet, then the target's text.
            char numbered[TEXT_LENGTH];
            TargetText(mBets[i].mType, mBets[i].mTarget, target, sizeof(target));
            SubstituteNumber(numbered, sizeof(numbered), cFEStringTable::GetString(0x15B0), BET_AMOUNT);
            SubstituteName(text, sizeof(text), numbered, target);
            SetText(widget, text);
        }
    }
    // The two choice texts show only while a bet can still be added, which also keeps the index
    // mBetCount below within the array.
    const bool choosing = mSpinState == STATE_BETTING && mBetCount < NUM_BETS;
    Show(mCategory, choosing);
    Show(mTargetWidget, choosing);
    if (choosing) {
        const tBet& current = mBets[mBetCount];
        SetText(mCategory, cFEStringTable::GetString(CategoryTextId(current.mType)));
        TargetText(current.mType, current.mTarget, target, sizeof(target));
        SetText(mTargetWidget, target);
    }
    UpdateButtons();
}

// One part serves two purposes: it spins while betting, once at least one bet is placed, and
// starts a new round when the results are up. While the wheel turns it is off, so no second spin
// can begin.
void cFEIGEMHugeRoulette::UpdateButtons() {
    cCasinoScreenServices& services = *Services();
    for (int32_t part = PART_FIRST_BET_BUTTON; part < PART_SPIN; ++part)
        services.SetPart(part, mSpinState == STATE_BETTING, 0, 0);
    if (mSpinState == STATE_BETTING)
        services.SetPart(PART_SPIN, mBetCount > 0, FUNCTION_SPIN, PROMPT_SPIN);
    else if (mSpinState == STATE_RESULTS)
        services.SetPart(PART_SPIN, true, FUNCTION_START, PROMPT_START);
    else
        services.SetPart(PART_SPIN, false, 0, 0);
}
