// Leaving an online session: the logout reasons, the online object's quit state, the one quit request
// a frame, and the decision that stores, overrides or neglects a reason, tells the peers and takes the
// peer-to-peer side and then the platform side down.
#pragma once

#include <cstdint>

#include "source/common/core/broadcastevents.h"

// The logout reasons, as the quit events carry them (one byte on the wire).
enum eLogoutReason : int32_t {
    QUIT = 0,
    FIRSTPARTY_FAIL = 1,
    DECLINE_CLIENT = 2,
    HOST_QUIT = 3,
    RESPOND_TO_HOST_QUIT = 4,
    HOST_BOOT_CLIENT = 5,
    RESPOND_TO_HOST_BOOT_CLIENT = 6,
    CLIENT_QUIT = 7,
    RESPOND_TO_CLIENT_QUIT = 8,
    DISCONNECTION = 9,
    FINALIZE = 10,
    END_OF_GAME = 11,
    RESPOND_TO_END_OF_GAME = 12,
    RESPOND_TO_HOST_MISSING_DLC = 13,
    RESPOND_TO_CLIENT_MISSING_DLC = 14,
    MAX_REASON = 15,
};

// The online object's quit states.
enum eQuitState : int32_t {
    QUIT_STATE_IDLING = 0,
    QUIT_STATE_MATCHING_FIRST_PARTY = 1,
    QUIT_STATE_MATCHING_P2P = 2,
    QUIT_STATE_DONE = 3,
    QUIT_STATE_QUITING_P2P = 4,
    QUIT_STATE_QUITING_FIRST_PARTY = 5,
};

// The reason's name as the log lines give it; "invalid" outside 0 to 15.
const char* GetLogoutReasonName(int32_t reason);
// The state's name in the log; "invalid" outside 0 to 5.
const char* GetQuitStateName(int32_t state);
// The reasons a side announces to its peers: a decline, a host's quit or boot, a client's quit, the
// end of the game.
bool IsInitiatingReason(int32_t reason);
// The local quit a peer's HostBoot turns into on this machine (the client answers the host's quit,
// boot and end of game, the host a client's quit); MAX_REASON where it turns into none.
int32_t AnswerToHostBoot(int32_t reason, bool hostOrOffline);

class cOnlineQuit {
public:
    // Keeps the event's reason and local flag when the cache is empty; a second request before the
    // next frame is dropped. A request without a reason is refused.
    void CacheQuitData(const cQuitOnlineBroadcastEvent& event);
    // The start of the online frame: a cached request is cleared from the cache and decided; a client
    // that disconnected in an earlier frame finishes its quit here.
    void Update();
    // Decides the reason by the quit state found on entry (which it answers): stores it and tells the
    // peers of an announced quit, disconnects, finalises, or neglects it.
    int32_t QuitP2P(int32_t reason);
    // The last step of quitting, from matching first party or quitting peer to peer: the platform side
    // and the session module close.
    void HandleNormalClose();

    void SetQuitState(int32_t state);
    int32_t GetQuitState() const { return mQuitState; }
    bool IsQuitting() const { return mQuitState == QUIT_STATE_QUITING_P2P || mQuitState == QUIT_STATE_QUITING_FIRST_PARTY; }
    bool IsMatchingFirstParty() const { return mQuitState == QUIT_STATE_MATCHING_FIRST_PARTY; }
    bool IsIdle() const { return mQuitState == QUIT_STATE_IDLING; }
    bool IsMatchingP2P() const { return mQuitState == QUIT_STATE_MATCHING_P2P || mQuitState == QUIT_STATE_DONE; }
    int32_t GetStoredReason() const { return mStoredReason; }
    int32_t GetPendingReason() const { return mPendingReason; }
    int32_t GetCachedReason() const { return mCache.mLogoutReason; }

private:
    void Disconnect(int32_t reason);
    void Announce(int32_t reason);

    int32_t mStoredReason = MAX_REASON;
    int32_t mPendingReason = MAX_REASON;
    int32_t mQuitState = QUIT_STATE_IDLING;
    // The client's finish-quit step: a disconnect started in one frame finishes in the next.
    bool mFinishPending = false;
    cQuitOnlineBroadcastEvent mCache;
};

// The quit event's send check: a fully connected session stops taking the peers' events; a local quit
// goes to the online object's cache (true: it is not sent).
bool TakeLocalQuitEvent(const cQuitOnlineBroadcastEvent& event);
// The online object's quit machine; null without an online object.
cOnlineQuit* GetOnlineQuit();
// What the front end asks when the player quits: the quit machine's decision on the reason, the quit
// state it found (2 or 3: a session was running); idling without an online object.
int32_t QuitOnlineSession(int32_t reason);
