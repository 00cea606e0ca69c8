// The audio store's requests: play, modify and stop messages; the queue sorted by effective priority and
// its admission within the category's limit and the hardware voices, killing less important requests
// where the category's limiting mode says so; the updates of the active requests within a budget;
// lingering; flushes and cancels; the instances of an unloaded asset; the request tracking slots read by
// the synchronous queries; the dump of the active requests. Everything but the two tracked reads runs on
// the audio thread.
#include "library/audiolib/common/audioengine.h"
#include "library/audiolib/common/audioinstance.h"
#include "library/audiolib/common/audiolog.h"
#include "library/audiolib/common/audiomessagekinds.h"
#include "library/audiolib/common/audiomixer.h"
#include "library/audiolib/common/audiostore.h"
#include "library/audiolib/common/audiostreammanager.h"
#include "library/systemlib/common/hash.h"
#include "library/systemlib/common/memory.h"

namespace {
// The hashed names are the keys under which a channel's parameters are read: the default priority
// of its requests and the number of voices it may hold.
constexpr uint32_t KEY_PRIORITY = HashName("Priority");
constexpr uint32_t KEY_INSTANCES = HashName("Instances");
// These values are compared directly with a channel's mLimitMode, so renumbering them changes what
// every stored mode means. Modes 0 and 1 turn the new request away, for good or until the next
// pass; modes 2 to 4 choose which playing requests make room for it.
constexpr int32_t LIMIT_REFUSE = 0;
constexpr int32_t LIMIT_REQUEUE = 1;
constexpr int32_t LIMIT_KILL_PRIORITY = 2;
constexpr int32_t LIMIT_KILL_OLDEST = 3;
constexpr int32_t LIMIT_KILL_QUIETER = 4;
constexpr int32_t LIMIT_PARENT = 10;

// Gives null without a mixer or for a category outside the channel range, so callers can pass a
// request's category unchecked and must test the result. Category 0 is a valid index here,
// although GetEffectivePriority treats it as having no priority.
cAudioMixerChannel* CategoryChannel(int32_t category) {
    const cAudioMixer* mixer = cAudioMixer::Instance();
    if (mixer == nullptr || category < 0 || category >= mixer->GetChannelCount()) return nullptr;
    return mixer->GetChannel(category);
}

// The category whose limit and mode apply, and whether its children count with it: mode 10 moves to
// the parent, counting the parent's subtree; a channel without a parent counts at itself.
struct tCategoryLimit {
    // Stays null when the category has no channel; the other fields then keep their defaults, and
    // index -1 matches no real category.
    cAudioMixerChannel* mChannel = nullptr;
    int32_t mIndex = -1;
    int32_t mMode = LIMIT_REFUSE;
    bool mSubtree = false;
};

// Moves up one level at most. If the parent's own mode is also 10, or there is no parent, the
// result keeps mode 10, which is neither refuse, requeue nor a kill mode: TryStartRequest then
// reaches the kill function, which declines, and the request fails with the instance limit error.
tCategoryLimit LimitOf(int32_t category) {
    tCategoryLimit limit;
    limit.mChannel = CategoryChannel(category);
    if (limit.mChannel == nullptr) return limit;
    limit.mIndex = category;
    limit.mMode = limit.mChannel->mLimitMode;
    if (limit.mMode != LIMIT_PARENT) return limit;
    cAudioMixerChannel* parent = limit.mChannel->GetParentChannel();
    const cAudioMixer* mixer = cAudioMixer::Instance();
    if (parent == nullptr || mixer == nullptr) return limit;
    limit.mChannel = parent;
    limit.mIndex = mixer->IndexOfChannel(parent);
    limit.mMode = parent->mLimitMode;
    limit.mSubtree = true;
    return limit;
}

// Reads just the index and the subtree flag, which lets VoicesInUse pass in a limit without a
// channel. With the subtree flag set, the limiting channel itself counts along with everything
// below it.
bool InLimit(const tCategoryLimit& limit, int32_t category) {
    if (!limit.mSubtree) return category == limit.mIndex;
    const cAudioMixer* mixer = cAudioMixer::Instance();
    return mixer != nullptr && mixer->IsChannelBelow(limit.mIndex, category, true);
}

// Admitted and holding its voices: lingering requests have given theirs back.
bool HoldsVoices(const cAudioRequestState& request) { return request.GetState() == cAudioRequestState::STATE_PLAYING; }

bool IsOnStoreThread() {
    // Without a running audio thread the caller is the store's only user.
    cAudioEngine* engine = cAudioEngine::Instance();
    if (engine == nullptr || engine->GetAudioThread().GetThreadIndex() == -1) return true;
    return IsAudioThread();
}
}  // namespace

// ---- The request lists ----

bool cAudioRequestList::Create(int32_t capacity, int32_t heap) {
    // Allocates a fixed array that later appends never grow. The entries start uninitialised, so
    // nothing at or past mCount may be read.
    Destroy();
    if (capacity <= 0) return false;
    mEntries = new (MAP_AUDIO, heap, MEM_PERM) cAudioRequestState*[static_cast<size_t>(capacity)];
    if (mEntries == nullptr) return false;
    mCapacity = capacity;
    return true;
}

// Frees the pointer array and not the requests, which belong to the request pool. With the
// capacity back at zero, Append refuses until the next Create, and a second Destroy does nothing.
void cAudioRequestList::Destroy() {
    delete[] mEntries;
    mEntries = nullptr;
    mCount = mCapacity = 0;
}

int32_t cAudioRequestList::IndexOf(const cAudioRequestState* request) const {
    for (int32_t i = 0; i < mCount; ++i)
        if (mEntries[i] == request) return i;
    return -1;
}

