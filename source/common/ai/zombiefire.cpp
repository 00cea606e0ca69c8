// A zombie's fire: lighting it (flames on its bones, a burning set, a fleeing turn, the ambience),
// the per-frame burn and char with the killing hit, putting it out; and the services the fire,
// freeze and electrify effects reach the game through.
#include <cmath>
#include <cstring>

#include "library/systemlib/common/debug.h"
#include "source/common/ai/aimanager.h"
#include "source/common/ai/avmanager/avmanager.h"
#include "source/common/ai/effectspawner/effectspawner.h"
#include "source/common/ai/environmentmanager/dynamicprop.h"
#include "source/common/ai/environmentmanager/environmentmanager.h"
#include "source/common/ai/hitinfo.h"
#include "source/common/ai/zombiedamage.h"
#include "source/common/ai/zombieeffects.h"
#include "source/common/ai/zombieeventsmanager/zombieeventsmanager.h"
#include "source/common/ai/zombieinfo.h"
#include "source/common/assets/assetfactoryobjects/item/baseitem.h"
#include "source/common/assets/gameactors/gameactor.h"
#include "source/common/audio/audiomanager.h"
#include "source/common/core/broadcastevents.h"
#include "source/common/core/scene.h"

namespace {

// Radians, added to mHeading in SetOnFire: a zombie with heading 0.5 is given about 3.64, which is
// the opposite direction.
constexpr float HALF_TURN = 3.14159265358979f;
// The hit a mercenary or looter takes instead of burning, and the fire's killing hits.
constexpr int32_t HIT_TYPE_FIRE = 5;
constexpr int32_t FIRE_REACTION = 52;
constexpr int32_t FIRE_SECOND_REACTION = 34;
constexpr int32_t HIT_TYPE_BURN_KILL = 9;
constexpr int32_t BURN_KILL_REACTION = 53;
constexpr float BURN_KILL_DAMAGE = 5.0f;
// Equal to BURN_KILL_DAMAGE on purpose of the arithmetic: UpdateFireEffects lifts the health back
// to 5 and then deals a hit of 5, which uses up exactly what is left. Change one and the other has
// to follow, or the hit may fall short.
constexpr float HELD_HEALTH = 5.0f;
// Added to the zombie's current health when the flame never started, so the damage always exceeds
// what is left: a health of 30 gives a hit of 130.
constexpr float CERTAIN_KILL_MARGIN = 100.0f;
constexpr int32_t ATTACK_TYPE_BURN = 32;
// The shatter of a frozen zombie set on fire.
constexpr int32_t SHATTER_ATTACK_TYPE = 26;
constexpr int32_t SHATTER_LIMBS = 128;
constexpr int32_t INTERACT_LET_GO = 1;
constexpr float FLEE_WANDER_TIME = 5.0f;
constexpr int32_t FIRE_ANIM_SET_KIND = 1;  // "OnFireZombieSet"
// The position in this array is also the index into mFireLegEffects and mFireLegBones, so the
// three have to stay in step.
constexpr int32_t LEG_BONES[2] = {5, 8};

cZombieEffectServices gDefaultServices;
// Never null: it starts at the default object and the setter replaces null with that object, which
// is why the getter can dereference it without a test.
cZombieEffectServices* gServices = &gDefaultServices;

// Null when the zombie is in no scene. The services below turn that into a quiet no-op, a null or
// a handle of -1, so callers need no scene test of their own.
cAIManager* AIOf(const cZombieInfo& zombie) {
    cScene* scene = zombie.GetScene();
    return scene != nullptr ? scene->GetAIManager() : nullptr;
}

// The translation of the pose bone; the zombie's position where the pose has none.
COORD3 BoneOrPosition(const cZombieInfo& zombie, int32_t bone) {
    // The pose can lack the bone or be absent, so the matrix is tested before use; a flame then
    // sits at the zombie's position instead.
    const MATRIX44* matrix = zombie.GetBoneMatrix(bone);
    return matrix != nullptr ? matrix->GetTranslation() : zombie.GetPosition();
}

void FillHit(tHitInfo& hit, cZombieInfo& zombie, int32_t type, int32_t first, int32_t second, float damage,
             cGameActor* attacker) {
    // The shared fill goes first, so the attacker and contact point set afterwards are the ones
    // the hit carries whatever the fill wrote there.
    FillZombieHit(hit, zombie, type, first, second, damage);
    hit.mAttacker = attacker;
    hit.mContactPoint = zombie.GetPosition();
}

// The null test comes first because IsIncapacitated takes a reference. Both a missing attacker and
// one who is down count as unusable.
bool Usable(cZombieEffectServices& services, const cGameActor* actor) {
    return actor != nullptr && !services.IsIncapacitated(*actor);
}

}  // namespace

