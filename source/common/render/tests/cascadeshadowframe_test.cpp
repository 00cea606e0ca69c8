// The shadow cascades on the GL device: the sample level's floor and crates drawn as the game draws them,
// the crates' depth passes into their cascades' tiles of one depth atlas from the cascades' fitted light
// cameras, then the floor on the lit static strip program, which looks the key light up in the atlas
// through the cascades' shadow matrices. The back buffer is read back before the present.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "library/renderlib/common/dynamictextureset.h"
#include "library/renderlib/common/factorypools.h"
#include "library/renderlib/common/model.h"
#include "library/renderlib/common/modelarchive.h"
#include "library/renderlib/common/renderobject.h"
#include "library/renderlib/common/rendertargets.h"
#include "library/renderlib/common/shaderconstantset.h"
#include "library/renderlib/common/transmodel.h"
#include "library/renderlib/testing/gltesting.h"
#include "library/renderlib/testing/rendertesting.h"
#include "library/systemlib/common/bigfile.h"
#include "library/systemlib/common/hash.h"
#include "library/systemlib/common/viewvolume.h"
#include "library/systemlib/testing/testsupport.h"
#include "platform/graphics/gldevice.h"
#include "source/common/render/postprocessshaders.h"
#include "source/common/render/renderview.h"
#include "source/common/render/renderviewkinds.h"
#include "tools/renderdata/renderdata.h"
#include "tools/shaderbuild/shaderbuild.h"

