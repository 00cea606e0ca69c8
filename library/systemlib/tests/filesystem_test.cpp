// The file system facade and the file information cache: separators and letter case in lookups, the
// overflow limit, update-only refreshes, text loads with their terminator, file times, direct disk
// operations and the file table.
#include "library/systemlib/common/filesystem.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "library/systemlib/common/asyncfilesystem.h"
#include "library/systemlib/common/fileinfocache.h"
#include "library/systemlib/common/hash.h"
#include "library/systemlib/testing/testsupport.h"
#include "library/systemlib/tests/bigfile_fixtures.h"
#include "platform/files/files.h"

namespace {

// The loads hand their blocks to the caller as untyped pointers. Freeing them as a uint8_t array
// is right only for memory obtained with new uint8_t[], so the allocations behind these loads have
// to match.
void FreeBlock(void* block) { delete[] static_cast<uint8_t*>(block); }

// Tests scan mData, a folder inside the temporary one, so a file placed directly in mFolder stays
// out of the cache. The cache is one global instance and a second creation is refused; each test
// can make its own only because Shutdown drops the previous one.
class FileSystemTest : public ::testing::Test {
protected:
    void SetUp() override {
        InitThreads();
        files::SetSectorSize(512);
        ASSERT_NE(CreateAsyncFileSystem(288), nullptr);
        mData = mFolder.Path() + "/data";
        std::filesystem::create_directories(mData);
    }
    void TearDown() override {
        cFileSystem::Shutdown();
        files::SetSectorSize(0);
        ShutdownThreads();
    }
    // Names may contain folders, which are created on the way. Writing an existing name replaces
    // its contents, and the stream is closed before the path is returned.
    std::string Write(const std::string& name, const std::string& bytes) {
        std::string path = mData + "/" + name;
        std::filesystem::create_directories(std::filesystem::path(path).parent_path());
        std::ofstream(path, std::ios::binary) << bytes;
        return path;
    }
    // Returns what the lookup printed. An empty string means that the slow path, which prints a
    // warning, was not taken.
    std::string Slow(const std::string& path, bool cacheOnly, bool* exists) {
        testing::internal::CaptureStdout();
        *exists = cFileSystem::DoesFileExist(path.c_str(), cacheOnly);
        return testing::internal::GetCapturedStdout();
    }

