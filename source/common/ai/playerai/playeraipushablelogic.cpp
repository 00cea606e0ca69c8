// The pushable logic's handler chain: the first handler that writes the command ends it. Pushable
// handlers work on the status info's pushable reference and fall through while the actor standing on
// the pushable is in state 666; the survivor and trigger-volume handlers need none.
#include "source/common/ai/handlersupport.h"
#include "source/common/assets/level.h"
#include "source/common/ai/playerai/playeraipushablelogic.h"

#include <cmath>
#include <cstring>

#include "library/physicslib/common/physicsproxyobject.h"
#include "source/common/ai/aimanager.h"
#include "source/common/ai/missionmanager/missionconditions.h"
#include "source/common/ai/environmentmanager/dynamicprop.h"
#include "source/common/ai/environmentmanager/environmentmanager.h"
#include "source/common/ai/environmentmanager/propqueries.h"
#include "source/common/ai/environmentmanager/pushable.h"
#include "source/common/ai/environmentmanager/triggervolumeprop.h"
#include "source/common/ai/interface/playerinterface.h"
#include "source/common/ai/interface/playertargetfinder.h"
#include "source/common/ai/inventorymanager/inventorymanager.h"
#include "source/common/ai/minigamemanager/minigamemanager.h"
#include "source/common/ai/minigamemanager/minigamewheelbarrow.h"
#include "source/common/ai/missionmanager/missionmanager.h"
#include "source/common/ai/npcai/assignments/npcaiaccompanylogic.h"
#include "source/common/ai/npcai/assignments/npcaisurvivorlogic.h"
#include "source/common/ai/npcai/npcai.h"
#include "source/common/ai/pathfinding/clearline.h"
#include "source/common/ai/playerai/playeraionfootlogic.h"
#include "source/common/ai/timemanager/timemanager.h"
#include "source/common/ai/weaponmanager/weaponmanager.h"
#include "source/common/assets/assetfactoryobjects/item/gameobjectitems.h"
#include "source/common/assets/assetfactoryobjects/item/simpleitems.h"
#include "source/common/assets/gameactors/actorstatusinfo/humanstatusinfo.h"
#include "source/common/assets/gameactors/actorstatusinfo/npcstatusinfo.h"
#include "source/common/assets/gameactors/gameactor.h"
#include "source/common/assets/worldobjects.h"
#include "source/common/core/actormanager.h"
#include "source/common/core/broadcastevents.h"
#include "source/common/core/config.h"
#include "source/common/core/scene.h"
#include "source/common/online/onlinesession.h"
#include "source/common/storage/gamedata.h"
#include "source/common/storage/playerdatatracker.h"

namespace {

// Passes a missing scene on as a null interface, so callers test one pointer instead of two.
cPlayerInterface* InterfaceOf(cScene* scene) { return scene != nullptr ? scene->GetPlayerInterface() : nullptr; }
cAIManager* AIOf(cScene* scene) { return scene != nullptr ? scene->GetAIManager() : nullptr; }

// A touch pick-up: a prop whose item is money.
bool IsTouchPickUp(const cDynamicProp& prop) {
    // The item definition answers the money query with a non-null result when the prop counts as
    // money; a prop without a definition does not count.
    return prop.mItemDef != nullptr && prop.mItemDef->AnswerQuery(ITEM_QUERY_MONEY) != nullptr;
}

// Which of the pushable item's three rates an angle uses.
enum : int32_t { RATE_TURN, RATE_PUSH, RATE_PULL };

}  // namespace

// ---- Shared rules ----

cPushable* cPlayerAIPushableLogic::PushableOf(const cGameActor& actor) {
    // The attached reference is resolved anew on every call. Null comes back when nothing is
    // attached, when the prop has no extension, or when its extension is not a pushable, so
    // callers need a single null test.
    cDynamicProp* prop = actor.GetStatusInfo().mAttachedPushable.Get();
    cDynamicPropExtension* extension = prop != nullptr ? prop->GetExtension() : nullptr;
    return extension != nullptr ? extension->AsPushable() : nullptr;
}

// Looks at the passenger, not at the holder whose input drives the pushable. The reference
// parameter means callers must have ruled out a null pushable first.
bool cPlayerAIPushableLogic::RiderBlocks(const cPushable& pushable) {
    const cGameActor* rider = pushable.GetPassenger();
    return rider != nullptr && rider->GetStatusInfo().IsInAnimState666();
}

// A grab is refused to an actor that is linked to another actor, grappled, on the phone, or whose
// main controller is in state 600. An actor without a main controller is judged on the status
// flags alone.
bool cPlayerAIPushableLogic::IsGrabBlockedFor(const cGameActor& actor) {
    const cHumanStatusInfo& status = actor.GetStatusInfo();
    const cAnimStateController* main = actor.GetAnimController(cGameActor::MAIN_ANIM_CONTROLLER);
    return status.GetLinkedActor() != nullptr || status.mGrappled || status.mOnPhone ||
           (main != nullptr && main->mCurrentState == 600);
}

// The one place where pushable commands are filled in. Whoever calls it has claimed the frame and
// is expected to return true, or a later handler could overwrite the command.
void cPlayerAIPushableLogic::WritePushCommand(tActorCommand& command, float angle, int32_t state, bool flag) {
    command.mType = GOAL_PUSHABLE;
    command.mPushable.mState = state;
    // The field is named for a speed, but what the handlers here put into it is the signed turn
    // angle in radians from RateAngle, or zero.
    command.mPushable.mPushSpeed = angle;
    command.mPushable.mForce = flag;
}

// Scales one of the item's per-tick turn rates by the steer and converts it to radians. A rate of
// 2 degrees with a steer of 0.5 gives 1 degree, about 0.0175 radians; a negative steer flips the
// sign.
float cPlayerAIPushableLogic::RateAngle(const cPushable& pushable, int32_t which, float steer) const {
    const cPushableItem* item = pushable.GetPushableItem();
    // Without an item there are no rates, so the pushable still moves or turns on command but with
    // an angle of zero.
    if (item == nullptr) return 0.0f;
    // Any value other than RATE_TURN and RATE_PUSH falls to the reversing rate, so a new rate
    // needs its own case here.
    const float rate = which == RATE_TURN   ? item->mMaxStandingTurnRateDegreesPerTick
                       : which == RATE_PUSH ? item->mMaxChargingTurnRateDegreesPerTick
                                            : item->mMaxReversingTurnRateDegreesPerTick;
    return rate * steer * DEGREES_TO_RADIANS;
}

