// The AV manager's effect rules: default hit effects, pad rumble by hit type, camera shake by hit
// kind, the points of an electric arc, reflected effect directions and the per-player prop state
// tracker. The tables and formulas are pure so every reaction that needs them shares one copy.
#pragma once

#include <cstdint>

#include "library/systemlib/common/math.h"

class cProp;

// The three effect ids of a replicated hit (on impact, on victim, on weapon), its effect kind and a
// height the effect is raised by.
struct tHitEffectChoice {
    static constexpr int32_t KIND_NONE = -1;
    int32_t mIds[3] = {0, 0, 0};
    int32_t mKind = KIND_NONE;
    float mRaise = 0.0f;
};

namespace aveffects {

constexpr int32_t MAX_EFFECT_ID = 370;  // ids above the effect table spawn nothing
constexpr int32_t NUM_HIT_EFFECT_TYPES = 36;

// The default triple of a hit type; types outside 0..35 have none.
tHitEffectChoice GetDefaultHitEffects(int32_t hitType);
// A ridden weapon's effects come from the bike: "GirlsBike" drops the first id, "RabbitBike" takes
// 92 raised by 0.9144, any other bike 280 and 162; the kind is none.
void ApplyBikeHitEffects(const char* bikeName, tHitEffectChoice& choice);

// What the effects of a blow on a zombie are chosen from.
struct tZombieHitEffectQuery {
    int32_t mHitType = 0;
    // The weapon's bike when someone rides it; null for a weapon nobody rides.
    const char* mRiddenBike = nullptr;
    bool mHasAttacker = false;
    bool mRerodiAttacker = false;
    bool mWeaponHeld = false;  // a weapon that has a holder
    bool mHasZombie = false;
    int32_t mZombieBodyType = 0;
};
// The defaults of the hit type, replaced by a ridden bike's, a rerodi attacker's (kind 2 with the
// ids 0, 20, 0), hit type 10's first id 54 with kind 7, or a mercenary or looter victim's second id 18
// with kind 7 when nobody attacks.
tHitEffectChoice ChooseZombieHitEffects(const tZombieHitEffectQuery& query);

// The rumble kind of a hit type (0: none); hit types outside 0..86 give none.
int32_t GetHitTypeRumble(int32_t hitType);

// A camera shake by hit kind from the height the actor fell; false for kinds that do not shake.
struct tCameraShake {
    float mAmplitude = 0.0f;
    float mDuration = 0.0f;
};
bool ComputeCameraShake(int32_t hitKind, float fallHeight, tCameraShake* shake);

// How many points an arc of the given horizontal length takes at the step: one per whole step plus
// the start. The step is a tuning value, so one that is not positive draws no arc, and the count
// never exceeds the lights the arc may add.
constexpr int32_t MAX_ARC_POINTS = 32;
int32_t CountArcPoints(float horizontalLength, float step);
// The arc's points from `from` towards `to`; returns how many were written (at most maxPoints).
int32_t ComputeArcPoints(const COORD3& from, const COORD3& to, float step, COORD3* points, int32_t maxPoints);

// The direction mirrored about a unit surface normal: d - 2 (d . n) n.
COORD3 ReflectDirection(const COORD3& direction, const COORD3& normal);

}  // namespace aveffects

// Props whose player state the local player set recently: each entry forgets its prop after 3 s.
class cPropStateTracker {
public:
    static constexpr int32_t NUM_ENTRIES = 30;
    static constexpr float HOLD_SECONDS = 3.0f;
    // Clears the local player's state on the prop; the owner decides how.
    using tClearState = void (*)(const cProp* prop, void* context);

    void SetClearState(tClearState clear, void* context) {
        mClear = clear;
        mContext = context;
    }
    // The first free entry; nothing when the prop is tracked already or every entry is used.
    bool Add(const cProp* prop, int32_t value);
    // Forgets the prop; its state is cleared unless a player or a vehicle handles it.
    void Remove(const cProp* prop, bool handled);
    void Update(float dt);
    void Clear();
    int32_t GetUsedCount() const { return mUsed; }
    int32_t GetAddedCount() const { return mAdded; }
    bool Contains(const cProp* prop) const;

private:
    struct tEntry {
        const cProp* mProp = nullptr;
        int32_t mValue = 0;
        float mTimer = 0.0f;
    };
    tEntry mEntries[NUM_ENTRIES];
    int32_t mUsed = 0;
    int32_t mAdded = 0;
    tClearState mClear = nullptr;
    void* mContext = nullptr;
};
