// The hits an actor remembers, so that one blow reported by several sources (the swing, the weapon's
// contact, a second frame of the same contact) is processed once.
#pragma once

#include <cstdint>

class cGameActor;

// One remembered hit. The attacker and victim are held as pointers in memory: the records were
// words wide enough for an address only on a 32-bit machine.
struct tHitEntry {
    int32_t mKey = 0;
    float mTime = 0.0f;  // the scene clock's seconds
    int32_t mHitKind = 0;
    int32_t mAttackId = 0;
    const cGameActor* mAttacker = nullptr;
    const cGameActor* mVictim = nullptr;
    int32_t mWeaponId = -1;  // the weapon prop's instance id, -1 without one
    float mAmount = 0.0f;
};

struct tHitMemory {
    static constexpr int32_t NUM_ENTRIES = 32;
    tHitEntry mEntries[NUM_ENTRIES];
};
