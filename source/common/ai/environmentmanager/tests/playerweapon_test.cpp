// The player weapon base: pending activation, the filter bits of activation, pick-up and hiding, the
// helicopter weapons' zombie attraction, linked props and tipping, the item queries, break pieces, the
// health of a consumable, the animation bank switch, the breakable category, release with a stand-in,
// the bounce of a free projectile off an actor, the stick rules, the bleeding of a stuck zombie and the
// linked props of a save or a peer.
#include "source/common/ai/environmentmanager/playerweapon.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <memory>
#include <vector>

#include "library/physicslib/common/physicsobject.h"
#include "library/systemlib/common/asyncfilesystem.h"
#include "library/systemlib/common/datafilemanager.h"
#include "library/systemlib/common/filesystem.h"
#include "library/systemlib/common/thread.h"
#include "source/common/ai/aistreams.h"
#include "source/common/ai/environmentmanager/environmentmanager.h"
#include "source/common/ai/environmentmanager/explosive.h"
#include "source/common/ai/environmentmanager/gameobjectfactory.h"
#include "source/common/ai/environmentmanager/tests/testitems.h"
#include "source/common/ai/gameservices/hitservices.h"
#include "source/common/ai/gameservices/itemslotservices.h"
#include "source/common/ai/hitinfo.h"
#include "source/common/ai/tests/lonezombie.h"
#include "source/common/ai/zombieinfo.h"
#include "source/common/ai/zombieeventsmanager/zombieattractionlist.h"
#include "source/common/assets/assetfactoryobjects/item/infoitems.h"
#include "source/common/assets/assetfactoryobjects/item/weapon/playerweaponitem.h"
#include "source/common/assets/assetfactoryobjects/item/weapon/weaponitems.h"
#include "source/common/assets/assetmanager.h"
#include "source/common/assets/assetmanagers/zombiemanager/zombiemanager.h"
#include "source/common/assets/gameactors/gameactor.h"
#include "source/common/assets/gameactors/humanactor.h"
#include "source/common/core/broadcastevents.h"
#include "source/common/core/config.h"
#include "source/common/core/scene.h"
#include "source/common/core/tests/gametestworld.h"
#include "source/common/online/onlinesession.h"
#include "source/common/online/testing/onlinetesthook.h"
#include "library/systemlib/testing/testsupport.h"
#include "tools/renderdata/renderdata.h"

namespace {

using gametest::cGameWorld;
using testsupport::MakeItem;

// A body that keeps its velocity, so weapons can be moved without a physics world.
class cVelocityBody : public cPhysicsObject {
public:
    COORD3 GetLinearVelocity() const override { return mVelocity; }
    void SetLinearVelocity(const COORD3& velocity) override { mVelocity = velocity; }
    // Zero until a test writes it. The weapon's bounce writes back through SetLinearVelocity into
    // this same field, so a test sets the speed before Update and reads the result after it.
    COORD3 mVelocity{0.0f, 0.0f, 0.0f};
};

// One call of OnPropTouchedActor. The contact is copied, so it can be read after Update has
// returned; the actor is only borrowed and has to outlive the check.
struct tTouch {
    cGameActor* mActor;
    tWeaponContact mContact;
};

// Answers what a weapon asks about the world from plain fields a test can set, and keeps what the
// weapon reports. The fixture installs it for the length of one test, so nothing recorded here
// reaches the next test.
class cRecordingWeaponServices : public cPlayerWeaponServices {
public:
    bool HasWeaponManager(const cScene&) override { return mWeaponManager; }
    // A slot outside mActors gives null, just like a slot that was filled with null. Tests use the
    // second form to put an empty slot ahead of a filled one, which shows that a gap does not end
    // the sweep.
    cGameActor* GetSweepActor(const cScene&, int32_t slot) override {
        return slot >= 0 && slot < static_cast<int32_t>(mActors.size()) ? mActors[slot] : nullptr;
    }
    // Every actor stands at the same place, whichever one is asked for. A test that needs two
    // actors apart would have to look at the argument here.
    COORD3 GetActorPosition(const cGameActor&) override { return mActorPosition; }
    float GetActorHeight(const cGameActor&) override { return 2.0f; }
    void OnPropTouchedActor(cDynamicProp&, cGameActor& actor, const tWeaponContact& contact) override {
        mTouches.push_back({&actor, contact});
    }
    // Category 7 is the one category with a pick, the name 42, which GetBreakableItem then turns
    // into mBreakableItem. Any other category gives -1 for no pick. The category is noted before
    // the answer, so a question that got no pick is still counted.
    int32_t PickBreakableSpawnName(int32_t category) override {
        mPickedCategories.push_back(category);
        return category == 7 ? 42 : -1;
    }
    const cBaseItem* GetBreakableItem(int32_t name) override { return name == 42 ? mBreakableItem : nullptr; }

    // Turned off by the item query test, where the lists of projectile, special group and named
    // items are expected to answer no for weapons they otherwise accept.
    bool mWeaponManager = true;
    std::vector<cGameActor*> mActors;
    COORD3 mActorPosition{0.0f, 0.0f, 0.0f};
    std::vector<tTouch> mTouches;
    std::vector<int32_t> mPickedCategories;
    const cBaseItem* mBreakableItem = nullptr;
};

// Builds a scene, a manager and the recorded services for each test, and makes weapons from items
// by name. Weapons and props belong to the manager, while items and bodies belong to the test, so
// the manager must always be dropped before those two.
class PlayerWeaponTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The factory and the services are in place before the manager is made, and TearDown
        // removes them only after the manager is gone, so props are created and destroyed with
        // both available.
        cGameObjectFactory::CreateInstance();
        SetPlayerWeaponServices(&mServices);
        // The session state is global, so the same values are set before and after each test;
        // whatever a test leaves there does not reach the next one.
        SetOnlineSessionState(true, nullptr);
        mManager = std::make_unique<cEnvironmentManager>(&mWorld.Scene());
    }
    void TearDown() override {
        // Comes first because destroying the props may still use the factory and the services that
        // the next lines take away.
        ReleaseWorld();
        cGameObjectFactory::DestroyInstance();
        SetPlayerWeaponServices(nullptr);
        SetOnlineSessionState(true, nullptr);
    }
    // The props go before the bodies and items a test made for them.
    void ReleaseWorld() {
        // The body is owned by mBodies. With the pointer cleared, the teardown of the prop finds
        // no body and cannot release one that a unique_ptr will free later.
        for (cDynamicProp* prop : mWithBodies) prop->mPhysicsObject = nullptr;
        // Many tests call this themselves and TearDown calls it again. After the reset below, the
        // pointers in this list would point at destroyed props, so the list has to be empty by the
        // second call.
        mWithBodies.clear();
        mManager.reset();
    }
    // Makes a prop from the item and returns the weapon built on it, or null when no prop was
    // made, when the prop has no extension, or when the extension is no weapon. The item is
    // borrowed: an item that is a local of a test needs ReleaseWorld before it goes out of scope.
    // With ready set, the loaded bits are there from the start, so Activate takes effect at once
    // instead of waiting for an update.
    cPlayerWeapon* MakeWeapon(const cBaseItem* item, bool ready = true) {
        tDynamicPropParams params;
        params.mItem = item;
        cDynamicProp* prop = mManager->CreateDynamicProp(params);
        if (prop == nullptr || prop->GetExtension() == nullptr) return nullptr;
        if (ready) prop->mTransform->mFlag2 |= cPlayerWeapon::FLAG2_LOADED;
        return prop->GetExtension()->AsPlayerWeapon();
    }
    // Keeps the item in mItems, so it lives past the test body and no ReleaseWorld is needed for
    // it there. The newest item is always mItems.back(), which lets a test change the record of
    // the weapon it has just made.
    cPlayerWeapon* MakeNamed(const char* name, bool ready = true) {
        mItems.push_back(MakeItem<cPlayerWeaponItem>(name));
        return MakeWeapon(mItems.back().get(), ready);
    }
    // Hands the weapon a body whose mask starts as the given filter. The reference stays good when
    // more bodies are added, because growing the vector moves the unique_ptrs and not the bodies.
    // The owner is remembered so that ReleaseWorld can take the body away again.
    cVelocityBody& GiveBody(cPlayerWeapon& weapon, uint32_t filter = 0) {
        mBodies.push_back(std::make_unique<cVelocityBody>());
        cVelocityBody& body = *mBodies.back();
        body.mMask = filter;
        weapon.GetOwner()->mPhysicsObject = &body;
        mWithBodies.push_back(weapon.GetOwner());
        return body;
    }
    cDynamicProp* MakePlainProp(const COORD3& at) {
        tDynamicPropParams params;
        params.mName = "Plank";
        cDynamicProp* prop = mManager->CreateDynamicProp(params);
        prop->mTransform->mPosition = at;
        return prop;
    }

    cGameWorld mWorld;
    cRecordingWeaponServices mServices;
    // Declared before the items and bodies, so plain member destruction would free those first and
    // the manager last. TearDown therefore resets it by hand through ReleaseWorld. The world
    // stands above it and outlives it in either case, which the manager needs as it holds the
    // scene.
    std::unique_ptr<cEnvironmentManager> mManager;
    std::vector<std::unique_ptr<cPlayerWeaponItem>> mItems;
    std::vector<std::unique_ptr<cVelocityBody>> mBodies;
    std::vector<cDynamicProp*> mWithBodies;
};

// ---- Activation ----

TEST_F(PlayerWeaponTest, AWeaponActivatedBeforeItLoadsBecomesActiveOnTheFirstUpdateAfterLoading) {
    // Made without the loaded bits, so the call to Activate below can only be remembered.
    cPlayerWeapon* weapon = MakeNamed("Bat", false);
    ASSERT_NE(weapon, nullptr);
    EXPECT_STREQ(weapon->GetTypeName(), "PlayerWeapon");
    // Construction marks the owner's third flag word as a weapon's.
    EXPECT_EQ(weapon->GetOwner()->GetDynamicTransform()->mFlag3 & 0xCu, 0x8u);

    weapon->Activate();
    EXPECT_FALSE(weapon->IsActiveWeapon());
    EXPECT_TRUE(weapon->IsActivationPending());
    // An update alone must not finish the activation; the weapon is still unloaded, so the request
    // stays pending and is not lost.
    weapon->Update(0.1f);
    EXPECT_TRUE(weapon->IsActivationPending());

    // From here the load is complete, and the next update carries out the request made earlier.
    // Nobody calls Activate a second time in this test.
    weapon->GetOwner()->mTransform->mFlag2 |= tPropFlags::FLAG2_READY;
    weapon->Update(0.1f);
    EXPECT_TRUE(weapon->IsActiveWeapon());
    EXPECT_FALSE(weapon->IsActivationPending());
    EXPECT_NE(weapon->GetOwner()->mTransform->mFlag & tPropFlags::FLAG_INSTANCE_READY, 0u);

    // Losing the load while active waits again, and comes back by itself.
    weapon->GetOwner()->mTransform->mFlag2 &= ~tPropFlags::FLAG2_MODEL_LOADED;
    // Only one of the load bits was cleared. That is enough to stop the weapon, and setting that
    // single bit again is enough to bring it back, since the others were never taken away.
    weapon->Update(0.1f);
    EXPECT_FALSE(weapon->IsActiveWeapon());
    EXPECT_TRUE(weapon->IsActivationPending());
    weapon->GetOwner()->mTransform->mFlag2 |= tPropFlags::FLAG2_MODEL_LOADED;
    weapon->Update(0.1f);
    EXPECT_TRUE(weapon->IsActiveWeapon());
}

