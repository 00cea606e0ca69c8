// The bulk renderer on the null device: models loaded from our writer's images, drawn in bulk, and the
// blocks it leaves in the bulk command buffer read back word by word.
#include "library/renderlib/common/bulkrenderer.h"

#include <gtest/gtest.h>

#include <bit>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "library/renderlib/common/commandbuffer.h"
#include "library/renderlib/common/factorypools.h"
#include "library/renderlib/common/model.h"
#include "library/renderlib/common/modelarchive.h"
#include "library/renderlib/common/renderobject.h"
#include "library/renderlib/common/shaderconstantset.h"
#include "library/renderlib/nextgen/nextgenmesh.h"
#include "library/renderlib/testing/rendertesting.h"
#include "library/systemlib/common/bigfile.h"
#include "library/systemlib/testing/testsupport.h"
#include "platform/graphics/graphics.h"
#include "platform/graphics/shaderprogram.h"
#include "platform/window/window.h"
#include "tools/renderdata/renderdata.h"

namespace {

using renderdata::tModelFile;
using renderdata::tModelMeshFile;
using renderdata::tModelStripFile;
using testsupport::cAssertRecorder;

constexpr int32_t TARGET = 2;
constexpr uint32_t STRIP_TRANSLUCENT = 1u << 12;
constexpr uint32_t SHADER_A = 0x1111u;
constexpr uint32_t SHADER_B = 0x2222u;

struct tCommand {
    uint32_t mOpcode = 0;
    uint32_t mArgument = 0;
    std::vector<uint32_t> mExtra;
};

// A strip of the given material whose list starts with the prefix commands, then the usual declaration,
// buffers and one indexed draw of a triangle.
tModelStripFile Strip(int32_t material, std::vector<uint32_t> prefix = {}, uint32_t flags = 0, int32_t nodes = 1) {
    tModelStripFile strip;
    strip.mMaterial = material;
    strip.mFlags = flags;
    strip.mNodeCount = nodes;
    strip.mCommands = std::move(prefix);
    for (uint32_t word : renderdata::StripCommands(0, 0, 0, 3, 3)) strip.mCommands.push_back(word);
    return strip;
}

// A list of two sections: the block entry sets a draw state and jumps back to the main entry's start.
tModelStripFile TwoSectionStrip(int32_t material, std::vector<uint32_t> prefix) {
    tModelStripFile strip = Strip(material, std::move(prefix));
    const uint32_t block = static_cast<uint32_t>(strip.mCommands.size());
    strip.mBlockIndex = static_cast<int32_t>(block);
    strip.mCommands.push_back(MakeCommand(SET_DRAW_STATE, 0x10));
    strip.mCommands.push_back(0x20);
    strip.mCommands.push_back(MakeCommand(CMD_REF, (0u - block) & 0xFFFFFFu));
    return strip;
}

std::vector<uint32_t> Shader(uint32_t shader) {
    return {MakeCommand(SET_SHADER, 0), shader, MakeCommand(SET_TEXTURE, PackSlotHandle(0, 0)),
            MakeCommand(SET_TEXTURE_STATE, PackSlotHandle(0, 0))};
}

tModelMeshFile Mesh(const char* name, std::vector<tModelStripFile> strips) {
    tModelMeshFile mesh;
    mesh.mName = name;
    renderdata::tBytes vertices(3 * 32, 0);
    mesh.mVertexBuffers.push_back({32, vertices});
    mesh.mIndexBuffers.push_back({2, renderdata::tBytes{0, 0, 1, 0, 2, 0}});
    mesh.mDeclarations.push_back(renderdata::StaticVertexDeclaration());
    mesh.mStrips = std::move(strips);
    return mesh;
}

tModelFile Model(std::vector<tModelMeshFile> meshes) {
    tModelFile file;
    for (const char* texture : {"wall", "floor"}) {
        renderdata::tModelMaterialFile material;
        material.mSlots.push_back({texture});
        file.mMaterials.push_back(material);
    }
    for (const char* node : {"root", "second"}) {
        renderdata::tModelNodeFile record;
        record.mName = node;
        record.mParent = file.mNodes.empty() ? -1 : 0;
        file.mNodes.push_back(record);
    }
    file.mMeshes = std::move(meshes);
    return file;
}

// Adds one to every bound set index at creation and takes it back at destruction; a variant adds 100.
class cAddOneRemap : public cBulkMaterialRemap {
public:
    int32_t RemapAtCreation(int32_t index, uint32_t flag) override {
        mFlag = flag;
        ++mRemaps;
        return index + 1;
    }
    int32_t RestoreAtDestruction(int32_t index) override { return index - 1; }
    int32_t LookUpVariant(int32_t index, int32_t variant) override { return index + 100 * variant; }
    // A marker's texture: 40 + its record for the base, 50 + record + 10 v for a variant.
    int32_t Resolve(int32_t marker, int32_t variant) override {
        if (!IsTextureMarker(marker)) return marker;
        const int32_t record = marker & ~TEXTURE_MARKER_BIT;
        return variant == 0 ? 40 + record : 50 + record + 10 * variant;
    }
    uint32_t mFlag = 0;
    int32_t mRemaps = 0;
};

class BulkRendererTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(rendertesting::CreateNullDisplayRender(640, 480, &mRender));
        mRender->InitRenderTarget(TARGET, 1, "scene");
        mRender->SetViewportInfo(TARGET, 0, 4, "scene");
        mRender->InitRenderTarget(TARGET + 1, 1, "copy");
        mRender->SetViewportInfo(TARGET + 1, 0, 4, "copy");
        mRender->BeginFrame(0.0f);
        ASSERT_TRUE(mRender->SetRenderPass(TARGET, 0, 0, 0, 0, 0, nullptr, nullptr));
        InitRenderLibraryPools();
        ASSERT_TRUE(CreateBulkCommandBuffers());
        // The poses and instance matrices in this frame's constant memory, as the game keeps them.
        mPoses = mRender->AllocateCOORD4s(3 * 2 * MAX_INSTANCES);
        mMatrices = reinterpret_cast<MATRIX44*>(mRender->AllocateCOORD4s(4 * MAX_INSTANCES));
        ASSERT_NE(mPoses, nullptr);
        ASSERT_NE(mMatrices, nullptr);
        for (int32_t i = 0; i < 3 * 2 * MAX_INSTANCES; ++i) mPoses[i] = COORD4{static_cast<float>(i), 0.0f, 0.0f, 1.0f};
        for (int32_t i = 0; i < MAX_INSTANCES; ++i) mMatrices[i] = MATRIX44::MakeTranslation(COORD3{1.0f * i, 0, 0});
    }
    void TearDown() override {
        mBulk.reset();
        mModels.clear();
        ReleaseBulkCommandBuffers();
        ShutdownRenderLibraryPools();
        DestroyRenderObject();
        cSubmitRender::Instance().Clear();
        window::SelectDriver(window::eDriver::Automatic);
        for (const std::string& assertion : cAssertRecorder::Take()) ADD_FAILURE() << assertion;
    }

    struct tLoaded {
        renderdata::tBytes mImage;
        cBigFile mOuter;
        cModel mModel;
    };
    const cModel* Load(const tModelFile& file) {
        auto loaded = std::make_unique<tLoaded>();
        EXPECT_TRUE(renderdata::MakeModelImage(file, &loaded->mImage));
        EXPECT_TRUE(loaded->mOuter.SetBuffer("bulk.big", loaded->mImage.data(), loaded->mImage.size(), false, false));
        testing::internal::CaptureStdout();
        EXPECT_TRUE(LoadModelResource(loaded->mModel, loaded->mOuter, MAP_RENDER, nullptr, 0, nullptr,
                                      modelarchive::LOAD_CALLER_KEEPS_MEMORY));
        testing::internal::GetCapturedStdout();
        mRender->BuildQueuedMaterials();
        mModels.push_back(std::move(loaded));
        return &mModels.back()->mModel;
    }
    cBulkRenderer& Make(std::vector<tBulkModelDescription> models, uint32_t flags = 0, int32_t capacity = 0,
                        int32_t tag = -1) {
        mBulk = std::make_unique<cBulkRenderer>(models.data(), static_cast<int32_t>(models.size()), capacity, 0, flags,
                                                tag);
        return *mBulk;
    }

    // Instances 0..count-1 of one model, each with its own pose (two matrices) and matrix.
    void Draw(int32_t count, int32_t model = 0, std::vector<uint64_t> hide = {}, bool instanced = false,
              std::vector<int32_t> sets = {}, std::vector<int32_t> variants = {}) {
        mPosePointers.assign(static_cast<size_t>(count), nullptr);
        mMatrixPointers.assign(static_cast<size_t>(count), nullptr);
        mModelIndices.assign(static_cast<size_t>(count), model);
        hide.resize(static_cast<size_t>(count), 0);
        variants.resize(static_cast<size_t>(count), 0);
        if (!sets.empty()) sets.resize(static_cast<size_t>(count), -1);
        for (int32_t i = 0; i < count; ++i) {
            mPosePointers[i] = mPoses + 6 * i;
            mMatrixPointers[i] = &mMatrices[i];
        }
        mFirstNode = mRender->GetDrawNodeCount();
        mBulk->DrawInstances(mPosePointers.data(), mMatrixPointers.data(), mModelIndices.data(), variants.data(),
                             hide.data(), sets.empty() ? nullptr : sets.data(), nullptr, 1, nullptr, count, 0,
                             instanced);
    }
    // The nodes the last draw added.
    std::vector<tDrawNode> Nodes() {
        const cViewportInfo* record = mRender->GetViewportInfo(TARGET, 0);
        const int32_t count = mRender->GetDrawNodeCount();
        if (!record || !record->mLastNode || count == mFirstNode) return {};
        const tDrawNode* base = record->mLastNode - (count - 1);
        return std::vector<tDrawNode>(base + mFirstNode, base + count);
    }
    // Commands from a reference up to and with the first of the stop opcode.
    static std::vector<tCommand> Read(uint32_t reference, uint32_t stop) {
        std::vector<tCommand> commands;
        const uint32_t left = GetCommandReferenceWordsLeft(reference);
        const auto* words = static_cast<const uint32_t*>(ResolveCommandReference(reference, left * 4));
        for (uint32_t at = 0; words && at < left;) {
            const uint32_t length = GetCommandLength(words[at]);
            tCommand command{CommandOpcode(words[at]), CommandArgument(words[at]), {}};
            command.mExtra.assign(words + at + 1, words + at + length);
            commands.push_back(command);
            if (command.mOpcode == stop) break;
            at += length;
        }
        return commands;
    }
    // A node's own commands in the frame's buffer, up to the jump into its block.
    std::vector<tCommand> NodeCommands(const tDrawNode& node) {
        return Read(mRender->GetCommandBuffer()->GetSubmitReference(DrawNodeWordOffset(node)), CMD_REF_FAR);
    }
    // The block a node jumps to, up to its CMD_RET (or the stop given).
    std::vector<tCommand> Block(const tDrawNode& node, uint32_t stop = CMD_RET) {
        const std::vector<tCommand> own = NodeCommands(node);
        if (own.empty() || own.back().mOpcode != CMD_REF_FAR) return {};
        return Read(own.back().mExtra[0], stop);
    }
    static int32_t Count(const std::vector<tCommand>& commands, uint32_t opcode) {
        int32_t count = 0;
        for (const tCommand& command : commands) count += command.mOpcode == opcode ? 1 : 0;
        return count;
    }
    static std::vector<tCommand> Only(const std::vector<tCommand>& commands, uint32_t opcode) {
        std::vector<tCommand> found;
        for (const tCommand& command : commands)
            if (command.mOpcode == opcode) found.push_back(command);
        return found;
    }

    static constexpr int32_t MAX_INSTANCES = 8;
    cDrawRender* mRender = nullptr;
    std::vector<std::unique_ptr<tLoaded>> mModels;
    std::unique_ptr<cBulkRenderer> mBulk;
    COORD4* mPoses = nullptr;
    MATRIX44* mMatrices = nullptr;
    std::vector<const COORD4*> mPosePointers;
    std::vector<const MATRIX44*> mMatrixPointers;
    std::vector<int32_t> mModelIndices;
    int32_t mFirstNode = 0;
};

