// The residual range table of the residual-compressed textures.
#include "library/renderlib/common/texturerangeconstants.h"

#include <utility>

#include "library/renderlib/common/shaderconstantset.h"
#include "library/systemlib/common/hash.h"

// Keeps seven range floats per texture handle in a fixed table and hands the addresses of its
// records to two shader constants. Add and Find walk the same linear probe, which starts at the
// handle's low seven bits and wraps; Remove, Exchange and Bind reach their slots through Find. A
// key of -1 marks an empty slot, so negative handles are turned away before probing.
// ResolveConstants has to run before Bind can point anything, and Clear leaves the resolved
// constants in place.
cTextureRangeConstants::cTextureRangeConstants() { Clear(); }

void cTextureRangeConstants::Add(const float* rangeFloats, int32_t handle) {
    if (rangeFloats == nullptr || handle < 0) return;
    const int32_t home = handle & (NUM_SLOTS - 1);
    for (int32_t step = 0; step < NUM_SLOTS; ++step) {
        // The mask wraps the probe past the end, which needs NUM_SLOTS to be a power of two.
        // Handle 255 has home 127; if that slot is taken, the next step tries (127 + 1) & 127 = 0.
        const int32_t slot = (home + step) & (NUM_SLOTS - 1);
        if (mKeys[slot] != -1) continue;
        mRecords[slot][0] = COORD4{rangeFloats[0], rangeFloats[1], rangeFloats[2], rangeFloats[3]};
        mRecords[slot][1] = COORD4{rangeFloats[4], rangeFloats[5], rangeFloats[6], 0.0f};
        mKeys[slot] = handle;
        ++mCount;
        return;
    }
}

int32_t cTextureRangeConstants::Find(int32_t handle) const {
    if (handle < 0) return -1;
    const int32_t home = handle & (NUM_SLOTS - 1);
    for (int32_t step = 0; step < NUM_SLOTS; ++step) {
        const int32_t slot = (home + step) & (NUM_SLOTS - 1);
        if (mKeys[slot] == handle) return slot;
    }
    return -1;
}

void cTextureRangeConstants::Remove(int32_t handle) {
    const int32_t slot = Find(handle);
    if (slot < 0) return;
    mKeys[slot] = -1;
    --mCount;
}

void cTextureRangeConstants::Exchange(int32_t a, int32_t b) {
    const int32_t slotA = Find(a);
    const int32_t slotB = Find(b);
    if (a == b || (slotA == -1 && slotB == -1)) return;
    if (slotA != -1 && slotB != -1) {
        // The keys stay in their slots, so no probe sequence changes.
        std::swap(mRecords[slotA], mRecords[slotB]);
        return;
    }
    // One side only: its record moves under the other handle.
    const int32_t from = slotA != -1 ? a : b;
    const COORD4* record = mRecords[slotA != -1 ? slotA : slotB];
    const float floats[7] = {record[0].x, record[0].y, record[0].z, record[0].w, record[1].x, record[1].y, record[1].z};
    // The floats were copied out because Add may fill the very slot they came from. Removing first
    // also leaves Add a free slot when all 128 were taken.
    Remove(from);
    Add(floats, from == a ? b : a);
}

const COORD4* cTextureRangeConstants::GetRecord(int32_t slot) const {
    return slot >= 0 && slot < NUM_SLOTS ? mRecords[slot] : nullptr;
}

void cTextureRangeConstants::Clear() {
    for (int32_t slot = 0; slot < NUM_SLOTS; ++slot) {
        mKeys[slot] = -1;
        mRecords[slot][0] = COORD4{0.0f, 0.0f, 0.0f, 0.0f};
        mRecords[slot][1] = COORD4{0.0f, 0.0f, 0.0f, 0.0f};
    }
    mCount = 0;
}

void cTextureRangeConstants::ResolveConstants(cShaderConstantNameRegistry& registry) {
    mRegistry = &registry;
    mLuminanceRangeConstant = registry.FindConstantIndex(HashTextCrc(LUMINANCE_RANGE_CONSTANT));
    mResidualRangeConstant = registry.FindConstantIndex(HashTextCrc(RESIDUAL_RANGE_CONSTANT));
}

bool cTextureRangeConstants::Bind(int32_t handle) {
    const int32_t slot = Find(handle);
    if (slot < 0) return false;
    // Never registered (no shader reads them): there is nothing to point.
    if (mRegistry != nullptr) {
        // An index of -1 means the registry had no such constant, so either one can be pointed
        // without the other.
        if (mLuminanceRangeConstant != -1) mRegistry->SetBaseValue(mLuminanceRangeConstant, &mRecords[slot][0]);
        if (mResidualRangeConstant != -1) mRegistry->SetBaseValue(mResidualRangeConstant, &mRecords[slot][1]);
    }
    return true;
}
