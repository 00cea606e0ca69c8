// The shot ray: one multi-hit query per shot, cut to the firearm's punch-through count, with each hit
// classified by the game object behind it.
#include "source/common/ai/weaponmanager/shotray.h"

#include <cmath>

#include "library/physicslib/common/physicsproxyobject.h"
#include "source/common/ai/aimanager.h"
#include "source/common/ai/environmentmanager/dynamicprop.h"
#include "source/common/ai/environmentmanager/launchers.h"
#include "source/common/ai/physics/actorproxies.h"
#include "source/common/ai/physics/worldcollisionlistener.h"
#include "source/common/ai/weaponmanager/weaponmanager.h"
#include "source/common/ai/zombieinfo.h"
#include "source/common/assets/assetfactoryobjects/item/actoritems.h"
#include "source/common/assets/assetfactoryobjects/item/weapon/weaponitems.h"
#include "source/common/assets/gameactors/gameactor.h"
#include "source/common/assets/gameactors/humanactor.h"
#include "source/common/core/scene.h"

namespace {

// A close-range gun's first hit nearer than this to the muzzle takes the whole shot.
constexpr float CLOSE_MUZZLE_DISTANCE = 1.0f;

// Null for a missing prop, a prop without an item, or an item that is no firearm, so callers need
// a single null check.
const cFirearmItem* FirearmOf(const cDynamicProp* prop) {
    return prop != nullptr && prop->mItemDef != nullptr ? prop->mItemDef->As<cFirearmItem>() : nullptr;
}

float Length(const COORD3& v) { return std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z); }

// A close-range gun (reticle type 4) aimed in range mode whose shots may punch through: its first hit
// decides up close.
bool CloseMuzzleGuard(cScene* scene, const tShotRay& ray) {
    // Each missing piece (scene, player, weapon manager) means no guard, and the cast then keeps
    // its full punch-through limit.
    if (scene == nullptr) return false;
    cGameActor* player = scene->GetPlayerOrNPC(scene->GetLocalUserPlayer(), 0);
    cAIManager* ai = scene->GetAIManager();
    const auto* weapons =
        ai != nullptr ? static_cast<const cWeaponManager*>(ai->GetMember(AI_MEMBER_WEAPON_MANAGER)) : nullptr;
    if (player == nullptr || weapons == nullptr || !weapons->IsRangeMode()) return false;
    const cFirearmItem* firearm = FirearmOf(player->GetStatusInfo().GetHeldObject());
    if (firearm == nullptr || firearm->mReticleType != cWeaponAim::RETICLE_CLOSE_RANGE ||
        firearm->mZombiePunchThroughCount <= 1)
        return false;
    // The fraction is turned into a distance by the ray's length: on a ray 100 long a first hit at
    // 0.005 is 0.5 away and triggers the guard, one at 0.02 is 2 away and does not.
    tShotHit hit;
    return ShotRayCast(ray.mStart, ray.mEnd, &hit) &&
           hit.mFraction * Length(ray.mEnd - ray.mStart) < CLOSE_MUZZLE_DISTANCE;
}

}  // namespace

// The collidable's type decides how its owner pointer is read, since the owner is untyped. A known
// type with no usable owner still gives SHOT_HIT_NOTHING, except static geometry.
tShotTarget ClassifyShotHit(const cPhysicsObject* collidable) {
    tShotTarget target;
    if (collidable == nullptr) return target;
    auto* object = const_cast<cPhysicsObject*>(collidable);
    switch (collidable->mType) {
        case PLAYER_PROXY_TYPE:
        case NPC_PROXY_TYPE: {
            cPhysicsObject* proxy = object->AsKind1();
            void* actor = proxy != nullptr ? static_cast<cPhysicsProxyObject*>(proxy)->mProxyOwner : nullptr;
            if (actor != nullptr) target = {SHOT_HIT_ACTOR, actor};
            break;
        }
        case cWorldCollisionListener::TYPE_ZOMBIE:
        case cWorldCollisionListener::TYPE_RAGDOLL: {
            // A zombie's character proxy names it as the proxy's owner, a ragdoll bone as its own.
            cPhysicsObject* proxy =
                collidable->mType == cWorldCollisionListener::TYPE_ZOMBIE ? object->AsKind1() : nullptr;
            void* owner = proxy != nullptr ? static_cast<cPhysicsProxyObject*>(proxy)->mProxyOwner : collidable->mOwner;
            auto* zombie = static_cast<cZombieInfo*>(owner);
            // A record no longer in use is no target, even though its collidable was still on the
            // ray.
            if (zombie != nullptr && zombie->IsInUse()) target = {SHOT_HIT_ZOMBIE, zombie};
            break;
        }
        case cWorldCollisionListener::TYPE_STATIC:
            // Static geometry without an owner record still stops the shot: the collidable stands for it.
            target = {SHOT_HIT_WORLD, collidable->mOwner != nullptr ? collidable->mOwner : object};
            break;
        case cWorldCollisionListener::TYPE_PROP:
        case cWorldCollisionListener::TYPE_VEHICLE: {
            auto* prop = static_cast<cProp*>(collidable->mOwner);
            // Vehicles share this path and come back as SHOT_HIT_PROP; a prop that is not dynamic
            // gives nothing.
            if (prop != nullptr && prop->IsDynamic()) target = {SHOT_HIT_PROP, prop};
            break;
        }
        default: break;
    }
    return target;
}

