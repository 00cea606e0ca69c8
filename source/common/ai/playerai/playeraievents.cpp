// The player AI's own reactions to the game's AI events: the held item dropped on hurts, knocks and
// grabs, the weapon break, prop impacts and pushable collisions, melee wear, phone calls, watch mode,
// cinematics, object use and the protection timer, the rope follow, actor pairs and carrying, pause.
#include <cmath>
#include <cstring>

#include "library/physicslib/common/contactlistener.h"
#include "library/physicslib/common/physicsproxyobject.h"
#include "library/systemlib/common/debug.h"
#include "library/systemlib/common/hash.h"
#include "source/common/cinematic/cinematic.h"
#include "source/common/ai/aimanager.h"
#include "source/common/ai/broadcastmanager.h"
#include "source/common/ai/environmentmanager/dynamicprop.h"
#include "source/common/ai/environmentmanager/environmentmanager.h"
#include "source/common/ai/environmentmanager/playerweapon.h"
#include "source/common/ai/environmentmanager/propqueries.h"
#include "source/common/ai/environmentmanager/pushable.h"
#include "source/common/ai/environmentmanager/vehicle.h"
#include "source/common/ai/gameservices/contactpayload.h"
#include "source/common/ai/interface/playerinterface.h"
#include "source/common/ai/inventorymanager/inventorymanager.h"
#include "source/common/ai/minigamemanager/minigamemanager.h"
#include "source/common/ai/physics/worldphysics.h"
#include "source/common/ai/playerai/playerai.h"
#include "source/common/ai/playerai/playerai_local.h"
#include "source/common/ai/thememanager/thememanager.h"
#include "source/common/ai/zombieinfo.h"
#include "source/common/animation/animstatecontroller.h"
#include "source/common/assets/assetfactoryobjects/item/actoritems.h"
#include "source/common/assets/assetfactoryobjects/item/baseitem.h"
#include "source/common/assets/assetmanagers/zombiemanager/zombiemanager.h"
#include "source/common/assets/gameactors/actorstatusinfo/npcstatusinfo.h"
#include "source/common/assets/gameactors/humanactor.h"
#include "source/common/audio/audiomanager.h"
#include "source/common/cinematic/cinematicmanager.h"
#include "source/common/camera/cameradirector.h"
#include "source/common/core/actormanager.h"
#include "source/common/core/broadcastevents.h"
#include "source/common/core/scene.h"

namespace {

// SendLetGo passes this action for an item in the hand; a pushable is let go with its own event
// and mode instead.
constexpr int32_t ATTACH_LET_GO = 4;
// Sent as the attach type of event 20. HandlePropImpact sends the same event with 2, so the mode
// alone tells a let-go from an impact.
constexpr int32_t PUSHABLE_LET_GO = 1;
constexpr int32_t MOBILE_PROP_DETACH = 2;
constexpr int32_t ACTION_CLEAR_PENDING_HIT = 71;
constexpr int32_t TYPE_ATTACH_PUSHABLE = 20;
constexpr int32_t TYPE_ATTACH_MOBILE_PROP = 32;
constexpr int32_t BREAK_ANIM_STATE = 881;
constexpr uint32_t BREAK_ANIM_FLAGS = 0x4a;
constexpr float USE_END_ATTACK_DELAY = 2.0f;
constexpr float WATCH_RAY_UP = 1.0f;
// The ray starts this far above the feet and ends on the feet's own height, so it slopes down to
// the floor ahead instead of running level.
constexpr float WATCH_RAY_AHEAD = 1.1f;
constexpr float WATCH_STEP_BACK = 1.1f;
constexpr float WATCH_PROP_HIDE_HEIGHT = 1.2192148f;
constexpr float EXIT_SIDE_OFFSET = 0.6f;
// OnCinematicStart walks slots 0 to 13; an empty slot gives null and is passed over.
constexpr int32_t NUM_ACTOR_SLOTS = 14;
constexpr float ROPE_DISTANCE = 4.0f;
constexpr uint32_t PROXY_RESTORED_FILTER = 3258843u;  // 0x31B9DB
constexpr float CARRY_ASIDE = 0.75f;
// Pi / 6, that is 30 degrees in radians, given to the camera director beside the heading.
constexpr float CARRY_CAMERA_VALUE = 0.5235988f;
constexpr uint32_t PAUSE_FIRE_EVENT = 0x71b489e9u;
// At or above this speed a hitting prop counts at once, whether or not somebody uses it.
constexpr float PUSHABLE_FAST_HIT = 100.0f;
// A normal component above 0.9 means the contact faces within about 26 degrees of the world's x or
// z axis, as an upright wall along that axis would.
constexpr float ZOMBIE_NORMAL_SIDE = 0.9f;
// A normal with y at 0.99 or more lies within about 8 degrees of straight up: plain floor, which
// never throws a riding zombie off.
constexpr float ZOMBIE_NORMAL_UP = 0.99f;
constexpr float ZOMBIE_HEIGHT_BAND = 0.15240185f;

// The items a knock or a grab never makes the player drop.
constexpr const char* KEPT_ITEMS[] = {"Grenade", "MinigameElkHorn", "MascotMaskHat", "VodevidaFlare_PlayerVersion"};
// The cinematics after which a player's animation is set back, not its ride left.
constexpr const char* RESETTING_CINEMATICS[] = {"workbench1", "621_combo_bike_1", "622_combo_bike_2",
                                                "615_mirel_turns", "028_nightdead"};

// Null for a missing prop, a prop without an extension, and an extension of another kind. The
// collision handlers lean on this and pass unchecked props straight in.
cPushable* PushableOf(const cDynamicProp* prop) {
    cDynamicPropExtension* extension = prop != nullptr ? prop->GetExtension() : nullptr;
    return extension != nullptr ? extension->AsPushable() : nullptr;
}

// Gives null under the same conditions as PushableOf, so one test of the result covers the whole
// chain.
cVehicle* VehicleOf(const cDynamicProp* prop) {
    cDynamicPropExtension* extension = prop != nullptr ? prop->GetExtension() : nullptr;
    return extension != nullptr ? extension->AsVehicle() : nullptr;
}

cDynamicProp* PropOf(cDynamicPropExtension* object) { return object != nullptr ? object->GetOwner() : nullptr; }

// A pushable is in use while somebody pushes it or a zombie rides it.
bool IsInUse(const cPushable* pushable) {
    // Null counts as not in use, which lets callers pass the result of PushableOf without a check
    // of their own.
    return pushable != nullptr && (pushable->GetPusher() != nullptr || pushable->GetRider() != nullptr);
}

// An empty hand is not a gun, so OnMeleeHit still lets a weapon wear when the attacker holds
// nothing by the time the hit arrives.
bool IsGun(const cDynamicProp* prop) {
    cDynamicPropExtension* extension = prop != nullptr ? prop->GetExtension() : nullptr;
    return extension != nullptr && extension->AsGun() != nullptr;
}

// The prop kinds whose break lets a held zombie go, and the weapons whose wear the charge or the
// blow decides, are answered by the props' type records, which name none of them yet.
bool IsBreakingKind(const cDynamicProp*) { return false; }
bool IsChargedWeapon(const cDynamicProp*) { return false; }
bool IsStrikingWeapon(const cDynamicProp*) { return false; }

// Getting out at a cinematic: 0.6 along the vehicle's side axis, toward the side the actor sits on
// (its x in the vehicle's frame; 0 counts as positive).
void FillCinematicExit(cPlayerEnterExitVehicleBroadcastEvent& exit, cGameActor* actor, const cVehicle& vehicle) {
    constexpr int32_t EXIT_AT_POSITION = 6;
    const MATRIX44 world = vehicle.GetWorldMatrix();
    // The side axis is read from elements 0, 4 and 8 of the matrix and may still carry the
    // vehicle's scale.
    COORD3 side(world.m[0], world.m[4], world.m[8]);
    const COORD3 offset = actor->GetPosition() - world.GetTranslation();
    // Only the sign of the dot product is used, so the axis need not be of unit length yet. An
    // actor 0.3 to the negative side gives -1 and gets out on that side.
    const float sign = Dot(offset, side) >= 0.0f ? 1.0f : -1.0f;
    // Without this a scaled vehicle matrix would stretch the exit offset; with it the step is 0.6
    // whatever the scale.
    side.Normalize();
    exit.mActor = actor;
    exit.mProp = vehicle.GetOwner();
    exit.mAction = EXIT_AT_POSITION;
    exit.mSeatIndex = vehicle.GetSeatOfActor(actor);
    // The offset is added to the actor's own position, not to the seat or the vehicle's origin, so
    // the actor ends 0.6 farther out than it sits.
    exit.mSeatPosition = actor->GetPosition() + side * (EXIT_SIDE_OFFSET * sign);
}

// The actor of a parent link when it may use the prop: one whose status holds a pushable.
cGameActor* UsableActorOf(const tParentLink& link) {
    // The link's parent may be something other than an actor; GetActor then has to be checked
    // before its status is read.
    cGameActor* actor = link.mParent.GetActor();
    return actor != nullptr && actor->GetStatusInfo().mAttachedPushable.Get() != nullptr ? actor : nullptr;
}

// The events carry pointers as plain words. The cast checks nothing, so the word must really hold
// this type; a zero word becomes null, which the handlers test for.
cDynamicProp* ToProp(tAIWord word) { return reinterpret_cast<cDynamicProp*>(word); }
cGameActor* ToActor(tAIWord word) { return reinterpret_cast<cGameActor*>(word); }
const tCollisionReport* ToReport(tAIWord word) { return reinterpret_cast<const tCollisionReport*>(word); }

}  // namespace

