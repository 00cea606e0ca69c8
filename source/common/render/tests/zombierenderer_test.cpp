// The zombie renderer's passes: the render list a view keeps of the records (filters and screen-size
// keys), the detail levels' slices under their caps and thresholds, the shadow budgets of the cascades,
// the eye glow, and the drawing of each level's zombies with their set's model.
#include "source/common/render/zombierenderer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <vector>

#include "library/renderlib/common/animationposebuffer.h"
#include "library/renderlib/common/bulkrenderer.h"
#include "library/renderlib/common/model.h"
#include "library/renderlib/common/renderobject.h"
#include "library/renderlib/common/scalabilityprofile.h"
#include "library/renderlib/testing/rendertesting.h"
#include "library/systemlib/testing/testsupport.h"
#include "source/common/assets/assetmanagers/zombiemanager/zombiemanager.h"
#include "source/common/core/config.h"
#include "source/common/render/renderviewkinds.h"
#include "tools/renderdata/renderdata.h"

namespace {

constexpr int32_t TARGET = 2;

// A view whose frustum the test sets.
class cTestView : public cRenderView {
public:
    explicit cTestView(int32_t number) : cRenderView(number, false) {
        SetSuspended(false);
        // At the origin looking along +z, a right angle across and square: the key is 1 / depth.
        mCamera.SetPosition(COORD3(0.0f, 0.0f, 0.0f));
        mCamera.SetOrientation(COORD3(0.0f, 0.0f, 1.0f), COORD3(0.0f, 1.0f, 0.0f));
        mCamera.mFieldOfView = 90.0f;
        mCamera.mNear = 0.1f;
        mCamera.mFar = 1000.0f;
        SetAspect(1.0f);
    }
    void ClipToCamera() {
        MATRIX44 viewProjection;
        MATRIX44::Multiply(BuildProjection(), mCamera.GetViewMatrix(), viewProjection);
        mFrustum.SetFromMatrix(viewProjection);
    }
};

// Mirror and mirror kinds by number: the mirror view is kind 3.
class cTestMirror : public cTestView {
public:
    cTestMirror() : cTestView(cZombieRenderer::MIRROR_VIEW) {}
    int32_t GetKind() const override { return 3; }
};

// The sample zombie sets 0 and 22 loaded synchronously on the null display, a frame's pass selected,
// and the records the test fills.
class ZombieRendererTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(rendertesting::BeginFrameTest(mFolder, mHeap, &mSavedFolder));
        // Hundreds of zombies of the full zombie rig's 30 bones in one frame take more of the frame's
        // constant memory for their poses than one frame of the game gives.
        mSavedCOORD4s = gRenderCapacities.mMaxCOORD4s;
        gRenderCapacities.mMaxCOORD4s = 4 * mSavedCOORD4s;
        ASSERT_NO_FATAL_FAILURE(rendertesting::CreateNullDisplayRender(64, 64, &mRender));
        ASSERT_TRUE(CreateBulkCommandBuffers());
        mRender->InitRenderTarget(TARGET, 1, "zombies");
        mRender->SetViewportInfo(TARGET, 0, 4, "scene");
        renderdata::tBytes archive;
        ASSERT_TRUE(renderdata::MakeSampleZombieArchive(&archive));
        const std::string path = mFolder.File(renderdata::SAMPLE_ZOMBIE_ARCHIVE_PATH);
        std::filesystem::create_directories(std::filesystem::path(path).parent_path());
        std::ofstream(path, std::ios::binary)
            .write(reinterpret_cast<const char*>(archive.data()), static_cast<std::streamsize>(archive.size()));
        std::array<uint8_t, cZombieRenderer::NUM_SETS> forced{};
        forced[0] = forced[22] = 1;
        tZombieSetChoice choice;
        choice.mPrimaryHeap = choice.mReadHeap = mHeap.Index();
        testing::internal::CaptureStdout();
        mRenderer = std::make_unique<cZombieRenderer>(choice, nullptr, forced.data(), false);
        testing::internal::GetCapturedStdout();
        ASSERT_TRUE(mRenderer->IsSetLoaded(0) && mRenderer->IsSetLoaded(22));
        mRender->BeginFrame(1.0f / 60.0f);
        ASSERT_TRUE(mRender->SetRenderPass(TARGET, 0, 0, 0, 0, 0, nullptr, nullptr));
        mWorlds.resize(cZombieManager::MAX_RENDERING_ZOMBIES + 100);
        mInfos.resize(mWorlds.size());
    }
    void TearDown() override {
        mRenderer.reset();
        cScalabilityProfile::Instance().Reset();
        cZombieRenderer::Debug() = tZombieRenderDebug();
        gMaxRenderingZombies = cZombieManager::MAX_RENDERING_ZOMBIES;
        gConfig.ForceRenderZombiesByInstance = 0;
        gConfig.zombie_disable_camera_transparency = 0;
        ReleaseBulkCommandBuffers();
        DestroyRenderObject();
        cSubmitRender::Instance().Clear();
        gRenderCapacities.mMaxCOORD4s = mSavedCOORD4s;
        rendertesting::EndFrameTest(mSavedFolder);
    }
    int32_t mSavedCOORD4s = 0;
    // The depth at which a zombie has exactly this key, seen by the test view.
    static float DepthOfKey(float key) {
        const float factor = cZombieRenderer::ScreenSizeFactor(90.0f, 1.0f);
        float depth = factor / key;
        for (int32_t step = 0; step < 8 && factor / depth != key; ++step)
            depth = std::nextafter(depth, factor / depth > key ? 1e30f : 0.0f);
        return depth;
    }
    // Record n: a posed zombie of the set at the point.
    tZombieRenderInfo& Place(int32_t n, int32_t set, const COORD3& at) {
        tZombieRenderInfo& info = mInfos[static_cast<size_t>(n)] = tZombieRenderInfo();
        mWorlds[static_cast<size_t>(n)] = cZombieRenderer::WorldMatrix(at, 0.0f, 1.0f);
        info.mWorld = &mWorlds[static_cast<size_t>(n)];
        info.mSet = set;
        info.mPosition = at;
        info.mPoseBuffer = &mPose;
        return info;
    }
    // Records 0 .. count - 1 of set 0, each at the depth of its key.
    void PlaceKeys(const std::vector<float>& keys) {
        for (size_t n = 0; n < keys.size(); ++n)
            Place(static_cast<int32_t>(n), 0, COORD3(0.0f, 0.0f, DepthOfKey(keys[n])));
    }
    std::vector<float> ListedKeys() const {
        std::vector<float> keys;
        for (int32_t n = 0; n < mRenderer->GetRenderListCount(); ++n)
            keys.push_back(mRenderer->GetRenderList()[n].mKey);
        return keys;
    }

    testsupport::cTempFolder mFolder;
    testsupport::cTestHeap mHeap{16u << 20, "zombie renderer heap"};
    std::filesystem::path mSavedFolder;
    cDrawRender* mRender = nullptr;
    std::unique_ptr<cZombieRenderer> mRenderer;
    cAnimationPoseBuffer mPose;
    std::vector<MATRIX44> mWorlds;
    std::vector<tZombieRenderInfo> mInfos;
};

