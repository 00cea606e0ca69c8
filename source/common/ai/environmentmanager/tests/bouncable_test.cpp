// Bouncables and bumpers: the bounce chain through a small world of zombie bodies, the glance, the
// launch speed floor, the phantom box, the static-prop contact; the bumper's colours and glide.
#include "source/common/ai/environmentmanager/bouncable.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "library/physicslib/common/physicsobject.h"
#include "library/renderlib/common/model.h"
#include "source/common/ai/environmentmanager/environmentmanager.h"
#include "source/common/ai/environmentmanager/gameobjectfactory.h"
#include "source/common/ai/environmentmanager/tests/propmodelbuilder.h"
#include "source/common/ai/environmentmanager/tests/testitems.h"
#include "source/common/ai/tests/lonezombie.h"
#include "source/common/ai/zombieinfo.h"
#include "source/common/assets/assetfactoryobjects/item/gameobjectitems.h"
#include "source/common/assets/assetfactoryobjects/item/infoitems.h"
#include "source/common/assets/assetfactoryobjects/item/weapon/playerweaponitem.h"
#include "source/common/assets/gameactors/gameactor.h"
#include "source/common/core/broadcastevents.h"
#include "source/common/core/tests/gametestworld.h"

namespace {

using testsupport::MakeItem;

// A body that keeps the velocity it is given.
class cVelocityBody : public cPhysicsObject {
public:
    // The bounce reads its incoming speed from the prop's body, so a test sets the speed here and
    // knows what the bounce will see.
    void SetLinearVelocity(const COORD3& velocity) override { mVelocity = velocity; }
    COORD3 GetLinearVelocity() const override { return mVelocity; }
    COORD3 mVelocity{0.0f, 0.0f, 0.0f};
};

// A world of zombie bodies: the phantom lists the zombies whose positions lie in its box, rays hit
// the other zombies whose bodies (a 0.5 sphere about the chest) they pass.
class cZombieWorld : public cBouncableServices {
public:
    // The running count also serves as the handle, which is enough as long as a test has no more
    // than one phantom at a time.
    int32_t AddPhantom() override { return ++mPhantoms; }
    void RemovePhantom(int32_t) override { --mPhantoms; }
    void SetPhantomBox(int32_t, const COORD3& low, const COORD3& high) override {
        mLow = low;
        mHigh = high;
    }
    // Tests the stored position of each zombie, not its body, and counts the faces of the box as
    // inside. The output stops at max, so the caller's array is never overrun.
    int32_t GetPhantomOverlaps(int32_t, tBounceCollidable* out, int32_t max) override {
        int32_t n = 0;
        for (cZombieInfo* zombie : mZombies) {
            const COORD3& p = zombie->GetPosition();
            if (n < max && p.x >= mLow.x && p.x <= mHigh.x && p.y >= mLow.y && p.y <= mHigh.y && p.z >= mLow.z &&
                p.z <= mHigh.z)
                out[n++].mZombie = zombie;
        }
        return n;
    }
    // Leaves out the zombie aimed at and the one just hit, so a result means that somebody else is
    // in the way. For each other zombie it finds the point of the segment closest to the chest.
    // From (0, 1, 0) to (0, 1, 4) with a zombie at (0, 0, 2), t is 0.5 and the distance 0, a hit.
    int32_t CastRay(int32_t, const COORD3& from, const COORD3& to, const cZombieInfo* target, const cZombieInfo* hit,
                    tBounceCollidable* hits, int32_t max) override {
        ++mRays;
        int32_t n = 0;
        for (cZombieInfo* zombie : mZombies) {
            if (zombie == target || zombie == hit || n >= max) continue;
            const COORD3 chest = zombie->GetPosition() + COORD3(0.0f, 1.0f, 0.0f);
            const COORD3 line = to - from;
            // The clamp keeps the closest point on the segment, so a body beyond either end does
            // not count. The floor under the divisor covers a ray of zero length.
            const float t = std::clamp(Dot(chest - from, line) / std::max(line.LengthSquared(), 1e-6f), 0.0f, 1.0f);
            if ((from + line * t - chest).Length() < 0.5f) hits[n++].mZombie = zombie;
        }
        return n;
    }
    bool IsOwnedLocally(const cDynamicProp&) override { return mOwned; }
    // The lower bound instead of a random value makes every launch repeatable.
    float RandomFloat(float minimum, float) override { return minimum; }
    // The same height as the chest in CastRay, so aim points and bodies agree.
    float GetZombieAimHeight(const cZombieInfo&, const COORD3&) override { return 1.0f; }
    // Catches the velocity of each throw, which is the bounce's result as the tests see it. The
    // body's own velocity is not changed here, so tests set it before the next hit.
    void Broadcast(cDynamicProp&, cBroadcastEvent& event) override {
        if (event.mBroadcastType == cPropThrownBroadcastEvent::TYPE)
            mThrows.push_back(static_cast<cPropThrownBroadcastEvent&>(event).mVelocity);
    }
    // The list of raw pointers stays valid while mBodies grows, because each zombie is allocated
    // on its own and only the owning pointers move.
    cZombieInfo* Add(const COORD3& at) {
        mBodies.push_back(std::make_unique<testsupport::cLoneZombie>());
        cZombieInfo* zombie = mBodies.back().get();
        zombie->StorePosition(at);
        mZombies.push_back(zombie);
        return zombie;
    }
    int32_t mPhantoms = 0;
    int32_t mRays = 0;
    bool mOwned = true;
    COORD3 mLow, mHigh;
    std::vector<std::unique_ptr<testsupport::cLoneZombie>> mBodies;
    std::vector<cZombieInfo*> mZombies;
    std::vector<COORD3> mThrows;
};

class BouncableTest : public ::testing::Test {
protected:
    void SetUp() override {
        cGameObjectFactory::CreateInstance();
        SetBouncableServices(&mWorldServices);
        // The mesh table is static and outlives a test. It is cleared before and after, so that no
        // test looks up meshes in a table built from another test's model.
        cBumper::ClearMeshTable();
        mManager = std::make_unique<cEnvironmentManager>(&mWorld.Scene());
        mInfo = MakeItem<cBouncableInfoItem>("BounceInfo");
        mInfo->mMaxZombiesToHit = 3;
        mItem = MakeItem<cPlayerWeaponItem>("Frisbee");
        // The bouncable info has to be a child of the weapon before Finalise and before any prop
        // is made: it is what turns the weapon's game object into a bouncable.
        mItem->AddChild(mInfo.get());
        mItem->Finalise();
        mBumperItem = MakeItem<cBumperItem>("BumperCar");
    }
    void TearDown() override {
        // The bodies belong to mBodies, not to the props, so they are detached while the props
        // still exist and before the manager destroys them.
        for (cBouncable* bouncable : mBouncables) bouncable->GetOwner()->mPhysicsObject = nullptr;
        mBouncables.clear();
        mManager.reset();
        cGameObjectFactory::DestroyInstance();
        SetBouncableServices(nullptr);
        cBumper::ClearMeshTable();
    }
    cBouncable& MakeBouncable(const COORD3& at, const COORD3& velocity) {
        tDynamicPropParams params;
        params.mItem = mItem.get();
        params.mName = "Frisbee";
        cDynamicProp* prop = mManager->CreateDynamicProp(params);
        prop->mTransform->mPosition = at;
        // The weapon's bouncable info makes its game object a bouncable.
        cBouncable* made = prop->GetExtension() != nullptr ? prop->GetExtension()->AsBouncable() : nullptr;
        EXPECT_NE(made, nullptr);
        mBouncables.push_back(made);
        cBouncable& bouncable = *made;
        mBodies.push_back(std::make_unique<cVelocityBody>());
        prop->mPhysicsObject = mBodies.back().get();
        // Must follow the line that attaches the body, since the body is what keeps the velocity.
        bouncable.SetLinearVelocity(velocity);
        return bouncable;
    }
    cBumper& MakeBumper(const COORD3& at) {
        tDynamicPropParams params;
        params.mItem = mBumperItem.get();
        params.mName = "BumperCar";
        params.mPosition = at;
        cDynamicProp* prop = mManager->CreateDynamicProp(params);
        prop->mTransform->mPosition = at;
        cBumper* bumper = prop->GetExtension() != nullptr ? prop->GetExtension()->AsBumper() : nullptr;
        EXPECT_NE(bumper, nullptr);
        // Reset comes after the position is set; the glide test then finds this place to be the
        // bumper's home.
        bumper->Reset();
        return *bumper;
    }
    // The prop arrives at the zombie it was launched at.
    void Arrive(cBouncable& bouncable, cZombieInfo* zombie) {
        // Half a unit short of the zombie along z and at chest height. Coming through the manager,
        // the hit also passes the checks on who may bounce.
        bouncable.GetOwner()->mTransform->mPosition = zombie->GetPosition() + COORD3(0.0f, 1.0f, -0.5f);
        EXPECT_TRUE(mManager->OnThrownPropHitZombie(nullptr, bouncable.GetOwner(), zombie));
    }

