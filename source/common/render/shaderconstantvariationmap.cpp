// The zombie texture variation map and the zombie part table.
#include "source/common/render/shaderconstantvariationmap.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "library/renderlib/common/renderobject.h"
#include "library/renderlib/common/texturemanager.h"
#include "library/renderlib/common/texturesetmanager.h"
#include "library/systemlib/common/debug.h"
#include "library/systemlib/common/filesystem.h"
#include "library/systemlib/common/hash.h"
#include "library/systemlib/common/memory.h"

// ---- Groups ----

const tVariationRecord* tVariationGroup::RecordOf(int32_t marker) const {
    // Turns a variations text into groups of records, so that a model's texture can be swapped for
    // a marker and resolved to an alternative when a zombie is drawn. Build parses the lines into
    // a temporary state, then lays out records and values in arrays the map owns; the groups point
    // into them. Register hands out markers, Resolve and ResolveSecond read them, and Unregister
    // gives the base back. Values without a texture at build time can be filled by TakeSetTextures
    // and emptied by DropSetTextures. The part table at the end is separate and pairs mesh name
    // patterns with mask bits.
    const int32_t index = marker & ~MARKER_BIT;
    // Marker 0x8003 has become index 3 here. A marker past the record count gives null, which the
    // callers turn into -1.
    return index >= 0 && index < mRecordCount && mRecords != nullptr ? &mRecords[index] : nullptr;
}

// Build stores at most five values per entry, so a built group gives 1 to 6; an empty group gives
// 1, the base alone.
int32_t tVariationGroup::GetVariationCount() const { return mMaxValueCount + 1; }

int32_t tVariationGroup::Register(int32_t handle) {
    // A handle with bit 15 set counts as a marker and comes back as it is, so a texture handle
    // must be below 0x8000 to be registered.
    if (handle == -1 || IsMarker(handle) || mRecordCount <= 0 || !RenderObjectExists()) return handle;
    cSubmitRender& render = cSubmitRender::Instance();
    cTextureManager* textures = render.GetTextureManager();
    if (textures == nullptr) return handle;
    // A handle outside the table names texture 0, as everywhere in the back end.
    const tTexture* texture = textures->GetRecord(handle);
    if (texture == nullptr) texture = textures->GetRecord(0);
    if (texture == nullptr) return handle;
    const uint32_t hash = HashTextCrc(texture->mName);
    // With a repeated key the first record wins. Its base is overwritten, so a second registration
    // under the same name replaces the handle that Resolve and Unregister give back.
    for (int32_t i = 0; i < mRecordCount; ++i) {
        if (mRecords[i].mKeyHash != hash) continue;
        mRecords[i].mBaseHandle = handle;
        return i | MARKER_BIT;
    }
    return handle;
}

int32_t tVariationGroup::Unregister(int32_t marker) {
    if (!IsMarker(marker)) return marker;
    const tVariationRecord* found = RecordOf(marker);
    if (found == nullptr) return -1;
    // RecordOf gives a const record, so its index is used to reach the writable one.
    tVariationRecord& record = mRecords[found - mRecords];
    const int32_t base = record.mBaseHandle;
    // The key stays, so Register can fill the record again. Until then a marker that falls back to
    // the base resolves to -1.
    record.mBaseHandle = -1;
    return base;
}

int32_t tVariationGroup::Resolve(int32_t marker, int32_t variation) const {
    if (!IsMarker(marker)) return marker;
    const tVariationRecord* record = RecordOf(marker);
    if (record == nullptr) return -1;
    // Variations count from 1 and the list from 0: variation 2 reads mReplacements[1]. Variation
    // 0, a number above this record's own count or a value of -1 falls through to the base, so
    // records with fewer values than the group's largest still accept the same variation number.
    if (variation >= 1 && variation <= record->mValueCount && record->mReplacements != nullptr &&
        record->mReplacements[variation - 1] != -1)
        return record->mReplacements[variation - 1];
    return record->mBaseHandle;
}

