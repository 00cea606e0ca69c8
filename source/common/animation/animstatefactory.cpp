// The state factory's transition table and its build from the state nodes' transitioners and hints.
#include "source/common/animation/animstatefactory.h"

#include <algorithm>
#include <new>

#include "library/systemlib/common/debug.h"
#include "library/systemlib/common/memory.h"
#include "source/common/animation/animationmanager.h"
#include "source/common/animation/animtransitioners.h"

namespace {

// Room for the destinations of every state's transitioners while the table is built.
constexpr int32_t MAX_COLLECTED_TARGETS = 3873;

constexpr const char* TUPLE_ASSERT_TEXT =
    "source_state<ANIMSTATE_MAX && state_to_add<ANIMSTATE_MAX && \"did you add new states and forget to rebuild "
    "the state graph tuple file? this will cause memstomps down the line if you don't fix it properly.\"";

}  // namespace

// ---- The table ----

cAnimStateTransitionTable::cAnimStateTransitionTable() {
    // One fixed block of 57,500 pairs at 4 bytes each, shared by all the states and never resized.
    // mEntries can be null afterwards, so the methods that read or write pairs check it first, and
    // the counts then stay 0.
    mEntries = new (MAP_ANIMATION_STATEGRAPH, 0, MEM_PERM) tPair[MAX_PAIRS];
    Clear();
}

cAnimStateTransitionTable::~cAnimStateTransitionTable() {
    delete[] mEntries;
    mEntries = nullptr;
}

void cAnimStateTransitionTable::Clear() {
    if (mEntries != nullptr) std::fill(mEntries, mEntries + MAX_PAIRS, tPair{});
    std::fill(mStart, mStart + ANIMSTATE_MAX, 0);
    std::fill(mCount, mCount + ANIMSTATE_MAX, 0);
    mTotal = 0;
    // Each build may report a full table once, so clearing allows the log line again.
    mFullLogged = false;
}

// Gives the position inside the state's own block, not in mEntries, so callers add mStart[state].
// The state must already be a checked id, since it indexes the arrays directly; a target outside
// the range of a pair simply matches nothing.
int32_t cAnimStateTransitionTable::FindPair(int32_t state, int32_t target) const {
    for (int32_t i = 0; i < mCount[state]; ++i)
        if (mEntries[mStart[state] + i].mTarget == target) return i;
    return -1;
}

void cAnimStateTransitionTable::AddTransition(int32_t state, int32_t target, int32_t next) {
    // A pair keeps 16-bit ids: one it cannot hold is never stored cut short.
    if (mEntries == nullptr || !IsAnimStateId(state) || !IsPairId(target) || !IsPairId(next)) return;
    // The first route kept for a target wins. The build offers routes with fewer transitions
    // first, so a longer one found later cannot replace a shorter one.
    if (FindPair(state, target) >= 0) return;
    // The first pair opens the state's block at the current end of the table. With mTotal at 10, a
    // state that adds three pairs gets start 10 and count 3; once another state stores a pair,
    // mTotal is 14, 10 + 3 no longer matches it, and the first block is closed.
    if (mCount[state] == 0) mStart[state] = mTotal;
    // A state's pairs stay one block: only the last block grows.
    if (mStart[state] + mCount[state] != mTotal) return;
    if (mTotal >= MAX_PAIRS) {
        if (!mFullLogged) {
            mFullLogged = true;
            dbLog("[ANIM] The transition table is full (%d pairs): further routes are not kept\n", MAX_PAIRS);
        }
        return;
    }
    mEntries[mTotal++] = {static_cast<int16_t>(target), static_cast<int16_t>(next)};
    ++mCount[state];
}

void cAnimStateTransitionTable::SetTransition(int32_t state, int32_t target, int32_t next) {
    if (mEntries == nullptr || !IsAnimStateId(state) || !IsPairId(target) || !IsPairId(next)) return;
    const int32_t index = FindPair(state, target);
    if (index >= 0) {
        mEntries[mStart[state] + index].mNext = static_cast<int16_t>(next);
        return;
    }
    AddTransition(state, target, next);
}

// A direct transition and a missing route both answer with the target as the next state, so only
// mFound tells them apart.
tNextState cAnimStateTransitionTable::GetNextState(int32_t state, int32_t target) const {
    if (mEntries != nullptr && IsAnimStateId(state)) {
        const int32_t index = FindPair(state, target);
        if (index >= 0) return {mEntries[mStart[state] + index].mNext, true};
    }
    return {target, false};
}

int32_t cAnimStateTransitionTable::GetPairCount(int32_t state) const {
    return IsAnimStateId(state) ? mCount[state] : 0;
}

const cAnimStateTransitionTable::tPair* cAnimStateTransitionTable::GetPair(int32_t state, int32_t index) const {
    if (mEntries == nullptr || !IsAnimStateId(state) || index < 0 || index >= mCount[state]) return nullptr;
    return &mEntries[mStart[state] + index];
}

// ---- The build ----

void cAnimationManager::AddTransitionTuples(int32_t state, int32_t via, int32_t from, const int32_t* targets,
                                            const int32_t* starts, const int32_t* counts) {
    // Both ids are checked before the loop because from indexes starts and counts directly.
    if (!IsAnimStateId(state) || !IsAnimStateId(from)) {
        dbAssertFailed(TUPLE_ASSERT_TEXT, __FILE__, __LINE__);
        return;
    }
    for (int32_t i = starts[from]; i < starts[from] + counts[from]; ++i) {
        const int32_t target = targets[i];
        // A via of ANIMSTATE_MAX marks the state's own transitioners, where the first step is the
        // target itself. Otherwise each destination of from is reached by the first step already
        // known towards from.
        const int32_t next = via == ANIMSTATE_MAX ? target : via;
        // A state reaches itself only by a transitioner of its own, never by a round trip.
        if (target == state && next != state) continue;
        mTransitionTable.AddTransition(state, target, next);
    }
}

