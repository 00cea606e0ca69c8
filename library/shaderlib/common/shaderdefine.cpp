// The string pool, define lists, keyword tokenizer and separators shared by the shader library texts.
#include "library/shaderlib/common/shaderdefine.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "library/systemlib/common/bytestream.h"
#include "library/systemlib/common/debug.h"
#include "library/systemlib/common/filesystem.h"
#include "library/systemlib/common/hash.h"
#include "library/systemlib/common/memory.h"
#include "library/systemlib/common/stringhashlist.h"
#include "library/systemlib/common/textscan.h"

namespace {

// Room for every distinct name of a whole shader build.
constexpr int32_t SHADER_STRING_CAPACITY = 32768;

// Null means no pool exists yet; Strings() is the one place that creates it, so code in this file
// goes through that function instead of reading the pointer.
cStringHashList* gShaderLibStrings = nullptr;

cStringHashList* Strings() {
    if (gShaderLibStrings == nullptr) {
        gShaderLibStrings = new (MAP_RENDER_SHADERS, 0, MEM_PERM) cStringHashList(MAP_RENDER_SHADERS, 0, MEM_PERM);
        // Init runs only on a pool that was really allocated. After a failed allocation the
        // pointer stays null and the next call tries again.
        if (gShaderLibStrings != nullptr)
            gShaderLibStrings->Init(SHADER_STRING_CAPACITY, "ShaderLibStringHashListData");
    }
    return gShaderLibStrings;
}

}  // namespace

// A null text or a negative length gives tag 0. A length of 0 is accepted and goes through the
// pool like other text.
uint32_t ShaderLibAddString(const char* text, int32_t length) {
    if (text == nullptr || length < 0) return 0;
    cStringHashList* strings = Strings();
    // Without a pool the tag is still computed, so hashing and comparing tags go on working, but
    // ShaderLibGetString cannot give the text back.
    return strings != nullptr ? strings->AddString(text, length) : HashDataCrc(text, static_cast<size_t>(length));
}

uint32_t ShaderLibAddString(const char* text) {
    return text != nullptr ? ShaderLibAddString(text, static_cast<int32_t>(strlen(text))) : 0;
}

const char* ShaderLibGetString(uint32_t tag) {
    cStringHashList* strings = Strings();
    const char* text = strings != nullptr ? strings->FindString(tag) : nullptr;
    // A failed lookup still returns null once the log and the assert are past, which is why
    // FindByName tests the result.
    if (text == nullptr) {
        dbLog("TAG Lookup Failed: 0x%08x\n", tag);
        dbAssert(!"library/shaderlib/common/shaderdefine: TAG Lookup Failed");
    }
    return text;
}

void ShutdownShaderLibStrings() {
    delete gShaderLibStrings;
    // Resetting the pointer lets Strings() build a fresh pool. Tags handed out earlier keep their
    // numbers, but their texts are gone until they are added again.
    gShaderLibStrings = nullptr;
}

uint32_t ShaderHashWord(uint32_t crc, uint32_t value) {
    // The bytes are split by shifts, so the CRC does not depend on the byte order of the machine:
    // 0x11223344 is fed as 44 33 22 11.
    const uint8_t bytes[4] = {static_cast<uint8_t>(value), static_cast<uint8_t>(value >> 8),
                              static_cast<uint8_t>(value >> 16), static_cast<uint8_t>(value >> 24)};
    return ComputeCrcBits(bytes, 4, crc, HASH_CRC_POLYNOMIAL);
}

uint32_t ShaderHashBytes(uint32_t crc, const void* data, size_t size) {
    return ComputeCrcBits(data, size, crc, HASH_CRC_POLYNOMIAL);
}

uint32_t ShaderDefineKey(const tShaderDefine& define) {
    return ShaderHashWord(ShaderHashWord(0, define.mName), define.mValue);
}

bool cShaderDefineList::Append(const tShaderDefine& define) {
    if (mCount >= MAX_SHADER_DEFINES) return false;
    mDefines[mCount++] = define;
    return true;
}

// Defines that fit before the overflow stay in the list. With 30 defines here and 4 in the other
// list, two are copied and the third fails. Repeated names are not merged.
bool cShaderDefineList::AppendAll(const cShaderDefineList& other) {
    for (int32_t i = 0; i < other.mCount; ++i) {
        if (!Append(other.mDefines[i])) {
            LogError(0, "Overflowed local shader define array.");
            return false;
        }
    }
    return true;
}

int32_t cShaderDefineList::FindByName(const char* name, int32_t length) const {
    if (name == nullptr || length < 0) return -1;
    for (int32_t i = 0; i < mCount; ++i) {
        const char* text = ShaderLibGetString(mDefines[i].mName);
        // The lengths are compared first, so a name that merely begins with the searched
        // characters does not match: "FOO" does not find "FOOBAR".
        if (text != nullptr && static_cast<int32_t>(strlen(text)) == length && memcmp(text, name, length) == 0)
            return i;
    }
    return -1;
}

