// The writing side of the archive format: the archive file writer, and in-memory additions that
// rebuild a loaded archive's image as a new version-2 image.
#include "library/systemlib/common/bigfilewriter.h"

#include <cstring>

#include "library/systemlib/common/bigfile.h"
#include "library/systemlib/common/bigfile_local.h"
#include "library/systemlib/common/compressedbuffer.h"
#include "library/systemlib/common/debug.h"
#include "library/systemlib/common/filesystem.h"
#include "library/systemlib/common/hash.h"
#include "library/systemlib/common/memory.h"
#include "platform/files/files.h"

using bigfilelocal::FilePart;
using bigfilelocal::tAddRecord;
using bigfilelocal::WriteLE32;

namespace {

// Builds archives along two paths that share the same header and entry layout. On disk,
// BeginBigFileConstruction reserves room for the entry and name tables, AddDataToBigFile fills one
// entry, name and data block per call, and EndBigFileConstruction patches in the total size and
// closes the file. In memory, the cBigFile methods gather the present entries and the new ones as
// tAddRecord values, and RebuildImage lays them all out in a fresh image that replaces the old
// one. New files are either rebuilt in at once or collected in a list until FlushCollectedFiles
// adds them together.
constexpr uint64_t MAX_ARCHIVE_SIZE = 0xFFFFFFFFu;

// A power of two has a single bit set, so clearing the lowest set bit leaves zero: 16 & 15 is 0,
// while 12 & 11 is 8. Zero is ruled out separately because it would pass the mask test.
bool IsPowerOfTwo(uint64_t value) { return value != 0 && (value & (value - 1)) == 0; }

// Rounds up with a remainder, as the writer always has; the same as a mask for powers of two.
uint64_t RoundUp(uint64_t value, uint64_t alignment) {
    // For 100 and an alignment of 32 the remainder is 4, so the result is 100 + 32 - 4 = 128. The
    // alignment must not be zero.
    const uint64_t remainder = value % alignment;
    return remainder == 0 ? value : value + alignment - remainder;
}

// Callers keep offsets within 0x7FFFFFFF, so the cast holds even where long has 32 bits. A zero
// size succeeds once the seek does.
bool WriteAt(std::FILE* file, uint64_t offset, const void* bytes, size_t size) {
    if (std::fseek(file, static_cast<long>(offset), SEEK_SET) != 0) return false;
    return size == 0 || std::fwrite(bytes, 1, size, file) == size;
}

}  // namespace

namespace bigfilelocal {

// Fields are written one by one in little-endian order, so the bytes do not depend on the host's
// byte order or struct padding. EndBigFileConstruction relies on the total size sitting at byte 8.
void WriteHeader(uint8_t* bytes, const tBigFileHeader& header) {
    WriteLE32(bytes + 0, header.mMagic);
    WriteLE32(bytes + 4, header.mDataOffset);
    WriteLE32(bytes + 8, header.mTotalSize);
    WriteLE32(bytes + 12, header.mNumFiles);
    WriteLE32(bytes + 16, header.mEntryTableOffset);
    WriteLE32(bytes + 20, header.mNameTableOffset);
}

// Both the disk writer and RebuildImage go through here, which keeps their entries identical in
// layout. The name and data offsets count from the start of the archive.
void WriteEntryVersion2(uint8_t* bytes, const tBigFileEntry& entry) {
    WriteLE32(bytes + 0, entry.mNameOffset);
    WriteLE32(bytes + 4, entry.mNameHash);
    WriteLE32(bytes + 8, entry.mStoredSize);
    WriteLE32(bytes + 12, entry.mUncompressedSize);
    WriteLE32(bytes + 16, entry.mDataOffset);
    WriteLE32(bytes + 20, entry.mAlignment);
    WriteLE32(bytes + 24, entry.mCompression);
}

}  // namespace bigfilelocal

// ---- The archive file writer ----

