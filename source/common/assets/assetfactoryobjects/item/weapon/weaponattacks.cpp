// Where a landed attack becomes damage and a hit: the weapons' damage rules and the melee hit of a
// non-player character's weapon, handed to the AI manager's hit processing.
#include <algorithm>
#include <cmath>
#include <initializer_list>

#include "library/systemlib/common/hash.h"
#include "library/systemlib/common/math.h"
#include "source/common/ai/aimanager.h"
#include "source/common/ai/broadcastmanager.h"
#include "source/common/ai/environmentmanager/dynamicprop.h"
#include "source/common/ai/environmentmanager/prop.h"
#include "source/common/ai/environmentmanager/propnametables.h"
#include "source/common/ai/hitinfo.h"
#include "source/common/ai/thememanager/thememanager.h"
#include "source/common/ai/weaponmanager/launchsolver.h"
#include "source/common/ai/zombieinfo.h"
#include "source/common/animation/animstatecontroller.h"
#include "source/common/assets/assetfactoryobjects/item/item_local.h"
#include "source/common/assets/assetfactoryobjects/item/weapon/playerweaponitem.h"
#include "source/common/assets/assetfactoryobjects/item/weapon/weaponattackworld.h"
#include "source/common/assets/assetfactoryobjects/item/weapon/weaponitems.h"
#include "source/common/assets/assetmanagers/zombiemanager/zombiemanager.h"
#include "source/common/assets/gameactors/gameactor.h"
#include "source/common/core/broadcastevents.h"
#include "source/common/core/scene.h"
#include "source/common/storage/playerdatatracker.h"

namespace {

// The timed effect that makes an actor hit harder, and by how much.
constexpr int32_t STRENGTH_TIMED_EFFECT = 9;
// Enters the player weapon's damage as a multiplier: a definition value of 40 becomes 50 while the
// effect runs. The non-player rule does not read the effect.
constexpr float STRENGTH_FACTOR = 1.25f;
// The zombie kind that takes melee hits only inside its hit window.
constexpr int32_t WINDOWED_ZOMBIE_KIND = 5;
// Matched by key hash against the events active in the zombie's animation. Both melee hit methods
// refuse a windowed zombie while this event is not active.
constexpr uint32_t HIT_WINDOW_EVENT = 0xE66014ADu;
constexpr int32_t QUEEN_BEE_JAR = 36;

// Body type 27 lies between the two parts of the test and is not covered by it. The jar's damage
// rule gives 0 for the types that are.
bool IsBeeProofBodyType(int32_t bodyType) { return (bodyType >= 22 && bodyType <= 26) || bodyType == 28; }

// Prefers the scene the actor belongs to and falls back on the game scene for a null actor or one
// without a scene. The result can be null, so callers test it before use.
cAIManager* AIManagerOf(const cGameActor* actor) {
    cScene* scene = actor != nullptr && actor->mGameScene != nullptr ? actor->mGameScene : itemlocal::GameScene();
    return scene != nullptr ? scene->GetAIManager() : nullptr;
}

// The melee hit of a weapon on a zombie, as every weapon fills it.
tHitInfo MeleeZombieHit(cGameActor* attacker, cZombieInfo* zombie, cProp* prop, float damage,
                        const tHitContext* context, int32_t reaction) {
    // Contact point and direction are not filled here; each caller adds them before it processes
    // the hit.
    tHitInfo hit;
    hit.mAttacker = attacker;
    hit.mVictimZombie = zombie;
    hit.mSource = prop;
    hit.mDamage = damage;
    // Without a context the attack kind and the context word count as 0. Kind and reaction pass
    // through the clamps, so a value from a definition or an event cannot enter the record
    // unchecked.
    hit.mAttackType = tHitInfo::ClampAttackType(context != nullptr ? context->mAttackKind : 0);
    hit.mContextWord = context != nullptr ? context->mWord : 0;
    hit.mReaction = tHitInfo::ClampHitType(reaction);
    return hit;
}

}  // namespace

// The plain rule: the definition's number, whatever the source, scale or distance. The player,
// explosive and non-player weapons override it.
float cWeaponItem::GetAttackDamage(const tHitSource&, const tHitInfo*, const cProp*, const tDamageScale*,
                                   const COORD3&) const {
    return mMaxDamageDealtPerAttack;
}

// A weapon without an override lands no melee hit on a zombie, and false tells the caller so.
bool cWeaponItem::HitZombie(cGameActor*, cZombieInfo*, cProp*, const tHitContext*, const COORD3&, const COORD3&,
                            const COORD3&) const {
    return false;
}

float cNPCWeaponItem::GetAttackDamage(const tHitSource&, const tHitInfo*, const cProp*, const tDamageScale* scale,
                                      const COORD3&) const {
    // A scale of zero or less counts as no scale at all, so it cannot turn the damage to nothing
    // or below.
    const float factor = scale != nullptr && scale->mScale > 0.0f ? scale->mScale : 1.0f;
    const float damage = mMaxDamageDealtPerAttack * factor;
    // An exact zero means the definition gives no damage of its own, and the default takes its
    // place. The test comes after scaling, which cannot itself make a zero of an ordinary value.
    return damage == 0.0f ? DEFAULT_DAMAGE : damage;
}

float cPlayerWeaponItem::GetAttackDamage(const tHitSource& source, const tHitInfo*, const cProp*,
                                         const tDamageScale* scale, const COORD3&) const {
    // Without an actor there is no status to read. A source of the other kind still deals the
    // weapon's flat damage; the remaining kinds, and an actor source whose actor is null, deal
    // none.
    if (source.mKind != tHitSource::KIND_ACTOR || source.mActor == nullptr)
        return source.mKind == tHitSource::KIND_OTHER ? mMaxDamageDealtPerAttack : 0.0f;
    const cGameActor* actor = source.mActor;
    const cHumanStatusInfo& status = actor->GetStatusInfo();
    float boost = status.HasStatusEffect(STRENGTH_TIMED_EFFECT) ? STRENGTH_FACTOR : 1.0f;
    // Here the scale multiplies as it stands, unlike the non-player rule: a scale of 0 gives 0
    // damage.
    if (scale != nullptr) boost *= scale->mScale;
    float result = mMaxDamageDealtPerAttack * boost;
    // Only a current action of the table counts: a remote player's index can be anything.
    const tItemAction* action = status.mCurrentAction >= 0 ? GetItemAction(this, status.mCurrentAction) : nullptr;
    // An action's damage replaces the weapon's own instead of adding to it. The default of -1, and
    // 0 as well, leave the weapon's damage in force.
    if (action != nullptr && action->mAttackDamage > 0.0f) {
        const float d = action->mAttackDamage;
        // The theme and progression bonuses are added for the local player alone. An attack by any
        // other actor takes the action's damage times the boost.
        if (!itemlocal::IsLocalPlayer(actor)) {
            result = d * boost;
        } else {
            const cThemeManager* themes = itemlocal::ThemeManager();
            const float theme =
                themes != nullptr ? themes->GetBestBonus(this, &cThemeItem::mOverallIncreaseAttackDamage) : 0.0f;
            const cPlayerDataTracker* tracker = itemlocal::PlayerDataTracker();
            const float level = tracker != nullptr ? tracker->GetAttackProgressionFactor() : 0.0f;
            // The two bonuses add up first and the boost multiplies the sum. With d 40, theme 0.2,
            // level 0.1 and the strength effect, the result is 40 * 1.3 * 1.25 = 65.
            result = d * (1.0f + theme + level) * boost;
        }
    }
    // A result of exactly -1, as an unscaled definition value of -1 gives, stands for unset and
    // becomes the default damage.
    return result == -1.0f ? DEFAULT_DAMAGE : result;
}

