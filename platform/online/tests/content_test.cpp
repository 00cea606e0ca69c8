// The content-package stand-in: packages are the subfolders of the content folder, every request is
// pending for one poll, failures can be injected, and file names cannot leave their package.
#include "platform/online/content.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

namespace {

class ContentTest : public ::testing::Test {
protected:
    void SetUp() override {
        mFolder = std::filesystem::temp_directory_path() /
                  ("gm-content-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "-" +
                   ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::remove_all(mFolder);
        std::filesystem::create_directories(mFolder);
        online::ResetContent();
        online::SetContentFolder(mFolder.string().c_str());
    }
    void TearDown() override {
        online::ResetContent();
        online::SetContentFolder(nullptr);
        std::filesystem::remove_all(mFolder);
    }
    void AddPackage(const std::string& name, const std::string& info) {
        std::filesystem::create_directories(mFolder / name);
        if (info.empty()) return;
        FILE* file = std::fopen((mFolder / name / "dlcinfo.txt").string().c_str(), "wb");
        std::fwrite(info.data(), 1, info.size(), file);
        std::fclose(file);
    }
    // Polls a request until it is no longer pending; gives the result and how many polls it took.
    static uint32_t Poll(online::tOverlapped* overlapped, int* polls) {
        *polls = 0;
        uint32_t result;
        while ((result = online::GetOverlappedResult(overlapped, nullptr)) == online::ERROR_IO_INCOMPLETE) ++*polls;
        return result;
    }
    std::vector<std::string> Enumerate() {
        uint32_t enumerator = 0;
        EXPECT_EQ(online::CreateContentEnumerator(1, &enumerator), online::ERROR_SUCCESS);
        std::vector<std::string> names;
        for (;;) {
            online::tContentData data;
            online::tOverlapped overlapped;
            const uint32_t answer = online::EnumerateContent(enumerator, &data, &overlapped);
            if (answer == online::ERROR_NO_MORE_FILES) break;
            EXPECT_EQ(answer, online::ERROR_IO_PENDING);
            int polls = 0;
            EXPECT_EQ(Poll(&overlapped, &polls), online::ERROR_SUCCESS);
            EXPECT_GE(polls, 1);
            names.push_back(data.mFolder);
        }
        EXPECT_TRUE(online::CloseContentEnumerator(enumerator));
        return names;
    }
    std::filesystem::path mFolder;
};

TEST_F(ContentTest, EnumeratesPackageFoldersInOrder) {
    AddPackage("pack_b", "x");
    AddPackage("pack_a", "");
    FILE* stray = std::fopen((mFolder / "notapackage.txt").string().c_str(), "wb");
    std::fclose(stray);
    EXPECT_EQ(Enumerate(), (std::vector<std::string>{"pack_a", "pack_b"}));
}

TEST_F(ContentTest, NoFolderMeansNoPackages) {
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
    EXPECT_EQ(online::GetOverlappedResult(&mount, nullptr), online::ERROR_IO_INCOMPLETE);
    EXPECT_EQ(online::GetOverlappedResult(&mount, nullptr), online::ERROR_SUCCESS);
    EXPECT_TRUE(online::IsContentMounted(3));

    char16_t root[online::CONTENT_ROOT_LENGTH];
    ASSERT_EQ(online::GetContentRoot(3, root, online::CONTENT_ROOT_LENGTH), online::ERROR_SUCCESS);
    std::string rootText;
    for (const char16_t* p = root; *p; ++p) rootText += static_cast<char>(*p);
    EXPECT_EQ(rootText, (mFolder / "pack").string());
    char16_t tiny[4];
    EXPECT_NE(online::GetContentRoot(3, tiny, 4), online::ERROR_SUCCESS);
    EXPECT_NE(online::GetContentRoot(4, root, online::CONTENT_ROOT_LENGTH), online::ERROR_SUCCESS);

    online::tContentFile* file = online::OpenContentFile(3, "dlcinfo.txt");
    ASSERT_NE(file, nullptr);
    char buffer[64] = {};
    EXPECT_EQ(online::ReadContentFile(file, buffer, 8), 8u);
    EXPECT_EQ(std::string(buffer), "DLCPacka");
    online::CloseContentFile(file);
    EXPECT_EQ(online::OpenContentFile(3, "missing.txt"), nullptr);
    for (const char* escape : {"../pack/dlcinfo.txt", "..", "sub/dlcinfo.txt", "a\\b", ""})
        EXPECT_EQ(online::OpenContentFile(3, escape), nullptr) << escape;

    EXPECT_TRUE(online::CloseContent(3));
    EXPECT_FALSE(online::IsContentMounted(3));
    EXPECT_EQ(online::OpenContentFile(3, "dlcinfo.txt"), nullptr);
    EXPECT_EQ(online::MountContent(16, data, &mount), online::ERROR_INVALID_PARAMETER);
    online::CloseContentEnumerator(enumerator);
}

TEST_F(ContentTest, InjectedFailuresAndSignIn) {
    AddPackage("pack", "");
    uint32_t enumerator = 0;
    online::InjectContentFailure("enumerate", 1627);
    EXPECT_EQ(online::CreateContentEnumerator(1, &enumerator), 1627u);
    ASSERT_EQ(online::CreateContentEnumerator(1, &enumerator), online::ERROR_SUCCESS);  // once only
    online::tContentData data;
    online::tOverlapped overlapped;
    online::InjectContentFailure("request", 5);
    EXPECT_EQ(online::EnumerateContent(enumerator, &data, &overlapped), 5u);
    ASSERT_EQ(online::EnumerateContent(enumerator, &data, &overlapped), online::ERROR_IO_PENDING);
    online::InjectContentFailure("mount", 1627);
    online::tOverlapped mount;
    EXPECT_EQ(online::MountContent(0, data, &mount), 1627u);
    online::CloseContentEnumerator(enumerator);

    void* buffer = online::AllocateUserBuffer(online::CONTENT_USER_BUFFER_SIZE);
    EXPECT_NE(buffer, nullptr);
    online::FreeUserBuffer(buffer);
    online::SetUserSignedIn(false);
    EXPECT_EQ(online::AllocateUserBuffer(online::CONTENT_USER_BUFFER_SIZE), nullptr);
    EXPECT_EQ(online::CreateContentEnumerator(1, &enumerator), online::ERROR_NOT_LOGGED_ON);
}

}  // namespace
