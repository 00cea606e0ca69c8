// The message text form's writer and reader, the message's Describe and Serialise, and the transport
// escaping of the remote tool link.
#include "library/audiolib/common/audioserialiser.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "library/audiolib/common/audiolog.h"
#include "library/audiolib/common/audiomessage.h"
#include "library/audiolib/common/audiomessagekinds.h"
#include "library/systemlib/common/hash.h"
#include "library/systemlib/common/textscan.h"

namespace {

// Line ends count as blanks here, so code that has to stay on the current line tests for the space
// and the tab itself instead of calling this.
bool IsTextBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

// A word ends at a blank or at one of the form's punctuation characters.
bool EndsWord(char c) {
    return IsTextBlank(c) || c == '=' || c == '[' || c == ']' || c == '{' || c == '}' || c == '"' || c == ',';
}

// A value word of the definition form starts with a letter, a digit, "-", "." or "_" and goes on over
// those and the double quote.
bool StartsValueWord(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '.' ||
           c == '_';
}
bool ContinuesValueWord(char c) { return StartsValueWord(c) || c == '"'; }

// The letter doubles as the type code: ReadTypePrefix returns the character itself, and Serialise
// switches on it. A letter added here therefore needs a case there as well, or its values are read
// over by the default case.
bool IsTypeLetter(char c) {
    return c == 'A' || c == 'B' || c == 'E' || c == 'F' || c == 'I' || c == 'O' || c == 'S' || c == 'H' || c == '3';
}

// A terminated copy of at most 31 characters of a span, for the C conversions.
void CopyNumber(const cTextSpan& value, char (&out)[32]) {
    // The cut at 31 leaves room for the terminator. A span without text or with a negative length
    // becomes an empty string, which the conversions below turn into 0.
    int32_t length = value.GetLength() < 31 ? value.GetLength() : 31;
    if (length < 0 || value.GetText() == nullptr) length = 0;
    if (length > 0) std::memcpy(out, value.GetText(), static_cast<size_t>(length));
    out[length] = '\0';
}

// Replaces in place, one character for one, so the length never changes. The position found in
// "from" indexes "to", so both strings must have the same length. strchr also matches a
// terminator, which is why zero characters are excluded.
void MapCharacters(char* text, int32_t length, const char* from, const char* to) {
    if (text == nullptr) return;
    for (int32_t i = 0; i < length; ++i) {
        const char* at = std::strchr(from, text[i]);
        if (text[i] != '\0' && at != nullptr) text[i] = to[at - from];
    }
}

}  // namespace

int32_t AudioTextToInt(const cTextSpan& value) {
    char number[32];
    CopyNumber(value, number);
    const long parsed = std::strtol(number, nullptr, 10);
    // strtol saturates by itself where long has 32 bits; the two comparisons do the same where it
    // has 64. "3000000000" gives 2147483647, "12abc" gives 12 and a text without leading digits
    // gives 0.
    if (parsed > 2147483647L) return 2147483647;
    // The lowest value is written as a subtraction because 2147483648 does not fit a 32-bit long
    // as a literal.
    if (parsed < -2147483647L - 1) return -2147483647 - 1;
    return static_cast<int32_t>(parsed);
}

float AudioTextToFloat(const cTextSpan& value) {
    char number[32];
    CopyNumber(value, number);
    return std::strtof(number, nullptr);
}

bool AudioTextToBool(const cTextSpan& value) {
    char text[32];
    CopyNumber(value, text);
    if (CompareTextNoCase(text, "true", 0) == 0) return true;
    // Any text other than "true" counts by its leading number: "2" and "-1" are true, "0", "yes"
    // and an empty text are false.
    return std::strtol(text, nullptr, 10) != 0;
}

void AudioTextEscape(char* text, int32_t length) { MapCharacters(text, length, "\n\r\t ", "^|~?"); }
// This step has to run before AudioTextUnescapeSecond. A "`" stands for a literal "^"; were it
// turned into "^" first, this mapping would then make a line feed of it.
void AudioTextUnescapeFirst(char* text, int32_t length) { MapCharacters(text, length, "^|~?", "\n\r\t "); }
void AudioTextUnescapeSecond(char* text, int32_t length) { MapCharacters(text, length, "`&%!+", "^|~?,"); }

// ---- The text ----

cAudioMessageText::cAudioMessageText(char* buffer, int32_t capacity, tAudioTextName* names, int32_t nameCount)
    : mBuffer(buffer),
      mText(buffer),
      mSize(buffer != nullptr && capacity > 0 ? capacity : 0),
      mNames(names),
      mNameCount(names != nullptr ? nameCount : 0) {
    // The buffer is terminated at once, so a writer that never puts anything still holds an empty
    // string. With a size of 0 the buffer is not touched here, and the first Put finds no room and
    // marks the text full.
    if (mSize > 0) mBuffer[0] = '\0';
}

cAudioMessageText::cAudioMessageText(const char* text, int32_t length, tAudioTextName* names, int32_t nameCount)
    : mText(text),
      mSize(text != nullptr && length > 0 ? length : 0),
      mNames(names),
      mNameCount(names != nullptr ? nameCount : 0) {}

