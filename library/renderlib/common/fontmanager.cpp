// Bitmap fonts from .qzf archives: the archive is checked once here, so text drawing and measurement
// read the copied tables without checks of their own.
#include "library/renderlib/common/fontmanager.h"

#include <bit>
#include <cmath>
#include <cstring>

#include "library/renderlib/common/renderobject.h"
#include "library/systemlib/common/debug.h"
#include "library/systemlib/common/memory.h"

namespace {
constexpr int32_t HEADER_MIN_BYTES = 8;  // the count and the placeholder word

// The word is built byte by byte, lowest byte first, so the source needs no alignment: the bytes
// 01 02 00 00 give 0x0201, which is 513.
uint32_t ReadWord(const uint8_t* bytes) {
    return static_cast<uint32_t>(bytes[0]) | static_cast<uint32_t>(bytes[1]) << 8 |
           static_cast<uint32_t>(bytes[2]) << 16 | static_cast<uint32_t>(bytes[3]) << 24;
}
// The cast through 16 unsigned bits restores the sign: the bytes FE FF give 0xFFFE, which becomes
// -2.
int16_t ReadHalf(const uint8_t* bytes) { return static_cast<int16_t>(static_cast<uint16_t>(bytes[0] | bytes[1] << 8)); }

// An entry's bytes; a compressed entry comes as a block of its own, freed with the view.
class cEntryView {
public:
    // A missing entry leaves Data null and Size 0, which callers test for. The copied flag is kept
    // because the destructor has to know whether the block belongs to this view.
    cEntryView(cBigFile& archive, const char* name) {
        int32_t index = 0;
        if (!archive.FindFile(name, &index)) return;
        mCopied = archive.IsFileDataCopied(index);
        mData = static_cast<const uint8_t*>(archive.GetFileData(index, &mSize));
        if (mData == nullptr) mSize = 0;
    }
    ~cEntryView() {
        // Data that was not copied stays the archive's and is not freed here, so a view must end
        // before its archive is released.
        if (mCopied && mData != nullptr) cMemSystem::Free(const_cast<uint8_t*>(mData));
    }
    // A copied view would free the same block a second time.
    cEntryView(const cEntryView&) = delete;
    cEntryView& operator=(const cEntryView&) = delete;
    const uint8_t* Data() const { return mData; }
    uint32_t Size() const { return mSize; }

private:
    const uint8_t* mData = nullptr;
    uint32_t mSize = 0;
    bool mCopied = false;
};

// The header's first words and its count: false (logged) for a header shorter than two words or a
// negative count.
template <typename T>
bool ReadHeader(const cEntryView& header, const char* name, const char* path, tFontTable<T>& table) {
    if (header.Data() == nullptr || header.Size() < HEADER_MIN_BYTES) {
        dbLog("Font \"%s\": the entry %s is missing or shorter than %d bytes\n", path, name, HEADER_MIN_BYTES);
        return false;
    }
    // Only whole words count, and at most eight: a 22-byte header gives 5 words, a 100-byte one
    // gives 8.
    table.mHeaderWords = static_cast<int32_t>(
        std::min<uint32_t>(header.Size() / 4, static_cast<uint32_t>(tFontTable<T>::MAX_HEADER_WORDS)));
    for (int32_t i = 0; i < table.mHeaderWords; ++i)
        table.mWords[i] = static_cast<int32_t>(ReadWord(header.Data() + 4 * i));
    table.mWords[1] = 0;  // the file's placeholder for the table's address
    const int32_t count = table.mWords[0];
    // The table loops and the binary search count with this signed value, so a negative one is
    // turned away before it reaches mCount.
    if (count < 0) {
        dbLog("Font \"%s\": the entry %s counts %d records\n", path, name, count);
        return false;
    }
    table.mCount = count;
    return true;
}

// Room for count records of the entry's record size in its data: false (logged) otherwise.
bool HasRecords(const cEntryView& data, const char* name, const char* path, int32_t count, int32_t recordBytes) {
    // The product is taken in 64 bits. 153391690 glyphs of 28 bytes need 4294967320 bytes, which
    // would wrap to 24 in 32 bits and pass the size test.
    const uint64_t needed = static_cast<uint64_t>(count) * static_cast<uint64_t>(recordBytes);
    // The entry has to exist even for a count of 0, when no bytes are needed.
    if (data.Data() != nullptr && data.Size() >= needed) return true;
    dbLog("Font \"%s\": the entry %s holds %u bytes, %llu are needed\n", path, name, data.Size(),
          static_cast<unsigned long long>(needed));
    return false;
}

template <typename T>
T* AllocateRecords(int32_t count) {
    const int32_t heap = cMemSystem::GetResourceHeap(CURRENT_ALLOCATION_HEAP_STACK);
    // A count of 0 still allocates one record, so null is left to mean that the allocation failed.
    // FreeFontTables gives the array back with delete[].
    return new (MAP_RENDER_FONT, heap, MEM_PERM, 4) T[static_cast<size_t>(count > 0 ? count : 1)];
}
}  // namespace

