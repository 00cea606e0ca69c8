// Zombie melee: a zombie's attack frame reaches the players and NPCs within its reach and in front of
// it; an ordinary zombie also strikes the special zombie it targets, and a special zombie sweeps the
// ordinary ones around it out of its way.
#include <cmath>

#include "library/systemlib/common/debug.h"
#include "library/systemlib/common/hash.h"
#include "source/common/ai/aimanager.h"
#include "source/common/ai/combatmanager/combatmanager.h"
#include "source/common/ai/environmentmanager/dynamicprop.h"
#include "source/common/ai/environmentmanager/vehicle.h"
#include "source/common/ai/hitinfo.h"
#include "source/common/ai/npcmanager/npcmanager.h"
#include "source/common/ai/zombieinfo.h"
#include "source/common/assets/assetfactoryobjects/item/vehicleitems.h"
#include "source/common/assets/assetfactoryobjects/item/zombieitems.h"
#include "source/common/assets/assetfactoryobjects/item/weapon/attackinfo.h"
#include "source/common/assets/assetmanagers/zombiemanager/zombiemanager.h"
#include "source/common/assets/gameactors/gameactor.h"
#include "source/common/core/scene.h"

namespace {

// Turns one attack frame of a zombie into hits. OnZombieAttack reads the zombie's pose once, tries
// the player slots and the NPC entries through ZombieAttackActor, then goes on to
// ZombieAttackZombie or SpecialZombieAreaAttack, depending on UsesBodyTypeSelect. Those three
// filter their candidates, fill a tHitInfo and hand it to ProcessZombieMeleeHit, which forwards it
// to the scene's AI manager. Nothing is stored here between attacks.
constexpr uint32_t HUMMER_HASH = HashName("Hummer");
constexpr int32_t SPECIAL_ZOMBIE_KIND = 22;

// Headings are radians from +z towards +x, hence x as the first argument: a target along +z gives
// 0, one along +x gives pi/2. SpecialZombieAreaAttack builds its forward vector from sin and cos
// in the same convention, so the two must change together.
float HeadingTo(const COORD3& from, const COORD3& to) { return std::atan2(to.x - from.x, to.z - from.z); }

}  // namespace

// The distance is three-dimensional, so height counts, and both the reach and the cone limits are
// exclusive. With a reach of 2, an offset of (1, 0, 1) gives 2 < 4 and goes on to the cone test,
// while (2, 0, 0) gives 4 < 4 and fails.
bool cCombatManager::IsInZombieReach(const COORD3& zombiePosition, float zombieHeading, const COORD3& target,
                                     float reach) {
    const COORD3 offset = target - zombiePosition;
    const float distanceSquared = offset.x * offset.x + offset.y * offset.y + offset.z * offset.z;
    // The negated less-than also refuses a NaN distance, which a plain >= test would let through.
    if (!(distanceSquared < reach * reach)) return false;
    return std::fabs(HeadingDifference(zombieHeading, HeadingTo(zombiePosition, target))) < ZOMBIE_ATTACK_CONE;
}

void cCombatManager::OnZombieAttack(cZombieInfo* zombie, const tAttackInfo* attack) {
    if (zombie == nullptr || attack == nullptr || GetScene() == nullptr) return;
    // Read once, so that the players and NPCs of this frame are tested against the same pose even
    // if a hit changes the zombie.
    const COORD3 position = zombie->GetPosition();
    const float heading = zombie->GetHeading();
    for (int32_t slot = 0; slot < PLAYER_SLOTS; ++slot) {
        cGameActor* player = GetScene()->GetPlayer(slot);
        // A player another actor shields from melee is out of the zombie's reach.
        if (player != nullptr && player->IsActive() && player->GetStatusInfo().mProtectingLink == nullptr)
            ZombieAttackActor(player, zombie, *attack, position, heading);
    }
    if (cNPCManager* npcs = cNPCManager::Of(GetScene())) {
        for (int32_t n = 0; n < cNPCManager::MAX_ENTRIES; ++n) {
            cGameActor* npc = npcs->GetEntry(n);
            if (npc != nullptr && npc->IsActive()) ZombieAttackActor(npc, zombie, *attack, position, heading);
        }
    }
    // This flag decides who strikes whom: a zombie with it set goes for a target without it, and
    // one without it sweeps those that have it.
    if (!zombie->UsesBodyTypeSelect())
        SpecialZombieAreaAttack(zombie, *attack);
    else
        ZombieAttackZombie(zombie, *attack);
}

