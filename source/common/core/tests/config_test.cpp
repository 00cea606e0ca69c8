// The configuration record: key counts and read order by kind, defaults for missing keys, bounded texts
// and the forced face-decal fields.
#include "source/common/core/config.h"

#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <string>
#include <vector>

namespace {

// One question put to the settings store, with the letter of the getter that was asked. The
// reader's order is judged from a list of these, so a call has to be recorded even when its key is
// missing.
struct tCall {
    char mKind;  // 'f', 'i', 'b', 't'
    std::string mKey;
};

// A settings store of text values that records every question asked of it.
struct cFakeSettings {
    // Values of all kinds are kept as text and converted by the getter that is asked, so one map
    // can serve floats, integers, booleans and texts alike.
    std::map<std::string, std::string> mValues;
    std::vector<tCall> mCalls;

    // Gives a pointer into the map's own string, good only while that entry is neither changed nor
    // erased. A null result means the key is missing, which is distinct from a key with an empty
    // value.
    const char* Find(const char* key) {
        auto found = mValues.find(key);
        return found == mValues.end() ? nullptr : found->second.c_str();
    }

    // The getters are plain functions without an object, so the store travels through the context
    // pointer that Source() fills in with this.
    static cFakeSettings& Of(void* context) { return *static_cast<cFakeSettings*>(context); }
    static float GetFloat(void* context, const char* key) {
        // The question is recorded before the lookup, so that a missing key also leaves its trace
        // in the order tests.
        Of(context).mCalls.push_back({'f', key});
        const char* value = Of(context).Find(key);
        return value ? std::strtof(value, nullptr) : 0.0f;
    }
    static int32_t GetInt(void* context, const char* key) {
        Of(context).mCalls.push_back({'i', key});
        const char* value = Of(context).Find(key);
        return value ? static_cast<int32_t>(std::strtol(value, nullptr, 10)) : 0;
    }
    static bool GetBool(void* context, const char* key) {
        Of(context).mCalls.push_back({'b', key});
        const char* value = Of(context).Find(key);
        // Only the exact lower-case word counts here. A null value stops at the first operand,
        // before a string could be built from it.
        return value && std::string(value) == "true";
    }
    static const char* GetText(void* context, const char* key) {
        Of(context).mCalls.push_back({'t', key});
        // Null is passed on for a missing key, and this is how the reader learns that there is
        // nothing to copy.
        return Of(context).Find(key);
    }

