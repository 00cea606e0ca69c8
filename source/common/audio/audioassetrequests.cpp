// The audio manager's bank requests: a fixed pool of records and a ring of those queued, merged while
// they wait for the next update, and the manager's one-message bank and engine operations.
#include <cstring>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "library/audiolib/common/audioengine.h"
#include "library/audiolib/common/audiolog.h"
#include "library/audiolib/common/gaspdispatcher.h"
#include "library/audiolib/common/gaspsetup.h"
#include "library/systemlib/common/hash.h"
#include "library/systemlib/common/stringname.h"
#include "library/systemlib/common/thread.h"
#include "library/systemlib/common/timer.h"
#include "source/common/audio/audiomanager.h"

void tAudioAssetRequest::Clear() {
    mRefCount.store(0);
    mName[0] = '\0';
    mNameHash = NO_HASH;
    mResponseHandler = 0;
    mBankId = 0;
    mLoadPriority = 0;
    mOperation = LOAD;
    mUnloadDelay = 0.0f;
    mInUse = false;
}

tAudioAssetRequest* cAudioManager::LoadAsset(const char* name, int32_t bankId, int32_t priority,
                                             int32_t responseHandler) {
    if (!mAudioEnabled || name == nullptr) return nullptr;
    return RequestAsset(name, bankId, priority, tAudioAssetRequest::LOAD, 0.0f, responseHandler);
}

tAudioAssetRequest* cAudioManager::UnloadAsset(const char* name, int32_t bankId, float delaySeconds,
                                               int32_t responseHandler) {
    if (!mAudioEnabled || name == nullptr) return nullptr;
    return RequestAsset(name, bankId, 0, tAudioAssetRequest::UNLOAD, delaySeconds, responseHandler);
}

namespace {

// The first slot of [from, to) whose hash matches; to when none. Four hashes at a time where the
// processor has vector compares, the rest one by one.
int32_t FindHash(const uint32_t* hashes, int32_t from, int32_t to, uint32_t hash) {
#if defined(__SSE2__)
    const __m128i wanted = _mm_set1_epi32(static_cast<int32_t>(hash));
    for (; from + 4 <= to; from += 4) {
        const __m128i four = _mm_loadu_si128(reinterpret_cast<const __m128i*>(hashes + from));
        const int mask = _mm_movemask_ps(_mm_castsi128_ps(_mm_cmpeq_epi32(four, wanted)));
        if (mask != 0) return from + __builtin_ctz(static_cast<unsigned>(mask));
    }
#endif
    while (from < to && hashes[from] != hash) ++from;
    return from;
}

// The queued record of the same name hash, handler, bank and operation, merged (larger delay and priority,
// one more reference); null when none is queued. The queue is one or two runs of the ring (two when it
// wraps), each searched in ring order.
tAudioAssetRequest* MergeQueued(tAudioAssetRequest* const* ring, const uint32_t* hashes, int32_t read, int32_t write,
                                int32_t capacity, uint32_t hash, int32_t bankId, int32_t priority, int32_t operation,
                                float delaySeconds, int32_t responseHandler) {
    const int32_t runs[2][2] = {{read, write >= read ? write : capacity}, {0, write >= read ? 0 : write}};
    for (const auto& run : runs) {
        for (int32_t at = FindHash(hashes, run[0], run[1], hash); at < run[1];
             at = FindHash(hashes, at + 1, run[1], hash)) {
            tAudioAssetRequest* queued = ring[at];
            if (queued->mResponseHandler != responseHandler || queued->mBankId != bankId ||
                queued->mOperation != operation)
                continue;
            if (delaySeconds > queued->mUnloadDelay) queued->mUnloadDelay = delaySeconds;
            if (priority > queued->mLoadPriority) queued->mLoadPriority = priority;
            queued->mRefCount.fetch_add(1);
            return queued;
        }
    }
    return nullptr;
}

}  // namespace

tAudioAssetRequest* cAudioManager::RequestAsset(const char* name, int32_t bankId, int32_t priority, int32_t operation,
                                                float delaySeconds, int32_t responseHandler) {
    if (name == nullptr) return nullptr;
    const uint32_t hash = HashName(name);
    if (tAudioAssetRequest* queued = MergeQueued(mRing, mRingHashes, mRingRead, mRingWrite, ASSET_REQUEST_CAPACITY, hash,
                                                 bankId, priority, operation, delaySeconds, responseHandler))
        return queued;
    // A free record from the pool's last position on, wrapping round.
    tAudioAssetRequest* record = nullptr;
    for (int32_t step = 0; step < ASSET_REQUEST_CAPACITY && record == nullptr; ++step) {
        tAudioAssetRequest& candidate = mAssetRequestPool[(mPoolCursor + step) % ASSET_REQUEST_CAPACITY];
        if (!candidate.mInUse) {
            record = &candidate;
            mPoolCursor = (mPoolCursor + step + 1) % ASSET_REQUEST_CAPACITY;
        }
    }
    if (record == nullptr) return nullptr;
    record->mInUse = true;
    // The name as SafeStrCopy leaves it (cut to fit, the rest zeroed), copied in blocks.
    const size_t length = strnlen(name, tAudioAssetRequest::NAME_LENGTH - 1);
    memcpy(record->mName, name, length);
    memset(record->mName + length, 0, tAudioAssetRequest::NAME_LENGTH - length);
    record->mNameHash = hash;
    record->mResponseHandler = responseHandler;
    record->mBankId = bankId;
    record->mLoadPriority = priority;
    record->mOperation = operation;
    record->mUnloadDelay = delaySeconds;
    // A free record holds no reference and nothing else can name it yet: its first is a plain store.
    record->mRefCount.store(1, std::memory_order_relaxed);
    // The ring keeps one slot free to tell full from empty.
    if ((mRingWrite + 1) % ASSET_REQUEST_CAPACITY == mRingRead) ProcessAssetRequests();
    mRing[mRingWrite] = record;
    mRingHashes[mRingWrite] = hash;
    mRingWrite = (mRingWrite + 1) % ASSET_REQUEST_CAPACITY;
    return record;
}

