// Patched bulk instances on the null device: the capping stencil values a clip record's planes get, the
// clip planes and stencil states on the meshes' nodes, and the cut-surface quads, opaque and in the
// three transparent passes. The cut-surface shader comes from the sample shaders.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "library/renderlib/common/bulkrenderer.h"
#include "library/renderlib/common/clipinfomanager.h"
#include "library/renderlib/common/commandbuffer.h"
#include "library/renderlib/common/factorypools.h"
#include "library/renderlib/common/model.h"
#include "library/renderlib/common/modelarchive.h"
#include "library/renderlib/common/renderobject.h"
#include "library/renderlib/testing/gltesting.h"
#include "library/renderlib/testing/rendertesting.h"
#include "library/systemlib/common/bigfile.h"
#include "library/systemlib/testing/testsupport.h"
#include "tools/renderdata/renderdata.h"
#include "tools/shaderbuild/shaderarchive.h"
#include "tools/shaderbuild/shaderbuild.h"

namespace {

using testsupport::cAssertRecorder;

TEST(BulkTempSpaceTest, StencilValuesRunFrom2To253ThenWrapTo1) {
    tBulkTempSpace& space = tBulkTempSpace::Get();
    // The space is a single shared object, so the counter is set before exact values are expected.
    // It holds the last value handed out, which is why the first one below is 2.
    space.mNextStencil = space.mMinStencil;
    space.Begin(1);
    // One slot per plane, where zero means that no value has been given yet. The caller keeps the
    // array, and this is how a plane finds its value again.
    int32_t values[6] = {};
    for (int32_t plane = 0; plane < 3; ++plane) space.AddSurface(0, plane, 4, true, -1, values, 1);
    EXPECT_EQ(values[0], 2);
    EXPECT_EQ(values[1], 3);
    EXPECT_EQ(values[2], 4);
    EXPECT_EQ(space.mNumSurface, 3);
    // Slot 1 is already filled, so its 3 comes back and the counter does not move.
    EXPECT_EQ(space.AddSurface(0, 1, 4, true, -1, values, 1), 3) << "a plane keeps its value in the frame";
    EXPECT_EQ(space.mNumSurface, 3) << "and is recorded once";
    space.End();

    int32_t unflagged[6] = {};
    // A new Begin empties the list of surfaces but does not restart the values: the last was 4, so
    // the next is 5.
    space.Begin(1);
    EXPECT_EQ(space.AddSurface(0, 2, 4, false, -1, unflagged, 0), 5);
    EXPECT_EQ(unflagged[0], 5) << "with no flags plane 0 shares the first value handed out";
    EXPECT_EQ(space.mNumSurface, 0) << "without the register switch nothing is recorded";
    // The step after 253 goes back to 1, so the four planes get 253, 1, 2 and 3. Zero is never
    // handed out, and it is also what the capping state writes for counterclockwise faces.
    space.mNextStencil = 252;
    int32_t wrapped[6] = {};
    for (int32_t plane = 0; plane < 4; ++plane) space.AddSurface(0, plane, 4, false, -1, wrapped, 1);
    EXPECT_EQ(wrapped[0], 253);
    EXPECT_EQ(wrapped[1], 1);
    EXPECT_EQ(wrapped[2], 2);
    EXPECT_EQ(wrapped[3], 3);
    space.End();

    // A full list asserts and keeps nothing more; an instance outside the marks is not recorded.
    cAssertRecorder::Clear();
    space.Begin(1);
    space.mNumSurface = tBulkTempSpace::TEMPSPACE_MAX_SURFACES;
    int32_t more[6] = {};
    // The value is still handed out when the list is full, so the mesh can be capped even though
    // its surface is not recorded.
    EXPECT_GT(space.AddSurface(0, 0, 4, true, -1, more, 1), 0);
    EXPECT_EQ(space.mNumSurface, tBulkTempSpace::TEMPSPACE_MAX_SURFACES);
    EXPECT_TRUE(cAssertRecorder::Saw("mNumSurface < TEMPSPACE_MAX_SURFACES"));
    space.mNumSurface = 0;
    // The index equals the number of instances allowed, which is one past the last valid one.
    space.AddSurface(tBulkTempSpace::TEMPSPACE_MAX_INSTANCES, 1, 4, true, -1, more, 1);
    EXPECT_EQ(space.mNumSurface, 0);
    // Uses do not nest: a Begin inside an open one asserts. The two calls to End below match the
    // two Begins, and one of them finds the space already closed.
    space.Begin(1);
    EXPECT_TRUE(cAssertRecorder::Saw("!mBeingUsed"));
    space.End();
    space.End();
    EXPECT_TRUE(cAssertRecorder::Saw("mBeingUsed"));
    // The assertions above were provoked on purpose. They are dropped here, since other tests in
    // this program fail on whatever the recorder still holds.
    cAssertRecorder::Clear();
    space.mNextStencil = space.mMinStencil;
}

TEST(BulkTempSpaceTest, ClipPlanesCarryByTheMatrixAndCappingWritesFrontsAndClearsBacks) {
    cBulkRenderer bulk;
    MATRIX44 matrix;
    matrix.SetTranslation(COORD3(0.0f, 0.0f, 0.0f));
    // Element 3 is the last column of the first row, so the new x picks up twice the plane's w
    // while the other rows leave their components alone.
    matrix.m[3] = 2.0f;  // row 0: x + 2w
    bulk.SetClipPlaneMatrix(matrix);
    // The arguments are normal and point. The plane's w is minus their dot product, -(1 * 3) = -3,
    // and row 0 then gives x = 1 + 2 * -3 = -5.
    const COORD4 plane = bulk.TransformPlane(COORD3(1.0f, 0.0f, 0.0f), COORD3(3.0f, 0.0f, 0.0f));
    EXPECT_FLOAT_EQ(plane.w, -3.0f);
    EXPECT_FLOAT_EQ(plane.x, 1.0f + 2.0f * -3.0f) << "each component is a row of the matrix dotted with the plane";
    // The comparison always passes, so the facing alone picks what a drawn pixel writes: the value
    // 7 or, for counterclockwise faces, zero. Both sides carry the reference, and the mask of 255
    // lets all eight bits through.
    const cDrawState capping = cBulkRenderer::CappingStencil(7);
    EXPECT_TRUE(capping.IsEnabled());
    EXPECT_TRUE(capping.IsTwoSided());
    EXPECT_EQ(capping.GetCompare(), COMPARE_ALWAYS);
    EXPECT_EQ(capping.GetPass(), static_cast<uint32_t>(STENCIL_REPLACE));
    EXPECT_EQ(capping.GetCounterClockwisePass(), static_cast<uint32_t>(STENCIL_ZERO));
    EXPECT_EQ(capping.GetFail(), static_cast<uint32_t>(STENCIL_KEEP));
    EXPECT_EQ(capping.GetReference(), 7u);
    EXPECT_EQ(capping.GetBackReference(), 7u);
    EXPECT_EQ(capping.GetWriteMask(), 255u);
    // A vertex is three position values followed by u and v. Vertex 5 has y = 1 and so u = 1;
    // vertex 2 has x = -1 and so v = 1.
    EXPECT_FLOAT_EQ(cBulkRenderer::CUT_SURFACE_QUAD[5][3], (1.0f + 1.0f) / 2.0f) << "u = (y + 1) / 2";
    EXPECT_FLOAT_EQ(cBulkRenderer::CUT_SURFACE_QUAD[2][4], (1.0f - -1.0f) / 2.0f) << "v = (1 - x) / 2";
}

TEST(BulkTempSpaceTest, TheWrittenClipStateCarriesOnlyWhatChanged) {
    cClipInfoManager clips(2);
    const int32_t clip = clips.Allocate();
    tClipInfoRecord& record = *clips.FindRecord(clip);
    record.mCount = 1;
    record.mEntries[0].mPlaneAttachedBone = 0;
    record.mEntries[0].mPlaneNormal = COORD3(0.0f, 1.0f, 0.0f);
    record.mEntries[0].mPlanePoint = COORD3(0.0f, 2.0f, 0.0f);
    cBulkRenderer bulk;
    // Writing clip state needs only the clip records, so the groups and the shader are left empty
    // here.
    bulk.SetCutSurfaces(&clips, nullptr, 0, 0, 0, 0, -1, 0, nullptr);
    uint32_t words[32] = {};
    cCommandWriter writer(words, 32);
    // The last two arguments are the plane and the stencil state already in force. Null for both
    // means that nothing is known, so everything is written and both flags come back for the node.
    EXPECT_EQ(bulk.WriteClipState(writer, clip, 0, true, 9, nullptr, nullptr), NODE_FLAG_CLIP_PLANES | NODE_FLAG_STENCIL);
    EXPECT_EQ(CommandOpcode(words[0]), static_cast<uint32_t>(SET_USER_CLIP_PLANE));
    float plane[4];
    // The plane is the command word and four floats, words 0 to 4, which puts the enable mask in
    // word 5 and the stencil in word 6. The normal (0, 1, 0) through y = 2 gives a w of -2.
    std::memcpy(plane, words + 1, sizeof(plane));
    EXPECT_FLOAT_EQ(plane[1], 1.0f);
    EXPECT_FLOAT_EQ(plane[3], -2.0f);
    EXPECT_EQ(CommandOpcode(words[5]), static_cast<uint32_t>(SET_USER_CLIP_PLANES_ENABLED));
    EXPECT_EQ(CommandArgument(words[5]), 1u);
    EXPECT_EQ(CommandOpcode(words[6]), static_cast<uint32_t>(CMD_SET_STENCIL));
    const uint32_t written = writer.GetPosition();
    const cDrawState capping = cBulkRenderer::CappingStencil(9);
    // The plane just read back and an equal stencil state are passed as current, so no flag is
    // returned and the writer does not move.
    EXPECT_EQ(bulk.WriteClipState(writer, clip, 0, true, 9, plane, &capping), 0u) << "the same state writes nothing";
    EXPECT_EQ(writer.GetPosition(), written);
    EXPECT_EQ(bulk.WriteClipState(writer, clip + 1, 0, true, 9, nullptr, nullptr), 0u) << "no record: nothing";
}

constexpr int32_t TARGET = 0;
constexpr int32_t WIDTH = 64;
constexpr int32_t HEIGHT = 48;

renderdata::tModelMeshFile Mesh(const char* name) {
    renderdata::tModelMeshFile mesh;
    mesh.mName = name;
    // Three vertices of 32 zero bytes make a triangle without area. That is enough here, because
    // these tests read the commands and not the pixels.
    renderdata::tBytes vertices(3 * 32, 0);
    mesh.mVertexBuffers.push_back({32, vertices});
    // Two bytes per index, low byte first: the indices are 0, 1 and 2.
    mesh.mIndexBuffers.push_back({2, renderdata::tBytes{0, 0, 1, 0, 2, 0}});
    mesh.mDeclarations.push_back(renderdata::StaticVertexDeclaration());
    renderdata::tModelStripFile strip;
    strip.mMaterial = 0;
    strip.mNodeCount = 1;
    for (uint32_t word : renderdata::StripCommands(0, 0, 0, 3, 3)) strip.mCommands.push_back(word);
    mesh.mStrips.push_back(strip);
    return mesh;
}

// One decoded command: its first word split into opcode and argument, and the words that follow
// it.
struct tCommand {
    uint32_t mOpcode = 0;
    uint32_t mArgument = 0;
    std::vector<uint32_t> mExtra;
};

// Three parts (torso, head, arm), one cut group each, and a clip record whose planes cut all three.
class BulkPatchesTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(rendertesting::BeginFrameTest(mFolder, mHeap, &mSavedFolder));
        // The shaders are built from a copy, so the build does not write into the sample
        // directory.
        std::filesystem::copy(GM_SAMPLE_SHADERS_DIR, "shaders", std::filesystem::copy_options::recursive);
        ASSERT_TRUE(shaderbuild::BuildShaders("shaders", &mBuild));
        ASSERT_TRUE(shaderbuild::WriteShaderArchives(".", mBuild.mArchives));
        ASSERT_TRUE(CreateRenderObject());
        mRender = cDrawRender::DrawInstance();
        mRender->SetShaderArchiveNames(shaderbuild::gShaderArchiveNames);
        ASSERT_TRUE(rendertesting::InitNullDisplay(*mRender, WIDTH, HEIGHT));
        ASSERT_TRUE(mRender->InitViewportPools(64, cSubmitRender::MAX_DRAW_NODES, 16, 64));
        mRender->InitRenderTarget(TARGET, 1, "cut");
        mRender->SetViewportInfo(TARGET, 0, 8, "scene");
        mRender->SetRenderTargetInfo(TARGET, 0, -1);
        mRender->SetRenderTargetTexture(TARGET, -1);
        mRender->SetConfiguredNumber(5, 4);
        InitRenderLibraryPools();
        // The shader can be found only once the archives are written and named and the display is
        // up. Without it the cut surfaces have nothing to draw with, so the set-up stops here.
        mShader = mRender->FindShaderDefinition("CutSurface");
        ASSERT_NE(mShader, 0u);

