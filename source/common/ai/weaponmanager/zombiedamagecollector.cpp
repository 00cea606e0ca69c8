// The bullet damage collector's stream record and the prop it takes out of play.
#include "source/common/ai/weaponmanager/zombiedamagecollector.h"

#include <cmath>
#include <cstring>

#include "library/systemlib/common/debug.h"
#include "source/common/ai/aimanager.h"
#include "source/common/ai/aistreams.h"
#include "source/common/ai/broadcasthandlers.h"
#include "source/common/ai/broadcastmanager.h"
#include "source/common/ai/combatmanager/combatmanager.h"
#include "source/common/ai/environmentmanager/dynamicprop.h"
#include "source/common/ai/environmentmanager/weaponizedvehicle.h"
#include "source/common/ai/environmentmanager/environmentmanager.h"
#include "source/common/ai/handlerservices.h"
#include "source/common/ai/hitinfo.h"
#include "source/common/ai/minigamemanager/minigamemanager.h"
#include "source/common/ai/npcai/util/npcaibossutil.h"
#include "source/common/ai/zombiedamage.h"
#include "source/common/ai/zombieinfo.h"
#include "source/common/ai/zombiequeries.h"
#include "source/common/ai/zombiestates.h"
#include "source/common/assets/assetfactoryobjects/item/weapon/weaponitems.h"
#include "source/common/assets/gameactors/gameactor.h"
#include "source/common/core/broadcastevents.h"
#include "source/common/core/scene.h"

// Sums a round of bullet hits per zombie and hands each sum on as one hit, and also writes and
// reads the collected prop with the entry count. AddHit finds the zombie's entry, adds the damage,
// may mark a cut limb and broadcasts the impact effects at once. Flush then turns each entry into
// a record through MakeHitRecord: a living zombie gets it through the AI manager, a dead body is
// only moved or loses limbs. Flush leaves the entries standing, so Clear has to come before the
// next round's hits or the same damage is dealt again.
bool cZombieDamageCollector::Serialise(cSerializeStream& stream, uint32_t& cursor, cEnvironmentManager* environment) {
    const bool reading = stream.IsReading();
    uint32_t count = static_cast<uint32_t>(mCount);
    if (!SerializeWord(stream, cursor, count)) return false;
    // The count comes from a save or a peer: one the collector cannot hold refuses the record whole.
    const int32_t signedCount = static_cast<int32_t>(count);
    // The test is made on the signed value, so a word of 0xFFFFFFFF reads as -1 and is refused
    // instead of passing as a huge count.
    if (signedCount < 0 || signedCount > MAX_ENTRIES) {
        dbLog("cZombieDamageCollector::Serialise: count %d outside 0..%d, record refused\n", signedCount, MAX_ENTRIES);
        return false;
    }
    // A count of 0 ends the record after one word. Writer and reader must both stop here, or the
    // reader would take the next record's first word for a prop id.
    if (signedCount == 0) {
        if (reading) mCount = 0;
        return true;
    }
    const cDynamicProp* held = mProp.Get();
    // When reading, this value is only a placeholder that the stream overwrites. When writing, a
    // prop that is gone or has no transform goes out as -1.
    uint32_t id =
        static_cast<uint32_t>(held != nullptr && held->mTransform != nullptr ? held->mTransform->mInstanceId : -1);
    if (!SerializeWord(stream, cursor, id)) return false;
    if (!reading) return true;
    mCount = signedCount;
    // Without an environment, or when the id names something that is not a dynamic prop, prop
    // stays null and the handle below is made from null.
    cProp* found = environment != nullptr ? environment->GetPropByInstanceId(static_cast<int32_t>(id)) : nullptr;
    cDynamicProp* prop = found != nullptr ? static_cast<cDynamicProp*>(found->AsDynamicProp()) : nullptr;
    mProp = tPropHandle::Of(prop);
    if (prop != nullptr) StashProp(*prop);
    return true;
}

