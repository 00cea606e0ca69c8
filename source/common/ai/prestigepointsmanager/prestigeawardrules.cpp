// The prestige award rules: the kill evaluation over the items one kill names, the vehicle and
// special weapons, the weapon's own rule with its delayed award, the vehicle exit, the pushed objects,
// the end-of-play flush and the debug page.
#include <cstdio>
#include <cstring>

#include "library/renderlib/common/debugrender.h"
#include "library/systemlib/common/debug.h"
#include "library/systemlib/common/hash.h"
#include "source/common/ai/environmentmanager/dynamicprop.h"
#include "source/common/ai/environmentmanager/vehicle.h"
#include "source/common/ai/hitinfo.h"
#include "source/common/ai/prestigepointsmanager/prestigepointsmanager.h"
#include "source/common/assets/assetfactoryobjects/item/baseitem.h"
#include "source/common/assets/assetfactoryobjects/item/infoitems.h"
#include "source/common/assets/assetfactoryobjects/item/simpleitems.h"
#include "source/common/assets/assetfactoryobjects/item/vehicleitems.h"
#include "source/common/assets/assetfactoryobjects/item/weapon/weaponitems.h"
#include "source/common/assets/assetfactory.h"
#include "source/common/assets/itemmanager.h"
#include "source/common/core/broadcastevents.h"
#include "source/common/core/config.h"
#include "source/common/storage/gamedata.h"
#include "source/common/storage/playerdatatracker.h"

// The debug switches of the prestige page and of the dice page.
bool gPrestigeDebug = false;
bool gGiantDiceDebug = false;

namespace {

// Body types 22 to 26, both ends included, leave EvaluateKill early: PayRerodiKill handles them
// and no item rule is looked at.
constexpr int32_t RERODI_FIRST = 22;
constexpr int32_t RERODI_LAST = 26;

// One row of a fixed award chosen by exact item name. A row with mSubKind 4 pays only for hits of
// sub kind 4, while -1 lets all sub kinds through.
struct tNamedAmount {
    const char* mName;
    int32_t mAmount;
    int32_t mSubKind;  // -1: any hit
};
// The vehicle weapons a local driver strikes with.
constexpr tNamedAmount VEHICLE_WEAPONS[] = {{"ChainsawBike", 20, -1}, {"WheelchairBike", 10, -1}, {"M249Bike", 20, 4}};
// Serves kills that name no weapon while the attacker rides the bike; the table's ChainsawBike row
// holds its own 20 for kills that name the bike.
constexpr int32_t CHAINSAW_BIKE_AMOUNT = 20;
constexpr int32_t AUGER_AMOUNT = 75;
constexpr int32_t TANK_AMOUNT = 50;
constexpr int32_t TANK_COMBO_AMOUNT = 100;
constexpr int32_t TANK_COMBO_CARD = 33;
constexpr int32_t HELI_BLADE_AMOUNT = 150;

bool NameIs(const cBaseItem* item, const char* name) {
    return item != nullptr && item->GetName() != nullptr && std::strcmp(item->GetName(), name) == 0;
}

const cBaseItem* ParentItem(const cBaseItem* item) {
    return item != nullptr ? static_cast<const cBaseItem*>(item->GetParent()) : nullptr;
}

}  // namespace

const cPrestigePointInfoItem* cPrestigePointsManager::GetRuleObject(const cBaseItem* item) {
    return item != nullptr ? item->GetPrestigeRule() : nullptr;
}

// Asks the item's rules about the condition alone, with -1 in the three remaining filters. An item
// without rules gives 0, which callers treat as nothing to pay, and delay is then left as it was.
int32_t cPrestigePointsManager::GetRuleAmount(const cBaseItem* item, int32_t condition, float* delay) {
    const cPrestigePointInfoItem* rule = GetRuleObject(item);
    constexpr int32_t ANY = -1;
    return rule != nullptr ? rule->Match(condition, delay, ANY, ANY, ANY) : 0;
}

