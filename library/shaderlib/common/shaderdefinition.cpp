// "ZQT_SHADER" texts: bodies, platform lists and blocks, techniques, passes and Z passes, pass
// instances; shader ids, aggregates and the binary form.
#include "library/shaderlib/common/shaderdefinition.h"

#include <cstdio>
#include <cstring>

#include "library/systemlib/common/bytestream.h"
#include "library/systemlib/common/debug.h"
#include "library/systemlib/common/filesystem.h"
#include "library/systemlib/common/hash.h"
#include "library/systemlib/common/memory.h"
#include "library/systemlib/common/stringname.h"
#include "library/systemlib/common/textscan.h"

namespace {

// Turns shader definition texts into pass arrays per platform and one technique list shared by the
// platforms, and carries the result to and from a binary stream. ParseText finds the shader
// bodies, ParseShaderBody reads their platform lists, and ParsePlatformBlock fills one platform
// while techniques record pass indices. During parsing mTechniqueCount is the technique slot being
// filled, and it runs on from block to block. ComputeAggregates needs the shader definition
// pointers of the passes resolved first, and GetUVChannelSlot needs its counts. The table at the
// end owns definitions and searches them one after another.
enum : int32_t {
    KEYWORD_OPEN,
    KEYWORD_CLOSE,
    KEYWORD_ZQT_SHADER,
    KEYWORD_DEFAULT,
    KEYWORD_XBOX360,
    KEYWORD_PC,
    KEYWORD_PS3,
    KEYWORD_WII,
    KEYWORD_PASS,
    KEYWORD_LEGACYBINDING,
    KEYWORD_TECHNIQUE,
    KEYWORD_LEGACYTAG,
    KEYWORD_ZPASS,
    KEYWORD_COUNT,
};
// The order must follow the enum above, because GetNextKeyword returns an index into this table.
// It is also the order of matching, where the first word that begins the text wins.
const char* const DEFINITION_KEYWORDS[KEYWORD_COUNT] = {
    "{",   "}",    "ZQT_SHADER",    "Default",   "Xbox360",   "PC",   "PS3",
    "Wii", "Pass", "LegacyBinding", "Technique", "LegacyTag", "ZPass"};
const char* const DEFINITION_NO_MATCH = "cShaderDefinition::GetNextToken - no match @ %.20s";

// This relies on the five platform words standing next to each other in the enum, from Default to
// Wii. The loop over the listed words in ParseShaderBody relies on the same range.
bool IsPlatformWord(int32_t keyword) { return keyword >= KEYWORD_DEFAULT && keyword <= KEYWORD_WII; }

// The platform index of a platform word, -1 for the words whose platform keeps no pass set.
int32_t PlatformOfWord(int32_t keyword) {
    switch (keyword) {
        case KEYWORD_XBOX360: return SHADERPLATFORM_XBOX360;
        case KEYWORD_PC: return SHADERPLATFORM_PC;
        case KEYWORD_PS3: return SHADERPLATFORM_PS3;
        default: return -1;
    }
}

// A braced block passed over whole, its braces balanced; "//" comment lines are not counted.
bool SkipBracedBlock(const char** cursor) {
    const char* p = SkipBlanksAndComments(*cursor);
    if (*p != '{') {
        LogError(0, "Expected \"{\" to open a platform block.");
        *cursor = p;
        return false;
    }
    // The opening brace raises the depth to 1. For "{ a { b } c }" it runs 1, 2, 1, 0, and the
    // cursor ends behind the last brace and its blanks.
    int32_t depth = 0;
    while (*p != '\0') {
        if (p[0] == '/' && p[1] == '/') {
            p = SkipToEndOfLine(p);
            continue;
        }
        if (*p == '{') ++depth;
        if (*p == '}' && --depth == 0) {
            *cursor = SkipWhitespace(p + 1);
            return true;
        }
        ++p;
    }
    LogError(0, "The text ends inside a platform block.");
    *cursor = p;
    return false;
}

// The UV channel types in interpolator order.
const int32_t UV_SLOT_ORDER[] = {SHADERSAMPLER_COLOUR,         SHADERSAMPLER_NORMAL,   SHADERSAMPLER_SPECULAR,
                                 SHADERSAMPLER_SELFILLUM,      SHADERSAMPLER_PARALLAX, SHADERSAMPLER_SSS,
                                 SHADERSAMPLER_REFLECTIONMASK, SHADERSAMPLER_LIGHT,    SHADERSAMPLER_DISPLACEMENT};

}  // namespace

tShaderTechnique::tShaderTechnique() { Clear(); }

