/*
 * Turns a vehicle into a gun platform or a prop launcher. The weapon comes from the item
 * definition. TryFire checks the rider's input, the ammunition and the firing rate, and then Fire
 * sends either one launch event or a shot event for each chosen fire point. Launch and
 * ProcessShotEvent do the physical half, taking the prop from the queue or starting a bullet.
 * Input, random numbers, events, impulses and effects pass through a replaceable services object,
 * while the audio bank and the rider's feedback are kept up in Update.
 */
#include "source/common/ai/environmentmanager/weaponizedvehicle.h"

#include <algorithm>
#include <cstring>

#include "library/systemlib/common/debug.h"
#include "library/systemlib/common/hash.h"
#include "source/common/ai/aimanager.h"
#include "source/common/ai/environmentmanager/dynamicpropeffects.h"
#include "source/common/ai/environmentmanager/environmentmanager.h"
#include "source/common/ai/environmentmanager/itemclassqueries.h"
#include "source/common/ai/environmentmanager/savestream.h"
#include "source/common/assets/assetfactoryobjects/item/vehicleitems.h"
#include "source/common/assets/gameactors/gameactor.h"
#include "source/common/audio/audiomanager.h"
#include "source/common/ai/broadcastmanager.h"
#include "source/common/ai/effectspawner/effectspawner.h"
#include "source/common/ai/environmentmanager/bullet.h"
#include "source/common/ai/environmentmanager/propinstanceids.h"
#include "source/common/ai/interface/playerinterface.h"
#include "library/physicslib/common/physicsobject.h"
#include "source/common/ai/weaponmanager/shotray.h"
#include "source/common/assets/assetfactoryobjects/item/weapon/weaponitems.h"
#include "source/common/core/broadcastevents.h"
#include "source/common/core/config.h"
#include "source/common/core/scene.h"
#include "source/common/core/vehicleinputtable.h"

namespace {

constexpr const char* VEHICLE_WEAPON_SOURCE = "ai/weaponmanager/vehicle/weaponizedvehicle";

// gServices is never null: the setter puts this default back when it is given null, so callers use
// the pointer unchecked.
cWeaponizedVehicleServices gDefaultServices;
cWeaponizedVehicleServices* gServices = &gDefaultServices;

// Null when a link from the vehicle to its scene's manager is missing; the senders below then drop
// the event silently.
cBroadcastManager* BroadcastsOf(const cWeaponizedVehicle& vehicle) {
    const cDynamicProp* prop = vehicle.GetOwner();
    cScene* scene = prop != nullptr ? prop->mScene : nullptr;
    cAIManager* ai = scene != nullptr ? scene->GetAIManager() : nullptr;
    return ai != nullptr ? ai->GetBroadcastManager() : nullptr;
}

float SceneSeconds(const cDynamicProp* prop) {
    return prop != nullptr && prop->mScene != nullptr ? prop->mScene->GetElapsedSeconds() : 0.0f;
}

// The vehicle's n-th locator of a type in the world; the first of the type, then the prop's own place,
// for a model with fewer.
MATRIX44 FirePointMatrix(cDynamicProp& prop, int32_t type, int32_t n) {
    // Locators are counted within their type, not by model index: with types A, B, A, asking for n
    // = 1 of A finds index 2. A null locator is skipped without being counted.
    const cModel* model = prop.mModelInstance != nullptr ? prop.mModelInstance->GetModel() : nullptr;
    int32_t found = -1, seen = 0;
    for (int32_t i = 0; model != nullptr && i < model->GetNumLocators() && found < 0; ++i) {
        const tModelLocator* locator = model->GetLocator(i);
        if (locator == nullptr || locator->mType != type) continue;
        if (seen++ == n) found = i;
    }
    // With two locators of the type and n = 2 the loop finds nothing, so the shot leaves from the
    // type's first locator. Only a model without the type, or a prop without a model, uses the
    // prop's own matrix.
    if (found < 0 && model != nullptr) found = model->FindLocatorIndex(type, cProp::ANY_NAME);
    if (found < 0) return prop.GetWorldMatrix();
    return prop.GetLocatorMatrix(found, nullptr, false);
}

// The effect of the vehicle item's prop effect under the key: the default when the item names none,
// none (0) when it names 0.
int32_t FireEffectOf(const cDynamicProp& prop, int32_t key, int32_t fallback) {
    // The first entry with the key wins, even when its effect is 0. That 0 must stay distinct from
    // the fallback, because SpawnFireEffects reads it as an effect switched off.
    const cPhysicsItem* item = prop.mItemDef != nullptr ? prop.mItemDef->As<cPhysicsItem>() : nullptr;
    if (item == nullptr) return fallback;
    for (const cPhysicsItem::tPropEffect& entry : item->mPropEffects)
        if (entry.mOnCondition == key) return entry.mPyroEffect;
    return fallback;
}

}  // namespace

