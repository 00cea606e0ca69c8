// The shader builder: definition texts through the shader library, registers, preludes, and the
// compiled records of the seven archives.
#include "tools/shaderbuild/shaderbuild.h"

#include <bitset>
#include <cstdio>
#include <cstring>
#include <map>
#include <memory>
#include <set>
#include <utility>

#include "library/shaderlib/common/shaderdefinition.h"
#include "library/shaderlib/common/vertexshaderdefinition.h"
#include "library/systemlib/common/hash.h"
#include "platform/files/files.h"
#include "platform/graphics/gldevice.h"
#include "platform/graphics/shaderprogram.h"

namespace shaderbuild {

namespace {

// Only regular files are read, as the game's own readers do: a pipe or a device in place of a text
// would block the open or the reads for ever.
bool ReadText(const std::string& path, std::string* text) {
    std::FILE* file = files::OpenStream(path.c_str(), "rb");
    if (file == nullptr) {
        std::fprintf(stderr, "shaderbuild: cannot read %s\n", path.c_str());
        return false;
    }
    // The text is gathered here first, so the caller's string is left as it was when a read fails.
    std::string read;
    char block[4096];
    size_t got = 0;
    while ((got = std::fread(block, 1, sizeof(block), file)) > 0) read.append(block, got);
    // A read of 0 bytes means either the end or an error. The stream has to be asked before it is
    // closed.
    const bool failed = std::ferror(file) != 0;
    std::fclose(file);
    if (failed) {
        std::fprintf(stderr, "shaderbuild: cannot read %s\n", path.c_str());
        return false;
    }
    *text = std::move(read);
    return true;
}

// Names in the definition texts are files of the source folder: nothing absolute, nothing above it.
bool IsFolderName(const std::string& name) {
    // A leading backslash counts as absolute too, as both separators are accepted below.
    if (name.empty() || name[0] == '/' || name[0] == '\\') return false;
    size_t start = 0;
    // The comparison includes the end position so that the last piece is looked at as well; start
    // then becomes size + 1 and the loop ends.
    while (start <= name.size()) {
        size_t end = name.find_first_of("/\\", start);
        if (end == std::string::npos) end = name.size();
        // Only a whole piece of ".." is refused: "a/../b" fails, while "a..b/c" passes.
        if (name.compare(start, end - start, "..") == 0) return false;
        start = end + 1;
    }
    return true;
}

// Turns a string tag of the shader library into its text. Tag 0 and a tag the library has no text
// for both give an empty string, so callers never handle a null pointer.
std::string Tag(uint32_t tag) {
    const char* text = tag != 0 ? ShaderLibGetString(tag) : nullptr;
    return text != nullptr ? text : "";
}

// The register files of one stage, named as the platform's program header names them.
struct tStageFiles {
    const char* mFloats;
    const char* mIntegers;
    const char* mBooleans;
    // The first float register AssignRegisters may hand out. Those below it are left to fixed
    // uses, such as the matrices VERTEX_HELPERS reads.
    uint32_t mFirstFloat;
    // The size of the whole float array, counted from register 0 and not from mFirstFloat. It is
    // both the limit for assignment and the array length declared in the program.
    uint32_t mFloatCount;
};

const tStageFiles VERTEX_FILES = {graphics::SHADER_VERTEX_FLOAT_REGISTERS, graphics::SHADER_VERTEX_INTEGER_REGISTERS,
                                  graphics::SHADER_VERTEX_BOOLEAN_REGISTERS, FIRST_NAMED_VERTEX_FLOAT_REGISTER,
                                  VERTEX_FLOAT_REGISTERS};
// Pixel constants start at register 0, as no pixel register is held back.
const tStageFiles PIXEL_FILES = {graphics::SHADER_PIXEL_FLOAT_REGISTERS, graphics::SHADER_PIXEL_INTEGER_REGISTERS,
                                 graphics::SHADER_PIXEL_BOOLEAN_REGISTERS, 0, PIXEL_FLOAT_REGISTERS};

// Cuts a four-component register down to the constant's own width. Four components need no suffix,
// because the whole register is the value.
const char* Swizzle(int32_t ordinal) {
    switch (ordinal) {
        case 1: return ".x";
        case 2: return ".xy";
        case 3: return ".xyz";
        default: return "";
    }
}

// Assigns each constant its registers in declaration order, one register file per type, and names it
// in the program: a plain constant as its register (cut to its components), an array as a function-like
// macro of the element index.
bool AssignRegisters(const cShaderConstantArray& constants, const tStageFiles& files, const std::string& source,
                     std::vector<tConstantDescriptor>* descriptors, std::string* prelude) {
    // The next free register of each file. This array and the two below are indexed by the
    // constant's type, so their order has to follow the type values: float, integer, boolean.
    uint32_t next[3] = {files.mFirstFloat, 0, 0};
    const uint32_t limits[3] = {files.mFloatCount, INTEGER_REGISTERS, BOOLEAN_REGISTERS};
    const char* const arrays[3] = {files.mFloats, files.mIntegers, files.mBooleans};
    for (int32_t i = 0; i < constants.GetCount(); ++i) {
        const tShaderConstantDefinition& constant = constants.Get(i);
        const std::string name = constant.GetName() != nullptr ? constant.GetName() : "";
        // The type is checked before it serves as an index, and the array size before its cast to
        // unsigned, where a negative one would turn into a huge count.
        if (constant.mType < SHADERCONSTANTTYPE_FLOAT || constant.mType > SHADERCONSTANTTYPE_BOOL ||
            constant.mOrdinal < 1 || constant.mOrdinal > 4 || constant.mArraySize < 1) {
            std::fprintf(stderr, "shaderbuild: constant %s has no register form\n", name.c_str());
            return false;
        }
        const int32_t type = constant.mType;
        const uint32_t count = static_cast<uint32_t>(constant.mArraySize);
        // The sum is taken in 64 bits so that a huge array size cannot wrap past the limit. With
        // 30 registers taken of 32, a count of 2 still fits and a count of 3 is refused.
        if (static_cast<uint64_t>(next[type]) + count > limits[type]) {
            std::fprintf(stderr, "shaderbuild: constant %s does not fit its register file\n", name.c_str());
            return false;
        }
        tConstantDescriptor descriptor;
        descriptor.mName = name;
        descriptor.mNameHash = constant.mName;
        descriptor.mFirstRegister = next[type];
        descriptor.mRegisterType = static_cast<uint32_t>(type);
        descriptor.mComponentCount = static_cast<uint32_t>(constant.mOrdinal);
        descriptor.mRegisterCount = count;
        // A constant the source never names is not read: the draw side then leaves it alone.
        descriptor.mUsed = source.find(name) != std::string::npos ? 1 : 0;
        if (constant.mHasTweakables) {
            descriptor.mTweakable = true;
            const cShaderConstantTweakableParameters& block = constant.mTweakables;
            descriptor.mTweakableParameter.mKind = static_cast<uint32_t>(block.mUIType);
            // Four words are copied whatever the constant's width. The record writer later fits
            // them to the type and counts: three components keep the first three words, and a
            // float array of two gets four zero words after these.
            descriptor.mTweakableParameter.mDefault.mWords.assign(block.mDefault, block.mDefault + 4);
            descriptor.mTweakableParameter.mMinimum.mWords.assign(block.mMinimum, block.mMinimum + 4);
            descriptor.mTweakableParameter.mMaximum.mWords.assign(block.mMaximum, block.mMaximum + 4);
            descriptor.mTweakableParameter.mName = block.mUIName;
        }
        // Declaration order is kept, so a descriptor's place in the list matches the constant's
        // place in the definition.
        descriptors->push_back(descriptor);

        // The bracket is left open for the two forms below. With R for the array, register 20 and
        // three components, a single constant becomes (R[20].xyz) and an array (R[20 +
        // (index)].xyz). The parentheses around index keep a compound argument together.
        const std::string element = std::string(arrays[type]) + "[" + std::to_string(next[type]);
        // A boolean register is a plain bool in GLSL, which has no components to select.
        const char* swizzle = type == SHADERCONSTANTTYPE_BOOL ? "" : Swizzle(constant.mOrdinal);
        // An array declared with size 1 takes the plain form too, so the source names it without
        // an index.
        if (count == 1) {
            *prelude += "#define " + name + " (" + element + "]" + swizzle + ")\n";
        } else {
            *prelude += "#define " + name + "(index) (" + element + " + (index)]" + swizzle + ")\n";
        }
        // Each element takes a whole register, however few components it uses: an array of two
        // single floats moves on by 2.
        next[type] += count;
    }
    return true;
}

// Writes the defines in list order, one line each. A define without a value becomes a bare
// "#define NAME", which tests such as #ifdef accept.
std::string DefineLines(const cShaderDefineList& defines) {
    std::string lines;
    for (int32_t i = 0; i < defines.GetCount(); ++i) {
        lines += "#define " + Tag(defines.Get(i).mName) + " " + Tag(defines.Get(i).mValue) + "\n";
    }
    return lines;
}

// Declares the three register arrays in full, whichever registers the program uses, so a register
// number is directly an array index. The lengths are the same limits AssignRegisters checks
// against.
std::string RegisterFiles(const tStageFiles& files) {
    return "uniform vec4 " + std::string(files.mFloats) + "[" + std::to_string(files.mFloatCount) + "];\n" +
           "uniform ivec4 " + files.mIntegers + "[" + std::to_string(INTEGER_REGISTERS) + "];\n" + "uniform bool " +
           files.mBooleans + "[" + std::to_string(BOOLEAN_REGISTERS) + "];\n";
}

// The device usage and type of a stream element: colours are packed BGRA bytes, blend indices bytes.
bool ElementForm(const tVertexStreamElement& element, uint8_t* usage, uint8_t* type) {
    // Indexed by the semantic, so the rows have to stay in the order of the semantic values. 0xFF
    // marks a semantic with no device usage.
    static const uint8_t usages[STREAMSEMANTIC_COUNT] = {
        graphics::D3DDECLUSAGE_POSITION,    graphics::D3DDECLUSAGE_NORMAL,       graphics::D3DDECLUSAGE_COLOR,
        graphics::D3DDECLUSAGE_TANGENT,     graphics::D3DDECLUSAGE_BINORMAL,     graphics::D3DDECLUSAGE_TEXCOORD,
        graphics::D3DDECLUSAGE_BLENDWEIGHT, graphics::D3DDECLUSAGE_BLENDINDICES, 0xFF,
    };
    // The range tests have to come before the table lookup in the same condition.
    if (element.mSemantic < 0 || element.mSemantic >= STREAMSEMANTIC_COUNT || usages[element.mSemantic] == 0xFF) {
        return false;
    }
    *usage = usages[element.mSemantic];
    // The usage is already written when this refuses, so the two results mean something only when
    // the function returns true.
    if (element.mComponentCount < 1 || element.mComponentCount > 4) return false;
    // Only a colour of four components is packed. Other float elements count up from FLOAT1: three
    // components give FLOAT1 + 2, which is FLOAT3.
    if (element.mType == SHADERCONSTANTTYPE_FLOAT) {
        *type = (*usage == graphics::D3DDECLUSAGE_COLOR && element.mComponentCount == 4)
                    ? graphics::D3DDECLTYPE_D3DCOLOR
                    : static_cast<uint8_t>(graphics::D3DDECLTYPE_FLOAT1 + element.mComponentCount - 1);
        return true;
    }
    // Integers have one form, four bytes; fewer components are refused and not widened.
    if (element.mType == SHADERCONSTANTTYPE_INT && element.mComponentCount == 4) {
        *type = graphics::D3DDECLTYPE_UBYTE4;
        return true;
    }
    return false;
}

// The vertex elements of the definition's streams (packed in slot order) and their attributes.
bool VertexElements(const cVertexShaderDefinition& definition, std::vector<tVertexElement>* elements,
                    std::string* attributes) {
    // One set serves all streams, because the attributes of a program share one range of
    // locations.
    std::set<int32_t> locations;
    for (int32_t slot = 0; slot < MAX_SHADER_VERTEX_STREAMS; ++slot) {
        const cVertexStreamDefinition* stream = definition.GetStream(slot);
        // An unused slot is skipped without renumbering: streams 0 and 2 keep those numbers in
        // their elements.
        if (stream == nullptr) continue;
        // Offsets start again at 0 in each stream, as each slot is a vertex buffer of its own.
        uint32_t offset = 0;
        for (int32_t i = 0; i < stream->GetNumElements(); ++i) {
            const tVertexStreamElement& source = stream->GetElement(i);
            tVertexElement element;
            if (!ElementForm(source, &element.mUsage, &element.mType) || source.mSemanticIndex < 0 ||
                source.mSemanticIndex > 15) {
                std::fprintf(stderr, "shaderbuild: vertex element %s has no device form\n", source.mName);
                return false;
            }
            element.mStream = static_cast<uint16_t>(slot);
            element.mOffset = static_cast<uint16_t>(offset);
            element.mUsageIndex = static_cast<uint8_t>(source.mSemanticIndex);
            // The elements lie without gaps. A three-float position at 0 puts a packed colour at
            // 12 and the element after it at 16.
            offset += graphics::GetDeclarationTypeSize(element.mType);
            const int32_t location = graphics::GetGlAttributeLocation(element.mUsage, element.mUsageIndex);
            // The insertion fails when the location is already taken, for instance by a second
            // element of the same usage and index, even in another stream.
            if (location < 0 || !locations.insert(location).second) {
                std::fprintf(stderr, "shaderbuild: vertex element %s has no attribute location of its own\n",
                             source.mName);
                return false;
            }
            static const char* const glslTypes[4] = {"float", "vec2", "vec3", "vec4"};
            // Both packed types are declared as vec4, so the source sees float components even for
            // blend indices and has to convert them before using them as an index.
            const bool packed =
                element.mType == graphics::D3DDECLTYPE_D3DCOLOR || element.mType == graphics::D3DDECLTYPE_UBYTE4;
            const int32_t components = packed ? 4 : source.mComponentCount;
            *attributes += "layout(location = " + std::to_string(location) + ") in " + glslTypes[components - 1] + " " +
                           source.mName + ";\n";
            elements->push_back(element);
        }
    }
    // The marker is added even when no stream has elements, so the stored list is never empty.
    elements->push_back(END_VERTEX_ELEMENT);
    return true;
}

// Helpers placed ahead of the vertex source so that it can call them. The register array's name is
// spelled out here and has to match the one RegisterFiles declares. A world matrix takes three
// registers: matrix 2 starts at 8 + 3 * 2 = 14.
const char* const VERTEX_HELPERS =
    "// Projection x view in c0-c3 and world matrices of three rows from c8, each register a row.\n"
    "vec4 ProjectView(vec4 position) {\n"
    "    return vec4(dot(position, gVertexFloatRegisters[0]), dot(position, gVertexFloatRegisters[1]),\n"
    "                dot(position, gVertexFloatRegisters[2]), dot(position, gVertexFloatRegisters[3]));\n"
    "}\n"
    "vec3 WorldTransform(int matrix, vec4 position) {\n"
    "    int first = 8 + 3 * matrix;\n"
    "    return vec3(dot(position, gVertexFloatRegisters[first]), dot(position, gVertexFloatRegisters[first + 1]),\n"
    "                dot(position, gVertexFloatRegisters[first + 2]));\n"
    "}\n";

// The platform's conventions on the way out: the user clip planes, the half-pixel offset (the
// platform's pixel centres lie half a pixel left of and above GL's), target rows top-first and depth
// 0..1 mapped onto GL's -1..1.
const char* const VERTEX_MAIN =
    "void main() {\n"
    "    vec4 position = VertexMain();\n"
    "    for (int i = 0; i < gl_ClipDistance.length(); ++i)\n"
    "        gl_ClipDistance[i] = dot(position, gDeviceClipPlanes[i]);\n"
    "    position.xy += vec2(gDeviceTarget.x, -gDeviceTarget.y) * position.w;\n"
    "    position.y *= gDeviceTarget.z;\n"
    "    position.z = 2.0 * position.z - position.w;\n"
    "    gl_Position = position;\n"
    "}\n";

// The alpha test as the platform's comparison functions 1 (never) to 8 (always) against the reference,
// both in the 8-bit steps the platform compares in.
const char* const PIXEL_MAIN =
    "bool AlphaTestPasses(float alpha) {\n"
    "    int comparison = int(gDeviceAlphaTest.y);\n"
    "    int value = int(floor(clamp(alpha, 0.0, 1.0) * 255.0 + 0.5));\n"
    "    int reference = int(floor(gDeviceAlphaTest.z * 255.0 + 0.5));\n"
    "    if (comparison == 1) return false;\n"
    "    if (comparison == 2) return value < reference;\n"
    "    if (comparison == 3) return value == reference;\n"
    "    if (comparison == 4) return value <= reference;\n"
    "    if (comparison == 5) return value > reference;\n"
    "    if (comparison == 6) return value != reference;\n"
    "    if (comparison == 7) return value >= reference;\n"
    "    return true;\n"
    "}\n"
    "void main() {\n"
    "    vec4 colour = PixelMain();\n"
    "    if (gDeviceAlphaTest.x != 0.0 && !AlphaTestPasses(colour.a)) discard;\n"
    "    oColour = colour;\n"
    "}\n";

// Declares a uniform for each sampler, named by the common prefix and the slot number, and maps
// the source's own name onto it by a macro. The slot can thus be read from the uniform's name,
// whatever the source calls the sampler.
std::string SamplerLines(const cPixelShaderDefinition& definition) {
    static const char* const types[5] = {"sampler1D", "sampler2D", "sampler3D", "samplerCube", "sampler2D"};
    std::string lines;
    for (int32_t i = 0; i < definition.GetNumSamplers(); ++i) {
        const tTextureSamplerDefinition& sampler = definition.GetSampler(i);
        // A dimension outside the table falls to its last row, a 2D sampler, and is not refused.
        const int32_t dimension = sampler.mDimension >= 0 && sampler.mDimension <= 4 ? sampler.mDimension : 4;
        const std::string unit = std::string(graphics::SHADER_SAMPLER_UNIFORM_PREFIX) + std::to_string(sampler.mSlot);
        lines += "uniform " + std::string(types[dimension]) + " " + unit + ";\n";
        lines += "#define " + std::string(sampler.mName) + " " + unit + "\n";
    }
    return lines;
}

// Builds the shaders of one list into a tShaderBuild. BuildShader runs once for each name, then
// Finish once. Programs, definitions and strings are shared between the shaders, so the members
// remember what has already been stored. After a failed BuildShader the result is incomplete, and
// BuildShaders gives up without calling Finish.
class cBuilder {
public:
    cBuilder(const std::string& folder, tShaderBuild* build) : mFolder(folder), mBuild(build) {}

