// A batch of sample zombies on the GL device: one skinned-instance draw of the sample set's model, each
// zombie with its own variation of the sample variations file, read back where each one's shirt is.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "library/renderlib/common/bulkrenderer.h"
#include "library/renderlib/common/commandbuffer.h"
#include "library/renderlib/common/factorypools.h"
#include "library/renderlib/common/model.h"
#include "library/renderlib/common/renderlibshaderconstantmanager.h"
#include "library/renderlib/common/renderobject.h"
#include "library/renderlib/common/shaderconstantset.h"
#include "library/renderlib/testing/gltesting.h"
#include "library/renderlib/testing/rendertesting.h"
#include "library/systemlib/common/bigfile.h"
#include "library/systemlib/common/hash.h"
#include "library/systemlib/testing/testsupport.h"
#include "source/common/render/shaderconstantvariationmap.h"
#include "source/common/render/zombierenderer.h"
#include "tools/bigpack/bigpack.h"
#include "tools/renderdata/renderdata.h"
#include "tools/shaderbuild/shaderbuild.h"

namespace {

constexpr int32_t TARGET = 0;
constexpr int32_t WIDTH = 160;
constexpr int32_t HEIGHT = 120;
constexpr float ASPECT = static_cast<float>(WIDTH) / HEIGHT;
std::vector<uint32_t> gReadBack;
// The hook takes a bare function pointer, so the destination and the size travel as template
// arguments. That is why gReadBack is a namespace-scope object and not a fixture member.
const auto ReadFrame = &rendertesting::ReadBackFrame<gReadBack, WIDTH, HEIGHT>;

// Builds a view matrix whose rows are the camera's side, up and forward axes, each with minus the
// eye's distance along it as translation. From eye (0, 1.4, -3.2) towards (0, 1.4, 0), forward is
// (0, 0, 1) and its translation 3.2, so the world origin lies at depth 3.2. The eye and the target
// must differ, and the look must not be vertical: either case would divide by a zero length.
MATRIX44 LookAt(const COORD3& eye, const COORD3& target) {
    const COORD3 forward = (target - eye) * (1.0f / (target - eye).Length());
    COORD3 side = Cross(COORD3(0.0f, 1.0f, 0.0f), forward);
    side = side * (1.0f / side.Length());
    const COORD3 up = Cross(forward, side);
    MATRIX44 view;
    const COORD3 rows[3] = {side, up, forward};
    for (int32_t r = 0; r < 3; ++r) {
        view.At(r, 0) = rows[r].x;
        view.At(r, 1) = rows[r].y;
        view.At(r, 2) = rows[r].z;
        view.At(r, 3) = -Dot(rows[r], eye);
    }
    return view;
}

// A file that cannot be opened gives an empty string, which the caller has to check for. Binary
// mode keeps the line endings as they are on disk.
std::string ReadText(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

class ZombieVariationFrameTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_NO_FATAL_FAILURE(rendertesting::BeginFrameTest(mFolder, mHeap, &mSavedFolder)); }
    void TearDown() override {
        // A failed ASSERT leaves the test body before its own reset of the hook, while TearDown
        // still runs. Clearing it here keeps a later test from reading back into gReadBack.
        gAfterEndOfSceneHook = nullptr;
        ReleaseBulkCommandBuffers();
        DestroyRenderObject();
        cSubmitRender::Instance().Clear();
        ShutdownRenderLibraryPools();
        rendertesting::EndFrameTest(mSavedFolder);
    }
    testsupport::cTempFolder mFolder;
    testsupport::cTestHeap mHeap{8u << 20, "zombie variation GL heap"};
    std::filesystem::path mSavedFolder;
};