tBigFileConstruction* BeginBigFileConstruction(const char* path, int32_t num_files, const char* const* names) {
    // The names serve only to measure the name table; the adds supply the names that are stored.
    // On success the caller holds an open construction that EndBigFileConstruction must finish.
    dbAssert(num_files > 0);
    if (!path) return nullptr;
    std::FILE* fp = files::OpenStream(path, "wb");
    if (!fp) return nullptr;
    const uint64_t count = num_files > 0 ? static_cast<uint64_t>(num_files) : 0;
    uint64_t nameSpace = 0;
    // Each name takes its file part plus a terminator, and a null name still counts one byte. With
    // no list at all the name space is empty, so every later add is refused for lack of room.
    for (uint64_t i = 0; names && i < count; ++i) nameSpace += (names[i] ? std::strlen(FilePart(names[i])) : 0) + 1;
    const uint64_t nameTable = BIG_FILE_HEADER_SIZE + count * BIG_FILE_ENTRY_SIZE_VERSION_2;
    const uint64_t dataOffset = nameTable + nameSpace;
    // The construction keeps its offsets in int32_t, hence the limit of 0x7FFFFFFF rather than the
    // full 32-bit range.
    if (dataOffset > 0x7FFFFFFFu) {
        dbLog("BeginBigFileConstruction: %llu files do not fit an archive\n", static_cast<unsigned long long>(count));
        std::fclose(fp);
        return nullptr;
    }
    uint8_t header[BIG_FILE_HEADER_SIZE];
    // The total size is written as 0 because it is not known until the last add. Entries and names
    // have fixed places from here on, so data can start at dataOffset before the tables are
    // filled.
    bigfilelocal::WriteHeader(
        header, {BIG_FILE_MAGIC_VERSION_2, static_cast<uint32_t>(dataOffset), 0, static_cast<uint32_t>(count),
                 BIG_FILE_HEADER_SIZE, static_cast<uint32_t>(nameTable)});
    if (std::fwrite(header, 1, sizeof(header), fp) != sizeof(header)) {
        std::fclose(fp);
        return nullptr;
    }
    tBigFileConstruction* record = new (MAP_TEMP, 0, MEM_TEMP) tBigFileConstruction;
    if (!record) {
        std::fclose(fp);
        return nullptr;
    }
    record->mFile = fp;
    record->mNumFilesToAdd = static_cast<int32_t>(count);
    record->mNumFilesAdded = 0;
    // The name table ends exactly where the data begins, so this value guards the first data block
    // against names running over it.
    record->mFilenameSpaceEnd = static_cast<int32_t>(dataOffset);
    record->mNextNameOffset = static_cast<int32_t>(nameTable);
    record->mNextDataOffset = static_cast<int32_t>(dataOffset);
    return record;
}

