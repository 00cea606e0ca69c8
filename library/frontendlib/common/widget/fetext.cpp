// The text widgets: colour markup, line breaking, truncation, justification and the drawing of the lines
// in runs with their drop shadow; the text box's pages, the text list's entries and the embedded
// pictures of the "@" texts.
#include "library/frontendlib/common/widget/fetext.h"

#include <cmath>
#include <cstdlib>
#include <cstring>

#include "library/frontendlib/common/femanager.h"
#include "library/frontendlib/common/fepackmanager.h"
#include "library/frontendlib/common/fescreen.h"
#include "library/frontendlib/common/festringformat.h"
#include "library/frontendlib/common/festringtable.h"
#include "library/frontendlib/common/widget/febitmap.h"
#include "library/frontendlib/common/widget/fespingroup.h"
#include "library/renderlib/common/dynamicrenderer.h"
#include "library/renderlib/common/renderobject.h"
#include "library/systemlib/common/debug.h"
#include "library/systemlib/common/filesystem.h"
#include "library/systemlib/common/memory.h"
#include "library/systemlib/common/stringname.h"

namespace {

// The layout path (SetTextValue) and the run-time path (SetValueByHash) compare against these same
// hashes, so a key added to one path stays unknown to the other until it is handled there as well.
constexpr uint32_t KEY_TEXT = HashName("Text");
constexpr uint32_t KEY_FONT = HashName("Font");
constexpr uint32_t KEY_JP_SCALE = HashName("JPScale");
constexpr uint32_t KEY_JUSTIFY = HashName("Justify");
constexpr uint32_t KEY_WRAP = HashName("Wrap");
constexpr uint32_t KEY_CHAR_WRAP = HashName("CharWrap");
constexpr uint32_t KEY_TRUNCATE = HashName("Truncate");
constexpr uint32_t KEY_DROP_SHADOW = HashName("DropShadow");
constexpr uint32_t KEY_DROP_SHADOW_X = HashName("DropShadowX");
constexpr uint32_t KEY_DROP_SHADOW_Y = HashName("DropShadowY");
constexpr uint32_t KEY_DROP_SHADOW_R = HashName("DropShadowR");
constexpr uint32_t KEY_DROP_SHADOW_G = HashName("DropShadowG");
constexpr uint32_t KEY_DROP_SHADOW_B = HashName("DropShadowB");
constexpr uint32_t KEY_DROP_SHADOW_A = HashName("DropShadowA");
constexpr uint32_t KEY_LINE_SPACING = HashName("LineSpacing");
constexpr uint32_t KEY_FILE = HashName("File");
constexpr uint32_t KEY_FORMAT = HashName("Format");

// The shadow's keys in the order of the shadow's fields.
constexpr uint32_t SHADOW_KEYS[6] = {KEY_DROP_SHADOW_X, KEY_DROP_SHADOW_Y, KEY_DROP_SHADOW_R,
                                     KEY_DROP_SHADOW_G, KEY_DROP_SHADOW_B, KEY_DROP_SHADOW_A};

// The debug text's draw state: blended, no depth.
constexpr uint32_t TEXT_DRAW_STATE_A = 0xF190u;
constexpr uint32_t TEXT_DRAW_STATE_B = 0x77u;

// The bytes of the character at p: as the text cursor steps, 1 for a stray continuation byte, cut at the
// terminator.
int32_t CharBytes(const char* p) {
    // Zero comes back only at the terminator, so callers can use it as their end test, and a
    // non-empty text advances by at least one byte. A three-byte lead followed by one byte and the
    // terminator gives 2, which keeps copies and steps inside the string.
    if (*p == '\0') return 0;
    int32_t length = LeadByteLength(static_cast<uint8_t>(*p));
    if (length == 0) return 1;
    for (int32_t i = 1; i < length; ++i)
        if (p[i] == '\0') return i;
    return length;
}

// Turns a character count into a byte position by walking from p, so its cost grows with n. When n
// passes the end the result points at the terminator, which can still be read; a zero or negative
// n gives p back.
const char* StepChars(const char* p, int32_t n) {
    for (int32_t i = 0; i < n; ++i) {
        const int32_t bytes = CharBytes(p);
        if (bytes == 0) break;
        p += bytes;
    }
    return p;
}

int32_t HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Eight hexadecimal digits at p as R, G, B, A in 0..1; false when the text has fewer before a
// non-digit or its end, which is never read past.
bool ReadColour(const char* p, float colour[4]) {
    // The terminator is itself a non-digit, so the loop stops on it before reading further. The
    // output is written only after all eight digits were read, so a failed call leaves colour as
    // it was. "FF8000FF" gives the bytes 255, 128, 0, 255 and thus 1.0, about 0.502, 0.0 and 1.0.
    int32_t bytes[4];
    for (int32_t i = 0; i < 8; ++i) {
        const int32_t digit = HexDigit(p[i]);
        if (digit < 0) return false;
        if ((i & 1) == 0)
            bytes[i / 2] = digit << 4;
        else
            bytes[i / 2] |= digit;
    }
    for (int32_t i = 0; i < 4; ++i) colour[i] = static_cast<float>(bytes[i]) / 255.0f;
    return true;
}

// Run-time numbers go through the full parser.
float ParseFloat(const char* text, int32_t length) {
    // The text comes with a length and need not be terminated there, while strtof needs a
    // terminator, hence the copy. Characters past the 63rd are dropped, and a text that holds no
    // number gives 0.
    char copy[64];
    const int32_t kept = length < 63 ? length : 63;
    std::memcpy(copy, text, static_cast<size_t>(kept));
    copy[kept] = '\0';
    return std::strtof(copy, nullptr);
}

// Just the exact lower-case word sets a flag at run time; "1" or "TRUE" count as false and so
// clear it. The layout path decides with LayoutBool instead.
bool RunTimeTrue(const char* text, int32_t length) { return length == 4 && std::strncmp(text, "true", 4) == 0; }

// Any word other than "center" and "right", the empty one included, means left. The result is a
// bit value that the callers put into mTextFlags after clearing JUSTIFY_MASK.
int32_t JustifyFrom(const char* text, int32_t length) {
    const cTextSpan value(text, length);
    if (value.Equals("center")) return cFEText::JUSTIFY_CENTRE;
    if (value.Equals("right")) return cFEText::JUSTIFY_RIGHT;
    return cFEText::JUSTIFY_LEFT;
}

// The shift leaves sixteen depth steps per draw index: index 3 gives 48 and index 4 gives 64.
// Indices whose depth would pass the limit all share the limit, so they are no longer told apart
// by depth.
uint32_t SortDepth(int32_t drawIndex) {
    if (drawIndex <= 0) return 0;
    const uint32_t depth = static_cast<uint32_t>(drawIndex) << 4;
    return depth > cDynamicRenderer::MAX_SORT_DEPTH ? cDynamicRenderer::MAX_SORT_DEPTH : depth;
}

// The target texts are measured and drawn for: the screen's (the renderer's first configured target,
// where the game draws its overlays), else the current one.
struct tTextTarget {
    int32_t mTarget = 0;
    int32_t mViewport = 0;
    // Target width over height: the glyphs' horizontal scale in layout units (of the screen's height).
    float mAspect = 0.0f;
    // Measured widths are of the viewport's aspect; this makes them layout units.
    float mWidthCorrection = 1.0f;
};

// Fills the target, its aspect and the width correction, and returns false when there is no
// renderer or the target has no size yet. After a false the target numbers may be set while the
// aspect is still 0, so callers must test the result before using it for drawing.
bool GetTextTarget(tTextTarget* out) {
    if (!RenderObjectExists()) return false;
    cSubmitRender& render = cSubmitRender::Instance();
    const int32_t screen = render.GetConfiguredNumber(0);
    const int32_t current = render.GetCurrentRenderTargetNumber();
    if (screen >= 0) {
        out->mTarget = screen;
        out->mViewport = render.GetConfiguredNumber(1) >= 0 ? render.GetConfiguredNumber(1) : 0;
    } else {
        out->mTarget = current >= 0 ? current : 0;
        out->mViewport = current >= 0 && render.GetCurrentViewportNumber() >= 0 ? render.GetCurrentViewportNumber() : 0;
    }
    const tTargetSize size = render.GetRenderTargetSize(out->mTarget);
    // Guards the division below and treats a target without a size as not ready, which makes
    // measuring give zero and drawing do nothing.
    if (size.mWidth <= 0.0f || size.mHeight <= 0.0f) return false;
    out->mAspect = size.mWidth / size.mHeight;
    const float viewportAspect = render.GetViewportAspect(out->mTarget, out->mViewport);
    // A target of 1280 by 720 has an aspect of 1.778; with a viewport aspect of 1.333 the
    // correction is about 1.333, so a measured width of 0.3 becomes 0.4 layout units. An unknown
    // viewport aspect leaves widths as measured.
    out->mWidthCorrection = viewportAspect > 0.0f ? out->mAspect / viewportAspect : 1.0f;
    return true;
}

int32_t LanguageKind() {
    const cFEPackManager* packs = cFEPackManager::Instance();
    return packs != nullptr ? cFEPackManager::GetLanguageKind(packs->GetLanguage()) : cFEPackManager::KIND_LATIN;
}

// The count must include the terminator. The block comes from array new, so its owner frees it
// with delete[], and callers check for null before they let go of the buffer they already have.
char* AllocateText(int32_t bytes) {
    const cFEManager* manager = cFEManager::Instance();
    return new (MAP_FE, manager != nullptr ? manager->GetHeap() : 0,
                manager != nullptr ? manager->GetAllocationMode() : MEM_TEMP) char[static_cast<size_t>(bytes)];
}

const MATRIX44& FECamera() {
    if (const cFEManager* manager = cFEManager::Instance()) return manager->GetCameraMatrix();
    return cFEManager::DefaultCameraMatrix();
}

}  // namespace