// ---- The chain ----

bool cPlayerAIPushableLogic::Step(cGameActor* actor, tActorCommand* command) {
    if (actor == nullptr || command == nullptr) return false;
    // A queued action goes ahead of the whole chain; while one takes the frame, no handler reads
    // input or ages its timers.
    if (ExecuteQueuedAction(actor, command)) return true;
    using tHandler = bool (cPlayerAIPushableLogic::*)(cGameActor&, tActorCommand&);
    // The order is the priority. One-shot grabs come first, then people and trigger volumes, which
    // share the use action with release and so must be asked before it. Movement follows, and the
    // hold is the fallback for an attached pushable. Moving a row changes which handler gets a
    // shared press.
    static constexpr tHandler CHAIN[] = {
        &cPlayerAIPushableLogic::HandlePushableIdleGrab,
        &cPlayerAIPushableLogic::HandlePushableModeOneGrab,
        &cPlayerAIPushableLogic::HandleSurvivorInteraction,
        &cPlayerAIPushableLogic::HandleTriggerVolume,
        &cPlayerAIPushableLogic::HandlePushableRelease,
        &cPlayerAIPushableLogic::HandlePushableModeTwoSteer,
        &cPlayerAIPushableLogic::HandleArenaPushable,
        &cPlayerAIPushableLogic::HandlePushablePush,
        &cPlayerAIPushableLogic::HandlePushablePull,
        &cPlayerAIPushableLogic::HandlePushableTurn,
        // The AI manager's touch pick-ups, asked after the money pick-up, only raise events: they never
        // take the frame, so they have no row here.
        &cPlayerAIPushableLogic::HandlePushableMoneyPickup,
        &cPlayerAIPushableLogic::HandlePushableHold,
        &cPlayerAIPushableLogic::HandleGrabPushable,
    };
    for (tHandler handler : CHAIN)
        if ((this->*handler)(*actor, *command)) return true;
    // With false the command has not been claimed for a pushable, although handlers may already
    // have sent events or changed status flags.
    return false;
}

// Answers a regrab request with a holding command whose flag is set; HandlePushableHold writes the
// same state with the flag clear.
bool cPlayerAIPushableLogic::HandlePushableIdleGrab(cGameActor& actor, tActorCommand& command) {
    cHumanStatusInfo& status = actor.GetStatusInfo();
    if (PushableOf(actor) == nullptr || !status.mRegrab) return false;
    // The request is one-shot. Left set, it would win every following frame and the pushable could
    // be neither moved nor released.
    status.mRegrab = false;
    WritePushCommand(command, 0.0f, STATE_GRAB_HOLDING, true);
    return true;
}

// Repeats the mode-one grab for items of alternate mode 1 until the time window closes. It stands
// before the release handler, so a release press is not looked at while the window is open.
bool cPlayerAIPushableLogic::HandlePushableModeOneGrab(cGameActor& actor, tActorCommand& command) {
    cHumanStatusInfo& status = actor.GetStatusInfo();
    const cPushable* pushable = PushableOf(actor);
    const cPushableItem* item = pushable != nullptr ? pushable->GetPushableItem() : nullptr;
    if (item == nullptr || item->mAlternateMode != 1 || !status.mModeOneGrab.mSet) return false;
    // The timer is left alone here, so time spent blocked by the rider still counts against the
    // window.
    if (RiderBlocks(*pushable)) return false;
    // The comparison is strict: a grab exactly MODE_ONE_GRAB_SECONDS old still writes its command.
    // After that the timer is cleared, and the chain carries on in the same frame.
    if (Now() - status.mModeOneGrab.mTime > MODE_ONE_GRAB_SECONDS) {
        status.mModeOneGrab.Clear();
        return false;
    }
    WritePushCommand(command, 0.0f, STATE_GRAB_MODE_ONE, false);
    return true;
}

// Lets go on a use press or, if the inventory may be used, on a drop press. In the minigame arena
// there is no letting go through here; HandleArenaPushable covers that case with the opposite
// test.
bool cPlayerAIPushableLogic::HandlePushableRelease(cGameActor& actor, tActorCommand& command) {
    const cPushable* pushable = PushableOf(actor);
    if (pushable == nullptr || IsMinigameArena() || RiderBlocks(*pushable)) return false;
    // The use action is asked first, so when it is pressed the drop action is not queried and
    // keeps its own press.
    const bool release = IsActionPressed(actor, ACTION_USE, true) ||
                         (CanUseInventory(actor) && IsActionPressed(actor, ACTION_DROP_ITEM, true)) ||
                         IsTimedReactionDue(actor);
    if (!release) return false;
    // The grab request can still be set from when the pushable was taken. If it stayed,
    // HandleGrabPushable could take hold again once the pushable is detached.
    actor.GetStatusInfo().mGrab.Clear();
    ResetAction(actor, ACTION_USE);
    WritePushCommand(command, 0.0f, STATE_RELEASE, false);
    return true;
}

bool cPlayerAIPushableLogic::HandlePushableModeTwoSteer(cGameActor& actor, tActorCommand& command) {
    const cPushable* pushable = PushableOf(actor);
    const cPushableItem* item = pushable != nullptr ? pushable->GetPushableItem() : nullptr;
    // A non-null item implies a non-null pushable, which is what makes the dereference in the
    // rider test valid.
    if (item == nullptr || item->mAlternateMode != 2 || RiderBlocks(*pushable)) return false;
    // Movement input is looked up by the pushable's holder, not by the actor passed in.
    const int32_t slot = pushable->GetHolder();
    // Mode-two items have two go inputs, and the pushable's own flag picks which one counts. If it
    // is not held, the frame is left to the ordinary push, pull and turn handlers.
    if (!GetGoByte(slot, pushable->mUsesFirstGoByte)) return false;
    // Steering under way uses the push rate, as the arena and plain push handlers do.
    WritePushCommand(command, RateAngle(*pushable, RATE_PUSH, GetSteer(slot)), STATE_STEER, false);
    return true;
}

