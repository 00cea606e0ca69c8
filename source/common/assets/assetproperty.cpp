// The property registry and the conversion of text values by type code.
#include "source/common/assets/assetproperty.h"

#include <cmath>
#include <cstdio>

#include "library/systemlib/common/debug.h"
#include "library/systemlib/common/hash.h"
#include "library/systemlib/common/textnode.h"
#include "library/systemlib/common/textscan.h"
#include "source/common/assets/assetfactory.h"
#include "source/common/assets/levelnames.h"

namespace {

// Turns text values into typed members of one object at a time. RegisterObjectProperties empties
// the single registry, records the owner and lets the object append entries, each a name hash, a
// type code and a pointer. SetAssetProperty then finds the first entry with a given hash, converts
// the text by its type code and writes through the pointer. The pointers are bare, so they must be
// dropped before the object goes, which ForgetAssetPropertiesOf does for the recorded owner.
// Registering another object replaces the whole list.
struct tAssetPropertyRegistry {
    tAssetProperty mEntries[MAX_ASSET_PROPERTIES];
    int32_t mCount = 0;
    const cAssetFactoryObject* mOwner = nullptr;
};

tAssetPropertyRegistry gRegistry;

constexpr int32_t MAX_CONVERTED_LENGTH = 127;  // a number looks at no more characters than this
constexpr int32_t MAX_STORED_NAME_LENGTH = 63;

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

int32_t Limit(int32_t length, int32_t limit) { return length < limit ? length : limit; }

}  // namespace

// The name is kept only as a hash, so its text need not outlive the call. A full registry stays
// unchanged and returns 512, the same count as when the last entry was stored.
int32_t RegisterAssetPropertyEntry(const char* name, int32_t type, void* member) {
    if (gRegistry.mCount >= MAX_ASSET_PROPERTIES) return gRegistry.mCount;
    tAssetProperty& entry = gRegistry.mEntries[gRegistry.mCount++];
    entry.mNameHash = HashNameNoCase(name);
    entry.mType = type;
    entry.mMember = member;
    return gRegistry.mCount;
}

int32_t RegisterIgnoredAssetProperty(const char* name) {
    return RegisterAssetPropertyEntry(name, PROPERTY_TYPE_NONE, nullptr);
}

tIndexedName::tIndexedName(const char* base, int32_t index) {
    std::snprintf(mText, sizeof(mText), "%s%d", base != nullptr ? base : "", index);
}

// Element addresses are worked out in bytes because the array arrives untyped: with a stride of 4,
// index 3 lies 12 bytes past first. A count of 0 or less registers nothing.
int32_t RegisterAssetPropertyRunEntries(const char* base, int32_t type, void* first, size_t stride, int32_t count) {
    for (int32_t i = 0; i < count; ++i)
        RegisterAssetPropertyEntry(tIndexedName(base, i), type,
                                   static_cast<uint8_t*>(first) + stride * static_cast<size_t>(i));
    return gRegistry.mCount;
}

void ClearAssetProperties() {
    gRegistry.mCount = 0;
    gRegistry.mOwner = nullptr;
}

void BeginAssetProperties(cAssetFactoryObject* owner) {
    gRegistry.mCount = 0;
    gRegistry.mOwner = owner;
}

void ForgetAssetPropertiesOf(const cAssetFactoryObject* owner) {
    // Without the null test, a null argument would match a registry that has no recorded owner and
    // would empty it.
    if (owner != nullptr && gRegistry.mOwner == owner) ClearAssetProperties();
}

int32_t GetAssetPropertyCount() { return gRegistry.mCount; }

const tAssetProperty* GetAssetProperty(int32_t index) {
    return (index >= 0 && index < gRegistry.mCount) ? &gRegistry.mEntries[index] : nullptr;
}

const cAssetFactoryObject* GetAssetPropertyOwner() { return gRegistry.mOwner; }

// Counts an entry once if its hash appears earlier, however many earlier ones match: three entries
// of one name give 2. Different names that hash alike count too, as lookup cannot tell them apart.
int32_t CountRepeatedAssetProperties() {
    int32_t repeated = 0;
    for (int32_t i = 1; i < gRegistry.mCount; ++i) {
        for (int32_t j = 0; j < i; ++j) {
            if (gRegistry.mEntries[j].mNameHash == gRegistry.mEntries[i].mNameHash) {
                ++repeated;
                break;
            }
        }
    }
    return repeated;
}

