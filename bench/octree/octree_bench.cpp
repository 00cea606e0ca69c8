// The level's octree against a linear scan of the same 100,000 objects, side by side on the same
// query streams: box queries (the 40 m box the static world draws from), sphere queries (the bounding
// box of a 10 m sphere, as the prop-breaking query asks), single-view queries and four-view queries.
// Both sides give the same exact answer: the octree's candidates get the same per-object test that the
// scan gives every object. The speed-ups (scan time / octree time) are printed at the end.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "bench/timesreporter.h"
#include "library/renderlib/common/frustum.h"
#include "library/systemlib/common/memory.h"
#include "source/common/assets/octree.h"

namespace {

constexpr int32_t OBJECT_COUNT = 100000;
constexpr int32_t QUERY_COUNT = 256;  // positions cycled through, the same for both sides
constexpr float WORLD_SIZE = 1024.0f;
constexpr float WORLD_HEIGHT = 60.0f;
// Every object and every query carry this same value, so the flags set no object apart; the scans
// look at no flags at all.
constexpr uint8_t QUERY_FLAGS = 1;
constexpr int32_t VIEW_COUNT = 4;
// Every node a tree five deep can have, so that the objects spread over all the cells they fall in.
constexpr int32_t NODE_COUNT = 1 + 4 + 16 + 64 + 256 + 1024;

// Three minimum coordinates in x, y, z order, then the three maximum ones; the overlap tests and
// the tree's calls all count on this layout.
struct tBox {
    float m[6];
};

// The sequence depends on the seed alone, so a fixed seed rebuilds the same world and queries on
// each run.
class cRandom {
public:
    explicit cRandom(uint64_t seed) : mState(seed) {}
    float Next() {  // 0..1
        // Unsigned overflow wraps modulo 2^64 by definition. The top 24 bits are kept, which a
        // float holds exactly, so the result can be 0 but stays below 1.
        mState = mState * 6364136223846793005ull + 1442695040888963407ull;
        return static_cast<float>(mState >> 40) / static_cast<float>(1u << 24);
    }
    float Between(float low, float high) { return low + (high - low) * Next(); }

private:
    uint64_t mState;
};

// Two boxes meet when their ranges overlap on all three axes. Touching counts: ranges 0..2 and
// 2..5 meet at 2.
bool BoxesMeet(const tBox& a, const float (&b)[6]) {
    return a.m[0] <= b[3] && a.m[3] >= b[0] && a.m[1] <= b[4] && a.m[4] >= b[1] && a.m[2] <= b[5] && a.m[5] >= b[2];
}

// Sums the squared gaps from the centre to the box, axis by axis; an axis on which the centre lies
// within the box adds nothing. With radius 10, gaps of 6 in x and 8 in z give 36 + 64 = 100, which
// still meets.
bool SphereMeetsBox(const COORD3& centre, float radius, const tBox& box) {
    const float c[3] = {centre.x, centre.y, centre.z};
    float distance = 0.0f;
    for (int32_t axis = 0; axis < 3; ++axis) {
        const float below = box.m[axis] - c[axis];
        const float above = c[axis] - box.m[axis + 3];
        if (below > 0.0f) distance += below * below;
        if (above > 0.0f) distance += above * above;
    }
    return distance <= radius * radius;
}

cFrustum MakeView(const COORD3& position, float heading) {
    // Heading 0 looks along +z and a quarter turn along +x. The vector has unit length and is at
    // right angles to up, as a rigid inverse needs.
    const COORD3 forward{std::sin(heading), 0.0f, std::cos(heading)};
    const COORD3 up{0, 1, 0};
    const MATRIX44 view = MATRIX44::MakeRigidInverse(position, forward, up, Cross(up, forward));
    MATRIX44 viewProjection;
    MATRIX44::Multiply(MATRIX44::MakePerspective(70.0f, 16.0f / 9.0f, 0.5f, 250.0f), view, viewProjection);
    cFrustum frustum;
    frustum.SetFromMatrix(viewProjection);
    return frustum;
}

// The objects, the tree that holds them, and the query streams.
class cWorld {
public:
    cWorld() : mHeapBuffer(std::aligned_alloc(64, HEAP_SIZE)) {
        mHeap = cMemSystem::RegisterHeap(mHeapBuffer, HEAP_SIZE, "Streaming world heap", 0);
        // The order is fixed: the heap must be registered before the pools are made in it, and the
        // root must exist before objects are added. A failed step aborts, as there would be
        // nothing to measure.
        if (mHeap <= 0 || !mOctree.InitPools(NODE_COUNT, mHeap)) std::abort();
        const float level[6] = {0, 0, 0, WORLD_SIZE, WORLD_HEIGHT, WORLD_SIZE};
        if (!mOctree.CreateRoot(level)) std::abort();

        // All later draws come from this one sequence, so adding or removing a draw changes every
        // object and query after it.
        cRandom random(20100301);
        mBoxes.resize(OBJECT_COUNT);
        for (int32_t i = 0; i < OBJECT_COUNT; ++i) {
            // Mostly props, some buildings' pieces, a few pieces as large as a block.
            const float pick = random.Next();
            const float size = pick < 0.9f    ? random.Between(0.3f, 3.0f)
                               : pick < 0.99f ? random.Between(3.0f, 15.0f)
                                              : random.Between(15.0f, 80.0f);
            // Taking the size off the range keeps the far edge inside the level: a piece 80 wide
            // starts at 944 at most and ends at 1024.
            const float x = random.Between(0.0f, WORLD_SIZE - size);
            const float z = random.Between(0.0f, WORLD_SIZE - size);
            const float y = random.Between(0.0f, 20.0f);
            mBoxes[i] = {{x, y, z, x + size, y + random.Between(0.3f, size), z + size}};
        }
        // A zone keeps its objects together, so neighbours in the world are mostly neighbours in memory:
        // the objects are ordered by the 64 m block they start in.
        std::sort(mBoxes.begin(), mBoxes.end(), [](const tBox& a, const tBox& b) {
            // Row times 64 plus column. The level has 16 columns, fewer than the stride of 64, so
            // no two blocks share a number: a start at x 130, z 70 is column 2, row 1, block 66.
            const int32_t blockA = static_cast<int32_t>(a.m[2] / 64.0f) * 64 + static_cast<int32_t>(a.m[0] / 64.0f);
            const int32_t blockB = static_cast<int32_t>(b.m[2] / 64.0f) * 64 + static_cast<int32_t>(b.m[0] / 64.0f);
            return blockA < blockB;
        });
        // The key is the object's index in mBoxes, which the tree queries use to find the box
        // again. Adding must therefore follow the sort, and mBoxes must not be reordered
        // afterwards.
        for (int32_t i = 0; i < OBJECT_COUNT; ++i)
            if (mOctree.AddObject(mBoxes[i].m, 2, static_cast<uint32_t>(i), QUERY_FLAGS) == OCTREE_NO_NODE)
                std::abort();
        for (int32_t q = 0; q < QUERY_COUNT; ++q) {
            // Braced initialisers are evaluated from left to right, so these three draws keep
            // their order with any compiler.
            const COORD3 focus{random.Between(0.0f, WORLD_SIZE), random.Between(0.0f, 10.0f),
                               random.Between(0.0f, WORLD_SIZE)};
            mQueryBoxes.push_back(
                {{focus.x - 20, focus.y - 20, focus.z - 20, focus.x + 20, focus.y + 20, focus.z + 20}});
            mSphereCentres.push_back(focus);
            tViewList views;
            views.mCount = VIEW_COUNT;
            const float heading = random.Between(0.0f, TWO_PI);
            for (int32_t v = 0; v < VIEW_COUNT; ++v) {
                const COORD3 eye{focus.x + random.Between(-30.0f, 30.0f), 2.0f,
                                 focus.z + random.Between(-30.0f, 30.0f)};
                // The views turn 1.3 radians, about 74 degrees, from one to the next, so the four
                // together look over much of the surroundings from eyes near the same focus.
                views.mViews[v] = MakeView(eye, heading + v * 1.3f);
            }
            mViews.push_back(views);
        }
        // Sized once for all the objects, so the timed queries never allocate and the capacity
        // they pass matches the buffer.
        mOut.resize(OBJECT_COUNT);
    }
    // Takes down in the reverse order of the constructor: the pools live in the heap, and the heap
    // in the buffer.
    ~cWorld() {
        mOctree.ShutdownPools();
        cMemSystem::UnregisterHeap(mHeap);
        std::free(mHeapBuffer);
    }

