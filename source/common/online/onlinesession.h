// What the game core asks of the co-op session: whether this machine is the host or offline, the
// connection mesh that carries broadcast events to the peers while connected, and desync reports.
#pragma once

#include <cstdint>

#include "library/systemlib/common/math.h"

struct tBroadcastMessage;
class cGameActor;

class cP2PConnMesh {
public:
    // The mesh's state once every peer has joined.
    static constexpr int32_t STATE_CONNECTED = 3;
    // The process-wide mesh of the session; none outside one.
    static cP2PConnMesh* Instance();
    static void SetInstance(cP2PConnMesh* mesh);

    virtual ~cP2PConnMesh() = default;
    virtual int32_t GetState() const { return STATE_CONNECTED; }
    // Sends a broadcast event's envelope and packed bytes to every peer; on the wire they travel as
    // the envelope's wire form followed by the bytes (tBroadcastMessage::WriteToWire).
    virtual void BroadcastEventCallback(const tBroadcastMessage& envelope, const uint8_t* bytes, int32_t length) = 0;
    // Sends one prop state unit (its header and state) to every peer; false when the mesh carries
    // no prop states.
    virtual bool SendPropStateUnit(const uint8_t* unit, int32_t length) {
        (void)unit, (void)length;
        return false;
    }
    // Sends one actor's animation goal unit to every peer; false when the mesh carries none.
    virtual bool SendAnimGoalUnit(const uint8_t* unit, int32_t length) {
        (void)unit, (void)length;
        return false;
    }
    // Sends one zombie dead-reckoning unit of the online AI synchroniser to every peer; false when
    // the mesh carries none.
    virtual bool SendZombieDeadReckonUnit(const uint8_t* unit, int32_t length) {
        (void)unit, (void)length;
        return false;
    }
};

// The session's receive path for one prop state unit from the peer the session knows as
// senderUser: handed to the receiver the game installed (the props of its game scene); false when
// none is installed or the receiver refuses the unit.
using tPropStateReceiver = bool (*)(const uint8_t* unit, int32_t length, int32_t senderUser);
void SetPropStateReceiver(tPropStateReceiver receiver);
bool ReceivePropStateUnit(const uint8_t* unit, int32_t length, int32_t senderUser);

// The session's receive path for one actor's animation goal unit from the peer the session knows as
// senderUser: handed to the receiver the game installed (the actors of its game scene); false when
// none is installed or the receiver refuses the unit.
using tAnimGoalReceiver = bool (*)(const uint8_t* unit, int32_t length, int32_t senderUser);
void SetAnimGoalReceiver(tAnimGoalReceiver receiver);
bool ReceiveAnimGoalUnit(const uint8_t* unit, int32_t length, int32_t senderUser);

// The session's receive path for one zombie dead-reckoning unit from the peer the session knows as
// senderUser: handed to the receiver the game installed (the zombies of its game scene); false when
// none is installed or the receiver refuses the unit.
using tZombieDeadReckonReceiver = bool (*)(const uint8_t* unit, int32_t length, int32_t senderUser);
void SetZombieDeadReckonReceiver(tZombieDeadReckonReceiver receiver);
bool ReceiveZombieDeadReckonUnit(const uint8_t* unit, int32_t length, int32_t senderUser);

// The session's receive path for one event data unit from the peer the session knows as
// senderUser: the envelope's wire form and the event bytes. A unit that does not hold one whole
// envelope and exactly its event bytes is logged and dropped before anything is built. A received
// event is processed here and never sent on; the session's own handshake messages (type 0) stop here.
void ReceiveNetworkEvent(const uint8_t* unit, int32_t length, int32_t senderUser);

// What the platform's user list keeps of a local user: the state byte and mode word the profile
// keeps, and the level the user asked to start in (while mHasStartLevel is set).
struct tLocalUserRecord {
    uint8_t mState = 0;
    int32_t mMode = 0;
    bool mHasStartLevel = false;
    int32_t mStartLevel = 0;
};
constexpr int32_t NUM_LOCAL_USER_RECORDS = 4;
// The n-th local user record; null for n outside 0 to 3.
tLocalUserRecord* GetLocalUserRecord(int32_t n);
// Every record back to its start value.
void ResetLocalUserRecords();

