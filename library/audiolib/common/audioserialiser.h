// The message text form: one writer and reader over characters, used by the message's Describe and
// Serialise, by the play request's Load, by the object loader (mixer file, sound effects, object
// definitions) and by the remote tool link. Every scan of the reader is bounded by the text's length:
// the text need not end in a NUL, and no count read from it sizes an allocation.
#pragma once

#include <cstdint>
#include <initializer_list>

#include "library/systemlib/common/hash.h"
#include "library/systemlib/common/textnode.h"

// The field type letters of the text form: those of message fields, and array, object and untyped.
enum : uint32_t {
    AUDIO_TEXT_TYPE_ARRAY = 'A',
    AUDIO_TEXT_TYPE_OBJECT = 'O',
    AUDIO_TEXT_TYPE_UNTYPED = 'E',
};

// One name of a writer's or reader's name table; the hash is worked out on first use (0: not yet).
struct tAudioTextName {
    uint32_t mHash;
    const char* mName;
};

// A field's key: its hashes and, when known, its text.
struct tAudioKey {
    uint32_t mHash = 0;
    uint32_t mNoCaseHash = 0;
    const char* mText = nullptr;
    int32_t mLength = 0;
};

// A fixed list of key names, hashed once: the key's place in it, -1 for another key.
class cAudioKeyNames {
public:
    cAudioKeyNames(std::initializer_list<const char*> names) {
        for (const char* name : names)
            if (mCount < MAX) mHashes[mCount++] = HashNameNoCase(name);
    }
    int32_t Find(const tAudioKey& key) const {
        for (int32_t i = 0; i < mCount; ++i)
            if (mHashes[i] == key.mNoCaseHash) return i;
        return -1;
    }

private:
    static constexpr int32_t MAX = 8;
    uint32_t mHashes[MAX] = {};
    int32_t mCount = 0;
};

// The interface both directions share. Each operation of the other direction does nothing.
class cAudioMessageSerialiser {
public:
    virtual ~cAudioMessageSerialiser() = default;

    // ---- Writing ----
    virtual void BeginObject(const char* /*className*/, const char* /*objectName*/) {}
    virtual void EndObject() {}
    virtual void BeginField(const tAudioKey& /*key*/, uint32_t /*type*/) {}
    virtual void EndField() {}
    virtual void BeginArray(int32_t /*count*/) {}
    virtual void EndArray() {}
    virtual void WriteInt(int32_t /*value*/) {}
    virtual void WriteFloat(float /*value*/) {}
    virtual void WriteText(const char* /*text*/) {}

    // ---- Reading ----
    virtual bool ReadObjectHeader(cTextSpan* /*className*/, cTextSpan* /*objectName*/) { return false; }
    virtual void EndReading() {}
    // False at the end of the object ("}") or of the text.
    virtual bool ReadNextField(tAudioKey* /*key*/, uint32_t* /*type*/) { return false; }
    virtual bool ReadArrayHeader(uint32_t* /*type*/, int32_t* /*count*/) { return false; }
    virtual bool ReadEndArray() { return false; }
    virtual bool ReadValueText(cTextSpan* /*value*/) { return false; }
    virtual bool ReadBool() { return false; }
    virtual int32_t ReadInt() { return 0; }
    virtual float ReadFloat() { return 0.0f; }
    // A reference "<name>" or a plain value, at most 63 characters and a terminator in out.
    virtual void ReadReference(char (&out)[64]) { out[0] = '\0'; }
    // Skips the block of a field of type 'O' (its name, then "{" to the matching "}").
    virtual bool SkipObject() { return false; }

    virtual int32_t GetReadPosition() const { return 0; }
    virtual const char* GetKindName(uint32_t /*kind*/) { return "NA"; }
};

// Transport escaping of the remote tool link, in place over length characters.
void AudioTextEscape(char* text, int32_t length);
void AudioTextUnescapeFirst(char* text, int32_t length);
void AudioTextUnescapeSecond(char* text, int32_t length);

// The one implementation: a writer over a caller's buffer and its capacity, or a reader over a text and
// its length, each with a name table for the names of keys and kinds.
class cAudioMessageText : public cAudioMessageSerialiser {
public:
    // Child blocks nest at most this deep; deeper text is refused.
    static constexpr int32_t MAX_DEPTH = 16;

    cAudioMessageText(char* buffer, int32_t capacity, tAudioTextName* names, int32_t nameCount);
    cAudioMessageText(const char* text, int32_t length, tAudioTextName* names, int32_t nameCount);

