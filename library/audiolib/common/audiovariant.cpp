// Variant values, their comparisons and the variant map.
#include "library/audiolib/common/audiovariant.h"

#include <atomic>
#include <cmath>
#include <cstring>

#include "library/audiolib/common/audiolog.h"
#include "library/systemlib/common/hash.h"

namespace {
// String records come from this one pool for every variant. The pointer is atomic, so a thread may
// load it while another installs a pool.
std::atomic<tAudioStringPool*> gMessageStringPool{nullptr};
// Entries of all variant maps come from this pool. The pointer is a plain one, so creating and
// destroying the pool must not overlap with map use on other threads.
tAudioFieldPool* gVariantMapNodes = nullptr;

float LengthSquared(const COORD3& v) { return v.x * v.x + v.y * v.y + v.z * v.z; }

// The target must hold TEXT_SIZE bytes. Longer text is cut to TEXT_SIZE - 1 bytes so that the
// terminator fits, and a null text becomes an empty one.
void CopyText(char* target, const char* text) {
    const size_t length = text != nullptr ? strnlen(text, tAudioStringRecord::TEXT_SIZE - 1) : 0;
    if (length > 0) std::memcpy(target, text, length);
    target[length] = '\0';
}

// Byte by byte over the value's text: the first differing byte decides, a constant that ends first
// puts the value after it, and a value that is the start of a longer constant counts as after it.
int32_t OrderTexts(const char* value, const char* constant) {
    size_t i = 0;
    for (; value[i] != '\0'; ++i) {
        if (constant[i] == '\0') return 1;
        // Compared as unsigned, so bytes from 0x80 up sort after ASCII whether or not the
        // platform's char is signed.
        const unsigned char a = static_cast<unsigned char>(value[i]);
        const unsigned char b = static_cast<unsigned char>(constant[i]);
        if (a != b) return a < b ? -1 : 1;
    }
    return constant[i] != '\0' ? 1 : 0;
}
}  // namespace

// The release store pairs with the acquire load in GetMessageStringPool: a thread that sees the
// pointer also sees the pool as it was set up before this call. Records go back to whichever pool
// is installed when they are released, so the pool should not be swapped while variants still hold
// text.
void SetMessageStringPool(tAudioStringPool* pool) { gMessageStringPool.store(pool, std::memory_order_release); }

tAudioStringPool* GetMessageStringPool() { return gMessageStringPool.load(std::memory_order_acquire); }

// Drops the fraction towards zero (2.9 gives 2, -2.9 gives -2), turns NaN into 0 and clamps what
// does not fit, because converting an out-of-range float to an integer is undefined.
int32_t cAudioVariant::SafeTruncate(float value) {
    if (std::isnan(value)) return 0;
    // As a float this constant rounds up to 2147483648, the first value that no longer fits. The
    // next float below it, 2147483520, still converts normally.
    if (value >= 2147483647.0f) return INT32_MAX;
    if (value <= -2147483648.0f) return INT32_MIN;
    return static_cast<int32_t>(value);
}

cAudioVariant cAudioVariant::Int(int32_t value) {
    cAudioVariant v;
    v.SetInt(value);
    return v;
}
cAudioVariant cAudioVariant::Float(float value) {
    cAudioVariant v;
    v.SetFloat(value);
    return v;
}
cAudioVariant cAudioVariant::Bool(bool value) {
    cAudioVariant v;
    v.SetBool(value);
    return v;
}
cAudioVariant cAudioVariant::Hash(uint32_t value) {
    cAudioVariant v;
    v.SetHash(value);
    return v;
}
cAudioVariant cAudioVariant::Coord3(const COORD3& value) {
    cAudioVariant v;
    v.SetCoord3(value);
    return v;
}
// Needs a record from the string pool. Without one the result is still of string kind, but GetText
// gives null.
cAudioVariant cAudioVariant::String(const char* text) {
    cAudioVariant v;
    v.SetString(text);
    return v;
}
cAudioVariant cAudioVariant::Object(void* pointer) {
    cAudioVariant v;
    v.SetObject(pointer);
    return v;
}

