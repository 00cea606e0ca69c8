// The dynamic props' actor and minigame questions, answered by the actor's status and the minigame
// manager.
#include "source/common/ai/gameservices/dynamicpropservices.h"

#include <algorithm>

#include "library/renderlib/common/model.h"
#include "library/renderlib/common/renderobject.h"
#include "source/common/ai/aimanager.h"
#include "source/common/ai/environmentmanager/proputilities.h"
#include "source/common/ai/environmentmanager/staticprop.h"
#include "source/common/ai/gameservices/gamescene.h"
#include "source/common/assets/level.h"
#include "source/common/assets/gameactors/gameactor.h"
#include "source/common/camera/camerabehaviorattached.h"
#include "source/common/core/game.h"
#include "source/common/core/scene.h"
#include "source/common/render/renderview.h"

namespace {

cGameDynamicPropServices gServices;

constexpr uint32_t FLAG2_WATCHED = 0x200000;
// The bills keep no toss strength of their own: they fly as a machine's dispensed item does.
constexpr float MONEY_TOSS_STRENGTH = 1.0f;
constexpr int32_t ALL_SUB_PASSES = 5;  // the model draw's pass type that runs each of its sub-passes
constexpr int32_t MAX_PROP_LIGHTS = 3;

}  // namespace

bool cGameDynamicPropServices::IsWatchedProp(const cDynamicProp& prop) {
    return prop.mTransform != nullptr && (prop.mTransform->mFlag2 & FLAG2_WATCHED) != 0;
}

bool cGameDynamicPropServices::IsActorAlive(const cGameActor& actor) { return actor.GetStatusInfo().GetHealth() > 0.0f; }

bool cGameDynamicPropServices::IsHeldBy(const cDynamicProp& prop, const cGameActor& actor) {
    return actor.GetStatusInfo().GetHeldObject() == &prop;
}

void cGameDynamicPropServices::MoveAttachedActor(cGameActor& actor, cDynamicProp& from, cDynamicProp& to) {
    cAIManager* ai = from.mScene != nullptr ? from.mScene->GetAIManager() : nullptr;
    if (ai == nullptr) return;
    ai->NotifyPropReleased(&actor, &from, 0);
    ai->OnPlayerTookObject(&actor, &to);
}

bool cGameDynamicPropServices::IsMinigameRunning() { return IsGameMinigameRunning(); }

void cGameDynamicPropServices::SpawnMoneyFromProp(cDynamicProp& source, cDynamicProp& money) {
    EjectDispensedProp(&source, &money, MONEY_TOSS_STRENGTH);
}

const cGameActor* cGameDynamicPropServices::GetCloseFollowTarget() {
    const cGame* game = cGame::Instance();
    const cRenderView* main = game != nullptr ? game->GetViewport(cGame::MAIN_VIEWPORT) : nullptr;
    return main != nullptr ? GetCloseFollowSubject(GetGameServicesScene(), main->GetCameraManager()) : nullptr;
}

void cGameDynamicPropServices::DrawModel(cDynamicProp& prop, cTransModel& instance, const MATRIX44& matrix) {
    if (!RenderObjectExists()) return;
    // The lights are chosen for the box the prop fills where it draws, and kept while the level's
    // lighting and the lights they name stay.
    if (const cLevel* level = cLevel::Instance()) {
        const tDynamicPropTransform* record = prop.GetDynamicTransform();
        const float r = record != nullptr ? record->mBoundingRadius : tDynamicPropTransform::MIN_BOUNDING_RADIUS;
        const COORD3 at = matrix.GetTranslation();
        const float box[6] = {at.x - r, at.y - r, at.z - r, at.x + r, at.y + r, at.z + r};
        level->RefreshPropLights(prop, box);
    }
    cStaticPropServices& lights = GetStaticPropServices();
    lights.BindLights(prop.mLightIds, std::clamp(prop.mLightCount, 0, MAX_PROP_LIGHTS));
    instance.DrawWithMatrix(matrix, false, 0, 0, 0, false, ALL_SUB_PASSES);
    lights.UnbindLights();
}

void InstallDynamicPropServices() { SetDynamicPropServices(&gServices); }

void RemoveDynamicPropServices() {
    if (&GetDynamicPropServices() == &gServices) SetDynamicPropServices(nullptr);
}
