// The content-package stand-in: packages are the subfolders of the content folder, every request is
// pending for one poll, failures can be injected, and file names cannot leave their package.
#include "platform/online/content.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/shell/crashhooks.h"

namespace {

// Runs the content calls against real folders under the system's temporary directory. Each test
// gets an empty content folder from SetUp, fills it through AddPackage, and drives the
// asynchronous calls to their end with Poll. Enumerate and Mount wrap the two usual sequences, so
// that tests can check just the outcome. The content service's state is global, which is why it is
// reset before and after each test.
class ContentTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id and the test's name keep test processes that run at the same time out of
        // each other's folders.
        mFolder = std::filesystem::temp_directory_path() /
                  ("gm-content-" + std::to_string(getpid()) + "-" +
                   ::testing::UnitTest::GetInstance()->current_test_info()->name());
        // Clears what an earlier run that died before TearDown may have left under the same name.
        std::filesystem::remove_all(mFolder);
        std::filesystem::create_directories(mFolder);
        online::ResetContent();
        online::SetContentFolder(mFolder.string().c_str());
    }
    void TearDown() override {
        // The service lets go of its state and the folder before the folder is deleted.
        online::ResetContent();
        online::SetContentFolder(nullptr);
        std::filesystem::remove_all(mFolder);
    }
    void AddPackage(const std::string& name, const std::string& info) {
        std::filesystem::create_directories(mFolder / name);
        // Empty info makes a package folder without a dlcinfo.txt; the folder alone is enough for
        // it to be enumerated.
        if (info.empty()) return;
        FILE* file = std::fopen((mFolder / name / "dlcinfo.txt").string().c_str(), "wb");
        std::fwrite(info.data(), 1, info.size(), file);
        std::fclose(file);
    }
    // Polls a request until it is no longer pending; gives the result and how many polls it took.
    static uint32_t Poll(online::tOverlapped* overlapped, int* polls) {
        *polls = 0;
        // Counts the incomplete answers and not the final one: a request that is done on the
        // second look gives 1.
        uint32_t result;
        while ((result = online::GetOverlappedResult(overlapped, nullptr)) == online::ERROR_IO_INCOMPLETE) ++*polls;
        return result;
    }
    std::vector<std::string> Enumerate() {
        uint32_t enumerator = 0;
        EXPECT_EQ(online::CreateContentEnumerator(1, &enumerator), online::ERROR_SUCCESS);
        std::vector<std::string> names;
        // One package per request, with a fresh record each time. The end is told by the call's
        // own answer, not by a polled result, so that last request is never polled.
        for (;;) {
            online::tContentData data;
            online::tOverlapped overlapped;
            const uint32_t answer = online::EnumerateContent(enumerator, &data, &overlapped);
            if (answer == online::ERROR_NO_MORE_FILES) break;
            EXPECT_EQ(answer, online::ERROR_IO_PENDING);
            int polls = 0;
            EXPECT_EQ(Poll(&overlapped, &polls), online::ERROR_SUCCESS);
            // At least one incomplete answer proves that the request did not complete on the spot.
            EXPECT_GE(polls, 1);
            names.push_back(data.mFolder);
        }
        EXPECT_TRUE(online::CloseContentEnumerator(enumerator));
        return names;
    }
    // Mounts the package of that folder name at the place; true when the mount completed.
    static bool Mount(int32_t place, const char* name) {
        // The folder name is the one field filled in; the rest stays zero, and the mount must
        // manage with that.
        online::tContentData data = {};
        std::snprintf(data.mFolder, sizeof(data.mFolder), "%s", name);
        online::tOverlapped overlapped;
        if (online::MountContent(place, data, &overlapped) != online::ERROR_IO_PENDING) return false;
        int polls = 0;
        return Poll(&overlapped, &polls) == online::ERROR_SUCCESS;
    }
    std::filesystem::path mFolder;
};

TEST_F(ContentTest, EnumeratesPackageFoldersInOrder) {
    // Created in reverse order, so the expected list shows that the result is sorted and not just
    // in order of creation.
    AddPackage("pack_b", "x");
    AddPackage("pack_a", "");
    // A plain file in the content folder must not be listed as a package.
    FILE* stray = std::fopen((mFolder / "notapackage.txt").string().c_str(), "wb");
    std::fclose(stray);
    EXPECT_EQ(Enumerate(), (std::vector<std::string>{"pack_a", "pack_b"}));
}