cFontManager::cFontManager(cSubmitRender& render, int32_t capacity)
    : tBase(capacity, MAP_RENDER, "cFontManager"), mRender(render) {
    mFontHeapBlock = new (MAP_RENDER_FONT, 0, MEM_PERM, 16) uint8_t[FONT_HEAP_BYTES];
    // If the block could not be had, mFontHeap keeps its 0 and the destructor unregisters nothing.
    if (mFontHeapBlock != nullptr)
        mFontHeap = cMemSystem::RegisterHeap(mFontHeapBlock, FONT_HEAP_BYTES, "Render Font Heap", 0);
    else
        dbPrintf("cFontManager: the Render Font Heap could not be made\n");
}

cFontManager::~cFontManager() {
    // Fonts still loaded give their blocks back to the font heap before it goes.
    ReleaseAll();
    // The heap is unregistered while its block still exists; only then is the memory under it
    // deleted.
    if (mFontHeap > 0) cMemSystem::UnregisterHeap(mFontHeap);
    mFontHeap = 0;
    delete[] static_cast<uint8_t*>(mFontHeapBlock);
    mFontHeapBlock = nullptr;
}

// Every field a load may set starts from its empty value, so OnLastRelease can run on a record at
// any stage of loading.
int32_t cFontManager::AllocateFont() {
    const int32_t handle = AllocateHandle();
    if (handle == -1) return -1;
    tFont& font = *GetRecord(handle);
    font.mTexture = -1;
    font.mGlyphs = {};
    font.mKerning = {};
    // A reset entry has -1 as its first glyph, which FindGlyph takes as no glyph; a 0 there would
    // name the table's first glyph.
    for (tFontCharacterIndex& entry : font.mIndex) entry = {};
    return handle;
}

// Runs for a font that loaded and for one that failed halfway. The -1 test skips a texture that
// was never made, and deleting null tables does nothing.
void cFontManager::OnLastRelease(int32_t handle) {
    tFont* font = GetRecord(handle);
    if (font == nullptr) return;
    FreeFontTables(*font);
    if (font->mTexture != -1) mRender.ReleaseTexture(&font->mTexture, 1);
    font->mTexture = -1;
    font->mArchive.Release();
}

void cFontManager::FreeFontTables(tFont& font) {
    delete[] font.mGlyphs.mEntries;
    delete[] font.mKerning.mEntries;
    // The pointers are cleared along with the index, so a second call deletes null and no index
    // entry still names a freed glyph.
    font.mGlyphs = {};
    font.mKerning = {};
    for (tFontCharacterIndex& entry : font.mIndex) entry = {};
}

int32_t cFontManager::LoadFont(const char* path) {
    if (path == nullptr) return -1;
    // The record is taken before the file is read, because the archive is opened inside the record
    // itself.
    const int32_t handle = AllocateFont();
    if (handle == -1) {
        dbLog("Font \"%s\": no font record is left\n", path);
        return -1;
    }
    tFont& font = *GetRecord(handle);
    // A missing file leaves an archive without entries, which has no texture.
    font.mArchive.Load(path, MAP_TEMP, 0, cMemSystem::GetResourceHeapMode(CURRENT_ALLOCATION_HEAP_STACK));
    return LoadFontFromArchive(handle, path);
}

