// The scalability profile: defaults and the refusal before availability, profiles from the profile
// file applied by exact name with case-blind value names, availability from the device, the settings
// look-up, and saving with its size limit.
#include "library/renderlib/common/scalabilityprofile.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>

#include "library/renderlib/common/renderobject.h"
#include "library/systemlib/common/asyncfilesystem.h"
#include "library/systemlib/common/bigfilewriter.h"
#include "library/systemlib/common/datafilemanager.h"
#include "library/systemlib/common/filesystem.h"
#include "library/systemlib/common/inifile.h"
#include "library/systemlib/common/thread.h"
#include "library/systemlib/testing/testsupport.h"
#include "platform/graphics/graphics.h"
#include "platform/window/window.h"

namespace {

using testsupport::cAssertRecorder;

// The path by which the tests ask for the profile file. The archive made by MountProfiles holds it
// under the bare file name, without the folders.
constexpr const char* PROFILE_PATH = "data/datafile/scalability_profiles.txt";

// Answers the availability question from a function given by the test, so that a profile can be
// applied without a graphics device. When ApplyProfile gets no check, as in the device test below,
// the device's abilities decide instead.
class cScriptedCheck final : public cScalabilityAvailabilityCheck {
public:
    explicit cScriptedCheck(std::function<bool(int32_t, int32_t)> answer) : mAnswer(std::move(answer)) {}
    bool IsAvailable(int32_t option, int32_t value) override { return mAnswer(option, value); }

private:
    std::function<bool(int32_t, int32_t)> mAnswer;
};

cScriptedCheck gEverything([](int32_t, int32_t) { return true; });

// The tabs, quotes and blank line matter: the save test compares a written file byte for byte with
// text built here, so any change to this layout must match what SaveProfile writes. The name is
// free, since the value alone decides which option is set.
std::string Selection(const std::string& name, const std::string& value) {
    return "\tcScalabilitySelectedOption " + name + "\n\t{\n\t\toption = \"" + value + "\"\n\t}\n\n";
}

std::string Profile(const std::string& name, const std::string& selections) {
    return "cScalabilityProfile " + name + "\n{\n" + selections + "}\n";
}

// The profile file is an entry of a data archive of the test's own, served by the data file manager.
class ScalabilityProfileTest : public ::testing::Test {
protected:
    // The profile object is a singleton that keeps its selection between tests, so it is reset
    // here and again in TearDown. Threads are started before the asynchronous file system, and
    // TearDown goes the other way round: data file manager, file system, threads.
    void SetUp() override {
        cAssertRecorder::Clear();
        cScalabilityProfile::Instance().Reset();
        InitThreads();
        ASSERT_NE(CreateAsyncFileSystem(288), nullptr);
    }
    void TearDown() override {
        cDataFileManager::DestroyInstance();
        cFileSystem::Shutdown();
        ShutdownThreads();
        cScalabilityProfile::Instance().Reset();
        cAssertRecorder::Clear();
    }
    void MountProfiles(const std::string& text) {
        // A manager from an earlier call may still be using the archive at this same path, so it
        // is destroyed before the file is written anew. The new one is created after
        // EndBigFileConstruction, when the archive is complete.
        cDataFileManager::DestroyInstance();
        const std::string archive = mFolder.File("datafile.big");
        const char* names[] = {"scalability_profiles.txt"};
        tBigFileConstruction* construction = BeginBigFileConstruction(archive.c_str(), 1, names);
        ASSERT_NE(construction, nullptr);
        ASSERT_TRUE(AddDataToBigFile(construction, names[0], static_cast<int32_t>(text.size()), text.data(), 4,
                                     BIG_FILE_COMPRESSION_NONE));
        ASSERT_TRUE(EndBigFileConstruction(construction, nullptr));
        ASSERT_NE(cDataFileManager::CreateInstance(archive.c_str()), nullptr);
    }
    static std::string ReadFile(const std::string& path) {
        // Binary mode keeps line ends as they are in the file, which the exact comparison in the
        // save test needs. A file that can't be opened gives an empty string.
        std::ifstream file(path, std::ios::binary);
        std::stringstream text;
        text << file.rdbuf();
        return text.str();
    }
    cScalabilityProfile& Profiles() { return cScalabilityProfile::Instance(); }