bool cAudioRequestList::Append(cAudioRequestState* request) {
    if (request == nullptr || mCount >= mCapacity) return false;
    mEntries[mCount++] = request;
    return true;
}

// Returns the index of the request whether it was already listed or has just been appended, and -1
// when it is null or the list is full.
int32_t cAudioRequestList::AddOnce(cAudioRequestState* request) {
    const int32_t at = IndexOf(request);
    if (at >= 0) return at;
    return Append(request) ? mCount - 1 : -1;
}

// Fills the gap with the last entry instead of shifting, so removal is quick but the order is
// lost: removing index 1 from A B C D leaves A D C. A loop that removes as it goes must look at
// the same index again.
void cAudioRequestList::RemoveAt(int32_t index) {
    if (index < 0 || index >= mCount) return;
    mEntries[index] = mEntries[--mCount];
    mEntries[mCount] = nullptr;
}

bool cAudioRequestList::Remove(const cAudioRequestState* request) {
    const int32_t at = IndexOf(request);
    if (at < 0) return false;
    RemoveAt(at);
    return true;
}

// ---- Priority, freeing and the queue's order ----

int32_t cAudioStore::GetEffectivePriority(const cAudioRequestState& request) {
    if (request.mPriority != 0) return request.mPriority;
    const int32_t category = request.GetMixerCategory();
    const cAudioMixer* mixer = cAudioMixer::Instance();
    if (category == 0 || mixer == nullptr || category < 0 || category >= mixer->GetChannelCount()) return 0;
    const cAudioMixerChannel* channel = mixer->GetChannel(category);
    if (channel == nullptr) return 1;
    return static_cast<int32_t>(channel->GetParamValue(KEY_PRIORITY));
}

// The caller must already have taken the request off the queue, active and lingering lists,
// because the pool may hand the same record to the next play message.
void cAudioStore::FreeRequest(cAudioRequestState* request) {
    if (request == nullptr) return;
    request->SetState(cAudioRequestState::STATE_FREE);
    // Raising the generation makes handles given out for the previous use of this record fail the
    // comparison in GetRequestFromHandle.
    ++request->mPoolGeneration;
    mAudioRequestPool.Free(request);
}

// Packs the generation into the high 16 bits and the slot plus one into the low 16: slot 4 in
// generation 3 becomes 0x00030005. Slots from 65535 up are refused because slot plus one would
// spill into the generation.
uint32_t cAudioStore::GetRequestHandle(const cAudioRequestState* request) const {
    const int32_t slot = mAudioRequestPool.IndexOf(request);
    if (slot < 0 || slot >= 0xFFFF || !mAudioRequestPool.IsInUse(slot)) return NO_REQUEST_HANDLE;
    return (static_cast<uint32_t>(request->mPoolGeneration) << 16) | static_cast<uint32_t>(slot + 1);
}

// Undoes the packing and accepts the record only if it is in use and still in the generation the
// handle was made for. A slot that was freed and taken again therefore gives null instead of a
// stranger's request.
cAudioRequestState* cAudioStore::GetRequestFromHandle(uint32_t handle) {
    const int32_t slot = static_cast<int32_t>(handle & 0xFFFF) - 1;
    if (handle == NO_REQUEST_HANDLE || !mAudioRequestPool.IsInUse(slot)) return nullptr;
    cAudioRequestState* request = mAudioRequestPool.GetRecord(slot);
    return request->mPoolGeneration == static_cast<uint16_t>(handle >> 16) ? request : nullptr;
}

// Listeners are told before the record goes back to the pool, since the notification reads it.
void cAudioStore::FailRequest(cAudioRequestState* request, int32_t code) {
    NotifyFailed(*request, code);
    FreeRequest(request);
}

// Sorts from most to least important, which puts the least important request last, where
// ProcessQueuedRequests takes it without disturbing the others.
void cAudioStore::SortQueuedRequests() {
    mQueuedRequests.Sort([](const cAudioRequestState& a, const cAudioRequestState& b) {
        return GetEffectivePriority(a) > GetEffectivePriority(b);
    });
}

void cAudioStore::RemoveQueuedAt(int32_t index) {
    // Noted before the removal, while the count still includes the entry. Removing the last one
    // moves nothing, so the sort is skipped.
    const bool moves = index < mQueuedRequests.GetCount() - 1;
    mQueuedRequests.RemoveAt(index);
    // The pass takes the last entry as the least important: the entry moved into the gap must not break
    // the order.
    if (moves) SortQueuedRequests();
}

// Searches the queue first, then the active requests, one by one. The id -1 means no request and
// is rejected early so that it can't match a record without an id.
cAudioRequestState* cAudioStore::FindRequest(int32_t requestId) const {
    if (requestId == -1) return nullptr;
    for (int32_t i = 0; i < mQueuedRequests.GetCount(); ++i)
        if (mQueuedRequests.GetAt(i)->mReqID == requestId) return mQueuedRequests.GetAt(i);
    for (int32_t i = 0; i < mActiveRequests.GetCount(); ++i)
        if (mActiveRequests.GetAt(i)->mReqID == requestId) return mActiveRequests.GetAt(i);
    return nullptr;
}

// ---- The instance list ----

void cAudioStore::LinkInstanceNode(tAssetInstanceNode* node) {
    // New nodes go to the tail, so the list runs in the order in which the instances were linked.
    node->mNext = nullptr;
    node->mPrevious = mInstanceTail;
    if (mInstanceTail != nullptr)
        mInstanceTail->mNext = node;
    else
        mInstanceHead = node;
    mInstanceTail = node;
    ++mInstanceNodeCount;
}