// In the arena a press starts a boost and claims the frame. Frames without an accepted press end
// the boost and fall through, so normal pushing, pulling and turning still work there.
bool cPlayerAIPushableLogic::HandleArenaPushable(cGameActor& actor, tActorCommand& command) {
    cPushable* pushable = PushableOf(actor);
    if (pushable == nullptr || !IsMinigameArena() || RiderBlocks(*pushable)) return false;
    // The press is queried with consume set before the wheelbarrow is asked, so the query is made
    // even when the boost is then refused.
    if (IsActionPressed(actor, ACTION_ARENA_PUSH, true) && ArenaAcceptsPush(actor)) {
        AdvanceArena(actor);
        pushable->mArenaPush = true;
        WritePushCommand(command, RateAngle(*pushable, RATE_PUSH, GetSteer(pushable->GetHolder())), STATE_ARENA, false);
        return true;
    }
    // Reached on each arena frame without an accepted push. A blocking rider returns earlier,
    // which leaves the boost and the flag as they were.
    ClearArenaPush(actor);
    pushable->mArenaPush = false;
    return false;
}

bool cPlayerAIPushableLogic::HandlePushablePush(cGameActor& actor, tActorCommand& command) {
    const cPushable* pushable = PushableOf(actor);
    // Push is asked before pull, and pull before turn: with both push and pull held the pushable
    // goes forward, and steering bends the movement instead of turning on the spot.
    if (pushable == nullptr || !GetPushByte(pushable->GetHolder())) return false;
    if (IsTimedReactionDue(actor)) {
        actor.GetStatusInfo().mGrab.Clear();
        return false;
    }
    if (RiderBlocks(*pushable)) return false;
    WritePushCommand(command, RateAngle(*pushable, RATE_PUSH, GetSteer(pushable->GetHolder())), STATE_PUSH, false);
    return true;
}

bool cPlayerAIPushableLogic::HandlePushablePull(cGameActor& actor, tActorCommand& command) {
    const cPushable* pushable = PushableOf(actor);
    if (pushable == nullptr || !GetPullByte(pushable->GetHolder())) return false;
    if (IsTimedReactionDue(actor)) {
        actor.GetStatusInfo().mGrab.Clear();
        return false;
    }
    // A blocked pull still reaches HandlePushableHold further down the chain, so the actor keeps
    // its grip while the rider is in the way.
    if (RiderBlocks(*pushable)) return false;
    WritePushCommand(command, RateAngle(*pushable, RATE_PULL, GetSteer(pushable->GetHolder())), STATE_PULL, false);
    return true;
}

// Turns the pushable on the spot. It runs when neither push nor pull has claimed the frame, and
// uses the standing rate.
bool cPlayerAIPushableLogic::HandlePushableTurn(cGameActor& actor, tActorCommand& command) {
    const cPushable* pushable = PushableOf(actor);
    if (pushable == nullptr || RiderBlocks(*pushable)) return false;
    const float steer = GetSteer(pushable->GetHolder());
    // Only a steer of exactly zero leaves the pushable where it points.
    if (steer == 0.0f) return false;
    if (IsTimedReactionDue(actor)) {
        actor.GetStatusInfo().mGrab.Clear();
        return false;
    }
    const float angle = RateAngle(*pushable, RATE_TURN, steer);
    // The sign of the angle picks the state. With a rate of 4 degrees, a steer of -0.5 gives -2
    // degrees, about -0.035 radians, and turns left. An angle of zero, as for a pushable without
    // an item, counts as right.
    WritePushCommand(command, angle, angle >= 0.0f ? STATE_TURN_RIGHT : STATE_TURN_LEFT, false);
    return true;
}

// Lets the actor collect money while holding a pushable. It reports the pick-up through an event
// and returns false on every path, so the hold after it still writes the command.
bool cPlayerAIPushableLogic::HandlePushableMoneyPickup(cGameActor& actor, tActorCommand& command) {
    (void)command;
    if (PushableOf(actor) == nullptr) return false;
    cDynamicProp* target = GetInteractionTarget(actor);
    // A target in state 2 is passed over, which keeps the event from being raised for it again on
    // later frames.
    if (target != nullptr && target->mState != 2 && IsTouchPickUp(*target)) {
        cPlayerGainsMoneyBroadcastEvent event(&actor, target);
        Send(actor, event, LINE_MONEY);
    }
    return false;
}

// The fallback that keeps hold when no input moved the pushable. It takes every frame with a
// pushable attached unless the actor is grappled, so HandleGrabPushable gets past its own first
// test only when nothing is attached.
bool cPlayerAIPushableLogic::HandlePushableHold(cGameActor& actor, tActorCommand& command) {
    if (PushableOf(actor) == nullptr || actor.GetStatusInfo().mGrappled) return false;
    WritePushCommand(command, 0.0f, STATE_GRAB_HOLDING, false);
    return true;
}