int32_t tVariationGroup::ResolveSecond(int32_t marker, int32_t variation) const {
    if (!IsMarker(marker)) return marker;
    const tVariationRecord* record = RecordOf(marker);
    if (record == nullptr) return -1;
    // Unlike Resolve, a variation out of range gives the second default and not the base. Build
    // leaves that default at -1.
    if (variation < 1 || variation > record->mValueCount) return record->mSecondDefault;
    // The file never fills a second list: without one the base stands in.
    if (record->mSecondReplacements == nullptr || record->mSecondReplacements[variation - 1] == -1)
        return record->mBaseHandle;
    return record->mSecondReplacements[variation - 1];
}

// ---- The map ----

namespace {

// A stretch of the file's text.
struct tSpan {
    // Points into the text without a terminator and owns nothing, so a span is valid only while
    // that text exists.
    const char* mText = nullptr;
    size_t mLength = 0;
};

// The key is needed only as a hash, but the values stay as text because Build both hashes them and
// looks them up among the loaded textures.
struct tParsedEntry {
    uint32_t mKeyHash = 0;
    tSpan mValues[cShaderConstantVariationMap::MAX_VALUES];
    int32_t mValueCount = 0;
};

struct tParsedSection {
    int32_t mIndex = 0;
    // The entry count when the header was read. A section stores no end: it stops at the next
    // section's first entry, so two headers in a row leave the first one empty.
    int32_t mFirstEntry = 0;
};

struct tParseState {
    tParsedEntry mEntries[cShaderConstantVariationMap::MAX_ENTRIES];
    int32_t mEntryCount = 0;
    tParsedSection mSections[cShaderConstantVariationMap::MAX_SECTIONS];
    int32_t mSectionCount = 0;
    // False until a known header has been read, so entries ahead of the first section are dropped.
    bool mSectionValid = false;
};

// The section index of a model name ("zombie_fat_2" is 0, "zombie_fat_4" is 32), -1 for none.
int32_t SectionIndexOf(const char* name, size_t length) {
    // No model file name is anywhere near this long: a longer name matches nothing.
    char file[64];
    // The five bytes are ".big" and its terminator, so 59 characters is the longest name that fits
    // the buffer.
    if (length + 5 > sizeof(file)) return -1;
    std::memcpy(file, name, length);
    std::memcpy(file + length, ".big", 5);
    const uint32_t hash = HashTextCrc(file);
    for (int32_t group = 0; group < cShaderConstantVariationMap::NUM_GROUPS; ++group)
        for (int32_t set = 0; set < cShaderConstantVariationMap::NUM_SETS; ++set) {
            char model[64];
            std::snprintf(model, sizeof(model), "%s%s", cShaderConstantVariationMap::SET_NAMES[set],
                          group == 0 ? "_2.big" : "_4.big");
            // The index packs set and detail group: set 3 in group 1 is 32 + 3 = 35. Build takes
            // it apart again.
            if (HashTextCrc(model) == hash) return group * cShaderConstantVariationMap::NUM_SETS + set;
        }
    return -1;
}

// The casts keep bytes from 0x80 up from comparing as negative where char is signed. Space and
// control characters are not graphic.
bool IsGraphic(char c) { return static_cast<unsigned char>(c) > 0x20 && static_cast<unsigned char>(c) < 0x7F; }

void ParseLine(tParseState& state, const char* line, size_t length) {
    // Whichever of "=" and "[" comes first decides what the line is: "a=b[c]" is an entry.
    size_t cut = 0;
    while (cut < length && line[cut] != '=' && line[cut] != '[') ++cut;
    if (cut == length) return;  // neither: ignored
    if (line[cut] == '[') {
        const char* close = static_cast<const char*>(std::memchr(line + cut + 1, ']', length - cut - 1));
        if (close == nullptr) return;  // no "]": ignored
        if (state.mSectionCount >= cShaderConstantVariationMap::MAX_SECTIONS) {
            // Past the last section read: its entries must not fall to the section before it.
            state.mSectionValid = false;
            return;
        }
        const int32_t index = SectionIndexOf(line + cut + 1, static_cast<size_t>(close - (line + cut + 1)));
        // An unknown model ends the current section without using up a section slot, so its
        // entries are skipped instead of joining the section before.
        state.mSectionValid = index >= 0;
        if (index >= 0) state.mSections[state.mSectionCount++] = {index, state.mEntryCount};
        return;
    }
    if (!state.mSectionValid || state.mEntryCount >= cShaderConstantVariationMap::MAX_ENTRIES) return;
    tParsedEntry& entry = state.mEntries[state.mEntryCount++];
    entry = tParsedEntry();
    // The key exactly as written before the "=".
    entry.mKeyHash = HashDataCrc(line, cut);
    size_t at = cut + 1;
    // "key=" still makes an entry, with no values: it can be registered, and any variation
    // resolves to its base.
    if (at >= length) return;
    // Empty values keep their place, because the position is the variation number: "k=a,,b" stores
    // a, an empty span and b, so b stays variation 3. A comma at the end of the line adds an empty
    // value while there is room, and a sixth value is ignored.
    while (entry.mValueCount < cShaderConstantVariationMap::MAX_VALUES) {
        while (at < length && line[at] != ',' && !IsGraphic(line[at])) ++at;
        const size_t start = at;
        while (at < length && line[at] != ',') ++at;
        entry.mValues[entry.mValueCount++] = {line + start, at - start};
        if (at >= length) break;
        ++at;  // past the ","
    }
}

// The handle of the loaded texture of that name; -1 when none is loaded.
int32_t FindLoadedTexture(const tSpan& name) {
    if (name.mLength == 0 || !RenderObjectExists()) return -1;
    // The lookup takes terminated text and the span has no terminator, hence the copy. Names over
    // 255 characters are cut.
    char text[256];
    const size_t length = name.mLength < sizeof(text) - 1 ? name.mLength : sizeof(text) - 1;
    std::memcpy(text, name.mText, length);
    text[length] = '\0';
    return cSubmitRender::Instance().FindTexture(text, 0, 0);
}

// The value's name hashed as the texture table stores names: cut to the stored length. An empty value
// names nothing.
uint32_t StoredNameHash(const tSpan& name, bool* named) {
    const size_t length = name.mLength < tTexture::NAME_LENGTH - 1 ? name.mLength : tTexture::NAME_LENGTH - 1;
    *named = length > 0;
    return HashDataCrc(name.mText, length);
}

}  // namespace