// Hashes are computed on first use and kept in the caller's name table, with 0 meaning not
// computed yet. The table therefore has to be writable and must outlive this object. The first
// entry with the hash wins.
const char* cAudioMessageText::FindName(uint32_t hash) {
    for (int32_t i = 0; i < mNameCount; ++i) {
        if (mNames[i].mHash == 0) mNames[i].mHash = HashName(mNames[i].mName);
        if (mNames[i].mHash == hash) return mNames[i].mName;
    }
    return nullptr;
}

const char* cAudioMessageText::GetKindName(uint32_t kind) {
    const char* name = FindName(kind);
    return name != nullptr ? name : "NA";
}

// Nothing is written that would not fit with the terminator, and nothing after it: a full buffer
// stays terminated and holds a clean beginning of the text, never pieces with gaps between them.
void cAudioMessageText::Put(const char* text, int32_t length) {
    if (mBuffer == nullptr || mFull || text == nullptr || length <= 0) return;
    // The extra 1 is the terminator. With a size of 8, "hello" fits (0 + 5 + 1 = 6), but three
    // more characters do not (5 + 3 + 1 = 9), and from then on even a single character is turned
    // away.
    if (mPosition + length + 1 > mSize) {
        mFull = true;
        return;
    }
    std::memcpy(mBuffer + mPosition, text, static_cast<size_t>(length));
    mPosition += length;
    mBuffer[mPosition] = '\0';
}

void cAudioMessageText::Put(const char* text) {
    if (text != nullptr) Put(text, static_cast<int32_t>(std::strlen(text)));
}

void cAudioMessageText::BeginObject(const char* className, const char* objectName) {
    Put(className);
    Put(" ");
    Put(objectName);
    Put("\n{\n");
}

void cAudioMessageText::EndObject() { Put("}\n"); }

void cAudioMessageText::BeginField(const tAudioKey& key, uint32_t type) {
    // Kept for EndField, which picks the closing characters by it. A field must be ended before
    // the next one begins, since only one type is remembered.
    mFieldType = type;
    if (key.mText != nullptr && key.mLength > 0) {
        Put(key.mText, key.mLength);
    } else {
        for (int32_t i = 0; i < mNameCount; ++i) {
            if (mNames[i].mHash == 0) mNames[i].mHash = HashName(mNames[i].mName);
            if (mNames[i].mHash == key.mHash) Put(mNames[i].mName);
        }
    }
    // Only the "[" is written for an array. BeginArray continues with the count, so three numbers
    // come out as "Key[3]={1,2,3}", while a plain value comes out as "Key="5"".
    if (type == AUDIO_TEXT_TYPE_ARRAY) {
        Put("[");
    } else {
        Put(type == AUDIO_TEXT_TYPE_OBJECT ? "={" : "=\"");
    }
}

void cAudioMessageText::EndField() {
    if (mFieldType == AUDIO_TEXT_TYPE_OBJECT) {
        Put("}");
    } else if (mFieldType != AUDIO_TEXT_TYPE_ARRAY) {
        // An array gets no closing character here because EndArray has already written its "}".
        Put("\"");
    }
    Put("\n");
    mFieldType = 0;
}

void cAudioMessageText::BeginArray(int32_t count) {
    char text[16];
    std::snprintf(text, sizeof(text), "%d", count);
    Put(text);
    Put("]={");
    mInArray = true;
    // The count restarts for each array so that its first element gets no comma in front.
    mElement = 0;
}

void cAudioMessageText::EndArray() {
    Put("}");
    mInArray = false;
}

void cAudioMessageText::WriteInt(int32_t value) {
    char text[24];
    // The short circuit leaves mElement alone outside an array. Inside one the old count is
    // tested: 0 writes "7" and 1 writes ",8". The longest result, ",-2147483648", fits the 24
    // characters.
    std::snprintf(text, sizeof(text), mInArray && mElement++ > 0 ? ",%d" : "%d", value);
    Put(text);
}

void cAudioMessageText::WriteFloat(float value) {
    char text[64];
    // "%f" writes the integer part out in full: the largest float has 39 digits before the point,
    // which with sign, comma, point and six decimals stays below the 64 characters.
    std::snprintf(text, sizeof(text), mInArray && mElement++ > 0 ? ",%f" : "%f", static_cast<double>(value));
    Put(text);
}

void cAudioMessageText::WriteText(const char* text) {
    if (mInArray && mElement++ > 0) Put(",");
    Put(text);
}

// ---- Reading ----

void cAudioMessageText::SkipBlanks() {
    while (mPosition < mSize) {
        const char c = mText[mPosition];
        // Comments are treated like blanks. The inner loop stops on the line feed, which the next
        // round then skips as a blank. The bound on the second "/" keeps a lone slash at the very
        // end from reading past the text.
        if (IsTextBlank(c)) {
            ++mPosition;
        } else if (c == '/' && mPosition + 1 < mSize && mText[mPosition + 1] == '/') {
            while (mPosition < mSize && mText[mPosition] != '\n') ++mPosition;
        } else {
            return;
        }
    }
}

cTextSpan cAudioMessageText::ReadWord() {
    SkipBlanks();
    const int32_t start = mPosition;
    while (mPosition < mSize && !EndsWord(mText[mPosition]) && mText[mPosition] != '\0') ++mPosition;
    // The span points into the text and copies nothing. It is empty when the next character is
    // punctuation, a zero character or the end of the text, and callers use that to detect a
    // missing name.
    return cTextSpan(mText + start, mPosition - start);
}

