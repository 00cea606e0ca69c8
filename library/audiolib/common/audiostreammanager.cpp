// The stream manager's set of streams, their allocation by priority and the state listing.
#include "library/audiolib/common/audiostreammanager.h"

#include <new>

#include "library/audiolib/common/audioengine.h"
#include "library/audiolib/common/audioinstance.h"
#include "library/audiolib/common/audiolog.h"
#include "library/audiolib/common/audiomessage.h"
#include "library/audiolib/common/audiomessagekinds.h"
#include "library/audiolib/common/audiorequest.h"
#include "library/systemlib/common/memory.h"
#include "library/systemlib/common/thread.h"

namespace {
// Guards the manager's creation, allocation and the state listing.
cMutex sStreamManagerLock("");
// Null until the first GetInstance and again after Destroy; it is read and changed under
// sStreamManagerLock.
cAudioStreamManager* gStreamManager = nullptr;

const char* const DASHES = "-------------------------------------------------------";

// A null pointer must not reach a %s in the log calls, so it becomes an empty text here.
const char* TextOr(const char* text) { return text != nullptr ? text : ""; }
}  // namespace

// The lock covers both the test and the creation, so two first callers cannot each make a manager.
// A call after Destroy makes a new one, which has no streams until CreateStreams runs.
cAudioStreamManager* cAudioStreamManager::GetInstance() {
    cMutexLock hold(sStreamManagerLock);
    if (gStreamManager == nullptr) gStreamManager = new (MAP_AUDIO, GetAudioHeap(), MEM_PERM) cAudioStreamManager;
    return gStreamManager;
}

void cAudioStreamManager::Destroy() {
    cAudioStreamManager* manager = nullptr;
    {
        cMutexLock hold(sStreamManagerLock);
        manager = gStreamManager;
        gStreamManager = nullptr;
    }
    // The pointer is already detached, so the streams' destructors run without the manager's lock,
    // and a second Destroy merely deletes null.
    delete manager;
}

cAudioStreamManager::~cAudioStreamManager() { delete[] mStreams; }

// The set is made once and never resized: after CreateStreams(32), a call with 64 returns true and
// leaves 32.
bool cAudioStreamManager::CreateStreams(int32_t count) {
    if (mStreams != nullptr) return true;
    if (count <= 0) return false;
    mStreams = new (MAP_AUDIO, GetAudioHeap(), MEM_PERM) cAudioStreamEx[static_cast<size_t>(count)];
    if (mStreams == nullptr) {
        AudioLibLog(AUDIOLOG_STREAMS, AUDIOLOG_ERROR, "cAudioStreamManager: No memory for %d streams!", count);
        return false;
    }
    // Set only once the array exists, so the loops over mStreamCount never index a null array.
    mStreamCount = count;
    return true;
}

// A free stream ends the search at once, even if a victim was already noted. Otherwise the lowest
// effective priority wins, and on a tie the lower index. With owners at 7, 5 and 5 and a request
// at 6, stream 1 is taken; a request at 5 gets none.
cAudioStreamEx* cAudioStreamManager::AllocateStream(cAudioRequestState* request, int32_t priority, bool allowSteal) {
    cMutexLock hold(sStreamManagerLock);
    int32_t chosen = -1;
    // Starting at the protected limit excludes owners of 10 or more, however high the request: one
    // at 12 facing owners at 11 and 9 can take only the second.
    int32_t best = PROTECTED_PRIORITY;
    for (int32_t i = 0; i < mStreamCount; ++i) {
        const cAudioRequestState* owner = mStreams[i].GetOwner();
        if (owner == nullptr) {
            chosen = i;
            break;
        }
        if (!allowSteal) continue;
        const int32_t effective = cAudioStore::GetEffectivePriority(*owner);
        if (effective < priority && effective < best) {
            best = effective;
            chosen = i;
        }
    }
    if (chosen < 0) return nullptr;
    cAudioStreamEx& stream = mStreams[chosen];
    // A free stream has no owner and skips this; only a displaced request needs stopping.
    if (const cAudioRequestState* owner = stream.GetOwner(); owner != nullptr && owner->mReqID != -1) {
        const int32_t displaced = owner->mReqID;
        AudioLibLog(AUDIOLOG_STREAMS, AUDIOLOG_INFO, "cAudioStreamManager: Stream %d Terminated - ReqID = %d", chosen,
                    displaced);
        // On the audio thread the post runs the dispatcher while it waits: the old request has let go of
        // the stream when it returns.
        if (cAudioEngine* engine = cAudioEngine::Instance()) {
            cAudioMessage stop(AUDIOMSG_STOP);
            stop.SetInt("ReqID", displaced);
            // The wait matters: the old request's release must come before SetOwner below, since
            // ReleaseStream clears the owner and would wipe out the new one.
            engine->PostMessage(stop, 0, true);
        }
    }
    // Only a handle is kept. A null request stores NO_REQUEST_HANDLE, so the stream would still
    // count as free.
    stream.SetOwner(request);
    const bool named = request != nullptr && request->GetNumAssets() > 0;
    AudioLibLog(AUDIOLOG_STREAMS, AUDIOLOG_INFO,
                "cAudioStreamManager: Stream %d Allocated - Priority = %d, ReqID = %d, Asset = %s, BigFile = %s", chosen,
                priority, request != nullptr ? request->mReqID : -1, named ? TextOr(request->GetAssetName(0)) : "",
                named ? TextOr(request->GetBigFileName(0)) : "");
    return &stream;
}