void tShaderTechnique::Clear() {
    mName[0] = '\0';
    // -1 marks an unused slot, as no pass has that index.
    for (int32_t& index : mPassIndices) index = -1;
    mPassCount = 0;
}

cShaderDefinition::cShaderDefinition() {
    mName[0] = '\0';
    mLegacyTag[0] = '\0';
    // All bits set means "not computed yet"; ComputeShaderId tests for this value.
    for (uint32_t& id : mShaderIds) id = 0xFFFFFFFFu;
    // Slot 0 takes the passes of a first block that has no Technique around them, so it has its
    // name from the start.
    strcpy(mTechniques[0].mName, "Default");
}

cShaderDefinition::~cShaderDefinition() { FreePlatforms(); }

// The assignment begins by freeing the platforms, so the pass pointers must already be null when
// this body runs.
cShaderDefinition::cShaderDefinition(const cShaderDefinition& other) { *this = other; }

cShaderDefinition& cShaderDefinition::operator=(const cShaderDefinition& other) {
    // Without this test an assignment to itself would free the passes it is about to copy.
    if (this == &other) return *this;
    FreePlatforms();
    memcpy(mName, other.mName, sizeof(mName));
    memcpy(mLegacyTag, other.mLegacyTag, sizeof(mLegacyTag));
    for (int32_t platform = 0; platform < SHADERPLATFORM_COUNT; ++platform) {
        // Each definition owns its pass sets, so they are cloned, not shared. A platform the other
        // lacks stays null after FreePlatforms.
        if (other.mPlatformPasses[platform] != nullptr)
            mPlatformPasses[platform] =
                new (MAP_RENDER, 0, MEM_PERM) tShaderPlatformPasses(*other.mPlatformPasses[platform]);
        mShaderIds[platform] = other.mShaderIds[platform];
    }
    for (int32_t i = 0; i < MAX_SHADER_TECHNIQUES; ++i) mTechniques[i] = other.mTechniques[i];
    mTechniqueCount = other.mTechniqueCount;
    mLegacyBindingHash = other.mLegacyBindingHash;
    mAggregatesValid = other.mAggregatesValid;
    memcpy(mUVChannelCounts, other.mUVChannelCounts, sizeof(mUVChannelCounts));
    mUVChannelTotal = other.mUVChannelTotal;
    memcpy(mVertexSourceMaxima, other.mVertexSourceMaxima, sizeof(mVertexSourceMaxima));
    memcpy(mSamplerUsed, other.mSamplerUsed, sizeof(mSamplerUsed));
    return *this;
}

void cShaderDefinition::FreePlatforms() {
    // The loop variable is a reference to the pointer, so the null lands in the array and a second
    // call deletes nothing twice.
    for (tShaderPlatformPasses*& passes : mPlatformPasses) {
        delete passes;
        passes = nullptr;
    }
}

// An id that is already cached is not reset here: after a change of name ComputeShaderId gives the
// old one until it is called with recompute.
void cShaderDefinition::SetName(const char* name) {
    SafeStrCopy(mName, name, sizeof(mName));
}

bool cShaderDefinition::ParseFile(const char* path) {
    char* text = LoadShaderDefinitionText(path);
    if (text == nullptr) return false;
    const bool ok = ParseText(text);
    // The text can go as soon as the parse returns, on success or failure, because names were
    // copied and other words turned into hashes.
    FreeShaderDefinitionText(text);
    return ok;
}

bool cShaderDefinition::ParseText(const char* text) {
    if (text == nullptr) return false;
    cShaderParseContext context("Parsing Shader Definition \"%s\".", mName);
    const char* p = SkipRestOfLine(text);  // the first line is never read
    bool ok = true;
    while (ok && *p != '\0') {
        const int32_t keyword = GetNextKeyword(&p, DEFINITION_KEYWORDS, KEYWORD_COUNT, DEFINITION_NO_MATCH);
        // A comment after the last body also ends here: the tokenizer skips it, meets the end of
        // the text and reports no match, while the result stays what the bodies made it.
        if (keyword == KEYWORD_COUNT) break;
        if (keyword != KEYWORD_ZQT_SHADER) {
            LogError(0, "Unexpected \"%s\" outside a shader body.", DEFINITION_KEYWORDS[keyword]);
            ok = false;
            break;
        }
        ok = ParseShaderBody(&p) && ok;
    }
    return ok;
}

// The second argument is the cursor itself and is moved on in place, so the caller sees how far
// the body was read. The first argument is not looked at.
bool cShaderDefinition::ParseBody(int32_t argumentCount, const char*** arguments) {
    if (argumentCount != 2 || arguments == nullptr || arguments[1] == nullptr || *arguments[1] == nullptr) return false;
    return ParseShaderBody(arguments[1]);
}