// "@", a type letter and ":" before a value, outside or just inside its opening quote; the untyped
// letter without them. A quote consumed with the prefix is remembered as the value's opening quote.
uint32_t cAudioMessageText::ReadTypePrefix() {
    SkipBlanks();
    int32_t at = mPosition;
    const bool quoted = at < mSize && mText[at] == '"';
    if (quoted) ++at;
    // For "@I:5" inside quotes the position ends up on the "5" and mOpenQuote tells the value
    // reader that it is already within the quotes. If no marker matches, the quote is left unread,
    // so that the value reader finds it itself.
    if (at + 2 < mSize && mText[at] == '@' && IsTypeLetter(mText[at + 1]) && mText[at + 2] == ':') {
        mPosition = at + 3;
        mOpenQuote = quoted;
        return static_cast<uint8_t>(mText[at + 1]);
    }
    return AUDIO_TEXT_TYPE_UNTYPED;
}

// A malformed text stops the reading: the rest of it is not trusted.
void cAudioMessageText::Refuse(const char* what) {
    // Logged before the position moves to the end, since that move would lose the place. With the
    // position at the end, later calls find no more text and the callers' loops finish.
    AudioLibLog(AUDIOLOG_GENERAL, AUDIOLOG_ERROR, "Error: audio text refused at position %d: %s", mPosition, what);
    mPosition = mSize;
    mRefused = true;
}

// Reads "Class Name {". An empty class word makes it return false without logging, which is also
// how the plain end of the text shows itself to a caller looking for another block.
bool cAudioMessageText::ReadObjectHeader(cTextSpan* className, cTextSpan* objectName) {
    if (mBuffer != nullptr) return false;
    const cTextSpan word = ReadWord();
    if (word.IsEmpty()) return false;
    if (className != nullptr) *className = word;
    return ReadBlockStart(objectName);
}

bool cAudioMessageText::ReadBlockStart(cTextSpan* objectName) {
    if (mBuffer != nullptr) return false;
    SkipBlanks();
    cTextSpan name;
    if (Peek() == '"') {
        // A quoted name ends at the next quote or unprintable character; the quotes are not its own.
        const int32_t start = ++mPosition;
        while (mPosition < mSize && mText[mPosition] != '"' && static_cast<unsigned char>(mText[mPosition]) >= 0x20)
            ++mPosition;
        name = cTextSpan(mText + start, mPosition - start);
        if (Peek() == '"') ++mPosition;
    } else {
        // A bare name is every character up to a blank, a "{" or a comment.
        const int32_t start = mPosition;
        while (mPosition < mSize && !IsTextBlank(mText[mPosition]) && mText[mPosition] != '{' &&
               !(mText[mPosition] == '/' && mPosition + 1 < mSize && mText[mPosition + 1] == '/'))
            ++mPosition;
        name = cTextSpan(mText + start, mPosition - start);
    }
    // The name may be empty: in "Class {" the bare form stops at once on the "{". It is handed out
    // before the brace is checked, so it can be set even when the call returns false.
    if (objectName != nullptr) *objectName = name;
    SkipBlanks();
    if (Peek() != '{') {
        Refuse("a block without its \"{\"");
        return false;
    }
    // Checked before the brace is consumed, so mDepth never passes MAX_DEPTH here. Each successful
    // call raises the depth by one, and the reader of the matching "}" lowers it again.
    if (mDepth >= MAX_DEPTH) {
        Refuse("blocks nested deeper than 16");
        return false;
    }
    ++mPosition;
    ++mDepth;
    return true;
}

void cAudioMessageText::EndReading() {}

// Delivers the name and type and stops in front of the value. The caller must then read or skip
// that value, or the next call takes it for a field name. False covers three cases: the end of the
// block, the end of the text and a refused text.
bool cAudioMessageText::ReadNextField(tAudioKey* key, uint32_t* type) {
    if (mBuffer != nullptr) return false;
    // State from the previous value is dropped here, so that an unfinished array or an unused
    // opening quote cannot affect the new field.
    mOpenQuote = false;
    mInArray = false;
    SkipBlanks();
    if (AtEnd()) return false;
    if (Peek() == '}') {
        ++mPosition;
        if (mDepth > 0) --mDepth;
        return false;
    }
    const cTextSpan word = ReadWord();
    if (word.IsEmpty()) {
        Refuse("a field without a name");
        return false;
    }
    if (key != nullptr) {
        // The key points into the text being read, so it is valid only as long as that text is.
        key->mText = word.GetText();
        key->mLength = word.GetLength();
        key->mHash = HashName(word.GetText(), word.GetLength());
        key->mNoCaseHash = HashNameNoCase(word.GetText(), word.GetLength());
    }
    SkipBlanks();
    // Neither "[" nor "=" after the word means a child block, with the word as its class name. The
    // position then stands at the child's own name, which is where SkipObject expects to start.
    uint32_t fieldType = AUDIO_TEXT_TYPE_OBJECT;
    if (Peek() == '[') {
        fieldType = AUDIO_TEXT_TYPE_ARRAY;
    } else if (Peek() == '=') {
        ++mPosition;
        fieldType = ReadTypePrefix();
    }
    mFieldType = fieldType;
    if (type != nullptr) *type = fieldType;
    return true;
}

