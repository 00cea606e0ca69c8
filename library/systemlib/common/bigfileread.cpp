// Archives and their entries read from disk: whole and header-only loads, entries synchronously and
// asynchronously, runs of entries in one request, in-place decompression through the callback pool
// and the decompression queue, and the whole-archive pre-allocation and decompression.
#include <cstring>

#include "library/systemlib/common/asyncfilesystem.h"
#include "library/systemlib/common/bigfile.h"
#include "library/systemlib/common/bigfile_local.h"
#include "library/systemlib/common/compressedbuffer.h"
#include "library/systemlib/common/debug.h"
#include "library/systemlib/common/decompressqueue.h"
#include "library/systemlib/common/filesystem.h"
#include "library/systemlib/common/hashlist.h"
#include "library/systemlib/common/memory.h"
#include "library/systemlib/common/stringname.h"

using bigfilelocal::ReadLE32;

namespace {

// An entry with some other compression value counts as not compressed here, whereas the in-place
// reads and PreAllocateSpaceToExtractHeader test against BIG_FILE_COMPRESSION_NONE.
// DecompressAllFiles relies on the difference: a block reserved for an unknown value is skipped by
// the decoder and then freed.
bool IsCompressed(uint32_t compression) {
    return compression == BIG_FILE_COMPRESSION_ZLIB || compression == BIG_FILE_COMPRESSION_ALTERNATE;
}

// Zero means that there is no async file system. Callers take it as no sector requirement and fall
// back to their own minimum, 16 in LoadHeader and 4 in LoadFromLoadedBigFiles.
uint32_t SectorSize() {
    cAsyncFileSystem* fileSystem = GetAsyncFileSystem();
    return fileSystem ? fileSystem->GetSectorSize() : 0;
}

// Waits for a read, hands out its buffer and size and releases the handle.
void* FinishRead(int32_t handle, uint32_t* size) {
    if (size) *size = 0;
    cAsyncFileSystem* fileSystem = GetAsyncFileSystem();
    if (!fileSystem || handle == INVALID_HANDLE) return nullptr;
    fileSystem->WaitForOperation(handle, true);
    tAsyncFileOperation operation;
    fileSystem->GetOperation(handle, &operation);
    // The operation is copied out before the handle is released, and the handle is released before
    // the status is looked at, so a failed read gives its handle back too. On success the buffer
    // passes to the caller.
    fileSystem->ReleaseHandle(handle);
    if (operation.mStatus != ASYNCFILESTATUS_DONE) return nullptr;
    if (size) *size = operation.mSize;
    return operation.mBuffer;
}

}  // namespace

namespace bigfilelocal {

// Heap and mode must be read from the same stack entry, since blocks are allocated with the two
// together.
int32_t CurrentHeap() { return cMemSystem::GetResourceHeap(6); }
uint32_t CurrentMode() { return cMemSystem::GetResourceHeapMode(6); }

// Whole files and parts go through the file system, which asks the loaded archives first.
void* LoadWholeFile(const char* path, eMemAnalysisPool pool, int32_t heap, uint32_t mode, uint32_t alignment,
                    uint32_t* size) {
    return cFileSystem::LoadFile(path, pool, heap, mode, alignment, size);
}

// The count in got can be smaller than the size asked for when the file ends early. LoadHeader
// hands that count to Attach, and LoadFileData compares it with the stored size, so callers must
// not assume that a non-null result is complete.
void* LoadFilePart(const char* path, uint32_t offset, uint32_t size, eMemAnalysisPool pool, int32_t heap, uint32_t mode,
                   uint32_t alignment, uint32_t* got) {
    return cFileSystem::LoadFilePart(path, offset, size, pool, heap, mode, alignment, got);
}

}  // namespace bigfilelocal

// ---- Loading archives ----

bool cBigFile::Load(const char* path, eMemAnalysisPool pool, int32_t heap, uint32_t mode) {
    // The previous archive is dropped before the new file is read, so both images need not fit in
    // memory at once. The price is that a failed load does not bring the old archive back.
    FreeOwnedImage();
    Release();
    Reset();
    uint32_t size = 0;
    uint8_t* image = static_cast<uint8_t*>(bigfilelocal::LoadWholeFile(path, pool, heap, mode, 256, &size));
    if (!image) return false;
    if (!Attach(path, image, size, false, true)) {
        dbLog("BIG file \"%s\" refused\n", path);
        return false;
    }
    return true;
}

// Loads in two steps, because the length of the header block is itself stored in the file. The
// first read fetches the fixed header, whose little-endian word at byte 4 says where the data
// starts; the second reads everything before that point. With bytes 00 08 00 00 there, the second
// read covers 2048 bytes.
bool cBigFile::LoadHeader(const char* path, eMemAnalysisPool pool, int32_t heap, uint32_t mode) {
    FreeOwnedImage();
    Release();
    Reset();
    if (!path) return false;
    const uint32_t sector = SectorSize();
    uint8_t* first = new (pool, heap, MEM_TEMP, sector > 16 ? sector : 16) uint8_t[BIG_FILE_HEADER_SIZE];
    if (!first) return false;
    // Clearing matters for reads that succeed without reporting a count: if nothing was written,
    // the word at byte 4 is zero, which is below BIG_FILE_HEADER_SIZE, and the load is refused.
    MemSet(first, BIG_FILE_HEADER_SIZE, 0);
    void* target = first;
    uint32_t got = 0;
    const bool read = LoadFileRangeBlocking(path, 0, BIG_FILE_HEADER_SIZE, &target, &got);
    uint32_t dataOffset = 0;
    // A copy out of a loaded archive reports no size; the cleared block then reads as no header.
    if (read && target == first && (got == 0 || got >= BIG_FILE_HEADER_SIZE)) dataOffset = ReadLE32(first + 4);
    // The read may hand back a different buffer than the one offered. That buffer is then freed
    // separately, and its contents are not used, so dataOffset stays zero.
    if (read && target != first) delete[] static_cast<uint8_t*>(target);
    delete[] first;
    if (dataOffset < BIG_FILE_HEADER_SIZE) {
        dbLog("BIG file \"%s\": no header\n", path);
        return false;
    }
    uint8_t* image = static_cast<uint8_t*>(bigfilelocal::LoadFilePart(path, 0, dataOffset, pool, heap, mode, 4, &got));
    if (!image) return false;
    // The read gives what the file holds: a file shorter than its header block is refused here.
    if (!Attach(path, image, got, true, true)) {
        dbLog("BIG file \"%s\" refused\n", path);
        return false;
    }
    return true;
}