// ---- Small services ----

cPlayerAI* cPlayerAI::Of(cAIManager& ai) {
    // Only the game's member factory makes a cPlayerAI in this slot; another factory's member is no
    // player AI, and the inventory stands for the game's classes.
    return ai.GetInventoryManager() != nullptr ? static_cast<cPlayerAI*>(ai.GetMember(AI_MEMBER_PLAYER_AI)) : nullptr;
}

// Null while the logic has no scene. Callers test the result each time instead of keeping it.
cAIManager* cPlayerAI::AI() const {
    cScene* scene = GetScene();
    return scene != nullptr ? scene->GetAIManager() : nullptr;
}

// Two links can be missing, the scene and its AI manager, and both end in null, so an inventory
// step is skipped rather than failing.
cInventoryManager* cPlayerAI::Inventory() const {
    cAIManager* ai = AI();
    return ai != nullptr ? ai->GetInventoryManager() : nullptr;
}

// An event is dropped without notice when the scene, the AI manager or the broadcast manager is
// missing. The file name passed on is this one; the line comes from the caller, so events sent
// through the helpers below show the helper's line.
void cPlayerAI::Send(cBroadcastEvent& event, int32_t line) {
    cAIManager* ai = AI();
    if (cBroadcastManager* broadcasts = ai != nullptr ? ai->GetBroadcastManager() : nullptr)
        broadcasts->Broadcast(event, __FILE__, line);
}

// Announces that the actor lets the prop go; nothing is changed on the actor here. Callers must
// check for a remote actor first, as this method does not.
void cPlayerAI::SendLetGo(cGameActor* actor, cDynamicProp* prop) {
    cPlayerAttachToObjectDataBroadcastEvent letGo;
    letGo.Set(actor, prop, ATTACH_LET_GO, true);
    Send(letGo, __LINE__);
}

// One event class serves several attachments: the type chooses between a pushable (20) and a
// mobile prop (32), and the mode says what happens to it.
void cPlayerAI::SendPlayerActorEvent(int32_t type, cGameActor* actor, cDynamicProp* prop, int32_t mode) {
    cAttachPropToPlayerBroadcastEvent event(type);
    event.mActor = actor;
    event.mProp = prop;
    event.mAttachType = mode;
    Send(event, __LINE__);
}

// ---- Dropping the held item ----

bool cPlayerAI::IsDroppableHeldItem(cGameActor* actor) const {
    // Remote actors are turned away here, so DropOnKnock can rely on this one test and never
    // announces a drop for a peer's player.
    if (gAutomatedPlayerEnabled || actor == nullptr || actor->IsRemote()) return false;
    cDynamicProp* held = actor->GetStatusInfo().GetHeldObject();
    if (held == nullptr) return false;
    // The phone is matched by name hash before the other tests; calls put it away themselves in
    // OnPhoneCallEnd.
    if (held->GetItemNameHash() == HashName("VardoWalkieTalkie")) return false;
    cDynamicPropExtension* extension = held->GetExtension();
    // An object whose parent link leads to an actor with an attached pushable stays in the hand.
    if (extension != nullptr && UsableActorOf(extension->mParentLink) != nullptr) return false;
    if (IsPickupCandidate(held)) return false;
    // The kept names are compared through the item definition, so a prop without one cannot be
    // judged and is not dropped.
    if (held->mItemDef == nullptr) return false;
    const char* name = held->mItemDef->GetName();
    // A definition without a name matches none of the kept items and so counts as droppable.
    for (const char* kept : KEPT_ITEMS)
        if (name != nullptr && std::strcmp(name, kept) == 0) return false;
    return true;
}

// True means a let-go was sent for an attached pushable. The hurt and knock handlers stop on true,
// so one blow does not cost the player both the pushable and the held item.
bool cPlayerAI::SendPushableAttachEvent(cGameActor* actor) {
    if (actor == nullptr || actor->IsRemote()) return false;
    cDynamicProp* pushable = actor->GetStatusInfo().mAttachedPushable.Get();
    if (pushable == nullptr) return false;
    SendPlayerActorEvent(TYPE_ATTACH_PUSHABLE, actor, pushable, PUSHABLE_LET_GO);
    return true;
}

