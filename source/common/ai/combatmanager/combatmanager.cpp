/*
 * Turns contacts into hits for bullets on props and for bike blades on zombies, and answers the
 * bone and heading questions that hit code asks. A bullet on a prop goes to a helicopter, knocks a
 * held prop loose, or knocks off attachments and then pushes and damages the prop. On the blade
 * side, Update gathers the actors, CheckBlades builds two rays from the bike's pose and speed, and
 * StrikeWithBlades casts them and hands the hits to the AI manager. The recent-hit table is
 * separate state, stamped with scene time: callers ask IsRecentHit before a blow and call
 * AddRecentHit after it. The blade code here does not consult that table.
 */
#include "source/common/ai/combatmanager/combatmanager.h"

#include <cmath>

#include "library/renderlib/common/boneslots.h"
#include "library/renderlib/common/debugrender.h"
#include "library/systemlib/common/hash.h"
#include "source/common/ai/aimanager.h"
#include "source/common/ai/battlemanager/battlemanager.h"
#include "source/common/ai/environmentmanager/dynamicprop.h"
#include "source/common/ai/environmentmanager/environmentmanager.h"
#include "source/common/ai/environmentmanager/helicopter.h"
#include "source/common/ai/environmentmanager/vehicle.h"
#include "source/common/ai/gameservices/zombiecontacts.h"
#include "source/common/ai/hitinfo.h"
#include "source/common/ai/minigamemanager/minigamemanager.h"
#include "source/common/ai/physics/worldphysics.h"
#include "source/common/ai/playerai/zombiebones.h"
#include "source/common/assets/assetfactoryobjects/item/vehicleitems.h"
#include "source/common/assets/assetfactoryobjects/item/weapon/weaponitems.h"
#include "source/common/assets/gameactors/gameactor.h"
#include "source/common/core/scene.h"

// The cases run from most to least specific, and the first two return. A helicopter or a held prop
// therefore takes neither the push nor the stepped damage at the end.
void cCombatManager::OnBulletHitProp(tAIWord shooter, tAIWord record) {
    const auto* hit = reinterpret_cast<const tBulletHitRecord*>(record);
    cScene* scene = GetScene();
    cAIManager* ai = scene != nullptr ? scene->GetAIManager() : nullptr;
    cEnvironmentManager* environment = ai != nullptr ? ai->GetEnvironmentManager() : nullptr;
    if (hit == nullptr || environment == nullptr) return;
    cDynamicProp* prop = environment->GetDynamicPropByInstanceId(hit->mHitPropId);
    cDynamicPropExtension* object = prop != nullptr ? prop->GetExtension() : nullptr;
    // The record comes from another machine's event: a point that is no number drops the hit.
    const COORD3& contact = hit->mPosition;
    // The prop is tested here together with the point, so everything below may use both. A single
    // NaN or infinite coordinate would otherwise spread into the push direction.
    if (prop == nullptr || !std::isfinite(contact.x) || !std::isfinite(contact.y) || !std::isfinite(contact.z)) return;
    if (cHelicopter* helicopter = object != nullptr ? object->AsHelicopter() : nullptr) {
        helicopter->OnBulletHit(reinterpret_cast<cGameActor*>(shooter), prop, contact, 0.0f);
        return;
    }
    // A portable prop in an actor's hands is shot out of them, the shooter as its last thrower, and
    // takes nothing more.
    if (object != nullptr && object->AsPortableProp() != nullptr && prop->GetParentAsActor() != nullptr) {
        KnockOutOfHands(reinterpret_cast<cGameActor*>(shooter), prop);
        return;
    }
    // Done before the gun is looked up, so attachments come off even when the shooter's gun can no
    // longer be found.
    KnockOffAttached(reinterpret_cast<cGameActor*>(shooter), prop);
    // Without the gun there is neither the shot's origin nor its data.
    cDynamicProp* gun = hit->mShooterPropId != -1 ? environment->GetDynamicPropByInstanceId(hit->mShooterPropId)
                                                   : nullptr;
    // A gun that is itself the struck prop is refused too: the line from it to the contact would
    // say nothing about the shot's direction.
    if (gun == nullptr || gun == prop || gun->mTransform == nullptr) return;
    COORD3 along = contact - gun->mTransform->mPosition;
    const float length = along.Length();
    // With the contact exactly at the gun's position there is no direction to push along and the
    // division would fail, so only the push is skipped; the damage still applies.
    if (length > 0.0f) PushStruckProp(prop, contact, along * (1.0f / length));
    const cWeaponItem* weapon = gun->mItemDef != nullptr ? gun->mItemDef->As<cWeaponItem>() : nullptr;
    // A gun with no item, an item that is not a weapon, and a weapon whose maximum is zero or
    // negative all fall back to the default damage.
    const float damage = weapon != nullptr && weapon->mMaxDamageDealtPerAttack > 0.0f ? weapon->mMaxDamageDealtPerAttack
                                                                                      : BULLET_DEFAULT_DAMAGE;
    DamageProp(prop, CollisionDamageStep(damage), &contact);
}

