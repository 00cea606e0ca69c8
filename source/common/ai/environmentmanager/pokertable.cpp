// Poker tables: the seats the poker side fills, and the checks and the buy-in of sitting down.
#include "source/common/ai/environmentmanager/pokertable.h"

#include <cstring>

#include "library/systemlib/common/debug.h"

#include "source/common/ai/aimanager.h"
#include "source/common/ai/environmentmanager/itemclassqueries.h"
#include "source/common/ai/handlerservices.h"
#include "source/common/ai/pokergamemanager/pokergamemanager.h"
#include "source/common/assets/assetfactoryobjects/item/gameobjectitems.h"
#include "source/common/core/scene.h"
#include "source/common/online/onlinesession.h"

namespace {

cPokerTableSeatServices gDefaultServices;
cPokerTableSeatServices* gServices = &gDefaultServices;

cAIManager* AIOf(const cDynamicProp& table) { return table.mScene != nullptr ? table.mScene->GetAIManager() : nullptr; }

}  // namespace

void SetPokerTableSeatServices(cPokerTableSeatServices* services) {
    gServices = services != nullptr ? services : &gDefaultServices;
}
cPokerTableSeatServices& GetPokerTableSeatServices() { return *gServices; }

bool cPokerTableSeatServices::IsHostOrOffline() { return ::IsHostOrOffline(); }

void cPokerTableSeatServices::AwardPlayerMoney(cDynamicProp& table, cGameActor* actor, int32_t amount) {
    if (cAIManager* ai = AIOf(table)) ai->GetHandlerServices().AwardPlayerMoney(actor, amount, 0);
}

void cPokerTableSeatServices::SetTableStart(cDynamicProp& table) {
    cAIManager* ai = AIOf(table);
    if (cPokerGameManager* poker = ai != nullptr ? ai->GetPokerGameManager() : nullptr) poker->SetTableStart(true);
}

void cPokerTableSeatServices::NotifyPokerTable(cDynamicProp& table, cGameActor* actor, int32_t kind) {
    if (cAIManager* ai = AIOf(table)) ai->OnPokerSeatTaken(actor, &table, kind);
}

// ---- cPokerTable ----

cPokerTable::cPokerTable(cDynamicProp* owner) : cSlotAttachments(owner, TYPE_ID) {
    if (mOwnerProp != nullptr) mOwnerProp->ResetState();
}

cPokerTable::~cPokerTable() {
    for (tParentLink& seat : mSeats) seat.Clear();
}

void cPokerTable::Reset() {
    mOwnerProp->ResetState();
    mTableFlags &= ~POKER_DEF_LOADED;
}

void cPokerTable::Update(float) {
    if ((mTableFlags & POKER_DEF_LOADED) != 0 || mOwnerProp->mItemDef == nullptr) return;
    // The definition's first query for its poker item is made once; the answer is asked again when used.
    (void)GetPokerTableItem();
    mTableFlags |= POKER_DEF_LOADED;
}

const cPokerTableItem* cPokerTable::GetPokerTableItem() const {
    const cBaseItem* item = mOwnerProp->mItemDef;
    return item != nullptr && IsPokerTableItem(item) ? static_cast<const cPokerTableItem*>(item) : nullptr;
}

int32_t cPokerTable::GetTableKind() const {
    const char* name = mOwnerProp->GetName();
    if (name == nullptr) return -1;
    if (std::strcmp(name, SURVIVOR_TABLE) == 0) return KIND_SURVIVOR;
    if (std::strcmp(name, STRIP_TABLE) == 0) return KIND_STRIP;
    return -1;
}

bool cPokerTable::CanSit(const cGameActor& actor) const {
    // A player already busy with another object takes no seat.
    if (GetPokerTableSeatServices().HasEngagement(actor)) return false;
    // The survivors take a seat until the player has beaten all three of them.
    if (GetTableKind() == KIND_SURVIVOR) return !GetPokerTableSeatServices().AreAllPokerFlagsSet();
    // The strip table opens no seat once nobody is left to strip, as its set-up would not.
    if (GetTableKind() == KIND_STRIP) return GetPokerTableSeatServices().CountStripCandidates() > 0;
    return false;
}

void cPokerTable::Use(cGameActor* actor) {
    if (actor == nullptr) return;
    cPokerTableSeatServices& services = GetPokerTableSeatServices();
    // A prop of another name is no poker table: it neither seats nor refuses.
    if (services.HasEngagement(*actor) || GetTableKind() < 0) return;
    const cPokerTableItem* item = GetPokerTableItem();
    const int32_t buyIn = item != nullptr ? item->mCost : 0;
    const int32_t money = services.GetPlayerMoney();
    const bool hostOrOffline = services.IsHostOrOffline();
    const COORD3 at = mOwnerProp->mTransform != nullptr ? mOwnerProp->mTransform->mPosition : COORD3(0.0f, 0.0f, 0.0f);
    const bool canSit = CanSit(*actor);
    const bool inRange = !hostOrOffline || services.ArePlayersWithinRange(at, PARTNER_RANGE);
    const float health = services.GetPlayerHealth();
    const bool denied = !canSit || (hostOrOffline && gPokerStakesOn && money < buyIn) || !inRange || !(health > 0.0f);
    const char* name = mOwnerProp->GetName() != nullptr ? mOwnerProp->GetName() : "";
    if (denied) {
        dbLog("[Poker] A seat at %s is refused (may sit %d, buy-in %d, money %d, players in range %d, health %.1f)\n",
              name, canSit ? 1 : 0, buyIn, money, inRange ? 1 : 0, static_cast<double>(health));
        services.PlayFrontEndSound("MicroGameDenied");
        return;
    }
    const int32_t kind = GetTableKind();
    if (kind == KIND_SURVIVOR) {
        if (hostOrOffline && gPokerStakesOn) services.AwardPlayerMoney(*mOwnerProp, actor, -buyIn);
    } else {
        // The strip table's buy-in does not depend on the stakes switch.
        if (hostOrOffline) services.AwardPlayerMoney(*mOwnerProp, actor, -buyIn);
    }
    dbLog("[Poker] A seat at %s is taken (kind %d, buy-in %d)\n", name, kind, buyIn);
    services.SetTableStart(*mOwnerProp);
    services.NotifyPokerTable(*mOwnerProp, actor, kind);
}
