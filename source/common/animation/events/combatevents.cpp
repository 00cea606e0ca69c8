// Limb slicing, shots, health changes and auto-aim as animations carry them.
#include "source/common/animation/events/combatevents.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "source/common/ai/aimanager.h"
#include "source/common/ai/environmentmanager/dynamicprop.h"
#include "source/common/ai/environmentmanager/launchers.h"
#include "source/common/ai/foodanddrinkmanager/foodanddrinkmanager.h"
#include "source/common/ai/prestigepointsmanager/prestigepointsmanager.h"
#include "source/common/ai/thememanager/thememanager.h"
#include "source/common/ai/zombieinfo.h"
#include "source/common/animation/events/eventsupport_local.h"
#include "source/common/assets/assetfactoryobjects/item/actoritems.h"
#include "source/common/assets/assetfactoryobjects/item/simpleitems.h"
#include "source/common/assets/gameactors/gameactor.h"
#include "source/common/online/onlinesession.h"

// ---- cSliceLimbEvent ----

void cSliceLimbEvent::RegisterProperties() {
    cAnimEvent::RegisterProperties();
    // Ties each property name to its index in mLimbs, which is also the bit set in the zombie's
    // record. The indices are not consecutive: no property here sets index 5, and Pants uses 6.
    // Reordering the entries is harmless, but changing an index changes which limb is marked.
    static const struct {
        const char* mName;
        int32_t mLimb;
    } LIMBS[] = {{"Head", 0}, {"LeftArm", 1}, {"RightArm", 2}, {"LeftLeg", 3}, {"RightLeg", 4}, {"Pants", 6}};
    for (const auto& limb : LIMBS) RegisterAnimProperty(limb.mName, ANIM_PROPERTY_BOOL, &mLimbs[limb.mLimb]);
    RegisterAnimProperty("SpawnLimb", ANIM_PROPERTY_BOOL, &mSpawnLimb);
    RegisterAnimProperty("DestroyZombie", ANIM_PROPERTY_BOOL, &mDestroyZombie);
}

// Four animation ids share behaviour 1, three more have one of their own, and an id outside the
// list gives 0.
int32_t cSliceLimbEvent::FlightBehaviourOf(uint32_t animation) {
    switch (animation) {
        case 0x2794F8Au:
        case 0xB17AC81u:
        case 0x257A8A95u:
        case 0xD9F6473Eu: return 1;
        case 0x2D0ABE45u: return 2;
        case 0x63F4486Fu: return 3;
        case 0xFE72AACEu: return 4;
        default: return 0;
    }
}

// Bits are only added, so repeated updates change nothing further and limbs removed earlier stay
// marked. Head and LeftLeg together add 1 | 8 = 0x09. The record is cast to eight bits, so a limb
// index must stay below 8.
void cSliceLimbEvent::OnZombieUpdate(cZombieInfo* zombie) const {
    if (zombie == nullptr) return;
    // Taking the zombie for use, flying pieces and the limbs' own removal belong to the zombie code
    // (zombies): the record keeps which limbs are gone until that code removes them from the body.
    for (int32_t limb = 0; limb < NUM_LIMB_FLAGS; ++limb)
        if (mLimbs[limb]) zombie->mRemovedLimbs |= static_cast<uint8_t>(1u << limb);
}

// ---- cFireShotEvent ----

