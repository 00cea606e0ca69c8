// The weaponised vehicle: the weapon it mimics, the launcher's queued prop (made ready on spawning,
// destroyed with the vehicle, carried through the stream) and its reset.
#include "source/common/ai/environmentmanager/weaponizedvehicle.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "library/systemlib/common/hash.h"
#include "source/common/ai/aistreams.h"
#include "source/common/ai/environmentmanager/environmentmanager.h"
#include "source/common/ai/environmentmanager/tests/testitems.h"
#include "source/common/assets/assetfactoryobjects/item/vehicleitems.h"
#include "source/common/assets/assetfactoryobjects/item/weapon/weaponitems.h"
#include "source/common/audio/audiomanager.h"
#include "source/common/core/tests/gametestworld.h"

namespace {

using testsupport::MakeItem;

class WeaponizedVehicleTest : public ::testing::Test {
protected:
    void SetUp() override {
        mManager = std::make_unique<cEnvironmentManager>(&mWorld.Scene());
        mItem = MakeItem<cWeaponizedVehicleItem>("GunCar");
        mItem->mFireWeaponToMimic.Set("Shotgun");
        mItem->mLauncherPropToThrow.Set("Rocket");
        mItem->mLauncherNumberOfThrowables = 3;
        mItem->mNumberOfSeats = 1;
        mShotgun = MakeItem<cFirearmItem>("Shotgun");
        mRocket = MakeItem<cBaseItem>("Rocket");
        mBat = MakeItem<cBaseItem>("Bat");
        mManager->RegisterItemDefinition(mShotgun.get());
    }
    void TearDown() override {
        mVehicles.clear();
        mManager.reset();
    }
    cDynamicProp* MakeProp(const cBaseItem* item) {
        tDynamicPropParams params;
        params.mItem = item;
        cDynamicProp* prop = mManager->CreateDynamicProp(params);
        prop->mTransform->mInstanceId = mNextId++;
        return prop;
    }
    cWeaponizedVehicle& Make(const cBaseItem* item) {
        cDynamicProp* prop = MakeProp(item);
        mVehicles.push_back(std::make_unique<cWeaponizedVehicle>(prop));
        cWeaponizedVehicle& vehicle = *mVehicles.back();
        vehicle.SetItemDefinition(item);
        return vehicle;
    }

