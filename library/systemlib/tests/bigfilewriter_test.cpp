// The archive writer: the exact layout it writes, its refusals, and in-memory additions.
#include "library/systemlib/common/bigfilewriter.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "library/systemlib/common/asyncfilesystem.h"
#include "library/systemlib/common/bigfile.h"
#include "library/systemlib/common/hash.h"
#include "library/systemlib/testing/testsupport.h"
#include "library/systemlib/tests/bigfile_fixtures.h"
#include "platform/files/files.h"

namespace {

using namespace bigfixtures;
using testsupport::cAssertRecorder;
using testsupport::cTempFolder;

// Gives a test a folder of its own and an empty assertion record. The record is reached through
// static calls and so outlives a test, which is why it is cleared on both sides: a refusal
// provoked here must not show up in the counts of whatever runs next.
class BigFileWriterTest : public ::testing::Test {
protected:
    void SetUp() override { cAssertRecorder::Clear(); }
    void TearDown() override { cAssertRecorder::Clear(); }
    cTempFolder mFolder;
};

// Reads count consecutive little-endian words starting at a byte offset, so a header or table
// entry can be compared as one list. The caller must make sure offset + 4 * count lies within the
// bytes.
std::vector<uint32_t> Words(const std::vector<uint8_t>& bytes, size_t offset, size_t count) {
    std::vector<uint32_t> words;
    for (size_t i = 0; i < count; ++i) words.push_back(Le32(bytes, offset + 4 * i));
    return words;
}

// Pins down the format byte by byte. The header takes 24 bytes and the one table entry 28, so the
// names start at 52. "a.txt" with its terminator takes 6 bytes and ends at 58. The data needs a
// multiple of 16, so it starts at 64, and its 5 bytes end the file at 69.
TEST_F(BigFileWriterTest, OneFileLayout) {
    std::vector<uint8_t> file = WriteArchive(mFolder.File("one.big"), {{"a.txt", Bytes("hello"), 16}});
    ASSERT_EQ(file.size(), 69u);
    EXPECT_EQ(Words(file, 0, 6), (std::vector<uint32_t>{0x03040506u, 58, 69, 1, 24, 52}));
    // The entry's words in order: name offset, case-insensitive name hash, two sizes that are
    // equal because nothing is compressed, data offset, alignment and compression method.
    EXPECT_EQ(Words(file, 24, 7), (std::vector<uint32_t>{52, HashNameNoCase("a.txt"), 5, 5, 64, 16, 0}));
    EXPECT_EQ(std::string(file.begin() + 52, file.begin() + 58), std::string("a.txt\0", 6));
    // The gap between the end of the names and the aligned data must be zero filled, so the output
    // does not depend on leftover memory.
    EXPECT_EQ(std::vector<uint8_t>(file.begin() + 58, file.begin() + 64), std::vector<uint8_t>(6, 0));
    EXPECT_EQ(std::string(file.begin() + 64, file.end()), "hello");
}

// With two entries the table ends at 24 + 2 * 28 = 80 and the names at 84. The first data is
// already aligned there and ends at 87; the second moves up to 88, the next multiple of 8, and
// ends the file at 93. Padding goes before an entry's data, not after the last one.
TEST_F(BigFileWriterTest, EntriesAlignedByTheirOwnAlignmentWithoutTrailingPadding) {
    std::vector<uint8_t> file =
        WriteArchive(mFolder.File("two.big"), {{"a", Bytes("aaa"), 4}, {"b", Bytes("bbbbb"), 8}});
    ASSERT_EQ(file.size(), 93u);
    EXPECT_EQ(Le32(file, 4), 84u);
    EXPECT_EQ(Le32(file, 8), 93u);
    EXPECT_EQ(Le32(file, 24 + 16), 84u);
    EXPECT_EQ(Le32(file, 52 + 16), 88u);
    EXPECT_EQ(Le32(file, 24 + 0), 80u);  // names one after another after the table
    EXPECT_EQ(Le32(file, 52 + 0), 82u);
    cBigFile bigFile(file.data(), file.size(), false);
    ASSERT_EQ(bigFile.GetNumFiles(), 2);
    // The lookup uses "B" for an entry written as "b", so it also covers the case-insensitive name
    // hash.
    EXPECT_EQ(DataTextByName(bigFile, "B"), "bbbbb");
}

TEST_F(BigFileWriterTest, CompressedEntriesRoundTripThroughTheReader) {
    // The two inputs differ in kind, repetitive text and random bytes, so the round trip is tested
    // on data that packs well and on data that hardly packs at all.
    const std::vector<uint8_t> text = TextLike(40000), binary = Random(70000, 3);
    std::vector<uint8_t> file =
        WriteArchive(mFolder.File("packed.big"), {{"text.txt", text, 2048, BIG_FILE_COMPRESSION_ZLIB},
                                                  {"binary.bin", binary, 16, BIG_FILE_COMPRESSION_ZLIB},
                                                  {"plain", Bytes("p"), 1}});
    ASSERT_FALSE(file.empty());
    cBigFile bigFile(file.data(), file.size(), false);
    ASSERT_EQ(bigFile.GetNumFiles(), 3);
    // Stops before the third entry on purpose: "plain" is stored uncompressed, so the size prefix
    // and the buffer ownership checked below do not apply to it.
    for (int32_t i = 0; i < 2; ++i) {
        const std::vector<uint8_t>& expected = i == 0 ? text : binary;
        tBigFileEntry entry;
        ASSERT_TRUE(bigFile.GetEntry(i, &entry));
        EXPECT_EQ(entry.mCompression, 1u);
        EXPECT_EQ(entry.mUncompressedSize, expected.size());
        EXPECT_EQ(entry.mDataOffset % entry.mAlignment, 0u);
        // A compressed entry's stored bytes begin with the uncompressed size in big-endian order,
        // unlike the little-endian words of the header and table.
        EXPECT_EQ(ReadBigEndian32(file.data() + entry.mDataOffset), expected.size());
        uint32_t size = 0;
        void* data = bigFile.GetFileData(i, &size);
        ASSERT_NE(data, nullptr);
        EXPECT_EQ(size, expected.size());
        EXPECT_EQ(std::memcmp(data, expected.data(), size), 0);
        // Unpacked data comes in a new array that belongs to the caller, so it has to be released
        // with delete[] as bytes.
        delete[] static_cast<uint8_t*>(data);
    }
    EXPECT_EQ(cAssertRecorder::Count(), 0u);
}

// Runs the invalid adds against one construction and then a valid one, which shows that a refusal
// leaves the construction usable. Because only one of the two announced files arrives, the end
// must return false and still leave a consistent file behind.
TEST_F(BigFileWriterTest, RefusedAddsWriteNothingAndTheEndReportsThem) {
    const std::string path = mFolder.File("refused.big");
    // The announced names fix the space reserved for names: "one" and "two" with their terminators
    // make 8 bytes. The 18 characters of the overlong name below cannot fit in that.
    const char* names[] = {"one", "two"};
    tBigFileConstruction* construction = BeginBigFileConstruction(path.c_str(), 2, names);
    ASSERT_NE(construction, nullptr);
    const uint8_t data[4] = {1, 2, 3, 4};
    struct {
        const char* what;
        const char* name;
        const void* data;
        int32_t size;
        int32_t alignment;
        uint32_t compression;
        const char* assertion;
    } cases[] = {
        {"null data", "one", nullptr, 4, 4, 0, "(data != NULL) && (len > 0) && (alignment > 0)"},
        {"empty", "one", data, 0, 4, 0, "(data != NULL) && (len > 0) && (alignment > 0)"},
        {"alignment zero", "one", data, 4, 0, 0, "(data != NULL) && (len > 0) && (alignment > 0)"},
        {"alignment three", "one", data, 4, 3, 0, "power of two"},
        {"name too long", "a-much-longer-name", data, 4, 4, 0, "Out of filename space"},
        {"unknown method", "one", data, 4, 4, 2, "(data_to_write != NULL) && (data_len_to_write > 0)"},
    };
    for (const auto& c : cases) {
        // Several cases expect the same assertion text, so without this an earlier case could
        // satisfy the check of a later one.
        cAssertRecorder::Clear();
        EXPECT_FALSE(AddDataToBigFile(construction, c.name, c.size, c.data, c.alignment, c.compression)) << c.what;
        EXPECT_TRUE(cAssertRecorder::Saw(c.assertion)) << c.what;
        EXPECT_EQ(construction->mNumFilesAdded, 0) << c.what;
    }
    cAssertRecorder::Clear();
    ASSERT_TRUE(AddDataToBigFile(construction, "one", 4, data, 4, 0));
    uint32_t total = 0;
    EXPECT_FALSE(EndBigFileConstruction(construction, &total));
    EXPECT_TRUE(cAssertRecorder::Saw("Wrong number of files added to bigfile"));
    // The size is written and the file closed all the same.
    std::vector<uint8_t> file = ReadFile(path);
    // The header, two entries and 8 bytes of names end at 24 + 56 + 8 = 88. That is already a
    // multiple of 4, so the 4 data bytes follow without padding and the total is 92.
    EXPECT_EQ(total, Le32(file, 4) + 4);
    EXPECT_EQ(Le32(file, 8), total);
    EXPECT_EQ(file.size(), total);
    // Nothing of the refused adds reached the file: the second entry is still all zero.
    EXPECT_EQ(Words(file, 24 + 28, 7), std::vector<uint32_t>(7, 0));
}

// The limit is the count given at the beginning, not the length of the name array, which holds two
// names here. The refused add does not count, so one of one file was added and the end succeeds.
TEST_F(BigFileWriterTest, MoreAddsThanAnnouncedAreRefused) {
    const std::string path = mFolder.File("more.big");
    const char* names[] = {"x", "y"};
    tBigFileConstruction* construction = BeginBigFileConstruction(path.c_str(), 1, names);
    ASSERT_NE(construction, nullptr);
    EXPECT_TRUE(AddDataToBigFile(construction, "x", 1, "1", 4, 0));
    EXPECT_FALSE(AddDataToBigFile(construction, "y", 1, "2", 4, 0));
    EXPECT_TRUE(cAssertRecorder::Saw("bigfile_construct->mNumFilesAdded < bigfile_construct->mNumFilesToAdd"));
    // Drops the expected assertion, so that the zero count at the end covers finishing the archive
    // and reading it back.
    cAssertRecorder::Clear();
    EXPECT_TRUE(EndBigFileConstruction(construction, nullptr));
    std::vector<uint8_t> file = ReadFile(path);
    cBigFile bigFile(file.data(), file.size(), false);
    EXPECT_EQ(bigFile.GetNumFiles(), 1);
    EXPECT_EQ(cAssertRecorder::Count(), 0u);
}

// Two different outcomes: a path that cannot be created gives null and nothing to end, while a
// file count of zero asserts but still returns a construction that must be ended.
TEST_F(BigFileWriterTest, BeginFailsWithoutAFileAndAssertsWithoutFiles) {
    const char* names[] = {"a"};
    EXPECT_EQ(BeginBigFileConstruction(mFolder.File("missing/dir/x.big").c_str(), 1, names), nullptr);
    tBigFileConstruction* construction = BeginBigFileConstruction(mFolder.File("none.big").c_str(), 0, names);
    EXPECT_TRUE(cAssertRecorder::Saw("num_files > 0"));
    ASSERT_NE(construction, nullptr);  // the file is still created
    cAssertRecorder::Clear();
    // Zero files added matches zero announced, so the end has nothing to complain about.
    EXPECT_TRUE(EndBigFileConstruction(construction, nullptr));
}

// ---- In-memory additions ----

class BigFileAddTest : public BigFileWriterTest {
protected:
    // Opens an image with one plain entry at index 0 and one compressed entry at index 1. The
    // tests below rely on these positions, and on later additions starting at index 2.
    void SetUp() override {
        BigFileWriterTest::SetUp();
        mImage =
            WriteArchive(mFolder.File("base.big"), {{"base.txt", Bytes("base"), 4}, {"packed", TextLike(5000), 16, 1}});
        ASSERT_TRUE(mBigFile.SetBuffer("base.big", mImage.data(), mImage.size(), false, true));
    }
    // Returns an entry's contents as text, or a marker for a missing name so that it cannot be
    // confused with empty data. The archive says whether GetFileData makes a copy for this entry;
    // only a copy may be deleted, since otherwise the pointer does not belong to the caller. The
    // text is built before the copy is freed.
    std::string Data(const char* name) {
        uint32_t size = 0;
        int32_t index = 0;
        if (!mBigFile.FindFile(name, &index)) return "<absent>";
        const bool copied = mBigFile.IsFileDataCopied(index);
        void* data = mBigFile.GetFileData(index, &size);
        std::string text(static_cast<char*>(data), size);
        if (copied) delete[] static_cast<uint8_t*>(data);
        return text;
    }
    std::vector<uint8_t> mImage;
    cBigFile mBigFile;
};

// Adding to the image makes the table and names grow, which moves the data that follows. The test
// checks that old entries stay readable and that a compressed one is carried over byte for byte
// instead of being packed again.
TEST_F(BigFileAddTest, AddFileRebuildsAndKeepsCompressedEntriesCompressed) {
    tBigFileEntry before;
    ASSERT_TRUE(mBigFile.GetEntry(1, &before));
    // Keeps the packed bytes from before the additions, as the reference for the comparison
    // further down.
    std::vector<uint8_t> storedBefore(mImage.begin() + before.mDataOffset,
                                      mImage.begin() + before.mDataOffset + before.mStoredSize);

    ASSERT_TRUE(mBigFile.AddFile("new.txt", 3, "new", 32, 0));
    // The source vector is gone once this statement ends, so the later read only works if the
    // archive took the bytes during the call.
    ASSERT_TRUE(mBigFile.AddFile("dir/more.txt", 5000, TextLike(5000, 9).data(), 8, 1));
    ASSERT_EQ(mBigFile.GetNumFiles(), 4);
    EXPECT_EQ(Data("new.txt"), "new");
    EXPECT_EQ(Data("base.txt"), "base");
    EXPECT_EQ(Data("dir/more.txt"), std::string(reinterpret_cast<const char*>(TextLike(5000, 9).data()), 5000));
    EXPECT_STREQ(mBigFile.GetFileName(3), "dir/more.txt");

    tBigFileEntry after;
    // The entry has to be fetched again, because its data offset from before the additions no
    // longer has to be right.
    ASSERT_TRUE(mBigFile.GetEntry(1, &after));
    EXPECT_EQ(after.mCompression, 1u);
    EXPECT_EQ(after.mStoredSize, before.mStoredSize);
    EXPECT_EQ(std::memcmp(mBigFile.GetImage() + after.mDataOffset, storedBefore.data(), storedBefore.size()), 0);
    tBigFileEntry added;
    ASSERT_TRUE(mBigFile.GetEntry(2, &added));
    EXPECT_EQ(added.mDataOffset % 32, 0u);
    // The image buffer may be larger than the archive in it, so the size in the header is a lower
    // bound here and not an exact match.
    EXPECT_GE(mBigFile.GetImageSize(), mBigFile.GetHeader().mTotalSize);

    // Refusals change nothing.
    EXPECT_FALSE(mBigFile.AddFile("bad", 3, "bad", 3, 0));
    EXPECT_FALSE(mBigFile.AddFile("bad", 3, nullptr, 4, 0));
    EXPECT_FALSE(mBigFile.AddFile("bad", 3, "bad", 4, 2));
    EXPECT_EQ(mBigFile.GetNumFiles(), 4);
    // The arguments of the next add are valid by themselves, so its refusal comes from the add
    // mode alone.
    mBigFile.SetAddMode(5);
    EXPECT_FALSE(mBigFile.AddFile("bad", 3, "bad", 4, 0));
    EXPECT_EQ(mBigFile.GetNumFiles(), 4);
}

TEST_F(BigFileAddTest, AdditionsNeedAWholeVersionTwoImage) {
    // The word at offset 4 is the length up to the end of the names, so this archive is given the
    // header, table and names but no file data. There is nothing to rebuild an image from, and
    // both ways of adding must refuse.
    cBigFile header(mImage.data(), Le32(mImage, 4), true);
    EXPECT_FALSE(header.AddFile("x", 1, "x", 4, 0));
    EXPECT_FALSE(header.CollectFile("x", 1, "x", 4, 0));
    std::vector<uint8_t> old = RawArchive(1, {{"x", Bytes("x")}});
    cBigFile versionOne(old.data(), old.size(), false);
    EXPECT_FALSE(versionOne.AddFile("y", 1, "y", 4, 0));
    EXPECT_EQ(versionOne.GetNumFiles(), 1);
    cBigFile empty;
    EXPECT_FALSE(empty.AddFile("y", 1, "y", 4, 0));
}

// In add mode 1 AddFile puts the file in the collected list, just as CollectFile does, and the
// table keeps its two entries. Flushing moves the collected files into the image, which then has 2
// + 2 = 4 entries and an empty list.
TEST_F(BigFileAddTest, CollectedFilesAreFoundUntilFlushed) {
    mBigFile.SetAddMode(1);
    ASSERT_TRUE(mBigFile.AddFile("Collected.txt", 9, "collected", 4, 0));
    ASSERT_TRUE(mBigFile.CollectFile("packed2", 5000, TextLike(5000, 4).data(), 4, 1));
    EXPECT_EQ(mBigFile.GetNumCollectedFiles(), 2);
    EXPECT_EQ(mBigFile.GetNumFiles(), 2);

    uint32_t size = 0;
    const void* collected = mBigFile.FindCollectedFile("Collected.txt", &size);
    ASSERT_NE(collected, nullptr);
    EXPECT_EQ(std::string(static_cast<const char*>(collected), size), "collected");
    EXPECT_EQ(mBigFile.FindCollectedFile("collected.txt", &size), nullptr);  // exact names only
    const void* packed = mBigFile.FindCollectedFile("packed2", &size);
    ASSERT_NE(packed, nullptr);
    EXPECT_EQ(ReadBigEndian32(packed), 5000u);  // collected compressed, so the stored form
    EXPECT_EQ(DataTextByName(mBigFile, "Collected.txt"), "collected");

    ASSERT_TRUE(mBigFile.FlushCollectedFiles());
    EXPECT_EQ(mBigFile.GetNumCollectedFiles(), 0);
    EXPECT_EQ(mBigFile.FindCollectedFile("Collected.txt", &size), nullptr);
    // Once flushed, the file is found through the table, where case no longer matters, in contrast
    // to the exact match among collected files.
    EXPECT_TRUE(mBigFile.FindFile("collected.TXT", nullptr));
    EXPECT_EQ(mBigFile.GetNumFiles(), 4);
    EXPECT_EQ(Data("packed2"), std::string(reinterpret_cast<const char*>(TextLike(5000, 4).data()), 5000));
    EXPECT_FALSE(mBigFile.FlushCollectedFiles());  // nothing left to flush
}

// A nested archive can be opened from a file that is still waiting in the collected list, with no
// flush beforehand. The inner image is collected uncompressed.
TEST_F(BigFileAddTest, NestedArchiveFromACollectedFile) {
    std::vector<uint8_t> inner = RawArchive(2, {{"deep", Bytes("deep")}}, {HashNameNoCase("deep")});
    mBigFile.SetAddMode(1);
    ASSERT_TRUE(mBigFile.CollectFile("inner.big", static_cast<uint32_t>(inner.size()), inner.data(), 4, 0));
    cBigFile nested;
    ASSERT_TRUE(nested.OpenNested(&mBigFile, "inner.big"));
    EXPECT_EQ(DataTextByName(nested, "deep"), "deep");
}

}  // namespace

