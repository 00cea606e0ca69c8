// Users and protected data of the online stand-in: sign-in state and name, and values protected under
// a per-user key file that only its owner may read.
#include "platform/online/protect.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

namespace {

// Protects small values, takes them back and compares bytes, flags and the key file on disk. The
// key folder and the signed-in user are process-wide settings, so the fixture resets the user and
// points the keys at a folder of its own before a test runs. No key exists at that point: the
// first ProtectData call makes one, and the key file tests look for it only after such a call. The
// MAC vectors need neither user nor folder and run without the fixture.
class ProtectTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id keeps two test runs on one machine from deleting each other's folder.
        // Tests within one process share the path, hence the wipe on both sides of a test.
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
    // A null output with no room is the size query: it succeeds and only reports the size needed.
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
        // Flips the top bit of one byte and the second XOR puts it back, so each pass has exactly
        // one damaged byte, whether it lies in the flags, the value or the MAC.
        form[i] ^= 0x80;
        EXPECT_FALSE(online::UnprotectData(form, size, &back, 4, &flags)) << i;
        form[i] ^= 0x80;
    }
    EXPECT_FALSE(online::UnprotectData(form, size - 1, &back, 4, &flags));
    // From here on another key is in force, so the undamaged form is refused too.
    online::SetProtectionKeyFolder((mFolder / "other").c_str());
    EXPECT_FALSE(online::UnprotectData(form, size, &back, 4, &flags));
    // Room one byte short is refused. The size argument is worked out before the call, so the old
    // size is the one reduced.
    EXPECT_FALSE(online::ProtectData(0, &value, 4, form, size - 1, &size));
}

TEST_F(ProtectTest, KeyFileIsMadeOnceAndReadableByItsOwnerOnly) {
    const uint32_t value = 7;
    uint8_t first[64], second[64];
    size_t size = 0;
    // Equal flags, value and key must give equal bytes: the form holds no random part or counter.
    // A second key made by the second call would show here as well.
    ASSERT_TRUE(online::ProtectData(0, &value, 4, first, sizeof(first), &size));
    ASSERT_TRUE(online::ProtectData(0, &value, 4, second, sizeof(second), &size));
    EXPECT_EQ(std::memcmp(first, second, size), 0);
    int keys = 0;
    for (const auto& entry : std::filesystem::directory_iterator(mFolder / "keys")) {
        struct stat info;
        ASSERT_EQ(stat(entry.path().c_str(), &info), 0);
        // The mask drops the file type bits and leaves the permissions. Octal 0600 is read and
        // write for the owner and nothing for group or others.
        EXPECT_EQ(info.st_mode & 0777, 0600u);
        EXPECT_EQ(info.st_size, 32);
        ++keys;
    }
    EXPECT_EQ(keys, 1);
}

// The published HMAC-SHA-256 test vectors (RFC 4231, cases 1 to 7; case 5 checks the first 128 bits).
TEST(ProtectMac, MatchesThePublishedTestVectors) {
    // SHA-256 works on 64-byte blocks, so a key of 131 bytes takes the path where HMAC hashes the
    // key first.
    const std::string longKey(131, '\xaa');
    std::string rampKey;
    for (int i = 1; i <= 25; ++i) rampKey += char(i);
    const struct {
        std::string mKey;
        std::string mData;
        const char* mMac;
    } cases[] = {
        {std::string(20, '\x0b'), "Hi There", "b0344c61d8db38535ca8afceaf0bf12b881dc200c9833da726e9376c2e32cff7"},
        {"Jefe", "what do ya want for nothing?", "5bdcc146bf60754e6a042426089575c75a003f089d2739839dec58b964ec3843"},
        {std::string(20, '\xaa'), std::string(50, '\xdd'),
         "773ea91e36800e46854db8ebd09181a72959098b3ef8c122d9635514ced565fe"},
        {rampKey, std::string(50, '\xcd'), "82558a389a443c0ea4cc819899f2083a85f0faa3e578f8077a2e3ff46729665b"},
        {std::string(20, '\x0c'), "Test With Truncation", "a3b6167473100ee06e0c796c2955552b"},
        {longKey, "Test Using Larger Than Block-Size Key - Hash Key First",
         "60e431591ee0b67f0d8a26aacbf5b77f8e0bc6213728c5140546040f0ee37f54"},
        {longKey,
         "This is a test using a larger than block-size key and a larger than block-size data. The key needs to "
         "be hashed before being used by the HMAC algorithm.",
         "9b09ffa71b942fcb27635fbcd5b0e944bfdc63644f0713938a7f51535c3a35e2"},
    };
    for (const auto& c : cases) {
        uint8_t mac[online::PROTECTION_MAC_SIZE];
        online::HmacSha256(c.mKey.data(), c.mKey.size(), c.mData.data(), c.mData.size(), mac);
        std::string hex;
        // Writes the high four bits first, in lower case like the expected strings: 0xb0 becomes
        // "b0".
        for (uint8_t byte : mac) {
            hex += "0123456789abcdef"[byte >> 4];
            hex += "0123456789abcdef"[byte & 15];
        }
        // Compares only as many digits as the vector gives: 64 for a whole MAC, 32 for the vector
        // cut to 128 bits.
        EXPECT_EQ(hex.substr(0, std::strlen(c.mMac)), c.mMac) << c.mData;
    }
}