TEST_F(BulkRendererTest, PartMasksComeFromTheNamePatterns) {
    const cModel* model =
        Load(Model({Mesh("leg_upper", {Strip(0)}), Mesh("head", {Strip(0)}), Mesh("arm", {Strip(0)})}));
    const tNamePatternMask withDefault[2] = {{2, 0, "arm,leg"}, {1, 0, "*"}};
    const struct {
        int32_t mEntries;
        uint64_t mMasks[3];
    } cases[] = {{2, {2, 1, 2}}, {1, {2, 0, 2}}};
    for (const auto& entry : cases) {
        cBulkRenderer& bulk = Make({{model, withDefault, entry.mEntries, nullptr}, {}});
        for (int32_t mesh = 0; mesh < 3; ++mesh)
            EXPECT_EQ(bulk.GetMeshPartMask(0, mesh), entry.mMasks[mesh]) << entry.mEntries << " " << mesh;
        EXPECT_EQ(bulk.GetPartMaskUnion(0), entry.mEntries == 2 ? 3u : 2u);
        // An empty slot and an index past the table have no parts.
        EXPECT_EQ(bulk.GetPartMaskUnion(1), 0u);
        EXPECT_EQ(bulk.GetPartMaskUnion(7), 0u);
        EXPECT_EQ(bulk.GetDrawRecordCount(), 3);
    }
}

TEST_F(BulkRendererTest, RecordsSortOpaqueFirstThenByTheirHashes) {
    const cModel* first = Load(Model({Mesh("glass", {Strip(0, Shader(SHADER_A), STRIP_TRANSLUCENT)}),
                                      Mesh("body", {Strip(0, Shader(SHADER_B)), Strip(1, Shader(SHADER_A))})}));
    const cModel* second = Load(Model({Mesh("other", {Strip(0, Shader(SHADER_B))})}));
    cBulkRenderer& bulk = Make({{first, nullptr, 0, nullptr}, {}, {second, nullptr, 0, nullptr}});
    ASSERT_EQ(bulk.GetDrawRecordCount(), 4);
    for (int32_t n = 0; n < 4; ++n) {
        const tDrawNodeInfo& record = *bulk.GetDrawRecord(n);
        EXPECT_EQ(record.mTranslucent != 0, n == 3) << n;
        EXPECT_EQ(record.mDrawState[0], 0xFFFFFFu);
        EXPECT_EQ(record.mDrawState[1], 0xFFFFFFFFu);
        if (n > 0 && n < 3) {
            const tDrawNodeInfo& before = *bulk.GetDrawRecord(n - 1);
            const bool ordered =
                static_cast<int32_t>(before.mShaderHash) < static_cast<int32_t>(record.mShaderHash) ||
                (before.mShaderHash == record.mShaderHash &&
                 static_cast<int32_t>(before.mTextureHash) <= static_cast<int32_t>(record.mTextureHash));
            EXPECT_TRUE(ordered) << n;
        }
    }
    // The translucent record is the first model's glass mesh; the second model's record says its index.
    EXPECT_EQ(bulk.GetDrawRecord(3)->mModelIndex, 0);
    EXPECT_EQ(bulk.GetDrawRecord(3)->mMeshIndex, 0);
    int32_t ofSecond = 0;
    for (int32_t n = 0; n < 4; ++n) ofSecond += bulk.GetDrawRecord(n)->mModelIndex == 2 ? 1 : 0;
    EXPECT_EQ(ofSecond, 1);
}

