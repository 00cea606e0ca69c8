// Bullets: flight at a fixed speed, the hits of the shot ray classified at the start and applied on
// arrival, at most three segments and two tracer effects each.
#include "source/common/ai/environmentmanager/bullet.h"

#include <cmath>
#include <cstring>

#include "library/systemlib/common/debug.h"
#include "source/common/ai/aimanager.h"
#include "source/common/ai/broadcastmanager.h"
#include "source/common/ai/combatmanager/combatmanager.h"
#include "source/common/ai/environmentmanager/dynamicprop.h"
#include "source/common/ai/environmentmanager/weaponizedvehicle.h"
#include "source/common/ai/environmentmanager/launchers.h"
#include "source/common/ai/environmentmanager/propcontrolword.h"
#include "source/common/ai/environmentmanager/vehicle.h"
#include "source/common/ai/minigamemanager/minigamemanager.h"
#include "source/common/ai/thememanager/thememanager.h"
#include "source/common/ai/weaponmanager/weaponmanager.h"
#include "source/common/ai/weaponmanager/zombiedamagecollector.h"
#include "source/common/ai/zombieinfo.h"
#include "source/common/assets/assetfactoryobjects/item/actoritems.h"
#include "source/common/assets/assetfactoryobjects/item/weapon/weaponitems.h"
#include "source/common/assets/gameactors/actorstatusinfo/humanstatusinfo.h"
#include "source/common/assets/gameactors/gameactor.h"
#include "source/common/core/broadcastevents.h"
#include "source/common/core/scene.h"

namespace {

constexpr const char* BULLET_SOURCE = "ai/weaponmanager/projectile/bullet";
constexpr int32_t ATTACK_TYPE_BULLET = 4;
// Falls outside limbs 0 to 4, so ZombieDamage applies a factor of 1 to it.
constexpr int32_t NO_LIMB = 8;
// The minigame in which neither the player is shot nor the collector's effects are shown.
constexpr int32_t MINIGAME_NO_BULLET_HITS = 6;
constexpr int32_t GUNSHIP_MUZZLE_EFFECT = 240;
constexpr int32_t HEAVY_MUZZLE_EFFECT = 324;
constexpr int32_t MOUNTED_MUZZLE_EFFECT = 73;
// The standing height an actor's head bone is taken at while it has no pose.
constexpr float ACTOR_HEAD_HEIGHT = 1.8288f;
// Two feet up a protected hostile NPC: where the height check looks for it.
const COORD3 PROTECTED_AIM_RISE(0.0f, 2.0f * 0.3048037f, 0.0f);

// A vehicle's mount fires with the weapon it mimics.
const cFirearmItem* FirearmOf(const cDynamicProp* prop) {
    return GetShotFirearm(prop);
}

cAIManager* AIOf(cScene* scene) { return scene != nullptr ? scene->GetAIManager() : nullptr; }

// A missing scene, AI manager or minigame manager counts as "not that minigame", so the player can
// then be hit as usual.
bool IsCurrentMinigame(cScene* scene, int32_t minigame) {
    cAIManager* ai = AIOf(scene);
    const cMiniGameManager* minigames = ai != nullptr ? ai->GetMiniGameManager() : nullptr;
    return minigames != nullptr && minigames->GetCurrentMiniGame() == minigame;
}

bool IsNamed(const cDynamicProp* gun, const char* name) {
    const cBaseItem* item = gun != nullptr ? gun->mItemDef : nullptr;
    return item != nullptr && item->GetName() != nullptr && std::strcmp(item->GetName(), name) == 0;
}

// Angle between the line from the source to the victim and the victim's heading, wrapped to
// -pi..pi; 0 means that the line points along the heading. It works in turns: a line along +x is
// 0.25, a heading of 315 degrees is 0.875, the difference of -0.625 wraps to 0.375, and the result
// is 135 degrees. The truncation drops whole turns from a heading that has run past a full circle.
float RelativeHitAngle(const COORD3& source, const cGameActor* victim) {
    if (victim == nullptr) return 0.0f;
    const COORD3& v = victim->GetPosition();
    const float a = std::atan2(v.x - source.x, v.z - source.z) / TWO_PI;
    const float h = victim->GetHeading() / TWO_PI;
    float g = (a - std::trunc(a)) - (h - std::trunc(h));
    if (g > 1.0f) g -= 1.0f;
    if (g < -1.0f) g += 1.0f;
    if (g > 0.5f) g -= 1.0f;
    if (g < -0.5f) g += 1.0f;
    return g * TWO_PI;
}

// The height of the actor's head bone in its pose; without a pose, its standing height.
float HeadBoneHeight(const cGameActor& actor) {
    const cHumanStatusInfo* status = actor.GetStatusInfo().AsHumanStatusInfo();
    COORD3 head;
    if (status != nullptr && status->GetHeadBonePosition(head)) return head.y;
    return actor.GetPosition().y + ACTOR_HEAD_HEIGHT;
}

COORD3 GunPosition(const cDynamicProp* gun) {
    return gun != nullptr && gun->mTransform != nullptr ? gun->mTransform->mPosition : COORD3(0.0f, 0.0f, 0.0f);
}

}  // namespace