int32_t ShotHitLimit(const cGun* gun) {
    const cFirearmItem* firearm = gun != nullptr ? FirearmOf(gun->GetOwner()) : nullptr;
    if (firearm == nullptr) return MAX_BULLET_PUNCH_THROUGH;
    // The count comes from an item file and sizes the hit query into the record: kept to what it holds.
    const int32_t count = firearm->mZombiePunchThroughCount;
    // A count of 0 still allows one hit, 3 stays 3, and 25 is cut to 10, the length of mHits.
    return count < 1 ? 1 : count > MAX_BULLET_PUNCH_THROUGH ? MAX_BULLET_PUNCH_THROUGH : count;
}

COORD3 CastShotRay(cScene* scene, tShotRay& ray, const cGun* gun) {
    COORD3 output = ray.mEnd;
    int32_t limit = ShotHitLimit(gun);
    if (CloseMuzzleGuard(scene, ray)) limit = 1;
    cGameActor* holder = gun != nullptr ? gun->GetParentActor() : nullptr;
    // The holder's proxy is left out because the ray starts at or near his body; a gun nobody
    // holds leaves out its own physics object instead.
    const cPhysicsObject* ignore = nullptr;
    if (holder != nullptr)
        ignore = holder->mProxy;
    else if (gun != nullptr && gun->GetOwner() != nullptr)
        ignore = gun->GetOwner()->GetPhysicsObject();
    // The record may carry an earlier shot, so its hits and targets are cleared before the query.
    // mHitPoints is not cleared: read an entry only where the matching hit was filled.
    for (int32_t i = 0; i < MAX_BULLET_PUNCH_THROUGH; ++i) {
        ray.mHits[i] = tShotHit();
        ray.mTargets[i] = tShotTarget();
    }
    int32_t count = ShotRayCastAllHits(ray.mStart, ray.mEnd, ignore, ray.mHits, limit);
    if (count == 0) return output;
    const COORD3 span = ray.mEnd - ray.mStart;
    // The shot stops at its farthest taken hit: from z 0 to z 100 with hits at 0.1 and 0.3 it
    // returns z 30.
    output = ray.mStart + span * ray.mHits[count - 1].mFraction;
    // A player never shoots himself: his own proxy first on the ray is no hit.
    if (holder != nullptr && holder->IsPlayer()) {
        // The query already skips holder->mProxy, so this catches another collidable that still
        // resolves to the holder.
        const tShotTarget first = ClassifyShotHit(ray.mHits[0].mCollidable);
        if (first.mKind == SHOT_HIT_ACTOR && first.mObject == holder) {
            // The hits move down one place and the freed last slot is cleared: own body, A, B
            // becomes A, B, empty. This must happen before the points and targets are filled, or
            // they would no longer match their hits.
            for (int32_t i = 1; i < count; ++i) ray.mHits[i - 1] = ray.mHits[i];
            ray.mHits[--count] = tShotHit();
        }
    }
    for (int32_t i = 0; i < count; ++i) {
        ray.mHitPoints[i] = ray.mStart + span * ray.mHits[i].mFraction;
        ray.mTargets[i] = ClassifyShotHit(ray.mHits[i].mCollidable);
    }
    return output;
}

