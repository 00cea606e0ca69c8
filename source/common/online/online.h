// The online object and the platform online service's hook into the window messages.
#pragma once

#include <cstdint>

#include "platform/window/window.h"

// The active user's sync tracker: whether a prop sync check is pending and whether one failed.
class cSyncTracker {
public:
    // When no check is pending, marks one pending and starts it; false when one was pending. The
    // session's comparison of the machines' props is not built (online sessions): until it is, a
    // started check ends at once, and only a failure set from outside stands.
    bool RequestPropSyncCheck();
    bool IsPropSyncCheckPending() const { return mPending; }
    bool HasPropSyncFailed() const { return mFailed; }
    void SetPropSyncFailed(bool failed) { mFailed = failed; }
    void SetPropSyncCheckPending(bool pending) { mPending = pending; }

private:
    bool mPending = false;
    bool mFailed = false;
};

// A local user of the online service.
class cUser {
public:
    cSyncTracker& GetSyncTracker() { return mSyncTracker; }

private:
    cSyncTracker mSyncTracker;
};

class cOnline {
public:
    static cOnline* Instance();
    static void Destroy();
    // The active local user. The platform's sign-in is not built (online sessions): until it is, the
    // one local user is the active one.
    static cUser* GetActiveUser();
};

// Non-zero when the online service consumed the message.
int32_t PreTranslateOnlineMessage(const window::tMessage* message);
