// The persistent file cache: an archive of definition files that stands before the data files, so
// that level files it holds replace those of the data archive. Only its header is kept in memory;
// entries are read from the archive file when asked for.
#pragma once

#include <cstdint>

#include "library/systemlib/common/bigfile.h"

// A named entry of an opened archive as a new zero-terminated text, freed with delete[]; null when
// the archive has no such entry, the entry is empty or cannot be read whole, or it holds a zero byte
// (a text that would end early is refused rather than half parsed).
char* ReadArchiveTextEntry(cBigFile& archive, const char* name);

class cPersistentFileCache {
public:
    static constexpr const char* PATH = "data/datafile/persistent_filecache.big";

    cPersistentFileCache() = default;
    ~cPersistentFileCache() { Close(); }
    cPersistentFileCache(const cPersistentFileCache&) = delete;
    cPersistentFileCache& operator=(const cPersistentFileCache&) = delete;

    // Opens the archive's header; false, with nothing open, when the file is missing or refused. An
    // open cache is closed first.
    bool Open(const char* path = PATH);
    void Close();
    bool IsOpen() const { return mOpen; }

    // The entry named by the path's file name (entries carry no folders, as in the data archive), as
    // ReadArchiveTextEntry gives it; null when the cache is not open.
    char* ReadTextFile(const char* path);
    bool HasFile(const char* path) const;

private:
    cBigFile mArchive;
    bool mOpen = false;
};