// Records which item fires which projectile, so a kill by the projectile can be paid under its
// launcher's rules. The first launcher to claim a projectile keeps it, which makes the order of
// the two walks matter: a bike gets a projectile only if no launcher or ruled gun has claimed it
// already. The pairs are a snapshot of the item tree and do not follow later changes to it.
void cPrestigePointsManager::BuildLauncherMap(cProtoAssetFactory* items) {
    for (tLauncherPair& pair : mLaunchers) pair = tLauncherPair();
    mNumLauncherPairs = 0;
    if (items == nullptr) return;
    auto add = [&](const cBaseItem* launcher, const cStringName& launched) {
        if (mNumLauncherPairs >= MAX_LAUNCHER_PAIRS || launched.GetLength() == 0) return;
        const cBaseItem* projectile = AsItem<cBaseItem>(items->FindByHash(HashName(launched.GetText()), nullptr));
        if (projectile != nullptr && FindLauncher(projectile) == nullptr)
            mLaunchers[mNumLauncherPairs++] = tLauncherPair{projectile, launcher};
    };
    // The launchers and the guns that shoot a projectile of their own with rules of their own first,
    // then the bikes that carry rules of their own.
    for (cAssetFactoryObject* object = items->GetRoot(); object != nullptr;
         object = cProtoAssetFactory::NextInWalk(object, nullptr)) {
        if (const cProjectileLauncherItem* launcher = AsItem<cProjectileLauncherItem>(object)) {
            add(launcher, launcher->mPropToThrow);
        } else if (const cFirearmItem* gun = AsItem<cFirearmItem>(object); gun != nullptr && GetRuleObject(gun) != nullptr) {
            if (const cGunProjectileInfoItem* projectile = gun->FindInfo<cGunProjectileInfoItem>())
                add(gun, projectile->mPropToShoot);
        }
    }
    for (cAssetFactoryObject* object = items->GetRoot(); object != nullptr;
         object = cProtoAssetFactory::NextInWalk(object, nullptr))
        if (const cBikeItem* bike = AsItem<cBikeItem>(object); bike != nullptr && GetRuleObject(bike) != nullptr)
            add(bike, bike->mLauncherPropToThrow);
}

const cBaseItem* cPrestigePointsManager::FindLauncher(const cBaseItem* projectile) const {
    for (int32_t n = 0; n < mNumLauncherPairs; ++n)
        if (projectile != nullptr && mLaunchers[n].mProjectile == projectile) return mLaunchers[n].mLauncher;
    return nullptr;
}

// An item's own rules come first; only an item without them is replaced by its launcher. With no
// launcher known the item itself comes back, so the result is null only for a null item.
const cBaseItem* cPrestigePointsManager::RuledItem(const cBaseItem* item) const {
    const cBaseItem* launcher = item != nullptr && GetRuleObject(item) == nullptr ? FindLauncher(item) : nullptr;
    return launcher != nullptr ? launcher : item;
}

// Gives 1.0 when there is no card, no world or the card is not owned, so the result can be
// multiplied in without a test. The separate owned flag lets a caller mark the award as a combo
// even if the card's multiplier is no higher than COMBO_SHOWN_ABOVE.
float cPrestigePointsManager::GetComboMultiplier(const cBaseItem* item, bool* owned) const {
    if (owned != nullptr) *owned = false;
    const cComboCardItem* card = item != nullptr ? item->GetComboCard() : nullptr;
    cPrestigeAwardWorld* world = GetWorld();
    if (card == nullptr || world == nullptr || !world->OwnsComboCard(card->mCardIndexNumber)) return 1.0f;
    if (owned != nullptr) *owned = true;
    return card->mPPMultiplier;
}

void cPrestigePointsManager::AddStatistics(const cBaseItem* item, int32_t amount) {
    if (item != nullptr) mStatistics.Add(static_cast<int32_t>(HashName(item->GetName())), amount);
}

bool cPrestigePointsManager::IsPaid(const cBaseItem* item) const {
    for (int32_t n = 0; n < mNumPaid; ++n)
        if (mPaid[n] == item) return true;
    return false;
}