int32_t cFontManager::LoadFontFromImage(const void* image, uint64_t imageSize, const char* path) {
    const int32_t handle = AllocateFont();
    if (handle == -1) {
        dbLog("Font \"%s\": no font record is left\n", path);
        return -1;
    }
    tFont& font = *GetRecord(handle);
    // Entries that are not copied are read where they lie, so the image must stay unchanged until
    // this call returns.
    font.mArchive.SetBuffer(path, const_cast<void*>(image), imageSize, false, true);
    return LoadFontFromArchive(handle, path);
}

// Both loaders end here with an opened archive and a record holding one reference. The texture is
// created only after the tables pass their checks, so a malformed table never leaves a texture
// behind.
int32_t cFontManager::LoadFontFromArchive(int32_t handle, const char* path) {
    tFont& font = *GetRecord(handle);
    bool loaded = false;
    {
        // The inner block ends this view before the archive's memory is released further down.
        cEntryView texture(font.mArchive, FONT_TEXTURE_ENTRY);
        if (texture.Data() == nullptr) {
            dbLog("Font \"%s\" has no %s entry\n", path, FONT_TEXTURE_ENTRY);
        } else if (ReadFontTables(font, path)) {
            char name[48];
            cSubmitRender::GetFileBaseName(path, name, sizeof(name));
            font.mTexture = mRender.CreateTextureFromFile(texture.Data(), texture.Size(), name, MAP_RENDER_FONT, 0, 0);
            loaded = true;
        }
    }
    if (!loaded) {
        // The record goes back to the table with everything it took.
        Release(handle);
        return -1;
    }
    BuildCharacterIndex(font);
    // The tables are copies and the views are gone by now, so nothing here reads the archive any
    // more.
    font.mArchive.Release();
    return handle;
}

// A false return may leave one table filled and the other empty. The caller must then release the
// record and not use it.
bool cFontManager::ReadFontTables(tFont& font, const char* path) {
    {
        cEntryView header(font.mArchive, FONT_HEADER_ENTRY);
        cEntryView data(font.mArchive, FONT_DATA_ENTRY);
        if (!ReadHeader(header, FONT_HEADER_ENTRY, path, font.mGlyphs)) return false;
        // This one test covers the whole loop below: every record offset it computes lies inside
        // the data.
        if (!HasRecords(data, FONT_DATA_ENTRY, path, font.mGlyphs.mCount, tFontGlyph::FILE_BYTES)) return false;
        font.mGlyphs.mEntries = AllocateRecords<tFontGlyph>(font.mGlyphs.mCount);
        if (font.mGlyphs.mEntries == nullptr) return false;
        for (int32_t i = 0; i < font.mGlyphs.mCount; ++i) {
            // Records follow each other without gaps, so glyph 3 starts at byte 84.
            const uint8_t* record = data.Data() + static_cast<size_t>(i) * tFontGlyph::FILE_BYTES;
            tFontGlyph& glyph = font.mGlyphs.mEntries[i];
            // Each field is decoded from its file offset, so the layout of tFontGlyph in memory
            // need not match the file. The two halves at 24 and 26 complete the 28 bytes.
            glyph.mCode = ReadWord(record);
            // The bits are reinterpreted, not converted: the word 0x3F000000 becomes 0.5.
            glyph.mLeft = std::bit_cast<float>(ReadWord(record + 4));
            glyph.mTop = std::bit_cast<float>(ReadWord(record + 8));
            glyph.mRight = std::bit_cast<float>(ReadWord(record + 12));
            glyph.mBottom = std::bit_cast<float>(ReadWord(record + 16));
            glyph.mAdvance = static_cast<int32_t>(ReadWord(record + 20));
            glyph.mXOffset = ReadHalf(record + 24);
            glyph.mYOffset = ReadHalf(record + 26);
            if (!std::isfinite(glyph.mLeft) || !std::isfinite(glyph.mTop) || !std::isfinite(glyph.mRight) ||
                !std::isfinite(glyph.mBottom)) {
                dbLog("Font \"%s\": glyph %d has a texture rectangle that is not finite\n", path, i);
                return false;
            }
        }
    }
    // The kerning header is required even for a font without pairs; one with a count of 0 is
    // enough.
    cEntryView header(font.mArchive, KERNING_HEADER_ENTRY);
    if (!ReadHeader(header, KERNING_HEADER_ENTRY, path, font.mKerning)) return false;
    // Without pairs the kerning data is not read at all.
    if (font.mKerning.mCount == 0) return true;
    cEntryView data(font.mArchive, KERNING_DATA_ENTRY);
    if (!HasRecords(data, KERNING_DATA_ENTRY, path, font.mKerning.mCount, tFontKerning::FILE_BYTES)) return false;
    font.mKerning.mEntries = AllocateRecords<tFontKerning>(font.mKerning.mCount);
    if (font.mKerning.mEntries == nullptr) return false;
    for (int32_t i = 0; i < font.mKerning.mCount; ++i) {
        const uint8_t* record = data.Data() + static_cast<size_t>(i) * tFontKerning::FILE_BYTES;
        // The pairs keep the file's order, on which the binary search in FindKerning depends.
        font.mKerning.mEntries[i] = {ReadWord(record), ReadWord(record + 4),
                                     static_cast<int32_t>(ReadWord(record + 8))};
    }
    return true;
}