TEST_F(PlayerWeaponTest, ActivationAddsTheFilterBitExceptForTheBlowersAndTheDriller) {
    struct {
        const char* mName;
        uint32_t mFilter;
    } const cases[] = {
        {"BaseballBat", 0x10u}, {"Chainsaw", 0x10u}, {"LeafBlower", 0u}, {"ParaBlower", 0u},
        {"ZombieThrower", 0u},  {"Driller", 0u},     {"GemBlower", 0u},
    };
    // The body is given before Activate, because activation changes the mask of the body present
    // at that moment. Each mask starts at 0x1 to show that bits are added and not replaced: the
    // bat ends at 0x11, the leaf blower stays at 0x1. All of them become active, so a missing bit
    // does not mean a refused activation.
    for (const auto& c : cases) {
        cPlayerWeapon* weapon = MakeNamed(c.mName);
        ASSERT_NE(weapon, nullptr) << c.mName;
        cVelocityBody& body = GiveBody(*weapon, 0x1u);
        weapon->Activate();
        EXPECT_TRUE(weapon->IsActiveWeapon()) << c.mName;
        EXPECT_EQ(body.mMask, 0x1u | c.mFilter) << c.mName;
    }
}

TEST_F(PlayerWeaponTest, HelicopterWeaponsAttractZombiesWhileActiveAndKeepRunningWhenLetGo) {
    // The list belongs to the scene and finds its entries by the owner prop, so the test asks for
    // the prop and not for the weapon.
    cZombieAttractionList* attractions = GetZombieAttractionList(&mWorld.Scene());
    ASSERT_NE(attractions, nullptr);
    for (const char* name : {"RCHelicopter", "HeliBlade"}) {
        cPlayerWeapon* weapon = MakeNamed(name);
        weapon->Activate();
        const cZombieAttractionList::tEntry* entry = attractions->Find(weapon->GetOwner());
        ASSERT_NE(entry, nullptr) << name;
        // The list keeps the radius squared: 225 is 15 times 15.
        EXPECT_EQ(entry->mRadiusSq, 225.0f);
        EXPECT_EQ(entry->mMaximum, 100);
        EXPECT_EQ(entry->mFlag, 1);
        // Letting go is not the end for these two. They stay active, and with them the attraction;
        // only Deactivate removes the entry, which is why the lookup comes after that call.
        weapon->OnReleased(nullptr);
        EXPECT_TRUE(weapon->IsActiveWeapon()) << name;
        weapon->Deactivate();
        EXPECT_EQ(attractions->Find(weapon->GetOwner()), nullptr) << name;
    }
    // The ordinary case for contrast: no entry while active, and letting go stops the weapon.
    cPlayerWeapon* bat = MakeNamed("BaseballBat");
    bat->Activate();
    EXPECT_EQ(attractions->Find(bat->GetOwner()), nullptr);
    bat->OnReleased(nullptr);
    EXPECT_FALSE(bat->IsActiveWeapon());
}

// ---- Filters of pick-up and hiding ----

TEST_F(PlayerWeaponTest, PickingUpKeepsOnlyTheCarryBitAndHidingAddsTheHiddenBits) {
    cPlayerWeapon* weapon = MakeNamed("BaseballBat");
    // One bit that must survive and a group of others that must not. Picking up drops 0x1234,
    // keeps 0x400000 and adds 0x250000, which leaves 0x650000.
    cVelocityBody& body = GiveBody(*weapon, 0x400000u | 0x1234u);
    weapon->OnPickedUp(nullptr);
    EXPECT_EQ(body.mMask, 0x400000u | 0x250000u);
    // Set by hand before hiding. The bits hiding adds, 0x50000, are already part of the 0x250000
    // from the pick-up, so without a fresh mask the test could not tell whether hiding added
    // anything. From 0x3 the result is 0x50003.
    body.mMask = 0x3u;
    weapon->GetOwner()->SetHidden(true, &mWorld.Scene(), 1);
    EXPECT_EQ(body.mMask, 0x3u | 0x50000u);
    // Showing again adds nothing.
    weapon->GetOwner()->SetHidden(false, &mWorld.Scene(), 1);
    // The hidden bits also stay: showing a weapon does not give its earlier mask back, so code
    // that shows one again cannot count on SetHidden for that.
    EXPECT_EQ(body.mMask, 0x3u | 0x50000u);
}

TEST_F(PlayerWeaponTest, PickingUpActivatesAnIdleDrillerOnly) {
    cPlayerWeapon* driller = MakeNamed("Driller");
    driller->OnPickedUp(nullptr);
    EXPECT_TRUE(driller->IsActiveWeapon());
    // The other direction of the same event: a running chainsaw that is picked up stops. Pick-up
    // therefore does not simply leave the active state alone for weapons other than the driller.
    cPlayerWeapon* chainsaw = MakeNamed("Chainsaw");
    chainsaw->Activate();
    chainsaw->OnPickedUp(nullptr);
    EXPECT_FALSE(chainsaw->IsActiveWeapon());
}

// ---- Linked props and tipping ----

TEST_F(PlayerWeaponTest, ALinkedPropFollowsAFreeWeaponOnlyBeyondOneUnit) {
    // The bound is exclusive. The prop at exactly 1.0 stays, while the one at 1.01 lands on the
    // weapon's own position rather than one unit behind it. The near prop sits in link A and the
    // far one in link B, so it is link B that is seen to follow here.
    cPlayerWeapon* weapon = MakeNamed("BaseballBat");
    weapon->GetOwner()->mTransform->mPosition = COORD3(0.0f, 0.0f, 0.0f);
    cDynamicProp* near = MakePlainProp(COORD3(1.0f, 0.0f, 0.0f));
    cDynamicProp* far = MakePlainProp(COORD3(0.0f, 1.01f, 0.0f));
    weapon->SetLinkedPropA(near);
    weapon->SetLinkedPropB(far);
    weapon->Update(0.1f);
    EXPECT_EQ(near->mTransform->mPosition.x, 1.0f);
    EXPECT_EQ(far->mTransform->mPosition.y, 0.0f);

    // A hidden weapon leaves its linked props where they are.
    far->mTransform->mPosition = COORD3(0.0f, 5.0f, 0.0f);
    // The far prop is 5 units away and would have been drawn in by the update, so its unchanged
    // height comes from the hidden flag alone.
    weapon->GetOwner()->mTransform->mFlag2 |= tPropFlags::FLAG2_HIDDEN;
    weapon->Update(0.1f);
    EXPECT_EQ(far->mTransform->mPosition.y, 5.0f);
}

TEST_F(PlayerWeaponTest, AWeaponLyingOnItsSideWithTheTipPauseFlagHoldsItsAnimation) {
    // The measure is the vertical part of the weapon's up axis, which for a turn about x is the
    // cosine of the angle: about 0.98 at 0.2, 0.88 at 0.5 and 0 on its side. With the limit at
    // 0.9, the pause begins at a tilt of roughly 0.45 radians, or 26 degrees.
    struct {
        bool mTipPause;
        float mAngle;  // about the x axis
        bool mPaused;
    } const cases[] = {
        {true, 1.5707964f, true},    // on its side
        {true, 0.2f, false},         // up axis still 0.98 vertical
        {true, 0.5f, true},          // 0.88 vertical: below 0.9
        {false, 1.5707964f, false},  // no flag
    };
    for (const auto& c : cases) {
        cPlayerWeapon* weapon = MakeNamed("RotatingDisplay");
        // The flag is set or cleared outright in each case, so the outcome does not depend on what
        // the item's name gave the weapon when it was made.
        if (c.mTipPause)
            weapon->mWeaponFlags |= cPlayerWeapon::WEAPON_TIP_PAUSE;
        else
            weapon->mWeaponFlags &= static_cast<uint8_t>(~cPlayerWeapon::WEAPON_TIP_PAUSE);
        weapon->GetOwner()->mTransform->mRotation = QUAT::FromAxisAngle(COORD3(1.0f, 0.0f, 0.0f), c.mAngle, false);
        weapon->Update(0.1f);
        EXPECT_EQ((weapon->GetOwner()->mTransform->mFlag & tPropFlags::FLAG_ANIM_PAUSED) != 0, c.mPaused) << c.mAngle;
    }
}

// ---- Item queries ----

TEST_F(PlayerWeaponTest, ItemQueriesNeedAWeaponManagerAndFollowTheirLists) {
    // These queries go by the item's name, so a fresh weapon is made for each one. The paint
    // property is different: it is a stored flag, already there right after creation without an
    // update.
    EXPECT_TRUE(MakeNamed("Baseball")->IsProjectileItem());
    EXPECT_TRUE(MakeNamed("PlateLauncherPlate")->IsProjectileItem());
    EXPECT_FALSE(MakeNamed("BaseballBat")->IsProjectileItem());
    EXPECT_TRUE(MakeNamed("BaseballBat")->mWeaponFlags & cPlayerWeapon::WEAPON_TAKES_PAINT);
    EXPECT_TRUE(MakeNamed("ZombieThrower")->mWeaponFlags & cPlayerWeapon::WEAPON_TAKES_PAINT);
    EXPECT_FALSE(MakeNamed("Baseball")->mWeaponFlags & cPlayerWeapon::WEAPON_TAKES_PAINT);

    cPlayerWeapon* chainsaw = MakeNamed("Chainsaw");
    // Being in the special group depends on state as well as name. The same chainsaw leaves the
    // group once it is active, while the bat is outside it even when idle.
    EXPECT_TRUE(chainsaw->IsSpecialGroupItem());
    chainsaw->Activate();
    EXPECT_FALSE(chainsaw->IsSpecialGroupItem());
    EXPECT_FALSE(MakeNamed("BaseballBat")->IsSpecialGroupItem());
    EXPECT_TRUE(MakeNamed("LeafBlower")->IsItem(cPlayerWeapon::ITEM_LEAF_BLOWER));

    // Switched off before the weapons below are made, not after. The paint flag is stored while a
    // weapon is created, so a weapon made earlier would be no test of a missing manager.
    mServices.mWeaponManager = false;
    cPlayerWeapon* baseball = MakeNamed("Baseball");
    EXPECT_FALSE(baseball->IsProjectileItem());
    EXPECT_FALSE(MakeNamed("LeafBlower")->IsItem(cPlayerWeapon::ITEM_LEAF_BLOWER));
    EXPECT_FALSE(MakeNamed("BaseballBat")->mWeaponFlags & cPlayerWeapon::WEAPON_TAKES_PAINT);
}