// Only the pointer is kept, so the caller's object must live until another one, or null, is set.
void SetWeaponizedVehicleServices(cWeaponizedVehicleServices* services) {
    gServices = services != nullptr ? services : &gDefaultServices;
}

bool cWeaponizedVehicleServices::IsFireHeld(cGameActor& rider) {
    cPlayerInterface* input = rider.GetGameScene() != nullptr ? rider.GetGameScene()->GetPlayerInterface() : nullptr;
    return input != nullptr && input->IsActionPressed(&rider, cWeaponizedVehicle::FIRE_ACTION, false);
}

// Reports the fresh press where IsFireHeld reports the hold, each through its own action constant.
// Update needs both to decide that the rider has stopped firing.
bool cWeaponizedVehicleServices::IsFirePressed(cGameActor& rider) {
    cPlayerInterface* input = rider.GetGameScene() != nullptr ? rider.GetGameScene()->GetPlayerInterface() : nullptr;
    return input != nullptr && input->IsActionNewlyPressed(&rider, cWeaponizedVehicle::FIRE_PRESS_ACTION);
}

void cWeaponizedVehicleServices::SendShot(cWeaponizedVehicle& vehicle, cGunShotFiredBroadcastEvent& event) {
    if (cBroadcastManager* broadcasts = BroadcastsOf(vehicle)) broadcasts->Broadcast(event, VEHICLE_WEAPON_SOURCE, __LINE__);
}

void cWeaponizedVehicleServices::SendLaunch(cWeaponizedVehicle& vehicle, cLaunchProjectileBroadcastEvent& event) {
    if (cBroadcastManager* broadcasts = BroadcastsOf(vehicle)) broadcasts->Broadcast(event, VEHICLE_WEAPON_SOURCE, __LINE__);
}

void cWeaponizedVehicleServices::ApplyImpulse(cWeaponizedVehicle& vehicle, const COORD3& impulse, const COORD3& point) {
    cDynamicProp* prop = vehicle.GetOwner();
    cPhysicsObject* body = prop != nullptr ? prop->GetPhysicsObject() : nullptr;
    if (body != nullptr) body->ApplyPointImpulse(impulse, point);
}

// The vehicle's prop is passed along with its instance id, and the world position stays zero.
// SpawnFireEffects hands the fire point over as the variant.
void cWeaponizedVehicleServices::SpawnTimedEffect(cWeaponizedVehicle& vehicle, int32_t effect, int32_t player,
                                                  int32_t slot, int32_t variant) {
    cDynamicProp* prop = vehicle.GetOwner();
    cAIManager* ai = prop != nullptr && prop->mScene != nullptr ? prop->mScene->GetAIManager() : nullptr;
    cEffectSpawner* effects = ai != nullptr ? ai->GetEffectSpawner() : nullptr;
    if (effects == nullptr) return;
    effects->SpawnTimed(effect, static_cast<tEffectOwnerKey>(player), nullptr, nullptr, prop, variant,
                        COORD3(0.0f, 0.0f, 0.0f), true, slot, -1, nullptr, prop->GetInstanceId());
}

int32_t cWeaponizedVehicleServices::Random(int32_t n) {
    // Keeps the modulo from dividing by zero. For a positive n the result lies in 0 to n - 1,
    // which always fits the signed type.
    if (n <= 0) return 0;
    return static_cast<int32_t>(GetGameObjectServices().Random() % static_cast<uint32_t>(n));
}

