// The environment manager's reactions to props being struck, blasts, item use and discarded props.
#include "source/common/ai/environmentmanager/prophitreactions.h"

#include <algorithm>
#include <cmath>

#include "library/systemlib/common/debug.h"
#include "library/systemlib/common/hash.h"
#include "source/common/ai/aimanager.h"
#include "source/common/ai/environmentmanager/dynamicprop.h"
#include "source/common/ai/environmentmanager/environmentmanager.h"
#include "source/common/ai/environmentmanager/helicopter.h"
#include "source/common/ai/environmentmanager/itemclassqueries.h"
#include "source/common/ai/environmentmanager/playerweapon.h"
#include "source/common/ai/environmentmanager/propcontrolword.h"
#include "source/common/ai/environmentmanager/propqueries.h"
#include "source/common/ai/environmentmanager/simpleworldobjects.h"
#include "source/common/ai/prestigepointsmanager/prestigepointsmanager.h"
#include "source/common/assets/assetfactoryobjects/item/baseitem.h"
#include "source/common/assets/assetfactoryobjects/item/simpleitems.h"
#include "source/common/animation/animstatecontroller.h"
#include "source/common/assets/gameactors/gameactor.h"
#include "source/common/core/scene.h"

namespace {

// Turns events about props (hits, blasts, item use, discards and releases) into changes of prop
// state, and sends effects, impulses, damage and ownership through one replaceable services
// object. Hits are sorted by hit type to a small helper for each reaction, while an explosion
// walks all the prop slots and filters, marks, wakes, pushes and ignites in that order. Releases
// end the hold first, then set the released state, then hand the prop to a timer callback that
// ends that state. The helpers share the gServices pointer, which starts at this default object,
// so they can call through it without a null test.
cPropReactionServices gDefaultServices;
cPropReactionServices* gServices = &gDefaultServices;

constexpr uint32_t ATM = HashName("ATM");
constexpr uint32_t ATM_BANKRUN = HashName("ATM_bankrun");
constexpr uint32_t WALL_OF_FIRE = HashName("WallOfFire");
constexpr uint32_t ATM_HACKER = HashName("ATMHacker");
constexpr uint32_t KC_FIREWORK_EXPLOSION = HashName("KcFireworkExplosion");
constexpr uint32_t QUELLIX_POSTER = HashName("QuellixPoster");
constexpr uint32_t QUELLIX_COMBOSIZE_POSTER = HashName("QuellixCombosizePoster");
constexpr int32_t KIND_QUEEN_BEE_JAR = 36;
constexpr uint32_t FLAG2_IMMOVABLE = 0x100000;    // bit 20: hits and blasts do not move the prop
constexpr uint8_t STATE_UNBLASTABLE = 0x40;       // the state bit that also keeps damage off
constexpr uint32_t HACKED_STATE_BITS = 0x3FF;     // the machine state the hacker shifts
constexpr uint8_t GAMEOBJECT_HEAVY_WEAPON = 0x4;  // bit 2 of the flag word: light hits wear the prop
constexpr uint8_t GAMEOBJECT_KEEPS_STILL = 0x1;   // bit 0 of the first flag byte
constexpr uint32_t MARK_HIT = 2;

// The static cast is valid because IsDynamic is asked first. Null and props that are not dynamic
// both come back as null, so callers need a single test.
cDynamicProp* AsDynamic(cProp* prop) {
    return prop != nullptr && prop->IsDynamic() ? static_cast<cDynamicProp*>(prop) : nullptr;
}

// Hits carry an instance id and not a pointer, so the striking prop is looked up anew here. The
// result is null for -1, for an id that finds nothing and for a prop that is not dynamic.
cDynamicProp* ResolveAttacker(cEnvironmentManager& environment, int32_t attackerId) {
    return attackerId == -1 ? nullptr : AsDynamic(environment.GetPropByInstanceId(attackerId));
}

COORD3 PositionOf(const cDynamicProp& prop) {
    return prop.mTransform != nullptr ? prop.mTransform->mPosition : COORD3(0.0f, 0.0f, 0.0f);
}

// A prop without a transform reads as having no flags at all: it fails the in-world tests of the
// blast code, but it also does not count as immovable.
uint32_t Flag2Of(const cDynamicProp& prop) { return prop.mTransform != nullptr ? prop.mTransform->mFlag2 : 0u; }

// The control word's owner bits: 0..3 a player, 4 nobody (and nobody without a word).
int32_t ControlOwnerOf(const cDynamicProp& prop) {
    return prop.mControl != nullptr ? static_cast<int32_t>(*prop.mControl & CONTROL_OWNER_BITS) : CONTROL_NOBODY_PLAYER;
}

// Does nothing without a control word or for a player outside 0 to 3, so the -1 that PlayerOf
// gives for no player can be passed straight in.
void MarkPlayer(cDynamicProp& prop, int32_t player) {
    if (prop.mControl != nullptr && player >= 0 && player < 4)
        SetRenderLayerBits(*prop.mControl, player, MARK_HIT, false);
}

int32_t PlayerOf(const cGameActor* actor) { return actor != nullptr ? gServices->GetPlayerIndex(actor) : -1; }

bool IsDispenser(const cBaseItem* item) {
    return item != nullptr &&
           (item->IsA("cClothingDispenserItem") || item->IsA("cItemDispenserItem") || IsVendingMachineItem(item));
}

bool IsSlotMachine(const cBaseItem* item) { return IsSlotMachineItem(item) || IsSlotMachineHugeItem(item); }

bool GameObjectIs(const cDynamicProp& prop, int32_t type) {
    const cDynamicPropExtension* extension = prop.GetExtension();
    return extension != nullptr && extension->Is(type);
}

bool GameObjectKeepsStill(const cDynamicProp& prop) {
    const cDynamicPropExtension* extension = prop.GetExtension();
    return extension != nullptr && (extension->mStateFlags & GAMEOBJECT_KEEPS_STILL) != 0;
}

// Hits on cash, vending and slot machines. An ordinary attacker makes an effect at its own
// position, facing the machine; the hacker item makes none and may shift the machine's state
// instead. Both kinds then deal the same damage.
void MachineHit(cEnvironmentManager& environment, const tPropHitRecord& hit) {
    cDynamicProp* victim = hit.mVictim;
    cDynamicProp* attacker = ResolveAttacker(environment, hit.mAttackerId);
    if (attacker == nullptr || victim == nullptr || attacker == victim) return;
    const uint32_t victimName = victim->GetItemNameHash();
    if (victimName != ATM && victimName != ATM_BANKRUN && !IsVendingMachineItem(victim->mItemDef) &&
        !IsSlotMachine(victim->mItemDef))
        return;
    if (attacker->GetItemNameHash() != ATM_HACKER) {
        const COORD3 from = PositionOf(*attacker);
        COORD3 direction = PositionOf(*victim) - from;
        const float length = direction.Length();
        // Two props at the same spot give no direction, and dividing by a length near zero would
        // spoil the vector, so the effect faces along +Z then.
        direction = length > 1.0e-6f ? direction / length : COORD3(0.0f, 0.0f, 1.0f);
        gServices->PlayEffect(environment.GetScene(), MACHINE_HIT_EFFECT, from, direction);
    } else if (victim->mDurability <= HACKER_SHIFT_HEALTH) {
        // Shifts the low ten bits up by two and drops what leaves them, keeping the higher bits:
        // 0x003 becomes 0x00C, and 0x300 becomes 0. The durability test above runs before this
        // hit's own damage, so it sees the value the earlier hits left.
        const uint32_t state = static_cast<uint32_t>(victim->mState);
        const uint32_t shifted = ((state & HACKED_STATE_BITS) << 2) & HACKED_STATE_BITS;
        victim->mState = static_cast<int32_t>((state & ~HACKED_STATE_BITS) | shifted);
        if (cGameActor* holder = gServices->GetHolder(*attacker)) MarkPlayer(*victim, PlayerOf(holder));
    }
    gServices->ApplyDamage(*victim, MACHINE_HIT_DAMAGE);
}

void LightHit(const tPropHitRecord& hit) {
    cDynamicProp* victim = hit.mVictim;
    const cDynamicPropExtension* extension = victim != nullptr ? victim->GetExtension() : nullptr;
    // Only the classes built on the portable prop wear, not the portable prop itself.
    if (extension == nullptr || !extension->Is(GAMEOBJECT_PORTABLE_PROP) ||
        extension->GetType() == GAMEOBJECT_PORTABLE_PROP || (extension->mStateFlags & GAMEOBJECT_HEAVY_WEAPON) == 0)
        return;
    // The lower bound makes the first hit count in full even from a negative value: 0 becomes 0.1,
    // -0.5 also becomes 0.1, and 0.95 stops at 1.0.
    victim->mPaint = std::clamp(victim->mPaint + LIGHT_HIT_COVERAGE_STEP, LIGHT_HIT_COVERAGE_STEP, 1.0f);
}

// Passes the victim to whoever is behind the striking prop and then lets the victim react. An
// unknown attacker changes no holder, but the victim still reacts; a prop that strikes itself is
// ignored.
void OwnershipHit(cEnvironmentManager& environment, const tPropHitRecord& hit) {
    cDynamicProp* victim = hit.mVictim;
    if (victim == nullptr) return;
    cDynamicProp* attacker = ResolveAttacker(environment, hit.mAttackerId);
    if (attacker == victim) return;
    if (attacker != nullptr) {
        // The control word is asked first: an owner from 0 to 3 names the player's actor directly,
        // and the holder is asked for just when no player owns the attacker. If that player has no
        // actor, the holder is not tried.
        const int32_t owner = ControlOwnerOf(*attacker);
        cGameActor* holder =
            owner >= 0 && owner < 4 ? gServices->GetPlayerActor(owner) : gServices->GetHolder(*attacker);
        if (holder != nullptr) {
            gServices->SetHolder(*victim, holder);
            // An explosive that already has a thrower keeps it, so a later hit changes its holder
            // but not who its blast is put down to.
            if (GameObjectIs(*victim, GAMEOBJECT_EXPLOSIVE) && gServices->GetExplosiveThrower(*victim) == nullptr)
                gServices->SetExplosiveThrower(*victim, holder);
        }
    }
    if (victim->GetExtension() != nullptr)
        gServices->OnGameObjectHit(*victim, hit);
    else
        gServices->ApplyDamage(*victim, OWNERSHIP_HIT_DAMAGE);
}

// The wall burns down below zero, one step a hit, and goes on the hit after it got there: true
// when it is to be killed now.
bool WallOfFireHit(const tPropHitRecord& hit) {
    cDynamicProp* victim = hit.mVictim;
    if (victim == nullptr || victim->GetItemNameHash() != WALL_OF_FIRE) return false;
    // The test comes before the subtraction, which gives the extra hit: from 2.5 the durability
    // goes to 1.5, 0.5 and -0.5, and the fourth hit answers true. The caller does the killing, so
    // the victim is still there when this returns.
    if (victim->mDurability <= 0.0f) return true;
    victim->mDurability -= WALL_OF_FIRE_HIT;
    return false;
}

void PosterHit(cEnvironmentManager& environment, const tPropHitRecord& hit) {
    cDynamicProp* victim = hit.mVictim;
    if (victim == nullptr || !IsUtilityItem(victim->mItemDef)) return;
    const cUtilityItem* item = victim->mItemDef->As<cUtilityItem>();
    cUtilityObject* poster = victim->GetExtension() != nullptr ? victim->GetExtension()->AsUtilityObject() : nullptr;
    // A finished poster is turned away here, so further spray hits do not reach Spray again.
    if (item == nullptr || !item->mCanBeSprayPaintedOver || poster == nullptr || poster->IsSprayCompleted()) return;
    cDynamicProp* attacker = ResolveAttacker(environment, hit.mAttackerId);
    if (attacker == nullptr || !IsSprayItem(attacker->mItemDef)) return;
    const uint32_t name = victim->GetItemNameHash();
    if (name == QUELLIX_POSTER || name == QUELLIX_COMBOSIZE_POSTER) {
        // These posters take paint only from behind, where their picture faces away.
        const cGameActor* actor = attacker->GetParentAsActor();
        if (actor == nullptr || victim->mTransform == nullptr) return;
        // The poster's local -X axis is turned into the world and compared with the direction to
        // the actor. For an unrotated poster at the origin, an actor at x = 2 gives -2 and may
        // spray, while one at x = -2 gives 2 and is refused. Exactly side-on gives 0 and is
        // refused too.
        const COORD3 facing = victim->mTransform->mRotation.RotateVector(COORD3(-1.0f, 0.0f, 0.0f));
        if (Dot(facing, actor->GetPosition() - PositionOf(*victim)) >= 0.0f) return;
    }
    poster->Spray(*attacker);
}

// Knocks a loose prop about. The early returns leave the victim untouched, without even damage:
// immovable props, keys, vehicles, rollable items, portable props in someone's hands, and hits
// whose attacker nobody holds.
void KnockHit(cEnvironmentManager& environment, const tPropHitRecord& hit) {
    cDynamicProp* victim = hit.mVictim;
    if (victim == nullptr || (Flag2Of(*victim) & FLAG2_IMMOVABLE) != 0) return;
    const cBaseItem* item = victim->mItemDef;
    if (item == nullptr || IsKeyItem(item) || item->IsA("cVehicleItem") || item->IsA("cRollableItem")) return;
    if (GameObjectIs(*victim, GAMEOBJECT_PORTABLE_PROP) && gServices->GetHolder(*victim) != nullptr) return;
    cDynamicProp* attacker = ResolveAttacker(environment, hit.mAttackerId);
    cGameActor* holder = attacker != nullptr ? gServices->GetHolder(*attacker) : nullptr;
    if (holder == nullptr) return;
    const int32_t player = PlayerOf(holder);
    MarkPlayer(*victim, player);
    gServices->WakeFromRest(*victim);
    // The holder's machine moves the prop; the others hear of it through the prop's state.
    if (player == gServices->GetLocalPlayer()) {
        // An impulse of (1, 0, 0) becomes 5 units of angular and 20 units of linear impulse. The
        // mark, the waking and the damage stand outside this test, so they do not depend on who
        // the local player is.
        gServices->ApplyAngularImpulse(*victim, hit.mImpulse * KNOCK_ANGULAR_SCALE);
        gServices->ApplyLinearImpulse(*victim, hit.mImpulse * KNOCK_LINEAR_SCALE);
    }
    gServices->ApplyDamage(*victim, KNOCK_DAMAGE);
}

// The facts of one explosion, taken once before the prop loop so that every prop is measured from
// the same point. mExploding must not be null, since the helpers dereference it; mThrower may be
// null.
struct tBlast {
    cGameActor* mThrower;
    cDynamicProp* mExploding;
    COORD3 mPoint;
    float mRadius;
    float mForce;
};

void PushProp(cDynamicProp& prop, const tBlast& blast, float distanceSq) {
    if ((Flag2Of(prop) & FLAG2_IMMOVABLE) != 0 || IsDispenser(prop.mItemDef) || GameObjectKeepsStill(prop)) return;
    const float radiusSq = blast.mRadius * blast.mRadius;
    // Written as a negated less-than, it turns away a prop exactly on the edge and also a distance
    // that is not a number. With a radius of 0 nothing passes, so the division by the radius below
    // cannot be by zero.
    if (!(distanceSq < radiusSq)) return;
    gServices->ForgetTrackedProp(prop);
    COORD3 direction = PositionOf(prop) - blast.mPoint;
    const float length = direction.Length();
    // A prop at the blast point itself has no direction away from it: it goes straight up.
    direction = length > 1.0e-6f ? direction / length : COORD3(0.0f, 1.0f, 0.0f);
    // The impulse falls off with the squared distance: with a radius of 5 and a prop 3 away it is
    // 25 - 9 = 16, and it nears 0 at the edge.
    gServices->ApplyLinearImpulse(prop, direction * (radiusSq - distanceSq));
    // The damage falls off linearly before it is stepped: a force of 20, a radius of 5 and a
    // distance of 3 give 20 * (1 - 0.6) = 8 as the value to step. The scales below come after the
    // step, so a vehicle's damage can be well above the highest step: 20 becomes 140.
    float damage = GetBlastDamageStep(blast.mForce * (1.0f - std::sqrt(distanceSq) / blast.mRadius));
    if (GameObjectIs(prop, GAMEOBJECT_VEHICLE)) damage *= VEHICLE_BLAST_SCALE;
    if (IsSlotMachine(prop.mItemDef)) damage *= SLOT_MACHINE_BLAST_SCALE;
    dbLog("[ENV] %s takes %.0f damage from the blast of %s\n", prop.GetName(), static_cast<double>(damage),
          blast.mExploding->GetName());
    gServices->ApplyDamage(prop, damage);
}

// Lights another explosive in reach. It must allow chaining, be ready to go off, be in the world
// and have no actor as its parent. Height is left out of the distance that sets the fuse.
void TryChainIgnition(cDynamicProp& prop, const tBlast& blast) {
    if (!GameObjectIs(prop, GAMEOBJECT_EXPLOSIVE)) return;
    const tExplosiveInfo* info = gServices->GetExplosiveInfo(prop);
    if (info == nullptr || !info->mChain || !gServices->CanExplodeInExplosion(prop) || prop.GetParentAsActor() != nullptr ||
        (Flag2Of(prop) & cDynamicProp::FLAG2_IN_WORLD) == 0)
        return;
    const COORD3 offset = PositionOf(prop) - blast.mPoint;
    const float horizontal = std::sqrt(offset.x * offset.x + offset.z * offset.z);
    if (!(horizontal < blast.mRadius)) return;
    // A normal explosive 4 units away gets 4 / 8 + 0.5 = 1 second, so a row of them goes off
    // outward in turn. A sticky one gets 0.5 seconds at any distance.
    const float fuse = info->mSticky ? CHAIN_FUSE_BASE : horizontal / CHAIN_FUSE_SPEED + CHAIN_FUSE_BASE;
    // The new explosive takes over the first blast's thrower, so a whole chain is put down to the
    // actor who began it.
    gServices->SetExplosiveThrower(prop, blast.mThrower);
    gServices->Ignite(prop, fuse, blast.mThrower);
}

// The player a blast's effect on a prop is put down to: the first that applies.
int32_t ResponsiblePlayer(const cDynamicProp& prop, const tBlast& blast) {
    // The prop's own owner wins over the exploding prop's owner. After those come the thrower, the
    // prop's last holder and the exploding prop's last holder, where an actor that is no player is
    // passed over. If none gives a player, the local player is answered.
    const int32_t own = ControlOwnerOf(prop);
    if (own != CONTROL_NOBODY_PLAYER) return own;
    const int32_t exploding = ControlOwnerOf(*blast.mExploding);
    if (exploding >= 0 && exploding < 4) return exploding;
    for (const cGameActor* actor : {static_cast<const cGameActor*>(blast.mThrower),
                                    static_cast<const cGameActor*>(gServices->GetLastHolder(prop)),
                                    static_cast<const cGameActor*>(gServices->GetLastHolder(*blast.mExploding))}) {
        const int32_t player = PlayerOf(actor);
        if (player >= 0) return player;
    }
    return gServices->GetLocalPlayer();
}

bool IsBlastedProp(const cDynamicProp& prop) {
    if (const cDynamicPropExtension* extension = prop.GetExtension()) {
        // A prop hanging on another prop is left out of the blast; its parent is judged in its own
        // slot.
        if (extension->mParentLink.mParent.GetProp() != nullptr) return false;
    }
    const cBaseItem* item = prop.mItemDef;
    if (item == nullptr || item->IsA("cComboStationItem") || IsKeyItem(item)) return false;
    if ((prop.mStateBits & STATE_UNBLASTABLE) != 0) return false;
    // A vehicle is moved by its own blast handling, except the one being built in the garage.
    return !GameObjectIs(prop, GAMEOBJECT_VEHICLE) || gServices->GetComboGarageVehicle() == &prop;
}

}  // namespace