bool cAudioMessageText::ReadArrayHeader(uint32_t* type, int32_t* count) {
    SkipBlanks();
    if (Peek() != '[') return false;
    ++mPosition;
    // A digit is added only while the number is below 100000000, so the largest result is
    // 999999999, which still fits 32 bits.
    int32_t elements = 0;
    while (mPosition < mSize && mText[mPosition] >= '0' && mText[mPosition] <= '9') {
        // The count is only reported; it never sizes anything, so it merely saturates.
        if (elements < 100000000) elements = elements * 10 + (mText[mPosition] - '0');
        ++mPosition;
    }
    SkipBlanks();
    if (Peek() != ']') {
        Refuse("an array count without its \"]\"");
        return false;
    }
    ++mPosition;
    SkipBlanks();
    if (Peek() != '=') {
        Refuse("an array without its \"=\"");
        return false;
    }
    ++mPosition;
    const uint32_t elementType = ReadTypePrefix();
    // A quote taken along with the marker belongs to the array as a whole. Left set, it would make
    // the first element read as quoted text up to some later quote, commas included.
    mOpenQuote = false;
    if (!OpenArray()) return false;
    if (type != nullptr) *type = elementType;
    if (count != nullptr) *count = elements;
    return true;
}

bool cAudioMessageText::ReadEndArray() {
    mInArray = false;
    // Whatever elements were not read are passed over up to the array's end.
    bool quoted = false;
    while (mPosition < mSize) {
        // ReadValueText stops in front of the "}" without consuming it, so it is consumed here.
        // The quote state starts as unquoted, so this has to be called between elements and not
        // from within a quoted one.
        const char c = mText[mPosition++];
        if (c == '"') quoted = !quoted;
        if (c == '}' && !quoted) return true;
    }
    return false;
}

// Shared by single values and array elements. Inside an array, false means that no element is
// left; outside one, a text opened for reading gives true even for an empty value.
bool cAudioMessageText::ReadValueText(cTextSpan* value) {
    if (mBuffer != nullptr) return false;
    bool quoted = mOpenQuote;
    mOpenQuote = false;
    if (!quoted) {
        if (mInArray) {
            SkipBlanks();
            if (AtEnd() || Peek() == '}') return false;
        } else {
            while (mPosition < mSize && (mText[mPosition] == ' ' || mText[mPosition] == '\t')) ++mPosition;
        }
        if (Peek() == '"') {
            quoted = true;
            ++mPosition;
        }
    }
    int32_t start = mPosition;
    int32_t end = mPosition;
    if (quoted) {
        while (mPosition < mSize && mText[mPosition] != '"') ++mPosition;
        // The span ends before the closing quote and the position goes past it. Without a closing
        // quote the value takes the rest of the text.
        end = mPosition;
        if (mPosition < mSize) ++mPosition;
    } else if (mInArray) {
        while (mPosition < mSize && mText[mPosition] != ',' && mText[mPosition] != '}' &&
               !IsTextBlank(mText[mPosition]))
            ++mPosition;
        end = mPosition;
    } else {
        // A plain value runs to the end of its line: blanks inside it belong to it.
        while (mPosition < mSize && mText[mPosition] != '\n' && mText[mPosition] != '\r' && mText[mPosition] != '}')
            ++mPosition;
        // Stopping at "}" lets a block close on the line of its last value: in "{A=5 }" the value
        // becomes "5" once the blank is trimmed, and the brace is left for ReadNextField.
        end = mPosition;
        while (end > start && IsTextBlank(mText[end - 1])) --end;
    }
    if (mInArray) {
        SkipBlanks();
        // The comma is optional because a blank ends an element too: "1,2", "1 , 2" and "1 2" all
        // deliver two elements.
        if (Peek() == ',') ++mPosition;
        ++mElement;
    }
    if (value != nullptr) value->Set(mText + start, end - start);
    return true;
}

bool cAudioMessageText::ReadBool() {
    cTextSpan value;
    return ReadValueText(&value) && AudioTextToBool(value);
}

int32_t cAudioMessageText::ReadInt() {
    cTextSpan value;
    // A value that cannot be read gives 0, so the caller cannot tell it from a written 0.
    return ReadValueText(&value) ? AudioTextToInt(value) : 0;
}

float cAudioMessageText::ReadFloat() {
    cTextSpan value;
    return ReadValueText(&value) ? AudioTextToFloat(value) : 0.0f;
}

void cAudioMessageText::ReadReference(char (&out)[64]) {
    out[0] = '\0';
    if (mBuffer != nullptr) return;
    // A separate look-ahead position, so that a value without "<" leaves mPosition and mOpenQuote
    // as they were and ReadValueText at the end can start afresh.
    int32_t at = mPosition;
    if (!mOpenQuote) {
        while (at < mSize && (mText[at] == ' ' || mText[at] == '\t')) ++at;
        if (at < mSize && mText[at] == '"') ++at;
    }
    if (at < mSize && mText[at] == '<') {
        mOpenQuote = false;
        const int32_t start = at + 1;
        int32_t end = start;
        while (end < mSize && end - start < 64 && mText[end] != '>') ++end;
        // At most 63 characters are kept, plus the terminator. The loop further down still runs on
        // to the ">", so a longer reference is cut but does not leave its tail to be read as the
        // next field.
        const int32_t length = end - start < 63 ? end - start : 63;
        std::memcpy(out, mText + start, static_cast<size_t>(length));
        out[length] = '\0';
        while (end < mSize && mText[end] != '>') ++end;
        if (end < mSize) ++end;
        // One comma and then one quote after the ">" are taken along, in that order, so that the
        // closing quote of the value is not left in front of the next field.
        if (end < mSize && mText[end] == ',') ++end;
        if (end < mSize && mText[end] == '"') ++end;
        mPosition = end;
        return;
    }
    cTextSpan value;
    if (ReadValueText(&value)) value.CopyTo(out, 64);
}

