#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstring>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "library/renderlib/common/animationposebuffer.h"
#include "library/renderlib/common/commandbuffer.h"
#include "library/renderlib/common/factorypools.h"
#include "library/renderlib/common/frustum.h"
#include "library/renderlib/common/model.h"
#include "library/renderlib/common/modelarchive.h"
#include "library/renderlib/common/modeldecallayer.h"
#include "library/renderlib/common/renderobject.h"
#include "library/renderlib/common/transmodel.h"
#include "library/renderlib/common/velocityskinningjob.h"
#include "library/renderlib/testing/rendertesting.h"
#include "library/systemlib/testing/testsupport.h"
#include "platform/window/window.h"
#include "tools/renderdata/renderdata.h"

namespace {

using testsupport::cAssertRecorder;

constexpr int32_t TARGET = 2;
constexpr float NEAR_DISTANCE = 1.0f;
constexpr float FAR_DISTANCE = 101.0f;

// A render object on the null device with render target 2 (one viewport of four layers) current, its
// camera at the origin looking down +z with depths 1 to 101.
class ModelDrawTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(rendertesting::CreateNullDisplayRender(640, 480, &mRender));
        mRender->InitRenderTarget(TARGET, 1, "scene");
        mRender->SetViewportInfo(TARGET, 0, 4, "scene");
        mRender->InitRenderTarget(TARGET + 1, 2, "copy");
        mRender->SetViewportInfo(TARGET + 1, 0, 4, "copy");
        mRender->SetViewportInfo(TARGET + 1, 1, 4, "copy");
        mRender->BeginFrame(0.0f);
        mFrustum.mNear = NEAR_DISTANCE;
        mFrustum.mFar = FAR_DISTANCE;
        ASSERT_TRUE(mRender->SetRenderPass(TARGET, 0, 0, 0, 0, 0, nullptr, &mFrustum));
        mRender->SetCameraProjectionMatrix(MATRIX44{});
    }
    void TearDown() override {
        DestroyRenderObject();
        cSubmitRender::Instance().Clear();
        window::SelectDriver(window::eDriver::Automatic);
        for (const std::string& assertion : cAssertRecorder::Take()) ADD_FAILURE() << assertion;
    }
    // A point at that view depth (0 near, 1 far).
    static COORD3 AtDepth(float depth) {
        return COORD3{0.0f, 0.0f, NEAR_DISTANCE + depth * (FAR_DISTANCE - NEAR_DISTANCE)};
    }

    cDrawRender* mRender = nullptr;
    cFrustum mFrustum;
};

// ---- Sort keys ----

TEST_F(ModelDrawTest, StripSortKeysByMode) {
    const COORD3 half = AtDepth(0.5f);
    const uint32_t frontToBack = static_cast<uint32_t>(0.5f * 134217712.0f + 1.0f);
    const uint32_t backToFront = 0x8000000u | static_cast<uint32_t>(134217710.0 * 0.5);
    const struct {
        int32_t mMode;
        uint32_t mKey;
    } cases[] = {{0, 0u},         {1, 0u},         {2, frontToBack}, {3, backToFront}, {4, frontToBack | 0x8000000u},
                 {5, 0x7FFFFF0u}, {6, 0xFFFFFF0u}, {7, 0x7FFFFF0u}};
    for (const auto& entry : cases) EXPECT_EQ(GetStripSortKey(half, entry.mMode), entry.mKey) << entry.mMode;

    // Depths are cut to 0 .. 1 first, and one that is not a number counts as the farthest.
    const float nan = std::numeric_limits<float>::quiet_NaN();
    EXPECT_EQ(GetStripSortKey(AtDepth(-3.0f), 2), 1u);
    EXPECT_EQ(GetStripSortKey(AtDepth(9.0f), 2), GetFrontToBackSortKey(1.0f));
    EXPECT_EQ(GetStripSortKey(COORD3{0.0f, 0.0f, nan}, 2), GetFrontToBackSortKey(1.0f));
    EXPECT_EQ(GetStripSortKey(COORD3{0.0f, 0.0f, nan}, 3), 0x8000000u);
    EXPECT_EQ(mRender->GetViewDepth(COORD3{0.0f, 0.0f, std::numeric_limits<float>::infinity()}), 1.0f);
    EXPECT_EQ(GetFrontToBackSortKey(-0.25f), 1u);
    EXPECT_EQ(GetFrontToBackSortKey(nan), GetFrontToBackSortKey(1.0f));
    EXPECT_EQ(GetFrontToBackSortKey(7.0f), GetFrontToBackSortKey(1.0f));

    // Translucent groups: the nearest strip's depth less the bias; at depth 0 the key is clamped.
    const float group = 0.25f - 0.00001f;
    EXPECT_EQ(GetTranslucentGroupSortKey(group), static_cast<uint32_t>((1.0f - group) * 134217712.0f) | 0x8000000u);
    EXPECT_EQ(GetTranslucentGroupSortKey(0.0f - 0.00001f), 0x7FFFFEFu | 0x8000000u);
    EXPECT_EQ(GetTranslucentGroupSortKey(1.5f), 1u | 0x8000000u);
    EXPECT_EQ(GetTranslucentGroupSortKey(nan), 1u | 0x8000000u);
    EXPECT_EQ(GetTranslucentGroupSortKey(-std::numeric_limits<float>::infinity()), 1u | 0x8000000u);
}

// ---- UV offsets of animated slots ----

TEST_F(ModelDrawTest, TextureSlotUVOffsetsScrollAndStep) {
    tTextureSlot slots[7];
    auto animate = [](tTextureSlot& slot, uint32_t mode, float uRate, float vRate, float uStep, float vStep) {
        slot.mTextureState[modeldraw::SLOT_UV_MODE] = mode;
        slot.mTextureState[modeldraw::SLOT_U_RATE] = std::bit_cast<uint32_t>(uRate);
        slot.mTextureState[modeldraw::SLOT_V_RATE] = std::bit_cast<uint32_t>(vRate);
        slot.mTextureState[modeldraw::SLOT_U_STEP] = std::bit_cast<uint32_t>(uStep);
        slot.mTextureState[modeldraw::SLOT_V_STEP] = std::bit_cast<uint32_t>(vStep);
    };
    tHWMaterial material;
    material.mTextureSlots = slots;
    material.mNumTextureSlots = 2;
    float pairs[12];
    EXPECT_FALSE(GetTextureSlotUVOffsets(material, 2.0f, pairs));  // no slot moves
    animate(slots[0], 3, 1.0f, 1.0f, 1.0f, 1.0f);                  // mode 3 moves nothing either
    EXPECT_FALSE(GetTextureSlotUVOffsets(material, 2.0f, pairs));

    animate(slots[1], 1, 0.5f, 2.0f, 0.25f, 1.0f);  // scrolls: rate x step x time
    material.mNumTextureSlots = 7;
    animate(slots[4], 2, 1.5f, 0.7f, 0.125f, 0.5f);  // steps: step x whole (rate x time)
    animate(slots[6], 1, 1.0f, 1.0f, 1.0f, 1.0f);    // the seventh slot is not one of the six
    ASSERT_TRUE(GetTextureSlotUVOffsets(material, 2.0f, pairs));
    const float expected[12] = {0, 0, 0.25f, 4.0f, 0, 0, 0, 0, 0.125f * 3.0f, 0.5f * 1.0f, 0, 0};
    for (int32_t i = 0; i < 12; ++i) EXPECT_FLOAT_EQ(pairs[i], expected[i]) << i;
}

// ---- The velocity path's scan ----

