// The archive reader: validation of an image once on attach, lookup, in-memory data with on-demand
// decompression, the loaded-archive registry, the shared archive and the name index.
#include "library/systemlib/common/bigfile.h"

#include <cstring>

#include "library/systemlib/common/bigfile_local.h"
#include "library/systemlib/common/compressedbuffer.h"
#include "library/systemlib/common/debug.h"
#include "library/systemlib/common/hash.h"
#include "library/systemlib/common/hashlist.h"
#include "library/systemlib/common/stringname.h"
#include "library/systemlib/templates/sortedpairarray.h"

using bigfilelocal::ReadLE32;

namespace {

// The signature alone decides the version, and with it the entry layout. An unknown one becomes
// BIG_FILE_VERSION_INVALID, which ValidateBigFileImage turns into a refusal before an entry is
// read.
int32_t VersionFromMagic(uint32_t magic) {
    switch (magic) {
        case BIG_FILE_MAGIC_VERSION_0: return BIG_FILE_VERSION_0;
        case BIG_FILE_MAGIC_VERSION_1: return BIG_FILE_VERSION_1;
        case BIG_FILE_MAGIC_VERSION_2: return BIG_FILE_VERSION_2;
        default: return BIG_FILE_VERSION_INVALID;
    }
}

// The stride of the entry table. It has to cover what ReadEntry consumes for the same version: 20
// bytes for version 0, 24 for version 1 and 28 for version 2.
uint32_t EntrySizeOf(int32_t version) {
    switch (version) {
        case BIG_FILE_VERSION_0: return BIG_FILE_ENTRY_SIZE_VERSION_0;
        case BIG_FILE_VERSION_1: return BIG_FILE_ENTRY_SIZE_VERSION_1;
        case BIG_FILE_VERSION_2: return BIG_FILE_ENTRY_SIZE_VERSION_2;
        default: return 0;
    }
}

// Reads bytes 0 to 23 with no length check of its own, so the image must already be known to hold
// a whole header. ValidateBigFileImage tests that first, and Attach calls this after validation
// has passed.
void ReadHeader(const uint8_t* image, tBigFileHeader* header) {
    header->mMagic = ReadLE32(image + 0);
    header->mDataOffset = ReadLE32(image + 4);
    header->mTotalSize = ReadLE32(image + 8);
    header->mNumFiles = ReadLE32(image + 12);
    header->mEntryTableOffset = ReadLE32(image + 16);
    header->mNameTableOffset = ReadLE32(image + 20);
}

// Normalises an entry of any version to the version-2 shape.
void ReadEntry(const uint8_t* entry, int32_t version, tBigFileEntry* out) {
    switch (version) {
        // Version 0 records a single size, which fills both size fields. For a compressed entry
        // the real uncompressed size therefore has to come from the data's prefix, as
        // GetFileSizeForDecompression does.
        case BIG_FILE_VERSION_0:
            *out = {ReadLE32(entry),     BIG_FILE_NO_HASH,     ReadLE32(entry + 4), ReadLE32(entry + 4),
                    ReadLE32(entry + 8), ReadLE32(entry + 12), ReadLE32(entry + 16)};
            break;
        case BIG_FILE_VERSION_1:
            *out = {ReadLE32(entry),      BIG_FILE_NO_HASH,     ReadLE32(entry + 4), ReadLE32(entry + 8),
                    ReadLE32(entry + 12), ReadLE32(entry + 16), ReadLE32(entry + 20)};
            break;
        case BIG_FILE_VERSION_2:
            *out = {ReadLE32(entry),      ReadLE32(entry + 4),  ReadLE32(entry + 8), ReadLE32(entry + 12),
                    ReadLE32(entry + 16), ReadLE32(entry + 20), ReadLE32(entry + 24)};
            break;
        default:
            dbAssert(false && "Invalid BIG file version");
            *out = {0, BIG_FILE_NO_HASH, 0, 0, 0, 4, 0};
            break;
    }
}

bool IsCompressed(uint32_t compression) {
    return compression == BIG_FILE_COMPRESSION_ZLIB || compression == BIG_FILE_COMPRESSION_ALTERNATE;
}

// Clearing the lowest set bit leaves zero when there was just one: 16 & 15 is 0, while 12 & 11 is
// 8. Zero is excluded by hand because it would pass the bit test.
bool IsPowerOfTwo(uint32_t value) { return value != 0 && (value & (value - 1)) == 0; }

char FoldCase(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

// The difference test comes before the terminator test, so a shorter name ends the loop at its
// zero byte and neither string is read past its end. Just A to Z are folded; other bytes must
// match exactly.
bool NamesEqualNoCase(const char* a, const char* b) {
    for (;; ++a, ++b) {
        if (FoldCase(*a) != FoldCase(*b)) return false;
        if (*a == '\0') return true;
    }
}

// Paths as the game writes them: either separator, letters A..Z in either case.
bool SamePath(const char* a, const char* b) {
    for (;; ++a, ++b) {
        const char x = *a == '\\' ? '/' : FoldCase(*a);
        const char y = *b == '\\' ? '/' : FoldCase(*b);
        if (x != y) return false;
        if (x == '\0') return true;
    }
}

// Returns false whatever the reason, so a check can log and clear its flag in one expression.
// Where the result is a version, the caller drops the false with a comma and returns -1 instead.
bool Refuse(const char* reason, uint64_t value) {
    dbLog("Invalid BIG file: %s (%llu)\n", reason, static_cast<unsigned long long>(value));
    return false;
}

// The answer for an entry that does not exist: null archive and name, zero sizes, and an alignment
// of 4, so that a caller who uses the alignment unchecked still has a power of two.
const tBigFileInfo ABSENT_INFO = {nullptr, nullptr, BIG_FILE_NO_HASH, 0, 0, 0, 4};

}  // namespace

namespace bigfilelocal {

// Returns a pointer into the given path, not a copy. "data/a.big" gives "a.big", a path without
// separators gives itself, and one that ends in a separator gives an empty string.
const char* FilePart(const char* path) {
    if (!path) return nullptr;
    const char* part = path;
    for (const char* c = path; *c; ++c)
        if (*c == '/' || *c == '\\') part = c + 1;
    return part;
}

}  // namespace bigfilelocal

// Extra bytes to count for an entry on top of its uncompressed size. GetTotalOriginalSize adds
// them per entry on request; an uncompressed entry needs none.
uint32_t GetCompressionMargin(uint32_t compression) {
    if (compression == BIG_FILE_COMPRESSION_ZLIB) return BIG_FILE_ZLIB_MARGIN;
    if (compression == BIG_FILE_COMPRESSION_ALTERNATE) return BIG_FILE_ALTERNATE_MARGIN;
    return 0;
}

// ---- Validation ----

int32_t ValidateBigFileImage(const uint8_t* image, uint64_t imageSize, bool headerOnly) {
    if (!image || imageSize < BIG_FILE_HEADER_SIZE) {
        Refuse("image shorter than its header", imageSize);
        return BIG_FILE_VERSION_INVALID;
    }
    tBigFileHeader header;
    ReadHeader(image, &header);
    const int32_t version = VersionFromMagic(header.mMagic);
    if (version == BIG_FILE_VERSION_INVALID) {
        Refuse("unknown signature", header.mMagic);
        return BIG_FILE_VERSION_INVALID;
    }
    const uint64_t entrySize = EntrySizeOf(version);
    const uint64_t dataOffset = header.mDataOffset;
    const uint64_t totalSize = header.mTotalSize;
    // Computed in 64 bits because the product can exceed 32: 0x10000000 entries of 24 bytes need
    // 0x180000000 bytes, which would wrap to 0x80000000 and could slip under the data offset.
    const uint64_t tableEnd = static_cast<uint64_t>(header.mEntryTableOffset) + header.mNumFiles * entrySize;
    // Each later test runs only while the earlier ones hold, so one reason is logged per image.
    // Together they order the layout: header, entry table, data offset, total size.
    bool valid = true;
    if (header.mEntryTableOffset < BIG_FILE_HEADER_SIZE) valid = Refuse("entry table inside the header", tableEnd);
    if (valid && tableEnd > dataOffset) valid = Refuse("entry table past the header block", tableEnd);
    if (valid && dataOffset > totalSize) valid = Refuse("header block past the end", dataOffset);
    if (valid && imageSize < (headerOnly ? dataOffset : totalSize))
        valid = Refuse("image shorter than it declares", imageSize);
    if (!valid) return BIG_FILE_VERSION_INVALID;

    // A name is terminated inside the header block exactly when it starts at or before the block's
    // last zero byte, so one scan serves every entry.
    int64_t lastZero = -1;
    // The size checks above keep this scan inside the image, since the data offset is within it in
    // both modes. If the last zero is at 199, a name starting at 199 is empty but valid and one at
    // 200 is refused. With no zero at all, lastZero stays -1 and the first entry is refused.
    for (int64_t i = static_cast<int64_t>(dataOffset) - 1; i >= 0; --i) {
        if (image[i] == 0) {
            lastZero = i;
            break;
        }
    }
    const uint8_t* table = image + header.mEntryTableOffset;
    for (uint32_t i = 0; i < header.mNumFiles; ++i) {
        tBigFileEntry entry;
        ReadEntry(table + i * entrySize, version, &entry);
        if (static_cast<int64_t>(entry.mNameOffset) > lastZero) return Refuse("name not terminated", i), -1;
        if (!IsPowerOfTwo(entry.mAlignment)) return Refuse("alignment not a power of two", entry.mAlignment), -1;
        // An empty entry may carry any data offset, because GetFileData returns null for it before
        // the offset is used.
        if (entry.mStoredSize > 0) {
            if (entry.mDataOffset < dataOffset) return Refuse("entry data inside the header block", i), -1;
            if (static_cast<uint64_t>(entry.mDataOffset) + entry.mStoredSize > totalSize)
                return Refuse("entry data past the end", i), -1;
        }
        // The prefix length test has to precede the prefix read below, which takes four bytes from
        // the entry's data.
        if (IsCompressed(entry.mCompression)) {
            if (entry.mStoredSize > 0 && entry.mStoredSize < COMPRESSED_BUFFER_PREFIX_SIZE)
                return Refuse("compressed entry shorter than its prefix", i), -1;
            if (version != BIG_FILE_VERSION_0 && (entry.mUncompressedSize & 0x80000000u))
                return Refuse("uncompressed size out of range", entry.mUncompressedSize), -1;
            // With the data in memory, a zlib entry's prefix must agree with its table.
            if (!headerOnly && entry.mCompression == BIG_FILE_COMPRESSION_ZLIB && entry.mStoredSize > 0) {
                // Version 0 is left out of the comparison because its table has no uncompressed
                // size to compare with; the range test on the prefix still applies to it.
                const uint32_t prefix = ReadBigEndian32(image + entry.mDataOffset);
                if (prefix & 0x80000000u) return Refuse("compressed prefix out of range", prefix), -1;
                if (version != BIG_FILE_VERSION_0 && prefix != entry.mUncompressedSize)
                    return Refuse("compressed prefix differs from the table", prefix), -1;
            }
        } else if (entry.mUncompressedSize != entry.mStoredSize) {
            return Refuse("stored entry with two sizes", i), -1;
        }
    }
    return version;
}

// ---- cBigFile: opening and releasing ----

cBigFile::cBigFile() {
    mImage = nullptr;
    mDecompressedArray = nullptr;
    mNewHeaderCandidate = nullptr;
    mCollectedFiles = nullptr;
    mOwnsImage = false;
    Reset();
}

// Borrows the image: the caller keeps ownership and must keep it alive as long as this object uses
// it. A null image leaves an empty archive without an assert.
cBigFile::cBigFile(const void* image, uint64_t imageSize, bool headerOnly) : cBigFile() {
    if (!image) return;
    if (!Attach(nullptr, static_cast<uint8_t*>(const_cast<void*>(image)), imageSize, headerOnly, false))
        dbAssert(mVersion != BIG_FILE_VERSION_INVALID && "Invalid BIG file signature");
}

cBigFile::~cBigFile() { Release(); }

// Forgets pointers without freeing them, so whatever they own has to be released first, as Unload
// and OpenNested do. The version becomes the latest rather than invalid; what marks an empty
// archive is the null image.
void cBigFile::Reset() {
    mImage = nullptr;
    mImageSize = 0;
    std::memset(&mHeader, 0, sizeof(mHeader));
    mEntryTable = nullptr;
    mEntrySize = 0;
    mDecompressedArray = nullptr;
    mDecompressed = false;
    mSourceCopied = false;
    mNewHeaderCandidate = nullptr;
    mHeaderOnly = false;
    mOwnsImage = false;
    mKeepPath = false;
    std::memset(mPath, 0, sizeof(mPath));
    mVersion = BIG_FILE_VERSION_LATEST;
    mAddMode = 0;
    mNumCollectedFiles = 0;
    mCollectedFiles = nullptr;
    mCollectionHeap = 0;
}

// Takes a validated image, or refuses it and leaves the object reset. An owned image that is
// refused is freed, so the caller never has to.
bool cBigFile::Attach(const char* path, uint8_t* image, uint64_t imageSize, bool headerOnly, bool owns) {
    // Validation comes before any member is set, so the accepting path below can trust the header
    // and table. The previous image is overwritten, not freed: callers that replace one call
    // FreeOwnedImage beforehand.
    const int32_t version = ValidateBigFileImage(image, imageSize, headerOnly);
    if (version == BIG_FILE_VERSION_INVALID) {
        if (owns) delete[] image;
        mImage = nullptr;
        mImageSize = 0;
        mEntryTable = nullptr;
        mOwnsImage = false;
        mHeaderOnly = false;
        std::memset(&mHeader, 0, sizeof(mHeader));
        mVersion = BIG_FILE_VERSION_INVALID;
        return false;
    }
    mImage = image;
    mImageSize = imageSize;
    ReadHeader(image, &mHeader);
    mVersion = version;
    mEntrySize = EntrySizeOf(version);
    mEntryTable = image + mHeader.mEntryTableOffset;
    mHeaderOnly = headerOnly;
    mOwnsImage = owns;
    // A null path keeps the present one. SetBuffer and CopyImageFrom rely on this to attach new
    // bytes without losing the archive's name.
    if (path) SafeStrCopy(mPath, path, sizeof(mPath));
    return true;
}

// Leaves the header and version in place, so FreeDecompressedArray can still take its entry count
// from the header afterwards. Names and uncompressed data handed out earlier point into the image
// and die with it.
void cBigFile::FreeOwnedImage() {
    if (mOwnsImage) delete[] mImage;
    mImage = nullptr;
    mImageSize = 0;
    mOwnsImage = false;
    mEntryTable = nullptr;
}

// The array's length is not stored beside it but taken from the header, so this must run while the
// header still describes the archive the array was made for, before a Reset or an Attach of other
// bytes.
void cBigFile::FreeDecompressedArray() {
    if (mDecompressedArray) {
        const int32_t count = static_cast<int32_t>(mHeader.mNumFiles);
        for (int32_t i = 0; i < count; ++i) delete[] mDecompressedArray[i].mData;
        delete[] mDecompressedArray;
    }
    mDecompressedArray = nullptr;
    mDecompressed = false;
    mSourceCopied = false;
}

// An image passed with ownsImage must come from new uint8_t[], since it is released with delete[],
// at once if it is refused. The path is stored before validation and so remains even when the
// image is refused.
bool cBigFile::SetBuffer(const char* path, void* image, uint64_t imageSize, bool ownsImage, bool checkVersion) {
    FreeOwnedImage();
    if (path) SafeStrCopy(mPath, path, sizeof(mPath));
    const bool attached = Attach(nullptr, static_cast<uint8_t*>(image), imageSize, false, ownsImage);
    if (checkVersion) dbAssert(mVersion != BIG_FILE_VERSION_INVALID && "Invalid BIG file signature");
    return attached;
}

// This object is emptied before the parent is asked, so the parent must be a different archive. An
// uncompressed entry is borrowed from the parent's image, which then has to outlive this archive.
bool cBigFile::OpenNested(cBigFile* parent, const char* name) {
    FreeOwnedImage();
    FreeDecompressedArray();
    FreeCollectedFiles();
    Reset();
    if (!parent || !name) return false;
    int32_t index = 0;
    uint32_t size = 0;
    void* data = nullptr;
    bool copied = false;
    if (parent->FindFile(name, &index)) {
        // Asked together with the fetch, while the parent's state is the same for both: the answer
        // tells whether GetFileData's pointer is a fresh block. Attach then frees that block if
        // the nested image is refused.
        copied = parent->IsFileDataCopied(index);
        data = parent->GetFileData(index, &size);
    } else if (parent->mNumCollectedFiles > 0) {
        data = const_cast<void*>(parent->FindCollectedFile(name, &size));
    }
    // Covers a name that was not found, an empty entry, a header-only parent and a failed
    // decompression alike.
    if (!data) return false;
    // A decompressed copy belongs to nobody else, so the nested archive frees it.
    if (!Attach(name, static_cast<uint8_t*>(data), size, false, copied)) return false;
    return true;
}

// The old image is dropped before the source is looked at, so a false return leaves this archive
// without one, and the source must be another object.
bool cBigFile::CloneHeader(const cBigFile& source, bool headerOnly, eMemAnalysisPool pool, int32_t heap,
                           uint32_t mode) {
    FreeOwnedImage();
    delete[] mNewHeaderCandidate;
    mNewHeaderCandidate = nullptr;
    if (!source.mImage) return false;
    // A header-only source holds nothing past its header block to copy.
    const bool cloneHeaderOnly = headerOnly || source.mHeaderOnly;
    // The header block ends at the data offset, so a header-only clone holds the entry table and
    // names but no entry data. With a data offset of 2048 and a total of 1000000, it takes 2048
    // bytes.
    const uint64_t size = cloneHeaderOnly ? source.mHeader.mDataOffset : source.mHeader.mTotalSize;
    uint8_t* image = new (pool, heap, mode, 16) uint8_t[size > 0 ? size : 1];
    if (!image) return false;
    MemCopy(image, source.mImage, size);
    mKeepPath = source.mKeepPath;
    // The clone is validated again and owned by this object, so a refusal frees it inside Attach.
    return Attach(source.mPath, image, size, cloneHeaderOnly, true);
}

// Replaces the contents in place, keeping the same block, path and ownership. False leaves the
// archive as it was.
bool cBigFile::CopyImageFrom(const void* memory, uint64_t memorySize) {
    if (!mImage || !memory) return false;
    // The current total is the limit for the new image. Validating exactly this many bytes refuses
    // a replacement that declares more, while one that declares less is accepted.
    const uint64_t size = mHeader.mTotalSize;
    if (mHeaderOnly || mImageSize < size || memorySize < size) {
        dbLog("BIG file \"%s\": CopyImageFrom needs %llu bytes in both images\n", mPath,
              static_cast<unsigned long long>(size));
        return false;
    }
    // The new bytes are checked before they replace the old ones.
    if (ValidateBigFileImage(static_cast<const uint8_t*>(memory), size, false) == BIG_FILE_VERSION_INVALID)
        return false;
    std::memmove(mImage, memory, size);
    // Must come before Attach, which overwrites the header whose file count this uses. The
    // decompressed copies belong to the old contents.
    FreeDecompressedArray();
    return Attach(nullptr, mImage, mImageSize, false, mOwnsImage);
}

// Frees the memory but keeps the path and the version. The freed pointers are cleared, so a second
// call, such as the destructor's after an explicit one, does nothing. Unload also resets the rest.
void cBigFile::Release() {
    FreeDecompressedArray();
    delete[] mNewHeaderCandidate;
    mNewHeaderCandidate = nullptr;
    FreeOwnedImage();
    FreeCollectedFiles();
}

void cBigFile::Unload() {
    Release();
    Reset();
}

void cBigFile::FreeCollectedFiles() {
    tBigFileCollectedNode* node = mCollectedFiles;
    while (node) {
        // The link is read before the node that holds it is deleted. Each node owns its name and
        // data arrays, so pointers to them end here too.
        tBigFileCollectedNode* next = node->mNext;
        delete[] const_cast<char*>(node->mRecord.mName);
        delete[] const_cast<uint8_t*>(node->mRecord.mData);
        delete node;
        node = next;
    }
    mCollectedFiles = nullptr;
    mNumCollectedFiles = 0;
}

// ---- Queries ----

int32_t cBigFile::GetNumFiles() const { return mImage ? static_cast<int32_t>(mHeader.mNumFiles) : 0; }

// On false the record is left untouched, so callers must test the result or start from a zeroed
// one.
bool cBigFile::GetEntry(int32_t index, tBigFileEntry* entry) const {
    if (!mImage || mVersion == BIG_FILE_VERSION_INVALID || index < 0 || index >= GetNumFiles()) return false;
    ReadEntry(mEntryTable + static_cast<uint64_t>(index) * mEntrySize, mVersion, entry);
    return true;
}

// The name lies inside the image and lasts as long as the image does; the caller must not free it.
const char* cBigFile::GetFileName(int32_t index) const {
    tBigFileEntry entry;
    if (!GetEntry(index, &entry)) return nullptr;
    return reinterpret_cast<const char*>(mImage + entry.mNameOffset);
}

// A linear search, first match wins. In version 2 an entry with a hash is matched by the hash
// alone; the others are compared by name. A miss also sets the index to 0, a valid entry number,
// so the return value must be tested.
bool cBigFile::FindFile(const char* name, int32_t* index) const {
    if (index) *index = 0;
    if (!name || !mImage || GetNumFiles() == 0) return false;
    const uint32_t hash = HashNameNoCase(name);
    const int32_t count = GetNumFiles();
    for (int32_t i = 0; i < count; ++i) {
        tBigFileEntry entry;
        GetEntry(i, &entry);
        bool match;
        if (mVersion == BIG_FILE_VERSION_2 && entry.mNameHash != BIG_FILE_NO_HASH)
            match = entry.mNameHash == hash;
        else
            match = NamesEqualNoCase(reinterpret_cast<const char*>(mImage + entry.mNameOffset), name);
        if (match) {
            if (index) *index = i;
            return true;
        }
    }
    return false;
}

// Matters for compressed version 0 entries, whose table gives the stored size twice. The true size
// comes from the big-endian prefix, then from a decompressed copy; with neither in memory the
// stored size is the fallback. A version 0 entry stored in 400 bytes with a prefix of 1000 reports
// 1000.
uint32_t cBigFile::GetFileSizeForDecompression(int32_t index, const tBigFileEntry& entry) const {
    if (mVersion != BIG_FILE_VERSION_0 || !IsCompressed(entry.mCompression) ||
        entry.mStoredSize < COMPRESSED_BUFFER_PREFIX_SIZE)
        return entry.mUncompressedSize;
    if (const uint8_t* stored = GetStoredBytes(index, entry)) return ReadBigEndian32(stored);
    if (mDecompressedArray && mDecompressedArray[index].mData) return mDecompressedArray[index].mSize;
    return entry.mStoredSize;
}

// Where the entry's stored bytes are in memory: the source copy, else the image when it holds the data.
const uint8_t* cBigFile::GetStoredBytes(int32_t index, const tBigFileEntry& entry) const {
    if (mSourceCopied && mDecompressedArray && mDecompressedArray[index].mSource)
        return mDecompressedArray[index].mSource;
    if (!mHeaderOnly && mImage) return mImage + entry.mDataOffset;
    return nullptr;
}

tBigFileInfo cBigFile::GetFileInfo(int32_t index) const {
    tBigFileEntry entry;
    if (!GetEntry(index, &entry)) return ABSENT_INFO;
    tBigFileInfo info;
    info.mBigFile = const_cast<cBigFile*>(this);
    info.mName = reinterpret_cast<const char*>(mImage + entry.mNameOffset);
    // Versions without a hash in the table get one computed from the name, with the same function
    // FindFile uses.
    info.mNameHash = mVersion == BIG_FILE_VERSION_2 ? entry.mNameHash : HashNameNoCase(info.mName);
    info.mStoredSize = entry.mStoredSize;
    info.mUncompressedSize = GetFileSizeForDecompression(index, entry);
    info.mDataOffset = entry.mDataOffset;
    info.mAlignment = entry.mAlignment;
    return info;
}

uint32_t cBigFile::GetCompression(int32_t index) const {
    dbAssert((mVersion != BIG_FILE_VERSION_INVALID) && (mVersion <= BIG_FILE_VERSION_LATEST));
    tBigFileEntry entry;
    return GetEntry(index, &entry) ? entry.mCompression : BIG_FILE_COMPRESSION_NONE;
}

uint32_t cBigFile::GetAlignment(int32_t index) const {
    tBigFileEntry entry;
    return GetEntry(index, &entry) ? entry.mAlignment : 4;
}

uint64_t cBigFile::GetTotalOriginalSize(bool withMargins) const {
    uint64_t total = 0;
    const int32_t count = GetNumFiles();
    for (int32_t i = 0; i < count; ++i) {
        // An entry the header cannot give counts nothing (its record would be read unset).
        tBigFileEntry entry{};
        if (!GetEntry(i, &entry)) continue;
        total += GetFileSizeForDecompression(i, entry);
        if (withMargins) total += GetCompressionMargin(entry.mCompression);
    }
    return total;
}

// ---- Data in memory ----

bool cBigFile::IsFileDataCopied(int32_t index) const {
    tBigFileEntry entry;
    if (!GetEntry(index, &entry)) return false;
    return IsCompressed(entry.mCompression) && !mDecompressed && !mHeaderOnly && entry.mStoredSize > 0;
}

// Ownership depends on the branch taken: an uncompressed entry points into the image, a ready
// decompressed copy stays with the archive, and a block decompressed here is the caller's to free.
// IsFileDataCopied tells them apart. The size is 0 whenever null is returned.
void* cBigFile::GetFileData(int32_t index, uint32_t* size, int32_t heap) {
    if (size) *size = 0;
    tBigFileEntry entry;
    if (!GetEntry(index, &entry)) return nullptr;
    // A header-only archive has no stored bytes to point at; it can serve just compressed entries,
    // and those from the decompressed array.
    if (mHeaderOnly && !mDecompressed) return nullptr;
    if (entry.mStoredSize == 0) return nullptr;
    if (!IsCompressed(entry.mCompression)) {
        if (mHeaderOnly) return nullptr;
        if (size) *size = entry.mStoredSize;
        return mImage + entry.mDataOffset;
    }
    if (mDecompressed) {
        if (!mDecompressedArray || !mDecompressedArray[index].mData) return nullptr;
        if (size) *size = mDecompressedArray[index].mSize;
        return mDecompressedArray[index].mData;
    }
    // Heap -1 means the current heap with its current mode. An explicit heap gets MEM_TEMP, so the
    // current mode is not applied to a heap it was not chosen for.
    const int32_t useHeap = heap == -1 ? bigfilelocal::CurrentHeap() : heap;
    const uint32_t useMode = heap == -1 ? bigfilelocal::CurrentMode() : MEM_TEMP;
    uint32_t decompressedSize = 0;
    void* block = DecompressToNewBlock(
        mImage + entry.mDataOffset, static_cast<int32_t>(entry.mStoredSize), &decompressedSize, entry.mCompression,
        reinterpret_cast<const char*>(mImage + entry.mNameOffset), useMode, useHeap, MAP_SYSTEM, 4);
    if (block && size) *size = decompressedSize;
    return block;
}

void* cBigFile::GetFileDataByName(const char* name, uint32_t* size) {
    if (size) *size = 0;
    int32_t index = 0;
    // A name present in the table is settled there, even if its data comes back null; collected
    // files are searched when the table lacks the name.
    if (FindFile(name, &index)) return GetFileData(index, size);
    if (mNumCollectedFiles > 0) return const_cast<void*>(FindCollectedFile(name, size));
    return nullptr;
}

// Gives the caller a block of its own in every case, with the requested pool and alignment. For a
// compressed entry the decompressed block and the copy exist at the same time, so the peak is
// twice the uncompressed size.
void* cBigFile::CopyFileData(int32_t index, uint32_t* size, eMemAnalysisPool pool, int32_t heap, uint32_t mode,
                             uint32_t alignment) {
    if (size) *size = 0;
    const bool copied = IsFileDataCopied(index);
    uint32_t dataSize = 0;
    void* data = GetFileData(index, &dataSize);
    if (!data) return nullptr;
    uint8_t* block = new (pool, "CopiedData", heap, mode, __FILE__, __LINE__, alignment) uint8_t[dataSize];
    if (block) {
        MemCopy(block, data, dataSize);
        if (size) *size = dataSize;
    }
    // Runs even when the copy could not be allocated, so the temporary block is not lost.
    if (copied) delete[] static_cast<uint8_t*>(data);
    return block;
}

void* cBigFile::CopyFileByName(const char* name, uint32_t* size, eMemAnalysisPool pool, int32_t heap, uint32_t mode,
                               uint32_t alignment) {
    if (size) *size = 0;
    int32_t index = 0;
    if (!FindFile(name, &index)) return nullptr;
    return CopyFileData(index, size, pool, heap, mode, alignment);
}

// ---- Loaded-archive registry ----

namespace {
cBigFile* gLoadedBigFiles[MAX_LOADED_BIG_FILES];
int32_t gNumLoadedBigFiles = 0;
}  // namespace

// Holds the pointer without taking ownership, so an archive must be unregistered before it is
// deleted. Duplicates are not detected, and each registration needs its own unregister.
bool RegisterLoadedBigFile(cBigFile* bigFile) {
    if (!bigFile || gNumLoadedBigFiles >= MAX_LOADED_BIG_FILES) return false;
    gLoadedBigFiles[gNumLoadedBigFiles++] = bigFile;
    return true;
}

void UnregisterLoadedBigFile(cBigFile* bigFile) {
    for (int32_t i = 0; i < gNumLoadedBigFiles; ++i) {
        if (gLoadedBigFiles[i] != bigFile) continue;
        // Closes the gap by shifting instead of moving the last entry in, because the order
        // decides which archive wins in FindInLoadedBigFiles.
        for (int32_t j = i + 1; j < gNumLoadedBigFiles; ++j) gLoadedBigFiles[j - 1] = gLoadedBigFiles[j];
        --gNumLoadedBigFiles;
        gLoadedBigFiles[gNumLoadedBigFiles] = nullptr;
        return;
    }
}

int32_t GetNumLoadedBigFiles() { return gNumLoadedBigFiles; }

bool FindInLoadedBigFiles(const char* name, tBigFileInfo* info) {
    if (info) *info = ABSENT_INFO;
    if (!name) return false;
    // Newest first: with archives A then B registered and both holding a name, B's entry is
    // returned.
    for (int32_t i = gNumLoadedBigFiles - 1; i >= 0; --i) {
        // An archive never holds itself: an entry claiming its own path would send a read of the
        // archive's file back into the archive for ever.
        if (SamePath(gLoadedBigFiles[i]->GetPath(), name)) continue;
        int32_t index = 0;
        if (gLoadedBigFiles[i]->FindFile(name, &index)) {
            if (info) *info = gLoadedBigFiles[i]->GetFileInfo(index);
            return true;
        }
    }
    return false;
}

// ---- Shared archive ----

namespace {
cBigFile gSharedBigFile;
int32_t gSharedFileDataCount = 0;
}  // namespace

cBigFile& GetSharedBigFile() { return gSharedBigFile; }

void ReleaseSharedBigFile() { gSharedBigFile.Release(); }

// Ownership follows GetFileData, so a compressed entry may come back as a block the caller frees.
// The counter goes up for each successful fetch, not per distinct file.
void* GetSharedFileData(const char* name, uint32_t* size) {
    void* data = gSharedBigFile.GetFileDataByName(name, size);
    if (data) ++gSharedFileDataCount;
    return data;
}

int32_t GetSharedFileDataCount() { return gSharedFileDataCount; }

// ---- Name index ----

cBigFileNameIndex::~cBigFileNameIndex() { Free(); }

void cBigFileNameIndex::Free() {
    delete mFileNameHashToIndexMap;
    mFileNameHashToIndexMap = nullptr;
    mBuilt = false;
}

// Any earlier index is freed first, and a failed allocation frees the partial one, so Find then
// reports every name as missing. Each pair maps a hash to its entry number.
bool cBigFileNameIndex::Build(const cBigFile& bigFile, eMemAnalysisPool pool, int32_t heap, uint32_t mode) {
    Free();
    mBigFile = &bigFile;
    const int32_t count = bigFile.GetNumFiles();
    mFileNameHashToIndexMap = new (pool, heap, mode) cSortedPairArray;
    if (!mFileNameHashToIndexMap || !mFileNameHashToIndexMap->Init(count, pool, heap, mode)) {
        Free();
        return false;
    }
    for (int32_t i = 0; i < count; ++i) {
        tBigFileEntry entry;
        bigFile.GetEntry(i, &entry);
        const uint32_t key = bigFile.GetVersion() == BIG_FILE_VERSION_2 ? entry.mNameHash : BIG_FILE_NO_HASH;
        mFileNameHashToIndexMap->Append(static_cast<int32_t>(key), i);
    }
    // Collisions are reported after one sort rather than by a search (and a sort) per append.
    if (!gFinal && count > 1) {
        // Called for its side effect, the sort; the result is unused. Sorting puts equal keys side
        // by side, so comparing neighbours is enough: 5, 9, 5 becomes 5, 5, 9.
        mFileNameHashToIndexMap->Find(0);
        for (int32_t i = 1; i < count; ++i) {
            const bool collision =
                mFileNameHashToIndexMap->GetPair(i).mKey == mFileNameHashToIndexMap->GetPair(i - 1).mKey;
            dbAssert(!collision && "File Name Hash collision");
        }
    }
    mBuilt = true;
    return true;
}

bool cBigFileNameIndex::Find(const char* name, int32_t* index) {
    if (index) *index = 0;
    if (!mBuilt || !mFileNameHashToIndexMap) return false;
    // Build casts its keys the same way, so a hash above 0x7FFFFFFF turns negative on both sides
    // and still matches. A null name looks up key 0.
    const int32_t key = name ? static_cast<int32_t>(HashNameNoCase(name)) : 0;
    const int32_t found = mFileNameHashToIndexMap->GetObjectByKey(key);
    if (found == INVALID_HANDLE) return false;
    if (index) *index = found;
    return true;
}

// ---- Indexed archive ----

cIndexedBigFile::~cIndexedBigFile() { Free(); }

void cIndexedBigFile::Free() {
    // The index has to go before the archive, because IsFileDataCopied is what separates blocks to
    // free from pointers into the image. The archive must therefore still be alive, with its
    // decompression state unchanged since the index was built.
    if (mIndex && mBigFile) {
        // Decompressed copies were handed to the index; it is their only owner.
        const int32_t count = mIndex->GetCount();
        for (int32_t i = 0; i < count; ++i) {
            tHashEntry* item = mIndex->GetItem(i);
            if (item && item->mValue && mBigFile->IsFileDataCopied(static_cast<int32_t>(item->mUser)))
                delete[] static_cast<uint8_t*>(item->mValue);
        }
    }
    delete mIndex;
    mIndex = nullptr;
    if (mOwnsBigFile) delete mBigFile;
    mBigFile = nullptr;
    mOwnsBigFile = false;
}

void cIndexedBigFile::BuildIndex(eMemAnalysisPool pool, const char* listName, int32_t heap, uint32_t mode) {
    const int32_t count = mBigFile->GetNumFiles();
    mIndex = new (pool, heap, mode) cHashList(count, pool, listName, heap, mode);
    if (!mIndex) return;
    for (int32_t i = 0; i < count; ++i) {
        const char* name = mBigFile->GetFileName(i);
        uint32_t size = 0;
        // Fetching the data here decompresses each compressed entry up front, unless the archive
        // already has its copies or is header-only. The entry number stored beside it lets Free
        // ask about that entry later.
        void* data = mBigFile->GetFileData(i, &size);
        // Keys come from HashName, not the HashNameNoCase that FindFile uses, so lookups in this
        // list must hash names with HashName too.
        mIndex->Add(static_cast<int32_t>(name ? HashName(name) : 0), data, static_cast<uint32_t>(i));
    }
}

bool cIndexedBigFile::Attach(cBigFile* bigFile, eMemAnalysisPool pool, const char* listName, int32_t heap,
                             uint32_t mode, bool buildIndex) {
    // Also clears the ownership flag, so the archive attached next stays the caller's and must
    // outlive this object's use of it.
    Free();
    if (!bigFile) return false;
    mBigFile = bigFile;
    if (buildIndex) BuildIndex(pool, listName, heap, mode);
    return true;
}
