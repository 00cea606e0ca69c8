// Pass bodies and their vertex and pixel shader pass blocks, pass instances, define flags and the
// pass's binary form.
#include "library/shaderlib/common/pixelshaderpass.h"

#include <cstring>

#include "library/systemlib/common/bytestream.h"
#include "library/systemlib/common/debug.h"
#include "library/systemlib/common/hash.h"
#include "library/systemlib/common/textscan.h"

// Turns the text of a shader pass into pass objects, hashes them and moves them to and from a byte
// stream. ParseShaderPassBody reads entries up to the closing brace and hands VS and PS to block
// parsers, which fill in definition file, defines and compiler options. These parsers work on a
// local p and store it in the caller's cursor on success and failure alike, so after an error the
// cursor shows where parsing stopped. File names and options are kept as the ids
// ShaderLibAddString returns. Write, Read and GetBinarySize describe one layout and must change
// together.
const char* const gShaderRenderContextNames[RENDER_CONTEXT_COUNT] = {
    "Default",       "Velocity",  "ZombieSprite", "LOD4Optimization", "RenderSkinnedDecals", "ApplySkinnedDecals",
    "BulkInstanced", "Zombiefied"};

namespace {

// The index of a word is its case label in ParseShaderPassBody, so reordering the table changes
// what each entry does. The count itself stands for no match. The two block tables below work the
// same way.
const char* const PASS_KEYWORDS[] = {"{", "}", "VS", "Defines", "PS", "Name", "Skinning", "AlphaSource", "Context"};
constexpr int32_t PASS_KEYWORD_COUNT = 9;
const char* const VERTEX_PASS_KEYWORDS[] = {"{", "}", "DefinitionFile", "Defines", "CompilerOptions"};
constexpr int32_t VERTEX_PASS_KEYWORD_COUNT = 5;
const char* const PIXEL_PASS_KEYWORDS[] = {
    "{", "}", "DefinitionFile", "Defines", "CompilerOptions", "PassInstances", "InstanceDefines"};
constexpr int32_t PIXEL_PASS_KEYWORD_COUNT = 7;
const char* const SKINNING_WORDS[] = {"None", "FourBone", "CPU"};

const char* const VERTEX_PASS_NO_MATCH = "cVertexShaderPass::GetNextToken - no match @ %.20s";
const char* const PIXEL_PASS_NO_MATCH = "cPixelShaderPass::GetNextToken - no match @ %.20s";

struct tShaderIdWord {
    const char* mWord;
    uint32_t mBit;
};
const tShaderIdWord SHADER_ID_WORDS[] = {
    {"ENABLE_KEY_LIGHT", 0x10},
    {"CASCADE_ALL", 0x20},
    {"CASCADE_0", 0x40},
    {"CASCADE_1", 0x80},
    {"CASCADE_2", 0x100},
    {"ENABLE_POINT_LIGHT_0", 0x200},
    {"ENABLE_ATTENUATED_SHADOW", 0x1000},
};

// "DefinitionFile": the name runs to a blank or ";".
bool ReadDefinitionFile(const char** cursor, uint32_t* tag) {
    if (!SkipSeparator(cursor)) return false;
    char file[128];
    ReadTextUntil(cursor, file, sizeof(file), ";", true);
    *tag = ShaderLibAddString(file);
    return true;
}

// "CompilerOptions": the rest of the line.
bool ReadCompilerOptions(const char** cursor, uint32_t* tag, int32_t size) {
    if (!SkipSeparator(cursor)) return false;
    char options[512];
    // The size argument can lower the limit below the buffer's 512 bytes: the vertex block passes
    // 512, the pixel block 128.
    ReadTextUntil(cursor, options, size < 512 ? size : 512, "\r\n", false);
    *tag = ShaderLibAddString(options);
    return true;
}

// A later Defines entry replaces the earlier one, since the list is emptied before reading. With
// no separator the old list is left as it was.
bool ReadReplacedDefines(const char** cursor, cShaderDefineList& defines) {
    if (!SkipSeparator(cursor)) return false;
    defines.Clear();
    return ReadDefineList(cursor, defines, false);
}

// After "PassInstances": one define list per "InstanceDefines" up to "}".
bool ParsePassInstances(const char** cursor, const char* keywordEnd, tShaderPassInstances& instances) {
    const char* p = SkipRestOfLine(keywordEnd);
    for (;;) {
        const int32_t keyword = GetNextKeyword(&p, PIXEL_PASS_KEYWORDS, PIXEL_PASS_KEYWORD_COUNT, PIXEL_PASS_NO_MATCH);
        if (keyword == 1) break;
        if (keyword != 6) {
            *cursor = p;
            return false;
        }
        cShaderDefineList list;
        if (!SkipSeparator(&p) || !ReadDefineList(&p, list, false)) {
            *cursor = p;
            return false;
        }
        // Empty lists take no slot and are skipped before the limit is checked, so they never
        // cause the error below.
        if (list.GetCount() == 0) continue;
        if (instances.mCount >= MAX_PASS_INSTANCES) {
            LogError(0, "Too many pass instances, max allowed is %d - increase MAX_PASS_INSTANCES", MAX_PASS_INSTANCES);
            *cursor = p;
            return false;
        }
        instances.mInstances[instances.mCount++] = list;
    }
    *cursor = p;
    return true;
}

// Accepts None, or Sampler with a digit 0 to 7, one character that is not looked at, and letters
// from a, r, g and b. Sampler2.rg gives 2 | 4 = 6, shifted by 4 * 2 to 0x600. Each sampler owns
// four bits, so eight of them fill the 32-bit mask, and repeated entries add to it.
bool ParseAlphaSource(const char** cursor, cShaderPassBase& base) {
    if (!SkipSeparator(cursor)) return false;
    char token[64];
    ReadTokenText(cursor, token, sizeof(token));
    if (StartsWithWord(token, "None", false)) {
        base.mDepthRelevant = 1;
        return true;
    }
    if (StartsWithWord(token, "Sampler", false) && token[7] >= '0' && token[7] <= '7' && token[8] != '\0' &&
        token[9] != '\0') {
        const int32_t sampler = token[7] - '0';
        uint32_t bits = 0;
        for (const char* letter = token + 9; *letter != '\0'; ++letter) {
            switch (*letter) {
                case 'a': bits |= 1; break;
                case 'r': bits |= 2; break;
                case 'g': bits |= 4; break;
                case 'b': bits |= 8; break;
                // The letters give at most 15, so all ones can mark an unknown letter. This break
                // leaves only the switch; the test below it ends the loop.
                default: bits = 0xFFFFFFFFu; break;
            }
            if (bits == 0xFFFFFFFFu) break;
        }
        if (bits != 0xFFFFFFFFu) {
            base.mAlphaSourceMask |= bits << (4 * sampler);
            base.mDepthRelevant = 1;
            return true;
        }
    }
    LogError(0, "Unhandled alpha source type.");
    return false;
}

void WritePassBlock(cByteStreamWriter& stream, uint32_t file, const cShaderDefineList& defines, uint32_t options,
                    uint32_t extra) {
    stream.WriteU32(file);
    defines.Write(stream);
    stream.WriteU32(options);
    stream.WriteU32(extra);
}

bool ReadPassBlock(cByteStreamReader& stream, uint32_t* file, cShaderDefineList& defines, uint32_t* options,
                   uint32_t* extra) {
    *file = stream.ReadU32();
    if (!defines.Read(stream)) return false;
    *options = stream.ReadU32();
    *extra = stream.ReadU32();
    return !stream.HasError();
}

// The words are folded in one after another, so their order is part of the result. The extra word
// of the block is left out: two blocks that differ only there hash alike.
uint32_t HashPassBlock(uint32_t crc, uint32_t file, uint32_t options, const cShaderDefineList& defines) {
    crc = ShaderHashWord(crc, file);
    crc = ShaderHashWord(crc, options);
    return defines.Hash(crc, true);
}

}  // namespace