TEST_F(ZombieRendererTest, TheRenderListKeepsTheRecordsOfLoadedSetsTheViewSeesWithTheirScreenSizeKeys) {
    cTestView main(cZombieRenderer::MAIN_VIEW);
    main.ClipToCamera();
    struct tCase {
        int32_t mSet;
        COORD3 mAt;
        bool mPosed;
        uint8_t mFlags;
        bool mExclusive;
        bool mListed;
        float mKey;
    };
    const float nan = std::nanf("");
    const tCase cases[] = {
        {0, {0.0f, 0.0f, 4.0f}, true, 0, false, true, 0.25f},
        {22, {0.0f, 0.0f, 2.0f}, true, 0, false, true, 0.5f},
        {0, {0.0f, 0.0f, 4.0f}, true, tZombieRenderInfo::FLAG_LOW_PROFILE, false, true, 0.1875f},
        {0, {0.0f, 0.0f, 4.0f}, false, 0, false, true, 0.0f},  // no pose this frame: key 0
        {2, {0.0f, 0.0f, 4.0f}, true, 0, false, false, 0.0f},  // a set not loaded
        {36, {0.0f, 0.0f, 4.0f}, true, 0, false, false, 0.0f},
        {-1, {0.0f, 0.0f, 4.0f}, true, 0, false, false, 0.0f},
        {33, {0.0f, 0.0f, 4.0f}, true, 0, false, false, 0.0f},  // a survivor slot without a character
        {0, {40.0f, 0.0f, 4.0f}, true, 0, false, false, 0.0f},  // outside the frustum
        {0, {0.0f, 0.0f, -4.0f}, true, 0, false, false, 0.0f},  // behind the camera
        // An exclusive cinematic draws what is behind and beside the camera too.
        {0, {0.0f, 0.0f, -4.0f}, true, 0, true, true, 1.0f},
        {0, {40.0f, 0.0f, 4.0f}, true, 0, true, true, 0.25f},
        // A broken position is listed with key 0, never drawn.
        {0, {nan, 0.0f, nan}, true, 0, true, true, 0.0f},
    };
    for (const tCase& c : cases) {
        mRenderer->SetSceneState(false, c.mExclusive);
        tZombieRenderInfo& info = Place(0, c.mSet, c.mAt);
        info.mFlags = c.mFlags;
        if (!c.mPosed) info.mPoseBuffer = nullptr;
        ASSERT_EQ(mRenderer->BuildRenderList(main, mInfos.data(), 1), c.mListed ? 1 : 0) << c.mSet << " " << c.mAt.x;
        if (!c.mListed) continue;
        EXPECT_FLOAT_EQ(mRenderer->GetRenderList()[0].mKey, c.mKey) << c.mSet << " " << c.mAt.z;
        // The main view marks what it listed, for the last cascade.
        EXPECT_NE(info.mFlags & tZombieRenderInfo::FLAG_SEEN_IN_MAIN_VIEW, 0);
    }
    // Another view marks nothing; more than 500 records are cut to the first 500.
    cTestView other(5);
    Place(0, 0, COORD3(0.0f, 0.0f, 4.0f));
    EXPECT_EQ(mRenderer->BuildRenderList(other, mInfos.data(), 1), 1);
    EXPECT_EQ(mInfos[0].mFlags & tZombieRenderInfo::FLAG_SEEN_IN_MAIN_VIEW, 0);
    for (int32_t n = 0; n < 600; ++n) Place(n, 0, COORD3(0.0f, 0.0f, 4.0f));
    EXPECT_EQ(mRenderer->BuildRenderList(main, mInfos.data(), 600), 500);
    EXPECT_TRUE(testsupport::cAssertRecorder::Saw("Trying to render too many zombies, skipping some."));
    testsupport::cAssertRecorder::Clear();
    // The factor of the camera's angle, held to 1..150 degrees, over the aspect.
    EXPECT_NEAR(cZombieRenderer::ScreenSizeFactor(90.0f, 2.0f), 0.5f, 1e-6f);
    EXPECT_FLOAT_EQ(cZombieRenderer::ScreenSizeFactor(170.0f, 1.0f), cZombieRenderer::ScreenSizeFactor(150.0f, 1.0f));
    EXPECT_FLOAT_EQ(cZombieRenderer::ScreenSizeFactor(0.0f, 1.0f), cZombieRenderer::ScreenSizeFactor(1.0f, 1.0f));
}