// Carries a requested grab through over several frames: put down a two-handed carry, switch the
// collision filter, clear the hand, then write the grab state. The request stays set throughout,
// so the steps resume on the next frame until it times out.
bool cPlayerAIPushableLogic::HandleGrabPushable(cGameActor& actor, tActorCommand& command) {
    cHumanStatusInfo& status = actor.GetStatusInfo();
    if (status.mGrappled || status.GetHealth() <= 0.0f) return false;
    cDynamicProp* target = GetInteractionTarget(actor);
    cDynamicPropExtension* extension = target != nullptr ? target->GetExtension() : nullptr;
    // The target must be a pushable and a grab must have been requested; standing at one is not
    // enough.
    if (extension == nullptr || extension->AsPushable() == nullptr || !status.mGrab.mSet) return false;
    const float now = Now();
    // The timeout is tested before anything else is done for the grab, so a stale request cannot
    // put a prop down or change the filter to the grab one.
    if (now - status.mGrab.mTime > GRAB_SECONDS) {
        // The grab never started: the actor walks with its usual filter again.
        if (actor.mProxy != nullptr) actor.mProxy->mMask = WALK_FILTER;
        // The proxy's mask is written first and the actor's filter updated after it, the same pair
        // of steps as when the grab filter goes on below.
        actor.UpdateProxyCollisionFilter();
        status.mGrab.Clear();
        return false;
    }
    cDynamicProp* held = status.GetHeldProp();
    if (held != nullptr && status.mCarrying) {
        // A two-handed carry goes down first, in front or, when the front is blocked, behind the
        // actor (the survivor logic's put-down checks); the grab waits for it.
        cAIManager* ai = AIOf(SceneFor(actor));
        auto* npcAI = ai != nullptr ? static_cast<cNPCAI*>(ai->GetMember(AI_MEMBER_NPC_AI)) : nullptr;
        auto* survivors = npcAI != nullptr ? static_cast<cNPCAISurvivorLogic*>(npcAI->GetLogic(NPC_LOGIC_SURVIVOR)) : nullptr;
        if (survivors != nullptr) {
            // The survivor logic writes the put-down into this same command. The plain forward
            // put-down below stands in when that logic cannot be reached.
            survivors->WritePutDown(&actor, &command, held, true);
        } else {
            command.mType = GOAL_PUTDOWN;
            command.mPutDown.mTarget = held;
            command.mPutDown.mDirection = actor.GetObjectForwardVector();
            command.mPutDown.mByte = true;
        }
        // Restarting the timer keeps the put-down from using up the grab's time: GRAB_SECONDS
        // counts from the last frame on which the actor still had the carry.
        status.mGrab.mTime = now;
        status.mDropForGrab = true;
        return true;
    }
    // The mask is compared first so that the filter is updated once on the way in, not on every
    // frame the grab lasts.
    if (actor.mProxy != nullptr && actor.mProxy->mMask != GRAB_FILTER) {
        actor.mProxy->mMask = GRAB_FILTER;
        actor.UpdateProxyCollisionFilter();
    }
    if (held != nullptr) {
        // The held prop is kept only if it can be picked up and there is room for it. A pick-up
        // candidate with a full inventory is dropped, and so is any other prop whatever the room.
        const bool drop = !(HasInventoryRoom(actor) && IsPickupCandidate(held));
        cPrepForPlayerPropAttachmentBroadcastEvent event(&actor, target, drop);
        Send(actor, event, LINE_PREP_FOR_ATTACHMENT);
    }
    // An actor in one of these three state sets goes straight to the holding state; others start
    // with the grab state, flagged unless they are in set 53.
    if (status.IsInAnimStateSet37() || status.IsInAnimStateSet604() || status.IsInAnimStateSet605())
        WritePushCommand(command, 0.0f, STATE_GRAB_HOLDING, false);
    else
        WritePushCommand(command, 0.0f, STATE_GRAB, !status.IsInAnimStateSet53());
    return true;
}

// ---- Survivors ----

bool cPlayerAIPushableLogic::IsMirel(const cGameActor& npc) {
    // Both names are looked up whatever the level, and the actor is matched by pointer. The null
    // tests matter because either lookup can come back empty.
    const cGameActor* mirel = FindNPCByName(MIREL);
    const cGameActor* prologue = FindNPCByName(MIREL_PROLOGUE);
    return (mirel != nullptr && mirel == &npc) || (prologue != nullptr && prologue == &npc);
}

// Returns true while the player must wait or has just been attached, and false when the call is
// given up, in which case the survivor handler goes on to the ordinary use press.
bool cPlayerAIPushableLogic::HandleMirelCall(cGameActor& actor, tActorCommand& command) {
    cHumanStatusInfo& status = actor.GetStatusInfo();
    cGameActor* mirel = FindNPCByName(IsPrologue() ? MIREL_PROLOGUE : MIREL);
    if (mirel == nullptr) {
        // Waiting for an NPC the level does not have would hold the player for good: the call lapses.
        dbLog("[PlayerAI] Mirel's call lapses: no %s in the level\n", IsPrologue() ? MIREL_PROLOGUE : MIREL);
        status.mMirelCall = false;
        return false;
    }
    if (IsCharacterKnown(*mirel) && IsLoadedByAllPlayers(*mirel)) {
        cDynamicProp* held = status.GetHeldProp();
        // Something has to go when there is no inventory room, or when the held prop is not one
        // that can be picked up. With empty hands and a full inventory the flag is set as well.
        const bool drop = !HasInventoryRoom(actor) || (held != nullptr && !IsPickupCandidate(held));
        cAttachToNPCBroadcastEvent event;
        event.Set(&actor, mirel, false, drop);
        Send(actor, event, LINE_MIREL_ATTACH);
        command.mType = GOAL_IDLE;
        command.mIdle.mKneel = true;
        // Cleared once the attach event is sent, so the call is answered a single time.
        status.mMirelCall = false;
        return true;
    }
    // She is there but not yet loaded everywhere: the player waits.
    command.mType = GOAL_IDLE;
    // The call flag stays set here, so the next frame checks again and the wait ends as soon as
    // both conditions hold.
    return true;
}