// Drops the rest of the line the cursor stands on, so the cursor has to be on the VS line and not
// yet on the body. Entries may come in any order up to the closing brace; an unknown word fails
// the block.
bool cVertexShaderPass::Parse(const char** cursor) {
    const char* p = SkipRestOfLine(*cursor);
    for (;;) {
        const int32_t keyword =
            GetNextKeyword(&p, VERTEX_PASS_KEYWORDS, VERTEX_PASS_KEYWORD_COUNT, VERTEX_PASS_NO_MATCH);
        bool ok = true;
        switch (keyword) {
            case 1: *cursor = p; return true;
            case 2: ok = ReadDefinitionFile(&p, &mDefinitionFile); break;
            case 3: ok = ReadReplacedDefines(&p, mDefines); break;
            case 4: ok = ReadCompilerOptions(&p, &mCompilerOptions, 512); break;
            default: ok = false; break;
        }
        if (!ok) {
            *cursor = p;
            return false;
        }
    }
}

uint32_t cVertexShaderPass::Hash(uint32_t seed) const {
    return HashPassBlock(seed, mDefinitionFile, mCompilerOptions, mDefines);
}

void cVertexShaderPass::Write(cByteStreamWriter& stream) const {
    WritePassBlock(stream, mDefinitionFile, mDefines, mCompilerOptions, mExtra[0]);
}

bool cVertexShaderPass::Read(cByteStreamReader& stream) {
    return ReadPassBlock(stream, &mDefinitionFile, mDefines, &mCompilerOptions, &mExtra[0]);
}

