// The vocal index tables' token rules, record readers, shared areas and table loaders.
#include "library/audiolib/common/gaspindex.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <new>

#include "library/audiolib/common/audiolog.h"
#include "library/audiolib/common/audiostore.h"
#include "library/systemlib/common/bigfile.h"
#include "library/systemlib/common/hash.h"
#include "library/systemlib/common/memory.h"
#include "library/systemlib/common/textscan.h"

namespace {

bool IsGap(char c) { return c == ' ' || c == '\t'; }
// The zero character counts as a line end too, so a search that keeps to its line can stop before
// mEnd.
bool IsLineEnd(char c) { return c == '\n' || c == '\r' || c == '\0'; }

// The end of the line that holds the position (its terminator), or the end of the text.
const char* LineEnd(const char* at, const tGaspText& text) {
    while (at < text.mEnd && !IsLineEnd(*at)) ++at;
    return at;
}
// Past the line's terminator.
const char* NextLine(const char* at, const tGaspText& text) {
    // "\r\n" is passed as one terminator, and so is either character alone. A zero character is
    // not passed: the position stays on it.
    at = LineEnd(at, text);
    if (at < text.mEnd && *at == '\r') ++at;
    if (at < text.mEnd && *at == '\n') ++at;
    return at;
}
// The next such character at or after the position, never past the text: the end when there is none.
const char* Find(const char* at, char wanted, const tGaspText& text) {
    while (at < text.mEnd && *at != wanted) ++at;
    return at;
}
// Within the line only (the record readers).
const char* FindOnLine(const char* at, char wanted, const tGaspText& text) {
    while (at < text.mEnd && !IsLineEnd(*at) && *at != wanted) ++at;
    // Without a match the result is the line's end, not null, so callers compare it with mEnd
    // first and then look at the character there.
    return at < text.mEnd && *at == wanted ? at : LineEnd(at, text);
}

// An integer at the position (blanks first); 0 when none. Never reads past the text.
int32_t ReadInt(const char** at, const tGaspText& text) {
    const char* p = *at;
    while (p < text.mEnd && IsGap(*p)) ++p;
    // The digits are copied out because ParseIntAdvance gets a terminated string, while the text
    // is bounded only by mEnd. Fifteen characters are kept, sign included; further digits are
    // dropped but still passed, so the position ends behind the whole number.
    char digits[16];
    int32_t n = 0;
    if (p < text.mEnd && *p == '-') digits[n++] = *p++;
    while (p < text.mEnd && *p >= '0' && *p <= '9') {
        if (n < static_cast<int32_t>(sizeof(digits)) - 1) digits[n++] = *p;
        ++p;
    }
    digits[n] = '\0';
    const char* cursor = digits;
    *at = p;
    return ParseIntAdvance(&cursor);
}
float ReadFloat(const char** at, const tGaspText& text) {
    const char* p = *at;
    while (p < text.mEnd && IsGap(*p)) ++p;
    char number[48];
    int32_t n = 0;
    // Unlike ReadInt, which stops at the first character that is no digit, this takes everything
    // up to the next blank or line end, commas and brackets included.
    while (p < text.mEnd && !IsGap(*p) && !IsLineEnd(*p)) {
        if (n < static_cast<int32_t>(sizeof(number)) - 1) number[n++] = *p;
        ++p;
    }
    number[n] = '\0';
    const char* cursor = number;
    *at = p;
    return ParseFloatAdvance(&cursor);
}

// After an '=': the run of non-blank characters that starts there, the blanks, then the value. An '='
// written against its value is skipped with it.
const char* AfterEquals(const char* at, const tGaspText& text, bool onLine) {
    // In "x= 12" the skipped run is just the '=' and the value is 12; in "x=7 12" the run "=7" is
    // skipped and the value is again 12.
    const char* p = onLine ? FindOnLine(at, '=', text) : Find(at, '=', text);
    // None: nothing is read and the position stays.
    if (p >= text.mEnd || *p != '=') return nullptr;
    while (p < text.mEnd && !IsGap(*p) && !IsLineEnd(*p)) ++p;
    while (p < text.mEnd && IsGap(*p)) ++p;
    return p;
}
int32_t IntAfterEquals(const char** at, const tGaspText& text, bool onLine) {
    const char* p = AfterEquals(*at, text, onLine);
    // A missing field reads as 0 and does not move the position, so the caller's next search
    // starts from the same place.
    if (p == nullptr) return 0;
    const int32_t value = ReadInt(&p, text);
    *at = p;
    return value;
}
float FloatAfterEquals(const char** at, const tGaspText& text, bool onLine) {
    const char* p = AfterEquals(*at, text, onLine);
    if (p == nullptr) return 0.0f;
    // When the line ends behind the '=', the value is 0 without a parse and the position rests on
    // the line end.
    const float value = p < text.mEnd && !IsLineEnd(*p) ? ReadFloat(&p, text) : 0.0f;
    *at = p;
    return value;
}
int32_t IntAfterHash(const char** at, const tGaspText& text, bool onLine) {
    const char* p = onLine ? FindOnLine(*at, '#', text) : Find(*at, '#', text);
    if (p >= text.mEnd || *p != '#') return 0;
    // Only the '#' itself is skipped, so the number may stand right against it, as in "#3"; after
    // an '=' such a number would be lost.
    ++p;
    const int32_t value = ReadInt(&p, text);
    *at = p;
    return value;
}

// A float times 16, truncated, limited to 0..255 (not a number gives 0).
uint8_t ScaledByte(float value) {
    const float scaled = value * 16.0f;
    // Written as a negated test because every comparison with NaN is false. 2.5 gives 40, 15.9
    // gives 254, and 16 or more gives 255.
    if (!(scaled > 0.0f)) return 0;
    return scaled >= 255.0f ? 255 : static_cast<uint8_t>(scaled);
}

// The limit has to fit a byte; callers pass 255 or 100.
uint8_t ClampByte(int64_t value, int64_t limit) {
    return static_cast<uint8_t>(value < 0 ? 0 : (value > limit ? limit : value));
}

// A list of at most count ids after the next '[', into the area; the position at the end of its line.
// An id of 0 ends it early when zeroEnds. A list that does not fit the area marks the table full.
const char* ReadList(const char* at, int32_t count, uint16_t** list, int32_t* read, tGaspText& text,
                     cGaspIdArea& area, bool onLine, bool zeroEnds = false) {
    *list = nullptr;
    if (read != nullptr) *read = 0;
    const char* p = onLine ? FindOnLine(at, '[', text) : Find(at, '[', text);
    if (p >= text.mEnd || *p != '[') return LineEnd(p, text);
    while (p < text.mEnd && !IsGap(*p) && !IsLineEnd(*p)) ++p;
    while (p < text.mEnd && IsGap(*p)) ++p;
    if (count <= 0) return LineEnd(p, text);
    uint16_t* ids = area.Take(count);
    if (ids == nullptr) {
        // LoadText tests this flag before each record, so loading ends after the record being
        // read.
        text.mFull = true;
        AudioLibLog(AUDIOLOG_GASP, AUDIOLOG_ERROR, "Error: Gasp index list of %d ids does not fit its table's area (%d of %d used).",
                    count, area.GetUsed(), area.GetCapacity());
        return LineEnd(p, text);
    }
    // The whole count is taken and zeroed up front, so a list shorter than announced ends in
    // zeros: count 4 with "[ 12,7 ]" gives 12, 7, 0, 0.
    std::fill(ids, ids + count, static_cast<uint16_t>(0));
    int32_t n = 0;
    while (n < count && p < text.mEnd && !IsGap(*p) && !IsLineEnd(*p)) {
        const char* before = p;
        const int32_t id = ReadInt(&p, text);
        // The ending 0 is neither stored nor counted in *read.
        if (zeroEnds && id == 0) break;
        // Ids are kept in 16 bits: 65537 would be stored as 1.
        ids[n++] = static_cast<uint16_t>(id);
        // One separator after each id.
        if (p < text.mEnd && !IsGap(*p) && !IsLineEnd(*p)) ++p;
        if (p == before) break;
    }
    *list = ids;
    if (read != nullptr) *read = n;
    // The rest of the line is given up. A caller that needs fields behind the list on the same
    // line has to find the '[' again from its own position.
    return LineEnd(p, text);
}

// The shared name table of the kind-B records and how many records hold slices of it.
int32_t* gNameTable = nullptr;
// Integers handed out so far, which is also the index of the next free one.
int32_t gNameTableUse = 0;
// Counts every living kind-B record, with or without names, because the constructor raises it
// before anything is read.
int32_t gNameTableUsers = 0;

int32_t HashOfAssetName(const char* name) {
    // The choice is made on each call, so the hashes a table keeps can depend on whether the asset
    // store exists while that table loads.
    if (cAudioStore* store = cAudioStore::Instance()) return store->HashAssetName(name, nullptr);
    return static_cast<int32_t>(HashName(name));
}

}  // namespace

