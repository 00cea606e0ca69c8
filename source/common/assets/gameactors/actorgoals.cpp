// The goal names, the animation goal record with its send test and wire form, and the gift table.
#include "source/common/assets/gameactors/actorgoals.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

// The macro takes just the name from each entry of GM_ACTOR_GOALS, so the names stand in the order
// of that list and a goal added there gets its name here without further work.
constexpr const char* GOAL_NAMES[] = {
#define GM_ACTOR_GOAL_NAME(enumerator, name, forward, block) name,
    GM_ACTOR_GOALS(GM_ACTOR_GOAL_NAME)
#undef GM_ACTOR_GOAL_NAME
};
// Checks the number of names against the number of goals; it cannot notice two that changed
// places.
static_assert(sizeof(GOAL_NAMES) / sizeof(GOAL_NAMES[0]) == NUM_ACTOR_GOALS);

// The heading as a share of a turn, its whole turns dropped.
float TurnFraction(float heading) {
    // trunc rounds towards zero, so the sign survives: 1.25 turns give 0.25 and -1.25 turns give
    // -0.25.
    const float turns = heading / TWO_PI;
    return turns - std::trunc(turns);
}

// Leaves out the square root, so the result must be compared with a squared limit, as HasChanged
// does for position and velocity.
float DistanceSquared(const COORD3& a, const COORD3& b) {
    const float x = a.x - b.x, y = a.y - b.y, z = a.z - b.z;
    return x * x + y * y + z * z;
}

}  // namespace

// A goal outside the table is caught before the lookup and still gives a non-null string, so the
// result can be printed or compared directly.
const char* GetActorGoalName(int32_t goal) { return goal >= 0 && goal < NUM_ACTOR_GOALS ? GOAL_NAMES[goal] : ""; }

// The wire and the AI number their target kinds separately, so a kind has to pass through here and
// not be cast. A value that is neither actor nor zombie becomes AI_TARGET_KIND_NONE.
int32_t AITargetKindFromWire(int32_t wireKind) {
    if (wireKind == tAnimGoalTarget::KIND_ACTOR) return AI_TARGET_KIND_ACTOR;
    if (wireKind == tAnimGoalTarget::KIND_ZOMBIE) return AI_TARGET_KIND_ZOMBIE;
    return AI_TARGET_KIND_NONE;
}

// Reverses AITargetKindFromWire: actor and zombie survive the trip both ways, and any other AI
// kind goes out as KIND_NONE.
int32_t WireKindFromAITarget(int32_t aiKind) {
    if (aiKind == AI_TARGET_KIND_ACTOR) return tAnimGoalTarget::KIND_ACTOR;
    if (aiKind == AI_TARGET_KIND_ZOMBIE) return tAnimGoalTarget::KIND_ZOMBIE;
    return tAnimGoalTarget::KIND_NONE;
}

// Compares this record with the last one and returns at the first difference that counts. Goal
// words, position, heading and velocity are looked at; a change in the target, the goal times or
// the status values alone does not make it true.
bool tAnimGoalRecord::HasChanged(const tAnimGoalRecord& last) const {
    // The exclusive or leaves a bit set wherever the words differ, and the mask then drops the
    // bits whose change does not matter.
    if (((mGoalWord ^ last.mGoalWord) & GOAL_WORD_MASK) != 0 || mGoalWordAfter != last.mGoalWordAfter) return true;
    if (((mSecondGoalWord ^ last.mSecondGoalWord) & GOAL_WORD_MASK) != 0 ||
        mSecondGoalWordAfter != last.mSecondGoalWordAfter)
        return true;
    if (DistanceSquared(mPosition, last.mPosition) >= SEND_DISTANCE_SQUARED) return true;
    // Headings either side of a full turn are close although their numbers are not. With the last
    // at 0.95 of a turn and this one at 0.05, the difference of 0.9 is folded to -0.1, about 0.63
    // radians instead of 5.65.
    float turn = TurnFraction(last.mHeading) - TurnFraction(mHeading);
    if (turn > 0.5f) turn -= 1.0f;
    if (turn < -0.5f) turn += 1.0f;
    if (std::fabs(turn * TWO_PI) >= SEND_HEADING) return true;
    return DistanceSquared(mVelocity, last.mVelocity) >= SEND_VELOCITY_SQUARED;
}

