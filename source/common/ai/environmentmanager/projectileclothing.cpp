// The costume fireball and its queue of prepared projectiles.
#include "source/common/ai/environmentmanager/projectileclothing.h"

#include <cmath>
#include <cstdio>

#include "source/common/ai/environmentmanager/dynamicprop.h"
#include "source/common/assets/assetfactoryobjects/item/weapon/playerweaponitem.h"
#include "source/common/assets/assetfactoryobjects/item/weapon/weaponitems.h"
#include "source/common/assets/gameactors/gameactor.h"

namespace {

cProjectileClothingServices gDefaultServices;
cProjectileClothingServices* gServices = &gDefaultServices;
tProjectileClothing gRecords[tProjectileClothing::NUM_PLAYERS];

}  // namespace

void SetProjectileClothingServices(cProjectileClothingServices* services) {
    gServices = services != nullptr ? services : &gDefaultServices;
}
cProjectileClothingServices& GetProjectileClothingServices() { return *gServices; }

float cProjectileClothingServices::GetHeading(const cGameActor& actor) { return actor.GetHeading(); }

bool cProjectileQueue::Add(cDynamicProp* prop) {
    if (prop == nullptr || mCount >= CAPACITY) return false;
    mProps[(mFirst + mCount) % CAPACITY] = tPropHandle::Of(prop);
    ++mCount;
    return true;
}

cDynamicProp* cProjectileQueue::TakeNext() {
    while (mCount > 0) {
        tPropHandle handle = mProps[mFirst];
        mProps[mFirst].Clear();
        mFirst = (mFirst + 1) % CAPACITY;
        --mCount;
        if (cDynamicProp* prop = handle.Get()) return prop;
    }
    return nullptr;
}

bool tProjectileClothing::Launch(cGameActor& actor) {
    const cBaseItem* fireball = gServices->FindItem(FIREBALL);
    if (fireball == nullptr || fireball->As<cExplosiveItem>() == nullptr) return false;
    if (fireball->As<cPlayerWeaponItem>() == nullptr) return false;
    cDynamicProp* projectile = mQueue.TakeNext();
    if (projectile == nullptr) return false;

    // Turned to the wearer's heading about the up axis, and flying straight: no gravity.
    const float heading = gServices->GetHeading(actor);
    projectile->SetRotation(QUAT::FromAxisAngle(COORD3(0.0f, 1.0f, 0.0f), heading, false));
    gServices->SetGravityFactor(*projectile, 0.0f);
    // The damage goes with this projectile: the shared definition stays as it is for other fireballs.
    const float maxDamage = DAMAGE * mDamageScale;

    COORD3 start = actor.GetPosition();
    gServices->GetBoneWorldPosition(actor, HAND_BONE, start);
    COORD3 direction(std::sin(heading), 0.0f, std::cos(heading));
    direction.Normalize();

    tProjectileInfo info;
    info.Init();
    info.mActor = &actor;
    info.mPosition = start;
    info.mRotation = QUAT::FromAxisAngle(COORD3(0.0f, 1.0f, 0.0f), heading, false);
    info.mVelocity = direction * (SPEED * mSpeedScale);
    gServices->Fire(info, *projectile, maxDamage);

    mSpeedScale = 1.0f;
    mDamageScale = 1.0f;
    mAttackValue = 0.0f;
    return true;
}

void tProjectileClothing::Arm(const char* projectile, int32_t shots, int32_t targetLimit, float damageScale,
                              float speedScale) {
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
