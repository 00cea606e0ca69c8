// Fuzz target of the combat readers of what a save or a peer sends: the first byte picks the reader,
// the rest is its input, over a game scene with a small pool of zombies and a few props. Reader 0 is
// the bullet damage collector's stream record: a count the collector cannot hold (outside 0..16) is
// refused with nothing changed, and an accepted record holds at most a prop the environment has, which
// it then takes out of play; the pool's zombies and the frame's collected hits are left as they were.
// Readers 1 to 3 take the rest as the bytes of one received event, rebuilt by the event reader and
// handed to the combat manager as its handlers take them: the limb explosion (the pool's first zombie
// when the event names none), the bullet that struck a prop, and the zombie damage event for the
// pool's zombie its packed index names (by an actor, and by a zombie when the attacker is one).
// Reader 4 is a peer's "GunShotFired" for the fixture's gun, through its handler and then the gun's
// update: the gun keeps a count within its clip and a record of numbers, and no bullet flies with a
// value that is not one. Reader 5 is a peer's "LaunchProjectile" for the fixture's launcher, through
// its handler: the launcher's count never goes below nothing. Reader 6 is a save's or a peer's linked
// props of the fixture's gun (a player weapon): a link names nothing or another prop of the fixture.
// Readers 7 and 8 are a peer's "LaunchProjectile" and "GunShotFired" naming the fixture's weaponised
// vehicle: its queue's count never goes below nothing, and its shot flies no bullet with a value that is
// not a number. Whatever the bytes, no zombie loses a limb outside its eight, and every health and
// durability stays a number.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "fuzz/fuzzsupport.h"
#include "source/common/ai/aimanager.h"
#include "source/common/ai/aistreams.h"
#include "source/common/ai/broadcastmanager.h"
#include "source/common/ai/combatmanager/combatmanager.h"
#include "source/common/ai/environmentmanager/bullet.h"
#include "source/common/ai/environmentmanager/dynamicprop.h"
#include "source/common/ai/environmentmanager/environmentmanager.h"
#include "source/common/ai/environmentmanager/gameobjectfactory.h"
#include "source/common/ai/environmentmanager/launchers.h"
#include "source/common/ai/environmentmanager/tests/testitems.h"
#include "source/common/ai/environmentmanager/weaponizedvehicle.h"
#include "source/common/ai/tests/lonezombie.h"
#include "source/common/ai/weaponmanager/zombiedamagecollector.h"
#include "source/common/assets/assetfactoryobjects/item/vehicleitems.h"
#include "source/common/assets/assetfactoryobjects/item/weapon/weaponitems.h"
#include "source/common/core/broadcastevents.h"
#include "source/common/core/scene.h"
#include "source/common/core/tests/gametestworld.h"

