// The small shared queries of props. Only the breakable-spawn table and the prop callback table keep
// state; everything else is a rule on its arguments.
#include "source/common/ai/environmentmanager/propqueries.h"

#include <cstdio>
#include <cstring>

#include "library/systemlib/common/debug.h"
#include "library/systemlib/common/hash.h"
#include "library/systemlib/common/timer.h"
#include "source/common/ai/environmentmanager/dynamicprop.h"
#include "source/common/ai/environmentmanager/environmentmanager.h"
#include "source/common/assets/assetfactoryobjects/item/baseitem.h"
#include "source/common/assets/assetfactoryobjects/item/vehicleitems.h"
#include "source/common/assets/layoutshapes.h"

namespace {

// Answers small questions about props, impact values, colours and asset trees, mostly from the
// arguments alone. Breakable names are registered under a category, which BreakableSpawnRow folds
// into a row of a fixed table, and a pick draws from that row's filled entries through a
// replaceable random function. Prop callbacks sit in a second table indexed directly by kind. The
// pick-up and physics queries accept a null prop and answer false.
struct tBreakableRow {
    uint32_t mNames[BREAKABLE_SPAWN_NAMES] = {};
    int32_t mCount = 0;
};
tBreakableRow gBreakableRows[BREAKABLE_SPAWN_ROWS];

uint32_t GameRandom() { return Rand(0); }
uint32_t (*gRandom)() = GameRandom;

// One element more than there are kinds, so kinds from 1 up index directly and slot 0 stays null.
cEnvironmentManager::tPropCallback gPropCallbacks[cEnvironmentManager::NUM_PROP_CALLBACKS + 1] = {};

}  // namespace

int32_t PropImpactStep(float value) {
    // The first bound that holds decides, so the order must stay ascending: 19 gives 1, 19.5 gives
    // 3 and 110.5 gives 20.
    if (value <= 0.0f) return 0;
    if (value <= 19.0f) return 1;
    if (value <= 49.0f) return 3;
    if (value <= 79.0f) return 5;
    if (value <= 110.0f) return 10;
    return 20;
}

tColourF ColourFromArgb(uint32_t packed) {
    // Shifting before masking keeps one byte: 0x80FF0000 gives red 1 and alpha 128/255, about 0.5.
    auto channel = [packed](int32_t shift) { return static_cast<float>((packed >> shift) & 0xFFu) / 255.0f; };
    return tColourF{channel(16), channel(8), channel(0), channel(24)};
}

bool PointInTriangle(const COORD3& point, const COORD3& a, const COORD3& b, const COORD3& c) {
    return IsPointInTriangle(a, b, c, point);
}

int32_t BreakableSpawnRow(int32_t category) {
    if (category >= 0 && category <= 9) return category;
    // Closes the gap between the ranges: 50 becomes row 10 and 89 becomes row 49, the last one.
    if (category >= 50 && category <= 89) return category - 40;
    return -1;
}

bool RegisterBreakableSpawnName(int32_t category, uint32_t nameHash) {
    const int32_t row = BreakableSpawnRow(category);
    // The row is tested first, so -1 never indexes the table. Duplicates are accepted, and a name
    // registered twice is twice as likely to be picked.
    if (row < 0 || gBreakableRows[row].mCount >= BREAKABLE_SPAWN_NAMES) return false;
    gBreakableRows[row].mNames[gBreakableRows[row].mCount++] = nameHash;
    return true;
}

uint32_t PickBreakableSpawnName(int32_t category) {
    const int32_t row = BreakableSpawnRow(category);
    if (row >= 0 && gBreakableRows[row].mCount > 0) {
        const tBreakableRow& entry = gBreakableRows[row];
        // The count was checked above zero, so the modulo is defined; a draw of 23 with 10 names
        // takes index 3.
        return entry.mNames[gRandom() % static_cast<uint32_t>(entry.mCount)];
    }
    dbLog("Incorrect breakable spawn category: %d. Please tell a designer if you can!\n", category);
    return HashName("MissingProp");
}

void ClearBreakableSpawnNames() {
    for (tBreakableRow& row : gBreakableRows) row = tBreakableRow{};
}

void SetPropQueryRandom(uint32_t (*random)()) { gRandom = random != nullptr ? random : GameRandom; }

tAssetNode* NextAssetNode(const tAssetNode* node) {
    if (node == nullptr) return nullptr;
    if (node->mFirstChild != nullptr) return node->mFirstChild;
    // Starts at the node itself, so its own sibling comes before any ancestor's. For a root with
    // children A and B, where A has child C, the order is root, A, C, B, null. The climb has no
    // stopping node, so a walk begun at A goes on to B.
    for (const tAssetNode* walk = node; walk != nullptr; walk = walk->mParent)
        if (walk->mNextSibling != nullptr) return walk->mNextSibling;
    return nullptr;
}