TEST_F(BulkRendererTest, AnUnrolledBlockRepeatsOnlyTheInstanceWords) {
    const cModel* model =
        Load(Model({Mesh("left", {Strip(0, Shader(SHADER_A))}), Mesh("right", {Strip(0, Shader(SHADER_A))})}));
    Make({{model, nullptr, 0, nullptr}}, 0, 0, 0x1234);
    mRender->GetLayerStackTop().mSortKey = 5;
    Draw(3);
    const std::vector<tDrawNode> nodes = Nodes();
    ASSERT_EQ(nodes.size(), 1u);
    EXPECT_EQ(nodes[0].mFlags & 0x80000000u, 0x80000000u);
    EXPECT_EQ(DrawNodeSortKey(nodes[0]), cBulkRenderer::GROUP_SORT_KEY);
    EXPECT_EQ(mRender->GetLayerStackTop().mSortKey, cBulkRenderer::GROUP_SORT_KEY) << "the group key stays";
    // The node starts with the bulk marker: opcode 61, present, the tag from bit 16.
    const std::vector<tCommand> own = NodeCommands(nodes[0]);
    ASSERT_FALSE(own.empty());
    EXPECT_EQ(MakeCommand(own[0].mOpcode, own[0].mArgument), 0x3Du | 1u << 8 | 0x1234u << 16);

    const std::vector<tCommand> block = Block(nodes[0]);
    ASSERT_FALSE(block.empty());
    // Both records share shader, texture and declaration: one of each; each mesh has buffers of its own.
    EXPECT_EQ(Count(block, SET_SHADER), 1);
    EXPECT_EQ(Count(block, SET_TEXTURE), 1);
    EXPECT_EQ(Count(block, SET_TEXTURE_STATE), 1);
    EXPECT_EQ(Count(block, SET_VERTEX_DECL), 1);
    EXPECT_EQ(Count(block, SET_VERTEX_BUFFER), 2);
    EXPECT_EQ(Count(block, SET_INDEX_BUFFER), 2);
    const std::vector<tCommand> draws = Only(block, CMD_DRAW_INDEXED);
    ASSERT_EQ(draws.size(), 6u);
    EXPECT_EQ(draws[0].mArgument, PRIM_TRIANGLE_LIST);
    EXPECT_EQ(draws[0].mExtra, (std::vector<uint32_t>{0, 0, 3, 0, 3}));
    // Per instance: the pose from register 8 (one matrix, four registers), the instance matrix in 4 to 7.
    const std::vector<tCommand> constants = Only(block, SET_VS_CONST);
    ASSERT_EQ(constants.size(), 12u);
    for (int32_t i = 0; i < 6; ++i) {
        const int32_t instance = i % 3;
        EXPECT_EQ(constants[2 * i].mArgument, PackRegisters(8, 4)) << i;
        EXPECT_EQ(ResolveCommandReference(constants[2 * i].mExtra[0], 16), mPoses + 6 * instance) << i;
        EXPECT_EQ(constants[2 * i + 1].mArgument, PackRegisters(4, 4)) << i;
        EXPECT_EQ(ResolveCommandReference(constants[2 * i + 1].mExtra[0], 64), &mMatrices[instance]) << i;
    }
    // The bound set once per record (it does not change between its instances); the block closes with
    // the stack nodes and CMD_RET.
    EXPECT_EQ(Count(block, SET_IMMEDIATE_BOUND_CONSTANT_SET_HANDLE), 2);
    ASSERT_GE(block.size(), 3u);
    EXPECT_EQ(block[block.size() - 3].mOpcode, SET_SHADER_CONSTANT_STACK_NODE);
    EXPECT_EQ(block[block.size() - 2].mOpcode, SET_DYNAMIC_TEXTURE_STACK_NODE);
    EXPECT_EQ(block.back().mOpcode, CMD_RET);
    EXPECT_GT(GetBulkCommandWordsUsed(), 0u);
}

TEST_F(BulkRendererTest, HideMasksLeaveOutTheirPartsOnly) {
    const cModel* model =
        Load(Model({Mesh("arm_left", {Strip(0, Shader(SHADER_A))}), Mesh("torso", {Strip(0, Shader(SHADER_B))})}));
    const tNamePatternMask parts[2] = {{2, 0, "arm"}, {1, 0, "*"}};
    Make({{model, parts, 2, nullptr}}, 0, 0, -1);
    const struct {
        uint64_t mHide;
        int32_t mDraws;
    } cases[] = {{0, 4}, {2, 2}, {1, 2}, {3, 0}, {4, 4}};
    for (const auto& entry : cases) {
        Draw(2, 0, {entry.mHide, entry.mHide});
        const std::vector<tDrawNode> nodes = Nodes();
        ASSERT_EQ(nodes.size(), 1u) << entry.mHide;
        const std::vector<tCommand> block = Block(nodes[0]);
        EXPECT_EQ(Count(block, CMD_DRAW_INDEXED), entry.mDraws) << entry.mHide;
        if (entry.mDraws == 0) {
            // All hidden: only the closing words.
            ASSERT_EQ(block.size(), 3u);
            EXPECT_EQ(block[0].mOpcode, SET_SHADER_CONSTANT_STACK_NODE);
            EXPECT_EQ(block[1].mOpcode, SET_DYNAMIC_TEXTURE_STACK_NODE);
            EXPECT_EQ(block[2].mOpcode, CMD_RET);
        }
        // The marker without a tag: not present, the tag's 16 bits as given.
        const std::vector<tCommand> own = NodeCommands(nodes[0]);
        EXPECT_EQ(MakeCommand(own[0].mOpcode, own[0].mArgument), 0xFFFF003Du);
    }
}

TEST_F(BulkRendererTest, RuntimePassesBecomeBulkRuntimePasses) {
    const std::vector<uint32_t> runtime = {MakeCommand(SET_SHADER_RUNTIME_PASS, 3), SHADER_B,
                                           MakeCommand(SET_DRAW_STATE, 0x10), 0x20};
    const cModel* model = Load(Model({Mesh("plain", {Strip(0, runtime)}), Mesh("again", {Strip(0, runtime)})}));
    Make({{model, nullptr, 0, nullptr}});
    Draw(1);
    const std::vector<tDrawNode> nodes = Nodes();
    ASSERT_EQ(nodes.size(), 1u);
    const std::vector<tCommand> block = Block(nodes[0]);
    EXPECT_EQ(Count(block, SET_SHADER_RUNTIME_PASS), 0);
    const std::vector<tCommand> bulk = Only(block, SET_BULK_RENDERER_SHADER_RUNTIME_PASS);
    ASSERT_EQ(bulk.size(), 1u) << "the second record's equal shader is left out";
    EXPECT_EQ(bulk[0].mArgument, 3u);
    EXPECT_EQ(bulk[0].mExtra, std::vector<uint32_t>{SHADER_B});
    // The same draw state twice is written once.
    EXPECT_EQ(Count(block, SET_DRAW_STATE), 1);
}