bool cShaderDefinition::ParseShaderBody(const char** cursor) {
    const char* p = *cursor;
    if (!SkipSeparator(&p)) {
        *cursor = p;
        return false;
    }
    bool ok = true;
    for (;;) {
        const int32_t keyword = GetNextKeyword(&p, DEFINITION_KEYWORDS, KEYWORD_COUNT, DEFINITION_NO_MATCH);
        if (keyword == KEYWORD_CLOSE) break;
        if (keyword == KEYWORD_COUNT) {
            ok = false;
            break;
        }
        if (IsPlatformWord(keyword)) {
            // One bit per keyword value: "Xbox360, PC" sets bits 4 and 5, giving 0x30. A platform
            // named twice sets the same bit and is parsed once.
            uint32_t listed = 1u << keyword;
            for (;;) {
                const char* next = SkipWhitespace(p);
                if (*next != ',') break;
                p = next + 1;
                const int32_t word = GetNextKeyword(&p, DEFINITION_KEYWORDS, KEYWORD_COUNT, DEFINITION_NO_MATCH);
                // A word that is no platform is reported and left out of the mask; the platforms
                // already listed are still parsed.
                if (word < KEYWORD_COUNT && IsPlatformWord(word))
                    listed |= 1u << word;
                else
                    LogError(0, "Invalid token before %.20s", p);
            }
            // The same block text is parsed once for every platform of the list.
            const char* afterList = p;
            // The platforms are taken in enum order, not in the order written. This matters
            // because each parse appends its own techniques to the shared list.
            for (int32_t word = KEYWORD_DEFAULT; ok && word <= KEYWORD_WII; ++word) {
                if ((listed & (1u << word)) == 0) continue;
                const char* block = afterList;
                const int32_t platform = PlatformOfWord(word);
                // The block is still walked through, because the text goes on only after its
                // closing brace.
                if (platform < 0) {
                    dbLog("Skipping the %s block of shader \"%s\": that platform keeps no passes.\n",
                          DEFINITION_KEYWORDS[word], mName);
                    ok = SkipBracedBlock(&block);
                } else {
                    ok = ParsePlatformBlock(&block, platform);
                }
                // Each turn starts again at afterList and finishes behind the same closing brace,
                // so whichever platform comes last leaves the right position.
                p = block;
            }
            if (!ok) break;
            continue;
        }
        if (keyword == KEYWORD_LEGACYBINDING) {
            if (!(ok = SkipSeparator(&p))) break;
            const char* start = nullptr;
            int32_t length = 0;
            p = NextToken(p, &start, &length);
            // Hashed directly instead of through the string pool, so this name cannot be looked up
            // later. The value goes into the shader id.
            mLegacyBindingHash = HashDataCrc(start, static_cast<size_t>(length));
        } else if (keyword == KEYWORD_LEGACYTAG) {
            if (!(ok = SkipSeparator(&p))) break;
            ReadTokenText(&p, mLegacyTag, sizeof(mLegacyTag));
        }
        // Pass, Technique, ZPass, "{" and a second ZQT_SHADER have no effect here.
    }
    *cursor = p;
    return ok;
}

// Writes to the slot at mTechniqueCount whether or not a Technique block is open. The caller must
// keep that count below MAX_SHADER_TECHNIQUES, which ParsePlatformBlock checks on entry and at the
// close of each technique.
bool cShaderDefinition::AppendToTechnique(int32_t passIndex) {
    tShaderTechnique& technique = mTechniques[mTechniqueCount];
    if (technique.mPassCount >= MAX_TECHNIQUE_PASSES) {
        LogError(0, "Technique has too many passes, max is %d.", MAX_TECHNIQUE_PASSES);
        return false;
    }
    technique.mPassIndices[technique.mPassCount++] = passIndex;
    return true;
}

// Turns the pass just parsed, which sits in the first uncounted slot, into one pass per instance.
// With 5 passes counted and 3 instances, slots 5, 6 and 7 are filled and the count becomes 8.
// There must be at least one instance, because the first list is read without a test.
bool cShaderDefinition::ExpandInstances(tShaderPlatformPasses& passes, tShaderPassInstances& instances) {
    const int32_t base = passes.mPassCount;
    const int32_t count = instances.mCount;
    // The parsed pass is not counted yet, so its own slot is already part of count.
    if (base + count > MAX_SHADER_PASSES) {
        LogError(0, "Shader has too many passes, max is %d.", MAX_SHADER_PASSES);
        return false;
    }
    for (int32_t i = 0; i < count; ++i) {
        if (!AppendToTechnique(base + i)) return false;
        if (i == 0) continue;
        // Every further instance copies the pass as written, before the first instance's defines.
        cShaderPass& pass = passes.mPasses[base + i];
        pass = passes.mPasses[base];
        if (!pass.mPixelShaderPass.mDefines.AppendAll(instances.mInstances[i])) return false;
        // Runs after the instance's defines are in, so the bits follow this copy alone. The source
        // pass has no such bits set yet, and the copies inherit none from the first instance.
        pass.SetDefineFlags();
    }
    cShaderPass& first = passes.mPasses[base];
    if (!first.mPixelShaderPass.mDefines.AppendAll(instances.mInstances[0])) return false;
    first.SetDefineFlags();
    passes.mPassCount += count;
    instances.mCount = 0;
    return true;
}