// ---- The id area ----

bool cGaspIdArea::Create(int32_t count) {
    Destroy();
    // An empty area is a success: a table without lists needs none, and Take then returns null for
    // any request.
    if (count <= 0) return true;
    mIds = new (MAP_AUDIO, GetAudioHeap(), MEM_TEMP) uint16_t[static_cast<size_t>(count)];
    if (mIds == nullptr) return false;
    mCapacity = count;
    return true;
}

void cGaspIdArea::Destroy() {
    delete[] mIds;
    mIds = nullptr;
    mCapacity = mUsed = 0;
}

uint16_t* cGaspIdArea::Take(int32_t count) {
    // Comparing with the space left avoids an overflow in mUsed + count. With capacity 10 and 7
    // used, a request for 4 is refused and changes nothing, while one for 3 gets the slice at 7.
    if (count <= 0 || mIds == nullptr || count > mCapacity - mUsed) return nullptr;
    uint16_t* at = mIds + mUsed;
    // Slices are never given back one by one; they all end together in Destroy.
    mUsed += count;
    return at;
}

// ---- Kind A ----

uint16_t tGaspIndexRecord::GetEntry(int32_t index) const {
    // An id the text did not supply reads as 0, the same as an index out of range.
    return mFirstList != nullptr && index >= 0 && index < mListCount ? mFirstList[index] : 0;
}
uint16_t tGaspIndexRecord::GetSecondEntry(int32_t index) const {
    return mSecondList != nullptr && index >= 0 && index < mListCount ? mSecondList[index] : 0;
}
uint16_t tGaspIndexRecord::GetWeightEntry(int32_t index) const {
    // This list has its own length, mWeight, separate from the mListCount of the other two.
    return mWeightList != nullptr && index >= 0 && index < mWeight ? mWeightList[index] : 0;
}