// Deals with a use press, or a request from the interface, aimed at the linked NPC. Cases are
// tried from most to least specific: request, Mirel, mission dialogue, follower, gift, then
// leading or talking. Some send an event yet return false, leaving the frame to later handlers.
bool cPlayerAIPushableLogic::HandleSurvivorInteraction(cGameActor& actor, tActorCommand& command) {
    cHumanStatusInfo& status = actor.GetStatusInfo();
    if (status.mOnPhone || status.mGrappled || status.IsInAnimStateSet33() || IsAnyPartnerOnPhone(actor)) return false;
    if (status.mMirelCall && HandleMirelCall(actor, command)) return true;

    // Without a free linked actor the use press is left for the steps after this one.
    cGameActor* npc = status.GetLinkedActor();
    if (npc == nullptr || npc->GetStatusInfo().mBusy != 0) return false;
    const int32_t request = GetPendingNPCRequest(actor);
    // The press is queried even when a request is pending. A request other than 0 or 1 is handled
    // below like a press.
    if (!IsActionPressed(actor, ACTION_USE, true) && request == 0) return false;
    cHumanStatusInfo& other = npc->GetStatusInfo();
    cDynamicProp* held = status.GetHeldProp();
    const COORD3& position = actor.GetPosition();

    if (request == 1) {
        // The hand-over state goes into both the status's animation request and the scripted
        // command, so the two must name the same state.
        status.SetAnimRequest(STATE_HAND_OVER, npc, held, 0, position.x, position.y, position.z, actor.GetHeading(), 0);
        command.mType = GOAL_SCRIPT;
        command.mScripted.mState = STATE_HAND_OVER;
        other.mAccepted = other.mGiftGiven = true;
        // The request persists in the interface until it is cleared; without this the hand-over
        // would start again on the next frame.
        ClearPendingNPCRequest(actor);
        return true;
    }
    if (IsMirel(*npc)) {
        // Two separate exchanges: without a type 5 mission the player may give Mirel the held
        // prop, otherwise she may hand something over at a set hour. Both paths end in return
        // false, so neither claims the frame.
        if (HasNoType5Mission()) {
            if (status.CanInteractWith(npc) && held != nullptr && GetMissionCallState() != 1 &&
                ArePlayersWithinRange(npc->GetPosition(), MIREL_RANGE)) {
                // The gift locks the inventory, with no cycle pending, until the mission has taken it.
                if (cAIManager* ai = AIOf(SceneFor(actor)))
                    if (cInventoryManager* inventory = ai->GetInventoryManager()) {
                        // The pending cycle is dropped before the lock goes on, so no item change
                        // is left waiting behind it.
                        if (tInventoryInfo* record = inventory->GetInventoryInfo(&actor))
                            record->mCycleRequest = tInventoryInfo::CYCLE_NONE;
                        inventory->mLocked = true;
                    }
                cMissionTriggerBroadcastEvent event;
                event.SetKind7(actor.GetPlayerIndex(), npc, held, 0);
                Send(actor, event, LINE_MIREL_GIFT);
            }
        } else {
            const int32_t hour = IsPrologue() ? MIREL_HOUR_PROLOGUE : MIREL_HOUR;
            const float clock = GetGameClock();
            // The hour, the spacing since the last hand-over, the skill and the range must all
            // hold. A hand-over at clock 93784 blocks the next until the clock reaches 93784 plus
            // MIREL_HAND_OVER_SPACING, even if the hour still matches.
            if (GetHour() == hour && clock - GetLastHandOverTime() >= MIREL_HAND_OVER_SPACING && HasHandOverSkill() &&
                ArePlayersWithinRange(npc->GetPosition(), MIREL_RANGE)) {
                // Stored before the event goes out, so another press within the same hour already
                // fails the spacing test.
                SetLastHandOverTime(clock);
                cMissionTriggerBroadcastEvent event;
                event.SetKind7(actor.GetPlayerIndex(), npc, nullptr, MIREL_SKILL);
                Send(actor, event, LINE_MIREL_HAND_OVER);
                other.mHandOver = true;
            }
        }
        return false;
    }
    // A character with a mission conversation talks: the host hears of it and runs the node.
    if (const cNPCStatusInfo* talker = npc->GetNPCStatusInfo();
        talker != nullptr && talker->mMissionDialogue != nullptr && SendStartTalking(SceneFor(actor), &actor, npc)) {
        // Conversation has begun, so the use action is reset to keep the same press from counting
        // again on a later frame.
        ResetAction(actor, ACTION_USE);
        command.mType = GOAL_IDLE;
        return true;
    }
    if (HasFollowRecord(*npc) && other.IsInAnimStateSet37()) {
        if (IsFollowRecordBusy(*npc)) return false;
        cMissionTriggerBroadcastEvent event;
        event.Set(&actor, npc);
        Send(actor, event, LINE_FOLLOWER_TRIGGER);
        // The frame goes on to the trigger volume and release handlers, which ask for the same
        // action. The reset keeps one press from also releasing the pushable.
        ResetAction(actor, ACTION_USE);
        return false;
    }
    if (status.CanInteractWith(npc) && held != nullptr) {
        if (AcceptsGift(*npc, *held)) {
            const COORD3 to = npc->GetPosition() - position;
            command.mScripted.mUseHeading = 1;
            // With x as the first argument the heading is measured from the +z axis towards +x: an
            // offset of (1, 0, 1) gives about 0.785 radians, and (1, 0, 0) about 1.571.
            command.mScripted.mHeading = std::atan2(to.x, to.z);
            other.mAccepted = true;
            // The receiver's own animation request is cleared before the giver's hand-over is
            // requested, so an older request does not remain on it.
            other.ClearAnimRequest();
        } else {
            OfferProp(*npc, *held);
            return false;
        }
        status.SetAnimRequest(STATE_HAND_OVER, npc, held, 0, position.x, position.y, position.z, actor.GetHeading(), 0);
        command.mType = GOAL_SCRIPT;
        command.mScripted.mState = STATE_HAND_OVER;
        return true;
    }
    // In a safe house neither leading nor talking is started from here, since both branches below
    // depend on this flag.
    const bool mayLead = !IsSafeHouseLevel();
    const cTriggerVolumeProp* standing = ResolveTriggerVolume(status.mTriggerVolume);
    // Talk gives way to a trigger volume with an action: the actor must stand in none, or in one
    // that counts as empty.
    const bool mayTalk = (standing == nullptr || IsVolumeEmpty(*standing)) && !TargetBlocksTalk(actor);
    const cAnimStateController* extra = actor.GetAnimController(cGameActor::FACIAL_ANIM_CONTROLLER);
    const int32_t extraState = extra != nullptr ? extra->mCurrentState : tActorCommand::NO_ANIM_STATE;
    // These three facial states leave the press unanswered and the frame free for later handlers.
    if (extraState == 856 || extraState == 859 || extraState == 860) return false;
    if (!status.IsInAnimStateSet291() && mayLead) {
        cDynamicProp* hand = status.GetHeldProp();
        const bool drop = !HasInventoryRoom(actor) || (hand != nullptr && !IsPickupCandidate(hand));
        // An NPC already following the actor is led; talking is considered only for one that is
        // not a follower.
        if (IsFollowerOf(*npc, actor)) {
            status.mLeading = true;
            cAttachToNPCBroadcastEvent event;
            event.Set(&actor, npc, false, drop);
            Send(actor, event, LINE_LEAD);
        } else if (IsLinkedBackForTalk(*npc, actor) && mayTalk && IsClearLine(actor, *npc)) {
            cAttachToNPCBroadcastEvent event;
            event.SetKind4(&actor, npc);
            Send(actor, event, LINE_TALK);
        }
    }
    // The frame is claimed even when no event was sent. A press with a free linked NPC therefore
    // does not go on to release the pushable.
    command.mType = GOAL_IDLE;
    return true;
}