void cPropReactionServices::PlayEffect(cScene*, int32_t, const COORD3&, const COORD3&) {}
void cPropReactionServices::BreakStaticPart(cDynamicProp&, int32_t, int32_t) {}
cGameActor* cPropReactionServices::GetHolder(const cDynamicProp& prop) { return prop.GetParentAsActor(); }
// Reaching the prestige points manager takes a scene and then an AI manager; if either is missing,
// nothing was noted that could be forgotten here and the call does nothing.
void cPropReactionServices::ForgetTrackedProp(const cDynamicProp& prop) {
    const cAIManager* ai = prop.mScene != nullptr ? prop.mScene->GetAIManager() : nullptr;
    if (cPrestigePointsManager* prestige = ai != nullptr ? ai->GetPrestigePointsManager() : nullptr)
        prestige->ForgetTrackedProp(&prop);
}
void cPropReactionServices::ApplyDamage(cDynamicProp& prop, float amount) { prop.ApplyDamage(amount, nullptr); }
void cPropReactionServices::StartUtilityObject(cDynamicProp& prop) {
    cDynamicPropExtension* object = prop.GetExtension();
    cUtilityObject* utility = object != nullptr ? object->AsUtilityObject() : nullptr;
    const cUtilityItem* item = prop.mItemDef != nullptr ? prop.mItemDef->As<cUtilityItem>() : nullptr;
    // The burning test keeps a second blast from setting an already burning object on fire again.
    if (utility != nullptr && item != nullptr && item->mCanBeSetOnFire && !utility->IsBurning())
        utility->SetBurning(true);
}
void cPropReactionServices::ApplyLinearImpulse(cDynamicProp& prop, const COORD3& impulse) {
    prop.ApplyLinearImpulse(impulse);
}
void cPropReactionServices::ApplyAngularImpulse(cDynamicProp& prop, const COORD3& impulse) {
    prop.ApplyAngularImpulse(impulse);
}