TEST_F(ModelDrawTest, VelocityScanTakesTheLastSourcesBeforeTheListEnds) {
    const uint32_t shaderA = 0xA11CE5u, shaderB = 0xB0B0u;
    // Two vertex buffers (the later one wins, whatever its stream), an index buffer and two shaders, then a
    // CMD_REF: what follows is another list's.
    std::vector<uint32_t> words = {MakeCommand(SET_VERTEX_BUFFER, PackSlotHandle(0, 5)),
                                   MakeCommand(SET_SHADER, 0),
                                   shaderA,
                                   MakeCommand(SET_VERTEX_BUFFER, PackSlotHandle(2, 9)),
                                   MakeCommand(SET_INDEX_BUFFER, 14),
                                   MakeCommand(SET_SHADER_RUNTIME_PASS, 3),
                                   shaderB,
                                   MakeCommand(CMD_REF, 0),
                                   MakeCommand(SET_INDEX_BUFFER, 99),
                                   MakeCommand(CMD_RET, 0)};
    const int32_t region = RegisterCommandRegion(words.data(), static_cast<uint32_t>(words.size()));
    ASSERT_GE(region, 0);
    const tVelocityStripSources sources = ScanVelocityStripSources(FindCommandReference(words.data()));
    EXPECT_EQ(sources.mVertexBuffer, 9);
    EXPECT_EQ(sources.mIndexBuffer, 14);
    EXPECT_EQ(sources.mShader, shaderB);
    // A list without them, and no list at all.
    const tVelocityStripSources none = ScanVelocityStripSources(FindCommandReference(&words[8] + 1));
    EXPECT_EQ(none.mVertexBuffer, -1);
    EXPECT_EQ(none.mIndexBuffer, -1);
    EXPECT_EQ(none.mShader, modeldraw::NO_SHADER);
    EXPECT_EQ(ScanVelocityStripSources(NO_COMMAND_REFERENCE).mVertexBuffer, -1);
    // A list that runs to its region's end without a closing word stops there.
    words[9] = MakeCommand(SET_SHADER, 0);  // its extra word would lie past the end
    EXPECT_EQ(ScanVelocityStripSources(FindCommandReference(&words[8])).mIndexBuffer, 99);
    UnregisterCommandRegion(region);
}

// ---- Frame scratch ----

TEST_F(ModelDrawTest, FrameScratchRoundsAndStopsShortOfItsCapacity) {
    mRender->SetFrameScratchCapacity(65536);
    // 65536 - 32768 = 32768 bytes, never reached: 1 byte takes 8192, 4097 bytes 12288.
    EXPECT_TRUE(mRender->ReserveFrameScratch(1));
    EXPECT_EQ(mRender->GetFrameScratchUsed(), 8192);
    EXPECT_TRUE(mRender->ReserveFrameScratch(4097));
    EXPECT_EQ(mRender->GetFrameScratchUsed(), 20480);
    EXPECT_FALSE(mRender->ReserveFrameScratch(8192));  // 20480 + 12288 would reach 32768
    EXPECT_TRUE(mRender->ReserveFrameScratch(4096));   // 28672 stays below
    EXPECT_FALSE(mRender->ReserveFrameScratch(-1));
    EXPECT_EQ(mRender->GetFrameScratchUsed(), 28672);
    mRender->EndFrame();  // a new submit frame starts empty
    EXPECT_EQ(mRender->GetFrameScratchUsed(), 0);
    EXPECT_TRUE(mRender->ReserveFrameScratch(0));
}

// ---- Mirror views ----

TEST_F(ModelDrawTest, MirrorViewsKeepTheirIdentifierAndTheHeaviest) {
    InitMirrorViews(2);
    const float identity[12] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0};
    // In front of the camera, facing it; nearer mirrors weigh more.
    auto mirror = [](float distance, uint32_t identifier) {
        return tSceneMirror{{0.0f, 0.0f, distance}, {0.0f, 0.0f, -1.0f}, 2.0f, 2.0f, identifier};
    };
    const tSceneMirror far1 = mirror(40.0f, 1), far2 = mirror(40.0f, 2), nearer3 = mirror(10.0f, 3);
    const tSceneMirror again1 = mirror(20.0f, 1), behind = {{0.0f, 0.0f, 10.0f}, {0.0f, 0.0f, 1.0f}, 2, 2, 4};
    EXPECT_FALSE(mRender->AddMirrorView(&behind, identity));  // faces away: no weight
    EXPECT_TRUE(mRender->AddMirrorView(&far1, identity));
    EXPECT_TRUE(mRender->AddMirrorView(&far2, identity));
    EXPECT_TRUE(mRender->AddMirrorView(&again1, identity));  // identifier 1 takes its own record
    const tSceneMirror* found = nullptr;
    const float* matrix = nullptr;
    mRender->GetMirrorView(0, &found, &matrix);
    ASSERT_NE(found, nullptr);
    EXPECT_EQ(found->mIdentifier, again1.mIdentifier);
    EXPECT_EQ(found->mCentre, again1.mCentre);  // the record of identifier 1 holds the later mirror
    // Full: a heavier mirror takes the lightest record (far2); an equal one does not.
    const tSceneMirror equal5 = mirror(40.0f, 5);
    EXPECT_FALSE(mRender->AddMirrorView(&equal5, identity));
    EXPECT_TRUE(mRender->AddMirrorView(&nearer3, identity));
    mRender->GetMirrorView(1, &found, &matrix);
    ASSERT_NE(found, nullptr);
    EXPECT_EQ(found->mIdentifier, nearer3.mIdentifier);
    // Records older than two renders are taken first, whatever their weight.
    for (int32_t i = 0; i < 3; ++i) mRender->AgeMirrorViews();
    EXPECT_EQ(mRender->CountMirrorViews(), 0);
    const tSceneMirror light = mirror(90.0f, 6);
    EXPECT_TRUE(mRender->AddMirrorView(&light, identity));
    EXPECT_EQ(mRender->CountMirrorViews(), 1);
    // The matrix places the mirror: moved behind the camera, the frustum culls it.
    cFrustum ahead;
    ahead.mNear = NEAR_DISTANCE;
    ahead.mFar = FAR_DISTANCE;
    ahead.mPlanes[cFrustum::PLANE_NEAR] = COORD4{0.0f, 0.0f, 1.0f, -1.0f};  // z >= 1
    for (uint32_t& flag : ahead.mCornerFlags[cFrustum::PLANE_NEAR]) flag = 1;
    mRender->SetFrustumOverride(&ahead);
    const float back[12] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, -60.0f};
    const tSceneMirror placed = mirror(40.0f, 7);
    EXPECT_FALSE(mRender->AddMirrorView(&placed, back));
    EXPECT_TRUE(mRender->AddMirrorView(&placed, identity));
    mRender->SetFrustumOverride(nullptr);
}

// ---- Drawing instances ----

using renderdata::tModelFile;
using renderdata::tModelMeshFile;
using renderdata::tModelStripFile;

constexpr uint32_t STRIP_TRANSLUCENT = 1u << 12;
constexpr uint32_t STRIP_LAST_OPAQUE = 1u << 26;

tModelStripFile Strip(int32_t material, uint32_t flags = 0, std::vector<uint32_t> prefix = {}) {
    tModelStripFile strip;
    strip.mMaterial = material;
    strip.mFlags = flags;
    strip.mCommands = std::move(prefix);
    for (uint32_t word : renderdata::StripCommands(0, 0, 0, 3, 3)) strip.mCommands.push_back(word);
    return strip;
}

