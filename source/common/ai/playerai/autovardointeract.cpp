// The automated player's one-shot steps: picking up, using the interaction target, doors, trigger
// volumes, the two survivor interactions and the walks to party members who need the hero.
#include <cmath>

#include "source/common/ai/aimanager.h"
#include "source/common/ai/environmentmanager/cannon.h"
#include "source/common/ai/environmentmanager/clothingprops.h"
#include "source/common/ai/environmentmanager/combostation.h"
#include "source/common/ai/environmentmanager/dispensers.h"
#include "source/common/ai/environmentmanager/door.h"
#include "source/common/ai/environmentmanager/dynamicprop.h"
#include "source/common/ai/environmentmanager/environmentmanager.h"
#include "source/common/ai/environmentmanager/microgame.h"
#include "source/common/ai/environmentmanager/pokertable.h"
#include "source/common/ai/environmentmanager/propqueries.h"
#include "source/common/ai/environmentmanager/rollable.h"
#include "source/common/ai/environmentmanager/slotmachine.h"
#include "source/common/ai/environmentmanager/slotmachinehuge.h"
#include "source/common/ai/environmentmanager/triggervolumeprop.h"
#include "source/common/ai/inventorymanager/inventorymanager.h"
#include "source/common/ai/minigamemanager/minigamemanager.h"
#include "source/common/ai/npcpartymanager/npcpartymanager.h"
#include "source/common/ai/playerai/playeraiautovardo.h"
#include "source/common/ai/weaponmanager/weaponmanager.h"
#include "source/common/animation/animstatecontroller.h"
#include "source/common/assets/gameactors/actorstatusinfo/humanstatusinfo.h"
#include "source/common/assets/gameactors/actorstatusinfo/npcstatusinfo.h"
#include "source/common/assets/gameactors/gameactor.h"
#include "source/common/core/broadcastevents.h"
#include "source/common/core/scene.h"
#include "source/common/online/onlinesession.h"

// Carries out the automated player's single actions: each step reads a request flag, the use
// target or the party, then either calls the object directly or fills the actor command it was
// given. In the steps that act themselves, true means a command was set up, while false can also
// follow an action that needed none, such as using a dispenser. Request flags are set elsewhere,
// partly by the mission follower on arrival, and are cleared here when consumed, so that one
// request gives one action. Targets come from the player's status info, and managers are reached
// through the scene's AI manager with a null test at each stage. The party walks set mDestination
// and leave the movement to GoToPoint.
static_assert(GOAL_PICKUP == 5 && GOAL_SCRIPT == 19 && GOAL_BUTTON_PRESS == 41);

namespace {

// Pick-up height classes: above 2 feet, above 4 feet (the automated player's own thresholds).
constexpr float PICK_UP_MIDDLE = 0.6096074f;
constexpr float PICK_UP_HIGH = 1.2192148f;
constexpr int32_t PICK_UP_TRANSITION = 458;
constexpr int32_t INTERACT_STATE = cActorStatusInfo::INTERACT_STATE;  // 179
constexpr int32_t INTERACT_ACTIVITY = 6;
constexpr int32_t BUTTON_MINIGAME = 2;
// The game flow states in which a pushable is not let go of.
constexpr int32_t FLOW_STATE_A = 6;
constexpr int32_t FLOW_STATE_B = 7;
constexpr int32_t ATTACH_PUSHABLE_TO_PLAYER = 20;

cAIManager* AIOf(const cScene* scene) { return scene != nullptr ? scene->GetAIManager() : nullptr; }

// A prop without a transform reads as the origin. NextPickupItem tests the transform before
// calling, because the origin is also its own answer for "no item".
COORD3 PositionOf(const cDynamicProp& prop) {
    return prop.mTransform != nullptr ? prop.mTransform->mPosition : COORD3(0.0f, 0.0f, 0.0f);
}

bool IsEngagementProp(cDynamicPropExtension& object) {
    return object.AsPokerTable() != nullptr || object.AsCannon() != nullptr || object.AsRollable() != nullptr;
}

// The party's entries in use: up to the last member, so that an emptied slot ahead of it still counts
// as an entry.
int32_t PartyCount(const cNPCPartyManager& party) {
    int32_t count = 0;
    // The last filled slot decides the count: members in slots 0 and 2 give 3, and an empty party
    // gives 0.
    for (int32_t i = 0; i < cNPCPartyManager::NUM_MEMBERS; ++i)
        if (party.GetMember(i) != nullptr) count = i + 1;
    return count;
}

}  // namespace

