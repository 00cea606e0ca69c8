// Compressed buffers over zlib (level 9, window bits 12, memory level 6), the decompression batch and
// the statistics. Whole buffers whose output does not overlap their input inflate with libdeflate,
// which decodes the same streams faster; zlib decodes in place and reports every error.
#include "library/systemlib/common/compressedbuffer.h"

#include <libdeflate.h>
#include <zlib.h>

#include <atomic>
#include <cmath>

#include "library/systemlib/common/debug.h"
#include "library/systemlib/common/thread.h"
#include "library/systemlib/common/timer.h"

namespace {

// The single-precision constant of the bound, widened to double before the product.
constexpr float COMPRESS_BOUND_FACTOR = 1.001f;
constexpr uint32_t TOP_BIT = 0x80000000u;

struct tDecompressionRequest {
    const uint8_t* mSource;  // the first byte of the zlib stream, after the prefix
    uint32_t mSourceLength;
    uint8_t* mDestination;
    uint32_t mUncompressedDataSize;
    uint32_t mMethod;
    int32_t* mResult;
};

tDecompressionRequest* mDecompressionRequests = nullptr;
int32_t gNumDecompressionRequests = 0;
int32_t gMaxDecompressionRequests = 0;
int32_t gNestedBatches = 0;            // Begins of the owning thread while its batch is open
std::atomic<uint32_t> gBatchOwner{0};  // thread id of the batch's owner, 0 when closed

cMutex& BatchMutex() {
    static cMutex mutex("BatchDecompressMutex");
    return mutex;
}

// Approximate under concurrency by design, but never a data race.
std::atomic<uint64_t> gDecompressionTicks{0};
std::atomic<uint64_t> gUncompressedBytes{0};
std::atomic<uint64_t> gCompressedBytes{0};

void AddToStats(uint64_t uncompressed, uint64_t compressed) {
    gUncompressedBytes.fetch_add(uncompressed, std::memory_order_relaxed);
    gCompressedBytes.fetch_add(compressed, std::memory_order_relaxed);
}

void AddTimeToStats(tTicks start) {
    tTicks elapsed = ReadTimer() - start;
    if (elapsed > 0) gDecompressionTicks.fetch_add(static_cast<uint64_t>(elapsed), std::memory_order_relaxed);
}

// The decoder's working memory comes from the primary heap's top end, exempt from the nanny.
voidpf ZlibAllocate(voidpf, uInt items, uInt size) {
    uint64_t bytes = static_cast<uint64_t>(items) * size;
    if (bytes == 0 || bytes > 0xFFFFFFFFu) return Z_NULL;
    return new (MAP_SYSTEM, 0, MEM_TEMP | MEM_PROTO) uint8_t[bytes];
}

void ZlibFree(voidpf, voidpf address) {
    if (address) delete[] static_cast<uint8_t*>(address);
}

enum class eInflateResult { Ok, DecoderError, WrongLength };

// Inflates exactly one stream of sourceLength bytes into size bytes with zlib. A stream that wants to
// write more than size bytes is a decoder error (its prefix lied); one that ends early gives WrongLength.
eInflateResult InflateWithZlib(const uint8_t* source, uint32_t sourceLength, uint8_t* destination, uint32_t size,
                               uint32_t* produced) {
    *produced = 0;
    z_stream stream{};
    stream.zalloc = ZlibAllocate;
    stream.zfree = ZlibFree;
    stream.next_in = const_cast<Bytef*>(source);
    stream.avail_in = sourceLength;
    stream.next_out = destination;
    stream.avail_out = size;
    int code = inflateInit2(&stream, COMPRESSION_WINDOW_BITS);
    if (code != Z_OK) {
        dbLog("Error %d occurred during decompression\n", code);
        dbAssert(false && "Error occurred during decompression");
        return eInflateResult::DecoderError;
    }
    code = inflate(&stream, Z_FINISH);
    *produced = static_cast<uint32_t>(stream.total_out);
    inflateEnd(&stream);
    if (code != Z_STREAM_END) {
        // Z_BUF_ERROR here means truncated input or a stream longer than its prefix.
        dbLog("Error %d occurred during decompression\n", code);
        dbAssert(false && "Error occurred during decompression");
        return eInflateResult::DecoderError;
    }
    return eInflateResult::Ok;
}

// One decompressor per thread, made on the thread's first whole-buffer inflation (a decompressor is
// not shared between threads) and freed when the thread ends.
class cThreadDecompressor {
public:
    ~cThreadDecompressor() { libdeflate_free_decompressor(mDecompressor); }
    libdeflate_decompressor* Get() {
        if (!mDecompressor) mDecompressor = libdeflate_alloc_decompressor();
        return mDecompressor;
    }

private:
    libdeflate_decompressor* mDecompressor = nullptr;
};

thread_local cThreadDecompressor gThreadDecompressor;

// zlib refuses a stream whose header asks for a window larger than ours; libdeflate would take it.
bool WindowFits(const uint8_t* source, uint32_t sourceLength) {
    return sourceLength >= 2 && (source[0] >> 4) + 8 <= COMPRESSION_WINDOW_BITS;
}

// Whole-buffer inflation. A stream libdeflate cannot decode is decoded again by zlib, so that every
// failure is reported with zlib's own code and nothing libdeflate refuses is lost.
eInflateResult InflateStream(const uint8_t* source, uint32_t sourceLength, uint8_t* destination, uint32_t size,
                             uint32_t* produced) {
    const uintptr_t in = reinterpret_cast<uintptr_t>(source);
    const uintptr_t out = reinterpret_cast<uintptr_t>(destination);
    const bool overlaps = in < out + size && out < in + sourceLength;
    if (!overlaps && WindowFits(source, sourceLength)) {
        if (libdeflate_decompressor* decompressor = gThreadDecompressor.Get()) {
            size_t written = 0;
            if (libdeflate_zlib_decompress(decompressor, source, sourceLength, destination, size, &written) ==
                LIBDEFLATE_SUCCESS) {
                *produced = static_cast<uint32_t>(written);
                return eInflateResult::Ok;
            }
        }
    }
    return InflateWithZlib(source, sourceLength, destination, size, produced);
}

// Common checks of the stored form: a source, room for the prefix, a decodable prefix.
bool ReadPrefix(const void* source, int32_t storedSize, uint32_t* size) {
    *size = 0;
    if (!source || storedSize < static_cast<int32_t>(COMPRESSED_BUFFER_PREFIX_SIZE)) return false;
    *size = ReadBigEndian32(source);
    return true;
}

}  // namespace