    bool BuildShader(const char* name);
    // Has to come after the last BuildShader: it stores the string list as collected up to then,
    // and later strings would be missing from the archive.
    void Finish();

private:
    // The two hashes are set only on success: hash names the definition's archive entry,
    // programHash the GLSL program it uses.
    bool BuildVertexDefinition(const cVertexShaderPass& pass, uint32_t* hash, uint32_t* programHash);
    // fixedFlags is either 0 or PARTICLE_FEATURE_MOVING and selects the half of the flag
    // combinations this template covers.
    bool BuildParticlePasses(const cShaderPass& pass, uint32_t fixedFlags, const char* name,
                             tCompiledShaderDefinition* compiled, tBuiltShader* built);
    bool BuildPixelDefinition(const cPixelShaderPass& pass, uint32_t* hash, uint32_t* programHash);
    // A compiled pass and its programs go into the definition and the built shader side by side.
    static void AddPass(const tCompiledShaderPass& pass, uint32_t vertexProgram, uint32_t pixelProgram,
                        tCompiledShaderDefinition* compiled, tBuiltShader* built);
    // Returns the hash of the program text and stores the program only if that hash is new.
    uint32_t AddProgram(uint32_t stage, const std::string& text, const std::vector<tConstantDescriptor>& descriptors);
    // The set finds duplicates and the vector keeps the order of first use, which is the order the
    // strings are stored in. Empty texts are left out.
    void AddString(const std::string& text) {
        if (!text.empty() && mStringSet.insert(text).second) mStrings.push_back(text);
    }
    // The file names taken from the shader list and the definition texts are read through here, so
    // the folder rule is applied before any of them is opened.
    bool ReadFolderText(const std::string& file, std::string* text) const {
        if (!IsFolderName(file)) {
            std::fprintf(stderr, "shaderbuild: %s is not a file of the source folder\n", file.c_str());
            return false;
        }
        return ReadText(mFolder + "/" + file, text);
    }

