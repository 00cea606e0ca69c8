// A data folder of a test's own: the test writes loose files and archives under "data/" and mounts
// them, so that the data-file manager (whose archive is missing) serves them.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "library/systemlib/common/bigfile.h"
#include "library/systemlib/common/bigfilewriter.h"
#include "library/systemlib/common/datafilemanager.h"
#include "library/systemlib/common/filesystem.h"

namespace datafolder {

// Folders on the way are made.
inline void Write(const char* path, const std::string& text) {
    const std::filesystem::path folder = std::filesystem::path(path).parent_path();
    if (!folder.empty()) std::filesystem::create_directories(folder);
    FILE* file = std::fopen(path, "wb");
    ASSERT_NE(file, nullptr);
    std::fwrite(text.data(), 1, text.size(), file);
    std::fclose(file);
}

struct tArchiveEntry {
    std::string mName;
    std::string mBytes;
    uint32_t mCompression = BIG_FILE_COMPRESSION_NONE;
};

// An archive of the entries, in their order, each aligned to 4 bytes.
inline void WriteArchive(const char* path, const std::vector<tArchiveEntry>& entries) {
    std::vector<const char*> names;
    for (const tArchiveEntry& entry : entries) names.push_back(entry.mName.c_str());
    tBigFileConstruction* archive = BeginBigFileConstruction(path, static_cast<int32_t>(names.size()), names.data());
    ASSERT_NE(archive, nullptr);
    for (const tArchiveEntry& entry : entries)
        ASSERT_TRUE(AddDataToBigFile(archive, entry.mName.c_str(), static_cast<int32_t>(entry.mBytes.size()),
                                     entry.mBytes.data(), 4, entry.mCompression));
    ASSERT_TRUE(EndBigFileConstruction(archive, nullptr));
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