        renderdata::tModelFile file;
        renderdata::tModelMaterialFile material;
        material.mSlots.push_back({"wall"});
        file.mMaterials.push_back(material);
        renderdata::tModelNodeFile root;
        root.mName = "root";
        file.mNodes.push_back(root);
        for (const char* name : {"torso", "head", "arm"}) file.mMeshes.push_back(Mesh(name));
        ASSERT_TRUE(renderdata::MakeModelImage(file, &mImage));
        ASSERT_TRUE(mOuter.SetBuffer("cut.big", mImage.data(), mImage.size(), false, false));
        // The loader's output is captured and dropped to keep it out of the test log.
        testing::internal::CaptureStdout();
        mModel = std::make_unique<cModel>();
        // The flag leaves the memory with the caller, so mImage and mOuter have to outlive mModel.
        ASSERT_TRUE(LoadModelResource(*mModel, mOuter, MAP_RENDER, nullptr, 0, nullptr,
                                      modelarchive::LOAD_CALLER_KEEPS_MEMORY));
        testing::internal::GetCapturedStdout();
        mRender->BuildQueuedMaterials();
        const tBulkModelDescription model{mModel.get(), PARTS, 3, nullptr};
        mBulk = std::make_unique<cBulkRenderer>(&model, 1, 4, 1, 0, -1);
        mClips = std::make_unique<cClipInfoManager>(8);
        // Each group is the mask bit of one entry in PARTS, so plane 0 cuts the torso, plane 1 the
        // head and plane 2 the arm.
        const uint64_t groups[3] = {1, 2, 4};
        mBulk->SetCutSurfaces(mClips.get(), groups, 3, 0, 0, mShader, -1, 0, nullptr);
        mBulk->SetCutSurfacesEnabled(true);
        ASSERT_NE(mBulk->GetCutSurfaceVertexBuffer(), -1);
        mClip = mClips->Allocate();
        tClipInfoRecord& record = *mClips->FindRecord(mClip);
        record.mCount = 3;
        record.mMode = 1;
        for (int32_t i = 0; i < 3; ++i) {
            record.mEntries[i].mPlaneAttachedBone = 0;
            record.mEntries[i].mPlaneNormal = COORD3(0.0f, 1.0f, 0.0f);
            // The planes lie at y = 0, 0.5 and 1, so no two of them are the same clip state.
            record.mEntries[i].mPlanePoint = COORD3(0.0f, 0.5f * i, 0.0f);
            record.mEntries[i].mEdgeDirection = COORD3(1.0f, 0.0f, 0.0f);
            record.mEntries[i].mCutWidth = 0.2f;
        }
        mBones = mRender->AllocateCOORD4s(3);
        const MATRIX44 identity;
        std::memcpy(mBones, identity.m, 3 * sizeof(COORD4));
        BeginPass();
    }
    void TearDown() override {
        // The bulk renderer was given the clip records and the model by pointer, so it goes first.
        // The render object follows once nothing made from it is left, and the pools come last.
        mBulk.reset();
        mClips.reset();
        mModel.reset();
        DestroyRenderObject();
        cSubmitRender::Instance().Clear();
        ShutdownRenderLibraryPools();
        for (const std::string& assertion : cAssertRecorder::Take()) ADD_FAILURE() << assertion;
        rendertesting::EndFrameTest(mSavedFolder);
    }
    void BeginPass() {
        mRender->BeginFrame(1.0f / 60.0f);
        ASSERT_TRUE(mRender->SetRenderPass(TARGET, 0, 0, 0, 0, 0, nullptr, nullptr));
        // The rows are taken from the render object again for each frame: three rows for the one
        // bone, filled with the first three rows of an identity.
        mBones = mRender->AllocateCOORD4s(3);
        const MATRIX44 identity;
        std::memcpy(mBones, identity.m, 3 * sizeof(COORD4));
    }
    // Copies the current mBones pointer, so an instance has to be made after the BeginPass of the
    // frame that draws it. A bit set in hide removes the part with that mask, such as 4 for the
    // arm.
    tBulkPatchedInstance Instance(int32_t clip, uint64_t hide = 0) const {
        return tBulkPatchedInstance{0, 0, hide, clip, mBones, 1};
    }
    // The nodes a draw adds, each with its own commands up to the jump into its block.
    std::vector<std::vector<tCommand>> Draw(const tBulkPatchedInstance& instance, float transparency = 1.0f) {
        // Nodes of earlier draws in the same frame stay in the list, so only those from this index
        // on belong to this call.
        const int32_t first = mRender->GetDrawNodeCount();
        mBulk->DrawPatches(instance, COORD3(0.0f, 0.0f, 5.0f), -1, true, transparency, false);
        const cViewportInfo* viewport = mRender->GetViewportInfo(TARGET, 0);
        const int32_t count = mRender->GetDrawNodeCount();
        std::vector<std::vector<tCommand>> nodes;
        if (viewport == nullptr || viewport->mLastNode == nullptr) return nodes;
        // The nodes lie in one run and the viewport knows the last, so the first is count - 1
        // before it. This holds as long as all nodes of the frame belong to this viewport.
        const tDrawNode* base = viewport->mLastNode - (count - 1);
        for (int32_t n = first; n < count; ++n) {
            // A node stores a reference, which is resolved to an address and the number of words
            // left in its buffer. That number bounds the walk below.
            const uint32_t reference = mRender->GetCommandBuffer()->GetSubmitReference(DrawNodeWordOffset(base[n]));
            const uint32_t left = GetCommandReferenceWordsLeft(reference);
            const auto* words = static_cast<const uint32_t*>(ResolveCommandReference(reference, left * 4));
            std::vector<tCommand> commands;
            for (uint32_t at = 0; words != nullptr && at < left;) {
                const uint32_t length = GetCommandLength(words[at]);
                commands.push_back({CommandOpcode(words[at]), CommandArgument(words[at]),
                                    std::vector<uint32_t>(words + at + 1, words + at + length)});
                // The jump is stored before the loop stops, so it is the last command of the node,
                // and IsQuad reads its target from there. What follows it in the buffer is not run
                // by this node.
                if (commands.back().mOpcode == CMD_REF_FAR) break;
                at += length;
            }
            nodes.push_back(commands);
        }
        return nodes;
    }
    // The stencil state a node sets (disabled when it sets none).
    static cDrawState Stencil(const std::vector<tCommand>& node) {
        // Returns at the first stencil command that has its two further words.
        for (const tCommand& command : node)
            if (command.mOpcode == CMD_SET_STENCIL && command.mExtra.size() == 2)
                return cDrawState(command.mArgument, command.mExtra[0], command.mExtra[1]);
        // A default state is disabled, so Count puts such a node among the plain ones.
        return cDrawState();
    }
    // A cut-surface quad: its block draws six vertices without indices.
    static bool IsQuad(const std::vector<tCommand>& node) {
        // A node that does not end in a jump has no block to look into and is no quad.
        if (node.empty() || node.back().mOpcode != CMD_REF_FAR || node.back().mExtra.empty()) return false;
        const uint32_t reference = node.back().mExtra[0];
        const uint32_t left = GetCommandReferenceWordsLeft(reference);
        const auto* words = static_cast<const uint32_t*>(ResolveCommandReference(reference, left * 4));
        for (uint32_t at = 0; words != nullptr && at < left;) {
            const uint32_t opcode = CommandOpcode(words[at]);
            // The first draw in the block decides: one without indices is a quad, an indexed one
            // is a mesh. A return or an end before any draw also means no.
            if (opcode == CMD_DRAW) return true;
            if (opcode == CMD_RET || opcode == CMD_DRAW_INDEXED || opcode == CMD_END) return false;
            at += GetCommandLength(words[at]);
        }
        return false;
    }
    static bool HasClipPlane(const std::vector<tCommand>& node) {
        for (const tCommand& command : node)
            if (command.mOpcode == SET_USER_CLIP_PLANE) return true;
        return false;
    }
    // Mesh nodes cap with the two-sided stencil, surfaces test for equality.
    struct tCounts {
        int32_t mMeshes = 0;
        int32_t mSurfaces = 0;
        int32_t mPlain = 0;
        std::vector<uint32_t> mCapValues;
        std::vector<uint32_t> mSurfaceValues;
    };
    // Sorts nodes by their stencil state alone. The values are collected in node order, which lets
    // a test match value 2 with the arm and compare caps with surfaces entry by entry.
    static tCounts Count(const std::vector<std::vector<tCommand>>& nodes) {
        tCounts counts;
        for (const std::vector<tCommand>& node : nodes) {
            const cDrawState stencil = Stencil(node);
            if (!stencil.IsEnabled()) {
                ++counts.mPlain;
            } else if (stencil.GetCompare() == COMPARE_EQUAL) {
                ++counts.mSurfaces;
                counts.mSurfaceValues.push_back(stencil.GetReference());
            } else {
                ++counts.mMeshes;
                counts.mCapValues.push_back(stencil.GetReference());
            }
        }
        return counts;
    }

    // Each part has its own bit, followed by the name of its mesh. The same bits are used by the
    // cut groups and by the hide mask of an instance.
    static constexpr tNamePatternMask PARTS[3] = {{1, 0, "torso"}, {2, 0, "head"}, {4, 0, "arm"}};
    testsupport::cTempFolder mFolder;
    testsupport::cTestHeap mHeap{8u << 20, "cut surfaces heap"};
    std::filesystem::path mSavedFolder;
    shaderbuild::tShaderBuild mBuild;
    cDrawRender* mRender = nullptr;
    uint32_t mShader = 0;
    renderdata::tBytes mImage;
    cBigFile mOuter;
    std::unique_ptr<cModel> mModel;
    std::unique_ptr<cBulkRenderer> mBulk;
    std::unique_ptr<cClipInfoManager> mClips;
    int32_t mClip = -1;
    COORD4* mBones = nullptr;
};