// Glyphs are sorted by the low byte of their codes: each byte's entry names its run of glyphs.
void cFontManager::BuildCharacterIndex(tFont& font) {
    // For glyph codes 0x41, 0x141 and 0x43, entry 0x41 gets first glyph 0 and count 2, entry 0x42
    // stays empty, and entry 0x43 gets first glyph 2 and count 1. Entries after the last glyph
    // keep their -1.
    const int32_t count = font.mGlyphs.mCount;
    int32_t glyph = 0;
    for (uint32_t code = 0; code < tFont::NUM_INDEX_ENTRIES && glyph < count; ++code) {
        const uint32_t low = font.mGlyphs.mEntries[glyph].mCode & 0xFFu;
        if (code < low) continue;
        // The run starts at 1 for the glyph itself, so each stored entry moves on by at least one
        // glyph.
        int32_t run = 1;
        while (glyph + run < count && (font.mGlyphs.mEntries[glyph + run].mCode & 0xFFu) == low) ++run;
        font.mIndex[code].mFirstGlyph = glyph;
        font.mIndex[code].mGlyphCount = run;
        glyph += run;
    }
}

const tFont* cFontManager::GetFont(int32_t font) const {
    const tFont* record = GetRecord(font);
    // A record without references counts as no font, so the lookups below give null or -1 for a
    // released handle.
    return record != nullptr && record->GetRefCount() > 0 ? record : nullptr;
}

const tFontGlyph* cFontManager::FindGlyph(int32_t font, uint32_t code) const {
    const tFont* record = GetFont(font);
    if (record == nullptr) return nullptr;
    // Codes 0x41 and 0x141 share entry 0x41, so the run is searched for the full code. If a code
    // occurs twice in the run, the first glyph wins.
    const tFontCharacterIndex& entry = record->mIndex[code & 0xFFu];
    if (entry.mFirstGlyph < 0) return nullptr;
    for (int32_t i = 0; i < entry.mGlyphCount; ++i) {
        const tFontGlyph& glyph = record->mGlyphs.mEntries[entry.mFirstGlyph + i];
        if (glyph.mCode == code) return &glyph;
    }
    return nullptr;
}

const tFontKerning* cFontManager::FindKerning(int32_t font, uint32_t first, uint32_t second) const {
    const tFont* record = GetFont(font);
    if (record == nullptr) return nullptr;
    int32_t low = 0;
    // Without pairs this is -1, so the loop never runs and the null table is not read.
    int32_t high = record->mKerning.mCount - 1;
    while (low <= high) {
        const int32_t middle = low + (high - low) / 2;
        const tFontKerning& entry = record->mKerning.mEntries[middle];
        if (entry.mFirst == first && entry.mSecond == second) return &entry;
        // The second code decides only when the first is equal. Looking for (65, 86), an entry
        // (65, 90) sends the search down and an entry (65, 70) sends it up.
        if (entry.mFirst < first || (entry.mFirst == first && entry.mSecond < second))
            low = middle + 1;
        else
            high = middle - 1;
    }
    return nullptr;
}

int32_t cFontManager::GetFontTexture(int32_t font) const {
    const tFont* record = GetFont(font);
    return record != nullptr ? record->mTexture : -1;
}