// The pointer is kept but not owned, so an installed object must outlive its use here. Passing
// null puts the default object back, which keeps gServices from ever being null.
void SetPropReactionServices(cPropReactionServices* services) {
    gServices = services != nullptr ? services : &gDefaultServices;
}
cPropReactionServices& GetPropReactionServices() { return *gServices; }

float GetBlastDamageStep(float value) { return static_cast<float>(PropImpactStep(value)); }

bool cEnvironmentManager::OnPropContact(cDynamicProp* first, cDynamicProp* second, const COORD3& point) {
    if (first == nullptr || second == nullptr) return false;
    auto helicopterOf = [](cDynamicProp* prop) {
        cDynamicPropExtension* object = prop->GetExtension();
        return object != nullptr ? object->AsHelicopter() : nullptr;
    };
    // The first prop has precedence: when two helicopters touch, the first one alone is told, with
    // the second as the prop that hit it. The answer is the helicopter's own, and false when
    // neither prop is one.
    if (cHelicopter* helicopter = helicopterOf(first)) return helicopter->OnPropHit(second, point);
    if (cHelicopter* helicopter = helicopterOf(second)) return helicopter->OnPropHit(first, point);
    return false;
}

void cEnvironmentManager::ReactToPropHit(const tPropHitRecord& hit) {
    cEnvironmentManager& environment = *this;
    switch (hit.mHitType) {
        case 0:
        case 1:
        case 2: LightHit(hit); break;
        case 3:
        case 100: MachineHit(environment, hit); break;
        case 10:
        case 46: OwnershipHit(environment, hit); break;
        case 11:
        case 55:
        case 56:
            // WallOfFireHit answers true just for a victim that is not null and has the right
            // name, so KillProp needs no test of its own.
            if (WallOfFireHit(hit)) KillProp(hit.mVictim, 0.0f, true, true);
            break;
        case 23:
        case 65:
        case 68:
        case 71:
        case 74: PosterHit(environment, hit); break;
        case 53:
        case 59: KnockHit(environment, hit); break;
        default: break;
    }
}

