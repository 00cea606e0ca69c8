// The quit machine of the online object, the quit event's send check and the session client's part
// in quitting.
#include "source/common/online/onlinequit.h"

#include "library/systemlib/common/debug.h"
#include "source/common/ai/aimanager.h"
#include "source/common/ai/broadcastmanager.h"
#include "source/common/core/game.h"
#include "source/common/core/scene.h"
#include "source/common/fe/fesynchronizer.h"
#include "source/common/online/online.h"
#include "source/common/online/onlinesession.h"
#include "source/common/online/p2p/connectiongameclient.h"
#include "source/common/online/user.h"

namespace {
constexpr const char* REASON_NAMES[] = {"QUIT",
                                        "FIRSTPARTY_FAIL",
                                        "DECLINE_CLIENT",
                                        "HOST_QUIT",
                                        "RESPOND_TO_HOST_QUIT",
                                        "HOST_BOOT_CLIENT",
                                        "RESPOND_TO_HOST_BOOT_CLIENT",
                                        "CLIENT_QUIT",
                                        "RESPOND_TO_CLIENT_QUIT",
                                        "DISCONNECTION",
                                        "FINALIZE",
                                        "END_OF_GAME",
                                        "RESPOND_TO_END_OF_GAME",
                                        "RESPOND_TO_HOST_MISSING_DLC",
                                        "RESPOND_TO_CLIENT_MISSING_DLC",
                                        "MAX_REASON"};
// MAX_REASON has a name too, because it stands for "no reason" and can reach the log. The check
// covers the number of names, not their order, which must follow eLogoutReason.
static_assert(sizeof(REASON_NAMES) / sizeof(REASON_NAMES[0]) == MAX_REASON + 1);
constexpr const char* STATE_NAMES[] = {"idling",      "matching first party", "matching p2p",
                                       "done",        "quiting p2p",          "quiting first party"};

// Null when the scene or its AI manager is missing, so the caller has to test the result.
cBroadcastManager* GameSceneBroadcasts() {
    cScene* scene = cGame::CurrentGameScene();
    cAIManager* ai = scene != nullptr ? scene->GetAIManager() : nullptr;
    return ai != nullptr ? ai->GetBroadcastManager() : nullptr;
}

// A session that is fully connected stops taking the peers' events once a quit starts.
void StopInboundEventsOfConnectedSession() {
    cGame* game = cGame::Instance();
    // One request can pass here twice, in the send check and again in QuitP2P; the
    // AcceptsInboundNetworkEvents test makes the second pass do nothing.
    if (game != nullptr && IsNetworkSessionActive() && game->AcceptsInboundNetworkEvents())
        game->DisableInboundNetworkEvents();
}
}  // namespace

const char* GetLogoutReasonName(int32_t reason) {
    return reason >= 0 && reason <= MAX_REASON ? REASON_NAMES[reason] : "invalid";
}

const char* GetQuitStateName(int32_t state) {
    return state >= QUIT_STATE_IDLING && state <= QUIT_STATE_QUITING_FIRST_PARTY ? STATE_NAMES[state] : "invalid";
}

bool IsInitiatingReason(int32_t reason) {
    return reason == DECLINE_CLIENT || reason == HOST_QUIT || reason == HOST_BOOT_CLIENT || reason == CLIENT_QUIT ||
           reason == END_OF_GAME;
}

// A host answers a client's quit alone: CLIENT_QUIT (7) gives 8. A client answers the host's
// reasons: 3 gives 4, 5 gives 6 and 11 gives 12. Any other pairing gives MAX_REASON, which
// CacheQuitData and QuitP2P both turn away.
int32_t AnswerToHostBoot(int32_t reason, bool hostOrOffline) {
    if (hostOrOffline) return reason == CLIENT_QUIT ? RESPOND_TO_CLIENT_QUIT : MAX_REASON;
    switch (reason) {
        case HOST_QUIT: return RESPOND_TO_HOST_QUIT;
        case HOST_BOOT_CLIENT: return RESPOND_TO_HOST_BOOT_CLIENT;
        case END_OF_GAME: return RESPOND_TO_END_OF_GAME;
        default: return MAX_REASON;
    }
}

// ---- The quit event's send check ----

bool TakeLocalQuitEvent(const cQuitOnlineBroadcastEvent& event) {
    StopInboundEventsOfConnectedSession();
    if (!event.mDeferred) return false;
    // A local quit never travels: the online object takes it up at the start of its next frame.
    // Without one there is no session to leave, and the event reaches no handler.
    cOnlineQuit* quit = GetOnlineQuit();
    if (quit == nullptr) return false;
    quit->CacheQuitData(event);
    return true;
}

// ---- The quit machine ----

