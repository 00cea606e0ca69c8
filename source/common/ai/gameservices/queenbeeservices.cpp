// The queen bee's scene, session, actors and jar.
#include "source/common/ai/gameservices/queenbeeservices.h"

#include "source/common/ai/environmentmanager/dynamicpropextension.h"
#include "source/common/ai/environmentmanager/propcontrolword.h"
#include "source/common/assets/gameactors/gameactor.h"
#include "source/common/core/actormanager.h"
#include "source/common/core/scene.h"
#include "source/common/online/onlinesession.h"

namespace {

cGameQueenBeeServices gQueenBeeServices;
// The claim a player takes on a bee it commands.
constexpr uint32_t CLAIM = 2;

}  // namespace

cGameActor* cGameQueenBeeServices::GetLocalPlayer(const cDynamicProp& bee) {
    return bee.mScene != nullptr ? bee.mScene->GetPlayer(bee.mScene->GetLocalUserPlayer()) : nullptr;
}

bool cGameQueenBeeServices::IsHostOrOffline() { return ::IsHostOrOffline(); }

bool cGameQueenBeeServices::QueryNoAnimState(const cGameActor& actor) {
    return actor.GetStatusInfo().IsInAnimStateSet37(cActorStatusInfo::NO_ANIM_STATE);
}

bool cGameQueenBeeServices::IsRemote(const cGameActor& actor) { return actor.IsRemote(); }

int32_t cGameQueenBeeServices::GetHoldState(const cDynamicProp& prop) {
    const cDynamicPropExtension* extension = prop.GetExtension();
    return extension != nullptr && extension->GetParentActor() != nullptr ? 1 : 0;
}

void cGameQueenBeeServices::SetBusy(cDynamicProp& prop, bool busy) {
    if (prop.mTransform == nullptr) return;
    if (busy)
        prop.mTransform->mFlag |= FLAG_BUSY;
    else
        prop.mTransform->mFlag &= ~FLAG_BUSY;
}

void cGameQueenBeeServices::ClaimProp(cDynamicProp& prop, const cGameActor& actor) {
    if (prop.mControl == nullptr || !actor.IsPlayer() || actor.mIndex < 0 || actor.mIndex >= MAX_USER_PLAYERS) return;
    SetRenderLayerBits(*prop.mControl, actor.mIndex, CLAIM, true);
}

void InstallQueenBeeServices() { SetQueenBeeServices(&gQueenBeeServices); }

void RemoveQueenBeeServices() {
    if (&GetQueenBeeServices() == &gQueenBeeServices) SetQueenBeeServices(nullptr);
}
