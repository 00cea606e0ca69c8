// Level item and door placements sent as prop creation requests.
#include "source/common/ai/environmentmanager/levelplacements.h"

#include "library/systemlib/common/debug.h"
#include "source/common/ai/environmentmanager/environmentmanager.h"
#include "source/common/assets/assetfactoryobjects/item/baseitem.h"
#include "source/common/assets/layoutobjects.h"
#include "source/common/core/broadcastevents.h"

namespace {

constexpr int32_t PLAYER_ZERO = 0;
constexpr uint32_t CREATION_NOT_INTERACTIVE = 0x4;
constexpr uint32_t CREATION_DISPENSER = 0x8;
constexpr uint32_t CREATION_STATIC = 0x2000;
constexpr uint32_t CREATION_FIXED = 0x10000;
constexpr int32_t SEND_LINE = 3661;

int32_t gInvalidItemLines = 0;

// The visible distance around the reference point, for a level that gives no function of its own.
float DefaultVisibility(const COORD3& position, float visibleDistance, const COORD3& reference, const float*) {
    return visibleDistance - (position - reference).Length();
}

bool IsPlacement(const cAssetFactoryObject* object) {
    return object != nullptr &&
           (object->GetType() == cItemPlacement::TYPE || object->GetType() == cDoorPlacement::TYPE);
}

// One line for each unresolved item name, ten for the whole run.
void ReportInvalidItem(const cItemPlacement& placement) {
    if (gInvalidItemLines >= MAX_INVALID_ITEM_LINES) return;
    ++gInvalidItemLines;
    const char* objectName = placement.GetName();
    dbLog("(ERROR) Invalid item name found (\"%s\" in \"%s\")!\n", placement.mItemName.GetText(),
          objectName != nullptr ? objectName : "");
}

bool IsDue(const tLevelPlacementSource& source, const cItemPlacement& placement, const cBaseItem& item) {
    if (!source.mGameShowFlow) return true;
    if (source.mLevelAlwaysSpawn || placement.mForceExplicitSpawnAtStart) return true;
    const tLevelPlacementSource::tVisibility visibility =
        source.mVisibility != nullptr ? source.mVisibility : &DefaultVisibility;
    return visibility(placement.GetLocation(), item.GetVisibleDistance(), source.mReferencePoint, source.mTuning) >
           0.0f;
}

}  // namespace

int32_t GetInvalidPlacementItemLines() { return gInvalidItemLines; }
void ResetInvalidPlacementItemLines() { gInvalidItemLines = 0; }

int32_t cEnvironmentManager::SpawnLevelPlacements(const tLevelPlacementSource& source, int32_t mode) {
    int32_t routing = mode;
    int32_t owner = GetLocalPlayerIndex();
    if (mode == SPAWN_PLACEMENTS_AT_OBJECT_CREATION) {
        routing = BROADCAST_LOCAL_ONLY;
        if (!source.mHostOrOffline) {
            // Both machines place the same props with player 0's ids, once a partner has joined.
            if (!source.mCoopSessionHeldTwoPlayers) return 0;
            owner = PLAYER_ZERO;
        }
    } else if (mode == SPAWN_PLACEMENTS_AT_MINIGAME_ASSETS) {
        routing = BROADCAST_LOCAL_ONLY;
        owner = PLAYER_ZERO;
    }

    int32_t sent = 0;
    for (int32_t i = 0; i < source.mNumObjects; ++i) {
        if (!IsPlacement(source.mObjects[i])) continue;
        auto& placement = *static_cast<cItemPlacement*>(source.mObjects[i]);
        if (placement.mSpawned) continue;
        if (placement.mCachedItem == nullptr) placement.mCachedItem = FindSpawnItem(placement.mItemName.GetText());
        cBaseItem* item = placement.mCachedItem;
        if (item == nullptr) {
            ReportInvalidItem(placement);
            continue;
        }
        if (!IsDue(source, placement, *item)) continue;
        placement.mSpawned = true;
        if (item->AnswerQuery(ITEM_QUERY_NPC) != nullptr) {
            dbAssert(0 && "we should not be spawning NPCs outside of missions");
            continue;
        }

        cPropCreationParams params;
        params.mInstanceId = AllocateInstanceId(owner, GetNextRawInstanceId(owner));
        params.mPosition = placement.GetLocation();
        params.mRotation = placement.GetRotation();
        params.mItemDefinition = item;
        params.mName.Set(placement.GetName() != nullptr ? placement.GetName() : "");
        if (placement.mNonInteractableProp) params.mFlags |= CREATION_NOT_INTERACTIVE;
        if (placement.mIsDispenser) params.mFlags |= CREATION_DISPENSER;
        if (placement.mIsStatic) params.mFlags |= CREATION_STATIC;
        if (placement.mFixedOnInitialPlacement) params.mFlags |= CREATION_FIXED;

        cPropCreationRequestBroadcastEvent event;
        event.SetFromParams(params);
        event.mParams.mFlags |= PLACEMENT_OPTIONAL_FIELDS;
        event.mBreakableSpawnCategory = placement.mSpawnPropFromCategory;
        event.mSubType = placement.mTextureSubType == -1 ? item->GetTextureSubType() : placement.mTextureSubType;
        event.mVisibleDistance = item->GetVisibleDistance();
        event.mAttribute = 0;
        // The first state bit means something only with the second.
        event.mPropState = (placement.mPropState & 0x2) != 0 ? placement.mPropState : placement.mPropState & ~0x1;
        event.mRoutingMode = routing;
        SendPropCreationRequest(event, "environmentmanager", SEND_LINE);
        ++sent;
    }
    return sent;
}