bool cCombatManager::ZombieAttackActor(cGameActor* actor, cZombieInfo* zombie, const tAttackInfo& attack,
                                       const COORD3& position, float heading) {
    if (IsSparedByZombieBlows(*actor)) return false;
    cHumanStatusInfo& status = actor->GetStatusInfo();
    if (attack.mZombieTagJumpingActors && !status.IsCarryingState()) return false;
    const cVehicle* vehicle = status.GetVehicle();
    // The occupant's vehicle is recognised by the item name of the prop that owns it, so a vehicle
    // without an owner prop is not exempt here.
    const cDynamicProp* ride = vehicle != nullptr ? vehicle->GetOwner() : nullptr;
    if (ride != nullptr && ride->GetItemNameHash() == HUMMER_HASH) return false;
    if (!IsInZombieReach(position, heading, actor->GetPosition(), ZombieReachOf(*zombie))) return false;
    // The prop in the body part's hold is the hit's source for the special kind alone; in other
    // cases the source stays null.
    cProp* source =
        zombie->mKind == SPECIAL_ZOMBIE_KIND && zombie->mBodyPart != nullptr ? zombie->mBodyPart->mHeldProp : nullptr;
    tHitInfo hit(&attack, actor, zombie, source, tHitInfo::ClampAttackType(attack.mAttackType),
                 GetZombieActorHeadingDifference(*zombie, *actor));
    dbLog("[COMBAT] A zombie's attack reaches %s %d\n", actor->IsNPC() ? "NPC" : "player",
          static_cast<int>(actor->mIndex));
    ProcessZombieMeleeHit(hit);
    return true;
}

// The behaviour item's radius replaces the default reach just for the special kind, and just when
// it is positive. A radius of 0 therefore means "not set" and gives ZOMBIE_REACH, not a zombie
// that can't hit.
float cCombatManager::ZombieReachOf(const cZombieInfo& zombie) {
    const cZombieBehaviourItem* behaviour = zombie.GetBehaviourItem();
    if (zombie.mKind == SPECIAL_ZOMBIE_KIND && behaviour != nullptr && behaviour->mAttackRadius > 0.0f)
        return behaviour->mAttackRadius;
    return ZOMBIE_REACH;
}

bool cCombatManager::IsSparedByZombieBlows(const cGameActor& actor) {
    const cHumanStatusInfo& status = actor.GetStatusInfo();
    // An actor that carries another, is down or is in animation set 21 is spared before the
    // grapple and vehicle rules are looked at.
    if (status.mCarriedActor.Get() != nullptr || actor.IsDown() || status.IsInAnimStateSet21()) return true;
    // A grappling actor is open to blows only in its two grapple-hit windows.
    if (status.mGrappledZombie != nullptr && !status.IsInState159WithEvent() && !status.IsInState161WithEvent())
        return true;
    // A closed vehicle's seat shields its occupant; an open one (a bike, a cart) does not.
    const cVehicle* vehicle = status.GetVehicle();
    // All four conditions are needed: an actor linked to a vehicle but not seated in it, or a
    // vehicle without an item definition, gets no shelter from this rule.
    if (vehicle != nullptr && vehicle->IsSeated(&actor) && vehicle->mItem != nullptr && !vehicle->mItem->mIsOpen)
        return true;
    // Not open to attacks: the hit-protected states.
    return status.IsInAnimStateSet156() && !status.IsInAnimStateSet593();
}

bool cCombatManager::ZombieAttackZombie(cZombieInfo* zombie, const tAttackInfo& attack) {
    // Every machine runs the attack frame of its copy of the zombie: only the one that drives it strikes.
    if (zombie->IsRemote()) return false;
    const tZombieUpdateInfo* update = zombie->GetUpdateInfo();
    const tZombieTarget* entry = update != nullptr ? update->GetCurrentTarget() : nullptr;
    // The kind must be checked before the cast below, because static_cast does not verify that
    // mObject is a zombie.
    if (entry == nullptr || entry->mKind != tZombieTarget::KIND_ZOMBIE) return false;
    cZombieInfo* target = const_cast<cZombieInfo*>(static_cast<const cZombieInfo*>(entry->mObject));
    // The target must still be a living, unprotected special zombie at the moment of the blow,
    // since the target entry was chosen earlier.
    if (target == nullptr || target->UsesBodyTypeSelect() || target->IsProtected() || !(target->mHealth > 0.0f))
        return false;
    if (!IsInZombieReach(zombie->GetPosition(), zombie->GetHeading(), target->GetPosition(), ZOMBIE_REACH))
        return false;
    tHitInfo hit;
    hit.mAttackerZombie = zombie;
    hit.mVictimZombie = target;
    hit.mAttackType = tHitInfo::ClampAttackType(attack.mAttackType);
    // Damage and reactions between zombies are fixed constants; from the attack itself only the
    // type is used.
    hit.mDamage = ZOMBIE_ON_ZOMBIE_DAMAGE;
    const COORD3 towards = target->GetPosition() - zombie->GetPosition();
    const float length = towards.Length();
    // Scales the offset to unit length: (3, 0, 4) has length 5 and becomes (0.6, 0, 0.8). Two
    // zombies at the same point would divide by zero, so +z stands in as the direction.
    hit.mImpactDirection = length > 0.0f ? towards * (1.0f / length) : COORD3(0.0f, 0.0f, 1.0f);
    hit.mReaction = ZOMBIE_ON_ZOMBIE_REACTION;
    hit.mDeathReaction = ZOMBIE_ON_ZOMBIE_DEATH_REACTION;
    ProcessZombieMeleeHit(hit);
    return true;
}

