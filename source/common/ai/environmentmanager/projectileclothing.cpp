// The costume fireball and its queue of prepared projectiles.
#include "source/common/ai/environmentmanager/projectileclothing.h"

#include <cmath>
#include <cstdio>

#include "library/systemlib/common/debug.h"
#include "library/systemlib/common/hash.h"
#include "source/common/ai/environmentmanager/dynamicprop.h"
#include "source/common/ai/environmentmanager/environmentmanager.h"
#include "source/common/ai/environmentmanager/launchers.h"
#include "source/common/ai/environmentmanager/propspawnrequest.h"
#include "source/common/core/config.h"
#include "source/common/assets/assetfactoryobjects/item/weapon/playerweaponitem.h"
#include "source/common/assets/assetfactoryobjects/item/weapon/weaponitems.h"
#include "source/common/assets/gameactors/gameactor.h"

namespace {

// Keeps one record per player slot and fires projectiles from its queue along the wearer's
// heading. The queue holds one hidden, frozen prop ahead of need: taking it spawns the successor
// first, then shows and unfreezes the one taken. An animation event picks the record by player
// index; the launch takes a prop, sets its rotation, gravity and velocity and passes it on to be
// fired. What a launch asks of the item table, skeleton, physics and launcher goes through one
// replaceable services pointer, which is never null.
cProjectileClothingServices gDefaultServices;
cProjectileClothingServices* gServices = &gDefaultServices;
tProjectileClothing gRecords[tProjectileClothing::NUM_PLAYERS];

}  // namespace

void SetProjectileClothingServices(cProjectileClothingServices* services) {
    // The pointer is kept and not owned, so installed services must outlive their use; null puts
    // the defaults back.
    gServices = services != nullptr ? services : &gDefaultServices;
}
cProjectileClothingServices& GetProjectileClothingServices() { return *gServices; }

float cProjectileClothingServices::GetHeading(const cGameActor& actor) { return actor.GetHeading(); }

// The explosive takes its definition's damage: no prop keeps a largest damage of its own.
void cProjectileClothingServices::Fire(const tProjectileInfo& info, cDynamicProp& projectile, float) {
    tProjectileInfo launch = info;
    launch.mProjectile = &projectile;
    ProjectileLauncherFire(launch, BROADCAST_NORMAL);
}

// ---- The projectile queue ----

namespace {

constexpr const char* QUEUE_SOURCE = "ai/weaponmanager/projectile/projectilequeue";

}  // namespace

void cProjectileQueue::Init(cEnvironmentManager* environment, const char* itemName, int32_t count,
                            int32_t ownerInstanceId) {
    // A repeated Init must first give up the hidden prop of the previous one, or it would stay
    // behind with no queue holding it.
    Destroy();
    mEnvironment = environment;
    mItemName = itemName != nullptr ? itemName : "";
    // Set ahead of the early returns: a queue that spawned nothing still reports its count, but
    // CanLaunch refuses without a current projectile.
    mRemaining = mInitial = count;
    if (mEnvironment == nullptr || mItemName[0] == '\0' || mEnvironment->FindItemToSpawn(mItemName) == nullptr) return;
    const int32_t owner = GetPropInstanceIdOwner(ownerInstanceId);
    const int32_t id = MakePropInstanceId(owner, mEnvironment->PeekNextInstanceId(owner));
    if (mEnvironment->IsLevelUnloading()) return;
    mCurrent = tPropHandle::Of(SpawnNext(id));
    // SpawnNext returns no prop without a transform, so the transform needs no test here.
    if (cDynamicProp* first = mCurrent.Get()) first->mTransform->mFlag2 |= SPAWNED_OWNER_FLAG;
}

cDynamicProp* cProjectileQueue::SpawnNext(int32_t instanceId) {
    if (mEnvironment == nullptr || mItemName[0] == '\0') return nullptr;
    tPropSpawnRequest request;
    request.Set(mItemName, COORD3(0.0f, 0.0f, 0.0f), SPAWN_FLAGS, 0);
    request.mBreakableSpawnCategory = SPAWN_CATEGORY;
    request.mPropState = SPAWN_STATE;
    if (instanceId != -1) request.SetFromInstanceId(instanceId);
    const int32_t id = mEnvironment->RequestSpawnProp(request, QUEUE_SOURCE, __LINE__);
    cDynamicProp* prop = id != -1 ? mEnvironment->GetDynamicPropByInstanceId(id) : nullptr;
    if (prop == nullptr || prop->mTransform == nullptr) return nullptr;
    // Hidden and held still at the origin until it is launched.
    prop->mTransform->mFlag |= QUEUED_FLAG;
    prop->SetVisible(false);
    prop->FreezeAll(prop->mScene);
    return prop;
}

cDynamicProp* cProjectileQueue::TakeNext(int32_t nextInstanceId) {
    cDynamicProp* prop = mCurrent.Get();
    if (prop == nullptr) return nullptr;
    // Settled before the count moves: an unlimited queue keeps its count untouched, while a count
    // of 3 becomes 2.
    const bool unlimited = IsUnlimited();
    if (!unlimited) --mRemaining;
    // Cleared before the spawn, so that a failed or omitted one leaves the queue empty instead of
    // still holding the projectile handed out. From a count of 2, the first take leaves 1 and
    // spawns a successor; the second leaves 0 and spawns none.
    mCurrent.Clear();
    if (unlimited || mRemaining > 0) mCurrent = tPropHandle::Of(SpawnNext(nextInstanceId));
    prop->SetVisible(true);
    if (prop->mTransform != nullptr) prop->mTransform->mFlag &= ~(TAKEN_CLEARED_FLAG | QUEUED_FLAG);
    if (cDynamicPropExtension* extension = prop->GetExtension()) extension->mParentLink.Clear();
    prop->UnfreezeAll(prop->mScene);
    return prop;
}

