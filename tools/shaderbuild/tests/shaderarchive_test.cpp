// The shader archive writer: each record kind byte for byte as the loaders read it, and the seven
// archives with hexadecimal entry names and the particle shader table last in "ps".
#include "tools/shaderbuild/shaderarchive.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "library/systemlib/common/bigfile.h"
#include "library/systemlib/common/hash.h"
#include "library/systemlib/testing/testsupport.h"
#include "library/systemlib/tests/bigfile_fixtures.h"
#include "platform/graphics/shaderprogram.h"

namespace {

using namespace shaderbuild;

// Expected bytes written as words, with text spelled out in little-endian words.
tBytes Words(std::initializer_list<uint32_t> words) {
    // Shifting takes the low byte of each word first, so the bytes are little-endian whatever the
    // host: 0x000C0000 becomes 00 00 0C 00.
    tBytes bytes;
    for (uint32_t word : words) {
        for (int32_t i = 0; i < 4; ++i) bytes.push_back(static_cast<uint8_t>(word >> (8 * i)));
    }
    return bytes;
}

// Takes at most four characters and leaves the rest of the word zero, which is how the expected
// padding arises: "ur" gives the bytes 75 72 00 00. The copy uses the host's byte order while
// Words writes the low byte first, so the text comes out in reading order only on a little-endian
// host.
uint32_t Chars(const char* four) {
    uint32_t word = 0;
    std::memcpy(&word, four, std::strlen(four) < 4 ? std::strlen(four) : 4);
    return word;
}

// In each pass, both definition hashes are followed by a count and that many file name words, and
// a count of 0 is still written. The second pass therefore reads 0x333, 2, 9, 8, then 0x444, 1, 5.
// Names here are padded to whole words without a terminator: "Colour" is length 6 and 8 bytes,
// "glow" is length 4 and exactly 4 bytes.
TEST(ShaderArchiveWriterTest, DefinitionRecordHoldsPassesNameAndRuntimePasses) {
    tCompiledShaderDefinition definition;
    definition.mId = 0x12345678u;
    definition.mValue = 7;
    definition.mPasses.push_back({0xA0, 0x10001, 0x111, {}, 0x222, {}});
    definition.mPasses.push_back({0xA1, 0x802, 0x333, {9, 8}, 0x444, {5}});
    definition.mName = "Colour";
    definition.mRuntimePasses.push_back({"glow", {1, 2}});
    const tBytes expected = Words({0x12345678u,
                                   7,
                                   2,  // id, value, passes
                                   0xA0,
                                   0x10001,
                                   0x111,
                                   0,
                                   0x222,
                                   0,  // first pass, no file names
                                   0xA1,
                                   0x802,
                                   0x333,
                                   2,
                                   9,
                                   8,
                                   0x444,
                                   1,
                                   5,  // second pass
                                   6,
                                   Chars("Colo"),
                                   Chars("ur"),  // name, padded
                                   1,
                                   4,
                                   Chars("glow"),
                                   2,
                                   1,
                                   2});  // runtime passes
    EXPECT_EQ(CompiledShaderDefinitionBytes(definition), expected);
}

TEST(ShaderArchiveWriterTest, VertexDefinitionHoldsElementsThenDescriptors) {
    tCompiledVertexShaderDefinition definition;
    // The end marker is an element like the others: it is counted, so the record starts with 2,
    // and it takes its own two words. In the first element, 12 lands in the upper half of the
    // first word, giving 0x000C0000.
    definition.mElements = {{0, 12, 2, 0, 0, 0}, END_VERTEX_ELEMENT};
    definition.mDescriptorBlock.mProgramHash = 0xBEEF;
    // Register type and component count are not set here, so the expected 0 and 4 after the
    // register also pin the defaults of tConstantDescriptor.
    tConstantDescriptor matrix;
    matrix.mName = "gWorldViewProj";
    matrix.mNameHash = 0x99;
    matrix.mFirstRegister = 8;
    matrix.mRegisterCount = 4;
    matrix.mUsed = 1;
    definition.mDescriptorBlock.mDescriptors.push_back(matrix);
    definition.mDescriptorBlock.mTrailingValue = 0xFFFFFFFFu;
    const tBytes expected =
        Words({2, 0x000C0000u, 0x00000002u, 0x000000FFu, 0x00000011u,         // two elements, the end marker
               0xBEEF, 1,                                                     // program hash, one descriptor
               14, Chars("gWor"), Chars("ldVi"), Chars("ewPr"), Chars("oj"),  // name, padded
               0x99, 8, 0, 4, 4, 0x00000001u,                                 // hash, register 8, float x4, 4 regs
               0xFFFFFFFFu});
    EXPECT_EQ(CompiledVertexShaderDefinitionBytes(definition), expected);
}

TEST(ShaderArchiveWriterTest, ValuesFollowTheirEncoding) {
    struct tCase {
        uint32_t mType, mComponents, mRegisters;
        std::vector<uint32_t> mWords;
        tBytes mExpected;
    };
    // The register count picks the layout. Up to one register, a float or integer value takes one
    // word per component; above one, it takes four words per register whatever the component
    // count, so 1 component in 2 registers is 8 words. Booleans take one byte per register, padded
    // to a word: 5 registers fill 8 bytes.
    const tCase cases[] = {
        {graphics::SHADER_REGISTER_FLOAT, 3, 1, {1, 2, 3, 4}, Words({1, 2, 3})},  // n words inline, extra left out
        {graphics::SHADER_REGISTER_INTEGER, 2, 0, {5}, Words({5, 0})},            // missing words are zero
        {graphics::SHADER_REGISTER_FLOAT, 1, 2, {1}, Words({1, 0, 0, 0, 0, 0, 0, 0})},        // r x 4 words
        {graphics::SHADER_REGISTER_BOOLEAN, 1, 1, {1}, Words({1})},                           // one byte, padded
        {graphics::SHADER_REGISTER_BOOLEAN, 1, 5, {1, 0, 1, 1, 0}, Words({0x01010001u, 0})},  // r bytes, padded
        {3, 4, 1, {1, 2}, {}},                                                                // unknown type: nothing
    };
    for (const tCase& c : cases) {
        // A new writer for each case, so that Take returns the bytes of this value alone.
        cRecordWriter w;
        w.Value({c.mWords}, c.mType, c.mComponents, c.mRegisters);
        EXPECT_EQ(w.Take(), c.mExpected) << "type " << c.mType << " registers " << c.mRegisters;
    }
}

TEST(ShaderArchiveWriterTest, TweakableDescriptorAndBoundSet) {
    tDescriptorBlock block;
    block.mProgramHash = 1;
    tConstantDescriptor flag;
    flag.mName = "gOn";
    flag.mNameHash = 0x55;
    flag.mRegisterType = graphics::SHADER_REGISTER_BOOLEAN;
    flag.mComponentCount = 1;
    // The used flag is the lowest byte of the last descriptor word and the tweakable flag the byte
    // above it, so unused but tweakable is 0x00000100, where the matrix of the earlier test gives
    // 0x00000001.
    flag.mUsed = 0;
    flag.mTweakable = true;
    // The parameter follows its descriptor: the kind 3, then three values encoded with the
    // descriptor's own type and counts, here one boolean byte padded to a word each, then its
    // name.
    flag.mTweakableParameter = {3, {{1}}, {{0}}, {{1}}, "On"};
    block.mDescriptors.push_back(flag);
    EXPECT_EQ(DescriptorBlockBytes(block),
              Words({1, 1, 3, Chars("gOn"), 0x55, 0, 2, 1, 1, 0x00000100u,  // used 0, tweakable 1
                     3, 1, 0, 1,                                            // kind, three padded bytes
                     2, Chars("On"), 0}));

    tBoundConstantSet set;
    set.mName = "material";
    // Only the first value is set; the other two must still be written, as zeros, before the pair
    // count of 1.
    set.mValues[0] = 4;
    set.mPairs.push_back(
        {graphics::SHADER_PROGRAM_STAGE_PIXEL, graphics::SHADER_REGISTER_FLOAT, 2, 1, 0xDEAD, 0x77, {{10, 20}}});
    EXPECT_EQ(BoundConstantSetBytes(set),
              Words({8, Chars("mate"), Chars("rial"), 4, 0, 0, 1, 2, 0, 2, 1, 0xDEAD, 0x77, 10, 20}));
}

TEST(ShaderArchiveWriterTest, StringListTextsTakeTheirRoundedSize) {
    // (L rounded down to 4) + 4 bytes after each length: 3 -> 4, 4 -> 8, 0 -> 4.
    EXPECT_EQ(ShaderStringListBytes({"abc", "abcd", ""}), Words({3, 3, Chars("abc"), 4, Chars("abcd"), 0, 0, 0}));
    // The table is a record count followed by three words per record. An empty table is still one
    // word, the count 0.
    EXPECT_EQ(ParticleShaderTableBytes({{1, 2, 3}}), Words({1, 1, 2, 3}));
    EXPECT_EQ(ParticleShaderTableBytes({}), Words({0}));
}

TEST(ShaderArchiveWriterTest, ProgramEntryReadsBackThroughThePlatformHeader) {
    const tBytes bytes = ShaderProgramBytes(graphics::SHADER_PROGRAM_STAGE_PIXEL, "#version 330\n");
    graphics::tShaderProgramText program;
    ASSERT_TRUE(graphics::ReadShaderProgramText(bytes.data(), static_cast<uint32_t>(bytes.size()), &program));
    EXPECT_EQ(program.mStage, graphics::SHADER_PROGRAM_STAGE_PIXEL);
    EXPECT_EQ(program.mHash, HashTextCrc("#version 330\n"));
    EXPECT_EQ(std::string(program.mText, program.mLength), "#version 330\n");
    // A length past the entry, a short entry and another stage are refused.
    tBytes broken = bytes;
    // Byte 12 is the low byte of the text length. The text has 13 bytes, so a length of 255 runs
    // past the end of the entry.
    broken[12] = 0xFF;
    EXPECT_FALSE(graphics::ReadShaderProgramText(broken.data(), static_cast<uint32_t>(broken.size()), &program));
    // The length word fills bytes 12 to 15, so 15 bytes cut it short.
    EXPECT_FALSE(graphics::ReadShaderProgramText(bytes.data(), 15, &program));
    // Start again from the good bytes; with the broken length left in, the entry would be refused
    // for that and the stage check would go untested.
    broken = bytes;
    broken[4] = 3;
    EXPECT_FALSE(graphics::ReadShaderProgramText(broken.data(), static_cast<uint32_t>(broken.size()), &program));
}

TEST(ShaderArchiveWriterTest, WritesTheSevenArchivesWithTheTableLastInPixelShaders) {
    testsupport::cTempFolder folder;
    tShaderArchiveSet set;
    // Every archive gets at least one entry, because the write fails if one of them is empty. Most
    // bodies are a single marker word rather than a whole record, so the writer has to take entry
    // bytes as they are.
    set.mStringList.push_back({"strings", ShaderStringListBytes({"Colour"})});
    set.mDefinitions.push_back({HashEntryName(0xAB), Words({0xAB, 0, 0, 0, 0})});
    set.mVertexDefinitions.push_back({HashEntryName(1), Words({1})});
    set.mPixelDefinitions.push_back({HashEntryName(2), Words({2})});
    set.mVertexShaders.push_back({HashEntryName(3), Words({3})});
    set.mPixelShaders.push_back({HashEntryName(4), Words({4})});
    set.mBoundConstantSets.push_back({HashEntryName(5), Words({5})});
    set.mParticleShaderTable.push_back({1, 2, 3});
    ASSERT_TRUE(WriteShaderArchives(folder.Path(), set));

    const std::vector<uint8_t> ps = bigfixtures::ReadFile(folder.File("data/shaders/gravemarch-ps.big"));
    cBigFile archive(ps.data(), ps.size(), false);
    // Stops the test here on a wrong count, before the entries are read by index.
    ASSERT_EQ(archive.GetNumFiles(), 2);
    EXPECT_STREQ(archive.GetFileName(0), "00000004");
    EXPECT_STREQ(archive.GetFileName(1), "particle_shader_table.bin");
    uint32_t size = 0;
    const void* data = archive.GetFileData(1, &size);
    // One count word and one record of three words make 16 bytes.
    ASSERT_EQ(size, 16u);
    EXPECT_EQ(tBytes(static_cast<const uint8_t*>(data), static_cast<const uint8_t*>(data) + size), Words({1, 1, 2, 3}));
    for (const char* name : gShaderArchiveNames) {
        EXPECT_FALSE(bigfixtures::ReadFile(folder.File(name)).empty()) << name;
    }
    // An archive of no entries cannot be written.
    set.mBoundConstantSets.clear();
    EXPECT_FALSE(WriteShaderArchives(folder.Path(), set));
}

}  // namespace
