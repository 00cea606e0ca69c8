// The archive reader: versions, lookup, in-memory data, validation of hostile images, the registry,
// image copies, nested archives and the name indexes.
#include "library/systemlib/common/bigfile.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "library/systemlib/common/hash.h"
#include "library/systemlib/common/hashlist.h"
#include "library/systemlib/testing/testsupport.h"
#include "library/systemlib/tests/bigfile_fixtures.h"

namespace {

using namespace bigfixtures;
using testsupport::cAssertRecorder;

// The assert recorder is static and shared between tests. Clearing it before and after each one
// lets a test check the count or the messages without seeing those of its neighbours.
class BigFileTest : public ::testing::Test {
protected:
    void SetUp() override { cAssertRecorder::Clear(); }
    void TearDown() override { cAssertRecorder::Clear(); }
};

// The description reported when there is no such entry. Most fields are null or zero, but the hash
// is 0xFFFFFFFF and the alignment 4, so a check for zeroes alone would not do.
void ExpectAbsent(const tBigFileInfo& info) {
    EXPECT_EQ(info.mBigFile, nullptr);
    EXPECT_EQ(info.mName, nullptr);
    EXPECT_EQ(info.mNameHash, 0xFFFFFFFFu);
    EXPECT_EQ(info.mStoredSize, 0u);
    EXPECT_EQ(info.mUncompressedSize, 0u);
    EXPECT_EQ(info.mDataOffset, 0u);
    EXPECT_EQ(info.mAlignment, 4u);
}

TEST_F(BigFileTest, ResetObjectReportsTheDefaults) {
    cBigFile bigFile;
    EXPECT_EQ(bigFile.GetVersion(), BIG_FILE_VERSION_LATEST);
    EXPECT_EQ(bigFile.GetNumFiles(), 0);
    // Starts at a value the lookup would not give, to show that a miss writes 0 instead of leaving
    // the argument alone. The size below starts at 9 for the same reason.
    int32_t index = 5;
    EXPECT_FALSE(bigFile.FindFile("a.txt", &index));
    EXPECT_EQ(index, 0);
    EXPECT_EQ(bigFile.GetAlignment(0), 4u);
    ExpectAbsent(bigFile.GetFileInfo(0));
    uint32_t size = 9;
    EXPECT_EQ(bigFile.GetFileData(0, &size), nullptr);
    EXPECT_EQ(size, 0u);

    // A null image of size zero counts as no archive at all: the object keeps the latest version
    // number and nothing is reported. A refused image gives BIG_FILE_VERSION_INVALID instead.
    cBigFile fromNull(nullptr, 0, false);
    EXPECT_EQ(fromNull.GetVersion(), BIG_FILE_VERSION_LATEST);
    EXPECT_EQ(cAssertRecorder::Count(), 0u);
}

TEST_F(BigFileTest, ReadsEveryVersion) {
    const std::vector<uint8_t> plain = Bytes("plain bytes");
    const std::vector<uint8_t> text = TextLike(3000);
    // One plain and one compressed entry, with different alignments, so that a field read from the
    // wrong table position shows up in at least one of them.
    const std::vector<tEntry> entries = {{"Plain.txt", plain, 4, BIG_FILE_COMPRESSION_NONE},
                                         {"packed.dat", text, 16, BIG_FILE_COMPRESSION_ZLIB}};
    // The same entries are laid out in each format. RawArchive uses the hashes for version 2 only.
    for (int32_t version = 0; version <= 2; ++version) {
        SCOPED_TRACE(version);
        std::vector<uint8_t> image =
            RawArchive(version, entries, {HashNameNoCase("Plain.txt"), HashNameNoCase("packed.dat")});
        cBigFile bigFile(image.data(), image.size(), false);
        ASSERT_EQ(bigFile.GetVersion(), version);
        ASSERT_EQ(bigFile.GetNumFiles(), 2);

        int32_t index = -1;
        ASSERT_TRUE(bigFile.FindFile("plain.TXT", &index));
        EXPECT_EQ(index, 0);
        uint32_t size = 0;
        // For a plain entry the pointer leads into the image itself, as IsFileDataCopied reports,
        // so it must not be deleted.
        const uint8_t* data = static_cast<const uint8_t*>(bigFile.GetFileData(0, &size));
        ASSERT_NE(data, nullptr);
        EXPECT_EQ(std::vector<uint8_t>(data, data + size), plain);
        EXPECT_FALSE(bigFile.IsFileDataCopied(0));

        ASSERT_TRUE(bigFile.FindFile("packed.dat", &index));
        EXPECT_EQ(index, 1);
        EXPECT_EQ(bigFile.GetCompression(1), BIG_FILE_COMPRESSION_ZLIB);
        EXPECT_EQ(bigFile.GetAlignment(1), 16u);
        EXPECT_TRUE(bigFile.IsFileDataCopied(1));
        // A compressed entry is unpacked into a new block that the caller owns, hence the delete[]
        // below. Check IsFileDataCopied before deciding whether to free.
        void* block = bigFile.GetFileData(1, &size);
        ASSERT_NE(block, nullptr);
        EXPECT_EQ(size, text.size());
        EXPECT_EQ(std::memcmp(block, text.data(), size), 0);
        delete[] static_cast<uint8_t*>(block);

        // Versions 0 and 1 hash the name as they read it.
        tBigFileInfo info = bigFile.GetFileInfo(1);
        EXPECT_EQ(info.mBigFile, &bigFile);
        EXPECT_STREQ(info.mName, "packed.dat");
        EXPECT_EQ(info.mNameHash, HashNameNoCase("packed.dat"));
        EXPECT_EQ(info.mUncompressedSize, text.size());
        EXPECT_EQ(info.mStoredSize, CompressedBuffer(text).size());
        // The plain entry ends at an offset that need not be a multiple of 16, so this holds only
        // if the aligned position went into the table.
        EXPECT_EQ(info.mDataOffset % 16, 0u);
        EXPECT_EQ(bigFile.GetTotalOriginalSize(false), plain.size() + text.size());
        EXPECT_EQ(bigFile.GetTotalOriginalSize(true), plain.size() + text.size() + 6144);
    }
    EXPECT_EQ(cAssertRecorder::Count(), 0u);
}

// The version 0 table has no uncompressed size. With the data present the size is read from the
// front of the compressed buffer; without it, the stored size is reported in its place.
TEST_F(BigFileTest, VersionZeroCompressedSizeComesFromThePrefixOnlyWithTheData) {
    const std::vector<uint8_t> text = TextLike(5000);
    std::vector<uint8_t> image = RawArchive(0, {{"a.bin", text, 4, BIG_FILE_COMPRESSION_ZLIB}});
    const uint32_t stored = static_cast<uint32_t>(CompressedBuffer(text).size());

    cBigFile whole(image.data(), image.size(), false);
    EXPECT_EQ(whole.GetFileInfo(0).mUncompressedSize, 5000u);
    EXPECT_EQ(whole.GetFileInfo(0).mStoredSize, stored);

    // The value at offset 4 is the length of the header block, so the reader gets the table and
    // names but none of the data.
    cBigFile header(image.data(), Le32(image, 4), true);
    ASSERT_EQ(header.GetVersion(), 0);
    EXPECT_EQ(header.GetFileInfo(0).mUncompressedSize, stored);
}

TEST_F(BigFileTest, UnknownSignatureIsRefused) {
    std::vector<uint8_t> image = RawArchive(2, {{"a", Bytes("abc")}});
    // Only the signature is replaced; the rest of the image stays valid, so the refusal must come
    // from this field.
    PutLe32(image, 0, 0x04030201u);
    cBigFile bigFile;
    // The last argument decides whether a refusal is reported. The same image is refused again
    // below with false, and the recorder stays empty.
    EXPECT_FALSE(bigFile.SetBuffer("x.big", image.data(), image.size(), false, true));
    EXPECT_TRUE(cAssertRecorder::Saw("Invalid BIG file signature"));
    EXPECT_EQ(bigFile.GetVersion(), BIG_FILE_VERSION_INVALID);
    EXPECT_EQ(bigFile.GetNumFiles(), 0);
    cAssertRecorder::Clear();

    EXPECT_FALSE(bigFile.SetBuffer(nullptr, image.data(), image.size(), false, false));
    EXPECT_EQ(cAssertRecorder::Count(), 0u);

    // The constructor has no return value to show the refusal: it reports it through the assert
    // and leaves an object without entries.
    cBigFile constructed(image.data(), image.size(), false);
    EXPECT_TRUE(cAssertRecorder::Saw("Invalid BIG file signature"));
    EXPECT_EQ(constructed.GetNumFiles(), 0);
    ExpectAbsent(constructed.GetFileInfo(0));
}

TEST_F(BigFileTest, VersionTwoLookupByHashAndByName) {
    // "ac." and "aeh" share a HashNameNoCase value.
    ASSERT_EQ(HashNameNoCase("ac."), HashNameNoCase("aeh"));
    // The table mixes entries with and without a hash, because version 2 treats them differently.
    // The two colliding names are neighbours, so the index found tells which of them the search
    // met first.
    std::vector<uint8_t> image =
        RawArchive(2, {{"Named.txt", Bytes("1")}, {"ac.", Bytes("2")}, {"aeh", Bytes("3")}, {"Hashed.txt", Bytes("4")}},
                   {BIG_FILE_NO_HASH, HashNameNoCase("ac."), HashNameNoCase("aeh"), HashNameNoCase("hashed.txt")});
    cBigFile bigFile(image.data(), image.size(), false);
    ASSERT_EQ(bigFile.GetNumFiles(), 4);
    struct {
        const char* name;
        bool found;
        int32_t index;
    } cases[] = {
        {"named.TXT", true, 0},  // no hash: names compared ignoring case
        {"Named.txt", true, 0},  {"Named.tx", false, 0},
        {"ac.", true, 1},        {"aeh", true, 1},  // matched by hash only: the lower index wins
        {"HASHED.txt", true, 3},                    // case variants hash alike
        {"missing", false, 0},   {nullptr, false, 0},
    };
    for (const auto& c : cases) {
        // Starts at -1 so that the 0 expected for a miss must have been written by FindFile.
        int32_t index = -1;
        // The name is replaced in the message because streaming a null char pointer is not
        // allowed.
        EXPECT_EQ(bigFile.FindFile(c.name, &index), c.found) << (c.name ? c.name : "null");
        EXPECT_EQ(index, c.index) << (c.name ? c.name : "null");
    }
    // Version 2 reports the hash field as stored; no hash is worked out for an entry that has
    // none.
    EXPECT_EQ(bigFile.GetFileInfo(0).mNameHash, BIG_FILE_NO_HASH);
}

TEST_F(BigFileTest, CaseFoldingIsAToZOnly) {
    // 0xC9 and 0xE9 are the upper and lower case of one letter in Latin-1. The first lookup
    // changes only A to Z letters and succeeds. The second changes only the high bytes and must
    // fail, so folding must not depend on a locale.
    std::vector<uint8_t> image = RawArchive(1, {{"\xC9t\xC9.txt", Bytes("x")}});
    cBigFile bigFile(image.data(), image.size(), false);
    EXPECT_TRUE(bigFile.FindFile("\xC9T\xC9.TXT", nullptr));
    EXPECT_FALSE(bigFile.FindFile("\xE9t\xE9.txt", nullptr));
}

TEST_F(BigFileTest, DataAccessRules) {
    const std::vector<uint8_t> text = TextLike(2000);
    // None of the entries has a hash, so the lookups below compare names. RawArchive compresses
    // only the zlib entry and stores the bytes of "other" as given.
    std::vector<uint8_t> image =
        RawArchive(2,
                   {{"plain", Bytes("plain data")},
                    {"zlib", text, 4, BIG_FILE_COMPRESSION_ZLIB},
                    {"other", {0, 0, 0, 5, 'x', 'x', 'x', 'x', 'x'}, 4, BIG_FILE_COMPRESSION_ALTERNATE},
                    {"empty", {}}},
                   {BIG_FILE_NO_HASH, BIG_FILE_NO_HASH, BIG_FILE_NO_HASH, BIG_FILE_NO_HASH});
    cBigFile bigFile(image.data(), image.size(), false);
    ASSERT_EQ(bigFile.GetNumFiles(), 4);
    uint32_t size = 1;
    EXPECT_EQ(bigFile.GetFileData(2, &size), nullptr);  // no decoder for the second method
    EXPECT_EQ(size, 0u);
    // An empty entry gives null just like an index outside the table, here 4 and -1. Null alone
    // therefore does not tell whether the entry exists.
    EXPECT_EQ(bigFile.GetFileData(3, &size), nullptr);
    EXPECT_EQ(bigFile.GetFileData(4, &size), nullptr);
    EXPECT_EQ(bigFile.GetFileData(-1, &size), nullptr);

    // Unlike GetFileData, this returns a new block for plain entries as well as compressed ones,
    // so the caller deletes the result in both cases.
    void* copy = bigFile.CopyFileByName("zlib", &size, MAP_MISC, 0, MEM_TEMP, 16);
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(size, 2000u);
    EXPECT_EQ(std::memcmp(copy, text.data(), 2000), 0);
    delete[] static_cast<uint8_t*>(copy);
    copy = bigFile.CopyFileByName("PLAIN", &size, MAP_MISC, 0, MEM_TEMP, 4);
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(std::string(static_cast<char*>(copy), size), "plain data");
    delete[] static_cast<uint8_t*>(copy);
    EXPECT_EQ(bigFile.CopyFileByName("nothing", &size, MAP_MISC, 0, MEM_TEMP, 4), nullptr);

    // A corrupt stream of a compressed entry gives null, reported by the decoder.
    tBigFileEntry entry;
    // The entry tells where the stored bytes lie in the image. The archive reads the vector's
    // memory directly, so changes made there affect the next read.
    ASSERT_TRUE(bigFile.GetEntry(1, &entry));
    // The first eight bytes are left alone and every fifth byte after them is changed. XOR with a
    // non-zero value always alters the byte, so the damage is certain.
    for (uint32_t i = 8; i < entry.mStoredSize; i += 5) image[entry.mDataOffset + i] ^= 0x77;
    EXPECT_EQ(bigFile.GetFileData(1, &size), nullptr);
    EXPECT_EQ(size, 0u);
    EXPECT_TRUE(cAssertRecorder::Saw("Error occurred during decompression"));
}

// One corruption of a valid image per case; each must be refused like an unknown signature.
TEST_F(BigFileTest, RefusesHostileImages) {
    // The layout behind the numbers below: table from 24 to 80, names of 10 and 11 bytes up to
    // 101, "hello" at 104, and the compressed entry at 112.
    const std::vector<uint8_t> text = TextLike(1000);
    const std::vector<uint8_t> good =
        RawArchive(2, {{"first.txt", Bytes("hello"), 4}, {"second.bin", text, 16, BIG_FILE_COMPRESSION_ZLIB}},
                   {HashNameNoCase("first.txt"), HashNameNoCase("second.bin")});
    const uint32_t dataOffset = Le32(good, 4);
    // The offsets of the two table entries. Added to a version 2 field position they address one
    // field: e0 + 16 is the data offset of the first entry.
    const size_t e0 = 24, e1 = 24 + 28;
    // Several values sit just past a limit. A count of 3 needs a table up to 24 + 3 * 28 = 108,
    // beyond the names' end at 101. Others overflow in 32 bits: 0x40000000 entries of 28 bytes are
    // exactly 7 * 2^32, which wraps to 0, and data at 0xFFFFFFFE with 5 bytes would end at 3. Such
    // sums need wider arithmetic or a check arranged to avoid them.
    struct {
        const char* what;
        size_t offset;  // a 32-bit field to overwrite
        uint32_t value;
        // A shortened length is passed while the vector stays whole. Those rows write the
        // signature that is already there, so the size is their only change.
        size_t keep;  // image bytes handed in (0: all)
    } cases[] = {
        {"shorter than the header", 0, BIG_FILE_MAGIC_VERSION_2, 23},
        {"shorter than its total size", 0, BIG_FILE_MAGIC_VERSION_2, good.size() - 1},
        {"data offset past the end", 4, static_cast<uint32_t>(good.size()) + 1, 0},
        {"entry table past the data offset", 12, 3, 0},
        {"huge entry count", 12, 0x40000000u, 0},
        {"entry table inside the header", 16, 8, 0},
        {"name outside the header block", e0 + 0, dataOffset + 2, 0},
        {"name offset overflowing", e0 + 0, 0xFFFFFFF0u, 0},
        {"data past the end", e0 + 16, static_cast<uint32_t>(good.size()) - 4, 0},
        {"data offset wrapping", e0 + 16, 0xFFFFFFFEu, 0},
        {"stored size past the end", e0 + 8, 0xFFFFFFFFu, 0},
        {"data inside the header block", e0 + 16, 4, 0},
        {"alignment zero", e0 + 20, 0, 0},
        {"alignment not a power of two", e0 + 20, 12, 0},
        {"plain entry with two sizes", e0 + 12, 6, 0},
        {"compressed entry shorter than its prefix", e1 + 8, 3, 0},
        {"uncompressed size with the top bit", e1 + 12, 0x80000000u, 0},
        {"table size differs from the prefix", e1 + 12, 999, 0},
    };
    for (const auto& c : cases) {
        // A fresh copy for each row keeps the corruptions from adding up, so that one check cannot
        // hide behind another.
        std::vector<uint8_t> image = good;
        PutLe32(image, c.offset, c.value);
        const size_t size = c.keep ? c.keep : image.size();
        cBigFile bigFile;
        // Refusal must leave the object empty as well as return false: no entries, the invalid
        // version, and no name that can still be found.
        EXPECT_FALSE(bigFile.SetBuffer(nullptr, image.data(), size, false, false)) << c.what;
        EXPECT_EQ(bigFile.GetVersion(), BIG_FILE_VERSION_INVALID) << c.what;
        EXPECT_EQ(bigFile.GetNumFiles(), 0) << c.what;
        EXPECT_FALSE(bigFile.FindFile("first.txt", nullptr)) << c.what;
    }

    // A name without a terminator anywhere in the header block.
    std::vector<uint8_t> unterminated = good;
    // Overwrites the whole name block, terminators included, so a search for the end of either
    // name would run out of the header block.
    for (uint32_t i = Le32(good, 20); i < dataOffset; ++i) unterminated[i] = 'x';
    cBigFile bigFile;
    EXPECT_FALSE(bigFile.SetBuffer(nullptr, unterminated.data(), unterminated.size(), false, false));

    // The good image, whole and as its header block only.
    EXPECT_TRUE(bigFile.SetBuffer(nullptr, const_cast<uint8_t*>(good.data()), good.size(), false, false));
    cBigFile header(good.data(), dataOffset, true);
    EXPECT_EQ(header.GetNumFiles(), 2);
    EXPECT_TRUE(header.IsHeaderOnly());
    // The header block has to be complete: one byte less and no entries are taken over, although
    // both table entries lie within the given length.
    cBigFile shortHeader(good.data(), dataOffset - 1, true);
    EXPECT_EQ(shortHeader.GetNumFiles(), 0);
    cAssertRecorder::Clear();
}

TEST_F(BigFileTest, HeaderOnlyHoldsNoData) {
    const std::vector<uint8_t> text = TextLike(3000);
    std::vector<uint8_t> image =
        RawArchive(2, {{"plain", Bytes("abc")}, {"packed", text, 4, BIG_FILE_COMPRESSION_ZLIB}},
                   {HashNameNoCase("plain"), HashNameNoCase("packed")});
    // The whole image is in memory, but only the header block's length is passed, together with
    // the flag that says so.
    cBigFile header(image.data(), Le32(image, 4), true);
    uint32_t size = 0;
    EXPECT_EQ(header.GetFileData(0, &size), nullptr);
    EXPECT_EQ(header.GetFileData(1, &size), nullptr);
    // Nothing can be unpacked without the data, so even a compressed entry does not count as
    // copied and there is no block to free.
    EXPECT_FALSE(header.IsFileDataCopied(1));
    // Version 2 keeps this size in the table, so it is known without the data, unlike in version
    // 0.
    EXPECT_EQ(header.GetFileInfo(1).mUncompressedSize, 3000u);
}

TEST_F(BigFileTest, RegistrySearchesTheLatestFirst) {
    std::vector<uint8_t> first = RawArchive(2, {{"shared.txt", Bytes("first")}, {"only1", Bytes("1")}},
                                            {HashNameNoCase("shared.txt"), HashNameNoCase("only1")});
    std::vector<uint8_t> second = RawArchive(2, {{"shared.txt", Bytes("second!")}}, {HashNameNoCase("shared.txt")});
    // The registry hands back the addresses of these objects, so they must be unregistered before
    // they go out of scope.
    cBigFile a(first.data(), first.size(), false), b(second.data(), second.size(), false);
    // The registry is shared by the whole program. The test needs it empty at the start and
    // empties it again at the end, or the counts of later tests would be off.
    ASSERT_EQ(GetNumLoadedBigFiles(), 0);
    ASSERT_TRUE(RegisterLoadedBigFile(&a));
    ASSERT_TRUE(RegisterLoadedBigFile(&b));
    tBigFileInfo info;
    ASSERT_TRUE(FindInLoadedBigFiles("SHARED.TXT", &info));
    EXPECT_EQ(info.mBigFile, &b);
    // The length of "second!", which shows that the entry comes from the later archive and not
    // from the five bytes of "first".
    EXPECT_EQ(info.mStoredSize, 7u);
    ASSERT_TRUE(FindInLoadedBigFiles("only1", &info));
    EXPECT_EQ(info.mBigFile, &a);
    EXPECT_FALSE(FindInLoadedBigFiles("none", &info));
    // info still held the match for "only1"; a failed search must reset it, so no stale archive
    // pointer is left behind.
    ExpectAbsent(info);

    // With the later archive removed, the earlier entry of the same name becomes visible again.
    UnregisterLoadedBigFile(&b);
    ASSERT_TRUE(FindInLoadedBigFiles("shared.txt", &info));
    EXPECT_EQ(info.mBigFile, &a);
    UnregisterLoadedBigFile(&a);
    EXPECT_EQ(GetNumLoadedBigFiles(), 0);

    // Sixteen at most; removal keeps the order of the rest.
    cBigFile many[17];
    // Objects without an image can be registered too and use up a slot each.
    for (int i = 0; i < 16; ++i) EXPECT_TRUE(RegisterLoadedBigFile(&many[i]));
    EXPECT_FALSE(RegisterLoadedBigFile(&many[16]));
    // Removing one from the middle frees a slot, and the archive registered next takes it. The
    // lookup that follows must cope with the empty archives also registered.
    UnregisterLoadedBigFile(&many[3]);
    EXPECT_TRUE(RegisterLoadedBigFile(&a));
    ASSERT_TRUE(FindInLoadedBigFiles("only1", &info));
    // many[3] is already gone at this point. Unregistering it again must not remove another
    // archive, which the remaining count of 1 confirms.
    for (int i = 0; i < 16; ++i) UnregisterLoadedBigFile(&many[i]);
    EXPECT_EQ(GetNumLoadedBigFiles(), 1);
    UnregisterLoadedBigFile(&a);
    EXPECT_EQ(GetNumLoadedBigFiles(), 0);
}

TEST_F(BigFileTest, CopyImageFromNeedsTheWholeSizeOnBothSides) {
    // Both images have the same layout and length and differ only in the five data bytes, so the
    // text read back tells which one is in place.
    std::vector<uint8_t> one = RawArchive(2, {{"x", Bytes("11111")}}, {HashNameNoCase("x")});
    std::vector<uint8_t> two = RawArchive(2, {{"x", Bytes("22222")}}, {HashNameNoCase("x")});
    std::vector<uint8_t> own = one;
    cBigFile bigFile(own.data(), own.size(), false);
    // One byte short of the total size in the header is refused.
    EXPECT_FALSE(bigFile.CopyImageFrom(two.data(), two.size() - 1));
    ASSERT_TRUE(bigFile.CopyImageFrom(two.data(), two.size()));
    EXPECT_EQ(DataText(bigFile, 0), "22222");

    std::vector<uint8_t> bad = two;
    PutLe32(bad, 0, 0x12345678u);
    // The new image is checked before the old one is replaced, so the archive still serves the
    // earlier contents after a refusal.
    EXPECT_FALSE(bigFile.CopyImageFrom(bad.data(), bad.size()));
    EXPECT_EQ(DataText(bigFile, 0), "22222");

    // A header-only image has no room for the whole archive.
    cBigFile header(own.data(), Le32(own, 4), true);
    EXPECT_FALSE(header.CopyImageFrom(two.data(), two.size()));
}

TEST_F(BigFileTest, CloneHeaderCopiesTheHeaderBlockOrTheWholeImage) {
    std::vector<uint8_t> image = RawArchive(2, {{"x", Bytes("payload")}}, {HashNameNoCase("x")});
    cBigFile source;
    // The path given here is what the clones report later; an archive built through the
    // constructor is given none.
    ASSERT_TRUE(source.SetBuffer("data/source.big", image.data(), image.size(), false, true));
    cBigFile header, whole;
    // The second argument asks for the header block only. The clone can then look up names but has
    // the size of that block and no data.
    ASSERT_TRUE(header.CloneHeader(source, true, MAP_MISC, 0, MEM_TEMP));
    EXPECT_TRUE(header.IsHeaderOnly());
    EXPECT_EQ(header.GetImageSize(), Le32(image, 4));
    EXPECT_STREQ(header.GetPath(), "data/source.big");
    EXPECT_TRUE(header.FindFile("x", nullptr));
    // With false the data is copied too, so the clone can serve the entry itself.
    ASSERT_TRUE(whole.CloneHeader(source, false, MAP_MISC, 0, MEM_TEMP));
    EXPECT_FALSE(whole.IsHeaderOnly());
    EXPECT_EQ(DataText(whole, 0), "payload");
    // Cloning a header-only source stays header-only.
    cBigFile again;
    // The whole image is asked for, but the source has no data to copy. The call still succeeds,
    // so check IsHeaderOnly before reading data from a clone.
    ASSERT_TRUE(again.CloneHeader(header, false, MAP_MISC, 0, MEM_TEMP));
    EXPECT_TRUE(again.IsHeaderOnly());
}

TEST_F(BigFileTest, OpensNestedArchives) {
    std::vector<uint8_t> inner = RawArchive(2, {{"deep.txt", Bytes("deep")}}, {HashNameNoCase("deep.txt")});
    // The same inner archive is stored once plain and once compressed, to cover both ways of
    // getting at its image. The third entry is no archive at all.
    std::vector<uint8_t> outer = RawArchive(
        2, {{"inner.big", inner, 16}, {"packed.big", inner, 4, BIG_FILE_COMPRESSION_ZLIB}, {"text", Bytes("no")}},
        {HashNameNoCase("inner.big"), HashNameNoCase("packed.big"), HashNameNoCase("text")});
    cBigFile parent(outer.data(), outer.size(), false);
    for (const char* name : {"inner.big", "packed.big"}) {
        cBigFile nested;
        ASSERT_TRUE(nested.OpenNested(&parent, name)) << name;
        // The path of a nested archive is the entry's name in its parent.
        EXPECT_STREQ(nested.GetPath(), name);
        uint32_t size = 0;
        // The inner entry is stored uncompressed, so the pointer belongs to the nested archive's
        // image and is not freed; it is read while nested still exists.
        void* data = nested.GetFileDataByName("DEEP.txt", &size);
        ASSERT_NE(data, nullptr) << name;
        EXPECT_EQ(std::string(static_cast<char*>(data), size), "deep");
    }
    cBigFile nested;
    // The entry exists, but its two bytes are shorter than an archive header. The next line fails
    // earlier, because the name is not found.
    EXPECT_FALSE(nested.OpenNested(&parent, "text"));
    EXPECT_FALSE(nested.OpenNested(&parent, "absent"));
}

TEST_F(BigFileTest, NameIndexFindsByHash) {
    // The names are deliberately out of alphabetical order, so an index that returned sorted
    // positions instead of the archive's own would fail below.
    std::vector<uint8_t> image =
        RawArchive(2, {{"b.txt", Bytes("b")}, {"a.txt", Bytes("a")}, {"c.txt", Bytes("c")}},
                   {HashNameNoCase("b.txt"), HashNameNoCase("a.txt"), HashNameNoCase("c.txt")});
    cBigFile bigFile(image.data(), image.size(), false);
    cBigFileNameIndex index;
    int32_t found = -1;
    // Searching before Build is allowed and finds nothing.
    EXPECT_FALSE(index.Find("a.txt", &found));
    ASSERT_TRUE(index.Build(bigFile, MAP_MISC, 0, MEM_TEMP));
    EXPECT_EQ(cAssertRecorder::Count(), 0u);
    // The index folds case like the archive lookup, and gives the entry's position in the archive.
    ASSERT_TRUE(index.Find("A.TXT", &found));
    EXPECT_EQ(found, 1);
    ASSERT_TRUE(index.Find("c.txt", &found));
    EXPECT_EQ(found, 2);
    EXPECT_FALSE(index.Find("d.txt", &found));
    // A miss overwrites the 2 left from the previous search with 0, so the return value has to be
    // checked before the index is used.
    EXPECT_EQ(found, 0);

    std::vector<uint8_t> colliding =
        RawArchive(2, {{"ac.", Bytes("1")}, {"aeh", Bytes("2")}}, {HashNameNoCase("ac."), HashNameNoCase("aeh")});
    cBigFile collide(colliding.data(), colliding.size(), false);
    // Building again replaces the earlier contents. Names with equal hashes do not make Build
    // fail; they are only reported through the assert.
    ASSERT_TRUE(index.Build(collide, MAP_MISC, 0, MEM_TEMP));
    EXPECT_TRUE(cAssertRecorder::Saw("File Name Hash collision"));
}

TEST_F(BigFileTest, IndexedArchiveListsEveryEntryCaseSensitively) {
    const std::vector<uint8_t> text = TextLike(800);
    // The table stores hashes that ignore case, while the list is searched with HashName, which
    // does not. The two kinds of hash cannot be exchanged.
    std::vector<uint8_t> image =
        RawArchive(2, {{"Model.mdl", Bytes("model")}, {"anim.bnk", text, 4, BIG_FILE_COMPRESSION_ZLIB}},
                   {HashNameNoCase("Model.mdl"), HashNameNoCase("anim.bnk")});
    cBigFile bigFile(image.data(), image.size(), false);
    cIndexedBigFile indexed;
    // The last argument asks for the list to be built; without it, as at the end of this test,
    // Attach still succeeds but GetIndex gives null.
    ASSERT_TRUE(indexed.Attach(&bigFile, MAP_MISC, "test index", 0, MEM_TEMP, true));
    cHashList* list = indexed.GetIndex();
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->GetCount(), 2);
    // Only the first letter differs from the stored name, which is enough to miss here although
    // FindFile on the archive would match.
    EXPECT_EQ(list->FindItem(static_cast<int32_t>(HashName("model.mdl"))), nullptr);
    tHashEntry* model = list->FindItem(static_cast<int32_t>(HashName("Model.mdl")));
    ASSERT_NE(model, nullptr);
    // The value is a bare pointer to the data, so the comparison has to bring its own length.
    EXPECT_EQ(std::memcmp(model->mValue, "model", 5), 0);
    tHashEntry* anim = list->FindItem(static_cast<int32_t>(HashName("anim.bnk")));
    ASSERT_NE(anim, nullptr);
    // A compressed entry is listed with its unpacked data, so users of the list need not know how
    // it was stored.
    EXPECT_EQ(std::memcmp(anim->mValue, text.data(), text.size()), 0);

    cIndexedBigFile unindexed;
    ASSERT_TRUE(unindexed.Attach(&bigFile, MAP_MISC, "none", 0, MEM_TEMP, false));
    EXPECT_EQ(unindexed.GetIndex(), nullptr);
}

}  // namespace