// ---- Services ----

void SetZombieEffectServices(cZombieEffectServices* services) {
    // Only the pointer is kept, so a replacement object has to outlive its use here. Passing null
    // puts the default services back.
    gServices = services != nullptr ? services : &gDefaultServices;
}
cZombieEffectServices& GetZombieEffectServices() { return *gServices; }

// The default services hand hits, broadcasts and random numbers on to the zombie hit services, so
// replacing those also changes what the fire, freeze and electrify code gets from here.
int32_t cZombieEffectServices::ProcessHit(cZombieInfo& zombie, tHitInfo& hit) {
    return GetZombieHitServices().ProcessHit(zombie, hit);
}
void cZombieEffectServices::Broadcast(cZombieInfo& zombie, cBroadcastEvent& event, int32_t line) {
    GetZombieHitServices().Broadcast(zombie, event, line);
}
float cZombieEffectServices::RandomFloat(float range) { return GetZombieHitServices().RandomFloat(range); }

int32_t cZombieEffectServices::SpawnFlame(cZombieInfo& zombie, const char* name, const COORD3& position) {
    cAIManager* ai = AIOf(zombie);
    // A result of -1 means no effect. Callers store it as it is and test for -1 before they stop
    // or move the flame.
    return ai != nullptr ? ai->SpawnNamedEffect(name, &zombie, position, zombie.GetOwner()) : -1;
}

void cZombieEffectServices::StopEffect(cZombieInfo& zombie, int32_t handle) {
    if (cAIManager* ai = AIOf(zombie)) ai->StopEffect(handle);
}

void cZombieEffectServices::SetEffectPosition(cZombieInfo& zombie, int32_t handle, const COORD3& position) {
    if (cAIManager* ai = AIOf(zombie)) ai->SetEffectPosition(handle, position);
}

int32_t cZombieEffectServices::SpawnSparks(cZombieInfo& zombie, int32_t effectId, int32_t propId) {
    constexpr int32_t SPARK_PART = 3;
    cAIManager* ai = AIOf(zombie);
    return ai != nullptr ? ai->SpawnEffectOnZombie(effectId, static_cast<uint32_t>(zombie.GetOwner()), &zombie,
                                                   SPARK_PART, COORD3(0.0f, 0.0f, 0.0f), true, propId)
                         : -1;
}

void cZombieEffectServices::EndSparksAt(cZombieInfo& zombie, int32_t handle, float time) {
    cAIManager* ai = AIOf(zombie);
    cEffectSpawner* effects = ai != nullptr ? ai->GetEffectSpawner() : nullptr;
    // The handle is an index into the spawner's slots, so it is range-checked before GetSlot; -1
    // from a failed spawn is dropped here too.
    if (effects == nullptr || handle < 0 || handle >= cEffectSpawner::NUM_SLOTS) return;
    const tEffectSlot& slot = effects->GetSlot(handle);
    // The end time belongs to the instance in the slot, not to the slot itself. An inactive slot
    // or one without an instance has nothing left to end.
    if (slot.mActive && slot.mInstance != -1) effects->SetEffectEndTime(slot.mInstance, time);
}

void cZombieEffectServices::PlayFreezeSound(cZombieInfo& zombie) {
    cAIManager* ai = AIOf(zombie);
    if (cAVManager* av = ai != nullptr ? ai->GetAVManager() : nullptr) av->BodyFreeze(zombie.GetPosition());
}

void cZombieEffectServices::PlayElectrifySound(cZombieInfo& zombie) {
    cAIManager* ai = AIOf(zombie);
    if (cAVManager* av = ai != nullptr ? ai->GetAVManager() : nullptr) av->BodyElectrify(zombie.GetPosition());
}