namespace {

// Null when the hand is empty, the prop has no extension or the extension is not a gun. The actor
// itself must not be null.
cGun* HeldGun(const cGameActor* actor) {
    cDynamicProp* held = actor->GetStatusInfo().GetHeldObject();
    cDynamicPropExtension* behaviour = held != nullptr ? held->GetExtension() : nullptr;
    return behaviour != nullptr ? behaviour->AsGun() : nullptr;
}

// Brings the listed zombie horizontally nearest to the first one to the front, the first one taking
// its place.
void PromoteNearestToFirst(tAnimEventStatus& events) {
    const cZombieInfo* head = events.mAimZombies[0].Get();
    if (events.mAimZombieCount < 2 || head == nullptr) return;
    // The distances below are measured from this zombie, not from the shooter.
    const COORD3& first = head->GetPosition();
    int32_t nearest = -1;
    float nearestSquared = 0.0f;
    // Bounded by the array's capacity as well as by the count, so a count above the capacity
    // cannot read past the end. Entries whose zombie is gone are skipped.
    for (int32_t i = 1; i < events.mAimZombieCount && i < tAnimEventStatus::MAX_AIM_ZOMBIES; ++i) {
        const cZombieInfo* listed = events.mAimZombies[i].Get();
        if (listed == nullptr) continue;
        const COORD3& p = listed->GetPosition();
        // Height is left out, and squared distances are enough for comparing. From a first zombie
        // at (0, 0), one at (3, 4) gives 25 and one at (1, 2) gives 5, so the second is swapped to
        // the front.
        const float squared = (p.x - first.x) * (p.x - first.x) + (p.z - first.z) * (p.z - first.z);
        // The strict comparison keeps the earlier entry when two are equally near.
        if (nearest < 0 || squared < nearestSquared) {
            nearest = i;
            nearestSquared = squared;
        }
    }
    // Still -1 when every other entry is gone; the list then stays as it is.
    if (nearest > 0) std::swap(events.mAimZombies[0], events.mAimZombies[nearest]);
}

}  // namespace

void cFireShotEvent::RegisterProperties() {
    cAnimEvent::RegisterProperties();
    RegisterAnimProperty("NonStopFiringForDurationOfEvent", ANIM_PROPERTY_BOOL, &mNonStopFiringForDurationOfEvent);
    RegisterAnimProperty("DelayBetweenShots", ANIM_PROPERTY_FLOAT, &mDelayBetweenShots);
}

// Sends one shot and, on the armed path, updates the actor's firing state. The ammunition is only
// checked here, not reduced. The actor must not be null, while the gun may be.
void cFireShotEvent::Fire(cGameActor* actor, cGun* gun) const {
    tAnimEventStatus& events = actor->GetStatusInfo().mAnimEvents;
    cGunShotFiredBroadcastEvent shot;
    shot.mGunShotType = 1;
    shot.mShooter.mKind = tEventObjectRef::KIND_ACTOR;
    shot.mShooter.mActor = actor;
    shot.mProp = gun != nullptr ? gun->GetOwner() : nullptr;
    // The shot starts at the actor's own position and follows its facing, not the gun's.
    shot.mShotStartPosition = actor->GetPosition();
    shot.mShotDirection = actor->GetObjectForwardVector();
    // On the host or offline these NPCs shoot without a gun or ammunition, and their shot count
    // and aim list stay untouched. On other machines they fall through to the ammunition check
    // like anyone else.
    if (actor->IsRerodipathNPC() && IsHostOrOffline()) {
        animevents::SendFromActor(actor, shot, __FILE__, __LINE__);
        return;
    }
    if (gun == nullptr || gun->mTotalAmmunition <= 0) return;
    animevents::SendFromActor(actor, shot, __FILE__, __LINE__);
    events.mFiring = false;
    ++events.mShotsFired;
    // Runs after the shot is sent, so the reordered list matters only from the next shot on.
    PromoteNearestToFirst(events);
}

void cFireShotEvent::OnActorGainFocus(cGameActor* actor) const {
    if (!animevents::IsLocalActor(actor)) return;
    // Kept in frames, while the gun's last shot time below is in seconds; the two must not be
    // compared. It is stamped even for an actor without a gun.
    actor->GetStatusInfo().mAnimEvents.mAttackTime = animevents::GameTimeInFrames(actor);
    cGun* gun = HeldGun(actor);
    if (!mNonStopFiringForDurationOfEvent) {
        Fire(actor, gun);
        return;
    }
    // The window's start counts as its first shot: the next comes a delay later.
    if (gun != nullptr) gun->mLastShotTime = animevents::SceneSeconds(actor);
}

