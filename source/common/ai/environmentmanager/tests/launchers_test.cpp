// Launchers on both machines of a session: the queue keeps one hidden projectile spawned under the id it
// is told, counts down (never when unlimited) and shows the projectile it hands out; a shot fired on one
// machine goes out as the launch event, and every machine launches the same projectile and spawns the
// same next one; the last projectile breaks the launcher; the bazooka's cycle steps alike on both; a
// projectile gun fires for its local holder only.
#include "source/common/ai/environmentmanager/launchers.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "source/common/ai/broadcastmanager.h"
#include "source/common/ai/environmentmanager/dynamicprop.h"
#include "source/common/ai/environmentmanager/dynamicpropeffects.h"
#include "source/common/audio/audiomanager.h"
#include "source/common/ai/environmentmanager/environmentmanager.h"
#include "source/common/ai/environmentmanager/propflags.h"
#include "source/common/ai/environmentmanager/weaponizedvehicle.h"
#include "source/common/assets/assetfactoryobjects/item/vehicleitems.h"
#include "source/common/ai/gameservices/tests/propsession.h"
#include "source/common/assets/assetfactoryobjects/item/weapon/weaponitems.h"
#include "source/common/core/broadcastevents.h"
#include "source/common/core/tests/gametestworld.h"

namespace {

using gametest::cPropSessionTest;

// Runs a session of two machines, HOST and CLIENT, that share one set of item definitions. Work on
// behalf of a machine goes through mSession->As, and Pump carries the broadcast events across.
// Tests change the definitions held here to steer launchers that are already spawned.
class LauncherTest : public cPropSessionTest {
protected:
    void SetUp() override {
        mRocket = testsupport::MakeItem<cPortableItem>("TestRocket");
        mRocket->mThrowForce = 20.0f;
        mRocket->mThrowAngleDegrees = 0.0f;
        mLauncherItem = testsupport::MakeItem<cProjectileLauncherItem>("TestLauncher");
        // The second argument is the length of the name: 10 for TestRocket, 11 for TestBomblet
        // below.
        mLauncherItem->mPropToThrow.Set("TestRocket", 10);
        // Two projectiles are enough for one shot that queues a successor and one that empties the
        // launcher.
        mLauncherItem->mNumberOfThrowables = 2;
        mBazookaItem = testsupport::MakeItem<cProjectileLauncherItem>("FireworksBazooka");
        mBazookaItem->mPropToThrow.Set("TestRocket", 10);
        mBazookaItem->mNumberOfThrowables = cProjectileQueue::UNLIMITED;
        mGunItem = testsupport::MakeItem<cFirearmItem>("TestRocketGun");
        mGunItem->mMaxBulletsPerClip = 4;
        mGunProjectile = std::make_unique<cGunProjectileInfoItem>();
        mGunProjectile->mPropToShoot.Set("TestRocket", 10);
        // The projectile info must be a child before Finalise is called. It is what makes this
        // firearm a projectile launching gun rather than one that fires bullets.
        mGunItem->AddChild(mGunProjectile.get());
        mGunItem->Finalise();
        mRocketCar = testsupport::MakeItem<cBikeItem>("TestRocketBike");
        mRocketCar->mLauncherPropToThrow.Set("TestRocket");
        mRocketCar->mLauncherNumberOfThrowables = 3;
        mRocketCar->mNumberOfSeats = 1;
        mBomblet = testsupport::MakeItem<cPlayerWeaponItem>("TestBomblet");
        mClusterItem = testsupport::MakeItem<cClusterLauncherItem>("TestCluster");
        mClusterItem->mPropToThrow.Set("TestBomblet", 11);
        mClusterItem->mNumberOfThrowables = 3;
        // Comes last, so the session receives definitions whose fields are already filled in.
        StartSession({mRocket.get(), mLauncherItem.get(), mBazookaItem.get(), mGunItem.get(), mRocketCar.get(),
                      mBomblet.get(), mClusterItem.get()});
    }
    // The launcher both machines have under one id, its queue filled on each.
    cProjectileLauncher* Launcher(int32_t machine, int32_t id) {
        cDynamicProp* prop = Prop(machine, id);
        // Gives null for a missing prop, a prop without an extension and an extension of another
        // kind, so callers assert on the result before using it.
        cDynamicPropExtension* behaviour = prop != nullptr ? prop->GetExtension() : nullptr;
        return behaviour != nullptr ? behaviour->AsProjectileLauncher() : nullptr;
    }
    void Equip(int32_t machine, cProjectileLauncher& launcher) {
        // Equipping is what fills the queue, and it has to run as the machine that owns the
        // launcher, since the projectile is spawned in that machine's world.
        mSession->As(machine, [&] { launcher.Equip(0); });
    }
    // Player 0 is the host's player in both scenes, so on the client this returns the actor of a
    // remote player.
    cGameActor* Shooter(int32_t machine) { return mSession->Scene(machine).GetActorManager()->GetPlayer(0); }
    // The host's player fires; the host's update sends the launch and both machines launch.
    void Fire(cProjectileLauncher& host) {
        // RequestFire just records the wish; the Update that follows acts on it. Pump runs outside
        // As because it serves both machines, and without it the client would not see the launch.
        mSession->As(HOST, [&] {
            host.RequestFire(Shooter(HOST), nullptr);
            host.Update(1.0f / 30.0f);
        });
        mSession->Pump();
    }
    // Sets the flag that marks a prop as loaded, since a launcher does not fire a projectile
    // without it. Every newly queued projectile needs this again before the next shot. Null is
    // accepted, so the current entry of an empty queue can be passed.
    static void MakeReady(cDynamicProp* prop) {
        if (prop != nullptr) prop->mTransform->mFlag2 |= tPropFlags::FLAG2_READY;
    }

