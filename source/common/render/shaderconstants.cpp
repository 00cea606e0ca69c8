// The shader constant manager: the named constants draws set, kept by name hash.
#include "source/common/render/shaderconstants.h"

#include <new>

#include "library/systemlib/common/hash.h"
#include "library/systemlib/common/memory.h"

namespace {
// Keeps one manager, made by Create and freed by Destroy, whose table maps name hashes to twelve
// floats. Instance gives null outside that span. Setting a constant reuses its entry or appends
// one, and ApplyDefault goes through the same path with no values.
cProtoShaderConstantManager* gShaderConstants = nullptr;
}

cProtoShaderConstantManager* cProtoShaderConstantManager::Instance() { return gShaderConstants; }

cProtoShaderConstantManager* cProtoShaderConstantManager::Create() {
    if (!gShaderConstants) gShaderConstants = new (MAP_RENDER, 0, MEM_PERM) cProtoShaderConstantManager;
    return gShaderConstants;
}

void cProtoShaderConstantManager::Destroy() {
    delete gShaderConstants;
    gShaderConstants = nullptr;
}

bool cProtoShaderConstantManager::SetConstant(const char* name, const float* values, int32_t count) {
    if (name == nullptr || name[0] == '\0') return false;
    const uint32_t hash = HashName(name);
    tConstant* constant = nullptr;
    for (int32_t i = 0; i < mCount && constant == nullptr; ++i)
        if (mConstants[i].mNameHash == hash) constant = &mConstants[i];
    if (constant == nullptr) {
        // Entries are not given back, so the 33rd different name fails while known names can still
        // be set.
        if (mCount >= MAX_CONSTANTS) return false;
        constant = &mConstants[mCount++];
        constant->mNameHash = hash;
    }
    // All twelve are written, so nothing stays from a longer earlier set: a count of 2 leaves ten
    // zeros.
    for (int32_t i = 0; i < MAX_VALUES; ++i) constant->mValues[i] = values != nullptr && i < count ? values[i] : 0.0f;
    ++mSets;
    return true;
}

// The pointer leads into the table, so it shows later sets of that name.
const float* cProtoShaderConstantManager::GetConstant(const char* name) const {
    const uint32_t hash = name != nullptr ? HashName(name) : 0;
    for (int32_t i = 0; i < mCount; ++i)
        if (mConstants[i].mNameHash == hash) return mConstants[i].mValues;
    return nullptr;
}

bool cProtoShaderConstantManager::ApplyDefault(int32_t setId) {
    if (setId != SCSID_UV_OFFSETS) return false;
    // The offsets' constant is the first of them, six pairs wide.
    SetConstant(UV_OFFSET_CONSTANTS[0], nullptr, 0);
    return true;
}
