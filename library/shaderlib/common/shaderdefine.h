// What every text of the shader library shares: the string pool that turns names into tags, the
// preprocessor defines, the keyword tokenizer, the separators and the texts of the binary forms.
// These texts are read by the shader builder only; the game reads compiled shader archives.
#pragma once

#include <cstddef>
#include <cstdint>

class cByteStreamReader;
class cByteStreamWriter;

// Every name, file name, option and define value is kept as a tag: the HashDataCrc of its text,
// whose text the library's string pool gives back.
uint32_t ShaderLibAddString(const char* text, int32_t length);
uint32_t ShaderLibAddString(const char* text);
// The text of a tag; logs "TAG Lookup Failed" and asserts when the pool does not hold it.
const char* ShaderLibGetString(uint32_t tag);
// Frees the pool ("ShaderLibStringHashListData"); the next tag made creates it again.
void ShutdownShaderLibStrings();

constexpr int32_t MAX_SHADER_DEFINES = 32;

struct tShaderDefine {
    uint32_t mName = 0;
    uint32_t mValue = 0;  // the tag of the empty text when the define has no value
};

class cShaderDefineList {
public:
    int32_t GetCount() const { return mCount; }
    const tShaderDefine& Get(int32_t index) const { return mDefines[index]; }
    tShaderDefine& Get(int32_t index) { return mDefines[index]; }
    void Clear() { mCount = 0; }
    // False, and nothing stored, when the list is full.
    bool Append(const tShaderDefine& define);
    // Appends the other list's defines; false (reported) when they do not fit.
    bool AppendAll(const cShaderDefineList& other);
    // The index of the define whose name text equals the characters exactly, or -1.
    int32_t FindByName(const char* name, int32_t length) const;
    // Ascending by each define's key (the CRC of its name tag and value tag).
    void SortByKey();

    void Write(cByteStreamWriter& stream) const;
    bool Read(cByteStreamReader& stream);
    int32_t GetBinarySize() const { return 4 + 8 * mCount; }
    // Chains ComputeCrcBits over the count (when withCount), then each name tag and value tag.
    uint32_t Hash(uint32_t seed, bool withCount) const;

private:
    int32_t mCount = 0;
    tShaderDefine mDefines[MAX_SHADER_DEFINES];
};

// The sort key of a define.
uint32_t ShaderDefineKey(const tShaderDefine& define);

// The CRC of the library's hashes over one 32-bit value, least significant byte first.
uint32_t ShaderHashWord(uint32_t crc, uint32_t value);
uint32_t ShaderHashBytes(uint32_t crc, const void* data, size_t size);

// The keyword tokenizer. Skips blanks and "//" comment lines, then the first keyword of the table
// that begins the text (ignoring case, whatever follows it) wins: the cursor moves past it and the
// blanks after it. No match reports the format (given the text at the cursor) unless it is null,
// leaves the cursor and gives count. A null cursor gives count at once.
// keywordEnd, when given, receives the position right after the keyword (before the blanks).
int32_t GetNextKeyword(const char** cursor, const char* const* keywords, int32_t count, const char* noMatchFormat,
                       const char** keywordEnd = nullptr);

// Blanks, the one character the text holds there (an "=" or "{") and blanks again. At the end of the
// text nothing is skipped and the construct fails (reported).
bool SkipSeparator(const char** cursor);
// Blanks and whole "//" comment lines.
const char* SkipBlanksAndComments(const char* text);
// Past the end of the line and the blanks after it.
const char* SkipRestOfLine(const char* text);
// The next token (system library rules), cut to size - 1 characters; the cursor moves past it.
// Returns the token's full length.
int32_t ReadTokenText(const char** cursor, char* buffer, int32_t size);
// The characters up to (not including) the first of the stop set, a blank when stopAtBlank, or the
// end of the text, cut to size - 1; the cursor moves past all of them.
int32_t ReadTextUntil(const char** cursor, char* buffer, int32_t size, const char* stopSet, bool stopAtBlank);
// The index of the first word of the list that begins the text (ignoring case), the cursor moving
// past it; -1 and the cursor unmoved without one. With wholeWord a word that ends in a letter does
// not match when the text goes on with a letter.
int32_t MatchWord(const char** cursor, const char* const* words, int32_t count, bool wholeWord);
// A digit at the cursor, consumed; -1 and nothing consumed otherwise.
int32_t ReadDigit(const char** cursor);

// A define list after its "{": entries of a name and an optional "=" and value until "}" or the end
// of the text; the "}" and the blanks after it are consumed. With replaceSameName an entry whose name
// text is already in the list overwrites that define. A 33rd define fails the list.
bool ReadDefineList(const char** cursor, cShaderDefineList& list, bool replaceSameName);

// Texts of the binary forms: a 32-bit length, the characters and a terminator.
void WriteShaderText(cByteStreamWriter& stream, const char* text);
// False for a text that does not fit the buffer (size - 1 characters) or is not terminated.
bool ReadShaderText(cByteStreamReader& stream, char* buffer, int32_t size);
int32_t ShaderTextBinarySize(const char* text);
// A count of the binary forms, which must lie in 0..limit; reports otherwise.
bool ReadShaderCount(cByteStreamReader& stream, int32_t limit, const char* what, int32_t* count);

// A definition file through the file system's text loader (terminated, a short-lived block of the
// shader pool), or null, reported; freed with FreeShaderDefinitionText.
char* LoadShaderDefinitionText(const char* path);
void FreeShaderDefinitionText(char* text);

// A parse context line for the length of a scope.
class cShaderParseContext {
public:
    explicit cShaderParseContext(const char* format, ...) __attribute__((format(printf, 2, 3)));
    ~cShaderParseContext();
    cShaderParseContext(const cShaderParseContext&) = delete;
    cShaderParseContext& operator=(const cShaderParseContext&) = delete;

private:
    bool mPushed;
};

// Copies at most size - 1 characters and terminates.
void ShaderCopyText(char* destination, int32_t size, const char* source, int32_t length);