void cOnlineQuit::CacheQuitData(const cQuitOnlineBroadcastEvent& event) {
    // MAX_REASON marks the empty cache, so a request carrying it could not be told from no request
    // at all.
    if (event.mLogoutReason < 0 || event.mLogoutReason >= MAX_REASON) {
        dbAssertFailed("CacheQuitData: invalid logout reason!", __FILE__, __LINE__);
        return;
    }
    dbLog("CacheQuitData QuitOnlineDataCache_logout_reason %d    data_logout_reason: %d\n", mCache.mLogoutReason,
          event.mLogoutReason);
    if (mCache.mLogoutReason != MAX_REASON) return;
    mCache.mLogoutReason = event.mLogoutReason;
    mCache.mDeferred = event.mDeferred;
}

void cOnlineQuit::Update() {
    // The session client has no finish-quit step of its own yet: a disconnect it started in an earlier
    // frame is finished here.
    if (mFinishPending && mQuitState == QUIT_STATE_QUITING_P2P) {
        // The finish runs before the cached request is taken up, so a disconnect which that
        // request starts below waits for a later frame.
        mFinishPending = false;
        QuitP2P(FINALIZE);
    }
    if (mCache.mLogoutReason != MAX_REASON) {
        // The cache is emptied before the decision runs, so a request cached while QuitP2P is at
        // work is kept for the next frame instead of being dropped or wiped.
        const int32_t reason = mCache.mLogoutReason;
        mCache.mLogoutReason = MAX_REASON;
        mCache.mDeferred = true;
        QuitP2P(reason);
    }
}

void cOnlineQuit::SetQuitState(int32_t state) {
    if (state < QUIT_STATE_IDLING || state > QUIT_STATE_QUITING_FIRST_PARTY) return;
    mQuitState = state;
    // A pending finish belongs to the peer-to-peer quitting state; leaving that state cancels it,
    // so Update cannot finalise a later session by mistake.
    if (state != QUIT_STATE_QUITING_P2P) mFinishPending = false;
}

int32_t cOnlineQuit::QuitP2P(int32_t reason) {
    // The calls below can change the state, so the one found on entry is kept for the answer.
    const int32_t state = mQuitState;
    StopInboundEventsOfConnectedSession();
    dbLog("Calling QuitP2P...\n");
    dbLog("The current state is: %s \n", GetQuitStateName(state));
    dbLog("The logout reason is: %s \n", GetLogoutReasonName(reason));
    if (reason < 0 || reason >= MAX_REASON) return state;
    switch (state) {
        // The peer-to-peer side has not been started in this state, so the quit goes straight to
        // the close and no reason is stored.
        case QUIT_STATE_MATCHING_FIRST_PARTY: HandleNormalClose(); return state;
        case QUIT_STATE_MATCHING_P2P:
        case QUIT_STATE_DONE:
            if (mStoredReason == MAX_REASON) {
                dbLog("Reason %s is stored\n", GetLogoutReasonName(reason));
                mStoredReason = reason;
                // An announced quit only tells the peers and waits; the links stay up until a
                // second reason arrives. For example, CLIENT_QUIT is stored and announced, then
                // RESPOND_TO_CLIENT_QUIT becomes the pending reason and disconnects. A first
                // reason that is not announced, such as DISCONNECTION, goes on to the disconnect
                // at once.
                if (IsInitiatingReason(reason)) {
                    Announce(reason);
                    return state;
                }
            } else if (reason == HOST_QUIT && (mStoredReason == HOST_BOOT_CLIENT || mStoredReason == CLIENT_QUIT ||
                                               mStoredReason == DECLINE_CLIENT || mStoredReason == END_OF_GAME)) {
                dbLog("Reason %s is overrided by HOST_QUIT\n", GetLogoutReasonName(mStoredReason));
                // The host's quit replaces the stored reason without a new announcement or a
                // disconnect. HOST_QUIT is still an initiating reason, so the next reason can
                // disconnect.
                mStoredReason = HOST_QUIT;
                return state;
            } else {
                dbLog("Reason %s is neglected.\n", GetLogoutReasonName(reason));
                // A second reason goes on to the disconnect only if the stored one was an
                // announced quit and nothing is pending yet. With DISCONNECTION stored, for
                // instance, it stops here.
                if (!IsInitiatingReason(mStoredReason) || mPendingReason != MAX_REASON) return state;
                mPendingReason = reason;
            }
            Disconnect(reason);
            return state;
        case QUIT_STATE_QUITING_P2P:
            // Once the links are going down only FINALIZE counts, which Update sends. It empties
            // both reasons so that the next session can store its own.
            if (reason != FINALIZE) return state;
            dbLog("Finalizing quiting\n");
            mStoredReason = MAX_REASON;
            mPendingReason = MAX_REASON;
            HandleNormalClose();
            return state;
        // While idling or already closing the platform side there is nothing to decide; the caller
        // still learns the state.
        default: return state;
    }
}

