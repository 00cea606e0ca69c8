// How requests end: the finished and failed notices to their listeners' dispatchers, a finished request
// lingering for its completion delay, and the bulk operations that flush or cancel queued requests and
// stop playing instances (by request, asset, category or bank, or all but some categories).
#include "library/audiolib/common/audioinstance.h"
#include "library/audiolib/common/audiolog.h"
#include "library/audiolib/common/audiomessagekinds.h"
#include "library/audiolib/common/audiomixer.h"
#include "library/audiolib/common/audiorequestlistener.h"
#include "library/audiolib/common/audiosfx.h"
#include "library/audiolib/common/audiostore.h"

namespace {
// A slot holding 0 is empty and is skipped; each other slot is posted the same message, so the
// caller must have filled in every field before calling.
void PostToListeners(const cAudioRequestState& request, const cAudioMessage& message) {
    // Only dispatchers 1 and 2 can be named by a token; PostToHandler skips the others.
    for (int32_t slot = 0; slot < cAudioRequestState::MAX_LISTENERS; ++slot) {
        const int32_t token = request.GetListener(slot);
        if (token != 0) PostToHandler(message, token);
    }
}

// Lets the two notices below return before building a message that nobody would receive.
bool AnyListener(const cAudioRequestState& request) {
    for (int32_t slot = 0; slot < cAudioRequestState::MAX_LISTENERS; ++slot)
        if (request.GetListener(slot) != 0) return true;
    return false;
}

// The category a playing instance counts under: its request's, or its sound's own when the request has none.
int32_t InstanceCategory(const cAudioAssetInstance& instance) {
    const cAudioRequestState* request = instance.GetRequest();
    const int32_t category = request != nullptr ? request->GetMixerCategory() : 0;
    // Category 0 means none. A request with category 0 playing a sound of category 7 counts under
    // 7; with neither a category nor an asset the result is 0, which callers compare like any
    // other value.
    if (category != 0 || instance.mAsset == nullptr) return category;
    return instance.mAsset->GetMixerCategory();
}
}  // namespace

// ---- Notices ----

void cAudioStore::NotifyFinished(const cAudioRequestState& request) {
    if (!AnyListener(request)) return;
    cAudioMessage message(AUDIOMSG_REQ_FINISHED);
    message.SetInt("ReqID", request.mReqID);
    PostToListeners(request, message);
}

void cAudioStore::NotifyFailed(const cAudioRequestState& request, int32_t code) {
    if (!AnyListener(request)) return;
    cAudioMessage message(AUDIOMSG_REQ_FAILED);
    message.SetInt("ReqID", request.mReqID);
    message.SetInt("ErrorCode", code);
    PostToListeners(request, message);
}

// Ends a request in one or two steps. With a positive mCompletionDelay and atOnce false it is only
// parked among the lingering requests, and its listeners hear nothing yet; a later call with
// atOnce true finishes it. With no delay the first call does everything.
void cAudioStore::FinishRequest(cAudioRequestState* request, bool atOnce) {
    if (!atOnce && request->mCompletionDelay > 0.0f) {
        request->SetState(cAudioRequestState::STATE_LINGERING);
        mLingeringRequests.AddOnce(request);
        return;
    }
    // The request may be in either list, since parking it above does not take it out of
    // mActiveRequests, so both are cleared before it is freed.
    mActiveRequests.Remove(request);
    mLingeringRequests.Remove(request);
    // The notice reads the id and listener slots out of the request, so it must be posted before
    // FreeRequest. The caller's pointer must not be used after this function unless the request
    // was parked.
    NotifyFinished(*request);
    FreeRequest(request);
}

// ---- Queued requests ----

template <typename Select>
int32_t cAudioStore::CancelQueuedWhere(Select select, int32_t code) {
    int32_t count = 0;
    // The index moves on only when an entry is kept, and the count is read anew each turn because
    // the list shrinks inside the loop. Advancing after a removal would pass over the entry that
    // took the freed place.
    for (int32_t i = 0; i < mQueuedRequests.GetCount();) {
        cAudioRequestState* request = mQueuedRequests.GetAt(i);
        if (!select(*request)) {
            ++i;
            continue;
        }
        // The entry moved into the freed place is looked at next; the order is restored at the end.
        mQueuedRequests.RemoveAt(i);
        ++count;
        // The code picks only the wording of the log here; both cases go on to FailRequest. The
        // log reads the request first, and the loop does not touch it again once it has been
        // handed over.
        if (code == AudioResult::ERROR_REQUEST_FLUSHED)
            AudioLibLog(AUDIOLOG_REQUESTS, AUDIOLOG_VERBOSE, "Request Flushed : ReqID = %d - %s", request->mReqID,
                        request->GetAssetName(0));
        else
            AudioLibLog(AUDIOLOG_REQUESTS, AUDIOLOG_VERBOSE, "Request Cancelled : ReqID = %d - %s", request->mReqID,
                        request->GetAssetName(0));
        FailRequest(request, code);
    }
    // One sort after the loop serves any number of removals. When nothing matched, the list was
    // never disturbed and needs none.
    if (count > 0) SortQueuedRequests();
    return count;
}