// ---- cFEText ----

cFEText::cFEText(int32_t type) : cFEWidget(type) {}

cFEText::~cFEText() { delete[] mBuffer; }

bool cFEText::IsCJK() const { return LanguageKind() != cFEPackManager::KIND_LATIN; }

// Returns true when the key belongs to the text, so that the caller can pass other keys on. Apart
// from the text itself, which goes through SetText, the values are only stored here and take
// effect at the next layout or draw.
bool cFEText::SetTextValue(uint32_t keyHash, const cTextSpan& value) {
    const char* text = value.GetText() != nullptr ? value.GetText() : "";
    if (keyHash == KEY_TEXT) {
        // The value is a number in the string table, not the words to show.
        SetText(cFEStringTable::GetString(value.ToInt()));
        return true;
    }
    if (keyHash == KEY_FONT) {
        // An empty name leaves the font at -1. That value means no font throughout these classes:
        // measuring returns zero, the layout stops early and nothing is drawn.
        mFontHash = HashName(text, value.GetLength() > 0 ? value.GetLength() : -1);
        const cFEPackManager* packs = cFEPackManager::Instance();
        mFont = packs != nullptr && value.GetLength() > 0 ? packs->FindFont(mFontHash) : -1;
        return true;
    }
    if (keyHash == KEY_JP_SCALE) {
        // Only Japanese and Korean scale their texts.
        if (IsCJK()) mJPScale = value.ToFloat();
        return true;
    }
    if (keyHash == KEY_JUSTIFY) {
        // The old justification bits are cleared first, because or-ing a new value onto them could
        // leave a mix of two settings.
        mTextFlags = (mTextFlags & ~JUSTIFY_MASK) | static_cast<uint32_t>(JustifyFrom(text, value.GetLength()));
        return true;
    }
    const struct {
        uint32_t mKey;
        uint32_t mFlag;
    } flags[] = {
        {KEY_WRAP, WRAP}, {KEY_CHAR_WRAP, CHAR_WRAP}, {KEY_TRUNCATE, TRUNCATE}, {KEY_DROP_SHADOW, DROP_SHADOW}};
    for (const auto& f : flags) {
        if (keyHash != f.mKey) continue;
        mTextFlags = LayoutBool(value) ? (mTextFlags | f.mFlag) : (mTextFlags & ~f.mFlag);
        return true;
    }
    // The position in SHADOW_KEYS is also the position in mShadow: 0 and 1 are the offset, 2 to 4
    // the colour and 5 the alpha. DrawLines, Draw and the run-time setter rely on this order, so
    // the table and the field must change together.
    for (int32_t i = 0; i < 6; ++i) {
        if (keyHash != SHADOW_KEYS[i]) continue;
        mShadow[i] = value.ToFloat();
        return true;
    }
    if (keyHash == KEY_LINE_SPACING) {
        mLineSpacing = value.ToFloat();
        return true;
    }
    return false;
}

void cFEText::SetValueForKey(const cTextKey& key, const cTextSpan& value) {
    if (SetTextValue(key.mHash, value)) return;
    cFEWidget::SetValueForKey(key, value);
}

// The base widget gets the first try here, the reverse of the layout path. Changes that can move
// glyphs fall through to the rebuild flag at the end; the text key and the shadow keys return
// before it, since SetText lays out by itself and the shadow does not affect the layout. A
// negative length means a terminated text.
bool cFEText::SetValueByHash(uint32_t keyHash, const char* text, int32_t length) {
    if (cFEWidget::SetValueByHash(keyHash, text, length)) return true;
    if (text == nullptr) return false;
    if (length < 0) length = static_cast<int32_t>(std::strlen(text));
    if (keyHash == KEY_TEXT) {
        char number[32];
        const int32_t kept = length < 31 ? length : 31;
        std::memcpy(number, text, static_cast<size_t>(kept));
        number[kept] = '\0';
        // Base 0 lets the number be written in decimal, in hexadecimal with "0x" or in octal with
        // a leading zero: "0x1F" asks for string 31 and "010" for string 8.
        SetText(cFEStringTable::GetString(static_cast<int32_t>(std::strtol(number, nullptr, 0))));
        return true;
    }
    if (keyHash == KEY_FONT) {
        mFontHash = HashName(text, length > 0 ? length : -1);
        const cFEPackManager* packs = cFEPackManager::Instance();
        mFont = packs != nullptr && length > 0 ? packs->FindFont(mFontHash) : -1;
    } else if (keyHash == KEY_JUSTIFY) {
        mTextFlags = (mTextFlags & ~JUSTIFY_MASK) | static_cast<uint32_t>(JustifyFrom(text, length));
    } else if (keyHash == KEY_WRAP || keyHash == KEY_CHAR_WRAP || keyHash == KEY_TRUNCATE ||
               keyHash == KEY_DROP_SHADOW) {
        const uint32_t flag = keyHash == KEY_WRAP        ? WRAP
                              : keyHash == KEY_CHAR_WRAP ? CHAR_WRAP
                              : keyHash == KEY_TRUNCATE  ? TRUNCATE
                                                         : DROP_SHADOW;
        mTextFlags = RunTimeTrue(text, length) ? (mTextFlags | flag) : (mTextFlags & ~flag);
    } else if (keyHash == KEY_LINE_SPACING) {
        mLineSpacing = ParseFloat(text, length);
    } else if (keyHash == KEY_JP_SCALE) {
        mJPScale = ParseFloat(text, length);
    } else {
        int32_t shadow = -1;
        for (int32_t i = 0; i < 6; ++i)
            if (keyHash == SHADOW_KEYS[i]) shadow = i;
        if (shadow < 0) return false;
        // Offsets and colour of the shadow are read afresh by each draw, so no new layout is asked
        // for.
        mShadow[shadow] = ParseFloat(text, length);
        return true;
    }
    // The draw lays the text out again before it draws.
    SetFlag(NEEDS_REBUILD, true);
    return true;
}

// Takes the next number of the shared counter, which Draw turns into the sort depth. Without a
// counter the widget keeps the index it had.
void cFEText::AssignDrawOrder(int32_t* counter) {
    if (counter != nullptr) mDrawIndex = (*counter)++;
}

// Until mAttached is set, SetText and the size setters only store their values, so a widget being
// loaded is not laid out again for every key. The flag therefore has to be set before the layout
// call, which then takes in all that was stored.
void cFEText::Init(cFEScreen* screen, int32_t* drawCounter) {
    cFEWidget::Init(screen, drawCounter);
    ApplyAttachSuffix();
    mAttached = true;
    RelayoutText();
    mScreenFlags = screen != nullptr ? static_cast<uint8_t>(screen->mInheritedFlags & 1u) : 0;
}

