// The shader tables: the seven archives loaded and linked, pass selection, the particle shader pass
// table, bound constant sets shared by hash, and records refused before they are read past their end.
#include "library/renderlib/nextgen/shaderarchives.h"

#include <gtest/gtest.h>

#include <cstring>
#include <iterator>
#include <string>
#include <vector>

#include "library/renderlib/common/commandbuffer.h"
#include "library/renderlib/common/renderobject.h"
#include "library/renderlib/common/shaderconstantset.h"
#include "library/renderlib/common/vertexdeclaration.h"
#include "library/renderlib/nextgen/hwinstancemanager.h"
#include "library/systemlib/common/asyncfilesystem.h"
#include "library/systemlib/common/bigfile.h"
#include "library/systemlib/common/hash.h"
#include "library/systemlib/common/thread.h"
#include "library/systemlib/testing/testsupport.h"
#include "platform/graphics/graphics.h"
#include "platform/graphics/shaderprogram.h"
#include "platform/window/window.h"
#include "tools/renderdata/renderdata.h"
#include "tools/shaderbuild/shaderarchive.h"
#include "tools/shaderbuild/shaderbuild.h"

namespace {

using graphics::SHADER_PROGRAM_STAGE_VERTEX;
using graphics::SHADER_REGISTER_INTEGER;
using shaderbuild::BoundConstantSetBytes;
using shaderbuild::CompiledPixelShaderDefinitionBytes;
using shaderbuild::CompiledShaderDefinitionBytes;
using shaderbuild::CompiledVertexShaderDefinitionBytes;
using shaderbuild::END_VERTEX_ELEMENT;
using shaderbuild::gShaderArchiveNames;
using shaderbuild::HashEntryName;
using shaderbuild::ParticleShaderTableBytes;
using shaderbuild::ShaderProgramBytes;
using shaderbuild::ShaderStringListBytes;
using shaderbuild::tBoundConstantPair;
using shaderbuild::tBoundConstantSet;
using shaderbuild::tBytes;
using shaderbuild::tCompiledPixelShaderDefinition;
using shaderbuild::tCompiledShaderDefinition;
using shaderbuild::tCompiledShaderPass;
using shaderbuild::tCompiledVertexShaderDefinition;
using shaderbuild::tConstantDescriptor;
using shaderbuild::tShaderArchiveSet;
using shaderbuild::WriteShaderArchive;
using shaderbuild::WriteShaderArchives;
using testsupport::cAssertRecorder;

// Hashes that chain the sample records together: a pass names the definitions 0x1000 and 0x2000,
// and those name the programs 0x3000 and 0x4000. They all differ, so a look-up in the wrong table
// finds nothing.
constexpr uint32_t VERTEX_DEFINITION = 0x1000u;
constexpr uint32_t PIXEL_DEFINITION = 0x2000u;
constexpr uint32_t VERTEX_PROGRAM = 0x3000u;
constexpr uint32_t PIXEL_PROGRAM = 0x4000u;
constexpr uint32_t COLOUR = 0xC0100Eu;

// The low four bits of the code are the pass's kind and bit 11 marks it, as the selection test
// below relies on. A hash that no loaded definition has, such as 0x777, makes a pass that linking
// can't resolve.
tCompiledShaderPass Pass(uint32_t code, uint32_t vertex = VERTEX_DEFINITION, uint32_t pixel = PIXEL_DEFINITION) {
    tCompiledShaderPass pass;
    pass.mCode = code;
    pass.mVertexShaderDefinitionHash = vertex;
    pass.mPixelShaderDefinitionHash = pixel;
    return pass;
}

tCompiledShaderDefinition Definition(uint32_t id, const std::string& name, std::vector<tCompiledShaderPass> passes) {
    tCompiledShaderDefinition definition;
    definition.mId = id;
    definition.mName = name;
    definition.mPasses = std::move(passes);
    return definition;
}

tConstantDescriptor Descriptor(const std::string& name, uint32_t first, uint32_t registers) {
    tConstantDescriptor descriptor;
    descriptor.mName = name;
    // The hash must come from the same function the tests use to look names up in the constant
    // registry and the string list. Otherwise the loaded descriptor could not be found by its
    // name.
    descriptor.mNameHash = HashTextCrc(name.c_str());
    descriptor.mFirstRegister = first;
    descriptor.mRegisterCount = registers;
    return descriptor;
}

tCompiledVertexShaderDefinition VertexDefinition() {
    tCompiledVertexShaderDefinition definition;
    // The position takes bytes 0 to 11 as three floats and the colour bytes 12 to 15, so a vertex
    // is 16 bytes. The end marker is part of the record: one without it is refused.
    definition.mElements = {{0, 0, graphics::D3DDECLTYPE_FLOAT3, 0, graphics::D3DDECLUSAGE_POSITION, 0},
                            {0, 12, graphics::D3DDECLTYPE_D3DCOLOR, 0, graphics::D3DDECLUSAGE_COLOR, 0},
                            END_VERTEX_ELEMENT};
    definition.mDescriptorBlock.mProgramHash = VERTEX_PROGRAM;
    definition.mDescriptorBlock.mDescriptors.push_back(Descriptor("gWorldViewProj", 8, 4));
    return definition;
}

tCompiledPixelShaderDefinition PixelDefinition() {
    tCompiledPixelShaderDefinition definition;
    definition.mDescriptorBlock.mProgramHash = PIXEL_PROGRAM;
    definition.mDescriptorBlock.mDescriptors.push_back(Descriptor("gColour", 0, 1));
    return definition;
}

// Two pairs of different size, for the two ways a value is kept: the tint fills one register and
// its four words stay inside the pair, while the matrix fills two registers and its 2 x 16 = 32
// bytes go into a block of the set heap.
tBoundConstantSet BoundSet() {
    tBoundConstantSet set;
    set.mName = "material";
    tBoundConstantPair tint;
    tint.mNameHash = HashTextCrc("gTint");
    tint.mValue.mWords = {1, 2, 3, 4};
    tBoundConstantPair matrix;
    matrix.mStage = graphics::SHADER_PROGRAM_STAGE_VERTEX;
    matrix.mRegisterCount = 2;
    matrix.mNameHash = HashTextCrc("gMatrix");
    matrix.mValue.mWords = {10, 11, 12, 13, 14, 15, 16, 17};
    set.mPairs = {tint, matrix};
    return set;
}

// The seven archive names under a folder, in the naming order.
struct tArchivePaths {
    std::vector<std::string> mPaths;
    const char* mNames[NUM_SHADER_ARCHIVES] = {};
    explicit tArchivePaths(const testsupport::cTempFolder& folder) {
        // All paths are stored before the first pointer is taken, because a growing vector may
        // move its strings and leave earlier pointers dangling. For the same reason the struct
        // must not be copied: the copy's names would still point into the source's strings.
        for (const char* name : gShaderArchiveNames) mPaths.push_back(folder.File(name));
        for (int32_t i = 0; i < NUM_SHADER_ARCHIVES; ++i) mNames[i] = mPaths[static_cast<size_t>(i)].c_str();
    }
};

// Holds what the shader tables work on: a null device, the vertex declarations and the constant
// registry. Each test creates its own tables as a local object, so these are destroyed before the
// managers they refer to.
class ShaderArchivesTest : public ::testing::Test {
protected:
    // Archives load through the file system.
    void SetUp() override {
        cAssertRecorder::Clear();
        InitThreads();
        ASSERT_NE(CreateAsyncFileSystem(288), nullptr);
    }
    void TearDown() override {
        DestroyAsyncFileSystem();
        ShutdownThreads();
        cAssertRecorder::Clear();
    }

    // The size of the bound constant set heap is the one capacity the tests vary: 0 stands for no
    // heap and 16 for one too small for a 32-byte block.
    tShaderTableCapacities Capacities(uint32_t heapBytes = 131072) {
        tShaderTableCapacities capacities;
        capacities.mBoundConstantSetHeapBytes = heapBytes;
        return capacities;
    }
    bool Load(cShaderArchives& tables, eShaderArchive archive, uint32_t hash, const tBytes& bytes) {
        // Loads one record straight from memory, without an archive file. The final false says
        // that the entry is not the last of its archive, which matters for pixel shaders, where
        // the last entry is taken to be the particle table.
        return tables.LoadEntry(archive, HashEntryName(hash).c_str(), bytes.data(), static_cast<uint32_t>(bytes.size()),
                                false);
    }
    // What the shader builder makes of the sample shaders, written into the folder and loaded.
    bool LoadSampleShaders(cShaderArchives& tables, const testsupport::cTempFolder& folder,
                           shaderbuild::tShaderBuild& build) {
        // The build result is handed back to the caller, who compares the loaded tables with it.
        // Building or writing can fail, and then nothing is loaded.
        if (!shaderbuild::BuildShaders(GM_SAMPLE_SHADERS_DIR, &build) ||
            !WriteShaderArchives(folder.Path(), build.mArchives))
            return false;
        const tArchivePaths paths(folder);
        tables.SetArchiveNames(paths.mNames);
        return tables.LoadAll(false);
    }
    bool LoadDefinition(cShaderArchives& tables, const tCompiledShaderDefinition& definition) {
        return Load(tables, eShaderArchive::Definitions, definition.mId, CompiledShaderDefinitionBytes(definition));
    }