// Both the held and the attached cases come through here. The release itself is the environment
// manager's work, so without a scene or its managers the prop stays where it is.
void cCombatManager::KnockOutOfHands(cGameActor* shooter, cDynamicProp* prop) {
    cAIManager* ai = GetScene() != nullptr ? GetScene()->GetAIManager() : nullptr;
    if (cEnvironmentManager* environment = ai != nullptr ? ai->GetEnvironmentManager() : nullptr)
        environment->OnPropHit(shooter, prop, KNOCK_OUT_RELEASE, 0, 0);
}

void cCombatManager::KnockOffAttached(cGameActor* shooter, cDynamicProp* prop) {
    cDynamicPropExtension* extension = prop->GetExtension();
    tParentLink* slots = extension != nullptr ? extension->GetAttachSlots() : nullptr;
    if (slots == nullptr) return;
    // Gathered first: each detach changes the slots.
    cDynamicProp* attached[MAX_KNOCKED_OFF] = {};
    int32_t count = 0;
    // The loop ends when the array is full, so portable props beyond the first 16 stay attached.
    for (int32_t slot = 0; slot < extension->GetNumAttachSlots() && count < MAX_KNOCKED_OFF; ++slot) {
        // A slot that links back to the struck prop itself is passed over, as are children that
        // are not portable.
        cDynamicProp* child = slots[slot].mChild.GetProp();
        cDynamicPropExtension* part = child != nullptr && child != prop ? child->GetExtension() : nullptr;
        if (part != nullptr && part->AsPortableProp() != nullptr) attached[count++] = child;
    }
    cAIManager* ai = GetScene() != nullptr ? GetScene()->GetAIManager() : nullptr;
    for (int32_t n = 0; n < count; ++n) {
        // The release comes before event 30, so listeners hear of an attachment that has already
        // been sent through the knock-out.
        KnockOutOfHands(shooter, attached[n]);
        if (ai != nullptr) ai->OnNotify30(reinterpret_cast<tAIWord>(prop), reinterpret_cast<tAIWord>(attached[n]));
    }
}

float cCombatManager::Now() const { return GetScene() != nullptr ? GetScene()->GetElapsedSeconds() : 0.0f; }

// ---- Recent hits ----

void cCombatManager::ClearRecentHits() {
    for (tRecentHit& entry : mRecentHits) entry = tRecentHit();
}

// Zombie and key must both match, so another key's blow on the same zombie still counts as new. A
// hit stamped at 5.0 s answers true until about 5.1 s. The null test comes first because a stale
// entry's handle gives null and would otherwise match a null zombie.
bool cCombatManager::IsRecentHit(const cZombieInfo* zombie, const void* key) const {
    if (zombie == nullptr) return false;
    const float now = Now();
    for (const tRecentHit& entry : mRecentHits)
        if (entry.mZombie.Get() == zombie && entry.mKey == key && now <= entry.mTime + RECENT_HIT_COOL_DOWN)
            return true;
    return false;
}