// Places one entry in the next free slot, its name at the name cursor and its data at the aligned
// data cursor. Data is stored in the order of the calls, and names are not compared with those
// already added.
bool AddDataToBigFile(tBigFileConstruction* bigfile_construct, const char* name, int32_t len, const void* data,
                      int32_t alignment, uint32_t compression) {
    // Every refusal comes before the first byte is written, so a refused add leaves the file as it was.
    if (!((data != NULL) && (len > 0) && (alignment > 0))) {
        // The test is repeated inside the branch so that the refusal still happens when dbAssert
        // does not stop the program.
        dbAssert((data != NULL) && (len > 0) && (alignment > 0));
        return false;
    }
    if (!bigfile_construct || !name) return false;
    if (!IsPowerOfTwo(static_cast<uint64_t>(alignment))) {
        // The reader masks with the alignment, so any other value would make an unreadable archive.
        dbAssert(false && "Bigfile alignment must be a power of two");
        return false;
    }
    // The terminator is counted, matching how BeginBigFileConstruction measured the names.
    const int32_t name_len = static_cast<int32_t>(std::strlen(name) + 1);
    const uint32_t hash = HashNameNoCase(name);
    if (!(bigfile_construct->mNumFilesAdded < bigfile_construct->mNumFilesToAdd)) {
        dbAssert(bigfile_construct->mNumFilesAdded < bigfile_construct->mNumFilesToAdd);
        return false;
    }
    if (!(bigfile_construct->mFile != NULL)) {
        dbAssert(bigfile_construct->mFile != NULL);
        return false;
    }
    // clang-format off
    if (!(bigfile_construct->mFilenameSpaceEnd >= (bigfile_construct->mNextNameOffset + name_len))) {
        dbAssert((bigfile_construct->mFilenameSpaceEnd >= (bigfile_construct->mNextNameOffset + name_len)) && "Out of filename space -- the list of filenames provided to BeginBigFileConstruction() must have been inaccurate.");
        return false;
    }
    // clang-format on

    const uint64_t dataOffset =
        RoundUp(static_cast<uint32_t>(bigfile_construct->mNextDataOffset), static_cast<uint64_t>(alignment));
    const void* data_to_write = data;
    int32_t data_len_to_write = len;
    void* compressed = nullptr;
    if (compression != BIG_FILE_COMPRESSION_NONE) {
        // The block belongs to this function and is released after the write. The entry keeps both
        // lengths: data_len_to_write as the stored size and len as the uncompressed one.
        compressed = CompressToNewBlock(data, len, &data_len_to_write, compression, MEM_TEMP, 0, MAP_SYSTEM, 4);
        data_to_write = compressed;
        if (!((data_to_write != NULL) && (data_len_to_write > 0))) {
            dbAssert((data_to_write != NULL) && (data_len_to_write > 0));
            return false;
        }
    }
    // The sum is taken in 64 bits, so it cannot wrap before it is compared. Passing this test is
    // what makes the later casts of the data offset and end to int32_t hold.
    if (dataOffset + static_cast<uint64_t>(data_len_to_write) > 0x7FFFFFFFu) {
        dbLog("AddDataToBigFile: \"%s\" does not fit the archive\n", name);
        delete[] static_cast<uint8_t*>(compressed);
        return false;
    }
    // Moves the cursor over the alignment gap. With the cursor at 1000 and an alignment of 64, the
    // data goes to 1024, and the next add starts from 1024 plus the stored length.
    bigfile_construct->mNextDataOffset = static_cast<int32_t>(dataOffset);

    uint8_t entry[BIG_FILE_ENTRY_SIZE_VERSION_2];
    bigfilelocal::WriteEntryVersion2(
        entry,
        {static_cast<uint32_t>(bigfile_construct->mNextNameOffset), hash, static_cast<uint32_t>(data_len_to_write),
         static_cast<uint32_t>(len), static_cast<uint32_t>(dataOffset), static_cast<uint32_t>(alignment), compression});
    std::FILE* file = bigfile_construct->mFile;
    // The count of files added so far doubles as the index of the next entry slot.
    const uint64_t entryOffset =
        BIG_FILE_HEADER_SIZE + static_cast<uint64_t>(bigfile_construct->mNumFilesAdded) * BIG_FILE_ENTRY_SIZE_VERSION_2;
    const bool written =
        WriteAt(file, entryOffset, entry, sizeof(entry)) &&
        WriteAt(file, static_cast<uint32_t>(bigfile_construct->mNextNameOffset), name, static_cast<size_t>(name_len)) &&
        WriteAt(file, dataOffset, data_to_write, static_cast<size_t>(data_len_to_write));
    delete[] static_cast<uint8_t*>(compressed);
    // The name cursor and file count have not moved yet, so after a failed write the slot still
    // counts as free and the final count check in EndBigFileConstruction sees the shortfall.
    if (!written) return false;
    bigfile_construct->mNextDataOffset += data_len_to_write;
    bigfile_construct->mNextNameOffset += name_len;
    bigfile_construct->mNumFilesAdded += 1;
    return true;
}

