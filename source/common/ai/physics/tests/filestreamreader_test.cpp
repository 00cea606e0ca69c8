// The file stream reader over a small fixture file: reads to, at and past the end, marks, and the
// files it refuses.
#include "source/common/ai/physics/filestreamreader.h"

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <string>

#include "library/systemlib/common/asyncfilesystem.h"
#include "library/systemlib/common/thread.h"
#include "library/systemlib/common/timer.h"
#include "library/systemlib/testing/testsupport.h"

namespace {

// A test here gets a running async file system and a fresh ten-byte file in a temp folder of its
// own. The byte at offset n is the digit n, so the text that comes back also shows where it was
// read from.
class FileStreamReader : public ::testing::Test {
protected:
    // The timer and the threads come up before the file system, and TearDown takes the last two
    // down in reverse. The unnamed stream closes at the end of its statement, so the ten bytes are
    // written before a test opens the file.
    void SetUp() override {
        InitTimer();
        InitThreads();
        ASSERT_NE(CreateAsyncFileSystem(288), nullptr);
        std::ofstream(mPath, std::ios::binary) << "0123456789";
    }
    void TearDown() override {
        DestroyAsyncFileSystem();
        ShutdownThreads();
    }
    testsupport::cTempFolder mFolder;
    // Built from mFolder, so it must stay declared after it: members are initialised in order of
    // declaration.
    const std::string mPath = mFolder.File("ten.bin");
};

TEST_F(FileStreamReader, ReadsUpToTheEndAndClearsOkOnlyPastIt) {
    struct tCase {
        const char* what;
        int32_t first, second;  // two reads in turn
        int32_t got[2];
        const char* text;
        bool ok;
    } cases[] = {
        {"exactly to the end", 4, 6, {4, 6}, "0123456789", true},
        {"past the end gives what is left", 4, 9, {4, 6}, "0123456789", false},
        {"at the end gives nothing", 10, 1, {10, 0}, "0123456789", false},
        {"a count of 0 or less reads nothing", 0, -5, {0, 0}, "", true},
        {"a count that would wrap the position", 3, 0x7FFFFFFF, {3, 7}, "0123456789", false},
    };
    // For "past the end", the first read takes 4 and the second asks for 9 with 6 left: it returns
    // 6, clears ok and leaves the position at 10. In the last case 3 + 0x7FFFFFFF does not fit an
    // int32_t, so the count has to be cut to the 7 bytes left without forming that sum.
    for (const tCase& c : cases) {
        cFileStreamReader reader(mPath.c_str());
        ASSERT_TRUE(reader.IsOk()) << c.what;
        EXPECT_EQ(reader.GetLength(), 10);
        // The zero fill ends the text for EXPECT_STREQ, as at most 10 of the 32 bytes are written.
        char buffer[32] = {};
        const int32_t a = reader.Read(buffer, c.first);
        const int32_t b = reader.Read(buffer + (a > 0 ? a : 0), c.second);
        EXPECT_EQ(a, c.got[0]) << c.what;
        EXPECT_EQ(b, c.got[1]) << c.what;
        EXPECT_STREQ(buffer, c.text) << c.what;
        EXPECT_EQ(reader.IsOk(), c.ok) << c.what;
        EXPECT_EQ(reader.GetPosition(), a + b) << c.what;
    }
}

TEST_F(FileStreamReader, TheRewindGoesBackToTheMark) {
    cFileStreamReader reader(mPath.c_str());
    char buffer[8] = {};
    reader.Read(buffer, 2);
    EXPECT_EQ(reader.SetMark(100), 0);
    reader.Read(buffer, 3);
    // The position goes from 5 back to 2, so the next three bytes are "234" again.
    EXPECT_EQ(reader.RewindToMark(), 0);
    EXPECT_EQ(reader.GetPosition(), 2);
    EXPECT_EQ(reader.Read(buffer, 3), 3);
    EXPECT_EQ(std::string(buffer, 3), "234");
    EXPECT_TRUE(reader.IsOk());
}

TEST_F(FileStreamReader, AMissingFileOrATooLongNameStartsNotOk) {
    const std::string missing = mFolder.File("none.bin");
    // 256 characters whose first 255 name the fixture: a cut copy would read it.
    const std::string longName = std::string(255 - mPath.size(), '/') + mPath + "x";
    ASSERT_EQ(longName.size(), 256u);
    const std::string names[] = {missing, longName};
    for (const std::string& name : names) {
        cFileStreamReader reader(name.c_str());
        EXPECT_FALSE(reader.IsOk()) << name.size();
        // The fill shows that a refused reader leaves the caller's buffer as it was, besides
        // returning 0.
        char buffer[4] = {'x', 'x', 'x', 'x'};
        EXPECT_EQ(reader.Read(buffer, 4), 0);
        EXPECT_EQ(buffer[0], 'x');
    }
    // A null name is accepted by the constructor and ends in the same not-ok state.
    cFileStreamReader none(nullptr);
    EXPECT_FALSE(none.IsOk());
}

}  // namespace
