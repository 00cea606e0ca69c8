// The environment manager's record table base and its one allocator routine.
#include "source/common/ai/environmentmanager/environmentrecordtable.h"

#include <cstring>
#include <new>

// Sets up and tears down a table whose records sit in one zeroed block, with the count stored in
// that same block. The constructor requests the array and then whichever buffers have a positive
// size; a failed or skipped allocation leaves a null pointer instead of throwing. GetRecord takes
// its bound from the stored count, so without an array every index yields null.
cEnvironmentRecordTable::cEnvironmentRecordTable(int32_t recordSize, int16_t capacity, int32_t firstBufferSize,
                                                 int32_t secondBufferSize)
    : mIndices(capacity), mRecordSize(recordSize) {
    mRecords = AllocateRecords(capacity, recordSize);
    if (firstBufferSize > 0) mFirstBuffer = new (std::nothrow) uint8_t[firstBufferSize]();
    if (secondBufferSize > 0) mSecondBuffer = new (std::nothrow) uint8_t[secondBufferSize]();
}

cEnvironmentRecordTable::~cEnvironmentRecordTable() {
    FreeRecords(mRecords);
    delete[] mFirstBuffer;
    mFirstBuffer = nullptr;
    delete[] mSecondBuffer;
    mSecondBuffer = nullptr;
}

uint8_t* cEnvironmentRecordTable::GetRecord(int32_t index) {
    if (mRecords == nullptr || index < 0 || index >= CountOf(mRecords)) return nullptr;
    return mRecords + static_cast<size_t>(index) * static_cast<size_t>(mRecordSize);
}

uint8_t* cEnvironmentRecordTable::AllocateRecords(int32_t count, int32_t recordSize) {
    if (count < 1 || recordSize < 1) return nullptr;
    // Both factors are widened before multiplying, so the product is not computed in 32 bits. With
    // a 16-byte header, 10 records of 24 bytes take 256 bytes.
    const size_t bytes = HEADER_SIZE + static_cast<size_t>(count) * static_cast<size_t>(recordSize);
    uint8_t* block = new (std::nothrow) uint8_t[bytes]();
    if (block == nullptr) return nullptr;
    // The count fills the header's last four bytes, where CountOf reads it back.
    std::memcpy(block + HEADER_SIZE - sizeof(int32_t), &count, sizeof(count));
    return block + HEADER_SIZE;
}

void cEnvironmentRecordTable::FreeRecords(uint8_t*& records) {
    if (records == nullptr) return;
    delete[] (records - HEADER_SIZE);
    records = nullptr;
}

int32_t cEnvironmentRecordTable::CountOf(const uint8_t* records) {
    if (records == nullptr) return 0;
    int32_t count = 0;
    std::memcpy(&count, records - sizeof(int32_t), sizeof(count));
    return count;
}
