// The string hash list (keys, capacity, the serial form in both byte orders and aligned mode, and
// malformed data), the name storage and the hash cache file.
#include "library/systemlib/common/stringhashlist.h"

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "library/systemlib/common/bytestream.h"
#include "library/systemlib/common/hash.h"
#include "library/systemlib/common/hashcache.h"
#include "library/systemlib/testing/testsupport.h"

namespace {

using testsupport::cAssertRecorder;

// Copies the written bytes into a vector so they can be compared with a literal list by ==.
std::vector<uint8_t> Bytes(const cByteStreamWriter& writer) {
    return std::vector<uint8_t>(writer.GetData(), writer.GetData() + writer.GetDataSize());
}

// The aligned mode is a global flag, so TearDown puts it back. gtest runs TearDown even when an
// ASSERT leaves the test body early, so the next test still starts unaligned.
class StringHashListTest : public ::testing::Test {
protected:
    void TearDown() override { gByteStreamAlignedMode = false; }
};

TEST_F(StringHashListTest, StoresEachTextOnceUnderItsCrc) {
    cStringHashList list(MAP_MISC, 0, MEM_PERM);
    ASSERT_TRUE(list.Init(4, "test"));
    const uint32_t key = list.AddString("abc");
    EXPECT_EQ(key, 0x75CE58C0u);
    // Length 3 covers the whole of "abc", so the hash matches the earlier key and the count stays
    // at 1.
    EXPECT_EQ(list.AddString("abc", 3), key);
    EXPECT_EQ(list.GetNumStrings(), 1);
    EXPECT_STREQ(list.FindString(key), "abc");
    EXPECT_EQ(list.FindString(HashTextCrc("none")), nullptr);
    // A shorter length is hashed and stored as a text of its own: "abcdef" with length 2 becomes
    // "ab", ended after the second character.
    EXPECT_EQ(list.AddString("abcdef", 2), HashDataCrc("ab", 2));
    EXPECT_STREQ(list.FindString(HashDataCrc("ab", 2)), "ab");
}

TEST_F(StringHashListTest, FullListAssertsAndStillGivesTheKey) {
    cStringHashList list(MAP_MISC, 0, MEM_PERM);
    ASSERT_TRUE(list.Init(1, "test"));
    list.AddString("one");
    // With room for one string, the second add still returns the CRC of its text, so getting a key
    // back does not prove that the text was stored.
    EXPECT_EQ(list.AddString("two"), HashTextCrc("two"));
    EXPECT_TRUE(
        cAssertRecorder::Saw("mNumStrings < mMaxStrings && \"Overflowed string hash pool.  Increase mMaxStrings.\""));
    // The recorder's state is static, and tests further down expect a count of zero, so an
    // expected assert is cleared once it has been checked.
    cAssertRecorder::Clear();
    EXPECT_EQ(list.GetNumStrings(), 1);
    EXPECT_EQ(list.FindString(HashTextCrc("two")), nullptr);
}

TEST_F(StringHashListTest, SerialFormInBothOrdersAndAlignedMode) {
    struct tCase {
        int32_t order;
        bool aligned;
        std::vector<uint8_t> bytes;
    };
    // The form is a 4-byte count, then for each string a 4-byte length without the terminator, the
    // characters and a zero. The byte order affects the count and lengths, not the characters.
    const tCase cases[] = {
        {BYTE_ORDER_LITTLE_ENDIAN, false, {2, 0, 0, 0, 1, 0, 0, 0, 'a', 0, 2, 0, 0, 0, 'b', 'c', 0}},
        {BYTE_ORDER_BIG_ENDIAN, false, {0, 0, 0, 2, 0, 0, 0, 1, 'a', 0, 0, 0, 0, 2, 'b', 'c', 0}},
        // Aligned: "a\0" ends at 10, so two zeros bring the next length to 12.
        {BYTE_ORDER_LITTLE_ENDIAN, true, {2, 0, 0, 0, 1, 0, 0, 0, 'a', 0, 0, 0, 2, 0, 0, 0, 'b', 'c', 0, 0}},
    };
    for (const tCase& c : cases) {
        SCOPED_TRACE(c.order * 2 + c.aligned);
        gByteStreamAlignedMode = c.aligned;
        cStringHashList list(MAP_MISC, 0, MEM_PERM);
        ASSERT_TRUE(list.Init(4, "test"));
        list.AddString("a");
        list.AddString("bc");
        // 4 for the count, 4+1+1 for "a" and 4+2+1 for "bc" give 17. The aligned case expects the
        // same 17 although its stream takes 20 bytes, so alignment padding is not part of this
        // size.
        EXPECT_EQ(list.GetSaveSize(), 4 + 6 + 7);

        cByteStreamWriter writer;
        ASSERT_TRUE(writer.Create(1, 64));
        writer.SetByteOrder(c.order);
        ASSERT_TRUE(list.Save(writer));
        if (c.aligned) writer.PadTo(4);  // aligned streams end on a multiple of their largest value
        EXPECT_EQ(Bytes(writer), c.bytes);

        cByteStreamReader reader;
        // Reads the expected bytes rather than the writer's output, so loading is checked
        // independently of Save.
        ASSERT_TRUE(reader.Create(c.bytes.data(), static_cast<int32_t>(c.bytes.size()), 0, c.order));
        // There is no Init here: Load has to make room from the count in the data.
        cStringHashList loaded(MAP_MISC, 0, MEM_PERM);
        ASSERT_TRUE(loaded.Load(reader));
        EXPECT_EQ(loaded.GetNumStrings(), 2);
        EXPECT_STREQ(loaded.FindString(HashTextCrc("a")), "a");
        EXPECT_STREQ(loaded.FindString(HashTextCrc("bc")), "bc");
    }
}

TEST_F(StringHashListTest, MalformedDataIsRefusedCleanly) {
    struct tCase {
        const char* what;
        std::vector<uint8_t> bytes;
    };
    // Each case breaks at a different step. In "length past the end" the length says 5 but 3 bytes
    // remain; in "second string cut" the first string is complete, so a partly loaded list has to
    // be dropped as well.
    const tCase cases[] = {
        {"no count", {1, 0}},
        {"count beyond the data", {0xFF, 0xFF, 0xFF, 0xFF, 1, 0, 0, 0, 'a', 0}},
        {"huge length", {1, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF, 'a', 0}},
        {"length past the end", {1, 0, 0, 0, 5, 0, 0, 0, 'a', 'b', 0}},
        {"second string cut", {2, 0, 0, 0, 1, 0, 0, 0, 'a', 0, 3, 0, 0, 0, 'b', 0}},
    };
    for (const tCase& c : cases) {
        SCOPED_TRACE(c.what);
        cByteStreamReader reader;
        ASSERT_TRUE(reader.Create(c.bytes.data(), static_cast<int32_t>(c.bytes.size()), 0, BYTE_ORDER_LITTLE_ENDIAN));
        cStringHashList list(MAP_MISC, 0, MEM_PERM);
        // The list already holds a string, which shows that a failed Load empties it instead of
        // keeping the old contents.
        ASSERT_TRUE(list.Init(2, "before"));
        list.AddString("old");
        // Keeps anything Load prints out of the test log. gtest allows one stdout capture at a
        // time, so it must be ended before the next case starts another.
        testing::internal::CaptureStdout();
        EXPECT_FALSE(list.Load(reader));
        testing::internal::GetCapturedStdout();
        EXPECT_EQ(list.GetNumStrings(), 0);
        EXPECT_EQ(list.FindString(HashTextCrc("old")), nullptr);
    }
    EXPECT_EQ(cAssertRecorder::Count(), 0u);
}

TEST_F(StringHashListTest, StoredTextEndsAtItsLengthWhateverTheData) {
    const std::vector<uint8_t> bytes = {1, 0, 0, 0, 2, 0, 0, 0, 'a', 'b', 'X'};  // no terminator
    cByteStreamReader reader;
    ASSERT_TRUE(reader.Create(bytes.data(), static_cast<int32_t>(bytes.size()), 0, BYTE_ORDER_LITTLE_ENDIAN));
    cStringHashList list(MAP_MISC, 0, MEM_PERM);
    ASSERT_TRUE(list.Load(reader));
    EXPECT_STREQ(list.FindString(HashTextCrc("ab")), "ab");
}

TEST(NameStorage, UnknownTakesSlotZeroAndNamesAreKeptOnce) {
    cNameStorage names(4, 16);
    EXPECT_EQ(names.AddName("<Unknown>"), 0);
    EXPECT_STREQ(names.GetName(0), "<Unknown>");
    const int32_t zombie = names.AddName("zombie");
    EXPECT_EQ(zombie, 1);
    EXPECT_EQ(names.AddName("zombie"), zombie);
    EXPECT_EQ(names.GetKey(zombie), HashTextCrc("zombie"));
    EXPECT_EQ(names.AddName("a"), 2);
    EXPECT_EQ(names.AddName("b"), 3);
    EXPECT_EQ(names.AddName("c"), -1);  // every slot taken
    // Five distinct names were asked for and four fitted: the mark includes the refused "c" but
    // not the repeated "zombie".
    EXPECT_EQ(names.GetHighWaterMark(), 5);
    EXPECT_TRUE(names.CheckGuards());
}

TEST(NameStorage, LongNameIsCutBeforeTheGuardWord) {
    cNameStorage names(2, 12);  // "<Unknown>" and its terminator fit
    const int32_t index = names.AddName("a name far too long");
    EXPECT_EQ(cAssertRecorder::Count(), 1u);
    cAssertRecorder::Clear();
    // Eleven characters and the terminator fill the 12 bytes of a slot.
    EXPECT_STREQ(names.GetName(index), "a name far ");
    EXPECT_TRUE(names.CheckGuards());
    // Adding the same overlong name again finds its slot, even though the stored text is shorter
    // than the name given.
    EXPECT_EQ(names.AddName("a name far too long"), index);
}

std::string ReadFile(const std::string& path) {
    std::ifstream file(path);
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
}

TEST(HashCache, ReadsAddsAndWritesOnlyWhenModified) {
    testsupport::cTempFolder folder;
    const std::string path = folder.File("hashcache.txt");
    {
        // The inner block closes the stream, so the text is on disk before the cache reads it.
        std::ofstream file(path);
        // Three of these lines are entries. They cover a CRLF ending, extra blanks before a name,
        // blanks inside a name and a last line without a newline; the empty line and the one
        // without a hash are skipped.
        file << "0x0001a920 abc\r\n\n0x00010cc0   ABC with blanks\nnot a line\n0xdeadbeef last";
    }
    {
        cHashCache cache(path.c_str());
        EXPECT_EQ(cache.GetCount(), 3);
        EXPECT_STREQ(cache.FindName(0x0001A920u), "abc");
        EXPECT_STREQ(cache.FindName(0x00010CC0u), "ABC with blanks");
        EXPECT_STREQ(cache.FindName(0xDEADBEEFu), "last");
        EXPECT_FALSE(cache.IsModified());
        // Replaces the file behind the cache's back: if Write saved without a change to save, this
        // marker would be lost.
        std::ofstream(path) << "unchanged";
        EXPECT_TRUE(cache.Write());
        EXPECT_EQ(ReadFile(path), "unchanged");

        testsupport::cFinalSwitch final(0);
        testing::internal::CaptureStdout();
        cache.AddName(0x0001A920u, "abc");  // the same name: nothing
        cache.AddName(0x0001A920u, "other");
        // The capture spans both adds, so an exact match also shows that repeating "abc" printed
        // nothing.
        EXPECT_EQ(testing::internal::GetCapturedStdout(),
                  "Error: A hash collision has occurred in the hash cache file between abc and other, using hash "
                  "name 0x0001a920\n");
        EXPECT_FALSE(cache.IsModified());
        cache.AddName(5, "five");
        EXPECT_TRUE(cache.IsModified());
        EXPECT_TRUE(cache.Write());
        EXPECT_FALSE(cache.IsModified());
    }
    // List order: the lookups sorted the read entries by signed key (0xdeadbeef first); the new one
    // was appended after the last lookup.
    EXPECT_EQ(ReadFile(path), "0xdeadbeef last\n0x00010cc0 ABC with blanks\n0x0001a920 abc\n0x00000005 five\n");
}

TEST(HashCache, MissingFileStartsEmptyAndLongNamesAreCut) {
    testsupport::cTempFolder folder;
    const std::string path = folder.File("new.txt");
    cHashCache cache(path.c_str());
    EXPECT_EQ(cache.GetCount(), 0);
    const std::string longName(600, 'n');
    cache.AddName(1, longName.c_str());
    // The cut happens when the name is added, so lookup and file both give 511 characters.
    EXPECT_EQ(std::string(cache.FindName(1)), std::string(511, 'n'));
    EXPECT_TRUE(cache.Write());
    EXPECT_EQ(ReadFile(path), "0x00000001 " + std::string(511, 'n') + "\n");
}

}  // namespace