// ---- Trigger volumes ----

bool cPlayerAIPushableLogic::HandleTriggerVolume(cGameActor& actor, tActorCommand& command) {
    cHumanStatusInfo& status = actor.GetStatusInfo();
    const int32_t state = status.GetCurrentAnimState();
    // Aiming, throwing and these animation states keep the volume from running. Set 173 blocks
    // only until the jump release event is active.
    if (IsWeaponModeSet() || IsActionPressed(actor, ACTION_THROW, false) ||
        IsActionPressed(actor, ACTION_THROW_RIGHT, false) || status.IsInAnimStateSet22() || state == 159 ||
        (status.IsInAnimStateSet173() && !actor.HasActiveAnimEvent(cAILogic::EVENT_JUMP_RELEASE)) || state == 458 ||
        status.mGrappled)
        return false;
    // Being downed stops players here, but not other actors.
    if (actor.IsPlayer() && status.mDowned) return false;
    // The forced-exit value is the controller's ride state, as the shared vehicle-exit check reads it.
    if (actor.GetController().mVehicleState != 0 || status.IsInAnimStateSet376(true) || status.IsInAnimStateSet305() ||
        state == 816 || state == 870)
        return false;
    cTriggerVolumeProp* volume = ResolveTriggerVolume(status.mTriggerVolume);
    if (volume == nullptr) return false;
    // Queried without consuming, so if the volume does nothing the release handler can still see
    // the press.
    const bool use = IsActionPressed(actor, ACTION_USE, false);
    // Leaves only when there is neither a fresh nor a remembered use. With no press and
    // mTriggerUse false the two are equal and it returns; with no press and mTriggerUse true it
    // goes on.
    if (!use && use == status.mTriggerUse) return false;
    if (status.mOnPhone) {
        // During a call, only volumes with a non-zero level id may run; others wait until the
        // phone is put away.
        if (!VolumeHasLevelMarker(*volume)) return false;
        if (actor.IsPlayer()) {
            // The call ends and the main controller is moved on before the volume's action runs,
            // so the action does not start from the phone state.
            HangUpPhone(actor);
            actor.ForceAnimState(LeavingStateToward62(actor), cGameActor::MAIN_ANIM_CONTROLLER);
        }
    }
    cDynamicProp* held = status.GetHeldProp();
    // A prop that cannot be picked up has to be put down before this volume runs. That takes the
    // frame, so the action itself waits for a later one.
    if (volume->mNameHash == HashName(START_QUELLIX) && held != nullptr && !IsPickupCandidate(held)) {
        status.mHeldItem = nullptr;
        if (mOnFoot != nullptr) mOnFoot->PutDownProp(actor, command, held, false);
        // Remembers the press across the put-down, so the volume runs afterwards without the
        // player pressing use again.
        status.mTriggerUse = true;
        return true;
    }
    // Cleared before the action is tried, so a remembered press gets one attempt even if the
    // action refuses.
    status.mTriggerUse = false;
    if (!RunVolumeAction(*volume, actor)) return false;
    command.mType = GOAL_IDLE;
    return true;
}

// ---- The world ----

bool cPlayerAIPushableLogic::IsActionPressed(const cGameActor& actor, int32_t action, bool consume) {
    // Without a scene or an interface no action counts as pressed, so handlers driven by input
    // fall through.
    cPlayerInterface* input = InterfaceOf(SceneFor(actor));
    return input != nullptr && input->IsActionPressed(&actor, action, consume);
}

void cPlayerAIPushableLogic::ResetAction(const cGameActor& actor, int32_t action) {
    if (cPlayerInterface* input = InterfaceOf(SceneFor(actor))) input->ResetAction(&actor, action);
}

float cPlayerAIPushableLogic::Now() const {
    const cScene* scene = mContext.mScene;
    // With no scene the clock reads zero.
    return scene != nullptr ? scene->GetElapsedSeconds() : 0.0f;
}

float cPlayerAIPushableLogic::GetSteer(int32_t slot) {
    const cPlayerInterface* input = InterfaceOf(mContext.mScene);
    return input != nullptr ? input->GetPushableInput(slot).mSteer : 0.0f;
}
bool cPlayerAIPushableLogic::GetPushByte(int32_t slot) {
    const cPlayerInterface* input = InterfaceOf(mContext.mScene);
    return input != nullptr && input->GetPushableInput(slot).mPush;
}
bool cPlayerAIPushableLogic::GetPullByte(int32_t slot) {
    const cPlayerInterface* input = InterfaceOf(mContext.mScene);
    return input != nullptr && input->GetPushableInput(slot).mPull;
}
bool cPlayerAIPushableLogic::GetGoByte(int32_t slot, bool first) {
    const cPlayerInterface* input = InterfaceOf(mContext.mScene);
    // The first go input is entry 0 and the second is entry 1.
    return input != nullptr && input->GetPushableInput(slot).mGo[first ? 0 : 1];
}