cShaderConstantVariationMap::~cShaderConstantVariationMap() { Clear(); }

void cShaderConstantVariationMap::Clear() {
    delete[] mRecords;
    delete[] mHandlePool;
    delete[] mValueHashes;
    delete[] mValueStates;
    delete[] mTakenFrom;
    mRecords = nullptr;
    mHandlePool = nullptr;
    mValueHashes = nullptr;
    mValueStates = nullptr;
    mTakenFrom = nullptr;
    mRecordCount = 0;
    mPoolSize = 0;
    mSectionCount = 0;
    // The groups point into the records just freed, so they are emptied too. Markers handed out
    // earlier then find no record and resolve to -1.
    for (auto& set : mGroups)
        for (tVariationGroup& group : set) {
            group.mRecords = nullptr;
            group.mRecordCount = 0;
            group.mMaxValueCount = 0;
        }
}

void cShaderConstantVariationMap::LoadFile(const char* path) {
    // Cleared before reading, so a failed load leaves an empty map and not the previous contents.
    Clear();
    uint32_t size = 0;
    char* text = cFileSystem::LoadTextFile(path, MAP_TEMP, 0, MEM_TEMP, 4, &size);
    if (text == nullptr) {
        dbLog("Zombie variations: \"%s\" not found, every set draws its base textures\n", path);
        return;
    }
    Build(text, size);
    // The spans pointed into this text, but Build has turned them into hashes and handles, so the
    // map no longer refers to it.
    delete[] text;
    dbLog("Zombie variations: \"%s\" read, %d sections, %d entries\n", path, mSectionCount, mRecordCount);
}

