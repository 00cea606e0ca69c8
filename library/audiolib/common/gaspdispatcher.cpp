// The collision-sound dispatcher's stream states: taking and killing by priority.
#include "library/audiolib/common/gaspdispatcher.h"

#include <algorithm>

#include "library/audiolib/common/audioengine.h"
#include "library/audiolib/common/audiolog.h"
#include "library/audiolib/common/audioobject.h"
#include "library/audiolib/xaudio2/hwoutput.h"

cGaspDispatcherEx::cGaspDispatcherEx() : mMutexRequest("cGaspDispatcherEx::mMutexRequest") {
    mStreamStates.mCount = std::clamp(HWGetMaxStreams(), 0, MAX_STREAM_STATES);
}

int32_t cGaspDispatcherEx::TakeStreamSlot(int32_t priority) {
    // Each pass either returns or kills one sentence; a state taken by another user while a kill let the
    // lock go sends the search round again, at most once per state.
    for (int32_t pass = 0; pass <= mStreamStates.mCount; ++pass) {
        int32_t lowest = -1;
        for (int32_t i = 0; i < mStreamStates.mCount; ++i) {
            const tGaspStreamState& state = mStreamStates.mStates[i];
            if (state.IsFree()) return i;
            if (state.mPriority < priority && state.mPriority < PROTECTED_PRIORITY &&
                (lowest < 0 || state.mPriority < mStreamStates.mStates[lowest].mPriority))
                lowest = i;
        }
        if (lowest < 0) return -1;
        if (KillStream(lowest, "Out of streams")) return lowest;
    }
    return -1;
}

bool cGaspDispatcherEx::KillStream(int32_t index, const char* reason) {
    if (index < 0 || index >= mStreamStates.mCount) return false;
    tGaspStreamState& state = mStreamStates.mStates[index];
    const int32_t killed = state.mReqID;
    if (killed != -1) {
        const cAudioObject* owner = state.mSentence.mOwner;
        AudioLibLog(AUDIOLOG_GASP, AUDIOLOG_INFO,
                    "GaspDispEX (%s) - STREAM %d KILLED : ReqID = %d , Pri = %d, Reason = %s",
                    owner != nullptr ? owner->GetName() : "", index, killed, state.mPriority,
                    reason != nullptr ? reason : "");
        // The dispatcher's other users are not held up while the audio thread stops the sentence.
        mMutexRequest.Unlock();
        if (cAudioEngine* engine = cAudioEngine::Instance()) engine->StopRequestAndWait(killed);
        mMutexRequest.Lock();
        // Someone may have queued a sentence on the state meanwhile: only the killed one is freed.
        if (state.mReqID != killed) return state.IsFree();
    }
    state.Free();
    return true;
}

int32_t cGaspDispatcherEx::LoadRuleTable(cBigFile& archive) {
    return mRules.Load(archive, "rules.txt", cGaspIndexTable::KIND_ENTRY);
}

int32_t cGaspDispatcherEx::LoadStatementTable(cBigFile& archive) {
    return mStatements.Load(archive, "stmts.txt", cGaspIndexTable::KIND_ENTRY_SECOND_FORM);
}