void cEnvironmentManager::ReactToStaticPartHit(const tPropHitRecord& hit) {
    // Takes the same two hit types as KnockHit. An attacker id is required, but it is not looked
    // up, so the part breaks even if that prop can no longer be found.
    if ((hit.mHitType != 53 && hit.mHitType != 59) || hit.mAttackerId == -1 || hit.mVictim == nullptr) return;
    gServices->BreakStaticPart(*hit.mVictim, hit.mPart, hit.mPartDetail);
}

void cEnvironmentManager::ReactToExplosion(cGameActor* thrower, cDynamicProp* exploding) {
    cEnvironmentManager& environment = *this;
    if (exploding == nullptr || IsActorOfKind(exploding, KIND_QUEEN_BEE_JAR) ||
        exploding->GetItemNameHash() == KC_FIREWORK_EXPLOSION)
        return;
    const tExplosiveInfo* info = gServices->GetExplosiveInfo(*exploding);
    // An exploding prop without blast data ends the reaction here, and the level is then not told
    // of an explosion either.
    if (info == nullptr) return;
    const tBlast blast{thrower, exploding, PositionOf(*exploding), info->mRadius, info->mForce};
    const float radiusSq = blast.mRadius * blast.mRadius;
    for (int32_t slot = 0; slot < cEnvironmentManager::NUM_PROP_SLOTS; ++slot) {
        cDynamicProp* prop = AsDynamic(environment.GetPropInSlot(slot));
        if (prop == nullptr || prop == exploding) continue;
        const uint32_t flag2 = Flag2Of(*prop);
        if ((flag2 & cDynamicProp::FLAG2_IN_WORLD) == 0) continue;
        // A prop attached to an actor is normally shielded from the blast; it takes part just when
        // its attachment counts as loose.
        if ((flag2 & cDynamicProp::FLAG2_PARENT_IS_ACTOR) != 0 && !gServices->IsLooselyAttached(*prop)) continue;
        const COORD3 offset = PositionOf(*prop) - blast.mPoint;
        const float distanceSq = Dot(offset, offset);
        // A prop exactly on the edge passes this test and is marked and woken, but the stricter
        // tests in PushProp and TryChainIgnition leave it unmoved and unlit.
        if (distanceSq > radiusSq || !IsBlastedProp(*prop)) continue;
        const int32_t player = ResponsiblePlayer(*prop, blast);
        const cDynamicPropExtension* object = prop->GetExtension();
        if (object == nullptr || object->CanChangeOwner()) MarkPlayer(*prop, player);
        if ((flag2 & cDynamicProp::FLAG2_WAKES_ON_MOMENTUM) != 0 && !IsDispenser(prop->mItemDef) &&
            !GameObjectKeepsStill(*prop) && !GameObjectIs(*prop, GAMEOBJECT_MICRO_GAME))
            gServices->WakeFromRest(*prop);
        const cGameActor* actor = gServices->GetPlayerActor(player);
        // Marking and waking above happen wherever this runs, but pushing, lighting and burning
        // are left to the machine where the responsible player's actor is local. Without this test
        // each machine would apply the same impulse and damage.
        if (actor == nullptr || !gServices->IsActorLocal(actor)) continue;
        if (info->mPush) PushProp(*prop, blast, distanceSq);
        if (info->mChainIgnition) TryChainIgnition(*prop, blast);
        if (info->mUtilityStart) gServices->StartUtilityObject(*prop);
    }
    gServices->NotifyLevelExplosion(GetScene(), blast.mPoint, blast.mRadius);
}