uint32_t FillNetSendInfo(const cDynamicProp& prop, tPropNetSendInfo& out) {
    // Clears a reused record first, so a prop without a name sends an empty one and not the
    // previous prop's.
    out = tPropNetSendInfo{};
    out.mFirst = 1;
    const char* name = prop.GetName();
    if (name != nullptr) std::snprintf(out.mItemName, sizeof(out.mItemName), "%s", name);
    out.mHealth = prop.mDurability;
    out.mFlag = (prop.mStateBits & 0x20) != 0;
    out.mUses = prop.mUses;
    out.mDefinitionId = prop.mPropDefIndex;
    out.mLocatorName = prop.mAttachLocatorName;
    return out.mLocatorName;
}

bool cEnvironmentManager::RegisterPropCallback(int32_t kind, tPropCallback callback) {
    // The first registration of a kind wins; kind 0 and kinds above the table are not kinds.
    if (kind < 1 || kind > NUM_PROP_CALLBACKS || gPropCallbacks[kind] != nullptr) return false;
    gPropCallbacks[kind] = callback;
    return true;
}

cEnvironmentManager::tPropCallback cEnvironmentManager::GetPropCallback(int32_t kind) {
    // An unknown kind and an unregistered one both answer null, so callers need one test.
    return kind >= 1 && kind <= NUM_PROP_CALLBACKS ? gPropCallbacks[kind] : nullptr;
}

void cEnvironmentManager::ClearPropCallbacks() {
    for (tPropCallback& callback : gPropCallbacks) callback = nullptr;
}

bool IsPickupCandidate(const cDynamicProp* prop) {
    if (prop == nullptr || prop->mTransform == nullptr || prop->mItemDef == nullptr) return false;
    const cPortableItem* portable = prop->mItemDef->As<cPortableItem>();
    // Reads a different flag bit from CanBePickedUp and ignores whether the prop is held, so
    // neither query implies the other.
    return portable != nullptr && portable->mInventoryInteractionType == 0 &&
           (prop->mTransform->mFlag & cDynamicProp::FLAG_MAY_BE_PICKED_UP) != 0;
}

bool CanBePickedUp(const cDynamicProp* prop) {
    if (prop == nullptr || prop->mTransform == nullptr || prop->mItemDef == nullptr) return false;
    if ((prop->mTransform->mFlag & cDynamicProp::FLAG_INTERACTIVE) == 0) return false;
    // The vehicle test is separate because an item that passes as portable may still be a vehicle.
    if (prop->mItemDef->As<cPortableItem>() == nullptr || prop->mItemDef->As<cVehicleItem>() != nullptr) return false;
    return !prop->IsHeldOrAttached();
}

bool IsTwoHandedCarry(const cDynamicProp* prop) {
    const cPortableItem* portable =
        prop != nullptr && prop->mItemDef != nullptr ? prop->mItemDef->As<cPortableItem>() : nullptr;
    return portable != nullptr && portable->mHandsForPickup >= 2;
}

bool IsItemWithPhysics(const cDynamicProp* prop) {
    const cBaseItem* item = prop != nullptr ? prop->mItemDef : nullptr;
    return item != nullptr && (item->HasProjectileRecord() || item->HasBounceRecord() || item->HasPhysicsInfo());
}

void CallExtensionRelease(cDynamicProp& prop) {
    if (cDynamicPropExtension* extension = prop.GetExtension()) extension->Release();
}

MATRIX44* GetNodeTransform(cProp& prop, int32_t locatorType, COORD3& outPosition, MATRIX44* outMatrix,
                           uint32_t nameHash) {
    outPosition = COORD3(0.0f, 0.0f, 0.0f);
    if (prop.FindModelNode(locatorType, nameHash) == nullptr) return nullptr;
    const MATRIX44 world = prop.GetNodeMatrix(locatorType, nameHash, nullptr, false);
    outPosition = world.GetTranslation();
    // Null here does not mean the node is missing: the position has already been filled.
    if (outMatrix == nullptr) return nullptr;
    *outMatrix = MATRIX44();
    // Copies only the 3x3 part. The node's translation is left out of the matrix, so callers take
    // it from outPosition.
    for (int32_t row = 0; row < 3; ++row)
        for (int32_t column = 0; column < 3; ++column) outMatrix->At(row, column) = world.At(row, column);
    return outMatrix;
}
