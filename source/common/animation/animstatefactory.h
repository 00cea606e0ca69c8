// The transition table: for each state, the next state to change to on the way to every state within
// three transitions, and the routes the state graph forces with hints. Built once after the main state
// graph is read, so that a route is a scan of one state's pairs at run time.
#pragma once

#include <cstdint>

#include "source/common/animation/animstatenames.h"

// What GetNextState answers: the next state, and whether the table holds a route at all (without one
// the next state is the target itself).
struct tNextState {
    int32_t mState = ANIMSTATE_MAX;
    bool mFound = false;
};

class cAnimStateTransitionTable {
public:
    static constexpr int32_t MAX_PAIRS = 57500;
    // The ids a pair can hold: -1 (a transitioner without a destination) to ANIMSTATE_MAX.
    static constexpr int32_t LOWEST_PAIR_ID = -1;

    struct tPair {
        int16_t mTarget = ANIMSTATE_MAX;
        int16_t mNext = ANIMSTATE_MAX;
    };

    cAnimStateTransitionTable();
    virtual ~cAnimStateTransitionTable();
    cAnimStateTransitionTable(const cAnimStateTransitionTable&) = delete;
    cAnimStateTransitionTable& operator=(const cAnimStateTransitionTable&) = delete;

    // Every pair back to (ANIMSTATE_MAX, ANIMSTATE_MAX), every count and the total to 0.
    void Clear();
    // Appends (target, next) to the state's pairs unless it has one for the target, its block is not
    // the last one, or the table is full. A state outside 0 to 890, or an id a pair cannot hold,
    // adds nothing.
    void AddTransition(int32_t state, int32_t target, int32_t next);
    // As AddTransition, but an existing pair for the target takes the new next state.
    void SetTransition(int32_t state, int32_t target, int32_t next);
    tNextState GetNextState(int32_t state, int32_t target) const;

    int32_t GetPairCount(int32_t state) const;
    // The state's i-th pair, null outside its pairs.
    const tPair* GetPair(int32_t state, int32_t index) const;
    int32_t GetTotal() const { return mTotal; }
    bool HasEntries() const { return mEntries != nullptr; }

private:
    static bool IsPairId(int32_t id) { return id >= LOWEST_PAIR_ID && id <= ANIMSTATE_MAX; }
    int32_t FindPair(int32_t state, int32_t target) const;

    tPair* mEntries = nullptr;
    int32_t mStart[ANIMSTATE_MAX] = {};
    int32_t mCount[ANIMSTATE_MAX] = {};
    int32_t mTotal = 0;
    bool mFullLogged = false;
};
