// The game's answers of the handler services about money props.
#include "source/common/ai/environmentmanager/dynamicprop.h"
#include "source/common/ai/environmentmanager/environmentmanager.h"
#include "source/common/ai/gameservices/handlerservices.h"
#include "source/common/assets/assetfactoryobjects/item/baseitem.h"
#include "source/common/assets/assetfactoryobjects/item/simpleitems.h"

// Left neutral here: paying the player (the player's wallet and the economy answer it) and the audio
// messages (the audio manager answers them).

bool cGameHandlerServices::GetMoney(const cDynamicProp* prop, int32_t* amount, int32_t* kind) {
    const cMoneyItem* money = prop != nullptr ? AsItem<cMoneyItem>(prop->mItemDef) : nullptr;
    if (money == nullptr) return false;
    if (amount != nullptr) *amount = money->mAmount;
    if (kind != nullptr) *kind = money->mSource;
    return true;
}

void cGameHandlerServices::OnPropHit(cGameActor* actor, cDynamicProp* prop, float seconds, int32_t flags,
                                     int32_t flagByte) {
    if (cEnvironmentManager* environment = prop != nullptr ? prop->GetEnvironment() : nullptr)
        environment->OnPropHit(actor, prop, seconds, flags, flagByte);
}
