// The path finder on a written mesh of 1,900 cells (50 by 38 cells of 1 metre): 1,000 searches
// between random point pairs through FindPathForAgent with the validators off, side by side in the
// same run with a plain A* (std::priority_queue) doing the same search: the same polyhedron adjacency
// and centroid costs, the same end points located on the mesh, the finder's candidate capacity
// ("ratio" is the finder's time over the plain search's); then the same searches with the
// template's three validators against 12 scripted obstacles (crates in a physics world).
#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <memory>
#include <queue>
#include <string>
#include <vector>

#include "library/physicslib/common/physicslib.h"
#include "library/physicslib/common/physicsobject.h"
#include "library/systemlib/common/debug.h"
#include "platform/physics/physics.h"
#include "source/common/ai/pathfinding/clearline.h"
#include "source/common/ai/pathfinding/dynamicobstacleavoidance.h"
#include "source/common/ai/pathfinding/navmesh.h"
#include "source/common/ai/pathfinding/pathfinder.h"
#include "source/common/ai/physics/worldphysics.h"
#include "tools/navmeshwrite/navmeshwrite.h"

namespace {

constexpr int32_t SEARCHES = 1000;
// One polyhedron for each cell, 50 * 38 = 1,900, which the first benchmark checks after loading.
constexpr int32_t COLUMNS = 50, ROWS = 38;
constexpr int32_t OBSTACLES = 12;

struct tPair {
    COORD3 mFrom, mTo;
};

// The seed is fixed, so both benchmarks search the same pairs and their results can be set side by
// side.
std::vector<tPair> Pairs() {
    std::vector<tPair> pairs;
    uint32_t seed = 2024u;
    const auto next = [&seed]() {
        // The unsigned product wraps at 32 bits by design. Dropping the low 8 bits leaves a 24-bit
        // number, which a float holds exactly; divided by 2^24 it lies from 0 up to but not
        // including 1.
        seed = seed * 1664525u + 1013904223u;
        return static_cast<float>(seed >> 8) / 16777216.0f;
    };
    for (int32_t i = 0; i < SEARCHES; ++i) {
        // Scaled by the grid's size, x falls within 0 to 50 and z within 0 to 38, on the plane y =
        // 0 where the grid is laid.
        const COORD3 from(next() * COLUMNS, 0.0f, next() * ROWS);
        const COORD3 to(next() * COLUMNS, 0.0f, next() * ROWS);
        pairs.push_back({from, to});
    }
    return pairs;
}

// A* over the polyhedra's links with centroid distances, doing the finder's search: its table of
// candidates holds as many nodes as the finder's, and a full table skips the neighbour as the finder's
// does. The length of the path found, -1 for none.
float PlainSearch(const cNavMesh& mesh, int32_t start, int32_t goal) {
    // An end that was not located comes in as a negative index and counts as no path, before it
    // can be used to index the mesh.
    if (start < 0 || goal < 0) return -1.0f;
    const int32_t count = mesh.GetNumPolyhedra();
    // 3.3e33 marks a polyhedron that has never been opened; the capacity test below relies on that
    // exact mark.
    std::vector<float> g(count, 3.3e33f);
    std::vector<char> closed(count, 0);
    // Counts polyhedra opened, not queue entries, and begins at 1 for the start.
    int32_t opened = 1;
    using tEntry = std::pair<float, int32_t>;
    // std::greater turns the queue into a smallest-first one, ordered by cost so far plus straight
    // distance to the goal; equal sums go to the lower index.
    std::priority_queue<tEntry, std::vector<tEntry>, std::greater<>> open;
    const COORD3 target = mesh.GetPolyhedron(goal)->GetPosition();
    g[start] = 0.0f;
    open.push({(mesh.GetPolyhedron(start)->GetPosition() - target).Length(), start});
    while (!open.empty()) {
        const int32_t p = open.top().second;
        open.pop();
        // The queue cannot lower an entry's cost, so a polyhedron reached more cheaply is pushed
        // again. Its cheapest entry comes out first and closes it, and the older ones are dropped
        // here.
        if (closed[p]) continue;
        closed[p] = 1;
        // The goal is accepted when it is taken out, not when first seen, since a cheaper way to
        // it may still be waiting in the queue. With start equal to goal this returns 0 at once.
        if (p == goal) return g[p];
        const cNavPolyhedron* node = mesh.GetPolyhedron(p);
        for (int32_t k = 0; k < node->GetNumNeighbours(); ++k) {
            const cPathNode* n = node->GetNeighbour(k);
            if (n == nullptr) continue;
            const int32_t q = n->GetIndex();
            const float cost = g[p] + (n->GetPosition() - node->GetPosition()).Length();
            // Only a polyhedron seen for the first time takes a place in the table. Once the table
            // is full new ones are skipped, but those already opened can still get a cheaper cost.
            // A search can therefore fail, or find a longer path, on a connected mesh.
            if (g[q] >= 3.3e33f) {
                if (opened >= cWorkSpace::MAX_CANDIDATES) continue;
                ++opened;
            }
            if (cost < g[q]) {
                g[q] = cost;
                open.push({cost + (n->GetPosition() - target).Length(), q});
            }
        }
    }
    return -1.0f;
}

// The finder keeps working on the mesh it is given by raw pointer. Members are destroyed in
// reverse order, so the finder goes before the mesh; keep mMesh declared ahead of mFinder.
struct tBench {
    std::unique_ptr<cNavMesh> mMesh = std::make_unique<cNavMesh>();
    std::unique_ptr<cPathFinder> mFinder = std::make_unique<cPathFinder>("Everyone else", false);
    std::unique_ptr<cWorkSpace> mSpace = std::make_unique<cWorkSpace>();
    tBench() {
        gFinal = 1;
        navmeshwrite::tMesh mesh;
        navmeshwrite::AddGrid(mesh, 0.0f, 0.0f, 0.0f, 1.0f, COLUMNS, ROWS);
        // The grid is turned into text in memory and parsed from there, so the polyhedra and links
        // come from the mesh loader itself.
        mMesh->LoadFromText("nm_bench.txt", navmeshwrite::MeshText(mesh).c_str());
        mFinder->SetWorld(nullptr, mMesh.get());
        mSpace->Init();
    }
};

tPathRequest MeshRequest(bool validators) {
    tPathRequest request = DefaultPathRequest();
    request.mProbeType = cPathFinder::MESH_PROBE;
    request.mFlags = 0;
    // Clearing all three slots leaves the bare search; with validators true the three from
    // DefaultPathRequest stay in place.
    if (!validators) request.mValidators[0] = request.mValidators[1] = request.mValidators[2] = nullptr;
    return request;
}

void BM_SearchesAgainstAPlainAStar(benchmark::State& state) {
    tBench bench;
    // A mesh loaded in part would make searches shorter or fail early and the ratio meaningless,
    // so the run is reported as an error instead.
    if (bench.mMesh->GetNumPolyhedra() != COLUMNS * ROWS) {
        state.SkipWithError("the mesh did not load whole");
        return;
    }
    const std::vector<tPair> pairs = Pairs();
    const tPathRequest request = MeshRequest(false);
    double finderSeconds = 0.0, plainSeconds = 0.0;
    int64_t found = 0, plainFound = 0;
    for (auto _ : state) {
        tPathRecord plan;
        const auto t0 = std::chrono::steady_clock::now();
        // The comparison adds 1 for each path found and 0 for any other result. One workspace and
        // one plan serve all the searches, so setting them up is not counted per search.
        for (const tPair& p : pairs)
            found += FindPathForAgent(nullptr, *bench.mFinder, *bench.mSpace, p.mFrom, p.mTo, request, &plan) ==
                     cPathFinder::FOUND;
        const auto t1 = std::chrono::steady_clock::now();
        for (const tPair& p : pairs) {
            // Locating both ends stays inside the timed span, because FindPathForAgent is also
            // given bare points and not polyhedra.
            const int32_t a = bench.mMesh->FindPolyhedron(p.mFrom, 1, true, cNavMesh::ANY_HEIGHT);
            const int32_t b = bench.mMesh->FindPolyhedron(p.mTo, 1, true, cNavMesh::ANY_HEIGHT);
            plainFound += PlainSearch(*bench.mMesh, a, b) >= 0.0f;
        }
        const auto t2 = std::chrono::steady_clock::now();
        // One iteration runs both sides, so the library's own time would be their sum; the two
        // spans are timed by hand and added up apart.
        finderSeconds += std::chrono::duration<double>(t1 - t0).count();
        plainSeconds += std::chrono::duration<double>(t2 - t1).count();
    }
    const double runs = static_cast<double>(state.iterations()) * SEARCHES;
    state.counters["finder_per_s"] = finderSeconds > 0.0 ? runs / finderSeconds : 0.0;
    state.counters["plain_per_s"] = plainSeconds > 0.0 ? runs / plainSeconds : 0.0;
    // Below 1 the finder is the faster: 0.02 s against 0.01 s gives 2.
    state.counters["ratio"] = plainSeconds > 0.0 ? finderSeconds / plainSeconds : 0.0;
    // Paths found per pass of 1,000 searches. The two counts should be read together with the
    // ratio, since a side that finds fewer paths did different work.
    state.counters["found"] = static_cast<double>(found) / static_cast<double>(state.iterations());
    state.counters["plain_found"] = static_cast<double>(plainFound) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_SearchesAgainstAPlainAStar)->Iterations(1)->Unit(benchmark::kMillisecond);

void BM_SearchesWithTheValidatorsAgainstTwelveObstacles(benchmark::State& state) {
    if (!CreateLibPhysics(0x1100000) || !gLibPhysics->Setup(false)) {
        state.SkipWithError("no physics");
        return;
    }
    auto physics = std::make_unique<cWorldPhysics>();
    std::vector<cPhysicsObject*> objects;
    std::vector<physics::cShape*> shapes;
    // Crates of a metre, spread over the mesh.
    for (int32_t i = 0; i < OBSTACLES; ++i) {
        // Four crates to a row and three rows: x is 4, 16, 28 or 40 and z is 6, 18 or 30, so crate
        // 5 stands at (16, 18). A centre at 0.5 with half-extents of 0.5 rests the crate on the
        // plane y = 0.
        const COORD3 at(4.0f + (i % 4) * 12.0f, 0.5f, 6.0f + (i / 4) * 12.0f);
        physics::cShape* shape = physics::CreateBoxShape({0.5f, 0.5f, 0.5f});
        shapes.push_back(shape);
        auto* object = new cPhysicsObject(2, 0x13CDBFB, 0);
        gLibPhysics->CreateRigidBody(shape, at, QUAT(), MOTION_FIXED, 0.0f, object, true, false);
        objects.push_back(object);
    }
    // The clear-line world holds only the addresses of these three, so they have to live as long
    // as the finder that uses it.
    cPhysicsObject worldFilter{8, 0x141, 0}, objectFilter{0x8000, 0x111B, 0}, thirdFilter{0x800000, 0x13CDBFB, 0};
    tClearLineWorld world;
    world.mWorldFilter = &worldFilter;
    world.mObjectFilter = &objectFilter;
    world.mThirdFilter = &thirdFilter;
    {
        // The inner block ends the bench, and with it the finder, before the crates and the
        // physics library are taken down.
        tBench bench;
        bench.mFinder->SetClearLineWorld(world);
        const std::vector<tPair> pairs = Pairs();
        const tPathRequest request = MeshRequest(true);
        double seconds = 0.0;
        int64_t found = 0, obstacles = 0;
        for (auto _ : state) {
            tPathRecord plan;
            const auto t0 = std::chrono::steady_clock::now();
            for (const tPair& p : pairs) {
                found += FindPathForAgent(nullptr, *bench.mFinder, *bench.mSpace, p.mFrom, p.mTo, request, &plan) ==
                         cPathFinder::FOUND;
                // Read straight after each search, because the next one reuses the same workspace.
                obstacles += bench.mSpace->GetNumObstacles();
            }
            seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        }
        const double runs = static_cast<double>(state.iterations()) * SEARCHES;
        state.counters["validated_per_s"] = seconds > 0.0 ? runs / seconds : 0.0;
        state.counters["found"] = static_cast<double>(found) / static_cast<double>(state.iterations());
        // An average per search, unlike found, which is a total per pass.
        state.counters["obstacles_met"] = static_cast<double>(obstacles) / runs;
    }
    // Each step frees what the one before it has stopped using: the bodies leave the library, then
    // their objects are deleted, then the shapes, then the world physics, and the library goes
    // last.
    for (cPhysicsObject* object : objects) gLibPhysics->ReleaseEntity(object, true);
    for (cPhysicsObject* object : objects) delete object;
    for (physics::cShape* shape : shapes) physics::DestroyShape(shape);
    physics.reset();
    DestroyLibPhysics();
}
BENCHMARK(BM_SearchesWithTheValidatorsAgainstTwelveObstacles)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
