// The combat manager's explosions: each updating zombie, registered NPC and player within the blast
// takes one hit by how near the centre it stands, or shatters when a freezer bomb's heavy radius
// freezes it solid.
#include <cmath>

#include "library/renderlib/common/boneslots.h"
#include "library/systemlib/common/debug.h"
#include "library/systemlib/common/hash.h"
#include "source/common/ai/aimanager.h"
#include "source/common/ai/broadcastmanager.h"
#include "source/common/ai/clothingmanager/clothingmanager.h"
#include "source/common/ai/combatmanager/combatmanager.h"
#include "source/common/ai/environmentmanager/dynamicprop.h"
#include "source/common/ai/handlersupport.h"
#include "source/common/ai/hitinfo.h"
#include "source/common/ai/hitservices.h"
#include "source/common/ai/npcmanager/npcmanager.h"
#include "source/common/ai/physics/worldcollisionlistener.h"
#include "source/common/ai/physics/worldphysics.h"
#include "source/common/ai/zombieinfo.h"
#include "source/common/assets/assetfactoryobjects/item/weapon/weaponitems.h"
#include "source/common/assets/assetmanagers/zombieassetphysicsmanager.h"
#include "source/common/assets/assetmanagers/zombiemanager/zombiemanager.h"
#include "source/common/assets/gameactors/gameactor.h"
#include "source/common/core/broadcastevents.h"
#include "source/common/core/scene.h"

namespace {

// The names are hashed at compile time and compared with the prop's own item name hash, so the
// spelling here must match the item's name exactly or the bomb is treated as a plain one.
constexpr uint32_t QUEEN_BEE_JAR_HASH = HashName("QueenBeeJar");
constexpr uint32_t FREEZER_BOMB_HASH = HashName("FreezerBomb");
constexpr uint32_t BRASSWINGBALL_HASH = HashName("Brasswingball");
// A squared length: an axis shorter than about 1e-10 units counts as a point, which keeps
// NearestSegmentPoint from dividing by zero.
constexpr float MIN_SEGMENT_SQUARED = 1.0e-20f;
// A limb's bit is one shifted by its limb index: 1 and 2 for the arms, 3 and 4 for the legs.
constexpr uint32_t LIMB_BIT_ARMS[2] = {1u << 1, 1u << 2};
constexpr uint32_t LIMB_BIT_LEGS[2] = {1u << 3, 1u << 4};
// Limbs a zombie cannot outlive losing. DrawBlastLimb yields only the two legs of these, bits 3
// and 4.
constexpr uint32_t KILLING_LIMBS = (1u << 0) | (1u << 3) | (1u << 4);

// Only -1 in the item's data means that no reaction is set; 0 is a real reaction and is kept.
int32_t ReactionOr(int32_t reaction, int32_t fallback) { return reaction == -1 ? fallback : reaction; }

// A vector of no length takes the fallback, so a blast centred exactly on the nearest point still
// has a direction. The fallback is returned as it is and must already be a unit vector.
COORD3 UnitOr(const COORD3& v, const COORD3& fallback) {
    const float length = v.Length();
    return length > 0.0f ? v * (1.0f / length) : fallback;
}

// Special means just that the zombie does not use body type select. The queen bee's jar passes
// such zombies by, and a blast does not set them alight.
bool IsSpecialBodyType(const cZombieInfo& zombie) { return !zombie.UsesBodyTypeSelect(); }

}  // namespace

// Projects the point on the segment and clamps the result to its ends. From (0,0,0) to (0,2,0),
// the point (3,1,0) gives 2 / 4 = 0.5 and so (0,1,0); the point (3,5,0) gives 2.5, clamped to 1,
// and so the end itself.
COORD3 cCombatManager::NearestSegmentPoint(const COORD3& start, const COORD3& end, const COORD3& point) {
    const COORD3 axis = end - start;
    const float lengthSquared = axis.x * axis.x + axis.y * axis.y + axis.z * axis.z;
    // Start and end coincide when ExplodeOnActor has no hand position to use; the start is then
    // the only answer.
    if (lengthSquared < MIN_SEGMENT_SQUARED) return start;
    const COORD3 offset = point - start;
    float along = (offset.x * axis.x + offset.y * axis.y + offset.z * axis.z) / lengthSquared;
    along = along < 0.0f ? 0.0f : along > 1.0f ? 1.0f : along;
    return start + axis * along;
}