bool cShaderDefinition::ParsePlatformBlock(const char** cursor, int32_t platform) {
    const char* p = *cursor;
    // A block appends techniques after those already there; with all eight used there is no room.
    if (mTechniqueCount >= MAX_SHADER_TECHNIQUES) {
        LogError(0, "Shader has too many techniques, max is %d.", MAX_SHADER_TECHNIQUES);
        return false;
    }
    // Parsing a platform again starts from an empty pass set; passes of an earlier block for it
    // are dropped.
    delete mPlatformPasses[platform];
    mPlatformPasses[platform] = new (MAP_RENDER, 0, MEM_PERM) tShaderPlatformPasses();
    if (mPlatformPasses[platform] == nullptr) return false;
    tShaderPlatformPasses& passes = *mPlatformPasses[platform];
    if (!SkipSeparator(&p)) {
        *cursor = p;
        return false;
    }
    // The object holds 26 lists of 260 bytes, over 6 KB, so it is taken from temporary memory and
    // reused for each pass of the block. From here on errors leave the loop by break or by ok,
    // never by return, so that the delete below is reached.
    tShaderPassInstances* instances = new (MAP_RENDER_SHADERS, 0, MEM_TEMP) tShaderPassInstances();
    if (instances == nullptr) return false;
    bool ok = true;
    bool techniqueOpen = false;
    while (ok) {
        const int32_t keyword = GetNextKeyword(&p, DEFINITION_KEYWORDS, KEYWORD_COUNT, DEFINITION_NO_MATCH);
        if (keyword == KEYWORD_COUNT) {
            ok = false;
        } else if (keyword == KEYWORD_CLOSE) {
            // The same brace ends a technique or the whole block; techniqueOpen tells which.
            // Techniques do not nest, so one flag is enough.
            if (!techniqueOpen) break;
            techniqueOpen = false;
            // The slot after the closed technique must exist, because later passes and the end of
            // the block use it. Reaching the limit therefore fails here, before anything is
            // written at that index.
            if (++mTechniqueCount >= MAX_SHADER_TECHNIQUES) {
                LogError(0, "Shader has too many techniques, max is %d.", MAX_SHADER_TECHNIQUES);
                ok = false;
            }
        } else if (keyword == KEYWORD_PASS) {
            if (passes.mPassCount >= MAX_SHADER_PASSES) {
                LogError(0, "Shader has too many passes, max is %d.", MAX_SHADER_PASSES);
                ok = false;
                break;
            }
            // Parsed directly into the next free slot. The slot is counted only when the body was
            // read and a technique has taken its index.
            cShaderPass& pass = passes.mPasses[passes.mPassCount];
            // Cleared for each pass, or the instances gathered for an earlier one would be applied
            // to this one as well.
            instances->mCount = 0;
            ok = ParseShaderPassBody(&p, &pass, nullptr, *instances);
            if (!ok) break;
            // Without a PassInstances block the pass stands for itself; otherwise it is the
            // pattern for one pass per gathered define list.
            if (instances->mCount == 0) {
                pass.SetDefineFlags();
                ok = AppendToTechnique(passes.mPassCount);
                if (ok) ++passes.mPassCount;
            } else {
                ok = ExpandInstances(passes, *instances);
            }
        } else if (keyword == KEYWORD_TECHNIQUE) {
            p = SkipWhitespace(p);
            tShaderTechnique& technique = mTechniques[mTechniqueCount];
            if (*p == '{') {
                // The number is the slot index, counted over the blocks parsed so far and not
                // restarted per platform. An unnamed technique in slot 0 becomes "Technique 0".
                snprintf(technique.mName, sizeof(technique.mName), "Technique %d", mTechniqueCount);
            } else {
                ReadTokenText(&p, technique.mName, sizeof(technique.mName));
                p = SkipWhitespace(p);
            }
            cShaderParseContext context("Parsing technique \"%s\".", technique.mName);
            if (*p != '{') {
                LogError(0, "Expected \"{\" when parsing technique.");
                ok = false;
                break;
            }
            ++p;
            techniqueOpen = true;
        } else if (keyword == KEYWORD_ZPASS) {
            if (passes.mZPassCount >= MAX_SHADER_ZPASSES) {
                LogError(0, "Shader has too many Z passes, max is %d.", MAX_SHADER_ZPASSES);
                ok = false;
                break;
            }
            // Unlike a normal pass, a Z pass is counted before its body is read, and it is entered
            // in no technique. Instances its body gathers are not expanded; the next Pass clears
            // them.
            cShaderZPass& zPass = passes.mZPasses[passes.mZPassCount++];
            ok = ParseShaderPassBody(&p, nullptr, &zPass, *instances);
            if (ok && !zPass.mDepthRelevant) {
                LogError(0, "Z passes must have skinning and/or alpha source flags set.");
                ok = false;
            }
        }
        // Any other keyword is consumed without effect.
    }
    delete instances;
    *cursor = p;
    if (!ok) return false;
    if (mTechniqueCount == 0) strcpy(mTechniques[0].mName, "Default");
    // Closing the block counts the current slot too, so passes written outside a Technique are
    // kept. A first block with only such passes leaves the count at 1.
    ++mTechniqueCount;
    return true;
}