// Reads one line from left to right. Fields are recognised by their '=', '#' and '[' marks and
// their order, not by their names, so the order of these calls is the file format.
const char* tGaspIndexRecord::ReadLine(const char* at, tGaspText& text, cGaspIdArea& area) {
    mCleared[0] = mCleared[1] = 0;
    const char* p = at;
    mValue16 = static_cast<uint16_t>(IntAfterEquals(&p, text, true));
    const int32_t count = IntAfterHash(&p, text, true);
    mListCount = static_cast<uint16_t>(std::clamp(count, 0, 0xFFFF));
    if (mListCount == 0) {
        // Not read: on to the next '#'.
        p = FindOnLine(p, '#', text);
    } else {
        // The returned position is the line's end and would lose the remaining fields, so it is
        // ignored; the search below goes to just behind the '[' instead.
        ReadList(p, mListCount, &mFirstList, nullptr, text, area, true);
        p = FindOnLine(p, '[', text);
        if (p < text.mEnd && *p == '[') ++p;
    }
    const bool flag = IntAfterEquals(&p, text, true) == 1;
    // The second list has no count of its own and shares mListCount with the first.
    if (flag && mListCount > 0) {
        ReadList(p, mListCount, &mSecondList, nullptr, text, area, true);
        p = FindOnLine(p, '[', text);
        if (p < text.mEnd && *p == '[') ++p;
    }
    const int32_t percent = IntAfterEquals(&p, text, true);
    // Turns the percentage into a number of list entries, rounded down: 50 percent of 7 entries
    // gives 3.
    mPercentage = ClampByte(static_cast<int64_t>(static_cast<double>(percent) * mListCount * 0.01), 255);
    p = ReadWeight(p, text);
    if (mWeight > 0) p = ReadWeightList(p, text, area);
    return LineEnd(p, text);
}

