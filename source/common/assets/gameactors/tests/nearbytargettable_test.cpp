// The nearby-target table: reset and clear values, the sorted insert with a full table and a table
// not yet cleared, and the nearest following NPC.
#include "source/common/assets/gameactors/actorstatusinfo/nearbytargettable.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "source/common/assets/gameactors/gameactor.h"

namespace {

using tRecord = cNearbyTargetTable::tRecord;

tRecord Candidate(float distanceSquared, float weight, cGameActor* actor = nullptr, float x = 0.0f) {
    return {nullptr, actor, distanceSquared, weight, {x, 0.0f, 0.0f}};
}

class cNearbyActor : public cHumanActor {
public:
    cNearbyActor(int32_t controlState, float x) : cHumanActor(nullptr, BUILD_KIND_NPC, 0, false) {
        mRole = ROLE_NPC;
        mControlState = controlState;
        SetPosition(COORD3(x, 0.0f, 0.0f));
    }
};

TEST(NearbyTargetTable, ResetAndClearRestoreTheirDefaults) {
    cNearbyTargetTable table;
    EXPECT_EQ(table.mRefreshInterval, -1.0f);
    EXPECT_EQ(table.GetRecord(79).mDistanceSquared, 99999.0f);
    table.mRefreshInterval = 1.0f;
    table.mZombieRadiusSquared = 1.0f;
    table.mSkipActors = 1;
    table.Clear();
    table.Insert(Candidate(9.0f, 2.0f, nullptr, 5.0f));
    table.Reset();
    EXPECT_EQ(table.GetCount(), -1);
    EXPECT_EQ(table.mRefreshInterval, 1.0f);  // the owner's interval is kept
    EXPECT_EQ(table.mZombieRadiusSquared, 4900.0f);
    EXPECT_EQ(table.mZombieHeightBand, 4.0f);
    EXPECT_EQ(table.mActorRadiusSquared, 400.0f);
    EXPECT_EQ(table.mActorHeightBand, 10.0f);
    EXPECT_EQ(table.mSkipActors, 0);
    EXPECT_EQ(table.GetRecord(0).mDistanceSquared, 99999.0f);
    EXPECT_EQ(table.GetRecord(0).mWeight, 1.0f);
    EXPECT_EQ(table.GetRecord(0).mPosition[0], 5.0f);  // positions keep what the last refresh wrote
    EXPECT_EQ(table.FindNearestFollowerNPC(0.0f, 0.0f, 0.0f), nullptr);
}

TEST(NearbyTargetTable, InsertKeepsKeyOrderAndAFullTableDropsTheFarthest) {
    cNearbyTargetTable table;
    table.Reset();
    // Before the first clear the count is -1: the first insert starts an empty table.
    EXPECT_EQ(table.Insert(Candidate(4.0f, 1.0f, nullptr, 1.0f)), 1);
    EXPECT_EQ(table.Insert(Candidate(1.0f, 2.0f, nullptr, 2.0f)), 2);  // key 2
    EXPECT_EQ(table.Insert(Candidate(2.0f, 1.0f, nullptr, 3.0f)), 3);  // key 2 again: after the first
    const float order[] = {2.0f, 3.0f, 1.0f};
    for (int32_t i = 0; i < 3; ++i) EXPECT_EQ(table.GetRecord(i).mPosition[0], order[i]) << i;
    EXPECT_EQ(table.GetRecord(0).mWeight, 2.0f);

    table.Clear();
    for (int32_t i = 0; i < cNearbyTargetTable::CAPACITY; ++i)
        table.Insert(Candidate(static_cast<float>(i + 1), 1.0f, nullptr, static_cast<float>(i + 1)));
    EXPECT_EQ(table.Insert(Candidate(80.0f, 1.0f, nullptr, -1.0f)), 80);  // not below any key: dropped
    EXPECT_EQ(table.GetRecord(79).mPosition[0], 80.0f);
    EXPECT_EQ(table.Insert(Candidate(0.5f, 1.0f, nullptr, -2.0f)), 80);  // the nearest: 80 falls out
    EXPECT_EQ(table.GetRecord(0).mPosition[0], -2.0f);
    EXPECT_EQ(table.GetRecord(79).mPosition[0], 79.0f);
}

TEST(NearbyTargetTable, TheNearestFollowerIsAnNPCInControlState2) {
    std::vector<std::unique_ptr<cNearbyActor>> actors;
    for (const auto& [state, x] : {std::pair{0, 1.0f}, {2, 5.0f}, {2, -3.0f}, {2, 3.0f}})
        actors.push_back(std::make_unique<cNearbyActor>(state, x));
    cNearbyTargetTable table;
    table.Clear();
    EXPECT_EQ(table.FindNearestFollowerNPC(0.0f, 0.0f, 0.0f), nullptr);
    for (auto& actor : actors) table.Insert(Candidate(1.0f, 1.0f, actor.get()));
    // Not the one in control state 0; the two at distance 3 tie and the earlier record wins.
    EXPECT_EQ(table.FindNearestFollowerNPC(0.0f, 0.0f, 0.0f), actors[2].get());
    EXPECT_EQ(table.FindNearestFollowerNPC(4.5f, 0.0f, 0.0f), actors[1].get());
}

}  // namespace