// The paid set belongs to one kill: it stops an item that fits several conditions from being paid
// again. Setting mNumPaid to 0 empties it, and once it is full further items are not remembered.
void cPrestigePointsManager::MarkPaid(const cBaseItem* item) {
    if (item != nullptr && !IsPaid(item) && mNumPaid < PAID_SET_SIZE) mPaid[mNumPaid++] = item;
}

// The world is not tested here, so callers must have checked it. Payment, statistics and the paid
// mark go together; an amount of zero or less leaves the item unmarked, free for a later rule of
// the same kill.
void cPrestigePointsManager::PayItem(const cBaseItem* item, int32_t amount, const COORD3& at, bool combo) {
    cPrestigeAwardWorld* world = GetWorld();
    if (item == nullptr || amount <= 0 || IsPaid(item)) return;
    world->Pay(amount, at, combo);
    AddStatistics(item, amount);
    MarkPaid(item);
    dbLog("[PRESTIGE] %s pays %d prestige points for the kill\n", item->GetName(), amount);
}

// The kill bonus is added to the card's multiplier, not multiplied by it, and the fraction is cut
// off: 50 points with a multiplier of 2 and a bonus of 0.25 give 2.25 * 50 = 112.5, paid as 112.
void cPrestigePointsManager::PayConditionRule(const cBaseItem* item, int32_t condition, const COORD3& at,
                                              float bonus) {
    if (item == nullptr || IsPaid(item)) return;
    const int32_t amount = GetRuleAmount(item, condition, nullptr);
    if (amount <= 0) return;
    bool owned = false;
    const float multiplier = GetComboMultiplier(item, &owned);
    PayItem(item, static_cast<int32_t>((multiplier + bonus) * static_cast<float>(amount)), at,
            multiplier > COMBO_SHOWN_ABOVE || owned);
}

void cPrestigePointsManager::PayVehicleRules(const tPrestigeKill& kill, const COORD3& at, float bonus) {
    cPrestigeAwardWorld* world = GetWorld();
    const float scale = 1.0f + bonus;
    // With no weapon there is no item to mark or count, so these two awards go straight to Pay.
    // They are independent, and one kill can earn both: with a bonus of 0.5 they give 30 and 112.
    if (kill.mWeapon == nullptr) {
        if (kill.mKind != HIT_KIND_ONE && world->IsLocalPlayer(kill.mAttacker) &&
            world->IsRidingNamed(kill.mAttacker, "ChainsawBike"))
            world->Pay(static_cast<int32_t>(scale * CHAINSAW_BIKE_AMOUNT), at, false);
        if (world->IsGrappledByHolderOf(kill.mZombie, kill.mAttacker, "Auger") &&
            world->IsLocalPlayer(kill.mAttacker))
            world->Pay(static_cast<int32_t>(scale * AUGER_AMOUNT), at, false);
        return;
    }
    const cBaseItem* item = world->GetItem(kill.mWeapon);
    if (item == nullptr || IsPaid(item)) return;
    if (world->HasLocalDriver(kill.mWeapon)) {
        if (world->IsVehicleWeapon(kill.mWeapon)) {
            for (const tNamedAmount& row : VEHICLE_WEAPONS)
                if (NameIs(item, row.mName) && (row.mSubKind < 0 || row.mSubKind == kill.mSubKind))
                    PayItem(item, static_cast<int32_t>(scale * row.mAmount), at, false);
        } else if (NameIs(item, "WheelchairTank") && kill.mSubKind == SUB_KIND_VEHICLE) {
            // Owning the card both picks the larger amount and marks a combo: at a bonus of 0.5
            // the award is 75 without it and 150 with it.
            const bool card = world->OwnsComboCard(TANK_COMBO_CARD);
            PayItem(item, static_cast<int32_t>(scale * (card ? TANK_COMBO_AMOUNT : TANK_AMOUNT)), at, card);
        }
    }
    // Needs no driver, unlike the cases above: the blade must be out of the attacker's hands and
    // not in flight. With a multiplier of 2 and a bonus of 0.5 it pays 150 * 2.5 = 375.
    if (NameIs(item, "HeliBlade") && !world->IsHeldBy(kill.mWeapon, kill.mAttacker) &&
        kill.mSubKind == SUB_KIND_BLOCKED && !world->IsInFlight(kill.mWeapon)) {
        bool owned = false;
        const float multiplier = GetComboMultiplier(item, &owned);
        PayItem(item, static_cast<int32_t>(HELI_BLADE_AMOUNT * (multiplier + bonus)), at, multiplier > COMBO_SHOWN_ABOVE);
    }
}

