// The broadcast manager: the sending side of every broadcast event, the per-user sequence numbers the
// dispatch checks, the per-type statistics of both directions and the handler table by type.
#pragma once

#include <cstdint>

#include "source/common/ai/aiinterface.h"
#include "source/common/core/broadcastevents.h"

class cScene;

// One of the AI manager's listeners; it reacts to no notification yet.
class cBroadcastManager : public cAIInterface {
public:
    static constexpr int32_t NUM_USERS = 4;
    static constexpr int32_t PENDING_FLUSH_COUNT = 50;
    using tHandler = void (*)(cScene* owner, const tBroadcastMessage& envelope, cBroadcastEvent* event);

    struct tTypeStats {
        uint32_t mEvents = 0;
        uint32_t mBytes = 0;
        uint32_t mEvents2 = 0;
    };
    struct tDirectionStats {
        uint32_t mEvents = 0;
        uint32_t mBytes = 0;
        uint32_t mBytes2 = 0;
        tTypeStats mTypes[NUM_BROADCAST_EVENT_TYPES];
    };

    explicit cBroadcastManager(cScene* owner);

    void Init() override {}
    void Update(float) override {}

    // Sends one event: Skip-Completely and a refusing CanSend drop it; the header is stamped with the
    // local user and its sequence number; the game object's dispatch delivers it.
    void Broadcast(cBroadcastEvent& event, const char* sourceFile, int32_t line);
    void Dispatch(const tBroadcastMessage& envelope, cBroadcastEvent* event);
    void SetHandler(int32_t type, tHandler handler);

    // -1 for a user not in the session; IncrementSequence wraps at 64 and ignores such a user.
    int32_t GetSequence(int32_t user) const;
    void IncrementSequence(int32_t user);
    void ClearPending();
    void SetUserInSession(int32_t user, bool inSession);

    void CountEventStats(int32_t direction, int32_t type, int32_t bytes);
    const tDirectionStats& GetStats(int32_t direction) const { return mStats[direction ? 1 : 0]; }
    void ResetStats();

    // The batch of events waiting to go out together; sent once it holds 50 or more.
    void AddPending() { ++mPendingCount; }
    int32_t GetPendingCount() const { return mPendingCount; }
    void FlushPending();

private:
    cScene* mOwner;
    tHandler mHandlers[NUM_BROADCAST_EVENT_TYPES] = {};
    int32_t mSequences[NUM_USERS] = {};
    bool mUserInSession[NUM_USERS] = {true, true, true, true};
    tDirectionStats mStats[2];
    int32_t mPendingCount = 0;
};