// The prop's own item has priority; only a prop that is no firearm itself is asked for the gun its
// vehicle behaviour mimics. Null means that there is no firearm behind the shot.
const cFirearmItem* GetShotFirearm(const cDynamicProp* gun) {
    if (gun == nullptr) return nullptr;
    if (const cFirearmItem* own = gun->mItemDef != nullptr ? gun->mItemDef->As<cFirearmItem>() : nullptr) return own;
    cDynamicPropExtension* behaviour = gun->GetExtension();
    const cWeaponizedVehicle* vehicle = behaviour != nullptr ? behaviour->AsWeaponizedVehicle() : nullptr;
    return vehicle != nullptr ? vehicle->GetMimickedFirearm() : nullptr;
}

// One counter shared by all weaponized vehicles, not one for each. Fire therefore reduces it by
// the firing vehicle's own point count before use: a value of 5 left by another vehicle becomes (5
// + 1) % 2 = 0 on one with two points.
int32_t cWeaponizedVehicle::sRecoilPoint = 0;

cWeaponizedVehicle::cWeaponizedVehicle(cDynamicProp* owner, int32_t type) : cVehicle(owner, type) {
    // The launch list's first throw waits on the vehicle's age.
    mCreationTime = owner != nullptr && owner->mScene != nullptr ? owner->mScene->GetElapsedSeconds() : 0.0f;
}

// The audio bank was loaded with this object as its user, so it has to be given back before the
// object is gone.
cWeaponizedVehicle::~cWeaponizedVehicle() {
    UnloadAudioBank();
    mProjectileQueue.Destroy();
}

void cWeaponizedVehicle::Update(float seconds) {
    cVehicle::Update(seconds);
    UpdateAudioBank();
    if (IsWheelchairTank()) {
        // The local rider's feedback stops with his fire.
        cScene* scene = mOwnerProp != nullptr ? mOwnerProp->mScene : nullptr;
        cGameActor* local = scene != nullptr ? scene->GetPlayer(scene->GetLocalUserPlayer()) : nullptr;
        // Either action is enough to keep the feedback, and it is cleared only for a seated local
        // player, so another rider's idle button does not touch it.
        if (local != nullptr && IsSeated(local) && !gServices->IsFirePressed(*local) && !gServices->IsFireHeld(*local))
            ClearFeedback();
    }
    if (mLaunchList.GetCount() <= 0) return;
    cScene* scene = mOwnerProp != nullptr ? mOwnerProp->mScene : nullptr;
    // The list is given the vehicle's age, not the scene clock: created at 12.0 and updated at
    // 15.5 gives 3.5. Without a scene the age is 0.
    const float now = scene != nullptr ? scene->GetElapsedSeconds() : mCreationTime;
    const cGameActor* local = scene != nullptr ? scene->GetPlayer(scene->GetLocalUserPlayer()) : nullptr;
    const COORD3 target = local != nullptr ? local->GetPosition() : COORD3(0.0f, 0.0f, 0.0f);
    // The vehicle's own hold of a prop it has not flung belongs to the vehicle side; none holds here.
    mLaunchList.Update(seconds, now - mCreationTime, target, nullptr, nullptr);
}

// The driver flag alone governs the bank: it is loaded on the first update with a driver and
// released on the first without one.
void cWeaponizedVehicle::UpdateAudioBank() {
    if ((mVehicleFlags & VFLAG_HAS_DRIVER) == 0) {
        UnloadAudioBank();
        return;
    }
    if (mAudioBankLoaded || mOwnerProp == nullptr) return;
    // The bank loads once while the vehicle is in use: a name that cannot be a bank is not retried.
    mAudioBankLoaded = true;
    // The name is emptied when building or loading fails, so that UnloadAudioBank does not release
    // a bank that was never loaded. The loaded flag stays set and thus means tried, not succeeded.
    if (!BuildPropBankName(GetAudioName(mOwnerProp->mItemDef), false, mAudioBank) ||
        !cAudioManager::Instance().LoadPropAudio(mAudioBank, this, 0))
        mAudioBank[0] = '\0';
}