// The image stays the caller's: Attach gets false as its last argument here, where Load and
// LoadHeader pass true. The buffer must therefore outlive this object's use of it.
bool cBigFile::LoadUnowned(const char* path, void** buffer) {
    FreeOwnedImage();
    Release();
    Reset();
    if (!path || !buffer) return false;
    uint32_t size = 0;
    if (!LoadWholeFileBlocking(path, buffer, &size)) return false;
    if (size == 0) {
        // Copied out of a loaded archive, which does not report the size.
        tBigFileInfo info;
        if (FindInLoadedBigFiles(path, &info)) size = info.mUncompressedSize;
    }
    return Attach(path, static_cast<uint8_t*>(*buffer), size, false, false);
}

// Reads a file over the image this object already holds, without a new allocation. It needs an
// owned image, and the decompressed blocks are dropped first because they belong to the old
// contents.
bool cBigFile::ReloadInPlace(const char* path) {
    FreeDecompressedArray();
    if (!mOwnsImage || !mImage || !path) return false;
    void* target = mImage;
    uint32_t got = 0;
    // At most the image's own size is read, so a file that grew cannot overrun it.
    const uint64_t room = mImageSize > 0x7FFFFFFFu ? 0x7FFFFFFFu : mImageSize;
    if (!LoadFileRangeBlocking(path, 0, static_cast<int32_t>(room), &target, &got) || target != mImage) {
        if (target != mImage) delete[] static_cast<uint8_t*>(target);
        return false;
    }
    // Two sizes are in play from here on. Validation uses got, the bytes really read, while Attach
    // receives the block's full capacity. If a 1000-byte image is reloaded from a 600-byte file,
    // the check sees 600 but the archive is attached with 1000, so a later reload can use all the
    // room again.
    uint8_t* image = mImage;
    const uint64_t capacity = mImageSize;
    SafeStrCopy(mPath, path, sizeof(mPath));
    if (ValidateBigFileImage(image, got, false) == BIG_FILE_VERSION_INVALID) {
        // The old contents are already overwritten, so there is nothing to go back to: the image
        // is freed and the archive is marked invalid.
        FreeOwnedImage();
        Reset();
        mVersion = BIG_FILE_VERSION_INVALID;
        return false;
    }
    const bool attached = Attach(nullptr, image, capacity, false, true);
    return attached;
}

// ---- Loaded archives ----

void* cBigFile::DecompressFromDisk(int32_t index, const tBigFileEntry& entry, eMemAnalysisPool pool, int32_t heap,
                                   uint32_t mode, uint32_t alignment, uint32_t extraBytes, uint32_t* size) {
    *size = 0;
    void* stored = nullptr;
    uint32_t got = 0;
    // With stored still null, ReadFileFromDisk supplies the block, which this method frees on its
    // way out whether or not the decode worked.
    if (!ReadFileFromDisk(index, &stored, &got)) return nullptr;
    void* block = nullptr;
    // The stored bytes begin with their uncompressed size in big-endian order, unlike the archive
    // header, which is little-endian. A read too short to hold the prefix yields 0 and is refused
    // below.
    const uint32_t uncompressed = got >= COMPRESSED_BUFFER_PREFIX_SIZE ? ReadBigEndian32(stored) : 0;
    // For version 0 the entry's own uncompressed size is not compared, and the prefix alone
    // decides. Later versions must agree with it, so a damaged entry is refused before the output
    // block is made.
    const bool agrees = mVersion == BIG_FILE_VERSION_0 || uncompressed == entry.mUncompressedSize;
    // The upper limit keeps the size representable as int32_t, which Decompress takes and returns.
    // The addition of extraBytes is done in 64 bits, so it cannot wrap; those bytes are allocated
    // but not counted in the reported size.
    if (got == entry.mStoredSize && agrees && uncompressed > 0 && uncompressed < 0x80000000u) {
        block = new (pool, heap, mode, alignment) uint8_t[static_cast<uint64_t>(uncompressed) + extraBytes];
        if (block && Decompress(stored, static_cast<int32_t>(got), block, static_cast<int32_t>(uncompressed),
                                entry.mCompression) != static_cast<int32_t>(uncompressed)) {
            delete[] static_cast<uint8_t*>(block);
            block = nullptr;
        }
    }
    delete[] static_cast<uint8_t*>(stored);
    if (block) *size = uncompressed;
    return block;
}

// Tries memory first and the archive's file second. If GetFileData yields the entry, it is copied
// into a fresh block from the caller's heap; otherwise a header-only archive reads it from disk,
// either through DecompressFromDisk or as plain bytes. The returned block belongs to the caller,
// and extraBytes of spare room follow the data without being included in size.
void* LoadFromLoadedBigFiles(const char* name, eMemAnalysisPool pool, int32_t heap, uint32_t mode, uint32_t alignment,
                             uint32_t* size, uint32_t extraBytes, int32_t decompressionHeap) {
    if (size) *size = 0;
    tBigFileInfo info;
    if (!FindInLoadedBigFiles(name, &info) || !info.mBigFile) return nullptr;
    cBigFile* bigFile = info.mBigFile;
    int32_t index = 0;
    tBigFileEntry entry;
    if (!bigFile->FindFile(name, &index) || !bigFile->GetEntry(index, &entry)) return nullptr;
    const uint32_t sector = SectorSize();
    const uint32_t useAlignment = alignment > sector ? alignment : sector;
    uint32_t got = 0;

    const bool copied = bigFile->IsFileDataCopied(index);
    void* data = bigFile->GetFileData(index, &got, decompressionHeap);
    if (data) {
        uint64_t blockSize = static_cast<uint64_t>(got) + extraBytes;
        if (cAsyncFileSystem* fileSystem = GetAsyncFileSystem()) {
            uint32_t aligned = 0;
            fileSystem->GetAlignedRange(entry.mDataOffset, got, useAlignment > 0 ? useAlignment : 4, &aligned, nullptr);
            if (static_cast<uint64_t>(aligned) + extraBytes > blockSize) blockSize = aligned + extraBytes;
        }
        uint8_t* block = new (pool, heap, mode, useAlignment > 0 ? useAlignment : 4) uint8_t[blockSize];
        if (block) {
            MemCopy(block, data, got);
            if (size) *size = got;
        }
        // GetFileData may return a temporary copy instead of a pointer into the archive. Just the
        // copy is freed here, and this happens even when the block could not be allocated.
        if (copied) delete[] static_cast<uint8_t*>(data);
        return block;
    }
    // Not in memory: only a header-only archive reads the entry from its file. A compressed entry is
    // decompressed, never handed out as its stored bytes.
    if (!bigFile->IsHeaderOnly() || entry.mStoredSize == 0) return nullptr;
    if (IsCompressed(entry.mCompression)) {
        uint32_t decompressed = 0;
        void* block = bigFile->DecompressFromDisk(index, entry, pool, heap, mode, useAlignment > 0 ? useAlignment : 4,
                                                  extraBytes, &decompressed);
        if (block && size) *size = decompressed;
        return block;
    }
    // An entry that claims more bytes than the file holds is refused before its block is made: a
    // damaged header must not ask for gigabytes.
    const uint32_t fileLength = cFileSystem::GetFileLength(bigFile->GetPath(), true);
    // The sum is formed in 64 bits so that a large offset cannot wrap past the check: 0xFFFFFFF0
    // plus 0x20 gives 0x100000010 here, but would give 0x10 in 32 bits. A reported length of zero
    // skips the test.
    if (fileLength != 0 && static_cast<uint64_t>(entry.mDataOffset) + entry.mStoredSize > fileLength) {
        dbLog("BIG file \"%s\": entry \"%s\" runs past the end of the file\n", bigFile->GetPath(), name);
        return nullptr;
    }
    uint8_t* block = new (pool, heap, mode, useAlignment > 0 ? useAlignment : 4)
        uint8_t[static_cast<uint64_t>(entry.mStoredSize) + extraBytes];
    if (!block) return nullptr;
    void* target = block;
    // Success needs three things: the read worked, it used the block offered, and it delivered the
    // whole entry. ReadFileFromDisk fills in the stored size when no count is reported, so a copy
    // from a loaded archive passes the last test.
    if (!bigFile->ReadFileFromDisk(index, &target, &got) || target != block || got != entry.mStoredSize) {
        if (target != block) delete[] static_cast<uint8_t*>(target);
        delete[] block;
        return nullptr;
    }
    if (size) *size = got;
    return block;
}

