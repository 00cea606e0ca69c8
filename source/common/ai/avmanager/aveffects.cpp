// The AV manager's effect tables and formulas, and the prop state tracker.
#include "source/common/ai/avmanager/aveffects.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "source/common/ai/hitinfo.h"

namespace {

// The hit types whose blows the pad feels, with the rumble kind each gives.
struct tHitRumble {
    int32_t mHitType;
    int32_t mRumble;
};
constexpr tHitRumble HIT_RUMBLES[] = {{0, 7}, {1, 8}, {2, 9},  {4, 9},  {5, 7},  {6, 8},
                                      {7, 9}, {8, 9}, {10, 9}, {13, 7}, {31, 9}, {48, 2}};

// The shake of one hit kind at the lowest and the highest counted fall; ComputeCameraShake blends
// between the two.
struct tShakeRange {
    int32_t mHitKind;
    float mMinAmplitude;
    float mMaxAmplitude;
    float mMinDuration;
    float mMaxDuration;
};
constexpr tShakeRange SHAKE_RANGES[] = {
    {21, 0.02f, 0.055f, 0.5f, 1.05f}, {22, 0.02f, 0.055f, 0.5f, 0.85f}, {35, 0.02f, 0.055f, 0.5f, 0.85f}};
// Falls are clamped to this range, so anything below 0.5 shakes at the minimum and anything above
// 2 at the maximum.
constexpr float SHAKE_MIN_HEIGHT = 0.5f;
constexpr float SHAKE_MAX_HEIGHT = 2.0f;

constexpr float RABBIT_BIKE_RAISE = 0.9144f;

}  // namespace

namespace aveffects {

// Only hit types 4, 22 and 35 have a default id; for any other type the three ids stay 0 and the
// kind stays none.
tHitEffectChoice GetDefaultHitEffects(int32_t hitType) {
    tHitEffectChoice choice;
    if (hitType == 4) choice.mIds[0] = 2;
    if (hitType == 22 || hitType == 35) choice.mIds[1] = 20;
    return choice;
}

// Edits the choice in place, so what it leaves alone survives: "GirlsBike" clears only the first
// id, and hit type 22 keeps its second id 20. A null name counts as any other bike. The raise is
// added to, not replaced.
void ApplyBikeHitEffects(const char* bikeName, tHitEffectChoice& choice) {
    const char* name = bikeName ? bikeName : "";
    if (std::strcmp(name, "GirlsBike") == 0) {
        choice.mIds[0] = 0;
    } else if (std::strcmp(name, "RabbitBike") == 0) {
        choice.mIds[0] = 92;
        choice.mRaise += RABBIT_BIKE_RAISE;
    } else {
        choice.mIds[0] = 280;
        choice.mIds[1] = 162;
    }
    choice.mKind = tHitEffectChoice::KIND_NONE;
}

// The first rule that applies wins: ridden bike, then attacker, then body type. Hit type 22 on
// body type 24, with no bike, attacker or held weapon, starts as 0, 20, 0 and ends as 0, 18, 0
// with kind 7.
tHitEffectChoice ChooseZombieHitEffects(const tZombieHitEffectQuery& query) {
    tHitEffectChoice choice = GetDefaultHitEffects(query.mHitType);
    if (query.mRiddenBike != nullptr) {
        ApplyBikeHitEffects(query.mRiddenBike, choice);
        return choice;
    }
    // The weapons' own effect records and the player's attack states are the weapons' to give; until
    // they do, an attacker's blow keeps the defaults but for the rerodi and hit type 10.
    if (query.mHasAttacker) {
        if (query.mRerodiAttacker) {
            choice.mIds[0] = 0;
            choice.mIds[1] = 20;
            choice.mIds[2] = 0;
            choice.mKind = 2;
            return choice;
        }
        if (query.mHitType != 10) return choice;
        choice.mIds[0] = 54;
        choice.mKind = 7;
        return choice;
    }
    if (query.mWeaponHeld || !query.mHasZombie) return choice;
    if (query.mZombieBodyType >= 22 && query.mZombieBodyType <= 26) {
        choice.mIds[1] = 18;
        choice.mKind = 7;
    }
    return choice;
}

int32_t GetHitTypeRumble(int32_t hitType) {
    // No reaction (87) and anything else outside the reactions gives no rumble.
    if (!tHitInfo::IsReaction(hitType)) return 0;
    for (const tHitRumble& row : HIT_RUMBLES)
        if (row.mHitType == hitType) return row.mRumble;
    return 0;
}

// The sign of the height is ignored. Kind 21 with a height of -1.25 gives f = (1.25 - 0.5) / 1.5 =
// 0.5, so amplitude 0.0375 and duration 0.775. A null shake is allowed when only the answer
// matters.
bool ComputeCameraShake(int32_t hitKind, float fallHeight, tCameraShake* shake) {
    for (const tShakeRange& range : SHAKE_RANGES) {
        if (range.mHitKind != hitKind) continue;
        const float height = std::max(std::fabs(fallHeight), SHAKE_MIN_HEIGHT);
        const float f = (std::min(height, SHAKE_MAX_HEIGHT) - SHAKE_MIN_HEIGHT) / (SHAKE_MAX_HEIGHT - SHAKE_MIN_HEIGHT);
        tCameraShake result;
        result.mAmplitude = range.mMinAmplitude + (range.mMaxAmplitude - range.mMinAmplitude) * f;
        result.mDuration = range.mMinDuration + (range.mMaxDuration - range.mMinDuration) * f;
        if (result.mDuration <= 0.0f) return false;
        if (shake) *shake = result;
        return true;
    }
    return false;
}

// A length of 10 at step 3 gives floor(3.33) + 1 = 4 points, at 0, 3, 6 and 9.
int32_t CountArcPoints(float horizontalLength, float step) {
    // Written as negated comparisons so that NaN, for which every ordered comparison is false,
    // also draws nothing.
    if (!(step > 0.0f) || !(horizontalLength >= 0.0f)) return 0;
    // Counted in floating point first: a tiny step would overflow the integer.
    const float steps = std::floor(horizontalLength / step) + 1.0f;
    if (!(steps < static_cast<float>(MAX_ARC_POINTS))) return MAX_ARC_POINTS;
    return static_cast<int32_t>(steps);
}

int32_t ComputeArcPoints(const COORD3& from, const COORD3& to, float step, COORD3* points, int32_t maxPoints) {
    const COORD3 d = to - from;
    const float length = std::sqrt(d.x * d.x + d.z * d.z);
    const int32_t count = std::min(CountArcPoints(length, step), maxPoints);
    COORD3 unit;
    d.GetNormalized(unit);
    for (int32_t i = 0; i < count; ++i) points[i] = from + unit * (static_cast<float>(i) * step);
    return std::max(count, 0);
}

// Direction (1, -1, 0) on normal (0, 1, 0) has dot -1 and becomes (1, 1, 0).
COORD3 ReflectDirection(const COORD3& direction, const COORD3& normal) {
    const float dot = direction.x * normal.x + direction.y * normal.y + direction.z * normal.z;
    return direction - normal * (2.0f * dot);
}

}  // namespace aveffects