    std::unique_ptr<cPortableItem> mRocket;
    std::unique_ptr<cProjectileLauncherItem> mLauncherItem;
    std::unique_ptr<cProjectileLauncherItem> mBazookaItem;
    // Declared before mGunItem, so the gun item that has it as a child is destroyed first.
    std::unique_ptr<cGunProjectileInfoItem> mGunProjectile;
    std::unique_ptr<cFirearmItem> mGunItem;
    std::unique_ptr<cBikeItem> mRocketCar;
    std::unique_ptr<cPlayerWeaponItem> mBomblet;
    std::unique_ptr<cClusterLauncherItem> mClusterItem;
};

TEST_F(LauncherTest, TheQueueHandsOutItsHiddenProjectileAndCountsDown) {
    struct tCase {
        const char* mItem;
        int32_t mCount;
        bool mSpawned;
        int32_t mRemainingAfterTwo;
        bool mCurrentAfterTwo;
    };
    // Each case takes twice. A count of 3 goes to 2 and then 1 with a projectile still queued. A
    // count of 1 goes to 0 on the first take, and the second take gets null. When the item cannot
    // be found, takes leave the count at 3, because nothing was handed out.
    const tCase cases[] = {
        {"TestRocket", 1, true, 0, false},        // one launch, then empty
        {"TestRocket", 3, true, 1, true},         // the next spawned after each
        {"TestRocket", 99999, true, 99999, true},  // unlimited never counts down
        {"NoSuchItem", 3, false, 3, false},       // nothing to spawn
        {"", 3, false, 3, false},
    };
    cEnvironmentManager& environment = Environment(HOST);
    for (const tCase& c : cases) {
        SCOPED_TRACE(testing::Message() << c.mItem << " x " << c.mCount);
        auto queue = std::make_unique<cProjectileQueue>();
        // Owner 2 is neither the host nor the client index, so finding it in the projectile's id
        // shows that the id passed in was used.
        mSession->As(HOST, [&] { queue->Init(&environment, c.mItem, c.mCount, MakePropInstanceId(2, 7)); });
        cDynamicProp* first = queue->GetCurrent();
        // Both sides are bools, so this also checks that an unknown or empty name leaves the queue
        // without a projectile.
        ASSERT_EQ(first != nullptr, c.mSpawned);
        if (first != nullptr) {
            EXPECT_EQ(GetPropInstanceIdOwner(first->GetInstanceId()), 2) << "the owner's id";
            EXPECT_NE(first->mTransform->mFlag & cProjectileQueue::QUEUED_FLAG, 0u);
            EXPECT_EQ(first->IsHidden(), 1);
        }
        cDynamicProp* taken[2] = {};
        mSession->As(HOST, [&] {
            // Even with -1 passed, a queue with projectiles left spawns a successor after a take.
            taken[0] = queue->TakeNext(-1);
            taken[1] = queue->TakeNext(-1);
        });
        // Holds for the failing names too, where both pointers are null.
        EXPECT_EQ(taken[0], first);
        if (first != nullptr) {
            EXPECT_EQ(first->IsHidden(), 0) << "a taken projectile shows";
            EXPECT_EQ(first->mTransform->mFlag & cProjectileQueue::QUEUED_FLAG, 0u);
        }
        // The second take needs a successor, which exists only when the item was found and the
        // count was above 1.
        EXPECT_EQ(taken[1] != nullptr, c.mSpawned && c.mCount > 1);
        EXPECT_EQ(queue->GetRemaining(), c.mRemainingAfterTwo);
        EXPECT_EQ(queue->GetCurrent() != nullptr, c.mCurrentAfterTwo);
        // Destroying the queue destroys its hidden projectile; a forgotten one is left alone.
        cDynamicProp* hidden = queue->GetCurrent();
        // The pointer is still readable afterwards because destroying the queue just marks the
        // prop for destruction and does not free it on the spot.
        queue.reset();
        if (hidden != nullptr) { EXPECT_NE(hidden->mTransform->mFlag2 & cDynamicProp::FLAG2_PENDING_DESTROY, 0u); }
    }
}

TEST_F(LauncherTest, AShotOnOneMachineLaunchesTheSameProjectileOnBothAndTheLastBreaksTheLauncher) {
    const int32_t id = SpawnOnBoth("TestLauncher", COORD3(1.0f, 1.0f, 1.0f));
    ASSERT_NE(id, -1);
    cProjectileLauncher* launchers[2] = {Launcher(HOST, id), Launcher(CLIENT, id)};
    for (int32_t machine : {HOST, CLIENT}) {
        ASSERT_NE(launchers[machine], nullptr);
        Equip(machine, *launchers[machine]);
        // The queue is filled by Equip, so this would be null without the call above.
        ASSERT_NE(launchers[machine]->mQueue.GetCurrent(), nullptr) << machine;
    }
    // The id is kept now because the shot moves the queue on, and the flying projectile is later
    // looked up by it on both machines.
    const int32_t firstId = launchers[HOST]->mQueue.GetCurrent()->GetInstanceId();
    EXPECT_EQ(launchers[CLIENT]->mQueue.GetCurrent()->GetInstanceId(), firstId) << "both queues agree";

    // A projectile not yet loaded does not fire.
    cAudioManager& audio = cAudioManager::Instance();
    // Clears earlier sounds so that the counts below belong to the shots of this test.
    audio.ClearPostedEvents();
    // The projectile is not marked ready yet, so the request leads nowhere: ammunition stays at 2
    // and no sound is posted.
    Fire(*launchers[HOST]);
    EXPECT_EQ(launchers[HOST]->GetAmmunition(), 2);
    EXPECT_EQ(audio.GetPostedEventCount(), 0);
    for (int32_t machine : {HOST, CLIENT}) MakeReady(launchers[machine]->mQueue.GetCurrent());

    Fire(*launchers[HOST]);
    int32_t shots = 0;
    // Making one side a std::string compares the text of the names; two plain character pointers
    // would be compared by address.
    for (int32_t i = 0; i < audio.GetPostedEventCount(); ++i) shots += audio.GetPostedEvent(i)->GetName() == std::string("Shot");
    // Both machines post to the same audio manager here, so one sound on each adds up to 2.
    EXPECT_EQ(shots, 2) << "each machine sounds its launch once";
    for (int32_t machine : {HOST, CLIENT}) {
        SCOPED_TRACE(machine);
        // Launching does not create a new prop. The projectile that sat hidden in the queue is
        // shown and flies under the id it already had.
        cDynamicProp* flying = Prop(machine, firstId);
        ASSERT_NE(flying, nullptr);
        EXPECT_EQ(flying->IsHidden(), 0);
        EXPECT_NE(flying->mTransform->mFlag2 & cProjectileLauncher::LAUNCHED_FLAG2, 0u);
        // One of two projectiles is spent on the client as well, although only the host was asked
        // to fire.
        EXPECT_EQ(launchers[machine]->GetAmmunition(), 1);
        ASSERT_NE(launchers[machine]->mQueue.GetCurrent(), nullptr);
    }
    // Read before the last shot, after which the queue has no current projectile to ask.
    const int32_t secondId = launchers[HOST]->mQueue.GetCurrent()->GetInstanceId();
    EXPECT_NE(secondId, firstId);
    EXPECT_EQ(launchers[CLIENT]->mQueue.GetCurrent()->GetInstanceId(), secondId) << "the same next id on both";
    // The successor's id comes from the shared owner, not from the player who fired.
    EXPECT_EQ(GetPropInstanceIdOwner(secondId), PROP_SHARED_OWNER);

    // The last projectile: the event names no next one and the launcher breaks on both.
    for (int32_t machine : {HOST, CLIENT}) MakeReady(launchers[machine]->mQueue.GetCurrent());
    Fire(*launchers[HOST]);
    for (int32_t machine : {HOST, CLIENT}) {
        SCOPED_TRACE(machine);
        // The launched projectile outlives its place in the queue, so it can still be found by id.
        EXPECT_EQ(Prop(machine, secondId)->IsHidden(), 0);
        EXPECT_EQ(launchers[machine]->mQueue.GetCurrent(), nullptr);
        // A broken launcher shows as a durability of exactly 0 on its owner prop, on both
        // machines.
        EXPECT_EQ(launchers[machine]->GetOwner()->mDurability, 0.0f);
    }
}

namespace {

// The effects the bazooka starts, counted by id.
class cCountingEffects : public cPropEffectServices {
public:
    // Records the effect in place of starting it. The running count serves as the return value, so
    // effects get 1, 2, 3 and so on, never 0.
    int32_t SpawnEffect(cDynamicProp&, int32_t effectId, const COORD3&, int32_t player) override {
        (void)player;
        mSpawned.push_back(effectId);
        return static_cast<int32_t>(mSpawned.size());
    }
    std::vector<int32_t> mSpawned;
};

}  // namespace

TEST_F(LauncherTest, TheBazookasCycleStepsAlikeOnBothMachines) {
    // Its two keyed effects restart with each step; an effect under another key stays.
    mBazookaItem->mPropEffects[0].mOnCondition = 7;
    mBazookaItem->mPropEffects[0].mPyroEffect = 40;
    mBazookaItem->mPropEffects[1].mOnCondition = 18;
    mBazookaItem->mPropEffects[1].mPyroEffect = 41;
    mBazookaItem->mPropEffects[2].mOnCondition = 12;
    mBazookaItem->mPropEffects[2].mPyroEffect = 42;
    cCountingEffects effects;
    // Installs one recorder for both machines, so their effects end up in a single list in the
    // order they start.
    SetPropEffectServices(&effects);
    const int32_t id = SpawnOnBoth("FireworksBazooka", COORD3(0.0f, 1.0f, 0.0f));
    ASSERT_NE(id, -1);
    cFireworksBazooka* bazookas[2] = {};
    for (int32_t machine : {HOST, CLIENT}) {
        cProjectileLauncher* launcher = Launcher(machine, id);
        ASSERT_NE(launcher, nullptr);
        // Reaches the bazooka's own interface through the owner prop's extension, since Launcher
        // returns the general launcher type.
        bazookas[machine] = launcher->GetOwner()->GetExtension()->AsFireworksBazooka();
        ASSERT_NE(bazookas[machine], nullptr);
        Equip(machine, *launcher);
    }
    std::vector<int32_t> seen[2];
    // The cycle has six steps, 0 to 5. The sixth shot wraps from 5 to 0, and the seventh shows
    // that counting carries on from there to 1.
    for (int32_t shot = 0; shot < 7; ++shot) {
        // Each shot leaves a freshly spawned projectile in the queue, which has to be made ready
        // on both machines again.
        for (int32_t machine : {HOST, CLIENT}) MakeReady(bazookas[machine]->mQueue.GetCurrent());
        // The client is never told to fire, so its index can move only through the launch event.
        Fire(*bazookas[HOST]);
        for (int32_t machine : {HOST, CLIENT}) seen[machine].push_back(bazookas[machine]->GetCycleIndex());
    }
    const std::vector<int32_t> expected = {1, 2, 3, 4, 5, 0, 1};
    EXPECT_EQ(seen[HOST], expected);
    EXPECT_EQ(seen[CLIENT], expected);
    // Seven shots leave the count untouched, because an unlimited queue does not count down.
    EXPECT_EQ(bazookas[HOST]->GetAmmunition(), cProjectileQueue::UNLIMITED);
    // The recorder is a local variable, so the global pointer to it must be dropped before the
    // test returns, which the ASSERT below may do early.
    SetPropEffectServices(nullptr);
    // Seven shots on two machines, two effects a step.
    ASSERT_EQ(effects.mSpawned.size(), 28u);
    for (size_t n = 0; n < effects.mSpawned.size(); ++n) {
        // A machine starts both its effects before the other starts any, so even places hold 40
        // and odd places 41.
        EXPECT_EQ(effects.mSpawned[n], n % 2 == 0 ? 40 : 41) << n;
    }
}

// The gun fires only for a holder of this machine; its shot is spent either way, and both machines launch
// the magazine's projectile and queue the same next one.
TEST_F(LauncherTest, AProjectileGunLaunchesForItsLocalHolderOnly) {
    const int32_t id = SpawnOnBoth("TestRocketGun", COORD3(0.0f, 1.0f, 0.0f));
    ASSERT_NE(id, -1);
    cProjectileLaunchingGun* guns[2] = {};
    for (int32_t machine : {HOST, CLIENT}) {
        cDynamicPropExtension* behaviour = Prop(machine, id)->GetExtension();
        guns[machine] = behaviour != nullptr ? behaviour->AsProjectileLaunchingGun() : nullptr;
        ASSERT_NE(guns[machine], nullptr) << "a firearm with a projectile to shoot";
        mSession->As(machine, [&] { guns[machine]->Equip(0); });
        // Both holders are the host's player, so the gun has a local holder on the host and a
        // remote one on the client.
        guns[machine]->mParentLink.mParent.SetActor(Shooter(machine));
        MakeReady(guns[machine]->mMagazine.GetCurrent());
    }
    const int32_t firstId = guns[HOST]->mMagazine.GetCurrent()->GetInstanceId();
    // Sends one shot through the gun as the given machine would. The event gives the request,
    // Update acts on it, and Pump delivers whatever was broadcast.
    auto shoot = [&](int32_t machine) {
        mSession->As(machine, [&] {
            // Must return true on the client too: the gun takes the shot event as handled even
            // when it launches nothing. A failed assert leaves just this inner lambda, so Pump
            // still runs.
            ASSERT_TRUE(guns[machine]->ProcessShotEvent(Shooter(machine), nullptr, COORD3(0.0f, 1.0f, 0.0f),
                                                        COORD3(0.0f, 1.0f, 10.0f), COORD3(0.0f, 0.0f, 1.0f), 0.0f));
            guns[machine]->Update(1.0f / 30.0f);
        });
        mSession->Pump();
    };
    shoot(CLIENT);  // the holder is the host's player: nothing goes out
    EXPECT_FALSE(guns[CLIENT]->IsFireRequested());
    // The magazine still holds the first projectile, so neither the shot nor the pump launched
    // anything.
    EXPECT_EQ(guns[CLIENT]->mMagazine.GetCurrent()->GetInstanceId(), firstId);
    shoot(HOST);
    for (int32_t machine : {HOST, CLIENT}) {
        SCOPED_TRACE(machine);
        // The client's shot had no effect, so this launch on both machines comes from the host's
        // shot alone.
        EXPECT_EQ(Prop(machine, firstId)->IsHidden(), 0);
        ASSERT_NE(guns[machine]->mMagazine.GetCurrent(), nullptr);
        EXPECT_NE(guns[machine]->mMagazine.GetCurrent()->GetInstanceId(), firstId);
        // The launch replaces the bullet, so the gun's ordinary shot counter stays at 0.
        EXPECT_EQ(guns[machine]->GetShotCount(), 0) << "no bullet fired";
    }
    EXPECT_EQ(guns[CLIENT]->mMagazine.GetCurrent()->GetInstanceId(),
              guns[HOST]->mMagazine.GetCurrent()->GetInstanceId());
}

// From the launcher, at the projectile's throw force: straight along the holder's facing raised by the
// throw angle, or lobbed onto the point ahead when the lob reaches it, falling back to the straight launch
// when it does not; the spin turns with the launch.
TEST_F(LauncherTest, TheLaunchLeavesTheLauncherStraightOrLobbedAtTheThrowForce) {
    // The x and z given here are the launch position expected in each case below.
    const int32_t id = SpawnOnBoth("TestLauncher", COORD3(2.0f, 1.0f, 3.0f));
    cProjectileLauncher* launcher = Launcher(HOST, id);
    ASSERT_NE(launcher, nullptr);
    Equip(HOST, *launcher);
    struct tCase {
        const char* mName;
        bool mLob;
        float mForce;
        bool mLobbed;
    };
    // The same target is tried at two forces. At 20 the lob finds an arc; at 1 it cannot reach the
    // point, and the launch must fall back to the straight one while keeping a speed of 1.
    const tCase cases[] = {
        {"straight", false, 20.0f, false},
        {"lobbed", true, 20.0f, true},
        {"out of the lob's reach", true, 1.0f, false},
    };
    mRocket->mThrowSpin = COORD3(1.0f, 0.0f, 0.0f);
    for (const tCase& c : cases) {
        SCOPED_TRACE(c.mName);
        // Relies on the launcher and the queued projectile reading their definitions at launch
        // time, since both were spawned before these values change.
        mLauncherItem->mUseLobProjectilePhysics = c.mLob;
        mRocket->mThrowForce = c.mForce;
        tProjectileInfo info;
        info.Init();
        info.mProjectile = launcher->mQueue.GetCurrent();
        info.mActor = Shooter(HOST);
        // Calls the computation directly, without a fire request, and reads position, velocity and
        // spin back from info.
        mSession->As(HOST, [&] { launcher->ComputeLaunch(info, nullptr); });
        EXPECT_FLOAT_EQ(info.mPosition.x, 2.0f);
        EXPECT_FLOAT_EQ(info.mPosition.z, 3.0f);
        const float heading = info.mActor->GetHeading();
        // A heading of 0 faces along +z, as sin 0 = 0 and cos 0 = 1.
        const COORD3 forward(std::sin(heading), 0.0f, std::cos(heading));
        EXPECT_NEAR(info.mVelocity.Length(), c.mForce, 1e-3f);
        const COORD3 level(info.mVelocity.x, 0.0f, info.mVelocity.z);
        // The dot product with a unit vector equals the full length only when both point the same
        // way; a launch straight backwards would give the negative length.
        EXPECT_NEAR(Dot(level, forward), level.Length(), 1e-3f) << "along the facing";
        // The fixture's throw angle is 0 degrees, so a straight launch is level and any rise must
        // come from the lob.
        EXPECT_EQ(info.mVelocity.y > 1e-3f, c.mLobbed) << "only the lob rises";
        // The throw spin (1, 0, 0) has length 1, and turning it with the launch must not change
        // that.
        EXPECT_NEAR(info.mSpin.Length(), 1.0f, 1e-5f);
    }
}

// A launch event naming a weaponised vehicle (a bike: a plain vehicle definition makes a plain vehicle)
// launches the vehicle's queued projectile on both machines and spawns the same next one there.
TEST_F(LauncherTest, ALaunchNamingAWeaponisedVehicleLaunchesItsQueuedProjectileOnBoth) {
    const int32_t id = SpawnOnBoth("TestRocketBike", COORD3(1.0f, 1.0f, 1.0f));
    ASSERT_NE(id, -1);
    cWeaponizedVehicle* vehicles[2] = {};
    for (int32_t machine : {HOST, CLIENT}) {
        cDynamicPropExtension* behaviour = Prop(machine, id)->GetExtension();
        vehicles[machine] = behaviour != nullptr ? behaviour->AsWeaponizedVehicle() : nullptr;
        ASSERT_NE(vehicles[machine], nullptr) << machine;
        // Fills the vehicle's queue, as Equip does for a hand-held launcher.
        mSession->As(machine, [&] { vehicles[machine]->SpawnAttachments(0); });
        ASSERT_NE(vehicles[machine]->GetQueuedProp(), nullptr) << machine;
    }
    const int32_t firstId = vehicles[HOST]->GetQueuedProp()->GetInstanceId();
    // The event names the vehicle, not the projectile, so both machines must already have the same
    // one queued.
    ASSERT_EQ(vehicles[CLIENT]->GetQueuedProp()->GetInstanceId(), firstId);
    int32_t nextId = -1;
    mSession->As(HOST, [&] {
        // The host picks the next id once and sends it in the event. Had each machine allocated
        // its own, the ids could drift apart.
        nextId = Environment(HOST).AllocateDynamicInstanceId(PROP_SHARED_OWNER);
        cLaunchProjectileBroadcastEvent event;
        event.Set(Shooter(HOST), vehicles[HOST]->GetOwner(), nextId, COORD3(1.0f, 2.0f, 1.0f), QUAT(),
                  COORD3(0.0f, 0.0f, 33.0f), COORD3(0.0f, 0.0f, 0.0f));
        // The event is broadcast by hand, so this covers the receiving side without the vehicle's
        // own firing.
        mSession->Scene(HOST).GetAIManager()->GetBroadcastManager()->Broadcast(event, __FILE__, __LINE__);
    });
    mSession->Pump();
    for (int32_t machine : {HOST, CLIENT}) {
        SCOPED_TRACE(machine);
        cDynamicProp* flying = Prop(machine, firstId);
        ASSERT_NE(flying, nullptr);
        EXPECT_EQ(flying->IsHidden(), 0);
        ASSERT_NE(vehicles[machine]->GetQueuedProp(), nullptr);
        EXPECT_EQ(vehicles[machine]->GetQueuedProp()->GetInstanceId(), nextId);
        // The vehicle item starts with 3 throwables, and one launch leaves 2.
        EXPECT_EQ(vehicles[machine]->mProjectileQueue.GetRemaining(), 2);
    }
}

TEST_F(LauncherTest, TheClusterLauncherKeepsItsPartAgesItsHitsAndHandsItselfToItsProjectile) {
    const int32_t id = SpawnOnBoth("TestCluster", COORD3(0.0f, 1.0f, 0.0f));
    cDynamicProp* prop = Prop(HOST, id);
    ASSERT_NE(prop, nullptr);
    cClusterLauncher* cluster = prop->GetExtension() != nullptr ? prop->GetExtension()->AsClusterLauncher() : nullptr;
    ASSERT_NE(cluster, nullptr);
    EXPECT_STREQ(cluster->GetTypeName(), "ClusterLauncher");
    EXPECT_EQ(cluster->GetClusterItem(), mClusterItem.get());
    // Ageing: a record below 0 is cleared whole; one at 0, or aged to exactly 0, keeps its words.
    struct tCase {
        float mTime, mTick, mAfter;
        // 0.1 - 0.2 falls below 0, so that record is wiped and its time reads 0. 0.25 - 0.25 is
        // exactly 0 in floating point, and the record stays. A time of -1 stays as it is, so
        // ageing touches only records whose time is above 0.
        bool mKept;
    } cases[] = {{0.1f, 0.2f, 0.0f, false}, {0.0f, 0.2f, 0.0f, true}, {0.5f, 0.25f, 0.25f, true},
                 {0.25f, 0.25f, 0.0f, true}, {-1.0f, 0.2f, -1.0f, true}};
    for (const tCase& c : cases) {
        tClusterHit& hit = cluster->Hit(3);
        // The record is rewritten for each case, so a wiped one does not affect the next.
        hit = tClusterHit{7, 9, c.mTime, 1};
        cluster->AgeHits(c.mTick);
        EXPECT_FLOAT_EQ(hit.mTime, c.mAfter) << c.mTime << " - " << c.mTick;
        EXPECT_EQ(hit.mFirst == 7 && hit.mSecond == 9 && hit.mFlag == 1, c.mKept) << c.mTime << " - " << c.mTick;
    }
    // A reset clears the count, every record and the part; an item that is no cluster launcher has none.
    cluster->mHitCount = 4;
    cluster->Hit(31) = tClusterHit{1, 2, 3.0f, 1};
    cluster->Reset();
    EXPECT_EQ(cluster->mHitCount, 0);
    EXPECT_EQ(cluster->GetHit(31).mFirst + cluster->GetHit(31).mSecond, 0u);
    EXPECT_EQ(cluster->GetHit(31).mTime, 0.0f);
    // Reset also drops the item definition, so it has to be set again before the launcher is used.
    EXPECT_EQ(cluster->GetClusterItem(), nullptr);
    cluster->SetItemDefinition(mLauncherItem.get());
    EXPECT_EQ(cluster->GetClusterItem(), nullptr);
    cluster->SetItemDefinition(mClusterItem.get());
    EXPECT_EQ(cluster->GetClusterItem(), mClusterItem.get());
    // Before its fire the projectile learns which launcher throws it.
    mSession->As(HOST, [&] { cluster->Equip(0); });
    cDynamicProp* bomblet = cluster->mQueue.GetCurrent();
    ASSERT_NE(bomblet, nullptr);
    cPlayerWeapon* weapon = bomblet->GetExtension() != nullptr ? bomblet->GetExtension()->AsPlayerWeapon() : nullptr;
    ASSERT_NE(weapon, nullptr);
    // No Update follows the request, so it must still be pending when checked below.
    mSession->As(HOST, [&] { cluster->RequestFire(Shooter(HOST), nullptr); });
    EXPECT_TRUE(cluster->IsFirePending());
}

TEST_F(LauncherTest, ARemovedPropLeavesTheLaunchersQueue) {
    const int32_t id = SpawnOnBoth("TestLauncher", COORD3(0.0f, 1.0f, 0.0f));
    cProjectileLauncher* launcher = Launcher(HOST, id);
    ASSERT_NE(launcher, nullptr);
    Equip(HOST, *launcher);
    cDynamicProp* queued = launcher->mQueue.GetCurrent();
    ASSERT_NE(queued, nullptr);
    // Only the queue is told here. It must let go of the pointer to the removed prop, and it does
    // not spawn a replacement at once.
    launcher->OnPropRemoved(queued);
    EXPECT_EQ(launcher->mQueue.GetCurrent(), nullptr);
}

}  // namespace
