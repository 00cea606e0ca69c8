// The online object's heap, creation, frame tick and release. The platform online service consumes no
// window message.
#include "source/common/online/online.h"

#include <cstdio>
#include <cstring>

#include "library/systemlib/common/debug.h"
#include "library/systemlib/common/memory.h"
#include "library/systemlib/common/memorynanny.h"
#include "platform/files/files.h"
#include "platform/online/service.h"
#include "platform/shell/shell.h"
#include "source/common/core/config.h"
#include "source/common/core/customtestmanager.h"
#include "source/common/core/game.h"
#include "source/common/core/telemetry.h"
#include "source/common/online/accountmanager.h"
#include "source/common/online/on_core/timermanager.h"
#include "source/common/online/on_events/eventbroadcaster.h"
#include "source/common/online/on_events/eventtracker.h"
#include "source/common/online/on_modules/netcfg.h"
#include "source/common/online/on_resources/reliablelayer.h"
#include "source/common/online/on_resources/socketmanager.h"
#include "source/common/online/onlinesession.h"
#include "source/common/online/p2p/connectiongameclient.h"
#include "source/common/online/p2p/linkmanager.h"
#include "source/common/online/p2p/managers.h"
#include "source/common/online/p2p/networkfilesystem.h"
#include "source/common/online/p2p/p2pbuffer.h"
#include "source/common/online/p2p/p2pmodule.h"
#include "source/common/online/p2p/topologymanager.h"

namespace {
cOnline* gOnline = nullptr;
cGenericUser gLocalUser;
uint8_t* gOnlineHeapBlock = nullptr;
int32_t gOnlineHeap = 0;
// The least the online heap had free at the end of any frame of the run.
uint32_t gOnlineLowestFree = 0xFFFFFFFFu;

void NoteOnlineHeapFree() {
    if (gOnlineHeap <= 0) return;
    const uint32_t free = cMemSystem::GetTotalFree(gOnlineHeap);
    if (free < gOnlineLowestFree) gOnlineLowestFree = free;
}

// The dump goes into the game's dump folder (the test interpreter's too), which lies in the game's own
// folder: the process start-up makes that the working folder.
void WriteOnlineDump(int32_t heap, const char* file) {
    shell::CreateFolder(CUSTOM_TEST_DUMP_FOLDER);
    char path[128];
    std::snprintf(path, sizeof(path), "%s/%s", CUSTOM_TEST_DUMP_FOLDER, file);
    cMemSystem::WriteMem(heap, path);
    dbLog("Online: heap dump %s written\n", path);
}
// The members' creation and release are logged by name, so that their order can be read.
void NoteMember(const char* what, const char* name, const void* member) {
    if (member != nullptr) dbLog("cOnline: %s %s\n", what, name);
}
}  // namespace

cUser* cOnline::GetActiveUser() { return &gLocalUser; }

cP2PClient* GetUserP2PClient(const cUser* user) { return user != nullptr ? user->GetP2PClient() : nullptr; }
void SetUserP2PClient(cUser* user, cP2PClient* client) {
    if (user != nullptr) user->SetP2PClient(client);
}
bool IsUserCoop(const cUser* user) { return user != nullptr && user->IsCOOP(); }
void SetUserCoop(cUser* user, bool coop) {
    if (user != nullptr) user->SetCOOP(coop);
}
int32_t GetUserCount() { return 1; }

namespace {
bool gLocalUserSignedIn = false;
bool gLocalUserHasSession = false;
int32_t gLocalUserNetworkId = -1;
}  // namespace

bool IsUserSignedIn(const cUser* user) { return user == &gLocalUser && gLocalUserSignedIn; }
bool UserHasSession(const cUser* user) { return user == &gLocalUser && gLocalUserHasSession; }
int32_t GetUserNetworkId(const cUser* user) { return user == &gLocalUser ? gLocalUserNetworkId : -1; }
void SetUserSession(cUser* user, bool signedIn, bool hasSession, int32_t networkId) {
    if (user != &gLocalUser) return;
    gLocalUserSignedIn = signedIn;
    gLocalUserHasSession = hasSession;
    gLocalUserNetworkId = networkId;
}