void cPlayerAI::OnPlayerHurt(cZombieInfo*, cGameActor* actor, int32_t, float) {
    if (actor == nullptr) return;
    cHumanStatusInfo& status = actor->GetStatusInfo();
    // A player working at a combo station loses nothing to a hurt; this test must stay ahead of
    // the others, which would all send something.
    if (status.mComboStation.Get() != nullptr) return;
    // A seated player leaves the table instead of dropping an item, and the handler ends here even
    // when there is no AI manager to tell.
    if (status.mSeat != nullptr) {
        if (cAIManager* ai = AI()) ai->OnPokerTableLeft(actor, reinterpret_cast<cProp*>(status.mSeat));
        return;
    }
    // In these animation states the hurt only frees the grappled zombie; the weapon stays in the
    // hand.
    if (status.IsInAnimStateSet305() || status.IsInAnimState816()) {
        status.mGrapple.ReleaseGrappledZombie();
        return;
    }
    if (SendPushableAttachEvent(actor)) return;
    cDynamicProp* held = status.GetHeldObject();
    if (gAutomatedPlayerEnabled || held == nullptr || IsPickupCandidate(held) || IsMinigameArena() ||
        actor->IsRemote())
        return;
    const int32_t gameType = GetGameType();
    // In game types 6 and 7 the item falls only about half the time: a draw of 0.3 goes on to the
    // drop, 0.7 returns. Other game types never draw a number.
    if ((gameType == 6 || gameType == 7) && !(RandomUnit() < 0.5f)) return;
    dbLog("[PlayerAI] Player %d hurt by a zombie lets go of %s\n", actor->GetPlayerIndex(), held->GetName());
    SendLetGo(actor, held);
}

// Shared by the three knocks and the grab. With leaveWatch false, as for a grab, neither the watch
// nor an attached pushable is touched, and only the grappled zombie and the held item are dealt
// with.
void cPlayerAI::DropOnKnock(cGameActor* actor, bool leaveWatch) {
    if (actor == nullptr) return;
    cHumanStatusInfo& status = actor->GetStatusInfo();
    status.mGrapple.ReleaseGrappledZombie();
    if (leaveWatch && status.mEvents.mInWatchMode) {
        // The notice goes to the AI manager and not straight to OnWatchModeLeave. This class ends
        // the watch in its own OnCinematicInterrupt handler.
        if (cAIManager* ai = AI()) ai->OnCinematicInterrupt(actor);
    }
    if (leaveWatch && SendPushableAttachEvent(actor)) return;
    // Passing this test also proves that something is held, so the held object can be sent below
    // without another check.
    if (!IsDroppableHeldItem(actor)) return;
    SendLetGo(actor, status.GetHeldObject());
}

void cPlayerAI::OnPlayerKnockedA(tAIWord, tAIWord victim, tAIWord, tAIWord, tAIWord, tAIWord) {
    DropOnKnock(ToActor(victim), true);
}

void cPlayerAI::OnPlayerKnockedB(cGameActor*, cGameActor* victim, cProp*, int32_t, float) { DropOnKnock(victim, true); }

void cPlayerAI::OnPlayerKnockedC(tAIWord, tAIWord victim, tAIWord, tAIWord, tAIWord, tAIWord) {
    DropOnKnock(ToActor(victim), true);
}

void cPlayerAI::OnPlayerGrabbedByZombie(tAIWord record) {
    // The word points at a list of actor pointers and its first entry is the one grabbed. A null
    // record or entry ends at the null test in DropOnKnock.
    const auto* actors = reinterpret_cast<cGameActor* const*>(record);
    DropOnKnock(actors != nullptr ? actors[0] : nullptr, false);
}

void cPlayerAI::OnActorKilled(cGameActor*, cProp*, cGameActor* actor) {
    // Only a peer's player interrupts the watch: the local one's own fall ends it through its logics.
    if (actor == nullptr || !actor->IsRemote()) return;
    cScene* scene = GetScene();
    cGameActor* local = scene != nullptr ? GetPlayer(scene->GetLocalUserPlayer()) : nullptr;
    if (local == nullptr || !IsInWatchMode(*local)) return;
    // The interrupt names the local player, not the peer who fell: it is the local player's watch
    // that closes.
    if (cAIManager* ai = AI()) ai->OnCinematicInterrupt(local);
}

// ---- The weapon break ----

void cPlayerAI::HandleWeaponBreak(cGameActor* actor, cDynamicProp* prop) {
    if (actor == nullptr) return;
    // The prop may be null, for instance when only the break itself is known; the log then says
    // "weapon" with durability 0.
    dbLog("[PlayerAI] Player %d's %s breaks (durability %.1f)\n", actor->GetPlayerIndex(),
          prop != nullptr ? prop->GetName() : "weapon", prop != nullptr ? static_cast<double>(prop->mDurability) : 0.0);
    cAudioManager::Instance().PostAudioEvent("VardoWeaponBreak", "IsRemote", actor->IsRemote() ? 1 : 0);
    cHumanStatusInfo& status = actor->GetStatusInfo();
    // The zombie pointer is taken before the grapple is released, since it is still needed for the
    // zombie's own release. Both the grapple and mGrappledZombie are cleared, so neither goes on
    // naming a zombie that was let go.
    if (cZombieInfo* held = status.mGrapple.GetHeldZombie()) {
        if (IsBreakingKind(prop)) held->ReleaseFromActor(actor);
        status.mGrapple.ReleaseGrappledZombie();
        status.mGrappledZombie = nullptr;
    }
    // The break animation is requested at the actor's present place and heading, so it plays where
    // the actor stands.
    const COORD3 at = actor->GetPosition();
    status.SetAnimRequest(BREAK_ANIM_STATE, nullptr, nullptr, 0, at.x, at.y, at.z, actor->GetHeading(),
                          BREAK_ANIM_FLAGS);
    // The expiry sound is for a weapon with no durability left. A break called while some remains,
    // say 5.0, plays the break sound and animation alone.
    if (prop != nullptr && !(prop->mDurability > 0.0f)) {
        if (actor->IsRemote())
            cAudioManager::Instance().PostAudioEvent("PropExpired", "IsRemote", 1);
        else
            cAudioManager::Instance().PostEventByName("PropExpired");
    }
}

void cPlayerAI::HandlePropExpired(cGameActor* actor, cDynamicProp* prop) {
    constexpr uint32_t NO_BREAK_FLAG = 0x200000;
    // Only actors with a player index from 0 to NUM_PLAYERS - 1 go through the break; an actor
    // with a negative index is ignored.
    if (actor == nullptr || actor->GetPlayerIndex() < 0 || actor->GetPlayerIndex() >= NUM_PLAYERS) return;
    // The flag sits on the prop's transform and holds back the whole break, sounds and animation
    // included. A prop without a transform cannot carry it and breaks as usual.
    if (prop != nullptr && prop->mTransform != nullptr && (prop->mTransform->mFlag & NO_BREAK_FLAG) != 0) return;
    HandleWeaponBreak(actor, prop);
}

// ---- Melee hits ----

