// Small operations behind the broadcast handlers and hit processing: the AI frame phase, hit
// arbitration and the timed and inherited values.
#include "source/common/ai/handlersupport.h"

#include <cmath>

#include "library/systemlib/common/debug.h"
#include "library/systemlib/common/timer.h"
#include "source/common/ai/aimanager.h"
#include "source/common/ai/battlemanager/battlemanager.h"
#include "source/common/ai/environmentmanager/prop.h"
#include "source/common/ai/hitinfo.h"
#include "source/common/assets/gameactors/gameactor.h"
#include "source/common/core/scene.h"

// Spreads AI work over frames, decides whether a hit repeats one already remembered, and supplies
// small timing, inheritance and validation helpers. The frame phase is global state: one function
// advances it and another tests a slot against it. For hits, a key is built from the attack kind,
// the active battle may change it, and the result is looked up in the caller's hit memory, which
// is only read here. The remaining helpers depend only on their arguments and constants, apart
// from a random pick.
int32_t gAIFramePhase = 0;
int32_t gAIFramePhaseCount = AI_FRAME_PHASE_COUNT;

void AdvanceAIFramePhase() {
    // A count of zero or less falls back to 1, which avoids a modulo by zero and keeps the phase
    // at 0.
    const int32_t count = gAIFramePhaseCount > 0 ? gAIFramePhaseCount : 1;
    gAIFramePhase = (gAIFramePhase + 1) % count;
}

// With a count of 4, slots 1, 5 and 9 all match in phase 1. The fallback count must stay the same
// as in AdvanceAIFramePhase, or slots could wait for a phase that never comes.
bool IsSlotsFramePhase(int32_t slot) {
    const int32_t count = gAIFramePhaseCount > 0 ? gAIFramePhaseCount : 1;
    return slot >= 0 && slot % count == gAIFramePhase;
}

// ---- Hit arbitration ----

namespace {

cScene* SceneOf(const cGameActor* actor) { return actor ? actor->mGameScene : nullptr; }

cScene* SceneOf(const cSceneObject* object) {
    cSceneBase* scene = object ? object->GetScene() : nullptr;
    return scene ? scene->AsGameScene() : nullptr;
}

// The scene whose battles judge the hit: the victim's, else the attacker's.
cScene* JudgingScene(const tHitInfo& hit) { return hit.mVictim ? SceneOf(hit.mVictim) : SceneOf(hit.mAttacker); }

// A null at any step means no battle, so callers keep their default window or key.
cBattleInterface* ActiveBattle(cScene* scene) {
    cAIManager* ai = scene ? scene->GetAIManager() : nullptr;
    cBattleManager* battles = ai ? ai->GetBattleManager() : nullptr;
    return battles ? battles->GetFirstActiveBattle() : nullptr;
}

// The -1 lets two hits without a weapon compare equal in FindHitEntry.
int32_t WeaponId(const tHitInfo& hit) { return hit.mWeaponProp ? hit.mWeaponProp->GetInstanceId() : -1; }

}  // namespace

float GetHitWindow(const tHitInfo& hit) {
    float window = HIT_WINDOW_SECONDS;
    if (hit.mAttackType == 4) window = 0.0f;
    if (hit.mAttackType == 16) window = HIT_WINDOW_KIND_16_SECONDS;
    if (hit.mAttackType == 9) window = HIT_WINDOW_KIND_9_SECONDS;
    // The battle adjusts last, so it sees the window already chosen for the attack kind and can
    // override it.
    if (cBattleInterface* battle = ActiveBattle(JudgingScene(hit))) battle->AdjustHitRepeatDelay(&window, hit);
    return window;
}

int32_t GetHitKey(const tHitInfo& hit) {
    const int32_t kind = hit.mAttackType;
    int32_t key = 0;
    if (kind == 3 || kind == 15 || kind == 28) {
        key = hit.mWeaponProp ? hit.mWeaponProp->mHitKey : 0;
    } else if (kind == 4 || kind == 9 || kind == 16) {
        // Without a victim the clock comes from the second victim's scene, whereas the battle
        // adjustment below falls back to the attacker's.
        cScene* scene = hit.mVictim ? SceneOf(hit.mVictim) : SceneOf(hit.mSecondVictim);
        // Time is counted in thirtieths of a second: 2.0 s gives key 60 and 2.1 s gives 63, so
        // contacts within the same step share a key.
        key = scene ? static_cast<int32_t>(std::lround(scene->GetElapsedSeconds() * 30.0f)) : -1;
    } else if ((kind >= 32 && kind <= 34) || kind < 0 || kind > MAX_KEYED_HIT_KIND) {
        key = 0;
    } else {
        key = hit.mAttacker ? hit.mAttacker->GetStatusInfo().mAttackCounter : 0;
    }
    if (cBattleInterface* battle = ActiveBattle(JudgingScene(hit))) battle->AdjustHitSourceId(&key, hit);
    return key;
}

