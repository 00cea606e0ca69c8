// Vertex and pixel shader definition texts: constant statements, tweakable blocks, samplers,
// streams, defines and the preprocessor, Z-pass definitions, the LUVW variant, hashes and the
// binary forms with their limits.
#include "library/shaderlib/common/vertexshaderdefinition.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "library/shaderlib/tests/shadertest.h"
#include "library/systemlib/common/hash.h"

namespace {

using shadertest::ShaderLibTest;
using testsupport::cAssertRecorder;

// Tweakable values are held as 32-bit words whatever the type of the constant, so a float comes
// back by its bit pattern: 0x3F800000 gives 1.0f. The copy through memcpy keeps to the aliasing
// rules, which a pointer cast would break.
float AsFloat(uint32_t bits) {
    float value;
    memcpy(&value, &bits, sizeof(value));
    return value;
}

// The names and values become tags of the string pool, which the fixture shuts down after every
// test. Build the list inside the test that uses it, since tags kept in a static list would
// outlive their texts.
cShaderDefineList Defines(std::initializer_list<std::pair<const char*, const char*>> entries) {
    cShaderDefineList list;
    for (const auto& entry : entries) {
        tShaderDefine define;
        define.mName = ShaderLibAddString(entry.first);
        define.mValue = ShaderLibAddString(entry.second);
        list.Append(define);
    }
    return list;
}

// The tests give the inside of a definition, and the helpers add the keyword and braces around it.
// The parsed object stays in a member, so a test can still look at what was kept after a parse
// that failed.
class ShaderDefinitionTextTest : public ShaderLibTest {
protected:
    // Assigning a fresh definition first keeps constants, samplers and defines of an earlier parse
    // out of this one, which matters to the tests that parse in a loop. The log is captured on
    // every call, but handed out just when the caller passes a string for it.
    bool ParsePixel(const std::string& body, std::string* log = nullptr, const cShaderDefineList& inherited = {}) {
        mPixel = cPixelShaderDefinition();
        const std::string text = "ZQT_PIXEL_SHADER\n{\n" + body + "\n}\n";
        bool ok = false;
        std::string logged = Logged([&] { ok = mPixel.ParseText(text.c_str(), inherited); });
        if (log != nullptr) *log = logged;
        return ok;
    }
    // Works as ParsePixel does, with the vertex keyword and the vertex member. The pixel
    // definition is left alone, so a test can hold one of each at the same time.
    bool ParseVertex(const std::string& body, std::string* log = nullptr, const cShaderDefineList& inherited = {}) {
        mVertex = cVertexShaderDefinition();
        const std::string text = "ZQT_VERTEX_SHADER\n{\n" + body + "\n}\n";
        bool ok = false;
        std::string logged = Logged([&] { ok = mVertex.ParseText(text.c_str(), inherited); });
        if (log != nullptr) *log = logged;
        return ok;
    }
    // A substring match, so the tables can give part of a message and leave out whatever the
    // parser logs before or after it.
    static bool Has(const std::string& log, const char* message) { return log.find(message) != std::string::npos; }