TEST_F(ZombieRendererTest, TheMainPassCutsTheSortedListIntoDetailLevelsUnderTheScaledCapsAndThresholds) {
    struct tCase {
        const char* mName;
        int32_t mZombieCounts;  // the selected scalability value
        int32_t mView;
        int32_t mStartLod;
        std::vector<std::pair<float, int32_t>> mKeys;  // key, how many
        std::array<int32_t, 4> mSlices;
        int32_t mPublished;
    };
    const tCase cases[] = {
        {"full levels spill into the next",
         ZOMBIE_COUNTS_ONE,
         14,
         -1,
         {{0.5f, 35}, {0.05f, 70}, {0.005f, 2}},
         {0, 30, 70, 7},
         500},
        {"a key at a threshold is taken",
         ZOMBIE_COUNTS_ONE,
         14,
         -1,
         {{0.13f, 1}, {0.01f, 1}, {0.001f, 1}, {0.0009f, 2}},
         {0, 1, 1, 1},
         500},
        {"half: level 1 to 0.26, 15 of them", ZOMBIE_COUNTS_HALF, 14, -1, {{0.2f, 1}, {0.3f, 20}}, {0, 15, 6, 0}, 250},
        {"twofold: level 3 held to 500", ZOMBIE_COUNTS_TWOFOLD, 14, -1, {{0.002f, 500}}, {0, 0, 0, 500}, 500},
        {"the mirror draws level 2 only", ZOMBIE_COUNTS_ONE, 16, -1, {{0.5f, 10}, {0.0005f, 3}}, {0, 0, 10, 0}, 500},
        {"a debug start level", ZOMBIE_COUNTS_ONE, 14, 2, {{0.5f, 10}}, {0, 0, 10, 0}, 500},
        {"behind the camera nothing", ZOMBIE_COUNTS_ONE, 14, -1, {{-0.5f, 3}}, {0, 0, 0, 0}, 500},
    };
    for (const tCase& c : cases) {
        ASSERT_TRUE(cScalabilityProfile::Instance().ForceSelectValue(c.mZombieCounts));
        cZombieRenderer::Debug().mStartLod = c.mStartLod;
        std::vector<float> keys;
        for (const auto& [key, count] : c.mKeys) keys.insert(keys.end(), static_cast<size_t>(count), key);
        PlaceKeys(keys);
        std::unique_ptr<cTestView> view;
        if (c.mView == cZombieRenderer::MIRROR_VIEW)
            view = std::make_unique<cTestMirror>();
        else
            view = std::make_unique<cTestView>(c.mView);
        gMaxRenderingZombies = 0;
        mRenderer->RenderMainPass(*view, mInfos.data(), static_cast<int32_t>(keys.size()));
        for (int32_t lod = 0; lod < 4; ++lod)
            EXPECT_EQ(mRenderer->GetLodSliceCount(lod), c.mSlices[static_cast<size_t>(lod)]) << c.mName << " " << lod;
        EXPECT_EQ(gMaxRenderingZombies, c.mPublished) << c.mName;
        // The list runs from the largest key down, each slice right after the one before.
        const std::vector<float> listed = ListedKeys();
        EXPECT_TRUE(std::is_sorted(listed.begin(), listed.end(), std::greater<float>())) << c.mName;
        int32_t at = 0;
        for (int32_t lod = 1; lod < 4; ++lod) {
            if (mRenderer->GetLodSliceCount(lod) == 0) continue;
            EXPECT_EQ(mRenderer->GetLodSliceStart(lod), at) << c.mName << " " << lod;
            at += mRenderer->GetLodSliceCount(lod);
        }
    }
    EXPECT_EQ(cZombieRenderer::EffectiveCap(3, 2.0f), 500);
    EXPECT_FLOAT_EQ(cZombieRenderer::EffectiveThreshold(1, 0.5f), 0.26f);
    EXPECT_EQ(cZombieRenderer::EffectiveCap(1, 0.5f), 15);
}

TEST_F(ZombieRendererTest, TheSortKeepsEqualKeysInTheirOrderAndALevelsSliceBatchesLikeZombiesTogether) {
    cTestView main(cZombieRenderer::MAIN_VIEW);
    // Equal keys stay in record order.
    for (int32_t n = 0; n < 40; ++n) Place(n, 0, COORD3(0.0f, 0.0f, n % 2 == 0 ? 2.0f : 4.0f));
    ASSERT_EQ(mRenderer->PrepareMainPass(main, mInfos.data(), 40), 40);
    for (int32_t n = 0; n < 40; ++n) {
        const tZombieRenderInfo* info = mRenderer->GetRenderList()[n].mInfo;
        const int32_t expected = n < 20 ? 2 * n : 2 * (n - 20) + 1;
        EXPECT_EQ(info, &mInfos[static_cast<size_t>(expected)]) << n;
    }
    // Within level 1's slice: burning first, then bloody, then by set, the unclipped first, the larger
    // variation. A burning flag without a fire, or a bloody one without blood, sorts as plain.
    Place(0, 22, COORD3(0.0f, 0.0f, 2.0f));
    Place(1, 0, COORD3(0.0f, 0.0f, 3.0f)).mClipHandle = 4;
    Place(2, 0, COORD3(0.0f, 0.0f, 3.0f)).mVariation = 1;
    Place(3, 22, COORD3(0.0f, 0.0f, 5.0f)).mFlags = tZombieRenderInfo::FLAG_BURNING;
    mInfos[3].mFireIntensity = 1.0f;
    Place(4, 0, COORD3(0.0f, 0.0f, 4.0f)).mVariation = 2;
    Place(5, 0, COORD3(0.0f, 0.0f, 6.0f)).mFlags = tZombieRenderInfo::FLAG_BLOODY;
    mInfos[5].mBloodAmount = 40;
    Place(6, 0, COORD3(0.0f, 0.0f, 3.5f)).mFlags = tZombieRenderInfo::FLAG_BURNING | tZombieRenderInfo::FLAG_BLOODY;
    mRenderer->RenderMainPass(main, mInfos.data(), 7);
    ASSERT_EQ(mRenderer->GetLodSliceCount(1), 7);
    const int32_t order[] = {3, 5, 4, 2, 6, 1, 0};
    for (int32_t n = 0; n < 7; ++n)
        EXPECT_EQ(mRenderer->GetRenderList()[n].mInfo, &mInfos[static_cast<size_t>(order[n])]) << n;
}

