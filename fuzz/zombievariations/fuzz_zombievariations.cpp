// Fuzz target of the zombie texture variations reader: any bytes as the variations file through the
// map's parser and builder; then every group's markers resolved with variations 0 to 6. Every record
// must lie in the record array with its values inside the handle pool, and a marker must resolve to -1,
// its base or one of its own values.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "fuzz/fuzzsupport.h"
#include "source/common/render/shaderconstantvariationmap.h"

namespace {

using fuzzsupport::Check;

void CheckGroup(const cShaderConstantVariationMap& map, const tVariationGroup& group) {
    const tVariationRecord* records = map.GetRecords();
    const int32_t* pool = map.GetPool();
    Check(group.mRecordCount >= 0 && group.mRecordCount <= map.GetRecordCount());
    Check(group.mMaxValueCount >= 0 && group.mMaxValueCount <= cShaderConstantVariationMap::MAX_VALUES);
    Check(group.GetVariationCount() == group.mMaxValueCount + 1);
    if (group.mRecordCount == 0) return;
    Check(group.mRecords >= records && group.mRecords + group.mRecordCount <= records + map.GetRecordCount());
    for (int32_t r = 0; r < group.mRecordCount; ++r) {
        const tVariationRecord& record = group.mRecords[r];
        Check(record.mValueCount >= 0 && record.mValueCount <= group.mMaxValueCount);
        if (record.mValueCount > 0)
            Check(record.mReplacements >= pool && record.mReplacements + record.mValueCount <= pool + map.GetPoolSize());
    }
    for (int32_t index = -1; index <= group.mRecordCount + 1; ++index) {
        const int32_t marker = index | tVariationGroup::MARKER_BIT;
        const bool inRange = index >= 0 && index < group.mRecordCount;
        for (int32_t variation = 0; variation <= 6; ++variation) {
            const int32_t texture = group.Resolve(marker, variation);
            if (!inRange) {
                Check(texture == -1);
                continue;
            }
            const tVariationRecord& record = group.mRecords[index];
            bool own = texture == -1 || texture == record.mBaseHandle;
            for (int32_t v = 0; v < record.mValueCount; ++v) own = own || texture == record.mReplacements[v];
            Check(own);
            group.ResolveSecond(marker, variation);
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzzsupport::QuietStart();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > (1u << 20)) return 0;
    const std::vector<char> text = fuzzsupport::TerminatedText(data, size);
    cShaderConstantVariationMap map;
    map.Build(text.data(), size);
    Check(map.GetSectionCount() >= 0 && map.GetSectionCount() <= cShaderConstantVariationMap::MAX_SECTIONS);
    Check(map.GetRecordCount() >= 0 && map.GetRecordCount() <= cShaderConstantVariationMap::MAX_ENTRIES);
    Check(map.GetPoolSize() <= map.GetRecordCount() * cShaderConstantVariationMap::MAX_VALUES);
    for (int32_t set = 0; set < cShaderConstantVariationMap::NUM_SETS; ++set)
        for (int32_t level : {1, 3}) CheckGroup(map, *map.GetGroup(set, level));
    // A second build over the first frees and replaces everything.
    map.Build(text.data(), size);
    return 0;
}