TEST_F(BulkRendererTest, RemapsChangeTheMaterialsUntilDestruction) {
    const cModel* model = Load(Model({Mesh("body", {Strip(0, Shader(SHADER_A)), Strip(1, Shader(SHADER_B))})}));
    tHWMaterial* materials[2] = {model->GetHWMaterial(0), model->GetHWMaterial(1)};
    ASSERT_NE(materials[0], nullptr);
    ASSERT_NE(materials[1], nullptr);
    const int32_t loaded[2] = {GetMaterialConstantSetIndex(*materials[0]), GetMaterialConstantSetIndex(*materials[1])};
    materials[0]->SetMaterialShaderIndex(10);
    materials[1]->SetMaterialShaderIndex(20);
    cAddOneRemap remap;
    Make({{model, nullptr, 0, &remap}}, cBulkRenderer::FLAG_REMAP);
    EXPECT_EQ(remap.mFlag, 1u);
    EXPECT_EQ(GetMaterialConstantSetIndex(*materials[0]), 11);
    EXPECT_EQ(GetMaterialConstantSetIndex(*materials[1]), 21);
    // The instance's variant picks the bound set through the remap.
    Draw(2, 0, {}, false, {}, {0, 1});
    const std::vector<tDrawNode> nodes = Nodes();
    ASSERT_EQ(nodes.size(), 1u);
    std::vector<uint32_t> bound;
    for (const tCommand& command : Only(Block(nodes[0]), SET_IMMEDIATE_BOUND_CONSTANT_SET_HANDLE))
        bound.push_back(command.mArgument);
    std::vector<uint32_t> first = {bound.begin(), bound.begin() + 2};
    EXPECT_EQ(bound.size(), 4u);
    EXPECT_TRUE(first == (std::vector<uint32_t>{11, 111}) || first == (std::vector<uint32_t>{21, 121}));
    mBulk.reset();
    EXPECT_EQ(GetMaterialConstantSetIndex(*materials[0]), 10);
    EXPECT_EQ(GetMaterialConstantSetIndex(*materials[1]), 20);
    for (int32_t i = 0; i < 2; ++i) materials[i]->SetMaterialShaderIndex(loaded[i]);
}

// A marked texture slot is bound per instance through the remap whenever the variant changes; a record
// after one that bound a variant's texture binds its own even when its texture hash is the same.
TEST_F(BulkRendererTest, MarkedTextureSlotsFollowTheInstancesVariants) {
    const cModel* model =
        Load(Model({Mesh("left", {Strip(0, Shader(SHADER_A))}), Mesh("right", {Strip(1, Shader(SHADER_A))})}));
    tHWMaterial* marked = model->GetHWMaterial(0);
    ASSERT_NE(marked, nullptr);
    ASSERT_GE(marked->mNumTextureSlots, 1);
    const int32_t loaded = marked->mTextureSlots[0].mTexture;
    marked->mTextureSlots[0].mTexture = cBulkMaterialRemap::TEXTURE_MARKER_BIT | 3;
    cAddOneRemap remap;
    Make({{model, nullptr, 0, &remap}}, cBulkRenderer::FLAG_INSTANCE_CONSTANT_SETS);
    ASSERT_EQ(mBulk->GetDrawRecordCount(), 2);
    ASSERT_EQ(mBulk->GetDrawRecord(0)->mMeshIndex, 0);
    ASSERT_EQ(mBulk->GetDrawRecord(0)->mTextureHash, mBulk->GetDrawRecord(1)->mTextureHash);
    EXPECT_EQ(mBulk->GetMarkedSlotCount(0, false), 1);
    EXPECT_EQ(mBulk->GetMarkedSlotCount(1, false), 0);
    struct tCase {
        std::vector<int32_t> mVariants;
        std::vector<uint32_t> mBound;  // the marked slot's textures bound, in order
    };
    const tCase cases[] = {
        {{0}, {43}},
        {{2, 2, 1, 0}, {73, 63, 43}},
        {{1, 2, 1}, {63, 73, 63}},
        {{3, 3, 3}, {83}},
    };
    for (const tCase& c : cases) {
        std::vector<tBulkSkinnedInstance> instances(c.mVariants.size());
        for (size_t i = 0; i < instances.size(); ++i) {
            instances[i].mPoseMatrices = mPoses + 6 * i;
            instances[i].mMaterialVariant = c.mVariants[i];
        }
        mFirstNode = mRender->GetDrawNodeCount();
        mBulk->DrawSkinnedInstances(instances.data(), static_cast<int32_t>(instances.size()), false);
        const std::vector<tDrawNode> nodes = Nodes();
        ASSERT_EQ(nodes.size(), 1u);
        const std::vector<tCommand> block = Block(nodes[0]);
        // Each record's list binds its texture once; the marked record's instances then bind theirs.
        std::vector<uint32_t> bound;
        std::vector<uint32_t> listed;
        int32_t draws = 0;
        for (const tCommand& command : block) {
            if (command.mOpcode == CMD_DRAW_INDEXED) ++draws;
            if (command.mOpcode != SET_TEXTURE) continue;
            EXPECT_EQ(command.mArgument & 0xFFu, 0u) << "sampler 0";
            const uint32_t handle = command.mArgument >> 8;
            // The lists' binds open each record (before its first draw); the rest are the instances'.
            const bool opensRecord = (draws == 0 && listed.empty()) ||
                                     (draws == static_cast<int32_t>(c.mVariants.size()) && listed.size() == 1);
            if (opensRecord)
                listed.push_back(handle);
            else
                bound.push_back(handle);
        }
        EXPECT_EQ(bound, c.mBound);
        EXPECT_EQ(listed.size(), 2u) << "the record after a variant binds its own texture";
        EXPECT_EQ(draws, 2 * static_cast<int32_t>(c.mVariants.size()));
    }
    // A single draw wears its variant too: sampler 0 holds the variant's texture when the marked strip draws.
    for (const auto& [variant, texture] : {std::pair{2, 73u}, std::pair{0, 43u}}) {
        mFirstNode = mRender->GetDrawNodeCount();
        mBulk->DrawPatches(tBulkPatchedInstance{0, variant, 0, -1, mPoses, 6}, COORD3(0.0f, 0.0f, 5.0f), -1, true, 1.0f,
                           false);
        std::vector<uint32_t> atDraw;
        for (const tDrawNode& node : Nodes()) {
            uint32_t held = 0xFFFFFFFFu;
            for (const tCommand& command : Block(node)) {
                if (command.mOpcode == SET_TEXTURE && (command.mArgument & 0xFFu) == 0) held = command.mArgument >> 8;
                if (command.mOpcode == CMD_DRAW_INDEXED) {
                    atDraw.push_back(held);
                    break;
                }
            }
        }
        ASSERT_EQ(atDraw.size(), 2u) << variant;
        EXPECT_TRUE(atDraw[0] == texture || atDraw[1] == texture) << variant;
    }
    // Instances drawn instanced share their textures: the marked record goes unrolled, the other not.
    Make({{model, nullptr, 0, &remap}}, cBulkRenderer::FLAG_INSTANCED, 4);
    Draw(2, 0, {}, true, {}, {1, 2});
    int32_t instancedNodes = 0;
    std::vector<uint32_t> bound;
    for (const tDrawNode& node : Nodes()) {
        const std::vector<tCommand> own = Block(node, CMD_REF_FAR);
        if (Count(own, OVERRIDE_DRAW_BULK_INSTANCES) > 0) {
            ++instancedNodes;
            continue;
        }
        for (const tCommand& command : Only(Block(node), SET_TEXTURE)) bound.push_back(command.mArgument >> 8);
    }
    EXPECT_EQ(instancedNodes, 1);
    ASSERT_EQ(bound.size(), 3u) << "the list's bind, then each variant's";
    EXPECT_EQ(bound[1], 63u);
    EXPECT_EQ(bound[2], 73u);
    mBulk.reset();
    marked->mTextureSlots[0].mTexture = loaded;
}