int32_t RegisterObjectProperties(cAssetFactoryObject* object, int32_t* count) {
    // Must come before the object registers: entries are appended and the first match wins, so
    // leftovers of an earlier object would take this one's values. A null object leaves the
    // registry empty.
    BeginAssetProperties(object);
    if (object != nullptr) object->RegisterProperties();
    if (count != nullptr) *count = gRegistry.mCount;
    return gRegistry.mCount;
}

const void* FindObjectPropertyMember(cAssetFactoryObject* object, const char* name, int32_t type) {
    if (object == nullptr || name == nullptr) return nullptr;
    RegisterObjectProperties(object);
    const uint32_t nameHash = HashNameNoCase(name);
    const void* member = nullptr;
    for (int32_t i = 0; i < gRegistry.mCount; ++i) {
        const tAssetProperty& entry = gRegistry.mEntries[i];
        if (entry.mNameHash != nameHash) continue;
        // Only the first entry of the name counts, as that is the one a value would reach. If its
        // type code differs, the result is null even when a later entry would fit.
        if (entry.mType == type) member = entry.mMember;
        break;
    }
    ClearAssetProperties();
    return member;
}

namespace {
// Parses run on the loading thread, one file at a time.
thread_local const char* gParsePath = "";
}  // namespace

const char* GetAssetParsePath() { return gParsePath; }
// Only the pointer is kept, so the text has to outlive the parse. Null becomes empty text, so the
// log line can print the path untested.
void SetAssetParsePath(const char* path) { gParsePath = path != nullptr ? path : ""; }

int32_t KeepAssetIntInRange(const char* object, const char* key, int32_t value, int32_t low, int32_t high,
                            int32_t fallback) {
    // Both bounds are allowed values. With a range of 1 to 8 and a fallback of 4, 8 stays and 9
    // becomes 4. The fallback itself is not checked.
    if (value >= low && value <= high) return value;
    dbLog("[LOAD] %s in file %s: %s %d is outside %d to %d; the default %d is kept\n", object != nullptr ? object : "",
          gParsePath, key, value, low, high, fallback);
    return fallback;
}

float ParseAssetFloat(const char* value, int32_t length) {
    // Short values take the digit reader (no exponent), longer ones the standard conversion.
    return cTextSpan(value, Limit(length, MAX_CONVERTED_LENGTH)).ToFloat();
}

bool ParseAssetFlag(const char* value, int32_t length) {
    // Takes exactly four characters in any letter case: "TRUE" gives true, while "1", "yes" and
    // "true" with a blank after it give false.
    return length == 4 && CompareTokenNoCase(value, length, "true") == 0;
}

int64_t ParseAssetInt64(const char* value, int32_t length) {
    length = Limit(length, MAX_CONVERTED_LENGTH);
    int32_t i = 0;
    while (i < length && (value[i] == ' ' || value[i] == '\t')) ++i;
    bool negative = false;
    if (i < length && (value[i] == '-' || value[i] == '+')) negative = value[i++] == '-';
    // Accumulated as a negative number, so that the most negative value is reached exactly.
    constexpr int64_t MOST_NEGATIVE = -0x7FFFFFFFFFFFFFFFLL - 1;
    int64_t result = 0;
    bool saturated = false;
    for (; i < length && IsDigit(value[i]); ++i) {
        const int64_t digit = value[i] - '0';
        // Tested before multiplying, because signed overflow is undefined. With
        // -922337203685477580 gathered so far, a digit of 8 passes and reaches the most negative
        // value, while 9 moves the limit to -922337203685477579 and saturates.
        if (result < (MOST_NEGATIVE + digit) / 10) {
            saturated = true;
            break;
        }
        result = result * 10 - digit;
    }
    if (saturated) return negative ? MOST_NEGATIVE : 0x7FFFFFFFFFFFFFFFLL;
    // The most negative value has no positive counterpart, so 9223372036854775808 without a minus
    // sign gives the largest value instead of being negated.
    if (!negative) return result == MOST_NEGATIVE ? 0x7FFFFFFFFFFFFFFFLL : -result;
    return result;
}

// The numbers go into out as they are read and are tested only at the end, so out may hold refused
// values on false. The callers here pass a local array and copy it only on true.
bool ParseAssetComponents(const char* value, int32_t length, float* out, int32_t count) {
    for (int32_t i = 0; i < count; ++i) out[i] = 0.0f;
    int32_t budget = length;
    // All fields share one budget: each call gets what the earlier ones left, and once it is used
    // up the remaining components stay 0.
    for (int32_t i = 0; i < count && budget > 0; ++i) value = ParseFloatField(value, &budget, &out[i]);
    for (int32_t i = 0; i < count; ++i)
        if (!std::isfinite(out[i])) return false;
    return true;
}