void cEnvironmentManager::ReactToItemUse(cGameActor* actor, bool drop) {
    if (actor == nullptr) return;
    if (!drop) {
        gServices->ReturnInventoryItemToHands(*actor);
        return;
    }
    if (cDynamicProp* held = gServices->GetHeldObject(*actor)) gServices->DropHeldObject(*actor, *held);
}

// The order matters: the announcement and the let-go both need a living prop, and the actor must
// not go on holding one that is destroyed. Callers must not use the pointer afterwards.
void cEnvironmentManager::DiscardHeldProp(cGameActor* actor, cDynamicProp* prop) {
    if (prop == nullptr) return;
    gServices->AnnounceGoingAway(*prop);
    if (actor != nullptr && gServices->GetHeldObject(*actor) == prop) gServices->LetGo(*actor, *prop);
    DestroyPropByPointer(prop);
}

namespace {

// The low four bits of the second flag word, all set: the prop is fully created.
constexpr uint32_t FULLY_CREATED = 0xF;

// The timed-prop test of a released prop: it counts the time down and, once that has run out, the
// prop leaves the released state. A prop that left it otherwise is no longer timed.
bool EndReleasedStateWhenDue(cDynamicProp& prop, float seconds) {
    // Answering false takes the prop off the timer, true keeps it on. With 0.5 seconds left and
    // steps of 0.2, the time goes to 0.3, 0.1 and -0.1, so the state ends on the third call.
    if (prop.mThrowKind != cEnvironmentManager::RELEASED_STATE) return false;
    prop.mThrowValueC -= seconds;
    if (prop.mThrowValueC > 0.0f) return true;
    prop.SetThrowKind(0);
    prop.ClearThrowState();
    return false;
}

}  // namespace

