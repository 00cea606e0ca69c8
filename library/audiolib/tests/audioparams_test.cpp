#include "library/audiolib/common/audioparams.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "library/audiolib/common/audiomessagehandler.h"
#include "library/audiolib/common/audioparamcurve.h"
#include "library/audiolib/common/audiosfx.h"
#include "library/audiolib/testing/audiotesting.h"
#include "library/systemlib/common/hash.h"
#include "library/systemlib/common/memory.h"

namespace {

// A store read from definition text.
void LoadStore(const std::string& text, cAudioParamStore* store) {
    ASSERT_TRUE(cAudioObjectLoader().Load(text.data(), static_cast<int32_t>(text.size()), store)) << text;
}

std::string Hashed(const char* format, const char* name) {
    char line[160];
    std::snprintf(line, sizeof(line), format, static_cast<int32_t>(HashName(name)));
    return line;
}

TEST(AudioParams, BuiltInDefinitionsAnswerTheirNamesAndGenericOtherwise) {
    const struct {
        const char* mName;
        const char* mDefName;
        float mMin, mMax, mDefault;
    } cases[] = {
        {"Volume", "Volume", -100.0f, 12.0f, 0.0f},
        {"Priority", "Priority", 0.0f, 10.0f, 5.0f},
        {"Instances", "Instances", 0.0f, 256.0f, 16.0f},
        {"EffectiveRadius", "EffectiveRadius", 0.0f, 10000.0f, 30.0f},
        {"FilterScaler", "NormalScaler", 0.0f, 10.0f, 1.0f},
        {"SourceFilterRatio", "ReverbRatio", 0.0f, 10.0f, 0.0f},
        {"NormalScaler", "Generic", 0.0f, 1.0f, 0.0f},
        {"ActiveVoiceCount", "Generic", 0.0f, 1.0f, 0.0f},  // not reachable by the lookup
        {"Anything", "Generic", 0.0f, 1.0f, 0.0f},
    };
    for (const auto& c : cases) {
        const cAudioParamDef& def = BuiltInParamDef(HashName(c.mName));
        EXPECT_STREQ(def.mName, c.mDefName) << c.mName;
        EXPECT_EQ(def.mMin, c.mMin) << c.mName;
        EXPECT_EQ(def.mMax, c.mMax) << c.mName;
        EXPECT_EQ(def.mDefault, c.mDefault) << c.mName;
    }
}

TEST(AudioParams, TheStoreClampsIntoItsDefinitionsAndNotifiesOnlyRealChanges) {
    cAudioMessagingScope scope;
    cAudioMessageDispatcher dispatcher;
    ASSERT_TRUE(dispatcher.InitQueue(16));
    dispatcher.Start();
    struct tCounter : cAudioMessageHandler {
        void HandleMessage(cAudioMessage&) override { ++mHeard; }
        int32_t mHeard = 0;
    } watcher;
    dispatcher.RegisterHandler(&watcher);
    tParameterWatchPool pool;
    ASSERT_TRUE(pool.Create(2, MAP_AUDIO, 0, MEM_PERM));

    cAudioParamStore store;
    LoadStore(
        "cAudioParamStore Globals\n{\n"
        "cAudioParamDef Music\n{\nUnits = 3\nMin = -100\nMax = 12\nDefault = -6\n}\n"
        "cAudioParamDef Tension { Default = 0.25 }\n}\n",
        &store);
    tParameterWatch* watch = pool.Allocate();
    ASSERT_NE(watch, nullptr);
    watch->mWatcher = &watcher;
    watch->mParamHash = AUDIO_WATCH_ALL_PARAMS;
    watch->mPool = &pool;
    store.AddWatch(watch);

    EXPECT_EQ(store.GetCount(), 2);
    EXPECT_EQ(store.Get(HashName("Music")), -6.0f);
    ASSERT_NE(store.FindDef(HashName("Music")), nullptr);
    EXPECT_EQ(store.FindDef(HashName("Music"))->mUnits, 3);
    EXPECT_EQ(store.FindDef(HashName("Tension"))->mMax, 1.0f);  // a definition's range defaults to 0..1
    store.Set(HashName("Music"), 20.0f);
    EXPECT_EQ(store.Get(HashName("Music")), 12.0f);
    EXPECT_EQ(dispatcher.GetQueuedCount(), 1);
    store.Set(HashName("Music"), 12.0f);
    store.SetParamValue(HashName("Music"), 30.0f);  // the parameter part is the store's Set
    EXPECT_EQ(dispatcher.GetQueuedCount(), 1) << "no change, no notice";

    // Values that are not finite are refused, logged once per parameter, the stored value kept.
    for (float bad : {std::nanf(""), INFINITY, -INFINITY}) store.Set(HashName("Music"), bad);
    EXPECT_EQ(store.Get(HashName("Music")), 12.0f);
    EXPECT_EQ(dispatcher.GetQueuedCount(), 1);
    EXPECT_EQ(scope.Log().CountOf(Hashed("Warning: parameter (%d) refused a value that is not a finite number",
                                         "Music")),
              1);

    // A new name takes the unbounded range; an unknown one reads 0 with a warning.
    store.Set(HashName("Speed"), 5000.0f);
    EXPECT_EQ(store.GetParamValue(HashName("Speed")), 5000.0f);
    EXPECT_STREQ(store.FindDef(HashName("Speed"))->mName, "UnboundedGeneric");
    EXPECT_EQ(store.Get(HashName("Nothing")), 0.0f);
    EXPECT_EQ(scope.Log().CountOf(Hashed("Warning: Attempted to get non-existent parameter (%d)", "Nothing")), 1);
    float value = 1.0f;
    EXPECT_FALSE(store.Find(HashName("Nothing"), &value));
    EXPECT_EQ(store.FindDef(HashName("Nothing")), nullptr);

    // Remove resets and frees the slot; a second remove warns.
    store.Remove(HashName("Speed"));
    EXPECT_FALSE(store.Find(HashName("Speed"), &value));
    EXPECT_EQ(store.GetCount(), 2);
    store.Remove(HashName("Speed"));
    EXPECT_EQ(scope.Log().CountOf(Hashed("Warning: Attempted to remove non-existent parameter (%d)", "Speed")), 1);
    store.Reset(store.Add(HashName("Music")));
    EXPECT_FALSE(store.Find(HashName("Music"), &value)) << "a reset parameter has no name";
}

TEST(AudioParams, TheStoresCapacityIsCheckedAndAFullStoreRefusesNewNames) {
    cAudioMessagingScope scope;
    const std::string limit = "Error: Out of storage space! (2 param limit reached)";
    cAudioParamStore store;
    LoadStore(
        "cAudioParamStore S\n{\nMaxParams = 2\ncAudioParamDef A { }\ncAudioParamDef B { }\ncAudioParamDef C { }\n}\n",
        &store);
    EXPECT_EQ(store.GetCapacity(), 2);
    EXPECT_EQ(store.GetCount(), 2);
    float value = 0.0f;
    EXPECT_TRUE(store.Find(HashName("B"), &value));
    EXPECT_FALSE(store.Find(HashName("C"), &value));
    EXPECT_EQ(scope.Log().CountOf(limit), 1);
    store.Set(HashName("D"), 1.0f);
    EXPECT_EQ(scope.Log().CountOf(limit), 2);
    EXPECT_EQ(scope.Log().CountOf(Hashed("Warning: Attempted to set non-existent parameter (%d)", "D")), 1);

    // A capacity from text outside 0..4096 sizes nothing: refused, the default kept.
    for (const char* count : {"-1", "4097", "2000000000"}) {
        cAudioParamStore big;
        LoadStore(std::string("cAudioParamStore S\n{\nMaxParams = ") + count + "\n}\n", &big);
        EXPECT_EQ(big.GetCapacity(), cAudioParamStore::DEFAULT_CAPACITY) << count;
    }
}

// Lookups try the parameter found last, then the index: removals, resets and reused slots must not
// leave either answering for a name it no longer holds.
TEST(AudioParams, LookupsFollowTheIndexThroughRemovalsResetsAndReusedSlots) {
    cAudioMessagingScope scope;
    cAudioParamStore store;
    LoadStore("cAudioParamStore S\n{\nMaxParams = 4\n}\n", &store);
    const char* const names[] = {"A", "B", "C", "D"};
    for (int32_t i = 0; i < 4; ++i) store.Set(HashName(names[i]), static_cast<float>(i + 1));
    float value = 0.0f;
    EXPECT_EQ(store.Get(HashName("B")), 2.0f);
    store.Remove(HashName("B"));  // the last entry, "D", takes its place in the index
    EXPECT_FALSE(store.Find(HashName("B"), &value));
    EXPECT_EQ(store.Get(HashName("D")), 4.0f);
    EXPECT_EQ(store.Get(HashName("C")), 3.0f);
    store.Set(HashName("E"), 5.0f);  // the freed slot, under another name
    EXPECT_FALSE(store.Find(HashName("B"), &value));
    EXPECT_EQ(store.Get(HashName("E")), 5.0f);
    EXPECT_EQ(store.Get(HashName("A")), 1.0f);
    store.Reset(store.Add(HashName("A")));
    EXPECT_FALSE(store.Find(HashName("A"), &value)) << "found last, then reset";
    store.Remove(HashName("E"));
    store.Set(HashName("B"), 7.0f);  // back under its old name, with the value it is given now
    EXPECT_EQ(store.Get(HashName("B")), 7.0f);
    EXPECT_FALSE(store.Find(HashName("E"), &value));
    for (const char* name : {"C", "D"}) EXPECT_TRUE(store.Find(HashName(name), &value)) << name;
    EXPECT_EQ(store.GetCount(), 4);
}

// The name table beside the index: a store half full of names that share probe runs, taken through
// sets, removals, resets and reuse in a fixed pseudo-random order, must answer every name exactly as a
// plain model does. Reset parameters keep their slot under the name -1, the first answering for it.
TEST(AudioParams, TheNameTableFollowsRemovalsResetsAndReuseUnderLoad) {
    cAudioMessagingScope scope;
    constexpr int32_t CAPACITY = 64;
    cAudioParamStore store;
    LoadStore("cAudioParamStore S\n{\nMaxParams = 64\n}\n", &store);
    // Four times as many names as slots, so that over the run every part of the table is some name's
    // first probe, its end and the wrap round to its start among them.
    constexpr int32_t NAMES = 4 * CAPACITY;
    uint32_t names[NAMES];
    float model[NAMES];
    bool held[NAMES] = {};
    for (int32_t i = 0; i < NAMES; ++i) names[i] = HashName(("P" + std::to_string(i)).c_str());
    int32_t resets = 0;
    uint32_t seed = 12345u;
    const auto next = [&seed](uint32_t range) {
        seed = seed * 1664525u + 1013904223u;
        return (seed >> 8) % range;
    };
    for (int32_t step = 0; step < 4000; ++step) {
        const int32_t at = static_cast<int32_t>(next(NAMES));
        const uint32_t op = next(10);
        const int32_t count = store.GetCount();
        if (op < 6 && (held[at] || count < CAPACITY)) {
            const float value = static_cast<float>(step);
            store.Set(names[at], value);
            held[at] = true;
            model[at] = value;
        } else if (op < 8 && held[at]) {
            store.Remove(names[at]);
            held[at] = false;
        } else if (op == 8 && held[at]) {
            store.Reset(store.Add(names[at]));
            held[at] = false;
            ++resets;
        } else if (op == 9 && resets > 0) {
            store.Remove(0xFFFFFFFFu);  // frees the first reset parameter
            --resets;
        }
        float value = 0.0f;
        int32_t expected = resets;
        for (int32_t i = 0; i < NAMES; ++i) {
            ASSERT_EQ(store.Find(names[i], &value), held[i]) << "step " << step << " name " << i;
            if (!held[i]) continue;
            ++expected;
            ASSERT_EQ(value, model[i]) << "step " << step << " name " << i;
        }
        ASSERT_EQ(store.GetCount(), expected) << "step " << step;
        ASSERT_EQ(store.Find(0xFFFFFFFFu, &value), resets > 0) << "step " << step;
    }
    // Neither a full pool nor a name the store lost: nothing was logged.
    const std::vector<std::string> lines = scope.Log().Lines();
    EXPECT_TRUE(lines.empty()) << lines.front();
}

TEST(AudioParams, TheGlobalReaderAsksItsSourcesInOrder) {
    cAudioMessagingScope scope;
    float value = 0.0f;
    EXPECT_EQ(GetGlobalParam(HashName("Weather"), &value), -7) << "no reader";

    cAudioParamStore store;
    LoadStore("cAudioParamStore GlobalParams\n{\ncAudioParamDef Weather { Max = 4 Default = 2 }\n}\n", &store);
    struct tOverride : cAudioParamOverrideProvider {
        bool FindGlobalParam(uint32_t nameHash, float* out) const override {
            if (nameHash != HashName("Forced")) return false;
            *out = 9.0f;
            return true;
        }
    } provider;
    const cAudioTypedValue tableBool(true);
    const cAudioTypedValue tableInt(int32_t{3});
    cAudioMessage message(256);
    message.SetBool("IsRemote", true);
    message.SetFloat("Weather", 0.5f);
    {
        cAudioGlobalParams reader(&store);
        reader.SetOverrideProvider(&provider);
        reader.SetCurrentMessage(&message);
        EXPECT_TRUE(reader.AddSource(HashName("Night"), &tableBool));
        EXPECT_TRUE(reader.AddSource(HashName("Count"), &tableInt));
        EXPECT_TRUE(reader.AddSource(HashName("Forced"), &tableInt));
        EXPECT_FALSE(reader.AddSource(HashName("Night"), &tableInt)) << "a name is in the table once";
        const struct {
            const char* mName;
            int32_t mResult;
            float mValue;
        } cases[] = {
            {"Forced", 0, 9.0f},    // the override first
            {"IsRemote", 0, 1.0f},  // the current message's boolean
            {"Weather", 0, 0.5f},   // the message before the store
            {"Night", 0, 1.0f},     // the table's typed values
            {"Count", 0, 3.0f},
            {"Nothing", -7, -1.0f},
        };
        for (const auto& c : cases) {
            value = -1.0f;
            EXPECT_EQ(GetGlobalParam(HashName(c.mName), &value), c.mResult) << c.mName;
            EXPECT_EQ(value, c.mValue) << c.mName;
        }
        reader.SetCurrentMessage(nullptr);
        EXPECT_EQ(GetGlobalParam(HashName("Weather"), &value), 0);
        EXPECT_EQ(value, 2.0f) << "the store";
    }
    EXPECT_EQ(cAudioGlobalParams::Instance(), nullptr);
}

// A curve read from text, as a definition file gives it.
void LoadCurve(const std::string& keys, cAudioParamCurve* curve) {
    const std::string text = "cAudioParamCurve C\n{\n" + keys + "\n}\n";
    ASSERT_TRUE(cAudioObjectLoader().Load(text.data(), static_cast<int32_t>(text.size()), curve)) << keys;
}

TEST(AudioParamCurves, EvaluateReadsItsInputMapsItAndWritesTheSourcesOutput) {
    cAudioMessagingScope scope;
    cAudioParamCurve defaults;
    EXPECT_EQ(defaults.mInputScope, 1);
    EXPECT_EQ(defaults.mInputParam, HashName("Time"));
    EXPECT_EQ(defaults.mOutputParam, HashName("Volume"));
    EXPECT_TRUE(defaults.mIsRelative);
    EXPECT_EQ(defaults.mInputMax, 10.0f);
    EXPECT_EQ(defaults.mOutputMin, -100.0f);
    EXPECT_EQ(defaults.mOutputMax, 12.0f);

    const std::string onSpeed =
        "InputParam = Speed\nOutputParam = Out\nIsRelative = false\nOutputMin = 0\nOutputMax = 1\n"
        "Nodes = \"(0 0 0), (0 1 1)\"\n";
    cAudioParamStore source;
    // A looped curve from 0 runs round its input maximum: 1 and 5 give one output.
    cAudioParamCurve looped;
    LoadCurve(onSpeed + "Looped = true\nInputMax = 4", &looped);
    source.Set(HashName("Speed"), 1.0f);
    EXPECT_EQ(looped.Evaluate(&source, 0.0f), 0);
    const float atOne = source.Get(HashName("Out"));
    EXPECT_FLOAT_EQ(atOne, 0.25f);
    source.Set(HashName("Speed"), 5.0f);
    looped.Evaluate(&source, 0.0f);
    EXPECT_FLOAT_EQ(source.Get(HashName("Out")), atOne);

    // An output range given backwards still clamps between its bounds.
    cAudioParamCurve backwards;
    LoadCurve("OutputParam = Out\nIsRelative = false\nInputMax = 1\nOutputMin = 1\nOutputMax = 0\n"
              "Nodes = \"(0 0 2), (0 1 2)\"",
              &backwards);
    backwards.Evaluate(&source, 0.5f);
    EXPECT_EQ(source.Get(HashName("Out")), 0.0f);

    // A relative curve multiplies "Amplitude" and adds to any other output.
    const struct {
        const char* mOutput;
        float mCurrent;
        float mExpected;
    } relative[] = {{"Amplitude", 0.5f, 0.2f}, {"Gain", -6.0f, -5.6f}};
    for (const auto& c : relative) {
        cAudioParamCurve curve;
        LoadCurve(std::string("OutputParam = ") + c.mOutput +
                      "\nInputMax = 1\nOutputMin = 0\nOutputMax = 1\nNodes = \"(0 0 0.4), (0 1 0.4)\"",
                  &curve);
        source.Set(HashName(c.mOutput), c.mCurrent);
        EXPECT_EQ(curve.Evaluate(&source, 0.5f), 0) << c.mOutput;
        EXPECT_FLOAT_EQ(source.Get(HashName(c.mOutput)), c.mExpected) << c.mOutput;
    }

    // A global input without the parameter gives the lookup's error and writes nothing.
    cAudioParamCurve global;
    LoadCurve("InputScope = 0\nInputParam = Weather\nOutputParam = Out\nNodes = \"(0 0 1), (0 1 1)\"", &global);
    source.Set(HashName("Out"), 0.5f);
    EXPECT_EQ(global.Evaluate(&source, 0.0f), -7);
    EXPECT_EQ(source.Get(HashName("Out")), 0.5f);

    // Apply writes the unlooped, unrelative output into the message; a source-object input has no
    // source there.
    cAudioParamCurve onTime;
    LoadCurve("OutputParam = Fade\nInputMax = 1\nOutputMin = 0\nOutputMax = 1\nNodes = \"(0 0 0), (0 1 1)\"", &onTime);
    cAudioMessage message(257);
    EXPECT_TRUE(onTime.Apply(message, 0.75f));
    EXPECT_FLOAT_EQ(message.GetFloat("Fade", -1.0f), 0.75f);
    EXPECT_FALSE(looped.Apply(message, 1.0f));
}

TEST(AudioParamCurves, TimeCurvesFinishAtTheirLastNodeAndTheNodeTextIsChecked) {
    cAudioMessagingScope scope;
    cAudioParamCurve onTime;
    LoadCurve("InputMax = 10\nNodes = \"(0 0 0), (3 0.5 1)\"", &onTime);
    const struct {
        float mT;
        bool mFinished;
    } times[] = {{4.9f, false}, {5.0f, true}, {50.0f, true}};
    for (const auto& c : times) EXPECT_EQ(onTime.IsFinished(c.mT), c.mFinished) << c.mT;
    cAudioParamCurve empty;
    EXPECT_TRUE(empty.IsFinished(0.0f));
    cAudioParamCurve onSpeed;
    LoadCurve("InputParam = Speed", &onSpeed);
    EXPECT_FALSE(onSpeed.IsFinished(1e9f));

    const struct {
        const char* mNodes;
        int32_t mKept;
        const char* mWarning;
    } texts[] = {
        {"(0 0 0), (0 0.5 0.5), (0 0.5 1), (0 1 1)", 3, "Warning: SFX - duplicate curve node in value!!!."},
        {"(0 0 0), (0 0.5 0.5), (0 0.2 1)", 2, "Warning: SFX - curve nodes not sorted!!!."},
        {"(1 0 0), (2 0.5 1), (x 1 1), (0 2 2)", 2, nullptr},  // stops at the first item not a number
        {"(0 0 0) (0 1 1)", 2, nullptr},
    };
    for (const auto& c : texts) {
        scope.Log().Clear();
        cAudioParamCurve curve;
        LoadCurve(std::string("Nodes = \"") + c.mNodes + "\"", &curve);
        EXPECT_EQ(curve.CountNodes(), c.mKept) << c.mNodes;
        if (c.mWarning != nullptr) EXPECT_EQ(scope.Log().CountOf(c.mWarning), 1) << c.mNodes;
    }
    // Setting the nodes again gives the old ones back first.
    cAudioParamCurve twice;
    LoadCurve("Nodes = \"(0 0 0), (0 1 1)\"\nNodes = \"(0 0 0)\"", &twice);
    EXPECT_EQ(twice.CountNodes(), 1);
    EXPECT_EQ(GetAudioParamCurveNodePool()->GetLiveCount(), 2 + 1) << "the destroyed curves gave theirs back";
}

TEST(AudioParamCurves, APathCurveBindsToItsOwnPathOnly) {
    cAudioMessagingScope scope;
    cAudioSceneGraph graph;
    const std::string text =
        "cAudioSceneObject SceneGraph\n{\n"
        "cAudioParamStore GlobalParams\n{\ncAudioParamDef Speed { Max = 10 Default = 2 }\n}\n"
        "cAudioScenario Cars\n{\n"
        "cAudioParamCurve Bound\n{\nInputScope = 2\nInputPath = \"SceneGraph:GlobalParams\"\nInputParam = Speed\n"
        "OutputParam = Out\nIsRelative = false\nInputMax = 10\nOutputMin = 0\nOutputMax = 1\n"
        "Nodes = \"(0 0 0), (0 1 1)\"\n}\n"
        "cAudioParamCurve Pathless\n{\nInputScope = 2\nInputParam = Speed\nOutputParam = Out\n}\n"
        "}\n}\n";
    ASSERT_TRUE(graph.LoadFromText(text.data(), static_cast<int32_t>(text.size())));
    cAudioObject* store = graph.FindByPath("SceneGraph:GlobalParams");
    ASSERT_NE(store, nullptr);
    auto* bound = static_cast<cAudioParamCurve*>(graph.FindByRootedPath("SceneGraph/Cars/Bound"));
    auto* pathless = static_cast<cAudioParamCurve*>(graph.FindByPath("SceneGraph/Cars/Pathless"));
    ASSERT_NE(bound, nullptr);
    ASSERT_NE(pathless, nullptr);
    EXPECT_EQ(bound->GetInputSource(), store);
    // The curve loaded after another's path does not take it: no source, no output.
    EXPECT_EQ(pathless->GetInputSource(), nullptr);
    cAudioParamStore target;
    EXPECT_EQ(bound->Evaluate(&target, 0.0f), 0);
    EXPECT_FLOAT_EQ(target.Get(HashName("Out")), 0.2f);
    target.Set(HashName("Out"), 0.9f);
    EXPECT_EQ(pathless->Evaluate(&target, 0.0f), 0);
    EXPECT_FLOAT_EQ(target.Get(HashName("Out")), 0.9f);

    // Paths: a text of 256 characters or more names nothing; only "SceneGraph" and "Mixer" root one.
    const std::string longPath = "SceneGraph/Cars/" + std::string(240, 'x');
    EXPECT_EQ(graph.FindByPath(longPath.c_str()), nullptr);
    EXPECT_EQ(scope.Log().CountOf("cAudioSceneGraph - path of 256 characters names nothing"), 1);
    EXPECT_EQ(graph.FindByRootedPath("Elsewhere:GlobalParams"), nullptr);
    EXPECT_EQ(graph.FindByRootedPath(":GlobalParams"), nullptr);
    EXPECT_EQ(graph.FindByRootedPath("Mixer:SFX_Player"), nullptr) << "no mixer";
}

}  // namespace