uint32_t ReadBigEndian32(const void* bytes) {
    const uint8_t* b = static_cast<const uint8_t*>(bytes);
    return (static_cast<uint32_t>(b[0]) << 24) | (static_cast<uint32_t>(b[1]) << 16) |
           (static_cast<uint32_t>(b[2]) << 8) | static_cast<uint32_t>(b[3]);
}

void WriteBigEndian32(void* bytes, uint32_t value) {
    uint8_t* b = static_cast<uint8_t*>(bytes);
    b[0] = static_cast<uint8_t>(value >> 24);
    b[1] = static_cast<uint8_t>(value >> 16);
    b[2] = static_cast<uint8_t>(value >> 8);
    b[3] = static_cast<uint8_t>(value);
}

int32_t CompressBound(int32_t length, uint32_t method) {
    if (length < 0) return 0;
    if (method != COMPRESSION_METHOD_ZLIB) return length + static_cast<int32_t>(COMPRESSED_BUFFER_PREFIX_SIZE);
    double bound = std::ceil(static_cast<double>(length) * static_cast<double>(COMPRESS_BOUND_FACTOR)) + 16.0;
    return bound > 2147483647.0 ? 2147483647 : static_cast<int32_t>(bound);
}

namespace {

// Deflates into room bytes; the stream length, or -1 with zlib's code in *code.
int32_t DeflateInto(const void* source, int32_t length, uint8_t* destination, uint32_t room, int* code) {
    z_stream stream{};
    *code = deflateInit2(&stream, COMPRESSION_LEVEL, Z_DEFLATED, COMPRESSION_WINDOW_BITS, COMPRESSION_MEMORY_LEVEL,
                         Z_DEFAULT_STRATEGY);
    if (*code != Z_OK) return -1;
    stream.next_in = const_cast<Bytef*>(static_cast<const Bytef*>(source));
    stream.avail_in = static_cast<uInt>(length);
    stream.next_out = destination;
    stream.avail_out = room;
    *code = deflate(&stream, Z_FINISH);
    int32_t written = static_cast<int32_t>(stream.total_out);
    deflateEnd(&stream);
    if (*code != Z_STREAM_END) {
        if (*code == Z_OK) *code = Z_BUF_ERROR;  // ran out of room
        return -1;
    }
    *code = Z_OK;
    return written;
}

// zlib's own worst case for these settings. The game's bound is too small for incompressible input
// of more than a few tens of KiB (stored blocks of a 4 KiB symbol buffer cost more than 0.1%), so a
// block sized only by it could not hold such an entry.
uint64_t DeflateWorstCase(int32_t length) {
    z_stream stream{};
    if (deflateInit2(&stream, COMPRESSION_LEVEL, Z_DEFLATED, COMPRESSION_WINDOW_BITS, COMPRESSION_MEMORY_LEVEL,
                     Z_DEFAULT_STRATEGY) != Z_OK)
        return 0;
    uint64_t bound = deflateBound(&stream, static_cast<uLong>(length));
    deflateEnd(&stream);
    return bound;
}

}  // namespace

