// cHashCache: a hash-to-name table kept in a text file ("0x%08x name" lines) so that tools can show
// the names behind the hashes they meet.
#pragma once

#include <cstdint>

#include "library/systemlib/common/hashlist.h"

class cHashCache {
public:
    static constexpr int32_t CAPACITY = 10240;
    static constexpr int32_t NAME_SIZE = 512;  // 511 characters and a terminator
    static constexpr int32_t PATH_SIZE = 512;

    // Reads the file when it exists.
    explicit cHashCache(const char* path);
    ~cHashCache();
    cHashCache(const cHashCache&) = delete;
    cHashCache& operator=(const cHashCache&) = delete;

    // Records a name under its key; a key already present with another name is a logged collision.
    void AddName(uint32_t key, const char* name);
    const char* FindName(uint32_t key);
    // Writes the file when something was added since it was read; false when it could not be written.
    bool Write();
    bool IsModified() const { return mModified; }
    int32_t GetCount() const { return mList.GetCount(); }

private:
    void Read();
    bool Append(uint32_t key, const char* name, int32_t length);

    char mPath[PATH_SIZE];
    cHashList mList;
    bool mModified = false;
    char* mFileText = nullptr;
};
