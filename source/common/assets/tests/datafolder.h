// A data folder of a test's own: the test writes loose files under "data/" and mounts them, so that
// the data-file manager (whose archive is missing) serves them.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "library/systemlib/common/datafilemanager.h"
#include "library/systemlib/common/filesystem.h"

namespace datafolder {

inline void Write(const char* path, const std::string& text) {
    FILE* file = std::fopen(path, "wb");
    ASSERT_NE(file, nullptr);
    std::fwrite(text.data(), 1, text.size(), file);
    std::fclose(file);
}

// The data files see what has been written so far.
inline void Mount() {
    cDataFileManager::DestroyInstance();
    if (cFileSystem::GetFileInfoCache() == nullptr) {
        ASSERT_TRUE(cFileSystem::CreateFileInfoCache(64, 0));
    }
    ASSERT_TRUE(cFileSystem::RefreshFileInfoCache("data", true, false));
    ASSERT_NE(cDataFileManager::CreateInstance("data/missing.big"), nullptr);
}

}  // namespace datafolder