// Rebuilds both fields from the record's present contents. Write copies them as they stand, so
// this has to run after the last change to the record and before Write.
void tAnimGoalRecord::ComputePresence() {
    mPresence = 0;
    if (MainState() != static_cast<int32_t>(NO_ANIM_STATE)) mPresence |= PRESENT_MAIN_STATE;
    if (UpperBodyState() != static_cast<int32_t>(NO_ANIM_STATE)) mPresence |= PRESENT_UPPER_STATE;
    if (mTarget.mValid != 0) mPresence |= PRESENT_TARGET;
    if (mHasRerodipath != 0) mPresence |= PRESENT_RERODIPATH;
    // One bit for each partner: only the second active gives 2, both give 3.
    mPresenceFlags = 0;
    for (int32_t i = 0; i < 2; ++i)
        if (mRerodipath.mPartners[i].mActive != 0) mPresenceFlags |= static_cast<uint16_t>(1u << i);
}

namespace {

// Field-by-field little-endian writing and reading at fixed offsets.
class cRecordWriter {
public:
    // Keeps only the pointer and checks no offsets, so the buffer must reach past the highest
    // offset written.
    explicit cRecordWriter(uint8_t* out) : mOut(out) {}
    // Shifting puts the low byte first whatever the machine's own byte order: 0x11223344 written
    // at 40 becomes 44 33 22 11.
    void U32(int32_t at, uint32_t v) {
        for (int32_t i = 0; i < 4; ++i) mOut[at + i] = static_cast<uint8_t>(v >> (8 * i));
    }
    void I32(int32_t at, int32_t v) { U32(at, static_cast<uint32_t>(v)); }
    void F32(int32_t at, float v) {
        uint32_t bits;
        // Copies the float's bits unchanged; a cast would convert the number, and reading it
        // through another pointer type is not allowed by the language.
        std::memcpy(&bits, &v, 4);
        U32(at, bits);
    }
    void V3(int32_t at, const COORD3& v) {
        F32(at, v.x);
        F32(at + 4, v.y);
        F32(at + 8, v.z);
    }
    void U8(int32_t at, uint8_t v) { mOut[at] = v; }

private:
    uint8_t* mOut;
};

class cRecordReader {
public:
    explicit cRecordReader(const uint8_t* in) : mIn(in) {}
    uint32_t U32(int32_t at) const {
        uint32_t v = 0;
        // The byte is widened to unsigned before the shift. As a plain int, a top byte of 0x80 or
        // more would be shifted into the sign bit.
        for (int32_t i = 0; i < 4; ++i) v |= static_cast<uint32_t>(mIn[at + i]) << (8 * i);
        return v;
    }
    int32_t I32(int32_t at) const { return static_cast<int32_t>(U32(at)); }
    // A float that is not finite makes the whole read fail.
    float F32(int32_t at) {
        const uint32_t bits = U32(at);
        float v;
        std::memcpy(&v, &bits, 4);
        // The flag is only ever cleared, so Read can fetch all its fields and ask Finite once at
        // the end.
        if (!std::isfinite(v)) mFinite = false;
        return v;
    }
    COORD3 V3(int32_t at) {
        const float x = F32(at), y = F32(at + 4), z = F32(at + 8);
        return COORD3(x, y, z);
    }
    uint8_t U8(int32_t at) const { return mIn[at]; }
    bool Finite() const { return mFinite; }

private:
    const uint8_t* mIn;
    bool mFinite = true;
};

// Write and Read both use these offsets, so a change to one moves both sides together; the plain
// numbers inside the two functions have to be changed in pairs.
constexpr int32_t SUB_RECORD_AT = 112;
constexpr int32_t RERODIPATH_AT = 192;
// Each partner takes 44 bytes: 200 to 243 and 244 to 287.
constexpr int32_t PARTNER_AT[2] = {200, 244};
// The values are not in one run: two stand before the partners and four after them, which is why
// they have a table and not a start offset.
constexpr int32_t RERODIPATH_VALUE_AT[tRerodipathBlock::NUM_VALUES] = {192, 196, 288, 292, 296, 300};
constexpr int32_t RERODIPATH_BYTE_AT = 304;
static_assert(PARTNER_AT[1] + 44 == 288 && RERODIPATH_BYTE_AT + 4 == 308 && RERODIPATH_AT == PARTNER_AT[0] - 8);

}  // namespace