bool LoadSharedBigFile(const char* path, int32_t heap) {
    if (!path) return false;
    return GetSharedBigFile().Load(path, MAP_MISC, heap, MEM_PERM);
}

bool cIndexedBigFile::Load(const char* path, eMemAnalysisPool pool, const char* listName, int32_t heap, uint32_t mode,
                           bool buildIndex) {
    Free();
    mBigFile = new (pool, heap, mode) cBigFile;
    if (!mBigFile) return false;
    mOwnsBigFile = true;
    if (!mBigFile->Load(path, pool, heap, mode)) return true;
    // The index is built from the archive's entries, so it has to wait until the load has
    // succeeded.
    if (buildIndex) BuildIndex(pool, listName, heap, mode);
    return true;
}

// ---- Entries from the archive file ----

bool cBigFile::ReadFileFromDisk(int32_t index, void** buffer, uint32_t* size) {
    if (size) *size = 0;
    tBigFileEntry entry;
    if (!buffer || !GetEntry(index, &entry) || mPath[0] == '\0') return false;
    uint32_t got = 0;
    if (!LoadFileRangeBlocking(mPath, entry.mDataOffset, static_cast<int32_t>(entry.mStoredSize), buffer, &got))
        return false;
    // A count of zero after a successful read means that no size was reported, so the entry's
    // stored size stands in for it.
    if (size) *size = got ? got : entry.mStoredSize;
    return true;
}

bool cBigFile::ReadFileFromDiskByName(const char* name, void** buffer, uint32_t* size) {
    if (size) *size = 0;
    int32_t index = 0;
    if (!FindFile(name, &index)) return false;
    return ReadFileFromDisk(index, buffer, size);
}

void* cBigFile::ReadFileRange(int32_t index, uint32_t offset, uint32_t size, eMemAnalysisPool pool, int32_t heap,
                              uint32_t mode, uint32_t alignment) {
    tBigFileEntry entry;
    if (!GetEntry(index, &entry) || offset > entry.mStoredSize) return nullptr;
    // The request grows to the entry's alignment, so 100 bytes at an alignment of 64 become a read
    // of 128. A size of zero stays zero and is refused, as is a result too large for the int32_t
    // length of the read.
    const uint64_t rounded = AlignUp(size, entry.mAlignment);
    if (rounded > 0x7FFFFFFFu || rounded == 0) return nullptr;
    uint8_t* block = new (pool, heap, mode, alignment) uint8_t[rounded];
    if (!block) return nullptr;
    // The count in got is not compared with the request, so a range that meets the end of the file
    // still succeeds. Clearing the block first makes the part that was not read come back as
    // zeros.
    MemSet(block, rounded, 0);
    void* target = block;
    uint32_t got = 0;
    const bool read =
        LoadFileRangeBlocking(mPath, entry.mDataOffset + offset, static_cast<int32_t>(rounded), &target, &got);
    if (!read || target != block) {
        if (read && target != block) delete[] static_cast<uint8_t*>(target);
        delete[] block;
        return nullptr;
    }
    return block;
}

// For an entry that is itself an archive, gives the length of its header block from the same word
// at byte 4 that LoadHeader uses. The fixed header is read onto the stack, and a missing byte
// count is refused here, where LoadHeader accepts it.
bool cBigFile::GetNestedHeaderSize(int32_t index, uint32_t* size) {
    if (size) *size = 0;
    tBigFileEntry entry;
    if (!GetEntry(index, &entry) || entry.mStoredSize < BIG_FILE_HEADER_SIZE) return false;
    uint8_t header[BIG_FILE_HEADER_SIZE];
    void* target = header;
    uint32_t got = 0;
    if (!LoadFileRangeBlocking(mPath, entry.mDataOffset, BIG_FILE_HEADER_SIZE, &target, &got) || target != header ||
        got < BIG_FILE_HEADER_SIZE)
        return false;
    if (size) *size = ReadLE32(header + 4);
    return true;
}