// Sends at most one shot per update, however much time has passed. The handler does nothing for
// single-shot events, which fire when they gain focus.
void cFireShotEvent::OnActorUpdate(cGameActor* actor) const {
    if (!mNonStopFiringForDurationOfEvent || !animevents::IsLocalActor(actor)) return;
    cGun* gun = HeldGun(actor);
    if (gun == nullptr) return;
    const float now = animevents::SceneSeconds(actor);
    // A negative delay counts as 0, which allows a shot on every update in which the clock has
    // moved on.
    const float delay = std::max(mDelayBetweenShots, 0.0f);
    if (!(now > gun->mLastShotTime + delay)) return;
    // The cadence keeps to the delay, but a long frame does not leave a burst of late shots behind.
    gun->mLastShotTime = std::max(gun->mLastShotTime + delay, now - delay);
    Fire(actor, gun);
    // Fire clears this flag only when an armed shot goes out; here it is cleared on its other
    // paths too.
    actor->GetStatusInfo().mAnimEvents.mFiring = false;
}

void cFireShotEvent::OnActorLoseFocus(cGameActor* actor) const {
    if (animevents::IsLocalActor(actor)) actor->GetStatusInfo().mAnimEvents.mFiring = false;
}

// ---- cHealthEvent ----

void cHealthEvent::RegisterProperties() {
    cAnimEvent::RegisterProperties();
    RegisterAnimProperty("BooseHealthFromFood", ANIM_PROPERTY_BOOL, &mBooseHealthFromFood);
    RegisterAnimProperty("DeltaHealth", ANIM_PROPERTY_FLOAT, &mDeltaHealth);
    RegisterAnimProperty("JustApplySimpleDamage", ANIM_PROPERTY_BOOL, &mJustApplySimpleDamage);
}

// Keeps the result between 0 and the maximum, with one exception: a player above 1 health is not
// taken below 1 by a single change. A player at 50 hit for 80 ends at 1, while an NPC ends at 0. A
// player already at 1 can drop to 0.
float cHealthEvent::ApplyDelta(float health, float delta, float maximum, bool player) {
    float result = std::min(maximum, std::max(0.0f, health + delta));
    if (player && health > 1.0f && result < 1.0f) result = 1.0f;
    return result;
}

namespace {

// Health changes of this size or less are not sent.
constexpr float COMBAT_EPSILON = 0.001f;

// An actor with NPC status takes the maximum from its character definition; without a definition,
// or for other actors, the cap in its status applies.
float MaxHealthOf(const cGameActor* actor) {
    const cHumanStatusInfo& status = actor->GetStatusInfo();
    if (actor->HasNPCStatusInfo())
        if (const cNPCItem* character = actor->GetCharacterDefinition()) return character->mHealthAmount;
    return status.mHealthCap;
}

const cThemeManager* ThemesOf(cGameActor* actor) {
    const cAIManager* ai = animevents::AIManagerOf(animevents::SceneOf(actor));
    return ai != nullptr ? ai->GetThemeManager() : nullptr;
}

}  // namespace