void cShaderDefineList::SortByKey() {
    // Keys compare by their signed difference, which is no strict order: an insertion sort stays
    // well defined with any comparison.
    for (int32_t i = 1; i < mCount; ++i) {
        const tShaderDefine define = mDefines[i];
        const uint32_t key = ShaderDefineKey(define);
        int32_t j = i - 1;
        // The difference wraps, so key 0xFFFFFFFF sorts before key 1: 1 - 0xFFFFFFFF is 2, which
        // is above 0 and moves key 1 up. Equal keys are not moved and keep their order.
        while (j >= 0 && static_cast<int32_t>(ShaderDefineKey(mDefines[j]) - key) > 0) {
            mDefines[j + 1] = mDefines[j];
            --j;
        }
        mDefines[j + 1] = define;
    }
}

// Only tags are written, never their texts. Three defines take 4 + 3 * 8 = 28 bytes, which
// GetBinarySize must keep matching.
void cShaderDefineList::Write(cByteStreamWriter& stream) const {
    stream.WriteU32(static_cast<uint32_t>(mCount));
    for (int32_t i = 0; i < mCount; ++i) {
        stream.WriteU32(mDefines[i].mName);
        stream.WriteU32(mDefines[i].mValue);
    }
}

bool cShaderDefineList::Read(cByteStreamReader& stream) {
    // Emptied before the count is checked, so a refused count leaves no defines from an earlier
    // use.
    mCount = 0;
    int32_t count = 0;
    if (!ReadShaderCount(stream, MAX_SHADER_DEFINES, "defines", &count)) return false;
    for (int32_t i = 0; i < count; ++i) {
        mDefines[i].mName = stream.ReadU32();
        mDefines[i].mValue = stream.ReadU32();
    }
    mCount = count;
    return !stream.HasError();
}

// The hash depends on the order of the defines, so lists that should compare equal need the same
// order first, for example through SortByKey.
uint32_t cShaderDefineList::Hash(uint32_t seed, bool withCount) const {
    uint32_t crc = withCount ? ShaderHashWord(seed, static_cast<uint32_t>(mCount)) : seed;
    for (int32_t i = 0; i < mCount; ++i)
        crc = ShaderHashWord(ShaderHashWord(crc, mDefines[i].mName), mDefines[i].mValue);
    return crc;
}

int32_t GetNextKeyword(const char** cursor, const char* const* keywords, int32_t count, const char* noMatchFormat,
                       const char** keywordEnd) {
    if (cursor == nullptr || *cursor == nullptr) return count;
    // The skipped position is stored before a keyword is tested, so without a match the cursor
    // stands on the offending text, past the blanks and comments before it.
    const char* p = SkipBlanksAndComments(*cursor);
    *cursor = p;
    for (int32_t i = 0; i < count; ++i) {
        // The match does not ask for a whole word, so "Pass" also matches "PassInstances". A table
        // that holds both must list the longer word first.
        if (StartsWithWord(p, keywords[i], false)) {
            if (keywordEnd != nullptr) *keywordEnd = p + strlen(keywords[i]);
            *cursor = SkipWhitespace(p + strlen(keywords[i]));
            return i;
        }
    }
    if (keywordEnd != nullptr) *keywordEnd = p;
    if (noMatchFormat != nullptr) LogError(0, noMatchFormat, p);
    return count;
}

// The character itself is not checked, and only blanks are skipped around it, not comment lines.
bool SkipSeparator(const char** cursor) {
    const char* p = SkipWhitespace(*cursor);
    if (*p == '\0') {
        LogError(0, "Unexpected end of the text.");
        *cursor = p;
        return false;
    }
    *cursor = SkipWhitespace(p + 1);
    return true;
}

const char* SkipBlanksAndComments(const char* text) {
    const char* p = SkipWhitespace(text);
    while (p[0] == '/' && p[1] == '/') p = SkipWhitespace(SkipToEndOfLine(p));
    return p;
}

const char* SkipRestOfLine(const char* text) { return SkipWhitespace(SkipToEndOfLine(text)); }

void ShaderCopyText(char* destination, int32_t size, const char* source, int32_t length) {
    if (size <= 0) return;
    if (source == nullptr || length < 0) length = 0;
    // One place is kept for the terminator: a size of 8 and a length of 20 copy 7 characters and
    // put the zero at index 7.
    if (length > size - 1) length = size - 1;
    if (length > 0) memcpy(destination, source, static_cast<size_t>(length));
    destination[length] = '\0';
}

int32_t ReadTokenText(const char** cursor, char* buffer, int32_t size) {
    const char* start = nullptr;
    int32_t length = 0;
    *cursor = NextToken(*cursor, &start, &length);
    ShaderCopyText(buffer, size, start, length);
    // This is the length before cutting, so a result of size or more tells the caller that the
    // buffer holds only the start of the token.
    return length;
}

int32_t ReadTextUntil(const char** cursor, char* buffer, int32_t size, const char* stopSet, bool stopAtBlank) {
    const char* begin = *cursor;
    const char* p = begin;
    while (*p != '\0' && strchr(stopSet, *p) == nullptr && !(stopAtBlank && IsBlank(*p))) ++p;
    ShaderCopyText(buffer, size, begin, static_cast<int32_t>(p - begin));
    *cursor = p;
    // The stopping character is left unread, so the caller can look at the cursor to learn what
    // ended the text.
    return static_cast<int32_t>(p - begin);
}

