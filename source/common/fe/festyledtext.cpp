// The credits' styled text: the two files read as tokens (words, quoted texts, braces and equals signs)
// in place in their terminated buffers, so nothing but the records themselves is ever copied.
#include "source/common/fe/festyledtext.h"

#include <cctype>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <new>

#include "library/systemlib/common/debug.h"
#include "library/systemlib/common/filesystem.h"
#include "library/systemlib/common/memory.h"

const char* const cFEStyledText::STYLE_NAMES[NUM_STYLES] = {"Text", "Header1", "Header2", "Header3", "CustomAction"};

namespace {

enum class eToken { END, WORD, QUOTED, OPEN, CLOSE, EQUALS };

struct tToken {
    eToken mKind = eToken::END;
    const char* mText = nullptr;
    size_t mLength = 0;
    // A quoted text whose last character was a backslash: the next quoted text continues it.
    bool mContinued = false;
};

class cTokenizer {
public:
    explicit cTokenizer(const char* text) : mAt(text != nullptr ? text : "") {}

    tToken Next() {
        while (*mAt != '\0' && std::isspace(static_cast<unsigned char>(*mAt))) ++mAt;
        tToken token;
        token.mText = mAt;
        switch (*mAt) {
            case '\0': return token;
            case '{': token.mKind = eToken::OPEN; break;
            case '}': token.mKind = eToken::CLOSE; break;
            case '=': token.mKind = eToken::EQUALS; break;
            case '"': {
                // An unclosed quote runs to the end of the text.
                const char* start = ++mAt;
                while (*mAt != '\0' && *mAt != '"') ++mAt;
                token.mKind = eToken::QUOTED;
                token.mText = start;
                token.mLength = static_cast<size_t>(mAt - start);
                if (token.mLength > 0 && start[token.mLength - 1] == '\\') {
                    token.mContinued = true;
                    --token.mLength;
                }
                if (*mAt == '"') ++mAt;
                return token;
            }
            default: {
                token.mKind = eToken::WORD;
                while (*mAt != '\0' && !std::isspace(static_cast<unsigned char>(*mAt)) && *mAt != '{' && *mAt != '}' &&
                       *mAt != '=' && *mAt != '"')
                    ++mAt;
                token.mLength = static_cast<size_t>(mAt - token.mText);
                return token;
            }
        }
        token.mLength = 1;
        ++mAt;
        return token;
    }

    tToken Peek() {
        const char* at = mAt;
        tToken token = Next();
        mAt = at;
        return token;
    }

    // Past the brace that closes the block just opened (nested blocks with it); false at the end.
    bool SkipBlock() {
        for (int32_t depth = 1; depth > 0;) {
            const tToken token = Next();
            if (token.mKind == eToken::END) return false;
            if (token.mKind == eToken::OPEN) ++depth;
            if (token.mKind == eToken::CLOSE) --depth;
        }
        return true;
    }

private:
    const char* mAt;
};

bool Is(const tToken& token, const char* word) {
    return (token.mKind == eToken::WORD || token.mKind == eToken::QUOTED) && std::strlen(word) == token.mLength &&
           std::strncmp(token.mText, word, token.mLength) == 0;
}

int32_t FindStyleName(const tToken& token) {
    for (int32_t id = 0; id < cFEStyledText::NUM_STYLES; ++id)
        if (Is(token, cFEStyledText::STYLE_NAMES[id])) return id;
    return -1;
}

// Appends the token's text, cut to what the field holds with its terminator.
void Append(char* field, size_t fieldSize, const tToken& token) {
    const size_t used = std::strlen(field);
    if (used + 1 >= fieldSize) return;
    const size_t room = fieldSize - 1 - used;
    const size_t length = token.mLength < room ? token.mLength : room;
    std::memcpy(field + used, token.mText, length);
    field[used + length] = '\0';
}

// A number token; false for one that does not read whole as a finite number.
bool ReadNumber(const tToken& token, float* value) {
    char text[32] = {};
    if (token.mKind != eToken::WORD && token.mKind != eToken::QUOTED) return false;
    if (token.mLength == 0 || token.mLength >= sizeof(text)) return false;
    std::memcpy(text, token.mText, token.mLength);
    char* end = nullptr;
    const float number = std::strtof(text, &end);
    if (end != text + token.mLength || !std::isfinite(number)) return false;
    *value = number;
    return true;
}

bool IsText(const tToken& token) { return token.mKind == eToken::WORD || token.mKind == eToken::QUOTED; }

}  // namespace

cFEStyledText::~cFEStyledText() { Clear(); }

void cFEStyledText::Clear() {
    if (mLines != nullptr) operator delete[](mLines);
    mLines = nullptr;
    mLineCount = 0;
    mStyleCount = 0;
    mFaults = 0;
}

bool cFEStyledText::LoadStyledText(const char* stylesFile, const char* linesFile) {
    Clear();
    char* styles = cFileSystem::LoadTextFile(stylesFile, MAP_FE, mHeap, MEM_TEMP, 4);
    char* lines = styles != nullptr ? cFileSystem::LoadTextFile(linesFile, MAP_FE, mHeap, MEM_TEMP, 4) : nullptr;
    if (styles == nullptr || lines == nullptr) {
        dbLog("[FE] Styled text: %s could not be read\n", styles == nullptr ? stylesFile : linesFile);
        if (styles != nullptr) operator delete[](styles);
        return false;
    }
    Parse(styles, lines);
    operator delete[](styles);
    operator delete[](lines);
    dbLog("[FE] Styled text: %d styles and %d lines from %s and %s\n", GetStyleCount(), GetLineCount(), stylesFile,
          linesFile);
    return true;
}

