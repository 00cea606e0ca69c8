// Compressed buffers: the one compressed form of the program (a big-endian uncompressed size, then a
// zlib stream), used by archive entries, in-memory archives and network join data. Also the batch
// that decompresses several buffers under one lock, and the decompression statistics.
#pragma once

#include <cstdint>

#include "library/systemlib/common/memory.h"

// Method numbers: only 1 is encoded and decoded; the others are accepted and refused.
enum : uint32_t {
    COMPRESSION_METHOD_ZLIB = 1,
};

constexpr uint32_t COMPRESSED_BUFFER_PREFIX_SIZE = 4;
// zlib settings of every buffer the program writes and reads.
constexpr int COMPRESSION_LEVEL = 9;
constexpr int COMPRESSION_WINDOW_BITS = 12;
constexpr int COMPRESSION_MEMORY_LEVEL = 6;

uint32_t ReadBigEndian32(const void* bytes);
void WriteBigEndian32(void* bytes, uint32_t value);

// Worst-case size of a buffer for an input of length bytes: method 1 ceil(length x 1.001f) + 16,
// other methods length + 4.
int32_t CompressBound(int32_t length, uint32_t method);

// Bytes written (stream + 4), or -1 when the capacity is below CompressBound, the method is not 1 or
// the compressor fails. The prefix is written before the method is checked.
int32_t Compress(const void* source, int32_t length, void* destination, int32_t capacity, uint32_t method);
// The largest buffer CompressToNewBlock can produce for length bytes (prefix included).
uint64_t CompressWorstCase(int32_t length, uint32_t method);
// A new block holding the compressed buffer, freed with operator delete[]; null (size 0) on failure.
void* CompressToNewBlock(const void* source, int32_t length, int32_t* size, uint32_t method, uint32_t mode,
                         int32_t heap, eMemAnalysisPool pool, uint32_t alignment);

// The uncompressed size N, or 0 on any failure (a buffer shorter than its prefix, a prefix of 0, with
// its top bit set or above the capacity, a decoder error or a stream that does not give exactly N).
int32_t Decompress(const void* source, int32_t storedSize, void* destination, int32_t capacity, uint32_t method);
// N; -1 when N exceeds the capacity (N unsigned), the buffer is shorter than its prefix or the decode
// fails; 0 for a null or empty source. Deferred: the request joins the open batch and N comes back at
// once; the batch later writes the request's own result (N, or -1) through batchResult when given.
int32_t DecompressArchiveEntry(const void* source, int32_t storedSize, void* destination, int32_t capacity,
                               uint32_t method, bool deferred, int32_t* batchResult = nullptr);
// A new block of N bytes, freed with operator delete[], or null (size 0).
void* DecompressToNewBlock(const void* source, int32_t storedSize, uint32_t* size, uint32_t method,
                           const char* entryName, uint32_t mode, int32_t heap, eMemAnalysisPool pool,
                           uint32_t alignment);

// The batch holds "BatchDecompressMutex" from Begin to the end of Run, so batches of different
// threads never mix. Run answers true when every request of the batch decoded.
void BeginDecompressionBatch(int32_t count);
bool RunDecompressionBatch();

// Moves length bytes inside one buffer in pieces no longer than the distance, so that no piece
// overlaps its own destination.
void MoveBytesWithin(void* buffer, uint32_t length, uint32_t toOffset, uint32_t fromOffset);

void ResetDecompressionStats();
void GetDecompressionStats(float* seconds, uint64_t* uncompressedBytes, uint64_t* compressedBytes);
