// The game's answers of the handler services for doors; the door operations themselves are the door
// game object's, answered by the handler services' own forwarding.
#include "source/common/ai/gameservices/handlerservices.h"

#include "source/common/ai/aimanager.h"
#include "source/common/ai/avmanager/avmanager.h"
#include "source/common/core/scene.h"

void cGameHandlerServices::NotifyAVDoorUsed(cDynamicProp* door, cGameActor* actor) {
    cAIManager* ai = mScene != nullptr ? mScene->GetAIManager() : nullptr;
    if (cAVManager* av = ai != nullptr ? ai->GetAVManager() : nullptr)
        av->OnDoorUsed(reinterpret_cast<tAIWord>(actor), reinterpret_cast<tAIWord>(door));
}
