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

// value index, name, option, value (integer or float)
#define GM_SCALABILITY_VALUES(X)                                                   \
    X(MSAA_NONE, "MSAA_NONE", MSAA_TYPE, INT, 0)                                   \
    X(MSAA_2X, "MSAA_2X", MSAA_TYPE, INT, 1)                                       \
    X(MSAA_3X, "MSAA_3X", MSAA_TYPE, INT, 2)                                       \
    X(MSAA_4X, "MSAA_4X", MSAA_TYPE, INT, 3)                                       \
    X(MSAA_5X, "MSAA_5X", MSAA_TYPE, INT, 4)                                       \
    X(MSAA_6X, "MSAA_6X", MSAA_TYPE, INT, 5)                                       \
    X(MSAA_7X, "MSAA_7X", MSAA_TYPE, INT, 6)                                       \
    X(MSAA_8X, "MSAA_8X", MSAA_TYPE, INT, 7)                                       \
    X(FULLSCREEN_ENABLED, "FULLSCREEN_ENABLED", FULLSCREEN, INT, 1)                \
    X(FULLSCREEN_DISABLED, "FULLSCREEN_DISABLED", FULLSCREEN, INT, 0)              \
    X(ZOMBIE_COUNTS_HALF, "ZOMBIE_COUNTS_HALF", ZOMBIE_COUNTS, FLOAT, 0.5f)        \
    X(ZOMBIE_COUNTS_ONE, "ZOMBIE_COUNTS_ONE", ZOMBIE_COUNTS, FLOAT, 1.0f)          \
    X(ZOMBIE_COUNTS_TWOFOLD, "ZOMBIE_COUNTS_TWOFOLD", ZOMBIE_COUNTS, FLOAT, 2.0f)  \
    X(COMBINED_BLUR_ENABLED, "COMBINED_BLUR_ENABLED", COMBINED_BLUR, INT, 1)       \
    X(COMBINED_BLUR_DISABLED, "COMBINED_BLUR_DISABLED", COMBINED_BLUR, INT, 0)     \
    X(TF_TRILINEAR, "TF_TRILINEAR", TEXTURE_FILTERING, INT, 1)                     \
    X(TF_ANISOX2, "TF_ANISOX2", TEXTURE_FILTERING, INT, 2)                         \
    X(TF_ANISOX4, "TF_ANISOX4", TEXTURE_FILTERING, INT, 4)                         \
    X(TF_ANISOX8, "TF_ANISOX8", TEXTURE_FILTERING, INT, 8)                         \
    X(TF_ANISOX16, "TF_ANISOX16", TEXTURE_FILTERING, INT, 16)                      \
    X(SHADOW_QUALITY_LOW, "SHADOW_QUALITY_LOW", SHADOW_QUALITY, FLOAT, 0.0f)       \
    X(SHADOW_QUALITY_MEDIUM, "SHADOW_QUALITY_MEDIUM", SHADOW_QUALITY, FLOAT, 1.0f) \
    X(SHADOW_QUALITY_HIGH, "SHADOW_QUALITY_HIGH", SHADOW_QUALITY, FLOAT, 2.0f)

enum eScalabilityOption : int32_t {
#define GM_OPTION_ENUM(option, name, defaultValue) option,
    GM_SCALABILITY_OPTIONS(GM_OPTION_ENUM)
#undef GM_OPTION_ENUM
        NUM_SCALABILITY_OPTIONS
};

enum eScalabilityValue : int32_t {
#define GM_VALUE_ENUM(value, name, option, kind, number) value,
    GM_SCALABILITY_VALUES(GM_VALUE_ENUM)
#undef GM_VALUE_ENUM
        NUM_SCALABILITY_VALUES
};

class cIniFile;
class cTextNode;

// One value of the table: the number the device or the game reads, integer or float by its kind.
struct tScalabilityValue {
    static constexpr int32_t KIND_INT = 0;
    static constexpr int32_t KIND_FLOAT = 1;
    uint32_t mNameHash;  // HashNameNoCase of the name
    int32_t mOption;
    union {
        int32_t mInt;
        float mFloat;
    };
    int32_t mKind;
    const char* mName;
};

// Which values the hardware can offer; the render back end has the one the profile asks.
class cScalabilityAvailabilityCheck {
public:
    virtual ~cScalabilityAvailabilityCheck() = default;
    virtual bool IsAvailable(int32_t option, int32_t value) = 0;
};

// The global selection: every option at its default, no value offered until availability is computed.
// Profiles read from profile files are kept for the life of the process, read first, found first.
class cScalabilityProfile {
public:
    static constexpr int32_t SAVE_BUFFER_SIZE = 8192;

    static cScalabilityProfile& Instance();

    // The selected value's entry; null for an option outside the table.
    const tScalabilityValue* GetSelectedOption(int32_t option) const;
    int32_t GetOptionValue(int32_t option) const;  // the selected value index; -1 outside the table
    // Only an available value is selected; false changes nothing.
    bool SelectValue(int32_t value);
    bool ForceSelectValue(int32_t value);  // false only for a value outside the table
    bool IsValueAvailable(int32_t value) const;

    static int32_t FindOptionByName(const char* name);  // NUM_SCALABILITY_OPTIONS when none
    static int32_t FindValueByName(const char* name);   // NUM_SCALABILITY_VALUES when none
    static const char* GetOptionName(int32_t option);
    static const char* GetValueName(int32_t value);
    static int32_t GetValueOption(int32_t value);  // -1 outside the table
    static int32_t GetDefaultValue(int32_t option);
    static const tScalabilityValue* GetValue(int32_t value);

    // The value of the option the setting of that name names (case-blind); the option's default when the
    // setting is missing or names no value of the option.
    static int32_t ReadOptionFromSettings(const cIniFile& settings, int32_t option);

    void ComputeAvailability(cScalabilityAvailabilityCheck& check);
    // Loads the profile file (through the data file manager) and selects the named profile's available
    // values; with no check given, the render back end's check over the device answers.
    void ApplyProfile(const char* path, const char* profileName, cScalabilityAvailabilityCheck* check = nullptr);
    // Writes a loaded profile as profile text; false (nothing written) when it is unknown, its text would
    // not fit the save buffer or the file cannot be written.
    bool SaveProfile(const char* path, const char* profileName) const;

    // Test support: back to the state of first use (defaults, nothing available, no profiles loaded).
    void Reset();

    // The class hashes (HashTextCrc of the class names) that identify the profile file's two node kinds.
    static uint32_t GetProfileClassHash();
    static uint32_t GetSelectedOptionClassHash();

private:
    cScalabilityProfile();
    ~cScalabilityProfile();
    const cTextNode* FindProfile(const char* profileName) const;
    static void CollectProfile(void* userData, cTextNode* node, int32_t depth);

    cTextNode* mLoadedProfiles = nullptr;
    uint8_t mAvailable[NUM_SCALABILITY_VALUES] = {};
    int32_t mSelected[NUM_SCALABILITY_OPTIONS] = {};
};

// The render back end's answer to which values can be offered (the multisample levels the device
// supports for A8R8G8B8, texture filtering up to the device's maximum anisotropy).
cScalabilityAvailabilityCheck& GetRenderAvailabilityCheck();
