// The handlers of zombie events: damage (with the sliced partner and the queued full updates), kills
// by blade cycles and exploded limbs, zombies hitting actors, explosions, grapples, riding and pinning,
// props made on, stuck into, taken by or taken from zombies, slot machines, holders and queen bees,
// creation with the enemies' arms, fading, posing, dead poses, sync checks, the bulk actors' target
// changes, and destruction with the acknowledgements every machine counts. Also the broadcast
// manager's creation of a zombie and its freeing of held actors around cinematics. Every machine
// runs the same handler on the same event; an inactive zombie is out of play and every handler
// ignores it.
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>

#include "library/systemlib/common/hash.h"
#include "library/systemlib/common/timer.h"
#include "library/systemlib/common/debug.h"
#include "source/common/cinematic/cinematic.h"
#include "source/common/ai/broadcasthandlers.h"
#include "source/common/ai/hitinfo.h"
#include "source/common/ai/bulkactoraimanager/bulkactoraimanager.h"
#include "source/common/ai/environmentmanager/propspawnrequest.h"
#include "source/common/assets/assetmanagers/zombiemanager/zombiemanager.h"
#include "source/common/assets/assetfactoryobjects/item/baseitem.h"
#include "source/common/assets/assetfactoryobjects/item/simpleitems.h"
#include "source/common/core/config.h"
#include "source/common/online/onlinesession.h"
#include "source/common/storage/gamedata.h"
#include "source/common/ai/environmentmanager/dynamicprop.h"
#include "source/common/ai/environmentmanager/environmentmanager.h"
#include "source/common/ai/environmentmanager/zombietank.h"
#include "source/common/ai/environmentmanager/queenbee.h"
#include "source/common/ai/minigamemanager/minigamemanager.h"
#include "source/common/ai/zombiequeries.h"
#include "source/common/ai/zombiedamage.h"
#include "source/common/ai/zombieinfo.h"
#include "source/common/ai/zombieusepair.h"
#include "source/common/assets/gameactors/gameactor.h"
#include "source/common/core/broadcastevents.h"
#include "source/common/core/scene.h"

