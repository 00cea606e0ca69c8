// The explosive's fuse: who counts it, lighting it from hits and damage, and the point list of the
// balls that carry their own points.
#include "source/common/ai/environmentmanager/explosive.h"

#include <algorithm>

#include "library/systemlib/common/debug.h"
#include "library/systemlib/common/hash.h"
#include "source/common/assets/assetfactoryobjects/item/weapon/weaponitems.h"
#include "source/common/assets/gameactors/gameactor.h"
#include "source/common/core/scene.h"
#include "source/common/online/onlinesession.h"

namespace {

constexpr uint32_t BRASSWINGBALL_HASH = HashName("Brasswingball");
constexpr uint32_t FIREBALL_HASH = HashName("Fireball");
constexpr uint32_t SINGLE_ROCKET_HASH = HashName("FireworkRockets_single");
constexpr int32_t LOCAL_MARK = 2;

}  // namespace

int32_t cExplosive::Ignite(float fuse) {
    if (mFuseState > FUSE_IDLE) return 0;
    cGameObjectServices& services = GetGameObjectServices();

    bool controlsHere = false;
    cGameActor* holder = mHolder.GetActor();
    cGameActor* thrower = mThrower.Get();
    if (holder != nullptr || thrower != nullptr) {
        cGameActor* controller = holder;
        if (controller == nullptr) {
            controller = thrower;
            mHolder.SetActor(thrower);
        }
        if (!controller->IsRemote()) {
            controlsHere = true;
            if (services.GetLocalPlayerMark(*mOwnerProp) != LOCAL_MARK)
                services.SetLocalPlayerMark(*mOwnerProp, LOCAL_MARK);
        }
    } else {
        controlsHere = IsHostOrOffline();
    }

    mFuse = fuse >= 0.0f ? fuse : mDefaultFuse;
    RestartKeyedTimer(FUSE_TIMER);
    tPropTransform* transform = mOwnerProp->mTransform;
    if (transform != nullptr) transform->mFlag &= ~FLAG_PICKUP_CANDIDATE;

    if (!controlsHere) {
        mFuseState = FUSE_LIT_ELSEWHERE;
        if (transform != nullptr) transform->mFlag2 |= FLAG2_LIT;
        if (mOwnerProp->mPhysicsObject != nullptr) services.TrackProp(*mOwnerProp);
        return 1;
    }

    mFuseState = FUSE_LIT_HERE;
    if (transform != nullptr) transform->mFlag2 |= FLAG2_LIT;
    services.OnExplosiveLit(mThrower.Get(), *this);
    if (mFuse <= 0.0f) DetonateNow();
    if (cDynamicProp* parentProp = mHolder.GetProp()) {
        services.OnPropDetached(*mOwnerProp, *parentProp);
        mOwnerProp->DetachFromParent(parentProp);
        mHolder.Clear();
    }
    if (mOwnerProp->mPhysicsObject != nullptr) {
        if (mInfo.mSticky) {
            services.StopMotion(*mOwnerProp, mInfo.mStickyMotion[0], mInfo.mStickyMotion[1]);
            services.TrackProp(*mOwnerProp);
            if (transform != nullptr) transform->mFlag |= FLAG_STUCK;
        } else {
            services.TrackProp(*mOwnerProp);
        }
    }
    return 1;
}

void cExplosive::OnPickedUp(cGameActor* actor) {
    mHolder.SetActor(actor);
    cPlayerWeapon::OnPickedUp(actor);
}

void cExplosive::OnReleased(cGameActor* actor) {
    if (mHolder.GetActor() == actor) mHolder.Clear();
    cPlayerWeapon::OnReleased(actor);
}

void cExplosive::Relight(float fuse) {
    if (mFuseState != FUSE_IDLE && mFuseState != FUSE_LIT_HERE) return;
    mFuseState = FUSE_IDLE;
    if (mOwnerProp->mTransform != nullptr) mOwnerProp->mTransform->mFlag2 &= ~FLAG2_LIT;
    Ignite(fuse);
}