// Returns the bullet to its unfired state. A null owner or collector keeps the one set earlier.
// The two effect handles are deliberately not touched here: the effects may still be running, and
// EndEffects needs the handles to stop them.
void cBullet::Reset(const tBulletOwner* owner, cZombieDamageCollector* collector) {
    if (owner != nullptr) mOwner = *owner;
    if (collector != nullptr) mCollector = collector;
    mId = -1;
    mTimer = NOT_LIVE;
    mTarget = nullptr;
    mShooter = nullptr;
    mHitProp.Clear();
    mShooterHandle.Clear();
    mFrameCount = 0;
    mTrailLength = 0;
    mTrailPoint = COORD3(0.0f, 0.0f, 0.0f);
    mStart = mCurrent = mEnd = mDirection = COORD3(0.0f, 0.0f, 0.0f);
    mHitNormal = COORD3(0.0f, 1.0f, 0.0f);
    mSpeed = mFlightTime = 0.0f;
    // Start treats a count of 0 as a new shot: only then does it read the struck limb and skip
    // copying hits to the passed lists. A bullet reused without this reset would fly as a
    // continuation.
    mSegmentCount = 0;
    mHitLimit = 1;
    mResultCount = 0;
    mContinues = false;
    for (int32_t i = 0; i < MAX_BULLET_PUNCH_THROUGH; ++i) {
        mHitPoints[i] = COORD3(0.0f, 0.0f, 0.0f);
        mResults[i] = RESULT_NONE;
        mHitZombies[i].Clear();
        mHitActors[i].Clear();
    }
    for (tZombieHandle& passed : mPassedZombies) passed.Clear();
    mPassedZombieCount = 0;
    mPassedActor.Clear();
    mHitWorldObject = nullptr;
    mExtraValue = 0;
    mBaseDamage = 0.0f;
    mShotLimb = NO_LIMB;
    mTracerSpeed = 0.0f;
    mMuzzlePosition = COORD3(0.0f, 0.0f, 0.0f);
    mZombieHolder.Clear();
    mGun.Clear();
    mProjectile = tHitProjectile();
}

void cBullet::EndEffects(cParticleEffectManager& particles) {
    cAIManager* ai = AIOf(mScene);
    // Walks pointers to the members so that each handle is set back to -1, which makes a second
    // call harmless and lets StartTracers spawn into the slot again.
    for (int32_t* effect : {&mTrailEffect, &mImpactEffect}) {
        if (*effect != -1) {
            if (ai != nullptr)
                ai->StopEffect(*effect);
            else
                particles.StopEffect(*effect);
        }
        *effect = -1;
    }
}

// The trail's life is counted in calls, not seconds: it is moved while mFrameCount runs from 0 to
// mTrailLength, and the call after that ends both effects. Update advances the trail point itself.
void cBullet::DrawTrail(cParticleEffectManager& particles) {
    if (mId == -1 || mTrailEffect == -1) return;
    if (mFrameCount <= mTrailLength) {
        if (cAIManager* ai = AIOf(mScene))
            ai->SetEffectPosition(mTrailEffect, mTrailPoint);
        else
            particles.SetPosition(mTrailEffect, mTrailPoint);
        ++mFrameCount;
    } else {
        EndEffects(particles);
    }
}

