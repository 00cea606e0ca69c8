// The collision-sound dispatcher's hold on the streams: one stream state per hardware stream, telling
// which of its sentences plays on which stream and how important it is, and the two operations that
// decide who loses a stream: taking a state for a new sentence (displacing a less important one) and
// killing a state's sentence. Both run with the dispatcher's request lock held; the rest of the
// dispatcher (queueing, updating and finishing sentences) is sound behaviour's.
#pragma once

#include <cstdint>

#include "library/audiolib/common/gaspindex.h"
#include "library/systemlib/common/thread.h"

class cAudioObject;
class cBigFile;

// A sentence as the dispatcher queues it; the owning collision-sound object names it in the logs.
struct tGaspQueuedSentence {
    cAudioObject* mOwner = nullptr;
};

struct tGaspStreamState {
    int32_t mReqID = -1;  // -1: free
    int32_t mSentenceID = -1;
    int32_t mPriority = -1;  // a lower number is a less important sentence
    tGaspQueuedSentence mSentence;

    bool IsFree() const { return mReqID == -1; }
    void Free() { *this = tGaspStreamState(); }
};

class cGaspDispatcherEx {
public:
    static constexpr int32_t MAX_STREAM_STATES = 8;
    // Sentences of this priority or above are never displaced.
    static constexpr int32_t PROTECTED_PRIORITY = 10;

    // One stream state per hardware stream, all free.
    cGaspDispatcherEx();
    cGaspDispatcherEx(const cGaspDispatcherEx&) = delete;
    cGaspDispatcherEx& operator=(const cGaspDispatcherEx&) = delete;

    // The first free state, else the state of the least important sentence below both p and 10 (its
    // sentence killed); -1 when none. Called with mMutexRequest held.
    int32_t TakeStreamSlot(int32_t priority);
    // Stops the state's sentence (the lock let go while the audio thread stops it) and frees the state;
    // true when the state is free afterwards (another user may have taken it while the lock was let go).
    // Called with mMutexRequest held.
    bool KillStream(int32_t index, const char* reason);

    struct tStreamStates {
        int32_t mCount = 0;
        tGaspStreamState mStates[MAX_STREAM_STATES];
    };

    // The dispatcher's own tables of a vocal archive: "rules.txt" as entries of the first form and
    // "stmts.txt" as entries of the second; a table missing from the archive (logged) stays empty. The
    // number of entries read.
    int32_t LoadRuleTable(cBigFile& archive);
    int32_t LoadStatementTable(cBigFile& archive);
    const cGaspIndexTable& GetRules() const { return mRules; }
    const cGaspIndexTable& GetStatements() const { return mStatements; }

    // The per-frame step and the flush of queued sentences (with those that may wait, when asked):
    // nothing is queued until sentences are chosen.
    void Update(float /*seconds*/, float /*clock*/) {}
    void Flush(bool /*includeWaiting*/) {}

    cMutex mMutexRequest;
    tStreamStates mStreamStates;

private:
    cGaspIndexTable mRules;
    cGaspIndexTable mStatements;
};