// ---- The world ----

bool AutoVardo::UpperBodyHasTransition(const cGameActor& actor, int32_t key) const {
    cAnimStateController* upper =
        const_cast<cGameActor&>(actor).GetAnimController(cGameActor::UPPER_BODY_ANIM_CONTROLLER);
    return upper != nullptr && upper->HasTransitionFor(key);
}

// Without a weapon manager the player counts as not aiming, so the steps that give way to aiming
// still run.
bool AutoVardo::IsWeaponModeSet() const {
    const cAIManager* ai = AIOf(mContext.mScene);
    const auto* weapons =
        ai != nullptr ? static_cast<const cWeaponManager*>(ai->GetMember(AI_MEMBER_WEAPON_MANAGER)) : nullptr;
    return weapons != nullptr && weapons->GetAimMode() != 0;
}

int32_t AutoVardo::CurrentMiniGame() const {
    const cAIManager* ai = AIOf(mContext.mScene);
    const cMiniGameManager* minigames = ai != nullptr ? ai->GetMiniGameManager() : nullptr;
    return minigames != nullptr ? minigames->GetCurrentMiniGame() : cMiniGameManager::MINIGAME_NONE;
}

int32_t AutoVardo::GameFlowState() const {
    // The game flow's play states are not told apart yet (every frame counts as play): no state
    // keeps a pushable on the player.
    return 0;
}

bool AutoVardo::IsHostOrOfflineHere() const { return ::IsHostOrOffline(); }

// Tests and clears the mark in one go, so a second call fails until the survivor asks again. It
// reads whichever actor is linked, so the caller must first make sure that this is the survivor it
// means.
bool AutoVardo::TakeJoinPrompt(cGameActor& actor) {
    // A survivor asks to join through the party event, which marks its request for the player.
    cGameActor* survivor = actor.GetStatusInfo().GetLinkedActor();
    const int32_t index = actor.GetPlayerIndex();
    if (survivor == nullptr || index < 0 || index >= cNPCPartyManager::NUM_PLAYERS) return false;
    // A reference, so that clearing it below changes the survivor's own status and not a copy.
    bool& request = survivor->GetStatusInfo().mPartyMarks[index];
    if (!request) return false;
    request = false;
    return true;
}

// ---- Picking up ----

COORD3 AutoVardo::NextPickupItem() {
    cAIManager* ai = AIOf(mContext.mScene);
    const cEnvironmentManager* environment = ai != nullptr ? ai->GetEnvironmentManager() : nullptr;
    if (environment == nullptr) return COORD3{0.0f, 0.0f, 0.0f};
    // The scan resumes where it last stopped and does not wrap round. With an item found in slot
    // 12, repeated calls keep answering slot 12; after a pick-up request the index is 13 and slot
    // 12 is not offered again. An index past the last slot gives the origin.
    for (int32_t slot = mPickupScanIndex < 0 ? 0 : mPickupScanIndex; slot < PICK_UP_SLOTS; ++slot) {
        cProp* prop = environment->GetPropInSlot(slot);
        cProp* dynamic = prop != nullptr ? prop->AsDynamicProp() : nullptr;
        const cDynamicProp* candidate = static_cast<const cDynamicProp*>(dynamic);
        if (candidate == nullptr || candidate->mTransform == nullptr) continue;
        if ((candidate->mTransform->mFlag & cDynamicProp::FLAG_MAY_BE_PICKED_UP) == 0) continue;
        // The scan stays on the slot it found, so the pick-up request's step of one moves past it.
        mPickupScanIndex = slot;
        return PositionOf(*candidate);
    }
    return COORD3{0.0f, 0.0f, 0.0f};
}

