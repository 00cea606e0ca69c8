// The vomit goal: what it drops and the state it plays.
#include "source/common/assets/gameactors/goals/vomitgoal.h"

#include "library/systemlib/common/hash.h"
#include "source/common/ai/environmentmanager/dynamicprop.h"
#include "source/common/ai/inventorymanager/inventorymanager.h"
#include "source/common/assets/gameactors/goals/goalevents.h"
#include "source/common/assets/gameactors/goals/goalsteps.h"
#include "source/common/assets/gameactors/humanactor.h"
#include "source/common/core/broadcastevents.h"

using namespace goalsteps;

namespace {

// Empties the actor's hands and arms, then puts its main controller into the vomiting state. Enter
// deals with the held prop, and Update with a carried actor and the animation. Both releases go
// out as events through goalevents::Send, and neither method does a thing without an actor.
constexpr uint32_t WALKIE_TALKIE = HashName("VardoWalkieTalkie");
constexpr int32_t EAT_DRINK = 136;
constexpr int32_t LINE_DROP_HELD = 88;
constexpr int32_t LINE_DROP_CARRIED = 120;

bool DropsAnyProp(const cDynamicProp&) { return true; }

}  // namespace

// It starts at a real function because Enter calls through it without a null test; whoever
// replaces it must supply a function too.
bool (*cVomitGoal::sDropsOnVomit)(const cDynamicProp& prop) = DropsAnyProp;

void cVomitGoal::Enter() {
    if (mActor == nullptr) return;
    cHumanActor& actor = *mActor;
    cDynamicProp* held = Status(actor).GetHeldObject();
    // The null test has to stand first, since both later tests read the prop.
    if (held == nullptr || held->GetItemNameHash() == WALKIE_TALKIE || !sDropsOnVomit(*held)) return;
    if (actor.IsPlayer()) {
        const cScene* scene = actor.GetGameScene();
        const cAIManager* ai = scene != nullptr ? scene->GetAIManager() : nullptr;
        if (cInventoryManager* inventory = ai != nullptr ? ai->GetInventoryManager() : nullptr)
            inventory->mDropHeldItem = true;
    }
    cPlayerAttachToObjectDataBroadcastEvent drop;
    drop.Set(&actor, held, 4, true);
    goalevents::Send(actor, drop, BROADCAST_FILE, LINE_DROP_HELD);
}

bool cVomitGoal::Update() {
    if (mActor == nullptr) return false;
    cHumanActor& actor = *mActor;
    cHumanStatusInfo& status = Status(actor);
    if (cGameActor* carried = status.mCarriedActor.Get()) {
        cAttachToNPCBroadcastEvent drop;
        drop.SetKind2(&actor, carried);
        goalevents::Send(actor, drop, BROADCAST_FILE, LINE_DROP_CARRIED);
    }
    // An actor in the EAT_DRINK state, or one with mForceVomit set, is forced into the state;
    // others get an ordinary request.
    if (actor.GetCurrentAnimState(MAIN) == EAT_DRINK || status.mForceVomit)
        actor.ForceAnimState(VOMIT_STATE, MAIN);
    else
        actor.RequestAnimState(VOMIT_STATE, MAIN);
    return false;
}