// Picks one of three ways, in this order: simple damage, food, scaled change. An event with
// several flags set uses the first that applies. Health is not written here; the broadcast carries
// the new absolute value, not the difference.
void cHealthEvent::OnActorGainFocus(cGameActor* actor) const {
    if (!animevents::IsLocalActor(actor)) return;
    cHumanStatusInfo& status = actor->GetStatusInfo();
    const float health = status.GetHealth();
    cPlayerHealthChangeBroadcastEvent change;
    change.mActor = actor;
    if (mJustApplySimpleDamage) {
        // Simple damage skips the factors, the themes, the maximum and the player's floor of 1, so
        // it can bring a player to 0.
        change.mCurrentHealth = std::max(0.0f, health + mDeltaHealth);
        animevents::SendFromActor(actor, change, __FILE__, __LINE__);
        return;
    }
    if (mBooseHealthFromFood) {
        EatFood(actor);
        return;
    }
    // Losses and gains have separate factors. A change of -100 with a damage factor of 0.5 becomes
    // -50, and a theme bonus of 0.2 then takes 10 off the loss, leaving -40. Gains get no theme
    // bonus here.
    const float factor = mDeltaHealth < 0.0f ? status.mDamageFactor : status.mAnimEvents.mHealingFactor;
    float delta = mDeltaHealth * factor;
    // The worn themes spare their share of a loss.
    if (const cThemeManager* themes = delta < 0.0f ? ThemesOf(actor) : nullptr) delta -= themes->SumBonus140() * delta;
    const float after = ApplyDelta(health, delta, MaxHealthOf(actor), actor->mRole == ROLE_PLAYER);
    // Written as a negated comparison so that a difference that is not a number also sends
    // nothing.
    if (!(std::fabs(after - health) > COMBAT_EPSILON)) return;
    change.mCurrentHealth = after;
    change.mFlag = true;
    animevents::SendFromActor(actor, change, __FILE__, __LINE__);
}

// Health after eating and the amount gained, both as shares of the maximum: from 60 to 80 out of
// 100 gives 0.8 and 0.2. A maximum that is zero, negative or not finite gives 0 for both instead
// of a bad division.
void cHealthEvent::FoodFractions(float before, float after, float maximum, float* health, float* gain) {
    const bool usable = maximum > 0.0f && std::isfinite(maximum);
    *health = usable ? after / maximum : 0.0f;
    *gain = usable ? (after - before) / maximum : 0.0f;
}

void cHealthEvent::EatFood(cGameActor* actor) const {
    // The food in the hand: the interaction target's prop comes with the player interface (player
    // character), and the eat and drink trackers with the food and drink manager.
    cHumanStatusInfo& status = actor->GetStatusInfo();
    cDynamicProp* food = status.GetHeldObject();
    const cBaseItem* item = food != nullptr ? food->mItemDef : nullptr;
    // With nothing in the hand, or a prop without an item definition, no event is sent at all.
    if (item == nullptr) return;
    const float maximum = MaxHealthOf(actor);
    const float before = status.GetHealth();
    cPlayerHealthChangeBroadcastEvent change;
    change.mActor = actor;
    const char* name = item->GetName();
    // Recognised by name and finished inside this block: it gets a fixed amount of health and a
    // prestige award, but no theme bonus, food effect or attach event.
    if (name != nullptr && std::strcmp(name, "BeerHat") == 0) {
        change.mCurrentHealth = std::min(maximum, before + BEER_HAT_HEALTH);
        animevents::SendFromActor(actor, change, __FILE__, __LINE__);
        cAIManager* ai = animevents::IsLocalActor(actor) ? animevents::AIManagerOf(animevents::SceneOf(actor)) : nullptr;
        if (cPrestigePointsManager* prestige = ai != nullptr ? ai->GetPrestigePointsManager() : nullptr)
            prestige->AwardBeerHat(item, actor->GetPosition());
        return;
    }
    const cFoodItem* record = item->As<cFoodItem>();
    // A held item that is not food ends here, with no change in health.
    if (record == nullptr) return;
    // The worn themes add to what a player gains; the player's attributes scale the bonus once they
    // exist (player character).
    float bonus = record->mHealthBoost;
    // Only players get the theme bonus. It is added before the cap below, so it cannot lift health
    // above the maximum.
    const cThemeManager* themes = actor->mRole == ROLE_PLAYER ? ThemesOf(actor) : nullptr;
    if (themes != nullptr) bonus += static_cast<float>(themes->GetFoodHealthBonus(record->IsDrink()));
    const float after = std::min(maximum, before + bonus);
    change.mCurrentHealth = after;
    animevents::SendFromActor(actor, change, __FILE__, __LINE__);
    // A food that names an effect gives it to the player who eats it, on that player's machine.
    if (record->mFoodEffect != -1 && actor->mRole == ROLE_PLAYER && animevents::IsLocalActor(actor)) {
        cAIManager* ai = animevents::AIManagerOf(animevents::SceneOf(actor));
        auto* effects = ai != nullptr
                            ? static_cast<cFoodAndDrinkManager*>(ai->GetMember(AI_MEMBER_FOOD_AND_DRINK_MANAGER))
                            : nullptr;
        if (effects != nullptr) effects->GiveEffect(actor, record->mFoodEffect);
    }
    if (actor->IsSurvivorNPC()) {
        // The items mark no food as special yet, and a drink's drunkenness is the NPC status info's.
        cAIManager::tNPCNotification notification;
        notification.mKind = NOTIFY_FOOD;
        notification.mNPC = actor;
        // For a drink the notification still goes out, but its two values are left as they were
        // constructed.
        if (!record->IsDrink())
            FoodFractions(before, after, maximum, &notification.mValues[0], &notification.mValues[1]);
        if (cAIManager* ai = animevents::AIManagerOf(animevents::SceneOf(actor))) ai->OnNPCNotification(notification);
    }
    cPlayerAttachToObjectDataBroadcastEvent eaten;
    // Sent last, after everything above that reads the food's item record.
    eaten.Set(actor, food, 4, true);
    animevents::SendFromActor(actor, eaten, __FILE__, __LINE__);
}

