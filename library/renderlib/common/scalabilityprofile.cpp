// The scalability profile's option table and selections.
#include "library/renderlib/common/scalabilityprofile.h"

#include "library/systemlib/common/debug.h"
#include "library/systemlib/common/stringname.h"

namespace {

struct tOption {
    const char* mName;
    int32_t mDefault;
};
constexpr tOption OPTIONS[NUM_SCALABILITY_OPTIONS] = {
#define GM_OPTION_ROW(option, name, defaultValue) {name, defaultValue},
    GM_SCALABILITY_OPTIONS(GM_OPTION_ROW)
#undef GM_OPTION_ROW
};

struct tValue {
    const char* mName;
    int32_t mOption;
};
constexpr tValue VALUES[NUM_SCALABILITY_VALUES] = {
#define GM_VALUE_ROW(value, name, option) {name, option},
    GM_SCALABILITY_VALUES(GM_VALUE_ROW)
#undef GM_VALUE_ROW
};

bool EqualNoCase(const char* a, const char* b) {
    for (;; ++a, ++b) {
        char x = *a, y = *b;
        if (x >= 'A' && x <= 'Z') x = char(x - 'A' + 'a');
        if (y >= 'A' && y <= 'Z') y = char(y - 'A' + 'a');
        if (x != y) return false;
        if (x == '\0') return true;
    }
}

}  // namespace

cScalabilityProfile& cScalabilityProfile::Instance() {
    static cScalabilityProfile profile;
    return profile;
}

bool cScalabilityProfile::Load(const char* fileName, const char* platform) {
    // The profile file only tunes what each value does; which value is selected starts at the
    // option's default either way.
    ResetToDefaults();
    SafeStrCopy(mPlatform, platform ? platform : "", sizeof(mPlatform));
    dbLog("Scalability profile \"%s\" for \"%s\"\n", fileName ? fileName : "", mPlatform);
    return true;
}

void cScalabilityProfile::ResetToDefaults() {
    for (int32_t option = 0; option < NUM_SCALABILITY_OPTIONS; ++option) mSelected[option] = OPTIONS[option].mDefault;
}

bool cScalabilityProfile::SelectValue(int32_t value) {
    if (value < 0 || value >= NUM_SCALABILITY_VALUES) return false;
    mSelected[VALUES[value].mOption] = value;
    return true;
}

int32_t cScalabilityProfile::GetSelectedValue(int32_t option) const {
    return (option >= 0 && option < NUM_SCALABILITY_OPTIONS) ? mSelected[option] : -1;
}

const char* cScalabilityProfile::GetOptionName(int32_t option) {
    return (option >= 0 && option < NUM_SCALABILITY_OPTIONS) ? OPTIONS[option].mName : nullptr;
}

const char* cScalabilityProfile::GetValueName(int32_t value) {
    return (value >= 0 && value < NUM_SCALABILITY_VALUES) ? VALUES[value].mName : nullptr;
}

int32_t cScalabilityProfile::GetValueOption(int32_t value) {
    return (value >= 0 && value < NUM_SCALABILITY_VALUES) ? VALUES[value].mOption : -1;
}

int32_t cScalabilityProfile::GetDefaultValue(int32_t option) {
    return (option >= 0 && option < NUM_SCALABILITY_OPTIONS) ? OPTIONS[option].mDefault : -1;
}

int32_t cScalabilityProfile::FindValue(int32_t option, const char* name) {
    if (name == nullptr) return -1;
    for (int32_t value = 0; value < NUM_SCALABILITY_VALUES; ++value)
        if (VALUES[value].mOption == option && EqualNoCase(VALUES[value].mName, name)) return value;
    return -1;
}