cProjectileQueue& cProjectileQueue::operator=(cProjectileQueue&& other) noexcept {
    if (this == &other) return *this;
    Destroy();
    mEnvironment = other.mEnvironment;
    mCurrent = other.mCurrent;
    mItemName = other.mItemName;
    mRemaining = other.mRemaining;
    mInitial = other.mInitial;
    // Without this both queues would hold the same prop, and the other's destructor would destroy
    // it under its new owner.
    other.mCurrent.Clear();
    return *this;
}

void cProjectileQueue::Destroy() {
    cDynamicProp* prop = mCurrent.Get();
    // Cleared before the prop is destroyed, so a Forget during the destruction finds nothing left
    // to clear.
    mCurrent.Clear();
    cEnvironmentManager* environment = prop != nullptr ? prop->GetEnvironment() : nullptr;
    if (environment != nullptr) environment->DestroyPropByPointer(prop);
}

void cProjectileQueue::Forget(const cDynamicProp* prop) {
    if (prop != nullptr && mCurrent.Get() == prop) mCurrent.Clear();
}

bool cProjectileQueue::IsUnlimited() const { return mRemaining == UNLIMITED || gConfig.infinite_prop_durability; }

bool cProjectileQueue::CanLaunch() const {
    const cDynamicProp* prop = mCurrent.Get();
    if (prop == nullptr || !prop->CheckFlag2(tPropFlags::FLAG2_READY)) return false;
    // The count still includes the current projectile: 1 remaining gives 0 and may fly, 0 gives -1
    // and may not.
    return IsUnlimited() || mRemaining - 1 >= 0;
}

// ---- The costume fireball ----

bool tProjectileClothing::Launch(cGameActor& actor) {
    const cBaseItem* fireball = gServices->FindItem(FIREBALL);
    if (fireball == nullptr || fireball->As<cExplosiveItem>() == nullptr) return false;
    if (fireball->As<cPlayerWeaponItem>() == nullptr) return false;
    // Taken only after the item checks, because taking lowers the count; a launch refused above
    // leaves the queue as it was.
    cDynamicProp* projectile = mQueue.TakeNext(-1);
    if (projectile == nullptr) return false;

    // Turned to the wearer's heading about the up axis, and flying straight: no gravity.
    const float heading = gServices->GetHeading(actor);
    projectile->SetRotation(QUAT::FromAxisAngle(COORD3(0.0f, 1.0f, 0.0f), heading, false));
    gServices->SetGravityFactor(*projectile, 0.0f);
    // The damage goes with this projectile: the shared definition stays as it is for other fireballs.
    const float maxDamage = DAMAGE * mDamageScale;

    COORD3 start = actor.GetPosition();
    // The actor's position stands in until the service writes the hand's: the base service returns
    // false and leaves start alone.
    gServices->GetBoneWorldPosition(actor, HAND_BONE, start);
    // Heading 0 flies along +z and a quarter turn along +x, matching the rotation about the up
    // axis.
    COORD3 direction(std::sin(heading), 0.0f, std::cos(heading));
    direction.Normalize();

    tProjectileInfo info;
    info.Init();
    info.mProjectile = projectile;
    info.mActor = &actor;
    info.mPosition = start;
    info.mRotation = QUAT::FromAxisAngle(COORD3(0.0f, 1.0f, 0.0f), heading, false);
    info.mVelocity = direction * (SPEED * mSpeedScale);
    gServices->Fire(info, *projectile, maxDamage);

    // The scales hold for one shot: a damage scale of 1.5 gives 120, and the next launch is back
    // at 80 unless it is set again.
    mSpeedScale = 1.0f;
    mDamageScale = 1.0f;
    mAttackValue = 0.0f;
    return true;
}

void tProjectileClothing::Arm(const char* projectile, int32_t shots, int32_t targetLimit, float damageScale,
                              float speedScale) {
    // At most 31 characters and the terminator fit; a null name becomes empty, which leaves the
    // record unarmed whatever its shots.
    std::snprintf(mProjectile, sizeof(mProjectile), "%s", projectile != nullptr ? projectile : "");
    mShots = shots;
    mTargetLimit = targetLimit;
    mDamageScale = damageScale;
    mSpeedScale = speedScale;
    mArmedSeconds = 0.0f;
}

void tProjectileClothing::Update(float seconds) {
    ++mUpdates;
    if (IsArmed() && seconds > 0.0f) mArmedSeconds += seconds;
}

tProjectileClothing* GetProjectileClothing(int32_t player) {
    return player >= 0 && player < tProjectileClothing::NUM_PLAYERS ? &gRecords[player] : nullptr;
}

bool OnProjectileClothingEvent(cGameActor& actor, int32_t playerIndex, int32_t animationState, int32_t value) {
    if (animationState != tProjectileClothing::ATTACK_STATE || value < 0) return false;
    tProjectileClothing* record = GetProjectileClothing(playerIndex);
    return record != nullptr && record->Launch(actor);
}
