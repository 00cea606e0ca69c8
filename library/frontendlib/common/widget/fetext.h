// The text widgets: a string from the tables, measured with the language's font, broken into at most 16
// lines inside the widget, justified, cut with a suffix when it does not fit, coloured in runs and drawn
// with an optional drop shadow; the paged text box that shows a file, the text list that shows one entry
// of its strings, and the text with embedded pad-button pictures. Layout happens when the text or the
// size changes; drawing walks the stored lines.
#pragma once

#include <cstdint>

#include "library/frontendlib/common/fewidget.h"
#include "library/frontendlib/common/widget/feselection.h"
#include "library/systemlib/common/utf8.h"

class cFEBitmap;

class cFEText : public cFEWidget {
public:
    static constexpr int32_t MAX_LINES = 16;
    static constexpr int32_t MAX_RUNS = 8;
    // Text flags.
    static constexpr uint32_t JUSTIFY_MASK = 0x3;
    static constexpr uint32_t CHAR_WRAP = 0x4;
    static constexpr uint32_t WRAP = 0x8;
    static constexpr uint32_t TRUNCATE = 0x10;
    static constexpr uint32_t FROM_FILE = 0x20;
    static constexpr uint32_t CUT = 0x40;
    static constexpr uint32_t DROP_SHADOW = 0x80;
    enum eJustify : uint32_t { JUSTIFY_LEFT = 0, JUSTIFY_CENTRE = 1, JUSTIFY_RIGHT = 2 };
    // The shadow's depth behind the text, so that the text wins where the two meet.
    static constexpr float SHADOW_Z = 0.0005f;
    static constexpr const char* SUFFIX = "...";
    // The renderer's glyph quads and their draw state, as the debug text draws them.
    static constexpr const char* SHADER = "FEText";

    // A colour run: characters first..last (of the text as drawn) in that colour.
    struct tRun {
        int32_t mFirst = 0;
        int32_t mLast = -1;
        float mColour[4] = {1.0f, 1.0f, 1.0f, 1.0f};
        bool mHasColour = false;
    };

    cFEText() : cFEText(FE_TYPE_TEXT) {}
    ~cFEText() override;

    void SetValueForKey(const cTextKey& key, const cTextSpan& value) override;
    void Init(cFEScreen* screen, int32_t* drawCounter) override;
    void Draw(const MATRIX44& world, const float colour[4]) override;
    void AssignDrawOrder(int32_t* counter) override;
    int32_t GetDrawOrder() const override { return mDrawIndex; }
    void SetHeight(float h) override;
    void SetWidth(float w) override;
    void RebuildGeometry() override;
    bool SetValueByHash(uint32_t keyHash, const char* text, int32_t length) override;

    // The text shown (copied; null or empty clears it), laid out again.
    virtual void SetText(const char* text);
    virtual void RelayoutText();
    virtual void SetFont(int32_t font) { mFont = font; }
    virtual int32_t GetFont() const { return mFont; }

    // The number of lines times the line height; 0 for an empty text.
    float GetTextHeight() const;
    // The whole text measured on one line; with "Wrap", at most the parent's width.
    float GetTextWidth() const;
    // A text measured on one line in the widget's font and scale; 0 without a font.
    float MeasureText(const char* text) const;
    // The measured width of the first line, 0 for an empty text.
    float GetLineWidth() const { return mCharCount > 0 && mLineCount > 0 ? mLineWidths[0] : 0.0f; }
    // Set by the widget's owner: drawn after a cut line. Null for none; the text is the caller's.
    void SetSuffix(const char* suffix) { mSuffix = suffix; }

