// bigpack: the packer, lister and extractor behind the command line.
#include "tools/bigpack/bigpack.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <exception>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "library/systemlib/common/bigfile.h"
#include "library/systemlib/common/bigfilewriter.h"
#include "library/systemlib/common/debug.h"
#include "library/systemlib/common/hash.h"
#include "platform/shell/crashhooks.h"

namespace bigpack {

namespace {

namespace fs = std::filesystem;

const char* USAGE =
    "usage:\n"
    "  bigpack pack <archive.big> [-a <alignment>] [-z | -n] [-l <list file>] <folder or file>...\n"
    "      -a N   alignment of the entries that follow (a power of two; default 4)\n"
    "      -z     compress the entries that follow; -n stores them (the default)\n"
    "      -l F   a list file: one input per line, \"<path> [alignment] [store|zlib]\"; '#' starts a comment\n"
    "      Folders are packed recursively in sorted order; every entry is named by its file name.\n"
    "  bigpack list <archive.big>\n"
    "  bigpack extract <archive.big> <folder>\n";

struct tInput {
    std::string path;
    std::string name;
    uint32_t alignment;
    uint32_t compression;
    uint64_t size;
};

bool IsPowerOfTwo(uint64_t value) { return value != 0 && (value & (value - 1)) == 0; }

bool ParseAlignment(const std::string& text, uint32_t* alignment) {
    char* end = nullptr;
    unsigned long value = std::strtoul(text.c_str(), &end, 10);
    if (text.empty() || *end != '\0' || !IsPowerOfTwo(value) || value > 0x10000000ul) {
        std::fprintf(stderr, "bigpack: alignment \"%s\" is not a power of two\n", text.c_str());
        return false;
    }
    *alignment = static_cast<uint32_t>(value);
    return true;
}

// Only regular files are read: a folder fails its reads, and a pipe or a device may never end. The
// check is made on the opened file itself (opened without waiting for a pipe's writer), so nothing
// put in its place between a check and the open is read.
bool ReadWholeFile(const std::string& path, std::vector<uint8_t>* bytes) {
    bytes->clear();
    const int file = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    struct stat info {};
    if (file < 0 || fstat(file, &info) != 0 || !S_ISREG(info.st_mode)) {
        if (file >= 0) close(file);
        std::fprintf(stderr, "bigpack: \"%s\" is not a regular file\n", path.c_str());
        return false;
    }
    uint8_t buffer[65536];
    ssize_t got = 0;
    bool failed = false;
    for (;;) {
        got = read(file, buffer, sizeof(buffer));
        if (got > 0) {
            bytes->insert(bytes->end(), buffer, buffer + got);
        } else if (got < 0 && errno == EINTR) {
            continue;
        } else {
            failed = got < 0;
            break;
        }
    }
    close(file);
    return !failed;
}

// The scratch file of an archive image: a name of its own in the temporary folder, so that images made
// at once (tests in parallel) never share one.
fs::path ScratchPath() {
    static std::atomic<uint32_t> counter{0};
    std::random_device random;
    char name[64];
    std::snprintf(name, sizeof(name), "bigpack-%08x-%u.big", random(), counter.fetch_add(1));
    return fs::temp_directory_path() / name;
}

void (*gPackEntryHook)() = nullptr;

}  // namespace

void SetPackEntryHook(void (*hook)()) { gPackEntryHook = hook; }

bool WriteArchive(const std::string& path, const std::vector<tEntry>& all) {
    std::vector<tEntry> entries;
    for (const tEntry& entry : all)
        if (!entry.mBytes.empty()) entries.push_back(entry);
    std::error_code error;
    const fs::path parent = fs::path(path).parent_path();
    if (!parent.empty()) fs::create_directories(parent, error);
    std::vector<const char*> names;
    for (const tEntry& entry : entries) names.push_back(entry.mName.c_str());
    tBigFileConstruction* construction =
        BeginBigFileConstruction(path.c_str(), static_cast<int32_t>(entries.size()), names.data());
    if (construction == nullptr) return false;
    bool ok = true;
    for (const tEntry& entry : entries) {
        ok = ok && AddDataToBigFile(construction, entry.mName.c_str(), static_cast<int32_t>(entry.mBytes.size()),
                                    entry.mBytes.data(), 16, entry.mCompression);
    }
    return EndBigFileConstruction(construction, nullptr) && ok;
}

bool MakeArchiveImage(const std::vector<tEntry>& entries, std::vector<uint8_t>* image) {
    const fs::path scratch = ScratchPath();
    const bool ok = WriteArchive(scratch.string(), entries) && ReadWholeFile(scratch.string(), image);
    std::error_code error;
    fs::remove(scratch, error);
    return ok;
}

namespace {

// The archive is written to a new file beside it ("<archive>.<8 hex digits>.tmp") and renamed over it
// only when complete, so a pack that fails leaves the previous archive as it was. The name is taken
// with an exclusive create. The pack holds a lock on the file while it runs: a signal that ends the
// pack removes the file first, and the next pack of the same archive removes a file that nobody
// holds, left by a pack that was killed outright.
constexpr int STOPPING_SIGNALS[] = {SIGHUP, SIGINT, SIGQUIT, SIGTERM, SIGPIPE};
constexpr size_t STOPPING_SIGNAL_COUNT = sizeof(STOPPING_SIGNALS) / sizeof(STOPPING_SIGNALS[0]);
char gTemporaryPath[4096];
volatile sig_atomic_t gTemporaryArmed = 0;

void RemoveTemporaryAndStop(int signal) {
    if (gTemporaryArmed) unlink(gTemporaryPath);
    shell::RestoreDefaultAndRaise(signal);
}

bool IsTemporaryName(const std::string& name, const std::string& archiveName) {
    const std::string prefix = archiveName + ".";
    if (name.size() != prefix.size() + 8 + 4 || name.compare(0, prefix.size(), prefix) != 0) return false;
    if (name.compare(name.size() - 4, 4, ".tmp") != 0) return false;
    for (size_t i = prefix.size(); i < prefix.size() + 8; ++i)
        if (!std::isxdigit(static_cast<unsigned char>(name[i]))) return false;
    return true;
}

void RemoveLeftTemporaries(const fs::path& target) {
    const fs::path folder = target.has_parent_path() ? target.parent_path() : fs::path(".");
    const std::string archiveName = target.filename().string();
    std::error_code error;
    for (fs::directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
        if (!IsTemporaryName(it->path().filename().string(), archiveName)) continue;
        const int file = open(it->path().c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
        if (file < 0) continue;
        struct stat info;
        if (fstat(file, &info) == 0 && S_ISREG(info.st_mode) && flock(file, LOCK_EX | LOCK_NB) == 0 &&
            unlink(it->path().c_str()) == 0)
            std::fprintf(stderr, "bigpack: removed \"%s\", left by a pack that did not finish\n",
                         (target.has_parent_path() ? it->path() : it->path().filename()).string().c_str());
        close(file);
    }
}

class cTemporaryFile {
public:
    explicit cTemporaryFile(const fs::path& target) {
        RemoveLeftTemporaries(target);
        struct sigaction action = {};
        action.sa_handler = RemoveTemporaryAndStop;
        sigemptyset(&action.sa_mask);
        for (size_t i = 0; i < STOPPING_SIGNAL_COUNT; ++i) sigaction(STOPPING_SIGNALS[i], &action, &mPrevious[i]);
        std::random_device random;
        for (int attempt = 0; attempt < 100; ++attempt) {
            char suffix[32];
            std::snprintf(suffix, sizeof(suffix), ".%08x.tmp", static_cast<unsigned>(random()));
            fs::path candidate = target;
            candidate += suffix;
            mLock = open(candidate.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
            if (mLock >= 0) {
                flock(mLock, LOCK_EX | LOCK_NB);
                mPath = candidate.string();
                break;
            }
            if (errno != EEXIST) break;
        }
        if (!mPath.empty() && mPath.size() < sizeof(gTemporaryPath)) {
            std::memcpy(gTemporaryPath, mPath.c_str(), mPath.size() + 1);
            gTemporaryArmed = 1;
        }
    }
    ~cTemporaryFile() {
        Remove();
        for (size_t i = 0; i < STOPPING_SIGNAL_COUNT; ++i) sigaction(STOPPING_SIGNALS[i], &mPrevious[i], nullptr);
    }
    cTemporaryFile(const cTemporaryFile&) = delete;
    cTemporaryFile& operator=(const cTemporaryFile&) = delete;

    // Empty when no file could be made.
    const std::string& GetPath() const { return mPath; }
    // The file became the archive: nothing is left to remove.
    void Published() {
        gTemporaryArmed = 0;
        mPath.clear();
    }

private:
    void Remove() {
        gTemporaryArmed = 0;
        if (!mPath.empty()) unlink(mPath.c_str());
        mPath.clear();
        if (mLock >= 0) close(mLock);
        mLock = -1;
    }

    std::string mPath;
    int mLock = -1;
    struct sigaction mPrevious[STOPPING_SIGNAL_COUNT];
};

// Every path the user gave as an input, or found in a folder or list file given: the archive may be
// none of them, under any name (a link, another spelling of the path).
bool IsAnInput(const fs::path& archive, const std::vector<std::string>& inputs) {
    std::error_code error;
    if (!fs::exists(archive, error)) return false;
    for (const std::string& input : inputs) {
        if (fs::equivalent(archive, input, error)) {
            std::fprintf(stderr, "bigpack: the archive \"%s\" is also an input (\"%s\"); nothing is written\n",
                         archive.string().c_str(), input.c_str());
            return true;
        }
    }
    return false;
}

bool AddInput(const std::string& path, uint32_t alignment, uint32_t compression, std::vector<tInput>* inputs) {
    std::error_code error;
    fs::file_status status = fs::status(path, error);
    if (error || !fs::exists(status)) {
        std::fprintf(stderr, "bigpack: \"%s\" does not exist\n", path.c_str());
        return false;
    }
    std::vector<fs::path> files;
    if (fs::is_directory(status)) {
        for (fs::recursive_directory_iterator it(path, error), end; !error && it != end; it.increment(error))
            if (it->is_regular_file()) files.push_back(it->path());
        if (error) {
            std::fprintf(stderr, "bigpack: cannot list \"%s\"\n", path.c_str());
            return false;
        }
        std::sort(files.begin(), files.end());
    } else {
        files.push_back(path);
    }
    for (const fs::path& file : files) {
        tInput input{file.string(), file.filename().string(), alignment, compression, fs::file_size(file, error)};
        if (error) {
            std::fprintf(stderr, "bigpack: cannot read \"%s\"\n", input.path.c_str());
            return false;
        }
        inputs->push_back(input);
    }
    return true;
}

bool ReadListFile(const std::string& listPath, uint32_t alignment, uint32_t compression, std::vector<tInput>* inputs) {
    // Read whole as a regular file first: a pipe or a folder in its place is refused, never waited on.
    std::vector<uint8_t> bytes;
    if (!ReadWholeFile(listPath, &bytes)) {
        std::fprintf(stderr, "bigpack: cannot open list file \"%s\"\n", listPath.c_str());
        return false;
    }
    std::istringstream list(std::string(bytes.begin(), bytes.end()));
    std::string line;
    int lineNumber = 0;
    while (std::getline(list, line)) {
        ++lineNumber;
        if (size_t hash = line.find('#'); hash != std::string::npos) line.erase(hash);
        std::istringstream words(line);
        std::string path, word;
        if (!(words >> path)) continue;
        uint32_t lineAlignment = alignment, lineCompression = compression;
        while (words >> word) {
            if (word == "zlib") {
                lineCompression = BIG_FILE_COMPRESSION_ZLIB;
            } else if (word == "store") {
                lineCompression = BIG_FILE_COMPRESSION_NONE;
            } else if (!ParseAlignment(word, &lineAlignment)) {
                std::fprintf(stderr, "bigpack: %s:%d: bad word \"%s\"\n", listPath.c_str(), lineNumber, word.c_str());
                return false;
            }
        }
        // A relative path in a list file is relative to the list file's folder.
        fs::path resolved = fs::path(path).is_absolute() ? fs::path(path) : fs::path(listPath).parent_path() / path;
        if (!AddInput(resolved.string(), lineAlignment, lineCompression, inputs)) return false;
    }
    return true;
}

int Pack(int argc, char** argv) {
    if (argc < 4) {
        std::fputs(USAGE, stderr);
        return 2;
    }
    const std::string archive = argv[2];
    uint32_t alignment = 4, compression = BIG_FILE_COMPRESSION_NONE;
    std::vector<tInput> inputs;
    std::vector<std::string> given;  // folders and list files, besides the files in inputs
    for (int i = 3; i < argc; ++i) {
        const std::string argument = argv[i];
        if (argument == "-a" || argument == "-l") {
            if (i + 1 >= argc) {
                std::fputs(USAGE, stderr);
                return 2;
            }
            const std::string value = argv[++i];
            if (argument == "-a" && !ParseAlignment(value, &alignment)) return 2;
            if (argument == "-l" && !ReadListFile(value, alignment, compression, &inputs)) return 1;
            if (argument == "-l") given.push_back(value);
        } else if (argument == "-z") {
            compression = BIG_FILE_COMPRESSION_ZLIB;
        } else if (argument == "-n") {
            compression = BIG_FILE_COMPRESSION_NONE;
        } else if (!argument.empty() && argument[0] == '-') {
            std::fprintf(stderr, "bigpack: unknown option \"%s\"\n%s", argument.c_str(), USAGE);
            return 2;
        } else if (!AddInput(argument, alignment, compression, &inputs)) {
            return 1;
        } else {
            given.push_back(argument);
        }
    }
    for (const tInput& input : inputs) given.push_back(input.path);
    // Writing through a link writes the file it names; the new archive goes beside that file.
    std::error_code linkError;
    fs::path target = archive;
    if (fs::is_symlink(fs::symlink_status(archive, linkError))) target = fs::weakly_canonical(archive, linkError);
    if (linkError && linkError != std::errc::no_such_file_or_directory) {
        std::fprintf(stderr, "bigpack: cannot follow \"%s\": %s\n", archive.c_str(), linkError.message().c_str());
        return 1;
    }
    if (IsAnInput(target, given)) return 1;
    // The writer cannot store an empty entry; such files are left out, loudly.
    std::vector<tInput> entries;
    for (const tInput& input : inputs) {
        if (input.size == 0) {
            std::fprintf(stderr, "bigpack: warning: \"%s\" is empty and is left out\n", input.path.c_str());
        } else if (input.size > 0x7FFFFFFFu) {
            std::fprintf(stderr, "bigpack: \"%s\" is too large for an archive\n", input.path.c_str());
            return 1;
        } else {
            entries.push_back(input);
        }
    }
    if (entries.empty()) {
        std::fprintf(stderr, "bigpack: nothing to pack\n");
        return 1;
    }
    // Entries are found by a case-blind hash of their name, so two such names would hide one another.
    for (size_t i = 0; i < entries.size(); ++i)
        for (size_t j = 0; j < i; ++j)
            if (HashNameNoCase(entries[i].name.c_str()) == HashNameNoCase(entries[j].name.c_str())) {
                std::fprintf(stderr, "bigpack: \"%s\" and \"%s\" would have the same entry name\n",
                             entries[j].path.c_str(), entries[i].path.c_str());
                return 1;
            }

    std::vector<const char*> names;
    for (const tInput& entry : entries) names.push_back(entry.name.c_str());
    cTemporaryFile temporary(target);
    tBigFileConstruction* construction =
        temporary.GetPath().empty()
            ? nullptr
            : BeginBigFileConstruction(temporary.GetPath().c_str(), static_cast<int32_t>(entries.size()), names.data());
    if (!construction) {
        std::fprintf(stderr, "bigpack: cannot create \"%s\"\n", archive.c_str());
        return 1;
    }
    bool ok = true;
    std::vector<uint8_t> bytes;
    for (const tInput& entry : entries) {
        if (!ReadWholeFile(entry.path, &bytes) || bytes.size() != entry.size) {
            std::fprintf(stderr, "bigpack: cannot read \"%s\"\n", entry.path.c_str());
            ok = false;
            break;
        }
        if (!AddDataToBigFile(construction, entry.name.c_str(), static_cast<int32_t>(bytes.size()), bytes.data(),
                              static_cast<int32_t>(entry.alignment), entry.compression)) {
            std::fprintf(stderr, "bigpack: cannot add \"%s\"\n", entry.path.c_str());
            ok = false;
            break;
        }
        if (gPackEntryHook) gPackEntryHook();
    }
    uint32_t total = 0;
    const bool ended = EndBigFileConstruction(construction, &total);
    if (!ok || !ended) {
        if (ok) std::fprintf(stderr, "bigpack: cannot finish \"%s\"\n", archive.c_str());
        return 1;
    }
    std::error_code renameError;
    fs::rename(temporary.GetPath(), target, renameError);
    if (renameError) {
        std::fprintf(stderr, "bigpack: cannot replace \"%s\": %s\n", archive.c_str(), renameError.message().c_str());
        return 1;
    }
    temporary.Published();
    std::printf("%s: %zu entries, %u bytes\n", archive.c_str(), entries.size(), total);
    return 0;
}

bool OpenArchive(const std::string& path, std::vector<uint8_t>* bytes, cBigFile* bigFile) {
    if (!ReadWholeFile(path, bytes)) {
        std::fprintf(stderr, "bigpack: cannot read \"%s\"\n", path.c_str());
        return false;
    }
    if (!bigFile->SetBuffer(path.c_str(), bytes->data(), bytes->size(), false, false)) {
        std::fprintf(stderr, "bigpack: \"%s\" is not a valid archive\n", path.c_str());
        return false;
    }
    return true;
}

int List(int argc, char** argv) {
    if (argc != 3) {
        std::fputs(USAGE, stderr);
        return 2;
    }
    std::vector<uint8_t> bytes;
    cBigFile bigFile;
    if (!OpenArchive(argv[2], &bytes, &bigFile)) return 1;
    std::printf("version %d, %d entries, data offset %u, total size %u\n", bigFile.GetVersion(), bigFile.GetNumFiles(),
                bigFile.GetHeader().mDataOffset, bigFile.GetHeader().mTotalSize);
    std::printf("%5s %-40s %8s %10s %10s %10s %6s %s\n", "index", "name", "hash", "stored", "size", "offset", "align",
                "compression");
    for (int32_t i = 0; i < bigFile.GetNumFiles(); ++i) {
        tBigFileEntry entry;
        bigFile.GetEntry(i, &entry);
        const tBigFileInfo info = bigFile.GetFileInfo(i);
        const char* compression = entry.mCompression == BIG_FILE_COMPRESSION_NONE   ? "store"
                                  : entry.mCompression == BIG_FILE_COMPRESSION_ZLIB ? "zlib"
                                                                                    : "other";
        std::printf("%5d %-40s %08x %10u %10u %10u %6u %s\n", i, info.mName, info.mNameHash, info.mStoredSize,
                    info.mUncompressedSize, info.mDataOffset, info.mAlignment, compression);
    }
    return 0;
}

// Names come from the archive, so only plain relative paths inside the target folder are written.
bool IsSafeEntryName(const std::string& name) {
    if (name.empty() || name[0] == '/' || name[0] == '\\' || name.find(':') != std::string::npos) return false;
    std::string normal = name;
    std::replace(normal.begin(), normal.end(), '\\', '/');
    std::istringstream parts(normal);
    std::string part;
    while (std::getline(parts, part, '/'))
        if (part.empty() || part == "." || part == "..") return false;
    return true;
}

// Writes one extracted entry under the output folder without following a link: a link already in the
// folder, to a file or a folder elsewhere, would take the write out of it. Each folder on the entry's
// way is opened relative to the one before with links refused, and the file is made new in the last
// one, so what is there already (a file, a link, a second name of another file) is replaced, never
// written through. The output folder itself is the user's choice and is followed as given.
bool WriteExtractedFile(const fs::path& folder, const std::string& name, const void* data, uint32_t size) {
    int directory = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (directory < 0) {
        std::fprintf(stderr, "bigpack: cannot open the folder \"%s\"\n", folder.string().c_str());
        return false;
    }
    std::string way;  // the entry's folders so far, for the messages
    size_t start = 0;
    for (size_t slash = name.find('/'); slash != std::string::npos; slash = name.find('/', start)) {
        const std::string part = name.substr(start, slash - start);
        way += way.empty() ? part : "/" + part;
        start = slash + 1;
        if (mkdirat(directory, part.c_str(), 0777) != 0 && errno != EEXIST) {
            std::fprintf(stderr, "bigpack: cannot make the folder \"%s\"; \"%s\" is not written\n", way.c_str(),
                         name.c_str());
            close(directory);
            return false;
        }
        const int next = openat(directory, part.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        const int openError = errno;
        close(directory);
        if (next < 0) {
            std::fprintf(
                stderr, "bigpack: \"%s\" is %s; \"%s\" is not written through it\n", way.c_str(),
                openError == ELOOP || openError == ENOTDIR ? "a link or no folder" : "not a folder it can open",
                name.c_str());
            return false;
        }
        directory = next;
    }
    const std::string leaf = name.substr(start);
    struct stat info;
    if (fstatat(directory, leaf.c_str(), &info, AT_SYMLINK_NOFOLLOW) == 0) {
        if (S_ISDIR(info.st_mode) || unlinkat(directory, leaf.c_str(), 0) != 0) {
            std::fprintf(stderr, "bigpack: \"%s\" is in the way and cannot be replaced\n", name.c_str());
            close(directory);
            return false;
        }
    }
    // Exclusive: a link made in the moment since the removal fails the create instead of being followed.
    const int file = openat(directory, leaf.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
    close(directory);
    if (file < 0) {
        std::fprintf(stderr, "bigpack: cannot create \"%s\"\n", name.c_str());
        return false;
    }
    const uint8_t* bytes = static_cast<const uint8_t*>(data);
    bool ok = true;
    for (uint32_t done = 0; ok && done < size;) {
        const ssize_t wrote = write(file, bytes + done, size - done);
        if (wrote < 0 && errno == EINTR) continue;
        ok = wrote > 0;
        if (ok) done += static_cast<uint32_t>(wrote);
    }
    if (close(file) != 0) ok = false;
    if (!ok) std::fprintf(stderr, "bigpack: cannot write \"%s\"\n", name.c_str());
    return ok;
}

int Extract(int argc, char** argv) {
    if (argc != 4) {
        std::fputs(USAGE, stderr);
        return 2;
    }
    std::vector<uint8_t> bytes;
    cBigFile bigFile;
    if (!OpenArchive(argv[2], &bytes, &bigFile)) return 1;
    const fs::path folder = argv[3];
    std::error_code folderError;
    fs::create_directories(folder, folderError);
    int failures = 0;
    for (int32_t i = 0; i < bigFile.GetNumFiles(); ++i) {
        std::string name = bigFile.GetFileName(i);
        if (!IsSafeEntryName(name)) {
            std::fprintf(stderr, "bigpack: entry %d has an unsafe name \"%s\"; skipped\n", i, name.c_str());
            ++failures;
            continue;
        }
        std::replace(name.begin(), name.end(), '\\', '/');
        const bool copied = bigFile.IsFileDataCopied(i);
        uint32_t size = 0;
        void* data = bigFile.GetFileData(i, &size);
        tBigFileEntry entry;
        bigFile.GetEntry(i, &entry);
        if (!data && entry.mStoredSize > 0) {
            std::fprintf(stderr, "bigpack: entry \"%s\" cannot be decoded; skipped\n", name.c_str());
            ++failures;
            continue;
        }
        if (!WriteExtractedFile(folder, name, data, size)) ++failures;
        if (copied) delete[] static_cast<uint8_t*>(data);
    }
    return failures ? 1 : 0;
}

}  // namespace

int Run(int argc, char** argv) {
    // Library assertions report and carry on; a tool never stops in a debugger trap.
    gAssertNoBreak = 1;
    if (argc < 2) {
        std::fputs(USAGE, stderr);
        return 2;
    }
    const std::string command = argv[1];
    // The tool's own code reports its failures; this catches what the standard library throws
    // (memory, folder walks), so that nothing ends the tool without a message.
    try {
        if (command == "pack") return Pack(argc, argv);
        if (command == "list") return List(argc, argv);
        if (command == "extract") return Extract(argc, argv);
    } catch (const std::exception& failure) {
        std::fprintf(stderr, "bigpack: %s\n", failure.what());
        return 1;
    }
    std::fputs(USAGE, stderr);
    return 2;
}

}  // namespace bigpack
