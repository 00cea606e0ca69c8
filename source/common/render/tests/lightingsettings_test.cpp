// Lighting settings and tables: the defaults and the value layout, the table reader's two forms, its
// suffixes, numbers and refusals, blending with its direction rules, and loading through the data
// archive with the gas variants, down to the sample table the game's data archive holds.
#include "source/common/render/lightingsettings.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "library/systemlib/common/asyncfilesystem.h"
#include "library/systemlib/common/datafilemanager.h"
#include "library/systemlib/common/filesystem.h"
#include "library/systemlib/common/hash.h"
#include "library/systemlib/common/thread.h"
#include "library/systemlib/testing/testsupport.h"
#include "source/common/assets/level.h"
#include "tools/bigpack/bigpack.h"

namespace {

// The 32-bit value n of a record, as a float or as an integer.
float Value(const cLightingSettings& settings, int32_t n) {
    float value = 0.0f;
    // The record is treated as a run of 4-byte values, so n = 26 reads bytes 104 to 107. n is not
    // checked here; callers keep it from 0 up to NUM_VALUES - 1.
    std::memcpy(&value, reinterpret_cast<const unsigned char*>(&settings) + 4 * n, sizeof(value));
    return value;
}
// Besides the true integer fields, the tests use this form to compare floats bit for bit, which is
// stricter than a float comparison: it tells 0.0 from -0.0.
int32_t Integer(const cLightingSettings& settings, int32_t n) {
    int32_t value = 0;
    std::memcpy(&value, reinterpret_cast<const unsigned char*>(&settings) + 4 * n, sizeof(value));
    return value;
}

// An exact, case-sensitive search through the field table. An absent name gives -1, which no
// expected index equals, so a renamed field fails as an ordinary mismatch.
int32_t FirstValueOf(const char* name) {
    for (int32_t i = 0; i < NUM_LIGHTING_FIELDS; ++i)
        if (std::strcmp(GetLightingField(i)->mName, name) == 0) return GetLightingField(i)->mFirstValue;
    return -1;
}

// Gives "name,0,1,...,23" with no comma after the last hour, whereas the rows built below do end
// in one.
std::string HourlyHeader() {
    std::string header = "name";
    for (int32_t hour = 0; hour < 24; ++hour) header += "," + std::to_string(hour);
    return header + "\n";
}

// A row of the hourly form with one value in every hour.
std::string HourlyRow(const char* name, const char* value) {
    // For "mFogMax" and "5" this builds the name followed by 24 fives, each with its own comma,
    // the last one included.
    std::string row = std::string(name) + ",";
    for (int32_t hour = 0; hour < 24; ++hour) row += std::string(value) + ",";
    return row + "\n";
}

void ExpectNear(const COORD3& actual, const COORD3& expected, float tolerance = 1e-5f) {
    EXPECT_NEAR(actual.x, expected.x, tolerance);
    EXPECT_NEAR(actual.y, expected.y, tolerance);
    EXPECT_NEAR(actual.z, expected.z, tolerance);
}

// Divides by the length, so v must not be the zero vector.
COORD3 Normalised(const COORD3& v) { return v / std::sqrt(v.LengthSquared()); }

TEST(LightingSettings, FieldsSitAtTheirTabledValuesWithTheirDefaults) {
    struct tCase {
        const char* mName;
        int32_t mFirstValue;
    };
    // The indices are literals rather than computed, so a field inserted, removed or resized
    // shifts those after it and fails here. The gaps carry the sizes too: mFogColour at 22 and
    // mFogStart at 26 leave four values for the colour.
    const tCase cases[] = {{"mSkyMidPoint", 0},
                           {"mSkyColor1", 1},
                           {"mNumActiveShadowCascades", 13},
                           {"mFogColour", 22},
                           {"mFogStart", 26},
                           {"mKeyLightDirection", 33},
                           {"mKeyLightMinSpecularColour", 36},
                           {"mSHRenderMatrixRed", 48},
                           {"mSHRenderMatrixBlue", 80},
                           {"mBlurWidth", 96},
                           {"mColourCubeIdx", 107},
                           {"mCascadedShadowDistances", 110},
                           {"mAttenuatedLightDirection", 115},
                           {"mExposureMinimum", 127},
                           {"mCombinedQuantizedDepthMax", 145},
                           {"mSunScale", 146},
                           {"mSunMultiplier", 147},
                           {"mSunLightDirection", 150},
                           {"mTintColour", 153},
                           {"mDefaultShadowMixRate", 159}};
    for (const tCase& c : cases) EXPECT_EQ(FirstValueOf(c.mName), c.mFirstValue) << c.mName;

    const cLightingSettings settings;
    // Value 13 is stored as an integer; read through Value, the bits of 4 would give a tiny float
    // instead.
    EXPECT_EQ(Integer(settings, 13), 4);
    EXPECT_FLOAT_EQ(Value(settings, 26), 40.0f);
    EXPECT_FLOAT_EQ(Value(settings, 27), 800.0f);
    EXPECT_FLOAT_EQ(Value(settings, 28), 0.6f);
    const float cascades[4] = {7.5f, 12.0f, 20.0f, 7.5f};
    for (int32_t i = 0; i < 4; ++i) EXPECT_FLOAT_EQ(Value(settings, 110 + i), cascades[i]);
    EXPECT_FLOAT_EQ(Value(settings, 146), 1.0f);
    EXPECT_FLOAT_EQ(Value(settings, 159), 1.0f);
    // The last of the red matrix's sixteen values, number 63 of the record.
    EXPECT_FLOAT_EQ(Value(settings, 48 + 15), 0.43602f);
    EXPECT_EQ(Integer(settings, 107), 0);

    cLightingSettings cleared;
    cleared.Clear();
    // Clear zeroes the record instead of restoring the defaults, so after it even the fog
    // distances and the cascade count are 0.
    for (int32_t n = 0; n < cLightingSettings::NUM_VALUES; ++n) EXPECT_EQ(Integer(cleared, n), 0) << n;
    cleared.CopyFrom(settings);
    // Because the target was zeroed first, a value that CopyFrom left out would still be 0 and
    // differ wherever its default is not 0.
    EXPECT_EQ(std::memcmp(&cleared, &settings, sizeof(settings)), 0);
}

TEST(LightingTable, OneValueRowsSetEveryHourAndTheHourlyHeaderGivesAColumnPerHour) {
    cLightingTable table;
    // The first line is always taken as the header. This one does not match the hourly header, so
    // the table is read in the form with one value per row.
    ASSERT_TRUE(table.Parse("anything at all\nmFogStart,55,\n"));
    for (const cLightingSettings& hour : table.mHours) {
        EXPECT_FLOAT_EQ(hour.mFogStart, 55.0f);
        EXPECT_FLOAT_EQ(hour.mFogEnd, 800.0f);
    }

    std::string hourly = HourlyHeader() + "mKeyLightColour.g,";
    // Each hour gets its own value, 0.5, 1.5 and so on to 23.5, so a column shifted by one hour
    // would show.
    for (int32_t hour = 0; hour < 24; ++hour) hourly += std::to_string(hour) + ".5,";
    ASSERT_TRUE(table.Parse(hourly.c_str()));
    for (int32_t hour = 0; hour < 24; ++hour) {
        EXPECT_FLOAT_EQ(table.mHours[hour].mKeyLightColour.y, static_cast<float>(hour) + 0.5f) << hour;
        // Only the .g component was named, so its neighbour in the same colour keeps the default
        // of 1.1.
        EXPECT_FLOAT_EQ(table.mHours[hour].mKeyLightColour.x, 1.1f);
    }
    // The header is compared without regard to case.
    std::string shouted = "NAME" + HourlyHeader().substr(4) + "mFogEnd,";
    for (int32_t hour = 0; hour < 24; ++hour) shouted += std::to_string(100 + hour) + ",";
    ASSERT_TRUE(table.Parse(shouted.c_str()));
    EXPECT_FLOAT_EQ(table.mHours[0].mFogEnd, 100.0f);
    EXPECT_FLOAT_EQ(table.mHours[23].mFogEnd, 123.0f);
    // Every parse starts from the defaults.
    EXPECT_FLOAT_EQ(table.mHours[0].mKeyLightColour.y, 1.1f);

    // Null text fails, but the table is still reset: the mFogEnd of 100 left by the previous parse
    // goes back to 800, and the key and the override table to their empty values.
    EXPECT_FALSE(table.Parse(nullptr));
    EXPECT_EQ(table.mKey, cLightingTable::NO_KEY);
    EXPECT_EQ(table.mOverrideTable, -1);
    EXPECT_FLOAT_EQ(table.mHours[0].mFogEnd, 800.0f);
}

TEST(LightingTable, SuffixesSelectComponentsAndUnknownNamesChangeNothing) {
    struct tCase {
        const char* mRow;
        int32_t mValue;  // the value among the 160 that the row sets to 9
    };
    // A letter counts from the field's first value: r or x adds 0, g or y 1, b or z 2, a or w 3.
    // Two digits are a row and a column of a matrix: .23 on the red matrix is 48 + 4 * 2 + 3 = 59.
    // With no suffix the first value is set.
    const tCase cases[] = {
        {"mKeyLightColour.r", 29},     {"mKeyLightColour.x", 29},     {"mKeyLightColour.g", 30},
        {"mKeyLightColour.y", 30},     {"mKeyLightColour.b", 31},     {"mKeyLightColour.z", 31},
        {"mKeyLightColour.a", 32},     {"mKeyLightColour.w", 32},     {"mKeyLightColour", 29},
        {"mSHRenderMatrixRed.23", 59}, {"mSHRenderMatrixRed.00", 48}, {"mSHRenderMatrixRed.33", 63},
        {"mKeyLightDirection.z", 35},
    };
    for (const tCase& c : cases) {
        cLightingTable table;
        const std::string text = std::string("x\n") + c.mRow + ",9,\n";
        ASSERT_TRUE(table.Parse(text.c_str()));
        const cLightingSettings defaults;
        // All 160 values are checked, not just the named one, so a write that spills into a
        // neighbouring field is caught.
        for (int32_t n = 0; n < cLightingSettings::NUM_VALUES; ++n) {
            if (n == c.mValue)
                EXPECT_FLOAT_EQ(Value(table.mHours[7], n), 9.0f) << c.mRow;
            else
                EXPECT_EQ(Integer(table.mHours[7], n), Integer(defaults, n)) << c.mRow << " changed value " << n;
        }
    }

    cLightingTable table;
    // Names are case-sensitive; an unknown name's values are read as rows of their own, so a field name
    // among them is a row; "//" starts a comment.
    ASSERT_TRUE(table.Parse("x\nmfogstart,5,\nmUnknown,mFogEnd,7,\n// mFogMax,3,\nmCSMMaxYHeight,8, // late\n"));
    // 40 is the default: the lower-case name did not match, and its 5 was passed over as another
    // unknown name.
    EXPECT_FLOAT_EQ(table.mHours[3].mFogStart, 40.0f);
    EXPECT_FLOAT_EQ(table.mHours[3].mFogEnd, 7.0f);
    EXPECT_FLOAT_EQ(table.mHours[3].mFogMax, 0.6f);
    EXPECT_FLOAT_EQ(table.mHours[3].mCSMMaxYHeight, 8.0f);
}

// A suffix that selects beyond its field writes nothing, not even into the next field; the table says so
// once and reads on.
TEST(LightingTable, RowsNamingAValueOutsideTheirFieldAreIgnoredWholeAndReportedOnce) {
    cLightingTable table;
    // Parse is given only text, so the name is set by hand; the report is expected to quote it.
    table.mFileName.Set("data/datafile/shader_settings/bad.csv");
    // Taken as plain offsets, the first rows would land in other fields: mFogStart.y on value 27,
    // mKeyLightDirection.w on 33 + 3 = 36, the first of mKeyLightMinSpecularColour, and .44 on 48
    // + 4 * 4 + 4 = 68, past the red matrix's last value, 63.
    const std::string text = HourlyHeader() + HourlyRow("mFogStart.y", "1") + HourlyRow("mKeyLightDirection.w", "2") +
                             HourlyRow("mSHRenderMatrixRed.44", "3") + HourlyRow("mFogEnd.q", "4") +
                             HourlyRow("mFogMax", "5");
    // The report goes to standard output. The capture has to be ended by GetCapturedStdout before
    // its text can be examined.
    testing::internal::CaptureStdout();
    ASSERT_TRUE(table.Parse(text.c_str()));
    const std::string log = testing::internal::GetCapturedStdout();
    const cLightingSettings defaults;
    for (const cLightingSettings& hour : table.mHours) {
        for (int32_t n = 0; n < cLightingSettings::NUM_VALUES; ++n) {
            // Value 28 is mFogMax, set by the one valid row. That row comes last, so its 5 also
            // proves that reading went on after the refused ones.
            if (n == 28) continue;
            EXPECT_EQ(Integer(hour, n), Integer(defaults, n)) << n;
        }
        EXPECT_FLOAT_EQ(hour.mFogMax, 5.0f);
    }
    // Four bad rows of 24 values each could give many reports; counting the occurrences shows that
    // the whole parse gives one.
    size_t reports = 0;
    for (size_t at = log.find("names no value of its field"); at != std::string::npos;
         at = log.find("names no value of its field", at + 1))
        ++reports;
    EXPECT_EQ(reports, 1u) << log;
    EXPECT_NE(log.find("bad.csv"), std::string::npos) << log;
}

TEST(LightingTable, NumbersReadAsTheirFieldsTypeAndMalformedOnesReadZero) {
    struct tCase {
        const char* mToken;
        int32_t mCascades;
        float mFog;
    };
    // Integers are clamped, not wrapped: 4294967296 is 2 to the power 32, whose low 32 bits are 0,
    // yet INT_MAX is expected. Floats that are not finite or do not fit, such as 1e40, read as 0.
    const tCase cases[] = {
        {"3", 3, 3.0f},
        {"-3", -3, -3.0f},
        {"abc", 0, 0.0f},
        {"2.75", 2, 2.75f},
        {"123456789012", INT_MAX, 123456789012.0f},
        {"-99999999999", INT_MIN, -99999999999.0f},
        {"4294967296", INT_MAX, 4294967296.0f},
        {"nan", 0, 0.0f},
        {"inf", 0, 0.0f},
        {"1e40", 1, 0.0f},  // an integer stops at the first character that is no digit
        {"\"7\"", 0, 0.0f},
    };
    for (const tCase& c : cases) {
        cLightingTable table;
        // Each token goes through two integer fields and one float field. The checks look at hours
        // 0, 5 and 9, which is enough because a one-value row fills every hour.
        const std::string text = std::string("x\nmNumActiveShadowCascades,") + c.mToken + ",\nmColourCubeIdx," +
                                 c.mToken + ",\nmFogStart," + c.mToken + ",\n";
        ASSERT_TRUE(table.Parse(text.c_str()));
        EXPECT_EQ(table.mHours[0].mNumActiveShadowCascades, c.mCascades) << c.mToken;
        EXPECT_EQ(table.mHours[5].mColourCubeIdx, c.mCascades) << c.mToken;
        EXPECT_FLOAT_EQ(table.mHours[9].mFogStart, c.mFog) << c.mToken;
    }
}

TEST(LightingSettings, BlendsFloatsLinearlyAndTakesTheIntegersFromTheNearerEnd) {
    cLightingSettings a;
    cLightingSettings b;
    a.mFogStart = 10.0f;
    b.mFogStart = 30.0f;
    a.mColourCubeIdx = 1;
    b.mColourCubeIdx = 2;
    a.mNumActiveShadowCascades = 2;
    b.mNumActiveShadowCascades = 3;
    a.mSHRenderMatrixGreen.At(2, 1) = 1.0f;
    b.mSHRenderMatrixGreen.At(2, 1) = 3.0f;
    a.mAttenuatedLightDirection.w = 0.0f;
    b.mAttenuatedLightDirection.w = 4.0f;
    cLightingSettings out;
    // Exactly halfway, the integers still come from the first input; 0.51 below is enough to
    // switch them to the second. They are never mixed, since a cube index between two others would
    // name a different cube.
    out.Lerp(a, b, 0.5f);
    EXPECT_FLOAT_EQ(out.mFogStart, 20.0f);
    EXPECT_FLOAT_EQ(out.mSHRenderMatrixGreen.At(2, 1), 2.0f);
    // The fourth component is no part of the direction: it blends as a plain float, 0 and 4 giving
    // 2.
    EXPECT_FLOAT_EQ(out.mAttenuatedLightDirection.w, 2.0f);
    EXPECT_EQ(out.mColourCubeIdx, 1);
    EXPECT_EQ(out.mNumActiveShadowCascades, 2);
    out.Lerp(a, b, 0.51f);
    EXPECT_EQ(out.mColourCubeIdx, 2);
    EXPECT_EQ(out.mNumActiveShadowCascades, 3);
    // The record may blend into one of its inputs.
    a.Lerp(a, b, 0.25f);
    EXPECT_FLOAT_EQ(a.mFogStart, 15.0f);
    // Both ends hold the same default direction, which is not of unit length; the blend still
    // returns it normalised.
    ExpectNear(a.mKeyLightDirection, Normalised(COORD3(0.6f, -1.0f, -0.02f)));
}

TEST(LightingSettings, DirectionsBlendAsUnitVectorsAndStayFinite) {
    // Lengths 2 and 3 make the normalisation visible: halfway between them the result is (0.707,
    // 0.707, 0), while blending the raw vectors and normalising afterwards would lean towards y,
    // at about (0.555, 0.832, 0).
    const COORD3 x(2.0f, 0.0f, 0.0f);
    const COORD3 y(0.0f, 3.0f, 0.0f);
    ExpectNear(SlerpDirection(x, y, 0.0f), COORD3(1.0f, 0.0f, 0.0f));
    ExpectNear(SlerpDirection(x, y, 1.0f), COORD3(0.0f, 1.0f, 0.0f));
    ExpectNear(SlerpDirection(x, y, 0.5f), COORD3(std::sqrt(0.5f), std::sqrt(0.5f), 0.0f));
    ExpectNear(SlerpDirection(y, y, 0.3f), COORD3(0.0f, 1.0f, 0.0f));
    // A zero vector has no direction, so (0, 0, 1) takes its place, also when only one end is
    // zero.
    ExpectNear(SlerpDirection(COORD3(0.0f, 0.0f, 0.0f), COORD3(0.0f, 0.0f, 0.0f), 0.4f), COORD3(0.0f, 0.0f, 1.0f));
    ExpectNear(SlerpDirection(COORD3(0.0f, 0.0f, 0.0f), y, 0.0f), COORD3(0.0f, 0.0f, 1.0f));
    // Near-equal and opposite directions: no angle to divide by.
    const COORD3 cases[][2] = {{COORD3(1.0f, 1e-7f, 0.0f), COORD3(1.0f, 0.0f, 0.0f)},
                               {COORD3(0.0f, 0.0f, 1.0f), COORD3(0.0f, 0.0f, -1.0f)},
                               {COORD3(1e30f, 1e30f, 0.0f), COORD3(-1e30f, -1e30f, 0.0f)},
                               {COORD3(3e38f, 3e38f, 3e38f), COORD3(1.0f, 0.0f, 0.0f)}};
    // Squaring 1e30 or 3e38 overflows a float, so a plain squared length would be infinite. For
    // these pairs only a finite result of unit length is required, not a particular direction, as
    // opposite ends have no single shortest arc.
    for (const auto& c : cases) {
        for (float t : {0.25f, 0.5f, 0.75f}) {
            const COORD3 r = SlerpDirection(c[0], c[1], t);
            EXPECT_TRUE(std::isfinite(r.x) && std::isfinite(r.y) && std::isfinite(r.z)) << t;
            EXPECT_NEAR(r.LengthSquared(), 1.0f, 1e-4f) << t;
        }
    }
    cLightingSettings a;
    cLightingSettings b;
    a.mSunLightDirection = COORD3(0.0f, 0.0f, 0.0f);
    b.mSunLightDirection = COORD3(0.0f, 5.0f, 0.0f);
    a.mAttenuatedLightDirection = COORD4(1.0f, 0.0f, 0.0f, 1.0f);
    b.mAttenuatedLightDirection = COORD4(0.0f, 0.0f, 2.0f, 3.0f);
    cLightingSettings out;
    // At t = 1 the zero start no longer counts, and the end (0, 5, 0) comes back as a unit vector.
    out.Lerp(a, b, 1.0f);
    ExpectNear(out.mSunLightDirection, COORD3(0.0f, 1.0f, 0.0f));
    out.Lerp(a, b, 0.5f);
    ExpectNear(out.mAttenuatedLightDirection.XYZ(), COORD3(std::sqrt(0.5f), 0.0f, std::sqrt(0.5f)));
    EXPECT_FLOAT_EQ(out.mAttenuatedLightDirection.w, 2.0f);
}

TEST(LightingTable, TheLastHourBlendsTowardsMidnight) {
    cLightingTable table;
    table.mHours[23].mFogStart = 10.0f;
    table.mHours[0].mFogStart = 20.0f;
    // Hour 1 holds a value far from the others, so blending 23 with the wrong hour would stand
    // out.
    table.mHours[1].mFogStart = 90.0f;
    cLightingSettings out;
    // Hour 23 is followed by hour 0: 10 + (20 - 10) * 0.25 = 12.5.
    table.GetHourBlend(23, 0.25f, out);
    EXPECT_FLOAT_EQ(out.mFogStart, 12.5f);
    // Hour 24 wraps round to hour 0 instead of reading past the 24 entries.
    table.GetHourBlend(24, 0.0f, out);
    EXPECT_FLOAT_EQ(out.mFogStart, 20.0f);
}

// A data archive of our own in a temporary working folder, read through the data file manager.
class LightingTableLoad : public ::testing::Test {
protected:
    void SetUp() override {
        mSavedFolder = std::filesystem::current_path();
        // The tests use relative paths such as "data/datafile.big", so the working folder has to
        // change before anything is opened. TearDown undoes these steps in reverse.
        std::filesystem::current_path(mFolder.Path());
        InitThreads();
        ASSERT_NE(CreateAsyncFileSystem(288), nullptr);
    }
    void TearDown() override {
        // A level made in a test body is a local and already destroyed when this runs, so the
        // global pointer to it is dropped first.
        cLevel::SetInstance(nullptr);
        cDataFileManager::DestroyInstance();
        cFileSystem::Shutdown();
        ShutdownThreads();
        // Leaves the temporary folder before the member mFolder is destroyed.
        std::filesystem::current_path(mSavedFolder);
    }
    // The assertions only leave this helper, not the test that calls it, so callers wrap it in
    // ASSERT_NO_FATAL_FAILURE. The archive must be complete on disk before the manager opens it.
    void OpenArchive(const std::vector<bigpack::tEntry>& entries) {
        std::filesystem::create_directories("data");
        ASSERT_TRUE(bigpack::WriteArchive(mFolder.File("data/datafile.big"), entries));
        ASSERT_NE(cDataFileManager::CreateInstance("data/datafile.big"), nullptr);
    }
    // Entries are named by the bare file name, "day.csv", while Load is given a full path; the
    // archive lookup goes by the last part of that path.
    static bigpack::tEntry Entry(const char* name, const std::string& text) {
        return {name, std::vector<uint8_t>(text.begin(), text.end()), 0};
    }
    testsupport::cTempFolder mFolder;
    std::filesystem::path mSavedFolder;
};

TEST_F(LightingTableLoad, ReadsTheArchiveEntryAndKeysTheTableByThePathGiven) {
    ASSERT_NO_FATAL_FAILURE(OpenArchive({Entry("day.csv", "x\nmFogStart,61,\n")}));
    const char* path = "data/datafile/shader_settings/day.csv";
    cLightingTable table;
    EXPECT_TRUE(table.Load(path));
    EXPECT_FLOAT_EQ(table.mHours[12].mFogStart, 61.0f);
    EXPECT_EQ(table.mKey, HashTextCrc(path));
    EXPECT_STREQ(table.mFileName.GetText(), path);

    // A missing file is no error: every hour keeps the defaults, and the key is still the path's.
    cLightingTable missing;
    // The return value is the only sign that the table was not found; the contents are usable
    // either way.
    EXPECT_FALSE(missing.Load("data/datafile/shader_settings/none.csv"));
    EXPECT_FLOAT_EQ(missing.mHours[12].mFogStart, 40.0f);
    EXPECT_EQ(missing.mKey, HashTextCrc("data/datafile/shader_settings/none.csv"));
}

TEST_F(LightingTableLoad, AGassedLevelReadsTheGasVariantUnderThePlainPathsKey) {
    ASSERT_NO_FATAL_FAILURE(
        OpenArchive({Entry("x.csv", "x\nmFogStart,1,\n"), Entry("x_gas.csv", "x\nmFogStart,2,\n")}));
    cLevel level;
    cLevel::SetInstance(&level);
    const char* path = "data/datafile/shader_settings/x.csv";
    struct tCase {
        int32_t mGasState;
        float mFogStart;
    };
    // Gas states 1 and 2 select the "_gas" table, 0 and 3 the plain one. A fresh table for each
    // state keeps one result from standing in for the next.
    for (const tCase& c : {tCase{0, 1.0f}, tCase{1, 2.0f}, tCase{2, 2.0f}, tCase{3, 1.0f}}) {
        level.SetGasState(c.mGasState);
        cLightingTable table;
        EXPECT_TRUE(table.Load(path)) << c.mGasState;
        EXPECT_FLOAT_EQ(table.mHours[0].mFogStart, c.mFogStart) << c.mGasState;
        // The key comes from the path asked for, not from the variant read, so a table is known by
        // the same key in every gas state.
        EXPECT_EQ(table.mKey, HashTextCrc(path)) << c.mGasState;
    }
    // Without its gas variant a gassed level reads the plain table.
    cLightingTable plain;
    level.SetGasState(2);
    EXPECT_FALSE(plain.Load("data/datafile/shader_settings/y.csv"));
    // A path the gas variant cannot be built for is read as it is.
    const std::string longPath = std::string(300, 'a') + "/x.csv";
    cLightingTable tooLong;
    EXPECT_TRUE(tooLong.Load(longPath.c_str()));
    // The level is still in gas state 2, so the 1 shows that the plain x.csv was read; x_gas.csv
    // would have given 2.
    EXPECT_FLOAT_EQ(tooLong.mHours[0].mFogStart, 1.0f);
}

TEST_F(LightingTableLoad, TheArchiveEntryComesBeforeALooseFile) {
    ASSERT_NO_FATAL_FAILURE(OpenArchive({Entry("z.csv", "x\nmFogStart,3,\n")}));
    std::filesystem::create_directories("data/datafile/shader_settings");
    // Each stream is a temporary, closed at the end of its statement, so the files are complete
    // before the cache below scans the folder.
    std::ofstream("data/datafile/shader_settings/z.csv") << "x\nmFogStart,4,\n";
    std::ofstream("data/datafile/shader_settings/loose.csv") << "x\nmFogStart,5,\n";
    ASSERT_TRUE(cFileSystem::CreateFileInfoCache(64, 0));
    ASSERT_TRUE(cFileSystem::RefreshFileInfoCache("data", true, false));
    testsupport::cFinalSwitch final(0);
    cLightingTable table;
    EXPECT_TRUE(table.Load("data/datafile/shader_settings/z.csv"));
    EXPECT_FLOAT_EQ(table.mHours[0].mFogStart, 3.0f);
    // This name is not in the archive, so the search goes on to the loose file and finds 5.
    EXPECT_TRUE(table.Load("data/datafile/shader_settings/loose.csv"));
    EXPECT_FLOAT_EQ(table.mHours[0].mFogStart, 5.0f);
}

// The sample day of the data archive the sample data build packs: dark small hours, a low warm sun at
// dawn and dusk, the full sun at noon; the warm colour cube (1) by day, the cold one (2) by night.
TEST_F(LightingTableLoad, TheSampleTestTableLoadsFromTheGamesDataArchive) {
    // SetUp has already moved to the temporary folder, so the build's data folder must be given as
    // an absolute path.
    const std::string archive = std::string(GM_GAME_DATA_DIR) + "/data/datafile.big";
    ASSERT_TRUE(std::filesystem::exists(archive)) << "the tests depend on gm_sampledata";
    ASSERT_NE(cDataFileManager::CreateInstance(archive.c_str()), nullptr);
    cLightingTable table;
    ASSERT_TRUE(table.Load("data/datafile/shader_settings/table_lighting_test.csv"));
    const COORD4& night = table.mHours[2].mKeyLightColour;
    EXPECT_EQ(night, COORD4(0.0f, 0.0f, 0.0f, 0.0f));
    EXPECT_EQ(table.mHours[12].mKeyLightColour, COORD4(1.1f, 1.1f, 0.8f, 1.0f));
    const COORD4& dawn = table.mHours[5].mKeyLightColour;
    // Warm light means red over green over blue.
    EXPECT_GT(dawn.x, dawn.y);
    EXPECT_GT(dawn.y, dawn.z);
    // Downward is negative y, as in the default direction, so a low sun's flatter direction has
    // the greater y.
    EXPECT_GT(table.mHours[5].mKeyLightDirection.y, table.mHours[12].mKeyLightDirection.y);
    EXPECT_EQ(table.mHours[12].mColourCubeIdx, 1);
    EXPECT_EQ(table.mHours[2].mColourCubeIdx, 2);
    for (const cLightingSettings& hour : table.mHours) {
        // The default index is 0, so an hour that the table left unset would fail here.
        EXPECT_TRUE(hour.mColourCubeIdx == 1 || hour.mColourCubeIdx == 2) << hour.mColourCubeIdx;
        EXPECT_EQ(hour.mNumActiveShadowCascades, 4);
        for (int32_t n = 0; n < cLightingSettings::NUM_VALUES; ++n) {
            if (n == 13 || n == 107) continue;  // the two integers
            EXPECT_TRUE(std::isfinite(Value(hour, n))) << n;
        }
    }
}

}  // namespace