const char* tGaspIndexRecord::ReadWeight(const char* at, tGaspText& text) {
    const int32_t weight = IntAfterHash(&at, text, true);
    mWeight = ClampByte(weight, 255);
    return at;
}

const char* tGaspIndexRecord::ReadWeightList(const char* at, tGaspText& text, cGaspIdArea& area) {
    return ReadList(at, mWeight, &mWeightList, nullptr, text, area, true);
}

// ---- Kind B ----

tGaspIndexRecordEx::tGaspIndexRecordEx() { ++gNameTableUsers; }

tGaspIndexRecordEx::~tGaspIndexRecordEx() {
    // The table goes with the last record, when no slice of it can be in use. Until then the
    // slices of records already deleted are not reused.
    if (--gNameTableUsers > 0) return;
    delete[] gNameTable;
    gNameTable = nullptr;
    gNameTableUse = 0;
}

int32_t tGaspIndexRecordEx::GetNameTableUse() { return gNameTableUse; }

int32_t tGaspIndexRecordEx::GetNameHash(int32_t index) const {
    // -1 also stands for a name that was announced but not found on the line.
    return mNames != nullptr && index >= 0 && index < mNameCount ? mNames[index] : -1;
}

// A kind-B record takes two lines: the plain values first, then the counts, lists and names.
// LoadText relies on this when it limits the number of records.
const char* tGaspIndexRecordEx::ReadLine(const char* at, tGaspText& text, cGaspIdArea& area) {
    mCleared[0] = mCleared[1] = 0;
    const char* p = at;
    mValues[0] = static_cast<uint16_t>(IntAfterEquals(&p, text, true));
    mFloats[0] = FloatAfterEquals(&p, text, true);
    mValues[1] = static_cast<uint16_t>(IntAfterEquals(&p, text, true));
    mFloats[1] = FloatAfterEquals(&p, text, true);
    mValues[2] = static_cast<uint16_t>(IntAfterEquals(&p, text, true));
    mValues[3] = static_cast<uint16_t>(IntAfterEquals(&p, text, true));
    mValueInt = IntAfterEquals(&p, text, true);
    mFloats[2] = FloatAfterEquals(&p, text, true);
    // Kept aside until the second line has told how many entries there are.
    const int32_t percent = IntAfterEquals(&p, text, true);
    mValue16 = mValues[0];
    // The second line: the two counts, then both lists into one.
    p = NextLine(p, text);
    const int32_t a = std::clamp(IntAfterHash(&p, text, true), 0, 0xFFFF);
    const int32_t b = std::clamp(IntAfterHash(&p, text, true), 0, 0xFFFF);
    const int32_t combined = std::min(a + b, 0xFFFF);
    mListCount = static_cast<uint16_t>(combined);
    mWeight = ClampByte(combined, 255);
    // Both lists share one slice, so GetEntry reaches the entries of either through a single
    // index.
    uint16_t* ids = combined > 0 ? area.Take(combined) : nullptr;
    if (combined > 0 && ids == nullptr) {
        text.mFull = true;
        AudioLibLog(AUDIOLOG_GASP, AUDIOLOG_ERROR, "Error: Gasp index list of %d ids does not fit its table's area (%d of %d used).",
                    combined, area.GetUsed(), area.GetCapacity());
        // The record remains in the table without its lists, percentage and names.
        return LineEnd(p, text);
    }
    if (ids != nullptr) std::fill(ids, ids + combined, static_cast<uint16_t>(0));
    mFirstList = ids;
    // Each part read into a scratch area of its own size, then copied into place.
    cGaspIdArea scratch;
    // The second list starts where the first really ended, not at its announced length. With
    // counts 3 and 2 and the lists "5,0,8" and "7,9", the 0 ends the first one and the slice holds
    // 5, 7, 9, 0, 0.
    int32_t filled = 0;
    for (int32_t part = 0; part < 2 && ids != nullptr; ++part) {
        const int32_t wanted = part == 0 ? a : b;
        if (part == 1) {
            p = FindOnLine(p, '#', text);
            if (p < text.mEnd && *p == '#') ++p;
        }
        if (wanted <= 0) continue;
        // Create drops the previous part's ids first; they have already been copied.
        scratch.Create(wanted);
        uint16_t* list = nullptr;
        int32_t read = 0;
        // Noted before the call, because ReadList returns the end of the line and the names still
        // follow on it.
        const char* listStart = FindOnLine(p, '[', text);
        ReadList(p, wanted, &list, &read, text, scratch, true, true);
        if (list != nullptr) std::copy(list, list + read, ids + filled);
        filled += read;
        // The next part's '#' follows this list.
        p = listStart < text.mEnd && *listStart == '[' ? listStart + 1 : listStart;
    }
    // The count is the announced one, trailing zeros included: 50 percent of 5 gives 2.
    mPercentage = ClampByte(static_cast<int64_t>(static_cast<double>(percent) * mListCount * 0.01), 255);
    // The names.
    const int32_t names = IntAfterHash(&p, text, true);
    if (names <= 0) return LineEnd(p, text);
    while (p < text.mEnd && IsGap(*p)) ++p;
    if (gNameTable == nullptr) {
        // Made when the first record with names is read, and shared by all tables of this kind.
        gNameTable = new (MAP_AUDIO, GetAudioHeap(), MEM_PERM) int32_t[NAME_TABLE_SIZE];
        gNameTableUse = 0;
    }
    // A record gets all its names or none. Without room the names are still walked over, but
    // nothing is stored and mNames stays unset.
    const bool fits = gNameTable != nullptr && names <= NAME_TABLE_SIZE - gNameTableUse;
    if (fits) {
        mNames = gNameTable + gNameTableUse;
        gNameTableUse += names;
        mNameCount = names;
        // Names missing from the line keep the -1 that GetNameHash also returns for a bad index.
        std::fill(mNames, mNames + names, -1);
    } else {
        AudioLibLog(AUDIOLOG_GASP, AUDIOLOG_WARNING, "Warning: Gasp index names: %d do not fit the name table (%d of %d used).",
                    names, gNameTableUse, NAME_TABLE_SIZE);
    }
    char name[MAX_NAME + 1];
    for (int32_t i = 0; i < names && p < text.mEnd && !IsGap(*p) && !IsLineEnd(*p); ++i) {
        int32_t n = 0;
        while (p < text.mEnd && *p != ',' && !IsGap(*p) && !IsLineEnd(*p)) {
            // Characters beyond MAX_NAME are passed but not stored, so a longer name is hashed in
            // its cut form.
            if (n < MAX_NAME) name[n++] = *p;
            ++p;
        }
        name[n] = '\0';
        if (p < text.mEnd && *p == ',') ++p;
        if (fits) mNames[i] = HashOfAssetName(name);
    }
    return LineEnd(p, text);
}