// Fails each queued request whose first asset is of the given kind, or the whole queue for
// AUDIO_ANY_ASSET_KIND. Listeners get the failed notice with the flushed code rather than the
// cancelled one.
void cAudioStore::FlushQueuedRequests(int32_t assetKind) {
    CancelQueuedWhere(
        [assetKind](const cAudioRequestState& request) {
            if (assetKind == AUDIO_ANY_ASSET_KIND) return true;
            const cAudioAsset* asset = request.GetAsset(0);
            // A request whose asset is not resolved yet has no kind to ask for, so mNeedsStream
            // stands in: it counts as a stream if set and as kind 0 otherwise. Such a request
            // without the flag is therefore passed over when one specific non-zero kind is
            // flushed.
            const int32_t kind = asset != nullptr ? asset->GetKind() : (request.mNeedsStream ? AUDIO_ASSET_STREAM : 0);
            return kind == assetKind;
        },
        AudioResult::ERROR_REQUEST_FLUSHED);
}

void cAudioStore::FlushQueuedRequestsExcept(const int32_t* categories, int32_t count) {
    const cAudioMixer* mixer = cAudioMixer::Instance();
    CancelQueuedWhere(
        [&](const cAudioRequestState& request) {
            const int32_t category = request.GetMixerCategory();
            // Without a mixer, or for a category that has no channel in it, there is no tree to
            // compare against, so the request is flushed whatever the list says.
            if (mixer == nullptr || mixer->GetChannel(category) == nullptr) return true;
            // A single matching entry is enough to keep the request. With a count of 0 the loop
            // never runs and the whole queue is flushed.
            for (int32_t i = 0; i < count; ++i)
                if (mixer->IsChannelBelow(categories[i], category, true)) return false;
            return true;
        },
        AudioResult::ERROR_REQUEST_FLUSHED);
}

// Works only on requests still in the queue: one that is already playing has no index there and
// gives false. StopRequest relies on that result to decide whether the id was known at all.
bool cAudioStore::CancelQueuedRequest(int32_t requestId) {
    const int32_t at = mQueuedRequests.IndexOf(FindRequest(requestId));
    if (at < 0) return false;
    cAudioRequestState* request = mQueuedRequests.GetAt(at);
    RemoveQueuedAt(at);
    AudioLibLog(AUDIOLOG_REQUESTS, AUDIOLOG_VERBOSE, "Request Cancelled : ReqID = %d - %s", request->mReqID,
                request->GetAssetName(0));
    FailRequest(request, AudioResult::ERROR_REQUEST_CANCELLED);
    return true;
}

int32_t cAudioStore::CancelQueuedByAsset(int32_t assetHash) {
    return CancelQueuedWhere(
        [assetHash](const cAudioRequestState& request) {
            // Only the first asset decides. A request without assets counts as hash 0, so asking
            // for 0 selects exactly those and any whose first hash is 0.
            const int32_t first = request.GetNumAssets() > 0 ? static_cast<int32_t>(request.GetAssetHash(0)) : 0;
            return first == assetHash;
        },
        AudioResult::ERROR_REQUEST_CANCELLED);
}

// Compares for equality with the request's own category. Requests in channels beneath it are left
// alone, unlike the bypass test of FlushQueuedRequestsExcept, which asks the mixer's tree.
int32_t cAudioStore::CancelQueuedByCategory(int32_t category) {
    return CancelQueuedWhere(
        [category](const cAudioRequestState& request) { return request.GetMixerCategory() == category; },
        AudioResult::ERROR_REQUEST_CANCELLED);
}

// ---- Playing instances ----

template <typename Select>
int32_t cAudioStore::EndInstancesWhere(Select select) {
    int32_t count = 0;
    tAssetInstanceNode* node = mInstanceHead;
    while (node != nullptr) {
        // The successor is read before the node is ended, because ending it may take it out of the
        // list and its link could then no longer be followed.
        tAssetInstanceNode* next = node->mNext;
        if (node->mInstance != nullptr && select(*node->mInstance)) {
            EndInstanceNode(node, false, AudioResult::SUCCESS);
            ++count;
        }
        node = next;
    }
    return count;
}

int32_t cAudioStore::StopAllInstances() {
    return EndInstancesWhere([](const cAudioAssetInstance&) { return true; });
}

// Ends every instance that carries the id, and looks in the queue only when there was none. The
// warning therefore means that the id was neither playing nor queued.
void cAudioStore::StopRequest(int32_t requestId) {
    const int32_t stopped =
        EndInstancesWhere([requestId](const cAudioAssetInstance& instance) { return instance.mReqID == requestId; });
    if (stopped > 0 || CancelQueuedRequest(requestId)) return;
    AudioLibLog(AUDIOLOG_REQUESTS, AUDIOLOG_WARNING, "cAudioThread::StopRequest - Could not find ReqID = %d",
                requestId);
}