// A zombie's own entry is reused whatever its key, so a new key normally replaces the old one. The
// first usable entry wins, though: if slot 1 has expired while slot 3 holds this zombie, slot 1 is
// taken and slot 3 keeps its older stamp.
void cCombatManager::AddRecentHit(cZombieInfo* zombie, const void* key) {
    if (zombie == nullptr) return;
    const float now = Now();
    int32_t chosen = -1;
    int32_t oldest = 0;
    for (int32_t index = 0; index < NUM_RECENT_HITS && chosen < 0; ++index) {
        const tRecentHit& entry = mRecentHits[index];
        // A stale handle is an empty entry: its zombie has gone.
        const cZombieInfo* held = entry.mZombie.Get();
        if (held == nullptr || held == zombie || now > entry.mTime + RECENT_HIT_COOL_DOWN) chosen = index;
        // This matters only when nothing was chosen, and in that case the loop has seen the whole
        // table, so the index really is the oldest entry.
        if (entry.mTime < mRecentHits[oldest].mTime) oldest = index;
    }
    tRecentHit& entry = mRecentHits[chosen >= 0 ? chosen : oldest];
    entry.mZombie = tZombieHandle::Of(zombie);
    entry.mKey = key;
    entry.mTime = now;
}

void cCombatManager::ForgetZombie(const cZombieInfo* zombie) {
    if (zombie == nullptr) return;
    // Compares the stored pointer, not the resolved handle, so an entry is cleared even if its
    // handle has already gone stale. The scan does not stop at a match because a zombie can hold
    // more than one entry.
    for (tRecentHit& entry : mRecentHits)
        if (entry.mZombie.mZombie == zombie) entry = tRecentHit();
}

// ---- Bone and heading queries ----

int32_t cCombatManager::FindNearestBone(const cZombieInfo* zombie, const COORD3& point) {
    return FindNearestBoneInSkeleton(zombie, point, false);
}

namespace {

// The bone ids whose thickness the skeleton search allows for, with their radii.
struct tBoneRadius {
    int32_t mBone;
    float mRadius;
};
// The pelvis radius of 0 gives the same result as having no entry.
constexpr tBoneRadius BONE_RADII[] = {
    {BONE_PELVIS, 0.0f},         {BONE_LEFT_THIGH, 0.08f},     {BONE_RIGHT_THIGH, 0.08f},
    {BONE_SPINE, 0.25f},         {BONE_SPINE_1, 0.25f},        {BONE_SPINE_2, 0.25f},
    {BONE_NECK, 0.07f},          {BONE_LEFT_CLAVICLE, 0.12f},  {BONE_RIGHT_CLAVICLE, 0.12f},
    {BONE_LEFT_UPPERARM, 0.06f}, {BONE_RIGHT_UPPERARM, 0.06f},
};

float DistanceSquared(const COORD3& a, const COORD3& b) {
    const COORD3 d = a - b;
    return d.x * d.x + d.y * d.y + d.z * d.z;
}

}  // namespace

float cCombatManager::GetBoneRadius(int32_t boneId) {
    for (const tBoneRadius& entry : BONE_RADII)
        if (entry.mBone == boneId) return entry.mRadius;
    return 0.0f;
}

