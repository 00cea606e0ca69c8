// The handlers of zombie events: props colliding with, made on, stuck into or taken from zombies,
// health changes and exploded limbs, fading, posing, dead poses, sync checks, the bulk actors' target
// changes, and destruction with the acknowledgements every machine counts. Every machine runs the same
// handler on the same event; an inactive zombie is out of play and every handler ignores it.
#include <cstdint>
#include <cstring>

#include "library/systemlib/common/timer.h"
#include "source/common/ai/broadcasthandlers.h"
#include "source/common/ai/environmentmanager/dynamicprop.h"
#include "source/common/ai/environmentmanager/environmentmanager.h"
#include "source/common/ai/minigamemanager/minigamemanager.h"
#include "source/common/ai/zombieinfo.h"
#include "source/common/assets/gameactors/gameactor.h"
#include "source/common/core/broadcastevents.h"
#include "source/common/core/scene.h"

namespace broadcasthandlers {

namespace {

constexpr int32_t SESSION_MODE_ALL_PLAYERS = 0;
constexpr int32_t SESSION_MODE_TWO_PLAYERS = 1;
constexpr int32_t ACQUIRE_FULL_UPDATE = 1;
constexpr int32_t ACQUIRE_DESTROY_ALL = 3;
constexpr int32_t PLAYER_ANY = 4;

bool InPlay(const cZombieInfo* zombie) { return zombie && zombie->IsActive(); }

void ProjectileIsCollidingWithZombieHandler(cScene* owner, const tBroadcastMessage& envelope, cBroadcastEvent* event) {
    if (!IsFor(envelope, event, cProjectileIsCollidingWithZombieBroadcastEvent::TYPE)) return;
    auto* hit = static_cast<cProjectileIsCollidingWithZombieBroadcastEvent*>(event);
    cAIManager* ai = AI(owner);
    if (!ai || !hit->mProp || !InPlay(hit->mZombie)) return;
    ai->OnNotify155(hit->mProp, hit->mZombie, 0);
}

void DetachPropFromZombieHandler(cScene* owner, const tBroadcastMessage& envelope, cBroadcastEvent* event) {
    if (!IsFor(envelope, event, cDetachPropFromZombieBroadcastEvent::TYPE)) return;
    auto* detach = static_cast<cDetachPropFromZombieBroadcastEvent*>(event);
    cAIManager* ai = AI(owner);
    if (!ai || !detach->mProp || !InPlay(detach->mZombie)) return;
    ai->GetHandlerServices().ReleaseAttachments(detach->mProp);
    ai->OnPropLeftZombie(detach->mProp, detach->mZombie);
}

void SyncZombieDeadPoseHandler(cScene*, const tBroadcastMessage& envelope, cBroadcastEvent* event) {
    if (!IsFor(envelope, event, cSyncZombieDeadPoseBroadcastEvent::TYPE)) return;
    auto* sync = static_cast<cSyncZombieDeadPoseBroadcastEvent*>(event);
    if (!InPlay(sync->mZombie)) return;
    if (sync->mPose < 0 || sync->mPose >= cZombieInfo::NUM_DEAD_POSES) return;
    sync->mZombie->mDeadPose = sync->mPose;
}

// A zombie is gone everywhere once enough machines have acknowledged its destruction: every player
// of the session (mode 0), both of a pair (mode 1), or the first (no session).
void CountDestroyAcknowledgement(cHandlerServices& services, cZombieInfo* zombie, int32_t playerId) {
    if (playerId == PLAYER_ANY) {
        zombie->SetDestroyAcks(cZombieInfo::MAX_DESTROY_ACKS);
        return;
    }
    const int32_t acks = zombie->GetDestroyAcks() + 1;
    zombie->SetDestroyAcks(acks);
    const int32_t mode = services.GetSessionMode();
    const bool complete = mode == SESSION_MODE_ALL_PLAYERS   ? acks == services.GetSessionPlayerCount()
                          : mode == SESSION_MODE_TWO_PLAYERS ? acks == 2
                                                             : true;
    if (complete) zombie->SetDestroyAcks(cZombieInfo::MAX_DESTROY_ACKS);
}

void DestroyZombieHandler(cScene* owner, const tBroadcastMessage& envelope, cBroadcastEvent* event) {
    if (!IsFor(envelope, event, cDestroyZombieBroadcastEvent::TYPE) || !owner) return;
    auto* destroy = static_cast<cDestroyZombieBroadcastEvent*>(event);
    cHandlerServices* services = Services(owner);
    if (!services) return;
    cZombieInfo* zombie = destroy->mZombie;
    const bool fromLocalSide = destroy->mPlayerId == owner->GetLocalUserPlayer() || destroy->mPlayerId == PLAYER_ANY;
    switch (destroy->mAction) {
        case 2:
            if (zombie) services->DestroyZombieNow(zombie);
            break;
        case 3: {
            const int32_t count = services->GetZombieCount();
            for (int32_t index = 0; index < count && index < ZOMBIE_INDEX13_NONE; ++index) {
                if (cZombieInfo* each = ResolveZombieIndex13(owner, index))
                    services->AcquireZombieForUse(each, ACQUIRE_DESTROY_ALL);
            }
            break;
        }
        case 0:
        case 1:
            if (!zombie) break;
            if (!zombie->IsTakenForUpdate() && !fromLocalSide && (destroy->mAction == 1 || !zombie->mUpdating))
                services->AcquireZombieForUse(zombie, ACQUIRE_FULL_UPDATE);
            CountDestroyAcknowledgement(*services, zombie, destroy->mPlayerId);
            break;
        default: break;
    }
}

void ZombieStartFadeOutHandler(cScene* owner, const tBroadcastMessage& envelope, cBroadcastEvent* event) {
    if (!IsFor(envelope, event, cZombieStartFadeOutBroadcastEvent::TYPE)) return;
    cZombieInfo* zombie = static_cast<cZombieStartFadeOutBroadcastEvent*>(event)->mZombie;
    cHandlerServices* services = Services(owner);
    if (!services || !InPlay(zombie)) return;
    if (zombie->mBodyPart)
        zombie->mBodyPart->mFadeTimer = 0.0f;
    else
        services->AcquireZombieForUse(zombie, ACQUIRE_FULL_UPDATE);
}

void GrellPosedZombieHandler(cScene* owner, const tBroadcastMessage& envelope, cBroadcastEvent* event) {
    if (!IsFor(envelope, event, cGrellPosedZombieBroadcastEvent::TYPE)) return;
    auto* posed = static_cast<cGrellPosedZombieBroadcastEvent*>(event);
    cHandlerServices* services = Services(owner);
    if (!services || !InPlay(posed->mZombie)) return;
    // The index is a peer's: only a place the running battle has.
    if (posed->mPosedIndex < 0 || posed->mPosedIndex >= services->GetActiveBattlePoseCount()) return;
    services->PoseZombieInBattle(posed->mZombie, posed->mPosedIndex);
}

constexpr int32_t ATTACKER_KIND_PLAYER = 0;
constexpr int32_t ATTACKER_KIND_NPC = 1;
constexpr int32_t ATTACKER_KIND_NONE = 2;
constexpr int32_t HIT_PART_BODY = 1;
constexpr int32_t WEAPON_ACTION_NONE = 255;

int32_t AttackerKind(const cGameActor* actor) {
    if (!actor) return ATTACKER_KIND_NONE;
    return actor->IsPlayer() ? ATTACKER_KIND_PLAYER : actor->IsNPC() ? ATTACKER_KIND_NPC : ATTACKER_KIND_NONE;
}

// The damage record of a kill no damage event carried: the victim's health and heading now, no hit
// point, hit part 1, magnitude 1, no partner and no weapon action.
void SetKillRecord(cZombieTakingDamageBroadcastEvent& record, const cZombieInfo* victim, const cGameActor* actor,
                   int32_t attackType, int32_t propId, int32_t animation) {
    cZombieTakingDamageBroadcastEvent::tPacked packed;
    packed.mZombieIndex = victim->mIndex;
    packed.mAttackerIndex = actor ? actor->mIndex : 0;
    packed.mAttackerKind = AttackerKind(actor);
    packed.mHitType = attackType;
    packed.mHitValue = HIT_PART_BODY;
    const COORD3 zero(0.0f, 0.0f, 0.0f);
    record.Set(packed, propId, animation, zero, zero, victim->mHealth, victim->mHeading, 1.0f, -1, 0.0f, 0.0f, nullptr,
               WEAPON_ACTION_NONE);
}

// A kill that the health change makes is told as the damage handler tells one: with a damage record
// of the new health, no prop hit and the zombie's own heading.
void ZombieHealthChangeHandler(cScene* owner, const tBroadcastMessage& envelope, cBroadcastEvent* event) {
    if (!IsFor(envelope, event, cZombieHealthChangeBroadcastEvent::TYPE)) return;
    auto* change = static_cast<cZombieHealthChangeBroadcastEvent*>(event);
    cAIManager* ai = AI(owner);
    cZombieInfo* victim = change->mZombie;
    cGameActor* actor = change->mActor;
    if (!ai || !InPlay(victim) || !actor) return;
    const float before = victim->mHealth;
    victim->SetHealth(change->mCurrentHealth);
    if (!(before > 0.0f) || victim->mHealth > 0.0f) return;
    const int32_t animation = victim->mUpdating && victim->mBodyPart ? victim->mBodyPart->mHitAnimation : -1;
    cZombieTakingDamageBroadcastEvent record;
    SetKillRecord(record, victim, actor, change->mAttackType, -1, animation);
    cEnvironmentManager* environment = ai->GetEnvironmentManager();
    cProp* prop = change->mPropID != -1 && environment ? environment->GetPropByInstanceId(change->mPropID) : nullptr;
    ai->OnNotify61(actor, change->mOtherZombie, prop, victim, reinterpret_cast<tAIWord>(&record));
}

constexpr uint32_t ANIM_LIMBS_EXPLODED = 0x1b13e121;
constexpr int32_t ATTACK_TYPE_LIMBS_EXPLODED = 26;

// The zombie's body is destroyed; when the sender marked both bits it also dies here, told as a kill
// with a damage record that no event carries.
void ZombieExplodeLimbsHandler(cScene* owner, const tBroadcastMessage& envelope, cBroadcastEvent* event) {
    if (!IsFor(envelope, event, cZombieExplodeLimbsBroadcastEvent::TYPE)) return;
    auto* explode = static_cast<cZombieExplodeLimbsBroadcastEvent*>(event);
    cAIManager* ai = AI(owner);
    cZombieInfo* zombie = explode->mZombie;
    if (!ai || !InPlay(zombie)) return;
    SeedRand(0, static_cast<uint32_t>(explode->mRandomizerSeed));
    ai->OnNotify63(explode->mActor, zombie, explode->mProp, reinterpret_cast<tAIWord>(explode));
    int32_t animation = static_cast<int32_t>(ANIM_LIMBS_EXPLODED);
    if (tZombieBodyPart* part = zombie->mBodyPart) {
        animation = part->mHitAnimation;
        const bool flameThrower = part->mLatchProp && std::strcmp(part->mLatchProp->GetName(), "FlameThrower") == 0;
        if (part->mLatched && !flameThrower) ai->GetHandlerServices().EndZombieLatch(zombie);
    }
    if (!(explode->mFlags[0] && explode->mFlags[1]) || !(zombie->mHealth > 0.0f)) return;
    cGameActor* actor = explode->mActor;
    zombie->SetHealth(0.0f);
    cZombieTakingDamageBroadcastEvent record;
    SetKillRecord(record, zombie, actor, ATTACK_TYPE_LIMBS_EXPLODED,
                  explode->mProp ? explode->mProp->GetInstanceId() : -1, animation);
    ai->OnNotify61(actor, nullptr, explode->mProp, zombie, reinterpret_cast<tAIWord>(&record));
}

void AttachPropToZombieHandler(cScene* owner, const tBroadcastMessage& envelope, cBroadcastEvent* event) {
    if (!IsFor(envelope, event, cAttachPropToZombieBroadcastEvent::TYPE)) return;
    auto* attach = static_cast<cAttachPropToZombieBroadcastEvent*>(event);
    cAIManager* ai = AI(owner);
    cDynamicProp* prop = attach->mProp;
    if (!ai || !InPlay(attach->mZombie) || !prop) return;
    cHandlerServices& services = ai->GetHandlerServices();
    if (cGameActor* actor = attach->mActor) {
        if (services.GetHeldObject(actor) == prop) ai->NotifyPropReleased(actor, prop, 0);
        if (attach->mWeaponStuckInZombieLocatorInstance != -1) {
            if (cDynamicProp* part = services.GetStuckPart(prop)) prop = part;
        }
        services.NoteWeaponStuckInZombie(actor);
    }
    if (!(services.GetPropHealth(prop) > 0.0f)) return;
    services.AttachPropToZombie(prop, attach->mZombie, attach->mBoneAttachedTo, attach->mTranslation, attach->mQuat,
                                attach->mWeaponStuckInZombieLocatorInstance);
    ai->OnNotify20(attach->mActor, prop, attach->mZombie);
}

// Only the current minigame hears of a prop made on a zombie.
void CreatePropAndAttachToZombieHandler(cScene* owner, const tBroadcastMessage& envelope, cBroadcastEvent* event) {
    if (!IsFor(envelope, event, cCreatePropAndAttachToZombieBroadcastEvent::TYPE) || !owner) return;
    auto* create = static_cast<cCreatePropAndAttachToZombieBroadcastEvent*>(event);
    cAIManager* ai = AI(owner);
    if (!ai) return;
    cHandlerServices& services = ai->GetHandlerServices();
    cDynamicProp* prop = services.CreateItem(owner, create->mRequest);
    cZombieInfo* zombie = create->mAttach.mZombie;
    if (!prop || !InPlay(zombie)) return;
    services.AttachPropToZombieBone(prop, zombie, create->mAttach.mBoneAttachedTo, create->mAttach.mFlag);
    services.RegisterZombieProp(zombie, prop);
    if (cMiniGameManager* minigames = ai->GetMiniGameManager()) minigames->OnNotify20(nullptr, prop, zombie);
}

void ZombieSyncCheckHandler(cScene* owner, const tBroadcastMessage& envelope, cBroadcastEvent* event) {
    if (!IsFor(envelope, event, cZombieSyncCheckBroadcastEvent::TYPE)) return;
    auto* check = static_cast<cZombieSyncCheckBroadcastEvent*>(event);
    cHandlerServices* services = Services(owner);
    if (services && check->mAction <= 2) services->CompareZombieSync(*check);
}

// The record is looked up by the zombie the peer names: a zombie the bulk actors do not have
// changes nothing.
void EnemyTargetChangeHandler(cScene* owner, const tBroadcastMessage& envelope, cBroadcastEvent* event) {
    if (!IsFor(envelope, event, cEnemyTargetChangeBroadcastEvent::TYPE)) return;
    auto* change = static_cast<cEnemyTargetChangeBroadcastEvent*>(event);
    cAIManager* ai = AI(owner);
    if (!ai || !change->mZombie) return;
    ai->GetBulkActorAIManager().OnEnemyTargetChange(change->mZombie, change->mNewTarget);
}

}  // namespace

uint32_t MirrorSlicedAnimation(uint32_t animation, int32_t hitType) {
    struct tPair {
        uint32_t mFrom;
        uint32_t mTo;
    };
    static constexpr tPair GENERAL[] = {
        {0x11ad3f72, 0x6e51d8be}, {0x6e51d8be, 0x11ad3f72}, {0x02e42c27, 0x7743818b}, {0x7743818b, 0x02e42c27},
        {0x1b44e908, 0xbf9d1312}, {0xbf9d1312, 0x1b44e908}, {0x0fc5d121, 0x1b44e908}, {0x9e3f4a79, 0x90e40895},
        {0x90e40895, 0x9e3f4a79}, {0x1922cdc0, 0x199a665e}, {0x199a665e, 0x1922cdc0}, {0xb1015c10, 0xc7c10fa1},
        {0xc7c10fa1, 0x57f2dd4d}, {0x57f2dd4d, 0xc7c10fa1}, {0x13f146b2, 0x9430d67e}, {0x9430d67e, 0x13f146b2},
    };
    static constexpr tPair SLICED_BY_BONE[] = {
        {0x02e42c27, 0x7743818b}, {0x7743818b, 0x02e42c27}, {0x6e51d8be, 0x11ad3f72},
        {0xbf9d1312, 0x11ad3f72}, {0x1b44e908, 0xbf9d1312},
    };
    auto lookUp = [animation](const auto& table) {
        for (const tPair& pair : table)
            if (pair.mFrom == animation) return pair.mTo;
        return animation;
    };
    return hitType == HIT_TYPE_SLICED_BY_BONE ? lookUp(SLICED_BY_BONE) : lookUp(GENERAL);
}

int32_t ExplosionProximity(float radius, float distanceSquared, float bigFactor, float smallFactor) {
    const float big = radius * bigFactor;
    const float small = radius * smallFactor;
    if (distanceSquared < big * big) return 0;
    if (distanceSquared < small * small) return 1;
    return 100;
}

void RegisterZombieHandlers(tHandlerTable table) {
    table[cProjectileIsCollidingWithZombieBroadcastEvent::TYPE] = ProjectileIsCollidingWithZombieHandler;
    table[cDestroyZombieBroadcastEvent::TYPE] = DestroyZombieHandler;
    table[cDetachPropFromZombieBroadcastEvent::TYPE] = DetachPropFromZombieHandler;
    table[cSyncZombieDeadPoseBroadcastEvent::TYPE] = SyncZombieDeadPoseHandler;
    table[cZombieStartFadeOutBroadcastEvent::TYPE] = ZombieStartFadeOutHandler;
    table[cGrellPosedZombieBroadcastEvent::TYPE] = GrellPosedZombieHandler;
    table[cZombieHealthChangeBroadcastEvent::TYPE] = ZombieHealthChangeHandler;
    table[cZombieSyncCheckBroadcastEvent::TYPE] = ZombieSyncCheckHandler;
    table[cZombieExplodeLimbsBroadcastEvent::TYPE] = ZombieExplodeLimbsHandler;
    table[cAttachPropToZombieBroadcastEvent::TYPE] = AttachPropToZombieHandler;
    table[cCreatePropAndAttachToZombieBroadcastEvent::TYPE] = CreatePropAndAttachToZombieHandler;
    table[cEnemyTargetChangeBroadcastEvent::TYPE] = EnemyTargetChangeHandler;
}

}  // namespace broadcasthandlers