void cWeaponizedVehicle::UnloadAudioBank() {
    // Runs on each update without a driver and again in the destructor; the flag makes the repeats
    // do nothing.
    if (!mAudioBankLoaded) return;
    mAudioBankLoaded = false;
    if (mAudioBank[0] != '\0') cAudioManager::Instance().UnloadPropAudio(mAudioBank, this, 0.0f);
    mAudioBank[0] = '\0';
}

void cWeaponizedVehicle::ClearWeaponState() {
    mFirePoint = 0;
    mWeaponItem = nullptr;
    mWeaponDefinition = nullptr;
    mLastShotTime = 0.0f;
    mAlternate = 0;
    mSequentialCounter = 0;
    mRemainingShots = 0;
    // The hold time is measured from this moment, so a reset while the button is down starts the
    // recoil build-up again from zero.
    mFireUpTime = SceneSeconds(mOwnerProp);
}

void cWeaponizedVehicle::Reset() {
    // The vehicle's own reset runs too, so that no zombie contact or seat state outlives it, and the
    // weapon comes back from the definition, which nothing sets again after a reset.
    cVehicle::Reset();
    // Has to come before TakeWeaponDefinition, since it wipes the item, the weapon and the shot
    // count which that call fills in.
    ClearWeaponState();
    if (mOwnerProp != nullptr) TakeWeaponDefinition(mOwnerProp->mItemDef);
}

const cBaseItem* cWeaponizedVehicle::SetItemDefinition(const cBaseItem* definition) {
    const cBaseItem* result = cVehicle::SetItemDefinition(definition);
    // Reads the definition back from the prop after the base class has handled it, rather than
    // using the argument, so the weapon matches what the prop really holds.
    TakeWeaponDefinition(mOwnerProp->mItemDef);
    return result;
}

void cWeaponizedVehicle::TakeWeaponDefinition(const cBaseItem* definition) {
    mWeaponItem = definition != nullptr ? definition->As<cWeaponizedVehicleItem>() : nullptr;
    // Cleared before the lookup, so that a definition without a mimicked weapon, or with an
    // unknown one, does not keep the previous gun.
    mWeaponDefinition = nullptr;
    if (mWeaponItem == nullptr || mWeaponItem->mFireWeaponToMimic.GetLength() == 0) return;
    const cEnvironmentManager* environment = mOwnerProp->GetEnvironment();
    const cAssetFactoryObject* found =
        environment != nullptr ? environment->FindItemDefinitionByHash(HashName(mWeaponItem->mFireWeaponToMimic.GetText()))
                               : nullptr;
    const auto* weapon = found != nullptr ? static_cast<const cBaseItem*>(found)->As<cWeaponItem>() : nullptr;
    if (weapon == nullptr) {
        dbLog("Vehicle %s: no weapon \"%s\" to mimic\n", mOwnerProp->GetName(), mWeaponItem->mFireWeaponToMimic.GetText());
        return;
    }
    mWeaponDefinition = weapon;
    // The bullets of one clip of the mimicked weapon; one that names no clip never runs dry.
    const cFirearmItem* firearm = weapon->As<cFirearmItem>();
    // Taking the definition also reloads: a clip size of 30 gives 30 shots again, whatever was
    // left before.
    mRemainingShots = firearm != nullptr && firearm->mMaxBulletsPerClip > 0 ? firearm->mMaxBulletsPerClip : UNLIMITED_SHOTS;
}

void cWeaponizedVehicle::SpawnAttachments(int32_t argument) {
    cVehicle::SpawnAttachments(argument);
    // The weapon item must already be set when this runs, or the launcher queue is not filled.
    if (mWeaponItem == nullptr || mWeaponItem->mLauncherPropToThrow.GetLength() == 0) return;
    mProjectileQueue.Init(mOwnerProp->GetEnvironment(), mWeaponItem->mLauncherPropToThrow.GetText(),
                          mWeaponItem->mLauncherNumberOfThrowables, mOwnerProp->GetInstanceId());
}

void cWeaponizedVehicle::OnPropRemoved(cDynamicProp* removed) {
    // Both the tracked prop and the queue hold plain pointers, so they must let go of a removed
    // prop before anything uses them again.
    if (removed != nullptr && removed == mTrackedProp) mTrackedProp = nullptr;
    mProjectileQueue.Forget(removed);
    cVehicle::OnPropRemoved(removed);
}

