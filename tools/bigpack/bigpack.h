// bigpack: packs a folder or a list of files into a version-2 archive (per-entry alignment and
// compression), and lists or extracts an archive. Built on the game's own archive writer and reader.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace bigpack {

// One entry of an archive built from memory.
struct tEntry {
    std::string mName;
    std::vector<uint8_t> mBytes;
    uint32_t mCompression = 0;
};

// Writes the entries in order through the game's archive writer (16-byte alignment), making the
// folders on the way. The writer takes no empty entries: an empty one is left out, which readers take
// the same way.
bool WriteArchive(const std::string& path, const std::vector<tEntry>& entries);
// The same archive as bytes in memory (written through a scratch file in the temporary folder).
bool MakeArchiveImage(const std::vector<tEntry>& entries, std::vector<uint8_t>* image);

// Tests stop a pack part-way: the hook runs after each entry is added to the new archive (null: none).
void SetPackEntryHook(void (*hook)());

// The whole command line; 0 on success, 1 on a failure (reported on stderr), 2 on a usage error.
int Run(int argc, char** argv);

}  // namespace bigpack
