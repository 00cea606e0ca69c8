// Small operations the broadcast handlers, the AI manager's frame and hit processing lean on: the AI
// frame phase that spreads actor work over frames, hit arbitration over an actor's hit memory, and a
// few timed and inherited values.
#pragma once

#include <cstdint>

#include "library/systemlib/common/math.h"
#include "source/common/ai/hitmemory.h"

class cBattleManager;
struct tHitInfo;

// ---- AI frame phase ----
// 0 to gAIFramePhaseCount - 1, advanced once a frame by the AI manager's update.
constexpr int32_t AI_FRAME_PHASE_COUNT = 10;
extern int32_t gAIFramePhase;
extern int32_t gAIFramePhaseCount;
void AdvanceAIFramePhase();
// Whether an actor whose spread-out work is keyed to its slot does that work this frame.
bool IsSlotsFramePhase(int32_t slot);

// ---- Hit arbitration ----
constexpr float HIT_WINDOW_SECONDS = 5.0f;
constexpr float HIT_WINDOW_KIND_16_SECONDS = 0.3f;
constexpr float HIT_WINDOW_KIND_9_SECONDS = 1.0f;
constexpr float NON_PLAYER_HIT_WINDOW_SECONDS = 0.75f;
constexpr int32_t MAX_KEYED_HIT_KIND = 35;

// How long a remembered hit keeps a like hit from counting again; an active battle may change it.
float GetHitWindow(const tHitInfo& hit);
// What tells one blow from the next: the weapon's key, the frame of a continuous contact, or the
// attacker's attack count, by hit kind; an active battle may change it.
int32_t GetHitKey(const tHitInfo& hit);
// The index of the remembered entry the hit repeats, or -1.
int32_t FindHitEntry(const tHitMemory& memory, const tHitInfo& hit, int32_t key);
bool IsNewHit(const tHitMemory& memory, const tHitInfo& hit);

// ---- Zombies and actors ----
constexpr uint32_t ZOMBIE_FLAG_CRAWLING = 0x4;
constexpr float ZOMBIE_CRAWLING_HEAD_HEIGHT = 0.0762f;
constexpr float ZOMBIE_HEAD_HEIGHT = 1.3716f;
// A zombie's head: its position raised by the head height of its posture.
COORD3 GetZombieHeadPosition(const COORD3& position, uint32_t zombieFlags);

// A repeated event close after the last one puts the actor into a timed state.
struct tRepeatRule {
    static constexpr int32_t EXEMPT_KIND = 493;
    static constexpr float REPEAT_SECONDS = 30.0f;
    static constexpr float TIMED_STATE_SECONDS = 17.0f;

    // Applies the rule to an event at the scene time now.
    void OnEvent(int32_t actorKind, float now);
    bool IsTimedStateActive(float now) const { return mTimedStateExpiry > now; }

    float mLastEventTime = -1.0e9f;
    float mTimedStateExpiry = 0.0f;
    int32_t mTimedStateValue = 0;
};

struct tReviveDuration {
    static constexpr float SECONDS_PER_REVIVE = 180.0f * 0.01f;
    void Set(int32_t revives) {
        mRevives = revives;
        mSeconds = static_cast<float>(revives - 1) * SECONDS_PER_REVIVE;
    }
    int32_t mRevives = 0;
    float mSeconds = 0.0f;
};

// A value a definition may leave to its parent: one not above 0 takes the parent's, once resolved.
struct tInheritedValue {
    static constexpr int32_t MAX_DEPTH = 32;
    float mValue = 0.0f;
    tInheritedValue* mParent = nullptr;
};
// The parents come from definition files, so a chain that loops or runs deeper than MAX_DEPTH is
// logged and gives 0.
float ResolveInheritedValue(tInheritedValue& value);

// An object reference that names nothing.
struct tObjectRef {
    int32_t mKind = -2;
    int32_t mIndex = -1;
};
void InitObjectRef(tObjectRef& reference);
tObjectRef InitObjectRef();

// One of 2, 0 and 15, uniformly, from random stream 0.
int32_t RandomPick();

// What a read buffer adds to an archive entry's size for its compression kind: 6144 for kind 1, 1024
// for kind 2, nothing for any other.
int32_t SizeForKind(int32_t kind);
// The level kinds that load the safe house's animation bank: 18 and 40.
bool IsSafeHouseLevelKind(int32_t kind);

// ---- What a peer may name ----
// The peer fields the boss utilities' handlers apply: an animation state 0 to 891 (891 none), finite
// values, a bounded wiggle count, and an audio event name that ends within its buffer and holds only
// printable characters.
constexpr int32_t PEER_MAX_WIGGLES = 1000;
bool IsPeerAnimState(int32_t state);
bool IsFinitePoint(const COORD3& point);
bool IsPrintableName(const char* name, int32_t capacity);