// Appends the following entries while each one starts exactly where the run places it; a run over
// entries of mixed alignments ends before the first that would come out shifted. Gives the length.
uint32_t cBigFile::FillRun(int32_t index, const tBigFileEntry& first, tBigFileRun* run, bool stopAtCompressed) const {
    // Suppose the first entry is at 4096 with 100 bytes and alignment 64: length becomes 128, so a
    // follower must start at 4224. One of 50 bytes there gets the slot offset 128, size 50, and
    // the length grows to 192. Had the follower been aligned to 256, it would start at 4352 and
    // the run would end before it.
    uint64_t length = AlignUp(first.mStoredSize, first.mAlignment);
    if (!run) return static_cast<uint32_t>(length);
    run->mNumFilled = 0;
    if (!run->mSlots || run->mNumSlots <= 0) return static_cast<uint32_t>(length);
    const int32_t count = GetNumFiles();
    for (int32_t k = 0; k < run->mNumSlots && index + k + 1 < count; ++k) {
        tBigFileEntry next;
        GetEntry(index + k + 1, &next);
        if (stopAtCompressed && next.mCompression != BIG_FILE_COMPRESSION_NONE) break;
        if (static_cast<uint64_t>(first.mDataOffset) + length != next.mDataOffset) break;
        const uint64_t grown = length + AlignUp(next.mStoredSize, next.mAlignment);
        // Reads take their length as int32_t, so a follower that would push the run past that
        // limit is left out and the run ends with what already fits.
        if (grown > 0x7FFFFFFFu) break;
        // The name is a pointer into the archive image, not a copy, so a slot's name is valid just
        // as long as that image is. The offset is relative to the start of the run's buffer, not
        // to the file.
        run->mSlots[k] = {static_cast<uint32_t>(length), next.mStoredSize,
                          reinterpret_cast<const char*>(mImage + next.mNameOffset)};
        length = grown;
        run->mNumFilled = k + 1;
    }
    return static_cast<uint32_t>(length);
}

// Makes the same FillRun call as LoadFileData and ReadFileAsync do for plain reads, so the caller
// can learn how large a buffer such a read needs. The slots are throwaway and limit the answer to
// 16 followers: 20 counts as 16, and a negative number as none, which leaves the padded size of
// the entry alone.
uint32_t cBigFile::GetRunLength(int32_t index, int32_t followers) const {
    tBigFileEntry entry;
    if (!GetEntry(index, &entry)) return 0;
    tBigFileRunSlot slots[16];
    tBigFileRun run;
    run.mSlots = slots;
    run.mNumSlots = followers < 0 ? 0 : (followers > 16 ? 16 : followers);
    return FillRun(index, entry, &run, true);
}

// Works in one of two ways. The plain path reads the entry and its followers in one request and
// returns stored bytes, even for a compressed entry. The in-place path reads a single compressed
// entry and returns it decoded, with no followers filled in. A run that carries an open file
// handle is read through it; otherwise the archive's path is used.
void* cBigFile::LoadFileData(int32_t index, uint32_t* size, eMemAnalysisPool pool, int32_t heap, uint32_t mode,
                             uint32_t alignment, tBigFileRun* run, bool inPlace) {
    if (size) *size = 0;
    if (run) run->mNumFilled = 0;
    tBigFileEntry entry;
    if (!GetEntry(index, &entry)) return nullptr;
    cAsyncFileSystem* fileSystem = GetAsyncFileSystem();
    if (!fileSystem) return nullptr;
    inPlace = inPlace && entry.mCompression != BIG_FILE_COMPRESSION_NONE;

    if (!inPlace) {
        const uint32_t length = FillRun(index, entry, run, true);
        void* data = nullptr;
        uint32_t got = 0;
        if (run && run->mFileHandle != INVALID_HANDLE) {
            tAsyncAllocParams params;
            params.mPool = pool;
            params.mHeap = heap;
            params.mMode = mode;
            params.mAlignment = alignment;
            data = FinishRead(
                fileSystem->ReadFromHandle(run->mFileHandle, entry.mDataOffset, static_cast<int32_t>(length), params),
                &got);
        } else {
            data = bigfilelocal::LoadFilePart(mPath, entry.mDataOffset, length, pool, heap, mode, alignment, &got);
        }
        // A file shorter than its header says gives fewer bytes: the entry must be whole, and the run
        // keeps only the slots that the buffer holds.
        if (data && got < entry.mStoredSize) {
            delete[] static_cast<uint8_t*>(data);
            data = nullptr;
        }
        if (!data) {
            if (run) run->mNumFilled = 0;
            return nullptr;
        }
        // Slots are dropped from the end until the last one lies wholly inside the buffer. With
        // got at 150, a slot at offset 128 of 50 bytes ends at 178 and is removed. Testing the
        // last slot is enough, because the slots lie in rising order.
        while (run && run->mNumFilled > 0 &&
               run->mSlots[run->mNumFilled - 1].mOffset +
                       static_cast<uint64_t>(run->mSlots[run->mNumFilled - 1].mSize) >
                   got)
            --run->mNumFilled;
        // This is the length of the whole read, so it can include alignment padding and the
        // followers, not just the requested entry.
        if (size) *size = got;
        return data;
    }

    // In place: one block of N + margin; the stored bytes are read to its start, moved to end at
    // N + margin and decoded from there into the start. Every size from the file is checked first.
    uint32_t uncompressed = entry.mUncompressedSize;
    // The block must be sized before the entry is read, and for version 0 that size is taken from
    // the data's prefix, so four bytes are fetched ahead of the real read.
    if (mVersion == BIG_FILE_VERSION_0) {
        uint8_t prefix[4];
        void* target = prefix;
        uint32_t got = 0;
        if (entry.mStoredSize < 4 || !LoadFileRangeBlocking(mPath, entry.mDataOffset, 4, &target, &got) ||
            target != prefix || got != 4)
            return nullptr;
        uncompressed = ReadBigEndian32(prefix);
    }
    const uint64_t margin = GetCompressionMargin(entry.mCompression);
    const uint64_t blockSize = static_cast<uint64_t>(uncompressed) + margin;
    // The stored bytes must fit in the block they are read into, otherwise the later subtraction
    // for their final position would wrap. The prefix size check ensures that there is a size to
    // read, and the limit on uncompressed keeps it within int32_t.
    if (uncompressed == 0 || uncompressed >= 0x80000000u || entry.mStoredSize < COMPRESSED_BUFFER_PREFIX_SIZE ||
        entry.mStoredSize > blockSize) {
        dbLog("BIG file \"%s\": entry %d cannot be decompressed in place\n", mPath, index);
        return nullptr;
    }
    uint8_t* block = new (pool, heap, mode, alignment) uint8_t[blockSize];
    if (!block) return nullptr;
    void* target = block;
    uint32_t got = 0;
    bool read;
    if (run && run->mFileHandle != INVALID_HANDLE) {
        int32_t handle = fileSystem->ReadFromHandleInto(run->mFileHandle, entry.mDataOffset,
                                                        static_cast<int32_t>(entry.mStoredSize), block);
        target = FinishRead(handle, &got);
        read = target == block;
    } else {
        read =
            LoadFileRangeBlocking(mPath, entry.mDataOffset, static_cast<int32_t>(entry.mStoredSize), &target, &got) &&
            target == block;
    }
    // The prefix is read again from the data that actually arrived and must equal the size used
    // for the block. For later versions this is the first time that the entry's claim is checked
    // against the data itself.
    const uint32_t prefix = read && got >= 4 ? ReadBigEndian32(block) : 0;
    if (!read || got != entry.mStoredSize || prefix != uncompressed) {
        if (target && target != block) delete[] static_cast<uint8_t*>(target);
        delete[] block;
        return nullptr;
    }
    // With 1000 uncompressed bytes, a margin of 64 and 400 stored bytes, the block has 1064 bytes
    // and the source moves to 664. Decoding then writes from 0 upwards while reading from 664
    // upwards. With 900 stored bytes the target is 164, so the old and new positions overlap
    // during the move.
    const uint32_t to = static_cast<uint32_t>(blockSize - entry.mStoredSize);
    MoveBytesWithin(block, entry.mStoredSize, to, 0);
    // Starting from -1 makes a decode that reports nothing count as a failure. The value is read
    // after RunDecompressionBatch returns, and neither it nor the block may go away before then.
    int32_t result = -1;
    BeginDecompressionBatch(1);
    DecompressArchiveEntry(block + to, static_cast<int32_t>(entry.mStoredSize), block,
                           static_cast<int32_t>(uncompressed), entry.mCompression, true, &result);
    RunDecompressionBatch();
    if (result != static_cast<int32_t>(uncompressed)) {
        delete[] block;
        return nullptr;
    }
    if (size) *size = uncompressed;
    return block;
}

