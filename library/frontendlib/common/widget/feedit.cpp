// The edit field: its keys, the width rule of an insertion, the cursor's place and its blink.
#include "library/frontendlib/common/widget/feedit.h"

#include <cstring>
#include <new>

#include "library/frontendlib/common/femanager.h"
#include "library/frontendlib/common/fescreen.h"
#include "library/frontendlib/common/festringtable.h"
#include "library/frontendlib/common/widget/febitmap.h"
#include "library/systemlib/common/hash.h"
#include "library/systemlib/common/memory.h"
#include "library/systemlib/common/textnode.h"
#include "library/systemlib/common/utf8.h"

namespace {

bool IsContinuation(char c) { return (static_cast<uint8_t>(c) & 0xC0) == 0x80; }

// The bytes of the first character of a text: a whole sequence before the terminator, else 0.
int32_t FirstCharacterBytes(const char* text) {
    if (text == nullptr || text[0] == '\0') return 0;
    const int32_t length = LeadByteLength(static_cast<uint8_t>(text[0]));
    if (length == 0) return 0;
    for (int32_t i = 1; i < length; ++i)
        if (!IsContinuation(text[i])) return 0;
    return length;
}

}  // namespace

cFEEdit::cFEEdit() : cFEText(FE_TYPE_EDIT) {
    const cFEManager* manager = cFEManager::Instance();
    mCursorWidget = new (MAP_FE, manager != nullptr ? manager->GetHeap() : 0,
                         manager != nullptr ? manager->GetAllocationMode() : MEM_TEMP, 16) cFEBitmap();
    if (mCursorWidget == nullptr) return;
    mCursorWidget->mNameHash = HashName(CURSOR_NAME);
    const char* file = CURSOR_TEXTURE;
    mCursorWidget->SetValueForKey(cTextKey("File"), cTextSpan(file, static_cast<int32_t>(std::strlen(file))));
    mCursorWidget->mWidth = CURSOR_WIDTH;
    mCursorWidget->SetFlag(VISIBLE, false);
    // The field's colour as it stands when the cursor is made: its layout's keys come later and reach
    // the cursor through the tree.
    for (int32_t i = 0; i < 4; ++i) mCursorWidget->mColour[i] = mColour[i];
    AddChild(mCursorWidget);
}

cFEEdit::~cFEEdit() {
    if (mEditing && mEditor != nullptr) mEditor->EndEdit();
}

void cFEEdit::SetText(const char* text) {
    int32_t length = text != nullptr ? static_cast<int32_t>(std::strlen(text)) : 0;
    if (length > MAX_LENGTH) {
        length = MAX_LENGTH;
        // Never half a character at the cut.
        while (length > 0 && IsContinuation(text[length])) --length;
    }
    if (length > 0) std::memmove(mEdit, text, static_cast<size_t>(length));
    mEdit[length] = '\0';
    mLength = length;
    mCursor = length;
    ShowEdit();
    PlaceCursor();
}

void cFEEdit::RelayoutText() {
    cFEText::RelayoutText();
    // The text base skips the spaces a line starts with; a field shows every character it holds, so that
    // the cursor stands where the measured text before it ends.
    if ((mTextFlags & WRAP) == 0 && mLineStarts[0] > 0 && mCharCount > 0 && mFont != -1) {
        mLineLengths[0] += mLineStarts[0];
        mLineStarts[0] = 0;
        mLineWidths[0] = Measure(0, mLineLengths[0]);
    }
}

void cFEEdit::Init(cFEScreen* screen, int32_t* drawCounter) {
    mScreen = screen;
    cFEText::Init(screen, drawCounter);
    if (mCursorWidget != nullptr) {
        mCursorWidget->SetWidth(CURSOR_WIDTH);
        mCursorWidget->SetHeight(mHeight);
    }
    PlaceCursor();
}

float cFEEdit::MeasureWidth(const char* text, int32_t bytes) const {
    if (bytes <= 0) return 0.0f;
    char copy[BUFFER_SIZE];
    const int32_t kept = bytes < MAX_LENGTH ? bytes : MAX_LENGTH;
    std::memcpy(copy, text, static_cast<size_t>(kept));
    copy[kept] = '\0';
    float size[2];
    MeasureRun(copy, cUtf8String(copy).CountChars(), size);
    return size[0];
}

