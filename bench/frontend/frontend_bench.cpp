// The front end's two lookups beside plain maps of the same keys, in the same run: a string id through
// seventeen loaded tables (the sample's table 0 and sixteen downloaded tables of one string) beside a
// std::unordered_map of the same ids, and a texture name across nine loaded packs' texture sets beside a
// std::unordered_map of the names. Targets: the tables within 1.5 times the map, the packs within twice.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <unordered_map>
#include <vector>

#include "bench/timesreporter.h"
#include "library/frontendlib/common/fepackmanager.h"
#include "library/frontendlib/common/festringtable.h"
#include "library/renderlib/common/renderobject.h"
#include "library/systemlib/common/asyncfilesystem.h"
#include "library/systemlib/common/debug.h"
#include "library/systemlib/common/memory.h"
#include "library/systemlib/common/thread.h"
#include "tools/fedata/fedata.h"
#include "tools/renderdata/renderdata.h"

namespace {

// The sample table's size, and the texture names each pack holds.
constexpr int32_t SAMPLE_STRINGS = 60;
constexpr int32_t TEXTURES_PER_PACK = 24;
constexpr int32_t PACKS = cFEPackManager::NUM_PACK_SLOTS;

struct tStrings {
    cFEStringTable mSet{0};
    std::vector<int32_t> mIds;
    std::unordered_map<int32_t, const char*> mMap;
    std::vector<std::string> mTexts;

    tStrings() {
        auto install = [&](int32_t index, const fedata::tStrings& strings) {
            fedata::tBytes image;
            if (!fedata::MakeStringTable(strings, &image)) std::abort();
            uint8_t* block = static_cast<uint8_t*>(operator new[](image.size(), MAP_FE, 0, MEM_PERM, 16));
            std::memcpy(block, image.data(), image.size());
            if (!mSet.InstallImage(index, block, static_cast<uint32_t>(image.size()))) std::abort();
        };
        fedata::tStrings base;
        for (int32_t i = 0; i < SAMPLE_STRINGS; ++i) base.emplace_back(1000 + 37 * i, "text " + std::to_string(i));
        install(0, base);
        for (int32_t table = 1; table < cFEStringTable::NUM_TABLES; ++table)
            install(table, {{90000 + table, "downloaded " + std::to_string(table)}});
        for (const auto& entry : base) mIds.push_back(entry.first);
        for (int32_t table = 1; table < cFEStringTable::NUM_TABLES; ++table) mIds.push_back(90000 + table);
        mTexts.reserve(mIds.size());
        for (int32_t id : mIds) mTexts.emplace_back(cFEStringTable::GetString(id));
        for (size_t i = 0; i < mIds.size(); ++i) mMap.emplace(mIds[i], mTexts[i].c_str());
    }
};

tStrings& Strings() {
    static tStrings strings;
    return strings;
}

void BM_StringTableLookups(benchmark::State& state) {
    tStrings& strings = Strings();
    size_t next = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(cFEStringTable::GetString(strings.mIds[next]));
        next = next + 1 == strings.mIds.size() ? 0 : next + 1;
    }
}

void BM_StringMapLookups(benchmark::State& state) {
    tStrings& strings = Strings();
    size_t next = 0;
    for (auto _ : state) {
        auto found = strings.mMap.find(strings.mIds[next]);
        benchmark::DoNotOptimize(found != strings.mMap.end() ? found->second : cFEStringTable::NO_TEXT);
        next = next + 1 == strings.mIds.size() ? 0 : next + 1;
    }
}

struct tPacks {
    std::filesystem::path mFolder;
    cFEPackManager* mManager = nullptr;
    std::vector<std::string> mNames;
    std::unordered_map<std::string, int32_t> mMap;