// A value protected before, under a key file already on disk, still verifies and is protected the same
// way again: the stored form is the flags, the value and HMAC-SHA-256 of both under the file's key.
TEST_F(ProtectTest, ValueProtectedUnderAnExistingKeyFileStillVerifies) {
    const uint32_t probe = 0;
    uint8_t scratch[64];
    size_t size = 0;
    ASSERT_TRUE(online::ProtectData(0, &probe, 4, scratch, sizeof(scratch), &size));  // makes the key file
    std::filesystem::path keyFile;
    // The folder holds a single file, so the loop finds the key without knowing how it is named.
    for (const auto& entry : std::filesystem::directory_iterator(mFolder / "keys")) keyFile = entry.path();
    uint8_t key[32];
    for (int i = 0; i < 32; ++i) key[i] = uint8_t(i);
    // Opening with "wb" empties the existing file and keeps its permissions. The checks below hold
    // only if the key is read from disk again and not remembered from the probe call.
    FILE* file = std::fopen(keyFile.c_str(), "wb");
    ASSERT_NE(file, nullptr);
    ASSERT_EQ(std::fwrite(key, 1, sizeof(key), file), sizeof(key));
    std::fclose(file);

    // 44 bytes: 4 for the flags, 8 for the value from offset 4 on, and 32 for the MAC.
    const uint8_t stored[] = {0x02, 0x00, 0x00, 0x00, 0x01, 0x23, 0x45, 0x67, 0x89, 0xab, 0xcd, 0xef, 0x94, 0x0f, 0x8a,
                              0x2e, 0x7e, 0xd6, 0x4c, 0xd0, 0x87, 0x44, 0xb0, 0x5c, 0xb7, 0xe3, 0x9b, 0x51, 0x38, 0xc6,
                              0x0b, 0x90, 0xdf, 0xd3, 0xc2, 0x4f, 0x66, 0x2e, 0x38, 0x5c, 0x28, 0x40, 0x90, 0xe0};
    uint8_t value[8];
    uint32_t flags = 0;
    ASSERT_TRUE(online::UnprotectData(stored, sizeof(stored), value, sizeof(value), &flags));
    EXPECT_EQ(flags, 2u);
    EXPECT_EQ(std::memcmp(value, stored + 4, sizeof(value)), 0);
    ASSERT_TRUE(online::ProtectData(2, value, sizeof(value), scratch, sizeof(scratch), &size));
    ASSERT_EQ(size, sizeof(stored));
    EXPECT_EQ(std::memcmp(scratch, stored, size), 0);
}

TEST_F(ProtectTest, SignInStateNameAndInjectedFailures) {
    char name[online::MAX_USER_NAME];
    EXPECT_TRUE(online::IsUserSignedIn(0));
    ASSERT_TRUE(online::GetUserName(0, name, sizeof(name)));
    EXPECT_STREQ(name, "Player");
    EXPECT_FALSE(online::IsUserSignedIn(1));
    // The name has 23 characters and comes back as its first 15, still terminated.
    online::SetSignedInUser("AVeryLongUserNameIndeed");
    ASSERT_TRUE(online::GetUserName(0, name, sizeof(name)));
    EXPECT_STREQ(name, "AVeryLongUserNa");
    online::tSigninInfo info;
    EXPECT_TRUE(online::GetSigninInfo(0, 1, &info));
    // A null name signs the user out, after which the sign-in queries for user 0 fail.
    online::SetSignedInUser(nullptr);
    EXPECT_FALSE(online::IsUserSignedIn(0));
    EXPECT_FALSE(online::GetSigninInfo(0, 1, &info));

    const uint32_t value = 1;
    uint8_t form[64];
    size_t size = 0;
    // The failure is used up by one call: the same arguments succeed right after. That success
    // also shows that protecting needs no signed-in user, since user 0 was signed out above.
    online::InjectProtectionFailure("protect", true);
    EXPECT_FALSE(online::ProtectData(0, &value, 4, form, sizeof(form), &size));
    EXPECT_TRUE(online::ProtectData(0, &value, 4, form, sizeof(form), &size));
}

}  // namespace