// ---- Additions from disk, through the file system ----

namespace {

class BigFileDiskAddTest : public BigFileAddTest {
protected:
    // The threads and the file system come up before the base fixture and the source files. If an
    // assertion fails in here, the test body is skipped but TearDown still runs.
    void SetUp() override {
        InitThreads();
        files::SetSectorSize(512);
        ASSERT_NE(CreateAsyncFileSystem(288), nullptr);
        BigFileAddTest::SetUp();
        std::filesystem::create_directories(mFolder.File("src"));
        mTexture = TextLike(9000, 21);
        ASSERT_TRUE(WriteFile(mFolder.File("src/tex.dds"), mTexture));
        ASSERT_TRUE(WriteFile(mFolder.File("src/small.txt"), Bytes("small")));
    }
    // Undoes SetUp in reverse: the file system goes before the threads that were started ahead of
    // it.
    void TearDown() override {
        BigFileAddTest::TearDown();
        DestroyAsyncFileSystem();
        files::SetSectorSize(0);
        ShutdownThreads();
    }
    std::vector<uint8_t> mTexture;
};

// The entry is named after the last part of the path, without its folders. The failed load comes
// first to show that it does not use up the single announced place: the real file still fits and
// the end succeeds.
TEST_F(BigFileDiskAddTest, FileWriterAddsFilesFromDiskUnderTheirFileName) {
    const std::string path = mFolder.File("disk.big");
    const std::string source = mFolder.File("src/tex.dds");
    const char* names[] = {source.c_str()};
    tBigFileConstruction* construction = BeginBigFileConstruction(path.c_str(), 1, names);
    ASSERT_NE(construction, nullptr);
    EXPECT_FALSE(AddFileToBigFile(construction, mFolder.File("src/missing").c_str(), 16, 0));
    EXPECT_TRUE(cAssertRecorder::Saw("Unable to load file to add to bigfile."));
    cAssertRecorder::Clear();
    EXPECT_TRUE(AddFileToBigFile(construction, source.c_str(), 16, 1));
    EXPECT_TRUE(EndBigFileConstruction(construction, nullptr));
    std::vector<uint8_t> file = ReadFile(path);
    cBigFile bigFile(file.data(), file.size(), false);
    EXPECT_STREQ(bigFile.GetFileName(0), "tex.dds");
    uint32_t size = 0;
    void* data = bigFile.GetFileData(0, &size);
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(std::vector<uint8_t>(static_cast<uint8_t*>(data), static_cast<uint8_t*>(data) + size), mTexture);
    delete[] static_cast<uint8_t*>(data);
}

// A line is either "path = name" or just a path, in which case the file name alone becomes the
// entry name. Blanks and tabs around the '=' belong to neither side. Entries follow the order of
// the lines, so they land at indices 2, 3 and 4 behind the two of the base image.
TEST_F(BigFileDiskAddTest, AddFilesNamesEntriesFromTheirLines) {
    const std::string source = mFolder.File("src/tex.dds");
    const std::string named = source + " = textures/tex.dds";
    const std::string small = mFolder.File("src/small.txt") + "\t=\t  notes/small.txt";
    const char* lines[] = {named.c_str(), source.c_str(), small.c_str()};
    // Takes copies of the text, not of the pointers, so that a parser writing terminators into the
    // caller's lines would be noticed.
    const std::string before[] = {lines[0], lines[1], lines[2]};
    const uint32_t alignments[] = {2048, 16, 4};
    const uint32_t compressions[] = {1, 0, 0};
    ASSERT_TRUE(mBigFile.AddFiles(lines, alignments, compressions, 3));
    for (int i = 0; i < 3; ++i) EXPECT_EQ(before[i], lines[i]);  // the caller's lines are left alone
    ASSERT_EQ(mBigFile.GetNumFiles(), 5);
    EXPECT_STREQ(mBigFile.GetFileName(2), "textures/tex.dds");
    EXPECT_STREQ(mBigFile.GetFileName(3), "tex.dds");
    EXPECT_STREQ(mBigFile.GetFileName(4), "notes/small.txt");
    tBigFileEntry entry;
    ASSERT_TRUE(mBigFile.GetEntry(2, &entry));
    EXPECT_EQ(entry.mCompression, 1u);
    EXPECT_EQ(entry.mDataOffset % 2048, 0u);
    EXPECT_EQ(entry.mUncompressedSize, mTexture.size());
    EXPECT_EQ(Data("textures/tex.dds"), std::string(mTexture.begin(), mTexture.end()));
    EXPECT_EQ(Data("tex.dds"), std::string(mTexture.begin(), mTexture.end()));
    EXPECT_EQ(Data("notes/small.txt"), "small");
    EXPECT_EQ(Data("base.txt"), "base");

    // With the keep-path flag a line without '=' keeps its path as the name.
    mBigFile.SetKeepPath(true);
    const std::string smallPath = mFolder.File("src/small.txt");
    const char* keep[] = {smallPath.c_str(), ""};
    // The arrays run in parallel, so the empty line needs an alignment too, even though no entry
    // comes of it.
    const uint32_t keepAlignments[] = {4, 4};
    ASSERT_TRUE(mBigFile.AddFilesUncompressed(keep, keepAlignments, 2));  // the empty line adds nothing
    ASSERT_EQ(mBigFile.GetNumFiles(), 6);
    EXPECT_STREQ(mBigFile.GetFileName(5), smallPath.c_str());
}

// The good file is listed first, yet the count stays at 2: a list is added as a whole or not at
// all. The single add afterwards shows that the archive still accepts files after such a failure.
TEST_F(BigFileDiskAddTest, AMissingListedFileFailsTheWholeAdd) {
    const std::string good = mFolder.File("src/small.txt");
    const std::string missing = mFolder.File("src/none.txt");
    const char* lines[] = {good.c_str(), missing.c_str()};
    const uint32_t alignments[] = {4, 4};
    EXPECT_FALSE(mBigFile.AddFilesUncompressed(lines, alignments, 2));
    EXPECT_EQ(mBigFile.GetNumFiles(), 2);
    EXPECT_EQ(Data("base.txt"), "base");
    EXPECT_TRUE(mBigFile.AddFileFromDisk(good.c_str(), 8, 1));
    EXPECT_EQ(Data("small.txt"), "small");
    EXPECT_FALSE(mBigFile.AddFileFromDisk(missing.c_str(), 8, 0));
    cAssertRecorder::Clear();
}

}  // namespace