// A request opens a time window rather than making a single attempt. The step can be called again
// and again within it, and each call orders the pick-up if a suitable target is there by then.
bool AutoVardo::PickUpItem(cGameActor& actor, tActorCommand& command) {
    cHumanStatusInfo& status = actor.GetStatusInfo();
    const float now = Now();
    // The flag is turned into a start time, which outlives it. A new request during a running
    // attempt restarts the window.
    if (mRequestPickUp) {
        status.mPickUpStartTime = now;
        ++mPickupScanIndex;
        mRequestPickUp = false;
    }
    // A negative start time means that no attempt is running; the timeout below restores that
    // state with -1.
    if (status.mPickUpStartTime < 0.0f) return false;
    if (now - status.mPickUpStartTime > PICK_UP_SECONDS) {
        status.mPickUpStartTime = -1.0f;
        mRequestPickUp = false;
        return false;
    }
    cDynamicProp* target = status.mUseTarget;
    cDynamicProp* held = status.GetHeldObject();
    // These failures leave the timer running, so a target that turns up later in the window is
    // still taken. Comparing with the held object stops the step from ordering the same item again
    // once it is in the hands.
    if (target == nullptr || !CanBePickedUp(target) || target == held) return false;
    if (!UpperBodyHasTransition(actor, PICK_UP_TRANSITION)) return false;
    const COORD3& position = actor.GetPosition();
    const COORD3 at = PositionOf(*target);
    COORD3 direction(at.x - position.x, at.y - position.y, at.z - position.z);
    const float length = std::sqrt(direction.LengthSquared());
    // At zero distance the direction stays zero; dividing by the length would put NaN into the
    // command.
    if (length > 0.0f) direction = COORD3(direction.x / length, direction.y / length, direction.z / length);
    const float above = at.y - position.y;
    command.mType = GOAL_PICKUP;
    command.mPickup.mTarget = target;
    command.mPickup.mDirection = direction;
    // The height class is taken from the item's height above the player's position: 0.5 gives 0,
    // 1.0 gives 1 and 1.5 gives 2. Both limits are exclusive, and an item below the player gives
    // 0.
    command.mPickup.mWord = above > PICK_UP_HIGH ? 2 : above > PICK_UP_MIDDLE ? 1 : 0;
    if (held != nullptr) {
        cAIManager* ai = AIOf(SceneFor(actor));
        cInventoryManager* inventory = ai != nullptr ? ai->GetInventoryManager() : nullptr;
        // The held object is kept only if all three conditions allow it: an inventory manager
        // exists, it has a free slot for this actor, and the object is itself a pick-up candidate.
        // Failing one of them, the event says to drop it.
        const bool drop = inventory == nullptr || !inventory->HasFreeSlot(&actor) || !IsPickupCandidate(held);
        cPrepForPlayerPropAttachmentBroadcastEvent prepare(&actor, target, drop);
        Send(actor, prepare, SOURCE_FILE, __LINE__);
    }
    SetActionName("Pick Up Item");
    return true;
}

// ---- Using ----