int32_t Compress(const void* source, int32_t length, void* destination, int32_t capacity, uint32_t method) {
    if (!destination || length < 0 || (length > 0 && !source)) return -1;
    if (capacity < CompressBound(length, method)) return -1;
    WriteBigEndian32(destination, static_cast<uint32_t>(length));
    if (method != COMPRESSION_METHOD_ZLIB) return -1;
    int code = Z_OK;
    int32_t written = DeflateInto(source, length, static_cast<uint8_t*>(destination) + COMPRESSED_BUFFER_PREFIX_SIZE,
                                  static_cast<uint32_t>(capacity) - COMPRESSED_BUFFER_PREFIX_SIZE, &code);
    if (written < 0) {
        dbLog("Error %d occurred during compression\n", code);
        dbAssert(false && "Error occurred during compression");
        return -1;
    }
    return written + static_cast<int32_t>(COMPRESSED_BUFFER_PREFIX_SIZE);
}

uint64_t CompressWorstCase(int32_t length, uint32_t method) {
    uint64_t room = static_cast<uint64_t>(CompressBound(length, method));
    if (method == COMPRESSION_METHOD_ZLIB) {
        uint64_t worst = DeflateWorstCase(length);
        if (worst > room) room = worst;
    }
    return room + COMPRESSED_BUFFER_PREFIX_SIZE;
}

void* CompressToNewBlock(const void* source, int32_t length, int32_t* size, uint32_t method, uint32_t mode,
                         int32_t heap, eMemAnalysisPool pool, uint32_t alignment) {
    if (size) *size = 0;
    if (length < 0 || (length > 0 && !source)) return nullptr;
    const uint64_t room = CompressWorstCase(length, method) - COMPRESSED_BUFFER_PREFIX_SIZE;
    if (room + COMPRESSED_BUFFER_PREFIX_SIZE > 0x7FFFFFFFu) return nullptr;
    uint8_t* block = new (pool, heap, mode, alignment) uint8_t[room + COMPRESSED_BUFFER_PREFIX_SIZE];
    if (!block) return nullptr;
    WriteBigEndian32(block, static_cast<uint32_t>(length));
    if (method != COMPRESSION_METHOD_ZLIB) {
        delete[] block;
        return nullptr;
    }
    int result = Z_OK;
    int32_t written =
        DeflateInto(source, length, block + COMPRESSED_BUFFER_PREFIX_SIZE, static_cast<uint32_t>(room), &result);
    if (written < 0) {
        dbAssert(result == Z_OK && "Error occurred during compression");
        delete[] block;
        return nullptr;
    }
    if (size) *size = written + static_cast<int32_t>(COMPRESSED_BUFFER_PREFIX_SIZE);
    return block;
}