float cExplosiveItem::GetAttackDamage(const tHitSource& source, const tHitInfo* hit, const cProp* prop,
                                      const tDamageScale* scale, const COORD3& point) const {
    // The blast is centred on the prop. Without a prop or its transform the centre is the hit
    // point itself, the distance is 0 and the falloff is taken at its centre value.
    const COORD3 from = prop != nullptr && prop->mTransform != nullptr ? prop->mTransform->mPosition : point;
    const COORD3 offset(point.x - from.x, point.y - from.y, point.z - from.z);
    const float falloff = GetFalloffDamage(offset.Length());
    // A given scale switches to the player weapon's rule: the falloff is dropped, and the jar's
    // special case below is not reached either.
    if (scale != nullptr) return cPlayerWeaponItem::GetAttackDamage(source, hit, prop, scale, point);
    // The jar does nothing when the source is an actor, when there is no victim zombie in the hit,
    // or when the body type is proof against it.
    if (prop != nullptr && IsItemNameOfKind(prop->GetItemNameHash(), QUEEN_BEE_JAR)) {
        if (source.mKind == tHitSource::KIND_ACTOR) return 0.0f;
        const cZombieInfo* zombie = hit != nullptr ? hit->mVictimZombie : nullptr;
        if (zombie == nullptr || IsBeeProofBodyType(zombie->mBodyType)) return 0.0f;
        // The damage equals the health the zombie has left, so it is enough to kill whatever that
        // health is, and distance plays no part.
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
    // Written as a negated comparison so that a health that is not a number is refused along with
    // zero and negative health.
    if (!(zombie->mHealth > 0.0f)) return false;
    // This rule covers the one kind; the player's hit applies the same window to three kinds.
    if (zombie->mKind == WINDOWED_ZOMBIE_KIND && !zombie->HasActiveAnimEvent(HIT_WINDOW_EVENT)) return false;
    cAIManager* ai = AIManagerOf(attacker);
    if (ai == nullptr) return false;
    // Without a context the reaction is 1, the same fallback that ReactionOr gives.
    tHitInfo hit =
        MeleeZombieHit(attacker, zombie, prop, damage, context, context != nullptr ? context->mHitReaction : 1);
    // The record keeps one position: the impact's.
    hit.mContactPoint = impactPosition;
    hit.mImpactDirection = direction;
    // The manager's answer is not used here: true means the hit was handed over, not that it took
    // effect.
    ai->ProcessHit(hit);
    return true;
}

// ---- Throws ----

cZombieInfo* AimThrowAtNearestZombie(const cZombieManager* zombies, const COORD3& throwerPosition, float throwerHeading,
                                     const COORD3& propPosition, COORD3* direction) {
    constexpr float MIN_DISTANCE_SQUARED = 50.0f;
    constexpr float HALF_CONE = PI / 4.0f;
    constexpr float RAISE = 10.0f;
    // Written before any test, so a caller that gets null back still holds a usable direction.
    if (direction != nullptr) *direction = COORD3(0.0f, 1.0f, 0.0f);
    if (zombies == nullptr) return nullptr;
    for (int32_t i = 0;; ++i) {
        // The manager's list is walked by index until it gives null, which marks its end.
        cZombieInfo* zombie = zombies->GetUpdatingZombie(i);
        if (zombie == nullptr) break;
        if (zombie->mKind != 0) continue;
        const float dx = zombie->GetPosition().x - throwerPosition.x;
        const float dz = zombie->GetPosition().z - throwerPosition.z;
        // Distance is measured on the ground plane. The limit is a squared one, so zombies nearer
        // than about 7.07 units, or exactly that far, are passed over.
        if (dx * dx + dz * dz <= MIN_DISTANCE_SQUARED) continue;
        // The bearing is atan2(x, z), so 0 looks along +z, as in Facing. The difference is taken
        // by AngleDifference so that headings on either side of the wrap compare properly; 45
        // degrees or more to a side is refused.
        if (std::fabs(AngleDifference(std::atan2(dx, dz), throwerHeading)) >= HALF_CONE) continue;
        if (direction != nullptr) {
            const COORD3 halfway((propPosition.x + zombie->GetPosition().x) * 0.5f,
                                 (propPosition.y + zombie->GetPosition().y) * 0.5f + RAISE,
                                 (propPosition.z + zombie->GetPosition().z) * 0.5f);
            // For a prop at (0, 1, 0) and a zombie at (20, 1, 0) the halfway point is (10, 11, 0).
            // The offset is then (10, 10, 0), and the direction points 45 degrees upward.
            COORD3(halfway.x - propPosition.x, halfway.y - propPosition.y, halfway.z - propPosition.z)
                .GetNormalized(*direction);
        }
        // The first zombie that passes the tests wins, in the manager's order; no distances are
        // compared between candidates.
        return zombie;
    }
    return nullptr;
}

bool ComputeLobVelocity(const cPortableItem& definition, const COORD3& propPosition, const COORD3* target,
                        const COORD3& fallbackDirection, COORD3* velocity) {
    constexpr float APEX_ABOVE_PROP = 6.0f;
    // The definition's angle and force stand until a launch is solved, so a target that cannot be
    // solved falls back to the same throw as no target.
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
        // The launch is solved from the prop's height, the apex height and the ground distance.
        // The target's own height does not enter into it.
        if (BallisticLaunch(propPosition.y, propPosition.y + APEX_ABOVE_PROP, distance, launchAngle, launchSpeed)) {
            angle = launchAngle;
            speed = launchSpeed;
            // The heading is flattened, because the launch angle alone has to supply the lift.
            COORD3(dx, 0.0f, dz).GetNormalized(heading);
            solved = true;
        }
    }
    // The velocity is optional; the return value tells whether a target was solved even when it is
    // null.
    if (velocity != nullptr) {
        // Adding the tangent to a level unit heading pitches it by exactly that angle: 45 degrees
        // adds 1, giving equal parts forward and up. Normalising afterwards keeps the length of
        // the velocity equal to the speed.
        const COORD3 raised(heading.x, heading.y + std::tan(angle), heading.z);
        COORD3 unit;
        raised.GetNormalized(unit);
        *velocity = unit * speed;
    }
    return solved;
}

// ---- The world the attack operations ask ----