TEST_F(BulkRendererTest, InstanceSetsArePushedForTheirDrawOnly) {
    const cModel* model = Load(Model({Mesh("body", {Strip(0, Shader(SHADER_A))})}));
    Make({{model, nullptr, 0, nullptr}}, cBulkRenderer::FLAG_INSTANCE_CONSTANT_SETS);
    cShaderConstantSetStack* stack = mRender->GetShaderConstantSetStack();
    ASSERT_NE(stack, nullptr);
    stack->BeginSet(__FILE__, __LINE__);
    const int32_t set = stack->EndSet();
    ASSERT_NE(set, -1);
    const int32_t depth = stack->GetDepth();
    Draw(4, 0, {}, false, {-1, set, set, -1});
    EXPECT_EQ(stack->GetDepth(), depth);
    const std::vector<tCommand> block = Block(Nodes().at(0));
    // The second instance pushes the set and asks for one light; the third shares it.
    const std::vector<tCommand> lights = Only(block, SET_NUM_POINT_LIGHTS);
    ASSERT_EQ(lights.size(), 1u);
    EXPECT_EQ(lights[0].mArgument, 1u);
    EXPECT_EQ(Count(block, SET_IMMEDIATE_BOUND_CONSTANT_SET_HANDLE), 3);
    // The nodes in force: the material's, the set's over it, the material's again for the last instance
    // (without a set it must not draw with the set before it), and the closing one.
    const std::vector<tCommand> nodes = Only(block, SET_SHADER_CONSTANT_STACK_NODE);
    ASSERT_EQ(nodes.size(), 4u);
    EXPECT_NE(nodes[1].mArgument, nodes[0].mArgument);
    EXPECT_EQ(nodes[2].mArgument, nodes[0].mArgument);
    EXPECT_EQ(stack->GetNode(static_cast<int32_t>(nodes[1].mArgument))->mHandle, set);
    stack->ReleaseSet(set);
}

TEST_F(BulkRendererTest, SkinnedInstanceSetsLeaveTheStackAsDeepAsItWas) {
    const cModel* model = Load(Model({Mesh("body", {Strip(0, Shader(SHADER_A))})}));
    Make({{model, nullptr, 0, nullptr}}, cBulkRenderer::FLAG_INSTANCE_CONSTANT_SETS);
    cShaderConstantSetStack* stack = mRender->GetShaderConstantSetStack();
    ASSERT_NE(stack, nullptr);
    // More sets than the stack is deep.
    constexpr int32_t COUNT = cShaderConstantSetStack::MAX_DEPTH + 4;
    tBulkSkinnedInstance instances[COUNT];
    for (int32_t i = 0; i < COUNT; ++i) {
        stack->BeginSet(__FILE__, __LINE__);
        instances[i].mConstantSet = stack->EndSet();
        instances[i].mPoseMatrices = mPoses;
    }
    const int32_t depth = stack->GetDepth();
    mFirstNode = mRender->GetDrawNodeCount();
    mBulk->DrawSkinnedInstances(instances, COUNT, false);
    EXPECT_EQ(stack->GetDepth(), depth);
    const std::vector<tCommand> block = Block(Nodes().at(0));
    EXPECT_EQ(Count(block, CMD_DRAW_INDEXED), COUNT);
    // One light for all of them: whether an instance has a set does not change.
    EXPECT_EQ(Count(block, SET_NUM_POINT_LIGHTS), 1);
    for (const tBulkSkinnedInstance& instance : instances) stack->ReleaseSet(instance.mConstantSet);
}

TEST_F(BulkRendererTest, InstancedRecordsCarryEntriesAndBeyondCapacityDrawUnrolled) {
    const cModel* model = Load(Model({Mesh("body", {Strip(0, Shader(SHADER_A))})}));
    Make({{model, nullptr, 0, nullptr}}, cBulkRenderer::FLAG_INSTANCED, 2);
    ASSERT_NE(mBulk->GetDrawRecord(0)->mInstancedVertexBuffer, tDrawNodeInfo::NO_INSTANCED_VERTEX_BUFFER);
    Draw(2, 0, {}, true);
    std::vector<tDrawNode> nodes = Nodes();
    ASSERT_EQ(nodes.size(), 1u);
    EXPECT_EQ(nodes[0].mFlags & 0x80000000u, 0x80000000u);
    const std::vector<tCommand> words = Block(nodes[0], CMD_REF_FAR);
    // The record's eight words: the context with the instanced draw tag, the request, the jump into
    // the record's own list.
    ASSERT_EQ(words.size(), 3u);
    EXPECT_EQ(words[0].mOpcode, SET_SHADER_CONTEXT);
    EXPECT_EQ(words[0].mArgument & SHADER_CONTEXT_DRAW_TAG, 6u);
    ASSERT_EQ(words[1].mOpcode, OVERRIDE_DRAW_BULK_INSTANCES);
    EXPECT_EQ(words[1].mExtra[0], 1u);
    EXPECT_EQ(words[1].mExtra[1], mBulk->GetDrawRecord(0)->mInstancedVertexBuffer);
    EXPECT_EQ(words[1].mExtra[3], 2u);
    const auto* entries = static_cast<const uint32_t*>(ResolveCommandReference(words[1].mExtra[2], 24));
    ASSERT_NE(entries, nullptr);
    for (int32_t i = 0; i < 2; ++i) {
        EXPECT_EQ(ResolveCommandReference(entries[3 * i], 48), mPoses + 6 * i) << i;
        EXPECT_EQ(entries[3 * i + 1], 1u);
        EXPECT_EQ(entries[3 * i + 2], 0xFFFFFFFFu);
    }
    EXPECT_EQ(words[2].mOpcode, CMD_REF_FAR);
    EXPECT_EQ(words[2].mExtra[0], mBulk->GetDrawRecord(0)->mMainEntry);

    // Three visible instances do not fit two slots: the record is drawn unrolled instead.
    Draw(3, 0, {}, true);
    nodes = Nodes();
    ASSERT_EQ(nodes.size(), 1u);
    const std::vector<tCommand> block = Block(nodes[0]);
    EXPECT_EQ(Count(block, OVERRIDE_DRAW_BULK_INSTANCES), 0);
    EXPECT_EQ(Count(block, CMD_DRAW_INDEXED), 3);

    // An entry carries one pose matrix: a record of two is drawn unrolled, each instance with both.
    const cModel* twoNodes = Load(Model({Mesh("body", {Strip(0, Shader(SHADER_A), 0, 2)})}));
    Make({{twoNodes, nullptr, 0, nullptr}}, cBulkRenderer::FLAG_INSTANCED, 4);
    ASSERT_NE(mBulk->GetDrawRecord(0)->mInstancedVertexBuffer, tDrawNodeInfo::NO_INSTANCED_VERTEX_BUFFER);
    Draw(2, 0, {}, true);
    nodes = Nodes();
    ASSERT_EQ(nodes.size(), 1u);
    const std::vector<tCommand> unrolled = Block(nodes[0]);
    EXPECT_EQ(Count(unrolled, OVERRIDE_DRAW_BULK_INSTANCES), 0);
    EXPECT_EQ(Count(unrolled, CMD_DRAW_INDEXED), 2);
    const std::vector<tCommand> poses = Only(unrolled, SET_VS_CONST);
    ASSERT_EQ(poses.size(), 4u);
    for (int32_t i = 0; i < 2; ++i) {
        EXPECT_EQ(poses[2 * i].mArgument, PackRegisters(8, 8)) << i;
        EXPECT_EQ(ResolveCommandReference(poses[2 * i].mExtra[0], 8 * 16), mPoses + 6 * i) << i;
    }
}

