// Users and protected data of the online stand-in: sign-in state and name, and values protected under
// a per-user key file that only its owner may read.
#include "platform/online/protect.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

namespace {

class ProtectTest : public ::testing::Test {
protected:
    void SetUp() override {
        mFolder = std::filesystem::temp_directory_path() / ("protect_test_" + std::to_string(getpid()));
        std::filesystem::remove_all(mFolder);
        online::ResetUsers();
        online::SetProtectionKeyFolder((mFolder / "keys").c_str());
    }
    void TearDown() override {
        online::ResetUsers();
        std::filesystem::remove_all(mFolder);
    }
    std::filesystem::path mFolder;
};

TEST_F(ProtectTest, ProtectedValueComesBackWithItsFlagsUnderTheSameKey) {
    size_t size = 0;
    ASSERT_TRUE(online::ProtectData(0, nullptr, 4, nullptr, 0, &size));
    EXPECT_EQ(size, online::GetProtectedSize(4));
    const uint32_t value = 0xC0FFEE11u;
    uint8_t form[64];
    ASSERT_TRUE(online::ProtectData(1, &value, 4, form, sizeof(form), &size));
    uint32_t back = 0, flags = 0;
    ASSERT_TRUE(online::UnprotectData(form, size, &back, 4, &flags));
    EXPECT_EQ(back, value);
    EXPECT_EQ(flags, 1u);

    // Any damaged byte, a wrong size or another key refuses.
    for (size_t i = 0; i < size; ++i) {
        form[i] ^= 0x80;
        EXPECT_FALSE(online::UnprotectData(form, size, &back, 4, &flags)) << i;
        form[i] ^= 0x80;
    }
    EXPECT_FALSE(online::UnprotectData(form, size - 1, &back, 4, &flags));
    online::SetProtectionKeyFolder((mFolder / "other").c_str());
    EXPECT_FALSE(online::UnprotectData(form, size, &back, 4, &flags));
    EXPECT_FALSE(online::ProtectData(0, &value, 4, form, size - 1, &size));
}

TEST_F(ProtectTest, KeyFileIsMadeOnceAndReadableByItsOwnerOnly) {
    const uint32_t value = 7;
    uint8_t first[64], second[64];
    size_t size = 0;
    ASSERT_TRUE(online::ProtectData(0, &value, 4, first, sizeof(first), &size));
    ASSERT_TRUE(online::ProtectData(0, &value, 4, second, sizeof(second), &size));
    EXPECT_EQ(std::memcmp(first, second, size), 0);
    int keys = 0;
    for (const auto& entry : std::filesystem::directory_iterator(mFolder / "keys")) {
        struct stat info;
        ASSERT_EQ(stat(entry.path().c_str(), &info), 0);
        EXPECT_EQ(info.st_mode & 0777, 0600u);
        EXPECT_EQ(info.st_size, 32);
        ++keys;
    }
    EXPECT_EQ(keys, 1);
}

TEST_F(ProtectTest, SignInStateNameAndInjectedFailures) {
    char name[online::MAX_USER_NAME];
    EXPECT_TRUE(online::IsUserSignedIn(0));
    ASSERT_TRUE(online::GetUserName(0, name, sizeof(name)));
    EXPECT_STREQ(name, "Player");
    EXPECT_FALSE(online::IsUserSignedIn(1));
    online::SetSignedInUser("AVeryLongUserNameIndeed");
    ASSERT_TRUE(online::GetUserName(0, name, sizeof(name)));
    EXPECT_STREQ(name, "AVeryLongUserNa");
    online::tSigninInfo info;
    EXPECT_TRUE(online::GetSigninInfo(0, 1, &info));
    online::SetSignedInUser(nullptr);
    EXPECT_FALSE(online::IsUserSignedIn(0));
    EXPECT_FALSE(online::GetSigninInfo(0, 1, &info));

    const uint32_t value = 1;
    uint8_t form[64];
    size_t size = 0;
    online::InjectProtectionFailure("protect", true);
    EXPECT_FALSE(online::ProtectData(0, &value, 4, form, sizeof(form), &size));
    EXPECT_TRUE(online::ProtectData(0, &value, 4, form, sizeof(form), &size));
}

}  // namespace
