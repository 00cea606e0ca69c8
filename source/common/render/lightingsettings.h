// The lighting values of one moment (160 values: sky, fog, key light, spherical-harmonics lighting,
// shadows, tone mapping, bloom, depth of field and colour grading) and the hourly tables of them read
// from the lighting table files. The lighting manager blends them; every renderer reads the result.
#pragma once

#include <cstdint>

#include "library/systemlib/common/math.h"
#include "library/systemlib/common/stringname.h"

// The fields in their order: type, name, number of 32-bit values, default. Everything that walks the
// record (defaults, blending, the table reader's names) is generated from this one table.
// clang-format off
#define LIGHTING_SETTINGS_FIELDS(X)                                                                          \
    X(float, mSkyMidPoint, 1, (0.3f))                                                                        \
    X(COORD4, mSkyColor1, 4, (COORD4(0.2f, 0.2f, 0.5f, 1.0f)))                                               \
    X(COORD4, mSkyColor2, 4, (COORD4(0.3f, 0.3f, 0.7f, 1.0f)))                                               \
    X(COORD4, mSkyColor3, 4, (COORD4(0.7f, 0.7f, 1.0f, 1.0f)))                                               \
    X(int32_t, mNumActiveShadowCascades, 1, (4))                                                             \
    X(float, mBrightThreshold, 1, (0.8f))                                                                    \
    X(float, mBrightOffset, 1, (5.0f))                                                                       \
    X(float, mMiddleGray, 1, (0.36f))                                                                        \
    X(float, mLumScale, 1, (2.1f))                                                                           \
    X(float, mMinLum, 1, (0.3f))                                                                             \
    X(float, mLwhite, 1, (1.0f))                                                                             \
    X(float, mAvgLum, 1, (1.0f))                                                                             \
    X(float, mMaxLum, 1, (1.0f))                                                                             \
    X(COORD4, mFogColour, 4, (COORD4(0.7f, 0.6f, 0.625f, 1.0f)))                                             \
    X(float, mFogStart, 1, (40.0f))                                                                          \
    X(float, mFogEnd, 1, (800.0f))                                                                           \
    X(float, mFogMax, 1, (0.6f))                                                                             \
    X(COORD4, mKeyLightColour, 4, (COORD4(1.1f, 1.1f, 0.8f, 1.0f)))                                          \
    X(COORD3, mKeyLightDirection, 3, (COORD3(0.6f, -1.0f, -0.02f)))                                          \
    X(COORD4, mKeyLightMinSpecularColour, 4, (COORD4(0.3f, 0.3f, 0.3f, 1.0f)))                               \
    X(COORD4, mCharacterRimLightColour, 4, (COORD4(1.0f, 1.5f, 1.6f, 1.0f)))                                 \
    X(COORD4, mZombieRimLightColour, 4, (COORD4(1.0f, 1.5f, 1.6f, 1.0f)))                                    \
    X(MATRIX44, mSHRenderMatrixRed, 16,                                                                      \
      (MATRIX44{{0.0321f, 0.00171f, 0.01261f, 0.00279f, 0.00171f, -0.0321f, 0.03464f, 0.08631f, 0.01261f,    \
                 0.03464f, 0.04416f, 0.06615f, 0.00279f, 0.08631f, 0.06615f, 0.43602f}}))                    \
    X(MATRIX44, mSHRenderMatrixGreen, 16,                                                                    \
      (MATRIX44{{0.03524f, 0.00057f, 0.01468f, 0.00797f, 0.00057f, -0.03524f, 0.03348f, 0.08381f, 0.01468f,  \
                 0.03348f, 0.0458f, 0.06876f, 0.00797f, 0.08381f, 0.06876f, 0.45547f}}))                     \
    X(MATRIX44, mSHRenderMatrixBlue, 16,                                                                     \
      (MATRIX44{{0.03431f, 0.00282f, 0.01461f, 0.01184f, 0.00282f, -0.03431f, 0.03401f, 0.07212f, 0.01461f,  \
                 0.03401f, 0.0521f, 0.07426f, 0.01184f, 0.07212f, 0.07426f, 0.43656f}}))                     \
    X(float, mBlurWidth, 1, (8.0f))                                                                          \
    X(float, mBlurDeviation, 1, (3.0f))                                                                      \
    X(float, mBloom1Scale, 1, (1.0f))                                                                        \
    X(float, mBloom1Width, 1, (2.0f))                                                                        \
    X(float, mBloom1Deviation, 1, (8.0f))                                                                    \
    X(float, mBloom2Scale, 1, (1.25f))                                                                       \
    X(float, mBloom2Width, 1, (5.5f))                                                                        \
    X(float, mBloom2Deviation, 1, (8.0f))                                                                    \
    X(float, mBloom3Scale, 1, (1.5f))                                                                        \
    X(float, mBloom3Width, 1, (50.0f))                                                                       \
    X(float, mBloom3Deviation, 1, (8.0f))                                                                    \
    X(int32_t, mColourCubeIdx, 1, (0))                                                                       \
    X(float, mTransitionRate, 1, (0.05f))                                                                    \
    X(float, mBloomScale, 1, (4.0f))                                                                         \
    X(COORD4, mCascadedShadowDistances, 4, (COORD4(7.5f, 12.0f, 20.0f, 7.5f)))                               \
    X(float, mCSMMaxYHeight, 1, (50.0f))                                                                     \
    X(COORD4, mAttenuatedLightDirection, 4, (COORD4(0.001f, -0.999f, 0.001f, 1.0f)))                         \
    X(COORD4, mShadowDepthBiases, 4, (COORD4(0.001f, 0.001f, 0.002f, 0.003f)))                               \
    X(COORD4, mCSMAttenuationParameters, 4, (COORD4(3.0f, 6.0f, 0.35f, 0.0f)))                               \
    X(float, mExposureMinimum, 1, (0.1f))                                                                    \
    X(float, mExposureMaximum, 1, (5.0f))                                                                    \
    X(float, mDesiredLuminance, 1, (0.5f))                                                                   \
    X(float, mCombinedCameraBlurCutoff, 1, (0.001f))                                                         \
    X(float, mCombinedVelocityRangeScale, 1, (10.0f))                                                        \
    X(float, mCombinedCameraBlurScale, 1, (0.2f))                                                            \
    X(float, mCombinedDOFBlurWidth, 1, (1.0f))                                                               \
    X(float, mCombinedDOFBlurDeviation, 1, (4.0f))                                                           \
    X(float, mCombinedDOFNearFuzzy, 1, (0.0f))                                                               \
    X(float, mCombinedDOFNearSharp, 1, (3.0f))                                                               \
    X(float, mCombinedDOFFarSharp, 1, (20.0f))                                                               \
    X(float, mCombinedDOFFarFuzzy, 1, (100.0f))                                                              \
    X(float, mCombinedDOFBlendScale, 1, (2.0f))                                                              \
    X(float, mCombinedObjectBlurDepthOffset, 1, (0.005f))                                                    \
    X(float, mCombinedObjectBlurVelocityScale, 1, (1.0f))                                                    \
    X(float, mCombinedVelocityBlurBlendScale, 1, (10.0f))                                                    \
    X(float, mCombinedVelocityMagnitudeClamp, 1, (1.0f))                                                     \
    X(float, mCombinedQuantizedDepthMin, 1, (0.0f))                                                          \
    X(float, mCombinedQuantizedDepthMax, 1, (50.0f))                                                         \
    X(float, mSunScale, 1, (1.0f))                                                                           \
    X(COORD3, mSunMultiplier, 3, (COORD3(1.0f, 1.0f, 1.0f)))                                                 \
    X(COORD3, mSunLightDirection, 3, (COORD3(0.6f, -1.0f, -0.02f)))                                          \
    X(COORD3, mTintColour, 3, (COORD3(1.0f, 1.0f, 1.0f)))                                                    \
    X(float, mContrastMidpoint, 1, (0.5f))                                                                   \
    X(float, mContrast, 1, (1.0f))                                                                           \
    X(float, mSaturation, 1, (1.0f))                                                                         \
    X(float, mDefaultShadowMixRate, 1, (1.0f))
