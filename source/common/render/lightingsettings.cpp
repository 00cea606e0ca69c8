// Lighting settings: defaults, blending with spherical direction blends, and the reader of the lighting
// table files (one value for every hour, or a column per hour after the 24-hour header).
#include "source/common/render/lightingsettings.h"

#include <cmath>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <type_traits>

#include "library/systemlib/common/datafilemanager.h"
#include "library/systemlib/common/debug.h"
#include "library/systemlib/common/filesystem.h"
#include "library/systemlib/common/hash.h"
#include "library/systemlib/common/memory.h"
#include "library/systemlib/common/textnode.h"
#include "library/systemlib/common/textscan.h"
#include "source/common/assets/level.h"
#include "source/common/assets/persistentfilecache.h"

// Expands one field list from the header into the name table, the defaults, the zeroing and the
// blending, so a field added there reaches all of them. A table file passes through Load, which
// picks the path and frees the text, to Parse, which finds each row's name in the field table and
// writes 32-bit values at byte offsets into the hour records. GetHourBlend then hands two
// neighbouring hours to Lerp. Those raw writes rely on the record being an unbroken run of 32-bit
// values.
cLightingSettings gCurrentLightingSettings;

namespace {

constexpr tLightingField FIELDS[] = {
#define LIGHTING_SETTINGS_ENTRY(type, name, count, initial) \
    {#name, static_cast<int32_t>(offsetof(cLightingSettings, name) / 4), count, std::is_same_v<type, int32_t>},
    LIGHTING_SETTINGS_FIELDS(LIGHTING_SETTINGS_ENTRY)
#undef LIGHTING_SETTINGS_ENTRY
};
static_assert(sizeof(FIELDS) / sizeof(FIELDS[0]) == NUM_LIGHTING_FIELDS);

// Each field's count of values is the size of its type, so the table's first values run without gaps.
#define LIGHTING_SETTINGS_SIZE_CHECK(type, name, count, initial) \
    static_assert(sizeof(type) == 4 * (count), #name " holds its count of values");
LIGHTING_SETTINGS_FIELDS(LIGHTING_SETTINGS_SIZE_CHECK)
#undef LIGHTING_SETTINGS_SIZE_CHECK

// The header that makes every row carry one value per hour.
constexpr const char HOURLY_HEADER[] = "name,0,1,2,3,4,5,6,7,8,9,10,11,12,13,14,15,16,17,18,19,20,21,22,23";
// Tokens longer than this are no number.
constexpr int32_t MAX_NUMBER_TOKEN = 127;

// Weighting both ends, rather than adding a share of the difference to a, gives finite inputs back
// exactly at t = 0 and t = 1.
float Blend(float a, float b, float t) { return a * (1.0f - t) + b * t; }
void BlendField(float& out, float a, float b, float t) { out = Blend(a, b, t); }
// An index or a count has no useful value in between, so one end is taken whole; t = 0.5 exactly
// still gives a.
void BlendField(int32_t& out, int32_t a, int32_t b, float t) { out = t > 0.5f ? b : a; }
void BlendField(COORD3& out, const COORD3& a, const COORD3& b, float t) {
    out = COORD3(Blend(a.x, b.x, t), Blend(a.y, b.y, t), Blend(a.z, b.z, t));
}
void BlendField(COORD4& out, const COORD4& a, const COORD4& b, float t) {
    out = COORD4(Blend(a.x, b.x, t), Blend(a.y, b.y, t), Blend(a.z, b.z, t), Blend(a.w, b.w, t));
}
void BlendField(MATRIX44& out, const MATRIX44& a, const MATRIX44& b, float t) {
    // Element i depends on element i of the inputs alone, so out may be the same matrix as a or b.
    for (int32_t i = 0; i < 16; ++i) out.m[i] = Blend(a.m[i], b.m[i], t);
}

void ZeroField(float& value) { value = 0.0f; }
void ZeroField(int32_t& value) { value = 0; }
void ZeroField(COORD3& value) { value = COORD3(0.0f, 0.0f, 0.0f); }
void ZeroField(COORD4& value) { value = COORD4(0.0f, 0.0f, 0.0f, 0.0f); }
void ZeroField(MATRIX44& value) {
    for (float& element : value.m) element = 0.0f;
}

// A unit vector along v, (0, 0, 1) for a zero or non-finite vector; scaled first so that no square
// overflows.
COORD3 UnitDirection(const COORD3& v) {
    const float largest = std::fmax(std::fabs(v.x), std::fmax(std::fabs(v.y), std::fabs(v.z)));
    if (!(largest > 0.0f) || !std::isfinite(largest)) return COORD3(0.0f, 0.0f, 1.0f);
    // With (3e30, 0, 4e30) the squares would overflow a float; scaled it is (0.75, 0, 1) with
    // length 1.25, which gives (0.6, 0, 0.8).
    const COORD3 scaled = v / largest;
    return scaled / std::sqrt(scaled.LengthSquared());
}

// A decimal integer: an optional '-' then digits, saturating beyond 32 bits or eleven digits.
int32_t ReadInteger(const char* token) { return ParseInt(token); }

// A float in the "C" conversion; anything that is not a finite number reads 0.
float ReadFloat(const char* token, int32_t length) {
    // This test must come before the copy: 127 characters and the terminator just fill the buffer.
    if (length <= 0 || length > MAX_NUMBER_TOKEN) return 0.0f;
    char copy[MAX_NUMBER_TOKEN + 1];
    std::memcpy(copy, token, static_cast<size_t>(length));
    copy[length] = '\0';
    char* end = nullptr;
    const float value = std::strtof(copy, &end);
    // No characters converted means no number at all; a number with other text behind it, such as
    // 1.5abc, still reads as 1.5.
    if (end == copy || !std::isfinite(value)) return 0.0f;
    return value;
}

int32_t FindField(const char* name, int32_t length) {
    for (int32_t i = 0; i < NUM_LIGHTING_FIELDS; ++i) {
        const char* fieldName = FIELDS[i].mName;
        // Comparing the lengths first keeps a name from matching a longer one that starts with it,
        // as mContrast does mContrastMidpoint. Case matters.
        if (static_cast<int32_t>(std::strlen(fieldName)) == length && std::memcmp(fieldName, name, length) == 0)
            return i;
    }
    return -1;
}

// The value a component suffix selects within its field: r/x 0, g/y 1, b/z 2, a/w 3, or two digits for
// row x 4 + column; -1 for a suffix of neither form.
int32_t SuffixComponent(const char* suffix, int32_t length) {
    if (length == 1) {
        switch (suffix[0]) {
            case 'r':
            case 'x': return 0;
            case 'g':
            case 'y': return 1;
            case 'b':
            case 'z': return 2;
            case 'a':
            case 'w': return 3;
            default: return -1;
        }
    }
    const auto digit = [](char c) { return c >= '0' && c <= '9'; };
    // "13" gives 4 * 1 + 3 = 7. Digits above 3 are let through here, so the result can exceed 15;
    // Parse checks it against the field's count.
    if (length == 2 && digit(suffix[0]) && digit(suffix[1])) return 4 * (suffix[0] - '0') + (suffix[1] - '0');
    return -1;
}

char* ReadTableText(const char* path) {
    // A null result is not an error for the callers here: Load passes it on to Parse, which then
    // leaves the defaults in place. A text that is returned belongs to the caller.
    if (path == nullptr || !cDataFileManager::HasInstance()) return nullptr;
    cDataFileManager* files = cDataFileManager::Instance();
    // The data archive's entries carry no folders.
    if (char* text = ReadArchiveTextEntry(files->GetArchive(), cFileSystem::GetFilenameWithoutPath(path))) return text;
    return files->LoadFile(path, MAP_TEMP, 0, MEM_TEMP, 4);
}

int32_t CurrentGasState() {
    const cLevel* level = cLevel::Instance();
    return level != nullptr ? level->GetGasState() : 0;
}

}  // namespace

// ---- cLightingSettings ----

cLightingSettings::cLightingSettings() {
#define LIGHTING_SETTINGS_DEFAULT(type, name, count, initial) name = initial;
    LIGHTING_SETTINGS_FIELDS(LIGHTING_SETTINGS_DEFAULT)
#undef LIGHTING_SETTINGS_DEFAULT
}

void cLightingSettings::Clear() {
#define LIGHTING_SETTINGS_ZERO(type, name, count, initial) ZeroField(name);
    LIGHTING_SETTINGS_FIELDS(LIGHTING_SETTINGS_ZERO)
#undef LIGHTING_SETTINGS_ZERO
}

void cLightingSettings::CopyFrom(const cLightingSettings& other) {
    if (&other != this) *this = other;
}

void cLightingSettings::Lerp(const cLightingSettings& a, const cLightingSettings& b, float t) {
    // The directions first: this record may be a or b.
    const COORD3 key = SlerpDirection(a.mKeyLightDirection, b.mKeyLightDirection, t);
    const COORD3 sun = SlerpDirection(a.mSunLightDirection, b.mSunLightDirection, t);
    // Only x, y and z form the direction; w is blended linearly with the other fields below and
    // joined to it again at the end.
    const COORD3 attenuated = SlerpDirection(a.mAttenuatedLightDirection.XYZ(), b.mAttenuatedLightDirection.XYZ(), t);
// This pass also blends the three directions component by component, and the assignments after it
// replace those results. Each field reads only its own counterpart in a and b before it is
// written, which keeps the blend right when this record is one of them.
#define LIGHTING_SETTINGS_BLEND(type, name, count, initial) BlendField(name, a.name, b.name, t);
    LIGHTING_SETTINGS_FIELDS(LIGHTING_SETTINGS_BLEND)
#undef LIGHTING_SETTINGS_BLEND
    mKeyLightDirection = key;
    mSunLightDirection = sun;
    mAttenuatedLightDirection = COORD4(attenuated, mAttenuatedLightDirection.w);
}

const tLightingField* GetLightingField(int32_t index) {
    return index >= 0 && index < NUM_LIGHTING_FIELDS ? &FIELDS[index] : nullptr;
}

COORD3 SlerpDirection(const COORD3& a, const COORD3& b, float t) {
    const COORD3 na = UnitDirection(a);
    const COORD3 nb = UnitDirection(b);
    // The ends skip the trigonometry but are still normalised, so a blended record holds unit
    // directions even where its source, like the default key light, does not.
    if (t == 0.0f) return na;
    if (t == 1.0f || a == b) return nb;
    // Rounded unit vectors may give a dot product just outside -1 .. 1.
    const float cosine = std::fmax(-1.0f, std::fmin(1.0f, Dot(na, nb)));
    const float angle = std::acos(cosine);
    if (angle == 0.0f) return nb;
    const float sine = std::sin(angle);
    // The division below would magnify rounding errors here. For opposite vectors the rounded
    // angle can even give a slightly negative sine, which this test catches too. Exactly opposite
    // vectors at t = 0.5 cancel out, and UnitDirection then returns (0, 0, 1).
    if (sine < 1e-6f) return UnitDirection(na * (1.0f - t) + nb * t);
    // Unit already but for rounding, which near-opposite directions magnify.
    return UnitDirection(na * (std::sin((1.0f - t) * angle) / sine) + nb * (std::sin(t * angle) / sine));
}

// ---- cLightingTable ----

bool cLightingTable::Parse(const char* text) {
    // The reset comes before the null check, so a failed load cannot leave rows of an earlier file
    // behind.
    for (cLightingSettings& hour : mHours) hour = cLightingSettings();
    mOverrideTable = -1;
    mKey = NO_KEY;
    if (text == nullptr) return false;

    // The first line is passed over whether or not it is the hourly header, so a value row placed
    // there is not read.
    const char* cursor = SkipToEndOfLine(text);
    const int32_t headerLength = static_cast<int32_t>(sizeof(HOURLY_HEADER) - 1);
    const bool hourly = CompareTextNoCase(text, HOURLY_HEADER, headerLength) == 0;
    const int32_t valuesPerRow = hourly ? NUM_HOURS : 1;
    bool reportedOutside = false;

    for (;;) {
        const char* name;
        int32_t nameLength;
        cursor = NextToken(cursor, &name, &nameLength);
        // An empty token marks the end of the text.
        if (nameLength == 0) break;
        const char* delimiter;
        int32_t delimiterLength;
        cursor = NextToken(cursor, &delimiter, &delimiterLength);

        // Tokens point into the text and have no terminator of their own, so the search is bounded
        // by the length.
        const char* dot = static_cast<const char*>(std::memchr(name, '.', static_cast<size_t>(nameLength)));
        const int32_t baseLength = dot != nullptr ? static_cast<int32_t>(dot - name) : nameLength;
        const int32_t field = FindField(name, baseLength);
        // An unknown name changes nothing: what follows is read as further rows.
        if (field < 0) continue;
        // A name without a suffix selects the field's first value, so a bare mFogColour sets only
        // its red.
        const int32_t component = dot != nullptr ? SuffixComponent(dot + 1, nameLength - baseLength - 1) : 0;
        // Without the check against the count, mFogStart.y would give component 1 and overwrite
        // mFogEnd, the next value in the record.
        const bool inside = component >= 0 && component < FIELDS[field].mCount;
        if (!inside && !reportedOutside) {
            reportedOutside = true;
            dbLog("Lighting table %s: \"%.*s\" names no value of its field; the row is ignored\n", mFileName.GetText(),
                  nameLength, name);
        }

        for (int32_t column = 0; column < valuesPerRow; ++column) {
            const char* value;
            int32_t valueLength;
            cursor = NextToken(cursor, &value, &valueLength);
            // Text that ends in the middle of a row still counts as parsed, and the columns
            // already stored stay.
            if (valueLength == 0) return true;
            cursor = NextToken(cursor, &delimiter, &delimiterLength);
            // The values of a rejected row are still consumed, which keeps the cursor in step for
            // the next row.
            if (!inside) continue;
            // For mFogColour.g the field starts at value 22, so 22 + 1 = 23 and the byte offset is
            // 92.
            const size_t offset = static_cast<size_t>(FIELDS[field].mFirstValue + component) * 4;
            // An hourly column fills just its own hour, while a single value is copied to all 24.
            const int32_t first = hourly ? column : 0;
            const int32_t last = hourly ? column : NUM_HOURS - 1;
            for (int32_t hour = first; hour <= last; ++hour) {
                unsigned char* bytes = reinterpret_cast<unsigned char*>(&mHours[hour]) + offset;
                if (FIELDS[field].mInteger) {
                    const int32_t number = ReadInteger(value);
                    std::memcpy(bytes, &number, sizeof(number));
                } else {
                    const float number = ReadFloat(value, valueLength);
                    std::memcpy(bytes, &number, sizeof(number));
                }
            }
        }
    }
    return true;
}

bool cLightingTable::Load(const char* path) {
    if (path == nullptr) return false;
    mFileName.Set(path);
    const int32_t gasState = CurrentGasState();
    if (gasState != 0) {
        char gasPath[MAX_PATH_LENGTH];
        const size_t length = std::strlen(path);
        const char* dot = std::strchr(path, '.');
        // The stem ends at the first dot: data/day.csv becomes data/day_gas.csv, needing 8 + 8 =
        // 16 characters.
        const size_t stem = dot != nullptr ? static_cast<size_t>(dot - path) : length;
        // Only states 1 and 2 change the name; another non-zero state copies the path as it
        // stands.
        const bool gas = gasState == 1 || gasState == 2;
        const size_t needed = gas ? stem + std::strlen("_gas.csv") : length;
        if (needed < sizeof(gasPath)) {
            std::memcpy(gasPath, path, gas ? stem : length);
            gasPath[gas ? stem : length] = '\0';
            if (gas) std::strcat(gasPath, "_gas.csv");
            if (char* text = ReadTableText(gasPath)) {
                const bool parsed = Parse(text);
                operator delete[](text);
                // The key comes from the path asked for, not the gas path, so it is the same for
                // both variants. It must be set after Parse, which resets it.
                mKey = HashTextCrc(path);
                return parsed;
            }
        } else {
            dbLog("Lighting table %s: the path is too long for its gas variant, which is not read\n", path);
        }
    }
    // Reached in gas state 0, and also when the gas variant has no text or its path does not fit.
    char* text = ReadTableText(path);
    const bool parsed = Parse(text);
    if (text != nullptr) operator delete[](text);
    // Set even when nothing was read, so a key shows which path was tried, not that its file
    // exists.
    mKey = HashTextCrc(path);
    return parsed;
}

void cLightingTable::GetHourBlend(int32_t hour, float fraction, cLightingSettings& out) const {
    // The remainder of a negative number is negative in C++, hence the added 24: hour -1 gives 23,
    // and hour 25 gives 1. Hour 23 blends towards hour 0.
    const int32_t h = ((hour % NUM_HOURS) + NUM_HOURS) % NUM_HOURS;
    out.Lerp(mHours[h], mHours[(h + 1) % NUM_HOURS], fraction);
}