void cPrestigePointsManager::PayPushedRecords(const cZombieInfo* zombie, const COORD3& at, float bonus) {
    for (int32_t n = 0; n < mNumPushed;) {
        if (mPushed[n].mZombie != zombie) {
            ++n;
            continue;
        }
        const cBaseItem* item = mPushed[n].mItem;
        // The last record fills the hole and n stays where it is, because the moved record has not
        // been looked at yet. With three records and a match at 0, record 2 moves to 0, the count
        // drops to 2 and slot 0 is tested again.
        mPushed[n] = mPushed[--mNumPushed];
        mPushed[mNumPushed] = tPushedRecord();
        if (item == nullptr || IsPaid(item)) continue;
        // An item whose rules its parent carries pays them with the bonus alone.
        const cBaseItem* ruled = GetRuleObject(item) != nullptr ? item : ParentItem(item);
        const int32_t amount = GetRuleAmount(ruled, CONDITION_PUSHED, nullptr);
        if (amount <= 0) continue;
        bool owned = false;
        const float multiplier = ruled == item ? GetComboMultiplier(item, &owned) : 1.0f;
        const float scale = ruled == item ? multiplier + bonus : 1.0f + bonus;
        PayItem(item, static_cast<int32_t>(scale * static_cast<float>(amount)), at,
                multiplier > COMBO_SHOWN_ABOVE || owned);
    }
}

// Pays for the weapon the kill names, at once or after the rule's delay. It sets the paid mark and
// the statistics itself instead of using PayItem, because a delayed award is marked and counted
// now although its points come later.
void cPrestigePointsManager::PayWeaponRule(const tPrestigeKill& kill, const COORD3& at, float bonus) {
    cPrestigeAwardWorld* world = GetWorld();
    // The weapon's own rules, else those of the launcher that fired it, else its parent's.
    const cBaseItem* item = RuledItem(world->GetItem(kill.mWeapon));
    if (item != nullptr && GetRuleObject(item) == nullptr && ParentItem(item) != nullptr) item = ParentItem(item);
    if (item == nullptr || IsPaid(item)) return;
    int32_t amount = 0;
    bool combo = false;
    float delay = 0.0f;
    if (kill.mSubKind == SUB_KIND_BLOCKED) {
        bool owned = false;
        const float multiplier = GetComboMultiplier(item, &owned);
        amount = static_cast<int32_t>(static_cast<float>(GetRuleAmount(item, CONDITION_BLOCKED_WEAPON, nullptr)) *
                                      multiplier);
        combo = multiplier > COMBO_SHOWN_ABOVE;
    } else {
        // These two launch an item of their own whose combo card is theirs.
        const bool ownItem = NameIs(item, "BowandArrow_explosive") || NameIs(item, "FireworksBazooka");
        amount = world->EvaluateWeaponKill(item, kill, ownItem, &combo, &delay);
    }
    if (amount < 1) return;
    // Here the bonus multiplies the amount after the card, unlike in PayConditionRule: 50
    // blocked-weapon points with a multiplier of 2 and a bonus of 0.25 become 100 and then 125.
    amount = static_cast<int32_t>(static_cast<float>(amount) * (1.0f + bonus));
    if (world->IsBurning(kill.mZombie)) delay = 0.0f;
    MarkPaid(item);
    AddStatistics(item, amount);
    // There is one pending slot. While it is taken, a second delayed award is paid immediately
    // instead of replacing the first.
    if (delay > 0.0f && !mHasPending) {
        mHasPending = true;
        mPending.mAmount = amount;
        mPending.mDelay = delay;
        mPending.mZombie = kill.mZombie;
        mPending.mPosition = at;
        mPending.mCombo = combo;
        return;
    }
    world->Pay(amount, at, combo);
}

