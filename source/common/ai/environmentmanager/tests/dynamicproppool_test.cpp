// The dynamic prop pool: slot order and exhaustion, the game object kind of each item class, the
// deferred destroy list and its per-frame trim, whole-level destruction, dispensed and preloaded props.
#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <vector>

#include "library/systemlib/common/hash.h"
#include "library/systemlib/testing/testsupport.h"
#include "source/common/ai/environmentmanager/environmentmanager.h"
#include "source/common/ai/environmentmanager/propslifehandler.h"
#include "source/common/assets/assetfactoryobjects/item/baseitem.h"
#include "source/common/core/broadcastevents.h"
#include "source/common/online/onlinesession.h"

namespace {

using testsupport::cAssertRecorder;

// An item definition of the classes it is given.
class cFakeItem : public cBaseItem {
public:
    // Hashes the class names in the order given, and the first becomes the item's type. The name
    // is kept as a bare pointer, so it has to outlive the item, as the string literals here do.
    cFakeItem(const char* name, std::initializer_list<const char*> classes, bool projectile = false)
        : mName(name), mProjectile(projectile) {
        for (const char* c : classes) mClasses.push_back(HashName(c));
    }
    uint32_t GetType() const override { return mClasses.empty() ? 0 : mClasses.front(); }
    const char* GetName() const override { return mName; }
    // Knows nothing of inheritance: an item matches just the classes it was given, so a derived
    // item must list its bases too. The wheelchair lists cWheelchairBikeItem, cBikeItem and
    // cVehicleItem for that reason.
    bool IsOfClass(uint32_t classNameHash) const override {
        for (uint32_t c : mClasses)
            if (c == classNameHash) return true;
        return false;
    }
    // One flag answers for both the projectile and the bounce record. The item's classes then
    // decide the kind: with cFirearmItem it gives a projectile launching gun, with
    // cPlayerWeaponItem alone a bouncable.
    bool HasProjectileRecord() const override { return mProjectile; }
    bool HasFoodRecord() const override { return IsA("cFoodItem"); }
    bool HasBounceRecord() const override { return mProjectile; }

private:
    const char* mName;
    std::vector<uint32_t> mClasses;
    bool mProjectile;
};

// An environment manager built on a null scene, with the inventory lookup and the vehicle area
// clearing replaced by fields that a test can set or read.
class cTestEnvironment : public cEnvironmentManager {
public:
    cTestEnvironment() : cEnvironmentManager(nullptr) {}
    // Either switch makes a prop count as carried: mCarried for a single prop, mEverythingCarried
    // for the whole pool.
    bool IsInAnyInventory(const cDynamicProp* prop) override { return mEverythingCarried || prop == mCarried; }
    void ClearVehicleSpawnArea(const COORD3&) override { ++mClearedSpawnAreas; }
    bool mEverythingCarried = false;
    const cDynamicProp* mCarried = nullptr;
    int32_t mClearedSpawnAreas = 0;
};

class cPoolTest : public ::testing::Test {
protected:
    // The assert record is static and outlives a test. Clearing it on both sides keeps an assert
    // from one test from satisfying a Saw() in the next.
    void SetUp() override { cAssertRecorder::Clear(); }
    void TearDown() override { cAssertRecorder::Clear(); }
    // Without an item the prop is called "Crate"; with one the name is left null and the prop
    // takes the item's own. Returns null when the pool is full, so tests that fill it check the
    // result.
    cDynamicProp* Make(const cBaseItem* item = nullptr, uint32_t creationFlags = 0, int32_t id = -1) {
        tDynamicPropParams params;
        params.mItem = item;
        params.mName = item != nullptr ? nullptr : "Crate";
        params.mCreationFlags = creationFlags;
        params.mInstanceId = id;
        return mManager.CreateDynamicProp(params);
    }
    // Reads through the slot without a null check, so the slot must hold a prop.
    uint32_t Flag2(int32_t slot) { return mManager.GetPropInSlot(slot)->mTransform->mFlag2; }
    cTestEnvironment mManager;
};

TEST_F(cPoolTest, SlotsAreTakenFromZeroUpAndAFreedSlotIsTakenNext) {
    EXPECT_EQ(mManager.GetFreeSlotTop(), 2047);
    EXPECT_EQ(Make()->GetSlot(), 0);
    EXPECT_EQ(Make()->GetSlot(), 1);
    EXPECT_EQ(mManager.GetControlWord(1), 4u);
    // Starts at 2 because slots 0 and 1 were taken above; the loop fills the pool to its last
    // slot, and the Make() after it has to fail.
    for (int32_t i = 2; i < cEnvironmentManager::NUM_PROP_SLOTS; ++i) ASSERT_NE(Make(), nullptr);
    EXPECT_EQ(Make(), nullptr);
    EXPECT_TRUE(cAssertRecorder::Saw("Ran out of cDynamicProps. Increase MAX_DYNAMIC_PROP_OBJECTS"));
    // In a full pool 777 becomes the sole free slot, so the next Make() can succeed just by taking
    // it again.
    EXPECT_TRUE(mManager.DestroyProp(777));
    EXPECT_EQ(mManager.GetPropInSlot(777), nullptr);
    EXPECT_EQ(Make()->GetSlot(), 777);
}

// Neighbouring rows differ in one respect, which shows what decides the kind. The two firework
// bazookas and the plain one share a class and differ by name; the pistol is both firearm and
// player weapon, and the firearm wins; the gate has no class at all and is known by its name.
TEST_F(cPoolTest, ItemClassesGiveTheirGameObjectKinds) {
    struct tCase {
        cFakeItem mItem;
        int32_t mKind;
    } cases[] = {
        {{"FireworksBazooka_reward", {"cProjectileLauncherItem"}}, GAMEOBJECT_FIREWORKS_BAZOOKA},
        {{"FireworksBazooka", {"cProjectileLauncherItem"}}, GAMEOBJECT_FIREWORKS_BAZOOKA},
        {{"Bazooka", {"cProjectileLauncherItem"}}, GAMEOBJECT_PROJECTILE_LAUNCHER},
        {{"TeddyBearSentryGun", {"cFirearmItem"}, true}, GAMEOBJECT_BEAR_SENTRY_GUN},
        {{"Shotgun", {"cFirearmItem"}, true}, GAMEOBJECT_PROJECTILE_LAUNCHING_GUN},
        {{"Pistol", {"cFirearmItem", "cPlayerWeaponItem"}}, GAMEOBJECT_GUN},
        {{"Ball", {"cPlayerWeaponItem"}, true}, GAMEOBJECT_BOUNCABLE},
        {{"Bat", {"cPlayerWeaponItem"}}, GAMEOBJECT_PLAYER_WEAPON},
        {{"Wheelchair", {"cWheelchairBikeItem", "cBikeItem", "cVehicleItem"}}, GAMEOBJECT_WHEELCHAIR_BIKE},
        {{"fe_watch", {"cToolItem"}}, GAMEOBJECT_WATCH_OBJECT},
        {{"Wrench", {"cToolItem"}}, GAMEOBJECT_NONE},
        {{"Slots", {"cSlotMachineItem"}}, GAMEOBJECT_SLOT_MACHINE},
        {{"Table", {"cPokerTableItem"}}, GAMEOBJECT_POKER_TABLE},
        {{"SafehouseGate", {}}, GAMEOBJECT_SAFEHOUSE_GATE},
        {{"Spray", {"cUtilityItem"}}, GAMEOBJECT_UTILITY_OBJECT},
        {{"Rock", {}}, GAMEOBJECT_NONE},
    };
    for (const tCase& c : cases) {
        // The choice is tested on its own, as a function of item and name, because the prop made
        // below carries no extension from which the kind could be read back.
        EXPECT_EQ(ChooseGameObjectKind(&c.mItem, c.mItem.GetName()), c.mKind) << c.mItem.GetName();
        cDynamicProp* prop = Make(&c.mItem);
        ASSERT_NE(prop, nullptr);
        // No game object class is built yet: every prop is made without one.
        EXPECT_EQ(prop->GetExtension(), nullptr);
        EXPECT_STREQ(prop->GetName(), c.mItem.GetName());
    }
}

// Two vans are made, the second with creation flag 0x1, and the clear count stays at 1. The door
// list is capped at 80, yet the 81st door is still created; it is merely left out of the list.
TEST_F(cPoolTest, VehiclesClearTheirSpawnAreaUnlessToldNotToAndTheEightyFirstDoorIsNotListed) {
    const cFakeItem van("Van", {"cVehicleItem"});
    Make(&van);
    Make(&van, 0x1);
    EXPECT_EQ(mManager.mClearedSpawnAreas, 1);
    const cFakeItem door("Door", {"cDoorItem"});
    for (int32_t i = 0; i < 81; ++i) ASSERT_NE(Make(&door), nullptr);
    EXPECT_EQ(mManager.GetNumDoors(), 80);
}

TEST_F(cPoolTest, CreationFlagsAndTheFinishedId) {
    cDynamicProp* prop = Make(nullptr, 0, MakePropInstanceId(0, 9));
    const tPropTransform& transform = *prop->mTransform;
    EXPECT_EQ(transform.mInstanceId, MakePropInstanceId(0, 9));
    EXPECT_NE(transform.mFlag & cDynamicProp::FLAG_STATIC, 0u);
    EXPECT_NE(transform.mFlag & cDynamicProp::FLAG_UNPROTECTED, 0u);
    EXPECT_NE(transform.mFlag2 & cDynamicProp::FLAG2_IN_WORLD, 0u);
    EXPECT_EQ(transform.mVisibility, cDynamicProp::FULL_VISIBILITY);
    EXPECT_EQ(mManager.GetPropByInstanceId(MakePropInstanceId(0, 9)), prop);
    // 0x5 sets bits 0 and 2, and the prop comes out with neither the static nor the unprotected
    // flag that a prop made with flags 0 has.
    cDynamicProp* other = Make(nullptr, 0x5);
    EXPECT_EQ(other->mTransform->mFlag & (cDynamicProp::FLAG_STATIC | cDynamicProp::FLAG_UNPROTECTED), 0u);
    // Finishing looks the prop up by instance id and hands back the existing one. Id 10 belongs to
    // no prop, so the same call further down returns null.
    EXPECT_EQ(mManager.FinishDynamicProp(nullptr, MakePropInstanceId(0, 9), 1, 2, 0, -1, -1, false), prop);
    EXPECT_EQ(mManager.GetControlWord(prop->GetSlot()) & 0x7u, 2u);
    EXPECT_EQ(mManager.FinishDynamicProp(nullptr, MakePropInstanceId(0, 10), 1, 2, 0, -1, -1, false), nullptr);
}

TEST_F(cPoolTest, DestroyLogsZeroFillsAndRefusesSlotsOutsideThePool) {
    cDynamicProp* prop = Make(nullptr, 0, MakePropInstanceId(0, 3));
    const int32_t slot = prop->GetSlot();
    // Capture has to start before the destroy, as the log line is written during the call. Owner 0
    // with raw id 3 packs to plain 3, hence the 0x3 in the text.
    testing::internal::CaptureStdout();
    EXPECT_TRUE(mManager.DestroyProp(slot));
    const std::string log = testing::internal::GetCapturedStdout();
    EXPECT_NE(log.find("DestroyProp: 0-Crate 0x3\n"), std::string::npos) << log;
    EXPECT_EQ(mManager.GetPropInSlot(slot), nullptr);
    // Destroying an empty slot counts as success; false is kept for slots outside the pool. The
    // loop below tries the nearest bad values on either side of 0 to 2047.
    EXPECT_TRUE(mManager.DestroyProp(slot)) << "an empty slot";
    for (int32_t bad : {-1, 2048}) {
        EXPECT_FALSE(mManager.DestroyProp(bad));
        EXPECT_FALSE(mManager.RequestDestroyProp(bad));
    }
}

// The second request also returns true but adds no entry, so callers may ask twice. The request
// itself just swaps the in-world flag for the pending one; the prop holds its slot until Update
// runs the list.
TEST_F(cPoolTest, ARequestIsListedOnceAndMarksThePropPending) {
    const int32_t slot = Make()->GetSlot();
    EXPECT_TRUE(mManager.RequestDestroyProp(slot));
    EXPECT_TRUE(mManager.RequestDestroyProp(slot));
    EXPECT_EQ(mManager.GetNumDestroyRequests(), 1);
    EXPECT_NE(Flag2(slot) & cDynamicProp::FLAG2_PENDING_DESTROY, 0u);
    EXPECT_EQ(Flag2(slot) & cDynamicProp::FLAG2_IN_WORLD, 0u);
    mManager.Update(0.0f);
    EXPECT_EQ(mManager.GetPropInSlot(slot), nullptr);
}

// The trim removes whatever exceeds 99, and at least one prop if it can. 120 queued lose 21 and
// leave 99, while 99 queued lose one and leave 98. Kept props are passed over: 5 with 2 kept leave
// 4, and 3 with 3 kept leave 3.
TEST_F(cPoolTest, TrimDestroysTheNewestDownToNinetyNineOrOneAFrame) {
    struct tCase {
        int32_t mQueued;
        int32_t mKept;  // props with FLAG2 bit 6, the newest ones
        int32_t mLeft;
    } cases[] = {{120, 0, 99}, {99, 0, 98}, {1, 0, 0}, {5, 2, 4}, {3, 3, 3}};
    for (const tCase& c : cases) {
        // A new manager for each case, so that slots and requests of the previous case don't count
        // in this one.
        cTestEnvironment manager;
        std::vector<int32_t> slots;
        for (int32_t i = 0; i < c.mQueued; ++i) {
            tDynamicPropParams params;
            params.mName = "Crate";
            slots.push_back(manager.CreateDynamicProp(params)->GetSlot());
            manager.RequestDestroyProp(slots.back());
        }
        // Marks from the end of the queue, where the trim would strike first. With 5 queued and 2
        // kept these are slots[4] and slots[3].
        for (int32_t i = 0; i < c.mKept; ++i)
            manager.GetPropInSlot(slots[c.mQueued - 1 - i])->mTransform->mFlag2 |= cDynamicProp::FLAG2_KEEP_QUEUED;
        manager.TrimDestroyList();
        EXPECT_EQ(manager.GetNumDestroyRequests(), c.mLeft) << c.mQueued << " " << c.mKept;
        // Every kept prop survives; otherwise the newest go first.
        for (int32_t i = 0; i < c.mQueued; ++i) {
            // Looks at the kept tail alone. Which of the other props went is checked below, for
            // the case of 120.
            if (i < c.mQueued - c.mKept) continue;
            EXPECT_NE(manager.GetPropInSlot(slots[i]), nullptr) << i;
        }
        // The border between survivors and destroyed: 99 props stay, at indices 0 to 98, so index
        // 99 is the oldest one destroyed.
        if (c.mQueued == 120) {
            EXPECT_NE(manager.GetPropInSlot(slots[98]), nullptr);
            EXPECT_EQ(manager.GetPropInSlot(slots[99]), nullptr);
        }
    }
}

TEST_F(cPoolTest, AFullListRefusesAndAnImmediateDestroyLeavesTheList) {
    // One prop more than the list holds, so that the refused request is for a real prop in slot
    // 750 and fails for lack of room, not for a bad slot.
    for (int32_t i = 0; i < 751; ++i) Make();
    for (int32_t slot = 0; slot < 750; ++slot) ASSERT_TRUE(mManager.RequestDestroyProp(slot));
    EXPECT_FALSE(mManager.RequestDestroyProp(750));
    EXPECT_TRUE(cAssertRecorder::Saw("mNumDynamicPropDestroy < MAX_DYNAMICPROPDESTROYLIST"));
    EXPECT_EQ(mManager.GetNumDestroyRequests(), 750);
    // A refused request must leave the prop unmarked, or it would look pending with no list entry
    // to destroy it.
    EXPECT_EQ(Flag2(750) & cDynamicProp::FLAG2_PENDING_DESTROY, 0u);

    // Slot 5 is destroyed at once; the prop that takes the slot next is not destroyed by the trim.
    cTestEnvironment manager;
    for (int32_t i = 0; i < 6; ++i) {
        tDynamicPropParams params;
        params.mName = "Crate";
        manager.CreateDynamicProp(params);
    }
    manager.RequestDestroyProp(5);
    manager.RequestDestroyProp(4);
    // The immediate destroy takes the slot's entry out of the list too, and the count falls from 2
    // to 1. Entries left behind would point at whichever prop takes the slot next.
    EXPECT_TRUE(manager.DestroyProp(5));
    EXPECT_EQ(manager.GetNumDestroyRequests(), 1);
    tDynamicPropParams params;
    params.mName = "Barrel";
    ASSERT_EQ(manager.CreateDynamicProp(params)->GetSlot(), 5);
    manager.TrimDestroyList();
    EXPECT_EQ(manager.GetPropInSlot(4), nullptr);
    ASSERT_NE(manager.GetPropInSlot(5), nullptr);
    EXPECT_STREQ(static_cast<cDynamicProp*>(manager.GetPropInSlot(5))->GetName(), "Barrel");
}

TEST_F(cPoolTest, LevelRestartDestroysEverythingWithoutReportingIds) {
    for (int32_t raw = 0; raw < 3; ++raw) Make(nullptr, 0, mManager.AllocateInstanceId(0, raw));
    // Puts an entry in the destroy list, so the zero count after the restart shows that the list
    // was emptied.
    mManager.RequestDestroyProp(1);
    mManager.LevelRestart();
    EXPECT_EQ(mManager.GetFreeSlotTop(), 2047);
    EXPECT_EQ(mManager.GetNumDestroyRequests(), 0);
    // Three props with allocated ids are gone, yet none of their ids was queued for recycling.
    // Reporting is on again afterwards, which the direct DestroyAllObjects call below relies on to
    // queue its 2 ids.
    EXPECT_EQ(mManager.GetRecycleQueueLength(0), 0);
    EXPECT_TRUE(mManager.GetReportFreedInstanceIds());
    for (int32_t raw = 3; raw < 5; ++raw) Make(nullptr, 0, mManager.AllocateInstanceId(0, raw));
    mManager.DestroyAllObjects();
    EXPECT_EQ(mManager.GetRecycleQueueLength(0), 2) << "a direct call reports them";
}

TEST_F(cPoolTest, AFullDispensedListMakesRoomFromWhatNobodyCarries) {
    std::vector<cDynamicProp*> props;
    for (int32_t i = 0; i < 33; ++i) props.push_back(Make());
    for (int32_t i = 0; i < 32; ++i) mManager.AddDispensedItem(props[i]);
    // Shields the oldest entry. The 33rd item finds the list full, so the search passes props[0]
    // and kills props[1]; the newcomer fills the gap and the count stays at 32.
    mManager.mCarried = props[0];
    mManager.AddDispensedItem(props[32]);
    EXPECT_EQ(mManager.GetNumDispensedItems(), 32);
    EXPECT_EQ(props[1]->mLifeState, cPropsLifeHandler::LIFE_DYING) << "the first prop nobody carries is killed";
    EXPECT_EQ(props[0]->mLifeState, 0) << "a carried prop stays";
    EXPECT_FLOAT_EQ(mManager.GetLifeHandler().GetLife(props[1]->GetSlot())->mFadeDuration, 0.75f)
        << "it fades over the end of its second";

    cDynamicProp* extra = Make();
    // With everything carried no entry can be given up: the add asserts and the list keeps its 32.
    mManager.mEverythingCarried = true;
    mManager.AddDispensedItem(extra);
    EXPECT_TRUE(cAssertRecorder::Saw("free_index >= 0"));
    EXPECT_EQ(mManager.GetNumDispensedItems(), 32);
}

TEST_F(cPoolTest, PreloadedPropsStopAtSixteenAndAreDestroyedTogether) {
    for (int32_t i = 0; i < 17; ++i) {
        cDynamicProp* prop = Make(nullptr, 0, mManager.AllocateSharedInstanceId());
        // Props are listed by instance id. Indices 0 to 15 are accepted and the 17th is refused,
        // though that prop itself still exists.
        EXPECT_EQ(mManager.AddPreloadedProp(prop->GetInstanceId()), i < 16);
    }
    EXPECT_EQ(mManager.GetNumPreloadedProps(), 16);
    mManager.DestroyPreloadedProps();
    EXPECT_EQ(mManager.GetNumPreloadedProps(), 0);
    // Destroying the preloaded props queues 16 requests instead of freeing the slots at once; the
    // trim then works them off over later frames.
    EXPECT_EQ(mManager.GetNumDestroyRequests(), 16);
}

TEST_F(cPoolTest, ItemCreationClaimsTheRequestsIdAndRefusesATakenOne) {
    const cFakeItem crate("Crate", {});
    cPropCreationRequestBroadcastEvent request;
    request.mParams.mInstanceId = MakePropInstanceId(1, 42);
    request.mParams.mItemDefinition = const_cast<cFakeItem*>(&crate);
    request.mParams.mFlags = 0x20000;
    cDynamicProp* prop = mManager.HandleItemCreationRequestEx(request);
    ASSERT_NE(prop, nullptr);
    EXPECT_EQ(prop->GetInstanceId(), MakePropInstanceId(1, 42));
    // Claiming raw id 42 for owner 1 moves that owner's counter past it, so a later allocation
    // can't hand out the same id.
    EXPECT_EQ(mManager.GetNextRawInstanceId(1), 43);
    EXPECT_EQ(mManager.GetNumDispensedItems(), 1);
    // Read before the repeated request, so the comparison below counts just the report which that
    // request causes.
    const int32_t desyncs = GetDesyncReportCount();
    EXPECT_EQ(mManager.HandleItemCreationRequestEx(request), nullptr);
    EXPECT_STREQ(GetLastDesyncText(), "HandleItemCreationRequestEx - prop w/ this ID already exists?!");
    EXPECT_GT(GetDesyncReportCount(), desyncs);
    // An owner above the shared one names no machine: refused with a log line, nothing asserted.
    testsupport::cAssertRecorder::Clear();
    // The owner sits above the low 13 bits: 5 * 8192 + 7 = 40967, or 0xa007, the value expected in
    // the log.
    request.mParams.mInstanceId = (5 << 13) | 7;
    testing::internal::CaptureStdout();
    EXPECT_EQ(mManager.HandleItemCreationRequestEx(request), nullptr);
    EXPECT_NE(testing::internal::GetCapturedStdout().find("instance id 0xa007 names no owner"), std::string::npos);
    EXPECT_EQ(testsupport::cAssertRecorder::Count(), 0u);
    EXPECT_EQ(mManager.GetNumDispensedItems(), 1);
}

// A ban belongs to a class and a player together. The food ban for player 0 hits the burger, while
// the firearm ban for player 1 leaves the pistol alone.
TEST_F(cPoolTest, BannedClassesRemoveNewPropsOfTheActivePlayerUnlessTheCheckIsOff) {
    const cFakeItem burger("Burger", {"cFoodItem"});
    const cFakeItem pistol("Pistol", {"cFirearmItem"});
    ASSERT_TRUE(mManager.AddBannedItemClass("cFoodItem", 0));
    ASSERT_TRUE(mManager.AddBannedItemClass("cFirearmItem", 1));
    cDynamicProp* banned = Make(&burger);
    EXPECT_TRUE(mManager.KillBannedProp(banned));
    // A banned prop starts dying through its life state; it is not taken out of its slot on the
    // spot.
    EXPECT_EQ(banned->mLifeState, cPropsLifeHandler::LIFE_DYING);
    cDynamicProp* others = Make(&pistol);
    EXPECT_FALSE(mManager.KillBannedProp(others)) << "banned for another player";
    mManager.SetNoBanCheck(true);
    cDynamicProp* unchecked = Make(&burger);
    EXPECT_FALSE(mManager.KillBannedProp(unchecked));
    // The check has to be on again here, or the last burger would survive because of the switch
    // and not because its ban was removed.
    mManager.SetNoBanCheck(false);
    mManager.RemoveBannedItemClass("cFoodItem", 0);
    cDynamicProp* lifted = Make(&burger);
    EXPECT_FALSE(mManager.KillBannedProp(lifted));
    for (const cDynamicProp* kept : {others, unchecked, lifted}) EXPECT_EQ(kept->mLifeState, 0);
}

TEST_F(cPoolTest, TheLightingMatrixPoolHoldsOneThousandTwentyFour) {
    cFactory<tSHMatrix>& pool = mManager.GetSHMatrixFactory();
    EXPECT_STREQ(pool.GetName(), "mSHMatrixFactory");
    std::vector<tSHMatrix*> taken;
    for (int32_t i = 0; i < cEnvironmentManager::NUM_SH_MATRICES; ++i) taken.push_back(pool.Allocate());
    // A non-null last pointer shows that the pool's full count fits; the next Allocate() is the
    // one refused.
    EXPECT_NE(taken.back(), nullptr);
    testing::internal::CaptureStdout();  // the factory report that comes with the refusal
    EXPECT_EQ(pool.Allocate(), nullptr);
    testing::internal::GetCapturedStdout();
    EXPECT_TRUE(cAssertRecorder::Saw("No more slot to allocate!"));
    // Bound by reference, so Free() works on the vector's own pointers and not on copies.
    for (tSHMatrix*& matrix : taken) pool.Free(matrix);
    EXPECT_EQ(pool.GetCurrent(), 0);
}

}  // namespace