bool cExplosive::PutOut() {
    if (mFuseState != FUSE_IDLE && mFuseState != FUSE_LIT_HERE) return false;
    mFuseState = FUSE_IDLE;
    if (mOwnerProp->mTransform != nullptr) mOwnerProp->mTransform->mFlag2 &= ~FLAG2_LIT;
    ClearKeyedTimer(FUSE_TIMER);
    ClearKeyedTimer(USE_TIMER);
    return true;
}

void cExplosive::DetonateNow() {
    if (mFuseState >= FUSE_DETONATING) return;
    mFuseState = FUSE_DETONATING;
    GetGameObjectServices().Detonate(*this);
}

void cExplosive::Reset() {
    for (tValueKey& record : mValueKeys) record = tValueKey();
    for (int32_t& counter : mCounters) counter = 0;
    mFlagByte = 0;
    if (mOwnerProp->mTransform != nullptr) mOwnerProp->mTransform->mFlag2 &= ~FLAG2_LIT;
    mTargetPoint = COORD3(0.0f, 0.0f, 0.0f);
    cPlayerWeapon::Reset();
}

void cExplosive::Update(float seconds) {
    cPlayerWeapon::Update(seconds);
    cGameObjectServices& services = GetGameObjectServices();
    switch (mFuseState) {
        case FUSE_LIT_HERE:
            mFuse -= seconds;
            if (mFuse < 0.0f) DetonateNow();
            services.UpdateWeaponEffects(*this, seconds);
            break;
        case FUSE_LIT_ELSEWHERE:
            // The controlling machine detonates; this one only keeps the time left.
            mFuse = std::max(0.0f, mFuse - seconds);
            break;
        case FUSE_DETONATING:
            services.Explode(*this);
            mFuseState = FUSE_EXPLODED;
            break;
        default: break;
    }
}

const cBaseItem* cExplosive::SetItemDefinition(const cBaseItem* definition) {
    const cBaseItem* result = cPlayerWeapon::SetItemDefinition(definition);
    const cExplosiveItem* item = AsItem<cExplosiveItem>(definition);
    if (item != nullptr) {
        const float variance = item->mMaxDelayVariation;
        mDefaultFuse = item->mDetonationDelay + RandomFloatRange(-variance, variance);
        mFuse = mDefaultFuse;
    }
    return result;
}

void cExplosive::TakeDamage(float damage, const COORD3* hitPosition) {
    mOwnerProp->ApplyDamage(damage, hitPosition);
    if (mInfo.mIgniteOnDamage) Ignite(-1.0f);
}

void cExplosive::Hit() {
    cPlayerWeapon::Hit();
    if (GetHealthFraction() >= HIT_IGNITE_HEALTH) return;
    const cExplosiveItem* item = AsItem<cExplosiveItem>(mOwnerProp->mItemDef);
    Ignite(0.5f * (item != nullptr ? item->mDetonationDelay : mDefaultFuse));
}

void cExplosive::Equip(int32_t value) {
    if (mOwnerProp->GetItemNameHash() == SINGLE_ROCKET_HASH) Ignite(-1.0f);
    cPlayerWeapon::Equip(value);
}

void cExplosive::OnUseBlocked(bool weaponBlocked) {
    if (weaponBlocked && mFuseState < FUSE_DETONATING) DetonateNow();
    cPlayerWeapon::OnUseBlocked(weaponBlocked);
}

bool cExplosive::StorePoint(int32_t index, const COORD3& point) {
    if (mFuseState != FUSE_LIT_HERE) return false;
    if (index < 0 || index >= NUM_POINTS) {
        dbLog("cExplosive::StorePoint: index %d outside the %d points\n", index, NUM_POINTS);
        return false;
    }
    mPoints[index] = point;
    return true;
}

bool cExplosive::ReadPoint(int32_t index, COORD3& out) const {
    if (mFuseState != FUSE_DETONATING && mFuseState != FUSE_EXPLODED) return false;
    const uint32_t hash = mOwnerProp->GetItemNameHash();
    if (hash != BRASSWINGBALL_HASH && hash != FIREBALL_HASH) return false;
    if (index < 0 || index >= NUM_POINTS) return false;
    out = mPoints[index];
    return true;
}
