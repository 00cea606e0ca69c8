/*
 * Follows stacked constant values into the registers of a null device. A test pushes a set and
 * makes its node active; the uploader then walks a shader's descriptors, finds the current values
 * through the registry and writes them, and the recorded uploads are read back. The same path is
 * run with viewport overrides, with bound constant sets loaded from bytes, and with descriptors
 * taken from compiled definitions. The closing tests cover sources of constant data: the render
 * library's own sets, UV offsets, constant blocks and texture ranges.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "library/renderlib/common/renderlibshaderconstantmanager.h"
#include "library/renderlib/common/renderobject.h"
#include "library/renderlib/common/shaderconstantset.h"
#include "library/renderlib/common/texturerangeconstants.h"
#include "library/renderlib/nextgen/hwboundshaderconstantset.h"
#include "library/renderlib/nextgen/hwcompiledshaderdefinition.h"
#include "library/renderlib/nextgen/shaderarchives.h"
#include "library/renderlib/nextgen/shaderconstantmanager.h"
#include "library/renderlib/testing/rendertesting.h"
#include "library/systemlib/common/hash.h"
#include "library/systemlib/testing/testsupport.h"
#include "tools/shaderbuild/shaderarchive.h"

namespace {

using testsupport::cAssertRecorder;
using tUpload = graphics::cNullDevice::tConstantUpload;

constexpr const char* MISSING_ASSERTION = "Shader requested functional constant, but it wasn't set on this node.";

// Uploads are recorded as raw 32-bit words. Copying the bytes reads them back as floats without a
// pointer cast that the language leaves undefined: 0x40000000 gives 2.0f.
float Float(uint32_t bits) {
    float value = 0.0f;
    std::memcpy(&value, &bits, sizeof(value));
    return value;
}

// The render object's registry, submit stack and draw-side uploader on the null device; the registry
// reads the submit stack's nodes so that a test can apply what it has just pushed.
class ShaderConstantUploadTest : public ::testing::Test {
protected:
    void SetUp() override {
        cAssertRecorder::Clear();
        ASSERT_TRUE(mObject.IsCreated());
        mRender = &cSubmitRender::Instance();
        mStack = mRender->GetShaderConstantSetStack();
        mRegistry = mRender->GetShaderConstantNameRegistry();
        mUploader = static_cast<cDrawRender*>(mRender)->GetShaderConstantManager();
        ASSERT_NE(mUploader, nullptr);
        mRegistry->SetDrawStack(mStack);
        // Taking the uploads also empties the record, so whatever creation wrote does not count
        // towards a test.
        mObject.Device().TakeConstantUploads();
    }
    void TearDown() override {
        // Clears the active node and the register cache before the stack they refer to is emptied.
        mUploader->ResetFrame();
        while (mStack->GetDepth() > 0) mStack->Pop(SCSID_VSH0);
        cAssertRecorder::Clear();
    }

    int32_t Index(const char* name) { return mRegistry->GetConstantIndex(HashTextCrc(name)); }
    // Pushes a set of (constant, value) pairs and makes its node the active one.
    void Push(std::initializer_list<std::pair<const char*, const COORD4*>> pairs) {
        mStack->BeginSet(__FILE__, __LINE__);
        for (const auto& [name, value] : pairs) mStack->SetConstant(HashTextCrc(name), Index(name), 1, value);
        mStack->Push(mStack->EndSet(), SCSID_VSH0);
        // The uploader is given the node, not the set's handle, so the top node has to be read
        // straight after the push.
        mUploader->SetStackNode(static_cast<uint32_t>(mStack->GetTopNode()));
    }
    // The defaults describe one float register in use. Filling a descriptor registers its name,
    // but the registry learns of the descriptor itself only when it is applied, and then keeps its
    // address: it has to outlive later lookups through that constant.
    void Declare(tShaderConstantDescriptor& descriptor, const char* name, uint32_t first, uint32_t registers = 1,
                 uint32_t type = SHADER_REGISTER_FLOAT, uint8_t used = 1) {
        descriptor.mNameHash = HashTextCrc(name);
        descriptor.mConstantIndex = Index(name);
        descriptor.mFirstRegister = first;
        descriptor.mRegisterCount = registers;
        descriptor.mRegisterType = type;
        descriptor.mUsed = used;
    }
    // Returns what was written since the last call and starts a new record, so consecutive calls
    // do not overlap.
    std::vector<tUpload> Uploads() { return mObject.Device().TakeConstantUploads(); }

    rendertesting::cNullRenderObject mObject;
    cSubmitRender* mRender = nullptr;
    cShaderConstantSetStack* mStack = nullptr;
    cShaderConstantNameRegistry* mRegistry = nullptr;
    cShaderConstantManager* mUploader = nullptr;
    const COORD4 mA{1, 2, 3, 4}, mB{5, 6, 7, 8}, mViewport{9, 9, 9, 9};
};

TEST_F(ShaderConstantUploadTest, DeclaredConstantsGoToTheirRegistersAndUnusedOnesAreNotLookedUp) {
    Push({{"gTint", &mA}});
    tShaderConstantDescriptor descriptors[2];
    Declare(descriptors[0], "gTint", 5);
    Declare(descriptors[1], "gNeverSet", 6, 1, SHADER_REGISTER_FLOAT, 0);
    // gNeverSet has no value anywhere on the chain. Its descriptor is marked unused, so the gap
    // raises no assertion and writes nothing.
    mUploader->ApplyVertexConstants(descriptors, 2, nullptr, 0x1234);
    const std::vector<tUpload> uploads = Uploads();
    ASSERT_EQ(uploads.size(), 1u);
    EXPECT_EQ(uploads[0].mStage, 1u);
    EXPECT_EQ(uploads[0].mRegister, 5u);
    EXPECT_EQ(uploads[0].mCount, 1u);
    EXPECT_EQ(Float(uploads[0].mValues[3]), 4.0f);
    // Unused, yet remembered as the constant's last reader.
    EXPECT_EQ(mRegistry->GetLastReader(Index("gNeverSet")), &descriptors[1]);
    EXPECT_EQ(cAssertRecorder::Count(), 0u);
}

// The key is the pair of shader hash and constant. Of the three calls the second repeats the
// first, so two assertions are left: one for 0xABC, one for 0xDEF. A constant without a value is
// not uploaded as zeros, it is skipped.
TEST_F(ShaderConstantUploadTest, AMissingValueIsReportedOncePerShaderAndConstant) {
    Push({{"gTint", &mA}});
    tShaderConstantDescriptor descriptor;
    Declare(descriptor, "gAbsent", 3);
    testing::internal::CaptureStdout();
    mUploader->ApplyPixelConstants(&descriptor, 1, nullptr, 0xABC);
    mUploader->ApplyPixelConstants(&descriptor, 1, nullptr, 0xABC);
    mUploader->ApplyPixelConstants(&descriptor, 1, nullptr, 0xDEF);
    const std::string log = testing::internal::GetCapturedStdout();
    char expected[96];
    std::snprintf(expected, sizeof(expected), "shader_hash=0xabc, shader_constant_hash=0x%x\n", HashTextCrc("gAbsent"));
    EXPECT_NE(log.find(expected), std::string::npos) << log;
    EXPECT_EQ(cAssertRecorder::Count(), 2u);
    EXPECT_TRUE(cAssertRecorder::Saw(MISSING_ASSERTION));
    EXPECT_TRUE(Uploads().empty());
}

TEST_F(ShaderConstantUploadTest, PixelFloatsAtTheSameNodeUploadOnceUntilTheFrameEnds) {
    Push({{"gTint", &mA}, {"gFlags", &mB}});
    tShaderConstantDescriptor descriptors[2];
    Declare(descriptors[0], "gTint", 2);
    Declare(descriptors[1], "gFlags", 0, 1, SHADER_REGISTER_INTEGER);
    // Two descriptors applied twice would make four uploads. The second pass leaves out the float,
    // whose value at register 2 has not changed, so 2 + 1 = 3 remain.
    mUploader->ApplyPixelConstants(descriptors, 2, nullptr, 1);
    mUploader->ApplyPixelConstants(descriptors, 2, nullptr, 1);
    // The float once; integers every time.
    std::vector<tUpload> uploads = Uploads();
    ASSERT_EQ(uploads.size(), 3u);
    EXPECT_EQ(uploads[0].mType, 0u);
    EXPECT_EQ(uploads[1].mType, 1u);
    EXPECT_EQ(uploads[2].mType, 1u);
    // The cache holds the address of the value last written to a register, not its contents.
    EXPECT_EQ(mUploader->GetCachedRegister(2), reinterpret_cast<uintptr_t>(&mA));
    // The vertex stage has no cache.
    mUploader->ApplyVertexConstants(descriptors, 1, nullptr, 3);
    mUploader->ApplyVertexConstants(descriptors, 1, nullptr, 3);
    EXPECT_EQ(Uploads().size(), 2u);
    // ResetFrame forgets the node, so it is kept here to be set again. With the cache emptied as
    // well, the same value at the same node goes out once more.
    const int32_t node = mUploader->GetStackNode();
    mUploader->ResetFrame();
    EXPECT_EQ(mUploader->GetStackNode(), -1);
    EXPECT_EQ(mUploader->GetCachedRegister(2), 0u);
    mUploader->SetStackNode(static_cast<uint32_t>(node));
    mUploader->ApplyPixelConstants(descriptors, 1, nullptr, 1);
    EXPECT_EQ(Uploads().size(), 1u);
    mUploader->SetStackNode(cShaderConstantManager::NO_STACK_NODE);
    EXPECT_EQ(mUploader->GetStackNode(), -1);
}

TEST_F(ShaderConstantUploadTest, ViewportPairsOverrideThePixelStageOnly) {
    Push({{"gTint", &mA}});
    tShaderConstantDescriptor descriptor;
    Declare(descriptor, "gTint", 1);
    tShaderConstantSetPair storage[4];
    cShaderConstantSet viewport(storage, 4);
    // The viewport set lives in local storage and is not pushed on the stack; the uploader is only
    // lent a pointer, which SetViewportPairs(nullptr) withdraws before the storage goes.
    viewport.AddPair(HashTextCrc("gTint"), 1, &mViewport, Index("gTint"));
    mUploader->SetViewportPairs(&viewport);
    mUploader->ApplyVertexConstants(&descriptor, 1, nullptr, 1);
    mUploader->ApplyPixelConstants(&descriptor, 1, nullptr, 2);
    // The node is unchanged, but register 1 now holds the viewport's value, whose address differs
    // from mA's. So the stacked value is written again instead of being skipped as cached.
    mUploader->SetViewportPairs(nullptr);
    mUploader->ApplyPixelConstants(&descriptor, 1, nullptr, 2);
    const std::vector<tUpload> uploads = Uploads();
    ASSERT_EQ(uploads.size(), 3u);
    EXPECT_EQ(Float(uploads[0].mValues[0]), 1.0f);  // vertex: the stacked value
    EXPECT_EQ(Float(uploads[1].mValues[0]), 9.0f);  // pixel, in the viewport
    EXPECT_EQ(Float(uploads[2].mValues[0]), 1.0f);  // pixel, another viewport
    EXPECT_EQ(mRegistry->GetCurrentValue(Index("gTint")), &mA);
}

// A block is written whole or not at all. At 222, four registers would end at 226, past 224, and
// the two that fit are not written either; at 252 they end at exactly 256, which is allowed.
TEST_F(ShaderConstantUploadTest, RegistersOutsideTheirFileAreNotWritten) {
    const COORD4 block[4] = {mA, mA, mA, mA};
    mStack->BeginSet(__FILE__, __LINE__);
    mStack->SetConstant(HashTextCrc("gBones"), Index("gBones"), 4, block);
    mStack->Push(mStack->EndSet(), SCSID_VSH0);
    mUploader->SetStackNode(static_cast<uint32_t>(mStack->GetTopNode()));
    tShaderConstantDescriptor descriptor;
    Declare(descriptor, "gBones", 222, 4);  // the pixel float file ends at 224
    mUploader->ApplyPixelConstants(&descriptor, 1, nullptr, 1);
    EXPECT_TRUE(Uploads().empty());
    Declare(descriptor, "gBones", 252, 4);  // the vertex file holds 256
    mUploader->ApplyVertexConstants(&descriptor, 1, nullptr, 1);
    EXPECT_EQ(Uploads().size(), 1u);
}

// A bound pair is given a value but no register number: it finds its register through the
// descriptor that last read the constant. That makes a declaration necessary, and a pair such as
// gUnread that no shader declared has nowhere to go.
TEST_F(ShaderConstantUploadTest, BoundSetsUploadThroughTheirConstantsLastReader) {
    shaderbuild::tBoundConstantSet source;
    source.mName = "material";
    shaderbuild::tBoundConstantPair tint;
    tint.mNameHash = HashTextCrc("gTint");
    // Float values are given as bits: 0x3F800000 is 1.0 and 0x40000000 is 2.0, so the register
    // reads 1, 0, 0, 2.
    tint.mValue.mWords = {0x3F800000u, 0, 0, 0x40000000u};
    shaderbuild::tBoundConstantPair fade;
    fade.mNameHash = HashTextCrc("gFade");
    fade.mRegisterType = graphics::SHADER_REGISTER_BOOLEAN;
    fade.mComponentCount = 1;
    fade.mValue.mWords = {7};
    shaderbuild::tBoundConstantPair unread;
    unread.mNameHash = HashTextCrc("gUnread");
    unread.mValue.mWords = {1, 2, 3, 4};
    shaderbuild::tBoundConstantPair vertex = tint;
    vertex.mStage = graphics::SHADER_PROGRAM_STAGE_VERTEX;
    source.mPairs = {tint, fade, unread, vertex};
    const std::vector<uint8_t> bytes = shaderbuild::BoundConstantSetBytes(source);
    cBoundShaderConstantSetManager sets(4, 4096);
    tShaderLoadContext context;
    context.mConstants = mRegistry;
    const int32_t handle = sets.LoadSet(1, bytes.data(), static_cast<uint32_t>(bytes.size()), context);
    ASSERT_NE(handle, -1);
    const cHWBoundShaderConstantSet* set = sets.GetRecord(handle);
    ASSERT_NE(set, nullptr);

    // Makes a node active that holds neither gTint nor gFade, so a value uploaded for them can
    // only come from the bound set.
    Push({{"gOther", &mA}});
    tShaderConstantDescriptor descriptors[2];
    // Being marked unused, the descriptor does not ask the stack for a value, so no missing one is
    // reported. Applying it still makes it the constant's last reader, which gives the bound pair
    // register 7.
    Declare(descriptors[0], "gTint", 7, 1, SHADER_REGISTER_FLOAT, 0);
    Declare(descriptors[1], "gFade", 3, 1, SHADER_REGISTER_BOOLEAN, 0);
    mUploader->ApplyPixelConstants(descriptors, 2, set, 1);
    mUploader->ApplyPixelConstants(descriptors, 2, set, 1);
    const std::vector<tUpload> uploads = Uploads();
    // The float goes once (cached by the entry's address), the boolean every time as 1; the pair no
    // shader declared and the vertex pair stay out of the pixel stage.
    ASSERT_EQ(uploads.size(), 3u);
    EXPECT_EQ(uploads[0].mRegister, 7u);
    EXPECT_EQ(Float(uploads[0].mValues[3]), 2.0f);
    EXPECT_EQ(uploads[1].mType, 2u);
    EXPECT_EQ(uploads[1].mValues, std::vector<uint32_t>{1u});
    EXPECT_EQ(uploads[2].mType, 2u);
    sets.UnloadSet(1);
}

TEST_F(ShaderConstantUploadTest, ABoundBooleanBlockReadAsFloatsIsNotUploaded) {
    // Two boolean registers are stored as two bytes; a shader declaring the name as two float registers
    // would read 32 bytes from them.
    shaderbuild::tBoundConstantSet source;
    source.mName = "flags";
    shaderbuild::tBoundConstantPair flags;
    flags.mNameHash = HashTextCrc("gFlags");
    flags.mRegisterType = graphics::SHADER_REGISTER_BOOLEAN;
    flags.mComponentCount = 1;
    flags.mRegisterCount = 2;
    flags.mValue.mWords = {1, 1};
    source.mPairs = {flags};
    const std::vector<uint8_t> bytes = shaderbuild::BoundConstantSetBytes(source);
    cBoundShaderConstantSetManager sets(4, 4096);
    tShaderLoadContext context;
    context.mConstants = mRegistry;
    const int32_t handle = sets.LoadSet(1, bytes.data(), static_cast<uint32_t>(bytes.size()), context);
    ASSERT_NE(handle, -1);

    Push({{"gOther", &mA}});
    tShaderConstantDescriptor descriptor;
    // Two registers on both sides, so the counts agree and only the type tells them apart: 2 x 16
    // bytes wanted, 2 stored.
    Declare(descriptor, "gFlags", 10, 2, SHADER_REGISTER_FLOAT, 0);
    mUploader->ApplyPixelConstants(&descriptor, 1, sets.GetRecord(handle), 1);
    EXPECT_TRUE(Uploads().empty());
    sets.UnloadSet(1);
}

// The definitions are tied together by hash: shader id and pass number lead to a pass, the pass
// names vertex definition 0x1000 and pixel definition 0x2000, and each of those holds the
// descriptors to apply. The program hashes 0x3000 and 0x4000 get no entry here, as uploading
// constants needs only the definitions.
TEST_F(ShaderConstantUploadTest, AShaderPassUploadsWhatItsCompiledDefinitionsDeclare) {
    using shaderbuild::CompiledPixelShaderDefinitionBytes;
    using shaderbuild::CompiledShaderDefinitionBytes;
    using shaderbuild::CompiledVertexShaderDefinitionBytes;
    using shaderbuild::END_VERTEX_ELEMENT;
    using shaderbuild::HashEntryName;
    using shaderbuild::tBytes;
    using shaderbuild::tCompiledPixelShaderDefinition;
    using shaderbuild::tCompiledShaderDefinition;
    using shaderbuild::tCompiledShaderPass;
    using shaderbuild::tCompiledVertexShaderDefinition;
    using shaderbuild::tConstantDescriptor;
    cShaderArchives& archives = *mRender->GetShaderArchives();
    // An entry is named after its hash, so the hash passed here has to equal the one by which a
    // pass or a caller refers to it.
    auto load = [&](eShaderArchive archive, uint32_t hash, const tBytes& bytes) {
        return archives.LoadEntry(archive, HashEntryName(hash).c_str(), bytes.data(),
                                  static_cast<uint32_t>(bytes.size()), false);
    };
    tConstantDescriptor matrix;
    matrix.mName = "gWorldViewProj";
    matrix.mNameHash = HashTextCrc("gWorldViewProj");
    matrix.mFirstRegister = 8;
    matrix.mRegisterCount = 4;
    tCompiledVertexShaderDefinition vertex;
    vertex.mElements = {{0, 0, graphics::D3DDECLTYPE_FLOAT3, 0, graphics::D3DDECLUSAGE_POSITION, 0},
                        END_VERTEX_ELEMENT};
    vertex.mDescriptorBlock.mProgramHash = 0x3000;
    vertex.mDescriptorBlock.mDescriptors = {matrix};
    tConstantDescriptor colour = matrix;
    colour.mName = "gColour";
    colour.mNameHash = HashTextCrc("gColour");
    colour.mFirstRegister = 0;
    colour.mRegisterCount = 1;
    tCompiledPixelShaderDefinition pixel;
    pixel.mDescriptorBlock.mProgramHash = 0x4000;
    pixel.mDescriptorBlock.mDescriptors = {colour};
    tCompiledShaderPass pass;
    pass.mVertexShaderDefinitionHash = 0x1000;
    pass.mPixelShaderDefinitionHash = 0x2000;
    tCompiledShaderDefinition definition;
    definition.mId = 0xC0100E;
    definition.mName = "Colour";
    definition.mPasses = {pass};
    ASSERT_TRUE(load(eShaderArchive::VertexDefinitions, 0x1000, CompiledVertexShaderDefinitionBytes(vertex)));
    ASSERT_TRUE(load(eShaderArchive::PixelDefinitions, 0x2000, CompiledPixelShaderDefinitionBytes(pixel)));
    ASSERT_TRUE(load(eShaderArchive::Definitions, 0xC0100E, CompiledShaderDefinitionBytes(definition)));
    archives.Link(false);

    const COORD4 rows[4] = {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}};
    mStack->BeginSet(__FILE__, __LINE__);
    mStack->SetConstant(HashTextCrc("gWorldViewProj"), Index("gWorldViewProj"), 4, rows);
    mStack->SetConstant(HashTextCrc("gColour"), Index("gColour"), 1, &mB);
    mStack->Push(mStack->EndSet(), SCSID_VSH0);
    // An unknown shader id and a pass number past the single pass both return false. The total of
    // two uploads below shows that neither wrote anything.
    EXPECT_FALSE(static_cast<cDrawRender*>(mRender)->ApplyShaderConstants(0xBAD, 0, mStack->GetTopNode(), -1));
    EXPECT_FALSE(static_cast<cDrawRender*>(mRender)->ApplyShaderConstants(0xC0100E, 1, mStack->GetTopNode(), -1));
    ASSERT_TRUE(static_cast<cDrawRender*>(mRender)->ApplyShaderConstants(0xC0100E, 0, mStack->GetTopNode(), -1));
    const std::vector<tUpload> uploads = Uploads();
    ASSERT_EQ(uploads.size(), 2u);
    EXPECT_EQ(uploads[0].mStage, 1u);
    EXPECT_EQ(uploads[0].mRegister, 8u);
    EXPECT_EQ(uploads[0].mCount, 4u);
    EXPECT_EQ(Float(uploads[0].mValues[15]), 1.0f);
    EXPECT_EQ(uploads[1].mStage, 2u);
    EXPECT_EQ(uploads[1].mRegister, 0u);
    EXPECT_EQ(Float(uploads[1].mValues[0]), 5.0f);
}

TEST_F(ShaderConstantUploadTest, RenderLibrarySetsCarryTheirConstantsUnderTheirIds) {
    using rendertesting::LastPushedConstant;
    cRenderLibShaderConstantManager& sets = *mRender->GetRenderLibShaderConstantManager();
    EXPECT_EQ(mRender->PushTransparencyParameters(COORD4{1, 2, 3, 4}), 1);
    EXPECT_EQ(*LastPushedConstant("gTransparencyParameters"), (COORD4{1, 2, 3, 4}));
    EXPECT_EQ(sets.PushFinalGamma(2.2f), 2);
    EXPECT_EQ(*LastPushedConstant("gFinalGammaParameters"), (COORD4{2.2f, 0, 0, 0}));
    MATRIX44 matrix;
    // Each element holds its own index, so the last row must read 12 to 15 when the matrix is
    // spread over four registers.
    for (int32_t i = 0; i < 16; ++i) matrix.m[i] = static_cast<float>(i);
    const float a[2] = {0.25f, 0.5f}, b[2] = {0.75f, 1.0f};
    // One push carries both constants: a and b share a register as xy and zw, and the matrix takes
    // four. The set goes under the id that PopAndReleaseDebugRect pops with, so the two calls
    // belong together.
    sets.PushMirrorTexCoords(a, b, matrix);
    EXPECT_EQ(mStack->GetDepth(), 3);
    EXPECT_EQ(*LastPushedConstant("gUVOffset01"), (COORD4{0.25f, 0.5f, 0.75f, 1.0f}));
    const COORD4* rows = LastPushedConstant("gMirrorTexCoordMatrix");
    ASSERT_NE(rows, nullptr);
    EXPECT_EQ(rows[3], (COORD4{12, 13, 14, 15}));
    // Each pop names the id its push used: no mismatch is reported, and each popped set is released.
    mRender->PopAndReleaseDebugRect();
    mRender->PopAndReleaseFinalGamma();
    mRender->PopAndReleaseTransparency();
    EXPECT_EQ(mStack->GetDepth(), 0);
    EXPECT_EQ(mStack->GetReleaseCount(), 3);
    EXPECT_EQ(cAssertRecorder::Count(), 0u);
}

// The caller gets no handle from these helpers, so when the push inside one is refused the helper
// itself has to put the set on the release list; otherwise nothing would ever free it. The two
// returned values checked here are then the unchanged depth.
TEST_F(ShaderConstantUploadTest, ASetWhosePushIsRefusedIsReleasedAtOnce) {
    cRenderLibShaderConstantManager& sets = *mRender->GetRenderLibShaderConstantManager();
    const COORD4 value{1, 1, 1, 1};
    // Filled up to where the stack refuses the next push.
    while (mStack->GetDepth() < mStack->GetMaxDepth() - 1) Push({{"gFiller", &value}});
    const int32_t depth = mStack->GetDepth();
    const int32_t releases = mStack->GetReleaseCount();
    const MATRIX44 matrix;
    const float a[2] = {0, 0}, b[2] = {1, 1};
    EXPECT_EQ(mRender->PushTransparencyParameters(value), depth);
    EXPECT_EQ(sets.PushFinalGamma(2.2f), depth);
    sets.PushMirrorTexCoords(a, b, matrix);
    EXPECT_EQ(mStack->GetDepth(), depth);
    // Each refused set is made and then released with the frame, not left behind.
    EXPECT_EQ(mStack->GetReleaseCount(), releases + 3);
    for (const std::string& assertion : cAssertRecorder::Take())
        EXPECT_EQ(assertion, "mStackDepth < mMaxStackDepth - 1");
}

// SetUVOffsets sees to the release itself, and PopUVOffsets takes the set off the stack. The
// handle outlives the first EndFrame, when its frame is handed over for drawing, and is gone after
// the second.
TEST_F(ShaderConstantUploadTest, UVOffsetsAreFreedTwoFrameBoundariesLaterWithoutARelease) {
    float pairs[12];
    for (int32_t i = 0; i < 12; ++i) pairs[i] = static_cast<float>(i + 1);
    const int32_t handle = mRender->SetUVOffsets(pairs);
    ASSERT_NE(handle, -1);
    EXPECT_EQ(*rendertesting::LastPushedConstant("gUVOffset23"), (COORD4{5, 6, 7, 8}));
    EXPECT_EQ(*rendertesting::LastPushedConstant("gUVOffset45"), (COORD4{9, 10, 11, 12}));
    mRender->PopUVOffsets();
    EXPECT_EQ(mStack->GetDepth(), 0);
    EXPECT_EQ(cAssertRecorder::Count(), 0u);
    cShaderConstantSetManager& manager = *mRender->GetShaderConstantSetManager();
    mRender->EndFrame();
    EXPECT_NE(manager.GetSet(handle), nullptr);  // the frame being drawn still reads it
    mRender->EndFrame();
    EXPECT_EQ(manager.GetSet(handle), nullptr);
    mRegistry->SetDrawStack(mStack);
}

// A freed block waits on a list and can be allocated again only after ReturnFreedConstantBlocks,
// so memory the frame may still read is not reused early. Two blocks per slot make 1200 for 600
// slots.
TEST_F(ShaderConstantUploadTest, ConstantBlocksFreedInAFrameComeBackOnlyWhenReturned) {
    constexpr int32_t SLOTS = 600, BONES = 5, BLOCKS = 2 * SLOTS;
    ASSERT_TRUE(mRender->CreateConstantBlockArea(0, SLOTS, BONES));
    EXPECT_FALSE(mRender->CreateConstantBlockArea(0, SLOTS, BONES));
    std::vector<COORD4*> blocks;
    while (COORD4* block = mRender->AllocateConstantBlock()) blocks.push_back(block);
    ASSERT_EQ(blocks.size(), static_cast<size_t>(BLOCKS));
    // Three registers per bone: neighbouring blocks lie 5 x 3 = 15 COORD4 apart.
    EXPECT_EQ(blocks[1] - blocks[0], BONES * 3);
    testing::internal::CaptureStdout();
    // Of the five calls from here on, only the first free of blocks[0] counts. Null, a second
    // free, an address inside a block and one outside the area add nothing to the freed list,
    // which is why a single block comes back.
    mRender->FreeConstantBlock(nullptr);
    mRender->FreeConstantBlock(blocks[0]);
    mRender->FreeConstantBlock(blocks[0]);      // already freed
    mRender->FreeConstantBlock(blocks[1] + 1);  // not a block's start
    const COORD4 outside{};
    mRender->FreeConstantBlock(&outside);
    const std::string log = testing::internal::GetCapturedStdout();
    EXPECT_NE(log.find("is not a constant block in use"), std::string::npos);
    EXPECT_EQ(mRender->AllocateConstantBlock(), nullptr);  // freed this frame: not yet
    mRender->ReturnFreedConstantBlocks();
    EXPECT_EQ(mRender->GetFreeConstantBlockCount(), 1);
    EXPECT_EQ(mRender->AllocateConstantBlock(), blocks[0]);
    // Every block freed in one frame, twice the slot count, fits the freed list.
    for (COORD4* block : blocks) mRender->FreeConstantBlock(block);
    mRender->ReturnFreedConstantBlocks();
    EXPECT_EQ(mRender->GetFreeConstantBlockCount(), BLOCKS);
    mRender->DestroyConstantBlockArea();
    mRender->DestroyConstantBlockArea();
    EXPECT_EQ(mRender->AllocateConstantBlock(), nullptr);
}

// Works without a render object: the table points the registry's constants at its ranges directly,
// with no set pushed and no node active. Seven floats fill two constants, four for the luminance
// range and three for the residual, whose w becomes 0.
TEST(TextureRangeConstantsBind, PointsEntryZeroOfBothRangeConstants) {
    cShaderConstantSetManager sets(16);
    cShaderConstantNameRegistry registry(sets, 16);
    cTextureRangeConstants table;
    const float ranges[7] = {1, 2, 3, 4, 5, 6, 7};
    table.Add(ranges, 9);
    // Never registered: nothing to point, the texture still counts as bound.
    table.ResolveConstants(registry);
    EXPECT_EQ(table.GetLuminanceRangeConstant(), -1);
    EXPECT_TRUE(table.Bind(9));

    // The names are registered only from here on. The earlier ResolveConstants found neither and
    // left -1, so it has to run again before Bind can point anything.
    const int32_t luminance = registry.GetConstantIndex(HashTextCrc(cTextureRangeConstants::LUMINANCE_RANGE_CONSTANT));
    const int32_t residual = registry.GetConstantIndex(HashTextCrc(cTextureRangeConstants::RESIDUAL_RANGE_CONSTANT));
    table.ResolveConstants(registry);
    EXPECT_FALSE(table.Bind(-1));
    EXPECT_FALSE(table.Bind(10));
    ASSERT_TRUE(table.Bind(9));
    ASSERT_NE(registry.GetCurrentValue(luminance), nullptr);
    EXPECT_EQ(*registry.GetCurrentValue(luminance), (COORD4{1, 2, 3, 4}));
    EXPECT_EQ(*registry.GetCurrentValue(residual), (COORD4{5, 6, 7, 0}));

    // With every slot taken a further texture gets no record, and binding it leaves the last ranges.
    for (int32_t handle = 100; table.GetCount() < cTextureRangeConstants::NUM_SLOTS; ++handle)
        table.Add(ranges, handle);
    const float other[7] = {8, 8, 8, 8, 8, 8, 8};
    table.Add(other, 5000);
    EXPECT_EQ(table.Find(5000), -1);
    EXPECT_FALSE(table.Bind(5000));
    EXPECT_EQ(registry.GetCurrentValue(luminance)->x, 1.0f);
    // Giving up one filler frees a slot, and the Add that had no effect before now takes hold.
    table.Remove(100);
    table.Add(other, 5000);
    EXPECT_TRUE(table.Bind(5000));
    EXPECT_EQ(registry.GetCurrentValue(luminance)->x, 8.0f);
}

}  // namespace