// The result is a pose index, not a bone id; the id is needed just for the radius. Example: a
// spine bone 0.40 away with radius 0.25 counts as 0.15 and beats a bone without radius at 0.20.
// Without radii the squares 0.16 and 0.04 are compared, and the other bone wins.
int32_t cCombatManager::FindNearestBoneInSkeleton(const cZombieInfo* zombie, const COORD3& point, bool useRadii) {
    int32_t best = NO_NEAREST_BONE;
    if (zombie == nullptr) return best;
    float bestDistance = 0.0f;
    for (int32_t bone = FIRST_HIT_BONE; bone <= LAST_HIT_BONE; ++bone) {
        const MATRIX44* matrix = zombie->GetBoneMatrix(bone);
        if (matrix == nullptr) continue;
        // Without radii the squared distances order the bones alike and need no root.
        const float squared = DistanceSquared(matrix->GetTranslation(), point);
        // A radius is a length, so it can be taken off a true distance but not a squared one. The
        // result is negative when the point lies inside the bone's radius.
        const float distance =
            useRadii ? std::sqrt(squared) - GetBoneRadius(GetBoneForSkeletonIndex(ZOMBIE_SKELETON_KIND, bone)) : squared;
        // The first bone with a matrix is accepted whatever its distance, which is why the
        // starting value of bestDistance does not matter.
        if (best == NO_NEAREST_BONE || distance < bestDistance) {
            best = bone;
            bestDistance = distance;
        }
    }
    return best;
}

const int32_t cCombatManager::ACTOR_HIT_BONES[NUM_ACTOR_HIT_BONES] = {
    BONE_PELVIS,
    BONE_SPINE,
    BONE_SPINE_1,
    BONE_SPINE_2,
    BONE_NECK,
    BONE_HEAD,
    BONE_LEFT_CLAVICLE,
    BONE_LEFT_UPPERARM,
    BONE_LEFT_UPPERARM_TWIST,
    BONE_LEFT_FOREARM,
    BONE_LEFT_FOREARM_TWIST,
    BONE_LEFT_HAND,
    BONE_RIGHT_CLAVICLE,
    BONE_RIGHT_UPPERARM,
    BONE_RIGHT_UPPERARM_TWIST,
    BONE_RIGHT_FOREARM,
    BONE_RIGHT_FOREARM_TWIST,
    BONE_RIGHT_HAND,
    BONE_LEFT_THIGH,
    BONE_LEFT_CALF,
    BONE_LEFT_FOOT,
    BONE_RIGHT_THIGH,
    BONE_RIGHT_CALF,
    BONE_RIGHT_FOOT,
};

int32_t cCombatManager::FindNearestActorBone(const cGameActor* actor, const COORD3& point) {
    int32_t best = NO_ACTOR_BONE;
    if (actor == nullptr) return best;
    // A separate flag marks the first match, so the search does not depend on the value of
    // NO_ACTOR_BONE differing from the real bone ids.
    bool found = false;
    float bestDistance = 0.0f;
    for (const int32_t bone : ACTOR_HIT_BONES) {
        // The list holds bone ids, which are first turned into this actor's skeleton index. A bone
        // without a matrix is passed over.
        const MATRIX44* matrix = actor->FindBoneMatrix(actor->FindBoneIndex(bone));
        if (matrix == nullptr) continue;
        const float distance = DistanceSquared(matrix->GetTranslation(), point);
        if (!found || distance < bestDistance) {
            found = true;
            best = bone;
            bestDistance = distance;
        }
    }
    return best;
}

// Examples: bone 5 gives 4, bone 8 gives 7 and bone 16 gives 14. The table ends at 27, so 28, 29
// and the "none" value 30 of the nearest-bone search give NO_BONE.
int32_t cCombatManager::GroupHitBone(int32_t bone) {
    // The group of each bone 0..27; any other bone has none.
    static constexpr int8_t GROUPS[] = {1,  1,  1,  3,  4,  4,  1,  7,  7, 1,  1,  11, 12, 13,
                                        14, 15, 14, 17, 18, 18, 18, 18, 1, 23, 24, 24, 24, 24};
    // The byte size equals the entry count only because the entries are int8_t; a wider type would
    // need a division.
    constexpr int32_t COUNT = static_cast<int32_t>(sizeof(GROUPS));
    return bone >= 0 && bone < COUNT ? GROUPS[bone] : tHitInfo::NO_BONE;
}