// ---- The prop state tracker ----

bool cPropStateTracker::Contains(const cProp* prop) const {
    // Free entries hold a null prop, so without this check a null would match the first free one.
    if (prop == nullptr) return false;
    for (const tEntry& entry : mEntries)
        if (entry.mProp == prop) return true;
    return false;
}

// Adding a tracked prop again neither restarts its timer nor changes its value. The added count
// only grows until Clear, while the used count follows the entries in use.
bool cPropStateTracker::Add(const cProp* prop, int32_t value) {
    if (prop == nullptr || Contains(prop)) return false;
    for (tEntry& entry : mEntries) {
        if (entry.mProp != nullptr) continue;
        entry = tEntry{prop, value, 0.0f};
        ++mUsed;
        ++mAdded;
        return true;
    }
    return false;
}

void cPropStateTracker::Remove(const cProp* prop, bool handled) {
    if (prop == nullptr) return;
    for (tEntry& entry : mEntries) {
        if (entry.mProp != prop) continue;
        // Called while the entry still stands, so the callback sees the prop as tracked.
        if (!handled && mClear) mClear(prop, mContext);
        entry = tEntry{};
        --mUsed;
        return;
    }
}

// An entry expires only once its timer is past the hold time; at exactly 3 seconds it stays for
// another update.
void cPropStateTracker::Update(float dt) {
    for (tEntry& entry : mEntries) {
        if (entry.mProp == nullptr) continue;
        entry.mTimer += dt;
        if (entry.mTimer <= HOLD_SECONDS) continue;
        if (mClear) mClear(entry.mProp, mContext);
        entry = tEntry{};
        --mUsed;
    }
}

// Forgets every entry without calling the clear callback, so the players' state on those props is
// left as it is.
void cPropStateTracker::Clear() {
    for (tEntry& entry : mEntries) entry = tEntry{};
    mUsed = 0;
    mAdded = 0;
}