    const char* GetText() const { return mText.GetStart() != nullptr ? mText.GetStart() : ""; }
    int32_t GetCharCount() const { return mCharCount; }
    uint32_t GetTextFlags() const { return mTextFlags; }
    uint32_t GetJustify() const { return mTextFlags & JUSTIFY_MASK; }
    int32_t GetLineCount() const { return mLineCount; }
    int32_t GetFirstVisibleLine() const { return mFirstVisible; }
    int32_t GetVisibleLineCount() const { return mVisibleCount; }
    int32_t GetEllipsisLine() const { return mEllipsisLine; }
    int32_t GetLineStart(int32_t line) const { return ValidLine(line) ? mLineStarts[line] : 0; }
    int32_t GetLineLength(int32_t line) const { return ValidLine(line) ? mLineLengths[line] : 0; }
    float GetLineWidthAt(int32_t line) const { return ValidLine(line) ? mLineWidths[line] : 0.0f; }
    float GetLineHeight() const { return mLineHeight; }
    float GetLineSpacing() const { return mLineSpacing; }
    int32_t GetRunCount() const { return mRunCount; }
    const tRun& GetRun(int32_t n) const { return mRuns[n >= 0 && n < MAX_RUNS ? n : 0]; }
    const float* GetDropShadow() const { return mShadow; }
    // A component (R, G, B, A) of the drop shadow's colour, as animations write it.
    void SetDropShadowColour(int32_t component, float value) {
        if (component >= 0 && component < 4) mShadow[2 + component] = value;
    }
    float GetJPScale() const { return mJPScale; }
    const char* GetSuffix() const { return mSuffix; }
    // The scale every measurement and draw uses: the language's font scale times "JPScale".
    float GetTextScale() const;
    // Where line n starts across the widget by the justification, and the top of the visible block.
    float GetLineX(int32_t line) const;
    float GetBlockTop() const;

protected:
    explicit cFEText(int32_t type);
    // The keys every text class shares; false for a key that is not one of them.
    bool SetTextValue(uint32_t keyHash, const cTextSpan& value);
    // The text without its markup into the widget's buffer, its runs kept.
    void StoreText(const char* text);
    // The target, viewport and scale measurements use, found once per layout.
    void PrepareMeasure() const;
    // Width and height of count characters from p with the font at the text scale, in layout units; 0
    // without a font.
    void MeasureRun(const char* p, int32_t count, float out[2]) const;
    // Characters first..first+count-1 of the text.
    float Measure(int32_t first, int32_t count) const;
    float SuffixWidth() const;
    bool ValidLine(int32_t line) const { return line >= 0 && line < mLineCount; }
    struct tLine {
        int32_t mStart = 0;
        int32_t mLength = 0;
        float mWidth = 0.0f;
    };
    // The line that starts at p (character index), p and index moved past it; false at the text's end.
    bool NextLine(const char*& p, int32_t& index, tLine* line) const;
    // Line breaking by words (any character for Japanese and Korean) from p into the line table, at most
    // maxLines lines; the ellipsis line is the last one inside the height when more follow.
    void WrapLines(const char* from, int32_t fromIndex, int32_t maxLines, float height);
    // The ellipsis line (or the only line) cut until it fits with the suffix.
    void TruncateLines();
    // Draws the visible lines in runs, at the pen's depth, in the colour (runs' colours in it).
    void DrawLines(const MATRIX44& screenMatrix, const float colour[4], float z, bool shadow);
    // The widget's transform to the text renderer's screen fractions.
    MATRIX44 ScreenMatrix(const MATRIX44& world) const;
    void ApplyAttachSuffix() { mSuffix = (mTextFlags & TRUNCATE) != 0 ? SUFFIX : nullptr; }
    bool IsCJK() const;

    cUtf8String mText;
    char* mBuffer = nullptr;
    int32_t mBufferSize = 0;
    int32_t mCharCount = 0;
    int32_t mFont = -1;
    uint32_t mFontHash = 0;
    uint32_t mTextFlags = 0;
    int32_t mLineStarts[MAX_LINES] = {};
    int32_t mLineLengths[MAX_LINES] = {};
    float mLineWidths[MAX_LINES] = {};
    int32_t mLineCount = 1;
    int32_t mFirstVisible = 0;
    int32_t mVisibleCount = 1;
    int32_t mEllipsisLine = -1;
    tRun mRuns[MAX_RUNS];
    int32_t mRunCount = 0;
    // Offset x, y and colour R, G, B, A.
    float mShadow[6] = {0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 1.0f};
    const char* mSuffix = nullptr;
    float mLineSpacing = 0.0f;
    float mJPScale = 1.0f;
    float mLineHeight = 0.0f;
    float mSpaceWidth = 0.0f;
    int32_t mDrawIndex = 0;
    mutable int32_t mMeasureTarget = 0;
    mutable int32_t mMeasureViewport = 0;
    mutable float mMeasureCorrection = 1.0f;
    mutable float mMeasureScale = 1.0f;
    mutable bool mMeasureValid = false;
    // The last word measured while breaking lines, and its width.
    mutable const char* mCarryWord = nullptr;
    mutable float mCarryWidth = 0.0f;
    int32_t mMetricsFont = -1;
    float mMetricsScale = 0.0f;
    int32_t mMetricsTarget = -1;
    float mMetricsCorrection = 0.0f;
    uint8_t mScreenFlags = 0;
    bool mAttached = false;
};