// The node is back in its pool when this returns, so a caller walking the list must have read its
// next pointer beforehand or stop walking.
void cAudioStore::UnlinkInstanceNode(tAssetInstanceNode* node) {
    if (node->mPrevious != nullptr)
        node->mPrevious->mNext = node->mNext;
    else
        mInstanceHead = node->mNext;
    if (node->mNext != nullptr)
        node->mNext->mPrevious = node->mPrevious;
    else
        mInstanceTail = node->mPrevious;
    node->mNext = node->mPrevious = nullptr;
    node->mInstance = nullptr;
    --mInstanceNodeCount;
    mAssetInstancePool.Free(node);
}

tAssetInstanceNode* cAudioStore::FindInstanceNode(const cAudioAssetInstance* instance) const {
    for (tAssetInstanceNode* node = mInstanceHead; node != nullptr; node = node->mNext)
        if (node->mInstance == instance) return node;
    return nullptr;
}

// Tears down one playing instance together with its request: stops and releases the instance,
// frees the node, takes the request off both lists, tells the listeners and frees it last. A node
// whose instance has no request is just unlinked, and nobody is notified.
void cAudioStore::EndInstanceNode(tAssetInstanceNode* node, bool failed, int32_t code) {
    cAudioAssetInstance* instance = node->mInstance;
    // Read up front because the instance may be back in its pool after Release.
    cAudioRequestState* request = instance != nullptr ? instance->mRequest : nullptr;
    if (instance != nullptr) {
        instance->Stop(false);
        // Release logs an instance without an asset; the clean-up goes on either way.
        instance->Release();
        tAudioAssetInstancePool& pool = GetAudioAssetInstancePool();
        // The link to the request is cleared only while the pool still counts the instance as in
        // use; a record that has gone back must not be written to.
        if (pool.IsInUse(pool.IndexOf(instance))) instance->mRequest = nullptr;
    }
    UnlinkInstanceNode(node);
    if (request == nullptr) return;
    request->mInstance = nullptr;
    mActiveRequests.Remove(request);
    // The request is removed from both lists because a lingering one can be on the active list as
    // well; an entry left on either would point to a freed record.
    mLingeringRequests.Remove(request);
    if (failed)
        NotifyFailed(*request, code);
    else
        NotifyFinished(*request);
    FreeRequest(request);
}

// ---- Play, modify and stop ----

void cAudioStore::HandleStoreMessage(cAudioMessage& message) {
    switch (message.GetKind()) {
        case AUDIOMSG_PLAY: HandlePlay(message); break;
        // These four kinds all change an existing request and share one path; the request's own
        // HandleMessage tells them apart.
        case AUDIOMSG_MODIFY:
        case AUDIOMSG_REQUEST_CONTROL_259:
        case AUDIOMSG_REQUEST_CONTROL_260:
        case AUDIOMSG_EDIT_REQUEST_OBJECT_FIELD: HandleModify(message); break;
        case AUDIOMSG_STOP: HandleStop(message); break;
        default: break;
    }
}

// Turns a play message into a queued request. Nothing starts here: ProcessQueuedRequests decides
// on admission later. A message without an id or field list is only logged, since no request
// exists whose listeners could be told.
void cAudioStore::HandlePlay(const cAudioMessage& message) {
    const int32_t requestId = message.GetReqID();
    if (requestId == -1 || message.GetFieldList() == nullptr) {
        AudioLibLog(AUDIOLOG_REQUESTS, AUDIOLOG_ERROR, "Play request has no assigned request ID!");
        return;
    }
    cAudioRequestState* request = mAudioRequestPool.Allocate();
    if (request == nullptr) {
        // A state of its own learns the listeners to tell.
        cAudioRequestState refused;
        refused.mReqID = requestId;
        refused.HandleMessage(message);
        NotifyFailed(refused, AudioResult::ERROR_RESOURCE_EXHAUSTED);
        refused.Reset();
        return;
    }
    request->mReqID = requestId;
    const int32_t result = request->HandleMessage(message);
    // The request isn't on a list yet, so a message it can't take needs only the notification and
    // the return of the record.
    if (result != AudioResult::SUCCESS) {
        FailRequest(request, result);
        return;
    }
    request->SetState(cAudioRequestState::STATE_QUEUED);
    mQueuedRequests.Append(request);
    SortQueuedRequests();
}

// The change applies to a queued request as well as to an active one. For an unknown id the
// listeners named in the message itself are told that the request has expired, because there is no
// request state to take them from.
void cAudioStore::HandleModify(const cAudioMessage& message) {
    const int32_t requestId = message.GetInt("ReqID", -1);
    if (requestId == -1) return;
    if (cAudioRequestState* request = FindRequest(requestId)) {
        request->HandleMessage(message);
        return;
    }
    AudioLibLog(AUDIOLOG_REQUESTS, AUDIOLOG_WARNING, "Warning: Received modify message for non-existent ReqID = %d",
                requestId);
    cAudioMessage failed(AUDIOMSG_REQ_FAILED);
    failed.SetInt("ReqID", requestId);
    failed.SetInt("ErrorCode", AudioResult::ERROR_REQUEST_EXPIRED);
    int32_t token = 0;
    // The message may carry several listener fields; the index walks through them until FindInt
    // finds no more. A token of 0 is passed over.
    for (int32_t i = 0; message.FindInt("Listener", &token, i); ++i)
        if (token != 0) PostToHandler(failed, token);
}

