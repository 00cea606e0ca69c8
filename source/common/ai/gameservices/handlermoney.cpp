// The game's answers of the handler services about money props and the local player's wallet.
#include "library/systemlib/common/debug.h"
#include "source/common/ai/avmanager/avevent.h"
#include "source/common/ai/avmanager/avmanager.h"
#include "source/common/ai/environmentmanager/dynamicprop.h"
#include "source/common/ai/environmentmanager/environmentmanager.h"
#include "source/common/ai/gameservices/handlerservices.h"
#include "source/common/assets/assetfactoryobjects/item/baseitem.h"
#include "source/common/assets/assetfactoryobjects/item/simpleitems.h"
#include "source/common/assets/gameactors/gameactor.h"
#include "source/common/storage/gamedata.h"
#include "source/common/storage/playerdatatracker.h"

// Left neutral here: the audio messages (the audio manager answers them).

void cGameHandlerServices::AwardPlayerMoney(cGameActor* actor, int32_t amount, int32_t reason) {
    // Each machine keeps its own player's wallet: another machine's actor is paid there.
    if (actor == nullptr || actor->IsRemote()) return;
    // The data instance and its tracker may both be absent; then nothing is paid, logged or
    // announced.
    cGameData* data = cGameData::Instance();
    cPlayerDataTracker* tracker = data != nullptr ? data->GetTracker() : nullptr;
    if (tracker == nullptr) return;
    // The wallet changes before the log and the event, so the log line prints the balance after
    // the award and listeners hear of money already booked.
    tracker->AddMoney(amount, reason, false);
    dbLog("[Money] %d awarded for reason %d: %d in the wallet\n", amount, reason, tracker->mMoney);
    cAVManager* av = SceneAVManager();
    // Without an AV manager only the notice is lost; the amount is already in the wallet.
    if (av == nullptr) return;
    tAVEventData notice(cAVManager::AV_EVENT_MONEY_COLLECTED);
    // Value slot 0 carries the amount with its sign, so taking 50 sends -50 under the same event
    // id.
    notice.mValues[0] = amount;
    av->DispatchEvent(notice);
}

// False means the prop is null or its item is no money item, and both outputs are then left
// untouched. Either output pointer may be null when the caller wants just the other value.
bool cGameHandlerServices::GetMoney(const cDynamicProp* prop, int32_t* amount, int32_t* kind) {
    const cMoneyItem* money = prop != nullptr ? AsItem<cMoneyItem>(prop->mItemDef) : nullptr;
    if (money == nullptr) return false;
    if (amount != nullptr) *amount = money->mAmount;
    if (kind != nullptr) *kind = money->mSource;
    return true;
}

void cGameHandlerServices::OnPropHit(cGameActor* actor, cDynamicProp* prop, float seconds, int32_t flags,
                                     int32_t flagByte) {
    // The manager comes from the prop itself, not from the scene; a prop that has none drops the
    // hit.
    if (cEnvironmentManager* environment = prop != nullptr ? prop->GetEnvironment() : nullptr)
        environment->OnPropHit(actor, prop, seconds, flags, flagByte);
}
