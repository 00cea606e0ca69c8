/*
 * Runs the sky and sun passes on a null display and checks the render state that each draw saw,
 * since there are no pixels to compare. A subclass replaces the two virtual draw calls and stores
 * a snapshot per call, so order, target, camera, stack depths and matrices can be compared after
 * the pass list has been walked. The fixture builds the global render object, its pools and the
 * constant manager, then takes them down in reverse. The last test calls the static sun matrix
 * builder directly with several camera directions.
 */
#include "source/common/render/skyandsun.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "library/renderlib/common/animationposebuffer.h"
#include "library/renderlib/common/model.h"
#include "library/renderlib/common/renderobject.h"
#include "library/renderlib/common/shaderconstantset.h"
#include "library/renderlib/testing/rendertesting.h"
#include "platform/window/window.h"
#include "source/common/render/lightingsettings.h"
#include "source/common/render/protoshaderconstantmanager.h"

namespace {

// What one draw of the sky or the sun saw of the render object.
struct tSkyDraw {
    bool mSun = false;
    int32_t mTarget = 0;
    int32_t mCamera = 0;
    uint32_t mSortKey = 0;
    // The two depths are compared with those taken just before the call, so they show how many
    // sets and layers were pushed at the moment of the draw.
    int32_t mConstantDepth = 0;
    int32_t mLayerDepth = 0;
    uint32_t mPassParameter = 0;
    // The first pose matrix for a sky draw, or the sprite's own matrix for a sun draw.
    MATRIX44 mMatrix;
    COORD4 mColour;
};

class cRecordingSky : public cSkyAndSun {
public:
    std::vector<tSkyDraw> mDraws;

protected:
    void DrawSky(const tSkyPass&, cAnimationPoseBuffer* pose) override {
        tSkyDraw draw = Seen(false);
        // The matrix is copied during the draw because passes may share one pose buffer; read
        // after the call, it would show only the last pass's position.
        if (pose != nullptr && pose->GetMatrices() != nullptr) draw.mMatrix = pose->GetMatrices()[0];
        mDraws.push_back(draw);
    }
    void DrawSun(const MATRIX44& matrix, const COORD4& colour) override {
        tSkyDraw draw = Seen(true);
        draw.mMatrix = matrix;
        draw.mColour = colour;
        mDraws.push_back(draw);
    }

private:
    static tSkyDraw Seen(bool sun) {
        cSubmitRender& render = cSubmitRender::Instance();
        tSkyDraw draw;
        draw.mSun = sun;
        draw.mTarget = render.GetCurrentRenderTargetNumber();
        draw.mCamera = render.GetLayerStackTop().mLayer;
        draw.mSortKey = render.GetLayerStackTop().mSortKey;
        draw.mConstantDepth = render.GetShaderConstantSetStack()->GetDepth();
        draw.mLayerDepth = render.GetLayerStackDepth();
        draw.mPassParameter = static_cast<uint32_t>(render.GetPassParameters()[0]);
        return draw;
    }
};

// The render object on a null display with the two targets the passes draw into (three camera records
// each) and the shader constant manager the sky's sets come from.
class SkyAndSun : public ::testing::Test {
protected:
    void SetUp() override {
        cDrawRender* render = nullptr;
        ASSERT_NO_FATAL_FAILURE(rendertesting::CreateNullDisplayRender(1280, 720, &render));
        ASSERT_TRUE(Render().InitViewportPools(64, cSubmitRender::MAX_DRAW_NODES, 16, 64));
        // Both targets need their viewport records before a pass can select them as the current
        // target.
        for (int32_t target : {57, 20}) {
            Render().InitRenderTarget(target, 1, "target");
            Render().SetViewportInfo(target, 0, 3, nullptr);
        }
        cProtoShaderConstantManager::Create();
        // The tests write to the global lighting settings. The copy goes back in TearDown, which
        // runs even when an ASSERT ends a test early.
        mSaved = gCurrentLightingSettings;
    }
    void TearDown() override {
        gCurrentLightingSettings = mSaved;
        cProtoShaderConstantManager::Destroy();
        DestroyRenderObject();
        cSubmitRender::Instance().Clear();
        window::SelectDriver(window::eDriver::Automatic);
    }
    static cSubmitRender& Render() { return cSubmitRender::Instance(); }
    cLightingSettings mSaved;
};

// Compares each component within 0.0001; a NaN in either vector makes the result false.
bool Near(const COORD3& a, const COORD3& b) {
    return std::fabs(a.x - b.x) < 1e-4f && std::fabs(a.y - b.y) < 1e-4f && std::fabs(a.z - b.z) < 1e-4f;
}

TEST_F(SkyAndSun, EachPassShowingTheSkyDrawsItAroundItsCameraThenTheSunUnlessTheKeyLightIsBlack) {
    cModel loaded(1, 1);
    // The pass's own one-matrix pose, as the views that show the sky hold.
    cAnimationPoseBuffer pose;
    ASSERT_TRUE(pose.AllocateMatrices(1));
    const tSkyPass lit{57, 0, 2, {1.0f, 2.0f, 3.0f}, {0.0f, 0.0f, 1.0f}, true, &pose};
    tSkyPass noSky = lit;
    noSky.mDrawsSky = false;
    // The mirror pass keeps the pose of the lit pass, so the joint must be placed anew for each
    // pass.
    tSkyPass mirror = lit;
    mirror.mRenderTarget = 20;
    mirror.mCameraPosition = COORD3(-4.0f, 0.5f, 7.0f);
    struct tCase {
        const char* mWhat;
        std::vector<tSkyPass> mPasses;
        COORD4 mKey;
        bool mModel;
        std::string mOrder;  // 'k' sky, 's' sun
    };
    // The two dark keys differ only in the fourth component, 0.01 against 0, so black means all
    // four are zero. Without a sky model the sun is left out too.
    const tCase cases[] = {
        {"a lit pass", {lit}, {0.5f, 0.25f, 1.0f, 1.0f}, true, "ks"},
        {"a black key light", {lit}, {0.0f, 0.0f, 0.0f, 0.0f}, true, "k"},
        {"a dark but not black key light", {lit}, {0.0f, 0.0f, 0.0f, 0.01f}, true, "ks"},
        {"a pass that shows no sky", {noSky}, {1.0f, 1.0f, 1.0f, 1.0f}, true, ""},
        {"no sky model", {lit}, {1.0f, 1.0f, 1.0f, 1.0f}, false, ""},
        {"an empty list", {}, {1.0f, 1.0f, 1.0f, 1.0f}, true, ""},
        {"two passes in list order", {lit, noSky, mirror}, {1.0f, 1.0f, 1.0f, 1.0f}, true, "ksks"},
    };
    gCurrentLightingSettings.mSunLightDirection = COORD3(0.0f, -1.0f, 0.5f);
    gCurrentLightingSettings.mSunMultiplier = COORD3(2.0f, 1.0f, 0.5f);
    for (const tCase& c : cases) {
        cRecordingSky sky;
        sky.Load(c.mModel ? &loaded : nullptr, -1);
        gCurrentLightingSettings.mKeyLightColour = c.mKey;
        ASSERT_TRUE(Render().SetRenderPass(57, 0, 1, 0, 0, 0, nullptr, nullptr));
        // Target 84 and sort key 9 are used by no pass in the table, so finding them again after
        // the call proves that the state was put back.
        Render().SetCurrentRenderTarget(84, 0);
        Render().GetLayerStackTop().mSortKey = 9;
        const int32_t constants = Render().GetShaderConstantSetStack()->GetDepth();
        const int32_t layers = Render().GetLayerStackDepth();
        sky.DrawSkyAndSun(c.mPasses.data(), static_cast<int32_t>(c.mPasses.size()));

        std::string order;
        for (const tSkyDraw& draw : sky.mDraws) order += draw.mSun ? 's' : 'k';
        EXPECT_EQ(order, c.mOrder) << c.mWhat;
        int32_t pass = -1;
        for (const tSkyDraw& draw : sky.mDraws) {
            // A sky draw moves on to the next pass that shows the sky and a sun draw stays on it.
            // For lit, noSky, mirror the four draws map to passes 0, 0, 2, 2.
            if (!draw.mSun) {
                do ++pass;
                while (!c.mPasses[pass].mDrawsSky);
            }
            const tSkyPass& p = c.mPasses[pass];
            EXPECT_EQ(draw.mTarget, p.mRenderTarget) << c.mWhat;
            // One above the start for both kinds: the sky's set has to be popped before the sun's
            // is pushed, or the sun would see two.
            EXPECT_EQ(draw.mConstantDepth, constants + 1) << c.mWhat << ": the sky's or the sun's set is pushed";
            if (!draw.mSun) {
                EXPECT_EQ(draw.mCamera, p.mCamera) << c.mWhat;
                EXPECT_EQ(draw.mSortKey, cSkyAndSun::SKY_LAYER_VALUE) << c.mWhat;
                EXPECT_EQ(draw.mPassParameter, sky.GetSkyDrawState()[0]) << c.mWhat;
                EXPECT_TRUE(Near(draw.mMatrix.GetTranslation(), p.mCameraPosition)) << c.mWhat << ": the joint";
            } else {
                EXPECT_EQ(draw.mLayerDepth, layers + 2) << c.mWhat << ": the camera is pushed for the sun";
                EXPECT_EQ(draw.mPassParameter, 0xFFFFFFu) << c.mWhat << ": the sky's overrides are cleared";
                // The sun stands at the camera minus ten times the light direction: a camera at
                // (1, 2, 3) with direction (0, -1, 0.5) gives (1, 12, -2).
                EXPECT_TRUE(Near(draw.mMatrix.GetTranslation(), p.mCameraPosition - COORD3(0.0f, -10.0f, 5.0f)))
                    << c.mWhat;
                // Key light times sun multiplier, with alpha fixed at one. The first case gives
                // (1, 0.25, 0.5, 1).
                const COORD4 tint(2.0f * c.mKey.x, c.mKey.y, 0.5f * c.mKey.z, 1.0f);
                EXPECT_EQ(draw.mColour, tint) << c.mWhat;
            }
        }
        EXPECT_EQ(Render().GetCurrentRenderTargetNumber(), 84) << c.mWhat << ": the render state is restored";
        EXPECT_EQ(Render().GetLayerStackTop().mSortKey, 9u) << c.mWhat;
        EXPECT_EQ(Render().GetLayerStackDepth(), layers) << c.mWhat;
        EXPECT_EQ(Render().GetShaderConstantSetStack()->GetDepth(), constants) << c.mWhat;
        sky.Release();
        EXPECT_EQ(sky.GetSky(), nullptr) << c.mWhat;
        EXPECT_EQ(sky.GetSunTexture(), -1) << c.mWhat;
    }
}

// The sun sprite stays ten units (times the direction's length) from the camera whatever the camera does,
// faces back along its view, and a camera looking straight up or down still gives a finite matrix.
TEST_F(SkyAndSun, TheSunFollowsTheCameraAndFacesItEvenLookingStraightUp) {
    // The direction is deliberately not of unit length, about 1.166, so distance and size must
    // both scale with it.
    const COORD3 direction(0.6f, -1.0f, -0.02f);
    struct tCase {
        COORD3 mCamera, mForward, mSide;
    };
    // The side is the world up crossed with the forward. In the last two cases that product is
    // zero, and the expected side is the x axis.
    const tCase cases[] = {
        {{0.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 1.0f}, {1.0f, 0.0f, 0.0f}},
        {{30.0f, -2.0f, 100.0f}, {0.0f, 0.0f, 1.0f}, {1.0f, 0.0f, 0.0f}},
        {{5.0f, 5.0f, 5.0f}, {1.0f, 0.0f, 0.0f}, {0.0f, 0.0f, -1.0f}},
        {{0.0f, 0.0f, 0.0f}, {0.0f, 1.0f, 0.0f}, {1.0f, 0.0f, 0.0f}},
        {{0.0f, 0.0f, 0.0f}, {0.0f, -1.0f, 0.0f}, {1.0f, 0.0f, 0.0f}},
    };
    const float size = cSkyAndSun::SUN_SIZE_FACTOR * 2.0f * 10.0f * direction.Length();
    for (const tCase& c : cases) {
        const MATRIX44 m = cSkyAndSun::BuildSunMatrix(c.mCamera, c.mForward, direction, 2.0f);
        for (float element : m.m) ASSERT_TRUE(std::isfinite(element));
        // Taking the camera position away leaves the same offset in each case, so neither moving
        // nor turning the camera shifts the sun relative to it.
        EXPECT_TRUE(Near(m.GetTranslation() - c.mCamera, direction * -10.0f));
        EXPECT_TRUE(Near(m.TransformVector(COORD3(1.0f, 0.0f, 0.0f)), c.mSide * size));
        EXPECT_TRUE(Near(m.TransformVector(COORD3(0.0f, 0.0f, 1.0f)), c.mForward * size));
    }
}

}  // namespace
