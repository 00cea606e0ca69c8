// The light manager on the null device: ids and pools, flicker curves, the lights' sets and the lit sets
// read back from the set registry, light list validity, the double-buffered local SH set, the debug light
// through a level, and the probe blend of a character.
#include "source/common/render/protolightmanager.h"

#include <gtest/gtest.h>

#include <cmath>

#include "library/renderlib/common/renderobject.h"
#include "library/renderlib/common/shaderconstantset.h"
#include "library/renderlib/testing/rendertesting.h"
#include "library/systemlib/common/hash.h"
#include "library/systemlib/common/memorynanny.h"
#include "library/systemlib/common/timer.h"
#include "library/systemlib/testing/testsupport.h"
#include "library/systemlib/tests/memtestheap.h"
#include "platform/window/window.h"
#include "source/common/render/lightingsettings.h"

namespace {

using testsupport::cAssertRecorder;

// Colour and base colour start equal, so a test can tell a flickered colour from its source. The
// components differ from each other and from the parameter 2 and range 6, which shows up a value
// sent in the wrong place.
tLightDesc Light(uint32_t hash, int32_t flicker = FLICKER_NONE, const COORD3& position = COORD3(1, 2, 3)) {
    tLightDesc desc;
    desc.mNameHash = hash;
    desc.mPosition = position;
    desc.mBaseColour = COORD4(0.5f, 0.25f, 1.0f, 0.75f);
    desc.mColour = desc.mBaseColour;
    desc.mParameter = 2.0f;
    desc.mRange = 6.0f;
    desc.mFlickerType = flicker;
    return desc;
}

MATRIX44 Filled(float value) {
    MATRIX44 m;
    for (float& v : m.m) v = value;
    return m;
}

// The lighting settings, the debug light and the global SH matrices are program-wide variables, so
// they are set to known values before each test. The settings and the debug light are reset again
// afterwards so that nothing leaks into the next test.
class LightManager : public ::testing::Test {
protected:
    void SetUp() override {
        gCurrentLightingSettings = cLightingSettings();
        gProtoLightDebug = tProtoLightDebug();
        for (MATRIX44& m : gGlobalSHMatrices) m = Filled(0.0f);
        cDrawRender* render = nullptr;
        ASSERT_NO_FATAL_FAILURE(rendertesting::CreateNullDisplayRender(640, 360, &render));
        // The recorder is cleared last, so the assert counts in the tests start from zero whatever
        // the device creation reported.
        cAssertRecorder::Clear();
    }
    void TearDown() override {
        DestroyRenderObject();
        cSubmitRender::Instance().Clear();
        window::SelectDriver(window::eDriver::Automatic);
        gCurrentLightingSettings = cLightingSettings();
        gProtoLightDebug = tProtoLightDebug();
        cAssertRecorder::Clear();
    }
    static cShaderConstantSetStack& Stack() { return *cSubmitRender::Instance().GetShaderConstantSetStack(); }
    static const cShaderConstantSet* Set(int32_t handle) { return Stack().GetManager().GetSet(handle); }
    static int32_t Index(const char* name) {
        return cSubmitRender::Instance().GetShaderConstantNameRegistry()->FindConstantIndex(HashTextCrc(name));
    }
    // The data of the set's n-th pair naming the constant; null when there is none.
    static const COORD4* Pair(int32_t handle, const char* name, int32_t nth = 0) {
        const cShaderConstantSet* set = Set(handle);
        // The && stops at a pair with another name, so nth counts down on matching pairs alone.
        // With nth = 1 the first match compares 1 with 0 and leaves 0, and the second match is
        // returned.
        for (uint16_t i = 0; set != nullptr && i < set->mCount; ++i)
            if (set->mPairs[i].mConstant == Index(name) && nth-- == 0) return set->mPairs[i].mData;
        return nullptr;
    }
};

// ---- Flicker ----

TEST(FlickerCurves, PeriodsAndKeysFollowTheCurves) {
    struct tCase {
        int32_t mType;
        float mPhase;
        float mIntensity;
    };
    // Each row gives a curve type, a phase and the intensity expected there. The phases 1.0 for
    // type 1 and 1.97 for type 2 equal those curves' periods, so the end point itself still has to
    // evaluate.
    const tCase cases[] = {
        {1, 0.0f, 0.0f},   {1, 0.03f, 2.0f},  {1, 0.08f, 1.0f}, {1, 0.53f, 2.0f}, {1, 1.0f, 0.0f},
        {2, 0.17f, 1.57f}, {2, 0.85f, 1.01f}, {2, 1.4f, 0.0f},  {2, 1.435f, 1.0f}, {2, 1.97f, 0.0f},
        {3, 0.0f, 2.0f},   {3, 0.185f, 1.0f}, {3, 0.45f, 0.0f},
    };
    for (const tCase& c : cases) {
        float intensity = -1.0f;
        ASSERT_TRUE(EvaluateFlicker(c.mType, c.mPhase, &intensity)) << c.mType << " " << c.mPhase;
        EXPECT_NEAR(intensity, c.mIntensity, 1e-4f) << c.mType << " " << c.mPhase;
    }
    EXPECT_FLOAT_EQ(GetFlickerPeriod(1), 1.0f);
    EXPECT_FLOAT_EQ(GetFlickerPeriod(2), 1.97f);
    EXPECT_FLOAT_EQ(GetFlickerPeriod(3), 0.5f);
    // Types outside 1 to 3 have no curve and report a period of 0, which a caller must not divide
    // by.
    for (int32_t type : {0, 4, -1}) EXPECT_EQ(GetFlickerPeriod(type), 0.0f) << type;
    // A phase past the period (1.5 for type 1) or a type without a curve returns false and must
    // leave the output alone, so the 7 has to survive both calls.
    float untouched = 7.0f;
    EXPECT_FALSE(EvaluateFlicker(1, 1.5f, &untouched));
    EXPECT_FALSE(EvaluateFlicker(0, 0.5f, &untouched));
    EXPECT_EQ(untouched, 7.0f);
}

TEST_F(LightManager, FlickerWrapsRestartsAndScalesTheColourButNotItsAlpha) {
    cProtoLightManager manager(8);
    SeedRand(FLICKER_RANDOM_STREAM, 1234);
    // The stream's next number is worked out before AddLight draws it. The light's starting phase
    // must be that number modulo 1000, in thousandths of the one-second period: a draw of 4321
    // would start it at 0.321.
    const uint32_t first = RandomStep(GetRandState(FLICKER_RANDOM_STREAM));
    const int32_t id = manager.AddLight(Light(1, 1));
    ASSERT_EQ(id, 0);
    EXPECT_FLOAT_EQ(manager.GetLight(id)->mFlickerPhase, static_cast<float>(first % 1000u) * 1.0f * 0.001f);
    struct tCase {
        float mStart;
        float mStep;
        float mPhase;  // expected, -1 for a restart at a random point
    };
    // A sum past the period wraps: 0.9 + 0.18 = 1.08 becomes 0.08, and 29.5 + 0.4 = 29.9 becomes
    // 0.9. The sums 30.1 and -0.1 are expected to restart at a random phase instead.
    const tCase cases[] = {{0.0f, 0.03f, 0.03f}, {0.9f, 0.18f, 0.08f}, {29.5f, 0.4f, 0.9f},
                           {29.9f, 0.2f, -1.0f}, {0.1f, -0.2f, -1.0f}};
    for (const tCase& c : cases) {
        manager.GetLightForUpdate(id)->mFlickerPhase = c.mStart;
        // The prediction has to come before AnimateLight, which moves the stream on when it
        // restarts the phase.
        const uint32_t next = RandomStep(GetRandState(FLICKER_RANDOM_STREAM));
        manager.AnimateLight(id, c.mStep);
        const float expected = c.mPhase >= 0.0f ? c.mPhase : static_cast<float>(next % 1000u) * 0.001f;
        EXPECT_NEAR(manager.GetLight(id)->mFlickerPhase, expected, 1e-4f) << c.mStart << " + " << c.mStep;
    }
    // At phase 0.03 the curve gives 2: red, green and blue double, alpha stays; the set is rebuilt.
    manager.GetLightForUpdate(id)->mFlickerPhase = 0.0f;
    manager.AnimateLight(id, 0.03f);
    const tLightDesc& light = *manager.GetLight(id);
    EXPECT_NEAR(light.mColour.x, 1.0f, 1e-4f);
    EXPECT_NEAR(light.mColour.z, 2.0f, 1e-4f);
    EXPECT_FLOAT_EQ(light.mColour.w, 0.75f);
    // The test has not asked for a constant set, so finding one here shows that animating the
    // light built it.
    const int32_t set = manager.GetLightConstantSet(0, id);
    ASSERT_NE(set, -1);
    const COORD4* values = Pair(set, "gPointLight0Parameters");
    ASSERT_NE(values, nullptr);
    // The second row carries the colour with the range in place of alpha: green is 0.25 x 2 = 0.5,
    // and w is the range 6 and not the alpha 0.75.
    EXPECT_NEAR(values[1].y, 0.5f, 1e-4f);
    EXPECT_FLOAT_EQ(values[1].w, 6.0f);
}

// ---- Ids, pools and sets ----

TEST_F(LightManager, IdsComeFromThePoolAndInactiveOnesChangeNothing) {
    cProtoLightManager manager(2);
    const int32_t a = manager.AddLight(Light(11));
    const int32_t b = manager.AddLight(Light(22));
    EXPECT_EQ(a, 0);
    EXPECT_EQ(b, 1);
    const tLightRecord* record = manager.GetLightRecord(a);
    ASSERT_NE(record, nullptr);
    // A new light has no constant set and no build frame yet, and both are marked with -1. The set
    // is made later, by BuildLightConstantSet or by the animation.
    EXPECT_EQ(record->mState, -2);
    EXPECT_EQ(record->mConstantSet, -1);
    EXPECT_EQ(record->mFrame, -1);
    // The pool of two is full, so the third light gets -1 and raises one assert. The same count of
    // 1 is checked again further down, which shows that the calls on inactive ids raise none.
    EXPECT_EQ(manager.AddLight(Light(33)), -1);
    EXPECT_EQ(cAssertRecorder::Count(), 1u);
    EXPECT_EQ(manager.FindLight(22), b);

    // Removing an id that is not active, or one outside the pool, leaves the pool as it was.
    for (int32_t id : {5, -1, 0xFFF, 4095}) {
        manager.RemoveLight(id);
        manager.SetLightColour(id, 1, 1, 1, 1);
        EXPECT_EQ(manager.BuildLightConstantSet(id), -1) << id;
        EXPECT_EQ(manager.GetLightConstantSet(0, id), -1) << id;
    }
    manager.RemoveLight(a);
    // The second removal of the same id must not lower the count again or free the id twice, or
    // two later lights could share one record.
    manager.RemoveLight(a);
    EXPECT_EQ(manager.GetLightCount(), 1);
    EXPECT_TRUE(manager.IsLightActive(b));
    EXPECT_EQ(manager.FindLight(11), -1);
    // The freed id is handed out again, so an id kept after its light was removed may come to name
    // a different light.
    EXPECT_EQ(manager.AddLight(Light(44)), a);
    EXPECT_EQ(cAssertRecorder::Count(), 1u);

    manager.Clear();
    EXPECT_EQ(manager.GetLightCount(), 0);
    EXPECT_EQ(manager.FindLight(22), -1);
}

// The level's unload clears the manager inside the level's memory region: the clear empties the table
// the manager was made with, outside that region, and neither frees it nor makes a new one there.
TEST_F(LightManager, AClearEmptiesTheTableItWasMadeWithInPlace) {
    // What a first clear makes once for the whole program (the draw wait's own state) is made before
    // the test's heap, as the game makes it long before a level's unload.
    {
        cProtoLightManager first(1);
        first.Clear();
    }
    memtest::cScopedPrimaryHeap heap(1 << 20);
    cMemoryNanny::Init();
    const int32_t before = cMemoryNanny::RegisterRegion("Back End", false);
    const int32_t level = cMemoryNanny::RegisterRegion("Level", false);
    cMemoryNanny::EnterGlobalRegion(before);
    {
        // The manager is made while the first region is current and cleared while the level's
        // region is. Memory the clear allocated would therefore land in the level's region and
        // still be there when that region ends.
        cProtoLightManager manager(4);
        manager.AddLight(Light(11));
        manager.AddLight(Light(22));
        cMemoryNanny::EnterGlobalRegion(level);
        manager.Clear();
        EXPECT_EQ(manager.FindLight(22), -1);
        EXPECT_EQ(manager.GetLightCount(), 0);
        // Ending the region must raise no assert, which the count of 0 on the next line checks.
        cMemoryNanny::EndGlobalRegion(level);
        EXPECT_EQ(cAssertRecorder::Count(), 0u);
        // Still a table for the next level's lights.
        const int32_t id = manager.AddLight(Light(33));
        EXPECT_EQ(manager.FindLight(33), id);
    }
    // The manager's block has closed by now, so its table is freed while its region and the test
    // heap still exist.
    cMemoryNanny::EndGlobalRegion(before);
    cMemoryNanny::Reset();
}

TEST_F(LightManager, ACapacityAbove4095IsRefusedSoNoIdLooksLikeNoLight) {
    cProtoLightManager manager(5000);
    EXPECT_EQ(manager.GetMaxLights(), MAX_POINT_LIGHTS);
    // 0xFFF and 0x1FFF both have their low twelve bits set and read as no light. The highest id of
    // a full pool must stay below that pattern, which is why the requested 5000 is cut to
    // MAX_POINT_LIGHTS.
    EXPECT_TRUE(IsNoLightId(0xFFF));
    EXPECT_TRUE(IsNoLightId(0x1FFF));
    EXPECT_FALSE(IsNoLightId(MAX_POINT_LIGHTS - 1));
    EXPECT_EQ(cProtoLightManager(-3).GetMaxLights(), 0);
}

TEST_F(LightManager, TheLightSetSendsPositionParameterColourAndRange) {
    cProtoLightManager manager(4);
    const int32_t steady = manager.AddLight(Light(1));
    const int32_t set = manager.BuildLightConstantSet(steady);
    ASSERT_NE(set, -1);
    int32_t frame = -7;
    EXPECT_EQ(manager.GetLightConstantSet(0, steady, &frame), set);
    EXPECT_EQ(frame, static_cast<int32_t>(cSubmitRender::Instance().GetFrameNumber()));
    // The first argument selects what is returned: 0 gives the set, 1 the frame it was built in,
    // and the 2 tried here gives -1.
    EXPECT_EQ(manager.GetLightConstantSet(1, steady), frame);
    EXPECT_EQ(manager.GetLightConstantSet(2, steady), -1);
    const COORD4* values = Pair(set, "gPointLight0Parameters");
    ASSERT_NE(values, nullptr);
    const COORD4 expected[2] = {{1, 2, 3, 2}, {0.5f, 0.25f, 1.0f, 6.0f}};
    for (int32_t i = 0; i < 2; ++i) {
        EXPECT_FLOAT_EQ(values[i].x, expected[i].x);
        EXPECT_FLOAT_EQ(values[i].w, expected[i].w);
    }
    // A new colour reaches the record (which the set refers to) but builds no new set.
    manager.SetLightColour(steady, 0.1f, 0.2f, 0.3f, 1.0f);
    EXPECT_EQ(manager.GetLightConstantSet(0, steady), set);
    // The pointer was taken before the colour changed, so reading 0.2 through it shows that the
    // set refers to the light's own data. The w stays the range 6 although the new alpha is 1.
    EXPECT_FLOAT_EQ(values[1].y, 0.2f);
    EXPECT_FLOAT_EQ(values[1].w, 6.0f);
}

TEST_F(LightManager, LitSetsDependOnBlendForceAndTheNumberOfLights) {
    cProtoLightManager manager(4);
    const int32_t sets[3] = {manager.BuildLightConstantSet(manager.AddLight(Light(1))),
                             manager.BuildLightConstantSet(manager.AddLight(Light(2, FLICKER_NONE, COORD3(9, 9, 9)))),
                             -1};
    MATRIX44 zero[3] = {Filled(0.0f), Filled(0.0f), Filled(0.0f)};
    MATRIX44 two[3] = {Filled(2.0f), Filled(2.0f), Filled(2.0f)};
    manager.SetSHContext(0, COORD3(), zero);
    manager.SetSHContext(1, COORD3(), two);

    EXPECT_EQ(manager.GetLitSet(0.0f, sets, 0, nullptr, false), -1);
    // With one light and no SH blend, the light's own set is returned and no merged set is built.
    EXPECT_EQ(manager.GetLitSet(0.0f, sets, 1, nullptr, false), sets[0]);
    const int32_t merged = manager.GetLitSet(0.0f, sets, 2, nullptr, false);
    ASSERT_NE(merged, -1);
    EXPECT_EQ(Set(merged)->mCount, 2);
    EXPECT_EQ(Pair(merged, "gSHMatrices"), nullptr);
    // Both lights are stored under the same constant name, so the second is told apart by its
    // order in the set; its x is 9 from the position (9, 9, 9).
    EXPECT_FLOAT_EQ(Pair(merged, "gPointLight0Parameters", 1)->x, 9.0f);

    struct tCase {
        float mBlend;
        bool mForce;
        bool mBuffer;
        float mValue;
    };
    // The contexts are filled with 0 and 2, so the expected value is twice the blend: 0.25 gives
    // 0.5 and 1 gives 2. A blend of 0 would send no SH matrices, but the force flag sends them
    // with the value 0.
    const tCase cases[] = {{0.25f, false, false, 0.5f}, {0.25f, false, true, 0.5f}, {0.0f, true, false, 0.0f},
                           {1.0f, false, true, 2.0f}};
    for (const tCase& c : cases) {
        // With a caller's buffer the set keeps a pointer to these rows, so they have to live until
        // the last read of the set in this pass.
        COORD4 rows[12];
        // The count passed is 3 while the third handle is -1. That entry is skipped, so the set
        // ends with one SH pair and two light pairs.
        const int32_t lit = manager.GetLitSet(c.mBlend, sets, 3, c.mBuffer ? &rows : nullptr, c.mForce);
        ASSERT_NE(lit, -1) << c.mBlend;
        EXPECT_EQ(Set(lit)->mCount, 3) << "the SH matrices and the two light sets";
        const COORD4* sh = Pair(lit, "gSHMatrices");
        ASSERT_NE(sh, nullptr);
        // The twelve rows are three matrices of four rows, so row 11 belongs to the last one.
        // Checking its final value shows that the blend reached the end of the third matrix.
        EXPECT_FLOAT_EQ(sh[11].w, c.mValue) << c.mBlend;
        if (c.mBuffer) {
            EXPECT_EQ(sh, &rows[0]) << "the set refers to the caller's rows";
        }
        EXPECT_NE(Pair(lit, "gPointLight0Parameters", 1), nullptr);
    }
}

TEST_F(LightManager, PairsBeyondEightAreDropped) {
    cProtoLightManager manager(16);
    int32_t sets[9];
    for (int32_t i = 0; i < 9; ++i) sets[i] = manager.BuildLightConstantSet(manager.AddLight(Light(100 + i)));
    COORD4 rows[12] = {};
    // Nine light sets and the SH matrices would make ten pairs. The set must stop at eight by
    // itself, without running into the assert for too many pairs.
    const int32_t set = manager.BuildSHSet(rows, sets, 9, true);
    ASSERT_NE(set, -1);
    EXPECT_EQ(Set(set)->mCount, 8);
    EXPECT_EQ(cAssertRecorder::Count(), 0u) << "no pair overflow reaches the set";
}

TEST_F(LightManager, LightListsAndPropRecordsUseTheOneActiveTest) {
    cProtoLightManager manager(4);
    const int32_t light = manager.AddLight(Light(1));
    const int32_t gone = manager.AddLight(Light(2));
    manager.RemoveLight(gone);
    const int32_t probe = manager.AddSHProbe(COORD3(), gGlobalSHMatrices);
    struct tCase {
        tLightList mList;
        bool mValid;
    };
    // A row holds the light count, the light id and the probe id. With a count of 0 the light id
    // is not looked at, so a removed light passes there, while a probe id other than -1 has to be
    // active whatever the count is.
    const tCase cases[] = {
        {{0, -1, -1}, true},       {{1, light, -1}, true},     {{1, gone, -1}, false},
        {{0, gone, probe}, true},  {{0, -1, 200}, false},      {{0, -1, probe}, true},
        {{3, light, -1}, true},    {{1, 0xFFF, -1}, false},    {{1, light, 999}, false},
    };
    for (const tCase& c : cases)
        EXPECT_EQ(manager.IsLightListValid(c.mList), c.mValid)
            << c.mList.mCount << " " << c.mList.mLightId << " " << c.mList.mProbeId;
    // Only as many entries as the count says are examined: 1 sees the active light and passes, 2
    // reaches the removed one and fails. A count of 5 is more than the three entries here and is
    // refused.
    const int32_t record[3] = {light, gone, -1};
    EXPECT_TRUE(manager.CheckLightList(1, record));
    EXPECT_FALSE(manager.CheckLightList(2, record));
    EXPECT_TRUE(manager.CheckLightList(0, record));
    EXPECT_FALSE(manager.CheckLightList(5, record));
}

TEST_F(LightManager, ProbesComeFrom384HandlesAndInactiveOnesChangeNothing) {
    cProtoLightManager manager(1);
    int32_t last = -1;
    for (int32_t i = 0; i < MAX_SH_PROBES; ++i) last = manager.AddSHProbe(COORD3(i, 0, 0), gGlobalSHMatrices);
    EXPECT_EQ(last, MAX_SH_PROBES - 1);
    EXPECT_EQ(manager.AddSHProbe(COORD3(), gGlobalSHMatrices), -1);
    EXPECT_EQ(cAssertRecorder::Count(), 1u);
    manager.RemoveSHProbe(7);
    // Removing handle 7 twice and handle 500, which lies outside the pool, must together lower the
    // count by one.
    manager.RemoveSHProbe(7);
    manager.RemoveSHProbe(500);
    EXPECT_EQ(manager.GetProbeCount(), MAX_SH_PROBES - 1);
    EXPECT_EQ(manager.GetSHProbe(7), nullptr);
    // Handle 8 still finds its own probe after 7 has gone, so a removal does not shift the other
    // handles.
    EXPECT_EQ(manager.GetSHProbe(8)->mPosition.x, 8.0f);
    EXPECT_EQ(manager.GetSHProbe(8)->mConstantSet, -1);
}

TEST_F(LightManager, TheLocalSHSetIsRebuiltOnlyWhenTheGlobalLightingChanges) {
    cProtoLightManager manager(1);
    gCurrentLightingSettings.mSHRenderMatrixRed = Filled(0.5f);
    manager.Update(0.0f);
    manager.PrepareLocalSHSet(0);
    const int32_t first = manager.GetLocalSHSet();
    const int32_t copy = manager.GetLocalSHCopy();
    ASSERT_NE(first, -1);
    EXPECT_EQ(Pair(first, "gSHMatrices"), manager.GetLocalSHRows(copy));
    EXPECT_FLOAT_EQ(manager.GetLocalSHRows(copy)[0].x, 0.5f);
    // The lighting is unchanged, so this update and prepare must hand back the same set and the
    // same copy.
    manager.Update(0.0f);
    manager.PrepareLocalSHSet(14);
    EXPECT_EQ(manager.GetLocalSHSet(), first);
    EXPECT_EQ(manager.GetLocalSHCopy(), copy);
    gCurrentLightingSettings.mSHRenderMatrixRed = Filled(0.25f);
    manager.Update(0.0f);
    manager.PrepareLocalSHSet(14);
    // New lighting goes into the other of the two copies, numbered 0 and 1 as the 1 - copy below
    // shows. The first copy keeps its 0.5, since a set already handed out still points at it.
    EXPECT_NE(manager.GetLocalSHCopy(), copy);
    EXPECT_FLOAT_EQ(manager.GetLocalSHRows(copy)[0].x, 0.5f) << "the previous frame's copy stays alive";
    EXPECT_FLOAT_EQ(manager.GetLocalSHRows(1 - copy)[0].x, 0.25f);
    EXPECT_EQ(manager.GetContextChangeFrame(), static_cast<int32_t>(cSubmitRender::Instance().GetFrameNumber()));
}

TEST_F(LightManager, ViewAngleAmbientIsTheQuadraticFormAlongTheNegatedForward) {
    MATRIX44 red = Filled(0.0f), green = Filled(0.0f), blue = Filled(0.0f);
    // The forward (0, 0, -2) is normalised and negated to n = (0, 0, 1) with a fourth component of
    // 1. Red is then 0.5 x 1 x 1, green sums its two mirrored entries to 0.5, and blue depends on
    // n.x alone and is 0.
    red.At(3, 3) = 0.5f;
    green.At(2, 3) = green.At(3, 2) = 0.25f;  // 2 x 0.25 x n.z
    blue.At(0, 0) = 1.0f;
    const COORD4 ambient = cProtoLightManager::ViewAngleAmbient(red, green, blue, COORD3(0, 0, -2));
    EXPECT_FLOAT_EQ(ambient.x, 0.5f);
    EXPECT_FLOAT_EQ(ambient.y, 0.5f);
    EXPECT_FLOAT_EQ(ambient.z, 0.0f);
    EXPECT_FLOAT_EQ(ambient.w, 1.0f);
}

// ---- Probe blending ----

TEST_F(LightManager, TheProbeBlendTakesTheFirstTargetAtOnceAndMixesLaterOnes) {
    cProtoLightManager world(1);
    MATRIX44 one[3] = {Filled(1.0f), Filled(1.0f), Filled(1.0f)};
    MATRIX44 three[3] = {Filled(3.0f), Filled(3.0f), Filled(3.0f)};
    const int32_t a = world.AddSHProbe(COORD3(1, 0, 0), one);
    const int32_t b = world.AddSHProbe(COORD3(2, 0, 0), three);
    const int64_t second = SecondsToTicks(1.0f);

    tSHProbeBlend blend;
    EXPECT_EQ(blend.mTarget, -1);
    EXPECT_FLOAT_EQ(blend.mCurrent.mMatrices[0].At(3, 3), 0.41664f);
    EXPECT_FLOAT_EQ(blend.mSource.mMatrices[1].At(3, 3), 0.47987f);
    EXPECT_FLOAT_EQ(blend.mCurrent.mMatrices[2].At(1, 3), 0.12858f);
    blend.Update(world, 5 * second);
    EXPECT_FLOAT_EQ(blend.mCurrent.mMatrices[0].At(3, 3), 0.41664f) << "no target: nothing";

    blend.SetTarget(a, 10 * second);
    // The first target leaves the start time at 0, so at ten seconds the blend counts as long
    // finished and the next update takes the probe whole instead of mixing it with the default
    // lighting.
    EXPECT_EQ(blend.mStartTime, 0);
    blend.Update(world, 10 * second);
    EXPECT_FLOAT_EQ(blend.mCurrent.mMatrices[0].m[0], 1.0f);
    EXPECT_FLOAT_EQ(blend.mCurrent.mPosition.x, 1.0f);

    struct tCase {
        float mAt;  // seconds after the change
        float mValue;
    };
    blend.SetTarget(b, 20 * second);
    // The blend from 1 to 3 takes one second: half a second gives 2, a quarter gives 1.5, and a
    // time before the start is held at 1. The quarter comes after the half to show that each value
    // follows from the elapsed time and does not build on the previous update.
    for (const tCase& c : {tCase{-3.0f, 1.0f}, tCase{0.5f, 2.0f}, tCase{0.25f, 1.5f}}) {
        blend.Update(world, 20 * second + SecondsToTicks(c.mAt));
        EXPECT_NEAR(blend.mCurrent.mMatrices[2].m[5], c.mValue, 1e-3f) << c.mAt;
        EXPECT_FLOAT_EQ(blend.mCurrent.mPosition.x, 1.0f) << "the position waits for the end";
    }
    // A change mid-blend starts from the lighting of that moment (1.5).
    blend.SetTarget(a, 21 * second);
    EXPECT_NEAR(blend.mSource.mMatrices[0].m[0], 1.5f, 1e-3f);
    // Half a second into the new blend the value lies halfway between the saved 1.5 and the
    // target's 1, at 1.25.
    blend.Update(world, 21 * second + SecondsToTicks(0.5f));
    EXPECT_NEAR(blend.mCurrent.mMatrices[0].m[0], 1.25f, 1e-3f);
    blend.Update(world, 23 * second);
    EXPECT_FLOAT_EQ(blend.mCurrent.mMatrices[0].m[0], 1.0f);
    // A target the world does not hold keeps the current lighting.
    blend.SetTarget(300, 30 * second);
    // Handle 300 was not added to this world. Two seconds is past the end of a blend, yet the
    // lighting must stay at 1.
    blend.Update(world, 32 * second);
    EXPECT_FLOAT_EQ(blend.mCurrent.mMatrices[0].m[0], 1.0f);
}

}  // namespace