void tAnimGoalRecord::Write(uint8_t (&out)[WIRE_SIZE]) const {
    // Some bytes belong to no field, such as 78, 79, 99, 189 to 191 and 305 to 307. Clearing the
    // buffer first keeps leftover memory out of them and makes equal records give equal bytes.
    std::memset(out, 0, WIRE_SIZE);
    cRecordWriter w(out);
    w.F32(0, mHeading);
    w.V3(4, mPosition);
    w.V3(16, mUp);
    w.V3(28, mVelocity);
    w.U32(40, mWord);
    w.U32(44, mGoalWord);
    w.U32(48, mGoalWordAfter);
    w.F32(52, mGoalTime);
    w.U32(56, mSecondGoalWord);
    w.U32(60, mSecondGoalWordAfter);
    w.F32(64, mSecondGoalTime);
    w.F32(68, mDesiredHeading);
    w.F32(72, mStatusValue);
    w.U8(76, mStatusFlags[0]);
    w.U8(77, mStatusFlags[1]);
    w.V3(80, mStatusVector);
    w.F32(92, mStatusValue2);
    for (int32_t i = 0; i < 3; ++i) w.U8(96 + i, mStatusFlags2[i]);
    w.I32(100, mTarget.mId);
    w.I32(104, mTarget.mKind);
    w.I32(108, mTarget.mValid);
    // The NPC values have room for five floats before the ledge height at +28, and the carried
    // words for nine before the field at 180. Raising either count beyond that would overwrite the
    // next field.
    const tReplicatedSubRecord& sub = mSubRecord;
    w.F32(SUB_RECORD_AT, sub.mStartTime);
    w.I32(SUB_RECORD_AT + 4, sub.mCount);
    for (int32_t i = 0; i < tReplicatedSubRecord::NUM_NPC_VALUES; ++i)
        w.F32(SUB_RECORD_AT + 8 + 4 * i, sub.mNPCValues[i]);
    w.F32(SUB_RECORD_AT + 28, sub.mLedgeHeight);
    for (int32_t i = 0; i < tReplicatedSubRecord::NUM_CARRIED_WORDS; ++i)
        w.U32(SUB_RECORD_AT + 32 + 4 * i, sub.mWords[i]);
    w.I32(180, mNPCValue);
    w.F32(184, mStatusValue3);
    w.U8(188, mHasRerodipath);
    for (int32_t i = 0; i < tRerodipathBlock::NUM_VALUES; ++i) w.F32(RERODIPATH_VALUE_AT[i], mRerodipath.mValues[i]);
    for (int32_t p = 0; p < 2; ++p) {
        const tPartnerTarget& t = mRerodipath.mPartners[p];
        const int32_t at = PARTNER_AT[p];
        w.U32(at, t.mActive);
        w.F32(at + 4, t.mRoll);
        w.F32(at + 8, t.mHeading);
        w.F32(at + 12, t.mPitch);
        w.F32(at + 16, t.mWeight);
        w.V3(at + 20, t.mPosition);
        // From +32 there is room for three words within the partner's 44 bytes; a fourth would run
        // into what follows.
        for (int32_t i = 0; i < tPartnerTarget::NUM_CARRIED_WORDS; ++i) w.U32(at + 32 + 4 * i, t.mWords[i]);
    }
    w.U8(RERODIPATH_BYTE_AT, mRerodipath.mByte);
    w.U32(308, mPresence);
    // The 16-bit flags go out as two bytes, low one first, and Read joins them the same way.
    w.U8(312, static_cast<uint8_t>(mPresenceFlags));
    w.U8(313, static_cast<uint8_t>(mPresenceFlags >> 8));
}