namespace {

// Random and cut-short serial data either loads (every string terminated) or is refused; it never
// reads or writes out of bounds.
TEST(StringHashListFuzz, RandomDataLoadsOrIsRefused) {
    // A fixed seed makes mt19937 give the same sequence on every run, so a failing round can be
    // repeated.
    std::mt19937 random(23);
    for (int round = 0; round < 300; ++round) {
        std::vector<uint8_t> bytes(random() % 48);
        // Three quarters of the bytes fall in 0 to 5, which makes small counts and lengths far
        // likelier than with evenly spread bytes.
        for (uint8_t& b : bytes) b = static_cast<uint8_t>(random() % 4 == 0 ? random() : random() % 6);
        gByteStreamAlignedMode = (round % 2) == 1;
        cByteStreamReader reader;
        ASSERT_TRUE(reader.Create(bytes.data(), static_cast<int32_t>(bytes.size()), 0, BYTE_ORDER_LITTLE_ENDIAN));
        cStringHashList list(MAP_MISC, 0, MEM_PERM);
        testing::internal::CaptureStdout();
        const bool loaded = list.Load(reader);
        testing::internal::GetCapturedStdout();
        if (!loaded) {
            EXPECT_EQ(list.GetNumStrings(), 0);
        }
        // A loaded string comes from data that also holds its count and length, so it must be
        // shorter than the whole input. A refused list has no strings and skips the loop.
        for (int32_t i = 0; i < list.GetNumStrings(); ++i) EXPECT_LT(strlen(list.GetString(i)), bytes.size());
    }
    // This test does not use the fixture, so it resets the global flag itself.
    gByteStreamAlignedMode = false;
    EXPECT_EQ(cAssertRecorder::Count(), 0u);
}

}  // namespace
