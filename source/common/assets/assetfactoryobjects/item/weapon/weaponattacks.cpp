// Where a landed attack becomes damage and a hit: the weapons' damage rules and the melee hit of a
// non-player character's weapon, handed to the AI manager's hit processing.
#include <cmath>

#include "library/systemlib/common/hash.h"
#include "library/systemlib/common/math.h"
#include "source/common/ai/aimanager.h"
#include "source/common/ai/environmentmanager/prop.h"
#include "source/common/ai/environmentmanager/propnametables.h"
#include "source/common/ai/hitinfo.h"
#include "source/common/ai/thememanager/thememanager.h"
#include "source/common/ai/zombieinfo.h"
#include "source/common/ai/zombiemanager.h"
#include "source/common/assets/assetfactoryobjects/item/item_local.h"
#include "source/common/assets/assetfactoryobjects/item/weapon/playerweaponitem.h"
#include "source/common/assets/assetfactoryobjects/item/weapon/weaponitems.h"
#include "source/common/assets/gameactors/gameactor.h"
#include "source/common/core/scene.h"
#include "source/common/storage/playerdatatracker.h"

namespace {

// The timed effect that makes an actor hit harder, and by how much.
constexpr int32_t STRENGTH_TIMED_EFFECT = 9;
constexpr float STRENGTH_FACTOR = 1.25f;
// The zombie kind that takes melee hits only inside its hit window.
constexpr int32_t WINDOWED_ZOMBIE_KIND = 5;
constexpr uint32_t HIT_WINDOW_EVENT = 0xE66014ADu;
constexpr int32_t QUEEN_BEE_JAR = 36;

bool IsBeeProofBodyType(int32_t bodyType) { return (bodyType >= 22 && bodyType <= 26) || bodyType == 28; }

cAIManager* AIManagerOf(const cGameActor* actor) {
    cScene* scene = actor != nullptr && actor->mGameScene != nullptr ? actor->mGameScene : itemlocal::GameScene();
    return scene != nullptr ? scene->GetAIManager() : nullptr;
}

}  // namespace

float cWeaponItem::GetAttackDamage(const tHitSource&, const tHitInfo*, const cProp*, const tDamageScale*,
                                   const COORD3&) const {
    return mMaxDamageDealtPerAttack;
}

bool cWeaponItem::HitZombie(cGameActor*, cZombieInfo*, cProp*, const tHitContext*, const COORD3&, const COORD3&,
                            const COORD3&) const {
    return false;
}

float cNPCWeaponItem::GetAttackDamage(const tHitSource&, const tHitInfo*, const cProp*, const tDamageScale* scale,
                                      const COORD3&) const {
    const float factor = scale != nullptr && scale->mScale > 0.0f ? scale->mScale : 1.0f;
    const float damage = mMaxDamageDealtPerAttack * factor;
    return damage == 0.0f ? DEFAULT_DAMAGE : damage;
}

float cPlayerWeaponItem::GetAttackDamage(const tHitSource& source, const tHitInfo*, const cProp*,
                                         const tDamageScale* scale, const COORD3&) const {
    if (source.mKind != tHitSource::KIND_ACTOR || source.mActor == nullptr)
        return source.mKind == tHitSource::KIND_OTHER ? mMaxDamageDealtPerAttack : 0.0f;
    const cGameActor* actor = source.mActor;
    const cHumanStatusInfo& status = actor->GetStatusInfo();
    float boost = status.HasActiveTimedEntry(STRENGTH_TIMED_EFFECT) ? STRENGTH_FACTOR : 1.0f;
    if (scale != nullptr) boost *= scale->mScale;
    float result = mMaxDamageDealtPerAttack * boost;
    // Only a current action of the table counts: a remote player's index can be anything.
    const tItemAction* action = status.mCurrentAction >= 0 ? GetItemAction(this, status.mCurrentAction) : nullptr;
    if (action != nullptr && action->mAttackDamage > 0.0f) {
        const float d = action->mAttackDamage;
        if (!itemlocal::IsLocalPlayer(actor)) {
            result = d * boost;
        } else {
            const cThemeManager* themes = itemlocal::ThemeManager();
            const float theme =
                themes != nullptr ? themes->GetBestBonus(this, &cThemeItem::mOverallIncreaseAttackDamage) : 0.0f;
            const cPlayerDataTracker* tracker = itemlocal::PlayerDataTracker();
            const float level = tracker != nullptr ? tracker->GetAttackProgressionFactor() : 0.0f;
            result = d * (1.0f + theme + level) * boost;
        }
    }
    return result == -1.0f ? DEFAULT_DAMAGE : result;
}

