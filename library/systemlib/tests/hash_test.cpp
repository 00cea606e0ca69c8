// The stored name hashes against values worked out by hand from their definitions, and the bounded copy.
#include "library/systemlib/common/hash.h"

#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <vector>

#include "library/systemlib/common/stringname.h"
#include "library/systemlib/testing/testsupport.h"

namespace {

// The starting value is 0, so a one-byte text hashes to that byte: "a" gives 97. Bytes are widened
// as signed, which is why 0xE9 gives 0xFFFFFFE9 and not 0xE9.
TEST(HashName, MatchesWorkedValues) {
    struct tCase {
        const char* text;
        uint32_t name;
        uint32_t noCase;
        // Only the "abc" and "" rows hold fixed checksums; the others check that the text form
        // agrees with HashDataCrc over the same bytes.
        uint32_t crc;
    };
    // abc: ((97*33)^98)*33^99 = 0x1A920; ABC: ((65*33)^66)*33^67 = 0x10CC0.
    const tCase cases[] = {
        {"abc", 0x0001A920u, 0x0001A920u, 0x75CE58C0u},
        {"ABC", 0x00010CC0u, 0x0001A920u, HashDataCrc("ABC", 3)},
        {"a", 97u, 97u, HashDataCrc("a", 1)},
        {"", 0u, 0u, 0u},
        {"\xE9", 0xFFFFFFE9u, 0xFFFFFFE9u, HashDataCrc("\xE9", 1)},
    };
    for (const tCase& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(HashName(c.text), c.name);
        // A length of 0 means up to the terminator, not an empty text: "abc" with 0 still gives
        // 0x1A920.
        EXPECT_EQ(HashName(c.text, 0), c.name);
        EXPECT_EQ(HashName(c.text, static_cast<int32_t>(strlen(c.text))), c.name);
        EXPECT_EQ(HashNameNoCase(c.text), c.noCase);
        // HashName is HashString with the multiplier 33; the 0 is again the length.
        EXPECT_EQ(HashString(c.text, 0, 33), c.name);
        EXPECT_EQ(HashTextCrc(c.text), c.crc);
    }
}

// With unsigned widening the last step would be 0x861 ^ 0x80 = 0x8E1; the signed one sets the
// upper bits and gives 0xFFFFF7E1.
TEST(HashName, SignExtendsBytesAboveSeventyFAfterTheFirst) {
    // (0x41 * 33) ^ 0xFFFFFF80 = 0x861 ^ 0xFFFFFF80.
    EXPECT_EQ(HashName("A\x80"), 0x861u ^ 0xFFFFFF80u);
}

// The asserts need HashName to be usable in constant expressions, so a break here stops the build
// instead of failing a test run.
TEST(HashName, IsWorkedOutByTheCompiler) {
    static_assert(HashName("A\x80") == (0x861u ^ 0xFFFFFF80u));
    static_assert(HashName("abc", 2) == HashName("ab"));
    static_assert(HashName("ab", 40) == HashName("ab"));  // the terminator stops a longer length
    static_assert(HashName(nullptr) == 0u && HashName("") == 0u);
    constexpr const char* text = "cWaypoint";
    EXPECT_EQ(HashName(text), HashNameFrom(0, text));
}

TEST(HashName, NullTextGivesZeroInEveryForm) {
    EXPECT_EQ(HashName(nullptr, 5), 0u);
    EXPECT_EQ(HashNameNoCase(nullptr), 0u);
    // Null text drops the earlier hash too: the result is 0, not the 1234 passed in.
    EXPECT_EQ(HashNameFrom(1234, nullptr), 0u);
    EXPECT_EQ(HashTextCrc(nullptr), 0u);
    EXPECT_EQ(HashDataCrc(nullptr, 4), 0u);
}

TEST(HashName, LengthStopsEarlyAndTerminatorStopsALongerLength) {
    EXPECT_EQ(HashName("abcdef", 3), 0x0001A920u);
    // The literal has characters after its inner terminator, so reading on to length 7 would
    // change the hash.
    EXPECT_EQ(HashName("abc\0def", 7), 0x0001A920u);
    EXPECT_EQ(HashNameNoCase("ABCDEF", 3), 0x0001A920u);
}

// Continuing works because the hash is its own whole state: "ab" gives 3299, and (3299*33)^99 =
// 0x1A920, the hash of "abc". The multiplier has to be the same in both parts.
TEST(HashName, FromContinuesAnEarlierHash) {
    EXPECT_EQ(HashNameFrom(HashName("ab"), "c"), HashName("abc"));
    EXPECT_EQ(HashNameFrom(0, "abc"), HashName("abc"));
    EXPECT_EQ(HashStringFrom(HashString("ab", 0, 31), "c", 0, 31), HashString("abc", 0, 31));
}

TEST(HashName, OtherMultipliers) {
    // ((97*31)^98)*31^99 = (3007^98)*31^99 = 3037*31^99 = 94147^99
    EXPECT_EQ(HashString("abc", 0, 31), 94147u ^ 99u);
    EXPECT_EQ(HashStringNoCase("ABC", 0, 31), 94147u ^ 99u);
}

// '@' and '[' are the neighbours of 'A' and 'Z', so a range that is one too wide at either end
// shows up here.
TEST(HashName, NoCaseFoldsOnlyAsciiCapitals) {
    EXPECT_EQ(HashNameNoCase("Z"), static_cast<uint32_t>('z'));
    EXPECT_EQ(HashNameNoCase("["), static_cast<uint32_t>('['));
    EXPECT_EQ(HashNameNoCase("@"), static_cast<uint32_t>('@'));
    // An accented capital (0xC9) keeps its own, sign-extended value.
    EXPECT_EQ(HashNameNoCase("\xC9"), 0xFFFFFFC9u);
    // The two bytes differ by 0x20, just as ASCII letter pairs do, yet they must not be folded
    // together.
    EXPECT_NE(HashNameNoCase("\xC9"), HashNameNoCase("\xE9"));
}

TEST(HashDataCrc, SingleBytesFollowTheBitwiseRule) {
    // One byte 0x01: bit 0 is 1 and differs from the top bit of 0, giving the polynomial; the other
    // seven bits are 0 and the register shifts (xoring the polynomial while its top bit is set).
    uint32_t crc = HASH_CRC_POLYNOMIAL;
    for (int i = 0; i < 7; ++i) crc = (crc & 0x80000000u) ? (crc << 1) ^ HASH_CRC_POLYNOMIAL : crc << 1;
    const uint8_t one = 1;
    EXPECT_EQ(HashDataCrc(&one, 1), crc);
    const uint8_t zero = 0;
    // The register starts at 0 and a zero byte leaves it there, so leading zero bytes do not
    // change this checksum.
    EXPECT_EQ(HashDataCrc(&zero, 1), 0u);
    EXPECT_EQ(HashDataCrc("abc", 0), 0u);
}

TEST(HashDataCrc, TableFormEqualsBitwiseDefinitionForEveryLengthAndAlignment) {
    std::mt19937 random(7);
    std::vector<uint8_t> data(300);
    for (uint8_t& b : data) b = static_cast<uint8_t>(random());
    for (size_t offset = 0; offset < 4; ++offset) {
        // Steps of 7 reach each remainder modulo 8, and with the four offsets they cover the odd
        // bytes before and after whole words. The fixed seed keeps the data the same from run to
        // run.
        for (size_t size = 0; size + offset <= data.size(); size += 7) {
            EXPECT_EQ(HashDataCrc(data.data() + offset, size),
                      ComputeCrcBits(data.data() + offset, size, 0, HASH_CRC_POLYNOMIAL))
                << offset << " " << size;
        }
    }
}

TEST(HashedName, HoldsHashNameAndZeroForNoText) {
    EXPECT_EQ(cHashedName().GetHash(), 0u);
    EXPECT_EQ(cHashedName("abc").GetHash(), 0x0001A920u);
    EXPECT_EQ(cHashedName("abcdef", 3).GetHash(), 0x0001A920u);
    EXPECT_EQ(cHashedName(nullptr).GetHash(), 0u);
    // A negative length gives 0, unlike a length of 0 in HashName, which takes the whole text.
    EXPECT_EQ(cHashedName("abc", -1).GetHash(), 0u);
    cHashedName name("abc");
    // Set ignores null and keeps the old hash, while the constructor turns null into 0.
    name.Set(nullptr);
    EXPECT_EQ(name.GetHash(), 0x0001A920u);
    name.Set("ABC");
    EXPECT_EQ(name.GetHash(), 0x00010CC0u);
    EXPECT_TRUE(cHashedName("ABC") == name);
}

TEST(SafeStrCopy, CutsTerminatesAndClearsTheRest) {
    char small[4];
    // The fill makes a byte that the copy did not write visible to the comparison.
    memset(small, 'x', sizeof(small));
    EXPECT_EQ(SafeStrCopy(small, "abcdef", sizeof(small)), small);
    EXPECT_EQ(0, memcmp(small, "abc\0", 4));

    char wide[8];
    memset(wide, 'x', sizeof(wide));
    SafeStrCopy(wide, "ab", sizeof(wide));
    // memcmp is used because a string comparison would stop at the first terminator and miss the
    // cleared tail.
    EXPECT_EQ(0, memcmp(wide, "ab\0\0\0\0\0\0", 8));

    memset(wide, 'x', sizeof(wide));
    SafeStrCopy(wide, nullptr, sizeof(wide));
    EXPECT_EQ(0, memcmp(wide, "\0\0\0\0\0\0\0\0", 8));

    char one[1] = {'x'};
    SafeStrCopy(one, "abc", 1);
    EXPECT_EQ(one[0], '\0');

    char exact[4];
    SafeStrCopy(exact, "abc", sizeof(exact));
    EXPECT_STREQ(exact, "abc");
}

TEST(SafeStrCopy, ZeroSizeAssertsAndWritesNothing) {
    char guard = 'x';
    SafeStrCopy(&guard, "abc", 0);
    EXPECT_EQ(guard, 'x');
    EXPECT_EQ(testsupport::cAssertRecorder::Count(), 1u);
    // The assert was provoked on purpose, so its record is dropped once it has been counted.
    testsupport::cAssertRecorder::Clear();
}

}  // namespace