void cEnvironmentManager::OnPropHit(cGameActor* actor, cDynamicProp* prop, float seconds, int32_t flags,
                                    int32_t flagByte) {
    if (prop == nullptr) return;
    ReleaseProp(actor, *prop, seconds, flags, flagByte, false);
}

void cEnvironmentManager::ReleaseProp(cGameActor* actor, cDynamicProp& prop, float seconds, int32_t flags,
                                      int32_t flagByte, bool carried) {
    const uint32_t flag2 = prop.mTransform != nullptr ? prop.mTransform->mFlag2 : 0u;
    if (flagByte == 0 && (flag2 & FULLY_CREATED) == FULLY_CREATED) gServices->ReportReleasedProp(prop);
    if (prop.mModelInstance != nullptr) prop.PlayAnimation(PROP_HIT_ANIMATION, 0, 0, PROP_HIT_ANIMATION_KEY, false);
    // A prop still in the actor's hands stays released at least until the actor's move is over.
    float time = seconds;
    // This must be asked before LetGoOfHolder, after which the actor no longer holds the prop.
    // With 0.3 seconds requested and 0.8 left in the animation, the prop stays released for 0.8.
    if (actor != nullptr && gServices->GetHeldObject(*actor) == &prop)
        time = std::max(time, GetAnimTimeLeft(actor->GetAnimController(0)));
    // The hold ends before the released state is set, since letting go can reset carry state and
    // would otherwise disturb what the next lines write.
    LetGoOfHolder(prop);
    prop.SetThrowState(RELEASED_STATE, time, flags, flagByte != 0, time, actor);
    if (actor != nullptr) prop.SetOwnerActor(actor);
    // A prop released again while still timed is taken out first, so it has one entry that starts
    // afresh and not two counting the same time down.
    mTimedProps.Remove(&prop);
    if (!mTimedProps.Add(&prop, EndReleasedStateWhenDue)) {
        // Untimed, the state would never end: the prop stays as any loose prop is.
        dbLog("[ENV] No room to time the release of %s: it is not held as released\n", prop.GetName());
        prop.SetThrowKind(0);
        prop.ClearThrowState();
    } else {
        dbLog("[ENV] %s released by %s for %.2f s (flags %d, %d)\n", prop.GetName(),
              actor != nullptr ? "an actor" : "no actor", static_cast<double>(time), static_cast<int>(flags),
              static_cast<int>(flagByte));
    }
    // A linked prop is released with carried set and stops here, so its own link is not followed.
    // Two weapons linked to each other therefore cannot call back and forth without end.
    if (carried) return;
    cDynamicPropExtension* extension = prop.GetExtension();
    cPlayerWeapon* weapon = extension != nullptr ? extension->AsPlayerWeapon() : nullptr;
    cDynamicProp* child = weapon != nullptr ? weapon->GetLinkedPropA() : nullptr;
    // The child gets the requested seconds, not the lengthened time, and works out its own minimum
    // from whether the actor holds it.
    if (child != nullptr && child != &prop) ReleaseProp(actor, *child, seconds, flags, flagByte, true);
}