// Static, so it touches the prop and not the collector's handle. The flags need a transform and
// the render class needs a scene with an AI manager; hiding and silencing happen without either.
void cZombieDamageCollector::StashProp(cDynamicProp& prop) {
    if (prop.mTransform != nullptr) prop.mTransform->mFlag |= STASHED_FLAGS;
    prop.SetVisible(false);
    cScene* scene = prop.mScene;
    if (cAIManager* ai = scene != nullptr ? scene->GetAIManager() : nullptr)
        ai->GetHandlerServices().SetActorFixedRenderClass(&prop);
    if (prop.mTransform != nullptr) prop.mTransform->mFlag |= STASHED_LET_GO;
    // A step of no time with the prop hidden stops its flying sound.
    prop.UpdateFlyAudio(0.0f);
}

// ---- The frame's bullet hits ----

namespace {

constexpr const char* COLLECTOR_SOURCE = "ai/weaponmanager/zombiedamagecollector";
constexpr int32_t ATTACK_TYPE_BULLET = 4;
// The defaults stand in for a gun that is no firearm, or for a firearm whose own value is -1.
constexpr int32_t DEFAULT_HIT_REACTION = 32;
constexpr int32_t DEFAULT_FATAL_HIT_REACTION = 34;
constexpr int32_t DEFAULT_HIT_BONE = 1;
constexpr int32_t DEFAULT_IMPACT_EFFECT = 2;
// A gas zombie shot by a shotgun dies in its own way; shot by most other guns it takes at least this.
constexpr int32_t GAS_SHOTGUN_DEATH = 74;
constexpr float GAS_ZOMBIE_LEAST_DAMAGE = 20.0f;
// In this minigame AddHit still records damage and cut limbs but broadcasts no impact effects.
constexpr int32_t MINIGAME_NO_EFFECTS = 6;
// Limb masks carry bit n for limb n, so this is limb 0: a cut there makes the hit take all the
// zombie's health.
constexpr uint32_t HEAD_LIMB_BIT = 0x1;
constexpr uint32_t RENDERED_LIMB_MASK = 128;
constexpr int32_t NO_LIMB = 8;
constexpr float SEVER_LIMB_RADIUS = 0.5f;
constexpr int32_t FIRST_UNSEVERED_BODY_TYPE = 32;

// A vehicle's mount fires with the weapon it mimics.
const cFirearmItem* FirearmOf(const cDynamicProp* prop) {
    return GetShotFirearm(prop);
}

// The name must match exactly, case included. A missing gun, item or name counts as no match.
bool IsGunNamed(const cDynamicProp* gun, const char* name) {
    const cBaseItem* item = gun != nullptr ? gun->mItemDef : nullptr;
    return item != nullptr && item->GetName() != nullptr && std::strcmp(item->GetName(), name) == 0;
}

// A zero-length vector has no direction and would divide by zero, so the caller's fallback is
// returned for it.
COORD3 Unit(const COORD3& v, const COORD3& fallback) {
    const float length = v.Length();
    return length > 0.0f ? v * (1.0f / length) : fallback;
}

// The limb a firearm's bullet cuts off at the point, 8 for none: the firearm must sever limbs, the
// point lie within half a metre of a limb, and the limb's chance beat one draw of generator 0. The
// looter, the mercenaries' bodies, gas zombies and the special bodies from 32 on keep their limbs.
int32_t ChooseSeveredLimb(const cZombieInfo& zombie, const cFirearmItem* firearm, const COORD3& point) {
    if (firearm == nullptr || !firearm->HasLimbDestroyInfo()) return NO_LIMB;
    const int32_t limb = zombiequeries::FindNearestLimb(zombie, point, SEVER_LIMB_RADIUS, false);
    if (limb < 0 || limb >= NUM_ZOMBIE_LIMB_PARTS) return NO_LIMB;
    if ((zombie.mBodyType >= BODYTYPE_LOOTER && zombie.mBodyType <= BODYTYPE_LAST_MERCENARY) || zombie.IsGasZombie() ||
        zombie.mBodyType >= FIRST_UNSEVERED_BODY_TYPE)
        return NO_LIMB;
    // The draw comes last, so a bullet refused by a test above uses up no random number. The
    // chance must be strictly greater than the draw.
    return firearm->GetLimbExplodeChance(limb) > BossRandomFloat(1.0f) ? limb : NO_LIMB;
}

COORD3 PropPosition(const cDynamicProp* prop) {
    return prop != nullptr && prop->mTransform != nullptr ? prop->mTransform->mPosition : COORD3(0.0f, 0.0f, 0.0f);
}

}  // namespace