namespace {

constexpr int32_t WIDTH = 160;
constexpr int32_t HEIGHT = 120;
// The four cascades' tiles of the atlas, drawn by render targets 1 to 4 (in draw order before the scene's
// 5, which draws into the back buffer).
constexpr int32_t TILE_SIZE = 256;
constexpr int32_t TILE_COUNT = 4;
constexpr int32_t FIRST_CASCADE_TARGET = 1;
constexpr int32_t SCENE_TARGET = 5;
// A target no pass draws, for a cascade that only shows the debug display.
constexpr int32_t OVERLAY_CASCADE_TARGET = 6;
constexpr float NEAR_DISTANCE = 0.5f;
constexpr float FAR_DISTANCE = 50.0f;
constexpr float FIELD_OF_VIEW = 60.0f;
// The camera looks down over the floor; the key light falls at 45 degrees towards +x, so that a crate's
// shadow lies on the floor beside it, from its side at x = 0.5 out to x = 1.5.
const COORD3 CAMERA_POSITION{0.0f, 3.0f, -6.0f};
const COORD3 CAMERA_FORWARD{0.0f, -0.6f, 0.8f};
const COORD3 CAMERA_UP{0.0f, 0.8f, 0.6f};
const COORD3 LIGHT_DIRECTION{1.0f, -1.0f, 0.0f};
// A floor point at z is this far along the camera's view axis: 6.6 + 0.8 z.
float FloorDepth(float z) { return (z - CAMERA_POSITION.z) * CAMERA_FORWARD.z - CAMERA_POSITION.y * CAMERA_FORWARD.y; }

std::vector<uint32_t> gReadBack;
const auto ReadShadowFrame = &rendertesting::ReadBackFrame<gReadBack, WIDTH, HEIGHT>;

class CascadeShadowFrameTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(rendertesting::BeginFrameTest(mFolder, mHeap, &mSavedFolder));
        InitRenderLibraryPools();
    }
    void TearDown() override {
        gAfterEndOfSceneHook = nullptr;
        gShadowMapDebugDisplay = 0;
        for (uint32_t& shader : gPostProcessShaders) shader = 0;
        mInstances.clear();
        mModels.clear();
        DestroyRenderObject();
        cSubmitRender::Instance().Clear();
        ShutdownRenderLibraryPools();
        rendertesting::EndFrameTest(mSavedFolder);
    }

    // The render object on the GL device with the atlas and the targets; null (failed under CI, else
    // skipped) without a device.
    cDrawRender* StartGlFrame(const char* what) {
        shaderbuild::tShaderBuild build;
        graphics::cGlDevice* device = rendertesting::StartSampleGlRender(GM_SAMPLE_SHADERS_DIR, WIDTH, HEIGHT, &build);
        if (HasFailure()) return nullptr;
        if (device == nullptr) {
            if (rendertesting::RunningUnderCi()) ADD_FAILURE() << "no OpenGL 3.3 device for " << what;
            return nullptr;
        }
        cDrawRender& render = *cDrawRender::DrawInstance();
        // As the game lays the atlas out: a depth texture of the tiles side by side, with a colour target
        // its passes need but do not write.
        mAtlas = render.CreateDepthStencilTarget(TILE_SIZE * TILE_COUNT, TILE_SIZE, 25, 0, 0, 0, "atlas");
        const int32_t colour = render.CreateRenderTarget(TILE_SIZE * TILE_COUNT, TILE_SIZE, 20, 0, 0, 0);
        EXPECT_GE(mAtlas, 0);
        EXPECT_GE(colour, 0);
        for (int32_t k = 0; k < TILE_COUNT; ++k) {
            const int32_t target = FIRST_CASCADE_TARGET + k;
            render.InitRenderTarget(target, 1, "cascade");
            render.SetViewportInfo(target, 0, 1, "cascade");
            render.SetRenderTargetInfo(target, 0, colour);
            render.SetRenderTargetTexture(target, mAtlas);
            render.SetRenderTargetOption(target, RENDER_TARGET_OPTION_DEPTH_ONLY, 1);
        }
        render.SetRenderTargetDepthClear(FIRST_CASCADE_TARGET, true, 1.0f);
        render.InitRenderTarget(SCENE_TARGET, 1, "scene");
        render.SetViewportInfo(SCENE_TARGET, 0, 1, "scene");
        render.SetRenderTargetInfo(SCENE_TARGET, 0, -1);
        render.SetRenderTargetTexture(SCENE_TARGET, -1);
        render.SetRenderTargetClear(SCENE_TARGET, true, true, COORD4{0.0f, 0.0f, 0.25f, 1.0f}, 1.0f);
        // Everything in one white, so that the light alone makes the picture.
        renderdata::tQztFile white;
        white.mFormat = renderdata::QZT_A8R8G8B8;
        white.mWidth = white.mHeight = 1;
        white.mSurfaces.push_back(renderdata::tBytes{0xFF, 0xFF, 0xFF, 0xFF});
        EXPECT_TRUE(renderdata::WriteQztFile("white.qzt", white));
        mWhite = render.LoadTexture("white.qzt", MAP_RENDER, 0, 0);
        EXPECT_NE(mWhite, render.GetMissingTexture());
        return HasFailure() ? nullptr : &render;
    }

    // One sample level model, white, as an instance to draw.
    cModel* LoadLevelModel(const char* name) {
        for (const renderdata::tSampleLevelModel& model : renderdata::SampleLevelModels()) {
            if (model.mName != name) continue;
            auto& image = mImages.emplace_back();
            EXPECT_TRUE(renderdata::MakeModelImage(model.mModel, &image));
            auto& archive = mArchives.emplace_back(std::make_unique<cBigFile>());
            EXPECT_TRUE(
                archive->SetBuffer((std::string(name) + ".big").c_str(), image.data(), image.size(), false, false));
            auto& loaded = mModels.emplace_back(std::make_unique<cModel>());
            EXPECT_TRUE(LoadModelResource(*loaded, *archive, MAP_RENDER, nullptr, 0, nullptr,
                                          modelarchive::LOAD_CALLER_KEEPS_MEMORY));
            cModel* instance = mInstances.emplace_back(loaded->CreateInstance(true)).get();
            if (instance != nullptr) {
                EXPECT_EQ(instance->SetTextureByName(name, mWhite), 1) << name;
            }
            return instance;
        }
        ADD_FAILURE() << "the sample level has no " << name;
        return nullptr;
    }

    // The cascades' fits around the camera, as the cascade views make them.
    void FitCascades() {
        for (int32_t k = 0; k < cCSMRenderView::NUM_CASCADES; ++k) {
            tCascadeFitInputs in;
            in.mCascade = k;
            in.mKeyLightDirection = LIGHT_DIRECTION;
            in.mAttenuatedLightDirection = mAttenuatedDirection;
            in.mCameraPosition = CAMERA_POSITION;
            in.mCameraForward = CAMERA_FORWARD;
            in.mCameraUp = CAMERA_UP;
            in.mFieldOfView = FIELD_OF_VIEW;
            in.mAspect = static_cast<float>(WIDTH) / HEIGHT;
            in.mTileSize = TILE_SIZE;
            in.mTileCount = TILE_COUNT;
            FitCascade(in, mFits[k]);
        }
    }

    // Three frames: the crates (each a world matrix of the level crate) cast into the tiles of the
    // cascades given, then the floor and the crates are drawn lit by the key light through the atlas; the
    // last frame is read back into gReadBack.
    void DrawFrames(cDrawRender& render, const std::vector<MATRIX44>& crates, const std::vector<int32_t>& cascades) {
        cModel* floor = LoadLevelModel("level_floor");
        ASSERT_NE(floor, nullptr);
        // An instance takes its pose once a frame: one instance for each crate.
        std::vector<cModel*> instances;
        for (size_t i = 0; i < crates.size(); ++i) {
            instances.push_back(LoadLevelModel("level_crate"));
            ASSERT_NE(instances.back(), nullptr);
        }
        FitCascades();
        cShaderConstantSetStack& stack = *render.GetShaderConstantSetStack();
        cShaderConstantNameRegistry& names = *render.GetShaderConstantNameRegistry();
        auto add = [&](const char* name, int32_t count, const COORD4* values) {
            const uint32_t hash = HashTextCrc(name);
            stack.SetConstantCopy(hash, names.GetConstantIndex(hash), count, values);
        };
        const COORD4 zero[12] = {};
        const float root = 1.0f / std::sqrt(2.0f);
        // The key light's parameters point towards the light.
        const COORD4 key[4] = {{-root, root, 0.0f, 0.0f}, {1.0f, 1.0f, 1.0f, 1.0f}, {}, {}};
        const COORD4 fog[2] = {{1000.0f, 0.001f, 0.0f, 1.0f}, {}};
        const COORD4 camera[2] = {COORD4(CAMERA_POSITION, 1.0f), COORD4(CAMERA_FORWARD, 0.0f)};
        const COORD4 shadowMix{1.0f, 0.0f, 0.0f, 0.0f};
        COORD4 matrices[4 * cCSMRenderView::NUM_CASCADES];
        for (int32_t k = 0; k < cCSMRenderView::NUM_CASCADES; ++k)
            for (int32_t row = 0; row < 4; ++row)
                matrices[4 * k + row] = COORD4(mFits[k].mShadowMatrix.At(row, 0), mFits[k].mShadowMatrix.At(row, 1),
                                               mFits[k].mShadowMatrix.At(row, 2), mFits[k].mShadowMatrix.At(row, 3));
        const COORD4 packed[4] = {
            {1.0f / (TILE_SIZE * TILE_COUNT), 1.0f / TILE_SIZE, 0.0f, 0.0f},
            // The attenuated cascade dims by 0.35 under casters nearer than 3, by nothing beyond 6.
            {3.0f, 6.0f, 0.35f, 0.0f},
            {7.5f, 12.0f, 20.0f, 7.5f},
            {0.001f, 0.001f, 0.002f, 0.0f},
        };
        cCameraView view;
        view.mPosition = CAMERA_POSITION;
        view.mLook = CAMERA_FORWARD;
        view.mUp = CAMERA_UP;
        mProjection =
            MATRIX44::MakePerspective(FIELD_OF_VIEW, static_cast<float>(WIDTH) / HEIGHT, NEAR_DISTANCE, FAR_DISTANCE);
        mView = view.GetViewMatrix();
        cDynamicTextureSetBuilder& textures = *render.GetDynamicTextureSetBuilder();
        const MATRIX44 identity;
        gReadBack.clear();
        for (int32_t frame = 0; frame < 3; ++frame) {
            if (frame == 2) gAfterEndOfSceneHook = ReadShadowFrame;
            render.BeginFrame(1.0f / 60.0f);
            render.PushTransparencyParameters(COORD4{1.0f, 1.0f, 1.0f, 1.0f});
            // The cascades' passes, as a cascade view binds its own: depth passes of the casters.
            for (int32_t k : cascades) {
                const int32_t target = FIRST_CASCADE_TARGET + k;
                for (int32_t byte = 0; byte < 3; ++byte) render.SetPassStateByte(byte, 1);
                ASSERT_TRUE(render.SetRenderPass(target, 0, 0, 1, 1, 1, nullptr, nullptr));
                render.SetViewportRect(target, 0, mFits[k].mTileRect);
                *render.GetProjectionMatrix() = mFits[k].mProjection;
                *render.GetViewMatrix() = mFits[k].mLightView;
                for (size_t i = 0; i < crates.size(); ++i)
                    instances[i]->DrawWithMatrix(crates[i], true, 0, 0, modeldraw::SORT_FRONT_TO_BACK, false, 0,
                                                 nullptr);
                for (int32_t byte = 0; byte < 3; ++byte) render.SetPassStateByte(byte, 0);
            }
            ASSERT_TRUE(render.SetRenderPass(SCENE_TARGET, 0, 0, 0, 0, 0, nullptr, nullptr));
            *render.GetProjectionMatrix() = mProjection;
            *render.GetViewMatrix() = mView;
            stack.BeginSet(__FILE__, __LINE__);
            add("gSHMatrices", 12, zero);
            add("gKeyLightParameters", 4, key);
            add("gFogParameters", 2, fog);
            add("gMiscParameters", 1, &shadowMix);
            add("gCameraParameters", 2, camera);
            add("gUVOffset01", 1, zero);
            const int32_t scene = stack.EndSet();
            stack.Push(scene, SCSID_VSH1);
            // The shadows' set beside it, as the scene's sets hold eight constants each.
            COORD4 inverse[4];
            for (int32_t row = 0; row < 4; ++row)
                inverse[row] =
                    COORD4(mFits[3].mInverseShadowMatrix.At(row, 0), mFits[3].mInverseShadowMatrix.At(row, 1),
                           mFits[3].mInverseShadowMatrix.At(row, 2), mFits[3].mInverseShadowMatrix.At(row, 3));
            stack.BeginSet(__FILE__, __LINE__);
            add("gCascadedShadowLightMatrices", 4 * cCSMRenderView::NUM_CASCADES, matrices);
            add("gShadowMapPackedParams", 4, packed);
            add("gInverseAttenuatedMatrix", 4, inverse);
            const int32_t shadows = stack.EndSet();
            stack.Push(shadows, SCSID_VSH3);
            textures.Begin();
            textures.Add(HashTextCrc("gCascadedShadowMapTexture"), mAtlas);
            textures.Add(HashTextCrc("gAttenuatedShadowMapTexture"), mAtlas);
            textures.PushHandle(textures.Build());
            floor->DrawWithMatrix(identity, true, 0, 0, modeldraw::SORT_FRONT_TO_BACK, false, 0, nullptr);
            for (size_t i = 0; i < crates.size(); ++i)
                instances[i]->DrawWithMatrix(crates[i], true, 0, 0, modeldraw::SORT_FRONT_TO_BACK, false, 0, nullptr);
            textures.AddRelease(textures.PopHandle());
            if (mOverlayView != nullptr) mOverlayView->Render();
            stack.ReleaseSet(stack.Pop(SCSID_VSH3));
            stack.ReleaseSet(stack.Pop(SCSID_VSH1));
            render.PopAndReleaseTransparency();
            render.EndFrame();
        }
        gAfterEndOfSceneHook = nullptr;
        ASSERT_EQ(gReadBack.size(), static_cast<size_t>(WIDTH) * HEIGHT);
    }

    // The red channel of the picture where the floor point (x, 0, z) shows.
    uint32_t FloorRed(float x, float z) const {
        MATRIX44 viewProjection;
        MATRIX44::Multiply(mProjection, mView, viewProjection);
        const COORD4 clip = viewProjection.TransformCOORD4(COORD4(x, 0.0f, z, 1.0f));
        const int32_t px = static_cast<int32_t>((clip.x / clip.w + 1.0f) * 0.5f * WIDTH);
        const int32_t py = static_cast<int32_t>((1.0f - clip.y / clip.w) * 0.5f * HEIGHT);
        EXPECT_TRUE(px >= 0 && px < WIDTH && py >= 0 && py < HEIGHT) << x << ", " << z;
        if (px < 0 || px >= WIDTH || py < 0 || py >= HEIGHT) return 0;
        return (gReadBack[static_cast<size_t>(py) * WIDTH + px] >> 16) & 0xFFu;
    }

    // The level crate scaled along z, its bottom at (x, y, z).
    static MATRIX44 Crate(float z, float length, float x = 0.0f, float y = 0.0f) {
        MATRIX44 world;
        world.m[10] = length;
        world.SetTranslation(COORD3{x, y, z});
        return world;
    }

    testsupport::cTempFolder mFolder;
    testsupport::cTestHeap mHeap{16u << 20, "cascade frame heap"};
    std::filesystem::path mSavedFolder;
    std::vector<renderdata::tBytes> mImages;
    std::vector<std::unique_ptr<cBigFile>> mArchives;
    std::vector<std::unique_ptr<cModel>> mModels;
    std::vector<std::unique_ptr<cModel>> mInstances;
    tCascadeFit mFits[cCSMRenderView::NUM_CASCADES];
    MATRIX44 mProjection;
    MATRIX44 mView;
    COORD3 mAttenuatedDirection = LIGHT_DIRECTION;
    // A first cascade rendered after the scene, for its debug display.
    cRenderView* mOverlayView = nullptr;
    int32_t mAtlas = -1;
    int32_t mWhite = -1;
};