void cShaderConstantVariationMap::Build(const char* text, size_t size) {
    Clear();
    if (text == nullptr) return;
    // The parse state is large: it lives on the heap for the build only.
    tParseState* state = new (MAP_TEMP, 0, MEM_TEMP) tParseState;
    if (state == nullptr) return;
    // Lines are measured by size and not by a terminator, so a last line without a newline is
    // still read. The + 1 steps over the newline, or past the end when there is none.
    for (size_t start = 0; start < size;) {
        const char* end = static_cast<const char*>(std::memchr(text + start, '\n', size - start));
        const size_t length = end != nullptr ? static_cast<size_t>(end - (text + start)) : size - start;
        ParseLine(*state, text + start, length);
        start += length + 1;
    }

    // Every entry follows the section it was read in, so each section's records are the entries up to
    // the next section's first; the pool is sized from the very counts it is then filled by.
    mRecordCount = state->mEntryCount;
    mSectionCount = state->mSectionCount;
    for (int32_t e = 0; e < mRecordCount; ++e) mPoolSize += state->mEntries[e].mValueCount;
    if (mRecordCount > 0) mRecords = new (MAP_RENDER, 0, MEM_PERM) tVariationRecord[mRecordCount];
    if (mPoolSize > 0) {
        mHandlePool = new (MAP_RENDER, 0, MEM_PERM) int32_t[mPoolSize];
        mValueHashes = new (MAP_RENDER, 0, MEM_PERM) uint32_t[mPoolSize];
        mValueStates = new (MAP_RENDER, 0, MEM_PERM) uint8_t[mPoolSize];
        mTakenFrom = new (MAP_RENDER, 0, MEM_PERM) int32_t[mPoolSize];
    }
    // A partial allocation is not used: Clear frees whatever was made and resets the counts
    // already set above.
    if ((mRecordCount > 0 && mRecords == nullptr) ||
        (mPoolSize > 0 &&
         (mHandlePool == nullptr || mValueHashes == nullptr || mValueStates == nullptr || mTakenFrom == nullptr))) {
        dbLog("Zombie variations: no memory for %d records, every set draws its base textures\n", mRecordCount);
        delete state;
        Clear();
        return;
    }
    int32_t pooled = 0;
    for (int32_t s = 0; s < mSectionCount; ++s) {
        const tParsedSection& section = state->mSections[s];
        const int32_t last = s + 1 < mSectionCount ? state->mSections[s + 1].mFirstEntry : state->mEntryCount;
        // Undoes the packing of SectionIndexOf: 35 is set 3, group 1. When a model has two
        // sections, the later one takes over the group.
        tVariationGroup& group = mGroups[section.mIndex % NUM_SETS][section.mIndex / NUM_SETS];
        group.mRecords = mRecords + section.mFirstEntry;
        group.mRecordCount = last - section.mFirstEntry;
        group.mMaxValueCount = 0;
        for (int32_t e = section.mFirstEntry; e < last; ++e) {
            const tParsedEntry& entry = state->mEntries[e];
            tVariationRecord& record = mRecords[e];
            record.mKeyHash = entry.mKeyHash;
            record.mValueCount = entry.mValueCount;
            // The lists lie one after another in the pool: value counts of 2, 0 and 3 give a pool
            // of 5, with lists at slot 0, none, and slot 2.
            record.mReplacements = entry.mValueCount > 0 ? mHandlePool + pooled : nullptr;
            // The slot number runs on across records and sections while v restarts. It indexes
            // four parallel arrays, so it must advance once per value.
            for (int32_t v = 0; v < entry.mValueCount; ++v, ++pooled) {
                bool named = false;
                mValueHashes[pooled] = StoredNameHash(entry.mValues[v], &named);
                // A named value gets VALUE_FROM_START even when the lookup below finds nothing.
                // With a handle of -1, that marks a slot TakeSetTextures may fill.
                mValueStates[pooled] = named ? VALUE_FROM_START : VALUE_NAMELESS;
                mTakenFrom[pooled] = -1;
                mHandlePool[pooled] = FindLoadedTexture(entry.mValues[v]);
            }
            if (entry.mValueCount > group.mMaxValueCount) group.mMaxValueCount = entry.mValueCount;
        }
    }
    // Holds because entries are accepted only inside a section, so the sections cover them from
    // entry 0 without a gap.
    dbAssert(pooled == mPoolSize);
    delete state;
}

