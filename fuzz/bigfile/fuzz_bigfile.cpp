// Fuzz target of the archive reader: arbitrary bytes attached as a whole image and as a header
// block, looked up, read (decompressing on demand), indexed, and loaded from a file through the
// asynchronous file system with the header-only path of the loaded-archive registry.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "fuzz/fuzzsupport.h"
#include "library/systemlib/common/asyncfilesystem.h"
#include "library/systemlib/common/bigfile.h"
#include "library/systemlib/common/compressedbuffer.h"
#include "library/systemlib/common/debug.h"
#include "library/systemlib/common/thread.h"
#include "platform/kernel/kernel.h"

namespace {

std::string gArchivePath;

// Removes the input's archive file when the input is done, so no run leaves files behind.
struct tScopedRemove {
    const std::string& mPath;
    ~tScopedRemove() { std::remove(mPath.c_str()); }
};

void ReadEverything(cBigFile& bigFile) {
    const int32_t count = bigFile.GetNumFiles();
    for (int32_t i = 0; i < count && i < 64; ++i) {
        const tBigFileInfo info = bigFile.GetFileInfo(i);
        if (info.mName) {
            int32_t index = -1;
            bigFile.FindFile(info.mName, &index);
        }
        const bool copied = bigFile.IsFileDataCopied(i);
        uint32_t size = 0;
        void* data = bigFile.GetFileData(i, &size);
        if (data && size) {
            volatile uint8_t sink = static_cast<uint8_t*>(data)[size - 1];
            (void)sink;
        }
        if (copied) delete[] static_cast<uint8_t*>(data);
    }
    bigFile.GetTotalOriginalSize(true);
    cBigFileNameIndex index;
    if (index.Build(bigFile, MAP_MISC, 0, MEM_TEMP)) {
        int32_t found = 0;
        index.Find("a.txt", &found);
    }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzzsupport::QuietStart();
    InitThreads();
    CreateAsyncFileSystem(288);
    // The scratch folder the run is given (TMPDIR), else /tmp.
    const char* folder = std::getenv("TMPDIR");
    gArchivePath = std::string(folder != nullptr && *folder != '\0' ? folder : "/tmp") + "/gm-fuzz-bigfile-" +
                   std::to_string(static_cast<int>(kernel::GetCurrentThreadId())) + ".big";
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // An exact-size copy, so that any read past the input is caught.
    std::vector<uint8_t> image(data, data + size);
    {
        cBigFile whole;
        if (whole.SetBuffer(nullptr, image.data(), image.size(), false, false)) {
            ReadEverything(whole);
            whole.DecompressAllFiles();
            ReadEverything(whole);
        }
    }
    {
        cBigFile header(image.data(), image.size(), true);
        ReadEverything(header);
    }
    // The same bytes as a file: a header-only load, then entries read from the file through the
    // registry, decompressed when compressed.
    if (std::FILE* file = std::fopen(gArchivePath.c_str(), "wb")) {
        const tScopedRemove removeArchive{gArchivePath};
        if (size) std::fwrite(data, 1, size, file);
        std::fclose(file);
        cBigFile loaded;
        if (loaded.LoadHeader(gArchivePath.c_str(), MAP_MISC, 0, MEM_TEMP) && RegisterLoadedBigFile(&loaded)) {
            tBigFileRunSlot slots[4];
            for (int32_t i = 0; i < loaded.GetNumFiles() && i < 8; ++i) {
                uint32_t got = 0;
                void* block = LoadFromLoadedBigFiles(loaded.GetFileName(i), MAP_TEMP, 0, MEM_TEMP, 4, &got, 1, 0);
                delete[] static_cast<uint8_t*>(block);
                // In place and as a run of following entries.
                block = loaded.LoadFileData(i, &got, MAP_TEMP, 0, MEM_TEMP, 4, nullptr, true);
                delete[] static_cast<uint8_t*>(block);
                tBigFileRun run;
                run.mSlots = slots;
                run.mNumSlots = 4;
                block = loaded.LoadFileData(i, &got, MAP_TEMP, 0, MEM_TEMP, 4, &run, false);
                for (int32_t k = 0; block && k < run.mNumFilled; ++k)
                    if (slots[k].mOffset + static_cast<uint64_t>(slots[k].mSize) > got) __builtin_trap();
                delete[] static_cast<uint8_t*>(block);
            }
            UnregisterLoadedBigFile(&loaded);
        }
    }
    // The compressed-buffer decoder on its own.
    if (size >= 4) {
        std::vector<uint8_t> out(4096);
        Decompress(image.data(), static_cast<int32_t>(size), out.data(), static_cast<int32_t>(out.size()), 1);
    }
    return 0;
}