float cCombatManager::DrawUnit() { return RandomFloat(1.0f); }

// With even draws about half the victims lose a leg, a quarter an arm and a quarter nothing. A
// call takes from two to four draws, so the order of the draws is part of the result for a given
// random sequence.
uint32_t cCombatManager::DrawBlastLimb() {
    uint32_t mask = 0;
    if (DrawUnit() < 0.5f) mask = LIMB_BIT_ARMS[DrawUnit() < 0.5f ? 0 : 1];
    // The leg's draw replaces the arm's: one limb at most.
    if (DrawUnit() < 0.5f) mask = LIMB_BIT_LEGS[DrawUnit() < 0.5f ? 0 : 1];
    return mask;
}

// The caller must set mBlastBody before the call, or the bomb's own body at the far end of the ray
// counts as a wall.
bool cCombatManager::IsBlastLineClear(const COORD3& from, const COORD3& centre) const {
    // Zombie bodies stand in the world so that actors meet them; they shield nothing from a blast, and a
    // ray from a zombie's middle starts inside its own.
    cRayCastHit hits[cWorldPhysics::MAX_RAY_HITS];
    // All hits are collected and not just the nearest, since a wall may stand behind a zombie or
    // the bomb that the ray is to ignore.
    const int32_t count = WorldRayCastAll(nullptr, from, centre, hits, cWorldPhysics::MAX_RAY_HITS);
    for (int32_t i = 0; i < count; ++i) {
        const cPhysicsObject* object = hits[i].mObject;
        // A hit that names no object falls through to the return and blocks the blast.
        if (object != nullptr && (object == mBlastBody || object->mType == cWorldCollisionListener::TYPE_ZOMBIE))
            continue;
        return false;
    }
    return true;
}

// Without a scene or an AI manager the hit is dropped and 0 comes back; neither caller here looks
// at the result.
int32_t cCombatManager::ProcessBlastHit(tHitInfo& hit) {
    cAIManager* ai = GetScene() != nullptr ? GetScene()->GetAIManager() : nullptr;
    return ai != nullptr ? ai->ProcessHit(hit) : 0;
}

// Stands in for the ordinary hit: after sending this, ExplodeOnZombies does not pass the zombie to
// ProcessBlastHit.
void cCombatManager::SendBlastShatter(cGameActor* attacker, cZombieInfo* zombie, cDynamicProp* prop,
                                      const COORD3& direction) {
    cAIManager* ai = GetScene() != nullptr ? GetScene()->GetAIManager() : nullptr;
    cBroadcastManager* broadcasts = ai != nullptr ? ai->GetBroadcastManager() : nullptr;
    if (broadcasts == nullptr) return;
    cZombieExplodeLimbsBroadcastEvent shatter;
    shatter.Set(GetScene(), EXPLOSION_ATTACK_TYPE, 1.0f, direction, LIMB_EVENT_FREEZER_MASK, zombie, attacker, prop);
    // Killed, and the whole body goes.
    shatter.mFlags[0] = true;
    // OnZombieLimbsExploded tests this second flag and goes to ShatterWholeBody, which takes its
    // pieces from SHATTER_LIMBS and not from the mask set above.
    shatter.mFlags[1] = true;
    broadcasts->Broadcast(shatter, __FILE__, __LINE__);
}

// A prop whose item is no explosive is ignored and leaves the last count as it was. The attacker
// is not left out of the NPC and player passes: only IsHitImmune, asked in ExplodeOnActor, can
// spare them their own bomb.
void cCombatManager::OnExplosion(cGameActor* attacker, cDynamicPropExtension* object) {
    cDynamicProp* prop = object != nullptr ? object->GetOwner() : nullptr;
    if (prop == nullptr || AsItem<cExplosiveItem>(prop->mItemDef) == nullptr) return;
    mLastExplosionCount = ExplodeOnZombies(attacker, object);
    if (cNPCManager* npcs = cNPCManager::Of(GetScene())) {
        for (int32_t n = 0; n < cNPCManager::MAX_ENTRIES; ++n)
            if (cGameActor* npc = npcs->GetEntry(n)) ExplodeOnActor(attacker, object, npc);
    }
    for (int32_t slot = 0; slot < PLAYER_SLOTS && GetScene() != nullptr; ++slot)
        if (cGameActor* player = GetScene()->GetPlayer(slot)) ExplodeOnActor(attacker, object, player);
}