// Runs the rules in an order that matters: an item is paid by the first rule that gives it an
// amount, and later rules pass it over through the paid set. Grapple, recorded object, fire and
// attached items come first, then vehicles and pushed objects, and the weapon's own rule last.
void cPrestigePointsManager::EvaluateKill(const tPrestigeKill& kill) {
    cPrestigeAwardWorld* world = GetWorld();
    if (world == nullptr || kill.mAttacker == nullptr || kill.mZombie == nullptr) return;
    if (!world->IsPlayer(kill.mAttacker) || world->AreKillAwardsRefused()) return;
    const bool local = world->IsLocalPlayer(kill.mAttacker);
    const int32_t body = world->GetBodyType(kill.mZombie);
    if (body >= RERODI_FIRST && body <= RERODI_LAST) {
        if (local) world->PayRerodiKill(body);
        return;
    }
    if (!world->HasBody(kill.mZombie)) return;

    // Has to come before the first payment, or items paid for the previous kill would be refused
    // for this one.
    mNumPaid = 0;
    const COORD3 at = world->GetPosition(kill.mZombie);
    const float bonus = world->GetWeaponKillBonus();
    PayConditionRule(world->GetGrappleLinkedItem(kill.mZombie), CONDITION_GRAPPLE, at, bonus);
    // The recorded object, or an electric thunder that has landed.
    const cBaseItem* recorded = world->GetRecordedItem(kill.mZombie);
    if (recorded == nullptr && kill.mWeapon != nullptr && NameIs(world->GetItem(kill.mWeapon), "ElectricThunder") &&
        !world->IsInFlight(kill.mWeapon))
        recorded = world->GetItem(kill.mWeapon);
    PayConditionRule(recorded, CONDITION_RECORDED, at, bonus);
    if (world->IsBurning(kill.mZombie)) PayConditionRule(world->GetFireItem(kill.mZombie), CONDITION_FIRE, at, bonus);
    // A skill move pays its fixed amount to the player who made it.
    const int32_t skill = local ? GetSkillMoveAmount(world->GetSkillMoveStanding(kill.mAttacker)) : 0;
    if (skill > 0) world->Pay(static_cast<int32_t>((1.0f + bonus) * static_cast<float>(skill)), at, false);
    const cBaseItem* attached[MAX_ATTACHED_ITEMS] = {};
    const int32_t count = world->GetAttachedItems(kill.mZombie, kill.mWeapon, attached, MAX_ATTACHED_ITEMS);
    for (int32_t n = 0; n < count && n < MAX_ATTACHED_ITEMS; ++n) PayConditionRule(attached[n], CONDITION_ATTACHED, at, bonus);
    PayVehicleRules(kill, at, bonus);
    PayPushedRecords(kill.mZombie, at, bonus);
    // Another player's kill stops here; the weapon rule and the kill count are for the local
    // player.
    if (!local) return;
    if (kill.mWeapon != nullptr) PayWeaponRule(kill, at, bonus);
    world->CountKill(kill);
}

// Gives one amount even when several moves hold at once, the first match winning: a landing counts
// as a landing although mSkillEvent is set too.
int32_t cPrestigePointsManager::GetSkillMoveAmount(const tSkillMoveStanding& standing) {
    if (standing.mFreefallLanding) return SKILL_LANDING_AMOUNT;
    if (standing.mFreefallEnding || standing.mState152 || standing.mSkillEvent) return SKILL_MINOR_AMOUNT;
    if (standing.mActivityKind == SKILL_ACTIVITY_MAJOR) return SKILL_ACTIVITY_MAJOR_AMOUNT;
    if (standing.mActivityKind == SKILL_ACTIVITY_MINOR) return SKILL_ACTIVITY_MINOR_AMOUNT;
    return 0;
}