// Three zombies of the sample set in one batch, variations 0, 1 and 2 from left to right: the first wears
// the set's own shirt, the others the alternatives the variations file names for it, red and green.
TEST_F(ZombieVariationFrameTest, ABatchedZombieWearsItsVariationsTexture) {
    shaderbuild::tShaderBuild build;
    graphics::cGlDevice* device = rendertesting::StartSampleGlRender(GM_SAMPLE_SHADERS_DIR, WIDTH, HEIGHT, &build);
    // A fatal failure inside a helper returns from the helper alone, so the test looks for one
    // itself before it uses the device.
    ASSERT_FALSE(HasFailure());
    if (device == nullptr) {
        // Under CI a missing device is a failure, so the check cannot drop out unnoticed; on
        // another machine the test is skipped.
        if (rendertesting::RunningUnderCi()) FAIL() << "no OpenGL 3.3 device for the zombie variations";
        GTEST_SKIP() << "no OpenGL 3.3 device here; the zombie variations are not checked";
    }
    cDrawRender& render = *cDrawRender::DrawInstance();
    render.InitRenderTarget(TARGET, 1, "zombies");
    render.SetViewportInfo(TARGET, 0, 8, "scene");
    render.SetRenderTargetInfo(TARGET, 0, -1);
    render.SetRenderTargetTexture(TARGET, -1);
    render.SetRenderTargetClear(TARGET, true, true, COORD4{0.0f, 0.0f, 0.0f, 1.0f}, 1.0f);
    InitRenderLibraryPools();
    ASSERT_TRUE(CreateBulkCommandBuffers());

    // The sample set's texture set, with its alternatives.
    renderdata::tBytes setImage;
    ASSERT_TRUE(renderdata::MakeSampleZombieSetImage("zombie_fat", &setImage));
    cBigFile setArchive;
    ASSERT_TRUE(setArchive.SetBuffer("zombie_fat.big", setImage.data(), setImage.size(), false, false));
    uint32_t textureBytes = 0;
    void* textureImage = setArchive.CopyFileByName("zombie_fat_2.tex", &textureBytes, MAP_RENDER, 0, MEM_PERM, 16);
    ASSERT_NE(textureImage, nullptr);
    const int32_t textures = render.LoadTextureSet(textureImage, textureBytes, "zombie_fat_2.tex", MAP_RENDER, 0, 0);
    ASSERT_GE(textures, 0);
    // The set's level-1 model, drawn unlit: the plain bulk skinned program shows the texture as it is.
    renderdata::tModelFile file = renderdata::SampleZombieSetModel("zombie_fat", 1);
    const uint32_t lit = renderdata::SampleShaderId(renderdata::LIT_SKINNED_STRIP_SHADER);
    // The strip commands are a flat run of words in which the shader id follows its command word.
    // Matching the command and the id together tells this pair from other words that happen to
    // hold one of the two values. The bound w + 1 < size() keeps the read of the id inside the
    // vector and also holds for an empty one, where size() - 1 would wrap round.
    for (renderdata::tModelMeshFile& mesh : file.mMeshes)
        for (renderdata::tModelStripFile& strip : mesh.mStrips)
            for (size_t w = 0; w + 1 < strip.mCommands.size(); ++w)
                // The sets choose their pass by the draw's context: here the unlit program's one pass.
                if ((strip.mCommands[w] == MakeCommand(SET_SHADER, 0) ||
                     strip.mCommands[w] == MakeCommand(SET_SHADER_RUNTIME_PASS, 0)) &&
                    strip.mCommands[w + 1] == lit) {
                    // Both forms of the command become the plain one, so the pass no longer
                    // depends on the draw's context.
                    strip.mCommands[w] = MakeCommand(SET_SHADER, 0);
                    strip.mCommands[w + 1] = renderdata::SampleShaderId("BulkSkinnedStrip");
                }
    // LoadModel finds its model by name in an archive, so the edited model is wrapped in an
    // archive of one entry.
    std::vector<bigpack::tEntry> entries(1);
    entries[0].mName = "zombie_fat_2.big";
    ASSERT_TRUE(renderdata::MakeModelImage(file, &entries[0].mBytes));
    renderdata::tBytes modelImage;
    ASSERT_TRUE(bigpack::MakeArchiveImage(entries, &modelImage));
    cBigFile modelArchive;
    ASSERT_TRUE(modelArchive.SetBuffer("zombie_model.big", modelImage.data(), modelImage.size(), false, false));
    const int32_t handle = render.LoadModel(modelArchive, "zombie_fat_2.big", 0);
    ASSERT_GE(handle, 0);
    cModel* model = render.GetModel(handle);
    ASSERT_NE(model, nullptr);
    // The set is applied to the model before the instance is created from it, and the instance's
    // textures are patched before the queued materials are built.
    model->ApplyTextureSet(textures, false);
    std::unique_ptr<cModel> instance(model->CreateInstance(true));
    ASSERT_NE(instance, nullptr);
    instance->RepatchTextures();
    render.BuildQueuedMaterials();

    // The sample variations file, read with the set's textures resident.
    const std::string variations =
        ReadText(std::string(GM_SAMPLE_SHADERS_DIR) + "/../game/" + cShaderConstantVariationMap::FILE_NAME);
    ASSERT_FALSE(variations.empty());
    cShaderConstantVariationMap map;
    map.Build(variations.data(), variations.size());
    tVariationGroup* group = map.GetGroup(0, 1);
    ASSERT_NE(group, nullptr);
    // The zombies below use the variations 0, 1 and 2, so the group has to hold at least three.
    ASSERT_GE(group->GetVariationCount(), 3);

    const float offsets[3] = {-0.7f, 0.0f, 0.7f};
    const MATRIX44 projection = MATRIX44::MakePerspective(50.0f, ASPECT, 0.1f, 20.0f);
    const MATRIX44 view = LookAt(COORD3(0.0f, 1.4f, -3.2f), COORD3(0.0f, 1.4f, 0.0f));
    {
        // The remap, the description and the bulk renderer refer to each other and to the model.
        // The enclosing block destroys them before the model is released further down.
        cZombieVariationRemap remap(model, group, nullptr, 0);
        ASSERT_GT(remap.GetMarkedCount(), 0);
        const tBulkModelDescription description{model, GetZombiePartTable(), NUM_ZOMBIE_PART_ROWS, &remap};
        cBulkRenderer bulk(&description, 1, 3, 0, 0, -1);
        // The bind pose: each node's model matrix, skinned against the inverse bind pose.
        const int32_t nodes = model->GetNumNodes();
        std::vector<MATRIX44> pose(static_cast<size_t>(nodes));
        for (int32_t k = 0; k < nodes; ++k) {
            const tModelNode* node = model->GetNode(k);
            const MATRIX44 local = MATRIX44::FromQuatTranslation(node->mBindRotation, node->mBindTranslation);
            // A parent with a smaller index already has its finished matrix, so one pass over the
            // nodes is enough: for a chain 0, 1, 2 the last pose is local0 * local1 * local2. A
            // node without such a parent is taken as a root.
            if (node->mParent >= 0 && node->mParent < k)
                MATRIX44::Multiply(pose[node->mParent], local, pose[k]);
            else
                pose[k] = local;
        }
        const MATRIX44* inverseBind = model->GetNodeMatrices();
        ASSERT_NE(inverseBind, nullptr);
        for (int32_t frame = 0; frame < 3; ++frame) {
            // The hook is set for the last of the three frames, so the pixels come from a frame
            // drawn after the command buffers have been swapped twice.
            if (frame == 2) gAfterEndOfSceneHook = ReadFrame;
            render.BeginFrame(1.0f / 60.0f);
            ASSERT_TRUE(render.SetRenderPass(TARGET, 0, 0, 0, 0, 0, nullptr, nullptr));
            *render.GetProjectionMatrix() = projection;
            *render.GetViewMatrix() = view;
            tBulkSkinnedInstance zombies[3];
            for (int32_t z = 0; z < 3; ++z) {
                // Each node takes three rows, so node 2 fills rows 6 to 8. The rows are allocated
                // anew for each zombie in each frame.
                COORD4* rows = render.AllocateCOORD4s(3 * nodes);
                ASSERT_NE(rows, nullptr);
                const MATRIX44 place = MATRIX44::MakeTranslation(COORD3(offsets[z], 0.0f, 0.0f));
                for (int32_t k = 0; k < nodes; ++k) {
                    MATRIX44 posed, skin;
                    // In the bind pose the node's matrix and its inverse bind matrix cancel out,
                    // which leaves the translation: the zombie stands as it was modelled, moved
                    // sideways by its offset.
                    MATRIX44::Multiply(place, pose[k], posed);
                    MATRIX44::Multiply(posed, inverseBind[k], skin);
                    skin.ToSkinningMatrix(&rows[3 * k].x);
                }
                zombies[z].mPoseMatrices = rows;
                // The variant is the one material choice that differs between the three zombies,
                // so a difference in shirt colour comes from the variation remap.
                zombies[z].mMaterialVariant = z;
            }
            // Full opacity for the strip program, as the scene's pass gives it.
            cShaderConstantSetStack* stack = render.GetShaderConstantSetStack();
            const int32_t depth = stack->GetDepth();
            render.GetRenderLibShaderConstantManager()->PushTransparencyParameters(COORD4(1.0f, 1.0f, 1.0f, 1.0f));
            // The push counts as done if the stack grew. Popping without that check could take off
            // a set that was pushed by someone else.
            const bool pushed = stack->GetDepth() > depth;
            bulk.DrawSkinnedInstances(zombies, 3, false);
            if (pushed) stack->ReleaseSet(stack->Pop(SCSID_TRANSPARENCY));
            render.EndFrame();
            SwapBulkCommandBuffers();
        }
        gAfterEndOfSceneHook = nullptr;
    }
    // The instance goes before the model it was created from, and the model before the texture set
    // applied to it.
    instance.reset();
    render.ReleaseModel(handle);
    render.ReleaseTextureSet(textures);
    // This has to hold before pixelAt indexes the buffer; if the hook did not run, the buffer
    // would be empty.
    ASSERT_EQ(gReadBack.size(), static_cast<size_t>(WIDTH) * HEIGHT);
    // Projects a world point through the frame's own camera to its pixel. A clip x / w of -1, 0
    // and 1 gives column 0, 80 and 160, the last clamped to 159. The y axis is flipped because row
    // 0 is the top of the picture.
    auto pixelAt = [&](const COORD3& point) {
        MATRIX44 camera;
        MATRIX44::Multiply(projection, view, camera);
        const COORD4 clipped = camera.TransformCOORD4(COORD4(point, 1.0f));
        const int32_t x = static_cast<int32_t>((clipped.x / clipped.w + 1.0f) * 0.5f * WIDTH);
        const int32_t y = static_cast<int32_t>((1.0f - clipped.y / clipped.w) * 0.5f * HEIGHT);
        return gReadBack[static_cast<size_t>(std::clamp(y, 0, HEIGHT - 1)) * WIDTH +
                         static_cast<size_t>(std::clamp(x, 0, WIDTH - 1))];
    };
    // The shirt's front, at the chest of each zombie.
    uint32_t shirts[3];
    // The camera stands at z = -3.2, so z = -0.15 is on the side of the body that faces it. The
    // mask drops the top byte and leaves the three colour channels to compare.
    for (int32_t z = 0; z < 3; ++z) shirts[z] = pixelAt(COORD3(offsets[z], 1.45f, -0.15f)) & 0xFFFFFFu;
    // The colours start at variation 1, since variation 0 keeps the set's own texture: variation v
    // is found at index v - 1.
    const uint32_t red = renderdata::SAMPLE_ZOMBIE_VARIATION_COLOURS[0] & 0xFFFFFFu;
    const uint32_t green = renderdata::SAMPLE_ZOMBIE_VARIATION_COLOURS[1] & 0xFFFFFFu;
    EXPECT_EQ(shirts[1], red) << std::hex << shirts[1] << " variation 1's shirt";
    EXPECT_EQ(shirts[2], green) << std::hex << shirts[2] << " variation 2's shirt";
    // The set's own shirt, as the sample set's texture holds it.
    const uint32_t own = (HashName("zombie_fat") & 0x7F7F7Fu) | 0x404040u;
    EXPECT_EQ(shirts[0], own) << std::hex << shirts[0] << " the base shirt";
}

}  // namespace
