// The proto shader constant manager on the null device: every set is read back from the recording stack
// (its names, values and order), every push matched by its pop, refused pushes popping nothing, and
// every value finite whatever sizes and tables it is built from.
#include "source/common/render/protoshaderconstantmanager.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "library/renderlib/common/dynamictextureset.h"
#include "library/renderlib/common/model.h"
#include "library/renderlib/common/renderobject.h"
#include "library/renderlib/common/shaderconstantset.h"
#include "library/renderlib/testing/rendertesting.h"
#include "library/systemlib/common/hash.h"
#include "library/systemlib/testing/testsupport.h"
#include "platform/window/window.h"
#include "source/common/ai/aimanager.h"
#include "source/common/ai/timemanager/timemanager.h"
#include "source/common/assets/level.h"
#include "source/common/assets/levelnames.h"
#include "source/common/core/tests/gametestworld.h"
#include "source/common/render/animatedpostfxmanager.h"
#include "source/common/render/lightingsettings.h"
#include "source/common/render/protolightmanager.h"
#include "source/common/render/renderview.h"

namespace {

using testsupport::cAssertRecorder;

// The position in this list is the constant's number in the manager, so the order matters as much
// as the spelling. A name added in the middle moves the number of each one after it.
const char* const EXPECTED_NAMES[] = {"gSHMatrices",
                                      "gSHDebugSphereCenter",
                                      "gPointLight0Parameters",
                                      "gPointLight1Parameters",
                                      "gEnvVar",
                                      "gInverseAttenuatedMatrix",
                                      "gMaxWorldSpaceZ",
                                      "gWorldSpaceBoundaryScale",
                                      "gShadowMapPackedParams",
                                      "gKeyLightParameters",
                                      "gDiffuseColour",
                                      "gSampleWeights",
                                      "gSampleOffsets",
                                      "g8x8SampleOffsets",
                                      "gBlurSampleOffsets",
                                      "gBlurSampleWeights",
                                      "gToneMapOptions",
                                      "gToneMapOptions2",
                                      "gBloomOptions",
                                      "gScreenParameters",
                                      "gInverseProjectionMatrix",
                                      "gTransparencyParameters",
                                      "gAttenuatedLightDirection",
                                      "gFogParameters",
                                      "gCameraParameters",
                                      "g_fWindMatrixOffset",
                                      "g_amWindMatrices",
                                      "gMirrorTexCoordMatrix",
                                      "gCameraUpVector",
                                      "gCameraRightVector",
                                      "g_SkyboxParameters",
                                      "g_SkyboxColors",
                                      "gDOFParameters",
                                      "gInverseViewProjection",
                                      "gPreviousViewProjection",
                                      "gCameraBlurParameters",
                                      "gCameraBlurParameters2",
                                      "gCurrProjectionViewMatrix",
                                      "gCurrWorldMatrix",
                                      "gPrevProjectionViewMatrix",
                                      "gPrevWorldMatrix",
                                      "gCharRimLightParameters",
                                      "gZombieRimLightParameters",
                                      "gBlendFactor",
                                      "gUVOffset01",
                                      "gUVOffset23",
                                      "gUVOffset45",
                                      "gPositionCenter",
                                      "gRightUpUVWrap",
                                      "gSurfaceNormal",
                                      "gBumpLightParameters",
                                      "gShaderDebugParameters",
                                      "gFinalCompositeParameters",
                                      "gDecalProjectionMatrix",
                                      "gKawaseParameters",
                                      "gFinalKawaseParameters1",
                                      "gFinalKawaseParameters2",
                                      "gLarvaeSIColour",
                                      "gColorBlendFactor",
                                      "gCameraViewAngleAmbientColour",
                                      "gActorAmbientColour",
                                      "gLuminanceToExposure",
                                      "gCombinedVelocityBlurOffsets",
                                      "gCombinedVelocityBlurWeights",
                                      "gCombinedCameraBlurParameters",
                                      "gCombinedDOFBlurParameters",
                                      "gDOFCameraBlurParameters",
                                      "gVelocityParameters",
                                      "gVelocityParameters2",
                                      "gQuantizedDepthParameters",
                                      "gEffectParameters",
                                      "gEyeSpecularParameters",
                                      "gColourMatrix",
                                      "gVignetteColour",
                                      "gVignetteParameters",
                                      "gBloomScaleOffset",
                                      "gHairParameters",
                                      "gEyeSpaceDepth",
                                      "gParticleShadowPosition",
                                      "gLightningColour",
                                      "gLightningBoltParameters",
                                      "gHalfPixelOffset",
                                      "gMiscParameters",
                                      "gPrecalculatedSH",
                                      "gCascadedShadowLightMatrices"};
// The size is fixed here so that a name lost from or added to the list stops the build instead of
// shifting the comparison.
static_assert(sizeof(EXPECTED_NAMES) / sizeof(EXPECTED_NAMES[0]) == 85);

// Divides by the length, so it is meant for vectors other than zero; a zero vector would give
// values that are not numbers.
COORD3 Normalised(const COORD3& v) { return v / std::sqrt(v.LengthSquared()); }

// A missing constant ends this helper before the pointer is read, and the caller carries on with
// its next check. The tolerance is absolute, so callers pass another one for very small or very
// large values.
void ExpectCoord(const COORD4* actual, const COORD4& expected, const char* what, float tolerance = 1e-5f) {
    ASSERT_NE(actual, nullptr) << what;
    EXPECT_NEAR(actual->x, expected.x, tolerance) << what;
    EXPECT_NEAR(actual->y, expected.y, tolerance) << what;
    EXPECT_NEAR(actual->z, expected.z, tolerance) << what;
    EXPECT_NEAR(actual->w, expected.w, tolerance) << what;
}

// The render object on a scripted null display of 1280 x 720 with viewport pools, the manager over it,
// the current lighting settings at their defaults; everything put back after.
class ShaderConstants : public ::testing::Test {
protected:
    void SetUp() override {
        gCurrentLightingSettings = cLightingSettings();
        gProtoShaderConstantTunables = tProtoShaderConstantTunables();
        cDrawRender* render = nullptr;
        ASSERT_NO_FATAL_FAILURE(rendertesting::CreateNullDisplayRender(1280, 720, &render));
        // The manager is built on the render object, so it is made after it and deleted before it.
        mManager = new cProtoShaderConstantManager(Render());
    }
    void TearDown() override {
        // The pointer is still null when the device creation failed in SetUp, since the fatal
        // failure returns before the manager is made. The balance checks are skipped in that case.
        if (mManager != nullptr) {
            EXPECT_EQ(Stack().GetDepth(), 0) << "every push is popped";
            EXPECT_EQ(mManager->GetPushRecordCount(), 0);
        }
        delete mManager;
        DestroyRenderObject();
        cSubmitRender::Instance().Clear();
        window::SelectDriver(window::eDriver::Automatic);
        gCurrentLightingSettings = cLightingSettings();
        gProtoShaderConstantTunables = tProtoShaderConstantTunables();
        cAssertRecorder::Clear();
    }
    static cSubmitRender& Render() { return cSubmitRender::Instance(); }
    static cShaderConstantSetStack& Stack() { return *Render().GetShaderConstantSetStack(); }
    // The set of a node of this frame, null when there is none.
    static const cShaderConstantSet* NodeSet(int32_t node) {
        // Nodes are numbered in the order of their pushes and stay readable after the set is
        // popped. Tests use this to look at sets whose push and pop both lie inside one call.
        const cShaderConstantSetStack::tNode* entry = Stack().GetNode(node);
        return entry != nullptr ? Stack().GetManager().GetSet(entry->mHandle) : nullptr;
    }
    static const COORD4* NodeConstant(int32_t node, const char* name) {
        const cShaderConstantSet* set = NodeSet(node);
        const int32_t index = Render().GetShaderConstantNameRegistry()->FindConstantIndex(HashTextCrc(name));
        for (uint16_t i = 0; set != nullptr && index != -1 && i < set->mCount; ++i)
            if (set->mPairs[i].mConstant == index) return set->mPairs[i].mData;
        return nullptr;
    }
    static int32_t LastNode() { return Stack().GetNodeCount() - 1; }
    // Every value of every set pushed this frame is a finite number.
    static void ExpectAllFinite() {
        for (int32_t node = 0; node < Stack().GetNodeCount(); ++node) {
            const cShaderConstantSet* set = NodeSet(node);
            for (uint16_t i = 0; set != nullptr && i < set->mCount; ++i) {
                const float* values = &set->mPairs[i].mData->x;
                for (int32_t k = 0; k < 4; ++k) EXPECT_TRUE(std::isfinite(values[k])) << node << " " << i;
            }
        }
    }
    // A render target of that size in the submit table.
    static void MakeTarget(int32_t target, int32_t width, int32_t height) {
        // A failed assert here only leaves this helper, which is why callers wrap it in
        // ASSERT_NO_FATAL_FAILURE to end the test as well.
        const int32_t texture = Render().CreateRenderTarget(width, height, 20, 1, 0, 0);
        ASSERT_GE(texture, 0);
        Render().SetRenderTargetInfo(target, 0, texture);
    }