TEST_F(BulkPatchesTest, AnOpaqueCutCapsEachPlaneAndDrawsItsSurfaceWithNewValuesEachFrame) {
    // Starting from 1 makes the first value 2, whatever the tests before this one used up.
    tBulkTempSpace::Get().mNextStencil = 1;
    const tCounts first = Count(Draw(Instance(mClip)));
    EXPECT_EQ(first.mMeshes, 3);
    EXPECT_EQ(first.mCapValues, (std::vector<uint32_t>{2, 3, 4}));
    EXPECT_EQ(first.mSurfaces, 3);
    // These must equal the cap values in the same order: a surface is drawn only where the stencil
    // holds the value its own part wrote.
    EXPECT_EQ(first.mSurfaceValues, (std::vector<uint32_t>{2, 3, 4}));
    EXPECT_EQ(tBulkTempSpace::Get().mBeingUsed, 0);
    // The same frame again: the values stay the record's.
    EXPECT_EQ(Count(Draw(Instance(mClip))).mCapValues, (std::vector<uint32_t>{2, 3, 4}));
    // Only a new frame gives the record new values. The counter goes on from 4, so the planes now
    // get 5, 6 and 7.
    mRender->EndFrame();
    BeginPass();
    const tCounts next = Count(Draw(Instance(mClip)));
    EXPECT_EQ(next.mCapValues, (std::vector<uint32_t>{5, 6, 7}));
    EXPECT_EQ(next.mSurfaceValues, (std::vector<uint32_t>{5, 6, 7}));
}