// Frees the construction on every path past the null check, whatever the result, so the pointer
// must not be used afterwards. It returns true only when all announced files were added, the size
// was written and the file closed without error.
bool EndBigFileConstruction(tBigFileConstruction* bigfile_construct, uint32_t* totalSize) {
    if (!bigfile_construct) return false;
    dbAssert(bigfile_construct->mFile != NULL);
    // clang-format off
    const bool allAdded = bigfile_construct->mNumFilesAdded == bigfile_construct->mNumFilesToAdd;
    dbAssert((bigfile_construct->mNumFilesAdded == bigfile_construct->mNumFilesToAdd) && "Wrong number of files added to bigfile. One or more file adds may have failed.");
    // clang-format on
    bool sizeWritten = false;
    bool closed = false;
    if (bigfile_construct->mFile) {
        // Byte 8 is where WriteHeader put the total size, left at 0 until now.
        if (std::fseek(bigfile_construct->mFile, 8, SEEK_SET) == 0) {
            const uint32_t size = static_cast<uint32_t>(bigfile_construct->mNextDataOffset);
            // Set only when the seek succeeds; otherwise the caller's variable keeps its earlier
            // value.
            if (totalSize) *totalSize = size;
            uint8_t bytes[4];
            WriteLE32(bytes, size);
            sizeWritten = std::fwrite(bytes, 1, sizeof(bytes), bigfile_construct->mFile) == sizeof(bytes);
        }
        // Closing flushes buffered bytes, so a write error may show up only here and has to count
        // in the result.
        closed = std::fclose(bigfile_construct->mFile) == 0;
    }
    delete bigfile_construct;
    return allAdded && sizeWritten && closed;
}

// ---- In-memory additions ----

bool cBigFile::CanAddInMemory() const { return mImage != nullptr && !mHeaderOnly && mVersion == BIG_FILE_VERSION_2; }

// Returns the current entries as records, followed by extra slots for the caller to fill. The
// names and data are borrowed from mImage, so the records are good only while that image lives;
// the caller frees the array alone.
tAddRecord* cBigFile::GetAddRecords(int32_t extra) const {
    const int32_t count = GetNumFiles();
    const int64_t total = static_cast<int64_t>(count) + extra;
    // At least one element is requested, so an empty archive with no extras still gives a valid
    // array.
    tAddRecord* records = new (MAP_TEMP, 0, MEM_TEMP) tAddRecord[total > 0 ? total : 1];
    if (!records) return nullptr;
    for (int32_t i = 0; i < count; ++i) {
        tBigFileEntry entry;
        GetEntry(i, &entry);
        records[i] = {reinterpret_cast<const char*>(mImage + entry.mNameOffset),
                      entry.mStoredSize > 0 ? mImage + entry.mDataOffset : nullptr,
                      entry.mNameHash,
                      entry.mStoredSize,
                      entry.mUncompressedSize,
                      entry.mAlignment,
                      entry.mCompression};
    }
    return records;
}