// One triangle of static vertices on its own buffers, in the box -1 .. 1, with the strips given.
tModelMeshFile Mesh(const char* name, uint32_t flags, std::vector<tModelStripFile> strips) {
    tModelMeshFile mesh;
    mesh.mName = name;
    mesh.mFlags = flags;
    const float positions[3][3] = {{-1.0f, -1.0f, 0.0f}, {1.0f, -1.0f, 0.0f}, {0.0f, 1.0f, 0.0f}};
    renderdata::tBytes vertices(3 * 32, 0);
    for (int32_t v = 0; v < 3; ++v) std::memcpy(vertices.data() + v * 32, positions[v], 12);
    mesh.mVertexBuffers.push_back({32, vertices});
    mesh.mIndexBuffers.push_back({2, renderdata::tBytes{0, 0, 1, 0, 2, 0}});
    mesh.mDeclarations.push_back(renderdata::StaticVertexDeclaration());
    mesh.mStrips = std::move(strips);
    for (int32_t i = 0; i < 3; ++i) {
        mesh.mBoxMin[i] = -1.0f;
        mesh.mBoxMax[i] = 1.0f;
    }
    return mesh;
}

tModelFile Model(std::vector<tModelMeshFile> meshes) {
    tModelFile file;
    for (const char* texture : {"wall", "floor"}) {
        renderdata::tModelMaterialFile material;
        material.mSlots.push_back({texture});
        file.mMaterials.push_back(material);
    }
    renderdata::tModelNodeFile root;
    root.mName = "root";
    file.mNodes.push_back(root);
    file.mMeshes = std::move(meshes);
    return file;
}

struct tCommand {
    uint32_t mOpcode = 0;
    uint32_t mArgument = 0;
    std::vector<uint32_t> mExtra;
};

// Model drawing on the null device: the model loaded from our writer's image, one instance of it placed
// at a view depth, and readers of the nodes and commands a draw leaves.
class ModelInstanceDrawTest : public ModelDrawTest {
protected:
    void SetUp() override {
        ModelDrawTest::SetUp();
        InitRenderLibraryPools();
    }
    void TearDown() override {
        mInstance.reset();
        mModel = cModel{};
        ShutdownRenderLibraryPools();
        gVelocityPassSwitches = tVelocityPassSwitches{};
        ModelDrawTest::TearDown();
    }
    cModel& Load(const tModelFile& file, float depth = 0.5f) {
        EXPECT_TRUE(renderdata::MakeModelImage(file, &mImage));
        EXPECT_TRUE(mOuter.SetBuffer("test.big", mImage.data(), mImage.size(), false, false));
        testing::internal::CaptureStdout();
        EXPECT_TRUE(
            LoadModelResource(mModel, mOuter, MAP_RENDER, nullptr, 0, nullptr, modelarchive::LOAD_CALLER_KEEPS_MEMORY));
        testing::internal::GetCapturedStdout();
        mRender->BuildQueuedMaterials();
        mInstance.reset(mModel.CreateInstance(true));
        EXPECT_NE(mInstance, nullptr);
        Place(depth);
        return *mInstance;
    }
    void Place(float depth) { mInstance->UpdatePose(MATRIX44::MakeTranslation(AtDepth(depth)), true); }
    uint32_t Draw(int32_t sortMode, int32_t passType = 0, uint32_t passMask = 0, int32_t drawFlags = 0,
                  const COORD3* keyPoints = nullptr, bool force = false) {
        mFirstNode = mRender->GetDrawNodeCount();
        return mInstance->Draw(mInstance->GetPoseBuffer(), 0, force, drawFlags, sortMode, false, 0, passType, passMask,
                               keyPoints);
    }
    // The nodes the last Draw added, in order (the node array is one block a frame).
    std::vector<tDrawNode> Nodes(int32_t renderTarget = TARGET, int32_t viewport = 0) {
        const cViewportInfo* record = mRender->GetViewportInfo(renderTarget, viewport);
        const int32_t count = mRender->GetDrawNodeCount();
        if (!record || !record->mLastNode || count == 0) return {};
        const tDrawNode* base = record->mLastNode - (count - 1);
        return std::vector<tDrawNode>(base + mFirstNode, base + count);
    }
    // A node's own commands, up to the jump into its strip's list.
    std::vector<tCommand> Commands(const tDrawNode& node) {
        std::vector<tCommand> commands;
        const uint32_t* words = mRender->GetCommandBuffer()->GetSubmitBuffer();
        for (uint32_t at = DrawNodeWordOffset(node);;) {
            tCommand command{CommandOpcode(words[at]), CommandArgument(words[at]), {}};
            const uint32_t length = GetCommandLength(words[at]);
            command.mExtra.assign(words + at + 1, words + at + length);
            commands.push_back(command);
            if (command.mOpcode == CMD_REF_FAR) break;
            at += length;
        }
        return commands;
    }
    static std::optional<tCommand> Find(const std::vector<tCommand>& commands, uint32_t opcode) {
        for (const tCommand& command : commands)
            if (command.mOpcode == opcode) return command;
        return std::nullopt;
    }
    // The sets in force at a node's constant stack node, top first.
    std::vector<int32_t> SetsAt(const tDrawNode& node) {
        std::vector<int32_t> sets;
        const std::optional<tCommand> command = Find(Commands(node), SET_SHADER_CONSTANT_STACK_NODE);
        const cShaderConstantSetStack* stack = mRender->GetShaderConstantSetStack();
        if (!command || !stack) return sets;
        const int32_t top = command->mArgument == 0xFFFFFFu ? -1 : static_cast<int32_t>(command->mArgument);
        for (const auto* n = stack->GetNode(top); n; n = stack->GetNode(n->mParent)) sets.push_back(n->mHandle);
        return sets;
    }
    // A constant of a set, null when the set does not name it.
    const COORD4* ConstantOf(int32_t set, const char* name) {
        const cShaderConstantSetStack* stack = mRender->GetShaderConstantSetStack();
        const cShaderConstantSet* record = stack ? stack->GetManager().GetSet(set) : nullptr;
        const int32_t index = mRender->GetShaderConstantNameRegistry()->FindConstantIndex(HashTextCrc(name));
        for (uint16_t i = 0; record && index != -1 && i < record->mCount; ++i)
            if (record->mPairs[i].mConstant == index) return record->mPairs[i].mData;
        return nullptr;
    }
    // The environment set of the model's material in that table slot.
    int32_t MaterialSet(int32_t slot) { return mModel.GetHWMaterial(slot)->GetEnvironmentSet(); }

    renderdata::tBytes mImage;
    cBigFile mOuter;
    cModel mModel;
    std::unique_ptr<cModel> mInstance;
    int32_t mFirstNode = 0;
};

