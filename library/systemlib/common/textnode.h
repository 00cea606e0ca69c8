// Text definitions: spans of text with their conversions, keys with their hashes, the tree of nodes
// built from a definition file, the reader that turns ".txt" text into nodes of registered types, and
// the loader that reads one definition file into a list of top-level nodes.
#pragma once

#include <cstddef>
#include <cstdint>

#include "library/systemlib/common/math.h"
#include "library/systemlib/common/stringname.h"

// ---- Number parsing of definition values ----
// Optional '-', then decimal digits up to the first non-digit (none give 0). Beyond 32 bits, or with
// more than 11 digits, the result saturates at 2147483647 (-2147483648 for a negative number).
int32_t ParseInt(const char* text);
// The run-time conversion of a terminated copy of the first n characters when 1 <= n <= 127, else of
// the text as it stands.
float ParseFloatN(const char* text, int32_t n);
// One field of a list separated by ',' or 'x' ("1,2,3", "640x480"): the characters up to a separator,
// the terminator or the end of the budget (each character costs 1), then the run of separators after
// it. Returns the cursor after them.
const char* ParseFloatField(const char* cursor, int32_t* budget, float* out);
// Fields in a row into a zeroed output; the text must be terminated.
void ParseFloats2(const char* text, float out[2]);
void ParseFloats4(const char* text, QUAT* out);
void ParseFloats16(const char* text, MATRIX44* out);

// A view of a piece of text; the text is not terminated at the span's end, but it is terminated
// somewhere after it (every text handed to the reader ends in a NUL).
class cTextSpan {
public:
    static constexpr int32_t FIELD_BUFFER_SIZE = 196;

    cTextSpan() = default;
    cTextSpan(const char* text, int32_t length) : mText(text), mLength(length) {}

    void Set(const char* text, int32_t length) {
        mText = text;
        mLength = length;
    }
    void SetText(const char* text);
    void Clear() {
        mText = nullptr;
        mLength = 0;
    }
    const char* GetText() const { return mText; }
    int32_t GetLength() const { return mLength; }
    bool IsEmpty() const { return mLength <= 0; }

    // SafeStrCopy of min(length + 1, size) bytes; gives the copied text's length.
    int32_t CopyTo(char* buffer, int32_t size) const;
    bool Equals(const cTextSpan& other) const;
    bool Equals(const char* text) const;
    // '*' matches any run of characters; everything else matches itself exactly.
    bool MatchWildcard(const cTextSpan& pattern) const;

    int32_t ToInt() const;        // ParseInt of the text: the span's end is not a limit
    uint32_t ToUnsigned() const;  // automatic base: 0x hexadecimal, leading 0 octal, else decimal
    float ToFloat() const;        // up to 11 characters the fast parser (no exponent), else the full conversion
    // Case-blind comparison with "true" over the span's length, so "t" and an empty span are true too.
    bool ToBool() const;
    uint32_t ToHash() const;  // HashName of the span; 0 for a null or empty span
    void ToStringName(cStringName* out) const;
    void ToCOORD3(COORD3* out) const;  // missing numbers stay 0
    void ToCOORD4(COORD4* out) const;
    int32_t CountFields() const;  // 1 plus the number of ','
    int32_t ToFloats(float* out, int32_t count) const;
    // Split at ','; an empty item gives hash 0. Each gives how many items it stored.
    int32_t ToHashes(uint32_t* out, int32_t count) const;
    int32_t ToStringNames(cStringName* out, int32_t count) const;

private:
    const char* mText = nullptr;
    int32_t mLength = 0;
};

// A key of a definition with both of its hashes; derived nodes compare the no-case hash.
class cTextKey {
public:
    cTextKey(const char* text, int32_t length);
    explicit cTextKey(const char* text);

    uint32_t mNoCaseHash;
    uint32_t mHash;
    int32_t mLength;
    const char* mText;
};

// The base of every object built from a definition file: a node of a tree of children and siblings.
class cTextNode {
public:
    cTextNode() = default;
    // Deletes every child; each child deletes its own.
    virtual ~cTextNode();
    cTextNode(const cTextNode&) = delete;
    cTextNode& operator=(const cTextNode&) = delete;

    // Derived classes store the keys they know and pass the rest here; the base ignores them.
    virtual void SetValueForKey(const cTextKey& key, const cTextSpan& value);
    virtual void AddChild(cTextNode* child);  // at the end of the children
    virtual bool OnBlockEnd() { return true; }

    cTextNode* GetChild(int32_t index) const;  // null past the end
    // At the end of the chain that follows this node. The node keeps the last node it appended, so
    // that a chain grown through its first node (children, top-level lists) takes constant time per
    // node instead of a walk of the whole chain.
    void AppendSibling(cTextNode* node);
    // Unlinks the first child with the node's name hash; true when one was removed. A removed child
    // other than the node given is deleted, as nothing else owns it.
    bool RemoveChild(cTextNode* node);

    uint32_t mNameHash = 0;
    cTextNode* mFirstChild = nullptr;
    cTextNode* mNextSibling = nullptr;

private:
    // A node of the chain that follows this one, from where an append looks for the end; null: this
    // node. Chains only grow at their end, except through RemoveChild, which keeps the hints of the
    // chain it changes pointing at nodes still in it.
    cTextNode* mLastSibling = nullptr;
};

