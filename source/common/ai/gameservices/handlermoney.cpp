// The game's answers of the handler services about money props.
#include "source/common/ai/environmentmanager/dynamicprop.h"
#include "source/common/ai/gameservices/handlerservices.h"
#include "source/common/assets/assetfactoryobjects/item/baseitem.h"
#include "source/common/assets/assetfactoryobjects/item/simpleitems.h"

// Left neutral here: paying the player (the player's wallet and the economy answer it), the
// environment manager's hit reaction to a collected money prop (an operation it does not have yet) and
// the audio messages (the audio manager answers them).

bool cGameHandlerServices::GetMoney(const cDynamicProp* prop, int32_t* amount, int32_t* kind) {
    const cMoneyItem* money = prop != nullptr ? AsItem<cMoneyItem>(prop->mItemDef) : nullptr;
    if (money == nullptr) return false;
    if (amount != nullptr) *amount = money->mAmount;
    if (kind != nullptr) *kind = money->mSource;
    return true;
}