tVariationGroup* cShaderConstantVariationMap::GetGroup(int32_t set, int32_t detailLevel) {
    if (set < 0 || set >= NUM_SETS) return nullptr;
    // Levels other than 3, even unknown ones, fall to group 0 and do not give null.
    return &mGroups[set][detailLevel == 3 ? 1 : 0];
}

const tVariationGroup* cShaderConstantVariationMap::GetGroup(int32_t set, int32_t detailLevel) const {
    // The overload called only forms an address, and the result goes out as const again.
    return const_cast<cShaderConstantVariationMap*>(this)->GetGroup(set, detailLevel);
}

int32_t cShaderConstantVariationMap::TakeSetTextures(int32_t set, int32_t detailLevel, int32_t textureSet) {
    const tVariationGroup* group = GetGroup(set, detailLevel);
    if (group == nullptr || group->mRecords == nullptr || textureSet < 0 || !RenderObjectExists()) return 0;
    cTextureSetManager* sets = cSubmitRender::Instance().GetTextureSetManager();
    cTextureSet* textures = sets != nullptr && sets->IsValid(textureSet) ? sets->GetTextureSet(textureSet) : nullptr;
    if (textures == nullptr) return 0;
    int32_t taken = 0;
    for (int32_t r = 0; r < group->mRecordCount; ++r) {
        const tVariationRecord& record = group->mRecords[r];
        if (record.mReplacements == nullptr) continue;
        // The list points into the pool, so the difference is its first slot, which also indexes
        // the hash, state and source arrays. A list at slot 5 with three values covers 5 to 7.
        const int32_t first = static_cast<int32_t>(record.mReplacements - mHandlePool);
        for (int32_t slot = first; slot < first + record.mValueCount; ++slot) {
            // A filled slot is not replaced, so when several texture sets hold the same name, the
            // first one taken from keeps it.
            if (mHandlePool[slot] != -1 || mValueStates[slot] == VALUE_NAMELESS) continue;
            const int32_t handle = textures->FindTextureByHash(mValueHashes[slot]);
            if (handle == -1) continue;
            mHandlePool[slot] = handle;
            // State and source are noted with the handle so that DropSetTextures can tell this
            // value from those found at start or taken from another set.
            mValueStates[slot] = VALUE_TAKEN;
            mTakenFrom[slot] = textureSet;
            ++taken;
        }
    }
    return taken;
}

void cShaderConstantVariationMap::DropSetTextures(int32_t set, int32_t detailLevel, int32_t textureSet) {
    const tVariationGroup* group = GetGroup(set, detailLevel);
    // The texture set is compared by number and not looked up, so this needs no render object.
    // Base handles are left alone; resetting those is up to Unregister.
    if (group == nullptr || group->mRecords == nullptr) return;
    for (int32_t r = 0; r < group->mRecordCount; ++r) {
        const tVariationRecord& record = group->mRecords[r];
        if (record.mReplacements == nullptr) continue;
        const int32_t first = static_cast<int32_t>(record.mReplacements - mHandlePool);
        for (int32_t slot = first; slot < first + record.mValueCount; ++slot) {
            if (mValueStates[slot] != VALUE_TAKEN || mTakenFrom[slot] != textureSet) continue;
            mHandlePool[slot] = -1;
            // Back to the state of a value not found at start, so a later TakeSetTextures can fill
            // the slot again. Until then Resolve gives the base for it.
            mValueStates[slot] = VALUE_FROM_START;
            mTakenFrom[slot] = -1;
        }
    }
}