cOnline* cOnline::Instance() { return gOnline; }

cOnline::cOnline() : mLogFile(CUSTOM_TEST_DUMP_FOLDER), mSecondLogFile(CUSTOM_TEST_DUMP_FOLDER) {}

cOnline::~cOnline() { Shutdown(); }

bool cOnline::Init(const tOnlineSettings& settings) {
    mSettings = settings;
    const int32_t heap = mSettings.mHeap;
    mStatsOverlay = new (MAP_NETWORK, heap, MEM_PERM) cOnlineStatsOverlay(files::GetSystemTimeAsFileTime());
    NoteMember("made", "statistics overlay", mStatsOverlay);
    // In this order: broadcaster, sockets, timers, traffic and data buffers, the endpoint pool, the
    // connections, the network configuration, the event tracker, then the session's modules.
    mEventBroadcaster = new (MAP_NETWORK, heap, MEM_PERM) cEventBroadcaster;
    NoteMember("made", "event broadcaster", mEventBroadcaster);
    mSocketManager = new (MAP_NETWORK, heap, MEM_PERM)
        cSocketManager(heap, mSettings.mSocketCapacity, cSocketManager::ID_BASE, this);
    NoteMember("made", "socket manager", mSocketManager);
    mTimerManager = new (MAP_NETWORK, heap, MEM_PERM)
        cTimerManager(heap, mSettings.mTimerCapacity, cTimerManager::ID_BASE, mEventBroadcaster);
    NoteMember("made", "timer manager", mTimerManager);
    if (mEventBroadcaster != nullptr && mTimerManager != nullptr) mEventBroadcaster->SetTimerManager(mTimerManager);
    // The managers of the traffic objects and data buffers, ids from 500 and 600.
    mTrafficManager = new (MAP_NETWORK, heap, MEM_PERM)
        cTrafficManager(heap, ONLINE_TRAFFIC_CAPACITY, cTrafficManager::ID_BASE, this);
    NoteMember("made", "traffic manager", mTrafficManager);
    mDataBufferManager = new (MAP_NETWORK, heap, MEM_PERM)
        cDataBufferManager(heap, ONLINE_DATA_BUFFER_CAPACITY, cDataBufferManager::ID_BASE, this);
    NoteMember("made", "data buffer manager", mDataBufferManager);
    // The four endpoints every reliable layer of the session borrows, allocated once.
    mEndPointPool = new (MAP_NETWORK, heap, MEM_PERM) cEndPointPool;
    NoteMember("made", "endpoint pool", mEndPointPool);
    bool pooled = false;
    if (mEndPointPool != nullptr && mTimerManager != nullptr) {
        cEndPoint2::tAllocInfo alloc;
        alloc.mHeap = heap;
        alloc.mTimerManager = mTimerManager;
        alloc.mEventBroadcaster = mEventBroadcaster;
        pooled = mEndPointPool->AllocateAll(alloc);
    }
    // The connections, ids from 400.
    mConnectionManager = new (MAP_NETWORK, heap, MEM_PERM)
        cConnectionManagerPC(mSocketManager, mEventBroadcaster, mTrafficManager, mDataBufferManager, mEndPointPool,
                             heap, cConnectionManager::ID_BASE, ONLINE_CONNECTION_CAPACITY, this);
    NoteMember("made", "connection manager", mConnectionManager);
    CreateNetCfg();
    mAccountManager = new (MAP_NETWORK, heap, MEM_PERM) cAccountManager;
    NoteMember("made", "account manager", mAccountManager);
    // The tracker keeps the online events the game takes later; it hears them from the broadcaster.
    mEventTracker = new (MAP_NETWORK, heap, MEM_PERM) cEventTracker(heap);
    NoteMember("made", "event tracker", mEventTracker);
    if (mEventTracker != nullptr && mEventBroadcaster != nullptr)
        mEventTrackerSlot = mEventBroadcaster->AddListener(mEventTracker);
    cEventTracker::SetCurrent(mEventTracker);
    // The online log's lines reach the game's log through the console sink, unless a console target is
    // there already.
    cOnlineLog& log = cOnlineLog::Get();
    if (log.GetTarget(0) == nullptr) {
        cConsoleSink::Get().Enable();
        mAttachedConsole = log.AttachTarget(&cConsoleSink::Get(), 0);
    }
    for (int32_t place = 1; place < cOnlineLog::NUM_TARGETS && mTextLogPlace < 0; ++place)
        if (log.AttachTarget(&mTextLog, place)) mTextLogPlace = place;
    mTopologyManager = new (MAP_NETWORK, heap, MEM_PERM) cTopologyManager;
    NoteMember("made", "topology manager", mTopologyManager);
    if (mTopologyManager != nullptr && !gConfig.online_enable_quick_test) mTopologyManager->Start();
    // The session's send store: zombies 300, events 160, actors 14, props 300, file segments 200, voice 50.
    mLinkManager = new (MAP_NETWORK, heap, MEM_PERM) cLinkManager;
    NoteMember("made", "link manager", mLinkManager);
    mNetworkFileSystem = new (MAP_NETWORK, heap, MEM_PERM) cNetworkFileSystem;
    NoteMember("made", "network file system", mNetworkFileSystem);
    cP2PBuffer::tInit buffer;
    buffer.mHeap = heap;
    buffer.mZombieCapacity = 300;
    buffer.mEventCapacity = 160;
    buffer.mPlayerCapacity = 14;
    buffer.mPropCapacity = 300;
    buffer.mNFSCapacity = 200;
    buffer.mLinkManager = mLinkManager;
    buffer.mNetworkFileSystem = mNetworkFileSystem;
    buffer.mVoiceCapacity = 50;
    if (mLinkManager != nullptr && mNetworkFileSystem != nullptr)
        mP2PBuffer = new (MAP_NETWORK, heap, MEM_PERM) cP2PBuffer(buffer);
    NoteMember("made", "P2P buffer", mP2PBuffer);
    if (mP2PBuffer != nullptr && mP2PBuffer->GetState() == cP2PBuffer::STATE_INACTIVE)
        dbLog("cOnline: the P2P buffer's stores cannot be had on the online heap\n");
    mP2PModule = new (MAP_NETWORK, heap, MEM_PERM) cP2PModule;
    NoteMember("made", "session module", mP2PModule);
    if (mP2PModule != nullptr) mP2PModule->Start();
    const bool made = mEventBroadcaster != nullptr && mTimerManager != nullptr && mSocketManager != nullptr &&
                      mEventTracker != nullptr && mConnectionManager != nullptr && mP2PBuffer != nullptr;
    if (!made)
        dbLog(
            "cOnline: the event broadcaster, the timer or the socket manager or the event tracker cannot be made on "
            "the online heap\n");
    if (!pooled) dbLog("cOnline: the endpoint pool cannot be made on the online heap\n");
    return made && pooled;
}