bool ParseAssetLevelLocation(const char* value, int32_t length, tLevelLocation* out) {
    int32_t nameLength = 0;
    while (nameLength < length && value[nameLength] != ',' && !IsBlank(value[nameLength])) ++nameLength;
    int32_t rest = nameLength;
    while (rest < length && IsBlank(value[rest])) ++rest;
    // Skips at most one comma. In "Hub,1,2,3" the name takes 3 characters and the numbers start at
    // offset 4; in "Hub 1,2,3" the blank ends the name and they start at 4 as well.
    if (rest < length && value[rest] == ',') ++rest;
    float components[3];
    if (!ParseAssetComponents(value + rest, length - rest, components, 3)) return false;
    out->mLevel = GetLevelIdFromName(value, nameLength);
    out->mPosition = COORD3(components[0], components[1], components[2]);
    return true;
}

bool SetAssetProperty(uint32_t nameHash, const char* value, int32_t valueLength) {
    const tAssetProperty* entry = nullptr;
    for (int32_t i = 0; i < gRegistry.mCount; ++i) {
        if (gRegistry.mEntries[i].mNameHash == nameHash) {
            entry = &gRegistry.mEntries[i];
            break;
        }
    }
    // Unknown names, ignored entries and null values count as handled, so false is left for
    // numbers that are not finite. Ignored entries have no member, so this test has to precede the
    // writes below.
    if (entry == nullptr || entry->mMember == nullptr || value == nullptr || valueLength < 0) return true;
    void* member = entry->mMember;
    // Numbers that are not finite would spread through every sum and product made with them: such a
    // value is refused whole and the member keeps what it held.
    switch (entry->mType) {
        case PROPERTY_TYPE_STRING:
            static_cast<cStringName*>(member)->Set(value, Limit(valueLength, MAX_STORED_NAME_LENGTH));
            break;
        case PROPERTY_TYPE_FLOAT: {
            const float number = ParseAssetFloat(value, valueLength);
            if (!std::isfinite(number)) return false;
            *static_cast<float*>(member) = number;
            break;
        }
        case PROPERTY_TYPE_INT:
        case PROPERTY_TYPE_INT_ALT:
        case PROPERTY_TYPE_TEXT_NUMBER: *static_cast<int32_t*>(member) = ParseInt(value); break;
        case PROPERTY_TYPE_BOOL: *static_cast<bool*>(member) = ParseAssetFlag(value, valueLength); break;
        case PROPERTY_TYPE_HASH_NUMBER: *static_cast<uint32_t*>(member) = static_cast<uint32_t>(ParseInt(value)); break;
        case PROPERTY_TYPE_VECTOR: {
            float components[3];
            if (!ParseAssetComponents(value, valueLength, components, 3)) return false;
            *static_cast<COORD3*>(member) = COORD3(components[0], components[1], components[2]);
            break;
        }
        case PROPERTY_TYPE_FOUR_FLOATS: {
            float components[4];
            if (!ParseAssetComponents(value, valueLength, components, 4)) return false;
            *static_cast<COORD4*>(member) = COORD4(components[0], components[1], components[2], components[3]);
            break;
        }
        case PROPERTY_TYPE_ROTATION: {
            float components[4];
            if (!ParseAssetComponents(value, valueLength, components, 4)) return false;
            *static_cast<QUAT*>(member) = QUAT(components[0], components[1], components[2], components[3]);
            break;
        }
        case PROPERTY_TYPE_LEVEL_LOCATION:
            return ParseAssetLevelLocation(value, valueLength, static_cast<tLevelLocation*>(member));
        case PROPERTY_TYPE_HASHED_NAME:
        case PROPERTY_TYPE_HASHED_NAME_ALT:
            // An empty value hashes to 0; a length of 0 would otherwise mean "to the terminator".
            *static_cast<uint32_t*>(member) = valueLength > 0 ? HashName(value, valueLength) : 0u;
            break;
        case PROPERTY_TYPE_INT64: *static_cast<int64_t*>(member) = ParseAssetInt64(value, valueLength); break;
        default: break;
    }
    return true;
}

bool SetAssetPropertyByName(const char* name, int32_t nameLength, const char* value, int32_t valueLength) {
    if (name == nullptr || nameLength <= 0) return true;
    return SetAssetProperty(HashNameNoCase(name, nameLength), value, valueLength);
}