// Returns the index of the matching entry, or -1. The first pass needs key, kind, attacker, victim
// and weapon all equal; the second ignores key, attacker and weapon and relies on attack id and
// time instead.
int32_t FindHitEntry(const tHitMemory& memory, const tHitInfo& hit, int32_t key) {
    const int32_t weaponId = WeaponId(hit);
    for (int32_t i = 0; i < tHitMemory::NUM_ENTRIES; ++i) {
        const tHitEntry& entry = memory.mEntries[i];
        if (entry.mKey == key && entry.mHitKind == hit.mAttackType && entry.mAttacker == hit.mAttacker &&
            entry.mVictim == hit.mVictim && entry.mWeaponId == weaponId)
            return i;
    }
    const cGameActor* actor = hit.mVictim ? hit.mVictim : hit.mAttacker;
    if (!actor) return -1;
    // Only the continuous contacts match a like hit of the same attack within the window.
    if (hit.mAttackType != 16 && hit.mAttackType != 9) return -1;
    cScene* scene = SceneOf(actor);
    const float now = scene ? scene->GetElapsedSeconds() : 0.0f;
    // When the hit has no victim, the actor tested here is the attacker.
    const float window = actor->IsPlayer() ? GetHitWindow(hit) : NON_PLAYER_HIT_WINDOW_SECONDS;
    int32_t found = -1;
    float bestTime = -1.0f;
    for (int32_t i = 0; i < tHitMemory::NUM_ENTRIES; ++i) {
        const tHitEntry& entry = memory.mEntries[i];
        if (entry.mHitKind != hit.mAttackType || entry.mAttackId != hit.mAttackId || entry.mVictim != hit.mVictim)
            continue;
        // The newest entry still inside the window wins. With a window of 0.5, an entry made at
        // 10.0 matches until just before 10.5.
        if (entry.mTime + window > now && entry.mTime > bestTime) {
            bestTime = entry.mTime;
            found = i;
        }
    }
    return found;
}

bool IsNewHit(const tHitMemory& memory, const tHitInfo& hit) { return FindHitEntry(memory, hit, GetHitKey(hit)) == -1; }

// ---- Zombies and actors ----

COORD3 GetZombieHeadPosition(const COORD3& position, uint32_t zombieFlags) {
    const float height = (zombieFlags & ZOMBIE_FLAG_CRAWLING) ? ZOMBIE_CRAWLING_HEAD_HEIGHT : ZOMBIE_HEAD_HEIGHT;
    return COORD3(position.x, position.y + height, position.z);
}

// An exempt kind returns before the time is stored, so it neither counts as a repeat nor disturbs
// the interval between other events.
void tRepeatRule::OnEvent(int32_t actorKind, float now) {
    if (actorKind == EXEMPT_KIND) return;
    if (now - mLastEventTime <= REPEAT_SECONDS) {
        const float expiry = now + TIMED_STATE_SECONDS;
        // The expiry only moves later, so a longer one already set is kept.
        if (expiry > mTimedStateExpiry) mTimedStateExpiry = expiry;
        mTimedStateValue = 1;
    }
    mLastEventTime = now;
}

// A positive value counts as set; otherwise the nearest ancestor with a positive one supplies it.
// The result is stored in the starting node only, so later changes in the parents no longer reach
// it.
float ResolveInheritedValue(tInheritedValue& value) {
    if (value.mValue > 0.0f) return value.mValue;
    const tInheritedValue* parent = value.mParent;
    for (int32_t depth = 0; parent; ++depth, parent = parent->mParent) {
        // The depth limit ends the walk if the parents form a cycle. Nothing is stored in that
        // case, so the next call walks again.
        if (depth >= tInheritedValue::MAX_DEPTH) {
            dbLog("ResolveInheritedValue - the parents loop or run deeper than %d, the value is 0\n",
                  tInheritedValue::MAX_DEPTH);
            return 0.0f;
        }
        if (parent->mValue > 0.0f) {
            value.mValue = parent->mValue;
            return value.mValue;
        }
    }
    return value.mValue;
}

void InitObjectRef(tObjectRef& reference) { reference = tObjectRef{}; }

tObjectRef InitObjectRef() { return tObjectRef{}; }

int32_t RandomPick() {
    static const int32_t kPicks[] = {2, 0, 15};
    // The divisor must match the number of entries in kPicks.
    return kPicks[Rand(0) % 3u];
}

int32_t SizeForKind(int32_t kind) { return kind == 1 ? 6144 : kind == 2 ? 1024 : 0; }

bool IsSafeHouseLevelKind(int32_t kind) { return kind == 18 || kind == 40; }

// ---- What a peer may name ----

bool IsPeerAnimState(int32_t state) { return state >= 0 && state <= cHumanStatusInfo::NO_ANIM_STATE; }

bool IsFinitePoint(const COORD3& point) {
    return std::isfinite(point.x) && std::isfinite(point.y) && std::isfinite(point.z);
}

// Accepts only a non-empty name of printable ASCII whose terminator lies within capacity: "Bob"
// passes with capacity 4 but fails with 3. Bytes after the terminator are not examined.
bool IsPrintableName(const char* name, int32_t capacity) {
    if (name == nullptr || capacity <= 0) return false;
    for (int32_t i = 0; i < capacity; ++i) {
        const unsigned char c = static_cast<unsigned char>(name[i]);
        if (c == '\0') return i > 0;
        if (c < 0x20 || c > 0x7E) return false;
    }
    return false;
}