// The configuration over the system's sockets, with its lookup thread when the settings ask for it.
void cOnline::CreateNetCfg() {
    cNetCfg::tCreateInfo info;
    info.mHeap = mSettings.mHeap;
    info.mEventBroadcaster = mEventBroadcaster;
    info.mTimerManager = mTimerManager;
    info.mFlags = mSettings.mNetCfgFlags;
    mNetCfg = new (MAP_NETWORK, mSettings.mHeap, MEM_PERM) cWinsockNetCfg(info);
    NoteMember("made", "network configuration", mNetCfg);
    uint32_t own = 0;
    if (mNetCfg == nullptr || !mNetCfg->QueryLocalAddress(&own)) {
        dbLog("cOnline: the network configuration cannot be made or knows no own address\n");
        return;
    }
    dbLog("cOnline: network configuration started, own address %u.%u.%u.%u%s\n", own >> 24, (own >> 16) & 0xFF,
          (own >> 8) & 0xFF, own & 0xFF, mNetCfg->HasLookupThread() ? ", host names looked up on DnsLookupThread" : "");
}

tOnlineSettings MakeOnlineSettings(int32_t heap) {
    if (gConfig.online_voip_send_buffer_ms == 0) gConfig.online_voip_send_buffer_ms = ONLINE_VOIP_SEND_BUFFER_MS;
    tOnlineSettings settings;
    settings.mHeap = heap;
    settings.mTimerCapacity = ONLINE_TIMER_CAPACITY;
    settings.mSocketCapacity = ONLINE_SOCKET_CAPACITY;
    settings.mNetCfgFlags = cNetCfg::FLAG_LOOKUP_THREAD;
    settings.mNormalHeartbeat = ONLINE_NORMAL_HEARTBEAT_MS;
    if (gConfig.online_normal_heart_beat > 0.0f) settings.mNormalHeartbeat = gConfig.online_normal_heart_beat * 1000.0f;
    settings.mExtendedHeartbeat = ONLINE_EXTENDED_HEARTBEAT_MS;
    if (gConfig.online_extended_heart_beat > 0.0f)
        settings.mExtendedHeartbeat = gConfig.online_extended_heart_beat * 1000.0f;
    if (gConfig.online_disable_heartbeat) {
        settings.mNormalHeartbeat = ONLINE_HEARTBEAT_DISABLED;
        settings.mExtendedHeartbeat = ONLINE_HEARTBEAT_DISABLED;
    }
    if (gConfig.online_enable_net_sim) {
        settings.mNetSimLossType = gConfig.online_net_sim_lost_type;
        settings.mNetSimLatency = static_cast<float>(gConfig.online_net_sim_latency);
        settings.mNetSimLossRate = static_cast<float>(gConfig.online_net_sim_lost_rate) * 0.01f;
        settings.mNetSimConsecutiveLosses =
            gConfig.online_net_sim_consecutive_lost > 1 ? gConfig.online_net_sim_consecutive_lost : 1;
    }
    return settings;
}