// Each zombie goes through the filters, cheapest first, then gets a hit filled in by whether the
// damage kills it and which radius it stands in. The count returned is of zombies reached,
// including those that shatter and those proof against the jar.
int32_t cCombatManager::ExplodeOnZombies(cGameActor* attacker, cDynamicPropExtension* object) {
    cDynamicProp* prop = object != nullptr ? object->GetOwner() : nullptr;
    const cExplosiveItem* item = prop != nullptr ? AsItem<cExplosiveItem>(prop->mItemDef) : nullptr;
    cZombieManager* zombies = GetScene() != nullptr ? GetScene()->GetZombieManager() : nullptr;
    if (item == nullptr || zombies == nullptr || prop->mTransform == nullptr) return 0;
    const COORD3 centre = prop->mTransform->mPosition;
    // The outer radius decides who is touched at all. Inside it the heavy radius is tested before
    // the medium one, so the item's data should keep heavy below medium and medium below outer.
    const float outer = item->mExplodeRadius;
    const float heavy = item->mHeavyDamageRadius;
    const float medium = item->mMediumDamageRadius;
    const uint32_t name = prop->GetItemNameHash();
    const bool queenBee = name == QUEEN_BEE_JAR_HASH;
    const bool freezer = name == FREEZER_BOMB_HASH;
    const int32_t reaction = ReactionOr(item->mHitReaction, EXPLOSION_DEFAULT_REACTION);
    const int32_t deathReaction = ReactionOr(item->mFatalHitReaction, EXPLOSION_DEFAULT_REACTION);
    cAIManager* ai = GetScene()->GetAIManager();
    cHitServices* services = ai != nullptr ? &ai->GetHitServices() : nullptr;
    const bool online = IsOnlineCoop();
    bool halved = false;
    if (name == BRASSWINGBALL_HASH && attacker != nullptr && attacker->IsPlayer()) {
        const cClothingManager* clothing = cClothingManager::Instance();
        // Only a player can have the damage halved, and a missing clothing manager counts as not
        // wearing the outfit.
        halved = clothing == nullptr || !clothing->IsWearingOutfit(attacker, BRASSWINGBALL_OUTFIT);
    }
    const cZombieAssetPhysicsManager* physics = zombies->GetPhysicsManager();
    // Asked once before the loop, so all zombies of one blast share the answer. No physics manager
    // counts as no free ragdoll.
    const bool ragdollsFree =
        physics != nullptr && const_cast<cZombieAssetPhysicsManager*>(physics)->GetRagdollPoolFreeCount(
                                  cZombieAssetPhysicsManager::CATEGORY_WHOLE_BODY) > 0;

    int32_t count = 0;
    // IsBlastLineClear reads this during the loop. It is cleared after the last zombie so that no
    // later ray test ignores a body that has nothing to do with it.
    mBlastBody = prop->GetPhysicsObject();
    for (int32_t n = 0; n < zombies->GetUpdatingCount(); ++n) {
        cZombieInfo* zombie = zombies->GetUpdatingZombie(n);
        // Update info is required here because the freezer branch below dereferences it without a
        // test of its own.
        if (zombie == nullptr || zombie->GetUpdateInfo() == nullptr || !(zombie->mHealth > 0.0f)) continue;
        if (zombie->mBodyType == UNBLASTABLE_BODY_TYPES[0] || zombie->mBodyType == UNBLASTABLE_BODY_TYPES[1]) continue;
        if (queenBee && IsSpecialBodyType(*zombie)) continue;
        const COORD3 feet = zombie->GetPosition();
        const COORD3 head = GetZombieHeadPosition(feet, zombie->mFlags);
        // Distance is taken to the line from feet to head, not to one point. With the feet at the
        // origin, the head 1.8 up and the blast at (1,0,0), it is 1.0; from the middle it would be
        // about 1.35.
        const COORD3 nearest = NearestSegmentPoint(feet, head, centre);
        const float distance = (nearest - centre).Length();
        // Passing this also proves that outer is above zero, which the falloff's division relies
        // on.
        if (!(distance < outer)) continue;
        const COORD3 middle = feet + (head - feet) * 0.5f;
        // The queen bee's jar needs no clear line and reaches zombies behind walls.
        if (!queenBee && !IsBlastLineClear(middle, centre)) continue;
        // Asked before the zombie is counted or hurt. The break leaves all remaining zombies
        // untouched, rather than sending part of a zombie's events.
        if (online && services != nullptr && !services->HasEventRoom(EXPLOSION_EVENT_UNITS)) {
            dbLog("Limiting zombies affected by explosion to %d to avoid event buffer overrun\n", count);
            break;
        }
        ++count;

        tHitInfo hit;
        hit.mVictimZombie = zombie;
        hit.mAttacker = attacker;
        hit.mSource = prop;
        hit.mAttackType = EXPLOSION_ATTACK_TYPE;
        hit.mFromObject = true;
        hit.mReaction = reaction;
        hit.mDeathReaction = deathReaction;
        hit.mContactPoint = nearest;
        hit.mImpactDirection = UnitOr(nearest - centre, COORD3(0.0f, 1.0f, 0.0f));
        tHitSource victim;
        victim.mKind = tHitSource::KIND_OTHER;
        // The hit is handed over by pointer, so its victim, attacker and source are filled in
        // before this call.
        float damage = item->GetAttackDamage(victim, &hit, prop, nullptr, nearest);
        if (halved) damage *= 0.5f;
        hit.mDamage = damage;
        // Runs from 1 at the centre towards 0 at the edge: 2 units away in a radius of 5 gives
        // 0.6. It scales the launch and the freezing, not the damage.
        const float falloff = 1.0f - distance / outer;

        if (item->mExplosionCausesFire && !IsSpecialBodyType(*zombie))
            zombie->SetOnFire(EXPLOSION_FIRE_MIN + DrawUnit() * (EXPLOSION_FIRE_MAX - EXPLOSION_FIRE_MIN), 0, item,
                              attacker);

        // Damage equal to the health already counts as a kill.
        if (hit.mDamage >= zombie->mHealth) {
            const float edge = EXPLOSION_IMPULSE_FACTOR * item->mImpulseAtEdge;
            // A straight blend from edge to centre: with 2 at the edge, 10 at the centre and a
            // falloff of 0.6, the launch is 2 + 8 * 0.6 = 6.8.
            const float launch = edge + (EXPLOSION_IMPULSE_FACTOR * item->mImpulseAtCenter - edge) * falloff;
            if (ragdollsFree && hit.mDeathReaction == RAGDOLL_REACTION) {
                hit.mHitBone = EXPLOSION_RAGDOLL_BONE;
                hit.mSliceTravelDir =
                    UnitOr(hit.mImpactDirection + COORD3(0.0f, EXPLOSION_UPWARD_OFFSET, 0.0f), COORD3(0, 1, 0));
                hit.mHitMagnitude = std::fmax(launch, 1.0f);
                hit.mContactPoint = feet;
            }
            // A bomb fixed to this very zombie ignores the radii. These values overwrite those of
            // the ragdoll branch, so the order of the two blocks matters.
            if (zombie->HasAttachedProp(prop)) {
                const int32_t kind = prop->mAttachLocatorType;
                if (kind >= ATTACHED_BLAST_FIRST_KIND && kind <= ATTACHED_BLAST_LAST_KIND) {
                    hit.mLimbMask = LIMB_MASK_ATTACHED_HEAVY;
                    hit.mReaction = EXPLOSION_DEFAULT_REACTION;
                    hit.mDeathReaction = RAGDOLL_REACTION;
                    hit.mHitMagnitude = std::fmax(launch, 1.0f);
                } else {
                    hit.mLimbMask = LIMB_MASK_ATTACHED;
                    hit.mReaction = ATTACHED_REACTION;
                    hit.mDeathReaction = ATTACHED_REACTION;
                    hit.mHitMagnitude = 1.0f;
                }
            } else if (distance < heavy) {
                hit.mLimbMask = LIMB_MASK_WHOLE_BODY;
            } else if (distance < medium) {
                hit.mLimbMask = DrawBlastLimb();
            }
        } else if (distance < medium) {
            hit.mLimbMask = DrawBlastLimb();
            // The zombie would have survived, but a lost leg raises the damage to its full health.
            // With 100 health and 40 damage, a leg makes it 100, while an arm leaves it at 40.
            if ((hit.mLimbMask & KILLING_LIMBS) != 0) hit.mDamage = zombie->mHealth;
        }

        bool shattered = false;
        if (freezer && zombie->mKind != 22 && !zombie->IsBodyType23To26()) {
            if (distance < heavy) {
                tZombieUpdateInfo& update = *zombie->GetUpdateInfo();
                // An earlier freeze keeps its item, and a downed or absent attacker starts none,
                // but the shatter below is sent either way.
                if (update.mFreezeItem == nullptr && attacker != nullptr && !attacker->IsDown()) {
                    update.mFreezeState = FROZEN_SOLID_STATE;
                    update.mTargetFreezeLevel = 1.0f;
                    update.mFreezeItem = item;
                }
                SendBlastShatter(attacker, zombie, prop, hit.mSliceTravelDir);
                shattered = true;
            } else {
                // Outside the heavy radius the zombie is only chilled, less with distance, and the
                // values travel with the ordinary hit.
                hit.mFreezeRate = falloff * FREEZER_RATE_FACTOR;
                hit.mFreezeTime = falloff * FREEZER_TIME_FACTOR;
            }
        }
        if (shattered || (queenBee && (zombie->mFlags & cZombieInfo::FLAG_QUEEN_BEE_PROOF) != 0)) continue;
        ProcessBlastHit(hit);
    }
    mBlastBody = nullptr;
    dbLog("Explosion affected %d zombies\n", count);
    return count;
}

