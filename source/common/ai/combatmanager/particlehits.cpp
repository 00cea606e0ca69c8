// The combat manager's particle hits: the particle's kind decides whether a spray or a thrown liquid
// that met a zombie or an actor makes a "particle_blob" hit, pushes, freezes or does nothing here.
#include <cmath>
#include <initializer_list>

#include "library/systemlib/common/debug.h"
#include "source/common/ai/aimanager.h"
#include "source/common/ai/combatmanager/combatmanager.h"
#include "source/common/ai/environmentmanager/dynamicprop.h"
#include "source/common/ai/environmentmanager/environmentmanager.h"
#include "source/common/ai/environmentmanager/portableprop.h"
#include "source/common/ai/hitinfo.h"
#include "source/common/ai/zombieeventsmanager/zombieeventsmanager.h"
#include "source/common/ai/zombieinfo.h"
#include "source/common/assets/assetfactoryobjects/item/weapon/weaponitems.h"
#include "source/common/assets/gameactors/gameactor.h"
#include "source/common/core/scene.h"

namespace {

// Only the wide group of standard-hit kinds tests for this body type; the other kinds go by
// UsesBodyTypeSelect alone.
constexpr int32_t GAS_BODY_TYPE = 28;
// Bodies of this type take no standard particle hit, whichever kind it is, but the push and frost
// branches do not test for it.
constexpr int32_t NO_BLOB_BODY_TYPE = 5;

// A plain linear search, so the order of the kinds in the braces does not matter and an empty list
// matches nothing.
bool InKinds(int32_t kind, std::initializer_list<int32_t> kinds) {
    for (int32_t k : kinds)
        if (k == kind) return true;
    return false;
}

// The null test comes first, so a missing actor simply counts as no boss.
bool IsBoss(const cGameActor* actor) { return actor != nullptr && actor->IsPlayerControlState2(); }

// The prop that emitted the particle; none for -1 or an id no prop has.
cDynamicProp* FindParticleSource(cScene* scene, int32_t id) {
    // Scene, AI manager and environment manager may each be absent; a null is passed down the
    // chain instead of being followed.
    cAIManager* ai = scene != nullptr ? scene->GetAIManager() : nullptr;
    cEnvironmentManager* environment = ai != nullptr ? ai->GetEnvironmentManager() : nullptr;
    // Both tests bind before the question mark, so an id of -1 gives null without a lookup.
    return environment != nullptr && id != -1 ? environment->GetDynamicPropByInstanceId(id) : nullptr;
}

// The zombie that holds the emitting prop; none for a prop no zombie holds.
cZombieInfo* SourceZombie(cDynamicProp* source) {
    // A missing prop, a prop without an extension and an extension that is no portable prop all
    // end in the same null.
    cDynamicPropExtension* extension = source != nullptr ? source->GetExtension() : nullptr;
    const cPortableProp* portable = extension != nullptr ? extension->AsPortableProp() : nullptr;
    return portable != nullptr ? portable->GetAttachInfo().mZombie : nullptr;
}

// An actor's particle hit of the record's values, from the holder of the emitting prop and its zombie.
tHitInfo ActorParticleHit(const cCombatManager::tParticleHit& particle, cGameActor* actor, cDynamicProp* source,
                          float direction) {
    // Fields not set below, mDamage and mReaction among them, keep the defaults of tHitInfo.
    tHitInfo hit;
    hit.mVictim = actor;
    // Without a source prop both attacker fields are null, and the hit names its origin only
    // through the two ids copied below.
    hit.mAttacker = source != nullptr ? source->GetParentAsActor() : nullptr;
    hit.mAttackerZombie = SourceZombie(source);
    hit.mAttackType = tHitInfo::HIT_TYPE_BLOB;
    hit.mCollisionKind = particle.mKind;
    hit.mSourcePropId = particle.mSourcePropId;
    hit.mExtraId = particle.mOwnerId;
    hit.mDamageReduction = particle.mDamageReduction;
    hit.mHitDirection = direction;
    return hit;
}

}  // namespace

// Sorts a kind into one of five effects. The groups do not overlap, so the order of the tests is
// free as long as a new kind goes into one group only. For example 84 is a standard hit, 32 a
// push, 55 a frost hit and 33 nothing.
cCombatManager::eParticleEffect cCombatManager::GetZombieParticleEffect(int32_t kind) {
    if ((kind >= 14 && kind <= 17) || (kind >= 83 && kind <= 88) || (kind >= 91 && kind <= 93) ||
        InKinds(kind, {23, 65, 68, 71, 74}))
        return eParticleEffect::STANDARD_HIT;
    if (kind == 32) return eParticleEffect::PUSH;
    if (kind == 55 || kind == 56) return eParticleEffect::FROST_HIT;
    // The reactions the zombie side plays for these kinds are its own.
    if (InKinds(kind, {3, 10, 11, 46, 49, 53, 59, 60, 80, 81, 82, 89, 90, 100})) return eParticleEffect::ZOMBIE_SIDE;
    return eParticleEffect::NONE;
}

