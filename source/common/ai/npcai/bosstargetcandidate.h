// What a boss keeps of each player and NPC it may turn on: who it is, by identity so that the record
// can travel in replays and state-change events, and two timed lists of what passed between them.
#pragma once

#include <cstdint>
#include <initializer_list>

#include "source/common/ai/timedentrylist.h"

struct tBossTargetCandidate {
    static constexpr int32_t NO_IDENTITY = -1;
    static constexpr int32_t NUM_VALUES = 14;
    static constexpr int32_t NUM_SECOND_WORDS = 5;

    int32_t mIdentity = NO_IDENTITY;
    int32_t mCounter = 0;
    float mFloats[2] = {};
    tTimedEntryList mFirstList;
    tTimedEntryList mSecondList;
    float mValues[NUM_VALUES] = {};
    int32_t mSecondIdentity = NO_IDENTITY;
    int32_t mSecondWords[NUM_SECOND_WORDS] = {};

    tBossTargetCandidate() {
        for (tTimedEntryList* list : {&mFirstList, &mSecondList}) {
            for (tTimedEntryList::tEntry& entry : list->mEntries) tTimedEntryList::InitEntry(entry);
            list->Init();
        }
        for (float& value : mValues) value = 0.0f;
        mSecondIdentity = NO_IDENTITY;
        for (int32_t& word : mSecondWords) word = 0;
        Reset();
    }
    // The candidate names nobody again; the second identity block keeps its values.
    void Reset() {
        mIdentity = NO_IDENTITY;
        mCounter = 0;
        mFloats[0] = mFloats[1] = 0.0f;
        mFirstList.Init();
        mSecondList.Init();
        for (float& value : mValues) value = 0.0f;
    }
};
