// The combo station logic's two steps: using the targeted station (reserving it, laying or taking
// items, combining) and approaching the station the actor works at.
#include "source/common/ai/playerai/playeraicombostationlogic.h"

#include <cmath>

#include "library/systemlib/common/debug.h"
#include "source/common/ai/aimanager.h"
#include "source/common/ai/avmanager/avevent.h"
#include "source/common/ai/avmanager/avmanager.h"
#include "source/common/ai/environmentmanager/combostation.h"
#include "source/common/ai/environmentmanager/dynamicprop.h"
#include "source/common/ai/environmentmanager/propqueries.h"
#include "source/common/ai/interface/playerinterface.h"
#include "source/common/ai/inventorymanager/inventorymanager.h"
#include "source/common/ai/playerai/playeraionfootlogic.h"
#include "source/common/assets/gameactors/actorstatusinfo/humanstatusinfo.h"
#include "source/common/assets/gameactors/gameactor.h"
#include "source/common/core/broadcastevents.h"
#include "source/common/core/scene.h"

namespace {

// Drives a player's use of a combo station from the press to the animation, over several frames. A
// use press is remembered with its time, the station is reserved by an event, and the actor waits
// until the access state reads ready before combining starts. Between frames the progress lives in
// the actor's status (pending flag and station handle), in the press time and in the station's
// access state. When no use claims the frame, a queued action and then the approach to the actor's
// own station get their turn. The world helpers at the end turn a missing scene or manager into a
// harmless default.
cAIManager* AIOf(cScene* scene) { return scene != nullptr ? scene->GetAIManager() : nullptr; }

COORD3 PositionOf(const cDynamicProp& prop) {
    return prop.mTransform != nullptr ? prop.mTransform->mPosition : COORD3(0.0f, 0.0f, 0.0f);
}

const char* NameOf(const cDynamicProp& prop) { return prop.GetName() != nullptr ? prop.GetName() : ""; }

}  // namespace

// Null for a missing prop, a prop without extension or one that is no combo station, so callers
// need only this one test.
cComboStation* cPlayerAIComboStationLogic::StationOf(const cDynamicProp* prop) {
    cDynamicPropExtension* extension = prop != nullptr ? prop->GetExtension() : nullptr;
    return extension != nullptr ? extension->AsComboStation() : nullptr;
}

// Pushes the stand position further along the line from origin to stand, by APPROACH_DISTANCE.
// With the origin at (0, 0, 0) and the stand at (3, 0, 4) the length is 5, so the point moves by
// 0.6 of the distance in x and 0.8 in z.
COORD3 cPlayerAIComboStationLogic::ApproachPoint(const COORD3& origin, const COORD3& stand) {
    const COORD3 out = stand - origin;
    const float length = std::sqrt(out.x * out.x + out.y * out.y + out.z * out.z);
    // A stand position at the origin (a model without its locator) gives no direction to step out along.
    if (!(length > 0.0f)) return stand;
    return stand + out * (APPROACH_DISTANCE / length);
}

// Returns a reference, so what callers assign is kept for later frames. Without the on-foot logic
// one spare field serves every actor passed to this object.
float& cPlayerAIComboStationLogic::UsePressTime(const cGameActor& actor) {
    return mOnFoot != nullptr ? mOnFoot->Memory(actor).mUsePressTime : mSpareUsePress;
}

// An empty station asks only whether the prop is an ingredient at all; once items lie on it, the
// prop must also fit them.
bool cPlayerAIComboStationLogic::Accepts(const cComboStation& station, cDynamicProp* prop) const {
    return station.CountItems() == 0 ? station.IsComboItem(prop) : station.CanCombineWith(prop);
}

// ---- Execute ----

bool cPlayerAIComboStationLogic::Step(cGameActor* actor, tActorCommand* command) {
    if (actor == nullptr || command == nullptr) return false;
    // Use comes before the queued action because it also keeps a pending reservation going or
    // releases it; that must happen even while an animation is queued.
    if (HandleComboStationUse(*actor, *command)) return true;
    if (ExecuteQueuedAction(actor, command)) return true;
    return HandleComboStationApproach(*actor, *command);
}