// Besides the range, the player must be active: an inactive one gives null just like an empty
// slot.
cGameActor* cCombatManager::GetPlayerByNetworkId(int32_t id) const {
    // A received id may name any slot: one with no player in it gives no attacker.
    if (id < 0 || id >= NUM_NETWORK_PLAYER_IDS || id >= PLAYER_SLOTS || GetScene() == nullptr) return nullptr;
    cGameActor* player = GetScene()->GetPlayer(id);
    return player != nullptr && player->IsActive() ? player : nullptr;
}

// Hands the hit to the AI manager and returns its answer, or 0 when there is no scene or manager
// to take it. The callers here ignore that answer.
int32_t cCombatManager::ProcessParticleHit(tHitInfo& hit) {
    cAIManager* ai = GetScene() != nullptr ? GetScene()->GetAIManager() : nullptr;
    return ai != nullptr ? ai->ProcessHit(hit) : 0;
}

// Finds the emitting prop once and then branches on the effect. The prop may be null: a standard
// hit and the freezing of an ordinary zombie go on without it, while the push and the blow on a
// special zombie need it.
void cCombatManager::OnParticleHitZombie(const tParticleHit& particle) {
    cZombieInfo* zombie = particle.mZombie;
    if (zombie == nullptr) return;
    cDynamicProp* source = FindParticleSource(GetScene(), particle.mSourcePropId);
    const int32_t kind = particle.mKind;
    switch (GetZombieParticleEffect(kind)) {
        case eParticleEffect::STANDARD_HIT: {
            // Written as a negated comparison so that a health that is not a number is turned away
            // along with zero and below.
            if (!(zombie->mHealth > 0.0f) || zombie->mBodyType == NO_BLOB_BODY_TYPE) return;
            // The same five kinds that GetZombieParticleEffect lists singly; the two lists have to
            // change together, or a new kind falls under the narrower body test.
            const bool wide = InKinds(kind, {23, 65, 68, 71, 74});
            // The wide kinds also reach bodies that pass IsBodyType23To26 but spare the gas body;
            // the rest reach only bodies that pass UsesBodyTypeSelect.
            if (wide ? zombie->mBodyType == GAS_BODY_TYPE || (!zombie->UsesBodyTypeSelect() && !zombie->IsBodyType23To26())
                     : !zombie->UsesBodyTypeSelect())
                return;
            tHitInfo hit;
            hit.mVictimZombie = zombie;
            hit.mImpactDirection = particle.mDirection;
            hit.mReaction = PARTICLE_HIT_REACTION;
            // The hit deals no damage of its own; it carries the reaction and the direction.
            hit.mDamage = 0.0f;
            hit.mAttackType = tHitInfo::HIT_TYPE_BLOB;
            hit.mSourcePropId = particle.mSourcePropId;
            // The owner id is read as a player only when no prop was found; otherwise the hit
            // carries just the prop's id.
            if (source == nullptr) hit.mAttacker = GetPlayerByNetworkId(particle.mOwnerId);
            ProcessParticleHit(hit);
            return;
        }
        case eParticleEffect::PUSH: {
            // The push fades with the distance from the prop, so without a prop that has a
            // transform there is nothing to measure.
            if (source == nullptr || source->mTransform == nullptr) return;
            const COORD3 offset = zombie->GetPosition() - source->mTransform->mPosition;
            // Height is left out: only the distance on the ground plane weakens the push.
            const float distance = std::sqrt(offset.x * offset.x + offset.z * offset.z);
            // Falls off linearly: full strength at the prop, half at half of PARTICLE_PUSH_RANGE,
            // zero from the full range on. The clamp keeps a farther zombie from being pulled back
            // by a negative push.
            const float push = PARTICLE_PUSH * std::fmax(0.0f, 1.0f - distance / PARTICLE_PUSH_RANGE);
            if (push > 0.0f) zombie->SetPosition(zombie->GetPosition() + particle.mDirection * push, true);
            return;
        }
        case eParticleEffect::FROST_HIT: {
            // An ordinary zombie freezes a step further each time; a special zombie takes the spray's blow
            // from whoever holds it.
            if (zombie->UsesBodyTypeSelect()) {
                const tZombieUpdateInfo* update = zombie->GetUpdateInfo();
                if (update == nullptr) return;
                // One step is added to the present target, not to a fixed start, so repeated hits
                // build up; the minimum lifts a first weak hit.
                const float level = std::fmax(PARTICLE_FREEZE_MINIMUM, update->mTargetFreezeLevel + PARTICLE_FREEZE_STEP);
                zombie->SetFreezeParams(PARTICLE_FREEZE_TIME, PARTICLE_FREEZE_RATE, level,
                                        source != nullptr ? source->mItemDef : nullptr);
                dbLog("[COMBAT] A freezing spray takes zombie %d towards frost %.2f\n", zombie->mZombieIndex,
                      static_cast<double>(update->mTargetFreezeLevel));
                return;
            }
            // From here on a holder is required: a prop lying free does nothing to a special
            // zombie.
            if (source == nullptr) return;
            cGameActor* holder = source->GetParentAsActor();
            if (holder == nullptr) return;
            const cWeaponItem* item = source->mItemDef != nullptr ? source->mItemDef->As<cWeaponItem>() : nullptr;
            tHitInfo hit;
            hit.mVictimZombie = zombie;
            hit.mAttacker = holder;
            hit.mSource = source;
            hit.mAttackType = FROZEN_ATTACK_TYPE;
            // A held prop whose item is no weapon still makes the hit, only with zero damage.
            hit.mDamage = item != nullptr ? item->mMaxDamageDealtPerAttack : 0.0f;
            hit.mReaction = PARTICLE_HIT_REACTION;
            hit.mDeathReaction = EXPLOSION_DEFAULT_REACTION;
            hit.mContactPoint = zombie->GetPosition();
            hit.mImpactDirection = particle.mDirection;
            ProcessParticleHit(hit);
            return;
        }
        case eParticleEffect::ZOMBIE_SIDE:
        case eParticleEffect::NONE: return;
    }
}