TEST_F(ZombieRendererTest, TheCascadesCastTheNearZombiesWithinTheirBudgetsAtTheCoarsestLevel) {
    cTestView main(cZombieRenderer::MAIN_VIEW);
    cCSMRenderView first(0, &main, 0.1f, 4.0f, 1), second(1, &main, 3.5f, 12.5f, 2), far(2, &main, 60.0f, 80.0f, 3),
        last(3, &main, 39.5f, 5000.0f, 4);
    for (cCSMRenderView* cascade : {&first, &second, &far, &last}) cascade->SetSuspended(false);
    // 300 near zombies, a sliced one, one 35 away and one behind: the main view sees the first 20.
    for (int32_t n = 0; n < 300; ++n) Place(n, 0, COORD3(0.0f, 0.0f, 1.0f + 0.1f * static_cast<float>(n)));
    Place(300, 0, COORD3(0.0f, 0.0f, 2.0f)).mClipHandle = 3;
    Place(301, 0, COORD3(35.0f, 0.0f, 0.0f));
    for (int32_t n = 0; n < 302; ++n)
        if (n >= 20) mInfos[static_cast<size_t>(n)].mFlags = 0;
    for (int32_t n = 0; n < 20; ++n) mInfos[static_cast<size_t>(n)].mFlags = tZombieRenderInfo::FLAG_SEEN_IN_MAIN_VIEW;
    mRenderer->ResetShadowCasters();
    const int32_t drawsBefore = mRenderer->GetLodDrawCount(3);
    mRenderer->Render(first, mInfos.data(), 302);
    EXPECT_EQ(mRenderer->GetCascadeCount(0), 250) << "the frame's budget";
    // The budget cut the list: the largest keys, the nearest, cast.
    EXPECT_FLOAT_EQ(mRenderer->GetRenderList()[0].mKey, 1.0f);
    mRenderer->Render(second, mInfos.data(), 302);
    EXPECT_EQ(mRenderer->GetCascadeCount(1), 0) << "nothing is left of the frame's budget";
    mRenderer->Render(far, mInfos.data(), 302);
    EXPECT_EQ(mRenderer->GetCascadeCount(2), 0) << "a cascade beyond 50 draws nothing";
    mRenderer->Render(last, mInfos.data(), 302);
    EXPECT_EQ(mRenderer->GetCascadeCount(3), 20) << "the last cascade casts what the main view saw";
    EXPECT_EQ(mRenderer->GetShadowCasterCount(), 270);
    EXPECT_EQ(mRenderer->GetLodDrawCount(3) - drawsBefore, 270);
    // With the casters reset a cascade has its 250 again; the sliced and the far one never cast.
    mRenderer->ResetShadowCasters();
    mRenderer->Render(second, mInfos.data(), 302);
    EXPECT_EQ(mRenderer->GetCascadeCount(1), 250);
    for (int32_t n = 0; n < mRenderer->GetRenderListCount(); ++n) {
        EXPECT_NE(mRenderer->GetRenderList()[n].mInfo, &mInfos[300]);
        EXPECT_NE(mRenderer->GetRenderList()[n].mInfo, &mInfos[301]);
    }
    // A suspended cascade does nothing.
    second.SetSuspended(true);
    mRenderer->ResetShadowCasters();
    mRenderer->Render(second, mInfos.data(), 302);
    EXPECT_EQ(mRenderer->GetShadowCasterCount(), 0);
}