    // The order matters, as members are built from top to bottom: the declarations take the
    // device's address and the name registry takes the constant sets.
    graphics::cNullDevice mDevice;
    cVertexDeclarationManager mDeclarations{&mDevice};
    cShaderConstantSetManager mSets{64};
    cShaderConstantNameRegistry mConstants{mSets, 64};
};

TEST_F(ShaderArchivesTest, LoadsTheSevenArchivesInOrderAndLinksTheTables) {
    testsupport::cTempFolder folder;
    tShaderArchiveSet set;
    set.mStringList.push_back({"0", ShaderStringListBytes({"gWorldViewProj", "gColour"})});
    set.mDefinitions.push_back(
        {HashEntryName(COLOUR), CompiledShaderDefinitionBytes(Definition(COLOUR, "Colour", {Pass(0)}))});
    set.mVertexDefinitions.push_back(
        {HashEntryName(VERTEX_DEFINITION), CompiledVertexShaderDefinitionBytes(VertexDefinition())});
    set.mPixelDefinitions.push_back(
        {HashEntryName(PIXEL_DEFINITION), CompiledPixelShaderDefinitionBytes(PixelDefinition())});
    // The two program texts differ by one space, so the byte comparisons below can tell which
    // program ended up under which device object.
    const tBytes vertexProgram = ShaderProgramBytes(graphics::SHADER_PROGRAM_STAGE_VERTEX, "void main() {}\n");
    const tBytes pixelProgram = ShaderProgramBytes(graphics::SHADER_PROGRAM_STAGE_PIXEL, "void main() { }\n");
    set.mVertexShaders.push_back({HashEntryName(VERTEX_PROGRAM), vertexProgram});
    set.mPixelShaders.push_back({HashEntryName(PIXEL_PROGRAM), pixelProgram});
    set.mBoundConstantSets.push_back({HashEntryName(0x5000), BoundConstantSetBytes(BoundSet())});
    // The record names a pair of definitions and the feature flags 7, but no shader. Which
    // definition and pass the slot gets is found by searching for a pass with that pair.
    set.mParticleShaderTable.push_back({VERTEX_DEFINITION, PIXEL_DEFINITION, 7});
    ASSERT_TRUE(WriteShaderArchives(folder.Path(), set));

    cShaderArchives tables(Capacities(), &mDevice, &mDeclarations, &mConstants);
    ASSERT_TRUE(tables.IsValid());
    const tArchivePaths paths(folder);
    tables.SetArchiveNames(paths.mNames);
    EXPECT_STREQ(tables.GetArchiveName(eShaderArchive::StringList), paths.mPaths[6].c_str());
    ASSERT_TRUE(tables.LoadAll(false));

    // The first name differs from "Colour" in case alone and is found. The second is spelled
    // differently and gives 0, so 0 can't serve as the id of a real definition.
    EXPECT_EQ(tables.GetDefinitions().FindByName("cOLOUR"), COLOUR);
    EXPECT_EQ(tables.GetDefinitions().FindByName("Color"), 0u);
    const cCompiledShaderDefinition* colour = tables.FindDefinition(COLOUR);
    ASSERT_NE(colour, nullptr);
    // The leading colons pick the run-time pass record. Without them the name would mean the
    // shader builder's type of the same name, brought in by the using declaration above.
    const ::tCompiledShaderPass& pass = *colour->GetPass(0);
    // The file has just hashes. Linking has turned them into handles, so later look-ups index the
    // tables directly.
    EXPECT_EQ(pass.mVertexShaderDefinition, tables.GetVertexDefinitions().FindHandle(VERTEX_DEFINITION));
    EXPECT_EQ(pass.mPixelShaderDefinition, tables.GetPixelDefinitions().FindHandle(PIXEL_DEFINITION));

    const cCompiledVertexShaderDefinition* vertex = tables.GetVertexShaderDefinition(COLOUR, 0);
    ASSERT_NE(vertex, nullptr);
    EXPECT_EQ(mDeclarations.GetVertexSize(vertex->GetVertexDeclaration()), 16);
    ASSERT_EQ(vertex->GetDescriptorCount(), 1);
    EXPECT_EQ(vertex->GetDescriptor(0)->mConstantIndex, mConstants.FindConstantIndex(HashTextCrc("gWorldViewProj")));
    // Needed beside the comparison above: if the constant had not been registered, both sides
    // could be -1 and still be equal.
    EXPECT_NE(vertex->GetDescriptor(0)->mConstantIndex, -1);
    EXPECT_STREQ(tables.FindString(HashTextCrc("gColour")), "gColour");

    // The null device keeps each program's bytes under the object the table holds.
    const tDeviceShaderRecord& vertexShader = tables.GetVertexShaders().GetObject(vertex->GetDeviceShader());
    EXPECT_EQ(vertexShader.mProgramHash, VERTEX_PROGRAM);
    EXPECT_EQ(mDevice.GetShaderCode(vertexShader.mObject), vertexProgram);
    const cCompiledPixelShaderDefinition& pixel = tables.GetPixelDefinitions().GetObject(pass.mPixelShaderDefinition);
    EXPECT_EQ(mDevice.GetShaderCode(tables.GetPixelShaders().GetObject(pixel.GetDeviceShader()).mObject), pixelProgram);
    EXPECT_EQ(tables.GetPixelShaders().GetCount(), 1);  // the particle table is no pixel shader

    // Slot 7 leads to the one pass of "Colour", whose two hashes match the record. Slot 6 was not
    // named by any record and keeps the -1 that stands for no pass.
    EXPECT_EQ(tables.GetParticleShaderPass(7).mDefinitionId, static_cast<int32_t>(COLOUR));
    EXPECT_EQ(tables.GetParticleShaderPass(7).mPass, 0);
    EXPECT_EQ(tables.GetParticleShaderPass(6).mDefinitionId, -1);
    EXPECT_EQ(tables.GetBoundConstantSets().GetCount(), 1);
    EXPECT_EQ(cAssertRecorder::Count(), 0u);
}

// What the shader builder makes of the sample shaders loads whole: every pass finds both its definitions,
// every definition its program.
TEST_F(ShaderArchivesTest, SampleShadersLoadAndLinkCompletely) {
    // The build result outlives the load because it is the list the loaded tables are checked
    // against.
    shaderbuild::tShaderBuild build;
    testsupport::cTempFolder folder;
    cShaderArchives tables(Capacities(), &mDevice, &mDeclarations, &mConstants);
    ASSERT_TRUE(LoadSampleShaders(tables, folder, build));
    EXPECT_EQ(cAssertRecorder::Count(), 0u);

    ASSERT_EQ(tables.GetDefinitions().GetCount(), static_cast<int32_t>(build.mShaders.size()));
    for (const shaderbuild::tBuiltShader& shader : build.mShaders) {
        EXPECT_EQ(tables.GetDefinitions().FindByName(shader.mName.c_str()), shader.mId) << shader.mName;
        const cCompiledShaderDefinition* definition = tables.FindDefinition(shader.mId);
        ASSERT_NE(definition, nullptr) << shader.mName;
        for (int32_t i = 0; i < definition->GetPassCount(); ++i) {
            const ::tCompiledShaderPass& pass = *definition->GetPass(i);
            // An unresolved link shows as -1. The assertion stops the test there, as the handles
            // are used to index the definition tables right after.
            ASSERT_NE(pass.mVertexShaderDefinition, -1) << shader.mName << " pass " << i;
            ASSERT_NE(pass.mPixelShaderDefinition, -1) << shader.mName << " pass " << i;
            const cCompiledVertexShaderDefinition& vertex =
                tables.GetVertexDefinitions().GetObject(pass.mVertexShaderDefinition);
            const cCompiledPixelShaderDefinition& pixel =
                tables.GetPixelDefinitions().GetObject(pass.mPixelShaderDefinition);
            EXPECT_NE(vertex.GetDeviceShader(), -1) << shader.mName;
            EXPECT_NE(vertex.GetVertexDeclaration(), -1) << shader.mName;
            EXPECT_NE(pixel.GetDeviceShader(), -1) << shader.mName;
            // The string list must give back each descriptor's name for its hash, so a name used
            // by a shader but left out of the list would fail here.
            for (int32_t d = 0; d < vertex.GetDescriptorCount(); ++d)
                EXPECT_STREQ(tables.FindString(vertex.GetDescriptor(d)->mNameHash), vertex.GetDescriptor(d)->mName);
        }
    }
    EXPECT_NE(tables.GetDefinitions().FindByName("Colour"), 0u);
}

// The sample particle table, as the game loads it: every feature combination a particle draw can give names a
// pass of "Particle" whose declaration reads the UV and random streams, and the moving ones the 48-byte motion
// rows of stream 2; a combination of two shapes names nothing.
TEST_F(ShaderArchivesTest, SampleParticleTableNamesAParticlePassForEveryDrawnCombination) {
    shaderbuild::tShaderBuild build;
    testsupport::cTempFolder folder;
    cShaderArchives tables(Capacities(), &mDevice, &mDeclarations, &mConstants);
    ASSERT_TRUE(LoadSampleShaders(tables, folder, build));
    const uint32_t id = tables.GetDefinitions().FindByName("Particle");
    ASSERT_NE(id, 0u);
    const cCompiledShaderDefinition* definition = tables.FindDefinition(id);
    ASSERT_NE(definition, nullptr);
    // The shape bits exclude one another. A combination may have none of them or one, but no draw
    // asks for two at a time.
    constexpr uint32_t SHAPES = shaderbuild::PARTICLE_FEATURE_SHAPE_LINE | shaderbuild::PARTICLE_FEATURE_SHAPE_BOX |
                                shaderbuild::PARTICLE_FEATURE_SHAPE_RING;
    for (int32_t flags = 0; flags < cShaderArchives::PARTICLE_SHADER_PASS_TABLE_SIZE; ++flags) {
        const tParticleShaderPass& entry = tables.GetParticleShaderPass(flags);
        const uint32_t shapes = static_cast<uint32_t>(flags) & SHAPES;
        // Clearing the lowest set bit leaves something just when at least two bits are set: binary
        // 110 & 101 = 100, while 100 & 011 = 0. No shape bit at all also gives 0, so combinations
        // without a shape are expected to have a pass.
        if ((shapes & (shapes - 1)) != 0) {
            EXPECT_EQ(entry.mDefinitionId, -1) << flags;
            continue;
        }
        ASSERT_EQ(entry.mDefinitionId, static_cast<int32_t>(id)) << flags;
        // The range is asserted and not merely expected, because the pass number indexes the
        // definition's passes a few steps further down.
        ASSERT_GE(entry.mPass, 0) << flags;
        ASSERT_LT(entry.mPass, definition->GetPassCount()) << flags;
        const cCompiledVertexShaderDefinition& vertex =
            tables.GetVertexDefinitions().GetObject(definition->GetPass(entry.mPass)->mVertexShaderDefinition);
        const tVertexDeclarationRecord& declaration = mDeclarations.GetObject(vertex.GetVertexDeclaration());
        const bool moving = (flags & shaderbuild::PARTICLE_FEATURE_MOVING) != 0;
        // The element count includes the end marker: three elements and the marker make 4, and the
        // moving variants add four motion elements to make 8. That is why index 6 below is the
        // last real element of a moving declaration.
        ASSERT_EQ(declaration.mElementCount, moving ? 8 : 4) << flags;
        EXPECT_EQ(declaration.mElements[2].mStream, 1u);
        // The random row is 7 x 4 = 28 bytes. This element starts after the first four floats, at
        // 4 x 4 = 16.
        EXPECT_EQ(declaration.mElements[2].mOffset, 16u);  // seven floats a random row
        if (moving) {
            EXPECT_EQ(declaration.mElements[6].mStream, 2u);
            // A COORD3 is 12 bytes, so the fourth one of the row starts at 3 x 12 = 36 and ends at
            // 48, the length of the row.
            EXPECT_EQ(declaration.mElements[6].mOffset, 36u);  // four COORD3 a motion row
        }
    }
    // The two orientation features are told apart outside the choice of pass: both lead to the
    // same one.
    EXPECT_EQ(tables.GetParticleShaderPass(shaderbuild::PARTICLE_FEATURE_ORIENTED_A).mPass,
              tables.GetParticleShaderPass(shaderbuild::PARTICLE_FEATURE_ORIENTED_B).mPass);
}

// The instanced strip program reads the per-instance stream in the layout the instancing declaration
// gives a sample static mesh's declaration: the two must agree element for element.
TEST_F(ShaderArchivesTest, InstancedStripProgramMatchesTheInstancingDeclaration) {
    shaderbuild::tShaderBuild build;
    testsupport::cTempFolder folder;
    cShaderArchives tables(Capacities(), &mDevice, &mDeclarations, &mConstants);
    ASSERT_TRUE(LoadSampleShaders(tables, folder, build));
    const cCompiledShaderDefinition* definition =
        tables.FindDefinition(tables.GetDefinitions().FindByName("StaticStripInstanced"));
    ASSERT_NE(definition, nullptr);
    const cCompiledVertexShaderDefinition& vertex =
        tables.GetVertexDefinitions().GetObject(definition->GetPass(0)->mVertexShaderDefinition);
    const tVertexDeclarationRecord& program = mDeclarations.GetObject(vertex.GetVertexDeclaration());

    std::vector<graphics::tVertexElement> mesh = renderdata::StaticVertexDeclaration();
    // The mesh declaration comes without its end marker, and BuildInstancingElements is given no
    // count, so the marker has to be added for it to know where the elements stop.
    mesh.push_back(graphics::D3DDECL_END);
    graphics::tVertexElement instanced[cHWInstanceManager::MAX_DECLARATION_ELEMENTS + 7];
    const int32_t count = cHWInstanceManager::BuildInstancingElements(0, mesh.data(), instanced);
    // The returned count leaves out the end marker while the declaration's own count includes it,
    // hence the + 1. It is asserted first because the loop indexes both lists with it.
    ASSERT_EQ(count + 1, program.mElementCount);
    // Runs up to and including count, so the end markers are compared as well.
    for (int32_t i = 0; i <= count; ++i) {
        EXPECT_EQ(instanced[i].mStream, program.mElements[i].mStream) << i;
        EXPECT_EQ(instanced[i].mOffset, program.mElements[i].mOffset) << i;
        EXPECT_EQ(instanced[i].mType, program.mElements[i].mType) << i;
        EXPECT_EQ(instanced[i].mUsage, program.mElements[i].mUsage) << i;
        EXPECT_EQ(instanced[i].mUsageIndex, program.mElements[i].mUsageIndex) << i;
    }
}

// The instanced bulk program reads each instance's 80-byte element as the draw side fills it: three
// matrix rows, the light's position, first distance, colour and second distance.
TEST_F(ShaderArchivesTest, InstancedBulkProgramReadsTheInstanceElements) {
    shaderbuild::tShaderBuild build;
    testsupport::cTempFolder folder;
    cShaderArchives tables(Capacities(), &mDevice, &mDeclarations, &mConstants);
    ASSERT_TRUE(LoadSampleShaders(tables, folder, build));
    const cCompiledShaderDefinition* definition =
        tables.FindDefinition(tables.GetDefinitions().FindByName("BulkStaticStripInstanced"));
    ASSERT_NE(definition, nullptr);
    const cCompiledVertexShaderDefinition& vertex =
        tables.GetVertexDefinitions().GetObject(definition->GetPass(0)->mVertexShaderDefinition);
    const tVertexDeclarationRecord& program = mDeclarations.GetObject(vertex.GetVertexDeclaration());
    // The byte layout of one instance: three rows of 16 bytes end at 48, the position ends at 60,
    // the first distance at 64, the colour at 76 and the second distance at 80. Each offset is the
    // end of the element before it, so there is no padding.
    const struct {
        uint16_t mOffset;
        uint8_t mType;
    } expected[] = {{0, graphics::D3DDECLTYPE_FLOAT4},  {16, graphics::D3DDECLTYPE_FLOAT4},
                    {32, graphics::D3DDECLTYPE_FLOAT4}, {48, graphics::D3DDECLTYPE_FLOAT3},
                    {60, graphics::D3DDECLTYPE_FLOAT1}, {64, graphics::D3DDECLTYPE_FLOAT3},
                    {76, graphics::D3DDECLTYPE_FLOAT1}};
    std::vector<graphics::tVertexElement> instance;
    // The declaration also has the elements of the mesh in other streams. Stream 1 is the one that
    // advances by instance, and its elements are taken in the order they are declared.
    for (int32_t i = 0; i < program.mElementCount; ++i)
        if (program.mElements[i].mStream == 1) instance.push_back(program.mElements[i]);
    ASSERT_EQ(instance.size(), std::size(expected));
    for (size_t i = 0; i < instance.size(); ++i) {
        EXPECT_EQ(instance[i].mOffset, expected[i].mOffset) << i;
        EXPECT_EQ(instance[i].mType, expected[i].mType) << i;
    }
    // The last element is one float at 76, so 76 + 4 = 80 must be the size by which the command
    // executor steps. If either side changed alone, each instance after the first would be read
    // from the wrong place.
    EXPECT_EQ(expected[6].mOffset + 4u, cCommandExecutor::BULK_INSTANCE_BYTES);
    // The unrolled programs are there for the bulk blocks.
    EXPECT_NE(tables.GetDefinitions().FindByName("BulkStaticStrip"), 0u);
    EXPECT_NE(tables.GetDefinitions().FindByName("BulkSkinnedStrip"), 0u);
}

// Graphics start-up names the archives before the device exists; creating the device loads them.
TEST_F(ShaderArchivesTest, DeviceCreationLoadsTheNamedArchives) {
    shaderbuild::tShaderBuild build;
    ASSERT_TRUE(shaderbuild::BuildShaders(GM_SAMPLE_SHADERS_DIR, &build));
    // Checked because the first shader of the build is used further down, which an empty list does
    // not have.
    ASSERT_FALSE(build.mShaders.empty());
    testsupport::cTempFolder folder;
    ASSERT_TRUE(WriteShaderArchives(folder.Path(), build.mArchives));
    const tArchivePaths paths(folder);

    window::SelectDriver(window::eDriver::Headless);
    cSubmitRender::Instance().Clear();
    ASSERT_TRUE(CreateRenderObject());
    cSubmitRender& render = cSubmitRender::Instance();
    EXPECT_FALSE(render.HasShaderArchiveNames());
    // Has to happen before InitDevice, as that is the call that loads the archives under these
    // names.
    render.SetShaderArchiveNames(paths.mNames);
    EXPECT_TRUE(render.HasShaderArchiveNames());
    tDisplaySettings settings;
    settings.mWidth = 1280;
    settings.mHeight = 720;
    render.SetDisplaySettings(settings);
    ASSERT_TRUE(render.InitDevice(1280, 720, 0, 0, 0));
    const shaderbuild::tBuiltShader& shader = build.mShaders.front();
    const cCompiledShaderDefinition* definition = render.GetShaderArchives()->FindDefinition(shader.mId);
    ASSERT_NE(definition, nullptr);
    // A code that matches a pass in full selects the first pass with that code, so the code of
    // pass 0 must lead back to pass 0.
    EXPECT_EQ(render.SelectShaderPass(shader.mId, definition->GetPass(0)->mCode, false), 0);
    const cCompiledVertexShaderDefinition* vertex = render.GetVertexShaderDefinition(shader.mId, 0);
    ASSERT_NE(vertex, nullptr);
    const tDeviceShaderRecord& program =
        render.GetShaderArchives()->GetVertexShaders().GetObject(vertex->GetDeviceShader());
    // The cast holds because the headless driver was selected before the render object was
    // created. Nonempty code proves that the device really got the program and that the table
    // entry is more than a record.
    EXPECT_FALSE(static_cast<graphics::cNullDevice*>(render.GetDevice())->GetShaderCode(program.mObject).empty());
    // The render object and the driver choice are global, so both are put back for the tests that
    // follow.
    DestroyRenderObject();
    cSubmitRender::Instance().Clear();
    window::SelectDriver(window::eDriver::Automatic);
}

TEST_F(ShaderArchivesTest, FixedFunctionModeLeavesPixelDefinitionsWithoutDeviceShaders) {
    cShaderArchives tables(Capacities(), &mDevice, nullptr, nullptr);
    ASSERT_TRUE(Load(tables, eShaderArchive::PixelDefinitions, PIXEL_DEFINITION,
                     CompiledPixelShaderDefinitionBytes(PixelDefinition())));
    // The program the definition names is loaded, so the -1 after the first link comes from the
    // mode and not from a program that is absent.
    ASSERT_TRUE(Load(tables, eShaderArchive::PixelShaders, PIXEL_PROGRAM,
                     ShaderProgramBytes(graphics::SHADER_PROGRAM_STAGE_PIXEL, "x")));
    ASSERT_TRUE(LoadDefinition(tables, Definition(COLOUR, "Colour", {Pass(0, 0x777)})));
    // Linking may be repeated: each call works the handles out anew from the hashes. With true the
    // pixel definition gets no device shader, and the later call with false gives it the loaded
    // program.
    tables.Link(true);
    const int32_t pixel = tables.GetPixelDefinitions().FindHandle(PIXEL_DEFINITION);
    EXPECT_EQ(tables.GetPixelDefinitions().GetObject(pixel).GetDeviceShader(), -1);
    EXPECT_EQ(tables.FindDefinition(COLOUR)->GetPass(0)->mVertexShaderDefinition, -1);  // not in the table
    tables.Link(false);
    EXPECT_EQ(tables.GetPixelDefinitions().GetObject(pixel).GetDeviceShader(),
              tables.GetPixelShaders().FindHandle(PIXEL_PROGRAM));
}

TEST_F(ShaderArchivesTest, SelectsPassesByContextKindAndMaskedCode) {
    cShaderArchives tables(Capacities(), nullptr, nullptr, nullptr);
    // Passes: 0 code 0x013, 1 code 0x013 (same code), 2 kind 3, 3 kind 0 code 0x100, 4 kind 0 code 0x100,
    // 5 kind 5, 6 kind 0 code 0x080.
    ASSERT_TRUE(LoadDefinition(tables, Definition(COLOUR, "Colour",
                                                  {Pass(0x013), Pass(0x013), Pass(0x023), Pass(0x100), Pass(0x100),
                                                   Pass(0x815), Pass(0x080)})));
    struct tCase {
        uint32_t mContext;
        bool mExactKind;
        int32_t mPass;
    };
    // With the flag false, a pass with the same whole code comes first, then the last pass of the
    // same kind (the low four bits), then the last kind-0 pass whose code equals the masked
    // context. For 0x701 the mask takes away 0x601 and leaves 0x100, found last at pass 4. With
    // the flag true, the first pass of the kind is taken, and failing that the last kind-0 pass,
    // whatever its code.
    const tCase cases[] = {
        {0x013, false, 0},   // whole code: the first of two
        {0x043, false, 2},   // kind 3 without a whole match: the last pass of kind 3
        {0x705, false, 5},   // kind 5: the only one
        {0x701, false, 4},   // no kind 1: the last kind-0 pass whose code is the context without bits 0-3, 9-10
        {0x181, false, -1},  // masked 0x180 matches no kind-0 pass
        {0x080, false, 6},   // whole code of a kind-0 pass
        {0x083, true, 0},    // exact kind 3: the first of that kind
        {0x009, true, 6},    // exact kind 9: none, so the last kind-0 pass
    };
    for (const tCase& c : cases)
        EXPECT_EQ(tables.SelectShaderPass(COLOUR, c.mContext, c.mExactKind), c.mPass) << std::hex << c.mContext;

    // An unknown id answers -1 and also prints the list of loaded definitions, with ids as eight
    // hexadecimal digits, to help find the shader that was meant.
    testing::internal::CaptureStdout();
    EXPECT_EQ(tables.SelectShaderPass(0xBAD, 0, false), -1);
    const std::string logged = testing::internal::GetCapturedStdout();
    EXPECT_NE(logged.find("<cCompiledShaderDefinitionManager shader definition list>\n0x00C0100E : Colour\n"),
              std::string::npos);

    // Marked passes carry bit 11; the count starts at 0 and 0 stands for none.
    EXPECT_EQ(tables.GetNthMarkedPass(COLOUR, 0), 5);
    EXPECT_EQ(tables.GetNthMarkedPass(COLOUR, 1), 0);
    EXPECT_EQ(tables.GetNthMarkedPass(0xBAD, 0), 0);

    // Falling back needs a pass of kind 0. With a single pass of kind 3 and a context of kind 4
    // there is nothing to fall back to, so the answer is -1.
    cShaderArchives onlyKindThree(Capacities(), nullptr, nullptr, nullptr);
    ASSERT_TRUE(LoadDefinition(onlyKindThree, Definition(COLOUR, "Colour", {Pass(0x003)})));
    EXPECT_EQ(onlyKindThree.SelectShaderPass(COLOUR, 0x004, true), -1);
}

// Callers keep what they found by id while the serial holds: every entry loaded (read or refused) and
// every link changes it, and no two archives share one.
TEST_F(ShaderArchivesTest, TheLoadSerialChangesWithEveryEntryAndLinkAndDiffersBetweenArchives) {
    cShaderArchives tables(Capacities(), &mDevice, &mDeclarations, &mConstants);
    cShaderArchives others(Capacities(), &mDevice, &mDeclarations, &mConstants);
    EXPECT_NE(tables.GetLoadSerial(), others.GetLoadSerial());
    uint32_t serial = tables.GetLoadSerial();
    // Compares the serial with the one seen at the previous call and then remembers the new one,
    // so each use covers just the steps since the last. It also fails if the serial has run into
    // that of the other tables.
    auto changed = [&] {
        const bool different = tables.GetLoadSerial() != serial && tables.GetLoadSerial() != others.GetLoadSerial();
        serial = tables.GetLoadSerial();
        return different;
    };
    EXPECT_TRUE(LoadDefinition(tables, Definition(COLOUR, "Colour", {Pass(0)})));
    EXPECT_TRUE(changed());
    EXPECT_TRUE(Load(tables, eShaderArchive::VertexDefinitions, VERTEX_DEFINITION,
                     CompiledVertexShaderDefinitionBytes(VertexDefinition())));
    EXPECT_TRUE(changed());
    // Two bytes are no readable definition. The serial still moves, so a caller that keeps
    // pointers looks them up again after a failed load too.
    EXPECT_FALSE(Load(tables, eShaderArchive::Definitions, 0x77, tBytes{1, 2}));
    EXPECT_TRUE(changed());
    tables.Link(false);
    EXPECT_TRUE(changed());
    // Lookups change nothing.
    EXPECT_NE(tables.FindDefinition(COLOUR), nullptr);
    EXPECT_NE(tables.GetVertexShaderDefinition(COLOUR, 0), nullptr);
    // If a look-up moved the serial, callers would throw away what they had kept each time they
    // searched.
    EXPECT_FALSE(changed());
}

TEST_F(ShaderArchivesTest, EntryNamesAreHexadecimalHashes) {
    EXPECT_EQ(ParseShaderEntryHash("00C0100E"), 0xC0100Eu);
    EXPECT_EQ(ParseShaderEntryHash("deadBEEF"), 0xDEADBEEFu);
    // The prefix is accepted and skipped: its x does not end the number as another letter would.
    EXPECT_EQ(ParseShaderEntryHash("0x1f"), 0x1Fu);
    EXPECT_EQ(ParseShaderEntryHash("c0lour.vsh"), 0xC0u);  // read up to the first non-hexadecimal character
    // The first character is already no hexadecimal digit, so nothing is read and the result is 0,
    // the same as for an empty name.
    EXPECT_EQ(ParseShaderEntryHash("shader"), 0u);
    EXPECT_EQ(ParseShaderEntryHash(""), 0u);
}

TEST_F(ShaderArchivesTest, NamesAreCutToTheirFields) {
    cShaderArchives tables(Capacities(), nullptr, nullptr, nullptr);
    // Names longer than their fields are shortened instead of refused: 60 characters become 47, a
    // runtime pass's 80 become 63 and a descriptor's 40 become 31. What is left is still
    // terminated, as the strings built from it end there.
    tCompiledShaderDefinition definition = Definition(COLOUR, std::string(60, 'd'), {Pass(0)});
    definition.mRuntimePasses.push_back({std::string(80, 'r'), {4, 5}});
    ASSERT_TRUE(LoadDefinition(tables, definition));
    const cCompiledShaderDefinition* loaded = tables.FindDefinition(COLOUR);
    EXPECT_EQ(std::string(loaded->GetName()), std::string(47, 'd'));
    ASSERT_EQ(loaded->GetRuntimePassCount(), 1);
    EXPECT_EQ(std::string(loaded->GetRuntimePass(0)->mName), std::string(63, 'r'));
    EXPECT_EQ(loaded->GetRuntimePass(0)->mValueCount, 2);
    EXPECT_EQ(loaded->GetRuntimePass(0)->mValues[1], 5);
    // Value slots past the count of 2 hold -1, so they can't be taken for a value of 0.
    EXPECT_EQ(loaded->GetRuntimePass(0)->mValues[2], -1);

    tCompiledPixelShaderDefinition pixel = PixelDefinition();
    pixel.mDescriptorBlock.mDescriptors[0].mName = std::string(40, 'c');
    ASSERT_TRUE(
        Load(tables, eShaderArchive::PixelDefinitions, PIXEL_DEFINITION, CompiledPixelShaderDefinitionBytes(pixel)));
    const int32_t handle = tables.GetPixelDefinitions().FindHandle(PIXEL_DEFINITION);
    EXPECT_EQ(std::string(tables.GetPixelDefinitions().GetObject(handle).GetDescriptor(0)->mName),
              std::string(31, 'c'));
}

TEST_F(ShaderArchivesTest, FirstPassWithFileNamesIsAsserted) {
    cShaderArchives tables(Capacities(), nullptr, nullptr, nullptr);
    tCompiledShaderPass first = Pass(0);
    // The first pass has two file names and the second has one, but a single assertion is raised.
    // It is made once for the first pass and not for each name, and names in a later pass raise
    // none.
    first.mVertexFileNames = {1, 2};
    tCompiledShaderPass second = Pass(1);
    second.mPixelFileNames = {3};
    ASSERT_TRUE(LoadDefinition(tables, Definition(COLOUR, "Colour", {first, second})));
    EXPECT_EQ(cAssertRecorder::Take().size(), 1u);
    // The pass after the name lists is still read correctly, so the reader steps over the lists by
    // their full length even though it does not accept them silently.
    EXPECT_EQ(tables.FindDefinition(COLOUR)->GetPass(1)->mPixelShaderDefinitionHash, PIXEL_DEFINITION);
}

// Every record kind: each shortened copy of a valid record is refused, the whole one is read.
TEST_F(ShaderArchivesTest, RecordsCutShortAreRefused) {
    // The records are made with their optional parts, a runtime pass and a tweakable descriptor,
    // so that the cuts also fall inside those.
    tCompiledShaderDefinition definition = Definition(COLOUR, "Colour", {Pass(0), Pass(1)});
    definition.mRuntimePasses.push_back({"glow", {1, 2, 3}});
    tCompiledVertexShaderDefinition vertex = VertexDefinition();
    tConstantDescriptor tweakable = Descriptor("gGlow", 20, 2);
    tweakable.mTweakable = true;
    tweakable.mTweakableParameter.mName = "glow";
    // The default value has eight words because the descriptor covers two registers of four.
    tweakable.mTweakableParameter.mDefault.mWords = {1, 2, 3, 4, 5, 6, 7, 8};
    vertex.mDescriptorBlock.mDescriptors.push_back(tweakable);
    struct tCase {
        eShaderArchive mArchive;
        tBytes mBytes;
    };
    const tCase cases[] = {
        {eShaderArchive::Definitions, CompiledShaderDefinitionBytes(definition)},
        {eShaderArchive::VertexDefinitions, CompiledVertexShaderDefinitionBytes(vertex)},
        {eShaderArchive::PixelDefinitions, CompiledPixelShaderDefinitionBytes(PixelDefinition())},
        {eShaderArchive::BoundConstantSets, BoundConstantSetBytes(BoundSet())},
        {eShaderArchive::StringList, ShaderStringListBytes({"gColour", "abc"})},
    };
    for (const tCase& c : cases) {
        for (size_t size = 0; size < c.mBytes.size(); ++size) {
            // New tables for each length, so an entry left by one attempt can't influence the
            // next.
            cShaderArchives tables(Capacities(), &mDevice, &mDeclarations, &mConstants);
            // A separate copy of exactly the cut size: the bytes that were cut off do not lie
            // behind it, where a reader going too far could still find them.
            const tBytes cut(c.mBytes.begin(), c.mBytes.begin() + static_cast<std::ptrdiff_t>(size));
            EXPECT_FALSE(tables.LoadEntry(c.mArchive, "C0100E", cut.data(), static_cast<uint32_t>(cut.size()), false))
                << static_cast<int>(c.mArchive) << " cut to " << size;
        }
        cShaderArchives tables(Capacities(), &mDevice, &mDeclarations, &mConstants);
        EXPECT_TRUE(
            tables.LoadEntry(c.mArchive, "C0100E", c.mBytes.data(), static_cast<uint32_t>(c.mBytes.size()), false))
            << static_cast<int>(c.mArchive);
        // A refused record leaves no entry behind.
        EXPECT_EQ(mDeclarations.GetCount(), c.mArchive == eShaderArchive::VertexDefinitions ? 1 : 0);
    }
    // The declaration manager belongs to the fixture and lives through all the cases. A count of 0
    // here shows that tables give back the declaration of a loaded vertex definition when they are
    // destroyed.
    EXPECT_EQ(mDeclarations.GetCount(), 0);
}

TEST_F(ShaderArchivesTest, RefusesRecordsTheTablesCannotHold) {
    // Starts from a valid record and lets the caller change one thing, so that a refusal can be
    // put down to that one change.
    auto vertexWith = [](auto change) {
        tCompiledVertexShaderDefinition definition = VertexDefinition();
        change(definition);
        return CompiledVertexShaderDefinitionBytes(definition);
    };
    auto pixelWith = [](auto change) {
        tCompiledPixelShaderDefinition definition = PixelDefinition();
        change(definition.mDescriptorBlock.mDescriptors[0]);
        return CompiledPixelShaderDefinitionBytes(definition);
    };
    tCompiledShaderDefinition manyValues = Definition(COLOUR, "Colour", {Pass(0)});
    manyValues.mRuntimePasses.push_back({"r", std::vector<uint32_t>(65, 1)});
    tBoundConstantSet manyPairs = BoundSet();
    // One pair more than a set can hold. All the added pairs are copies of a valid one, so the
    // number is the sole reason to refuse the set.
    manyPairs.mPairs.resize(21, manyPairs.mPairs[0]);
    tBoundConstantSet badStage = BoundSet();
    badStage.mPairs[0].mStage = 3;
    tBytes hugeCount = CompiledShaderDefinitionBytes(Definition(COLOUR, "Colour", {Pass(0)}));
    // The lowest and highest of the count's four bytes are set, which read as little-endian gives
    // 0x7F0000FF, or 2130706687. That is still positive as a signed number, so a check for
    // negative counts would not catch it. The count has to be measured against the bytes that are
    // left.
    hugeCount[8] = 0xFF;  // the pass count
    hugeCount[11] = 0x7F;
    struct tCase {
        const char* mWhat;
        eShaderArchive mArchive;
        tBytes mBytes;
    };
    // The register cases go just past the end: 253 + 4 = 257 of 256 vertex registers, 224 + 1 =
    // 225 of 224 pixel registers and 15 + 2 = 17 of 16 integer registers.
    const tCase cases[] = {
        {"no passes", eShaderArchive::Definitions, CompiledShaderDefinitionBytes(Definition(COLOUR, "Colour", {}))},
        {"pass count past the entry", eShaderArchive::Definitions, hugeCount},
        {"65 runtime values", eShaderArchive::Definitions, CompiledShaderDefinitionBytes(manyValues)},
        {"no end marker", eShaderArchive::VertexDefinitions,
         vertexWith([](tCompiledVertexShaderDefinition& d) { d.mElements.pop_back(); })},
        {"unknown element type", eShaderArchive::VertexDefinitions,
         vertexWith([](tCompiledVertexShaderDefinition& d) { d.mElements[0].mType = 40; })},
        {"end marker inside", eShaderArchive::VertexDefinitions, vertexWith([](tCompiledVertexShaderDefinition& d) {
             // The proper marker at the end stays in place, so what is refused here is a marker
             // with further elements after it.
             d.mElements.insert(d.mElements.begin(), END_VERTEX_ELEMENT);
         })},
        {"vertex registers past 256", eShaderArchive::VertexDefinitions,
         vertexWith(
             [](tCompiledVertexShaderDefinition& d) { d.mDescriptorBlock.mDescriptors[0].mFirstRegister = 253; })},
        {"pixel registers past 224", eShaderArchive::PixelDefinitions,
         pixelWith([](tConstantDescriptor& d) { d.mFirstRegister = 224; })},
        {"integer registers past 16", eShaderArchive::PixelDefinitions, pixelWith([](tConstantDescriptor& d) {
             // The type has to change together with the range: registers 15 and 16 lie well within
             // the 224 of the descriptor's usual type and are out of range just for integers.
             d.mRegisterType = graphics::SHADER_REGISTER_INTEGER;
             d.mFirstRegister = 15;
             d.mRegisterCount = 2;
         })},
        {"unknown register type", eShaderArchive::PixelDefinitions,
         pixelWith([](tConstantDescriptor& d) { d.mRegisterType = 3; })},
        {"no components", eShaderArchive::PixelDefinitions,
         pixelWith([](tConstantDescriptor& d) { d.mComponentCount = 0; })},
        {"five components", eShaderArchive::PixelDefinitions,
         pixelWith([](tConstantDescriptor& d) { d.mComponentCount = 5; })},
        {"21 pairs", eShaderArchive::BoundConstantSets, BoundConstantSetBytes(manyPairs)},
        {"pair of stage 3", eShaderArchive::BoundConstantSets, BoundConstantSetBytes(badStage)},
        {"vertex program in the pixel archive", eShaderArchive::PixelShaders,
         ShaderProgramBytes(graphics::SHADER_PROGRAM_STAGE_VERTEX, "x")},
        {"no program header", eShaderArchive::VertexShaders, tBytes{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13}},
    };
    for (const tCase& c : cases) {
        cShaderArchives tables(Capacities(), &mDevice, &mDeclarations, &mConstants);
        EXPECT_FALSE(
            tables.LoadEntry(c.mArchive, "C0100E", c.mBytes.data(), static_cast<uint32_t>(c.mBytes.size()), false))
            << c.mWhat;
        // The counts of six tables are added up, so a record that was refused but left an entry in
        // any of them is noticed, whichever archive it came from.
        EXPECT_EQ(tables.GetDefinitions().GetCount() + tables.GetVertexDefinitions().GetCount() +
                      tables.GetPixelDefinitions().GetCount() + tables.GetBoundConstantSets().GetCount() +
                      tables.GetVertexShaders().GetCount() + tables.GetPixelShaders().GetCount(),
                  0)
            << c.mWhat;
    }
    EXPECT_TRUE(cAssertRecorder::Saw("num_value_pairs <= MAX_NUM_VALUE_PAIRS"));
    // Some refused vertex records have good elements and fail later, at their descriptors. They
    // must not leave a declaration in the shared manager either.
    EXPECT_EQ(mDeclarations.GetCount(), 0);
}

TEST_F(ShaderArchivesTest, AnArchiveStopsAtItsFirstUnreadableEntry) {
    testsupport::cTempFolder folder;
    const tBytes good = CompiledShaderDefinitionBytes(Definition(0x10, "first", {Pass(0)}));
    // A definition without passes is refused, which makes it the unreadable entry between two good
    // ones.
    const tBytes bad = CompiledShaderDefinitionBytes(Definition(0x20, "second", {}));
    const tBytes after = CompiledShaderDefinitionBytes(Definition(0x30, "third", {Pass(0)}));
    // The entry names are read as hexadecimal, so "10" is loaded under 0x10 and not under ten.
    ASSERT_TRUE(WriteShaderArchive(folder.File("sd.big"), {{"10", good}, {"20", bad}, {"30", after}}));
    cBigFile archive;
    ASSERT_TRUE(archive.Load(folder.File("sd.big").c_str(), MAP_RENDER_SHADERS, 0, MEM_TEMP));
    cShaderArchives tables(Capacities(), nullptr, nullptr, nullptr);
    testing::internal::CaptureStdout();
    EXPECT_FALSE(tables.LoadArchive(eShaderArchive::Definitions, archive));
    const std::string logged = testing::internal::GetCapturedStdout();
    EXPECT_NE(logged.find("entry 20 could not be read"), std::string::npos) << logged;
    // Loading is not undone on failure: the entry before the bad one stays usable, while the one
    // after it is never reached.
    EXPECT_NE(tables.FindDefinition(0x10), nullptr);
    EXPECT_EQ(tables.FindDefinition(0x30), nullptr);

    // A missing definition archive is the one the loader asserts on.
    const char* names[NUM_SHADER_ARCHIVES] = {};
    // No file is written at this path, and all seven names point to it, so any archive that is
    // loaded by name fails to open.
    const std::string missing = folder.File("none.big");
    for (const char*& name : names) name = missing.c_str();
    tables.SetArchiveNames(names);
    EXPECT_FALSE(tables.LoadArchive(eShaderArchive::Definitions));
    EXPECT_TRUE(cAssertRecorder::Saw("missing shaders did you just branch?"));
    EXPECT_FALSE(tables.LoadArchive(eShaderArchive::VertexShaders));
    // Two loads failed but one assertion was recorded, so the vertex shader archive reports its
    // failure by the return value alone.
    EXPECT_EQ(cAssertRecorder::Take().size(), 1u);
}

TEST_F(ShaderArchivesTest, ParticleTableTakesTheFirstMatchingPassAndSkipsFlagsOutOfRange) {
    cShaderArchives tables(Capacities(), nullptr, nullptr, nullptr);
    // The pair (3, 4) appears three times: twice in the first definition and once in the second.
    // That is what makes the order of the search visible.
    ASSERT_TRUE(LoadDefinition(tables, Definition(0x10, "a", {Pass(0, 1, 2), Pass(1, 3, 4), Pass(2, 3, 4)})));
    ASSERT_TRUE(LoadDefinition(tables, Definition(0x20, "b", {Pass(0, 3, 4), Pass(1, 5, 6)})));
    // Each record is a vertex hash, a pixel hash and the flags. Flags 2 first get pass 1 of 0x20
    // through (5, 6) and then pass 0 of 0x10 through (1, 2). 512 is one past the last slot, 511,
    // and (9, 9) belongs to no pass.
    const tBytes table = ParticleShaderTableBytes({{3, 4, 1}, {5, 6, 2}, {1, 2, 2}, {5, 6, 512}, {9, 9, 3}});
    // It is taken as the particle table because it has the reserved name and is flagged as the
    // last entry. The definitions are loaded beforehand, as the hash pairs are searched for in
    // their passes.
    ASSERT_TRUE(tables.LoadEntry(eShaderArchive::PixelShaders, cShaderArchives::PARTICLE_SHADER_TABLE_NAME,
                                 table.data(), static_cast<uint32_t>(table.size()), true));
    struct tCase {
        int32_t mFlags, mDefinition, mPass;
    };
    const tCase cases[] = {
        {1, 0x10, 1},  // the first definition in table order, its first matching pass
        {2, 0x10, 0},  // listed twice: the later record wins
        {3, -1, -1},   // nothing matches
        {0, -1, -1},  {511, -1, -1},
    };
    for (const tCase& c : cases) {
        EXPECT_EQ(tables.GetParticleShaderPass(c.mFlags).mDefinitionId, c.mDefinition) << c.mFlags;
        EXPECT_EQ(tables.GetParticleShaderPass(c.mFlags).mPass, c.mPass) << c.mFlags;
    }
    // Comparing the whole list shows that the flags out of range raise one assertion and that the
    // pair without a matching pass raises none.
    EXPECT_EQ(
        cAssertRecorder::Take(),
        std::vector<std::string>{"flags < PARTICLE_SHADER_PASS_TABLE_SIZE && \"Invalid particle feature flag(s)\""});

    // A last entry of another name is asserted and is no table: it is read as the pixel program it is.
    const tBytes program = ShaderProgramBytes(graphics::SHADER_PROGRAM_STAGE_PIXEL, "x");
    cShaderArchives other(Capacities(), nullptr, nullptr, nullptr);
    EXPECT_TRUE(other.LoadEntry(eShaderArchive::PixelShaders, "4000", program.data(),
                                static_cast<uint32_t>(program.size()), true));
    EXPECT_TRUE(cAssertRecorder::Saw("The particle shader pass table must be the last entry"));
    EXPECT_EQ(other.GetPixelShaders().GetCount(), 1);
    // Checks all the slots, so a program wrongly read as table records would show wherever it had
    // written.
    for (int32_t flags = 0; flags < cShaderArchives::PARTICLE_SHADER_PASS_TABLE_SIZE; ++flags)
        ASSERT_EQ(other.GetParticleShaderPass(flags).mDefinitionId, -1);
}

TEST_F(ShaderArchivesTest, BoundSetsAreSharedByHashAndKeepTheirValues) {
    testsupport::cTempFolder folder;
    const tBytes set = BoundConstantSetBytes(BoundSet());
    // The model has one set the shader archive loads as well, 0x5000, and one of its own, 0x6000,
    // with the same content. Sets are shared by hash and not by content, so two are kept.
    ASSERT_TRUE(WriteShaderArchive(folder.File("model.big"), {{"5000", set}, {"6000", set}}));
    cBigFile model;
    ASSERT_TRUE(model.Load(folder.File("model.big").c_str(), MAP_RENDER_SHADERS, 0, MEM_TEMP));

    cShaderArchives tables(Capacities(), nullptr, nullptr, &mConstants);
    // This load takes the first reference to 0x5000. It stands for the shader archive's own hold
    // on the set, which must survive all the loading and unloading of models below.
    ASSERT_TRUE(Load(tables, eShaderArchive::BoundConstantSets, 0x5000, set));
    int32_t taken = 0;
    ASSERT_TRUE(tables.LoadBoundConstantSets(model, &taken));
    // Counts the references taken and not the sets created: 0x5000 was there already and just
    // gained a reference, yet it counts. The number has to be kept, because unloading needs it.
    EXPECT_EQ(taken, 2);
    cBoundShaderConstantSetManager& sets = tables.GetBoundConstantSets();
    EXPECT_EQ(sets.GetCount(), 2);
    const int32_t shared = sets.FindHandle(0x5000);
    EXPECT_EQ(sets.GetObject(shared).GetRefCount(), 2);

    const cHWBoundShaderConstantSet& loaded = sets.GetObject(shared);
    EXPECT_STREQ(loaded.GetName(), "material");
    ASSERT_EQ(loaded.GetPairCount(), 2);
    const tBoundShaderConstantPair& tint = *loaded.GetPair(0);
    EXPECT_EQ(tint.mConstantIndex, mConstants.FindConstantIndex(HashTextCrc("gTint")));
    // One register of four words fits inside the pair, so there is no block and no heap use.
    EXPECT_EQ(tint.mValue.mInline[3], 4u);
    EXPECT_EQ(tint.mValue.mBlock, nullptr);
    const tBoundShaderConstantPair& matrix = *loaded.GetPair(1);
    EXPECT_EQ(matrix.mStage, SHADER_STAGE_VERTEX);
    ASSERT_NE(matrix.mValue.mBlock, nullptr);
    EXPECT_EQ(matrix.mValue.mBlockBytes, 32u);
    // The heap hands out blocks on 32-byte boundaries. The last of the eight words is then at byte
    // 7 x 4 = 28.
    EXPECT_EQ(reinterpret_cast<uintptr_t>(matrix.mValue.mBlock) % 32, 0u);
    uint32_t last = 0;
    std::memcpy(&last, matrix.mValue.mBlock + 28, 4);
    EXPECT_EQ(last, 17u);
    EXPECT_EQ(sets.GetHeapUsed(), 64u);  // two sets of one 32-byte block

    // Releases as many of the model's entries as were taken. 0x6000 drops to no references and
    // gives its 32 bytes back, while 0x5000 falls from 2 to 1 and stays.
    tables.UnloadBoundConstantSets(model, taken);
    EXPECT_EQ(sets.GetObject(shared).GetRefCount(), 1);
    EXPECT_EQ(sets.GetCount(), 1);
    EXPECT_EQ(sets.GetHeapUsed(), 32u);

    // A set the load refuses ends it: neither it nor the known set after it took a reference, so their
    // release leaves the shader archive's reference alone.
    const tBytes broken(set.begin(), set.begin() + 6);
    // The broken set comes first and the known one second, so a load that skipped the bad entry
    // and went on would take a reference to 0x5000.
    ASSERT_TRUE(WriteShaderArchive(folder.File("broken.big"), {{"7000", broken}, {"5000", set}}));
    cBigFile brokenModel;
    ASSERT_TRUE(brokenModel.Load(folder.File("broken.big").c_str(), MAP_RENDER_SHADERS, 0, MEM_TEMP));
    EXPECT_FALSE(tables.LoadBoundConstantSets(brokenModel, &taken));
    // The variable still held 2 from the first model, so the load resets it even when it fails.
    // Had the old number stayed, the unload below would release references that this model never
    // took.
    EXPECT_EQ(taken, 0);
    EXPECT_EQ(sets.GetObject(shared).GetRefCount(), 1);
    tables.UnloadBoundConstantSets(brokenModel, taken);
    // The handle is checked again before it is used: if the set had been released and loaded anew,
    // it might sit in another slot.
    ASSERT_EQ(sets.FindHandle(0x5000), shared);
    EXPECT_EQ(sets.GetObject(shared).GetRefCount(), 1);
    EXPECT_EQ(sets.GetCount(), 1);

    // Without a heap no set is loaded; a heap too small refuses the set whose values do not fit.
    cShaderArchives noHeap(Capacities(0), nullptr, nullptr, nullptr);
    EXPECT_FALSE(Load(noHeap, eShaderArchive::BoundConstantSets, 0x5000, set));
    // The tint needs no heap, but the matrix needs 32 bytes and 16 are there. The whole set is
    // refused, and no set with just its first pair remains.
    cShaderArchives smallHeap(Capacities(16), nullptr, nullptr, nullptr);
    EXPECT_FALSE(Load(smallHeap, eShaderArchive::BoundConstantSets, 0x5000, set));
    EXPECT_EQ(smallHeap.GetBoundConstantSets().GetCount(), 0);
}

// Boolean values take a byte (or one a register) and pad: what follows them is read from its own word.
TEST_F(ShaderArchivesTest, ValuesFollowTheirEncodingWhateverComesBefore) {
    // The integer pair follows a boolean of one register and then one of three, so wrong padding
    // after either length would shift the 7 and 9 that are read next.
    tBoundConstantSet set;
    set.mName = "flags";
    tBoundConstantPair flag;
    flag.mRegisterType = graphics::SHADER_REGISTER_BOOLEAN;
    flag.mComponentCount = 1;
    flag.mValue.mWords = {1};
    tBoundConstantPair flags = flag;
    flags.mRegisterCount = 3;
    flags.mValue.mWords = {1, 0, 1};
    tBoundConstantPair counts;
    counts.mRegisterType = graphics::SHADER_REGISTER_INTEGER;
    counts.mComponentCount = 2;
    counts.mValue.mWords = {7, 9};
    set.mPairs = {flag, counts, flags, counts};
    cShaderArchives tables(Capacities(), nullptr, nullptr, nullptr);
    ASSERT_TRUE(Load(tables, eShaderArchive::BoundConstantSets, 0x5000, BoundConstantSetBytes(set)));
    const cHWBoundShaderConstantSet& loaded =
        tables.GetBoundConstantSets().GetObject(tables.GetBoundConstantSets().FindHandle(0x5000));
    ASSERT_EQ(loaded.GetPairCount(), 4);
    EXPECT_EQ(loaded.GetPair(0)->mValue.mInline[0], 1u);
    EXPECT_EQ(loaded.GetPair(1)->mValue.mInline[0], 7u);
    EXPECT_EQ(loaded.GetPair(1)->mValue.mInline[1], 9u);
    // Three registers of one boolean take three bytes, one each, and not three words. As more than
    // one register is covered, they are in a block like the matrix of the sample set.
    ASSERT_EQ(loaded.GetPair(2)->mValue.mBlockBytes, 3u);
    EXPECT_EQ(loaded.GetPair(2)->mValue.mBlock[0], 1u);
    EXPECT_EQ(loaded.GetPair(2)->mValue.mBlock[1], 0u);
    EXPECT_EQ(loaded.GetPair(2)->mValue.mBlock[2], 1u);
    EXPECT_EQ(loaded.GetPair(3)->mValue.mInline[1], 9u);

    // A tweakable descriptor keeps its kind, its three values and its name.
    tCompiledPixelShaderDefinition pixel = PixelDefinition();
    tConstantDescriptor& glow = pixel.mDescriptorBlock.mDescriptors[0];
    glow.mTweakable = true;
    // With three components each of the three values is three words long. The nine numbers all
    // differ, and the checks look at another place in each value, so a wrong length or a mixed-up
    // order shows.
    glow.mComponentCount = 3;
    glow.mTweakableParameter.mKind = 5;
    glow.mTweakableParameter.mDefault.mWords = {1, 2, 3};
    glow.mTweakableParameter.mMinimum.mWords = {4, 5, 6};
    glow.mTweakableParameter.mMaximum.mWords = {7, 8, 9};
    glow.mTweakableParameter.mName = "glow";
    pixel.mDescriptorBlock.mTrailingValue = 0x1234;
    ASSERT_TRUE(
        Load(tables, eShaderArchive::PixelDefinitions, PIXEL_DEFINITION, CompiledPixelShaderDefinitionBytes(pixel)));
    const cCompiledPixelShaderDefinition& definition =
        tables.GetPixelDefinitions().GetObject(tables.GetPixelDefinitions().FindHandle(PIXEL_DEFINITION));
    const tShaderTweakableParameter& parameter = definition.GetDescriptor(0)->mTweakableParameter;
    EXPECT_EQ(parameter.mKind, 5u);
    EXPECT_EQ(parameter.mDefault.mInline[2], 3u);
    EXPECT_EQ(parameter.mMinimum.mInline[0], 4u);
    EXPECT_EQ(parameter.mMaximum.mInline[1], 8u);
    EXPECT_STREQ(parameter.mName, "glow");
    EXPECT_EQ(definition.GetTrailingValue(), 0x1234u);
}

TEST_F(ShaderArchivesTest, VertexDefinitionOfAPassFallsBackToTheFirstRecord) {
    // With no vertex definitions at all there is no first record to fall back on, so null is a
    // possible answer and callers have to allow for it.
    cShaderArchives empty(Capacities(), nullptr, nullptr, nullptr);
    ASSERT_TRUE(LoadDefinition(empty, Definition(COLOUR, "Colour", {Pass(0)})));
    EXPECT_EQ(empty.GetVertexShaderDefinition(COLOUR, 0), nullptr);  // an empty table has no record 0
    EXPECT_EQ(empty.GetVertexShaderDefinition(0xBAD, 0), nullptr);
    EXPECT_TRUE(cAssertRecorder::Saw("Must have valid vertex shader definition."));
    cAssertRecorder::Clear();

    cShaderArchives tables(Capacities(), nullptr, nullptr, nullptr);
    // The definition 0x77 is loaded first to become record 0. The one the pass names comes second,
    // so the right answer and the fallback are different pointers although their content is the
    // same.
    ASSERT_TRUE(
        Load(tables, eShaderArchive::VertexDefinitions, 0x77, CompiledVertexShaderDefinitionBytes(VertexDefinition())));
    ASSERT_TRUE(Load(tables, eShaderArchive::VertexDefinitions, VERTEX_DEFINITION,
                     CompiledVertexShaderDefinitionBytes(VertexDefinition())));
    // Pass 0 names a loaded definition, pass 1 has the hash 0xFFFFFFFF and pass 2 a hash that no
    // definition has. The last two both end at record 0 but raise different assertions.
    ASSERT_TRUE(LoadDefinition(tables, Definition(COLOUR, "Colour", {Pass(0), Pass(1, 0xFFFFFFFFu), Pass(2, 0x999)})));
    tables.Link(false);
    const cCompiledVertexShaderDefinition* first = tables.GetVertexDefinitions().GetRecord(0);
    EXPECT_EQ(tables.GetVertexShaderDefinition(COLOUR, 0),
              tables.GetVertexDefinitions().GetRecord(tables.GetVertexDefinitions().FindHandle(VERTEX_DEFINITION)));
    EXPECT_EQ(tables.GetVertexShaderDefinition(COLOUR, 1), first);
    EXPECT_TRUE(cAssertRecorder::Saw("Must have valid vertex shader definition hash name."));
    EXPECT_EQ(tables.GetVertexShaderDefinition(COLOUR, 2), first);
    EXPECT_TRUE(cAssertRecorder::Saw("Must have valid vertex shader definition.\""));
    // A pass number the definition does not have and an id that is not loaded take the same
    // fallback, so once the table has a record the answer is not null in any of these cases.
    EXPECT_EQ(tables.GetVertexShaderDefinition(COLOUR, 7), first);  // not one of its passes
    EXPECT_EQ(tables.GetVertexShaderDefinition(0xBAD, 0), first);
}

}  // namespace
