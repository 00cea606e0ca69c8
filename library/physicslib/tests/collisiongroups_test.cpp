/*
 * Checks which objects share a collision group and which pairs of bodies may collide. The first
 * tests drive a group manager directly and read the result in two places that must agree: the
 * manager's table and the mGroupBits of the member objects, where bit n stands for the group in
 * slot n. The later ones build the whole physics library, step a small world and look at what a
 * filter was asked and where a falling box ended up. The library is a global, so each test that
 * creates it also destroys it.
 */
#include "library/physicslib/common/collisiongroupmanager.h"

#include <gtest/gtest.h>

#include <vector>

#include "library/physicslib/common/collisionfilter.h"
#include "library/physicslib/common/physicslib.h"
#include "library/physicslib/common/physicsobject.h"
#include "platform/physics/physics.h"

namespace {

// A global because the release callback gets only the object and has nowhere else to record it.
// SetUp empties it so that one test's releases do not show in the next.
std::vector<cPhysicsObject*> gReleased;
void RecordRelease(cPhysicsObject* object) { gReleased.push_back(object); }

class CollisionGroups : public ::testing::Test {
protected:
    void SetUp() override { gReleased.clear(); }
    cCollisionGroupManager mManager;
    cPhysicsObject mObjects[26];
};

// The order within the pair does not matter: the second call finds the group of the first and
// raises its lifetime from 2 to 5. A pair with a null side makes no group.
TEST_F(CollisionGroups, APairGetsOneGroupAndRenewsItsLifetime) {
    mManager.GetGroupForPair(&mObjects[0], &mObjects[1], 2.0f, nullptr);
    mManager.GetGroupForPair(&mObjects[1], &mObjects[0], 5.0f, nullptr);
    EXPECT_EQ(mManager.mNumGroups, 1);
    EXPECT_FLOAT_EQ(mManager.mGroups[0].mLifetime, 5.0f);
    EXPECT_EQ(mObjects[0].mGroupBits, 1u);
    mManager.GetGroupForPair(&mObjects[0], nullptr, 5.0f, nullptr);
    EXPECT_EQ(mManager.mNumGroups, 1);
}

// A group of 25 members is refused whole, not cut short. The 32 groups that follow use up every
// bit of the 32-bit mask, so one more is refused and its object keeps no bit.
TEST_F(CollisionGroups, LimitsOnMembersAndGroups) {
    cPhysicsObject* many[25];
    for (int i = 0; i < 25; ++i) many[i] = &mObjects[i];
    mManager.CreateGroup(many, 25, -1.0f, nullptr);
    EXPECT_EQ(mManager.mNumGroups, 0);
    for (int i = 0; i < 32; ++i) mManager.CreateGroup(many, 1, -1.0f, nullptr);
    EXPECT_EQ(mManager.mNumGroups, 32);
    EXPECT_EQ(mObjects[0].mGroupBits, 0xFFFFFFFFu);
    mManager.CreateGroup(&many[1], 1, -1.0f, nullptr);
    EXPECT_EQ(mManager.mNumGroups, 32);
    EXPECT_EQ(mObjects[1].mGroupBits, 0u);
}

// The slots stay packed. Groups 0, 1 and 2 hold objects 0-1, 2-3 and 4-5; releasing slot 0 moves
// group 2 there, so the bits of objects 4 and 5 must change from 4 to 1 while objects 2 and 3 keep
// 2.
TEST_F(CollisionGroups, ReleaseMovesTheLastGroupIntoTheGap) {
    for (int g = 0; g < 3; ++g) mManager.GetGroupForPair(&mObjects[2 * g], &mObjects[2 * g + 1], -1.0f, RecordRelease);
    mManager.ReleaseGroup(0, true);
    EXPECT_EQ(mManager.mNumGroups, 2);
    EXPECT_EQ(mObjects[0].mGroupBits, 0u);
    EXPECT_EQ(mObjects[4].mGroupBits, 1u);  // bit 2 became bit 0
    EXPECT_EQ(mObjects[5].mGroupBits, 1u);
    EXPECT_EQ(mObjects[2].mGroupBits, 2u);
    EXPECT_EQ(mManager.mGroups[0].mObjects[0], &mObjects[4]);
    EXPECT_EQ(mManager.mGroups[2].mCount, 0);
    EXPECT_EQ(gReleased, (std::vector<cPhysicsObject*>{&mObjects[0], &mObjects[1]}));
}

// A negative lifetime never runs out. The first update leaves 0.5 - 0.3 = 0.2 s to the first group
// and ends the 0.2 s one; the next ends the first, and the endless group moves from slot 1 to slot
// 0, which is why its bit is 1 at the end.
TEST_F(CollisionGroups, TimersExpireGroupsButNotEndlessOnes) {
    mManager.GetGroupForPair(&mObjects[0], &mObjects[1], 0.5f, nullptr);
    mManager.GetGroupForPair(&mObjects[2], &mObjects[3], -1.0f, nullptr);
    mManager.GetGroupForPair(&mObjects[4], &mObjects[5], 0.2f, nullptr);
    mManager.UpdateTimers(0.3f);
    EXPECT_EQ(mManager.mNumGroups, 2);
    EXPECT_EQ(mObjects[4].mGroupBits, 0u);
    for (int i = 0; i < 100; ++i) mManager.UpdateTimers(0.3f);
    EXPECT_EQ(mManager.mNumGroups, 1);
    EXPECT_EQ(mObjects[2].mGroupBits, 1u);
    EXPECT_EQ(mObjects[0].mGroupBits, 0u);
}

// Two of the three members are enough to find the group. A positive lifetime renews it, and a
// lifetime of 0 releases it for all its members, including those not passed in.
TEST_F(CollisionGroups, FindGroupRenewsOrReleasesWhatTheObjectsShare) {
    cPhysicsObject* three[3] = {&mObjects[0], &mObjects[1], &mObjects[2]};
    mManager.CreateGroup(three, 3, 1.0f, nullptr);
    mManager.FindGroup(three, 2, 4.0f);
    EXPECT_FLOAT_EQ(mManager.mGroups[0].mLifetime, 4.0f);
    mManager.FindGroup(three, 3, 0.0f);
    EXPECT_EQ(mManager.mNumGroups, 0);
    EXPECT_EQ(mObjects[2].mGroupBits, 0u);
}

// Object 0 is in two groups, and releasing it ends both, although the table is repacked after the
// first.
TEST_F(CollisionGroups, ReleasingByObjectAndOnAnEmptyTableIsSafe) {
    mManager.GetGroupForPair(&mObjects[0], &mObjects[1], -1.0f, nullptr);
    mManager.GetGroupForPair(&mObjects[0], &mObjects[2], -1.0f, nullptr);
    mManager.Release(&mObjects[0]);
    EXPECT_EQ(mManager.mNumGroups, 0);
    EXPECT_EQ(mObjects[2].mGroupBits, 0u);
    mManager.ReleaseGroup(0, true);  // no group in use: nothing to pack
    EXPECT_EQ(mManager.mNumGroups, 0);
}

TEST(PopLowestGroup, TakesTheLowestBit) {
    struct tCase {
        uint32_t mask, bit, rest;
        int32_t index;
    };
    // An empty mask gives index -1 and bit 0. From 0x6 the lowest bit 0x2 is taken, index 1, and
    // 0x4 stays in the mask for the next call.
    const tCase cases[] = {{0, 0, 0, -1}, {1, 1, 0, 0}, {0x6, 0x2, 0x4, 1}, {0x80000000u, 0x80000000u, 0, 31}};
    for (const tCase& c : cases) {
        uint32_t mask = c.mask, bit = 0;
        EXPECT_EQ(cCollisionGroupManager::PopLowestGroup(mask, bit), c.index);
        EXPECT_EQ(bit, c.bit);
        EXPECT_EQ(mask, c.rest);
    }
}

// Records the pairs the world asks about; refuses them all when told to.
class cRecordingFilter : public cCollisionFilterOwner {
public:
    bool IsCollisionEnabled(cPhysicsObject* a, cPhysicsObject* b, int32_t partA, int32_t partB) override {
        mPairs.push_back({a ? a->mType : 0, b ? b->mType : 0, partA, partB});
        return mEnabled;
    }
    struct tPair {
        uint32_t typeA, typeB;
        int32_t partA, partB;
    };
    std::vector<tPair> mPairs;
    bool mEnabled = true;
};

TEST(CollisionFilterAdapter, PairsArriveInTypeOrderWithTheirParts) {
    for (bool enabled : {true, false}) {
        ASSERT_TRUE(CreateLibPhysics(0x1100000));
        ASSERT_TRUE(gLibPhysics->Setup(false));
        cRecordingFilter filter;
        filter.mEnabled = enabled;
        gLibPhysics->SetCollisionFilter(&filter);
        physics::cShape* box = physics::CreateBoxShape({0.5f, 0.5f, 0.5f});
        cPhysicsObject player(8, 0x131F9DB, 0), prop(2, 0x13CDBFB, 0);
        // The player is added first, so the kit meets it first.
        gLibPhysics->CreateRigidBody(box, COORD3(0.0f, 0.0f, 0.0f), QUAT(), MOTION_FIXED, 0.0f, &player, true, false);
        // Part number 3 on the player alone shows that the parts are swapped along with their
        // objects: the filter must see it as partB, beside type 8.
        physics::SetUser(player.mEntity, &player, 3);
        gLibPhysics->CreateRigidBody(box, COORD3(0.0f, 1.2f, 0.0f), QUAT(), MOTION_DYNAMIC, 1.0f, &prop, true, false);
        for (int i = 0; i < 30; ++i) gLibPhysics->Update(1.0f / 60.0f);
        ASSERT_FALSE(filter.mPairs.empty());
        for (const cRecordingFilter::tPair& pair : filter.mPairs) {
            EXPECT_EQ(pair.typeA, 2u);
            EXPECT_EQ(pair.typeB, 8u);
            EXPECT_EQ(pair.partA, 0);
            EXPECT_EQ(pair.partB, 3);
        }
        // Boxes with half sizes of 0.5 rest with their centres 1 apart, so an allowed pair stops
        // the prop near y = 1. A refused pair lets it fall through the player.
        if (enabled) EXPECT_GT(prop.GetPosition().y, 0.9f);
        else EXPECT_LT(prop.GetPosition().y, 0.5f);
        // The bodies go before the shape they use, and both before the library. The filter is
        // declared in the loop body, so it outlives the library that was given its address.
        gLibPhysics->ReleaseEntity(&player, true);
        gLibPhysics->ReleaseEntity(&prop, true);
        physics::DestroyShape(box);
        DestroyLibPhysics();
        ResetPhysicsObjectIds();
    }
}

TEST(CollisionFilterAdapter, LibraryMakesAndTakesDownTheGroupManager) {
    // Setup is not called here: creating the library is enough to make the group manager.
    ASSERT_TRUE(CreateLibPhysics(0x100000));
    EXPECT_NE(gCollisionGroupManager, nullptr);
    EXPECT_EQ(gCollisionGroupManager->mNumGroups, 0);
    DestroyLibPhysics();
    EXPECT_EQ(gCollisionGroupManager, nullptr);
    EXPECT_EQ(gLibPhysics, nullptr);
}

}  // namespace
