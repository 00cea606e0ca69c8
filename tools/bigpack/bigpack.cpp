// bigpack: the packer, lister and extractor behind the command line.
#include "tools/bigpack/bigpack.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "library/systemlib/common/bigfile.h"
#include "library/systemlib/common/bigfilewriter.h"
#include "library/systemlib/common/debug.h"
#include "library/systemlib/common/hash.h"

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

bool ReadWholeFile(const std::string& path, std::vector<uint8_t>* bytes) {
    std::ifstream file(path, std::ios::binary);
    if (!file) return false;
    bytes->assign(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
    return !file.bad();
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
    std::ifstream list(listPath);
    if (!list) {
        std::fprintf(stderr, "bigpack: cannot open list file \"%s\"\n", listPath.c_str());
        return false;
    }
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
        } else if (argument == "-z") {
            compression = BIG_FILE_COMPRESSION_ZLIB;
        } else if (argument == "-n") {
            compression = BIG_FILE_COMPRESSION_NONE;
        } else if (!argument.empty() && argument[0] == '-') {
            std::fprintf(stderr, "bigpack: unknown option \"%s\"\n%s", argument.c_str(), USAGE);
            return 2;
        } else if (!AddInput(argument, alignment, compression, &inputs)) {
            return 1;
        }
    }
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
    tBigFileConstruction* construction =
        BeginBigFileConstruction(archive.c_str(), static_cast<int32_t>(entries.size()), names.data());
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
    }
    uint32_t total = 0;
    const bool ended = EndBigFileConstruction(construction, &total);
    if (!ok || !ended) {
        std::remove(archive.c_str());
        if (ok) std::fprintf(stderr, "bigpack: cannot finish \"%s\"\n", archive.c_str());
        return 1;
    }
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

int Extract(int argc, char** argv) {
    if (argc != 4) {
        std::fputs(USAGE, stderr);
        return 2;
    }
    std::vector<uint8_t> bytes;
    cBigFile bigFile;
    if (!OpenArchive(argv[2], &bytes, &bigFile)) return 1;
    const fs::path folder = argv[3];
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
        const fs::path target = folder / name;
        std::error_code error;
        fs::create_directories(target.parent_path(), error);
        std::ofstream file(target, std::ios::binary | std::ios::trunc);
        if (file && size > 0) file.write(static_cast<const char*>(data), size);
        if (!file) {
            std::fprintf(stderr, "bigpack: cannot write \"%s\"\n", target.string().c_str());
            ++failures;
        }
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
    if (command == "pack") return Pack(argc, argv);
    if (command == "list") return List(argc, argv);
    if (command == "extract") return Extract(argc, argv);
    std::fputs(USAGE, stderr);
    return 2;
}

}  // namespace bigpack
