// The queries over the item kind table that check their kind number.
#include "source/common/ai/environmentmanager/propnametables.h"

#include "library/systemlib/common/debug.h"

namespace {
// The range is tested apart from the assertion, so a bad number still gives false if execution
// continues past dbAssert.
bool IsValidKind(int32_t kind) {
    if (kind >= 0 && kind < ITEM_KIND_COUNT) return true;
    dbAssert(kind >= 0 && kind < ITEM_KIND_COUNT && "item kind out of range");
    return false;
}
}  // namespace

uint32_t GetItemKindHash(int32_t kind) { return IsValidKind(kind) ? gItemKindHashes[kind] : 0u; }

bool IsItemNameOfKind(uint32_t itemNameHash, int32_t kind) {
    return IsValidKind(kind) && gItemKindHashes[kind] == itemNameHash;
}

uint32_t GetItemKindFlags(uint32_t itemNameHash) {
    const int32_t kind = FindItemKind(itemNameHash);
    // The -1 of an unknown hash must not reach the array index.
    return kind < 0 ? 0u : gItemKinds[kind].mCategories;
}

// Unlike the queries above, a bad number passes here without an assertion.
const char* GetItemKindName(int32_t kind) {
    return (kind >= 0 && kind < ITEM_KIND_COUNT) ? gItemKinds[kind].mName : "";
}
