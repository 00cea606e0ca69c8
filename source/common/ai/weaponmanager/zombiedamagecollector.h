// The bullet damage of one frame gathered per zombie (at most 16 zombies a frame), and the prop the
// collector has taken out of play, which travels with its holder's record in saves and peer streams.
#pragma once

#include <cstdint>

#include "library/systemlib/common/math.h"
#include "source/common/ai/environmentmanager/dynamicpropextension.h"

class cDynamicProp;
class cEnvironmentManager;
class cGameActor;
class cScene;
class cSerializeStream;
class cZombieInfo;
struct tHitInfo;

class cZombieDamageCollector {
public:
    static constexpr int32_t MAX_ENTRIES = 16;
    static constexpr int32_t ATTACKER_NONE = 0;
    static constexpr int32_t ATTACKER_ACTOR = 1;
    static constexpr int32_t ATTACKER_ZOMBIE = 2;
    // What taking a prop out of play sets in its first flag word, then the let-go flag (0x10) that a
    // prop a zombie lets go of gets too.
    static constexpr uint32_t STASHED_FLAGS = 0x8000 | 0x1000000;
    static constexpr uint32_t STASHED_LET_GO = 0x10;
    struct tEntry {
        cZombieInfo* mZombie = nullptr;
        int32_t mAttackerKind = ATTACKER_NONE;
        const void* mAttacker = nullptr;
        cDynamicProp* mGun = nullptr;
        float mDamage = 0.0f;
        COORD3 mLastHitPoint{0.0f, 0.0f, 0.0f};
        uint32_t mLimbMask = 0;
    };

    cScene* mScene = nullptr;
    tEntry mEntries[MAX_ENTRIES];
    int32_t mCount = 0;
    // The collected prop, held by handle: -1 goes into a stream when it is gone.
    tPropHandle mProp;

    // The entry of the zombie, a new one taken (and cleared) when it has none; -1 when all 16 are taken.
    int32_t FindOrAddEntry(cZombieInfo* zombie);
    // One bullet's damage to the zombie: summed into its entry with the last hit point; the impact
    // effects are chosen and shown as the hit arrives. False when no entry is free (the hit is dropped).
    bool AddHit(cZombieInfo* zombie, cDynamicProp* gun, cGameActor* attackerActor, cZombieInfo* attackerZombie,
                const COORD3& point, float damage);
    // One hit record per entry, in entry order, with the summed damage.
    void Flush();
    // The hit record of an entry; false for an entry that is never applied (a mercenary's body shot by
    // a zombie-system human, or a zombie no longer in play).
    bool MakeHitRecord(int32_t index, tHitInfo& hit) const;
    // The hits flushed to living zombies since the collector was made.
    int32_t GetAppliedHits() const { return mAppliedHits; }
    // The step's start: no entries.
    void Clear() { mCount = 0; }

    // The count, then (when above 0) the collected prop's instance id. Reading looks the id up in the
    // environment and stashes a prop it finds; an id that names no prop leaves the collector without
    // one. False, with nothing changed, when the stream fails or a count outside 0..16 is read.
    bool Serialise(cSerializeStream& stream, uint32_t& cursor, cEnvironmentManager* environment);
    // Takes the prop out of play: marked, hidden, drawn in the fixed render class and silenced.
    static void StashProp(cDynamicProp& prop);

private:
    int32_t mAppliedHits = 0;
};