class cP2PClient;
class cUser;
// ---- The queries the game asks of the online side ----
// Offline means: the active user has no session client. Every query answers its offline result
// without an online object, an active user or a client.
// The active local user; none when there is none.
cUser* GetActiveUser();
// The local user at the index; none outside the user count.
cUser* GetUser(int32_t index);
// The active user's client is connected to the session's mesh.
bool IsNetworkGameConnected();
// False only when the active user's client is not the host: offline or hosting, true.
bool IsHostOrOffline();
// A connected network game whose active user plays co-op.
bool IsOnlineCoop();
// The client's local member is usable, its login connected and the mesh connected.
bool IsSessionFullyConnected();
// A co-op client that has not yet seen more than one player: it waits for its peers.
bool IsCoopClientWaitingForPeers();
// Ends the co-op state: the scene's co-op flag and player ownership, the user's co-op flag, and the
// client becomes its own host again.
void ClearCoopState();
// The session's connection mesh while the active user has a client, else none.
cP2PConnMesh* GetActiveMesh();
// Run after the users are made and whenever the active user changes: the session module's client
// plays for the active user. Nothing without the online object, the module's client or an active user.
void AttachActiveUser();
// Whether every machine of the session has the actor loaded (the actor's per-slot loaded flags): in a
// connected session of more than one player every occupied slot's, otherwise this machine's own. An
// actor that does not track its loading is loaded everywhere; a null one nowhere.
bool IsActorLoadedByAllPlayers(const cGameActor* actor);
// ---- Whether the players stand together ----
// What the session knows of one present player: where it stands and whether it is busy.
struct tSessionPlayer {
    COORD3 mPosition{0.0f, 0.0f, 0.0f};
    bool mBusy = false;
};
constexpr int32_t MAX_SESSION_PLAYERS = 4;
// The game's present players, at most the capacity, into out; the count. The game installs it (its
// game scene's player actors); without one no player is present.
using tSessionPlayerSource = int32_t (*)(tSessionPlayer* out, int32_t capacity);
void SetSessionPlayerSource(tSessionPlayerSource source);
// Every present player stands within the distance of the point.
bool ArePlayersWithinRange(const COORD3& point, float distance);
// In an online co-op game every present player stands within 3 units of the point and none is busy;
// outside one it holds.
constexpr float PLAYERS_TOGETHER_RANGE = 3.0f;
bool ArePlayersTogether(const COORD3& point);
// The online service's active local user, as the actors ask it: whether one is signed in, whether a
// session object exists for it, and the network id the session object gives it.
struct tOnlineUser {
    bool mSignedIn = false;
    bool mHasSession = false;
    int32_t mNetworkId = -1;
};
tOnlineUser GetActiveOnlineUser();
// The player slot of the session's host (0 offline).
int32_t GetSessionHostUser();
// The active mesh while the active user's client is connected to it, else null.
cP2PConnMesh* GetConnectedMesh();
// Reports that the machines' game states have diverged; nothing when the condition holds. Logs the
// report, sends it to telemetry and ends a connected session.
void DesyncAssert(bool condition, const char* message, const char* file, int32_t line);
// The shutdown reason a desync report gives the session ("LOST CONNECTION DESYNC ASSERT").
constexpr int32_t DESYNC_SHUTDOWN_REASON = 6;
// The machines in the session: the client's player count while its mesh is connected, else 1.
int32_t GetSessionPlayerCount();
// Desync reports so far, and the text of the last one (the session's report keeps them too).
int32_t GetDesyncReportCount();
const char* GetLastDesyncText();

// A connected mesh that goes away is the lost-peer path: the handler hears of it (whoever waits on
// the peer stops waiting). The session layer calls NotifyPeerLost when its mesh goes.
using tPeerLostHandler = void (*)(void* context);
void SetPeerLostHandler(tPeerLostHandler handler, void* context);
void NotifyPeerLost();

// The session's context bit: it changes with each generation of the session, so that what a peer
// sent to an earlier one is known as stale (0 offline). And whether the session is quitting.
int32_t GetSessionContextParity();
bool IsSessionClosing();
// Whether the session's game is a previous game being loaded (its host settles the zombies' owners
// before the peers come in).
bool IsSessionLoadingPreviousGame();
// The session's sync record as the NPC replay asks it: whether the session is connected, whether this
// machine has synced with the host (and is not the host), and the parity bit of the current sync step.
struct cSessionSyncRecord {
    bool mConnected = false;
    bool mSynced = false;
    bool mHost = false;
    int32_t mParity = 0;
    bool IsRemoteSynced() const { return mSynced && !mHost; }
};
// Null while the session has published none (offline).
const cSessionSyncRecord* GetSessionSyncRecord();
// Connected, the active client's mesh ready and the session not quitting: what prop states need.
bool IsNetworkSessionActive();