bool cAudioMessageText::SkipObject() {
    if (!ReadBlockStart(nullptr)) return false;
    // Taken after ReadBlockStart has counted the opening brace. If the enclosing block is at depth
    // 1, this is 2; a nested block goes to 3 and back to 2, and only the brace that brings the
    // depth to 1 ends the loop.
    const int32_t depth = mDepth;
    bool quoted = false;
    while (mPosition < mSize) {
        const char c = mText[mPosition++];
        if (c == '"') quoted = !quoted;
        // Braces inside quotes are text and must not change the depth.
        if (quoted) continue;
        if (c == '{') {
            if (mDepth >= MAX_DEPTH) {
                Refuse("blocks nested deeper than 16");
                return false;
            }
            ++mDepth;
        } else if (c == '}') {
            --mDepth;
            if (mDepth < depth) return true;
        }
    }
    return false;
}

// ---- The definition form ----

namespace {
// A smaller set than IsTypeLetter: "H" and "3" are accepted in the message form but count as
// unknown markers in the definition form.
bool IsMarkerLetter(char c) {
    return c == 'E' || c == 'B' || c == 'I' || c == 'F' || c == 'S' || c == 'O' || c == 'A';
}
// Goes through the span hashes because a block's name may be empty, in which case both hashes are
// 0. A null key means the caller does not want it.
void FillKey(const cTextSpan& text, tAudioKey* key) {
    if (key == nullptr) return;
    key->mText = text.GetText();
    key->mLength = text.GetLength();
    key->mHash = AudioTextHash(text);
    key->mNoCaseHash = AudioTextHashNoCase(text);
}
}  // namespace

bool cAudioMessageText::ReadBlockHeader(tAudioKey* classKey, tAudioKey* nameKey) {
    cTextSpan className;
    cTextSpan objectName;
    if (!ReadObjectHeader(&className, &objectName)) return false;
    FillKey(className, classKey);
    FillKey(objectName, nameKey);
    return true;
}

// Unlike Refuse, this gives up one array and lets the rest of the text be read. Only the first
// reason is logged; the flag stays set until FinishArray or NextEntry clears it.
void cAudioMessageText::BreakArray(const char* what) {
    if (!mArrayBroken)
        AudioLibLog(AUDIOLOG_GENERAL, AUDIOLOG_ERROR, "Error: audio text array at position %d dropped: %s", mPosition,
                    what);
    mArrayBroken = true;
}

// To the "}" that closes the block being read, over nested blocks and quoted texts.
void cAudioMessageText::SkipRestOfBlock() {
    int32_t open = 0;
    bool quoted = false;
    while (mPosition < mSize) {
        const char c = mText[mPosition++];
        if (c == '"') quoted = !quoted;
        if (quoted) continue;
        if (c == '{') {
            ++open;
        } else if (c == '}' && open-- == 0) {
            if (mDepth > 0) --mDepth;
            return;
        }
    }
}

// Returns the next entry that the loader uses and silently passes over values with markers other
// than "E". After a nonzero result the position stands at an array's "[", at a child's class name
// or at the value, ready for ReadArrayHeader, ReadBlockHeader or ReadValue.
uint32_t cAudioMessageText::NextEntry(tAudioKey* key) {
    if (mBuffer != nullptr) return 0;
    for (;;) {
        mOpenQuote = false;
        mInArray = false;
        mArrayBroken = false;
        SkipBlanks();
        if (AtEnd()) return 0;
        if (Peek() == '}') {
            ++mPosition;
            if (mDepth > 0) --mDepth;
            return 0;
        }
        const int32_t keyStart = mPosition;
        const cTextSpan word = ReadWord();
        if (word.IsEmpty()) {
            Refuse("an entry without a key");
            return 0;
        }
        FillKey(word, key);
        // Tested before blanks are skipped, since afterwards "Key[2]" and "Key [2]" would look the
        // same.
        if (Peek() == '[') return AUDIO_TEXT_TYPE_ARRAY;
        SkipBlanks();
        if (Peek() == '[') {
            // The key must stand against its "[": this array is read over but not delivered.
            BreakArray("a blank between the key and its \"[\"");
            return AUDIO_TEXT_TYPE_ARRAY;
        }
        if (Peek() != '=') {
            mPosition = keyStart;  // a child block: its header is read from its class name
            return AUDIO_TEXT_TYPE_OBJECT;
        }
        ++mPosition;
        while (mPosition < mSize && (mText[mPosition] == ' ' || mText[mPosition] == '\t')) ++mPosition;
        int32_t at = mPosition;
        const bool quoted = at < mSize && mText[at] == '"';
        if (quoted) ++at;
        if (at >= mSize || mText[at] != '@') return AUDIO_TEXT_TYPE_UNTYPED;
        if (at + 2 >= mSize || !IsMarkerLetter(mText[at + 1]) || mText[at + 2] != ':') {
            AudioLibLog(AUDIOLOG_GENERAL, AUDIOLOG_ERROR,
                        "Error: audio text value at position %d has an unknown type marker; the rest of its block "
                        "is skipped",
                        at);
            // The position is still in front of the value's opening quote, if it has one, so the
            // skip counts quotes in pairs. It also consumes the block's "}" and lowers the depth,
            // so 0 means to the caller what it does at an ordinary block end.
            SkipRestOfBlock();
            return 0;
        }
        mPosition = at + 3;
        mOpenQuote = quoted;
        if (mText[at + 1] == 'E') return AUDIO_TEXT_TYPE_UNTYPED;
        ReadEntryValue(nullptr);  // typed values are not this loader's: passed over
    }
}