// Line breaks, justification and truncation all depend on the width, so a change after the attach
// lays the text out at once.
void cFEText::SetWidth(float w) {
    cFEWidget::SetWidth(w);
    if (mAttached) RelayoutText();
}

void cFEText::SetHeight(float h) {
    cFEWidget::SetHeight(h);
    if (mAttached) RelayoutText();
}

void cFEText::RebuildGeometry() {
    if (mAttached) RelayoutText();
}

// Copies the text into the widget's own buffer, strips the colour markup and records the coloured
// runs as character ranges. It does not lay the text out; callers do that once their flags are
// right. The old runs are dropped first because their indices refer to the old characters.
void cFEText::StoreText(const char* text) {
    mRunCount = 0;
    if (text == nullptr) text = "";
    const int32_t bytes = static_cast<int32_t>(std::strlen(text)) + 1;
    // The buffer only grows, so shorter texts reuse it. The byte count includes any markup, which
    // makes it an upper bound for the stripped text. If a larger buffer can't be had, the widget
    // ends up with an empty text rather than the old one.
    if (bytes > mBufferSize) {
        char* buffer = AllocateText(bytes);
        if (buffer == nullptr) {
            dbLog("[FE] Text 0x%08x: no room for a text of %d bytes\n", mNameHash, bytes);
            if (mBuffer != nullptr) mBuffer[0] = '\0';
            mText.Set(mBuffer);
            mCharCount = 0;
            return;
        }
        delete[] mBuffer;
        mBuffer = buffer;
        mBufferSize = bytes;
    }
    char* out = mBuffer;
    if (text[0] != '@') {
        std::memcpy(out, text, static_cast<size_t>(bytes));
    } else {
        // "@" texts: "[" and eight hex digits open a run that "]" closes; the markup takes no place.
        int32_t chars = 0;
        int32_t open = -1;  // the run being read; MAX_RUNS for one past the kept runs
        const char* p = text + 1;
        while (*p != '\0') {
            float colour[4];
            // With "@AB[FF0000FFXY]E" the kept text is "ABXYE" and the run has mFirst 2 and mLast
            // 3, both inclusive. A "[" inside an open run, or one without eight digits after it,
            // is copied as ordinary text, so runs do not nest.
            if (*p == '[' && open == -1 && ReadColour(p + 1, colour)) {
                if (mRunCount < MAX_RUNS) {
                    tRun& run = mRuns[mRunCount];
                    run.mFirst = chars;
                    // The run starts out empty, with its last character before its first, and so
                    // covers nothing until it is closed.
                    run.mLast = chars - 1;
                    for (int32_t i = 0; i < 4; ++i) run.mColour[i] = colour[i];
                    run.mHasColour = true;
                    open = mRunCount++;
                } else {
                    // Past the last kept run the markup is still recognised and removed, but the
                    // characters are drawn in the widget's own colour. The special value makes the
                    // matching "]" disappear too.
                    open = MAX_RUNS;
                }
                // Skips the bracket and its eight digits.
                p += 9;
                continue;
            }
            if (*p == ']' && open != -1) {
                if (open < MAX_RUNS) mRuns[open].mLast = chars - 1;
                open = -1;
                ++p;
                continue;
            }
            const int32_t n = CharBytes(p);
            std::memcpy(out, p, static_cast<size_t>(n));
            out += n;
            p += n;
            ++chars;
        }
        // A run that no "]" closed reaches to the end of the text.
        if (open != -1 && open < MAX_RUNS) mRuns[open].mLast = chars - 1;
        *out = '\0';
    }
    mText.Set(mBuffer);
    mCharCount = mText.CountChars();
}

// Clearing FROM_FILE before the layout matters for the text box: its RelayoutText reads the flag
// to choose between pages and a plain text.
void cFEText::SetText(const char* text) {
    StoreText(text);
    mTextFlags &= ~FROM_FILE;
    if (mAttached) RelayoutText();
}

// The font's own scale counts only while fonts of a non-Latin kind are loaded; it is then
// multiplied with the widget's scale, so 0.8 and 0.9 give 0.72. Measuring and drawing both use
// this value, which keeps the laid-out widths equal to the drawn ones.
float cFEText::GetTextScale() const {
    float scale = 1.0f;
    const cFEPackManager* packs = cFEPackManager::Instance();
    if (packs != nullptr && packs->GetLoadedFontKind() != cFEPackManager::KIND_LATIN)
        scale = packs->GetFontScale(mFontHash);
    return scale * mJPScale;
}

// Stores target, viewport, correction and scale so that the many MeasureRun calls of one layout
// need not look them up again. RelayoutText refreshes them every time it has text and a font;
// MeasureRun does so only while they are not valid.
void cFEText::PrepareMeasure() const {
    tTextTarget target;
    mMeasureValid = GetTextTarget(&target);
    mMeasureTarget = target.mTarget;
    mMeasureViewport = target.mViewport;
    mMeasureCorrection = target.mWidthCorrection;
    mMeasureScale = GetTextScale();
}

// Measures count characters from p into a width and a height. The result is 0, 0 without a font,
// text or usable target. Only the width gets the aspect correction, since the layout units follow
// the screen's height.
void cFEText::MeasureRun(const char* p, int32_t count, float out[2]) const {
    out[0] = out[1] = 0.0f;
    if (mFont == -1 || p == nullptr || count <= 0) return;
    if (!mMeasureValid) PrepareMeasure();
    if (!mMeasureValid) return;
    cSubmitRender::Instance().MeasureString(mMeasureTarget, mMeasureViewport, mFont, p, count, mMeasureScale, out);
    out[0] *= mMeasureCorrection;
}

// Here first is a character index, so the start is found by stepping from the beginning of the
// buffer.
float cFEText::Measure(int32_t first, int32_t count) const {
    if (mBuffer == nullptr) return 0.0f;
    float size[2];
    MeasureRun(StepChars(mBuffer, first), count, size);
    return size[0];
}

float cFEText::SuffixWidth() const {
    if (mSuffix == nullptr) return 0.0f;
    const cUtf8String suffix(mSuffix);
    float size[2];
    MeasureRun(mSuffix, suffix.CountChars(), size);
    return size[0];
}

// Breaks one line off the text and leaves p and index, the byte position and the character number
// of the same place, where the next line begins. With a width of 10, spaces of 1 and words of 4, 5
// and 3, the first two words give 4 + 1 + 5 = 10 and fit; the third would make 14 and stays for
// the next call. It returns false when only spaces or nothing remain.
bool cFEText::NextLine(const char*& p, int32_t& index, tLine* line) const {
    // Words one after another: a line ends when the next word would pass the width, at a line break, or
    // (Japanese and Korean) between any two characters; spaces at a break are skipped.
    while (*p == ' ') {
        ++p;
        ++index;
    }
    if (*p == '\0') return false;
    const bool cjk = IsCJK();
    line->mStart = index;
    line->mLength = 0;
    line->mWidth = 0.0f;
    // Spaces are held back until the word after them is accepted. Those at the end of a line thus
    // count in neither its length nor its width, which keeps centred and right-justified lines in
    // place.
    int32_t pendingSpaces = 0;
    while (*p != '\0') {
        // The line break is used up but is not part of the line. Two breaks in a row therefore
        // give an empty line of length 0, while a break at the very end of the text adds none.
        if (*p == '\n') {
            ++p;
            ++index;
            break;
        }
        if (*p == ' ') {
            ++pendingSpaces;
            ++p;
            ++index;
            continue;
        }
        // The word: to the next space or line break, or (Japanese and Korean) one wide character with
        // the closing punctuation after it.
        int32_t n = 0;
        const char* end = p;
        if (cjk) {
            const cUtf8String word(p);
            n = word.WordLength(true, ' ');
            // At least one character is taken, otherwise the loop could stay at the same place for
            // ever.
            if (n <= 0) n = 1;
            end = StepChars(p, n);
        } else {
            while (*end != '\0' && *end != ' ' && *end != '\n') {
                end += CharBytes(end);
                ++n;
            }
        }
        // A word that did not fit the last line is not measured again for this one.
        float size[2] = {mCarryWidth, 0.0f};
        // The kept width is recognised by the word's address alone. WrapLines and the page count
        // clear mCarryWord before they start, because the same address may by then hold other text
        // or need another scale.
        if (p != mCarryWord) MeasureRun(p, n, size);
        mCarryWord = p;
        mCarryWidth = size[0];
        const float candidate = line->mWidth + static_cast<float>(pendingSpaces) * mSpaceWidth + size[0];
        // The first word of a line is accepted even when it is wider than the widget. Without that
        // test the line would stay empty, p would not move and the callers' loops would not end.
        if (line->mLength > 0 && candidate > mWidth) break;
        line->mWidth = candidate;
        line->mLength += pendingSpaces + n;
        pendingSpaces = 0;
        p = end;
        index += n;
    }
    return true;
}