void cAudioManager::ProcessAssetRequests() {
    cAudioEngine* engine = cAudioEngine::Instance();
    for (; mRingRead != mRingWrite; mRingRead = (mRingRead + 1) % ASSET_REQUEST_CAPACITY) {
        tAudioAssetRequest* record = mRing[mRingRead];
        mRing[mRingRead] = nullptr;
        const int32_t refs = record->mRefCount.load();
        if (record->mOperation == tAudioAssetRequest::LOAD) {
            AudioLibLog(AUDIOLOG_STORAGE, AUDIOLOG_INFO, "AudioManager: Attempting to load %s #%d (%d refs)",
                        record->mName, record->mBankId, refs);
            if (engine != nullptr)
                engine->LoadAsset(record->mName, record->mBankId, record->mLoadPriority, false, refs,
                                  record->mResponseHandler, record->mBankId == PROP_BANK);
        } else {
            const float executeAt = record->mUnloadDelay > 0.0f ? GetSecondsSinceStart() + record->mUnloadDelay : 0.0f;
            AudioLibLog(AUDIOLOG_STORAGE, AUDIOLOG_INFO, "AudioManager: Attempting to unload %s #%d (%d refs)",
                        record->mName, record->mBankId, refs);
            if (engine != nullptr)
                engine->UnloadAssetByHash(static_cast<int32_t>(record->mNameHash), record->mBankId, executeAt, refs,
                                          record->mResponseHandler, false);
        }
        record->Clear();
    }
}

void cAudioManager::SetUnloadDefer(bool on) {
    mUnloadDefer = on;
    if (!mAudioEnabled) return;
    if (cAudioEngine* engine = cAudioEngine::Instance()) engine->SetUnloadDefer(on);
    if (!on) ProcessAssetRequests();
}

void cAudioManager::UnloadBank(int32_t bankId, bool postFlags) {
    if (!mAudioEnabled) return;
    if (cAudioEngine* engine = cAudioEngine::Instance()) engine->UnloadBank(bankId, postFlags);
}

void cAudioManager::SetBankHeap(int32_t bankId, int32_t heapIndex) {
    if (!mAudioEnabled) return;
    if (cAudioEngine* engine = cAudioEngine::Instance()) engine->SetBankHeap(bankId, heapIndex);
}

void cAudioManager::ReleaseHeap(int32_t heapIndex) {
    if (!mAudioEnabled) return;
    if (cAudioEngine* engine = cAudioEngine::Instance()) engine->SetStreamingTempHeap(heapIndex);
}

void cAudioManager::PostAssetType() {
    if (!mAudioEnabled) return;
    if (cAudioEngine* engine = cAudioEngine::Instance()) engine->FlushAssets(3);
}

void cAudioManager::SetEngineState(bool on) {
    if (!mAudioEnabled || !mInitialised) return;
    cAudioEngine::SetState(on);
}

// The missions' pause is the engine's pause command: the asset flush of type 3. The engine keeps running,
// so nothing has to switch it on again after a match.
void cAudioManager::PauseEngine() {
    ++mEnginePauses;
    if (!mInitialised) return;
    PostAssetType();
}

bool cAudioManager::IsAudioReady() const {
    if (!mAudioEnabled) return true;
    if (mSceneGraph != nullptr && !mSceneGraph->IsSettled()) return false;
    return mZombience.GetState() != 0 && mZombieVocalState != 0;
}

bool cAudioManager::WaitUntilReady(float seconds) {
    if (!mInitialised || IsAudioReady()) return true;
    if (mReadyDeadline < 0.0f) mReadyDeadline = GetSecondsSinceStart() + (seconds > 0.0f ? seconds : 0.0f);
    cAudioEngine* engine = cAudioEngine::Instance();
    while (!IsAudioReady() && GetSecondsSinceStart() < mReadyDeadline) {
        // The same two steps the update takes for the scenes, without the rest of a frame.
        if (engine != nullptr) engine->DispatchOwnQueue();
        if (mSceneGraph != nullptr) mSceneGraph->ActivateLoadedScenes();
        if (!IsAudioReady()) SleepMs(1, false);
    }
    return IsAudioReady();
}

void cAudioManager::FlushSpeech() {
    if (!mAudioEnabled) return;
    if (cGaspDispatcherEx* speech = GetGaspDispatcher()) speech->Flush(true);
}
