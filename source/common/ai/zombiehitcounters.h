// The timed hit counters of an updating zombie: weapons that act only after repeated hits in a short
// time (a torch's touches, an air horn's or a power guitar's blasts) count them here, and a counter
// that reaches its limit before its hits decay runs its reaction.
#pragma once

#include <cstdint>

class cZombieInfo;

// The reaction of a counter that reached its limit; it gets the entry's data block.
using tHitCounterCallback = int32_t (*)(void* data);

struct tHitCounter {
    // Real keys are 32-bit sums (the reaction name's hash plus the source's identity): the wider
    // marker is one no real key can take.
    static constexpr uint64_t EMPTY_KEY = ~0ull;
    uint64_t mKey = EMPTY_KEY;
    tHitCounterCallback mCallback = nullptr;
    void* mData = nullptr;  // the list's own copy of the caller's block
    int32_t mLimit = 0;
    int32_t mCount = 0;
    float mInterval = 0.0f;  // seconds between decays
    float mTimer = 0.0f;     // seconds to the next decay

    bool IsEmpty() const { return mKey == EMPTY_KEY; }
    // The key of a reaction for one source: the name's hash plus the source's identity.
    static uint64_t MakeKey(const char* reactionName, int32_t sourceIdentity);
};

// What the zombie's counters hand their reactions: the zombie and the source's two identifiers.
struct tHitCounterData {
    cZombieInfo* mZombie = nullptr;
    int32_t mPropId = -1;
    int32_t mActorIndex = -1;
};

// Two entries. Each entry's data block comes from analysis pool 36 and is freed with the entry. A copy
// of a list starts empty, and a list given a copy frees what it held: blocks belong to one list only.
class tHitCounterList {
public:
    static constexpr int32_t NUM_ENTRIES = 2;

    tHitCounterList() = default;
    ~tHitCounterList() { Clear(); }
    tHitCounterList(const tHitCounterList&) {}
    tHitCounterList& operator=(const tHitCounterList& other) {
        if (this != &other) Clear();
        return *this;
    }

    // One hit: an entry with the template's key counts it, and fires when it reaches its limit (null
    // comes back, and fired tells the callback's result); a new key takes a free entry, or entry 0
    // when none is free, with a copy of the data block, one hit and a full interval to its decay.
    tHitCounter* AddHit(const tHitCounter& entry, int32_t dataLength, int32_t* result = nullptr);
    // Each entry's decay timer runs down; a decay takes one hit off, and the entry whose last hit
    // decays is cleared without its reaction.
    void Update(float dt);
    // The reaction runs with the data block; the entry is cleared.
    int32_t Fire(tHitCounter& entry);
    tHitCounter* FindFree();
    tHitCounter* Find(uint64_t key);
    void Clear();
    const tHitCounter& GetEntry(int32_t n) const { return mEntries[n]; }
    int32_t GetCount() const;

private:
    static void ClearEntry(tHitCounter& entry);
    tHitCounter mEntries[NUM_ENTRIES];
};
