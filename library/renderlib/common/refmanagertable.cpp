// The table of handle tables, written once from its X-macro.
#include "library/renderlib/common/refmanagertable.h"

namespace {

constexpr tRefTableInfo REF_TABLE_INFO[NUM_REF_TABLES] = {
#define REF_TABLE_ROW(id, name, bytes, capacity, setting, pool, named) {name, bytes, capacity, setting, pool, named},
    RENDER_REF_TABLES(REF_TABLE_ROW)
#undef REF_TABLE_ROW
};

}  // namespace

const tRefTableInfo& GetRefTableInfo(eRefTable table) {
    const int32_t index = static_cast<int32_t>(table);
    return REF_TABLE_INFO[(index >= 0 && index < NUM_REF_TABLES) ? index : 0];
}

int32_t GetRefTableCapacity(eRefTable table) {
    const tRefTableInfo& info = GetRefTableInfo(table);
    return info.mCapacitySetting != nullptr ? gRenderCapacities.*info.mCapacitySetting : info.mDefaultCapacity;
}