// Ends no node itself: it asks the asset of each instance of the request to advance past the
// track. Plain samples ignore that call, yet they still count as found, so no warning is logged
// for them. The loop follows mNext after the call and so relies on the node staying linked.
void cAudioStore::StopTrack(int32_t requestId, int32_t trackId) {
    int32_t found = 0;
    for (tAssetInstanceNode* node = mInstanceHead; node != nullptr; node = node->mNext) {
        cAudioAssetInstance* instance = node->mInstance;
        if (instance == nullptr || instance->mReqID != requestId || instance->mAsset == nullptr) continue;
        instance->mAsset->AdvanceInstance(instance, trackId);
        ++found;
    }
    if (found == 0)
        AudioLibLog(AUDIOLOG_REQUESTS, AUDIOLOG_WARNING, "cAudioThread::StopTrack - Could not find ReqID = %d", requestId);
}

// Matches on the first asset the request named, not on the asset the instance plays. Instances
// without a request are never selected; ReleaseInstancesOfAsset goes by the instance's own asset
// instead.
int32_t cAudioStore::StopInstancesByAsset(int32_t assetHash) {
    return EndInstancesWhere([assetHash](const cAudioAssetInstance& instance) {
        const cAudioRequestState* request = instance.GetRequest();
        return request != nullptr && request->GetNumAssets() > 0 &&
               static_cast<int32_t>(request->GetAssetHash(0)) == assetHash;
    });
}

int32_t cAudioStore::ReleaseInstancesOfAsset(int32_t assetHash) {
    // A sound effect that plays the asset through its tracks (at any depth) goes with it.
    return EndInstancesWhere([assetHash](const cAudioAssetInstance& instance) {
        if (instance.mAsset == nullptr) return false;
        if (instance.mAsset->GetAssetHash() == assetHash) return true;
        // The cast gives null for assets that are not sound effects, so only effects are searched
        // for tracks that refer to the hash.
        const auto* effect = dynamic_cast<const cSoundEffect*>(instance.mAsset);
        return effect != nullptr && effect->RefersTo(assetHash);
    });
}

// ---- The thread's stop and flush kinds ----

void cAudioStore::StopCategory(int32_t category) {
    // Playing instances fall back to their sound's own category when the request has none; queued
    // requests are matched on the request's category alone.
    EndInstancesWhere(
        [category](const cAudioAssetInstance& instance) { return InstanceCategory(instance) == category; });
    CancelQueuedByCategory(category);
    ReleaseLingeringRequests();
}

void cAudioStore::Flush() {
    // The queue is emptied first, so no queued request remains to take up what the ended instances
    // free. Lingering requests go last, so one that began to linger as its instances ended is
    // released as well.
    FlushQueuedRequests(AUDIO_ANY_ASSET_KIND);
    StopAllInstances();
    ReleaseLingeringRequests();
}

void cAudioStore::FlushAssets(int32_t assetType) {
    FlushQueuedRequests(assetType);
    EndInstancesWhere([assetType](const cAudioAssetInstance& instance) {
        return instance.mAsset != nullptr && instance.mAsset->GetKind() == assetType;
    });
    ReleaseLingeringRequests();
}

void cAudioStore::FlushBank(int32_t bankId) {
    // The whole queue goes, whatever its bank; the bank id narrows only the instances that are
    // ended.
    FlushQueuedRequests(AUDIO_ANY_ASSET_KIND);
    EndInstancesWhere([bankId](const cAudioAssetInstance& instance) { return instance.mPlayParams.mBankId == bankId; });
    ReleaseLingeringRequests();
}

void cAudioStore::StopAllBut(const int32_t* bypassCategories, int32_t count) {
    FlushQueuedRequestsExcept(bypassCategories, count);
    const cAudioMixer* mixer = cAudioMixer::Instance();
    EndInstancesWhere([&](const cAudioAssetInstance& instance) {
        const int32_t category = InstanceCategory(instance);
        // Without a mixer the loop does not run and every instance ends, the same outcome as for
        // the queue. Otherwise one matching bypass category is enough to keep the instance
        // playing.
        for (int32_t i = 0; i < count && mixer != nullptr; ++i)
            if (mixer->IsChannelBelow(bypassCategories[i], category, true)) return false;
        return true;
    });
    ReleaseLingeringRequests();
}

// ---- The listener side ----

bool cAudioRequestListener::HandleRequestMessage(const cAudioMessage& message) {
    switch (message.GetKind()) {
        case AUDIOMSG_REQ_FINISHED: OnRequestFinished(message.GetInt("ReqID", -1)); return true;
        case AUDIOMSG_REQ_FAILED:
            OnRequestFailed(message.GetInt("ReqID", -1), message.GetInt("ErrorCode", -1));
            return true;
        // False tells a derived handler that the message was not a notice, so it can go on to
        // treat its own kinds.
        default: return false;
    }
}