TEST_F(ModelInstanceDrawTest, EachStripIsANodeWithItsMatricesMaterialAndKey) {
    // The second strip has no material: it is not drawn.
    Load(Model({Mesh("body", 0, {Strip(0), Strip(-1), Strip(1)})}), 0.5f);
    const int32_t depth = mRender->GetShaderConstantSetStack()->GetDepth();
    const int32_t layers = mRender->GetLayerStackDepth();
    mRender->GetLayerStackTop().mSortKey = 77;
    EXPECT_EQ(Draw(modeldraw::SORT_FRONT_TO_BACK), 0u);  // no whole-model test was made
    const std::vector<tDrawNode> nodes = Nodes();
    ASSERT_EQ(nodes.size(), 2u);
    for (size_t n = 0; n < nodes.size(); ++n) {
        EXPECT_EQ(DrawNodeSortKey(nodes[n]), static_cast<uint32_t>(0.5f * 134217712.0f + 1.0f)) << n;
        const std::vector<tCommand> commands = Commands(nodes[n]);
        ASSERT_FALSE(commands.empty());
        // The strip's one node matrix from register 8, in this frame's constant memory.
        EXPECT_EQ(commands[0].mOpcode, SET_VS_CONST);
        EXPECT_EQ(commands[0].mArgument, PackRegisters(8, 3));
        const auto* matrix = static_cast<const COORD4*>(ResolveCommandReference(commands[0].mExtra[0], 48));
        ASSERT_NE(matrix, nullptr);
        EXPECT_FLOAT_EQ(matrix[2].w, AtDepth(0.5f).z);
        const std::vector<int32_t> sets = SetsAt(nodes[n]);
        ASSERT_FALSE(sets.empty());
        EXPECT_EQ(sets[0], MaterialSet(n == 0 ? 0 : 1));
    }
    // Everything pushed is popped, and the layer entry is back.
    EXPECT_EQ(mRender->GetShaderConstantSetStack()->GetDepth(), depth);
    EXPECT_EQ(mRender->GetLayerStackDepth(), layers);
    EXPECT_EQ(mRender->GetLayerStackTop().mSortKey, 77u);
    // Forced: visible; mode 0 writes no key (the node keeps the layer's).
    EXPECT_EQ(Draw(modeldraw::SORT_NONE, 0, 0, 0, nullptr, true), 1u);
    for (const tDrawNode& node : Nodes()) EXPECT_EQ(DrawNodeSortKey(node), 77u);
}

TEST_F(ModelInstanceDrawTest, MeshesBySelection) {
    cModel& instance =
        Load(Model({Mesh("plain", 0, {Strip(0)}), Mesh("depth", modelarchive::MDFLAG_DEPTH_PASS, {Strip(0)}),
                    Mesh("nocolour", modelarchive::MDFLAG_NO_COLOUR_PASS, {Strip(0)})}));
    instance.GetMeshEntry(0)->mFlags = 0x4;  // a pass mask bit
    const struct {
        uint8_t mDepthFlag;
        uint32_t mPassMask;
        int32_t mHidden;
        size_t mNodes;
    } cases[] = {
        {0, 0, -1, 2},    // colour pass: plain and depth; the no-colour mesh is left out
        {0, 0x4, -1, 1},  // the pass mask leaves plain out
        {0, 0, 1, 1},     // hidden: never drawn
        {1, 0, -1, 1},    // depth pass: only the depth mesh
        {1, 0, 1, 0},     // ... which is hidden
    };
    for (const auto& entry : cases) {
        if (entry.mHidden >= 0) instance.HideMesh(entry.mHidden);
        ASSERT_TRUE(mRender->SetRenderPass(TARGET, 0, 0, 0, 0, entry.mDepthFlag, nullptr, nullptr));
        Draw(modeldraw::SORT_ZERO, 0, entry.mPassMask);
        EXPECT_EQ(Nodes().size(), entry.mNodes) << int(entry.mDepthFlag) << " " << entry.mPassMask;
        if (entry.mHidden >= 0) instance.ShowMesh(entry.mHidden);
    }
}

TEST_F(ModelInstanceDrawTest, ADecalLayerDrawsOnlyItsMeshesUnderItsPassTag) {
    cModel& instance = Load(Model({Mesh("head_a", 0, {Strip(0)}), Mesh("hat_b", 0, {Strip(0)}),
                                   Mesh("chest", 0, {Strip(0)}), Mesh("legs", 0, {Strip(0)})}));
    const tNamePatternMask table[] = {{0x1, 0, "head,hat"}, {0x2, 0, "chest"}, {0x4, 0, "*"}};
    EXPECT_EQ(GetDecalLayerMeshes(instance, table, 3, 0x1), 0x3u);
    EXPECT_EQ(GetDecalLayerMeshes(instance, table, 3, 0x4), 0x8u);  // the default entry's
    EXPECT_EQ(GetDecalLayerMeshes(instance, table, 3, 0x8), 0u);
    instance.HideMesh(1);
    instance.GetMeshEntry(2)->mFlags = 0x10;  // a pass mask bit the draw does not ask about
    mRender->SetDrawTag(2);
    const struct {
        uint64_t mMeshes;
        int32_t mPass;
        size_t mNodes;
        uint32_t mTag;
    } cases[] = {
        {0x3, DECAL_LAYER_TEXTURE_SPACE_PASS, 1, 4},  // the hidden hat stays out
        {0x4, DECAL_LAYER_SURFACE_PASS, 1, 5},
        {0xC, -1, 2, 2},  // the current tag kept
        {0x0, DECAL_LAYER_SURFACE_PASS, 0, 0},
    };
    for (const auto& c : cases) {
        mFirstNode = mRender->GetDrawNodeCount();
        DrawDecalLayer(instance, instance.GetPoseBuffer(), c.mMeshes, c.mPass, 0);
        const std::vector<tDrawNode> nodes = Nodes();
        EXPECT_EQ(nodes.size(), c.mNodes) << c.mMeshes;
        for (const tDrawNode& node : nodes) {
            const std::optional<tCommand> context = Find(Commands(node), SET_SHADER_CONTEXT);
            ASSERT_TRUE(context.has_value());
            EXPECT_EQ(context->mArgument & SHADER_CONTEXT_DRAW_TAG, c.mTag) << c.mMeshes;
        }
        // The tag and every mesh's own flags are back.
        EXPECT_EQ(mRender->GetDrawSubmitSettings().mDrawTag, 2u);
        EXPECT_TRUE(instance.IsMeshHidden(1));
        EXPECT_FALSE(instance.IsMeshHidden(0) || instance.IsMeshHidden(3));
        EXPECT_EQ(instance.GetMeshEntry(2)->mFlags, 0x10u);
    }
    mRender->SetDrawTag(0);
}

TEST_F(ModelInstanceDrawTest, SortModesOfStrips) {
    Load(Model({Mesh("body", 0, {Strip(0), Strip(0, STRIP_TRANSLUCENT), Strip(0, STRIP_LAST_OPAQUE)}),
                Mesh("fixed", modelarchive::MDFLAG_FIXED_TRANSLUCENT_KEY, {Strip(0)})}),
         0.25f);
    const uint32_t backToFront = mRender->GetDepthSortKey(AtDepth(0.25f));
    // Caller mode 2: translucent strips back to front (and not attached), bit 26 last of the opaque.
    Draw(modeldraw::SORT_FRONT_TO_BACK, 0, 0, 0);
    std::vector<tDrawNode> nodes = Nodes();
    ASSERT_EQ(nodes.size(), 4u);
    EXPECT_EQ(DrawNodeSortKey(nodes[0]), GetFrontToBackSortKey(0.25f));
    EXPECT_EQ(DrawNodeSortKey(nodes[1]), backToFront);
    EXPECT_EQ(DrawNodeSortKey(nodes[2]), 0x7FFFFF0u);
    EXPECT_EQ(DrawNodeSortKey(nodes[3]), GetFrontToBackSortKey(0.25f));
    // Mode 3: the fixed-key mesh takes 0x8000000; with key points the larger key of the two.
    const COORD3 points[2] = {AtDepth(0.75f), AtDepth(0.125f)};
    Draw(modeldraw::SORT_BACK_TO_FRONT, 0, 0, 0, points);
    nodes = Nodes();
    ASSERT_EQ(nodes.size(), 4u);
    EXPECT_EQ(DrawNodeSortKey(nodes[0]), mRender->GetDepthSortKey(points[1]));
    EXPECT_EQ(DrawNodeSortKey(nodes[3]), 0x8000000u);
    // Draw flag 0x10 writes no key; a mode above 6 asserts "0" and writes none either.
    mRender->GetLayerStackTop().mSortKey = 5;
    Draw(modeldraw::SORT_FRONT_TO_BACK, 0, 0, cSubmitRender::ATTACH_TO_LAST_NODE);
    EXPECT_TRUE(cAssertRecorder::Take().empty());
    Draw(9);
    nodes = Nodes();
    ASSERT_EQ(nodes.size(), 4u);
    EXPECT_EQ(DrawNodeSortKey(nodes[0]), 5u);
    const std::vector<std::string> assertions = cAssertRecorder::Take();
    ASSERT_EQ(assertions.size(), 2u);  // the two strips that kept the caller's mode
    for (const std::string& assertion : assertions) EXPECT_EQ(assertion, "0");
}

