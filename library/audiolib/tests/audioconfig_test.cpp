// The audio configuration's keys and pools, the data objects' key readers, asset references and
// typed values from text.
#include "library/audiolib/common/audioconfig.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "library/audiolib/common/audioengine.h"
#include "library/audiolib/common/audioparamcurve.h"
#include "library/audiolib/testing/audiotesting.h"
#include "library/systemlib/common/hash.h"

namespace {

// Returns the loader's result instead of asserting, so that a test can put ASSERT_TRUE in its own
// body and stop there when the text does not load. The text must hold the whole block, class name
// and braces included.
bool Load(const std::string& text, cAudioObject* into) {
    return cAudioObjectLoader().Load(text.data(), static_cast<int32_t>(text.size()), into);
}

// Given a const char*, the parameter is a temporary string that dies at the end of the full
// expression. Use the span inside the call it is written in and do not store it.
cTextSpan Span(const std::string& text) { return cTextSpan(text.data(), static_cast<int32_t>(text.size())); }

TEST(AudioConfigTest, TheConfigurationReadsItsKeysWithoutCaseAndKeepsItsDefaults) {
    cAudioMessagingScope scope;
    cAudioConfig defaults;
    EXPECT_EQ(defaults.mMaxSfxs, 256);
    EXPECT_EQ(defaults.mMaxAudioParamCurveNodes, 512);
    EXPECT_FALSE(defaults.mEnableCurveStore);

    cAudioConfig config;
    // The keys mix lower, upper and camel case on purpose, and UnknownKey must not make the load
    // fail.
    ASSERT_TRUE(Load("cAudioConfig Game\n{\nmaxsfxs = 0\nMaxSfxTracks = 4230\nMAXSAMPLES = 2961\n"
                     "MaxTrackModifierVolumeEnvelopes = 96\nMaxSfxTrackParamCurves = 384\n"
                     "MaxAudioParamCurveNodes = 2048\nMaxStreams = 16\nMaxParamWatcherRecords = 12\n"
                     "EnableCurveStore = true\nUnknownKey = 5\nSKU = 3\n}\n",
                     &config));
    // The default is 256, so this shows that a zero written in the text is taken as a value and
    // not as "not set".
    EXPECT_EQ(config.mMaxSfxs, 0);
    EXPECT_EQ(config.mMaxSfxTracks, 4230);
    EXPECT_EQ(config.mMaxSamples, 2961);
    EXPECT_EQ(config.mMaxTrackModifierVolumeEnvelopes, 96);
    EXPECT_EQ(config.mMaxSfxTrackParamCurves, 384);
    EXPECT_EQ(config.mMaxAudioParamCurveNodes, 2048);
    EXPECT_EQ(config.mMaxStreams, 16);
    EXPECT_EQ(config.mMaxParamWatcherRecords, 12);
    EXPECT_TRUE(config.mEnableCurveStore);
    EXPECT_FALSE(config.mEnableRemoteLink);  // no key switches it
    EXPECT_EQ(config.GetSku(), 3);            // the base's key
}

TEST(AudioConfigTest, PoolsAreLoggedAndMadeOnlyAboveZero) {
    tAudioTestPools pools;
    // The scope is asked for no curve nodes, so a node pool found below was made by
    // CreateAudioConfigPools. With nodes of its own the scope would spoil the null check in the
    // {0, 0} row.
    pools.mCurveNodes = 0;
    cAudioMessagingScope scope(pools);
    struct tCase {
        int32_t mCurves;
        int32_t mNodes;
    };
    const tCase cases[] = {{384, 2048}, {0, 0}};
    for (const tCase& test : cases) {
        // Both rows look for lines of the same form, so the log is emptied to make each count
        // belong to one row.
        scope.Log().Clear();
        cAudioConfig config;
        config.mMaxSfxTrackParamCurves = test.mCurves;
        config.mMaxAudioParamCurveNodes = test.mNodes;
        CreateAudioConfigPools(config, 0);
        char line[128];
        // The logged size is one byte more than the node for each slot: 2048 slots give 2048 *
        // (sizeof(tAudioCurveNode) + 1). A change to the node's layout changes the expected line
        // with it.
        std::snprintf(line, sizeof(line), "Storage: cAudioParamCurve.CurveNodePool size is %d slots (%d bytes).",
                      test.mNodes, test.mNodes * static_cast<int32_t>(sizeof(tAudioCurveNode) + 1));
        EXPECT_EQ(scope.Log().CountOf(line), 1) << line;
        // This text stops after the slot count and leaves out the byte size, so it is searched for
        // inside each logged line instead of being compared whole.
        std::snprintf(line, sizeof(line), "Storage: cSfxTrack.CurvePool size is %d slots", test.mCurves);
        int32_t seen = 0;
        for (const std::string& logged : scope.Log().Lines()) seen += logged.find(line) != std::string::npos ? 1 : 0;
        EXPECT_EQ(seen, 1) << line;
        // A row of zeros still logs its two lines, but no pool may exist afterwards.
        EXPECT_EQ(GetAudioParamCurveNodePool() != nullptr, test.mNodes > 0);
        EXPECT_EQ(GetTrackCurvePool() != nullptr, test.mCurves > 0);
        if (test.mNodes > 0) EXPECT_EQ(GetAudioParamCurveNodePool()->GetCount(), test.mNodes);
        // The getters reach pools shared by the whole program. Without this the {0, 0} row would
        // still find the pools of the row before it.
        DestroyAudioConfigPools();
    }
}

TEST(AudioConfigTest, TypedValuesFromText) {
    cAudioMessagingScope scope;
    struct tCase {
        const char* mText;
        uint32_t mType;
        int32_t mInt;
        float mFloat;
    };
    // "truely" guards against matching "true" as a prefix: it has to become a hash. A hash is
    // compared through its int32_t form, so a large one appears here as a negative number.
    const tCase cases[] = {
        {"3", AUDIO_TYPE_INT, 3, 0.0f},          {"3.5", AUDIO_TYPE_FLOAT, 0, 3.5f},
        {"-2", AUDIO_TYPE_INT, -2, 0.0f},        {"TRUE", AUDIO_TYPE_BOOL, 1, 0.0f},
        {"false", AUDIO_TYPE_BOOL, 0, 0.0f},     {"Footstep", AUDIO_TYPE_HASH, static_cast<int32_t>(HashName("Footstep")), 0.0f},
        {"truely", AUDIO_TYPE_HASH, static_cast<int32_t>(HashName("truely")), 0.0f},
    };
    for (const tCase& test : cases) {
        // The variant starts out holding a string, so each row also checks that reading replaces
        // both the old type and the old value.
        cAudioVariant value = cAudioVariant::String("held before");
        ReadTypedValue(Span(test.mText), &value);
        EXPECT_EQ(value.GetType(), test.mType) << test.mText;
        // mFloat counts only in the float row and mInt in all the others; the unused one is left
        // at 0.
        if (test.mType == AUDIO_TYPE_FLOAT)
            EXPECT_FLOAT_EQ(value.AsFloat(), test.mFloat) << test.mText;
        else
            EXPECT_EQ(value.AsInt(), test.mInt) << test.mText;
    }
}

TEST(AudioConfigTest, AssetReferences) {
    struct tCase {
        std::string mText;
        const char* mArchive;
        std::string mName;
    };
    // A colon or a slash splits archive from name, and spaces round the slash are dropped. A
    // closing quote left on the text is not part of the name. Names are cut at 63 characters, so
    // 70 letters n become 63, with or without an archive in front.
    const tCase cases[] = {
        {"Shot", "", "Shot"},
        {"fx_main:Shot", "fx_main", "Shot"},
        {"fx_main / Shot", "fx_main", "Shot"},
        {"Shot\"", "", "Shot"},
        {std::string(70, 'n'), "", std::string(63, 'n')},
        {"bank:" + std::string(70, 'n') + "\"", "bank", std::string(63, 'n')},
    };
    for (const tCase& test : cases) {
        // A new reference for each row, so an archive name from the row before cannot remain in
        // it.
        tAudioAssetReference reference;
        ReadAssetReference(Span(test.mText), &reference);
        EXPECT_STREQ(reference.mArchive, test.mArchive) << test.mText;
        EXPECT_EQ(reference.mName, test.mName) << test.mText;
    }
}

TEST(AudioConfigTest, DataObjectsReadTheirOwnKeysAndHandTheRestOn) {
    cAudioMessagingScope scope;
    cAudioScene scene;
    ASSERT_TRUE(Load("cAudioScene S\n{\nAssetBankName2 = " + std::string(60, 'b') +
                         "\nAssetBankId2 = 6\nassetbankname5 = last\nSKU = 2\n}\n",
                     &scene));
    // The numbers in the keys count from one and the array from zero, so AssetBankName2 fills
    // mBanks[1] and assetbankname5 fills mBanks[4]. The name is cut at 47 characters, here from
    // 60.
    EXPECT_EQ(std::string(scene.mBanks[1].mName), std::string(47, 'b'));
    EXPECT_EQ(scene.mBanks[1].mBankId, 6);
    EXPECT_STREQ(scene.mBanks[4].mName, "last");
    EXPECT_EQ(scene.GetSku(), 2);

    cAudioActionPause pause;
    ASSERT_TRUE(Load("cAudioActionPause P\n{\nMixerCategories = \"a,b,c,d,e,f\"\nUnPause = true\n}\n", &pause));
    // Six categories are listed and four are kept: "d" takes the last place, and "e" and "f" are
    // dropped without failing the load.
    EXPECT_EQ(pause.mCategoryCount, 4);
    EXPECT_EQ(pause.mCategories[3], HashName("d"));
    EXPECT_TRUE(pause.mUnPause);
    EXPECT_FALSE(pause.mAllButSelected);

    cAudioActionPlay play;
    ASSERT_TRUE(Load("cAudioActionPlay P\n{\nAsset = \"fx_main:Shot\"\nLoop = TRUE\nMixerCategory = \"\"\n"
                     "Priority = 7\nOneShot = true\nSKU = 1\n}\n",
                     &play));
    // The quoted value is split in the same way as in the AssetReferences test.
    EXPECT_STREQ(play.mAsset.mArchive, "fx_main");
    EXPECT_STREQ(play.mAsset.mName, "Shot");
    EXPECT_TRUE(play.mLoop);
    EXPECT_EQ(play.mMixerCategory, 0u);
    EXPECT_EQ(play.mPriority, 7);
    EXPECT_TRUE(play.mOneShot);
    EXPECT_EQ(play.GetSku(), 1);  // through the action base to the object base

    cAudioActionLoadEx load;
    ASSERT_TRUE(Load("cAudioActionLoadEx L\n{\nLoadEvent = \"\"\nUnloadEvent = Gone\nBankId = 4\n"
                     "UnloadDeferTime = 2.5\n}\n",
                     &load));
    EXPECT_EQ(load.mLoadEvent, 0u);
    EXPECT_EQ(load.mUnloadEvent, HashName("Gone"));
    EXPECT_EQ(load.mBankId, 4);
    EXPECT_FLOAT_EQ(load.mUnloadDeferTime, 2.5f);

    cAudioEventFieldVariant variant;
    ASSERT_TRUE(Load("cAudioEventFieldVariant V\n{\nEventFieldVariant = Gear\nEventValue = 3\n}\n", &variant));
    EXPECT_EQ(variant.mEventField, HashName("Gear"));
    // The type follows from the text: "3" has no decimal point and reads as an integer, while
    // "0.5" in the filter below reads as a float.
    EXPECT_EQ(variant.mEventValue.GetType(), AUDIO_TYPE_INT);

    cAudioLogicFilter filter;
    ASSERT_TRUE(Load("cAudioLogicFilter F\n{\nTriggerEvent = \"\"\nConditionVariable = Speed\n"
                     "ConditionOperator = 2\nConditionValue = 0.5\nChildBooleanOperator = 1\n}\n",
                     &filter));
    EXPECT_EQ(filter.mTriggerEvent, 0u);
    EXPECT_EQ(filter.mConditionVariable, HashName("Speed"));
    EXPECT_EQ(filter.mConditionOperator, 2);
    EXPECT_EQ(filter.mConditionValue.GetType(), AUDIO_TYPE_FLOAT);
    EXPECT_EQ(filter.mChildBooleanOperator, 1);

    // The engine's factory makes every registered one of them; the configuration has no entry and
    // cannot be named in a file.
    for (const char* name : {cAudioScene::CLASS_NAME, cAudioActionLoadEx::CLASS_NAME, cAudioActionPause::CLASS_NAME,
                             cAudioActionPlay::CLASS_NAME, cAudioEventFieldVariant::CLASS_NAME,
                             cAudioLogicFilter::CLASS_NAME, cLegacyCurveLookup::CLASS_NAME}) {
        // The factory looks the class up by a key made from its name and hands back a new object,
        // which the caller must delete.
        cAudioObject* made = cAudioObjectFactory::GetDefault().Create(MakeAudioKey(name));
        ASSERT_NE(made, nullptr) << name;
        // IsA takes the hash of a class name and gives null when the object is not of that class,
        // so this catches a name registered with the wrong class.
        EXPECT_NE(made->IsA(HashName(name)), nullptr) << name;
        delete made;
    }
    EXPECT_EQ(cAudioObjectFactory::GetDefault().Create(MakeAudioKey(cAudioConfig::CLASS_NAME)), nullptr);
}

}  // namespace
