// The file stream reader: positions and counts are summed in 64 bits, so no count moves a read
// outside the file.
#include "source/common/ai/physics/filestreamreader.h"

#include <cstring>

#include "library/systemlib/common/filesystem.h"
#include "library/systemlib/common/memory.h"

cFileStreamReader::cFileStreamReader(const char* name) {
    if (name == nullptr) return;
    const size_t length = std::strlen(name);
    if (length > static_cast<size_t>(MAX_NAME_LENGTH)) return;
    std::memcpy(mName, name, length + 1);
    const uint32_t size = cFileSystem::GetFileLength(mName, false);
    if (size == 0 || size > 0x7FFFFFFFu) return;
    mLength = static_cast<int32_t>(size);
    mOk = true;
}

int32_t cFileStreamReader::Read(void* buffer, int32_t count) {
    int64_t wanted = count;
    if (static_cast<int64_t>(mPosition) + wanted > mLength) {
        mOk = false;
        wanted = static_cast<int64_t>(mLength) - mPosition;
    }
    if (wanted <= 0 || buffer == nullptr || mName[0] == '\0') return 0;
    uint32_t got = 0;
    auto* part = static_cast<uint8_t*>(cFileSystem::LoadFilePart(mName, static_cast<uint32_t>(mPosition),
                                                                 static_cast<uint32_t>(wanted), MAP_PHYSICS, 0,
                                                                 MEM_TEMP, 16, &got));
    if (part == nullptr) {
        mOk = false;
        return 0;
    }
    // A file that shrank under the reader gives what it still has.
    if (got > static_cast<uint32_t>(wanted)) got = static_cast<uint32_t>(wanted);
    if (got < static_cast<uint32_t>(wanted)) mOk = false;
    std::memcpy(buffer, part, got);
    delete[] part;
    mPosition += static_cast<int32_t>(got);
    return static_cast<int32_t>(got);
}