bool cWeaponizedVehicle::SerializeChildren(cSerializeStream& stream, uint32_t& cursor, int32_t argument) {
    if (!cVehicle::SerializeChildren(stream, cursor, argument)) return false;
    if (!stream.IsReading()) {
        // The layout after the base class's data is a count and then, only if it is 1, the queued
        // prop's instance id. Reading must follow the same order, or all that comes after it in
        // the stream shifts.
        const cDynamicProp* queued = mProjectileQueue.GetCurrent();
        uint32_t count = queued != nullptr ? 1u : 0u;
        if (!SerializeU32(stream, cursor, count)) return false;
        if (count == 0) return true;
        uint32_t id = static_cast<uint32_t>(queued->GetInstanceId());
        return SerializeU32(stream, cursor, id);
    }
    uint32_t count = 0;
    if (!SerializeU32(stream, cursor, count)) return false;
    if (count == 0) return true;
    // The queue holds a single prop.
    if (count > 1) {
        dbLog("cWeaponizedVehicle::SerializeChildren: %u queued props refused\n", count);
        return false;
    }
    uint32_t id = 0;
    if (!SerializeU32(stream, cursor, id)) return false;
    const int32_t instanceId = static_cast<int32_t>(id);
    cEnvironmentManager* environment = mOwnerProp->GetEnvironment();
    // An id of -1 is written as 0xFFFFFFFF and turns back into -1 here. It names no prop, so the
    // queue stays as it is and the read still succeeds.
    if (instanceId == -1 || environment == nullptr) return true;
    cDynamicProp* prop = environment->GetDynamicPropByInstanceId(instanceId);
    // A prop that cannot be found is no error: the bytes have been consumed and the stream is
    // still in step. The vehicle itself is never queued as its own projectile.
    if (prop == nullptr || prop == mOwnerProp) return true;
    // A save or a peer names the prop: only the prop the launcher throws may be queued.
    const bool launcherProp = mWeaponItem != nullptr && mWeaponItem->mLauncherPropToThrow.GetLength() != 0 &&
                              prop->mItemDefHash == HashName(mWeaponItem->mLauncherPropToThrow.GetText());
    if (!launcherProp) {
        dbLog("cWeaponizedVehicle::SerializeChildren: prop 0x%x is not the launcher's prop\n", id);
        return false;
    }
    // Tested before SetCurrent, so that a refused prop leaves the queue unchanged.
    if (!MayTakeChild(*environment, *prop)) return false;
    mProjectileQueue.SetCurrent(prop);
    return true;
}

void cWeaponizedVehicle::Launch(const tProjectileInfo& info, int32_t nextInstanceId) {
    // Ammunition leaves the queue here and not in Fire, which only announces the launch. An empty
    // queue ends the launch without effects.
    cDynamicProp* projectile = mProjectileQueue.TakeNext(nextInstanceId);
    if (projectile == nullptr) return;
    if (mItem != nullptr && mItem->As<cWeaponItem>() != nullptr)
        SpawnFireEffects(0, info.mActor != nullptr ? info.mActor->GetPlayerIndex() : 0);
    // The copy is needed because the caller's info is const; its projectile is replaced by the
    // prop the queue has just given up.
    tProjectileInfo launch = info;
    launch.mProjectile = projectile;
    ProjectileLauncherFire(launch, BROADCAST_LOCAL_ONLY);
    cScene* scene = mOwnerProp->mScene;
    cAIManager* ai = scene != nullptr ? scene->GetAIManager() : nullptr;
    if (ai != nullptr && info.mActor != nullptr)
        ai->GetHandlerServices().SetRenderLayerBits(projectile, info.mActor->GetPlayerIndex(),
                                                    cProjectileLauncher::LAUNCHED_RENDER_LAYER, false);
}

// ---- Firing ----

const cFirearmItem* cWeaponizedVehicle::GetMimickedFirearm() const {
    // Null also when the mimicked weapon exists but is no firearm; callers then use the default
    // rate and range, and ProcessShotEvent starts no bullet.
    return mWeaponDefinition != nullptr ? mWeaponDefinition->As<cFirearmItem>() : nullptr;
}

