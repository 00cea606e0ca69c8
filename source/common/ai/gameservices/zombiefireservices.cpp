// The game's answers for a zombie's fire, freezing and electrocution: the timed effect's handler,
// the freezing hit, a burning weapon's hit and the electric chair reach the zombie's own operations.
#include "source/common/ai/aimanager.h"
#include "source/common/ai/avmanager/avmanager.h"
#include "source/common/ai/environmentmanager/dynamicprop.h"
#include "source/common/ai/gameservices/handlerservices.h"
#include "source/common/ai/gameservices/pushableservices.h"
#include "source/common/ai/zombieeffects.h"
#include "source/common/ai/zombieinfo.h"
#include "source/common/assets/assetfactoryobjects/item/infoitems.h"
#include "source/common/assets/assetfactoryobjects/item/weapon/playerweaponitem.h"
#include "source/common/core/scene.h"

namespace {
constexpr float WEAPON_BURN_MIN = 40.0f;
constexpr float WEAPON_BURN_RANGE = 30.0f;
constexpr int32_t ELECTRIC_CHAIR_EFFECT = 213;
constexpr int32_t ELECTRIC_CHAIR_PART = 3;
}  // namespace

void cGameHandlerServices::SetOnFire(cZombieInfo* zombie, float seconds, cBaseItem* item, cGameActor* actor) {
    if (zombie != nullptr) zombie->SetOnFire(seconds, 0, item, actor);
}

// The event carries no item to the handler's call: the full freeze starts without one.
void cGameHandlerServices::Freeze(cZombieInfo* zombie, float seconds, float rate, float) {
    if (zombie != nullptr) zombie->StartFreezing(seconds, rate, nullptr);
}

void cGameHandlerServices::FreezeZombie(cZombieInfo* zombie, float seconds, float rate, const cBaseItem* item) {
    if (zombie != nullptr) zombie->StartFreezing(seconds, rate, item);
}

void cGameHandlerServices::ApplyPropHitZombieEffect(cDynamicProp* prop, cZombieInfo* zombie, const COORD3&, bool) {
    if (prop == nullptr || zombie == nullptr || !zombie->IsActive()) return;
    const cPlayerWeaponItem* weapon = AsItem<cPlayerWeaponItem>(prop->mItemDef);
    const cPropHitZombieInfoItem& info = weapon != nullptr ? weapon->GetPropHitZombieInfo() : cPropHitZombieInfoItem::Default();
    if (info.mPropHitZombieEffect != cPropHitZombieInfoItem::EFFECT_FIRE) return;
    // A zombie already burning, or out of the update, is left as it is.
    if ((zombie->mPartFlags & cZombieInfo::PART_FLAG_BURNING) != 0 || zombie->GetUpdateInfo() == nullptr) return;
    const float seconds = WEAPON_BURN_MIN + GetZombieEffectServices().RandomFloat(WEAPON_BURN_RANGE);
    zombie->SetOnFire(seconds, 0, prop->mItemDef, prop->GetParentAsActor());
}

void cGamePushableServices::ElectrifyZombie(cZombieInfo& zombie, const COORD3& throwDirection) {
    cScene* scene = zombie.GetScene();
    cAIManager* ai = scene != nullptr ? scene->GetAIManager() : nullptr;
    if (ai == nullptr) return;
    ai->SpawnEffectOnZombie(ELECTRIC_CHAIR_EFFECT, static_cast<uint32_t>(zombie.GetOwner()), &zombie,
                            ELECTRIC_CHAIR_PART, COORD3(0.0f, 0.0f, 0.0f), true, -1);
    if (cAVManager* av = ai->GetAVManager())
        av->BodyElectrifyLong(zombie.GetPosition() + COORD3(throwDirection.x, 0.0f, throwDirection.z));
}