void cPlayerAI::OnMeleeHit(cGameActor* attacker, cZombieInfo* zombie, cProp* prop, int32_t kind, float strength,
                           tAIWord hit) {
    constexpr int32_t NO_WEAR_KIND = 30;
    constexpr float CHARGE_WEAR = 0.2f;
    // The game hands over a general prop; one that is not a dynamic prop becomes null, and then
    // both the wear and the hit reactions below are skipped.
    cDynamicProp* weapon = prop != nullptr ? static_cast<cDynamicProp*>(prop->AsDynamicProp()) : nullptr;
    if (attacker != nullptr && weapon != nullptr) {
        const cHumanStatusInfo& status = attacker->GetStatusInfo();
        const int32_t state = status.GetCurrentAnimState();
        // A blow of strength 0 on a zombie already dead must not wear the weapon. With any other
        // strength the dead zombie counts like a living one.
        const bool deadStill = zombie != nullptr && zombie->GetUpdateInfo() != nullptr &&
                               zombie->GetState() == ZOMBIESTATE_DEAD && strength == 0.0f;
        // The gun test looks at what the attacker holds now, not at the weapon of the hit.
        // Animation states 803 and 804 and hits of kind 30 never wear the weapon.
        bool wears = !IsGun(status.GetHeldObject()) && !deadStill && state != 803 && state != 804 &&
                     kind != NO_WEAR_KIND;
        // A charged weapon wears only from a charge of 0.2 on; another striking weapon only by a blow.
        if (wears && IsChargedWeapon(weapon))
            wears = status.mThrowCharge >= CHARGE_WEAR;
        else if (wears && IsStrikingWeapon(weapon))
            wears = strength > 0.0f;
        if (wears) {
            cAIManager* ai = AI();
            // The amount of wear is left to the theme manager; without one the hit goes on and the
            // weapon does not wear.
            if (cThemeManager* themes = ai != nullptr ? ai->GetThemeManager() : nullptr)
                themes->ApplyThemeWeightToProp(weapon);
        }
    }
    // This comes after the wear step and so reads the durability that step left. With none
    // remaining, the weapon's hit reactions below do not run.
    if (weapon == nullptr || zombie == nullptr || !(weapon->mDurability > 0.0f)) return;
    // Only the machine whose actor swung counts the weapon's hit: every machine hears of the blow. The
    // blasts' own reactions (hit type 16) come back here as hits of the weapon and count for nothing.
    constexpr int32_t AIR_BLAST_HIT_TYPE = 16;
    cDynamicPropExtension* extension = weapon->GetExtension();
    if (cPlayerWeapon* held = extension != nullptr ? extension->AsPlayerWeapon() : nullptr) {
        if (attacker != nullptr && !attacker->IsRemote() && kind != AIR_BLAST_HIT_TYPE)
            held->OnHitZombie(attacker, zombie);
    }
    // The last word points at the damage event, or is zero. Without an event the reaction gets
    // null flags, which differs from flags of 0, and a zero travel direction.
    const auto* event = reinterpret_cast<const cZombieTakingDamageBroadcastEvent*>(hit);
    const uint64_t flags = event != nullptr ? event->mPackedDataU64 : 0u;
    cZombieInfo::tHeldWeaponTarget target;
    target.mZombie = zombie;
    cZombieInfo::OnHeldWeaponHit(this, attacker, weapon, target, event != nullptr ? &flags : nullptr,
                                 event != nullptr ? event->mSliceTravelDir : COORD3(0.0f, 0.0f, 0.0f));
    // The zombie is remembered as aim target only for this machine's own attacker, and only when
    // the held object's parent link has a child. A handle is stored instead of a pointer.
    if (attacker != nullptr && !attacker->IsRemote()) {
        cDynamicProp* held = attacker->GetStatusInfo().GetHeldObject();
        cDynamicPropExtension* heldObject = held != nullptr ? held->GetExtension() : nullptr;
        if (heldObject != nullptr && heldObject->mParentLink.mChild.mKind != tObjectReference::KIND_NONE)
            attacker->GetStatusInfo().mAnimEvents.mAimTargetZombie = tZombieHandle::Of(zombie);
    }
}

// ---- Prop impacts and pushables ----

void cPlayerAI::TryKnockPropPassengers(cDynamicProp* prop, const tCollisionReport* contact, bool suppress) {
    // The ride data (the minimum speed and impact that knock riders off) belong to the rideable props'
    // definitions, which carry none yet: without ride data nothing is knocked.
    (void)prop;
    (void)contact;
    (void)suppress;
}

// Rejects just one case: a prop with a physics body that is not active, moves at a speed above 0
// and below 100, and is used by nobody. At speed 12 an empty, unpushed prop is rejected, while the
// same prop at 0 or 100 passes.
bool cPlayerAI::PassesPushableHitFilter(const cDynamicProp* other, bool withDrivenVehicle) const {
    if (other == nullptr) return true;
    cPhysicsObject* body = other->GetPhysicsObject();
    if (body == nullptr || other->IsActive()) return true;
    const float speed = other->GetLinearVelocity().Length();
    if (speed >= PUSHABLE_FAST_HIT || speed == 0.0f) return true;
    // HandlePushableHit asks for the driver test and OnPushableCollision does not. Seat 0 is the
    // one that counts; passengers elsewhere do not make the vehicle driven.
    if (withDrivenVehicle) {
        if (const cVehicle* vehicle = VehicleOf(other))
            if (vehicle->GetSeatOccupant(0) != nullptr) return true;
    }
    return IsInUse(PushableOf(other));
}

// Here the filter judges the other prop, the one that struck, and never the pushable itself.
void cPlayerAI::HandlePushableHit(cPushable* pushable, cDynamicProp* other, const tCollisionReport* contact) {
    if (pushable == nullptr || !PassesPushableHitFilter(other, true)) return;
    HandlePropImpact(pushable, contact, false);
}

// A riding zombie takes the impact before a pusher does: with a rider aboard the method always
// ends in its branch, and the pusher is not looked at.
void cPlayerAI::HandlePropImpact(cPushable* pushable, const tCollisionReport* contact, bool force) {
    if (pushable == nullptr || contact == nullptr) return;
    cDynamicProp* prop = PropOf(pushable);
    if (cZombieInfo* zombie = pushable->GetRider()) {
        const COORD3& n = contact->mNormal;
        // Height is measured from the zombie's position, up or down alike, so a contact well below
        // it counts as much as one well above.
        const float height = std::fabs(contact->mPosition.y - zombie->GetPosition().y);
        // Walls count by their side normal. A slope counts when it is no flat floor and lies
        // outside the height band, or when forced: a normal of (0, 0.98, 0.2) counts at a height
        // of 0.3 but at 0.05 only with force. Flat floor, y = 1, does not count even with force.
        const bool counts = std::fabs(n.x) > ZOMBIE_NORMAL_SIDE || std::fabs(n.z) > ZOMBIE_NORMAL_SIDE ||
                            (n.y < ZOMBIE_NORMAL_UP && (height > ZOMBIE_HEIGHT_BAND || force));
        if (!counts) return;
        // The impact is sent as an interaction of the zombie with the prop; the rider is not taken
        // off here.
        cZombieInteractWithObjectBroadcastEvent interact;
        interact.mAction = 1;
        interact.mZombie = zombie;
        interact.mProp = prop;
        Send(interact, __LINE__);
        return;
    }
    cGameActor* pusher = pushable->GetPusher();
    // Contacts of a peer's pusher are left to the peer, so one impact is not announced by two
    // machines.
    if (pusher == nullptr || pusher->IsRemote()) return;
    // The contact is reported before force is considered, so the pushable hears of a forced impact
    // as well.
    const bool hit = pushable->OnContact(contact->mPosition, contact->mNormal, contact->mDistance);
    if (hit || force) {
        // A pushable without durability left still takes the contact above, but no impact event
        // goes out for it.
        if (prop != nullptr && prop->mDurability > 0.0f) SendPlayerActorEvent(TYPE_ATTACH_PUSHABLE, pusher, prop, 2);
    }
}

