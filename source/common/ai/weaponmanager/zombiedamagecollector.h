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

    // The count, then (when above 0) the collected prop's instance id. Reading looks the id up in the
    // environment and stashes a prop it finds; an id that names no prop leaves the collector without
    // one. False, with nothing changed, when the stream fails or a count outside 0..16 is read.
    bool Serialise(cSerializeStream& stream, uint32_t& cursor, cEnvironmentManager* environment);
    // Takes the prop out of play: marked, hidden, drawn in the fixed render class and silenced.
    static void StashProp(cDynamicProp& prop);
};
