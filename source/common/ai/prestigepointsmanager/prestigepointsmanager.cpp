// The prestige points manager's answers to the AI events it hears.
#include "source/common/ai/prestigepointsmanager/prestigepointsmanager.h"

#include "library/physicslib/common/physicsobject.h"
#include "library/systemlib/common/hash.h"
#include "source/common/ai/aimanager.h"
#include "source/common/ai/environmentmanager/dynamicprop.h"
#include "source/common/ai/environmentmanager/environmentmanager.h"
#include "source/common/ai/hitinfo.h"
#include "source/common/assets/assetfactoryobjects/item/baseitem.h"
#include "source/common/core/scene.h"

void cPrestigePointsManager::OnBulletHitProp(tAIWord shooter, tAIWord hitRecord) {
    OnBulletHitDynamicProp(reinterpret_cast<const void*>(shooter),
                           reinterpret_cast<const tBulletHitRecord*>(hitRecord));
}

void cPrestigePointsManager::OnBulletHitDynamicProp(const void*, const tBulletHitRecord* hit) {
    if (!mArmed || hit == nullptr) return;
    cScene* scene = GetScene();
    cAIManager* ai = scene != nullptr ? scene->GetAIManager() : nullptr;
    cEnvironmentManager* environment = ai != nullptr ? ai->GetEnvironmentManager() : nullptr;
    const cProp* prop = environment != nullptr ? environment->GetPropByInstanceId(hit->mHitPropId) : nullptr;
    if (prop == nullptr) return;
    for (tTrackedProp& tracked : mTracked)
        if (tracked.mProp != nullptr && static_cast<const cProp*>(tracked.mProp) == prop)
            tracked.mValues[0] = tracked.mValues[1] = 0.0f;
}

void cPrestigePointsManager::OnPropStruckByMelee(const cDynamicProp* prop, const COORD3& impact) {
    if (prop == nullptr) return;
    ++mMeleeStrikes;
    ForgetTrackedProp(prop);
    // The sparring dummy swings away from the blow.
    const cBaseItem* item = prop->mItemDef;
    cPhysicsObject* body = prop->GetPhysicsObject();
    if (item != nullptr && body != nullptr && HashName(item->GetName()) == HashName("spar_dummy"))
        body->ApplyLinearImpulse(impact * SPAR_DUMMY_IMPULSE);
}

void cPrestigePointsManager::AwardPointsWithAttributeBonus(int32_t kind, const COORD3& position) {
    (void)position;
    if (kind != mLastAwardKind) mAwards = 0;
    mLastAwardKind = kind;
    ++mAwards;
}

const tPrestigeRule* FindChildPrestigeRule(const cAssetFactoryObject* record) {
    // The children of an item definition are definitions of the item forest themselves.
    for (const cAssetFactoryObject* child = record != nullptr ? record->GetFirstChild() : nullptr; child != nullptr;
         child = child->GetNextSibling()) {
        if (const tPrestigeRule* rule = static_cast<const cBaseItem*>(child)->GetPrestigeRule()) return rule;
    }
    return nullptr;
}
