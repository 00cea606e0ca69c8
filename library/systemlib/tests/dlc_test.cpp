// Downloadable content: the package information text, metadata folders and their limits, the mask
// tests, and whole enumerations over the platform's package folders.
#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "library/systemlib/common/dlcmanager.h"
#include "library/systemlib/common/inifile.h"
#include "library/systemlib/testing/testsupport.h"
#include "library/systemlib/tests/bigfile_fixtures.h"
#include "platform/online/content.h"

namespace {

// A manager whose folders exist when the test says so.
class cTestDLCManager : public cDLCManager {
public:
    // Compares the whole path text, so the set must hold the exact paths the manager builds, such
    // as "pack/a/meta0.txt". The disk is not consulted.
    bool FolderExists(const char* path) override { return mExisting.count(path) != 0; }
    std::set<std::string> mExisting;
};

// The switches and the settings object are global. They are reset around each test, and
// DestroySettings also covers a test that stops before it ends its enumeration.
class DLCTest : public ::testing::Test {
protected:
    void SetUp() override { SetDownloadableContentSwitches(false, false); }
    void TearDown() override {
        SetDownloadableContentSwitches(false, false);
        DestroySettings();
    }
};

// The flag text is read as binary digits with the lowest bit on the right. "0100" sets bit 2,
// giving number 2 and mask 0x4; "1001" gives mask 0x9 and number 3, the highest bit set. Without a
// set bit the number is -1. The return value is 0 for a package marked free and 1 otherwise, and a
// free package is left out of the not-free mask.
TEST_F(DLCTest, PackageFlagGivesNumberAndMasks) {
    struct tCase {
        const char* mText;
        int32_t mNumber;
        uint64_t mPresent;
        uint64_t mNotFree;
        int32_t mFlag;
    };
    const tCase cases[] = {
        {"DLCPackageFlag = 0100\n", 2, 0x4, 0x4, 1},
        {"DLCPackageFlag = 1001\nDLCPackageFree = false\n", 3, 0x9, 0x9, 1},
        {"DLCPackageFlag = 1\nDLCPackageFree = TRUE\n", 0, 0x1, 0x0, 0},
        {"DLCPackageFlag = 0000\n", -1, 0x0, 0x0, 1},
        {"DLCPackageFree = true\n", -1, 0x0, 0x0, 0},
    };
    for (const tCase& c : cases) {
        cTestDLCManager manager;
        manager.BeginEnumeration();
        int32_t number = -1;
        EXPECT_EQ(manager.ParseDlcInfo(c.mText, &number), c.mFlag) << c.mText;
        EXPECT_EQ(number, c.mNumber) << c.mText;
        EXPECT_EQ(manager.GetPackagesPresent(), c.mPresent) << c.mText;
        EXPECT_EQ(manager.GetPackagesNotFree(), c.mNotFree) << c.mText;
        // A parsed text counts as a package even when its flag is all zeros or absent.
        EXPECT_EQ(manager.GetPackageCount(), 1);
        manager.OnEnumerationDone();
        EXPECT_EQ(GetSettings(), nullptr);  // the settings object lives for one enumeration
    }
}

TEST_F(DLCTest, PackagesAreReadEachOnTheirOwn) {
    cTestDLCManager manager;
    manager.BeginEnumeration();
    int32_t number = -1;
    // The masks add up over the calls, 0x1 and 0x2 making 0x3, but the free setting must not carry
    // over to the next package.
    EXPECT_EQ(manager.ParseDlcInfo("DLCPackageFlag = 01\nDLCPackageFree = true\n", &number), 0);
    // The second package says nothing of being free: it is not.
    EXPECT_EQ(manager.ParseDlcInfo("DLCPackageFlag = 10\n", &number), 1);
    EXPECT_EQ(number, 1);
    EXPECT_EQ(manager.GetPackagesPresent(), 0x3u);
    EXPECT_EQ(manager.GetPackagesNotFree(), 0x2u);
    EXPECT_EQ(manager.GetPackageCount(), 2);
    manager.OnEnumerationDone();
}

TEST_F(DLCTest, InfoTextIsBoundedAndCannotInclude) {
    testsupport::cTempFolder folder;
    ASSERT_TRUE(bigfixtures::WriteFile(folder.File("other.ini"), bigfixtures::Bytes("DLCPackageFlag = 1111\n")));
    cTestDLCManager manager;
    manager.BeginEnumeration();
    int32_t number = -1;
    // The included file really exists and would give mask 0xF if it were read. The result 0x2
    // comes from the line after the directive alone.
    const std::string include = "#include \"" + folder.File("other.ini") + "\"\nDLCPackageFlag = 10\n";
    manager.ParseDlcInfo(include.c_str(), &number);
    EXPECT_EQ(manager.GetPackagesPresent(), 0x2u);
    // Only the first 255 bytes count: a key beyond them is not read.
    std::string padded = "DLCPackageFlag = 1\n";
    // The first line has 19 characters, so 236 spaces fill the text to exactly 255 and the next
    // key starts just past the limit. The result 1, not free, shows that the key went unseen.
    padded += std::string(255 - padded.size(), ' ');
    padded += "DLCPackageFree = true\n";
    EXPECT_EQ(manager.ParseDlcInfo(padded.c_str(), &number), 1);
    manager.OnEnumerationDone();
}

TEST_F(DLCTest, MetadataRegistrationAndFolders) {
    cTestDLCManager manager;
    // There is room for six registrations; the seventh is dropped.
    for (int i = 0; i < 7; ++i)
        manager.RegisterMetadataFile(("meta" + std::to_string(i) + ".txt").c_str(), nullptr, nullptr);
    EXPECT_EQ(manager.GetEntryCount(), 6);
    // AddContentRoot joins the folder with each registered file name and records the folder in the
    // entries whose file exists there. So pack/b lands in both entries and pack/a only in that of
    // meta0.txt.
    manager.mExisting = {"pack/a/meta0.txt", "pack/b/meta0.txt", "pack/b/meta1.txt"};
    manager.AddContentRoot("pack/a", 0, 5);
    manager.AddContentRoot("pack/b", 1, 6);
    manager.AddContentRoot("pack/c", 1, 7);  // has no copy of either file
    tMetaDataLibraryEntry* entry = nullptr;
    ASSERT_TRUE(manager.FindMetadataEntry("meta0.txt", &entry));
    ASSERT_EQ(entry->mCount, 2);
    EXPECT_STREQ(entry->mRootPath[0], "pack/a");
    EXPECT_EQ(entry->mFlags[0], 0);
    // Paths, flags and package ids are parallel arrays: index 1 is pack/b in all three.
    EXPECT_EQ(entry->mPackageIds[1], 6);
    // The same package id again with flag 1 raises the flag and adds no folder.
    manager.AddContentRoot("pack/elsewhere", 1, 5);
    EXPECT_EQ(entry->mCount, 2);
    EXPECT_EQ(entry->mFlags[0], 1);
    tMetaDataLibraryEntry* unchanged = entry;
    // Names are matched with regard to case, and a failed search leaves the caller's pointer as it
    // was.
    EXPECT_FALSE(manager.FindMetadataEntry("META0.TXT", &unchanged));
    EXPECT_EQ(unchanged, entry);
    ASSERT_TRUE(manager.FindMetadataEntry("meta1.txt", &entry));
    EXPECT_EQ(entry->mCount, 1);

    // Reset empties the folder lists but keeps the registrations, so the name is still found and
    // its package ids are back at -1.
    manager.Reset();
    ASSERT_TRUE(manager.FindMetadataEntry("meta0.txt", &entry));
    EXPECT_EQ(entry->mCount, 0);
    EXPECT_EQ(entry->mPackageIds[0], -1);
}

TEST_F(DLCTest, SixteenFoldersAtMostAndLongPathsRefused) {
    cTestDLCManager manager;
    manager.RegisterMetadataFile("m.txt", nullptr, nullptr);
    for (int i = 0; i < 20; ++i) manager.mExisting.insert("p" + std::to_string(i) + "/m.txt");
    for (int i = 0; i < 20; ++i) manager.AddContentRoot(("p" + std::to_string(i)).c_str(), 1, i);
    // Of the 20 matching folders the entry keeps 16 and drops the rest.
    EXPECT_EQ(manager.GetEntry(0).mCount, 16);

    cTestDLCManager second;
    second.RegisterMetadataFile("m.txt", nullptr, nullptr);
    const std::string longFolder(300, 'f');
    // The path is listed as existing, so it is the length, 300 characters plus the file name, that
    // gets the folder refused.
    second.mExisting.insert(longFolder + "/m.txt");
    {
        testsupport::cFinalSwitch final(0);
        testsupport::cAssertRecorder::Clear();
        second.AddContentRoot(longFolder.c_str(), 1, 0);
        EXPECT_TRUE(testsupport::cAssertRecorder::Saw("buffer overrun, filename will be truncated"));
        testsupport::cAssertRecorder::Clear();
    }
    EXPECT_EQ(second.GetEntry(0).mCount, 0);
    EXPECT_FALSE(second.IsFileOnDisk((longFolder + "/m.txt").c_str()));  // longer than 255: absent
    second.mExisting.insert("short/m.txt");
    EXPECT_TRUE(second.IsFileOnDisk("short/m.txt"));
}

TEST_F(DLCTest, DebugContentOnlyWhenNotSilenced) {
    for (const bool silenced : {false, true}) {
        testsupport::cFinalSwitch final(silenced ? 1 : 0);
        cTestDLCManager manager;
        manager.RegisterMetadataFile("m.txt", nullptr, nullptr);
        manager.mExisting = {"debugdlc/pack2/m.txt"};
        // Starting an enumeration is what adds the debug folders, and only while the final switch
        // is 0. The folder pack2 is recorded under package id 2 with flag 1.
        manager.BeginEnumeration();
        const tMetaDataLibraryEntry& entry = manager.GetEntry(0);
        if (silenced) {
            EXPECT_EQ(entry.mCount, 0);
        } else {
            ASSERT_EQ(entry.mCount, 1);
            EXPECT_STREQ(entry.mRootPath[0], "debugdlc/pack2");
            EXPECT_EQ(entry.mPackageIds[0], 2);
            EXPECT_EQ(entry.mFlags[0], 1);
        }
        manager.OnEnumerationDone();
    }
    SetDownloadableContentSwitches(true, false);  // the debug packages have their own switch
    cTestDLCManager manager;
    manager.RegisterMetadataFile("m.txt", nullptr, nullptr);
    manager.mExisting = {"debugdlc/pack2/m.txt"};
    manager.BeginEnumeration();
    EXPECT_EQ(manager.GetEntry(0).mCount, 0);
    manager.OnEnumerationDone();
}

TEST_F(DLCTest, MaskTests) {
    // Here 0x1 lies within 0x7 and 0x2 within 0x3, so both conditions hold. Each of the next two
    // calls breaks one of them.
    EXPECT_TRUE(cDLCManager::ContainsAll(0x1, 0x3, 0x2, 0x7));
    EXPECT_FALSE(cDLCManager::ContainsAll(0x9, 0x3, 0x2, 0x7));  // a has a bit d lacks
    EXPECT_FALSE(cDLCManager::ContainsAll(0x1, 0x1, 0x2, 0x7));  // c has a bit b lacks
    cTestDLCManager manager;
    manager.BeginEnumeration();
    int32_t number = -1;
    manager.ParseDlcInfo("DLCPackageFlag = 011\n", &number);
    manager.ParseDlcInfo("DLCPackageFlag = 100\nDLCPackageFree = true\n", &number);
    // The two packages make the present mask 0x7 and, as the second is free, the not-free mask
    // 0x3. 0x5 lies within 0x7, while 0x9 needs bit 3, which no package set.
    EXPECT_TRUE(manager.IsPresent(0x5));
    EXPECT_FALSE(manager.IsPresent(0x9));
    EXPECT_TRUE(manager.HasAllNotFree(0x3));
    // The argument must cover every package that is not free, not the other way round: 0x2 misses
    // bit 0 of 0x3 and fails.
    EXPECT_FALSE(manager.HasAllNotFree(0x2));
    manager.OnEnumerationDone();
}

TEST_F(DLCTest, SwitchOnMakesEverythingANoOp) {
    // The first two switches count as on only together, while the third is enough by itself, as
    // the end of the test shows.
    SetDownloadableContentSwitches(true, true);
    EXPECT_TRUE(IsDownloadableContentSwitchOn());
    cTestDLCManager manager;
    manager.RegisterMetadataFile("m.txt", nullptr, nullptr);
    EXPECT_EQ(manager.GetEntryCount(), 0);
    manager.Start();
    EXPECT_FALSE(manager.IsBusy());
    tMetaDataLibraryEntry dummy;
    // Points at a dummy so that the null check means something: with the switch on, the search
    // clears the pointer, whereas an ordinary miss leaves it unchanged.
    tMetaDataLibraryEntry* entry = &dummy;
    EXPECT_FALSE(manager.FindMetadataEntry("m.txt", &entry));
    EXPECT_EQ(entry, nullptr);
    SetDownloadableContentSwitches(true, false);
    EXPECT_FALSE(IsDownloadableContentSwitchOn());
    SetDownloadableContentSwitches(false, false, true);
    EXPECT_TRUE(IsDownloadableContentSwitchOn());
}

// Globals, because the manager takes its callbacks as plain function pointers. SetUp sets both
// counters back to 0.
int gDoneCalls = 0;
int gResetCalls = 0;
void CountDone() { ++gDoneCalls; }
void CountReset() { ++gResetCalls; }

// Whole enumerations over package folders through the platform's content service.
class PlatformDLCTest : public DLCTest {
protected:
    void SetUp() override {
        DLCTest::SetUp();
        online::ResetContent();
        // Points the content service at this test's temporary folder, in which each subfolder acts
        // as a package.
        online::SetContentFolder(mFolder.Path().c_str());
        gDoneCalls = 0;
        gResetCalls = 0;
    }
    void TearDown() override {
        // The manager goes before the content service is reset and the folder is taken away, and
        // the base class cleans up last.
        DestroyDLCManager();
        online::ResetContent();
        online::SetContentFolder(nullptr);
        DLCTest::TearDown();
    }
    // Builds a package as a subfolder with dlcinfo.txt next to a Content folder. Empty info writes
    // no text file, which gives a package that cannot be read; the metadata file goes inside
    // Content, the folder that the manager records.
    void AddPackage(const std::string& name, const std::string& info, bool withMetadata) {
        std::filesystem::create_directories(mFolder.File(name) + "/Content");
        if (!info.empty()) bigfixtures::WriteFile(mFolder.File(name) + "/dlcinfo.txt", bigfixtures::Bytes(info));
        if (withMetadata)
            bigfixtures::WriteFile(mFolder.File(name) + "/Content/clothing-metadata.txt", bigfixtures::Bytes("x"));
    }
    testsupport::cTempFolder mFolder;
};

TEST_F(PlatformDLCTest, EnumerationRecordsContentFolders) {
    AddPackage("a", "DLCPackageFlag = 01\n", true);
    AddPackage("b", "DLCPackageFlag = 10\nDLCPackageFree = true\n", true);
    AddPackage("c", "DLCPackageFlag = 100\n", false);
    AddPackage("d", "", false);  // no information text
    cDLCManager* manager = CreateDLCManager();
    ASSERT_NE(manager, nullptr);
    // A second create returns the existing manager, so a fresh one needs DestroyDLCManager first.
    EXPECT_EQ(CreateDLCManager(), manager);
    manager->RegisterMetadataFile("clothing-metadata.txt", &CountDone, &CountReset);
    manager->StartAndWait();
    EXPECT_TRUE(manager->IsEnumerated());
    EXPECT_TRUE(manager->HasSucceeded());
    EXPECT_TRUE(manager->HasSeenError());  // package d
    EXPECT_FALSE(manager->IsBusy());
    // Package d has no text and is noted as an error instead of being counted. The others set bits
    // 0, 1 and 2, making 0x7, and leaving out the free package b gives 0x5.
    EXPECT_EQ(manager->GetPackageCount(), 3);
    EXPECT_EQ(manager->GetPackagesPresent(), 0x7u);
    EXPECT_EQ(manager->GetPackagesNotFree(), 0x5u);
    EXPECT_EQ(gDoneCalls, 1);
    tMetaDataLibraryEntry* entry = nullptr;
    ASSERT_TRUE(manager->FindMetadataEntry("clothing-metadata.txt", &entry));
    // Package c counts as present but has no metadata file, so only a and b supply folders. Their
    // ids are the numbers from the flag text.
    ASSERT_EQ(entry->mCount, 2);
    EXPECT_EQ(std::string(entry->mRootPath[0]), mFolder.File("a") + "/Content");
    EXPECT_EQ(entry->mPackageIds[0], 0);
    EXPECT_EQ(entry->mFlags[0], 1);
    EXPECT_EQ(entry->mPackageIds[1], 1);
    EXPECT_EQ(entry->mFlags[1], 0);  // a free package
    EXPECT_TRUE(online::IsContentMounted(0));

    // Stopping calls the reset callback, unmounts the packages and empties the folder lists. The
    // registration itself stays, so the entry pointer remains usable and the next start fills it
    // again.
    manager->StopAndWait();
    EXPECT_FALSE(manager->IsEnumerated());
    EXPECT_EQ(gResetCalls, 1);
    EXPECT_FALSE(online::IsContentMounted(0));
    EXPECT_EQ(entry->mCount, 0);
    manager->StartAndWait();  // a later start enumerates again
    EXPECT_EQ(entry->mCount, 2);
    EXPECT_EQ(gDoneCalls, 2);
}

TEST_F(PlatformDLCTest, SeventeenthPackageIsNotMounted) {
    for (int i = 0; i < 17; ++i) {
        char name[16];
        // Two digits keep the names in number order even when they are sorted as text.
        std::snprintf(name, sizeof(name), "p%02d", i);
        AddPackage(name, "DLCPackageFlag = 1\n", false);
    }
    cDLCManager* manager = CreateDLCManager();
    manager->StartAndWait();
    EXPECT_TRUE(manager->IsEnumerated());
    // The package beyond the sixteenth is noted as an error, and the enumeration still comes to
    // its end.
    EXPECT_TRUE(manager->HasSeenError());
    EXPECT_EQ(manager->GetPackageCount(), 16);
    // The cast relies on CreateDLCManager having built the platform's own class.
    EXPECT_EQ(static_cast<cPlatformDLCManager*>(manager)->GetMountedCount(), 16);
}

TEST_F(PlatformDLCTest, FailuresEndTheEnumeration) {
    AddPackage("a", "DLCPackageFlag = 1\n", false);
    online::SetUserSignedIn(false);
    cDLCManager* manager = CreateDLCManager();
    manager->StartAndWait();
    EXPECT_TRUE(manager->IsEnumerated());
    EXPECT_FALSE(manager->HasSucceeded());
    // After a failure the package count holds a code in place of a count: -1 here, and the
    // injected 1627 below. Check HasSucceeded before using it as a number of packages.
    EXPECT_EQ(manager->GetPackageCount(), -1);  // no signed-in user
    // The next part needs a new manager, as creating one while this exists would return it with
    // its old state.
    DestroyDLCManager();

    online::SetUserSignedIn(true);
    online::InjectContentFailure("enumerate", 1627);
    manager = CreateDLCManager();
    manager->StartAndWait();
    EXPECT_EQ(manager->GetPackageCount(), 1627);
    EXPECT_FALSE(manager->HasSucceeded());
    DestroyDLCManager();

    // A refused mount and a failed request are noted and the enumeration goes on.
    AddPackage("b", "DLCPackageFlag = 10\n", false);
    // The earlier "enumerate" failure needs no clearing: it acted on one run, and this one gets
    // past that step.
    online::InjectContentFailure("mount", 1627);
    online::InjectContentFailure("request", 5);
    manager = CreateDLCManager();
    manager->StartAndWait();
    EXPECT_TRUE(manager->IsEnumerated());
    EXPECT_TRUE(manager->HasSeenError());
    EXPECT_EQ(manager->GetPackageCount(), 1);
}

TEST_F(PlatformDLCTest, PlatformContentSwitchedOffStillEnds) {
    AddPackage("a", "DLCPackageFlag = 1\n", false);
    // Only the second switch is on. The package on disk is then not looked at, but the enumeration
    // must still finish, or a caller waiting for it would never go on. The count is a plain 0, not
    // a failure code.
    SetDownloadableContentSwitches(false, true);
    cDLCManager* manager = CreateDLCManager();
    manager->StartAndWait();
    EXPECT_TRUE(manager->IsEnumerated());
    EXPECT_EQ(manager->GetPackageCount(), 0);
}

}  // namespace
