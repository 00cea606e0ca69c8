/*
 * Checks which pairs of physics objects the world's filter lets collide, by asking it directly
 * without a running simulation. The answer depends on type and mask bits, shared groups, the bone
 * hook, game rules asked through a services object, and a table of pairs kept apart for a time.
 * The fake services answer from plain fields, so a test can flip one rule and ask again. The bone
 * hook and the ignore table are shared by the whole process: the hook exists while a filter lives,
 * and a test using the shared table clears it before and after.
 */
#include "source/common/ai/physics/worldcollisionfilter.h"

#include <gtest/gtest.h>

#include <cstring>

#include "library/physicslib/common/physicsobject.h"

namespace {

// Services with a prop name and a skeleton in which bones 0-1 and 1-2 are parent and child.
class cFakeServices : public cCollisionFilterServices {
public:
    // Parts -1 and 2 are not neighbours by this sum, so the refusal of an unknown part in the
    // ragdoll test has to come from the filter itself.
    bool AreBonesAdjacent(cPhysicsObject*, int32_t a, int32_t b) override { return a - b == 1 || b - a == 1; }
    const char* GetPropName(cPhysicsObject*) override { return mPropName; }
    bool IsCarrierInVehicle(cPhysicsObject*, cPhysicsObject*) override { return mInVehicle; }
    bool IsRollableAgainstActiveRagdoll(cPhysicsObject*, cPhysicsObject*) override { return mRollable; }
    const char* mPropName = "Crate";
    bool mInVehicle = false;
    bool mRollable = false;
};

class cBone : public cPhysicsObject {
public:
    cBone() : cPhysicsObject(32, 0xFFFFFFFF, 0) {}
    cCollisionVetoHook* GetVetoHook() override { return GetRagdollBoneCollisionHook(); }
};

// Only the address is used: it gives an object an owner that is not null.
int gOwner = 0;

TEST(WorldCollisionFilter, TypesMasksAndGroups) {
    cFakeServices services;
    cWorldCollisionFilter filter(&services);
    struct tCase {
        uint32_t typeA, maskA, groupsA, typeB, maskB, groupsB;
        bool enabled;
    };
    // A pair needs each mask to hold the other's type, and no common group bit. The prop's mask
    // ends in B, which has bit 8 set, and the player's ends in B, which has bit 2, so they meet.
    // The static mask ends in E, without bit 1, so two statics do not. Groups 4 and 4 overlap, 4
    // and 8 do not.
    const tCase cases[] = {
        {1, 0x288DB3E, 0, 1, 0x288DB3E, 0, false},  // two statics
        {2, 0x13CDBFB, 0, 8, 0x131F9DB, 0, true},   // a dynamic prop and a player
        {2, 0x13CDBFB, 4, 8, 0x131F9DB, 4, false},  // ... sharing a group
        {2, 0x13CDBFB, 4, 8, 0x131F9DB, 8, true},
        {1, 0x288DB3E, 0, 8, 0x41, 0, true},  // a query meeting the static world
        {8, 0x41, 0, 64, 0xFFFFFFFF, 0, true},
        {2, 0x13CDBFB, 0, 8, 0x41, 0, false},  // ... but not a prop
    };
    for (const tCase& c : cases) {
        cPhysicsObject a(c.typeA, c.maskA, c.groupsA), b(c.typeB, c.maskB, c.groupsB);
        EXPECT_EQ(filter.IsCollisionEnabled(&a, &b, 0, 0), c.enabled) << c.typeA << " " << c.typeB;
    }
    // The mask is 0 and would refuse every type, yet the answer is true: a missing second object
    // is accepted before the masks count.
    cPhysicsObject lone(2, 0, 0);
    EXPECT_TRUE(filter.IsCollisionEnabled(&lone, nullptr, 0, 0));
}

TEST(WorldCollisionFilter, BonesOfOneRagdollAndOfTwo) {
    cFakeServices services;
    cWorldCollisionFilter filter(&services);
    cBone ragdoll, other;
    EXPECT_FALSE(filter.IsCollisionEnabled(&ragdoll, &ragdoll, 0, 1));  // parent and child
    EXPECT_TRUE(filter.IsCollisionEnabled(&ragdoll, &ragdoll, 0, 2));
    EXPECT_FALSE(filter.IsCollisionEnabled(&ragdoll, &ragdoll, -1, 2));  // unknown part
    // Both masks accept every type, so it is the ragdoll rule that keeps two different ragdolls
    // apart.
    EXPECT_FALSE(filter.IsCollisionEnabled(&ragdoll, &other, 0, 0));
    cPhysicsObject prop(2, 0xFFFFFFFF, 0), world(1, 0xFFFFFFFF, 0);
    EXPECT_TRUE(filter.IsCollisionEnabled(&prop, &ragdoll, 0, 3));
    services.mRollable = true;
    EXPECT_FALSE(filter.IsCollisionEnabled(&prop, &ragdoll, 0, 3));  // the bone's hook speaks last
    // The rollable flag is still set here. It does not concern the static world, which keeps
    // holding the ragdoll up.
    EXPECT_TRUE(filter.IsCollisionEnabled(&world, &ragdoll, 0, 3));
    // A plain object that is its own pair (two of its bodies) never collides with itself.
    EXPECT_FALSE(filter.IsCollisionEnabled(&prop, &prop, 0, 1));
}

TEST(WorldCollisionFilter, NamedPropsPassThroughActorsAndVehicles) {
    cFakeServices services;
    cWorldCollisionFilter filter(&services);
    cPhysicsObject prop(2, 0xFFFFFFFF, 0);
    prop.mOwner = &gOwner;
    // Two names that pass through and an ordinary one as the control. The owner and masks stay the
    // same, so the name alone changes the answer.
    for (const char* name : {"fe_watch", "VardoWalkieTalkie", "Crate"}) {
        services.mPropName = name;
        const bool solid = std::strcmp(name, "Crate") == 0;
        for (uint32_t type : {8u, 4096u, 256u}) {
            cPhysicsObject other(type, 0xFFFFFFFF, 0);
            EXPECT_EQ(filter.IsCollisionEnabled(&prop, &other, 0, 0), solid) << name << " " << type;
        }
        // Type 16 is not among the types a named prop passes through, so the answer is true for
        // all three names.
        cPhysicsObject zombie(16, 0xFFFFFFFF, 0);
        EXPECT_TRUE(filter.IsCollisionEnabled(&prop, &zombie, 0, 0));
    }
}

TEST(WorldCollisionFilter, VehiclesAndWhatTheyCarry) {
    cFakeServices services;
    cWorldCollisionFilter filter(&services);
    cPhysicsObject vehicle(256, 0xFFFFFFFF, 0), carried(0x80000, 0xFFFFFFFF, 0);
    // The masks would allow this pair. It is refused while the vehicle has no owner, then
    // accepted, then refused again once the services say that the carrier sits in the vehicle.
    EXPECT_FALSE(filter.IsCollisionEnabled(&vehicle, &carried, 0, 0));  // a vehicle without its prop
    vehicle.mOwner = &gOwner;
    EXPECT_TRUE(filter.IsCollisionEnabled(&vehicle, &carried, 0, 0));
    services.mInVehicle = true;
    EXPECT_FALSE(filter.IsCollisionEnabled(&vehicle, &carried, 0, 0));
}

TEST(WorldCollisionFilter, TheBoneHookBelongsToTheLiveFilter) {
    // This holds only if no other filter is alive at this point, so tests must not leave one
    // behind.
    EXPECT_EQ(GetRagdollBoneCollisionHook(), nullptr);
    {
        // No services are passed, so the hook has to cope without them: it lets other objects
        // through and still refuses bones 0 and 1 of one ragdoll.
        cWorldCollisionFilter filter;
        EXPECT_NE(GetRagdollBoneCollisionHook(), nullptr);
        cBone bone;
        cPhysicsObject other(16, 0xFFFFFFFF, 0), world(1, 0xFFFFFFFF, 0);
        EXPECT_FALSE(GetRagdollBoneCollisionHook()->Vetoes(&bone, 0, &other, 0));
        EXPECT_FALSE(GetRagdollBoneCollisionHook()->Vetoes(&bone, 0, &world, 0));
        EXPECT_TRUE(GetRagdollBoneCollisionHook()->Vetoes(&bone, 0, &bone, 1));
    }
    EXPECT_EQ(GetRagdollBoneCollisionHook(), nullptr);
}

TEST(CollisionIgnorePairs, APairIsKeptApartUntilItEndsOnTheSceneClock) {
    // The filter below is never handed this table. It looks the shared one up itself, which is why
    // pairs left by another test would change the answers.
    cCollisionIgnorePairs& pairs = GetCollisionIgnorePairs();
    pairs.Clear();
    cWorldCollisionFilter filter;
    cPhysicsObject prop(2, 0x13CDBFB, 0), player(8, 0x131F9DB, 0), other(8, 0x131F9DB, 0);
    // The arguments are a duration and the present time: 10.0 + 0.4 ends at 10.4, so the pair is
    // still apart at 10.3.
    EXPECT_TRUE(pairs.Add(&prop, &player, 0.4f, 10.0f));
    EXPECT_FALSE(filter.IsCollisionEnabled(&prop, &player, 0, 0));
    EXPECT_FALSE(filter.IsCollisionEnabled(&player, &prop, 0, 0));  // either order
    EXPECT_TRUE(filter.IsCollisionEnabled(&prop, &other, 0, 0));
    pairs.Advance(10.3f);
    EXPECT_FALSE(filter.IsCollisionEnabled(&prop, &player, 0, 0));
    // A renewal of the same pair (either order) extends it rather than taking a second entry.
    EXPECT_TRUE(pairs.Add(&player, &prop, 1.0f, 10.3f));
    EXPECT_EQ(pairs.GetCount(), 1);
    pairs.Advance(11.2f);
    EXPECT_FALSE(filter.IsCollisionEnabled(&prop, &player, 0, 0));
    // The renewal ends at 10.3 + 1.0 = 11.3. The pair is apart at 11.2 and free at exactly 11.3,
    // so the end time itself no longer counts.
    pairs.Advance(11.3f);
    EXPECT_TRUE(filter.IsCollisionEnabled(&prop, &player, 0, 0));
    EXPECT_EQ(pairs.GetCount(), 0);
    // The clock never goes back: a late Advance keeps the pair ended.
    pairs.Advance(5.0f);
    EXPECT_FLOAT_EQ(pairs.GetTime(), 11.3f);
    pairs.Clear();
}

TEST(CollisionIgnorePairs, AFullTableRefusesAndAForgottenObjectLeavesNoPair) {
    // A table of its own, so filling it does not touch the shared one.
    cCollisionIgnorePairs pairs;
    cPhysicsObject objects[cCollisionIgnorePairs::MAX_PAIRS + 1] = {};
    cPhysicsObject thrower(8, 0x131F9DB, 0);
    // Pairs are told apart by the objects' addresses, so the array is filled before the first Add
    // and not moved afterwards.
    for (cPhysicsObject& object : objects) object = cPhysicsObject(2, 0x13CDBFB, 0);
    for (int32_t i = 0; i < cCollisionIgnorePairs::MAX_PAIRS; ++i)
        EXPECT_TRUE(pairs.Add(&objects[i], &thrower, 10.0f, 0.0f));
    // The limit counts pairs and not different objects: the thrower is in every one of them.
    EXPECT_FALSE(pairs.Add(&objects[cCollisionIgnorePairs::MAX_PAIRS], &thrower, 10.0f, 0.0f));
    EXPECT_TRUE(pairs.IsIgnored(&objects[3], &thrower));
    // Forgetting takes one object and drops its pair without being told the partner, which is what
    // an object about to be destroyed needs, as its address may be used again.
    pairs.Forget(&objects[3]);
    EXPECT_FALSE(pairs.IsIgnored(&objects[3], &thrower));
    // The freed entry takes the refused pair; an ended entry is reused as well.
    EXPECT_TRUE(pairs.Add(&objects[cCollisionIgnorePairs::MAX_PAIRS], &thrower, 10.0f, 0.0f));
    pairs.Advance(10.0f);
    EXPECT_EQ(pairs.GetCount(), 0);
    // The table is empty by now, so this refusal is due to the null object and not to a lack of
    // room.
    EXPECT_FALSE(pairs.Add(nullptr, &thrower, 1.0f, 10.0f));
}

}  // namespace
