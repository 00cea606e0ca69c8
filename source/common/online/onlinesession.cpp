// The session state the game core reads. No session layer runs yet, so the game is offline unless
// one publishes a connected mesh.
#include "source/common/online/onlinesession.h"

#include <cstdio>

#include "library/systemlib/common/debug.h"
#include "library/systemlib/common/stringname.h"
#include "source/common/assets/gameactors/gameactor.h"
#include "source/common/core/broadcastevents.h"
#include "source/common/core/config.h"
#include "source/common/core/game.h"
#include "source/common/core/scene.h"
#include "source/common/core/telemetry.h"
#include "source/common/online/on_events/eventbroadcaster.h"
#include "source/common/online/on_events/eventtracker.h"
#include "source/common/online/online.h"
#include "source/common/online/p2p/p2pmodule.h"
#include "source/common/online/user.h"

namespace {
// The names and the eFlowCommand values expand from the same GM_FLOW_COMMANDS list, so the index
// of a name equals the value of its command. Adding a command to that list extends both at once.
constexpr const char* FLOW_COMMAND_NAMES[] = {
#define GM_FLOW_COMMAND_NAME(name) #name,
    GM_FLOW_COMMANDS(GM_FLOW_COMMAND_NAME)
#undef GM_FLOW_COMMAND_NAME
};
// Stops the build if the table and the enum ever differ in length, since GetFlowCommandName checks
// its index against NUM_FLOW_COMMANDS and not against the table.
static_assert(sizeof(FLOW_COMMAND_NAMES) / sizeof(FLOW_COMMAND_NAMES[0]) == NUM_FLOW_COMMANDS);

int32_t gDesyncReports = 0;
char gLastDesyncText[128] = {};
// Feeds only the log line in ReceiveNetworkEvent, as a running number for incoming zombie
// creations.
int32_t gReceivedZombieCreations = 0;
tPeerLostHandler gPeerLostHandler = nullptr;
tPropStateReceiver gPropStateReceiver = nullptr;
tAnimGoalReceiver gAnimGoalReceiver = nullptr;
tZombieDeadReckonReceiver gZombieDeadReckonReceiver = nullptr;
void* gPeerLostContext = nullptr;
tLocalUserRecord gLocalUserRecords[NUM_LOCAL_USER_RECORDS];
// Not owned: SetInstance just replaces the pointer and deletes nothing. Whoever published a mesh
// has to publish null before destroying it, because the queries below call through this pointer.
cP2PConnMesh* gMesh = nullptr;

// The active user's client; none offline.
cP2PClient* ActiveClient() {
    // Looked up afresh on each call, so a change of active user or of its attached client shows in
    // the next query.
    const cUser* user = GetActiveUser();
    return user != nullptr ? GetUserP2PClient(user) : nullptr;
}
}  // namespace

cP2PConnMesh* cP2PConnMesh::Instance() { return gMesh; }
void cP2PConnMesh::SetInstance(cP2PConnMesh* mesh) { gMesh = mesh; }

// Derived on each call from the member state, the login state and the mesh's own state.
// IsMeshConnectedFlag is a separate stored bool that only SetMeshConnectedFlag changes, so the two
// can disagree while a session is coming up or going down.
bool cP2PClient::IsMeshConnected() const {
    return IsLocalMemberReady() && mLoginState == LOGIN_STATE_CONNECTED && gMesh != nullptr &&
           gMesh->GetState() == cP2PConnMesh::STATE_CONNECTED;
}

int32_t cP2PClient::GetNumPlayers() const {
    // Only the final DISCONNECTED state counts as alone; while DISCONNECTING the slots are still
    // counted. With ids {7, 0, 9, 0} the answer is 2, and with a server node whose slots are all
    // empty it is 0, not 1.
    if (mLoginState == LOGIN_STATE_DISCONNECTED || !mHasServerNode) return 1;
    int32_t players = 0;
    for (const cClientInfo& peer : mPeers)
        if (peer.mPeerId != 0) ++players;
    return players;
}

