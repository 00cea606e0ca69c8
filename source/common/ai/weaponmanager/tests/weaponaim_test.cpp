// The local player's aim: the reticle recovers by its rate once per update while the player may aim a
// firearm, the aim frame starts past the player and ends where the world stops it, and the two weapon
// pair entries match only their own keys.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "library/physicslib/common/physicsobject.h"
#include "source/common/ai/aimanager.h"
#include "source/common/ai/avmanager/avevent.h"
#include "source/common/ai/avmanager/avmanager.h"
#include "source/common/ai/environmentmanager/dynamicprop.h"
#include "source/common/ai/environmentmanager/environmentmanager.h"
#include "source/common/ai/environmentmanager/gameobjectfactory.h"
#include "source/common/ai/environmentmanager/tests/testitems.h"
#include "source/common/ai/weaponmanager/tests/scriptedshotworld.h"
#include "source/common/ai/weaponmanager/weaponmanager.h"
#include "source/common/assets/assetfactoryobjects/item/simpleitems.h"
#include "source/common/assets/assetfactoryobjects/item/weapon/weaponitems.h"
#include "source/common/assets/gameactors/gameactor.h"
#include "source/common/core/tests/gametestworld.h"

namespace {

// Keeps the ids of the events in the order they arrive, so a test can compare both their number
// and their sequence with one vector.
class cAVRecorder : public cAVListener {
public:
    void OnAVEvent(const tAVEvent* event) override { mIds.push_back(event->mId); }
    std::vector<int32_t> mIds;
};

// Each test gets its own world and fresh item definitions. Props are made from raw pointers to the
// items that the fixture owns, so the items must outlive the props: TearDown destroys the props,
// and the items go later with the fixture.
class WeaponAimTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The factory is shared process-wide, so it is created only when none exists, and the flag
        // lets TearDown destroy only the one made here.
        mOwnFactory = cGameObjectFactory::Instance() == nullptr;
        if (mOwnFactory) cGameObjectFactory::CreateInstance();
        mWorld = std::make_unique<gametest::cGameWorld>();
        mPistol = testsupport::MakeItem<cFirearmItem>("TestPistol");
        // The numbers leave room for one full shot and one clamped shot: 0.9 - 0.5 = 0.4, then 0.4
        // - 0.5 falls below 0.2. The reticle type 4 differs from the default 1, so a profile that
        // was not read would show.
        mPistol->mReticleBestAccuracy = 0.9f;
        mPistol->mReticleWorstAccuracy = 0.2f;
        mPistol->mReticleReturnToNormalAccuracyRate = 0.1f;
        mPistol->mReticleAccuracyDecreasePerShot = 0.5f;
        mPistol->mReticleType = 4;
        mCrate = testsupport::MakeItem<cPortableItem>("TestCrate");
        // This has to be the scene's local player, because SetAimProfile ignores every other
        // actor.
        mPlayer = mWorld->ActivePlayer(0);
    }
    void TearDown() override {
        // Props go first, while the world that holds their manager still exists; the factory goes
        // last, after the world.
        mWorld->Scene().GetAIManager()->GetEnvironmentManager()->DestroyAllObjects();
        mWorld.reset();
        if (mOwnFactory) cGameObjectFactory::DestroyInstance();
    }
    cWeaponManager& Weapons() {
        return *static_cast<cWeaponManager*>(mWorld->Scene().GetAIManager()->GetMember(AI_MEMBER_WEAPON_MANAGER));
    }
    cAVManager& AV() { return *mWorld->Scene().GetAIManager()->GetAVManager(); }

    bool mOwnFactory = false;
    std::unique_ptr<gametest::cGameWorld> mWorld;
    std::unique_ptr<cFirearmItem> mPistol;
    std::unique_ptr<cPortableItem> mCrate;
    cGameActor* mPlayer = nullptr;
};