TEST_F(BulkPatchesTest, WithoutAClipRecordNothingIsClippedCappedOrSurfaced) {
    // None of these names a record: -1 is no clip, 80 and 500 lie beyond the manager's eight, and
    // mClip + 1 was never allocated.
    for (const int32_t clip : {-1, 80, 500, mClip + 1}) {
        const std::vector<std::vector<tCommand>> nodes = Draw(Instance(clip));
        const tCounts counts = Count(nodes);
        EXPECT_EQ(counts.mPlain, 3) << clip;
        EXPECT_EQ(counts.mSurfaces + counts.mMeshes, 0) << clip;
        for (const auto& node : nodes) EXPECT_FALSE(HasClipPlane(node)) << clip;
    }
}

TEST_F(BulkPatchesTest, HiddenPartsLoseTheirSurfaceAndAnUnplanedGroupCapsWithPlane0) {
    tBulkTempSpace::Get().mNextStencil = 1;
    const tCounts hidden = Count(Draw(Instance(mClip, 4)));
    EXPECT_EQ(hidden.mMeshes, 2);
    EXPECT_EQ(hidden.mSurfaces, 2) << "the arm's group shows no part: no surface";
    mRender->EndFrame();
    BeginPass();
    // With two planes the third group keeps its part but has no plane to be cut by.
    mClips->FindRecord(mClip)->mCount = 2;
    const std::vector<std::vector<tCommand>> nodes = Draw(Instance(mClip));
    const tCounts two = Count(nodes);
    ASSERT_EQ(two.mCapValues.size(), 3u);
    EXPECT_EQ(two.mCapValues[2], two.mCapValues[0]) << "the arm's group has no plane: it writes plane 0's value";
    // The meshes come first in part order, so node 2 is the arm and node 0 the torso.
    EXPECT_FALSE(HasClipPlane(nodes[2]));
    EXPECT_TRUE(HasClipPlane(nodes[0]));
    EXPECT_EQ(two.mSurfaces, 2);
}