void cPrestigePointsManager::AwardItemUse(const cBaseItem* item, const cBaseItem* themeOwner, const COORD3& at) {
    cPrestigeAwardWorld* world = GetWorld();
    if (world == nullptr || item == nullptr) return;
    int32_t amount = GetRuleAmount(themeOwner != nullptr ? themeOwner : item, CONDITION_ITEM_USE, nullptr);
    if (amount <= 0) return;
    const bool combo = item->GetComboCard() != nullptr;
    if (combo) {
        amount *= 2;
        AddStatistics(item, amount);
    }
    world->Pay(static_cast<int32_t>((1.0f + world->GetWeaponKillBonus()) * static_cast<float>(amount)), at, combo);
}

void cPrestigePointsManager::AwardBeerHat(const cBaseItem* hat, const COORD3& actorAt) {
    cPrestigeAwardWorld* world = GetWorld();
    if (world == nullptr) return;
    const float multiplier = GetComboMultiplier(hat, nullptr);
    COORD3 at = actorAt;
    at.y += BEER_HAT_RISE;
    world->Pay(static_cast<int32_t>(static_cast<float>(BEER_HAT_AMOUNT) * multiplier), at,
               multiplier > COMBO_SHOWN_ABOVE);
}

// Turns the melee event into a tPrestigeKill. The hit word carries a pointer to the damage event,
// and a null one gives sub kind 0. The kill points at a record on this stack frame, so neither may
// be kept after EvaluateKill returns.
void cPrestigePointsManager::OnMeleeHit(cGameActor* attacker, cZombieInfo* zombie, cProp* prop, int32_t kind, float,
                                        tAIWord hit) {
    const auto* damage = reinterpret_cast<const cZombieTakingDamageBroadcastEvent*>(hit);
    tHitInfo record;
    record.mAttacker = attacker;
    record.mVictimZombie = zombie;
    record.mAttackType = kind;
    record.mSource = prop;
    tPrestigeKill kill;
    kill.mAttacker = attacker;
    kill.mWeapon = prop;
    kill.mZombie = zombie;
    kill.mKind = kind;
    kill.mSubKind = damage != nullptr ? damage->Unpack().mHitType : 0;
    kill.mHit = &record;
    EvaluateKill(kill);
}

void cPrestigePointsManager::OnNotify38(cGameActor* actor, cVehicle* vehicle, int32_t) {
    if (vehicle != nullptr) OnVehicleLeft(vehicle->GetOwner(), actor);
}

void cPrestigePointsManager::AwardAt(const cGameActor* actor, int32_t amount, const COORD3& position) {
    cPrestigeAwardWorld* world = GetWorld();
    if (world != nullptr && amount > 0 && world->IsLocalPlayer(actor)) world->Pay(amount, position, false);
}

// A missing world leaves item null and so the amount 0, which means the early return also guards
// the world calls below it. The card decides only whether the award is marked as a combo; its
// multiplier is not applied to the amount.
void cPrestigePointsManager::OnVehicleLeft(const cProp* vehicle, const cGameActor* actor) {
    cPrestigeAwardWorld* world = GetWorld();
    const cBaseItem* item = world != nullptr ? world->GetItem(vehicle) : nullptr;
    const int32_t amount = GetRuleAmount(item, CONDITION_VEHICLE_EXIT, nullptr);
    if (amount <= 0) return;
    bool owned = false;
    GetComboMultiplier(item, &owned);
    world->Pay(amount, world->GetActorPosition(actor), owned);
    AddStatistics(item, amount);
}