    tPacks() {
        gFinal = 1;
        InitThreads();
        if (CreateAsyncFileSystem(288) == nullptr || !CreateRenderObject()) std::abort();
        mFolder = std::filesystem::temp_directory_path() / ("gm_bench_frontend_" + std::to_string(getpid()));
        std::filesystem::create_directories(mFolder / "data/frontend");
        std::filesystem::current_path(mFolder);
        const fedata::tBytes picture = renderdata::QztBytes(
            renderdata::MakeTexture(renderdata::QZT_A8R8G8B8, 4, 4, renderdata::SolidPixels(4, 4, 0xff808080u)));
        mManager = cFEPackManager::Create(0, {});
        for (int32_t pack = 0; pack < PACKS; ++pack) {
            std::vector<renderdata::tNamedImage> images;
            for (int32_t n = 0; n < TEXTURES_PER_PACK; ++n) {
                const std::string name = "pack" + std::to_string(pack) + "_picture" + std::to_string(n);
                images.push_back({name + ".qzt", picture});
                mNames.push_back(name);
            }
            const std::string packName = "pack" + std::to_string(pack);
            if (!renderdata::WriteTextureSet("data/frontend/" + packName + ".tex", images)) std::abort();
            mManager->LoadPack(packName.c_str(), cFEPackManager::LOAD_TEXTURES, 0, MEM_PERM, 0, false);
        }
        for (const std::string& name : mNames) {
            int32_t texture = mManager->FindTexture(name.c_str());
            if (texture == -1) std::abort();
            mMap.emplace(name, texture);
            mManager->ReleaseTexture(&texture, 0);
        }
    }
};

tPacks& Packs() {
    static tPacks packs;
    return packs;
}

void BM_PackTextureLookups(benchmark::State& state) {
    tPacks& packs = Packs();
    // Each hit carries a reference: the first million are kept to be given back, the rest stay (the
    // count has room for them).
    std::vector<int32_t> found;
    found.reserve(1 << 20);
    size_t next = 0;
    for (auto _ : state) {
        const int32_t texture = packs.mManager->FindTexture(packs.mNames[next].c_str());
        benchmark::DoNotOptimize(texture);
        if (found.size() < found.capacity()) found.push_back(texture);
        next = next + 1 == packs.mNames.size() ? 0 : next + 1;
    }
    // The references the lookups took go back (after the timed loop).
    for (int32_t texture : found) packs.mManager->ReleaseTexture(&texture, 0);
}

void BM_TextureNameMapLookups(benchmark::State& state) {
    tPacks& packs = Packs();
    size_t next = 0;
    for (auto _ : state) {
        auto found = packs.mMap.find(packs.mNames[next]);
        benchmark::DoNotOptimize(found != packs.mMap.end() ? found->second : -1);
        next = next + 1 == packs.mNames.size() ? 0 : next + 1;
    }
}

BENCHMARK(BM_StringTableLookups)->Name("StringTableLookups");
BENCHMARK(BM_StringMapLookups)->Name("StringMapLookups");
BENCHMARK(BM_PackTextureLookups)->Name("PackTextureLookups");
BENCHMARK(BM_TextureNameMapLookups)->Name("TextureNameMapLookups");

}  // namespace

int main(int argc, char** argv) {
    return RunBenchmarksThenSummary(argc, argv, [](const cTimesReporter& times) {
        const double tables = times.GetTime("StringTableLookups");
        const double map = times.GetTime("StringMapLookups");
        if (tables > 0.0 && map > 0.0)
            std::printf(
                "string ids through 17 tables: %.1f ns per lookup, the same ids in a map: %.1f ns, ratio %.2f\n",
                tables, map, tables / map);
        const double packs = times.GetTime("PackTextureLookups");
        const double names = times.GetTime("TextureNameMapLookups");
        if (packs > 0.0 && names > 0.0)
            std::printf(
                "texture names across 9 packs: %.1f ns per lookup, the same names in a map: %.1f ns, ratio %.2f\n",
                packs, names, packs / names);
    });
}