// Only a string kind with a record has anything to give back. The text is emptied before Free,
// since afterwards the record may belong to someone else, and the pointer is nulled so that a
// second call does nothing.
void cAudioVariant::ReleaseString() {
    if (mType != AUDIO_TYPE_STRING || mValue.mString == nullptr) return;
    mValue.mString->mText[0] = '\0';
    if (tAudioStringPool* pool = GetMessageStringPool()) pool->Free(mValue.mString);
    mValue.mString = nullptr;
}

// The string must be released first: that step relies on the type and the pointer, which the next
// two lines wipe. Zeroing the whole union leaves no bytes of a wider value behind a narrower one.
void cAudioVariant::Clear() {
    ReleaseString();
    mType = AUDIO_TYPE_NONE;
    std::memset(&mValue, 0, sizeof(mValue));
}

// Like the other setters for plain values, this clears first, so a string record held until now
// returns to the pool before the union is overwritten.
void cAudioVariant::SetInt(int32_t value) {
    Clear();
    mType = AUDIO_TYPE_INT;
    mValue.mInt = value;
}

void cAudioVariant::SetFloat(float value) {
    Clear();
    mType = AUDIO_TYPE_FLOAT;
    mValue.mFloat = value;
}

void cAudioVariant::SetBool(bool value) {
    Clear();
    mType = AUDIO_TYPE_BOOL;
    mValue.mBool = value ? 1 : 0;
}

void cAudioVariant::SetHash(uint32_t value) {
    Clear();
    mType = AUDIO_TYPE_HASH;
    mValue.mHash = value;
}

void cAudioVariant::SetCoord3(const COORD3& value) {
    Clear();
    mType = AUDIO_TYPE_COORD3;
    mValue.mCoord[0] = value.x;
    mValue.mCoord[1] = value.y;
    mValue.mCoord[2] = value.z;
}

// Only the pointer is kept. Clear does not free the object, so its lifetime stays with the caller.
void cAudioVariant::SetObject(void* pointer) {
    Clear();
    mType = AUDIO_TYPE_OBJECT;
    mValue.mObject = pointer;
}

void cAudioVariant::SetString(const char* text) {
    // A variant that already owns a record keeps it and is overwritten in place, which costs no
    // pool access and cannot fail. Otherwise a new record is drawn.
    if (mType != AUDIO_TYPE_STRING || mValue.mString == nullptr) {
        Clear();
        mType = AUDIO_TYPE_STRING;
        tAudioStringPool* pool = GetMessageStringPool();
        mValue.mString = pool != nullptr ? pool->Allocate() : nullptr;
        // With no pool or no free record the variant stays a string without text. The next
        // SetString sees the null record and tries to allocate again.
        if (mValue.mString == nullptr) return;
    }
    CopyText(mValue.mString->mText, text);
}

// A vector converts by its length, so (3, 4, 0) gives 5. Strings, objects and empty variants give
// 0.
int32_t cAudioVariant::AsInt() const {
    switch (mType) {
        case AUDIO_TYPE_INT: return mValue.mInt;
        case AUDIO_TYPE_HASH: return static_cast<int32_t>(mValue.mHash);
        case AUDIO_TYPE_FLOAT: return SafeTruncate(mValue.mFloat);
        case AUDIO_TYPE_BOOL: return mValue.mBool ? 1 : 0;
        case AUDIO_TYPE_COORD3: return SafeTruncate(std::sqrt(LengthSquared(AsVector())));
        default: return 0;
    }
}

// Follows the same rules as AsInt, except that a hash has no numeric reading here and gives 0.
float cAudioVariant::AsFloat() const {
    switch (mType) {
        case AUDIO_TYPE_FLOAT: return mValue.mFloat;
        case AUDIO_TYPE_INT: return static_cast<float>(mValue.mInt);
        case AUDIO_TYPE_BOOL: return mValue.mBool ? 1.0f : 0.0f;
        case AUDIO_TYPE_COORD3: return std::sqrt(LengthSquared(AsVector()));
        default: return 0.0f;
    }
}

