// An arena score in a started game scene: on the host (offline counts as one) the scorer's
// synchronisation record is marked, and only the scorer's.
#include <gtest/gtest.h>

#include "source/common/ai/aimanager.h"
#include "source/common/ai/handlerservices.h"
#include "source/common/core/broadcastevents.h"
#include "source/common/core/tests/gametestworld.h"

namespace {

TEST(ArenaPoints, AScoreOnTheHostMarksTheScorersSynchronisationRecord) {
    gametest::cGameWorld world;
    cHandlerServices& services = world.Scene().GetAIManager()->GetHandlerServices();
    for (uint32_t& record : services.mNegotiation.mRecords) record = 0;
    cMinigameActionBroadcastEvent points;
    points.SetPoints(1, 300, 100);
    world.Broadcasts().Broadcast(points, __FILE__, __LINE__);
    for (int32_t player = 0; player < tNegotiationState::NUM_PLAYERS; ++player)
        EXPECT_EQ((services.mNegotiation.mRecords[player] & tNegotiationState::RECORD_MARKED) != 0, player == 1)
            << player;
    services.SetArenaPointsFlag(7);  // no such player: nothing written
    services.ResetSessionSyncRecords();
    EXPECT_EQ(services.mNegotiation.mRecords[1] & tNegotiationState::RECORD_MARKED, 0u);
}

}  // namespace
