// The combat manager's contact handlers: bumps, thrown, carried and struck props, bullets and vehicle
// contacts become prop damage or an actor hit. A bump, carried, thrown or vehicle contact counts its
// damage on one prop at most once every 1.5 s, so a contact that the physics reports every step does not
// damage it every step; blows and bullets are single events and are not limited.
#include <algorithm>
#include <cmath>

#include "library/physicslib/common/contactlistener.h"
#include "library/systemlib/common/debug.h"
#include "library/systemlib/common/hash.h"
#include "source/common/ai/aimanager.h"
#include "source/common/ai/battlemanager/battlemanager.h"
#include "source/common/ai/combatmanager/combatmanager.h"
#include "source/common/ai/environmentmanager/dynamicprop.h"
#include "source/common/ai/environmentmanager/dynamicpropextension.h"
#include "source/common/ai/environmentmanager/explosive.h"
#include "source/common/ai/environmentmanager/playerweapon.h"
#include "source/common/ai/environmentmanager/propnametables.h"
#include "source/common/ai/environmentmanager/propqueries.h"
#include "source/common/ai/environmentmanager/simpleworldobjects.h"
#include "source/common/ai/environmentmanager/vehicle.h"
#include "source/common/ai/gameservices/contactpayload.h"
#include "source/common/ai/hitinfo.h"
#include "source/common/ai/hitservices.h"
#include "source/common/ai/minigamemanager/minigamemanager.h"
#include "source/common/assets/assetfactoryobjects/item/simpleitems.h"
#include "source/common/assets/assetfactoryobjects/item/vehicleitems.h"
#include "source/common/assets/assetfactoryobjects/item/weapon/attackinfo.h"
#include "source/common/assets/assetfactoryobjects/item/weapon/weaponitems.h"
#include "source/common/assets/gameactors/gameactor.h"
#include "source/common/core/scene.h"

