// The being-carried goal: the carrier's state on the carried NPC, and the let-go on falls and gaps.
#include "source/common/assets/gameactors/goals/beingcarriedgoal.h"

#include <cmath>

#include "source/common/assets/gameactors/goals/goalevents.h"
#include "source/common/assets/gameactors/goals/goalsteps.h"
#include "source/common/assets/gameactors/humanactor.h"
#include "source/common/core/broadcastevents.h"

using namespace goalsteps;

namespace {

// Makes a carried NPC mirror its carrier: each update reads the carrier from the NPC's mPartner,
// copies the carrier's desired state, then checks whether the hold must end. Letting go is only
// announced by broadcast; nothing here clears mPartner. Without a status or a partner the update
// does nothing.
constexpr int32_t CASUAL_IDLE = 62;
constexpr int32_t DRIVE_WITH_CHILD = 133;
constexpr int32_t HIT_REACTION = 286;
constexpr int32_t SURVIVOR_HIT_REACTION = 675;
constexpr int32_t SURVIVOR_IDLE = 677;
// Carriers of these behaviour kinds keep their carried NPC whatever happens to either.
constexpr int32_t KEEPING_KINDS[] = {4, 5};
constexpr int32_t LINE_FALL = 149;
constexpr int32_t LINE_HEIGHT_GAP = 161;

bool KeepsCarried(const cGameActor& carrier) {
    const int32_t kind = SurvivorStatusOf(&carrier).mBehaviourKind;
    return kind == KEEPING_KINDS[0] || kind == KEEPING_KINDS[1];
}

void SendLetGo(const cHumanActor& actor, cGameActor* carrier, bool fall, int32_t line) {
    cAttachToNPCBroadcastEvent event;
    if (fall)
        event.SetKind1(carrier, const_cast<cHumanActor*>(&actor));
    else
        event.SetKind2(carrier, const_cast<cHumanActor*>(&actor));
    goalevents::Send(actor, event, cBeingCarriedGoal::BROADCAST_FILE, line);
}

}  // namespace

bool cBeingCarriedGoal::Update() {
    if (mActor == nullptr) return false;
    cHumanActor& actor = *mActor;
    cNPCStatusInfo* status = actor.GetNPCStatusInfo();
    cGameActor* carrier = status != nullptr ? status->mPartner.Get() : nullptr;
    if (carrier == nullptr) return false;
    if (mParams.mDriveWithChild) {
        actor.ForceAnimState(DRIVE_WITH_CHILD, MAIN);
        return false;
    }

    const int32_t carrierCurrent = carrier->GetCurrentAnimState(MAIN);
    int32_t state = carrier->GetDesiredAnimState(MAIN);
    // The carried NPC has its own idle: a carrier wanting 62 gives 677 here, while other states
    // are copied unchanged.
    if (state == CASUAL_IDLE) state = SURVIVOR_IDLE;
    // A carrier with no current state, or one whose state was forced, has its state forced here
    // too, and the flag set on the carried NPC records that.
    if (carrierCurrent == cActorStatusInfo::NO_ANIM_STATE || carrier->GetStatusInfo().mForcedStateSet) {
        actor.ForceAnimState(state, MAIN);
        status->mForcedStateSet = true;
    } else {
        actor.RequestAnimState(state, MAIN);
    }

    // The carrier's kind exempts the pair from this fall test only; the height test below has its
    // own switch, mNoHeightCheck.
    if (!KeepsCarried(*carrier) && (status->IsFalling() || carrier->GetStatusInfo().IsFalling())) {
        if (state == HIT_REACTION) actor.RequestAnimState(SURVIVOR_HIT_REACTION, MAIN);
        SendLetGo(actor, carrier, true, LINE_FALL);
    }
    // The gap counts in both directions: heights of 2.0 and 0.9 differ by 1.1, over the limit, so
    // the let-go is sent.
    if (!status->mNoHeightCheck && std::fabs(carrier->GetPosition().y - actor.GetPosition().y) > MAX_HEIGHT_GAP)
        SendLetGo(actor, carrier, false, LINE_HEIGHT_GAP);
    return false;
}