// Fills a local record and copies it over this one only at the very end, so a false return leaves
// the existing contents as they were.
bool tAnimGoalRecord::Read(const uint8_t* bytes, int32_t length) {
    // The offsets below are fixed and the reader checks no bounds, so the length must match
    // exactly; shorter and longer input are both refused.
    if (bytes == nullptr || length != WIRE_SIZE) return false;
    cRecordReader r(bytes);
    tAnimGoalRecord g;
    g.mHeading = r.F32(0);
    g.mPosition = r.V3(4);
    g.mUp = r.V3(16);
    g.mVelocity = r.V3(28);
    g.mWord = r.U32(40);
    g.mGoalWord = r.U32(44);
    g.mGoalWordAfter = r.U32(48);
    g.mGoalTime = r.F32(52);
    g.mSecondGoalWord = r.U32(56);
    g.mSecondGoalWordAfter = r.U32(60);
    g.mSecondGoalTime = r.F32(64);
    g.mDesiredHeading = r.F32(68);
    g.mStatusValue = r.F32(72);
    g.mStatusFlags[0] = r.U8(76);
    g.mStatusFlags[1] = r.U8(77);
    g.mStatusVector = r.V3(80);
    g.mStatusValue2 = r.F32(92);
    for (int32_t i = 0; i < 3; ++i) g.mStatusFlags2[i] = r.U8(96 + i);
    g.mTarget.mId = r.I32(100);
    g.mTarget.mKind = r.I32(104);
    g.mTarget.mValid = r.I32(108);
    tReplicatedSubRecord& sub = g.mSubRecord;
    sub.mStartTime = r.F32(SUB_RECORD_AT);
    sub.mCount = r.I32(SUB_RECORD_AT + 4);
    for (int32_t i = 0; i < tReplicatedSubRecord::NUM_NPC_VALUES; ++i)
        sub.mNPCValues[i] = r.F32(SUB_RECORD_AT + 8 + 4 * i);
    sub.mLedgeHeight = r.F32(SUB_RECORD_AT + 28);
    for (int32_t i = 0; i < tReplicatedSubRecord::NUM_CARRIED_WORDS; ++i)
        sub.mWords[i] = r.U32(SUB_RECORD_AT + 32 + 4 * i);
    g.mNPCValue = r.I32(180);
    g.mStatusValue3 = r.F32(184);
    g.mHasRerodipath = r.U8(188);
    for (int32_t i = 0; i < tRerodipathBlock::NUM_VALUES; ++i) g.mRerodipath.mValues[i] = r.F32(RERODIPATH_VALUE_AT[i]);
    for (int32_t p = 0; p < 2; ++p) {
        tPartnerTarget& t = g.mRerodipath.mPartners[p];
        const int32_t at = PARTNER_AT[p];
        t.mActive = r.U32(at);
        t.mRoll = r.F32(at + 4);
        t.mHeading = r.F32(at + 8);
        t.mPitch = r.F32(at + 12);
        t.mWeight = r.F32(at + 16);
        t.mPosition = r.V3(at + 20);
        for (int32_t i = 0; i < tPartnerTarget::NUM_CARRIED_WORDS; ++i) t.mWords[i] = r.U32(at + 32 + 4 * i);
    }
    g.mRerodipath.mByte = r.U8(RERODIPATH_BYTE_AT);
    g.mPresence = r.U32(308);
    g.mPresenceFlags = static_cast<uint16_t>(r.U8(312) | (r.U8(313) << 8));
    if (!r.Finite()) return false;
    // Peer input: out-of-range states, target kinds and slots, and a zero up axis are made harmless.
    const auto clampState = [](uint32_t& word) {
        // Only the state bits are replaced; the other bits of the goal word stay as received.
        if ((word & STATE_MASK) >= NO_ANIM_STATE) word = (word & ~STATE_MASK) | NO_ANIM_STATE;
    };
    clampState(g.mGoalWord);
    clampState(g.mSecondGoalWord);
    // An actor id is a slot number and must lie from 0 to NUM_ACTOR_SLOTS - 1. A target that is
    // neither such an actor nor a zombie is reset as a whole, so no stray id stays behind with a
    // changed kind.
    const bool actorTarget = g.mTarget.mKind == tAnimGoalTarget::KIND_ACTOR && g.mTarget.mId >= 0 &&
                             g.mTarget.mId < tAnimGoalTarget::NUM_ACTOR_SLOTS;
    const bool zombieTarget = g.mTarget.mKind == tAnimGoalTarget::KIND_ZOMBIE;
    if (!actorTarget && !zombieTarget) g.mTarget = tAnimGoalTarget{};
    // Any non-zero value from the wire becomes 1, so 7 is stored as 1.
    g.mTarget.mValid = g.mTarget.mValid != 0 ? 1 : 0;
    if (g.mUp.x == 0.0f && g.mUp.y == 0.0f && g.mUp.z == 0.0f) g.mUp = COORD3(0.0f, 1.0f, 0.0f);
    *this = g;
    return true;
}