namespace {

cWeaponAttackWorld gNeutralAttackWorld;
// Starts at the neutral world and is set through SetWeaponAttackWorld, which replaces null by the
// neutral one. The attack code can therefore use it without a null test.
cWeaponAttackWorld* gAttackWorld = &gNeutralAttackWorld;

// The buttons that start a player's plain attacks, and what marks an aimed attack.
constexpr int32_t PLAIN_ATTACK_BUTTONS[] = {11, 4, 94};
constexpr int32_t AIMED_COMBO_COUNTER = 9;
constexpr int32_t AIMED_STATE = 29;
// Zombie kinds of the melee rules.
constexpr int32_t WINDOWED_KINDS[] = {5, 28, 45};
constexpr int32_t LIMB_EXPLODER_KIND = 6;
constexpr uint32_t LIMB_EXPLODER_FLAG = 0x2000;
constexpr int32_t UNSYNCHRONISED_KIND = 23;
constexpr int32_t NUM_LIMBS = 8;
constexpr float LIMB_EXPLODE_DISTANCE = 0.25f;
// Synchronised impacts.
constexpr float SYNC_HEIGHT_TOLERANCE = 0.2f;
constexpr float CHEST_HEIGHT = 0.35f;
// About 20 degrees to each side of the attacker's heading.
constexpr float SIDE_RAY_ANGLE = 0.3490659f;
constexpr float FREE_SPOT_AHEAD = 2.2f;
constexpr float FREE_SPOT_BACK = 0.3f;
constexpr int32_t FREE_SPOT_CONTACTS = 10;
constexpr uint32_t FREE_SPOT_KIND_BITS = 0x43;
constexpr float FREE_SPOT_RAY_RAISE = 0.1f;
constexpr int32_t SPIKED_BAT = 260;
constexpr int32_t MINING_PICK = 46;
// Throws.
constexpr int32_t BASEBALL = 2;
constexpr int32_t FOOTBALL = 69;
constexpr int32_t LAWN_DART = 77;
constexpr int32_t STICKY_BOMB = 133;
constexpr int32_t FREEZER_BOMB = 258;
constexpr float BASEBALL_HIT_SECONDS = 12.0f;
// A charge at or below this adds nothing; above it the whole charge counts, not just the part
// beyond the threshold.
constexpr float CHARGE_THRESHOLD = 1.5f;
constexpr float CHARGE_BONUS = 5.0f;
// 45 feet in the units of the other lengths here, where one foot is 0.3048037.
constexpr float TARGET_RADIUS = 13.716166f;
constexpr float FOOTBALL_RADIUS = 30.0f;
constexpr float LOB_RADIUS = 33.0f;
constexpr uint32_t THROW_TARGET_KINDS = 65517;
constexpr float CHARACTER_HEIGHT = 1.828822f;
constexpr float TWO_FEET = 0.6096074f;
constexpr float FIVE_FEET = 1.5240185f;
constexpr float ONE_FOOT = 0.3048037f;
// Ten feet squared, so the search for a head can compare squared distances and needs no square
// root.
constexpr float TEN_FEET_SQUARED = 9.290529f;
constexpr float RADIANS_TO_DEGREES = 57.295776f;
constexpr float NOTICE_REPEAT_SECONDS = 1.5f;
constexpr int32_t HEAD_BONE = 15;
constexpr int32_t PLACED_ON_HEAD_KIND = 13;

// Heading 0 gives +z and a quarter turn gives +x. The headings taken from atan2(x, z) elsewhere
// rely on this same convention.
COORD3 Facing(float heading) { return COORD3(std::sin(heading), 0.0f, std::cos(heading)); }
// Runs from the first point to the second. The order matters: swapping the arguments reverses
// throws and turns.
COORD3 Offset(const COORD3& from, const COORD3& to) { return COORD3(to.x - from.x, to.y - from.y, to.z - from.z); }
float HorizontalDistance(const COORD3& from, const COORD3& to) {
    const float dx = to.x - from.x;
    const float dz = to.z - from.z;
    return std::sqrt(dx * dx + dz * dz);
}
// A prop that is null or has no transform yet counts as lying at the origin, and RotationOf gives
// a default rotation for it.
COORD3 PositionOf(const cProp* prop) {
    return prop != nullptr && prop->mTransform != nullptr ? prop->mTransform->mPosition : COORD3(0.0f, 0.0f, 0.0f);
}
QUAT RotationOf(const cProp* prop) {
    return prop != nullptr && prop->mTransform != nullptr ? prop->mTransform->mRotation : QUAT();
}
// Compares by index in the item name table, while the overload below compares by the hash of a
// written name. Both answer false for a null prop.
bool IsPropNamed(const cProp* prop, int32_t index) {
    return prop != nullptr && IsItemNameOfKind(prop->GetItemNameHash(), index);
}
bool IsPropNamed(const cProp* prop, const char* name) {
    return prop != nullptr && prop->GetItemNameHash() == HashName(name);
}
const cZombieManager* ZombieManagerOf(const cGameActor* actor) {
    const cScene* scene = actor != nullptr && actor->mGameScene != nullptr ? actor->mGameScene : itemlocal::GameScene();
    return scene != nullptr ? scene->GetZombieManager() : nullptr;
}
float GameClock(const cGameActor* actor) {
    const cAIManager* ai = AIManagerOf(actor);
    return ai != nullptr ? ai->GetGameClockSeconds() : 0.0f;
}
// The event is dropped without notice when the scene has no AI manager or that manager has no
// broadcast manager.
void Broadcast(const cGameActor* actor, cBroadcastEvent& event) {
    cAIManager* ai = AIManagerOf(actor);
    cBroadcastManager* broadcasts = ai != nullptr ? ai->GetBroadcastManager() : nullptr;
    if (broadcasts != nullptr) broadcasts->Broadcast(event, __FILE__, __LINE__);
}
cDynamicProp* AsDynamic(cProp* prop) {
    return prop != nullptr ? static_cast<cDynamicProp*>(prop->AsDynamicProp()) : nullptr;
}

// The reaction of an action, -1 giving the context's (1 without a context).
int32_t ReactionOr(int32_t reaction, const tHitContext* context, bool fatal) {
    if (reaction != -1) return reaction;
    if (context == nullptr) return 1;
    return fatal ? context->mFatalHitReaction : context->mHitReaction;
}

// The lob's launch angle (radians, upward positive, the flatter one) over the horizontal distance to a
// point that much higher; false when the speed cannot reach it. A throw with no speed or no distance
// is never solved here, though the shared solver would lift the speed to its least.
bool SolveLobAngle(float speed, float distance, float height, float* angle) {
    // The negated comparisons also refuse values that are not numbers.
    if (!(distance > 0.0f) || !(speed > 0.0f)) return false;
    float pitch = 0.0f;
    // The throw is reduced to a vertical plane: ground distance along x and height along y. The
    // solver's pitch is negated on return, so that a positive angle means upward to the callers.
    if (!SolveLaunchAngle(COORD3(distance, height, 0.0f), speed, -GRAVITY, &pitch)) return false;
    *angle = -pitch;
    return true;
}

// A direction raised by the tangent of the angle, normalised, at the speed.
COORD3 Launch(const COORD3& direction, float angle, float speed) {
    COORD3 unit;
    // For a level unit direction the result has exactly the given pitch: at 45 degrees and speed
    // 10 it moves about 7.07 forward and 7.07 up. A direction that already slopes has the tangent
    // added to its slope.
    COORD3(direction.x, direction.y + std::tan(angle), direction.z).GetNormalized(unit);
    return unit * speed;
}

// The direction of a throw without a target: the camera's while aiming, else the thrower's facing.
COORD3 UntargetedDirection(cWeaponAttackWorld& world, const cGameActor* thrower) {
    // The camera's direction may point up or down, and Launch then adds the throw angle to that
    // slope. The thrower's facing is level.
    return world.IsAimingActive() ? world.GetCameraDirection() : Facing(thrower->GetHeading());
}

// The cone search for a throw's target from the thrower.
tZombieConeSearch ThrowSearch(const cGameActor* thrower, float searchHeading, float distance, float secondDistance,
                              float halfAngle) {
    // The search heading is separate from the actor's own, so an aimed throw can look towards the
    // aim point while the actor faces elsewhere.
    tZombieConeSearch search;
    search.mActor = thrower;
    search.mActorHeading = thrower->GetHeading();
    search.mSearchHeading = searchHeading;
    search.mKindMask = THROW_TARGET_KINDS;
    search.mDistance = distance;
    search.mSecondDistance = secondDistance;
    search.mHalfAngle = halfAngle;
    search.mAngleLimit = PI;
    return search;
}

// None of the three rays from the attacker's chest towards the zombie meets the world.
bool ChestRaysAreClear(cWeaponAttackWorld& world, const cGameActor* attacker, const cZombieInfo* zombie) {
    const COORD3 from = attacker->GetPosition();
    const COORD3 start(from.x, from.y + CHEST_HEIGHT, from.z);
    // The rays are level and as long as the ground distance, so they end about below or above the
    // zombie when it stands at another height.
    const float length = HorizontalDistance(from, zombie->GetPosition());
    for (const float turn : {0.0f, SIDE_RAY_ANGLE, -SIDE_RAY_ANGLE}) {
        const COORD3 along = Facing(attacker->GetHeading() + turn);
        const COORD3 end(start.x + along.x * length, start.y, start.z + along.z * length);
        // One blocked ray is enough to refuse, and the remaining ones are not cast.
        if (world.RayHitsWorld(start, end)) return false;
    }
    return true;
}

// A spot where the zombie's body fits in front of the attacker; false when none.
bool FindFreeSpot(cWeaponAttackWorld& world, const cGameActor* attacker, const cZombieInfo* zombie, COORD3* spot) {
    const COORD3 from = attacker->GetPosition();
    const COORD3 facing = Facing(attacker->GetHeading());
    const COORD3 ahead(from.x + facing.x * FREE_SPOT_AHEAD, from.y, from.z + facing.z * FREE_SPOT_AHEAD);
    tWorldContact contacts[FREE_SPOT_CONTACTS];
    // The count is capped at the size of the array, so a query that reports more contacts than it
    // was given room for cannot lead the loop past the end.
    const int32_t count =
        std::min(world.QueryBodyContacts(zombie, ahead, contacts, FREE_SPOT_CONTACTS), FREE_SPOT_CONTACTS);
    for (int32_t i = 0; i < count; ++i) {
        const tWorldContact& contact = contacts[i];
        if ((contact.mKindBits & FREE_SPOT_KIND_BITS) == 0) continue;
        // Contacts less than 0.2 from the zombie's own height are passed over; only those clearly
        // higher or lower decide the spot.
        if (std::fabs(contact.mPosition.y - zombie->GetPosition().y) < SYNC_HEIGHT_TOLERANCE) continue;
        // The spot lies 2.5 back from the contact against the attacker's facing. With the attacker
        // at the origin facing +z and a contact at z 3, it is at z 0.5.
        const float back = FREE_SPOT_AHEAD + FREE_SPOT_BACK;
        *spot =
            COORD3(contact.mPosition.x - facing.x * back, contact.mPosition.y, contact.mPosition.z - facing.z * back);
        const COORD3 rayFrom(from.x, from.y + FREE_SPOT_RAY_RAISE, from.z);
        const COORD3 rayTo(spot->x, spot->y + FREE_SPOT_RAY_RAISE, spot->z);
        // The first contact that qualifies settles the matter: if the way from the attacker to its
        // spot is blocked, later contacts are not tried.
        return !world.RayHitsWorld(rayFrom, rayTo);
    }
    *spot = from;
    // With no contact in the way the spot is the attacker's own position, which makes the sync
    // offset taken from it zero.
    return true;
}

}  // namespace