tUserProfile MakeLocalProfile(uint32_t address, int32_t userIndex) {
    const uint32_t a1 = (address >> 16) & 0xFF;
    const uint32_t a2 = (address >> 8) & 0xFF;
    const uint32_t a3 = address & 0xFF;
    const uint32_t word = ((((static_cast<uint32_t>(userIndex) << 4) | a1) << 8 | a2) << 8) | a3;
    tUserProfile profile;
    profile.mId = static_cast<uint64_t>(static_cast<int64_t>(static_cast<int32_t>(word)));
    std::snprintf(profile.mName, sizeof(profile.mName), "a%u%u_%d", a2, a3, userIndex);
    return profile;
}

bool cOnline::CreateUsers() {
    // No voice object is made until voice chat is built.
    const bool ok = false;
    tUserModules modules;
    modules.mEventBroadcaster = mEventBroadcaster;
    modules.mTimerManager = mTimerManager;
    const int32_t users = mAccountManager != nullptr ? mAccountManager->GetUserCount() : 0;
    for (int32_t index = 0; index < users; ++index) {
        cUser& user = gLocalUser;
        user.SetModules(modules);
        const bool local = (gConfig.online_is_enable_systemlink && user.IsSignedIn(true)) || gConfig.is_testing_p2p;
        uint32_t address = 0;
        if (!user.IsSignedInOnline() && local && mNetCfg != nullptr && mNetCfg->QueryLocalAddress(&address)) {
            user.SetProfile(MakeLocalProfile(address, index));
            dbLog("cOnline: user %d plays as %s\n", index, user.GetProfile().mName);
        }
    }
    // The session module's client plays for the active user.
    AttachActiveUser();
    return ok;
}

