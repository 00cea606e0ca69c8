// The scalability profile: the render options the player can scale (multisampling, full screen,
// zombie counts, blur, texture filtering, shadows), each with its named values and a selected one.
// The options and their values are one table; selecting a value selects it for its own option.
#pragma once

#include <cstdint>

// option, name, default value
#define GM_SCALABILITY_OPTIONS(X)                 \
    X(MSAA_TYPE, "MSAA_TYPE", 0)                  \
    X(FULLSCREEN, "FULLSCREEN", 9)                \
    X(ZOMBIE_COUNTS, "ZOMBIE_COUNTS", 11)         \
    X(COMBINED_BLUR, "COMBINED_BLUR", 13)         \
    X(TEXTURE_FILTERING, "TEXTURE_FILTERING", 17) \
    X(SHADOW_QUALITY, "SHADOW_QUALITY", 21)

// value index, name, option
#define GM_SCALABILITY_VALUES(X)                                       \
    X(MSAA_NONE, "MSAA_NONE", MSAA_TYPE)                               \
    X(MSAA_2X, "MSAA_2X", MSAA_TYPE)                                   \
    X(MSAA_3X, "MSAA_3X", MSAA_TYPE)                                   \
    X(MSAA_4X, "MSAA_4X", MSAA_TYPE)                                   \
    X(MSAA_5X, "MSAA_5X", MSAA_TYPE)                                   \
    X(MSAA_6X, "MSAA_6X", MSAA_TYPE)                                   \
    X(MSAA_7X, "MSAA_7X", MSAA_TYPE)                                   \
    X(MSAA_8X, "MSAA_8X", MSAA_TYPE)                                   \
    X(FULLSCREEN_ENABLED, "FULLSCREEN_ENABLED", FULLSCREEN)            \
    X(FULLSCREEN_DISABLED, "FULLSCREEN_DISABLED", FULLSCREEN)          \
    X(ZOMBIE_COUNTS_HALF, "ZOMBIE_COUNTS_HALF", ZOMBIE_COUNTS)         \
    X(ZOMBIE_COUNTS_ONE, "ZOMBIE_COUNTS_ONE", ZOMBIE_COUNTS)           \
    X(ZOMBIE_COUNTS_TWOFOLD, "ZOMBIE_COUNTS_TWOFOLD", ZOMBIE_COUNTS)   \
    X(COMBINED_BLUR_ENABLED, "COMBINED_BLUR_ENABLED", COMBINED_BLUR)   \
    X(COMBINED_BLUR_DISABLED, "COMBINED_BLUR_DISABLED", COMBINED_BLUR) \
    X(TF_TRILINEAR, "TF_TRILINEAR", TEXTURE_FILTERING)                 \
    X(TF_ANISOX2, "TF_ANISOX2", TEXTURE_FILTERING)                     \
    X(TF_ANISOX4, "TF_ANISOX4", TEXTURE_FILTERING)                     \
    X(TF_ANISOX8, "TF_ANISOX8", TEXTURE_FILTERING)                     \
    X(TF_ANISOX16, "TF_ANISOX16", TEXTURE_FILTERING)                   \
    X(SHADOW_QUALITY_LOW, "SHADOW_QUALITY_LOW", SHADOW_QUALITY)        \
    X(SHADOW_QUALITY_MEDIUM, "SHADOW_QUALITY_MEDIUM", SHADOW_QUALITY)  \
    X(SHADOW_QUALITY_HIGH, "SHADOW_QUALITY_HIGH", SHADOW_QUALITY)

enum eScalabilityOption : int32_t {
#define GM_OPTION_ENUM(option, name, defaultValue) option,
    GM_SCALABILITY_OPTIONS(GM_OPTION_ENUM)
#undef GM_OPTION_ENUM
        NUM_SCALABILITY_OPTIONS
};

enum eScalabilityValue : int32_t {
#define GM_VALUE_ENUM(value, name, option) value,
    GM_SCALABILITY_VALUES(GM_VALUE_ENUM)
#undef GM_VALUE_ENUM
        NUM_SCALABILITY_VALUES
};

class cScalabilityProfile {
public:
    static cScalabilityProfile& Instance();

    // Loads the profile of a platform; every option starts at its default value.
    bool Load(const char* fileName, const char* platform);
    void ResetToDefaults();

    // Selects a value for the option it belongs to; false for a value outside the table.
    bool SelectValue(int32_t value);
    int32_t GetSelectedValue(int32_t option) const;  // -1 for an option outside the table

    static const char* GetOptionName(int32_t option);
    static const char* GetValueName(int32_t value);
    static int32_t GetValueOption(int32_t value);  // -1 outside the table
    static int32_t GetDefaultValue(int32_t option);
    // The value of the option whose name equals the text, compared without regard to case; -1 when none.
    static int32_t FindValue(int32_t option, const char* name);

private:
    cScalabilityProfile() { ResetToDefaults(); }
    int32_t mSelected[NUM_SCALABILITY_OPTIONS] = {};
    char mPlatform[16] = {};
};