int32_t cPlayerAIPushableLogic::GetPendingNPCRequest(const cGameActor& actor) {
    const cPlayerInterface* input = InterfaceOf(SceneFor(actor));
    // Requests are filed under the actor's own player slot, unlike movement input, which is looked
    // up by the pushable's holder.
    return input != nullptr ? input->GetPendingNPCRequest(cPlayerInterface::SlotOf(&actor)) : 0;
}
void cPlayerAIPushableLogic::ClearPendingNPCRequest(const cGameActor& actor) {
    if (cPlayerInterface* input = InterfaceOf(SceneFor(actor)))
        input->SetPendingNPCRequest(cPlayerInterface::SlotOf(&actor), 0);
}

bool cPlayerAIPushableLogic::IsMinigameArena() { return GetPushableServices().IsMinigameArena(); }
namespace {

// The running wheelbarrow, when the actor is the local player of its scene.
cMiniGameWheelbarrow* LocalWheelbarrow(cScene* scene, const cGameActor& actor) {
    cAIManager* ai = AIOf(scene);
    cMiniGameManager* minigames = ai != nullptr ? ai->GetMiniGameManager() : nullptr;
    // The running minigame is checked before the lookup by type, so a wheelbarrow game that is not
    // the current one is ignored.
    if (minigames == nullptr || minigames->GetCurrentMiniGame() != cMiniGameWheelbarrow::TYPE) return nullptr;
    // The boost belongs to the local player. For any other actor the helpers below get null and
    // leave the wheelbarrow alone.
    if (scene == nullptr || &actor != static_cast<const cGameActor*>(scene->GetPlayer(scene->GetLocalUserPlayer()))) return nullptr;
    return dynamic_cast<cMiniGameWheelbarrow*>(minigames->GetMiniGameByType(cMiniGameWheelbarrow::TYPE));
}

}  // namespace

bool cPlayerAIPushableLogic::ArenaAcceptsPush(const cGameActor& actor) {
    const cMiniGameWheelbarrow* wheelbarrow = LocalWheelbarrow(SceneFor(actor), actor);
    return wheelbarrow != nullptr && wheelbarrow->CanBoost();
}
void cPlayerAIPushableLogic::AdvanceArena(const cGameActor& actor) {
    if (cMiniGameWheelbarrow* wheelbarrow = LocalWheelbarrow(SceneFor(actor), actor)) wheelbarrow->StartBoost();
}
void cPlayerAIPushableLogic::ClearArenaPush(const cGameActor& actor) {
    if (cMiniGameWheelbarrow* wheelbarrow = LocalWheelbarrow(SceneFor(actor), actor)) wheelbarrow->StopBoost();
}

bool cPlayerAIPushableLogic::CanUseInventory(cGameActor& actor) {
    cAIManager* ai = AIOf(SceneFor(actor));
    cInventoryManager* inventory = ai != nullptr ? ai->GetInventoryManager() : nullptr;
    // With no inventory manager the answer is no, so the drop action cannot release a pushable.
    return inventory != nullptr && inventory->CanUseInventory(&actor);
}
bool cPlayerAIPushableLogic::HasInventoryRoom(cGameActor& actor) {
    cAIManager* ai = AIOf(SceneFor(actor));
    cInventoryManager* inventory = ai != nullptr ? ai->GetInventoryManager() : nullptr;
    // Without an inventory manager there is no room, which makes the attach and grab code ask for
    // the held prop to be dropped.
    return inventory != nullptr && inventory->HasFreeSlot(&actor);
}

bool cPlayerAIPushableLogic::IsTimedReactionDue(const cGameActor&) { return false; }

bool cPlayerAIPushableLogic::IsWeaponModeSet() const {
    const cAIManager* ai = AIOf(mContext.mScene);
    const auto* weapons =
        ai != nullptr ? static_cast<const cWeaponManager*>(ai->GetMember(AI_MEMBER_WEAPON_MANAGER)) : nullptr;
    return weapons != nullptr && weapons->GetAimMode() != 0;
}

bool cPlayerAIPushableLogic::IsAnyPartnerOnPhone(const cGameActor& actor) const {
    return IsAnyOtherPlayerOnPhone(mContext.mScene, actor);
}

bool cPlayerAIPushableLogic::IsPrologue() const { return gConfig.enable_prolog_experience; }

cGameActor* cPlayerAIPushableLogic::FindNPCByName(const char* name) {
    const cActorManager* actors = mContext.mScene != nullptr ? mContext.mScene->GetActorManager() : nullptr;
    return actors != nullptr ? actors->FindNPCByName(name, false) : nullptr;
}
bool cPlayerAIPushableLogic::IsCharacterKnown(const cGameActor& npc) { return npc.GetCharacterDefinition() != nullptr; }
bool cPlayerAIPushableLogic::IsLoadedByAllPlayers(const cGameActor& npc) { return IsActorLoadedByAllPlayers(&npc); }
bool cPlayerAIPushableLogic::ArePlayersWithinRange(const COORD3& point, float range) {
    // The leading :: is needed: the member has the same name and would otherwise call itself
    // without end.
    return ::ArePlayersWithinRange(point, range);
}

