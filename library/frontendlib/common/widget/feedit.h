// The text entry field: a line of up to 255 characters with a cursor, edited by key codes while its
// screen's edit runs, shown through the text base (its keys, font, measuring and drawing) with a blinking
// cursor bitmap.
#pragma once

#include <cstdint>

#include "library/frontendlib/common/widget/fetext.h"

class cFEBitmap;

class cFEEdit : public cFEText {
public:
    static constexpr int32_t BUFFER_SIZE = 256;
    static constexpr int32_t MAX_LENGTH = BUFFER_SIZE - 1;
    // The text may not reach this fraction of the parent's width, counted from the field's X.
    static constexpr float MAX_WIDTH_FRACTION = 0.95f;
    // The cursor shows for one period and hides for the next.
    static constexpr int32_t BLINK_FRAMES = 32;
    static constexpr float CURSOR_WIDTH = 0.003f;
    static constexpr const char* CURSOR_TEXTURE = "verticalCursor";
    static constexpr const char* CURSOR_NAME = "cursor";
    // The keys (the platform's scan codes) that edit rather than insert.
    enum eKey : int32_t {
        KEY_BACKSPACE = 14,
        KEY_ENTER = 28,
        KEY_SPACE = 57,
        KEY_LEFT = 203,
        KEY_RIGHT = 205,
        KEY_DELETE = 211,
    };
    // Character index 0 inserts the first character of string 0 (a space), 1 to 36 those of the strings
    // from 958 on (the letters, then the digits).
    static constexpr int32_t FIRST_CHARACTER_STRING = 958;
    static constexpr int32_t MAX_CHARACTER_INDEX = 36;

    cFEEdit();
    // A screen still editing this field stops.
    ~cFEEdit() override;

    void Init(cFEScreen* screen, int32_t* drawCounter) override;
    void Draw(const MATRIX44& world, const float colour[4]) override;
    // The field's text from the start ("Text" gives a string id): at most 255 bytes, cut between
    // characters, the cursor after it.
    void SetText(const char* text) override;
    void RelayoutText() override;

    // One key: a code of eKey, or any other code with a character index to insert. False when nothing
    // was done (a refused or unknown character).
    bool HandleKey(int32_t code, int32_t characterIndex);
    // The screen's edit starts and ends here: the cursor shows, the blink restarts; the editor is told
    // when the field goes first or ends the edit with its key.
    void StartEditing(cFEScreen* editor);
    void StopEditing();

    bool IsEditing() const { return mEditing; }
    // The edited text itself (the text base shows a copy of it).
    const char* GetText() const { return mEdit; }
    int32_t GetLength() const { return mLength; }
    int32_t GetCursor() const { return mCursor; }
    cFEBitmap* GetCursorWidget() const { return mCursorWidget; }

private:
    // Inserts one character's bytes at the cursor unless the text would grow past the buffer or reach
    // the width limit.
    bool Insert(const char* bytes, int32_t count);
    void DeleteAt(int32_t at);
    // The measured width of the first `bytes` bytes of a text with the field's font, in layout units.
    float MeasureWidth(const char* text, int32_t bytes) const;
    void PlaceCursor();
    // After the text changed: the text base shows it again, laid out once for the draws.
    void ShowEdit() { cFEText::SetText(mEdit); }

    char mEdit[BUFFER_SIZE] = {};
    int32_t mLength = 0;
    int32_t mCursor = 0;
    bool mEditing = false;
    int32_t mBlink = 0;
    cFEScreen* mScreen = nullptr;
    cFEScreen* mEditor = nullptr;
    cFEBitmap* mCursorWidget = nullptr;
};
