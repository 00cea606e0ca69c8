// The handler services' player section: what the broadcast handlers hand to the player AI.
#include "library/physicslib/common/contactlistener.h"
#include "source/common/ai/aimanager.h"
#include "source/common/ai/environmentmanager/dynamicprop.h"
#include "source/common/ai/environmentmanager/pushable.h"
#include "source/common/ai/gameservices/handlerservices.h"
#include "source/common/ai/playerai/playerai.h"
#include "source/common/ai/playerai/playeraionfootlogic.h"
#include "source/common/assets/gameactors/gameactor.h"
#include "source/common/core/scene.h"

namespace {

// Null when the scene or its AI manager is missing, so each caller tests the result once instead
// of the whole chain.
cPlayerAI* PlayerAIOf(cScene* scene) {
    cAIManager* ai = scene != nullptr ? scene->GetAIManager() : nullptr;
    return ai != nullptr ? cPlayerAI::Of(*ai) : nullptr;
}

// Null covers a null prop, a prop without an extension and an extension that is no pushable;
// callers can't tell these apart.
cPushable* PushableOf(const cDynamicProp* prop) {
    cDynamicPropExtension* extension = prop != nullptr ? prop->GetExtension() : nullptr;
    return extension != nullptr ? extension->AsPushable() : nullptr;
}

}  // namespace

void cGameHandlerServices::HandlePropExpired(cGameActor* actor, cDynamicProp* prop) {
    if (cPlayerAI* player = PlayerAIOf(mScene)) player->HandlePropExpired(actor, prop);
}

void cGameHandlerServices::SelectDayNightTuning(cGameActor* actor) {
    if (actor != nullptr) actor->GetStatusInfo().SelectDayNightTuning();
}

// Rebuilds the event's collision as a contact report and gives it to the player AI. Either prop
// may turn out to be no pushable, in which case its argument is passed as null.
void cGameHandlerServices::ApplyPushableCollision(cDynamicProp* pushable, cDynamicProp* other,
                                                  const tPushableCollision& collision, int32_t animState) {
    cPlayerAI* player = PlayerAIOf(mScene);
    if (player == nullptr) return;
    // The report lives on the stack, so its address holds just for the duration of the call below.
    tCollisionReport contact;
    contact.mPosition = collision.mPoint;
    contact.mNormal = collision.mNormal;
    contact.mDistance = collision.mDistance;
    // The order matters: velocity 0 belongs to the first pushable and velocity 1 to the other,
    // matching the argument order of OnPushableCollision.
    contact.mVelocityA = collision.mVelocities[0];
    contact.mVelocityB = collision.mVelocities[1];
    player->OnPushableCollision(PushableOf(pushable), PushableOf(other), &contact, animState);
}

// A prop that is no pushable is reported as not busy.
bool cGameHandlerServices::IsPushableBusy(const cDynamicProp* pushable) {
    const cPushable* cart = PushableOf(pushable);
    return cart != nullptr && cart->IsImpactActive();
}

// Starts the hold on this one cart, so the second cart of a collision needs a call of its own.
void cGameHandlerServices::EndPushableArbitration(cDynamicProp* pushable) {
    if (cPushable* cart = PushableOf(pushable)) cart->StartImpactTimer();
}

void cGameHandlerServices::NotedUseTime(cGameActor* actor, float seconds) {
    cPlayerAI* player = PlayerAIOf(mScene);
    cPlayerAIOnFootLogic* onFoot = player != nullptr ? player->GetOnFootLogic() : nullptr;
    // Only the four players keep a use record; another actor's would be the logic's scratch one.
    if (onFoot == nullptr || actor == nullptr || actor->GetPlayerIndex() < 0) return;
    // The time replaces the stored one without a comparison: 12 noted after 15 leaves 12.
    onFoot->Memory(*actor).mLastUseTime = seconds;
}
