// The handlers' health answers: the status of the hit actor, the AV manager and telemetry.
#include "source/common/ai/aimanager.h"
#include "source/common/ai/environmentmanager/dynamicprop.h"
#include "source/common/ai/gameservices/gamescene.h"
#include "source/common/ai/gameservices/handlerservices.h"
#include "source/common/assets/assetfactoryobjects/item/simpleitems.h"
#include "source/common/assets/gameactors/gameactor.h"
#include "source/common/core/scene.h"
#include "source/common/core/telemetrymanager.h"

namespace {

// Walks from the game services' scene to its AI manager and yields null when there is no scene.
// The health notice and the telemetry report below both start here and do nothing on that null.
cAIManager* GameAI() {
    cScene* scene = GetGameServicesScene();
    return scene != nullptr ? scene->GetAIManager() : nullptr;
}

}  // namespace

void cGameHandlerServices::SetActorHealth(cGameActor* actor, float health, float damage) {
    if (actor == nullptr) return;
    cHumanStatusInfo& status = actor->GetStatusInfo();
    // The old health has to be read before SetHealth replaces it, because the report at the end
    // needs both numbers: a drop from 80 to 65 is reported as 80, then 65.
    const float old = status.GetHealth();
    status.SetHealth(health);
    status.mLastHitDamage = damage;
    // A zombie's hit is the one that comes this way.
    ReportActorEvent(actor, old, health, "zombie");
}

float cGameHandlerServices::GetReviveHealValue(const cDynamicProp* item) {
    // A null prop, or one whose item definition does not cast to food, heals 0.
    const cFoodItem* food = item != nullptr ? AsItem<cFoodItem>(item->mItemDef) : nullptr;
    return food != nullptr ? food->mHealthBoost : 0.0f;
}

void cGameHandlerServices::SetDead(cGameActor* actor, bool dead) {
    if (actor != nullptr) actor->GetStatusInfo().mDead = dead;
}

void cGameHandlerServices::NoteDeathBy(cGameActor* actor, int32_t bodyType, bool kindEnabled) {
    if (actor == nullptr) return;
    cHumanStatusInfo& status = actor->GetStatusInfo();
    status.mDeathBodyType = bodyType;
    status.mDeathKindEnabled = kindEnabled;
}

void cGameHandlerServices::NotifyAVHealthChange(cGameActor* actor, float health) {
    cAIManager* ai = GameAI();
    // The old value is whatever health the actor holds at this moment, so the notice belongs
    // before the new health is stored; afterwards the old number would already be the new one.
    if (ai != nullptr && actor != nullptr) ai->OnNotify164(actor, actor->GetStatusInfo().GetHealth(), health);
}

void cGameHandlerServices::ReportActorEvent(cGameActor* actor, float oldValue, float newValue, const char* label) {
    cAIManager* ai = GameAI();
    if (cTelemetryManager* telemetry = ai != nullptr ? ai->GetTelemetryManager() : nullptr)
        telemetry->ReportActorEvent(actor, oldValue, newValue, label);
}