// Each announced reason travels in the same HostBoot event, and AnswerToHostBoot gives the quit it
// turns into on the receiving side. The broadcast and the synchroniser's note are independent:
// either is skipped when its object is missing.
void cOnlineQuit::Announce(int32_t reason) {
    cHostBootBroadcastEvent boot;
    boot.mLogoutReason = reason;
    if (cBroadcastManager* broadcasts = GameSceneBroadcasts()) broadcasts->Broadcast(boot, __FILE__, __LINE__);
    if (cFESynchronizer* synchroniser = cFESynchronizer::Get()) synchroniser->NoteQuitAnnounced(reason);
}

void cOnlineQuit::Disconnect(int32_t reason) {
    cOnline* online = cOnline::Instance();
    if (cConnectionGameClient* connection = online != nullptr ? online->GetSessionConnection() : nullptr)
        connection->Stop();
    // The session's topology has no manager of its own yet: the client's disconnect takes the links down.
    cP2PClient* client = GetActiveSessionClient();
    if (client == nullptr) return;
    // Mesh and host role are read before the client disconnects, so the choice about leaving the
    // network game rests on the session as it was.
    const bool meshConnected = GetConnectedMesh() != nullptr;
    const bool host = IsHostOrOffline();
    client->Disconnect();
    // The client's Disconnect has moved the machine to quitting peer to peer; the test keeps the
    // finish from being scheduled if the state has moved on since.
    mFinishPending = mQuitState == QUIT_STATE_QUITING_P2P;
    // A co-op client leaves the network game when its quit finishes.
    if (reason != DISCONNECTION && (client->IsMinigameSession() || (host && meshConnected))) client->LeaveNetworkGame();
}

void cOnlineQuit::HandleNormalClose() {
    // The state changes right after this check, so a second call returns here and the closing
    // steps run once for each quit.
    if (mQuitState != QUIT_STATE_MATCHING_FIRST_PARTY && mQuitState != QUIT_STATE_QUITING_P2P) return;
    SetQuitState(QUIT_STATE_QUITING_FIRST_PARTY);
    cUser* user = cOnline::GetActiveUser();
    if (user != nullptr) user->FinishVoice();
    if (cMatchMaker* matchMaker = user != nullptr ? user->GetMatchMaker() : nullptr) matchMaker->HandleNormalClose();
    cOnline* online = cOnline::Instance();
    if (cConnectionGameClient* connection = online != nullptr ? online->GetSessionConnection() : nullptr)
        connection->Shutdown();
    if (cFESynchronizer* synchroniser = cFESynchronizer::Get()) synchroniser->ClearLobbyTable();
}

cOnlineQuit* GetOnlineQuit() {
    cOnline* online = cOnline::Instance();
    return online != nullptr ? &online->GetQuit() : nullptr;
}

int32_t QuitOnlineSession(int32_t reason) {
    cOnlineQuit* quit = GetOnlineQuit();
    // Idling tells the caller that no session was running.
    return quit != nullptr ? quit->QuitP2P(reason) : QUIT_STATE_IDLING;
}

// ---- The session client's part ----

void cP2PClient::Connect() {
    // From here on QuitP2P stores and announces reasons; while idling it ignores them.
    if (cOnlineQuit* quit = GetOnlineQuit()) quit->SetQuitState(QUIT_STATE_MATCHING_P2P);
}

void cP2PClient::Disconnect() {
    // The state is set before OnDisconnect, so whatever that runs already finds the machine
    // quitting.
    if (cOnlineQuit* quit = GetOnlineQuit()) quit->SetQuitState(QUIT_STATE_QUITING_P2P);
    OnDisconnect();
}

void cP2PClient::LeaveNetworkGame() {
    ++mNetworkGameLeaves;
    dbLog("cP2PClient: leaving the network game\n");
}

// QUIT comes out only for a host or offline player in a co-op game whose mesh is not both
// connected and ready, with neither the sync dialog nor the host confirmation open. A missing
// synchroniser counts as no dialog open.
int32_t cP2PClient::GetDisconnectReason(bool hostOrOffline) const {
    if (GetConnectedMesh() != nullptr && IsReady()) return DISCONNECTION;
    if (mGameType != GAME_TYPE_COOP || !hostOrOffline) return DISCONNECTION;
    const cFESynchronizer* synchroniser = cFESynchronizer::Get();
    if (synchroniser != nullptr && (synchroniser->IsSyncDialogOpen() || synchroniser->IsHostConfirmOpen()))
        return DISCONNECTION;
    return QUIT;
}
