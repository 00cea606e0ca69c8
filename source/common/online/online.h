// The online object: the one holder of the online side, on a heap of its own ("Online heap"), made at
// start-up, ticked once a frame and released at shutdown; and the platform online service's hook into
// the window messages.
#pragma once

#include <cstdint>

#include "platform/window/window.h"
#include "source/common/online/on_core/onlinelog.h"
#include "source/common/online/onlinequit.h"
#include "source/common/online/textlog.h"
#include "source/common/online/user.h"

class cAccountManager;
class cConnectionGameClient;
class cConnectionManager;
class cDataBufferManager;
class cEndPointPool;
class cEventBroadcaster;
class cLinkManager;
class cNetworkFileSystem;
class cP2PBuffer;
class cP2PModule;
class cTopologyManager;
class cP2PGameplayTraffic2;
class cTrafficManager;
class cEventTracker;
class cNetCfg;
class cEventListener;
class cSocketManager;
class cTimerManager;

class cP2PClient;
// The user's session client and its co-op flag, as the network user keeps them; nothing for no user.
cP2PClient* GetUserP2PClient(const cUser* user);
void SetUserP2PClient(cUser* user, cP2PClient* client);
bool IsUserCoop(const cUser* user);
void SetUserCoop(cUser* user, bool coop);
// The user's sign-in and platform session as the platform user will keep them: whether it is signed
// in, whether a session object exists for it, and the network id that object gives it. Until the
// platform's sign-in is built nobody is signed in and no session exists.
bool IsUserSignedIn(const cUser* user);
bool UserHasSession(const cUser* user);
int32_t GetUserNetworkId(const cUser* user);
void SetUserSession(cUser* user, bool signedIn, bool hasSession, int32_t networkId);
// The number of local users (one until the platform's user list is built).
int32_t GetUserCount();

// The timer table of the online side; the online heap's size is among the level memory sizes.
constexpr int32_t ONLINE_TIMER_CAPACITY = 100;
constexpr int32_t ONLINE_SOCKET_CAPACITY = 20;
constexpr int32_t ONLINE_CONNECTION_CAPACITY = 8;
constexpr int32_t ONLINE_TRAFFIC_CAPACITY = 8;
constexpr int32_t ONLINE_DATA_BUFFER_CAPACITY = 16;
// The heap dumps, written in the game's dump folder while "do_online_mem_dumps_on_create_destroy" is on.
constexpr const char* ONLINE_BASELINE_DUMP = "online-mem-baseline.csv";
constexpr const char* ONLINE_AFTERWARDS_DUMP = "online-mem-afterwards.csv";

// What the start-up gives the online object.
struct tOnlineSettings {
    int32_t mHeap = 0;  // every allocation of the online side comes from it
    int32_t mTimerCapacity = 0;
    int32_t mSocketCapacity = 0;
    // The network configuration's creation flags (its lookup thread, secured peer addresses).
    uint32_t mNetCfgFlags = 0;
    // The reliable layer's heartbeats in milliseconds.
    float mNormalHeartbeat = 15000.0f;
    float mExtendedHeartbeat = 90000.0f;
    // The network simulator: loss type, latency, loss rate (0 to 1), consecutive losses; all zero while
    // the simulator is off.
    int32_t mNetSimLossType = 0;
    float mNetSimLatency = 0.0f;
    float mNetSimLossRate = 0.0f;
    int32_t mNetSimConsecutiveLosses = 0;
};

// A heartbeat that never comes due, for "online_disable_heartbeat".
constexpr float ONLINE_HEARTBEAT_DISABLED = 3.3e33f;
constexpr float ONLINE_NORMAL_HEARTBEAT_MS = 4700.0f;
constexpr float ONLINE_EXTENDED_HEARTBEAT_MS = 15000.0f;
constexpr int32_t ONLINE_VOIP_SEND_BUFFER_MS = 100;
// The start-up's record on that heap, from the configuration; sets "online_voip_send_buffer_ms" to 100
// when it is 0.
tOnlineSettings MakeOnlineSettings(int32_t heap);
// The local identity of a user that the online service does not know (system link, or the loopback
// test of two copies): its id from the local address bytes a1, a2, a3 and the user index, its name
// "a<a2><a3>_<index>".
tUserProfile MakeLocalProfile(uint32_t address, int32_t userIndex);

// The on-screen statistics overlay's stand-in until the traffic statistics display is built: it keeps the
// system time it was made at and draws nothing yet, only counting the frames it was asked to draw.
class cOnlineStatsOverlay {
public:
    explicit cOnlineStatsOverlay(uint64_t madeAt) : mMadeAt(madeAt) {}
    void Render() { ++mRenders; }
    int32_t GetRenderCount() const { return mRenders; }

private:
    [[maybe_unused]] uint64_t mMadeAt;
    int32_t mRenders = 0;
};

class cOnline {
public:
    static cOnline* Instance();
    // The active local user. The platform's sign-in is not built (online sessions): until it is, the
    // one local user is the active one.
    static cUser* GetActiveUser();

    cOnline();
    virtual ~cOnline();
    cOnline(const cOnline&) = delete;
    cOnline& operator=(const cOnline&) = delete;