void cFEEdit::PlaceCursor() {
    if (mCursorWidget == nullptr) return;
    // After the text before the cursor, on the line as the justification places it.
    const float width = GetLineX(0) + MeasureWidth(mEdit, mCursor);
    mCursorWidget->mX = mWidth > 0.0f ? width / mWidth : 0.0f;
    mCursorWidget->mFlags |= TRANSFORM_DIRTY;
}

bool cFEEdit::Insert(const char* bytes, int32_t count) {
    if (count <= 0 || mLength + count > MAX_LENGTH) return false;
    char candidate[BUFFER_SIZE];
    std::memcpy(candidate, mEdit, static_cast<size_t>(mCursor));
    std::memcpy(candidate + mCursor, bytes, static_cast<size_t>(count));
    std::memcpy(candidate + mCursor + count, mEdit + mCursor, static_cast<size_t>(mLength - mCursor));
    const int32_t length = mLength + count;
    candidate[length] = '\0';
    // Nothing fits a parent without width.
    const float parentWidth = mParent != nullptr ? mParent->mWidth : 0.0f;
    if (parentWidth <= 0.0f || MeasureWidth(candidate, length) / parentWidth + mX >= MAX_WIDTH_FRACTION) return false;
    std::memcpy(mEdit, candidate, static_cast<size_t>(length) + 1);
    mLength = length;
    mCursor += count;
    ShowEdit();
    PlaceCursor();
    return true;
}

void cFEEdit::DeleteAt(int32_t at) {
    int32_t end = at + 1;
    while (end < mLength && IsContinuation(mEdit[end])) ++end;
    std::memmove(mEdit + at, mEdit + end, static_cast<size_t>(mLength - end) + 1);
    mLength -= end - at;
    ShowEdit();
}

bool cFEEdit::HandleKey(int32_t code, int32_t characterIndex) {
    switch (code) {
        case KEY_BACKSPACE: {
            if (mCursor <= 0) return false;
            int32_t at = mCursor - 1;
            while (at > 0 && IsContinuation(mEdit[at])) --at;
            DeleteAt(at);
            mCursor = at;
            PlaceCursor();
            return true;
        }
        case KEY_ENTER:
            if (mEditor != nullptr)
                mEditor->EndEdit();
            else
                StopEditing();
            return true;
        case KEY_SPACE: return Insert(" ", 1);
        case KEY_LEFT:
            if (mCursor <= 0) return false;
            do --mCursor;
            while (mCursor > 0 && IsContinuation(mEdit[mCursor]));
            PlaceCursor();
            return true;
        case KEY_RIGHT:
            if (mCursor >= mLength) return false;
            do ++mCursor;
            while (mCursor < mLength && IsContinuation(mEdit[mCursor]));
            PlaceCursor();
            return true;
        case KEY_DELETE:
            if (mCursor >= mLength) return false;
            DeleteAt(mCursor);
            PlaceCursor();
            return true;
        default: break;
    }
    if (characterIndex < 0 || characterIndex > MAX_CHARACTER_INDEX) return false;
    const char* text = cFEStringTable::GetString(characterIndex == 0 ? 0 : FIRST_CHARACTER_STRING + characterIndex - 1);
    return Insert(text, FirstCharacterBytes(text));
}

void cFEEdit::StartEditing(cFEScreen* editor) {
    mEditor = editor;
    mEditing = true;
    mBlink = 0;
    if (mCursorWidget != nullptr) mCursorWidget->SetFlag(VISIBLE, true);
    PlaceCursor();
}

void cFEEdit::StopEditing() {
    mEditing = false;
    mEditor = nullptr;
    if (mCursorWidget != nullptr) mCursorWidget->SetFlag(VISIBLE, false);
}

void cFEEdit::Draw(const MATRIX44& world, const float colour[4]) {
    cFEText::Draw(world, colour);
    if (!mEditing || mCursorWidget == nullptr) return;
    // The children are drawn after this: the cursor shows in the first period of each two.
    mCursorWidget->SetFlag(VISIBLE, mBlink < BLINK_FRAMES);
    mBlink = (mBlink + 1) % (2 * BLINK_FRAMES);
}
