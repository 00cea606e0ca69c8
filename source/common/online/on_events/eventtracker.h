// The online events the game cannot always take at once (sign-in changes, matchmaking results,
// invitations, the session's signals): the tracker keeps a private copy of each one it follows, in
// arrival order, and hands them to its one handler when the front end pumps it. While the front end
// holds it back, only the session-critical events go, and nothing ages.
//
// The network layer's own events (types 36 to 60) derive from cOnlineEvent, which names them.
#pragma once

#include <cstdint>

#include "source/common/online/on_events/eventbroadcaster.h"
#include "source/common/online/on_events/netevent.h"

// The network layer's own event types, from 36.
enum eOnlineEventType : int32_t {
    EVENT_TYPE_SIGNALLING_SERVER_STATUS = 37,
    EVENT_TYPE_SIGNALLING_SERVER_CUSTOM_PACKET,
    EVENT_TYPE_SIGNALLING_CLIENT_STATUS,
    EVENT_TYPE_SIGNALLING_CLIENT_CUSTOM_PACKET,
    EVENT_TYPE_FRIENDS_STATUS_CHANGED,
    EVENT_TYPE_MATCH_MAKING_HOST,
    EVENT_TYPE_MATCH_MAKING_CLIENT,
    EVENT_TYPE_MATCH_MAKING_ACTION_RESULT,
    EVENT_TYPE_MATCH_MAKING_HOST_MIGRATION_RESULT,
    EVENT_TYPE_CONNMESH,
    EVENT_TYPE_TOPOLOGY,
    EVENT_TYPE_P2P_CLIENT_CHANGE,
    EVENT_TYPE_P2P_SIGNAL_READY,
    EVENT_TYPE_P2P_GAME_DATA,
    EVENT_TYPE_P2P_SHUTDOWN,
    EVENT_TYPE_P2P_LOSTCLIENT,
    EVENT_TYPE_P2P_LOSTLINK,
    EVENT_TYPE_P2P_RECOVERY,
    EVENT_TYPE_CONNMESH_CONNECTED,
    EVENT_TYPE_P2P_MATCH_MAKING_MSG_RECVED,
    EVENT_TYPE_P2P_SIGNAL_START_GAME,
    EVENT_TYPE_SYSTEM_LINK_SEEK_HOST,
    EVENT_TYPE_HOST_DECLINE_JOIN,
    EVENT_TYPE_GAME_SESSION,
    EVENT_TYPE_ONLINE_END,
};

// An event of the network layer's own family.
class cOnlineEvent : public cNetEvent {
public:
    static constexpr int32_t FIRST_TYPE = EVENT_TYPE_CONNECTION;
    static constexpr int32_t LAST_TYPE = EVENT_TYPE_GAME_SESSION;
    static constexpr int32_t DETAILS_SIZE = 100;

    // Senders' events count their life.
    explicit cOnlineEvent(int32_t type) : cNetEvent(type, true) {}

    bool IsSameType(const cNetEvent& other) const { return other.GetType() == mType; }
    // "%s: %s: %s: %s" of the filter, type and short names and the details, in one shared buffer.
    const char* Describe() const override;
    const char* GetFilterName() const override;
    const char* GetTypeName() const override;
    virtual const char* GetShortName() const;
    // Class-specific text, at most 100 bytes; nothing by default.
    virtual void GetDetails(char* text, int32_t size) const;
    // The type's filter bit; -1 for a type outside 36 to 60.
    int32_t GetFilter() const { return GetFilterOf(mType); }
    uint32_t GetMask() const override;
    cNetEvent* Clone(int32_t heap) const override;

    static int32_t GetFilterOf(int32_t type);

    // The notification's further words and flag, by type (the joining player's flag, a sub-kind, a
    // reason).
    int32_t mWords[3] = {};
    uint8_t mFlag = 0;
};

// The front end's receiver of dispatched events.
class cOnlineEventHandler {
public:
    virtual ~cOnlineEventHandler() = default;
    virtual void HandleOnlineEvent(cNetEvent& event) = 0;
};

class cEventTracker : public cEventListener {
public:
    // The filter bit of the network layer's external events and the mask of the platform's (types 0
    // to 22).
    static constexpr uint32_t RECEPTOR_MASK = EVENT_FILTER_ONLINE_EXTERNAL | EVENT_FILTER_EXTERNAL;
    static constexpr int32_t MAX_EVENTS = 20;

    explicit cEventTracker(int32_t heap);
    ~cEventTracker() override;
    cEventTracker(const cEventTracker&) = delete;
    cEventTracker& operator=(const cEventTracker&) = delete;

    // Copies a followed event into the pending queue, or ignores it.
    void HandleEvent(cNetEvent& event) override;
    // Once a frame: ages the pending events (unless held), destroys the dispatched ones and clears the
    // hold once it is no longer asked for.
    void Update();
    // Hands the pending events to the handler (while held, only the priority ones); with no handler
    // they stay queued.
    void DispatchEvents();
    // A non-zero request holds the tracker at once; a zero one lets it go at the next Update.
    void SetHold(uint8_t request);
    // The first handler wins: false while another is attached.
    bool AttachHandler(cOnlineEventHandler* handler);
    void DetachHandler(cOnlineEventHandler* handler);
    void SetFilterMask(uint32_t mask) { mEventMask = mask; }
    // The online object's tracker while it lives: the front end's synchroniser attaches to it.
    static cEventTracker* GetCurrent() { return sCurrent; }
    static void SetCurrent(cEventTracker* tracker) { sCurrent = tracker; }

    // Whether the tracker follows the type at all.
    static bool IsTracked(int32_t type);
    // The types that go while the tracker is held.
    static bool IsPriority(int32_t type);

    int32_t GetNumPending() const { return mNumPending; }
    const cNetEvent* GetPending(int32_t index) const {
        return index >= 0 && index < mNumPending ? mPending[index] : nullptr;
    }
    int32_t GetNumDone() const { return mNumDone; }
    bool IsHeld() const { return mHoldLatch != 0; }
    const cOnlineEventHandler* GetHandler() const { return mHandler; }

private:
    void RemovePending(int32_t index);
    void DestroyDone();

    int32_t mHeap;
    cNetEvent* mPending[MAX_EVENTS] = {};
    int32_t mNumPending = 0;
    cNetEvent* mDone[MAX_EVENTS] = {};
    int32_t mNumDone = 0;
    cOnlineEventHandler* mHandler = nullptr;
    uint8_t mHoldLatch = 0;
    uint8_t mHoldRequest = 0;
    static inline cEventTracker* sCurrent = nullptr;
};