void cZombieEffectServices::RegisterBurningZombie(int32_t zombieIndex) {
    cAudioManager::Instance().GetZombience().RegisterOnFireZombie(zombieIndex);
}
void cZombieEffectServices::ForgetBurningZombie(int32_t zombieIndex) {
    cAudioManager::Instance().GetZombience().ForgetOnFireZombie(zombieIndex);
}

bool cZombieEffectServices::IsIncapacitated(const cGameActor& actor) { return actor.IsDown(); }

namespace {
cDynamicProp* FindProp(const cZombieInfo& zombie, int32_t propId) {
    cAIManager* ai = AIOf(zombie);
    cEnvironmentManager* environment = ai != nullptr ? ai->GetEnvironmentManager() : nullptr;
    // An id of -1 stands for no prop and is never looked up.
    cProp* prop = environment != nullptr && propId != -1 ? environment->GetPropByInstanceId(propId) : nullptr;
    // IsDynamic has to be asked before the cast: static_cast checks nothing at run time, and the
    // callers read members that belong to cDynamicProp.
    return prop != nullptr && prop->IsDynamic() ? static_cast<cDynamicProp*>(prop) : nullptr;
}
}  // namespace

cGameActor* cZombieEffectServices::GetPropHolder(cZombieInfo& zombie, int32_t propId) {
    cDynamicProp* prop = FindProp(zombie, propId);
    return prop != nullptr ? prop->GetParentAsActor() : nullptr;
}

const cBaseItem* cZombieEffectServices::GetPropItem(cZombieInfo& zombie, int32_t propId) {
    cDynamicProp* prop = FindProp(zombie, propId);
    return prop != nullptr ? prop->mItemDef : nullptr;
}

cProp* cZombieEffectServices::GetProp(cZombieInfo& zombie, int32_t propId) { return FindProp(zombie, propId); }

cGameActor* cZombieEffectServices::GetPlayer(cZombieInfo& zombie, int32_t index) {
    cScene* scene = zombie.GetScene();
    return scene != nullptr ? scene->GetPlayer(index) : nullptr;
}

bool cZombieEffectServices::IsLocalPlayer(cZombieInfo& zombie, const cGameActor& actor) {
    cScene* scene = zombie.GetScene();
    // Compares identity, not index: the actor must be the very object the scene holds for the
    // local user.
    return scene != nullptr && scene->GetPlayer(scene->GetLocalUserPlayer()) == &actor;
}

bool cZombieEffectServices::IsFlameThrower(const cBaseItem* item) {
    // The match is on the exact item name, case included. Renaming the item in its definition
    // would silently turn this test false.
    return item != nullptr && item->GetName() != nullptr && std::strcmp(item->GetName(), "FlameThrower") == 0;
}

const cZombieAnimSetItem* cZombieEffectServices::PickFireAnimSet(cZombieInfo& zombie) {
    cZombieEventsManager* events = GetZombieEventsManager(zombie.GetScene());
    return events != nullptr ? events->PickSpecialAnimSet(FIRE_ANIM_SET_KIND) : nullptr;
}

// ---- Lighting ----

