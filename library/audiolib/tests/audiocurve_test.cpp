// Parameter curves: nodes from the locked pool, the four segment shapes, looping, range mapping and
// ramps; the curve store read from text; sampled and legacy lookups.
#include "library/audiolib/common/audioparamcurve.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <limits>
#include <string>
#include <vector>

#include "library/audiolib/testing/audiotesting.h"
#include "library/systemlib/common/asyncfilesystem.h"
#include "library/systemlib/common/debug.h"
#include "library/systemlib/common/filesystem.h"
#include "library/systemlib/common/hash.h"
#include "library/systemlib/testing/testsupport.h"
#include "tools/audiodata/audiodata.h"

namespace {

// One node of a test curve. The type shapes the segment that starts at this node, so on the last
// node it plays no part unless another node follows.
struct tNode {
    int32_t mType;
    float mX;
    float mY;
};

// The results of AddNode are dropped. Give the nodes in rising x and with room in the pool, or the
// curve ends up shorter than the list without the test noticing here.
void AddNodes(cAudioParamCurve& curve, const std::vector<tNode>& nodes) {
    for (const tNode& node : nodes) curve.AddNode(node.mType, node.mX, node.mY);
}

// The store's line for a curve that is kept but not valid.
std::string NotValidLine(const char* name) {
    // The fixed text and the longest signed number together take about 130 characters, so 160
    // leaves room; longer wording would need a larger buffer, since snprintf cuts the line. The
    // hash is printed as signed, so one of 0x80000000 or more shows as negative.
    char line[160];
    std::snprintf(line, sizeof(line),
                  "Curve Store Warning: curve #%d is not valid (a point outside 0..1, or x not rising).  It stays "
                  "loaded, marked not valid.\n",
                  static_cast<int32_t>(HashName(name)));
    return line;
}

// Builds one curve block. By default PointCount matches the points given, and a count of zero or
// more replaces it, so a test can state a wrong one. A negative count means "use the real number",
// which is why the row for negative counts writes its text by hand.
std::string Block(const std::string& name, const std::vector<std::pair<float, float>>& points, int32_t count = -1) {
    std::string text = "{\nName " + name + "\nPointCount " +
                       std::to_string(count >= 0 ? count : static_cast<int32_t>(points.size())) + "\n";
    for (const auto& point : points) text += "Point " + std::to_string(point.first) + " " + std::to_string(point.second) + "\n";
    return text + "}\n";
}

TEST(AudioCurveTest, NodesAreRefusedOutOfOrderAndWhenThePoolIsEmpty) {
    tAudioTestPools pools;
    // Three slots are just enough: two for the first curve and one for the other, so the fourth
    // good node finds the pool empty.
    pools.mCurveNodes = 3;
    cAudioMessagingScope scope(pools);
    cAudioParamCurve curve;
    EXPECT_TRUE(curve.AddNode(AUDIO_CURVE_LINEAR, 0.0f, 0.0f));
    EXPECT_TRUE(curve.AddNode(AUDIO_CURVE_LINEAR, 0.5f, 1.0f));
    // The y differs, but x alone decides: an equal x is a duplicate and a smaller one, such as 0.3
    // after 0.5, is out of order. Each case has its own warning.
    EXPECT_FALSE(curve.AddNode(AUDIO_CURVE_LINEAR, 0.5f, 2.0f));
    EXPECT_EQ(scope.Log().CountOf("Warning: SFX - duplicate curve node in value!!!."), 1);
    EXPECT_FALSE(curve.AddNode(AUDIO_CURVE_LINEAR, 0.3f, 2.0f));
    EXPECT_EQ(scope.Log().CountOf("Warning: SFX - curve nodes not sorted!!!."), 1);
    // NaN compares false with every number, so tests for "equal" and "smaller" would both let it
    // in. It has to be refused as well, or later searches by x would break.
    EXPECT_FALSE(curve.AddNode(AUDIO_CURVE_LINEAR, std::numeric_limits<float>::quiet_NaN(), 2.0f));
    EXPECT_EQ(curve.CountNodes(), 2);
    EXPECT_EQ(GetAudioParamCurveNodePool()->GetLiveCount(), 2);  // refused nodes went back

    cAudioParamCurve other;
    EXPECT_TRUE(other.AddNode(AUDIO_CURVE_LINEAR, 0.0f, 0.0f));
    // Its x is in order, so the refusal is due to the pool alone: two nodes in curve and one in
    // other make three.
    EXPECT_FALSE(other.AddNode(AUDIO_CURVE_LINEAR, 1.0f, 0.0f));
    EXPECT_EQ(scope.Log().CountOf("Error: SFX out of curve nodes. Increase pool size."), 1);
    curve.ClearNodes();
    // ClearNodes gave back the two nodes of curve, and the one left belongs to other.
    EXPECT_EQ(GetAudioParamCurveNodePool()->GetLiveCount(), 1);
}

TEST(AudioCurveTest, EvaluationFollowsTheSegmentShapesAndLoops) {
    cAudioMessagingScope scope;
    struct tCase {
        const char* mName;
        std::vector<tNode> mNodes;
        bool mLooped;
        float mX;
        float mExpected;
    };
    // Looping takes x modulo the last node's x: 5 on a curve ending at 2 reads x 1, which gives
    // 0.5, and 4 reads x 0, the first node. A last node at x 0 leaves nothing to divide by and
    // gives the last value. Halfway, the power shape gives 1 - 0.5 * 0.5 = 0.75 in both
    // directions, the exponential fall e^-2.5 = 0.082085, and the logarithmic fall 1 - e^-2.5 =
    // 0.917915.
    const tCase cases[] = {
        {"no nodes", {}, false, 0.5f, 0.0f},
        {"one node before", {{0, 0.5f, 0.7f}}, false, -3.0f, 0.7f},
        {"one node after", {{0, 0.5f, 0.7f}}, true, 9.0f, 0.7f},
        {"linear", {{0, 0.0f, 0.0f}, {0, 2.0f, 1.0f}}, false, 0.5f, 0.25f},
        {"past the end", {{0, 0.0f, 0.0f}, {0, 2.0f, 1.0f}}, false, 5.0f, 1.0f},
        {"looped", {{0, 0.0f, 0.0f}, {0, 2.0f, 1.0f}}, true, 5.0f, 0.5f},
        {"looped to the first node", {{0, 0.0f, 0.3f}, {0, 2.0f, 1.0f}}, true, 4.0f, 0.3f},
        {"looped, last at 0", {{0, -1.0f, 0.0f}, {0, 0.0f, 1.0f}}, true, 5.0f, 1.0f},
        {"power falling", {{AUDIO_CURVE_POWER, 0.0f, 1.0f}, {0, 1.0f, 0.0f}}, false, 0.5f, 0.75f},
        {"power rising", {{AUDIO_CURVE_POWER, 0.0f, 0.0f}, {0, 1.0f, 1.0f}}, false, 0.5f, 0.75f},
        {"exponential falling", {{AUDIO_CURVE_EXPONENTIAL, 0.0f, 1.0f}, {0, 1.0f, 0.0f}}, false, 0.5f, 0.0820850f},
        {"logarithmic falling", {{AUDIO_CURVE_LOGARITHMIC, 0.0f, 1.0f}, {0, 1.0f, 0.0f}}, false, 0.5f, 0.9179150f},
        {"exponential flat", {{AUDIO_CURVE_EXPONENTIAL, 0.0f, 0.4f}, {0, 1.0f, 0.4f}}, false, 0.5f, 0.4f},
        {"unknown type is linear", {{9, 0.0f, 0.0f}, {0, 1.0f, 1.0f}}, false, 0.25f, 0.25f},
    };
    for (const tCase& test : cases) {
        cAudioParamCurve curve;
        curve.mLooped = test.mLooped;
        AddNodes(curve, test.mNodes);
        const float value = curve.Evaluate(test.mX);
        // Checked apart from the value so that a division by zero, which the flat segment and the
        // loop ending at 0 invite, shows up under its own message.
        EXPECT_TRUE(std::isfinite(value)) << test.mName;
        EXPECT_NEAR(value, test.mExpected, 1e-5f) << test.mName;
    }
}

TEST(AudioCurveTest, MapClampsTheInputAndScalesOntoTheOutputRange) {
    cAudioMessagingScope scope;
    struct tCase {
        float mInMin, mInMax, mOutMin, mOutMax, mInput, mExpected;
    };
    // The input is clamped to its range, scaled to 0..1, sent through the curve and spread over
    // the output range. In the first row 15 lies halfway from 10 to 20 and gives 50. An output
    // range may run backwards: 12.5 reads 0.25, and 100 + 0.25 * (0 - 100) is 75.
    const tCase cases[] = {
        {10.0f, 20.0f, 0.0f, 100.0f, 15.0f, 50.0f}, {10.0f, 20.0f, 0.0f, 100.0f, 40.0f, 100.0f},
        {10.0f, 20.0f, 0.0f, 100.0f, 0.0f, 0.0f},   {10.0f, 20.0f, 100.0f, 0.0f, 12.5f, 75.0f},
        {5.0f, 5.0f, 2.0f, 4.0f, 7.0f, 2.0f},  // a zero-width input range evaluates the curve at 0
    };
    for (const tCase& test : cases) {
        cAudioParamCurve curve;
        AddNodes(curve, {{0, 0.0f, 0.0f}, {0, 1.0f, 1.0f}});
        curve.mInputMin = test.mInMin;
        curve.mInputMax = test.mInMax;
        curve.mOutputMin = test.mOutMin;
        curve.mOutputMax = test.mOutMax;
        EXPECT_NEAR(curve.Map(test.mInput), test.mExpected, 1e-4f) << test.mInput;
    }
    // An object's first curve child maps its input; without one the input passes.
    cAudioObject owner;
    EXPECT_FLOAT_EQ(ValueThroughFirstCurve(owner, 0.3f), 0.3f);
    cAudioParamCurve* child = new cAudioParamCurve;
    AddNodes(*child, {{0, 0.0f, 1.0f}, {0, 1.0f, 0.0f}});
    // mInputMin is left at its default. The result 0.75 for 0.25 on a curve falling from 1 to 0
    // relies on that default being 0.
    child->mInputMax = child->mOutputMax = 1.0f;
    child->mOutputMin = 0.0f;
    owner.AddChild(child);
    EXPECT_FLOAT_EQ(ValueThroughFirstCurve(owner, 0.25f), 0.75f);
}

// The assert hook is a plain function pointer and cannot carry state, so the recorded expressions
// go into a global. A test must clear it before use.
std::vector<std::string> gAsserts;
void RecordAssert(const char* expression, const char*, int) { gAsserts.push_back(expression); }

TEST(AudioCurveTest, RampsTakeTwoLinearNodesAndReportLeakedOnes) {
    cAudioMessagingScope scope;
    int owner = 0;
    cAudioParamCurve ramp;
    // A ramp of zero length takes no nodes at all, so starting the next one on the same curve
    // leaks nothing.
    ramp.StartRamp(&owner, HashName("Speed"), 0.0f);
    EXPECT_TRUE(ramp.IsEmpty());
    ramp.StartRamp(&owner, HashName("Speed"), 2.0f);
    EXPECT_EQ(ramp.CountNodes(), 2);
    EXPECT_EQ(ramp.mInputScope, cAudioParamCurve::INPUT_SCOPE_TIME);
    EXPECT_EQ(ramp.mInputParam, HashName("Time"));
    EXPECT_EQ(ramp.mOutputParam, HashName("Speed"));
    EXPECT_EQ(ramp.mOwner, &owner);
    EXPECT_FLOAT_EQ(ramp.mDuration, 2.0f);
    // The nodes span 0..1 whatever the duration, which is kept apart in mDuration. Had they run to
    // 2.0, the value at 0.25 would be 0.125.
    EXPECT_FLOAT_EQ(ramp.Evaluate(0.25f), 0.25f);

    gAsserts.clear();
    // The hook is swapped for just the one call that is expected to assert, and put back before
    // the ASSERT_EQ below, which could leave the test early and keep the recorder installed for
    // later tests.
    const tAssertHook previous = gAssertHandler;
    gAssertHandler = &RecordAssert;
    // The ramp still holds its two nodes here, and starting again on a curve that is not empty is
    // what raises the assert.
    ramp.StartRamp(&owner, HashName("Gear"), 1.0f);
    gAssertHandler = previous;
    ASSERT_EQ(gAsserts.size(), 1u);
    EXPECT_NE(gAsserts[0].find("We're leaking nodes!!!"), std::string::npos);
    // The leaked nodes went back: only the ramp's two are taken.
    EXPECT_EQ(ramp.CountNodes(), 2);
    EXPECT_EQ(GetAudioParamCurveNodePool()->GetLiveCount(), 2);
}

TEST(AudioCurveTest, ACurveKeptPastItsPoolGivesNothingToTheNext) {
    // Made on the heap so that it outlives the first scope, whose pool its nodes are taken from.
    // It is deleted while a second pool is in place.
    cAudioParamCurve* kept = new cAudioParamCurve;
    {
        cAudioMessagingScope first;
        AddNodes(*kept, {{0, 0.0f, 0.0f}, {0, 1.0f, 1.0f}});
    }
    cAudioMessagingScope second;
    cAudioParamCurve live;
    AddNodes(live, {{0, 0.0f, 0.0f}, {0, 1.0f, 1.0f}});
    delete kept;
    // Two are the nodes of live. If kept handed its old nodes to the current pool, this count
    // would change, or the slots of live would be given out again while still in use.
    EXPECT_EQ(GetAudioParamCurveNodePool()->GetLiveCount(), 2);
    EXPECT_FLOAT_EQ(live.Evaluate(0.5f), 0.5f);
}

TEST(AudioCurveTest, TheStoreKeepsCurvesThatFailItsChecksButNotReady) {
    cAudioMessagingScope scope;
    const std::string beforeCount =
        "Curve Store Warning: Max points reached for curve or point count unspecified.  Ignoring Point.\n";
    const std::string wasted = "Curve Store Warning: used points less than point count.  Memory wasted.\n";
    struct tCase {
        const char* mName;
        std::string mText;
        bool mReady;
        int32_t mPoints;
        std::string mLog;  // a line the case logs once, or none
    };
    // Faults in the points themselves (outside 0..1, x equal or falling, not a number) leave the
    // curve not ready. Faults in the count mostly cost a point and a warning: a point ahead of
    // PointCount is dropped, and with two counts the first one stands. Keywords here are
    // case-sensitive, so "name" is unknown, and a curve with no PointCount at all is ready with 0
    // points.
    const tCase cases[] = {
        {"sound", Block("A", {{0.0f, 1.0f}, {0.5f, 0.5f}, {1.0f, 0.0f}}), true, 3, ""},
        {"x above 1", Block("A", {{0.0f, 1.0f}, {1.5f, 0.5f}}), false, 2, ""},
        {"y below 0", Block("A", {{0.0f, -0.5f}, {1.0f, 0.5f}}), false, 2, ""},
        {"x not rising", Block("A", {{0.5f, 1.0f}, {0.5f, 0.5f}}), false, 2, ""},
        {"fewer points than counted", Block("A", {{0.0f, 1.0f}}, 2), true, 1, wasted},
        {"more points than counted", Block("A", {{0.0f, 1.0f}, {1.0f, 0.0f}}, 1), true, 1, beforeCount},
        {"a point before the count", "{\nName A\nPoint 0 0\nPointCount 1\nPoint 1 1\n}\n", true, 1,
         "Curve Store Warning: Point specified before PointCount.  Ignoring Point.\n"},
        {"a second count", "{\nName A\nPointCount 1\nPointCount 3\nPoint 1 1\n}\n", true, 1,
         "Curve Store Warning: PointCount already declared as 1.  Ignoring new declaration of 3.\n"},
        // A count sizes the points only as far as the rest of the text can hold them.
        {"a count past the text", Block("A", {{0.0f, 1.0f}}, 100000), false, 0, beforeCount},
        {"a negative count", "{\nName A\nPointCount -2\nPoint 0 0\n}\n", false, 0, beforeCount},
        {"an unknown keyword", "{\nName A\nname B\n}\n", true, 0,
         "Curve Store Warning: Unrecognized Curve Store keyword: name\n"},
        {"not a number", "{\nName A\nPointCount 1\nPoint zero 0\n}\n", false, 1, ""},
        {"comments and quotes", "// curves\n{\nName \"A\" // the name\nPointCount 1\nPoint 0 0\n}\n", true, 1, ""},
    };
    for (const tCase& test : cases) {
        scope.Log().Clear();
        cAudioCurveStore store;
        // LoadText returns the number of curves kept, and a curve that is not valid is kept too,
        // so the answer is 1 in every row.
        EXPECT_EQ(store.LoadText(test.mText.data(), static_cast<int32_t>(test.mText.size())), 1) << test.mName;
        ASSERT_NE(store.GetCurve(0), nullptr) << test.mName;
        EXPECT_EQ(store.GetCurve(0)->mReady, test.mReady) << test.mName;
        EXPECT_EQ(store.GetCurve(0)->mCount, test.mPoints) << test.mName;
        EXPECT_EQ(store.GetCurve(0)->mNameHash, HashName("A")) << test.mName;
        if (!test.mLog.empty()) EXPECT_EQ(scope.Log().CountOf(test.mLog), 1) << test.mName;
        // The warning and the flag have to agree: one line when the curve is not ready, none when
        // it is.
        EXPECT_EQ(scope.Log().CountOf(NotValidLine("A")), test.mReady ? 0 : 1) << test.mName;
        EXPECT_EQ(scope.Log().CountOf("Curve Store loaded 1/32 entries."), 1) << test.mName;
    }

    // At most 32 curves, sorted by hash as signed values.
    std::string many;
    // Forty blocks against 32 places. Curves are taken in the order of the text, so Curve0 to
    // Curve31 stay, Curve7 is found below and Curve39 is not.
    for (int32_t i = 0; i < 40; ++i) many += Block("Curve" + std::to_string(i), {{0.0f, 0.0f}, {1.0f, 1.0f}});
    cAudioCurveStore store;
    scope.Log().Clear();
    EXPECT_EQ(store.LoadText(many.data(), static_cast<int32_t>(many.size())), cAudioCurveStore::MAX_CURVES);
    EXPECT_EQ(scope.Log().CountOf("Curve Store: Max entries (32) reached.  Remaining entries will be ignored.\n"), 1);
    EXPECT_EQ(scope.Log().CountOf("Curve Store loaded 32/32 entries."), 1);
    // The casts matter: as signed values, hashes from 0x80000000 up sort before the small ones,
    // and an unsigned comparison would fail here. Strictly less also rules out two entries with
    // one hash.
    for (int32_t i = 1; i < store.GetCount(); ++i)
        EXPECT_LT(static_cast<int32_t>(store.GetCurve(i - 1)->mNameHash), static_cast<int32_t>(store.GetCurve(i)->mNameHash));
    const tAudioSampledCurve* found = nullptr;
    EXPECT_EQ(store.FindCurveByName("Curve7", &found), 0);
    ASSERT_NE(found, nullptr);
    EXPECT_EQ(found->mNameHash, HashName("Curve7"));
    EXPECT_EQ(store.FindCurveByName("Curve39", &found), cAudioCurveStore::ERROR_DATA_NOT_FOUND);
    // The pointer still held Curve7 from the search before, so this shows that a miss resets it to
    // null.
    EXPECT_EQ(found, nullptr);
    EXPECT_EQ(store.FindCurveByName(nullptr, &found), cAudioCurveStore::ERROR_DATA_NOT_FOUND);
    // A null output pointer has an error code of its own, even though the curve exists.
    EXPECT_EQ(store.FindCurve(HashName("Curve7"), nullptr), cAudioCurveStore::ERROR_NO_OUTPUT);
    store.Clear();
    EXPECT_EQ(store.GetCount(), 0);
    EXPECT_EQ(store.FindCurveByName("Curve7", &found), cAudioCurveStore::ERROR_DATA_NOT_FOUND);
    // A missing file reads no curves.
    EXPECT_EQ(store.Load("no/such/folder/"), -1);
}

// The sample curve files as our audio data writer writes them: the game's "curves.txt" holds a curve
// whose points go back in x, and the tests' second file one curve more than the store holds.
TEST(AudioCurveTest, TheSampleCurveFilesLoadWithTheirFaultsTold) {
    cAudioMessagingScope scope;
    testsupport::cTempFolder folder;
    ASSERT_TRUE(audiodata::WriteSample(folder.Path()));
    // The store reads its file through the file system, so this has to exist before the first
    // Load. It is shut down at the end of the test.
    ASSERT_NE(CreateAsyncFileSystem(288), nullptr);
    const std::string audio = folder.Path() + "/data/audio/";
    const std::string full = "Curve Store: Max entries (32) reached.  Remaining entries will be ignored.\n";
    const struct {
        std::string mRoot;
        int32_t mLoaded;
        const char* mLoadedLine;
        int32_t mFullLines;
    } files[] = {{audio, 4, "Curve Store loaded 4/32 entries.", 0},
                 {audio + audiodata::FULL_CURVE_FOLDER, 32, "Curve Store loaded 32/32 entries.", 1}};
    for (const auto& file : files) {
        scope.Log().Clear();
        cAudioCurveStore store;
        EXPECT_EQ(store.Load(file.mRoot.c_str()), file.mLoaded) << file.mRoot;
        EXPECT_EQ(scope.Log().CountOf(file.mLoadedLine), 1) << file.mRoot;
        EXPECT_EQ(scope.Log().CountOf(full), file.mFullLines) << file.mRoot;
        EXPECT_EQ(scope.Log().CountOf(NotValidLine("StepDecay")), 1) << file.mRoot;
        // One fewer than loaded, since StepDecay is the one curve in each file that fails the
        // checks.
        EXPECT_EQ(store.GetReadyCount(), file.mLoaded - 1) << file.mRoot;
        const tAudioSampledCurve* curve = nullptr;
        ASSERT_EQ(store.FindCurveByName("StepDecay", &curve), 0) << file.mRoot;
        EXPECT_FALSE(curve->mReady);
        // Failing the checks does not remove points: all four stay in the curve, and just the
        // ready flag is off.
        EXPECT_EQ(curve->mCount, 4);
        ASSERT_EQ(store.FindCurveByName("CosineDecay", &curve), 0) << file.mRoot;
        EXPECT_TRUE(curve->mReady);
        // Exact equality holds because x 0 falls on the first point, so its y comes back without
        // interpolation.
        EXPECT_EQ(SampledCurveLookup(*curve, 0.0f), 1.0f);
    }
    cAudioCurveStore store;
    // The stores in the loop are gone by now, so the full file is read again to look for the
    // entries round the limit.
    ASSERT_EQ(store.Load(files[1].mRoot.c_str()), 32);
    const tAudioSampledCurve* curve = nullptr;
    EXPECT_EQ(store.FindCurveByName("Ramp32", &curve), 0);
    EXPECT_EQ(store.FindCurveByName("Ramp33", &curve), cAudioCurveStore::ERROR_DATA_NOT_FOUND) << "the 33rd";
    cFileSystem::Shutdown();
}

TEST(AudioCurveTest, SampledAndLegacyLookups) {
    cAudioMessagingScope scope;
    const std::string text = Block("Fall", {{0.0f, 1.0f}, {0.5f, 0.5f}, {1.0f, 0.2f}});
    cAudioCurveStore store;
    store.LoadText(text.data(), static_cast<int32_t>(text.size()));
    // A reference into the store: it holds while the store lives and is neither cleared nor loaded
    // again.
    const tAudioSampledCurve& fall = *store.GetCurve(0);
    struct tCase {
        float mX;
        float mExpected;
    };
    // Between points the value is interpolated: 0.75 lies halfway from 0.5 to 1, so y is halfway
    // from 0.5 to 0.2, which is 0.35. Outside the points the nearest end counts, 1.0 before the
    // first and 0.2 after the last.
    const tCase samples[] = {{0.5f, 0.5f}, {0.25f, 0.75f}, {0.75f, 0.35f}, {-1.0f, 1.0f}, {1.5f, 0.2f}, {1.0f, 0.2f}};
    for (const tCase& test : samples) EXPECT_NEAR(SampledCurveLookup(fall, test.mX), test.mExpected, 1e-5f) << test.mX;
    EXPECT_EQ(SampledCurveLookup(fall, std::numeric_limits<float>::quiet_NaN()), 0.0f);
    // A copy, so that switching the flag off does not affect the curve in the store, which the
    // legacy lookups below still need to be ready.
    tAudioSampledCurve notReady = fall;
    notReady.mReady = false;
    EXPECT_EQ(SampledCurveLookup(notReady, 0.5f), 0.0f);

    cLegacyCurveLookup lookup;
    lookup.mCurveName = HashName("Fall");
    lookup.mInputMin = 10.0f;
    lookup.mInputMax = 20.0f;
    lookup.mOutputMin = 0.0f;
    lookup.mOutputMax = 10.0f;
    float out = -1.0f;
    // The input range's width divides x, its minimum is not taken off: 15 reads the sample at 1.5.
    EXPECT_EQ(lookup.Lookup(&store, 15.0f, &out), 0);
    // The curve gives 0.2 past its end, and the output range 0..10 turns that into 2.
    EXPECT_NEAR(out, 2.0f, 1e-5f);
    // 5 lies below the input minimum of 10 and is still read, at 5 / 10 = 0.5, because the minimum
    // is not yet a threshold. With the flag set below, the same input is turned away.
    EXPECT_EQ(lookup.Lookup(&store, 5.0f, &out), 0);
    EXPECT_NEAR(out, 5.0f, 1e-5f);
    lookup.mInputMinIsThreshold = true;
    EXPECT_EQ(lookup.Lookup(&store, 5.0f, &out), cLegacyCurveLookup::RESULT_BELOW_THRESHOLD);
    EXPECT_EQ(lookup.Lookup(nullptr, 15.0f, &out), cLegacyCurveLookup::RESULT_FAILED);
    lookup.mCurveName = HashName("Missing");
    EXPECT_EQ(lookup.Lookup(&store, 15.0f, &out), cLegacyCurveLookup::RESULT_FAILED);
    char line[128];
    // The hash appears twice, signed and in hexadecimal, so both forms must come from the same
    // value.
    std::snprintf(line, sizeof(line), "Warning: LegacyCurveLookup could not find curve with hash = %d (0x%X)",
                  static_cast<int32_t>(HashName("Missing")), HashName("Missing"));
    EXPECT_EQ(scope.Log().CountOf(line), 1);
    lookup.mCurveName = 0xFFFFFFFFu;
    EXPECT_EQ(lookup.Lookup(&store, 15.0f, &out), cLegacyCurveLookup::RESULT_FAILED);
    lookup.mCurveName = HashName("Fall");
    // With the minimum also at 10 the range has no width to divide by. The name is set back to
    // Fall first, so the failure comes from the range and not from the search.
    lookup.mInputMax = 10.0f;
    EXPECT_EQ(lookup.Lookup(&store, 15.0f, &out), cLegacyCurveLookup::RESULT_FAILED);
}

}  // namespace
