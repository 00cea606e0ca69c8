// The broadcast manager's sending side, sequences, statistics and handler table.
#include "source/common/ai/broadcastmanager.h"

#include "library/systemlib/common/debug.h"
#include "source/common/core/game.h"
#include "source/common/core/scene.h"
#include "source/common/online/onlinesession.h"

cBroadcastManager::cBroadcastManager(cScene* owner) : mOwner(owner) {}

void cBroadcastManager::Broadcast(cBroadcastEvent& event, const char* sourceFile, int32_t line) {
    (void)sourceFile;
    (void)line;
    if (event.mRoutingMode == BROADCAST_SKIP_COMPLETELY) return;
    if (!event.CanSend(mOwner)) return;
    int32_t localUser = mOwner ? mOwner->GetLocalUserPlayer() : 0;
    cGame* game = cGame::Instance();
    bool networkEnabled = game && game->AreNetworkEventsEnabled();
    if (event.ShouldSendToNetwork(IsHostOrOffline())) {
        if (networkEnabled || event.mBroadcastType == BROADCAST_TYPE_SYNC_POINT ||
            event.mBroadcastType == BROADCAST_TYPE_HOST_BOOT) {
            IncrementSequence(localUser);
        }
        int32_t sequence = GetSequence(localUser);
        event.StampHeader(localUser & 3, sequence < 0 ? 0 : sequence);
    }
    tBroadcastMessage envelope;
    envelope.Init(event.mBroadcastType, event.mRoutingMode, 1, 0.0f, 0.0f, 0.0f, IsHostOrOffline());
    if (game) game->BroadcastEvent(envelope, &event, nullptr, event.mBroadcastType, 0, cGame::EVENT_OUTGOING);
    event.OnSent(mOwner);
}

void cBroadcastManager::Dispatch(const tBroadcastMessage& envelope, cBroadcastEvent* event) {
    int32_t type = envelope.GetType();
    if (!event || type < 0 || type >= NUM_BROADCAST_EVENT_TYPES) return;
    if (mHandlers[type]) mHandlers[type](mOwner, envelope, event);
}

void cBroadcastManager::SetHandler(int32_t type, tHandler handler) {
    if (type < 0 || type >= NUM_BROADCAST_EVENT_TYPES) return;
    mHandlers[type] = handler;
}

int32_t cBroadcastManager::GetSequence(int32_t user) const {
    if (user < 0 || user >= NUM_USERS || !mUserInSession[user]) return -1;
    return mSequences[user];
}

void cBroadcastManager::IncrementSequence(int32_t user) {
    if (user < 0 || user >= NUM_USERS || !mUserInSession[user]) return;
    mSequences[user] = (mSequences[user] + 1) % BROADCAST_SEQUENCE_COUNT;
}

void cBroadcastManager::ClearPending() {
    for (int32_t& sequence : mSequences) sequence = 0;
}

void cBroadcastManager::SetUserInSession(int32_t user, bool inSession) {
    if (user < 0 || user >= NUM_USERS) return;
    mUserInSession[user] = inSession;
}

void cBroadcastManager::CountEventStats(int32_t direction, int32_t type, int32_t bytes) {
    if (type < 0 || type >= NUM_BROADCAST_EVENT_TYPES || bytes < 0) return;
    tDirectionStats& stats = mStats[direction ? 1 : 0];
    ++stats.mEvents;
    stats.mBytes += static_cast<uint32_t>(bytes);
    stats.mBytes2 += static_cast<uint32_t>(bytes);
    ++stats.mTypes[type].mEvents;
    stats.mTypes[type].mBytes += static_cast<uint32_t>(bytes);
    ++stats.mTypes[type].mEvents2;
}

void cBroadcastManager::ResetStats() {
    mStats[0] = tDirectionStats{};
    mStats[1] = tDirectionStats{};
}

void cBroadcastManager::FlushPending() {
    if (mPendingCount >= PENDING_FLUSH_COUNT) mPendingCount = 0;
    ResetStats();
}
