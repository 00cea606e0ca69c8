// The base of the record tables the environment manager embeds: an array of fixed-size records whose
// count is kept just before the first record, two further buffers and an index manager over the
// records. The array is made and freed by one routine that alone knows where the count lives, so a
// table can never free it with the wrong size or from the wrong address.
#pragma once

#include <cstddef>
#include <cstdint>

#include "library/systemlib/common/thread.h"

class cEnvironmentRecordTable {
public:
    cEnvironmentRecordTable(int32_t recordSize, int16_t capacity, int32_t firstBufferSize, int32_t secondBufferSize);
    // Frees the record array as one block, then the two buffers, each reference cleared; the index
    // manager goes last. Derived tables release their own lock and buffer first.
    virtual ~cEnvironmentRecordTable();
    cEnvironmentRecordTable(const cEnvironmentRecordTable&) = delete;
    cEnvironmentRecordTable& operator=(const cEnvironmentRecordTable&) = delete;

    // Record i of the array, null outside it or without an array.
    uint8_t* GetRecord(int32_t index);
    // The count stored before the first record; 0 without an array.
    int32_t GetRecordCount() const { return CountOf(mRecords); }
    uint8_t* GetBuffer(int32_t which) { return which == 0 ? mFirstBuffer : which == 1 ? mSecondBuffer : nullptr; }
    cIndexManager& GetIndices() { return mIndices; }

    // The array's routine: count records of the size, zeroed, with the count kept in the block's
    // header; null for a count or size below 1. Freeing clears the reference.
    static uint8_t* AllocateRecords(int32_t count, int32_t recordSize);
    static void FreeRecords(uint8_t*& records);
    static int32_t CountOf(const uint8_t* records);

private:
    // The block's header before the first record: the count, padded so the records stay aligned.
    static constexpr size_t HEADER_SIZE = alignof(std::max_align_t);

    cIndexManager mIndices;  // first member: destroyed last
    int32_t mRecordSize;
    uint8_t* mRecords = nullptr;
    uint8_t* mFirstBuffer = nullptr;
    uint8_t* mSecondBuffer = nullptr;
};