const cP2PClient::cClientInfo* cP2PClient::GetPeer(int32_t slot) const {
    // Slots come from peers' bytes as well as the game: outside 0 to 3 there is no record.
    if (!mHasServerNode || slot < 0 || slot >= NUM_PEER_SLOTS || mPeers[slot].mPeerId == 0) return nullptr;
    return &mPeers[slot];
}

int32_t cP2PClient::GetPeerSlot(uint64_t peerId) const {
    // Id 0 marks an empty slot, so without this test a search for 0 would match the first free
    // slot and report it as a peer.
    if (!mHasServerNode || peerId == 0) return -1;
    for (int32_t slot = 0; slot < NUM_PEER_SLOTS; ++slot)
        if (mPeers[slot].mPeerId == peerId) return slot;
    return -1;
}

const cP2PClient::cClientInfo* cP2PClient::FindPeerById(uint64_t peerId) const {
    const int32_t slot = GetPeerSlot(peerId);
    return slot >= 0 ? &mPeers[slot] : nullptr;
}

cUser* GetActiveUser() { return cOnline::GetActiveUser(); }

// Only index 0 can name a user, and only while the user count is above 0. Any other index,
// negative ones included, gives null.
cUser* GetUser(int32_t index) { return index == 0 && index < GetUserCount() ? cOnline::GetActiveUser() : nullptr; }

// Reads the stored flag alone, with no look at the login state or at gMesh.
// IsSessionFullyConnected is the stricter question.
bool IsNetworkGameConnected() {
    const cP2PClient* client = ActiveClient();
    return client != nullptr && client->IsMeshConnectedFlag();
}

bool IsHostOrOffline() {
    const cP2PClient* client = ActiveClient();
    return client == nullptr || client->IsHost();
}

bool IsOnlineCoop() { return IsNetworkGameConnected() && IsUserCoop(GetActiveUser()); }

bool IsSessionFullyConnected() {
    const cP2PClient* client = ActiveClient();
    return client != nullptr && client->IsMeshConnected();
}

bool IsCoopClientWaitingForPeers() {
    // The first test already drops offline play and the host, so what remains is a joined co-op
    // client. It stops waiting once the more-than-one-player flag is set.
    if (IsHostOrOffline() || !IsOnlineCoop()) return false;
    const cP2PClient* client = ActiveClient();
    return client != nullptr && !client->HasSeenMoreThanOnePlayer();
}

void ClearCoopState() {
    if (cGame* game = cGame::Instance())
        if (cScene* scene = game->GetGameScene()) {
            // The scene keeps no co-op flag of its own: its player ownership follows the session.
            scene->RefreshPlayerOwnership();
        }
    cUser* user = GetActiveUser();
    if (user != nullptr) SetUserCoop(user, false);
    // From here IsHostOrOffline answers true for this client, so code that leaves decisions to the
    // host runs locally again.
    if (cP2PClient* client = ActiveClient()) client->SetHost(true);
}

bool IsActorLoadedByAllPlayers(const cGameActor* actor) {
    if (actor == nullptr) return false;
    const bool tracks = actor->TracksPlayerLoading();
    const cP2PClient* client = ActiveClient();
    // The server node test matters: without one GetPeer returns null for every slot, and the loop
    // would find nothing to object to and answer true. Such a session falls through to this
    // machine's own loaded flag instead. With slots 0 and 2 occupied and the actor loaded only for
    // 0, the loop returns false at slot 2; the empty slots 1 and 3 are skipped.
    if (tracks && client != nullptr && client->IsMeshConnectedFlag() && client->HasSeenMoreThanOnePlayer() &&
        client->HasServerNode()) {
        // Every machine that holds a slot of the session must have it.
        for (int32_t slot = 0; slot < cP2PClient::NUM_PEER_SLOTS; ++slot)
            if (client->GetPeer(slot) != nullptr && !actor->IsLoadedFor(slot)) return false;
        return true;
    }
    if (!tracks) return true;
    const cGame* game = cGame::Instance();
    const cScene* scene = game != nullptr ? game->GetGameScene() : nullptr;
    // With no game scene to name the local player's slot, slot 0 stands in for it.
    return actor->IsLoadedFor(scene != nullptr ? scene->GetLocalUserPlayer() : 0);
}