bool AutoVardo::ActivateItem(cGameActor& actor, tActorCommand& command) {
    if (!mRequestActivateTarget) return false;
    cHumanStatusInfo& status = actor.GetStatusInfo();
    // The request is kept, so the use takes place once the call is over.
    if (status.mOnPhone) return false;
    cDynamicProp* target = status.mUseTarget;
    // With nothing to use, or while aiming, the request serves to let go of an attached pushable
    // instead.
    if (target == nullptr || IsWeaponModeSet()) {
        cDynamicProp* pushed = status.mAttachedPushable.Get();
        const int32_t flow = GameFlowState();
        if (status.mLinkedObject == nullptr && pushed != nullptr && flow != FLOW_STATE_A && flow != FLOW_STATE_B) {
            cAttachPropToPlayerBroadcastEvent letGo(ATTACH_PUSHABLE_TO_PLAYER);
            letGo.mActor = &actor;
            letGo.mProp = pushed;
            letGo.mAttachType = 1;
            Send(actor, letGo, SOURCE_FILE, __LINE__);
        }
        mRequestActivateTarget = false;
        return false;
    }
    cDynamicPropExtension* object = target->GetExtension();
    // Doors come before the linked object test, so a door can be used while an object is linked;
    // the kinds further down cannot.
    if (cDoor* door = object != nullptr ? object->AsDoor() : nullptr) {
        if (GetDoorServices().MayUseDoors(&actor)) door->Use(&actor);
        mRequestActivateTarget = false;
        return false;
    }
    if (status.mLinkedObject != nullptr) {
        mRequestActivateTarget = false;
        return false;
    }
    // The kinds in the order the automated player tries them. The machines' own kind (the appliances)
    // has no use operation of its own, so it is not tried.
    if (object != nullptr) {
        // The first kind that matches is the only one used, so the order of this chain decides for
        // an object that answers to several.
        if (cClothingDispenser* clothing = object->AsClothingDispenser()) {
            clothing->Use(&actor);
        } else if (cItemDispenser* dispenser = object->AsItemDispenser()) {
            dispenser->Dispense(&actor);
        } else if (object->AsButtonProp() != nullptr) {
            // Outside that mini-game a button does nothing, yet the request is still spent.
            if (CurrentMiniGame() == BUTTON_MINIGAME) {
                command.mType = GOAL_BUTTON_PRESS;
                SetActionName("Activate Item");
                mRequestActivateTarget = false;
                return true;
            }
        } else if (cComboStation* station = object->AsComboStation()) {
            station->Combine(&actor);
        } else if (cMicroGame* booth = object->AsMicroGame()) {
            booth->TryActivate(actor);
        } else if (cSlotMachine* machine = object->AsSlotMachine()) {
            machine->TryActivate(&actor);
        } else if (cSlotMachineHuge* huge = object->AsSlotMachineHuge()) {
            huge->TryActivate(&actor);
        } else if (IsEngagementProp(*object)) {
            // A client keeps the request: only the host or an offline game engages.
            if (!IsHostOrOfflineHere()) return false;
            cPropEngagmentBroadcastEvent engage(target, &actor, 0);
            Send(actor, engage, SOURCE_FILE, __LINE__);
        } else if (cVendingMachine* vending = object->AsVendingMachine()) {
            vending->Use(&actor);
        }
    }
    // Targets without an extension or of a kind not listed end here too, so that they do not hold
    // the request open.
    mRequestActivateTarget = false;
    return false;
}

// Needs no request: a door as use target is enough. Unlike ActivateItem it looks at the door's
// state first and leaves a door alone unless it is locked or closed.
bool AutoVardo::OpenDoor(cGameActor& actor, tActorCommand& command) {
    cHumanStatusInfo& status = actor.GetStatusInfo();
    cDynamicProp* target = status.mUseTarget;
    cDynamicPropExtension* object = target != nullptr ? target->GetExtension() : nullptr;
    cDoor* door = object != nullptr ? object->AsDoor() : nullptr;
    if (door == nullptr || IsWeaponModeSet()) return false;
    if (!GetDoorServices().MayUseDoors(&actor)) return false;
    const int32_t state = door->GetState();
    if (state != cDoor::STATE_LOCKED && state != cDoor::STATE_CLOSED) return false;
    door->Use(&actor);
    MoveCommandStand(actor, command);
    SetActionName("Open the door");
    return true;
}

bool AutoVardo::ActivateTrigger(cGameActor& actor, tActorCommand& command) {
    if (!mRequestActivateTrigger) return false;
    cHumanStatusInfo& status = actor.GetStatusInfo();
    cScene* scene = SceneFor(actor);
    cAIManager* ai = AIOf(scene);
    cEnvironmentManager* environment = ai != nullptr ? ai->GetEnvironmentManager() : nullptr;
    cTriggerVolumeProp* volume = environment != nullptr ? environment->GetTriggerVolume(status.mTriggerVolume) : nullptr;
    // Cleared before the volume is tested, so a request made outside a volume is lost and does not
    // fire at the next one entered.
    mRequestActivateTrigger = false;
    if (volume == nullptr) return false;
    // The scene cannot be null here, since the volume was found through it.
    volume->ExecuteAction(scene, &actor);
    MoveCommandStand(actor, command);
    SetActionName("Activate Trigger");
    return true;
}

// ---- Survivors ----

