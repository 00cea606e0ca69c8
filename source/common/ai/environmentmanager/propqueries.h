// The small shared queries of props: impact steps, colours, triangles, the breakable-spawn names,
// the prop callbacks, asset tree walks and the network send record of a prop.
#pragma once

#include <cstdint>

#include "library/systemlib/common/math.h"

class cDynamicProp;
class cProp;

// The step of an impact value: 0 for 0 or less, then 1, 3, 5, 10 up to 19, 49, 79, 110 (inclusive),
// else 20.
int32_t PropImpactStep(float value);

struct tColourF {
    float mRed = 0.0f;
    float mGreen = 0.0f;
    float mBlue = 0.0f;
    float mAlpha = 0.0f;
};
// A packed colour: alpha in bits 24-31, red 16-23, green 8-15, blue 0-7, each divided by 255.
tColourF ColourFromArgb(uint32_t packed);

// Strictly inside: the barycentric weights u (of b) and v (of c) are positive and u + v < 1.
bool PointInTriangle(const COORD3& point, const COORD3& a, const COORD3& b, const COORD3& c);

// The breakable-spawn table: rows 0-9 for categories 0-9, rows 10-49 for categories 50-89, at most
// 10 names a row.
constexpr int32_t BREAKABLE_SPAWN_ROWS = 50;
constexpr int32_t BREAKABLE_SPAWN_NAMES = 10;
// The row of a category, -1 for a category outside both ranges.
int32_t BreakableSpawnRow(int32_t category);
// False when the category has no row or the row is full.
bool RegisterBreakableSpawnName(int32_t category, uint32_t nameHash);
// One of the row's names at random; any other category, or an empty row, logs and answers the hash
// of "MissingProp".
uint32_t PickBreakableSpawnName(int32_t category);
void ClearBreakableSpawnNames();

// The random integers the picks draw; null restores the game's generator.
void SetPropQueryRandom(uint32_t (*random)());

// A node of an asset tree as the walks see it.
struct tAssetNode {
    tAssetNode* mParent = nullptr;
    tAssetNode* mFirstChild = nullptr;
    tAssetNode* mNextSibling = nullptr;
};
// The next node of a depth-first walk: the first child, else the next sibling, else the next sibling
// of the nearest ancestor that has one; null at the end.
tAssetNode* NextAssetNode(const tAssetNode* node);

// The network record of a dynamic prop, in the order it is sent.
struct tPropNetSendInfo {
    static constexpr int32_t NAME_LENGTH = 64;
    uint8_t mFirst = 0;
    char mItemName[NAME_LENGTH + 1] = {};
    float mHealth = 0.0f;
    bool mFlag = false;  // bit 0x20 of the prop's state bits
    float mUses = 0.0f;
    int32_t mDefinitionId = -1;
    uint32_t mLocatorName = 0;
};
// Fills the record from the prop (the first byte 1, the item name cut to 64 characters, durability,
// state bit 0x20, uses, the streamed prop definition id, the attach locator name) and answers that
// locator name.
uint32_t FillNetSendInfo(const cDynamicProp& prop, tPropNetSendInfo& out);

// A portable item with inventory interaction type 0 on a prop that may be picked up (mFlag bit
// 0x80000).
bool IsPickupCandidate(const cDynamicProp* prop);
// The pick-up test: an interactive prop (mFlag 0x4000) made from a portable item (the pick-up record)
// that is no vehicle, and that nobody holds.
bool CanBePickedUp(const cDynamicProp* prop);
// A portable item that is picked up with both hands.
bool IsTwoHandedCarry(const cDynamicProp* prop);
// A prop whose item answers any of its three physical record queries: the projectile record, the
// bounce record or the physics info. False without a prop or an item.
bool IsItemWithPhysics(const cDynamicProp* prop);
// The game object's release operation, when the prop has a game object.
void CallExtensionRelease(cDynamicProp& prop);
// The world position of the prop's node of a type and name hash (ANY_NAME matches any name) and,
// with an out matrix, the node's rotation in it; null without the node (the position stays zero).
MATRIX44* GetNodeTransform(cProp& prop, int32_t locatorType, COORD3& outPosition, MATRIX44* outMatrix,
                           uint32_t nameHash);
