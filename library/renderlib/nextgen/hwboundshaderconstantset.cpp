// Bound constant sets: reading their records and sharing them by entry hash.
#include "library/renderlib/nextgen/hwboundshaderconstantset.h"

#include "library/renderlib/common/shaderconstantset.h"
#include "library/renderlib/nextgen/shaderrecord_local.h"
#include "library/systemlib/common/debug.h"

cHWBoundShaderConstantSet::~cHWBoundShaderConstantSet() { Free(); }

// Also leaves a set that Read can fill again. The pairs are reset together with the block because
// block values point into it, and mValueBlockBytes goes to 0 because the manager takes that figure
// off its heap count on the last release.
void cHWBoundShaderConstantSet::Free() {
    delete[] mValueBlock;
    mValueBlock = nullptr;
    mValueBlockBytes = 0;
    for (tBoundShaderConstantPair& pair : mPairs) pair = tBoundShaderConstantPair{};
    mPairCount = 0;
    mName[0] = '\0';
    for (uint32_t& value : mValues) value = 0;
}

bool cHWBoundShaderConstantSet::Read(cShaderRecordReader& reader, const tShaderLoadContext& context, uint64_t heapRoom,
                                     uint64_t* heapUsed) {
    Free();
    uint32_t count = 0;
    if (!reader.String(mName, NAME_LENGTH) || !reader.Pad() || !reader.U32(&mValues[0]) || !reader.U32(&mValues[1]) ||
        !reader.U32(&mValues[2]) || !reader.U32(&count)) {
        Free();
        return false;
    }
    // The pairs have room for 20: a longer set is refused rather than written past them.
    if (count > static_cast<uint32_t>(MAX_NUM_VALUE_PAIRS)) {
        dbAssert(count <= MAX_NUM_VALUE_PAIRS && "num_value_pairs <= MAX_NUM_VALUE_PAIRS && \"Overflow.\"");
        Free();
        return reader.Fail();
    }
    // Where ReadValue found each block value. The bytes are copied in a second pass, since the
    // size of the shared block is known only when all pairs have been read.
    const uint8_t* sources[MAX_NUM_VALUE_PAIRS] = {};
    uint64_t blockBytes = 0;
    for (uint32_t i = 0; i < count; ++i) {
        tBoundShaderConstantPair& pair = mPairs[i];
        uint32_t skipped = 0;
        // The fifth word of a pair is read to stay in step with the record and then dropped.
        bool read = reader.U32(&pair.mStage) && reader.U32(&pair.mRegisterType) && reader.U32(&pair.mComponentCount) &&
                    reader.U32(&pair.mRegisterCount) && reader.U32(&skipped) && reader.U32(&pair.mNameHash);
        // The shape is checked before ReadValue, which is given these same numbers to read the
        // value with.
        if (read && !shaderrecord::IsValueShapeValid(pair.mStage, pair.mRegisterType, pair.mComponentCount,
                                                     pair.mRegisterCount))
            read = reader.Fail();
        read = read && shaderrecord::ReadValue(reader, pair.mRegisterType, pair.mComponentCount, pair.mRegisterCount,
                                               &pair.mValue, &sources[i]);
        if (!read) {
            Free();
            return false;
        }
        // Block values start on 32 bytes within the set's block.
        if (pair.mValue.mBlockBytes != 0) blockBytes = ((blockBytes + 31) & ~uint64_t{31}) + pair.mValue.mBlockBytes;
    }
    // The block is counted with its alignment gaps: values of 48 and 64 bytes take 64 + 64 = 128,
    // and exactly that much room is enough.
    if (blockBytes > heapRoom) {
        dbLog("%s: no room for the values of bound constant set \"%s\"\n", cBoundShaderConstantSetManager::HEAP_NAME,
              mName);
        Free();
        return reader.Fail();
    }
    if (blockBytes != 0) {
        mValueBlock = new (MAP_RENDER_SHADERS, 0, MEM_PERM, 32) uint8_t[blockBytes];
        if (mValueBlock == nullptr) {
            Free();
            return reader.Fail();
        }
        mValueBlockBytes = static_cast<uint32_t>(blockBytes);
    }
    // Repeats the rounding of the sizing loop, so the offsets end exactly at blockBytes: the 48
    // and 64 byte values land at 0 and 64. Both loops must change together. Constants are looked
    // up only here, after the last step that can refuse the set.
    uint64_t offset = 0;
    for (uint32_t i = 0; i < count; ++i) {
        tBoundShaderConstantPair& pair = mPairs[i];
        if (context.mConstants) pair.mConstantIndex = context.mConstants->GetConstantIndex(pair.mNameHash);
        if (pair.mValue.mBlockBytes == 0) continue;
        offset = (offset + 31) & ~uint64_t{31};
        pair.mValue.mBlock = mValueBlock + offset;
        std::memcpy(pair.mValue.mBlock, sources[i], pair.mValue.mBlockBytes);
        offset += pair.mValue.mBlockBytes;
    }
    // Set last: until then GetPair returns null for every index.
    mPairCount = static_cast<int32_t>(count);
    *heapUsed += blockBytes;
    return true;
}

int32_t cBoundShaderConstantSetManager::LoadSet(uint32_t hash, const uint8_t* data, uint32_t size,
                                                const tShaderLoadContext& context) {
    // A set that the shader archive and a model archive both bring is one record with two references.
    const int32_t known = FindHandle(hash);
    if (known != -1) {
        AddReference(known);
        return known;
    }
    if (mHeapBytes == 0) return -1;
    const int32_t handle = AllocateHandle(hash);
    if (handle == -1) {
        dbLog("%s: no record left for bound constant set 0x%08X\n", GetName(), hash);
        return -1;
    }
    cShaderRecordReader reader(data, size);
    // The subtraction is unsigned, so a heap that is exactly full or beyond must give 0 and not a
    // huge room.
    const uint64_t room = mHeapUsed < mHeapBytes ? mHeapBytes - mHeapUsed : 0;
    if (mRecords[handle].Read(reader, context, room, &mHeapUsed)) return handle;
    // A refused Read has freed the record and left mHeapUsed alone, so OnLastRelease finds a block
    // size of 0 and subtracts nothing.
    Release(handle);
    return -1;
}

void cBoundShaderConstantSetManager::UnloadSet(uint32_t hash) {
    const int32_t handle = FindHandle(hash);
    if (handle != -1) Release(handle);
}

void cBoundShaderConstantSetManager::OnLastRelease(int32_t handle) {
    // Taken before the base class handles the release, because freeing the record sets this size
    // to 0.
    const uint32_t bytes = mRecords[handle].GetValueBlockBytes();
    mHeapUsed = mHeapUsed > bytes ? mHeapUsed - bytes : 0;
    cCompiledRecordManager::OnLastRelease(handle);
}