int32_t cZombieInfo::SetOnFire(float burnTime, int32_t generation, const cBaseItem* weapon, cGameActor* attacker) {
    cZombieEffectServices& services = GetZombieEffectServices();
    tZombieUpdateInfo* info = mUpdateInfo;
    // Tested before everything else, so a frozen zombie takes this path even if it is a mercenary
    // or looter or is already burning.
    if (IsFrozen()) {
        // A frozen body does not burn: it shatters, the new attacker's kill.
        info->mFireWeapon = weapon;
        info->mFireAttacker = attacker;
        info->mOnFire = true;
        cZombieExplodeLimbsBroadcastEvent event;
        event.Set(mScene, SHATTER_ATTACK_TYPE, 0.0f, COORD3(0.0f, 0.0f, 0.0f), SHATTER_LIMBS, this, attacker, nullptr);
        event.mFlags[0] = true;
        // Tells the receivers whether the fire came from a flame thrower; a null weapon counts as
        // no.
        event.mFlags[1] = services.IsFlameThrower(weapon);
        services.Broadcast(*this, event, __LINE__);
        return 0;
    }
    if (IsMercenaryOrLooter()) {
        // The attacker's position is needed for the impact direction below, so without a usable
        // attacker there is no hit at all.
        if (!Usable(services, attacker)) return 0;
        tHitInfo hit;
        // The item definitions carry no fire-damage value, so the burn's hit deals none: it is the
        // reaction that counts.
        FillHit(hit, *this, HIT_TYPE_FIRE, FIRE_REACTION, FIRE_SECOND_REACTION, 0.0f, attacker);
        // Points from the attacker to the victim: an attacker at x 0 and a zombie at x 3 give a
        // direction of +1 along x.
        hit.mImpactDirection = COORD3::SafeNormalize(GetPosition() - attacker->GetPosition());
        hit.mHitMagnitude = 1.0f;
        return services.ProcessHit(*this, hit);
    }
    if (info == nullptr) {
        // Without an update record there is nowhere to keep a fire, so only the request is noted
        // as a flag. Burn time, generation, weapon and attacker are not kept with it.
        // ExtinguishFire clears the flag again.
        mFireFlags |= FIRE_IGNITE_ON_UPDATE;
        return 0;
    }
    // A second lighting changes nothing: time left, generation and attacker stay those of the
    // first fire. Without this test the new flame handles would overwrite the old ones, and the
    // old flames could no longer be stopped.
    if (info->mOnFire || info->mFireMainEffect != -1 || mScene == nullptr || IsDead()) return 0;
    // The held prop is let go through a broadcast before the fire state is set, since a burning
    // zombie turns and flees.
    if (UsesBodyTypeSelect() && info->mHeldProp != nullptr) {
        cZombieInteractWithObjectBroadcastEvent letGo;
        letGo.mAction = INTERACT_LET_GO;
        letGo.mZombie = this;
        letGo.mProp = info->mHeldProp;
        services.Broadcast(*this, letGo, __LINE__);
    }
    info->mOnFire = true;
    info->mFireTimeLeft = burnTime;
    info->mFireMainEntry = tZombieUpdateInfo::FIRE_MAIN_ENTRY;
    info->mFireGeneration = generation;
    // Charring resumes from what the body already shows. A zombie lit earlier with a char amount
    // of 51 starts again at 0.2 instead of jumping back to clean skin.
    info->mCharProgress = static_cast<float>(mCharAmount) / 255.0f;
    const int32_t mainBone = FLAME_BONES[info->mFireMainEntry];
    info->mFireMainEffect = services.SpawnFlame(*this, FIRE_EFFECT_NAME, BoneOrPosition(*this, mainBone));
    // One leg is picked at random: a roll of 0.3 truncates to 0 and takes bone 5, a roll of 1.4
    // takes bone 8. Comparing with 0 keeps the index within the array even if the roll is exactly
    // 2.
    const int32_t leg = static_cast<int32_t>(services.RandomFloat(2.0f)) != 0 ? 1 : 0;
    info->mFireLegEffects[leg] = services.SpawnFlame(*this, FIRE_EFFECT_NAME, BoneOrPosition(*this, LEG_BONES[leg]));
    info->mFireLegBones[leg] = LEG_BONES[leg];
    // The fire is kept even so. UpdateFireEffects sees a main effect of -1 with time left and, if
    // the attacker is usable, kills the zombie outright.
    if (info->mFireMainEffect == -1) dbLog("Failed to start fire!\n");
    RegisterOnFireWithZombience();
    if ((mStatusFlags & STATUS_SPECIAL) == 0 && UsesBodyTypeSelect()) {
        // A level without the burning sets keeps the zombie's own.
        if (const cZombieAnimSetItem* set = services.PickFireAnimSet(*this)) info->mOverrideAnimSet = set;
    }
    // State and facing are changed by the owning machine alone; other machines still get the
    // flames, the animation set and the burn record.
    if (IsLocallyOwned()) {
        if (UsesBodyTypeSelect() && !IsTakingDamage() && info->mGrabbingActor == nullptr && !IsFrozen())
            SetDesiredState(ZOMBIESTATE_WANDER, false);
        // The turn applies to every owned zombie, while the wander state above is skipped for one
        // that is taking damage or held in a grab.
        SetFacing(mHeading + HALF_TURN);
        info->mCountdown = FLEE_WANDER_TIME;
    }
    if (mZombiePriorityCalcInfo != nullptr) mZombiePriorityCalcInfo->Set(tZombiePriorityCalcInfo::BURNING, true);
    // The weapon is recorded only with a usable attacker, but the attacker is recorded either way
    // and tested again on each burning frame.
    if (Usable(services, attacker)) info->mFireWeapon = weapon;
    info->mFireAttacker = attacker;
    return 0;
}