void cCombatManager::OnParticleHitActor(const tParticleHit& particle) {
    cGameActor* actor = particle.mActor;
    if (actor == nullptr) return;
    // This test comes before IsPlayer, so an actor that passes both is treated as an NPC. An actor
    // that passes none of the tests is ignored.
    if (IsBoss(actor) || actor->IsSurvivorNPC())
        ParticleHitNPC(particle, actor);
    else if (actor->IsPlayer())
        ParticleHitPlayer(particle, actor);
}

// The kind is settled first, then immunity, then whether the spray is the player's own. Only a hit
// that passes all of them is processed and reported.
void cCombatManager::ParticleHitPlayer(const tParticleHit& particle, cGameActor* player) {
    const int32_t kind = particle.mKind;
    cDynamicProp* source = FindParticleSource(GetScene(), particle.mSourcePropId);
    if (kind == PARTICLE_KIND_ZOMBIE_EVENTS) {
        // This particle holds the zombies' own events off for a while.
        cAIManager* ai = GetScene() != nullptr ? GetScene()->GetAIManager() : nullptr;
        if (cZombieEventsManager* events = ai != nullptr ? ai->GetZombieEventsManager() : nullptr)
            events->StartAttackCooldown();
        // Returns ahead of the immunity test, so the cooldown starts even when the player could
        // not be hit.
        return;
    }
    if (kind == PARTICLE_KIND_LOOTER_SPRAY) {
        // Only a looter's own spray reaches a player, and not one in a hit-protected state.
        const cZombieInfo* zombie = SourceZombie(source);
        const cHumanStatusInfo& status = player->GetStatusInfo();
        if (zombie == nullptr || zombie->mBodyType != LOOTER_BODY_TYPE ||
            (status.IsInAnimStateSet156() && !status.IsInAnimStateSet593()))
            return;
    } else if (!InKinds(kind, {10, 46, 100, 102})) {
        return;
    }
    // Placed after the kinds that do nothing, so immunity is asked only for a hit that would
    // count.
    if (IsHitImmune(player, nullptr)) return;
    // A player's own spray never strikes him.
    if (source != nullptr && source == player->GetStatusInfo().GetHeldObject()) return;
    // Catches the player's own spray by its network owner when the held object does not match the
    // source, or no source was found.
    if (particle.mOwnerNetworkId == player->GetPlayerIndex()) return;
    // The direction is the blow's heading measured against the player's own heading.
    tHitInfo hit = ActorParticleHit(
        particle, player, source,
        HeadingDifference(std::atan2(particle.mDirection.x, particle.mDirection.z), player->GetHeading()));
    ProcessParticleHit(hit);
    // mResult is optional, but if given must have room for two entries. Both are set whatever
    // ProcessParticleHit returned.
    if (particle.mResult != nullptr) particle.mResult[0] = particle.mResult[1] = 1;
}

void cCombatManager::ParticleHitNPC(const tParticleHit& particle, cGameActor* npc) {
    const int32_t kind = particle.mKind;
    // Kinds the NPC's own status takes up, and kinds that do nothing to NPCs.
    if (InKinds(kind, {0, 1, 2, 57, 61, 62, 80, 102}) || InKinds(kind, {3, 49, 60, 100})) return;
    cDynamicProp* source = FindParticleSource(GetScene(), particle.mSourcePropId);
    // For these two kinds a survivor needs a known source prop; a boss is hit without one.
    if (InKinds(kind, {11, 95}) && npc->IsSurvivorNPC() && source == nullptr) return;
    // An NPC is not struck by a prop whose parent it is.
    if (source != nullptr && source->GetParentAsActor() == npc) return;
    // Unlike the player's hit, this one carries the blow's heading in the world: 0 along +z, a
    // quarter turn along +x.
    tHitInfo hit = ActorParticleHit(particle, npc, source, std::atan2(particle.mDirection.x, particle.mDirection.z));
    ProcessParticleHit(hit);
    if (particle.mResult != nullptr) particle.mResult[0] = particle.mResult[1] = 1;
}