int32_t cWeaponizedVehicle::GetNumFirePoints() const {
    return mWeaponItem != nullptr ? mWeaponItem->mGeneralNumberOfFirePoints : 0;
}

bool cWeaponizedVehicle::IsWheelchairTank() const {
    // The tank is recognised by its exact, case-sensitive item name. Renaming the item would
    // switch off its recoil, its pulled-back shot start and the clearing of its feedback.
    const char* name = mWeaponItem != nullptr ? mWeaponItem->GetName() : nullptr;
    return name != nullptr && std::strcmp(name, "WheelchairTank") == 0;
}

void cWeaponizedVehicle::TryFire(cGameActor& rider) {
    cVehicle* ridden = rider.GetStatusInfo().mVehicle;
    cWeaponizedVehicle* vehicle = ridden != nullptr ? ridden->AsWeaponizedVehicle() : nullptr;
    const bool armed = vehicle != nullptr && vehicle->mWeaponItem != nullptr &&
                       (vehicle->GetMimickedFirearm() != nullptr || vehicle->mWeaponItem->mLauncherNumberOfThrowables > 0);
    if (!armed) {
        // Shared by all calls, so the message appears once in a run and not for every unarmed
        // vehicle or every press.
        static bool said = false;
        if (ridden != nullptr && !said) {
            said = true;
            const cDynamicProp* prop = ridden->GetOwner();
            dbLog("[WEAPONS] Vehicle %s has no weapon: riding it fires nothing\n", prop != nullptr ? prop->GetName() : "");
        }
        return;
    }
    const float now = SceneSeconds(vehicle->GetOwner());
    if (!gServices->IsFireHeld(rider)) {
        // Keeps moving while the button is up, so it marks the last moment without fire. If that
        // was 10.0 and the shot comes at 10.5, Fire receives a hold of 0.5 seconds. This needs
        // TryFire to run while the button is up too.
        vehicle->mFireUpTime = now;
        return;
    }
    const bool launcher = vehicle->mWeaponItem->mLauncherPropToThrow.GetLength() != 0;
    // A launcher is judged by its queue and a gun by its clip; a spent gun count does not stop a
    // launcher.
    if (launcher ? vehicle->mProjectileQueue.GetRemaining() <= 0 && !vehicle->mProjectileQueue.IsUnlimited()
                 : vehicle->mRemainingShots <= 0)
        return;
    const cFirearmItem* firearm = vehicle->GetMimickedFirearm();
    const float rate = firearm != nullptr && firearm->mFiringRate > 0.0f ? firearm->mFiringRate : DEFAULT_FIRING_RATE;
    // At a rate of 5 the gap must exceed 0.2 seconds; exactly 0.2 still waits. The fallback above
    // keeps a zero or negative rate out of this division.
    if (now - vehicle->mLastShotTime <= 1.0f / rate) return;
    vehicle->Fire(rider, now - vehicle->mFireUpTime);
    // Set after every call, even if Fire sent nothing, so a fruitless attempt waits out the
    // interval as well.
    vehicle->mLastShotTime = now;
}

int32_t cWeaponizedVehicle::ChooseFirePoints(int32_t* points, int32_t count) {
    const int32_t n = GetNumFirePoints();
    const int32_t mode = mWeaponItem != nullptr ? mWeaponItem->mGeneralFiringMode : MODE_ALL;
    int32_t used = 0;
    if (n <= 0 || count <= 0) return 0;
    switch (mode) {
        case MODE_ALL:
            for (int32_t i = 0; i < n && used < count; ++i) points[used++] = i;
            break;
        case MODE_CYCLE:
            // A count left over from a definition with more points starts again at 0.
            if (mSequentialCounter < 0 || mSequentialCounter >= n) mSequentialCounter = 0;
            points[used++] = mSequentialCounter;
            // With three points successive calls give 0, 1, 2 and then 0 again.
            mSequentialCounter = mSequentialCounter + 1 >= n ? 0 : mSequentialCounter + 1;
            break;
        case MODE_RANDOM: points[used++] = gServices->Random(n); break;
        case MODE_ALTERNATE:
            // With four points and mAlternate at 0 this picks 1 and 3, and the next call picks 0
            // and 2.
            for (int32_t i = mAlternate != 0 ? 0 : 1; i < n && used < count; i += 2) points[used++] = i;
            mAlternate = mAlternate != 0 ? 0 : 1;
            break;
        default: break;
    }
    return used;
}

