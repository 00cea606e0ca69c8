// The session state the game core reads. No session layer runs yet, so the game is offline unless
// one publishes a connected mesh.
#include "source/common/online/onlinesession.h"

#include "library/systemlib/common/debug.h"
#include "library/systemlib/common/stringname.h"
#include "source/common/core/broadcastevents.h"
#include "source/common/core/game.h"

namespace {
constexpr const char* FLOW_COMMAND_NAMES[] = {
#define GM_FLOW_COMMAND_NAME(name) #name,
    GM_FLOW_COMMANDS(GM_FLOW_COMMAND_NAME)
#undef GM_FLOW_COMMAND_NAME
};
static_assert(sizeof(FLOW_COMMAND_NAMES) / sizeof(FLOW_COMMAND_NAMES[0]) == NUM_FLOW_COMMANDS);

bool gIsHostOrOffline = true;
int32_t gSessionHostUser = 0;
cP2PConnMesh* gConnectedMesh = nullptr;
int32_t gSessionPlayers = 2;
int32_t gDesyncReports = 0;
char gLastDesyncText[128] = {};
int32_t gReceivedZombieCreations = 0;
tPeerLostHandler gPeerLostHandler = nullptr;
tPropStateReceiver gPropStateReceiver = nullptr;
tAnimGoalReceiver gAnimGoalReceiver = nullptr;
tZombieDeadReckonReceiver gZombieDeadReckonReceiver = nullptr;
void* gPeerLostContext = nullptr;
tLocalUserRecord gLocalUserRecords[NUM_LOCAL_USER_RECORDS];
cP2PClient* gActiveSessionClient = nullptr;
int32_t gSessionContextParity = 0;
bool gSessionClosing = false;
bool gSessionLoadingPreviousGame = false;
tOnlineUser gActiveOnlineUser;
const cSessionSyncRecord* gSessionSyncRecord = nullptr;
}  // namespace

const tOnlineUser& GetActiveOnlineUser() { return gActiveOnlineUser; }
void SetActiveOnlineUser(const tOnlineUser& user) { gActiveOnlineUser = user; }

const cSessionSyncRecord* GetSessionSyncRecord() { return gSessionSyncRecord; }
void SetSessionSyncRecord(const cSessionSyncRecord* record) { gSessionSyncRecord = record; }

int32_t GetSessionContextParity() { return gSessionContextParity; }
void SetSessionContextParity(int32_t parity) { gSessionContextParity = parity & 1; }
bool IsSessionClosing() { return gSessionClosing; }
void SetSessionClosing(bool closing) { gSessionClosing = closing; }
bool IsSessionLoadingPreviousGame() { return gSessionLoadingPreviousGame; }
void SetSessionLoadingPreviousGame(bool loading) { gSessionLoadingPreviousGame = loading; }
bool IsNetworkSessionActive() {
    return gConnectedMesh != nullptr && gActiveSessionClient != nullptr && gActiveSessionClient->IsReady() &&
           !gSessionClosing;
}

tLocalUserRecord* GetLocalUserRecord(int32_t n) {
    return n >= 0 && n < NUM_LOCAL_USER_RECORDS ? &gLocalUserRecords[n] : nullptr;
}

void ResetLocalUserRecords() {
    for (tLocalUserRecord& record : gLocalUserRecords) record = tLocalUserRecord{};
}

bool IsHostOrOffline() { return gIsHostOrOffline; }

bool IsOnlineCoop() { return GetConnectedMesh() != nullptr; }

bool IsActorLoadedByAllPlayers(const cGameActor* actor) {
    (void)actor;
    return true;
}

namespace {
tSessionPlayerSource gSessionPlayerSource = nullptr;

int32_t GatherSessionPlayers(tSessionPlayer (&players)[MAX_SESSION_PLAYERS]) {
    if (gSessionPlayerSource == nullptr) return 0;
    const int32_t count = gSessionPlayerSource(players, MAX_SESSION_PLAYERS);
    return count < 0 ? 0 : (count > MAX_SESSION_PLAYERS ? MAX_SESSION_PLAYERS : count);
}
}  // namespace

void SetSessionPlayerSource(tSessionPlayerSource source) { gSessionPlayerSource = source; }

bool ArePlayersWithinRange(const COORD3& point, float distance) {
    tSessionPlayer players[MAX_SESSION_PLAYERS];
    const int32_t count = GatherSessionPlayers(players);
    for (int32_t i = 0; i < count; ++i)
        if ((players[i].mPosition - point).LengthSquared() > distance * distance) return false;
    return true;
}

bool ArePlayersTogether(const COORD3& point) {
    if (gConnectedMesh == nullptr) return true;
    tSessionPlayer players[MAX_SESSION_PLAYERS];
    const int32_t count = GatherSessionPlayers(players);
    for (int32_t i = 0; i < count; ++i) {
        if (players[i].mBusy) return false;
        if ((players[i].mPosition - point).LengthSquared() > PLAYERS_TOGETHER_RANGE * PLAYERS_TOGETHER_RANGE)
            return false;
    }
    return true;
}

int32_t GetSessionHostUser() { return gSessionHostUser; }

void SetSessionHostUser(int32_t user) { gSessionHostUser = user; }

cP2PConnMesh* GetConnectedMesh() { return gConnectedMesh; }

cP2PClient* GetActiveSessionClient() { return gActiveSessionClient; }