namespace broadcasthandlers {

namespace {

constexpr int32_t SESSION_MODE_ALL_PLAYERS = 0;
constexpr int32_t SESSION_MODE_TWO_PLAYERS = 1;
constexpr int32_t ACQUIRE_DESTROY_ALL = 3;
// Players are indexed 0 to 3 (MAX_PLAYER_INDEX), so 4 cannot collide with a real sender's index.
constexpr int32_t PLAYER_ANY = 4;

// Null counts as out of play, so a handler can test the event's zombie in one call and dereference
// it afterwards.
bool InPlay(const cZombieInfo* zombie) { return zombie && zombie->IsActive(); }

void ProjectileIsCollidingWithZombieHandler(cScene* owner, const tBroadcastMessage& envelope, cBroadcastEvent* event) {
    // The type test has to come before the cast: the event arrives as its base class, and nothing
    // after this point checks what it really is. The other handlers open the same way.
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
    // Order matters here: the attachments go first, then the AI manager's listeners hear of it
    // while the registry still links prop and zombie, and the link is removed last. The link is
    // the one that RegisterZombieProp makes in CreatePropAndAttachToZombieHandler.
    ai->GetHandlerServices().ReleaseAttachments(detach->mProp);
    ai->OnPropLeftZombie(detach->mProp, detach->mZombie);
    // The release has gone: the link goes too, so a full registry never keeps props long let go.
    ai->GetHandlerServices().UnregisterZombieProp(detach->mZombie, detach->mProp);
}

void SyncZombieDeadPoseHandler(cScene*, const tBroadcastMessage& envelope, cBroadcastEvent* event) {
    if (!IsFor(envelope, event, cSyncZombieDeadPoseBroadcastEvent::TYPE)) return;
    auto* sync = static_cast<cSyncZombieDeadPoseBroadcastEvent*>(event);
    if (!InPlay(sync->mZombie)) return;
    // The pose comes from the event as sent. Anything outside 0 to NUM_DEAD_POSES - 1 is dropped
    // here, before it can be stored as the death animation choice.
    if (sync->mPose < 0 || sync->mPose >= cZombieInfo::NUM_DEAD_POSES) return;
    sync->mZombie->SetDeathAnimChoice(sync->mPose);
}

// A zombie is gone everywhere once enough machines have acknowledged its destruction: every player
// of the session (mode 0), both of a pair (mode 1), or the first (no session).
void CountDestroyAcknowledgement(cHandlerServices& services, cZombieInfo* zombie, int32_t playerId) {
    // An event from PLAYER_ANY needs no counting: it completes the destruction at once by storing
    // the maximum.
    if (playerId == PLAYER_ANY) {
        zombie->SetDestroyAcks(cZombieInfo::MAX_DESTROY_ACKS);
        return;
    }
    // The new count is stored before the test, so an incomplete count waits on the zombie for the
    // next event. With three players in mode 0, the first two events leave 1 and 2, and the third
    // makes acks equal to 3 and replaces it with MAX_DESTROY_ACKS. In mode 1 the second event does
    // this, in any other mode the first.
    const int32_t acks = zombie->GetDestroyAcks() + 1;
    zombie->SetDestroyAcks(acks);
    const int32_t mode = services.GetSessionMode();
    const bool complete = mode == SESSION_MODE_ALL_PLAYERS   ? acks == services.GetSessionPlayerCount()
                          : mode == SESSION_MODE_TWO_PLAYERS ? acks == 2
                                                             : true;
    if (complete) zombie->SetDestroyAcks(cZombieInfo::MAX_DESTROY_ACKS);
}

// Unlike its neighbours, this handler tests the zombie for null but does not ask InPlay, so
// acknowledgements are still counted for a zombie that is already inactive. Action 2 destroys at
// once without counting, action 3 acquires the whole set of records for destruction, and actions 0
// and 1 count one acknowledgement.
void DestroyZombieHandler(cScene* owner, const tBroadcastMessage& envelope, cBroadcastEvent* event) {
    if (!IsFor(envelope, event, cDestroyZombieBroadcastEvent::TYPE) || !owner) return;
    auto* destroy = static_cast<cDestroyZombieBroadcastEvent*>(event);
    cHandlerServices* services = Services(owner);
    if (!services) return;
    cZombieInfo* zombie = destroy->mZombie;
    // PLAYER_ANY is treated like this machine's own user: in both cases the acquire step for
    // actions 0 and 1 is skipped.
    const bool fromLocalSide = destroy->mPlayerId == owner->GetLocalUserPlayer() || destroy->mPlayerId == PLAYER_ANY;
    switch (destroy->mAction) {
        case 2:
            if (zombie) services->DestroyZombieNow(zombie);
            break;
        case 3: {
            const int32_t count = services->GetZombieCount();
            // The loop stops at the zombie count or at the "none" index, whichever comes first,
            // because an index from ZOMBIE_INDEX13_NONE upwards does not name a record. Indices
            // that resolve to null are passed over.
            for (int32_t index = 0; index < count && index < ZOMBIE_INDEX13_NONE; ++index) {
                if (cZombieInfo* each = ResolveZombieIndex13(owner, index))
                    services->AcquireZombieForUse(each, ACQUIRE_DESTROY_ALL);
            }
            break;
        }
        case 0:
        case 1:
            if (!zombie) break;
            // A destroy from another user first acquires the zombie here for a full update, unless
            // it is already queued for release. Action 1 does so in any case, action 0 just for a
            // zombie that is not updating. The acknowledgement below is counted whether or not
            // this happened.
            if (!zombie->IsQueuedForRelease() && !fromLocalSide && (destroy->mAction == 1 || !zombie->GetUpdating()))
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
    // The fade timer lives in the body part. A zombie without one has no timer to reset, so it is
    // acquired for a full update instead.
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
    // Only the host poses the battle's zombies: another user's pose is dropped.
    if (!IsSentByHost(owner, *posed)) {
        dbLog("GrellPosedZombie: a pose from user %d, who is not the host; dropped\n", posed->GetHeaderUser());
        return;
    }
    // The index is a peer's: only a place the running battle has.
    if (posed->mPosedIndex < 0 || posed->mPosedIndex >= services->GetActiveBattlePoseCount()) return;
    // The index is between 0 and the pose count minus 1 here. When the count is 0, even index 0
    // fails the test above, so nothing is posed.
    services->PoseZombieInBattle(posed->mZombie, posed->mPosedIndex);
}

constexpr int32_t ATTACKER_KIND_PLAYER = 0;
constexpr int32_t ATTACKER_KIND_NPC = 1;
// Value 2 has two readings. AttackerKind writes it for "no actor", while ZombieTakingDamageHandler
// reads it as ATTACKER_KIND_HOLDER and then looks for the prop's holder, but just for attack type
// 25 with a prop. With other attack types a 2 leaves the attacker null.
constexpr int32_t ATTACKER_KIND_NONE = 2;
constexpr int32_t HIT_PART_BODY = 1;
constexpr int32_t WEAPON_ACTION_NONE = 255;

// An actor that is neither player nor NPC is told like a null one, as kind 2. The player test
// comes first, so an actor answering yes to both would count as a player.
int32_t AttackerKind(const cGameActor* actor) {
    if (!actor) return ATTACKER_KIND_NONE;
    return actor->IsPlayer() ? ATTACKER_KIND_PLAYER : actor->IsNPC() ? ATTACKER_KIND_NPC : ATTACKER_KIND_NONE;
}

// The damage record of a kill no damage event carried: the victim's health and heading now, no hit
// point, hit part 1, magnitude 1, no partner and no weapon action.
void SetKillRecord(cZombieTakingDamageBroadcastEvent& record, const cZombieInfo* victim, const cGameActor* actor,
                   int32_t attackType, int32_t propId, int32_t animation) {
    cZombieTakingDamageBroadcastEvent::tPacked packed;
    packed.mZombieIndex = victim->mZombieIndex;
    // Index 0 without an actor does not mean player 0: the kind on the next line is then
    // ATTACKER_KIND_NONE, and the index has to be read together with it.
    packed.mAttackerIndex = actor ? actor->mIndex : 0;
    packed.mAttackerKind = AttackerKind(actor);
    packed.mHitType = attackType;
    packed.mHitValue = HIT_PART_BODY;
    const COORD3 zero(0.0f, 0.0f, 0.0f);
    // Health and heading are copied from the victim at this moment, so callers must write the new
    // health before they build the record. The prop id may be -1, for no prop.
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
    // A peer's values: a health that is no number changes nothing, and a type outside the hit types
    // is the event's "no hit type".
    if (!std::isfinite(change->mCurrentHealth)) return;
    // The corrected type is written back into the event, because SetKillRecord below takes the
    // attack type from there.
    if (change->mAttackType < 0 || change->mAttackType > tHitInfo::MAX_HIT_TYPE)
        change->mAttackType = EVENT_ATTACK_TYPE_NONE;
    // The old health is kept so that a kill is told just on the step from above zero to zero or
    // less. From 30 to 0 tells one; from 30 to 10, or from 0 to 0 when an event is repeated,
    // returns early, so the same death is not tallied twice. The value is handed on as sent, up or
    // down, without the clamp that the damage handler applies.
    const float before = victim->mHealth;
    victim->SetHealth(change->mCurrentHealth);
    if (!(before > 0.0f) || victim->mHealth > 0.0f) return;
    // Only an updating zombie with a body has a hit animation to report; otherwise the record
    // carries -1.
    const int32_t animation = victim->GetUpdating() && victim->mBodyPart ? victim->mBodyPart->mHitAnimation : -1;
    cZombieTakingDamageBroadcastEvent record;
    SetKillRecord(record, victim, actor, change->mAttackType, -1, animation);
    cEnvironmentManager* environment = ai->GetEnvironmentManager();
    cProp* prop = change->mPropID != -1 && environment ? environment->GetPropByInstanceId(change->mPropID) : nullptr;
    // The record is a local of this handler and travels as a bare address inside a tAIWord. It is
    // valid during this call alone, so a listener that needs its values later has to copy them.
    ai->OnNotify61(actor, change->mOtherZombie, prop, victim, reinterpret_cast<tAIWord>(&record));
    TallyZombieKill(owner, victim);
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
    // Seeding generator 0 with the event's number makes the random draws that follow come out the
    // same on machines that received the same event. It has to happen before OnNotify63 and the
    // limb removal, since a draw made earlier would not follow the shared seed.
    SeedRand(0, static_cast<uint32_t>(explode->mRandomizerSeed));
    ai->OnNotify63(explode->mActor, zombie, explode->mProp, reinterpret_cast<tAIWord>(explode));
    int32_t animation = static_cast<int32_t>(ANIM_LIMBS_EXPLODED);
    // Without a body part the record falls back to the fixed limbs-exploded animation. With one,
    // the animation it was playing is told, and a latch is ended unless the latched prop is the
    // flame thrower.
    if (tZombieBodyPart* part = zombie->mBodyPart) {
        animation = part->mHitAnimation;
        const bool flameThrower = part->mLatchProp && std::strcmp(part->mLatchProp->GetName(), "FlameThrower") == 0;
        if (part->mLatched && !flameThrower) ai->GetHandlerServices().EndZombieLatch(zombie);
    }
    // The exploded limbs are gone: bit r names row r of the limb table, bits above it name nothing.
    for (int32_t row = 0; row < NUM_ZOMBIE_LIMB_PARTS; ++row) {
        // A limb goes when its bit is set in the event and clear in mRemovedLimbs, so a repeated
        // event does not remove it twice. With mLimbsToExplode 0b101 and mRemovedLimbs 0b001, row
        // 0 is skipped and row 2 is removed.
        if ((explode->mLimbsToExplode & (1 << row)) != 0 && (zombie->mRemovedLimbs & (1u << row)) == 0)
            zombie->RemoveLimbWithEffect(row);
    }
    // Limbs are removed in any case; the death needs both flags and a zombie that is still alive.
    // A zombie already at zero health is therefore not told or tallied as a second kill.
    if (!(explode->mFlags[0] && explode->mFlags[1]) || !(zombie->mHealth > 0.0f)) return;
    cGameActor* actor = explode->mActor;
    // The health falls before SetKillRecord runs, because the record copies the victim's current
    // health.
    zombie->SetHealth(0.0f);
    cZombieTakingDamageBroadcastEvent record;
    SetKillRecord(record, zombie, actor, ATTACK_TYPE_LIMBS_EXPLODED,
                  explode->mProp ? explode->mProp->GetInstanceId() : -1, animation);
    ai->OnNotify61(actor, nullptr, explode->mProp, zombie, reinterpret_cast<tAIWord>(&record));
    TallyZombieKill(owner, zombie);
}

void AttachPropToZombieHandler(cScene* owner, const tBroadcastMessage& envelope, cBroadcastEvent* event) {
    if (!IsFor(envelope, event, cAttachPropToZombieBroadcastEvent::TYPE)) return;
    auto* attach = static_cast<cAttachPropToZombieBroadcastEvent*>(event);
    cAIManager* ai = AI(owner);
    cDynamicProp* prop = attach->mProp;
    if (!ai || !InPlay(attach->mZombie) || !prop) return;
    cHandlerServices& services = ai->GetHandlerServices();
    if (cGameActor* actor = attach->mActor) {
        // The release is announced for the prop the actor actually holds. This must come before
        // the swap below, after which prop may point to the stuck part instead.
        if (services.GetHeldObject(actor) == prop) ai->NotifyPropReleased(actor, prop, 0);
        // A locator instance other than -1 means that a part of the weapon sticks in the zombie.
        // If the prop has such a part, the part is attached in its place; if not, the whole prop
        // is.
        if (attach->mWeaponStuckInZombieLocatorInstance != -1) {
            if (cDynamicProp* part = services.GetStuckPart(prop)) prop = part;
        }
        services.NoteWeaponStuckInZombie(actor);
    }
    // This tests the health of whatever is about to be attached, the part if it was swapped in. A
    // prop at zero health is not attached, but the actor has let go of it by then and the stuck
    // weapon is already noted.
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
    // The item is made before the zombie is tested. If the zombie turns out to be out of play, the
    // item still exists but is neither attached nor registered.
    cDynamicProp* prop = services.CreateItem(owner, create->mRequest);
    cZombieInfo* zombie = create->mAttach.mZombie;
    if (!prop || !InPlay(zombie)) return;
    services.AttachPropToZombieBone(prop, zombie, create->mAttach.mBoneAttachedTo, create->mAttach.mFlag);
    // The registration is what DetachPropFromZombieHandler later undoes with UnregisterZombieProp.
    services.RegisterZombieProp(zombie, prop);
    if (cMiniGameManager* minigames = ai->GetMiniGameManager()) minigames->OnNotify20(nullptr, prop, zombie);
}

void ZombieSyncCheckHandler(cScene* owner, const tBroadcastMessage& envelope, cBroadcastEvent* event) {
    if (!IsFor(envelope, event, cZombieSyncCheckBroadcastEvent::TYPE)) return;
    auto* check = static_cast<cZombieSyncCheckBroadcastEvent*>(event);
    cHandlerServices* services = Services(owner);
    // Actions above 2 are ignored. The whole event is handed over, with no InPlay test on its
    // zombie beforehand.
    if (services && check->mAction <= 2) services->CompareZombieSync(*check);
}

// The record is looked up by the zombie the peer names: a zombie the bulk actors do not have
// changes nothing.
void EnemyTargetChangeHandler(cScene* owner, const tBroadcastMessage& envelope, cBroadcastEvent* event) {
    if (!IsFor(envelope, event, cEnemyTargetChangeBroadcastEvent::TYPE)) return;
    auto* change = static_cast<cEnemyTargetChangeBroadcastEvent*>(event);
    cAIManager* ai = AI(owner);
    // Just the zombie is tested for null. A null new target is passed on as it is.
    if (!ai || !change->mZombie) return;
    ai->GetBulkActorAIManager().OnEnemyTargetChange(change->mZombie, change->mNewTarget);
}


// ---- Damage ----

constexpr int32_t ATTACKER_KIND_HOLDER = 2;
constexpr int32_t ATTACKER_KIND_ZOMBIE = 3;
constexpr int32_t MAX_PLAYER_INDEX = 3;
constexpr int32_t ATTACK_TYPE_BLADE_VEHICLE = 7;
constexpr int32_t ATTACK_TYPE_EXPLODE = 15;
constexpr int32_t ATTACK_TYPE_HELD = 27;
constexpr int32_t ATTACK_TYPE_HOLDER = 25;
constexpr int32_t ATTACK_TYPE_GRAB_COUNTER = 29;
constexpr int32_t ATTACK_TYPE_NO_WEAPON_EFFECT = 30;
constexpr int32_t HIT_TYPE_FLAGGED = 10;
constexpr int32_t HIT_TYPE_LAUNCH = 38;
constexpr int32_t HIT_TYPE_HELI_BLADE = 44;
// MakeSlicedPartner makes no partner for an index whose pool is this one.
constexpr int32_t SHARED_POOL = 4;
constexpr int32_t RAGDOLL_STATE_SETTLED = 3;
constexpr int32_t ARBITRATION_ELSEWHERE = 1;
constexpr int32_t ARBITRATION_SHORT_CIRCUIT = 2;
constexpr int32_t MINIGAME_LAUNCH = 2;
constexpr int32_t MINIGAME_HIGH_LEVEL_EFFECT = 6;
constexpr int32_t ATTACK_TYPE_HIGH_LEVEL_EFFECT = 4;
constexpr int32_t HIGH_LEVEL_EFFECT_ID = 281;
constexpr int32_t HIGH_LEVEL_EFFECT_KIND = 10;
constexpr int32_t BONE_SLICE = 2;
constexpr int32_t BONE_HELI_SLICE = 14;
constexpr int32_t PROP_NODE_SLICE = 30;
constexpr int32_t TIMED_EFFECT_BLADE = 5;
constexpr int32_t SYNC_BONE_HELD = 34;
constexpr int32_t RABBIT_BIKE_PRESTIGE = 10;

cDynamicProp* DynamicPropById(cEnvironmentManager* environment, int32_t id) {
    return environment ? environment->GetDynamicPropByInstanceId(id) : nullptr;
}

// Without a prop or a transform the answer is the world origin, not an error. Distances and
// directions computed from it are then measured from the origin.
COORD3 PositionOf(const cProp* prop) {
    return prop && prop->mTransform ? prop->mTransform->mPosition : COORD3(0.0f, 0.0f, 0.0f);
}

// Both ends count: 22 and 26 are in, 21 and 27 are out. In the damage handler these bodies get no
// sliced partner, are not cut and keep their reaction countdown.
bool IsMercOrLooterBody(int32_t bodyType) { return bodyType >= 22 && bodyType <= 26; }

// A zombie index a peer names: only one of the zombie manager's records.
cZombieInfo* PeerZombie(cScene* owner, cHandlerServices& services, int32_t index) {
    // The range is tested before the record is resolved, so a negative index, one past the
    // manager's count or the "none" marker gives null. The record may still be out of play;
    // callers that care ask InPlay themselves.
    if (index < 0 || index >= services.GetZombieCount() || index >= ZOMBIE_INDEX13_NONE) return nullptr;
    return ResolveZombieIndex13(owner, index);
}

// Treats p as a point: the rotation is in columns 0 to 2 and the translation in column 3 is added.
// With an identity rotation and a translation of (5, 0, 0), the point (1, 0, 0) becomes (6, 0, 0).
COORD3 Transform(const MATRIX44& m, const COORD3& p) {
    return COORD3(m.At(0, 0) * p.x + m.At(0, 1) * p.y + m.At(0, 2) * p.z + m.At(0, 3),
                  m.At(1, 0) * p.x + m.At(1, 1) * p.y + m.At(1, 2) * p.z + m.At(1, 3),
                  m.At(2, 0) * p.x + m.At(2, 1) * p.y + m.At(2, 2) * p.z + m.At(2, 3));
}
// Gives the matrix's axis c as a direction in the world. The fourth row is left out, and so is the
// translation, unless c is 3.
COORD3 Column(const MATRIX44& m, int32_t c) { return COORD3(m.At(0, c), m.At(1, c), m.At(2, c)); }
// Turns in the sense the headings here use, where a heading is atan2(x, z). The forward vector (0,
// 0, 1) turned by a gives (sin a, 0, cos a), so a quarter turn of PI / 2 gives (1, 0, 0). The y
// component is untouched.
COORD3 RotateAboutUp(const COORD3& v, float angle) {
    const float c = std::cos(angle);
    const float s = std::sin(angle);
    return COORD3(v.x * c + v.z * s, v.y, -v.x * s + v.z * c);
}
// The root is left out, so callers must compare the result with a squared range or with another
// squared distance.
float SquaredDistance(const COORD3& a, const COORD3& b) {
    const float x = a.x - b.x, y = a.y - b.y, z = a.z - b.z;
    return x * x + y * y + z * z;
}

// Peers send the low byte of the attacker's weapon action: a valid action or none.
int32_t WeaponActionOf(int32_t sent) { return WeaponActionOrNone(static_cast<int8_t>(static_cast<uint8_t>(sent & 0xFF))); }

// These four are the two mirrored pairs that MirrorSlicedAnimation swaps with each other. For a
// cut along a bone they take the plane's normal from the bone's column 2 instead of column 0.
bool IsBoneSliceAnimation(uint32_t animation) {
    return animation == 0x02e42c27 || animation == 0x7743818b || animation == 0x11ad3f72 || animation == 0x6e51d8be;
}

// The sliced partner: a zombie of the partner index's pool made where the victim stands, as it looks.
cZombieInfo* MakeSlicedPartner(cScene* owner, cHandlerServices& services, const cZombieInfo* victim, int32_t index) {
    // The index decides here whether a partner may be made at all: a negative pool and the shared
    // pool 4 give none. The index itself is not written into the creation request.
    const int32_t pool = services.GetPoolOfZombie(index);
    if (pool < 0 || pool == SHARED_POOL) return nullptr;
    cBroadcastManager* broadcasts = Broadcasts(owner);
    if (!broadcasts) return nullptr;
    cCreateZombieBroadcastEvent create;
    // The creation request carries the body and its limbs; the partner takes the victim's look from
    // the zombie it is made from.
    create.SetAt(victim->GetPosition(), victim->mHeading, victim->mBodyType, 0, victim->mLimbMask, 0, 0);
    // The damage event is handled on every machine, and each one makes its own partner in its own
    // handler. Sending the creation over the network as well would add partners from the other
    // machines.
    create.mRoutingMode = BROADCAST_LOCAL_ONLY;
    return broadcasts->CreateZombie(create, __FILE__, __LINE__);
}

// A hit is worked through in a fixed order: attacker, victim, partner, arbitration, health, holds,
// effects, launch, cut, kill, animation, notifications, state. aliveBefore is taken before the
// health is written, and killedNow is asked after the launch, which can itself set the health to
// zero. Both ways of dying are thus told and tallied once. Moving a step across either point
// changes who counts as killed.
void ZombieTakingDamageHandler(cScene* owner, const tBroadcastMessage& envelope, cBroadcastEvent* event) {
    if (!IsFor(envelope, event, cZombieTakingDamageBroadcastEvent::TYPE) || !owner) return;
    auto* damage = static_cast<cZombieTakingDamageBroadcastEvent*>(event);
    cAIManager* ai = AI(owner);
    if (!ai) return;
    cHandlerServices& services = ai->GetHandlerServices();
    const cZombieTakingDamageBroadcastEvent::tPacked packed = damage->Unpack();
    // The local names do not match the packed ones: hitType holds the reaction kind, attackType
    // the packed hit type and hitPart the packed hit value. ZombieKilledByBladcycleHandler packs
    // mReactionKind 41, mHitType 7 and mHitValue 3, which arrive here as hitType 41, attackType 7
    // and hitPart 3.
    const int32_t hitType = packed.mReactionKind;
    const int32_t attackType = packed.mHitType;
    const int32_t hitPart = packed.mHitValue;
    // The raw word is kept for the flag bits, BIT_SLICED and BIT_FREEZE, which are tested on it
    // further down.
    const uint64_t word = damage->mPackedDataU64;

    // The prop and the attacker.
    cEnvironmentManager* environment = ai->GetEnvironmentManager();
    cDynamicProp* prop = DynamicPropById(environment, damage->mPropID);
    cGameActor* attacker = nullptr;
    cZombieInfo* attackerZombie = nullptr;
    switch (packed.mAttackerKind) {
        case ATTACKER_KIND_PLAYER:
            // The index comes from the event, so it is checked against the player slots 0 to 3,
            // and below against the NPC slots, before it is used. An index outside them leaves the
            // attacker null and the hit goes on without one.
            if (packed.mAttackerIndex >= 0 && packed.mAttackerIndex <= MAX_PLAYER_INDEX)
                attacker = owner->GetPlayer(packed.mAttackerIndex);
            break;
        case ATTACKER_KIND_NPC:
            if (packed.mAttackerIndex >= 0 && packed.mAttackerIndex < MAX_EVENT_NPCS)
                attacker = owner->GetNPC(packed.mAttackerIndex);
            break;
        case ATTACKER_KIND_HOLDER:
            if (attackType == ATTACK_TYPE_HOLDER && prop) attacker = services.GetPropHolder(prop);
            break;
        case ATTACKER_KIND_ZOMBIE: attackerZombie = PeerZombie(owner, services, packed.mAttackerIndex); break;
        default: break;
    }
    if (attacker && services.IsRemote(attacker))
        services.SetCurrentWeaponAction(attacker, WeaponActionOf(damage->mWeaponActionDefIndex));

    // The victim; from here every way out hands the queued zombies over.
    cZombieInfo* victim = PeerZombie(owner, services, packed.mZombieIndex);
    // Nothing has been changed on the victim up to this point, so leaving here needs no clean-up.
    if (!InPlay(victim)) return;
    // A zombie another machine hit while it slept here wakes to what its owner last sent.
    if (!victim->GetUpdating() && !services.IsMinigameRunning(MINIGAME_LAUNCH))
        victim->ActivateFromNetwork(owner);
    // The pair lives to the end of the handler, which is how the returns below are covered without
    // a call at each of them. Zombies are added when a partner is made and removed again when the
    // cut takes them over.
    tZombieUsePair queued(services);
    // Read after the wake-up above, so it is the body the zombie has once awake. It can still be
    // null, and the steps below test it before use.
    tZombieBodyPart* part = victim->mBodyPart;
    if (victim->GetUpdating() && part && victim->mSlotMachine) services.ReleaseZombieFromSlotMachine(victim);

    // The sliced partner.
    const bool suppressed = victim->mBodyType >= 32 || IsMercOrLooterBody(victim->mBodyType) ||
                            (part && part->mReactionState != 4);
    const bool sliced = (word & cZombieTakingDamageBroadcastEvent::BIT_SLICED) != 0;
    cZombieInfo* partner = nullptr;
    // A partner needs the slice bit, an index within the zombie count and a victim that is not
    // suppressed. Suppressed are body types from 32 up, types 22 to 26, and a body whose reaction
    // state is something other than 4. A victim without a body part passes the last of these
    // tests.
    if (sliced && damage->mArbitrarySlicedZombieIndex >= 0 && !suppressed &&
        damage->mArbitrarySlicedZombieIndex < services.GetZombieCount()) {
        partner = MakeSlicedPartner(owner, services, victim, damage->mArbitrarySlicedZombieIndex);
        if (partner) {
            // Both halves are queued at once, although the cut comes much later. A settled ragdoll
            // or the arbitration can end the handler before that, and the two zombies are then
            // still handed over for use.
            queued.Add(partner);
            queued.Add(victim);
        }
    }

    // A settled ragdoll, and who decides the hit.
    if (victim->GetUpdating() && services.GetRagdollState(victim) == RAGDOLL_STATE_SETTLED) return;
    // ARBITRATION_ELSEWHERE leaves without touching the victim's health. ARBITRATION_SHORT_CIRCUIT
    // also skips the rest, but may blow the limbs off first. With any other answer the hit is
    // worked out in full here.
    const int32_t arbitration = services.ArbitrateZombieDamage(victim, attacker);
    if (arbitration == ARBITRATION_ELSEWHERE) return;
    if (arbitration == ARBITRATION_SHORT_CIRCUIT) {
        // Limbs explode when the sent health is zero or less, and for attack type 15 even when the
        // zombie would survive the hit.
        if (!(damage->mCurrentZombieHealth > 0.0f) || attackType == ATTACK_TYPE_EXPLODE) {
            cZombieExplodeLimbsBroadcastEvent explode;
            explode.Set(owner, 8, 1.0f, COORD3(0.0f, 0.0f, 0.0f), 7, victim, nullptr, nullptr);
            // The seed is drawn here and travels in the event; ZombieExplodeLimbsHandler then
            // reseeds generator 0 with it before it does anything random.
            explode.mRandomizerSeed = static_cast<int32_t>(Rand(0));
            explode.mFlags[0] = true;
            Send(owner, explode, BROADCAST_LOCAL_ONLY, __FILE__, __LINE__);
        }
        return;
    }

    // Health never rises.
    const float health0 = victim->mHealth;
    // Remembered before SetHealth, because the kill test and the minigame need to know whether
    // this hit found the zombie alive.
    const bool aliveBefore = health0 > 0.0f;
    // The loss is taken from the health as sent, before the clamp. From 50 to a sent -20 it is 70,
    // while the stored health becomes 0. A sent 60 gives a loss of -10 and the health stays at 50.
    const float lost = health0 - damage->mCurrentZombieHealth;
    float health = damage->mCurrentZombieHealth;
    if (health > health0) health = health0;
    if (health < 0.0f) health = 0.0f;
    victim->SetHealth(health);

    // Holds end, the body remembers the hit.
    if (victim->GetUpdating() && part) {
        if (cGameActor* grappler = part->mGrapplingActor) {
            // The grapple is released while the body still names the grappler, and the pointer is
            // cleared straight after, so a later hit does not release the same actor again.
            services.ReleaseActorGrapple(grappler, victim);
            part->mGrapplingActor = nullptr;
        }
        cGameActor* grabbed = part->mGrabbedActor;
        // One case keeps the hold: the grabbed actor itself striking back with attack type 29. Any
        // other attack, or another attacker, makes the zombie let go.
        if (grabbed && !(grabbed == attacker && attackType == ATTACK_TYPE_GRAB_COUNTER)) {
            FreeActorFromZombie(owner, grabbed, victim);
            LetZombieGoAt(owner, grabbed, victim, victim->GetPosition());
            // An actor that already has a hit pending keeps it; otherwise it gets a reaction of
            // type 0. The direction is the heading from the actor to the zombie: with the zombie
            // straight along +x of the actor it is atan2(1, 0), a quarter turn.
            if (!services.HasPendingHit(grabbed)) {
                const COORD3 at = services.GetActorPosition(grabbed);
                services.RequestReaction(
                    grabbed, 0, std::atan2(victim->GetPosition().x - at.x, victim->GetPosition().z - at.z), lost);
            }
        }
        if (!IsMercOrLooterBody(victim->mBodyType)) part->mReactionCountdown = 0.0f;
        // AttachZombieToMoveableHandler reads this later to find the pushable that the zombie may
        // still be hanging on. A hit without a prop overwrites it with null.
        part->mLastHitProp = prop;
        if (attacker) {
            // The kind says how mLastAttacker is to be read, as an actor or as a zombie, so the
            // two must be written together. A hit with no known attacker leaves the previous pair
            // standing.
            part->mLastAttackerKind = tZombieBodyPart::ATTACKER_ACTOR;
            part->mLastAttacker = attacker;
        } else if (attackerZombie) {
            part->mLastAttackerKind = tZombieBodyPart::ATTACKER_ZOMBIE;
            part->mLastAttacker = attackerZombie;
        }
    }

    // Held, thrown and grabbed attacks.
    if (attackType == 18 || attackType == 19 || attackType == 20 || attackType == ATTACK_TYPE_HELD) {
        cZombieActorInteractBroadcastEvent interact;
        interact.SetKind1(victim, attacker, SYNC_BONE_HELD);
        // Attack type 27 forces state 25 and ends the handler just below. The health is already
        // written by then, but effects, launch, cut, kill, notifications and the damage state are
        // not reached. Types 18, 19 and 20 send the same interaction and carry on.
        if (attackType == ATTACK_TYPE_HELD) {
            interact.mForceZombieState = 25;
            interact.mFlag = true;
        }
        Send(owner, interact, BROADCAST_LOCAL_ONLY, __FILE__, __LINE__);
        if (victim->GetUpdating() && part) part->mStateBlendTime = 0.0f;
        if (attackType == ATTACK_TYPE_HELD) return;
    }

    // Where the hit landed, and its effects.
    MATRIX44 frame;
    // The contact point is relative to a frame that depends on the zombie: bone 2 while it
    // updates, the render matrix while it does not. When neither is available, hasFrame stays
    // false, a default matrix is used and the high level effect further down is withheld.
    bool hasFrame = victim->GetUpdating() ? services.GetZombieBoneMatrix(victim, BONE_SLICE, &frame)
                                          : services.GetZombieRenderMatrix(victim, &frame);
    if (!hasFrame) frame = MATRIX44();
    const COORD3 worldPoint = Transform(frame, damage->mContactPoint);
    if (victim->GetUpdating()) {
        if (!prop && attackType == ATTACK_TYPE_BLADE_VEHICLE && attacker) {
            if (cDynamicProp* vehicle = services.GetRiddenBladeVehicle(attacker)) {
                const bool chainsaw = services.GetItemNameHash(vehicle) == HashName("ChainsawBike");
                // The bike has two blades and the effect belongs on the one nearer to the hit. The
                // chainsaw bike has them at nodes 3 and 4, the other vehicles at 0 and 1. Squared
                // distances are enough for the comparison, and a tie goes to the second node.
                const int32_t first = chainsaw ? 3 : 0;
                const int32_t second = chainsaw ? 4 : 1;
                const float d0 = SquaredDistance(services.GetVehicleNodePosition(vehicle, first), worldPoint);
                const float d1 = SquaredDistance(services.GetVehicleNodePosition(vehicle, second), worldPoint);
                services.SpawnTimedOnProp(TIMED_EFFECT_BLADE, attacker->mIndex, vehicle, d0 < d1 ? first : second);
            }
        }
        cHandlerServices::tZombieHitEffects effects;
        effects.mActor = attacker;
        effects.mAttackerZombie = attackerZombie;
        effects.mProp = prop;
        effects.mAttackType = attackType;
        effects.mVictim = victim;
        effects.mWorldPoint = worldPoint;
        effects.mHitPart = hitPart;
        effects.mSliceDirection = damage->mSliceTravelDir;
        // This points into the event, so it is good for the call below and not for keeping.
        effects.mSnapshot = &damage->mSnapshot;
        services.PlayZombieHitEffects(effects);
    }

    // Flags and launches.
    if (hitType == HIT_TYPE_FLAGGED) victim->mHitType10 = true;
    if (hitType == HIT_TYPE_LAUNCH) {
        const bool launchMinigame = services.IsMinigameRunning(MINIGAME_LAUNCH);
        // Only the machine that updates the zombie ragdolls it.
        if (victim->GetUpdating() && services.StartRagdoll(victim)) {
            // No item carries launch info: the launch rises by 10 and the hit's magnitude scales it.
            const COORD3 offset(0.0f, 10.0f, 0.0f);
            const float scale = damage->mHitMagnitude;
            cHandlerServices::tZombieLaunch launch;
            launch.mHitPoint = worldPoint;
            // The launch keeps its default hit part for a body hit; just the other parts are
            // named.
            if (hitPart != HIT_PART_BODY) launch.mHitPart = hitPart;
            COORD3 vector = offset + damage->mSliceTravelDir * scale;
            if (launchMinigame) {
                // In the launch minigame the direction is bent upwards but the strength is kept: y
                // gains 100, then the vector is scaled back to its old length. A launch of (10,
                // 10, 0), length 14.14, is raised to (10, 110, 0) and ends as about (1.28, 14.08,
                // 0). If the raised vector has no length, the first one stays.
                const float length = vector.Length();
                COORD3 raised(vector.x, vector.y + 100.0f, vector.z);
                if (raised.Normalize() > 0.0f) vector = raised * length;
            }
            // A peer's direction or magnitude that is not a number must not reach the physics.
            if (!std::isfinite(vector.x) || !std::isfinite(vector.y) || !std::isfinite(vector.z)) {
                dbLog("ZombieTakingDamage: a launch that is not finite is dropped\n");
                vector = COORD3(0.0f, 0.0f, 0.0f);
            }
            launch.mVector = vector;
            launch.mWithoutItemInfo = true;
            launch.mLauncher = prop;
            services.LaunchRagdoll(victim, launch);
            // A launch kills outright, whatever health the event left. The kill step below sees
            // this zero and tells the death if the zombie was alive before the hit.
            victim->SetHealth(0.0f);
        }
    }

    // The cut.
    if (sliced && services.HasFreeEventSlots(1) && !suppressed) {
        // The cut takes the two zombies over from here, so the pair must no longer hand them on at
        // the end. Remove is also called when no partner was made and the pointer is null.
        queued.Remove(partner);
        queued.Remove(victim);
        COORD3 planePoint = worldPoint;
        // The fallback is a level cut: the plane's normal points straight down. The steps below
        // replace it when the prop has a blade node or the slice follows a bone.
        COORD3 normal(0.0f, -1.0f, 0.0f);
        // The prop's blade node turns the plane: its x axis in the world is the normal.
        if (prop && prop->FindModelNode(PROP_NODE_SLICE, cProp::ANY_NAME) != nullptr) {
            const MATRIX44 blade = prop->GetNodeMatrix(PROP_NODE_SLICE, cProp::ANY_NAME, nullptr, false);
            normal = COORD3(blade.At(0, 0), blade.At(1, 0), blade.At(2, 0));
        }
        // A zombie that is not updating may be drawn at another heading than mHeading, so the
        // normal is turned back by the difference. Drawn at 1.0 with mHeading 0.25, it turns by
        // -0.75 about the up axis.
        if (!victim->GetUpdating())
            normal = RotateAboutUp(normal, -(services.GetZombieRenderHeading(victim) - victim->mHeading));
        // A slice by bone ignores what was worked out above: plane point and normal both come from
        // the frame, so this has to run after the blade node and the heading. The chosen axis is
        // negated.
        if (hitType == HIT_TYPE_SLICED_BY_BONE) {
            planePoint = frame.GetTranslation();
            const COORD3 column =
                Column(frame, IsBoneSliceAnimation(static_cast<uint32_t>(damage->mZombieAnimationToPlay)) ? 2 : 0);
            normal = COORD3(-column.x, -column.y, -column.z);
        }
        // For hit type 44 with the HeliBlade prop the plane is moved to bone 14, while its normal
        // stays as it was. If the zombie is not updating or the bone has no matrix, the earlier
        // point is kept.
        MATRIX44 bone;
        if (hitType == HIT_TYPE_HELI_BLADE && victim->GetUpdating() && prop &&
            services.GetItemNameHash(prop) == HashName("HeliBlade") &&
            services.GetZombieBoneMatrix(victim, BONE_HELI_SLICE, &bone))
            planePoint = bone.GetTranslation();
        services.KillZombieByExplosion(attacker, victim, partner, planePoint, normal, hitPart);
        // For a victim that is not updating, the cut was the last thing the partner needed here.
        // Clearing the pointer keeps the animation and state steps below away from it.
        if (!victim->GetUpdating()) partner = nullptr;
    } else {
        // With no cut, a partner that was made is still in the queue and is handed over when the
        // handler ends. Only this pointer is cleared, so that the steps below treat the victim as
        // whole.
        partner = nullptr;
    }

    // The kill.
    prop = DynamicPropById(environment, damage->mPropID);
    // The prop has just been looked up by its id again, so one that the effects or the cut removed
    // comes back as null rather than as a stale pointer. The kill needs both halves: dead now and
    // alive before, so a hit on a corpse is not a kill.
    const bool killedNow = !(victim->mHealth > 0.0f) && aliveBefore;
    if (killedNow) {
        // Here the damage event itself serves as the record that the other two kill handlers have
        // to build with SetKillRecord.
        ai->OnNotify61(attacker, attackerZombie, prop, victim, reinterpret_cast<tAIWord>(damage));
        TallyZombieKill(owner, victim);
        if (services.IsMinigameRunning(MINIGAME_HIGH_LEVEL_EFFECT) && victim->GetUpdating() && hasFrame &&
            attackType == ATTACK_TYPE_HIGH_LEVEL_EFFECT) {
            // The effect on the zombie at the raw contact point, relative to it, no offsets.
            cPlayHighLevelEffectsBroadcastEvent effect;
            effect.mImpactPosition = damage->mContactPoint;
            // The zombie goes into the low 13 bits as its index plus one, the kind plus one from
            // bit 29 and the effect id as it is from bit 33. For zombie 6 that is 7 in the low
            // bits, 11 at bit 29 and 281 at bit 33.
            effect.mPackedDataU64 = (static_cast<uint64_t>(victim->mZombieIndex + 1) & 0x1FFF) |
                                    (static_cast<uint64_t>(HIGH_LEVEL_EFFECT_KIND + 1) << 29) |
                                    (static_cast<uint64_t>(HIGH_LEVEL_EFFECT_ID) << 33);
            Send(owner, effect, BROADCAST_LOCAL_ONLY, __FILE__, __LINE__);
        }
        // A dead zombie must not stay latched, so the latch ends with the kill.
        if (part && part->mLatched) services.EndZombieLatch(victim);
    }

    // The hit's animations.
    if (victim->GetUpdating()) {
        // The last argument marks an explosion. The partner below gets the same kind of request,
        // with the mirrored animation and no explosion mark.
        services.SetZombieHitMoveRequest(victim, damage->mZombieAnimationToPlay, damage->mDesiredHeading,
                                         attackType == ATTACK_TYPE_EXPLODE);
        if (part) part->mHitMagnitude = damage->mHitMagnitude;
        if (word & cZombieTakingDamageBroadcastEvent::BIT_FREEZE) {
            // The item is passed along just when a local attacker struck with a prop. For a remote
            // attacker the freeze still happens, with a null item.
            const cBaseItem* item = attacker && !services.IsRemote(attacker) && prop ? prop->mItemDef : nullptr;
            services.FreezeZombie(victim, damage->mFreezeTime, damage->mFreezeRate, item);
        }
    }
    if (partner) {
        // The hit type chooses the table: a slice by bone mirrors some animations differently from
        // other cuts.
        const uint32_t mirrored = MirrorSlicedAnimation(static_cast<uint32_t>(damage->mZombieAnimationToPlay), hitType);
        services.SetZombieHitMoveRequest(partner, static_cast<int32_t>(mirrored), damage->mDesiredHeading * 1.0f, false);
        if (partner->mBodyPart) partner->mBodyPart->mHitMagnitude = damage->mHitMagnitude * 1.0f;
    }

    // Who is told, gas deaths and the rabbit bike's award.
    if (attacker)
        ai->OnMeleeHit(attacker, victim, prop, attackType, lost, reinterpret_cast<tAIWord>(damage));
    else if (attackerZombie)
        ai->OnNotify60(reinterpret_cast<tAIWord>(attackerZombie), reinterpret_cast<tAIWord>(victim),
                       reinterpret_cast<tAIWord>(prop), static_cast<tAIWord>(attackType), static_cast<tAIWord>(lost),
                       reinterpret_cast<tAIWord>(damage));
    // The gas death is marked on a victim that stayed whole. The partner pointer is also null when
    // the cut was skipped or when the victim is not updating, but such a victim needs a body to
    // carry the mark.
    if (killedNow && victim->IsGasZombie() && !partner && part) part->mGasDeath = true;
    // The award goes out on the attacker's own machine alone, since a remote attacker is refused,
    // so one hit is not paid once per machine. A zombie that was already dead before the hit earns
    // nothing: it is neither killed now nor above zero health.
    if (attacker && (killedNow || victim->mHealth > 0.0f) && !services.IsRemote(attacker) && !attacker->IsNPC() &&
        victim->mUsesBodyTypeSelect && prop && services.IsBikeVehicle(prop) &&
        services.GetItemNameHash(prop) == HashName("RabbitBike"))
        services.AwardPrestigePointsAt(attacker, RABBIT_BIKE_PRESTIGE, victim->GetPosition());

    // The state.
    if (victim->mDesiredState != ZOMBIESTATE_RAGDOLL && victim->GetState() != ZOMBIESTATE_RAGDOLL &&
        !victim->IsDead()) {
        // A ragdolling or dead victim keeps its state, and then its partner is not touched either.
        // For the rest, the body decides which of three damage states both halves enter.
        const int32_t state = victim->IsBodyType23To26() ? MERCSTATE_TAKINGDAMAGE
                              : victim->IsLooter()       ? LOOTERSTATE_TAKINGDAMAGE
                                                         : ZOMBIESTATE_TAKINGDAMAGE;
        victim->SetDesiredState(state, true);
        if (partner) partner->SetDesiredState(state, false);
    }

    // The minigame, dropped props and the weapon's own effect.
    if (aliveBefore) services.TellMinigameZombieDamaged(*damage);
    // The check on the owner makes one machine send the detach, which then reaches all of them.
    // Without it each updating machine would announce the same drop. Mercenaries and looters drop
    // their item just when dead; zombies whose body type uses the select drop it at any hit.
    if (victim->GetOwner() == owner->GetLocalUserPlayer() && victim->GetUpdating() &&
        (victim->UsesBodyTypeSelect() || (victim->IsMercenaryOrLooter() && victim->IsDead())) &&
        victim->GetUpdateInfo() != nullptr && victim->GetUpdateInfo()->mHeldProp) {
        cDetachPropFromZombieBroadcastEvent detach(victim, victim->GetUpdateInfo()->mHeldProp);
        Send(owner, detach, BROADCAST_NORMAL, __FILE__, __LINE__);
    }
    // Attack type 30 asks for no weapon effect, and props that are not player weapons have none.
    if (prop && attackType != ATTACK_TYPE_NO_WEAPON_EFFECT && services.IsPlayerWeapon(prop))
        services.ApplyPropHitZombieEffect(prop, victim, damage->mSliceTravelDir, hitType == HIT_TYPE_LAUNCH);
}


// ---- Zombies hitting actors, blades, explosives ----

constexpr int32_t ATTACK_TYPE_THROW_OFF = 11;

void ZombieHitActorHandler(cScene* owner, const tBroadcastMessage& envelope, cBroadcastEvent* event) {
    if (!IsFor(envelope, event, cZombieHitActorBroadcastEvent::TYPE)) return;
    auto* hit = static_cast<cZombieHitActorBroadcastEvent*>(event);
    cAIManager* ai = AI(owner);
    cZombieInfo* zombie = hit->mZombie;
    cGameActor* actor = hit->mActor;
    if (!ai || !InPlay(zombie) || !actor) return;
    cHandlerServices& services = ai->GetHandlerServices();
    // An actor that is being held is freed first, even when another zombie than the one striking
    // holds it. The holder is let go at the striking zombie's position.
    if (cZombieInfo* holder = services.GetHoldingZombie(actor)) {
        FreeActorFromZombie(owner, actor, holder);
        LetZombieGoAt(owner, actor, holder, zombie->GetPosition());
    }
    services.RequestReaction(actor, hit->mAttackType, hit->mHitDirection, hit->mDamage);
    // The health before the blow is kept because the tests below work with before minus damage,
    // also after SetActorHealth has stored the new value.
    const float before = actor->GetStatusInfo().GetHealth();
    if (cDynamicProp* vehicle = services.GetRiddenVehicle(actor)) {
        // A rider leaves the vehicle when the blow would kill or when the attack type is 11. With
        // 20 health and 25 damage the result is -5, so the rider is thrown off. The throw's
        // heading runs from the vehicle to the actor.
        if (before - hit->mDamage <= 0.0f || hit->mAttackType == ATTACK_TYPE_THROW_OFF) {
            const COORD3 at = services.GetActorPosition(actor);
            const COORD3 from = PositionOf(vehicle);
            services.ThrowOffVehicle(actor, std::atan2(at.x - from.x, at.z - from.z), hit->mDamage,
                                     zombie->GetPosition());
        }
    }
    services.SetActorHealth(actor, before - hit->mDamage, hit->mDamage);
    // Once a run, what the first blow did to its actor's health.
    static bool sTold = false;
    if (!sTold) {
        sTold = true;
        dbLog("[AI] A zombie's blow takes actor %d from health %.1f to %.1f\n", static_cast<int>(actor->mIndex), before,
              actor->GetStatusInfo().GetHealth());
    }
    // The death is judged by the same sum as above and not by the stored health, which
    // SetActorHealth may have shaped.
    if (before - hit->mDamage <= 0.0f) services.NoteDeathBy(actor, zombie->mBodyType, zombie->mKindEnabled);
    // Having a player status decides which notification goes out. The NPC one carries no damage
    // amount.
    if (services.HasPlayerStatus(actor))
        ai->OnPlayerHurt(zombie, actor, hit->mAttackType, hit->mDamage);
    else
        ai->OnNPCHurt(zombie, actor, hit->mAttackType);
}

// These values feed ZombieTakingDamageHandler. Type 7 is the same number as
// ATTACK_TYPE_BLADE_VEHICLE there: since the event names no prop, it makes that handler look up
// the vehicle the player rides and put the blade effect on it. The two constants have to stay
// equal.
constexpr int32_t BLADE_ATTACK_TYPE = 7;
constexpr int32_t BLADE_HIT_TYPE = 41;
constexpr int32_t BLADE_HIT_PART = 3;
constexpr uint32_t BLADE_ANIMATION = 0xb1015c10;

// The bladed cycle's kill of a zombie, told as the damage a blade deals. The indices are a peer's:
// only a player 0 to 3 and a zombie record.
void ZombieKilledByBladcycleHandler(cScene* owner, const tBroadcastMessage& envelope, cBroadcastEvent* event) {
    if (!IsFor(envelope, event, cZombieKilledByBladcycleBroadcastEvent::TYPE) || !owner) return;
    auto* kill = static_cast<cZombieKilledByBladcycleBroadcastEvent*>(event);
    cHandlerServices* services = Services(owner);
    if (!services) return;
    cGameActor* player = kill->mPlayerIndex >= 0 && kill->mPlayerIndex <= MAX_PLAYER_INDEX
                             ? owner->GetPlayer(kill->mPlayerIndex)
                             : nullptr;
    cZombieInfo* zombie = PeerZombie(owner, *services, kill->mZombieIndex);
    if (!player || !zombie) {
        dbAssert(0 && "Can't find actor and/or zombie. Aborting");
        return;
    }
    if (!services->HasPlayerStatus(player)) {
        dbAssert(0 && "Can't find status_info. Aborting");
        return;
    }
    cDynamicProp* vehicle = services->GetRiddenVehicle(player);
    if (!vehicle) {
        // By the time the event arrives the player may be off the bike. Once the game show event
        // is complete that is expected and ignored quietly; at any other time it is asserted.
        if (services->IsGameShowEventComplete()) return;
        dbAssert(cGameData::Instance() && cGameData::Instance()->GetGameModeManager() &&
                 "We're not on a bike in bladcycles?  How did that happen?");
        return;
    }
    // The slice travels from the vehicle towards its rider.
    COORD3 direction(player->GetPosition().x - PositionOf(vehicle).x,
                     player->GetPosition().y - PositionOf(vehicle).y,
                     player->GetPosition().z - PositionOf(vehicle).z);
    const float length = std::sqrt(direction.x * direction.x + direction.y * direction.y + direction.z * direction.z);
    // If rider and vehicle share one position the length is 0, and the vector stays zero instead
    // of being divided by it.
    if (length > 0.0f) direction = COORD3(direction.x / length, direction.y / length, direction.z / length);
    int32_t animation = static_cast<int32_t>(BLADE_ANIMATION);
    // An animation is chosen from the zombie's own situation just while it updates. Otherwise the
    // fixed blade animation is sent, which the mirror table also knows.
    if (zombie->GetUpdating()) animation = services->ChooseBladeHitAnimation(zombie);
    cZombieTakingDamageBroadcastEvent::tPacked packed;
    packed.mZombieIndex = zombie->mZombieIndex;
    packed.mAttackerIndex = player->mIndex;
    packed.mAttackerKind = AttackerKind(player);
    packed.mHitType = BLADE_ATTACK_TYPE;
    packed.mReactionKind = BLADE_HIT_TYPE;
    packed.mHitValue = BLADE_HIT_PART;
    cZombieTakingDamageBroadcastEvent damage;
    // The health sent is 0, so the damage handler treats the hit as a kill if the zombie was
    // alive. The slice index belongs to the player and decides whether a partner can be made. The
    // slice bit is added afterwards, once Set has filled the packed word.
    damage.Set(packed, -1, animation, COORD3(0.0f, 0.0f, 0.0f), direction, 0.0f, zombie->mHeading, 1.0f,
               services->GetArbitrarySliceIndex(player->mIndex), 0.0f, 0.0f, nullptr, WEAPON_ACTION_NONE);
    damage.mPackedDataU64 |= cZombieTakingDamageBroadcastEvent::BIT_SLICED;
    // This event reaches the machines by itself and each turns it into damage locally. Sent
    // further, the damage would be dealt again by every sender.
    Send(owner, damage, BROADCAST_LOCAL_ONLY, __FILE__, __LINE__);
}

// Both ranges are squared to match SquaredDistance: 400 stands for 20 units and 25 for 5.
constexpr float EXPLOSION_POST_EFFECT_RANGE_SQUARED = 400.0f;
constexpr float EXPLOSION_NEAR_RANGE_SQUARED = 25.0f;
constexpr float TINNITUS_INTERVAL = 2.0f;

bool IsPostEffectExplosive(const char* name) {
    // Names are compared exactly, including upper and lower case. An explosive that is not listed
    // still gets its effect and sound, but no post effect.
    static constexpr const char* NAMES[] = {"StickyBomb", "PropaneTank", "Combo_PropaneTankNails", "Arrow_explosive",
                                            "LongBomb",   "Dynamite",    "Grenade",                "GasolineCanister"};
    for (const char* each : NAMES)
        if (std::strcmp(each, name) == 0) return true;
    return false;
}

// The explosion heard and seen: its effect, a post effect near the local player, its sound and, for a
// big one not long after another, the ringing in the ears.
void ReactToExplosion(cScene* owner, cAIManager& ai, cGameActor* thrower, cDynamicProp* prop) {
    cHandlerServices& services = ai.GetHandlerServices();
    const cHandlerServices::tExplosiveInfo info = services.GetExplosiveInfo(prop);
    // Both 0 and -1 stand for no effect.
    if (info.mEffect != 0 && info.mEffect != -1) {
        // Players and NPCs share one range of indices: players keep their own, NPCs come after
        // them, shifted by MAX_EVENT_PLAYERS. Without a thrower the index is 0, the same as for
        // player 0.
        const int32_t actorIndex = !thrower ? 0 : thrower->IsNPC() ? thrower->mIndex + MAX_EVENT_PLAYERS : thrower->mIndex;
        services.SpawnEffect(ai, info.mEffect, actorIndex, 0, PositionOf(prop), prop->GetInstanceId());
    }
    // A prop without an item or a name is treated as having an empty one, so the comparisons and
    // the formatting below get a valid string.
    const char* name = prop->mItemDef && prop->mItemDef->GetName() ? prop->mItemDef->GetName() : "";
    if (cGameActor* local = owner->GetPlayer(owner->GetLocalUserPlayer())) {
        const float d = SquaredDistance(services.GetActorPosition(local), PositionOf(prop));
        if (d < EXPLOSION_POST_EFFECT_RANGE_SQUARED && IsPostEffectExplosive(name))
            services.PlayExplosionPostEffect(d < EXPLOSION_NEAR_RANGE_SQUARED);
    }
    char event[96];
    // The sound event is the item's name with "Explode" behind it, for instance GrenadeExplode. A
    // name too long for the buffer is cut short, and the string still ends properly.
    std::snprintf(event, sizeof(event), "%sExplode", name);
    services.PostExplosionSound(event, prop, services.GetActorAudioRole(thrower));
    // The time of the last ringing is kept for the whole run. It starts far in the past so that
    // the first big explosion qualifies.
    static float lastTinnitus = -1.0e9f;
    const float now = services.GetSceneTime();
    // Just explosions of kind 1 ring, and at most once per 2 seconds of scene time. After one at
    // 10.0, another at 11.5 is skipped and leaves the time alone, while one at 12.0 rings again.
    if (info.mKind == 1 && now - lastTinnitus >= TINNITUS_INTERVAL) {
        lastTinnitus = now;
        const float big = services.GetAudioTunable("ExplosionFactorBig", 1.0f);
        const float small = services.GetAudioTunable("ExplosionFactorSmall", 1.5f);
        const float d = SquaredDistance(services.GetListenerPosition(), PositionOf(prop));
        // The proximity sent is 0, 1 or 100. The interval above restarts whichever it is, even
        // when the listener was out of range.
        services.PostTinnitus(ExplosionProximity(info.mRadius, d, big, small));
    }
}

void ExplosiveExplodeHandler(cScene* owner, const tBroadcastMessage& envelope, cBroadcastEvent* event) {
    if (!IsFor(envelope, event, cExplosiveExplodeBroadcastEvent::TYPE) || !owner) return;
    auto* explode = static_cast<cExplosiveExplodeBroadcastEvent*>(event);
    cAIManager* ai = AI(owner);
    cDynamicProp* prop = explode->mProp;
    if (!ai || !prop) return;
    cHandlerServices& services = ai->GetHandlerServices();
    if (services.HasExplosivePart(prop)) ReactToExplosion(owner, *ai, explode->mActor, prop);
    // Whoever holds the prop loses it whether or not it had an explosive part. The release is
    // announced before the expiry is handled.
    if (cGameActor* holder = services.GetPropHolder(prop)) {
        ai->NotifyPropReleased(holder, prop, 0);
        services.HandlePropExpired(holder, prop);
    }
}

// ---- Riding, pinning, grapples, objects ----

constexpr int32_t ANIM_STATE_RIDE = 885;

void AttachZombieToMoveableHandler(cScene* owner, const tBroadcastMessage& envelope, cBroadcastEvent* event) {
    if (!IsFor(envelope, event, cAttachZombieToMoveableBroadcastEvent::TYPE) || !owner) return;
    auto* attach = static_cast<cAttachZombieToMoveableBroadcastEvent*>(event);
    cAIManager* ai = AI(owner);
    cZombieInfo* zombie = attach->mZombie;
    cDynamicProp* prop = attach->mProp;
    if (!ai || !InPlay(zombie) || !prop) return;
    cHandlerServices& services = ai->GetHandlerServices();
    if (attach->mType == 0) {
        if (services.GetExtension(prop) != ePropExtension::PUSHABLE) return;
        tZombieBodyPart* part = zombie->mBodyPart;
        cDynamicProp* lastHit = part ? part->mLastHitProp : nullptr;
        // If the zombie still hangs on another pushable, the one that last hit it, the event takes
        // it off that one and stops there. It is not attached to the new prop in the same step.
        if (lastHit && lastHit != prop && services.GetExtension(lastHit) == ePropExtension::PUSHABLE &&
            services.PushableCarries(lastHit, zombie)) {
            zombie->SetOwnershipLocked(false);
            services.DetachZombieFromPushable(lastHit, zombie);
            return;
        }
        services.AttachZombieToPushable(prop, zombie);
        cGameActor* user = services.GetPushableUser(prop);
        // The prop may refuse the attachment, so PushableCarries is asked afterwards. The ride
        // itself also needs an updating zombie and somebody pushing.
        if (!zombie->GetUpdating() || !services.PushableCarries(prop, zombie) || !user) return;
        // An unlocked zombie goes to whoever pushes the prop. A locked one changes hands just when
        // the pusher's index is lower than the local user's: on machine 1, user 0 takes it over
        // and user 2 does not.
        if (!zombie->IsOwnershipLocked() || user->mIndex < owner->GetLocalUserPlayer()) zombie->SetOwner(user->mIndex);
        services.PlayZombieAnimation(zombie, ANIM_STATE_RIDE, attach->mAnimationToPlay);
        if (part) {
            part->mRiding = true;
            part->mRideProp = prop;
        }
        zombie->SetDesiredState(ZOMBIESTATE_RIDINGPUSHABLE, true);
    } else if (attach->mType == 1) {
        // The zombie tank's grinder takes the zombie on every machine, from the driving machine only.
        cDynamicPropExtension* extension = prop->GetExtension();
        // A prop without an extension, or one that is no zombie tank, ignores the event. Types
        // other than 0 and 1 do nothing.
        if (cZombieTank* tank = extension != nullptr ? extension->AsZombieTank() : nullptr) {
            tank->ReceiveGrab(event->GetHeaderUser(), zombie);
            return;
        }
    }
}

void ZombieConstraintHandler(cScene* owner, const tBroadcastMessage& envelope, cBroadcastEvent* event) {
    if (!IsFor(envelope, event, cZombieConstraintBroadcastEvent::TYPE)) return;
    auto* constraint = static_cast<cZombieConstraintBroadcastEvent*>(event);
    cHandlerServices* services = Services(owner);
    cZombieInfo* zombie = constraint->mZombie;
    // Ragdoll work is left to machines that update the zombie; elsewhere the event changes
    // nothing.
    if (!services || !InPlay(zombie) || !zombie->GetUpdating()) return;
    if (constraint->mAction == 1) {
        services->ReleaseRagdoll(zombie);
        return;
    }
    if (constraint->mAction != 0) return;
    // A pin needs a running ragdoll. A zombie that is already pinned keeps its first pin, so a
    // repeated event does not add another.
    if (!services->StartRagdoll(zombie) || services->IsRagdollPinned(zombie)) return;
    cDynamicProp* prop = constraint->mProp;
    // The bone is a peer's: only one the skeleton has.
    if (constraint->mBoneIndex < 0 || constraint->mBoneIndex >= services->GetZombieBoneCount(zombie)) return;
    services->PinRagdollBone(zombie, constraint->mBoneIndex, prop, constraint->mPoint, constraint->mStickTime);
    // The holder is told of the stuck zombie just when the event asks for it and names a prop. The
    // pin itself is made without a prop as well.
    if (constraint->mFlag && prop) {
        if (cGameActor* holder = services->GetPropHolder(prop)) services->NoteZombieStuckToWeapon(holder, zombie);
    }
}

constexpr uint32_t ANIM_GRAPPLE_GRAB = 0xd5226cd7;
constexpr int32_t AV_EVENT_GRABBED = 92;
constexpr int32_t AV_EVENT_ESCAPED = 120;
constexpr float GROUP_GRAB = -1.0f;

bool IsElkHorn(const cProp* prop) {
    // The cast removes const merely because AsDynamicProp is not a const method; the prop is only
    // read here.
    const cProp* dynamic = const_cast<cProp*>(prop)->AsDynamicProp();
    if (!dynamic) return false;
    const char* name = static_cast<const cDynamicProp*>(dynamic)->GetName();
    return std::strcmp(name, "MinigameElkHornRed") == 0 || std::strcmp(name, "MinigameElkHornBlue") == 0 ||
           std::strcmp(name, "MinigameElkHornGreen") == 0 || std::strcmp(name, "MinigameElkHornYellow") == 0;
}


// A zombie lets go of a prop: its owner tells every machine to take it off; everyone hears of it.
void LetGoOfProp(cScene* owner, cAIManager& ai, cZombieInfo* zombie, cDynamicProp* prop) {
    if (zombie->GetOwner() == owner->GetLocalUserPlayer()) {
        cDetachPropFromZombieBroadcastEvent detach(zombie, prop);
        Send(owner, detach, BROADCAST_NORMAL, __FILE__, __LINE__);
    }
    ai.OnNotify34(zombie, prop);
}

// Sets up both sides of a grab. The zombie takes its grab animation, drops what it holds and
// remembers the victim. The victim loses its pending animation, has a held object activated, and
// is turned in place to match the zombie. The caller has already cleared the victim's pending hit
// and checked that the zombie is in play.
void GrabVictim(cScene* owner, cAIManager& ai, cGameActor* victim, cZombieInfo* zombie) {
    cHandlerServices& services = ai.GetHandlerServices();
    zombie->mFlags |= cZombieInfo::FLAG_GRAPPLING;
    const bool localPlayer = victim->IsPlayer() && !services.IsRemote(victim);
    if (services.IsRemote(victim) && zombie->mPhysicsObject)
        services.GroupActorWithZombie(victim, zombie, GROUP_GRAB);
    if (tZombieBodyPart* part = zombie->mBodyPart) {
        services.SetZombieHitMoveRequest(zombie, static_cast<int32_t>(ANIM_GRAPPLE_GRAB), 0.0f, false);
        // The zombie's hands must be empty before it takes hold, so the held prop goes first and
        // the victim is recorded after that.
        if (cDynamicProp* held = part->mHeldProp) {
            LetGoOfProp(owner, ai, zombie, held);
        }
        part->mGrabbedActor = victim;
    }
    services.ClearPendingAnimation(victim);
    if (cProp* held = services.GetHeldObject(victim)) {
        // The elk horns are left out: a victim carrying one is grabbed without it being activated.
        // For other held objects, just dynamic props are activated.
        if (!IsElkHorn(held)) {
            if (cProp* dynamic = held->AsDynamicProp()) {
                auto* prop = static_cast<cDynamicProp*>(dynamic);
                services.Activate(prop, 1, owner, 0);
            }
        }
    }
    const COORD3 at = services.GetActorPosition(victim);
    const float victimHeading = services.GetActorHeading(victim);
    // What is compared is the two headings, not the positions: the flag is true when they differ
    // by more than a quarter turn, as when the two face opposite ways. The victim is then turned
    // towards the zombie, otherwise half a turn further, away from it. With the victim at the
    // origin and the zombie at (0, 0, 2), that is heading 0 or PI.
    const bool fromBehind = std::fabs(WrapAngle(zombie->mHeading - victimHeading)) > PI / 2.0f;
    services.SetGrappler(victim, zombie, fromBehind ? PI : 0.0f);
    float heading = std::atan2(zombie->GetPosition().x - at.x, zombie->GetPosition().z - at.z);
    if (!fromBehind) heading += PI;
    services.SetPositionAndHeading(victim, at, heading);
    if (zombie->mBodyPart) services.StartZombieSync(victim);
    if (localPlayer) services.StartGrappleEscape(victim, zombie->IsGasZombie());
    // The heading travels as a word whose low byte is the struggle flag, which no status raises.
    int32_t word = 0;
    // The bits of the float are copied, not its value converted. Clearing the low byte costs only
    // the last bits of the fraction: 1.0, stored as 0x3F800000, is unchanged, and a heading
    // between 1 and 2 loses less than 0.00004.
    std::memcpy(&word, &heading, sizeof(word));
    word &= ~0xFF;
    ai.OnPhoneInterruptA(victim, zombie, word);
    if (localPlayer && victim->mIndex == owner->GetLocalUserPlayer()) services.PostAVEvent(AV_EVENT_GRABBED);
}

void ZombieGrappledVictimHandler(cScene* owner, const tBroadcastMessage& envelope, cBroadcastEvent* event) {
    if (!IsFor(envelope, event, cZombieGrappledVictimBroadcastEvent::TYPE) || !owner) return;
    auto* grapple = static_cast<cZombieGrappledVictimBroadcastEvent*>(event);
    cAIManager* ai = AI(owner);
    cGameActor* victim = grapple->mActor;
    cZombieInfo* zombie = grapple->mZombie;
    if (!ai || !victim || !InPlay(zombie)) return;
    cHandlerServices& services = ai->GetHandlerServices();
    // This happens for any grapple state, also for one that is neither 0 nor 1 and does nothing
    // else.
    services.ClearPendingHit(victim);
    if (grapple->mZombieGrappleState == 0) {
        GrabVictim(owner, *ai, victim, zombie);
    } else if (grapple->mZombieGrappleState == 1) {
        FreeActorFromZombie(owner, victim, zombie);
        ai->OnActorFreedFromZombie(victim, zombie);
        if (victim->IsPlayer() && !services.IsRemote(victim)) services.PostAVEvent(AV_EVENT_ESCAPED);
    }
}

constexpr int32_t BONE_HELD_ITEM = 29;

void ZombieInteractWithObjectHandler(cScene* owner, const tBroadcastMessage& envelope, cBroadcastEvent* event) {
    if (!IsFor(envelope, event, cZombieInteractWithObjectBroadcastEvent::TYPE) || !owner) return;
    auto* interact = static_cast<cZombieInteractWithObjectBroadcastEvent*>(event);
    cAIManager* ai = AI(owner);
    cZombieInfo* zombie = interact->mZombie;
    cDynamicProp* prop = interact->mProp;
    if (!ai || !InPlay(zombie) || !prop) return;
    cHandlerServices& services = ai->GetHandlerServices();
    tZombieBodyPart* part = zombie->mBodyPart;
    const bool pushable = services.GetExtension(prop) == ePropExtension::PUSHABLE;
    if (interact->mAction == 0) {
        if (part) part->mInteractionTarget = prop;
        if (!pushable) {
            if (services.IsSlotMachine(prop)) {
                // A slot machine that already has a user keeps it. The zombie still has the
                // machine as its interaction target, set just above.
                if (!services.GetSlotMachineUser(prop)) services.SetSlotMachineUser(prop, zombie);
            } else {
                // Anything that is neither pushable nor a slot machine ends up in the hand at bone
                // 29 and becomes the body's held prop. HandItemToZombie relies on this to arm new
                // zombies.
                services.AttachPropToZombieBone(prop, zombie, BONE_HELD_ITEM, true);
                if (part) part->mHeldProp = prop;
                ai->OnNotify33(zombie, prop);
            }
        } else {
            services.SetPusher(prop, zombie);
            const int32_t anchors = services.GetPropTrackerAnchorCount();
            // The test for a positive count prevents a division by zero in the remainder. With 4
            // anchors the zombie gets one from 0 to 3.
            if (part && anchors > 0) part->mInteractionAnchor = static_cast<int32_t>(Rand(0) % static_cast<uint32_t>(anchors));
        }
    } else if (interact->mAction == 1) {
        if (pushable) {
            // Letting go of a pushable is handled at once on the machine that runs this, and the
            // body forgets both pointers. Other props go through LetGoOfProp, where the owner
            // sends the detach.
            services.DropPushable(zombie, prop);
            if (part) {
                part->mHeldProp = nullptr;
                part->mInteractionTarget = nullptr;
            }
        } else {
            LetGoOfProp(owner, *ai, zombie, prop);
        }
    }
}

constexpr int32_t HOLDER_PLACES = 10;

void ZombieSpawnAttachedToPropHandler(cScene* owner, const tBroadcastMessage& envelope, cBroadcastEvent* event) {
    if (!IsFor(envelope, event, cZombieSpawnAttachedToPropBroadcastEvent::TYPE)) return;
    auto* spawn = static_cast<cZombieSpawnAttachedToPropBroadcastEvent*>(event);
    cHandlerServices* services = Services(owner);
    cZombieInfo* zombie = spawn->mZombie;
    cDynamicProp* prop = spawn->mProp;
    if (!services || !InPlay(zombie) || !prop) return;
    if (services->IsSlotMachine(prop)) {
        services->SeatZombieAtSlotMachine(prop, zombie);
        zombie->SetDesiredState(ZOMBIESTATE_SLOTFONDLING, false);
        return;
    }
    if (!services->IsZombieHolder(prop)) return;
    for (int32_t place = 0; place < HOLDER_PLACES; ++place) {
        cZombieInfo* held = nullptr;
        bool used = false;
        // The first place that exists and is neither occupied nor marked as used takes the zombie.
        // If there is none among the ten, the zombie stays where it was made.
        if (!services->GetHolderPlace(prop, place, &held, &used) || held || used) continue;
        // The position is set before the place is taken, and just for holders; at a slot machine
        // the override is not used.
        services->SetZombiePosition(zombie, spawn->mPositionOverride);
        services->SetHolderPlace(prop, place, zombie);
        return;
    }
}

void SlotMachineDetachZombieHandler(cScene* owner, const tBroadcastMessage& envelope, cBroadcastEvent* event) {
    // The type is the bare number 150 here and in the handler table, so both have to change
    // together. The event is read through the general prop event class.
    if (!IsFor(envelope, event, 150)) return;
    cDynamicProp* prop = static_cast<cDynamicPropBroadcastEvent*>(event)->mProp;
    cHandlerServices* services = Services(owner);
    if (services && prop && services->IsSlotMachine(prop)) services->FreeSlotMachine(prop);
}

// Who may change a bee. The host alone starts a follow, ends a bee and lets it hover off a zombie
// (this machine's own such change stands when it is the host or offline); a follow also ends on the
// machine of the player the bee follows; every machine raises its bee's own take-off and landing.
bool MayChangeQueenBee(cScene* owner, const cBroadcastEvent& event, const cQueenBeeBehaviourChangeBroadcastEvent& change) {
    const int32_t sender = event.GetHeaderUser();
    const bool fromHere = owner != nullptr && sender == owner->GetLocalUserPlayer();
    // The second half covers a machine that is offline or is itself the host: its own change
    // stands even if the sender does not equal the session's host user.
    const bool fromHost = sender == GetSessionHostUser() || (fromHere && IsHostOrOffline());
    switch (change.mBehaviour) {
        case cQueenBee::BEHAVIOUR_FOLLOW:
        case cQueenBee::BEHAVIOUR_END: return fromHost;
        // The prop is used without a test because QueenBeeBehaviourChangeHandler returns on a null
        // one before it asks. A prop without an extension or without a bee has no target, so a
        // sender other than the host is refused.
        case cQueenBee::BEHAVIOUR_HOVER: {
            if (fromHost) return true;
            cDynamicPropExtension* extension = change.mProp->GetExtension();
            const cQueenBee* bee = extension != nullptr ? extension->AsQueenBee() : nullptr;
            const cGameActor* target = bee != nullptr ? bee->GetTarget() : nullptr;
            return owner != nullptr && target != nullptr && target == owner->GetPlayer(sender);
        }
        default: return true;
    }
}

void QueenBeeBehaviourChangeHandler(cScene* owner, const tBroadcastMessage& envelope, cBroadcastEvent* event) {
    if (!IsFor(envelope, event, cQueenBeeBehaviourChangeBroadcastEvent::TYPE)) return;
    auto* change = static_cast<cQueenBeeBehaviourChangeBroadcastEvent*>(event);
    cHandlerServices* services = Services(owner);
    if (!services || !change->mProp) return;
    if (!MayChangeQueenBee(owner, *event, *change)) {
        dbPrintf("QueenBeeBehaviourChange: kind %d from user %d refused\n", change->mBehaviour, event->GetHeaderUser());
        return;
    }
    // A peer's kind outside the bee's and a position that is not finite change nothing.
    if (!cQueenBee::IsAcceptableChange(change->mBehaviour, change->mPosition)) {
        dbLog("QueenBeeBehaviourChange: kind %d or its position refused\n", change->mBehaviour);
        return;
    }
    // Only a queen bee's game object takes a change; any other prop has no bee to change.
    services->ApplyQueenBeeChange(change->mProp, change->mBehaviour, change->mActor, change->mPosition);
}

// ---- Creation ----

constexpr uint32_t CREATE_FLAG_QUEEN_BEE = 0x4;
constexpr uint32_t CREATE_FLAG_OWNED_BY_CREATOR = 0x20;
constexpr uint32_t CREATE_FLAG_UNARMED = 0x800;
constexpr uint32_t SPAWN_KIND_ZOMBIE_ITEM = 4;
constexpr int32_t BATTLE_NO_MERCENARY_ARMS = 18;
constexpr int32_t BONE_FLOWER = 14;
constexpr int32_t REPLACEMENT_KIND_TANK = 1;

// Body type 22 has bank 0, types 23 to 26 share bank 1 and 28 has bank 2. The answer -1 means that
// there is no bank to load, and CreateZombieHandler then skips the loading.
int32_t EnemyAnimBankKind(int32_t bodyType) {
    if (bodyType == 22) return 0;
    if (bodyType >= 23 && bodyType <= 26) return 1;
    if (bodyType == 28) return 2;
    return -1;
}

tPropSpawnRequest ZombieItemRequest(const char* name, const COORD3& position, int32_t player, int32_t rawId) {
    tPropSpawnRequest request;
    request.Set(name, position, SPAWN_KIND_ZOMBIE_ITEM, 0);
    request.SetInstanceId(player, rawId);
    return request;
}

// An item made for the zombie goes into its hands on this machine alone: every machine makes it.
void HandItemToZombie(cScene* owner, cZombieInfo* zombie, cDynamicProp* prop) {
    cZombieInteractWithObjectBroadcastEvent take;
    take.mAction = 0;
    take.mZombie = zombie;
    take.mProp = prop;
    Send(owner, take, BROADCAST_LOCAL_ONLY, __FILE__, __LINE__);
}

cDynamicProp* ArmWith(cScene* owner, cHandlerServices& services, cZombieInfo* zombie, const char* name,
                      int32_t place) {
    cAIManager* ai = AI(owner);
    cEnvironmentManager* environment = ai ? ai->GetEnvironmentManager() : nullptr;
    // The id is looked at, not taken, so the spawn request can carry it along. Without an
    // environment manager it is -1.
    const int32_t raw = environment ? environment->PeekNextInstanceId(0) : -1;
    tPropSpawnRequest request = ZombieItemRequest(name, zombie->GetPosition(), 0, raw);
    request.mBreakableSpawnCategory = -2;
    request.mPropState = 1;
    cDynamicProp* prop = services.SpawnZombieItem(request);
    // If the spawn fails, nothing has been handed over or noted yet, so the zombie just goes
    // without this item.
    if (!prop) return nullptr;
    HandItemToZombie(owner, zombie, prop);
    // The second item is the enemy's own, its gun or its spray: kept in step on every machine.
    if (place == 1 && prop->mTransform != nullptr) prop->mTransform->mFlag |= tPropFlags::FLAG_KEPT_IN_SYNC;
    if (ai) ai->GetBulkActorAIManager().NoteCarriedItem(zombie, place, prop);
    return prop;
}

void ArmZombie(cScene* owner, cAIManager& ai, cZombieInfo* zombie) {
    cHandlerServices& services = ai.GetHandlerServices();
    if (zombie->IsBodyType23To26()) {
        // Battle state 18 at value 1 withholds both the grenade and the rifle.
        if (services.GetBattleState(BATTLE_NO_MERCENARY_ARMS) == 1) return;
        // The order matters: each item handed over becomes the body's held prop in turn, so
        // afterwards mHeldProp is the item of place 1, the gun, and not the grenade.
        ArmWith(owner, services, zombie, "Grenade", 0);
        ArmWith(owner, services, zombie, zombie->mBodyType == 24 ? "MercArmyM16" : "MercAssaultRifle", 1);
    } else if (zombie->IsLooter()) {
        static constexpr const char* WEAPONS[] = {"Crowbar", "Tomahawk", "Flashlight"};
        const cBulkActorAIManager& bulk = ai.GetBulkActorAIManager();
        // The weapon follows from how many mercenaries and looters there are, so it changes as
        // their number grows. With 4 and 3 the sum is 7 and the remainder 1, a Tomahawk. A
        // negative remainder falls back to the first weapon.
        const int32_t pick = (bulk.GetMercenaryCount() + bulk.GetLooterCount()) % 3;
        ArmWith(owner, services, zombie, WEAPONS[pick < 0 ? 0 : pick], 0);
        ArmWith(owner, services, zombie, "Spraypaint", 1);
    }
}

// A pre-attached item: a flower goes on the head, anything else into the hands; a dolly gets its tank.
void GivePreAttachedItem(cScene* owner, cAIManager& ai, cZombieInfo* zombie, const cCreateZombieBroadcastEvent& request,
                         const cBaseItem* item) {
    cHandlerServices& services = ai.GetHandlerServices();
    const char* name = item->GetName() ? item->GetName() : "";
    COORD3 position = request.mPosition;
    if (services.IsPushableItem(item)) {
        // These two pushables are spawned a little above the zombie's requested position, by 0.52
        // and 0.49.
        if (std::strcmp(name, "WheelChair") == 0) position.y += 0.52f;
        if (std::strcmp(name, "Dolly") == 0) position.y += 0.49f;
    }
    // A creator outside the player slots is replaced by 0 before it becomes part of the item's
    // instance id.
    const int32_t creator = request.mCreatingPlayer >= 0 && request.mCreatingPlayer <= MAX_PLAYER_INDEX
                                ? request.mCreatingPlayer
                                : 0;
    cDynamicProp* prop =
        services.SpawnZombieItem(ZombieItemRequest(name, position, creator, request.mPreAttachedItemRawInstanceId));
    if (!prop) return;
    static const uint32_t FLOWER = HashName("lwn_flower");
    if (HashName(name) == FLOWER) {
        // The flower goes through AttachPropToZombieHandler with no actor, so there is no release
        // to announce and no stuck part to look for. It returns before the hand-over, which means
        // it does not become the held prop.
        cAttachPropToZombieBroadcastEvent attach(nullptr, zombie, prop, BONE_FLOWER, 0, QUAT(),
                                                 COORD3(0.0f, 0.0f, 0.0f), false);
        Send(owner, attach, BROADCAST_LOCAL_ONLY, __FILE__, __LINE__);
        return;
    }
    HandItemToZombie(owner, zombie, prop);
    // The tank is added just to a dolly that carries nothing yet, so a loaded one does not get a
    // second load.
    if (std::strcmp(name, "Dolly") == 0 && !services.PushableCarriesAny(prop)) {
        if (cDynamicProp* tank = services.SpawnReplacementProp("AcetyleneTank", prop, REPLACEMENT_KIND_TANK)) {
            ai.OnNotify19(prop, tank);
        }
    }
}

void CreateZombieHandler(cScene* owner, const tBroadcastMessage& envelope, cBroadcastEvent* event) {
    if (!IsFor(envelope, event, cCreateZombieBroadcastEvent::TYPE) || !owner) return;
    auto* request = static_cast<cCreateZombieBroadcastEvent*>(event);
    cAIManager* ai = AI(owner);
    cZombieManager* zombies = owner->GetZombieManager();
    if (!ai || !zombies) return;
    cHandlerServices& services = ai->GetHandlerServices();
    // The flag is taken out of the request itself, before the zombie is made from it. The
    // configuration switch lets queen bees through even where the services do not allow them.
    if (!services.AllowsQueenBees() && !gConfig.force_queen_bees_to_spawn) request->mFlags &= ~CREATE_FLAG_QUEEN_BEE;
    const int32_t bank = EnemyAnimBankKind(request->mBodyType);
    if (bank >= 0) services.LoadEnemyAnimBank(bank);
    // The sending machine made its zombie already; the others make theirs now.
    cBroadcastManager* broadcasts = ai->GetBroadcastManager();
    // This is set only while cBroadcastManager::CreateZombie is broadcasting. Using that zombie
    // keeps the sending machine from making a second one for the same event.
    cZombieInfo* made = broadcasts ? broadcasts->GetZombieBeingSent() : nullptr;
    cZombieInfo* zombie = made ? made : zombies->CreateZombie(*request);
    if (zombie) {
        const cBaseItem* item = (request->mFlags & cCreateZombieBroadcastEvent::FLAG_PRE_ATTACHED_ITEM)
                                    ? services.FindItemByHash(static_cast<uint32_t>(request->mPreAttachedItemId))
                                    : nullptr;
        // If the flag is set but the hash finds no item, the zombie is armed as though nothing had
        // been requested. The unarmed flag is asked just on that path and does not stop a
        // pre-attached item.
        if (item)
            GivePreAttachedItem(owner, *ai, zombie, *request, item);
        else if (!(request->mFlags & CREATE_FLAG_UNARMED))
            ArmZombie(owner, *ai, zombie);
        if ((request->mFlags & CREATE_FLAG_OWNED_BY_CREATOR) && request->mCreatingPlayer >= 0 &&
            request->mCreatingPlayer <= MAX_PLAYER_INDEX)
            zombie->SetOwner(request->mCreatingPlayer);
    }
    // The minigame is told even if the zombie could not be made, and then receives null.
    services.TellMinigameZombieCreated(zombie);
}

// ---- Cinematics free the held ----

constexpr float IN_FRONT_OF_PLAYER = 0.6858083f;
constexpr int32_t OTHER_PLAYER_OF_0 = 1;

// Does nothing for a null actor or one that no zombie holds, so callers can pass empty slots. With
// placeInFront the zombie is moved a short way ahead of the actor and turned to face it. For an
// actor at the origin with heading 0 it ends at (0, 0, 0.686) with heading PI.
void FreeFromHolder(cScene* owner, cHandlerServices& services, cGameActor* actor, bool placeInFront) {
    cZombieInfo* zombie = actor ? services.GetHoldingZombie(actor) : nullptr;
    if (!zombie) return;
    FreeActorFromZombie(owner, actor, zombie);
    LetZombieGoAt(owner, actor, zombie, zombie->GetPosition());
    if (!placeInFront) return;
    // The position is read after the release, so the place is measured from where the actor stands
    // once free.
    const COORD3 at = services.GetActorPosition(actor);
    const COORD3 forward = RotateAboutUp(COORD3(0.0f, 0.0f, 1.0f), services.GetActorHeading(actor));
    const COORD3 place(at.x + forward.x * IN_FRONT_OF_PLAYER, at.y + forward.y, at.z + forward.z * IN_FRONT_OF_PLAYER);
    services.SetZombiePosition(zombie, place);
    zombie->mHeading = std::atan2(at.x - place.x, at.z - place.z);
}

}  // namespace


}  // namespace broadcasthandlers

void cBroadcastManager::OnCinematicStart(const cCinematic* cinematic) {
    using namespace broadcasthandlers;
    cHandlerServices* services = Services(mOwner);
    // An exclusive cinematic takes the actors over: the zombies let go of them.
    if (!cinematic || !cinematic->mExclusive || !services) return;
    const int32_t local = mOwner->GetLocalUserPlayer();
    if (cGameActor* player = mOwner->GetPlayer(local)) {
        // The hold is tested here as well as in FreeFromHolder, because the interaction event
        // should go out just when the player really was held.
        if (services->GetHoldingZombie(player)) {
            FreeFromHolder(mOwner, *services, player, true);
            cZombieActorInteractBroadcastEvent interact;
            interact.SetKind5(player);
            Send(mOwner, interact, BROADCAST_NORMAL, __FILE__, __LINE__);
        }
    }
    // In online co-op there are two players, so the other one is player 1 for player 0 and player
    // 0 for anybody else. That zombie is not moved in front.
    if (services->IsOnlineCoop())
        FreeFromHolder(mOwner, *services, mOwner->GetPlayer(local == 0 ? OTHER_PLAYER_OF_0 : 0), false);
    // Slots without an NPC give null, which FreeFromHolder ignores.
    for (int32_t slot = 0; slot < MAX_EVENT_NPCS; ++slot) FreeFromHolder(mOwner, *services, mOwner->GetNPC(slot), false);
}

void cBroadcastManager::OnCinematicEnd(const cCinematic* cinematic) {
    using namespace broadcasthandlers;
    cHandlerServices* services = Services(mOwner);
    cGameActor* player = mOwner ? mOwner->GetPlayer(mOwner->GetLocalUserPlayer()) : nullptr;
    if (!cinematic || !cinematic->mExclusive || !services || !player) return;
    // A downed player is revived by broadcast before being freed and before the two animation
    // states are requested.
    if (services->IsDowned(player)) {
        cPlayerRevivalBroadcastEvent revival;
        revival.mRevived = player;
        Send(mOwner, revival, BROADCAST_NORMAL, __FILE__, __LINE__);
    }
    FreeFromHolder(mOwner, *services, player, true);
    services->RequestAnimationState(player, 62, 3);
    services->RequestAnimationState(player, 450, 0);
}

cZombieInfo* cBroadcastManager::CreateZombie(cCreateZombieBroadcastEvent& event, const char* sourceFile, int32_t line) {
    using namespace broadcasthandlers;
    // A host-only creation asked for on another machine makes nothing and returns null, so callers
    // must be ready for that even when all else is in order.
    if (event.mRoutingMode == BROADCAST_HOST_ONLY && !IsHostOrOffline()) return nullptr;
    cZombieManager* zombies = mOwner ? mOwner->GetZombieManager() : nullptr;
    cHandlerServices* services = Services(mOwner);
    if (!zombies || !services) return nullptr;
    cAIManager* ai = AI(mOwner);
    const cMiniGameManager* minigames = ai ? ai->GetMiniGameManager() : nullptr;
    const bool minigame = services->IsActiveOrMinigameRunning(-1) ||
                          (minigames && minigames->GetCurrentMiniGame() != cMiniGameManager::MINIGAME_NONE);
    // The position is corrected just outside minigames, for events that this machine handles too,
    // and without the half-position flag. The correction is written into the event, so the
    // machines that receive it make their zombie in the same place.
    if (!minigame && event.mRoutingMode != BROADCAST_NET_ONLY &&
        !(event.mFlags & cCreateZombieBroadcastEvent::FLAG_HALF_POSITION)) {
        COORD3 found;
        if (services->FindSpawnPoint(event.mPosition, &found)) {
            event.mPosition = found;
        } else {
            // When no spawn point is found, the fallback position is used and then moved by 2
            // along x. Starting from x = 0, three failures in a row give 0, 2 and 4 instead of
            // three zombies on one spot.
            event.mPosition = mFallbackSpawnPosition;
            mFallbackSpawnPosition.x += 2.0f;
        }
    }
    cZombieInfo* zombie = zombies->CreateZombie(event);
    // If the zombie cannot be made here, the others are not told of it.
    if (!zombie) return nullptr;
    // The zombie is marked just for the duration of the broadcast, during which
    // CreateZombieHandler runs here and picks it up. It must be cleared afterwards, or the next
    // creation arriving from a peer would take this zombie instead of making its own.
    mZombieBeingSent = zombie;
    Broadcast(event, sourceFile, line);
    mZombieBeingSent = nullptr;
    return zombie;
}

namespace broadcasthandlers {
namespace {

}  // namespace

// Gives the animation for the other half of a sliced zombie. Not all entries are two-way: in the
// general table 0xb1015c10 leads to 0xc7c10fa1, which itself leads to 0x57f2dd4d, so applying the
// function twice need not give the first value back. An animation without an entry is returned as
// it is.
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
    // This table answers differently for some of the same keys: 0xbf9d1312 gives 0x11ad3f72 here
    // but 0x1b44e908 in the general one. Keys found just in the general table stay unmirrored for
    // a slice by bone.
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

// Sorts a squared distance into 0, 1 or 100, for near, further off and out of range. Radius 10
// with factors 1.0 and 1.5 gives limits of 100 and 225, so 99 is 0, 100 is 1 and 225 is 100. The
// big factor is tested first; with a small factor below it, the middle ring would vanish.
int32_t ExplosionProximity(float radius, float distanceSquared, float bigFactor, float smallFactor) {
    const float big = radius * bigFactor;
    const float small = radius * smallFactor;
    if (distanceSquared < big * big) return 0;
    if (distanceSquared < small * small) return 1;
    return 100;
}

// Connects the event types to the handlers above, which are otherwise out of reach because they
// sit in an unnamed namespace. The index must be the type that the handler itself asks IsFor
// about, or the handler returns at its first line. A plain assignment replaces whatever the table
// held for that type.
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
    table[cZombieHitActorBroadcastEvent::TYPE] = ZombieHitActorHandler;
    table[cExplosiveExplodeBroadcastEvent::TYPE] = ExplosiveExplodeHandler;
    table[cZombieTakingDamageBroadcastEvent::TYPE] = ZombieTakingDamageHandler;
    table[cZombieKilledByBladcycleBroadcastEvent::TYPE] = ZombieKilledByBladcycleHandler;
    table[cAttachZombieToMoveableBroadcastEvent::TYPE] = AttachZombieToMoveableHandler;
    table[cZombieConstraintBroadcastEvent::TYPE] = ZombieConstraintHandler;
    table[cCreateZombieBroadcastEvent::TYPE] = CreateZombieHandler;
    table[cZombieGrappledVictimBroadcastEvent::TYPE] = ZombieGrappledVictimHandler;
    table[cZombieInteractWithObjectBroadcastEvent::TYPE] = ZombieInteractWithObjectHandler;
    table[cZombieSpawnAttachedToPropBroadcastEvent::TYPE] = ZombieSpawnAttachedToPropHandler;
    table[150] = SlotMachineDetachZombieHandler;
    table[cQueenBeeBehaviourChangeBroadcastEvent::TYPE] = QueenBeeBehaviourChangeHandler;
}

}  // namespace broadcasthandlers