// Fills the line arrays from the given place, at most maxLines of them, and works out how many fit
// the height. The arrays hold MAX_LINES entries, so maxLines must not exceed that; both callers
// keep to it.
void cFEText::WrapLines(const char* from, int32_t fromIndex, int32_t maxLines, float height) {
    mCarryWord = nullptr;
    const float step = mLineHeight * (1.0f + mLineSpacing);
    const char* p = from;
    int32_t index = fromIndex;
    mLineCount = 0;
    int32_t fitting = 0;
    bool more = false;
    tLine line;
    for (;;) {
        const char* before = p;
        const int32_t beforeIndex = index;
        if (!NextLine(p, index, &line)) break;
        // The limit is tested only after another line was found, so more is set when there really
        // is text left over and not merely because the last place was filled.
        if (mLineCount == maxLines) {
            // The rest of the text is not shown.
            more = true;
            p = before;
            index = beforeIndex;
            break;
        }
        mLineStarts[mLineCount] = line.mStart;
        mLineLengths[mLineCount] = line.mLength;
        mLineWidths[mLineCount] = line.mWidth;
        // The block so far, lines and the spacing between them, inside the height.
        if (static_cast<float>(mLineCount) * step + mLineHeight <= height + 1e-6f) fitting = mLineCount + 1;
        ++mLineCount;
    }
    if (mLineCount == 0) {
        mLineCount = 1;
        mLineStarts[0] = index;
        mLineLengths[0] = 0;
        mLineWidths[0] = 0.0f;
    }
    // One line is shown even if the widget is lower than a line.
    if (fitting == 0) fitting = 1;
    mFirstVisible = 0;
    mVisibleCount = mLineCount;
    mEllipsisLine = -1;
    // The line that would carry the suffix is noted in both cases: the last one that fits the
    // height, or the last one kept when the text goes on past maxLines. Lines below it are hidden
    // only with TRUNCATE; the suffix itself needs the CUT flag from TruncateLines.
    if (mLineCount > fitting) {
        mEllipsisLine = fitting - 1;
        if ((mTextFlags & TRUNCATE) != 0) mVisibleCount = fitting;
    } else if (more) {
        mEllipsisLine = mLineCount - 1;
    }
}

// Cuts one line so that it and the suffix fit the width. With text hidden below, the noted line
// gets the suffix in any case; a single line gets it only when it is too wide. Several lines that
// all fit are left alone.
void cFEText::TruncateLines() {
    const bool single = mLineCount == 1 && mEllipsisLine < 0;
    const int32_t line = mEllipsisLine >= 0 ? mEllipsisLine : 0;
    const bool more = mEllipsisLine >= 0;
    if (!more && !single) return;
    const float suffix = SuffixWidth();
    float width = mLineWidths[line];
    if (!more && width <= mWidth) return;
    int32_t length = mLineLengths[line];
    // Each round takes as many characters as the excess holds at the line's average width.
    for (int32_t guard = length + 1; length > 0 && width + suffix > mWidth && guard > 0; --guard) {
        // For a width of 10, a suffix of 1, a limit of 8 and 20 characters, the average is 0.5 and
        // the excess 3, so six characters go at once and the remaining 14 are measured anew.
        // Taking at least one per round makes the loop end, at worst with an empty line and the
        // suffix alone.
        const float average = width / static_cast<float>(length);
        int32_t n = average > 0.0f ? static_cast<int32_t>((width + suffix - mWidth) / average) : 1;
        if (n < 1) n = 1;
        if (n > length) n = length;
        length -= n;
        width = Measure(mLineStarts[line], length);
    }
    mLineLengths[line] = length;
    mLineWidths[line] = width;
    mEllipsisLine = line;
    // Hides the lines below the cut one. CUT then tells GetLineX to count the suffix in the width
    // and DrawLines to draw it.
    mVisibleCount = line + 1;
    mTextFlags |= CUT;
}

// Resets everything to one line of the whole text before any early return, so the arrays hold
// valid values even without text or font. It then measures the font, breaks the lines and
// truncates, in that order, since each step uses the results of the one before.
void cFEText::RelayoutText() {
    SetFlag(NEEDS_REBUILD, false);
    mPivot = {mWidth * 0.5f, mHeight * 0.5f, 0.0f};
    mFlags |= TRANSFORM_DIRTY;
    mTextFlags &= ~CUT;
    mLineCount = 1;
    mFirstVisible = 0;
    mVisibleCount = 1;
    mEllipsisLine = -1;
    mLineStarts[0] = 0;
    mLineLengths[0] = mCharCount;
    mLineWidths[0] = 0.0f;
    if (mCharCount == 0 || mFont == -1) {
        // A height of 0 marks the metrics as missing: the next layout with text measures them
        // again, and the text box shows no page until then.
        mLineHeight = 0.0f;
        return;
    }
    PrepareMeasure();
    // The line height and the space's width are the font's: measured again only when the font, its scale
    // or the target changes.
    if (mMetricsFont != mFont || mMetricsScale != mMeasureScale || mMetricsTarget != mMeasureTarget ||
        mMetricsCorrection != mMeasureCorrection || mLineHeight <= 0.0f) {
        float zero[2];
        // The height of "0" stands for the height of every line, whatever characters the line
        // holds.
        MeasureRun("0", 1, zero);
        mLineHeight = zero[1];
        float space[2];
        MeasureRun(" ", 1, space);
        mSpaceWidth = space[0];
        mMetricsFont = mFont;
        mMetricsScale = mMeasureScale;
        mMetricsTarget = mMeasureTarget;
        mMetricsCorrection = mMeasureCorrection;
    }
    if ((mTextFlags & WRAP) != 0) {
        WrapLines(mBuffer, 0, MAX_LINES, mHeight);
    } else {
        // One line of every character, after the spaces and line breaks it starts with.
        int32_t skipped = 0;
        // Spaces and line breaks take one byte each, so the bytes stepped over are also the
        // characters skipped.
        for (const char* p = mBuffer; *p == ' ' || *p == '\n'; ++p) ++skipped;
        mLineStarts[0] = skipped;
        mLineLengths[0] = mCharCount - skipped;
        mLineWidths[0] = Measure(skipped, mCharCount - skipped);
    }
    if ((mTextFlags & TRUNCATE) != 0) TruncateLines();
}

// Counts all laid-out lines, those hidden by truncation too, and leaves the line spacing out.
// GetBlockTop works with the visible lines and their spacing, so the two heights can differ.
float cFEText::GetTextHeight() const {
    if (mCharCount == 0) return 0.0f;
    return static_cast<float>(mLineCount) * mLineHeight;
}

float cFEText::MeasureText(const char* text) const {
    float size[2];
    if (text == nullptr) return 0.0f;
    const cUtf8String measured(text);
    MeasureRun(text, measured.CountChars(), size);
    return size[0];
}

// Measures the whole text in a single run, as if it had no line breaks, and for a wrapped text
// limits the result to the parent's width.
float cFEText::GetTextWidth() const {
    float width = Measure(0, mCharCount);
    if ((mTextFlags & WRAP) != 0 && mParent != nullptr && width > mParent->mWidth) width = mParent->mWidth;
    return width;
}