// ---- Entries ----

const char* tGaspIndexEntry::Read(const char* at, tGaspText& text, cGaspIdArea& area) {
    // The searches here are not held to one line, so an entry may spread over several. Each field
    // has to be present: a missing '=' would be taken from whatever follows, even the next entry.
    const char* p = at;
    mValue16 = static_cast<uint16_t>(IntAfterEquals(&p, text, false));
    mValue = ClampByte(IntAfterEquals(&p, text, false), 255);
    mScaled = ScaledByte(FloatAfterEquals(&p, text, false));
    if (IntAfterEquals(&p, text, false) == 1) mFlags |= FLAG_FIRST;
    // The count is read through a copy, so that p is still in front of the '#' when either branch
    // below moves it.
    const char* look = p;
    mFirstCount = ClampByte(IntAfterHash(&look, text, false), 255);
    if (mFirstCount > 0) {
        // ReadList ends at the line end, so the fields after a list are looked for from there on.
        p = ReadList(p, mFirstCount, &mFirstList, nullptr, text, area, false);
    } else {
        // Not read: past the count's '#'.
        p = Find(p, '#', text);
        if (p < text.mEnd) ++p;
    }
    return ReadTail(p, text, area);
}

const char* tGaspIndexEntry::ReadSecondForm(const char* at, tGaspText& text, cGaspIdArea& area) {
    // The flag tells the two forms apart afterwards. This form carries a 32-bit value where the
    // other has its first list; both end in the same tail.
    mFlags |= FLAG_SECOND_FORM;
    const char* p = at;
    mValue16 = static_cast<uint16_t>(IntAfterEquals(&p, text, false));
    mValue = ClampByte(IntAfterEquals(&p, text, false), 255);
    mScaled = ScaledByte(FloatAfterEquals(&p, text, false));
    if (IntAfterEquals(&p, text, false) == 1) mFlags |= FLAG_FIRST;
    mValue32 = static_cast<uint32_t>(IntAfterEquals(&p, text, false));
    mFirstList = nullptr;
    return ReadTail(p, text, area);
}