// The sign is the reverse of the actors' case: a positive DeltaHealth takes health from a zombie.
// At 50 health, 30 leaves 20, while -30 would give 80 and is held at 50, so this event cannot heal
// a zombie. Health is written directly, without a broadcast.
void cHealthEvent::OnZombieBegin(cZombieInfo* zombie) const {
    if (zombie == nullptr) return;
    const float health = zombie->mHealth;
    // The upper bound is raised to at least 0 because std::clamp needs its lower bound to be no
    // greater than its upper one, which a negative health would break.
    zombie->mHealth = std::clamp(health - mDeltaHealth, 0.0f, std::max(health, 0.0f));
    if (zombie->mHealth <= 0.0f) zombie->mFlags |= cZombieInfo::FLAG_DEAD;
}

// ---- cAutoAimEvent ----

void cAutoAimEvent::RegisterProperties() {
    cAnimEvent::RegisterProperties();
    RegisterAnimProperty("MaxZombieDist", ANIM_PROPERTY_FLOAT, &mMaxZombieDist);
    RegisterAnimProperty("MaxIdleAngleDiff", ANIM_PROPERTY_FLOAT, &mMaxIdleAngleDiff);
    RegisterAnimProperty("MaxSteerAngleDiff", ANIM_PROPERTY_FLOAT, &mMaxSteerAngleDiff);
    RegisterAnimProperty("MaxSteerAngleDiff2", ANIM_PROPERTY_FLOAT, &mMaxSteerAngleDiff2);
    RegisterAnimProperty("MaxSteering", ANIM_PROPERTY_FLOAT, &mMaxSteering);
    RegisterAnimProperty("IncludeStanding", ANIM_PROPERTY_BOOL, &mIncludeStanding);
    RegisterAnimProperty("IncludeCrawling", ANIM_PROPERTY_BOOL, &mIncludeCrawling);
    RegisterAnimProperty("IncludeOnKnees", ANIM_PROPERTY_BOOL, &mIncludeOnKnees);
    RegisterAnimProperty("IncludeDead", ANIM_PROPERTY_BOOL, &mIncludeDead);
    RegisterAnimProperty("UseZombieList", ANIM_PROPERTY_BOOL, &mUseZombieList);
    RegisterAnimProperty("DistHasPriorityRange", ANIM_PROPERTY_FLOAT, &mDistHasPriorityRange);
    RegisterAnimProperty("DontSetRotation", ANIM_PROPERTY_BOOL, &mDontSetRotation);
}

