// The poker table's props: where chairs and cards stand and how they turn, the 136 props in spawn
// order, the shared ids wrapping at 8191, failed spawns skipped, the reaction table and the skill.
#include "source/common/ai/environmentmanager/pokertablesetup.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "source/common/ai/environmentmanager/environmentmanager.h"
#include "source/common/ai/environmentmanager/propspawnrequest.h"
#include "source/common/ai/environmentmanager/tests/testprops.h"
#include "source/common/assets/assetfactoryobjects/item/simpleitems.h"
#include "source/common/core/broadcastevents.h"

namespace {

TEST(PokerTableSetUp, LayoutRaisesChairsAndTurnsCardsAboutTheSeatAxis) {
    const COORD3 table{10.0f, 1.0f, -5.0f};
    const tPokerTableLayout layout = ComputePokerTableLayout(table);
    EXPECT_FLOAT_EQ(layout.mAnchorPoints[3].z, -5.35f);
    EXPECT_FLOAT_EQ(layout.mSeatPoints[4].x, 10.0f - 1.069f);
    EXPECT_FLOAT_EQ(layout.mSeatPoints[4].y, 1.4567f);
    EXPECT_FLOAT_EQ(layout.mCardPoints[1][1].x, 10.94f);
    // -0.45 below the table, raised by the 0.16 correction.
    EXPECT_FLOAT_EQ(layout.mChairPoints[0].y, 1.0f - 0.45f + 0.16f);
    EXPECT_FLOAT_EQ(layout.mChairPoints[0].z, -5.9f);
    // Seat 2 faces 180 degrees about the vertical axis.
    EXPECT_NEAR(layout.mChairRotations[2].y, 1.0f, 1e-5f);
    EXPECT_NEAR(layout.mChairRotations[2].w, 0.0f, 1e-5f);
    EXPECT_FLOAT_EQ(layout.mChairRotations[0].y, std::sin(6.06327f * 0.5f));
    // Seat 3's axis is (0, 0, 1); seat 0's (3.9, 0, 1) normalised.
    const float s = std::sin(1.5707963705f);
    EXPECT_FLOAT_EQ(layout.mCardRotations[3].x, 0.0f);
    EXPECT_FLOAT_EQ(layout.mCardRotations[3].z, s);
    EXPECT_FLOAT_EQ(layout.mCardRotations[3].w, std::cos(1.5707963705f));
    const float length = std::sqrt(3.9f * 3.9f + 1.0f);
    EXPECT_FLOAT_EQ(layout.mCardRotations[0].x, 3.9f / length * s);
    EXPECT_FLOAT_EQ(layout.mCardRotations[0].z, 1.0f / length * s);
}

TEST(PokerTableSetUp, PlanSpawnsTheButtonSeatStacksThenEachSeatsChairCardsAndRows) {
    const tPokerTableLayout layout = ComputePokerTableLayout({0.0f, 0.0f, 0.0f});
    tPokerTablePropSpawn plan[NUM_POKER_TABLE_PROPS];
    ASSERT_EQ(BuildPokerTableSpawnPlan(layout, plan), 136);
    EXPECT_STREQ(plan[0].mItemName, "poker_dealer_button");
    EXPECT_EQ(plan[0].mAttachKind, 2);
    EXPECT_STREQ(plan[1].mItemName, "poker_whitechipstack");
    EXPECT_EQ(plan[1].mAttachKind, 4);
    EXPECT_STREQ(plan[20].mItemName, "poker_blackchipstack");
    EXPECT_EQ(plan[20].mIndices[0], 3);  // colour
    EXPECT_EQ(plan[20].mIndices[1], 4);  // seat
    // Seat 0 from entry 21: chair, two cards, twenty row stacks; seat 1 from 44.
    EXPECT_STREQ(plan[21].mItemName, "Chair_8");
    EXPECT_TRUE(plan[21].mRotated);
    EXPECT_FLOAT_EQ(plan[21].mPosition.y, -0.45f + 0.16f);
    EXPECT_STREQ(plan[23].mItemName, "poker_card");
    EXPECT_EQ(plan[23].mIndices[1], 1);
    EXPECT_FLOAT_EQ(plan[23].mPosition.x, 0.92f);
    EXPECT_EQ(plan[43].mAttachKind, 3);
    EXPECT_EQ(plan[43].mIndices[0], 0);
    EXPECT_EQ(plan[43].mIndices[2], 4);  // the last row
    EXPECT_STREQ(plan[44].mItemName, "Chair_8");
    EXPECT_EQ(plan[44].mIndices[0], 1);
    int32_t kinds[5] = {};
    for (const tPokerTablePropSpawn& entry : plan) {
        ++kinds[entry.mAttachKind];
        EXPECT_EQ(entry.mRotated, entry.mAttachKind <= 1);
        if (entry.mAttachKind >= 2) {
            EXPECT_EQ(entry.mPosition.x, 0.0f);
        }
    }
    EXPECT_EQ(kinds[0], 5);
    EXPECT_EQ(kinds[1], 10);
    EXPECT_EQ(kinds[2], 1);
    EXPECT_EQ(kinds[3], 100);
    EXPECT_EQ(kinds[4], 20);
}

TEST(PokerTableSetUp, SkillAndReactionTable) {
    EXPECT_EQ(GetPokerSkillValue(0), 55);
    EXPECT_EQ(GetPokerSkillValue(1), 63);
    EXPECT_EQ(GetPokerSkillValue(2), 75);
    EXPECT_EQ(GetPokerSkillValue(3), 95);

    int32_t reactions[NUM_POKER_REACTION_TYPES] = {};
    EXPECT_FALSE(StorePokerReaction(reactions, 5, 0));
    EXPECT_FALSE(StorePokerReaction(reactions, 5, 1187));
    EXPECT_TRUE(StorePokerReaction(reactions, 5, 1186));
    EXPECT_TRUE(StorePokerReaction(reactions, 33, 0));
    EXPECT_TRUE(StorePokerReaction(reactions, 38, 5000));
    EXPECT_FALSE(StorePokerReaction(reactions, 39, 10));
    EXPECT_EQ(reactions[5], 1186);
    EXPECT_EQ(reactions[38], 5000);

    int32_t highRoller[NUM_POKER_REACTION_TYPES] = {};
    WritePokerReactions(highRoller, POKER_TABLE_HIGH_ROLLER);
    const std::map<int32_t, int32_t> expected = {{0, 21},  {2, 176},  {4, 177}, {6, 26}, {10, 185}, {11, 53},
                                                 {15, 19}, {16, 17},  {17, 14}, {19, 10}, {20, 60},  {21, 184},
                                                 {23, 1},  {24, 96},  {31, 77}, {32, 35}, {33, 0}};
    for (const auto& [type, id] : expected) EXPECT_EQ(highRoller[type], id) << type;
    int32_t strip[NUM_POKER_REACTION_TYPES] = {};
    WritePokerReactions(strip, POKER_TABLE_STRIP);
    EXPECT_EQ(strip[32], 35);
    for (int32_t type = 33; type < NUM_POKER_REACTION_TYPES; ++type) EXPECT_EQ(strip[type], 178);
}

// The environment spawns what it has items for; the props stand in for the created ones.
class cPokerEnvironment : public cEnvironmentManager {
public:
    cPokerEnvironment() : cEnvironmentManager(nullptr) {}
    cBaseItem* FindSpawnItem(const char* name) const override {
        for (const std::unique_ptr<cPhysicsItem>& item : mItems)
            if (std::string(item->GetName()) == name) return item.get();
        return nullptr;
    }
    void SendPropCreationRequest(cPropCreationRequestBroadcastEvent& event, const char*, int32_t) override {
        mSent.push_back(event);
    }
    void AddItem(const char* name) {
        mItems.push_back(std::make_unique<cPhysicsItem>());
        mItems.back()->SetName(name, static_cast<int32_t>(std::string(name).size()));
    }
    std::vector<std::unique_ptr<cPhysicsItem>> mItems;
    std::vector<cPropCreationRequestBroadcastEvent> mSent;
};

class cRecordingTableProps : public cPokerTableProps {
public:
    using cPokerTableProps::cPokerTableProps;
    cDynamicProp* FindProp(int32_t id) override {
        if (id == mLostId) return nullptr;
        cDynamicProp*& prop = mProps[id];
        if (prop == nullptr) prop = testsupport::MakeNamedProp(mEnvironment, "table_prop", {0.0f, 0.0f, 0.0f});
        return prop;
    }
    void SetRotation(cDynamicProp& prop, const QUAT& rotation) override { mRotations[&prop] = rotation; }
    void Announce(cPokerAttachPropBroadcastEvent& event) override { mAnnounced.push_back(event); }
    int32_t mLostId = -1;
    std::map<int32_t, cDynamicProp*> mProps;
    std::map<cDynamicProp*, QUAT> mRotations;
    std::vector<cPokerAttachPropBroadcastEvent> mAnnounced;
};

TEST(PokerTableSetUp, SpawnsLocalSharedIdsThatWrapAndSkipsFailedSpawns) {
    cPokerEnvironment environment;
    environment.Init();
    for (const char* name : {"poker_dealer_button", "poker_whitechipstack", "poker_redchipstack",
                             "poker_greenchipstack", "poker_blackchipstack", "Chair_8"})
        environment.AddItem(name);  // no "poker_card": its spawns fail and use no id
    environment.AllocateInstanceId(PROP_SHARED_OWNER, 8189);
    cRecordingTableProps props(environment);
    props.mLostId = MakePropInstanceId(PROP_SHARED_OWNER, 0);  // spawned but never found

    const tPokerTableLayout layout = ComputePokerTableLayout({1.0f, 2.0f, 3.0f});
    EXPECT_EQ(SpawnPokerTableProps(layout, props), 136 - 10 - 1);
    ASSERT_EQ(environment.mSent.size(), 126u);
    EXPECT_EQ(environment.mSent[0].mParams.mInstanceId, MakePropInstanceId(PROP_SHARED_OWNER, 8190));
    EXPECT_EQ(environment.mSent[1].mParams.mInstanceId, MakePropInstanceId(PROP_SHARED_OWNER, 8191));
    EXPECT_EQ(environment.mSent[2].mParams.mInstanceId, MakePropInstanceId(PROP_SHARED_OWNER, 0));
    EXPECT_EQ(environment.mSent[125].mParams.mInstanceId, MakePropInstanceId(PROP_SHARED_OWNER, 123));
    for (const cPropCreationRequestBroadcastEvent& sent : environment.mSent)
        EXPECT_EQ(sent.mRoutingMode, BROADCAST_LOCAL_ONLY);
    EXPECT_EQ(environment.PeekNextInstanceId(PROP_SHARED_OWNER), 124);

    ASSERT_EQ(props.mAnnounced.size(), 125u);
    EXPECT_EQ(props.mAnnounced[0].mPropType, 2);
    EXPECT_EQ(props.mAnnounced[0].mRoutingMode, BROADCAST_LOCAL_ONLY);
    // The lost prop was the second seat stack of seat 0 (red); the announcements go on with green.
    EXPECT_EQ(props.mAnnounced[2].mPropType, 4);
    EXPECT_EQ(props.mAnnounced[2].mIndices[0], 2);
    // Seat 0's chair follows the twenty seat stacks and is turned; seat 0's row stacks follow it.
    const cPokerAttachPropBroadcastEvent& chair = props.mAnnounced[20];
    EXPECT_EQ(chair.mPropType, 0);
    ASSERT_EQ(props.mRotations.count(chair.mProp), 1u);
    EXPECT_EQ(props.mRotations[chair.mProp], layout.mChairRotations[0]);
    EXPECT_EQ(props.mAnnounced[21].mPropType, 3);
    EXPECT_EQ(props.mRotations.size(), 5u);
}

}  // namespace