// The floor in full key light is white times the light's cosine (0.71): well above this; in a shadow
// (no ambient here) it is black.
constexpr uint32_t LIT = 0x90u;
constexpr uint32_t SHADOWED = 0x10u;

// A crate inside the first cascade's slice shadows the floor beside it, towards the light's fall, and
// only there.
TEST_F(CascadeShadowFrameTest, ACratesShadowFallsOnTheFloorInsideTheFirstCascade) {
    cDrawRender* render = StartGlFrame("the first cascade's shadow");
    if (render == nullptr) {
        if (!HasFailure()) GTEST_SKIP() << "no OpenGL 3.3 device here; the cascades' shadows are not checked";
        return;
    }
    ASSERT_LT(FloorDepth(-2.0f), 7.5f);
    ASSERT_NO_FATAL_FAILURE(DrawFrames(*render, {Crate(-2.0f, 1.0f)}, {0, 1}));
    for (float z : {-2.3f, -2.0f, -1.7f}) {
        EXPECT_LT(FloorRed(1.0f, z), SHADOWED) << "no shadow beside the crate at z " << z;
        EXPECT_GT(FloorRed(2.2f, z), LIT) << "the shadow reaches too far at z " << z;
        EXPECT_GT(FloorRed(-1.5f, z), LIT) << "the side towards the light is shadowed at z " << z;
    }
    // In front of and behind the crate the floor is lit.
    EXPECT_GT(FloorRed(1.0f, -3.5f), LIT);
    EXPECT_GT(FloorRed(1.0f, -0.5f), LIT);
}

