// The carried-prop game objects the factory builds: type names, keyed states, the explosive's fuse
// and who counts it, launcher ammunition, readiness and state, the child prop a launcher owns, the
// delayed activation's arming, contact filters and motion records.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "library/physicslib/common/physicsobject.h"
#include "library/systemlib/testing/testsupport.h"
#include "source/common/ai/aistreams.h"
#include "source/common/ai/environmentmanager/environmentmanager.h"
#include "source/common/ai/environmentmanager/explosive.h"
#include "source/common/ai/environmentmanager/gameobjectfactory.h"
#include "source/common/ai/environmentmanager/launchers.h"
#include "source/common/ai/environmentmanager/pokertablesetup.h"
#include "source/common/ai/environmentmanager/propgameobjectops.h"
#include "source/common/ai/environmentmanager/propslifehandler.h"
#include "source/common/ai/environmentmanager/tests/testitems.h"
#include "source/common/ai/environmentmanager/vehiclecontrols.h"
#include "source/common/ai/handlerservices.h"
#include "source/common/ai/tests/lonezombie.h"
#include "source/common/ai/zombieinfo.h"
#include "source/common/ai/zombiepropregistry.h"
#include "source/common/assets/assetfactoryobjects/item/weapon/weaponitems.h"
#include "source/common/assets/assetfactoryobjects/item/zombieitems.h"
#include "source/common/assets/gameactors/gameactor.h"
#include "source/common/core/tests/gametestworld.h"
#include "source/common/online/onlinesession.h"
#include "source/common/online/testing/onlinetesthook.h"

namespace {

using gametest::cGameWorld;
using testsupport::MakeItem;

// Props are made through a real environment manager and object factory in a test world, and the
// game object on each prop is then driven directly and checked. A test fills in an item, makes a
// prop from it and asks the prop's extension for the class it expects; after that it calls the
// object's own methods or sets the prop's transform flags and health by hand. Time moves only when
// a test calls Update or sets the scene's clock. The factory, the services and the online session
// state are process-wide, so the fixture installs them before the manager and puts them back after
// it. The later tests cover helpers that take props, records or plain numbers: contact filter,
// motion records, launch list, throttle and keyframe velocities.
class cRecordingObjectServices : public cGameObjectServices {
public:
    // Answers with the same registry whatever prop is asked about, so a test can edit mRegistry
    // directly and see what a game object puts there.
    cZombiePropRegistry* GetZombiePropRegistry(cDynamicProp&) override { return &mRegistry; }
    int32_t GetZombieBoneCount(const cZombieInfo&) override { return 64; }
    cZombiePropRegistry mRegistry;
};

class GameObjectsTest : public ::testing::Test {
protected:
    // The factory and the services are in place before the manager exists, because making a prop
    // through the manager also builds its game object.
    void SetUp() override {
        cGameObjectFactory::CreateInstance();
        SetGameObjectServices(&mServices);
        // True makes this machine the controlling one, which decides whether a lit fuse is counted
        // here. A test that needs the client's side passes false after this.
        SetOnlineSessionState(true, nullptr);
        mManager = std::make_unique<cEnvironmentManager>(&mWorld.Scene());
    }
    void TearDown() override {
        // The props and their game objects go before the factory that holds the objects.
        mManager.reset();
        cGameObjectFactory::DestroyInstance();
        // The services object is a member of the fixture and dies with it, so the global pointer
        // must not outlast the test. The session state is set back to true because a test may have
        // left it false.
        SetGameObjectServices(nullptr);
        SetOnlineSessionState(true, nullptr);
    }
    // Sets nothing but the item; the other creation parameters keep their defaults. Callers hold
    // the item in a local, as only its raw pointer is passed on.
    cDynamicProp* Make(const cBaseItem* item) {
        tDynamicPropParams params;
        params.mItem = item;
        return mManager->CreateDynamicProp(params);
    }
    // Looks the object up by T's TYPE_ID and casts the answer with no run-time check, so T must be
    // the class that id stands for. A null prop or one without an extension gives nullptr, which
    // lets callers pass the result of Make straight in.
    template <typename T>
    T* Object(cDynamicProp* prop) {
        return prop != nullptr && prop->GetExtension() != nullptr
                   ? static_cast<T*>(prop->GetExtension()->AnswerQuery(T::TYPE_ID))
                   : nullptr;
    }
    cExplosive* MakeExplosive(const cExplosiveItem& item) { return Object<cExplosive>(Make(&item)); }

