// The archive file writer: builds a version-2 archive on disk from files known in advance. The header
// is written first with a total size of 0; the file becomes a valid archive only at the end.
#pragma once

#include <cstdint>
#include <cstdio>

// The construction record, alive from Begin to End.
struct tBigFileConstruction {
    std::FILE* mFile;
    int32_t mNumFilesToAdd;
    int32_t mNumFilesAdded;
    int32_t mFilenameSpaceEnd;  // the header's data offset
    int32_t mNextNameOffset;
    int32_t mNextDataOffset;
};

// Null when the file cannot be created or the header cannot be written. The name space is sized from
// the file parts of the given names (the text after the last '/' or '\\').
tBigFileConstruction* BeginBigFileConstruction(const char* path, int32_t num_files, const char* const* names);
// True when entry, name and data were all written. Refuses (writing nothing) a null or empty file, an
// alignment that is not a power of two, one add more than announced, a name that does not fit the
// announced name space and a compression that fails.
bool AddDataToBigFile(tBigFileConstruction* bigfile_construct, const char* name, int32_t len, const void* data,
                      int32_t alignment, uint32_t compression);
// Loads the file and adds it under the file part of its path.
bool AddFileToBigFile(tBigFileConstruction* bigfile_construct, const char* path, int32_t alignment,
                      uint32_t compression);
// Writes the total size, closes the file and deletes the record, whatever happened before. True only
// when every announced file was added, the size was written and the file closed cleanly.
bool EndBigFileConstruction(tBigFileConstruction* bigfile_construct, uint32_t* totalSize);