bool cAudioMessageText::OpenArray() {
    SkipBlanks();
    if (Peek() != '{') {
        Refuse("an array without its \"{\"");
        return false;
    }
    ++mPosition;
    mInArray = true;
    mElement = 0;
    return true;
}

// The header of the definition form: "Key[2]={" with an optional "=", marker and quote before the
// brace. The marker is checked but not reported. Values are then fetched with ReadValue, and
// FinishArray has to follow to learn whether the array holds.
bool cAudioMessageText::ReadArrayHeader(int32_t* count) {
    if (count != nullptr) *count = 0;
    if (mBuffer != nullptr || Peek() != '[') return false;
    ++mPosition;
    SkipBlanks();
    const bool negative = Peek() == '-';
    if (negative) ++mPosition;
    int64_t elements = 0;
    bool digits = false;
    while (mPosition < mSize && mText[mPosition] >= '0' && mText[mPosition] <= '9') {
        // Growth stops once the number exceeds the text size, which is already enough to fail the
        // check below. With a size of 100, "99999" stops at 999. The 64-bit type holds the last
        // multiplication even for the largest size.
        if (elements <= mSize) elements = elements * 10 + (mText[mPosition] - '0');
        digits = true;
        ++mPosition;
    }
    if (!digits || Peek() != ']') {
        Refuse("an array count that is not a number directly before its \"]\"");
        return false;
    }
    ++mPosition;
    SkipBlanks();
    if (Peek() == '=') ++mPosition;
    SkipBlanks();
    if (Peek() == '@') {
        if (mPosition + 2 >= mSize || !IsMarkerLetter(mText[mPosition + 1]) || mText[mPosition + 2] != ':') {
            Refuse("an array with an unknown type marker");
            return false;
        }
        mPosition += 3;
    }
    SkipBlanks();
    if (Peek() == '"') ++mPosition;
    if (!OpenArray()) return false;
    // Each value takes at least its separator: a count beyond what is left of the text is false.
    if (negative && elements != 0) {
        BreakArray("a negative count");
        elements = 0;
    } else if (elements > mSize - mPosition + 1) {
        BreakArray("a count larger than the text");
        elements = 0;
    }
    // The cast loses nothing: the number is either 0 or bounded by the text that is left.
    mArrayLeft = static_cast<int32_t>(elements);
    if (count != nullptr) *count = mArrayLeft;
    return true;
}

bool cAudioMessageText::ReadValue(cTextSpan* value) {
    if (value != nullptr) value->Set(nullptr, 0);
    if (mBuffer != nullptr) return false;
    if (!mInArray) return ReadEntryValue(value);
    // Ends the caller's loop both after the last counted value and after a break; FinishArray
    // tells the two apart.
    if (mArrayBroken || mArrayLeft <= 0) return false;
    SkipBlanks();  // blanks after "{" and after a comma
    const int32_t start = mPosition;
    int32_t end = start;
    if (Peek() == '"') {
        ++mPosition;
        while (mPosition < mSize && mText[mPosition] != '"') ++mPosition;
        if (mPosition >= mSize) {
            BreakArray("a quoted value without its closing quote");
            return false;
        }
        // For "ab" in quotes with start at 0, end is 3, the closing quote, so the span begins at 1
        // and has 3 - 0 - 1 = 2 characters.
        end = mPosition++;
        if (value != nullptr) value->Set(mText + start + 1, end - start - 1);
    } else {
        while (mPosition < mSize && mText[mPosition] != ',' && mText[mPosition] != '}' && !IsTextBlank(mText[mPosition]))
            ++mPosition;
        end = mPosition;
        if (value != nullptr) value->Set(mText + start, end - start);
    }
    --mArrayLeft;
    // The count decides what must follow. With a count of 2, "{1,2}" passes, but in "{1,2,3}" the
    // 2 is followed by a comma where "}" is due, so the array breaks. The 1 has been delivered by
    // then, so callers should not rely on values before FinishArray returns true.
    const char expected = mArrayLeft > 0 ? ',' : '}';
    if (Peek() != expected) {
        BreakArray(expected == ',' ? "a value not directly before its \",\"" : "a value not directly before the \"}\"");
        if (value != nullptr) value->Set(nullptr, 0);
        return false;
    }
    if (expected == ',') ++mPosition;
    ++mElement;
    return true;
}

// A pure look-ahead: SkipBlanks works on mPosition, so the position is moved for the test and put
// back afterwards.
bool cAudioMessageText::IsKeyAt(int32_t at) {
    const int32_t saved = mPosition;
    mPosition = at;
    SkipBlanks();
    const bool key = Peek() == '=' || Peek() == '[';
    mPosition = saved;
    return key;
}