namespace {

using fuzzsupport::Check;

constexpr int32_t READER_COLLECTOR = 0;
constexpr int32_t READER_LIMBS = 1;
constexpr int32_t READER_BULLET = 2;
constexpr int32_t READER_DAMAGE = 3;
constexpr int32_t READER_SHOT = 4;
constexpr int32_t READER_LAUNCH = 5;
constexpr int32_t READER_WEAPON_LINKS = 6;
constexpr int32_t READER_VEHICLE_LAUNCH = 7;
constexpr int32_t READER_VEHICLE_SHOT = 8;
constexpr int32_t NUM_READERS = 9;
constexpr int32_t ATTACKER_IS_ZOMBIE = 3;
constexpr int32_t NUM_ZOMBIES = 4;
constexpr int32_t NUM_PROPS = 3;
// The seeds name the first of them; the gun and the launcher follow the props.
constexpr int32_t FIRST_PROP_ID = 4242;
constexpr int32_t GUN_ID = FIRST_PROP_ID + NUM_PROPS;
constexpr int32_t LAUNCHER_ID = GUN_ID + 1;
constexpr int32_t VEHICLE_ID = LAUNCHER_ID + 1;
constexpr int32_t GUN_PELLETS = 3;
constexpr int32_t GUN_BULLETS_PER_CLIP = 4;
// The count the collector holds before each read: a refused record must leave it.
constexpr int32_t COUNT_BEFORE = 5;
constexpr float ZOMBIE_HEALTH = 100.0f;

struct tWorld {
    std::unique_ptr<gametest::cGameWorld> mGame;
    std::vector<std::unique_ptr<testsupport::cLoneZombie>> mZombies;
    cDynamicProp* mProps[NUM_PROPS] = {};
    // The props made for the gun, the launcher and the vehicle, whatever game object each got.
    std::vector<cDynamicProp*> mWeaponProps;
    std::unique_ptr<cFirearmItem> mGunItem;
    std::unique_ptr<cProjectileLauncherItem> mLauncherItem;
    cGun* mGun = nullptr;
    cProjectileLauncher* mLauncher = nullptr;
    std::unique_ptr<cWeaponizedVehicleItem> mVehicleItem;
    cWeaponizedVehicle* mVehicle = nullptr;
};

// The prop of the item with the instance id, kept among the world's props, and its game object.
cDynamicPropExtension* MakeWeapon(tWorld& world, const char* name, const cBaseItem* item, int32_t id) {
    cDynamicProp* prop = world.mGame->MakeProp(name, item);
    if (prop == nullptr || prop->mTransform == nullptr) return nullptr;
    prop->mTransform->mInstanceId = id;
    world.mWeaponProps.push_back(prop);
    return prop->GetExtension();
}

tWorld& World() {
    static tWorld* world = [] {
        fuzzsupport::QuietStart();
        if (cGameObjectFactory::Instance() == nullptr) cGameObjectFactory::CreateInstance();
        static tWorld made;
        made.mGame = std::make_unique<gametest::cGameWorld>();
        cScene& scene = made.mGame->Scene();
        for (int32_t i = 0; i < NUM_ZOMBIES; ++i)
            made.mZombies.push_back(std::make_unique<testsupport::cLoneZombie>(&scene, i));
        for (int32_t i = 0; i < NUM_PROPS; ++i) {
            made.mProps[i] = made.mGame->MakeProp("FuzzProp");
            if (made.mProps[i] != nullptr && made.mProps[i]->mTransform != nullptr)
                made.mProps[i]->mTransform->mInstanceId = FIRST_PROP_ID + i;
        }
        made.mGunItem = testsupport::MakeItem<cFirearmItem>("FuzzGun");
        made.mGunItem->mNumPelletsPerShot = GUN_PELLETS;
        made.mGunItem->mMaxBulletsPerClip = GUN_BULLETS_PER_CLIP;
        made.mGunItem->mRequiresReload = true;
        made.mGunItem->mIsGunship = true;
        made.mGunItem->mBaseBulletDamage = 10.0f;
        if (cDynamicPropExtension* gun = MakeWeapon(made, "FuzzGun", made.mGunItem.get(), GUN_ID))
            made.mGun = gun->AsGun();
        made.mLauncherItem = testsupport::MakeItem<cProjectileLauncherItem>("FuzzLauncher");
        made.mLauncherItem->mNumberOfThrowables = 3;
        if (cDynamicPropExtension* launcher =
                MakeWeapon(made, "FuzzLauncher", made.mLauncherItem.get(), LAUNCHER_ID))
            made.mLauncher = launcher->AsProjectileLauncher();
        // A vehicle whose mount mimics the fixture's gun and throws the fixture's props.
        made.mVehicleItem = testsupport::MakeItem<cWeaponizedVehicleItem>("FuzzGunCar");
        made.mVehicleItem->mNumberOfSeats = 1;
        made.mVehicleItem->mFireWeaponToMimic.Set("FuzzGun");
        made.mVehicleItem->mLauncherPropToThrow.Set("FuzzProp");
        made.mVehicleItem->mLauncherNumberOfThrowables = 3;
        if (cDynamicPropExtension* vehicle =
                MakeWeapon(made, "FuzzGunCar", made.mVehicleItem.get(), VEHICLE_ID))
            made.mVehicle = vehicle->AsWeaponizedVehicle();
        return &made;
    }();
    return *world;
}

bool IsFixtureProp(const tWorld& world, const cDynamicProp* prop) {
    // A weapon's prop counts even when its game object is not the kind the fixture asked for: a
    // peer may name any prop of the scene, and the vehicle's may be a plain vehicle.
    for (const cDynamicProp* candidate : world.mProps)
        if (candidate == prop) return true;
    for (const cDynamicProp* candidate : world.mWeaponProps)
        if (candidate == prop) return true;
    return false;
}

void ReadCollector(tWorld& world, uint8_t* data, uint32_t size) {
    cEnvironmentManager& environment = *world.mGame->Scene().GetAIManager()->GetEnvironmentManager();
    for (cDynamicProp* prop : world.mProps)
        if (prop != nullptr && prop->mTransform != nullptr) prop->mTransform->mFlag = 0;
    cZombieDamageCollector collector;
    collector.mScene = &world.mGame->Scene();
    // A frame's hits on two of the pool's zombies, already collected when the record comes in.
    for (int32_t i = 0; i < 2; ++i)
        collector.AddHit(world.mZombies[i].get(), nullptr, nullptr, nullptr, COORD3(), 1.0f);
    const cZombieDamageCollector::tEntry first = collector.mEntries[0];
    collector.mCount = COUNT_BEFORE;
    collector.mProp = tPropHandle::Of(world.mProps[0]);
    cAIMemoryStream stream(data, size, true);
    uint32_t cursor = 0;
    const bool accepted = collector.Serialise(stream, cursor, &environment);
    Check(cursor <= size);
    if (!accepted) {
        Check(collector.mCount == COUNT_BEFORE);
        Check(collector.mProp.Get() == world.mProps[0]);
    } else {
        Check(collector.mCount >= 0 && collector.mCount <= cZombieDamageCollector::MAX_ENTRIES);
        const cDynamicProp* held = collector.mProp.Get();
        Check(held == nullptr || IsFixtureProp(world, held));
        if (collector.mCount > 0 && held != nullptr) {
            const uint32_t stashed = cZombieDamageCollector::STASHED_FLAGS | cZombieDamageCollector::STASHED_LET_GO;
            Check((held->mTransform->mFlag & stashed) == stashed);
        }
    }
    // The record carries no entries: what the frame collected stays.
    Check(collector.mEntries[0].mZombie == first.mZombie && collector.mEntries[0].mDamage == first.mDamage);
    for (const auto& zombie : world.mZombies) Check(zombie->mHealth == ZOMBIE_HEALTH);
}

// The event of the type rebuilt from the bytes as a peer's unit carries it; null when the reader
// refuses them.
template <class tEvent>
tEvent* RebuildEvent(tWorld& world, const uint8_t* data, uint32_t size, void* storage, size_t capacity) {
    if (size > tBroadcastMessage::LENGTH_MASK) return nullptr;
    tBroadcastMessage envelope;
    envelope.Init(tEvent::TYPE, BROADCAST_NORMAL, 1, 0.0f, 0.0f, 0.0f, true);
    envelope.SetLength(static_cast<int32_t>(size));
    cBroadcastEvent* event =
        RebuildBroadcastEvent(&world.mGame->Scene(), envelope, data, static_cast<int32_t>(size), storage, capacity);
    return static_cast<tEvent*>(event);
}

void CheckPool(const tWorld& world) {
    for (const auto& zombie : world.mZombies) {
        Check(std::isfinite(zombie->mHealth));
        Check(zombie->mRemovedLimbs == (zombie->mRemovedLimbs & cCombatManager::LIMB_EVENT_MASK));
    }
    for (const cDynamicProp* prop : world.mProps)
        if (prop != nullptr) Check(std::isfinite(prop->mDurability));
}

void ReadLimbs(tWorld& world, cCombatManager& combat, const uint8_t* data, uint32_t size) {
    alignas(BROADCAST_EVENT_ALIGNMENT) uint8_t storage[BROADCAST_EVENT_BUFFER_SIZE] = {};
    auto* event = RebuildEvent<cZombieExplodeLimbsBroadcastEvent>(world, data, size, storage, sizeof(storage));
    if (event == nullptr) return;
    cZombieInfo* zombie = event->mZombie != nullptr ? event->mZombie : world.mZombies[0].get();
    combat.OnZombieLimbsExploded(event->mActor, zombie, event->mProp, *event);
    DestroyBroadcastEventInPlace(event);
}

void ReadBullet(tWorld& world, cCombatManager& combat, const uint8_t* data, uint32_t size) {
    alignas(BROADCAST_EVENT_ALIGNMENT) uint8_t storage[BROADCAST_EVENT_BUFFER_SIZE] = {};
    auto* event = RebuildEvent<cBulletHitDynamicPropBroadcastEvent>(world, data, size, storage, sizeof(storage));
    if (event == nullptr) return;
    // The record the bullet handler makes of the event, with the fixture's first prop struck when the
    // event names none.
    tBulletHitRecord record;
    record.Init();
    record.mPosition = event->mHitPosition;
    record.mNormal = event->mHitNormal;
    record.mZoneId = event->mZoneId;
    record.mMaterial = event->mMaterial;
    record.mShooterPropId = event->mWeapon != nullptr ? event->mWeapon->GetInstanceId() : FIRST_PROP_ID + 1;
    record.mHitPropId = event->mProp != nullptr ? event->mProp->GetInstanceId() : FIRST_PROP_ID;
    combat.OnBulletHitProp(reinterpret_cast<tAIWord>(event->mActor), reinterpret_cast<tAIWord>(&record));
    DestroyBroadcastEventInPlace(event);
}

void ReadDamage(tWorld& world, cCombatManager& combat, const uint8_t* data, uint32_t size) {
    alignas(BROADCAST_EVENT_ALIGNMENT) uint8_t storage[BROADCAST_EVENT_BUFFER_SIZE] = {};
    auto* event = RebuildEvent<cZombieTakingDamageBroadcastEvent>(world, data, size, storage, sizeof(storage));
    if (event == nullptr) return;
    const cZombieTakingDamageBroadcastEvent::tPacked packed = event->Unpack();
    const auto pick = [&world](int32_t index) {
        const int32_t count = static_cast<int32_t>(world.mZombies.size());
        return world.mZombies[static_cast<size_t>(((index % count) + count) % count)].get();
    };
    cZombieInfo* zombie = pick(packed.mZombieIndex);
    combat.OnZombieDamagedByActor(world.mGame->ActivePlayer(0), zombie, nullptr, *event);
    if (packed.mAttackerKind == ATTACKER_IS_ZOMBIE)
        combat.OnZombieDamagedByZombie(pick(packed.mAttackerIndex), zombie, *event);
    DestroyBroadcastEventInPlace(event);
}

bool IsFinite(const COORD3& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

// A peer's event of the type, rebuilt from the bytes, through the handler the game registered; an
// event naming no prop names the fixture's weapon.
template <class tEvent>
void Deliver(tWorld& world, const uint8_t* data, uint32_t size, cDynamicProp* weapon) {
    alignas(BROADCAST_EVENT_ALIGNMENT) uint8_t storage[BROADCAST_EVENT_BUFFER_SIZE] = {};
    auto* event = RebuildEvent<tEvent>(world, data, size, storage, sizeof(storage));
    if (event == nullptr) return;
    if (event->mProp == nullptr) event->mProp = weapon;
    tBroadcastMessage envelope;
    envelope.Init(tEvent::TYPE, BROADCAST_NORMAL, 1, 0.0f, 0.0f, 0.0f, true);
    cBroadcastManager::tHandler handler = world.mGame->Broadcasts().GetHandler(tEvent::TYPE);
    if (handler) handler(&world.mGame->Scene(), envelope, event);
    DestroyBroadcastEventInPlace(event);
}

void ReadShot(tWorld& world, const uint8_t* data, uint32_t size) {
    cGun* gun = world.mGun;
    if (gun == nullptr) return;
    cEnvironmentManager& environment = *world.mGame->Scene().GetAIManager()->GetEnvironmentManager();
    environment.ResetBullets();
    gun->CompleteReload();
    Deliver<cGunShotFiredBroadcastEvent>(world, data, size, gun->GetOwner());
    gun->Update(1.0f / 30.0f);
    Check(!gun->IsFireRequested());
    Check(gun->GetShotCount() >= 0 && gun->GetShotCount() <= GUN_PELLETS * GUN_BULLETS_PER_CLIP);
    Check(IsFinite(gun->mShotRay.mStart) && IsFinite(gun->mShotRay.mEnd) && IsFinite(gun->mShotRay.mDirection));
    for (int32_t i = 0; i < cEnvironmentManager::NUM_BULLETS; ++i)
        if (const cBullet* bullet = environment.GetBullet(i); bullet != nullptr && bullet->IsLive())
            Check(std::isfinite(bullet->GetFlightTime()));
    environment.ResetBullets();
}

void ReadLaunch(tWorld& world, const uint8_t* data, uint32_t size) {
    cProjectileLauncher* launcher = world.mLauncher;
    if (launcher == nullptr) return;
    launcher->SetAmmunition(1);
    Deliver<cLaunchProjectileBroadcastEvent>(world, data, size, launcher->GetOwner());
    Check(launcher->GetAmmunition() >= 0);
}

void ReadVehicleLaunch(tWorld& world, const uint8_t* data, uint32_t size) {
    cWeaponizedVehicle* vehicle = world.mVehicle;
    if (vehicle == nullptr) return;
    vehicle->mProjectileQueue.SetRemaining(1);
    Deliver<cLaunchProjectileBroadcastEvent>(world, data, size, vehicle->GetOwner());
    Check(vehicle->mProjectileQueue.GetRemaining() >= 0);
}

void ReadVehicleShot(tWorld& world, const uint8_t* data, uint32_t size) {
    cWeaponizedVehicle* vehicle = world.mVehicle;
    if (vehicle == nullptr) return;
    cEnvironmentManager& environment = *world.mGame->Scene().GetAIManager()->GetEnvironmentManager();
    environment.ResetBullets();
    Deliver<cGunShotFiredBroadcastEvent>(world, data, size, vehicle->GetOwner());
    for (int32_t i = 0; i < cEnvironmentManager::NUM_BULLETS; ++i)
        if (const cBullet* bullet = environment.GetBullet(i); bullet != nullptr && bullet->IsLive())
            Check(std::isfinite(bullet->GetFlightTime()) && IsFinite(bullet->GetPosition()));
    environment.ResetBullets();
}

void ReadWeaponLinks(tWorld& world, uint8_t* data, uint32_t size) {
    cGun* gun = world.mGun;
    if (gun == nullptr) return;
    cAIMemoryStream stream(data, size, true);
    uint32_t cursor = 0;
    gun->SerializeChildren(stream, cursor, 0);
    Check(cursor <= size);
    for (const cDynamicProp* linked : {gun->GetLinkedPropA(), gun->GetLinkedPropB(), gun->GetHeldProp()})
        Check(linked == nullptr || (linked != gun->GetOwner() && IsFixtureProp(world, linked)));
    gun->SetLinkedPropA(nullptr);
    gun->SetLinkedPropB(nullptr);
    gun->SetHeldProp(nullptr);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1) return 0;
    tWorld& world = World();
    for (const auto& zombie : world.mZombies) zombie->mHealth = ZOMBIE_HEALTH;
    std::vector<uint8_t> input(data + 1, data + size);
    const uint32_t length = static_cast<uint32_t>(input.size());
    const int32_t reader = data[0] % NUM_READERS;
    if (reader == READER_COLLECTOR) {
        ReadCollector(world, input.data(), length);
        return 0;
    }
    if (reader == READER_WEAPON_LINKS) {
        ReadWeaponLinks(world, input.data(), length);
        return 0;
    }
    if (reader == READER_SHOT || reader == READER_LAUNCH || reader == READER_VEHICLE_LAUNCH ||
        reader == READER_VEHICLE_SHOT) {
        if (reader == READER_SHOT)
            ReadShot(world, input.data(), length);
        else if (reader == READER_LAUNCH)
            ReadLaunch(world, input.data(), length);
        else if (reader == READER_VEHICLE_LAUNCH)
            ReadVehicleLaunch(world, input.data(), length);
        else
            ReadVehicleShot(world, input.data(), length);
        CheckPool(world);
        return 0;
    }
    cCombatManager* combat = world.mGame->Scene().GetAIManager()->GetCombatManager();
    if (combat == nullptr) return 0;
    for (size_t i = 0; i < world.mZombies.size(); ++i) {
        world.mZombies[i]->Renew(&world.mGame->Scene(), static_cast<int32_t>(i));
        world.mZombies[i]->mHealth = ZOMBIE_HEALTH;
    }
    switch (reader) {
        case READER_LIMBS: ReadLimbs(world, *combat, input.data(), length); break;
        case READER_BULLET: ReadBullet(world, *combat, input.data(), length); break;
        case READER_DAMAGE: ReadDamage(world, *combat, input.data(), length); break;
        default: break;
    }
    CheckPool(world);
    return 0;
}