bool cWeaponAttackWorld::HasActiveAnimEvent(const cGameActor* actor, uint32_t keyHash) {
    return actor != nullptr && actor->HasActiveAnimEvent(keyHash);
}

const cPlayerWeaponItem* cWeaponAttackWorld::GetHeldWeapon(const cGameActor* actor) {
    // The class is tested before the cast, so a held prop whose item is no player weapon gives
    // null. HitZombie and PlaceOnZombieHead then use their own definition's actions.
    const cDynamicProp* prop = actor != nullptr ? actor->GetStatusInfo().GetHeldProp() : nullptr;
    const cBaseItem* item = prop != nullptr ? prop->mItemDef : nullptr;
    return item != nullptr && item->IsA("cPlayerWeaponItem") ? static_cast<const cPlayerWeaponItem*>(item) : nullptr;
}

bool cWeaponAttackWorld::HoldsGun(const cGameActor* actor) {
    const cDynamicProp* prop = actor != nullptr ? actor->GetStatusInfo().GetHeldProp() : nullptr;
    // What counts is the prop's extension, not the class of its item: a prop without an extension
    // is no gun.
    return prop != nullptr && prop->GetExtension() != nullptr && prop->GetExtension()->Is(GAMEOBJECT_GUN);
}

const void* cWeaponAttackWorld::GetMainAnimWorkspace(const cGameActor* actor) {
    const cAnimStateController* main =
        actor != nullptr ? actor->GetAnimController(cGameActor::MAIN_ANIM_CONTROLLER) : nullptr;
    // The pointer serves as the identity of the animation now playing. The notices compare it with
    // a stored one to tell one swing from the next and never look inside.
    return main != nullptr ? main->GetCurrentWorkspace() : nullptr;
}

int32_t cWeaponAttackWorld::ProcessHit(cGameActor* attacker, tHitInfo& hit) {
    cAIManager* ai = AIManagerOf(attacker);
    // 0 stands for a hit that was not taken, and HitActor turns it into false.
    return ai != nullptr ? ai->ProcessHit(hit) : 0;
}

cWeaponAttackWorld& WeaponAttackWorld() { return *gAttackWorld; }
// The world is kept by plain pointer and not owned, so it must outlive its use here. Passing null
// puts the neutral world back and should come before the old one is destroyed.
void SetWeaponAttackWorld(cWeaponAttackWorld* world) { gAttackWorld = world != nullptr ? world : &gNeutralAttackWorld; }

// ---- Melee hits ----

int32_t cPlayerWeaponItem::ResolveCurrentAction(const cGameActor* attacker, int32_t fallback) const {
    // The attacker must not be null; both hit methods check that first. A player in control state
    // 0 is taken to make a plain attack, and everyone else goes on to the aiming rule.
    if (attacker->IsPlayer() && attacker->mControlState == 0) {
        for (int32_t i = 0; i < NUM_ACTIONS; ++i) {
            const tItemAction* action = GetItemAction(this, i);
            // The actions form the outer loop, so the lowest action index with any of these
            // buttons wins and the order of the buttons makes no difference.
            for (const int32_t button : PLAIN_ATTACK_BUTTONS)
                if (action != nullptr && action->mButton == button) return i;
        }
        // The caller decides what no match means: HitZombie passes 0 to get an action anyway,
        // HitActor passes -1 to stay without one.
        return fallback;
    }
    // Outside aiming there is nothing to go by, and the fallback is not used on this path.
    if (!WeaponAttackWorld().IsAimingActive()) return -1;
    for (int32_t i = 0; i < NUM_ACTIONS; ++i) {
        const tItemAction* action = GetItemAction(this, i);
        if (action != nullptr &&
            (action->mRequiredComboSeqCounter == AIMED_COMBO_COUNTER || action->mRequiredState == AIMED_STATE))
            return i;
    }
    return -1;
}