bool cAudioMessageText::ReadEntryValue(cTextSpan* value) {
    if (value != nullptr) value->Set(nullptr, 0);
    bool quoted = mOpenQuote;
    mOpenQuote = false;
    // The value stands on its key's line: a key with nothing after its "=" has an empty value.
    while (mPosition < mSize && (mText[mPosition] == ' ' || mText[mPosition] == '\t')) ++mPosition;
    if (!quoted && Peek() == '"') {
        quoted = true;
        ++mPosition;
    }
    const int32_t start = mPosition;
    if (quoted) {
        // To the closing quote, or to the end of the text without one.
        while (mPosition < mSize && mText[mPosition] != '"') ++mPosition;
        if (value != nullptr) value->Set(mText + start, mPosition - start);
        if (mPosition < mSize) ++mPosition;
        if (Peek() == ',') ++mPosition;  // a comma directly after a value is passed over
        return true;
    }
    const auto endsValue = [this](int32_t at) {
        const char c = mText[at];
        return IsTextBlank(c) || c == ',' || c == '}' || (c == '/' && at + 1 < mSize && mText[at + 1] == '/');
    };
    // An empty value is still a success: the span was cleared above, and the character that ended
    // it stays unread.
    if (AtEnd() || endsValue(mPosition)) return true;
    // One token: a word, or any other single character.
    if (StartsValueWord(mText[mPosition])) {
        while (mPosition < mSize && ContinuesValueWord(mText[mPosition])) ++mPosition;
    } else {
        ++mPosition;
    }
    // "end" marks where the delivered value stops, while mPosition may run on over glued
    // characters and commas. They are kept apart so that what is passed over at the tail does not
    // get into the value.
    int32_t end = mPosition;
    for (;;) {
        // What is glued to the token ("SGCache:Radio01" delivers "SGCache") is passed over, so the
        // block's later entries still load.
        while (mPosition < mSize && !endsValue(mPosition)) ++mPosition;
        if (Peek() != ',') break;
        ++mPosition;  // a comma directly after a value
        // A word after the comma on the same line continues a list value ("1, 2, 3"; "A, B"), unless it
        // is the key of the next entry.
        int32_t at = mPosition;
        while (at < mSize && (mText[at] == ' ' || mText[at] == '\t')) ++at;
        if (at >= mSize || !StartsValueWord(mText[at])) break;
        int32_t wordEnd = at;
        while (wordEnd < mSize && ContinuesValueWord(mText[wordEnd])) ++wordEnd;
        // In "1, 2, 3" each word moves "end" on, and the value is the whole "1, 2, 3". In "1,
        // Next=5" the word is followed by "=", so the value stays "1" and the position is left
        // after the comma, where NextEntry finds "Next".
        if (IsKeyAt(wordEnd)) break;
        mPosition = end = wordEnd;
    }
    if (value != nullptr) value->Set(mText + start, end - start);
    return true;
}

bool cAudioMessageText::FinishArray() {
    if (mElement == 0) SkipBlanks();  // an empty array may hold blanks after its "{"
    // An array counts only if every announced value was read and the "}" comes next. A caller that
    // stops before ReadValue returns false leaves mArrayLeft above 0 and so drops the array.
    const bool whole = !mArrayBroken && mArrayLeft == 0 && Peek() == '}';
    if (!whole) BreakArray("its values do not match its count");
    // Runs for broken arrays too, moving past the "}" so that the entries after the array can
    // still be read.
    ReadEndArray();
    mArrayLeft = 0;
    const bool broken = mArrayBroken;
    mArrayBroken = false;
    return !broken;
}

// ---- The message's text form ----

namespace {
// An empty span gives 0 without calling the hash function, so a missing name has one fixed value.
uint32_t SpanHash(const cTextSpan& span) {
    return span.IsEmpty() || span.GetText() == nullptr ? 0u : HashName(span.GetText(), span.GetLength());
}
uint32_t SpanHashNoCase(const cTextSpan& span) {
    return span.IsEmpty() || span.GetText() == nullptr ? 0u : HashNameNoCase(span.GetText(), span.GetLength());
}
// Folds only the letters A to Z. Comparing the lengths first keeps the loop within the span, which
// need not be terminated; "text" must not be null.
bool SpanEqualsNoCase(const cTextSpan& span, const char* text) {
    const int32_t length = static_cast<int32_t>(std::strlen(text));
    if (span.GetLength() != length) return false;
    for (int32_t i = 0; i < length; ++i) {
        char a = span.GetText()[i];
        char b = text[i];
        if (a >= 'A' && a <= 'Z') a = static_cast<char>(a - 'A' + 'a');
        if (b >= 'A' && b <= 'Z') b = static_cast<char>(b - 'A' + 'a');
        if (a != b) return false;
    }
    return true;
}
// Makes the terminated copy that SetString is given. A longer span is cut to TEXT_SIZE - 1
// characters, and one without text becomes an empty string.
void SpanText(const cTextSpan& span, char (&out)[tAudioStringRecord::TEXT_SIZE]) {
    int32_t length =
        span.GetLength() < tAudioStringRecord::TEXT_SIZE - 1 ? span.GetLength() : tAudioStringRecord::TEXT_SIZE - 1;
    if (length < 0 || span.GetText() == nullptr) length = 0;
    if (length > 0) std::memcpy(out, span.GetText(), static_cast<size_t>(length));
    out[length] = '\0';
}
// Three numbers separated by commas or blanks; missing ones are 0.
COORD3 SpanCoord3(const cTextSpan& span) {
    // "1.5, 2 -3" gives 1.5, 2 and -3. For "4" the second and third rounds find an empty span,
    // which converts to 0. Anything after the third number is ignored.
    float values[3] = {0.0f, 0.0f, 0.0f};
    int32_t at = 0;
    for (int32_t i = 0; i < 3; ++i) {
        while (at < span.GetLength() && (span.GetText()[at] == ',' || IsTextBlank(span.GetText()[at]))) ++at;
        const int32_t start = at;
        while (at < span.GetLength() && span.GetText()[at] != ',' && !IsTextBlank(span.GetText()[at])) ++at;
        values[i] = AudioTextToFloat(cTextSpan(span.GetText() + start, at - start));
    }
    return COORD3{values[0], values[1], values[2]};
}
}  // namespace

