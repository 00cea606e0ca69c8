// The front-end synchroniser as the game side reads it: the wait display shown while a load runs,
// the close of the loading display once the game is ready, and the handler of the online event
// tracker, which it pumps once a frame.
#pragma once

#include "source/common/fe/fescreenmanager.h"
#include "source/common/online/on_events/eventtracker.h"

class cFESynchronizer : public cOnlineEventHandler {
public:
    ~cFESynchronizer() override { Detach(); }
    // It listens to the online system from Attach to Detach: its handler goes on the online object's
    // event tracker, now or at the first frame the tracker exists.
    void Attach();
    void Detach();
    bool IsAttached() const { return mAttached; }
    // Whether its handler is the tracker's.
    bool HasTracker() const { return mTracker != nullptr && mTracker == cEventTracker::GetCurrent(); }
    // Its frame: the tracker's events are dispatched to it, never held (the front end's screens that
    // hold them come with the online sessions' front end, as do its dialogs and the quit timer).
    void Update(float seconds);
    // Each dispatched event is logged by its description; the front end's screens take them later.
    void HandleOnlineEvent(cNetEvent& event) override;

    static bool IsWaitDisplayShown() { return mWaitDisplayShown; }
    static void ShowWaitDisplay() { mWaitDisplayShown = true; }
    // The wait display and the loading screen go.
    static void CloseLoadingDisplay() {
        mWaitDisplayShown = false;
        if (cFEScreenManager* fe = cFEScreenManager::Get(); fe != nullptr && fe->IsLoadingBlocking())
            fe->BeginLoading();
    }
    // A front-end event for the synchroniser ({6, "LaunchFriends"} from the friends key): kept and
    // logged; the dialogs that answer it come with the online sessions.
    static void PostEvent(const tFEEventRecord& event);
    static int32_t GetPostedEventCount() { return mPostedEvents; }
    // The pending layer the remote player's notices wait in: shown while a stage hides the HUD, reset
    // when the HUD comes back. Its notices come with the online sessions' front end.
    static void ShowPendingLayer() { mPendingLayerShown = true; }
    static void ResetPendingLayer() { mPendingLayerShown = false; }
    static bool IsPendingLayerShown() { return mPendingLayerShown; }
    // The remote-wait dialog asked for and the host's co-op join dialog closed: logged; the dialogs
    // come with the online sessions' front end.
    static void ShowRemoteWaitDialog();
    static void CloseHostConfirmDialog();
    static int32_t GetRemoteWaitDialogRequests() { return mRemoteWaitRequests; }
    static const tFEEventRecord& GetLastPostedEvent() { return mLastPostedEvent; }

private:
    void AttachTracker();

    bool mAttached = false;
    cEventTracker* mTracker = nullptr;
    static inline bool mWaitDisplayShown = false;
    static inline bool mPendingLayerShown = false;
    static inline int32_t mRemoteWaitRequests = 0;
    static inline int32_t mPostedEvents = 0;
    static inline tFEEventRecord mLastPostedEvent;
};
