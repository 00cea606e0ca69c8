// Archive reads: a 64 MiB archive of compressed entries (text-like and binary-like, as the game's
// assets are) is loaded, and every entry read decompressed through the archive, side by side with a
// raw zlib inflate of the same streams into a preallocated buffer. Target: the archive at 1.5 times
// the raw inflate's rate or more (the ratio counter of the side-by-side run).
#include <benchmark/benchmark.h>
#include <zlib.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "library/systemlib/common/asyncfilesystem.h"
#include "library/systemlib/common/bigfile.h"
#include "library/systemlib/common/bigfilewriter.h"
#include "library/systemlib/common/compressedbuffer.h"
#include "library/systemlib/common/debug.h"
#include "library/systemlib/common/thread.h"

namespace {

// Counted in compressed bytes, not in the bytes they decode to. Entries are added while the
// running total is below this, so the last one can carry it past by less than its own compressed
// size.
constexpr uint64_t ARCHIVE_SIZE = 64ull << 20;
constexpr uint32_t ENTRY_SIZE = 1u << 20;

// The text is a pure function of size and seed, so each run compresses and inflates the same
// bytes.
std::vector<uint8_t> TextLike(uint32_t size, uint32_t seed) {
    static const char* words[] = {"zombie", "mall",    "casino", "survivor", "weapon", "prop",   "mission",
                                  "= 42;",  "{",       "}",      "\n",       "\t",     "health", "speed",
                                  "0.25",   "texture", "model",  "anim",     "state",  "// note"};
    std::vector<uint8_t> data;
    data.reserve(size);
    while (data.size() < size) {
        seed = seed * 1103515245u + 12345u;
        // The low bits of a generator modulo 2^32 repeat after short periods, so the word is
        // picked from the high half. Seed 0 steps to 12345, whose high half is 0, which gives
        // "zombie". The 20 must match the number of words.
        const char* word = words[(seed >> 16) % 20];
        data.insert(data.end(), word, word + std::strlen(word));
        data.push_back(' ');
    }
    // The last word can run past the requested size by a few bytes; this cuts it off.
    data.resize(size);
    return data;
}

// Vertex-like records: smooth floats with noise in the low bits, and small indices.
std::vector<uint8_t> BinaryLike(uint32_t size, uint32_t seed) {
    std::vector<uint8_t> data(size);
    uint32_t at = 0;
    float t = 0.0f;
    // Whole 16-byte records only. A size that is not a multiple of 16 would leave its tail as
    // zeros; 1 MiB holds exactly 65,536 records.
    while (at + 16 <= size) {
        seed = seed * 1664525u + 1013904223u;
        // The top 12 bits of the seed give 0 to 4095, so the third float is noise between 0 and
        // 4.095 beside the two smooth waves.
        const float values[3] = {std::sin(t) * 100.0f, std::cos(t * 0.7f) * 50.0f,
                                 static_cast<float>(seed >> 20) * 0.001f};
        std::memcpy(&data[at], values, 12);
        const uint32_t index = (at / 16) % 4096;
        std::memcpy(&data[at + 12], &index, 4);
        at += 16;
        t += 0.01f;
    }
    return data;
}

struct tFixture {
    std::string path;
    cBigFile bigFile;
    std::vector<std::vector<uint8_t>> streams;  // each entry's zlib stream and its size
    std::vector<uint32_t> sizes;
    uint64_t uncompressedTotal = 0;
    uint64_t archiveSize = 0;
    uint32_t maxSize = 0;
    bool ready = false;
};

// The first benchmark to run pays for the build and the others share its result. Each calls this
// before its timed loop and before it loads an archive, because the threads and the async file
// system are also started here.
tFixture& Fixture() {
    static tFixture fixture;
    if (fixture.ready) return fixture;
    gAssertNoBreak = 1;
    InitThreads();
    CreateAsyncFileSystem(288);
    fixture.path = "/tmp/gm-bench-archives.big";
    // Entries are added until their stored bytes fill the archive; the writer needs the names first.
    std::vector<std::vector<uint8_t>> entries;
    std::vector<std::string> names;
    uint64_t stored = 0;
    for (uint32_t i = 0; stored < ARCHIVE_SIZE; ++i) {
        // Even entries are text and odd ones binary, with the index as seed, so no two entries
        // share a seed.
        entries.push_back(i % 2 ? BinaryLike(ENTRY_SIZE, i) : TextLike(ENTRY_SIZE, i));
        int32_t size = 0;
        void* block = CompressToNewBlock(entries.back().data(), ENTRY_SIZE, &size, 1, MEM_TEMP, 0, MAP_SYSTEM, 4);
        // The stream is copied out, four-byte prefix included, so the block can be freed at once.
        fixture.streams.emplace_back(static_cast<uint8_t*>(block), static_cast<uint8_t*>(block) + size);
        delete[] static_cast<uint8_t*>(block);
        fixture.sizes.push_back(ENTRY_SIZE);
        stored += size;
        names.push_back("entry" + std::to_string(i) + (i % 2 ? ".bin" : ".txt"));
    }
    std::vector<const char*> namePointers;
    // The pointers are taken only once the list of names has stopped growing: a reallocation would
    // move the strings, and short ones keep their characters inside the object.
    for (const auto& name : names) namePointers.push_back(name.c_str());
    tBigFileConstruction* construction =
        BeginBigFileConstruction(fixture.path.c_str(), static_cast<int32_t>(names.size()), namePointers.data());
    // The writer is given the uncompressed entry under the name announced for it above, not the
    // stream made for the raw inflate.
    for (size_t i = 0; construction && i < entries.size(); ++i)
        AddDataToBigFile(construction, names[i].c_str(), ENTRY_SIZE, entries[i].data(), 2048, 1);
    uint32_t total = 0;
    EndBigFileConstruction(construction, &total);
    fixture.archiveSize = total;
    for (uint32_t size : fixture.sizes) {
        fixture.uncompressedTotal += size;
        if (size > fixture.maxSize) fixture.maxSize = size;
    }
    fixture.ready = true;
    return fixture;
}

// Each entry is decoded to the start of the same buffer, overwriting the one before, so the buffer
// must hold the largest entry and only the byte count outlives the call.
uint64_t InflateRaw(tFixture& fixture, std::vector<uint8_t>& out) {
    uint64_t produced = 0;
    for (size_t i = 0; i < fixture.streams.size(); ++i) {
        z_stream stream{};
        // A positive window size makes zlib expect its own header and checksum. 12 allows a window
        // of 4 KiB, and a stream whose header declares a larger one is rejected.
        inflateInit2(&stream, 12);
        // The zlib stream starts after the block's first four bytes, so the input length is
        // shortened by the same four.
        stream.next_in = fixture.streams[i].data() + 4;
        stream.avail_in = static_cast<uInt>(fixture.streams[i].size() - 4);
        stream.next_out = out.data();
        stream.avail_out = static_cast<uInt>(out.size());
        // Z_FINISH decodes the stream in one call, which works because all the input and enough
        // output space are there from the start.
        inflate(&stream, Z_FINISH);
        produced += stream.total_out;
        inflateEnd(&stream);
    }
    return produced;
}

uint64_t ReadEveryEntry(cBigFile& bigFile) {
    uint64_t produced = 0;
    for (int32_t i = 0; i < bigFile.GetNumFiles(); ++i) {
        uint32_t size = 0;
        void* data = bigFile.GetFileData(i, &size);
        benchmark::DoNotOptimize(data);
        produced += size;
        // The caller owns the returned buffer. Its freeing falls inside the measured time, whereas
        // the raw inflate reuses one buffer.
        delete[] static_cast<uint8_t*>(data);
    }
    return produced;
}

void BM_LoadArchive(benchmark::State& state) {
    tFixture& fixture = Fixture();
    for (auto _ : state) {
        // Made anew in each iteration, so the time covers the object's construction and
        // destruction as well as the load.
        cBigFile bigFile;
        if (!bigFile.Load(fixture.path.c_str(), MAP_MISC, 0, MEM_TEMP)) state.SkipWithError("load failed");
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * fixture.archiveSize));
}