// The id chains the legacy binding hash onto the CRC of the name; the platform has no part in it.
// Each platform still has its own cached value, since Read can fill them separately. A platform
// out of range gives the same value that marks an id not computed.
uint32_t cShaderDefinition::ComputeShaderId(int32_t platform, bool recompute) {
    if (platform < 0 || platform >= SHADERPLATFORM_COUNT) return 0xFFFFFFFFu;
    if (mShaderIds[platform] == 0xFFFFFFFFu || recompute)
        mShaderIds[platform] = ShaderHashWord(HashTextCrc(mName), mLegacyBindingHash);
    return mShaderIds[platform];
}

// Collects what the passes of all platforms need at most, not their sum: two passes with 2 and 1
// colour channels give 2. The passes must have their definition pointers resolved before this is
// called.
bool cShaderDefinition::ComputeAggregates() {
    memset(mUVChannelCounts, 0, sizeof(mUVChannelCounts));
    memset(mVertexSourceMaxima, 0, sizeof(mVertexSourceMaxima));
    memset(mSamplerUsed, 0, sizeof(mSamplerUsed));
    bool ok = true;
    for (int32_t platform = 0; ok && platform < SHADERPLATFORM_COUNT; ++platform) {
        tShaderPlatformPasses* passes = mPlatformPasses[platform];
        if (passes == nullptr) continue;
        // Passes of the third group are left out, as in GetNumPasses.
        const int32_t count = passes->mPassCount + passes->mSecondCount;
        for (int32_t i = 0; i < count; ++i) {
            cShaderPass& pass = passes->mPasses[i];
            // A failure here is remembered, but the remaining passes of this platform are still
            // gathered.
            if (!pass.mPixelShaderPass.ComputeUVChannelAggregates()) ok = false;
            for (int32_t type = 0; type < SHADERSAMPLER_COUNT; ++type)
                if (mUVChannelCounts[type] < pass.mPixelShaderPass.mUVChannelCounts[type])
                    mUVChannelCounts[type] = pass.mPixelShaderPass.mUVChannelCounts[type];
            // A pass without a pixel shader definition simply adds no sampler flags here, whereas
            // a missing vertex shader definition below ends the gathering.
            if (const cPixelShaderDefinition* pixel = pass.mPixelShaderPass.mDefinition) {
                // Counted afresh for each pass, so the flags are a union: two passes with one
                // sampler of a type each set only that type's first flag.
                int32_t seen[SHADERSAMPLER_COUNT] = {};
                for (int32_t s = 0; s < pixel->GetNumSamplers(); ++s) {
                    const int32_t type = pixel->GetSampler(s).mType;
                    if (type < 0 || type >= SHADERSAMPLER_COUNT) continue;
                    // Four flags per type: a fifth sampler of one type has none of its own.
                    const int32_t before = seen[type]++;
                    if (before < 4) mSamplerUsed[type][before] = 1;
                }
            }
            const cVertexShaderDefinition* vertex = pass.mVertexShaderPass.mDefinition;
            if (vertex == nullptr) {
                dbAssert(vertex != nullptr &&
                         "Can't get aggregate counts until vertex shader definition pointers are resolved.");
                ok = false;
                break;
            }
            for (int32_t source = 0; source < VERTEXSOURCE_COUNT; ++source)
                if (mVertexSourceMaxima[source] < vertex->GetSourceMaximum(source))
                    mVertexSourceMaxima[source] = vertex->GetSourceMaximum(source);
        }
    }
    mUVChannelTotal = 0;
    // The total adds up the maxima per type: 2 colour channels and 1 normal channel make 3.
    for (int32_t count : mUVChannelCounts) mUVChannelTotal += count;
    // After a failure the figures cover only part of the passes, and this flag is what tells so.
    mAggregatesValid = ok;
    return ok;
}

