// The shader constant manager, made at graphics start-up: the named constants that draws set before
// they submit (texture-coordinate offsets among them) and reset after.
#pragma once

#include <cstdint>

class cProtoShaderConstantManager {
public:
    static constexpr int32_t MAX_CONSTANTS = 32;
    static constexpr int32_t MAX_VALUES = 4;

    static cProtoShaderConstantManager* Instance();
    static cProtoShaderConstantManager* Create();
    static void Destroy();

    // Sets up to four values of the named constant (the rest become 0); false for no name or a full
    // table.
    bool SetConstant(const char* name, const float* values, int32_t count);
    // The constant's four values; null for a constant never set.
    const float* GetConstant(const char* name) const;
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