    gametest::cGameWorld mWorld;
    std::unique_ptr<cEnvironmentManager> mManager;
    std::unique_ptr<cWeaponizedVehicleItem> mItem;
    std::unique_ptr<cFirearmItem> mShotgun;
    std::unique_ptr<cBaseItem> mRocket;
    std::unique_ptr<cBaseItem> mBat;
    std::vector<std::unique_ptr<cWeaponizedVehicle>> mVehicles;
    int32_t mNextId = 0x500;
};

TEST_F(WeaponizedVehicleTest, AnswersBothQueriesAndMimicsTheNamedWeapon) {
    cWeaponizedVehicle& vehicle = Make(mItem.get());
    EXPECT_EQ(vehicle.AsWeaponizedVehicle(), &vehicle);
    EXPECT_EQ(vehicle.AsVehicle(), &vehicle);
    EXPECT_EQ(vehicle.AsBike(), nullptr);
    EXPECT_STREQ(vehicle.GetTypeName(), "Vehicle");
    EXPECT_EQ(vehicle.GetWeaponItem(), mItem.get());
    EXPECT_EQ(vehicle.GetWeaponDefinition(), mShotgun.get());
    // An empty or unknown name leaves no weapon.
    for (const char* name : {"", "Trebuchet"}) {
        auto item = MakeItem<cWeaponizedVehicleItem>("Plain");
        item->mNumberOfSeats = 1;
        item->mFireWeaponToMimic.Set(name);
        cWeaponizedVehicle& plain = Make(item.get());
        EXPECT_EQ(plain.GetWeaponItem(), item.get()) << name;
        EXPECT_EQ(plain.GetWeaponDefinition(), nullptr) << name;
        mVehicles.pop_back();
    }
}

TEST_F(WeaponizedVehicleTest, AResetClearsTheWeaponStateButKeepsTheWeaponAndRunsTheVehicleReset) {
    cWeaponizedVehicle& vehicle = Make(mItem.get());
    vehicle.mWeaponState = 3;
    vehicle.mWeaponTimer = 2.0f;
    vehicle.mWeaponFlagA = vehicle.mWeaponFlagB = 1;
    vehicle.mWeaponCount = 5;
    vehicle.mThrottle = 0.5f;
    ASSERT_TRUE(vehicle.AddContact(&vehicle));
    vehicle.Reset();
    EXPECT_EQ(vehicle.mWeaponState, 0);
    EXPECT_EQ(vehicle.mWeaponTimer, 0.0f);
    EXPECT_EQ(vehicle.mWeaponFlagA + vehicle.mWeaponFlagB, 0);
    EXPECT_EQ(vehicle.mWeaponCount, 0);
    EXPECT_EQ(vehicle.mWeaponResetTime, mWorld.Scene().GetElapsedSeconds());
    EXPECT_EQ(vehicle.mThrottle, 0.0f) << "the vehicle's own state is reset too";
    EXPECT_EQ(vehicle.GetWeaponDefinition(), mShotgun.get()) << "the weapon survives the reset";
}

TEST_F(WeaponizedVehicleTest, TheQueuedPropTravelsThroughTheStreamAndDiesWithTheVehicle) {
    cWeaponizedVehicle& from = Make(mItem.get());
    from.SpawnAttachments(0);
    EXPECT_STREQ(from.mProjectileQueue.GetItemName(), "Rocket");
    EXPECT_EQ(from.mProjectileQueue.GetInitial(), 3);
    EXPECT_EQ(from.mProjectileQueue.GetRemaining(), 3);
    cDynamicProp* rocket = MakeProp(mRocket.get());
    from.mProjectileQueue.SetCurrent(rocket);

    uint8_t bytes[32] = {};
    cAIMemoryStream writer(bytes, sizeof(bytes), false);
    uint32_t cursor = 0;
    ASSERT_TRUE(from.SerializeChildren(writer, cursor, 0));
    // No attached children, then the count and the prop's id.
    ASSERT_EQ(cursor, 9u);
    EXPECT_EQ(bytes[1], 1u);
    const uint32_t written = cursor;
    from.mProjectileQueue.SetCurrent(nullptr);

    cWeaponizedVehicle& to = Make(mItem.get());
    cAIMemoryStream reader(bytes, written, true);
    cursor = 0;
    ASSERT_TRUE(to.SerializeChildren(reader, cursor, 0));
    EXPECT_EQ(to.GetQueuedProp(), rocket);

    // A prop that is not the launcher's, or a queue of two, is refused; a short stream fails.
    cWeaponizedVehicle& other = Make(mItem.get());
    cDynamicProp* bat = MakeProp(mBat.get());
    uint8_t wrong[9] = {0, 1, 0, 0, 0};
    const uint32_t batId = static_cast<uint32_t>(bat->GetInstanceId());
    for (int32_t i = 0; i < 4; ++i) wrong[5 + i] = static_cast<uint8_t>(batId >> (8 * i));
    cAIMemoryStream wrongStream(wrong, sizeof(wrong), true);
    cursor = 0;
    EXPECT_FALSE(other.SerializeChildren(wrongStream, cursor, 0));
    uint8_t two[9] = {0, 2, 0, 0, 0};
    cAIMemoryStream twoStream(two, sizeof(two), true);
    cursor = 0;
    EXPECT_FALSE(other.SerializeChildren(twoStream, cursor, 0));
    cAIMemoryStream shortStream(bytes, written - 1, true);
    cursor = 0;
    EXPECT_FALSE(other.SerializeChildren(shortStream, cursor, 0));
    EXPECT_EQ(other.GetQueuedProp(), nullptr);
    // None (-1) queues nothing.
    uint8_t none[9] = {0, 1, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF};
    cAIMemoryStream noneStream(none, sizeof(none), true);
    cursor = 0;
    EXPECT_TRUE(other.SerializeChildren(noneStream, cursor, 0));
    EXPECT_EQ(other.GetQueuedProp(), nullptr);

    // The vehicle's end sends its queued prop to the manager's destruction.
    EXPECT_FALSE(mManager->IsPropInDestroyList(rocket));
    for (auto it = mVehicles.begin(); it != mVehicles.end(); ++it)
        if (it->get() == &to) {
            mVehicles.erase(it);
            break;
        }
    EXPECT_TRUE(mManager->IsPropInDestroyList(rocket));
}

TEST_F(WeaponizedVehicleTest, HoldsItsAudioBankOnceWhileDrivenAndGivesItBack) {
    cAudioManager& audio = cAudioManager::Instance();
    audio.ClearPropAudio();
    cStringName audioName("guncar");
    mItem->mAudioItemName = &audioName;
    mWorld.Scene().SetElapsedSeconds(12.5f);
    {
        cWeaponizedVehicle& vehicle = Make(mItem.get());
        EXPECT_FLOAT_EQ(vehicle.GetCreationTime(), 12.5f);
        EXPECT_EQ(vehicle.GetLaunchList().GetCount(), 0);
        vehicle.UpdateAudioBank();
        EXPECT_EQ(audio.GetPropAudioUsers("guncar.big"), 0);  // nobody drives it
        vehicle.mVehicleFlags |= cVehicle::VFLAG_HAS_DRIVER;
        vehicle.UpdateAudioBank();
        vehicle.UpdateAudioBank();
        EXPECT_TRUE(vehicle.IsAudioBankLoaded());
        EXPECT_EQ(audio.GetPropAudioUsers("guncar.big"), 1);
        vehicle.mVehicleFlags &= static_cast<uint8_t>(~cVehicle::VFLAG_HAS_DRIVER);
        vehicle.UpdateAudioBank();
        EXPECT_EQ(audio.GetPropAudioUsers("guncar.big"), 0);
        vehicle.mVehicleFlags |= cVehicle::VFLAG_HAS_DRIVER;
        vehicle.UpdateAudioBank();
        EXPECT_EQ(audio.GetPropAudioUsers("guncar.big"), 1);
        mVehicles.clear();  // the destructor gives the bank back
    }
    EXPECT_EQ(audio.GetPropAudioUsers("guncar.big"), 0);
    mItem->mAudioItemName = nullptr;
    audio.ClearPropAudio();
}

TEST_F(WeaponizedVehicleTest, LaunchedPropsAreFlungOnlyAfterTheVehiclesFirstTwoSeconds) {
    mWorld.Scene().SetElapsedSeconds(100.0f);
    cWeaponizedVehicle& vehicle = Make(mItem.get());
    cDynamicProp* rocket = MakeProp(mRocket.get());
    ASSERT_TRUE(vehicle.AddLaunchedProp(rocket, 30.0f, true, 0.0f));
    EXPECT_EQ(vehicle.GetLaunchList().GetCount(), 1);
    mWorld.Scene().SetElapsedSeconds(101.0f);
    vehicle.Update(0.5f);
    EXPECT_FLOAT_EQ(vehicle.GetLaunchList().GetEntry(0).mTimeToLive, 29.5f);
    EXPECT_FLOAT_EQ(vehicle.GetLaunchList().GetEntry(0).mLaunchDelay, 0.0f);  // too young to fling
    mWorld.Scene().SetElapsedSeconds(102.5f);
    vehicle.Update(0.5f);
    const float delay = vehicle.GetLaunchList().GetEntry(0).mLaunchDelay;
    EXPECT_GE(delay, 4.0f);
    EXPECT_LE(delay, 8.0f);
}

}  // namespace