// Works in two passes: the first adds up the room needed, the second copies names and data and
// writes the entries. A failure before the new image is adopted leaves the current one in place.
// The records and what they point to remain the caller's, apart from blocks handed over by fetch.
bool cBigFile::RebuildImage(tAddRecord* records, int32_t count, tFetchRecord fetch, void* context) {
    if (!records || count < 0) return false;
    const uint64_t n = static_cast<uint64_t>(count);
    uint64_t nameSpace = 0;
    uint64_t dataRoom = 0;
    for (uint64_t i = 0; i < n; ++i) {
        nameSpace += std::strlen(records[i].mName) + 1;
        // Reserves the worst padding for each entry: with an alignment of 16 and 10 stored bytes,
        // 25 bytes cover up to 15 of padding plus the data.
        dataRoom += static_cast<uint64_t>(records[i].mAlignment) + records[i].mStoredSize - 1;
    }
    const uint64_t nameTable = BIG_FILE_HEADER_SIZE + n * BIG_FILE_ENTRY_SIZE_VERSION_2;
    const uint64_t dataOffset = nameTable + nameSpace;
    // Sized from the stored sizes (final ones, or bounds for data still to come), so a compressed
    // entry longer than its source still fits.
    const uint64_t imageSize = dataOffset + dataRoom;
    // Offsets in the format are 32-bit. Since the cursors below never pass imageSize, this check
    // also makes their casts to uint32_t lossless.
    if (imageSize > MAX_ARCHIVE_SIZE) {
        dbLog("BIG file \"%s\": %llu bytes do not fit an archive\n", mPath, static_cast<unsigned long long>(imageSize));
        return false;
    }
    uint8_t* image = new (MAP_TEMP, 0, MEM_TEMP, 4) uint8_t[imageSize];
    if (!image) return false;
    // Alignment gaps and unused room at the end are not written by the loop, so this clear settles
    // what they hold.
    MemSet(image, imageSize, 0);

    uint64_t nextName = nameTable;
    uint64_t c = dataOffset;
    for (uint64_t i = 0; i < n; ++i) {
        tAddRecord& record = records[i];
        void* release = nullptr;
        // A record with a stored size but no data is one whose bytes come later; fetch fills it
        // just before it is copied.
        if (!record.mData && record.mStoredSize > 0 && fetch) {
            const uint32_t bound = record.mStoredSize;
            // Room was reserved for the bound only, so a larger result would run into the space of
            // later entries or past the image. The entry is written after this point because fetch
            // may have lowered the stored size.
            if (!fetch(context, static_cast<int32_t>(i), &record, &release) || record.mStoredSize > bound) {
                delete[] static_cast<uint8_t*>(release);
                delete[] image;
                return false;
            }
        }
        const size_t nameLength = std::strlen(record.mName) + 1;
        MemCopy(image + nextName, record.mName, nameLength);
        c = RoundUp(c, record.mAlignment);
        bigfilelocal::WriteEntryVersion2(
            image + BIG_FILE_HEADER_SIZE + i * BIG_FILE_ENTRY_SIZE_VERSION_2,
            {static_cast<uint32_t>(nextName), record.mNameHash, record.mStoredSize, record.mUncompressedSize,
             static_cast<uint32_t>(c), record.mAlignment, record.mCompression});
        if (record.mStoredSize > 0 && record.mData) MemCopy(image + c, record.mData, record.mStoredSize);
        // The fetched bytes go at once, so one new file at a time is in memory besides the images.
        delete[] static_cast<uint8_t*>(release);
        // The record would otherwise keep pointing at the block just freed.
        if (release) record.mData = nullptr;
        c += record.mStoredSize;
        nextName += nameLength;
    }
    // The cursor c is the true end of the data. It can be below imageSize when less padding was
    // needed or fetched data came out smaller than its bound.
    bigfilelocal::WriteHeader(image,
                              {BIG_FILE_MAGIC_VERSION_2, static_cast<uint32_t>(dataOffset), static_cast<uint32_t>(c),
                               static_cast<uint32_t>(n), BIG_FILE_HEADER_SIZE, static_cast<uint32_t>(nameTable)});

    // Adopt the image: pointers into the old one (entry data, names, decompressed copies) end here.
    FreeDecompressedArray();
    // Records may borrow names and data from the old image, so it can be freed only now that
    // everything has been copied. From here on the old image cannot be restored.
    FreeOwnedImage();
    const bool attached = Attach(nullptr, image, imageSize, false, true);
    dbAssert(attached && "rebuilt BIG file image refused");
    return attached;
}

// In add mode 0 the file goes in at once through a rebuild that copies the whole archive; in mode
// 1 it is only collected, and any other mode refuses it. Adding many files is therefore cheaper
// through collection or AddFiles.
bool cBigFile::AddFile(const char* name, uint32_t size, const void* data, uint32_t alignment, uint32_t compression) {
    if (!CanAddInMemory()) return false;
    if (mAddMode == 1) return CollectFile(name, size, data, alignment, compression);
    if (mAddMode != 0) return false;
    // The upper limit is there because the compressor takes its length as int32_t.
    if (!name || !data || size == 0 || size > 0x7FFFFFFFu || !IsPowerOfTwo(alignment)) return false;

    const uint8_t* stored = static_cast<const uint8_t*>(data);
    uint32_t storedSize = size;
    void* compressed = nullptr;
    if (compression != BIG_FILE_COMPRESSION_NONE) {
        int32_t compressedSize = 0;
        compressed = CompressToNewBlock(data, static_cast<int32_t>(size), &compressedSize, compression, MEM_TEMP, 0,
                                        MAP_SYSTEM, 4);
        if (!compressed) return false;
        stored = static_cast<const uint8_t*>(compressed);
        storedSize = static_cast<uint32_t>(compressedSize);
    }
    const int32_t count = GetNumFiles();
    tAddRecord* records = GetAddRecords(1);
    bool rebuilt = false;
    if (records) {
        // The record borrows the caller's name and data, or the compressed block. That is enough
        // because RebuildImage copies them before it returns.
        records[count] = {name, stored, HashNameNoCase(name), storedSize, size, alignment, compression};
        rebuilt = RebuildImage(records, count + 1);
    }
    delete[] records;
    delete[] static_cast<uint8_t*>(compressed);
    return rebuilt;
}