bool cPlayerAIPushableLogic::HasNoType5Mission() {
    const cAIManager* ai = mContext.mScene != nullptr ? mContext.mScene->GetAIManager() : nullptr;
    const cMissionManager* missions = ai != nullptr ? ai->GetMissionManager() : nullptr;
    // A missing mission manager counts as having no type 5 mission, which sends Mirel's handling
    // down the gift path.
    return missions == nullptr || missions->HasNoType5Mission();
}
int32_t cPlayerAIPushableLogic::GetMissionCallState() { return 0; }
float cPlayerAIPushableLogic::GetLastHandOverTime() {
    const cAIManager* ai = mContext.mScene != nullptr ? mContext.mScene->GetAIManager() : nullptr;
    const cMissionManager* missions = ai != nullptr ? ai->GetMissionManager() : nullptr;
    // The fallback lets the spacing test pass from the start: at clock 0 the difference is exactly
    // MIREL_HAND_OVER_SPACING, and the test accepts equality.
    return missions != nullptr ? missions->mLastHandOverTime : -MIREL_HAND_OVER_SPACING;
}
void cPlayerAIPushableLogic::SetLastHandOverTime(float time) {
    cAIManager* ai = mContext.mScene != nullptr ? mContext.mScene->GetAIManager() : nullptr;
    if (cMissionManager* missions = ai != nullptr ? ai->GetMissionManager() : nullptr) missions->mLastHandOverTime = time;
}
bool cPlayerAIPushableLogic::HasHandOverSkill() {
    const cGameData* data = cGameData::Instance();
    const cPlayerDataTracker* tracker = data != nullptr ? data->GetTracker() : nullptr;
    return tracker != nullptr && tracker->HasSkill(cPlayerDataTracker::SKILL_WITH_NOTICE);
}

int32_t cPlayerAIPushableLogic::GetHour() {
    cAIManager* ai = AIOf(mContext.mScene);
    const cTimeManager* time = ai != nullptr ? ai->GetTimeManager() : nullptr;
    return time != nullptr ? time->mHours : 0;
}
float cPlayerAIPushableLogic::GetGameClock() {
    cAIManager* ai = AIOf(mContext.mScene);
    const cTimeManager* time = ai != nullptr ? ai->GetTimeManager() : nullptr;
    // The in-game date as whole seconds: day 1 at 02:03:04 is ((24 + 2) * 60 + 3) * 60 + 4 =
    // 93784. The sum is made in integers and converted once at the end, so no rounding builds up
    // between the steps.
    return time != nullptr
               ? static_cast<float>(((time->mDays * 24 + time->mHours) * 60 + time->mMinutes) * 60 + time->mSeconds)
               : 0.0f;
}
bool cPlayerAIPushableLogic::IsSafeHouseLevel() {
    const cLevel* level = cLevel::Instance();
    // With no level loaded this is false, so leading and talking stay allowed.
    return level != nullptr && IsSafeHouseLevelKind(level->GetLevelId());
}

bool cPlayerAIPushableLogic::AcceptsGift(const cGameActor&, const cDynamicProp&) { return true; }
void cPlayerAIPushableLogic::OfferProp(const cGameActor&, cDynamicProp&) {}
bool cPlayerAIPushableLogic::HasFollowRecord(const cGameActor& npc) { return npc.GetNPCStatusInfo() != nullptr; }
bool cPlayerAIPushableLogic::IsFollowRecordBusy(const cGameActor& npc) { return npc.GetStatusInfo().mBusy != 0; }
bool cPlayerAIPushableLogic::IsFollowerOf(const cGameActor& npc, const cGameActor& actor) {
    const cNPCStatusInfo* status = npc.GetNPCStatusInfo();
    return status != nullptr && status->IsFollowerOf(&actor);
}
bool cPlayerAIPushableLogic::IsLinkedBackForTalk(const cGameActor& npc, const cGameActor& actor) {
    const cNPCStatusInfo* status = npc.GetNPCStatusInfo();
    // The link must hold from the NPC's side too: it has to be in the carried activity with this
    // very actor as its carrier.
    return status != nullptr && status->mSurvivor.mActivity == cNPCAIAccompanyLogic::ACTIVITY_CARRIED &&
           status->mCarrier.Get() == &actor;
}
bool cPlayerAIPushableLogic::TargetBlocksTalk(const cGameActor&) { return false; }
bool cPlayerAIPushableLogic::IsClearLine(const cGameActor& actor, const cGameActor& npc) {
    // The standing sweep, as the phone step's talk to an escorted survivor asks it.
    return IsClearLineBetween(actor.GetPosition(), npc.GetPosition(), CLEAR_LINE_STANDING);
}

cDynamicProp* cPlayerAIPushableLogic::GetInteractionTarget(const cGameActor& actor) {
    return actor.GetStatusInfo().mUseTarget;
}

void cPlayerAIPushableLogic::HangUpPhone(cGameActor& actor) {
    if (cAIManager* ai = AIOf(SceneFor(actor))) ai->OnHangUpPhone(1, &actor);
}
int32_t cPlayerAIPushableLogic::LeavingStateToward62(const cGameActor&) { return STATE_RELEASE; }
cTriggerVolumeProp* cPlayerAIPushableLogic::ResolveTriggerVolume(int32_t index) {
    cAIManager* ai = AIOf(mContext.mScene);
    // The player AI's numbering: the running battle's volumes follow the environment's.
    const cScene* scene = mContext.mScene;
    // One index covers both managers' volumes, so it must be resolved through this lookup and not
    // used directly on the environment's list.
    return cPlayerTargetFinder::GetUsableVolume(ai != nullptr ? ai->GetEnvironmentManager() : nullptr,
                                                scene != nullptr ? scene->GetBattleAssetManager() : nullptr, index);
}

bool cPlayerAIPushableLogic::RunVolumeAction(cTriggerVolumeProp& volume, cGameActor& actor) {
    // The volume's own result decides whether the handler claims the frame.
    return volume.ExecuteAction(SceneFor(actor), &actor);
}
bool cPlayerAIPushableLogic::VolumeHasLevelMarker(const cTriggerVolumeProp& volume) {
    const cTriggerVolume* definition = volume.GetTriggerDefinition();
    return definition != nullptr && definition->GetLevelId() != 0;
}
bool cPlayerAIPushableLogic::IsVolumeEmpty(const cTriggerVolumeProp& volume) {
    const cTriggerVolume* definition = volume.GetTriggerDefinition();
    // A volume without a definition counts as empty, the same as one whose action type is 0, so it
    // does not stand in the way of talk.
    return definition == nullptr || definition->mActionType == 0;
}

void cPlayerAIPushableLogic::Send(cGameActor& actor, cBroadcastEvent& event, int32_t line) {
    // Adds this logic's source file name, so call sites pass just the line constant that
    // identifies the sender.
    cAILogic::Send(actor, event, SOURCE_FILE, line);
}