    testsupport::cTempFolder mFolder;
};

TEST_F(ScalabilityProfileTest, BeforeAnyApplyEveryOptionIsAtItsDefaultAndNothingCanBeSelected) {
    // Values are numbered in one sequence across all options, so a default is a number in that
    // common table and not a position within its option: ZOMBIE_COUNTS starts at 11, COMBINED_BLUR
    // at 13 and SHADOW_QUALITY at 21.
    const int32_t defaults[NUM_SCALABILITY_OPTIONS] = {0, 9, 11, 13, 17, 21};
    for (int32_t option = 0; option < NUM_SCALABILITY_OPTIONS; ++option)
        EXPECT_EQ(Profiles().GetOptionValue(option), defaults[option]) << option;
    // Availability is worked out by ApplyProfile, so until then SelectValue refuses each value,
    // the defaults included. ForceSelectValue skips that check but still refuses a number past the
    // table.
    for (int32_t value = 0; value < NUM_SCALABILITY_VALUES; ++value) EXPECT_FALSE(Profiles().SelectValue(value));
    EXPECT_TRUE(Profiles().ForceSelectValue(TF_ANISOX16));
    EXPECT_EQ(Profiles().GetOptionValue(TEXTURE_FILTERING), TF_ANISOX16);
    // The selected option carries a number of its own: 16 here is the anisotropy, not the value's
    // place in the table, which is 19.
    EXPECT_EQ(Profiles().GetSelectedOption(TEXTURE_FILTERING)->mInt, 16);
    EXPECT_FLOAT_EQ(Profiles().GetSelectedOption(ZOMBIE_COUNTS)->mFloat, 1.0f);
    EXPECT_EQ(Profiles().GetSelectedOption(NUM_SCALABILITY_OPTIONS), nullptr);
    EXPECT_FALSE(Profiles().ForceSelectValue(NUM_SCALABILITY_VALUES));
    // Names by their case-blind hash; none found gives the table's size.
    EXPECT_EQ(cScalabilityProfile::FindOptionByName("texture_filtering"), TEXTURE_FILTERING);
    // There are 6 options and 23 values, so an unknown name gives an index one past the end. A
    // caller must compare it with the size before using it.
    EXPECT_EQ(cScalabilityProfile::FindOptionByName("ANTIALIASING"), 6);
    EXPECT_EQ(cScalabilityProfile::FindValueByName("msaa_4x"), MSAA_4X);
    EXPECT_EQ(cScalabilityProfile::FindValueByName("MSAA_16X"), 23);
}

TEST_F(ScalabilityProfileTest, AProfileSelectsItsAvailableValuesByCaseBlindNamesTheLaterWinning) {
    // Limits multisampling to none and 2x and lets each value of the other options through.
    cScriptedCheck onlyTwoTimes(
        [](int32_t option, int32_t value) { return option != MSAA_TYPE || value == MSAA_NONE || value == MSAA_2X; });
    // The two screen entries have different names but set the same option, so the later one,
    // disabled, wins. The 4x entry is passed over as unavailable, and the unknown value name is
    // skipped without an assertion, as the count of 0 below shows.
    MountProfiles(Profile("other", Selection("Blur", "COMBINED_BLUR_DISABLED")) +
                  Profile("pc", Selection("Multisampling", "MSAA_4X") + Selection("Screen", "fullscreen_enabled") +
                                    Selection("ScreenAgain", "FULLSCREEN_DISABLED") +
                                    Selection("Shadows", "Shadow_Quality_High") + Selection("Odd", "NO_SUCH_VALUE")));
    Profiles().ApplyProfile(PROFILE_PATH, "pc", &onlyTwoTimes);
    EXPECT_EQ(Profiles().GetOptionValue(MSAA_TYPE), MSAA_NONE);  // 4x is not offered
    EXPECT_EQ(Profiles().GetOptionValue(FULLSCREEN), FULLSCREEN_DISABLED);
    EXPECT_EQ(Profiles().GetOptionValue(SHADOW_QUALITY), SHADOW_QUALITY_HIGH);
    EXPECT_EQ(Profiles().GetOptionValue(COMBINED_BLUR), COMBINED_BLUR_ENABLED);  // the other profile's
    EXPECT_TRUE(Profiles().SelectValue(MSAA_2X));
    EXPECT_FALSE(Profiles().SelectValue(MSAA_4X));
    EXPECT_EQ(cAssertRecorder::Count(), 0u);

    // Applying again reads the file again; the first entry read still wins.
    Profiles().ApplyProfile(PROFILE_PATH, "pc", &onlyTwoTimes);
    EXPECT_EQ(Profiles().GetOptionValue(SHADOW_QUALITY), SHADOW_QUALITY_HIGH);
    EXPECT_EQ(Profiles().GetOptionValue(FULLSCREEN), FULLSCREEN_DISABLED);

    // Profile names are exact: "PC" is not "pc", and the selection stays as it was.
    Profiles().ForceSelectValue(SHADOW_QUALITY_LOW);
    // Shadow quality was just forced to low, while the profile "pc" would set it to high. Finding
    // it still low proves that nothing was applied.
    Profiles().ApplyProfile(PROFILE_PATH, "PC", &onlyTwoTimes);
    EXPECT_TRUE(cAssertRecorder::Saw("You've attempted to apply a non existing profile."));
    EXPECT_EQ(Profiles().GetOptionValue(SHADOW_QUALITY), SHADOW_QUALITY_LOW);
}

TEST_F(ScalabilityProfileTest, AMissingOrBrokenFileAddsNothing) {
    Profiles().ApplyProfile(PROFILE_PATH, "pc", &gEverything);  // no data file manager at all
    EXPECT_TRUE(cAssertRecorder::Saw("non existing profile"));
    // The text stops right after the option's value, with both the selection and the profile still
    // open. The recorder is then cleared so that the next message can't be the one left by the
    // first call.
    MountProfiles("cScalabilityProfile pc\n{\n\tcScalabilitySelectedOption A\n\t{\n\t\toption = \"TF_ANISOX8\"");
    cAssertRecorder::Clear();
    Profiles().ApplyProfile("data/datafile/absent.txt", "pc", &gEverything);
    EXPECT_TRUE(cAssertRecorder::Saw("non existing profile"));
    // Availability is computed even so.
    EXPECT_TRUE(Profiles().SelectValue(TF_ANISOX2));
    // An unclosed profile is read as far as it goes.
    Profiles().ApplyProfile(PROFILE_PATH, "pc", &gEverything);
    EXPECT_EQ(Profiles().GetOptionValue(TEXTURE_FILTERING), TF_ANISOX8);
}

TEST_F(ScalabilityProfileTest, TheDeviceOffersItsMultisampleLevelsAndAnisotropy) {
    window::SelectDriver(window::eDriver::Headless);
    cSubmitRender::Instance().Clear();
    ASSERT_TRUE(CreateRenderObject());
    graphics::tNullScript script;
    // The device offers no 4x multisampling and an anisotropy of at most 8, while the profile asks
    // for 4x and 16. Both requests are dropped and the options stay at their defaults, none and
    // TF_ANISOX4: a request that is too high is not lowered to the best one available.
    script.mMultiSampleTypes = {graphics::D3DMULTISAMPLE_NONE, 2};  // level 1: 2x only
    script.mCaps.mMaxAnisotropy = 8;
    cDrawRender::DrawInstance()->SetInterface(new graphics::cNullInterface(script));
    MountProfiles(Profile("pc", Selection("Multisampling", "MSAA_4X") + Selection("Filtering", "TF_ANISOX16")));
    Profiles().ApplyProfile(PROFILE_PATH, "pc");
    EXPECT_EQ(Profiles().GetOptionValue(MSAA_TYPE), MSAA_NONE);
    EXPECT_EQ(Profiles().GetOptionValue(TEXTURE_FILTERING), TF_ANISOX4);
    // The false entries are the multisampling values 2 to 7, which need more than 2x, and value
    // 19, TF_ANISOX16, which is above the limit of 8.
    const bool offered[NUM_SCALABILITY_VALUES] = {true, true, false, false, false, false, false, false,
                                                  true, true, true,  true,  true,  true,  true,  true,
                                                  true, true, true,  false, true,  true,  true};
    for (int32_t value = 0; value < NUM_SCALABILITY_VALUES; ++value)
        EXPECT_EQ(Profiles().IsValueAvailable(value), offered[value]) << cScalabilityProfile::GetValueName(value);
    DestroyRenderObject();
    cSubmitRender::Instance().Clear();
    window::SelectDriver(window::eDriver::Automatic);
}

TEST_F(ScalabilityProfileTest, ASettingNamesAValueOfItsOwnOptionOrGivesTheDefault) {
    cIniFile* settings = CreateSettings(MEM_TEMP, 64, 16);
    ASSERT_NE(settings, nullptr);
    // One line for each case: a valid name in lower case (19), a real value that belongs to
    // another option (default 21) and a name that is no value at all (default 11).
    const char* text = "TEXTURE_FILTERING = tf_anisox16\nSHADOW_QUALITY = TF_ANISOX8\nZOMBIE_COUNTS = HALF\n";
    settings->Parse("rendersettings.ini", &text);
    EXPECT_EQ(cScalabilityProfile::ReadOptionFromSettings(*settings, TEXTURE_FILTERING), 19);
    EXPECT_EQ(cScalabilityProfile::ReadOptionFromSettings(*settings, SHADOW_QUALITY), 21);  // another option's
    EXPECT_EQ(cScalabilityProfile::ReadOptionFromSettings(*settings, ZOMBIE_COUNTS), 11);
    EXPECT_EQ(cScalabilityProfile::ReadOptionFromSettings(*settings, COMBINED_BLUR), 13);  // missing
    DestroySettings();
}

TEST_F(ScalabilityProfileTest, SavingWritesTheProfileTextAndNothingWhenItWouldNotFit) {
    const std::string selections = Selection("Multisampling", "MSAA_2X") + Selection("Shadows", "SHADOW_QUALITY_LOW");
    std::string longSelections;
    // Two hundred selections make the text longer than the save buffer. The assertion on the size
    // further down keeps the case meaningful should the buffer grow.
    for (int i = 0; i < 200; ++i) longSelections += Selection("Option" + std::to_string(i), "TF_ANISOX2");
    MountProfiles(Profile("pc", selections) + Profile("long", longSelections));
    Profiles().ApplyProfile(PROFILE_PATH, "pc", &gEverything);
    const std::string path = mFolder.File("saved.txt");
    ASSERT_TRUE(Profiles().SaveProfile(path.c_str(), "pc"));
    EXPECT_EQ(ReadFile(path), Profile("pc", selections));

    const std::string longPath = mFolder.File("long.txt");
    ASSERT_GT(Profile("long", longSelections).size(), size_t{cScalabilityProfile::SAVE_BUFFER_SIZE});
    // A profile that does not fit is refused before the file is created, so no cut-off file is
    // left for a later load to read.
    EXPECT_FALSE(Profiles().SaveProfile(longPath.c_str(), "long"));
    EXPECT_FALSE(std::filesystem::exists(longPath));

    EXPECT_FALSE(Profiles().SaveProfile(longPath.c_str(), "absent"));
    EXPECT_TRUE(cAssertRecorder::Saw("You've attempted to save a non existing profile."));
    EXPECT_FALSE(std::filesystem::exists(longPath));
}

}  // namespace