// Launches a segment, either a new shot after Reset or a continuation from Continue; mSegmentCount
// tells them apart. It fixes the direction and the flight time, has ClassifyHits decide what each
// hit will do, and starts the effects. Nothing is dealt until Update runs the timer out.
void cBullet::Start(cScene* scene, cDynamicProp* gun, cGameActor* shooter, cZombieInfo* zombieHolder,
                    const tShotRay& ray, float baseDamage) {
    mScene = scene;
    ++mSegmentCount;
    mId = mSegmentCount;
    mShooter = shooter;
    // Shooter, holder and gun can disappear during the flight, so later steps resolve these
    // handles instead of using the raw pointers.
    mShooterHandle = tActorHandle::Of(shooter);
    mZombieHolder = tZombieHandle::Of(zombieHolder);
    mGun = tPropHandle::Of(gun);
    mSpeed = SPEED;
    mBaseDamage = baseDamage;
    mProjectile.mBaseDamage = baseDamage;
    mProjectile.mOwnerProp = gun;
    mProjectile.mPosition = ray.mStart;
    // The limb is the one this shooter's shot just struck: a later shot of the same shooter must not
    // change what this bullet deals.
    cAIManager* ai = AIOf(scene);
    const auto* weapons =
        ai != nullptr ? static_cast<const cWeaponManager*>(ai->GetMember(AI_MEMBER_WEAPON_MANAGER)) : nullptr;
    if (mSegmentCount == 1) mShotLimb = weapons != nullptr ? weapons->GetShotLimb(shooter) : NO_LIMB;
    mStart = mCurrent = ray.mStart;
    const COORD3 span = ray.mEnd - ray.mStart;
    const float length = span.Length();
    // The lower bound avoids a division by zero; a ray of no length gets a zero direction.
    mDirection = span * (1.0f / std::fmax(1e-20f, length));
    mEnd = ray.mEnd;
    if (mSegmentCount > 1) {
        // Must run before ClassifyHits, which clears these arrays. The new ray starts slightly
        // behind the last end point and could strike the same bodies again. Zombies pile up over
        // the segments until MAX_PASSED, while only the latest actor is remembered.
        for (int32_t i = 0; i < mResultCount && i < MAX_BULLET_PUNCH_THROUGH; ++i) {
            if (mHitZombies[i].IsSet() && mPassedZombieCount < MAX_PASSED)
                mPassedZombies[mPassedZombieCount++] = mHitZombies[i];
            if (mHitActors[i].IsSet()) mPassedActor = mHitActors[i];
        }
    }
    ClassifyHits(ray);
    // The time covers the ray's full length, measured before ClassifyHits moved mEnd to the last
    // hit it examined. All recorded hits are applied together when this timer runs out.
    mFlightTime = mTimer = length / SPEED;
    StartTracers();
}

// Asks the shooter first, then the zombie holding the gun, then the owner bits in the gun's
// control word. Handles that no longer resolve fall through to the next source. A gun without a
// control word gives -1 as its owner, and a bullet with no source left counts as remote.
bool cBullet::IsRemoteShot() const {
    if (cGameActor* shooter = mShooterHandle.Get()) return shooter->IsRemote();
    if (const cZombieInfo* holder = mZombieHolder.Get()) return holder->IsRemote();
    if (const cDynamicProp* gun = GetGun()) {
        const int32_t owner = gun->mControl != nullptr ? static_cast<int32_t>(*gun->mControl & CONTROL_OWNER_BITS) : -1;
        return mScene == nullptr || owner != mScene->GetLocalUserPlayer();
    }
    return true;
}

