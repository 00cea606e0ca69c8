// Spawn requests and their creation event: the item is resolved and the id settled here, the prop is
// made when the event is handled, on every machine the routing reaches.
#include "source/common/ai/environmentmanager/propspawnrequest.h"

#include <cstring>

#include "library/systemlib/common/stringname.h"
#include "source/common/ai/aimanager.h"
#include "source/common/ai/broadcastmanager.h"
#include "source/common/ai/environmentmanager/environmentmanager.h"
#include "source/common/assets/assetfactoryobjects/item/baseitem.h"
#include "source/common/assets/itemmanager.h"
#include "source/common/core/scene.h"

namespace {
// Creation flags of the event's "flags" word.
constexpr uint32_t CREATE_LOCAL_COPY = 0x1;
constexpr uint32_t CREATE_HIGHLIGHT = 0x2;
// Both bits are set together for a single FLAG_PASS_ON of the request.
constexpr uint32_t CREATE_PASS_ON = 0x4000 | 0x40000;
}  // namespace

// The values set here mean "not given": RequestSpawnProp skips a category or state of -1 and an op
// code of 0, and a raw id of -1 makes it allocate a dynamic one.
void tPropSpawnRequest::Init() {
    memset(mItemName, 0, sizeof(mItemName));
    mPosition = COORD3(0.0f, 0.0f, 0.0f);
    mFlags = 0;
    mBreakableSpawnCategory = -1;
    mPropState = -1;
    mOwner = PROP_SHARED_OWNER;
    mRawInstanceId = -1;
    mOpCode = 0;
    mMirrorItemDef = nullptr;
    mMirroredParentPropId = -1;
    mMirrorSubType = 0;
    mMirroredMeshIndexToEnable = 0;
    mRoutingMode = BROADCAST_NORMAL;
}

// Overwrites all the flags, so it has to run before SetMirroredParent, whose flag would otherwise
// be lost. A null name is stored as an empty one, for which FindSpawnItem finds no item.
void tPropSpawnRequest::Set(const char* name, const COORD3& position, uint32_t flags, int32_t subType) {
    memset(mItemName, 0, sizeof(mItemName));
    SafeStrCopy(mItemName, name != nullptr ? name : "", sizeof(mItemName));
    mPosition = position;
    mFlags = flags;
    mSubType = subType;
}

void tPropSpawnRequest::SetMirroredParent(cBaseItem* itemDef, int32_t parentId, int32_t subType, int32_t meshIndex) {
    // Without an item or a parent id the request stays unchanged, with its mirror flag as it was.
    if (itemDef == nullptr || parentId == -1) return;
    mFlags |= FLAG_MIRRORED_PARENT;
    mMirrorItemDef = itemDef;
    mMirroredParentPropId = parentId;
    mMirrorSubType = subType;
    mMirroredMeshIndexToEnable = meshIndex;
}

cBaseItem* cEnvironmentManager::FindSpawnItem(const char* name) const {
    cItemManager* items = cItemManager::Instance();
    return items != nullptr && name != nullptr && name[0] != '\0'
               ? static_cast<cBaseItem*>(items->FindByName(name, nullptr))
               : nullptr;
}

// Hands the event to the broadcast manager if the scene has one, and otherwise calls the handler
// directly. The source file and line serve the broadcast only.
void cEnvironmentManager::SendPropCreationRequest(cPropCreationRequestBroadcastEvent& event, const char* sourceFile,
                                                  int32_t line) {
    cScene* scene = GetScene();
    cAIManager* ai = scene != nullptr ? scene->GetAIManager() : nullptr;
    if (cBroadcastManager* broadcasts = ai != nullptr ? ai->GetBroadcastManager() : nullptr) {
        broadcasts->Broadcast(event, sourceFile, line);
        return;
    }
    // Alone, this machine handles what it would hear of its own event at once.
    if (event.mRoutingMode != BROADCAST_NET_ONLY) HandleItemCreationRequestEx(event);
}

