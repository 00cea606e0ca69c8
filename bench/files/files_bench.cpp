// Reading a 256 MiB file through the asynchronous file system in its 8 MiB pieces, side by side with a
// plain pread loop over the same file in the same run. The file stays in the page cache after the
// first pass, so the figures compare the two paths' overheads rather than the disk.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "library/systemlib/common/asyncfilesystem.h"
#include "library/systemlib/common/thread.h"

namespace {

constexpr size_t FILE_SIZE = 256u * 1024u * 1024u;
constexpr size_t PIECE = cAsyncFileSystem::MAX_PIECE_SIZE;

struct tFixture {
    std::string mPath;
    uint8_t* mBuffer = nullptr;

    tFixture() {
        mPath = (std::filesystem::temp_directory_path() / "gm-bench-files.bin").string();
        std::vector<uint8_t> piece(PIECE);
        for (size_t i = 0; i < PIECE; ++i) piece[i] = static_cast<uint8_t>(i * 31 + 7);
        std::FILE* file = std::fopen(mPath.c_str(), "wb");
        for (size_t done = 0; file && done < FILE_SIZE; done += PIECE) std::fwrite(piece.data(), 1, PIECE, file);
        if (file) std::fclose(file);
        mBuffer = static_cast<uint8_t*>(std::aligned_alloc(4096, FILE_SIZE));
        std::memset(mBuffer, 0, FILE_SIZE);  // touched once, so neither side pays for page faults
        InitThreads();
        CreateAsyncFileSystem(288);
    }
    ~tFixture() {
        DestroyAsyncFileSystem();
        ShutdownThreads();
        std::free(mBuffer);
        std::filesystem::remove(mPath);
    }
};

tFixture& Fixture() {
    static tFixture* fixture = new tFixture;
    return *fixture;
}

bool ReadPlain(const tFixture& fixture) {
    int descriptor = open(fixture.mPath.c_str(), O_RDONLY);
    if (descriptor < 0) return false;
    size_t done = 0;
    while (done < FILE_SIZE) {
        ssize_t got = pread(descriptor, fixture.mBuffer + done, PIECE, static_cast<off_t>(done));
        if (got <= 0) break;
        done += static_cast<size_t>(got);
    }
    close(descriptor);
    return done == FILE_SIZE;
}

bool ReadAsync(const tFixture& fixture) {
    cAsyncFileSystem* fileSystem = GetAsyncFileSystem();
    int32_t handle = fileSystem->ReadFileInto(fixture.mPath.c_str(), fixture.mBuffer);
    if (handle == INVALID_HANDLE) return false;
    fileSystem->WaitForOperation(handle, false);
    tAsyncFileOperation operation;
    fileSystem->GetOperation(handle, &operation);
    fileSystem->ReleaseHandle(handle);
    return operation.mStatus == ASYNCFILESTATUS_DONE && operation.mSize == FILE_SIZE;
}

double Seconds(bool (*read)(const tFixture&), const tFixture& fixture, bool* ok) {
    auto start = std::chrono::steady_clock::now();
    *ok = read(fixture) && *ok;
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

void BM_PlainPreadLoop(benchmark::State& state) {
    tFixture& fixture = Fixture();
    for (auto _ : state)
        if (!ReadPlain(fixture)) state.SkipWithError("plain read failed");
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * FILE_SIZE);
}

void BM_AsyncFileSystem(benchmark::State& state) {
    tFixture& fixture = Fixture();
    for (auto _ : state)
        if (!ReadAsync(fixture)) state.SkipWithError("asynchronous read failed");
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * FILE_SIZE);
}

// Both paths alternately in one loop, so they see the same machine state; the ratio is async / plain.
void BM_SideBySide(benchmark::State& state) {
    tFixture& fixture = Fixture();
    double plain = 0;
    double async = 0;
    bool ok = true;
    for (auto _ : state) {
        plain += Seconds(ReadPlain, fixture, &ok);
        async += Seconds(ReadAsync, fixture, &ok);
    }
    if (!ok) state.SkipWithError("a read failed");
    const double megabytes = static_cast<double>(state.iterations()) * FILE_SIZE / (1024.0 * 1024.0);
    state.counters["plain_MBps"] = megabytes / plain;
    state.counters["async_MBps"] = megabytes / async;
    state.counters["ratio"] = plain / async;
}

}  // namespace

BENCHMARK(BM_PlainPreadLoop)->Unit(benchmark::kMillisecond)->MinTime(1.0)->UseRealTime();
BENCHMARK(BM_AsyncFileSystem)->Unit(benchmark::kMillisecond)->MinTime(1.0)->UseRealTime();
BENCHMARK(BM_SideBySide)->Unit(benchmark::kMillisecond)->Iterations(20);

BENCHMARK_MAIN();
