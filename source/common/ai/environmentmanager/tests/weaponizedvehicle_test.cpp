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
#include "source/common/core/broadcastevents.h"
#include "source/common/core/config.h"
#include "source/common/core/scene.h"
#include "source/common/core/tests/gametestworld.h"
#include "source/common/core/vehicleinputtable.h"
#include "source/common/assets/gameactors/gameactor.h"

namespace {

using testsupport::MakeItem;

// The items are raw pointers as far as vehicles and props are concerned, so this fixture owns them
// and keeps them alive for the length of a test. Props belong to the manager, while the vehicles
// built on them are held here in mVehicles.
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
        // Of the items made here the shotgun alone is registered, because the vehicle finds the
        // weapon to mimic by name through the manager. Rocket and Bat are handed to their props
        // directly.
        mManager->RegisterItemDefinition(mShotgun.get());
    }
    void TearDown() override {
        // The vehicles go before the manager, since a vehicle's destructor hands its queued prop
        // to the manager for destruction.
        mVehicles.clear();
        mManager.reset();
    }
    cDynamicProp* MakeProp(const cBaseItem* item) {
        tDynamicPropParams params;
        params.mItem = item;
        cDynamicProp* prop = mManager->CreateDynamicProp(params);
        // Ids are given by hand, counting up from 0x500, so every prop made here has a distinct id
        // that a stream can carry and the manager can look up.
        prop->mTransform->mInstanceId = mNextId++;
        return prop;
    }
    cWeaponizedVehicle& Make(const cBaseItem* item) {
        cDynamicProp* prop = MakeProp(item);
        // The vector holds pointers, so a reference returned earlier stays valid when later calls
        // make it grow. It ends when its own entry is erased.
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
    // The two getters differ: the weapon item is the vehicle's own definition, the weapon
    // definition is the firearm found under the mimicked name.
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
        // The vehicle is dropped before the item it was built on, which goes out of scope at the
        // end of this pass.
        mVehicles.pop_back();
    }
}

TEST_F(WeaponizedVehicleTest, AResetClearsTheWeaponStateButKeepsTheWeaponAndRunsTheVehicleReset) {
    cWeaponizedVehicle& vehicle = Make(mItem.get());
    // Every field gets a value that differs from its reset value, so a field the reset skipped
    // would show up below.
    vehicle.mFirePoint = 3;
    vehicle.mLastShotTime = 2.0f;
    vehicle.mAlternate = 1;
    vehicle.mSequentialCounter = 5;
    vehicle.mRemainingShots = 1;
    vehicle.mThrottle = 0.5f;
    ASSERT_TRUE(vehicle.AddContact(&vehicle));
    vehicle.Reset();
    EXPECT_EQ(vehicle.mFirePoint, 0);
    EXPECT_EQ(vehicle.mLastShotTime, 0.0f);
    EXPECT_EQ(vehicle.mAlternate, 0);
    EXPECT_EQ(vehicle.mSequentialCounter, 0);
    // The fire-up time restarts at the scene's present time rather than at zero, as the length of
    // a hold is measured from it.
    EXPECT_EQ(vehicle.mFireUpTime, mWorld.Scene().GetElapsedSeconds());
    // The mimicked weapon names no clip: its shots never run out.
    EXPECT_EQ(vehicle.mRemainingShots, cWeaponizedVehicle::UNLIMITED_SHOTS);
    EXPECT_EQ(vehicle.mThrottle, 0.0f) << "the vehicle's own state is reset too";
    EXPECT_EQ(vehicle.GetWeaponDefinition(), mShotgun.get()) << "the weapon survives the reset";
}