TEST_F(ZombieRendererTest, TheMainPassDrawsEachLevelsZombiesWithTheirSetsModelOfThatLevelAndLightsTheEyesAtNight) {
    cTestView main(cZombieRenderer::MAIN_VIEW);
    // Two at level 1 (7 parts each), one at level 2 (5 parts), one of a set not loaded.
    Place(0, 0, COORD3(0.0f, 0.0f, 2.0f));
    Place(1, 22, COORD3(0.5f, 0.0f, 3.0f));
    Place(2, 0, COORD3(0.0f, 0.0f, 20.0f));
    Place(3, 2, COORD3(0.0f, 0.0f, 2.0f));
    COORD4 glow(5.0f, 5.0f, 5.0f, 5.0f), humanGlow(5.0f, 5.0f, 5.0f, 5.0f);
    const_cast<tZombieSetRecord*>(mRenderer->GetSetRecord(0))->mLods[2].mEyeGlow = &glow;
    const_cast<tZombieSetRecord*>(mRenderer->GetSetRecord(22))->mLods[1].mEyeGlow = &humanGlow;
    mRenderer->SetSceneState(true, false);
    const int32_t before = mRender->GetDrawNodeCount();
    testing::internal::CaptureStdout();
    mRenderer->Render(main, mInfos.data(), 4);
    const std::string log = testing::internal::GetCapturedStdout();
    EXPECT_EQ(mRenderer->GetLodDrawCount(1), 2);
    EXPECT_EQ(mRenderer->GetLodDrawCount(2), 1);
    EXPECT_EQ(mRenderer->GetModelDrawCount(), 3);
    // Each level's zombies go out in one skinned-instance draw: one block node a level.
    EXPECT_EQ(mRender->GetDrawNodeCount() - before, 2);
    EXPECT_EQ(mRenderer->GetLodBatchDraws(1), 1);
    EXPECT_EQ(mRenderer->GetLodBatchDraws(2), 1);
    // Every level's batch draws in the depth passes as well (the cascades run the strips' block entries).
    for (int32_t lod = 1; lod < cZombieRenderer::NUM_LODS; ++lod) {
        for (uint8_t depthPass = 0; depthPass < 2; ++depthPass) {
            mRender->SetPassStateByte(0, depthPass);
            const tZombieRenderListEntry one[] = {{1.0f, &mInfos[0]}};
            const int32_t nodes = mRender->GetDrawNodeCount();
            EXPECT_EQ(mRenderer->DrawLod(lod, one, 1, main), 1);
            EXPECT_EQ(mRender->GetDrawNodeCount() - nodes, 1) << lod << " " << int32_t{depthPass};
        }
    }
    mRender->SetPassStateByte(0, 0);
    EXPECT_FALSE(testsupport::cAssertRecorder::Saw("draw_command_count != 0"));
    EXPECT_NE(log.find("Zombie renderer: main view batched LOD1 2, LOD2 1, LOD3 0 (1, 1, 0 batch draws)\n"),
              std::string::npos)
        << log;
    EXPECT_NE(log.find("Zombie renderer: main view LOD1 2, LOD2 1, LOD3 0 of 3 listed\n"), std::string::npos) << log;
    EXPECT_NE(log.find("Zombie renderer: 3 zombies drawn\n"), std::string::npos) << log;
    // The zombie set's eyes glow at night; the human enemy's stay as they are.
    EXPECT_EQ(glow.x, 100.0f);
    EXPECT_EQ(glow.y, 0.0f);
    EXPECT_EQ(glow.w, 0.0f);
    EXPECT_EQ(humanGlow.x, 5.0f);
    mRenderer->SetSceneState(false, false);
    testing::internal::CaptureStdout();
    mRenderer->Render(main, mInfos.data(), 4);
    EXPECT_EQ(testing::internal::GetCapturedStdout().find("zombies drawn"), std::string::npos) << "same counts";
    EXPECT_EQ(glow.x, 0.0f);
    // A level switched off, or a filter naming another, is counted but not drawn; a view that is not
    // active runs nothing.
    cZombieRenderer::Debug().mLodDisabled[1] = true;
    cZombieRenderer::Debug().mLodFilter = 1;
    const int32_t draws = mRenderer->GetModelDrawCount();
    testing::internal::CaptureStdout();
    mRenderer->Render(main, mInfos.data(), 4);
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(mRenderer->GetLodSliceCount(1), 2);
    EXPECT_EQ(mRenderer->GetModelDrawCount(), draws);
    main.SetSuspended(true);
    const int32_t passes = mRenderer->GetPassCount();
    mRenderer->Render(main, mInfos.data(), 4);
    EXPECT_EQ(mRenderer->GetPassCount(), passes);
}

// A recording layer drawer: the slots and face-decal flags it was asked for; it draws every layer,
// then the rest, as the skinned decal layers do.
struct tDecalCall {
    int32_t mSlot;
    bool mFace;
    uint64_t mFirstLayerMask;
    uint64_t mRestMask;
    int32_t mDraws;
};
std::vector<tDecalCall> gDecalCalls;
void RecordDecalLayers(const tZombieDecalProjector&, int32_t slot, cZombieDecalDrawCallback& callback, bool face) {
    uint64_t first = 0;
    for (int32_t layer = 0; layer < cZombieDecalDrawCallback::NUM_LAYERS; ++layer) {
        if (!callback.HasLayer(layer)) continue;
        callback.DrawLayer(layer, false);
        if (layer == 0) first = callback.GetLastMask();
    }
    callback.DrawRest();
    gDecalCalls.push_back({slot, face, first, callback.GetLastMask(), callback.GetDrawCount()});
}