TEST_F(ModelInstanceDrawTest, TranslucentGroupsDrawFourSubPassesWithOneKey) {
    Load(Model({Mesh("base", 0, {Strip(0)}),
                Mesh("glass", modelarchive::MDFLAG_TRANSLUCENT_GROUP, {Strip(1, STRIP_TRANSLUCENT)})}),
         0.25f);
    ASSERT_TRUE(mModel.IsTranslucentGroup());
    Draw(modeldraw::SORT_FRONT_TO_BACK, 5);
    const std::vector<tDrawNode> nodes = Nodes();
    // Sub-pass 0: the base, then the glass through its block entry; sub-passes 1 to 3 only the glass.
    ASSERT_EQ(nodes.size(), 5u);
    EXPECT_EQ(DrawNodeSortKey(nodes[0]), GetFrontToBackSortKey(0.25f));
    const uint32_t groupKey = static_cast<uint32_t>((1.0f - (0.25f - 0.00001f)) * 134217712.0f) | 0x8000000u;
    const uint32_t pairs[4][2] = {{0x990, 0xFF23}, {0xF00E, 0x72}, {0x2F190, 0x73}, {0x1F990, 0x43}};
    for (int32_t sub = 0; sub < 4; ++sub) {
        const tDrawNode& node = nodes[1 + sub];
        EXPECT_EQ(DrawNodeSortKey(node), groupKey) << sub;
        const std::vector<tCommand> commands = Commands(node);
        const std::optional<tCommand> state = Find(commands, OVERRIDE_DRAW_STATE);
        ASSERT_TRUE(state.has_value()) << sub;
        EXPECT_EQ(state->mArgument, pairs[sub][0]) << sub;  // a group keeps the pair's cull mode
        EXPECT_EQ(state->mExtra[0], pairs[sub][1]) << sub;
    }
    // Both overrides are cleared again.
    EXPECT_EQ(mRender->GetDrawSubmitSettings().mDrawStateOverride[0], 0xFFFFFFu);
    EXPECT_EQ(mRender->GetDrawSubmitSettings().mBlockDrawStateOverride[0], 0xFFFFFFu);
    // Nearest at depth 0: the key is clamped.
    Place(0.0f);
    Draw(modeldraw::SORT_FRONT_TO_BACK, 0);
    EXPECT_EQ(DrawNodeSortKey(Nodes()[1]), 0x7FFFFEFu | 0x8000000u);
}

TEST_F(ModelInstanceDrawTest, FadingDrawsTwoSubPassesTheSecondTransparent) {
    cModel& instance = Load(Model({Mesh("body", 0, {Strip(0), Strip(0, 1u << 25)})}));
    instance.mFade = 0.5f;
    // The fade switch is the first pass parameter pair: off while its word A is the none form.
    mRender->ResetPassParameters();
    Draw(modeldraw::SORT_ZERO, 5);
    EXPECT_EQ(Nodes().size(), 2u);
    const int32_t on[6] = {0, 0, 0xFFFFFF, -1, 0xFFFFFF, -1};
    mRender->SetPassParameters(on);
    Draw(modeldraw::SORT_ZERO, 5);
    const std::vector<tDrawNode> nodes = Nodes();
    ASSERT_EQ(nodes.size(), 4u);
    const uint32_t backToFront = mRender->GetDepthSortKey(AtDepth(0.5f));
    EXPECT_EQ(DrawNodeSortKey(nodes[0]), backToFront);  // fading: back to front
    for (size_t n = 0; n < nodes.size(); ++n) {
        const std::vector<tCommand> commands = Commands(nodes[n]);
        const std::optional<tCommand> state = Find(commands, OVERRIDE_DRAW_STATE);
        ASSERT_TRUE(state.has_value()) << n;
        // Row 2: (0x880, 0x63), then (0xF190, 0x42); the second strip is drawn clockwise.
        const uint32_t cull = n % 2 == 1 ? 0x10000u : 0u;
        EXPECT_EQ(state->mArgument, (n < 2 ? 0x880u : 0xF190u) | cull) << n;
        EXPECT_EQ(state->mExtra[0], n < 2 ? 0x63u : 0x42u) << n;
        const std::vector<int32_t> sets = SetsAt(nodes[n]);
        ASSERT_EQ(sets.size(), n < 2 ? 1u : 2u) << n;
        EXPECT_EQ(sets[0], MaterialSet(0));
        if (n >= 2) {
            const COORD4* fade = ConstantOf(sets[1], "gTransparencyParameters");
            ASSERT_NE(fade, nullptr);
            EXPECT_EQ(fade->w, 0.5f);
            EXPECT_EQ(fade->x, 1.0f);
        }
    }
    EXPECT_EQ(mRender->GetShaderConstantSetStack()->GetDepth(), 0);
}

TEST_F(ModelInstanceDrawTest, TheDuplicateViewDrawsEachStripAgain) {
    Load(Model({Mesh("body", 0, {Strip(0)})}));
    const tDuplicateViewRecord record{TARGET + 1, TARGET, 1, 2};
    mRender->SetDuplicateViewRecord(&record);
    Draw(modeldraw::SORT_ZERO);
    const std::vector<tDrawNode> nodes = Nodes(TARGET + 1, 1);
    ASSERT_EQ(nodes.size(), 2u);
    EXPECT_EQ(DrawNodeRenderTarget(nodes[0]), static_cast<uint32_t>(TARGET));
    EXPECT_EQ(DrawNodeRenderTarget(nodes[1]), static_cast<uint32_t>(TARGET + 1));
    EXPECT_EQ(DrawNodeViewport(nodes[1]), 1u);
    EXPECT_EQ(DrawNodeLayer(nodes[1]), 2u);
    const std::vector<tCommand> commands = Commands(nodes[1]);
    EXPECT_EQ(commands[0].mOpcode, SET_VS_CONST);  // the matrices again
    const std::optional<tCommand> state = Find(commands, OVERRIDE_DRAW_STATE);
    ASSERT_TRUE(state.has_value());
    EXPECT_EQ(state->mArgument, 0xF80Eu);
    EXPECT_EQ(state->mExtra[0], 0x43u);
    EXPECT_FALSE(Find(Commands(nodes[0]), OVERRIDE_DRAW_STATE).has_value());
    // The render target and the layer are back; the viewport stays the record's.
    EXPECT_EQ(mRender->GetCurrentRenderTargetNumber(), TARGET);
    EXPECT_EQ(mRender->GetLayerStackTop().mLayer, 0);
    EXPECT_EQ(mRender->GetCurrentViewportNumber(), 1);
    mRender->SetDuplicateViewRecord(nullptr);
}

