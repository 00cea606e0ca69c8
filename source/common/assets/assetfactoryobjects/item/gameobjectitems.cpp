// Completion of the definitions of props with game objects: the checks each kind needs, the
// interaction reach the machines and doors always use, and the shared strings moved into the objects.
#include "source/common/assets/assetfactoryobjects/item/gameobjectitems.h"

#include <algorithm>
#include <cstring>

#include "library/systemlib/common/debug.h"
#include "source/common/assets/assetproperty.h"

namespace {

// The reach every object of some classes is used from, whatever its definition says.
void SetInteraction(cPhysicsItem& item, float distance, float visionAngle) {
    item.mInteractDistance = distance;
    item.mPlayerInteractVisionAngle = visionAngle;
}

}  // namespace

bool cComboStationItem::Finalise() {
    const bool result = cTypedPropItem::Finalise();
    if (mPropType == WIDE_STATION_TYPE) mPlayerInteractVisionAngle = WIDE_STATION_VISION_ANGLE;
    // Said once here; every station of the definition then stays inert.
    if (!IsKnownStationType())
        dbLog("cComboStationItem %s has Type %d, not 1 to 3; its stations stay inert\n",
              GetName() != nullptr ? GetName() : "", mPropType);
    return result;
}

bool cVendingMachineItem::Finalise() {
    const bool result = cPhysicsItem::Finalise();
    SetInteraction(*this, 1.0f, 90.0f);
    // The stock is saved as one byte: more would come back as another count.
    if (mMaxToDispense < 0 || mMaxToDispense > MAX_STOCK) {
        dbLog("%s: MaxToDispense %d is clamped to 0..%d\n", GetName(), mMaxToDispense, MAX_STOCK);
        mMaxToDispense = std::clamp(mMaxToDispense, 0, MAX_STOCK);
    }
    return result && mCost != 0 && mDispensedItem.GetLength() != 0;
}

bool cPawnShopDisplayItem::Finalise() {
    const bool result = cPhysicsItem::Finalise();
    SafeStrCopy(mItemToSpawn, sItemToSpawn.GetText(), sizeof(mItemToSpawn));
    mTubeToUse = HashName(sTubeToUse.GetText());
    return result && mTubeToUse != 0;
}

void tSlotMachineAssets::Take(const cStringName& shared, cPhysicsItem& machine) {
    std::memset(mText, 0, sizeof(mText));
    SafeStrCopy(mText, shared.GetText(), sizeof(mText));
    SetInteraction(machine, INTERACT_DISTANCE, VISION_ANGLE);
}

bool cSlotMachineItem::Finalise() {
    const bool result = cPhysicsItem::Finalise();
    mAssets.Take(sAssets, *this);
    // A cost of -1 would pay the player for each play; the payout is multiplied and dropped as bills.
    mCost = KeepAssetIntInRange(GetName(), "Cost", mCost, 0, MAX_CASINO_AMOUNT, 0);
    mPayoutAmount = KeepAssetIntInRange(GetName(), "PayoutAmount", mPayoutAmount, 0, MAX_CASINO_AMOUNT, 0);
    return result;
}

bool cPokerTableItem::Finalise() {
    const bool result = cPhysicsItem::Finalise();
    // The buy-in is taken from the wallet: -1 would pay the player for sitting down.
    mCost = KeepAssetIntInRange(GetName(), "Cost", mCost, 0, MAX_CASINO_AMOUNT, 0);
    return result;
}

bool cSlotMachineHugeItem::Finalise() {
    const bool result = cPhysicsItem::Finalise();
    mAssets.Take(sAssets, *this);
    // The part's function indexes the 20-entry button bank, and its cost is kept in 8 bits of hundreds:
    // values past either would name another entry or silently charge another price.
    if (mFunction < 0 || mFunction >= NUM_FUNCTIONS || mCost < 0 || mCost > MAX_COST) {
        dbLog("%s: Function %d or Cost %d is out of range\n", GetName(), mFunction, mCost);
        return false;
    }
    return result && mFunction != 0;
}

cItemDispenserItem::~cItemDispenserItem() {
    for (cStringName*& name : mItemNames) ReleasePooledString(&name);
}

void cItemDispenserItem::RegisterProperties() {
    cPhysicsItem::RegisterProperties();
    for (cStringName*& name : mItemNames) RenewPooledString(&name);
    RegisterDeclaredProperties(*this);
}

bool cItemDispenserItem::Finalise() {
    const bool result = cPhysicsItem::Finalise();
    for (cStringName*& name : mItemNames) ReleasePooledStringIfEmpty(&name);
    return result && mItemNames[0] != nullptr;
}

bool cClothingDispenserItem::Finalise() {
    const bool result = cPhysicsItem::Finalise();
    mParts[PART_HEAD] = mParts[PART_HANDS] = mParts[PART_LEGS] = mParts[PART_CHEST];
    mPromptTextId = mDescription;
    // "Unlock" names one of the player's progress flags; another value would name none of them.
    if (mUnlock < NO_UNLOCK || mUnlock > LAST_UNLOCK) {
        dbLog("%s: Unlock %d is not a progress flag; the clothing has none\n", GetName(), mUnlock);
        mUnlock = NO_UNLOCK;
    }
    return result && (mIsReturnToDefault || (mOutfitId >= NO_OUTFIT && mOutfitId <= LAST_OUTFIT));
}

bool cDoorItem::Finalise() {
    const bool result = cPhysicsItem::Finalise();
    SetInteraction(*this, 1.0f, 35.0f);
    // A speed that is not positive (or not a number) would never end a movement.
    return result && mSpeedFactor > 0.0f;
}

bool cMicroGameItem::Finalise() {
    const bool result = cPlayerWeaponItem::Finalise();
    mFEScreen = HashName(sFEScreen.GetText());
    sFEScreen.Set("");
    mAudioAttrackRadius = std::max(mAudioAttrackRadius, 0.0f);
    mAudioAttrackTimeGap = std::max(mAudioAttrackTimeGap, 0.0f);
    // The kind indexes the economy's sixteen slots: a booth of another kind plays no game.
    if (mMicroGameType < 1 || mMicroGameType > 15)
        dbPrintf("cMicroGameItem %s: Type %d is not a microgame kind 1 to 15\n", GetName(), mMicroGameType);
    return result && mMicroGameType != 0;
}
