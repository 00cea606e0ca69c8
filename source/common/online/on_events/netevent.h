// The online event record: a typed event of the online side, delivered by the event broadcaster to the
// listeners whose mask shares a bit with the event's type. Types 0 to 35 are the external family below;
// the network layer's own events follow from 36.
#pragma once

#include <cstdint>

// The filter bits a listener's mask is made of.
enum eNetEventFilter : uint32_t {
    EVENT_FILTER_EXTERNAL = 0x001,
    EVENT_FILTER_SERVER = 0x002,
    EVENT_FILTER_RESOURCE = 0x004,
    EVENT_FILTER_SOCKET = 0x010,
    EVENT_FILTER_TIMER = 0x020,
    EVENT_FILTER_NETCONFIG = 0x040,
    EVENT_FILTER_NPUTIL = 0x080,
    EVENT_FILTER_NETUTIL = 0x100,
    EVENT_FILTER_SYSUTIL = 0x200,
    // The online events of the network layer's own family (types 36 on).
    EVENT_FILTER_ONLINE_EXTERNAL = 0x1000,
    EVENT_FILTER_CONNECTION = 0x2000,
};

// type name, filter, mask, description. Socket and timer events are resource events too.
// clang-format off
#define GM_NET_EVENT_TYPES(X) \
    X(EVENT_TYPE_LOGIN_STATUS_CHANGE,            EVENT_FILTER_EXTERNAL,  0x001, "LoginStatus") \
    X(EVENT_TYPE_MATCHMAKER_RESULT,              EVENT_FILTER_EXTERNAL,  0x001, "MMResult") \
    X(EVENT_TYPE_LEADERBOARD_RESULT,             EVENT_FILTER_EXTERNAL,  0x001, "LeaderboardResult") \
    X(EVENT_TYPE_STATS,                          EVENT_FILTER_EXTERNAL,  0x001, "Stats") \
    X(EVENT_TYPE_GAME_CONNECTION_ESTABLISHED,    EVENT_FILTER_EXTERNAL,  0x001, "GameConnectionEstablished") \
    X(EVENT_TYPE_CROSS_GAME_INVITE_START,        EVENT_FILTER_EXTERNAL,  0x001, "starts cross game invite") \
    X(EVENT_TYPE_CROSS_GAME_INVITE_PARTIAL_DONE, EVENT_FILTER_EXTERNAL,  0x001, "cross game invite partially done") \
    X(EVENT_TYPE_CROSS_GAME_INVITE_DONE,         EVENT_FILTER_EXTERNAL,  0x001, "cross game invite done") \
    X(EVENT_TYPE_CROSS_GAME_INVITE_FAILED,       EVENT_FILTER_EXTERNAL,  0x001, "cross game invite failed") \
    X(EVENT_TYPE_SERVER_DOWN,                    EVENT_FILTER_EXTERNAL,  0x001, "Server went down") \
    X(EVENT_TYPE_FRIENDS_STATUS_CHANGED_RESULT,  EVENT_FILTER_EXTERNAL,  0x001, "Friends status changed result") \
    X(EVENT_TYPE_FRIEND,                         EVENT_FILTER_EXTERNAL,  0x001, "Friend event") \
    X(EVENT_TYPE_ADD_FRIEND_RESULT,              EVENT_FILTER_EXTERNAL,  0x001, "Add friend error") \
    X(EVENT_TYPE_REPORTSTATS_RESULT,             EVENT_FILTER_EXTERNAL,  0x001, "ReportStatsResult") \
    X(EVENT_TYPE_OS_CONTROL,                     EVENT_FILTER_EXTERNAL,  0x001, "OSControl") \
    X(EVENT_TYPE_NO_LOGIN,                       EVENT_FILTER_EXTERNAL,  0x001, "Didn't Log in to Live") \
    X(EVENT_TYPE_1STPARTY_DISCONN,               EVENT_FILTER_EXTERNAL,  0x001, "Disconnected From 1st Party Server") \
    X(EVENT_TYPE_STRING_VERIFY_RESULT,           EVENT_FILTER_EXTERNAL,  0x001, "String verify result") \
    X(EVENT_TYPE_WRITESTAT_RESULT,               EVENT_FILTER_EXTERNAL,  0x001, "Writestat result") \
    X(EVENT_TYPE_SIGNALLING_CHANNEL,             EVENT_FILTER_EXTERNAL,  0x001, "Signalling Channel") \
    X(EVENT_TYPE_PROFILE_CHANGED,                EVENT_FILTER_EXTERNAL,  0x001, "Profile has changed") \
    X(EVENT_TYPE_DLC_INSTALLED,                  EVENT_FILTER_EXTERNAL,  0x001, "DLC package installed") \
    X(EVENT_TYPE_DLC_REMOVED,                    EVENT_FILTER_EXTERNAL,  0x001, "MU with DLC was removed") \
    X(EVENT_TYPE_FRIEND_STATUS_CHANGED,          EVENT_FILTER_SERVER,    0x002, "System Notify Friend Status Changed") \
    X(EVENT_TYPE_RESOURCE_RELEASED,              EVENT_FILTER_RESOURCE,  0x004, "Resource Released") \
    X(EVENT_TYPE_SOCKET,                         EVENT_FILTER_SOCKET,    0x014, "Socket") \
    X(EVENT_TYPE_TIMER_ALARM,                    EVENT_FILTER_TIMER,     0x024, "Timer alarm") \
    X(EVENT_TYPE_NETCONFIG_CABLEPULL,            EVENT_FILTER_NETCONFIG, 0x040, "Net. Cable pulled") \
    X(EVENT_TYPE_NPUTIL_MANAGER,                 EVENT_FILTER_NPUTIL,    0x080, "NP MANAGER UTILITY") \
    X(EVENT_TYPE_NPUTIL_LOOKUP,                  EVENT_FILTER_NPUTIL,    0x080, "NP LOOKUP UTILITY") \
    X(EVENT_TYPE_NPUTIL_BASIC,                   EVENT_FILTER_NPUTIL,    0x080, "NP BASIC UTILITY") \
    X(EVENT_TYPE_NPUTIL_MATCHING2,               EVENT_FILTER_NPUTIL,    0x080, "NP MATCHING2 UTILITY") \
    X(EVENT_TYPE_NPUTIL_SCORERANKING,            EVENT_FILTER_NPUTIL,    0x080, "NP SCORERANKING UTILITY") \
    X(EVENT_TYPE_NPUTIL_TROPHY,                  EVENT_FILTER_NPUTIL,    0x080, "NP TROPHY UTILITY") \
    X(EVENT_TYPE_NETUTIL_VOICE,                  EVENT_FILTER_NETUTIL,   0x100, "NET VOICE UTILITY") \
    X(EVENT_TYPE_SYSUTIL_COMMON,                 EVENT_FILTER_SYSUTIL,   0x200, "SYS UTILITY COMMON")