// A long crate across the first two cascades' split casts one shadow: its part nearer the camera is
// looked up in the first cascade's tile, its part beyond the split in the second's.
TEST_F(CascadeShadowFrameTest, AShadowAcrossTheSplitOfTheFirstTwoCascadesIsWhole) {
    cDrawRender* render = StartGlFrame("the shadow across the cascades' split");
    if (render == nullptr) {
        if (!HasFailure()) GTEST_SKIP() << "no OpenGL 3.3 device here; the cascades' shadows are not checked";
        return;
    }
    // The crate from z = -1 to 3.5; the split (7.5 along the view) lies on the floor at z = 1.125.
    ASSERT_NO_FATAL_FAILURE(DrawFrames(*render, {Crate(1.25f, 4.5f)}, {0, 1}));
    struct tCase {
        float mZ;
        int32_t mCascade;
    };
    const tCase cases[] = {{-0.5f, 0}, {0.5f, 0}, {1.0f, 0}, {1.25f, 1}, {2.0f, 1}, {3.0f, 1}};
    for (const tCase& c : cases) {
        const float depth = FloorDepth(c.mZ);
        ASSERT_EQ(depth < 7.5f ? 0 : 1, c.mCascade) << c.mZ;
        EXPECT_LT(FloorRed(1.0f, c.mZ), SHADOWED) << "cascade " << c.mCascade << ", z " << c.mZ;
        EXPECT_GT(FloorRed(2.2f, c.mZ), LIT) << "cascade " << c.mCascade << ", z " << c.mZ;
        EXPECT_GT(FloorRed(-1.5f, c.mZ), LIT) << "cascade " << c.mCascade << ", z " << c.mZ;
    }
}