cP2PConnMesh* GetActiveMesh() { return ActiveClient() != nullptr ? gMesh : nullptr; }

void AttachActiveUser() {
    const cOnline* online = cOnline::Instance();
    if (online == nullptr) return;
    cUser* user = GetActiveUser();
    cP2PModule* module = online->GetP2PModule();
    cP2PClient* client = module != nullptr ? module->GetClient() : nullptr;
    // With no active user nothing is detached: the client keeps the user it had.
    if (user != nullptr && client != nullptr) client->AttachUser(user);
}

// Clears the user's pointer to this client, which would otherwise dangle.
cP2PClient::~cP2PClient() { AttachUser(nullptr); }

void cP2PClient::AttachUser(cUser* user) {
    // The old user is released only if it still points here. If another client has taken that user
    // over in the meantime, its newer link is left alone. Attaching the same user again skips the
    // release and just sets the link anew.
    if (mUser != nullptr && mUser != user && mUser->GetP2PClient() == this) mUser->SetP2PClient(nullptr);
    mUser = user;
    if (user != nullptr) user->SetP2PClient(this);
}

tOnlineUser GetActiveOnlineUser() {
    tOnlineUser answer;
    const cUser* user = GetActiveUser();
    // The default record means nobody is there: not signed in, no session, network id -1.
    if (user == nullptr) return answer;
    answer.mSignedIn = IsUserSignedIn(user);
    answer.mHasSession = UserHasSession(user);
    answer.mNetworkId = GetUserNetworkId(user);
    return answer;
}

// The client keeps only a pointer to the record, so its publisher must keep it alive for as long
// as it is set.
const cSessionSyncRecord* GetSessionSyncRecord() {
    const cP2PClient* client = ActiveClient();
    return client != nullptr ? client->GetSyncRecord() : nullptr;
}

int32_t GetSessionContextParity() {
    const cP2PClient* client = ActiveClient();
    // Online the value is 0 or 1, because SetContextParity keeps just the lowest bit: 6 becomes 0
    // and 7 becomes 1. An answer of 0 therefore does not by itself mean offline.
    return client != nullptr ? client->GetContextParity() : 0;
}

bool IsSessionClosing() {
    const cP2PClient* client = ActiveClient();
    return client != nullptr && client->IsQuitting();
}

bool IsSessionLoadingPreviousGame() {
    const cP2PClient* client = ActiveClient();
    return client != nullptr && client->IsLoadingPreviousGame();
}

bool IsNetworkSessionActive() {
    const cP2PClient* client = ActiveClient();
    // The flag can be set while no mesh is published, so the mesh pointer is tested as well.
    return client != nullptr && client->IsMeshConnectedFlag() && GetActiveMesh() != nullptr && client->IsReady() &&
           !client->IsQuitting();
}

tLocalUserRecord* GetLocalUserRecord(int32_t n) {
    return n >= 0 && n < NUM_LOCAL_USER_RECORDS ? &gLocalUserRecords[n] : nullptr;
}

void ResetLocalUserRecords() {
    // Overwrites the records in place, so pointers from GetLocalUserRecord stay valid but read
    // start values afterwards.
    for (tLocalUserRecord& record : gLocalUserRecords) record = tLocalUserRecord{};
}