bool cPlayerAIComboStationLogic::CanUseComboStation(cGameActor& actor) {
    const cHumanStatusInfo& status = actor.GetStatusInfo();
    const int32_t state = status.GetCurrentAnimState();
    if (status.IsCarryingState() || status.IsInAnimStateSet162() || state == 69 || status.IsInAnimStateSet158To161() ||
        state == 770 || status.IsInAnimStateSet22() || status.IsInAnimStateSet53() || state == 301 || state == 809)
        return false;
    if (HasReleaseFlag(actor)) return false;
    // This set of states blocks the use only until the animation raises its release event.
    if (status.IsInAnimStateSet173() && !actor.HasActiveAnimEvent(EVENT_BUSY_RELEASE)) return false;
    // Read without consuming, so the press stays available to whatever handles that action.
    if (IsActionPressed(actor, ACTION_WATCH, false)) return false;
    if (status.GetVehicle() != nullptr) return false;
    cDynamicProp* target = GetInteractionTarget(actor);
    const cComboStation* station = StationOf(target);
    if (station != nullptr && station->GetStationType() == cComboStation::TYPE_WORKBENCH) {
        const COORD3 stand = target->GetNodeWorldPosition(cComboStation::LOCATOR_STAND_POSITION, 0);
        // Only workbenches have this height limit: an actor more than STAND_HEIGHT_LIMIT above the
        // stand position cannot use one.
        if (actor.GetPosition().y > stand.y + STAND_HEIGHT_LIMIT) return false;
    }
    return true;
}

// True claims the frame; false lets Step go on to the queued action and the approach. The steps
// build on each other: target and press are settled before the held prop is judged, and hands and
// facing before the station's access is touched.
bool cPlayerAIComboStationLogic::HandleComboStationUse(cGameActor& actor, tActorCommand& command) {
    cHumanStatusInfo& status = actor.GetStatusInfo();
    const float now = Now();
    float& usePress = UsePressTime(actor);

    // 1. The reservation under way is taken; the frame puts it back while the actor keeps waiting.
    const bool pending = status.mStationPending;
    cDynamicProp* pendingStation = status.mPendingStation.Get();
    // Cleared up front so that every early return drops the reservation from the status; only the
    // access step below sets it again.
    status.mStationPending = false;
    status.mPendingStation.Clear();
    cDynamicProp* target = GetInteractionTarget(actor);
    cComboStation* station = StationOf(target);

    // 2. A station asked for but no longer targeted is released, whichever local player asked for it.
    if (pending && (pendingStation == nullptr || pendingStation != target)) {
        // A handle that no longer resolves leaves no station to notify, so the reservation is then
        // simply forgotten.
        if (pendingStation != nullptr) SendStationEvent(actor, pendingStation, 4, LINE_RELEASE);
    }

    // 3 and 4. The use press, or a pending reservation pressing again.
    if (!CanUseComboStation(actor) && !pending) return false;
    // The use press is taken as the on-foot use row takes it.
    if (IsActionPressed(actor, ACTION_USE, true) || pending) usePress = now;
    // A negative time means no press. The stored time survives this return, so a station targeted
    // shortly after the press, up to and including USE_PRESS_SECONDS, still receives it.
    if (!(usePress >= 0.0f) || now - usePress > USE_PRESS_SECONDS || station == nullptr) return false;

    // 5. What the actor holds, by the station's kind.
    const int32_t kind = station->GetStationType();
    cDynamicProp* held = GetHeldProp(actor);
    bool mustStowFirst = false;
    if (held != nullptr) {
        switch (kind) {
            case cComboStation::TYPE_WORKBENCH:
                // Nothing on the bench can match a prop that is no ingredient, so the use ends
                // here and the frame is given up.
                if (station->CountItems() == 0 && !station->IsComboItem(held)) {
                    Refuse(*station, actor);
                    return false;
                }
                // The bench already holds items, so the use can go on with empty hands; the
                // unsuitable prop is only marked here and dealt with after the turn.
                if (station->CountItems() > 0 && !Accepts(*station, held)) mustStowFirst = true;
                break;
            case cComboStation::TYPE_BLENDER:
                if (!IsPickupCandidate(held)) {
                    // Putting the prop down takes this frame. Renewing the press time lets the use
                    // carry on in the next one without another press.
                    if (mOnFoot != nullptr) mOnFoot->PutDownProp(actor, command, held, false);
                    usePress = now;
                    return true;
                }
                break;
            case cComboStation::TYPE_STOVE:
                if (!IsPickupCandidate(held)) {
                    Refuse(*station, actor);
                    return false;
                }
                break;
            default: break;
        }
    }

    // 6. The last ingredient of a workbench's recipe.
    const bool completing = kind == cComboStation::TYPE_WORKBENCH && held != nullptr &&
                            station->CountItems() + 1 == station->GetSlotCount() && Accepts(*station, held);
    if (completing) status.mCombineTime = now;

    // 7. Facing the station: a workbench by its interact icon, the others by the prop.
    const COORD3 standPoint = kind == cComboStation::TYPE_WORKBENCH
                                  ? target->GetNodeWorldPosition(cComboStation::LOCATOR_INTERACT_ICON, 0)
                                  : PositionOf(*target);
    // A turn may last longer than the press window, so each turning frame renews the time. On a
    // pending frame that was already done above.
    if (mOnFoot != nullptr && mOnFoot->TryTurnToFace(actor, command, standPoint, true)) {
        if (!pending) usePress = now;
        return true;
    }

    // 8. Hands that must be free first: stowed when the inventory takes the prop, else put down.
    if (mustStowFirst) {
        // Both conditions are needed to stow: the prop must be one that can be picked up and a
        // slot must be free. Stowing continues within this frame, while putting down ends it.
        if (!IsPickupCandidate(held) || !HasFreeInventorySlot(actor)) {
            if (mOnFoot != nullptr) mOnFoot->PutDownProp(actor, command, held, false);
            usePress = now;
            return true;
        }
        DropCurrentItem(actor);
    }

    // 9. By the station's access.
    switch (station->GetAccessState()) {
        case STATION_FREE:
            // State and owner are set before the event goes out, so the station already reads as
            // requested when the event is sent. Combining waits for a later frame that finds
            // STATION_READY.
            station->SetAccessState(STATION_REQUESTED);
            station->SetAccessOwner(&actor);
            status.mStationPending = true;
            status.mPendingStation = tPropHandle::Of(target);
            SendStationEvent(actor, target, 2, LINE_RESERVE);
            dbLog("[PlayerAI] Player %d reserves combo station %s\n", actor.GetPlayerIndex(), NameOf(*target));
            command.mType = GOAL_IDLE;
            return true;
        case STATION_READY: return StartCombining(actor, command, *station, *target, completing);
        default:
            // Reserved by somebody: the actor stands and keeps waiting for the answer.
            command.mType = GOAL_IDLE;
            // The pending flag also renews the press time next frame, so the wait is not cut off
            // by USE_PRESS_SECONDS.
            status.mStationPending = true;
            status.mPendingStation = tPropHandle::Of(target);
            return true;
    }
}