// A string is false whatever its text, and so is an object, even with a non-null pointer.
bool cAudioVariant::AsBool() const {
    switch (mType) {
        case AUDIO_TYPE_BOOL: return mValue.mBool != 0;
        case AUDIO_TYPE_FLOAT: return mValue.mFloat != 0.0f;
        case AUDIO_TYPE_INT: return mValue.mInt != 0;
        case AUDIO_TYPE_HASH: return mValue.mHash != 0;
        case AUDIO_TYPE_COORD3: return mValue.mCoord[0] != 0.0f || mValue.mCoord[1] != 0.0f || mValue.mCoord[2] != 0.0f;
        default: return false;
    }
}

// A string is hashed from its text on each call, which lets a hash value be compared with a name.
// A float, a boolean or a vector gives 0.
uint32_t cAudioVariant::AsHash() const {
    switch (mType) {
        case AUDIO_TYPE_HASH: return mValue.mHash;
        case AUDIO_TYPE_INT: return static_cast<uint32_t>(mValue.mInt);
        case AUDIO_TYPE_STRING: return mValue.mString != nullptr ? HashName(mValue.mString->mText) : 0;
        default: return 0;
    }
}

// A number goes into x alone, so 5 becomes (5, 0, 0). Booleans and hashes give the zero vector.
COORD3 cAudioVariant::AsVector() const {
    switch (mType) {
        case AUDIO_TYPE_COORD3: return COORD3(mValue.mCoord[0], mValue.mCoord[1], mValue.mCoord[2]);
        case AUDIO_TYPE_FLOAT: return COORD3(mValue.mFloat, 0.0f, 0.0f);
        case AUDIO_TYPE_INT: return COORD3(static_cast<float>(mValue.mInt), 0.0f, 0.0f);
        default: return COORD3(0.0f, 0.0f, 0.0f);
    }
}

const char* cAudioVariant::GetText() const {
    return mType == AUDIO_TYPE_STRING && mValue.mString != nullptr ? mValue.mString->mText : nullptr;
}

// Copies by kind through the setters, so a string gets a record of its own and the two variants
// never share one. Self-assignment must leave early, as a setter would clear the value it is about
// to read.
void cAudioVariant::Assign(const cAudioVariant& other) {
    if (this == &other) return;
    switch (other.mType) {
        case AUDIO_TYPE_STRING:
            // A string over a string writes its record in place; a source without text gives an empty text.
            SetString(other.GetText() != nullptr ? other.GetText() : "");
            return;
        case AUDIO_TYPE_INT: SetInt(other.mValue.mInt); return;
        case AUDIO_TYPE_FLOAT: SetFloat(other.mValue.mFloat); return;
        case AUDIO_TYPE_BOOL: SetBool(other.mValue.mBool != 0); return;
        case AUDIO_TYPE_HASH: SetHash(other.mValue.mHash); return;
        case AUDIO_TYPE_COORD3: SetCoord3(other.AsVector()); return;
        case AUDIO_TYPE_OBJECT: SetObject(other.mValue.mObject); return;
        // An empty source leaves an empty target: the type is carried over and the value stays
        // zeroed.
        default:
            Clear();
            mType = other.mType;
            return;
    }
}

// The left operand decides the kind of the result and the right one is converted to it: Int(5)
// plus Float(2.7) is Int(7), while Float(2.7) plus Int(5) is Float(7.7). Kinds without arithmetic
// return the left operand unchanged.
cAudioVariant cAudioVariant::Add(const cAudioVariant& other) const {
    switch (mType) {
        case AUDIO_TYPE_COORD3: return Coord3(AsVector() + other.AsVector());
        case AUDIO_TYPE_FLOAT: return Float(mValue.mFloat + other.AsFloat());
        case AUDIO_TYPE_INT:
            // Added as unsigned because signed overflow is undefined. INT32_MAX plus 1 wraps to
            // INT32_MIN.
            return Int(static_cast<int32_t>(static_cast<uint32_t>(mValue.mInt) + static_cast<uint32_t>(other.AsInt())));
        default: return *this;
    }
}