    std::string mFolder;
    // Borrowed from the caller; it has to outlive the builder.
    tShaderBuild* mBuild;
    // Program hash to its index in mPrograms. One map serves both stages.
    std::map<uint32_t, size_t> mProgramIndex;
    // Hashes of the definitions already archived. Passes of different shaders may share a
    // definition, and its entry must appear once.
    std::set<uint32_t> mVertexDefinitions;
    std::set<uint32_t> mPixelDefinitions;
    std::set<std::string> mStringSet;
    std::vector<std::string> mStrings;
    // The feature flags with a particle table record: the runtime fills the table in record order, so a
    // second record for one combination would silently replace the first.
    std::bitset<PARTICLE_FEATURE_FLAG_LIMIT> mParticleFlagsTaken;
};

uint32_t cBuilder::AddProgram(uint32_t stage, const std::string& text,
                              const std::vector<tConstantDescriptor>& descriptors) {
    // The hash covers the complete text, preludes included, so one source built with other defines
    // or registers counts as another program.
    const uint32_t hash = HashDataCrc(text.data(), text.size());
    // The index is taken before the push below, so it is the place the new program is about to
    // get. For a known hash nothing is added, and the descriptors given first stay with the
    // program.
    if (mProgramIndex.emplace(hash, mBuild->mPrograms.size()).second) {
        mBuild->mPrograms.push_back({stage, hash, text, descriptors});
        std::vector<tArchiveEntry>& archive = stage == graphics::SHADER_PROGRAM_STAGE_VERTEX
                                                  ? mBuild->mArchives.mVertexShaders
                                                  : mBuild->mArchives.mPixelShaders;
        archive.push_back({HashEntryName(hash), ShaderProgramBytes(stage, text)});
    }
    return hash;
}

// Reads and parses the definition with the pass's defines, lays out its streams and constants,
// wraps the source into a complete program and archives program and definition under their hashes.
// A false return has already been reported.
bool cBuilder::BuildVertexDefinition(const cVertexShaderPass& pass, uint32_t* hash, uint32_t* programHash) {
    const std::string file = Tag(pass.mDefinitionFile);
    std::string text;
    if (!ReadFolderText(file, &text)) return false;
    auto definition = std::make_unique<cVertexShaderDefinition>();
    // The pass's defines take part in the parsing, so one definition file can give a different
    // definition for each pass.
    if (!definition->ParseText(text.c_str(), pass.mDefines)) {
        std::fprintf(stderr, "shaderbuild: %s does not parse\n", file.c_str());
        return false;
    }
    std::string source;
    // The source is needed before the registers are assigned, because AssignRegisters searches it
    // to set each constant's used flag.
    if (!ReadFolderText(definition->GetSourceFile(), &source)) return false;

    tCompiledVertexShaderDefinition compiled;
    std::string constants, attributes;
    if (!VertexElements(*definition, &compiled.mElements, &attributes) ||
        !AssignRegisters(definition->GetConstants(), VERTEX_FILES, source, &compiled.mDescriptorBlock.mDescriptors,
                         &constants)) {
        std::fprintf(stderr, "shaderbuild: %s does not compile\n", file.c_str());
        return false;
    }
    // The order matters. GLSL wants #version first, macros have to precede the code that uses
    // them, and VERTEX_MAIN comes last because it calls the source's VertexMain. The #line
    // directive restarts the numbering, so compile messages count lines of the source file and not
    // of the prelude.
    const std::string program = "#version 330\n" + RegisterFiles(VERTEX_FILES) + "uniform vec4 " +
                                graphics::SHADER_TARGET_UNIFORM + ";\nuniform vec4 " +
                                graphics::SHADER_CLIP_PLANE_UNIFORM + "[" + std::to_string(graphics::MAX_CLIP_PLANES) +
                                "];\nout float gl_ClipDistance[" + std::to_string(graphics::MAX_CLIP_PLANES) + "];\n" +
                                DefineLines(definition->GetDefines()) + constants + attributes + VERTEX_HELPERS +
                                "#line 1\n" + source + "\n" + VERTEX_MAIN;
    // AddProgram returns the hash for a known program as well, so the definition always refers to
    // a stored one.
    compiled.mDescriptorBlock.mProgramHash =
        AddProgram(graphics::SHADER_PROGRAM_STAGE_VERTEX, program, compiled.mDescriptorBlock.mDescriptors);
    compiled.mDescriptorBlock.mTrailingValue = definition->GetLegacyBindingHash();
    // The records carry hashes of the constant names; the texts go into the string list.
    for (const tConstantDescriptor& descriptor : compiled.mDescriptorBlock.mDescriptors) AddString(descriptor.mName);

    *hash = definition->ComputeHash();
    *programHash = compiled.mDescriptorBlock.mProgramHash;
    // A definition seen before still gives its hashes to the pass; only the second archive entry
    // is left out.
    if (mVertexDefinitions.insert(*hash).second) {
        mBuild->mArchives.mVertexDefinitions.push_back(
            {HashEntryName(*hash), CompiledVertexShaderDefinitionBytes(compiled)});
    }
    return true;
}

// Works as BuildVertexDefinition does, but with samplers in place of vertex streams and with the
// pixel register files.
bool cBuilder::BuildPixelDefinition(const cPixelShaderPass& pass, uint32_t* hash, uint32_t* programHash) {
    const std::string file = Tag(pass.mDefinitionFile);
    std::string text;
    if (!ReadFolderText(file, &text)) return false;
    auto definition = std::make_unique<cPixelShaderDefinition>();
    if (!definition->ParseText(text.c_str(), pass.mDefines)) {
        std::fprintf(stderr, "shaderbuild: %s does not parse\n", file.c_str());
        return false;
    }
    std::string source;
    // The source file is a string tag here, whereas the vertex definition gives its name as text,
    // hence the extra Tag.
    if (!ReadFolderText(Tag(definition->GetSourceFile()), &source)) return false;

    tCompiledPixelShaderDefinition compiled;
    std::string constants;
    if (!AssignRegisters(definition->GetConstants(), PIXEL_FILES, source, &compiled.mDescriptorBlock.mDescriptors,
                         &constants)) {
        std::fprintf(stderr, "shaderbuild: %s does not compile\n", file.c_str());
        return false;
    }
    // The output is declared ahead of the source and written by PIXEL_MAIN, which calls the
    // source's PixelMain and applies the alpha test to its result. The sampler lines also have to
    // precede the source that names them.
    const std::string program = "#version 330\n" + RegisterFiles(PIXEL_FILES) + "uniform vec4 " +
                                graphics::SHADER_ALPHA_TEST_UNIFORM + ";\nlayout(location = 0) out vec4 oColour;\n" +
                                DefineLines(definition->GetDefines()) + constants + SamplerLines(*definition) +
                                "#line 1\n" + source + "\n" + PIXEL_MAIN;
    compiled.mDescriptorBlock.mProgramHash =
        AddProgram(graphics::SHADER_PROGRAM_STAGE_PIXEL, program, compiled.mDescriptorBlock.mDescriptors);
    compiled.mDescriptorBlock.mTrailingValue = definition->GetLegacyBindingHash();
    for (const tConstantDescriptor& descriptor : compiled.mDescriptorBlock.mDescriptors) AddString(descriptor.mName);

    *hash = definition->ComputeHash();
    *programHash = compiled.mDescriptorBlock.mProgramHash;
    // The pixel definitions have a set of their own, as they go into a separate archive.
    if (mPixelDefinitions.insert(*hash).second) {
        mBuild->mArchives.mPixelDefinitions.push_back(
            {HashEntryName(*hash), CompiledPixelShaderDefinitionBytes(compiled)});
    }
    return true;
}

// Builds one ".shd" file: each PC pass is compiled, a particle template into several, then the
// techniques are translated to the compiled pass indices, and last the definition is archived.
// Programs and definitions of earlier passes stay in the result when a later pass fails.
bool cBuilder::BuildShader(const char* name) {
    const std::string file = std::string(name) + ".shd";
    std::string text;
    if (!ReadFolderText(file, &text)) return false;
    auto definition = std::make_unique<cShaderDefinition>();
    definition->SetName(name);
    if (!definition->ParseText(text.c_str())) {
        std::fprintf(stderr, "shaderbuild: %s does not parse\n", file.c_str());
        return false;
    }
    const int32_t passCount = definition->GetNumPasses(SHADERPLATFORM_PC);
    // A shader without PC passes is an error and not an empty entry.
    if (passCount == 0) {
        std::fprintf(stderr, "shaderbuild: %s has no PC passes\n", file.c_str());
        return false;
    }
    tCompiledShaderDefinition compiled;
    // The id is stored in the record and also names its archive entry below.
    compiled.mId = definition->ComputeShaderId(SHADERPLATFORM_PC, false);
    compiled.mValue = definition->GetLegacyBindingHash();
    compiled.mName = name;
    tBuiltShader built{name, compiled.mId, {}, {}, {}, {}};
    // Where each parsed pass's compiled passes begin: a particle template becomes several.
    std::vector<uint32_t> firstCompiled;
    for (int32_t i = 0; i < passCount; ++i) {
        const cShaderPass& pass = *definition->GetPass(SHADERPLATFORM_PC, i);
        // With three parsed passes of which the second is a template giving 5 compiled ones, the
        // starts are 0, 1 and 6, and the end added after the loop is 7.
        firstCompiled.push_back(static_cast<uint32_t>(compiled.mPasses.size()));
        const cShaderDefineList& vertexDefines = pass.mVertexShaderPass.mDefines;
        const int32_t variants = vertexDefines.FindByName(PARTICLE_VARIANTS_DEFINE,
                                                          static_cast<int32_t>(std::strlen(PARTICLE_VARIANTS_DEFINE)));
        // The define marks the pass as a particle template; a negative index means an ordinary
        // pass.
        if (variants >= 0) {
            const std::string value = Tag(vertexDefines.Get(variants).mValue);
            // The value is compared as text, so "01" or an empty value is refused as well.
            if (value != "0" && value != "1") {
                std::fprintf(stderr, "shaderbuild: pass %d of %s: %s must be 0 or 1\n", i, name,
                             PARTICLE_VARIANTS_DEFINE);
                return false;
            }
            if (!BuildParticlePasses(pass, value == "1" ? PARTICLE_FEATURE_MOVING : 0, name, &compiled, &built))
                return false;
            continue;
        }
        tCompiledShaderPass compiledPass;
        // An ordinary pass is hashed with flags 0; the particle passes put their feature flags
        // here.
        compiledPass.mKey = pass.Hash(0);
        // Only the low 16 bits of the id bits are stored, here and in the particle passes alike.
        compiledPass.mCode = pass.mShaderIdBits & 0xFFFFu;
        uint32_t vertexProgram = 0, pixelProgram = 0;
        // The pixel side is not tried when the vertex side fails. The hashes go straight into the
        // compiled pass.
        if (!BuildVertexDefinition(pass.mVertexShaderPass, &compiledPass.mVertexShaderDefinitionHash, &vertexProgram) ||
            !BuildPixelDefinition(pass.mPixelShaderPass, &compiledPass.mPixelShaderDefinitionHash, &pixelProgram)) {
            std::fprintf(stderr, "shaderbuild: pass %d of %s does not build\n", i, name);
            return false;
        }
        AddPass(compiledPass, vertexProgram, pixelProgram, &compiled, &built);
    }
    // The techniques go along as the runtime passes: a name and the indices of its passes.
    firstCompiled.push_back(static_cast<uint32_t>(compiled.mPasses.size()));
    for (int32_t t = 0; t < definition->GetNumTechniques(); ++t) {
        const tShaderTechnique& technique = definition->GetTechnique(t);
        tRuntimePass runtime;
        runtime.mName = technique.mName;
        for (int32_t p = 0; p < technique.mPassCount; ++p) {
            const int32_t parsed = technique.mPassIndices[p];
            // An index outside the parsed passes adds nothing. The test also keeps parsed + 1
            // below within firstCompiled, which has passCount + 1 entries.
            if (parsed < 0 || parsed >= passCount) continue;
            // A template stands for its whole run of compiled passes. With starts 0, 1, 6 and end
            // 7, parsed pass 1 adds the indices 1 to 5.
            for (uint32_t c = firstCompiled[parsed]; c < firstCompiled[parsed + 1]; ++c) {
                // The runtime refuses a longer list: cutting it would drop passes without a word.
                if (runtime.mValues.size() >= static_cast<size_t>(MAX_TECHNIQUE_PASSES)) {
                    std::fprintf(stderr, "shaderbuild: technique %s of %s has more than %d passes\n", technique.mName,
                                 name, MAX_TECHNIQUE_PASSES);
                    return false;
                }
                runtime.mValues.push_back(c);
            }
        }
        // A technique is stored even when its list came out empty, so the order and number of
        // techniques stay those of the definition.
        compiled.mRuntimePasses.push_back(runtime);
    }
    AddString(name);
    // The record is made only now, as its bytes include the passes and techniques gathered above.
    mBuild->mArchives.mDefinitions.push_back({HashEntryName(compiled.mId), CompiledShaderDefinitionBytes(compiled)});
    mBuild->mShaders.push_back(built);
    return true;
}

// The single place where a pass is added, so that the four hash lists of the built shader stay as
// long as mPasses and index i means the same pass in all of them.
void cBuilder::AddPass(const tCompiledShaderPass& pass, uint32_t vertexProgram, uint32_t pixelProgram,
                       tCompiledShaderDefinition* compiled, tBuiltShader* built) {
    compiled->mPasses.push_back(pass);
    built->mVertexProgramHashes.push_back(vertexProgram);
    built->mPixelProgramHashes.push_back(pixelProgram);
    built->mVertexDefinitionHashes.push_back(pass.mVertexShaderDefinitionHash);
    built->mPixelDefinitionHashes.push_back(pass.mPixelShaderDefinitionHash);
}

// Expands a particle template over the feature flags. Each valid combination gets a table record,
// but combinations with the same defines share one compiled pass, so there may be fewer passes
// than records.
bool cBuilder::BuildParticlePasses(const cShaderPass& pass, uint32_t fixedFlags, const char* name,
                                   tCompiledShaderDefinition* compiled, tBuiltShader* built) {
    uint32_t pixelHash = 0, pixelProgram = 0;
    // The flags change only the vertex defines, so the pixel definition is built once and serves
    // all variants.
    if (!BuildPixelDefinition(pass.mPixelShaderPass, &pixelHash, &pixelProgram)) return false;
    // From a list of defines to the index of its pass in compiled->mPasses. An index stays valid
    // as that vector grows, where a pointer would not.
    std::map<std::vector<std::string>, size_t> passOfProgram;
    for (uint32_t flags = 0; flags < PARTICLE_FEATURE_FLAG_LIMIT; ++flags) {
        std::vector<std::string> defines;
        // Skips combinations whose moving bit belongs to the other kind of template and those
        // ParticleVariantDefines refuses, such as two shapes at once.
        if ((flags & PARTICLE_FEATURE_MOVING) != fixedFlags || !ParticleVariantDefines(flags, &defines)) continue;
        // The bits last for the whole build, so a clash between two shaders is found as well as
        // one within a shader. One template for moving and one for resting particles do not clash.
        if (mParticleFlagsTaken.test(flags)) {
            std::fprintf(stderr, "shaderbuild: %s gives particle feature flags %u a second pass\n", name, flags);
            return false;
        }
        mParticleFlagsTaken.set(flags);
        auto found = passOfProgram.find(defines);
        if (found == passOfProgram.end()) {
            // Each variant starts from a fresh copy of the template's pass, so defines of one
            // variant do not pile up in the next.
            cVertexShaderPass variant = pass.mVertexShaderPass;
            for (const std::string& define : defines) {
                if (!variant.mDefines.Append({ShaderLibAddString(define.c_str()), ShaderLibAddString("")})) {
                    std::fprintf(stderr, "shaderbuild: the particle variant defines of %s do not fit\n", name);
                    return false;
                }
            }
            tCompiledShaderPass compiledPass;
            // The key comes from the first flag combination with these defines. Later ones that
            // share the pass do not change it.
            compiledPass.mKey = pass.Hash(flags);
            compiledPass.mCode = pass.mShaderIdBits & 0xFFFFu;
            compiledPass.mPixelShaderDefinitionHash = pixelHash;
            uint32_t vertexProgram = 0;
            if (!BuildVertexDefinition(variant, &compiledPass.mVertexShaderDefinitionHash, &vertexProgram)) {
                std::fprintf(stderr, "shaderbuild: particle variant %u of %s does not build\n", flags, name);
                return false;
            }
            found = passOfProgram.emplace(defines, compiled->mPasses.size()).first;
            AddPass(compiledPass, vertexProgram, pixelProgram, compiled, built);
        }
        // The reference is taken after AddPass, because adding a pass may move the vector's
        // contents.
        const tCompiledShaderPass& target = compiled->mPasses[found->second];
        // The record holds the combination's own flags beside the shared hashes. Records follow in
        // rising flag order within a template, and templates in the order they are built.
        mBuild->mArchives.mParticleShaderTable.push_back(
            {target.mVertexShaderDefinitionHash, target.mPixelShaderDefinitionHash, flags});
    }
    return true;
}

void cBuilder::Finish() {
    // The default material's bound set, which materials without constants of their own share.
    tBoundConstantSet set;
    set.mName = "DefaultMaterial";
    // The four words are the bits of 1.0, which makes the default colour opaque white. They are
    // exactly the words stored for a float constant of 4 components in 1 register.
    set.mPairs.push_back({graphics::SHADER_PROGRAM_STAGE_PIXEL,
                          graphics::SHADER_REGISTER_FLOAT,
                          4,
                          1,
                          0,
                          HashTextCrc("gDiffuseColour"),
                          {{0x3F800000u, 0x3F800000u, 0x3F800000u, 0x3F800000u}}});
    // Both names have to be added before the string list is written below.
    AddString(set.mName);
    AddString("gDiffuseColour");
    // The set is filed under the hash of its name, in the same form as the other hashed entries.
    mBuild->mArchives.mBoundConstantSets.push_back(
        {HashEntryName(HashTextCrc(set.mName.c_str())), BoundConstantSetBytes(set)});
    // The list holds at least the two names added above, whatever the shaders contributed.
    mBuild->mArchives.mStringList.push_back({"shader_strings.bin", ShaderStringListBytes(mStrings)});
}

}  // namespace

// Translates feature flags into the defines of a vertex variant, or refuses a combination. The
// defines are added in a fixed order, so combinations with the same meaning give equal lists,
// which BuildParticlePasses relies on to share passes. The list is cleared even when the result is
// false.
bool ParticleVariantDefines(uint32_t flags, std::vector<std::string>* defines) {
    defines->clear();
    const uint32_t shapes =
        flags & (PARTICLE_FEATURE_SHAPE_LINE | PARTICLE_FEATURE_SHAPE_BOX | PARTICLE_FEATURE_SHAPE_RING);
    // Clearing the lowest set bit leaves 0 for no shape or a single one. Two shapes, say bits 110,
    // leave 110 & 101 = 100 and are refused. This holds only while each shape flag is one bit.
    if (flags >= PARTICLE_FEATURE_FLAG_LIMIT || (shapes & (shapes - 1)) != 0) return false;
    if (flags & PARTICLE_FEATURE_MOVING) defines->push_back("PARTICLE_MOVING");
    // Both orientation flags make the emitter follow the instance's axes: one program serves either.
    if (flags & (PARTICLE_FEATURE_ORIENTED_A | PARTICLE_FEATURE_ORIENTED_B)) defines->push_back("PARTICLE_ORIENTED");
    if (flags & PARTICLE_FEATURE_VARIANT) defines->push_back("PARTICLE_VELOCITY_ALIGNED");
    if (flags & PARTICLE_FEATURE_ROTATION_3D) defines->push_back("PARTICLE_ROTATION_3D");
    // An emitter that moves by itself has no shape constants: its path replaces the shape.
    if (flags & PARTICLE_FEATURE_EMITTER_MOTION) {
        defines->push_back("PARTICLE_EMITTER_MOTION");
    } else if (shapes == PARTICLE_FEATURE_SHAPE_LINE) {
        // At most one shape bit can be set here, so the order of these tests does not matter. With
        // none set no shape define is added, and the source takes its default branch.
        defines->push_back("PARTICLE_SHAPE_LINE");
    } else if (shapes == PARTICLE_FEATURE_SHAPE_BOX) {
        defines->push_back("PARTICLE_SHAPE_BOX");
    } else if (shapes == PARTICLE_FEATURE_SHAPE_RING) {
        defines->push_back("PARTICLE_SHAPE_RING");
    }
    return true;
}

// Builds every shader the list names into build and closes with the shared entries. On false,
// build may be partly filled and should not be archived.
bool BuildShaders(const std::string& sourceFolder, tShaderBuild* build) {
    std::string listText;
    // The list has a fixed name, so it is read directly and not through the builder's folder
    // check.
    if (!ReadText(sourceFolder + "/" + SHADER_LIST_NAME, &listText)) return false;
    auto list = std::make_unique<cStaticShaderList>();
    // An empty list fails like one that does not parse, since without shaders the definition
    // archive would have no entry.
    if (!list->Parse(listText.c_str()) || list->GetCount() == 0) {
        std::fprintf(stderr, "shaderbuild: %s names no shaders\n", SHADER_LIST_NAME);
        return false;
    }
    cBuilder builder(sourceFolder, build);
    for (int32_t i = 0; i < list->GetCount(); ++i) {
        // The list's order decides the order of the archive entries, strings and particle records,
        // so moving a name changes the output files.
        if (!builder.BuildShader(list->GetName(i))) return false;
    }
    builder.Finish();
    return true;
}

int Run(int argc, char** argv) {
    // The count includes the program's own name. Wrong usage returns 2, a failed build or write 1.
    if (argc != 3) {
        std::fprintf(stderr, "usage: shaderbuild <source folder> <game folder>\n");
        return 2;
    }
    tShaderBuild build;
    // The archives are written only after the whole list has built, so a shader error leaves the
    // game folder's archives as they were.
    if (!BuildShaders(argv[1], &build) || !WriteShaderArchives(argv[2], build.mArchives)) return 1;
    std::printf("shaderbuild: %zu shaders, %zu programs\n", build.mShaders.size(), build.mPrograms.size());
    return 0;
}

}  // namespace shaderbuild