// Differs from the gun version in that the caller names the ignored body and the limit, and no
// holder is filtered out of the hits afterwards.
COORD3 CastShotRay(cScene* scene, tShotRay& ray, const cPhysicsObject* ignore, int32_t limit) {
    limit = limit < 1 ? 1 : limit > MAX_BULLET_PUNCH_THROUGH ? MAX_BULLET_PUNCH_THROUGH : limit;
    if (CloseMuzzleGuard(scene, ray)) limit = 1;
    for (int32_t i = 0; i < MAX_BULLET_PUNCH_THROUGH; ++i) {
        ray.mHits[i] = tShotHit();
        ray.mTargets[i] = tShotTarget();
    }
    const int32_t count = ShotRayCastAllHits(ray.mStart, ray.mEnd, ignore, ray.mHits, limit);
    if (count == 0) return ray.mEnd;
    const COORD3 span = ray.mEnd - ray.mStart;
    for (int32_t i = 0; i < count; ++i) {
        ray.mHitPoints[i] = ray.mStart + span * ray.mHits[i].mFraction;
        ray.mTargets[i] = ClassifyShotHit(ray.mHits[i].mCollidable);
    }
    return ray.mStart + span * ray.mHits[count - 1].mFraction;
}

// A player has no NPC definition to test and so is never hostile here; among NPCs a single type
// counts.
bool IsHostileShotNPC(const cGameActor& actor) {
    const cNPCItem* definition = actor.IsNPC() ? actor.GetCharacterDefinition() : nullptr;
    return definition != nullptr && definition->mNPCType == cNPCItem::NPC_TYPE_BOSS_RERODIPATH;
}

bool WeaponActorHeightCheck(const cGameActor* actor, const COORD3& point) {
    constexpr float HEIGHT_BAND = 3.048037f;
    constexpr float EYE_SHARE = 0.7f;
    if (actor == nullptr) return false;
    const COORD3 position = actor->GetPosition();
    // The cheap height test comes first and saves the ray cast for points far above or below.
    if (std::fabs(point.y - position.y) > HEIGHT_BAND) return false;
    const auto* human = dynamic_cast<const cHumanActor*>(actor);
    const float height = human != nullptr ? human->GetHeight() : cHumanActor::DEFAULT_HEIGHT;
    tShotHit hit;
    // Anything on the line blocks the view. For a human 2.0 tall the ray starts 1.4 above his
    // position.
    return !ShotRayCast(position + COORD3(0.0f, EYE_SHARE * height, 0.0f), point, &hit);
}

bool ShotZombieHasBody(const cZombieInfo& zombie) {
    return zombie.mBodyPart != nullptr && zombie.mPoseBuffer != nullptr;
}

// Measures the point against the midpoints of each limb's two bone segments and keeps the nearest
// limb. Limbs already removed are skipped, so a shot at a lost arm goes to the nearest limb that
// is left.
int32_t FindShotLimb(const cZombieInfo& zombie, const COORD3& point) {
    // Each row is a limb and its three bones in order. The first row carries the no-limb number
    // and is never measured; the head repeats its last bone because it has one segment.
    static constexpr struct {
        int32_t mLimb;
        int32_t mBones[3];
    } ROWS[] = {{8, {3, 12, 13}},  {0, {14, 15, 15}}, {1, {18, 20, 22}},
                {2, {24, 26, 28}}, {3, {4, 5, 6}},    {4, {7, 8, 9}}};
    constexpr int32_t NO_LIMB = 8;
    constexpr float LOST = 101.0f;
    // A bone without a matrix is put at 1e20, where the squared distance overflows to infinity, so
    // a segment that uses it can never win.
    auto bone = [&zombie](int32_t index) {
        MATRIX44 matrix;
        return zombie.GetPoseBoneMatrix(index, &matrix) ? matrix.GetTranslation() : COORD3(1e20f, 1e20f, 1e20f);
    };
    int32_t best = NO_LIMB;
    float bestDistance = LOST;
    for (const auto& row : ROWS) {
        float distance = LOST;
        if (row.mLimb != NO_LIMB && (zombie.mRemovedLimbs & (1u << row.mLimb)) == 0) {
            const COORD3 a = bone(row.mBones[0]), b = bone(row.mBones[1]), c = bone(row.mBones[2]);
            distance = Length(point - (a + b) * 0.5f);
            if (row.mBones[1] != row.mBones[2]) distance = std::fmin(distance, Length(point - (b + c) * 0.5f));
        }
        // The first row of the smallest distance wins, as a stable ascending sort leaves it.
        if (distance < bestDistance) {
            bestDistance = distance;
            best = row.mLimb;
        }
    }
    // LOST lies above this bound, so a zombie with every limb removed gives 8, as does a point 100
    // or more from all of them.
    return bestDistance < 100.0f ? best : NO_LIMB;
}