// An active request acts on the stop through its own HandleMessage and ends later in the updates.
// A queued one has no instance to end it that way, so it is cancelled here.
void cAudioStore::HandleStop(const cAudioMessage& message) {
    const int32_t requestId = message.GetInt("ReqID", -1);
    if (requestId == -1) return;
    cAudioRequestState* request = FindRequest(requestId);
    if (request == nullptr) {
        AudioLibLog(AUDIOLOG_REQUESTS, AUDIOLOG_WARNING, "Warning: Received stop message for non-existent ReqID = %d",
                    requestId);
        return;
    }
    request->HandleMessage(message);
    if (request->GetState() == cAudioRequestState::STATE_QUEUED) CancelQueuedRequest(requestId);
}

// ---- Admission ----

int32_t cAudioStore::VoicesInUse(int32_t category, bool subtree) const {
    tCategoryLimit limit;
    // The channel is left null, as InLimit needs only the index and the flag.
    limit.mIndex = category;
    limit.mSubtree = subtree;
    int32_t voices = 0;
    for (int32_t i = 0; i < mActiveRequests.GetCount(); ++i) {
        const cAudioRequestState& request = *mActiveRequests.GetAt(i);
        if (HoldsVoices(request) && InLimit(limit, request.GetMixerCategory())) voices += request.mVoicesNeeded;
    }
    return voices;
}

int32_t cAudioStore::TotalVoicesInUse() const {
    int32_t voices = 0;
    for (int32_t i = 0; i < mActiveRequests.GetCount(); ++i) {
        const cAudioRequestState& request = *mActiveRequests.GetAt(i);
        if (HoldsVoices(request)) voices += request.mVoicesNeeded;
    }
    return voices;
}

// One admission pass. Each queued request is taken off the end and then started, set aside for the
// next pass, or failed. Priorities 5, 3 and 1 are tried as 1, 3, 5, so a later and more important
// request may kill one that was admitted earlier in the same pass.
void cAudioStore::ProcessQueuedRequests(float now) {
    // The first scratch list is in use for the whole pass, which is why the kill functions called
    // from TryStartRequest work on the second.
    cAudioRequestList& aside = mScratchRequests[0];
    aside.Clear();
    bool streamsOut = false;
    while (!mQueuedRequests.IsEmpty()) {
        // With no place left on the active list, the requests not yet tried stay queued for a
        // later pass.
        if (mActiveRequests.IsFull()) break;
        const int32_t last = mQueuedRequests.GetCount() - 1;
        cAudioRequestState* request = mQueuedRequests.GetAt(last);
        mQueuedRequests.RemoveAt(last);
        // A start time of 0 means at once. A request with a later start time waits outside the
        // queue during the pass; appended straight back, it would keep the loop from ending.
        if ((request->mStartTime > 0.0f && request->mStartTime > now) || (streamsOut && request->mNeedsStream)) {
            aside.Append(request);
            continue;
        }
        const int32_t result = TryStartRequest(request, now);
        if (result == AudioResult::SUCCESS) {
            // The request is marked as playing and listed before the next one is tried, so that
            // its voices count against the limits of the rest of the pass.
            request->SetState(cAudioRequestState::STATE_PLAYING);
            mActiveRequests.Append(request);
        } else if (result == AudioResult::ERROR_EXCEEDED_INSTANCE_LIMIT_REQUEUE) {
            aside.Append(request);
        } else {
            if (result == AudioResult::ERROR_NO_STREAMS_AVAILABLE) streamsOut = true;
            FailRequest(request, result);
        }
    }
    // The requests set aside return in any order, and the sort below puts them back in their
    // places.
    for (int32_t i = 0; i < aside.GetCount(); ++i) mQueuedRequests.Append(aside.GetAt(i));
    aside.Clear();
    SortQueuedRequests();
    if (now - mLastCountLog >= ACTIVE_COUNT_LOG_SECONDS) {
        mLastCountLog = now;
        AudioLibLog(AUDIOLOG_REQUESTS, AUDIOLOG_INFO, "Active Request Count = %d", mActiveRequests.GetCount());
    }
}

