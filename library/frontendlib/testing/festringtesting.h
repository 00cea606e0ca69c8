// Tests install string tables through the loader's own check: the pairs are written as a table image by
// our own writer and taken into table 0 of the table set the game reads.
#pragma once

#include <cstdint>

// One string of a test's table: its id and its text.
struct tFEStringEntry {
    int32_t mId = 0;
    const char* mText = nullptr;
};

namespace festringtesting {

// The table the lookups read from now on (a table set is made when none exists, and kept until the
// table goes). False when the writer or the loader refuses it (an id 0 or repeated, a text missing).
// Null takes the installed table away again (and the set made for it).
bool SetTable(const tFEStringEntry* entries, int32_t count);

// The threads and the asynchronous file system the table files and packs are read through, for a test
// that has none; both go at the end of the scope.
class cFileSystemScope {
public:
    cFileSystemScope();
    ~cFileSystemScope();
    cFileSystemScope(const cFileSystemScope&) = delete;
    cFileSystemScope& operator=(const cFileSystemScope&) = delete;
    bool IsReady() const { return mReady; }

private:
    bool mReady = false;
};

}  // namespace festringtesting
