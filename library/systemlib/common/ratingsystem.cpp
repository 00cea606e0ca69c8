// Region detection. Both tables are data: identifiers (or countries) with the bits and flag they give,
// searched in order; the first match wins.
#include "library/systemlib/common/ratingsystem.h"

#include <cstring>

#include "platform/shell/shell.h"

namespace {

// Turns a rating system identifier or a country code into a mask of region bits and a
// content-variant flag. Detect tries the parental-control query first and falls back to the user's
// country; each source has its own setter, which scans its own rule table and overwrites both
// members. GetIndex then reduces the mask to one number, and GetRegionName turns such a number
// into text. Several rules set more than one bit, so the index names just the lowest region of a
// group while the mask keeps them all.
constexpr uint32_t EUROPEAN_REGIONS = cRatingSystem::REGION_UK | cRatingSystem::REGION_EUROPE |
                                      cRatingSystem::REGION_EASTERN_EUROPE | cRatingSystem::REGION_RUSSIA;
constexpr uint32_t ASIAN_REGIONS =
    cRatingSystem::REGION_HONG_KONG | cRatingSystem::REGION_TAIWAN | cRatingSystem::REGION_SOUTHEAST_ASIA;
constexpr uint32_t OCEANIAN_REGIONS = cRatingSystem::REGION_AUSTRALIA | cRatingSystem::REGION_NEW_ZEALAND;

struct tRegionRule {
    const char* mKey;
    uint32_t mBits;
    bool mContentVariant;
};

const tRegionRule RATING_SYSTEM_RULES[] = {
    {"{9AAFBACD-EAB9-4946-8BE8-C4D997927C81}", EUROPEAN_REGIONS, false},
    {"{7F2A4D3A-23A8-4123-90E7-D986BF1D9718}", EUROPEAN_REGIONS, false},
    {"{5B39D1B8-ED49-4055-8A47-04B29A579AD6}", EUROPEAN_REGIONS, false},
    {"{36798944-B235-48ac-BF21-E25671F597EE}", EUROPEAN_REGIONS, false},
    {"{C705DCF4-6AFE-4f4f-BC51-21807E4E5CFB}", EUROPEAN_REGIONS, false},
    {"{30d34abd-c6b3-4802-924e-f0c9fc65022b}", cRatingSystem::REGION_JAPAN, true},
    {"{0933BE9E-EEA2-404c-8754-F766905FF34D}", cRatingSystem::REGION_KOREA, true},
    {"{768BD93D-63BE-46A9-8994-0B53C4B5248F}",
     cRatingSystem::REGION_NORTH_AMERICA | cRatingSystem::REGION_SOUTH_AMERICA | cRatingSystem::REGION_CANADA, true},
    {"{B305AB16-9FF2-40f5-A658-C014566500DE}", ASIAN_REGIONS, true},
    {"{EC290BBB-D618-4cb9-9963-1CAAE515443E}", OCEANIAN_REGIONS, false},
};

// Countries as ISO 3166 two-letter names.
const char* const EUROPEAN_COUNTRIES[] = {"AL", "AM", "AT", "BA", "BE", "BG", "BY", "CH", "CZ", "DE",   "DK",
                                          "EE", "ES", "FI", "FR", "GB", "GE", "GG", "GR", "HR", "HU",   "IE",
                                          "IM", "IT", "JE", "LI", "LT", "LU", "LV", "MC", "ME", "NL",   "NO",
                                          "PL", "PT", "RO", "RS", "RU", "SE", "SI", "SK", "UA", nullptr};
// The null at the end is what stops the scan in SetFromCountry, which has no length to go by; each
// country list must keep it.
const char* const NORTH_AMERICAN_COUNTRIES[] = {"US", "CA", nullptr};
const char* const ASIAN_COUNTRIES[] = {"HK", "SG", "TW", nullptr};
const char* const OCEANIAN_COUNTRIES[] = {"AU", "NZ", nullptr};
const char* const JAPAN_COUNTRIES[] = {"JP", nullptr};
const char* const KOREA_COUNTRIES[] = {"KR", nullptr};
const char* const CHINA_COUNTRIES[] = {"CN", nullptr};

struct tCountryRule {
    const char* const* mCountries;
    uint32_t mBits;
    bool mContentVariant;
};

// The locale never sets South_America: only the rating system does.
const tCountryRule COUNTRY_RULES[] = {
    {EUROPEAN_COUNTRIES, EUROPEAN_REGIONS, false},
    {NORTH_AMERICAN_COUNTRIES, cRatingSystem::REGION_NORTH_AMERICA | cRatingSystem::REGION_CANADA, true},
    {ASIAN_COUNTRIES, ASIAN_REGIONS, true},
    {OCEANIAN_COUNTRIES, OCEANIAN_REGIONS, false},
    {JAPAN_COUNTRIES, cRatingSystem::REGION_JAPAN, true},
    {KOREA_COUNTRIES, cRatingSystem::REGION_KOREA, true},
    {CHINA_COUNTRIES, cRatingSystem::REGION_CHINA, false},
};

// Indexed by bit number for bits 0 to 14, with bit 31 moved to index 15, so the order must follow
// the REGION_ bits and GetIndex.
const char* const REGION_NAMES[cRatingSystem::NUM_REGIONS] = {
    "Japan",     "North_America",     "South_America", "Canada",    "UK",     "Europe",         "Eastern_Europe",
    "Australia", "New_Zealand",       "Russia",        "Hong_Kong", "Taiwan", "Southeast_Asia", "Korea",
    "China",     "Rest_of_the_World",
};

// Changes ASCII letters only; digits, hyphens and braces pass through, and the result does not
// depend on the C locale.
inline char FoldCase(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

// Case-blind over at most the identifier length, as the rating system names come in either case.
bool SameRatingSystem(const char* a, const char* b) {
    for (int32_t i = 0; i < cRatingSystem::RATING_SYSTEM_ID_LENGTH; ++i) {
        // An identifier shorter than the key fails here, its terminator against a key character,
        // so neither string is read past its end.
        if (FoldCase(a[i]) != FoldCase(b[i])) return false;
        if (a[i] == '\0') return true;
    }
    // All 38 characters matched. Anything after them is not looked at, so an identifier with
    // trailing text still matches.
    return true;
}

}  // namespace

bool ConnectWmi(const char*) { return false; }

bool QueryWmiProperty(const char*, const char*, char* value, size_t valueSize) {
    // Leaves the caller an empty string rather than old contents; a null or zero-sized buffer is
    // left alone.
    if (value != nullptr && valueSize > 0) value[0] = '\0';
    return false;
}

void DisconnectWmi() {}

void cRatingSystem::Detect() {
    mRegionBits = 0;
    mContentVariant = 0;
    char value[64] = {};
    // The && skips the query when the connection fails, so value is read only after both calls
    // succeed.
    if (ConnectWmi("\\\\.\\root\\cimv2\\Applications\\WindowsParentalControls") &&
        QueryWmiProperty("WpcSystemSettings", "CurrentGamesRatingSystem", value, sizeof(value))) {
        SetFromRatingSystem(value);
        DisconnectWmi();
        return;
    }
    DisconnectWmi();
    char language[16] = {};
    char country[16] = {};
    // After a failed call the buffer is emptied so that no leftover text can match, and
    // SetFromCountry settles on Rest_of_the_World.
    if (!shell::GetUserLanguage(language, sizeof(language), country, sizeof(country))) country[0] = '\0';
    SetFromCountry(country);
}

void cRatingSystem::SetFromRatingSystem(const char* identifier) {
    // The fallback is stored first, so the null return and a search without a match both leave a
    // complete result.
    mRegionBits = REGION_REST_OF_THE_WORLD;
    mContentVariant = 0;
    if (identifier == nullptr) return;
    for (const tRegionRule& rule : RATING_SYSTEM_RULES) {
        if (SameRatingSystem(identifier, rule.mKey)) {
            mRegionBits = rule.mBits;
            mContentVariant = rule.mContentVariant ? 1 : 0;
            return;
        }
    }
}

void cRatingSystem::SetFromCountry(const char* country) {
    mRegionBits = REGION_REST_OF_THE_WORLD;
    mContentVariant = 0;
    if (country == nullptr) return;
    for (const tCountryRule& rule : COUNTRY_RULES) {
        for (const char* const* name = rule.mCountries; *name != nullptr; ++name) {
            // The comparison is exact, unlike that of the identifiers: "DE" matches, "de" does
            // not.
            if (std::strcmp(country, *name) == 0) {
                mRegionBits = rule.mBits;
                mContentVariant = rule.mContentVariant ? 1 : 0;
                return;
            }
        }
    }
}

int32_t cRatingSystem::GetIndex() const {
    // The lowest bit wins. "DE" gives the European group, bits 4, 5, 6 and 9, so the index is 4
    // and its name "UK"; "US" gives bits 1 and 3, so 1. Bit 31 is never tested: it ends in the
    // return below, as does an empty mask.
    for (int32_t bit = 0; bit < REST_OF_THE_WORLD_INDEX; ++bit) {
        if (mRegionBits & (1u << bit)) return bit;
    }
    return REST_OF_THE_WORLD_INDEX;
}

const char* cRatingSystem::GetRegionName(int32_t index) {
    if (index < 0 || index >= NUM_REGIONS) return nullptr;
    return REGION_NAMES[index];
}