    void BeginObject(const char* className, const char* objectName) override;
    void EndObject() override;
    void BeginField(const tAudioKey& key, uint32_t type) override;
    void EndField() override;
    void BeginArray(int32_t count) override;
    void EndArray() override;
    void WriteInt(int32_t value) override;
    void WriteFloat(float value) override;
    void WriteText(const char* text) override;

    bool ReadObjectHeader(cTextSpan* className, cTextSpan* objectName) override;
    void EndReading() override;
    bool ReadNextField(tAudioKey* key, uint32_t* type) override;
    bool ReadArrayHeader(uint32_t* type, int32_t* count) override;
    bool ReadEndArray() override;
    bool ReadValueText(cTextSpan* value) override;
    bool ReadBool() override;
    int32_t ReadInt() override;
    float ReadFloat() override;
    void ReadReference(char (&out)[64]) override;
    // After a class name: the object's name (bare, or quoted with the quotes removed) and its "{".
    bool ReadBlockStart(cTextSpan* objectName);
    bool SkipObject() override;

    // ---- The definition form, as the object loader reads it ----
    // A block's class name, object name (bare, or quoted with the quotes removed) and "{".
    bool ReadBlockHeader(tAudioKey* classKey, tAudioKey* nameKey);
    // The next entry of a block: 'E' a value (ReadValue follows), 'A' an array (ReadArrayHeader
    // follows), 'O' a child block (the read position is back at its class name, for ReadBlockHeader),
    // 0 the block's end, whose "}" is consumed. A value under a type marker other than "@E:" is read
    // and passed over; a marker of any other letter ends the block, the rest of it skipped.
    uint32_t NextEntry(tAudioKey* key);
    // "[", the count (checked against what is left of the text before it sizes anything), "]", an
    // optional "=", an optional marker, an optional quote and "{". A header that cannot be read refuses
    // the text; false then.
    bool ReadArrayHeader(int32_t* count);
    // One value of an entry or of an array. An entry's value is one token on its key's line (a word, a
    // quoted text without its quotes, or one other character); words joined by commas on that line are
    // one list value ("1, 2, 3"). An array's value must stand directly before its "," (or, the last,
    // its "}"); otherwise the array is broken and false is returned.
    bool ReadValue(cTextSpan* value);
    // The array's "}" (what is left of a broken one passed over); false for a broken array, whose values
    // are not to be used.
    bool FinishArray();

    int32_t GetReadPosition() const override { return mPosition; }
    const char* GetKindName(uint32_t kind) override;

    // The written text's length (the terminator not counted).
    int32_t GetLength() const { return mPosition; }
    // Whether a malformed text (or one nested too deep) stopped the reading.
    bool WasRefused() const { return mRefused; }

private:
    void Put(const char* text, int32_t length);
    void Put(const char* text);
    const char* FindName(uint32_t hash);
    void SkipBlanks();
    bool AtEnd() const { return mPosition >= mSize; }
    char Peek() const { return mPosition < mSize ? mText[mPosition] : '\0'; }
    cTextSpan ReadWord();
    uint32_t ReadTypePrefix();
    void Refuse(const char* what);
    void BreakArray(const char* what);
    // Blanks, then the array's "{": the reader is inside the array; a missing one refuses the text.
    bool OpenArray();
    void SkipRestOfBlock();
    bool ReadEntryValue(cTextSpan* value);
    // Whether the word ending at this position is the key of an entry (an "=" or "[" follows it).
    bool IsKeyAt(int32_t at);

    char* mBuffer = nullptr;      // the writer's buffer
    const char* mText = nullptr;  // the reader's text (the writer's buffer while writing)
    int32_t mSize = 0;            // capacity or length
    int32_t mPosition = 0;
    uint32_t mFieldType = 0;
    int32_t mElement = 0;
    bool mInArray = false;
    bool mOpenQuote = false;  // the value's opening quote was read with its type prefix
    int32_t mDepth = 0;
    int32_t mArrayLeft = 0;     // values still to come in the definition array being read
    bool mArrayBroken = false;  // that array broke a rule of the form: its values are dropped
    bool mRefused = false;
    bool mFull = false;  // a piece did not fit: the writer writes nothing further
    tAudioTextName* mNames;
    int32_t mNameCount;
};
using cAudioMessageWriter = cAudioMessageText;
using cAudioMessageReader = cAudioMessageText;

// Number conversions over a span that need not be terminated (the first 31 characters count).
int32_t AudioTextToInt(const cTextSpan& value);
float AudioTextToFloat(const cTextSpan& value);
bool AudioTextToBool(const cTextSpan& value);

// Hashes of a span that need not be terminated; 0 for an empty one.
uint32_t AudioTextHash(const cTextSpan& span);
uint32_t AudioTextHashNoCase(const cTextSpan& span);