// Entries are matched by zombie pointer in a plain search over those in use, so the index stays
// valid until Clear. A new entry has no zombie yet: the caller has to set it, or the next search
// will not find it.
int32_t cZombieDamageCollector::FindOrAddEntry(cZombieInfo* zombie) {
    for (int32_t i = 0; i < mCount; ++i)
        if (mEntries[i].mZombie == zombie) return i;
    if (mCount >= MAX_ENTRIES) return -1;
    // Clear only resets the count, so the slot may still hold an earlier round's damage and limb
    // mask. Without this reset they would be added to the new zombie's sum.
    mEntries[mCount] = tEntry();
    return mCount++;
}

bool cZombieDamageCollector::AddHit(cZombieInfo* zombie, cDynamicProp* gun, cGameActor* attackerActor,
                                    cZombieInfo* attackerZombie, const COORD3& point, float damage) {
    if (zombie == nullptr) return false;
    const int32_t index = FindOrAddEntry(zombie);
    if (index < 0) return false;
    tEntry& entry = mEntries[index];
    entry.mZombie = zombie;
    // Only damage and limb bits build up; attacker, gun and hit point are those of the last
    // bullet. Hits of 12 by one actor and 8 by another become 20 credited to the second. An actor
    // wins when both kinds of attacker are given.
    if (attackerActor != nullptr) {
        entry.mAttackerKind = ATTACKER_ACTOR;
        entry.mAttacker = attackerActor;
    } else if (attackerZombie != nullptr) {
        entry.mAttackerKind = ATTACKER_ZOMBIE;
        entry.mAttacker = attackerZombie;
    } else {
        entry.mAttackerKind = ATTACKER_NONE;
        entry.mAttacker = nullptr;
    }
    entry.mGun = gun;
    entry.mDamage += damage;
    entry.mLastHitPoint = point;
    // Damage without a gun is kept, but there is nothing to choose effects from.
    if (gun == nullptr) return true;
    const cFirearmItem* firearm = FirearmOf(gun);
    broadcasthandlers::tPlayHighLevelEffectsWord word;
    word.mZombieIndex = zombie->GetZombieIndex();
    word.mImpactEffect = DEFAULT_IMPACT_EFFECT;
    word.mBodyEffect = 0;
    word.mPropEffect = 0;
    word.mBodyLocator = -1;
    const int32_t severed = ChooseSeveredLimb(*zombie, firearm, point);
    if (severed != NO_LIMB) {
        dbLog("[WEAPONS] Damage collector: a bullet cuts limb %d off zombie %d\n", severed, zombie->GetZombieIndex());
        // Bits are joined, so several bullets can cut several limbs in one round: limbs 1 and 3
        // give 0x2 | 0x8 = 0xA.
        entry.mLimbMask |= 1u << severed;
        word.mBodyLocator = GetLimbHitBone(severed);
        // The firearm cannot be null here, since ChooseSeveredLimb returns no limb without one.
        if (firearm->mEffectOnVictim != -1) word.mBodyEffect = firearm->mEffectOnVictim;
    }
    if (firearm != nullptr && firearm->mEffectOnImpact != -1) word.mImpactEffect = firearm->mEffectOnImpact;
    const int32_t bone = cCombatManager::FindNearestBone(zombie, point);
    // This comes after the cut limb's choice and replaces its locator with the bone nearest the
    // hit. For body types 23 to 26 the locator and effect set by a cut limb stay.
    if (firearm != nullptr && firearm->mEffectOnVictim != -1 && !zombie->IsBodyType23To26()) {
        word.mBodyLocator = bone;
        word.mBodyEffect = firearm->mEffectOnVictim;
    }
    cScene* scene = mScene != nullptr ? mScene : zombie->GetScene();
    cAIManager* ai = scene != nullptr ? scene->GetAIManager() : nullptr;
    const cMiniGameManager* minigames = ai != nullptr ? ai->GetMiniGameManager() : nullptr;
    // Still true: the damage is already in the entry, only the effects are left out.
    if (minigames != nullptr && minigames->GetCurrentMiniGame() == MINIGAME_NO_EFFECTS) return true;
    if (cBroadcastManager* broadcasts = ai != nullptr ? ai->GetBroadcastManager() : nullptr) {
        cPlayHighLevelEffectsBroadcastEvent event;
        event.mImpactPosition = point;
        event.mPackedDataU64 = broadcasthandlers::PackHighLevelEffects(word);
        broadcasts->Broadcast(event, COLLECTOR_SOURCE, __LINE__);
    }
    return true;
}