// Works in two phases: the destinations of every state are gathered first, then each state is
// searched through them, as a search also needs the destinations of states with higher ids. The
// table is cleared before anything can fail, so a build that stops early leaves no routes and
// GetNextState answers with the target itself.
void cAnimationManager::BuildTransitionTable() {
    mTransitionTable.Clear();
    if (!mTransitionTable.HasEntries()) {
        dbLog("[ANIM] The transition table has no memory: no routes are kept\n");
        return;
    }
    int32_t* targets = new (MAP_TEMP, 0, MEM_TEMP) int32_t[MAX_COLLECTED_TARGETS];
    int32_t* starts = new (MAP_TEMP, 0, MEM_TEMP) int32_t[ANIMSTATE_MAX];
    int32_t* counts = new (MAP_TEMP, 0, MEM_TEMP) int32_t[ANIMSTATE_MAX];
    // One exit serves whichever allocation failed, because delete[] on a null pointer does
    // nothing.
    if (targets == nullptr || starts == nullptr || counts == nullptr) {
        dbLog("[ANIM] No memory to build the transition table: no routes are kept\n");
        delete[] targets;
        delete[] starts;
        delete[] counts;
        return;
    }

    int32_t collected = 0;
    int32_t dropped = 0;
    for (int32_t state = 0; state < ANIMSTATE_MAX; ++state) {
        // targets holds the destinations of all states end to end. If states 0, 1 and 2 have 2, 0
        // and 3 of them, starts begins 0, 2, 2 and counts begins 2, 0, 3.
        starts[state] = collected;
        counts[state] = 0;
        const cStateGraphObject* node = GetStateNode(state);
        for (const cStateGraphObject* child = node != nullptr ? node->mFirstChild : nullptr; child != nullptr;
             child = child->mNextSibling) {
            if (child->GetCategory() != CATEGORY_TRANSITIONER) continue;
            const int32_t dest = static_cast<const cAnimStateTransitioner*>(child)->mDest;
            if (dest < cAnimStateTransitionTable::LOWEST_PAIR_ID || dest > ANIMSTATE_MAX) {
                dbLog("[ANIM] State %d %s: a transitioner leads to %d, which is no state; it gives no route\n", state,
                      ANIMSTATE_NAMES[state], dest);
                continue;
            }
            // The loop goes on past the limit so that the log can give the full number dropped.
            // counts[state] is not raised here, so it stays in step with what was stored.
            if (collected >= MAX_COLLECTED_TARGETS) {
                ++dropped;
                continue;
            }
            targets[collected++] = dest;
            ++counts[state];
        }
    }
    if (dropped > 0)
        dbLog("[ANIM] The states have more than %d transitioners: %d of them give no route\n", MAX_COLLECTED_TARGETS,
              dropped);

    for (int32_t state = 0; state < ANIMSTATE_MAX; ++state) {
        AddTransitionTuples(state, ANIMSTATE_MAX, state, targets, starts, counts);
        // Breadth first: the states two and then three transitions away, each through the first step of
        // the route found first.
        int32_t position = 0;
        // The end is fixed before a pass, so pairs appended during it wait for the next one. With
        // transitioners A to B, B to C, C to D and D to E, A starts with (B, B); the first pass
        // adds (C, B), the second adds (D, B), and E gets no route from A because it is four
        // transitions away.
        int32_t end = mTransitionTable.GetPairCount(state);
        for (int32_t pass = 0; pass < 2; ++pass) {
            for (int32_t i = position; i < end; ++i) {
                const cAnimStateTransitionTable::tPair pair = *mTransitionTable.GetPair(state, i);
                // A transitioner without a destination leads nowhere to search from.
                if (pair.mTarget < 0) continue;
                AddTransitionTuples(state, pair.mNext, pair.mTarget, targets, starts, counts);
            }
            position = end;
            end = mTransitionTable.GetPairCount(state);
        }
        // Hints come after the search so that they replace its routes, and before the next state
        // starts, because a hint for a new target appends a pair and only the last block can grow.
        // They change this state's routes alone: other states search through the gathered
        // destinations, not through these pairs.
        const cStateGraphObject* node = GetStateNode(state);
        for (const cStateGraphObject* child = node != nullptr ? node->mFirstChild : nullptr; child != nullptr;
             child = child->mNextSibling) {
            if (child->GetCategory() != CATEGORY_TRANSITIONHINT) continue;
            const cTransitionHint& hint = *static_cast<const cTransitionHint*>(child);
            // A hint routes only between states: one without both ids, or with an id of no state, is skipped.
            if (!IsAnimStateId(hint.mDest) || !IsAnimStateId(hint.mNext)) {
                dbLog("[ANIM] State %d %s: a transition hint towards %d through %d names no state; it is skipped\n",
                      state, ANIMSTATE_NAMES[state], hint.mDest, hint.mNext);
                continue;
            }
            mTransitionTable.SetTransition(state, hint.mDest, hint.mNext);
        }
    }
    delete[] targets;
    delete[] starts;
    delete[] counts;
}
