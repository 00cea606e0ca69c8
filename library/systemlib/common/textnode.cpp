// The definition reader: one state machine per block over the tokens of NextToken, nested blocks by
// bounded recursion, and the span conversions every node uses for its values.
#include "library/systemlib/common/textnode.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "library/systemlib/common/datafilemanager.h"
#include "library/systemlib/common/debug.h"
#include "library/systemlib/common/hash.h"
#include "library/systemlib/common/memory.h"
#include "library/systemlib/common/textscan.h"

namespace {

constexpr char QUOTE = '"';
constexpr int32_t FAST_FLOAT_LENGTH = 11;
constexpr int32_t MAX_INT_DIGITS = 11;

bool IsDigit(char c) { return c >= '0' && c <= '9'; }
bool IsLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
char FoldCase(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

bool IsSingle(const char* token, int32_t length, char c) { return length == 1 && token[0] == c; }
bool IsAlphaStart(const char* token, int32_t length) { return length > 0 && IsLetter(token[0]); }
bool IsOpenBrace(const char* token, int32_t length) { return IsSingle(token, length, '{'); }
bool IsCloseBrace(const char* token, int32_t length) { return IsSingle(token, length, '}'); }
bool IsEquals(const char* token, int32_t length) { return IsSingle(token, length, '='); }
bool IsComma(const char* token, int32_t length) { return IsSingle(token, length, ','); }
bool IsOpenParen(const char* token, int32_t length) { return IsSingle(token, length, '('); }
bool IsCloseParen(const char* token, int32_t length) { return IsSingle(token, length, ')'); }
bool IsValueStart(const char* token, int32_t length) {
    return length > 0 && (token[0] == QUOTE || token[0] == '-' || IsDigit(token[0]));
}

// The value inside its quotes. A quoted token must be closed: an unclosed quote runs to the end of the
// text, and such a value is refused rather than cut at a guessed place.
bool StripQuotes(const char* token, int32_t length, cTextSpan* value) {
    if (token[0] == QUOTE) {
        if (length < 2 || token[length - 1] != QUOTE) return false;
        value->Set(token + 1, length - 2);
        return true;
    }
    // A word may carry a quote at its end ("5\""): one trailing quote goes.
    if (token[length - 1] == QUOTE) --length;
    value->Set(token, length);
    return true;
}

// Digits with the saturation of ParseInt, over at most `limit` characters (negative: no limit).
int32_t ParseIntLimited(const char* text, int32_t limit, int32_t* used) {
    int32_t i = 0;
    const bool negative = text[0] == '-' && limit != 0;
    if (negative) ++i;
    int64_t value = 0;
    int32_t digits = 0;
    for (; (limit < 0 || i < limit) && IsDigit(text[i]); ++i) {
        if (digits <= MAX_INT_DIGITS) value = value * 10 + (text[i] - '0');
        ++digits;
    }
    if (used) *used = i;
    if (negative) value = -value;
    if (digits > MAX_INT_DIGITS || value > 0x7FFFFFFFLL || value < -0x80000000LL)
        return negative ? static_cast<int32_t>(-0x7FFFFFFFLL - 1) : 0x7FFFFFFF;
    return static_cast<int32_t>(value);
}

// The fast parser of short spans: sign, integer digits, and fraction digits; no exponent. One loop
// gathers every digit into one whole number, and one division by the power of ten of the fraction's
// digits places the point: a span of at most FAST_FLOAT_LENGTH characters has at most 11 digits, which
// a double holds exactly. The integer part saturates as ParseInt does.
constexpr double POWERS_OF_TEN[FAST_FLOAT_LENGTH + 1] = {1e0, 1e1, 1e2, 1e3, 1e4,  1e5,
                                                         1e6, 1e7, 1e8, 1e9, 1e10, 1e11};
float FastFloat(const char* text, int32_t length) {
    const bool negative = length > 0 && text[0] == '-';
    int32_t i = negative ? 1 : 0;
    int32_t point = -1;
    int64_t digits = 0;
    for (; i < length; ++i) {
        const uint32_t digit = static_cast<uint32_t>(static_cast<uint8_t>(text[i])) - '0';
        if (digit < 10) {
            digits = digits * 10 + digit;
        } else if (text[i] == '.' && point < 0) {
            point = i;
        } else {
            break;
        }
    }
    const int32_t fractionDigits = point < 0 ? 0 : i - point - 1;
    // Only ten or more integer digits pass 32 bits, and then no fraction digit fits in the span.
    if (fractionDigits == 0 && digits > 0x7FFFFFFFLL) digits = negative ? 0x80000000LL : 0x7FFFFFFFLL;
    const double value = static_cast<double>(digits) / POWERS_OF_TEN[fractionDigits];
    // A negative zero reads as zero.
    return static_cast<float>(negative ? -value : value) + 0.0f;
}

}  // namespace

// ---- Numbers ----

int32_t ParseInt(const char* text) {
    if (text == nullptr) return 0;
    return ParseIntLimited(text, -1, nullptr);
}

float ParseFloatN(const char* text, int32_t n) {
    if (text == nullptr) return 0.0f;
    if (n >= 1 && n <= 127) {
        char copy[128];
        SafeStrCopy(copy, text, static_cast<size_t>(n) + 1);
        return std::strtof(copy, nullptr);
    }
    return std::strtof(text, nullptr);
}

const char* ParseFloatField(const char* cursor, int32_t* budget, float* out) {
    char field[cTextSpan::FIELD_BUFFER_SIZE];
    int32_t copied = 0;
    // Characters past the buffer's room are stepped over up to the separator, never written.
    while (*budget > 0 && *cursor != '\0' && *cursor != ',' && *cursor != 'x') {
        if (copied < cTextSpan::FIELD_BUFFER_SIZE - 1) field[copied++] = *cursor;
        ++cursor;
        --*budget;
    }
    field[copied] = '\0';
    while (*budget > 0 && (*cursor == ',' || *cursor == 'x')) {
        ++cursor;
        --*budget;
    }
    *out = std::strtof(field, nullptr);
    return cursor;
}

namespace {
void ParseFieldsOfText(const char* text, float* out, int32_t count) {
    for (int32_t i = 0; i < count; ++i) out[i] = 0.0f;
    if (text == nullptr) return;
    const size_t length = std::strlen(text);
    int32_t budget = length > 0x7FFFFFFF ? 0x7FFFFFFF : static_cast<int32_t>(length);
    for (int32_t i = 0; i < count && budget > 0; ++i) text = ParseFloatField(text, &budget, &out[i]);
}
}  // namespace

void ParseFloats2(const char* text, float out[2]) { ParseFieldsOfText(text, out, 2); }

void ParseFloats4(const char* text, QUAT* out) {
    float values[4];
    ParseFieldsOfText(text, values, 4);
    *out = QUAT(values[0], values[1], values[2], values[3]);
}

void ParseFloats16(const char* text, MATRIX44* out) { ParseFieldsOfText(text, out->m, 16); }

// ---- cTextSpan ----

void cTextSpan::SetText(const char* text) {
    mText = text;
    mLength = text ? static_cast<int32_t>(std::strlen(text)) : 0;
}

int32_t cTextSpan::CopyTo(char* buffer, int32_t size) const {
    if (buffer == nullptr || size <= 0) return 0;
    const int32_t length = mLength > 0 ? mLength : 0;
    const int32_t copy = length + 1 < size ? length + 1 : size;
    SafeStrCopy(buffer, mText, static_cast<size_t>(copy));
    return static_cast<int32_t>(std::strlen(buffer));
}

bool cTextSpan::Equals(const cTextSpan& other) const {
    if (mLength != other.mLength) return false;
    if (mLength <= 0) return true;
    return std::memcmp(mText, other.mText, static_cast<size_t>(mLength)) == 0;
}

bool cTextSpan::Equals(const char* text) const {
    if (text == nullptr) return mLength <= 0;
    for (int32_t i = 0; i < mLength; ++i) {
        if (text[i] == '\0' || text[i] != mText[i]) return false;
    }
    return text[mLength > 0 ? mLength : 0] == '\0';
}

namespace {
// '*' matches any run of characters. Trying the rest of the pattern from each later position comes to
// the same answer as going back only to the last star seen, which keeps the cost to text x pattern
// however many stars a definition writes.
bool Wildcard(const char* text, int32_t textLength, const char* pattern, int32_t patternLength) {
    int32_t t = 0;
    int32_t p = 0;
    int32_t starPattern = -1;
    int32_t starText = 0;
    while (t < textLength) {
        if (p < patternLength && pattern[p] == '*') {
            starPattern = p++;
            starText = t;
        } else if (p < patternLength && pattern[p] == text[t]) {
            ++p;
            ++t;
        } else if (starPattern >= 0) {
            p = starPattern + 1;
            t = ++starText;
        } else {
            return false;
        }
    }
    while (p < patternLength && pattern[p] == '*') ++p;
    return p == patternLength;
}
}  // namespace

bool cTextSpan::MatchWildcard(const cTextSpan& pattern) const {
    const int32_t textLength = mLength > 0 ? mLength : 0;
    const int32_t patternLength = pattern.mLength > 0 ? pattern.mLength : 0;
    return Wildcard(mText, textLength, pattern.mText, patternLength);
}

int32_t cTextSpan::ToInt() const { return ParseInt(mText); }

uint32_t cTextSpan::ToUnsigned() const {
    if (mText == nullptr) return 0;
    return static_cast<uint32_t>(std::strtoul(mText, nullptr, 0));
}

float cTextSpan::ToFloat() const {
    if (mText == nullptr || mLength <= 0) return 0.0f;
    if (mLength > FAST_FLOAT_LENGTH) return ParseFloatN(mText, mLength);
    return FastFloat(mText, mLength);
}

bool cTextSpan::ToBool() const {
    static const char TRUE_TEXT[] = "true";
    for (int32_t i = 0; i < mLength; ++i) {
        const char expected = i < 4 ? TRUE_TEXT[i] : '\0';
        if (FoldCase(mText[i]) != expected) return false;
    }
    return true;
}

uint32_t cTextSpan::ToHash() const {
    // The hash functions read a length of 0 as "up to the terminator": an empty span hashes as "".
    if (mText == nullptr || mLength <= 0) return 0;
    return HashName(mText, mLength);
}

void cTextSpan::ToStringName(cStringName* out) const {
    if (out == nullptr) return;
    if (mText == nullptr || mLength <= 0) {
        *out = cStringName::Empty();
        return;
    }
    out->Set(mText, mLength);
}

void cTextSpan::ToCOORD3(COORD3* out) const {
    float values[3] = {0.0f, 0.0f, 0.0f};
    ToFloats(values, 3);
    *out = COORD3(values[0], values[1], values[2]);
}

void cTextSpan::ToCOORD4(COORD4* out) const {
    float values[4] = {0.0f, 0.0f, 0.0f, 0.0f};
    ToFloats(values, 4);
    *out = COORD4(values[0], values[1], values[2], values[3]);
}

int32_t cTextSpan::CountFields() const {
    int32_t fields = 1;
    for (int32_t i = 0; i < mLength; ++i) fields += mText[i] == ',' ? 1 : 0;
    return fields;
}

int32_t cTextSpan::ToFloats(float* out, int32_t count) const {
    if (out == nullptr || mText == nullptr) return 0;
    int32_t budget = mLength;
    const char* cursor = mText;
    int32_t read = 0;
    while (read < count && budget > 0) cursor = ParseFloatField(cursor, &budget, &out[read++]);
    return read;
}

namespace {
// Calls item(start, length) for each ','-separated item, up to count; gives how many.
template <typename tItem>
int32_t SplitItems(const char* text, int32_t length, int32_t count, tItem item) {
    if (text == nullptr || length <= 0) return 0;
    int32_t items = 0;
    int32_t start = 0;
    for (int32_t i = 0; i <= length && items < count; ++i) {
        if (i == length || text[i] == ',') {
            item(items++, text + start, i - start);
            start = i + 1;
        }
    }
    return items;
}
}  // namespace

int32_t cTextSpan::ToHashes(uint32_t* out, int32_t count) const {
    if (out == nullptr) return 0;
    return SplitItems(mText, mLength, count, [out](int32_t index, const char* item, int32_t length) {
        out[index] = length > 0 ? HashName(item, length) : 0;
    });
}

int32_t cTextSpan::ToStringNames(cStringName* out, int32_t count) const {
    if (out == nullptr) return 0;
    return SplitItems(mText, mLength, count, [out](int32_t index, const char* item, int32_t length) {
        cTextSpan(item, length).ToStringName(&out[index]);
    });
}

// ---- cTextKey ----

cTextKey::cTextKey(const char* text, int32_t length)
    : mNoCaseHash(text && length > 0 ? HashNameNoCase(text, length) : 0),
      mHash(text && length > 0 ? HashName(text, length) : 0),
      mLength(text && length > 0 ? length : 0),
      mText(text) {}

cTextKey::cTextKey(const char* text) : cTextKey(text, text ? static_cast<int32_t>(std::strlen(text)) : 0) {}

// ---- cTextNode ----

void DeleteTextNodeChain(cTextNode* first) {
    while (first != nullptr) {
        cTextNode* next = first->mNextSibling;
        first->mNextSibling = nullptr;
        delete first;
        first = next;
    }
}

cTextNode::~cTextNode() {
    DeleteTextNodeChain(mFirstChild);
    mFirstChild = nullptr;
}

void cTextNode::SetValueForKey(const cTextKey&, const cTextSpan&) {}

void cTextNode::AddChild(cTextNode* child) {
    if (child == nullptr) return;
    if (mFirstChild == nullptr) {
        mFirstChild = child;
    } else {
        mFirstChild->AppendSibling(child);
    }
}

cTextNode* cTextNode::GetChild(int32_t index) const {
    cTextNode* child = mFirstChild;
    for (int32_t i = 0; child != nullptr && i < index; ++i) child = child->mNextSibling;
    return index < 0 ? nullptr : child;
}

void cTextNode::AppendSibling(cTextNode* node) {
    // From the last node appended here: the chain may have grown past it in other ways since.
    cTextNode* last = mLastSibling != nullptr ? mLastSibling : this;
    while (last->mNextSibling != nullptr) last = last->mNextSibling;
    last->mNextSibling = node;
    if (node != nullptr) mLastSibling = node;
}

bool cTextNode::RemoveChild(cTextNode* node) {
    if (node == nullptr) return false;
    cTextNode** link = &mFirstChild;
    cTextNode* previous = nullptr;
    while (*link != nullptr && (*link)->mNameHash != node->mNameHash) {
        previous = *link;
        link = &(*link)->mNextSibling;
    }
    cTextNode* removed = *link;
    if (removed == nullptr) return false;
    cTextNode* after = removed->mNextSibling;
    *link = after;
    removed->mNextSibling = nullptr;
    // A hint points forward along the chain: the removed node's own lies in the rest of the chain, which
    // a removed first child hands on to the new first; only nodes before it can point at it, and they
    // point at the node before it instead.
    if (previous == nullptr && after != nullptr && after->mLastSibling == nullptr)
        after->mLastSibling = removed->mLastSibling;
    removed->mLastSibling = nullptr;
    for (cTextNode* before = mFirstChild; before != after; before = before->mNextSibling)
        if (before->mLastSibling == removed) before->mLastSibling = previous;
    if (removed != node) delete removed;
    return true;
}

// ---- cTextFileReader ----

cTextFileReader* cTextFileReader::Create(const char* extension, int32_t heap, int32_t valueB,
                                         tTextNodeCallback callback, int32_t valueA, void* userData) {
    if (extension == nullptr || std::strcmp(extension, ".txt") != 0) return nullptr;
    cTextFileReader* reader = new (MAP_MISC, heap, MEM_TEMP) cTextFileReader();
    if (reader == nullptr) return nullptr;
    reader->mHeap = heap;
    reader->mValueB = valueB;
    reader->mCallback = callback;
    reader->mValueA = valueA;
    reader->mUserData = userData;
    return reader;
}

void cTextFileReader::SetNodeTypes(int32_t count, const tTextNodeType* table) {
    mNodeTypeCount = table != nullptr && count > 0 ? count : 0;
    mNodeTypes = table;
    mIndexed = mNodeTypeCount <= INDEXED_TYPES;
    if (!mIndexed) return;
    for (int16_t& slot : mIndex) slot = -1;
    for (int32_t i = 0; i < mNodeTypeCount; ++i) {
        uint32_t slot = mNodeTypes[i].mHash & (INDEX_SLOTS - 1);
        // A hash met again keeps its first entry, as the search in order finds the first.
        while (mIndex[slot] >= 0 && mNodeTypes[mIndex[slot]].mHash != mNodeTypes[i].mHash)
            slot = (slot + 1) & (INDEX_SLOTS - 1);
        if (mIndex[slot] < 0) mIndex[slot] = static_cast<int16_t>(i);
    }
}

int32_t cTextFileReader::FindNodeType(const char* text, int32_t length) const {
    if (text == nullptr || length <= 0) return -1;
    const uint32_t hash = HashName(text, length);
    if (mIndexed) {
        // At most half the slots are taken, so every probe run ends at an empty slot.
        for (uint32_t slot = hash & (INDEX_SLOTS - 1); mIndex[slot] >= 0; slot = (slot + 1) & (INDEX_SLOTS - 1))
            if (mNodeTypes[mIndex[slot]].mHash == hash) return mIndex[slot];
        return -1;
    }
    for (int32_t i = 0; i < mNodeTypeCount; ++i) {
        if (mNodeTypes[i].mHash == hash) return i;
    }
    return -1;
}

cTextNode* cTextFileReader::CreateNode(const char* text, int32_t length) const {
    const int32_t type = FindNodeType(text, length);
    if (type < 0 || mNodeTypes[type].mCreator == nullptr) return nullptr;
    return mNodeTypes[type].mCreator(mUserData, mValueA, mHeap, mValueB);
}

bool cTextFileReader::Parse(const char* text, int32_t length, const char* fileName) {
    mFileName = fileName ? fileName : "";
    mLastTokenWasCloseBrace = false;
    if (text == nullptr || length <= 0) return true;
    const char* cursor = text;
    return ParseBlock(&cursor, text + length, nullptr, 0);
}

// A node made at the top level belongs to the callback's owner; without a callback nobody would own
// it, so the reader deletes it once its item is read.
void cTextFileReader::Announce(cTextNode* node, cTextNode* parent, int32_t depth) {
    if (parent != nullptr) parent->AddChild(node);
    if (mCallback != nullptr) mCallback(mUserData, node, depth);
}

bool cTextFileReader::ParseBlock(const char** cursorInOut, const char* end, cTextNode* parent, int32_t depth) {
    if (depth > MAX_DEPTH) return false;
    static const cTextKey DECODE_NAME("decode_name");
    const char* cursor = *cursorInOut;
    int32_t state = 0;
    const char* key = nullptr;
    int32_t keyLength = 0;
    cTextNode* node = nullptr;  // the item being read
    int32_t parameter = 0;
    bool ok = true;
    // Top-level nodes nobody receives: deleted when their item ends.
    auto finishItem = [&]() {
        if (node != nullptr && parent == nullptr && mCallback == nullptr) delete node;
        node = nullptr;
    };

    for (;;) {
        const char* token;
        int32_t length;
        const char* next = NextToken(cursor, &token, &length);
        if (length == 0 || token >= end) {
            // The end of the text or of the given length: success, whatever is still open.
            if (mLastTokenWasCloseBrace && parent != nullptr) parent->OnBlockEnd();
            break;
        }
        cursor = next;
        mLastTokenWasCloseBrace = IsCloseBrace(token, length);

        switch (state) {
            case 0:
                if (IsNodeType(token, length)) {
                    key = token;
                    keyLength = length;
                    const char* peek;
                    int32_t peekLength;
                    const char* afterPeek = NextToken(cursor, &peek, &peekLength);
                    if (peekLength > 0 && peek < end && IsOpenParen(peek, peekLength)) {
                        if (depth == 0) {
                            ok = false;
                            break;
                        }
                        node = CreateNode(key, keyLength);
                        if (node == nullptr) {
                            ok = false;
                            break;
                        }
                        node->SetValueForKey(DECODE_NAME, cTextSpan(token, 0));
                        Announce(node, parent, depth);
                        cursor = afterPeek;
                        mLastTokenWasCloseBrace = false;
                        parameter = 0;
                        const char* close;
                        int32_t closeLength;
                        const char* afterClose = NextToken(cursor, &close, &closeLength);
                        if (closeLength > 0 && close < end && IsCloseParen(close, closeLength)) {
                            cursor = afterClose;
                            node->OnBlockEnd();
                            node = nullptr;
                        } else {
                            state = 5;
                        }
                    } else {
                        state = 1;
                    }
                } else if (IsCloseBrace(token, length)) {
                    if (depth > 0) {
                        if (parent != nullptr) parent->OnBlockEnd();
                        *cursorInOut = cursor;
                        return true;
                    }
                    ok = false;
                } else if (depth > 0 && parent != nullptr) {
                    key = token;
                    keyLength = length;
                    state = 2;
                } else {
                    char shown[64];
                    SafeStrCopy(shown, token, static_cast<size_t>(length < 63 ? length + 1 : 64));
                    dbLog("Encountered a key: %s at the root level\n", shown);
                    ok = false;
                }
                break;

            case 1:
                if (IsAlphaStart(token, length)) {
                    node = CreateNode(key, keyLength);
                    if (node == nullptr) {
                        ok = false;
                        break;
                    }
                    node->mNameHash = HashName(token, length);
                    node->SetValueForKey(DECODE_NAME, cTextSpan(token, length));
                    Announce(node, parent, depth);
                    state = 3;
                } else if (IsOpenBrace(token, length)) {
                    node = CreateNode(key, keyLength);
                    if (node == nullptr) {
                        ok = false;
                        break;
                    }
                    node->mNameHash = HashName("obj");
                    node->SetValueForKey(DECODE_NAME, cTextSpan("obj", 3));
                    Announce(node, parent, depth);
                    ok = ParseBlock(&cursor, end, node, depth + 1);
                    finishItem();
                    state = 0;
                } else {
                    ok = false;
                }
                break;

            case 2:
                if (IsEquals(token, length)) {
                    state = 4;
                } else {
                    ok = false;
                }
                break;

            case 3:
                if (IsOpenBrace(token, length)) {
                    ok = ParseBlock(&cursor, end, node, depth + 1);
                    finishItem();
                    state = 0;
                } else {
                    ok = false;
                }
                break;

            case 4: {
                cTextSpan value;
                if (IsValueStart(token, length) && StripQuotes(token, length, &value)) {
                    parent->SetValueForKey(cTextKey(key, keyLength), value);
                    state = 0;
                } else {
                    ok = false;
                }
                break;
            }

            case 5: {
                cTextSpan value;
                if (!IsValueStart(token, length) || !StripQuotes(token, length, &value)) {
                    ok = false;
                    break;
                }
                char parameterKey[24];  // "param_" and any int
                std::snprintf(parameterKey, sizeof(parameterKey), "param_%i", ++parameter);
                node->SetValueForKey(cTextKey(parameterKey), value);
                const char* separator;
                int32_t separatorLength;
                const char* afterSeparator = NextToken(cursor, &separator, &separatorLength);
                if (separatorLength > 0 && separator < end && IsComma(separator, separatorLength)) {
                    cursor = afterSeparator;
                } else if (separatorLength > 0 && separator < end && IsCloseParen(separator, separatorLength)) {
                    cursor = afterSeparator;
                    node->OnBlockEnd();
                    node = nullptr;
                    state = 0;
                } else {
                    ok = false;
                }
                mLastTokenWasCloseBrace = false;
                break;
            }

            default: ok = false; break;
        }
        if (!ok) break;
    }
    finishItem();
    *cursorInOut = cursor;
    return ok;
}

// ---- cTextDefinitionLoader ----

void cTextDefinitionLoader::Clear() {
    DeleteTextNodeChain(mFirstNode);
    mFirstNode = nullptr;
    mLastNode = nullptr;
}

void cTextDefinitionLoader::AddTopLevelNode(cTextNode* node) {
    if (node == nullptr) return;
    if (mFirstNode == nullptr) {
        mFirstNode = node;
    } else {
        // The chain may have grown through AppendSibling of its own nodes: find its real end.
        cTextNode* last = mLastNode ? mLastNode : mFirstNode;
        while (last->mNextSibling != nullptr) last = last->mNextSibling;
        last->mNextSibling = node;
    }
    mLastNode = node;
}

void cTextDefinitionLoader::Collect(void* userData, cTextNode* node, int32_t depth) {
    if (depth != 0) return;
    static_cast<cTextDefinitionLoader*>(userData)->AddTopLevelNode(node);
}

bool cTextDefinitionLoader::ParseText(const char* text, int32_t length, const char* path, int32_t heap,
                                      int32_t valueA) {
    const char* extension = path ? std::strrchr(path, '.') : nullptr;
    cTextFileReader* reader = cTextFileReader::Create(extension, heap, 2, &Collect, valueA, this);
    if (reader == nullptr) return false;
    reader->SetNodeTypes(mNodeTypeCount, mNodeTypes);
    const bool ok = reader->Parse(text, length, path);
    delete reader;
    return ok;
}

bool cTextDefinitionLoader::LoadFile(const char* path, int32_t heap, int32_t valueA) {
    const char* extension = path ? std::strrchr(path, '.') : nullptr;
    if (extension == nullptr || std::strcmp(extension, ".txt") != 0) return false;
    if (!cDataFileManager::HasInstance()) return false;
    // The text form: the scanners read up to a terminator, so the text must end in one.
    uint32_t size = 0;
    char* text = cDataFileManager::Instance()->LoadFile(path, MAP_MISC, heap, MEM_TEMP, 4, &size);
    if (text == nullptr) return false;
    const bool ok = size <= 0x7FFFFFFFu && ParseText(text, static_cast<int32_t>(size), path, heap, valueA);
    operator delete[](text);
    return ok;
}

namespace {
// The search order, without recursing along sibling chains: the chain from the start node is checked
// first, then the children of its nodes from the last sibling back to the start. The chain is walked
// backwards by reversing its links for the time of the search and restoring them.
cTextNode* FindInChain(cTextNode* start, uint32_t hash, int32_t depth) {
    if (start == nullptr || depth > cTextFileReader::MAX_DEPTH * 4) return nullptr;
    for (cTextNode* node = start; node != nullptr; node = node->mNextSibling) {
        if (node->mNameHash == hash) return node;
    }
    cTextNode* previous = nullptr;
    for (cTextNode* node = start; node != nullptr;) {
        cTextNode* next = node->mNextSibling;
        node->mNextSibling = previous;
        previous = node;
        node = next;
    }
    cTextNode* found = nullptr;
    cTextNode* restored = nullptr;
    for (cTextNode* node = previous; node != nullptr;) {
        if (found == nullptr) found = FindInChain(node->mFirstChild, hash, depth + 1);
        cTextNode* next = node->mNextSibling;
        node->mNextSibling = restored;
        restored = node;
        node = next;
    }
    return found;
}
}  // namespace

cTextNode* cTextDefinitionLoader::FindNodeByHash(uint32_t hash, cTextNode* start) const {
    return FindInChain(start ? start : mFirstNode, hash, 0);
}

cTextNode* cTextDefinitionLoader::FindNodeByName(const char* name, cTextNode* start) const {
    return FindNodeByHash(HashName(name), start);
}

// ---- Registries of node classes ----

const tTextNodeType* cTextNodeRegistry::FindType(uint32_t hash) const {
    for (int32_t i = 0; i < mCount; ++i) {
        if (mTypes[i].mHash == hash) return &mTypes[i];
    }
    return nullptr;
}

cTextNode* cTextNodeRegistry::Create(const char* name, int32_t pool, int32_t heap, int32_t mode) const {
    const tTextNodeType* type = name != nullptr ? FindType(HashName(name)) : nullptr;
    if (type == nullptr || type->mCreator == nullptr) return nullptr;
    return type->mCreator(nullptr, pool, heap, mode);
}

cTextNode* cTextNodeRegistry::FindByName(uint32_t hash, cTextNode* start) const {
    return FindInChain(start != nullptr ? start : mRoot, hash, 0);
}