void* cBigFile::LoadFileByName(const char* name, uint32_t* size, eMemAnalysisPool pool, int32_t heap, uint32_t mode,
                               uint32_t alignment, tBigFileRun* run, bool inPlace) {
    if (size) *size = 0;
    int32_t index = 0;
    if (!FindFile(name, &index)) return nullptr;
    return LoadFileData(index, size, pool, heap, mode, alignment, run, inPlace);
}

// Starts a read of the entry's stored bytes, without padding, followers or decompression. The
// caller owns the returned handle and must wait on it and release it; INVALID_HANDLE means that no
// read was started.
int32_t cBigFile::ReadFileToNewBlockAsync(int32_t index, eMemAnalysisPool pool, int32_t heap, uint32_t mode,
                                          uint32_t alignment) {
    tBigFileEntry entry;
    cAsyncFileSystem* fileSystem = GetAsyncFileSystem();
    if (!GetEntry(index, &entry) || !fileSystem) return INVALID_HANDLE;
    tAsyncAllocParams params;
    params.mPool = pool;
    params.mHeap = heap;
    params.mMode = mode;
    params.mAlignment = alignment;
    return fileSystem->ReadFileRange(mPath, entry.mDataOffset, static_cast<int32_t>(entry.mStoredSize), params);
}

int32_t cBigFile::ReadFileToNewBlockAsyncByName(const char* name, eMemAnalysisPool pool, int32_t heap, uint32_t mode,
                                                uint32_t alignment) {
    int32_t index = 0;
    if (!FindFile(name, &index)) return INVALID_HANDLE;
    return ReadFileToNewBlockAsync(index, pool, heap, mode, alignment);
}

// Returns the number of followers read along with the entry, or -1 if the read could not be
// started. Zero has two meanings: the read started with no followers, or the entry does not exist,
// in which case no callback comes. The destination must stay valid until the callback has run.
int32_t cBigFile::ReadFileAsync(int32_t index, void** destination, cCallback* callback, tBigFileRun* run, bool inPlace,
                                int32_t threadList, uint32_t destinationCapacity) {
    if (run) run->mNumFilled = 0;
    tBigFileEntry entry;
    if (!GetEntry(index, &entry)) return 0;
    cAsyncFileSystemWithCallbacks* callbacks = GetAsyncFileSystemWithCallbacks();
    if (!callbacks || !destination) return -1;
    inPlace = inPlace && entry.mCompression != BIG_FILE_COMPRESSION_NONE;
    void* buffer = *destination;
    const int32_t fileHandle = run ? run->mFileHandle : INVALID_HANDLE;

    if (!inPlace) {
        // The request covers the whole run, so the destination needs room for the length that
        // GetRunLength reports, not just for this entry.
        const uint32_t length = FillRun(index, entry, run, true);
        const int32_t handle =
            fileHandle != INVALID_HANDLE
                ? callbacks->ReadFromHandleInto(fileHandle, entry.mDataOffset, static_cast<int32_t>(length), buffer,
                                                callback, threadList)
                : callbacks->ReadFileRangeInto(mPath, entry.mDataOffset, static_cast<int32_t>(length), buffer, callback,
                                               threadList);
        if (handle == INVALID_HANDLE) {
            if (run) run->mNumFilled = 0;
            return -1;
        }
        return run ? run->mNumFilled : 0;
    }

    // clang-format off
    dbAssert(mDecompressionAsyncFileSystemCallbackPool != NULL && "In-Place Decompression callback pool not initialized");
    // clang-format on
    if (!mDecompressionAsyncFileSystemCallbackPool || !buffer || !callback) return -1;
    // Without a stated capacity, the memory system is asked how large the block is. For an address
    // it does not own the capacity stays zero, and the read is refused.
    uint32_t capacity = destinationCapacity;
    if (capacity == 0 && cMemSystem::OwnsAddress(buffer)) capacity = cMemSystem::GetRequestedSize(buffer);
    if (capacity < entry.mStoredSize) {
        dbLog("BIG file \"%s\": no room for an in-place read of entry %d\n", mPath, index);
        return -1;
    }
    cDecompressCallback* poolCallback = mDecompressionAsyncFileSystemCallbackPool->Get();
    if (!poolCallback) return -1;
    // The caller's callback is parked in the pool record before the read is issued, because the
    // completion can arrive as soon as the request is accepted. The record itself is what the file
    // system calls back.
    poolCallback->Set(callback, threadList, buffer, capacity, entry.mStoredSize, entry.mCompression);
    // Exactly the stored bytes go to the buffer's start; the decompression thread does the rest.
    const int32_t handle =
        fileHandle != INVALID_HANDLE
            ? callbacks->ReadFromHandleInto(fileHandle, entry.mDataOffset, static_cast<int32_t>(entry.mStoredSize),
                                            buffer, poolCallback, threadList)
            : callbacks->ReadFileRangeInto(mPath, entry.mDataOffset, static_cast<int32_t>(entry.mStoredSize), buffer,
                                           poolCallback, threadList);
    if (handle == INVALID_HANDLE) {
        // No completion will come for a read that did not start, so the record is emptied here;
        // otherwise it would stay taken and the pool would shrink by one.
        poolCallback->Clear();
        return -1;
    }
    return 0;
}