    // ---- Box ----
    int32_t BoxByTree(int32_t q) {
        const tBox& query = mQueryBoxes[q];
        const int32_t count = mOctree.QueryBox(query.m, mOut.data(), OBJECT_COUNT, QUERY_FLAGS);
        int32_t found = 0;
        // The tree may return objects that only lie near the query, so each candidate gets the
        // exact test; a true result adds one.
        for (int32_t i = 0; i < count; ++i) found += BoxesMeet(mBoxes[mOut[i].mKey], query.m);
        mCandidates += count;
        return found;
    }
    int32_t BoxByScan(int32_t q) const {
        int32_t found = 0;
        for (const tBox& box : mBoxes) found += BoxesMeet(box, mQueryBoxes[q].m);
        return found;
    }

    // ---- Sphere ----
    static constexpr float SPHERE_RADIUS = 10.0f;
    int32_t SphereByTree(int32_t q) {
        const COORD3& c = mSphereCentres[q];
        const float r = SPHERE_RADIUS;
        // The corners of this box lie about 17.3 m from the centre, so it lets in objects that a
        // 10 m sphere misses; the exact test below drops them.
        const float bounds[6] = {c.x - r, c.y - r, c.z - r, c.x + r, c.y + r, c.z + r};
        const int32_t count = mOctree.QueryBox(bounds, mOut.data(), OBJECT_COUNT, QUERY_FLAGS);
        int32_t found = 0;
        for (int32_t i = 0; i < count; ++i) found += SphereMeetsBox(c, r, mBoxes[mOut[i].mKey]);
        mCandidates += count;
        return found;
    }
    int32_t SphereByScan(int32_t q) const {
        int32_t found = 0;
        for (const tBox& box : mBoxes) found += SphereMeetsBox(mSphereCentres[q], SPHERE_RADIUS, box);
        return found;
    }