TEST_F(PlayerWeaponTest, AStandInLinksBackWhenItsWeaponCarriesThisOne) {
    cPlayerWeapon* weapon = MakeNamed("BaseballBat");
    cPlayerWeapon* standIn = MakeNamed("BaseballBat");
    EXPECT_FALSE(weapon->HeldPropLinksBack());
    weapon->SetHeldProp(standIn->GetOwner());
    EXPECT_FALSE(weapon->HeldPropLinksBack());
    standIn->SetLinkedPropA(weapon->GetOwner());
    EXPECT_TRUE(weapon->HeldPropLinksBack());
    weapon->SetHeldProp(MakePlainProp(COORD3(0.0f, 0.0f, 0.0f)));
    EXPECT_FALSE(weapon->HeldPropLinksBack());
}

TEST_F(PlayerWeaponTest, AnExplosiveThatDetonatesOnStickIsLitWhenItSticksToAZombie) {
    auto sticky = MakeItem<cExplosiveItem>("StickyBomb");
    auto stick = MakeItem<cAttachedToZombieInfoItem>("Stick");
    stick->mShouldDetonateOnStick = true;
    // Children are added before Finalise, and the weapon is made only after it. The other tests
    // that give an item children keep the same order.
    sticky->AddChild(stick.get());
    sticky->Finalise();
    auto plain = MakeItem<cExplosiveItem>("Grenade");
    plain->Finalise();
    // Both weapons get the same call; the difference in their fuses comes only from the stick
    // information on the first item. The plain one has no such child and must stay idle.
    cPlayerWeapon* lit = MakeWeapon(sticky.get());
    cPlayerWeapon* idle = MakeWeapon(plain.get());
    ASSERT_NE(lit->AsExplosive(), nullptr);
    lit->OnAttachedToZombie();
    idle->OnAttachedToZombie();
    EXPECT_NE(lit->AsExplosive()->GetFuseState(), cExplosive::FUSE_IDLE);
    EXPECT_EQ(idle->AsExplosive()->GetFuseState(), cExplosive::FUSE_IDLE);
    // A weapon that is no explosive has nothing to light.
    MakeNamed("BaseballBat")->OnAttachedToZombie();
    // The items are locals of this test and die before TearDown runs, so the props that refer to
    // them have to go now. Each test that makes its own items ends this way.
    ReleaseWorld();
}

// ---- Pieces, health and the breakable category ----

TEST_F(PlayerWeaponTest, PiecesComeFromTheBreakInformationOrAreCopies) {
    cPlayerWeapon* plain = MakeNamed("Bat");
    const cBaseItem* item = plain->GetWeaponItem();
    // The outputs start with values no failure should leave behind: a real item and 5. The call
    // returns false and still overwrites them with null and 0, so a caller never reads its own old
    // values.
    uint32_t value = 5;
    bool flag = false;
    EXPECT_FALSE(plain->GetPieceItem(0, item, value, flag));
    EXPECT_EQ(item, nullptr);
    EXPECT_EQ(value, 0);

    auto weaponItem = MakeItem<cPlayerWeaponItem>("Oar");
    auto pieceA = MakeItem<cPlayerWeaponItem>("OarBlade");
    auto pieceB = MakeItem<cPlayerWeaponItem>("OarHandle");
    auto info = MakeItem<cWeaponBreakInfoItem>("Break");
    // Each row gives the part, the item that part breaks into, and the value handed back with it.
    info->mPieces[0] = {0, pieceA.get(), 9};
    info->mPieces[1] = {1, pieceB.get(), 10};
    info->mDisableBreakingForPieces = true;
    weaponItem->AddChild(info.get());
    weaponItem->Finalise();
    cPlayerWeapon* oar = MakeWeapon(weaponItem.get());
    ASSERT_NE(oar, nullptr);
    // A part without a row and a part out of range both give no item, but they can be told apart
    // by the value: part 2 reports 0xFFFFFFFF and part 16 reports 0. Neither of these may be taken
    // for a real value without looking at the result of the call first.
    struct {
        int32_t mPart;
        const cBaseItem* mItem;
        uint32_t mValue;
    } const cases[] = {{0, pieceA.get(), 9u}, {1, pieceB.get(), 10u}, {2, nullptr, 0xFFFFFFFFu}, {16, nullptr, 0u}};
    for (const auto& c : cases) {
        // Cleared for each case, since a true left by the case before would hide a call that did
        // not write it. The flag comes from the break information as a whole, so it is expected to
        // be true even for parts that have no piece.
        flag = false;
        EXPECT_EQ(oar->GetPieceItem(c.mPart, item, value, flag), c.mItem != nullptr) << c.mPart;
        EXPECT_EQ(item, c.mItem) << c.mPart;
        EXPECT_EQ(value, c.mValue) << c.mPart;
        EXPECT_TRUE(flag) << c.mPart;
    }
    ReleaseWorld();
}

TEST_F(PlayerWeaponTest, AConsumablesHealthIsTheSmallerOfItsUsesAndDurability) {
    // Both maxima are 100, so the fractions can be read off the numbers: uses of 25 give 0.25
    // against a durability of 0.5, and the smaller one wins. With 90 uses the durability is the
    // lower of the two and the answer becomes 0.5.
    auto spray = MakeItem<cSprayItem>("SprayPaint");
    spray->mDurability = 100.0f;
    spray->mSpraySupply = 100.0f;
    cPlayerWeapon* weapon = MakeWeapon(spray.get());
    ASSERT_NE(weapon, nullptr);
    weapon->GetOwner()->mUses = 25.0f;
    weapon->GetOwner()->mDurability = 50.0f;
    EXPECT_FLOAT_EQ(weapon->GetHealthFraction(), 0.25f);
    weapon->GetOwner()->mUses = 90.0f;
    EXPECT_FLOAT_EQ(weapon->GetHealthFraction(), 0.5f);
    // A record without uses to count leaves the durability alone, never a division by zero.
    spray->mSpraySupply = 0.0f;
    EXPECT_FLOAT_EQ(weapon->GetHealthFraction(), 0.5f);
    ReleaseWorld();
}

TEST_F(PlayerWeaponTest, TheBreakableCategoryFallsBackToTheItemsDefaultAndIsRefusedWhenRecentlyHit) {
    // The item's own category is 7, the one category for which the services have a pick, so the
    // fallback leads to a real item.
    auto item = MakeItem<cPlayerWeaponItem>("Crate");
    item->mSpawnPropFromCategoryByDefault = 7;
    auto breakable = MakeItem<cPlayerWeaponItem>("Splinters");
    mServices.mBreakableItem = breakable.get();
    cPlayerWeapon* weapon = MakeWeapon(item.get());
    // A category of -1 means that none was given. The weapon then takes the item's 7, asks for a
    // pick, gets 42 and stores the item of that name.
    weapon->SetBreakableCategory(-1);
    EXPECT_EQ(weapon->GetBreakableCategory(), 7);
    EXPECT_EQ(weapon->GetBreakableItem(), breakable.get());
    // The category is stored even though its pick fails. Category and breakable item can therefore
    // disagree: 3 is reported together with the item chosen for 7.
    weapon->SetBreakableCategory(3);
    EXPECT_EQ(weapon->GetBreakableCategory(), 3);
    EXPECT_EQ(weapon->GetBreakableItem(), breakable.get());  // no pick: the item stays

    // With this bit set the new category is refused and 3 stays, but the breakable item is
    // dropped. A refusal is thus not without effect.
    weapon->GetOwner()->mStateBits |= cDynamicProp::STATE_RECENTLY_HIT;
    weapon->SetBreakableCategory(7);
    EXPECT_EQ(weapon->GetBreakableCategory(), 3);
    EXPECT_EQ(weapon->GetBreakableItem(), nullptr);
    // Two entries for three calls: the refused one never asked for a pick. The first entry is 7
    // and not -1, because the default is put in before the services are asked.
    EXPECT_EQ(mServices.mPickedCategories, (std::vector<int32_t>{7, 3}));
    ReleaseWorld();
}

// ---- Animation bank ----

TEST_F(PlayerWeaponTest, WithAllWeaponAnimationsLoadedBothQueriesAnswerAndReleasingDoesNothing) {
    cPlayerWeapon* weapon = MakeNamed("BaseballBat");
    // Without a bank name the weapon needs nothing loaded.
    EXPECT_TRUE(weapon->AreAnimationsLoaded(0));
    EXPECT_TRUE(weapon->AreAnimationsLoading(1));

    // A global switch. It is turned off again further down, as the second half of the check and so
    // that later tests do not run with it.
    gConfig.load_all_weapon_anims = true;
    // Set by hand, because the test needs a weapon that has asked for its animations without going
    // through a real request.
    weapon->GetOwner()->GetDynamicTransform()->mFlag3 |= cPlayerWeapon::FLAG3_ANIMS_REQUESTED;
    EXPECT_TRUE(weapon->AreAnimationsLoaded(0));
    EXPECT_TRUE(weapon->AreAnimationsLoading(2));
    weapon->ReleaseAnimations();
    EXPECT_NE(weapon->GetOwner()->GetDynamicTransform()->mFlag3 & cPlayerWeapon::FLAG3_ANIMS_REQUESTED, 0u);

    gConfig.load_all_weapon_anims = false;
    // The same call now clears the flag. Only the switch changed in between, so it was the switch
    // that made the first release do nothing.
    weapon->ReleaseAnimations();
    EXPECT_EQ(weapon->GetOwner()->GetDynamicTransform()->mFlag3 & cPlayerWeapon::FLAG3_ANIMS_REQUESTED, 0u);
}