void cEnvironmentManager::LetGoOfHolder(cDynamicProp& prop) {
    cGameActor* holder = prop.GetParentAsActor();
    if (holder == nullptr) return;
    cScene* scene = GetScene();
    cAIManager* ai = scene != nullptr ? scene->GetAIManager() : nullptr;
    if (ai != nullptr) {
        // The managers let go in their order: the attachment manager clears the hold, this manager
        // resets the carry state. A manager that hands the same prop back here while they do finds
        // its let-go under way.
        static const cDynamicProp* sLettingGo = nullptr;
        // The guard is per prop: a nested call for the same prop returns at once, while one for
        // another prop goes ahead. The outer value is saved and put back, so after a nested
        // release of B the release of A is still known to be under way.
        if (sLettingGo == &prop) return;
        const cDynamicProp* outer = sLettingGo;
        sLettingGo = &prop;
        ai->NotifyPropReleased(holder, &prop, 0);
        sLettingGo = outer;
    } else {
        // Without an AI manager to pass the release on, both steps are done directly here: the
        // actor drops the prop if it is the one held, then the carry state is reset.
        if (gServices->GetHeldObject(*holder) == &prop) gServices->DropHeldObject(*holder, prop);
        prop.ResetCarryState(holder);
    }
    // A hold no manager kept ends here.
    if (prop.GetParentAsActor() == holder) ReleaseAttachment(GetReleaseKind(*prop.GetExtension()), holder, prop);
}