// Returns the id settled for the prop, or -1 for an unknown item. The id only says that a request
// was made: with no broadcast manager and net-only routing, nothing is handled, yet the id is
// still returned.
int32_t cEnvironmentManager::RequestSpawnProp(const tPropSpawnRequest& request, const char* sourceFile, int32_t line) {
    cBaseItem* item = FindSpawnItem(request.mItemName);
    // Checked before any id is allocated, so a name that resolves to nothing uses up no id.
    if (item == nullptr) return -1;
    int32_t id;
    int32_t routingMode;
    // A raw id overrides the request's own routing mode; broadcasting such a spawn would have
    // other machines receive a prop they already create themselves.
    if (request.mRawInstanceId == -1) {
        id = AllocateDynamicInstanceId(GetLocalPlayerIndex());
        routingMode = request.mRoutingMode;
    } else {
        // Every machine running the same code spawns its own copy under the same id.
        id = AllocateInstanceId(request.mOwner, request.mRawInstanceId);
        routingMode = BROADCAST_LOCAL_ONLY;
    }
    // A sub type of 0 falls back to the item's texture sub type; if that is 0 too, the event
    // carries no sub type.
    const int32_t subType = request.mSubType != 0 ? request.mSubType : item->GetTextureSubType();
    uint32_t creationFlags = 0;
    if ((request.mFlags & tPropSpawnRequest::FLAG_HIGHLIGHT) != 0) creationFlags |= CREATE_HIGHLIGHT;
    // This request flag is inverted: a request with no flags yields 0x1, and one with only the
    // highlight flag yields 0x3.
    if ((request.mFlags & tPropSpawnRequest::FLAG_NOT_LOCAL_COPY) == 0) creationFlags |= CREATE_LOCAL_COPY;
    if ((request.mFlags & tPropSpawnRequest::FLAG_PASS_ON) != 0) creationFlags |= CREATE_PASS_ON;

    cPropCreationParams params;
    params.mInstanceId = id;
    params.mPosition = request.mPosition;
    params.mRotation = QUAT(0.0f, 0.0f, 0.0f, 1.0f);
    params.mItemDefinition = item;
    const char* name = item->GetName() != nullptr ? item->GetName() : "";
    params.mName.Set(name, static_cast<int32_t>(strlen(name)));
    params.mFlags = creationFlags;
    cPropCreationRequestBroadcastEvent event;
    // The optional fields follow this call because their flag bits are added to the event's own
    // mParams, not to the local params.
    event.SetFromParams(params);
    using tEvent = cPropCreationRequestBroadcastEvent;
    // Each optional value is paired with a flag bit that marks it as present, so both have to be
    // set together.
    if (request.mBreakableSpawnCategory != -1) {
        event.mBreakableSpawnCategory = request.mBreakableSpawnCategory;
        event.mParams.mFlags |= tEvent::FLAG_BREAKABLE_SPAWN_CATEGORY;
    }
    if (subType != 0) {
        event.mSubType = subType;
        event.mParams.mFlags |= tEvent::FLAG_SUB_TYPE;
    }
    // State 0 is a value that gets sent, as only -1 means none, whereas an op code of 0 is left
    // out.
    if (request.mPropState != -1) {
        event.mPropState = request.mPropState;
        event.mParams.mFlags |= tEvent::FLAG_PROP_STATE;
    }
    if (request.mOpCode != 0) {
        event.mOpCode = request.mOpCode;
        event.mParams.mFlags |= tEvent::FLAG_OP_CODE;
    }
    if ((request.mFlags & tPropSpawnRequest::FLAG_MIRRORED_PARENT) != 0)
        event.SetMirror(request.mMirrorItemDef, request.mMirroredParentPropId, request.mMirrorSubType,
                        request.mMirroredMeshIndexToEnable);
    // Has to be set before sending, since SendPropCreationRequest reads it when it handles the
    // event itself.
    event.mRoutingMode = routingMode;
    SendPropCreationRequest(event, sourceFile, line);
    return id;
}