// Turns a ready station into an animation request and the command that plays it, then forgets the
// press. The caller has already settled facing and the held prop.
bool cPlayerAIComboStationLogic::StartCombining(cGameActor& actor, tActorCommand& command, cComboStation& station,
                                                cDynamicProp& target, bool completing) {
    cHumanStatusInfo& status = actor.GetStatusInfo();
    // Posted here rather than where completing is worked out, because that test runs again in
    // every waiting frame.
    if (completing) PostRecipeComplete(actor);
    // Read afresh, since the caller may have stowed the prop earlier in this same frame.
    cDynamicProp* held = GetHeldProp(actor);
    // Chosen before the stove branch below can empty the hand, so an actor who arrived holding
    // something keeps the holding animation.
    const int32_t animation = held != nullptr ? ANIM_USE_HOLDING : ANIM_USE;
    // A stove with exactly one item is a take-out. With a free slot the held prop is dropped
    // through the inventory first; with a full inventory the hand is left as it is. Empty hands
    // and a free slot need neither.
    if (station.GetStationType() == cComboStation::TYPE_STOVE && station.CountItems() == 1) {
        const bool room = HasFreeInventorySlot(actor);
        if (room && held != nullptr) {
            SetInventoryTakeOut(actor);
            DropCurrentItem(actor);
        } else if (!room) {
            SetInventoryTakeOut(actor);
            NotifyTakeItem(actor, held);
        }
    }
    const COORD3 position = actor.GetPosition();
    // The heading of the actor's forward vector (sin, cos of its heading), wrapped into -pi to pi.
    const float heading = std::atan2(std::sin(actor.GetHeading()), std::cos(actor.GetHeading()));
    // The configured blend of the special first-slot item has no place on the request, which carries
    // none; the request plays with its own blend.
    status.SetAnimRequest(animation, nullptr, &target, 0, position.x, position.y, position.z, heading, REQUEST_FLAGS);
    // The request must be stored on the status first, as the command is filled from it. Position
    // and heading use are written afterwards so that these values are the ones that stand.
    FillScriptFromRequest(status.mAnimRequest, command);
    command.mScripted.mPosition = position;
    command.mScripted.mUseHeading = 1;
    // Without this reset the same press would still be inside its window next frame and could
    // start a second use.
    UsePressTime(actor) = UNSET_PRESS;
    dbLog("[PlayerAI] Player %d uses combo station %s with animation %d\n", actor.GetPlayerIndex(), NameOf(target),
          animation);
    return true;
}

// Works on the station stored in the status, not on the interaction target. It claims frames while
// the turn is still going on; once that has nothing left to do, the station is cleared and the
// approach ends.
bool cPlayerAIComboStationLogic::HandleComboStationApproach(cGameActor& actor, tActorCommand& command) {
    cHumanStatusInfo& status = actor.GetStatusInfo();
    cDynamicProp* prop = status.mComboStation.Get();
    const cComboStation* station = StationOf(prop);
    // A busy station is not approached, but it stays stored, so the approach can resume when it is
    // free.
    if (station == nullptr || station->IsBusy()) return false;
    const COORD3 stand = prop->GetNodeWorldPosition(cComboStation::LOCATOR_STAND_POSITION, 0);
    const COORD3 point = ApproachPoint(PositionOf(*prop), stand);
    if (mOnFoot != nullptr && mOnFoot->TryTurnToFace(actor, command, point, true)) return true;
    cActorController::SetComboStation(status, nullptr);
    return false;
}