cAudioVariant cAudioVariant::Subtract(const cAudioVariant& other) const {
    switch (mType) {
        case AUDIO_TYPE_COORD3: {
            const COORD3 a = AsVector(), b = other.AsVector();
            return Coord3(COORD3(a.x - b.x, a.y - b.y, a.z - b.z));
        }
        case AUDIO_TYPE_FLOAT: return Float(mValue.mFloat - other.AsFloat());
        case AUDIO_TYPE_INT:
            return Int(static_cast<int32_t>(static_cast<uint32_t>(mValue.mInt) - static_cast<uint32_t>(other.AsInt())));
        default: return *this;
    }
}

// Tests this value against a constant converted to this value's kind, so swapping the two can
// change the answer: Int(3) equals Float(3.7), which truncates to 3, but Float(3.7) does not equal
// Int(3). An operator that a kind does not support gives false. The two crossing operators also
// need state that the caller keeps from call to call.
bool cAudioVariant::Compare(int32_t op, const cAudioVariant& constant, uint8_t* crossingState) const {
    if (op == AUDIO_COMPARE_CROSSES_ABOVE || op == AUDIO_COMPARE_CROSSES_BELOW) {
        if (crossingState == nullptr) return false;
        uint8_t& state = *crossingState;
        // Fires once on the way up. With a constant of 10 and a cleared state, the values 8, 12,
        // 15, 10, 11 give false, true, false, false, true: 15 is held back by the ABOVE bit, and
        // 10, not being greater, clears it again.
        if (op == AUDIO_COMPARE_CROSSES_ABOVE) {
            if (!Compare(AUDIO_COMPARE_GREATER, constant)) {
                state &= static_cast<uint8_t>(~(AUDIO_CROSSING_ABOVE | AUDIO_CROSSING_ARMED));
                return false;
            }
            // A set ARMED bit lets a value above the constant fire even though ABOVE is already
            // set. Firing uses the bit up.
            if ((state & AUDIO_CROSSING_ABOVE) && !(state & AUDIO_CROSSING_ARMED)) return false;
            state = static_cast<uint8_t>((state | AUDIO_CROSSING_ABOVE) & ~AUDIO_CROSSING_ARMED);
            return true;
        }
        // Fires once on the way down, and only if an earlier call left ABOVE or ARMED set. With a
        // constant of 10 and a cleared state, 8, 12, 7, 6 give false, false, true, false.
        if (Compare(AUDIO_COMPARE_LESS, constant)) {
            if (state & (AUDIO_CROSSING_ABOVE | AUDIO_CROSSING_ARMED)) {
                state &= static_cast<uint8_t>(~(AUDIO_CROSSING_ABOVE | AUDIO_CROSSING_ARMED));
                return true;
            }
            return false;
        }
        // A value equal to the constant also lands here and counts as above, so the next smaller
        // one fires.
        state = static_cast<uint8_t>((state | AUDIO_CROSSING_ABOVE) & ~AUDIO_CROSSING_ARMED);
        return false;
    }

    switch (mType) {
        case AUDIO_TYPE_FLOAT: {
            const float v = mValue.mFloat, c = constant.AsFloat();
            switch (op) {
                // The tolerance matters only next to zero; at ordinary magnitudes two different
                // floats lie further apart than this.
                case AUDIO_COMPARE_EQUAL: return std::fabs(c - v) < 1e-20f;
                case AUDIO_COMPARE_GREATER: return v > c;
                case AUDIO_COMPARE_LESS: return v < c;
                case AUDIO_COMPARE_GREATER_EQUAL: return v >= c;
                case AUDIO_COMPARE_LESS_EQUAL: return v <= c;
                // Written as the negation of the equality test so that a NaN on either side counts
                // as not equal.
                case AUDIO_COMPARE_NOT_EQUAL: return !(std::fabs(c - v) < 1e-20f);
                default: return false;
            }
        }
        case AUDIO_TYPE_INT: {
            const int32_t v = mValue.mInt, c = constant.AsInt();
            switch (op) {
                case AUDIO_COMPARE_EQUAL: return v == c;
                case AUDIO_COMPARE_GREATER: return v > c;
                case AUDIO_COMPARE_LESS: return v < c;
                case AUDIO_COMPARE_GREATER_EQUAL: return v >= c;
                case AUDIO_COMPARE_LESS_EQUAL: return v <= c;
                case AUDIO_COMPARE_NOT_EQUAL: return v != c;
                default: return false;
            }
        }
        case AUDIO_TYPE_COORD3: {
            const COORD3 v = AsVector(), c = constant.AsVector();
            // Equality goes by component but order goes by length, squared to save the roots. (3,
            // 0, 0) and (0, 3, 0) are therefore not equal, neither is greater or less, and both
            // GREATER_EQUAL and LESS_EQUAL hold.
            const bool same = v.x == c.x && v.y == c.y && v.z == c.z;
            const float lv = LengthSquared(v), lc = LengthSquared(c);
            switch (op) {
                case AUDIO_COMPARE_EQUAL: return same;
                case AUDIO_COMPARE_GREATER: return lv > lc;
                case AUDIO_COMPARE_LESS: return lv < lc;
                case AUDIO_COMPARE_GREATER_EQUAL: return lv >= lc;
                case AUDIO_COMPARE_LESS_EQUAL: return lv <= lc;
                case AUDIO_COMPARE_NOT_EQUAL: return !same;
                default: return false;
            }
        }
        // False orders before true, so GREATER holds only for true against false.
        case AUDIO_TYPE_BOOL: {
            const bool v = mValue.mBool != 0, c = constant.AsBool();
            switch (op) {
                case AUDIO_COMPARE_EQUAL: return v == c;
                case AUDIO_COMPARE_GREATER: return v && !c;
                case AUDIO_COMPARE_LESS: return !v && c;
                case AUDIO_COMPARE_GREATER_EQUAL: return v || !c;
                case AUDIO_COMPARE_LESS_EQUAL: return !v || c;
                case AUDIO_COMPARE_NOT_EQUAL: return v != c;
                default: return false;
            }
        }
        case AUDIO_TYPE_STRING: {
            const char* v = GetText();
            const char* c = constant.GetText();
            // Without text on both sides no operator holds, not even NOT_EQUAL. This is also what
            // a constant of another kind leads to, since its GetText is null.
            if (v == nullptr || c == nullptr) return false;
            switch (op) {
                case AUDIO_COMPARE_EQUAL: return std::strcmp(v, c) == 0;
                case AUDIO_COMPARE_NOT_EQUAL: return std::strcmp(v, c) != 0;
                case AUDIO_COMPARE_GREATER: return OrderTexts(v, c) > 0;
                case AUDIO_COMPARE_LESS: return OrderTexts(v, c) < 0;
                case AUDIO_COMPARE_GREATER_EQUAL: return OrderTexts(v, c) >= 0;
                case AUDIO_COMPARE_LESS_EQUAL: return OrderTexts(v, c) <= 0;
                default: return false;
            }
        }
        // Hashes have no order. A string constant is hashed by AsHash first, so a hash value can
        // be tested against a name.
        case AUDIO_TYPE_HASH:
            if (op == AUDIO_COMPARE_EQUAL) return mValue.mHash == constant.AsHash();
            if (op == AUDIO_COMPARE_NOT_EQUAL) return mValue.mHash != constant.AsHash();
            return false;
        case AUDIO_TYPE_OBJECT: {
            // Against a constant that is not an object the test becomes a null check: EQUAL holds
            // for a null pointer and NOT_EQUAL for any other.
            const bool objectConstant = constant.mType == AUDIO_TYPE_OBJECT;
            if (op == AUDIO_COMPARE_EQUAL)
                return objectConstant ? mValue.mObject == constant.mValue.mObject : mValue.mObject == nullptr;
            if (op == AUDIO_COMPARE_NOT_EQUAL)
                return objectConstant ? mValue.mObject != constant.mValue.mObject : mValue.mObject != nullptr;
            return false;
        }
        default: return false;
    }
}

