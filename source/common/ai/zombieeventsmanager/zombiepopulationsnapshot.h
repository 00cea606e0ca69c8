// The zombie population snapshot: the population's total and pool fractions, then for the user
// players' pools 0 to 3 each in-use zombie (its index and its creation record) and the pool's free
// stack. A peer joining a game or a replay restores the population from it. A read record is parsed
// and checked whole against the partition it would make before any of it is applied, so a malformed
// one changes nothing.
#pragma once

#include <cstdint>

#include "library/systemlib/common/math.h"
#include "source/common/assets/assetmanagers/zombiemanager/zombiemanager.h"

class cSerializeStream;

// One zombie of the snapshot: its index and what its creation takes.
struct tPopulationZombieRecord {
    // Creation flags.
    static constexpr uint32_t FLAG_GAS_ZOMBIE = 0x2;
    static constexpr uint32_t FLAG_DEAD = tZombieCreateRequest::FLAG_CREATE_DEAD;             // 0x8
    static constexpr uint32_t FLAG_GRAPPLED = 0x100;                                          // a holder id follows
    static constexpr uint32_t FLAG_ENEMY = 0x810;                                             // looters and mercenaries
    static constexpr uint32_t FLAG_KEEP_POSITION = tZombieCreateRequest::FLAG_KEEP_POSITION;  // 0x1000

    uint16_t mIndex = 0;
    COORD3 mPosition{0.0f, 0.0f, 0.0f};
    float mHeading = 0.0f;
    int32_t mBodyType = 0;
    int32_t mVariation = 0;
    uint64_t mInfoFlags = 0;  // the appearance mask
    float mValue = 0.0f;      // the health
    uint32_t mFlags = 0;
    int32_t mHolderId = -1;
    // Looters and mercenaries: whether the enemy manager had a target record for it.
    uint8_t mHasEnemyTarget = 0;
};

// A parsed snapshot. Its arrays come from the game's allocator once, sized for the most zombies an
// array may hold, so that no record can outgrow them.
class cPopulationSnapshot {
public:
    static constexpr int32_t NUM_SAVED_POOLS = 4;
    static constexpr int32_t MAX_INDICES = cZombieManager::MAX_ZOMBIES;
    static constexpr int32_t MAX_TOTAL = cZombieManager::MAX_ZOMBIES;
    // Summed fractions may exceed 1 by the rounding of their decimal writing.
    static constexpr float FRACTION_SUM_SLACK = 1.0e-5f;

    cPopulationSnapshot();
    ~cPopulationSnapshot();
    cPopulationSnapshot(const cPopulationSnapshot&) = delete;
    cPopulationSnapshot& operator=(const cPopulationSnapshot&) = delete;
    bool IsUsable() const { return mRecords != nullptr && mFree != nullptr; }

    // The snapshot of the manager's population.
    bool Capture(const cZombieManager& zombies);
    // Through the stream in the record's order; a read fails at the first field that does not read
    // or breaks a rule that needs no partition (total 0 to 8191, fractions finite, 0 to 1 and summing
    // to at most 1, counts and free stacks within the most an array holds).
    bool Serialise(cSerializeStream& stream, uint32_t& cursor);
    // The rules against the partition the total and fractions make: counts and free stacks within
    // their pool, every index inside its pool and used once.
    bool Validate(const cZombieManager& zombies) const;
    // Re-allocates the population and creates each zombie with its stored index; the pools' free
    // stacks are put back in their stored order. Only for a validated snapshot.
    bool Apply(cZombieManager& zombies) const;

    int32_t mTotal = 0;
    float mFractions[tZombiePoolConfig::MAX_POOLS] = {};
    int32_t mCounts[NUM_SAVED_POOLS] = {};
    int32_t mFreeCounts[NUM_SAVED_POOLS] = {};
    const tPopulationZombieRecord* GetRecord(int32_t pool, int32_t n) const;
    uint16_t GetFreeIndex(int32_t pool, int32_t n) const;

private:
    int32_t FirstRecord(int32_t pool) const;
    int32_t FirstFree(int32_t pool) const;
    tPopulationZombieRecord* mRecords = nullptr;
    uint16_t* mFree = nullptr;
};