// Remembers each object pushed into a living zombie and pays for them together once a push leaves
// it with no health. If the zombie dies another way, EvaluateKill can settle the same records
// instead.
void cPrestigePointsManager::OnPushedObjectHitZombie(const cGameActor* actor, const cProp* object, cZombieInfo* zombie,
                                                     float health) {
    cPrestigeAwardWorld* world = GetWorld();
    if (world == nullptr || zombie == nullptr || actor == nullptr || !world->IsLocalPlayer(actor)) return;
    const cBaseItem* item = RuledItem(world->GetItem(object));
    if (item == nullptr) return;
    bool known = false;
    for (int32_t n = 0; n < mNumPushed; ++n) known = known || (mPushed[n].mZombie == zombie && mPushed[n].mItem == item);
    if (!known) {
        if (mNumPushed >= NUM_PUSHED_RECORDS) return;
        mPushed[mNumPushed++] = tPushedRecord{zombie, item};
    }
    if (health > 0.0f) return;
    // This death is settled outside EvaluateKill, so the paid set left by the previous kill has to
    // be emptied here.
    mNumPaid = 0;
    PayPushedRecords(zombie, world->GetPosition(zombie), world->GetWeaponKillBonus());
}

// Asks for the right prop, weapon and animation state, then for a hit close enough to the prop's
// node. The distance is compared squared, so TEST_OF_STRENGTH_REACH_SQ is already a square, and
// spot is read only after GetNodePosition has succeeded.
bool cPrestigePointsManager::StartTestOfStrength(cGameActor* attacker, const cProp* prop, const cProp* weapon,
                                                 const COORD3& point) {
    cPrestigeAwardWorld* world = GetWorld();
    if (world == nullptr || attacker == nullptr || !NameIs(world->GetItem(prop), "TestOfStrength") ||
        !NameIs(world->GetItem(weapon), "SledgeHammer") ||
        world->GetActionAnimState(attacker) != TEST_OF_STRENGTH_ANIM_STATE)
        return false;
    COORD3 spot;
    if (!world->GetNodePosition(prop, TEST_OF_STRENGTH_NODE, &spot) ||
        (point - spot).LengthSquared() > TEST_OF_STRENGTH_REACH_SQ)
        return false;
    world->SendStartTestOfStrength(attacker, prop, weapon, point);
    return true;
}

void cPrestigePointsManager::OnPropHit(cGameActor* attacker, cDynamicProp* prop, const cProp* weapon,
                                       const COORD3& direction, const COORD3& point) {
    StartTestOfStrength(attacker, prop, weapon, point);
    OnPropStruckByMelee(prop, direction);
    mDice.OnDieDisturbed(prop);
}

void cPrestigePointsManager::OnVehiclePropHit(tAIWord, tAIWord prop, tAIWord, tAIWord) {
    mDice.OnDieDisturbed(reinterpret_cast<const cDynamicProp*>(prop));
}

void cPrestigePointsManager::OnPropHitActor(tAIWord first, tAIWord second, tAIWord) {
    mDice.OnDiceDisturbedPair(reinterpret_cast<const cDynamicProp*>(first), reinterpret_cast<const cDynamicProp*>(second));
}

void cPrestigePointsManager::OnLevelTransitionFinishing() {
    FlushAtPlayEnd();
    mDice.Reset();
}

// Pays what is still waiting, by amount alone, since PayPending takes no position. Without a world
// the pending award is dropped unpaid. The pushed records go as well, because they hold zombie
// pointers.
void cPrestigePointsManager::FlushAtPlayEnd() {
    cPrestigeAwardWorld* world = GetWorld();
    if (mHasPending && world != nullptr) world->PayPending(mPending.mAmount);
    if (gConfig.get_all_combo_cards && world != nullptr) world->GrantAllComboCards();
    mHasPending = false;
    mPending = tPendingAward();
    for (tPushedRecord& record : mPushed) record = tPushedRecord();
    mNumPushed = 0;
}

// Unlike FlushAtPlayEnd, this drops a pending award without paying it. The item manager must
// already hold its items, since the launcher map is built from them here.
void cPrestigePointsManager::Init() {
    BuildLauncherMap(cItemManager::Instance());
    mHasPending = false;
    mPending = tPendingAward();
    for (tPushedRecord& record : mPushed) record = tPushedRecord();
    mNumPushed = mNumPaid = 0;
    mDice.Reset();
}