int32_t cBigFile::ReadFileAsyncByName(const char* name, void** destination, cCallback* callback, tBigFileRun* run,
                                      bool inPlace, int32_t threadList, uint32_t destinationCapacity) {
    int32_t index = 0;
    if (!FindFile(name, &index)) return 0;
    return ReadFileAsync(index, destination, callback, run, inPlace, threadList, destinationCapacity);
}

int32_t cBigFile::ReadFileToNewBlockWithCallback(int32_t index, cCallback* callback, eMemAnalysisPool pool,
                                                 int32_t heap, uint32_t mode, uint32_t alignment, tBigFileRun* run) {
    if (run) run->mNumFilled = 0;
    tBigFileEntry entry;
    if (!GetEntry(index, &entry)) return 0;
    cAsyncFileSystemWithCallbacks* callbacks = GetAsyncFileSystemWithCallbacks();
    if (!callbacks) return -1;
    // Compressed followers do not end the run here, unlike in the other reads. They arrive as
    // stored bytes, and decompressing them is left to the callback's owner.
    const uint32_t length = FillRun(index, entry, run, false);
    tAsyncAllocParams params;
    params.mPool = pool;
    params.mHeap = heap;
    params.mMode = mode;
    params.mAlignment = alignment;
    const int32_t fileHandle = run ? run->mFileHandle : INVALID_HANDLE;
    const int32_t handle =
        fileHandle != INVALID_HANDLE
            ? callbacks->ReadFromHandle(fileHandle, entry.mDataOffset, static_cast<int32_t>(length), params, callback,
                                        0)
            : callbacks->ReadFileRange(mPath, entry.mDataOffset, static_cast<int32_t>(length), params, callback, 0);
    if (handle == INVALID_HANDLE) {
        if (run) run->mNumFilled = 0;
        return -1;
    }
    return run ? run->mNumFilled : 0;
}

int32_t cBigFile::ReadFileToNewBlockWithCallbackByName(const char* name, cCallback* callback, eMemAnalysisPool pool,
                                                       int32_t heap, uint32_t mode, uint32_t alignment,
                                                       tBigFileRun* run) {
    int32_t index = 0;
    if (!FindFile(name, &index)) return 0;
    return ReadFileToNewBlockWithCallback(index, callback, pool, heap, mode, alignment, run);
}

// ---- The in-place callback pool ----

cDecompressCallbackPool* mDecompressionAsyncFileSystemCallbackPool = nullptr;

void cDecompressCallback::Set(cAsyncFileSystemCallback* callback, int32_t list, void* destination, uint32_t capacity,
                              uint32_t storedSize, uint32_t compression) {
    mCallback = callback;
    mList = list;
    mDestination = destination;
    mCapacity = capacity;
    mStoredSize = storedSize;
    mCompression = compression;
}

// A null callback is what marks a record as free, so clearing is also how it goes back to the
// pool.
void cDecompressCallback::Clear() { Set(nullptr, 0, nullptr, 0, 0, 0); }

// Runs when the stored bytes have reached the buffer. It passes the work on to the decompression
// queue with the caller's own callback, which the queue then takes over; if the read failed or the
// queue refuses, the caller is told directly with an error status. Either way the record ends up
// free for the next read.
void cDecompressCallback::OnFinished(const tAsyncFileOperation& info) {
    dbAssert(info.mStatus == ASYNCFILESTATUS_DONE && "async filesystem error in callback");
    dbAssert(IsValid() && "callback called on invalid callback object");
    cMutex* mutex =
        mDecompressionAsyncFileSystemCallbackPool ? &mDecompressionAsyncFileSystemCallbackPool->GetMutex() : nullptr;
    cAsyncFileSystemCallback* callback = nullptr;
    {
        if (mutex) mutex->Lock();
        // The record stays taken until the read is in the unpacker's queue or with its caller, so a
        // cancel meanwhile finds it and waits rather than missing it.
        callback = mCallback;
        // The mutex covers just these few fields and is not held while the queue or the caller's
        // code runs. The flag carries the message meanwhile: CancelInPlaceRead polls it and holds
        // off until the hand-over is complete.
        mHandingOver = callback != nullptr;
        if (mutex) mutex->Unlock();
    }
    if (!callback) return;
    tAsyncFileOperation operation = info;
    bool queued = false;
    if (operation.mStatus == ASYNCFILESTATUS_DONE) {
        cAsyncDecompressQueue* async_decomp_queue = GetAsyncDecompressQueue();
        // clang-format off
        dbAssert(async_decomp_queue != NULL && "In-Place Asynchronous Decompression queue not initialized");
        // clang-format on
        queued = async_decomp_queue && async_decomp_queue->Add(mDestination, mCapacity, callback, mList, operation,
                                                               mCompression, mStoredSize);
        if (!queued) operation.mStatus = ASYNCFILESTATUS_ERROR;
    }
    // A failed read still reaches its caller, on the caller's own list (this thread).
    if (!queued) callback->OnFinished(operation);
    // Emptying the record and lowering the flag happen under one lock, so a waiting cancel cannot
    // see the flag down while the old callback is still in place.
    if (mutex) mutex->Lock();
    Clear();
    mHandingOver = false;
    if (mutex) mutex->Unlock();
}

cDecompressCallbackPool::cDecompressCallbackPool(int32_t count, int32_t heap) {
    dbAssert(count > 0 && "mMaxCallbacks can't be zero");
    if (count <= 0) return;
    mCallbacks = new (MAP_MISC, heap, MEM_PERM) cDecompressCallback[count];
    // The count is set after the allocation has succeeded. If it failed, the count is not raised,
    // so Get returns null and Find has nothing to walk through.
    if (mCallbacks) mMaxCallbacks = count;
}

cDecompressCallbackPool::~cDecompressCallbackPool() { delete[] mCallbacks; }

cDecompressCallback* cDecompressCallbackPool::Get() {
    cMutexLock lock(mMutex);
    if (mMaxCallbacks <= 0) return nullptr;
    // Round robin from the next index; a callback still in use is never handed out again.
    for (int32_t tried = 0; tried < mMaxCallbacks; ++tried) {
        cDecompressCallback* callback = &mCallbacks[mNext];
        // The index moves on even past a record that is in use. With three records, mNext at 2 and
        // record 2 busy, the next one tried is (2 + 1) % 3, which is 0. After one full circle
        // without a free record the search gives up.
        mNext = (mNext + 1) % mMaxCallbacks;
        if (!callback->IsValid()) return callback;
    }
    dbAssert(false && "out of decompression callbacks");
    return nullptr;
}