bool cPlayerWeaponItem::HitZombie(cGameActor* attacker, cZombieInfo* zombie, cProp* prop, const tHitContext* context,
                                  const COORD3&, const COORD3& impactPosition, const COORD3& direction) const {
    if (attacker == nullptr || zombie == nullptr) return false;
    cWeaponAttackWorld& world = WeaponAttackWorld();
    cHumanStatusInfo& status = attacker->GetStatusInfo();
    // The resolved action is stored in the attacker's status, not just used here. GetAttackDamage
    // and the reaction lookup below read it from there, so this has to come before both.
    if (status.mCurrentAction < 0) status.mCurrentAction = ResolveCurrentAction(attacker, 0);
    const int32_t actionIndex = status.mCurrentAction;
    const tItemAction* action = GetItemAction(this, actionIndex);

    const float baseDamage =
        GetAttackDamage(tHitSource{tHitSource::KIND_ACTOR, attacker}, nullptr, prop, nullptr, impactPosition);
    float damage = baseDamage;
    const int32_t zone = world.GetHitZone(zombie, impactPosition);
    // A point that meets no hit zone ends the hit before anything is recorded, so the same action
    // can still land with a later contact.
    if (zone == cWeaponAttackWorld::NO_HIT_ZONE) return false;
    // An action hits a given zombie once. The test pairs with RecordHitByCurrentAction at the end;
    // without it, a swing that touches for several frames would deal its damage each time.
    if (world.WasHitByCurrentAction(attacker, zombie) || world.HasNoHitFlag(zombie)) return false;
    for (const int32_t kind : WINDOWED_KINDS)
        if (zombie->mKind == kind && !zombie->HasActiveAnimEvent(HIT_WINDOW_EVENT)) return false;

    const cThemeManager* themes = itemlocal::ThemeManager();
    const float themeImpulse =
        themes != nullptr ? themes->GetBestBonus(this, &cThemeItem::mIncreasedHitReactionImpulse) : 0.0f;
    // The theme's bonus is a fraction on top: an action impulse of 10 with a bonus of 0.5 gives
    // 15. Without an action the impulse is 0.
    float impulse = (action != nullptr ? action->mImpulse : 0.0f) * (1.0f + themeImpulse);
    if (std::isnan(impulse)) impulse = 0.0f;

    // Limbs the blow takes off.
    int32_t limbBits = 0;
    bool limbDestroy = false;
    const cPlayerWeaponItem* propWeapon = nullptr;
    if (prop != nullptr) {
        // The limb data come from the definition of the prop that struck, which need not be this
        // one. Without a prop, or with one that is no player weapon, no limb is taken here and no
        // synchronised impact is played.
        const cBaseItem* definition = world.GetPropDefinition(prop);
        propWeapon = definition != nullptr ? definition->As<cPlayerWeaponItem>() : nullptr;
    }
    if (propWeapon != nullptr && propWeapon->HasLimbDestroyInfo()) {
        // The result is checked at both ends, since it becomes a shift count below. The random
        // number is drawn only for a valid limb.
        const int32_t limb = world.FindNearestLimb(zombie, impactPosition);
        if (limb >= 0 && limb < cWeaponAttackWorld::NO_LIMB &&
            world.Random01() < propWeapon->GetLimbExplodeChanceForAction(limb, actionIndex)) {
            // One bit for each limb: limb 3 sets the value 8.
            limbBits |= 1 << limb;
            limbDestroy = propWeapon->IsLimbDestroyEnabled(limb, actionIndex);
            // Losing one of these limbs is fatal: the damage is raised or lowered to exactly the
            // health left.
            if (limb == 0 || limb == 3 || limb == 4) damage = zombie->mHealth;
        }
    }
    // A second, separate limb rule. It looks at this definition's info instead of the prop's, and
    // it sends its own event without touching the limb bits or the damage of the hit record.
    if (HasLimbDestroyInfo() && zombie->mKind == LIMB_EXPLODER_KIND &&
        (world.GetKindFlags(zombie) & LIMB_EXPLODER_FLAG) != 0) {
        int32_t bits = 0;
        constexpr uint32_t ALL_FLAGS = 1 | 2 | 4 | 8 | 16;
        for (int32_t limb = 0; limb < NUM_LIMBS; ++limb) {
            // Limbs 5 and 7 are never picked by distance; limb 7 enters through the two special
            // cases below.
            if (limb == 5 || limb == 7) continue;
            if (!(world.GetLimbDistance(zombie, limb, impactPosition) < LIMB_EXPLODE_DISTANCE)) continue;
            // With all five flags set and limb 7 present, any limb near enough selects bit 7,
            // value 128. The flags do not change during the loop, so later limbs give the same
            // answer.
            if ((zombie->mFlags & ALL_FLAGS) == ALL_FLAGS && world.HasLimb(zombie, 7)) {
                bits = 128;
                continue;
            }
            if (world.HasLimb(zombie, limb)) {
                // Otherwise the first near limb that is still present is taken and the search
                // ends, so a single bit is sent.
                bits = 1 << limb;
                break;
            }
        }
        if (bits != 0) {
            // A render model slot overrides whichever limb was found and sends limb 7 in its
            // place.
            if (world.HasRenderModelSlot(zombie)) bits = 128;
            cZombieExplodeLimbsBroadcastEvent event;
            event.Set(attacker->mGameScene, context != nullptr ? context->mAttackKind : 0, 1.0f,
                      COORD3(0.0f, 0.0f, 1.0f), bits, zombie, attacker, nullptr);
            Broadcast(attacker, event);
        }
    }

    // A synchronised impact plays attacker and victim together.
    bool synchronised = false;
    // Every condition has to hold: an impact animation on a synchronised action, a body type
    // outside 22 to 26, none of the flags 1, 8 and 16, nearly equal height, and clear rays. The
    // cheap tests stand before the ray casts.
    if (propWeapon != nullptr && action != nullptr && action->mWeaponImpactAnimation >= 0 &&
        action->mImpactIsSynchronized && !(zombie->mBodyType >= 22 && zombie->mBodyType <= 26) &&
        (zombie->mFlags & (1 | 8 | 16)) == 0 &&
        std::fabs(attacker->GetPosition().y - zombie->GetPosition().y) < SYNC_HEIGHT_TOLERANCE &&
        ChestRaysAreClear(world, attacker, zombie) && zombie->mKind != UNSYNCHRONISED_KIND) {
        synchronised = true;
        // These two weapons also need room for the body, and without a free spot the hit goes on
        // unsynchronised. Other weapons synchronise where the two stand and leave the status
        // fields alone.
        if (IsItemOfKind(propWeapon, SPIKED_BAT) || IsItemOfKind(propWeapon, MINING_PICK)) {
            COORD3 spot;
            synchronised = FindFreeSpot(world, attacker, zombie, &spot);
            if (synchronised) {
                // Runs from the spot to the attacker, and is stored with the heading at the moment
                // of the hit.
                status.mSyncOffset = Offset(spot, attacker->GetPosition());
                status.mSyncHeading = attacker->GetHeading();
                status.mSyncFlags = 0;
            }
        }
    }

    // The reactions: the context's when it overrides, else the held weapon's current action.
    int32_t reaction = context != nullptr ? context->mHitReaction : 1;
    int32_t fatal = context != nullptr ? context->mFatalHitReaction : 1;
    if (context == nullptr || !context->mOverrideReactions) {
        const cPlayerWeaponItem* held = world.GetHeldWeapon(attacker);
        // The held weapon's table is asked with the index stored in the status, which may have
        // been resolved above from this definition's actions. An index that gives no usable action
        // leaves the context's reactions in place.
        const tItemAction* heldAction = GetItemAction(held != nullptr ? held : this, status.mCurrentAction);
        if (heldAction != nullptr && heldAction->IsUsable()) {
            reaction = ReactionOr(heldAction->mHitReaction, context, false);
            fatal = ReactionOr(heldAction->mFatalHitReaction, context, true);
        }
    }

    tHitInfo hit = MeleeZombieHit(attacker, zombie, prop, damage, context, reaction);
    hit.mDeathReaction = tHitInfo::ClampHitType(fatal);
    hit.mLimbMask = limbBits;
    hit.mContactPoint = impactPosition;
    hit.mImpactDirection = hit.mSliceTravelDir = direction;
    // The zone found at the start travels in the bone field.
    hit.mHitBone = zone;
    hit.mHitMagnitude = impulse;
    hit.mLimbCutFlag = limbDestroy;
    hit.mLevelTargetFlag = synchronised;
    world.ProcessHit(attacker, hit);
    // Recorded whatever ProcessHit answered, so a hit that had no effect also uses up this
    // action's turn at the zombie.
    world.RecordHitByCurrentAction(attacker, zombie);
    return true;
}