// The first value and a change of kind always count as changed. Numbers and vectors must differ
// from the stored value by at least the threshold, the limit itself included, so a threshold of 0
// reports even an identical value.
bool cAudioChangeDetector::IsChanged(const cAudioVariant& value) const {
    if (!mHasValue || value.GetType() != mStored.GetType()) return true;
    switch (value.GetType()) {
        case AUDIO_TYPE_COORD3: {
            const COORD3 a = value.AsVector(), b = mStored.AsVector();
            const COORD3 d(a.x - b.x, a.y - b.y, a.z - b.z);
            // Squared distance against squared threshold avoids a square root.
            return LengthSquared(d) >= mThreshold * mThreshold;
        }
        case AUDIO_TYPE_FLOAT: return std::fabs(value.AsFloat() - mStored.AsFloat()) >= mThreshold;
        case AUDIO_TYPE_INT: {
            // Widened to 64 bits because the distance between two 32-bit values can exceed 32
            // signed bits, as between INT32_MIN and INT32_MAX.
            const int64_t difference = static_cast<int64_t>(value.AsInt()) - static_cast<int64_t>(mStored.AsInt());
            return (difference < 0 ? -difference : difference) >= cAudioVariant::SafeTruncate(mThreshold);
        }
        default: return value.Compare(AUDIO_COMPARE_NOT_EQUAL, mStored);
    }
}