TEST_F(PlayerWeaponTest, TheBankIsRequestedInTheGroupsRowsOnceAndReleasedOnce) {
    // The asset manager is a single instance that the fixture does not create. A test that needs
    // it makes it here and destroys it after ReleaseWorld, so the weapons go while it still
    // exists.
    cAssetManager::Create();
    cStringName bank;
    // The length is passed along with the text: 29 characters, with no terminator counted.
    bank.Set("data/anim/weapon/Chainsaw.big", 29);
    auto item = MakeItem<cPlayerWeaponItem>("Chainsaw");
    item->mAnimBankName = &bank;
    cPlayerWeapon* weapon = MakeWeapon(item.get());
    const auto requested = [&] {
        return (weapon->GetOwner()->GetDynamicTransform()->mFlag3 & cPlayerWeapon::FLAG3_ANIMS_REQUESTED) != 0;
    };
    // Now that there is a bank name, nothing counts as loaded or loading until somebody asks.
    // Compare the weapon without a name in the test above, which answers yes to both.
    EXPECT_FALSE(weapon->AreAnimationsLoading(1));
    EXPECT_FALSE(weapon->AreAnimationsLoaded(1));

    weapon->RequestAnimations(1, 0);
    EXPECT_TRUE(requested());
    // Rows are laid out player by player, so the first row of player 1 has the index
    // CUSTOM_ROWS_PER_PLAYER. The request was made for group 1 and must not land among the rows of
    // player 0.
    EXPECT_EQ(cAssetManager::Instance()->GetCustomRow(cAssetManager::CUSTOM_ROWS_PER_PLAYER)->mState,
              cAssetManager::CUSTOM_ROW_REQUESTED);
    EXPECT_TRUE(weapon->AreAnimationsLoading(1));
    EXPECT_TRUE(weapon->AreAnimationsLoading(5));  // any other group: every row
    // Group 0 looks only at its own rows and does not see the request. Loading and loaded are
    // separate answers: the row is merely requested, so the loaded query below still says no.
    EXPECT_FALSE(weapon->AreAnimationsLoading(0));
    EXPECT_FALSE(weapon->AreAnimationsLoaded(1));
    // Asked again, no second row is taken.
    weapon->RequestAnimations(1, 0);
    EXPECT_EQ(cAssetManager::Instance()->GetCustomRow(cAssetManager::CUSTOM_ROWS_PER_PLAYER + 1)->mState,
              cAssetManager::CUSTOM_ROW_EMPTY);

    weapon->ReleaseAnimations();
    EXPECT_FALSE(requested());
    EXPECT_FALSE(weapon->AreAnimationsLoading(1));
    ReleaseWorld();
    // The item only borrows the name, which is a local here. The pointer is taken back before the
    // item is destroyed, so the item holds nothing that it does not own.
    item->mAnimBankName = nullptr;
    cAssetManager::Destroy();
}

// A bank another weapon of the player loaded already counts one use for each weapon that asks, once per
// weapon, and each release gives one back; the row stays loaded for the weapon that loaded it.
TEST_F(PlayerWeaponTest, ALoadedBankGainsOneUseAWeaponAndLosesItOnRelease) {
    testsupport::cTempFolder folder;
    // The bank path is relative, so the working folder of the whole process is moved to a
    // temporary one. It is kept here and put back as the last step, when nothing reads files any
    // more.
    const std::filesystem::path saved = std::filesystem::current_path();
    std::filesystem::current_path(folder.Path());
    const char* path = "data/anim/weapon/Chainsaw.big";
    std::filesystem::create_directories("data/anim/weapon");
    // The bank loads from the folder through the game's file system.
    InitThreads();
    ASSERT_NE(CreateAsyncFileSystem(288), nullptr);
    ASSERT_TRUE(cFileSystem::CreateFileInfoCache(256, 0));
    // Nothing in this test writes the file named here, and the instance is still expected to come
    // up.
    ASSERT_NE(cDataFileManager::CreateInstance("data/missing.big"), nullptr);
    renderdata::tBytes walk;
    ASSERT_TRUE(renderdata::MakeAnimation(renderdata::SampleCharacterWalk(), &walk));
    renderdata::tAnimBankFile file;
    // One animation in the first channel is enough to make a bank that loads.
    file.mChannels[0].push_back({"swing", walk});
    ASSERT_TRUE(renderdata::WriteAnimBankFile(path, file));
    cAssetManager::Create();
    cAssetManager& assets = *cAssetManager::Instance();
    const int32_t row = cAssetManager::CUSTOM_ROWS_PER_PLAYER;  // player 1's first row
    // The row is requested and loaded by hand, without a weapon, so it starts out loaded with a
    // use count of zero. The uses counted below then come from the weapons alone.
    ASSERT_TRUE(assets.RequestCustomRow(row, path));
    ASSERT_TRUE(assets.LoadCustomRowAnimation(row, path, 6, 0));
    ASSERT_EQ(assets.FindWeaponAnimBank(1, path), row);

    cStringName bank;
    bank.Set(path, static_cast<int32_t>(std::strlen(path)));
    auto item = MakeItem<cPlayerWeaponItem>("Chainsaw");
    item->mAnimBankName = &bank;
    cPlayerWeapon* first = MakeWeapon(item.get());
    cPlayerWeapon* second = MakeWeapon(item.get());
    ASSERT_TRUE(first != nullptr && second != nullptr);
    // One step: which weapon acts, whether it asks or releases, and how many uses the row should
    // have afterwards.
    struct tStep {
        cPlayerWeapon* mWeapon;
        bool mRequest;
        int32_t mUses;
    };
    // The count runs 1, 1, 2, 1, 1, 0. The second and the fifth step repeat what the same weapon
    // has just done and must change nothing. If a repeated release counted, the fifth step would
    // take the use that belongs to the second weapon.
    const tStep table[] = {
        {first, true, 1}, {first, true, 1},  // once per weapon
        {second, true, 2}, {first, false, 1}, {first, false, 1},  // released once
        {second, false, 0},
    };
    for (size_t n = 0; n < std::size(table); ++n) {
        if (table[n].mRequest)
            table[n].mWeapon->RequestAnimations(1, 0);
        else
            table[n].mWeapon->ReleaseAnimations();
        EXPECT_EQ(assets.GetWeaponAnimBankRefs(row), table[n].mUses) << n;
    }
    // No uses are left, yet the row is not emptied. A count of zero does not mean that the bank
    // has been unloaded.
    EXPECT_EQ(assets.GetCustomRow(row)->mState, cAssetManager::CUSTOM_ROW_LOADED);
    ReleaseWorld();
    item->mAnimBankName = nullptr;
    cAssetManager::Destroy();
    cDataFileManager::DestroyInstance();
    cFileSystem::Shutdown();
    ShutdownThreads();
    std::filesystem::current_path(saved);
}

TEST_F(PlayerWeaponTest, APickupClaimsTheItemModelSlotOfItsNameAndTheDropGivesTheUseBack) {
    cAssetManager* assets = cAssetManager::Create();
    cStringName bank;
    // A bare name of 8 characters, not a file path as in the tests above; the slot is looked up by
    // this same name.
    bank.Set("Chainsaw", 8);
    auto item = MakeItem<cPlayerWeaponItem>("Chainsaw");
    item->mAnimBankName = &bank;
    cPlayerWeapon* first = MakeWeapon(item.get());
    cPlayerWeapon* second = MakeWeapon(item.get());
    first->RequestAnimations(1, 0);
    ASSERT_EQ(assets->FindSlot(1, "Chainsaw"), cAssetManager::CUSTOM_ROWS_PER_PLAYER);
    // The pointer is kept and read again after each later step, so the checks follow this one slot
    // instead of searching for it anew.
    const cAssetManager::tItemModelSlot* slot = assets->GetItemModelSlot(cAssetManager::CUSTOM_ROWS_PER_PLAYER);
    EXPECT_EQ(slot->mRecord->mState, cAssetManager::MODEL_RECORD_ISSUING);
    // The weapon that claims the slot is not counted. The count holds only the further uses, so
    // one weapon gives 0 and two weapons give 1.
    EXPECT_EQ(slot->mUseCount, 0);
    // A second weapon of the name reuses the slot and counts one more use; asked again, nothing more.
    second->RequestAnimations(1, 0);
    second->RequestAnimations(1, 0);
    EXPECT_EQ(slot->mUseCount, 1);
    EXPECT_EQ(assets->FindSlot(1, "Chainsaw"), cAssetManager::CUSTOM_ROWS_PER_PLAYER);
    // ReleaseModelSlot takes no player, so the slot player is set to the one the requests were
    // made for before it is called.
    assets->SetLocalSlotPlayer(1);
    second->ReleaseModelSlot();
    EXPECT_EQ(slot->mUseCount, 0);
    EXPECT_EQ(second->GetOwner()->GetDynamicTransform()->mFlag3 & cPlayerWeapon::FLAG3_ANIMS_REQUESTED, 0u);
    // The first drop cleared the weapon's request flag, so this call finds nothing to return.
    // Without that guard, a repeated drop would lower a count that this weapon no longer has a
    // share in.
    second->ReleaseModelSlot();
    EXPECT_EQ(slot->mUseCount, 0) << "a second drop gives nothing back";
    ReleaseWorld();
    item->mAnimBankName = nullptr;
    cAssetManager::Destroy();
}

