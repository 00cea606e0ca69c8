// The record tables: a word, 40 and 100 pairs of words and 68 bytes that other code reads and writes
// directly; Init clears them.
#pragma once

#include <cstdint>

#include "source/common/ai/placeholdermanager.h"

class cAIRecordTables : public cPlaceholderManager {
public:
    static constexpr int32_t NUM_SHORT_PAIRS = 40;
    static constexpr int32_t NUM_LONG_PAIRS = 100;
    static constexpr int32_t NUM_BYTES = 68;
    struct tPair {
        int32_t mFirst = 0;
        int32_t mSecond = 0;
    };

    using cPlaceholderManager::cPlaceholderManager;
    void Init() override {
        mWord = 0;
        for (tPair& pair : mShortPairs) pair = tPair();
        for (tPair& pair : mLongPairs) pair = tPair();
        for (uint8_t& byte : mBytes) byte = 0;
    }

    int32_t mWord = 0;
    tPair mShortPairs[NUM_SHORT_PAIRS];
    tPair mLongPairs[NUM_LONG_PAIRS];
    uint8_t mBytes[NUM_BYTES] = {};
};