void cPlayerAI::OnPushableCollision(cPushable* pushable, cPushable* other, const tCollisionReport* contact,
                                    int32_t animState) {
    if (pushable == nullptr) return;
    if (other != nullptr && !PassesPushableHitFilter(PropOf(other), false)) return;
    (void)animState;
    cGameActor* pusher = pushable->GetPusher();
    // Unlike HandlePropImpact, this only reports the contact to the pushable. What OnContact
    // returns is not used and no event is sent.
    if (pusher != nullptr && !pusher->IsRemote() && contact != nullptr)
        pushable->OnContact(contact->mPosition, contact->mNormal, contact->mDistance);
}

void cPlayerAI::OnPropHitProp(tAIWord propWord, tAIWord otherWord, tAIWord contact, tAIWord) {
    const cDynamicProp* other = ToProp(otherWord);
    TryKnockPropPassengers(ToProp(propWord), ToReport(contact), other != nullptr && other->HasRenderModel());
}

void cPlayerAI::OnVehiclePropHit(tAIWord vehicleWord, tAIWord otherWord, tAIWord contactWord, tAIWord) {
    // The contacts name the vehicle by its game object.
    cDynamicProp* vehicle = PropOf(reinterpret_cast<cVehicle*>(vehicleWord));
    const tCollisionReport* contact = ToReport(contactWord);
    if (vehicle == nullptr) return;
    // The vehicle is the striking prop here, so its speed and its driver decide whether the
    // pushable feels the hit.
    if (cPushable* pushable = PushableOf(ToProp(otherWord))) HandlePushableHit(pushable, vehicle, contact);
    TryKnockPropPassengers(vehicle, contact, false);
}

void cPlayerAI::OnPropHitStatic(cVehicle* vehicle, cVehicle*, const tPhysicsContact* contact) {
    if (vehicle == nullptr || contact == nullptr) return;
    // The raw contact is unpacked into a report of the common form. It lives on the stack and may
    // be used only during the call.
    const tCollisionReport report = ReadContactPayload(*contact);
    TryKnockPropPassengers(PropOf(vehicle), &report, false);
}

void cPlayerAI::OnPropHitWorld(tAIWord propWord, tAIWord, tAIWord contact, tAIWord) {
    cPushable* pushable = PushableOf(ToProp(propWord));
    // A pushable left standing ignores the world: with neither pusher nor rider there is nobody to
    // pass the impact to.
    if (IsInUse(pushable)) HandlePropImpact(pushable, ToReport(contact), false);
}

// Both words are props in spite of the name. Either may be the pushable, so both are tried.
void cPlayerAI::OnPropHitActor(tAIWord propWord, tAIWord otherWord, tAIWord contactWord) {
    cDynamicProp* prop = ToProp(propWord);
    cDynamicProp* other = ToProp(otherWord);
    const tCollisionReport* contact = ToReport(contactWord);
    cPushable* mine = PushableOf(prop);
    cPushable* theirs = PushableOf(other);
    if (mine != nullptr && theirs != nullptr && IsMinigameArena()) {
        // While an impact of either pushable is still active no further one is sent, so a lasting
        // contact does not raise an arbitration for each report.
        if (mine->IsImpactActive() || theirs->IsImpactActive() || contact == nullptr) return;
        // In the arena neither side settles the collision here. The event carries the contact and
        // both sides in matching order: index 0 and velocity A belong to the first prop, index 1
        // and velocity B to the second.
        cMinigameWheelbarrowCollisionArbitrationBroadcastEvent arbitration;
        arbitration.mPushables[0] = prop;
        arbitration.mPushables[1] = other;
        arbitration.mPoint = contact->mPosition;
        arbitration.mNormal = contact->mNormal;
        arbitration.mDistance = contact->mDistance;
        arbitration.mPushable1Velocity = contact->mVelocityA;
        arbitration.mPushable2Velocity = contact->mVelocityB;
        // States 624 and 625 are reported as no state, the same as a pushable without a pusher;
        // any other state goes out unchanged.
        auto stateOf = [](const cPushable* pushable) {
            const cGameActor* pusher = pushable->GetPusher();
            const int32_t state = pusher != nullptr ? pusher->GetCurrentAnimState(3) : NO_ANIM_STATE;
            return state == 624 || state == 625 ? NO_ANIM_STATE : state;
        };
        arbitration.mPushable1AnimState = stateOf(mine);
        arbitration.mPushable2AnimState = stateOf(theirs);
        Send(arbitration, __LINE__);
        return;
    }
    // When both are pushables outside the arena, only the first is handled, with the second as the
    // striking prop. The contact is not worked through twice.
    if (mine != nullptr)
        HandlePushableHit(mine, other, contact);
    else if (theirs != nullptr)
        HandlePushableHit(theirs, prop, contact);
}

// ---- Phone calls ----

void cPlayerAI::OnPhoneCallStart(bool flag, cGameActor* actor) {
    if (!flag || actor == nullptr) return;
    const int32_t mission = GetMissionState();
    // A call starts only in mission states 2 and 3, or in any state when mForcedCall is set.
    if (!(mission == 2 || mission == 3 || mForcedCall)) return;
    cHumanStatusInfo& status = actor->GetStatusInfo();
    // The call is recorded before the busy states are tested, so a grappled player is on the phone
    // too and merely keeps the item in hand.
    status.mOnPhone = true;
    status.mPhoneRequested = false;
    if (status.IsInAnimStateSet305() || status.IsInAnimState816() || status.mGrappled) return;
    if (cDynamicProp* held = status.GetHeldObject(); held != nullptr && !actor->IsRemote()) SendLetGo(actor, held);
}

void cPlayerAI::OnPhoneCallEnd(cGameActor* actor) {
    if (actor == nullptr) return;
    cHumanStatusInfo& status = actor->GetStatusInfo();
    // In the same busy states that kept the item at the start, the phone and the hand are left
    // alone. The call's flags are still cleared at the end.
    if (!(status.IsInAnimStateSet305() || status.IsInAnimState816() || status.mGrappled)) {
        cDynamicProp* phone = status.mWalkieTalkieProp.Get();
        if (phone != nullptr) {
            // The let-go is sent before the phone is hidden, and only by the machine that plays
            // the actor; hiding happens for remote actors as well.
            if (!actor->IsRemote() && status.GetHeldObject() == phone) SendLetGo(actor, phone);
            phone->SetHidden(true, GetScene(), 0);
        }
        // A seated player does not get the inventory item back in the hand when the call ends.
        if (status.mSeat == nullptr) {
            if (cInventoryManager* inventory = Inventory()) inventory->RefreshHeldItem(actor);
        }
    }
    status.mOnPhone = false;
    // The forced call belongs to the player AI, not to an actor: the end of one actor's call
    // clears it for all.
    mForcedCall = false;
}