// Returns true only when a hit was sent. Range is measured to the line from the feet to the prop
// hand, so an arm held out towards the bomb counts.
bool cCombatManager::ExplodeOnActor(cGameActor* attacker, cDynamicPropExtension* object, cGameActor* actor) {
    cDynamicProp* prop = object != nullptr ? object->GetOwner() : nullptr;
    const cExplosiveItem* item = prop != nullptr ? AsItem<cExplosiveItem>(prop->mItemDef) : nullptr;
    if (item == nullptr || actor == nullptr || prop->mTransform == nullptr) return false;
    if (IsHitImmune(actor, attacker)) return false;
    const COORD3 centre = prop->mTransform->mPosition;
    const COORD3 feet = actor->GetPosition();
    COORD3 hold = feet;
    const MATRIX44* bone = actor->FindBoneMatrix(actor->FindBoneIndex(BONE_RIGHT_HAND_PROP));
    // The bone is used only once a pose has been built; until then the line shrinks to the feet.
    if (bone != nullptr && actor->GetPoseBuildCount() > 0) hold = bone->GetTranslation();
    const COORD3 nearest = NearestSegmentPoint(feet, hold, centre);
    const float distance = (nearest - centre).Length();
    const float direction = object->AsPortableProp() != nullptr ? GetPropActorHeadingDifference(*actor, centre) : 0.0f;
    if (item->mCannotHitActors || !(distance < item->mExplodeRadius)) return false;
    // Set just for this one ray and cleared before either way out, as the zombie pass has already
    // cleared its own.
    mBlastBody = prop->GetPhysicsObject();
    const bool clear = IsBlastLineClear(feet + COORD3(0.0f, ACTOR_HALF_HEIGHT, 0.0f), centre);
    mBlastBody = nullptr;
    if (!clear) return false;
    // The attack type comes from the item here, while zombies are hit with the fixed explosion
    // type.
    tHitInfo hit(nullptr, actor, attacker, prop, tHitInfo::ClampAttackType(item->mAttackType), direction, nearest);
    hit.mFromObject = true;
    // The damage is hit processing's, from the item's damage operation; it spares a boss the queen
    // bee's jar.
    ProcessBlastHit(hit);
    return true;
}
