// Fuzz target of the definition reader: arbitrary text parsed into a tree of nodes of three
// registered types whose key handler runs every span conversion on every value; then the loader's
// search walks the tree and everything is freed.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "fuzz/fuzzsupport.h"
#include "library/systemlib/common/debug.h"
#include "library/systemlib/common/hash.h"
#include "library/systemlib/common/math.h"
#include "library/systemlib/common/stringname.h"
#include "library/systemlib/common/textnode.h"

namespace {

class cConvertingNode : public cTextNode {
public:
    void SetValueForKey(const cTextKey& key, const cTextSpan& value) override {
        // The cast comes before the addition, so a negative ToInt() wraps in unsigned arithmetic
        // instead of overflowing a signed sum.
        mSum += static_cast<uint32_t>(value.ToInt()) + value.ToUnsigned() + (value.ToBool() ? 1u : 0u);
        mSum += (value.ToFloat() != 0.0f ? 1u : 0u) + (value.ToHash() & 1u);
        COORD4 coord;
        value.ToCOORD4(&coord);
        COORD3 coord3;
        value.ToCOORD3(&coord3);
        // The capacities passed below, 8 floats, 4 hashes and 2 names, must not exceed the arrays
        // they go with.
        float floats[8];
        mSum += static_cast<uint32_t>(value.ToFloats(floats, 8) + value.CountFields());
        uint32_t hashes[4];
        mSum += static_cast<uint32_t>(value.ToHashes(hashes, 4));
        value.ToStringName(&mName);
        mSum += static_cast<uint32_t>(value.ToStringNames(mNames, 2));
        // The key doubles as wildcard pattern and comparison text, so the input supplies both
        // sides of the match.
        cTextSpan pattern(key.mText, key.mLength);
        mSum += value.MatchWildcard(pattern) ? 1u : 0u;
        char copy[32];
        mSum += static_cast<uint32_t>(value.CopyTo(copy, sizeof(copy)));
        mSum += value.Equals(pattern) ? 1u : 0u;
        mSum += key.mNoCaseHash & 1u;
    }
    bool OnBlockEnd() override {
        ++mSum;
        return true;
    }

private:
    uint32_t mSum = 0;  // unsigned: the sums wrap freely
    cStringName mName;
    cStringName mNames[2];
};

cTextNode* CreateNode(void*, int32_t, int32_t, int32_t) { return new cConvertingNode(); }

// The loader gets this table's length as a literal 3, so a change in the number of entries must be
// made there too.
const tTextNodeType NODE_TYPES[] = {
    {&CreateNode, HashName("cObject"), "cObject"},
    {&CreateNode, HashName("Sub"), "Sub"},
    {&CreateNode, HashName("Type"), "Type"},
};

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzzsupport::QuietStart();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // Inputs above 1 MiB (1048576 bytes) are skipped, which also keeps the cast of size to int32_t
    // in range.
    if (size > (1u << 20)) return 0;
    const std::vector<char> text = fuzzsupport::TerminatedText(data, size);
    cTextDefinitionLoader loader(3, NODE_TYPES);
    // The length is the input's own, not the vector's. The vector is declared before the loader
    // and so outlives it.
    loader.ParseText(text.data(), static_cast<int32_t>(size), "fuzz.txt", 0, 0);
    loader.FindNodeByName("obj");
    loader.FindNodeByName("missing");
    // These parsers get no length, only the pointer, so they depend on the terminated copy rather
    // than on data.
    ParseInt(text.data());
    float pair[2];
    ParseFloats2(text.data(), pair);
    MATRIX44 matrix;
    ParseFloats16(text.data(), &matrix);
    loader.Clear();
    return 0;
}