namespace {
tSessionPlayerSource gSessionPlayerSource = nullptr;

int32_t GatherSessionPlayers(tSessionPlayer (&players)[MAX_SESSION_PLAYERS]) {
    if (gSessionPlayerSource == nullptr) return 0;
    const int32_t count = gSessionPlayerSource(players, MAX_SESSION_PLAYERS);
    // The source's count is clamped to 0 through 4, so the loops in the callers stay inside their
    // arrays even if it reports more than the capacity it was given.
    return count < 0 ? 0 : (count > MAX_SESSION_PLAYERS ? MAX_SESSION_PLAYERS : count);
}
}  // namespace

void SetSessionPlayerSource(tSessionPlayerSource source) { gSessionPlayerSource = source; }

bool ArePlayersWithinRange(const COORD3& point, float distance) {
    tSessionPlayer players[MAX_SESSION_PLAYERS];
    const int32_t count = GatherSessionPlayers(players);
    // Compares squared lengths, which needs no square root. The limit itself still counts as
    // within: at distance 3 an offset of (2, 2, 1) gives 9 against 9 and passes. With no players
    // the loop never runs and the answer is true.
    for (int32_t i = 0; i < count; ++i)
        if ((players[i].mPosition - point).LengthSquared() > distance * distance) return false;
    return true;
}

bool ArePlayersTogether(const COORD3& point) {
    if (!IsOnlineCoop()) return true;
    tSessionPlayer players[MAX_SESSION_PLAYERS];
    const int32_t count = GatherSessionPlayers(players);
    for (int32_t i = 0; i < count; ++i) {
        // A busy player fails the test wherever it stands, even right on the point.
        if (players[i].mBusy) return false;
        if ((players[i].mPosition - point).LengthSquared() > PLAYERS_TOGETHER_RANGE * PLAYERS_TOGETHER_RANGE)
            return false;
    }
    return true;
}

int32_t GetSessionHostUser() {
    const cP2PClient* client = ActiveClient();
    // Slot 0 is also a real player slot, so 0 alone does not tell offline from a session hosted by
    // the first player.
    return client != nullptr ? client->GetHostSlot() : 0;
}

// Can still be null while IsNetworkGameConnected is true, when the flag is set but no mesh has
// been published.
cP2PConnMesh* GetConnectedMesh() { return IsNetworkGameConnected() ? GetActiveMesh() : nullptr; }

cP2PClient* GetActiveSessionClient() { return ActiveClient(); }

namespace {
const char* DesyncGameTypeName(int32_t type) {
    switch (type) {
        case 0:
            return "GAME_TYPE_MINIGAME";
        case 1:
            return "GAME_TYPE_COOP";
        default:
            return "GAME_TYPE_UNKNOWN";
    }
}
}  // namespace

void DesyncAssert(bool condition, const char* message, const char* file, int32_t line) {
    if (condition) return;
    const char* text = message != nullptr ? message : "";
    const char* name = file != nullptr ? file : "";
    // Keeps only what follows the last separator of either kind, so "source/common\game.cpp"
    // becomes "game.cpp". The scan pointer is separate from the result, so moving name does not
    // disturb the loop.
    for (const char* at = name; *at != '\0'; ++at)
        if (*at == '/' || *at == '\\') name = at + 1;
    ++gDesyncReports;
    SafeStrCopy(gLastDesyncText, text, sizeof(gLastDesyncText));
    dbLog("-----------------------------\n");
    dbLog("*** DESYNC ***: %s\n > %s:%d\n", text, name, line);
    dbLog("-----------------------------\n");
    char where[256];
    std::snprintf(where, sizeof(where), "%s: %d", name, line);
    const cP2PClient* client = ActiveClient();
    char query[512];
    // Without a client the type passed is -1, which is reported as GAME_TYPE_UNKNOWN, as is a
    // client whose type is still GAME_TYPE_NONE. snprintf cuts a query that is too long for the
    // buffer.
    std::snprintf(query, sizeof(query), "where=%s&build=%s&type=%s", where, cTelemetry::GetChangeList(),
                  DesyncGameTypeName(client != nullptr ? client->GetGameType() : -1));
    cTelemetry::Report("DESYNC_ASSERT", query);
    const bool connected = IsNetworkGameConnected();
    // In a connected game the assert is raised only when online logging is configured; outside one
    // it is raised regardless. The report has already been logged and sent to telemetry by then.
    if (!connected || gConfig.online_enable_logging) dbAssert(false && "DESYNC ASSERT");
    // The client turns the event into a quit of the session.
    cOnline* online = cOnline::Instance();
    if (online != nullptr && GetActiveUser() != nullptr && online->GetEventBroadcaster() != nullptr) {
        cOnlineEvent shutdown(EVENT_TYPE_P2P_SHUTDOWN);
        shutdown.mWords[0] = 0;
        // Tells the listener which side reports: 1 for a host or an offline machine, 0 for a
        // joined client.
        shutdown.mWords[1] = IsHostOrOffline() ? 1 : 0;
        shutdown.mWords[2] = DESYNC_SHUTDOWN_REASON;
        online->GetEventBroadcaster()->SendEvent(shutdown);
    }
}