// Decides at launch what each hit of the ray will do and stores it in mResults for ApplyHit. It
// also decides whether the bullet ends here or flies on through Continue. Start must have set the
// shooter, holder and gun handles, since IsRemoteShot reads them.
void cBullet::ClassifyHits(const tShotRay& ray) {
    mHitLimit = 1;
    if (const cFirearmItem* firearm = FirearmOf(GetGun())) mHitLimit = firearm->mZombiePunchThroughCount;
    if (mHitLimit > MAX_BULLET_PUNCH_THROUGH) {
        dbAssertFailed(
            "mCollisionInfo.mBulletPunchThroughCount <= MAX_BULLET_PUNCH_THROUGH && \"Punch through count "
            "too high, would have overflowed collision info array\"",
            BULLET_SOURCE, __LINE__);
        // The count comes from item data and the result arrays have a fixed size, so the limit is
        // cut even after the assertion has reported it.
        mHitLimit = MAX_BULLET_PUNCH_THROUGH;
    }
    // An item file's count below one still lets the bullet take its first hit.
    if (mHitLimit < 1) mHitLimit = 1;
    for (int32_t i = 0; i < MAX_BULLET_PUNCH_THROUGH; ++i) {
        mResults[i] = RESULT_NONE;
        mHitZombies[i].Clear();
        mHitActors[i].Clear();
    }
    mTarget = nullptr;
    mHitProp.Clear();
    mHitWorldObject = nullptr;
    mExtraValue = 0;
    const bool remote = IsRemoteShot();
    const cGameActor* shooter = mShooterHandle.Get();
    mResultCount = 0;
    // A ray that runs out of hits before the limit lets the bullet go on; one that takes all it may, or
    // a stopping hit, ends it there.
    mContinues = false;
    // With a limit of 2 and a ray through two zombies into a wall, both zombies are recorded, the
    // wall is not looked at and the bullet ends. With a limit of 3 the wall is recorded too and
    // stops it. With a limit of 3 and nothing behind the zombies, the empty third entry sets
    // mContinues.
    for (int32_t i = 0; i < mHitLimit; ++i) {
        if (ray.mHits[i].mCollidable == nullptr) {
            mContinues = true;
            return;
        }
        // Entries without a result count as well, so that an index means the same hit in mResults,
        // mHitPoints and the handle arrays.
        mResultCount = i + 1;
        mEnd = ray.mHitPoints[i];
        mHitNormal = ray.mHits[i].mNormal;
        mHitPoints[i] = ray.mHitPoints[i];
        const tShotTarget& target = ray.mTargets[i];
        bool stop = false;
        switch (target.mKind) {
            case SHOT_HIT_ACTOR: {
                auto* actor = static_cast<cGameActor*>(target.mObject);
                // The shooter and the actor already passed neither take damage nor stop the
                // bullet, but they do use up one of the allowed hits.
                if (actor == shooter || actor == mPassedActor.Get()) break;
                mHitActors[i] = tActorHandle::Of(actor);
                // Set before the outcome is known: an actor that takes no damage, such as a
                // protected hostile NPC or a remote player, still stops the bullet.
                stop = true;
                if (IsHostileShotNPC(*actor)) {
                    // In a protected state it is hit only when the shooter sees it from about its height.
                    if (!remote && (!actor->GetStatusInfo().IsInHitProtectedState() ||
                                    WeaponActorHeightCheck(shooter, actor->GetPosition() + PROTECTED_AIM_RISE)))
                        mResults[i] = RESULT_HOSTILE;
                } else if (actor->IsPlayer()) {
                    // This test looks at whether the victim is local, not the shot. A remote
                    // shooter's bullet therefore hits the local player here, while remote players
                    // are left out.
                    if (!actor->IsRemote() && !actor->GetStatusInfo().IsInAnimStateSet316() &&
                        !IsCurrentMinigame(mScene, MINIGAME_NO_BULLET_HITS))
                        mResults[i] = RESULT_PLAYER;
                } else if (actor->IsSurvivorNPC() && !actor->IsRemote()) {
                    if (ray.mHitPoints[i].y > HeadBoneHeight(*actor) + OVER_HEAD) {
                        // Over the head: the bullet goes on past the NPC.
                        mResults[i] = RESULT_NONE;
                        // The actor's handle was stored above, so Start will remember it as passed
                        // and the next segment cannot strike it again.
                        mContinues = true;
                        mResultCount = i + 1;
                        return;
                    }
                    mResults[i] = RESULT_FRIENDLY;
                }
                break;
            }
            case SHOT_HIT_ZOMBIE:
                // Another machine's shot passes through zombies: their damage is their owner's to deal.
                if (remote || WasPassed(static_cast<cZombieInfo*>(target.mObject))) break;
                // No stop is set, which is what lets a bullet punch through zombies until the hit
                // limit.
                mResults[i] = RESULT_ZOMBIE;
                mHitZombies[i] = tZombieHandle::Of(static_cast<cZombieInfo*>(target.mObject));
                break;
            case SHOT_HIT_WORLD:
                mResults[i] = RESULT_WORLD;
                mHitWorldObject = target.mObject;
                mExtraValue = ray.mHits[i].mShapeKey;
                stop = true;
                break;
            case SHOT_HIT_PROP: {
                auto* prop = static_cast<cDynamicProp*>(target.mObject);
                if (prop->GetPhysicsObject() == nullptr) break;
                stop = true;
                // A remote shot ends at the prop but records no result, so ApplyHit does nothing
                // for it.
                if (remote) break;
                mResults[i] = RESULT_PROP;
                mTarget = prop;
                mHitProp = tPropHandle::Of(prop);
                mExtraValue = 1;
                break;
            }
            default: break;
        }
        if (stop) return;
    }
}