// A read is identified by its callback and list together; if the same pair has two reads under
// way, the one in the lower slot is returned. The lock ends with this call, so the record may
// change hands afterwards, which is why CancelInPlaceRead compares the pair again.
cDecompressCallback* cDecompressCallbackPool::Find(cAsyncFileSystemWithCallbacks::cAsyncFileSystemCallback* callback,
                                                   int32_t list) {
    cMutexLock lock(mMutex);
    for (int32_t i = 0; i < mMaxCallbacks; ++i)
        if (mCallbacks[i].GetCallback() == callback && mCallbacks[i].GetList() == list) return &mCallbacks[i];
    return nullptr;
}

// Creates whichever of the two parts is missing, so a second call is harmless but its sizes have
// no effect on a part that exists. If one part fails, the other is kept and the result is false.
bool CreateInPlaceDecompression(int32_t queueEntries, int32_t callbackCount, int32_t processor, int32_t heap) {
    if (!mDecompressionAsyncFileSystemCallbackPool)
        mDecompressionAsyncFileSystemCallbackPool =
            new (MAP_MISC, heap, MEM_PERM) cDecompressCallbackPool(callbackCount, heap);
    if (!GetAsyncDecompressQueue())
        SetAsyncDecompressQueue(new (MAP_MISC, heap, MEM_PERM) cAsyncDecompressQueue(queueEntries, processor));
    return mDecompressionAsyncFileSystemCallbackPool && GetAsyncDecompressQueue();
}

// In-place reads must have finished first, since their callbacks live inside the pool being
// deleted. Nulling both pointers makes further in-place reads fail cleanly and lets
// CreateInPlaceDecompression build the parts again.
void DestroyInPlaceDecompression() {
    delete GetAsyncDecompressQueue();
    SetAsyncDecompressQueue(nullptr);
    delete mDecompressionAsyncFileSystemCallbackPool;
    mDecompressionAsyncFileSystemCallbackPool = nullptr;
}

// Takes an in-place read back from the file system, or waits until it has left this stage. False
// means that no pool record matches, so the read may already be with the decompression queue.
// After true, the caller must still cancel there too, as the read may have just been passed on.
bool CancelInPlaceRead(cAsyncFileSystemWithCallbacks::cAsyncFileSystemCallback* callback, int32_t list) {
    // clang-format off
    dbAssert(mDecompressionAsyncFileSystemCallbackPool != NULL && "In-Place Decompression callback pool not initialized");
    // clang-format on
    if (!mDecompressionAsyncFileSystemCallbackPool || !callback) return false;
    cDecompressCallback* poolCallback = mDecompressionAsyncFileSystemCallbackPool->Find(callback, list);
    if (!poolCallback) return false;
    cAsyncFileSystemWithCallbacks* callbacks = GetAsyncFileSystemWithCallbacks();
    // A valid handle means that the read was still registered with the file system. Waiting for it
    // ensures that nothing is still writing into the destination when this function returns.
    const int32_t handle = callbacks ? callbacks->RemoveCallback(poolCallback, list) : INVALID_HANDLE;
    if (handle != INVALID_HANDLE) {
        cAsyncFileSystem& fileSystem = callbacks->GetFileSystem();
        fileSystem.WaitForOperation(handle, true);
        fileSystem.ReleaseHandle(handle);
    }
    // A read already finished may be on its way to the unpacker: once that ends it is in the unpacker's
    // queue, where the caller's cancel there finds it, or with its caller.
    for (;;) {
        {
            cMutexLock lock(mDecompressionAsyncFileSystemCallbackPool->GetMutex());
            if (!poolCallback->IsHandingOver()) {
                // The record may have been emptied by OnFinished and given to another read since
                // Find returned it, so it is cleared just when it still holds this pair.
                if (poolCallback->GetCallback() == callback && poolCallback->GetList() == list) poolCallback->Clear();
                return true;
            }
        }
        // The lock's scope has ended by now, and that matters: OnFinished needs the same mutex to
        // lower the flag, so sleeping with it held would wait forever.
        SleepMs(0, false);
    }
}

// ---- Whole-archive pre-allocation and decompression ----

bool cBigFile::PreAllocateSpaceToExtractHeader(bool checkMemory, bool inPlace) {
    dbAssert(!mDecompressedArray);
    dbAssert(!mSourceCopied);
    dbAssert(!mNewHeaderCandidate);
    if (mDecompressedArray || mSourceCopied || mNewHeaderCandidate) return false;
    if (!mImage || GetNumFiles() == 0) return true;
    const int32_t heap = bigfilelocal::CurrentHeap();
    const uint32_t mode = bigfilelocal::CurrentMode();
    const int32_t count = GetNumFiles();
    const uint64_t arrayBytes = static_cast<uint64_t>(count) * sizeof(tBigFileDecompressedRecord);
    if (checkMemory && cMemSystem::GetLargestFree(heap, 4) < arrayBytes + 4096) return false;
    mDecompressedArray = new (MAP_MISC, heap, mode, 4) tBigFileDecompressedRecord[count];
    if (!mDecompressedArray) return false;
    // All records are emptied before the first step that can fail, because the fail path frees the
    // array with whatever blocks it holds by then.
    for (int32_t i = 0; i < count; ++i) mDecompressedArray[i] = {nullptr, nullptr, 0};
    mDecompressed = false;

    auto fail = [this]() {
        FreeDecompressedArray();
        delete[] mNewHeaderCandidate;
        mNewHeaderCandidate = nullptr;
        return false;
    };
    if (inPlace) {
        if (checkMemory && cMemSystem::GetLargestFree(heap, 4) < static_cast<uint64_t>(mHeader.mDataOffset) + 4096)
            return fail();
        mNewHeaderCandidate = new (MAP_MISC, heap, mode, 4) uint8_t[mHeader.mDataOffset];
        if (!mNewHeaderCandidate) return fail();
    }
    bool anyCompressed = false;
    for (int32_t i = 0; i < count; ++i) {
        tBigFileEntry entry;
        GetEntry(i, &entry);
        if (entry.mStoredSize == 0 || entry.mCompression == BIG_FILE_COMPRESSION_NONE) continue;
        uint64_t size = GetFileSizeForDecompression(i, entry);
        // The sum is rounded up to a multiple of 16 with 16 more bytes on top. For 1000 bytes and
        // a margin of 64, 1064 + 31 = 1095, which is cut down to 1088.
        if (inPlace) size = (size + GetCompressionMargin(entry.mCompression) + 31) & ~uint64_t(15);
        // The stored bytes sit at the end of their own buffer, so they must fit inside it.
        if (size > 0x7FFFFFFFu || (inPlace && entry.mStoredSize > size)) return fail();
        if (checkMemory && cMemSystem::GetLargestFree(heap, 4) < size + 4096) return fail();
        uint8_t* block = new (MAP_SYSTEM, heap, mode, 4) uint8_t[size > 0 ? size : 1];
        if (!block) return fail();
        mDecompressedArray[i] = {nullptr, block, static_cast<uint32_t>(size)};
        anyCompressed = true;
    }
    // With nothing to decode the array is dropped, but a header block reserved for inPlace is
    // kept, so FinishPreAllocationForDecompressing can still replace the full image by its header.
    if (!anyCompressed) {
        delete[] mDecompressedArray;
        mDecompressedArray = nullptr;
        return true;
    }
    if (inPlace) {
        for (int32_t i = 0; i < count; ++i) {
            tBigFileEntry entry;
            GetEntry(i, &entry);
            tBigFileDecompressedRecord& record = mDecompressedArray[i];
            // The source lies flush with the end of the output block. In a block of 1088 bytes
            // with 400 stored, it starts at 688.
            if (record.mData) record.mSource = record.mData + record.mSize - entry.mStoredSize;
        }
    }
    return true;
}