void cFEStyledText::Parse(const char* styles, const char* lines) {
    Clear();
    ParseStyles(styles);
    // Counted first, so the store holds what the file has and no more.
    const int32_t count = ParseLines(lines, nullptr, 0);
    if (count > 0) {
        mLines = new (MAP_FE, mHeap, MEM_PERM) tStyledTextLine[static_cast<size_t>(count)];
        if (mLines == nullptr) {
            dbLog("[FE] Styled text: no room for %d lines\n", count);
            return;
        }
        mLineCount = ParseLines(lines, mLines, count);
    }
    if (mFaults > 0) dbLog("[FE] Styled text: %d malformed blocks or values skipped\n", mFaults);
}

namespace {
// Past the rest of a block whose entry broke at the token: a nested block first, then the block's own
// closing brace (unless the token was it). False at the end of the text.
bool SkipRest(cTokenizer& tokens, const tToken& broken) {
    if (broken.mKind == eToken::CLOSE) return true;
    if (broken.mKind == eToken::OPEN && !tokens.SkipBlock()) return false;
    return tokens.SkipBlock();
}
}  // namespace

void cFEStyledText::ParseStyles(const char* text) {
    cTokenizer tokens(text);
    for (tToken name = tokens.Next(); name.mKind != eToken::END; name = tokens.Next()) {
        if (!IsText(name)) continue;  // a stray brace or equals sign between blocks
        const tToken open = tokens.Next();
        if (open.mKind != eToken::OPEN) {
            ++mFaults;
            continue;
        }
        const int32_t id = FindStyleName(name);
        tStyledTextStyle style;
        style.mId = id;
        bool whole = true;
        for (;;) {
            const tToken key = tokens.Next();
            if (key.mKind == eToken::END) return;
            if (key.mKind == eToken::CLOSE) break;
            const tToken equals = IsText(key) ? tokens.Next() : key;
            const tToken value = equals.mKind == eToken::EQUALS ? tokens.Next() : equals;
            if (value.mKind == eToken::END) return;
            if (!IsText(key) || equals.mKind != eToken::EQUALS || !IsText(value)) {
                // Not key, equals sign, value: the block is dropped from here to its brace.
                whole = false;
                if (!SkipRest(tokens, value)) return;
                break;
            }
            static const char* const COLOUR_KEYS[4] = {"R", "G", "B", "A"};
            bool read = true;
            for (int32_t c = 0; c < 4; ++c)
                if (Is(key, COLOUR_KEYS[c])) read = ReadNumber(value, &style.mColour[c]);
            if (Is(key, "Scale")) read = ReadNumber(value, &style.mScale);
            if (Is(key, "Font")) {
                style.mFont[0] = '\0';
                Append(style.mFont, sizeof(style.mFont), value);
            }
            if (!read) ++mFaults;  // the value keeps its default
        }
        if (!whole) ++mFaults;
        // A block of another name, or one past the fifth, is read over and dropped.
        if (whole && id >= 0 && mStyleCount < NUM_STYLES) mStyles[mStyleCount++] = style;
    }
}

int32_t cFEStyledText::ParseLines(const char* text, tStyledTextLine* store, int32_t capacity) {
    cTokenizer tokens(text);
    int32_t count = 0;
    const bool counting = store == nullptr;
    for (tToken name = tokens.Next(); name.mKind != eToken::END && count < MAX_LINES; name = tokens.Next()) {
        if (!IsText(name)) continue;
        if (tokens.Next().mKind != eToken::OPEN) {
            if (counting) ++mFaults;
            continue;
        }
        const int32_t style = FindStyleName(name);
        if (style < 0) {
            if (!tokens.SkipBlock()) break;
            continue;
        }
        for (tToken line = tokens.Next(); line.mKind != eToken::CLOSE && count < MAX_LINES; line = tokens.Next()) {
            if (line.mKind == eToken::END) return count;
            if (line.mKind == eToken::OPEN) {
                if (!tokens.SkipBlock()) return count;
                continue;
            }
            const bool empty = line.mKind == eToken::WORD && Is(line, "*");
            if (!empty && line.mKind != eToken::QUOTED) continue;
            tStyledTextLine* record = !counting && count < capacity ? &store[count] : nullptr;
            if (record != nullptr) {
                record->mText[0] = '\0';
                record->mStyle = style;
                if (!empty) Append(record->mText, sizeof(record->mText), line);
            }
            // A text ending in a backslash takes the next quoted text into the same line.
            while (!empty && line.mContinued && tokens.Peek().mKind == eToken::QUOTED) {
                line = tokens.Next();
                if (record != nullptr) Append(record->mText, sizeof(record->mText), line);
            }
            ++count;
        }
    }
    return counting || count <= capacity ? count : capacity;
}

bool cFEStyledText::FindStyle(int32_t id, tStyledTextStyle* style) const {
    for (int32_t n = 0; n < mStyleCount; ++n) {
        if (mStyles[n].mId != id) continue;
        if (style != nullptr) *style = mStyles[n];
        return true;
    }
    return false;
}

const tStyledTextLine* cFEStyledText::GetLine(int32_t index) const {
    return index >= 0 && index < mLineCount ? &mLines[index] : nullptr;
}

void cFEStyledText::LoadCredits(int32_t heap) {
    FreeCredits();
    sCredits = new (MAP_FE, heap, MEM_PERM) cFEStyledText(heap);
    if (sCredits != nullptr && !sCredits->LoadStyledText(STYLES_FILE, LINES_FILE)) FreeCredits();
}

void cFEStyledText::FreeCredits() {
    delete sCredits;
    sCredits = nullptr;
}