// Strikes the updating zombies inside a disc ahead of the attacker and returns how many hits it
// sent, 0 without a zombie manager. The scene is dereferenced unchecked because OnZombieAttack has
// already tested it.
int32_t cCombatManager::SpecialZombieAreaAttack(cZombieInfo* zombie, const tAttackInfo& attack) {
    cZombieManager* zombies = GetScene()->GetZombieManager();
    if (zombies == nullptr) return 0;
    const float heading = zombie->GetHeading();
    // The disc is centred mPositionOffsetZ along the heading, at the zombie's own height: with
    // heading 0 and an offset of 1.5 the centre moves 1.5 along +z.
    const COORD3 centre =
        zombie->GetPosition() + COORD3(std::sin(heading), 0.0f, std::cos(heading)) * attack.mPositionOffsetZ;
    const float arcCentre = heading + attack.mAngleWindowCenter * DEGREES;
    // The attack gives its angles in degrees and the window as a full width: a size of 90 allows
    // 45 degrees on either side of arcCentre.
    const float halfArc = 0.5f * attack.mAngleWindowSize * DEGREES;
    const float heightWindow = std::fmax(attack.mMaxHeightDiff, MIN_RADIUS_HEIGHT);
    int32_t struck = 0;
    for (int32_t n = 0; n < zombies->GetUpdatingCount(); ++n) {
        cZombieInfo* other = zombies->GetUpdatingZombie(n);
        // Passing over zombies that are already taking damage keeps an attack with several frames
        // from striking them again while they react.
        if (other == nullptr || other == zombie || !(other->mHealth > 0.0f) || !other->UsesBodyTypeSelect() ||
            other->IsTakingDamage())
            continue;
        const COORD3 offset = other->GetPosition() - centre;
        // Radius is measured on the ground plane and height separately, so the area is an upright
        // cylinder. Its edge is included: at radius 2, an offset of exactly 2 is still struck.
        if (offset.x * offset.x + offset.z * offset.z > attack.mAttackRadius * attack.mAttackRadius ||
            std::fabs(offset.y) > heightWindow)
            continue;
        // Bearings are taken from the shifted centre, not from the zombie. With gZombieArcAttacks
        // off, an arc attack strikes nobody; attacks that are not arcs skip this test.
        if (attack.mIsArcAttack &&
            (!gZombieArcAttacks ||
             std::fabs(HeadingDifference(HeadingTo(centre, other->GetPosition()), arcCentre)) > halfArc))
            continue;
        tHitInfo hit;
        hit.mAttackerZombie = zombie;
        hit.mVictimZombie = other;
        hit.mAttackType = tHitInfo::ClampAttackType(attack.mAttackType);
        // An attack that pushes aside does no damage; any other takes all the health the zombie
        // has left.
        hit.mDamage = attack.mPushAsideAttack ? 0.0f : other->mHealth;
        hit.mReaction = EXPLOSION_DEFAULT_REACTION;
        hit.mDeathReaction = EXPLOSION_DEFAULT_REACTION;
        const float length = offset.Length();
        hit.mImpactDirection = length > 0.0f ? offset * (1.0f / length) : COORD3(0.0f, 0.0f, 1.0f);
        ProcessZombieMeleeHit(hit);
        ++struck;
        // The first match in list order ends the sweep, which need not be the nearest zombie.
        if (attack.mSingleTarget) break;
    }
    return struck;
}

// Returns the AI manager's result, or 0 when there is no scene or manager to take the hit.
int32_t cCombatManager::ProcessZombieMeleeHit(tHitInfo& hit) {
    cAIManager* ai = GetScene() != nullptr ? GetScene()->GetAIManager() : nullptr;
    return ai != nullptr ? ai->ProcessHit(hit) : 0;
}