// Takes its own copies of the name and data, so the caller may free both on return. The file joins
// the archive's entries only with a successful flush; until then FindCollectedFile can reach it.
bool cBigFile::CollectFile(const char* name, uint32_t size, const void* data, uint32_t alignment,
                           uint32_t compression) {
    if (!CanAddInMemory()) return false;
    if (!name || !data || size == 0 || size > 0x7FFFFFFFu || !IsPowerOfTwo(alignment)) return false;
    const size_t nameLength = std::strlen(name) + 1;
    tBigFileCollectedNode* node = new (MAP_TEMP, mCollectionHeap, MEM_TEMP) tBigFileCollectedNode;
    char* nameCopy = new (MAP_TEMP, mCollectionHeap, MEM_TEMP) char[nameLength];
    uint8_t* dataCopy = nullptr;
    uint32_t storedSize = size;
    if (compression != BIG_FILE_COMPRESSION_NONE) {
        int32_t compressedSize = 0;
        dataCopy = static_cast<uint8_t*>(CompressToNewBlock(data, static_cast<int32_t>(size), &compressedSize,
                                                            compression, MEM_TEMP, mCollectionHeap, MAP_SYSTEM, 4));
        storedSize = static_cast<uint32_t>(compressedSize);
    } else {
        dataCopy = new (MAP_TEMP, mCollectionHeap, MEM_TEMP) uint8_t[size];
        if (dataCopy) MemCopy(dataCopy, data, size);
    }
    // The three allocations are checked together, and deleting a null pointer does nothing, so one
    // branch cleans up whichever of them succeeded. A failed compression also ends here, with
    // dataCopy null.
    if (!node || !nameCopy || !dataCopy) {
        delete node;
        delete[] nameCopy;
        delete[] dataCopy;
        return false;
    }
    MemCopy(nameCopy, name, nameLength);
    node->mNext = nullptr;
    node->mRecord = {nameCopy, dataCopy, HashNameNoCase(name), storedSize, size, alignment, compression};
    // Walks the links themselves rather than the nodes, so an empty list needs no special case.
    // Appending at the end keeps the order of the adds, which becomes the entry order at the
    // flush.
    tBigFileCollectedNode** tail = &mCollectedFiles;
    while (*tail) tail = &(*tail)->mNext;
    *tail = node;
    ++mNumCollectedFiles;
    return true;
}

// Adds everything collected with a single rebuild, after the existing entries. It returns false
// when nothing has been collected.
bool cBigFile::FlushCollectedFiles() {
    if (!CanAddInMemory() || mAddMode != 1 || mNumCollectedFiles < 1) return false;
    const int32_t count = GetNumFiles();
    // The array is sized from mNumCollectedFiles but filled by walking the list, so the counter
    // must match the list length wherever either one changes.
    tAddRecord* records = GetAddRecords(mNumCollectedFiles);
    if (!records) return false;
    int32_t i = count;
    for (tBigFileCollectedNode* node = mCollectedFiles; node; node = node->mNext) records[i++] = node->mRecord;
    const bool rebuilt = RebuildImage(records, i);
    delete[] records;
    // A failed rebuild keeps the collection, so nothing collected is lost.
    if (rebuilt) FreeCollectedFiles();
    return rebuilt;
}

// Returns the bytes as stored, still compressed if the file was collected with compression. The
// pointer belongs to the list and ends with it, as after a successful flush.
const void* cBigFile::FindCollectedFile(const char* name, uint32_t* storedSize) const {
    if (storedSize) *storedSize = 0;
    if (!name) return nullptr;
    for (const tBigFileCollectedNode* node = mCollectedFiles; node; node = node->mNext) {
        // The match is case-sensitive, although the records carry a hash that ignores case. With
        // duplicate names the one collected first is found.
        if (std::strcmp(node->mRecord.mName, name) == 0) {
            if (storedSize) *storedSize = node->mRecord.mStoredSize;
            return node->mRecord.mData;
        }
    }
    return nullptr;
}

