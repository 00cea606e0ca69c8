// Audio events and play requests: kinds from names, the named writers, the play parameters written as
// fields, and messages kept past the pools they took their fields from.
#include "library/audiolib/common/audioevent.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "library/audiolib/common/audiopresets.h"
#include "library/audiolib/common/audiostore.h"
#include "library/audiolib/testing/audiotesting.h"
#include "library/systemlib/common/hash.h"

namespace {

// The names of a message's fields in order, for the names the cases write.
std::vector<std::string> FieldNames(const cAudioMessage& message) {
    // A message keeps the hash of a field's name, not its text, so a name can only be recovered by
    // hashing candidates. A field missing from this table is reported as "?", so a case that
    // expects a new field needs its name added here.
    static const char* const NAMES[] = {
        "Volume",       "Pitch",          "MixerCategory",     "LoopCount",          "BankId",
        "Emitter",      "SurroundFlags",  "PlayParametersDisabled", "DopplerScaler", "AssetName",
        "BigFileName",  "AssetHash",      "LocalVariableName", "LocalVariableValue", "LocalVariableRampTime",
        "Speed",        "Gear",           "SubMixPostfix",     "ReqID",              "HiFreqUpdate",
        "IsPaused",     "Priority",       "Position",          "Front",              "Top",
        "OutputScaler", "SceneRef",
    };
    std::vector<std::string> names;
    uint32_t key = 0;
    // The walk stops at the first index for which GetFieldAt returns false, which is one past the
    // last field. The null third argument leaves the value unread, since only keys matter here.
    for (int32_t i = 0; message.GetFieldAt(i, &key, nullptr); ++i) {
        std::string name = "?";
        for (const char* candidate : NAMES)
            if (HashName(candidate) == key) name = candidate;
        names.push_back(name);
    }
    return names;
}

using tNames = std::vector<std::string>;

// The kind is the hash of the full text passed in, while the stored text is cut to 63 characters.
// Two long names that differ only after character 63 therefore read alike but are hashed from
// different texts.
TEST(AudioEventTest, KindsComeFromTheWholeNameWhileTheNameKeeps63Characters) {
    cAudioMessagingScope scope;
    const std::string longName(70, 'x');
    struct tCase {
        const char* mName;
        // Events are built by a function rather than stored in the table, so each one is made
        // inside the loop.
        std::function<cAudioEvent()> mMake;
        uint32_t mKind;
        std::string mKept;
    };
    const tCase cases[] = {
        {"from a name", [] { return cAudioEvent("Footstep"); }, HashName("Footstep"), "Footstep"},
        {"70 characters", [&] { return cAudioEvent(longName.c_str()); }, HashName(longName.c_str()),
         std::string(63, 'x')},
        {"empty", [] { return cAudioEvent(); }, 0xFFFFFFFFu, ""},
        {"from a hash", [] { return cAudioEvent(HashName("Footstep")); }, HashName("Footstep"), ""},
        {"no name",
         [] {
             // A null name sets the kind to 0 but leaves the earlier text in place, so kind and
             // name no longer belong together afterwards.
             cAudioEvent event("Kept");
             event.SetName(nullptr);
             return event;
         },
         0u, "Kept"},
    };
    for (const tCase& test : cases) {
        const cAudioEvent event = test.mMake();
        EXPECT_EQ(event.GetKind(), test.mKind) << test.mName;
        EXPECT_EQ(event.GetName(), test.mKept) << test.mName;
    }
    EXPECT_EQ(cAudioEvent("Footstep").GetKind(), cAudioEvent("Footstep").GetKind());
    // A request made without arguments is a play; one made from an integer is a modify that
    // carries that integer in its ReqID field.
    EXPECT_EQ(cAudioRequest().GetKind(), static_cast<uint32_t>(AUDIOMSG_PLAY));
    const cAudioRequest modify(42);
    EXPECT_EQ(modify.GetKind(), static_cast<uint32_t>(AUDIOMSG_MODIFY));
    EXPECT_EQ(modify.GetInt("ReqID", -1), 42);
}

// Field order is part of what is checked: the expected names stand in the order in which the
// writer appends them. A null pointer or SetLooping(false) appends nothing, rather than a field
// holding null or zero.
TEST(AudioEventTest, NamedWritersAppendTheirFieldsOrNothing) {
    cAudioMessagingScope scope;
    cAudioEmitter emitter;
    struct tCase {
        const char* mName;
        std::function<void(cAudioEvent&)> mWrite;
        tNames mFields;
    };
    // In the local variable cases the event's own writer first adds a field under the variable's
    // name and then the LocalVariable fields. The base class writer, called by its qualified name,
    // adds only the latter. LocalVariableRampTime appears only where a ramp time was passed.
    const tCase cases[] = {
        {"looping false", [](cAudioEvent& e) { e.SetLooping(false); }, {}},
        {"looping true", [](cAudioEvent& e) { e.SetLooping(true); }, {"LoopCount"}},
        {"no emitter", [](cAudioEvent& e) { e.SetEmitter(nullptr); }, {}},
        {"an emitter", [&](cAudioEvent& e) { e.SetEmitter(&emitter); }, {"Emitter"}},
        {"no postfix", [](cAudioEvent& e) { e.SetSubMixPostfix(nullptr); }, {}},
        {"category without a mixer", [](cAudioEvent& e) { e.SetMixerCategoryByName("SFX"); }, {}},
        {"asset without an archive", [](cAudioEvent& e) { e.SetAsset("Shot", nullptr); }, {"AssetName"}},
        {"asset without a store", [](cAudioEvent& e) { e.SetAsset("Shot", "fx_main"); },
         {"AssetName", "BigFileName"}},
        {"orientation", [](cAudioEvent& e) { e.SetOrientation(COORD3(0, 0, 1), COORD3(0, 1, 0)); }, {"Front", "Top"}},
        {"integer local", [](cAudioEvent& e) { e.SetLocalVariable("Gear", 3); },
         {"Gear", "LocalVariableName", "LocalVariableValue"}},
        {"float local", [](cAudioEvent& e) { e.SetLocalVariable("Speed", 2.5f, 0.5f); },
         {"Speed", "LocalVariableName", "LocalVariableValue", "LocalVariableRampTime"}},
        {"message local", [](cAudioEvent& e) { e.cAudioMessage::SetLocalVariable("Gear", 3); },
         {"LocalVariableName", "LocalVariableValue"}},
        {"flags", [](cAudioEvent& e) {
             e.SetHiFreqUpdate();
             e.SetPaused();
             e.SetPriority(7);
         },
         {"HiFreqUpdate", "IsPaused", "Priority"}},
    };
    for (const tCase& test : cases) {
        // The writers append and never clear, so each case needs a fresh event; a shared one would
        // still show the fields of earlier cases.
        cAudioEvent event("Case");
        test.mWrite(event);
        EXPECT_EQ(FieldNames(event), test.mFields) << test.mName;
    }
    cAudioEvent local("Local");
    local.SetLocalVariable("Speed", 2.5f, 0.5f);
    EXPECT_EQ(local.GetFloat("Speed", 0.0f), 2.5f);
    // LocalVariableName holds the hash of the name in an integer field, hence the cast to a signed
    // value before the comparison.
    EXPECT_EQ(local.GetInt("LocalVariableName", 0), static_cast<int32_t>(HashName("Speed")));
    EXPECT_EQ(local.GetFloat("LocalVariableRampTime", 0.0f), 0.5f);

    // Every float and integer field of another message becomes a local variable.
    cAudioMessage source(1);
    // Three fields of different types go in. Speed yields a name, a value and a ramp time, Gear
    // yields a name and a value, and the string field is skipped, which makes five fields in the
    // target.
    source.SetFloat("Speed", 4.0f);
    source.SetString("SubMixPostfix", "Zombie");
    source.SetInt("Gear", 2);
    cAudioMessage target(2);
    target.ApplyLocalVariables(source);
    EXPECT_EQ(FieldNames(target), (tNames{"LocalVariableName", "LocalVariableValue", "LocalVariableRampTime",
                                          "LocalVariableName", "LocalVariableValue"}));
    // The last argument picks the occurrence, counted from 0. Index 1 is the second
    // LocalVariableName, the one written for Gear.
    EXPECT_EQ(target.GetInt("LocalVariableName", 0, 1), static_cast<int32_t>(HashName("Gear")));
}

TEST(AudioEventTest, AnAssetWithAnArchiveCarriesTheStoresHash) {
    cAudioMessagingScope scope;
    // SetAsset adds the AssetHash field only when a store exists, so the store must be created
    // before the event is written. Without it the same call leaves just AssetName and BigFileName.
    const cAudioStore* store = cAudioStore::Create();
    ASSERT_NE(store, nullptr);
    cAudioEvent event("Shot");
    event.SetAsset("Shot", "fx_main");
    EXPECT_STREQ(event.GetAsset(), "Shot");
    EXPECT_STREQ(event.GetBank(), "fx_main");
    EXPECT_EQ(event.GetAssetHash(), static_cast<uint32_t>(store->HashAssetName("Shot", "fx_main")));
    // The store is reached without being passed to the event, so it has to go before other cases
    // run; the case "asset without a store" expects none.
    cAudioStore::Destroy();
}

// BankId is written in every case, even when nothing has changed. With mChangedOnly false, Volume
// and Pitch are written at their defaults, but an untouched loop count still is not.
TEST(AudioEventTest, PlayParametersWriteAllOrWhatChanged) {
    cAudioMessagingScope scope;
    cAudioEmitter emitters[2];
    struct tCase {
        const char* mName;
        std::function<void(cAudioPlayParams&)> mSet;
        bool mChangedOnly;
        tNames mFields;
    };
    const tCase cases[] = {
        {"nothing changed", [](cAudioPlayParams&) {}, true, {"BankId", "PlayParametersDisabled"}},
        {"all", [](cAudioPlayParams&) {}, false, {"Volume", "Pitch", "BankId", "PlayParametersDisabled"}},
        {"emitters",
         [&](cAudioPlayParams& p) {
             p.AddEmitter(&emitters[0]);
             p.AddEmitter(&emitters[1]);
             // Clearing the changed flags after adding the emitters shows that emitters do not
             // depend on them: both are still written, one Emitter field each.
             p.mChangedFlags = 0;
         },
         true, {"BankId", "Emitter", "Emitter", "PlayParametersDisabled"}},
        {"volume and loops",
         [](cAudioPlayParams& p) {
             p.SetVolume(-6.0f);
             p.SetLoopCount(2);
             p.SetMixerCategory(3);
         },
         true, {"Volume", "MixerCategory", "LoopCount", "BankId", "PlayParametersDisabled"}},
        {"loops disabled",
         [](cAudioPlayParams& p) {
             p.SetLoopCount(2);
             // A disabled parameter is left out even when everything is to be written: LoopCount
             // is missing although it was set to 2.
             p.mDisabledFlags |= AUDIO_PLAY_CHANGED_LOOP_COUNT;
         },
         false, {"Volume", "Pitch", "BankId", "PlayParametersDisabled"}},
        {"surround and Doppler, filter 0 set",
         [](cAudioPlayParams& p) {
             p.SetFilter(0, 1, 400.0f, 1.0f);
             // The flags are cleared between the two groups of setters, so only the surround flags
             // and the Doppler scaler count as changed. The filter stays set, and in this case
             // PlayParametersDisabled is not written.
             p.mChangedFlags = 0;
             p.AddSurroundFlags(0x20);
             p.SetDopplerScaler(0.5f);
         },
         true, {"BankId", "SurroundFlags", "DopplerScaler"}},
    };
    for (const tCase& test : cases) {
        cAudioPlayParams params;
        test.mSet(params);
        cAudioMessage message(AUDIOMSG_PLAY);
        params.WriteToMessage(message, test.mChangedOnly);
        EXPECT_EQ(FieldNames(message), test.mFields) << test.mName;
    }

    // A modify copies the other event's fields, then what changed in its block.
    cAudioEvent other("Other");
    // The expected order follows the steps: ReqID comes from the request's constructor,
    // SubMixPostfix from the copied fields, and the rest from the parameter block. Pitch is absent
    // because only the volume was changed.
    other.SetSubMixPostfix("Zombie");
    other.mPlayParams.SetVolume(-3.0f);
    cAudioRequest modify(5);
    modify.SetModify(other);
    EXPECT_EQ(FieldNames(modify), (tNames{"ReqID", "SubMixPostfix", "Volume", "BankId", "PlayParametersDisabled"}));
    EXPECT_FLOAT_EQ(modify.GetFloat("Volume", 0.0f), -3.0f);
}

TEST(AudioEventTest, WritersFromOtherObjects) {
    cAudioMessagingScope scope;
    cAudioMessage speakers(1);
    // The position in the array decides the field: index 2 is written as SpkC (0.25) and index 5
    // as SpkSR (0.2). The separate last argument becomes ReverbSend.
    const float levels[cAudioPlayParams::SPEAKERS] = {1.0f, 0.5f, 0.25f, 0.0f, 0.1f, 0.2f};
    WriteSpeakerLevels(speakers, levels, 0.3f);
    EXPECT_FLOAT_EQ(speakers.GetFloat("SpkC", 0.0f), 0.25f);
    EXPECT_FLOAT_EQ(speakers.GetFloat("SpkSR", 0.0f), 0.2f);
    EXPECT_FLOAT_EQ(speakers.GetFloat("ReverbSend", 0.0f), 0.3f);
    cAudioMessage reverb(2);
    tI3DL2Reverb settings;
    // Only this member is changed; the values expected below for Room (-10000) and HFReference
    // (5000) are the defaults of the settings type.
    settings.mRoomHF = -250;
    WriteReverbSettings(reverb, settings);
    int32_t count = 0;
    while (reverb.GetFieldAt(count, nullptr, nullptr)) ++count;
    EXPECT_EQ(count, 12);
    EXPECT_EQ(reverb.GetInt("Room", 0), -10000);  // integers, not floats
    EXPECT_EQ(reverb.GetInt("RoomHF", 0), -250);
    EXPECT_FLOAT_EQ(reverb.GetFloat("HFReference", 0.0f), 5000.0f);
    cAudioMessage ratios(3);
    tAcousticMaterial material;
    material.mLowFreqRatio = 0.75f;
    WriteAcousticRatios(ratios, material);
    EXPECT_FLOAT_EQ(ratios.GetFloat("LowFreqRatio", 0.0f), 0.75f);
}

TEST(AudioEventTest, EventsWithoutPoolsCarryNoFieldsAndKeptOnesOutliveTheirPools) {
    {
        // No messaging scope exists yet, so there are no pools to take fields from. The writers
        // then do nothing and the readers answer empty or null, but the kind still works because
        // it lives in the event itself.
        cAudioEvent bare("NoPools");
        bare.SetAsset("Shot", "fx_main");
        bare.SetInt("Gear", 1);
        EXPECT_FALSE(bare.HasFields());
        EXPECT_STREQ(bare.GetAsset(), "");
        EXPECT_EQ(bare.FindVariable("Gear"), nullptr);
        EXPECT_EQ(bare.GetKind(), HashName("NoPools"));
    }
    // Declared outside the inner block so that it outlives the pools its field list comes from.
    cAudioEvent kept;
    {
        cAudioMessagingScope first;
        cAudioEvent event("Kept");
        event.SetInt("Gear", 4);
        // Assignment shares the list instead of copying the fields, so after the block ends this
        // event still refers to a list from pools that no longer exist.
        kept = event;
        EXPECT_EQ(kept.FindVariable("Gear")->AsInt(), 4);
        EXPECT_EQ(kept.GetFieldList(), event.GetFieldList());  // copies share their list
    }
    // The pools are gone and others made: the kept event reads nothing and frees nothing into them.
    cAudioMessagingScope second;
    // This event puts records into the new pools. If the kept event wrongly released its old list
    // into them, the live counts or this Gear value would change.
    cAudioEvent live("Live");
    live.SetInt("Gear", 1);
    const int32_t lists = GetFieldListPool()->GetLiveCount();
    const int32_t fields = GetFieldPool()->GetLiveCount();
    EXPECT_FALSE(kept.HasFields());
    EXPECT_EQ(kept.FindVariable("Gear"), nullptr);
    // Assigning an empty event makes the kept one let go of its old list. The counts taken just
    // before must stay the same, since that list never belonged to the present pools.
    kept = cAudioEvent();
    EXPECT_EQ(GetFieldListPool()->GetLiveCount(), lists);
    EXPECT_EQ(GetFieldPool()->GetLiveCount(), fields);
    EXPECT_EQ(live.FindVariable("Gear")->AsInt(), 1);
}

}  // namespace