bool cBullet::WasPassed(const cZombieInfo* zombie) const {
    for (int32_t i = 0; i < mPassedZombieCount; ++i)
        if (mPassedZombies[i].Get() == zombie) return true;
    return false;
}

// The flat bonus is added before the multipliers. With base damage 10, bonus 5 and best bonus 0.5,
// limb 0 takes 1.5 * 4 * 15 = 90, limbs 1 to 4 take 16.875 and others 22.5. Without a theme
// manager both bonuses are 0.
float cBullet::ZombieDamage(int32_t limb) const {
    const float factor = limb == 0 ? 4.0f : limb >= 1 && limb <= 4 ? 0.75f : 1.0f;
    const cDynamicProp* gun = GetGun();
    cAIManager* ai = AIOf(mScene);
    const cThemeManager* themes = ai != nullptr ? ai->GetThemeManager() : nullptr;
    const cBaseItem* item = gun != nullptr ? gun->mItemDef : nullptr;
    const float best = themes != nullptr ? themes->GetBestBonusFor(item) : 0.0f;
    const float bonus = themes != nullptr ? themes->GetBonus136For(item) : 0.0f;
    return (1.0f + best) * factor * (mBaseDamage + bonus);
}

void cBullet::Update(float seconds) {
    // An exact comparison works because the marker is assigned and not computed. Effects left over
    // from a landed bullet are stopped here on the next update.
    if (mTimer == NOT_LIVE) {
        EndEffects(cParticleEffectManager::Instance());
        return;
    }
    mTimer -= seconds;
    // Recomputed from the start point and the elapsed time, so rounding does not build up over the
    // frames. The trail point is instead advanced step by step at its own speed.
    mCurrent = mStart + mDirection * (mSpeed * (mFlightTime - mTimer));
    mTrailPoint = mTrailPoint + mDirection * (mTracerSpeed * seconds);
    if (mTimer > 0.0f) return;
    // Has to precede Continue, whose Start sets a new timer that this line would otherwise wipe
    // out.
    mTimer = NOT_LIVE;
    mFlightTime = 0.0f;
    // The last step usually overshoots, so the position is put exactly on the end point, from
    // which Continue starts the next ray.
    mCurrent = mEnd;
    bool restarted = false;
    for (int32_t i = 0; i < mResultCount && !restarted; ++i) ApplyHit(i, restarted);
    if (restarted) return;
    if (mContinues) {
        Continue();
        return;
    }
    // Landed for good: the pool may hand the bullet out again.
    mId = -1;
}