// ---- Watch mode ----

void cPlayerAI::OnWatchModeEnter(cGameActor* actor) {
    if (actor == nullptr) return;
    cHumanStatusInfo& status = actor->GetStatusInfo();
    cDynamicProp* held = status.GetHeldObject();
    cInventoryManager* inventory = Inventory();
    // Asked once, before anything is put away, because the held object may no longer be in the
    // hand afterwards. A pickup candidate is stored or dropped, anything else is stowed.
    const bool candidate = held != nullptr && IsPickupCandidate(held);
    if (held != nullptr && !candidate && inventory != nullptr) inventory->StowCurrentItem(actor);
    status.mEvents.mInWatchMode = true;
    if (candidate && inventory != nullptr) inventory->StoreOrDropHeldItem(actor);
    // Uses the pointer taken at the start, so it records what was held before the stow.
    // OnWatchModeLeave reads it to decide whether to bring an item back.
    status.mEvents.mHeldOnWatchEnter = held != nullptr;
    GetOnFootLogic()->Memory(*actor).mHold = true;
    cScene* scene = GetScene();
    if (cPlayerInterface* input = scene != nullptr ? scene->GetPlayerInterface() : nullptr)
        input->ResetAction(actor, 3);
    // Room for the watch: a wall straight ahead moves the player back a step.
    const COORD3 feet = actor->GetPosition();
    // Heading 0 faces along +z and a quarter turn along +x, the same sine and cosine order as
    // atan2(x, z) in FollowRopeTarget.
    const float heading = actor->GetHeading();
    const COORD3 facing(std::sin(heading), 0.0f, std::cos(heading));
    if (CastWatchRay(feet + COORD3(0.0f, WATCH_RAY_UP, 0.0f), feet + facing * WATCH_RAY_AHEAD)) {
        // The old place is saved before the move, as the position is overwritten two lines on. At
        // heading 0 a player at z = 5 facing a wall is set back to z = 3.9.
        status.mEvents.mPositionBeforeWatch = feet;
        status.mEvents.mWatchMoved = true;
        actor->SetPosition(feet - facing * WATCH_STEP_BACK);
    }
    PlaceWatchProp(true);
    if (cDynamicProp* watch = status.mWatchProp.Get()) {
        // At a table the watch prop stays hidden, though watch mode itself is entered.
        if (status.mSeat == nullptr) watch->SetHidden(false, scene, 0);
    }
}

void cPlayerAI::OnWatchModeLeave(cGameActor* actor) {
    if (actor == nullptr) return;
    cHumanStatusInfo& status = actor->GetStatusInfo();
    status.mEvents.mInWatchMode = false;
    // The item returns only to a player on foot and unseated who held something on entering.
    // Entering with empty hands leaves them empty.
    if (status.GetVehicle() == nullptr && status.mSeat == nullptr && status.mEvents.mHeldOnWatchEnter) {
        if (cInventoryManager* inventory = Inventory()) inventory->RefreshHeldItem(actor);
    }
    if (cDynamicProp* watch = status.mWatchProp.Get()) {
        // The watch is moved 1.22 above the feet and hidden afterwards, so it waits at the actor
        // and not where it was last shown.
        watch->SetPosition(actor->GetPosition() + COORD3(0.0f, WATCH_PROP_HIDE_HEIGHT, 0.0f));
        watch->SetHidden(true, GetScene(), 0);
    }
}

// ---- Cinematics ----

void cPlayerAI::OnCinematicStart(const cCinematic* cinematic) {
    // A cinematic without a name matches none of the resetting ones and is treated as the ordinary
    // kind, which takes players out of vehicles.
    const char* name = cinematic != nullptr ? cinematic->GetPlayedName() : nullptr;
    bool resetting = false;
    for (const char* reset : RESETTING_CINEMATICS)
        if (name != nullptr && std::strcmp(name, reset) == 0) resetting = true;
    cScene* scene = GetScene();
    cActorManager* actors = scene != nullptr ? scene->GetActorManager() : nullptr;
    if (actors == nullptr) return;
    for (int32_t slot = 0; slot < NUM_ACTOR_SLOTS; ++slot) {
        cGameActor* actor = actors->GetActor(slot);
        // Actors in control state 2 keep their vehicle, mobile prop and animation through the
        // start of a cinematic.
        if (actor == nullptr || actor->IsPlayerControlState2()) continue;
        cHumanStatusInfo& status = actor->GetStatusInfo();
        if (!resetting) {
            if (cVehicle* vehicle = status.GetVehicle()) {
                // Out on the side the actor sits on: its x in the vehicle's frame, 0 counting as positive.
                cPlayerEnterExitVehicleBroadcastEvent exit;
                FillCinematicExit(exit, actor, *vehicle);
                Send(exit, __LINE__);
            }
            // Checked apart from the vehicle: an actor with both gets two events, the exit first.
            if (cDynamicProp* mobile = MobilePropOf(status))
                SendPlayerActorEvent(TYPE_ATTACH_MOBILE_PROP, actor, mobile, MOBILE_PROP_DETACH);
        } else if (status.IsInAnimStateSet138() ||
                   (status.mEntryVehicle != nullptr && status.GetVehicle() == nullptr)) {
            // Reached by an actor in state set 138, or one caught while getting in, with an entry
            // vehicle set but no vehicle yet. Layers 3 and 0 are forced back to their idle states.
            actor->ForceAnimState(cActorStatusInfo::CASUAL_IDLE_STATE, 3);
            actor->ForceAnimState(cActorStatusInfo::UPPER_BODY_EMPTY_STATE, 0);
            const COORD3 at = actor->GetPosition();
            // Replaces the animation request with none at the actor's own place, so an entry asked
            // for earlier does not resume after the forced idle.
            status.SetAnimRequest(NO_ANIM_STATE, nullptr, nullptr, 0, at.x, at.y, at.z, actor->GetHeading(), 0);
        }
    }
}

void cPlayerAI::OnCinematicEnd(const cCinematic* cinematic) {
    (void)cinematic;
    cScene* scene = GetScene();
    cGameActor* local = scene != nullptr ? GetPlayer(scene->GetLocalUserPlayer()) : nullptr;
    // A local player was found through the scene, so past this test the scene is known to exist
    // and its clock can be read.
    if (local == nullptr) return;
    local->GetStatusInfo().SelectDayNightTuning();
    local->GetStatusInfo().mEvents.mLastCinematicEndTime = scene->GetElapsedSeconds();
}

// ---- Using objects ----

