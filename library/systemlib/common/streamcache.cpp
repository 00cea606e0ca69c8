// Stream cache tables: loading checks the whole file image first (magic, version and the exact size,
// in 64 bits) and decodes each word in the file's byte order; a table made from an archive lists every
// member whose name has a usable hash.
#include "library/systemlib/common/streamcache.h"

#include <cstring>

#include "library/systemlib/common/debug.h"
#include "library/systemlib/common/hash.h"

namespace {

// Assembling the word from bytes works at any alignment and on any host byte order. The bytes 24
// 47 49 42 give 0x42494724, or 0x24474942 when swapped.
uint32_t ReadWord(const uint8_t* at, bool swapped) {
    uint32_t little = static_cast<uint32_t>(at[0]) | static_cast<uint32_t>(at[1]) << 8 |
                      static_cast<uint32_t>(at[2]) << 16 | static_cast<uint32_t>(at[3]) << 24;
    return swapped ? __builtin_bswap32(little) : little;
}

}  // namespace

// A count of 0 still allocates one entry, so a null result can only mean that the allocation
// failed.
tStreamCacheEntry* StreamCache::AllocateEntries(uint32_t count) {
    return new (MAP_MISC, 0, MEM_PERM, 16) tStreamCacheEntry[count > 0 ? count : 1];
}

StreamCache::~StreamCache() { Free(); }

void StreamCache::Free() {
    delete[] mEntries;
    mEntries = nullptr;
    // The image is held as void*, so it is released as raw memory; an owned image must come from
    // the matching operator new[].
    if (mImage && !mBorrowed) ::operator delete[](mImage);
    mImage = nullptr;
    mBorrowed = 0;
    mCount = 0;
}

bool StreamCache::StreamCacheLoad(void* image, uint32_t size, bool borrowed) {
    // The old table goes first, even if the new image is then refused. The image passed in must
    // not be one this table already owns.
    Free();
    const uint8_t* bytes = static_cast<const uint8_t*>(image);
    bool valid = false;
    bool swapped = false;
    uint32_t version = 0, flags = 0, count = 0;
    if (image && size > STREAM_CACHE_HEADER_SIZE) {
        // Read unswapped, since the magic itself tells which byte order the remaining words use.
        uint32_t magic = ReadWord(bytes, false);
        swapped = magic == STREAM_CACHE_MAGIC_SWAPPED;
        if (magic == STREAM_CACHE_MAGIC || swapped) {
            version = ReadWord(bytes + 4, swapped);
            flags = ReadWord(bytes + 8, swapped);
            count = ReadWord(bytes + 12, swapped);
            // In 64 bits, so that a huge count cannot wrap to the size of a small file.
            uint64_t expected = STREAM_CACHE_HEADER_SIZE + static_cast<uint64_t>(STREAM_CACHE_ENTRY_SIZE) * count;
            // The size must match exactly: 10 entries need 16 + 24 * 10 = 256 bytes. This keeps
            // every read of the decoding loop inside the image.
            valid = version == STREAM_CACHE_VERSION && expected == size;
        }
        if (!valid) dbLog("Error: Invalid StreamCache header or version!\n");
    }
    if (valid) mEntries = AllocateEntries(count);
    // A refused image and a failed allocation both end here. An owned image is freed, a borrowed
    // one is left alone, and the table stays empty.
    if (!mEntries) {
        if (image && !borrowed) ::operator delete[](image);
        return false;
    }
    for (uint32_t i = 0; i < count; ++i) {
        const uint8_t* at = bytes + STREAM_CACHE_HEADER_SIZE + static_cast<uint64_t>(i) * STREAM_CACHE_ENTRY_SIZE;
        tStreamCacheEntry& entry = mEntries[i];
        entry.mNameHash = ReadWord(at, swapped);
        entry.mDataOffset = ReadWord(at + 4, swapped);
        entry.mStoredSize = ReadWord(at + 8, swapped);
        for (int k = 0; k < 3; ++k) entry.mFormat[k] = ReadWord(at + 12 + 4 * k, swapped);
    }
    mMagic = STREAM_CACHE_MAGIC;
    mVersion = version;
    mFlags = flags;
    mCount = count;
    mImage = image;
    mBorrowed = borrowed ? 1 : 0;
    return true;
}

const tStreamCacheEntry* StreamCache::Find(uint32_t nameHash) const {
    if (!mEntries) return nullptr;
    if (mFlags & STREAM_CACHE_FLAG_SORTED) {
        // The order is that of signed hashes, so 0xFFFFFFFF counts as -1 and comes before 1; an
        // unsigned comparison would search the wrong half.
        const int32_t key = static_cast<int32_t>(nameHash);
        // Signed 64-bit bounds let an empty table start with high at -1, which skips the loop.
        int64_t low = 0, high = static_cast<int64_t>(mCount) - 1;
        while (low <= high) {
            int64_t middle = (low + high) / 2;
            int32_t at = static_cast<int32_t>(mEntries[middle].mNameHash);
            if (at == key) return &mEntries[middle];
            if (at < key)
                low = middle + 1;
            else
                high = middle - 1;
        }
        return nullptr;
    }
    // Without the sorted flag the first match in table order wins.
    for (uint32_t i = 0; i < mCount; ++i)
        if (mEntries[i].mNameHash == nameHash) return &mEntries[i];
    return nullptr;
}

const tStreamCacheEntry* StreamCache::FindByName(const char* name) const {
    return name ? Find(HashName(name)) : nullptr;
}
