// The online object is made by the game start-up once sessions exist; until then there is none, and the
// service consumes no window message.
#include "source/common/online/online.h"

namespace {
cOnline* gOnline = nullptr;
cUser gLocalUser;
}  // namespace

cUser* cOnline::GetActiveUser() { return &gLocalUser; }

bool cSyncTracker::RequestPropSyncCheck() {
    if (mPending) return false;
    mPending = true;
    // Nothing compares the props yet: the check ends here.
    mPending = false;
    return true;
}

cOnline* cOnline::Instance() { return gOnline; }

void cOnline::Destroy() {
    delete gOnline;
    gOnline = nullptr;
}

int32_t PreTranslateOnlineMessage(const window::tMessage*) { return 0; }