void cPlayerAI::OnActorUsesObject(cGameActor* actor, tAIWord objectWord, tAIWord kindWord) {
    cDynamicProp* object = ToProp(objectWord);
    constexpr int32_t NO_STOW_OBJECT_TYPE = 6;
    // The whisperer machine's use ends as soon as it has spoken: its booth is never the player's.
    constexpr int32_t UNRECORDED_MICROGAME_KIND = 6;
    if (actor == nullptr) return;
    cHumanStatusInfo& status = actor->GetStatusInfo();
    // Written for null too: a null object means that the use has ended, and the rest of the method
    // splits on that.
    status.mEvents.mUsedObject = object;
    // The booth being played is the operated object the used-prop logic plays the microgame goal on.
    cDynamicPropExtension* booth = object != nullptr ? object->GetExtension() : nullptr;
    if (booth != nullptr && booth->AsMicroGame() != nullptr) {
        if (static_cast<int32_t>(kindWord) != UNRECORDED_MICROGAME_KIND) status.mInteractionProp = booth;
    } else if (object == nullptr && status.mInteractionProp != nullptr &&
               status.mInteractionProp->AsMicroGame() != nullptr) {
        // Cleared only when it is a booth. Another kind of interaction prop belongs to a different
        // use and must survive this one's end.
        status.mInteractionProp = nullptr;
    }
    cInventoryManager* inventory = Inventory();
    cDynamicProp* current = inventory != nullptr ? inventory->GetCurrentItem(actor) : nullptr;
    if (object != nullptr) {
        cDynamicPropExtension* extension = object->GetExtension();
        // Objects of type 6 leave the held item as it is, neither stowed nor marked as kept.
        if (extension != nullptr && extension->GetType() == NO_STOW_OBJECT_TYPE) return;
        if (current == nullptr) return;
        // The item's weapon stops with the use: it is stowed or kept idle in the hand.
        status.mEvents.mItemKept = inventory->CanUseInventory(actor);
        if (!status.mEvents.mItemKept) inventory->StowCurrentItem(actor);
        return;
    }
    // The item comes back only if it was put away at the start, and not while a mobile prop is
    // attached to the player.
    if (current != nullptr && !status.mEvents.mItemKept && MobilePropOf(status) == nullptr)
        inventory->RefreshHeldItem(actor);
    status.SelectDayNightTuning();
    cScene* scene = GetScene();
    if (const cZombieManager* zombies = scene != nullptr ? scene->GetZombieManager() : nullptr) {
        // Each updating zombie gets its attack cooldown set to 2.0, so the player is not struck
        // the moment the use ends. The value is assigned, not added: a longer cooldown is cut to
        // 2.0 as well.
        for (int32_t i = 0; i < zombies->GetUpdatingCount(); ++i) {
            cZombieInfo* zombie = zombies->GetUpdatingZombie(i);
            tZombieUpdateInfo* update = zombie != nullptr ? zombie->GetUpdateInfo() : nullptr;
            if (update != nullptr) update->mAttackCooldown = USE_END_ATTACK_DELAY;
        }
    }
    cActorBroadcastEvent clear(ACTION_CLEAR_PENDING_HIT, actor);
    Send(clear, __LINE__);
}

// ---- The rope ----

void cPlayerAI::FollowRopeTarget(cGameActor* actor) {
    static const COORD3 ROPE_ENDS[2] = {COORD3(347.2f, 2.0f, -2.7f), COORD3(336.4f, 2.0f, -2.7f)};
    if (actor == nullptr) return;
    cHumanStatusInfo& status = actor->GetStatusInfo();
    const cDynamicProp* rope = status.mUseTarget;
    if (rope == nullptr) return;
    const COORD3 at = actor->GetPosition();
    // The nearer of the two ends is chosen, by squared distance as only the comparison matters. At
    // equal distance the first end wins.
    const COORD3& end =
        (at - ROPE_ENDS[1]).LengthSquared() < (at - ROPE_ENDS[0]).LengthSquared() ? ROPE_ENDS[1] : ROPE_ENDS[0];
    if (rope->mTransform == nullptr) return;
    const COORD3 object = rope->mTransform->mPosition;
    COORD3 d = object - end;
    const float length = d.Length();
    // An object exactly on the chosen end gives no direction. Returning here avoids a division by
    // zero and leaves the actor unmoved.
    if (!(length > 0.0f)) return;
    d = d * (1.0f / length);
    // The actor faces from the rope's end toward the object, which lies ahead of it after the
    // move.
    actor->SetHeading(std::atan2(d.x, d.z));
    // Places the actor 4.0 back from the object toward the end, at its own height. For the end
    // (347.2, 2, -2.7) and an object at (347.2, 2, 7.3) the direction is (0, 0, 1), so the actor
    // stands at z = 3.3 with heading 0.
    const COORD3 place(object.x - ROPE_DISTANCE * d.x, at.y, object.z - ROPE_DISTANCE * d.z);
    actor->SetPosition(place);
    status.mEvents.mRopePosition = place;
    status.mEvents.mRopeFollow = true;
}

// ---- Pairs and carrying ----

void cPlayerAI::OnActorsPaired(cGameActor* actor, cGameActor* partner) {
    // The link is always made on both sides. With either actor missing nothing is written, so no
    // one-sided pair arises here.
    if (actor == nullptr || partner == nullptr) return;
    actor->GetStatusInfo().mEvents.mLinkedPartner = tActorHandle::Of(partner);
    partner->GetStatusInfo().mEvents.mLinkedPartner = tActorHandle::Of(actor);
    // Only the first actor is held, and only in state set 37; the partner's memory is not touched.
    if (actor->GetStatusInfo().IsInAnimStateSet37()) GetOnFootLogic()->Memory(*actor).mHold = true;
}

// Either actor may be missing: the one that remains still loses its link, so it does not go on
// naming a partner that is gone.
void cPlayerAI::OnActorsUnpairedA(cGameActor* actor, cGameActor* partner) {
    if (actor != nullptr) actor->GetStatusInfo().mEvents.mLinkedPartner.Clear();
    if (partner != nullptr) partner->GetStatusInfo().mEvents.mLinkedPartner.Clear();
}

// Stricter than the other unpairing: with one actor missing it leaves the remaining link in place.
void cPlayerAI::OnActorsUnpairedB(cGameActor* actor, cGameActor* partner) {
    if (actor == nullptr || partner == nullptr) return;
    OnActorsUnpairedA(actor, partner);
}