bool cWeaponItem::HitActor(cGameActor* attacker, cGameActor* victim, cProp* prop, const tHitContext* context,
                           const COORD3&, const COORD3& point) const {
    if (attacker == nullptr || victim == nullptr) return false;
    cWeaponAttackWorld& world = WeaponAttackWorld();
    bool answer = false;
    // The world can end the hit early and chooses the answer itself, so a refused hit may still be
    // reported as true.
    if (world.RefusesActorHit(attacker, victim, &answer)) return answer;
    tHitInfo hit(nullptr, victim, attacker, prop,
                 tHitInfo::ClampAttackType(context != nullptr ? context->mAttackKind : 0),
                 world.GetRelativeHeading(attacker, victim), point);
    // The source position is the attacker's, while the point handed to the constructor is where
    // the blow landed.
    hit.mRerodiHitDamageSourcePos = attacker->GetPosition();
    hit.mReaction = tHitInfo::ClampHitType(context != nullptr ? context->mHitReaction : 1);
    hit.mContextWord = context != nullptr ? context->mWord : 0;
    return world.ProcessHit(attacker, hit) != 0;
}

bool cPlayerWeaponItem::HitActor(cGameActor* attacker, cGameActor* victim, cProp* prop, const tHitContext* context,
                                 const COORD3& direction, const COORD3& point) const {
    if (attacker == nullptr) return false;
    cHumanStatusInfo& status = attacker->GetStatusInfo();
    // The fallback is -1, unlike the zombie hit's 0: an attacker for whom no action can be
    // resolved stays without one.
    if (status.mCurrentAction < 0) status.mCurrentAction = ResolveCurrentAction(attacker, -1);
    return cWeaponItem::HitActor(attacker, victim, prop, context, direction, point);
}

// ---- Prop hit notices ----

void cWeaponItem::NotifyAttackHitProp(cGameActor* attacker, cProp* hitProp, cProp* weaponProp,
                                      const tHitContext* context, const COORD3& direction, const COORD3& point) const {
    if (attacker == nullptr || hitProp == nullptr) return;
    cWeaponAttackWorld& world = WeaponAttackWorld();
    cHumanStatusInfo& status = attacker->GetStatusInfo();
    const void* workspace = world.GetMainAnimWorkspace(attacker);
    const float now = GameClock(attacker);
    // Both must hold for a notice to be dropped: the same animation and less than 1.5 seconds
    // since this prop's last notice. After one at 10.0, the same swing is silent at 10.8 and heard
    // at 11.6.
    if (workspace == status.mLastHitNoticeWorkspace && now - hitProp->mLastAttackNoticeTime < NOTICE_REPEAT_SECONDS)
        return;
    // Tested before the status is changed, so a prop on its way out does not replace the
    // remembered animation.
    if (world.IsBeingDestroyed(hitProp)) return;
    status.mLastHitNoticeWorkspace = workspace;
    world.RaiseNotification(cWeaponAttackWorld::NOTIFY_ATTACK_HIT_PROP,
                            tAttackHitNotice{attacker, hitProp, weaponProp, context, direction, point, 0, 0});
    // The time is kept on the prop and the animation on the attacker, so two attackers in turn
    // share the prop's time but not the animation test.
    hitProp->mLastAttackNoticeTime = now;
}

void cWeaponItem::NotifyAttackHitStaticProp(cGameActor* attacker, cProp* staticProp, cProp* weaponProp,
                                            const tHitContext* context, const COORD3& direction, const COORD3& point,
                                            int32_t surface, int32_t part) const {
    if (attacker == nullptr) return;
    cWeaponAttackWorld& world = WeaponAttackWorld();
    cHumanStatusInfo& status = attacker->GetStatusInfo();
    const void* workspace = world.GetMainAnimWorkspace(attacker);
    // Static props have no time limit: one notice for each animation, unless the prop has
    // breakable parts, for which every contact is reported. The remembered animation is the same
    // field the other notice uses.
    if (workspace == status.mLastHitNoticeWorkspace && !world.HasBreakableParts(staticProp)) return;
    status.mLastHitNoticeWorkspace = workspace;
    world.RaiseNotification(
        cWeaponAttackWorld::NOTIFY_ATTACK_HIT_STATIC_PROP,
        tAttackHitNotice{attacker, staticProp, weaponProp, context, direction, point, surface, part});
}

// ---- Throws ----

void cWeaponItem::OnThrowEvent(cGameActor*, const tThrowEvent&, cProp*) const {}

void cPlayerWeaponItem::OnThrowEvent(cGameActor* thrower, const tThrowEvent& event, cProp* prop) const {
    if (thrower == nullptr || prop == nullptr) return;
    // Reads the prop's position and rotation at the moment of sending, so each broadcast carries
    // the place the prop is in just then.
    const auto send = [&](const COORD3& velocity, const COORD3& spin) {
        cPropThrownBroadcastEvent thrown;
        thrown.mThrower = tEventObjectRef{tEventObjectRef::KIND_ACTOR, thrower};
        thrown.mProp = AsDynamic(prop);
        thrown.mPosition = PositionOf(prop);
        thrown.mRotation = RotationOf(prop);
        thrown.mVelocity = velocity;
        thrown.mSpin = spin;
        Broadcast(thrower, thrown);
    };
    // The three parts of the event are independent tests, not alternatives: an event with several
    // flags set carries out each of them, in this order.
    if (event.mThrow) {
        COORD3 velocity(0.0f, 0.0f, 0.0f);
        COORD3 spin(0.0f, 0.0f, 0.0f);
        if (ComputeThrow(thrower, prop, &velocity, &spin, false)) send(velocity, spin);
    }
    if (event.mTossAtZombie) {
        COORD3 direction(0.0f, 1.0f, 0.0f);
        cZombieInfo* target = AimThrowAtNearestZombie(ZombieManagerOf(thrower), thrower->GetPosition(),
                                                      thrower->GetHeading(), PositionOf(prop), &direction);
        // Set before the broadcast, and only with a target. Without one the toss is still sent,
        // straight up.
        if (target != nullptr) WeaponAttackWorld().SetHomingTarget(prop, target);
        send(direction, COORD3(0.0f, 0.0f, 0.0f));
    }
    if (event.mPlaceOnHead) PlaceOnZombieHead(thrower, prop);
}