void cPrestigePointsManager::Update(float frameTime) {
    cPrestigeAwardWorld* world = GetWorld();
    if (mHasPending && world != nullptr) {
        // A delay of 0.5 with frames of 0.2 runs through 0.3, 0.1 and -0.1, and pays on the third
        // update.
        mPending.mDelay -= frameTime;
        if (mPending.mDelay <= 0.0f) {
            // The zombie may have gone meanwhile: its last place stands.
            world->Pay(mPending.mAmount, mPending.mPosition, mPending.mCombo);
            mHasPending = false;
            mPending = tPendingAward();
        }
    }
    mDice.Update();
}

void cPrestigePointsManager::DebugText(int32_t, tDebugTextCursor* cursor, float) {
    cDebugRender* render = GetDebugRender();
    if (render == nullptr) return;
    if (gGiantDiceDebug) {
        char page[256];
        mDice.FormatDebugPage(page, sizeof(page));
        float y = cGiantDiceThrownForPP::DEBUG_Y;
        // strtok writes into page and skips empty lines, so a blank line takes no row on the
        // screen.
        for (char* line = std::strtok(page, "\n"); line != nullptr; line = std::strtok(nullptr, "\n"), y += DEBUG_LINE_STEP)
            render->DrawText(cGiantDiceThrownForPP::DEBUG_X, y, 1.0f, 1.0f, 1.0f, 1.0f, line, 0.0f, false, 1.0f);
    }
    const cGameData* data = cGameData::Instance();
    const cPlayerDataTracker* tracker = data != nullptr ? data->GetTracker() : nullptr;
    if (!gPrestigeDebug || tracker == nullptr || cursor == nullptr) return;
    char lines[11][128];
    FormatDebugLines(*tracker, lines);
    for (const auto& line : lines) {
        render->DrawText(cursor->mX, cursor->mY, 1.0f, 1.0f, 1.0f, 1.0f, line, 0.0f, false, 1.0f);
        cursor->mY += DEBUG_LINE_STEP;
    }
}

// The array is taken by reference, so its eleven rows of 128 are part of the type and the caller's
// buffer must match exactly. Longer text is cut off by snprintf.
void cPrestigePointsManager::FormatDebugLines(const cPlayerDataTracker& tracker, char (&lines)[11][128]) {
    const float base = cPlayerDataTracker::BASE_RUN_SPEED +
                       cPlayerDataTracker::RUN_SPEED_PER_BAR * static_cast<float>(tracker.mTuningIndex);
    std::snprintf(lines[0], 128, "Current Level : %d", tracker.mLevel);
    std::snprintf(lines[1], 128, "Current Health Bars: %d/%d", tracker.mHealthBlocks, cPlayerDataTracker::MAX_HEALTH_BARS);
    std::snprintf(lines[2], 128, "Current Inventory Slots: %d/%d", tracker.mCount, cPlayerDataTracker::MAX_INVENTORY_SLOTS);
    std::snprintf(lines[3], 128, "Current Speed Bars: %d/%d", tracker.mTuningIndex, cPlayerDataTracker::MAX_SPEED_BARS);
    std::snprintf(lines[4], 128, "Current Attack Bars: %d/%d", tracker.mCombatLevel, cPlayerDataTracker::MAX_ATTACK_BARS);
    std::snprintf(lines[5], 128, "Current Ranged Attack Bars: %d/%d", tracker.mSecondTuningLevel,
                  cPlayerDataTracker::MAX_RANGED_BARS);
    std::snprintf(lines[6], 128, "Current Run Speed = (base + quickstep): %.3f = (%.2f + %.2f)",
                  base + tracker.mQuickstepBonus, base, tracker.mQuickstepBonus);
    std::snprintf(lines[7], 128, "Num Zombies killed: %d", tracker.GetZombieKillCount());
    std::snprintf(lines[8], 128, "Skill Moves : %d", tracker.CountOwnedSkillMoves());
    std::snprintf(lines[9], 128, "Combo Cards : %d", tracker.CountOwnedLevelUpCards());
    std::snprintf(lines[10], 128, "Total PP : %d", tracker.mPrestigePointsTotal);
}