TEST_F(WeaponAimTest, AccuracyRecoversByItsRateOncePerUpdateWhileAimingAndNeverPastTheBest) {
    cDynamicProp* pistol = mWorld->MakeProp("TestPistol", mPistol.get());
    ASSERT_NE(pistol, nullptr);
    cWeaponAim& aim = Weapons().GetAim();
    aim.SetAimProfile(mPlayer, pistol);
    EXPECT_FLOAT_EQ(aim.mAccuracy, 0.9f) << "a firearm starts at its best";
    EXPECT_EQ(aim.mReticleType, 4);
    aim.NoteShot();
    EXPECT_FLOAT_EQ(aim.mAccuracy, 0.4f);
    // 0.4 - 0.5 would be -0.1, which NoteShot raises to the worst accuracy, 0.2.
    aim.NoteShot();
    EXPECT_FLOAT_EQ(aim.mAccuracy, 0.2f) << "never below the worst";
    cAVRecorder recorder;
    AV().AddListener(&recorder);
    aim.SetActive(true);
    // Frame times that differ widely: the recovery counts updates, not seconds.
    const float frames[] = {0.001f, 1.0f, 0.016f, 5.0f, 0.5f, 0.2f, 0.1f, 0.3f};
    // Seven steps of 0.1 lead from 0.2 to 0.9; the eighth update finds the best already reached
    // and adds nothing.
    const float expected[] = {0.3f, 0.4f, 0.5f, 0.6f, 0.7f, 0.8f, 0.9f, 0.9f};
    for (int32_t i = 0; i < 8; ++i) {
        Weapons().Update(frames[i]);
        EXPECT_NEAR(aim.mAccuracy, expected[i], 1e-5f) << "update " << i;
    }
    // Clearing the flag posts nothing by itself. The next Update sees mAiming still set, posts AV
    // 40 and clears it, so the second one stays silent. The shot in between lowers 0.9 to 0.4,
    // which gives a wrong recovery room to show.
    aim.SetActive(false);
    aim.NoteShot();
    Weapons().Update(1.0f);
    Weapons().Update(1.0f);
    AV().RemoveListener(&recorder);
    EXPECT_FLOAT_EQ(aim.mAccuracy, 0.4f) << "no recovery once aiming ended";
    // The eighth frame counts too: AV 39 is posted even when the accuracy is already at its best.
    std::vector<int32_t> events(8, cWeaponAim::AV_AIMING);
    events.push_back(cWeaponAim::AV_AIM_ENDED);
    EXPECT_EQ(recorder.mIds, events) << "AV 39 every aiming update, AV 40 once when it ends";
}

TEST_F(WeaponAimTest, WithoutAFirearmTheAimKeepsItsDefaultsAndNeverAims) {
    cDynamicProp* crate = mWorld->MakeProp("TestCrate", mCrate.get());
    cDynamicProp* pistol = mWorld->MakeProp("TestPistol", mPistol.get());
    cWeaponAim& aim = Weapons().GetAim();
    // The pistol goes first so that its values, such as best 0.9 and type 4, have to be replaced;
    // on a new aim the defaults would be there anyway.
    aim.SetAimProfile(mPlayer, pistol);
    aim.SetAimProfile(mPlayer, crate);
    EXPECT_EQ(aim.GetWeapon(), nullptr);
    EXPECT_FLOAT_EQ(aim.mBestAccuracy, 1.0f);
    EXPECT_FLOAT_EQ(aim.mWorstAccuracy, 0.0f);
    EXPECT_FLOAT_EQ(aim.mReturnRate, 0.1f);
    EXPECT_FLOAT_EQ(aim.mDecreasePerShot, 1.0f);
    EXPECT_FLOAT_EQ(aim.mMinMovementRate, 0.05f);
    EXPECT_EQ(aim.mReticleType, 1);
    cAVRecorder recorder;
    AV().AddListener(&recorder);
    // Asking to aim is not enough: AimTargetIsValid also needs a weapon. mAiming is therefore
    // never set, and no AV 40 follows either.
    aim.SetActive(true);
    for (int32_t i = 0; i < 3; ++i) Weapons().Update(0.1f);
    AV().RemoveListener(&recorder);
    EXPECT_FLOAT_EQ(aim.mAccuracy, 1.0f);
    EXPECT_FALSE(aim.mAiming);
    EXPECT_TRUE(recorder.mIds.empty());
    // The weapon leaving play (AI event 47) forgets it as well.
    aim.SetAimProfile(mPlayer, pistol);
    // The pistol had to be set again for this, since the crate had already left the aim without a
    // weapon and the check would have passed regardless.
    Weapons().OnNotify47(pistol);
    EXPECT_EQ(aim.GetWeapon(), nullptr);
}