TEST_F(PlayerWeaponTest, AClaimedWeaponUsesItsSlotOnlyForItsPlayerAndWhileTheActorHoldsUsesOrPicksItUp) {
    cAssetManager* assets = cAssetManager::Create();
    cStringName bank;
    bank.Set("Chainsaw", 8);
    auto item = MakeItem<cPlayerWeaponItem>("Chainsaw");
    item->mAnimBankName = &bank;
    cPlayerWeapon* weapon = MakeWeapon(item.get());
    cPlayerWeapon* unclaimed = MakeWeapon(item.get());
    ASSERT_NE(weapon, nullptr);
    // Claims a slot for player 0. The second weapon has the same item and name but never asks, so
    // only the missing claim tells the two apart.
    weapon->RequestAnimations(0, 0);
    const int32_t slot = assets->FindSlot(0, "Chainsaw");
    ASSERT_EQ(slot, 0);
    // The first row is the one that holds; each of the others changes a single condition of it, so
    // a failure points to the rule that broke.
    const struct {
        const char* mWhat;
        const cDynamicProp* mObject;
        int32_t mSlot, mPlayer;
        bool mExpected;
    } cases[] = {
        {"the claim in its slot", weapon->GetOwner(), slot, 0, true},
        {"another slot", weapon->GetOwner(), slot + 1, 0, false},
        {"the other player's range", weapon->GetOwner(), slot, 1, false},
        {"no claim flag", unclaimed->GetOwner(), slot, 0, false},
        {"no object", nullptr, slot, 0, false},
    };
    for (const auto& c : cases) EXPECT_EQ(assets->ObjectUsesSlot(c.mObject, c.mSlot, c.mPlayer), c.mExpected) << c.mWhat;
    // The player's actor needs the slot while it is offered the weapon for use, uses it as its special
    // prop, or picked it up less than 2.5 s ago.
    cScene& scene = mWorld.Scene();
    cPlayerActor* player = scene.GetPlayer(0);
    ASSERT_NE(player, nullptr);
    cHumanStatusInfo& status = player->GetStatusInfo();
    // The claim on the slot still stands at this point. It is not enough: a slot counts as in use
    // only when the actor itself needs the weapon.
    EXPECT_FALSE(IsItemSlotInUse(scene, 0, slot));
    // The three reasons are tested one at a time, each cleared before the next is set, so that
    // none of them can stand in for another. Note that the use target and the pending pick-up name
    // the prop, while the interaction prop names the weapon.
    status.mUseTarget = weapon->GetOwner();
    EXPECT_TRUE(IsItemSlotInUse(scene, 0, slot));
    EXPECT_FALSE(IsItemSlotInUse(scene, 1, slot)) << "player 1 has no actor here";
    status.mUseTarget = nullptr;
    status.mInteractionProp = weapon;
    EXPECT_TRUE(IsItemSlotInUse(scene, 0, slot));
    status.mInteractionProp = nullptr;
    status.mPendingPickup = weapon->GetOwner();
    // The stamp is set relative to the scene's clock: 2.0 seconds back is within the grace. The
    // next stamp is exactly 2.5 seconds back and already outside, so the limit itself does not
    // count.
    weapon->GetOwner()->mStampTime = scene.GetElapsedSeconds() - 2.0f;
    EXPECT_TRUE(IsItemSlotInUse(scene, 0, slot));
    weapon->GetOwner()->mStampTime = scene.GetElapsedSeconds() - 2.5f;
    EXPECT_FALSE(IsItemSlotInUse(scene, 0, slot)) << "the grace has run out";
    // The status belongs to the player's actor, which outlives the props. The pointer is cleared
    // before ReleaseWorld destroys the prop it names.
    status.mPendingPickup = nullptr;
    ReleaseWorld();
    item->mAnimBankName = nullptr;
    cAssetManager::Destroy();
}

// ---- Release with a stand-in ----

TEST_F(PlayerWeaponTest, ReleasingAnIntactWeaponSwapsInItsStandIn) {
    cPlayerWeapon* weapon = MakeNamed("BaseballBat");
    cDynamicProp* owner = weapon->GetOwner();
    // Some durability is left, which is what makes the weapon intact here; the broken one further
    // down differs by having 0.
    owner->mDurability = 10.0f;
    owner->mTransform->mPosition = COORD3(3.0f, 1.0f, 2.0f);
    cDynamicProp* standIn = MakePlainProp(COORD3(0.0f, 0.0f, 0.0f));
    standIn->mTransform->mFlag2 |= tPropFlags::FLAG2_HIDDEN;
    weapon->SetHeldProp(standIn);
    weapon->OnReleased(nullptr);
    EXPECT_NE(owner->mTransform->mFlag2 & tPropFlags::FLAG2_HIDDEN, 0u);
    EXPECT_EQ(standIn->mTransform->mFlag2 & tPropFlags::FLAG2_HIDDEN, 0u);
    EXPECT_EQ(standIn->mTransform->mPosition.x, 3.0f);
    EXPECT_NE(standIn->mTransform->mFlag & tPropFlags::FLAG_HIGHLIGHTED, 0u);

    // Picking it up again puts the stand-in away.
    weapon->OnPickedUp(nullptr);
    EXPECT_NE(standIn->mTransform->mFlag2 & tPropFlags::FLAG2_HIDDEN, 0u);
    EXPECT_EQ(standIn->mTransform->mFlag & tPropFlags::FLAG_HIGHLIGHTED, 0u);

    // A broken weapon stays itself: the stand-in is not shown.
    cPlayerWeapon* broken = MakeNamed("BaseballBat");
    cDynamicProp* brokenStandIn = MakePlainProp(COORD3(0.0f, 0.0f, 0.0f));
    brokenStandIn->mTransform->mFlag2 |= tPropFlags::FLAG2_HIDDEN;
    broken->SetHeldProp(brokenStandIn);
    broken->GetOwner()->mDurability = 0.0f;
    broken->OnReleased(nullptr);
    EXPECT_EQ(broken->GetOwner()->mTransform->mFlag2 & tPropFlags::FLAG2_HIDDEN, 0u);
    EXPECT_NE(brokenStandIn->mTransform->mFlag2 & tPropFlags::FLAG2_HIDDEN, 0u);
}

// ---- The hit sweep ----

class PlayerWeaponSweep : public PlayerWeaponTest {
protected:
    // The base goes first, because the ball is made by its manager. The ball starts at x 0 and
    // height 1, half way up an actor who is 2 high and stands at x 1, so a throw along x runs
    // towards the middle of the actor.
    void SetUp() override {
        PlayerWeaponTest::SetUp();
        mActor = std::make_unique<cGameActor>(&mWorld.Scene());
        mThrower = std::make_unique<cGameActor>(&mWorld.Scene());
        mServices.mActorPosition = COORD3(1.0f, 0.0f, 0.0f);
        mBall = MakeNamed("Baseball");
        // The sweep needs this bit on top of the right item. It is not among the bits that
        // MakeNamed sets, so every weapon meant to sweep has to be given it.
        mBall->GetOwner()->mTransform->mFlag2 |= cPlayerWeapon::FLAG2_SWEEPS;
        mBall->GetOwner()->mTransform->mPosition = COORD3(0.0f, 1.0f, 0.0f);
        mBody = &GiveBody(*mBall);
    }
    void TearDown() override {
        // The world goes before the actors, since a ball may still name one of them as its owner.
        // The base then calls ReleaseWorld again, which finds nothing left to do.
        ReleaseWorld();
        mActor.reset();
        mThrower.reset();
        PlayerWeaponTest::TearDown();
    }
    std::unique_ptr<cGameActor> mActor, mThrower;
    // Neither pointer owns anything: the ball belongs to the manager and the body to mBodies. Both
    // are stale after ReleaseWorld.
    cPlayerWeapon* mBall = nullptr;
    cVelocityBody* mBody = nullptr;
};

TEST_F(PlayerWeaponSweep, AFreeProjectileBouncesOffTheActorItMeets) {
    // The first slot is empty on purpose: the sweep has to pass over it and go on to the second.
    mServices.mActors = {nullptr, mActor.get()};
    mBody->mVelocity = COORD3(7.0f, 0.0f, 0.0f);
    mBall->Update(0.1f);  // sweeps from x 0 to 0.7: 0.3 from the actor's axis, inside its proxy radius
    ASSERT_EQ(mServices.mTouches.size(), 1u);
    const tWeaponContact& contact = mServices.mTouches[0].mContact;
    EXPECT_EQ(mServices.mTouches[0].mActor, mActor.get());
    // The normal points from the actor back to the ball, against the throw. The contact point is
    // the end of the sweep, and the squared distance is that of the 0.3 left over: 0.09.
    EXPECT_NEAR(contact.mNormal.x, -1.0f, 1e-5f);
    EXPECT_NEAR(contact.mPoint.x, 0.7f, 1e-5f);
    EXPECT_NEAR(contact.mDistanceSq, 0.09f, 1e-5f);
    // n . v = -7 gives m = -0.05: v' = 2 m n - v = (0.1 - 7, 0, 0).
    EXPECT_NEAR(mBody->mVelocity.x, -6.9f, 1e-4f);

    // Far from the actor nothing is touched.
    mServices.mTouches.clear();
    mServices.mActorPosition = COORD3(5.0f, 0.0f, 0.0f);
    // The bounce has turned the velocity round, so the ball is aimed at the actor again. Otherwise
    // it would miss because it flies away, and the distance would not be tested.
    mBody->mVelocity = COORD3(7.0f, 0.0f, 0.0f);
    mBall->Update(0.1f);
    EXPECT_TRUE(mServices.mTouches.empty());
}

TEST_F(PlayerWeaponSweep, ASweepThroughTheActorsAxisTurnsBackInsteadOfDividingByZero) {
    mServices.mActors = {mActor.get()};
    mServices.mActorPosition = COORD3(0.0f, 0.0f, 0.0f);  // the ball starts on the axis
    // The offset from the axis to the ball has no length here, so it cannot be scaled into a
    // normal. The direction opposite to the travel is used instead: moving along +z gives a normal
    // of -z.
    mBody->mVelocity = COORD3(0.0f, 0.0f, 4.0f);
    mBall->Update(0.1f);
    ASSERT_EQ(mServices.mTouches.size(), 1u);
    const COORD3 n = mServices.mTouches[0].mContact.mNormal;
    EXPECT_TRUE(std::isfinite(n.x) && std::isfinite(n.y) && std::isfinite(n.z));
    EXPECT_NEAR(n.z, -1.0f, 1e-5f);
    // The bounce uses the same m of -0.05 as at the higher speed: 0.1 - 4 gives -3.9. The change
    // of speed is thus a fixed 0.1 and not a share of the speed.
    EXPECT_NEAR(mBody->mVelocity.z, -3.9f, 1e-4f);
}

TEST_F(PlayerWeaponSweep, TheSweepSkipsTheThrowerHeldWeaponsAndOtherItems) {
    mServices.mActors = {mThrower.get()};
    mServices.mActorPosition = COORD3(1.0f, 0.0f, 0.0f);
    mBall->GetOwner()->SetOwnerActor(mThrower.get());
    // At this speed a step of 0.1 seconds covers one unit and ends on the actor's axis, so only
    // the rule under test can keep the touch from happening. The velocity stays in place for the
    // next check.
    mBody->mVelocity = COORD3(10.0f, 0.0f, 0.0f);
    mBall->Update(0.1f);
    EXPECT_TRUE(mServices.mTouches.empty());

    // The actor is now a stranger to the ball, so the thrower rule no longer applies and only the
    // cleared sweep bit is left to prevent the touch.
    mServices.mActors = {mActor.get()};
    mBall->GetOwner()->mTransform->mFlag2 &= ~cPlayerWeapon::FLAG2_SWEEPS;
    mBall->Update(0.1f);
    EXPECT_TRUE(mServices.mTouches.empty());

    // The bat gets the sweep bit, the place and the speed of the ball, so what keeps it from
    // touching the actor is its item alone, which is no projectile.
    cPlayerWeapon* bat = MakeNamed("BaseballBat");
    bat->GetOwner()->mTransform->mFlag2 |= cPlayerWeapon::FLAG2_SWEEPS;
    bat->GetOwner()->mTransform->mPosition = COORD3(0.0f, 1.0f, 0.0f);
    GiveBody(*bat).mVelocity = COORD3(10.0f, 0.0f, 0.0f);
    bat->Update(0.1f);
    EXPECT_TRUE(mServices.mTouches.empty());
    // The ball's speed is as it was set, so none of the skipped sweeps bounced it either.
    EXPECT_EQ(mBody->mVelocity.x, 10.0f);
}