bool cPixelShaderPass::Parse(const char** cursor, tShaderPassInstances& instances) {
    // Reset once per PS block, so lists left from an earlier parse vanish, while several
    // PassInstances entries in one block add up.
    instances.mCount = 0;
    const char* p = SkipRestOfLine(*cursor);
    for (;;) {
        const char* keywordEnd = p;
        const int32_t keyword =
            GetNextKeyword(&p, PIXEL_PASS_KEYWORDS, PIXEL_PASS_KEYWORD_COUNT, PIXEL_PASS_NO_MATCH, &keywordEnd);
        bool ok = true;
        switch (keyword) {
            case 1: *cursor = p; return true;
            case 2: ok = ReadDefinitionFile(&p, &mDefinitionFile); break;
            case 3: ok = ReadReplacedDefines(&p, mDefines); break;
            case 4: ok = ReadCompilerOptions(&p, &mCompilerOptions, 128); break;
            case 5: ok = ParsePassInstances(&p, keywordEnd, instances); break;
            default: ok = false; break;
        }
        if (!ok) {
            *cursor = p;
            return false;
        }
    }
}

// Each count becomes the highest channel index of its type plus one, not the number of samplers:
// indices 0 and 2 give 3. Samplers with a type outside the table are passed over. The definition
// has to be resolved first; while it is null the counts are zeroed and the result is false.
bool cPixelShaderPass::ComputeUVChannelAggregates() {
    for (int32_t& count : mUVChannelCounts) count = 0;
    if (mDefinition == nullptr) {
        dbAssert(mDefinition != nullptr &&
                 "Can't compute UV channel aggregates until the definition pointers have been resolved.");
        return false;
    }
    for (int32_t i = 0; i < mDefinition->GetNumSamplers(); ++i) {
        const tTextureSamplerDefinition& sampler = mDefinition->GetSampler(i);
        const int32_t type = sampler.mUVChannelType;
        if (type < 0 || type >= SHADERSAMPLER_COUNT) continue;
        if (mUVChannelCounts[type] < sampler.mUVChannelIndex + 1) mUVChannelCounts[type] = sampler.mUVChannelIndex + 1;
    }
    mUVAggregatesValid = true;
    return true;
}

uint32_t cPixelShaderPass::Hash(uint32_t seed) const {
    return HashPassBlock(seed, mDefinitionFile, mCompilerOptions, mDefines);
}

void cPixelShaderPass::Write(cByteStreamWriter& stream) const {
    WritePassBlock(stream, mDefinitionFile, mDefines, mCompilerOptions, mExtra);
}

bool cPixelShaderPass::Read(cByteStreamReader& stream) {
    return ReadPassBlock(stream, &mDefinitionFile, mDefines, &mCompilerOptions, &mExtra);
}

cShaderPassBase::cShaderPassBase() {
    static const uint32_t DEFAULT_CONTEXT = HashTextCrc("Default");
    mRenderContextHash = DEFAULT_CONTEXT;
}

bool cShaderPassBase::IsVelocityPass() const {
    static const uint32_t VELOCITY = HashTextCrc("Velocity");
    return mRenderContextHash == VELOCITY;
}

// Looks for the words anywhere inside the pixel block's define names; the values are not examined.
// ENABLE_KEY_LIGHT and CASCADE_1 together add 0x10 | 0x80 = 0x90. Bits are only added, so a
// repeated call with the same defines changes nothing.
void cShaderPassBase::SetDefineFlags() {
    const cShaderDefineList& defines = mPixelShaderPass.mDefines;
    for (int32_t i = 0; i < defines.GetCount(); ++i) {
        const char* name = ShaderLibGetString(defines.Get(i).mName);
        if (name == nullptr) continue;
        for (const tShaderIdWord& word : SHADER_ID_WORDS)
            if (strstr(name, word.mWord) != nullptr) mShaderIdBits |= word.mBit;
    }
}

// The vertex block's hash is the seed for the pixel block's. Name, skinning, alpha source and
// context take no part, so passes that differ only in these hash alike.
uint32_t cShaderPass::Hash(uint32_t seed) const { return mPixelShaderPass.Hash(mVertexShaderPass.Hash(seed)); }

void cShaderPass::Write(cByteStreamWriter& stream) const {
    stream.WriteU32(mVertexShaderPass.mName);
    mVertexShaderPass.Write(stream);
    mPixelShaderPass.Write(stream);
    // The vertex block carries only mExtra[0]; the other two follow the pixel block, and Read
    // expects them here.
    stream.WriteU32(mVertexShaderPass.mExtra[1]);
    stream.WriteU32(mVertexShaderPass.mExtra[2]);
    stream.WriteU32(mAlphaSourceMask);
    stream.WriteS32(mSkinningType);
    stream.WriteU8(mZPass);
    stream.WriteU8(mDepthRelevant);
    stream.WriteU32(mRenderContextHash);
    stream.WriteU32(mShaderIdBits);
}