// Only action 2, the reservation, has its own setter; any other value, such as the 4 passed on
// release, goes through SetActors.
void cPlayerAIComboStationLogic::SendStationEvent(cGameActor& actor, cDynamicProp* station, int32_t action,
                                                  int32_t line) {
    cCreateCombinationPropBroadcastEvent event;
    // Either setter makes the event invalid (never sent) when the actor or the station is missing.
    if (action == 2)
        event.SetKind2(&actor, station);
    else
        event.SetActors(&actor, station);
    Send(actor, event, line);
}

// ---- The world ----

bool cPlayerAIComboStationLogic::IsActionPressed(const cGameActor& actor, int32_t action, bool consume) {
    cScene* scene = SceneFor(actor);
    cPlayerInterface* input = scene != nullptr ? scene->GetPlayerInterface() : nullptr;
    return input != nullptr && input->IsActionPressed(&actor, action, consume);
}

// Takes the scene from the logic's context, not from an actor, and gives 0 without one. Press
// times are compared against this same clock.
float cPlayerAIComboStationLogic::Now() const {
    const cScene* scene = mContext.mScene;
    return scene != nullptr ? scene->GetElapsedSeconds() : 0.0f;
}

bool cPlayerAIComboStationLogic::HasReleaseFlag(const cGameActor&) { return false; }

cDynamicProp* cPlayerAIComboStationLogic::GetInteractionTarget(const cGameActor& actor) {
    return actor.GetStatusInfo().mUseTarget;
}

cDynamicProp* cPlayerAIComboStationLogic::GetHeldProp(const cGameActor& actor) {
    return actor.GetStatusInfo().GetHeldProp();
}

// A missing inventory manager counts as full, so a prop that has to leave the hands is put down
// instead of stowed.
bool cPlayerAIComboStationLogic::HasFreeInventorySlot(cGameActor& actor) {
    cAIManager* ai = AIOf(SceneFor(actor));
    cInventoryManager* inventory = ai != nullptr ? ai->GetInventoryManager() : nullptr;
    return inventory != nullptr && inventory->HasFreeSlot(&actor);
}

void cPlayerAIComboStationLogic::DropCurrentItem(cGameActor& actor) {
    cAIManager* ai = AIOf(SceneFor(actor));
    if (cInventoryManager* inventory = ai != nullptr ? ai->GetInventoryManager() : nullptr)
        inventory->DropCurrentItem(&actor);
}

// Marks the actor's inventory record; without a manager or a record nothing happens.
void cPlayerAIComboStationLogic::SetInventoryTakeOut(cGameActor& actor) {
    cAIManager* ai = AIOf(SceneFor(actor));
    cInventoryManager* inventory = ai != nullptr ? ai->GetInventoryManager() : nullptr;
    if (tInventoryInfo* record = inventory != nullptr ? inventory->GetInventoryInfo(&actor) : nullptr)
        record->mTakeOut = true;
}

void cPlayerAIComboStationLogic::NotifyTakeItem(cGameActor& actor, cDynamicProp* prop) {
    dbLog("[PlayerAI] Player %d takes %s from a take-out station with a full inventory\n", actor.GetPlayerIndex(),
          prop != nullptr ? NameOf(*prop) : "nothing");
}

void cPlayerAIComboStationLogic::PostRecipeComplete(cGameActor& actor) {
    cAIManager* ai = AIOf(SceneFor(actor));
    cAVManager* av = ai != nullptr ? ai->GetAVManager() : nullptr;
    // Without the manager the recipe still completes; only this event is left out.
    if (av == nullptr) return;
    tAVEventData event(AV_EVENT_RECIPE_COMPLETE);
    // The hub's record carries its one float value in the position's first field.
    event.mPosition = COORD3(RECIPE_COMPLETE_VALUE, 0.0f, 0.0f);
    event.mObjects[0] = &actor;
    av->DispatchEvent(event);
}

void cPlayerAIComboStationLogic::Refuse(cComboStation& station, cGameActor& actor) { station.Reject(&actor); }

// Adds this logic's source name so callers pass just the line. The qualified call is needed to
// reach the base version instead of this overload.
void cPlayerAIComboStationLogic::Send(cGameActor& actor, cBroadcastEvent& event, int32_t line) {
    cAILogic::Send(actor, event, SOURCE_FILE, line);
}