// In a widget 10 wide, a cut line of 4 with a suffix of 1 starts at 2.5 when centred and at 5 when
// right-justified. A line wider than the widget gets a negative start in both modes.
float cFEText::GetLineX(int32_t line) const {
    if (!ValidLine(line)) return 0.0f;
    float width = mLineWidths[line];
    if (line == mEllipsisLine && (mTextFlags & CUT) != 0) width += SuffixWidth();
    switch (GetJustify()) {
        case JUSTIFY_CENTRE: return (mWidth - width) * 0.5f;
        case JUSTIFY_RIGHT: return mWidth - width;
        default: return 0.0f;
    }
}

// Centres the visible lines vertically, with spacing only between them. Three lines of 0.1 with a
// spacing of 0.2 make 0.3 + 0.04 = 0.34, so in a height of 0.5 the block starts at 0.08. A block
// higher than the widget starts above it and sticks out equally at both ends.
float cFEText::GetBlockTop() const {
    const int32_t lines = mVisibleCount > 0 ? mVisibleCount : 1;
    const float block =
        static_cast<float>(lines) * mLineHeight + static_cast<float>(lines - 1) * mLineSpacing * mLineHeight;
    return (mHeight - block) * 0.5f;
}

MATRIX44 cFEText::ScreenMatrix(const MATRIX44& world) const {
    // The front end's camera looks straight at the widgets' plane, so across one widget the projection
    // is affine: the text renderer's screen fractions (x right, y down) follow from the widget's origin
    // and axes, as the hit test projects them.
    const MATRIX44& camera = FECamera();
    const COORD3 origin = world.TransformPoint({0.0f, 0.0f, 0.0f});
    const COORD4 o = camera.TransformCOORD4({origin.x, origin.y, origin.z, 1.0f});
    MATRIX44 screen;
    // A widget whose origin has no depth to divide by can't be projected; the matrix then goes
    // back as constructed.
    if (o.w == 0.0f) return screen;
    const cFEManager* manager = cFEManager::Instance();
    const float aspect = manager != nullptr ? manager->GetDisplayAspect() : FE_SCREEN_ASPECT;
    // The formula gives 1 at 16:9 and about 1.333 at 4:3. It applies only when the display differs
    // noticeably from the front end's own aspect, and an aspect of 0 leaves the factor at 1.
    const float yScale =
        std::fabs(aspect - FE_SCREEN_ASPECT) > 0.01f && aspect > 0.0f ? 1.0f / (aspect * 0.5625f) : 1.0f;
    const COORD3 axes[2] = {{1.0f, 0.0f, 0.0f}, {0.0f, 1.0f, 0.0f}};
    for (int32_t column = 0; column < 2; ++column) {
        const COORD3 point = world.TransformPoint(axes[column]);
        const COORD4 c = camera.TransformCOORD4({point.x, point.y, point.z, 1.0f});
        // The first two columns hold how far one unit along each widget axis moves on the screen,
        // as the difference between the projected axis point and the projected origin. Both are
        // divided by the origin's w, which is where the affine assumption enters.
        screen.At(0, column) = 0.5f * (c.x - o.x) / o.w;
        screen.At(1, column) = -0.5f * yScale * (c.y - o.y) / o.w;
    }
    // The projected range of -1 to 1 becomes 0 to 1, with y turned over so that it grows
    // downwards: a widget at the camera's centre lands on 0.5, 0.5.
    screen.At(0, 3) = 0.5f + 0.5f * o.x / o.w;
    screen.At(1, 3) = 0.5f - 0.5f * yScale * o.y / o.w;
    return screen;
}

// Draws the visible lines once, either as the shadow or as the text. The shadow pass adds the
// offset and ignores the colour runs, so a coloured text still casts a shadow of one colour.
void cFEText::DrawLines(const MATRIX44& screenMatrix, const float colour[4], float z, bool shadow) {
    tTextTarget target;
    if (!GetTextTarget(&target)) return;
    cSubmitRender& render = cSubmitRender::Instance();
    cSubmitRender::tTextDrawArguments arguments;
    arguments.mDrawStateA = TEXT_DRAW_STATE_A;
    arguments.mDrawStateB = TEXT_DRAW_STATE_B;
    arguments.mShader = static_cast<int32_t>(render.FindShaderDefinition(SHADER));
    const float scale = GetTextScale();
    const float offsetX = shadow ? mShadow[0] : 0.0f;
    const float offsetY = shadow ? mShadow[1] : 0.0f;
    const float step = mLineHeight * (1.0f + mLineSpacing);
    float y = GetBlockTop() + offsetY;
    const int32_t last = mFirstVisible + mVisibleCount;
    for (int32_t line = mFirstVisible; line < last && line < mLineCount; ++line, y += step) {
        // The pen is set once per line and then handed to every run and to the suffix in turn;
        // nothing here moves it between those calls, so the pieces must be drawn in reading order.
        COORD3 pen(GetLineX(line) + offsetX, y, z);
        const int32_t first = mLineStarts[line];
        const int32_t end = first + mLineLengths[line];
        for (int32_t c = first; c < end;) {
            // The run of characters of one colour from c.
            const tRun* run = nullptr;
            for (int32_t r = 0; !shadow && r < mRunCount; ++r)
                if (mRuns[r].mHasColour && c >= mRuns[r].mFirst && c <= mRuns[r].mLast) run = &mRuns[r];
            // Finds where the current colour ends. For "ABXYE" with a run from 2 to 3 the pieces
            // are 0 to 1 plain, 2 to 3 coloured and 4 plain. The end found lies after c in each
            // case, so the loop moves on, and DrawText gets the last character inclusively, hence
            // the minus one.
            int32_t stop = end;
            if (!shadow) {
                for (int32_t r = 0; r < mRunCount; ++r) {
                    const tRun& other = mRuns[r];
                    if (!other.mHasColour) continue;
                    if (&other == run && other.mLast + 1 < stop) stop = other.mLast + 1;
                    if (run == nullptr && other.mFirst > c && other.mFirst < stop) stop = other.mFirst;
                }
            }
            float drawn[4] = {colour[0], colour[1], colour[2], colour[3]};
            if (run != nullptr)
                for (int32_t i = 0; i < 4; ++i) drawn[i] = i < 3 ? run->mColour[i] : run->mColour[3] * colour[3];
            render.DrawText(mFont, pen, drawn, &mText, c, stop - 1, arguments, scale, screenMatrix, target.mAspect);
            c = stop;
        }
        // The suffix takes the colour of the pass and not that of a run that was cut, and it
        // follows directly after the last kept character.
        if (line == mEllipsisLine && (mTextFlags & CUT) != 0 && mSuffix != nullptr) {
            cUtf8String suffix(mSuffix);
            render.DrawText(mFont, pen, colour, &suffix, 0, suffix.CountChars() - 1, arguments, scale, screenMatrix,
                            target.mAspect);
        }
    }
}

// A pending layout is done first, because the line arrays and the line height must match the
// current values. The shadow goes before the text and at its own z, and its alpha is scaled by the
// widget's: 0.5 of 0.5 leaves 0.25.
void cFEText::Draw(const MATRIX44& world, const float colour[4]) {
    if (HasFlag(NEEDS_REBUILD) && mAttached) RelayoutText();
    if (mCharCount == 0 || mFont == -1 || !RenderObjectExists()) return;
    tLayerStackEntry& top = cSubmitRender::Instance().GetLayerStackTop();
    top.mLayer = cFEQuad::LAYER;
    top.mSortKey = SortDepth(mDrawIndex);
    const MATRIX44 screen = ScreenMatrix(world);
    if ((mTextFlags & DROP_SHADOW) != 0) {
        const float shadow[4] = {mShadow[2], mShadow[3], mShadow[4], mShadow[5] * colour[3]};
        DrawLines(screen, shadow, SHADOW_Z, true);
    }
    DrawLines(screen, colour, 0.0f, false);
}

// ---- cFETextBox ----

cFETextBox::~cFETextBox() = default;

// The selection sees the key first and the plain text last, so a key that the selection accepts
// never reaches the text.
void cFETextBox::SetValueForKey(const cTextKey& key, const cTextSpan& value) {
    if (mSelection.SetValue(key, value)) return;
    if (key.mHash == KEY_FILE) {
        char name[128];
        value.CopyTo(name, sizeof(name));
        LoadFile(name);
        return;
    }
    cFEText::SetValueForKey(key, value);
}