TEST_F(BulkRendererTest, ModelIndicesOutsideTheTableAreNotDrawn) {
    const cModel* model = Load(Model({Mesh("body", {Strip(0, Shader(SHADER_A))})}));
    Make({{model, nullptr, 0, nullptr}, {}});
    for (const int32_t index : {1, 9, -1}) {
        Draw(2, index);
        EXPECT_TRUE(cAssertRecorder::Saw("model_data")) << index;
        cAssertRecorder::Clear();
        const std::vector<tDrawNode> nodes = Nodes();
        ASSERT_EQ(nodes.size(), 1u);
        EXPECT_EQ(Count(Block(nodes[0]), CMD_DRAW_INDEXED), 0);
    }
    // No draws at all for an empty set.
    Draw(0);
    EXPECT_TRUE(Nodes().empty());
}

TEST_F(BulkRendererTest, AFullBulkBufferSkipsTheSetAndABadCommitMovesNothing) {
    const cModel* model = Load(Model({Mesh("body", {Strip(0, Shader(SHADER_A))})}));
    Make({{model, nullptr, 0, nullptr}});
    // Leave room for less than the set's worst case.
    uint32_t* start = ReserveBulkCommands(0);
    ASSERT_NE(start, nullptr);
    CommitBulkCommands(start + BULK_COMMAND_BUFFER_WORDS - 20);
    const uint32_t frameWords = mRender->GetCommandBuffer()->GetWritePosition();
    Draw(4);
    EXPECT_TRUE(cAssertRecorder::Saw("Out of command buffer budget."));
    cAssertRecorder::Clear();
    EXPECT_EQ(GetBulkCommandWordsUsed(), BULK_COMMAND_BUFFER_WORDS - 20);
    // No node, and no bulk marker left in the frame's buffer for the next node to carry.
    EXPECT_TRUE(Nodes().empty());
    EXPECT_EQ(mRender->GetCommandBuffer()->GetWritePosition(), frameWords);
    // A full buffer refuses every reserve.
    CommitBulkCommands(start + BULK_COMMAND_BUFFER_WORDS);
    EXPECT_EQ(ReserveBulkCommands(1), nullptr);
    EXPECT_TRUE(cAssertRecorder::Saw("Out of command buffer budget."));
    cAssertRecorder::Clear();
    // A position outside the buffer is refused and nothing moves.
    const uint32_t used = GetBulkCommandWordsUsed();
    CommitBulkCommands(start + BULK_COMMAND_BUFFER_WORDS + 1);
    CommitBulkCommands(start - 1);
    EXPECT_TRUE(cAssertRecorder::Saw("Memory has been stomped or wrong argument."));
    cAssertRecorder::Clear();
    EXPECT_EQ(GetBulkCommandWordsUsed(), used);
    EXPECT_EQ(GetBulkCommandHighWaterMark(), BULK_COMMAND_BUFFER_WORDS);
    // The swap makes the other buffer current, both empty.
    const int32_t current = GetCurrentBulkCommandBuffer();
    SwapBulkCommandBuffers();
    EXPECT_EQ(GetCurrentBulkCommandBuffer(), current ^ 1);
    EXPECT_EQ(GetBulkCommandWordsUsed(), 0u);
    Draw(4);
    EXPECT_EQ(Count(Block(Nodes().at(0)), CMD_DRAW_INDEXED), 4);
}

TEST_F(BulkRendererTest, TheDuplicateViewDrawsASecondBlockFromTheSecondLists) {
    const cModel* model = Load(Model({Mesh("body", {TwoSectionStrip(0, Shader(SHADER_A))})}));
    Make({{model, nullptr, 0, nullptr}});
    tDuplicateViewRecord duplicate;
    duplicate.mSourceRenderTarget = TARGET;
    duplicate.mTargetRenderTarget = TARGET + 1;
    mRender->SetDuplicateViewRecord(&duplicate);
    Draw(2);
    mRender->SetDuplicateViewRecord(nullptr);
    EXPECT_EQ(mRender->GetCurrentRenderTargetNumber(), TARGET);
    // Two nodes, the main view's and the copy's, the copy's last.
    ASSERT_EQ(mRender->GetDrawNodeCount() - mFirstNode, 2);
    const cViewportInfo* copy = mRender->GetViewportInfo(TARGET + 1, 0);
    ASSERT_NE(copy, nullptr);
    ASSERT_NE(copy->mLastNode, nullptr);
    EXPECT_EQ(DrawNodeRenderTarget(*(copy->mLastNode - 1)), static_cast<uint32_t>(TARGET));
    EXPECT_EQ(DrawNodeRenderTarget(*copy->mLastNode), static_cast<uint32_t>(TARGET + 1));
    const std::vector<tCommand> block = Block(*copy->mLastNode);
    // The second list's own state, then the main entry's through the jump; no set words.
    ASSERT_FALSE(block.empty());
    EXPECT_EQ(block[0].mOpcode, SET_DRAW_STATE);
    EXPECT_EQ(Count(block, SET_SHADER), 1);
    EXPECT_EQ(Count(block, CMD_DRAW_INDEXED), 2);
    EXPECT_EQ(Count(block, SET_IMMEDIATE_BOUND_CONSTANT_SET_HANDLE), 0);
}

