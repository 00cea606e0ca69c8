// Bitmap fonts: the font manager's reference-counted records, loaded from .qzf archives (a font
// texture, its glyph and kerning tables and a character index by the code's low byte), which text
// drawing and text measurement read.
#pragma once

#include <cstdint>

#include "library/systemlib/common/bigfile.h"
#include "library/systemlib/templates/refmanager.h"

class cSubmitRender;

// The archive entries of a .qzf font.
constexpr const char* FONT_TEXTURE_ENTRY = "_TEXTURE_";
constexpr const char* FONT_HEADER_ENTRY = "_FONTHEADER_";
constexpr const char* FONT_DATA_ENTRY = "_FONTDATA_";
constexpr const char* KERNING_HEADER_ENTRY = "_KERNINGHEADER_";
constexpr const char* KERNING_DATA_ENTRY = "_KERNINGDATA_";

// A glyph: its rectangle in the font texture (texture coordinates), the pen advance and the offsets of
// the box from the pen, in texels. 28 bytes in the file, in this order.
struct tFontGlyph {
    static constexpr int32_t FILE_BYTES = 28;
    uint32_t mCode = 0;  // a Unicode code point
    float mLeft = 0.0f;
    float mTop = 0.0f;
    float mRight = 0.0f;
    float mBottom = 0.0f;
    int32_t mAdvance = 0;
    int16_t mXOffset = 0;
    int16_t mYOffset = 0;
};

// A kerning pair: the pen moves by the adjustment (texels) between first and second. 12 bytes in the
// file; the file's entries are sorted by (first, second).
struct tFontKerning {
    static constexpr int32_t FILE_BYTES = 12;
    uint32_t mFirst = 0;
    uint32_t mSecond = 0;
    int32_t mAdjustment = 0;
};

// The copy of a header entry: its words as the file gives them (word 0 the count) and the table it
// counts. The file's word 1 is a placeholder for the table's address; the address lives here instead.
template <typename T>
struct tFontTable {
    static constexpr int32_t MAX_HEADER_WORDS = 8;
    int32_t mWords[MAX_HEADER_WORDS] = {};  // the first words of the header entry (the rest is not read)
    int32_t mHeaderWords = 0;
    int32_t mCount = 0;  // word 0, 0 or more once loaded
    T* mEntries = nullptr;
};

// One entry of the character index: the glyphs whose codes have this low byte.
struct tFontCharacterIndex {
    int32_t mFirstGlyph = -1;  // -1: no glyph
    int32_t mGlyphCount = 0;
    int32_t mReserved[2] = {};
};

// A font record of the font manager's table.
struct tFont : public cRefCounted {
    static constexpr int32_t NUM_INDEX_ENTRIES = 256;
    cBigFile mArchive;  // the .qzf archive while it loads; its memory is released once loaded
    int32_t mTexture = -1;
    tFontTable<tFontGlyph> mGlyphs;
    tFontTable<tFontKerning> mKerning;
    tFontCharacterIndex mIndex[NUM_INDEX_ENTRIES];
};

class cFontManager : public cRefManager<tFont> {
    using tBase = cRefManager<tFont>;

public:
    // The "Render Font Heap": font memory of its own, registered with the memory system.
    static constexpr uint32_t FONT_HEAP_BYTES = 1075200;

    cFontManager(cSubmitRender& render, int32_t capacity);
    ~cFontManager() override;

    // A record with one reference and an empty character index; -1 when the table is full.
    int32_t AllocateFont();
    // Release (the table's) drops one reference; the last frees the tables, releases the font texture
    // one frame later and the archive's memory.
    // The font from a .qzf file; -1 (logged) when the archive has no "_TEXTURE_" entry, its tables are
    // malformed or no record is left. No record stays allocated on failure.
    int32_t LoadFont(const char* path);
    // The same from an archive image in memory (the caller keeps it).
    int32_t LoadFontFromImage(const void* image, uint64_t imageSize, const char* path);

    // The glyph of a code, or null: the index entry of its low byte, then the whole code.
    const tFontGlyph* FindGlyph(int32_t font, uint32_t code) const;
    // The kerning entry of the pair (binary search), or null.
    const tFontKerning* FindKerning(int32_t font, uint32_t first, uint32_t second) const;
    // The record of a font in use, or null.
    const tFont* GetFont(int32_t font) const;
    int32_t GetFontTexture(int32_t font) const;
    int32_t GetFontHeap() const { return mFontHeap; }

protected:
    void OnLastRelease(int32_t handle) override;

private:
    // The font of the record's opened archive: its texture and tables, its index built, the archive's
    // memory released; the handle, or -1 with the record released.
    int32_t LoadFontFromArchive(int32_t handle, const char* path);
    // Copies the tables of the record's opened archive; false (logged) when they are malformed.
    bool ReadFontTables(tFont& font, const char* path);
    void BuildCharacterIndex(tFont& font);
    void FreeFontTables(tFont& font);

    cSubmitRender& mRender;
    void* mFontHeapBlock = nullptr;
    int32_t mFontHeap = 0;
};