bool cFETextBox::LoadFile(const char* name) {
    // A layout names a file of the game's data: no absolute path and no way out of the data folders.
    if (name[0] == '\0' || name[0] == '/' || name[0] == '\\' || std::strstr(name, "..") != nullptr ||
        std::strchr(name, ':') != nullptr) {
        dbLog("[FE] Text box 0x%08x: file name \"%s\" refused\n", mNameHash, name);
        return false;
    }
    const cFEPackManager* packs = cFEPackManager::Instance();
    const int32_t heap = packs != nullptr ? packs->GetHeaps().mStructures : 0;
    char* text = cFileSystem::LoadTextFile(name, MAP_FE, heap, MEM_TEMP, 4);
    if (text == nullptr) {
        dbLog("[FE] Text box 0x%08x: file %s could not be read\n", mNameHash, name);
        return false;
    }
    // The box keeps its own copy; the file's text is not marked up.
    const char first = text[0];
    // A leading "@" would make StoreText read markup. It is replaced by a space, which the line
    // breaking skips at the start of a line, so the page looks the same without it.
    if (first == '@') text[0] = ' ';
    StoreText(text);
    operator delete[](text);
    // StoreText is used instead of SetText because SetText would clear this flag. It has to be set
    // before the layout, which uses it to choose the paged form.
    mTextFlags |= FROM_FILE;
    if (mAttached) RelayoutText();
    return true;
}

void cFETextBox::Init(cFEScreen* screen, int32_t* drawCounter) {
    // The box takes its parent's size.
    mWidth = 1.0f;
    mHeight = 1.0f;
    // The selection is bound before the base attach because that attach may already lay out a
    // page, which reads the selection's index and sets its count. The index goes to the first page
    // afterwards, once the count is known.
    mSelection.Bind(this, screen);
    cFEText::Init(screen, drawCounter);
    mSelection.SetIndex(0, true);
    if (cFESpinGroup* group = FindEnclosingSpinGroup(mParent)) group->AddSelection(&mSelection);
}

// The base layout runs in both cases: for a file it supplies the pivot and the font metrics, and
// ShowPage then replaces its lines with those of the page.
void cFETextBox::RelayoutText() {
    if ((mTextFlags & FROM_FILE) == 0) {
        cFEText::RelayoutText();
        return;
    }
    cFEText::RelayoutText();
    if (mCharCount == 0 || mFont == -1 || mLineHeight <= 0.0f) return;
    ShowPage(mSelection.GetIndex());
}

void cFETextBox::ShowPage(int32_t page) {
    if (mLineHeight <= 0.0f || mBuffer == nullptr) return;
    // The tolerance keeps a quotient such as 4.99999 from being cut down to 4 lines, and the
    // limits below keep the result between one line and the size of the line arrays.
    const int32_t fit = static_cast<int32_t>(mHeight / mLineHeight + 1e-4f);
    mLinesPerPage = fit < 1 ? 1 : fit > MAX_LINES ? MAX_LINES : fit;
    // Every line of the file is counted once; the page's first line is where its lines are broken from.
    mCarryWord = nullptr;
    const char* p = mBuffer;
    int32_t index = 0;
    const char* pageStart = mBuffer;
    int32_t pageIndex = 0;
    int32_t total = 0;
    tLine line;
    for (;;) {
        const char* before = p;
        const int32_t beforeIndex = index;
        if (!NextLine(p, index, &line)) break;
        if (total == page * mLinesPerPage) {
            pageStart = before;
            pageIndex = beforeIndex;
        }
        ++total;
    }
    mPageCount = total > 0 ? (total + mLinesPerPage - 1) / mLinesPerPage : 1;
    // The selection is told only of a real change in the page count.
    if (mSelection.GetCount() != mPageCount) mSelection.SetCount(mPageCount);
    // The spacing is counted for every line, so that with a spacing of zero or more the height
    // test in WrapLines accepts the whole page. The suffix line is then set by text left over
    // after the page, not by the page's own height.
    const float pageHeight = static_cast<float>(mLinesPerPage) * mLineHeight * (1.0f + mLineSpacing);
    WrapLines(pageStart, pageIndex, mLinesPerPage, pageHeight);
    if (mEllipsisLine >= 0 && (mTextFlags & TRUNCATE) != 0) TruncateLines();
}

// Turning a page reuses the metrics of the last layout. A text that did not come from a file has
// no pages and ignores the change.
void cFETextBox::OnSelectionChanged(cFESelection*) {
    if (mAttached && (mTextFlags & FROM_FILE) != 0 && mCharCount > 0 && mFont != -1) ShowPage(mSelection.GetIndex());
}

// ---- cFETextList ----

cFETextList::~cFETextList() { delete[] mEntries; }

// Makes room for n entries and never shrinks. The known entries are carried over and the new ones
// start as null, which ShowCurrent and FindEntry check for. On failure the old array stays as it
// was.
bool cFETextList::EnsureEntries(int32_t n) {
    if (n <= mEntryCount) return true;
    if (n > MAX_ENTRIES) {
        dbLog("[FE] Text list 0x%08x: %d entries asked, at most %d are kept\n", mNameHash, n, MAX_ENTRIES);
        return false;
    }
    const cFEManager* manager = cFEManager::Instance();
    auto* entries =
        new (MAP_FE, manager != nullptr ? manager->GetHeap() : 0,
             manager != nullptr ? manager->GetAllocationMode() : MEM_TEMP) const char*[static_cast<size_t>(n)];
    if (entries == nullptr) return false;
    for (int32_t i = 0; i < n; ++i) entries[i] = i < mEntryCount ? mEntries[i] : nullptr;
    delete[] mEntries;
    mEntries = entries;
    mEntryCount = n;
    return true;
}

void cFETextList::SetValueForKey(const cTextKey& key, const cTextSpan& value) {
    if (mSelection.SetValue(key, value)) return;
    if (key.mHash == KEY_TEXT) {
        // Each line fills the next entry: ten when no "Size" came first.
        const int32_t wanted = mSelection.GetCount() > 0 ? mSelection.GetCount() : DEFAULT_ENTRIES;
        if (mSelection.GetCount() <= 0) mSelection.SetCount(DEFAULT_ENTRIES);
        if (mFileCursor < wanted && EnsureEntries(wanted))
            mEntries[mFileCursor++] = cFEStringTable::GetString(value.ToInt());
        return;
    }
    if (key.mHash == KEY_FORMAT) {
        mFormat = value.ToInt();
        return;
    }
    // Only these text keys and the shadow's are taken. The rest goes straight to the base widget
    // without passing cFEText, so wrapping and line spacing can't be set on a list from a layout.
    if (key.mHash == KEY_FONT || key.mHash == KEY_TRUNCATE || key.mHash == KEY_JUSTIFY ||
        key.mHash == KEY_DROP_SHADOW) {
        SetTextValue(key.mHash, value);
        return;
    }
    for (uint32_t shadow : SHADOW_KEYS) {
        if (key.mHash != shadow) continue;
        SetTextValue(key.mHash, value);
        return;
    }
    cFEWidget::SetValueForKey(key, value);
}

void cFETextList::Init(cFEScreen* screen, int32_t* drawCounter) {
    mSelection.Bind(this, screen);
    cFEText::Init(screen, drawCounter);
    // The index is brought into range before the current entry is shown. As the widget is attached
    // by now, ShowCurrent also lays the new text out.
    mSelection.Clamp();
    ShowCurrent();
    if (cFESpinGroup* group = FindEnclosingSpinGroup(mParent)) group->AddSelection(&mSelection);
}

// Compares whole strings, case included, and returns the first match, so a duplicate entry further
// down is not found. Unfilled entries are skipped.
int32_t cFETextList::FindEntry(const char* text) const {
    if (text == nullptr) return -1;
    for (int32_t i = 0; i < mEntryCount; ++i)
        if (mEntries[i] != nullptr && std::strcmp(mEntries[i], text) == 0) return i;
    return -1;
}

void cFETextList::RefreshData(int32_t) {
    mSelection.OnDataChanged();
    ShowCurrent();
}

void cFETextList::OnSelectionChanged(cFESelection*) {
    if (mAttached) ShowCurrent();
}

