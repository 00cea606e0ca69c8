// The front-end system's choices: the pack names of the edition, the display language from the setting,
// the registry stand-in and the user's language, and the region of the setting.
#include "source/common/fe/fesystem.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <string>

#include "library/systemlib/common/stringname.h"
#include "library/systemlib/testing/testsupport.h"
#include "platform/shell/shell.h"
#include "source/common/core/config.h"

namespace {

// Pins down how the front end picks pack names, a language index and a region index from global
// configuration, a text file standing in for the registry, and the locale variables. The fixture
// points the registry at a file in its own temporary folder and removes the locale variables, so
// the machine's settings cannot decide a result. Each test then writes gConfig directly and calls
// the getter, and TearDown puts the shared state back.
class FESystemChoices : public ::testing::Test {
protected:
    void SetUp() override {
        shell::SetRegistryFile(mFolder.File("registry.txt").c_str());
        for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
            const char* value = std::getenv(name);
            // The value is copied into a string before unsetenv, because the pointer from getenv
            // need not survive a change to the environment.
            mSaved.push_back({name, value != nullptr ? value : "", value != nullptr});
            unsetenv(name);
        }
    }
    void TearDown() override {
        // Runs before the fixture's members are destroyed, so the registry no longer points into
        // mFolder when it goes.
        shell::SetRegistryFile(nullptr);
        for (const auto& saved : mSaved) {
            if (saved.mHad)
                setenv(saved.mName, saved.mValue.c_str(), 1);
            else
                unsetenv(saved.mName);
        }
        gConfig.display_language[0] = '\0';
        gConfig.region[0] = '\0';
        gConfig.enable_prolog_experience = false;
    }
    void SetRegistryLanguage(const char* text) {
        // Opening truncates the file, so it holds one value at a time. The temporary stream closes
        // at the end of the statement, so the line is on disk before the next lookup.
        std::ofstream(mFolder.File("registry.txt")) << "SOFTWARE\\Halvik\\Gravemarch 2\\Language=" << text << "\n";
    }
    struct tSaved {
        const char* mName;
        std::string mValue;
        // Tells a variable that was unset from one that was set but empty; both have an empty
        // mValue.
        bool mHad;
    };
    std::vector<tSaved> mSaved;
    testsupport::cTempFolder mFolder;
};

}  // namespace

TEST_F(FESystemChoices, NamesThePacksOfTheEdition) {
    const char* const plain[] = {"fecmn", "mainmenu", "ingame", "loading", "portraits", "", ""};
    const char* const prologue[] = {"fecmnp", "mainmenup", "ingamep", "loadingp", "portraitsp", "", ""};
    // 5 and -1 lie just outside the known types and must give an empty string, not null, and with
    // no "p" added in the prologue edition.
    const int32_t types[] = {0, 1, 2, 3, 4, 5, -1};
    for (int32_t i = 0; i < 7; ++i) EXPECT_STREQ(GetFEPackName(types[i]), plain[i]) << types[i];
    gConfig.enable_prolog_experience = true;
    for (int32_t i = 0; i < 7; ++i) EXPECT_STREQ(GetFEPackName(types[i]), prologue[i]) << types[i];
}

TEST_F(FESystemChoices, ChoosesTheLanguageFromTheSettingTheRegistryAndTheUser) {
    const struct {
        const char* mSetting;
        const char* mRegistry;  // null: no value
        const char* mLang;      // null: none
        // A user's locale of de_DE yields 0, so in the "1036" row a result of 1 can only come from
        // the registry. -64500 is there because it would become 1036 if cut to 16 bits (65536 -
        // 64500).
        int32_t mLanguage;
    } cases[] = {
        {"de", "1036", "fr_FR.UTF-8", 0},  // a setting that is no code gives English whatever else says
        {"ja", nullptr, "fr_FR", 6},
        {"ko", nullptr, nullptr, 7},
        {"", "1036", "de_DE", 1},      // French by the registry (primary 12)
        {"", "0", "it_IT", 2},         // 0 falls back to the user's language
        {"", "français", "es_ES", 3},  // so does a text that is no number
        {"", "1036x", "de_DE", 0},     // or only starts with one
        {"", "4294968332", "en", 0},   // 2^32 + 1036: refused, not wrapped into French
        {"", "99999999999999999999", "en", 0},
        {"", "-64500", "en", 0},
        {"", nullptr, "de_DE", 0},
        {"", nullptr, "ko_KR", 7},
        {"", nullptr, "fr_CA", 1},
        {"", nullptr, "ja_JP", 6},
        {"", nullptr, nullptr, 0},
    };
    for (const auto& c : cases) {
        SafeStrCopy(gConfig.display_language, c.mSetting, sizeof(gConfig.display_language));
        if (c.mRegistry != nullptr)
            SetRegistryLanguage(c.mRegistry);
        else
            std::ofstream(mFolder.File("registry.txt")) << "";
        // LANG alone is enough to set the user's language, since SetUp removed LC_ALL and
        // LC_MESSAGES, which take precedence over it.
        if (c.mLang != nullptr)
            setenv("LANG", c.mLang, 1);
        else
            unsetenv("LANG");
        EXPECT_EQ(GetFELanguage(), c.mLanguage)
            << c.mSetting << " " << (c.mRegistry ? c.mRegistry : "-") << " " << (c.mLang ? c.mLang : "-");
    }
}

TEST_F(FESystemChoices, FindsTheRegionOfTheSetting) {
    const struct {
        const char* mRegion;
        // An empty or unknown region gives 1, and so does "uk": the match is case-sensitive, as
        // "UK" gives 4.
        int32_t mIndex;
    } cases[] = {{"", 1}, {"Japan", 0}, {"UK", 4}, {"Rest_of_the_World", 15}, {"uk", 1}, {"Mars", 1}};
    for (const auto& c : cases) {
        SafeStrCopy(gConfig.region, c.mRegion, sizeof(gConfig.region));
        EXPECT_EQ(GetRegionIndex(), c.mIndex) << c.mRegion;
    }
}