void BM_RawInflate(benchmark::State& state) {
    tFixture& fixture = Fixture();
    // Allocated before the loop, so the raw side's time holds no allocation of the output.
    std::vector<uint8_t> out(fixture.maxSize);
    for (auto _ : state) benchmark::DoNotOptimize(InflateRaw(fixture, out));
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * fixture.uncompressedTotal));
}

void BM_ArchiveReadEveryEntry(benchmark::State& state) {
    tFixture& fixture = Fixture();
    cBigFile bigFile;
    if (!bigFile.Load(fixture.path.c_str(), MAP_MISC, 0, MEM_TEMP)) state.SkipWithError("load failed");
    for (auto _ : state)
        if (ReadEveryEntry(bigFile) != fixture.uncompressedTotal) state.SkipWithError("an entry did not decode");
    // The rate counts decompressed bytes, as the raw inflate's does, so the two can be compared
    // directly.
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * fixture.uncompressedTotal));
}

// Both in the same iteration, alternating, so that the ratio compares like with like.
void BM_SideBySide(benchmark::State& state) {
    tFixture& fixture = Fixture();
    cBigFile bigFile;
    if (!bigFile.Load(fixture.path.c_str(), MAP_MISC, 0, MEM_TEMP)) state.SkipWithError("load failed");
    std::vector<uint8_t> out(fixture.maxSize);
    double rawSeconds = 0.0, archiveSeconds = 0.0;
    for (auto _ : state) {
        auto t0 = std::chrono::steady_clock::now();
        benchmark::DoNotOptimize(InflateRaw(fixture, out));
        // One reading ends the raw pass and starts the archive pass, so nothing falls between
        // them.
        auto t1 = std::chrono::steady_clock::now();
        benchmark::DoNotOptimize(ReadEveryEntry(bigFile));
        auto t2 = std::chrono::steady_clock::now();
        rawSeconds += std::chrono::duration<double>(t1 - t0).count();
        archiveSeconds += std::chrono::duration<double>(t2 - t1).count();
    }
    const double megabytes = static_cast<double>(fixture.uncompressedTotal) * state.iterations() / (1 << 20);
    state.counters["raw_MBps"] = megabytes / rawSeconds;
    state.counters["archive_MBps"] = megabytes / archiveSeconds;
    // Raw time over archive time, so above 1 the archive is faster: 0.3 s raw against 0.2 s
    // through the archive gives 1.5.
    state.counters["ratio"] = rawSeconds / archiveSeconds;
    state.counters["archive_MiB"] = static_cast<double>(fixture.archiveSize) / (1 << 20);
    state.counters["entries"] = static_cast<double>(bigFile.GetNumFiles());
}

BENCHMARK(BM_LoadArchive)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RawInflate)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ArchiveReadEveryEntry)->Unit(benchmark::kMillisecond);
// A fixed count replaces the library's own search for one, so the sums cover exactly five
// alternating passes.
BENCHMARK(BM_SideBySide)->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace

BENCHMARK_MAIN();