// The active user's peer-to-peer session client, as the game side asks it: whether it is ready to
// play, its data-transfer state (set while a load moves data between the machines) and the reset
// of the gameplay traffic it has queued.
// The flow commands, by type 0 to 9.
// clang-format off
#define GM_FLOW_COMMANDS(X)                                                               \
    X(FLOW_COMMAND_AUTO_READY_WAITING_FOR_OTHERS) X(FLOW_COMMAND_READY_FOR_GAME_INFO)     \
    X(FLOW_COMMAND_REDUCE_HEARTBEAT) X(FLOW_COMMAND_READY_FOR_PLAY)                      \
    X(FLOW_COMMAND_READY_FOR_NPC_ITEMS) X(FLOW_COMMAND_DONE_OUTFIT_TRANSFER)             \
    X(FLOW_COMMAND_END_OF_POKER_LOAD) X(FLOW_COMMAND_START_DATA_TRANSFER)                \
    X(FLOW_COMMAND_READY_TO_START_CINEMATIC) X(FLOW_COMMAND_READY_TO_TRANSFER_JIP_DATA)
// clang-format on

enum eFlowCommand : int32_t {
#define GM_FLOW_COMMAND_ENUM(name) name,
    GM_FLOW_COMMANDS(GM_FLOW_COMMAND_ENUM)
#undef GM_FLOW_COMMAND_ENUM
        NUM_FLOW_COMMANDS
};
// The command's name; "invalid" outside 0 to 9.
const char* GetFlowCommandName(int32_t command);
// Called with the command when its answer arrives.
using tFlowCommandCallback = void (*)(int32_t command, void* context);

class cP2PClient {
public:
    // The answer a refused command gives: the command plus this, while it is still pending.
    static constexpr int32_t FLOW_COMMAND_PENDING_OFFSET = 50;

    // The login states of the client's session.
    enum eLoginState : int32_t {
        LOGIN_STATE_IDLE,
        LOGIN_STATE_CONNECTING,
        LOGIN_STATE_CONNECTED,
        LOGIN_STATE_DISCONNECTING,
        LOGIN_STATE_DISCONNECTED
    };
    // The node state of a usable local member.
    static constexpr int32_t MEMBER_STATE_USABLE = 3;
    static constexpr int32_t NUM_PEER_SLOTS = 4;
    // The peer record of one player slot of the session's server node; id 0 is an empty slot.
    struct cClientInfo {
        uint64_t mPeerId = 0;
    };

    // A client that goes leaves no user playing with it.
    virtual ~cP2PClient();
    // ---- What the queries read ----
    bool IsHost() const { return mHost; }
    // The player slot of the local member; -1 without one.
    int32_t GetLocalPlayerSlot() const { return mHasLocalMember ? mLocalPlayerSlot : -1; }
    bool IsLocalMemberReady() const { return mHasLocalMember && mLocalMemberState == MEMBER_STATE_USABLE; }
    // The local member usable, the login connected and the session's mesh connected.
    bool IsMeshConnected() const;
    // 1 while disconnected or without a server node; else the occupied slots of the server node.
    int32_t GetNumPlayers() const;
    // The record in the slot; none for an empty slot, outside 0 to 3 or without a server node.
    const cClientInfo* GetPeer(int32_t slot) const;
    // The slot holding that non-zero id; -1 when none holds it.
    int32_t GetPeerSlot(uint64_t peerId) const;
    const cClientInfo* FindPeerById(uint64_t peerId) const;
    // Whether the client's session is connected to its mesh.
    bool IsMeshConnectedFlag() const { return mMeshConnected; }
    bool HasSeenMoreThanOnePlayer() const { return mMoreThanOnePlayerSeen; }
    int32_t GetLoginState() const { return mLoginState; }
    bool HasServerNode() const { return mHasServerNode; }
    // The player slot of the session's host.
    int32_t GetHostSlot() const { return mHostSlot; }
    int32_t GetContextParity() const { return mContextParity; }
    bool IsQuitting() const { return mQuitting; }
    bool IsLoadingPreviousGame() const { return mLoadingPreviousGame; }
    const cSessionSyncRecord* GetSyncRecord() const { return mSyncRecord; }

    // ---- The session's own changes of that state ----
    void SetHost(bool host) { mHost = host; }
    void SetLocalMember(bool present, int32_t slot, int32_t state) {
        mHasLocalMember = present;
        mLocalPlayerSlot = slot;
        mLocalMemberState = state;
    }
    void SetMeshConnectedFlag(bool connected) { mMeshConnected = connected; }
    void SetMoreThanOnePlayerSeen(bool seen) { mMoreThanOnePlayerSeen = seen; }
    // A change to a state outside the five is ignored.
    void SetLoginState(int32_t state) {
        if (state >= LOGIN_STATE_IDLE && state <= LOGIN_STATE_DISCONNECTED) mLoginState = state;
    }
    void SetServerNode(bool present) { mHasServerNode = present; }
    // Ignored outside 0 to 3.
    void SetPeerId(int32_t slot, uint64_t peerId) {
        if (slot >= 0 && slot < NUM_PEER_SLOTS) mPeers[slot].mPeerId = peerId;
    }
    void SetHostSlot(int32_t slot) { mHostSlot = slot; }
    void SetContextParity(int32_t parity) { mContextParity = parity & 1; }
    void SetQuitting(bool quitting) { mQuitting = quitting; }
    void SetLoadingPreviousGame(bool loading) { mLoadingPreviousGame = loading; }
    void SetSyncRecord(const cSessionSyncRecord* record) { mSyncRecord = record; }