    // The source points back at this object, so the store must outlive every read made through it
    // and must not be moved in the meantime.
    tConfigSource Source() {
        tConfigSource source;
        source.mContext = this;
        source.mGetFloat = GetFloat;
        source.mGetInt = GetInt;
        source.mGetBool = GetBool;
        source.mGetText = GetText;
        return source;
    }
};

// The tests share the one global gConfig. It is reset before each test and again afterwards, so
// that no value leaks into the next test or into another suite in the same program.
class ConfigTest : public ::testing::Test {
protected:
    void SetUp() override { ResetConfiguration(); }
    void TearDown() override { ResetConfiguration(); }
};

// Used twice: against the key table, where the texts take indices 384 to 391 (22 + 55 + 307 =
// 384), and against the order in which the reader really asks.
const char* const TEXT_KEYS_IN_ORDER[] = {"DefaultLevel",
                                          "DefaultMission",
                                          "main_menu_level",
                                          "display_language",
                                          "online_server_address",
                                          "telemetry_server",
                                          "telemetry_changelist_prefix",
                                          "region"};
// These switches are booleans too, but they come after the texts in the table, at indices 392 to
// 401.
const char* const HEAP_STATS_KEYS_IN_ORDER[] = {
    "RenderPrimaryHeapStats",        "RenderPrimaryVBHeapStats", "RenderLocalHeapStats", "RenderStreamingHeapStats",
    "RenderStreamingTexVBHeapStats", "RenderReplayHeapStats",    "RenderFEHeapStats",    "RenderOnlineHeapStats",
    "RenderAudioHeapStats",          "RenderZombieHeapStats"};

TEST_F(ConfigTest, KeyTableHoldsEveryKindInReadOrder) {
    // 22 floats, 55 integers, the 313 listed booleans less the 7 heap switches and one more (the online
    // service's local network switch), 8 texts, then the 10 heap-statistics switches.
    struct tRun {
        eConfigKind mKind;
        int32_t mCount;
    };
    const tRun expected[] = {{eConfigKind::Float, 22},
                             {eConfigKind::Integer, 55},
                             {eConfigKind::Boolean, 307},
                             {eConfigKind::Text, 8},
                             {eConfigKind::Boolean, 10}};
    // The index runs on from one run to the next instead of restarting, so after the last run it
    // equals the sum of the counts: 22 + 55 + 307 + 8 + 10 = 402.
    int32_t index = 0;
    for (const tRun& run : expected) {
        for (int32_t n = 0; n < run.mCount; ++n, ++index) {
            const tConfigKey* key = GetConfigKey(index);
            // Must be an ASSERT, since the next line reads through the pointer.
            ASSERT_NE(key, nullptr) << index;
            EXPECT_EQ(key->mKind, run.mKind) << key->mKey;
        }
    }
    // With index at 402, these lines check the count and both edges: the first index past the end
    // and the one before the start give null, not a neighbouring record.
    EXPECT_EQ(GetConfigKeyCount(), index);
    EXPECT_EQ(GetConfigKey(index), nullptr);
    EXPECT_EQ(GetConfigKey(-1), nullptr);

    for (int32_t n = 0; n < 8; ++n) EXPECT_STREQ(GetConfigKey(22 + 55 + 307 + n)->mKey, TEXT_KEYS_IN_ORDER[n]);
    for (int32_t n = 0; n < 10; ++n) {
        EXPECT_STREQ(GetConfigKey(22 + 55 + 307 + 8 + n)->mKey, HEAP_STATS_KEYS_IN_ORDER[n]);
    }
}

TEST_F(ConfigTest, KeysWithSpacesDotsAndDigitsKeepTheirWrittenNames) {
    struct tCase {
        const char* mKey;
        eConfigKind mKind;
        size_t mOffset;
    };
    // Keys such as "16x10" or those with spaces cannot be C++ names, so their fields are spelled
    // differently. Comparing offsets proves that each key still leads to its own field.
    const tCase cases[] = {
        {"Enable Player from picking up props behind walls", eConfigKind::Boolean,
         offsetof(tConfig, Enable_Player_from_picking_up_props_behind_walls)},
        {"16x10", eConfigKind::Boolean, offsetof(tConfig, Aspect16x10)},
        {"RENDER.disable_fp", eConfigKind::Boolean, offsetof(tConfig, RENDER_disable_fp)},
        {"online_log.verbose_level", eConfigKind::Integer, offsetof(tConfig, online_log_verbose_level)},
        {"telemetry_server", eConfigKind::Text, offsetof(tConfig, telemetry_server)},
    };
    for (const tCase& entry : cases) {
        const tConfigKey* key = FindConfigKey(entry.mKey);
        ASSERT_NE(key, nullptr) << entry.mKey;
        EXPECT_EQ(key->mKind, entry.mKind) << entry.mKey;
        EXPECT_EQ(key->mOffset, entry.mOffset) << entry.mKey;
    }
    // The size is that of the text buffer. Two lengths are in use, and the reader cuts each text
    // by the size of its own key.
    EXPECT_EQ(FindConfigKey("telemetry_server")->mSize, CONFIG_TEXT_LONG);
    EXPECT_EQ(FindConfigKey("region")->mSize, CONFIG_TEXT_SHORT);
    EXPECT_EQ(FindConfigKey("no_such_key"), nullptr);
}

TEST_F(ConfigTest, ReaderAsksByKindInOrderAndTextsTwiceWhenPresent) {
    cFakeSettings settings;
    settings.mValues["region"] = "Europe";
    ReadConfigurationKeys(settings.Source());

    // Neighbouring calls of the same kind are folded into one letter, so the 22 float questions
    // become a single "f" and the string shows only where the kind changes.
    std::string kinds;
    for (const tCall& call : settings.mCalls) {
        if (kinds.empty() || kinds.back() != call.mKind) kinds += call.mKind;
    }
    // floats, integers, booleans, texts, heap switches, then the face-decal type and alpha.
    EXPECT_EQ(kinds, "fibtbif");

    std::vector<std::string> texts;
    for (const tCall& call : settings.mCalls) {
        if (call.mKind == 't') texts.push_back(call.mKey);
    }
    std::vector<std::string> expected(std::begin(TEXT_KEYS_IN_ORDER), std::end(TEXT_KEYS_IN_ORDER));
    // "region" is the last text key, so its second question simply follows the first at the end of
    // the list. The other seven are missing and are asked for once.
    expected.insert(expected.end(), "region");  // asked once to see it exists and once to copy it
    EXPECT_EQ(texts, expected);
    EXPECT_EQ(settings.mCalls.back().mKey, "CustomZombieFaceDecalAlpha");
}

TEST_F(ConfigTest, MissingKeysGiveTheDefaultOfTheirKind) {
    // Fill the record with non-defaults first, so that reading must really write every field.
    std::memset(static_cast<void*>(&gConfig), 0x5A, sizeof(gConfig));
    cFakeSettings settings;
    ReadConfigurationKeys(settings.Source());
    for (int32_t index = 0; index < GetConfigKeyCount(); ++index) {
        const tConfigKey* key = GetConfigKey(index);
        // Fields are reached by byte offset, and the numbers are copied out with memcpy, because
        // the table knows only an offset and a kind and not a typed member.
        const unsigned char* field = reinterpret_cast<const unsigned char*>(&gConfig) + key->mOffset;
        switch (key->mKind) {
            case eConfigKind::Float: {
                float value;
                std::memcpy(&value, field, sizeof(value));
                EXPECT_EQ(value, 0.0f) << key->mKey;
                break;
            }
            case eConfigKind::Integer: {
                int32_t value;
                std::memcpy(&value, field, sizeof(value));
                EXPECT_EQ(value, 0) << key->mKey;
                break;
            }
            case eConfigKind::Boolean: EXPECT_EQ(*field, 0) << key->mKey; break;
            // An empty text needs just its first byte to be zero; the bytes after the terminator
            // are not checked.
            case eConfigKind::Text: EXPECT_EQ(field[0], 0) << key->mKey; break;
        }
    }
}

TEST_F(ConfigTest, ValuesReachTheirFieldsByKind) {
    cFakeSettings settings;
    // Negative numbers are included for both numeric kinds, and keys whose field has another name,
    // so that sign and name mapping are tested along with the conversion.
    settings.mValues = {{"ScreenScale", "0.75"},
                        {"online_bandwidth_fudge_ratio", "-2.5"},
                        {"start_window_x", "120"},
                        {"online_log.verbose_level", "-3"},
                        {"suspend_on_lost_focus", "true"},
                        {"16x10", "true"},
                        {"Enable Player from picking up props behind walls", "true"},
                        {"RenderLocalHeapStats", "true"},
                        {"DefaultLevel", "LEVEL_MAIN_MENU"}};
    ReadConfigurationKeys(settings.Source());
    EXPECT_FLOAT_EQ(gConfig.ScreenScale, 0.75f);
    EXPECT_FLOAT_EQ(gConfig.online_bandwidth_fudge_ratio, -2.5f);
    EXPECT_EQ(gConfig.start_window_x, 120);
    EXPECT_EQ(gConfig.online_log_verbose_level, -3);
    EXPECT_EQ(gConfig.suspend_on_lost_focus, 1);
    EXPECT_EQ(gConfig.Aspect16x10, 1);
    EXPECT_EQ(gConfig.Enable_Player_from_picking_up_props_behind_walls, 1);
    EXPECT_EQ(gConfig.RenderLocalHeapStats, 1);
    // A neighbour that was not set must stay 0, which shows that the value went to one switch and
    // not to the whole group.
    EXPECT_EQ(gConfig.RenderPrimaryHeapStats, 0);
    EXPECT_STREQ(gConfig.DefaultLevel, "LEVEL_MAIN_MENU");
}

TEST_F(ConfigTest, TextsAreCutToTheirBufferLessOne) {
    struct tCase {
        const char* mKey;
        size_t mWritten;
        size_t mKept;
    };
    // For "region", 40 characters are cut to 31, exactly 31 fit whole, and 1 stays 1.
    // "telemetry_server" keeps 255 of 300. One byte of each buffer is left for the terminator.
    const tCase cases[] = {{"region", 40, 31}, {"region", 31, 31}, {"region", 1, 1}, {"telemetry_server", 300, 255}};
    for (const tCase& entry : cases) {
        // The store is new for each case but gConfig is not reset, so the one-character text lands
        // on a field that still holds 31 characters. It passes only if the terminator is written
        // as well.
        cFakeSettings settings;
        std::string value;
        // The letters run from a to z and start over, so a text copied from the wrong position
        // would differ and not merely have the wrong length.
        for (size_t n = 0; n < entry.mWritten; ++n) value += static_cast<char>('a' + n % 26);
        settings.mValues[entry.mKey] = value;
        ReadConfigurationKeys(settings.Source());
        const tConfigKey* key = FindConfigKey(entry.mKey);
        const char* field = reinterpret_cast<const char*>(&gConfig) + key->mOffset;
        EXPECT_EQ(std::string(field), value.substr(0, entry.mKept)) << entry.mKey << " " << entry.mWritten;
    }
}

TEST_F(ConfigTest, FaceDecalFieldsAreForcedWhateverTheFilesSay) {
    cFakeSettings settings;
    // The reader does ask for both keys, last of all, but the answers must not reach the record: 2
    // becomes 6 and 0.25 becomes 1.0.
    settings.mValues = {{"CustomZombieFaceDecalType", "2"}, {"CustomZombieFaceDecalAlpha", "0.25"}};
    ReadConfigurationKeys(settings.Source());
    EXPECT_EQ(gConfig.CustomZombieFaceDecalType, 6);
    EXPECT_EQ(gConfig.CustomZombieFaceDecalAlpha, 1.0f);
}

}  // namespace