    gametest::cGameWorld mWorld;
    cZombieWorld mWorldServices;
    std::unique_ptr<cEnvironmentManager> mManager;
    std::unique_ptr<cBouncableInfoItem> mInfo;
    std::unique_ptr<cPlayerWeaponItem> mItem;
    std::vector<cBouncable*> mBouncables;
    std::vector<std::unique_ptr<cVelocityBody>> mBodies;
    std::unique_ptr<cBumperItem> mBumperItem;
};

// Each hit sets a new speed and shows another rule of the launch. Incoming 10 is raised to the
// floor of 16, incoming 30 leaves at three quarters, 22.5, and the third hit reaches the limit of
// 3 set in SetUp, so it glances off at 0.4 x 10 = 4 although the earlier zombies are still near.
TEST_F(BouncableTest, ThreeHitsSpringFromZombieToZombieThenGlanceOffAtFortyPercent) {
    cZombieInfo* first = mWorldServices.Add({0.0f, 0.0f, 0.0f});
    cZombieInfo* second = mWorldServices.Add({0.0f, 0.0f, 3.0f});
    cZombieInfo* third = mWorldServices.Add({3.0f, 0.0f, 3.0f});
    mWorldServices.Add({30.0f, 0.0f, 0.0f});  // outside the box
    cBouncable& bouncable = MakeBouncable({0.0f, 1.0f, -0.5f}, {0.0f, 0.0f, 10.0f});
    EXPECT_EQ(mWorldServices.mPhantoms, 1);
    // -1 means that no targets have been gathered yet, which differs from 0, a search that found
    // nobody.
    EXPECT_EQ(bouncable.GetTargetCount(), -1);

    // Hit from behind: the rebound points back, but the only candidates lie ahead.
    Arrive(bouncable, first);
    EXPECT_EQ(bouncable.GetMaxHits(), 3);
    EXPECT_EQ(bouncable.GetHits(), 1);
    ASSERT_EQ(mWorldServices.mThrows.size(), 1u);
    const COORD3 toSecond = mWorldServices.mThrows[0];
    EXPECT_GT(toSecond.z, 0.0f);
    // Only the horizontal part is compared, because a launch at a target also gets an upward part.
    EXPECT_NEAR(std::sqrt(toSecond.x * toSecond.x + toSecond.z * toSecond.z), 16.0f, 1e-3f);

    bouncable.SetLinearVelocity({0.0f, 0.0f, 30.0f});
    Arrive(bouncable, second);
    ASSERT_EQ(mWorldServices.mThrows.size(), 2u);
    EXPECT_GT(mWorldServices.mThrows[1].x, 0.0f);  // on to the third
    EXPECT_NEAR(std::sqrt(mWorldServices.mThrows[1].x * mWorldServices.mThrows[1].x +
                          mWorldServices.mThrows[1].z * mWorldServices.mThrows[1].z),
                22.5f, 1e-3f);

    bouncable.SetLinearVelocity({10.0f, 0.0f, 0.0f});
    Arrive(bouncable, third);
    EXPECT_EQ(bouncable.GetHits(), 3);
    ASSERT_EQ(mWorldServices.mThrows.size(), 3u);
    EXPECT_NEAR(mWorldServices.mThrows[2].Length(), 4.0f, 1e-4f);
}

// Each refusal has a cause of its own: no zombie, no prop, a prop that is not a bouncable, and a
// bouncable with a holder. The last call repeats the refused one after the parent is cleared,
// which shows that the holder alone had stopped it.
TEST_F(BouncableTest, OnlyABouncableNobodyHoldsSpringsOnFromAZombieItHits) {
    cZombieInfo* zombie = mWorldServices.Add({0.0f, 0.0f, 0.0f});
    cBouncable& bouncable = MakeBouncable({0.0f, 1.0f, -0.5f}, {0.0f, 0.0f, 10.0f});
    EXPECT_FALSE(mManager->OnThrownPropHitZombie(nullptr, bouncable.GetOwner(), nullptr));
    EXPECT_FALSE(mManager->OnThrownPropHitZombie(nullptr, nullptr, zombie));
    cBumper& bumper = MakeBumper({0.0f, 0.0f, 0.0f});
    EXPECT_FALSE(mManager->OnThrownPropHitZombie(nullptr, bumper.GetOwner(), zombie));
    cPlayerActor holder(&mWorld.Scene(), 0, 0);
    bouncable.mParentLink.mParent.SetActor(&holder);
    EXPECT_FALSE(mManager->OnThrownPropHitZombie(nullptr, bouncable.GetOwner(), zombie));
    EXPECT_TRUE(mWorldServices.mThrows.empty());
    // The holder is a local, so the link must be cleared before the test ends in any case.
    bouncable.mParentLink.mParent.Clear();
    EXPECT_TRUE(mManager->OnThrownPropHitZombie(nullptr, bouncable.GetOwner(), zombie));
    EXPECT_EQ(mWorldServices.mThrows.size(), 1u);
}

TEST_F(BouncableTest, WithNobodyNearTheFirstZombieItGlancesOff) {
    cZombieInfo* first = mWorldServices.Add({0.0f, 0.0f, 0.0f});
    mWorldServices.Add({6.0f, 0.0f, 0.0f});  // beyond 5 horizontally
    // The prop hits at y 1, so the box spans y from 0 to 2 and this zombie at 2.5 is above it,
    // though it is near enough in z.
    mWorldServices.Add({0.0f, 2.5f, 2.0f});  // beyond 1 vertically
    cBouncable& bouncable = MakeBouncable({0.0f, 1.0f, -0.5f}, {0.0f, 0.0f, 10.0f});
    Arrive(bouncable, first);
    // The search has run and come back empty, so the count is 0 and no longer -1. The glance
    // leaves at 0.4 x 10 = 4.
    EXPECT_EQ(bouncable.GetTargetCount(), 0);
    ASSERT_EQ(mWorldServices.mThrows.size(), 1u);
    EXPECT_NEAR(mWorldServices.mThrows[0].Length(), 4.0f, 1e-4f);
}

TEST_F(BouncableTest, AZombieBehindAnotherIsNoCandidate) {
    cZombieInfo* first = mWorldServices.Add({0.0f, 0.0f, 0.0f});
    cZombieInfo* near = mWorldServices.Add({0.0f, 0.0f, 2.0f});
    // The box reaches five units from the prop at z -0.5, to z 4.5, so this zombie is inside it.
    // Only the ray test, which meets the body at z 2 on the way, can rule it out.
    cZombieInfo* hidden = mWorldServices.Add({0.0f, 0.0f, 4.0f});
    cBouncable& bouncable = MakeBouncable({0.0f, 1.0f, -0.5f}, {0.0f, 0.0f, 10.0f});
    Arrive(bouncable, first);
    EXPECT_EQ(bouncable.GetTargetCount(), 1);
    EXPECT_EQ(bouncable.GetTarget(0), near);
    (void)hidden;
}

TEST_F(BouncableTest, ACandidateFreedOrReusedBeforeItsTurnIsNoTarget) {
    cZombieInfo* first = mWorldServices.Add({0.0f, 0.0f, 0.0f});
    cZombieInfo* second = mWorldServices.Add({0.0f, 0.0f, 3.0f});
    cZombieInfo* third = mWorldServices.Add({3.0f, 0.0f, 3.0f});
    cBouncable& bouncable = MakeBouncable({0.0f, 1.0f, -0.5f}, {0.0f, 0.0f, 10.0f});
    Arrive(bouncable, first);
    ASSERT_EQ(bouncable.GetTargetCount(), 2);
    // The same object starts a new life, so the stored pointer is still good but no longer means
    // the zombie that was gathered. GetTarget has to notice this and return null.
    third->MarkFree();
    third->TakeInUse(0, 0);
    EXPECT_EQ(bouncable.GetTarget(1), nullptr);
    bouncable.SetLinearVelocity({0.0f, 0.0f, 30.0f});
    Arrive(bouncable, second);
    ASSERT_EQ(mWorldServices.mThrows.size(), 2u);
    // One bounce of the three is still left, but the only other candidate no longer counts. The
    // result is 30 x 0.4 = 12 and not a launch at 22.5.
    EXPECT_NEAR(mWorldServices.mThrows[1].Length(), 12.0f, 1e-3f) << "it glances off at forty percent";
}

// Three quarters of 40 is 30, while 1 and 0 are raised to 16. For ten units at speed 16, 98.1 /
// 256 = 0.383, whose arcsine is 0.393 rad; half of it gives an upward part of 16 x 0.195 = 3.13,
// and the horizontal part stays at the full 16. At 100 units the ratio is 3.83, which has no
// arcsine, so the launch is flat.
TEST_F(BouncableTest, LaunchSpeedHasAFloorAndAnUnreachableTargetIsLaunchedFlat) {
    struct tCase {
        float mSpeed;
        float mDistance;
        float mHorizontal;
        float mUp;
    } cases[] = {
        {1.0f, 0.0f, 16.0f, 0.0f},
        {40.0f, 0.0f, 30.0f, 0.0f},
        // 9.81 x 10 / 256 is in range: half its arcsine.
        {0.0f, 10.0f, 16.0f * std::cos(0.0f), 16.0f * std::sin(0.5f * std::asin(98.1f / 256.0f))},
        {0.0f, 100.0f, 16.0f, 0.0f},  // out of range
    };
    for (const tCase& c : cases) {
        const COORD3 v = cBouncable::FlatLaunchVelocity({0.0f, 0.0f, 0.0f}, {c.mDistance, 0.0f, 0.0f}, c.mSpeed);
        // At distance 0 there is no direction to launch in, so only the upward part is checked for
        // those rows.
        if (c.mDistance > 0.0f) {
            EXPECT_NEAR(v.x, c.mHorizontal, 1e-3f) << c.mSpeed;
        }
        EXPECT_NEAR(v.y, c.mUp, 1e-3f) << c.mDistance;
    }
}

TEST_F(BouncableTest, ThePhantomBoxFollowsThePropWithinItsLimitsAndOnlyTheOwnerBounces) {
    cBouncable& bouncable = MakeBouncable({99998.0f, 0.0f, -3.0f}, {});
    // One update moves the box to the prop: five units each way horizontally and one vertically.
    // The upper x would be 100003 and is held at 99999, while the lower x of 99993 is within the
    // limit and unchanged.
    bouncable.Update(0.0f);
    EXPECT_FLOAT_EQ(bouncable.GetBoxMax().x, 99999.0f);
    EXPECT_FLOAT_EQ(bouncable.GetBoxMin().x, 99993.0f);
    EXPECT_FLOAT_EQ(bouncable.GetBoxMin().y, -1.0f);
    EXPECT_FLOAT_EQ(bouncable.GetBoxMax().z, 2.0f);

    mWorldServices.mOwned = false;
    cZombieInfo* zombie = mWorldServices.Add({0.0f, 0.0f, 0.0f});
    // On a machine that does not own the prop the bounce ends before the search: there is no
    // throw, and the target count stays at -1.
    bouncable.BounceOffZombie(bouncable.GetOwner(), zombie, nullptr);
    EXPECT_TRUE(mWorldServices.mThrows.empty());
    EXPECT_EQ(bouncable.GetTargetCount(), -1);
}

TEST_F(BouncableTest, AContactWithAnotherPropLeavesTheBouncesButAPropThatIsNotStaticDoesNot) {
    cZombieInfo* first = mWorldServices.Add({0.0f, 0.0f, 0.0f});
    cBouncable& bouncable = MakeBouncable({0.0f, 1.0f, -0.5f}, {0.0f, 0.0f, 10.0f});
    Arrive(bouncable, first);
    // The prop's own pointer serves as an example of a dynamic prop. The hit count must still be 1
    // afterwards, so that the chain can go on.
    EXPECT_EQ(bouncable.Contact(bouncable.GetOwner()), 0);  // a dynamic prop
    EXPECT_EQ(bouncable.GetHits(), 1);
    EXPECT_EQ(bouncable.Contact(nullptr), 0);
    // Drops the gathered targets along with the hits, so the next hit would search afresh.
    bouncable.Reset();
    EXPECT_EQ(bouncable.GetTargetCount(), -1);
    EXPECT_EQ(bouncable.Contact(nullptr), 0);  // no bounces left: the hit count
}

// Each update covers a fixed share of what is left, whatever the time passed, so updates of 0 s
// still move it. Going home, 10 becomes 10 x 0.97 = 9.7.
TEST_F(BouncableTest, ABumperGlidesHomeByThreePercentAndToItsTargetByFiveUntilClose) {
    cBumper& bumper = MakeBumper({0.0f, 0.0f, 0.0f});
    EXPECT_STREQ(bumper.GetTypeName(), "Bumper");
    bumper.mPositionControl = true;
    bumper.GetOwner()->mTransform->mPosition = COORD3(10.0f, 0.0f, 0.0f);
    bumper.Update(0.0f);
    EXPECT_FLOAT_EQ(bumper.GetOwner()->mTransform->mPosition.x, 9.7f);
    // The remaining distance shrinks by 0.97 each time and is around 1e-26 in the end, still a
    // positive float. A snap to the home position would make it exactly 0.
    for (int32_t i = 0; i < 2000; ++i) bumper.Update(0.0f);
    EXPECT_GT(bumper.GetOwner()->mTransform->mPosition.x, 0.0f);  // never snaps

    bumper.GetOwner()->mTransform->mPosition = COORD3(0.0f, 0.0f, 0.0f);
    bumper.mTargetPosition = COORD3(0.0f, 0.0f, 1.0f);
    bumper.mMovingToTarget = true;
    bumper.Update(0.0f);
    EXPECT_FLOAT_EQ(bumper.GetOwner()->mTransform->mPosition.z, 0.05f);
    int32_t frames = 1;
    // Of one unit, 0.95 to the power of the update count remains. That falls below 0.011 after 88
    // updates, so the cap is never near and only keeps a bumper that does not arrive from hanging
    // the test.
    while (bumper.mMovingToTarget && frames < 1000) {
        bumper.Update(0.0f);
        ++frames;
    }
    EXPECT_FALSE(bumper.mMovingToTarget);
    EXPECT_LT(1.0f - bumper.GetOwner()->mTransform->mPosition.z, 0.011f);
    bumper.mGlowTime = 1.0f;
    // Unlike the glide, the glow runs down by the seconds passed.
    bumper.Update(0.25f);
    EXPECT_FLOAT_EQ(bumper.mGlowTime, 0.75f);
}

TEST_F(BouncableTest, ABumperShowsItsColourAndGlowAndAShorterModelIsNeverIndexedPastItsMeshes) {
    testsupport::cPropModelBuilder full;
    for (const char* name : cBumper::MESH_NAMES) full.Mesh(name, false);
    cModel fullModel = full.Build();
    cTransModel fullInstance(&fullModel);
    cBumper& bumper = MakeBumper({0.0f, 0.0f, 0.0f});
    bumper.GetOwner()->mModelInstance = &fullInstance;
    // An arbitrary pattern that no colour would produce, so that any write by ApplyColour would
    // show.
    fullInstance.mHiddenMeshes = 0x5;
    bumper.ApplyColour();  // -1: nothing changes
    EXPECT_EQ(fullInstance.mHiddenMeshes, 0x5u);

    bumper.mColour = 1;
    bumper.ApplyColour();
    const uint64_t all = (uint64_t{1} << 24) - 1;
    // A set bit hides a mesh, so the inverted mask lists the visible ones. Colour 1 starts at mesh
    // 6 and shows bits 6 to 9; with the glow on, bits 10 and 11 join them, which makes six meshes
    // to a colour.
    EXPECT_EQ(~fullInstance.mHiddenMeshes & all, uint64_t{0xF} << 6);  // blue's four plain meshes
    bumper.mGlowTime = 1.0f;
    bumper.ApplyColour();
    EXPECT_EQ(~fullInstance.mHiddenMeshes & all, uint64_t{0x3F} << 6);
    EXPECT_EQ(cBumper::GetMeshIndex(23), 23);

    // The table came from the full model; a model of three meshes takes only what it has.
    testsupport::cPropModelBuilder short3;
    for (int32_t i = 0; i < 3; ++i) short3.Mesh(cBumper::MESH_NAMES[i], false);
    cModel shortModel = short3.Build();
    cTransModel shortInstance(&shortModel);
    cBumper& other = MakeBumper({0.0f, 0.0f, 0.0f});
    other.GetOwner()->mModelInstance = &shortInstance;
    // At six meshes to a colour, colour 3 starts at mesh 18. The short model has none of those, so
    // nothing is left to show and its three meshes are all hidden.
    other.mColour = 3;
    other.ApplyColour();
    EXPECT_EQ(shortInstance.mHiddenMeshes, 0x7u);  // red's meshes hidden, nothing past the third
    // Both instances are locals of this test, while the bumpers' props live until TearDown.
    bumper.GetOwner()->mModelInstance = nullptr;
    other.GetOwner()->mModelInstance = nullptr;
}

}  // namespace