int32_t Decompress(const void* source, int32_t storedSize, void* destination, int32_t capacity, uint32_t method) {
    uint32_t size = 0;
    if (!ReadPrefix(source, storedSize, &size)) return 0;
    if ((size & TOP_BIT) || size == 0 || capacity < 0 || size > static_cast<uint32_t>(capacity) || !destination)
        return 0;
    AddToStats(size, static_cast<uint64_t>(storedSize));
    tTicks start = ReadTimer();
    int32_t result = 0;
    if (method == COMPRESSION_METHOD_ZLIB) {
        uint32_t produced = 0;
        eInflateResult inflated = InflateStream(static_cast<const uint8_t*>(source) + COMPRESSED_BUFFER_PREFIX_SIZE,
                                                static_cast<uint32_t>(storedSize) - COMPRESSED_BUFFER_PREFIX_SIZE,
                                                static_cast<uint8_t*>(destination), size, &produced);
        if (inflated == eInflateResult::Ok) {
            unsigned long resulting_size = produced;
            unsigned long buffer_size = size;
            dbAssert(resulting_size == (unsigned long)buffer_size);
            // Bytes past a short stream would be whatever the buffer held: not a result.
            if (resulting_size == buffer_size) result = static_cast<int32_t>(size);
        }
    }
    AddTimeToStats(start);
    return result;
}

int32_t DecompressArchiveEntry(const void* source, int32_t storedSize, void* destination, int32_t capacity,
                               uint32_t method, bool deferred, int32_t* batchResult) {
    if (!source || storedSize <= 0) return 0;
    uint32_t size = 0;
    if (!ReadPrefix(source, storedSize, &size)) return -1;
    if (capacity < 0 || size > static_cast<uint32_t>(capacity)) return -1;  // also catches the top bit
    if (size > 0 && !destination) return -1;
    const uint8_t* stream = static_cast<const uint8_t*>(source) + COMPRESSED_BUFFER_PREFIX_SIZE;
    uint32_t streamLength = static_cast<uint32_t>(storedSize) - COMPRESSED_BUFFER_PREFIX_SIZE;
    if (deferred) {
        if (gBatchOwner.load() != kernel::GetCurrentThreadId() || !mDecompressionRequests ||
            gNumDecompressionRequests >= gMaxDecompressionRequests) {
            dbAssert(mDecompressionRequests != NULL && gNumDecompressionRequests < gMaxDecompressionRequests &&
                     "More decompression requests than the batch announced");
            return -1;
        }
        if (batchResult) *batchResult = -1;
        mDecompressionRequests[gNumDecompressionRequests++] = {stream, streamLength, static_cast<uint8_t*>(destination),
                                                               size,   method,       batchResult};
        return static_cast<int32_t>(size);
    }
    // Only method 1 has a decoder; reporting N for an untouched destination would pass off its old
    // bytes as the entry.
    if (method != COMPRESSION_METHOD_ZLIB) return -1;
    AddToStats(size, static_cast<uint64_t>(storedSize));
    tTicks start = ReadTimer();
    uint32_t produced = 0;
    eInflateResult inflated = InflateStream(stream, streamLength, static_cast<uint8_t*>(destination), size, &produced);
    AddTimeToStats(start);
    if (inflated != eInflateResult::Ok) return -1;
    unsigned long resulting_size = produced;
    unsigned long buffer_size = size;
    dbAssert(resulting_size == (unsigned long)buffer_size);
    return resulting_size == buffer_size ? static_cast<int32_t>(size) : -1;
}

void* DecompressToNewBlock(const void* source, int32_t storedSize, uint32_t* size, uint32_t method, const char*,
                           uint32_t mode, int32_t heap, eMemAnalysisPool pool, uint32_t alignment) {
    if (size) *size = 0;
    uint32_t uncompressed = 0;
    if (!ReadPrefix(source, storedSize, &uncompressed)) return nullptr;
    if ((uncompressed & TOP_BIT) || uncompressed == 0) return nullptr;
    if (method != COMPRESSION_METHOD_ZLIB) return nullptr;
    uint8_t* block = new (pool, heap, mode, alignment) uint8_t[uncompressed];
    if (!block) return nullptr;
    if (Decompress(source, storedSize, block, static_cast<int32_t>(uncompressed), method) !=
        static_cast<int32_t>(uncompressed)) {
        delete[] block;
        return nullptr;
    }
    if (size) *size = uncompressed;
    return block;
}

