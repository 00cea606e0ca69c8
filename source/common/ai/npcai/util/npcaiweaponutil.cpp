// The NPC weapon utility: the holding, attachment and reload events of an NPC's props.
#include "source/common/ai/npcai/util/npcaiweaponutil.h"

#include "source/common/ai/aimanager.h"
#include "source/common/ai/broadcastmanager.h"
#include "source/common/ai/environmentmanager/dynamicprop.h"
#include "source/common/assets/gameactors/gameactor.h"
#include "source/common/core/broadcastevents.h"
#include "source/common/core/scene.h"

namespace {

// Through the sender when given; else the game context of the prop's scene (the actor's without a
// scene on the prop), so a prop of another scene's world never reaches this one's peers.
void SendFor(const cGameActor& actor, const cDynamicProp* prop, cBroadcastEvent& event, int32_t line,
             tAILogicContext::tSend send) {
    // A given sender takes over completely: neither the prop's scene nor a broadcast manager is
    // looked up.
    if (send != nullptr) {
        send(actor, event, NPC_WEAPON_SOURCE_FILE, line);
        return;
    }
    cScene* scene = prop != nullptr && prop->mScene != nullptr ? prop->mScene : actor.GetGameScene();
    cAIManager* ai = scene != nullptr ? scene->GetAIManager() : nullptr;
    // With no scene, AI manager or broadcast manager the event is dropped silently.
    if (cBroadcastManager* broadcasts = ai != nullptr ? ai->GetBroadcastManager() : nullptr)
        broadcasts->Broadcast(event, NPC_WEAPON_SOURCE_FILE, line);
}

void SendAttach(cGameActor& actor, cDynamicProp* prop, int32_t value, int32_t line, tAILogicContext::tSend send) {
    cPlayerAttachToObjectDataBroadcastEvent event;
    event.Set(&actor, prop, value, true);
    SendFor(actor, prop, event, line, send);
}

}  // namespace

void NPCWeaponUtilSetHeldProp(cGameActor* actor, cDynamicProp* newProp, cDynamicProp* currentProp,
                              tAILogicContext::tSend send) {
    if (actor == nullptr) return;
    // This comes before the current prop is looked up, so a new prop already parented to the actor
    // causes no let-go either.
    if (newProp != nullptr && newProp->GetParentAsActor() == actor) return;
    if (currentProp == nullptr) currentProp = actor->GetStatusInfo().GetHeldObject();
    // Also covers an actor that holds nothing and is given nothing, where both are null.
    if (newProp == currentProp) return;
    // The let-go goes out before the take, so the old prop's release precedes the new attachment.
    // Each event is routed by its own prop, so without a sender the two can go through different
    // scenes' managers.
    if (currentProp != nullptr) SendAttach(*actor, currentProp, NPC_WEAPON_ATTACH_LET_GO, NPC_WEAPON_LINE_LET_GO, send);
    if (newProp != nullptr) SendAttach(*actor, newProp, NPC_WEAPON_ATTACH_TAKE, NPC_WEAPON_LINE_TAKE, send);
}

void NPCWeaponUtilUpdateAttachment(cGameActor* actor, cDynamicProp* prop, int32_t value, const COORD3& position,
                                   const QUAT& rotation, tAILogicContext::tSend send) {
    // An update for a prop the actor has since swapped or dropped is ignored, so it cannot move
    // something no longer in hand.
    if (actor == nullptr || prop == nullptr || actor->GetStatusInfo().GetHeldObject() != prop) return;
    cUpdatePropAttachmentDataBroadcastEvent event(actor, prop, value, position, rotation);
    SendFor(*actor, prop, event, NPC_WEAPON_LINE_ATTACHMENT, send);
}

void NPCWeaponUtilReload(cGameActor* actor, tAILogicContext::tSend send) {
    if (actor == nullptr) return;
    cDynamicProp* gun = actor->GetStatusInfo().GetHeldObject();
    if (gun == nullptr) return;
    // The event names only the prop; the actor serves to find the gun and to route the event.
    cDynamicPropBroadcastEvent event(NPC_WEAPON_EVENT_RELOAD, gun);
    SendFor(*actor, gun, event, NPC_WEAPON_LINE_RELOAD, send);
}