// ---- What hit processing reads of a weapon prop ----

// The impact damage is the weapon's one-attack damage, a plain prop has none; a player victim's cap
// follows the behaviour's special group.
TEST_F(PlayerWeaponTest, HitProcessingReadsTheImpactDamageAndTheSpecialGroupOfTheProp) {
    cGameHitServices hits(&mWorld.Scene());
    struct tCase {
        const char* mName;
        float mDamage;
        bool mSpecial;
    };
    const tCase cases[] = {
        {"Chainsaw", 40.0f, true},
        {"LeafBlower", 25.0f, true},
        {"BaseballBat", 12.5f, false},
    };
    for (const tCase& c : cases) {
        SCOPED_TRACE(c.mName);
        cPlayerWeapon* weapon = MakeNamed(c.mName);
        ASSERT_NE(weapon, nullptr);
        // Written to the item after the weapon was made, and still found by the hit services: the
        // damage is read from the record at the time of the hit. MakeNamed has just put this item
        // at the end of the list.
        mItems.back()->mMaxDamageDealtPerAttack = c.mDamage;
        float damage = -1.0f;
        EXPECT_TRUE(hits.GetImpactDamage(weapon->GetOwner(), &damage));
        EXPECT_FLOAT_EQ(damage, c.mDamage);
        // None of these weapons has been activated. That matters for the chainsaw, which leaves
        // the special group as soon as it runs.
        EXPECT_EQ(hits.IsSpecialWeapon(weapon->GetOwner()), c.mSpecial);
    }
    cDynamicProp* plank = MakePlainProp(COORD3(0.0f, 0.0f, 0.0f));
    // A value that no weapon gives. It must still be there after a refused call, so a caller may
    // put in a default and ignore a false result.
    float damage = -1.0f;
    EXPECT_FALSE(hits.GetImpactDamage(plank, &damage));
    EXPECT_FLOAT_EQ(damage, -1.0f);
    EXPECT_FALSE(hits.IsSpecialWeapon(plank));
    EXPECT_FALSE(hits.GetImpactDamage(nullptr, &damage));
    EXPECT_FALSE(hits.IsSpecialWeapon(nullptr));
}

}  // namespace

// ---- Stuck in zombies ----

namespace {

// One broadcast, reduced to plain values. Bone, side, offset and rotation are filled only for an
// attach event; for any other type the bone and the side stay at -1.
struct tSent {
    int32_t mType;
    int32_t mBone, mSide;
    COORD3 mOffset;
    QUAT mRotation;
};

// The zombie's skeleton, and what the weapon sends and hits, recorded.
class cStickServices : public cGameObjectServices {
public:
    // Bones 0 to 39 exist. A contact that names bone 50 is therefore beyond the skeleton.
    int32_t GetZombieBoneCount(const cZombieInfo&) override { return 40; }
    // A chain of bones 20 -> 18 -> 16 -> 3 -> root; bone n stands at (0, n / 16, 0), unturned.
    int32_t GetZombieBoneParent(const cZombieInfo&, int32_t bone) override {
        // Each bone that is not listed counts as a root, so a walk that starts on one of them ends
        // after a single bone.
        switch (bone) {
            case 20: return 18;
            case 18: return 16;
            case 16: return 3;
            default: return -1;
        }
    }
    // Without rotation, a point in the space of a bone differs from the world point only in
    // height. That keeps the expected offsets easy to work out: bone 16 stands at height 1.
    bool GetZombieBoneMatrix(const cZombieInfo&, int32_t bone, MATRIX44& out) override {
        out = MATRIX44::MakeTranslation(COORD3(0.0f, static_cast<float>(bone) / 16.0f, 0.0f));
        return true;
    }
    void Broadcast(cDynamicProp&, cBroadcastEvent& event) override {
        tSent sent{event.mBroadcastType, -1, -1, COORD3(0.0f, 0.0f, 0.0f), QUAT()};
        // The type is checked before the cast, because detach events arrive here too and have none
        // of these fields.
        if (event.mBroadcastType == cAttachPropToZombieBroadcastEvent::TYPE) {
            auto& attach = static_cast<cAttachPropToZombieBroadcastEvent&>(event);
            sent.mBone = attach.mBoneAttachedTo;
            sent.mSide = attach.mWeaponStuckInZombieLocatorInstance;
            sent.mOffset = attach.mTranslation;
            sent.mRotation = attach.mQuat;
        }
        mSent.push_back(sent);
    }
    // The hit is copied and reported as done, but the zombie's health is not touched. What happens
    // to it in a test comes from the weapon's own code.
    bool ProcessHit(cDynamicProp&, tHitInfo& hit) override {
        mHits.push_back(hit);
        return true;
    }
    std::vector<tSent> mSent;
    std::vector<tHitInfo> mHits;
};

// Adds items with stick information, a zombie without a world around it, and a recorder for the
// events and hits a weapon sends. The tests drop their world themselves, while the recorder is
// still installed, since TearDown removes it before the base cleans up.
class PlayerWeaponStick : public PlayerWeaponTest {
protected:
    void SetUp() override {
        PlayerWeaponTest::SetUp();
        SetGameObjectServices(&mStickServices);
    }
    void TearDown() override {
        // The recorder is a member of this class and is destroyed before the base, so the global
        // pointer to it must not outlast this call.
        SetGameObjectServices(nullptr);
        PlayerWeaponTest::TearDown();
    }
    // Makes an item with one stick child and a loaded weapon on it. Both records stay in the lists
    // of the fixture, so a test can still change the newest child through mSticks.back() before it
    // uses the weapon.
    cPlayerWeapon* MakeSticking(const char* name, int32_t mode, bool enemies, int32_t bone, float bleed = 0.0f,
                                bool popOff = false) {
        mItems.push_back(MakeItem<cPlayerWeaponItem>(name));
        mSticks.push_back(MakeItem<cAttachedToZombieInfoItem>("Stick"));
        cAttachedToZombieInfoItem& stick = *mSticks.back();
        stick.mPositionToStickTo = mode;
        stick.mStickableToEnemy = enemies;
        stick.mOnlyStickToBone = bone;
        stick.mDamagePerSecond = bleed;
        stick.mShouldPopOffZombie = popOff;
        mItems.back()->AddChild(&stick);
        mItems.back()->Finalise();
        return MakeWeapon(mItems.back().get());
    }

