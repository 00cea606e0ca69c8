// Archive fixtures for the archive tests: written by our own writer, or laid out byte by byte for the
// older versions the writer does not produce.
#pragma once

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "library/systemlib/common/bigfile.h"
#include "library/systemlib/common/bigfilewriter.h"
#include "library/systemlib/common/compressedbuffer.h"

namespace bigfixtures {

// An entry as the caller sees it: data holds the plain bytes, whatever compression asks for.
// Thanks to the default member values, a test can write {"a", Bytes("abc")} and get an
// uncompressed entry aligned to 4.
struct tEntry {
    std::string name;
    std::vector<uint8_t> data;
    // RawArchive divides by this value, so it must not be zero there. To test a bad alignment,
    // patch the finished image instead.
    int32_t alignment = 4;
    uint32_t compression = BIG_FILE_COMPRESSION_NONE;
};

inline std::vector<uint8_t> Bytes(const std::string& text) { return std::vector<uint8_t>(text.begin(), text.end()); }

// Repeats seven short words, so the result compresses well, and the same size and seed give the
// same bytes on each run. With the default seed the first step gives 3429651764; shifted right by
// 16 that is 52332, which 7 divides evenly, so the text starts with "zombie ".
inline std::vector<uint8_t> TextLike(size_t size, uint32_t seed = 7) {
    static const char* words[] = {"zombie ", "mall ", "casino ", "survivor ", "weapon\n", "prop ", "= 42; "};
    std::vector<uint8_t> data;
    while (data.size() < size) {
        // Unsigned arithmetic wraps modulo 2^32, which the generator relies on. The word is picked
        // from the upper bits because the low bits of such a generator repeat after short periods.
        seed = seed * 1103515245u + 12345u;
        const char* word = words[(seed >> 16) % 7];
        data.insert(data.end(), word, word + std::strlen(word));
    }
    // The last word may run past the requested size, so the excess is cut off.
    data.resize(size);
    return data;
}

// Takes the top byte of each generator state, giving bytes with little repetition that can still
// be reproduced from the seed.
inline std::vector<uint8_t> Random(size_t size, uint32_t seed) {
    std::vector<uint8_t> data(size);
    for (auto& byte : data) {
        seed = seed * 1664525u + 1013904223u;
        byte = static_cast<uint8_t>(seed >> 24);
    }
    return data;
}

// A file that cannot be opened and an empty file both give an empty vector, so callers cannot tell
// the two apart.
inline std::vector<uint8_t> ReadFile(const std::string& path) {
    std::vector<uint8_t> bytes;
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (!file) return bytes;
    uint8_t buffer[65536];
    size_t got;
    while ((got = std::fread(buffer, 1, sizeof(buffer), file)) > 0) bytes.insert(bytes.end(), buffer, buffer + got);
    std::fclose(file);
    return bytes;
}

inline bool WriteFile(const std::string& path, const std::vector<uint8_t>& bytes) {
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (!file) return false;
    // data() of an empty vector may be null, so nothing is passed to fwrite then; an empty file
    // counts as written.
    const bool written = bytes.empty() || std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    // fclose comes first in the condition so that the file is closed even after a short write. Its
    // result counts too, because buffered bytes may reach the disk only at that point.
    return std::fclose(file) == 0 && written;
}

// Writes the entries with the archive file writer and returns the file's bytes (empty on failure).
inline std::vector<uint8_t> WriteArchive(const std::string& path, const std::vector<tEntry>& entries) {
    // These pointers borrow from the strings in entries, which stay unchanged for the whole call.
    // Copying the names into temporaries would leave them dangling.
    std::vector<const char*> names;
    for (const auto& entry : entries) names.push_back(entry.name.c_str());
    tBigFileConstruction* construction =
        BeginBigFileConstruction(path.c_str(), static_cast<int32_t>(entries.size()), names.data());
    if (!construction) return {};
    bool ok = true;
    // The call stands before "&& ok", so the remaining entries are still added after one has
    // failed, while the failure itself is kept.
    for (const auto& entry : entries)
        ok = AddDataToBigFile(construction, entry.name.c_str(), static_cast<int32_t>(entry.data.size()),
                              entry.data.data(), entry.alignment, entry.compression) &&
             ok;
    // Runs even when an entry failed, so the construction is ended on each path that began one;
    // the order around && matters here as well.
    ok = EndBigFileConstruction(construction, nullptr) && ok;
    return ok ? ReadFile(path) : std::vector<uint8_t>();
}

// Reads the value byte by byte, independent of the host's byte order: 18 00 00 00 gives 24. The
// last byte is widened to unsigned before the shift because shifting it as an int could reach the
// sign bit. The four bytes must lie inside the vector.
inline uint32_t Le32(const std::vector<uint8_t>& bytes, size_t offset) {
    return bytes[offset] | (bytes[offset + 1] << 8) | (bytes[offset + 2] << 16) |
           (static_cast<uint32_t>(bytes[offset + 3]) << 24);
}

// Overwrites four existing bytes and never grows the vector. 0x04030201 is stored as 01 02 03 04.
inline void PutLe32(std::vector<uint8_t>& bytes, size_t offset, uint32_t value) {
    for (int i = 0; i < 4; ++i) bytes[offset + i] = static_cast<uint8_t>(value >> (8 * i));
}

// Produces the stored form of a compressed entry. Tests also call it on the same data to learn the
// stored size they should find in the archive.
inline std::vector<uint8_t> CompressedBuffer(const std::vector<uint8_t>& data) {
    int32_t size = 0;
    void* block = CompressToNewBlock(data.data(), static_cast<int32_t>(data.size()), &size, COMPRESSION_METHOD_ZLIB,
                                     MEM_TEMP, 0, MAP_SYSTEM, 4);
    std::vector<uint8_t> bytes(static_cast<uint8_t*>(block), static_cast<uint8_t*>(block) + size);
    // The block is ours once returned, and it is released as the uint8_t array it was allocated
    // as, after its bytes have been copied.
    delete[] static_cast<uint8_t*>(block);
    return bytes;
}

// Lays out an archive of any version by hand, independently of the writer: entries in table order,
// names one after another, data aligned per entry. Version 2 stores HashNameNoCase values given by
// the caller (or BIG_FILE_NO_HASH).
inline std::vector<uint8_t> RawArchive(int32_t version, const std::vector<tEntry>& entries,
                                       const std::vector<uint32_t>& hashes = {}) {
    static const uint32_t magic[] = {BIG_FILE_MAGIC_VERSION_0, BIG_FILE_MAGIC_VERSION_1, BIG_FILE_MAGIC_VERSION_2};
    // Five, six and seven 32-bit fields. Both tables are indexed by version, so version must be 0,
    // 1 or 2.
    static const uint32_t entrySize[] = {20, 24, 28};
    const uint32_t n = static_cast<uint32_t>(entries.size());
    // The header takes 24 bytes and the entry table follows at once. Two entries of version 2 put
    // the names at 24 + 2 * 28 = 80.
    uint32_t names = 24 + n * entrySize[version];
    uint32_t dataOffset = names;
    for (const auto& entry : entries) dataOffset += static_cast<uint32_t>(entry.name.size()) + 1;
    std::vector<std::vector<uint8_t>> stored;
    // Compression is done up front because the table needs the stored sizes.
    for (const auto& entry : entries)
        stored.push_back(entry.compression == BIG_FILE_COMPRESSION_ZLIB ? CompressedBuffer(entry.data) : entry.data);
    // Covers the header, table and names, zeroed and patched in place below; entry data is
    // appended behind it.
    std::vector<uint8_t> image(dataOffset, 0);
    uint32_t nameOffset = names;
    uint32_t at = dataOffset;
    for (uint32_t i = 0; i < n; ++i) {
        const tEntry& entry = entries[i];
        const uint32_t a = static_cast<uint32_t>(entry.alignment);
        // Rounds up to the next multiple of the alignment: at 90 with alignment 16 gives (90 + 15)
        // / 16 * 16 = 96.
        at = (at + a - 1) / a * a;
        const size_t e = 24 + i * entrySize[version];
        std::vector<uint32_t> fields;
        const uint32_t storedSize = static_cast<uint32_t>(stored[i].size());
        const uint32_t size = static_cast<uint32_t>(entry.data.size());
        // Version 0 has no field for the uncompressed size. Version 1 adds it after the stored
        // size, and version 2 also puts the hash after the name offset. In version 2 the fields
        // therefore sit at 0 name, 4 hash, 8 stored size, 12 size, 16 data, 20 alignment and 24
        // compression.
        if (version == 0) fields = {nameOffset, storedSize, at, a, entry.compression};
        if (version == 1) fields = {nameOffset, storedSize, size, at, a, entry.compression};
        if (version == 2)
            fields = {nameOffset,       i < hashes.size() ? hashes[i] : BIG_FILE_NO_HASH, storedSize, size, at, a,
                      entry.compression};
        for (size_t f = 0; f < fields.size(); ++f) PutLe32(image, e + 4 * f, fields[f]);
        std::memcpy(image.data() + nameOffset, entry.name.c_str(), entry.name.size() + 1);
        nameOffset += static_cast<uint32_t>(entry.name.size()) + 1;
        // Fills the alignment gap with zeros, so the data lands exactly at the offset written to
        // the table.
        if (image.size() < at) image.resize(at, 0);
        image.insert(image.end(), stored[i].begin(), stored[i].end());
        at += storedSize;
    }
    // The header is written last because the total size is known only after the data has been
    // appended. The value at offset 4 is the end of the names, before any alignment gap, so it is
    // also the length of the header block.
    PutLe32(image, 0, magic[version]);
    PutLe32(image, 4, dataOffset);
    PutLe32(image, 8, static_cast<uint32_t>(image.size()));
    PutLe32(image, 12, n);
    PutLe32(image, 16, 24);
    PutLe32(image, 20, names);
    return image;
}

// The bytes of an entry that the archive hands out from memory (not a decompressed copy).
inline std::string DataText(cBigFile& bigFile, int32_t index) {
    // The "<null>" marker keeps a missing pointer distinct from an empty text. Nothing is freed
    // here, so use it only for entries stored uncompressed.
    uint32_t size = 0;
    const void* data = bigFile.GetFileData(index, &size);
    return data ? std::string(static_cast<const char*>(data), size) : std::string("<null>");
}
inline std::string DataTextByName(cBigFile& bigFile, const char* name) {
    uint32_t size = 0;
    const void* data = bigFile.GetFileDataByName(name, &size);
    return data ? std::string(static_cast<const char*>(data), size) : std::string("<null>");
}

}  // namespace bigfixtures