// The main view's zombies at levels 1 and 2 go through the skinned decal layers when their model was
// hit in the last ten seconds, or with the face-decal flag; each layer's draw shows only its own body
// rows, and the last draw hides the layers drawn.
TEST_F(ZombieRendererTest, AZombieHitInTheLastTenSecondsOrWithTheFaceDecalDrawsThroughTheDecalLayers) {
    cTestView main(cZombieRenderer::MAIN_VIEW);
    int zombieModel = 0, otherModel = 0;
    tZombieDecalProjector projector;
    projector.mTargets[0] = {&otherModel, 95.0f};
    projector.mTargets[1] = {&zombieModel, 90.0f};
    gDecalCalls.clear();
    tZombieInstanceRecord record;
    record.mPartMask = 1ull << 20;
    struct tCase {
        float mNow;
        bool mFace;
        bool mDrawn;
        int32_t mSlot;
    };
    const tCase cases[] = {
        {99.0f, false, true, 1},    // hit 9 s ago
        {101.0f, false, false, 0},  // 11 s ago: drawn normally
        {101.0f, true, true, -1},   // the face decal through an empty slot
        {106.0f, false, false, 0},  // the stale first slot ends the search
    };
    for (const tCase& c : cases) {
        const size_t before = gDecalCalls.size();
        mRenderer->SetDecalLayers(&projector, RecordDecalLayers, c.mNow);
        EXPECT_EQ(
            mRenderer->DrawWithDecals(&projector, c.mNow, nullptr, &zombieModel, record, COORD3(), -1, c.mFace, 1.0f),
            c.mDrawn)
            << c.mNow;
        ASSERT_EQ(gDecalCalls.size(), before + (c.mDrawn ? 1u : 0u)) << c.mNow;
        if (!c.mDrawn) continue;
        EXPECT_EQ(gDecalCalls.back().mSlot, c.mSlot);
        EXPECT_EQ(gDecalCalls.back().mFace, c.mFace);
    }
    // Layer 0 (rows 0 and 8) hides every other body row and the rows from 53 up; the rest hides the
    // seven layers' rows; eight draws in all.
    const tDecalCall& call = gDecalCalls.front();
    EXPECT_EQ(call.mFirstLayerMask, (1ull << 20) | 0xFCull | (1ull << 12) | (~0ull << 53));
    EXPECT_EQ(call.mRestMask, (1ull << 20) | 0x1FDull | (1ull << 12));
    EXPECT_EQ(call.mDraws, 8);
    // Without a projector nothing goes through the layers; in a level's draw a main-view zombie with the
    // face-decal flag does, and a level-3 one does not.
    EXPECT_FALSE(mRenderer->DrawWithDecals(nullptr, 0.0f, nullptr, &zombieModel, record, COORD3(), -1, true, 1.0f));
    Place(0, 0, COORD3(0.0f, 0.0f, 5.0f)).mFlags = tZombieRenderInfo::FLAG_FACE_DECAL;
    const tZombieRenderListEntry one[] = {{1.0f, &mInfos[0]}};
    const int32_t decals = mRenderer->GetDecalDrawCount();
    mRenderer->DrawLod(2, one, 1, main);
    EXPECT_EQ(mRenderer->GetDecalDrawCount(), decals + 1);
    EXPECT_EQ(mRenderer->GetLastBatched(), 0);
    mRenderer->DrawLod(3, one, 1, main);
    EXPECT_EQ(mRenderer->GetDecalDrawCount(), decals + 1);
    EXPECT_EQ(mRenderer->GetLastBatched(), 1);
    mRenderer->SetDecalLayers(nullptr, nullptr, 0.0f);
}

// The near-camera fade of one zombie ahead of a camera at the origin looking along +z: skipped inside
// the start distance, faded to the end distance, widened by the aim and the player's status; the kind
// that lies low fades by its distance along the ground while the camera is low above it.
TEST(ZombieNearFade, TheFadeSkipsFadesOrKeepsAZombieByItsDepthTheAimAndTheLowLyingRule) {
    struct tCase {
        const char* mName;
        bool mApplies, mAiming;
        int32_t mKind;
        bool mWide, mLow;
        COORD3 mAt;
        bool mDrawn;
        float mFade;
    };
    const tCase cases[] = {
        {"inside the start", true, false, 0, false, false, {0.0f, 0.0f, 0.1f}, false, 1.0f},
        {"half way", true, false, 0, false, false, {0.0f, 0.0f, 0.6f}, true, 0.5f},
        {"beyond the end", true, false, 0, false, false, {0.0f, 0.0f, 1.2f}, true, 1.0f},
        {"aiming ends at 2", true, true, 0, false, false, {0.0f, 0.0f, 1.2f}, true, 1.0f / 1.8f},
        {"aiming kind 4 starts at 1", true, true, 4, false, false, {0.0f, 0.0f, 0.6f}, false, 1.0f},
        {"aiming kind 4 fades from 1", true, true, 4, false, false, {0.0f, 0.0f, 1.2f}, true, 0.2f},
        {"the status starts at 1", true, false, 0, true, false, {0.0f, 0.0f, 0.6f}, false, 1.0f},
        {"a view that does not fade", false, false, 0, false, false, {0.0f, 0.0f, 0.1f}, true, 1.0f},
        // Lying low, the camera 0.4 above: too near at 1.0, at 2.25 half way from V = 0.5 to 1.
        {"low and too near", true, false, 0, false, true, {0.0f, -0.4f, 1.0f}, false, 1.0f},
        {"low half way", true, false, 0, false, true, {0.0f, -0.4f, 2.25f}, true, 0.75f},
        {"low while aiming", true, true, 0, false, true, {0.0f, -0.4f, 1.0f}, true, 1.0f},
        {"low under a high camera", true, false, 0, false, true, {0.0f, -0.6f, 0.1f}, true, 1.0f},
    };
    for (const tCase& c : cases) {
        tZombieNearFade fade;
        fade.mApplies = c.mApplies;
        fade.mAiming = c.mAiming;
        fade.mAimKind = c.mKind;
        fade.mWide = c.mWide;
        float value = 1.0f;
        EXPECT_EQ(fade.Apply(c.mAt, c.mLow, &value), c.mDrawn) << c.mName;
        if (c.mDrawn) {
            EXPECT_NEAR(value, c.mFade, 1e-5f) << c.mName;
        }
    }
    // Fifteen are faded a call; the sixteenth keeps its own opacity, as does one already fainter.
    tZombieNearFade fade;
    fade.mApplies = true;
    for (int32_t n = 0; n < tZombieNearFade::MAX_FADED; ++n) {
        float value = 1.0f;
        fade.Apply(COORD3(0.0f, 0.0f, 0.6f), false, &value);
        EXPECT_NEAR(value, 0.5f, 1e-5f) << n;
    }
    float sixteenth = 0.9f;
    EXPECT_TRUE(fade.Apply(COORD3(0.0f, 0.0f, 0.6f), false, &sixteenth));
    EXPECT_EQ(sixteenth, 0.9f);
    tZombieNearFade fresh;
    fresh.mApplies = true;
    float fainter = 0.3f;
    fresh.Apply(COORD3(0.0f, 0.0f, 0.6f), false, &fainter);
    EXPECT_EQ(fainter, 0.3f);
}

