// The game's answers of the handler services about who holds a prop and what hangs on it.
#include "source/common/ai/aimanager.h"
#include "source/common/ai/attachmentmanager/attachmentmanager.h"
#include "source/common/ai/avmanager/avmanager.h"
#include "source/common/ai/environmentmanager/dynamicprop.h"
#include "source/common/ai/environmentmanager/dynamicpropextension.h"
#include "source/common/ai/gameservices/handlerservices.h"
#include "source/common/assets/gameactors/gameactor.h"
#include "source/common/core/scene.h"

// Left neutral here: giving props to the minigame interface (the minigame rules answer it; the hamstro
// ball's balls are answered with the minigames), the special portable and item data queries (the
// player's inventory), and the basic mobile and carried props, whose game objects are not built.

cAVManager* cGameHandlerServices::SceneAVManager() const {
    cAIManager* ai = mScene != nullptr ? mScene->GetAIManager() : nullptr;
    return ai != nullptr ? ai->GetAVManager() : nullptr;
}

cGameActor* cGameHandlerServices::GetPropHolder(const cDynamicProp* prop) {
    return prop != nullptr ? prop->GetParentAsActor() : nullptr;
}

cGameActor* cGameHandlerServices::GetParentLinkActor(const cDynamicProp* prop) {
    const cDynamicPropExtension* extension = prop != nullptr ? prop->GetExtension() : nullptr;
    return extension != nullptr ? extension->GetParentActor() : nullptr;
}

void cGameHandlerServices::NotifyAVPickup(cGameActor* actor, cDynamicProp* prop) {
    if (actor == nullptr || prop == nullptr) return;
    if (cAVManager* av = SceneAVManager()) av->PropPickedUp(actor, prop);
}

cProp* cGameHandlerServices::GetHeldObject(cGameActor* actor) {
    return actor != nullptr ? actor->GetStatusInfo().GetHeldObject() : nullptr;
}

bool cGameHandlerServices::IsInHandSlot(cGameActor* actor, const cProp* prop) {
    if (actor == nullptr || prop == nullptr) return false;
    const cProp* dynamic = const_cast<cProp*>(prop)->AsDynamicProp();
    return dynamic != nullptr && actor->GetStatusInfo().IsInHandSlot(static_cast<const cDynamicProp*>(dynamic));
}

void cGameHandlerServices::DetachHeldObject(cGameActor* actor) {
    if (actor == nullptr) return;
    cAIManager* ai = mScene != nullptr ? mScene->GetAIManager() : nullptr;
    if (cAttachmentManager* attachments = ai != nullptr ? ai->GetAttachmentManager() : nullptr) {
        attachments->DetachHeldObject(actor);
        return;
    }
    cHumanStatusInfo& status = actor->GetStatusInfo();
    status.ReleaseHeldObject(status.GetHeldObject());
}

void cGameHandlerServices::AttachToActor(cDynamicProp* prop, cGameActor* actor) {
    if (prop == nullptr || actor == nullptr || GetPropHolder(prop) != actor) return;
    prop->AlignToHolder();
}

void cGameHandlerServices::GiveToAttachmentManager(cGameActor* actor, cDynamicProp* prop) {
    cAIManager* ai = mScene != nullptr ? mScene->GetAIManager() : nullptr;
    if (cAttachmentManager* attachments = ai != nullptr ? ai->GetAttachmentManager() : nullptr)
        attachments->OnActorTakesObject(actor, prop);
}

void cGameHandlerServices::NotifyChildren(cDynamicProp* prop) {
    if (cDynamicPropExtension* extension = prop != nullptr ? prop->GetExtension() : nullptr)
        extension->NotifyChildren();
}
