#include "library/audiolib/common/audioparams.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>

#include "library/audiolib/common/audiomessagehandler.h"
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

}  // namespace