void BeginDecompressionBatch(int32_t count) {
    BatchMutex().Lock();
    if (gBatchOwner.load() != 0) {
        // The mutex is re-entrant, so only a nested batch of the owning thread gets here.
        dbAssert(mDecompressionRequests == NULL);
        ++gNestedBatches;
        return;
    }
    gBatchOwner.store(kernel::GetCurrentThreadId());
    gNumDecompressionRequests = 0;
    gMaxDecompressionRequests = 0;
    mDecompressionRequests = nullptr;
    if (count <= 0) return;
    mDecompressionRequests = new (MAP_MISC, 0, MEM_TEMP | MEM_PROTO) tDecompressionRequest[count];
    if (mDecompressionRequests) gMaxDecompressionRequests = count;
}

bool RunDecompressionBatch() {
    if (gBatchOwner.load() != kernel::GetCurrentThreadId()) {
        dbAssert(false && "RunDecompressionBatch without BeginDecompressionBatch");
        return false;
    }
    if (gNestedBatches > 0) {
        // The nested Begin added nothing of its own; the outer batch runs at its own Run.
        --gNestedBatches;
        BatchMutex().Unlock();
        return false;
    }
    bool allDecoded = true;
    for (int32_t i = 0; i < gNumDecompressionRequests; ++i) {
        const tDecompressionRequest& request = mDecompressionRequests[i];
        AddToStats(request.mUncompressedDataSize, request.mSourceLength);
        tTicks start = ReadTimer();
        bool decoded = false;
        if (request.mMethod == COMPRESSION_METHOD_ZLIB) {
            uint32_t produced = 0;
            eInflateResult inflated = InflateStream(request.mSource, request.mSourceLength, request.mDestination,
                                                    request.mUncompressedDataSize, &produced);
            if (inflated == eInflateResult::Ok) {
                unsigned long resulting_size = produced;
                dbAssert(resulting_size == (unsigned long)request.mUncompressedDataSize);
                decoded = resulting_size == request.mUncompressedDataSize;
            }
        }
        AddTimeToStats(start);
        if (request.mResult) *request.mResult = decoded ? static_cast<int32_t>(request.mUncompressedDataSize) : -1;
        if (!decoded) allDecoded = false;
    }
    delete[] mDecompressionRequests;
    mDecompressionRequests = nullptr;
    gNumDecompressionRequests = 0;
    gMaxDecompressionRequests = 0;
    gBatchOwner.store(0);
    BatchMutex().Unlock();
    return allDecoded;
}

void MoveBytesWithin(void* buffer, uint32_t length, uint32_t toOffset, uint32_t fromOffset) {
    if (!buffer || length == 0 || toOffset == fromOffset) return;
    uint8_t* bytes = static_cast<uint8_t*>(buffer);
    if (toOffset > fromOffset) {
        uint32_t distance = toOffset - fromOffset;
        uint32_t remaining = length;
        while (remaining > 0) {
            uint32_t piece = remaining < distance ? remaining : distance;
            remaining -= piece;
            MemCopy(bytes + toOffset + remaining, bytes + fromOffset + remaining, piece);
        }
    } else {
        uint32_t distance = fromOffset - toOffset;
        uint32_t done = 0;
        while (done < length) {
            uint32_t piece = length - done < distance ? length - done : distance;
            MemCopy(bytes + toOffset + done, bytes + fromOffset + done, piece);
            done += piece;
        }
    }
}

void ResetDecompressionStats() {
    gDecompressionTicks.store(0, std::memory_order_relaxed);
    gUncompressedBytes.store(0, std::memory_order_relaxed);
    gCompressedBytes.store(0, std::memory_order_relaxed);
}

void GetDecompressionStats(float* seconds, uint64_t* uncompressedBytes, uint64_t* compressedBytes) {
    if (seconds) *seconds = TicksToSeconds(static_cast<tTicks>(gDecompressionTicks.load(std::memory_order_relaxed)));
    if (uncompressedBytes) *uncompressedBytes = gUncompressedBytes.load(std::memory_order_relaxed);
    if (compressedBytes) *compressedBytes = gCompressedBytes.load(std::memory_order_relaxed);
}
