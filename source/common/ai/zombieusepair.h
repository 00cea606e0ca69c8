// The one or two zombies whose full update the zombie damage handler asks for as it ends, whichever way
// it ends: the sliced partner and its victim.
#pragma once

#include <cstdint>

#include "source/common/ai/handlerservices.h"

class cZombieInfo;

// The zombie manager's use mode that sends a zombie's full update.
constexpr int32_t ACQUIRE_FULL_UPDATE = 1;

class tZombieUsePair {
public:
    static constexpr int32_t NUM_ENTRIES = 2;
    static constexpr int32_t ABSENT = 2;

    explicit tZombieUsePair(cHandlerServices& services) : mServices(services) {}
    ~tZombieUsePair() {
        for (cZombieInfo* zombie : mEntries)
            if (zombie) mServices.AcquireZombieForUse(zombie, ACQUIRE_FULL_UPDATE);
    }
    tZombieUsePair(const tZombieUsePair&) = delete;
    tZombieUsePair& operator=(const tZombieUsePair&) = delete;

    // Held once at most: a zombie already held is taken out first. Refuses none and a full pair. It
    // goes into the first empty entry, so that the entry left after a removal is never overwritten.
    bool Add(cZombieInfo* zombie) {
        if (!zombie) return false;
        Remove(zombie);
        if (mCount >= NUM_ENTRIES) return false;
        for (cZombieInfo*& entry : mEntries) {
            if (entry) continue;
            entry = zombie;
            ++mCount;
            return true;
        }
        return false;
    }
    // The entry it was found in, ABSENT when neither held it, 0 for an empty pair (nothing looked at).
    int32_t Remove(const cZombieInfo* zombie) {
        if (mCount <= 0) return 0;
        for (int32_t i = 0; i < NUM_ENTRIES; ++i) {
            if (!zombie || mEntries[i] != zombie) continue;
            --mCount;
            mEntries[i] = nullptr;
            return i;
        }
        return ABSENT;
    }
    int32_t GetCount() const { return mCount; }
    cZombieInfo* GetEntry(int32_t index) const { return index >= 0 && index < NUM_ENTRIES ? mEntries[index] : nullptr; }

private:
    cHandlerServices& mServices;
    int32_t mCount = 0;
    cZombieInfo* mEntries[NUM_ENTRIES] = {};
};