// Applies one stored result. Every target is resolved again from its handle, because it may have
// gone since launch, and a missing one is skipped.
void cBullet::ApplyHit(int32_t index, bool& restarted) {
    (void)restarted;
    cAIManager* ai = AIOf(mScene);
    cGameActor* shooter = mShooterHandle.Get();
    cDynamicProp* gun = GetGun();
    const COORD3& point = mHitPoints[index];
    switch (mResults[index]) {
        case RESULT_PLAYER:
        case RESULT_FRIENDLY: {
            cGameActor* victim = mHitActors[index].Get();
            // A target gone while the bullet flew is skipped.
            if (victim == nullptr || victim == shooter || ai == nullptr) return;
            const cCombatManager* combat = ai->GetCombatManager();
            if (combat != nullptr && combat->IsHitImmune(victim, shooter)) return;
            tHitInfo hit;
            COORD3 source = GunPosition(gun);
            // The attacker is the zombie holding the gun, else the shooter, and else the victim
            // itself when both are gone. In that last case the direction is taken from the gun's
            // position, or from the origin without a gun.
            if (cZombieInfo* holder = mZombieHolder.Get()) {
                hit.mAttackerZombie = holder;
                source = holder->GetPosition();
            } else if (shooter != nullptr) {
                hit.mAttacker = shooter;
                source = shooter->GetPosition();
            } else {
                hit.mAttacker = victim;
            }
            hit.mVictim = victim;
            hit.mHitDirection = RelativeHitAngle(source, victim);
            hit.mContactPoint = point;
            hit.mAttackType = ATTACK_TYPE_BULLET;
            hit.mSource = gun;
            hit.mShot = &mProjectile;
            ai->ProcessHit(hit);
            return;
        }
        case RESULT_HOSTILE: {
            cGameActor* victim = mHitActors[index].Get();
            if (victim == nullptr || victim == shooter || ai == nullptr) return;
            // The shooter may be gone by now; the hit is then still processed with a null
            // attacker, and its direction comes from the gun.
            const COORD3 source = shooter != nullptr ? shooter->GetPosition() : GunPosition(gun);
            tHitInfo hit;
            hit.mFromObject = true;
            hit.mVictim = victim;
            hit.mAttacker = shooter;
            hit.mSource = gun;
            hit.mAttackType = ATTACK_TYPE_BULLET;
            hit.mHitDirection = RelativeHitAngle(source, victim);
            hit.mContactPoint = point;
            hit.mShot = &mProjectile;
            ai->ProcessHit(hit);
            return;
        }
        case RESULT_ZOMBIE: {
            if (gun == nullptr) return;
            cZombieInfo* zombie = mHitZombies[index].Get();
            // A zombie freed (or its record reused) while the bullet flew is no longer the one it hit.
            if (zombie == nullptr || !ShotZombieHasBody(*zombie) || mCollector == nullptr) return;
            // When the shooter no longer resolves, the gun's owner is credited with the hit.
            cGameActor* attacker = shooter != nullptr ? shooter : gun->GetOwnerActor();
            cZombieInfo* holder = mZombieHolder.Get();
            // The limb saved at launch applies only to index 0; zombies behind it count as
            // NO_LIMB. With base damage 10, no bonuses and limb 0, the first takes 40 and the next
            // 10.
            mCollector->AddHit(zombie, gun, attacker, holder, point, ZombieDamage(index == 0 ? mShotLimb : NO_LIMB));
            return;
        }
        case RESULT_PROP: {
            cDynamicProp* prop = mHitProp.Get();
            if (prop == nullptr || ai == nullptr || ai->GetBroadcastManager() == nullptr) return;
            // A friendly NPC's own vehicle is never its target.
            if (shooter != nullptr && shooter->IsSurvivorNPC() && shooter->GetController().GetVehicle() != nullptr &&
                static_cast<const void*>(shooter->GetController().GetVehicle()->GetOwner()) == prop)
                return;
            cBulletHitDynamicPropBroadcastEvent event;
            event.mActor = shooter;
            event.mProp = prop;
            event.mWeapon = gun;
            event.mHitPosition = point;
            // mHitNormal is overwritten for each hit examined, but a prop ends the classification,
            // so the value left is this prop's.
            event.mHitNormal = mHitNormal;
            ai->GetBroadcastManager()->Broadcast(event, BULLET_SOURCE, __LINE__);
            return;
        }
        case RESULT_WORLD:
            if (ai == nullptr) return;
            // A world hit also ends the classification, so mEnd is still its impact point. The
            // last two arguments are addresses inside this bullet, whose contents change as soon
            // as it flies again.
            ai->OnNotify129(reinterpret_cast<tAIWord>(shooter), reinterpret_cast<tAIWord>(mHitWorldObject),
                            static_cast<tAIWord>(mExtraValue), reinterpret_cast<tAIWord>(&mEnd),
                            reinterpret_cast<tAIWord>(&mDirection));
            return;
        default: return;
    }
}

// Sends a bullet that still has hits to give on another segment from where it stopped. At the
// segment limit it ends the effects and frees the bullet by setting mId to -1 instead.
void cBullet::Continue() {
    cParticleEffectManager& particles = cParticleEffectManager::Instance();
    if (mSegmentCount >= MAX_SEGMENTS) {
        EndEffects(particles);
        mId = -1;
        return;
    }
    // Only the trail is stopped, so that StartTracers can spawn a new one for the next segment.
    // The muzzle effect keeps its handle, and while that is set no second muzzle flash appears in
    // mid-air.
    if (mTrailEffect != -1) {
        if (cAIManager* ai = AIOf(mScene))
            ai->StopEffect(mTrailEffect);
        else
            particles.StopEffect(mTrailEffect);
        mTrailEffect = -1;
    }
    tShotRay ray;
    ray.mStart = mCurrent - mDirection * CONTINUATION_BACK_OFF;
    ray.mEnd = ray.mStart + mDirection * SHOT_REACH;
    // The cast fills in the hits that Start will classify, and its return value replaces the full
    // reach as the end of the segment.
    ray.mEnd = CastShotRay(mScene, ray, nullptr);
    // The record's end is where the new segment stops.
    Start(mScene, GetGun(), mShooterHandle.Get(), mZombieHolder.Get(), ray, mBaseDamage);
}