bool cPlayerWeaponItem::ComputeThrow(cGameActor* thrower, cProp* prop, COORD3* velocity, COORD3* spin,
                                     bool rangeMode) const {
    if (thrower == nullptr || prop == nullptr) return false;
    cWeaponAttackWorld& world = WeaponAttackWorld();
    const COORD3 from = PositionOf(prop);
    // The definition's spin is given in the prop's own frame and is turned into world space by the
    // prop's present rotation.
    const COORD3 worldSpin = RotationOf(prop).RotateVector(mThrowSpin);
    const bool aiming = world.IsAimingActive();
    // These two are lobbed at a zombie. While aiming, the zombie under the aim comes first, and
    // the cone search is used when there is none.
    if (IsPropNamed(prop, LAWN_DART) || IsPropNamed(prop, STICKY_BOMB)) {
        cZombieInfo* target = aiming ? world.GetAimedZombie(thrower) : nullptr;
        if (target == nullptr) {
            const COORD3 toAim = Offset(thrower->GetPosition(), world.GetAimPoint());
            const float heading = aiming ? std::atan2(toAim.x, toAim.z) : thrower->GetHeading();
            // Half a cone of 30 degrees to each side, narrower than the 45 degrees of the ordinary
            // throw further down.
            target = world.FindZombieInCone(
                ThrowSearch(thrower, heading, LOB_RADIUS, aiming ? -1.0f : LOB_RADIUS, PI / 6.0f));
        }
        COORD3 aimAt(0.0f, 0.0f, 0.0f);
        if (target != nullptr)
            aimAt = COORD3(target->GetPosition().x, target->GetPosition().y + FIVE_FEET, target->GetPosition().z);
        // A null target makes the lob use the untargeted direction with the definition's own angle
        // and force.
        const bool solved = ComputeLobVelocity(*this, from, target != nullptr ? &aimAt : nullptr,
                                               UntargetedDirection(world, thrower), velocity);
        if (spin != nullptr) *spin = worldSpin;
        // Solved implies that a target was given, so the pointer is not null here. An unsolved lob
        // sets no homing target even when a zombie was found.
        if (solved) world.SetHomingTarget(prop, target);
        return true;
    }
    // Thrown where the thrower faces or aims, with no search for a zombie.
    if (IsPropNamed(prop, FREEZER_BOMB)) {
        if (velocity != nullptr)
            *velocity = Launch(UntargetedDirection(world, thrower), mThrowAngleDegrees * DEGREES_TO_RADIANS,
                               GetThrowForce(*this, thrower));
        if (spin != nullptr) *spin = worldSpin;
        return true;
    }
    // These two props skip the zombie already targeted, but the cone search below still applies to
    // them.
    const bool mayUseTarget = !IsPropNamed(prop, "MinigameBaseball") && !IsPropNamed(prop, "ShootingGalleryBomb");
    // Asks this definition and not the prop. It happens before the range throw's early return, so
    // baseballs thrown that way are marked as well.
    if (IsItemOfKind(this, BASEBALL)) world.OnPropHit(prop, thrower, BASEBALL_HIT_SECONDS);
    if (spin != nullptr) *spin = worldSpin;
    float speed = GetThrowForce(*this, thrower);
    const float charge = thrower->GetStatusInfo().mThrowCharge;
    // A charge of 2 adds 10 to the speed, while a charge of 1.5 adds nothing.
    if (charge > CHARGE_THRESHOLD) speed += CHARGE_BONUS * charge;
    float angle = mThrowAngleDegrees;
    // A range throw goes towards the aim point and returns before any zombie is looked for.
    if ((mReticleActiveInRangeMode || rangeMode) && aiming) {
        COORD3 direction = Offset(from, world.GetAimPoint());
        direction.y += std::tan(angle * DEGREES_TO_RADIANS);
        if (velocity != nullptr) *velocity = direction * speed;
        return true;
    }
    const float radius = IsPropNamed(prop, FOOTBALL) ? FOOTBALL_RADIUS : TARGET_RADIUS;
    cZombieInfo* target = mayUseTarget ? world.GetTargetZombie(thrower) : nullptr;
    if (target == nullptr) {
        target = world.FindZombieInCone(ThrowSearch(thrower, thrower->GetHeading(), radius, radius, PI / 4.0f));
    }
    COORD3 direction = UntargetedDirection(world, thrower);
    if (target != nullptr) {
        // Six feet less two: the throw aims about 1.22 above the zombie's position.
        const COORD3 aimAt(target->GetPosition().x, target->GetPosition().y + CHARACTER_HEIGHT - TWO_FEET,
                           target->GetPosition().z);
        const COORD3 toTarget = Offset(from, aimAt);
        float solution = 0.0f;
        // When the speed cannot reach the target, the angle and direction keep their untargeted
        // values, as if no zombie had been found.
        if (SolveLobAngle(speed, HorizontalDistance(from, aimAt), toTarget.y, &solution)) {
            // Back to degrees, because the definition's angle is in degrees and the launch below
            // converts whichever of the two is left.
            angle = solution * RADIANS_TO_DEGREES;
            // The angle alone lifts the throw: the direction runs level towards the target.
            COORD3(toTarget.x, 0.0f, toTarget.z).GetNormalized(direction);
        }
    }
    if (velocity != nullptr) *velocity = Launch(direction, angle * DEGREES_TO_RADIANS, speed);
    return true;
}

bool cPlayerWeaponItem::PlaceOnZombieHead(cGameActor* thrower, cProp* prop) const {
    if (thrower == nullptr || !mCanBePlacedOnZombie) return false;
    const cZombieManager* zombies = ZombieManagerOf(thrower);
    if (zombies == nullptr) return false;
    cWeaponAttackWorld& world = WeaponAttackWorld();
    const COORD3 from = thrower->GetPosition();
    cZombieInfo* nearest = nullptr;
    // The limit doubles as the first best distance, so a zombie at exactly ten feet or beyond is
    // never taken.
    float nearestSquared = TEN_FEET_SQUARED;
    for (int32_t i = 0;; ++i) {
        cZombieInfo* zombie = zombies->GetUpdatingZombie(i);
        if (zombie == nullptr) break;
        // A zombie that already carries a prop is passed over, so no head gets a second one.
        if (zombie->mKind == LIMB_EXPLODER_KIND || world.HasAttachedProp(zombie)) continue;
        if (!(std::fabs(zombie->GetPosition().y - from.y) < ONE_FOOT)) continue;
        const float dx = zombie->GetPosition().x - from.x;
        const float dz = zombie->GetPosition().z - from.z;
        const float squared = dx * dx + dz * dz;
        if (squared < nearestSquared) {
            nearestSquared = squared;
            nearest = zombie;
        }
    }
    if (nearest == nullptr) return false;
    const COORD3 offset = Offset(from, nearest->GetPosition());
    // Half a turn past the bearing to the zombie: the thrower ends up with its back to it.
    thrower->SetHeading(std::atan2(offset.x, offset.z) + PI);
    // The attachment is broadcast before the hit is processed, so it goes out even when the hit is
    // then answered with 0 and the method returns false.
    cAttachPropToZombieBroadcastEvent attach(thrower, nearest, AsDynamic(prop), HEAD_BONE, 0, QUAT(),
                                             COORD3(0.0f, 0.0f, 0.0f), false);
    Broadcast(thrower, attach);
    const cPlayerWeaponItem* held = world.GetHeldWeapon(thrower);
    const tItemAction* action = GetItemAction(held != nullptr ? held : this, thrower->GetStatusInfo().mCurrentAction);
    tHitInfo hit;
    hit.mAttacker = thrower;
    hit.mVictimZombie = nearest;
    hit.mSource = prop;
    hit.mHitMagnitude = 1.0f;
    hit.mAttackType = PLACED_ON_HEAD_KIND;
    // The action's fatal reaction serves for both the living and the dying case. With no context
    // to fall back on, an unset one becomes 1.
    hit.mReaction = hit.mDeathReaction =
        tHitInfo::ClampHitType(ReactionOr(action != nullptr ? action->mFatalHitReaction : -1, nullptr, true));
    return world.ProcessHit(thrower, hit) != 0;
}