// ---- Additions from disk ----

bool AddFileToBigFile(tBigFileConstruction* bigfile_construct, const char* path, int32_t alignment,
                      uint32_t compression) {
    uint32_t size = 0;
    void* data = path ? cFileSystem::LoadFile(path, MAP_TEMP, 0, MEM_PERM, 4, &size) : nullptr;
    if (!data) {
        dbAssert(false && "Unable to load file to add to bigfile.");
        return false;
    }
    // The entry is named by the file part alone, the same part BeginBigFileConstruction measures,
    // so the list of paths can be given there unchanged.
    const bool added =
        AddDataToBigFile(bigfile_construct, FilePart(path), static_cast<int32_t>(size), data, alignment, compression);
    delete[] static_cast<uint8_t*>(data);
    return added;
}

bool cBigFile::AddFileFromDisk(const char* path, uint32_t alignment, uint32_t compression) {
    if (!CanAddInMemory() || !path) return false;
    uint32_t size = 0;
    void* data = cFileSystem::LoadFile(path, MAP_TEMP, 0, MEM_PERM, 4, &size);
    if (!data) return false;
    // Goes through AddFile, so the add mode decides between a rebuild and collecting. Both copy
    // the bytes, which is why the loaded buffer can be freed right after.
    const bool added = AddFile(FilePart(path), size, data, alignment, compression);
    delete[] static_cast<uint8_t*>(data);
    return added;
}

namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

// One line of AddFiles, on its own copy: "path = name", or a path alone.
struct tFileLine {
    char* mText;  // the copy; the path after splitting
    // Not freed on its own. After a split at '=' it points into mText, so it lasts only as long as
    // that copy.
    const char* mName;
};

// The last '=' divides the line, so a path may itself contain one: "a=b.dat = c.dat" gives the
// path "a=b.dat" and the name "c.dat". Blanks are removed only around that '='. Without one,
// keepPath decides whether the whole path or just its file part becomes the name.
bool SplitLine(const char* line, bool keepPath, tFileLine* out) {
    const size_t length = std::strlen(line);
    out->mText = new (MAP_TEMP, 0, MEM_TEMP) char[length + 1];
    if (!out->mText) return false;
    MemCopy(out->mText, line, length + 1);
    char* equals = std::strrchr(out->mText, '=');
    if (equals) {
        char* name = equals + 1;
        while (IsBlank(*name)) ++name;
        *equals = '\0';
        // Trims backwards from the '=' and stops at the start of the buffer, so a path made only
        // of blanks becomes empty.
        for (char* c = equals - 1; c >= out->mText && IsBlank(*c); --c) *c = '\0';
        out->mName = name;
    } else {
        out->mName = keepPath ? out->mText : FilePart(out->mText);
    }
    return true;
}

struct tFetchContext {
    const tFileLine* lines;  // one per new record, from the first new record on
    // The number of entries already in the archive, which turns a record index into an index in
    // lines.
    int32_t firstNew;
};

// Called by RebuildImage for each record without data. On success the block is handed over through
// release and freed there after copying; on failure this function frees what it loaded and leaves
// release untouched.
bool FetchFromDisk(void* context, int32_t index, tAddRecord* record, void** release) {
    const tFetchContext& fetch = *static_cast<const tFetchContext*>(context);
    // Existing entries have no line to load from, and the subtraction below would go negative.
    if (index < fetch.firstNew) return false;
    const char* path = fetch.lines[index - fetch.firstNew].mText;
    uint32_t size = 0;
    void* data = cFileSystem::LoadFile(path, MAP_TEMP, 0, MEM_PERM, 4, &size);
    // The size was taken before the rebuild began, and the file may have changed since. Another
    // length would contradict the recorded uncompressed size and the room reserved.
    if (!data || size != record->mUncompressedSize) {
        dbLog("BIG file: \"%s\" changed or cannot be loaded\n", path);
        delete[] static_cast<uint8_t*>(data);
        return false;
    }
    if (record->mCompression == BIG_FILE_COMPRESSION_NONE) {
        record->mData = static_cast<uint8_t*>(data);
        *release = data;
        return true;
    }
    int32_t storedSize = 0;
    void* compressed = CompressToNewBlock(data, static_cast<int32_t>(size), &storedSize, record->mCompression, MEM_TEMP,
                                          0, MAP_SYSTEM, 4);
    delete[] static_cast<uint8_t*>(data);
    if (!compressed) return false;
    record->mData = static_cast<uint8_t*>(compressed);
    // Replaces the worst-case bound with the real length, which RebuildImage then writes to the
    // entry and uses to advance its cursor.
    record->mStoredSize = static_cast<uint32_t>(storedSize);
    *release = compressed;
    return true;
}

}  // namespace