    testsupport::cTempFolder mFolder;
    std::string mData;
};

TEST_F(FileSystemTest, LookupsMatchEitherSeparatorButOnlyTheScannedCase) {
    Write("x.txt", "xx");
    Write("Sub/Deep.txt", "deep");
    ASSERT_TRUE(cFileSystem::CreateFileInfoCache(2048, 0));
    ASSERT_TRUE(cFileSystem::RefreshFileInfoCache(mData.c_str(), true, false));
    cFileInfoCache* cache = cFileSystem::GetFileInfoCache();
    // Only files take a record: the folder Sub is not counted.
    EXPECT_EQ(cache->GetNumActiveFileInfos(), 2);

    bool exists = false;
    EXPECT_EQ(Slow(mData + "/x.txt", false, &exists), "");
    EXPECT_TRUE(exists);
    // The scan started from a path with forward slashes, yet a path with backslashes finds the
    // same record.
    EXPECT_EQ(cache->GetFileLength((mData + "\\Sub\\Deep.txt").c_str(), false), 4u);
    // Another letter case is not the scanned path: the slow path answers (and says so).
    EXPECT_EQ(cache->GetFileLength((mData + "/sub/deep.txt").c_str(), false), 0u);
    EXPECT_NE(Slow(mData + "/sub/deep.txt", false, &exists).find("WARNING : cFileSystem::GetFileLength is slow!!"),
              std::string::npos);
    // The disk lookup does find the file under another letter case, so it is more lenient than the
    // cache.
    EXPECT_TRUE(exists);
    // With cacheOnly set there is no fallback: the same path is now reported missing, and without
    // a warning.
    EXPECT_EQ(Slow(mData + "/sub/deep.txt", true, &exists), "");
    EXPECT_FALSE(exists);
    EXPECT_FALSE(cFileSystem::DoesFileExist((mData + "/missing.txt").c_str(), false));

    // The key is the CRC of the normalised text.
    std::string normalised = mData + "\\x.txt";
    for (char& c : normalised)
        if (c == '/') c = '\\';
    // The hash covers the text without its terminator, with every slash turned to a backslash and
    // the letter case left alone. This is why separators don't matter in lookups and case does.
    EXPECT_EQ(cFileInfoCache::HashPath(normalised.c_str()), HashDataCrc(normalised.data(), normalised.size()));

    EXPECT_FALSE(cFileSystem::CreateFileInfoCache(2048, 0));
    EXPECT_TRUE(testsupport::cAssertRecorder::Saw("We cannot have multiple file info cache instances!"));
}

TEST_F(FileSystemTest, EmptyFileCountsAsMissing) {
    std::string path = Write("empty.txt", "");
    ASSERT_TRUE(cFileSystem::CreateFileInfoCache(16, 0));
    cFileSystem::RefreshFileInfoCache(mData.c_str(), true, false);
    // The empty file does take a record, but its length of 0 is also the answer for an unknown
    // path. Callers can't tell the two apart, so existence checks and text loads treat both as
    // missing.
    EXPECT_EQ(cFileSystem::GetFileInfoCache()->GetNumActiveFileInfos(), 1);
    EXPECT_FALSE(cFileSystem::DoesFileExist(path.c_str(), true));
    EXPECT_EQ(cFileSystem::LoadTextFile(path.c_str(), MAP_TEMP, 0, MEM_TEMP, 4), nullptr);
    EXPECT_EQ(cFileSystem::LoadTextFile((mData + "/missing").c_str(), MAP_TEMP, 0, MEM_TEMP, 4), nullptr);
}

TEST_F(FileSystemTest, FileBeyondTheCapacityAssertsAndIsNotRecorded) {
    for (const char* name : {"a", "b", "c", "d"}) Write(name, "1");
    ASSERT_TRUE(cFileSystem::CreateFileInfoCache(3, 0));
    cFileSystem::RefreshFileInfoCache(mData.c_str(), true, false);
    cFileInfoCache* cache = cFileSystem::GetFileInfoCache();
    // Four files are scanned into room for three. The fourth raises the assertion, and the three
    // records already stored stay usable.
    EXPECT_EQ(cache->GetNumActiveFileInfos(), 3);
    EXPECT_TRUE(testsupport::cAssertRecorder::Saw("mNumActiveFileInfos < mMaxFileInfos && \"Overflow\""));
    // The listing is sorted, so the file that is lost is always the last in byte order.
    EXPECT_EQ(cache->GetFileLength((mData + "/c").c_str(), false), 1u);
    EXPECT_EQ(cache->GetFileLength((mData + "/d").c_str(), false), 0u);
}

TEST_F(FileSystemTest, UpdateOnlyRefreshChangesKnownFilesAndAddsNone) {
    Write("known.txt", "12");
    ASSERT_TRUE(cFileSystem::CreateFileInfoCache(16, 0));
    cFileSystem::RefreshFileInfoCache(mData.c_str(), true, false);
    cFileInfoCache* cache = cFileSystem::GetFileInfoCache();
    std::string known = mData + "/known.txt";
    Write("known.txt", "12345");
    // Setting the time two days back makes the change certain and gives it a direction. A rewrite
    // alone could leave a time too close to the first to tell apart.
    std::filesystem::last_write_time(known, std::filesystem::file_time_type::clock::now() - std::chrono::hours(48));
    Write("new.txt", "n");
    // The file has already changed on disk, but the cache still answers with the time from the
    // first scan.
    uint64_t before = cache->GetFileTime(known.c_str(), false);
    cFileSystem::RefreshFileInfoCache(mData.c_str(), true, true);
    // The last argument of the refresh limits it to paths already recorded, so new.txt is skipped
    // while known.txt goes from 2 to 5 bytes.
    EXPECT_EQ(cache->GetNumActiveFileInfos(), 1);
    EXPECT_EQ(cache->GetFileLength(known.c_str(), false), 5u);
    EXPECT_EQ(cache->GetFileLength((mData + "/new.txt").c_str(), false), 0u);
    EXPECT_LT(cache->GetFileTime(known.c_str(), false), before);
    files::tFileInfo info;
    ASSERT_TRUE(files::GetInfo(known.c_str(), &info));
    // The cached time is the same value and unit that files::GetInfo reports, so the two can be
    // compared directly.
    EXPECT_EQ(cache->GetFileTime(known.c_str(), false), info.mLastWriteTime);

    cache->RemoveFile(known.c_str(), false);
    EXPECT_EQ(cache->GetFileLength(known.c_str(), false), 0u);
    EXPECT_EQ(cache->GetNumActiveFileInfos(), 1);  // the record stays, unreachable
}

TEST_F(FileSystemTest, SilencedLoggingStopsTimesComparisonsAndRemoval) {
    std::string path = Write("t.txt", "t");
    ASSERT_TRUE(cFileSystem::CreateFileInfoCache(16, 0));
    cFileSystem::RefreshFileInfoCache(mData.c_str(), true, false);
    cFileInfoCache* cache = cFileSystem::GetFileInfoCache();
    uint64_t before = files::GetSystemTimeAsFileTime();
    uint64_t unknown = cache->GetFileTime((mData + "/absent.txt").c_str(), false);
    // A path not in the cache gets the current system time, not 0. The exact value can't be known,
    // so it is bracketed between two clock readings.
    EXPECT_GE(unknown, before);
    EXPECT_LE(unknown, files::GetSystemTimeAsFileTime());
    EXPECT_NE(CompareFileTimes(1, files::UnixToFileTime(1, 0)), 0);
    {
        // The switch changes three results within this scope: the time of a recorded file becomes
        // 0, differing times compare as equal, and removal does nothing. Code that relies on any
        // of them behaves differently when logging is silenced.
        testsupport::cFinalSwitch silenced(1);
        EXPECT_EQ(cache->GetFileTime(path.c_str(), false), 0u);
        EXPECT_EQ(CompareFileTimes(1, files::UnixToFileTime(1, 0)), 0);
        cache->RemoveFile(path.c_str(), false);
    }
    // Checked after the scope has ended: the record is still found, so the removal had no effect.
    EXPECT_EQ(cache->GetFileLength(path.c_str(), false), 1u);
}

// Links to folders would make the data folder contain itself (or all of /proc); the scan lists a link
// to a folder without entering it, while a link to a file is that file.
TEST_F(FileSystemTest, ScanDoesNotFollowLinksToFolders) {
    Write("real.txt", "real");
    Write("sub/s.txt", "s");
    namespace fs = std::filesystem;
    // Two links to the folder itself make following them explode: the number of paths doubles at
    // every level, 2, 4, 8 and so on. The link under sub leads back up, which forms a loop through
    // a second folder.
    fs::create_directory_symlink(".", mData + "/a");
    fs::create_directory_symlink(".", mData + "/b");
    fs::create_directory_symlink("..", mData + "/sub/up");
    fs::create_directory_symlink("/proc/self", mData + "/p");
    // The target is relative to the folder that holds the link, so this leads to real.txt beside
    // it.
    fs::create_symlink("real.txt", mData + "/f.txt");
    ASSERT_TRUE(cFileSystem::CreateFileInfoCache(4096, 0));
    testing::internal::CaptureStdout();
    ASSERT_TRUE(cFileSystem::RefreshFileInfoCache(mData.c_str(), true, false));
    const std::string log = testing::internal::GetCapturedStdout();
    cFileInfoCache* cache = cFileSystem::GetFileInfoCache();
    // The three are real.txt, sub/s.txt and f.txt. The file link has a record of its own, with the
    // length of its target, 4.
    EXPECT_EQ(cache->GetNumActiveFileInfos(), 3);
    EXPECT_EQ(cache->GetFileLength((mData + "/f.txt").c_str(), false), 4u);
    EXPECT_EQ(cache->GetFileLength((mData + "/sub/s.txt").c_str(), false), 1u);
    EXPECT_NE(log.find("\\a\" is a link to a folder"), std::string::npos) << log;
}

// A pipe where a file is expected answers as a missing file does, and the load returns at once.
TEST_F(FileSystemTest, PipeInPlaceOfAFileLoadsAsMissing) {
    const std::string pipe = mData + "/cl.txt";
    ASSERT_EQ(std::system(("mkfifo '" + pipe + "'").c_str()), 0);
    // Starting at 1 shows that a failed load sets the size to 0 instead of leaving it alone.
    // Opening a pipe for reading normally blocks until something opens it for writing, so the load
    // has to recognise the pipe before it opens it.
    uint32_t size = 1;
    EXPECT_EQ(cFileSystem::LoadTextFile(pipe.c_str(), MAP_TEMP, 0, MEM_TEMP, 4, &size), nullptr);
    EXPECT_EQ(cFileSystem::LoadFile(pipe.c_str(), MAP_TEMP, 0, MEM_TEMP, 4, &size), nullptr);
    EXPECT_EQ(size, 0u);
}

TEST_F(FileSystemTest, PathsTooLongForTheCacheAreNotInIt) {
    ASSERT_TRUE(cFileSystem::CreateFileInfoCache(16, 0));
    std::string longPath(300, 'q');
    // An over-long path gives the same 0 as an unknown one, so callers need no separate check of
    // the length.
    EXPECT_EQ(cFileSystem::GetFileInfoCache()->GetFileLength(longPath.c_str(), false), 0u);
}

TEST_F(FileSystemTest, LoadsWholeFilesTextsAndParts) {
    std::string path = Write("load.txt", "0123456789");
    uint32_t size = 0;
    void* whole = cFileSystem::LoadFile(path.c_str(), MAP_TEMP, 0, MEM_TEMP, 4, &size);
    ASSERT_NE(whole, nullptr);
    // A plain load reports the file's 10 bytes and promises no terminator, so the text is built
    // with an explicit length.
    EXPECT_EQ(size, 10u);
    EXPECT_EQ(std::string(static_cast<char*>(whole), 10), "0123456789");
    FreeBlock(whole);

    char* text = cFileSystem::LoadTextFile(path.c_str(), MAP_TEMP, 0, MEM_TEMP, 4, &size);
    ASSERT_NE(text, nullptr);
    // The terminator that makes this a valid C string is not counted in the size, which is still
    // 10.
    EXPECT_EQ(size, 10u);
    EXPECT_STREQ(text, "0123456789");
    FreeBlock(text);

    // Offset 3 and length 4 select bytes 3 to 6, and the reported size is that of the part, not of
    // the file.
    void* part = cFileSystem::LoadFilePart(path.c_str(), 3, 4, MAP_TEMP, 0, MEM_TEMP, 4, &size);
    ASSERT_NE(part, nullptr);
    EXPECT_EQ(size, 4u);
    EXPECT_EQ(std::string(static_cast<char*>(part), 4), "3456");
    FreeBlock(part);
    // The three loads add up to 10 + 10 + 4 = 24 bytes. The total may include earlier loads, so
    // only a lower bound is checked.
    EXPECT_EQ(cFileSystem::GetTotalBytesLoaded() >= 24u, true);
    EXPECT_EQ(cFileSystem::LoadFile((mData + "/none").c_str(), MAP_TEMP, 0, MEM_TEMP, 4, &size), nullptr);
    // The size still held 4 from the part, so the failed load must have reset it.
    EXPECT_EQ(size, 0u);
    EXPECT_EQ(cFileSystem::GetFileLength(path.c_str(), false), 10u);
}

TEST(FileSystemPaths, FileNamesAndSeparators) {
    struct tCase {
        const char* mPath;
        const char* mName;
        int32_t mLastSeparator;
    } cases[] = {
        {"a/b\\c.txt", "c.txt", 3}, {"c.txt", "c.txt", 0}, {"dir/", "", 3}, {"/top", "top", 0}, {"\\", "", 0},
    };
    for (const tCase& c : cases) {
        EXPECT_STREQ(cFileSystem::GetFilenameWithoutPath(c.mPath), c.mName) << c.mPath;
        // Index 0 is returned both for a path without a separator and for one whose only separator
        // comes first: "c.txt" and "/top" give the same. Callers have to look at the character
        // itself to tell them apart.
        EXPECT_EQ(LastSeparatorIndex(c.mPath), c.mLastSeparator) << c.mPath;
    }
    char out[8];
    // The output is cut to fit: 7 characters and the terminator fill the 8 bytes, and the rest of
    // the path is dropped without an error.
    ConvertToBackslashes("a/b/c/d/e/f", out, sizeof(out));
    EXPECT_STREQ(out, "a\\b\\c\\d");
    char16_t wide[4];
    // The limit of 4 includes the terminator, so the second z is lost. Byte 0xE9 has to become
    // 0x00E9; widening it as a signed char would give 0xFFE9.
    WidenPath(wide, "a\xE9zz", 4);
    EXPECT_EQ(wide[0], u'a');
    EXPECT_EQ(wide[1], char16_t(0xE9));
    EXPECT_EQ(wide[3], 0);
}

TEST(FileSystemDisk, DirectOperations) {
    testsupport::cTempFolder folder;
    std::string path = folder.File("w.bin");
    EXPECT_TRUE(WriteWholeFile(path.c_str(), "abc", 3));
    EXPECT_EQ(GetFileSizeFromDisk(path.c_str()), 3u);
    EXPECT_TRUE(FileExistsOnDisk(folder.File("w.*").c_str()));  // a search, so wildcards match
    EXPECT_FALSE(WriteWholeFile(folder.File("no/dir/w.bin").c_str(), "abc", 3));
    // A write the disk cannot hold is a failure, not a success.
    if (std::filesystem::exists("/dev/full")) {
        // On Linux this device accepts being opened but fails writes for lack of space, which
        // tests the write's own result and not just that of the open. Systems without it skip the
        // check.
        EXPECT_FALSE(WriteWholeFile("/dev/full", "abc", 3));
    }

    cNamedBuffer buffer;
    buffer.SetData("named", 5);
    buffer.SetName(folder.File("named.bin").c_str());
    buffer.SetLocked(true);
    // A locked buffer refuses to save, although it has both data and a name.
    EXPECT_FALSE(buffer.Save());
    buffer.SetLocked(false);
    EXPECT_TRUE(buffer.Save());
    EXPECT_EQ(GetFileSizeFromDisk(folder.File("named.bin").c_str()), 5u);

    cTextOutputFile output;
    EXPECT_FALSE(output.Write("x", 1));
    ASSERT_TRUE(output.Open(folder.File("out.txt").c_str()));
    EXPECT_TRUE(output.Write("text", 4));
    // Closing comes before the size is read, so nothing is left waiting in the stream.
    output.Close();
    EXPECT_EQ(GetFileSizeFromDisk(folder.File("out.txt").c_str()), 4u);

    EXPECT_TRUE(DeleteFileByName(path.c_str()));
    EXPECT_FALSE(FileExistsOnDisk(path.c_str()));
    // A missing file has size 0, so the size alone doesn't tell it from an empty one.
    EXPECT_EQ(GetFileSizeFromDisk(path.c_str()), 0u);

    EXPECT_LT(CompareFileTimes(files::UnixToFileTime(100, 0), files::UnixToFileTime(100, 5000000)), 0);
    // 400 days after the epoch is in February 1971 at midnight, while 100 seconds is 00:01:40 on
    // the first day of 1970. The later date has the smaller time of day, so the date must weigh
    // more.
    EXPECT_GT(CompareFileTimes(files::UnixToFileTime(86400 * 400, 0), files::UnixToFileTime(100, 0)), 0);
    // Differences this small vanish: 100 and 200 in the second argument compare as equal, while 0
    // and 5000000 above do not.
    EXPECT_EQ(CompareFileTimes(files::UnixToFileTime(100, 100), files::UnixToFileTime(100, 200)), 0);
}

// The first line is a count and each further line a name and a number. The count is an upper limit
// on what is read: 9 with one line present gives 1, and 0 ignores the lines that follow. Carriage
// returns don't become part of a name or spoil a number.
TEST(FileTable, ParsesNamesAndNumbers) {
    struct tCase {
        const char* mText;
        int32_t mCount;
        std::vector<std::pair<const char*, int32_t>> mValues;
    } cases[] = {
        {"2\nalpha,10\nbeta,-3\n", 2, {{"alpha", 10}, {"beta", -3}, {"gamma", -1}}},
        {"2\r\nalpha,10\r\nbeta,7\r\n", 2, {{"alpha", 10}, {"beta", 7}}},
        {"9\nonly,1\n", 1, {{"only", 1}}},         // the count clamped to the lines present
        {"3\na,1\nnocomma", 2, {{"nocomma", 0}}},  // the rest of the text is the name
        {"0\na,1\n", 0, {{"a", -1}}},
        {"", 0, {{"a", -1}}},
    };
    for (const tCase& c : cases) {
        cFileTable table;
        table.Parse(c.mText);
        EXPECT_EQ(table.GetCount(), c.mCount) << c.mText;
        for (const auto& [name, value] : c.mValues) {
            EXPECT_EQ(table.GetValue(name), value) << c.mText << " " << name;
            // Only -1 stands for an absent name; other negative values such as -3 are ordinary
            // entries. A line without a comma is stored with value 0, so it counts as present.
            EXPECT_EQ(table.Contains(name), value != -1 || std::string(name) == "nocomma") << name;
        }
    }
    cFileTable never;
    // A table that was never parsed can be queried and answers as an empty one.
    EXPECT_EQ(never.GetValue("a"), -1);
}

TEST_F(FileSystemTest, FileTableLoadsFromDisk) {
    std::string path = Write("table.txt", "2\nfirst,5\nsecond,6\n");
    cFileTable table;
    ASSERT_TRUE(table.Load(path.c_str()));
    EXPECT_EQ(table.GetValue("second"), 6);
    EXPECT_FALSE(table.Load((mData + "/none.txt").c_str()));
}

}  // namespace