// ---- Choosing the action to start ----

namespace {

constexpr uint32_t NO_ATTACK_EVENT = 0x71B489E9u;
constexpr uint32_t COMBO_WINDOW_EVENT = 0x70230E89u;
constexpr uint32_t JUMP_SPECIAL_EVENT = 0xA53D10D3u;
constexpr int32_t CHARGE_STATE = 25;
constexpr int32_t COMBO_BUTTON = 8;
constexpr int32_t COMBO_PRESS_BUTTON = 11;
constexpr int32_t AIM_MODIFIER_BUTTON = 70;
constexpr int32_t MOOSE_HEAD_ACTION = 2;
// The four coloured moose heads follow each other in the item name table.
constexpr int32_t FIRST_MOOSE_HEAD = 171;

bool IsOneOf(int32_t value, std::initializer_list<int32_t> values) {
    return std::find(values.begin(), values.end(), value) != values.end();
}
// Both ends belong to the range.
bool InRange(int32_t value, int32_t low, int32_t high) { return value >= low && value <= high; }

}  // namespace

int32_t cPlayerWeaponItem::ChooseAction(cGameActor* actor) const {
    if (actor == nullptr) return -1;
    cWeaponAttackWorld& world = WeaponAttackWorld();
    if (world.HasActiveAnimEvent(actor, NO_ATTACK_EVENT)) return -1;
    // Needed further down by actions that name a required state: without an open window they
    // cannot start.
    const bool comboWindow = world.HasActiveAnimEvent(actor, COMBO_WINDOW_EVENT);
    const cHumanStatusInfo& status = actor->GetStatusInfo();
    const int32_t state = status.GetCurrentAnimState();
    // Some of these states also count as jumping below. Landing lifts that bar, so a plain attack
    // can start as the actor comes down.
    const bool landing = IsOneOf(state, {162, 318, 642, 643});
    const bool charging = IsOneOf(state, {25, 813});
    // These states count as a jump only while the event is active.
    const bool special = IsOneOf(state, {161, 648, 746}) && world.HasActiveAnimEvent(actor, JUMP_SPECIAL_EVENT);
    const bool jumpA = IsOneOf(state, {158, 160, 690, 693}) || InRange(state, 306, 308) || InRange(state, 316, 318) ||
                       InRange(state, 639, 643) || special;
    const bool jumpB = IsOneOf(state, {157, 158, 160, 317, 640, 641, 770}) || special;
    const tItemAction* current = GetItemAction(this, status.mCurrentAction);
    // The running action can refuse to be followed, but only in these three states; in others its
    // flag has no effect.
    if (current != nullptr && IsOneOf(state, {27, 67, 122}) && current->mIgnoreAnyComboRequests) return -1;
    // While a gun is held and aimed, no action of this table starts.
    if (world.HoldsGun(actor) && world.IsAimingActive()) return -1;
    bool mooseHead = false;
    for (int32_t index = FIRST_MOOSE_HEAD; index < FIRST_MOOSE_HEAD + 4; ++index)
        mooseHead |= IsItemOfKind(this, index);
    int32_t disabled = -1;
    // The card takes away one action while the tracker reports state 0 for it. Without a card or a
    // tracker, or with a theme owner lacking the card, the value stays -1, which matches no index.
    if (mComboCard != nullptr && mComboCard->mAttackIndexToDisable != -1 && !world.HasThemeOwnerWithoutCard(this)) {
        const cPlayerDataTracker* tracker = itemlocal::PlayerDataTracker();
        if (tracker != nullptr && tracker->GetComboCardState(mComboCard->mCardIndexNumber) == 0)
            disabled = mComboCard->mAttackIndexToDisable;
    }

    const tItemAction* best = nullptr;
    int32_t result = -1;
    bool pressedCombo = false;
    for (int32_t i = 0; i < NUM_ACTIONS; ++i) {
        if (i == disabled) continue;
        const tItemAction* action = GetItemAction(this, i);
        if (action == nullptr) continue;
        // The combo button also presses button 11, and the loop starts over so that earlier
        // actions see the new press: -1 becomes 0 at the next step. The flag lets this happen
        // once, or the loop would never end.
        if (action->mButton == COMBO_BUTTON && !pressedCombo && world.IsButtonPressed(actor, COMBO_BUTTON)) {
            pressedCombo = true;
            world.PressButton(actor, COMBO_PRESS_BUTTON);
            i = -1;
            continue;
        }
        if (!action->IsUsable()) continue;
        // A requirement of state 317 is also met by 316; the reverse does not hold.
        const bool requiredMet = action->mRequiredState == state || (action->mRequiredState == 317 && state == 316);
        // An action without a required state is barred during a jump unless the actor is landing.
        // One with a required state needs that state and the combo window together, and jumping
        // does not matter to it.
        const bool qualifies =
            (!action->HasRequiredState() && (!(jumpA || jumpB) || landing)) || (requiredMet && comboWindow);
        if (!qualifies) continue;
        // While charging, a plain action passes only if it leads to the charge state.
        if (!action->HasRequiredState() && charging && action->mDesiredState != CHARGE_STATE) continue;
        // Holding the modifier blocks ordinary presses unless the actor is aiming. The moose
        // heads' action 2 also accepts a button that is merely held, and the modifier does not
        // affect that.
        const bool wanted = (world.IsButtonPressed(actor, action->mButton) &&
                             (!world.IsButtonDown(actor, AIM_MODIFIER_BUTTON) || world.IsAimingActive())) ||
                            (mooseHead && i == MOOSE_HEAD_ACTION && world.IsButtonDown(actor, action->mButton));
        if (!wanted) continue;
        // A negative requirement accepts any counter.
        if (action->mRequiredComboSeqCounter >= 0 && action->mRequiredComboSeqCounter != status.mComboSeqCounter)
            continue;
        if (!world.AcceptsAction(actor)) continue;
        // Among plain actions the last match wins, but a match with a required state is kept. If
        // 1, 4 and 7 are plain and 6 has a required state, the result is 6; without 6 it is 7.
        if (best != nullptr && best->HasRequiredState()) continue;
        best = action;
        result = i;
    }
    return result;
}