void SetActiveSessionClient(cP2PClient* client) { gActiveSessionClient = client; }

bool DesyncAssert(const char* text, const char* sourceFile, int32_t line) {
    ++gDesyncReports;
    SafeStrCopy(gLastDesyncText, text, sizeof(gLastDesyncText));
    dbPrintf("*** DESYNC *** %s (%s:%d)\n", text ? text : "", sourceFile ? sourceFile : "", line);
    // Inside a connected session the report ends it; the session layer does that once it exists.
    return gConnectedMesh != nullptr;
}

void SetOnlineSessionState(bool isHostOrOffline, cP2PConnMesh* connectedMesh) {
    const bool lostPeer = gConnectedMesh != nullptr && connectedMesh == nullptr;
    gIsHostOrOffline = isHostOrOffline;
    gConnectedMesh = connectedMesh;
    if (lostPeer && gPeerLostHandler != nullptr) gPeerLostHandler(gPeerLostContext);
}

void SetPropStateReceiver(tPropStateReceiver receiver) { gPropStateReceiver = receiver; }

bool ReceivePropStateUnit(const uint8_t* unit, int32_t length, int32_t senderUser) {
    if (unit == nullptr || length <= 0 || gPropStateReceiver == nullptr) return false;
    return gPropStateReceiver(unit, length, senderUser);
}

void SetAnimGoalReceiver(tAnimGoalReceiver receiver) { gAnimGoalReceiver = receiver; }

bool ReceiveAnimGoalUnit(const uint8_t* unit, int32_t length, int32_t senderUser) {
    if (unit == nullptr || length <= 0 || gAnimGoalReceiver == nullptr) return false;
    return gAnimGoalReceiver(unit, length, senderUser);
}

void SetZombieDeadReckonReceiver(tZombieDeadReckonReceiver receiver) { gZombieDeadReckonReceiver = receiver; }

bool ReceiveZombieDeadReckonUnit(const uint8_t* unit, int32_t length, int32_t senderUser) {
    if (unit == nullptr || length <= 0 || gZombieDeadReckonReceiver == nullptr) return false;
    return gZombieDeadReckonReceiver(unit, length, senderUser);
}

void SetPeerLostHandler(tPeerLostHandler handler, void* context) {
    gPeerLostHandler = handler;
    gPeerLostContext = context;
}

int32_t GetSessionPlayerCount() { return gConnectedMesh != nullptr ? gSessionPlayers : 1; }

void SetSessionPlayerCount(int32_t players) { gSessionPlayers = players < 1 ? 1 : (players > 4 ? 4 : players); }

int32_t GetDesyncReportCount() { return gDesyncReports; }

const char* GetLastDesyncText() { return gLastDesyncText; }

void ReceiveNetworkEvent(const uint8_t* unit, int32_t length, int32_t senderUser) {
    tBroadcastMessage envelope;
    int32_t consumed = envelope.ReadFromWire(unit, length);
    if (consumed < 0) return;
    int32_t type = envelope.GetType();
    const char* typeName = cBroadcastEvent::GetTypeName(static_cast<uint32_t>(type));
    if (envelope.GetLength() != length - consumed) {
        dbLog("ReceiveNetworkEvent() - %s carries %d bytes after a length of %d, discarding\n", typeName,
              length - consumed, envelope.GetLength());
        return;
    }
    if (type == BROADCAST_TYPE_NET_MESSAGE) {
        // The handshake messages belong to the session, which reads them itself once it exists.
        dbLog("ReceiveNetworkEvent() - session message from user %d\n", senderUser);
        return;
    }
    envelope.mFlags &= ~(tBroadcastMessage::FLAG_TO_NETWORK | tBroadcastMessage::FLAG_NO_LOCAL);
    if (type == BROADCAST_TYPE_CREATE_ZOMBIE) {
        ++gReceivedZombieCreations;
        dbLog("About to broadcast incoming network event: %s %d\n", typeName, gReceivedZombieCreations);
    } else {
        dbLog("About to broadcast incoming network event: %s\n", typeName);
    }
    if (cGame* game = cGame::Instance()) {
        game->BroadcastEvent(envelope, nullptr, unit + consumed, type, envelope.GetLength(), cGame::EVENT_INCOMING,
                             senderUser);
    }
}

const char* GetFlowCommandName(int32_t command) {
    return command >= 0 && command < NUM_FLOW_COMMANDS ? FLOW_COMMAND_NAMES[command] : "invalid";
}

int32_t cP2PClient::SendFlowCommand(int32_t command, tFlowCommandCallback callback, void* context) {
    dbLog("sent '%s %s'\n", "tFlow", GetFlowCommandName(command));
    if (command < 0 || command >= NUM_FLOW_COMMANDS) return command;
    tFlowCommandSlot& slot = mFlowCommands[command];
    if (slot.mPending) return command + FLOW_COMMAND_PENDING_OFFSET;
    slot.mPending = true;
    slot.mCallback = callback;
    slot.mContext = context;
    return SendFlowMessage(command);
}

int32_t cP2PClient::SendFlowCommandByType(int32_t type, tFlowCommandCallback callback, void* context) {
    // Negative types are refused as well as those above 9: there is no such command to build.
    if (type < 0 || type >= NUM_FLOW_COMMANDS) return type;
    return SendFlowCommand(type, callback, context);
}