// The attenuated cascade looks straight down over the first cascade's slice: the floor under a crate is
// dimmed by the attenuation's strength while the crate's top (what its map holds) is nearer than the
// attenuation's start, by half of it halfway to the end, and not at all beyond the end.
TEST_F(CascadeShadowFrameTest, TheAttenuatedCascadeDimsTheFloorByTheDistanceUpToItsCaster) {
    cDrawRender* render = StartGlFrame("the attenuated cascade");
    if (render == nullptr) {
        if (!HasFailure()) GTEST_SKIP() << "no OpenGL 3.3 device here; the cascades' shadows are not checked";
        return;
    }
    mAttenuatedDirection = COORD3{0.0f, -1.0f, 0.0f};
    // Crates whose tops are 2.5, 4.5 and 7.5 above the floor, and one more of the first beyond the slice;
    // only the attenuated cascade draws.
    const std::vector<MATRIX44> crates = {Crate(-2.0f, 1.0f, -2.5f, 1.5f), Crate(-2.0f, 1.0f, 0.0f, 3.5f),
                                          Crate(-2.0f, 1.0f, 2.5f, 6.5f), Crate(3.0f, 1.0f, -2.5f, 1.5f)};
    ASSERT_NO_FATAL_FAILURE(DrawFrames(*render, crates, {3}));
    const double open = FloorRed(-1.25f, -2.0f);
    EXPECT_GT(open, LIT);
    struct tCase {
        float mX;
        double mDimmed;
    };
    const tCase cases[] = {{-2.5f, 1.0 - 0.35}, {0.0f, 1.0 - 0.35 * 0.5}, {2.5f, 1.0}};
    for (const tCase& c : cases)
        EXPECT_NEAR(FloorRed(c.mX, -2.0f) / open, c.mDimmed, 0.04) << "under the crate at x " << c.mX;
    // Beyond the first cascade's slice the attenuated cascade dims nothing.
    ASSERT_GT(FloorDepth(3.0f), 7.5f);
    EXPECT_NEAR(FloorRed(-2.5f, 3.0f) / open, 1.0, 0.04);
}