// A data source goes before the entries of the layout. Its texts are shown as they are, without
// the format; numbers use the format string or a default, so a fraction of 0.5 appears as "0.50".
void cFETextList::ShowCurrent() {
    const int32_t index = mSelection.GetIndex();
    char text[128];
    if (mSelection.GetDataSource() != nullptr) {
        const tFEDataValue value = mSelection.GetSourceValue(index);
        const char* format = mFormat != 0 ? cFEStringTable::GetString(mFormat) : nullptr;
        if (value.mKind == tFEDataValue::TEXT) {
            SetText(value.mText != nullptr ? value.mText : "");
            return;
        }
        if (value.mKind == tFEDataValue::FRACTION)
            FormatText(text, sizeof(text), format != nullptr ? format : "%.2f", {value.mFraction});
        else
            FormatText(text, sizeof(text), format != nullptr ? format : "%d", {value.mInteger});
        SetText(text);
        return;
    }
    if (index >= 0 && index < mEntryCount && mEntries[index] != nullptr) {
        SetText(mEntries[index]);
        return;
    }
    // Shown when the index has no filled entry, for example in a list without any.
    SetText("0");
}

// ---- cFEEBMText ----

cFEBitmap* cFEEBMText::BitmapChild(int32_t n) const {
    // Counts all widget children and not just bitmaps: if the child at place n is of another type
    // the result is null, and the search does not go on to a later bitmap. Children past the first
    // MAX_BITMAPS are not considered.
    int32_t seen = 0;
    for (cFEWidget* child = FirstWidgetChild(); child != nullptr; child = NextWidget(child)) {
        if (seen == MAX_BITMAPS) break;
        if (seen++ == n) return child->GetType() == FE_TYPE_BITMAP ? static_cast<cFEBitmap*>(child) : nullptr;
    }
    return nullptr;
}

// The textures are taken off the bitmaps first, while the segments still know them; clearing the
// segments loses those pointers.
void cFEEBMText::ResetSegments() {
    for (tSegment& segment : mSegments) {
        if (segment.mBitmap != nullptr) segment.mBitmap->SetTexture(-1);
        segment = tSegment();
    }
    mSegmentCount = 0;
}

// Splits a text into plain, coloured and picture segments and hands the pictures to the bitmap
// children in order. "@Press [@name] now" gives "Press " at 0 to 6, a picture at 6 to 6 and " now"
// at 6 to 10, with mEnd exclusive; the text kept for drawing is "Press  now".
void cFEEBMText::SplitSegments(const char* text) {
    ResetSegments();
    int32_t bitmaps = 0;
    auto hideRest = [&] {
        for (int32_t i = bitmaps; i < MAX_BITMAPS; ++i)
            if (cFEBitmap* bitmap = BitmapChild(i)) bitmap->SetFlag(VISIBLE, false);
    };
    if (text == nullptr || text[0] != '@') {
        // Without the "@" the whole text is one segment, so the layout and drawing by pieces need
        // no separate case for plain texts.
        StoreText(text);
        mRunCount = 0;
        mSegments[0].mEnd = mCharCount;
        mSegmentCount = 1;
        hideRest();
        return;
    }
    // The drawn text is the segments' characters; markup and bitmap names take no place in it.
    const int32_t bytes = static_cast<int32_t>(std::strlen(text)) + 1;
    // Markup is only ever removed, so the length of the source is enough for the stripped text.
    if (bytes > mBufferSize) {
        char* buffer = AllocateText(bytes);
        if (buffer == nullptr) return;
        delete[] mBuffer;
        mBuffer = buffer;
        mBufferSize = bytes;
    }
    char* out = mBuffer;
    int32_t chars = 0;
    const char* p = text;
    while (*p == '@') ++p;
    auto copyChar = [&] {
        const int32_t n = CharBytes(p);
        std::memcpy(out, p, static_cast<size_t>(n));
        out += n;
        p += n;
        ++chars;
    };
    // "[" starts markup only before an at sign or eight hex digits; anything else is text.
    auto markupAt = [](const char* q) {
        float colour[4];
        return q[0] == '[' && (q[1] == '@' || ReadColour(q + 1, colour));
    };
    // Once the segments are used up the remaining text is dropped, not joined to the last segment.
    while (*p != '\0' && mSegmentCount < MAX_SEGMENTS) {
        tSegment& segment = mSegments[mSegmentCount];
        segment.mStart = chars;
        if (!markupAt(p)) {
            while (*p != '\0' && !markupAt(p)) copyChar();
            segment.mEnd = chars;
            ++mSegmentCount;
            continue;
        }
        ++p;
        if (*p == '@') {
            ++p;
            char name[NAME_LENGTH + 1];
            int32_t length = 0;
            while (*p != '\0' && *p != ']' && length < NAME_LENGTH) name[length++] = *p++;
            name[length] = '\0';
            // A longer name is cut; the rest of it up to "]" is not text.
            while (*p != '\0' && *p != ']') ++p;
            // A picture covers no characters, so its segment starts and ends at the same index.
            segment.mEnd = chars;
            segment.mIsBitmap = true;
            int32_t texture = FindFETexture(name);
            cFEBitmap* bitmap = bitmaps < MAX_BITMAPS ? BitmapChild(bitmaps) : nullptr;
            // When the texture or a child is not found, the segment stays as a picture of width 0
            // and the child is not used up; the next picture gets it.
            if (texture != -1 && bitmap != nullptr) {
                bitmap->SetTexture(texture);
                bitmap->SetFlag(VISIBLE, true);
                segment.mBitmapChild = bitmaps++;
                segment.mBitmap = bitmap;
            }
            // The bitmap holds its own reference.
            ReleaseFETexture(&texture);
        } else {
            // This can't fail here, because markupAt has already checked the same eight digits.
            // Inside the colour everything up to "]" is text, a further "[" included.
            ReadColour(p, segment.mColour);
            segment.mHasColour = true;
            p += 8;
            while (*p != '\0' && *p != ']') copyChar();
            segment.mEnd = chars;
        }
        ++mSegmentCount;
        if (*p != ']') break;  // without "]" the segment ran to the end
        ++p;
    }
    *out = '\0';
    mText.Set(mBuffer);
    mCharCount = mText.CountChars();
    mRunCount = 0;
    // Children that got no picture from this text are hidden, so a picture from a longer, earlier
    // text does not stay on the screen.
    hideRest();
}

cFEEBMText::~cFEEBMText() { delete[] mSource; }

void cFEEBMText::SetText(const char* text) {
    // The text as given is kept: the attach splits it again once the children are there.
    if (text == nullptr) text = "";
    // Init passes mSource itself, which must be neither copied onto itself nor freed. If a larger
    // copy can't be allocated, the previous text stays in place.
    if (text != mSource) {
        const int32_t bytes = static_cast<int32_t>(std::strlen(text)) + 1;
        if (bytes > mSourceSize) {
            char* source = AllocateText(bytes);
            if (source == nullptr) return;
            delete[] mSource;
            mSource = source;
            mSourceSize = bytes;
        }
        std::memcpy(mSource, text, static_cast<size_t>(bytes));
    }
    SplitSegments(mSource);
    mTextFlags &= ~FROM_FILE;
    if (mAttached) RelayoutText();
}

void cFEEBMText::Init(cFEScreen* screen, int32_t* drawCounter) {
    cFEText::Init(screen, drawCounter);
    if (mSource != nullptr) SetText(mSource);
}