// Deletes a node and the sibling chain after it, without recursing along the chain.
void DeleteTextNodeChain(cTextNode* first);

using tTextNodeCreator = cTextNode* (*)(void* userData, int32_t valueA, int32_t heap, int32_t valueB);
using tTextNodeCallback = void (*)(void* userData, cTextNode* node, int32_t depth);

struct tTextNodeType {
    tTextNodeCreator mCreator;
    uint32_t mHash;  // HashName of the type name
    const char* mName;
};

// A registry of text-node class names: a fixed table of types, and the root of the tree in which
// referenced nodes are looked up by name (nothing in the game sets one).
class cTextNodeRegistry {
public:
    cTextNodeRegistry(const tTextNodeType* types, int32_t count) : mTypes(types), mCount(count) {}

    int32_t GetCount() const { return mCount; }
    const tTextNodeType& GetType(int32_t index) const { return mTypes[index]; }
    const tTextNodeType* FindType(uint32_t hash) const;
    // A new node of the named class (exact name), or null for a name not registered or a failed
    // allocation. The creator gets the allocation parameters (analysis pool, heap, mode) as its
    // value A, heap and value B.
    cTextNode* Create(const char* name, int32_t pool, int32_t heap, int32_t mode) const;
    // Depth first from the start node, or the root without one: a node, then the subtree of its next
    // sibling, then the subtree of its first child. Null when nothing matches or there is no tree.
    cTextNode* FindByName(uint32_t hash, cTextNode* start = nullptr) const;
    void SetRoot(cTextNode* root) { mRoot = root; }

private:
    const tTextNodeType* mTypes;
    int32_t mCount;
    cTextNode* mRoot = nullptr;
};

class cTextFileReader {
public:
    // Blocks nest by recursion; deeper text is a syntax error.
    static constexpr int32_t MAX_DEPTH = 256;

    // A reader for the extension ".txt" exactly (with its dot, case-sensitive), else null.
    static cTextFileReader* Create(const char* extension, int32_t heap, int32_t valueB, tTextNodeCallback callback,
                                   int32_t valueA, void* userData);
    virtual ~cTextFileReader() = default;

    // A table of up to INDEXED_TYPES entries is also indexed by hash, so that finding a type (asked of
    // every key a definition writes) costs a probe or two however many classes the table holds.
    void SetNodeTypes(int32_t count, const tTextNodeType* table);
    int32_t FindNodeType(const char* text, int32_t length) const;
    bool IsNodeType(const char* text, int32_t length) const { return FindNodeType(text, length) != -1; }
    cTextNode* CreateNode(const char* text, int32_t length) const;
    // Parses the whole text (terminated at or after length) with no parent at depth 0; true when it was
    // read to its end without a syntax error. Nodes made before an error stay where they were put.
    virtual bool Parse(const char* text, int32_t length, const char* fileName);

private:
    cTextFileReader() = default;
    bool ParseBlock(const char** cursor, const char* end, cTextNode* parent, int32_t depth);
    void Announce(cTextNode* node, cTextNode* parent, int32_t depth);

    const char* mFileName = "";
    tTextNodeCallback mCallback = nullptr;
    void* mUserData = nullptr;
    int32_t mHeap = 0;
    int32_t mValueA = 0;
    int32_t mValueB = 0;
    int32_t mNodeTypeCount = 0;
    const tTextNodeType* mNodeTypes = nullptr;
    bool mLastTokenWasCloseBrace = false;
    // Open addressing over the low bits of the hash: each slot the table index of a type, -1 empty. A
    // larger table is searched in order.
    static constexpr int32_t INDEXED_TYPES = 64;
    static constexpr int32_t INDEX_SLOTS = 2 * INDEXED_TYPES;
    bool mIndexed = false;
    int16_t mIndex[INDEX_SLOTS] = {};
};

// One definition file's top-level nodes, read through the data file manager.
class cTextDefinitionLoader {
public:
    cTextDefinitionLoader(int32_t nodeTypeCount, const tTextNodeType* nodeTypes)
        : mNodeTypeCount(nodeTypeCount), mNodeTypes(nodeTypes) {}
    ~cTextDefinitionLoader() { Clear(); }
    cTextDefinitionLoader(const cTextDefinitionLoader&) = delete;
    cTextDefinitionLoader& operator=(const cTextDefinitionLoader&) = delete;

    void Clear();  // deletes every top-level node
    // Reads the file (".txt" only) and adds its top-level nodes; false when it cannot be loaded or parsed.
    bool LoadFile(const char* path, int32_t heap, int32_t valueA);
    // Parses a text already in memory the same way.
    bool ParseText(const char* text, int32_t length, const char* path, int32_t heap, int32_t valueA);
    void AddTopLevelNode(cTextNode* node);
    // From the start node (the first top-level node when null): the node, then its following siblings
    // with everything below them, then its own children; the first with the hash, or null.
    cTextNode* FindNodeByHash(uint32_t hash, cTextNode* start = nullptr) const;
    cTextNode* FindNodeByName(const char* name, cTextNode* start = nullptr) const;
    cTextNode* GetFirstNode() const { return mFirstNode; }

private:
    static void Collect(void* userData, cTextNode* node, int32_t depth);

    cTextNode* mFirstNode = nullptr;
    cTextNode* mLastNode = nullptr;
    int32_t mNodeTypeCount;
    const tTextNodeType* mNodeTypes;
};