// A level's slice drawn: at levels 1 and 2 only unfaded, unclipped zombies without an effect are
// batched, the rest drawn singly; the coarsest level batches all in up to three groups, burning, then
// bloody, then plain, each zombie counted in one group only; survivors draw only once ready.
TEST_F(ZombieRendererTest, ALevelBatchesWhatItMayAndGroupsTheCoarsestLevelsBatchesByEffect) {
    cTestView main(cZombieRenderer::MAIN_VIEW);
    constexpr uint8_t BURN = tZombieRenderInfo::FLAG_BURNING, BLEED = tZombieRenderInfo::FLAG_BLOODY;
    struct tRecord {
        float mFade;
        int32_t mClip;
        uint8_t mFlags;
        float mFire;
        uint8_t mBlood;
    };
    const tRecord records[] = {
        {1.0f, -1, BURN, 1.0f, 0},    {1.0f, -1, BURN | BLEED, 1.0f, 200},
        {1.0f, -1, BLEED, 0.0f, 200}, {1.0f, -1, BURN | BLEED, 0.0f, 0},  // flags without fire or blood
        {0.99f, -1, 0, 0.0f, 0},      {1.0f, -1, 0, 0.0f, 0},
        {1.0f, 7, 0, 0.0f, 0},  // a clip record no table holds: drawn singly, whole
    };
    const int32_t count = static_cast<int32_t>(std::size(records));
    std::vector<tZombieRenderListEntry> slice(static_cast<size_t>(count));
    for (int32_t n = 0; n < count; ++n) {
        tZombieRenderInfo& info = Place(n, 0, COORD3(0.0f, 0.0f, 5.0f + static_cast<float>(n)));
        info.mFade = records[n].mFade;
        info.mClipHandle = records[n].mClip;
        info.mFlags = records[n].mFlags;
        info.mFireIntensity = records[n].mFire;
        info.mBloodAmount = records[n].mBlood;
        slice[static_cast<size_t>(n)] = tZombieRenderListEntry{1.0f, &info};
    }
    std::stable_sort(slice.begin(), slice.end(), cZombieRenderer::BatchesBefore);
    struct tCase {
        int32_t mLod;
        bool mByInstance;
        int32_t mBatched, mSingles, mBurning, mBloody, mPlain, mBatchDraws;
    };
    const tCase cases[] = {
        {1, false, 2, 5, 0, 0, 2, 1},  // the plain, unfaded, unclipped ones
        {2, false, 2, 5, 0, 0, 2, 1},
        {3, false, 7, 0, 2, 1, 4, 3},  // the burning bleeder counts as burning only
        {3, true, 0, 7, 0, 0, 0, 0},   // "ForceRenderZombiesByInstance"
    };
    for (const tCase& c : cases) {
        gConfig.ForceRenderZombiesByInstance = c.mByInstance ? 1 : 0;
        const int32_t draws = mRenderer->GetLodBatchDraws(c.mLod);
        EXPECT_EQ(mRenderer->DrawLod(c.mLod, slice.data(), count, main), count) << c.mLod;
        EXPECT_EQ(mRenderer->GetLastBatched(), c.mBatched) << c.mLod;
        EXPECT_EQ(mRenderer->GetLastSingles(), c.mSingles) << c.mLod;
        EXPECT_EQ(mRenderer->GetLastGroup(0), c.mBurning) << c.mLod;
        EXPECT_EQ(mRenderer->GetLastGroup(1), c.mBloody) << c.mLod;
        EXPECT_EQ(mRenderer->GetLastGroup(2), c.mPlain) << c.mLod;
        EXPECT_EQ(mRenderer->GetLodBatchDraws(c.mLod) - draws, c.mBatchDraws) << c.mLod;
    }
    // The batched records keep their zombie's set and a pose of their own; each instance adds its own
    // draws to the level's block.
    EXPECT_EQ(mRenderer->GetInstancePool()[0].mSet, 0);
    EXPECT_NE(mRenderer->GetInstancePool()[0].mRenderPose, nullptr);
    gConfig.ForceRenderZombiesByInstance = 0;
    const tZombieRenderListEntry plain[] = {{1.0f, &mInfos[4]}, {1.0f, &mInfos[5]}};
    uint32_t words = GetBulkCommandWordsUsed();
    mRenderer->DrawLod(3, plain, 1, main);
    const uint32_t oneInstance = GetBulkCommandWordsUsed() - words;
    words = GetBulkCommandWordsUsed();
    mRenderer->DrawLod(3, plain, 2, main);
    EXPECT_GT(GetBulkCommandWordsUsed() - words, oneInstance);
    // A zombie too near the camera is left out; one without a pose is too; a survivor slot without a
    // character draws nothing.
    Place(0, 0, COORD3(0.0f, 0.0f, 0.1f));
    Place(1, 0, COORD3(0.0f, 0.0f, 5.0f)).mPoseBuffer = nullptr;
    Place(2, cZombieRenderer::FIRST_SURVIVOR_SET, COORD3(0.0f, 0.0f, 5.0f));
    const tZombieRenderListEntry left[] = {{1.0f, &mInfos[0]}, {1.0f, &mInfos[1]}, {1.0f, &mInfos[2]}};
    EXPECT_EQ(mRenderer->DrawLod(2, left, 3, main), 0);
    EXPECT_EQ(mRenderer->GetSurvivorDrawCount(), 0);
    // With the setting on nothing is left out for being near.
    gConfig.zombie_disable_camera_transparency = 1;
    EXPECT_EQ(mRenderer->DrawLod(2, left, 1, main), 1);
    EXPECT_EQ(mRenderer->GetLastBatched(), 1);
    // More than the pool holds is cut to it.
    for (int32_t n = 0; n < 600; ++n) Place(n, 0, COORD3(0.0f, 0.0f, 5.0f));
    std::vector<tZombieRenderListEntry> many(600);
    for (int32_t n = 0; n < 600; ++n)
        many[static_cast<size_t>(n)] = tZombieRenderListEntry{1.0f, &mInfos[static_cast<size_t>(n)]};
    EXPECT_EQ(mRenderer->DrawLod(3, many.data(), 600, main), cZombieRenderer::INSTANCE_POOL_SIZE);
    EXPECT_TRUE(testsupport::cAssertRecorder::Saw("A memory stomp would have occurred"));
    testsupport::cAssertRecorder::Clear();
}