TEST_F(ModelInstanceDrawTest, TheVelocityPathDrawsKeptCopiesOnly) {
    const uint32_t source = 0x51505150u;
    Load(Model({Mesh("skin", modelarchive::MDFLAG_KEEP_SOURCE_VB, {Strip(0, 0, {MakeCommand(SET_SHADER, 0), source})}),
                Mesh("plain", 0, {Strip(0)})}));
    bool on = true;
    gVelocityPassSwitches.mSkinningMode = &on;
    gVelocitySourceShaders[0] = source;
    gVelocityShader = 0x7777u;
    mRender->mVelocityRequestWords[mRender->GetFrameNumber() & 1] = 0xABCDu;
    const int32_t parity = mRender->GetFrameParity() & 1;
    // Without last frame's matrices: the request, but no draw; the plain mesh is not drawn at all.
    Draw(modeldraw::SORT_ZERO);
    EXPECT_TRUE(Nodes().empty());
    ASSERT_EQ(mRender->GetDrawThreadTempVertexBufferRequestCount(parity), 1);
    const uint32_t* request = mRender->GetDrawThreadTempVertexBufferRequest(parity, 0);
    EXPECT_EQ(request[0], 3u);  // the kept copy's vertex count
    EXPECT_EQ(request[2], 0xABCDu);
    EXPECT_EQ(request[3], 3u);
    EXPECT_EQ(request[4], 0x41u);
    EXPECT_GT(mRender->GetFrameScratchUsed(), 0);
    // With them, a velocity skinning job fills the request from the kept copy with both frames' matrices
    // from the strip's first, and the strip draws from the request with one identity matrix.
    // The job runs while the next frame is posed: it gets frame memory copies of both frames' matrices,
    // as many as the strip names and both arrays hold.
    COORD4 previous[3] = {{1.0f, 2.0f, 3.0f, 4.0f}, {5.0f, 6.0f, 7.0f, 8.0f}, {9.0f, 10.0f, 11.0f, 12.0f}};
    const cAnimationPoseBuffer& pose = *mInstance->GetPoseBuffer();
    mInstance->GetPoseBuffer()->mPreviousSkinningMatrices = previous;
    mInstance->GetPoseBuffer()->mNumPreviousSkinningMatrices = 0;  // an array that holds none: no job
    Draw(modeldraw::SORT_ZERO);
    EXPECT_TRUE(Nodes().empty());
    EXPECT_EQ(mRender->GetVelocitySkinningJobCount(), 0);
    mInstance->GetPoseBuffer()->mNumPreviousSkinningMatrices = 1;
    const int32_t used = mRender->GetUsedCOORD4s();
    Draw(modeldraw::SORT_ZERO);
    EXPECT_EQ(Nodes().size(), 1u);
    EXPECT_EQ(mRender->GetDrawThreadTempVertexBufferRequestCount(parity), 3);
    ASSERT_EQ(mRender->GetVelocitySkinningJobCount(), 1);
    const tVelocitySkinningJob* job = mRender->GetVelocitySkinningJob(0);
    const int32_t first = static_cast<int32_t>(job->mValue);  // the model draw passes the strip's first matrix
    ASSERT_EQ(first, 0);
    EXPECT_EQ(job->mRequest, 2);
    EXPECT_EQ(job->mVertexCount, 3);
    EXPECT_EQ(job->mNumMatrices, 1);
    EXPECT_GE(mRender->GetUsedCOORD4s(), used + 2 * 3);
    ASSERT_NE(job->mCurrentMatrices, nullptr);
    ASSERT_NE(job->mPreviousMatrices, nullptr);
    EXPECT_NE(job->mCurrentMatrices, pose.GetSkinningMatrices());
    EXPECT_NE(job->mPreviousMatrices, previous);
    for (int32_t i = 0; i < 3; ++i) {
        EXPECT_EQ(job->mCurrentMatrices[i], pose.GetSkinningMatrices()[i]) << "current row " << i;
        EXPECT_EQ(job->mPreviousMatrices[i], previous[i]) << "previous row " << i;
    }
    previous[0].x = -1.0f;  // the game moving on does not reach the queued copy
    EXPECT_EQ(job->mPreviousMatrices[0].x, 1.0f);
    const tDrawDescription& after = mRender->GetDrawDescription();
    EXPECT_EQ(after.mVertexBuffers[0], 2);  // the request
    EXPECT_EQ(after.mWorldMatrixCount, 1);
    // A source shader that is not listed takes no path.
    gVelocitySourceShaders[0] = 0;
    Draw(modeldraw::SORT_ZERO);
    EXPECT_TRUE(Nodes().empty());
    EXPECT_EQ(mRender->GetVelocitySkinningJobCount(), 1);
    gVelocitySourceShaders[0] = source;
    // Without the kept copy: the assertion, no request and no draw.
    const tVelocityStripSources sources = ScanVelocityStripSources(mInstance->GetStripDrawInfo(0)->mCommands);
    tVertexBufferRecord* buffer = mRender->GetVertexBufferManager()->GetRecord(sources.mVertexBuffer);
    ASSERT_NE(buffer, nullptr);
    uint8_t* copy = buffer->mSystemCopy;
    buffer->mSystemCopy = nullptr;
    Draw(modeldraw::SORT_ZERO);
    buffer->mSystemCopy = copy;
    EXPECT_TRUE(Nodes().empty());
    EXPECT_EQ(mRender->GetDrawThreadTempVertexBufferRequestCount(parity), 3);
    const std::vector<std::string> assertions = cAssertRecorder::Take();
    ASSERT_EQ(assertions.size(), 1u);
    EXPECT_NE(assertions[0].find("Mesh is marked to keep source VB"), std::string::npos) << assertions[0];
    mInstance->GetPoseBuffer()->mPreviousSkinningMatrices = nullptr;
    mInstance->GetPoseBuffer()->mNumPreviousSkinningMatrices = 0;
    gVelocityShader = 0;
}

TEST_F(ModelInstanceDrawTest, VelocityJobsReadTheStripsMatricesThatBothFramesHold) {
    // Three nodes; strips over matrices 0-1, 1-2 and 0-2.
    const uint32_t source = 0x51505150u;
    std::vector<tModelStripFile> strips(3, Strip(0, 0, {MakeCommand(SET_SHADER, 0), source}));
    strips[0].mNodeCount = 2;
    strips[1].mFirstNode = 1;
    strips[1].mNodeCount = 2;
    strips[2].mNodeCount = 3;
    tModelFile file = Model({Mesh("skin", modelarchive::MDFLAG_KEEP_SOURCE_VB, strips)});
    for (int32_t n = 1; n < 3; ++n) {
        renderdata::tModelNodeFile node;
        node.mName = "node" + std::to_string(n);
        node.mParent = n - 1;
        file.mNodes.push_back(node);
    }
    cModel& instance = Load(file);
    cAnimationPoseBuffer& pose = *instance.GetPoseBuffer();
    ASSERT_EQ(pose.GetNumSkinningMatrices(), 3);
    bool on = true;
    gVelocityPassSwitches.mSkinningMode = &on;
    gVelocitySourceShaders[0] = source;
    gVelocityShader = 0x7777u;
    COORD4 previous[9] = {};
    pose.mPreviousSkinningMatrices = previous;
    // The strip's count, but no more than this frame's pose and last frame's array hold.
    struct tCase {
        int32_t mPoseCount;
        int32_t mPreviousCount;
        int32_t mExpected[3];  // each strip's job's matrix count
    } cases[] = {{3, 3, {2, 2, 3}}, {3, 2, {2, 1, 2}}, {2, 3, {2, 1, 2}}};
    int32_t job = 0;
    for (const tCase& c : cases) {
        SCOPED_TRACE(testing::Message() << c.mPoseCount << " and " << c.mPreviousCount << " matrices");
        if (pose.GetNumSkinningMatrices() != c.mPoseCount) {
            ASSERT_TRUE(pose.AllocateMatrices(c.mPoseCount));
            pose.ComputeModelMatrices(MATRIX44::MakeTranslation(AtDepth(0.5f)));
            ASSERT_NE(pose.BuildSkinningMatrices(nullptr, nullptr), nullptr);
            ASSERT_EQ(pose.GetNumSkinningMatrices(), c.mPoseCount);
        }
        pose.mNumPreviousSkinningMatrices = c.mPreviousCount;
        Draw(modeldraw::SORT_ZERO);
        ASSERT_EQ(mRender->GetVelocitySkinningJobCount(), job + 3);
        for (int32_t i = 0; i < 3; ++i, ++job)
            EXPECT_EQ(mRender->GetVelocitySkinningJob(job)->mNumMatrices, c.mExpected[i]) << "strip " << i;
    }
    pose.mPreviousSkinningMatrices = nullptr;
    pose.mNumPreviousSkinningMatrices = 0;
    gVelocityPassSwitches.mSkinningMode = nullptr;
    gVelocitySourceShaders[0] = 0;
    gVelocityShader = 0;
}

