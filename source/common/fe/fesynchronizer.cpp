// The front-end synchroniser's least handler of the online event tracker.
#include "source/common/fe/fesynchronizer.h"

#include "library/systemlib/common/debug.h"

void cFESynchronizer::AttachTracker() {
    cEventTracker* tracker = cEventTracker::GetCurrent();
    if (tracker == nullptr || mTracker == tracker) return;
    // Another handler attached first: it keeps the events.
    mTracker = tracker->AttachHandler(this) ? tracker : nullptr;
}

void cFESynchronizer::Attach() {
    mAttached = true;
    AttachTracker();
}

void cFESynchronizer::Detach() {
    if (HasTracker()) mTracker->DetachHandler(this);
    mTracker = nullptr;
    mAttached = false;
}

void cFESynchronizer::PostEvent(const tFEEventRecord& event) {
    mLastPostedEvent = event;
    ++mPostedEvents;
    dbLog("[FE] Synchroniser event %d %08x (%d)\n", event.mKind, event.mNameHash, event.mValue);
}

void cFESynchronizer::ShowRemoteWaitDialog() {
    ++mRemoteWaitRequests;
    dbLog("[FE] Synchroniser: remote-wait dialog\n");
}

void cFESynchronizer::CloseHostConfirmDialog() { dbLog("[FE] Synchroniser: host-confirm dialog closed\n"); }

void cFESynchronizer::Update(float) {
    if (!mAttached) return;
    // A tracker of an online object that went is not ours to touch.
    if (!HasTracker()) mTracker = nullptr;
    if (mTracker == nullptr) AttachTracker();
    if (mTracker == nullptr) return;
    mTracker->SetHold(0);
    mTracker->DispatchEvents();
}

void cFESynchronizer::HandleOnlineEvent(cNetEvent& event) { dbLog("[FE] online event: %s\n", event.Describe()); }