const char* tGaspIndexEntry::ReadTail(const char* at, tGaspText& text, cGaspIdArea& area) {
    const char* p = at;
    const char* look = p;
    mSecondCount = ClampByte(IntAfterHash(&look, text, false), 255);
    if (mSecondCount > 0) {
        p = ReadList(p, mSecondCount, &mSecondList, nullptr, text, area, false);
    } else {
        p = Find(p, '#', text);
        if (p < text.mEnd) ++p;
    }
    // Any value but 0 sets this flag, whereas FLAG_FIRST needs exactly 1.
    if (IntAfterEquals(&p, text, false) != 0) mFlags |= FLAG_SECOND;
    // Kept as a percentage up to 100, not turned into a number of entries as the records do.
    mPercentage = ClampByte(IntAfterEquals(&p, text, false), 100);
    return p;
}

// ---- Tables ----

void cGaspIndexTable::Clear() {
    if (mRecords != nullptr) {
        // mCount covers only the records that were created; the pointers behind it are still null.
        for (int32_t i = 0; i < mCount; ++i) delete mRecords[i];
        delete[] mRecords;
        mRecords = nullptr;
    }
    delete[] mEntries;
    mEntries = nullptr;
    mCount = 0;
    // The lists of records and entries point into this area, so nothing obtained from GetRecord or
    // GetEntry may be used after a Clear or a new load.
    mArea.Destroy();
}

const tGaspIndexRecord* cGaspIndexTable::GetRecord(int32_t index) const {
    return mRecords != nullptr && index >= 0 && index < mCount ? mRecords[index] : nullptr;
}

const tGaspIndexEntry* cGaspIndexTable::GetEntry(int32_t index) const {
    return mEntries != nullptr && index >= 0 && index < mCount ? &mEntries[index] : nullptr;
}

int32_t cGaspIndexTable::Load(cBigFile& archive, const char* fileName, eKind kind) {
    // Comes first, so a failed load leaves an empty table instead of the previous one.
    Clear();
    int32_t index = -1;
    if (fileName == nullptr || !archive.FindFile(fileName, &index)) {
        AudioLibLog(AUDIOLOG_GASP, AUDIOLOG_ERROR, "Error: File %s is NOT in big file %s\n", fileName != nullptr ? fileName : "",
                    archive.GetPath() != nullptr ? archive.GetPath() : "");
        return 0;
    }
    uint32_t size = 0;
    void* data = archive.GetFileData(index, &size, GetAudioHeap());
    // The archive may hand out its own memory or a copy; only a copy is freed here. That can
    // happen right after reading, since ids are stored in the area and names as hashes, and
    // nothing points into the text.
    const bool copied = archive.IsFileDataCopied(index);
    const int32_t count = data != nullptr ? LoadText(static_cast<const char*>(data), size, kind) : 0;
    // The text is freed once the records are read.
    if (copied) operator delete[](data);
    return count;
}

