// The zombie state recorder: a ring of records of the zombies it tracks, and the choice of the zombie
// budget for the game mode.
#pragma once

#include <cstdint>

#include "source/common/assets/assetmanagers/zombieroutines.h"

class cScene;
class cZombieManager;
class cZombieInfo;

// 106 records of 48 bytes (a 4-byte key and 44 bytes of data) in 5,120 bytes; a full ring overwrites
// its oldest record. It records only in mode 0.
class cZombieRecordRing {
public:
    static constexpr int32_t RING_BYTES = 5120;
    static constexpr int32_t RECORD_BYTES = 48;
    static constexpr int32_t NUM_RECORDS = RING_BYTES / RECORD_BYTES;
    static constexpr int32_t DATA_BYTES = RECORD_BYTES - 4;
    static constexpr int32_t MAX_TRACKED = 1024;
    static constexpr int32_t MODE_RECORDING = 0;
    static constexpr int32_t MODE_START = 2;

    cZombieRecordRing();
    ~cZombieRecordRing();
    cZombieRecordRing(const cZombieRecordRing&) = delete;
    cZombieRecordRing& operator=(const cZombieRecordRing&) = delete;

    bool Exists() const { return mRecords != nullptr; }
    int32_t mMode = MODE_START;
    void Append(uint32_t key, const uint8_t (&data)[DATA_BYTES]);
    int32_t GetCount() const { return mCount; }
    // The n-th record from the oldest: false past the last.
    bool GetRecord(int32_t n, uint32_t* key, uint8_t (*data)[DATA_BYTES]) const;

    // False when the list is full or the zombie is already on it.
    bool Track(int32_t zombieIndex);
    bool IsTracked(int32_t zombieIndex) const;

private:
    uint8_t* mRecords = nullptr;
    int32_t mRead = 0;
    int32_t mWrite = 0;
    int32_t mCount = 0;
    int32_t mTracked[MAX_TRACKED] = {};
    int32_t mTrackedCount = 0;
};

class cZombieStateRecorder {
public:
    static constexpr int32_t TABLE_BYTES = 200;

    cZombieStateRecorder(cZombieManager* zombies, cScene* scene);

    // Hands the zombie manager the budget for the game mode, unless nothing is to change.
    void ChooseRenderBudget();
    // What the population plan is chosen by: the arena, the minigame, the game mode and the manager's count.
    tZombieBudgetInputs BudgetInputs() const;
    // One record per tracked zombie among the zombie manager's updating ones.
    void RecordTrackedZombies();
    cZombieRecordRing& GetRing() { return mRing; }
    // The record of a zombie: its kind byte, its animation state, its position and zero velocity.
    static void BuildRecord(const cZombieInfo& zombie, int32_t animState,
                            uint8_t (&data)[cZombieRecordRing::DATA_BYTES]);

private:
    cZombieManager* mZombies;
    cScene* mScene;
    uint8_t mTable[TABLE_BYTES] = {};
    cZombieRecordRing mRing;
};