// Clears only the flags in RESET_MASK and keeps the others. The rate of zero does not last: the
// next send multiplies it and the clamp raises it to MIN_SEND_INTERVAL.
void tAnimGoalSync::Reset() {
    mFlags &= ~RESET_MASK;
    mSendTimer = 0.0f;
    mSendRate = 0.0f;
    for (tAnimGoalRecord& record : mRecords) record.Reset();
}

// Decides for one frame whether the fresh record goes out: early when it has changed, or in any
// case once the timer has run down. A send sets the next interval, and a frame without one only
// counts down.
tAnimGoalSync::eSend tAnimGoalSync::DecideSend(const tAnimGoalRecord& fresh, bool requestPending, float frameTime) {
    const int32_t state = fresh.MainState();
    // Without a main state nothing is sent and the timer does not move either.
    if (state == static_cast<int32_t>(tAnimGoalRecord::NO_ANIM_STATE)) return SEND_NONE;
    eSend send = SEND_NONE;
    if (mSendTimer > SEND_DUE) {
        // A pending request and the feeding and revival states hold back only the early send; once
        // the timer is due, the branch below sends regardless of them.
        if (!requestPending && state != STATE_FEEDING && state != STATE_REVIVAL && fresh.HasChanged(Current())) {
            // The stored record is what the next HasChanged compares with, so small movements add
            // up against the last changed send and not against the previous frame.
            Current() = fresh;
            send = SEND_CHANGED;
        } else {
            CountDownAnimGoalTimer(frameTime);
            return SEND_NONE;
        }
    } else {
        send = SEND_EXPIRED;
    }
    const float scale = send == SEND_EXPIRED ? EXPIRED_INTERVAL_SCALE : CHANGED_INTERVAL_SCALE;
    // The new interval is the previous one times the scale, so repeated sends of one kind move it
    // step by step until it meets a limit.
    mSendRate = std::clamp(mSendRate * scale, MIN_SEND_INTERVAL, MAX_SEND_INTERVAL);
    mSendTimer = mSendRate;
    return send;
}

// The sequence has five bits and wraps, so 31 is followed by 0. The old value is masked out before
// the new one is put in, and the other flags are kept.
void tAnimGoalSync::IncrementAnimGoalSequence() {
    const uint32_t sequence = (static_cast<uint32_t>(GetSequence()) + 1u) & 0x1Fu;
    mFlags = (mFlags & ~PEER_VALUE_MASK) | (sequence << PEER_VALUE_SHIFT);
}

// Hands out a waiting record once: the waiting flag is cleared, so further calls give null until
// it is set again. The pointer leads into this object's own storage and is not the caller's to
// free.
const tAnimGoalRecord* tAnimGoalSync::TakeReceived() {
    if ((mFlags & FLAG_WAITING) == 0) return nullptr;
    // Fetched before the flags below change, so the choice of buffer rests on the flags as they
    // were when the record arrived.
    const tAnimGoalRecord* record = &ReceiveBuffer();
    mFlags &= ~FLAG_WAITING;
    mFlags ^= FLAG_LAST_SENT;
    mFlags &= ~(1u | FLAG_APPLIED);
    mFlags |= FLAG_APPLIED;
    return record;
}

// A name's place is its gift number and also its index in the given array, so reordering would
// attach old entries to other gifts: WaterGun is 7 and TunDra is 11.
const char* const gGiftItemNames[NUM_GIFT_ITEMS] = {
    "BeachBall",          "GiantStuffedRabbit", "GiantStuffedBear",
    "GiantStuffedDonkey", "GiantStuffedBull",   "GiantStuffedElephant",
    "FunnyPainting",      "WaterGun",           "Dolly",
    "BagofMarbles",       "PonyOnStick",        "TunDra",
};

// The match is exact, including case, so "watergun" is not found. Null and unknown names both give
// -1, which must be tested before it is used as an index.
int32_t FindGiftItem(const char* name) {
    if (name == nullptr) return -1;
    for (int32_t i = 0; i < NUM_GIFT_ITEMS; ++i)
        if (std::strcmp(gGiftItemNames[i], name) == 0) return i;
    return -1;
}

bool IsNewGift(const char* name, const uint8_t (&given)[NUM_GIFT_ITEMS]) {
    const int32_t gift = FindGiftItem(name);
    // The test for a negative number comes first and keeps -1 from indexing the array, so an
    // unknown name counts as new. Only the value 1 marks a gift as given; 0 or 2 still counts as
    // new.
    return gift < 0 || given[gift] != 1;
}