// Runs the checks in order and, if all pass, gives the request an instance and a linked node. On
// success the caller still has to set the state and add the request to the active list; on an
// error it must requeue or free it.
int32_t cAudioStore::TryStartRequest(cAudioRequestState* request, float now) {
    // 1. and 2.
    if (request->GetNumAssets() == 0) return AudioResult::ERROR_BAD_DATA;
    // An expire time of 0 means the request never expires; otherwise it fails once the time has
    // passed, not at the exact moment.
    if (request->mExpireTime > 0.0f && request->mExpireTime < now) return AudioResult::ERROR_REQUEST_EXPIRED;
    // 3.
    cAudioMixerChannel* channel = CategoryChannel(request->GetMixerCategory());
    if (channel == nullptr) return AudioResult::ERROR_INVALID_MIX_CATEGORY;
    const int32_t voices = request->mVoicesNeeded;
    // 4. The category's limit.
    const tCategoryLimit limit = LimitOf(request->GetMixerCategory());
    const int32_t allowed = static_cast<int32_t>(limit.mChannel->GetParamValue(KEY_INSTANCES));
    // Filling the limit exactly is allowed: with 4 voices allowed and 2 in use, a request for 2
    // gives 4 and passes, and one for 3 gives 5 and has to go through the limiting mode.
    if (VoicesInUse(limit.mIndex, limit.mSubtree) + voices > allowed) {
        if (limit.mMode == LIMIT_REFUSE) return AudioResult::ERROR_EXCEEDED_INSTANCE_LIMIT;
        if (limit.mMode == LIMIT_REQUEUE) return AudioResult::ERROR_EXCEEDED_INSTANCE_LIMIT_REQUEUE;
        if (!KillLessImportantRequestsWithinCategory(request)) return AudioResult::ERROR_EXCEEDED_INSTANCE_LIMIT;
    }
    // 5. The hardware voices.
    if (voices > AUDIO_HW_VOICE_COUNT - TotalVoicesInUse()) {
        if (mDumpOutOfVoices) {
            DumpActiveRequests("Out of Voices");
            // The dump is armed from elsewhere and fires once, so a long shortage doesn't fill the
            // log.
            mDumpOutOfVoices = false;
        }
        if (!KillLowerPriorityRequests(voices, GetEffectivePriority(*request)))
            return AudioResult::ERROR_NO_VOICES_AVAILABLE;
    }
    // 6.
    if (channel->mPauseCount > 0) return AudioResult::ERROR_MIX_CATEGORY_PAUSED;
    // 7. A resident sound effect, else a stream.
    int32_t bank = request->mPlayParams.mBankId;
    cAudioAsset* asset = FindAsset(static_cast<int32_t>(request->GetAssetHash(0)), &bank);
    // An asset the request already holds takes precedence over the one found by hash.
    if (request->GetAsset(0) != nullptr) asset = request->GetAsset(0);
    tAssetInstanceNode* node = nullptr;
    int32_t result = AudioResult::SUCCESS;
    if (asset != nullptr && asset->GetKind() == AUDIO_ASSET_SOUND_EFFECT)
        result = StartResidentRequest(request, asset, bank, &node);
    else if (!request->mNeedsStream)
        result = AudioResult::ERROR_DATA_NOT_FOUND;
    else
        result = StartStreamRequest(request, &node);
    if (result != AudioResult::SUCCESS) return result;
    // 8.
    cAudioAssetInstance* instance = node->mInstance;
    // Request and instance point at each other from here on. EndInstanceNode goes from the
    // instance to the request and the updates go the other way, so both links have to be set and
    // cleared together.
    instance->mRequest = request;
    instance->mReqID = request->mReqID;
    // The value 2 asks the first UpdateRequest to fix the start time and resume the instance;
    // nothing is resumed here.
    instance->mStartRequest = 2;
    request->mInstance = instance;
    LinkInstanceNode(node);
    return AudioResult::SUCCESS;
}

// Takes the list node first, so that a failed CreateInstance leaves only the node to give back.
// The output node is written only on success.
int32_t cAudioStore::StartResidentRequest(cAudioRequestState* request, cAudioAsset* asset, int32_t bank,
                                          tAssetInstanceNode** node) {
    tAssetInstanceNode* taken = mAssetInstancePool.Allocate();
    if (taken == nullptr) return AudioResult::ERROR_RESOURCE_EXHAUSTED;
    cAudioAssetInstance* instance = asset->CreateInstance(request);
    if (instance == nullptr) {
        mAssetInstancePool.Free(taken);
        return AudioResult::ERROR_DATA_NOT_FOUND;
    }
    instance->mPlayParams.SetBankId(bank);
    taken->mInstance = instance;
    *node = taken;
    return AudioResult::SUCCESS;
}

// Gathers a stream, a node and an instance in that order. A failure at any step gives back what
// was taken before it, so the caller has nothing to clean up. The manager needs no further null
// test, since a stream can only have come from it.
int32_t cAudioStore::StartStreamRequest(cAudioRequestState* request, tAssetInstanceNode** node) {
    cAudioStreamManager* manager = cAudioStreamManager::GetInstance();
    cAudioStreamEx* stream =
        manager != nullptr ? manager->AllocateStream(request, GetEffectivePriority(*request), true) : nullptr;
    if (stream == nullptr) {
        AudioLibLog(AUDIOLOG_REQUESTS, AUDIOLOG_ERROR, "Stream: Could not allocate stream for ReqID = %d", request->mReqID);
        return AudioResult::ERROR_RESOURCE_EXHAUSTED;
    }
    tAssetInstanceNode* taken = mAssetInstancePool.Allocate();
    if (taken == nullptr) {
        AudioLibLog(AUDIOLOG_REQUESTS, AUDIOLOG_ERROR, "Stream: Out of instance nodes for ReqID = %d", request->mReqID);
        manager->ReleaseStream(stream);
        return AudioResult::ERROR_RESOURCE_EXHAUSTED;
    }
    stream->SetOwner(request);
    // A format left from an earlier owner must not stand in for this request's hint.
    stream->ResetBuffers();
    stream->HWSetFormat(request->mFormatHint);
    // All the request's assets go onto the stream in their order before the instance is made from
    // it.
    for (int32_t i = 0; i < request->GetNumAssets(); ++i) stream->AddAsset(request->GetAssetName(i), request->GetBigFileName(i));
    cAudioAssetInstance* instance = stream->CreateInstance(request);
    if (instance == nullptr) {
        manager->ReleaseStream(stream);
        mAssetInstancePool.Free(taken);
        return AudioResult::ERROR_DATA_NOT_FOUND;
    }
    taken->mInstance = instance;
    *node = taken;
    return AudioResult::SUCCESS;
}

// ---- Kills ----

void cAudioStore::TerminateCollected(cAudioRequestList& list, int32_t collected, bool byPriority) {
    for (int32_t i = collected - 1; i >= 0; --i) {
        const cAudioRequestState& request = *list.GetAt(i);
        // Copied because the request is freed by the call at the end of the step.
        const int32_t requestId = request.mReqID;
        if (byPriority) {
            AudioLibLog(AUDIOLOG_REQUESTS, AUDIOLOG_VERBOSE,
                        "cAudioStore::KillLowerPriorityRequests : Kill lower priority - ReqID = %d", requestId);
        } else if (const cAudioMixerChannel* channel = CategoryChannel(request.GetMixerCategory())) {
            AudioLibLog(AUDIOLOG_REQUESTS, AUDIOLOG_VERBOSE,
                        "cAudioStore::KillLessImportantRequestsWithinCategory : Kill lower priority - ReqID = %d, "
                        "MixCategory = %s",
                        requestId, channel->GetChannelName());
        } else {
            AudioLibLog(AUDIOLOG_REQUESTS, AUDIOLOG_VERBOSE,
                        "cAudioStore::KillLessImportantRequestsWithinCategory : Kill lower priority - ReqID = %d, "
                        "MixCategory = %d",
                        requestId, request.GetMixerCategory());
        }
        TerminateAudioRequest(requestId, AudioResult::ERROR_TERMINATED_BY_LIMITING, true);
    }
    list.Clear();
}

