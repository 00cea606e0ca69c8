// The audio engine's loosely typed value: message fields, request variables, property values and the
// constants of conditions all hold one. Beside it the comparison operators with the crossing operators
// of conditions, the change detector, and the variant map with its engine-wide node pool.
#pragma once

#include <cstdint>

#include "library/audiolib/common/audiopool.h"
#include "library/systemlib/common/math.h"

// One text of at most 63 characters and its terminator.
struct tAudioStringRecord {
    static constexpr int32_t TEXT_SIZE = 64;
    char mText[TEXT_SIZE] = {};
};
using tAudioStringPool = cAudioPool<tAudioStringRecord>;

// The pool that string values take their records from: the message string pool while it exists.
void SetMessageStringPool(tAudioStringPool* pool);
tAudioStringPool* GetMessageStringPool();

enum : uint32_t {
    AUDIO_TYPE_NONE = 0,
    AUDIO_TYPE_INT = 'I',
    AUDIO_TYPE_FLOAT = 'F',
    AUDIO_TYPE_BOOL = 'B',
    AUDIO_TYPE_HASH = 'H',
    AUDIO_TYPE_COORD3 = '3',
    AUDIO_TYPE_STRING = 'S',
    AUDIO_TYPE_OBJECT = 'X',
    AUDIO_TYPE_ANY = 'Y',  // the field finder's wildcard
};

// The comparison operators of conditions.
enum : int32_t {
    AUDIO_COMPARE_EQUAL = 0,
    AUDIO_COMPARE_GREATER = 1,
    AUDIO_COMPARE_LESS = 2,
    AUDIO_COMPARE_GREATER_EQUAL = 3,
    AUDIO_COMPARE_LESS_EQUAL = 4,
    AUDIO_COMPARE_NOT_EQUAL = 5,
    AUDIO_COMPARE_CROSSES_ABOVE = 6,
    AUDIO_COMPARE_CROSSES_BELOW = 7,
};

// The two state bits a condition keeps for the crossing operators.
enum : uint8_t {
    AUDIO_CROSSING_ARMED = 1,
    AUDIO_CROSSING_ABOVE = 2,
};

class cAudioVariant {
public:
    cAudioVariant() {
        for (float& coordinate : mValue.mCoord) coordinate = 0.0f;
        mValue.mObject = nullptr;
    }
    cAudioVariant(const cAudioVariant& other) : cAudioVariant() { Assign(other); }
    cAudioVariant& operator=(const cAudioVariant& other) {
        if (this != &other) Assign(other);
        return *this;
    }
    // Gives a held string back to its pool.
    virtual ~cAudioVariant() { ReleaseString(); }

    static cAudioVariant Int(int32_t value);
    static cAudioVariant Float(float value);
    static cAudioVariant Bool(bool value);
    static cAudioVariant Hash(uint32_t value);
    static cAudioVariant Coord3(const COORD3& value);
    static cAudioVariant String(const char* text);
    static cAudioVariant Object(void* pointer);

    uint32_t GetType() const { return mType; }

    // Storing a value gives a held string back first. A string stored over a string is written in
    // place; a new one takes a record, and without one the value is a string without text.
    void SetInt(int32_t value);
    void SetFloat(float value);
    void SetBool(bool value);
    void SetHash(uint32_t value);
    void SetCoord3(const COORD3& value);
    void SetString(const char* text);
    void SetObject(void* pointer);
    void Clear();  // empty, its string given back

    // Conversions by the value's own type; none fails and none is undefined.
    int32_t AsInt() const;
    float AsFloat() const;
    bool AsBool() const;
    uint32_t AsHash() const;
    COORD3 AsVector() const;
    // The text of a string value with its record; null otherwise.
    const char* GetText() const;
    bool HasStringRecord() const { return mType == AUDIO_TYPE_STRING && mValue.mString != nullptr; }
    // The pointer of an object value; null otherwise.
    void* GetObject() const { return mType == AUDIO_TYPE_OBJECT ? mValue.mObject : nullptr; }

    // Copies another value in: its type, and for a string a record of its own with the same text.
    void Assign(const cAudioVariant& other);
    // This value's type with the other converted to it; a copy of this for types without arithmetic.
    cAudioVariant Add(const cAudioVariant& other) const;
    cAudioVariant Subtract(const cAudioVariant& other) const;

    // This value against a constant under an operator (0 to 7). The crossing operators read and write
    // the condition's state bits; without them they are false.
    bool Compare(int32_t op, const cAudioVariant& constant, uint8_t* crossingState = nullptr) const;

    // Gives a held string record back to the string pool and leaves the value a string without text.
    void ReleaseString();

    // Float to integer as the value's conversions do it: towards zero, NaN 0, beyond the range the
    // nearest 32-bit value.
    static int32_t SafeTruncate(float value);

protected:
    union tValue {
        int32_t mInt;
        float mFloat;
        uint8_t mBool;
        uint32_t mHash;
        float mCoord[3];
        tAudioStringRecord* mString;
        void* mObject;
    };

    uint32_t mType = AUDIO_TYPE_NONE;
    tValue mValue;
};

// Whether a value has moved far enough from the one stored last to count as a change.
class cAudioChangeDetector {
public:
    explicit cAudioChangeDetector(float threshold = 0.0f) : mThreshold(threshold) {}
    bool IsChanged(const cAudioVariant& value) const;
    // Stores the value when it changed; true when it did.
    bool Update(const cAudioVariant& value);
    void SetThreshold(float threshold) { mThreshold = threshold; }
    void Reset() {
        mStored.Clear();
        mHasValue = false;
    }

private:
    cAudioVariant mStored;
    float mThreshold;
    bool mHasValue = false;
};

// A node of a variant map: the layout of a message field, a value with its link and key.
class cAudioField : public cAudioVariant {
public:
    cAudioField* mNext = nullptr;
    uint32_t mKey = 0;
};
using tAudioFieldPool = cAudioPool<cAudioField>;

// The engine-wide node pool of every variant map; one eighth of the message field count.
bool CreateVariantMapNodePool(int32_t count, int32_t heap);
void DestroyVariantMapNodePool();
tAudioFieldPool* GetVariantMapNodePool();

// A small keyed list of values. It belongs to one thread at a time; only the node pool is shared.
class cAudioVariantMap {
public:
    cAudioVariantMap() = default;
    ~cAudioVariantMap() { Clear(); }
    cAudioVariantMap(const cAudioVariantMap&) = delete;
    cAudioVariantMap& operator=(const cAudioVariantMap&) = delete;

    // True when the key's value changed; a new key goes first. False when no node can be had.
    bool Set(uint32_t key, const cAudioVariant& value);
    bool Get(uint32_t key, cAudioVariant& out) const;
    bool Has(uint32_t key) const { return FindNode(key) != nullptr; }
    int32_t Count() const;
    // The n-th node in list order.
    bool GetAt(int32_t index, uint32_t* key, cAudioVariant* value) const;
    // A copy of the key's value, or the empty value.
    cAudioVariant Value(uint32_t key) const;
    // The pointer of the key's object value; null for other types or when absent.
    void* FindObject(uint32_t key) const;
    void Remove(uint32_t key);
    // Removes every node equal (operator 0) to the value; how many went.
    int32_t RemoveEqual(const cAudioVariant& value);
    void Clear();
    // Clears, then one node per source node, each put first: the copy holds them in reverse order.
    void CopyFrom(const cAudioVariantMap& other);

private:
    cAudioField* FindNode(uint32_t key) const;
    static void ReleaseNode(cAudioField* node);

    cAudioField* mFirst = nullptr;
};
