// The shader value parser and vertex stream blocks: selections, swizzles, aggregates, the source and
// semantic maxima, their failures, the element limit and the binary form.
#include <gtest/gtest.h>

#include <string>

#include "library/shaderlib/common/shadervalueparser.h"
#include "library/shaderlib/common/vertexstreamdefinition.h"
#include "library/shaderlib/tests/shadertest.h"

namespace {

using shadertest::ShaderLibTest;

// One expected selection: the number of the source, the index written after its name, and the
// component. "Texcoord1.y" would be {3, 1, 1}.
struct tSel {
    int32_t mSource, mIndex, mComponent;
};

class ValueParserTest : public ShaderLibTest {
protected:
    void SetUp() override { InstallVertexShaderSources(); }
    // The cursor's final place is not handed back, so tests of this fixture judge a parse by its
    // result, its log, the recorded asserts and mValue.
    bool Parse(const char* text, int32_t type, int32_t ordinal, std::string* log = nullptr, int32_t arraySize = 1) {
        bool ok = false;
        const char* cursor = text;
        std::string logged = Logged([&] { ok = ParseShaderValue(mValue, type, ordinal, arraySize, &cursor); });
        if (log != nullptr) *log = logged;
        return ok;
    }
    void ExpectSelections(std::initializer_list<tSel> expected) {
        int32_t i = 0;
        for (const tSel& sel : expected) {
            EXPECT_EQ(mValue.mSelections[i].mSource, sel.mSource) << i;
            EXPECT_EQ(mValue.mSelections[i].mSourceIndex, sel.mIndex) << i;
            EXPECT_EQ(mValue.mSelections[i].mComponent, sel.mComponent) << i;
            ++i;
        }
        // The loop goes on from the last expected index, so a parse that fills more slots than it
        // should fails here. With two expected selections, slots 2 and up must hold -1.
        for (; i < MAX_SHADER_VALUE_SELECTIONS; ++i) EXPECT_EQ(mValue.mSelections[i].mSource, -1) << i;
    }
    tShaderValue mValue;
};

// A source number is the name's position in the token list that the Tangent case below spells out:
// Position 0, Colour 2, Texcoord 3, TS_BinormalSign 6, BlendIndices 9. mValue is reset between
// parses so that four filled slots of one case cannot show up as leftovers in a shorter one after
// it.
TEST_F(ValueParserTest, SelectsSwizzledAndWholeSources) {
    EXPECT_TRUE(Parse("Position.xyz", SHADERCONSTANTTYPE_FLOAT, 3));
    ExpectSelections({{0, 0, 0}, {0, 0, 1}, {0, 0, 2}});
    mValue.Reset();
    // Without a swizzle the source supplies its own width starting at x, which for Position is
    // three components.
    EXPECT_TRUE(Parse("Position", SHADERCONSTANTTYPE_FLOAT, 3));
    ExpectSelections({{0, 0, 0}, {0, 0, 1}, {0, 0, 2}});
    mValue.Reset();
    EXPECT_TRUE(Parse("float4(Position.xyz, Colour.w)", SHADERCONSTANTTYPE_FLOAT, 4));
    ExpectSelections({{0, 0, 0}, {0, 0, 1}, {0, 0, 2}, {2, 0, 3}});
    mValue.Reset();
    // The digit behind the name becomes the source index; it is not part of the name.
    EXPECT_TRUE(Parse("Texcoord1.xy", SHADERCONSTANTTYPE_FLOAT, 2));
    ExpectSelections({{3, 1, 0}, {3, 1, 1}});
    mValue.Reset();
    // Swizzle letters may mix upper and lower case, and their order is kept: a, r, g, b gives
    // components 3, 0, 1, 2.
    EXPECT_TRUE(Parse("Colour.ARgb", SHADERCONSTANTTYPE_FLOAT, 4));
    ExpectSelections({{2, 0, 3}, {2, 0, 0}, {2, 0, 1}, {2, 0, 2}});
    mValue.Reset();
    // The binormal sign is listed before the binormal, so it is found first.
    EXPECT_TRUE(Parse("TS_BinormalSign", SHADERCONSTANTTYPE_FLOAT, 1));
    ExpectSelections({{6, 0, 0}});
    mValue.Reset();
    EXPECT_TRUE(Parse("int4(BlendIndices)", SHADERCONSTANTTYPE_INT, 4));
    ExpectSelections({{9, 0, 0}, {9, 0, 1}, {9, 0, 2}, {9, 0, 3}});
}

// Messages are searched for as substrings, so a case may pin just the start of one; the unclosed
// aggregate stops at the quote that precedes whatever was found.
TEST_F(ValueParserTest, Failures) {
    struct tCase {
        const char* mText;
        int32_t mType;
        int32_t mOrdinal;
        const char* mMessage;
    };
    // The numbers behind the messages: a bare Position is three wide, so ordinal 2 rejects it;
    // xyzwx has five letters where four is the limit; Position and Colour together make 3 + 4 = 7.
    // float3(Position.xy) is refused for its 3 against the requested 2, although the two
    // components inside would fit.
    const tCase cases[] = {
        {"Position", SHADERCONSTANTTYPE_FLOAT, 2, "Expected 2 elements, but got 3."},
        {"Position.xyzwx", SHADERCONSTANTTYPE_FLOAT, 4, "Too many swizzled elements passed to value parser."},
        {"float4(Position, Colour)", SHADERCONSTANTTYPE_FLOAT, 4, "Too many swizzled elements passed to value parser."},
        {"float3(Position.xy)", SHADERCONSTANTTYPE_FLOAT, 2, "Specified ordinal 3 does not match requested type (2)."},
        {"float2 Position.xy", SHADERCONSTANTTYPE_FLOAT, 2,
         "Expected open parenthesis to start aggregate parse, but found \"P\" instead."},
        {"float2(Position.xy", SHADERCONSTANTTYPE_FLOAT, 2,
         "Expected close parenthesis to end aggregate parse, but found \""},
        {"Tangent.xyz", SHADERCONSTANTTYPE_FLOAT, 3,
         "Asked for a valid token, but didn't find one.\nValid tokens are: Position, Normal, Colour, Texcoord, "
         "TS_Tangent, TS_Normal, TS_BinormalSign, TS_Binormal, BlendWeight, BlendIndices, Index\n\tFound "
         "'Tangent.xyz' instead\n"},
        {"Position.xyz", SHADERCONSTANTTYPE_NONE, 3, "Type \"Position.xyz\" unsupported by this parser."},
    };
    for (const tCase& c : cases) {
        std::string log;
        mValue.Reset();
        EXPECT_FALSE(Parse(c.mText, c.mType, c.mOrdinal, &log)) << c.mText;
        EXPECT_NE(log.find(c.mMessage), std::string::npos) << c.mText << " logged " << log;
    }
    std::string log;
    // An array size of 2 is refused even though the same text parses with size 1 in the test
    // above.
    EXPECT_FALSE(Parse("Position", SHADERCONSTANTTYPE_FLOAT, 3, &log, 2));
    EXPECT_NE(log.find("Arrays are not supported yet by this parser."), std::string::npos);
    // This refusal is raised as an assert, so it is looked for in the recorder and not in the log.
    EXPECT_FALSE(Parse("true", SHADERCONSTANTTYPE_BOOL, 1, &log));
    EXPECT_TRUE(testsupport::cAssertRecorder::Saw("Boolean types not yet supported."));
}

class VertexStreamTest : public ShaderLibTest {
protected:
    bool Parse(const std::string& text, std::string* log = nullptr) {
        bool ok = false;
        const char* cursor = text.c_str();
        std::string logged = Logged([&] { ok = mStream.Parse(&cursor); });
        // Copied into a string of its own because the cursor points into the text, which may be
        // gone by the time the test looks.
        mRest = cursor;
        if (log != nullptr) *log = logged;
        return ok;
    }
    cVertexStreamDefinition mStream;
    std::string mRest;
};

// A maximum is one more than the highest index in use, and 0 means unused: Texcoord1 gives a
// source maximum of 2, TEXCOORD3 a semantic maximum of 4.
TEST_F(VertexStreamTest, ElementsAndTheirMaxima) {
    ASSERT_TRUE(
        Parse("{\n  float3 pos : POSITION = Position.xyz\n"
              "  float2 uv : TEXCOORD3 = Texcoord1.xy\n"
              "  float4 tint : COLOR5 = Colour\n"
              "  float4 frame : TANGENT = float4(TS_Tangent.xyz, TS_BinormalSign)\n} rest"));
    // Parsing stops right behind the closing brace and leaves the space, so a caller can carry on
    // with what follows the block.
    EXPECT_EQ(mRest, " rest");
    ASSERT_EQ(mStream.GetNumElements(), 4);
    const tVertexStreamElement& pos = mStream.GetElement(0);
    EXPECT_EQ(pos.mType, 0);
    EXPECT_EQ(pos.mComponentCount, 3);
    EXPECT_STREQ(pos.mName, "pos");
    EXPECT_EQ(pos.mSemantic, STREAMSEMANTIC_POSITION);
    EXPECT_EQ(pos.mSemanticIndex, 0);
    EXPECT_EQ(pos.mValue[2].mComponent, 2);
    EXPECT_EQ(pos.mValue[3].mSource, -1);
    EXPECT_EQ(mStream.GetElement(1).mSemanticIndex, 3);
    EXPECT_EQ(mStream.GetSourceMaximum(VERTEXSOURCE_POSITION), 1);
    EXPECT_EQ(mStream.GetSourceMaximum(VERTEXSOURCE_TEXCOORD), 2);
    EXPECT_EQ(mStream.GetSourceMaximum(VERTEXSOURCE_TS_BINORMALSIGN), 1);
    EXPECT_EQ(mStream.GetSourceMaximum(VERTEXSOURCE_NORMAL), 0);
    EXPECT_EQ(mStream.GetSemanticMaximum(STREAMSEMANTIC_POSITION), 1);
    EXPECT_EQ(mStream.GetSemanticMaximum(STREAMSEMANTIC_TEXCOORD), 4);
    EXPECT_EQ(mStream.GetSemanticMaximum(STREAMSEMANTIC_COLOR), 2);  // COLOR5 counts as index 1
    // Uses are counted per component, not per element: the one element that reads Colour takes all
    // four.
    EXPECT_EQ(mStream.CountSourceUses(VERTEXSOURCE_COLOUR), 4);
}

TEST_F(VertexStreamTest, MalformedStreamsFail) {
    struct tCase {
        const char* mText;
        const char* mMessage;
    };
    // Where the closing brace is missing, the parser takes the end of the text for the type of
    // another element. That is why such rows expect the constant type message and not one about a
    // brace.
    const tCase cases[] = {
        {"float3 pos : POSITION = Position }",
         "ERROR: When parsing vertex stream definition, expected \"{\" but got \"float3\".\n"},
        {"{ half3 pos : POSITION = Position }",
         "ERROR: Encountered unexpected shader constant type \"half3\" in vertex stream definition."},
        {"{ float3 pos POSITION = Position }", "expected \":\" but got \"POSITION\""},
        {"{ float3 pos : WHATEVER = Position }", "ERROR: Expected valid stream output type, but didn't find one.\n"},
        {"{ float3 pos : POSITION Position }", "expected \"=\" but got \"Position\""},
        {"{ float2 pos : POSITION = Position }", "Expected 2 elements, but got 3."},
        {"{ float3 pos : POSITION = Position", "ERROR: Encountered unexpected shader constant type \"\""},
        {"{", "ERROR: Encountered unexpected shader constant type"},
        {"", "expected \"{\" but got \"\""},
    };
    for (const tCase& c : cases) {
        std::string log;
        EXPECT_FALSE(Parse(c.mText, &log)) << c.mText;
        EXPECT_NE(log.find(c.mMessage), std::string::npos) << c.mText << " logged " << log;
    }
}

// Sixteen elements are the limit: the seventeenth must fail with the count still at 16, and a
// block of exactly 16 must parse.
TEST_F(VertexStreamTest, SeventeenthElementFailsUnwritten) {
    std::string text = "{";
    for (int i = 0; i < 17; ++i) text += " float1 e" + std::to_string(i) + " : TEXCOORD = Index";
    text += " }";
    EXPECT_FALSE(Parse(text));
    EXPECT_EQ(mStream.GetNumElements(), 16);
    EXPECT_TRUE(testsupport::cAssertRecorder::Saw("mUsedStreamElements < mMaxStreamElements"));
    // Cuts the last element out, from the last " float1" up to the closing " }", which stays.
    // Elements e0 to e15 are left.
    text.erase(text.rfind(" float1"), text.rfind(" }") - text.rfind(" float1"));
    EXPECT_TRUE(Parse(text));
    // The count is 16 and not 32, so parsing into a used object starts from an empty list.
    EXPECT_EQ(mStream.GetNumElements(), 16);
}

TEST_F(VertexStreamTest, BinaryFormRoundTripsAndRefusesTooManyElements) {
    ASSERT_TRUE(Parse("{ float3 pos : POSITION = Position.xyz float4 w : BLENDWEIGHT = BlendWeight }"));
    // Numbers are four-byte words with the low byte first, so for small values checking one byte
    // is enough.
    const std::vector<uint8_t> bytes = shadertest::WriteRecord(mStream);
    // count, then type, count, name ("pos": length 3, the characters and a terminator)
    EXPECT_EQ(bytes[0], 2);
    EXPECT_EQ(bytes[8], 3);   // type 0 at 4, component count 3 at 8
    EXPECT_EQ(bytes[12], 3);  // the name "pos"
    cVertexStreamDefinition copy;
    ASSERT_TRUE(shadertest::ReadRecord(copy, bytes));
    // Writing the copy again and comparing bytes covers the stored fields without naming them.
    EXPECT_EQ(shadertest::WriteRecord(copy), bytes);
    EXPECT_EQ(copy.GetSemanticMaximum(STREAMSEMANTIC_BLENDWEIGHT), 1);

    std::vector<uint8_t> tooMany = bytes;
    // Word 0 is the element count, and 17 is one above the limit.
    shadertest::PutWord(tooMany, 0, 17);
    EXPECT_FALSE(shadertest::ReadRecord(copy, tooMany));
    // The copy held two elements before this, so a refused read must leave it empty and not with
    // its old content.
    EXPECT_EQ(copy.GetNumElements(), 0);
    // Twenty bytes end just behind the first name: count, type, component count and name length
    // take 16, "pos" with its terminator 4. The read runs out inside the first element.
    std::vector<uint8_t> cut(bytes.begin(), bytes.begin() + 20);
    EXPECT_FALSE(shadertest::ReadRecord(copy, cut));
}

}  // namespace