void cZombieInfo::RegisterOnFireWithZombience() { GetZombieEffectServices().RegisterBurningZombie(mZombieIndex); }

// ---- Burning ----

void cZombieInfo::UpdateFireEffects(float dt) {
    tZombieUpdateInfo* info = mUpdateInfo;
    // After this test the fire is known to be lit. StopFlames clears mOnFire, so an extinguished
    // zombie costs no more than this line.
    if (info == nullptr || !info->mOnFire || mScene == nullptr) return;
    cZombieEffectServices& services = GetZombieEffectServices();
    // Tested before the time is taken off, so the fire goes out on the call after the time drops
    // below zero. With 0.01 left and a frame of 0.03, this call still burns and the next one
    // extinguishes.
    if (info->mFireTimeLeft < 0.0f) {
        // Burnt out: the generation stays for whoever lit it.
        const int32_t generation = info->mFireGeneration;
        // ExtinguishFire resets the generation to 0, hence the copy taken before it and put back
        // after it.
        ExtinguishFire();
        info->mFireGeneration = generation;
        return;
    }
    info->mFireTimeLeft -= dt;
    info->mCharProgress = std::fmax(0.0f, std::fmin(1.0f, info->mCharProgress + dt / CHAR_SECONDS));
    // Rounded to the nearest byte: a progress of 0.2 is stored as 51. The clamp above keeps the
    // product within 0 to 255, so the narrowing cannot wrap.
    mCharAmount = static_cast<uint8_t>(std::lround(info->mCharProgress * 255.0f));
    cGameActor* attacker = info->mFireAttacker;
    // Evaluated anew each frame, because an attacker can go down while the fire burns. From then
    // on the zombie keeps its flames and goes on charring but loses no health to them.
    const bool attackerUsable = Usable(services, attacker);
    // A zombie that holds something or is in a grab is not drained. The fire's clock and the char
    // run on meanwhile.
    const bool held = GetHoldingProp() != nullptr || info->mHoldingActor != nullptr || info->mGrabbingActor != nullptr;
    // The burn is per frame, whatever the frame time.
    if (attackerUsable && info->mFireMainEffect != -1 && !held && !IsTakingDamage() && !info->mMoveRequest.mPendingHit)
        SetHealth(mHealth - BURN_PER_FRAME);
    const int32_t state = GetState();
    // The state tests keep a zombie that is already dying or dead from being killed a second time
    // on later frames. Health can be at zero here from other damage as well, not just from the
    // drain above.
    if (mHealth <= 0.0f && !IsTakingDamage() && !IsDeadState() && state != ZOMBIESTATE_RAGDOLL && state != ZOMBIESTATE_GASDEATH) {
        // Held back so that the killing hit itself is what kills.
        mHealth = HELD_HEALTH;
        const int32_t kind = info->mAnimEventKind;
        // A crawler, or a zombie in one of these animation event kinds, gets no reaction hit: the
        // pose is synced, the zero health is broadcast and the state is set to dead directly.
        if ((mStatusFlags & STATUS_CRAWLER) != 0 || kind == 1 || kind == 2 || kind == 5) {
            SyncDeadPose();
            cZombieHealthChangeBroadcastEvent event(this, 0.0f, attacker, nullptr, ATTACK_TYPE_BURN, -1);
            services.Broadcast(*this, event, __LINE__);
            if (!IsFrozen()) SetDesiredState(ZOMBIESTATE_DEAD, false);
        } else {
            tHitInfo hit;
            FillHit(hit, *this, HIT_TYPE_BURN_KILL, BURN_KILL_REACTION, BURN_KILL_REACTION, BURN_KILL_DAMAGE, attacker);
            services.ProcessHit(*this, hit);
        }
    }
    if (attackerUsable && info->mFireMainEffect == -1 && info->mFireTimeLeft > 0.0f) {
        // The flame never started: the fire still kills.
        tHitInfo hit;
        FillHit(hit, *this, HIT_TYPE_BURN_KILL, BURN_KILL_REACTION, BURN_KILL_REACTION, mHealth + CERTAIN_KILL_MARGIN,
                attacker);
        services.ProcessHit(*this, hit);
        // Clears mOnFire, so the outright kill is dealt once and not again on the next frame.
        ExtinguishFire();
    }
}

