// The named registry: entries, ids from a base, removal with the gap closed, and the dump.
#include "source/common/online/on_core/namedregistry.h"

#include <cstdio>
#include <cstring>

#include "library/systemlib/common/memory.h"
#include "source/common/online/on_core/onlinelog.h"
#include "source/common/online/on_core/onlineresource.h"

// Keeps a fixed array of entries whose used ones fill the front, indexes 0 to mNumUsed - 1.
// Register writes at mNumUsed and Remove shifts the later entries down, so every lookup can stop
// at mNumUsed. An id counts as taken only while an entry holds it, so one from GetNextFreeId can
// come back until its object is registered. The registry holds bare pointers: it frees its array
// but not the objects.
cNamedRegistry::cNamedRegistry(int32_t heap, int32_t capacity, int32_t idBase, void* owner)
    : mHeap(heap), mCapacity(capacity > 0 ? capacity : 0), mIdBase(idBase), mOwner(owner) {
    if (mCapacity > 0) mEntries = new (MAP_NETWORK, heap, MEM_PERM) tEntry[mCapacity];
    // With capacity 0, Register refuses every object and no loop reaches the null array.
    if (mEntries == nullptr) mCapacity = 0;
}

cNamedRegistry::~cNamedRegistry() { delete[] mEntries; }

void cNamedRegistry::Dump(char* buffer, int32_t size) const {
    if (buffer == nullptr || size <= 0) return;
    size_t used = strnlen(buffer, static_cast<size_t>(size));
    if (used >= static_cast<size_t>(size)) {
        buffer[size - 1] = '\0';
        return;
    }
    auto append = [&](const char* format, auto... values) {
        if (used >= static_cast<size_t>(size) - 1) return;
        int written = std::snprintf(buffer + used, static_cast<size_t>(size) - used, format, values...);
        if (written > 0) used += static_cast<size_t>(written);
        // snprintf reports the uncut length: in 1024 bytes with 1010 used, a 20-character line
        // gives 1030, pulled back to 1023, and later appends do nothing.
        if (used > static_cast<size_t>(size) - 1) used = static_cast<size_t>(size) - 1;
    };
    append("base id:%d, max resources:%d, num used:%d\r\n", mIdBase, mCapacity, mNumUsed);
    // Runs over the whole capacity, so a free entry shows as <-1, Unused>.
    for (int32_t i = 0; i < mCapacity; ++i) append("\t<%d, %s>\r\n", mEntries[i].mId, mEntries[i].mName);
}

cOnlineResource* cNamedRegistry::Find(int32_t id) const {
    for (int32_t i = 0; i < mNumUsed; ++i) {
        if (mEntries[i].mId == id) return mEntries[i].mObject;
    }
    return nullptr;
}

cOnlineResource* cNamedRegistry::GetObjectAt(int32_t index) const {
    return index >= 0 && index < mNumUsed ? mEntries[index].mObject : nullptr;
}

const char* cNamedRegistry::GetEntryName(int32_t id) const {
    for (int32_t i = 0; i < mNumUsed; ++i) {
        if (mEntries[i].mId == id) return mEntries[i].mName;
    }
    return "";
}

int32_t cNamedRegistry::GetNextFreeId() const {
    int32_t id = mIdBase;
    // With base 300 and 300, 301 and 303 in use, this stops at 302. A full registry of four ends
    // at 304, which CheckBounds logs.
    for (int32_t tries = 0; tries < mCapacity && Find(id) != nullptr; ++tries) ++id;
    CheckBounds(id);
    return id;
}

bool cNamedRegistry::Register(cOnlineResource* object, const char* name) {
    if (object == nullptr) return false;
    CheckBounds(object->GetId());
    // Every entry is taken: there is no room to write the object into.
    if (mNumUsed >= mCapacity) {
        LogTable("ResourceMan: registry full, resource refused, dumping resource table:\n");
        return false;
    }
    tEntry& entry = mEntries[mNumUsed];
    entry.mId = object->GetId();
    entry.mObject = object;
    std::snprintf(entry.mName, sizeof(entry.mName), "%s", name != nullptr ? name : "");
    ++mNumUsed;
    return true;
}

void cNamedRegistry::Remove(cOnlineResource* object) {
    if (object == nullptr) return;
    const int32_t id = object->GetId();
    CheckBounds(id);
    int32_t index = 0;
    while (index < mNumUsed && mEntries[index].mId != id) ++index;
    if (index == mNumUsed) return;
    for (int32_t i = index; i + 1 < mNumUsed; ++i) mEntries[i] = mEntries[i + 1];
    // The last entry was copied down; clearing it keeps a stale pointer and name out of the free
    // part.
    mEntries[mNumUsed - 1] = tEntry{};
    --mNumUsed;
}

void cNamedRegistry::CheckBounds(int32_t id) const {
    if (id >= mIdBase + mCapacity) {
        char headline[96];
        std::snprintf(headline, sizeof(headline),
                      "ResourceMan: resource id %d out of bounds, dumping resource table:\n", id);
        LogTable(headline);
    }
}

void cNamedRegistry::LogTable(const char* headline) const {
    cOnlineLog& log = cOnlineLog::Get();
    if (!log.WantsLines()) return;
    // Dump appends after existing text, so the buffer must start out empty.
    char table[DUMP_SIZE] = {};
    Dump(table, sizeof(table));
    log.Print("%s%s", headline, table);
}
