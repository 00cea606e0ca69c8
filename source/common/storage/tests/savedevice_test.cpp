// Save-file back end: status words, the container's checks, listing, the per-user folder, and writes
// that fail part-way leaving the previous save loadable.
#include "source/common/storage/savedevice.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "library/frontendlib/testing/festringtesting.h"
#include "library/systemlib/common/hash.h"
#include "library/systemlib/testing/testsupport.h"
#include "platform/files/files.h"
#include "platform/online/protect.h"

namespace {

// Save loops while the status is 0x60001, a write in progress, so each of the write results named
// here ends its loop.
constexpr uint32_t READ_DONE = 0x50000, READ_FAILED = 0x50003, WRITE_FINISHED = 0x60000, WRITE_REFUSED = 0x70002,
                   DISK_FULL = 0x70005;
constexpr const char* FILE_NAME = "gravemarch2.sav";

class cRecordingListener : public cSaveDeviceListener {
public:
    void OnSaveDeviceStatus(uint32_t status) override { mStatuses.push_back(status); }
    std::vector<uint32_t> mStatuses;
};

// A file that cannot be opened gives an empty vector rather than an error, so it shows up in the
// size the caller compares.
std::vector<uint8_t> ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

// Replaces the whole file, so a damaged variant written over the save keeps no bytes of the one
// before it, even when it is shorter.
void WriteFile(const std::string& path, const std::vector<uint8_t>& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

class SaveDeviceTest : public ::testing::Test {
protected:
    // The root folder is set before Create, and CreateSaveFolder comes last because it works under
    // that root and for the user then signed in, here none. The ASSERT stops a test at once when
    // there is no folder to write to.
    void SetUp() override {
        online::ResetUsers();
        online::SetProtectionKeyFolder(mTemp.File("keys").c_str());
        online::SetSignedInUser(nullptr);
        cSaveDevice::SetRootFolder((mTemp.Path() + "/").c_str());
        cSaveDevice::Create();
        ASSERT_GT(cSaveDevice::CreateSaveFolder(), 0);
    }
    void TearDown() override {
        // The injected failure is set through a free function and does not end with the fixture
        // object, so it is zeroed here for the next test.
        files::InjectWriteFailure(0, 0);
        cSaveDevice::Destroy();
        online::ResetUsers();
        cSaveDevice::SetRootFolder(nullptr);
    }
    // Fits the signed-out folder only; the files of a signed-in user lie one folder deeper.
    std::string SavePath(const char* name = FILE_NAME) const { return mTemp.Path() + "/saves/" + name; }

    // Writes a payload whose bytes count up from the seed; the final status.
    uint32_t Save(uint8_t seed, int32_t payloadSize = 64, const char* name = FILE_NAME) {
        // The size is that of the payload alone. The sum is cut to a byte, so seed 250 would give
        // 255 at offset 5 and 0 at offset 6.
        cSaveDevice::AllocateBuffer(payloadSize);
        for (int32_t i = 0; i < payloadSize; ++i) *cSaveDevice::GetPayload(i) = uint8_t(seed + i);
        // A write refused at the start has already set its status, so the caller compares one
        // value wherever the failure arose.
        if (!cSaveDevice::BeginWrite(name)) return cSaveDevice::GetStatus();
        uint32_t status = cSaveDevice::Update();
        // At most eleven updates in all: a write that never ends returns 0x60001 and fails the
        // comparison instead of hanging the test.
        for (int32_t frame = 0; frame < 10 && status == 0x60001; ++frame) status = cSaveDevice::Update();
        return status;
    }
    // One update is expected to finish a read. The payload size must be the one the file was saved
    // with, because BeginRead refuses a file whose length does not fit.
    uint32_t Load(int32_t payloadSize = 64, const char* name = FILE_NAME) {
        cSaveDevice::AllocateBuffer(payloadSize);
        if (!cSaveDevice::BeginRead(name)) return cSaveDevice::GetStatus();
        return cSaveDevice::Update();
    }
    bool PayloadCountsFrom(uint8_t seed, int32_t payloadSize = 64) {
        for (int32_t i = 0; i < payloadSize; ++i)
            if (*cSaveDevice::GetPayload(i) != uint8_t(seed + i)) return false;
        return true;
    }

    testsupport::cTempFolder mTemp;
};

TEST_F(SaveDeviceTest, SaveThenLoadGivesThePayloadBackVerified) {
    cRecordingListener listener;
    cSaveDevice::SetListener(&listener);
    EXPECT_EQ(Save(7), WRITE_FINISHED);
    EXPECT_EQ(listener.mStatuses, (std::vector<uint32_t>{0x60001, WRITE_FINISHED}));
    EXPECT_EQ(Load(), READ_DONE);
    EXPECT_TRUE(cSaveDevice::IsLoadVerified());
    EXPECT_TRUE(PayloadCountsFrom(7));
    // The listener is a local, so it is taken off before it goes out of scope. The checks up to
    // here are EXPECTs, which do not leave the test early.
    cSaveDevice::SetListener(nullptr);

    // The container: protected copy, version 109, payload, the same copy; the checksum covers
    // version and payload.
    const std::vector<uint8_t> file = ReadFile(SavePath());
    // With n bytes in a protected copy, the version lies at n, the payload at n + 4 and the second
    // copy at n + 68.
    const size_t n = size_t(cSaveDevice::GetProtectedSize());
    ASSERT_EQ(file.size(), 64 + 2 * n + 4);
    EXPECT_EQ(std::memcmp(file.data(), file.data() + file.size() - n, n), 0);
    // Low byte first: 109 sits in byte n and 0 in byte n + 1.
    EXPECT_EQ(file[n] | (file[n + 1] << 8), 109);
    uint32_t checksum = 0;
    ASSERT_TRUE(online::UnprotectData(file.data(), n, &checksum, 4, nullptr));
    // 68 is the 4 bytes of version plus the 64 of payload.
    EXPECT_EQ(checksum, HashDataCrc(file.data() + n, 68));
    // A finished write leaves no temporary file beside the save.
    EXPECT_FALSE(files::GetInfo((SavePath() + ".tmp").c_str(), nullptr));
}

TEST_F(SaveDeviceTest, SelectAndStatusWordsAdvanceWithoutAListener) {
    EXPECT_TRUE(cSaveDevice::SelectDevice());
    EXPECT_EQ(cSaveDevice::GetStatus(), 0x20001u);
    EXPECT_EQ(cSaveDevice::Update(), 0x20000u);
    EXPECT_EQ(cSaveDevice::Update(), 0x20000u);  // nothing pending: only the status
}

TEST_F(SaveDeviceTest, DamagedOrMismatchedFilesFailAndAGoodFileStillLoads) {
    ASSERT_EQ(Save(1), WRITE_FINISHED);
    const std::vector<uint8_t> good = ReadFile(SavePath());
    const size_t n = size_t(cSaveDevice::GetProtectedSize());
    struct tCase {
        const char* mWhat;
        size_t mFlipAt;  // a byte to flip, or the size change below
        // When this is not 0 the file grows or shrinks by one byte at its end, and mFlipAt is
        // ignored.
        int32_t mSizeChange;
    } cases[] = {
        {"leading copy", 2, 0},    {"trailing copy", good.size() - 3, 0}, {"version", n, 0}, {"payload", n + 10, 0},
        {"one byte longer", 0, 1}, {"one byte shorter", 0, -1},
    };
    for (const tCase& c : cases) {
        SCOPED_TRACE(c.mWhat);
        std::vector<uint8_t> bad = good;
        if (c.mSizeChange > 0) bad.push_back(0);
        if (c.mSizeChange < 0) bad.pop_back();
        // Flipping the lowest bit turns version 109 into 108. Offset n + 10 is payload byte 6, as
        // the payload starts at n + 4.
        if (c.mSizeChange == 0) bad[c.mFlipAt] ^= 0x01;
        WriteFile(SavePath(), bad);
        cSaveDevice::AllocateBuffer(64);
        // A wrong length is caught by BeginRead itself. A flipped byte keeps the length right, so
        // it is found only in Update, once the contents are there.
        if (c.mSizeChange != 0) {
            EXPECT_FALSE(cSaveDevice::BeginRead(FILE_NAME));  // refused without reading
            EXPECT_EQ(cSaveDevice::GetStatus(), READ_FAILED);
        } else {
            EXPECT_TRUE(cSaveDevice::BeginRead(FILE_NAME));
            EXPECT_EQ(cSaveDevice::Update(), READ_FAILED);
        }
        EXPECT_FALSE(cSaveDevice::IsLoadVerified());
    }
    // The good bytes load again, which shows that the failed loads left no lasting state behind.
    WriteFile(SavePath(), good);
    EXPECT_EQ(Load(), READ_DONE);
    EXPECT_TRUE(cSaveDevice::IsLoadVerified());
    EXPECT_EQ(Load(64, "missing.sav"), READ_FAILED);
}

TEST_F(SaveDeviceTest, VersionOneHundredEightFailsEvenWithAGoodChecksumPair) {
    cSaveDevice::AllocateBuffer(16);
    const int32_t n = cSaveDevice::GetProtectedSize();
    std::vector<uint8_t> file(16 + 2 * size_t(n) + 4, 0);
    file[n] = 108;
    // The checksum is taken after the version is set because it covers it: 4 bytes of version and
    // 16 of payload make 20.
    const uint32_t checksum = HashDataCrc(file.data() + n, 20);
    size_t made = 0;
    ASSERT_TRUE(online::ProtectData(0, &checksum, 4, file.data(), size_t(n), &made));
    // Both copies now agree and hold the right checksum, so the version is the only thing left to
    // refuse.
    std::memcpy(file.data() + file.size() - n, file.data(), size_t(n));
    WriteFile(SavePath(), file);
    EXPECT_EQ(Load(16), READ_FAILED);
}

TEST_F(SaveDeviceTest, FailedWritesKeepThePreviousSaveLoadable) {
    ASSERT_EQ(Save(3), WRITE_FINISHED);
    struct tCase {
        const char* mWhat;
        // The whole file is longer than 68 bytes, so 20 and 50 both stop inside it.
        uint32_t mBytesBeforeFailure;
        uint32_t mCode;
        uint32_t mStatus;
    } cases[] = {
        {"disk full part-way", 20, files::ERROR_DISK_FULL, DISK_FULL},
        {"device lost part-way", 50, files::ERROR_IO_DEVICE, WRITE_REFUSED},
        {"nothing written", 0, files::ERROR_ACCESS_DENIED, WRITE_REFUSED},
    };
    for (const tCase& c : cases) {
        SCOPED_TRACE(c.mWhat);
        files::InjectWriteFailure(c.mBytesBeforeFailure, c.mCode);
        // This payload counts from 100, so the check for 3 after the load cannot pass on bytes
        // left over in the buffer.
        EXPECT_EQ(Save(100), c.mStatus);
        EXPECT_EQ(Load(), READ_DONE);
        EXPECT_TRUE(PayloadCountsFrom(3));
        EXPECT_FALSE(files::GetInfo((SavePath() + ".tmp").c_str(), nullptr));
    }
}

TEST_F(SaveDeviceTest, AFileThatCannotBeCreatedIsRefusedAndTheProtectionFailureTouchesNothing) {
    ASSERT_EQ(Save(3), WRITE_FINISHED);
    // A directory under the temporary file's name keeps the write from creating that file.
    ASSERT_EQ(mkdir((SavePath() + ".tmp").c_str(), 0700), 0);
    EXPECT_EQ(Save(9), WRITE_REFUSED);
    // Removed so that the next refusal can come only from the protection step.
    rmdir((SavePath() + ".tmp").c_str());

    online::InjectProtectionFailure("protect", true);
    cSaveDevice::AllocateBuffer(64);
    EXPECT_FALSE(cSaveDevice::BeginWrite(FILE_NAME));
    EXPECT_EQ(cSaveDevice::GetStatus(), WRITE_REFUSED);
    EXPECT_EQ(Load(), READ_DONE);
    EXPECT_TRUE(PayloadCountsFrom(3));
}

TEST_F(SaveDeviceTest, ListingCountsOnlyTheKindsFileNamesAndKeepsAtMostFour) {
    ASSERT_EQ(Save(1, 64, "gravemarch2.sav"), WRITE_FINISHED);
    // The extension is right but the name is not the kind's own, so this file must not be counted.
    WriteFile(SavePath("other.sav"), {1, 2, 3});
    ASSERT_EQ(mkdir(SavePath("gameshow.gss").c_str(), 0700), 0);  // a directory named like a save
    ASSERT_TRUE(cSaveDevice::BeginEnumerate(0, "sav"));
    EXPECT_EQ(cSaveDevice::GetStatus(), 0x40001u);
    EXPECT_EQ(cSaveDevice::Update(), 0x40000u);
    ASSERT_EQ(cSaveDevice::GetFileCount(), 1);
    EXPECT_STREQ(cSaveDevice::GetFoundName(0), "gravemarch2.sav");

    // The directory matches the name searched for, yet only files count.
    ASSERT_TRUE(cSaveDevice::BeginEnumerate(0, "gss"));
    cSaveDevice::Update();
    EXPECT_EQ(cSaveDevice::GetFileCount(), 0);
}

TEST_F(SaveDeviceTest, SignedInUsersGetTheirOwnSafeFolder) {
    const std::string saves = mTemp.Path() + "/saves\\";
    struct tCase {
        const char* mName;  // null: signed out
        // Ends in a backslash. In the cases below dots and both slashes become underscores, so the
        // five characters of "../.." give five of them and cannot climb out of the folder.
        std::string mFolder;
    } cases[] = {
        {"Alice", saves + "Alice\\"},
        {"../..", saves + "_____\\"},
        {"a/b\\c", saves + "a_b_c\\"},
        {"Jos\xe9", saves + "Jos\xe9\\"},
        {nullptr, saves},
    };
    for (const tCase& c : cases) {
        SCOPED_TRACE(c.mName ? c.mName : "signed out");
        online::SetSignedInUser(c.mName);
        EXPECT_GT(cSaveDevice::CreateSaveFolder(), 0);
        EXPECT_EQ(std::string(cSaveDevice::GetSaveFolder()), c.mFolder);
    }
    // The byte above 0x7F keeps its code point in the folder on disk, and in the written file's path.
    struct stat info;
    // 0xE9 becomes the two UTF-8 bytes C3 A9 on disk, while GetSaveFolder keeps the single byte.
    EXPECT_EQ(stat((mTemp.Path() + "/saves/Jos\xc3\xa9").c_str(), &info), 0);
    // The loop ended signed out, so the user is signed in again and the folder made current before
    // anything is written.
    online::SetSignedInUser("Jos\xe9");
    cSaveDevice::CreateSaveFolder();
    EXPECT_EQ(Save(5), WRITE_FINISHED);
    EXPECT_EQ(stat((mTemp.Path() + "/saves/Jos\xc3\xa9/" + FILE_NAME).c_str(), &info), 0);
    EXPECT_EQ(Load(), READ_DONE);
    ASSERT_TRUE(cSaveDevice::BeginEnumerate(0, "sav"));
    cSaveDevice::Update();
    EXPECT_EQ(cSaveDevice::GetFileCount(), 1);
}

TEST_F(SaveDeviceTest, SaveKindTextsAndEnteredText) {
    EXPECT_STREQ(cSaveDevice::GetSaveKindString(31900), "sav");
    EXPECT_STREQ(cSaveDevice::GetSaveKindString(31903), "gravemarch2.sav");
    EXPECT_EQ(cSaveDevice::GetSaveKindString(31909), nullptr);
    // The table's texts answer; a file name or extension that would leave the save folder does not.
    const tFEStringEntry table[] = {
        {31900, "../sav"}, {31903, "story.sav"}, {31904, "a/b.gss"}, {31905, ".prf"}, {31906, "Story ../ Save"}};
    // "../sav", "a/b.gss" and ".prf" fall back to the built-in texts. 31906 keeps its "../"
    // because it is not used as a file name or extension, and 31907 has no entry, so it falls back
    // too.
    ASSERT_TRUE(festringtesting::SetTable(table, 5));
    const struct {
        int32_t mId;
        const char* mText;
    } cases[] = {{31900, "sav"},         {31903, "story.sav"},      {31904, "gameshow.gss"},
                 {31905, "profile.prf"}, {31906, "Story ../ Save"}, {31907, "Game Show Save"}};
    for (const auto& c : cases) EXPECT_STREQ(cSaveDevice::GetSaveKindString(c.mId), c.mText) << c.mId;
    // Without the table the built-in texts answer again, as later tests expect.
    festringtesting::SetTable(nullptr, 0);
    cSaveDevice::SetEnteredText(std::string(300, 'x').c_str());
    // 300 characters go in and the text is cut to 255.
    EXPECT_EQ(std::strlen(cSaveDevice::GetEnteredText()), 255u);
}

}  // namespace