    // Makes the broadcaster, the timer manager (handed to the broadcaster), the socket manager, the
    // endpoint pool of the reliable layers, the event tracker, the traffic, data buffer and connection
    // managers, and the session's P2P buffer with its link manager and file system, on the settings'
    // heap; false when one cannot be made.
    virtual bool Init(const tOnlineSettings& settings);
    // Releases what Init made, in the reverse order.
    virtual void Shutdown();
    // Makes the network configuration over the system's sockets and logs its own address.
    void CreateNetCfg();
    // Gives every local user its modules, and a local identity where the online service knows none
    // but system link or the loopback test lets it play; false while no voice object is made.
    virtual bool CreateUsers();
    // The per-frame tick, with the frame's step in seconds.
    virtual void Update(float seconds);
    virtual void UpdateModules(float seconds);
    // Draws the statistics overlay while the game runs and "RenderOnlineStats" is on.
    virtual void RenderDebug();

    cTimerManager* GetTimerManager() const { return mTimerManager; }
    cSocketManager* GetSocketManager() const { return mSocketManager; }
    cEventBroadcaster* GetEventBroadcaster() const { return mEventBroadcaster; }
    cNetCfg* GetNetCfg() const { return mNetCfg; }
    cEndPointPool* GetEndPointPool() const { return mEndPointPool; }
    cEventTracker* GetEventTracker() const { return mEventTracker; }
    cConnectionManager* GetConnectionManager() const { return mConnectionManager; }
    cP2PBuffer* GetP2PBuffer() const { return mP2PBuffer; }
    cLinkManager* GetLinkManager() const { return mLinkManager; }
    cNetworkFileSystem* GetNetworkFileSystem() const { return mNetworkFileSystem; }
    // The connection of the joined session: its unsent unreliable data is dropped at the end of each
    // frame, and its traffic answers the room for events. None outside a session.
    void SetSessionConnection(cConnectionGameClient* connection) { mSessionConnection = connection; }
    cConnectionGameClient* GetSessionConnection() const { return mSessionConnection; }
    cP2PGameplayTraffic2* GetGameplayTraffic() const;
    // The logout and quit machine; its cached request is taken up first in each frame.
    cOnlineQuit& GetQuit() { return mQuit; }
    cOnlineStatsOverlay* GetStatsOverlay() const { return mStatsOverlay; }
    cAccountManager* GetAccountManager() const { return mAccountManager; }
    cTopologyManager* GetTopologyManager() const { return mTopologyManager; }
    cP2PModule* GetP2PModule() const { return mP2PModule; }
    // The on-screen online log, a target of the online log from Init to Shutdown.
    cTextLog& GetTextLog() { return mTextLog; }
    // The listener's slot in the broadcaster; -1 when the table is full or there is no broadcaster.
    int32_t AddEventListener(cEventListener* listener);
    // Frees the slot unless it is -1, and sets it to -1.
    void RemoveEventListener(int32_t& slot);
    // The time-out is in milliseconds: it becomes the duration of the broadcaster's own timer.
    void ExpectEvent(int32_t type, float milliseconds);
    void CancelExpectedEvent();
    // Marks that a connection has started; true the first time in the run.
    bool NoteConnectionStarted() {
        const bool first = !mConnectionStarted;
        mConnectionStarted = true;
        return first;
    }

private:
    tOnlineSettings mSettings;
    cOnlineQuit mQuit;
    bool mConnectionStarted = false;
    cEventBroadcaster* mEventBroadcaster = nullptr;
    cTimerManager* mTimerManager = nullptr;
    cSocketManager* mSocketManager = nullptr;
    cEndPointPool* mEndPointPool = nullptr;
    cEventTracker* mEventTracker = nullptr;
    cNetCfg* mNetCfg = nullptr;
    cTrafficManager* mTrafficManager = nullptr;
    cDataBufferManager* mDataBufferManager = nullptr;
    cConnectionManager* mConnectionManager = nullptr;
    cLinkManager* mLinkManager = nullptr;
    cNetworkFileSystem* mNetworkFileSystem = nullptr;
    cP2PBuffer* mP2PBuffer = nullptr;
    cConnectionGameClient* mSessionConnection = nullptr;
    cOnlineStatsOverlay* mStatsOverlay = nullptr;
    cAccountManager* mAccountManager = nullptr;
    cTopologyManager* mTopologyManager = nullptr;
    cP2PModule* mP2PModule = nullptr;
    int32_t mEventTrackerSlot = -1;
    cTextLog::tEntry mTextLogEntries[cTextLog::MAX_LINES];
    cTextLog mTextLog{mTextLogEntries, cTextLog::MAX_LINES};
    // The log's place the on-screen log took; -1 when it has none.
    int32_t mTextLogPlace = -1;
    // The console sink was attached by this object, which takes it off again.
    bool mAttachedConsole = false;
    cLogFileTarget mLogFile;
    cLogFileTarget mSecondLogFile;
};

// Makes the online heap of that many bytes from the primary heap and the online object on it; nothing
// when the object exists. Without the heap or the object there is no instance.
void CreateOnline(uint32_t heapSize);
// Starts the online object (nothing without one), then telemetry.
void InitOnline();
// Takes telemetry, the online object and its heap down; nothing is left to release afterwards.
void DestroyOnline();
// The online heap's index; 0 when there is none.
int32_t GetOnlineHeap();

// Whether the session's gameplay traffic can take that many more units of events this frame: true
// outside a connected session, where nothing is sent.
bool SessionHasEventRoom(int32_t units);

// Non-zero when the online service consumed the message.
int32_t PreTranslateOnlineMessage(const window::tMessage* message);