// Adds up the channel counts of the types that come earlier in UV_SLOT_ORDER. With base 0, 2
// colour channels and 1 normal channel, specular starts at slot 3. A type with no channels gets
// the slot where the next type starts, and one not in the order gives -1. The counts come from
// ComputeAggregates, which has to run first.
int32_t cShaderDefinition::GetUVChannelSlot(int32_t samplerType, int32_t base) const {
    int32_t slot = base;
    for (int32_t type : UV_SLOT_ORDER) {
        if (type == samplerType) return slot;
        slot += mUVChannelCounts[type];
    }
    return -1;
}

// Null stands both for a platform out of range and for one without a pass set, so the getters
// below need just one test.
const tShaderPlatformPasses* cShaderDefinition::GetPlatformPasses(int32_t platform) const {
    return (platform >= 0 && platform < SHADERPLATFORM_COUNT) ? mPlatformPasses[platform] : nullptr;
}

const cShaderPass* cShaderDefinition::GetPass(int32_t platform, int32_t index) const {
    const tShaderPlatformPasses* passes = GetPlatformPasses(platform);
    // The index is checked against the size of the array, not the number of passes, so an unused
    // slot is returned too. Loops should take their end from GetNumPasses.
    return (passes != nullptr && index >= 0 && index < MAX_SHADER_PASSES) ? &passes->mPasses[index] : nullptr;
}

cShaderPass* cShaderDefinition::GetPass(int32_t platform, int32_t index) {
    // Casting the const away is allowed because this overload is only reached through an object
    // that is not const.
    return const_cast<cShaderPass*>(static_cast<const cShaderDefinition*>(this)->GetPass(platform, index));
}

const cShaderZPass* cShaderDefinition::GetZPass(int32_t platform, int32_t index) const {
    const tShaderPlatformPasses* passes = GetPlatformPasses(platform);
    return (passes != nullptr && index >= 0 && index < MAX_SHADER_ZPASSES) ? &passes->mZPasses[index] : nullptr;
}

int32_t cShaderDefinition::GetNumPasses(int32_t platform) const {
    const tShaderPlatformPasses* passes = GetPlatformPasses(platform);
    return passes != nullptr ? passes->mPassCount + passes->mSecondCount : 0;
}

int32_t cShaderDefinition::GetNumZPasses(int32_t platform) const {
    const tShaderPlatformPasses* passes = GetPlatformPasses(platform);
    return passes != nullptr ? passes->mZPassCount : 0;
}

// Read and GetBinarySize follow this layout field by field, so the three must change together. Z
// passes and aggregates are not part of the record.
void cShaderDefinition::Write(cByteStreamWriter& stream) const {
    WriteShaderText(stream, mName);
    WriteShaderText(stream, mLegacyTag);
    for (int32_t platform = 0; platform < SHADERPLATFORM_COUNT; ++platform) {
        const tShaderPlatformPasses* passes = mPlatformPasses[platform];
        stream.WriteU8(passes != nullptr ? 1 : 0);
        if (passes != nullptr) {
            stream.WriteS32(passes->mPassCount);
            stream.WriteS32(passes->mSecondCount);
            stream.WriteS32(passes->mThirdCount);
            const int32_t count = passes->mPassCount + passes->mSecondCount + passes->mThirdCount;
            // The three groups lie one after another in the same array: counts of 4, 2 and 1 write
            // the slots 0 to 6.
            for (int32_t i = 0; i < count; ++i) passes->mPasses[i].Write(stream);
        }
        stream.WriteU32(mShaderIds[platform]);
    }
    stream.WriteS32(mTechniqueCount);
    for (int32_t i = 0; i < mTechniqueCount; ++i) {
        const tShaderTechnique& technique = mTechniques[i];
        WriteShaderText(stream, technique.mName);
        stream.WriteS32(technique.mPassCount);
        for (int32_t j = 0; j < technique.mPassCount; ++j) stream.WriteS32(technique.mPassIndices[j]);
    }
    stream.WriteU32(mLegacyBindingHash);
}