int32_t cGaspIndexTable::LoadText(const char* data, uint32_t size, eKind kind) {
    Clear();
    mKind = kind;
    if (data == nullptr || size == 0) return 0;
    tGaspText text;
    text.mEnd = data + size;
    // The header is "*records ^ids", as in "*3 ^10". Text before the first '*' is ignored, and
    // without a '*' the record count reads as 0 and the table stays empty.
    const char* p = Find(data, '*', text);
    const char* headerLine = p;
    if (p < text.mEnd) ++p;
    const int32_t declared = ReadInt(&p, text);
    const char* caret = FindOnLine(p, '^', text);
    int32_t areaSize = 0;
    if (caret < text.mEnd && *caret == '^') {
        ++caret;
        areaSize = ReadInt(&caret, text);
    }
    // The header's sizes come from the file: at most one record a line present, and no more ids than
    // the text has characters.
    int32_t lines = 0;
    for (const char* q = headerLine; q < text.mEnd; ++q) lines += *q == '\n' ? 1 : 0;
    const int32_t perRecord = kind == KIND_B ? 2 : 1;
    // A last line without a terminator is covered by the + 1. A kind-B table with two records has
    // a header and four lines, so four newlines: (4 + 1) / 2 allows 2.
    const int32_t records = std::clamp(declared, 0, (lines + 1) / perRecord);
    if (declared < 0 || declared > records || areaSize < 0 || static_cast<uint32_t>(areaSize) > size) {
        AudioLibLog(AUDIOLOG_GASP, AUDIOLOG_ERROR,
                    "Error: Gasp index table header asks for %d records and %d ids; the text holds at most %d records.",
                    declared, areaSize, records);
        // Too many declared records are only logged and the count is cut to what the lines allow;
        // a negative number or an oversized area gives up the table.
        if (declared < 0 || areaSize < 0 || static_cast<uint32_t>(areaSize) > size) return 0;
    }
    if (records == 0) return 0;
    if (!mArea.Create(areaSize)) return 0;
    if (kind == KIND_A || kind == KIND_B) {
        // Records are kept by pointer because the two kinds differ in type; entries are all one
        // type and lie in a single array.
        mRecords = new (MAP_AUDIO, GetAudioHeap(), MEM_TEMP) tGaspIndexRecord*[static_cast<size_t>(records)];
        if (mRecords == nullptr) return 0;
        std::fill(mRecords, mRecords + records, nullptr);
    } else {
        mEntries = new (MAP_AUDIO, GetAudioHeap(), MEM_TEMP) tGaspIndexEntry[static_cast<size_t>(records)];
        if (mEntries == nullptr) return 0;
    }
    p = NextLine(headerLine, text);
    while (mCount < records && p < text.mEnd && !text.mFull) {
        // A line that starts with '*' is another header and ends this table, even when fewer
        // records than declared were read.
        if (*p == '*') break;
        const char* next = nullptr;
        if (kind == KIND_A || kind == KIND_B) {
            tGaspIndexRecord* record = kind == KIND_B ? new (MAP_AUDIO, GetAudioHeap(), MEM_TEMP) tGaspIndexRecordEx
                                                      : new (MAP_AUDIO, GetAudioHeap(), MEM_TEMP) tGaspIndexRecord;
            if (record == nullptr) break;
            // Entered before it is read, so Clear also frees a record whose reading ended early.
            mRecords[mCount++] = record;
            next = record->ReadLine(p, text, mArea);
        } else {
            tGaspIndexEntry& entry = mEntries[mCount++];
            next = kind == KIND_ENTRY_SECOND_FORM ? entry.ReadSecondForm(p, text, mArea) : entry.Read(p, text, mArea);
        }
        // Readers may stop anywhere on their last line; this moves on to the start of the next
        // one.
        p = NextLine(next, text);
    }
    // The number really read, which can be lower than the header's.
    return mCount;
}