    cProtoShaderConstantManager* mManager = nullptr;
};

TEST_F(ShaderConstants, RegistersItsNamesInOrderByTheirWholeTextsHash) {
    cShaderConstantNameRegistry& registry = *Render().GetShaderConstantNameRegistry();
    for (int32_t i = 0; i < NUM_PROTO_SHADER_CONSTANTS; ++i) {
        // The hash over the counted bytes must equal the hash over the terminated text, which
        // shows that the whole name goes into it. The number stored by the manager is then
        // compared with that same hash.
        const uint32_t hash = HashDataCrc(EXPECTED_NAMES[i], std::strlen(EXPECTED_NAMES[i]));
        EXPECT_EQ(hash, HashTextCrc(EXPECTED_NAMES[i]));
        EXPECT_EQ(mManager->GetNameHash(i), hash) << EXPECTED_NAMES[i];
        EXPECT_EQ(mManager->GetConstantIndex(i), registry.FindConstantIndex(hash)) << EXPECTED_NAMES[i];
        EXPECT_NE(mManager->GetConstantIndex(i), -1) << EXPECTED_NAMES[i];
    }
    // A default MATRIX44 is the identity, so the shadow matrices can be sent before any shadow
    // pass has filled them.
    for (const MATRIX44& matrix : mManager->mCascadedShadowLightMatrices) EXPECT_TRUE(matrix.Equals(MATRIX44{}));
}

TEST_F(ShaderConstants, FrameGlobalsPushBThenAAndPopWithoutReleasing) {
    ASSERT_TRUE(mManager->PushFrameGlobals());
    ASSERT_EQ(Stack().GetNodeCount(), 2);
    // Node 0 is the first push, so B lies below A on the stack.
    EXPECT_EQ(Stack().GetNode(0)->mHandle, mManager->GetFrameGlobalsB());
    EXPECT_EQ(Stack().GetNode(1)->mHandle, mManager->GetFrameGlobalsA());
    EXPECT_EQ(NodeSet(1)->mCount, 8);
    ExpectCoord(NodeConstant(1, "gEffectParameters"), {0, 0, 0, 0}, "effect");
    const COORD4* point0 = NodeConstant(1, "gPointLight0Parameters");
    // The two rows of a point light are position and parameter, then colour and range. The
    // defaults put a black light at the origin with the parameter 999 and the range 1000.
    ExpectCoord(point0, {0, 0, 0, 999}, "point light 0");
    ExpectCoord(point0 + 1, {0, 0, 0, 1000}, "point light 0, second");
    ExpectCoord(NodeConstant(1, "gPointLight1Parameters") + 1, {0, 0, 0, 1000}, "point light 1");
    ExpectCoord(NodeConstant(1, "gEnvVar"), {0, 0, 0, 0}, "env");
    ExpectCoord(NodeConstant(1, "gTransparencyParameters"), {1, 1, 1, 1}, "transparency");
    const COORD4* fog = NodeConstant(1, "gFogParameters");
    ExpectCoord(fog, {10000000, 10000001, 1, 1}, "fog");
    ExpectCoord(fog + 1, {0, 0, 0, 0}, "fog colour");
    const COORD4* eye = NodeConstant(1, "gEyeSpecularParameters");
    ExpectCoord(eye, {1000, 0.3f, 0.5f, 0}, "eye");
    ExpectCoord(eye + 1, {0.2f, 0, 0, 0}, "eye, second");
    ExpectCoord(NodeConstant(1, "gHairParameters"), {0, 0, 0, 0}, "hair");
    EXPECT_EQ(NodeSet(0)->mCount, 6);
    ExpectCoord(NodeConstant(0, "gMiscParameters"), {1, 0, 0, 0}, "misc");
    ExpectCoord(NodeConstant(0, "gEyeSpaceDepth"), {1, 1, 1, 1}, "eye space depth");
    ExpectCoord(NodeConstant(0, "gActorAmbientColour"), {0, 0, 0, 1}, "actor ambient");
    for (const char* name : {"gUVOffset01", "gUVOffset23", "gUVOffset45"}) ExpectCoord(NodeConstant(0, name), {}, name);

    // The two sets belong to the manager and are used for more than one push. The pop must take
    // them off the stack without releasing them, so the release count may not move.
    const int32_t releases = Stack().GetReleaseCount();
    mManager->PopFrameGlobals();
    EXPECT_EQ(Stack().GetDepth(), 0);
    EXPECT_EQ(Stack().GetReleaseCount(), releases);
    EXPECT_EQ(mManager->GetFrameGlobalsPushes(), 1);
    EXPECT_EQ(cAssertRecorder::Count(), 0u);
}

// The game object, its scene and a running level: the scene sets from the default settings.
class SceneConstants : public ShaderConstants {
protected:
    void SetUp() override {
        // The base set-up comes first because the game world is built on its render object and
        // settings.
        ShaderConstants::SetUp();
        // The game object's start-up complains of what a test world lacks (threads, ragdoll files).
        mWorld = std::make_unique<gametest::cGameWorld>();
        // Clears the complaints of the world's start-up, so a test that expects no asserts counts
        // its own alone.
        cAssertRecorder::Clear();
        mLevel.SetRunning(true);
        cLevel::SetInstance(&mLevel);
    }
    void TearDown() override {
        // The world is destroyed while the level instance and the render object still exist. The
        // instance is then set to null, because it points at a member that dies with this fixture.
        mWorld.reset();
        cLevel::SetInstance(nullptr);
        ShaderConstants::TearDown();
    }
    cScene& Scene() { return mWorld->Scene(); }
    cTimeManager& Time() { return *Scene().GetAIManager()->GetTimeManager(); }
    // Pushes the three scene sets and notes their nodes.
    void PushScene() {
        // The node count before the push is the number of the first new node, so the three sets
        // are found at first, first + 1 and first + 2 even when earlier pushes of the frame are
        // still listed.
        const int32_t first = Stack().GetNodeCount();
        mManager->PushSceneConstants(&Scene());
        ASSERT_EQ(Stack().GetNodeCount(), first + 3);
        // The order is fixed: entry 0 holds the key light and SH set, entry 1 the rim lights and
        // fog, and entry 2 the shadow parameters.
        mVsh = {first, first + 1, first + 2};
    }
    std::unique_ptr<gametest::cGameWorld> mWorld;
    cLevel mLevel;
    std::vector<int32_t> mVsh;
};

TEST_F(SceneConstants, KeyLightFogAndShadowsComeFromTheDefaultSettings) {
    // This value comes back as the last component of packed row 1 below, which shows that the
    // tuning table is read at push time.
    Render().mShadowTuning[5] = 0.25f;
    mWorld->Game().CreateShadowTargets(false);
    Time().SetClock(0, 12, 0, 0);
    ASSERT_NO_FATAL_FAILURE(PushScene());

    // The light's direction is normalised and then sent negated, so the constant points towards
    // the light. The fourth component is a separate value, 0.4.
    const COORD3 n = Normalised(COORD3(0.6f, -1.0f, -0.02f));
    const COORD4* key = NodeConstant(mVsh[0], "gKeyLightParameters");
    ExpectCoord(key, COORD4(-n, 0.4f), "key direction");
    ExpectCoord(key + 1, {1.1f, 1.1f, 0.8f, 1}, "key colour");
    ExpectCoord(key + 2, COORD4(Normalised(COORD3(0.6f, 0.5f, -0.02f)), 2.0f), "key second direction");
    ExpectCoord(key + 3, {0.3f, 0.3f, 0.3f, 1}, "key minimum specular");
    ExpectCoord(NodeConstant(mVsh[0], "gAttenuatedLightDirection"),
                COORD4(-Normalised(COORD3(0.001f, -0.999f, 0.001f)), 1.0f), "attenuated");
    ExpectCoord(NodeConstant(mVsh[0], "gLarvaeSIColour"), {0, 0, 0, 0}, "larvae by day");
    ExpectCoord(NodeConstant(mVsh[0], "gColorBlendFactor"), {1, 0, 0, 0}, "colour blend");
    ExpectCoord(NodeConstant(mVsh[0], "gShaderDebugParameters"), {0, 0, 0, 0}, "debug switches");
    // The SH matrices are twelve rows, four for each of red, green and blue. Rows 3 and 4 check
    // the border between red and green, and row 11 the end of blue.
    const COORD4* sh = NodeConstant(mVsh[0], "gSHMatrices");
    ASSERT_NE(sh, nullptr);
    EXPECT_FLOAT_EQ(sh[0].x, 0.0321f);
    EXPECT_FLOAT_EQ(sh[3].w, 0.43602f);
    EXPECT_FLOAT_EQ(sh[4].x, 0.03524f);
    EXPECT_FLOAT_EQ(sh[11].w, 0.43656f);
    const cLightingSettings& settings = gCurrentLightingSettings;
    // The expected ambient is computed for a view along positive z, which is the direction the
    // scene push has to use here.
    const COORD4 ambient =
        cProtoLightManager::ViewAngleAmbient(settings.mSHRenderMatrixRed, settings.mSHRenderMatrixGreen,
                                                settings.mSHRenderMatrixBlue, COORD3(0.0f, 0.0f, 1.0f));
    ExpectCoord(NodeConstant(mVsh[0], "gCameraViewAngleAmbientColour"), ambient, "view-angle ambient");
    EXPECT_EQ(NodeSet(mVsh[0])->mCount, 8);

    ExpectCoord(NodeConstant(mVsh[1], "gCharRimLightParameters"), {1, 1.5f, 1.6f, 1}, "character rim");
    ExpectCoord(NodeConstant(mVsh[1], "gZombieRimLightParameters"), {1, 1.5f, 1.6f, 1}, "zombie rim");
    const COORD4* fog = NodeConstant(mVsh[1], "gFogParameters");
    // The second component is the reciprocal of the fog's length: with the start at 40 and the end
    // at 800 it is 1/760, about 0.0013. A value that small needs the tighter tolerance.
    ExpectCoord(fog, {40, 1.0f / 760.0f, 0.6f, 1}, "fog", 1e-7f);
    ExpectCoord(fog + 1, {0.7f, 0.6f, 0.625f, 1}, "fog colour");
    ExpectCoord(NodeConstant(mVsh[1], "gMiscParameters"), {1, 0, 0, 0}, "shadow mix rate");

    // g = 20 - 0.7 (20 - 12); the game's cascaded shadow map is one 32-texel tile; view 3 spans 39.5 to 5000.
    const COORD4* packed = NodeConstant(mVsh[2], "gShadowMapPackedParams");
    // The last component is the reciprocal of the distance between the split and the far end: 20 -
    // 14.4 = 5.6.
    ExpectCoord(packed, {1.0f / 32.0f, 1.0f / 32.0f, 14.4f, 1.0f / 5.6f}, "packed row 0", 1e-4f);
    ExpectCoord(packed + 1, {3, 6, 0.35f, 0.25f}, "packed row 1");
    ExpectCoord(packed + 2, {7.5f, 12, 20, 7.5f}, "packed row 2");
    // The depth span is 4960.5. Floats of that size lie about 0.0005 apart, hence the wider
    // tolerance.
    ExpectCoord(packed + 3, {0.001f, 0.001f, 0.002f, 5000.0f - 39.5f}, "packed row 3", 1e-3f);
    const COORD4* cascades = NodeConstant(mVsh[2], "gCascadedShadowLightMatrices");
    ASSERT_NE(cascades, nullptr);
    // Four matrices of four rows follow each other, so each one starts at row 4 x i.
    for (int32_t i = 0; i < 4; ++i) ExpectCoord(cascades + 4 * i, {1, 0, 0, 0}, "cascade identity row 0");
    EXPECT_NE(NodeConstant(mVsh[2], "gInverseAttenuatedMatrix"), nullptr);
    ExpectAllFinite();

    const int32_t releases = Stack().GetReleaseCount();
    mManager->PopSceneConstants();
    // Unlike the frame globals, the scene sets are built anew for each push, so the pop releases
    // all three.
    EXPECT_EQ(Stack().GetReleaseCount(), releases + 3);
    EXPECT_EQ(mManager->GetLitScenePushes(), 1);
    EXPECT_EQ(cAssertRecorder::Count(), 0u);
}

TEST_F(SceneConstants, NightFogSwitchAndAnEmptyFogRangeChangeTheirConstants) {
    struct tCase {
        int32_t mHour;
        bool mFog;
        float mFogEnd;
        float mLarvae;
        COORD4 mFirstFog;
    };
    // Hours 6 and 19 count as night and 7 and 18 as day, so the rows sit on both sides of each
    // change. With fog off the start moves out to 10000000. An end of 40 equals the start, and its
    // zero length becomes the finite 100000.
    const tCase cases[] = {
        {6, true, 800.0f, 100.0f, {40, 1.0f / 760.0f, 0.6f, 1}},
        {19, true, 800.0f, 100.0f, {40, 1.0f / 760.0f, 0.6f, 1}},
        {7, true, 800.0f, 0.0f, {40, 1.0f / 760.0f, 0.6f, 1}},
        {18, false, 800.0f, 0.0f, {10000000, 1, 1, 1}},
        {12, true, 40.0f, 0.0f, {40, 100000, 0.6f, 1}},
    };
    for (const tCase& c : cases) {
        Time().SetClock(0, c.mHour, 0, 0);
        gProtoShaderConstantTunables.mFogEnabled = c.mFog;
        gCurrentLightingSettings.mFogEnd = c.mFogEnd;
        ASSERT_NO_FATAL_FAILURE(PushScene());
        ExpectCoord(NodeConstant(mVsh[0], "gLarvaeSIColour"), {0, c.mLarvae, 0, 0}, "larvae");
        const COORD4* fog = NodeConstant(mVsh[1], "gFogParameters");
        // Floats near 100000 lie about 0.008 apart, so the default tolerance would be finer than
        // the numbers themselves.
        ExpectCoord(fog, c.mFirstFog, "fog", 1e-2f);
        ExpectCoord(fog + 1, {0.7f, 0.6f, 0.625f, 1}, "fog colour");
        // Popping inside the loop keeps the stack level from one case to the next.
        mManager->PopSceneConstants();
    }
    // The arena that hosts the minigames is never at night.
    mLevel.SetLevel(LEVEL_ARENA_MINIGAMES, 1, -1, -1, 0);
    Time().SetClock(0, 2, 0, 0);
    // Hour 2 lies before the 7 at which the cases above turn to day, yet this level must not
    // report night.
    EXPECT_FALSE(Time().IsNightTime());
}

TEST_F(SceneConstants, WithoutALevelTheSetsAreEmptyAndWithoutASceneNothingIsPushed) {
    cLevel::SetInstance(nullptr);
    ASSERT_NO_FATAL_FAILURE(PushScene());
    // Without a level the push still makes its three sets, but empty. The matching pop therefore
    // needs no special case.
    for (int32_t node : mVsh) EXPECT_EQ(NodeSet(node)->mCount, 0);
    mManager->PopSceneConstants();
    EXPECT_EQ(mManager->GetScenePushes(), 1);
    EXPECT_EQ(mManager->GetLitScenePushes(), 0);

    const int32_t nodes = Stack().GetNodeCount();
    // With no scene nothing goes on the stack, and the test follows it with no pop.
    mManager->PushSceneConstants(nullptr);
    EXPECT_EQ(Stack().GetNodeCount(), nodes);
}

// Zero sizes, a zero cascade count, a shadow distance split into nothing and values at the float's
// limits still give finite constants.
TEST_F(SceneConstants, DegenerateTablesAndTargetsGiveFiniteConstants) {
    cLightingSettings& settings = gCurrentLightingSettings;
    // The largest float is about 3.4e38, so 3e38 fits, but the distance from -3e38 to 3e38 is 6e38
    // and overflows to infinity. The fog range below is built to do the same.
    settings.mCascadedShadowDistances = COORD4(3e38f, 3e38f, 3e38f, -3e38f);
    settings.mFogStart = -3e38f;
    settings.mFogEnd = 3e38f;
    settings.mKeyLightDirection = COORD3(0.0f, 0.0f, 0.0f);
    settings.mAttenuatedLightDirection = COORD4(3e38f, -3e38f, 3e38f, 1.0f);
    settings.mSHRenderMatrixRed.At(3, 3) = 3e38f;
    settings.mSHRenderMatrixRed.At(0, 0) = 3e38f;
    // The white level and the blur deviations end up in divisors, and equal depth limits give a
    // range of zero. Each would produce an infinity or an undefined number if it were divided by
    // directly.
    settings.mLwhite = 0.0f;
    settings.mBlurDeviation = 0.0f;
    settings.mCombinedDOFBlurDeviation = 0.0f;
    settings.mCombinedQuantizedDepthMax = settings.mCombinedQuantizedDepthMin;
    ASSERT_NO_FATAL_FAILURE(PushScene());
    // A zero vector has no direction to normalise, so a fixed axis takes its place and reaches the
    // shader as (0, 0, -1).
    ExpectCoord(NodeConstant(mVsh[0], "gKeyLightParameters"), {0, 0, -1, 0.4f}, "zero key direction");
    ASSERT_TRUE(mManager->PushCombinedDOFVelocityBlur(99));
    // The sixth argument is the white level, sent as the reciprocal of its square, so the 0 here
    // tests that division.
    ASSERT_TRUE(mManager->PushPostFX(1, 2, 3, 4, 5, 0, 6, 7, 8, 9, MATRIX44{}, MATRIX44{}));
    // A negative target number must still give finite offsets instead of reading outside the
    // target table.
    ASSERT_TRUE(mManager->PushSample(-5));
    ASSERT_TRUE(mManager->Push8x8Sample(84));
    ASSERT_TRUE(mManager->PushBlur(3.0f, 0.0f, 2));
    ASSERT_TRUE(mManager->PushHalfPixel(200));
    ASSERT_TRUE(mManager->PushScreenDecal(0.5f));
    ASSERT_TRUE(mManager->PushDOFScreen(1, 2));
    ExpectAllFinite();
    // Three sets were pushed after the blur, so its node is three before the last. With a
    // deviation of 0 the whole weight goes to the first tap and the others get 0.
    const COORD4* weights = NodeConstant(LastNode() - 3, "gBlurSampleWeights");
    ExpectCoord(weights, {1, 0, 0, 0}, "one tap");
    // The pops run in the exact reverse of the pushes, since each names the id it expects on top.
    // For the sets popped by id, the handle that Pop returns is passed on to ReleaseSet.
    mManager->PopDOFScreen();
    mManager->ReleaseSet(mManager->Pop(SCSID_SCREEN_DECAL));
    mManager->ReleaseSet(mManager->Pop(SCSID_HALF_PIXEL));
    mManager->PopBlur();
    mManager->Pop8x8Sample();
    mManager->PopSample();
    mManager->ReleaseSet(mManager->Pop(SCSID_POST_FX2));
    mManager->ReleaseSet(mManager->Pop(SCSID_POST_FX1));
    mManager->PopCombinedDOFVelocityBlur();
    mManager->PopSceneConstants();
}

TEST_F(ShaderConstants, ARefusedPushPopsNothingOfTheSetsBelowIt) {
    // Fill the stack with another owner's sets up to its last place.
    cShaderConstantSetStack& stack = Stack();
    std::vector<int32_t> others;
    // Stops one place below the maximum depth, which is where the stack's own check starts to
    // refuse a push.
    while (stack.GetDepth() < stack.GetMaxDepth() - 1) {
        stack.BeginSet(__FILE__, __LINE__);
        const int32_t handle = stack.EndSet();
        ASSERT_GE(handle, 0);
        stack.Push(handle, SCSID_TOOLS);
        others.push_back(handle);
    }
    const int32_t depth = stack.GetDepth();
    const int32_t top = stack.GetTopNode();
    EXPECT_FALSE(mManager->PushHair(COORD4(1, 2, 3, 4)));
    // The refusal shows up twice, as the false result and as the stack's assert. The recorder is
    // then cleared, so the later count concerns the pop alone.
    EXPECT_TRUE(cAssertRecorder::Saw("mStackDepth < mMaxStackDepth - 1"));
    cAssertRecorder::Clear();
    EXPECT_EQ(stack.GetDepth(), depth);
    // A refused push still has its pop. The manager has to remember that nothing went on the
    // stack, or this would take off a set that belongs to the other owner.
    mManager->PopHair();
    EXPECT_EQ(stack.GetDepth(), depth);
    EXPECT_EQ(stack.GetTopNode(), top);
    EXPECT_EQ(cAssertRecorder::Count(), 0u) << "no mismatched pop";
    // The filler sets are taken off by their own id and released, so that the fixture finds the
    // stack empty.
    for (size_t i = 0; i < others.size(); ++i) stack.ReleaseSet(stack.Pop(SCSID_TOOLS));
}

TEST_F(ShaderConstants, ViewsPushTheirCameraTexturesMirrorAndHairAndPopThemInReverse) {
    cDynamicTextureSetBuilder& builder = *Render().GetDynamicTextureSetBuilder();
    const uint32_t cascaded = HashTextCrc("gCascadedShadowMapTexture");
    const uint32_t attenuated = HashTextCrc("gAttenuatedShadowMapTexture");
    const uint32_t exposure = HashTextCrc("gExposureTexture");
    const uint32_t reflection = HashTextCrc("gReflectionTexture");
    const uint32_t cube = HashTextCrc("gCubeEnvMapSampler");
    const int32_t fallback =
        Render().GetDefaultTexture() >= 0 ? Render().GetDefaultTexture() : Render().GetMissingTexture();

    // No camera, no shadow maps: the camera at the origin looking along z, the default texture for both.
    ASSERT_TRUE(mManager->PushViewConstantsForTarget(nullptr, 57, 0, 0, -1));
    // A view pushes camera, mirror and hair in this order, so the camera is node 0 here and
    // LastNode() - 2 further down.
    ASSERT_EQ(Stack().GetNodeCount(), 3);
    const COORD4* camera = NodeConstant(0, "gCameraParameters");
    ExpectCoord(camera, {0, 0, 0, 1}, "camera position");
    ExpectCoord(camera + 1, {0, 0, 1, 0}, "camera direction");
    EXPECT_NE(NodeConstant(1, "gMirrorTexCoordMatrix"), nullptr);
    ExpectCoord(NodeConstant(2, "gHairParameters"), {0, 0, 0, 0}, "hair");
    EXPECT_EQ(builder.FindTexture(builder.GetTopNode(), cascaded), fallback);
    EXPECT_EQ(builder.FindTexture(builder.GetTopNode(), attenuated), fallback);
    EXPECT_EQ(builder.FindTexture(builder.GetTopNode(), exposure), -1);
    // The lit programs' reflections: the neutral reflection texture, and no cube before the environment
    // map has one.
    EXPECT_EQ(builder.FindTexture(builder.GetTopNode(), reflection), fallback);
    EXPECT_EQ(builder.FindTexture(builder.GetTopNode(), cube), -1);
    mManager->PopViewConstantsForTarget();
    EXPECT_EQ(Stack().GetDepth(), 0);
    EXPECT_EQ(builder.GetDepth(), 0);

    // With shadow maps a view draws with them, but the mirror's view (kind 3) never does; the exposure
    // texture is bound and kept by the render object.
    Render().mCascadedShadowMapTexture = 7;
    Render().mAttenuatedShadowMapTexture = 8;
    Render().mEnvironmentCubeTexture = 9;
    cCameraRecord lens;
    lens.mPosition = COORD3(1, 2, 3);
    lens.mLook = COORD3(0, 1, 0);
    // Kind 0 stands for a view that uses the shadow maps 7 and 8, while kind 3 must fall back to
    // the default texture for both. The environment cube 9 is bound in both kinds.
    for (int32_t kind : {0, 3}) {
        ASSERT_TRUE(mManager->PushViewConstantsForTarget(&lens, 57, 0, kind, 5));
        ExpectCoord(NodeConstant(LastNode() - 2, "gCameraParameters"), {1, 2, 3, 1}, "camera position");
        EXPECT_EQ(builder.FindTexture(builder.GetTopNode(), cascaded), kind == 3 ? fallback : 7) << kind;
        EXPECT_EQ(builder.FindTexture(builder.GetTopNode(), attenuated), kind == 3 ? fallback : 8) << kind;
        EXPECT_EQ(builder.FindTexture(builder.GetTopNode(), exposure), 5);
        EXPECT_EQ(builder.FindTexture(builder.GetTopNode(), reflection), fallback) << kind;
        EXPECT_EQ(builder.FindTexture(builder.GetTopNode(), cube), 9) << kind;
        EXPECT_EQ(Render().mExposureTexture, 5);
        mManager->PopViewConstantsForTarget();
    }

    // A target that keeps the camera in its viewport's own pairs pushes no camera set, and its pop pops none.
    Render().InitRenderTarget(20, 1, "target");
    Render().SetViewportInfo(20, 0, 1, "viewport");
    cViewportInfo* viewport = Render().GetViewportInfo(20, 0);
    ASSERT_NE(viewport, nullptr);
    ASSERT_NE(viewport->mSortNode, nullptr);
    // From here on the camera of target 20 goes into the pairs of the viewport's sort node, so the
    // push adds the mirror and hair sets alone.
    mManager->SetKeepsOwnCameraConstants(20, true);
    const int32_t before = Stack().GetNodeCount();
    ASSERT_TRUE(mManager->PushViewConstantsForTarget(&lens, 20, 0, 0, -1));
    EXPECT_EQ(Stack().GetNodeCount(), before + 2);
    ASSERT_EQ(viewport->mSortNode->mCount, 1);
    ExpectCoord(viewport->mSortNode->mPairs[0].mData + 1, {0, 1, 0, 0}, "viewport camera direction");
    // The pop must remember that no camera set was pushed. Taking off three sets here would go
    // below the start of the stack.
    mManager->PopViewConstantsForTarget();
    EXPECT_EQ(Stack().GetDepth(), 0);
    EXPECT_EQ(cAssertRecorder::Count(), 0u);
}

TEST_F(ShaderConstants, TheSceneTargetsViewsPushASecondTimeForItsSecondTarget) {
    cRenderView view(14, false);
    view.SetRenderTarget(57, 0);
    ASSERT_TRUE(mManager->PushViewConstants(view));
    // One target gives three sets. With a second target the whole group is pushed again, which
    // makes the 6 below.
    EXPECT_EQ(Stack().GetDepth(), 3);
    mManager->PopViewConstants();
    Render().mSecondaryTarget57 = 58;
    ASSERT_TRUE(mManager->PushViewConstants(view));
    EXPECT_EQ(Stack().GetDepth(), 6);
    // Each target's push: its shadow and exposure set, then its reflection set.
    EXPECT_EQ(Render().GetDynamicTextureSetBuilder()->GetDepth(), 4);
    // Whatever changes in between, the pop undoes what the push did.
    Render().mSecondaryTarget57 = -1;
    // The second target has been switched off since the push. A pop that looked at the present
    // setting would take off three sets and leave three behind, so it has to follow what was
    // recorded at the push.
    mManager->PopViewConstants();
    EXPECT_EQ(Stack().GetDepth(), 0);
    EXPECT_EQ(Render().GetDynamicTextureSetBuilder()->GetDepth(), 0);
    EXPECT_EQ(cAssertRecorder::Count(), 0u);
    EXPECT_EQ(view.GetKind(), 0);
}

TEST_F(ShaderConstants, SingleSetsCarryTheirValuesUnderTheirIds) {
    // The sizes are powers of two, so offsets such as 1/64 and 1/32 are exact. The different width
    // and height show up swapped axes.
    ASSERT_NO_FATAL_FAILURE(MakeTarget(2, 64, 32));
    ASSERT_NO_FATAL_FAILURE(MakeTarget(57, 1280, 720));
    struct tCase {
        const char* mWhat;
        // The lambdas capture nothing, so they convert to plain function pointers and take the
        // manager as an argument.
        bool (*mPush)(cProtoShaderConstantManager&);
        int32_t mId;
        const char* mName;
        // Holds the leading rows to compare. A constant may have more rows than are listed, and
        // those are not checked.
        std::vector<COORD4> mValues;
    };
    // Some of the values are derived. The colour blend squares its first three arguments, so 0.5,
    // 2 and 3 give 0.25, 4 and 9. PushFogParams sends the length 9 - 5 = 4, or 0.00001 when start
    // and end meet. The crowd's right vector is the cross product (0, 0, 1) x (0, 1, 0) = (-1, 0,
    // 0).
    const tCase cases[] = {
        {"fog start = end",
         [](cProtoShaderConstantManager& m) { return m.PushFogParams(COORD4(1, 2, 3, 4), 5, 5, 0.5f); },
         SCSID_FOG_PARAMS,
         "gFogParameters",
         {{5, 0.00001f, 0.5f, 1}, {1, 2, 3, 4}}},
        {"fog",
         [](cProtoShaderConstantManager& m) { return m.PushFogParams(COORD4(1, 2, 3, 4), 5, 9, 0.5f); },
         SCSID_FOG_PARAMS,
         "gFogParameters",
         {{5, 4, 0.5f, 1}}},
        {"colour blend",
         [](cProtoShaderConstantManager& m) { return m.PushColorBlendFactor(0.5f, 2, 3, 0.25f); },
         SCSID_COLOR_BLEND_FACTOR,
         "gColorBlendFactor",
         {{0.25f, 4, 9, 0.25f}}},
        {"sample",
         [](cProtoShaderConstantManager& m) { return m.PushSample(2); },
         SCSID_SAMPLE,
         "gSampleOffsets",
         {{-1.0f / 64, -1.0f / 32, 1.0f / 64, -1.0f / 32}, {-1.0f / 64, 1.0f / 32, 1.0f / 64, 1.0f / 32}}},
        {"half pixel",
         [](cProtoShaderConstantManager& m) { return m.PushHalfPixel(2); },
         SCSID_HALF_PIXEL,
         "gHalfPixelOffset",
         {{-1.0f / 64, 1.0f / 32, 0, 0}}},
        {"screen decal",
         [](cProtoShaderConstantManager& m) { return m.PushScreenDecal(0.75f); },
         SCSID_SCREEN_DECAL,
         "gScreenParameters",
         {{2.0f / 1280, 2.0f / 720, 0, 0}}},
        {"screen decal factor",
         [](cProtoShaderConstantManager& m) { return m.PushScreenDecal(0.75f); },
         SCSID_SCREEN_DECAL,
         "gBlendFactor",
         {{0, 0, 0, 0.75f}}},
        {"blend value",
         [](cProtoShaderConstantManager& m) { return m.PushBlendFactorValue(0.5f); },
         SCSID_BLEND_FACTOR,
         "gBlendFactor",
         {{0, 0, 0, 0.5f}}},
        {"skybox",
         [](cProtoShaderConstantManager& m) { return m.PushSkybox(); },
         SCSID_SKYBOX,
         "g_SkyboxParameters",
         {{0.63661975f, 0.3f, 0, 0}}},
        {"sky colours",
         [](cProtoShaderConstantManager& m) { return m.PushSkybox(); },
         SCSID_SKYBOX,
         "g_SkyboxColors",
         {{0.2f, 0.2f, 0.5f, 1}, {0.3f, 0.3f, 0.7f, 1}, {0.7f, 0.7f, 1, 1}}},
        {"bloom scale offset",
         [](cProtoShaderConstantManager& m) { return m.PushBloomScaleOffset(); },
         SCSID_BLOOM_SCALE_OFFSET,
         "gBloomScaleOffset",
         {{1, 1, 0, 0}}},
        {"eye space depth",
         [](cProtoShaderConstantManager& m) { return m.PushEyeSpaceDepth(0.5f); },
         SCSID_EFFECT_PARAMS,
         "gEyeSpaceDepth",
         {{0.5f, 1, 1, 1}}},
        {"luminance to exposure",
         [](cProtoShaderConstantManager& m) { return m.PushLuminanceToExposure(); },
         SCSID_LUMINANCE_TO_EXPOSURE,
         "gLuminanceToExposure",
         {{0.5f, 0.05f, 0.1f, 5}}},
        {"sprite zombies",
         [](cProtoShaderConstantManager& m) { return m.PushSpriteZombies(COORD3(1, 2, 3), COORD3(0, 0, 1)); },
         SCSID_SPRITE_ZOMBIES,
         "gCameraParameters",
         {{1, 2, 3, 1}, {0, 0, 1, 0}}},
        {"sprite crowd",
         [](cProtoShaderConstantManager& m) { return m.PushSpriteCrowd(COORD3(0, 0, 1), COORD3(0, 1, 0)); },
         SCSID_SPRITE_CROWD,
         "gCameraRightVector",
         {{-1, 0, 0, 1}}},
        {"cine light",
         [](cProtoShaderConstantManager& m) { return m.PushCineLight(COORD4(0.1f, 0.2f, 0.3f, 1)); },
         SCSID_CINELIGHT,
         "gKeyLightParameters",
         {COORD4(-Normalised(COORD3(0.6f, -1, -0.02f)), 0.4f), {0.1f, 0.2f, 0.3f, 1}}},
        {"velocity",
         [](cProtoShaderConstantManager& m) {
             // Passing null rows with a count of 0 is allowed and means that no bones are given.
             // The next two cases make the same call and read other constants of the same set.
             return m.PushVelocityMatrices(MATRIX44{}, MATRIX44{}, MATRIX44{}, MATRIX44{}, nullptr, 0);
         },
         SCSID_VELOCITY_MATRICES,
         "gVelocityParameters",
         {{10, 0.005f, 1.5f, 12.5f}}},
        {"velocity 2",
         [](cProtoShaderConstantManager& m) {
             return m.PushVelocityMatrices(MATRIX44{}, MATRIX44{}, MATRIX44{}, MATRIX44{}, nullptr, 0);
         },
         SCSID_VELOCITY_MATRICES,
         "gVelocityParameters2",
         {{1, 0, 0, 0}}},
        {"quantized depth",
         [](cProtoShaderConstantManager& m) {
             return m.PushVelocityMatrices(MATRIX44{}, MATRIX44{}, MATRIX44{}, MATRIX44{}, nullptr, 0);
         },
         SCSID_VELOCITY_MATRICES,
         "gQuantizedDepthParameters",
         {{0, 50, 0.02f, 0}}},
    };
    for (const tCase& c : cases) {
        const int32_t depth = Stack().GetDepth();
        ASSERT_TRUE(c.mPush(*mManager)) << c.mWhat;
        // The set is looked up before the pop, at the newest node. This relies on each push in the
        // table making a single set.
        const COORD4* values = NodeConstant(LastNode(), c.mName);
        for (size_t i = 0; i < c.mValues.size(); ++i) ExpectCoord(values + i, c.mValues[i], c.mWhat, 1e-6f);
        // Every set pops under its own id: the stack reports another.
        mManager->ReleaseSet(mManager->Pop(c.mId));
        // The depth must return to what it was before the push. A pop under an id other than the
        // pushed one would also raise an assert, which the next check would count.
        EXPECT_EQ(Stack().GetDepth(), depth) << c.mWhat;
        EXPECT_EQ(cAssertRecorder::Count(), 0u) << c.mWhat;
    }

    // The previous world matrix as three-row blocks of the bones given.
    const COORD4 rows[6] = {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {2, 0, 0, 0}, {0, 2, 0, 0}, {0, 0, 2, 0}};
    // Two bones of three rows each make the six rows given, so row 5 is the last one copied.
    ASSERT_TRUE(mManager->PushVelocityMatrices(MATRIX44{}, MATRIX44{}, MATRIX44{}, MATRIX44{}, rows, 2));
    const COORD4* previous = NodeConstant(LastNode(), "gPrevWorldMatrix");
    ExpectCoord(previous + 5, rows[5], "last block row");
    // The rows are copied at the push, so a caller may change or drop its array before the frame
    // is drawn.
    EXPECT_NE(previous, rows) << "copied into the frame's memory";
    mManager->PopVelocityMatrices();
}

// A model drawn again for the velocity pass takes its own world as the current one and the previous
// matrices given, and leaves the stack as it found it.
TEST_F(ShaderConstants, AModelDrawnForTheVelocityPassCarriesItsMatricesAndPopsThem) {
    cModel model(1, 1);
    // Each matrix has its own first row, so one sent under another's name is noticed. Translations
    // sit in the last component of a row, which makes the model's own world (1, 0, 0, 4).
    model.mWorldMatrix = MATRIX44::MakeTranslation(COORD3(4, 5, 6));
    const MATRIX44 current = MATRIX44::MakeScale(COORD3(2, 2, 2));
    const MATRIX44 previous = MATRIX44::MakeTranslation(COORD3(-3.13f, 0, 0));
    const MATRIX44 previousWorld = MATRIX44::MakeTranslation(COORD3(7, 8, 9));
    const int32_t depth = Stack().GetDepth();
    ASSERT_TRUE(mManager->DrawModelWithVelocity(model, current, previous, previousWorld));
    // The set has been pushed and popped inside the call, so its contents are read from the node
    // it left behind.
    EXPECT_EQ(Stack().GetDepth(), depth);
    const struct {
        const char* mName;
        COORD4 mFirstRow;
    } rows[] = {{"gCurrProjectionViewMatrix", {2, 0, 0, 0}},
                {"gCurrWorldMatrix", {1, 0, 0, 4}},
                {"gPrevProjectionViewMatrix", {1, 0, 0, -3.13f}},
                {"gPrevWorldMatrix", {1, 0, 0, 7}}};
    for (const auto& row : rows) ExpectCoord(NodeConstant(LastNode(), row.mName), row.mFirstRow, row.mName, 1e-6f);
    EXPECT_EQ(cAssertRecorder::Count(), 0u);
}

TEST_F(ShaderConstants, The8x8SampleRunsRowByRowOverTheTargetAndBackBuffer) {
    ASSERT_NO_FATAL_FAILURE(MakeTarget(3, 16, 8));
    ASSERT_TRUE(mManager->Push8x8Sample(3));
    const COORD4* offsets = NodeConstant(LastNode(), "g8x8SampleOffsets");
    ASSERT_NE(offsets, nullptr);
    // Two offset pairs share one COORD4, so the sixteen pairs are read as one run of floats.
    const float* pairs = &offsets->x;
    for (int32_t j = 0; j < 4; ++j) {
        for (int32_t i = 0; i < 4; ++i) {
            // The position is an odd multiple of one target texel plus half a pixel of the back
            // buffer. For i = 2 and j = 1 it is the seventh pair: 5/16 + 0.5/1280 = 0.31289 across
            // and 3/8 + 0.5/720 = 0.37569 down.
            EXPECT_NEAR(pairs[2 * (4 * j + i)], (2 * i + 1) / 16.0f + 0.5f / 1280.0f, 1e-6f);
            EXPECT_NEAR(pairs[2 * (4 * j + i) + 1], (2 * j + 1) / 8.0f + 0.5f / 720.0f, 1e-6f);
        }
    }
    mManager->Pop8x8Sample();
}

TEST_F(ShaderConstants, TheCombinedBlurWeighsItsTapsAndSpreadsThemRound) {
    ASSERT_NO_FATAL_FAILURE(MakeTarget(2, 64, 32));
    // The switch selects a fixed table of values in place of the lighting settings, so the numbers
    // below do not depend on the settings' defaults.
    gProtoShaderConstantTunables.mDebugCombinedBlur = true;
    ASSERT_TRUE(mManager->PushCombinedDOFVelocityBlur(2));
    // The debug path's values: width 0.8, deviation 4 and the rest as tabled.
    const COORD4* weights = NodeConstant(LastNode(), "gCombinedVelocityBlurWeights");
    ASSERT_NE(weights, nullptr);
    float expected[8];
    float sum = 0.0f;
    // These are Gaussian weights with a deviation of 4, so the divisor is 2 x 16 = 32. They are
    // divided by their sum below, which makes the eight weights add up to 1 and cancels the
    // constant factor.
    for (int32_t i = 0; i < 8; ++i)
        sum += expected[i] = std::exp(-i * i / 32.0f) / std::sqrt(2.0f * 3.14159265f * 16.0f);
    for (int32_t i = 0; i < 8; ++i) EXPECT_NEAR((&weights->x)[i], expected[i] / sum, 1e-6f) << i;
    const COORD4* offsets = NodeConstant(LastNode(), "gCombinedVelocityBlurOffsets");
    // The taps lie on a circle in steps of 45 degrees, with a radius of 0.8 texels. Dividing by
    // width and height separately keeps it round on a target that is not square: tap 2 is (0,
    // 0.8/32) = (0, 0.025).
    for (int32_t i = 0; i < 8; ++i) {
        EXPECT_NEAR((&offsets->x)[2 * i], 0.8f * std::cos(i * 3.14159265f / 4) / 64.0f, 1e-6f) << i;
        EXPECT_NEAR((&offsets->x)[2 * i + 1], 0.8f * std::sin(i * 3.14159265f / 4) / 32.0f, 1e-6f) << i;
    }
    ExpectCoord(NodeConstant(LastNode(), "gCombinedDOFBlurParameters"), {-0.5f, 0.7f, 15, 90}, "focus ranges");
    ExpectCoord(NodeConstant(LastNode(), "gDOFCameraBlurParameters"), {2, 0.2f, 0.001f, 0}, "camera blur");
    ExpectCoord(NodeConstant(LastNode(), "gVelocityParameters"), {10, 0.005f, 1.5f, 12.5f}, "velocity");
    ExpectCoord(NodeConstant(LastNode(), "gVelocityParameters2"), {1, 0, 0, 0}, "velocity 2");
    ExpectCoord(NodeConstant(LastNode(), "gQuantizedDepthParameters"), {0, 50, 0.02f, 0}, "depth");
    mManager->PopCombinedDOFVelocityBlur();

    // The settings' values, and the blur scale of the animated post effects.
    gProtoShaderConstantTunables.mDebugCombinedBlur = false;
    cAnimatedPostFXManager* postFX = cAnimatedPostFXManager::Create();
    // With the fixed blur switched off, the scale comes from the animated effects. It is set
    // before Evaluate, which picks up the settings, and it appears below as 0.6 in place of the
    // 0.2 seen above.
    gFixedCombinedCameraBlur = false;
    gCurrentLightingSettings.mCombinedCameraBlurScale = 0.6f;
    postFX->Evaluate(1.0f);
    ASSERT_TRUE(mManager->PushCombinedDOFVelocityBlur(2));
    ExpectCoord(NodeConstant(LastNode(), "gCombinedDOFBlurParameters"), {0, 3, 20, 100}, "focus ranges");
    ExpectCoord(NodeConstant(LastNode(), "gDOFCameraBlurParameters"), {2, 0.6f, 0.001f, 0}, "camera blur");
    mManager->PopCombinedDOFVelocityBlur();
    // The fixture resets the settings and tunables but not this flag, so the test puts it back
    // itself.
    gFixedCombinedCameraBlur = true;
    cAnimatedPostFXManager::Destroy();
}

TEST_F(ShaderConstants, PostSetsCarryToneMappingBloomColourGradingAndTheVignette) {
    cAnimatedPostFXManager* postFX = cAnimatedPostFXManager::Create();
    // Evaluate takes the saturation from the settings, so it has to be changed first.
    gCurrentLightingSettings.mSaturation = 0.5f;
    postFX->Evaluate(0.0f);
    MATRIX44 projection = MATRIX44::MakePerspective(60.0f, 1.5f, 0.5f, 100.0f);
    MATRIX44 previous;
    // The matrix starts as the identity. Its first row becomes (1, 0, 0, 4), which must arrive
    // unchanged as the previous view projection.
    previous.At(0, 3) = 4.0f;
    ASSERT_TRUE(mManager->PushPostFX(0.8f, 5, 4, 0.36f, 2.1f, 2, 0.3f, 0.05f, 1, 1.5f, projection, previous));
    // One call pushes two sets, the second on top of the first, so they are also popped in the
    // order FX2, FX1.
    const int32_t fx1 = LastNode() - 1;
    const int32_t fx2 = LastNode();
    EXPECT_EQ(NodeSet(fx1)->mCount, 8);
    ExpectCoord(NodeConstant(fx1, "gFinalCompositeParameters"), {1, 1.25f, 1.5f, 1}, "bloom scales");
    // The third value is the reciprocal square of the white level: 1 / (2 x 2) = 0.25. The others
    // are arguments passed through.
    ExpectCoord(NodeConstant(fx1, "gToneMapOptions"), {0.36f, 2.1f, 0.25f, 0.3f}, "tone map");
    ExpectCoord(NodeConstant(fx1, "gToneMapOptions2"), {0.05f, 1, 1.5f, 0}, "tone map 2");
    ExpectCoord(NodeConstant(fx1, "gBloomOptions"), {0.8f, 5, 4, 0}, "bloom");
    MATRIX44 colour;
    postFX->BuildColourMatrix(colour);
    const COORD4* rows = NodeConstant(fx1, "gColourMatrix");
    for (int32_t r = 0; r < 4; ++r)
        ExpectCoord(rows + r, COORD4(colour.At(r, 0), colour.At(r, 1), colour.At(r, 2), colour.At(r, 3)), "colour");
    // Half saturation mixes the luminance row and the identity equally. The red term is 0.299 x
    // 0.5 + 0.5 = 0.6495.
    EXPECT_NEAR(rows[0].x, 0.299f * 0.5f + 0.5f, 1e-6f);
    const COORD4* weights = NodeConstant(fx1, "gBlurSampleWeights");
    float sum = 0.0f;
    for (int32_t i = 0; i < 16; ++i) sum += (&weights->x)[i];
    // The sixteen weights must add up to 1, or the blur would brighten or darken the picture.
    EXPECT_NEAR(sum, 1.0f, 1e-5f);
    MATRIX44 inverse;
    GetInverseMatrix(projection, inverse);
    const COORD4* matrices = NodeConstant(fx2, "gInverseViewProjection");
    ExpectCoord(matrices, COORD4(inverse.At(0, 0), inverse.At(0, 1), inverse.At(0, 2), inverse.At(0, 3)), "inverse");
    ExpectCoord(NodeConstant(fx2, "gPreviousViewProjection"), {1, 0, 0, 4}, "previous");
    ExpectCoord(NodeConstant(fx2, "gVignetteParameters"), {1, 1, 0, 0}, "vignette, radius within its range");
    ExpectCoord(NodeConstant(fx2, "gVignetteColour"), {0, 0, 0, 0.4f}, "vignette colour");
    mManager->ReleaseSet(mManager->Pop(SCSID_POST_FX2));
    mManager->ReleaseSet(mManager->Pop(SCSID_POST_FX1));

    // While frozen the final composite keeps the bloom scales it sent last.
    gProtoShaderConstantTunables.mFreezeBloomScales = true;
    // The new scale of 9 must not show while the values are frozen: the composite below still
    // carries the 1 from the previous push.
    gCurrentLightingSettings.mBloom1Scale = 9.0f;
    ASSERT_TRUE(mManager->PushPostFX(0.8f, 5, 4, 0.36f, 2.1f, 2, 0.3f, 0.05f, 1, 1.5f, projection, previous));
    ExpectCoord(NodeConstant(LastNode() - 1, "gFinalCompositeParameters"), {1, 1.25f, 1.5f, 1}, "frozen");
    mManager->ReleaseSet(mManager->Pop(SCSID_POST_FX2));
    mManager->ReleaseSet(mManager->Pop(SCSID_POST_FX1));
    cAnimatedPostFXManager::Destroy();
}

TEST_F(ShaderConstants, TheMirrorMatrixMapsTheMirrorOntoTextureCoordinates) {
    const MATRIX44 matrix =
        cProtoShaderConstantManager::BuildMirrorTexCoordMatrix(COORD3(0, 0, 5), COORD3(0, 0, -1), 2.0f, 1.0f);
    // The mirror is 2 wide and 1 high around (0, 0, 5). Across, the coordinate is 0.5 - x/2, so x
    // = -1 gives 1; down, it is 0.5 - y, so y = 0.5 gives 0.
    const COORD4 corner = matrix.TransformCOORD4(COORD4(-1, 0.5f, 5, 1));
    ExpectCoord(&corner, {1, 0, 0, 1}, "corner");
    const COORD4 centre = matrix.TransformCOORD4(COORD4(0, 0, 5, 1));
    ExpectCoord(&centre, {0.5f, 0.5f, 0, 1}, "centre");
    const COORD4 behind = matrix.TransformCOORD4(COORD4(0, 0, 3, 1));
    // The third component is the distance from the mirror's plane along its normal: (3 - 5) x -1 =
    // 2. Points on the plane give 0.
    EXPECT_FLOAT_EQ(behind.z, 2.0f);
    // A mirror facing straight up has no right axis from the world's up: (0, 0, 1) stands in; a mirror
    // without size sends zeros rather than infinities.
    const MATRIX44 flat =
        cProtoShaderConstantManager::BuildMirrorTexCoordMatrix(COORD3(1, 2, 3), COORD3(0, 1, 0), 0, 0);
    for (float element : flat.m) EXPECT_TRUE(std::isfinite(element));
    // With a width of 0 the scale across is set to 0, where a plain division would give infinity.
    EXPECT_FLOAT_EQ(flat.At(0, 0), 0.0f);

    // Outside the mirror pass the mirror set is the render object's default matrix.
    Render().mDefaultMirrorMatrix.At(1, 3) = 7.0f;
    ASSERT_TRUE(mManager->PushMirror());
    // The second row is compared because that is where the marker 7 was put; finding it shows that
    // the render object's matrix was sent.
    ExpectCoord(NodeConstant(LastNode(), "gMirrorTexCoordMatrix") + 1, {0, 1, 0, 7}, "default matrix");
    mManager->PopMirror();
}

// The function is static and works on its arguments alone, so this test needs no render object.
TEST(ProtoLightManager, TheViewAngleAmbientIsEachChannelsQuadraticFormAlongTheNegatedView) {
    MATRIX44 red;
    MATRIX44 green;
    MATRIX44 blue;
    for (int32_t i = 0; i < 16; ++i) {
        // The matrices are deliberately not symmetric, so a formula that reads one triangle and
        // doubles it gives a different result from the full sum over sixteen entries.
        red.m[i] = 0.01f * i;
        green.m[i] = 0.02f * (15 - i);
        blue.m[i] = i % 3 == 0 ? 0.5f : -0.1f;
    }
    const COORD3 forward(0.0f, 3.0f, -4.0f);
    // The forward (0, 3, -4) has length 5. Normalised and negated it is (0, -0.6, 0.8), and the
    // fourth component is fixed at 1.
    const float n[4] = {0.0f, -0.6f, 0.8f, 1.0f};
    auto form = [&](const MATRIX44& m) {
        float sum = 0.0f;
        for (int32_t r = 0; r < 4; ++r)
            for (int32_t c = 0; c < 4; ++c) sum += n[r] * m.At(r, c) * n[c];
        return sum;
    };
    const COORD4 ambient = cProtoLightManager::ViewAngleAmbient(red, green, blue, forward);
    EXPECT_NEAR(ambient.x, form(red), 1e-5f);
    EXPECT_NEAR(ambient.y, form(green), 1e-5f);
    EXPECT_NEAR(ambient.z, form(blue), 1e-5f);
    EXPECT_FLOAT_EQ(ambient.w, 1.0f);
    // A zero forward has no length to divide by. The test asks only that the colour stays finite
    // and does not fix a value.
    const COORD4 still = cProtoLightManager::ViewAngleAmbient(red, green, blue, COORD3(0, 0, 0));
    EXPECT_TRUE(std::isfinite(still.x) && std::isfinite(still.y) && std::isfinite(still.z));
}

}  // namespace