    // Logs the command, then sends it unless it is still pending (command + 50 then); the callback and
    // context wait for its answer. The send's result otherwise.
    int32_t SendFlowCommand(int32_t command, tFlowCommandCallback callback, void* context);
    // A command of the type; a type outside 0 to 9 sends nothing and answers the type.
    int32_t SendFlowCommandByType(int32_t type, tFlowCommandCallback callback, void* context);
    bool IsFlowCommandPending(int32_t command) const {
        return command >= 0 && command < NUM_FLOW_COMMANDS && mFlowCommands[command].mPending;
    }
    bool IsReady() const { return mReady; }
    void SetReady(bool ready) { mReady = ready; }
    bool GetDataTransferState() const { return mDataTransfer; }
    void SetDataTransferState(bool on) { mDataTransfer = on; }
    void ResetGameplayTraffic() { ++mGameplayTrafficResets; }
    int32_t GetGameplayTrafficResets() const { return mGameplayTrafficResets; }
    // The network number for the next player actor built while online: the counter, then one more.
    int32_t TakeNextActorNumber() { return mNextActorNumber++; }
    int32_t PeekNextActorNumber() const { return mNextActorNumber; }
    // The 64-bit id this machine's side of a connection is known by; 0 until it is set.
    uint64_t GetLocalPeerId() const { return mLocalPeerId; }
    void SetLocalPeerId(uint64_t id) { mLocalPeerId = id; }

    // ---- Quitting ----
    // The session's game type: co-op or a minigame session, none until the client learns it.
    static constexpr int32_t GAME_TYPE_MINIGAME = 0;
    static constexpr int32_t GAME_TYPE_COOP = 1;
    static constexpr int32_t GAME_TYPE_NONE = 2;
    int32_t GetGameType() const { return mGameType; }
    void SetGameType(int32_t type) { mGameType = type; }
    bool IsMinigameSession() const { return mGameType == GAME_TYPE_MINIGAME; }
    // The peer-to-peer session connects: the online object's quit machine is matching peer to peer.
    void Connect();
    // The session goes down: the quit machine is quitting peer to peer until the quit finishes.
    void Disconnect();
    // Back to single player at once rather than when the quit finishes.
    void LeaveNetworkGame();
    int32_t GetNetworkGameLeaves() const { return mNetworkGameLeaves; }
    // The reason of a quit the local side did not choose: the connection was lost from a fully
    // connected session; a co-op host that is not exchanging or confirming a join just quits.
    int32_t GetDisconnectReason(bool hostOrOffline) const;
    // The local user the client plays for: the one it had loses its client, and the new one plays with
    // this client. None detaches it.
    void AttachUser(cUser* user);
    cUser* GetUser() const { return mUser; }
    // The client's frame, run for the active user only.
    void Pulse() { ++mPulses; }
    int32_t GetPulses() const { return mPulses; }

protected:
    // Puts the command on the wire; 0 when it went.
    virtual int32_t SendFlowMessage(int32_t) { return 0; }
    // What the session does when the client disconnects: its links go down.
    virtual void OnDisconnect() {}

private:
    struct tFlowCommandSlot {
        bool mPending = false;
        tFlowCommandCallback mCallback = nullptr;
        void* mContext = nullptr;
    };
    tFlowCommandSlot mFlowCommands[NUM_FLOW_COMMANDS];
    bool mReady = false;
    bool mDataTransfer = false;
    int32_t mGameplayTrafficResets = 0;
    int32_t mNextActorNumber = 0;
    uint64_t mLocalPeerId = 0;
    // A fresh client is its own host.
    bool mHost = true;
    bool mHasLocalMember = false;
    int32_t mLocalPlayerSlot = -1;
    int32_t mLocalMemberState = 0;
    bool mMeshConnected = false;
    bool mMoreThanOnePlayerSeen = false;
    int32_t mLoginState = LOGIN_STATE_IDLE;
    bool mHasServerNode = false;
    cClientInfo mPeers[NUM_PEER_SLOTS];
    int32_t mHostSlot = 0;
    int32_t mContextParity = 0;
    bool mQuitting = false;
    bool mLoadingPreviousGame = false;
    const cSessionSyncRecord* mSyncRecord = nullptr;
    int32_t mGameType = GAME_TYPE_NONE;
    int32_t mPulses = 0;
    int32_t mNetworkGameLeaves = 0;
    cUser* mUser = nullptr;
};
// The active user's session client; null offline.
cP2PClient* GetActiveSessionClient();