TEST_F(ModelInstanceDrawTest, CullingMirrorsAndMeshUVOffsets) {
    tModelFile file = Model({Mesh("body", 0, {Strip(0)})});
    file.mMirrors.push_back(renderdata::tModelMirrorFile{{0.0f, 0.0f, 0.0f}, {0.0f, 0.0f, -1.0f}, 2.0f, 2.0f, 9});
    cModel& instance = Load(file);
    // Per-mesh boxes: the whole model is tested against the frustum first.
    cFrustum ahead;
    ahead.mNear = NEAR_DISTANCE;
    ahead.mFar = FAR_DISTANCE;
    ahead.mPlanes[cFrustum::PLANE_NEAR] = COORD4{0.0f, 0.0f, 1.0f, -1.0f};  // z >= 1
    for (uint32_t& flag : ahead.mCornerFlags[cFrustum::PLANE_NEAR]) flag = 1;
    mRender->SetFrustumOverride(&ahead);
    instance.SetPerMeshBoxes(true);
    const uint32_t frame = mRender->GetFrameNumber();
    EXPECT_EQ(instance.GetDrawnFlags(frame), 0u);
    EXPECT_EQ(Draw(modeldraw::SORT_ZERO), 1u);
    EXPECT_EQ(Nodes().size(), 1u);
    EXPECT_EQ(instance.GetDrawnFlags(frame), cModel::DRAWN_IN_FRUSTUM);
    Place(-0.5f);                                          // behind the camera
    instance.GetWorldBox(instance.GetPoseBuffer(), true);  // the pose moved within the frame
    EXPECT_EQ(Draw(modeldraw::SORT_ZERO), 0u);
    EXPECT_TRUE(Nodes().empty());
    mRender->SetFrustumOverride(nullptr);
    instance.SetPerMeshBoxes(false);
    Place(0.5f);
    // A draw without the test adds its own mark; the marks are the frame's only.
    Draw(modeldraw::SORT_ZERO);
    EXPECT_EQ(instance.GetDrawnFlags(frame), cModel::DRAWN_IN_FRUSTUM | cModel::DRAWN_UNTESTED);
    EXPECT_EQ(instance.GetDrawnFlags(frame + 1), 0u);

    // Mirrors are offered when the render object collects them, never in a stencil pass.
    InitMirrorViews(1);
    ASSERT_TRUE(mRender->SetRenderPass(TARGET, 0, 0, 1, 0, 0, nullptr, nullptr));
    Draw(modeldraw::SORT_ZERO);
    EXPECT_EQ(mRender->CountMirrorViews(), 0);
    ASSERT_TRUE(mRender->SetRenderPass(TARGET, 0, 0, 0, 0, 0, nullptr, nullptr));
    Draw(modeldraw::SORT_ZERO);
    ASSERT_EQ(mRender->CountMirrorViews(), 1);
    const tSceneMirror* mirror = nullptr;
    const float* matrix = nullptr;
    mRender->GetMirrorView(0, &mirror, &matrix);
    ASSERT_NE(mirror, nullptr);
    ASSERT_NE(instance.GetMirror(0), nullptr);
    EXPECT_EQ(mirror->mIdentifier, instance.GetMirror(0)->mIdentifier);
    EXPECT_EQ(mirror->mCentre, instance.GetMirror(0)->mCentre);
    EXPECT_FLOAT_EQ(matrix[11], AtDepth(0.5f).z);

    // UV mode 0: the entry's offsets for slot 0; mode 1 also overrides sampler 0's texture.
    tMeshInstanceEntry& entry = *instance.GetMeshEntry(0);
    entry.mUVMode = tMeshInstanceEntry::UV_OFFSETS;
    entry.mUOffset = 0.25f;
    entry.mVOffset = 0.5f;
    Draw(modeldraw::SORT_ZERO);
    std::vector<int32_t> sets = SetsAt(Nodes()[0]);
    ASSERT_EQ(sets.size(), 2u);
    const COORD4* offsets = ConstantOf(sets[1], "gUVOffset01");
    ASSERT_NE(offsets, nullptr);
    EXPECT_EQ(offsets->x, 0.25f);
    EXPECT_EQ(offsets->y, 0.5f);
    EXPECT_EQ(offsets->z, 0.0f);
    EXPECT_FALSE(Find(Commands(Nodes()[0]), OVERRIDE_TEXTURE).has_value());
    entry.mUVMode = tMeshInstanceEntry::UV_OFFSETS_AND_TEXTURE;
    entry.mOverrideTexture = 7.0f;
    Draw(modeldraw::SORT_ZERO);
    const std::optional<tCommand> texture = Find(Commands(Nodes()[0]), OVERRIDE_TEXTURE);
    ASSERT_TRUE(texture.has_value());
    EXPECT_EQ(texture->mArgument, 7u);
    EXPECT_EQ(mRender->GetDrawSubmitSettings().mTextureOverride, -1);
    EXPECT_EQ(mRender->GetShaderConstantSetStack()->GetDepth(), 0);
}

TEST_F(ModelInstanceDrawTest, InstancedStripsTakeTheirOwnPath) {
    Load(Model({Mesh("crowd", modelarchive::MDFLAG_INSTANCED, {Strip(0), Strip(0, STRIP_TRANSLUCENT)})}), 0.5f);
    mRender->GetLayerStackTop().mSortKey = 33;
    Draw(modeldraw::SORT_FRONT_TO_BACK, 5);
    const std::vector<tDrawNode> nodes = Nodes();
    ASSERT_EQ(nodes.size(), 2u);
    // Mode 2 writes no key here; a translucent strip is keyed back to front from its render matrix.
    EXPECT_EQ(DrawNodeSortKey(nodes[0]), 33u);
    EXPECT_EQ(DrawNodeSortKey(nodes[1]), static_cast<uint32_t>(134217712.0f - 0.5f * 134217712.0f) | 0x8000000u);
    for (const tDrawNode& node : nodes) {
        // No material set, and no bound set.
        EXPECT_TRUE(SetsAt(node).empty());
        EXPECT_FALSE(Find(Commands(node), SET_BOUND_CONSTANT_SET_HANDLE).has_value());
        EXPECT_EQ(Commands(node)[0].mOpcode, SET_VS_CONST);
    }
    EXPECT_EQ(mRender->GetLayerStackTop().mSortKey, 33u);
    // The caller's draw flag 0x10 writes no key, also for the strips that clear their own flags.
    Draw(modeldraw::SORT_FRONT_TO_BACK, 5, 0, cSubmitRender::ATTACH_TO_LAST_NODE);
    ASSERT_EQ(Nodes().size(), 2u);
    EXPECT_EQ(DrawNodeSortKey(Nodes()[1]), 33u);
}