bool cShaderPass::Read(cByteStreamReader& stream) {
    mVertexShaderPass.mName = stream.ReadU32();
    if (!mVertexShaderPass.Read(stream) || !mPixelShaderPass.Read(stream)) return false;
    mVertexShaderPass.mExtra[1] = stream.ReadU32();
    mVertexShaderPass.mExtra[2] = stream.ReadU32();
    mAlphaSourceMask = stream.ReadU32();
    mSkinningType = stream.ReadS32();
    mZPass = stream.ReadU8();
    mDepthRelevant = stream.ReadU8();
    mRenderContextHash = stream.ReadU32();
    mShaderIdBits = stream.ReadU32();
    return !stream.HasError();
}

// The fixed parts are name 4, two extra words 8, alpha mask 4, skinning 4, two byte flags 1 + 1,
// context hash 4 and id bits 4: 30 bytes on top of the two blocks.
int32_t cShaderPass::GetBinarySize() const {
    return 4 + mVertexShaderPass.GetBinarySize() + mPixelShaderPass.GetBinarySize() + 8 + 4 + 4 + 1 + 1 + 4 + 4;
}

// Fills pass if it is given, otherwise zPass, which must then not be null. Entries are stored as
// they are read, so after a failure the target keeps what came before it.
bool ParseShaderPassBody(const char** cursor, cShaderPass* pass, cShaderZPass* zPass, tShaderPassInstances& instances) {
    cShaderParseContext context("Parsing shader pass");
    cShaderPassBase& base = pass != nullptr ? static_cast<cShaderPassBase&>(*pass) : *zPass;
    const char* p = *cursor;
    if (!SkipSeparator(&p)) {
        *cursor = p;
        return false;
    }
    bool ok = true;
    for (;;) {
        int32_t keyword;
        const char* keywordEnd = p;
        {
            cShaderParseContext tokenContext("cShaderPassBase::GetNextToken");
            keyword = GetNextKeyword(&p, PASS_KEYWORDS, PASS_KEYWORD_COUNT, nullptr, &keywordEnd);
            // The bad text is read through a copy, so p stays where it was; the switch then fails
            // this value in its default branch.
            if (keyword == PASS_KEYWORD_COUNT) {
                char rest[256];
                const char* line = p;
                ReadTextUntil(&line, rest, sizeof(rest), "\r\n", false);
                LogError(0, "Received unexpected token \"%s\".", rest);
            }
        }
        if (keyword == 1) break;
        cShaderParseContext entryContext("Parsing token %d", keyword);
        switch (keyword) {
            case 2:
                if (pass != nullptr) {
                    // Parse drops the rest of a line, so it has to start right behind the keyword
                    // and not at p, which may be further on.
                    p = keywordEnd;
                    ok = pass->mVertexShaderPass.Parse(&p);
                } else {
                    ok = zPass->mVertexShaderDefinition.ParseZPass(&p);
                }
                break;
            case 4:
                p = keywordEnd;
                ok = base.mPixelShaderPass.Parse(&p, instances);
                break;
            case 5: {
                if (!(ok = SkipSeparator(&p))) break;
                char name[64];
                ReadTokenText(&p, name, sizeof(name));
                // For zPass the name is read only to move p on, then dropped.
                if (pass != nullptr) pass->mVertexShaderPass.mName = ShaderLibAddString(name);
                break;
            }
            case 6: {
                if (!(ok = SkipSeparator(&p))) break;
                const int32_t type = MatchWord(&p, SKINNING_WORDS, 3, false);
                if (type < 0) {
                    LogError(0, "Unhandled skinning type token.");
                    ok = false;
                    break;
                }
                base.mSkinningType = type;
                base.mDepthRelevant = 1;
                break;
            }
            case 7: ok = ParseAlphaSource(&p, base); break;
            case 8: {
                if (!(ok = SkipSeparator(&p))) break;
                char name[64];
                ReadTokenText(&p, name, sizeof(name));
                // Any name is accepted and hashed. A known one also adds its index to the id bits:
                // Default gives 0, LOD4Optimization gives 3. The indices 0 to 7 stay below 0x10,
                // where the define bits begin.
                base.mRenderContextHash = HashTextCrc(name);
                for (int32_t i = 0; i < RENDER_CONTEXT_COUNT; ++i)
                    if (strcmp(name, gShaderRenderContextNames[i]) == 0) base.mShaderIdBits |= static_cast<uint32_t>(i);
                break;
            }
            default:
                LogError(0, "Unhandled token.");
                ok = false;
                break;
        }
        if (!ok) break;
        p = SkipWhitespace(p);
    }
    *cursor = p;
    return ok;
}
