// The world collision listener as a table of its rules: which contacts stay, the mass factors each side
// gets, what is queued for gameplay and the vehicles' zombie lists.
#include "source/common/ai/physics/worldcollisionlistener.h"

#include <gtest/gtest.h>

#include <ostream>
#include <vector>

#include "library/physicslib/common/physicsobject.h"
#include "source/common/ai/physics/shapefactory.h"
#include "source/common/ai/physics/tests/casename.h"

namespace {

// Answers the listener's questions from plain fields and notes what it is told, so that a test
// sets a field, reports a contact and reads the result back.
class cFakeGame : public cWorldCollisionServices {
public:
    // 99 is merely the value this fake agrees on with the table below. It is compared with the
    // shape's data, not the object's type.
    bool IsBumperShape(cPhysicsObject*, uint32_t data) override { return data == 99; }
    bool IsFixedInPlaceProp(cPhysicsObject* prop) override { return prop == mFixedProp; }
    // Zombie proxies and ragdoll bones stand for their zombies.
    void* GetZombie(cPhysicsObject* object) override {
        // The object serves as its own zombie handle, so mPending and mTouched can be compared
        // directly with the address of a test object.
        return object->mType == 16 || object->mType == 32 ? object : nullptr;
    }
    bool HasPendingRagdoll(void* zombie) override { return zombie == mPending; }
    void MarkRagdollTouched(void* zombie) override { mTouched = zombie; }
    bool IsPushable(cPhysicsObject*) override { return mPushable; }
    bool IsSpecialProp(cPhysicsObject*) override { return mSpecial; }
    float GetHorizontalMomentum(cPhysicsObject*) override { return mMomentum; }
    // Every vehicle shares this one list, which is enough as long as a test uses a single vehicle.
    cVehicleZombieContacts* GetVehicleContacts(cPhysicsObject*) override { return &mContacts; }
    bool IsFastBike(cPhysicsObject*) override { return mFastBike; }
    bool PropHasRenderModel(cPhysicsObject*) override { return true; }
    float GetEngineValue(cPhysicsObject*) override { return mEngine; }
    void MarkCrashed(cPhysicsObject* vehicle) override { mCrashed = vehicle; }
    void QueueCollision(cPhysicsObject* a, cPhysicsObject* b, const tCollisionReport& report) override {
        // The report is copied into the entry, so a test may change and reuse its own report
        // afterwards.
        mQueued.push_back({a, b, report});
    }
    struct tQueued {
        cPhysicsObject* a;
        cPhysicsObject* b;
        tCollisionReport report;
    };
    cPhysicsObject* mFixedProp = nullptr;
    void* mPending = nullptr;
    void* mTouched = nullptr;
    bool mPushable = false;
    bool mSpecial = false;
    bool mFastBike = false;
    float mMomentum = 0.0f;
    float mEngine = 0.0f;
    cPhysicsObject* mCrashed = nullptr;
    cVehicleZombieContacts mContacts;
    std::vector<tQueued> mQueued;
};

// The fields up to fastBike are what goes in, the rest is what must come out. kept is the
// listener's return value, changed the mass scaling flag, and queued the number of collisions
// passed on to gameplay.
struct tRuleCase {
    const char* what;
    uint32_t typeA, typeB;
    uint32_t dataA, dataB;
    float momentum, engine;
    bool ownerB, fastBike;
    bool kept;
    float factorA, factorB;
    bool changed;
    int32_t queued;
};
// Cases show as their description, so that test names stay readable and stable.
void PrintTo(const tRuleCase& c, std::ostream* out) { *out << c.what; }


class WorldCollisionRules : public ::testing::TestWithParam<tRuleCase> {};

TEST_P(WorldCollisionRules, DecideTheContactAndItsFactors) {
    const tRuleCase& c = GetParam();
    cFakeGame game;
    game.mMomentum = c.momentum;
    game.mEngine = c.engine;
    game.mFastBike = c.fastBike;
    int owners[2];
    // Masks and groups are 0 because the listener is called directly. It judges a contact that the
    // filter has already let through, so only the types matter here.
    cPhysicsObject a(c.typeA, 0, 0), b(c.typeB, 0, 0);
    a.mOwner = &owners[0];
    b.mOwner = c.ownerB ? &owners[1] : nullptr;
    cWorldCollisionListener listener(&game);
    tContactModifiers out;
    EXPECT_EQ(listener.OnContactAdded(&a, &b, c.dataA, c.dataB, tContactPointInfo{}, &out), c.kept) << c.what;
    // The factors are checked in every row, also where the flag is clear: the plain rows expect 1
    // and the bumper rows 0, so the factors are to be read together with the flag.
    EXPECT_FLOAT_EQ(out.mInverseMassFactorA, c.factorA) << c.what;
    EXPECT_FLOAT_EQ(out.mInverseMassFactorB, c.factorB) << c.what;
    EXPECT_EQ(out.mApplyMassScaling, c.changed) << c.what;
    // Queuing does not depend on the contact being kept: the fast bike's contact is dropped and
    // still reported once.
    EXPECT_EQ(static_cast<int32_t>(game.mQueued.size()), c.queued) << c.what;
}

// Momentum of 100, 175 and 250 gives the prop a factor of 1, 0.5 and 0, which fits a straight fall
// over that range: (250 - 175) / 150 = 0.5. Engine values take effect above 10, so 11 scales and
// 10 does not. There the vehicle gets 1e-7 and the static 1 - 1e-7, which as a float is
// 0.99999988. A vehicle hitting a zombie gets 0, so the zombie cannot push it.
INSTANTIATE_TEST_SUITE_P(
    Table, WorldCollisionRules,
    ::testing::Values(
        tRuleCase{"bumper against a prop", 2, 256, 0, 99, 0, 0, true, false, false, 0, 0, false, 0},
        tRuleCase{"bumper against a driven vehicle", 256, 256, 99, 0, 0, 0, true, false, true, 0, 0, false, 0},
        tRuleCase{"prop pushed at 175", 2, 16, 0, 0, 175, 0, true, false, true, 0.5f, 1, true, 0},
        tRuleCase{"prop pushed at 250", 2, 16, 0, 0, 250, 0, true, false, true, 0, 1, true, 0},
        tRuleCase{"prop pushed at 100", 2, 16, 0, 0, 100, 0, true, false, true, 1, 1, false, 0},
        tRuleCase{"vehicle engine 11 on a static", 1, 256, 0, 0, 0, 11, true, false, true, 0.99999988f, 1e-7f, true,
                  0},
        tRuleCase{"vehicle engine 10 on a static", 1, 256, 0, 0, 0, 10, true, false, true, 1, 1, false, 0},
        tRuleCase{"vehicle runs into a zombie", 16, 256, 0, 0, 0, 0, true, false, true, 1, 0, true, 1},
        tRuleCase{"fast bike runs into a zombie", 16, 256, 0, 0, 0, 0, true, true, false, 1, 0, true, 1},
        tRuleCase{"player against a vehicle", 8, 256, 0, 0, 0, 0, true, false, true, 1, 1, false, 0},
        tRuleCase{"plain pair", 1, 2, 0, 0, 0, 0, true, false, true, 1, 1, false, 0}),
    tCaseName());

TEST(WorldCollisionListener, SelfContactsFixedPropsAndPendingRagdolls) {
    cFakeGame game;
    cWorldCollisionListener listener(&game);
    tContactModifiers out;
    cPhysicsObject bone(32, 0, 0), prop(2, 0, 0), other(2, 0, 0), zombie(16, 0, 0), player(8, 0, 0);
    // Parts of one ragdoll may touch each other, while two bodies of one plain prop may not,
    // though both calls pass the same object twice.
    EXPECT_TRUE(listener.OnContactAdded(&bone, &bone, 0, 0, {}, &out));
    EXPECT_FALSE(listener.OnContactAdded(&prop, &prop, 0, 0, {}, &out));
    // A dispenser does not move for the prop touching it.
    game.mFixedProp = &other;
    EXPECT_TRUE(listener.OnContactAdded(&prop, &other, 0, 0, {}, &out));
    EXPECT_FLOAT_EQ(out.mInverseMassFactorA, 1.0f);
    // A factor of 0 takes away the inverse mass, so the contact treats this side as immovable. The
    // other prop keeps 1 and does all the moving.
    EXPECT_FLOAT_EQ(out.mInverseMassFactorB, 0.0f);
    // A waiting ragdoll is woken by a plain touch; a player's touch is reported and dropped.
    game.mPending = &bone;
    EXPECT_TRUE(listener.OnContactAdded(&prop, &bone, 0, 0, {}, &out));
    EXPECT_EQ(game.mTouched, &bone);
    game.mPending = &zombie;
    EXPECT_FALSE(listener.OnContactAdded(&player, &zombie, 0, 0, {}, &out));
    // This counts over the whole test, so it also shows that none of the earlier contacts was
    // queued.
    EXPECT_EQ(game.mQueued.size(), 1u);
}

TEST(WorldCollisionListener, VehiclesListTwelveZombiesAtMost) {
    cVehicleZombieContacts contacts;
    // The values are never read. The list deals in addresses, so thirteen array elements serve as
    // thirteen zombies.
    int zombies[13];
    // Add answers with the place in the list. Adding zombie 3 again gives its old place 3 and
    // takes no new one, which is why zombie 11 then lands at 11.
    for (int32_t i = 0; i < 11; ++i) EXPECT_EQ(contacts.Add(&zombies[i]), i);
    EXPECT_EQ(contacts.Add(&zombies[3]), 3);
    EXPECT_EQ(contacts.Add(&zombies[11]), 11);
    // Full: nothing is added, and the answer names no listed zombie.
    EXPECT_EQ(contacts.Add(&zombies[12]), -1);
    // Zombie 3 is in the list, but a full list answers -1 before looking for it. A caller cannot
    // take -1 to mean that the zombie is not listed.
    EXPECT_EQ(contacts.Add(&zombies[3]), -1);
    EXPECT_EQ(contacts.GetCount(), 12);
    contacts.Remove(&zombies[0]);
    // Zombie 11 was last and now stands at 0: removal moves the last entry into the gap. Places
    // handed out earlier may therefore go stale after a Remove.
    EXPECT_EQ(contacts.Add(&zombies[11]), 0);
    EXPECT_EQ(contacts.GetCount(), 11);

    cFakeGame game;
    cWorldCollisionListener listener(&game);
    cPhysicsObject zombie(16, 0, 0), vehicle(256, 0, 0);
    tContactModifiers out;
    // One contact puts the zombie in the vehicle's list and its removal takes it out again, so the
    // two calls have to come in pairs.
    EXPECT_TRUE(listener.OnContactAdded(&zombie, &vehicle, 0, 0, {}, &out));
    EXPECT_EQ(game.mContacts.GetCount(), 1);
    listener.OnContactRemoved(&zombie, &vehicle);
    EXPECT_EQ(game.mContacts.GetCount(), 0);
}

TEST(WorldCollisionListener, ConfirmedReportsReadMaterialsOnlyInsideTheTable) {
    cFakeGame game;
    cWorldCollisionListener listener(&game);
    const uint32_t materials[] = {5, 6};
    tCollisionShape record;
    record.mMaterials = materials;
    record.mMaterialCount = 2;
    cPhysicsObject a(1, 0, 0), b(1, 0, 0);
    // Both sides share one record, so any difference between the two answers comes from the shape
    // keys alone.
    a.mShapeRecord = &record;
    b.mShapeRecord = &record;
    tCollisionReport report;
    // Key 1 is the last entry of the table and reads material 6. Key 2 equals the count and is
    // already outside, so that side is marked as having no material.
    report.mShapeKeyA = 1;
    report.mShapeKeyB = 2;
    listener.OnContactConfirmed(&a, &b, &report);
    ASSERT_EQ(game.mQueued.size(), 1u);
    EXPECT_TRUE(game.mQueued[0].report.mHasMaterialA);
    EXPECT_EQ(game.mQueued[0].report.mMaterialA, 6u);
    EXPECT_FALSE(game.mQueued[0].report.mHasMaterialB);
    report.mShapeKeyA = 0xFFFF;
    listener.OnContactConfirmed(&a, &b, &report);
    // 0xFFFF lies far past the two entries and is turned down in the same way. This is the second
    // queued report, as each confirmation adds one.
    EXPECT_FALSE(game.mQueued[1].report.mHasMaterialA);
}

}  // namespace