void cWeaponizedVehicle::Fire(cGameActor& shooter, float holdSeconds) {
    cDynamicProp* prop = GetOwner();
    if (mWeaponItem == nullptr || prop == nullptr) return;
    // The launcher comes first; when its queue cannot launch, the code goes on to the mimicked
    // gun, if the item names one.
    if (mWeaponItem->mLauncherNumberOfThrowables > 0 && mProjectileQueue.CanLaunch()) {
        cEnvironmentManager* environment = prop->GetEnvironment();
        int32_t nextId = -1;
        // The id is for the prop that follows the one now leaving, so one is allocated only if
        // something will remain: with 3 left an id is taken, with 1 left the event carries -1.
        if ((mProjectileQueue.IsUnlimited() || mProjectileQueue.GetRemaining() >= 2) && environment != nullptr)
            nextId = environment->AllocateDynamicInstanceId(PROP_SHARED_OWNER);
        COORD3 velocity = mLinearVelocity;
        // Removes only the vertical speed inherited from the vehicle. The launch speed added below
        // still follows the vehicle's full rotation.
        if (mWeaponItem->mGeneralIgnorePitch) velocity.y = 0.0f;
        const QUAT rotation = prop->mTransform != nullptr ? prop->mTransform->mRotation : QUAT();
        velocity = velocity + rotation.RotateVector(COORD3(0.0f, 0.0f, 1.0f)) * LAUNCH_SPEED;
        const COORD3 muzzle = FirePointMatrix(*prop, FIRE_NODE, 0).GetTranslation();
        cLaunchProjectileBroadcastEvent event;
        event.Set(&shooter, prop, nextId, muzzle, rotation, velocity, COORD3(0.0f, 0.0f, 0.0f));
        gServices->SendLaunch(*this, event);
        return;
    }
    if (mWeaponItem->mFireWeaponToMimic.GetLength() == 0 || mRemainingShots <= 0) return;
    // One shot is spent for each call, not for each point: from a count of 30, four points firing
    // together leave 29 and send four shot events.
    if (!gConfig.infinite_prop_durability) --mRemainingShots;
    int32_t points[MAX_FIRE_POINTS];
    const int32_t count = ChooseFirePoints(points, MAX_FIRE_POINTS);
    for (int32_t i = 0; i < count; ++i) FireFromPoint(&shooter, points[i]);
    if (!IsWheelchairTank()) return;
    const int32_t n = GetNumFirePoints();
    // Without fire points there is no point to kick from.
    if (n <= 0) return;
    // Steps before use and independently of the points that fired, so the kick moves from one
    // recoil node to the next with each shot.
    sRecoilPoint = (sRecoilPoint + 1) % n;
    // The weapon definition is the vehicle's own item; the body's copy is only taken with the body.
    const cVehicleItem& item = *mWeaponItem;
    const float full = item.mTimeToMaxImpulse;
    // Written as a negated comparison so that NaN is caught along with zero and negative times,
    // none of which may reach the division below.
    if (!(full > 0.0f)) {
        ClearFeedback();
        return;
    }
    const float low = item.mMinFiringImpulse;
    // Grows linearly with the hold and stops at the maximum. With impulses from 100 to 300 and a
    // full time of 2 seconds, a hold of 0.5 gives 150 and one of 5 gives 300.
    const float size = low + (item.mMaxFiringImpulse - low) * std::clamp(holdSeconds / full, 0.0f, 1.0f);
    const MATRIX44 world = prop->GetWorldMatrix();
    // The third column is the forward axis, the same one FireFromPoint shoots along, so its
    // negative pushes the vehicle away from the shot.
    const COORD3 back = COORD3(-world.At(0, 2), -world.At(1, 2), -world.At(2, 2));
    const COORD3 point = FirePointMatrix(*prop, RECOIL_NODE, sRecoilPoint).GetTranslation() + item.mFiringOffset;
    gServices->ApplyImpulse(*this, back * (RECOIL_SCALE * size), point);
}