TEST_F(WeaponAimTest, TheAimRayStartsPastThePlayerAndEndsWhereTheWorldStopsIt) {
    cDynamicProp* pistol = mWorld->MakeProp("TestPistol", mPistol.get());
    cPhysicsObject wall;
    // With the view at the origin facing +z, the start lies 0.5 past the look-at point: 4 + 0.5 =
    // 4.5. Without a hit the aim point lies 100 from the camera, but the player's aim point 100
    // from the start, hence 104.5. A hit at 0.5 halves the way from 4.5 to 100, giving 4.5 + 47.75
    // = 52.25 for both.
    const struct {
        const char* mWhat;
        float mHeadingOffset;  // degrees
        COORD3 mLookAt;
        float mHit;  // fraction, -1 for none
        COORD3 mStart, mAimPoint, mPlayerAim;
    } cases[] = {
        {"a clear line reaches the aim distance", 0.0f, {0, 0, 4}, -1.0f, {0, 0, 4.5f}, {0, 0, 100}, {0, 0, 104.5f}},
        {"a hit ends the aim there", 0.0f, {0, 0, 4}, 0.5f, {0, 0, 4.5f}, {0, 0, 52.25f}, {0, 0, 52.25f}},
        {"the camera in front of the player starts behind it",
         0.0f,
         {0, 0, -3},
         -1.0f,
         {0, 0, -2.5f},
         {0, 0, 100},
         {0, 0, 97.5f}},
        {"the heading offset turns the frame", 90.0f, {0, 0, 0}, -1.0f, {0.5f, 0, 0}, {100, 0, 0}, {100.5f, 0, 0}},
    };
    for (const auto& c : cases) {
        // A new world for each case keeps mRays down to the single ray cast below.
        testsupport::cScriptedShotWorld world;
        if (c.mHit >= 0.0f) world.Add(c.mHit, &wall);
        cWeaponAim& aim = Weapons().GetAim();
        aim.SetAimProfile(mPlayer, pistol);
        // UpdateAimPoint writes the player's aim point only while the aim is active with a firearm
        // set.
        aim.SetActive(true);
        // Set in every case, zero included, because SetAimProfile leaves the offset of the
        // previous case in place.
        aim.mAimHeadingOffset = c.mHeadingOffset;
        aim.UpdateAimPoint(cWeaponAim::tView{}, c.mLookAt);
        // This must stop the test on failure, as the first ray is read next.
        ASSERT_EQ(world.mRays.size(), 1u) << c.mWhat;
        for (const auto& [got, want] :
             {std::pair{world.mRays[0].mFrom, c.mStart}, std::pair{aim.mAimPoint, c.mAimPoint},
              std::pair{aim.mPlayerAimPoint, c.mPlayerAim}}) {
            EXPECT_NEAR(got.x, want.x, 1e-3f) << c.mWhat;
            EXPECT_NEAR(got.y, want.y, 1e-3f) << c.mWhat;
            EXPECT_NEAR(got.z, want.z, 1e-3f) << c.mWhat;
        }
        // Leaving range mode drops the player's aim point.
        Weapons().OnPauseChanged(0);
        EXPECT_FALSE(aim.mPlayerAimSet) << c.mWhat;
    }
}

TEST_F(WeaponAimTest, WeaponPairEntriesMatchOnlyTheirOwnKeyAndItems) {
    cWeaponManager& weapons = Weapons();
    const uint32_t none = HashName("NONE");
    // A reference into the manager, so the edits below change entry 1 itself; entry 0 stays unused
    // with key -1.
    tPlayerWeaponPair& second = weapons.GetWeaponPair(1);
    second.mKey = 3;
    second.mItemHashes[1] = HashName("TestPistol");
    // Key and item must match within the same entry: key -1 finds entry 0, but the pistol is named
    // only in entry 1. Key 3 with "NONE" matches because only the middle one of its three names
    // was filled in.
    const struct {
        int32_t mKey;
        uint32_t mHash;
        int32_t mFound;
    } cases[] = {
        {-1, none, 0},  // an unused entry answers -1 with its "NONE" names
        {-1, HashName("TestPistol"), -1},
        {0, none, -1},  // -1 matches only -1
        {3, HashName("TestPistol"), 1},
        {3, none, 1},
        {3, HashName("TestCrate"), -1},
    };
    for (const auto& c : cases) EXPECT_EQ(weapons.FindPlayerWeaponPair(c.mKey, c.mHash), c.mFound) << c.mKey;
    cDynamicProp* pistol = mWorld->MakeProp("TestPistol", mPistol.get());
    cDynamicProp* crate = mWorld->MakeProp("TestCrate", mCrate.get());
    // The outfit key alone does not pair: the crate is not among the names of entry 1.
    EXPECT_FALSE(weapons.ActivateOutfitPair(3, crate));
    EXPECT_TRUE(weapons.ActivateOutfitPair(3, pistol));
    EXPECT_TRUE(weapons.ActivateOutfitPair(3, pistol)) << "again without harm";
    EXPECT_TRUE(second.mAchieved);
    EXPECT_FALSE(weapons.GetWeaponPair(0).mAchieved);
}

}  // namespace