void cOnline::Shutdown() {
    // The connections go first: their layers give the endpoints back to the pool, and their traffic
    // forgets the P2P buffer.
    mSessionConnection = nullptr;
    // The session module and the topology manager hold nothing yet: they go first, as they will.
    if (mP2PModule != nullptr) mP2PModule->Stop();
    NoteMember("released", "session module", mP2PModule);
    delete mP2PModule;
    mP2PModule = nullptr;
    if (mTopologyManager != nullptr) mTopologyManager->Stop();
    NoteMember("released", "topology manager", mTopologyManager);
    delete mTopologyManager;
    mTopologyManager = nullptr;
    NoteMember("released", "connection manager", mConnectionManager);
    delete mConnectionManager;
    mConnectionManager = nullptr;
    NoteMember("released", "traffic manager", mTrafficManager);
    delete mTrafficManager;
    mTrafficManager = nullptr;
    NoteMember("released", "data buffer manager", mDataBufferManager);
    delete mDataBufferManager;
    mDataBufferManager = nullptr;
    NoteMember("released", "P2P buffer", mP2PBuffer);
    delete mP2PBuffer;
    mP2PBuffer = nullptr;
    NoteMember("released", "network file system", mNetworkFileSystem);
    delete mNetworkFileSystem;
    mNetworkFileSystem = nullptr;
    NoteMember("released", "link manager", mLinkManager);
    delete mLinkManager;
    mLinkManager = nullptr;
    // The endpoints give their timers back while the timer manager is there.
    NoteMember("released", "endpoint pool", mEndPointPool);
    delete mEndPointPool;
    mEndPointPool = nullptr;
    if (mEventBroadcaster != nullptr && mEventTrackerSlot != -1) mEventBroadcaster->RemoveListener(mEventTrackerSlot);
    mEventTrackerSlot = -1;
    NoteMember("released", "event tracker", mEventTracker);
    delete mEventTracker;
    mEventTracker = nullptr;
    // The lookup thread is joined before the broadcaster it listens on goes.
    NoteMember("released", "network configuration", mNetCfg);
    delete mNetCfg;
    mNetCfg = nullptr;
    // The sockets close before the managers they were made beside.
    NoteMember("released", "socket manager", mSocketManager);
    delete mSocketManager;
    mSocketManager = nullptr;
    // The broadcaster gives its timer back before the manager that deletes it goes.
    NoteMember("released", "event broadcaster", mEventBroadcaster);
    delete mEventBroadcaster;
    mEventBroadcaster = nullptr;
    NoteMember("released", "timer manager", mTimerManager);
    delete mTimerManager;
    mTimerManager = nullptr;
    if (mTextLogPlace >= 0) cOnlineLog::Get().DetachTarget(mTextLogPlace);
    mTextLogPlace = -1;
    // The account manager goes with the object, after the members that may ask it for users.
    NoteMember("released", "account manager", mAccountManager);
    delete mAccountManager;
    mAccountManager = nullptr;
    NoteMember("released", "statistics overlay", mStatsOverlay);
    delete mStatsOverlay;
    mStatsOverlay = nullptr;
    mLogFile.Close();
    mSecondLogFile.Close();
    if (mAttachedConsole) {
        cOnlineLog::Get().DetachTarget(0);
        cConsoleSink::Get().Disable();
        mAttachedConsole = false;
    }
}

void cOnline::Update(float seconds) {
    mQuit.Update();
    UpdateModules(seconds);
    // The account manager will drive every user's frame; until then the one local user's runs here.
    gLocalUser.Update(seconds);
    NoteOnlineHeapFree();
}

void cOnline::UpdateModules(float seconds) {
    if (mNetCfg != nullptr) mNetCfg->Update();
    if (mTimerManager != nullptr) mTimerManager->Update();
    if (mSocketManager != nullptr) mSocketManager->Update(seconds);
    if (mConnectionManager != nullptr) mConnectionManager->Update(seconds);
    if (mTrafficManager != nullptr) mTrafficManager->Update();
    if (mDataBufferManager != nullptr) mDataBufferManager->Update();
    // What the session's connection did not send this frame is stale by the next one.
    const cP2PClient* client = GetActiveSessionClient();
    if (mSessionConnection != nullptr && client != nullptr && client->IsMeshConnectedFlag() &&
        cP2PConnMesh::Instance() != nullptr)
        mSessionConnection->ResetUnreliableSendData();
    if (mEventTracker != nullptr) {
        // The test interpreter can switch the tracker off and on again.
        mEventTracker->SetFilterMask(GetCustomTestManager().GetEventTrackerMask());
        mEventTracker->Update();
    }
    cOnlineLog::Get().Tick(seconds);
}

void cOnline::RenderDebug() {
    if (cGame::Instance() != nullptr && gConfig.RenderOnlineStats && mStatsOverlay != nullptr) mStatsOverlay->Render();
}

cP2PGameplayTraffic2* cOnline::GetGameplayTraffic() const {
    return mSessionConnection != nullptr ? mSessionConnection->GetGameplayTraffic() : nullptr;
}

