// Region detection: the rating-system table, the country table, the index order and the fallback to
// the locale when the parental controls cannot be asked.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "library/systemlib/common/ratingsystem.h"

namespace {

// The four regions that the European rating system and the European countries in the tables below
// set together. Their common index is 4.
constexpr uint32_t EUROPE = cRatingSystem::REGION_UK | cRatingSystem::REGION_EUROPE |
                            cRatingSystem::REGION_EASTERN_EUROPE | cRatingSystem::REGION_RUSSIA;

// One row for all three table tests. mSource is a rating-system identifier, a country code or a
// LANG value, depending on the test, and is null only in the locale test, where it means no
// variable set.
struct tCase {
    const char* mSource;
    uint32_t mBits;
    // A source may set several region bits but has one index: EUROPE has four bits and index 4,
    // whose name is "UK" in IndexAndNames.
    int32_t mIndex;
    bool mVariant;
};

// The identifier without its last digit has 37 characters and matches nothing, so it falls to the
// rest of the world like the empty text. Text after a complete identifier does no harm.
TEST(RatingSystem, RatingSystemIdentifiersGiveTheirRegions) {
    const tCase cases[] = {
        {"{9AAFBACD-EAB9-4946-8BE8-C4D997927C81}", EUROPE, 4, false},
        {"{c705dcf4-6afe-4f4f-bc51-21807e4e5cfb}", EUROPE, 4, false},  // case-blind
        {"{30D34ABD-C6B3-4802-924E-F0C9FC65022B}", cRatingSystem::REGION_JAPAN, 0, true},
        {"{0933BE9E-EEA2-404c-8754-F766905FF34D}", cRatingSystem::REGION_KOREA, 13, true},
        {"{768BD93D-63BE-46A9-8994-0B53C4B5248F}",
         cRatingSystem::REGION_NORTH_AMERICA | cRatingSystem::REGION_SOUTH_AMERICA | cRatingSystem::REGION_CANADA, 1,
         true},
        {"{B305AB16-9FF2-40f5-A658-C014566500DE}",
         cRatingSystem::REGION_HONG_KONG | cRatingSystem::REGION_TAIWAN | cRatingSystem::REGION_SOUTHEAST_ASIA, 10,
         true},
        {"{EC290BBB-D618-4cb9-9963-1CAAE515443E}", cRatingSystem::REGION_AUSTRALIA | cRatingSystem::REGION_NEW_ZEALAND,
         7, false},
        // Only the first 38 characters count.
        {"{768BD93D-63BE-46A9-8994-0B53C4B5248F}trailing",
         cRatingSystem::REGION_NORTH_AMERICA | cRatingSystem::REGION_SOUTH_AMERICA | cRatingSystem::REGION_CANADA, 1,
         true},
        {"{768BD93D-63BE-46A9-8994-0B53C4B5248}", cRatingSystem::REGION_REST_OF_THE_WORLD, 15, false},
        {"", cRatingSystem::REGION_REST_OF_THE_WORLD, 15, false},
    };
    for (const tCase& c : cases) {
        cRatingSystem rating;
        rating.SetFromRatingSystem(c.mSource);
        EXPECT_EQ(rating.GetRegionBits(), c.mBits) << c.mSource;
        EXPECT_EQ(rating.GetIndex(), c.mIndex) << c.mSource;
        EXPECT_EQ(rating.GetContentVariant(), c.mVariant) << c.mSource;
    }
}

// A country does not always give the same bits as the rating system of its region: "US" sets North
// America and Canada, while the North American identifier above adds South America. The index is 1
// for both. "GBR" is not taken as "GB" with a letter too many, so codes match whole.
TEST(RatingSystem, CountriesGiveTheirRegions) {
    const tCase cases[] = {
        {"GB", EUROPE, 4, false},
        {"UA", EUROPE, 4, false},
        {"AL", EUROPE, 4, false},
        {"US", cRatingSystem::REGION_NORTH_AMERICA | cRatingSystem::REGION_CANADA, 1, true},
        {"CA", cRatingSystem::REGION_NORTH_AMERICA | cRatingSystem::REGION_CANADA, 1, true},
        {"SG", cRatingSystem::REGION_HONG_KONG | cRatingSystem::REGION_TAIWAN | cRatingSystem::REGION_SOUTHEAST_ASIA,
         10, true},
        {"NZ", cRatingSystem::REGION_AUSTRALIA | cRatingSystem::REGION_NEW_ZEALAND, 7, false},
        {"JP", cRatingSystem::REGION_JAPAN, 0, true},
        {"KR", cRatingSystem::REGION_KOREA, 13, true},
        {"CN", cRatingSystem::REGION_CHINA, 14, false},
        {"BR", cRatingSystem::REGION_REST_OF_THE_WORLD, 15, false},
        {"GBR", cRatingSystem::REGION_REST_OF_THE_WORLD, 15, false},
        {"", cRatingSystem::REGION_REST_OF_THE_WORLD, 15, false},
    };
    for (const tCase& c : cases) {
        cRatingSystem rating;
        rating.SetFromCountry(c.mSource);
        EXPECT_EQ(rating.GetRegionBits(), c.mBits) << c.mSource;
        EXPECT_EQ(rating.GetIndex(), c.mIndex) << c.mSource;
        EXPECT_EQ(rating.GetContentVariant(), c.mVariant) << c.mSource;
    }
}

// A fresh object without any bit has the same index, 15, as the rest of the world. Names exist for
// 0 to 15, and an index on either side gives null, so callers have to check before they print one.
TEST(RatingSystem, IndexAndNames) {
    cRatingSystem rating;
    EXPECT_EQ(rating.GetIndex(), 15);  // no bit set
    EXPECT_STREQ(cRatingSystem::GetRegionName(0), "Japan");
    EXPECT_STREQ(cRatingSystem::GetRegionName(1), "North_America");
    EXPECT_STREQ(cRatingSystem::GetRegionName(4), "UK");
    EXPECT_STREQ(cRatingSystem::GetRegionName(14), "China");
    EXPECT_STREQ(cRatingSystem::GetRegionName(15), "Rest_of_the_World");
    EXPECT_EQ(cRatingSystem::GetRegionName(16), nullptr);
    EXPECT_EQ(cRatingSystem::GetRegionName(-1), nullptr);
}

// Sets the locale variables for a scope and puts them back.
class cLocaleEnvironment {
public:
    explicit cLocaleEnvironment(const char* lang) {
        for (int i = 0; i < 3; ++i) {
            // The value is copied into a string before unsetenv, because the pointer from getenv
            // may no longer hold once the environment changes.
            const char* value = std::getenv(NAMES[i]);
            // Whether the variable existed is kept apart from its text, so that one set to an
            // empty string is not restored as unset, or the other way round.
            mHad[i] = value != nullptr;
            mSaved[i] = value ? value : "";
            unsetenv(NAMES[i]);
        }
        // LC_ALL and LC_MESSAGES take precedence over LANG, so they have to be gone for this value
        // to count. With null all three stay unset.
        if (lang) setenv("LANG", lang, 1);
    }
    // Puts back each variable or removes it if it was not there before, which also undoes the LANG
    // set by the constructor. The environment is shared by the process, so these objects must not
    // overlap on different threads.
    ~cLocaleEnvironment() {
        for (int i = 0; i < 3; ++i) {
            if (mHad[i])
                setenv(NAMES[i], mSaved[i].c_str(), 1);
            else
                unsetenv(NAMES[i]);
        }
    }

private:
    static constexpr const char* NAMES[3] = {"LC_ALL", "LC_MESSAGES", "LANG"};
    bool mHad[3];
    std::string mSaved[3];
};

// The country is the part after the underscore: "en_GB.UTF-8" gives GB and with it EUROPE. "pt_BR"
// names a country without a region of its own, "C" names none, and with no variable there is
// nothing to read. All three end at the rest of the world.
TEST(RatingSystem, DetectFallsBackToTheLocaleCountry) {
    const tCase cases[] = {
        {"en_GB.UTF-8", EUROPE, 4, false},
        {"en_US.UTF-8", cRatingSystem::REGION_NORTH_AMERICA | cRatingSystem::REGION_CANADA, 1, true},
        {"pt_BR", cRatingSystem::REGION_REST_OF_THE_WORLD, 15, false},
        {"C", cRatingSystem::REGION_REST_OF_THE_WORLD, 15, false},
        {nullptr, cRatingSystem::REGION_REST_OF_THE_WORLD, 15, false},
    };
    for (const tCase& c : cases) {
        // Declared inside the loop, so the variables are restored before the next row saves and
        // replaces them.
        cLocaleEnvironment environment(c.mSource);
        cRatingSystem rating;
        rating.SetFromCountry("JP");  // Detect starts from nothing
        rating.Detect();
        EXPECT_EQ(rating.GetRegionBits(), c.mBits) << (c.mSource ? c.mSource : "(none)");
        EXPECT_EQ(rating.GetIndex(), c.mIndex);
        EXPECT_EQ(rating.GetContentVariant(), c.mVariant);
    }
}

}  // namespace