// Every listed file is checked before the rebuild; a file that cannot be had fails the whole add, so
// no entry ever refers to missing data.
bool cBigFile::AddLines(const char* const* lines, const uint32_t* alignments, const uint32_t* compressions,
                        int32_t count) {
    // Only compressions may be null, meaning that no file is compressed. The add mode is not
    // consulted: the files go straight into a rebuild.
    if (!CanAddInMemory() || !lines || !alignments || count <= 0) return false;
    const int32_t existing = GetNumFiles();
    tAddRecord* records = GetAddRecords(count);
    // These lines must outlive the rebuild, since the records take their names from them and
    // FetchFromDisk reads the paths.
    tFileLine* fileLines = new (MAP_TEMP, 0, MEM_TEMP) tFileLine[count];
    bool ok = records && fileLines;
    int32_t added = 0;
    for (int32_t i = 0; ok && i < count; ++i) {
        if (!lines[i] || lines[i][0] == '\0') continue;  // empty lines add nothing
        // Used lines are packed together while the option arrays keep the caller's index. For "a",
        // "", "b" the third line has i = 2 but takes slot 1, with alignments[2].
        tFileLine& line = fileLines[added];
        ok = SplitLine(lines[i], mKeepPath, &line);
        if (!ok) break;
        // Counted as soon as the text exists, so the cleanup below frees it even if a later check
        // rejects the line.
        ++added;
        const uint32_t compression = compressions ? compressions[i] : BIG_FILE_COMPRESSION_NONE;
        const uint32_t size = cFileSystem::GetFileLength(line.mText, true);
        if (size == 0 || size > 0x7FFFFFFFu || !IsPowerOfTwo(alignments[i]) || line.mName[0] == '\0') {
            dbLog("BIG file \"%s\": cannot add \"%s\"\n", mPath, line.mText);
            ok = false;
            break;
        }
        // The compressed length is not known before the file is read, so the worst case stands in
        // for it when the image is sized.
        const uint64_t bound = compression == BIG_FILE_COMPRESSION_NONE
                                   ? size
                                   : CompressWorstCase(static_cast<int32_t>(size), compression);
        // The null data pointer together with a nonzero stored size tells RebuildImage to call
        // FetchFromDisk for this record.
        records[existing + added - 1] = {
            line.mName,    nullptr,    HashNameNoCase(line.mName), static_cast<uint32_t>(bound), size,
            alignments[i], compression};
    }
    // When all lines were empty there is nothing to rebuild; the archive stays as it is and the
    // result is false.
    if (ok && added > 0) {
        tFetchContext context{fileLines, existing};
        ok = RebuildImage(records, existing + added, FetchFromDisk, &context);
    }
    for (int32_t i = 0; fileLines && i < added; ++i) delete[] fileLines[i].mText;
    delete[] fileLines;
    delete[] records;
    return ok && added > 0;
}

bool cBigFile::AddFiles(const char* const* lines, const uint32_t* alignments, const uint32_t* compressions,
                        int32_t count) {
    return AddLines(lines, alignments, compressions, count);
}

bool cBigFile::AddFilesUncompressed(const char* const* lines, const uint32_t* alignments, int32_t count) {
    return AddLines(lines, alignments, nullptr, count);
}
