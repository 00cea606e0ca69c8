// The configuration record's storage, key table and reader, all generated from the key lists.
#include "source/common/core/config.h"

#include <cstddef>
#include <cstring>

#include "library/systemlib/common/debug.h"
#include "library/systemlib/common/stringname.h"

// Holds the one configuration record and fills it by walking a table built from the key lists,
// instead of naming the fields one by one. A table entry pairs a key with its kind, byte offset
// and size; the reader asks the source for the key, and FieldOf turns the offset into an address
// inside gConfig. The lookups expose the same table read-only, so a key's index is also its place
// in the reading order. Nothing here locks, so a read or a reset must not overlap other uses of
// gConfig.
tConfig gConfig;

namespace {

// clang-format off
constexpr tConfigKey CONFIG_KEYS[] = {
#define GM_CONFIG_FLOAT_ENTRY(field, key) {key, eConfigKind::Float, offsetof(tConfig, field), sizeof(float)},
#define GM_CONFIG_INTEGER_ENTRY(field, key) {key, eConfigKind::Integer, offsetof(tConfig, field), sizeof(int32_t)},
#define GM_CONFIG_BOOLEAN_ENTRY(field, key) {key, eConfigKind::Boolean, offsetof(tConfig, field), sizeof(uint8_t)},
#define GM_CONFIG_TEXT_ENTRY(field, key, size) {key, eConfigKind::Text, offsetof(tConfig, field), size},
    GM_CONFIG_FLOAT_KEYS(GM_CONFIG_FLOAT_ENTRY)
    GM_CONFIG_INTEGER_KEYS(GM_CONFIG_INTEGER_ENTRY)
    GM_CONFIG_BOOLEAN_KEYS(GM_CONFIG_BOOLEAN_ENTRY)
    GM_CONFIG_TEXT_KEYS(GM_CONFIG_TEXT_ENTRY)
    GM_CONFIG_HEAP_STATS_KEYS(GM_CONFIG_BOOLEAN_ENTRY)
#undef GM_CONFIG_FLOAT_ENTRY
#undef GM_CONFIG_INTEGER_ENTRY
#undef GM_CONFIG_BOOLEAN_ENTRY
#undef GM_CONFIG_TEXT_ENTRY
};
// clang-format on

constexpr int32_t CONFIG_KEY_COUNT = static_cast<int32_t>(sizeof(CONFIG_KEYS) / sizeof(CONFIG_KEYS[0]));

// The offset counts bytes, so the record's address becomes a byte pointer before the addition:
// ScreenScale is at 0, SkinnedDecalingRTScaleU at 4.
unsigned char* FieldOf(const tConfigKey& key) { return reinterpret_cast<unsigned char*>(&gConfig) + key.mOffset; }

}  // namespace

int32_t GetConfigKeyCount() { return CONFIG_KEY_COUNT; }

const tConfigKey* GetConfigKey(int32_t index) {
    if (index < 0 || index >= CONFIG_KEY_COUNT) return nullptr;
    return &CONFIG_KEYS[index];
}

const tConfigKey* FindConfigKey(const char* key) {
    if (!key) return nullptr;
    for (const tConfigKey& entry : CONFIG_KEYS) {
        // The match is exact, case included: "screenscale" does not find ScreenScale.
        if (std::strcmp(entry.mKey, key) == 0) return &entry;
    }
    return nullptr;
}

void ReadConfigurationKeys(const tConfigSource& source) {
    dbAssert(source.mGetFloat && source.mGetInt && source.mGetBool && source.mGetText);
    // Repeats the test so that a missing getter leaves gConfig untouched whatever dbAssert does.
    if (!source.mGetFloat || !source.mGetInt || !source.mGetBool || !source.mGetText) return;
    for (const tConfigKey& key : CONFIG_KEYS) {
        unsigned char* field = FieldOf(key);
        switch (key.mKind) {
            case eConfigKind::Float: {
                float value = source.mGetFloat(source.mContext, key.mKey);
                std::memcpy(field, &value, sizeof(value));
                break;
            }
            case eConfigKind::Integer: {
                int32_t value = source.mGetInt(source.mContext, key.mKey);
                std::memcpy(field, &value, sizeof(value));
                break;
            }
            case eConfigKind::Boolean: *field = source.mGetBool(source.mContext, key.mKey) ? 1 : 0; break;
            case eConfigKind::Text:
                // Asked once for presence and once for the copy, as the settings store allows.
                if (source.mGetText(source.mContext, key.mKey)) {
                    SafeStrCopy(reinterpret_cast<char*>(field), source.mGetText(source.mContext, key.mKey), key.mSize);
                } else {
                    // An absent key empties the field, so a second read cannot keep the text of
                    // the first.
                    field[0] = '\0';
                }
                break;
        }
    }
    gConfig.CustomZombieFaceDecalType = source.mGetInt(source.mContext, "CustomZombieFaceDecalType");
    gConfig.CustomZombieFaceDecalAlpha = source.mGetFloat(source.mContext, "CustomZombieFaceDecalAlpha");
    // Has to stay after the two reads above, or the source's values would win.
    gConfig.CustomZombieFaceDecalType = CONFIG_FACE_DECAL_TYPE;
    gConfig.CustomZombieFaceDecalAlpha = CONFIG_FACE_DECAL_ALPHA;
}

// A whole fresh record is assigned, so the face-decal pair goes back to 0 and 0.0, not to 6 and
// 1.0.
void ResetConfiguration() { gConfig = tConfig{}; }