TEST(ZombieRendererMatrix, TheWorldMatrixTurnsByTheHeadingScalesAndStandsAtThePosition) {
    struct tCase {
        float mHeading;
        float mScale;
        COORD3 mForward;  // where +z goes, scaled
    };
    const tCase cases[] = {{0.0f, 1.0f, {0.0f, 0.0f, 1.0f}},
                           {1.5707964f, 1.0f, {1.0f, 0.0f, 0.0f}},
                           {3.1415927f, 2.0f, {0.0f, 0.0f, -2.0f}},
                           // A broken scale draws at full size rather than folded away.
                           {0.0f, NAN, {0.0f, 0.0f, 1.0f}},
                           {0.0f, 0.0f, {0.0f, 0.0f, 1.0f}}};
    for (const tCase& c : cases) {
        const MATRIX44 m = cZombieRenderer::WorldMatrix(COORD3(3.0f, 1.0f, -2.0f), c.mHeading, c.mScale);
        const COORD3 at = m.GetTranslation();
        EXPECT_FLOAT_EQ(at.x, 3.0f);
        EXPECT_FLOAT_EQ(at.y, 1.0f);
        EXPECT_FLOAT_EQ(at.z, -2.0f);
        // The third column is the image of +z.
        EXPECT_NEAR(m.m[2], c.mForward.x, 1e-5f) << c.mHeading;
        EXPECT_NEAR(m.m[6], c.mForward.y, 1e-5f) << c.mHeading;
        EXPECT_NEAR(m.m[10], c.mForward.z, 1e-5f) << c.mHeading;
    }
}

// Zombies that share a pose (the pre-posed idles) skin it once a level's draw: their records hold the
// same rows, a zombie with another pose its own; rows a pose keeps across frames are copied into frame
// memory rather than drawn from the pose's array.
TEST_F(ZombieRendererTest, ZombiesSharingAPoseSkinItOnceADrawAndAKeptArrayIsCopied) {
    cTestView main(cZombieRenderer::MAIN_VIEW);
    cModel* rig = mRenderer->GetSetRecord(0)->mLods[3].mInstance;
    ASSERT_NE(rig, nullptr);
    ASSERT_GT(rig->GetNumNodes(), 0);
    cAnimationPoseBuffer shared(rig), other(rig), kept(rig);
    for (cAnimationPoseBuffer* pose : {&shared, &other, &kept}) {
        pose->AllocateMatrices(rig->GetNumNodes());
        pose->ResetToIdentity();
    }
    ASSERT_TRUE(kept.AllocateSkinningMatrices(rig->GetNodeMatrices()));
    cAnimationPoseBuffer* poses[] = {&shared, &shared, &other, &shared, &kept};
    std::vector<tZombieRenderListEntry> slice;
    for (int32_t n = 0; n < 5; ++n) {
        Place(n, 0, COORD3(0.0f, 0.0f, 20.0f + static_cast<float>(n))).mPoseBuffer = poses[n];
        slice.push_back({1.0f, &mInfos[static_cast<size_t>(n)]});
    }
    const int32_t posed = mRenderer->GetPosedDrawCount();
    ASSERT_EQ(mRenderer->DrawLod(3, slice.data(), 5, main), 5);
    ASSERT_EQ(mRenderer->GetLastBatched(), 5);
    EXPECT_EQ(mRenderer->GetPosedDrawCount() - posed, 5);
    const tZombieInstanceRecord* pool = mRenderer->GetInstancePool();
    EXPECT_EQ(pool[0].mRenderPose, pool[1].mRenderPose);
    EXPECT_EQ(pool[0].mRenderPose, pool[3].mRenderPose);
    EXPECT_NE(pool[0].mRenderPose, pool[2].mRenderPose);
    EXPECT_NE(pool[4].mRenderPose, nullptr);
    EXPECT_NE(pool[4].mRenderPose, kept.GetSkinningMatrices());
    for (int32_t n = 0; n < 5; ++n) EXPECT_EQ(pool[n].mNumBones, pool[0].mNumBones) << n;
}

}  // namespace