TEST_F(ContentTest, NoFolderMeansNoPackages) {
    // No folder set and a folder that does not exist must both give an empty list, without an
    // error from the enumerator.
    online::SetContentFolder(nullptr);
    EXPECT_TRUE(Enumerate().empty());
    online::SetContentFolder((mFolder / "missing").string().c_str());
    EXPECT_TRUE(Enumerate().empty());
}

TEST_F(ContentTest, MountReadAndClose) {
    AddPackage("pack", "DLCPackageFlag = 1\n");
    uint32_t enumerator = 0;
    ASSERT_EQ(online::CreateContentEnumerator(1, &enumerator), online::ERROR_SUCCESS);
    online::tContentData data;
    online::tOverlapped overlapped;
    ASSERT_EQ(online::EnumerateContent(enumerator, &data, &overlapped), online::ERROR_IO_PENDING);
    int polls = 0;
    ASSERT_EQ(Poll(&overlapped, &polls), online::ERROR_SUCCESS);
    online::tOverlapped mount;
    ASSERT_EQ(online::MountContent(3, data, &mount), online::ERROR_IO_PENDING);
    // Polled by hand here, to pin the exact course: incomplete once, then done.
    EXPECT_EQ(online::GetOverlappedResult(&mount, nullptr), online::ERROR_IO_INCOMPLETE);
    EXPECT_EQ(online::GetOverlappedResult(&mount, nullptr), online::ERROR_SUCCESS);
    EXPECT_TRUE(online::IsContentMounted(3));

    char16_t root[online::CONTENT_ROOT_LENGTH];
    ASSERT_EQ(online::GetContentRoot(3, root, online::CONTENT_ROOT_LENGTH), online::ERROR_SUCCESS);
    std::string rootText;
    // Narrowing each unit to a char is enough for a path of ASCII characters.
    for (const char16_t* p = root; *p; ++p) rootText += static_cast<char>(*p);
    EXPECT_EQ(rootText, (mFolder / "pack").string());
    // Four units cannot hold the path with its terminator, so the call must report an error. The
    // next check asks for place 4, where nothing was mounted.
    char16_t tiny[4];
    EXPECT_NE(online::GetContentRoot(3, tiny, 4), online::ERROR_SUCCESS);
    EXPECT_NE(online::GetContentRoot(4, root, online::CONTENT_ROOT_LENGTH), online::ERROR_SUCCESS);

    online::tContentFile* file = online::OpenContentFile(3, "dlcinfo.txt");
    ASSERT_NE(file, nullptr);
    char buffer[64] = {};
    // Reads 8 of the file's 19 bytes; the zeroed buffer ends the text after "DLCPacka".
    EXPECT_EQ(online::ReadContentFile(file, buffer, 8), 8u);
    EXPECT_EQ(std::string(buffer), "DLCPacka");
    online::CloseContentFile(file);
    EXPECT_EQ(online::OpenContentFile(3, "missing.txt"), nullptr);
    // The first name leads back to a file that exists, so its refusal comes from the name's form
    // and not from a missing file. The others cover the parent folder, both kinds of separator and
    // the empty name.
    for (const char* escape : {"../pack/dlcinfo.txt", "..", "sub/dlcinfo.txt", "a\\b", ""})
        EXPECT_EQ(online::OpenContentFile(3, escape), nullptr) << escape;

    EXPECT_TRUE(online::CloseContent(3));
    EXPECT_FALSE(online::IsContentMounted(3));
    // The same name opened before the close, so the failure is due to the package being gone.
    EXPECT_EQ(online::OpenContentFile(3, "dlcinfo.txt"), nullptr);
    EXPECT_EQ(online::MountContent(16, data, &mount), online::ERROR_INVALID_PARAMETER);
    online::CloseContentEnumerator(enumerator);
}