// Builds the record without changing the entry. The tests come before hit is written, so the
// caller's record is untouched when this returns false.
bool cZombieDamageCollector::MakeHitRecord(int32_t index, tHitInfo& hit) const {
    if (index < 0 || index >= mCount) return false;
    const tEntry& entry = mEntries[index];
    cZombieInfo* zombie = entry.mZombie;
    if (zombie == nullptr || !zombie->IsInUse()) return false;
    // A mercenary's body is never hurt by a zombie-system human's gun.
    if (zombie->IsBodyType23To26() && entry.mAttackerKind == ATTACKER_ZOMBIE) return false;
    int32_t reaction = DEFAULT_HIT_REACTION, fatalReaction = DEFAULT_FATAL_HIT_REACTION, bone = DEFAULT_HIT_BONE;
    COORD3 direction(0.0f, 0.0f, 0.0f);
    const float health = zombie->mHealth;
    const cFirearmItem* firearm = FirearmOf(entry.mGun);
    const cGameActor* attackerActor =
        entry.mAttackerKind == ATTACKER_ACTOR ? static_cast<const cGameActor*>(entry.mAttacker) : nullptr;
    if (firearm != nullptr) {
        // The two reactions are taken as a pair, decided by the first: with a normal reaction of
        // -1 both defaults stay, even if the firearm names a fatal one.
        if (firearm->mHitReaction != -1) {
            reaction = firearm->mHitReaction;
            fatalReaction = firearm->mFatalHitReaction;
        }
        bone = cCombatManager::FindNearestBone(zombie, entry.mLastHitPoint);
        // The slice direction runs from the gun to the hit point, or from the shooter's position
        // for firearms that throw the ragdoll up.
        const COORD3 source = firearm->mEjectRagdollUpInTheAir && attackerActor != nullptr
                                  ? attackerActor->GetPosition()
                                  : PropPosition(entry.mGun);
        direction = Unit(entry.mLastHitPoint - source, COORD3(0.0f, 0.0f, 1.0f));
    }
    hit = tHitInfo();
    hit.mAttacker = const_cast<cGameActor*>(attackerActor);
    hit.mAttackerZombie = zombie;
    hit.mVictimZombie = zombie;
    hit.mDamage = entry.mDamage;
    hit.mContactPoint = entry.mLastHitPoint;
    hit.mSource = entry.mGun;
    hit.mAttackType = ATTACK_TYPE_BULLET;
    hit.mReaction = reaction;
    hit.mDeathReaction = fatalReaction;
    hit.mHitBone = bone;
    hit.mLimbMask = 0;
    hit.mSliceTravelDir = direction;
    // From the attacker; without one (a sentry or an unheld gun) from the gun, never from the origin.
    COORD3 from = PropPosition(entry.mGun);
    if (attackerActor != nullptr)
        from = attackerActor->GetPosition();
    else if (entry.mAttackerKind == ATTACKER_ZOMBIE && entry.mAttacker != nullptr)
        from = static_cast<const cZombieInfo*>(entry.mAttacker)->GetPosition();
    // Not normalised: its length is the distance from the attacker or gun to the zombie.
    hit.mImpactDirection = zombie->GetPosition() - from;
    const bool shotgun = IsGunNamed(entry.mGun, "Shotgun");
    if (zombie->IsGasZombie() && shotgun) hit.mDeathReaction = GAS_SHOTGUN_DEATH;
    if (entry.mLimbMask != 0) {
        hit.mLimbMask = entry.mLimbMask;
        // A lost head replaces the summed damage with the health read above, so this one hit takes
        // all of it.
        if ((entry.mLimbMask & HEAD_LIMB_BIT) != 0) hit.mDamage = health;
    }
    // Runs after the head rule, so the minimum applies to that damage too. A sum of 12 is raised
    // to 20 and a sum of 35 stays; the two guns named here keep their sum as it is.
    if (zombie->IsGasZombie() && !shotgun && !IsGunNamed(entry.mGun, "Barrett50Caliber"))
        hit.mDamage = std::fmax(hit.mDamage, GAS_ZOMBIE_LEAST_DAMAGE);
    return true;
}

