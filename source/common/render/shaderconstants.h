// The shader constant manager, made at graphics start-up: the named constants that draws set before
// they submit (texture-coordinate offsets among them) and reset after.
#pragma once

#include <cstdint>

class cProtoShaderConstantManager {
public:
    static constexpr int32_t MAX_CONSTANTS = 32;
    // Six texture-coordinate offset pairs fill the widest constant.
    static constexpr int32_t MAX_VALUES = 12;
    // The sets of constants that have a shared default a draw restores after it changed them.
    enum : int32_t { SCSID_UV_OFFSETS = 0 };
    static constexpr int32_t NUM_UV_OFFSET_CONSTANTS = 3;
    static constexpr const char* UV_OFFSET_CONSTANTS[NUM_UV_OFFSET_CONSTANTS] = {"gUVOffset01", "gUVOffset23",
                                                                                 "gUVOffset45"};

    static cProtoShaderConstantManager* Instance();
    static cProtoShaderConstantManager* Create();
    static void Destroy();

    // Sets up to twelve values of the named constant (the rest become 0); false for no name or a full
    // table.
    bool SetConstant(const char* name, const float* values, int32_t count);
    // The constant's values; null for a constant never set.
    const float* GetConstant(const char* name) const;
    // The constant of the set back to its shared default (the UV offsets' "gUVOffset01": all pairs
    // zero); false for an unknown set.
    bool ApplyDefault(int32_t setId);
    // How many times constants were set.
    int32_t GetSetCount() const { return mSets; }

private:
    struct tConstant {
        uint32_t mNameHash = 0;
        float mValues[MAX_VALUES] = {};
    };
    tConstant mConstants[MAX_CONSTANTS];
    int32_t mCount = 0;
    int32_t mSets = 0;
};