// The stored value moves only when a change is reported, so slow drift adds up instead of being
// lost. With a threshold of 1, the floats 0, 0.6, 1.2 give true, false, true, because 1.2 is still
// measured against 0.
bool cAudioChangeDetector::Update(const cAudioVariant& value) {
    if (!IsChanged(value)) return false;
    mStored = value;
    mHasValue = true;
    return true;
}

// ---- The variant map ----

bool CreateVariantMapNodePool(int32_t count, int32_t heap) {
    // A repeated call succeeds and keeps the existing pool, whatever count it asks for.
    if (gVariantMapNodes != nullptr) return true;
    gVariantMapNodes = new (MAP_AUDIO, heap, MEM_PERM) tAudioFieldPool;
    if (gVariantMapNodes == nullptr) return false;
    if (!gVariantMapNodes->Create(count, MAP_AUDIO, heap, MEM_PERM)) {
        // A pool that could not be filled is removed again, so the pointer is non-null only for a
        // usable pool and a later call can retry.
        delete gVariantMapNodes;
        gVariantMapNodes = nullptr;
        return false;
    }
    return true;
}

// Maps must be cleared before this, because cAudioVariantMap::Clear does nothing once the pool is
// gone.
void DestroyVariantMapNodePool() {
    delete gVariantMapNodes;
    gVariantMapNodes = nullptr;
}

tAudioFieldPool* GetVariantMapNodePool() { return gVariantMapNodes; }

// A linear walk from the newest entry, so lookups cost time in proportion to the size of the map.
cAudioField* cAudioVariantMap::FindNode(uint32_t key) const {
    for (cAudioField* node = mFirst; node != nullptr; node = node->mNext)
        if (node->mKey == key) return node;
    return nullptr;
}

// The node must already be unlinked, since its link is wiped here. Clearing it before Free returns
// the string record it may hold, which would otherwise stay with an unused node.
void cAudioVariantMap::ReleaseNode(cAudioField* node) {
    node->Clear();
    node->mNext = nullptr;
    node->mKey = 0;
    if (gVariantMapNodes != nullptr) gVariantMapNodes->Free(node);
}

// Returns true only if something was written. An existing entry is compared by its own kind and
// left alone when no difference is reported. Looking the key up first keeps keys unique, which
// Remove relies on when it stops at the first match.
bool cAudioVariantMap::Set(uint32_t key, const cAudioVariant& value) {
    if (cAudioField* node = FindNode(key)) {
        if (!node->Compare(AUDIO_COMPARE_NOT_EQUAL, value)) return false;
        node->Assign(value);
        return true;
    }
    cAudioField* node = gVariantMapNodes != nullptr ? gVariantMapNodes->Allocate() : nullptr;
    if (node == nullptr) {
        AudioLibLog(AUDIOLOG_GENERAL, AUDIOLOG_ERROR, "Out of Variant Map Nodes! Increase pool size.");
        return false;
    }
    node->mKey = key;
    node->Assign(value);
    // New entries go to the front, so the list runs from newest to oldest.
    node->mNext = mFirst;
    mFirst = node;
    return true;
}