namespace {

// The interaction with another actor: the pending animation request for state 179 at the player's
// place, played as the script command, and the other actor's activity.
void Interact(cGameActor& actor, cGameActor& other, tActorCommand& command) {
    cHumanStatusInfo& status = actor.GetStatusInfo();
    const COORD3& position = actor.GetPosition();
    // The request must be set first, because the script command below is filled from mAnimRequest.
    status.SetAnimRequest(INTERACT_STATE, &other, status.GetHeldObject(), 0, position.x, position.y, position.z,
                          actor.GetHeading(), 0);
    command.mType = GOAL_SCRIPT;
    FillScriptFromRequest(status.mAnimRequest, command);
    // The activity belongs to survivors, so an actor without NPC status is left as it is.
    if (cNPCStatusInfo* npc = other.GetStatusInfo().AsNPCStatusInfo()) npc->mSurvivor.SetActivity(INTERACT_ACTIVITY);
}

}  // namespace

bool AutoVardo::InteractWithLinkedActor(cGameActor& actor, tActorCommand& command) {
    if (!mRequestLinkedActor) return false;
    cGameActor* linked = actor.GetStatusInfo().GetLinkedActor();
    // The request is still set at this point, so it waits until an actor is linked. The joining
    // step below instead spends its request at once, whatever the outcome.
    if (linked == nullptr) return false;
    mRequestLinkedActor = false;
    Interact(actor, *linked, command);
    return true;
}

bool AutoVardo::InteractWithJoiningSurvivor(cGameActor& actor, tActorCommand& command) {
    if (!mRequestJoiningSurvivor) return false;
    mRequestJoiningSurvivor = false;
    cGameActor* survivor = FindNPCByName(gAutoVardoSurvivorName);
    // TakeJoinPrompt works on the linked actor, so this match ensures that the mark it clears
    // belongs to the named survivor.
    if (survivor == nullptr || survivor != actor.GetStatusInfo().GetLinkedActor()) return false;
    gAutoVardoPendingSurvivorRequest = nullptr;
    // The survivor's request objects and the "MissionTrigger" that answers them belong to the missions
    // and survivors, not built: until then a survivor holds no request and none becomes pending.
    if (!TakeJoinPrompt(actor)) return false;
    Interact(actor, *survivor, command);
    SetActionName("Interact with Survivor Join");
    return true;
}

// ---- The party ----

bool AutoVardo::GoToFlaggedFollower(cGameActor& actor, tActorCommand& command) {
    cAIManager* ai = AIOf(SceneFor(actor));
    const cNPCPartyManager* party = ai != nullptr ? ai->GetNPCPartyManager() : nullptr;
    if (party == nullptr) return false;
    for (int32_t i = 0; i < PartyCount(*party); ++i) {
        const cGameActor* member = party->GetMember(i);
        // The first flagged member that is present wins; a flagged but empty slot is passed over.
        if (!party->GetMemberFlag(i) || member == nullptr) continue;
        mDestination = member->GetPosition();
        // A waiting trigger request goes first. If it fires, the player stands for this command
        // and GoToPoint is not called, though mDestination is already set.
        return ActivateTrigger(actor, command) || GoToPoint(actor, command, false);
    }
    return false;
}

bool AutoVardo::GoToFollowerInTrouble(cGameActor& actor, tActorCommand& command) {
    cAIManager* ai = AIOf(SceneFor(actor));
    const cNPCPartyManager* party = ai != nullptr ? ai->GetNPCPartyManager() : nullptr;
    const int32_t count = party != nullptr ? PartyCount(*party) : 0;
    if (count == 0) return false;
    bool stopped = false;
    // The first grappled member or gap ends the search. With slot 1 empty and slot 2 grappled, the
    // loop stops at 1 and mDestination keeps its old value. Empty slots after the last member lie
    // beyond the count and do not matter.
    for (int32_t i = 0; i < count && !stopped; ++i) {
        const cGameActor* member = party->GetMember(i);
        if (member == nullptr) {
            // An emptied entry ends the walk; the player goes where it was going.
            stopped = true;
        } else if (member->GetStatusInfo().mGrappled) {
            mDestination = member->GetPosition();
            stopped = true;
        }
    }
    // With no gap and nobody grappled, no walk is ordered and the destination is unchanged.
    if (!stopped) return false;
    return GoToPoint(actor, command, false);
}