// Places the segments from left to right and cuts them into pieces that each lie on one line; a
// text segment may give several. Positions are relative to the start of the line, and the
// justification is added later through GetLineX, when the line's full width is known.
void cFEEBMText::LayOutPieces(bool wrap) {
    mPieceCount = 0;
    int32_t line = 0;
    float x = 0.0f;
    float lineWidths[MAX_LINES] = {};
    int32_t lineStarts[MAX_LINES] = {};
    bool full = false;
    auto addPiece = [&](int32_t segment, int32_t first, int32_t end, float left) {
        // Pieces past the limit are not kept, though their width still counts in the line.
        if (mPieceCount < MAX_PIECES) mPieces[mPieceCount++] = {segment, first, end, line, left};
    };
    // The next line starts at character `at`; false after the sixteenth line, whose rest is not shown.
    auto newLine = [&](int32_t at) {
        if (line + 1 == MAX_LINES) {
            full = true;
            return false;
        }
        // The width of the finished line is stored before x goes back to zero; the last line never
        // passes here and gets its width after the loop.
        lineWidths[line] = x;
        lineStarts[++line] = at;
        x = 0.0f;
        return true;
    };
    for (int32_t i = 0; i < mSegmentCount && !full; ++i) {
        tSegment& segment = mSegments[i];
        if (segment.mIsBitmap) {
            const float width = segment.mBitmap != nullptr ? segment.mBitmap->mWidth : 0.0f;
            // A picture wider than the widget stays on an empty line, since moving it to another
            // line would not help.
            if (wrap && x > 0.0f && x + width > mWidth && !newLine(segment.mStart)) break;
            segment.mX = x;
            segment.mLine = line;
            addPiece(i, segment.mStart, segment.mStart, x);
            x += width;
            continue;
        }
        segment.mX = x;
        segment.mLine = line;
        if (!wrap) {
            addPiece(i, segment.mStart, segment.mEnd, x);
            x += Measure(segment.mStart, segment.mEnd - segment.mStart);
            continue;
        }
        // Words one after another, as plain texts break: the spaces before a word that starts a line are
        // skipped, and a line break ends the line.
        const char* p = StepChars(mBuffer, segment.mStart);
        // p and c always refer to the same character, as byte position and index. The characters
        // from first up to c form the piece still open, which began at firstX.
        int32_t c = segment.mStart;
        int32_t first = c;
        float firstX = x;
        while (c < segment.mEnd) {
            int32_t spaces = 0;
            while (c + spaces < segment.mEnd && p[spaces] == ' ') ++spaces;
            const char* end = p + spaces;
            int32_t n = 0;
            while (c + spaces + n < segment.mEnd && *end != ' ' && *end != '\n') {
                end += CharBytes(end);
                ++n;
            }
            const float width = n > 0 ? Measure(c + spaces, n) : 0.0f;
            const float spaceWidth = static_cast<float>(spaces) * mSpaceWidth;
            // With a width of 10, spaces of 1 and three words of 4, the third word would reach 9 +
            // 1 + 4 = 14. For "aaaa bbbb cccc" the piece 0 to 9 is closed, the next line starts at
            // 10 and x becomes 4. The space at 9 belongs to no piece.
            if (n > 0 && x > 0.0f && x + spaceWidth + width > mWidth) {
                if (c > first) addPiece(i, first, c, firstX);
                if (!newLine(c + spaces)) break;
                first = c + spaces;
                firstX = 0.0f;
                x = width;
            } else {
                x += spaceWidth + width;
            }
            c += spaces + n;
            p = end;
            // The piece ends before the line break and the next line starts after it, so the break
            // itself is never drawn.
            if (c < segment.mEnd && *p == '\n') {
                if (c > first) addPiece(i, first, c, firstX);
                ++c;
                ++p;
                if (!newLine(c)) break;
                first = c;
                firstX = 0.0f;
            }
        }
        if (!full && segment.mEnd > first) addPiece(i, first, segment.mEnd, firstX);
    }
    lineWidths[line] = x;
    mLineCount = line + 1;
    mFirstVisible = 0;
    mVisibleCount = mLineCount;
    for (int32_t l = 0; l < mLineCount; ++l) {
        mLineStarts[l] = lineStarts[l];
        // A line's length runs up to the start of the next line, so spaces and breaks between them
        // are included. With starts of 0 and 10 in a text of 14 characters the lengths are 10 and
        // 4.
        mLineLengths[l] = (l + 1 < mLineCount ? lineStarts[l + 1] : mCharCount) - lineStarts[l];
        mLineWidths[l] = lineWidths[l];
    }
}

void cFEEBMText::RelayoutText() {
    // The base lays the text out as one line (its metrics and pivot); the segments then go left to right,
    // each picture as wide as its bitmap, broken into lines with "Wrap".
    const uint32_t wrap = mTextFlags & WRAP;
    // The wrap flag is off only during the base layout, because the base knows nothing of pictures
    // and would break the lines in other places. It is restored right after, as the flag is the
    // widget's setting.
    mTextFlags &= ~WRAP;
    cFEText::RelayoutText();
    mTextFlags |= wrap;
    // The pieces are drawn whole: no line is cut with a suffix.
    mTextFlags &= ~CUT;
    mEllipsisLine = -1;
    mPieceCount = 0;
    if (mFont == -1) return;
    // The line count and widths set here are what GetBlockTop and GetLineX read below, so the
    // pictures can be placed only after this call.
    LayOutPieces(wrap != 0);
    const float step = mLineHeight * (1.0f + mLineSpacing);
    const float top = GetBlockTop();
    for (int32_t i = 0; i < mPieceCount; ++i) {
        const tPiece& piece = mPieces[i];
        tSegment& segment = mSegments[piece.mSegment];
        // The position is stored as a fraction of the widget's size, so a widget without a size is
        // left out to avoid dividing by zero. With a width of 0.5, a line start of 0.1 and a piece
        // at 0.05, mX becomes 0.3.
        if (!segment.mIsBitmap || segment.mBitmap == nullptr || mWidth <= 0.0f || mHeight <= 0.0f) continue;
        segment.mBitmap->mX = (GetLineX(piece.mLine) + piece.mX) / mWidth;
        // On the line's top; a text of one line keeps its pictures at the top of the widget.
        segment.mBitmap->mY = mLineCount > 1 ? (static_cast<float>(piece.mLine) * step + top) / mHeight : 0.0f;
        segment.mBitmap->mFlags |= TRANSFORM_DIRTY;
    }
}

void cFEEBMText::Draw(const MATRIX44& world, const float colour[4]) {
    if (HasFlag(NEEDS_REBUILD) && mAttached) RelayoutText();
    if (mCharCount == 0 || mFont == -1 || !RenderObjectExists()) return;
    tTextTarget target;
    if (!GetTextTarget(&target)) return;
    cSubmitRender& render = cSubmitRender::Instance();
    tLayerStackEntry& top = render.GetLayerStackTop();
    top.mLayer = cFEQuad::LAYER;
    top.mSortKey = SortDepth(mDrawIndex);
    cSubmitRender::tTextDrawArguments arguments;
    arguments.mDrawStateA = TEXT_DRAW_STATE_A;
    arguments.mDrawStateB = TEXT_DRAW_STATE_B;
    arguments.mShader = static_cast<int32_t>(render.FindShaderDefinition(SHADER));
    const MATRIX44 screen = ScreenMatrix(world);
    const float step = mLineHeight * (1.0f + mLineSpacing);
    const float blockTop = GetBlockTop();
    // Pass 0 draws the shadows of all pieces and pass 1 the texts, so no shadow falls over a
    // neighbouring piece's letters; without a drop shadow the loop starts at 1.
    for (int32_t pass = (mTextFlags & DROP_SHADOW) != 0 ? 0 : 1; pass < 2; ++pass) {
        const bool shadow = pass == 0;
        for (int32_t i = 0; i < mPieceCount; ++i) {
            const tPiece& piece = mPieces[i];
            const tSegment& segment = mSegments[piece.mSegment];
            // Picture pieces take part in the layout only; here they would be an empty character
            // range.
            if (segment.mIsBitmap || piece.mEnd <= piece.mFirst) continue;
            float drawn[4] = {colour[0], colour[1], colour[2], colour[3]};
            if (shadow)
                for (int32_t c = 0; c < 4; ++c) drawn[c] = c < 3 ? mShadow[2 + c] : mShadow[5] * colour[3];
            else if (segment.mHasColour)
                for (int32_t c = 0; c < 4; ++c) drawn[c] = c < 3 ? segment.mColour[c] : segment.mColour[3] * colour[3];
            const float y = blockTop + static_cast<float>(piece.mLine) * step;
            // Each piece gets its own pen from the layout, so the gap left for a picture is kept
            // and a piece does not depend on where the one before it ended.
            COORD3 pen(GetLineX(piece.mLine) + piece.mX + (shadow ? mShadow[0] : 0.0f),
                       y + (shadow ? mShadow[1] : 0.0f), shadow ? SHADOW_Z : 0.0f);
            render.DrawText(mFont, pen, drawn, &mText, piece.mFirst, piece.mEnd - 1, arguments, GetTextScale(), screen,
                            target.mAspect);
        }
    }
}