TEST_F(BulkRendererTest, SkinnedInstancesDrawUnrolledWithTheirOwnWords) {
    const cModel* model = Load(Model({Mesh("body", {Strip(0, Shader(SHADER_A), 0, 2)})}));
    Make({{model, nullptr, 0, nullptr}}, cBulkRenderer::FLAG_INSTANCE_CONSTANT_SETS);
    tBulkSkinnedInstance instances[3];
    for (int32_t i = 0; i < 3; ++i) {
        instances[i].mPoseMatrices = mPoses + 6 * i;
        instances[i].mCascadePass = i == 2 ? 1 : 0;
    }
    instances[1].mInstanceMatrix = &mMatrices[1];
    mRender->GetLayerStackTop().mSortKey = 9;
    mFirstNode = mRender->GetDrawNodeCount();
    mBulk->SetGroupSortKey(false);
    mBulk->DrawSkinnedInstances(instances, 3, true);
    const std::vector<tDrawNode> nodes = Nodes();
    ASSERT_EQ(nodes.size(), 1u);
    EXPECT_EQ(DrawNodeSortKey(nodes[0]), 0u) << "the zero-key switch";
    EXPECT_EQ(mRender->GetLayerStackTop().mSortKey, 9u);
    const std::vector<tCommand> block = Block(nodes[0]);
    const std::vector<tCommand> constants = Only(block, SET_VS_CONST);
    ASSERT_EQ(constants.size(), 6u);
    // Two matrices: six registers rounded up to eight.
    EXPECT_EQ(constants[0].mArgument, PackRegisters(8, 8));
    const auto* identity = static_cast<const float*>(ResolveCommandReference(constants[1].mExtra[0], 64));
    ASSERT_NE(identity, nullptr);
    EXPECT_EQ(std::memcmp(identity, MATRIX44().m, 64), 0);
    EXPECT_EQ(ResolveCommandReference(constants[3].mExtra[0], 64), &mMatrices[1]);
    // The cascade pass as it changes, and no lights for instances without a set.
    const std::vector<tCommand> cascades = Only(block, SET_BULK_CSM_PASS_ID);
    ASSERT_EQ(cascades.size(), 2u);
    EXPECT_EQ(cascades[0].mArgument, 0u);
    EXPECT_EQ(cascades[1].mArgument, 1u);
    const std::vector<tCommand> lights = Only(block, SET_NUM_POINT_LIGHTS);
    ASSERT_EQ(lights.size(), 1u);
    EXPECT_EQ(lights[0].mArgument, 0u);
    // A skinned instance without a pose is not drawn.
    instances[0].mPoseMatrices = nullptr;
    mFirstNode = mRender->GetDrawNodeCount();
    mBulk->DrawSkinnedInstances(instances, 3, false);
    EXPECT_TRUE(cAssertRecorder::Saw("NULL != skinning_matrices"));
    cAssertRecorder::Clear();
    EXPECT_EQ(Count(Block(Nodes().at(0)), CMD_DRAW_INDEXED), 2);
}

// What the draw side needs to replay a block: every buffer and shader bind succeeds.
class cBindingResources : public cCommandResources {
public:
    bool GetVertexBuffer(int32_t handle, tBuffer* buffer) override {
        *buffer = tBuffer{static_cast<graphics::tObject>(handle + 1), 32, 1u << 20};
        return true;
    }
    bool GetIndexBuffer(int32_t handle, tBuffer* buffer) override { return GetVertexBuffer(handle, buffer); }
    bool BindShaderPass(graphics::cDevice&, uint32_t, int32_t, int32_t, int32_t) override { return true; }
};

TEST_F(BulkRendererTest, TheDrawSideReplaysABlockInstanceByInstance) {
    const cModel* model =
        Load(Model({Mesh("left", {Strip(0, Shader(SHADER_A))}), Mesh("right", {Strip(1, Shader(SHADER_B))})}));
    Make({{model, nullptr, 0, nullptr}});
    Draw(3);
    const std::vector<tDrawNode> nodes = Nodes();
    ASSERT_EQ(nodes.size(), 1u);
    graphics::cNullDevice device;
    cBindingResources resources;
    cCommandExecutor executor(device, resources);
    // The node ends at the block's CMD_RET, not at a stop.
    executor.ExecuteNode(mRender->GetCommandBuffer()->GetSubmitReference(DrawNodeWordOffset(nodes[0])));
    EXPECT_FALSE(executor.Stopped());
    EXPECT_TRUE(executor.GetRuntimeState().mBulk == false) << "no tag: the marker's flag is clear";
    // Every instance of both records is drawn with its own pose in c8 and its matrix in c4.
    int32_t draws = 0;
    std::vector<uint32_t> poseUploads;
    for (const graphics::tCall& call : device.GetCalls()) {
        draws += call.mCall == graphics::eCall::DrawIndexedPrimitive ? 1 : 0;
        if (call.mCall == graphics::eCall::SetVertexShaderConstantF && call.mArguments[0] == 8)
            poseUploads.push_back(call.mArguments[1]);
    }
    EXPECT_EQ(draws, 6);
    EXPECT_EQ(poseUploads, std::vector<uint32_t>(6, 4u));
    // The values reach the device through the references: each pose's first row, instance by instance.
    std::vector<float> firstValues;
    for (const graphics::cNullDevice::tConstantUpload& upload : device.GetConstantUploads())
        if (upload.mStage == graphics::SHADER_PROGRAM_STAGE_VERTEX && upload.mRegister == 8 && !upload.mValues.empty())
            firstValues.push_back(std::bit_cast<float>(upload.mValues[0]));
    EXPECT_EQ(firstValues, (std::vector<float>{0.0f, 6.0f, 12.0f, 0.0f, 6.0f, 12.0f}));

    // Instanced, the request's entries are found through their reference: one draw per record for all
    // three instances, no stop.
    mBulk.reset();
    Make({{model, nullptr, 0, nullptr}}, cBulkRenderer::FLAG_INSTANCED, 4);
    Draw(3, 0, {}, true);
    const std::vector<tDrawNode> instancedNodes = Nodes();
    ASSERT_EQ(instancedNodes.size(), 2u);
    graphics::cNullDevice instancedDevice;
    cCommandExecutor instancedExecutor(instancedDevice, resources);
    for (const tDrawNode& node : instancedNodes) {
        instancedExecutor.ExecuteNode(mRender->GetCommandBuffer()->GetSubmitReference(DrawNodeWordOffset(node)));
        EXPECT_FALSE(instancedExecutor.Stopped());
    }
    int32_t instancedDraws = 0;
    int32_t instanceCounts = 0;
    for (const graphics::tCall& call : instancedDevice.GetCalls()) {
        instancedDraws += call.mCall == graphics::eCall::DrawIndexedPrimitive ? 1 : 0;
        instanceCounts += call.mCall == graphics::eCall::SetStreamSourceFreq && call.mArguments[0] == 0 &&
                                  call.mArguments[1] == (3u | graphics::D3DSTREAMSOURCE_INDEXEDDATA)
                              ? 1
                              : 0;
    }
    EXPECT_EQ(instancedDraws, 2);
    EXPECT_EQ(instanceCounts, 2) << "each record's draw repeats its geometry for the three instances";
}

