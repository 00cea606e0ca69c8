// Bound constant sets: fixed constant values prepared for particular materials, loaded from the shader
// archives and from model archives, shared by entry hash and counted by every holder.
#pragma once

#include <cstdint>

#include "library/renderlib/nextgen/hwcompiledshaderdefinition.h"

// One pair of a set: the constant's registry index (-1 when the registry had no room), the stage whose
// program reads it and the value.
struct tBoundShaderConstantPair {
    int32_t mConstantIndex = -1;
    uint32_t mNameHash = 0;
    uint32_t mStage = SHADER_STAGE_PIXEL;
    uint32_t mRegisterType = SHADER_REGISTER_FLOAT;
    uint32_t mComponentCount = 0;
    uint32_t mRegisterCount = 0;
    tShaderValue mValue;  // a block value points into the set's value block
};

class cHWBoundShaderConstantSet : public cRefCounted {
public:
    static constexpr int32_t NAME_LENGTH = 48;  // 47 characters kept
    static constexpr int32_t MAX_NUM_VALUE_PAIRS = 20;

    cHWBoundShaderConstantSet() = default;
    virtual ~cHWBoundShaderConstantSet();
    cHWBoundShaderConstantSet(const cHWBoundShaderConstantSet&) = delete;
    cHWBoundShaderConstantSet& operator=(const cHWBoundShaderConstantSet&) = delete;

    // False (contents freed) when the record is refused, a set of more than 20 pairs among them. The
    // values of two or more registers go into one block of the set's own; heapRoom is what the bound set
    // heap has left, and the block's size is added to *heapUsed.
    bool Read(cShaderRecordReader& reader, const tShaderLoadContext& context, uint64_t heapRoom, uint64_t* heapUsed);
    void Free();

    const char* GetName() const { return mName; }
    uint32_t GetValue(int32_t index) const { return (index >= 0 && index < 3) ? mValues[index] : 0; }
    int32_t GetPairCount() const { return mPairCount; }
    const tBoundShaderConstantPair* GetPair(int32_t index) const {
        return (index >= 0 && index < mPairCount) ? &mPairs[index] : nullptr;
    }
    uint32_t GetValueBlockBytes() const { return mValueBlockBytes; }

private:
    char mName[NAME_LENGTH] = {};
    uint32_t mValues[3] = {};
    int32_t mPairCount = 0;
    tBoundShaderConstantPair mPairs[MAX_NUM_VALUE_PAIRS];
    uint8_t* mValueBlock = nullptr;
    uint32_t mValueBlockBytes = 0;
};

// The sets by entry hash. Their value blocks count against the "Bound Shader Constant Set Heap"; with a
// heap of 0 bytes no set is loaded.
class cBoundShaderConstantSetManager : public cCompiledRecordManager<cHWBoundShaderConstantSet> {
public:
    static constexpr int32_t DEFAULT_CAPACITY = 768;
    static constexpr const char* HEAP_NAME = "Bound Shader Constant Set Heap";

    cBoundShaderConstantSetManager(int32_t capacity, uint32_t heapBytes)
        : cCompiledRecordManager(capacity, "cBoundShaderConstantSetManager"), mHeapBytes(heapBytes) {}

    // The set of the hash with one more reference when it is known, else a new one read from the entry;
    // -1 when it is refused or the table is full.
    int32_t LoadSet(uint32_t hash, const uint8_t* data, uint32_t size, const tShaderLoadContext& context);
    // Drops one reference of the set of that hash; nothing when none is known.
    void UnloadSet(uint32_t hash);
    uint32_t GetHeapBytes() const { return mHeapBytes; }
    uint64_t GetHeapUsed() const { return mHeapUsed; }

protected:
    void OnLastRelease(int32_t handle) override;

private:
    uint32_t mHeapBytes;
    uint64_t mHeapUsed = 0;
};