// Fields are replaced as they are read, so a false result leaves a mixture of old and new values,
// and the caller must check it before using the object.
bool cShaderDefinition::Read(cByteStreamReader& stream) {
    if (!ReadShaderText(stream, mName, sizeof(mName)) || !ReadShaderText(stream, mLegacyTag, sizeof(mLegacyTag)))
        return false;
    int32_t passLimit = 0;  // the largest pass array read: technique indices lie below it
    for (int32_t platform = 0; platform < SHADERPLATFORM_COUNT; ++platform) {
        const uint8_t present = stream.ReadU8();
        if (stream.HasError()) return false;
        if (present == 0) {
            // A record read over an earlier one keeps none of that one's passes.
            delete mPlatformPasses[platform];
            mPlatformPasses[platform] = nullptr;
        } else {
            // The braces guarantee evaluation from left to right, so the three counts are read in
            // stream order. As function arguments their order would be open.
            const uint32_t counts[3] = {stream.ReadU32(), stream.ReadU32(), stream.ReadU32()};
            // Added in 64 bits, because counts such as 0xFFFFFFFF and 1 would wrap to 0 in 32 bits
            // and pass the limit.
            const uint64_t total = static_cast<uint64_t>(counts[0]) + counts[1] + counts[2];
            if (stream.HasError() || total > MAX_SHADER_PASSES) {
                LogError(0, "Shader has too many passes, max is %d.", MAX_SHADER_PASSES);
                return false;
            }
            delete mPlatformPasses[platform];
            mPlatformPasses[platform] = new (MAP_RENDER, 0, MEM_PERM) tShaderPlatformPasses();
            tShaderPlatformPasses* passes = mPlatformPasses[platform];
            if (passes == nullptr) return false;
            passes->mLoaded = 1;
            for (uint64_t i = 0; i < total; ++i)
                if (!passes->mPasses[i].Read(stream)) return false;
            // The counts are set only after all passes were read, so a failure part way does not
            // announce passes that never arrived.
            passes->mPassCount = static_cast<int32_t>(counts[0]);
            passes->mSecondCount = static_cast<int32_t>(counts[1]);
            passes->mThirdCount = static_cast<int32_t>(counts[2]);
            // Techniques name no platform, so their indices are held against the largest set: with
            // 3 passes on one platform and 5 on another, index 4 is accepted.
            if (static_cast<int32_t>(total) > passLimit) passLimit = static_cast<int32_t>(total);
        }
        mShaderIds[platform] = stream.ReadU32();
    }
    int32_t techniqueCount = 0;
    if (!ReadShaderCount(stream, MAX_SHADER_TECHNIQUES, "techniques", &techniqueCount)) return false;
    for (int32_t i = 0; i < techniqueCount; ++i) {
        tShaderTechnique& technique = mTechniques[i];
        // Clearing first puts -1 into the slots that a shorter list than the earlier one would
        // leave behind.
        technique.Clear();
        int32_t count = 0;
        if (!ReadShaderText(stream, technique.mName, sizeof(technique.mName)) ||
            !ReadShaderCount(stream, MAX_TECHNIQUE_PASSES, "technique passes", &count))
            return false;
        for (int32_t j = 0; j < count; ++j) {
            const int32_t index = stream.ReadS32();
            if (stream.HasError() || index < 0 || index >= passLimit) {
                LogError(0, "Technique pass index %d lies outside the passes read.", index);
                technique.Clear();
                return false;
            }
            technique.mPassIndices[j] = index;
        }
        // Set after the indices have passed their check, so a counted index lies below passLimit.
        technique.mPassCount = count;
    }
    mTechniqueCount = techniqueCount;
    mLegacyBindingHash = stream.ReadU32();
    return !stream.HasError();
}

int32_t cShaderDefinition::GetBinarySize() const {
    int32_t size = ShaderTextBinarySize(mName) + ShaderTextBinarySize(mLegacyTag);
    for (const tShaderPlatformPasses* passes : mPlatformPasses) {
        // The presence byte and the shader id are written for each platform, so one without passes
        // still takes 5 bytes.
        size += 1 + 4;
        if (passes == nullptr) continue;
        size += 12;
        const int32_t count = passes->mPassCount + passes->mSecondCount + passes->mThirdCount;
        for (int32_t i = 0; i < count; ++i) size += passes->mPasses[i].GetBinarySize();
    }
    size += 4;
    // A technique called "Default" with two passes takes 12 bytes for the text, 4 for the count
    // and 8 for the indices, 24 in all.
    for (int32_t i = 0; i < mTechniqueCount; ++i)
        size += ShaderTextBinarySize(mTechniques[i].mName) + 4 + 4 * mTechniques[i].mPassCount;
    return size + 4;
}

