// The residual range table: the seven range floats of each residual-compressed (format 31) texture,
// kept under its handle in an open-addressed table of 128 slots so that binding the texture can point
// its two range constants at them without reaching for the texture record.
#pragma once

#include <cstdint>

#include "library/systemlib/common/math.h"

class cShaderConstantNameRegistry;

class cTextureRangeConstants {
public:
    static constexpr int32_t NUM_SLOTS = 128;
    static constexpr const char* LUMINANCE_RANGE_CONSTANT = "gLumRangeLow_High_MinLumPlusRes";
    static constexpr const char* RESIDUAL_RANGE_CONSTANT = "gResidualRangeLowMidHigh";

    cTextureRangeConstants();
    // Probes from handle AND 127 to the next empty slot; nothing is stored when all are taken.
    void Add(const float* rangeFloats, int32_t handle);
    // Frees the handle's slot when it has one; its floats stay until the slot is reused, so a constant
    // still pointing at them reads the old ranges, never freed memory.
    void Remove(int32_t handle);
    // The handle's slot, or -1. Empty slots do not end the probe: a removal never hides another key.
    int32_t Find(int32_t handle) const;
    // The two handles' ranges change places, for two textures whose contents were exchanged; a handle
    // without ranges gives the other none.
    void Exchange(int32_t a, int32_t b);
    // The slot's two COORD4s (luminance range, residual range); null outside the table.
    const COORD4* GetRecord(int32_t slot) const;
    int32_t GetCount() const { return mCount; }
    void Clear();

    // The two constants' records, looked up without registering them; until then Bind writes nothing.
    void ResolveConstants(cShaderConstantNameRegistry& registry);
    // Points entry 0 of the two constants' value stacks at the handle's record: a draw whose chain names
    // neither reads the ranges of the residual texture bound last. False for -1 or a handle without one.
    bool Bind(int32_t handle);
    int32_t GetLuminanceRangeConstant() const { return mLuminanceRangeConstant; }

private:
    COORD4 mRecords[NUM_SLOTS][2];
    int32_t mKeys[NUM_SLOTS];
    int32_t mCount = 0;
    cShaderConstantNameRegistry* mRegistry = nullptr;
    int32_t mLuminanceRangeConstant = -1;
    int32_t mResidualRangeConstant = -1;
};
