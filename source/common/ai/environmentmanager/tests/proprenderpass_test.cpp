// The prop render pass's rules: which props are considered, at most 32 cached lights, the lit and
// shadow masks, the prop's own render against the instanced renderer, the streaming score, the walk
// over the slots and the volume debug view.
#include "source/common/ai/environmentmanager/proprenderpass.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <map>
#include <vector>

#include "library/systemlib/testing/testsupport.h"
#include "source/common/ai/environmentmanager/environmentmanager.h"
#include "source/common/ai/environmentmanager/prop.h"
#include "source/common/ai/environmentmanager/tests/testprops.h"
#include "source/common/core/tests/gametestworld.h"

namespace {

// Each row changes one thing from a prop that passes. 0x8000F carries the placed bit 0x80000 and
// the four set-up bits 0xF, and losing either one, or adding 0x100000 as in 0x18000F, drops the
// prop. RENDER_BYTE_ALL_LIGHTS stands in for visibility, while RENDER_BYTE_SKIP wins even over a
// visible prop.
TEST(PropRenderPass, OnlyPlacedReadyShownPropsAreConsidered) {
    struct {
        uint32_t mFlag, mFlag2;
        uint8_t mRenderByte;
        bool mVisible, mConsidered;
    } const cases[] = {
        {0, 0x8000F, 0, true, true},
        {0, 0x8000F, 0, false, false},
        {0, 0x8000F, RENDER_BYTE_ALL_LIGHTS, false, true},
        {0, 0x8000F, RENDER_BYTE_SKIP, true, false},
        {0, 0x0000F, 0, true, false},   // not placed
        {0, 0x80007, 0, true, false},   // not fully set up
        {0, 0x18000F, 0, true, false},  // hidden
        {0x80000000u, 0x8000F, 0, true, false},
    };
    for (const auto& c : cases) {
        tPropTransform transform;
        transform.mFlag = c.mFlag;
        transform.mFlag2 = c.mFlag2;
        EXPECT_EQ(IsPropConsideredForRender(transform, c.mRenderByte, c.mVisible), c.mConsidered)
            << std::hex << c.mFlag << " " << c.mFlag2 << " " << int(c.mRenderByte);
    }
}

TEST(PropRenderPass, TheCacheHoldsThirtyTwoLightsWithTheirMasks) {
    std::vector<tPassLight> lights(40);
    // Kind 4 is the filler: it gives neither a shadowing light nor the main light, so the two
    // masks and the main index checked below can come only from entries 0 and 3.
    for (size_t i = 0; i < lights.size(); ++i) lights[i] = {true, cPropLightCache::LIGHT_FLAG_PROPS, 4};
    lights[0] = {true, cPropLightCache::LIGHT_FLAG_PROPS, 1};
    lights[1] = {false, cPropLightCache::LIGHT_FLAG_PROPS, 1};  // disabled
    lights[2] = {true, 0, 1};                                   // lights no props
    lights[3] = {true, cPropLightCache::LIGHT_FLAG_PROPS, 3};
    cPropLightCache cache;
    // Fill packs the lights that pass. Entry 0 goes to cache place 0, entries 1 and 2 are skipped,
    // entry 3 goes to place 1, and entries 4 to 33 take the other thirty places. 38 lights
    // qualify, so the last six find no room.
    cache.Fill(lights.data(), static_cast<int32_t>(lights.size()));
    EXPECT_EQ(cache.GetCount(), cPropLightCache::MAX_LIGHTS);
    // With 32 lights every bit is set. A plain 1u << 32 would be undefined for a 32-bit value, so
    // the full cache is the count at which building this mask needs care.
    EXPECT_EQ(cache.GetAllLightsMask(), 0xFFFFFFFFu);
    EXPECT_EQ(cache.GetShadowingMask(), 0x1u);
    // The main light is told by its place in the cache, not in the pass's array. GetPassIndex
    // leads back: cache place 1 is pass light 3, because two lights before it were skipped.
    EXPECT_EQ(cache.GetMainLight(), 1);
    EXPECT_EQ(cache.GetPassIndex(1), 3);
}

// One bit per light: bit i of mContains says that light i reaches the box, and bit i of mShadowed
// that the box lies in its shadow region.
struct tLightWorld {
    uint32_t mContains = 0;
    uint32_t mShadowed = 0;
};

TEST(PropRenderPass, LightMasksTestEachLightAndKeepTheMainLightAwayWhenAsked) {
    const tPassLight lights[] = {{true, 2, 1}, {true, 2, 3}, {true, 2, 4}, {true, 2, 4}};
    cPropLightCache cache;
    cache.Fill(lights, 4);
    tLightWorld world{0b0111, 0b0001};
    tPropLightTests tests;
    // The callbacks capture nothing and find their answers through this pointer, so world has to
    // live as long as the masks are being computed.
    tests.mContext = &world;
    tests.mLightContainsBox = [](void* c, int32_t i) {
        // The shift binds tighter than the &, so this reads bit i alone.
        return (static_cast<tLightWorld*>(c)->mContains >> i & 1) != 0;
    };
    tests.mBoxInShadowRegion = [](void* c, int32_t i) {
        return (static_cast<tLightWorld*>(c)->mShadowed >> i & 1) != 0;
    };

    // Lights 0, 1 and 2 contain the box and light 3 does not. Light 0 also has it in its shadow
    // region, which moves its bit from the lit mask to the shadow mask: 0b0111 becomes 0b0110 lit
    // and 0b0001 shadowed.
    tPropLightMasks masks = ComputePropLightMasks(cache, 0, 0, tests);
    EXPECT_EQ(masks.mShadow, 0b0001u);
    EXPECT_EQ(masks.mLit, 0b0110u);
    masks = ComputePropLightMasks(cache, 0x200000, 0, tests);
    EXPECT_EQ(masks.mLit, 0b0100u);  // no main light
    // The all-lights byte overrides both the box tests and flag 0x200000: the main light's bit
    // comes back, and so does light 3, which does not contain the box. The shadow mask stays empty
    // although light 0 would have set it.
    masks = ComputePropLightMasks(cache, 0x200000, RENDER_BYTE_ALL_LIGHTS, tests);
    EXPECT_EQ(masks.mLit, 0b1111u);  // every light, untested
    EXPECT_EQ(masks.mShadow, 0u);
}

TEST(PropRenderPass, RenderPathFollowsTheFlagsOpacityAndMatrix) {
    const MATRIX44 matrix;
    // An empty lit mask ends the choice before the other inputs matter. After that a prop is
    // instanced unless it has no instanced model (-1) or carries 0x8000000 or 0x1. Flag 0x10000000
    // asks for the prop's own render only while the opacity is below 1, as the last two rows show.
    struct {
        uint32_t mLit, mFlag;
        int32_t mModel;
        float mOpacity;
        bool mMatrix;
        ePropRenderPath mPath;
    } const cases[] = {
        {0, 0, 3, 1.0f, true, ePropRenderPath::NONE},
        {1, 0, 3, 1.0f, true, ePropRenderPath::INSTANCED},
        {1, 0, -1, 1.0f, true, ePropRenderPath::OWN},
        {1, 0x8000000, 3, 1.0f, true, ePropRenderPath::OWN},
        {1, 0x1, 3, 1.0f, true, ePropRenderPath::OWN},
        {1, 0x10000000, 3, 0.5f, true, ePropRenderPath::OWN},
        {1, 0x10000000, 3, 1.0f, true, ePropRenderPath::INSTANCED},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ChoosePropRenderPath(c.mLit, c.mFlag, c.mModel, c.mOpacity, c.mMatrix ? &matrix : nullptr), c.mPath)
            << std::hex << c.mFlag;
    // The recorder is shared between tests. Clearing it first ties the assert to the call below,
    // and clearing it again afterwards keeps the expected assert out of later checks.
    testsupport::cAssertRecorder::Clear();
    EXPECT_EQ(ChoosePropRenderPath(1, 0, 3, 1.0f, nullptr), ePropRenderPath::NONE);
    EXPECT_TRUE(testsupport::cAssertRecorder::Saw("NULL != matrix_ptr"));
    testsupport::cAssertRecorder::Clear();
}

// The score is 10000 * (1 - distance / (reference * scale)), where the distance runs from the eye
// to the prop's surface. Nothing stops it at zero, so a prop beyond its reference gets a negative
// score and still ranks against others that are far away.
TEST(PropRenderPass, StreamingScoreFallsFromTenThousandAndSurvivesAZeroReference) {
    const tStreamingView straight;
    const COORD3 eye;
    EXPECT_EQ(ComputeStreamingDistanceScore(COORD3(0, 0, 0), 0.0f, 100.0f, eye, 200.0f, 0.5f, 1.0f, straight, 50.0f),
              10000);
    // 50 units against a reference of 100 at scale 1 is half way, hence 5000.
    EXPECT_EQ(ComputeStreamingDistanceScore(COORD3(0, 0, 50), 0.0f, 100.0f, eye, 200.0f, 0.5f, 1.0f, straight, 50.0f),
              5000);  // threshold above the base: scale B
    // The reference of 100 shrinks to 50 at scale 0.5, so 25 units are now half way and the score
    // is again 5000.
    EXPECT_EQ(ComputeStreamingDistanceScore(COORD3(0, 0, 25), 0.0f, 100.0f, eye, 10.0f, 0.5f, 1.0f, straight, 50.0f),
              5000);  // threshold below the base: scale A
    // A negative reference selects the last argument, 50. The distance is 60 less the radius 10,
    // also 50, and 1 - 50 / 50 gives 0.
    EXPECT_EQ(ComputeStreamingDistanceScore(COORD3(0, 0, 60), 10.0f, -1.0f, eye, 200.0f, 0.5f, 1.0f, straight, 50.0f),
              0);  // the default distance, less the radius
    EXPECT_EQ(ComputeStreamingDistanceScore(COORD3(0, 0, 300), 0.0f, 100.0f, eye, 200.0f, 0.5f, 1.0f, straight, 50.0f),
              -20000);
    // A reference of exactly zero cannot be divided by and is answered with 0. It does not select
    // the default as a negative one does, which here would have given 9000.
    EXPECT_EQ(ComputeStreamingDistanceScore(COORD3(0, 0, 5), 0.0f, 0.0f, eye, 200.0f, 0.5f, 1.0f, straight, 50.0f), 0);
    // 5e30 over 1e-30 is past the range of a float, so the ratio is infinite. The score has to be
    // bounded before it becomes an integer, since converting an infinite value is undefined.
    EXPECT_EQ(
        ComputeStreamingDistanceScore(COORD3(0, 0, 5e30f), 0.0f, 1e-30f, eye, 200.0f, 0.5f, 1.0f, straight, 50.0f),
        -1000000000);
    // With the forward factor 2, 25 units ahead weigh as 50 and score 5000, while 25 units behind
    // keep their length and score 7500.
    tStreamingView framed;
    framed.mSamples = 2;
    framed.mForwardFactor = 2.0f;
    EXPECT_EQ(ComputeStreamingDistanceScore(COORD3(0, 0, 25), 0.0f, 100.0f, eye, 200.0f, 0.5f, 1.0f, framed, 50.0f),
              5000);  // ahead counts twice
    EXPECT_EQ(ComputeStreamingDistanceScore(COORD3(0, 0, -25), 0.0f, 100.0f, eye, 200.0f, 0.5f, 1.0f, framed, 50.0f),
              7500);
}

TEST(PropRenderPass, ClosestPointOnSegmentClampsToItsEnds) {
    // Starting outside 0 to 1 makes the first check fail if the function leaves t unwritten.
    float t = -1.0f;
    COORD3 p = ClosestPointOnSegment(COORD3(5, 3, 0), COORD3(0, 0, 0), COORD3(10, 0, 0), t);
    EXPECT_FLOAT_EQ(t, 0.5f);
    EXPECT_FLOAT_EQ(p.x, 5.0f);
    // The projection gives t = -0.5 here and t = 5 in the next call. Both lie off the segment and
    // are pulled back to its nearer end.
    p = ClosestPointOnSegment(COORD3(-5, 0, 0), COORD3(0, 0, 0), COORD3(10, 0, 0), t);
    EXPECT_FLOAT_EQ(t, 0.0f);
    p = ClosestPointOnSegment(COORD3(50, 0, 0), COORD3(0, 0, 0), COORD3(10, 0, 0), t);
    EXPECT_FLOAT_EQ(t, 1.0f);
    EXPECT_FLOAT_EQ(p.x, 10.0f);
    // A segment of no length would divide zero by zero, so t is 0 and the start point is the
    // answer.
    p = ClosestPointOnSegment(COORD3(50, 0, 0), COORD3(1, 1, 1), COORD3(1, 1, 1), t);
    EXPECT_FLOAT_EQ(t, 0.0f);
    EXPECT_FLOAT_EQ(p.x, 1.0f);
}

TEST(PropRenderPass, VolumeDebugColoursAlphasAndFillRules) {
    EXPECT_FALSE(PlanEnvironmentVolumeDebug(0x1, 0, 0, 3, 14, 0.0f).mDraw);   // hidden
    // The second and third arguments share bit 0x2 here, which suppresses the volume. In the next
    // call 0x1 and 0x2 share nothing and it is drawn.
    EXPECT_FALSE(PlanEnvironmentVolumeDebug(0, 0x6, 0x2, 3, 14, 0.0f).mDraw);  // masked away
    // The last argument is a squared distance: 2499 lies just inside the 50 unit limit, whose
    // square is 2500, and 2500 itself is already too far.
    const tVolumeDebugDraw green = PlanEnvironmentVolumeDebug(0, 0x1, 0x2, 3, 14, 2499.0f);
    ASSERT_TRUE(green.mDraw);
    EXPECT_EQ(green.mFill[0], 0.0f);
    EXPECT_EQ(green.mFill[1], 1.0f);
    EXPECT_EQ(green.mFill[3], 0.3f);
    EXPECT_EQ(green.mOutlineAlpha, 0.1f);
    EXPECT_TRUE(green.mFilled);
    EXPECT_FALSE(green.mAxes);
    // Plain volumes fill only in context 14 and nearer than 50 units.
    EXPECT_FALSE(PlanEnvironmentVolumeDebug(0, 0, 0, 3, 14, 2500.0f).mFilled);
    EXPECT_FALSE(PlanEnvironmentVolumeDebug(0, 0, 0, 3, 13, 0.0f).mFilled);
    // Flag 0x8 fills the volume whatever the context and distance. Flag 0x4 below does so too and
    // adds the axes and the stronger outline.
    EXPECT_TRUE(PlanEnvironmentVolumeDebug(0x8, 0, 0, 3, 13, 9000.0f).mFilled);
    const tVolumeDebugDraw axes = PlanEnvironmentVolumeDebug(0x4, 0, 0, 9, 0, 9000.0f);
    EXPECT_TRUE(axes.mFilled);
    EXPECT_TRUE(axes.mAxes);
    EXPECT_EQ(axes.mOutlineAlpha, 0.3f);
    EXPECT_EQ(axes.mFill[0], 0.1f);  // any other type
    EXPECT_EQ(axes.mFill[1], 0.6f);
    EXPECT_EQ(PlanEnvironmentVolumeDebug(0, 0, 0, 6, 0, 0.0f).mFill[1], 0.4f);
}

// A pass whose answers are set per prop; it records what the walk drew.
class cFakeRenderTarget : public cPropRenderTarget {
public:
    // The tests fill this by position, so the order of the fields matters: visible, render byte,
    // model, in lights, in shadow. The default model -1 sends the prop to its own render.
    struct tPropSetUp {
        bool mVisible = true;
        uint8_t mRenderByte = 0;
        int32_t mModel = -1;
        bool mInLights = true;
        bool mInShadow = false;
    };
    struct tDrawn {
        cDynamicProp* mProp;
        bool mInstanced;
        uint32_t mLit;
        bool mSecondLight;
    };
    // The map's operator[] creates a default set-up for a prop that has none, so an unregistered
    // prop counts as visible and lit.
    bool IsPropVisible(const cDynamicProp& prop) override { return mSetUp[&prop].mVisible; }
    uint8_t GetRenderByte(const cDynamicProp& prop) override { return mSetUp[&prop].mRenderByte; }
    int32_t GetInstancedModel(const cDynamicProp& prop) override { return mSetUp[&prop].mModel; }
    const MATRIX44* GetRenderMatrix(const cDynamicProp&) override { return &mMatrix; }
    bool AreOcclusionQueriesOff() override { return false; }
    // The box holds the three minimums and then the three maximums, so 3 and 0 are the two ends on
    // x.
    int32_t QueryOcclusion(const float (&box)[6]) override {
        ++mQueries;
        mLastBoxWidth = box[3] - box[0];
        return 7;
    }
    // The light tests get a box but no prop, so they answer from mCurrent, which has to point at a
    // set-up before the walk reaches them.
    bool LightContainsBox(int32_t, const float (&)[6]) override { return mCurrent->mInLights; }
    bool BoxInShadowRegion(int32_t light, const float (&)[6]) override { return mCurrent->mInShadow && light == 0; }
    int32_t GetOwnLight() override { return 0; }
    bool FrustumContainsBox(const float (&)[6]) override { return true; }
    void SetSecondLight(bool on) override { mSecondLight = on; }
    // The second-light switch is copied at the moment of the draw, because the walk turns it on
    // and off between props.
    void DrawOwn(cDynamicProp& prop, uint32_t lit, int32_t) override { mDrawn.push_back({&prop, false, lit, mSecondLight}); }
    void SubmitInstanced(cDynamicProp& prop, int32_t, const MATRIX44&, uint32_t lit, int32_t) override {
        mDrawn.push_back({&prop, true, lit, mSecondLight});
    }
    std::map<const cDynamicProp*, tPropSetUp> mSetUp;
    // Points into mSetUp. Adding entries to a std::map does not move the existing ones, so the
    // pointer holds while the map grows.
    const tPropSetUp* mCurrent = nullptr;
    MATRIX44 mMatrix;
    int32_t mQueries = 0;
    float mLastBoxWidth = 0.0f;
    bool mSecondLight = false;
    std::vector<tDrawn> mDrawn;
};

// The light tests read the set-up of the prop being walked: the props' slots tell which.
class cSlotAwareTarget : public cFakeRenderTarget {
public:
    // This relies on the walk asking for a prop's render byte before it tests that prop's lights.
    // If the order changed, the light tests would answer for the previous prop.
    uint8_t GetRenderByte(const cDynamicProp& prop) override {
        mCurrent = &mSetUp[&prop];
        return mCurrent->mRenderByte;
    }
};

TEST(PropRenderPass, TheWalkLightsDrawsAndCountsEveryConsideredProp) {
    gametest::cGameWorld world;
    cEnvironmentManager manager(&world.Scene());
    cSlotAwareTarget pass;
    auto make = [&](const cFakeRenderTarget::tPropSetUp& setUp) {
        cDynamicProp* prop = testsupport::MakeNamedProp(manager, "prop", {1.0f, 2.0f, 3.0f});
        prop->mTransform->mFlag = 0;
        prop->mTransform->mFlag2 = 0x8000F;
        prop->GetDynamicTransform()->mBoundingRadius = 0.5f;
        pass.mSetUp[prop] = setUp;
        return prop;
    };
    // Invisible and outside both lights, yet considered and lit by both, since the all-lights byte
    // skips those tests. Model 5 sends it to the instanced renderer.
    cDynamicProp* allLights = make({false, RENDER_BYTE_ALL_LIGHTS, 5, false, false});
    make({false, 0, -1, true, false});  // not visible: left out
    cDynamicProp* own = make({true, 0, -1, true, false});
    cDynamicProp* unlit = make({true, 0, 5, false, false});
    cDynamicProp* shadowed = make({true, 0, -1, true, true});
    const tPassLight lights[2] = {{true, cPropLightCache::LIGHT_FLAG_PROPS, 0},
                                  {true, cPropLightCache::LIGHT_FLAG_PROPS, cPropLightCache::MAIN_LIGHT_KIND}};

    // The all-lights, own, unlit and shadowed props make four. The count is of props considered,
    // not of draws, which is why it differs from the three records below.
    EXPECT_EQ(RenderDynamicProps(manager, lights, 2, pass), 4);  // the unlit prop counts too
    EXPECT_EQ(pass.mQueries, 3);                                  // not for the all-lights prop
    // The box spans the bounding radius of 0.5 to each side of the prop.
    EXPECT_FLOAT_EQ(pass.mLastBoxWidth, 1.0f);
    ASSERT_EQ(pass.mDrawn.size(), 3u);
    EXPECT_EQ(pass.mDrawn[0].mProp, allLights);
    EXPECT_TRUE(pass.mDrawn[0].mInstanced);
    EXPECT_EQ(pass.mDrawn[0].mLit, 0x3u);
    EXPECT_EQ(pass.mDrawn[1].mProp, own);
    EXPECT_FALSE(pass.mDrawn[1].mInstanced);
    EXPECT_EQ(pass.mDrawn[1].mLit, 0x3u);
    EXPECT_FALSE(pass.mDrawn[1].mSecondLight);
    // Shadowed by the pass's own light inside the frustum: only the main light lights it, and the
    // render object draws it with its second light.
    EXPECT_EQ(pass.mDrawn[2].mProp, shadowed);
    EXPECT_EQ(pass.mDrawn[2].mLit, 0x2u);
    EXPECT_TRUE(pass.mDrawn[2].mSecondLight);
    // The walk has to switch the second light off again after the shadowed prop, or whatever is
    // drawn next would inherit it.
    EXPECT_FALSE(pass.mSecondLight);
    for (const auto& drawn : pass.mDrawn) EXPECT_NE(drawn.mProp, unlit);
}

// The manager's pass of the scene is the walk: what the walk considers the pass draws.
TEST(PropRenderPass, TheEnvironmentManagersPassDrawsThePropsTheWalkConsiders) {
    gametest::cGameWorld world;
    cEnvironmentManager manager(&world.Scene());
    cSlotAwareTarget pass;
    // The two props differ only in visibility, so the single draw below has to be the visible one.
    for (const bool visible : {true, false}) {
        cDynamicProp* prop = testsupport::MakeNamedProp(manager, "prop", {1.0f, 2.0f, 3.0f});
        prop->mTransform->mFlag = 0;
        prop->mTransform->mFlag2 = 0x8000F;
        pass.mSetUp[prop] = {visible, 0, -1, true, false};
    }
    const tPassLight light{true, cPropLightCache::LIGHT_FLAG_PROPS, cPropLightCache::MAIN_LIGHT_KIND};
    manager.RenderPass(pass, &light, 1);
    ASSERT_EQ(pass.mDrawn.size(), 1u);
    // The only light is cached at place 0, so its mask is bit 0 even though it is the main light.
    EXPECT_EQ(pass.mDrawn[0].mLit, 0x1u);
}

}  // namespace
