// The test hook keeps the session's state and writes it into whichever client the active user has.
#include "source/common/online/testing/onlinetesthook.h"

#include "source/common/online/online.h"

namespace {
// Holds one session state for the process and lets tests change it a field at a time. Each session
// setter stores its value and calls Publish, which writes the whole state again into the active
// user, the mesh instance and a client, so the order of the setters does not affect the final
// result. SetActiveOnlineUser stands apart and writes the user's sign-in data directly.
struct tHookState {
    bool mHost = true;
    cP2PConnMesh* mMesh = nullptr;
    int32_t mHostUser = 0;
    int32_t mPlayers = 2;
    int32_t mParity = 0;
    bool mClosing = false;
    bool mLoadingPreviousGame = false;
    const cSessionSyncRecord* mSyncRecord = nullptr;
};
tHookState gState;
cP2PClient gHookClient;
cP2PClient* gChosenClient = nullptr;

// The host slot and the player count are left out: changing only those does not bring in the
// hook's own client.
bool IsOfflineState() {
    return gState.mHost && gState.mMesh == nullptr && gState.mParity == 0 && !gState.mClosing &&
           !gState.mLoadingPreviousGame && gState.mSyncRecord == nullptr;
}

void Publish() {
    cUser* user = cOnline::GetActiveUser();
    cP2PClient* client = gChosenClient;
    // A client chosen by the test wins, even in the offline state. Otherwise the hook's client
    // appears once the state differs from offline and is taken away when it returns.
    if (client == nullptr && !IsOfflineState()) client = &gHookClient;
    SetUserP2PClient(user, client);
    const bool connected = gState.mMesh != nullptr;
    cP2PConnMesh::SetInstance(gState.mMesh);
    SetUserCoop(user, connected);
    // The user and mesh are already updated, so going offline still clears them.
    if (client == nullptr) return;
    client->SetHost(gState.mHost);
    client->SetMeshConnectedFlag(connected);
    client->SetLoginState(connected ? cP2PClient::LOGIN_STATE_CONNECTED : cP2PClient::LOGIN_STATE_IDLE);
    client->SetServerNode(connected);
    // Peer ids are the slot plus one, since 0 marks an empty slot: two players give 1, 2, 0, 0.
    for (int32_t slot = 0; slot < cP2PClient::NUM_PEER_SLOTS; ++slot)
        client->SetPeerId(slot, connected && slot < gState.mPlayers ? static_cast<uint64_t>(slot + 1) : 0);
    client->SetMoreThanOnePlayerSeen(connected && gState.mPlayers > 1);
    client->SetHostSlot(gState.mHostUser);
    // The host plays the host's slot, a client the other of the first two unless the test says.
    const int32_t other = gState.mHostUser == 0 ? 1 : 0;
    // With the host in slot 0 a client gets slot 1; with the host in slot 2 it gets slot 0.
    const int32_t slot = gState.mHost ? gState.mHostUser : other;
    client->SetLocalMember(connected, connected ? slot : -1, connected ? cP2PClient::MEMBER_STATE_USABLE : 0);
    client->SetGameType(connected ? 1 : -1);
    client->SetContextParity(gState.mParity);
    client->SetQuitting(gState.mClosing);
    client->SetLoadingPreviousGame(gState.mLoadingPreviousGame);
    client->SetSyncRecord(gState.mSyncRecord);
}
}  // namespace

void SetOnlineSessionState(bool isHostOrOffline, cP2PConnMesh* connectedMesh) {
    // Must be worked out before mMesh is overwritten. The notice goes out after Publish, so the
    // handler already finds the session disconnected.
    const bool lostPeer = gState.mMesh != nullptr && connectedMesh == nullptr;
    gState.mHost = isHostOrOffline;
    gState.mMesh = connectedMesh;
    Publish();
    if (lostPeer) NotifyPeerLost();
}

void SetActiveSessionClient(cP2PClient* client) {
    gChosenClient = client;
    Publish();
}

void SetSessionHostUser(int32_t user) {
    gState.mHostUser = user;
    Publish();
}

void SetSessionPlayerCount(int32_t players) {
    gState.mPlayers = players < 1 ? 1 : (players > cP2PClient::NUM_PEER_SLOTS ? cP2PClient::NUM_PEER_SLOTS : players);
    Publish();
}

void SetSessionContextParity(int32_t parity) {
    // Only the lowest bit is kept: 3 becomes 1 and 2 becomes 0.
    gState.mParity = parity & 1;
    Publish();
}

void SetSessionClosing(bool closing) {
    gState.mClosing = closing;
    Publish();
}

void SetSessionLoadingPreviousGame(bool loading) {
    gState.mLoadingPreviousGame = loading;
    Publish();
}

void SetSessionSyncRecord(const cSessionSyncRecord* record) {
    gState.mSyncRecord = record;
    Publish();
}

void SetActiveOnlineUser(const tOnlineUser& user) {
    SetUserSession(cOnline::GetActiveUser(), user.mSignedIn, user.mHasSession, user.mNetworkId);
}