    cStickServices mStickServices;
    testsupport::cLoneZombie mZombie;
    std::vector<std::unique_ptr<cAttachedToZombieInfoItem>> mSticks;
};

TEST_F(PlayerWeaponStick, AWeaponSticksOnlyWhereItsItemItsFlightAndTheZombieLetIt) {
    enum eHow { RESTING, THROWN, SWUNG };
    // One strike. The fields up to mHeadless set up item, weapon, zombie and contact; the last
    // three say what must be sent, and the side and offset mean nothing when no stick is expected.
    struct tCase {
        const char* mWhat;
        const char* mName;
        int32_t mMode;
        bool mEnemies;
        int32_t mItemBone, mBody;
        eHow mHow;
        float mZombieHeading;
        COORD3 mDirection;
        int32_t mBone;
        bool mHeadless;
        int32_t mExpectedBone, mExpectedSide;  // bone -1: no stick
        float mExpectedOffsetX;
    };
    const COORD3 forward(0.0f, 0.0f, 1.0f), back(0.0f, 0.0f, -1.0f);
    // The looter body is refused both thrown and swung when the item lacks the enemy flag,
    // although the same weapon sticks in an ordinary zombie either way.
    const int32_t looter = BODYTYPE_LOOTER;
    // The item bone is 30 where the struck bone decides; with 12 the weapon goes to bone 12
    // although bone 10 was hit. Only the low six bits of the struck bone count, so 64 + 10 gives
    // 10. Bone 50 passes that mask and fails because the skeleton has 40 bones. With mode 2, a
    // travel that goes the way the zombie faces enters the back and gives side 1.
    const tCase cases[] = {
        {"thrown into an ordinary zombie", "Knife", 0, false, 30, 0, THROWN, 0.0f, back, 10, false, 10, 0, 0.0f},
        {"swung into an ordinary zombie", "Knife", 0, false, 30, 0, SWUNG, 0.0f, back, 10, false, 10, 0, 0.0f},
        {"swung into a looter", "Knife", 0, false, 30, looter, SWUNG, 0.0f, back, 10, false, -1, 0, 0.0f},
        {"thrown into a looter without the flag", "Knife", 0, false, 30, looter, THROWN, 0.0f, back, 10, false, -1, 0,
         0.0f},
        {"lying still", "Knife", 0, false, 30, 0, RESTING, 0.0f, back, 10, false, -1, 0, 0.0f},
        {"an enemy body without the flag", "Knife", 0, false, 30, 23, THROWN, 0.0f, back, 10, false, -1, 0, 0.0f},
        {"an enemy body with the flag", "Knife", 0, true, 30, 23, RESTING, 0.0f, back, 10, false, 10, 0, 0.0f},
        {"sides: into the back", "Knife", 2, false, 30, 0, THROWN, 0.0f, forward, 10, false, 10, 1, 0.0f},
        {"sides: into the front", "Knife", 2, false, 30, 0, THROWN, 0.0f, back, 10, false, 10, 0, 0.0f},
        {"bounds: on the bound", "Knife", 3, false, 30, 0, THROWN, -2.0943952f, back, 10, false, -1, 0, 0.0f},
        {"bounds: off the bound", "Knife", 3, false, 30, 0, THROWN, -1.0f, back, 10, false, 10, 0, 0.0f},
        {"the item's own bone", "Knife", 0, false, 12, 0, THROWN, 0.0f, back, 10, false, 12, 0, 0.0f},
        {"a bone the skeleton has not", "Knife", 0, false, 30, 0, THROWN, 0.0f, back, 50, false, -1, 0, 0.0f},
        {"the bone bits beyond six", "Knife", 0, false, 30, 0, THROWN, 0.0f, back, 64 + 10, false, 10, 0, 0.0f},
        {"the head of a headless zombie", "Knife", 0, false, 30, 0, THROWN, 0.0f, back, 15, true, -1, 0, 0.0f},
        {"the head of a whole zombie", "Knife", 0, false, 30, 0, THROWN, 0.0f, back, 15, false, 15, 0, 0.0f},
        {"a pylon", "Pylon", 0, false, 30, 0, THROWN, 0.0f, back, 10, false, 10, 0, 0.04f},
        {"a pylon on body 14", "Pylon", 0, false, 30, 14, THROWN, 0.0f, back, 10, false, 10, 0, 0.05f},
    };
    for (const tCase& c : cases) {
        SCOPED_TRACE(c.mWhat);
        cPlayerWeapon* weapon = MakeSticking(c.mName, c.mMode, c.mEnemies, c.mItemBone);
        ASSERT_NE(weapon, nullptr);
        cGameActor attacker(&mWorld.Scene());
        // What makes a weapon swung is a parent actor, and what makes it thrown is bit 0 of its
        // flight bits. With neither, it is lying still, which only the enemy body with the flag
        // accepts in this table.
        if (c.mHow == SWUNG) weapon->mParentLink.mParent.SetActor(&attacker);
        if (c.mHow == THROWN) weapon->GetOwner()->mFlightBits |= 0x1;
        mZombie.mBodyType = c.mBody;
        mZombie.SetHeading(c.mZombieHeading);
        mZombie.mRemovedLimbs = c.mHeadless ? 1 : 0;
        mStickServices.mSent.clear();
        cPlayerWeapon::tStickContact contact;
        contact.mDirection = c.mDirection;
        contact.mBone = c.mBone;
        const bool stuck = weapon->TryStickInZombie(&mZombie, &attacker, contact);
        // A refused stick must also be a silent one: without a stick nothing may have been
        // broadcast, and with one there is exactly one attach event.
        EXPECT_EQ(stuck, c.mExpectedBone >= 0);
        if (stuck) {
            ASSERT_EQ(mStickServices.mSent.size(), 1u);
            EXPECT_EQ(mStickServices.mSent[0].mType, cAttachPropToZombieBroadcastEvent::TYPE);
            EXPECT_EQ(mStickServices.mSent[0].mBone, c.mExpectedBone);
            EXPECT_EQ(mStickServices.mSent[0].mSide, c.mExpectedSide);
            EXPECT_FLOAT_EQ(mStickServices.mSent[0].mOffset.x, c.mExpectedOffsetX);
        } else {
            EXPECT_TRUE(mStickServices.mSent.empty());
        }
        // The attacker lives only for this round of the loop, but the weapon lives until
        // ReleaseWorld, so the link to the actor is cut here.
        weapon->mParentLink.mParent.Clear();
    }
    // A zombie whose flags byte has bit 0 takes no weapon, not even an intestine.
    mZombie.mBodyType = 0;
    mZombie.mRemovedLimbs = 0;
    // Body and limbs were set back to ordinary just before, so this bit is the only thing left
    // that can refuse the knife, which stuck under the same conditions in the first case above.
    mZombie.mFlag45 |= 0x1;
    for (const char* name : {"Knife", "Intestine"}) {
        SCOPED_TRACE(name);
        cPlayerWeapon* weapon = MakeSticking(name, 0, false, 30);
        ASSERT_NE(weapon, nullptr);
        weapon->GetOwner()->mFlightBits |= 0x1;
        mStickServices.mSent.clear();
        cPlayerWeapon::tStickContact contact;
        contact.mDirection = COORD3(0.0f, 0.0f, -1.0f);
        contact.mBone = 10;
        EXPECT_FALSE(weapon->TryStickInZombie(&mZombie, nullptr, contact));
        EXPECT_TRUE(mStickServices.mSent.empty());
    }
    mZombie.mFlag45 &= static_cast<uint8_t>(~0x1);
    ReleaseWorld();
}

// A weapon that attaches to bones walks from the struck bone up to one of a class it accepts (past the
// root: bone 4), and sits on it where its travel through the contact passes nearest the bone's segment,
// pointing along that travel.
TEST_F(PlayerWeaponStick, ABoneAttachingWeaponWalksUpToABoneItAcceptsAndPointsAlongItsTravel) {
    struct tCase {
        const char* mWhat;
        int32_t mArea, mStruck, mExpectedBone;
    };
    // With area 0 the walk from bone 20 passes 18 and stops at 16, while bone 9 is accepted at
    // once. With area 2 nothing is accepted: the walk goes 20, 18, 16, 3, runs out of parents and
    // ends on PAST_ROOT_BONE. The weapon still sticks then, so a failed search is no refusal.
    const tCase cases[] = {
        {"the main bones: up to the first", 0, 20, 16},
        {"the main bones: struck on one", 0, 9, 9},
        {"every bone", 1, 20, 20},
        {"no bone: past the root", 2, 20, cPlayerWeapon::PAST_ROOT_BONE},
    };
    for (const tCase& c : cases) {
        SCOPED_TRACE(c.mWhat);
        cPlayerWeapon* weapon = MakeSticking("Knife", 0, false, 30);
        ASSERT_NE(weapon, nullptr);
        // Set on the record after the weapon was made; the stick code reads it at the moment of
        // the strike.
        mSticks.back()->mStickArbitrarily = true;
        mSticks.back()->mStickableArea = c.mArea;
        weapon->GetOwner()->mFlightBits |= 0x1;
        mZombie.mBodyType = 0;
        mStickServices.mSent.clear();
        cPlayerWeapon::tStickContact contact;
        contact.mPoint = COORD3(0.5f, 0.5f, 0.0f);
        contact.mDirection = COORD3(-1.0f, 0.0f, 0.0f);
        contact.mBone = c.mStruck;
        ASSERT_TRUE(weapon->TryStickInZombie(&mZombie, nullptr, contact));
        ASSERT_EQ(mStickServices.mSent.size(), 1u);
        const tSent& sent = mStickServices.mSent[0];
        EXPECT_EQ(sent.mBone, c.mExpectedBone);
        EXPECT_EQ(sent.mSide, 0);
        // The travel runs along -x at height 0.5, which every bone segment here (upright at x = z = 0)
        // meets nearest at (0, 0.5, 0); the weapon's forward axis turns onto the travel.
        const float boneHeight = static_cast<float>(c.mExpectedBone) / 16.0f;
        EXPECT_NEAR((sent.mOffset - COORD3(0.0f, 0.5f - boneHeight, 0.0f)).Length(), 0.0f, 1e-4f);
        const COORD3 along = sent.mRotation.RotateVector(COORD3(0.0f, 0.0f, 1.0f));
        EXPECT_NEAR((along - contact.mDirection).Length(), 0.0f, 1e-4f);
    }
    ReleaseWorld();
}

// The attack code hands over the raw travel of the strike: its length must not change the side, a
// travel of none must not turn into a non-number, and no stickable weapon means no stick.
TEST_F(PlayerWeaponStick, AStrikeSticksAThrownWeaponByTheWayItTravelled) {
    struct tCase {
        const char* mWhat;
        COORD3 mTravel;
        int32_t mExpectedSide;
    };
    // Mode 2 picks the side by direction, and a length of 7.5 has to give the same side as a
    // length of 1. A zero travel has no direction and ends on side 1, the back.
    const tCase cases[] = {
        {"fast into the back", COORD3(0.0f, 0.0f, 7.5f), 1},
        {"fast into the front", COORD3(0.0f, 0.0f, -7.5f), 0},
        {"no travel at all", COORD3(0.0f, 0.0f, 0.0f), 1},
    };
    cPlayerWeapon* weapon = MakeSticking("Knife", 2, false, 30);
    ASSERT_NE(weapon, nullptr);
    cGameActor thrower(&mWorld.Scene());
    for (const tCase& c : cases) {
        SCOPED_TRACE(c.mWhat);
        // Set again for each strike, so no case depends on what the stick before it left in the
        // flight bits.
        weapon->GetOwner()->mFlightBits |= 0x1;
        mStickServices.mSent.clear();
        EXPECT_TRUE(cPlayerWeapon::TryStickStrikingProp(weapon->GetOwner(), &mZombie, &thrower,
                                                        COORD3(0.0f, 1.0f, 0.0f), c.mTravel, 10));
        ASSERT_EQ(mStickServices.mSent.size(), 1u);
        EXPECT_EQ(mStickServices.mSent[0].mBone, 10);
        EXPECT_EQ(mStickServices.mSent[0].mSide, c.mExpectedSide);
    }
    mStickServices.mSent.clear();
    // A missing prop is answered with false before anything is sent. The list was emptied just
    // above, so the final check covers this call and the one with the plank together.
    EXPECT_FALSE(cPlayerWeapon::TryStickStrikingProp(nullptr, &mZombie, &thrower, COORD3(0.0f, 0.0f, 0.0f),
                                                     COORD3(0.0f, 0.0f, 1.0f), 10));
    // A weapon whose item has no stick information is not offered, thrown or swung.
    cPlayerWeapon* plank = MakeNamed("Plank");
    ASSERT_NE(plank, nullptr);
    plank->GetOwner()->mFlightBits |= 0x1;
    EXPECT_FALSE(cPlayerWeapon::TryStickStrikingProp(plank->GetOwner(), &mZombie, &thrower, COORD3(0.0f, 0.0f, 0.0f),
                                                     COORD3(0.0f, 0.0f, 1.0f), 10));
    EXPECT_TRUE(mStickServices.mSent.empty());
    ReleaseWorld();
}

TEST_F(PlayerWeaponStick, AStuckWeaponBleedsItsZombieAndKillsItWithOneAmbientHit) {
    struct tCase {
        const char* mWhat;
        int32_t mBody;
        int32_t mOwner;  // the zombie's owning player; the test scene's local player is 0
        bool mPopOff;
        int32_t mHits, mDetaches;
    };
    // Owner 0 is the local player and 4 stands for a shared zombie; both are bled here. A zombie
    // owned by player 2 is left to the machine that runs it, so two machines do not both kill it.
    // The pop-off setting adds one detach event to the kill.
    const tCase cases[] = {
        {"a local zombie", 0, 0, false, 1, 0},
        {"a shared zombie with the kill event", 0, 4, true, 1, 1},
        {"a zombie another machine runs", 0, 2, false, 0, 0},
        {"an enemy body", 23, 0, false, 0, 0},
    };
    for (const tCase& c : cases) {
        SCOPED_TRACE(c.mWhat);
        cPlayerWeapon* weapon = MakeSticking("Knife", 0, false, 30, 10.0f, c.mPopOff);
        ASSERT_NE(weapon, nullptr);
        mZombie.mBodyType = c.mBody;
        mZombie.SetOwner(c.mOwner);
        mZombie.mHealth = 5.0f;
        mStickServices.mHits.clear();
        mStickServices.mSent.clear();
        // At 10 damage a second, a quarter of a second takes 2.5 of the 5 health. The second call
        // brings the total to exactly 5, and that already kills: the zombie need not go below
        // zero.
        weapon->BleedStuckZombie(&mZombie, 0.25f);
        EXPECT_TRUE(mStickServices.mHits.empty()) << "still alive after 0.25 s";
        weapon->BleedStuckZombie(&mZombie, 0.25f);
        ASSERT_EQ(static_cast<int32_t>(mStickServices.mHits.size()), c.mHits);
        EXPECT_EQ(static_cast<int32_t>(mStickServices.mSent.size()), c.mDetaches);
        if (c.mHits == 0) continue;
        const tHitInfo& hit = mStickServices.mHits[0];
        EXPECT_EQ(hit.mVictimZombie, &mZombie);
        // The killing hit carries a fixed 100 and not the 2.5 of the last step. Until then no hit
        // is sent at all, so the small losses never show up as hits.
        EXPECT_FLOAT_EQ(hit.mDamage, 100.0f);
        EXPECT_EQ(hit.mAttackType, 30);
        EXPECT_EQ(hit.mReaction, 50);
        EXPECT_EQ(hit.mDeathReaction, 50);
        EXPECT_EQ(hit.mLevelTargetFlag, c.mPopOff);
        if (c.mDetaches > 0) { EXPECT_EQ(mStickServices.mSent[0].mType, cDetachPropFromZombieBroadcastEvent::TYPE); }
    }
    ReleaseWorld();
}

namespace {

// The spawn requests a weapon sends, kept instead of sent.
class cLeftoverEnvironment : public cEnvironmentManager {
public:
    using cEnvironmentManager::cEnvironmentManager;
    // Knows the one item a test has set and compares by name; with no item set, each name gives
    // null.
    cBaseItem* FindSpawnItem(const char* name) const override {
        return mItem != nullptr && std::strcmp(name, mItem->GetName()) == 0 ? mItem : nullptr;
    }
    // The event is copied, since the caller's may be gone by the time the test looks at it.
    void SendPropCreationRequest(cPropCreationRequestBroadcastEvent& event, const char*, int32_t) override {
        mSent.push_back(event);
    }
    cBaseItem* mItem = nullptr;
    std::vector<cPropCreationRequestBroadcastEvent> mSent;
};

}  // namespace

// A weapon that goes away leaves its pending leftover a foot above it, once.
TEST_F(PlayerWeaponTest, AnExpiringWeaponSpawnsItsPendingLeftoverOnceAboveItself) {
    auto leftover = MakeItem<cPlayerWeaponItem>("Stump");
    auto* environment = new cLeftoverEnvironment(&mWorld.Scene());
    // The fixture takes ownership and the manager from SetUp is destroyed. This has to come before
    // the first weapon is made, as a weapon belongs to the manager that created it. The raw
    // pointer is kept only to reach the recorded requests.
    mManager.reset(environment);
    environment->mItem = leftover.get();
    cPlayerWeapon* weapon = MakeNamed("Knife");
    ASSERT_NE(weapon, nullptr);
    weapon->GetOwner()->mTransform->mPosition = COORD3(1.0f, 2.0f, 3.0f);
    weapon->LeaveBehind();
    EXPECT_TRUE(environment->mSent.empty()) << "nothing pending, nothing spawned";
    weapon->SetPendingLeftover(leftover.get());
    weapon->LeaveBehind();
    // The first call cleared the pending item, so the second one finds nothing. Without that, a
    // weapon told to go away twice would leave two pieces.
    weapon->LeaveBehind();
    ASSERT_EQ(environment->mSent.size(), 1u);
    EXPECT_EQ(environment->mSent[0].mParams.mItemDefinition, leftover.get());
    EXPECT_FLOAT_EQ(environment->mSent[0].mParams.mPosition.y, 2.0f + cPlayerWeapon::LEFTOVER_HEIGHT);
    EXPECT_FLOAT_EQ(environment->mSent[0].mParams.mPosition.x, 1.0f);
    EXPECT_EQ(weapon->GetPendingLeftover(), nullptr);
    ReleaseWorld();
}

TEST_F(PlayerWeaponTest, TheLinkedPropsTravelAsThreeIdsAndOnlyOtherPropsOfTheSceneAreLinked) {
    cPlayerWeapon* weapon = MakeNamed("Knife");
    cPlayerWeapon* child = MakeNamed("KnifeChild");
    cDynamicProp* partner = MakePlainProp(COORD3(0.0f, 0.0f, 0.0f));
    ASSERT_TRUE(weapon != nullptr && child != nullptr && partner != nullptr);
    // The props get the ids 701, 702 and 703, so each one can be found by a different number.
    int32_t id = 700;
    for (cDynamicProp* prop : {weapon->GetOwner(), child->GetOwner(), partner}) prop->mTransform->mInstanceId = ++id;
    uint8_t buffer[256] = {};
    uint32_t written = 0;
    {
        // The last argument chooses the direction: false writes into the buffer, true further down
        // reads from it. The same method does both, so the two layouts cannot drift apart
        // unnoticed.
        cAIMemoryStream writing(buffer, sizeof(buffer), false);
        ASSERT_TRUE(weapon->SerializeChildren(writing, written, 0));
    }
    ASSERT_GE(written, 12u);
    // Puts four bytes together with the lowest first, the order the stream has written them in.
    auto word = [&](uint32_t at) {
        return static_cast<int32_t>(buffer[at] | buffer[at + 1] << 8 | buffer[at + 2] << 16 | buffer[at + 3] << 24);
    };
    // The three ids are the last 12 bytes of what was written, and a missing link is stored as -1.
    // Whatever comes before them is left as the weapon wrote it.
    for (uint32_t at = written - 12; at < written; at += 4) EXPECT_EQ(word(at), -1) << "no links";
    auto put = [&](uint32_t at, int32_t id) {
        // The shift is done on the unsigned value, so a negative id such as -1 becomes four bytes
        // of 0xFF without depending on how signed numbers are shifted.
        for (int32_t i = 0; i < 4; ++i) buffer[at + i] = static_cast<uint8_t>(static_cast<uint32_t>(id) >> (8 * i));
    };
    struct tCase {
        const char* mWhat;
        int32_t mChild, mPartner, mParent;
        bool mLinked;
    };
    const int32_t self = weapon->GetOwner()->GetInstanceId();
    // The order in the data is child, partner, parent, which end up in link B, the held prop and
    // link A. The two refused cases run first, while the weapon has no links yet; the accepted one
    // comes last, so links that it sets cannot be mistaken for the result of a refused case.
    const tCase cases[] = {
        {"the weapon itself", self, self, self, false},
        {"no prop", 0x7FFF0, 0x7FFF1, 0x7FFF2, false},
        {"other props", child->GetOwner()->GetInstanceId(), partner->GetInstanceId(), -1, true},
    };
    for (const tCase& c : cases) {
        SCOPED_TRACE(c.mWhat);
        put(written - 12, c.mChild);
        put(written - 8, c.mPartner);
        put(written - 4, c.mParent);
        cAIMemoryStream reading(buffer, written, true);
        uint32_t cursor = 0;
        ASSERT_TRUE(weapon->SerializeChildren(reading, cursor, 0));
        // Reading must use up exactly as many bytes as writing produced, even when the ids are
        // refused. Otherwise whatever follows in the stream would be read from the wrong place.
        EXPECT_EQ(cursor, written);
        EXPECT_EQ(weapon->GetLinkedPropB(), c.mLinked ? child->GetOwner() : nullptr);
        EXPECT_EQ(weapon->GetHeldProp(), c.mLinked ? partner : nullptr);
        EXPECT_EQ(weapon->GetLinkedPropA(), nullptr);
        // The child's own partner is the weapon's partner.
        if (c.mLinked) { EXPECT_EQ(child->GetHeldProp(), partner); }
    }
    ReleaseWorld();
}

}  // namespace