void cZombieDamageCollector::Flush() {
    for (int32_t index = 0; index < mCount; ++index) {
        tHitInfo hit;
        // Entries that are refused are passed over without ending the loop, so the other zombies
        // still get their hits.
        if (!MakeHitRecord(index, hit)) continue;
        const tEntry& entry = mEntries[index];
        cZombieInfo* zombie = entry.mZombie;
        cScene* scene = mScene != nullptr ? mScene : zombie->GetScene();
        cAIManager* ai = scene != nullptr ? scene->GetAIManager() : nullptr;
        // Health is read as each entry comes up, so damage dealt by earlier entries in this loop
        // decides which branch a zombie takes.
        if (zombie->mHealth > 0.0f) {
            dbLog("[WEAPONS] Damage collector: zombie %d takes %.3f in one hit\n", zombie->GetZombieIndex(),
                  hit.mDamage);
            if (ai != nullptr) ai->ProcessHit(hit);
            ++mAppliedHits;
            continue;
        }
        if (!zombie->CheckDeadBodyCondition()) continue;
        // From the gun toward the body; without a gun the zero vector is handed to GetHitSide.
        const COORD3 away = entry.mGun != nullptr
                                ? Unit(zombie->GetPosition() - PropPosition(entry.mGun), COORD3(0.0f, 0.0f, 0.0f))
                                : COORD3(0.0f, 0.0f, 0.0f);
        zombie->SetMoveRequest(true, zombie->GetHitSide(away), zombie->GetHeading(), false);
        if (entry.mLimbMask == 0) continue;
        uint32_t mask = entry.mLimbMask;
        const tZombieUpdateInfo* info = zombie->GetUpdateInfo();
        // For a body with its own body part, a render model slot and flag bit 0 clear, the single
        // value 128 is sent in place of the collected limb bits.
        if (zombie->mBodyPart != nullptr && info != nullptr && info->mRenderModelSlot >= 0 && (zombie->mFlags & 1) == 0)
            mask = RENDERED_LIMB_MASK;
        if (cBroadcastManager* broadcasts = ai != nullptr ? ai->GetBroadcastManager() : nullptr) {
            cZombieExplodeLimbsBroadcastEvent event;
            event.Set(scene, ATTACK_TYPE_BULLET, 1.0f, COORD3(0.0f, 0.0f, 1.0f), static_cast<int32_t>(mask), zombie,
                      hit.mAttacker, nullptr);
            broadcasts->Broadcast(event, COLLECTOR_SOURCE, __LINE__);
        }
    }
}