// Unlike GetNextKeyword this skips no blanks on either side, so it can take a token apart piece by
// piece.
int32_t MatchWord(const char** cursor, const char* const* words, int32_t count, bool wholeWord) {
    for (int32_t i = 0; i < count; ++i) {
        if (StartsWithWord(*cursor, words[i], wholeWord)) {
            *cursor += strlen(words[i]);
            return i;
        }
    }
    return -1;
}

// One digit at a time: "12" gives 1 and leaves the cursor on the 2.
int32_t ReadDigit(const char** cursor) {
    const char c = **cursor;
    if (c < '0' || c > '9') return -1;
    ++*cursor;
    return c - '0';
}

bool ReadDefineList(const char** cursor, cShaderDefineList& list, bool replaceSameName) {
    const char* p = SkipBlanksAndComments(*cursor);
    bool ok = true;
    while (*p != '\0' && *p != '}') {
        char name[64];
        char value[128] = "";
        ReadTokenText(&p, name, sizeof(name));
        p = SkipWhitespace(p);
        if (*p == '=') {
            p = SkipWhitespace(p + 1);
            ReadTokenText(&p, value, sizeof(value));
        }
        tShaderDefine define;
        define.mName = ShaderLibAddString(name);
        define.mValue = ShaderLibAddString(value);
        // The length is taken from the cut name, not from ReadTokenText, whose full length could
        // exceed the 64 characters of the buffer that FindByName compares.
        const int32_t existing = replaceSameName ? list.FindByName(name, static_cast<int32_t>(strlen(name))) : -1;
        if (existing >= 0) {
            // Overwriting keeps the define's place and the count, so even a full list accepts a
            // new value for a name it holds.
            list.Get(existing) = define;
        } else if (!list.Append(define)) {
            LogError(0, "Overflowed local shader define array.");
            ok = false;
            break;
        }
        p = SkipBlanksAndComments(p);
    }
    // The end of the text closes the list as well as "}" does. After an overflow the brace is not
    // consumed.
    if (ok && *p == '}') p = SkipWhitespace(p + 1);
    *cursor = p;
    return ok;
}

void WriteShaderText(cByteStreamWriter& stream, const char* text) {
    const int32_t length = static_cast<int32_t>(strlen(text));
    stream.WriteU32(static_cast<uint32_t>(length));
    stream.WriteBytes(text, length + 1);
}

bool ReadShaderText(cByteStreamReader& stream, char* buffer, int32_t size) {
    buffer[0] = '\0';
    const uint32_t length = stream.ReadU32();
    // A 64 byte buffer takes lengths up to 63. The sum is made in 64 bits so that adding the
    // terminator cannot wrap.
    if (stream.HasError() || length >= static_cast<uint32_t>(size) ||
        static_cast<int64_t>(length) + 1 > stream.GetUnread()) {
        LogError(0, "Text of %u characters does not fit its field of %d.", length, size - 1);
        return false;
    }
    stream.ReadBytes(buffer, static_cast<int32_t>(length) + 1);
    if (buffer[length] != '\0') {
        buffer[0] = '\0';
        LogError(0, "Text without its terminator.");
        return false;
    }
    return !stream.HasError();
}

int32_t ShaderTextBinarySize(const char* text) { return 4 + static_cast<int32_t>(strlen(text)) + 1; }

bool ReadShaderCount(cByteStreamReader& stream, int32_t limit, const char* what, int32_t* count) {
    const uint32_t value = stream.ReadU32();
    *count = 0;
    if (stream.HasError()) return false;
    // Compared unsigned, so a stored -1 reads as 4294967295 and is refused by the limit.
    if (value > static_cast<uint32_t>(limit)) {
        LogError(0, "Count of %s (%u) is above its limit of %d.", what, value, limit);
        return false;
    }
    *count = static_cast<int32_t>(value);
    return true;
}

char* LoadShaderDefinitionText(const char* path) {
    char* text = cFileSystem::LoadTextFile(path, MAP_RENDER_SHADERS, 0, MEM_TEMP, 4);
    if (text == nullptr) LogError(0, "Could not load the shader definition file \"%s\".", path != nullptr ? path : "");
    return text;
}

void FreeShaderDefinitionText(char* text) { delete[] text; }

cShaderParseContext::cShaderParseContext(const char* format, ...) {
    char line[128];
    va_list arguments;
    va_start(arguments, format);
    vsnprintf(line, sizeof(line), format, arguments);
    va_end(arguments);
    // The finished line goes in as an argument of "%s", so a percent sign inside a shader name is
    // not taken as a format again.
    mPushed = PushParseContext(0, "%s", line);
}

cShaderParseContext::~cShaderParseContext() {
    // A push that failed must not be popped, or the line of an enclosing scope would go instead.
    if (mPushed) PopParseContext();
}

static_assert(sizeof(tShaderDefine) == 8, "a define is two tags");