// ---- Putting out ----

namespace {
// The flames stopped and the record's flame fields as after a reset.
void StopFlames(cZombieInfo& zombie, tZombieUpdateInfo& info) {
    // Each handle is stopped before its field is overwritten, since the field is the only
    // reference kept here. The animation set, the burning priority, the ignite flag and the audio
    // registration are left to ExtinguishFire.
    cZombieEffectServices& services = GetZombieEffectServices();
    if (info.mFireMainEffect != -1) services.StopEffect(zombie, info.mFireMainEffect);
    for (int32_t& leg : info.mFireLegEffects) {
        if (leg != -1) services.StopEffect(zombie, leg);
        leg = -1;
    }
    info.mOnFire = false;
    info.mFireMainEntry = tZombieUpdateInfo::FIRE_MAIN_ENTRY;
    info.mFireMainEffect = -1;
    info.mFireTimeLeft = 0.0f;
    info.mFireGeneration = 0;
    info.mFireWeapon = nullptr;
    info.mFireAttacker = nullptr;
    info.mFireLegBones[0] = info.mFireLegBones[1] = tZombieUpdateInfo::FIRE_NO_BONE;
}
}  // namespace

// Can be called on a zombie that is not burning or has no update record: each step then just
// writes the idle value again.
void cZombieInfo::ExtinguishFire() {
    if (mUpdateInfo != nullptr) {
        StopFlames(*this, *mUpdateInfo);
        // Gives the zombie its own animation set back in place of the burning one picked in
        // SetOnFire.
        mUpdateInfo->mOverrideAnimSet = nullptr;
    }
    if (mZombiePriorityCalcInfo != nullptr) mZombiePriorityCalcInfo->Set(tZombiePriorityCalcInfo::BURNING, false);
    // Drops a pending request too, so a zombie put out before it had an update record is not lit
    // later.
    mFireFlags &= static_cast<uint8_t>(~FIRE_IGNITE_ON_UPDATE);
    GetZombieEffectServices().ForgetBurningZombie(mZombieIndex);
}

// ---- Flames following their bones ----

void cZombieInfo::UpdateFireEffectPositions() {
    tZombieUpdateInfo* info = mUpdateInfo;
    if (info == nullptr || info->mFireMainEffect == -1) return;
    // Without a pose the bones have no place to read. StopFlames leaves the main effect at -1, so
    // later calls return at the test above.
    if (mPoseBuffer == nullptr) {
        // Nothing to follow: the flames go, the rest of the fire stays as it is.
        StopFlames(*this, *info);
        return;
    }
    if (IsDeadState()) {
        ExtinguishFire();
        return;
    }
    cZombieEffectServices& services = GetZombieEffectServices();
    const int32_t entry = info->mFireMainEntry;
    // The entry indexes FLAME_BONES just below, so a value out of range has to stop here.
    if (entry < 0 || entry >= NUM_FLAME_BONES) {
        dbLog("We should not be here!\n");
        return;
    }
    services.SetEffectPosition(*this, info->mFireMainEffect, BoneOrPosition(*this, FLAME_BONES[entry]));
    for (int32_t leg = 0; leg < 2; ++leg) {
        // SetOnFire lights a single leg, so the other handle is normally -1 and is passed over.
        if (info->mFireLegEffects[leg] != -1)
            services.SetEffectPosition(*this, info->mFireLegEffects[leg], BoneOrPosition(*this, info->mFireLegBones[leg]));
    }
}

void cZombieInfo::ReduceFireTime(float seconds) {
    // May push the time below zero, which is how a fire is cut short: with 3 left, reducing by 5
    // gives -2, and the next UpdateFireEffects puts it out with the generation kept.
    if (mUpdateInfo != nullptr) mUpdateInfo->mFireTimeLeft -= seconds;
}