// Frees enough hardware voices or none at all. Needing 3 voices at priority 5, with requests of 2
// voices each at priorities 1, 2 and 6, it collects 1 and 2 for 4 voices and ends both. Needing 5,
// it would stop at priority 6 with 4 voices and end nothing.
bool cAudioStore::KillLowerPriorityRequests(int32_t voicesNeeded, int32_t priority) {
    cAudioRequestList& sorted = mScratchRequests[1];
    sorted.Clear();
    for (int32_t i = 0; i < mActiveRequests.GetCount(); ++i)
        if (HoldsVoices(*mActiveRequests.GetAt(i))) sorted.Append(mActiveRequests.GetAt(i));
    sorted.Sort([](const cAudioRequestState& a, const cAudioRequestState& b) {
        return GetEffectivePriority(a) < GetEffectivePriority(b);
    });
    int32_t collected = 0;
    int32_t voices = 0;
    for (int32_t i = 0; i < sorted.GetCount() && voices < voicesNeeded; ++i) {
        cAudioRequestState* request = sorted.GetAt(i);
        // Equal priority is enough to be spared. The list is in ascending order, so no later entry
        // can qualify either.
        if (GetEffectivePriority(*request) >= priority) break;
        voices += request->mVoicesNeeded;
        ++collected;
    }
    // Nothing has been ended yet at this point, so giving up costs no playing request its voices.
    if (voices < voicesNeeded) {
        sorted.Clear();
        return false;
    }
    TerminateCollected(sorted, collected, true);
    return true;
}

// The same all or nothing collection, confined to the categories the limit covers and ordered by
// its mode: lowest priority, earliest start or lowest volume first. The target is the new
// request's full voice count, not just the amount by which the limit is exceeded.
bool cAudioStore::KillLessImportantRequestsWithinCategory(const cAudioRequestState* request) {
    const int32_t voicesNeeded = request->mVoicesNeeded;
    const tCategoryLimit limit = LimitOf(request->GetMixerCategory());
    cAudioRequestList& sorted = mScratchRequests[1];
    sorted.Clear();
    for (int32_t i = 0; i < mActiveRequests.GetCount(); ++i)
        if (HoldsVoices(*mActiveRequests.GetAt(i))) sorted.Append(mActiveRequests.GetAt(i));
    switch (limit.mMode) {
        case LIMIT_KILL_PRIORITY:
            sorted.Sort([](const cAudioRequestState& a, const cAudioRequestState& b) {
                return GetEffectivePriority(a) < GetEffectivePriority(b);
            });
            break;
        // This mode doesn't compare candidates with the new request, so even a more important one
        // can be ended when it started earlier.
        case LIMIT_KILL_OLDEST:
            sorted.Sort([](const cAudioRequestState& a, const cAudioRequestState& b) {
                return a.GetInstanceStartTime() < b.GetInstanceStartTime();
            });
            break;
        case LIMIT_KILL_QUIETER:
            sorted.Sort([](const cAudioRequestState& a, const cAudioRequestState& b) {
                return a.mPlayParams.mVolume < b.mPlayParams.mVolume;
            });
            break;
        // Modes that don't kill end here, before the dump, so an armed dump waits for a mode that
        // does.
        default: sorted.Clear(); return false;
    }
    if (mDumpKills) DumpActiveRequests("Before Kill");
    const int32_t priority = GetEffectivePriority(*request);
    const float volume = request->mPlayParams.mVolume;
    // The collected requests gather at the front of the sorted list, over entries already walked past.
    int32_t collected = 0;
    int32_t voices = 0;
    for (int32_t i = 0; i < sorted.GetCount() && voices < voicesNeeded; ++i) {
        cAudioRequestState* candidate = sorted.GetAt(i);
        if (limit.mMode == LIMIT_KILL_PRIORITY && GetEffectivePriority(*candidate) >= priority) break;
        // A candidate exactly as loud as the new request is spared: a newcomer at volume 0.5 can
        // displace one at 0.2 but not another at 0.5.
        if (limit.mMode == LIMIT_KILL_QUIETER && candidate->mPlayParams.mVolume >= volume) break;
        if (!InLimit(limit, candidate->GetMixerCategory())) continue;
        voices += candidate->mVoicesNeeded;
        // The write position never passes the read position, so no unread entry is lost. With A,
        // B, C sorted and B outside the limit, A stays at 0 and C moves to 1.
        sorted.SetAt(collected++, candidate);
    }
    const bool enough = voices >= voicesNeeded;
    if (enough)
        TerminateCollected(sorted, collected, false);
    else
        sorted.Clear();
    if (mDumpKills) {
        DumpActiveRequests("After Kill");
        mDumpKills = false;
    }
    return enough;
}