void cWeaponizedVehicle::FireFromPoint(cGameActor* shooter, int32_t point) {
    cDynamicProp* prop = GetOwner();
    if (prop == nullptr || point < 0 || point >= GetNumFirePoints()) return;
    mFirePoint = point;
    // Without an actor the shot names nobody: no event goes out.
    if (shooter == nullptr) return;
    const MATRIX44 node = FirePointMatrix(*prop, FIRE_NODE, point);
    COORD3 forward(node.At(0, 2), node.At(1, 2), node.At(2, 2));
    // A node matrix scaled to nothing has no forward axis; world z stands in, so the event still
    // carries a usable direction.
    if (forward.Normalize() <= 0.0f) forward = COORD3(0.0f, 0.0f, 1.0f);
    COORD3 start = node.GetTranslation();
    // The end is measured from this moved start, so the whole segment shifts back and keeps its
    // length.
    if (IsWheelchairTank()) start = start - forward * TANK_PULL_BACK;
    const cFirearmItem* firearm = GetMimickedFirearm();
    const float range = firearm != nullptr ? firearm->mMaxBulletDistance : DEFAULT_SHOT_RANGE;
    cGunShotFiredBroadcastEvent event;
    event.mGunShotType = 0;
    event.mShooter.mKind = tEventObjectRef::KIND_ACTOR;
    event.mShooter.mActor = shooter;
    event.mProp = prop;
    event.mShotStartPosition = start;
    event.mShotEndPosition = start + forward * range;
    event.mShotDirection = forward;
    // No damage is dealt here: the event only describes the shot, and the bullet is started by
    // ProcessShotEvent.
    gServices->SendShot(*this, event);
    SpawnFireEffects(point, shooter->GetPlayerIndex());
}

void cWeaponizedVehicle::SpawnFireEffects(int32_t point, int32_t player) {
    const cDynamicProp* prop = GetOwner();
    if (prop == nullptr) return;
    for (int32_t i = 0; i < 2; ++i) {
        // The three constant arrays run in parallel: index i pairs a key with its default effect
        // and its slot, so they must be changed together.
        const int32_t effect = FireEffectOf(*prop, FIRE_EFFECT_KEYS[i], FIRE_EFFECT_DEFAULTS[i]);
        if (effect != 0) gServices->SpawnTimedEffect(*this, effect, player, FIRE_EFFECT_SLOTS[i], point);
    }
}

bool cWeaponizedVehicle::ProcessShotEvent(cGameActor* shooter, const COORD3& start, const COORD3& end,
                                          const COORD3& direction) {
    cDynamicProp* prop = GetOwner();
    const cFirearmItem* firearm = GetMimickedFirearm();
    cEnvironmentManager* environment = prop != nullptr ? prop->GetEnvironment() : nullptr;
    // The bullet is allocated last, after the firearm is known, so none is taken from the
    // environment for a shot that has no damage value.
    cBullet* bullet = environment != nullptr && firearm != nullptr ? environment->AllocateBullet() : nullptr;
    if (bullet == nullptr) return false;
    tShotRay ray;
    ray.mStart = start;
    ray.mEnd = end;
    ray.mDirection = direction;
    // The vehicle's own body is no target of its guns.
    ray.mAimEnd = CastShotRay(prop->mScene, ray, prop->GetPhysicsObject(), MAX_BULLET_PUNCH_THROUGH);
    // The damage comes from the mimicked firearm, and the bullet gets the ray with its aim end
    // already resolved by the cast above.
    bullet->Start(prop->mScene, prop, shooter, nullptr, ray, firearm->mBaseBulletDamage);
    return true;
}

void cWeaponizedVehicle::ClearFeedback() {
    cScene* scene = mOwnerProp != nullptr ? mOwnerProp->mScene : nullptr;
    if (scene == nullptr) return;
    tVehicleInputTable& table = scene->GetVehicleInputTable();
    // Both feedback channels are zeroed, for this vehicle's input slot only, so other vehicles
    // keep theirs.
    table.SetFeedback(0, mInputSlot, 0, 0.0f);
    table.SetFeedback(1, mInputSlot, 0, 0.0f);
}