    // The next parse assigns over these objects, so a reference or pointer into one must not be
    // relied on after another call of its helper.
    cPixelShaderDefinition mPixel;
    cVertexShaderDefinition mVertex;
};

// Each row is parsed as the sole statement of a Variables block, so its constant is found at index
// 0.
TEST_F(ShaderDefinitionTextTest, ConstantStatements) {
    struct tCase {
        const char* mLine;
        int32_t mType, mOrdinal, mArraySize;
        const char* mName;
        uint8_t mShared, mFunctional;
    };
    // Type 0 stands for float here, 1 for int and 2 for bool. Both float4 and float4x4 give type 0
    // and ordinal 4, so those two fields do not tell a vector from a matrix. A statement without
    // brackets gets array size 1, and the blank before the semicolon in the third row is allowed.
    const tCase cases[] = {
        {"float4 gColour;", 0, 4, 1, "gColour", 0, 0},
        {"float4 gColour[3];", 0, 4, 3, "gColour", 0, 0},
        {"int gCount ;", 1, 1, 1, "gCount", 0, 0},
        {"shared bool gFlag;", 2, 1, 1, "gFlag", 1, 0},
        {"functional float4x4 gWorld;", 0, 4, 1, "gWorld", 0, 1},
        {"float4 intensity gIntensity;", 1, 0, 1, "gIntensity", 0, 0},
    };
    for (const tCase& c : cases) {
        const std::string body = std::string("Variables\n{\n    ") + c.mLine + "\n}";
        // Ordinal 0 marks the row that must fail. Its other columns are not compared, because the
        // loop goes on to the next row from here.
        if (c.mOrdinal == 0) {
            // A name that begins with a type word is read as that word.
            std::string log;
            EXPECT_FALSE(ParsePixel(body, &log)) << c.mLine;
            EXPECT_TRUE(Has(log, "No ordinal was found.")) << log;
            continue;
        }
        // These two checks stop the test on failure, as the reference below needs a constant at
        // index 0.
        ASSERT_TRUE(ParsePixel(body)) << c.mLine;
        ASSERT_EQ(mPixel.GetConstants().GetCount(), 1);
        const tShaderConstantDefinition& constant = mPixel.GetConstants().Get(0);
        EXPECT_EQ(constant.mType, c.mType) << c.mLine;
        EXPECT_EQ(constant.mOrdinal, c.mOrdinal) << c.mLine;
        EXPECT_EQ(constant.mArraySize, c.mArraySize) << c.mLine;
        EXPECT_STREQ(constant.GetName(), c.mName);
        EXPECT_EQ(constant.mShared, c.mShared);
        EXPECT_EQ(constant.mFunctional, c.mFunctional);
        // The text names no register, so a parsed constant starts out with -1 here.
        EXPECT_EQ(constant.mFirstRegister, -1);
        EXPECT_FALSE(constant.mHasTweakables);
    }
}

TEST_F(ShaderDefinitionTextTest, ConstantStatementErrors) {
    struct tCase {
        const char* mLine;
        const char* mMessage;
    };
    // Both orders of each pair of qualifiers are listed, because the conflict has to be noticed
    // whichever word comes first. Those rows have no semicolon and still log the conflict, so it
    // is reported before the end of the statement is looked for. An array size of 0 is treated
    // like a missing one.
    const tCase cases[] = {
        {"float4 intColour;", "No name was found."},
        {"shared tweakable float4 gValue", "Shared variables cannot be tweaked."},
        {"tweakable shared float4 gValue", "Shared variables cannot be tweaked."},
        {"tweakable functional float4 gValue", "Functional variables cannot be tweaked."},
        {"functional tweakable float4 gValue", "Functional variables cannot be tweaked."},
        {"tweakable float4 gValue[2]", "Array variables cannot be tweaked.  Use explicit variables instead."},
        {"float4 gValue[2;", "Expected ']' to close array, but didn't find it."},
        {"float4 gValue", "Expected ';' to close constant, but didn't find it."},
        {"gValue;", "No type was found."},
        {"float4 gValue[0];", "No array size was found."},
    };
    for (const tCase& c : cases) {
        std::string log;
        EXPECT_FALSE(ParsePixel(std::string("Variables\n{\n") + c.mLine + "\n}", &log)) << c.mLine;
        EXPECT_TRUE(Has(log, c.mMessage)) << c.mLine << " logged " << log;
    }
    std::string log;
    EXPECT_FALSE(ParsePixel("Variables float4 gValue;", &log));
    EXPECT_TRUE(Has(log, "Expected '{' after token, but didn't find it."));
    // The names run from gValue0 to gValue32, which is 33 constants for a limit of 32. The parse
    // fails at the last one, and the 32 before it stay in the definition. The limit belongs to
    // vertex definitions: the LUVW test parses 79 constants into a pixel definition.
    std::string many = "Variables\n{\n";
    for (int i = 0; i < 33; ++i) many += "float gValue" + std::to_string(i) + ";\n";
    EXPECT_FALSE(ParseVertex(many + "}", &log));
    EXPECT_TRUE(Has(log, "Encountered too many shader constants (maximum is 32)."));
    EXPECT_EQ(mVertex.GetConstants().GetCount(), 32);
}

// The second constant is the telling one. If the trailing comment ran past the end of its line,
// gFade would be swallowed and the count would be 1.
TEST_F(ShaderDefinitionTextTest, CommentLinesAndTrailingCommentsAreSkipped) {
    ASSERT_TRUE(ParsePixel("Variables\n{\n// the tint\nfloat4 gTint; // per draw\nfloat gFade;\n}"));
    ASSERT_EQ(mPixel.GetConstants().GetCount(), 2);
    EXPECT_STREQ(mPixel.GetConstants().Get(0).GetName(), "gTint");
    EXPECT_STREQ(mPixel.GetConstants().Get(1).GetName(), "gFade");
}

TEST_F(ShaderDefinitionTextTest, TweakableBlocks) {
    // The entries of a block may come in any order and may be left out, and a statement that ends
    // in a block needs no semicolon.
    ASSERT_TRUE(
        ParsePixel("Variables\n{\n"
                   "tweakable float4 gTint\n{\n  UIName = \"Tint colour\"\n  UIType = ColourAlpha\n"
                   "  Min = float4(0, 0, 0, 0)\n  Max = float4(1, 1, 1, 1)\n"
                   "  Default = float4(0.5, 0.25, -1, 2)\n}\n"
                   "tweakable int gSteps\n{\n  Default = 3\n}\n"
                   "tweakable bool gGlow\n{\n  Default = true\n  Max = false\n}\n}"));
    ASSERT_EQ(mPixel.GetConstants().GetCount(), 3);
    const tShaderConstantDefinition& tint = mPixel.GetConstants().Get(0);
    // The block is read below, so the test must stop here if the constant has none.
    ASSERT_TRUE(tint.mHasTweakables);
    EXPECT_STREQ(tint.mTweakables.mUIName, "Tint colour");
    EXPECT_EQ(tint.mTweakables.mUIType, SHADERUI_COLOURALPHA);
    EXPECT_EQ(AsFloat(tint.mTweakables.mDefault[0]), 0.5f);
    EXPECT_EQ(AsFloat(tint.mTweakables.mDefault[1]), 0.25f);
    EXPECT_EQ(AsFloat(tint.mTweakables.mDefault[2]), -1.0f);
    EXPECT_EQ(AsFloat(tint.mTweakables.mDefault[3]), 2.0f);
    EXPECT_EQ(AsFloat(tint.mTweakables.mMaximum[3]), 1.0f);
    // An integer is kept as its plain value. The word is 3, and not 0x40400000, which would be the
    // bits of 3.0f.
    EXPECT_EQ(mPixel.GetConstants().Get(1).mTweakables.mDefault[0], 3u);
    EXPECT_EQ(mPixel.GetConstants().Get(1).mTweakables.mUIType, SHADERUI_NONE);
    // A boolean value is consumed and kept as 1 or 0, and the block goes on.
    EXPECT_EQ(mPixel.GetConstants().Get(2).mTweakables.mDefault[0], 1u);
    EXPECT_EQ(mPixel.GetConstants().Get(2).mTweakables.mMaximum[0], 0u);

    // Copies of a constant own their block.
    tShaderConstantDefinition copy = tint;
    // The write goes into the copy's own text. With a shared block the name seen through the first
    // constant would change to Xint as well.
    copy.mTweakables.mUIName[0] = 'X';
    EXPECT_STREQ(tint.mTweakables.mUIName, "Tint colour");
    EXPECT_STREQ(copy.mTweakables.mUIName, "Xint colour");
}

TEST_F(ShaderDefinitionTextTest, TweakableBlockErrors) {
    struct tCase {
        const char* mBlock;
        const char* mMessage;
    };
    // The constant is a float4, so four values are needed. What counts is the number of values
    // found and not the type word before them: float4(1, 2) gives 2, just as float2(1, 2) does.
    // The number in the unhandled token messages tells a stray brace, 0, from an unknown word, 7.
    const tCase cases[] = {
        {"{\n Default = 0.5\n}", "Expected 4 values, but only parsed 1."},
        {"{\n Default = float2(1, 2)\n}", "Expected 4 values, but only parsed 2."},
        {"{\n Default = float4(1, 2)\n}", "Expected 4 values, but only parsed 2."},
        {"{\n UIName Tint\n}", "Expected '=' after token, but didn't find it."},
        {"{\n UIName = Tint\n}", "Expected opening quotes after name token, but didn't find it."},
        {"{\n UIType = Bright\n}", "Unhandled UI Type."},
        {"{\n { \n}", "Unhandled token (0)."},
        {"{\n Colour = 1\n}", "Unhandled token (7)."},
        {"Default = 1", "Expected '{' to open block, but didn't find it."},
    };
    for (const tCase& c : cases) {
        std::string log;
        EXPECT_FALSE(ParsePixel(std::string("Variables\n{\ntweakable float4 gTint\n") + c.mBlock + "\n}", &log))
            << c.mBlock;
        EXPECT_TRUE(Has(log, c.mMessage)) << c.mBlock << " logged " << log;
    }
}

// The text is passed directly because ParsePixel would add a newline and a brace after it. Here
// the string has to end right behind the open name, so that the search for the closing quote meets
// the terminator.
TEST_F(ShaderDefinitionTextTest, UnclosedNameEndsAtTheTerminator) {
    mPixel = cPixelShaderDefinition();
    // A failure message of the test framework goes to standard output too, so one raised inside
    // the call lands in the log. The check after it streams that log, which keeps the message from
    // being lost.
    std::string log = Logged([&] {
        EXPECT_FALSE(mPixel.ParseText("ZQT_PIXEL_SHADER\n{\nVariables\n{\ntweakable float gFade\n{\nUIName = \"Fade",
                                      cShaderDefineList()));
    });
    EXPECT_TRUE(Has(log, "Expected closing quotes after name token")) << log;
}

TEST_F(ShaderDefinitionTextTest, Samplers) {
    // Three samplers cover the three keywords, types with and without a trailing number, and an
    // entry that takes no value, Dynamic.
    ASSERT_TRUE(
        ParsePixel("SourceFile = skin.hlsl\nLegacyBinding = SkinPS\nTextures\n{\n"
                   "sampler gDiffuse\n{\n Type = Colour1\n AddressU = Wrap\n AddressV = Clamp\n"
                   " MinFilter = Linear\n MagFilter = Anisotropic\n MipFilter = Point\n"
                   " UVChannel = Colour2\n Compressibility = LUVW\n}\n"
                   "samplerCUBE gEnvironment\n{\n Type = SelfIllumMask\n AddressW = Mirror\n"
                   " Dynamic\n}\n"
                   "sampler3D gVolume\n{\n Type = SelfIllum\n UVChannel = Normal\n}\n}"));
    // A pixel definition gives its source file as the hash of the name, while a vertex definition
    // gives the text itself. The two must not be compared in the same way.
    EXPECT_EQ(mPixel.GetSourceFile(), HashTextCrc("skin.hlsl"));
    EXPECT_STREQ(mPixel.GetLegacyBinding(), "SkinPS");
    EXPECT_EQ(mPixel.GetLegacyBindingHash(), HashTextCrc("SkinPS"));
    ASSERT_EQ(mPixel.GetNumSamplers(), 3);
    const tTextureSamplerDefinition& diffuse = mPixel.GetSampler(0);
    EXPECT_STREQ(diffuse.mName, "gDiffuse");
    // The dimension comes from the keyword: sampler gives 1, sampler3D gives 2 and samplerCUBE
    // gives 3.
    EXPECT_EQ(diffuse.mDimension, 1);
    EXPECT_EQ(diffuse.mType, SHADERSAMPLER_COLOUR);
    // The digit at the end of the word is split off as the index, so Colour1 becomes the colour
    // type with index 1.
    EXPECT_EQ(diffuse.mTypeIndex, 1);
    // Every address keyword writes the first field.
    EXPECT_EQ(diffuse.mAddress[0], 2);
    EXPECT_EQ(diffuse.mAddress[1], 7);
    EXPECT_EQ(diffuse.mAddress[2], 7);
    EXPECT_EQ(diffuse.mMinFilter, 1);
    EXPECT_EQ(diffuse.mMagFilter, 2);
    EXPECT_EQ(diffuse.mMipFilter, 0);
    EXPECT_EQ(diffuse.mUVChannelType, SHADERSAMPLER_COLOUR);
    EXPECT_EQ(diffuse.mUVChannelIndex, 2);
    EXPECT_EQ(diffuse.mCompressibility, 1);
    // Slots follow the order of declaration, starting at 0.
    EXPECT_EQ(diffuse.mSlot, 0);
    const tTextureSamplerDefinition& environment = mPixel.GetSampler(1);
    EXPECT_EQ(environment.mDimension, 3);
    // SelfIllum is the beginning of SelfIllumMask, so the longer word has to be tried before the
    // shorter one. Otherwise this sampler would get the wrong type and the rest of the word would
    // be left in the text.
    EXPECT_EQ(environment.mType, SHADERSAMPLER_SELFILLUMMASK);
    // A type without a number gets index -1. A UV channel without a number gets 0 instead, as the
    // last sampler shows.
    EXPECT_EQ(environment.mTypeIndex, -1);
    EXPECT_EQ(environment.mAddress[0], 1);
    EXPECT_EQ(environment.mDynamic, 1);
    EXPECT_EQ(environment.mSlot, 1);
    EXPECT_EQ(mPixel.GetSampler(2).mDimension, 2);
    EXPECT_EQ(mPixel.GetSampler(2).mType, SHADERSAMPLER_SELFILLUM);
    EXPECT_EQ(mPixel.GetSampler(2).mUVChannelType, SHADERSAMPLER_NORMAL);
    EXPECT_EQ(mPixel.GetSampler(2).mUVChannelIndex, 0);
}

TEST_F(ShaderDefinitionTextTest, SamplerErrors) {
    struct tCase {
        const char* mEntries;
        const char* mMessage;
    };
    // The row for the type checks just the beginning of the list of options, so options added
    // after the first three do not disturb it.
    const tCase cases[] = {
        {"MinFilter = Smooth", "Unrecognized texture sampler token"},
        // A word beginning with Mirror is read as Mirror, and the rest is no sampler keyword.
        {"AddressU = MirrorOnce", "Unrecognized texture sampler token"},
        {"Type = Albedo",
         "ERROR: Encountered unexpected texture sampler token type \"Albedo\".\nValid options are: "
         "Colour, Normal, Specular"},
        {"UVChannel = Albedo1", "Encountered unexpected sampler type \"Albedo1\" when parsing the UV channel token."},
        {"Compressibility = DXT", "ERROR: Encountered unexpected texture sampler compressibility token \"DXT\".\n"},
        {"{", "Encountered an unexpected texture sampler token (0).\n"},
    };
    for (const tCase& c : cases) {
        std::string log;
        EXPECT_FALSE(ParsePixel(std::string("Textures\n{\nsampler gMap\n{\n") + c.mEntries + "\n}\n}", &log))
            << c.mEntries;
        EXPECT_TRUE(Has(log, c.mMessage)) << c.mEntries << " logged " << log;
    }
    // Seventeen samplers for a limit of sixteen: gMap16 is refused and the parse fails, while
    // gMap0 to gMap15 stay in the definition.
    std::string many = "Textures\n{\n";
    for (int i = 0; i < 17; ++i) many += "sampler gMap" + std::to_string(i) + "\n{\nType = Colour\n}\n";
    std::string log;
    EXPECT_FALSE(ParsePixel(many + "}", &log));
    EXPECT_TRUE(Has(log, "Encountered too many texture samplers (maximum is 16)."));
    EXPECT_EQ(mPixel.GetNumSamplers(), 16);
}

TEST_F(ShaderDefinitionTextTest, PixelDefinitionTopLevelErrors) {
    std::string log;
    // An unknown word is logged twice, once with the text from that point on and once as the word
    // alone.
    EXPECT_FALSE(ParsePixel("Shininess = 3", &log));
    EXPECT_TRUE(Has(log, "cPixelShaderDefinition::GetNextToken - no match @ Shininess = 3"));
    EXPECT_TRUE(Has(log, "Error: Shininess\n"));
    // The keyword is known to the parser but has no place inside a definition, so it gets a
    // different message from the unknown word above.
    EXPECT_FALSE(ParsePixel("ZQT_PIXEL_SHADER", &log));
    EXPECT_TRUE(Has(log, "Token is valid, but it was unexpected at this level."));
    EXPECT_FALSE(ParsePixel("SourceFile skin.hlsl", &log));
    EXPECT_TRUE(Has(log, "Expected '=' after token, but didn't find it."));
}

TEST_F(ShaderDefinitionTextTest, VertexStreams) {
    std::string log;
    // The stream number may touch the word, as in Stream0, or stand apart from it, as in Stream 2.
    // Elements follow one another without a separator.
    ASSERT_TRUE(
        ParseVertex("SourceFile = skin.vsh\nInstanced = true\nStreams\n{\n"
                    " Stream0 { float3 pos : POSITION = Position float2 uv : TEXCOORD = Texcoord1.xy }\n"
                    " Stream 2 { float4 w : BLENDWEIGHT = BlendWeight }\n}\nLegacyBinding = SkinVS",
                    &log))
        << log;
    EXPECT_STREQ(mVertex.GetSourceFile(), "skin.vsh");
    EXPECT_TRUE(mVertex.IsInstanced());
    // This counts the streams that are present and is not one past the highest index. With streams
    // 0 and 2 the count is 2 and stream 1 is null, so a loop bounded by this count would miss
    // stream 2 and meet a null pointer.
    EXPECT_EQ(mVertex.GetNumStreams(), 2);
    EXPECT_NE(mVertex.GetStream(0), nullptr);
    EXPECT_EQ(mVertex.GetStream(1), nullptr);
    EXPECT_NE(mVertex.GetStream(2), nullptr);
    EXPECT_EQ(mVertex.GetLegacyBindingHash(), HashTextCrc("SkinVS"));
    // A single element reads Texcoord1 and the result is 2, one more than the index used. A source
    // without a number counts as index 0 and gives 1.
    EXPECT_EQ(mVertex.GetSourceMaximum(VERTEXSOURCE_TEXCOORD), 2);
    EXPECT_EQ(mVertex.GetSourceMaximum(VERTEXSOURCE_BLENDWEIGHT), 1);
    // Two elements in stream 0 and one in stream 2.
    EXPECT_EQ(mVertex.GetElementTotal(), 3);
    // Position is one element of type float3, yet the result is 3, so this is not a count of
    // elements.
    EXPECT_EQ(mVertex.GetStreamUseCount(VERTEXSOURCE_POSITION, 0), 3);
    EXPECT_EQ(mVertex.GetStreamUseCount(VERTEXSOURCE_POSITION, 1), 0);
    // Index 4 is the first one out of range. The call raises an assertion and still returns 0, and
    // the recorder lets the next line see that the assertion was raised.
    EXPECT_EQ(mVertex.GetStreamUseCount(VERTEXSOURCE_POSITION, 4), 0);
    EXPECT_TRUE(cAssertRecorder::Saw("stream_index < MAX_SHADER_VERTEX_STREAMS"));

    // An unknown Instanced value only warns.
    EXPECT_TRUE(ParseVertex("Instanced = maybe\nSourceFile = a.vsh", &log));
    EXPECT_TRUE(Has(log,
                    "WARNING: Encountered unexpected value for \"Instanced\" stream definition.  Defaulting "
                    "to false...\n"));
    EXPECT_FALSE(mVertex.IsInstanced());
    EXPECT_STREQ(mVertex.GetSourceFile(), "a.vsh");

    struct tCase {
        const char* mBody;
        const char* mMessage;
    };
    // Valid stream numbers run from 0 to 3. A Stream without a number is taken as stream 0, which
    // is why the Stream0 after it counts as the second.
    const tCase cases[] = {
        {"Streams\n{\n Stream4 { float3 pos : POSITION = Position }\n}",
         "ERROR: Found vertex stream outside of valid range (4, max is 4).\n"},
        {"Streams\n{\n Stream { float3 a : POSITION = Position }\n Stream0 { float3 b : NORMAL = Normal }\n}",
         "ERROR: Encountered stream 0 twice.\n"},
        {"Streams Stream0", "ERROR: When parsing vertex shader definition, expected \"{\" but got \"Stream0\".\n"},
        {"Streams\n{\n Flow0 {}\n}",
         "ERROR: When parsing vertex shader definition, expected \"Stream\" but got "
         "\"Flow0\".\n"},
        {"ZQT_VERTEX_SHADER", "Token is valid, but it was unexpected at this level."},
    };
    for (const tCase& c : cases) {
        EXPECT_FALSE(ParseVertex(c.mBody, &log)) << c.mBody;
        EXPECT_TRUE(Has(log, c.mMessage)) << c.mBody << " logged " << log;
    }
}

TEST_F(ShaderDefinitionTextTest, DefinesOverrideTheInheritedAndEndSortedByKey) {
    const cShaderDefineList inherited = Defines({{"ENABLE_FOG", "1"}, {"QUALITY", "2"}});
    ASSERT_TRUE(ParseVertex("Defines { QUALITY = 3 ZED A = \"x y\" B C }", nullptr, inherited));
    const cShaderDefineList& defines = mVertex.GetDefines();
    // Two inherited defines and five local ones make seven, less one because the local QUALITY
    // replaces the inherited one in place of standing beside it.
    ASSERT_EQ(defines.GetCount(), 6);
    // The second argument is the length of the name, 7 for QUALITY, and has to be changed along
    // with the name.
    const int32_t quality = defines.FindByName("QUALITY", 7);
    ASSERT_GE(quality, 0);
    EXPECT_EQ(Text(defines.Get(quality).mValue), "3");
    // The quotes stay part of the value. A define without an equals sign, such as ZED, has an
    // empty text as its value.
    EXPECT_EQ(Text(defines.Get(defines.FindByName("A", 1)).mValue), "\"x y\"");
    EXPECT_EQ(Text(defines.Get(defines.FindByName("ZED", 3)).mValue), "");
    EXPECT_GE(defines.FindByName("ENABLE_FOG", 10), 0);
    // The order is that of the signed difference between unsigned keys, not of the plain values.
    // For example, 0x10000000 may follow 0xF0000000, because the difference wraps to 0x20000000,
    // which is positive. A comparison with less-than would reject such a pair.
    for (int32_t i = 1; i < defines.GetCount(); ++i)
        EXPECT_GE(static_cast<int32_t>(ShaderDefineKey(defines.Get(i)) - ShaderDefineKey(defines.Get(i - 1))), 0) << i;

    // Without a Defines block the definition takes the inherited ones.
    ASSERT_TRUE(ParsePixel("SourceFile = a.psh", nullptr, inherited));
    EXPECT_EQ(mPixel.GetDefines().GetCount(), 2);

    // The 31 new names and the 2 inherited ones make 33 entries, more than the array takes.
    std::string many = "Defines {";
    for (int i = 0; i < 31; ++i) many += " D" + std::to_string(i);
    std::string log;
    EXPECT_FALSE(ParseVertex(many + " }", &log, inherited));
    EXPECT_TRUE(Has(log, "Overflowed local shader define array."));
}

TEST_F(ShaderDefinitionTextTest, Preprocessor) {
    // A has an empty value and still counts as defined. LEVEL is stored as text and compared as a
    // number.
    const cShaderDefineList inherited = Defines({{"A", ""}, {"LEVEL", "3"}});
    // The nested block sits inside a skipped one to show that the skip counts levels: if the inner
    // #endif ended it, gSkippedToo would be kept. Equality is written with a single equals sign.
    // The last block shows that conditions work among samplers as well as among variables.
    const char* const body =
        "Variables\n{\n"
        "#if defined(A)\nfloat gKeptA;\n#endif\n"
        "#if !defined(A)\nfloat gSkipped;\n#if defined(B)\nfloat gNested;\n#endif\nfloat gSkippedToo;\n#endif\n"
        "#if ! defined ( B )\nfloat gKeptNotB;\n#endif\n"
        "#if LEVEL > 2\nfloat gKeptLevel;\n#endif\n"
        "#if LEVEL < 3\nfloat gSkippedLevel;\n#endif\n"
        "#if LEVEL = 3\nfloat gKeptEqual;\n#endif\n"
        "float gAfterHash;\n"
        "}\nTextures\n{\n#if defined(B)\nsampler gNone\n{\nType = Colour\n}\n#endif\n}";
    ASSERT_TRUE(ParsePixel(body, nullptr, inherited));
    std::string names;
    for (int32_t i = 0; i < mPixel.GetConstants().GetCount(); ++i)
        names += std::string(mPixel.GetConstants().Get(i).GetName()) + " ";
    // One comparison of the joined names checks which constants were kept and also their order.
    EXPECT_EQ(names, "gKeptA gKeptNotB gKeptLevel gKeptEqual gAfterHash ");
    EXPECT_EQ(mPixel.GetNumSamplers(), 0);

    struct tCase {
        const char* mBody;
        const char* mMessage;
    };
    // A comparison needs a name that is defined, unlike the defined form, which simply gives false
    // for B. In the last row the text runs out while a block is being skipped, which has to end in
    // an error and not in a read past the terminator.
    const tCase cases[] = {
        {"Variables\n{\n#endif\n}", "Encountered unmatched #endif.\n"},
        {"Variables\n{\n#if defined A\n#endif\n}", "Expected '(' after \"#if defined\"."},
        {"Variables\n{\n#if defined(A\n#endif\n}", "Expected ')' to close \"#if defined\" clause."},
        {"Variables\n{\n#if MISSING > 1\n#endif\n}",
         "Encountered a non-#if defined style preprocessor command, but the token was unknown."},
        {"Variables\n{\n#if LEVEL ! 1\n#endif\n}", "Encountered unsupported comparison operator \"!\"."},
        {"Variables\n{\n#if defined(B)\n#else\n#endif\n}",
         "Encountered unexpected preprocessor command while seeking a matched #endif."},
        {"Variables\n{\n#if defined(B)\nfloat gNever;\n", "while seeking a matched #endif."},
    };
    for (const tCase& c : cases) {
        std::string log;
        EXPECT_FALSE(ParsePixel(c.mBody, &log, inherited)) << c.mBody;
        EXPECT_TRUE(Has(log, c.mMessage)) << c.mBody << " logged " << log;
    }
}

TEST_F(ShaderDefinitionTextTest, ZPassDefinitionTakesOnlySourceAndVariables) {
    cVertexShaderDefinition zDefinition;
    // The Z-pass form begins at the brace, without a keyword, and reads through a cursor so that
    // the caller can go on behind it. On success the cursor is past the closing brace and the
    // blank after it.
    const char* cursor = "{\n SourceFile = depth.vsh\n Variables\n {\n  float4x4 gWorld;\n }\n} after";
    ASSERT_TRUE(zDefinition.ParseZPass(&cursor));
    EXPECT_STREQ(cursor, "after");
    EXPECT_STREQ(zDefinition.GetSourceFile(), "depth.vsh");
    EXPECT_EQ(zDefinition.GetConstants().GetCount(), 1);

    // The Streams block is empty and would do no harm, but the word itself is refused.
    cursor = "{\n Streams\n {\n }\n}";
    std::string log = Logged([&] { EXPECT_FALSE(zDefinition.ParseZPass(&cursor)); });
    EXPECT_TRUE(Has(log,
                    "Z passes only process a subset of vertex definition tokens.  \"Streams\" isn't on the "
                    "list."));
    cursor = "SourceFile = depth.vsh";
    log = Logged([&] { EXPECT_FALSE(zDefinition.ParseZPass(&cursor)); });
    EXPECT_TRUE(Has(log, "Expected '{' to open block, but didn't find it."));
}

TEST_F(ShaderDefinitionTextTest, LUVWVariant) {
    ASSERT_TRUE(
        ParsePixel("LegacyBinding = SkinPS\nVariables\n{\nfloat4 gTint;\n}\nTextures\n{\n"
                   "sampler gDiffuse\n{\nType = Colour\nCompressibility = LUVW\n}\n"
                   "sampler gNormalMapWithAVeryLongNameThatFillsTheWholeSamplerNameFieldX\n{\nType = Normal\n"
                   "Compressibility = LUVW\n}\n}"));
    // The result is the channel number, 1 here. The chosen sampler is renamed in place and its
    // twin goes to the end, in slot 2, so the index and slot of the normal map do not move.
    EXPECT_EQ(mPixel.AddLUVWVariant(0), 1);
    ASSERT_EQ(mPixel.GetNumSamplers(), 3);
    EXPECT_STREQ(mPixel.GetSampler(0).mName, "gDiffuse_LUVW1");
    EXPECT_STREQ(mPixel.GetSampler(2).mName, "gDiffuse_LUVW2");
    EXPECT_EQ(mPixel.GetSampler(2).mSlot, 2);
    EXPECT_EQ(mPixel.GetSampler(2).mType, SHADERSAMPLER_COLOUR);
    ASSERT_EQ(mPixel.GetConstants().GetCount(), 3);
    EXPECT_STREQ(mPixel.GetConstants().Get(1).GetName(), "gLumRangeLow_High_MinLumPlusRes");
    EXPECT_STREQ(mPixel.GetConstants().Get(2).GetName(), "gResidualRangeLowMidHigh");
    EXPECT_EQ(mPixel.GetConstants().Get(2).mOrdinal, 3);
    EXPECT_EQ(mPixel.GetConstants().Get(2).mFunctional, 1);
    EXPECT_STREQ(mPixel.GetLegacyBinding(), "SkinPS_LUVW1");
    EXPECT_EQ(mPixel.GetLegacyBindingHash(), HashTextCrc("SkinPS_LUVW1"));
    EXPECT_EQ(GetLUVWChannel(mPixel.GetDefines()), 1);

    // The name has 61 characters and the suffix 6, but 63 is the longest that fits. The name is
    // therefore cut to 57 characters and the suffix kept whole, since 57 + 6 = 63. The binding
    // gets the returned number, _LUVW2, added behind the earlier suffix, while this sampler is the
    // first of its own pair and ends in _LUVW1.
    std::string log = Logged([&] { EXPECT_EQ(mPixel.AddLUVWVariant(1), 2); });
    EXPECT_TRUE(Has(log, "Warning: Texture sampler name truncated to \""));
    EXPECT_EQ(strlen(mPixel.GetSampler(1).mName), 63u);
    EXPECT_STREQ(mPixel.GetSampler(1).mName + 57, "_LUVW1");
    EXPECT_STREQ(mPixel.GetLegacyBinding(), "SkinPS_LUVW1_LUVW2");

    // No room: sixteen samplers already.
    std::string full = "Textures\n{\n";
    for (int i = 0; i < 16; ++i) full += "sampler gMap" + std::to_string(i) + "\n{\nType = Colour\n}\n";
    ASSERT_TRUE(ParsePixel(full + "}"));
    log = Logged([&] { EXPECT_EQ(mPixel.AddLUVWVariant(0), -1); });
    EXPECT_EQ(mPixel.GetNumSamplers(), 16);
    EXPECT_EQ(mPixel.GetConstants().GetCount(), 0);
    EXPECT_EQ(mPixel.AddLUVWVariant(20), -1);

    // No room for the two constants: nothing changes.
    std::string constants = "Variables\n{\n";
    // With 79 constants the two new ones would make 81, a count that the binary reader refuses
    // too. Room for both has to be checked before the sampler is renamed, or a refused call would
    // leave a half-made variant behind.
    for (int i = 0; i < 79; ++i) constants += "float gValue" + std::to_string(i) + ";\n";
    ASSERT_TRUE(ParsePixel(constants + "}\nTextures\n{\nsampler gMap\n{\nType = Colour\n}\n}"));
    log = Logged([&] { EXPECT_EQ(mPixel.AddLUVWVariant(0), -1); });
    EXPECT_EQ(mPixel.GetNumSamplers(), 1);
    EXPECT_STREQ(mPixel.GetSampler(0).mName, "gMap");
    EXPECT_EQ(mPixel.GetConstants().GetCount(), 79);
}

TEST_F(ShaderDefinitionTextTest, BinaryFormsRoundTrip) {
    ASSERT_TRUE(
        ParsePixel("SourceFile = a.psh\nDefines { X = 1 }\nVariables\n{\n"
                   "tweakable float2 gRange\n{\nUIName = \"Range\"\nDefault = float2(1, 2)\n}\nint gCount[4];\n}\n"
                   "Textures\n{\nsampler gMap\n{\nType = Light3\nUVChannel = Light1\n}\n}"));
    const std::vector<uint8_t> pixelBytes = shadertest::WriteRecord(mPixel);
    cPixelShaderDefinition pixel;
    ASSERT_TRUE(shadertest::ReadRecord(pixel, pixelBytes));
    // Writing the record again and comparing bytes covers every field in the binary form without
    // naming them one by one. A field outside the form, like the type index below, needs its own
    // check.
    EXPECT_EQ(shadertest::WriteRecord(pixel), pixelBytes);
    EXPECT_EQ(pixel.GetSampler(0).mTypeIndex, -1);  // not part of the binary form
    EXPECT_EQ(pixel.ComputeHash(), mPixel.ComputeHash());
    EXPECT_STREQ(pixel.GetConstants().Get(0).mTweakables.mUIName, "Range");

    ASSERT_TRUE(
        ParseVertex("SourceFile = a.vsh\nVariables\n{\nfloat4 gA;\n}\nStreams\n{\n"
                    "Stream1 { float3 p : POSITION = Position }\n}"));
    const std::vector<uint8_t> vertexBytes = shadertest::WriteRecord(mVertex);
    cVertexShaderDefinition vertex;
    ASSERT_TRUE(shadertest::ReadRecord(vertex, vertexBytes));
    EXPECT_EQ(shadertest::WriteRecord(vertex), vertexBytes);
    EXPECT_EQ(vertex.GetElementTotal(), 1);
    cVertexShaderDefinition copy(mVertex);
    EXPECT_EQ(copy.ComputeHash(), mVertex.ComputeHash());
    EXPECT_EQ(copy.GetStream(1)->GetNumElements(), 1);

    // A reduced copy keeps the source file and constants and the streams of the first slot or two.
    cVertexShaderDefinition reduced;
    // With false only slot 0 is taken. The source has just stream 1, so no stream is left. With
    // true slot 1 is taken as well, and the second call into the same object gives one stream.
    reduced.CopyReduced(mVertex, false);
    EXPECT_STREQ(reduced.GetSourceFile(), "a.vsh");
    EXPECT_EQ(reduced.GetConstants().GetCount(), 1);
    EXPECT_EQ(reduced.GetLegacyBindingHash(), 0xFFFFFFFFu);
    EXPECT_EQ(reduced.GetNumStreams(), 0);
    reduced.CopyReduced(mVertex, true);
    EXPECT_EQ(reduced.GetNumStreams(), 1);
    EXPECT_EQ(reduced.GetStream(1)->GetNumElements(), 1);

    // Counts beyond the capacities are refused before anything is read.
    std::vector<uint8_t> bad = pixelBytes;
    shadertest::PutWord(bad, 4, 81);  // the constant count after the source file tag
    EXPECT_FALSE(shadertest::ReadRecord(pixel, bad));
    // This object held two constants from the read above, so a count of 0 shows that a refused
    // read does not leave the old ones in place.
    EXPECT_EQ(pixel.GetConstants().GetCount(), 0);
    bad = vertexBytes;
    // The 5 characters of the text have 4 bytes before them and 1 after, which puts the count at
    // offset 10. The value 33 is one above the limit for vertex constants.
    shadertest::PutWord(bad, 4 + 5 + 1, 33);  // the constant count after the text "a.vsh"
    EXPECT_FALSE(shadertest::ReadRecord(vertex, bad));
    // Every cut is shorter than the record, so every read must fail. A step of 7 is no multiple of
    // 4, so the cuts 7, 14, 21 and 28 fall at different places within a word.
    for (size_t cut = 0; cut < vertexBytes.size(); cut += 7) {
        std::vector<uint8_t> part(vertexBytes.begin(), vertexBytes.begin() + cut);
        EXPECT_FALSE(shadertest::ReadRecord(vertex, part)) << cut;
    }
}

TEST_F(ShaderDefinitionTextTest, HashesFollowTheContent) {
    tShaderConstantDefinition constant;
    constant.mName = 0x11223344u;
    constant.mType = 0;
    constant.mOrdinal = 4;
    constant.mArraySize = 1;
    // The expected input is four words, name, type, ordinal and array size, each with its lowest
    // byte first: 0x11223344 becomes 44 33 22 11. Spelling out the bytes keeps the check free of
    // the byte order of the machine.
    const uint8_t bytes[16] = {0x44, 0x33, 0x22, 0x11, 0, 0, 0, 0, 4, 0, 0, 0, 1, 0, 0, 0};
    EXPECT_EQ(constant.Hash(7), ComputeCrcBits(bytes, sizeof(bytes), 7, HASH_CRC_POLYNOMIAL));

    // Known values: the source file's characters (or tag), the constant and define counts, the path
    // or name tag, each hashed with the library's CRC.
    ASSERT_TRUE(ParseVertex("SourceFile = a.vsh"));
    // A round trip would still pass if the order of the hashed fields changed, as both sides would
    // change together. The fixed numbers catch that.
    EXPECT_EQ(mVertex.ComputeHash(), 0xB355C600u);
    ASSERT_TRUE(ParsePixel("SourceFile = a.psh"));
    EXPECT_EQ(mPixel.ComputeHash(), 0x19DE8C60u);
    EXPECT_EQ(ShaderDefineKey(tShaderDefine{HashTextCrc("A"), 0}), 0xCB96A740u);

    ASSERT_TRUE(ParsePixel("Textures\n{\nsampler gMap\n{\nType = Colour\n}\n}"));
    // The value is kept aside because the next parse assigns over the definition. The two texts
    // differ in the word Dynamic alone.
    const uint32_t before = mPixel.ComputeHash();
    ASSERT_TRUE(ParsePixel("Textures\n{\nsampler gMap\n{\nType = Colour\nDynamic\n}\n}"));
    EXPECT_NE(mPixel.ComputeHash(), before);
}

TEST_F(ShaderDefinitionTextTest, TweakableParameterListsAndTheirDefaults) {
    ASSERT_TRUE(
        ParsePixel("Variables\n{\nfloat4 gPlain;\ntweakable float2 gRange\n{\nDefault = float2(1, 2)\n}\n"
                   "tweakable int gSteps\n{\nDefault = 3\n}\n}"));
    cShaderTweakableParameterList* list = new cShaderTweakableParameterList();
    list->SetName("a name of more than sixty-three characters, which the list cuts to fit its field");
    EXPECT_EQ(strlen(list->GetName()), 63u);
    // Constants without a tweakable block are passed over, so gPlain is missing and two of the
    // three constants become entries. Their starting values come from the Default lines.
    ASSERT_TRUE(list->AddStage(mPixel.GetConstants(), SHADERSTAGE_PIXEL, 7));
    EXPECT_EQ(list->GetWord(0), 0xFFFFFFFFu);
    EXPECT_EQ(list->GetWord(2), 7u);
    ASSERT_EQ(list->GetCount(), 2);
    EXPECT_EQ(Text(list->Get(0).mName), "gRange");
    EXPECT_EQ(AsFloat(list->Get(0).mValue[1]), 2.0f);
    EXPECT_EQ(list->Get(1).mStage, SHADERSTAGE_PIXEL);

    // The rest of the line after the keyword is ignored, and so are comment lines and names that
    // are not in the list, such as gOther. Unlike the Z-pass form, this one stops right behind the
    // brace and leaves the blank.
    const char* cursor =
        "Defaults for the editor\n{\n// comment\ngRange = float2(5, 6)\ngOther = 1\ngSteps = 9\n} rest";
    ASSERT_TRUE(list->ReadDefaults(&cursor));
    EXPECT_STREQ(cursor, " rest");
    EXPECT_EQ(AsFloat(list->Get(0).mValue[0]), 5.0f);
    EXPECT_EQ(list->Get(1).mValue[0], 9u);
    cursor = "Defaults\n{\ngSteps = 1, 2\n";
    std::string log = Logged([&] { EXPECT_FALSE(list->ReadDefaults(&cursor)); });
    EXPECT_TRUE(Has(log, "The text ends inside a defaults block."));
    cursor = "Defaults\n{\ngRange = 1\n}";
    log = Logged([&] { EXPECT_FALSE(list->ReadDefaults(&cursor)); });
    EXPECT_TRUE(Has(log, "Expected 2 values, but only parsed 1."));
    delete list;

    // Four bytes per component, sixteen per array element, one per boolean.
    const uint32_t words[8] = {0x01020304u, 0x05060708u, 1, 0, 0, 0, 0, 9};
    const uint8_t two[8] = {4, 3, 2, 1, 8, 7, 6, 5};
    EXPECT_EQ(ComputeShaderValueHash(words, SHADERCONSTANTTYPE_FLOAT, 2, 1, 3),
              ComputeCrcBits(two, sizeof(two), 3, HASH_CRC_POLYNOMIAL));
    uint8_t array[32] = {};
    for (int i = 0; i < 8; ++i)
        for (int b = 0; b < 4; ++b) array[4 * i + b] = static_cast<uint8_t>(words[i] >> (8 * b));
    // Two elements of 16 bytes use all eight words, 32 bytes in all.
    EXPECT_EQ(ComputeShaderValueHash(words, SHADERCONSTANTTYPE_INT, 4, 2, 0),
              ComputeCrcBits(array, sizeof(array), 0, HASH_CRC_POLYNOMIAL));
    // Booleans are reduced to 1 or 0 before hashing. The first three words are 0x01020304,
    // 0x05060708 and 1, none of them zero, so three bytes of 1 go in.
    const uint8_t flags[3] = {1, 1, 1};
    EXPECT_EQ(ComputeShaderValueHash(words, SHADERCONSTANTTYPE_BOOL, 1, 3, 0),
              ComputeCrcBits(flags, sizeof(flags), 0, HASH_CRC_POLYNOMIAL));
    // A constant without a type adds no bytes, so the starting value 42 comes back unchanged.
    EXPECT_EQ(ComputeShaderValueHash(words, SHADERCONSTANTTYPE_NONE, 4, 1, 42), 42u);
}

}  // namespace