// With the shadow map debug display on, the first cascade's render shows the whole atlas in a strip over
// the lower screen through "CSMDebug": its depths as greys, the cascades' casters darker than the white of
// the cleared tiles, and the scene around the strip as it was.
TEST_F(CascadeShadowFrameTest, TheDebugDisplayShowsTheAtlasOverTheScreen) {
    cDrawRender* render = StartGlFrame("the shadow map debug display");
    if (render == nullptr) {
        if (!HasFailure()) GTEST_SKIP() << "no OpenGL 3.3 device here; the cascades' shadows are not checked";
        return;
    }
    LookUpPostProcessShaders(gPostProcessShaders);
    ASSERT_NE(gPostProcessShaders[10], 0u) << "CSMDebug is missing";
    render->InitRenderTarget(FINAL_RENDER_TARGET, 1, "Default");
    render->SetViewportInfo(FINAL_RENDER_TARGET, 0, 1, "overlay");
    render->SetRenderTargetInfo(FINAL_RENDER_TARGET, 0, -1);
    render->SetRenderTargetTexture(FINAL_RENDER_TARGET, -1);
    // Suspended, on a target nothing draws: it draws no casters and asks for no clear that matters here.
    cCSMRenderView cascade(0, nullptr, 0.1f, 4.0f, OVERLAY_CASCADE_TARGET);
    ASSERT_NE(cascade.GetDebugOverlayModel(), -1);
    cascade.SetSuspended(true);
    render->mCascadedShadowMapTexture = mAtlas;
    mOverlayView = &cascade;
    gShadowMapDebugDisplay = 1;
    ASSERT_NO_FATAL_FAILURE(DrawFrames(*render, {Crate(-2.0f, 1.0f)}, {0, 1}));
    mOverlayView = nullptr;
    auto pixel = [&](int32_t x, int32_t y) { return gReadBack[static_cast<size_t>(y) * WIDTH + x] & 0xFFFFFFu; };
    // The strip's rows: tiles 2 and 3 (three quarters of the way along it and beyond) were cleared.
    const int32_t top = static_cast<int32_t>(0.65f * HEIGHT) + 1;
    const int32_t bottom = static_cast<int32_t>(0.8f * HEIGHT) - 1;
    const int32_t left = static_cast<int32_t>(0.3f * WIDTH) + 1;
    const int32_t right = static_cast<int32_t>(0.9f * WIDTH) - 1;
    int32_t darker = 0;
    for (int32_t y = top; y <= bottom; ++y) {
        for (int32_t x = left; x <= right; ++x) {
            const uint32_t p = pixel(x, y);
            const uint32_t red = p >> 16, green = (p >> 8) & 0xFFu, blue = p & 0xFFu;
            ASSERT_TRUE(red == green && green == blue) << std::hex << p << " at " << std::dec << x << ", " << y;
            if (x > left + (right - left) / 2 + 2) {
                EXPECT_EQ(p, 0xFFFFFFu) << x << ", " << y;
            }
            darker += red < 0xF0u ? 1 : 0;
        }
    }
    EXPECT_GT(darker, 0) << "the strip shows no caster";
    // Beside the strip the floor is as the scene drew it.
    EXPECT_GT(FloorRed(-2.0f, -3.5f), LIT);
    EXPECT_LT((pixel(2, bottom) >> 16) & 0xFFu, 0xF0u);
}

}  // namespace
