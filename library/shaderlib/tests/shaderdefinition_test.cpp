// Shader definition texts: the tokenizer, platform lists and blocks, techniques, passes, pass
// instances, Z passes, shader ids, the limits and their failures, aggregates and the binary form.
#include "library/shaderlib/common/shaderdefinition.h"

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <string>

#include "library/shaderlib/tests/shadertest.h"
#include "library/systemlib/common/asyncfilesystem.h"
#include "library/systemlib/common/filesystem.h"
#include "library/systemlib/common/hash.h"
#include "library/systemlib/common/thread.h"
#include "platform/files/files.h"

namespace {

using shadertest::ShaderLibTest;
using testsupport::cAssertRecorder;

// A pass with a vertex and a pixel shader definition file and the given extra entries.
std::string Pass(const std::string& entries = "", const std::string& psDefines = "") {
    // The extra entries go after both shader blocks and need their own closing newline, or the
    // pass's "}" lands on their last line. Without psDefines no Defines block is written.
    return "Pass\n{\nVS {\nDefinitionFile = skin.vsd\n}\nPS {\nDefinitionFile = skin.psd\n" +
           (psDefines.empty() ? std::string() : "Defines\n{\n" + psDefines + "\n}\n") + "}\n" + entries + "}\n";
}

// The comment line comes first because the parser skips the first line of a text unread; without
// it ZQT_SHADER would be lost. The header entries stand before the platform list.
std::string Shader(const std::string& platforms, const std::string& block, const std::string& header = "") {
    return "// shader\nZQT_SHADER\n{\n" + header + platforms + "\n{\n" + block + "}\n}\n";
}

class ShaderDefinitionTest : public ShaderLibTest {
protected:
    // Each call starts from a new definition, so references obtained through PassOf belong to the
    // previous text. The name is set before parsing because shader ids depend on it.
    bool Parse(const std::string& text, std::string* log = nullptr) {
        mDefinition = cShaderDefinition();
        mDefinition.SetName("character_skin");
        bool ok = false;
        std::string logged = Logged([&] { ok = mDefinition.ParseText(text.c_str()); });
        if (log != nullptr) *log = logged;
        return ok;
    }
    // Returns true when the parse failed. The message is checked by an expectation inside, so a
    // wrong message fails the test even if the caller sees true.
    bool Fails(const std::string& text, const char* message) {
        std::string log;
        const bool ok = Parse(text, &log);
        EXPECT_NE(log.find(message), std::string::npos) << "logged " << log;
        return !ok;
    }
    // Dereferences without a check, so the test must first know that the pass exists.
    const cShaderPass& PassOf(int32_t platform, int32_t index) { return *mDefinition.GetPass(platform, index); }
    cShaderDefinition mDefinition;
};

TEST_F(ShaderDefinitionTest, KeywordsMatchCaseBlindAsPrefixes) {
    const char* const keywords[] = {"{", "}", "Pass", "ZPass"};
    const char* cursor = "  // a comment\n  PassOne";
    // The blanks and the comment are skipped, then "Pass" (index 2) matches the start of "PassOne"
    // and the cursor stops right behind it.
    EXPECT_EQ(GetNextKeyword(&cursor, keywords, 4, nullptr), 2);
    EXPECT_STREQ(cursor, "One");
    cursor = "zpass {";
    // Matching starts at the cursor, so "Pass" is not found inside "zpass". Blanks behind the
    // keyword are consumed too, which leaves the cursor on the brace.
    EXPECT_EQ(GetNextKeyword(&cursor, keywords, 4, nullptr), 3);
    EXPECT_STREQ(cursor, "{");
    cursor = "Technique";
    // No match is reported as the keyword count, here 4, and the cursor does not move. The format
    // receives the text at the cursor.
    std::string log = Logged([&] { EXPECT_EQ(GetNextKeyword(&cursor, keywords, 4, "no match @ %.20s"), 4); });
    EXPECT_STREQ(cursor, "Technique");
    EXPECT_EQ(log, "Error: no match @ Technique\n");
    // A null cursor gives the same answer as no match.
    EXPECT_EQ(GetNextKeyword(nullptr, keywords, 4, nullptr), 4);
}

TEST_F(ShaderDefinitionTest, TagsGiveTheirTextBack) {
    // The tag is the CRC of the text, so it can be compared with HashTextCrc directly; adding the
    // string is what makes the way back from tag to text possible.
    const uint32_t tag = ShaderLibAddString("skin.psd");
    EXPECT_EQ(tag, HashTextCrc("skin.psd"));
    EXPECT_EQ(Text(tag), "skin.psd");
    // A tag that was not added gives null, with both a log line and an assert.
    std::string log = Logged([&] { EXPECT_EQ(ShaderLibGetString(0x12345678u), nullptr); });
    EXPECT_EQ(log, "TAG Lookup Failed: 0x12345678\n");
    EXPECT_TRUE(cAssertRecorder::Saw("TAG Lookup Failed"));
}

TEST_F(ShaderDefinitionTest, FirstLineIsNeverRead) {
    // The whole shader sits on the first line and is skipped with it, so the parse succeeds and
    // yields nothing.
    EXPECT_TRUE(Parse("ZQT_SHADER { PC { Pass { } } }"));
    EXPECT_EQ(mDefinition.GetPlatformPasses(SHADERPLATFORM_PC), nullptr);
    EXPECT_EQ(mDefinition.GetNumTechniques(), 0);

    // An empty platform block still creates its pass set and one technique named "Default".
    ASSERT_TRUE(Parse(Shader("PC", "")));
    EXPECT_EQ(mDefinition.GetNumTechniques(), 1);
    EXPECT_STREQ(mDefinition.GetTechnique(0).mName, "Default");
    EXPECT_NE(mDefinition.GetPlatformPasses(SHADERPLATFORM_PC), nullptr);
    EXPECT_EQ(mDefinition.GetNumPasses(SHADERPLATFORM_PC), 0);
    // Asking for the pass count of a platform without a pass set gives 0 rather than failing.
    EXPECT_EQ(mDefinition.GetNumPasses(SHADERPLATFORM_PS3), 0);
}

TEST_F(ShaderDefinitionTest, PlatformListParsesTheBlockOncePerPlatform) {
    ASSERT_TRUE(Parse(Shader("PC, PS3", Pass())));
    EXPECT_EQ(mDefinition.GetPlatformPasses(SHADERPLATFORM_XBOX360), nullptr);
    EXPECT_EQ(mDefinition.GetNumPasses(SHADERPLATFORM_PC), 1);
    EXPECT_EQ(mDefinition.GetNumPasses(SHADERPLATFORM_PS3), 1);
    // Each run through the block opens a technique of its own, so two platforms give two; only the
    // first is called "Default".
    ASSERT_EQ(mDefinition.GetNumTechniques(), 2);
    EXPECT_STREQ(mDefinition.GetTechnique(0).mName, "Default");
    EXPECT_EQ(mDefinition.GetTechnique(0).mPassCount, 1);
    EXPECT_STREQ(mDefinition.GetTechnique(1).mName, "");
    // Pass indices count within one platform, so the PS3 technique starts again at 0.
    EXPECT_EQ(mDefinition.GetTechnique(1).mPassIndices[0], 0);
    EXPECT_EQ(PassOf(SHADERPLATFORM_PS3, 0).mVertexShaderPass.mDefinitionFile, HashTextCrc("skin.vsd"));
    EXPECT_EQ(Text(PassOf(SHADERPLATFORM_PC, 0).mPixelShaderPass.mDefinitionFile), "skin.psd");

    std::string log;
    // "Pass" is no platform name: it is logged and passed over, and the list goes on to Xbox360.
    ASSERT_TRUE(Parse(Shader("PC, Pass, Xbox360", Pass()), &log));
    EXPECT_NE(log.find("Invalid token before "), std::string::npos);
    EXPECT_EQ(mDefinition.GetNumPasses(SHADERPLATFORM_XBOX360), 1);
}

TEST_F(ShaderDefinitionTest, TechniquesAndLoosePasses) {
    // The two passes inside Lit take indices 0 and 1. The loose pass after it goes to a further
    // technique without a name and takes index 2.
    ASSERT_TRUE(Parse(Shader("PC", "Technique Lit\n{\n" + Pass() + Pass() + "}\n" + Pass())));
    ASSERT_EQ(mDefinition.GetNumTechniques(), 2);
    EXPECT_STREQ(mDefinition.GetTechnique(0).mName, "Lit");
    EXPECT_EQ(mDefinition.GetTechnique(0).mPassCount, 2);
    EXPECT_EQ(mDefinition.GetTechnique(0).mPassIndices[1], 1);
    // Unused index slots hold -1.
    EXPECT_EQ(mDefinition.GetTechnique(0).mPassIndices[2], -1);
    EXPECT_STREQ(mDefinition.GetTechnique(1).mName, "");
    EXPECT_EQ(mDefinition.GetTechnique(1).mPassCount, 1);
    EXPECT_EQ(mDefinition.GetTechnique(1).mPassIndices[0], 2);

    // A technique without a name is named after its number.
    ASSERT_TRUE(Parse(Shader("PC", "Technique\n{\n" + Pass() + "}\n")));
    EXPECT_STREQ(mDefinition.GetTechnique(0).mName, "Technique 0");

    // Seven named techniques already give a count of 8, so an eighth name goes over the limit.
    std::string seven;
    for (int i = 0; i < 7; ++i) seven += "Technique T" + std::to_string(i) + " {\n" + Pass() + "}\n";
    ASSERT_TRUE(Parse(Shader("PC", seven)));
    EXPECT_EQ(mDefinition.GetNumTechniques(), 8);
    EXPECT_TRUE(Fails(Shader("PC", seven + "Technique T7 {\n}\n"), "Shader has too many techniques, max is 8."));
    // With all eight in use, a further platform block has no technique to fill.
    EXPECT_TRUE(Fails("x\nZQT_SHADER\n{\nPC\n{\n" + seven + "}\nPS3\n{\n" + Pass() + "}\n}\n",
                      "Shader has too many techniques, max is 8."));
    EXPECT_EQ(mDefinition.GetPlatformPasses(SHADERPLATFORM_PS3), nullptr);
    // Only one word is taken as the name, so "Pass" stands where the brace is expected.
    EXPECT_TRUE(Fails(Shader("PC", "Technique Lit Pass {\n}\n"), "Expected \"{\" when parsing technique."));
}

TEST_F(ShaderDefinitionTest, PassEntries) {
    // The three passes set many entries, differently spelled ones, and none but an unlisted
    // context, so the expectations below can be compared pass by pass.
    ASSERT_TRUE(Parse(Shader("PC", Pass("Name = Skinned\nSkinning = FourBone\nAlphaSource = Sampler2.ra\n"
                                        "Context = Velocity\n") +
                                       Pass("Skinning = cpu\nAlphaSource = None\nContext = velocity\n") +
                                       Pass("Context = Unlisted\n"))));
    const cShaderPass& first = PassOf(SHADERPLATFORM_PC, 0);
    EXPECT_EQ(Text(first.mVertexShaderPass.mName), "Skinned");
    EXPECT_EQ(first.mSkinningType, SHADERSKINNING_FOURBONE);
    // Two channel letters set two bits of the mask, 0x100 and 0x200.
    EXPECT_EQ(first.mAlphaSourceMask, 0x300u);
    EXPECT_EQ(first.mDepthRelevant, 1);
    EXPECT_EQ(first.mShaderIdBits, 1u);
    EXPECT_TRUE(first.IsVelocityPass());
    const cShaderPass& second = PassOf(SHADERPLATFORM_PC, 1);
    EXPECT_EQ(second.mSkinningType, SHADERSKINNING_CPU);
    EXPECT_EQ(second.mAlphaSourceMask, 0u);
    // The Skinning and AlphaSource entries still make the pass depth relevant although its alpha
    // mask is 0. The third pass has neither entry and stays at 0.
    EXPECT_EQ(second.mDepthRelevant, 1);
    // Context names match case-sensitively: only the hash changes.
    EXPECT_EQ(second.mShaderIdBits, 0u);
    EXPECT_EQ(second.mRenderContextHash, HashTextCrc("velocity"));
    EXPECT_FALSE(second.IsVelocityPass());
    const cShaderPass& third = PassOf(SHADERPLATFORM_PC, 2);
    EXPECT_EQ(third.mDepthRelevant, 0);
    // An unlisted context is no error; its name is kept as a hash.
    EXPECT_EQ(third.mRenderContextHash, HashTextCrc("Unlisted"));
    EXPECT_EQ(cShaderPass().mRenderContextHash, HashTextCrc("Default"));

    struct tCase {
        const char* mEntries;
        const char* mMessage;
    };
    // The first three fail on a sampler number out of range, an unknown channel letter and a
    // missing channel. Defines is a known word but belongs inside a VS or PS block, so its message
    // differs from that of the unknown word "Colour".
    const tCase cases[] = {
        {"AlphaSource = Sampler8.a\n", "Unhandled alpha source type."},
        {"AlphaSource = Sampler2.x\n", "Unhandled alpha source type."},
        {"AlphaSource = Sampler2.\n", "Unhandled alpha source type."},
        {"Skinning = Linear\n", "Unhandled skinning type token."},
        {"Defines\n{\n}\n", "Unhandled token."},
        {"Colour = 1\n", "Received unexpected token \"Colour = 1\"."},
    };
    for (const tCase& c : cases) EXPECT_TRUE(Fails(Shader("PC", Pass(c.mEntries)), c.mMessage)) << c.mEntries;
}

TEST_F(ShaderDefinitionTest, DefineFlagsAndBlocks) {
    // A define sets its id bit with or without a value: here 0x40, 0x10 and 0x1000, together
    // 0x1050.
    ASSERT_TRUE(Parse(Shader("PC", Pass("", "USE_CASCADE_0_BLEND\nENABLE_KEY_LIGHT = 1\nENABLE_ATTENUATED_SHADOW"))));
    EXPECT_EQ(PassOf(SHADERPLATFORM_PC, 0).mShaderIdBits, 0x40u | 0x10u | 0x1000u);

    // Two defines share a line, and the compiler options contain a blank: a define's value ends at
    // the blank, while the options run to the end of the line.
    const std::string pass =
        "Pass\n{\nVS {\nDefinitionFile = a.vsd\nDefines\n{\nA = 1 B\n}\n"
        "CompilerOptions = /O3 /Zpr\n}\nPS {\nCompilerOptions = /O1\n}\n}\n";
    ASSERT_TRUE(Parse(Shader("PC", pass)));
    const cVertexShaderPass& vertex = PassOf(SHADERPLATFORM_PC, 0).mVertexShaderPass;
    EXPECT_EQ(Text(vertex.mDefinitionFile), "a.vsd");
    EXPECT_EQ(Text(vertex.mCompilerOptions), "/O3 /Zpr");
    ASSERT_EQ(vertex.mDefines.GetCount(), 2);
    EXPECT_EQ(Text(vertex.mDefines.Get(0).mValue), "1");
    EXPECT_EQ(Text(vertex.mDefines.Get(1).mName), "B");
    // The PS block has options only: a missing DefinitionFile does not fail the parse.
    EXPECT_EQ(Text(PassOf(SHADERPLATFORM_PC, 0).mPixelShaderPass.mCompilerOptions), "/O1");

    // The opening brace belongs on the line of VS: on a line of its own it is read as an entry.
    EXPECT_FALSE(Parse(Shader("PC", "Pass\n{\nVS\n{\nDefinitionFile = a.vsd\n}\n}\n")));
    // 33 defines in one block are one more than the list takes.
    std::string defines;
    for (int i = 0; i < 33; ++i) defines += "D" + std::to_string(i) + "\n";
    EXPECT_TRUE(Fails(Shader("PC", Pass("", defines)), "Overflowed local shader define array."));
}

TEST_F(ShaderDefinitionTest, PassInstancesExpandIntoConsecutivePasses) {
    // The words behind "PS {" on its own line must have no effect; the instances come from the
    // PassInstances block further down. The middle one of its three lists is empty.
    const std::string pass =
        "Pass\n{\nVS {\nDefinitionFile = a.vsd\n}\nPS { PassInstances InstanceDefines\n"
        "DefinitionFile = a.psd\nDefines\n{\nBASE\n}\nPassInstances {\n"
        "InstanceDefines\n{\nCASCADE_1\n}\nInstanceDefines\n{\n}\nInstanceDefines\n{\nCASCADE_2 = 1\n}\n"
        "}\n}\n}\n";
    ASSERT_TRUE(Parse(Shader("PC", Pass() + pass + Pass())));
    // One plain pass, two instances and another plain pass make 4; the empty list adds none.
    ASSERT_EQ(mDefinition.GetNumPasses(SHADERPLATFORM_PC), 4);
    EXPECT_EQ(mDefinition.GetTechnique(0).mPassCount, 4);
    EXPECT_EQ(mDefinition.GetTechnique(0).mPassIndices[2], 2);
    const cShaderDefineList& first = PassOf(SHADERPLATFORM_PC, 1).mPixelShaderPass.mDefines;
    // An instance holds the shared defines first and then its own, so BASE is at 0 and CASCADE_1
    // at 1.
    ASSERT_EQ(first.GetCount(), 2);
    EXPECT_EQ(Text(first.Get(0).mName), "BASE");
    EXPECT_EQ(Text(first.Get(1).mName), "CASCADE_1");
    EXPECT_EQ(PassOf(SHADERPLATFORM_PC, 1).mShaderIdBits, 0x80u);
    const cShaderDefineList& second = PassOf(SHADERPLATFORM_PC, 2).mPixelShaderPass.mDefines;
    ASSERT_EQ(second.GetCount(), 2);
    EXPECT_EQ(Text(second.Get(1).mName), "CASCADE_2");
    // Id bits are worked out per instance: the 0x80 of CASCADE_1 does not carry over to the second
    // one.
    EXPECT_EQ(PassOf(SHADERPLATFORM_PC, 2).mShaderIdBits, 0x100u);
    EXPECT_EQ(Text(PassOf(SHADERPLATFORM_PC, 2).mPixelShaderPass.mDefinitionFile), "a.psd");

    // Only empty lists: the pass stays one pass.
    const std::string empty = "Pass\n{\nPS {\nPassInstances {\nInstanceDefines\n{\n}\n}\n}\n}\n";
    ASSERT_TRUE(Parse(Shader("PC", empty)));
    EXPECT_EQ(mDefinition.GetNumPasses(SHADERPLATFORM_PC), 1);

    // 27 lists, each with a define so that it counts, are one over the limit of 26.
    std::string many = "Pass\n{\nPS {\nPassInstances {\n";
    for (int i = 0; i < 27; ++i) many += "InstanceDefines\n{\nI" + std::to_string(i) + "\n}\n";
    EXPECT_TRUE(Fails(Shader("PC", many + "}\n}\n}\n"),
                      "Too many pass instances, max allowed is 26 - increase MAX_PASS_INSTANCES"));
    // Inside PassInstances only InstanceDefines lists are accepted, not a Defines block.
    EXPECT_FALSE(Parse(Shader("PC", "Pass\n{\nPS {\nPassInstances {\nDefines\n{\n}\n}\n}\n}\n")));
}

TEST_F(ShaderDefinitionTest, ShaderIdIsTheNameSeededCrcOfTheBinding) {
    ASSERT_TRUE(Parse(Shader("PC", Pass(), "LegacyBinding = SkinShader\nLegacyTag = skin_tag\n")));
    EXPECT_EQ(mDefinition.GetLegacyBindingHash(), 0x806DD8A0u);
    EXPECT_STREQ(mDefinition.GetLegacyTag(), "skin_tag");
    EXPECT_EQ(mDefinition.ComputeShaderId(SHADERPLATFORM_PC, false), 0xE756C3E0u);
    // Renaming does not clear the cached id. Passing true computes it afresh, and the new name
    // then gives another value.
    mDefinition.SetName("renamed");
    EXPECT_EQ(mDefinition.ComputeShaderId(SHADERPLATFORM_PC, false), 0xE756C3E0u);  // cached
    EXPECT_NE(mDefinition.ComputeShaderId(SHADERPLATFORM_PC, true), 0xE756C3E0u);
    // Parse starts a new definition under the old name, so neither the rename nor the cached id
    // carries over. Without a LegacyBinding an id is still computed.
    ASSERT_TRUE(Parse(Shader("PC", Pass())));
    EXPECT_EQ(mDefinition.ComputeShaderId(SHADERPLATFORM_XBOX360, false), 0xC2FB04C0u);
}

TEST_F(ShaderDefinitionTest, ZPasses) {
    // A Z pass carries its vertex shader definition inline instead of naming a file, and its VS
    // brace may stand on a line of its own. The Name entry is accepted.
    const std::string zPass =
        "ZPass\n{\nVS\n{\nSourceFile = depth.vsh\nVariables\n{\nfloat4x4 gWorld;\n}\n}\n"
        "Skinning = FourBone\nName = Ignored\n}\n";
    ASSERT_TRUE(Parse(Shader("PC", zPass + Pass())));
    // Z passes are counted and indexed apart from the ordinary ones, so each count is 1.
    EXPECT_EQ(mDefinition.GetNumZPasses(SHADERPLATFORM_PC), 1);
    EXPECT_EQ(mDefinition.GetNumPasses(SHADERPLATFORM_PC), 1);
    const cShaderZPass* z = mDefinition.GetZPass(SHADERPLATFORM_PC, 0);
    EXPECT_EQ(z->mZPass, 1);
    EXPECT_STREQ(z->mVertexShaderDefinition.GetSourceFile(), "depth.vsh");
    EXPECT_EQ(z->mVertexShaderDefinition.GetConstants().GetCount(), 1);

    // An empty Z pass has neither skinning nor an alpha source and is refused.
    EXPECT_TRUE(Fails(Shader("PC", "ZPass\n{\n}\n"), "Z passes must have skinning and/or alpha source flags set."));
    std::string nine;
    for (int i = 0; i < 9; ++i) nine += zPass;
    EXPECT_TRUE(Fails(Shader("PC", nine), "Shader has too many Z passes, max is 8."));
}

TEST_F(ShaderDefinitionTest, MendedLimits) {
    // A technique holds 64 passes: the 65th fails instead of writing past them.
    std::string passes;
    for (int i = 0; i < 65; ++i) passes += Pass();
    EXPECT_TRUE(Fails(Shader("PC", passes), "Technique has too many passes, max is 64."));
    // The failing pass is not entered, so the technique still lists 64.
    EXPECT_EQ(mDefinition.GetTechnique(0).mPassCount, 64);

    // 120 passes over two techniques; the 121st fails.
    std::string sixty;
    // Two lots of 60 reach the platform limit of 120 while each technique stays below its own
    // limit of 64, so the two limits are tested apart.
    for (int i = 0; i < 60; ++i) sixty += Pass();
    ASSERT_TRUE(Parse(Shader("PC", "Technique A {\n" + sixty + "}\n" + sixty)));
    EXPECT_EQ(mDefinition.GetNumPasses(SHADERPLATFORM_PC), 120);
    EXPECT_TRUE(Fails(Shader("PC", "Technique A {\n" + sixty + "}\n" + sixty + Pass()),
                      "Shader has too many passes, max is 120."));
    // The last plain pass is cut off the text, which leaves 119, and the two instances bring it to
    // 121. The limit therefore has to count expanded passes, not Pass blocks.
    const std::string instanced =
        "Pass\n{\nPS {\nPassInstances {\nInstanceDefines\n{\nA\n}\nInstanceDefines\n{\nB\n}\n}\n}\n}\n";
    EXPECT_TRUE(Fails(
        Shader("PC", "Technique A {\n" + sixty + "}\n" + sixty.substr(0, sixty.size() - Pass().size()) + instanced),
        "Shader has too many passes, max is 120."));

    // Default and Wii keep no pass set: their block is passed over whole.
    std::string log;
    ASSERT_TRUE(Parse(Shader("Wii, Default", Pass() + "Technique T {\n" + Pass() + "}\n"), &log));
    EXPECT_NE(log.find("that platform keeps no passes"), std::string::npos);
    EXPECT_EQ(mDefinition.GetNumTechniques(), 0);
    // Passing over the block for Wii must not use it up for PC, the next platform in the list.
    ASSERT_TRUE(Parse(Shader("Wii, PC", Pass())));
    EXPECT_EQ(mDefinition.GetNumPasses(SHADERPLATFORM_PC), 1);
    // The inner brace is closed but the block is not, so passing over it runs into the end of the
    // text and fails.
    EXPECT_FALSE(Parse("x\nZQT_SHADER\n{\nWii\n{\n{\n}\n"));

    // A separator at the end of the text ends the construct there.
    const char* const truncated[] = {"x\nZQT_SHADER",
                                     "x\nZQT_SHADER\n{\nLegacyBinding",
                                     "x\nZQT_SHADER\n{\nPC",
                                     "x\nZQT_SHADER\n{\nPC\n{\nPass",
                                     "x\nZQT_SHADER\n{\nPC\n{\nPass {\nName",
                                     "x\nZQT_SHADER\n{\nPC\n{\nPass {\nVS {\nDefinitionFile"};
    // Each text stops right after a word that needs something behind it, at ever deeper nesting.
    for (const char* text : truncated) EXPECT_FALSE(Parse(text)) << text;
}

TEST_F(ShaderDefinitionTest, ParseBodyAndFile) {
    const std::string body = "{\nPC\n{\n" + Pass() + "}\n}\nrest";
    const char* cursor = body.c_str();
    // The cursor is the second argument, passed by address so that it can be moved; a count of 1
    // is refused before anything is read.
    const char** arguments[2] = {nullptr, &cursor};
    cShaderDefinition definition;
    EXPECT_FALSE(definition.ParseBody(1, arguments));
    // The body starts at the brace: no line is skipped and no ZQT_SHADER is expected. The cursor
    // ends behind the closing brace and the newline after it.
    EXPECT_TRUE(definition.ParseBody(2, arguments));
    EXPECT_STREQ(cursor, "rest");
    EXPECT_EQ(definition.GetNumPasses(SHADERPLATFORM_PC), 1);

    // A file that cannot be loaded gives false and a log line naming the path.
    std::string log = Logged([&] { EXPECT_FALSE(definition.ParseFile("missing/skin.sd")); });
    EXPECT_NE(log.find("Could not load the shader definition file \"missing/skin.sd\"."), std::string::npos);

    testsupport::cTempFolder folder;
    // Threads, sector size and file system are set up in this order and taken down in reverse at
    // the end of the test.
    InitThreads();
    files::SetSectorSize(512);
    ASSERT_NE(CreateAsyncFileSystem(64), nullptr);
    const std::string path = folder.File("skin.sd");
    // The stream is a temporary, so the file is flushed and closed at the end of this statement,
    // before ParseFile opens it.
    std::ofstream(path, std::ios::binary) << Shader("PS3", Pass());
    cShaderDefinition loaded;
    EXPECT_TRUE(loaded.ParseFile(path.c_str()));
    EXPECT_EQ(loaded.GetNumPasses(SHADERPLATFORM_PS3), 1);
    cFileSystem::Shutdown();
    files::SetSectorSize(0);
    ShutdownThreads();
}

TEST_F(ShaderDefinitionTest, BinaryFormRoundTripsAndChecksItsCounts) {
    // The text mixes two platforms, named and loose passes, a context, a define, an alpha source
    // and both legacy entries, so that the round trip covers many fields at once.
    ASSERT_TRUE(Parse(Shader("PC, PS3",
                             "Technique Lit {\n" + Pass("Name = A\nContext = Velocity\n", "ENABLE_KEY_LIGHT") +
                                 Pass("AlphaSource = Sampler1.g\n") + "}\n" + Pass(),
                             "LegacyBinding = SkinShader\nLegacyTag = tag\n")));
    mDefinition.ComputeShaderId(SHADERPLATFORM_PC, false);
    const std::vector<uint8_t> bytes = shadertest::WriteRecord(mDefinition);
    cShaderDefinition read;
    ASSERT_TRUE(shadertest::ReadRecord(read, bytes));
    // Writing the read definition again must give the same bytes, which compares the written
    // fields without listing them.
    EXPECT_EQ(shadertest::WriteRecord(read), bytes);
    EXPECT_STREQ(read.GetName(), "character_skin");
    EXPECT_EQ(read.GetPlatformPasses(SHADERPLATFORM_PC)->mLoaded, 1);
    // Each of the two platforms adds Lit and the technique for the loose pass, so 2 * 2 = 4.
    EXPECT_EQ(read.GetNumTechniques(), 4);
    // The Velocity context gives 0x1 and ENABLE_KEY_LIGHT gives 0x10.
    EXPECT_EQ(read.GetPass(SHADERPLATFORM_PS3, 0)->mShaderIdBits, 0x11u);
    EXPECT_EQ(read.ComputeShaderId(SHADERPLATFORM_PC, false), 0xE756C3E0u);
    cShaderDefinition copy(read);
    EXPECT_EQ(shadertest::WriteRecord(copy), bytes);
    // A record without platforms read over this one leaves none of its passes behind.
    const std::vector<uint8_t> empty = shadertest::WriteRecord(cShaderDefinition());
    ASSERT_TRUE(shadertest::ReadRecord(copy, empty));
    EXPECT_EQ(copy.GetPlatformPasses(SHADERPLATFORM_PC), nullptr);
    EXPECT_EQ(shadertest::WriteRecord(copy), empty);

    // name "character_skin" (4 + 14 + 1), tag "tag" (4 + 3 + 1), then the Xbox 360 presence byte,
    // its shader id, and the PC presence byte and three counts.
    const size_t pcCounts = 19 + 8 + 1 + 4 + 1;
    std::vector<uint8_t> bad = bytes;
    // 100 and 21 each stay below the limit of 120 passes, but their sum of 121 does not.
    shadertest::PutWord(bad, pcCounts, 100);
    shadertest::PutWord(bad, pcCounts + 4, 21);
    EXPECT_FALSE(shadertest::ReadRecord(read, bad));
    // Each case starts again from the good bytes, so a refusal can only come from the word changed
    // in that case.
    bad = bytes;
    // Read as a signed number this count is -1, so a check against the upper limit alone would let
    // it through.
    shadertest::PutWord(bad, pcCounts + 8, 0xFFFFFFFFu);
    EXPECT_FALSE(shadertest::ReadRecord(read, bad));
    // The first pass's vertex define count follows its name tag and definition file tag.
    bad = bytes;
    // 12 bytes step over the three counts and 8 over the two tags. 33 is one more than a define
    // list takes.
    shadertest::PutWord(bad, pcCounts + 12 + 8, 33);
    EXPECT_FALSE(shadertest::ReadRecord(read, bad));
    // The technique count and the pass indices come last, before the binding hash.
    bad = bytes;
    // The last four bytes are the binding hash, so the word before them is the last pass index.
    const size_t lastIndex = bytes.size() - 8;
    shadertest::PutWord(bad, lastIndex, 3);  // technique 3 lists pass 0; index 3 lies past both platforms' passes
    EXPECT_FALSE(shadertest::ReadRecord(read, bad));
    // Steps of 11 make the cuts fall at each position within a four-byte word, not only between
    // fields. The loop stops before the full length, which would read correctly.
    for (size_t cut = 0; cut < bytes.size(); cut += 11) {
        std::vector<uint8_t> part(bytes.begin(), bytes.begin() + cut);
        EXPECT_FALSE(shadertest::ReadRecord(read, part)) << cut;
    }
}

TEST_F(ShaderDefinitionTest, PassHashChainsBothBlocks) {
    cShaderPass pass;
    pass.mVertexShaderPass.mDefinitionFile = 0x01020304u;
    pass.mVertexShaderPass.mCompilerOptions = 0x0A0B0C0Du;
    tShaderDefine define{0x11111111u, 0x22222222u};
    pass.mPixelShaderPass.mDefines.Append(define);
    // Each block is its definition file, its compiler options and its define count, followed by a
    // name and value per define, in little-endian words: 12 + 12 + 8 = 32 bytes.
    const uint8_t bytes[] = {4,    3,    2,    1,    0x0D, 0x0C, 0x0B, 0x0A, 0, 0, 0, 0,  // vertex block
                             0,    0,    0,    0,    0,    0,    0,    0,    1, 0, 0, 0,  // pixel block
                             0x11, 0x11, 0x11, 0x11, 0x22, 0x22, 0x22, 0x22};
    // One CRC over both blocks in a row equals the hash only if the vertex block's result seeds
    // the pixel block.
    EXPECT_EQ(pass.Hash(5), ComputeCrcBits(bytes, sizeof(bytes), 5, HASH_CRC_POLYNOMIAL));
}

TEST_F(ShaderDefinitionTest, AggregatesFromResolvedDefinitions) {
    ASSERT_TRUE(Parse(Shader("PC", Pass() + Pass())));
    cPixelShaderDefinition pixel;
    // The sampler type and the UV channel are independent: b is a Colour sampler but reads the
    // Normal channel. Types decide which samplers are used, channel names decide the UV counts.
    const char* const pixelText =
        "ZQT_PIXEL_SHADER\n{\nTextures\n{\n"
        "sampler a\n{\nType = Colour\nUVChannel = Colour1\n}\nsampler b\n{\nType = Colour\nUVChannel = Normal\n}\n"
        "sampler c\n{\nType = Light\nUVChannel = Light2\n}\n}\n}\n";
    ASSERT_TRUE(pixel.ParseText(pixelText, cShaderDefineList()));
    cVertexShaderDefinition vertex;
    ASSERT_TRUE(
        vertex.ParseText("ZQT_VERTEX_SHADER\n{\nStreams\n{\nStream0 { float2 uv : TEXCOORD = Texcoord3.xy }\n"
                         "}\n}\n",
                         cShaderDefineList()));
    // The passes only point to these local definitions, so both must outlive the aggregate calls.
    // The second pass is left without a vertex definition on purpose.
    for (int i = 0; i < 2; ++i) {
        cShaderPass* pass = mDefinition.GetPass(SHADERPLATFORM_PC, i);
        pass->mPixelShaderPass.mDefinition = &pixel;
        pass->mVertexShaderPass.mDefinition = i == 0 ? &vertex : nullptr;
    }
    // One unresolved pass is enough to refuse the aggregates for the whole shader.
    EXPECT_FALSE(mDefinition.ComputeAggregates());
    EXPECT_TRUE(
        cAssertRecorder::Saw("Can't get aggregate counts until vertex shader definition pointers are resolved."));
    mDefinition.GetPass(SHADERPLATFORM_PC, 1)->mVertexShaderPass.mDefinition = &vertex;
    ASSERT_TRUE(mDefinition.ComputeAggregates());
    EXPECT_TRUE(mDefinition.AreAggregatesValid());
    // Counts are one past the highest channel index: Colour1 gives 2, Normal gives 1 and Light2
    // gives 3, 6 in total.
    EXPECT_EQ(mDefinition.GetUVChannelCount(SHADERSAMPLER_COLOUR), 2);
    EXPECT_EQ(mDefinition.GetUVChannelCount(SHADERSAMPLER_NORMAL), 1);
    EXPECT_EQ(mDefinition.GetUVChannelCount(SHADERSAMPLER_LIGHT), 3);
    EXPECT_EQ(mDefinition.GetUVChannelTotal(), 6);
    // The stream takes Texcoord3, and the maximum is one past that index.
    EXPECT_EQ(mDefinition.GetVertexSourceMaximum(VERTEXSOURCE_TEXCOORD), 4);
    // Sampler indices count per type: a and b are Colour 0 and 1, and c is Light 0.
    EXPECT_TRUE(mDefinition.IsSamplerUsed(SHADERSAMPLER_COLOUR, 0));
    EXPECT_TRUE(mDefinition.IsSamplerUsed(SHADERSAMPLER_COLOUR, 1));
    EXPECT_FALSE(mDefinition.IsSamplerUsed(SHADERSAMPLER_COLOUR, 2));
    EXPECT_TRUE(mDefinition.IsSamplerUsed(SHADERSAMPLER_LIGHT, 0));
    // Colour 2, Normal 1, then Specular, SelfIllum, Parallax, SSS and ReflectionMask with none, Light.
    EXPECT_EQ(mDefinition.GetUVChannelSlot(SHADERSAMPLER_COLOUR, 1), 1);
    // A slot is the sum of the counts before the kind plus the index: Normal 1 is 2 + 1 = 3, Light
    // 0 is 2 + 1 + 0 = 3, and Displacement 0 comes after all 6.
    EXPECT_EQ(mDefinition.GetUVChannelSlot(SHADERSAMPLER_NORMAL, 1), 3);
    EXPECT_EQ(mDefinition.GetUVChannelSlot(SHADERSAMPLER_LIGHT, 0), 3);
    EXPECT_EQ(mDefinition.GetUVChannelSlot(SHADERSAMPLER_DISPLACEMENT, 0), 6);
    // Shadow has no UV channel slot, which is reported as -1.
    EXPECT_EQ(mDefinition.GetUVChannelSlot(SHADERSAMPLER_SHADOW, 0), -1);

    // A missing pixel definition is refused as well, with a message of its own, even though the
    // aggregates were computed before.
    mDefinition.GetPass(SHADERPLATFORM_PC, 0)->mPixelShaderPass.mDefinition = nullptr;
    EXPECT_FALSE(mDefinition.ComputeAggregates());
    EXPECT_TRUE(
        cAssertRecorder::Saw("Can't compute UV channel aggregates until the definition pointers have been resolved."));
}

TEST_F(ShaderDefinitionTest, TablesAnswerByKeyNameAndTag) {
    // With room for two, the third Insert returns -1 and its key cannot be found afterwards.
    cShaderDefinitionTable table(2);
    const int32_t skin = table.Insert(0x100);
    const int32_t hair = table.Insert(0x200);
    EXPECT_EQ(table.Insert(0x300), -1);
    table.Get(skin)->SetName("character_skin");
    table.Get(hair)->SetName("Hair");
    ASSERT_TRUE(
        table.Get(skin)->ParseText(Shader("PC", Pass(), "LegacyBinding = SkinShader\nLegacyTag = skin\n").c_str()));
    EXPECT_EQ(table.FindByKey(0x200), hair);
    EXPECT_EQ(table.FindByKey(0x300), -1);
    // The flag asks for an exact match: with false "hair" finds "Hair", with true it does not.
    EXPECT_EQ(table.FindByName("hair", false), hair);
    EXPECT_EQ(table.FindByName("hair", true), -1);
    EXPECT_EQ(table.FindByName("Hair", true), hair);
    EXPECT_EQ(table.FindByLegacyTag("skin"), skin);
    // The second entry has a name but no legacy tag, and the name is not searched in its place.
    EXPECT_EQ(table.FindByLegacyTag("hair"), -1);

    char buffer[64];
    // One flag byte per table index chooses which shaders are listed.
    const uint8_t both[2] = {1, 1};
    ASSERT_TRUE(table.ListShaderIds(buffer, sizeof(buffer), both, SHADERPLATFORM_PC));
    EXPECT_STREQ(buffer, "0xE756C3E0 : character_skin\r\n0xD6F3E620 : Hair\r\n");
    const uint8_t second[2] = {0, 1};
    ASSERT_TRUE(table.ListShaderIds(buffer, sizeof(buffer), second, SHADERPLATFORM_PC));
    EXPECT_STREQ(buffer, "0xD6F3E620 : Hair\r\n");
    // The lines take 29 and 19 characters, so both need 49 bytes with the terminator. In 40 only
    // the first fits: the call returns false and leaves whole lines, not a cut one.
    EXPECT_FALSE(table.ListShaderIds(buffer, 40, both, SHADERPLATFORM_PC));
    EXPECT_STREQ(buffer, "0xE756C3E0 : character_skin\r\n");
}

TEST_F(ShaderDefinitionTest, StaticShaderList) {
    cStaticShaderList* list = new cStaticShaderList();
    // Leading blanks, empty lines and the carriage return are dropped, while the blank inside
    // "hair shader" stays. The third name has 52 letters and is cut to 47.
    ASSERT_TRUE(list->Parse("  skin\r\n\n\thair shader\nabcdefghijklmnopqrstuvwxyzabcdefghijklmnopqrstuvwxyz\n"));
    ASSERT_EQ(list->GetCount(), 3);
    EXPECT_STREQ(list->GetName(0), "skin");
    EXPECT_STREQ(list->GetName(1), "hair shader");
    EXPECT_EQ(strlen(list->GetName(2)), 47u);
    std::string many;
    // Filling the list exactly is still accepted. The count equals the limit, so the three names
    // from the parse before are gone.
    for (int i = 0; i < MAX_STATIC_SHADERS; ++i) many += "s" + std::to_string(i) + "\n";
    EXPECT_TRUE(list->Parse(many.c_str()));
    EXPECT_EQ(list->GetCount(), MAX_STATIC_SHADERS);
    // One name over the limit fails the parse and logs the constant to raise.
    std::string log = Logged([&] { EXPECT_FALSE(list->Parse((many + "one more\n").c_str())); });
    EXPECT_EQ(log, "Error: You've run out of space for shaders in shaderbuilder. Increase MAX_STATIC_SHADERS\n");
    delete list;
}

}  // namespace