int32_t cAudioStreamManager::ReleaseStream(cAudioStreamEx* stream) {
    if (stream == nullptr) return 0;
    // Only the released stream is named: another stream without an owner shares its id of -1.
    for (int32_t i = 0; i < mStreamCount; ++i) {
        if (&mStreams[i] != stream) continue;
        const cAudioRequestState* owner = stream->GetOwner();
        AudioLibLog(AUDIOLOG_STREAMS, AUDIOLOG_INFO, "cAudioStreamManager: Stream %d Released - ReqID = %d", i,
                    owner != nullptr ? owner->mReqID : -1);
    }
    // Cleared after the loop, because the log line still needs the owner's id. From here on
    // AllocateStream sees the stream as free.
    stream->SetOwner(nullptr);
    stream->mNumAssets = 0;
    stream->mCurrentAsset = 0;
    stream->mVoiceReady = false;
    stream->mLooped = false;
    return 0;
}

void cAudioStreamManager::DumpStreamStates() {
    cMutexLock hold(sStreamManagerLock);
    AudioLibLog(AUDIOLOG_STREAMS, AUDIOLOG_INFO, "%s", DASHES);
    AudioLibLog(AUDIOLOG_STREAMS, AUDIOLOG_INFO, "  cAudioStreamEx: Stream States:");
    AudioLibLog(AUDIOLOG_STREAMS, AUDIOLOG_INFO, "%s", DASHES);
    for (int32_t i = 0; i < mStreamCount; ++i) {
        const cAudioStreamEx& stream = mStreams[i];
        const cAudioRequestState* owner = stream.GetOwner();
        const int32_t priority = owner != nullptr ? cAudioStore::GetEffectivePriority(*owner) : 0;
        // With an instance, the asset names come from the instance's request, while the id and
        // priority come from the stream's owner. Streams without an owner or an instance get the
        // shorter line below.
        if (owner != nullptr && owner->mReqID >= 0 && stream.mInstance != nullptr) {
            if (const cAudioRequestState* root = stream.mInstance->GetRequest())
                AudioLibLog(AUDIOLOG_STREAMS, AUDIOLOG_INFO,
                            "  cAudioStreamEx: Stream [%d] State - InUse = %s, Priority = %d, ReqID = %d, Asset = %s, "
                            "BigFile = %s",
                            i, "True", priority, owner->mReqID, TextOr(root->GetAssetName(0)),
                            TextOr(root->GetBigFileName(0)));
            continue;
        }
        AudioLibLog(AUDIOLOG_STREAMS, AUDIOLOG_INFO,
                    "  cAudioStreamEx: Stream [%d] State - InUse = %s, Priority = %d, ReqID = %d", i,
                    owner != nullptr ? "True" : "False", priority, owner != nullptr ? owner->mReqID : -1);
    }
    AudioLibLog(AUDIOLOG_STREAMS, AUDIOLOG_INFO, "%s", DASHES);
}
