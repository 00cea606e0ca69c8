// Money in the world is bills of fixed values: payouts become bill props, stored money of props is
// paid out when they break, survivors drop their reward, and collecting money sounds and shows.
#include <cstdint>

#include "library/audiolib/common/audioevent.h"
#include "library/systemlib/common/hash.h"
#include "library/systemlib/common/timer.h"
#include "source/common/ai/aimanager.h"
#include "source/common/ai/avmanager/avmanager.h"
#include "source/common/ai/environmentmanager/dynamicprop.h"
#include "source/common/ai/environmentmanager/environmentmanager.h"
#include "source/common/ai/environmentmanager/propspawnrequest.h"
#include "source/common/assets/gameactors/gameactor.h"
#include "source/common/audio/audiomanager.h"
#include "source/common/core/scene.h"

namespace {

constexpr const char* BILL_NAMES[cAVManager::NUM_BILLS] = {"TenThousandDollars", "OneThousandDollars",
                                                           "OneHundredDollars"};
constexpr const char* GAMBLING_BILL = "GamblingDollars";
constexpr uint32_t MONEY_SPAWN_KIND = 3;
constexpr int32_t REWARD_BILL = 100;
// The scatter of reward bills: sideways, upwards (a survivor's reward flies higher).
constexpr float RESCUE_SCATTER[2] = {2.0f, 5.0f};
constexpr float DEFEATED_SCATTER[2] = {1.0f, 3.0f};
constexpr uint32_t CASH_REGISTER = HashName("CashRegister");

// The owning player of a prop: the low three bits of its control word.
int32_t OwningPlayer(const cDynamicProp& prop) {
    const uint32_t word = prop.mControl != nullptr ? *prop.mControl : static_cast<uint32_t>(prop.mNetworkOwner);
    return static_cast<int32_t>(word & 0x7u);
}

}  // namespace

void cAVManager::CountMoneyBills(int32_t amount, int32_t (&counts)[NUM_BILLS]) {
    // Amounts come from props' stored money and from payouts; nothing below zero is paid.
    int64_t dollars = amount > 0 ? static_cast<int64_t>(amount) * 100 : 0;
    for (int32_t bill = 0; bill < NUM_BILLS; ++bill) {
        counts[bill] = static_cast<int32_t>(dollars / BILL_VALUES[bill]);
        dollars %= BILL_VALUES[bill];
    }
}

const char* cAVManager::GetBillName(int32_t bill, int32_t kind) {
    if (bill < 0 || bill >= NUM_BILLS) return "";
    if (bill == NUM_BILLS - 1 && kind == PAYOUT_CASINO) return GAMBLING_BILL;
    return BILL_NAMES[bill];
}

cDynamicProp* cAVManager::RequestMoneyProp(const char* name, const COORD3& position) {
    cAIManager* ai = mScene ? mScene->GetAIManager() : nullptr;
    cEnvironmentManager* environment = ai ? ai->GetEnvironmentManager() : nullptr;
    if (environment == nullptr) return nullptr;
    tPropSpawnRequest request;
    request.Set(name, position, MONEY_SPAWN_KIND, 0);
    const int32_t id = environment->RequestSpawnProp(request, __FILE__, __LINE__);
    if (id == -1) return nullptr;
    cProp* prop = environment->GetPropByInstanceId(id);
    return prop != nullptr && prop->IsDynamic() ? static_cast<cDynamicProp*>(prop) : nullptr;
}

void cAVManager::LaunchMoneyFromProp(cDynamicProp& source, cDynamicProp& money) {
    GetDynamicPropServices().SpawnMoneyFromProp(source, money);
}

void cAVManager::PlayMoneyReaction(cDynamicProp* prop, int32_t amount, bool eject, int32_t kind) {
    if (prop == nullptr || prop->mTransform == nullptr) return;
    // Only the machine that owns the prop pays out; the others see the bills arrive.
    const int32_t localPlayer = mScene ? mScene->GetLocalUserPlayer() : 0;
    if (OwningPlayer(*prop) != localPlayer) return;
    int32_t counts[NUM_BILLS];
    CountMoneyBills(amount, counts);
    if (counts[0] + counts[1] + counts[2] == 0) return;
    const COORD3 position = prop->mTransform->mPosition;
    cAudioEvent dispense("EconomyPropDispense");
    dispense.SetPosition(position);
    PostAudio(dispense);
    for (int32_t bill = 0; bill < NUM_BILLS; ++bill) {
        for (int32_t i = 0; i < counts[bill]; ++i) {
            cDynamicProp* money = RequestMoneyProp(GetBillName(bill, kind), position);
            if (eject && money != nullptr) LaunchMoneyFromProp(*prop, *money);
        }
    }
}

void cAVManager::PlayCashRegisterMoney(cDynamicProp* prop, bool eject) {
    if (prop == nullptr) return;
    int32_t money = static_cast<int32_t>(prop->mReaction & STORED_MONEY_MASK);
    // A cash register pays a random part of what it holds, at least one hundred.
    if (money > 0 && prop->GetItemNameHash() == CASH_REGISTER)
        money = static_cast<int32_t>(Rand(0) % static_cast<uint32_t>(money)) + 1;
    if (money <= 0) return;
    PlayMoneyReaction(prop, money, eject, PAYOUT_BILLS);
    prop->mReaction &= ~STORED_MONEY_MASK;
}

void cAVManager::DropRewardMoney(const COORD3& position, int32_t money, bool defeated) {
    const float* scatter = defeated ? DEFEATED_SCATTER : RESCUE_SCATTER;
    const int32_t bills = money > 0 ? money / REWARD_BILL : 0;
    for (int32_t i = 0; i < bills; ++i) {
        COORD3 spot = position;
        const float r1 = RandomFloat(scatter[0]);
        spot.x += RandomFloat(1.0f) < 0.5f ? r1 : -r1;
        spot.y += RandomFloat(scatter[1]);
        const float r3 = RandomFloat(scatter[0]);
        spot.z += RandomFloat(1.0f) < 0.5f ? r3 : -r3;
        RequestMoneyProp(BILL_NAMES[NUM_BILLS - 1], spot);
    }
}

void cAVManager::OnMoneyCollected(cGameActor* actor, int32_t amount, int32_t value) {
    if (actor == nullptr || actor->IsRemote()) return;
    if (amount != 0) {
        cAudioEvent event("LegacyEvent");
        event.SetAsset("MoneyCollected.sfx", "fx_main.big");
        event.SetSubMixPostfix(actor->IsPlayer() ? "Player" : "Default");
        event.SetPosition(actor->GetPosition());
        PostAudio(event);
    }
    tAVEventData notice(AV_EVENT_MONEY_COLLECTED);
    notice.mValues[0] = amount;
    notice.mValues[1] = value;
    DispatchEvent(notice);
}
