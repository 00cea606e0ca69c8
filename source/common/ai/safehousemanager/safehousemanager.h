// The safe house manager: the rescued survivors. The mission file's load hands it its flags.
#pragma once

#include <cstdint>

#include "source/common/ai/placeholdermanager.h"

// One rescued survivor of a safe-house record: its character name hash, its kind (5 for a survivor who
// plays at the strip table) and its poker record (the strip stage 0 to 5; -1 while not set).
struct tSafehouseEntry {
    static constexpr int32_t KIND_POKER_SURVIVOR = 5;
    static constexpr int32_t POKER_RECORD_UNSET = -1;
    static constexpr int32_t POKER_RECORD_DONE = 5;
    uint32_t mNameHash = 0;
    int32_t mKind = 0;
    int32_t mPokerRecord = POKER_RECORD_UNSET;
};
struct tSafehouseRecord {
    static constexpr int32_t MAX_ENTRIES = 16;
    tSafehouseEntry mEntries[MAX_ENTRIES];
    int32_t mCount = 0;
};
// The 256 safe-house records of the rescued survivors. The survivors' side fills them; the empty
// table stands until it exists, and tests hand in their own.
class cSafehouseRecords {
public:
    static constexpr int32_t NUM_RECORDS = 256;
    virtual ~cSafehouseRecords() = default;
    // Null for an index outside the table or a record that holds nobody.
    virtual const tSafehouseRecord* GetRecord(int32_t) const { return nullptr; }
};

class cSafeHouseManager : public cPlaceholderManager {
public:
    using cPlaceholderManager::cPlaceholderManager;

    // The load step that follows the missions' hand-over.
    void Load(uint32_t flags) {
        mLoadFlags = flags;
        ++mLoadCount;
    }
    uint32_t GetLoadFlags() const { return mLoadFlags; }
    int32_t GetLoadCount() const { return mLoadCount; }
    // The survivor records' states by the survivor's name hash (-1: never changed). The safe house
    // keeps them; until it does, what is set here is what is read.
    static constexpr int32_t NUM_SURVIVOR_STATES = 256;
    static constexpr int32_t SURVIVOR_STATE_UNCHANGED = -1;
    int32_t GetSurvivorState(uint32_t nameHash) const {
        for (const tSurvivorState& entry : mSurvivorStates)
            if (nameHash != 0 && entry.mNameHash == nameHash) return entry.mState;
        return SURVIVOR_STATE_UNCHANGED;
    }
    // False when the table is full.
    bool SetSurvivorState(uint32_t nameHash, int32_t state) {
        tSurvivorState* free = nullptr;
        for (tSurvivorState& entry : mSurvivorStates) {
            if (entry.mNameHash == nameHash) {
                entry.mState = state;
                return true;
            }
            if (free == nullptr && entry.mNameHash == 0) free = &entry;
        }
        if (nameHash == 0 || free == nullptr) return false;
        *free = {nameHash, state};
        return true;
    }
    const cSafehouseRecords& GetRecords() const { return mRecords != nullptr ? *mRecords : sNoRecords; }
    void SetRecords(const cSafehouseRecords* records) { mRecords = records; }

private:
    struct tSurvivorState {
        uint32_t mNameHash = 0;
        int32_t mState = SURVIVOR_STATE_UNCHANGED;
    };
    tSurvivorState mSurvivorStates[NUM_SURVIVOR_STATES];
    static inline const cSafehouseRecords sNoRecords{};
    const cSafehouseRecords* mRecords = nullptr;
    uint32_t mLoadFlags = 0;
    int32_t mLoadCount = 0;
};