float cCombatManager::HeadingDifference(float a, float b) {
    constexpr float TWO_PI = 6.28318530718f;
    const float turnsA = a / TWO_PI;
    const float turnsB = b / TWO_PI;
    float difference = (turnsA - std::floor(turnsA)) - (turnsB - std::floor(turnsB));
    if (difference > 0.5f) difference -= 1.0f;
    if (difference < -0.5f) difference += 1.0f;
    return difference * TWO_PI;
}

float cCombatManager::GetZombieActorHeadingDifference(const cZombieInfo& zombie, const cGameActor& actor) {
    return HeadingDifference(zombie.GetHeading(), actor.GetHeading());
}

float cCombatManager::GetPropActorHeadingDifference(const cGameActor& actor, const COORD3& propPosition) {
    const COORD3 toActor = actor.GetPosition() - propPosition;
    // With atan2(x, z), heading 0 points along +z and height plays no part. The result is near 0
    // when the actor has its back to the prop and near pi, of either sign, when it faces it.
    return HeadingDifference(actor.GetHeading(), std::atan2(toActor.x, toActor.z));
}

float cCombatManager::GetPropVelocityHeadingDifference(const cGameActor& actor, const COORD3& propVelocity) {
    constexpr float STILL_SPEED_SQ = 1.0e-4f;
    // The limit is a squared speed, so it stands for 0.01 along the ground. A prop falling
    // straight down counts as still.
    if (propVelocity.x * propVelocity.x + propVelocity.z * propVelocity.z < STILL_SPEED_SQ) return 0.0f;
    return HeadingDifference(actor.GetHeading(), std::atan2(propVelocity.x, propVelocity.z));
}

float cCombatManager::MinimumOf(const float* values, int32_t count) {
    // An empty or null list gives 0, which a caller cannot tell from a real least value of 0.
    float least = count > 0 && values != nullptr ? values[0] : 0.0f;
    for (int32_t index = 1; values != nullptr && index < count; ++index)
        if (values[index] < least) least = values[index];
    return least;
}

// ---- Blade bikes ----

namespace {

bool IsChainsawBike(const cDynamicProp& prop) { return prop.GetItemNameHash() == HashName("ChainsawBike"); }

bool InBladeMiniGame(cScene* scene) {
    cAIManager* ai = scene != nullptr ? scene->GetAIManager() : nullptr;
    const cMiniGameManager* minigames = ai != nullptr ? ai->GetMiniGameManager() : nullptr;
    // A missing manager leaves -1, which matches neither minigame.
    const int32_t current = minigames != nullptr ? minigames->GetCurrentMiniGame() : -1;
    return current == 1 || current == 5;
}

COORD3 Column(const MATRIX44& m, int32_t column) { return {m.At(0, column), m.At(1, column), m.At(2, column)}; }

// Drops the height and scales the rest to length 1: (3, 5, 4) gives (0.6, 0, 0.8). A vertical
// vector gives zero, which makes GetBladeRay's sideways offsets vanish.
COORD3 FlatUnit(const COORD3& v) {
    const float length = std::sqrt(v.x * v.x + v.z * v.z);
    return length > 1.0e-6f ? COORD3(v.x / length, 0.0f, v.z / length) : COORD3(0.0f, 0.0f, 0.0f);
}

COORD3 Unit(const COORD3& v, const COORD3& fallback) {
    const float length = std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
    return length > 1.0e-6f ? v * (1.0f / length) : fallback;
}

}  // namespace