uint32_t AudioTextHash(const cTextSpan& span) { return SpanHash(span); }
uint32_t AudioTextHashNoCase(const cTextSpan& span) { return SpanHashNoCase(span); }

void cAudioMessage::Describe(cAudioMessageSerialiser& writer) const {
    writer.BeginObject("cAudioMessage", writer.GetKindName(mKind));
    uint32_t key = 0;
    cAudioVariant value;
    for (int32_t i = 0; GetFieldAt(i, &key, &value); ++i) {
        tAudioKey textKey;
        // Only the hash is known here, so the writer has to find the printable name in its name
        // table.
        textKey.mHash = key;
        const uint32_t type = value.GetType();
        writer.BeginField(textKey, type);
        switch (type) {
            case AUDIO_TYPE_INT: writer.WriteInt(value.AsInt()); break;
            // Written as a signed number so that it fits the reader's range: 0xFFFFFFFE goes out
            // as -2 and casts back to the same bits, whereas 4294967294 would saturate to
            // 2147483647 in AudioTextToInt.
            case AUDIO_TYPE_HASH: writer.WriteInt(static_cast<int32_t>(value.AsHash())); break;
            case AUDIO_TYPE_FLOAT: writer.WriteFloat(value.AsFloat()); break;
            case AUDIO_TYPE_STRING:
                if (value.HasStringRecord()) writer.WriteText(value.GetText());
                break;
            default: break;  // coordinates, booleans and objects have no value in the text form
        }
        // Runs for types without a written value as well, so such a field appears as its name with
        // empty quotes.
        writer.EndField();
    }
    writer.EndObject();
}

void cAudioMessage::Serialise(cAudioMessageSerialiser& reader) {
    cTextSpan className;
    cTextSpan objectName;
    if (!reader.ReadObjectHeader(&className, &objectName)) return;
    // The fallback for a name not in the kind table is the hash of its exact spelling. Known names
    // are compared without regard to case, so another spelling still gives the listed kind.
    uint32_t kind = SpanHash(objectName);
    for (int32_t i = 0; i < GetAudioMessageKindNameCount(); ++i) {
        const uint32_t candidate = GetAudioMessageKindAt(i);
        if (SpanEqualsNoCase(objectName, AudioMessageKindName(candidate))) {
            kind = candidate;
            break;
        }
    }
    SetKind(kind);
    tAudioKey key;
    uint32_t type = 0;
    cTextSpan value;
    char text[tAudioStringRecord::TEXT_SIZE];
    while (reader.ReadNextField(&key, &type)) {
        switch (type) {
            case AUDIO_TEXT_TYPE_ARRAY: {
                uint32_t elementType = 0;
                int32_t count = 0;
                // Leaving early keeps the kind and the fields set so far; nothing is rolled back.
                if (!reader.ReadArrayHeader(&elementType, &count)) return;
                // One field per element actually present: the count in the text sizes nothing.
                while (reader.ReadValueText(&value)) {
                    if (elementType == AUDIO_TYPE_INT) {
                        SetInt(key.mHash, AudioTextToInt(value));
                    } else if (elementType == AUDIO_TYPE_FLOAT) {
                        SetFloat(key.mHash, AudioTextToFloat(value));
                    } else if (elementType == AUDIO_TYPE_STRING) {
                        SpanText(value, text);
                        // Elements of other types reach none of these branches, but the loop
                        // condition has already read them, so the position still moves on.
                        SetString(key.mHash, text);
                    }
                }
                reader.ReadEndArray();
                break;
            }
            case AUDIO_TEXT_TYPE_OBJECT:
                if (!reader.SkipObject()) return;
                break;
            case AUDIO_TYPE_INT: SetInt(key.mHash, reader.ReadInt()); break;
            case AUDIO_TYPE_FLOAT: SetFloat(key.mHash, reader.ReadFloat()); break;
            case AUDIO_TYPE_BOOL: SetBool(key.mHash, reader.ReadBool()); break;
            case AUDIO_TYPE_HASH: SetHash(key.mHash, static_cast<uint32_t>(reader.ReadInt())); break;
            case AUDIO_TYPE_STRING:
                reader.ReadValueText(&value);
                SpanText(value, text);
                SetString(key.mHash, text);
                break;
            case AUDIO_TYPE_COORD3:
                reader.ReadValueText(&value);
                SetCoord3(key.mHash, SpanCoord3(value));
                break;
            default: reader.ReadValueText(nullptr); break;  // untyped values are not message fields
        }
    }
    reader.EndReading();
}