TEST_F(BulkRendererTest, PosesEndingAtARegionsEndReachTheDrawSideWhole) {
    const cModel* model = Load(Model({Mesh("body", {Strip(0, Shader(SHADER_A))})}));
    Make({{model, nullptr, 0, nullptr}}, cBulkRenderer::FLAG_INSTANCED, 4);
    // A region of exactly two matrices: the second one's four registers run one row past its end.
    std::vector<COORD4> rows(6);
    for (size_t i = 0; i < rows.size(); ++i) rows[i] = COORD4{10.0f + static_cast<float>(i), 0.0f, 0.0f, 1.0f};
    const int32_t region = RegisterCommandRegion(rows.data(), static_cast<uint32_t>(rows.size() * 4));
    ASSERT_GE(region, 0);
    const COORD4* poses[2] = {rows.data(), rows.data() + 3};
    const int32_t models[2] = {0, 0};
    for (const bool instanced : {false, true}) {
        mFirstNode = mRender->GetDrawNodeCount();
        mBulk->DrawInstances(poses, nullptr, models, nullptr, nullptr, nullptr, nullptr, 1, nullptr, 2, 0, instanced);
        const std::vector<tDrawNode> nodes = Nodes();
        ASSERT_EQ(nodes.size(), 1u) << instanced;
        if (instanced) {
            // Three registers a matrix: the last one fits its region exactly and is used in place.
            const std::vector<tCommand> words = Block(nodes[0], CMD_REF_FAR);
            ASSERT_EQ(words.size(), 3u);
            const auto* entries = static_cast<const uint32_t*>(ResolveCommandReference(words[1].mExtra[2], 24));
            ASSERT_NE(entries, nullptr);
            EXPECT_EQ(ResolveCommandReference(entries[0], 48), rows.data());
            EXPECT_EQ(ResolveCommandReference(entries[3], 48), rows.data() + 3);
            continue;
        }
        const std::vector<tCommand> constants = Only(Block(nodes[0]), SET_VS_CONST);
        ASSERT_EQ(constants.size(), 4u);
        // The first in place; the last copied with a zero row, so that all four registers resolve.
        EXPECT_EQ(ResolveCommandReference(constants[0].mExtra[0], 64), rows.data());
        const auto* last = static_cast<const COORD4*>(ResolveCommandReference(constants[2].mExtra[0], 64));
        ASSERT_NE(last, nullptr);
        EXPECT_NE(last, rows.data() + 3);
        EXPECT_EQ(std::memcmp(last, rows.data() + 3, 3 * sizeof(COORD4)), 0);
        EXPECT_EQ(last[3].x, 0.0f);
        EXPECT_EQ(last[3].w, 0.0f);
        // The draw side uploads both poses, each its own.
        graphics::cNullDevice device;
        cBindingResources resources;
        cCommandExecutor executor(device, resources);
        executor.ExecuteNode(mRender->GetCommandBuffer()->GetSubmitReference(DrawNodeWordOffset(nodes[0])));
        EXPECT_FALSE(executor.Stopped());
        std::vector<float> firstValues;
        for (const graphics::cNullDevice::tConstantUpload& upload : device.GetConstantUploads())
            if (upload.mStage == graphics::SHADER_PROGRAM_STAGE_VERTEX && upload.mRegister == 8 &&
                !upload.mValues.empty())
                firstValues.push_back(std::bit_cast<float>(upload.mValues[0]));
        EXPECT_EQ(firstValues, (std::vector<float>{10.0f, 13.0f}));
    }
    UnregisterCommandRegion(region);
}

TEST_F(BulkRendererTest, NodeMatricesOutsideTheModelOrTheRegisterFileAreNeverDrawn) {
    constexpr int32_t NODES = 90;
    constexpr int32_t MAX = 0x7FFFFFFF;
    // A pose for every node, outside any region: what is drawn is copied.
    std::vector<COORD4> rows(3 * NODES, COORD4{1.0f, 0.0f, 0.0f, 1.0f});
    const COORD4* poses[1] = {rows.data()};
    const int32_t models[1] = {0};
    const struct {
        int32_t mFirst;
        int32_t mCount;
        uint32_t mRegisters;  // 0: not drawn
    } cases[] = {
        {0, 1, 4},         {NODES - 1, 1, 4}, {0, 82, 248}, {0, 83, 0},  {-1, 1, 0},  {0, 0, 0},      {0, -1, 0},
        {NODES - 1, 2, 0}, {NODES, 1, 0},     {0, MAX, 0},  {MAX, 1, 0}, {1, MAX, 0}, {-MAX, MAX, 0},
    };
    tModelFile file = Model({Mesh("body", {Strip(0, Shader(SHADER_A))})});
    while (static_cast<int32_t>(file.mNodes.size()) < NODES) {
        renderdata::tModelNodeFile node;
        node.mName = "node" + std::to_string(file.mNodes.size());
        node.mParent = 0;
        file.mNodes.push_back(node);
    }
    const cModel* model = Load(file);
    ASSERT_EQ(model->GetNumNodes(), NODES);
    // The strip's words as the bulk renderer finds them, set in place after loading: its loader refuses
    // some of these already, but neither a count of 0 nor one past the register file.
    ASSERT_NE(model->GetDrawMesh(0), nullptr);
    auto* strip = const_cast<tRenderStrip*>(model->GetDrawMesh(0)->GetStrip(0));
    ASSERT_NE(strip, nullptr);
    for (const auto& entry : cases) {
        strip->mWords[tRenderStrip::FIRST_NODE_MATRIX] = entry.mFirst;
        strip->mWords[tRenderStrip::NODE_MATRIX_COUNT] = entry.mCount;
        const bool drawn = entry.mRegisters != 0;
        const std::string what = std::to_string(entry.mFirst) + " " + std::to_string(entry.mCount);
        for (const bool instanced : {false, true}) {
            testing::internal::CaptureStdout();
            Make({{model, nullptr, 0, nullptr}}, cBulkRenderer::FLAG_INSTANCED, 4);
            const std::string log = testing::internal::GetCapturedStdout();
            EXPECT_EQ(log.find("they are not drawn") == std::string::npos, drawn) << what;
            mFirstNode = mRender->GetDrawNodeCount();
            mBulk->DrawInstances(poses, nullptr, models, nullptr, nullptr, nullptr, nullptr, 1, nullptr, 1, 0,
                                 instanced);
            const std::vector<tDrawNode> nodes = Nodes();
            if (instanced) {
                // One matrix draws instanced, more unrolled; a record that is not drawn adds no node.
                EXPECT_EQ(nodes.empty(), !drawn) << what;
                continue;
            }
            ASSERT_EQ(nodes.size(), 1u) << what;
            const std::vector<tCommand> block = Block(nodes[0]);
            EXPECT_EQ(Count(block, CMD_DRAW_INDEXED), drawn ? 1 : 0) << what;
            const std::vector<tCommand> constants = Only(block, SET_VS_CONST);
            ASSERT_EQ(constants.size(), drawn ? 2u : 0u) << what;
            if (!drawn) continue;
            EXPECT_EQ(constants[0].mArgument, PackRegisters(8, entry.mRegisters)) << what;
            graphics::cNullDevice device;
            cBindingResources resources;
            cCommandExecutor executor(device, resources);
            executor.ExecuteNode(mRender->GetCommandBuffer()->GetSubmitReference(DrawNodeWordOffset(nodes[0])));
            EXPECT_FALSE(executor.Stopped()) << what;
        }
    }
}

TEST_F(BulkRendererTest, ACalledSectionJumpsFromTheListsEntryAsTheDrawSideDoes) {
    // The entry calls a section at the list's end whose jump counts from the entry, as the draw side
    // runs it: it skips the first draw state. Counted from the section it would leave the list.
    constexpr uint32_t SECTION = 10;
    tModelStripFile strip = Strip(0, {MakeCommand(CMD_CALL, SECTION)});
    strip.mCommands.pop_back();  // the section's CMD_RET closes the list
    ASSERT_EQ(strip.mCommands.size(), SECTION);
    for (const uint32_t word : {MakeCommand(CMD_REF, SECTION + 3), MakeCommand(SET_DRAW_STATE, 0x30), 0x40u,
                                MakeCommand(SET_DRAW_STATE, 0x10), 0x20u, MakeCommand(CMD_RET, 0)})
        strip.mCommands.push_back(word);
    const cModel* model = Load(Model({Mesh("body", {strip})}));
    Make({{model, nullptr, 0, nullptr}});
    Draw(1);
    const std::vector<tDrawNode> nodes = Nodes();
    ASSERT_EQ(nodes.size(), 1u);
    const std::vector<tCommand> block = Block(nodes[0]);
    const std::vector<tCommand> states = Only(block, SET_DRAW_STATE);
    ASSERT_EQ(states.size(), 1u);
    EXPECT_EQ(states[0].mArgument, 0x10u);
    EXPECT_EQ(states[0].mExtra, std::vector<uint32_t>{0x20});
    EXPECT_EQ(Count(block, CMD_DRAW_INDEXED), 1);
}

}  // namespace