// clang-format on

enum eNetEventType : int32_t {
#define GM_NET_EVENT_ENUM(type, filter, mask, description) type,
    GM_NET_EVENT_TYPES(GM_NET_EVENT_ENUM)
#undef GM_NET_EVENT_ENUM
        NUM_EXTERNAL_EVENT_TYPES
};
static_assert(NUM_EXTERNAL_EVENT_TYPES == 36, "the external family has 36 types");
// The expected type of a broadcaster that expects nothing.
constexpr int32_t EVENT_TYPE_NONE = NUM_EXTERNAL_EVENT_TYPES;
// The first of the network layer's own: a connection opened or failed.
constexpr int32_t EVENT_TYPE_CONNECTION = NUM_EXTERNAL_EVENT_TYPES;

class cNetEvent {
public:
    static constexpr int32_t INITIAL_LIFE = 3;
    static constexpr int32_t DESCRIPTION_SIZE = 256;

    explicit cNetEvent(int32_t type) : mType(type) {}
    cNetEvent(int32_t type, bool lifeCounting) : mType(type), mLifeCounting(lifeCounting) {}
    virtual ~cNetEvent() = default;

    // Same type and same first value.
    virtual bool Equals(const cNetEvent& other) const;
    // "%s: %s: %s" of the filter, type and description texts, in a buffer shared by every event.
    virtual const char* Describe() const;
    virtual const char* GetFilterName() const;
    virtual const char* GetTypeName() const;
    virtual const char* GetDescription() const;
    virtual bool ReservedEventTest() const { return false; }
    virtual uint32_t GetMask() const;
    // A copy of the event on the heap, every field kept (a kind with fields of its own copies them);
    // none without memory.
    virtual cNetEvent* Clone(int32_t heap) const;

    int32_t GetType() const { return mType; }
    int32_t GetLife() const { return mLife; }
    void SetLife(int32_t life) { mLife = life; }
    bool IsLifeCounting() const { return mLifeCounting; }
    // The mask of the type, worked out on first use and kept.
    uint32_t TakeMask();

    static bool IsValidType(int32_t type) { return type >= 0 && type < NUM_EXTERNAL_EVENT_TYPES; }
    // The type's mask; 0 for a type outside the family.
    static uint32_t GetTypeMask(int32_t type);

    int32_t mValue = 0;  // the first data value: usually a user index or a timer id

protected:
    int32_t mType;
    int32_t mMask = -1;  // -1 until first asked
    int32_t mLife = INITIAL_LIFE;
    bool mLifeCounting = false;
};