// A long text read from a file, shown a page at a time: the selection's index is the page.
class cFETextBox : public cFEText, public cFESelectionOwner {
public:
    cFETextBox() : cFEText(FE_TYPE_TEXT_BOX), mSelection(this) {}
    ~cFETextBox() override;

    void SetValueForKey(const cTextKey& key, const cTextSpan& value) override;
    void Init(cFEScreen* screen, int32_t* drawCounter) override;
    void RelayoutText() override;
    void OnSelectionChanged(cFESelection* selection) override;

    cFESelection& GetSelection() { return mSelection; }
    int32_t GetLinesPerPage() const { return mLinesPerPage; }
    int32_t GetPageCount() const { return mPageCount; }

private:
    // Reads the whole file; false (logged, nothing shown) when it is missing.
    bool LoadFile(const char* name);
    void ShowPage(int32_t page);

    cFESelection mSelection;
    int32_t mLinesPerPage = 1;
    int32_t mPageCount = 1;
};

// A text that shows one entry of its strings: the selection's index picks the entry.
class cFETextList : public cFEText, public cFESelectionOwner {
public:
    static constexpr int32_t DEFAULT_ENTRIES = 10;
    // A layout's "Size" is outside input: a list never holds more entries than this.
    static constexpr int32_t MAX_ENTRIES = 256;

    cFETextList() : cFEText(FE_TYPE_TEXT_LIST), mSelection(this) {}
    ~cFETextList() override;

    void SetValueForKey(const cTextKey& key, const cTextSpan& value) override;
    void Init(cFEScreen* screen, int32_t* drawCounter) override;
    void RefreshData(int32_t param) override;
    void OnSelectionChanged(cFESelection* selection) override;

    cFESelection& GetSelection() { return mSelection; }
    int32_t GetEntryCount() const { return mEntryCount; }
    // The first entry whose text is the text, byte for byte; -1 for none.
    int32_t FindEntry(const char* text) const;

private:
    bool EnsureEntries(int32_t n);
    void ShowCurrent();

    cFESelection mSelection;
    const char** mEntries = nullptr;
    int32_t mEntryCount = 0;
    int32_t mFileCursor = 0;
    int32_t mFormat = 0;
};

// A text whose markup places pad-button pictures on its lines: its first three children show them.
class cFEEBMText : public cFEText {
public:
    static constexpr int32_t MAX_SEGMENTS = 9;
    static constexpr int32_t MAX_BITMAPS = 3;
    static constexpr int32_t NAME_LENGTH = 62;

    struct tSegment {
        int32_t mStart = 0;
        int32_t mEnd = 0;  // one past the segment's last character of the drawn text
        bool mHasColour = false;
        float mColour[4] = {1.0f, 1.0f, 1.0f, 1.0f};
        bool mIsBitmap = false;
        int32_t mBitmapChild = -1;
        cFEBitmap* mBitmap = nullptr;
        float mX = 0.0f;  // laid out: the segment's left edge on its (first) line
        int32_t mLine = 0;
    };
    // A laid-out part of a segment on one line: a text segment that wraps has one per line.
    struct tPiece {
        int32_t mSegment = 0;
        int32_t mFirst = 0;
        int32_t mEnd = 0;  // one past its last character
        int32_t mLine = 0;
        float mX = 0.0f;
    };
    static constexpr int32_t MAX_PIECES = MAX_SEGMENTS + MAX_LINES;

    cFEEBMText() : cFEText(FE_TYPE_EBM_TEXT) {}
    ~cFEEBMText() override;

    void Init(cFEScreen* screen, int32_t* drawCounter) override;
    void SetText(const char* text) override;
    void RelayoutText() override;
    void Draw(const MATRIX44& world, const float colour[4]) override;

    int32_t GetSegmentCount() const { return mSegmentCount; }
    const tSegment& GetSegment(int32_t n) const { return mSegments[n >= 0 && n < MAX_SEGMENTS ? n : 0]; }
    int32_t GetPieceCount() const { return mPieceCount; }
    const tPiece& GetPiece(int32_t n) const { return mPieces[n >= 0 && n < MAX_PIECES ? n : 0]; }

private:
    void ResetSegments();
    void SplitSegments(const char* text);
    cFEBitmap* BitmapChild(int32_t n) const;
    // The segments into pieces, left to right, onto new lines where "Wrap" breaks them.
    void LayOutPieces(bool wrap);

    tSegment mSegments[MAX_SEGMENTS];
    int32_t mSegmentCount = 0;
    tPiece mPieces[MAX_PIECES];
    int32_t mPieceCount = 0;
    char* mSource = nullptr;
    int32_t mSourceSize = 0;
};
