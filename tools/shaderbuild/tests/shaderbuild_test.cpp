// The shader builder: the sample set compiles into records, registers are assigned per register file
// in declaration order and named in the prelude, shared definitions and programs are written once,
// and texts that do not compile fail the build.
#include "tools/shaderbuild/shaderbuild.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>

#include "library/shaderlib/common/shaderdefine.h"
#include "library/shaderlib/common/shadervalueparser.h"
#include "library/systemlib/common/hash.h"
#include "library/systemlib/testing/testsupport.h"
#include "platform/graphics/shaderprogram.h"
#include "platform/shell/crashhooks.h"

namespace {

using namespace shaderbuild;

// Tests of BuildShaders, run either on the sample folder or on small source texts that the fixture
// writes to a temporary folder. A test lays down a shader list, shader files, definition files and
// program sources, runs the build, then follows the result from a shader record through its
// program hashes to a program, and checks that program's constant descriptors and text. Tests of
// success build into the fixture's own result, which the program lookup searches, while cases
// expected to fail mostly build into a local one. The pipe test runs its build in a child process
// with a time limit.
class ShaderBuildTest : public ::testing::Test {
protected:
    // GoogleTest calls this even when an ASSERT has left the test early. The three calls take no
    // fixture data: what they drop lives outside this object and would otherwise carry over into
    // the next test of the process.
    void TearDown() override {
        ShutdownShaderLibStrings();
        ReleaseValidShaderSources();
        testsupport::cAssertRecorder::Clear();
    }
    // Opening truncates, so putting the same name again replaces the file, which the case loops
    // rely on. The temporary stream closes at the end of the statement, so the text is on disk
    // before a build reads it. Opening follows links, which matters in the pipe test.
    void Put(const std::string& name, const std::string& text) {
        std::ofstream(mFolder.File(name), std::ios::binary) << text;
    }
    // A shader of one pass over the two definition files.
    void PutShader(const std::string& name, const std::string& vsd, const std::string& psd) {
        // The pass stands directly inside PC, without a Technique block. The two definition names
        // are pasted in unchecked, so a test can also hand over a name the build has to refuse.
        Put(name + ".shd", "// " + name + "\nZQT_SHADER\n{\nPC\n{\nPass\n{\nVS {\nDefinitionFile = " + vsd +
                               "\n}\nPS {\nDefinitionFile = " + psd + "\n}\n}\n}\n}\n");
    }
    // Whatever the definition is called, its source is plain.vsh, so several definitions can share
    // that one program text. The variables are declared in the definition, but VertexMain reads
    // none of them, which lets a test see an unused constant.
    void PutPositionOnly(const std::string& vsd, const std::string& variables = "") {
        Put(vsd, "ZQT_VERTEX_SHADER\n{\nSourceFile = plain.vsh\nVariables\n{\n" + variables +
                     "}\nStreams\n{\nStream0 { float3 position : POSITION = Position }\n}\n}\n");
        // The name position here is the element that the Stream0 line of the definition declares;
        // the two texts have to agree on it.
        Put("plain.vsh", "vec4 VertexMain() { return vec4(position, 1.0); }\n");
    }
    // The source name is the whole definition name with .psh added, so flat.psd gets its program
    // from flat.psd.psh. Each pixel definition thereby has a source of its own, unlike the vertex
    // definitions, which share plain.vsh.
    void PutPixel(const std::string& psd, const std::string& variables, const std::string& source) {
        Put(psd, "ZQT_PIXEL_SHADER\n{\nSourceFile = " + psd + ".psh\nVariables\n{\n" + variables + "}\n}\n");
        Put(psd + ".psh", source);
    }
    // The sample particle definitions and programs, beside a shader of our own.
    void PutParticleFiles() {
        for (const char* file :
             {"particle.vsd", "particlemoving.vsd", "particle.vsh", "particle.psd", "particle.psh"}) {
            // Binary mode on both the reading and the writing side keeps the copy equal to the
            // sample byte for byte.
            std::ifstream in(std::string(GM_SAMPLE_SHADERS_DIR) + "/" + file, std::ios::binary);
            std::ostringstream text;
            text << in.rdbuf();
            Put(file, text.str());
        }
    }
    // The argument is both the moving bit and the value of PARTICLE_VARIANTS. 0 gives particle.vsd
    // with PARTICLE_VARIANTS = 0; 1 gives particlemoving.vsd with PARTICLE_VARIANTS = 1 and the
    // extra define PARTICLE_MOVING. The pixel definition is the same for both.
    static std::string ParticlePass(int32_t moving) {
        return std::string("Pass\n{\nVS {\nDefinitionFile = ") + (moving ? "particlemoving.vsd" : "particle.vsd") +
               "\nDefines { PARTICLE_VARIANTS = " + std::to_string(moving) + (moving ? " PARTICLE_MOVING" : "") +
               " }\n}\nPS {\nDefinitionFile = particle.psd\n}\n}\n";
    }
    // Element i becomes technique Ti. An element may itself be several passes joined together, so
    // the caller decides whether two templates share a technique or get one each.
    static std::string ShaderOfTechniques(const std::string& name, const std::vector<std::string>& techniques) {
        std::string text = "// " + name + "\nZQT_SHADER\n{\nPC\n{\n";
        for (size_t i = 0; i < techniques.size(); ++i) {
            text += "Technique T" + std::to_string(i) + "\n{\n" + techniques[i] + "}\n";
        }
        return text + "}\n}\n";
    }
    // Searches mBuild only, never a local build. The pointer leads into mBuild.mPrograms and holds
    // only while that vector is unchanged. An unknown hash gives null, so callers assert on the
    // result before they use it.
    const tBuiltProgram* Program(uint32_t hash) const {
        for (const tBuiltProgram& program : mBuild.mPrograms) {
            if (program.mHash == hash) return &program;
        }
        return nullptr;
    }
    // GoogleTest constructs a new fixture for each test, so no source text or build result passes
    // from one test to another.
    testsupport::cTempFolder mFolder;
    tShaderBuild mBuild;
};

TEST_F(ShaderBuildTest, SampleSetCompilesWithTheDebugLineLayout) {
    // A fatal check, because the lines below index the first shader and its first program hashes.
    ASSERT_TRUE(BuildShaders(GM_SAMPLE_SHADERS_DIR, &mBuild));
    std::vector<std::string> names;
    for (const tBuiltShader& shader : mBuild.mShaders) names.push_back(shader.mName);
    // Compared as a whole vector, so the order counts as well as the names: a shader added to,
    // removed from or moved within the sample set has to be changed at the same place here, and an
    // added or removed one also in the count below.
    EXPECT_EQ(names, (std::vector<std::string>{"Colour",
                                               "Mat",
                                               "Textured",
                                               "FEText",
                                               "StaticStrip",
                                               "SkinnedStrip",
                                               "StaticStripInstanced",
                                               "SkinnedStripInstanced",
                                               "DebugRect",
                                               "Chartz",
                                               "CubemapDebug",
                                               "BulkStaticStrip",
                                               "BulkSkinnedStrip",
                                               "BulkStaticStripInstanced",
                                               "Blend",
                                               "Blur",
                                               "FEDefault",
                                               "Particle",
                                               "LT-LumAvgInit",
                                               "LT-Reducex8",
                                               "LuminanceToExposure",
                                               "LT-BrightPass",
                                               "FinalCompositeLightingTest",
                                               "DOFDown",
                                               "DOFBlur",
                                               "DepthDown",
                                               "FinalCompositePostProcessDOF",
                                               "CombinedDOFDown",
                                               "DepthToVelocity",
                                               "DOFVelocityBlur",
                                               "FinalCompositeVelocityDOF",
                                               "ParticleShadowScale",
                                               "LitStaticStrip",
                                               "LitSkinnedStrip",
                                               "LitStaticStripInstanced",
                                               "LitBulkStaticStrip",
                                               "SHDebug",
                                               "CSMDebug",
                                               "Skybox",
                                               "Sun",
                                               "CutSurface",
                                               "ColourMat",
                                               "MSAAResolve",
                                               "Movie",
                                               "Decal",
                                               "FEScaleOffset",
                                               "CPUSkinned4Velocity",
                                               "ScreenDecal",
                                               "ZombieSprite",
                                               "MeatPass",
                                               "DepthReduce",
                                               "CubeReduce",
                                               "Texture2DReduce",
                                               "TextureDebug",
                                               "ProtoSkinnedCloth",
                                               "ProtoSkinnedClothReflective",
                                               "ProtoSkinnedClothRGB",
                                               "ProtoSkinnedEye",
                                               "ProtoSkinnedHair",
                                               "ProtoSkinnedHairRGB",
                                               "ProtoSkinnedSkin",
                                               "ProtoSkinnedSkinRGB",
                                               "DecalColouredTexture",
                                               "PackToGB",
                                               "UnpackFromGB",
                                               "FinalCompositePostProcessColourCube",
                                               "FEBitmap",
                                               "FEMeter"}));
    // One definition record for each of the 68 names above. The check is fatal because entry 0 is
    // read next.
    ASSERT_EQ(mBuild.mArchives.mDefinitions.size(), 68u);
    EXPECT_EQ(mBuild.mArchives.mDefinitions[0].mName, HashEntryName(mBuild.mShaders[0].mId));

    // "Colour" draws the debug lines in the fixed layout of position and a packed colour 4, 16 bytes a vertex.
    tCompiledVertexShaderDefinition colour;
    // The position is three floats, 12 bytes, so the colour starts at offset 12; its 4 packed
    // bytes end the vertex at 16. The last number of each row is the usage index, which is how the
    // colour becomes colour 4. The end marker closes the list.
    colour.mElements = {{0, 0, graphics::D3DDECLTYPE_FLOAT3, 0, graphics::D3DDECLUSAGE_POSITION, 0},
                        {0, 12, graphics::D3DDECLTYPE_D3DCOLOR, 0, graphics::D3DDECLUSAGE_COLOR, 4},
                        END_VERTEX_ELEMENT};
    // The program hash is taken from the build itself, so the comparison below does not depend on
    // the program's text and turns on the vertex layout.
    colour.mDescriptorBlock.mProgramHash = mBuild.mShaders[0].mVertexProgramHashes[0];
    colour.mDescriptorBlock.mTrailingValue = 0;
    const auto& vertexDefinitions = mBuild.mArchives.mVertexDefinitions;
    // The expected definition is turned into bytes and looked for among all entries, so its
    // position in the archive does not matter, but a different offset, type, usage index or
    // element order leaves it without a match.
    EXPECT_TRUE(std::any_of(vertexDefinitions.begin(), vertexDefinitions.end(), [&](const tArchiveEntry& entry) {
        return entry.mBytes == CompiledVertexShaderDefinitionBytes(colour);
    }));
    const tBuiltProgram* pixel = Program(mBuild.mShaders[0].mPixelProgramHashes[0]);
    ASSERT_NE(pixel, nullptr);
    ASSERT_EQ(pixel->mDescriptors.size(), 1u);
    EXPECT_EQ(pixel->mDescriptors[0].mNameHash, HashTextCrc("gTransparencyParameters"));
    // Named pixel constants are numbered from register 0, whereas named vertex constants start at
    // FIRST_NAMED_VERTEX_FLOAT_REGISTER.
    EXPECT_EQ(pixel->mDescriptors[0].mFirstRegister, 0u);
    EXPECT_EQ(pixel->mDescriptors[0].mUsed, 1);
    // Every program is an entry of its stage's archive; the pixel one leaves room for the table.
    EXPECT_EQ(mBuild.mArchives.mVertexShaders.size() + mBuild.mArchives.mPixelShaders.size(), mBuild.mPrograms.size());
    for (const tBuiltProgram& program : mBuild.mPrograms) {
        // Searching backwards from position 0 can only match at the start, so this tests for a
        // prefix. GLSL wants the version directive ahead of every other statement, so the
        // prelude's defines have to come after it.
        EXPECT_EQ(program.mText.rfind("#version 330\n", 0), 0u);
        if (program.mStage == graphics::SHADER_PROGRAM_STAGE_VERTEX) {
            // Every user clip plane has its clip distance.
            EXPECT_NE(program.mText.find("out float gl_ClipDistance[6];"), std::string::npos);
            // The distance is the signed dot product of the position and a plane; with that plane
            // enabled, the parts of a primitive where it is negative are cut away. OpenGL leaves
            // the result undefined for an enabled plane whose distance is not written.
            EXPECT_NE(program.mText.find("gl_ClipDistance[i] = dot(position, gDeviceClipPlanes[i]);"),
                      std::string::npos);
        }
    }
}

// The lit strip programs, one per strip kind, read the scene's lighting sets and the camera set in their
// vertex program and the shadow sets in their pixel program, and their ids come from their names alone, so that model
// archives can name them.
TEST_F(ShaderBuildTest, LitStripProgramsReadTheSceneSetsAndAreNamedByTheirNames) {
    ASSERT_TRUE(BuildShaders(GM_SAMPLE_SHADERS_DIR, &mBuild));
    // For each strip kind: the shader's name, the define its vertex program must carry, and its
    // number of passes, counted below through the vertex program hashes.
    const struct {
        const char* mName;
        const char* mDefine;
        size_t mPasses;
    } kinds[] = {{"LitStaticStrip", "LIT_STATIC", 1},
                 // The plain pass first, then the decal layers' bake and surface passes.
                 {"LitSkinnedStrip", "LIT_SKINNED", 3},
                 {"LitStaticStripInstanced", "LIT_INSTANCED", 1},
                 {"LitBulkStaticStrip", "LIT_BULK", 1}};
    // The constant sets each vertex program must read, with the number of registers each takes,
    // such as 12 for gSHMatrices. The same table is applied to all four kinds.
    const struct {
        const char* mName;
        uint32_t mRegisters;
    } sets[] = {{"gSHMatrices", 12},
                {"gKeyLightParameters", 4},
                {"gFogParameters", 2},
                {"gCameraParameters", 2},
                {"gUVOffset01", 1}};
    for (const auto& kind : kinds) {
        const tBuiltShader* shader = nullptr;
        // The pointer stays null when the build has no shader of this name, and the fatal check
        // below then ends the test before it is used.
        for (const tBuiltShader& built : mBuild.mShaders)
            if (built.mName == kind.mName) shader = &built;
        ASSERT_NE(shader, nullptr) << kind.mName;
        // A shader without a legacy binding hashes its name with the all-ones word.
        EXPECT_EQ(shader->mId, ShaderHashWord(HashTextCrc(kind.mName), 0xFFFFFFFFu)) << kind.mName;
        ASSERT_EQ(shader->mVertexProgramHashes.size(), kind.mPasses) << kind.mName;
        // Only the first pass is examined. For LitSkinnedStrip that is the plain one of its three,
        // so the checks below rely on that pass staying in front.
        const tBuiltProgram* vertex = Program(shader->mVertexProgramHashes[0]);
        const tBuiltProgram* pixel = Program(shader->mPixelProgramHashes[0]);
        ASSERT_NE(vertex, nullptr) << kind.mName;
        ASSERT_NE(pixel, nullptr) << kind.mName;
        // The space after the name is part of the search, so a longer define that merely begins
        // with the same letters does not count.
        EXPECT_NE(vertex->mText.find(std::string("#define ") + kind.mDefine + " "), std::string::npos) << kind.mName;
        for (const auto& set : sets) {
            const auto found =
                std::find_if(vertex->mDescriptors.begin(), vertex->mDescriptors.end(),
                             [&](const tConstantDescriptor& d) { return d.mNameHash == HashTextCrc(set.mName); });
            // Fatal, because the iterator is dereferenced in the next lines and must not be the
            // end.
            ASSERT_NE(found, vertex->mDescriptors.end()) << kind.mName << " " << set.mName;
            EXPECT_EQ(found->mRegisterCount, set.mRegisters) << kind.mName << " " << set.mName;
            EXPECT_EQ(found->mUsed, 1) << kind.mName << " " << set.mName;
            // Registers below this bound are not handed to named constants; a set placed lower
            // would fail here.
            EXPECT_GE(found->mFirstRegister, FIRST_NAMED_VERTEX_FLOAT_REGISTER) << kind.mName << " " << set.mName;
        }
        // The pixel program mixes in the key light's shadow from the cascades, and the attenuated
        // cascade's dimming from its caster found back through the inverse of its matrix.
        for (const char* name : {"gTransparencyParameters", "gMiscParameters", "gCascadedShadowLightMatrices",
                                 "gShadowMapPackedParams", "gInverseAttenuatedMatrix"}) {
            // This asks only that the program has a descriptor of that name. For the mirror matrix
            // and gEnvVar below, the used flag is checked too.
            const bool read =
                std::any_of(pixel->mDescriptors.begin(), pixel->mDescriptors.end(),
                            [&](const tConstantDescriptor& d) { return d.mNameHash == HashTextCrc(name); });
            EXPECT_TRUE(read) << kind.mName << " " << name;
        }
        // The reflections: the mirror's picture through its texture-coordinate matrix, and the
        // environment cube by the environment amount, on the samplers after the shadow maps.
        for (const char* name : {"gMirrorTexCoordMatrix", "gEnvVar"}) {
            const auto found =
                std::find_if(pixel->mDescriptors.begin(), pixel->mDescriptors.end(),
                             [&](const tConstantDescriptor& d) { return d.mNameHash == HashTextCrc(name); });
            ASSERT_NE(found, pixel->mDescriptors.end()) << kind.mName << " " << name;
            EXPECT_EQ(found->mUsed, 1) << kind.mName << " " << name;
        }
        const std::string prefix = graphics::SHADER_SAMPLER_UNIFORM_PREFIX;
        // Each expected text is two adjacent lines: the uniform declared under its numbered device
        // name, and the define that lets the source use its own name for it. The number has to
        // agree in both, 3 for the reflection texture and 4 for the cube.
        for (const std::string& line :
             {"uniform sampler2D " + prefix + "3;\n#define gReflectionTexture " + prefix + "3\n",
              "uniform samplerCube " + prefix + "4;\n#define gCubeEnvMapSampler " + prefix + "4\n"})
            EXPECT_NE(pixel->mText.find(line), std::string::npos) << kind.mName << " " << line;
    }
}

// The particle draws' feature flags: every combination a draw can ask for has a table record naming the
// pass of its program, programs differ only where the flags change what the program does, and each reads the
// thirty named particle constants.
TEST_F(ShaderBuildTest, ParticleTableNamesAPassForEveryDrawnFeatureCombination) {
    ASSERT_TRUE(BuildShaders(GM_SAMPLE_SHADERS_DIR, &mBuild));
    const tBuiltShader* particle = nullptr;
    for (const tBuiltShader& shader : mBuild.mShaders) {
        if (shader.mName == "Particle") particle = &shader;
    }
    ASSERT_NE(particle, nullptr);
    // Moving or not, oriented or not, velocity-aligned or not, 3D rotation or not; emitter motion or one of
    // four shapes.
    ASSERT_EQ(particle->mVertexDefinitionHashes.size(), 2u * 2 * 2 * 2 * 5);
    // A define-blind definition hash would map several programs onto one definition.
    EXPECT_EQ(
        std::set<uint32_t>(particle->mVertexDefinitionHashes.begin(), particle->mVertexDefinitionHashes.end()).size(),
        80u);
    // Each of the six other bits, with at most one shape.
    const std::vector<tParticleShaderPassRecord>& table = mBuild.mArchives.mParticleShaderTable;
    // 64 * 4 is 256 records for only 80 passes, because several flag sets share a pass. The two
    // orientation bits make four sets but two programs, and emitter motion with the four shape
    // choices makes eight sets but five programs: 2 * 2 * 2 * 2 * 5 again.
    ASSERT_EQ(table.size(), 64u * 4);
    std::map<uint32_t, size_t> passOf;
    for (const tParticleShaderPassRecord& record : table) {
        ASSERT_LT(record.mFeatureFlags, PARTICLE_FEATURE_FLAG_LIMIT);
        // Starts as one past the last pass, meaning not found; the fatal check after the loop
        // catches a record that names no pass.
        size_t pass = particle->mVertexDefinitionHashes.size();
        // A pass matches only when its vertex and its pixel definition hash both do. The vertex
        // hashes were shown to be distinct above, so at most one pass can match and the loop needs
        // no early exit.
        for (size_t i = 0; i < particle->mVertexDefinitionHashes.size(); ++i) {
            if (particle->mVertexDefinitionHashes[i] == record.mVertexShaderDefinitionHash &&
                particle->mPixelDefinitionHashes[i] == record.mPixelShaderDefinitionHash)
                pass = i;
        }
        ASSERT_LT(pass, particle->mVertexDefinitionHashes.size()) << record.mFeatureFlags;
        // Inserting fails when the flags are already in the map, so two records for one flag set
        // are caught here. With 256 records this also means 256 different flag sets.
        EXPECT_TRUE(passOf.emplace(record.mFeatureFlags, pass).second) << record.mFeatureFlags;
    }
    // The flags of a draw and the defines its program must have; a define from the full list that
    // is not named here must be absent.
    struct tCase {
        uint32_t mFlags;
        std::vector<std::string> mDefines;
    };
    // The flags do not map one to one onto defines. ORIENTED_B gives PARTICLE_ORIENTED, VARIANT
    // gives PARTICLE_VELOCITY_ALIGNED, and in the last row emitter motion overrides the line
    // shape, so PARTICLE_SHAPE_LINE must not appear.
    const tCase cases[] = {
        {0, {}},
        {PARTICLE_FEATURE_MOVING | PARTICLE_FEATURE_SHAPE_BOX, {"PARTICLE_MOVING", "PARTICLE_SHAPE_BOX"}},
        {PARTICLE_FEATURE_ORIENTED_B | PARTICLE_FEATURE_ROTATION_3D | PARTICLE_FEATURE_SHAPE_RING,
         {"PARTICLE_ORIENTED", "PARTICLE_ROTATION_3D", "PARTICLE_SHAPE_RING"}},
        {PARTICLE_FEATURE_VARIANT | PARTICLE_FEATURE_EMITTER_MOTION | PARTICLE_FEATURE_SHAPE_LINE,
         {"PARTICLE_VELOCITY_ALIGNED", "PARTICLE_EMITTER_MOTION"}},
    };
    const char* const allDefines[] = {"PARTICLE_MOVING",      "PARTICLE_ORIENTED",       "PARTICLE_VELOCITY_ALIGNED",
                                      "PARTICLE_ROTATION_3D", "PARTICLE_EMITTER_MOTION", "PARTICLE_SHAPE_LINE",
                                      "PARTICLE_SHAPE_BOX",   "PARTICLE_SHAPE_RING"};
    for (const tCase& c : cases) {
        // Checked before the map is indexed: operator[] would insert a missing flag set with pass
        // 0, and the wrong program would be examined.
        ASSERT_EQ(passOf.count(c.mFlags), 1u) << c.mFlags;
        const tBuiltProgram* program = Program(particle->mVertexProgramHashes[passOf[c.mFlags]]);
        ASSERT_NE(program, nullptr);
        for (const char* define : allDefines) {
            const bool wanted = std::find(c.mDefines.begin(), c.mDefines.end(), define) != c.mDefines.end();
            // A define without a value is written as its name, a space and the line end. Searching
            // for all of that rules out longer names and defines that carry a value.
            EXPECT_EQ(program->mText.find(std::string("#define ") + define + " \n") != std::string::npos, wanted)
                << c.mFlags << " " << define;
        }
        // Only the moving programs read the motion stream.
        EXPECT_EQ(program->mText.find(" in vec3 motionPosition;") != std::string::npos,
                  (c.mFlags & PARTICLE_FEATURE_MOVING) != 0)
            << c.mFlags;
    }
    // Either orientation flag, and any shape beside emitter motion, draws with the same program.
    EXPECT_EQ(passOf[PARTICLE_FEATURE_ORIENTED_A], passOf[PARTICLE_FEATURE_ORIENTED_B]);
    // With emitter motion set, the box flag changes nothing, so both flag sets lead to one pass.
    // Without it, box and ring need separate programs, as the next check shows.
    EXPECT_EQ(passOf[PARTICLE_FEATURE_EMITTER_MOTION | PARTICLE_FEATURE_SHAPE_BOX],
              passOf[PARTICLE_FEATURE_EMITTER_MOTION]);
    EXPECT_NE(passOf[PARTICLE_FEATURE_SHAPE_BOX], passOf[PARTICLE_FEATURE_SHAPE_RING]);
    // Two shapes at once is not a combination a draw asks for, so the table has no record for it.
    // count is used because indexing would add the entry.
    EXPECT_EQ(passOf.count(PARTICLE_FEATURE_SHAPE_BOX | PARTICLE_FEATURE_SHAPE_RING), 0u);

    struct tRegisters {
        const char* mName;
        uint32_t mRegisters;
    };
    // The counts are in registers: 27 constants of one, plus 4 for the colours, 2 for the ring
    // data and 3 for the 3D rotations, 36 in all.
    const tRegisters constants[30] = {
        {"gParticleTimeIntervals", 1},
        {"gParticleBirthParams", 1},
        {"gParticleBirthColour", 1},
        {"gParticleColours", 4},
        {"gParticleSizes", 1},
        {"gParticleRotations", 1},
        {"gParticleFrames", 1},
        {"gParticleUpVector", 1},
        {"gParticleRightVector", 1},
        {"gParticleEmitter", 1},
        {"gParticleInitialVelocity", 1},
        {"gParticleAcceleration", 1},
        {"gParticleEmitterDirection", 1},
        {"gParticleEmitterUpVector", 1},
        {"gParticleVelocityFudgeMin", 1},
        {"gParticleVelocityFudgeMax", 1},
        {"gParticleTextureLayout", 1},
        {"gParticleMisc", 1},
        {"gParticleMisc2", 1},
        {"gParticleMisc3", 1},
        {"gParticleSizeCalcParams", 1},
        {"gParticleEmitterInitialVelocity", 1},
        {"gParticleEmitterAcceleration", 1},
        {"gParticleEmitterShapeData", 1},
        {"gParticleEmitterRingData", 2},
        {"gParticle3DRotations", 3},
        {"gParticleRotateBothDirections", 1},
        {"gParticleRotationScaleRange", 1},
        {"gParticleInstanceSH", 1},
        {"gParticleKeyLight", 1},
    };
    // Each program declares what every particle draw sets and what its own variant's draws set, so that no
    // draw leaves a constant its program reads unset; together they read all thirty.
    std::map<uint32_t, uint32_t> registersOf;
    // Goes through the programs of all 80 passes and gathers their constants by name hash, so a
    // constant declared by many programs appears once in the map.
    for (uint32_t hash : particle->mVertexProgramHashes) {
        const tBuiltProgram* program = Program(hash);
        ASSERT_NE(program, nullptr);
        for (const tConstantDescriptor& descriptor : program->mDescriptors) {
            // A descriptor that its program does not read fails here, so a particle program may
            // not declare a constant just in case.
            EXPECT_EQ(descriptor.mUsed, 1) << descriptor.mName;
            registersOf[descriptor.mNameHash] = descriptor.mRegisterCount;
        }
    }
    ASSERT_EQ(registersOf.size(), 30u);
    // A name no program declares would be read as 0 registers; no expected count is 0, so it fails
    // instead of slipping through.
    for (const tRegisters& c : constants) EXPECT_EQ(registersOf[HashTextCrc(c.mName)], c.mRegisters) << c.mName;
    struct tDeclared {
        uint32_t mFlags;
        size_t mCount;  // 21 every draw sets
        const char* mOwn;
    };
    // The ring shape adds one constant to the 21, emitter motion adds two, and orientation with 3D
    // rotation adds five. The box flag in the third row adds nothing, since emitter motion
    // overrides it. The last column names one of the added constants.
    const tDeclared declared[] = {
        {0, 21, nullptr},
        {PARTICLE_FEATURE_SHAPE_RING, 22, "gParticleEmitterRingData"},
        {PARTICLE_FEATURE_EMITTER_MOTION | PARTICLE_FEATURE_SHAPE_BOX, 23, "gParticleEmitterInitialVelocity"},
        {PARTICLE_FEATURE_ORIENTED_A | PARTICLE_FEATURE_ROTATION_3D, 26, "gParticleRotateBothDirections"},
    };
    for (const tDeclared& d : declared) {
        const tBuiltProgram* program = Program(particle->mVertexProgramHashes[passOf[d.mFlags]]);
        ASSERT_NE(program, nullptr);
        EXPECT_EQ(program->mDescriptors.size(), d.mCount) << d.mFlags;
        // The plain program has only the shared constants, so there is no added one to look for.
        if (d.mOwn == nullptr) continue;
        EXPECT_TRUE(std::any_of(program->mDescriptors.begin(), program->mDescriptors.end(),
                                [&](const tConstantDescriptor& descriptor) { return descriptor.mName == d.mOwn; }))
            << d.mFlags;
    }
}

TEST_F(ShaderBuildTest, RegistersFollowDeclarationOrderPerFile) {
    Put("shaderlist.txt", "Mixed\n");
    PutShader("Mixed", "mixed.vsd", "mixed.psd");
    PutPositionOnly("mixed.vsd", "float4 gVertexTint;\n");
    // Each register file counts on its own. Among the floats gA takes register 0, the three
    // elements of gB take 1 to 3, gE takes 4 and gUnread 5. gC and gD are the first of the integer
    // and boolean files, so both get 0 and leave the float numbering without a gap.
    PutPixel("mixed.psd", "float4 gA;\nfloat3 gB[3];\nint2 gC;\nbool gD;\nfloat gE;\nfloat4 gUnread;\n",
             "vec4 PixelMain() { return gA + vec4(gB(2), gE) + vec4(gC(0), 0, 0) * (gD ? 1.0 : 0.0); }\n");
    ASSERT_TRUE(BuildShaders(mFolder.Path(), &mBuild));
    const tBuiltProgram* vertex = Program(mBuild.mShaders[0].mVertexProgramHashes[0]);
    const tBuiltProgram* pixel = Program(mBuild.mShaders[0].mPixelProgramHashes[0]);
    ASSERT_NE(vertex, nullptr);
    ASSERT_NE(pixel, nullptr);
    ASSERT_EQ(vertex->mDescriptors.size(), 1u);
    EXPECT_EQ(vertex->mDescriptors[0].mFirstRegister, FIRST_NAMED_VERTEX_FLOAT_REGISTER);
    // gVertexTint is declared but plain.vsh does not read it: it still gets a register and a
    // descriptor, only with the used flag clear.
    EXPECT_EQ(vertex->mDescriptors[0].mUsed, 0);

    // mCount is in registers and mComponents in values per register, so float3 gB[3] has 3 of
    // each. mPrelude is the exact define line the program text must contain.
    struct tExpected {
        const char* mName;
        uint32_t mRegister, mType, mComponents, mCount;
        uint8_t mUsed;
        const char* mPrelude;
    };
    // An array becomes a macro with an index: gB(2) reads gPixelFloatRegisters[1 + (2)].xyz,
    // register 3. Types of fewer than four components get a swizzle of their width, such as .xyz
    // or .x; float4 and bool get none.
    const tExpected expected[] = {
        {"gA", 0, graphics::SHADER_REGISTER_FLOAT, 4, 1, 1, "#define gA (gPixelFloatRegisters[0])\n"},
        {"gB", 1, graphics::SHADER_REGISTER_FLOAT, 3, 3, 1,
         "#define gB(index) (gPixelFloatRegisters[1 + (index)].xyz)\n"},
        {"gC", 0, graphics::SHADER_REGISTER_INTEGER, 2, 1, 1, "#define gC (gPixelIntegerRegisters[0].xy)\n"},
        {"gD", 0, graphics::SHADER_REGISTER_BOOLEAN, 1, 1, 1, "#define gD (gPixelBooleanRegisters[0])\n"},
        {"gE", 4, graphics::SHADER_REGISTER_FLOAT, 1, 1, 1, "#define gE (gPixelFloatRegisters[4].x)\n"},
        {"gUnread", 5, graphics::SHADER_REGISTER_FLOAT, 4, 1, 0, "#define gUnread (gPixelFloatRegisters[5])\n"},
    };
    // Fatal, because the loop indexes the descriptors by the expected rows. Matching them by
    // position also fixes that descriptors come in declaration order, across the register files.
    ASSERT_EQ(pixel->mDescriptors.size(), std::size(expected));
    for (size_t i = 0; i < std::size(expected); ++i) {
        const tConstantDescriptor& descriptor = pixel->mDescriptors[i];
        EXPECT_EQ(descriptor.mName, expected[i].mName);
        EXPECT_EQ(descriptor.mNameHash, HashTextCrc(expected[i].mName));
        EXPECT_EQ(descriptor.mFirstRegister, expected[i].mRegister) << expected[i].mName;
        EXPECT_EQ(descriptor.mRegisterType, expected[i].mType) << expected[i].mName;
        EXPECT_EQ(descriptor.mComponentCount, expected[i].mComponents) << expected[i].mName;
        EXPECT_EQ(descriptor.mRegisterCount, expected[i].mCount) << expected[i].mName;
        EXPECT_EQ(descriptor.mUsed, expected[i].mUsed) << expected[i].mName;
        EXPECT_NE(pixel->mText.find(expected[i].mPrelude), std::string::npos) << expected[i].mPrelude;
    }
}

TEST_F(ShaderBuildTest, SharedDefinitionsAndProgramsAreWrittenOnce) {
    // The two shaders differ in name alone; both name the same vertex and pixel definition files.
    Put("shaderlist.txt", "First\nSecond\n");
    PutShader("First", "plain.vsd", "flat.psd");
    PutShader("Second", "plain.vsd", "flat.psd");
    PutPositionOnly("plain.vsd");
    PutPixel("flat.psd", "float4 gColour;\n", "vec4 PixelMain() { return gColour; }\n");
    ASSERT_TRUE(BuildShaders(mFolder.Path(), &mBuild));
    // Each shader keeps a definition record and an id of its own, the id coming from its name.
    // Below that level everything is shared: one vertex definition, one pixel definition, and two
    // programs in total, one per stage.
    EXPECT_EQ(mBuild.mArchives.mDefinitions.size(), 2u);
    EXPECT_NE(mBuild.mShaders[0].mId, mBuild.mShaders[1].mId);
    EXPECT_EQ(mBuild.mArchives.mVertexDefinitions.size(), 1u);
    EXPECT_EQ(mBuild.mArchives.mPixelDefinitions.size(), 1u);
    EXPECT_EQ(mBuild.mPrograms.size(), 2u);
    EXPECT_EQ(mBuild.mShaders[0].mPixelProgramHashes, mBuild.mShaders[1].mPixelProgramHashes);
}

TEST_F(ShaderBuildTest, TextsThatDoNotCompileFailTheBuild) {
    struct tCase {
        const char* mWhat;
        const char* mVariables;
        const char* mStreams;
    };
    // A null mStreams marks the case in which the pixel definition file is absent. The second row
    // asks the pixel float file for 225 registers in a single declaration. The last two keep the
    // pixel side valid and spoil the vertex elements: one with a usage the device lacks, one with
    // the same usage twice.
    const tCase cases[] = {
        {"a missing source", nullptr, nullptr},
        {"a register file overflow", "float4 gHuge[225];\n", "Stream0 { float3 position : POSITION = Position }"},
        {"an element without a device usage", "", "Stream0 { float index : INDEX = Index }"},
        {"two elements at one location", "",
         "Stream0 { float3 position : POSITION = Position float3 again : POSITION = Position }"},
    };
    for (const tCase& c : cases) {
        // A new result for each case, so nothing a failed build left behind can reach the next
        // one.
        tShaderBuild build;
        Put("shaderlist.txt", "Broken\n");
        PutShader("Broken", "broken.vsd", "broken.psd");
        // Writes plain.vsh as well, which the stream cases still need after they replace
        // broken.vsd below.
        PutPositionOnly("broken.vsd");
        if (c.mStreams != nullptr) {
            Put("broken.vsd",
                std::string("ZQT_VERTEX_SHADER\n{\nSourceFile = plain.vsh\nStreams\n{\n") + c.mStreams + "\n}\n}\n");
            PutPixel("broken.psd", c.mVariables, "vec4 PixelMain() { return vec4(1.0); }\n");
        } else {
            // Makes sure the file is absent whatever the order of the cases. In the present order
            // nothing has written it yet, and the failed removal is ignored.
            std::remove(mFolder.File("broken.psd").c_str());
        }
        EXPECT_FALSE(BuildShaders(mFolder.Path(), &build)) << c.mWhat;
    }
    // The folder itself does not exist here, so there is no list to read.
    EXPECT_FALSE(BuildShaders(mFolder.File("nowhere"), &mBuild));
}

// A particle template makes 40 passes: a technique naming two would pass the 64 the runtime reads, and two
// templates of one moving bit would give the same feature flags two table records.
TEST_F(ShaderBuildTest, ParticleTemplatesThatOverfillATechniqueOrTheTableFailTheBuild) {
    PutParticleFiles();
    Put("shaderlist.txt", "Single\n");
    // The accepted arrangement comes first: both templates in one shader, each in its own
    // technique and with its own moving bit. The failures below can then be put down to how the
    // templates are arranged and not to the copied files.
    Put("Single.shd", ShaderOfTechniques("Single", {ParticlePass(0), ParticlePass(1)}));
    ASSERT_TRUE(BuildShaders(mFolder.Path(), &mBuild));
    EXPECT_EQ(mBuild.mArchives.mParticleShaderTable.size(), 256u);

    // mFirst and mSecond are the texts of the shaders named in mList, in that order; mSecond is
    // empty when the list has one name.
    struct tCase {
        const char* mWhat;
        const char* mList;
        std::string mFirst, mSecond;
    };
    // The first row joins both templates in one technique: 2 * 40 is 80 passes, over the 64. The
    // other two stay at 40 a technique but repeat a moving bit. The last spreads the repeat over
    // two shaders, so the check has to cover the whole build and not one shader at a time.
    const tCase cases[] = {
        {"two templates in one technique", "Both\n", ShaderOfTechniques("Both", {ParticlePass(0) + ParticlePass(1)}),
         ""},
        {"one moving bit twice in one shader", "Twice\n",
         ShaderOfTechniques("Twice", {ParticlePass(1), ParticlePass(1)}), ""},
        {"one moving bit in two shaders", "First\nSecond\n", ShaderOfTechniques("First", {ParticlePass(0)}),
         ShaderOfTechniques("Second", {ParticlePass(0)})},
    };
    for (const tCase& c : cases) {
        tShaderBuild build;
        Put("shaderlist.txt", c.mList);
        // Splitting at white space recovers the file names from the list: "First\nSecond\n" gives
        // both, while "Both\n" leaves second empty and no second file is written.
        std::istringstream list(c.mList);
        std::string first, second;
        list >> first >> second;
        Put(first + ".shd", c.mFirst);
        if (!second.empty()) Put(second + ".shd", c.mSecond);
        EXPECT_FALSE(BuildShaders(mFolder.Path(), &build)) << c.mWhat;
        // Drops the library's strings after each case, so that they do not pile up or reach the
        // next build before TearDown runs.
        ShutdownShaderLibStrings();
    }
}

// The names in the texts are files of the source folder; a file that opens but does not read is an error.
TEST_F(ShaderBuildTest, NamesOutsideTheFolderAndUnreadableFilesFailTheBuild) {
    PutPositionOnly("plain.vsd");
    PutPixel("flat.psd", "float4 gColour;\n", "vec4 PixelMain() { return gColour; }\n");
    Put("shaderlist.txt", "Fine\n");
    PutShader("Fine", "plain.vsd", "flat.psd");
    // The same files build when the names are good, so each failure below comes from the one name
    // its case changes.
    ASSERT_TRUE(BuildShaders(mFolder.Path(), &mBuild));

    // On Linux a folder can be opened for reading, and only the read fails. A check of the open
    // alone would take this name for an empty text.
    ASSERT_EQ(::mkdir(mFolder.File("folder.vsd").c_str(), 0700), 0);
    const std::string outside = mFolder.File("flat.psd");  // absolute, though it names a file inside
    struct tCase {
        const char* mWhat;
        std::string mShader, mVertex, mPixel, mSource;
    };
    // Each row spoils one name and leaves the others good. "sub/../../plain.vsd" begins like a
    // name inside the folder but climbs one level above it, so looking only at the start of a name
    // is not enough.
    const tCase cases[] = {
        {"a shader name above the folder", "../Fine", "plain.vsd", "flat.psd", "plain.vsh"},
        {"an absolute definition file", "Broken", "plain.vsd", outside, "plain.vsh"},
        {"a definition file above the folder", "Broken", "sub/../../plain.vsd", "flat.psd", "plain.vsh"},
        {"a source file above the folder", "Broken", "other.vsd", "flat.psd", "../plain.vsh"},
        {"a definition file that is a folder", "Broken", "folder.vsd", "flat.psd", "plain.vsh"},
    };
    for (const tCase& c : cases) {
        tShaderBuild build;
        Put("shaderlist.txt", c.mShader + "\n");
        // Written in every case, though the first one lists "../Fine" and never gets to it.
        PutShader("Broken", c.mVertex, c.mPixel);
        // Only the row that names other.vsd uses this file; it carries the source name under test
        // one level down, inside a definition.
        Put("other.vsd", "ZQT_VERTEX_SHADER\n{\nSourceFile = " + c.mSource +
                             "\nStreams\n{\nStream0 { float3 position : POSITION = Position }\n}\n}\n");
        EXPECT_FALSE(BuildShaders(mFolder.Path(), &build)) << c.mWhat;
        ShutdownShaderLibStrings();
    }
}

// Run in a child process: a read of a pipe whose other end nobody opens would never end.
void BuildFromFolder(void* context) {
    tShaderBuild build;
    // The exit code is turned round: 0 when the build fails, as the test wants, and 1 when it
    // succeeds. The context must point to a std::string holding the folder's path.
    shell::CrashExit(BuildShaders(*static_cast<const std::string*>(context), &build) ? 1 : 0);
}

// Only regular files are read: a pipe or a device in place of a text fails the build at once.
TEST_F(ShaderBuildTest, TextsThatAreNoRegularFilesFailTheBuild) {
    PutPositionOnly("plain.vsd");
    PutPixel("flat.psd", "float4 gColour;\n", "vec4 PixelMain() { return gColour; }\n");
    PutShader("Piped", "plain.vsd", "flat.psd");
    // The pipe is never opened by the test, so a build that opened it for reading would wait until
    // the time limit.
    ASSERT_EQ(::mkfifo(mFolder.File("pipe").c_str(), 0600), 0);
    const struct {
        const char* mWhat;
        const char* mPiped;  // the file that becomes a link to the pipe
    } cases[] = {{"the shader list", "shaderlist.txt"}, {"a source text", "plain.vsh"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.mWhat);
        // Has to come before the writes below. Put would follow a link left by the last case, and
        // opening a pipe for writing waits for a reader, so the test itself would hang.
        for (const auto& other : cases) std::remove(mFolder.File(other.mPiped).c_str());  // the last case's link
        Put("shaderlist.txt", "Piped\n");
        Put("plain.vsh", "vec4 VertexMain() { return vec4(position, 1.0); }\n");
        // symlink fails when the name already exists, so the regular file just written has to go
        // first. The other file stays regular, leaving one pipe per case.
        std::remove(mFolder.File(c.mPiped).c_str());
        ASSERT_EQ(::symlink(mFolder.File("pipe").c_str(), mFolder.File(c.mPiped).c_str()), 0);
        const std::string folder = mFolder.Path();
        // Capturing starts before the child does, so that the child's messages end up in the log.
        // It is ended before the first check, since a fatal one would otherwise leave the capture
        // open.
        testing::internal::CaptureStderr();
        // The limit turns a build stuck on the pipe into mEnded being false instead of a hanging
        // test run. The cast only fits the parameter type: BuildFromFolder reads the string and
        // does not change it.
        const shell::tChildEnd end = shell::RunChildProcess(BuildFromFolder, const_cast<std::string*>(&folder), 20000);
        const std::string log = testing::internal::GetCapturedStderr();
        ASSERT_TRUE(end.mEnded) << "the build waited for the other end of a pipe";
        // The build has to refuse the file and return; a crash would also not be a success, but it
        // does not count as a refusal.
        EXPECT_FALSE(end.mSignalled);
        EXPECT_EQ(end.mExitCode, 0) << "the build succeeded";
        // The message has to name the linked file, so a build that fails for some other reason
        // does not pass. Only the end of the quoted path is matched, which leaves out the
        // temporary folder's name.
        EXPECT_NE(log.find(std::string(c.mPiped) + "\" is not a regular file"), std::string::npos) << log;
    }
}

}  // namespace