namespace {

// These names are hashed at compile time and compared with a prop's item name hash, so the
// spelling has to match the item name.
constexpr uint32_t CARDBOARD_BOX_HASH = HashName("CardboardBox");
constexpr uint32_t BAZOOKA_ROCKET_HASH = HashName("BazookaRocket");
constexpr uint32_t EXPLOSIVE_ARROW_HASH = HashName("Arrow_explosive");
// OnVehicleHitProp searches this list; a prop named here takes a scaled and limited share of the
// vehicle's damage.
constexpr uint32_t HEAVY_PROP_HASHES[] = {HashName("merc_van"), HashName("merc_van_dmg"), HashName("RCHelicopter"),
                                          HashName("HeliBlade")};
// Marks a stamp that was not taken yet. TakeStamp compares with it exactly, so a first contact
// counts at once, however early in the scene it comes.
constexpr float NEVER = -1.0f;

// Undoes the sender's cast from pointer to word. Nothing checks the type, so T has to be what the
// sender passed; a zero word becomes null.
template <typename T>
T* From(tAIWord word) {
    return reinterpret_cast<T*>(word);
}

bool IsRideable(const cDynamicProp* prop) {
    const cDynamicPropExtension* extension = prop != nullptr ? prop->GetExtension() : nullptr;
    // The cast drops const just to ask AsRideable.
    return extension != nullptr && const_cast<cDynamicPropExtension*>(extension)->AsRideable() != nullptr;
}

bool IsFinite(const COORD3& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

// A prop item's own collision damage; 10 when it gives none.
float ItemCollisionDamage(const cDynamicProp* prop) {
    // An item that is no weapon item, or a prop without an item, counts as 0 here and so ends up
    // at the default.
    const cWeaponItem* weapon = prop != nullptr && prop->mItemDef != nullptr ? prop->mItemDef->As<cWeaponItem>()
                                                                              : nullptr;
    const float damage = weapon != nullptr ? weapon->mMaxDamageDealtPerAttack : 0.0f;
    return damage > 0.0f ? damage : cCombatManager::CONTACT_DEFAULT_DAMAGE;
}

bool IsBoss(const cGameActor* actor) { return actor != nullptr && actor->IsPlayerControlState2(); }

}  // namespace

float cCombatManager::CollisionDamageStep(float strength) { return static_cast<float>(PropImpactStep(strength)); }

// Finds the prop's entry or makes one. The reference points into a fixed table whose entries are
// reused, so use it at once and do not keep it. The prop must not be null: null would match a
// vacant entry.
cCombatManager::tContactStamp& cCombatManager::ContactStampOf(const cDynamicProp* prop) {
    const float now = Now();
    tContactStamp* free = nullptr;
    tContactStamp* oldest = &mContactStamps[0];
    for (tContactStamp& entry : mContactStamps) {
        // A stamp of a prop gone since (its slot perhaps reused) names none and is free.
        const cDynamicProp* held = entry.mProp.Get();
        // The search does not stop at the first free entry, because the prop's own entry may come
        // later and would otherwise be made twice.
        if (held == prop) return entry;
        const float last = std::max(entry.mDamageTime, entry.mRideableTime);
        // An entry can be reused once the later of its two times is more than the interval ago.
        // With times 10.0 and 10.4 and an interval of 1.5 s, it is free after 11.9.
        if (free == nullptr && (held == nullptr || now > last + COLLISION_DAMAGE_INTERVAL)) free = &entry;
        if (last < std::max(oldest->mDamageTime, oldest->mRideableTime)) oldest = &entry;
    }
    // With the table full of recent contacts the oldest entry gives way, and the prop it belonged
    // to starts afresh on its next contact.
    tContactStamp& entry = free != nullptr ? *free : *oldest;
    // Both times start at NEVER, so the first damage and the first rideable contact of a new entry
    // are both accepted.
    entry = tContactStamp{tPropHandle::Of(prop), NEVER, NEVER};
    return entry;
}

// Works like ContactStampOf, but an entry is free only when its actor is gone. A stamp that has
// merely run out is replaced only as the oldest one.
cCombatManager::tBumpStamp& cCombatManager::BumpStampOf(cGameActor* actor) {
    tBumpStamp* free = nullptr;
    tBumpStamp* oldest = &mBumpStamps[0];
    for (tBumpStamp& entry : mBumpStamps) {
        const cGameActor* held = entry.mActor.Get();
        if (held == actor) return entry;
        if (free == nullptr && held == nullptr) free = &entry;
        if (entry.mTime < oldest->mTime) oldest = &entry;
    }
    tBumpStamp& entry = free != nullptr ? *free : *oldest;
    entry = tBumpStamp{tActorHandle::Of(actor), NEVER};
    return entry;
}

// Tests and takes the stamp in one step. With a stamp at 10.0 and an interval of 1.5 s, a contact
// at 11.5 is refused and one at 11.6 is taken. A refusal leaves the stamp alone, so a lasting
// contact counts again as soon as the interval is over.
bool cCombatManager::TakeStamp(float& stamp, float interval) const {
    const float now = Now();
    if (stamp != NEVER && !(now > stamp + interval)) return false;
    stamp = now;
    return true;
}

// A true result uses up the prop's interval, so call it once per contact, after the checks that
// could still reject the contact.
bool cCombatManager::TakeCollisionDamageTime(cDynamicProp* prop) {
    return prop != nullptr && TakeStamp(ContactStampOf(prop).mDamageTime, COLLISION_DAMAGE_INTERVAL);
}

// Below the minimum speed there is no damage, from there on it grows with speed up to the full
// base. With base 100, minimum 20 and full speed 80: 10 km/h gives 0, 20 gives 25, 40 gives 50 and
// 120 gives 100.
float cCombatManager::VehicleCollisionDamage(float base, float speedKmh, float minimumKmh, float fullKmh,
                                             bool assembled, bool invulnerable) {
    // A vehicle that is not assembled counts as standing still.
    const float speed = assembled ? speedKmh : 0.0f;
    if (invulnerable || speed < minimumKmh) return 0.0f;
    // A tuning without a full-damage speed deals the whole base once the minimum is reached.
    if (!(fullKmh > 0.0f)) return base;
    return base * std::min(speed, fullKmh) / fullKmh;
}

float cCombatManager::VehicleCollisionDamage(const cVehicle* vehicle, float base) const {
    const cDynamicProp* prop = vehicle != nullptr ? vehicle->GetOwner() : nullptr;
    const cVehicleItem* item = vehicle != nullptr ? vehicle->mItem : nullptr;
    if (prop == nullptr || item == nullptr) return 0.0f;
    // The item's top speed serves as the speed of full damage, and a prop with STATE_NO_DAMAGE set
    // takes none. The caller picks the base by what was struck.
    return VehicleCollisionDamage(base, GetVehicleSpeedKmh(vehicle), item->mSelfDamageMinSpeedRequired,
                                  item->mVehicleTopSpeed, IsVehicleAssembled(vehicle),
                                  (prop->mStateBits & cDynamicProp::STATE_NO_DAMAGE) != 0);
}

float cCombatManager::GetVehicleSpeedKmh(const cVehicle* vehicle) const {
    return vehicle != nullptr ? vehicle->GetSpeedKmh() : 0.0f;
}

cGameActor* cCombatManager::GetVehicleDriver(const cVehicle* vehicle) const {
    if (vehicle == nullptr) return nullptr;
    // When the vehicle names no driver, the local player still counts as one if his own status
    // says he is in this vehicle.
    if (cGameActor* driver = vehicle->GetDriver()) return driver;
    cScene* scene = GetScene();
    cGameActor* local = scene != nullptr ? scene->GetPlayer(scene->GetLocalUserPlayer()) : nullptr;
    return local != nullptr && local->GetStatusInfo().GetVehicle() == vehicle ? local : nullptr;
}

void cCombatManager::DamageProp(cDynamicProp* prop, float amount, const COORD3* point) {
    // Written as a negation so that an amount that is not a number is turned away along with zero
    // and negative ones. Callers rely on this and may pass a computed 0.
    if (prop == nullptr || !(amount > 0.0f)) return;
    dbLog("[COMBAT] %s takes %.0f contact damage\n", prop->GetName(), static_cast<double>(amount));
    prop->ApplyDamage(amount, point);
}

// A utility object is never shoved along: the blow spins it if its item allows that and otherwise
// does nothing. Other props take the impulse as it is.
void cCombatManager::PushStruckProp(cDynamicProp* prop, const COORD3& point, const COORD3& impulse) {
    if (prop == nullptr) return;
    cDynamicPropExtension* extension = prop->GetExtension();
    if (cUtilityObject* utility = extension != nullptr ? extension->AsUtilityObject() : nullptr) {
        const cUtilityItem* item = prop->mItemDef != nullptr ? prop->mItemDef->As<cUtilityItem>() : nullptr;
        if (item != nullptr && item->mCanBeRotatedByAttacks) {
            utility->ApplyHitSpin(point, impulse);
            dbLog("[COMBAT] %s turns by the blow, spin %.2f\n", prop->GetName(),
                  static_cast<double>(utility->GetSpinSpeed()));
        }
        // The return stands outside the item test, so a utility object that cannot turn does not
        // fall through to the linear push.
        return;
    }
    prop->ApplyLinearImpulse(impulse);
}

// Hands the hit to the AI manager; without a scene or a manager nothing happens and the result is
// 0.
int32_t cCombatManager::ProcessContactHit(tHitInfo& hit) {
    cAIManager* ai = GetScene() != nullptr ? GetScene()->GetAIManager() : nullptr;
    return ai != nullptr ? ai->ProcessHit(hit) : 0;
}

// ---- The events ----

void cCombatManager::OnNotify102(tAIWord actor, tAIWord prop, tAIWord weapon, tAIWord, tAIWord impulse,
                                 tAIWord point) {
    // The raisers hand a hit context, not an attack block, in the fourth word: the blow's effectiveness
    // is the block's own only where a caller passes one.
    const COORD3* at = From<const COORD3>(point);
    const COORD3* push = From<const COORD3>(impulse);
    // The handler takes both vectors by reference, so a missing one has to be caught before they
    // are dereferenced.
    if (at == nullptr || push == nullptr) return;
    // Without an attack block GetMeleePropDamage takes an effectiveness of 1.
    OnMeleeHitProp(From<cGameActor>(actor), From<cDynamicProp>(prop), From<cDynamicProp>(weapon), nullptr, *at,
                   *push);
}

void cCombatManager::OnNotify106(tAIWord actor, tAIWord carried, tAIWord prop, tAIWord point) {
    if (const COORD3* at = From<const COORD3>(point))
        OnCarriedObjectHitProp(From<cGameActor>(actor), From<cDynamicProp>(carried), From<cDynamicProp>(prop), *at);
}

void cCombatManager::OnVehiclePropHit(tAIWord vehicle, tAIWord prop, tAIWord report, tAIWord) {
    // Only the position is used from the report; without a report the contact is ignored.
    if (const tCollisionReport* contact = From<const tCollisionReport>(report))
        OnVehicleHitProp(From<cVehicle>(vehicle), From<cDynamicProp>(prop), contact->mPosition);
}

void cCombatManager::OnPropHitStatic(cVehicle* a, cVehicle* b, const tPhysicsContact* contact) {
    if (contact == nullptr) return;
    // Here the position comes from the raw physics contact through its payload, not from a
    // collision report as in the neighbouring events.
    OnVehiclesCollide(a, b, ReadContactPayload(*contact).mPosition);
}

void cCombatManager::OnVehicleHitActor(cVehicle* vehicle, cGameActor* actor, tAIWord report) {
    if (const tCollisionReport* contact = From<const tCollisionReport>(report))
        HitActorWithVehicle(vehicle, actor, contact->mPosition);
}

void cCombatManager::OnPropHitActor(tAIWord thrown, tAIWord struck, tAIWord report) {
    const tCollisionReport* contact = From<const tCollisionReport>(report);
    if (contact == nullptr) return;
    cDynamicProp* a = From<cDynamicProp>(thrown);
    cDynamicProp* b = From<cDynamicProp>(struck);
    // The contact names the pair in type order: the thrown one may be either.
    if (a != nullptr && (a->mTransform == nullptr || (a->mTransform->mFlag2 & FLAG2_THROWN_BY_OWNER) == 0))
        std::swap(a, b);
    // The handler tests the thrown flag again, so a pair in which neither prop was thrown is
    // dropped there, as is a pair with a null member.
    OnThrownPropHitProp(a, b, contact->mPosition, contact->mNormal);
}

void cCombatManager::OnNotify157(tAIWord object, tAIWord rideable, tAIWord point) {
    if (const COORD3* at = From<const COORD3>(point))
        OnObjectHitRideable(From<cDynamicProp>(object), From<cDynamicProp>(rideable), *at);
}

// ---- The handlers ----

float cCombatManager::GetMeleePropDamage(const cGameActor* actor, const cDynamicProp* weapon,
                                         const tAttackInfo* attack) const {
    // Blows without a weapon item keep this default.
    float damage = CONTACT_DEFAULT_DAMAGE;
    const cWeaponItem* item =
        weapon != nullptr && weapon->mItemDef != nullptr ? weapon->mItemDef->As<cWeaponItem>() : nullptr;
    if (item != nullptr) {
        const float effectiveness = attack != nullptr ? attack->mAttackEffectiveness : 1.0f;
        // A boss deals half the weapon's maximum and his attack's effectiveness is left out. With
        // a maximum of 40 he deals 20, while another actor with an effectiveness of 1.5 deals 60,
        // or 40 without an attack block.
        damage = item->mMaxDamageDealtPerAttack * (IsBoss(actor) ? 0.5f : effectiveness);
        if (!(damage > 0.0f)) damage = CONTACT_DEFAULT_DAMAGE;
    }
    return damage;
}

void cCombatManager::OnMeleeHitProp(cGameActor* actor, cDynamicProp* prop, cDynamicProp* weapon,
                                    const tAttackInfo* attack, const COORD3& point, const COORD3& impulse) {
    // A point or impulse that is not finite drops the whole blow, damage included, since both
    // would go on into the physics push.
    if (actor == nullptr || prop == nullptr || !IsFinite(point) || !IsFinite(impulse)) return;
    // The push comes before the damage, which may break the prop.
    PushStruckProp(prop, point, impulse);
    DamageProp(prop, CollisionDamageStep(GetMeleePropDamage(actor, weapon, attack)), &point);
}

void cCombatManager::OnCarriedObjectHitProp(cGameActor* actor, cDynamicProp* carried, cDynamicProp* prop,
                                            const COORD3& point) {
    if (actor == nullptr || actor->IsDown() || carried == nullptr || prop == nullptr) return;
    // The stamp belongs to the prop that was struck, so two carried objects hitting the same prop
    // share one interval.
    if (!TakeCollisionDamageTime(prop)) return;
    float damage = CollisionDamageStep(ItemCollisionDamage(carried));
    cAIManager* ai = GetScene() != nullptr ? GetScene()->GetAIManager() : nullptr;
    // The theme bonus goes only to a player who owns what he carries. It adds to the damage: 20
    // with a bonus of 0.5 becomes 30.
    if (ai != nullptr && actor->IsPlayer() && carried->GetOwnerActor() == actor)
        damage *= 1.0f + ai->GetHitServices().GetBestThemeBonus(carried);
    DamageProp(prop, damage, &point);
}

void cCombatManager::OnThrownPropHitProp(cDynamicProp* thrown, cDynamicProp* struck, const COORD3& point,
                                         const COORD3& normal) {
    if (thrown == nullptr || struck == nullptr || thrown->mTransform == nullptr) return;
    cGameActor* owner = thrown->GetOwnerActor();
    // A throw needs both the flag and a known owner; loose props that knock together do no damage
    // here.
    if ((thrown->mTransform->mFlag2 & FLAG2_THROWN_BY_OWNER) == 0 || owner == nullptr) return;
    // Tested before the stamp is taken, so a contact skipped for this reason does not use up the
    // struck prop's interval.
    if (((thrown->mStateBits | struck->mStateBits) & cDynamicProp::STATE_RECENTLY_HIT) != 0) return;
    if (!TakeCollisionDamageTime(struck)) return;
    // The struck prop is pushed against the contact normal. If the normal is not finite only the
    // push is left out; the damage still counts.
    if (IsFinite(normal)) PushStruckProp(struck, point, normal * -1.0f);
    float damage = CollisionDamageStep(ItemCollisionDamage(thrown));
    cAIManager* ai = GetScene() != nullptr ? GetScene()->GetAIManager() : nullptr;
    // A thrower who has gone down since loses only the bonus. A carried object, in contrast, does
    // nothing once its carrier is down.
    if (ai != nullptr && owner->IsPlayer() && !owner->IsDown())
        damage *= 1.0f + ai->GetHitServices().GetBestThemeBonus(thrown);
    DamageProp(struck, damage, &point);
}

// The object that struck plays no part: the damage is a fixed amount and depends only on the
// rideable.
void cCombatManager::OnObjectHitRideable(cDynamicProp*, cDynamicProp* rideable, const COORD3& point) {
    if (!IsRideable(rideable)) return;
    cAIManager* ai = GetScene() != nullptr ? GetScene()->GetAIManager() : nullptr;
    const cMiniGameManager* minigames = ai != nullptr ? ai->GetMiniGameManager() : nullptr;
    if (minigames != nullptr && minigames->GetCurrentMiniGame() == NO_RIDEABLE_DAMAGE_MINIGAME) return;
    // The rideable time is kept apart from the damage time, so one contact can count here and
    // still count as collision damage.
    if (!TakeStamp(ContactStampOf(rideable).mRideableTime, RIDEABLE_INTERVAL)) return;
    // The prop's damage operation breaks it once its health is gone.
    DamageProp(rideable, RIDEABLE_DAMAGE, &point);
}

void cCombatManager::OnVehicleHitProp(cVehicle* vehicle, cDynamicProp* prop, const COORD3& point) {
    cDynamicProp* own = vehicle != nullptr ? vehicle->GetOwner() : nullptr;
    if (own == nullptr || prop == nullptr || vehicle->mItem == nullptr) return;
    // This runs before the battle and driver checks, so a rideable is damaged even by a vehicle
    // that nobody drives.
    OnObjectHitRideable(own, prop, point);
    cAIManager* ai = GetScene() != nullptr ? GetScene()->GetAIManager() : nullptr;
    const cBattleManager* battles = ai != nullptr ? ai->GetBattleManager() : nullptr;
    const cBattleInterface* battle = battles != nullptr ? battles->GetFirstActiveBattle() : nullptr;
    // While this battle is the first active one, vehicles and the props they strike take no
    // collision damage.
    if (battle != nullptr && battles->GetBattleIndex(battle) == NO_VEHICLE_DAMAGE_BATTLE) return;
    const cGameActor* driver = GetVehicleDriver(vehicle);
    // Only an assembled vehicle with a player at the wheel who is not down goes on to damage
    // itself and the prop.
    if (driver == nullptr || driver->IsDown() || !driver->IsPlayer() || !IsVehicleAssembled(vehicle)) return;
    // The stamp is taken whatever the damage, so a slow scrape does not wait to count at speed.
    if (!TakeCollisionDamageTime(own)) return;
    // Zero below the vehicle's minimum speed, and then neither side is damaged.
    const float base = VehicleCollisionDamage(vehicle, vehicle->mItem->mSelfDamageMaxDmgForDynamicProps);
    if (!(base > 0.0f)) return;
    // The vehicle takes the full base whatever it struck; only the struck prop's share is adjusted
    // by name below. Both share the vehicle's stamp, so a second prop struck within the interval
    // takes nothing here.
    DamageProp(own, base, &point);
    float struck = base;
    const uint32_t name = prop->GetItemNameHash();
    if (name == CARDBOARD_BOX_HASH) {
        struck = CARDBOARD_BOX_DAMAGE;
    } else if (std::find(std::begin(HEAVY_PROP_HASHES), std::end(HEAVY_PROP_HASHES), name) !=
               std::end(HEAVY_PROP_HASHES)) {
        // At least 1 and at most HEAVY_PROP_MAX_DAMAGE, so even a weak collision leaves a mark on
        // a heavy prop.
        struck = std::clamp(base * HEAVY_PROP_FACTOR, 1.0f, HEAVY_PROP_MAX_DAMAGE);
    }
    DamageProp(prop, struck, &point);
}

void cCombatManager::OnVehiclesCollide(cVehicle* a, cVehicle* b, const COORD3& point) {
    if (a == nullptr || b == nullptr || a->GetOwner() == nullptr || b->GetOwner() == nullptr) return;
    cAIManager* ai = GetScene() != nullptr ? GetScene()->GetAIManager() : nullptr;
    const cBattleManager* battles = ai != nullptr ? ai->GetBattleManager() : nullptr;
    const cBattleInterface* battle = battles != nullptr ? battles->GetFirstActiveBattle() : nullptr;
    if (battle != nullptr && battles->GetBattleIndex(battle) == NO_VEHICLE_DAMAGE_BATTLE) return;
    const cGameActor* driverA = GetVehicleDriver(a);
    const cGameActor* driverB = GetVehicleDriver(b);
    // Two vehicles that are both driven by NPCs do each other no harm. A vehicle without a driver
    // does not stop the collision here.
    if (driverA != nullptr && driverB != nullptr && !driverA->IsPlayer() && !driverB->IsPlayer()) return;
    // Each driven vehicle adds damage by its own speed, and both props take it: if a gives 30 and
    // b gives 20, each loses 50. A parked vehicle adds nothing but still takes the other's share.
    for (cVehicle* vehicle : {a, b}) {
        const cGameActor* driver = vehicle == a ? driverA : driverB;
        if (driver == nullptr || driver->IsDown() || vehicle->mItem == nullptr) continue;
        // Each vehicle has its own stamp, so one of them may count while the other is still
        // waiting.
        if (!TakeCollisionDamageTime(vehicle->GetOwner())) continue;
        const float damage = VehicleCollisionDamage(vehicle, vehicle->mItem->mSelfDamageMaxDmgForOtherVehicles);
        if (!(damage > 0.0f)) continue;
        DamageProp(a->GetOwner(), damage, &point);
        DamageProp(b->GetOwner(), damage, &point);
    }
}

void cCombatManager::HitActorWithVehicle(cVehicle* vehicle, cGameActor* actor, const COORD3& point) {
    cDynamicProp* own = vehicle != nullptr ? vehicle->GetOwner() : nullptr;
    const cVehicleItem* item = vehicle != nullptr ? vehicle->mItem : nullptr;
    if (own == nullptr || item == nullptr || actor == nullptr) return;
    const bool survivor = actor->IsSurvivorNPC();
    // Survivors have their own speed threshold, flat damage and self-damage base; other actors
    // share the second set.
    const float threshold = survivor ? item->mDamageSURVMinSpeed : item->mDamageBOSSMinSpeed;
    // The hit on the actor is not limited by a stamp, so each contact above the threshold is
    // passed on.
    if (GetVehicleSpeedKmh(vehicle) > threshold) {
        tHitInfo hit;
        hit.mVictim = actor;
        hit.mAttacker = GetVehicleDriver(vehicle);
        hit.mSource = own;
        hit.mAttackType = VEHICLE_ATTACK_TYPE;
        hit.mDamage = survivor ? item->mDamageSURVFlat : item->mDamageBOSSFlat;
        COORD3 away = actor->GetPosition() - vehicle->mPosition;
        const float length = away.Length();
        // If both stand on the same point there is no direction to normalize, and +z is taken,
        // which gives a heading of 0.
        away = length > 0.0f ? away * (1.0f / length) : COORD3(0.0f, 0.0f, 1.0f);
        hit.mHitDirection = std::atan2(away.x, away.z);
        hit.mContactPoint = point;
        ProcessContactHit(hit);
    }
    // The vehicle's own damage follows its own minimum speed, not the actor's threshold, so it may
    // be damaged without hurting the actor. At low speed the amount is 0 and DamageProp ignores
    // it, but the stamp is taken all the same.
    if (TakeCollisionDamageTime(own))
        DamageProp(own, VehicleCollisionDamage(vehicle, survivor ? item->mSelfDamageMaxDmgForSurvivors
                                                                 : item->mSelfDamageMaxDmgForZombies),
                   &point);
}

// The object has to be an active player weapon and one of two item kinds; the same item lying
// inactive hurts nobody.
bool cCombatManager::HurtsOnBump(const cDynamicProp* object) {
    cDynamicPropExtension* extension = object != nullptr ? object->GetExtension() : nullptr;
    const cPlayerWeapon* weapon = extension != nullptr ? extension->AsPlayerWeapon() : nullptr;
    return weapon != nullptr && weapon->IsActiveWeapon() &&
           (IsItemNameOfKind(object->mItemDefHash, cPlayerWeapon::ITEM_RC_HELICOPTER) ||
            IsItemNameOfKind(object->mItemDefHash, cPlayerWeapon::ITEM_HELI_BLADE));
}

void cCombatManager::OnNotify10(tAIWord actor, tAIWord object, tAIWord) {
    OnActorBumpedObject(From<cGameActor>(actor), From<cDynamicProp>(object));
}

void cCombatManager::OnActorBumpedObject(cGameActor* actor, cDynamicProp* object) {
    if (actor == nullptr || object == nullptr || !(IsBoss(actor) || actor->IsSurvivorNPC())) return;
    // Harmless bumps leave before the stamp is taken, so touching an ordinary object does not
    // delay the next bump that hurts.
    if (!HurtsOnBump(object) || object->mTransform == nullptr) return;
    // The stamp belongs to the actor, not the object: two such weapons touching one actor count as
    // one bump per interval.
    if (!TakeStamp(BumpStampOf(actor).mTime, BUMP_INTERVAL)) return;
    // A bump brings no contact point, so the middle between the two is used: x = 2 and x = 4 give
    // 3.
    const COORD3 point = (actor->GetPosition() + object->mTransform->mPosition) * 0.5f;
    // The hit is handled first, while the object is still whole; the damage below wears down the
    // object itself and may break it.
    OnObjectHitActor(actor, object, point);
    DamageProp(object, BUMP_DAMAGE, nullptr);
}

void cCombatManager::OnObjectCollision(tAIWord actor, tAIWord object, tAIWord point) {
    const auto* at = From<const COORD3>(point);
    if (at != nullptr) OnObjectHitActor(From<cGameActor>(actor), From<cDynamicProp>(object), *at);
}

void cCombatManager::OnObjectHitActor(cGameActor* actor, cDynamicProp* object, const COORD3& point) {
    // An object does not hit its own owner, which also keeps an owner's rocket from going off on
    // him.
    if (actor == nullptr || object == nullptr || object->GetOwnerActor() == actor) return;
    cAIManager* ai = GetScene() != nullptr ? GetScene()->GetAIManager() : nullptr;
    const float strength = ai != nullptr ? ai->GetHitServices().GetThrowStrength(object) : 0.0f;
    // An object without throw strength hurts only a boss. Immunity skips the hit alone; the
    // explosive check below still runs.
    if (!IsHitImmune(actor, nullptr) && (strength > 0.0f || IsBoss(actor))) {
        // The velocity is read before the hit is processed, because the hit's direction is derived
        // from it.
        const COORD3 velocity = object->GetLinearVelocity();
        tHitInfo hit(nullptr, actor, object->GetOwnerActor(), object, THROWN_PROP_ATTACK_TYPE,
                     GetPropVelocityHeadingDifference(*actor, velocity), point);
        // Marks the hit as one whose force comes from throw strength; no damage amount is set
        // here.
        hit.mUseThrowStrength = true;
        ProcessContactHit(hit);
    }
    // A rocket goes off on whoever it strikes, an explosive arrow only on a boss.
    const uint32_t name = object->GetItemNameHash();
    cExplosive* explosive = object->GetExtension() != nullptr ? object->GetExtension()->AsExplosive() : nullptr;
    if (explosive != nullptr && (name == BAZOOKA_ROCKET_HASH || (name == EXPLOSIVE_ARROW_HASH && IsBoss(actor))))
        explosive->Detonate();
}