namespace {

TEST_F(FileSystemTest, LoadedArchivesAreSearchedFirst) {
    std::string archivePath = mFolder.File("test.big");
    std::vector<uint8_t> packedText = bigfixtures::TextLike(5000);
    std::vector<uint8_t> image =
        bigfixtures::WriteArchive(archivePath, {{"arch.txt", bigfixtures::Bytes("from the archive")},
                                                {"packed.txt", packedText, 4, BIG_FILE_COMPRESSION_ZLIB}});
    ASSERT_FALSE(image.empty());
    cBigFile archive;
    ASSERT_TRUE(archive.SetBuffer(archivePath.c_str(), image.data(), image.size(), false, true));
    // Registration takes the address of a local object, so each archive is unregistered by the
    // same address before the test ends. Left registered, it would be searched after its
    // destruction.
    ASSERT_TRUE(RegisterLoadedBigFile(&archive));

    uint32_t size = 0;
    char* text = cFileSystem::LoadTextFile("arch.txt", MAP_TEMP, 0, MEM_TEMP, 4, &size);
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(size, 16u);
    EXPECT_STREQ(text, "from the archive");
    FreeBlock(text);

    // A part is the range asked for, not the whole entry.
    void* part = cFileSystem::LoadFilePart("arch.txt", 5, 3, MAP_TEMP, 0, MEM_TEMP, 4, &size);
    ASSERT_NE(part, nullptr);
    EXPECT_EQ(size, 3u);
    EXPECT_EQ(std::string(static_cast<char*>(part), 3), "the");
    FreeBlock(part);

    void* packed = cFileSystem::LoadFile("packed.txt", MAP_TEMP, 0, MEM_TEMP, 4, &size);
    ASSERT_NE(packed, nullptr);
    // This stops the test on a mismatch, because the comparison below reads size bytes from both
    // buffers. The size reported is the unpacked 5000, not the packed length.
    ASSERT_EQ(size, packedText.size());
    EXPECT_EQ(std::memcmp(packed, packedText.data(), size), 0);
    FreeBlock(packed);

    char buffer[8] = {};
    // The range load takes the address of a pointer, here one already set to the caller's buffer,
    // and fills that memory. The pointer is set again before each later call.
    void* into = buffer;
    // Offsets into a compressed entry count unpacked bytes, so 100 means byte 100 of the original
    // text.
    ASSERT_TRUE(LoadFileRangeBlocking("packed.txt", 100, 8, &into));
    EXPECT_EQ(std::memcmp(buffer, packedText.data() + 100, 8), 0);
    UnregisterLoadedBigFile(&archive);
    // No file called arch.txt exists outside the archive, so the load fails once the archive is
    // unregistered. The earlier loads therefore came from it.
    EXPECT_EQ(cFileSystem::LoadFile("arch.txt", MAP_TEMP, 0, MEM_TEMP, 4, &size), nullptr);

    // An archive held as its header only: entries come from its file, stored ones as just the range.
    cBigFile header;
    ASSERT_TRUE(header.LoadHeader(archivePath.c_str(), MAP_MISC, 0, MEM_PERM));
    ASSERT_TRUE(RegisterLoadedBigFile(&header));
    char stored[3] = {};
    into = stored;
    ASSERT_TRUE(LoadFileRangeBlocking("arch.txt", 9, 3, &into));
    // The range starts after "from the ", which is 9 characters long, and there is no terminator,
    // so the length is given.
    EXPECT_EQ(std::string(stored, 3), "arc");
    into = buffer;
    ASSERT_TRUE(LoadFileRangeBlocking("packed.txt", 4000, 8, &into));
    EXPECT_EQ(std::memcmp(buffer, packedText.data() + 4000, 8), 0);
    UnregisterLoadedBigFile(&header);
}

}  // namespace
