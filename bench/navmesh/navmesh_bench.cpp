// The navigation mesh's own costs on a written mesh of 1,900 cells (50 by 38 cells of 1 metre):
// 1,000,000 point locations through the quadtree, side by side in the same run with a linear scan of
// the same polyhedra for the same points ("ratio" is the scan's time over the quadtree's); and the
// mesh file's load in MB/s beside the tokenizer alone over the same text ("ratio" is the load's time
// over the tokenizer's).
#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "library/systemlib/common/debug.h"
#include "library/systemlib/common/textscan.h"
#include "source/common/ai/pathfinding/navmesh.h"
#include "tools/navmeshwrite/navmeshwrite.h"

namespace {

constexpr int32_t QUERIES = 1000000;
constexpr int32_t COLUMNS = 50, ROWS = 38;

std::string MeshText() {
    navmeshwrite::tMesh mesh;
    navmeshwrite::AddGrid(mesh, 0.0f, 0.0f, 0.0f, 1.0f, COLUMNS, ROWS);
    return navmeshwrite::MeshText(mesh);
}

// Points spread over the mesh and a margin around it, the same for both searches.
std::vector<COORD3> Points() {
    std::vector<COORD3> points;
    uint32_t seed = 12345u;
    const auto next = [&seed]() {
        // A linear congruential step whose unsigned arithmetic wraps modulo 2^32. The fixed
        // starting seed makes every run draw the same sequence.
        seed = seed * 1664525u + 1013904223u;
        // The top 24 bits divided by 2^24 give a value from 0 up to but not including 1. A float
        // holds 24 significant bits, so nothing is rounded up to 1.
        return static_cast<float>(seed >> 8) / 16777216.0f;
    };
    // With 50 columns and 38 rows, x runs from -2 to below 52 and z from -2 to below 40. A draw of
    // 0.5 gives x = 0.5 * 54 - 2 = 25. The margin makes both searches handle points beside the
    // mesh as well.
    for (int32_t i = 0; i < QUERIES; ++i)
        points.emplace_back(next() * (COLUMNS + 4) - 2.0f, next() * 0.5f, next() * (ROWS + 4) - 2.0f);
    return points;
}

// Walks the polyhedra in index order and returns the first that contains the point, or
// NO_POLYHEDRON when none does.
int32_t LinearScan(const cNavMesh& mesh, const COORD3& point) {
    for (int32_t i = 0; i < mesh.GetNumPolyhedra(); ++i) {
        const cNavPolyhedron& p = *mesh.GetPolyhedron(i);
        // The cheap box test spares most polyhedra the exact one. Its borders are inclusive, so a
        // point on the edge shared by two cells passes both boxes and goes on to the exact test.
        if (point.x < p.mBoxMin.x || point.x > p.mBoxMax.x || point.z < p.mBoxMin.z || point.z > p.mBoxMax.z ||
            point.y < p.mBoxMin.y || point.y > p.mBoxMax.y)
            continue;
        if (mesh.IsPointInPolyhedron(i, point)) return i;
    }
    return cNavMesh::NO_POLYHEDRON;
}

void BM_PointLocationAgainstALinearScan(benchmark::State& state) {
    gFinal = 1;
    auto mesh = std::make_unique<cNavMesh>();
    const std::string text = MeshText();
    mesh->LoadFromText("nm_bench.txt", text.c_str());
    // The grid gives one polyhedron per cell, 1,900 in all. With fewer, the linear scan would have
    // less to walk and the ratio would mean nothing.
    if (mesh->GetNumPolyhedra() != COLUMNS * ROWS) {
        state.SkipWithError("the mesh did not load whole");
        return;
    }
    const std::vector<COORD3> points = Points();
    double treeSeconds = 0.0, scanSeconds = 0.0;
    int64_t agree = 0;
    for (auto _ : state) {
        const auto t0 = std::chrono::steady_clock::now();
        int64_t treeSum = 0;
        // Adding up the returned indices keeps the calls from being optimised away and gives a
        // total to compare with the scan's, without storing a million answers.
        for (const COORD3& p : points) treeSum += mesh->FindPolyhedron(p, 0xFF, false, cNavMesh::ANY_HEIGHT);
        const auto t1 = std::chrono::steady_clock::now();
        int64_t scanSum = 0;
        for (const COORD3& p : points) scanSum += LinearScan(*mesh, p);
        const auto t2 = std::chrono::steady_clock::now();
        benchmark::DoNotOptimize(treeSum);
        benchmark::DoNotOptimize(scanSum);
        agree += treeSum == scanSum ? 1 : 0;
        treeSeconds += std::chrono::duration<double>(t1 - t0).count();
        scanSeconds += std::chrono::duration<double>(t2 - t1).count();
    }
    const double runs = static_cast<double>(state.iterations()) * QUERIES;
    state.counters["quadtree_ns"] = treeSeconds * 1e9 / runs;
    state.counters["scan_ns"] = scanSeconds * 1e9 / runs;
    // Above 1 the quadtree is faster. The load benchmark's ratio reads the other way: there a
    // higher number means a slower load.
    state.counters["ratio"] = treeSeconds > 0.0 ? scanSeconds / treeSeconds : 0.0;
    state.counters["same_answers"] = static_cast<double>(agree) / static_cast<double>(state.iterations());
}
// One iteration already makes a million queries with each search.
BENCHMARK(BM_PointLocationAgainstALinearScan)->Iterations(1)->Unit(benchmark::kMillisecond);

void BM_LoadAgainstTheTokenizer(benchmark::State& state) {
    gFinal = 1;
    auto mesh = std::make_unique<cNavMesh>();
    const std::string text = MeshText();
    double loadSeconds = 0.0, tokenSeconds = 0.0;
    for (auto _ : state) {
        const auto t0 = std::chrono::steady_clock::now();
        // The same mesh object is loaded again in every iteration, so from the second one on the
        // time covers loading over earlier content.
        mesh->LoadFromText("nm_bench.txt", text.c_str());
        const auto t1 = std::chrono::steady_clock::now();
        int64_t tokens = 0;
        const char* start = nullptr;
        int32_t length = 0;
        // Each call returns the place to continue from and fills in the token's start and length.
        // A length of zero marks the end of the text and stops the count.
        for (const char* at = NextToken(text.c_str(), &start, &length); length > 0; at = NextToken(at, &start, &length))
            ++tokens;
        const auto t2 = std::chrono::steady_clock::now();
        benchmark::DoNotOptimize(tokens);
        loadSeconds += std::chrono::duration<double>(t1 - t0).count();
        tokenSeconds += std::chrono::duration<double>(t2 - t1).count();
    }
    // Millions of bytes over all iterations, to match the seconds, which are summed over all
    // iterations too.
    const double megabytes = static_cast<double>(text.size()) * static_cast<double>(state.iterations()) / 1e6;
    state.counters["load_MBps"] = loadSeconds > 0.0 ? megabytes / loadSeconds : 0.0;
    state.counters["tokens_MBps"] = tokenSeconds > 0.0 ? megabytes / tokenSeconds : 0.0;
    state.counters["ratio"] = tokenSeconds > 0.0 ? loadSeconds / tokenSeconds : 0.0;
    state.counters["polyhedra"] = mesh->GetNumPolyhedra();
}
BENCHMARK(BM_LoadAgainstTheTokenizer)->Iterations(20)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