// An id of 0 means no effect. The gunship flag is tested before the names, so it wins for a gun
// that would match both.
void cBullet::ChooseTracerEffects(const cDynamicProp* gun, int32_t& tracer, int32_t& muzzle) {
    const cFirearmItem* firearm = FirearmOf(gun);
    tracer = DEFAULT_TRACER_EFFECT;
    muzzle = 0;
    if (firearm != nullptr && firearm->mIsGunship) {
        tracer = 0;
        muzzle = GUNSHIP_MUZZLE_EFFECT;
    } else if (IsNamed(gun, "GrellMachinegun") || IsNamed(gun, "MilitiaSniperRifle")) {
        muzzle = HEAVY_MUZZLE_EFFECT;
    } else if (IsNamed(gun, "HelicopterMiniGun") || IsNamed(gun, "HelicopterMiniGun_PROLOG") ||
               IsNamed(gun, "TrainThugMachinegun")) {
        tracer = 0;
        muzzle = MOUNTED_MUZZLE_EFFECT;
    } else if (IsNamed(gun, "WaterGun") || IsNamed(gun, "BHC") || IsNamed(gun, "SBHC")) {
        tracer = 0;
    }
}

void cBullet::StartTracers() {
    // A peer's shot may span farther than a float holds: the trail stays bounded all the same.
    constexpr float MAX_TRAIL_STEPS = 1000.0f;
    const float steps = (mEnd - mStart).Length() / TRACER_STEP;
    // The comparison comes before the cast because converting a float outside the integer range is
    // undefined. A NaN length fails the comparison and takes the bound as well.
    mTrailLength = static_cast<int32_t>(steps < MAX_TRAIL_STEPS ? steps : MAX_TRAIL_STEPS) + TRACER_EXTRA_FRAMES;
    mFrameCount = 0;
    mTrailPoint = mMuzzlePosition = mCurrent;
    mTracerSpeed = mSpeed;
    const cDynamicProp* gun = GetGun();
    int32_t tracer = 0, muzzle = 0;
    ChooseTracerEffects(gun, tracer, muzzle);
    cAIManager* ai = AIOf(mScene);
    if (ai == nullptr) return;
    // The effects turn +z onto the bullet's direction; the turn's angle is kept inside acos's range
    // and a direction straight along z turns about +x.
    const float cosine = std::fmax(-1.0f, std::fmin(1.0f, mDirection.z));
    // The cross product is the axis that turns +z onto the direction: flying along +x gives +y and
    // a quarter turn. Flying along -z leaves no axis, and a half turn about +x does the job.
    COORD3 axis = Cross(COORD3(0.0f, 0.0f, 1.0f), mDirection);
    axis = axis.LengthSquared() > 1e-12f ? axis * (1.0f / axis.Length()) : COORD3(1.0f, 0.0f, 0.0f);
    MATRIX44 axes = MatrixFromAxisAngle(axis, std::acos(cosine));
    cGameActor* shooter = mShooterHandle.Get();
    const void* owner = shooter != nullptr ? static_cast<const void*>(shooter) : static_cast<const void*>(gun);
    auto spawn = [&](int32_t id, int32_t& handle, const COORD3& at) {
        // The slot must be empty, so an effect that is still running is neither replaced nor lost.
        if (id == 0 || handle != -1) return;
        axes.SetTranslation(at);
        handle = ai->SpawnEffectWithAxes(id, owner, -1, 0, -1, axes);
        // A spawn that answers 0 is stored as -1, the value that DrawTrail, EndEffects and
        // Continue take as "no effect".
        if (handle == 0) handle = -1;
    };
    spawn(tracer, mTrailEffect, mTrailPoint);
    spawn(muzzle, mImpactEffect, mMuzzlePosition);
}