// The angles arrive in degrees and are converted in place, so this must run just once after the
// properties are read; a second run would scale them again.
bool cAutoAimEvent::Finish() {
    mMaxIdleAngleDiff *= DEGREES_TO_RADIANS;
    mMaxSteerAngleDiff *= DEGREES_TO_RADIANS;
    mMaxSteerAngleDiff2 *= DEGREES_TO_RADIANS;
    mMaxSteering = std::max(mMaxSteering * DEGREES_TO_RADIANS, 0.0f);
    // Zero, tiny and negative ranges all become -1, so later code has a single value to test for.
    if (mDistHasPriorityRange < 0.001f) mDistHasPriorityRange = -1.0f;
    mPostureMask = (mIncludeStanding ? POSTURE_STANDING : 0) | (mIncludeCrawling ? POSTURE_CRAWLING : 0) |
                   (mIncludeOnKnees ? POSTURE_ON_KNEES : 0) | (mIncludeDead ? POSTURE_DEAD : 0);
    return true;
}

// The part of a turn to make in one frame, with the sign of the turn. For a turn of -1.0, duration
// 10, frame 8 and 0.1 frame seconds, n is 2 and the step 0.1 x 1.0 / 2 = 0.05; a maximum rate of
// 0.3 cuts it to 0.03, so the result is -0.03. A negative maximum rate means no limit, while 0
// allows no turn.
float cAutoAimEvent::StepTurn(float turn, float duration, float frame, float frameSeconds, float maxTurnRate) {
    if (!std::isfinite(turn) || !(frameSeconds > 0.0f)) return 0.0f;
    const float n = std::clamp(duration - frame, 0.0f, 5.0f);
    // Once the duration is used up the turn stops, which also keeps the division below from
    // dividing by zero.
    if (!(n > 0.0f)) return 0.0f;
    // Capped at the whole turn, since a small n would otherwise carry the step past the target.
    float step = std::min(std::fabs(turn), frameSeconds * std::fabs(turn) / n);
    if (maxTurnRate >= 0.0f) step = std::min(step, frameSeconds * maxTurnRate);
    return std::copysign(step, turn);
}

void cAutoAimEvent::OnActorGainFocus(cGameActor* actor) const {
    if (!animevents::IsLocalActor(actor)) return;
    cAIManager* ai = animevents::AIManagerOf(animevents::SceneOf(actor));
    // While weapon aim is active, the stored heading and any current target are left alone.
    if (ai != nullptr && ai->IsWeaponAimActive()) return;
    tAnimEventStatus& events = actor->GetStatusInfo().mAnimEvents;
    events.mAimStoredHeading = actor->GetHeading();
    // An event that uses the zombie list keeps the target already stored.
    if (!mUseZombieList) {
        events.mAimTargetZombie.Clear();
        events.mAimTargetActor.Clear();
        events.mAimTargetTime = 0.0f;
    }
    // Choosing a target and listing the zombies around it need the zombies' postures and the combat
    // tuning (combat and weapons); until they exist no target is chosen.
}

void cAutoAimEvent::OnActorUpdate(cGameActor* actor) const {
    // Steering towards a chosen target: none is chosen until the combat side picks targets.
    (void)actor;
}

// Clears the target even for events that use the zombie list, and without asking whether weapon
// aim is active. The stored heading is left in place.
void cAutoAimEvent::OnActorLoseFocus(cGameActor* actor) const {
    if (!animevents::IsLocalActor(actor)) return;
    tAnimEventStatus& events = actor->GetStatusInfo().mAnimEvents;
    events.mAimTargetZombie.Clear();
    events.mAimTargetActor.Clear();
    events.mAimTargetTime = 0.0f;
}