float cExplosiveItem::GetAttackDamage(const tHitSource& source, const tHitInfo* hit, const cProp* prop,
                                      const tDamageScale* scale, const COORD3& point) const {
    const COORD3 from = prop != nullptr && prop->mTransform != nullptr ? prop->mTransform->mPosition : point;
    const COORD3 offset(point.x - from.x, point.y - from.y, point.z - from.z);
    const float falloff = GetFalloffDamage(offset.Length());
    if (scale != nullptr) return cPlayerWeaponItem::GetAttackDamage(source, hit, prop, scale, point);
    if (prop != nullptr && IsItemNameOfKind(prop->GetItemNameHash(), QUEEN_BEE_JAR)) {
        if (source.mKind == tHitSource::KIND_ACTOR) return 0.0f;
        const cZombieInfo* zombie = hit != nullptr ? hit->mVictimZombie : nullptr;
        if (zombie == nullptr || IsBeeProofBodyType(zombie->mBodyType)) return 0.0f;
        return zombie->mHealth;
    }
    return falloff;
}

bool cNPCWeaponItem::HitZombie(cGameActor* attacker, cZombieInfo* zombie, cProp* prop, const tHitContext* context,
                               const COORD3&, const COORD3& impactPosition, const COORD3& direction) const {
    if (zombie == nullptr) return false;
    tHitSource source;
    source.mKind = tHitSource::KIND_ACTOR;
    source.mActor = attacker;
    const float damage = GetAttackDamage(source, nullptr, prop, nullptr, impactPosition);
    if (!(zombie->mHealth > 0.0f)) return false;
    if (zombie->mKind == WINDOWED_ZOMBIE_KIND && !zombie->HasActiveAnimEvent(HIT_WINDOW_EVENT)) return false;
    cAIManager* ai = AIManagerOf(attacker);
    if (ai == nullptr) return false;
    tHitInfo hit;
    hit.mAttacker = attacker;
    hit.mVictimZombie = zombie;
    hit.mSourceObject = prop;
    hit.mDamage = damage;
    hit.mStrength = 1.0f;
    hit.mHitKind = context != nullptr ? context->mAttackKind : 0;
    hit.mHitType = tHitInfo::ClampHitType(context != nullptr ? context->mHitReaction : 1);
    // The record keeps one position: the impact's.
    hit.mPosition = impactPosition;
    hit.mDirection = direction;
    ai->ProcessHit(hit);
    return true;
}

// ---- Throws ----

cZombieInfo* AimThrowAtNearestZombie(const cZombieManager* zombies, const COORD3& throwerPosition, float throwerHeading,
                                     const COORD3& propPosition, COORD3* direction) {
    constexpr float MIN_DISTANCE_SQUARED = 50.0f;
    constexpr float HALF_CONE = PI / 4.0f;
    constexpr float RAISE = 10.0f;
    if (direction != nullptr) *direction = COORD3(0.0f, 1.0f, 0.0f);
    if (zombies == nullptr) return nullptr;
    for (int32_t i = 0;; ++i) {
        cZombieInfo* zombie = zombies->GetUpdatingZombie(i);
        if (zombie == nullptr) break;
        if (zombie->mKind != 0) continue;
        const float dx = zombie->mPosition.x - throwerPosition.x;
        const float dz = zombie->mPosition.z - throwerPosition.z;
        if (dx * dx + dz * dz <= MIN_DISTANCE_SQUARED) continue;
        if (std::fabs(AngleDifference(std::atan2(dx, dz), throwerHeading)) >= HALF_CONE) continue;
        if (direction != nullptr) {
            const COORD3 halfway((propPosition.x + zombie->mPosition.x) * 0.5f,
                                 (propPosition.y + zombie->mPosition.y) * 0.5f + RAISE,
                                 (propPosition.z + zombie->mPosition.z) * 0.5f);
            COORD3(halfway.x - propPosition.x, halfway.y - propPosition.y, halfway.z - propPosition.z)
                .GetNormalized(*direction);
        }
        return zombie;
    }
    return nullptr;
}

bool ComputeLobVelocity(const cPortableItem& definition, const COORD3& propPosition, const COORD3* target,
                        const COORD3& fallbackDirection, COORD3* velocity) {
    constexpr float APEX_ABOVE_PROP = 6.0f;
    float angle = definition.mThrowAngleDegrees * DEGREES_TO_RADIANS;
    float speed = definition.mThrowForce;
    COORD3 heading = fallbackDirection;
    bool solved = false;
    if (target != nullptr) {
        const float dx = target->x - propPosition.x;
        const float dz = target->z - propPosition.z;
        const float distance = std::sqrt(dx * dx + dz * dz);
        float launchAngle = 0.0f;
        float launchSpeed = 0.0f;
        if (BallisticLaunch(propPosition.y, propPosition.y + APEX_ABOVE_PROP, distance, launchAngle, launchSpeed)) {
            angle = launchAngle;
            speed = launchSpeed;
            COORD3(dx, 0.0f, dz).GetNormalized(heading);
            solved = true;
        }
    }
    if (velocity != nullptr) {
        const COORD3 raised(heading.x, heading.y + std::tan(angle), heading.z);
        COORD3 unit;
        raised.GetNormalized(unit);
        *velocity = unit * speed;
    }
    return solved;
}