TEST_F(BulkPatchesTest, ATransparentCutDrawsItsSurfacesOnceInPassTwoAndOnceInPassThree) {
    // At half transparency the cut takes 15 nodes: 3 meshes in pass 1, then 3 meshes and 3
    // surfaces in each of passes 2 and 3. Of these, 3 cap, 3 test the stencil and 9 use none.
    const std::vector<std::vector<tCommand>> nodes = Draw(Instance(mClip), 0.5f);
    const tCounts counts = Count(nodes);
    EXPECT_EQ(counts.mMeshes, 3) << "pass 1 caps";
    EXPECT_EQ(counts.mSurfaces, 3) << "pass 2 draws the surfaces' depth where the stencil says";
    EXPECT_EQ(counts.mPlain, 9) << "passes 2 and 3 draw the meshes without stencil, pass 3 the surfaces too";
    int32_t quads = 0;
    for (const auto& node : nodes) quads += IsQuad(node) ? 1 : 0;
    EXPECT_EQ(quads, 6) << "each surface once in pass 2 and once in pass 3";
    // Pass 1 and 2 take the depth entry's pair, pass 3's colour the colour entry's.
    int32_t overrides = 0;
    for (const auto& node : nodes)
        for (const tCommand& command : node)
            if (command.mOpcode == OVERRIDE_DRAW_STATE) ++overrides;
    // One override per node on average, 15 in all, since every pass has to set its own draw state.
    EXPECT_EQ(overrides, static_cast<int32_t>(nodes.size()));
}