namespace {

TEST_F(PlayerWeaponTest, APartnerLeavesItsRecordToItsParentAndAPeersActiveStateActivates) {
    cPlayerWeapon* weapon = MakeNamed("Knife");
    cPlayerWeapon* parent = MakeNamed("KnifeParent");
    cPlayerWeapon* partner = MakeNamed("KnifePartner");
    ASSERT_TRUE(weapon != nullptr && parent != nullptr && partner != nullptr);
    weapon->GetOwner()->mDurability = 7.0f;
    parent->GetOwner()->mDurability = 3.0f;
    struct tCase {
        const char* mWhat;
        bool mParent, mPartner, mParentListsWeapon;
        float mReported;  // -1: nothing reported
    };
    // The durability tells whose state was reported: 7 is the weapon's own, 3 the parent's. A
    // parent alone changes nothing; only together with a partner does the parent's record take the
    // place of the weapon's. A weapon that its parent lists as partner reports nothing, as the
    // parent speaks for it.
    const tCase cases[] = {
        {"no links", false, false, false, 7.0f},
        {"a parent alone", true, false, false, 7.0f},
        {"a parent and a partner", true, true, false, 3.0f},
        {"the parent's partner", true, false, true, -1.0f},
    };
    for (const tCase& c : cases) {
        SCOPED_TRACE(c.mWhat);
        weapon->SetLinkedPropA(c.mParent ? parent->GetOwner() : nullptr);
        weapon->SetHeldProp(c.mPartner ? partner->GetOwner() : nullptr);
        parent->SetHeldProp(c.mParentListsWeapon ? weapon->GetOwner() : nullptr);
        cDynamicPropExtension::tNetworkInfo out;
        // Marks a record that was not written, which is what the last case expects to find again.
        out.mHealth = -1.0f;
        weapon->FillNetworkInfo(out);
        EXPECT_FLOAT_EQ(out.mHealth, c.mReported);
    }
    // Two weapons naming each other as parent and partner report without going round.
    weapon->SetLinkedPropA(parent->GetOwner());
    weapon->SetHeldProp(partner->GetOwner());
    // Now each of the two has the other as parent and also has a partner, so each would hand its
    // report on. The result of 3 shows that the weapon goes to its parent once and stops there.
    parent->SetLinkedPropA(weapon->GetOwner());
    parent->SetHeldProp(partner->GetOwner());
    cDynamicPropExtension::tNetworkInfo out;
    weapon->FillNetworkInfo(out);
    EXPECT_FLOAT_EQ(out.mHealth, 3.0f);

    cPlayerWeapon* idle = MakeNamed("Knife");
    ASSERT_FALSE(idle->IsActiveWeapon());
    cDynamicPropExtension::tNetworkInfo active;
    // Filled from the weapon itself first, so that the record applied afterwards differs from the
    // weapon's real state in mActive only. The weapon is loaded, so applying it activates at once
    // and leaves nothing pending.
    idle->FillNetworkInfo(active);
    EXPECT_FALSE(active.mActive);
    active.mActive = true;
    EXPECT_TRUE(idle->ApplyNetworkInfo(active));
    EXPECT_TRUE(idle->IsActiveWeapon());
    ReleaseWorld();
}

}  // namespace
