// The dynamic draw node table: draw descriptions made at run time, one reference-counted record each.
// The render object owns the table; the statistics report prints it. Main thread only: the table takes
// no lock and keeps no pending list, so a node released while the draw thread reads it could be reused
// within the same frame.
#pragma once

#include <cstdint>

#include "library/renderlib/common/drawdescription.h"
#include "library/systemlib/templates/refmanager.h"

struct tDynamicDrawNodeRecord : cRefCounted {
    tDrawDescription mDescription;
};

class cDynamicDrawNodeManager : public cRefManager<tDynamicDrawNodeRecord> {
public:
    explicit cDynamicDrawNodeManager(int32_t capacity)
        : cRefManager<tDynamicDrawNodeRecord>(capacity, MAP_RENDER, "cDynamicDrawNodeManager") {}

    // A handle whose description starts empty, or -1 when the table is full.
    int32_t AllocateNode() {
        const int32_t handle = AllocateHandle();
        if (tDynamicDrawNodeRecord* record = GetRecord(handle)) record->mDescription.Reset();
        return handle;
    }
    tDrawDescription* GetDescription(int32_t handle) {
        tDynamicDrawNodeRecord* record = GetRecord(handle);
        return record != nullptr && record->GetRefCount() > 0 ? &record->mDescription : nullptr;
    }
};