TEST_F(WeaponizedVehicleTest, TheQueuedPropTravelsThroughTheStreamAndDiesWithTheVehicle) {
    cWeaponizedVehicle& from = Make(mItem.get());
    // Spawning fills the queue from the definition: the name to throw, and 3 as both the initial
    // and the remaining count. The current prop is set separately below.
    from.SpawnAttachments(0);
    EXPECT_STREQ(from.mProjectileQueue.GetItemName(), "Rocket");
    EXPECT_EQ(from.mProjectileQueue.GetInitial(), 3);
    EXPECT_EQ(from.mProjectileQueue.GetRemaining(), 3);
    cDynamicProp* rocket = MakeProp(mRocket.get());
    from.mProjectileQueue.SetCurrent(rocket);

    // The stream holds one byte for the attached children, four for the queue's count and four for
    // the prop's id, low byte first: 1 + 4 + 4 = 9 bytes. The count of 1 therefore shows in
    // bytes[1].
    uint8_t bytes[32] = {};
    cAIMemoryStream writer(bytes, sizeof(bytes), false);
    uint32_t cursor = 0;
    ASSERT_TRUE(from.SerializeChildren(writer, cursor, 0));
    // No attached children, then the count and the prop's id.
    ASSERT_EQ(cursor, 9u);
    EXPECT_EQ(bytes[1], 1u);
    const uint32_t written = cursor;
    // The first vehicle lets go of the rocket, so that its destruction at the end of the test can
    // be put down to the second vehicle alone.
    from.mProjectileQueue.SetCurrent(nullptr);

    cWeaponizedVehicle& to = Make(mItem.get());
    // The last argument turns the stream to reading, and the size is the number of bytes really
    // written rather than the whole buffer.
    cAIMemoryStream reader(bytes, written, true);
    cursor = 0;
    ASSERT_TRUE(to.SerializeChildren(reader, cursor, 0));
    EXPECT_EQ(to.GetQueuedProp(), rocket);

    // A prop that is not the launcher's, or a queue of two, is refused; a short stream fails.
    cWeaponizedVehicle& other = Make(mItem.get());
    cDynamicProp* bat = MakeProp(mBat.get());
    uint8_t wrong[9] = {0, 1, 0, 0, 0};
    const uint32_t batId = static_cast<uint32_t>(bat->GetInstanceId());
    // The id is written low byte first from offset 5. The bat is the fifth prop made in this test,
    // so its id is 0x504 and the bytes are 04 05 00 00.
    for (int32_t i = 0; i < 4; ++i) wrong[5 + i] = static_cast<uint8_t>(batId >> (8 * i));
    cAIMemoryStream wrongStream(wrong, sizeof(wrong), true);
    cursor = 0;
    EXPECT_FALSE(other.SerializeChildren(wrongStream, cursor, 0));
    uint8_t two[9] = {0, 2, 0, 0, 0};
    cAIMemoryStream twoStream(two, sizeof(two), true);
    cursor = 0;
    EXPECT_FALSE(other.SerializeChildren(twoStream, cursor, 0));
    // One byte short, the stream ends inside the prop's id, so the read has to fail rather than
    // accept a partial id.
    cAIMemoryStream shortStream(bytes, written - 1, true);
    cursor = 0;
    EXPECT_FALSE(other.SerializeChildren(shortStream, cursor, 0));
    // The three refusals above must also leave the queue as it was, not just return false.
    EXPECT_EQ(other.GetQueuedProp(), nullptr);
    // None (-1) queues nothing.
    uint8_t none[9] = {0, 1, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF};
    cAIMemoryStream noneStream(none, sizeof(none), true);
    cursor = 0;
    EXPECT_TRUE(other.SerializeChildren(noneStream, cursor, 0));
    EXPECT_EQ(other.GetQueuedProp(), nullptr);

    // The vehicle's end sends its queued prop to the manager's destruction.
    EXPECT_FALSE(mManager->IsPropInDestroyList(rocket));
    // The vehicle is found by address, because the test holds a reference and not an index. The
    // loop must stop after the erase, which invalidates the iterator.
    for (auto it = mVehicles.begin(); it != mVehicles.end(); ++it)
        if (it->get() == &to) {
            mVehicles.erase(it);
            break;
        }
    EXPECT_TRUE(mManager->IsPropInDestroyList(rocket));
}

