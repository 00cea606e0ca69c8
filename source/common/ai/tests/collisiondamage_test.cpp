// Collision damage: the prop contacts that the combat manager turns into prop damage, with the 1.5 s
// rate limit, the vehicle damage rule, and a struck utility object turning by where it was struck.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "library/physicslib/common/contactlistener.h"
#include "library/systemlib/testing/testsupport.h"
#include "source/common/ai/aimanager.h"
#include "source/common/ai/combatmanager/combatmanager.h"
#include "source/common/ai/hitinfo.h"
#include "source/common/ai/physics/actorproxylistener.h"
#include "source/common/ai/environmentmanager/dynamicprop.h"
#include "source/common/ai/environmentmanager/gameobjectfactory.h"
#include "source/common/ai/environmentmanager/playerweapon.h"
#include "source/common/ai/environmentmanager/simpleworldobjects.h"
#include "source/common/ai/environmentmanager/tests/testitems.h"
#include "source/common/ai/tests/factoryscope.h"
#include "source/common/ai/environmentmanager/vehicle.h"
#include "source/common/assets/assetfactoryobjects/item/simpleitems.h"
#include "source/common/assets/assetfactoryobjects/item/vehicleitems.h"
#include "source/common/assets/assetfactoryobjects/item/weapon/playerweaponitem.h"
#include "source/common/assets/assetfactoryobjects/item/weapon/weaponitems.h"
#include "source/common/assets/gameactors/gameactor.h"
#include "source/common/core/scene.h"
#include "source/common/core/tests/gametestworld.h"

namespace {

using testsupport::MakeItem;

// Stands between the combat manager's rules and their effects: the contact handlers the tests call
// are the base class's, and what they decide arrives here through virtual calls and is kept in
// lists. The two vehicle queries answer from fields a test sets, so no car has to be assembled or
// moving. Damage and contact hits stop here; a knock-out goes on to the base.
class cRecordingCombat : public cCombatManager {
public:
    using cCombatManager::cCombatManager;
    struct tDamage {
        std::string mProp;
        float mAmount;
    };
    // Amounts of zero or less are left out, so an empty list means "no damage" whether the rules
    // made no call or called with 0. The name is kept as a string, so a record can be read without
    // its prop.
    void DamageProp(cDynamicProp* prop, float amount, const COORD3*) override {
        if (amount > 0.0f) mDamages.push_back({prop->GetName(), amount});
    }
    // One speed for every vehicle, set before the contact is raised; it is what the minimum, the
    // threshold and the full-damage speed are compared with.
    float GetVehicleSpeedKmh(const cVehicle*) const override { return mSpeed; }
    bool IsVehicleAssembled(const cVehicle*) const override { return mAssembled; }
    // The hit is copied because it arrives by reference and the tests read it after the handler
    // has returned. The base is not called, so the victim loses nothing.
    int32_t ProcessContactHit(tHitInfo& hit) override {
        mHits.push_back(hit);
        return 1;
    }
    // This override forwards, unlike the others: the held-prop test goes on to read the prop's
    // parent and owner, which change in the base.
    void KnockOutOfHands(cGameActor* shooter, cDynamicProp* prop) override {
        mKnockedOut.push_back(prop);
        cCombatManager::KnockOutOfHands(shooter, prop);
    }
    std::vector<tDamage> mDamages;
    std::vector<tHitInfo> mHits;
    std::vector<cDynamicProp*> mKnockedOut;
    float mSpeed = 0.0f;
    bool mAssembled = true;
};

using tFactoryScope = testsupport::tGameObjectFactoryScope;

class CollisionDamageTest : public ::testing::Test {
protected:
    // The clock starts at 10.0 s, and tests that never call At, such as the melee and bullet ones,
    // run wholly at that time.
    void SetUp() override {
        mCombat = std::make_unique<cRecordingCombat>(&mWorld.Scene());
        mCombat->Init();
        mWorld.Scene().SetElapsedSeconds(10.0f);
    }
    void At(float seconds) { mWorld.Scene().SetElapsedSeconds(seconds); }
    // A thrown prop of an item whose weapon damage is given, thrown by the player.
    cDynamicProp* Thrown(const cWeaponItem& item) {
        cDynamicProp* prop = mWorld.MakeProp(item.GetName(), &item);
        // The flag is or-ed in so that the prop's other bits stay as the world made them.
        prop->mTransform->mFlag2 |= cCombatManager::FLAG2_THROWN_BY_OWNER;
        prop->SetOwnerActor(mWorld.ActivePlayer(0));
        return prop;
    }