// A missing key leaves the output untouched. Assign gives the caller its own copy of a text, which
// stays valid after the entry changes or goes.
bool cAudioVariantMap::Get(uint32_t key, cAudioVariant& out) const {
    const cAudioField* node = FindNode(key);
    if (node == nullptr) return false;
    out.Assign(*node);
    return true;
}

int32_t cAudioVariantMap::Count() const {
    int32_t count = 0;
    for (const cAudioField* node = mFirst; node != nullptr; node = node->mNext) ++count;
    return count;
}

// Index 0 is the newest entry, and adding a key shifts the others up by one, so indices hold only
// while the map is unchanged. A negative index or one past the end returns false and writes
// nothing. Either output may be null.
bool cAudioVariantMap::GetAt(int32_t index, uint32_t* key, cAudioVariant* value) const {
    int32_t at = 0;
    for (const cAudioField* node = mFirst; node != nullptr; node = node->mNext, ++at) {
        if (at != index) continue;
        if (key != nullptr) *key = node->mKey;
        if (value != nullptr) value->Assign(*node);
        return true;
    }
    return false;
}

// A missing key gives a default variant. Use Get where absence has to be told apart from a stored
// value.
cAudioVariant cAudioVariantMap::Value(uint32_t key) const {
    cAudioVariant value;
    if (const cAudioField* node = FindNode(key)) value.Assign(*node);
    return value;
}

void* cAudioVariantMap::FindObject(uint32_t key) const {
    const cAudioField* node = FindNode(key);
    return node != nullptr ? node->GetObject() : nullptr;
}

void cAudioVariantMap::Remove(uint32_t key) {
    // Walks the links rather than the nodes, so the first entry is unlinked in the same way as one
    // in the middle.
    for (cAudioField** link = &mFirst; *link != nullptr; link = &(*link)->mNext) {
        cAudioField* node = *link;
        if (node->mKey != key) continue;
        *link = node->mNext;
        ReleaseNode(node);
        return;
    }
}

// Each entry compares by its own kind, so one value can match entries of several kinds: Int(0)
// removes Float(0), false, a zero vector and null objects alike.
int32_t cAudioVariantMap::RemoveEqual(const cAudioVariant& value) {
    int32_t removed = 0;
    for (cAudioField** link = &mFirst; *link != nullptr;) {
        cAudioField* node = *link;
        if (!node->Compare(AUDIO_COMPARE_EQUAL, value)) {
            // The link advances only past an entry that stays. After a removal it already points
            // at the next entry, so neighbouring matches are both caught.
            link = &node->mNext;
            continue;
        }
        *link = node->mNext;
        ReleaseNode(node);
        ++removed;
    }
    return removed;
}

void cAudioVariantMap::Clear() {
    // Without the pool the nodes cannot be given back, so the list is left as it is.
    if (gVariantMapNodes == nullptr) return;
    while (mFirst != nullptr) {
        cAudioField* node = mFirst;
        // The head moves on before the release, because ReleaseNode wipes the node's link.
        mFirst = node->mNext;
        ReleaseNode(node);
    }
}

// Replaces the contents with copies in nodes of this map's own. Copying a map onto itself has to
// stop here, as Clear would empty the source.
void cAudioVariantMap::CopyFrom(const cAudioVariantMap& other) {
    if (&other == this) return;
    Clear();
    for (const cAudioField* source = other.mFirst; source != nullptr; source = source->mNext) {
        cAudioField* node = gVariantMapNodes != nullptr ? gVariantMapNodes->Allocate() : nullptr;
        if (node == nullptr) {
            AudioLibLog(AUDIOLOG_GENERAL, AUDIOLOG_ERROR, "Out of Variant Map Nodes! Increase pool size.");
            // When nodes run out, the map keeps the entries copied so far, and the caller learns
            // of it only through the log.
            return;
        }
        node->mKey = source->mKey;
        node->Assign(*source);
        // Adding at the front reverses the order: a source listing 3, 2, 1 is copied as 1, 2, 3.
        // Lookups by key are unaffected, but GetAt indices differ between the two maps.
        node->mNext = mFirst;
        mFirst = node;
    }
}