void NotifyPeerLost() {
    // The handler stays installed after the call, so a second notification reaches it again.
    if (gPeerLostHandler != nullptr) gPeerLostHandler(gPeerLostContext);
}

void SetPropStateReceiver(tPropStateReceiver receiver) { gPropStateReceiver = receiver; }

bool ReceivePropStateUnit(const uint8_t* unit, int32_t length, int32_t senderUser) {
    // Only null, empty and unclaimed units stop here. The contents go on unexamined, so the
    // receiver has to check them against length itself. The two receive paths below work the same
    // way.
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
    // A null handler uninstalls the current one. The context is stored as a bare pointer and must
    // stay valid until it is replaced.
    gPeerLostHandler = handler;
    gPeerLostContext = context;
}

int32_t GetSessionPlayerCount() {
    const cP2PClient* client = ActiveClient();
    // Uses the stricter IsMeshConnected, so a session whose local member is not yet usable still
    // counts as one machine.
    return client != nullptr && client->IsMeshConnected() ? client->GetNumPlayers() : 1;
}

int32_t GetDesyncReportCount() { return gDesyncReports; }

// Points at a static buffer: empty before the first report and overwritten by the next, so a
// caller that wants to keep the text must copy it.
const char* GetLastDesyncText() { return gLastDesyncText; }

void ReceiveNetworkEvent(const uint8_t* unit, int32_t length, int32_t senderUser) {
    tBroadcastMessage envelope;
    int32_t consumed = envelope.ReadFromWire(unit, length);
    // A negative result means no envelope could be read; otherwise it is the number of bytes the
    // envelope took.
    if (consumed < 0) return;
    int32_t type = envelope.GetType();
    const char* typeName = cBroadcastEvent::GetTypeName(static_cast<uint32_t>(type));
    // The declared length must match the remainder exactly. If the envelope took 12 bytes of a
    // 40-byte unit, it must declare 28; a shorter or longer claim is dropped, so the handlers
    // never get a length that runs past the unit.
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
    // The flags arrive as the sender set them. Clearing both makes this broadcast a purely local
    // one, so an event does not bounce back to the peers.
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
    // Logged before any check, so refused commands show up too, an out-of-range one as "invalid".
    dbLog("sent '%s %s'\n", "tFlow", GetFlowCommandName(command));
    if (command < 0 || command >= NUM_FLOW_COMMANDS) return command;
    tFlowCommandSlot& slot = mFlowCommands[command];
    // A second send leaves the first one's callback and context untouched. Command 3 answers 53
    // while it is pending.
    if (slot.mPending) return command + FLOW_COMMAND_PENDING_OFFSET;
    // The slot is filled before the send, so the command already counts as pending while
    // SendFlowMessage runs.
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