cShaderDefinitionTable::cShaderDefinitionTable(int32_t capacity) {
    if (capacity > 0) mEntries = new (MAP_RENDER_SHADERS, 0, MEM_PERM) tEntry[capacity];
    // When the allocation fails the capacity becomes 0, so Insert refuses instead of writing
    // through a null pointer.
    mCapacity = mEntries != nullptr ? capacity : 0;
}

cShaderDefinitionTable::~cShaderDefinitionTable() {
    for (int32_t i = 0; i < mCount; ++i) delete mEntries[i].mDefinition;
    delete[] mEntries;
}

// Keys are not checked for duplicates; FindByKey returns the entry inserted first. The definition
// is created before the entry is filled, so counted entries have one, which the searches and the
// destructor rely on.
int32_t cShaderDefinitionTable::Insert(uint32_t key) {
    if (mCount >= mCapacity) return -1;
    cShaderDefinition* definition = new (MAP_RENDER_SHADERS, 0, MEM_PERM) cShaderDefinition();
    if (definition == nullptr) return -1;
    mEntries[mCount].mKey = key;
    mEntries[mCount].mDefinition = definition;
    return mCount++;
}

int32_t cShaderDefinitionTable::FindByKey(uint32_t key) const {
    for (int32_t i = 0; i < mCount; ++i)
        if (mEntries[i].mKey == key) return i;
    return -1;
}

int32_t cShaderDefinitionTable::FindByName(const char* name, bool matchCase) const {
    if (name == nullptr) return -1;
    for (int32_t i = 0; i < mCount; ++i) {
        const char* own = mEntries[i].mDefinition->GetName();
        // With either comparison the entry inserted first wins when a name occurs more than once.
        if (matchCase ? strcmp(own, name) == 0 : CompareTextNoCase(own, name, SHADER_NAME_LENGTH) == 0) return i;
    }
    return -1;
}

int32_t cShaderDefinitionTable::FindByLegacyTag(const char* tag) const {
    if (tag == nullptr) return -1;
    for (int32_t i = 0; i < mCount; ++i)
        if (strcmp(mEntries[i].mDefinition->GetLegacyTag(), tag) == 0) return i;
    return -1;
}

bool cShaderDefinitionTable::ListShaderIds(char* buffer, int32_t size, const uint8_t* selected, int32_t platform) {
    if (buffer == nullptr || size <= 0) return false;
    buffer[0] = '\0';
    int32_t used = 0;
    for (int32_t i = 0; i < mCount; ++i) {
        // A null selection lists all entries; otherwise the array must hold one byte for each
        // entry of the table.
        if (selected != nullptr && selected[i] == 0) continue;
        cShaderDefinition& definition = *mEntries[i].mDefinition;
        // This computes and caches an id that is still missing, so listing can change the
        // definitions.
        const uint32_t id = definition.ComputeShaderId(platform, false);
        if (id == 0xFFFFFFFFu) continue;
        const int32_t room = size - used;
        const int written =
            snprintf(buffer + used, static_cast<size_t>(room), "0x%08X : %s\r\n", id, definition.GetName());
        // snprintf returns the length the line needs without its terminator, so a result equal to
        // the room is already too long. The line "0x0000002A : Abc" with its line end has 18
        // characters and needs a room of 19.
        if (written < 0 || written >= room) {
            buffer[used] = '\0';  // no half line
            return false;
        }
        used += written;
    }
    return true;
}

bool cStaticShaderList::Load(const char* path) {
    char* text = cFileSystem::LoadTextFile(path, MAP_TEMP, 0, MEM_TEMP, 4);
    if (text == nullptr) {
        LogError(0, "Could not load the static shader list \"%s\".", path != nullptr ? path : "");
        return false;
    }
    const bool ok = Parse(text);
    // The names were copied into the list's own arrays by Parse, so the text is no longer needed,
    // whatever the result.
    delete[] text;
    return ok;
}

bool cStaticShaderList::Parse(const char* text) {
    mCount = 0;
    if (text == nullptr) return false;
    // Skipping blanks also passes line ends, so empty lines give no entry. Comments are not
    // recognised: a line starting with "//" becomes a name.
    for (const char* p = SkipWhitespace(text); *p != '\0'; p = SkipWhitespace(p)) {
        const char* end = SkipToEndOfLine(p);
        // The names stored up to the limit stay in the list even though the result is false.
        if (mCount >= MAX_STATIC_SHADERS) {
            dbLog("Error: You've run out of space for shaders in shaderbuilder. Increase MAX_STATIC_SHADERS\n");
            return false;
        }
        ShaderCopyText(mNames[mCount++], SHADER_NAME_LENGTH, p, static_cast<int32_t>(end - p));
        p = end;
    }
    return true;
}