    // ---- One view ----
    int32_t ViewByTree(int32_t q) {
        const cFrustum& frustum = mViews[q].mViews[0];
        const int32_t count = mOctree.QueryFrustum(frustum, mOut.data(), OBJECT_COUNT, QUERY_FLAGS);
        int32_t found = 0;
        // Boxes partly inside count as seen. The scan uses the same test, so the two counts can be
        // compared even where that test is cautious.
        for (int32_t i = 0; i < count; ++i) found += frustum.ClassifyBox(mBoxes[mOut[i].mKey].m) != cFrustum::OUTSIDE;
        mCandidates += count;
        return found;
    }
    int32_t ViewByScan(int32_t q) const {
        const cFrustum& frustum = mViews[q].mViews[0];
        int32_t found = 0;
        for (const tBox& box : mBoxes) found += frustum.ClassifyBox(box.m) != cFrustum::OUTSIDE;
        return found;
    }

    // ---- Four views at once: the sum over the views of the objects each may see ----
    int32_t ViewsByTree(int32_t q) {
        // The mask (1 << 4) - 1 = 15 asks for all four views. An object seen by three of them adds
        // three to the result but only one to the candidates.
        const tViewList& views = mViews[q];
        const int32_t count =
            mOctree.QueryFrustums(views, 0, (1u << VIEW_COUNT) - 1, mOut.data(), OBJECT_COUNT, QUERY_FLAGS);
        int32_t found = 0;
        for (int32_t i = 0; i < count; ++i)
            for (int32_t v = 0; v < VIEW_COUNT; ++v)
                if (mOut[i].mViewMask & (1u << v))
                    found += views.mViews[v].ClassifyBox(mBoxes[mOut[i].mKey].m) != cFrustum::OUTSIDE;
        mCandidates += count;
        return found;
    }
    int32_t ViewsByScan(int32_t q) const {
        const tViewList& views = mViews[q];
        int32_t found = 0;
        for (const tBox& box : mBoxes)
            for (int32_t v = 0; v < VIEW_COUNT; ++v) found += views.mViews[v].ClassifyBox(box.m) != cFrustum::OUTSIDE;
        return found;
    }

