// The network user, its matchmaker and its sync tracker.
#include "source/common/online/user.h"

#include "library/systemlib/common/debug.h"
#include "library/systemlib/common/memory.h"
#include "source/common/ai/aimanager.h"
#include "source/common/ai/broadcastmanager.h"
#include "source/common/core/broadcastevents.h"
#include "source/common/core/game.h"
#include "source/common/core/scene.h"
#include "source/common/online/online.h"
#include "source/common/online/onlinequit.h"
#include "source/common/online/onlinesession.h"

namespace {
// A local quit through the game scene's broadcast manager: the quit cache takes it up next frame.
bool SendLocalQuit(int32_t reason) {
    cScene* scene = cGame::Instance() != nullptr ? cGame::CurrentGameScene() : nullptr;
    cAIManager* ai = scene != nullptr ? scene->GetAIManager() : nullptr;
    cBroadcastManager* broadcasts = ai != nullptr ? ai->GetBroadcastManager() : nullptr;
    if (broadcasts == nullptr) return false;
    cQuitOnlineBroadcastEvent quit;
    quit.mLogoutReason = reason;
    quit.mDeferred = true;
    quit.mRoutingMode = BROADCAST_LOCAL_ONLY;
    broadcasts->Broadcast(quit, __FILE__, __LINE__);
    return true;
}
}  // namespace

bool cSyncTracker::RequestPropSyncCheck() {
    if (mPending) return false;
    mPending = true;
    // Nothing compares the props yet: the check ends here.
    mPending = false;
    return true;
}

// ---- The matchmaker ----

cMatchMaker::cMatchMaker(cUser* user, cEventBroadcaster* broadcaster, cTimerManager* timers)
    : cEventListener(EVENT_MASK), mUser(user), mBroadcaster(broadcaster), mTimers(timers) {
    if (mBroadcaster != nullptr) mListenerSlot = mBroadcaster->AddListener(this);
}

cMatchMaker::~cMatchMaker() {
    if (mBroadcaster != nullptr) mBroadcaster->RemoveListener(mListenerSlot);
}

void cMatchMaker::HandleNormalClose() {
    dbLog("cMatchMaker::HandleNormalClose ending lifetime!\n");
    mSlotType = -1;
    mState = 3;
    // The platform game session would be asked to close here; none is made until the platform's
    // sessions exist.
    mHasGameSession = false;
}

// ---- The user ----

cUser::~cUser() { Release(); }

bool cUser::IsActive() const { return cOnline::GetActiveUser() == this; }

void cUser::SetModules(const tUserModules& modules) {
    if (modules.mClient != nullptr) mClient = modules.mClient;
    const int32_t heap = GetOnlineHeap();
    if (mFriendsManager == nullptr) mFriendsManager = new (MAP_NETWORK, heap, MEM_PERM) cFriendsManager;
    if (mFriendsManager == nullptr) dbAssertFailed("mFriendsManager", __FILE__, __LINE__);
    if (mMatchMaker == nullptr)
        mMatchMaker =
            new (MAP_NETWORK, heap, MEM_PERM) cMatchMaker(this, modules.mEventBroadcaster, modules.mTimerManager);
    mSyncTracker.Reset();
}

void cUser::Start() {
    if (mFriendsManager != nullptr) mFriendsManager->Start();
}

void cUser::Update(float) {
    if (mClient != nullptr && IsActive()) mClient->Pulse();
}

void cUser::Release() {
    if (IsSignedInOnline()) OnSignOut();
    mClient = nullptr;
    delete mFriendsManager;
    mFriendsManager = nullptr;
    delete mMatchMaker;
    mMatchMaker = nullptr;
    mSyncTracker.Reset();
}

void cUser::OnSignOut() {
    if (mFriendsManager != nullptr) mFriendsManager->Stop();
    mAccount.OnSignOut();
    if (mClient == nullptr || !IsActive()) return;
    SendLocalQuit(mClient->GetDisconnectReason(IsHostOrOffline()));
}

void cUser::SetAccessState(int32_t state, bool mayQuit) {
    constexpr int32_t MAPPED[] = {0, 2, 1};
    if (state < 0 || state > 2 || mMatchMaker == nullptr) return;
    const bool changed = mMatchMaker->GetAccessState() != MAPPED[state];
    mMatchMaker->SetAccessState(MAPPED[state]);
    if (changed && GetSessionPlayerCount() < 2 && mayQuit) SendLocalQuit(QUIT);
}

namespace {
// What both join tests ask first: the matchmaker with its platform game session, the client with no
// multiplayer game started, and the quit machine matching peer to peer.
bool CanJoinAtAll(const cMatchMaker* matchMaker, const cP2PClient* client) {
    const cOnlineQuit* quit = GetOnlineQuit();
    return matchMaker != nullptr && client != nullptr && matchMaker->HasGameSession() && !client->IsReady() &&
           quit != nullptr && quit->IsMatchingP2P();
}
}  // namespace

bool cUser::CanAcceptJoin() const {
    if (!CanJoinAtAll(mMatchMaker, mClient)) return false;
    if (mMatchMaker->GetGameType() == cMatchMaker::GAME_TYPE_COOP) return true;
    return mMatchMaker->GetJoinState() != 1 && mFriendsManager != nullptr && mFriendsManager->FindsOfferingFriend();
}

bool cUser::CanOfferJoin() const {
    // The session's P2P server, whose free slot an offer needs, is not built (online sessions): until
    // it is, the host's one free slot is the client's.
    if (!CanJoinAtAll(mMatchMaker, mClient)) return false;
    if (mMatchMaker->GetGameType() == cMatchMaker::GAME_TYPE_COOP) return mMatchMaker->GetAccessState() != 2;
    return mMatchMaker->GetJoinState() != 1;
}