// Example: a chainsaw bike at 40 km/h has a reach of 0.838 + 0.6 = 1.438. The end moves out by
// 1.438 and the start by 1.438 + 1.676 = 3.115, so the ray slants in towards the blade's tip.
cCombatManager::tBladeRay cCombatManager::GetBladeRay(const COORD3& root, const COORD3& axis, float length,
                                                      const COORD3& centre, const COORD3& lateral, bool chainsaw,
                                                      bool bladesOn, float speedKmh) {
    tBladeRay ray;
    ray.mStart = root;
    ray.mEnd = root + axis * length;
    const float baseReach = chainsaw ? 0.8382102f : 0.3048037f;
    // Exactly 30 or 10 km/h still gives the plain ray, and the negated test sends a NaN speed the
    // same way.
    if (!bladesOn || !(speedKmh > (chainsaw ? 30.0f : 10.0f))) return ray;
    const float reach = baseReach + (chainsaw ? 0.015f : 0.03f) * speedKmh;
    const COORD3 offset = root - centre;
    // The sign of the root's offset along the lateral axis tells which side the blade is on; a
    // root level with the centre counts as the positive side.
    const float side = offset.x * lateral.x + offset.z * lateral.z < 0.0f ? -1.0f : 1.0f;
    ray.mStart = ray.mStart + lateral * (side * (reach + 2.0f * baseReach));
    ray.mEnd = ray.mEnd + lateral * (side * reach);
    return ray;
}

cVehicle* cCombatManager::GetBladeVehicle(cGameActor* actor) const {
    cVehicle* vehicle = actor != nullptr ? actor->GetController().GetVehicle() : nullptr;
    cDynamicProp* prop = vehicle != nullptr ? vehicle->GetOwner() : nullptr;
    if (prop == nullptr || !prop->IsActive()) return nullptr;
    return InBladeMiniGame(GetScene()) || IsChainsawBike(*prop) ? vehicle : nullptr;
}

// The hits are searched for the smallest fraction, so their order does not matter. Bodies that are
// not zombies are skipped and do not shield a zombie behind them.
cZombieInfo* cCombatManager::FindZombieOnRay(const COORD3& from, const COORD3& to) {
    cRayCastHit hits[cWorldPhysics::MAX_RAY_HITS];
    const int32_t count = WorldRayCastAll(nullptr, from, to, hits, cWorldPhysics::MAX_RAY_HITS);
    cZombieInfo* nearest = nullptr;
    // Starts above 1, the fraction at the far end of the ray, so the first zombie is accepted.
    float nearestFraction = 2.0f;
    for (int32_t index = 0; index < count; ++index) {
        cZombieInfo* zombie = GetZombieOfObject(hits[index].mObject);
        if (zombie != nullptr && hits[index].mFraction < nearestFraction) {
            nearest = zombie;
            nearestFraction = hits[index].mFraction;
        }
    }
    return nearest;
}

int32_t cCombatManager::GetBladeActors(cGameActor* (&actors)[2]) const {
    int32_t count = 0;
    cScene* scene = GetScene();
    if (scene == nullptr) return count;
    if (cGameActor* player = scene->GetPlayer(scene->GetLocalUserPlayer())) actors[count++] = player;
    cAIManager* ai = scene->GetAIManager();
    const cBattleManager* battles = ai != nullptr ? ai->GetBattleManager() : nullptr;
    const cBattleInterface* battle = battles != nullptr ? battles->GetFirstActiveBattle() : nullptr;
    // Only the first active battle is looked at; the blade battle running behind another one adds
    // no actor.
    if (battle == nullptr || battles->GetBattleIndex(battle) != BLADE_BATTLE) return count;
    // Every machine applies the hits this check makes, so only the machine that drives the battle
    // actor checks its blades.
    cGameActor* actor = battle->GetBossActor(0);
    if (actor != nullptr && !actor->IsRemote()) actors[count++] = actor;
    return count;
}

// The elapsed time is not used: the rays follow the bike's current pose and speed. When the
// player's check returns false, the battle actor is not checked in this frame.
void cCombatManager::Update(float) {
    cGameActor* actors[2] = {};
    const int32_t count = GetBladeActors(actors);
    for (int32_t index = 0; index < count; ++index)
        if (!CheckBlades(actors[index])) return;
}

