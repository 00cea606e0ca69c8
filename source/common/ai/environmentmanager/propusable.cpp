// Whether a prop may be the target of a player's use.
#include "source/common/ai/environmentmanager/dispensers.h"
#include "source/common/ai/environmentmanager/dynamicprop.h"
#include "source/common/ai/environmentmanager/dynamicpropextension.h"
#include "source/common/ai/environmentmanager/propqueries.h"
#include "source/common/ai/environmentmanager/slotmachine.h"

bool cProp::IsUsableTarget(const cDynamicProp* prop, float now) {
    if (prop == nullptr || prop->mTransform == nullptr) return false;
    const tPropTransform& transform = *prop->mTransform;
    // A pushable's lock and the AI manager's mark of props kept from use are not kept yet (the
    // pushables and the AI manager keep neither): no prop is refused for them.
    if ((transform.mFlag2 & cDynamicProp::FLAG2_PENDING_DESTROY) != 0) return false;
    const float rest = IsPickupCandidate(prop) ? USE_REST_SECONDS : USE_REST_OTHER_SECONDS;
    if (now < prop->mLastUseTime + rest) return false;
    if ((transform.mFlag & FLAG_GARAGE_MARK) != 0 || (transform.mFlag2 & FLAG2_IN_USE) != 0) return false;
    if (prop->GetParentAsActor() != nullptr || prop->IsHeldOrAttached()) return false;
    // The items keep no locked byte yet: a pick-up is never locked.
    if ((transform.mFlag & cDynamicProp::FLAG_MAY_BE_PICKED_UP) != 0) return true;
    cDynamicPropExtension* behaviour = prop->GetExtension();
    if (behaviour == nullptr) return false;
    // The clothing objects are the worn pieces and their dispensers; the engagement props are those
    // the use engages rather than uses (the poker table, the cannon, the ball).
    if (behaviour->AsComboStation() != nullptr || behaviour->AsMicroGame() != nullptr ||
        behaviour->AsClothing() != nullptr || behaviour->AsClothingDispenser() != nullptr ||
        behaviour->AsSlotMachineHuge() != nullptr || behaviour->AsPawnShopDisplay() != nullptr ||
        behaviour->AsPokerTable() != nullptr || behaviour->AsCannon() != nullptr ||
        behaviour->AsRollable() != nullptr || behaviour->AsVendingMachine() != nullptr)
        return true;
    if (const cItemDispenser* dispenser = behaviour->AsItemDispenser()) return dispenser->IsAvailable();
    if (const cSlotMachine* machine = behaviour->AsSlotMachine()) return !machine->HasFlag(cSlotMachine::DISABLED);
    // Action spots are no behaviour of their own yet. Of the rest only the
    // vehicles are used: the prompt's enter, key and garage texts are theirs (doors name their own
    // prompt).
    return behaviour->AsVehicle() != nullptr;
}