// clang-format on

// One moment's lighting: all values public, in the table's order, 32 bits each.
class cLightingSettings {
public:
    static constexpr int32_t NUM_VALUES = 160;

    // The defaults of the table.
    cLightingSettings();

    // All 160 values 0.
    void Clear();
    void CopyFrom(const cLightingSettings& other);
    // This record becomes the blend of a and b by t (0 gives a, 1 gives b): floats linearly, the two
    // integers by the nearer end (b above 0.5), the key, sun and attenuated directions spherically.
    // This record may be a or b.
    void Lerp(const cLightingSettings& a, const cLightingSettings& b, float t);

#define LIGHTING_SETTINGS_MEMBER(type, name, count, initial) type name;
    LIGHTING_SETTINGS_FIELDS(LIGHTING_SETTINGS_MEMBER)
#undef LIGHTING_SETTINGS_MEMBER
};
static_assert(sizeof(cLightingSettings) == cLightingSettings::NUM_VALUES * 4, "160 values of 32 bits");

// A field of the record as the table reader names it.
struct tLightingField {
    const char* mName;
    int32_t mFirstValue;  // index among the 160
    int32_t mCount;       // 1, 3, 4 or 16
    bool mInteger;
};
constexpr int32_t NUM_LIGHTING_FIELDS = 0
#define LIGHTING_SETTINGS_COUNT(type, name, count, initial) +1
    LIGHTING_SETTINGS_FIELDS(LIGHTING_SETTINGS_COUNT)
#undef LIGHTING_SETTINGS_COUNT
    ;
// The field table; null outside it.
const tLightingField* GetLightingField(int32_t index);

// The directions blend as unit vectors: a and b normalised ((0, 0, 1) for a zero vector), t = 0 gives a,
// t = 1 or equal inputs give b; nearly equal or opposite directions blend linearly and are normalised
// again, so the result is always finite.
COORD3 SlerpDirection(const COORD3& a, const COORD3& b, float t);

// A table of the 24 hours of the day, read from a lighting table file.
class cLightingTable {
public:
    static constexpr int32_t NUM_HOURS = 24;
    static constexpr uint32_t NO_KEY = 0xFFFFFFFFu;
    // The longest path the gas variant is built for; longer ones are read without it.
    static constexpr int32_t MAX_PATH_LENGTH = 256;

    cLightingTable() = default;
    cLightingTable(const cLightingTable&) = delete;
    cLightingTable& operator=(const cLightingTable&) = delete;

    // Reads the table at the path (its gas variant while the level's gas state asks for it), first as
    // an entry of the data archive, then through the data file manager. Whether text was parsed; a
    // missing file leaves every hour at the defaults. The key is the hash of the path given.
    bool Load(const char* path);
    // Every hour back to the defaults, key and override -1, then the rows of the text; false only for
    // a null text.
    bool Parse(const char* text);
    // The blend of hour h (0 to 23, taken modulo 24) towards the next hour by the fraction.
    void GetHourBlend(int32_t hour, float fraction, cLightingSettings& out) const;

    uint32_t mKey = NO_KEY;
    cStringName mFileName;
    cLightingSettings mHours[NUM_HOURS];
    int32_t mOverrideTable = -1;
};

// The current settings every renderer reads; the lighting manager rewrites them every frame.
extern cLightingSettings gCurrentLightingSettings;