TEST_F(WeaponizedVehicleTest, HoldsItsAudioBankOnceWhileDrivenAndGivesItBack) {
    cAudioManager& audio = cAudioManager::Instance();
    // The audio manager is a singleton shared with other tests, so its user counts are cleared
    // before and after this one.
    audio.ClearPropAudio();
    cStringName audioName("guncar");
    // The item keeps a pointer to a local name, which is why it is set back to null before the
    // test ends. The bank counted below is this name with ".big" added.
    mItem->mAudioItemName = &audioName;
    // The clock is set before the vehicle is made, since the creation time is taken from the scene
    // at that moment.
    mWorld.Scene().SetElapsedSeconds(12.5f);
    {
        cWeaponizedVehicle& vehicle = Make(mItem.get());
        EXPECT_FLOAT_EQ(vehicle.GetCreationTime(), 12.5f);
        EXPECT_EQ(vehicle.GetLaunchList().GetCount(), 0);
        vehicle.UpdateAudioBank();
        EXPECT_EQ(audio.GetPropAudioUsers("guncar.big"), 0);  // nobody drives it
        vehicle.mVehicleFlags |= cVehicle::VFLAG_HAS_DRIVER;
        vehicle.UpdateAudioBank();
        // The repeated call must not count the vehicle twice: the bank is taken on the change to
        // being driven, not on every update.
        vehicle.UpdateAudioBank();
        EXPECT_TRUE(vehicle.IsAudioBankLoaded());
        EXPECT_EQ(audio.GetPropAudioUsers("guncar.big"), 1);
        // The complement is computed as an int, so it is cast back to the width of the flags
        // before the mask is applied.
        vehicle.mVehicleFlags &= static_cast<uint8_t>(~cVehicle::VFLAG_HAS_DRIVER);
        vehicle.UpdateAudioBank();
        EXPECT_EQ(audio.GetPropAudioUsers("guncar.big"), 0);
        // The bank is taken a second time so that the vehicle still holds it when it is destroyed.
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
    // The prop enters the list with 30 seconds to live and no launch delay, so a delay seen later
    // must come from Update.
    ASSERT_TRUE(vehicle.AddLaunchedProp(rocket, 30.0f, true, 0.0f));
    EXPECT_EQ(vehicle.GetLaunchList().GetCount(), 1);
    mWorld.Scene().SetElapsedSeconds(101.0f);
    vehicle.Update(0.5f);
    // One update of 0.5 takes the time to live from 30 to 29.5. Ageing goes on even while the
    // vehicle, now 1 second old, is too young to fling.
    EXPECT_FLOAT_EQ(vehicle.GetLaunchList().GetEntry(0).mTimeToLive, 29.5f);
    EXPECT_FLOAT_EQ(vehicle.GetLaunchList().GetEntry(0).mLaunchDelay, 0.0f);  // too young to fling
    mWorld.Scene().SetElapsedSeconds(102.5f);
    vehicle.Update(0.5f);
    // The vehicle is now 2.5 seconds old, past the two-second limit, so the update has flung the
    // prop and given it a new delay. The delay varies, hence a range of 4 to 8 instead of one
    // value.
    const float delay = vehicle.GetLaunchList().GetEntry(0).mLaunchDelay;
    EXPECT_GE(delay, 4.0f);
    EXPECT_LE(delay, 8.0f);
}

// The vehicle weapon's services, recorded: which points fired, what was launched, the recoil.
class cRecordingVehicleWeapon : public cWeaponizedVehicleServices {
public:
    // Tests steer the trigger through mHeld. The pressed query below stays false, so firing
    // through TryFire rests on the held state.
    bool IsFireHeld(cGameActor&) override { return mHeld; }
    bool IsFirePressed(cGameActor&) override { return false; }
    void SendShot(cWeaponizedVehicle& vehicle, cGunShotFiredBroadcastEvent& event) override {
        // The point is read from the vehicle, not from the event, so this records what mFirePoint
        // holds at the moment the shot is sent.
        mShotPoints.push_back(vehicle.mFirePoint);
        mShotStart = event.mShotStartPosition;
        mShotEnd = event.mShotEndPosition;
    }
    void SendLaunch(cWeaponizedVehicle&, cLaunchProjectileBroadcastEvent& event) override {
        mLaunchIds.push_back(event.mNewPropRawInstanceId);
        mLaunchVelocity = event.mVelocity;
    }
    void ApplyImpulse(cWeaponizedVehicle&, const COORD3& impulse, const COORD3& point) override {
        mImpulses.push_back(impulse);
        mImpulsePoint = point;
    }
    void SpawnTimedEffect(cWeaponizedVehicle&, int32_t effect, int32_t, int32_t slot, int32_t) override {
        // Effect and slot are packed into one number to compare both at once: effect 23 in slot 15
        // becomes 2315. This stays unambiguous for slots from 0 to 99.
        mEffects.push_back(effect * 100 + slot);
    }
    // Plays back the scripted numbers in order, starting again after the last, and reduces each to
    // the range below n: with n = 4, a scripted 7 gives 3. With no script the answer is 0.
    int32_t Random(int32_t n) override { return mRandom.empty() ? 0 : mRandom[mNextRandom++ % mRandom.size()] % n; }
    // The points of each shot since the last call.
    std::vector<int32_t> TakePoints() {
        std::vector<int32_t> points;
        // The swap also empties the record, so the next call returns just the shots fired in
        // between.
        points.swap(mShotPoints);
        return points;
    }

    bool mHeld = false;
    std::vector<int32_t> mShotPoints, mLaunchIds, mEffects, mRandom;
    size_t mNextRandom = 0;
    COORD3 mShotStart{0.0f, 0.0f, 0.0f}, mShotEnd{0.0f, 0.0f, 0.0f}, mLaunchVelocity{0.0f, 0.0f, 0.0f};
    COORD3 mImpulsePoint{0.0f, 0.0f, 0.0f};
    std::vector<COORD3> mImpulses;
};

class VehicleFiringTest : public WeaponizedVehicleTest {
protected:
    void SetUp() override {
        // The base set-up must come first, as it creates the item and the manager that the lines
        // below and Armed rely on.
        WeaponizedVehicleTest::SetUp();
        SetWeaponizedVehicleServices(&mServices);
        mRider = std::make_unique<cGameActor>(&mWorld.Scene());
        // The launcher set up by the base fixture is turned off, so that firing sends bullets. The
        // launcher test puts both fields back.
        mItem->mLauncherNumberOfThrowables = 0;
        mItem->mLauncherPropToThrow.Set("");
        mWorld.Scene().SetElapsedSeconds(10.0f);
    }
    void TearDown() override {
        // The services pointer and the durability setting are global. Both are put back here so
        // that no later test reaches this fixture's recorder or inherits endless shots.
        SetWeaponizedVehicleServices(nullptr);
        gConfig.infinite_prop_durability = false;
        WeaponizedVehicleTest::TearDown();
    }
    cWeaponizedVehicle& Armed(int32_t mode, int32_t points) {
        mItem->mGeneralFiringMode = mode;
        mItem->mGeneralNumberOfFirePoints = points;
        cWeaponizedVehicle& vehicle = Make(mItem.get());
        // TryFire is given just the rider and finds the vehicle through this pointer. A later call
        // to Armed moves the rider on to the newest vehicle.
        mRider->GetStatusInfo().mVehicle = &vehicle;
        return vehicle;
    }
    // Fire held for that long in ticks; the shots fired.
    int32_t Hold(float seconds, float tick) {
        mServices.mHeld = true;
        // Launches count as shots too, so the result is right for guns and launchers alike.
        const size_t before = mServices.mShotPoints.size() + mServices.mLaunchIds.size();
        // The small margin keeps rounding in the summed ticks from adding one tick too many at the
        // end.
        for (float t = 0.0f; t < seconds - 1e-4f; t += tick) {
            // The clock moves before the trigger is tried, so the first attempt comes one tick
            // into the hold. The trigger is still held when this returns.
            mWorld.Scene().SetElapsedSeconds(mWorld.Scene().GetElapsedSeconds() + tick);
            cWeaponizedVehicle::TryFire(*mRider);
        }
        return static_cast<int32_t>(mServices.mShotPoints.size() + mServices.mLaunchIds.size() - before);
    }

    cRecordingVehicleWeapon mServices;
    std::unique_ptr<cGameActor> mRider;
};

TEST_F(VehicleFiringTest, EachFiringModeFiresItsPointsShotByShot) {
    using tShots = std::vector<std::vector<int32_t>>;
    // Each inner list of mShots holds the points fired by one call to Fire. Mode 0 fires all
    // points at once, mode 1 one after another and round again, mode 2 a random one, mode 3 the
    // odd and even points by turns, and mode 5 none. With a single point, mode 3 has nothing to
    // fire on its odd turns.
    struct tCase {
        int32_t mMode, mPoints;
        std::vector<int32_t> mRandom;
        tShots mShots;
    } cases[] = {
        {0, 3, {}, {{0, 1, 2}, {0, 1, 2}}},
        {1, 3, {}, {{0}, {1}, {2}, {0}}},
        {2, 4, {2, 7, 0}, {{2}, {3}, {0}}},
        // From construction the odd points fire first, then the even ones.
        {3, 4, {}, {{1, 3}, {0, 2}, {1, 3}}},
        {3, 1, {}, {{}, {0}, {}}},
        {5, 3, {}, {{}, {}}},
        {0, 0, {}, {{}}},
    };
    for (const tCase& c : cases) {
        // A new vehicle for each case starts the sequence and the odd-even turn afresh.
        cWeaponizedVehicle& vehicle = Armed(c.mMode, c.mPoints);
        mServices.mRandom = c.mRandom;
        mServices.mNextRandom = 0;
        tShots shots;
        for (size_t i = 0; i < c.mShots.size(); ++i) {
            // Fire is called directly, past the trigger and the firing rate, so one call is one
            // step of the mode.
            vehicle.Fire(*mRider, 0.0f);
            shots.push_back(mServices.TakePoints());
        }
        EXPECT_EQ(shots, c.mShots) << "mode " << c.mMode << " with " << c.mPoints << " points";
    }
}

TEST_F(VehicleFiringTest, APointOutsideTheVehiclesPointsOrAShotWithoutAShooterSendsNothing) {
    cWeaponizedVehicle& vehicle = Armed(0, 2);
    // With two points the valid ones are 0 and 1, so this tries the value just below, the value
    // just above and one far outside.
    for (int32_t point : {-1, 2, 40}) vehicle.FireFromPoint(mRider.get(), point);
    vehicle.FireFromPoint(nullptr, 1);
    EXPECT_TRUE(mServices.TakePoints().empty());
    vehicle.FireFromPoint(mRider.get(), 1);
    EXPECT_EQ(mServices.TakePoints(), std::vector<int32_t>{1});
    // Along the point's forward axis as far as the mimicked weapon reaches; its two effects by default.
    EXPECT_FLOAT_EQ((mServices.mShotEnd - mServices.mShotStart).Length(), mShotgun->mMaxBulletDistance);
    // The record covers the whole test, so exactly two entries also show that the refused shots
    // spawned no effects.
    EXPECT_EQ(mServices.mEffects, (std::vector<int32_t>{23 * 100 + 15, 152 * 100 + 16}));
}

TEST_F(VehicleFiringTest, HeldFireShootsAtTheWeaponsRateOrThreeTimesASecondAndSpendsTheShots) {
    struct tCase {
        float mRate;
        int32_t mLeast, mMost;
    } cases[] = {{0.0f, 3, 3}, {-1.0f, 3, 3}, {10.0f, 9, 10}};
    // A rate of zero or below falls back to three shots a second. At 10 a second the shots are 0.1
    // seconds apart, and whether the tenth fits into the one-second hold depends on rounding,
    // hence 9 or 10.
    for (const tCase& c : cases) {
        mShotgun->mFiringRate = c.mRate;
        Armed(1, 1);
        const int32_t shots = Hold(1.0f, 0.01f);
        EXPECT_GE(shots, c.mLeast) << c.mRate;
        EXPECT_LE(shots, c.mMost) << c.mRate;
    }
    mShotgun->mFiringRate = 0.0f;
    cWeaponizedVehicle& vehicle = Armed(1, 1);
    vehicle.mRemainingShots = 2;
    // At three shots a second, two seconds would leave time for more than two shots, so it is the
    // count of remaining shots that stops the fire.
    EXPECT_EQ(Hold(2.0f, 0.05f), 2) << "the last shot spent, the vehicle stops";
    EXPECT_EQ(vehicle.mRemainingShots, 0);
    gConfig.infinite_prop_durability = true;
    vehicle.mRemainingShots = 1;
    // One remaining shot yields the full three of a second's fire, because the count is not
    // lowered under this setting.
    EXPECT_EQ(Hold(1.0f, 0.05f), 3);
    EXPECT_EQ(vehicle.mRemainingShots, 1) << "never spent while durability is infinite";
    // Released, the hold starts again from now.
    mServices.mHeld = false;
    // A try with the trigger released fires nothing but moves the fire-up time to the present.
    cWeaponizedVehicle::TryFire(*mRider);
    EXPECT_FLOAT_EQ(vehicle.mFireUpTime, mWorld.Scene().GetElapsedSeconds());
}

TEST_F(VehicleFiringTest, ALauncherSendsItsProjectileWithTheVehiclesSpeedAndNoNextIdForTheLast) {
    mItem->mLauncherPropToThrow.Set("Rocket");
    mItem->mLauncherNumberOfThrowables = 2;
    mItem->mGeneralIgnorePitch = true;
    cWeaponizedVehicle& vehicle = Armed(0, 1);
    // This must follow the launcher fields set above, because spawning copies them into the queue.
    vehicle.SpawnAttachments(0);
    cDynamicProp* queued = MakeProp(mRocket.get());
    vehicle.mProjectileQueue.SetCurrent(queued);
    // The prop was put into the queue by hand, so its ready flag is set by hand as well.
    queued->mTransform->mFlag2 |= tPropFlags::FLAG2_READY;
    ASSERT_EQ(vehicle.mProjectileQueue.GetRemaining(), 2);
    vehicle.mLinearVelocity = COORD3(2.0f, 5.0f, 0.0f);
    vehicle.Fire(*mRider, 0.0f);
    // Lowering the count to 1 makes the next launch the last one. There is no further prop to
    // queue then, and the event carries -1 in place of a new id.
    vehicle.mProjectileQueue.SetRemaining(1);
    vehicle.Fire(*mRider, 0.0f);
    ASSERT_EQ(mServices.mLaunchIds.size(), 2u);
    EXPECT_NE(mServices.mLaunchIds[0], -1);
    EXPECT_EQ(mServices.mLaunchIds[1], -1);
    // The vehicle's velocity of (2, 5, 0) is added to 33 along the forward axis, and the vertical
    // 5 is dropped with the pitch ignored: (2, 0, 33).
    EXPECT_EQ(mServices.mLaunchVelocity, COORD3(2.0f, 0.0f, 33.0f)) << "no pitch, forward at 33";
    EXPECT_TRUE(mServices.TakePoints().empty()) << "a launch fires no bullets";
}

TEST_F(VehicleFiringTest, TheWheelchairTankKicksBackByItsHoldAndClearsItsFeedbackWithoutATime) {
    auto tank = MakeItem<cWeaponizedVehicleItem>("WheelchairTank");
    tank->mFireWeaponToMimic.Set("Shotgun");
    tank->mNumberOfSeats = 1;
    tank->mGeneralNumberOfFirePoints = 2;
    tank->mMinFiringImpulse = 10.0f;
    tank->mMaxFiringImpulse = 30.0f;
    tank->mTimeToMaxImpulse = 2.0f;
    tank->mFiringOffset = COORD3(0.0f, 1.0f, 0.0f);
    cWeaponizedVehicle& vehicle = Make(tank.get());
    struct tCase {
        float mHold, mImpulse;
    } cases[] = {{0.0f, -2.5f}, {1.0f, -5.0f}, {5.0f, -7.5f}, {-1.0f, -2.5f}};
    // The hold is taken as a share of the 2 seconds, kept between 0 and 1, and picks an impulse
    // between 10 and 30. The kick is a quarter of that, backwards: a hold of 1 gives 20 and so -5,
    // a hold of 5 is capped at 30 and gives -7.5, and a negative hold counts as 0.
    for (const tCase& c : cases) {
        vehicle.Fire(*mRider, c.mHold);
        ASSERT_FALSE(mServices.mImpulses.empty());
        EXPECT_EQ(mServices.mImpulses.back(), COORD3(0.0f, 0.0f, c.mImpulse)) << c.mHold;
    }
    // The kick acts at the prop's position moved by the firing offset, not at the fire point.
    EXPECT_EQ(mServices.mImpulsePoint, vehicle.GetOwner()->mTransform->mPosition + COORD3(0.0f, 1.0f, 0.0f));
    // Without a time to the full impulse the driver's feedback stops instead.
    tVehicleInputTable& table = mWorld.Scene().GetVehicleInputTable();
    tank->mTimeToMaxImpulse = 0.0f;
    vehicle.mInputSlot = 2;
    // Both feedback entries of slot 2 are switched on first, so that finding them off afterwards
    // proves that Fire cleared them.
    table.SetFeedback(0, 2, 1, 0.5f);
    table.SetFeedback(1, 2, 1, 0.5f);
    // Impulses from the cases above are still recorded, so the checks below compare against this
    // count instead of expecting an empty list.
    const size_t kicks = mServices.mImpulses.size();
    vehicle.Fire(*mRider, 1.0f);
    EXPECT_EQ(mServices.mImpulses.size(), kicks);
    EXPECT_EQ(table.mFeedbackOn[0][2] + table.mFeedbackOn[1][2], 0);
    // Nobody drives (slot -1) and a definition without fire points: nothing is written, nothing kicks.
    vehicle.mInputSlot = -1;
    vehicle.Fire(*mRider, 1.0f);
    tank->mGeneralNumberOfFirePoints = 0;
    // With the time restored a kick would be due again, so it is the lack of fire points that
    // holds it back here.
    tank->mTimeToMaxImpulse = 2.0f;
    vehicle.Fire(*mRider, 1.0f);
    EXPECT_EQ(mServices.mImpulses.size(), kicks);
}

}  // namespace
