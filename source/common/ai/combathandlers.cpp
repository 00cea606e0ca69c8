// The handlers of actors hitting actors and of the down, death and revival of co-op players. Every
// machine runs them on the same event; health is changed here only for NPCs, a player's own machine
// keeps the player's.
#include <bit>
#include <cmath>
#include <cstdint>
#include <initializer_list>

#include "library/systemlib/common/debug.h"
#include "library/systemlib/common/timer.h"
#include "source/common/ai/broadcasthandlers.h"
#include "source/common/ai/environmentmanager/dynamicprop.h"
#include "source/common/ai/environmentmanager/launchers.h"
#include "source/common/ai/environmentmanager/weaponizedvehicle.h"
#include "source/common/ai/zombieinfo.h"
#include "source/common/assets/gameactors/gameactor.h"
#include "source/common/core/actormanager.h"
#include "source/common/core/broadcastevents.h"
#include "source/common/core/scene.h"

namespace broadcasthandlers {

// The values travel as a pointer into the initializer list's temporary array, which is gone once
// the call returns, so the receiver has to use them during the post. An empty list posts a count
// of 0. With no AI manager the event is dropped.
void PostAVEvent(cScene* owner, int32_t id, std::initializer_list<tAIWord> values) {
    cAIManager* ai = AI(owner);
    if (!ai) return;
    ai->GetHandlerServices().PostActorAVEvent(*ai, id, values.begin(), static_cast<int32_t>(values.size()));
}

// A null scene reads as time 0, so callers need no check of their own.
float SceneSeconds(const cScene* owner) { return owner ? TicksToSeconds(owner->GetClock()) : 0.0f; }

// Valid actions run from 0 to NUM_WEAPON_ACTIONS - 1. The value comes from an event, so it is
// checked here before it reaches an actor's status.
int32_t WeaponActionOrNone(int32_t value) {
    return value >= 0 && value < NUM_WEAPON_ACTIONS ? value : NO_WEAPON_ACTION;
}

int32_t RevivedHealth(float healValue) {
    // The heal value counts down from zero: -150 is half as much again.
    const float steps = std::trunc(healValue * -0.01f);
    return static_cast<int32_t>(FULL_HEALTH * (1.0f - steps));
}

namespace {

constexpr uint32_t PROXY_FILTER_DOWNED = 2140355;
constexpr uint32_t PROXY_FILTER_REVIVED = 0x131f9db;
constexpr int32_t AV_EVENT_REVIVE_COUNTDOWN = 132;
constexpr int32_t AV_EVENT_PARTNER_DOWNED = 133;
constexpr int32_t AV_EVENT_PLAYER_DOWNED = 134;
constexpr int32_t AV_EVENT_REVIVE_STEP = 136;
constexpr int32_t AV_EVENT_DOWN_ENDED = 137;
constexpr int32_t AV_EVENT_REVIVED_ALONE = 138;
constexpr int32_t ATTACH_LET_GO = 4;
constexpr int32_t BLOB_TYPE_GRAB = 23;
constexpr int32_t DROP_MODE_BLOB = 1;
constexpr int32_t REACTION_BLOB = 16;
constexpr int32_t ANIM_STATE_DOWNED = 383;
constexpr int32_t ANIM_STATE_GET_UP = 62;
constexpr int32_t ANIM_FLAGS_AT_ONCE = 3;
constexpr int32_t ANIM_STATE_REVIVING = 150;
constexpr int32_t ANIM_STATE_BEING_REVIVED = 627;
constexpr int32_t REVIVER_REQUEST_FLAGS = 2;
constexpr int32_t REVIVED_REQUEST_FLAGS = 10;
constexpr int32_t ACHIEVEMENT_REVIVER = 32;
constexpr const char* CARRIED_PARTNER = "cast_mirel";

// The word carries an address and no type: the receiver has to cast back to the very type that was
// passed, while the object still lives.
tAIWord Word(const void* pointer) { return reinterpret_cast<tAIWord>(pointer); }
// A float in a word whose type the notification leaves open: its bits, so nothing is cut.
tAIWord FloatWord(float value) { return static_cast<tAIWord>(std::bit_cast<uint32_t>(value)); }

// The new filter is set before the collision filter is updated, so that the update works from the
// new value.
void RestoreProxy(cHandlerServices& services, cGameActor* actor, uint32_t filter) {
    services.RestoreProxyMotionType(actor);
    services.SetProxyFilter(actor, filter);
    services.UpdateProxyCollisionFilter(actor);
}

// Only a player or an NPC may be named: anything else was no actor to the sender.
bool IsActor(const cGameActor* actor) { return actor && (actor->IsPlayer() || actor->IsNPC()); }

// The notification of a hit by the kinds of the two actors; the player row without the NPC attacker
// carries no contact point.
void NotifyHit(cAIManager& ai, cGameActor* attacker, cGameActor* victim, cDynamicProp* prop, int32_t attackType,
               float damage, const COORD3* contact) {
    // The boss test counts only together with the NPC test. An attacker that is no NPC takes the
    // last row of each group, whatever its control state says.
    const bool attackerNPC = attacker->IsNPC();
    const bool attackerBoss = attacker->IsPlayerControlState2();
    if (victim->IsPlayer()) {
        // In the rows that take words, the damage goes as FloatWord bits: 1.0 arrives as
        // 0x3F800000 and has to be cast back bit by bit, not converted as a number. The contact
        // word is the address of the event's own field and is good only while the event lives.
        if (attackerNPC && attackerBoss)
            ai.OnPlayerKnockedA(Word(attacker), Word(victim), Word(prop), attackType, FloatWord(damage), Word(contact));
        else if (attackerNPC)
            ai.OnPlayerKnockedC(Word(attacker), Word(victim), Word(prop), attackType, FloatWord(damage), Word(contact));
        else
            ai.OnPlayerKnockedB(attacker, victim, prop, attackType, damage);
    } else if (victim->IsPlayerControlState2()) {
        // The player test comes first, so this group holds bosses that are not players.
        if (attackerNPC && attackerBoss)
            ai.OnBossHitByBoss(Word(attacker), Word(victim), Word(prop), attackType, FloatWord(damage), Word(contact));
        else if (attackerNPC)
            ai.OnBossHitByNPC(attacker, victim, prop, attackType, damage, contact);
        else
            ai.OnWeaponHitObjectB(attacker, victim, prop, attackType, damage, contact);
    } else {
        // What is left is an ordinary NPC, because ActorHitActorHandler lets through only players
        // and NPCs.
        if (attackerNPC && attackerBoss)
            ai.OnBossDamagedNPC(attacker, victim, prop, attackType, damage, contact);
        else if (attackerNPC)
            ai.OnNotify66(attacker, victim, prop, attackType, damage, contact);
        else
            ai.OnWeaponHitObjectA(Word(attacker), Word(victim), Word(prop), attackType, FloatWord(damage),
                                  Word(contact));
    }
}

// The order is: the attacker's action, the victim's reaction, release from a zombie, the
// notification, and last the health of an ordinary NPC. Both actors have to be a player or an NPC,
// otherwise the whole event is dropped.
void ActorHitActorHandler(cScene* owner, const tBroadcastMessage& envelope, cBroadcastEvent* event) {
    if (!IsFor(envelope, event, cActorHitActorBroadcastEvent::TYPE)) return;
    auto* hit = static_cast<cActorHitActorBroadcastEvent*>(event);
    cAIManager* ai = AI(owner);
    cGameActor* attacker = hit->mAttacker;
    cGameActor* victim = hit->mVictim;
    if (!ai || !IsActor(attacker) || !IsActor(victim)) return;
    cHandlerServices& services = ai->GetHandlerServices();
    // An event that carries NO_WEAPON_ACTION itself maps to the same value and is not logged. Only
    // values outside the range that mean nothing are.
    if (hit->mAttackerValue != WeaponActionOrNone(hit->mAttackerValue))
        dbLog("ActorHitActor: weapon action %d is none of ours; the attacker plays none\n", hit->mAttackerValue);
    // The filtered value is stored even after a bad one was logged, so the attacker does not keep
    // the action of an earlier hit.
    attacker->GetStatusInfo().mCurrentAction = WeaponActionOrNone(hit->mAttackerValue);
    cHumanStatusInfo& status = victim->GetStatusInfo();
    if (status.mVehicle) status.mLastVehicleHitTime = SceneSeconds(owner);
    // The flag governs only the reaction and the knockback. A hit without it still frees the
    // victim from a zombie, is notified and costs an NPC its health.
    if (hit->mHitFlag) {
        status.RequestReaction(hit->mAttackType, hit->mHitDirection, hit->mDamage);
        status.ApplyKnockback(hit->mHitDirection, hit->mRerodiHitAirTime, hit->mRerodiHitDistance, hit->mDamage,
                              hit->mRerodiHitDamageSourcePos);
    }
    // A hit breaks a zombie's hold. The victim is freed first, then the zombie is let go with the
    // attacker's position, whereas a player who goes down uses the zombie's own position.
    if (cZombieInfo* holder = services.GetHoldingZombie(victim)) {
        FreeActorFromZombie(owner, victim, holder);
        LetZombieGoAt(owner, victim, holder, services.GetActorPosition(attacker));
    }
    // The notification goes out before the health changes, so a listener that reads the victim's
    // health sees the value from before this hit.
    NotifyHit(*ai, attacker, victim, hit->mProp, hit->mAttackType, hit->mDamage, &hit->mContactPoint);
    // A player's health belongs to the player's own machine, a boss's to its battle.
    if (!victim->IsNPC() || victim->IsPlayerControlState2()) return;
    // Health stops at zero: 30 health and 45 damage give -15, which is stored as 0. That makes the
    // exact comparison with 0.0f below a sound test for death.
    const float health = status.GetHealth() - hit->mDamage;
    status.SetHealth(health > 0.0f ? health : 0.0f);
    if (status.GetHealth() != 0.0f) return;
    services.SetDead(victim, true);
    // The mark is set only on the hit that brings the health to zero, and only when the attacker
    // is a player.
    if (attacker->IsPlayer()) status.mKilledByPlayer = true;
}

// Takes one of two paths: a grab of a player only makes him drop what he carries and reports it,
// while other blob hits take health and ask for a reaction.
void BlobHitActorHandler(cScene* owner, const tBroadcastMessage& envelope, cBroadcastEvent* event) {
    if (!IsFor(envelope, event, cBlobHitActorBroadcastEvent::TYPE)) return;
    auto* hit = static_cast<cBlobHitActorBroadcastEvent*>(event);
    cAIManager* ai = AI(owner);
    cGameActor* actor = hit->mActor;
    if (!ai || !IsActor(actor)) return;
    cHandlerServices& services = ai->GetHandlerServices();
    // A grab costs no health, hence the early return. The same blob type on an NPC goes on below
    // as an ordinary damaging hit.
    if (hit->mBlobType == BLOB_TYPE_GRAB && actor->IsPlayer()) {
        services.DropCarried(actor, DROP_MODE_BLOB);
        services.TellBlobTracker(actor);
        ai->OnNotify99(actor);
        return;
    }
    cHumanStatusInfo& status = actor->GetStatusInfo();
    const float old = status.GetHealth();
    // An actor already at zero is left alone, so further blob hits neither repeat the report nor
    // restart the reaction.
    if (old <= 0.0f) return;
    const float remaining = old - hit->mDamage;
    const float health = remaining > 0.0f ? remaining : 0.0f;
    // This keeps the full damage of the hit, not the health really lost: with 20 health and 50
    // damage it holds 50, while the report below says 20 to 0.
    status.mLastHitDamage = hit->mDamage;
    status.SetHealth(health);
    services.ReportActorEvent(actor, old, health, "blob");
    status.RequestReaction(REACTION_BLOB, hit->mHitDirection, hit->mDamage);
    if (actor->IsPlayer()) {
        // The notification takes the address of a record whose first entry is the actor. The
        // record lives on this stack frame, so it has to be read before the call returns.
        cGameActor* record[1] = {actor};
        ai->OnPlayerGrabbedByZombie(Word(record));
    }
}

void ActorClearPendingHitHandler(cScene*, const tBroadcastMessage& envelope, cBroadcastEvent* event) {
    // The cast below to the plain actor event relies on this type check.
    if (!IsFor(envelope, event, BROADCAST_TYPE_ACTOR_CLEAR_PENDING_HIT)) return;
    if (cGameActor* actor = static_cast<cActorBroadcastEvent*>(event)->mActor)
        actor->GetStatusInfo().mPendingHit = false;
}

// The other player of a two-player co-op game.
cGameActor* CoopPartner(cScene* owner, const cGameActor* player) {
    // Only indices 0 and 1 have a partner: 0 gives player 1 and 1 gives player 0. The owner must
    // not be null, and the result may be, so callers test it.
    if (player->mIndex != 0 && player->mIndex != 1) return nullptr;
    return owner->GetPlayer(player->mIndex == 0 ? 1 : 0);
}

// A scene without an actor manager, or without this NPC in it, counts as not carried.
bool IsCarriedPartnerCarried(cScene* owner, cHandlerServices& services) {
    cActorManager* actors = owner->GetActorManager();
    cGameActor* partner = actors ? actors->FindNPCByName(CARRIED_PARTNER, true) : nullptr;
    return partner && services.GetCarrier(partner);
}

// A co-op player goes down rather than dying while it may be revived; with both players down the
// game is over.
void PlayerKilledHandler(cScene* owner, const tBroadcastMessage& envelope, cBroadcastEvent* event) {
    if (!IsFor(envelope, event, cPlayerKilledBroadcastEvent::TYPE) || !owner) return;
    auto* killed = static_cast<cPlayerKilledBroadcastEvent*>(event);
    cAIManager* ai = AI(owner);
    cGameActor* source = killed->mActor;
    cGameActor* player = killed->mKiller;  // the actor killed, third on the wire
    if (!ai || !player) return;
    if (!player->IsPlayer()) {
        // For an actor that is no player this handler does no more than notify, and only in
        // control state 0.
        if (player->IsPlayerControlState0()) ai->OnNotify119(Word(source), player);
        return;
    }
    cHandlerServices& services = ai->GetHandlerServices();
    // What the player holds is let go before the down or death is settled, so this happens on all
    // the paths below.
    if (cProp* held = services.GetHeldObject(player)) {
        if (cProp* object = held->AsDynamicProp()) {
            cPlayerAttachToObjectDataBroadcastEvent letGo;
            letGo.Set(player, static_cast<cDynamicProp*>(object), ATTACH_LET_GO, false);
            // It is sent locally only: every machine runs this handler for the same event and
            // raises its own release, so sending it on would repeat it.
            Send(owner, letGo, BROADCAST_LOCAL_ONLY, __FILE__, __LINE__);
        }
    }
    RestoreProxy(services, player, PROXY_FILTER_DOWNED);
    const bool coop = services.IsCoopSession();
    cHumanStatusInfo& status = player->GetStatusInfo();
    if (coop) {
        cGameActor* partner = CoopPartner(owner, player);
        // The partner is already down, so nobody is left to revive either player. Both flags are
        // cleared and the game ends here, before the revival rules below are looked at.
        if (partner && partner->GetStatusInfo().mDowned) {
            status.mDowned = false;
            partner->GetStatusInfo().mDowned = false;
            PostAVEvent(owner, AV_EVENT_DOWN_ENDED, {});
            // When the killed player is the remote one, the partner is named in his place;
            // otherwise the killed player himself is.
            ai->OnActorKilled(source, killed->mProp, services.IsRemote(player) ? partner : player);
            services.SetGameOver();
            return;
        }
    }
    // While the named NPC is being carried there is no down state: the player goes straight to
    // OnActorKilled, even in co-op.
    if (!IsCarriedPartnerCarried(owner, services)) {
        const bool remote = services.IsRemote(player);
        // Going down needs both the event's flag and a co-op session. Without either one the
        // player dies, even if his partner still stands.
        if (killed->mFlag && coop) {
            if (status.mDowned) {
                if (remote) return;
                // A second event for a player already down turns the countdown into the gauge: a
                // countdown of 70 leaves FULL_HEALTH - 70. For a remote player the repeat is
                // ignored.
                status.mReviveGauge = FULL_HEALTH - status.mReviveCountdown;
            } else {
                // The flag is what a later event for the other player looks at to decide that the
                // game is over.
                status.mDowned = true;
                if (cZombieInfo* holder = services.GetHoldingZombie(player)) {
                    FreeActorFromZombie(owner, player, holder);
                    LetZombieGoAt(owner, player, holder, holder->GetPosition());
                }
                if (remote) {
                    // Each machine posts its own view of the down: for the remote player the event
                    // carries his peer record and the handler ends, for the local player the event
                    // below goes out.
                    PostAVEvent(owner, AV_EVENT_PARTNER_DOWNED, {services.GetPeerRecord(player->mIndex)});
                    return;
                }
            }
            // The local player gets here both on going down and on a repeated event while down.
            PostAVEvent(owner, AV_EVENT_PLAYER_DOWNED, {});
            return;
        }
        // This player cannot be revived: the down state ends, and control falls through to the
        // death notification below.
        status.mDowned = false;
        PostAVEvent(owner, AV_EVENT_DOWN_ENDED, {Word(player)});
    }
    ai->OnActorKilled(source, killed->mProp, player);
}

// There are two ways up: without a reviver the player stands up at once with full health, with one
// both actors are sent into a paired animation and the item decides the health.
void PlayerRevivalHandler(cScene* owner, const tBroadcastMessage& envelope, cBroadcastEvent* event) {
    if (!IsFor(envelope, event, cPlayerRevivalBroadcastEvent::TYPE) || !owner) return;
    auto* revival = static_cast<cPlayerRevivalBroadcastEvent*>(event);
    cAIManager* ai = AI(owner);
    cGameActor* player = revival->mRevived;
    if (!ai || !player || !player->IsPlayer()) return;
    cHandlerServices& services = ai->GetHandlerServices();
    // This replaces the filter that PlayerKilledHandler and the revival steps set while the player
    // was down.
    RestoreProxy(services, player, PROXY_FILTER_REVIVED);
    cHumanStatusInfo& status = player->GetStatusInfo();
    // A reviver that is neither a player nor an NPC is treated as none, so the player then gets up
    // alone.
    cGameActor* reviver = IsActor(revival->mReviving) ? revival->mReviving : nullptr;
    cDynamicProp* item = revival->mProp;
    if (!reviver) {
        ai->OnNotify98(player, nullptr);
        status.SetHealth(FULL_HEALTH);
        status.mDowned = false;
        status.mReviveCountdown = 0.0f;
        // The get-up animation starts only out of the downed state, so that it does not cut off
        // another animation already playing.
        if (services.GetAnimState(player) == ANIM_STATE_DOWNED)
            services.PlayAnimState(player, ANIM_STATE_GET_UP, ANIM_FLAGS_AT_ONCE);
        status.mGrapple.Reset();
        // The value is 1 for a remote player and 0 for the local one.
        PostAVEvent(owner, AV_EVENT_REVIVED_ALONE, {services.IsRemote(player) ? 1 : 0});
        return;
    }
    const COORD3 playerAt = services.GetActorPosition(player);
    const COORD3 reviverAt = services.GetActorPosition(reviver);
    // Headings are measured from +z toward +x. With the reviver at the origin and the player at x
    // = 1, the reviver turns to pi/2 and the player to -pi/2, so they face each other. On the same
    // spot both get 0.
    const float towardPlayer = std::atan2(playerAt.x - reviverAt.x, playerAt.z - reviverAt.z);
    const float towardReviver = std::atan2(reviverAt.x - playerAt.x, reviverAt.z - playerAt.z);
    // Each actor keeps the position read above and only his heading is new; the same item goes to
    // both requests.
    services.SetAnimRequest(reviver, ANIM_STATE_REVIVING, item, reviverAt, towardPlayer, REVIVER_REQUEST_FLAGS);
    services.SetAnimRequest(player, ANIM_STATE_BEING_REVIVED, item, playerAt, towardReviver, REVIVED_REQUEST_FLAGS);
    ai->OnNotify98(player, reviver);
    // No item info carries a revive bonus flag, so the revival's timed bonus effect never starts.
    status.SetHealth(static_cast<float>(RevivedHealth(item ? services.GetReviveHealValue(item) : 0.0f)));
    // Every machine runs this handler, so the award is limited to the one where the reviver is
    // local; otherwise each machine would give it.
    if (!services.IsRemote(reviver)) services.AwardAchievement(reviver, ACHIEVEMENT_REVIVER);
}

// The reviver's progress as a percent of the revival; a peer's value outside 0..100 is dropped.
void PlayerRevivalStepHandler(cScene* owner, const tBroadcastMessage& envelope, cBroadcastEvent* event) {
    if (!IsFor(envelope, event, cPlayerRevivalStepBroadcastEvent::TYPE) || !owner) return;
    auto* step = static_cast<cPlayerRevivalStepBroadcastEvent*>(event);
    cAIManager* ai = AI(owner);
    cGameActor* player = step->mActor;
    if (!ai || !player || !player->IsPlayer()) return;
    // Values above 100 are dropped silently, values below 0 with a log line. Both ends are valid:
    // 0 gives a countdown of 100 and 100 gives 0.
    if (step->mTimePercent < 0 || step->mTimePercent > 100) {
        if (step->mTimePercent < 0)
            dbLog("PlayerRevivalStep: %d percent is below nothing; dropped\n", step->mTimePercent);
        return;
    }
    cHandlerServices& services = ai->GetHandlerServices();
    // The countdown is what remains: a step of 30 percent stores and posts 70. PlayerKilledHandler
    // reads the stored value back for the gauge.
    const int32_t countdown = 100 - step->mTimePercent;
    player->GetStatusInfo().mReviveCountdown = static_cast<float>(countdown);
    PostAVEvent(owner, AV_EVENT_REVIVE_COUNTDOWN, {countdown});
    // The proxy is touched only when its filter is not the downed one, so a run of steps does not
    // restore it each time.
    if (services.GetProxyFilter(player) != PROXY_FILTER_DOWNED) RestoreProxy(services, player, PROXY_FILTER_DOWNED);
    if (step->mFlag) PostAVEvent(owner, AV_EVENT_REVIVE_STEP, {Word(player)});
}

}  // namespace

namespace {

// False if any component is infinite or not a number.
bool IsFinite(const COORD3& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

}  // namespace

// Every machine stores the shot in its gun; the gun's next update fires it. A peer's shot naming no gun
// here, or carrying ends that are not numbers, is dropped.
void GunShotFiredHandler(cScene* /*owner*/, const tBroadcastMessage& envelope, cBroadcastEvent* event) {
    if (!IsFor(envelope, event, cGunShotFiredBroadcastEvent::TYPE)) return;
    const auto& shot = *static_cast<cGunShotFiredBroadcastEvent*>(event);
    // A missing prop or extension leaves both the gun and the vehicle null, and the shot is
    // dropped below.
    cDynamicPropExtension* behaviour = shot.mProp != nullptr ? shot.mProp->GetExtension() : nullptr;
    cGun* gun = behaviour != nullptr ? behaviour->AsGun() : nullptr;
    cWeaponizedVehicle* vehicle = gun == nullptr && behaviour != nullptr ? behaviour->AsWeaponizedVehicle() : nullptr;
    if (gun == nullptr && vehicle == nullptr) {
        dbLog("GunShotFired: the shot names no gun, dropped\n");
        return;
    }
    // Ends too far apart for their distance to be a number would never land their bullet either.
    const COORD3 span = shot.mShotEndPosition - shot.mShotStartPosition;
    // The squared length is tested as well because finite ends can still overflow it: ends 1e20
    // apart give 1e40, beyond what a float holds.
    if (!IsFinite(shot.mShotStartPosition) || !IsFinite(shot.mShotEndPosition) || !IsFinite(shot.mShotDirection) ||
        !std::isfinite(shot.mShotSpread) || !std::isfinite(span.LengthSquared())) {
        dbLog("GunShotFired: a shot with ends that are not numbers, dropped\n");
        return;
    }
    // The kind says which pointer of the reference counts. If it is neither an actor nor a zombie,
    // both stay null and the shot still goes on without a shooter.
    cGameActor* shooter = shot.mShooter.mKind == tEventObjectRef::KIND_ACTOR ? shot.mShooter.mActor : nullptr;
    cZombieInfo* zombie = shot.mShooter.mKind == tEventObjectRef::KIND_ZOMBIE ? shot.mShooter.mZombie : nullptr;
    if (vehicle != nullptr) {
        // A vehicle's mount fires its bullet here, on every machine, as the shooter's machine aimed it.
        vehicle->ProcessShotEvent(shooter, shot.mShotStartPosition, shot.mShotEndPosition, shot.mShotDirection);
        return;
    }
    gun->ProcessShotEvent(shooter, zombie, shot.mShotStartPosition, shot.mShotEndPosition, shot.mShotDirection,
                          shot.mShotSpread);
}

// The event type is the index into the table, and each handler checks that type again before it
// casts. An entry under the wrong type would therefore have its events ignored rather than
// misread.
void RegisterCombatHandlers(tHandlerTable table) {
    table[cGunShotFiredBroadcastEvent::TYPE] = GunShotFiredHandler;
    table[cActorHitActorBroadcastEvent::TYPE] = ActorHitActorHandler;
    table[cBlobHitActorBroadcastEvent::TYPE] = BlobHitActorHandler;
    table[BROADCAST_TYPE_ACTOR_CLEAR_PENDING_HIT] = ActorClearPendingHitHandler;
    table[cPlayerKilledBroadcastEvent::TYPE] = PlayerKilledHandler;
    table[cPlayerRevivalBroadcastEvent::TYPE] = PlayerRevivalHandler;
    table[cPlayerRevivalStepBroadcastEvent::TYPE] = PlayerRevivalStepHandler;
}

}  // namespace broadcasthandlers