bool SessionHasEventRoom(int32_t units) {
    const cOnline* online = cOnline::Instance();
    const cP2PGameplayTraffic2* traffic = online != nullptr ? online->GetGameplayTraffic() : nullptr;
    if (!IsNetworkGameConnected() || traffic == nullptr) return true;
    return traffic->HasEventRoom(units);
}

int32_t cOnline::AddEventListener(cEventListener* listener) {
    return mEventBroadcaster != nullptr ? mEventBroadcaster->AddListener(listener) : -1;
}

void cOnline::RemoveEventListener(int32_t& slot) {
    if (slot == -1) return;
    if (mEventBroadcaster != nullptr) {
        mEventBroadcaster->RemoveListener(slot);
    } else {
        slot = -1;
    }
}

void cOnline::ExpectEvent(int32_t type, float milliseconds) {
    if (mEventBroadcaster != nullptr) mEventBroadcaster->ExpectEvent(type, milliseconds);
}

void cOnline::CancelExpectedEvent() {
    if (mEventBroadcaster != nullptr) mEventBroadcaster->CancelExpectedEvent();
}

// ---- Creation and release ----

void CreateOnline(uint32_t heapSize) {
    if (gOnline != nullptr) return;
    if (gOnlineHeap <= 0) {
        gOnlineHeapBlock = new (MAP_NETWORK, 0, MEM_PERM, 16) uint8_t[heapSize];
        if (gOnlineHeapBlock == nullptr) {
            dbLog("CreateOnline: the online heap of %u bytes cannot be had\n", heapSize);
            return;
        }
        std::memset(gOnlineHeapBlock, 0, heapSize);
        gOnlineHeap = cMemSystem::RegisterHeap(gOnlineHeapBlock, heapSize, "Online heap", 0);
        // Heap 0 is the table's answer when it is full: the online side would then spill into the primary heap.
        if (gOnlineHeap <= 0) {
            dbLog("CreateOnline: the online heap cannot be registered\n");
            delete[] gOnlineHeapBlock;
            gOnlineHeapBlock = nullptr;
            gOnlineHeap = 0;
            return;
        }
        if (gConfig.do_online_mem_dumps_on_create_destroy) WriteOnlineDump(gOnlineHeap, ONLINE_BASELINE_DUMP);
        cMemoryNanny::SetHeapUnchecked(gOnlineHeap, true);
    }
    gOnline = new (MAP_NETWORK, gOnlineHeap, MEM_PERM) cOnline;
    if (gOnline == nullptr) dbLog("CreateOnline: the online object cannot be made on the online heap\n");
}

void InitOnline() {
    if (gOnline == nullptr) return;
    gOnline->Init(MakeOnlineSettings(gOnlineHeap));
    gOnline->CreateUsers();
    NoteOnlineHeapFree();
    gLocalUser.Start();
    // Off this machine the online service's peers are neither found nor checked: only by choice.
    online::SetLocalNetworkAllowed(gConfig.online_allow_local_network);
    if (gConfig.online_allow_local_network)
        dbLog("Online: the local network is allowed; its datagrams and addresses are not authenticated\n");
    if (cTelemetry::Instance() == nullptr) cTelemetry::Create();
    cTelemetry::Start();
}

void DestroyOnline() {
    cTelemetry::Destroy();
    // The user's modules live on the online heap and listen on the online object's broadcaster.
    gLocalUser.Release();
    delete gOnline;
    gOnline = nullptr;
    if (gOnlineHeap <= 0) return;
    // Whether the heap's figure still holds: the least it had free over the run.
    dbLog("Online: the online heap's lowest free size was %u bytes\n", gOnlineLowestFree);
    gOnlineLowestFree = 0xFFFFFFFFu;
    if (gConfig.do_online_mem_dumps_on_create_destroy) WriteOnlineDump(gOnlineHeap, ONLINE_AFTERWARDS_DUMP);
    cMemSystem::UnregisterHeap(gOnlineHeap);
    gOnlineHeap = 0;
    delete[] gOnlineHeapBlock;
    gOnlineHeapBlock = nullptr;
}

int32_t GetOnlineHeap() { return gOnlineHeap; }

int32_t PreTranslateOnlineMessage(const window::tMessage*) { return 0; }
