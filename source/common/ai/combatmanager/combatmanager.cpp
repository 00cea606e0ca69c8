#include "source/common/ai/combatmanager/combatmanager.h"

#include "source/common/ai/aimanager.h"
#include "source/common/ai/environmentmanager/dynamicprop.h"
#include "source/common/ai/environmentmanager/environmentmanager.h"
#include "source/common/ai/environmentmanager/helicopter.h"
#include "source/common/ai/hitinfo.h"
#include "source/common/core/scene.h"

void cCombatManager::OnBulletHitProp(tAIWord shooter, tAIWord record) {
    const auto* hit = reinterpret_cast<const tBulletHitRecord*>(record);
    cScene* scene = GetScene();
    cAIManager* ai = scene != nullptr ? scene->GetAIManager() : nullptr;
    cEnvironmentManager* environment = ai != nullptr ? ai->GetEnvironmentManager() : nullptr;
    if (hit == nullptr || environment == nullptr) return;
    cDynamicProp* prop = environment->GetDynamicPropByInstanceId(hit->mHitPropId);
    cDynamicPropExtension* object = prop != nullptr ? prop->GetExtension() : nullptr;
    if (cHelicopter* helicopter = object != nullptr ? object->AsHelicopter() : nullptr)
        helicopter->OnBulletHit(reinterpret_cast<cGameActor*>(shooter), prop, hit->mPosition, 0.0f);
}
