// What gameplay code fills to have a prop spawned: the item to spawn and where, the request flags,
// and optionally an instance id settled before, the fields copied into the creation event and a
// mirrored parent. The environment manager's RequestSpawnProp turns it into the creation event.
#pragma once

#include <cstdint>

#include "library/systemlib/common/math.h"
#include "source/common/core/broadcastevents.h"

class cBaseItem;

struct tPropSpawnRequest {
    static constexpr int32_t NAME_SIZE = 64;
    // Request flags.
    static constexpr uint32_t FLAG_HIGHLIGHT = 0x1;          // creation flag 0x2
    static constexpr uint32_t FLAG_NOT_LOCAL_COPY = 0x4;     // clear: creation flag 0x1
    static constexpr uint32_t FLAG_MIRRORED_PARENT = 0x10;   // set by SetMirroredParent
    static constexpr uint32_t FLAG_PASS_ON = 0x20;           // creation flags 0x4000 and 0x40000

    char mItemName[NAME_SIZE];
    COORD3 mPosition;
    uint32_t mFlags;
    int32_t mBreakableSpawnCategory;
    int32_t mPropState;
    int32_t mOwner;
    int32_t mRawInstanceId;  // -1: RequestSpawnProp allocates the id
    int32_t mOpCode;
    cBaseItem* mMirrorItemDef;
    int32_t mMirroredParentPropId;
    int32_t mMirrorSubType;
    int32_t mMirroredMeshIndexToEnable;
    int32_t mSubType = 0;  // 0: the item definition's default
    int32_t mRoutingMode;  // used when RequestSpawnProp allocates the id

    tPropSpawnRequest() { Init(); }
    // Every field but the sub type back to its default.
    void Init();
    // The name is cut to 63 characters; the flags replace those held.
    void Set(const char* name, const COORD3& position, uint32_t flags, int32_t subType);
    void SetInstanceId(int32_t owner, int32_t raw) {
        mOwner = owner;
        mRawInstanceId = raw;
    }
    void SetFromInstanceId(int32_t id) { SetInstanceId((id >> 13) & 0x7, id & 0x1FFF); }
    // Nothing without an item definition or a parent id.
    void SetMirroredParent(cBaseItem* itemDef, int32_t parentId, int32_t subType, int32_t meshIndex);
};