// Run in a child process: an open that waits for a pipe's other end would never return.
void OpenWhatIsNoRegularFile(void*) {
    // Counts the opens that wrongly succeed. It becomes the exit code, so the parent expects 0 and
    // a failure tells how many of the three names opened.
    int32_t opened = 0;
    for (const char* name : {"pipe.txt", "link-to-pipe.txt", "folder"}) {
        if (online::tContentFile* file = online::OpenContentFile(2, name)) {
            online::CloseContentFile(file);
            ++opened;
        }
    }
    shell::CrashExit(opened);
}

TEST_F(ContentTest, OnlyRegularFilesOfAPackageOpen) {
    AddPackage("pack", "DLCPackageFlag = 1\n");
    const std::filesystem::path pack = mFolder / "pack";
    // Opening a pipe for reading normally blocks until a writer appears, and none ever does here.
    // The link checks that the target's type counts, not the link's.
    ASSERT_EQ(mkfifo((pack / "pipe.txt").c_str(), 0600), 0);
    std::filesystem::create_symlink(pack / "pipe.txt", pack / "link-to-pipe.txt");
    std::filesystem::create_directories(pack / "folder");
    std::filesystem::create_symlink(pack / "dlcinfo.txt", pack / "link.txt");
    // Mounted before the child is started, since the child's function opens files at place 2
    // without mounting anything.
    ASSERT_TRUE(Mount(2, "pack"));

    // The capture must begin before the child runs, so that the child's log lines land in it too.
    testing::internal::CaptureStderr();
    const shell::tChildEnd end = shell::RunChildProcess(OpenWhatIsNoRegularFile, nullptr, 10000);
    const std::string log = testing::internal::GetCapturedStderr();
    ASSERT_TRUE(end.mEnded) << "an open waited for the other end of a pipe";
    EXPECT_FALSE(end.mSignalled);
    EXPECT_EQ(end.mExitCode, 0) << "files that are no regular files were opened";
    // The text searched for also ends the name "link-to-pipe.txt", so a message about either one
    // satisfies it.
    EXPECT_NE(log.find("pipe.txt\" is not a regular file"), std::string::npos) << log;

    // A link to a regular file of the package is that file.
    online::tContentFile* file = online::OpenContentFile(2, "link.txt");
    ASSERT_NE(file, nullptr);
    char buffer[16] = {};
    EXPECT_EQ(online::ReadContentFile(file, buffer, 3), 3u);
    EXPECT_EQ(std::string(buffer), "DLC");
    online::CloseContentFile(file);
}

TEST_F(ContentTest, InjectedFailuresAndSignIn) {
    AddPackage("pack", "");
    uint32_t enumerator = 0;
    online::InjectContentFailure("enumerate", 1627);
    // This failure is the direct answer of the call, not a polled result. The same call then
    // succeeds, which shows that the injection is used up.
    EXPECT_EQ(online::CreateContentEnumerator(1, &enumerator), 1627u);
    ASSERT_EQ(online::CreateContentEnumerator(1, &enumerator), online::ERROR_SUCCESS);  // once only
    online::tContentData data;
    online::tOverlapped overlapped;
    online::InjectContentFailure("request", 5);
    EXPECT_EQ(online::EnumerateContent(enumerator, &data, &overlapped), 5u);
    // The folder holds one package, so a pending answer here also shows that the failed request
    // did not consume it.
    ASSERT_EQ(online::EnumerateContent(enumerator, &data, &overlapped), online::ERROR_IO_PENDING);
    online::InjectContentFailure("mount", 1627);
    online::tOverlapped mount;
    EXPECT_EQ(online::MountContent(0, data, &mount), 1627u);
    online::CloseContentEnumerator(enumerator);

    void* buffer = online::AllocateUserBuffer(online::CONTENT_USER_BUFFER_SIZE);
    EXPECT_NE(buffer, nullptr);
    online::FreeUserBuffer(buffer);
    // Signing the user out must stop both the user buffer and a new enumerator, two calls that
    // worked earlier in this test.
    online::SetUserSignedIn(false);
    EXPECT_EQ(online::AllocateUserBuffer(online::CONTENT_USER_BUFFER_SIZE), nullptr);
    EXPECT_EQ(online::CreateContentEnumerator(1, &enumerator), online::ERROR_NOT_LOGGED_ON);
}

}  // namespace