// Trades the full image for its header block. It needs the image loaded and
// PreAllocateSpaceToExtractHeader called with inPlace, and it must run before DecompressAllFiles,
// which then finds its sources in the output blocks instead of in the image.
bool cBigFile::FinishPreAllocationForDecompressing() {
    if (!mNewHeaderCandidate || mSourceCopied || mHeaderOnly || !mImage) {
        dbLog(
            "FinishPreAllocationForDecompressing failed. It's likely that PreAllocateSpaceToExtractHeader was never "
            "called!\n");
        dbAssert(0);
        return false;
    }
    const int32_t count = GetNumFiles();
    for (int32_t i = 0; mDecompressedArray && i < count; ++i) {
        tBigFileEntry entry;
        GetEntry(i, &entry);
        tBigFileDecompressedRecord& record = mDecompressedArray[i];
        if (record.mSource && entry.mStoredSize > 0)
            MemCopy(const_cast<uint8_t*>(record.mSource), mImage + entry.mDataOffset, entry.mStoredSize);
    }
    // From here on the stored bytes no longer depend on the image, which is about to be freed. The
    // flag tells DecompressAllFiles to read from each record's mSource.
    mSourceCopied = mDecompressedArray != nullptr;
    MemCopy(mNewHeaderCandidate, mImage, mHeader.mDataOffset);
    uint8_t* header = mNewHeaderCandidate;
    // Ownership moves to the archive through Attach below, so the member is cleared to keep the
    // block from being freed twice and to let a later pre-allocation pass its check.
    mNewHeaderCandidate = nullptr;
    FreeOwnedImage();
    // The header block was valid as part of the image, so it is valid alone.
    const bool attached = Attach(nullptr, header, mHeader.mDataOffset, true, true);
    dbAssert(mVersion != BIG_FILE_VERSION_INVALID && "Invalid BIG file signature");
    return attached;
}

// Decodes the compressed entries in one of two ways. If blocks were reserved beforehand, the
// entries are decoded into them as one batch; otherwise each gets a new block and is decoded on
// its own. An entry that fails loses its record while the others are kept.
void cBigFile::DecompressAllFiles() {
    if (!mImage || GetNumFiles() == 0) return;
    const int32_t count = GetNumFiles();
    bool anyDecompressed = false;
    if (mDecompressedArray) {
        int32_t* results = new (MAP_MISC, 0, MEM_TEMP | MEM_PROTO) int32_t[count];
        if (!results) return;
        BeginDecompressionBatch(count);
        for (int32_t i = 0; i < count; ++i) {
            // Set before the checks that can skip an entry, so a reserved block that gets no
            // decode still reads as failed and is freed in the second pass.
            results[i] = -1;
            tBigFileEntry entry;
            GetEntry(i, &entry);
            tBigFileDecompressedRecord& record = mDecompressedArray[i];
            if (!record.mData || !IsCompressed(entry.mCompression)) continue;
            const uint8_t* source = mSourceCopied ? record.mSource : GetStoredBytes(i, entry);
            if (!source) continue;
            const int32_t size =
                DecompressArchiveEntry(source, static_cast<int32_t>(entry.mStoredSize), record.mData,
                                       static_cast<int32_t>(record.mSize), entry.mCompression, true, &results[i]);
            // Without in-place room, the decoded size is the prefix, not the buffer's rounded size.
            if (size > 0) record.mSize = static_cast<uint32_t>(size);
        }
        // Results are looked at and blocks freed after this point, not in the loop above, since
        // the batch may still be writing to both until it has run. The results array has to live
        // that long as well.
        RunDecompressionBatch();
        for (int32_t i = 0; i < count; ++i) {
            tBigFileDecompressedRecord& record = mDecompressedArray[i];
            if (!record.mData) continue;
            if (results[i] < 0) {
                // A record whose decode failed holds no data.
                delete[] record.mData;
                record = {nullptr, nullptr, 0};
            } else {
                anyDecompressed = true;
            }
        }
        delete[] results;
    } else {
        const int32_t heap = bigfilelocal::CurrentHeap();
        const uint32_t mode = bigfilelocal::CurrentMode();
        mDecompressedArray = new (MAP_MISC, heap, mode, 4) tBigFileDecompressedRecord[count];
        if (!mDecompressedArray) return;
        for (int32_t i = 0; i < count; ++i) {
            mDecompressedArray[i] = {nullptr, nullptr, 0};
            tBigFileEntry entry;
            GetEntry(i, &entry);
            if (entry.mStoredSize == 0 || !IsCompressed(entry.mCompression)) continue;
            const uint8_t* source = GetStoredBytes(i, entry);
            if (!source) continue;
            uint32_t size = 0;
            void* block = DecompressToNewBlock(source, static_cast<int32_t>(entry.mStoredSize), &size,
                                               entry.mCompression, nullptr, MEM_TEMP, 0, MAP_SYSTEM, 4);
            // A failed decode leaves this record empty and the loop goes on, so one bad entry does
            // not cost the others.
            if (!block) continue;
            mDecompressedArray[i] = {nullptr, static_cast<uint8_t*>(block), size};
            anyDecompressed = true;
        }
    }
    // One decoded entry is enough to mark the archive as decompressed. With none, the array holds
    // no data and is freed, which also lets PreAllocateSpaceToExtractHeader be called again.
    if (anyDecompressed) {
        mDecompressed = true;
    } else {
        FreeDecompressedArray();
    }
}