void cPlayerAI::OnActorCarryStart(cGameActor* carrier, cGameActor* carried) {
    if (carrier == nullptr || carried == nullptr) return;
    // The step works on the carried actor's NPC part: a carried player or an NPC without one is left as it is.
    cNPCStatusInfo* npc = carried->GetNPCStatusInfo();
    if (npc == nullptr) return;
    // The activity changes before the proxy is tested, so a carried NPC without a proxy gets it
    // too, though none of the carry values below.
    npc->mSurvivor.SetActivity(4);
    if (carried->mProxy == nullptr) return;
    const cNPCItem* character = carried->GetCharacterDefinition();
    const int32_t kind = character != nullptr ? character->mCarryKind : 0;
    cHumanStatusInfo& carrierStatus = carrier->GetStatusInfo();
    cHumanStatusInfo& carriedStatus = carried->GetStatusInfo();
    carrierStatus.mEvents.mCarryMode = kind == 1 ? 6 : 0;
    // Kinds 1, 3, 4 and 5 take the carried actor's proxy out. Kind 2 and an actor without a
    // definition, kind 0, keep it.
    if (kind == 1 || kind == 3 || kind == 4 || kind == 5) carried->DisableProxy(true);
    carrier->UpdateProxyCollisionFilter();
    carried->UpdateProxyCollisionFilter();
    if (kind == 1) carrierStatus.mEvents.mCarryFactor = 0.99f;
    carriedStatus.mEvents.mSecondCarryFactor = 0.0f;
    // What follows poses the pair side by side and is for kind 2 alone; the other kinds are
    // complete at this point.
    if (kind != 2) return;
    carrier->UpdateProxyCollisionFilter();
    carried->UpdateProxyCollisionFilter();
    carriedStatus.mEvents.mCarryPose = 15;
    carrierStatus.mEvents.mCarryPose = 22;
    carriedStatus.mEvents.mCarryFactor = 0.5f;
    carrierStatus.mEvents.mCarryFactor = 0.6f;
    const float h = carried->GetHeading();
    // The offset is at right angles to the facing direction: at heading 0 the carrier stands 0.75
    // along +x from the carried actor. Both then share one heading.
    carrier->SetPosition(carried->GetPosition() + COORD3(std::cos(h), 0.0f, -std::sin(h)) * CARRY_ASIDE);
    carrier->SetHeading(h);
    // The main view's camera turns to face the pair, for the player this machine plays.
    cScene* scene = GetScene();
    cCameraDirector* director = scene != nullptr ? scene->GetCameraDirector() : nullptr;
    // Comparing with the local player keeps the camera still when another actor that this machine
    // runs does the carrying.
    if (director != nullptr && !carrier->IsRemote() && carrier == scene->GetPlayer(scene->GetLocalUserPlayer()))
        director->SetHeadingPitch(h + PI, CARRY_CAMERA_VALUE);
}

void cPlayerAI::OnActorCarryEnd(cGameActor* carrier, cGameActor* carried) {
    if (carrier == nullptr || carried == nullptr) return;
    cNPCStatusInfo* npc = carried->GetNPCStatusInfo();
    if (npc == nullptr) return;
    cHumanStatusInfo& carrierStatus = carrier->GetStatusInfo();
    cHumanStatusInfo& carriedStatus = carried->GetStatusInfo();
    // The links themselves must still be there: once both sides are cleared the carry counts as
    // ended and nothing is reset again. One remaining link is enough.
    if (carriedStatus.mCarrier.Get() == nullptr && carrierStatus.mCarriedActor.Get() == nullptr) return;
    carrierStatus.mEvents.mCarryMode = 0;
    if (carried->mProxy != nullptr) {
        carried->DisableProxy(false);
        // The mask is put back before the filters are updated, so that the update works from the
        // restored value.
        carried->mProxy->mMask = PROXY_RESTORED_FILTER;
        carrier->UpdateProxyCollisionFilter();
        carried->UpdateProxyCollisionFilter();
    }
    // From here on the values set by OnActorCarryStart return to rest, for all kinds alike:
    // factors to 1.0 and poses to none, even where the start did not change them.
    carriedStatus.mEvents.mSecondCarryFactor = 1.0f;
    npc->mSurvivor.SetActivity(1);
    carriedStatus.mEvents.mCarryPose = cHumanStatusInfo::tPlayerEventStatus::NO_CARRY_POSE;
    carrierStatus.mEvents.mCarryPose = cHumanStatusInfo::tPlayerEventStatus::NO_CARRY_POSE;
    carriedStatus.mEvents.mCarryFactor = 1.0f;
    carrierStatus.mEvents.mCarryFactor = 1.0f;
}

// ---- Pause ----

void cPlayerAI::OnPauseChanged(int32_t flag) {
    const bool paused = flag != 0;
    cScene* scene = GetScene();
    cGameActor* local = scene != nullptr ? GetPlayer(scene->GetLocalUserPlayer()) : nullptr;
    // Only the end of a pause does anything. The scene needs no further check below, since the
    // local player came from it.
    if (local == nullptr || paused) return;
    cPlayerInterface* input = scene->GetPlayerInterface();
    if (input != nullptr) {
        input->ResetAction(local, 28);
        input->ResetAction(local, 14);
    }
    cHumanStatusInfo& status = local->GetStatusInfo();
    if (status.mEvents.mLocked) return;
    const bool firing =
        input != nullptr && (input->IsActionPressed(local, 29, false) || input->IsActionPressed(local, 31, false));
    // The timer is kept in a single case: a fire action is pressed and the animation event is not
    // active. With the event active, or with nothing pressed, it is set back to -1.
    if (local->FindActiveAnimEvent(PAUSE_FIRE_EVENT, 4) == nullptr && firing) return;
    status.mEvents.mFireTimer = -1.0f;
}

// ---- The slots the table names after their raisers ----

void cPlayerAI::OnCinematicStarting(tAIWord flag, tAIWord actor) { OnPhoneCallStart(flag != 0, ToActor(actor)); }

// Ends a phone call whatever the flag says, where OnCinematicStarting begins one only when its
// flag is set.
void cPlayerAI::OnCinematicStartingAlt(bool, cGameActor* actor) { OnPhoneCallEnd(actor); }

void cPlayerAI::OnPokerTableLeft(cGameActor* actor, cProp* table) { OnPokerSeatLeft(actor, table); }

// Where the interrupts sent by DropOnKnock and OnActorKilled are answered in this class: the watch
// is left and the stowed item returns.
void cPlayerAI::OnCinematicInterrupt(cGameActor* actor) { OnWatchModeLeave(actor); }

void cPlayerAI::OnRopeAttach(tAIWord actor, bool flag) {
    if (flag) FollowRopeTarget(ToActor(actor));
}

void cPlayerAI::OnMobilePropAttached(cGameActor* actor, cProp* prop) {
    if (actor == nullptr) return;
    // The prop is kept as a handle, and one that is not a dynamic prop is stored as if none had
    // been given.
    actor->GetStatusInfo().mEvents.mMobileProp =
        tPropHandle::Of(prop != nullptr ? static_cast<cDynamicProp*>(prop->AsDynamicProp()) : nullptr);
}

void cPlayerAI::OnMobilePropDetached(cGameActor* actor, cProp* prop) {
    if (actor == nullptr) return;
    cHumanStatusInfo& status = actor->GetStatusInfo();
    // A detach counts only for the prop now attached: if B has replaced A, a late detach of A
    // leaves B in place. A null prop clears whatever is there.
    if (prop == nullptr || status.mEvents.mMobileProp.Get() == prop->AsDynamicProp())
        status.mEvents.mMobileProp.Clear();
}