    // Reading also resets the total, so that each run reports only its own candidates.
    int64_t TakeCandidates() {
        const int64_t candidates = mCandidates;
        mCandidates = 0;
        return candidates;
    }
    const cOctree& GetOctree() const { return mOctree; }

private:
    static constexpr size_t HEAP_SIZE = 64u << 20;
    void* mHeapBuffer;
    int32_t mHeap = 0;
    cOctree mOctree;
    std::vector<tBox> mBoxes;
    std::vector<tBox> mQueryBoxes;
    std::vector<COORD3> mSphereCentres;
    std::vector<tViewList> mViews;
    // Scratch space that every tree query overwrites, so its entries hold only until the next one,
    // and two tree queries must not run at the same time.
    std::vector<tOctreeEntry> mOut;
    int64_t mCandidates = 0;
};

// Built on first use and then shared by all the benchmarks. That first use comes before a timed
// loop, so building the world is not measured.
cWorld& World() {
    static cWorld world;
    return world;
}

using tQuery = int32_t (cWorld::*)(int32_t);
using tScan = int32_t (cWorld::*)(int32_t) const;

// Both sides must find the same objects for every query before either is timed.
void CheckAgreement(tQuery tree, tScan scan) {
    cWorld& world = World();
    for (int32_t q = 0; q < QUERY_COUNT; ++q) {
        if ((world.*tree)(q) != (world.*scan)(q)) {
            std::fprintf(stderr, "octree and scan disagree on query %d\n", q);
            std::abort();
        }
    }
    // Drops the candidates counted during the check, which would otherwise raise the average of
    // the run that follows.
    world.TakeCandidates();
}

// The query comes in as a lambda type rather than a member pointer, so the compiler knows the call
// and can inline it in the timed loop.
template <typename tRun>
void RunQueries(benchmark::State& state, tRun run) {
    cWorld& world = World();
    int32_t q = 0;
    int64_t found = 0;
    for (auto _ : state) {
        found += run(world, q);
        // Wraps round the query stream: 1000 iterations run it three times in full and then
        // queries 0 to 231. The average found can thus differ slightly between two sides that ran
        // different numbers of iterations.
        q = (q + 1) % QUERY_COUNT;
    }
    const double queries = static_cast<double>(state.iterations());
    state.SetItemsProcessed(state.iterations());
    state.counters["found"] = static_cast<double>(found) / queries;
    const int64_t candidates = world.TakeCandidates();
    // The scans count no candidates, so this counter appears for the octree runs only.
    if (candidates > 0) state.counters["candidates"] = static_cast<double>(candidates) / queries;
}

void BM_Box_Octree(benchmark::State& state) {
    CheckAgreement(&cWorld::BoxByTree, &cWorld::BoxByScan);
    RunQueries(state, [](cWorld& w, int32_t q) { return w.BoxByTree(q); });
}
void BM_Box_Scan(benchmark::State& state) {
    RunQueries(state, [](cWorld& w, int32_t q) { return w.BoxByScan(q); });
}
void BM_Sphere_Octree(benchmark::State& state) {
    CheckAgreement(&cWorld::SphereByTree, &cWorld::SphereByScan);
    RunQueries(state, [](cWorld& w, int32_t q) { return w.SphereByTree(q); });
}
void BM_Sphere_Scan(benchmark::State& state) {
    RunQueries(state, [](cWorld& w, int32_t q) { return w.SphereByScan(q); });
}
void BM_View_Octree(benchmark::State& state) {
    CheckAgreement(&cWorld::ViewByTree, &cWorld::ViewByScan);
    RunQueries(state, [](cWorld& w, int32_t q) { return w.ViewByTree(q); });
}
void BM_View_Scan(benchmark::State& state) {
    RunQueries(state, [](cWorld& w, int32_t q) { return w.ViewByScan(q); });
}
void BM_FourViews_Octree(benchmark::State& state) {
    CheckAgreement(&cWorld::ViewsByTree, &cWorld::ViewsByScan);
    RunQueries(state, [](cWorld& w, int32_t q) { return w.ViewsByTree(q); });
}
void BM_FourViews_Scan(benchmark::State& state) {
    RunQueries(state, [](cWorld& w, int32_t q) { return w.ViewsByScan(q); });
}

// PrintSpeedUps finds the times by these function names, a workload name plus _Octree or _Scan, so
// renaming one means changing its list too.
BENCHMARK(BM_Box_Octree);
BENCHMARK(BM_Box_Scan);
BENCHMARK(BM_Sphere_Octree);
BENCHMARK(BM_Sphere_Scan);
BENCHMARK(BM_View_Octree);
BENCHMARK(BM_View_Scan);
BENCHMARK(BM_FourViews_Octree);
BENCHMARK(BM_FourViews_Scan);

// The tree's shape, and each workload's scan time over its octree time.
void PrintSpeedUps(const cTimesReporter& reporter) {
    const tOctreeStats& stats = World().GetOctree().GetStats();
    std::printf("%d objects in %d nodes (per depth:", stats.mEntryCount, stats.mNodeCount);
    for (int32_t count : stats.mNodesPerDepth) std::printf(" %d", count);
    std::printf(")\n");
    for (const char* workload : {"BM_Box", "BM_Sphere", "BM_View", "BM_FourViews"}) {
        const double tree = reporter.GetTime(std::string(workload) + "_Octree");
        const double scan = reporter.GetTime(std::string(workload) + "_Scan");
        // A workload needs both times above zero to be printed, which also keeps the division
        // valid. Times of 500 and 50000 would print a speed-up of 100.0x.
        if (tree <= 0 || scan <= 0) continue;
        std::printf("%s: octree %.1f ns, linear scan %.1f ns per query, speed-up %.1fx\n", workload, tree, scan,
                    scan / tree);
    }
}

}  // namespace

int main(int argc, char** argv) { return RunBenchmarksThenSummary(argc, argv, PrintSpeedUps); }