    // Members are destroyed in reverse order, so the world and the services declared here outlive
    // the manager even if TearDown did not reset it.
    cGameWorld mWorld;
    cRecordingObjectServices mServices;
    std::unique_ptr<cEnvironmentManager> mManager;
};

// ---- Classes and keyed states ----

TEST_F(GameObjectsTest, FactoryBuildsTheCarriedPropClassesWithTheirTypeNames) {
    auto portable = MakeItem<cPortableItem>("Plank");
    auto launcher = MakeItem<cProjectileLauncherItem>("Launcher");
    // The same item class as the plain launcher, made the same way with another name. The table
    // expects a different object type for it, so the name is what selects the bazooka. Its type
    // name is spelled FireworkBazooka, without the s the item name has.
    auto bazooka = MakeItem<cProjectileLauncherItem>("FireworksBazooka");
    auto delayed = MakeItem<cDelayedActivationItem>("Delayed");
    auto explosive = MakeItem<cExplosiveItem>("Grenade");
    auto weapon = MakeItem<cPlayerWeaponItem>("Bat");
    struct {
        const cBaseItem* mItem;
        int32_t mType;
        const char* mName;
    } const cases[] = {
        {portable.get(), GAMEOBJECT_PORTABLE_PROP, "PortableProp"},
        {launcher.get(), GAMEOBJECT_PROJECTILE_LAUNCHER, "ProjectileLauncher"},
        {bazooka.get(), GAMEOBJECT_FIREWORKS_BAZOOKA, "FireworkBazooka"},
        {delayed.get(), GAMEOBJECT_DELAYED_ACTIVATION, "DelayedActivation"},
        {explosive.get(), GAMEOBJECT_EXPLOSIVE, "Explosive"},
        {weapon.get(), GAMEOBJECT_PLAYER_WEAPON, "PlayerWeapon"},
    };
    for (const auto& c : cases) {
        cDynamicProp* prop = Make(c.mItem);
        // The lines below read through the extension, so a missing one has to end the test here.
        // The streamed name tells which row failed.
        ASSERT_NE(prop->GetExtension(), nullptr) << c.mName;
        EXPECT_EQ(prop->GetExtension()->GetType(), c.mType) << c.mName;
        EXPECT_STREQ(prop->GetExtension()->GetTypeName(), c.mName);
        // Each of the six classes must also answer as a portable prop, since code for carried
        // props reaches them through this one lookup.
        EXPECT_NE(GetPortableProp(prop), nullptr) << c.mName;
    }
    // No prop of these two types is built in this test, so their names are checked by type id
    // alone.
    EXPECT_STREQ(GetGameObjectTypeName(GAMEOBJECT_PROJECTILE_LAUNCHING_GUN), "ProjectileLaunchingGun");
    EXPECT_STREQ(GetGameObjectTypeName(GAMEOBJECT_ZOMBIE_LURE), "ZombieLure");
}

TEST_F(GameObjectsTest, KeyedStatesSetAndClearTheirBitAndRefuseKeysOutsideTheMask) {
    auto item = MakeItem<cPortableItem>("Plank");
    cPortableProp* portable = GetPortableProp(Make(item.get()));
    ASSERT_NE(portable, nullptr);
    // The arguments are the key, the value and the kind. Key 3 sets bit 3 of the mask and stores
    // 77 with kind 2.
    EXPECT_TRUE(portable->SetKeyedState(3, 77, 2));
    // Key 31 is the last that fits a 32-bit mask, and kind 4 is accepted where 5 is refused
    // further down.
    EXPECT_TRUE(portable->SetKeyedState(31, 5, 4));
    // The ones are unsigned because shifting a signed 1 into bit 31 is not portable. Both bits
    // together make 0x80000008.
    EXPECT_EQ(portable->GetKeyedStateMask(), (1u << 3) | (1u << 31));
    ASSERT_NE(portable->GetKeyedState(3), nullptr);
    EXPECT_EQ(portable->GetKeyedState(3)->mValue, 77);
    EXPECT_EQ(portable->GetKeyedState(3)->mKind, 2);
    EXPECT_TRUE(portable->ClearKeyedState(3));
    // A cleared key reads back as no state at all, not as a state with value zero.
    EXPECT_EQ(portable->GetKeyedState(3), nullptr);
    EXPECT_EQ(portable->GetKeyedStateMask(), 1u << 31);

    // The recorder is emptied before and after the refused calls, so that asserts they raise are
    // not left over for a later check.
    testsupport::cAssertRecorder::Clear();
    // 32 is one past the last key and -1 lies below the first. Both must be refused before they
    // are used as a shift count, where they would be undefined behaviour.
    EXPECT_FALSE(portable->SetKeyedState(32, 1, 1));
    EXPECT_FALSE(portable->SetKeyedState(-1, 1, 1));
    // The key is valid here; it is kind 5 that gets the call refused.
    EXPECT_FALSE(portable->SetKeyedState(2, 1, 5));
    EXPECT_FALSE(portable->ClearKeyedState(40));
    // Only bit 31 from before is left: a refused call changes nothing, and bit 2 in particular was
    // not set ahead of the check on the kind.
    EXPECT_EQ(portable->GetKeyedStateMask(), 1u << 31);
    testsupport::cAssertRecorder::Clear();
}

// ---- The explosive's fuse ----

TEST_F(GameObjectsTest, EachExplosiveDrawsItsOwnFuseWithinTheVariance) {
    auto item = MakeItem<cExplosiveItem>("Grenade");
    item->mDetonationDelay = 3.0f;
    // The variation goes both ways from the delay: 3.0 with 0.5 allows a fuse from 2.5 to 3.5.
    item->mMaxDelayVariation = 0.5f;
    // Both start values lie outside the possible range on the wrong side, so the first fuse
    // replaces them both.
    float lowest = 100.0f, highest = -100.0f;
    for (int32_t i = 0; i < 40; ++i) {
        cExplosive* explosive = MakeExplosive(*item);
        ASSERT_NE(explosive, nullptr);
        const float fuse = explosive->GetDefaultFuse();
        EXPECT_GE(fuse, 2.5f);
        EXPECT_LE(fuse, 3.5f);
        lowest = std::min(lowest, fuse);
        highest = std::max(highest, fuse);
    }
    EXPECT_LE(highest - lowest, 1.0f);
    // Forty equal fuses would pass the range checks too. A spread above zero shows that the fuse
    // is drawn for each object and not once for the item.
    EXPECT_GT(highest - lowest, 0.0f);
}

TEST_F(GameObjectsTest, IgnitingWithNoFuseOnTheControllingMachineDetonatesInTheCall) {
    auto item = MakeItem<cExplosiveItem>("Grenade");
    cExplosive* explosive = MakeExplosive(*item);
    ASSERT_NE(explosive, nullptr);
    // Ignite answers 1 when it lit the explosive and 0 when it refused. With a fuse of zero the
    // state is already detonating on return, with no Update in between.
    EXPECT_EQ(explosive->Ignite(0.0f), 1);
    EXPECT_EQ(explosive->GetFuseState(), cExplosive::FUSE_DETONATING);
    // The lit mark is kept in the owner's transform flags, not in the explosive, so it is read
    // through the prop.
    EXPECT_NE(explosive->GetOwner()->mTransform->mFlag2 & cExplosive::FLAG2_LIT, 0u);
    // Lit once, it cannot be lit again.
    EXPECT_EQ(explosive->Ignite(1.0f), 0);
    // Detonating lasts until the next Update, which moves the state on to exploded.
    explosive->Update(0.1f);
    EXPECT_EQ(explosive->GetFuseState(), cExplosive::FUSE_EXPLODED);
    // A second detonation does nothing.
    EXPECT_EQ(explosive->Detonate(), cExplosive::FUSE_DETONATING);
    // The call above still answers FUSE_DETONATING although it did nothing, so the return value
    // does not tell a first detonation from a repeated one. The state does.
    EXPECT_EQ(explosive->GetFuseState(), cExplosive::FUSE_EXPLODED);
}

TEST_F(GameObjectsTest, AFuseLitHereCountsDownAndDetonatesOnce) {
    auto item = MakeItem<cExplosiveItem>("Grenade");
    cExplosive* explosive = MakeExplosive(*item);
    // The fuse of 1.0 has 0.4 left after the first 0.6 and falls below zero in the second, which
    // detonates it. The third Update only finishes the explosion.
    explosive->Ignite(1.0f);
    EXPECT_EQ(explosive->GetFuseState(), cExplosive::FUSE_LIT_HERE);
    explosive->Update(0.6f);
    EXPECT_EQ(explosive->GetFuseState(), cExplosive::FUSE_LIT_HERE);
    explosive->Update(0.6f);
    EXPECT_EQ(explosive->GetFuseState(), cExplosive::FUSE_DETONATING);
    explosive->Update(0.1f);
    EXPECT_EQ(explosive->GetFuseState(), cExplosive::FUSE_EXPLODED);
}

// A body whose velocities the test reads back.
class cMovingBody : public cPhysicsObject {
public:
    // Both setters store the velocity instead of moving anything, so a stop shows as zeros in the
    // fields below.
    void SetLinearVelocity(const COORD3& v) override { mLinear = v; }
    void SetAngularVelocity(const COORD3& v) override { mAngular = v; }
    // All six start values are distinct and none is zero, so a component that was left alone
    // cannot be taken for one that was stopped.
    COORD3 mLinear{1.0f, 2.0f, 3.0f};
    COORD3 mAngular{4.0f, 5.0f, 6.0f};
};

TEST_F(GameObjectsTest, AStickyExplosiveStopsWhereItIsLitAndAPlainOneFliesOn) {
    auto item = MakeItem<cExplosiveItem>("StickyBomb");
    for (const bool sticky : {true, false}) {
        // A new prop for each pass, because an explosive can be lit only once.
        cDynamicProp* prop = Make(item.get());
        cExplosive* explosive = Object<cExplosive>(prop);
        ASSERT_NE(explosive, nullptr);
        cMovingBody body;
        prop->mPhysicsObject = &body;
        // Set on this explosive's own info and not on the item, so one item serves both passes.
        explosive->mInfo.mSticky = sticky;
        // No Update follows, so the five seconds never run down and what is seen comes from Ignite
        // alone.
        explosive->Ignite(5.0f);
        EXPECT_EQ(body.mLinear.x, sticky ? 0.0f : 1.0f) << sticky;
        EXPECT_EQ(body.mAngular.z, sticky ? 0.0f : 6.0f) << sticky;
        // The stuck mark is in mFlag, while the lit mark is in mFlag2 of the same transform.
        EXPECT_EQ((prop->mTransform->mFlag & cExplosive::FLAG_STUCK) != 0, sticky);
        // The body is a local that ends with this pass, while the prop lives on in the manager.
        // Without this the prop would keep a dangling pointer.
        prop->mPhysicsObject = nullptr;
    }
}

TEST_F(GameObjectsTest, AnExplosiveHeldByARemotePlayerStaysLitElsewhereAndNeverDetonatesHere) {
    auto item = MakeItem<cExplosiveItem>("Grenade");
    cExplosive* explosive = MakeExplosive(*item);
    cGameActor partner(&mWorld.Scene());
    // The session still makes this machine the controlling one. The holder's flag outweighs that,
    // and the fuse belongs to the holder's machine.
    partner.mNotLocallyControlled = true;
    explosive->mHolder.SetActor(&partner);
    explosive->Ignite(0.5f);
    EXPECT_EQ(explosive->GetFuseState(), cExplosive::FUSE_LIT_ELSEWHERE);
    // Ten steps of 0.2 make two seconds, four times the fuse, so there is ample time for a wrong
    // detonation to show.
    for (int32_t i = 0; i < 10; ++i) explosive->Update(0.2f);
    EXPECT_EQ(explosive->GetFuseState(), cExplosive::FUSE_LIT_ELSEWHERE);
    // The fuse does run down here as well, but it stops at zero instead of going negative and sets
    // nothing off.
    EXPECT_EQ(explosive->GetFuse(), 0.0f);
}

TEST_F(GameObjectsTest, SittingAtPokerPutsOutIdleAndLocallyLitExplosivesOnly) {
    auto item = MakeItem<cExplosiveItem>("Grenade");
    // One explosive for each state a fuse can be in before it has exploded; this one is never lit.
    cExplosive* idle = MakeExplosive(*item);
    cExplosive* litHere = MakeExplosive(*item);
    cExplosive* litElsewhere = MakeExplosive(*item);
    cExplosive* detonating = MakeExplosive(*item);
    litHere->Ignite(3.0f);
    // The use timer is started by hand so that the check below can see it stopped. The fuse timer
    // is already running after Ignite, as the assertion before the call confirms.
    litHere->RestartKeyedTimer(cExplosive::USE_TIMER);
    cGameActor partner(&mWorld.Scene());
    partner.mNotLocallyControlled = true;
    litElsewhere->mHolder.SetActor(&partner);
    litElsewhere->Ignite(3.0f);
    detonating->Ignite(0.0f);
    ASSERT_TRUE(litHere->IsKeyedTimerRunning(cExplosive::FUSE_TIMER));

    // The two are the idle one and the one lit here. An idle explosive is counted although its
    // state stays the same.
    EXPECT_EQ(PutOutExplosives(*mManager), 2);
    EXPECT_EQ(idle->GetFuseState(), cExplosive::FUSE_IDLE);
    EXPECT_EQ(litHere->GetFuseState(), cExplosive::FUSE_IDLE);
    // Putting it out has to undo everything Ignite set: the state, the lit mark on the transform
    // and the running timers.
    EXPECT_EQ(litHere->GetOwner()->mTransform->mFlag2 & cExplosive::FLAG2_LIT, 0u);
    EXPECT_FALSE(litHere->IsKeyedTimerRunning(cExplosive::FUSE_TIMER));
    EXPECT_FALSE(litHere->IsKeyedTimerRunning(cExplosive::USE_TIMER));
    EXPECT_EQ(litElsewhere->GetFuseState(), cExplosive::FUSE_LIT_ELSEWHERE);
    EXPECT_EQ(detonating->GetFuseState(), cExplosive::FUSE_DETONATING);
    // Put out, it no longer counts down.
    litHere->Update(5.0f);
    EXPECT_EQ(litHere->GetFuseState(), cExplosive::FUSE_IDLE);
}

TEST_F(GameObjectsTest, AClientControlsOnlyTheExplosivesItsOwnPlayerThrew) {
    auto item = MakeItem<cExplosiveItem>("Grenade");
    cExplosive* explosive = MakeExplosive(*item);
    // From here on this machine is a client. The first explosive has neither holder nor thrower,
    // so even a fuse of zero leaves it lit elsewhere instead of detonating.
    SetOnlineSessionState(false, nullptr);
    explosive->Ignite(0.0f);
    EXPECT_EQ(explosive->GetFuseState(), cExplosive::FUSE_LIT_ELSEWHERE);

    // One our own player threw is counted here, and its thrower becomes its holder.
    cExplosive* thrown = MakeExplosive(*item);
    cGameActor thrower(&mWorld.Scene());
    // The throw comes before Ignite, because lighting it is what settles which machine counts the
    // fuse. The thrower is not marked as controlled elsewhere, so it stands for our own player.
    thrown->ThrowBy(&thrower);
    thrown->Ignite(2.0f);
    EXPECT_EQ(thrown->GetFuseState(), cExplosive::FUSE_LIT_HERE);
    EXPECT_EQ(thrown->mHolder.GetActor(), &thrower);
}

TEST_F(GameObjectsTest, AHitBelowThreeQuartersHealthLightsHalfTheFuse) {
    auto item = MakeItem<cExplosiveItem>("Propane");
    // This is the full health the hit is measured against, which puts the limit at 75.
    item->mDurability = 100.0f;
    item->mDetonationDelay = 4.0f;
    struct {
        float mHealth;
        // 74 of 100 is below three quarters and lights the fuse; exactly 75 does not, so the
        // comparison is strict.
        int32_t mState;
    } const cases[] = {{74.0f, cExplosive::FUSE_LIT_HERE}, {75.0f, cExplosive::FUSE_IDLE}};
    for (const auto& c : cases) {
        cExplosive* explosive = MakeExplosive(*item);
        // The current health is the prop's own mDurability; the item's field of the same name
        // stays the maximum.
        explosive->GetOwner()->mDurability = c.mHealth;
        explosive->Hit();
        EXPECT_EQ(explosive->GetFuseState(), c.mState) << c.mHealth;
        if (c.mState == cExplosive::FUSE_LIT_HERE) {
            // Half of the item's delay of 4.0, not the full fuse that a normal use would take.
            EXPECT_FLOAT_EQ(explosive->GetFuse(), 2.0f);
        }
    }
}

TEST_F(GameObjectsTest, PointsAreStoredOnlyWhileLitAndInsideTheList) {
    // Both items are of the same class and differ by name. Only the fireball gives its points back
    // later.
    auto ball = MakeItem<cExplosiveItem>("Fireball");
    auto grenade = MakeItem<cExplosiveItem>("Grenade");
    cExplosive* explosive = MakeExplosive(*ball);
    cExplosive* other = MakeExplosive(*grenade);
    const COORD3 point(1.0f, 2.0f, 3.0f);
    EXPECT_FALSE(explosive->StorePoint(0, point));  // idle
    explosive->Ignite(5.0f);
    other->Ignite(5.0f);
    // Storing succeeds for both kinds, so a true answer from StorePoint does not promise that the
    // point can be read again.
    EXPECT_TRUE(explosive->StorePoint(2, point));
    EXPECT_TRUE(other->StorePoint(2, point));
    // NUM_POINTS is the first index past the list and -1 the last before it. Index 2 above is
    // inside.
    EXPECT_FALSE(explosive->StorePoint(cExplosive::NUM_POINTS, point));
    EXPECT_FALSE(explosive->StorePoint(-1, point));
    COORD3 out;
    EXPECT_FALSE(explosive->ReadPoint(2, out));  // still lit
    // Points become readable once the explosive has detonated. Calling Detonate directly saves
    // running the five-second fuse down.
    explosive->Detonate();
    other->Detonate();
    ASSERT_TRUE(explosive->ReadPoint(2, out));
    EXPECT_EQ(out.y, 2.0f);
    EXPECT_FALSE(explosive->ReadPoint(cExplosive::NUM_POINTS, out));
    EXPECT_FALSE(other->ReadPoint(2, out));  // not a ball that carries points
}

// ---- Launchers ----

struct tFillCase {
    // Goes into the item's mNumberOfThrowables, which the ammunition is divided by.
    int32_t mMaximum;
    int32_t mAmmunition;
    // The prop's current health, out of the item's durability of 100.
    float mHealth;
    float mFill;
};

TEST_F(GameObjectsTest, FillLevelIsTheSmallerOfAmmunitionAndHealth) {
    const tFillCase cases[] = {
        {10, 5, 100.0f, 0.5f},
        {10, 10, 30.0f, 0.3f},
        {10, 0, 100.0f, 0.0f},
        {0, 5, 100.0f, 0.0f},  // an item without ammunition is empty, not a division by zero
    };
    for (const tFillCase& c : cases) {
        // The maximum is set on the item before its launcher is made, so each row gets an item and
        // a launcher of its own.
        auto item = MakeItem<cProjectileLauncherItem>("Launcher");
        item->mDurability = 100.0f;
        item->mNumberOfThrowables = c.mMaximum;
        cProjectileLauncher* launcher = Object<cProjectileLauncher>(Make(item.get()));
        ASSERT_NE(launcher, nullptr);
        launcher->SetAmmunition(c.mAmmunition);
        launcher->GetOwner()->mDurability = c.mHealth;
        // With 5 of 10 rounds and full health the shares are 0.5 and 1.0, giving 0.5. With 10 of
        // 10 rounds and health 30 they are 1.0 and 0.3, giving 0.3.
        EXPECT_FLOAT_EQ(launcher->GetFillLevel(), c.mFill) << c.mMaximum << " " << c.mAmmunition;
    }
}

TEST_F(GameObjectsTest, ALauncherIsReadyOnceItsReloadTimeHasPassed) {
    auto item = MakeItem<cProjectileLauncherItem>("Launcher");
    // With this value one second has to pass between launches, as the clock readings of 5 and 6
    // below show.
    item->mFiringRate = 1.0f;
    item->mNumberOfThrowables = 3;
    cProjectileLauncher* launcher = Object<cProjectileLauncher>(Make(item.get()));
    launcher->Equip(0);
    // Equip has loaded the item's full number of throwables; nothing here called SetAmmunition.
    EXPECT_EQ(launcher->GetAmmunition(), 3);
    mWorld.Scene().SetElapsedSeconds(5.0f);
    EXPECT_TRUE(launcher->IsReadyToFire());
    // The time is written by hand in place of a real launch, which would need a queued projectile.
    launcher->mLastFireTime = 5.0f;  // a launch
    EXPECT_FALSE(launcher->IsReadyToFire());
    mWorld.Scene().SetElapsedSeconds(6.0f);
    // Exactly one second has passed, 6.0 less 5.0, so reaching the reload time is enough and it
    // need not be exceeded.
    EXPECT_TRUE(launcher->IsReadyToFire());
}

TEST_F(GameObjectsTest, LauncherStateTravelsAndRefusesACountAboveTheMaximum) {
    auto item = MakeItem<cProjectileLauncherItem>("Launcher");
    item->mNumberOfThrowables = 6;
    // Two launchers from one item share the maximum of 6, as two machines with the same item data
    // would.
    cProjectileLauncher* host = Object<cProjectileLauncher>(Make(item.get()));
    cProjectileLauncher* peer = Object<cProjectileLauncher>(Make(item.get()));
    host->SetAmmunition(4);
    uint8_t buffer[16] = {};
    uint32_t cursor = 0;
    // The last argument picks the direction: false writes and true reads. SerializeState serves
    // both, and the cursor goes back to zero before each new stream.
    cAIMemoryStream writer(buffer, sizeof(buffer), false);
    ASSERT_TRUE(host->SerializeState(writer, cursor));
    cursor = 0;
    cAIMemoryStream reader(buffer, sizeof(buffer), true);
    ASSERT_TRUE(peer->SerializeState(reader, cursor));
    EXPECT_EQ(peer->GetAmmunition(), 4);

    // 7 is one above the maximum. 0xFFFFFFFF would turn into -1 as a signed count and slip past a
    // check for too large alone, so it gets its own turn.
    for (uint32_t bad : {7u, 0xFFFFFFFFu}) {
        // The count is laid out with its lowest byte first, so 7 becomes 7, 0, 0, 0 at the start
        // of the buffer.
        const uint8_t bytes[4] = {uint8_t(bad), uint8_t(bad >> 8), uint8_t(bad >> 16), uint8_t(bad >> 24)};
        std::copy(bytes, bytes + 4, buffer);
        cursor = 0;
        cAIMemoryStream badReader(buffer, sizeof(buffer), true);
        EXPECT_FALSE(peer->SerializeState(badReader, cursor)) << bad;
        // The earlier count of 4 survives, so a value is checked before it is stored.
        EXPECT_EQ(peer->GetAmmunition(), 4);
    }
    cursor = 0;
    // Two bytes cannot hold the four-byte count, so the read has to fail instead of running past
    // the end.
    cAIMemoryStream shortReader(buffer, 2, true);
    EXPECT_FALSE(peer->SerializeState(shortReader, cursor));
}

TEST_F(GameObjectsTest, DestroyingALauncherDestroysTheAmmunitionPropItHolds) {
    auto item = MakeItem<cProjectileLauncherItem>("Launcher");
    auto rocketItem = MakeItem<cPhysicsItem>("Rocket");
    cDynamicProp* launcherProp = Make(item.get());
    cDynamicProp* rocket = Make(rocketItem.get());
    // Puts the rocket in as the projectile the launcher holds. This link is all that ties the two
    // props together here.
    Object<cProjectileLauncher>(launcherProp)->mQueue.SetCurrent(rocket);
    EXPECT_EQ(rocket->mTransform->mFlag2 & cDynamicProp::FLAG2_PENDING_DESTROY, 0u);
    ASSERT_TRUE(mManager->DestroyProp(launcherProp->GetSlot()));
    // The rocket is marked for destruction, not removed on the spot, which is why its transform
    // can still be read.
    EXPECT_NE(rocket->mTransform->mFlag2 & cDynamicProp::FLAG2_PENDING_DESTROY, 0u);
}

TEST_F(GameObjectsTest, BazookaAimUsesLengthEightWhileTheAimIsUnset) {
    const COORD3 facing(0.0f, 0.0f, 1.0f);
    // An aim point of 1e20 on each axis counts as unset and length 8 is used instead. That gives a
    // speed of 2.8 * 8 + 4 = 26.4 and a rise of 0.075 + 0.02 = 0.095.
    const COORD3 unset = GetBazookaPlayerLaunchVelocity(facing, COORD3(1e20f, 1e20f, 1e20f));
    EXPECT_NEAR(unset.Length(), 2.8f * 8.0f + 4.0f, 1e-3f);
    EXPECT_NEAR(unset.y / unset.z, 0.075f + 0.0025f * 8.0f, 1e-5f);
    // The rise takes the length clamped to 3..10; the speed does not.
    const COORD3 far = GetBazookaPlayerLaunchVelocity(facing, COORD3(0.0f, 0.0f, 20.0f));
    // A length of 20 gives a speed of 60, while the rise stops at 0.075 + 0.025 = 0.1 because its
    // length is capped at 10.
    EXPECT_NEAR(far.Length(), 2.8f * 20.0f + 4.0f, 1e-3f);
    EXPECT_NEAR(far.y / far.z, 0.075f + 0.0025f * 10.0f, 1e-5f);
    // The second argument is a pitch in degrees: at 45 a level direction ends with equal y and z.
    // The length stays 1, so the result carries a direction and no launch speed.
    const COORD3 npc = GetBazookaNpcLaunchVelocity(COORD3(0.0f, 0.0f, 1.0f), 45.0f);
    EXPECT_NEAR(npc.Length(), 1.0f, 1e-5f);
    EXPECT_NEAR(npc.y, npc.z, 1e-5f);
}

TEST_F(GameObjectsTest, TheHandlersLaunchOnlyFromPropsThatAreLaunchersOrGuns) {
    auto launcherItem = MakeItem<cProjectileLauncherItem>("Launcher");
    launcherItem->mNumberOfThrowables = 2;
    auto crateItem = MakeItem<cPhysicsItem>("Crate");
    cDynamicProp* launcherProp = Make(launcherItem.get());
    cDynamicProp* crate = Make(crateItem.get());
    Object<cProjectileLauncher>(launcherProp)->Equip(0);
    cHandlerServices services;
    tProjectileInfo info;
    // True means only that the prop is a launcher and the call reached it. With nothing queued no
    // projectile leaves, and the ammunition stays at the 2 that Equip loaded.
    EXPECT_TRUE(services.LaunchFromLauncher(launcherProp, -1, info));
    EXPECT_EQ(Object<cProjectileLauncher>(launcherProp)->GetAmmunition(), 2) << "no queued projectile flies";
    EXPECT_FALSE(services.LaunchFromLauncher(crate, -1, info));
    // A launcher is not accepted as a gun, so the caller has to pick the function that fits the
    // prop.
    EXPECT_FALSE(services.LaunchFromGun(launcherProp, -1, info));
    EXPECT_FALSE(services.LaunchFromGun(nullptr, -1, info));
}

// ---- Delayed activation ----

TEST_F(GameObjectsTest, DelayedActivationStaysArmedWithAZombieUntilItFalls) {
    auto item = MakeItem<cDelayedActivationItem>("Delayed");
    cDelayedActivation* delayed = Object<cDelayedActivation>(Make(item.get()));
    ASSERT_NE(delayed, nullptr);
    testsupport::cLoneZombie zombie;
    tPortableAttachInfo info;
    info.mZombie = &zombie;
    ASSERT_TRUE(delayed->AttachToZombie(info));
    // Dropped from the registry since: the armed prop puts itself back while its zombie is active.
    mServices.mRegistry.Remove(delayed->GetOwner());
    delayed->Arm();
    // Started by hand so that the check after the fall can show that disarming stops it.
    delayed->RestartKeyedTimer(cDelayedActivation::ARMING_TIMER);
    delayed->Update(0.1f);
    EXPECT_TRUE(delayed->IsArmed());
    EXPECT_EQ(mServices.mRegistry.Find(delayed->GetOwner()), &zombie);
    // Setting the flag does nothing by itself; the armed prop looks at its zombie in the next
    // Update and disarms there.
    zombie.mFlags |= cDelayedActivation::ZOMBIE_FALLEN;
    delayed->Update(0.1f);
    EXPECT_FALSE(delayed->IsArmed());
    EXPECT_FALSE(delayed->IsKeyedTimerRunning(cDelayedActivation::ARMING_TIMER));

    // Held by an actor it stays armed; held by nobody it disarms.
    delayed->ReleaseFromZombie();
    cGameActor holder(&mWorld.Scene());
    delayed->mParentLink.mParent.SetActor(&holder);
    // The fall disarmed it, so it has to be armed again before the holder can be tested.
    delayed->Arm();
    delayed->Update(0.1f);
    EXPECT_TRUE(delayed->IsArmed());
    // Clearing the link also keeps the prop from pointing at the local holder after the test ends.
    delayed->mParentLink.mParent.Clear();
    delayed->Update(0.1f);
    EXPECT_FALSE(delayed->IsArmed());
}

// ---- Contacts and motion records ----

TEST_F(GameObjectsTest, VehicleContactFilterIgnoresTheFixedKindsAndLoosePickups) {
    for (int32_t kind : {8, 16, 32, 4096}) {
        tPropContact contact;
        contact.mKind = kind;
        // The verdict comes back twice, as the return value and in mIgnore, and the two must
        // agree. These kinds need no props to be decided.
        EXPECT_TRUE(FilterVehiclePropContact(contact)) << kind;
        EXPECT_TRUE(contact.mIgnore);
    }
    auto crateItem = MakeItem<cPhysicsItem>("Crate");
    auto moneyItem = MakeItem<cPhysicsItem>("OneHundredDollars");
    auto hummerItem = MakeItem<cPhysicsItem>("Hummer");
    cDynamicProp* crate = Make(crateItem.get());
    cDynamicProp* money = Make(moneyItem.get());
    cDynamicProp* hummer = Make(hummerItem.get());
    // The flag is cleared on both props, so it cannot be what separates them. The money is still
    // ignored and the crate is not, which leaves the item as the difference.
    crate->mTransform->mFlag &= ~cDynamicProp::FLAG_MAY_BE_PICKED_UP;
    money->mTransform->mFlag &= ~cDynamicProp::FLAG_MAY_BE_PICKED_UP;
    // The rows hold the contact's own prop, the other prop and the verdict. A hummer on the other
    // side leads to a contact being ignored when a crate is the own prop, but not when the own
    // prop is null.
    struct {
        cDynamicProp* mProp;
        cDynamicProp* mOther;
        bool mIgnored;
    } const cases[] = {
        {crate, nullptr, false}, {money, nullptr, true}, {crate, hummer, true}, {nullptr, hummer, false}};
    for (const auto& c : cases) {
        tPropContact contact;
        contact.mKind = tPropContact::KIND_PROP;
        contact.mProp = c.mProp;
        contact.mOtherProp = c.mOther;
        EXPECT_EQ(FilterVehiclePropContact(contact), c.mIgnored);
        EXPECT_EQ(contact.mIgnore, c.mIgnored);
    }
    // The money that was ignored above is kept under kind 1, so being money does not decide the
    // matter for every kind of contact.
    tPropContact other;
    other.mKind = 1;
    other.mProp = money;
    EXPECT_FALSE(FilterVehiclePropContact(other));
}

TEST_F(GameObjectsTest, TheThirtyFirstMotionRecordIsRefused) {
    auto item = MakeItem<cPhysicsItem>("Crate");
    cMotionRecordTable table;
    std::vector<cDynamicProp*> props;
    // Makes one prop more than the table has room for; that last one is used for the refusal.
    for (int32_t i = 0; i < cMotionRecordTable::MAX_RECORDS + 1; ++i) props.push_back(Make(item.get()));
    for (int32_t i = 0; i < cMotionRecordTable::MAX_RECORDS; ++i) EXPECT_NE(table.AddMotionRecord(props[i]), nullptr);
    // A full table answers with null and keeps its records. It does not push out an older one, so
    // callers have to check the result.
    EXPECT_EQ(table.AddMotionRecord(props.back()), nullptr);
    EXPECT_EQ(table.GetCount(), cMotionRecordTable::MAX_RECORDS);
    EXPECT_EQ(table.FindMotionRecord(props[7])->mProp, props[7]);
    EXPECT_EQ(table.FindMotionRecord(props.back()), nullptr);
    EXPECT_EQ(table.FindMotionRecord(nullptr), nullptr);
}

TEST_F(GameObjectsTest, ZombieHealthMarksTheDeadAndHeldPropsShowUnlessHidden) {
    testsupport::cLoneZombie zombie;
    // The return value is null when the zombie lives on, and points at its flags when the call
    // marked it dead.
    EXPECT_EQ(SetZombieHealth(zombie, 12.5f), nullptr);
    EXPECT_FLOAT_EQ(zombie.mHealth, 12.5f);
    EXPECT_EQ(zombie.mFlags & ZOMBIE_STATUS_DEAD, 0u);
    EXPECT_EQ(SetZombieHealth(zombie, 0.0f), &zombie.mFlags);
    EXPECT_NE(zombie.mFlags & ZOMBIE_STATUS_DEAD, 0u);
    EXPECT_TRUE(zombie.IsDead());

    auto item = MakeItem<cPhysicsItem>("Bat");
    cDynamicProp* held = Make(item.get());
    EXPECT_FALSE(IsZombieHeldPropVisible(nullptr));
    EXPECT_TRUE(IsZombieHeldPropVisible(held));
    // This bit in mFlag2 hides a held prop. The prop itself still exists, so the pointer alone
    // does not tell whether it is shown.
    held->mTransform->mFlag2 |= 0x100000;
    EXPECT_FALSE(IsZombieHeldPropVisible(held));
}

TEST_F(GameObjectsTest, MotionExtrapolatesOnlyAValidRecord) {
    tMotionRecord record;
    record.mPosition = COORD3(1.0f, 0.0f, 0.0f);
    record.mLinearVelocity = COORD3(0.0f, 2.0f, 0.0f);
    record.mAngularVelocity = COORD3(0.0f, 3.14159265f, 0.0f);
    record.mElapsed = 0.5f;
    COORD3 position;
    QUAT rotation;
    // A new record starts out not valid, so it is refused although its position and velocities are
    // filled in.
    EXPECT_FALSE(ExtrapolateMotion(record, position, rotation));
    record.mValid = 1;
    ASSERT_TRUE(ExtrapolateMotion(record, position, rotation));
    // A velocity of 2 over the elapsed 0.5 moves it by 1 from y = 0. Half a second at pi a second
    // turns it by pi / 2, and a quaternion holds half that angle, hence the pi / 4 below.
    EXPECT_FLOAT_EQ(position.y, 1.0f);
    // A quarter turn about y.
    EXPECT_NEAR(rotation.y, std::sin(3.14159265f / 4.0f), 1e-5f);
    EXPECT_NEAR(rotation.w, std::cos(3.14159265f / 4.0f), 1e-5f);
}

TEST_F(GameObjectsTest, MarkListenerClearsAndSetsTheMarkBit) {
    auto item = MakeItem<cPhysicsItem>("Crate");
    cDynamicProp* prop = Make(item.get());
    tPropMarkListener::Mark(prop);
    EXPECT_NE(prop->mTransform->mFlag & tPropMarkListener::FLAG_MARKED_OFF, 0u);
    tPropMarkListener::Unmark(prop);
    EXPECT_EQ(prop->mTransform->mFlag & tPropMarkListener::FLAG_MARKED_OFF, 0u);
    tCountdowns<2> countdowns;
    // The first Consume uses up the 1 and answers false. The second finds nothing left and answers
    // true.
    countdowns.mValues[0] = 1;
    EXPECT_FALSE(countdowns.Consume(0));
    EXPECT_TRUE(countdowns.Consume(0));
    // Index 5 is outside the two counters and answers as one that has run out, without reading
    // past the array.
    EXPECT_TRUE(countdowns.Consume(5));
}

// ---- Vehicle pieces ----

// Killed: dying, to be removed once its delay is over.
bool IsKilled(const cDynamicProp* prop) { return prop->mLifeState == cPropsLifeHandler::LIFE_DYING; }

TEST_F(GameObjectsTest, AFullLaunchListReplacesOnlyAnEntryCloseToExpiry) {
    auto item = MakeItem<cPhysicsItem>("Rock");
    cVehicleLaunchList list;
    std::vector<cDynamicProp*> props;
    for (int32_t i = 0; i < cVehicleLaunchList::MAX_ENTRIES; ++i) {
        props.push_back(Make(item.get()));
        // The arguments are the prop, its seconds left, whether it is launched again and the delay
        // before that. The entries get 20, 21, 22 and so on, so the first is always the closest to
        // expiry.
        ASSERT_TRUE(list.Add(props.back(), 20.0f + static_cast<float>(i), false, 0.0f));
    }
    EXPECT_EQ(list.GetCount(), cVehicleLaunchList::MAX_ENTRIES);
    // Nothing below 16 seconds: the new prop is dropped.
    cDynamicProp* extra = Make(item.get());
    // The shortest entry still has 20 seconds. A refused prop is not taken over by the list.
    EXPECT_FALSE(list.Add(extra, 30.0f, false, 0.0f));

    list.Update(10.0f, 100.0f, COORD3(), nullptr, nullptr);  // 10..33 seconds left
    EXPECT_TRUE(list.Add(extra, 30.0f, false, 0.0f));
    EXPECT_TRUE(IsKilled(props[0]));
    // This prop has 11 seconds left, also below 16, yet it stays: one Add replaces one entry, the
    // one with the least time.
    EXPECT_FALSE(IsKilled(props[1]));
    // A replacement is no new entry.
    EXPECT_EQ(list.GetCount(), cVehicleLaunchList::MAX_ENTRIES);
}

TEST_F(GameObjectsTest, LaunchListKillsExpiredPropsAndRelaunchesAfterItsDelay) {
    auto item = MakeItem<cPhysicsItem>("Rock");
    cDynamicProp* held = Make(item.get());
    cDynamicProp* launched = Make(item.get());
    cVehicleLaunchList list;
    int32_t holds = 0;
    // The lambda captures nothing, so it can be passed as a plain function pointer. The counter
    // reaches it through the context argument.
    auto hold = [](void* context, cDynamicProp&) { ++*static_cast<int32_t*>(context); };
    list.Add(held, 0.5f, false, 0.0f);
    list.Add(launched, 100.0f, true, 0.5f);
    list.Update(1.0f, 1.0f, COORD3(), hold, &holds);  // the delay runs down
    EXPECT_EQ(holds, 1);
    // The delay of 0.5 less the step of 1.0.
    EXPECT_FLOAT_EQ(list.GetEntry(1).mLaunchDelay, -0.5f);
    list.Update(1.0f, 1.5f, COORD3(), hold, &holds);  // not two seconds since creation yet
    EXPECT_TRUE(IsKilled(held));
    // The expired entry at index 0 is freed, yet the other is still found at index 1. Entries do
    // not move up, so the count is no upper limit for the indices.
    EXPECT_EQ(list.GetCount(), 1);
    // Once below zero the delay stops running down, and the entry waits at -0.5 until the prop is
    // old enough.
    EXPECT_FLOAT_EQ(list.GetEntry(1).mLaunchDelay, -0.5f);
    list.Update(1.0f, 2.5f, COORD3(), hold, &holds);
    // At 2.5 seconds the prop is old enough, and a new delay between 4 and 8 is drawn for the next
    // launch.
    EXPECT_GE(list.GetEntry(1).mLaunchDelay, 4.0f);
    EXPECT_LE(list.GetEntry(1).mLaunchDelay, 8.0f);
    EXPECT_EQ(holds, 1);
}

TEST_F(GameObjectsTest, ALaunchedPropDestroyedElsewhereFreesItsEntry) {
    auto item = MakeItem<cPhysicsItem>("Rock");
    cDynamicProp* prop = Make(item.get());
    cVehicleLaunchList list;
    list.Add(prop, 50.0f, false, 0.0f);
    ASSERT_TRUE(mManager->DestroyProp(prop->GetSlot()));
    // Only 0.1 of the 50 seconds passes, so the entry goes because its prop is being destroyed and
    // not because its time is up.
    list.Update(0.1f, 10.0f, COORD3(), nullptr, nullptr);
    EXPECT_EQ(list.GetCount(), 0);
}

TEST_F(GameObjectsTest, ThrottleFallsOverTheLastFiveKilometresAnHour) {
    // The limit passed in is 100, so the fall runs from 95 to 100: at 97.5 the throttle is (100 -
    // 97.5) / 5 = 0.5. Without gas or while not active, the 0.25 passed as the last argument comes
    // back unchanged.
    struct {
        bool mActive, mGas;
        float mSpeed, mThrottle;
    } const cases[] = {
        {true, true, 50.0f, 1.0f},   {true, true, 95.0f, 1.0f},  {true, true, 97.5f, 0.5f},
        {true, true, 100.0f, 0.0f},  {true, true, 120.0f, 0.0f}, {true, false, 97.5f, 0.25f},
        {false, true, 97.5f, 0.25f},
    };
    for (const auto& c : cases)
        EXPECT_FLOAT_EQ(GetDriverThrottle(c.mActive, c.mGas, c.mSpeed, 100.0f, 0.25f), c.mThrottle) << c.mSpeed;
    EXPECT_TRUE(MakeDriverStatus(1.0f, 0.0f, 0.0f, false, 0.05f).mReverse);
    EXPECT_FALSE(MakeDriverStatus(1.0f, 0.0f, 0.0f, true, 0.1f).mReverse);
}

TEST_F(GameObjectsTest, KeyframeVelocitiesReachTheTargetInOneStepAndSkipAZeroFrame) {
    tKeyframeVelocities out;
    const QUAT quarter = QUAT::FromAxisAngle(COORD3(0.0f, 1.0f, 0.0f), 1.5707964f, false);
    // One unit in half a second is a speed of 2, and a quarter turn in the same time is pi a
    // second.
    ASSERT_TRUE(ComputeKeyframeVelocities(COORD3(), QUAT(), COORD3(1.0f, 0.0f, 0.0f), quarter, 0.5f, out));
    EXPECT_FLOAT_EQ(out.mLinear.x, 2.0f);
    EXPECT_NEAR(out.mAngular.y, 3.1415927f, 1e-4f);
    // Filled with 7s beforehand, so the last check can show that a refused call leaves the output
    // alone.
    tKeyframeVelocities untouched;
    untouched.mLinear = COORD3(7.0f, 7.0f, 7.0f);
    EXPECT_FALSE(ComputeKeyframeVelocities(COORD3(), QUAT(), COORD3(1.0f, 0.0f, 0.0f), quarter, 0.0f, untouched));
    // A frame of 5e-7 counts as zero too. Dividing by it would give enormous velocities.
    EXPECT_FALSE(ComputeKeyframeVelocities(COORD3(), QUAT(), COORD3(1.0f, 0.0f, 0.0f), quarter, 5e-7f, untouched));
    EXPECT_EQ(untouched.mLinear.x, 7.0f);
}

}  // namespace