// ---- One capped cut on the GL device ----

constexpr int32_t GL_WIDTH = 160;
constexpr int32_t GL_HEIGHT = 120;
// The cast comes before the division, which gives 1.333; dividing the two integers would give 1.
constexpr float GL_ASPECT = static_cast<float>(GL_WIDTH) / GL_HEIGHT;
// The hook is a plain function that cannot carry state, so the frame it reads goes into a global.
std::vector<uint32_t> gCutReadBack;
const auto ReadCutFrame = &rendertesting::ReadBackFrame<gCutReadBack, GL_WIDTH, GL_HEIGHT>;

// The view from the eye toward the target, rows side, up and forward (depth grows forward).
MATRIX44 LookAt(const COORD3& eye, const COORD3& target) {
    const COORD3 forward = (target - eye) * (1.0f / (target - eye).Length());
    // Up cross forward makes x point right when z points forward: (0, 1, 0) with (0, 0, 1) gives
    // (1, 0, 0). The view must not look straight up or down, since the product is then zero and
    // the scaling below divides by its length.
    COORD3 side = Cross(COORD3(0.0f, 1.0f, 0.0f), forward);
    side = side * (1.0f / side.Length());
    const COORD3 up = Cross(forward, side);
    MATRIX44 view;
    const COORD3 rows[3] = {side, up, forward};
    for (int32_t r = 0; r < 3; ++r) {
        view.At(r, 0) = rows[r].x;
        view.At(r, 1) = rows[r].y;
        view.At(r, 2) = rows[r].z;
        // Moves the eye to the origin: each row dotted with the eye is cancelled by this term.
        view.At(r, 3) = -Dot(rows[r], eye);
    }
    return view;
}

class BulkPatchesGlTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_NO_FATAL_FAILURE(rendertesting::BeginFrameTest(mFolder, mHeap, &mSavedFolder)); }
    void TearDown() override {
        // A failed assertion leaves the test before it can reset the hook, so it is reset here
        // too, ahead of the teardown of the render object.
        gAfterEndOfSceneHook = nullptr;
        DestroyRenderObject();
        cSubmitRender::Instance().Clear();
        ShutdownRenderLibraryPools();
        rendertesting::EndFrameTest(mSavedFolder);
    }
    testsupport::cTempFolder mFolder;
    testsupport::cTestHeap mHeap{8u << 20, "cut surface GL heap"};
    std::filesystem::path mSavedFolder;
};

// The sample cut zombie's torso cut across, its upper half clipped away and seen from above: where the
// plane opens the torso the cap's flesh shows, and beside the torso the clear.
TEST_F(BulkPatchesGlTest, ACappedCutShowsTheCutSurfaceWhereThePlaneOpensThePart) {
    shaderbuild::tShaderBuild build;
    graphics::cGlDevice* device = rendertesting::StartSampleGlRender(GM_SAMPLE_SHADERS_DIR, GL_WIDTH, GL_HEIGHT, &build);
    ASSERT_FALSE(HasFailure());
    // Without a device the test is skipped on a developer's machine but fails under CI, where a
    // silent skip would go unnoticed.
    if (device == nullptr) {
        if (rendertesting::RunningUnderCi()) FAIL() << "no OpenGL 3.3 device for the capped cut";
        GTEST_SKIP() << "no OpenGL 3.3 device here; the capped cut is not checked";
    }
    cDrawRender& render = *cDrawRender::DrawInstance();
    render.InitRenderTarget(TARGET, 1, "cut");
    render.SetViewportInfo(TARGET, 0, 8, "scene");
    render.SetRenderTargetInfo(TARGET, 0, -1);
    render.SetRenderTargetTexture(TARGET, -1);
    // Clears to black, which the checks beside the torso look for at the end.
    render.SetRenderTargetClear(TARGET, true, true, COORD4{0.0f, 0.0f, 0.0f, 1.0f}, 1.0f);
    InitRenderLibraryPools();
    const int32_t handle = render.LoadModelByName(renderdata::SAMPLE_CUT_ZOMBIE_PATH, 0);
    ASSERT_GE(handle, 0);
    std::unique_ptr<cModel> model(render.CreateModelInstance(handle));
    ASSERT_NE(model, nullptr);
    render.BuildQueuedMaterials();
    static constexpr tNamePatternMask TORSO[1] = {{1, 0, "zombie_torso"}};
    const tBulkModelDescription description{model.get(), TORSO, 1, nullptr};
    cClipInfoManager clips(4);
    {
        // The block around this ends the renderer's life before the model is reset and its handle
        // released below.
        cBulkRenderer bulk(&description, 1, 1, 1, 0, -1);
        const uint64_t groups[1] = {1};
        bulk.SetCutSurfaces(&clips, groups, 1, 0xFFFFFFFEu, 0xFFFFFFFFu, render.FindShaderDefinition("CutSurface"), -1,
                            0, nullptr);
        ASSERT_NE(bulk.GetCutSurfaceVertexBuffer(), -1);
        // Plane 0 keeps what lies below 1.3 (the torso spans 0.95 to 1.65): the cut faces up.
        const int32_t clip = clips.Allocate();
        tClipInfoRecord& record = *clips.FindRecord(clip);
        record.mCount = 1;
        record.mMode = 1;
        record.mEntries[0].mPlaneAttachedBone = 9;
        record.mEntries[0].mPlanePoint = COORD3(0.0f, 1.3f, 0.0f);
        // The plane's w is 1.3, so a point at height 1.2 gives -1.2 + 1.3 = 0.1 and is kept, while
        // one at 1.4 gives -0.1 and is clipped.
        record.mEntries[0].mPlaneNormal = COORD3(0.0f, -1.0f, 0.0f);
        record.mEntries[0].mEdgeDirection = COORD3(0.0f, 0.0f, 1.0f);
        record.mEntries[0].mCutWidth = 0.5f;
        // The bind pose at the origin: each bone's model matrix.
        std::vector<MATRIX44> pose(static_cast<size_t>(model->GetNumNodes()));
        // Works in one pass because a parent comes before its children and its matrix is ready. A
        // node whose parent index is missing or not lower is treated as a root.
        for (int32_t k = 0; k < model->GetNumNodes(); ++k) {
            const tModelNode* node = model->GetNode(k);
            const MATRIX44 local = MATRIX44::FromQuatTranslation(node->mBindRotation, node->mBindTranslation);
            if (node->mParent >= 0 && node->mParent < k)
                MATRIX44::Multiply(pose[node->mParent], local, pose[k]);
            else
                pose[k] = local;
        }
        const MATRIX44 projection = MATRIX44::MakePerspective(50.0f, GL_ASPECT, 0.1f, 20.0f);
        const COORD3 eye(0.0f, 2.6f, -0.9f);
        const MATRIX44 view = LookAt(eye, COORD3(0.0f, 1.3f, 0.0f));
        MATRIX44 camera;
        MATRIX44::Multiply(projection, view, camera);
        // Points go through the camera matrix, but planes need the transpose of its inverse to
        // keep their distance to transformed points. The inversion therefore has to succeed, and a
        // result of zero is taken as failure.
        MATRIX44 planes = camera;
        ASSERT_NE(planes.Invert(), 0.0f);
        planes.TransposeInPlace();
        bulk.SetClipPlaneMatrix(planes);
        bulk.SetCutSurfacesEnabled(true);
        gCutReadBack.clear();
        for (int32_t frame = 0; frame < 3; ++frame) {
            // Three frames are drawn and only the last is read. The hook is set before that frame
            // begins so that it is in place when the scene ends.
            if (frame == 2) gAfterEndOfSceneHook = ReadCutFrame;
            render.BeginFrame(1.0f / 60.0f);
            ASSERT_TRUE(render.SetRenderPass(TARGET, 0, 0, 0, 0, 0, nullptr, nullptr));
            *render.GetProjectionMatrix() = projection;
            *render.GetViewMatrix() = view;
            // Three rows for each bone, taken again in each frame as the fixture above does.
            COORD4* rows = render.AllocateCOORD4s(3 * model->GetNumNodes());
            ASSERT_NE(rows, nullptr);
            // The parts are skinned against the model's inverse bind pose, as the zombie renderer does.
            const MATRIX44* inverseBind = model->GetNodeMatrices();
            ASSERT_NE(inverseBind, nullptr);
            for (int32_t k = 0; k < model->GetNumNodes(); ++k) {
                MATRIX44 skin;
                // The inverse bind matrix takes a vertex into the bone's space and the pose brings
                // it back. In the bind pose the two cancel, so the torso stays where it was
                // modelled.
                MATRIX44::Multiply(pose[k], inverseBind[k], skin);
                skin.ToSkinningMatrix(&rows[3 * k].x);
            }
            const tBulkPatchedInstance instance{0, 0, 0, clip, rows, model->GetNumNodes()};
            bulk.DrawPatches(instance, COORD3(0.0f, 1.3f, 0.0f), -1, true, 1.0f, false);
            render.EndFrame();
        }
        gAfterEndOfSceneHook = nullptr;
    }
    model.reset();
    render.ReleaseModel(handle);
    // The buffer was emptied before the frames, so this also shows that the hook ran. It guards
    // the indexing below, which needs all 160 * 120 pixels.
    ASSERT_EQ(gCutReadBack.size(), static_cast<size_t>(GL_WIDTH) * GL_HEIGHT);
    auto pixelAt = [&](const COORD3& point) {
        const COORD4 clipped = [&] {
            MATRIX44 camera;
            MATRIX44::Multiply(MATRIX44::MakePerspective(50.0f, GL_ASPECT, 0.1f, 20.0f),
                               LookAt(COORD3(0.0f, 2.6f, -0.9f), COORD3(0.0f, 1.3f, 0.0f)), camera);
            return camera.TransformCOORD4(COORD4(point, 1.0f));
        }();
        // Maps -1 to 1 onto the width, so the middle falls on column 80. The row below is flipped,
        // because y points up in clip space while row 0 is the top of the image.
        const int32_t x = static_cast<int32_t>((clipped.x / clipped.w + 1.0f) * 0.5f * GL_WIDTH);
        const int32_t y = static_cast<int32_t>((1.0f - clipped.y / clipped.w) * 0.5f * GL_HEIGHT);
        // A point exactly on the right or bottom edge would map to 160 or 120, one past the last
        // pixel, so both are clamped.
        return gCutReadBack[static_cast<size_t>(std::clamp(y, 0, GL_HEIGHT - 1)) * GL_WIDTH +
                            static_cast<size_t>(std::clamp(x, 0, GL_WIDTH - 1))];
    };
    auto channel = [](uint32_t p, int32_t shift) { return static_cast<int32_t>((p >> shift) & 0xFFu); };
    const uint32_t centre = pixelAt(COORD3(0.0f, 1.3f, 0.0f));
    EXPECT_GT(channel(centre, 16), 60) << std::hex << centre << " the cap's flesh at the cut's centre";
    // Brightness alone would also accept a grey or white surface. The byte at bit 16 has to exceed
    // three times the one at bit 8, which only a strongly coloured pixel does.
    EXPECT_GT(channel(centre, 16), 3 * channel(centre, 8)) << std::hex << centre;
    // The quad spans 0.5 each way in the plane; the stencil keeps it to where the parts open.
    for (const COORD3& beside : {COORD3(0.45f, 1.3f, 0.0f), COORD3(0.0f, 1.3f, 0.35f), COORD3(-0.45f, 1.3f, 0.0f)}) {
        const uint32_t pixel = pixelAt(beside);
        // The top byte is masked off and the other three must be zero, the clear colour. A quad
        // drawn without the stencil test would cover these points, as they lie within its reach of
        // 0.5.
        EXPECT_EQ(pixel & 0xFFFFFFu, 0u) << std::hex << pixel << " at " << beside.x << ", " << beside.z;
    }
}

}  // namespace