// Ends the request that owns the first instance with this id and reports it as failed. If no
// instance has the id, the queue is tried only when missing requests are to be reported; otherwise
// the call returns quietly.
void cAudioStore::TerminateAudioRequest(int32_t requestId, int32_t code, bool reportMissing) {
    for (tAssetInstanceNode* node = mInstanceHead; node != nullptr; node = node->mNext) {
        if (node->mInstance == nullptr || node->mInstance->GetReqID() != requestId) continue;
        EndInstanceNode(node, true, code);
        // The walk has to stop here, because the node has gone back to its pool and its next
        // pointer is cleared.
        return;
    }
    if (!reportMissing || CancelQueuedRequest(requestId)) return;
    AudioLibLog(AUDIOLOG_REQUESTS, AUDIOLOG_WARNING, "cAudioStore::TerminateAudioRequest - Could not find ReqID = %d",
                requestId);
}

// ---- Updates ----

bool cAudioStore::UpdateRequest(cAudioRequestState* request, float now) {
    cAudioAssetInstance* instance = request->mInstance;
    if (instance == nullptr || request->GetState() == cAudioRequestState::STATE_LINGERING) return false;
    request->UpdateRampers(now);
    if (instance->mStartRequest == 2) {
        // Up to now the start time was an offset from the first update: 0.5 at time 12 becomes
        // 12.5. Setting mStartRequest to 1 below keeps the time from being added again.
        instance->mStartTime += now;
        instance->Resume();
        instance->mStartRequest = 1;
    }
    instance->Update(now);
    if (instance->GetState() == AUDIO_INSTANCE_FINISHED) instance->Stop(false);
    // Read again because Stop may have changed the state; idle and finished both count as ended.
    const int32_t state = instance->GetState();
    return state == AUDIO_INSTANCE_IDLE || state == AUDIO_INSTANCE_FINISHED;
}

// Updates the active requests within the budget and finishes those that ended. Requests are
// removed only after both loops, so the indexes and the count taken at the start hold while they
// run.
void cAudioStore::UpdateActiveRequests() {
    const int32_t count = mActiveRequests.GetCount();
    if (count == 0) return;
    const float now = GetAudioTime();
    int32_t budget = UPDATE_BUDGET;
    // When everything fits in the budget, each request is updated in every call and the cursor has
    // no work to do.
    if (count <= UPDATE_BUDGET) {
        budget = count;
        mUpdateCursor = 0;
    }
    // The list may have shrunk since the last call and left the cursor past its end.
    if (mUpdateCursor >= count) mUpdateCursor = 0;
    cAudioRequestList& finished = mScratchRequests[0];
    finished.Clear();
    // High-frequency requests first, each from the budget.
    int32_t hiFreq = 0;
    for (int32_t i = 0; i < count; ++i) {
        cAudioRequestState* request = mActiveRequests.GetAt(i);
        if (!request->NeedsHighFrequencyUpdate()) continue;
        ++hiFreq;
        // These requests are updated even when the budget is used up, so it can fall below zero;
        // the second loop then updates nothing.
        --budget;
        if (UpdateRequest(request, now)) finished.Append(request);
    }
    if (hiFreq > HI_FREQ_WARNING_COUNT)
        AudioLibLog(AUDIOLOG_REQUESTS, AUDIOLOG_WARNING,
                    "Hi-Freq Asset updates starving regular updates! hi_freq_count = %d", hiFreq);
    // Then the others round-robin from the cursor, at most one round.
    for (int32_t looked = 0; looked < count && budget > 0; ++looked) {
        cAudioRequestState* request = mActiveRequests.GetAt(mUpdateCursor);
        mUpdateCursor = (mUpdateCursor + 1) % count;
        if (request->NeedsHighFrequencyUpdate()) continue;
        --budget;
        if (UpdateRequest(request, now)) finished.Append(request);
    }
    for (int32_t i = 0; i < finished.GetCount(); ++i) {
        cAudioRequestState* request = finished.GetAt(i);
        // It can be used without a null test, since UpdateRequest returns true only for a request
        // with an instance.
        cAudioAssetInstance* instance = request->mInstance;
        tAssetInstanceNode* node = FindInstanceNode(instance);
        instance->Release();
        // Cleared before the request is finished, so that nothing follows a link to the released
        // instance.
        request->mInstance = nullptr;
        if (node != nullptr) UnlinkInstanceNode(node);
        FinishRequest(request, false);
    }
    finished.Clear();
}

// Finishes the lingering requests whose completion delay has run out and returns how many entries
// were looked at, including those still waiting.
int32_t cAudioStore::ReleaseLingeringRequests() {
    const float now = GetAudioTime();
    int32_t looked = 0;
    for (int32_t i = 0; i < mLingeringRequests.GetCount();) {
        ++looked;
        cAudioRequestState* request = mLingeringRequests.GetAt(i);
        // The request goes as soon as the sum is reached: lingering from 10.0 with a delay of 2.5,
        // it is released at 12.5.
        if (request->mLingerStart + request->mCompletionDelay > now) {
            ++i;
            continue;
        }
        // The entry moved into the freed place is looked at next.
        mLingeringRequests.RemoveAt(i);
        mActiveRequests.Remove(request);
        NotifyFinished(*request);
        FreeRequest(request);
    }
    return looked;
}

// ---- Tracking ----

int32_t cAudioStore::EnableRequestTracking(int32_t requestId) {
    cMutexLock hold(mTrackingLock);
    for (const tRequestTrackingSlot& slot : mTrackingSlots)
        if (slot.mReqID == requestId) return AudioResult::SUCCESS;
    for (tRequestTrackingSlot& slot : mTrackingSlots) {
        if (slot.mReqID != -1) continue;
        // Clears the position and flags of the slot's previous user, so a read before the next
        // refresh can't return them.
        slot = tRequestTrackingSlot();
        slot.mReqID = requestId;
        AudioLibLog(AUDIOLOG_REQUESTS, AUDIOLOG_INFO, "Tracking information enabled for ReqID = %d", requestId);
        return AudioResult::SUCCESS;
    }
    AudioLibLog(AUDIOLOG_REQUESTS, AUDIOLOG_WARNING,
                "Warning: Out of live request status tracking slots for ReqID = %d", requestId);
    return AudioResult::ERROR_RESOURCE_EXHAUSTED;
}

