// The handlers of actor and NPC events: NPCs spawned and removed, the scripted-scene records of the
// boss utilities, boss battles and boss states, NPC logic, the party and NPC voices. Every machine
// runs the same handler on the same event, so a peer's lists, slots and table indices are checked
// before they reach the actors.
#include <cmath>
#include <cstdint>
#include <cstring>

#include "library/systemlib/common/debug.h"
#include "library/systemlib/common/hash.h"
#include "source/common/ai/aimanager.h"
#include "source/common/ai/animatedsetpiece/animatedsetpiece.h"
#include "source/common/ai/battlemanager/battlemanager.h"
#include "source/common/ai/broadcasthandlers.h"
#include "source/common/ai/handlersupport.h"
#include "source/common/ai/npcai/bossstates/npcaibossstateinfo.h"
#include "source/common/ai/npcpartymanager/npcpartymanager.h"
#include "source/common/ai/zombieinfo.h"
#include "source/common/assets/assetfactoryobjects/item/actoritems.h"
#include "source/common/assets/gameactors/gameactor.h"
#include "source/common/core/actormanager.h"
#include "source/common/core/broadcastevents.h"
#include "source/common/core/scene.h"
#include "source/common/online/onlinesession.h"

namespace broadcasthandlers {

namespace {

constexpr int32_t KEEP_REGISTRATION = 1;
constexpr int32_t ATTACH_HOLD = 0;
constexpr int32_t AV_EVENT_BOSS_BATTLE_MESSAGE = 66;
constexpr int32_t AV_EVENT_SURVIVOR = 99;
constexpr int32_t AV_EVENT_PARTY = 126;
constexpr int32_t BATTLE_WITH_HELICOPTER = 6;
constexpr int32_t BATTLE_WITH_TIMING = 18;
constexpr int32_t BATTLE_WITH_THROW = 2;
constexpr int32_t NO_ANIM_STATE = cHumanStatusInfo::NO_ANIM_STATE;

// The result is a bare address with no type or lifetime attached. SetNPCLogicHandler passes the
// address of a field inside the event this way, so such a word is good only while the event itself
// lives.
tAIWord Word(const void* pointer) { return reinterpret_cast<tAIWord>(pointer); }

// A name a local sender may have filled to the brim: always terminated inside its field.
template <int32_t N>
void CopyField(char (&out)[N], const char* field) {
    // N is deduced from the destination alone, so the field must hold at least N bytes: all N are
    // copied, whatever the terminator's place. The last byte is then overwritten, so a name that
    // fills the field loses its final character; with N at 4, "ABCD" becomes "ABC".
    std::memcpy(out, field, N);
    out[N - 1] = '\0';
}

// The NPC of a definition in the slot the sender chose: a slot outside the ten is the sender's
// fault, and the spawn is dropped rather than given another slot.
void SpawnNPCHandler(cScene* owner, const tBroadcastMessage& envelope, cBroadcastEvent* event) {
    // The static_cast on the next line checks nothing at run time, so the type has to be tested
    // first. The handlers below open in the same order.
    if (!IsFor(envelope, event, cSpawnNPCBroadcastEvent::TYPE) || !owner) return;
    auto* spawn = static_cast<cSpawnNPCBroadcastEvent*>(event);
    cAIManager* ai = AI(owner);
    cActorManager* actors = owner->GetActorManager();
    if (!ai || !actors) return;
    if (spawn->mIndexToUse < 0 || spawn->mIndexToUse >= NUM_NPC_SLOTS) {
        dbLog("SpawnNPC: slot %d is none of the %d NPC slots; dropped\n", spawn->mIndexToUse, NUM_NPC_SLOTS);
        return;
    }
    cHandlerServices& services = ai->GetHandlerServices();
    char name[cSpawnNPCBroadcastEvent::NAME_LENGTH];
    CopyField(name, spawn->mName);
    cNPCItem* definition = services.FindNPCDefinition(name);
    // A name that no definition answers to ends the handler silently, before any actor or prop
    // exists.
    if (!definition) return;
    tSpawnNPCRequest request;
    request.mX = spawn->mPosition.x;
    request.mY = spawn->mPosition.y;
    request.mZ = spawn->mPosition.z;
    request.mHeading = spawn->mHeading;
    request.mCharacter = definition;
    request.mRegistrationFlag = spawn->mCinematicSkeleton == 0 ? 1 : 0;  // its own skeleton
    request.mRequestedSlot = spawn->mIndexToUse;
    cNPCActor* npc = actors->SpawnNPC(request);
    if (!npc) return;
    cHumanStatusInfo& status = npc->GetStatusInfo();
    // The activity and the party flag are written before the two service calls that follow, so
    // both calls receive an NPC that already carries them.
    SurvivorStatusOf(npc).SetActivity(spawn->mDefaultBehaviour);
    status.mPartyMember = spawn->mIsJoinedSurvivor;
    services.SetUpBehaviours(definition, npc);
    services.PrepareNPCStatus(npc, spawn->mGoToPoint);
    // The two states differ only in the middle value, 100 against 3. An NPC in neither state gets
    // no attraction from here.
    if (npc->IsPlayerControlState0())
        services.AddZombieAttraction(npc, 100.0f, 100.0f, 0.0f);
    else if (npc->IsPlayerControlState2())
        services.AddZombieAttraction(npc, 100.0f, 3.0f, 0.0f);
    // An empty spawn name makes no call, so the display name stays as the steps above left it.
    if (spawn->mSpawnName.GetText()[0]) services.SetDisplayName(npc, spawn->mSpawnName.GetText());
    char propName[cSpawnNPCBroadcastEvent::NAME_LENGTH];
    CopyField(propName, spawn->mPropName);
    // An NPC without a prop name is finished here; everything below concerns only what it holds.
    if (!propName[0]) return;
    cDynamicProp* prop =
        services.SpawnHeldProp(owner, propName, spawn->mPosition, spawn->mPlayerId, spawn->mRawInstanceId);
    if (!prop) return;
    // Zero, a negative durability or one that is no number fails this comparison, and the prop
    // keeps the health it was spawned with.
    if (spawn->mDurability > 0.0f) services.SetPropHealth(prop, spawn->mDurability);
    cPlayerAttachToObjectDataBroadcastEvent attach;
    attach.Set(npc, prop, ATTACH_HOLD, true);
    // The handler runs on every machine and each spawns its own copy of the prop, so the
    // attachment is sent only locally. Sent further, it would arrive once from each machine,
    // naming the sender's pair of NPC and prop.
    Send(owner, attach, BROADCAST_LOCAL_ONLY, __FILE__, __LINE__);
}

// Action 0 removes the listed NPCs, action 1 every NPC slot (the boss kept when the bit is set). A
// list longer than ten, or a player in it, is a peer's fault and removes nobody it names wrongly.
void DestroyNPCHandler(cScene* owner, const tBroadcastMessage& envelope, cBroadcastEvent* event) {
    if (!IsFor(envelope, event, cDestroyNPCBroadcastEvent::TYPE) || !owner) return;
    auto* destroy = static_cast<cDestroyNPCBroadcastEvent*>(event);
    cActorManager* actors = owner->GetActorManager();
    if (!actors) return;
    if (destroy->mAction == 0) {
        // A bad count drops the whole list instead of being clamped: with eleven entries
        // announced, nobody is removed. Without the test the loop below would read past the
        // event's array.
        if (destroy->mNumNPCs < 0 || destroy->mNumNPCs > cDestroyNPCBroadcastEvent::NUM_NPCS) {
            dbLog("DestroyNPC: a list of %d NPCs is more than ten; dropped\n", destroy->mNumNPCs);
            return;
        }
        for (int32_t i = 0; i < destroy->mNumNPCs; ++i) {
            cGameActor* npc = destroy->mNPCs[i];
            // An empty entry or a player is skipped by itself, and the remaining entries of the
            // list are still removed.
            if (npc && npc->IsNPC()) actors->DespawnNPC(npc, KEEP_REGISTRATION);
        }
    } else if (destroy->mAction == 1) {
        actors->DespawnAllNPCs(destroy->mFlag);
    }
}

// ---- Grapples between zombies and actors ----

constexpr int32_t SYNC_BONE_RELEASED = 34;
constexpr int32_t LIMB_CALLBACK_GRAPPLE = cHandlerServices::LIMB_CALLBACK_GRAPPLE;
constexpr int32_t LIMB_CALLBACK_SECOND = cHandlerServices::LIMB_CALLBACK_SECOND;
constexpr int32_t ATTACKER_KIND_ACTOR = 1;
constexpr int32_t MAX_STUCK_PROPS = 16;

// Marks both sides of a grapple: the flag and body part on the zombie, the status on the actor.
// The zombie and the actor are dereferenced without a test, because ZombieActorInteractHandler
// lets neither be null. EndGrapple later resets the body part and the actor's grapple marks.
void StartGrapple(cScene* owner, cHandlerServices& services, cZombieActorInteractBroadcastEvent& grapple) {
    cZombieInfo* zombie = grapple.mZombie;
    cGameActor* actor = grapple.mActor;
    zombie->mFlags |= cZombieInfo::FLAG_GRAPPLING;
    // The event's default, 56, forces nothing; neither does any other number that is not a state.
    if (IsRealZombieState(grapple.mForceZombieState))
        services.LockZombieDesiredState(zombie, grapple.mForceZombieState);
    tZombieBodyPart* part = zombie->mBodyPart;
    // Only the machine that owns the zombie pulls off the props stuck in it. The detach goes out
    // as a normal broadcast and not a local one, so if every machine sent it, the same prop would
    // be detached several times.
    if (services.IsZombieLocallyOwned(zombie)) {
        if (part) part->mGrappling = true;
        cDynamicProp* stuck[MAX_STUCK_PROPS] = {};
        int32_t count = services.GetZombieAttachedProps(zombie, stuck, MAX_STUCK_PROPS);
        // The service's count is held to the array's size: a count of 20 is cut to 16, and the
        // loop stays inside the array.
        if (count > MAX_STUCK_PROPS) count = MAX_STUCK_PROPS;
        for (int32_t i = 0; i < count; ++i) {
            if (!stuck[i]) continue;
            cDetachPropFromZombieBroadcastEvent detach(zombie, stuck[i]);
            Send(owner, detach, BROADCAST_NORMAL, __FILE__, __LINE__);
        }
    }
    // The holder and the bone are kept on the body part only while the zombie is updating. The
    // actor's status below receives the bone and the zombie in either case.
    if (zombie->GetUpdating() && part) {
        part->mGrabbedActor = actor;
        part->mGrappleSyncBone = grapple.mSyncBone;
    }
    cHumanStatusInfo& status = actor->GetStatusInfo();
    status.mGrappleSyncBone = grapple.mSyncBone;
    // A remote actor still gets the bone and the zombie recorded, but the grappled mark itself is
    // raised only for an actor this machine runs. EndGrapple lowers the mark without asking who
    // runs the actor.
    if (!services.IsRemote(actor)) status.mGrappled = true;
    status.mGrappledZombie = zombie;
}

void EndGrapple(cHandlerServices& services, cZombieInfo* zombie, cGameActor* actor) {
    cHumanStatusInfo& status = actor->GetStatusInfo();
    // The player's grapple is ended first, while the status still names the zombie and holds the
    // grappled mark; the next two lines wipe both.
    if (actor->IsPlayer()) services.EndPlayerGrapple(actor);
    status.mGrappled = false;
    status.mGrappledZombie = nullptr;
    services.ClearZombieOwnershipKind(zombie);
    // The holder is looked up afresh and may be someone other than the actor of this event. A held
    // zombie is released from its holder; one that nobody holds squirms if it has health left.
    // With health at 0 and no holder, its desired state is not touched.
    if (cGameActor* holder = services.GetZombieHoldingActor(zombie))
        services.ReleaseZombieFromActor(zombie, holder);
    else if (zombie->mHealth > 0.0f)
        services.SetZombieDesiredState(zombie, ZOMBIESTATE_SQUIRM);
    if (zombie->GetUpdating()) {
        if (tZombieBodyPart* part = zombie->mBodyPart) {
            part->mGrappling = false;
            part->mGrabbedActor = nullptr;
            // A bone number is written even though nobody is held any more; the next StartGrapple
            // replaces it with the bone its event names.
            part->mGrappleSyncBone = SYNC_BONE_RELEASED;
        }
    }
    // The body is placed last, after the zombie has been released or given its new desired state.
    // A zombie without a physics object has nothing to place.
    if (zombie->mPhysicsObject) services.PlaceZombieBody(zombie);
}

void ZombieActorInteractHandler(cScene* owner, const tBroadcastMessage& envelope, cBroadcastEvent* event) {
    if (!IsFor(envelope, event, cZombieActorInteractBroadcastEvent::TYPE)) return;
    auto* interact = static_cast<cZombieActorInteractBroadcastEvent*>(event);
    cHandlerServices* services = Services(owner);
    cZombieInfo* zombie = interact->mZombie;
    cGameActor* actor = interact->mActor;
    if (!services || !actor) return;
    // Action 5 concerns the actor alone, so it is handled before the zombie is tested; a reset
    // that names no zombie still works. The other actions all need both.
    if (interact->mAction == 5) {
        services->ResetActorGrapple(actor);
        return;
    }
    if (!zombie) return;
    switch (interact->mAction) {
        case 0:
            services->SpawnSeveredLimb(zombie, actor, 1, LIMB_CALLBACK_GRAPPLE);
            services->SpawnSeveredLimb(zombie, actor, 2, LIMB_CALLBACK_GRAPPLE);
            break;
        case 1: StartGrapple(owner, *services, *interact); break;
        case 2: EndGrapple(*services, zombie, actor); break;
        case 4:
            // The attacker is recorded before the limb comes off, so the zombie already names this
            // actor when the limb is spawned. Action 0 spawns its two limbs without recording an
            // attacker.
            services->SetZombieLastAttacker(zombie, actor, ATTACKER_KIND_ACTOR);
            services->SpawnSeveredLimb(zombie, actor, 0, LIMB_CALLBACK_SECOND);
            break;
        default: break;
    }
}

// ---- Taking NPCs along ----

constexpr int32_t NPC_MODE_CLIMBING_ON = 7;
constexpr int32_t ANIM_STATE_CLIMB_ON = 63;
constexpr int32_t ANIM_STATE_PICK_UP = 171;
constexpr int32_t ANIM_STATE_PUT_DOWN = 170;
constexpr int32_t ANIM_STATE_LET_GO = 62;
constexpr int32_t ANIM_STATE_NPC_LET_GO = 677;
constexpr int32_t ANIM_FLAGS_AT_ONCE = 3;
constexpr int32_t REQUEST_FLAGS = 2;
constexpr float NO_POSITION = -99999.0f;
constexpr int32_t CARRY_KIND_DROPS_SURVIVOR = 2;
constexpr int32_t INVENTORY_HANDS = 0;
constexpr const char* RETURNS_ITEM = "cast_mirel";

// Serves actions 0 and 3. The player and the NPC must both be set, which AttachToNPCHandler has
// tested. The order is arbitration, animations, the player's hands, and last the start of the
// carry.
void TakeNPCAlong(cScene* owner, cAIManager& ai, cAttachToNPCBroadcastEvent& attach) {
    cHandlerServices& services = ai.GetHandlerServices();
    cGameActor* player = attach.mActor;
    cGameActor* npc = attach.mSecondActor;
    // Only an arbitration result of 2 goes on. With any other, the function leaves before it has
    // played an animation, turned the camera or emptied the hands.
    if (services.ArbitrateAttachToNPC(owner, attach) != 2) return;
    // Either condition is enough: an NPC already in the climbing mode takes this branch under
    // action 0 too, and action 3 forces it whatever the mode. The camera heading is set only in
    // the other branch.
    if (npc->GetStatusInfo().mNpcMode == NPC_MODE_CLIMBING_ON || attach.mAction == 3) {
        services.PlayAnimState(npc, ANIM_STATE_CLIMB_ON, ANIM_FLAGS_AT_ONCE);
        services.PlayAnimState(player, ANIM_STATE_CLIMB_ON, ANIM_FLAGS_AT_ONCE);
    } else {
        // The camera belongs to the player at this machine, so a remote player's carry leaves it
        // alone.
        if (player->IsPlayer() && !services.IsRemote(player))
            services.SetCarryCameraHeading(
                CarryCameraHeading(services.GetActorHeading(player), services.GetCarryKind(npc)));
        // The marker value sits in y alone, while x and z stay 0; the same value also fills the
        // heading argument of both requests. A change to NO_POSITION therefore alters both
        // arguments.
        const COORD3 nowhere(0.0f, NO_POSITION, 0.0f);
        // Both requests name the NPC as the other actor, even the NPC's own, so the two animations
        // share one reference.
        services.SetActorAnimRequest(npc, ANIM_STATE_PICK_UP, npc, nowhere, NO_POSITION, REQUEST_FLAGS);
        services.SetActorAnimRequest(player, ANIM_STATE_PICK_UP, npc, nowhere, NO_POSITION, REQUEST_FLAGS);
    }
    if (npc->IsNPC() && player->IsPlayer()) npc->mBusy = false;
    if (cProp* held = services.GetHeldObject(player)) {
        // With the flag set, the held object is let go: the inventory is marked first and the
        // release notified after. Without it the item is only put away. Empty hands need neither.
        if (attach.mFlag) {
            services.SetInventoryDropMark(player);
            ai.NotifyPropReleased(player, held, 0);
        } else {
            services.PutAwayCurrentItem(player);
        }
    }
    ai.OnActorCarryStart(player, npc);
}

void LetNPCGo(cAIManager& ai, cGameActor* player, cGameActor* npc) {
    cHandlerServices& services = ai.GetHandlerServices();
    // An NPC that nobody carries is left alone, so a let-go that arrives after the carry is over
    // changes nothing.
    if (!services.GetCarrier(npc)) return;
    ai.OnActorCarryEnd(player, npc);
    // The carry kind is asked for after the carry has been ended above, so this test counts on
    // OnActorCarryEnd leaving the kind readable.
    if (npc->IsPlayerControlState0() && services.GetCarryKind(npc) == CARRY_KIND_DROPS_SURVIVOR)
        player->GetStatusInfo().mCarriedSurvivorDropped = true;
    // The NPC may have no character at all, hence the null test. The character is recognised by
    // the hash of its name, so renaming the item without changing the constant would stop the
    // refresh.
    const cNPCItem* character = npc->GetSpawnCharacter();
    if (character && character->GetNameHash() == HashName(RETURNS_ITEM))
        services.RefreshHeldItem(player, INVENTORY_HANDS);
}

// A player takes an NPC along, lets it go, or puts it down; both actors are needed.
void AttachToNPCHandler(cScene* owner, const tBroadcastMessage& envelope, cBroadcastEvent* event) {
    if (!IsFor(envelope, event, cAttachToNPCBroadcastEvent::TYPE) || !owner) return;
    auto* attach = static_cast<cAttachToNPCBroadcastEvent*>(event);
    cAIManager* ai = AI(owner);
    cGameActor* player = attach->mActor;
    cGameActor* npc = attach->mSecondActor;
    if (!ai || !player || !npc) return;
    cHandlerServices& services = ai->GetHandlerServices();
    // Actions 0 and 3 share one path, in which 3 forces the climb. Action 2 plays both let-go
    // animations and ends the carry directly, without the carrier test that action 1 makes. An
    // unknown action does nothing.
    switch (attach->mAction) {
        case 0:
        case 3: TakeNPCAlong(owner, *ai, *attach); break;
        case 1: LetNPCGo(*ai, player, npc); break;
        case 2:
            services.PlayAnimState(player, ANIM_STATE_LET_GO, ANIM_FLAGS_AT_ONCE);
            services.PlayAnimState(npc, ANIM_STATE_NPC_LET_GO, ANIM_FLAGS_AT_ONCE);
            ai->OnActorCarryEnd(player, npc);
            break;
        case 4:
            // The put-down starts at the player's own place and heading. This action only requests
            // the player's animation and does not call OnActorCarryEnd; actions 1 and 2 do that.
            services.SetActorAnimRequest(player, ANIM_STATE_PUT_DOWN, npc, services.GetActorPosition(player),
                                         services.GetActorHeading(player), REQUEST_FLAGS);
            break;
        default: break;
    }
}

// ---- The boss utilities' records of scripted scenes ----

void ActorScriptInfoHandler(cScene* owner, const tBroadcastMessage& envelope, cBroadcastEvent* event) {
    if (!IsFor(envelope, event, cActorScriptInfoBroadcastEvent::TYPE)) return;
    auto* info = static_cast<cActorScriptInfoBroadcastEvent*>(event);
    cHandlerServices* services = Services(owner);
    if (!services || !info->mActor) return;
    // All the values are tested before any is used, so the event is applied whole or not at all.
    // One infinite coordinate, for instance, discards a valid state and heading along with it.
    if (!IsPeerAnimState(info->mAnimState) || !IsFinitePoint(info->mPosition) || !std::isfinite(info->mHeading) ||
        !std::isfinite(info->mAnimFrame)) {
        dbPrintf("ActorScriptInfo: state %d or its place is out of bounds, ignored\n", info->mAnimState);
        return;
    }
    services->ForceScriptAction(info->mActor, info->mFlags, info->mPosition, info->mHeading, info->mAnimFrame,
                                info->mAnimState);
}

void ClearScriptInfoHandler(cScene* owner, const tBroadcastMessage& envelope, cBroadcastEvent* event) {
    if (!IsFor(envelope, event, BROADCAST_TYPE_CLEAR_SCRIPT_INFO)) return;
    cGameActor* actor = static_cast<cActorBroadcastEvent*>(event)->mActor;
    cHandlerServices* services = Services(owner);
    if (services && actor) services->ClearScriptAction(actor);
}

void PartnerScriptInfoHandler(cScene* owner, const tBroadcastMessage& envelope, cBroadcastEvent* event) {
    if (!IsFor(envelope, event, cPartnerScriptInfoBroadcastEvent::TYPE)) return;
    auto* info = static_cast<cPartnerScriptInfoBroadcastEvent*>(event);
    cHandlerServices* services = Services(owner);
    // One actor of the pair is enough here, unlike in the handlers that link, unlink or clear a
    // pair, which need both.
    if (!services || (!info->mActor && !info->mPartner)) return;
    // Both states are tested even when one of the actors is missing, so a bad state for the absent
    // one still discards the event.
    if (!IsPeerAnimState(info->mChildAnimState) || !IsPeerAnimState(info->mParentAnimState) ||
        !IsFinitePoint(info->mPos) || !std::isfinite(info->mRot)) {
        dbPrintf("PartnerScriptInfo: states %d and %d or their place are out of bounds, ignored\n",
                 info->mChildAnimState, info->mParentAnimState);
        return;
    }
    // With one of the two gone that one's state alone is played.
    services->SetPartnerScript(info->mActor, info->mPartner, *info);
}

void ClearPartnerScriptInfoHandler(cScene* owner, const tBroadcastMessage& envelope, cBroadcastEvent* event) {
    if (!IsFor(envelope, event, BROADCAST_TYPE_CLEAR_PARTNER_SCRIPT_INFO)) return;
    auto* pair = static_cast<cActorPairBroadcastEvent*>(event);
    cHandlerServices* services = Services(owner);
    if (services && pair->mActor && pair->mPartner) services->ClearPartnerScript(pair->mActor, pair->mPartner);
}

void ActorAnimPartnerHandler(cScene* owner, const tBroadcastMessage& envelope, cBroadcastEvent* event) {
    if (!IsFor(envelope, event, cActorAnimPartnerBroadcastEvent::TYPE)) return;
    auto* link = static_cast<cActorAnimPartnerBroadcastEvent*>(event);
    cHandlerServices* services = Services(owner);
    if (!IsPeerAnimState(link->mAnimState)) {
        dbPrintf("ActorAnimPartner: state %d is out of bounds, ignored\n", link->mAnimState);
        return;
    }
    // A link joins two actors, so with either missing nothing is done and nothing is logged.
    if (services && link->mActor && link->mPartner)
        services->LinkAnimPartners(link->mActor, link->mPartner, link->mFlag, link->mAnimState);
}

void ActorClearAnimPartnerHandler(cScene* owner, const tBroadcastMessage& envelope, cBroadcastEvent* event) {
    if (!IsFor(envelope, event, BROADCAST_TYPE_ACTOR_CLEAR_ANIM_PARTNER)) return;
    auto* pair = static_cast<cActorPairBroadcastEvent*>(event);
    cHandlerServices* services = Services(owner);
    if (services && pair->mActor && pair->mPartner) services->UnlinkAnimPartners(pair->mActor, pair->mPartner);
}

void ActorActorCollisionGroupHandler(cScene* owner, const tBroadcastMessage& envelope, cBroadcastEvent* event) {
    if (!IsFor(envelope, event, cActorActorCollisionGroupBroadcastEvent::TYPE)) return;
    auto* group = static_cast<cActorActorCollisionGroupBroadcastEvent*>(event);
    cHandlerServices* services = Services(owner);
    // Only a duration that is infinite or no number is refused here; zero and negative ones are
    // passed on to GroupActors as they are.
    if (!std::isfinite(group->mDuration)) {
        dbPrintf("ActorActorCollisionGroup: a duration that is no number, ignored\n");
        return;
    }
    // Without a second actor the first one's group ends.
    if (services && group->mActor) services->GroupActors(group->mActor, group->mSecondActor, group->mDuration);
}

void SurvivorEventDataHandler(cScene* owner, const tBroadcastMessage& envelope, cBroadcastEvent* event) {
    if (!IsFor(envelope, event, cSurvivorEventDataBroadcastEvent::TYPE)) return;
    auto* survivor = static_cast<cSurvivorEventDataBroadcastEvent*>(event);
    PostAVEvent(owner, AV_EVENT_SURVIVOR, {survivor->mSurvivorType, static_cast<tAIWord>(survivor->mNPCDefinition)});
}

void TrackZombifiedSurvivorHandler(cScene* owner, const tBroadcastMessage& envelope, cBroadcastEvent* event) {
    if (!IsFor(envelope, event, cTrackZombifiedSurvivorBroadcastEvent::TYPE)) return;
    auto* track = static_cast<cTrackZombifiedSurvivorBroadcastEvent*>(event);
    cHandlerServices* services = Services(owner);
    if (services && track->mZombieInfo) services->TrackZombifiedSurvivor(track->mNPCDefinition, track->mZombieInfo);
}

void SetActorAbsTransModePositionHandler(cScene* owner, const tBroadcastMessage& envelope, cBroadcastEvent* event) {
    if (!IsFor(envelope, event, cSetActorAbsTransModePositionBroadcastEvent::TYPE)) return;
    auto* mode = static_cast<cSetActorAbsTransModePositionBroadcastEvent*>(event);
    cHandlerServices* services = Services(owner);
    if (!services || !mode->mActor) return;
    // With the flag set, the root is taken from the actor's own bone and the position in the event
    // is not read.
    if (mode->mFlag)
        services->SetRootFromBone(mode->mActor);
    else
        services->SetAbsTransPosition(mode->mActor, mode->mPosition);
}

// ---- Boss battles and boss states ----

bool IsFinitePlacement(const COORD3& position, const QUAT& rotation) {
    // Each component has to be finite, and nothing more is asked: the rotation's length is not
    // tested, so a quaternion that is not normalised passes.
    return IsFinitePoint(position) && std::isfinite(rotation.x) && std::isfinite(rotation.y) &&
           std::isfinite(rotation.z) && std::isfinite(rotation.w);
}

// The battle a peer names, when the table has it; a type past the table is logged.
cBattleInterface* NamedBattle(cBattleManager& battles, int32_t type) {
    // The table is indexed from 0 to NUM_BATTLE_SLOTS - 1, so a type equal to the slot count is
    // already refused. Callers have to test the result, since null is the answer for such a type.
    if (type < 0 || type >= cBattleManager::NUM_BATTLE_SLOTS) {
        dbLog("BossBattleAction: battle %d is none of the %d battles; dropped\n", type,
              cBattleManager::NUM_BATTLE_SLOTS);
        return nullptr;
    }
    return battles.GetBattle(type);
}

void BossBattleActionHandler(cScene* owner, const tBroadcastMessage& envelope, cBroadcastEvent* event) {
    if (!IsFor(envelope, event, cBossBattleActionBroadcastEvent::TYPE)) return;
    auto* action = static_cast<cBossBattleActionBroadcastEvent*>(event);
    cAIManager* ai = AI(owner);
    if (!ai) return;
    // The message needs no battle, so it is handled before the battle manager is fetched and is
    // posted even when there is none.
    if (action->mAction == 4) {
        // The seconds are split for display: 125 is posted as 2 minutes and 5 seconds, 59 as 0 and
        // 59.
        const int32_t seconds = action->mSeconds;
        PostAVEvent(owner, AV_EVENT_BOSS_BATTLE_MESSAGE, {action->mMessageType, seconds / 60, seconds % 60});
        return;
    }
    cBattleManager* battles = ai->GetBattleManager();
    if (!battles) return;
    switch (action->mAction) {
        case 1:
            // HandleBattleResult takes the type as a number and not a battle, so the range is
            // tested here. NamedBattle is called only for the message it logs; its result is
            // dropped.
            if (action->mBattleType < 0 || action->mBattleType >= cBattleManager::NUM_BATTLE_SLOTS) {
                NamedBattle(*battles, action->mBattleType);
                return;
            }
            // The status must be 0 or 1 and the player 0 to 3. A result outside either range is
            // discarded before the battle manager sees it.
            if ((action->mCompletionStatus != 0 && action->mCompletionStatus != 1) || action->mPlayerId < 0 ||
                action->mPlayerId > 3) {
                dbLog("BossBattleAction: a result of status %d for player %d; dropped\n", action->mCompletionStatus,
                      action->mPlayerId);
                return;
            }
            battles->HandleBattleResult(action->mBattleType, action->mCompletionStatus, action->mPlayerId);
            break;
        case 2:
            // Only the host answers a client's request for the world enemies.
            if (!IsHostOrOffline()) {
                dbLog("BossBattleAction: a request for world enemies reached a client; dropped\n");
                return;
            }
            if (cBattleInterface* battle = NamedBattle(*battles, action->mBattleType)) battle->HandleBattleEvent(*action);
            break;
        case 3: {
            // The world enemies come to a client, and only from the host.
            if (IsHostOrOffline() || action->GetHeaderUser() != GetSessionHostUser()) {
                dbLog("BossBattleAction: world enemies from user %d, who is not the host, or on the host; dropped\n",
                      action->GetHeaderUser());
                return;
            }
            cBattleInterface* battle = NamedBattle(*battles, action->mBattleType);
            if (!battle) return;
            // The count is held against the event's array before the array and count are handed
            // over together. A count of 0 passes and delivers an empty list.
            if (action->mNumWorldEnemies < 0 ||
                action->mNumWorldEnemies > cBossBattleActionBroadcastEvent::NUM_WORLD_ENEMIES) {
                dbLog("BossBattleAction: %d enemies are more than the list holds; dropped\n", action->mNumWorldEnemies);
                return;
            }
            battle->TakeEnemies(action->mZombieIndex, action->mNumWorldEnemies);
            break;
        }
        case 5:
        case 6:
        case 7:
        case 8:
            // The helicopter's logic runs on the host: its alarm and placements are taken from it alone.
            if (!IsSentByHost(owner, *action)) {
                dbLog("BossBattleAction: a helicopter action from user %d, who is not the host; dropped\n",
                      action->GetHeaderUser());
                return;
            }
            // The two alarm actions share one call, with 5 switching the alarm on and 6 switching
            // it off. They leave the switch here, so the placement tests below apply only to 7 and
            // 8.
            if (action->mAction == 5 || action->mAction == 6) {
                if (cBattleInterface* battle = battles->GetBattle(BATTLE_WITH_HELICOPTER))
                    battle->SetCraneAlarm(action->mAction == 5);
                break;
            }
            {
                // The placement comes from a peer: its animation must be one the set piece can play and every
                // place and turn a number.
                const bool withCrane = action->mAction == 8;
                // The crane's place and turn are tested only for action 8. Action 7 still passes
                // them to PlaceHelicopter, untested and with withCrane false, so the receiver may
                // use them only when that argument is true.
                if (!IsFinitePlacement(action->mHeliPos, action->mHeliRot) ||
                    (withCrane && !IsFinitePlacement(action->mCranePos, action->mCraneRot))) {
                    dbLog("BossBattleAction: a helicopter placement that is no number; dropped\n");
                    return;
                }
                cAnimatedSetPiece* setPiece = ai->GetAnimatedSetPiece();
                tAnimation clip;
                // The clip is looked up only to prove that the hash names one; the battle is given
                // the hash, not the clip. Without a set piece no hash can be proved, and the
                // placement is dropped.
                if (setPiece == nullptr || !setPiece->FindClip(action->mAnimHash, &clip)) {
                    dbLog("BossBattleAction: helicopter animation 0x%08x names no animation; dropped\n",
                          action->mAnimHash);
                    return;
                }
                // When the table has no such battle, a valid placement is ignored without a
                // message.
                if (cBattleInterface* battle = battles->GetBattle(BATTLE_WITH_HELICOPTER))
                    battle->PlaceHelicopter(action->mAnimHash, action->mHeliPos, action->mHeliRot, action->mCranePos,
                                            action->mCraneRot, withCrane);
            }
            break;
        case 9:
            // The train's timing comes from a peer: only finite values, and only the host's.
            if (!std::isfinite(action->mTime) || !std::isfinite(action->mSpeed) ||
                !std::isfinite(action->mTargetSpeed)) {
                dbLog("BossBattleAction: a train timing that is no number; dropped\n");
                return;
            }
            if (!IsSentByHost(owner, *action)) {
                dbLog("BossBattleAction: a train timing from user %d, who is not the host; dropped\n",
                      action->GetHeaderUser());
                return;
            }
            if (cBattleInterface* battle = battles->GetBattle(BATTLE_WITH_TIMING))
                battle->SetTiming(action->mTime, action->mSpeed, action->mTargetSpeed);
            break;
        case 10:
            // The throw direction comes from a peer: one that is no number turns no throw.
            if (!std::isfinite(action->mThrowDir)) {
                dbLog("BossBattleAction: a throw direction that is no number; dropped\n");
                return;
            }
            if (cBattleInterface* battle = battles->GetBattle(BATTLE_WITH_THROW)) battle->SetThrowDirection(action->mThrowDir);
            break;
        case 11:
            // The end delta comes from a peer: a delta that is no number moves no end.
            if (!std::isfinite(action->mEndDeltaTime)) {
                dbLog("BossBattleAction: an end delta that is no number; dropped\n");
                return;
            }
            // The sender gives a distance in time, which is subtracted from the receiving battle's
            // own clock, so the two clocks need not agree. With Now at 100 and a delta of 2.5 the
            // end is set to 97.5; a delta of -5 puts it at 105. Only the first active battle is
            // changed.
            if (cBattleInterface* battle = battles->GetFirstActiveBattle())
                battle->SetEndTime(battle->Now() - action->mEndDeltaTime);
            break;
        default: break;
    }
}

// Applied on every machine alike: a target given is stored; else 52 swaps with the previous state;
// else the state of the boss's kind is entered. Only the boss's driver (the player machine that owns
// the NPC) or this machine changes a boss.
void BossStateChangeHandler(cScene* owner, const tBroadcastMessage& envelope, cBroadcastEvent* event) {
    if (!IsFor(envelope, event, cBossStateChangeBroadcastEvent::TYPE) || !owner) return;
    auto* change = static_cast<cBossStateChangeBroadcastEvent*>(event);
    const int32_t sender = change->GetHeaderUser();
    // With this machine's user at 0 and a boss driven by 2, changes from 0 and 2 pass and one from
    // 1 is dropped. The null test comes before GetPlayerIndex, so a change that names no boss is
    // not dropped here but goes on to ApplyBossStateChange.
    if (sender != owner->GetLocalUserPlayer() && change->mBoss != nullptr &&
        sender != change->mBoss->GetPlayerIndex()) {
        dbLog("BossStateChange: from user %d, who does not drive the boss; dropped\n", sender);
        return;
    }
    ApplyBossStateChange(change->mBoss, change->mTarget, change->mNewState, change->mTime, change->mFlag,
                         SceneSeconds(owner));
}

// ---- NPC logic, the party, voices ----

void SetNPCLogicHandler(cScene* owner, const tBroadcastMessage& envelope, cBroadcastEvent* event) {
    if (!IsFor(envelope, event, cSetNPCLogicBroadcastEvent::TYPE)) return;
    auto* logic = static_cast<cSetNPCLogicBroadcastEvent*>(event);
    cAIManager* ai = AI(owner);
    cGameActor* actor = logic->mActor;
    if (!ai || !actor) return;
    cHandlerServices& services = ai->GetHandlerServices();
    switch (logic->mAction) {
        case 0: ai->OnNotify112(actor); break;
        // The receiver gets the address of the point inside the event, not a copy, so it has to
        // read the point before the event goes away.
        case 1: ai->OnNotify113(actor, Word(&logic->mPoint)); break;
        case 4: {
            // The character's scripted flag: the survivor stops keeping its place when idle until its
            // item loads again.
            cNPCItem* character = actor->GetSpawnCharacter();
            // An actor without a character, or with one that is not a survivor, ends up with null
            // and is left alone. The flag is written to the item and not to the actor, so whoever
            // else reads the same item sees it too.
            if (cSurvivorItem* survivor = character ? character->As<cSurvivorItem>() : nullptr)
                survivor->mStaysPutOnIdleCopy = false;
            break;
        }
        case 5:
            services.SetAnimRequest(actor, logic->mScriptedAnimState, nullptr, logic->mPoint, logic->mScriptedRot,
                                    logic->mScriptedFlags);
            // The animation is requested first and the link made afterwards, with the event's
            // second actor in front. NO_ANIM_STATE goes with the link, as the state was already
            // given in the request.
            if (logic->mSecondActor) services.LinkAnimPartners(logic->mSecondActor, actor, true, NO_ANIM_STATE);
            break;
        case 6:
            // The partner is taken from the actor's status and not from the event, so this ends
            // whatever link the actor has now; without a partner nothing happens.
            if (cGameActor* partner = actor->GetStatusInfo().mAnimPartner.Get()) services.UnlinkAnimPartners(actor, partner);
            break;
        case 7: services.ClearMissionDialogue(actor); break;
        default: break;
    }
}

// The NPC's join request for the player: recorded on the NPC's status; the join goes ahead once every
// player of the session has asked (offline, the one player).
void MarkJoinRequest(cAIManager& ai, cGameActor* npc, const cGameActor* player) {
    if (!npc || !player || !player->IsPlayer()) return;
    // The index goes straight into the array of marks, so a player outside 0 to MAX_EVENT_PLAYERS
    // - 1 is ignored before anything is written.
    if (player->mIndex < 0 || player->mIndex >= MAX_EVENT_PLAYERS) return;
    cHumanStatusInfo& status = npc->GetStatusInfo();
    // Asking twice sets the same mark again, so a repeated request by one player cannot stand in
    // for another player's.
    status.mPartyMarks[player->mIndex] = true;
    cHandlerServices& services = ai.GetHandlerServices();
    if (services.IsOnlineCoop()) {
        int32_t players = services.GetSessionPlayerCount();
        // The session's count is clamped so that the loop stays within the marks. With three
        // players and marks set for 0 and 2, the loop returns at 1 and the join waits for that
        // player's request.
        if (players > MAX_EVENT_PLAYERS) players = MAX_EVENT_PLAYERS;
        for (int32_t i = 0; i < players; ++i)
            if (!status.mPartyMarks[i]) return;
    }
    // Reached at once when offline, or online after the last missing mark. The marks are not
    // cleared by this function, so while they stand a further request notifies again.
    ai.OnNotify117(Word(npc), 0);
}

void NPCPartyEventHandler(cScene* owner, const tBroadcastMessage& envelope, cBroadcastEvent* event) {
    if (!IsFor(envelope, event, cNPCPartyBroadcastEvent::TYPE)) return;
    auto* party = static_cast<cNPCPartyBroadcastEvent*>(event);
    cAIManager* ai = AI(owner);
    if (!ai) return;
    // The party manager may be missing, so each action that uses it tests for it. Actions 1, 3 and
    // 5 do not need it and work without one.
    cNPCPartyManager* members = ai->GetNPCPartyManager();
    switch (party->mAction) {
        case 1: MarkJoinRequest(*ai, party->mActors[0], party->mActors[1]); break;
        case 2:
            if (members && party->mActors[0]) members->AddMember(party->mActors[0]);
            break;
        case 3: PostAVEvent(owner, AV_EVENT_PARTY, {}); break;
        case 4:
            if (members) members->SetRemoteLeftBehind(static_cast<uint32_t>(party->mBitlist));
            break;
        case 5:
            if (party->mActors[0]) ai->OnNotify120(party->mActors[0], 0);
            break;
        case 6:
            // The deaths of left-behind members and doomed survivors are the host's decision.
            if (IsOnlineCoop() && party->GetHeaderUser() != GetSessionHostUser()) {
                dbLog("NPCPartyEvent: a doom from user %d, who is not the host; dropped\n", party->GetHeaderUser());
                return;
            }
            if (members) members->DoomSurvivor(static_cast<uint32_t>(party->mActorName));
            break;
        case 7:
            if (members) members->SetPartyBuff(party->mIsPartyBuff);
            break;
        default: dbLog("NPCPartyEvent: action %d is not a party action; dropped\n", party->mAction); break;
    }
}

void PlayNPCAudioEventDataHandler(cScene* owner, const tBroadcastMessage& envelope, cBroadcastEvent* event) {
    if (!IsFor(envelope, event, cPlayNPCAudioEventDataBroadcastEvent::TYPE)) return;
    auto* audio = static_cast<cPlayNPCAudioEventDataBroadcastEvent*>(event);
    cHandlerServices* services = Services(owner);
    cGameActor* actor = audio->mActor;
    if (!services || !actor || !services->IsActorAudioOn(actor)) return;
    // The raw field is checked before it is copied, because the copy would force a terminator onto
    // it. An unprintable name or a delay that is no number is logged and ignored.
    if (!IsPrintableName(audio->mAudioString, cPlayNPCAudioEventDataBroadcastEvent::NAME_LENGTH) ||
        !std::isfinite(audio->mDelay)) {
        dbPrintf("PlayNPCAudioEventData: the audio event's name is not a name, ignored\n");
        return;
    }
    char name[cPlayNPCAudioEventDataBroadcastEvent::NAME_LENGTH];
    CopyField(name, audio->mAudioString);
    // An empty name or an actor without health plays nothing and logs nothing; this is an ordinary
    // case, unlike the malformed name above.
    if (!name[0] || actor->GetStatusInfo().GetHealth() <= 0.0f) return;
    services->PlayNPCAudioEvent(actor, name, audio->mDelay);
}

}  // namespace

// Turns the player's heading half a circle, then corrects by carry kind: from heading 0, kind 1
// gives PI/2, kind 3 gives 0 and any other kind gives PI. TakeNPCAlong uses the result for the
// local player's camera.
float CarryCameraHeading(float playerHeading, int32_t carryKind) {
    constexpr float PI = 3.14159265f;
    float heading = playerHeading + PI;
    if (carryKind == 1) heading -= PI * 0.5f;
    if (carryKind == 3) heading += PI;
    // One subtraction is enough for a heading between -PI and PI: the largest sum, 3 PI for kind
    // 3, comes back to PI, and the smallest, -PI/2 for kind 1, needs no wrap. A heading of 3 with
    // kind 0 gives about 6.14 and is returned as about -0.14.
    if (heading > PI) heading -= 2.0f * PI;
    return heading;
}

// The handlers have internal linkage, so this table is how code outside reaches them, and a new
// one does nothing until it is entered here. Each entry's index must be the type its handler tests
// for, or the handler turns the event away. Two entries with one type would leave only the later.
void RegisterActorHandlers(tHandlerTable table) {
    table[cZombieActorInteractBroadcastEvent::TYPE] = ZombieActorInteractHandler;
    table[cAttachToNPCBroadcastEvent::TYPE] = AttachToNPCHandler;
    table[cSpawnNPCBroadcastEvent::TYPE] = SpawnNPCHandler;
    table[cDestroyNPCBroadcastEvent::TYPE] = DestroyNPCHandler;
    table[cActorScriptInfoBroadcastEvent::TYPE] = ActorScriptInfoHandler;
    table[BROADCAST_TYPE_CLEAR_SCRIPT_INFO] = ClearScriptInfoHandler;
    table[cPartnerScriptInfoBroadcastEvent::TYPE] = PartnerScriptInfoHandler;
    table[BROADCAST_TYPE_CLEAR_PARTNER_SCRIPT_INFO] = ClearPartnerScriptInfoHandler;
    table[cActorAnimPartnerBroadcastEvent::TYPE] = ActorAnimPartnerHandler;
    table[BROADCAST_TYPE_ACTOR_CLEAR_ANIM_PARTNER] = ActorClearAnimPartnerHandler;
    table[cActorActorCollisionGroupBroadcastEvent::TYPE] = ActorActorCollisionGroupHandler;
    table[cBossBattleActionBroadcastEvent::TYPE] = BossBattleActionHandler;
    table[cSurvivorEventDataBroadcastEvent::TYPE] = SurvivorEventDataHandler;
    table[cTrackZombifiedSurvivorBroadcastEvent::TYPE] = TrackZombifiedSurvivorHandler;
    table[cSetNPCLogicBroadcastEvent::TYPE] = SetNPCLogicHandler;
    table[cNPCPartyBroadcastEvent::TYPE] = NPCPartyEventHandler;
    table[cSetActorAbsTransModePositionBroadcastEvent::TYPE] = SetActorAbsTransModePositionHandler;
    table[cBossStateChangeBroadcastEvent::TYPE] = BossStateChangeHandler;
    table[cPlayNPCAudioEventDataBroadcastEvent::TYPE] = PlayNPCAudioEventDataHandler;
}

}  // namespace broadcasthandlers