TEST_F(ModelInstanceDrawTest, SkinnedStripsWithoutTheirMatricesAreNotDrawn) {
    // Three nodes. Each mesh has a rigid strip (matrix 0 alone) and skinned strips over matrices 0-1
    // and 1-2.
    auto strips = [] {
        std::vector<tModelStripFile> list = {Strip(0), Strip(0), Strip(0)};
        list[1].mNodeCount = 2;
        list[2].mFirstNode = 1;
        list[2].mNodeCount = 2;
        return list;
    };
    tModelFile file = Model({Mesh("body", 0, strips()), Mesh("crowd", modelarchive::MDFLAG_INSTANCED, strips())});
    for (int32_t n = 1; n < 3; ++n) {
        renderdata::tModelNodeFile node;
        node.mName = "node" + std::to_string(n);
        node.mParent = n - 1;
        file.mNodes.push_back(node);
    }
    cModel& instance = Load(file);
    cAnimationPoseBuffer& pose = *instance.GetPoseBuffer();
    ASSERT_EQ(pose.GetNumSkinningMatrices(), 3);
    auto registers = [this] {
        std::vector<uint32_t> counts;
        for (const tDrawNode& node : Nodes()) counts.push_back(Commands(node)[0].mArgument);
        return counts;
    };
    const uint32_t one = PackRegisters(8, 3), two = PackRegisters(8, 6);
    Draw(modeldraw::SORT_ZERO);
    EXPECT_EQ(registers(), (std::vector<uint32_t>{one, two, two, one, two, two}));

    // A pose of two matrices: the normal and instanced strips over 1-2 are not drawn.
    const MATRIX44 world = MATRIX44::MakeTranslation(AtDepth(0.5f));
    ASSERT_TRUE(pose.AllocateMatrices(2));
    pose.ComputeModelMatrices(world);
    ASSERT_NE(pose.BuildSkinningMatrices(nullptr, nullptr), nullptr);
    Draw(modeldraw::SORT_ZERO);
    EXPECT_EQ(registers(), (std::vector<uint32_t>{one, two, one, two}));
    // Nor are fading ones (two sub-passes; the instanced mesh is drawn in each).
    instance.mFade = 0.5f;
    const int32_t on[6] = {0, 0, 0xFFFFFF, -1, 0xFFFFFF, -1};
    mRender->SetPassParameters(on);
    Draw(modeldraw::SORT_ZERO, 5);
    EXPECT_EQ(Nodes().size(), 8u);
    instance.mFade = 1.0f;
    mRender->ResetPassParameters();

    // No skinning matrices (a model-space build drops them): only the rigid strips draw, with identity.
    pose.ComputeModelMatrices(world);
    ASSERT_EQ(pose.GetNumSkinningMatrices(), 0);
    Draw(modeldraw::SORT_ZERO);
    EXPECT_EQ(registers(), (std::vector<uint32_t>{one, one}));
    for (const tDrawNode& node : Nodes()) {
        const auto* matrix = static_cast<const COORD4*>(ResolveCommandReference(Commands(node)[0].mExtra[0], 48));
        ASSERT_NE(matrix, nullptr);
        EXPECT_EQ(matrix[2].w, 0.0f);
    }
}

TEST_F(ModelInstanceDrawTest, RefusedPushesAreNotPopped) {
    cModel& instance = Load(Model({Mesh("body", 0, {Strip(0)}), Mesh("limb", 0, {Strip(0)})}));
    cShaderConstantSetStack& stack = *mRender->GetShaderConstantSetStack();
    // Matrix mode: the first mesh has a velocity matrix set, the second none (-1), which pushes nothing.
    bool on = true;
    int32_t matrixSets[modeldraw::MAX_VELOCITY_MATRIX_SETS];
    for (int32_t& set : matrixSets) set = -1;
    matrixSets[0] = MaterialSet(1);
    gVelocityPassSwitches.mMatrixMode = &on;
    gVelocityPassSwitches.mMatrixSets = matrixSets;
    const int32_t filler = MaterialSet(1);
    stack.Push(filler, SCSID_SAMPLE);  // a caller's set, which the draw must leave in place
    Draw(modeldraw::SORT_ZERO);
    std::vector<tDrawNode> nodes = Nodes();
    ASSERT_EQ(nodes.size(), 2u);
    EXPECT_EQ(SetsAt(nodes[0]), (std::vector<int32_t>{MaterialSet(1), MaterialSet(0), filler}));
    // The second strip's material set is the one on top and the one its pop takes off: no pop asserts.
    EXPECT_EQ(SetsAt(nodes[1]), (std::vector<int32_t>{MaterialSet(0), filler}));
    EXPECT_TRUE(cAssertRecorder::Take().empty());
    EXPECT_EQ(stack.GetDepth(), 1);
    EXPECT_EQ(stack.Pop(SCSID_SAMPLE), filler);
    gVelocityPassSwitches = tVelocityPassSwitches{};

    // A full stack refuses the transparency, mesh UV, material and strip UV pushes alike: the sets below
    // stay, none of them popped or queued for release.
    tHWMaterial& material = *mModel.GetHWMaterial(0);
    tTextureSlot slot;
    slot.mTextureState[modeldraw::SLOT_UV_MODE] = 1;
    tTextureSlot* slots = material.mTextureSlots;
    const int32_t numSlots = material.mNumTextureSlots;
    material.mTextureSlots = &slot;
    material.mNumTextureSlots = 1;
    instance.GetStripDrawInfo(0)->mNodeFlags |= 1u << 17;
    instance.GetMeshEntry(0)->mUVMode = tMeshInstanceEntry::UV_OFFSETS;
    instance.mFade = 0.5f;
    mRender->ResetPassParameters();  // the fade switch off: plain strips with the transparency set
    while (stack.GetDepth() < stack.GetMaxDepth() - 2) stack.Push(filler, SCSID_SAMPLE);
    const int32_t depth = stack.GetDepth();
    stack.Push(filler, SCSID_BLUR);  // the last one the stack takes
    ASSERT_EQ(stack.GetDepth(), depth + 1);
    const int32_t releases = stack.GetReleaseCount();
    Draw(modeldraw::SORT_ZERO, 2);
    EXPECT_EQ(Nodes().size(), 2u);
    EXPECT_EQ(stack.GetDepth(), depth + 1);
    // The UV sets and both meshes' transparency sets were made and refused: each queues only its own
    // release.
    EXPECT_EQ(stack.GetReleaseCount(), releases + 4);
    for (const std::string& assertion : cAssertRecorder::Take())
        EXPECT_EQ(assertion, "mStackDepth < mMaxStackDepth - 1");
    EXPECT_EQ(stack.Pop(SCSID_BLUR), filler);
    while (stack.GetDepth() > 0) EXPECT_EQ(stack.Pop(SCSID_SAMPLE), filler);
    EXPECT_TRUE(cAssertRecorder::Take().empty());
    material.mTextureSlots = slots;
    material.mNumTextureSlots = numSlots;
}

}  // namespace