// Copies what the queries need into the slots while holding the lock, so other threads read the
// slots and never touch requests or instances that the audio thread may free.
void cAudioStore::RefreshRequestTracking() {
    cMutexLock hold(mTrackingLock);
    for (tRequestTrackingSlot& slot : mTrackingSlots) {
        if (slot.mReqID == -1) continue;
        const cAudioRequestState* request = FindRequest(slot.mReqID);
        // Tracking lasts only as long as the request can be found in the queue or among the active
        // ones; after that the slot is free for another id.
        if (request == nullptr) {
            slot = tRequestTrackingSlot();
            continue;
        }
        cAudioAssetInstance* instance = request->mInstance;
        // A queued request has no instance yet, so it reports position 0 and not ready while its
        // slot stays taken.
        slot.mPosition = instance != nullptr ? instance->GetPlaybackTime() : 0.0f;
        slot.mReady = instance != nullptr && instance->mAsset != nullptr && instance->mAsset->IsReady();
        slot.mStatus = 0;
    }
}

// Returns the position stored by the last refresh, not a live one. An untracked id gives -1 and an
// error, which sets it apart from a request that is still at 0.
int32_t cAudioStore::GetTrackedPosition(int32_t requestId, float* position) {
    cMutexLock hold(mTrackingLock);
    for (const tRequestTrackingSlot& slot : mTrackingSlots) {
        // Free slots hold -1, so without this test a query for -1 would succeed with the values of
        // an empty slot.
        if (requestId == -1 || slot.mReqID != requestId) continue;
        if (position != nullptr) *position = slot.mPosition;
        return AudioResult::SUCCESS;
    }
    AudioLibLog(AUDIOLOG_REQUESTS, AUDIOLOG_WARNING, "Warning: No tracking information available for ReqID = %d",
                requestId);
    if (position != nullptr) *position = -1.0f;
    return AudioResult::ERROR_BAD_PARAMETERS;
}

// Works like GetTrackedPosition. Either output may be null, and for an untracked id both are set
// to neutral values as well as the error being returned.
int32_t cAudioStore::GetTrackedStatus(int32_t requestId, int32_t* status, bool* ready) {
    cMutexLock hold(mTrackingLock);
    for (const tRequestTrackingSlot& slot : mTrackingSlots) {
        if (requestId == -1 || slot.mReqID != requestId) continue;
        if (status != nullptr) *status = slot.mStatus;
        if (ready != nullptr) *ready = slot.mReady;
        return AudioResult::SUCCESS;
    }
    AudioLibLog(AUDIOLOG_REQUESTS, AUDIOLOG_WARNING, "Warning: No tracking information available for ReqID = %d",
                requestId);
    if (status != nullptr) *status = 0;
    if (ready != nullptr) *ready = false;
    return AudioResult::ERROR_BAD_PARAMETERS;
}

// The result is dropped, so running out of slots shows only in the log and in the failure of later
// queries.
void cAudioStore::InitPlaybackPosition(int32_t requestId) { EnableRequestTracking(requestId); }

int32_t cAudioStore::GetPlaybackTime(int32_t requestId, float* time) { return GetTrackedPosition(requestId, time); }

int32_t cAudioStore::GetRequestStatus(int32_t requestId, int32_t* status, bool* ready) {
    return GetTrackedStatus(requestId, status, ready);
}

// ---- The dump ----

void cAudioStore::DumpActiveRequests(const char* label) {
    static const char RULE[] = "------------------------------------------------------------";
    AudioLibLog(AUDIOLOG_REQUESTS, AUDIOLOG_ERROR, "%s", RULE);
    AudioLibLog(AUDIOLOG_REQUESTS, AUDIOLOG_ERROR, "- Active Requests : %.2f - %s",
                static_cast<double>(GetSecondsSinceStart()), label != nullptr ? label : "");
    AudioLibLog(AUDIOLOG_REQUESTS, AUDIOLOG_ERROR, "%s", RULE);
    // The active list has no lock, so a call from another thread gets the heading and this notice
    // but must not walk the requests.
    if (!IsOnStoreThread()) {
        AudioLibLog(AUDIOLOG_REQUESTS, AUDIOLOG_ERROR, "Implement Dump Request message!!!");
        return;
    }
    for (int32_t i = 0; i < mActiveRequests.GetCount(); ++i) {
        const cAudioRequestState& request = *mActiveRequests.GetAt(i);
        const cAudioMixerChannel* channel = CategoryChannel(request.GetMixerCategory());
        // The priority shown is the effective one that the sorting and kills use, so the lines can
        // be compared directly with the choices made there.
        AudioLibLog(
            AUDIOLOG_REQUESTS, AUDIOLOG_ERROR,
            "- ReqID: %04d  Mix: %s  Pri: %02d  Vol: %.2f  Start: %.2f  AssetName: %s  AssetHash: #%d  Loop: %s",
            request.mReqID, channel != nullptr ? channel->GetChannelName() : "", GetEffectivePriority(request),
            static_cast<double>(request.mPlayParams.mVolume), static_cast<double>(request.GetInstanceStartTime()),
            request.GetAssetName(0), static_cast<int32_t>(request.GetAssetHash(0)),
            request.mPlayParams.mLoopCount != 0 ? "True" : "False");
    }
    AudioLibLog(AUDIOLOG_REQUESTS, AUDIOLOG_ERROR, "%s", RULE);
}