// ---- The zombie part table ----

namespace {

// The pattern list of a row that follows a rule, n its variant number.
std::string RuledRowPatterns(int32_t row) {
    std::string list;
    auto add = [&list](const std::string& pattern) {
        if (!list.empty()) list += ',';
        list += pattern;
    };
    // Each format must hold exactly one %d for n. Patterns without a number go straight to add.
    auto each = [&add](int32_t n, std::initializer_list<const char*> formats) {
        for (const char* format : formats) {
            char pattern[64];
            std::snprintf(pattern, sizeof(pattern), format, n);
            add(pattern);
        }
    };
    // In these ranges the variant number counts from 1: row 18 has n = 3 and gives
    // "head3_*,chestupper_neck3*,cap_neckchest3,cap_chestneck3".
    if (row >= 16 && row <= 20) {
        each(row - 15, {"head%d_*", "chestupper_neck%d*", "cap_neckchest%d", "cap_chestneck%d"});
    } else if (row >= 21 && row <= 24) {
        // Here the row picks the tumour number and the loop runs over the five heads: row 22 gives
        // "head1_head_tumour2*" to "head5_head_tumour2*".
        for (int32_t head = 1; head <= 5; ++head) {
            char pattern[64];
            std::snprintf(pattern, sizeof(pattern), "head%d_head_tumour%d*", head, row - 20);
            add(pattern);
        }
    } else if (row >= 25 && row <= 29) {
        each(row - 24, {"headwear%d*", "geo_head%d*"});
        // The accessory pattern has no number and belongs to headwear variant 2 alone.
        if (row == 26) add("headwear_acc*");
    } else if (row >= 30 && row <= 35) {
        each(row - 29, {"chest_shirt%d*", "rarm_shirt%d*", "larm_shirt%d*", "chestupper_bowtie%d*", "chest_tshirt%d*",
                        "geo_upper%d*", "head_shirt%d*", "chestupper_neck_shirt%d*", "cap_rarmchest%d",
                        "cap_chestrarm%d", "cap_larmchest%d", "cap_chestlarm%d"});
    } else if (row == 36) {
        // One row covers the tumour meshes of all six shirts, twelve patterns in all.
        for (int32_t n = 1; n <= 6; ++n) each(n, {"chest_shirt%d_tumour1*", "larm_shirt%d_tumour1"});
    } else if (row >= 37 && row <= 43) {
        each(row - 36, {"pants_pants%d*", "rleg_pants%d*", "lleg_pants%d*", "rcalf_pants%d*", "lcalf_pants%d*",
                        "lsock_pants%d*", "rsock_pants%d*", "geo_lower%d*", "cap_rleghip%d", "cap_hiprleg%d",
                        "cap_lleghip%d", "cap_hiplleg%d"});
    } else if (row >= 45 && row <= 51) {
        each(row - 44, {"lleg_lfoot%d*", "rleg_rfoot%d*"});
    }
    return list;
}

// The position is the row number. A null sends the row to RuledRowPatterns, so each null needs a
// range there, as rows 16 to 43 and 45 to 51 have; a row with neither would get an empty pattern
// text.
const char* const TABLED_ROWS[NUM_ZOMBIE_PART_ROWS] = {
    /* 0 */ "head*,cap_neck*,cap_gas_neck*,cap_black_neck*",
    /* 1 */ "cap_*",
    /* 2 */ "chest*,cap_chest*,cap_gas_chest*,cap_black_chest*,cap_hip*,cap_gas_hip*,cap_black_hip*,cap_skirt_hip*",
    /* 3 */ "pants_*,skirt_*",
    /* 4 */ "larm_*,cap_larm*,cap_gas_larm*,cap_black_larm*",
    /* 5 */ "rarm_*,cap_rarm*,cap_gas_rarm*,cap_black_rarm*",
    /* 6 */ "lleg_*,lcalf_*,lsock_*,lshoe_*,cap_lleg*,cap_lfoot*,cap_gas_lleg*,cap_black_lleg*",
    /* 7 */ "rleg_*,rcalf_*,rsock_*,rshoe_*,cap_rleg*,cap_rfoot*,cap_gas_rleg*,cap_black_rleg*",
    /* 8 */ "headwear*",
    /* 9 */ "eyewear_acc*",
    /* 10 */ "chest_acc*",
    /* 11 */ "chest_acc_bkpc",
    /* 12 */ "*",
    /* 13 */ "larm_arm*,rarm_arm*",
    /* 14 */ "head_gas*,cap_gas*,chestupper_gas*,larm_gas*,rarm_gas*",
    /* 15 */
    "head_black*,cap_black*,chestupper_black*,larm_black*,rarm_black*,rshoe_black*,lshoe_black*,rcalf_black*,"
    "lcalf_black*,lleg_black*,rleg_black*,pants_black*",
    nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,  // 16-25
    nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,  // 26-35
    nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,                             // 36-42
    nullptr,                                                                                     // 43
    /* 44 */
    "skirt_skirt1*,rleg_skirt1*,lleg_skirt1*,rcalf_skirt1*,lcalf_skirt1*,lsock_skirt1*,rsock_skirt1*,"
    "geo_skirt_lower1*,cap_skirt_rleghip1,cap_skirt_hiprleg1,cap_skirt_lleghip1,cap_skirt_hiplleg1",
    nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,  // 45-51
    /* 52 */ "lleg_tallboot1*,rleg_tallboot1*",
};

// The rows point at the text of the strings in mRuled, and a string may keep short text inside
// itself. The table must therefore not be copied or moved, nor its strings changed after
// construction.
struct tZombiePartTable {
    std::string mRuled[NUM_ZOMBIE_PART_ROWS];
    tNamePatternMask mRows[NUM_ZOMBIE_PART_ROWS];
    tZombiePartTable() {
        for (int32_t row = 0; row < NUM_ZOMBIE_PART_ROWS; ++row) {
            // The 53 rows need more than 32 bits, so the shift is done in 64 and then split: row
            // 40 becomes bit 8 of the high word, with the low word 0.
            const uint64_t mask = uint64_t{1} << row;
            mRows[row].mMaskLow = static_cast<uint32_t>(mask);
            mRows[row].mMaskHigh = static_cast<uint32_t>(mask >> 32);
            if (TABLED_ROWS[row] != nullptr) {
                mRows[row].mPattern = TABLED_ROWS[row];
            } else {
                mRuled[row] = RuledRowPatterns(row);
                mRows[row].mPattern = mRuled[row].c_str();
            }
        }
    }
};

// Made with the program, before any memory region: a table first asked for during a level's load
// would otherwise leave its texts in that level's region for good.
const tZombiePartTable gZombiePartTable;

}  // namespace

const tNamePatternMask* GetZombiePartTable() { return gZombiePartTable.mRows; }

// The order must follow the ZOMBIE_APPEARANCE_ values, and the row ranges must agree with the part
// table: the third garment is row 30 + 2 = 32, whose patterns carry the number 3. The tumour rows,
// 21 to 24 and 36, belong to no group.
const tZombieAppearanceGroup ZOMBIE_APPEARANCE_GROUPS[NUM_ZOMBIE_APPEARANCE_GROUPS] = {
    {"heads", 16, 5},    {"headwear", 25, 5}, {"garments", 30, 6},  {"trousers", 37, 7},
    {"skirt", 44, 1},    {"feet", 45, 7},     {"tall boots", 52, 1},
};