    // Order matters here: members are destroyed in reverse, so the combat manager goes before the
    // world whose scene it was given, and the world goes before the factory scope.
    tFactoryScope mFactory;
    gametest::cGameWorld mWorld;
    std::unique_ptr<cRecordingCombat> mCombat;
};

// The rule is a static function, so this needs no world. The damage is base x speed / full speed,
// with the ratio capped at 1: 10 x 50 / 100 = 5, while 150 counts as 100 and gives 10. Under the
// minimum speed nothing is dealt, so 4 against 5 gives 0, not 0.4.
TEST(CollisionDamageRules, VehicleDamageScalesWithSpeedUpToTheFullDamageSpeed) {
    struct tCase {
        const char* mWhat;
        float mSpeed, mMinimum, mFull;
        bool mAssembled, mInvulnerable;
        float mDamage;
    } cases[] = {
        {"half the full-damage speed", 50.0f, 5.0f, 100.0f, true, false, 5.0f},
        {"above the full-damage speed", 150.0f, 5.0f, 100.0f, true, false, 10.0f},
        {"below the minimum speed", 4.0f, 5.0f, 100.0f, true, false, 0.0f},
        {"not assembled: its speed counts 0", 50.0f, 5.0f, 100.0f, false, false, 0.0f},
        {"an invulnerable vehicle prop", 50.0f, 5.0f, 100.0f, true, true, 0.0f},
        // A tuning without a full-damage speed deals the base rather than dividing by nothing.
        {"no full-damage speed", 50.0f, 5.0f, 0.0f, true, false, 10.0f},
    };
    for (const tCase& c : cases) {
        const float damage =
            cCombatManager::VehicleCollisionDamage(10.0f, c.mSpeed, c.mMinimum, c.mFull, c.mAssembled, c.mInvulnerable);
        // A plain 50 / 0 would be infinite; this check reports that apart from an amount that is
        // finite but wrong.
        EXPECT_TRUE(std::isfinite(damage)) << c.mWhat;
        EXPECT_FLOAT_EQ(damage, c.mDamage) << c.mWhat;
    }
}

TEST_F(CollisionDamageTest, AThrownPropDamagesTheStruckPropOnceInTheRateLimit) {
    auto crate = MakeItem<cUtilityItem>("Crate");
    auto brick = MakeItem<cPlayerWeaponItem>("Brick");
    brick->mMaxDamageDealtPerAttack = 60.0f;
    struct tCase {
        const char* mWhat;
        bool mThrownByOwner;
        bool mRecentlyHit;
        std::vector<float> mTimes;
        std::vector<float> mDamages;
    } cases[] = {
        // A 60 strength steps to 5; a second contact 1.0 s later and one exactly 1.5 s later count nothing.
        {"a thrown prop", true, false, {10.0f, 11.0f, 11.5f, 11.6f}, {5.0f, 5.0f}},
        {"a prop nobody threw", false, false, {10.0f}, {}},
        {"a thrown prop just hit itself", true, true, {10.0f}, {}},
    };
    // Both props are made anew for each case, so the flag cleared or the state bit set for one
    // case cannot reach the next.
    for (const tCase& c : cases) {
        SCOPED_TRACE(c.mWhat);
        mCombat->mDamages.clear();
        cDynamicProp* thrown = Thrown(*brick);
        // The owner set by Thrown stays in place, so this case shows that an owner without the
        // flag is not enough.
        if (!c.mThrownByOwner) thrown->mTransform->mFlag2 &= ~cCombatManager::FLAG2_THROWN_BY_OWNER;
        if (c.mRecentlyHit) thrown->mStateBits |= cDynamicProp::STATE_RECENTLY_HIT;
        cDynamicProp* struck = mWorld.MakeProp("Crate", crate.get());
        // The handler receives the report's address as a plain word, so the report has to live
        // until the last contact of the case has been raised.
        tCollisionReport report;
        report.mNormal = COORD3(1.0f, 0.0f, 0.0f);
        for (float time : c.mTimes) {
            // The thrown prop is passed second and yet the crate is the one damaged, so the roles
            // come from the thrown flag and not from the argument order.
            At(time);
            // The contact names the pair in type order: the thrown prop may come second.
            mCombat->OnPropHitActor(reinterpret_cast<tAIWord>(struck), reinterpret_cast<tAIWord>(thrown),
                                    reinterpret_cast<tAIWord>(&report));
        }
        // A wrong count has to end the test here, since the loop below indexes the recorded list
        // by the expected one.
        ASSERT_EQ(mCombat->mDamages.size(), c.mDamages.size());
        for (size_t n = 0; n < c.mDamages.size(); ++n) {
            EXPECT_EQ(mCombat->mDamages[n].mProp, "Crate");
            EXPECT_FLOAT_EQ(mCombat->mDamages[n].mAmount, c.mDamages[n]);
        }
    }
}

// The recorded amounts are steps, not the weapon's strength: a blow without a weapon gives 1 and a
// strength of 80 gives 10, where the thrown brick's 60 gave 5. The turn follows the lever arm of
// the hit point about the crate's centre.
TEST_F(CollisionDamageTest, AMeleeBlowStepsItsDamageAndTurnsAUtilityObjectByWhereItStruck) {
    auto crate = MakeItem<cUtilityItem>("Crate");
    crate->mCanBeRotatedByAttacks = true;
    auto bat = MakeItem<cPlayerWeaponItem>("Bat");
    bat->mMaxDamageDealtPerAttack = 80.0f;
    cPlayerActor* player = mWorld.ActivePlayer(0);
    struct tCase {
        const char* mWhat;
        const cPlayerWeaponItem* mWeapon;
        float mHitX;  // the hit point's side of the crate, pushed along +z
        float mDamage;
        // The sign matches the vertical part of offset x push, which is z * pushX - x * pushZ. For
        // x = -0.5 and a push of 1 along z that is +0.5, and for x = 0.5 it is -0.5.
        float mSpinSign;
    } cases[] = {
        {"an unarmed blow on the left", nullptr, -0.5f, 1.0f, 1.0f},
        {"a bat on the right", bat.get(), 0.5f, 10.0f, -1.0f},
    };
    for (const tCase& c : cases) {
        SCOPED_TRACE(c.mWhat);
        mCombat->mDamages.clear();
        cDynamicProp* prop = mWorld.MakeProp("Crate", crate.get());
        ASSERT_NE(prop->GetExtension(), nullptr);
        cUtilityObject* utility = prop->GetExtension()->AsUtilityObject();
        ASSERT_NE(utility, nullptr);
        // With the crate at the origin, the x of the hit point is its sideways offset from the
        // centre.
        prop->SetPosition(COORD3(0.0f, 0.0f, 0.0f));
        cDynamicProp* weapon = c.mWeapon != nullptr ? mWorld.MakeProp("Bat", c.mWeapon) : nullptr;
        mCombat->OnMeleeHitProp(player, prop, weapon, nullptr, COORD3(c.mHitX, 0.5f, 0.0f), COORD3(0.0f, 0.0f, 1.0f));
        // Exactly one record: the struck prop takes the damage and the weapon that struck it takes
        // none.
        ASSERT_EQ(mCombat->mDamages.size(), 1u);
        EXPECT_FLOAT_EQ(mCombat->mDamages[0].mAmount, c.mDamage);
        // The product is positive only when the spin has the expected sign and is not zero. The
        // speed itself is left open, so tuning it does not break this test.
        EXPECT_GT(utility->GetSpinSpeed() * c.mSpinSign, 0.0f) << utility->GetSpinSpeed();
    }
    // A hit point that is not a number is dropped whole.
    mCombat->mDamages.clear();
    cDynamicProp* prop = mWorld.MakeProp("Crate", crate.get());
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // One bad coordinate is enough. The push is finite, so it is the hit point that causes the
    // blow to be dropped, and not even the unarmed 1 is dealt.
    mCombat->OnMeleeHitProp(player, prop, nullptr, nullptr, COORD3(nan, 0.0f, 0.0f), COORD3(0.0f, 0.0f, 1.0f));
    EXPECT_TRUE(mCombat->mDamages.empty());
}

// A contact that counts gives two records, first the vehicle's own damage and then the struck
// prop's. Both start from the speed rule: a base of 10 at 50 of 100 gives 5 to car and crate
// alike. The box and the van replace the struck side's amount, but not when the vehicle's damage
// comes out as 0.
TEST_F(CollisionDamageTest, AVehicleStrikingAPropDamagesBothByItsRulesAndStampsItsTime) {
    auto car = MakeItem<cVehicleItem>("Car");
    car->mSelfDamageMinSpeedRequired = 5.0f;
    car->mVehicleTopSpeed = 100.0f;
    // The box, the van and the crate are the same item type and differ in nothing but their names,
    // so the name is what selects the special amounts.
    auto box = MakeItem<cUtilityItem>("CardboardBox");
    auto van = MakeItem<cUtilityItem>("merc_van");
    auto crate = MakeItem<cUtilityItem>("Crate");
    struct tCase {
        const char* mWhat;
        const cUtilityItem* mStruck;
        float mBase;
        float mSpeed;
        bool mDriven;
        std::vector<float> mTimes;
        float mVehicleDamage;  // each time it counts
        float mStruckDamage;
        // Counts contacts, not records; a case with 0 must leave the list empty.
        size_t mCounted;
    } cases[] = {
        // Two contacts 1.0 s apart count once.
        {"a crate", crate.get(), 10.0f, 50.0f, true, {10.0f, 11.0f}, 5.0f, 5.0f, 1},
        {"a cardboard box takes 200", box.get(), 10.0f, 100.0f, true, {10.0f}, 10.0f, 200.0f, 1},
        {"a van takes b x 75 within 1..75", van.get(), 0.5f, 100.0f, true, {10.0f}, 0.5f, 37.5f, 1},
        {"a cardboard box from a vehicle without damage takes nothing", box.get(), 0.0f, 100.0f, true, {10.0f}, 0.0f,
         0.0f, 0},
        {"below the minimum speed", crate.get(), 10.0f, 4.0f, true, {10.0f}, 0.0f, 0.0f, 0},
        {"without a driver", crate.get(), 10.0f, 50.0f, false, {10.0f}, 0.0f, 0.0f, 0},
    };
    for (const tCase& c : cases) {
        SCOPED_TRACE(c.mWhat);
        mCombat->mDamages.clear();
        mCombat->mSpeed = c.mSpeed;
        // One car item serves all the cases, so its base damage is rewritten before the case's
        // contacts are raised.
        car->mSelfDamageMaxDmgForDynamicProps = c.mBase;
        cDynamicProp* carProp = mWorld.MakeProp("Car", car.get());
        ASSERT_NE(carProp->GetExtension(), nullptr);
        cVehicle* vehicle = carProp->GetExtension()->AsVehicle();
        ASSERT_NE(vehicle, nullptr);
        // The driver's seat is seat 0. Leaving it empty is the whole difference between the last
        // case and the first, and it takes the damage from 5 to 0.
        if (c.mDriven) { ASSERT_TRUE(vehicle->SetPassengerSeat(mWorld.ActivePlayer(0), 0)); }
        cDynamicProp* struck = mWorld.MakeProp(c.mStruck->GetName(), c.mStruck);
        for (float time : c.mTimes) {
            At(time);
            mCombat->OnVehicleHitProp(vehicle, struck, COORD3(0.0f, 0.0f, 0.0f));
        }
        // Records come in pairs, so pair n is at 2n for the car and at 2n + 1 for the struck prop.
        ASSERT_EQ(mCombat->mDamages.size(), 2 * c.mCounted);
        for (size_t n = 0; n < c.mCounted; ++n) {
            EXPECT_EQ(mCombat->mDamages[2 * n].mProp, "Car");
            EXPECT_FLOAT_EQ(mCombat->mDamages[2 * n].mAmount, c.mVehicleDamage);
            EXPECT_EQ(mCombat->mDamages[2 * n + 1].mProp, c.mStruck->GetName());
            EXPECT_FLOAT_EQ(mCombat->mDamages[2 * n + 1].mAmount, c.mStruckDamage);
        }
        // The same player drives in the next case too, so he has to leave this car before he is
        // seated in another.
        if (c.mDriven) vehicle->RemovePassenger(mWorld.ActivePlayer(0), true);
    }
}

// The vehicle-hits-actor event as the actor proxy raises it, with its contact report: above the
// threshold speed the actor takes a "vehicle" hit from the driver, turned from the vehicle to the
// actor; the vehicle takes its own damage once in the rate limit; an event without a report is none.
TEST_F(CollisionDamageTest, AVehicleStrikingAnActorHitsItAboveItsThresholdAndDamagesItselfOnceInTheLimit) {
    auto car = MakeItem<cVehicleItem>("Car");
    car->mSelfDamageMinSpeedRequired = 5.0f;
    car->mVehicleTopSpeed = 100.0f;
    // The base for the car's own damage when it strikes an actor: 4 x 50 / 100 = 2, 4 x 25 / 100 =
    // 1 and 4 x 10 / 100 = 0.4.
    car->mSelfDamageMaxDmgForZombies = 4.0f;
    // The actor is hit above this speed, not at it: 25.0 gives no hit, although the car still
    // damages itself.
    car->mDamageBOSSMinSpeed = 25.0f;
    // Flat, so the hit is 30 at a speed of 50 and is not scaled as the car's own damage is.
    car->mDamageBOSSFlat = 30.0f;
    struct tCase {
        const char* mWhat;
        float mSpeed;
        bool mReport;
        std::vector<float> mTimes;
        size_t mHits;
        size_t mSelfDamages;
        float mSelfDamage;
    } cases[] = {
        // Two contacts 1.0 s apart: both hit the actor, the vehicle is damaged once.
        {"a fast vehicle", 50.0f, true, {10.0f, 11.0f}, 2, 1, 2.0f},
        {"exactly at the threshold", 25.0f, true, {10.0f}, 0, 1, 1.0f},
        {"a slow vehicle only damages itself", 10.0f, true, {10.0f}, 0, 1, 0.4f},
        {"no contact report", 50.0f, false, {10.0f}, 0, 0, 0.0f},
    };
    for (const tCase& c : cases) {
        SCOPED_TRACE(c.mWhat);
        // The manager is started afresh because the clock goes back: the first case ends at 11.0 s
        // and the next one begins at 10.0 s again.
        mCombat->Init();
        mCombat->mDamages.clear();
        mCombat->mHits.clear();
        mCombat->mSpeed = c.mSpeed;
        cDynamicProp* carProp = mWorld.MakeProp("Car", car.get());
        cVehicle* vehicle = carProp->GetExtension() != nullptr ? carProp->GetExtension()->AsVehicle() : nullptr;
        ASSERT_NE(vehicle, nullptr);
        cGameActor* driver = mWorld.ActivePlayer(0);
        ASSERT_TRUE(vehicle->SetPassengerSeat(driver, 0));
        vehicle->mPosition = COORD3(0.0f, 0.0f, 0.0f);
        // The actor lives for one case, while mHits still holds its address afterwards. Clearing
        // the list at the top of the next case drops that address before anything reads it.
        cGameActor actor(&mWorld.Scene());
        actor.SetPosition(COORD3(-3.0f, 0.0f, 0.0f));
        tCollisionReport report;
        report.mPosition = COORD3(-1.0f, 0.5f, 0.0f);
        for (float time : c.mTimes) {
            At(time);
            mCombat->OnVehicleHitActor(vehicle, &actor, c.mReport ? reinterpret_cast<tAIWord>(&report) : 0);
        }
        ASSERT_EQ(mCombat->mHits.size(), c.mHits);
        for (const tHitInfo& hit : mCombat->mHits) {
            EXPECT_EQ(hit.mVictim, &actor);
            EXPECT_EQ(hit.mAttacker, driver);
            // The attacker is the driver, but the source is the car's prop, so a hit names both
            // who is to blame and what struck.
            EXPECT_EQ(hit.mSource, carProp);
            EXPECT_EQ(hit.mAttackType, cCombatManager::VEHICLE_ATTACK_TYPE);
            EXPECT_FLOAT_EQ(hit.mDamage, 30.0f);
            // The angle is atan2(x, z), measured from +z. From the car at x = 0 to the actor at x
            // = -3 the direction is (-1, 0), which gives -pi/2. Taken the other way round it would
            // be +pi/2.
            EXPECT_FLOAT_EQ(hit.mHitDirection, std::atan2(-1.0f, 0.0f));
            EXPECT_FLOAT_EQ(hit.mContactPoint.x, -1.0f);
        }
        ASSERT_EQ(mCombat->mDamages.size(), c.mSelfDamages);
        for (const auto& damage : mCombat->mDamages) {
            EXPECT_EQ(damage.mProp, "Car");
            EXPECT_FLOAT_EQ(damage.mAmount, c.mSelfDamage);
        }
        vehicle->RemovePassenger(driver, true);
    }
}

// The contact path: a vehicle shoving an actor's proxy, plainly or while the actor gets in or out,
// raises the vehicle-hits-actor event with the contact point, which the combat manager turns into the
// hit; the vehicle's own rider, whose proxy it carries, is never struck by it.
TEST_F(CollisionDamageTest, AVehicleShovingAnActorsProxyHitsTheActorButNeverItsOwnRider) {
    auto car = MakeItem<cVehicleItem>("Car");
    car->mDamageBOSSMinSpeed = 25.0f;
    car->mDamageBOSSFlat = 30.0f;
    // Twice the threshold of 25, so a push that is not counted here was turned down for whom it
    // struck and not for its speed.
    mCombat->mSpeed = 50.0f;
    cDynamicProp* carProp = mWorld.MakeProp("Car", car.get());
    cVehicle* vehicle = carProp->GetExtension() != nullptr ? carProp->GetExtension()->AsVehicle() : nullptr;
    ASSERT_NE(vehicle, nullptr);
    cGameActor* driver = mWorld.ActivePlayer(0);
    ASSERT_TRUE(vehicle->SetPassengerSeat(driver, 0));
    cGameActor actor(&mWorld.Scene());
    actor.SetPosition(COORD3(-3.0f, 0.0f, 0.0f));
    // The recording manager listens last, behind the scene's own.
    cAIInterface* tail = mWorld.Scene().GetAIManager()->GetListeners();
    ASSERT_NE(tail, nullptr);
    while (tail->mNext != nullptr) tail = tail->mNext;
    // Linking the manager into the scene's listener chain lets the proxy's event travel the real
    // way to it, where the other tests call the handler directly.
    tail->mNext = mCombat.get();
    tObjectInteractionInput contact;
    contact.mPosition = COORD3(-1.0f, 0.5f, 0.0f);
    contact.mNormal = COORD3(-1.0f, 0.0f, 0.0f);
    At(10.0f);
    GetActorProxyServices().OnVehiclePush(vehicle, &actor, contact);
    // 2.0 s later, longer than the 1.5 s rate limit, so the limit plays no part in the number of
    // hits.
    At(12.0f);
    GetActorProxyServices().OnVehiclePushSpecial(vehicle, &actor, contact);
    // The rider is pushed through both entries, since the check has to hold for the plain push and
    // the special one alike.
    GetActorProxyServices().OnVehiclePush(vehicle, driver, contact);
    GetActorProxyServices().OnVehiclePushSpecial(vehicle, driver, contact);
    // Unlinked before the first ASSERT below. That one can return from the test, and the chain
    // would then still point at a manager the fixture is about to destroy.
    tail->mNext = nullptr;
    // One hit from each entry for the actor outside. If the rider were struck as well, there would
    // be four.
    ASSERT_EQ(mCombat->mHits.size(), 2u);
    for (const tHitInfo& hit : mCombat->mHits) {
        EXPECT_EQ(hit.mVictim, &actor);
        EXPECT_EQ(hit.mAttacker, driver);
        EXPECT_EQ(hit.mAttackType, cCombatManager::VEHICLE_ATTACK_TYPE);
        EXPECT_FLOAT_EQ(hit.mContactPoint.x, -1.0f);
        // The height of 0.5 belongs to the contact alone; the actor was placed at 0, so the point
        // cannot have been taken from its position.
        EXPECT_FLOAT_EQ(hit.mContactPoint.y, 0.5f);
    }
    vehicle->RemovePassenger(driver, true);
}

TEST_F(CollisionDamageTest, ABulletHitDamagesTheStruckPropByTheGunsDataAndARecordItCannotResolveDoesNothing) {
    auto crate = MakeItem<cUtilityItem>("Crate");
    auto rifle = MakeItem<cPlayerWeaponItem>("Rifle");
    rifle->mMaxDamageDealtPerAttack = 60.0f;
    // Its damage is left as constructed, which makes the shot fall back to 25, a step of 3.
    auto pistol = MakeItem<cPlayerWeaponItem>("Pistol");
    cDynamicProp* struck = mWorld.MakeProp("Crate", crate.get());
    cDynamicProp* strong = mWorld.MakeProp("Rifle", rifle.get());
    cDynamicProp* plain = mWorld.MakeProp("Pistol", pistol.get());
    // The guns stand 5 units from the hit point, so gun and hit never coincide and the line
    // between them has a length.
    strong->SetPosition(COORD3(0.0f, 0.0f, -5.0f));
    plain->SetPosition(COORD3(0.0f, 0.0f, -5.0f));
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct tCase {
        const char* mWhat;
        int32_t mStruck, mGun;
        COORD3 mPoint;
        std::vector<float> mDamages;
    } cases[] = {
        {"a gun whose shot deals 60", struck->GetInstanceId(), strong->GetInstanceId(), COORD3(0, 0, 0), {5.0f}},
        {"a gun without damage of its own: 25", struck->GetInstanceId(), plain->GetInstanceId(), COORD3(0, 0, 0),
         {3.0f}},
        {"a struck prop no machine knows", 0x7FFF, strong->GetInstanceId(), COORD3(0, 0, 0), {}},
        {"no gun", struck->GetInstanceId(), -1, COORD3(0, 0, 0), {}},
        {"a point that is no number", struck->GetInstanceId(), strong->GetInstanceId(), COORD3(nan, 0, 0), {}},
    };
    // The clock stands still and the first two cases strike the same crate, yet both count:
    // bullets are not held to the rate limit that prop contacts have.
    for (const tCase& c : cases) {
        SCOPED_TRACE(c.mWhat);
        mCombat->mDamages.clear();
        tBulletHitRecord record;
        record.Init();
        record.mHitPropId = c.mStruck;
        record.mShooterPropId = c.mGun;
        record.mPosition = c.mPoint;
        // The record names both props by instance id, which the manager has to resolve. The
        // shooter word is 0 throughout, so the shot counts without a known shooter.
        mCombat->OnBulletHitProp(0, reinterpret_cast<tAIWord>(&record));
        ASSERT_EQ(mCombat->mDamages.size(), c.mDamages.size());
        for (size_t n = 0; n < c.mDamages.size(); ++n) EXPECT_FLOAT_EQ(mCombat->mDamages[n].mAmount, c.mDamages[n]);
    }
}

// A boss or survivor that runs into an active RC helicopter or heli blade is struck by it at the
// midpoint, once in 3.0 s, and the helicopter takes 5.0; nothing else that bumps or is bumped counts.
TEST_F(CollisionDamageTest, ABossBumpingAnActiveHelicopterIsStruckOnceInThreeSeconds) {
    auto heli = MakeItem<cPlayerWeaponItem>("RCHelicopter");
    // Same item type as the helicopter, so the active bat shows that being an active weapon is not
    // enough.
    auto bat = MakeItem<cPlayerWeaponItem>("BaseballBat");
    struct tCase {
        const char* mWhat;
        const cPlayerWeaponItem* mItem;
        bool mActive;
        bool mBoss;
        std::vector<float> mTimes;
        size_t mStruck;
    } cases[] = {
        // A bump 2.0 s after the one that counted is passed by; one 3.5 s after counts again.
        {"an active helicopter", heli.get(), true, true, {10.0f, 12.0f, 13.5f}, 2},
        {"a helicopter that is not flying", heli.get(), false, true, {10.0f}, 0},
        {"an active bat", bat.get(), true, true, {10.0f}, 0},
        {"a player bumping an active helicopter", heli.get(), true, false, {10.0f}, 0},
    };
    for (const tCase& c : cases) {
        SCOPED_TRACE(c.mWhat);
        // Needed because each case starts at 10.0 s again, while the first one leaves off at 13.5
        // s with a bump that counted.
        mCombat->Init();
        mCombat->mDamages.clear();
        mCombat->mHits.clear();
        cDynamicProp* object = mWorld.MakeProp(c.mItem->GetName(), c.mItem);
        ASSERT_NE(object->GetExtension(), nullptr);
        cPlayerWeapon* weapon = object->GetExtension()->AsPlayerWeapon();
        ASSERT_NE(weapon, nullptr);
        // The flag sits on this prop's weapon and not on the item, so one helicopter item can
        // serve both the flying and the idle case.
        if (c.mActive) weapon->mWeaponFlags |= cPlayerWeapon::WEAPON_ACTIVE;
        // With the actor at the origin, the midpoint is (1, 0.5, 0), which is where the contact
        // point is expected.
        object->SetPosition(COORD3(2.0f, 1.0f, 0.0f));
        cGameActor actor(&mWorld.Scene());
        actor.SetPosition(COORD3(0.0f, 0.0f, 0.0f));
        // These two fields are all that separates the boss from the player case; the actor is
        // otherwise built the same.
        if (c.mBoss) {
            actor.mRole = ROLE_NPC;
            actor.mControlState = 2;
        }
        // The bump at 12.0 does not restart the wait: 13.5 is 1.5 s after it but 3.5 s after 10.0,
        // and it counts.
        for (float time : c.mTimes) {
            At(time);
            mCombat->OnNotify10(reinterpret_cast<tAIWord>(&actor), reinterpret_cast<tAIWord>(object), 0);
        }
        ASSERT_EQ(mCombat->mHits.size(), c.mStruck);
        // Each strike has two sides, one hit on the actor and one damage to the helicopter, so
        // both lists grow together.
        ASSERT_EQ(mCombat->mDamages.size(), c.mStruck);
        for (size_t n = 0; n < c.mStruck; ++n) {
            EXPECT_EQ(mCombat->mHits[n].mAttackType, cCombatManager::THROWN_PROP_ATTACK_TYPE);
            EXPECT_FLOAT_EQ(mCombat->mHits[n].mContactPoint.x, 1.0f);
            EXPECT_FLOAT_EQ(mCombat->mHits[n].mContactPoint.y, 0.5f);
            EXPECT_FLOAT_EQ(mCombat->mDamages[n].mAmount, cCombatManager::BUMP_DAMAGE);
        }
    }
}

// A bullet that strikes a prop in an actor's hands shoots it out of them, the shooter its last
// thrower, and deals it nothing; the same prop lying loose takes the shot's damage, and what hangs
// on it is knocked off the same way.
TEST_F(CollisionDamageTest, ABulletShootsAHeldPropOutOfTheHoldersHands) {
    auto brick = MakeItem<cPlayerWeaponItem>("Brick");
    auto rifle = MakeItem<cPlayerWeaponItem>("Rifle");
    rifle->mMaxDamageDealtPerAttack = 60.0f;
    cPlayerActor* shooter = mWorld.ActivePlayer(0);
    cPlayerActor* holder = mWorld.ActivePlayer(1);
    cDynamicProp* gun = mWorld.MakeProp("Rifle", rifle.get());
    gun->SetPosition(COORD3(0.0f, 0.0f, -5.0f));
    // The same shot at the same kind of prop is fired twice; whether an actor is its parent
    // decides which prop is knocked away and whether damage is dealt.
    for (bool held : {true, false}) {
        SCOPED_TRACE(held ? "held" : "loose");
        mCombat->mDamages.clear();
        mCombat->mKnockedOut.clear();
        cDynamicProp* prop = mWorld.MakeProp("Brick", brick.get());
        ASSERT_NE(prop->GetExtension(), nullptr);
        cDynamicProp* hanging = mWorld.MakeProp("Brick", brick.get());
        prop->GetExtension()->AttachProp(0, hanging);
        // The holder is written straight into the parent link, so the test depends on no pick-up
        // code.
        if (held) prop->GetExtension()->mParentLink.mParent.SetActor(holder);
        tBulletHitRecord record;
        record.Init();
        record.mHitPropId = prop->GetInstanceId();
        record.mShooterPropId = gun->GetInstanceId();
        record.mPosition = COORD3(0.0f, 0.0f, 0.0f);
        mCombat->OnBulletHitProp(reinterpret_cast<tAIWord>(shooter), reinterpret_cast<tAIWord>(&record));
        // One knock-out in either case: a held prop leaves the hands without losing what hangs on
        // it, and a loose prop is not itself knocked out.
        ASSERT_EQ(mCombat->mKnockedOut.size(), 1u);
        EXPECT_EQ(mCombat->mKnockedOut[0], held ? prop : hanging);
        EXPECT_EQ(mCombat->mDamages.size(), held ? 0u : 1u);
        if (!held) { EXPECT_EQ(hanging->GetOwnerActor(), shooter); }
        if (held) {
            EXPECT_EQ(prop->GetParentAsActor(), nullptr);
            // The owner becomes the shooter, not the former holder, so whatever the prop strikes
            // next is put down to the one who shot it.
            EXPECT_EQ(prop->GetOwnerActor(), shooter);
        }
    }
}

}  // namespace