bool cCombatManager::CheckBlades(cGameActor* actor) {
    cVehicle* vehicle = actor != nullptr ? actor->GetController().GetVehicle() : nullptr;
    cDynamicProp* prop = vehicle != nullptr ? vehicle->GetOwner() : nullptr;
    // True here means there was nothing to check, which lets Update go on to the next actor.
    if (prop == nullptr || !prop->IsActive()) return true;
    const bool minigame = InBladeMiniGame(GetScene());
    const bool chainsaw = IsChainsawBike(*prop);
    // Blades that are off lose only the sideways reach in GetBladeRay; the plain rays along the
    // blades are still cast and can still strike.
    const bool bladesOn = minigame || chainsaw;
    const int32_t reaction = minigame ? BLADE_MINIGAME_REACTION : BLADE_REACTION;
    // The second blade node, 26, is the higher of the two, so a model with at least 27 nodes has
    // both and the node lookups below stay in range.
    if (prop->mModelInstance == nullptr || prop->mModelInstance->GetNumNodes() <= BLADE_NODES[1]) return true;
    const float length = vehicle->mItem != nullptr ? vehicle->mItem->mSlicingLength : 0.0f;

    const MATRIX44 world = prop->GetWorldMatrix();
    const COORD3 centre = world.GetTranslation();
    const COORD3 lateral = FlatUnit(Column(world, 0));
    // A bike at rest has no direction of travel, so its own third axis stands in, and +z if even
    // that is degenerate. The hit thus gets a usable direction.
    const COORD3 travel = Unit(prop->GetLinearVelocity(), Unit(Column(world, 2), COORD3(0.0f, 0.0f, 1.0f)));
    const float speed = vehicle->GetSpeedKmh();

    tBladeRay rays[2];
    for (int32_t blade = 0; blade < 2; ++blade) {
        MATRIX44 root;
        // The node's matrix is relative to the model, so the prop's world matrix is applied to
        // place the blade root in the world.
        MATRIX44::Multiply(world, prop->GetNodeModelMatrix(BLADE_NODES[blade]), root);
        rays[blade] = GetBladeRay(root.GetTranslation(), Unit(Column(root, 1), COORD3(0.0f, 1.0f, 0.0f)), length,
                                  centre, lateral, chainsaw, bladesOn, speed);
    }
    return StrikeWithBlades(actor, rays, reaction, travel);
}

bool cCombatManager::StrikeWithBlades(cGameActor* actor, const tBladeRay (&rays)[2], int32_t reaction,
                                      const COORD3& travel) {
    static constexpr float BLADE_COLOUR[4] = {1.0f, 0.2f, 0.2f, 1.0f};
    cDebugRender* debug = GetDebugRender();
    if (debug != nullptr && debug->AreLinesEnabled())
        for (const tBladeRay& ray : rays) debug->DrawLineSimple(ray.mStart, ray.mEnd, BLADE_COLOUR, 0.0f, 0);

    cScene* scene = GetScene();
    cAIManager* ai = scene != nullptr ? scene->GetAIManager() : nullptr;
    for (const tBladeRay& ray : rays) {
        // The second ray is cast after the first blade's hit has been handed on, so it meets
        // whatever state that hit left behind.
        cZombieInfo* zombie = FindZombieOnRay(ray.mStart, ray.mEnd);
        if (zombie == nullptr) continue;
        // Leaves before the second blade is tried. If both blades meet the same zombie and the
        // first hit took all its health, the second one ends the check here.
        if (!(zombie->mHealth > 0.0f)) return false;
        const COORD3 at = zombie->GetPosition();
        // The damage equals the zombie's current health. The hit point takes the zombie's place on
        // the ground but the height of the blade's end, so it lies at blade level on the body and
        // not at the ray's contact.
        tHitInfo hit(nullptr, zombie, actor, zombie->mHealth, nullptr, BLADE_ATTACK_TYPE, reaction, reaction, 0,
                     COORD3(at.x, ray.mEnd.y, at.z), travel, BLADE_HIT_BONE, travel, 1.0f, nullptr, false, false);
        if (ai != nullptr) ai->ProcessHit(hit);
    }
    return true;
}
