// The path finder over meshes written by our mesh writer: found, failed and partial searches, lazy
// validation, incremental steps, plans and their subdivision, and the bosses' battle node links.
#include "source/common/ai/pathfinding/pathfinder.h"

#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <string>

#include "library/systemlib/testing/testsupport.h"
#include "source/common/ai/pathfinding/dynamicobstacleavoidance.h"
#include "source/common/ai/pathfinding/navmesh.h"
#include "source/common/core/config.h"
#include "tools/navmeshwrite/navmeshwrite.h"

namespace {

// A finder over its own mesh, with a work space; everything on the heap, as the tables are large.
struct tSearch {
    std::unique_ptr<cNavMesh> mMesh = std::make_unique<cNavMesh>();
    std::unique_ptr<cPathFinder> mFinder = std::make_unique<cPathFinder>("Everyone else", false);
    std::unique_ptr<cWorkSpace> mSpace = std::make_unique<cWorkSpace>();

    explicit tSearch(const navmeshwrite::tMesh& mesh) {
        testsupport::cFinalSwitch logging(1);
        mMesh->LoadFromText("nm_test.txt", navmeshwrite::MeshText(mesh).c_str());
        mFinder->SetWorld(nullptr, mMesh.get());
        mSpace->Init();
    }
    int32_t Find(const COORD3& from, const COORD3& to, const tPathRequest& request) {
        return mFinder->FindPath(*mSpace, from, to, request, nullptr, nullptr);
    }
    // The polyhedra of the result's chain, from the goal back.
    std::vector<int32_t> Chain() const {
        std::vector<int32_t> chain;
        for (int32_t c = mSpace->GetResult(); c >= 0; c = mSpace->GetCandidate(c).mParent)
            chain.push_back(mSpace->GetCandidate(c).mNode->GetIndex());
        return chain;
    }
};

navmeshwrite::tMesh Grid(int32_t columns, int32_t rows) {
    navmeshwrite::tMesh mesh;
    navmeshwrite::AddGrid(mesh, 0.0f, 0.0f, 0.0f, 2.0f, columns, rows);
    return mesh;
}

// A plain mesh search: no validators, the flags cleared.
tPathRequest MeshRequest() {
    tPathRequest request;
    request.mProbeType = cPathFinder::MESH_PROBE;
    request.mFlags = 0;
    return request;
}

// The centre of grid cell (column, row) of 2-metre cells from the origin.
COORD3 Cell(int32_t column, int32_t row) { return COORD3(column * 2.0f + 1.0f, 0.0f, row * 2.0f + 1.0f); }

// A scripted validator: refuses every edge into a polyhedron of the set.
std::set<int32_t> gRefused;
int32_t gValidations = 0;
bool RefuseSet(cScene*, cPathNode*, cPathNode* to, cWorkSpace&, const tAITarget*, float&, bool) {
    ++gValidations;
    return gRefused.count(to->GetIndex()) == 0;
}

}  // namespace

TEST(PathFinderTest, SearchesFindFailAndEndPartiallyByTheirRequests) {
    tSearch search(Grid(6, 3));
    tPathRequest request = MeshRequest();
    // Across the grid: the chain runs from the goal point back to the start point.
    ASSERT_EQ(search.Find(Cell(0, 0), Cell(5, 2), request), cPathFinder::FOUND);
    const std::vector<int32_t> chain = search.Chain();
    EXPECT_EQ(chain.front(), 17) << "the goal point stands in cell 17";
    EXPECT_EQ(chain.back(), 0) << "the start point in cell 0";
    EXPECT_GE(chain.size(), 6u);

    // The same polyhedron with goal adjacency: found after expanding only the start.
    ASSERT_EQ(search.Find(COORD3(0.5f, 0.0f, 0.5f), COORD3(1.5f, 0.0f, 1.5f), request), cPathFinder::FOUND);
    EXPECT_EQ(search.mSpace->GetExpansions(), 1);
    EXPECT_EQ(search.Chain().size(), 2u);

    // An iteration limit of 0 fails at once; the setting fails every search.
    request.mIterationLimit = 0;
    EXPECT_EQ(search.Find(Cell(0, 0), Cell(5, 2), request), cPathFinder::FAILED);
    EXPECT_EQ(search.mSpace->GetExpansions(), 0);
    request.mIterationLimit = tPathRequest::NO_LIMIT;
    gConfig.pathfinding_disabled = 1;
    EXPECT_EQ(search.Find(Cell(0, 0), Cell(5, 2), request), cPathFinder::FAILED);
    gConfig.pathfinding_disabled = 0;
}

// The candidate table finds each node's own candidate however full it is; a node it does not hold,
// once it is full, is refused, and a table made ready again holds nothing of the last search.
TEST(PathFinderTest, TheCandidateTableFindsEveryNodesCandidateUpToItsCapacity) {
    tSearch search(Grid(32, 20));
    cWorkSpace& space = *search.mSpace;
    const int32_t capacity = cWorkSpace::MAX_CANDIDATES;
    ASSERT_GT(search.mMesh->GetNumPolyhedra(), capacity);
    for (int32_t n = 0; n < capacity; ++n) {
        bool isNew = false;
        ASSERT_EQ(space.OpenCandidate(search.mMesh->GetPolyhedron(n), n - 1, 1.0f, 0.0f, &isNew), n);
        EXPECT_TRUE(isNew);
    }
    for (int32_t n = 0; n < capacity; ++n) {
        bool isNew = true;
        EXPECT_EQ(space.FindCandidate(search.mMesh->GetPolyhedron(n)), n);
        EXPECT_EQ(space.OpenCandidate(search.mMesh->GetPolyhedron(n), 0, 9.0f, 0.0f, &isNew), n);
        EXPECT_FALSE(isNew);
    }
    EXPECT_EQ(space.FindCandidate(search.mMesh->GetPolyhedron(capacity)), -1);
    EXPECT_EQ(space.OpenCandidate(search.mMesh->GetPolyhedron(capacity), 0, 1.0f, 0.0f), -1) << "the table is full";
    EXPECT_EQ(space.FindCandidate(nullptr), -1);
    space.Init();
    EXPECT_EQ(space.FindCandidate(search.mMesh->GetPolyhedron(0)), -1);
    EXPECT_EQ(space.OpenCandidate(search.mMesh->GetPolyhedron(capacity), -1, 1.0f, 0.0f), 0);
}

TEST(PathFinderTest, AnUnreachableGoalFailsOrGivesTheNearestClosedCandidate) {
    // Two grids apart: 2 by 2 cells at the origin and 2 by 2 cells 20 m away.
    navmeshwrite::tMesh mesh;
    navmeshwrite::AddGrid(mesh, 0.0f, 0.0f, 0.0f, 2.0f, 2, 2);
    navmeshwrite::AddGrid(mesh, 20.0f, 0.0f, 0.0f, 2.0f, 2, 2);
    tSearch search(mesh);
    tPathRequest request = MeshRequest();
    EXPECT_EQ(search.Find(Cell(0, 0), COORD3(23.0f, 0.0f, 3.0f), request), cPathFinder::FAILED);
    request.mAllowPartial = 1;
    ASSERT_EQ(search.Find(Cell(0, 0), COORD3(23.0f, 0.0f, 3.0f), request), cPathFinder::FOUND);
    const tPathCandidate& result = search.mSpace->GetCandidate(search.mSpace->GetResult());
    EXPECT_NE(search.mSpace->GetResult(), 0) << "never the start";
    EXPECT_EQ(result.mNode->GetIndex(), 3) << "the cell nearest the goal";
    // From a start alone on its island (nothing but the start closed) partial still fails.
    navmeshwrite::tMesh lone;
    navmeshwrite::AddGrid(lone, 0.0f, 0.0f, 0.0f, 2.0f, 1, 1);
    navmeshwrite::AddGrid(lone, 20.0f, 0.0f, 0.0f, 2.0f, 1, 1);
    tSearch island(lone);
    EXPECT_EQ(island.Find(COORD3(1.0f, 0.0f, 1.0f), COORD3(21.0f, 0.0f, 1.0f), request), cPathFinder::FAILED);
}

TEST(PathFinderTest, LazySearchesValidateWhenPoppedAndGoAroundRefusedCells) {
    // A 5 by 3 grid whose middle column's lower two cells (2 and 7) are refused by the validator.
    tSearch search(Grid(5, 3));
    tPathRequest request = MeshRequest();
    request.mValidators[0] = RefuseSet;
    gRefused = {2, 7};
    gValidations = 0;
    // One expansion of the start opens its neighbours without validating them.
    request.mFlags = tPathRequest::FLAG_INCREMENTAL;
    search.mFinder->StartSearch(*search.mSpace, Cell(0, 0), Cell(4, 0), request, nullptr);
    ASSERT_EQ(search.Find(Cell(0, 0), Cell(4, 0), request), cPathFinder::STEPPED);
    EXPECT_EQ(gValidations, 0) << "neighbours open unvalidated";
    int32_t answer = cPathFinder::STEPPED;
    for (int32_t step = 0; step < 200 && answer == cPathFinder::STEPPED; ++step)
        answer = search.Find(Cell(0, 0), Cell(4, 0), request);
    ASSERT_EQ(answer, cPathFinder::FOUND);
    for (int32_t polyhedron : search.Chain()) EXPECT_TRUE(gRefused.count(polyhedron) == 0) << polyhedron;
    const int32_t refused = search.mSpace->FindCandidate(search.mMesh->GetPolyhedron(2));
    ASSERT_GE(refused, 0);
    EXPECT_NE(search.mSpace->GetCandidate(refused).mFlags & tPathCandidate::INVALID, 0) << "marked when popped";
    // Every chain is shorter than the table: no candidate is its own ancestor.
    for (int32_t c = 0; c < search.mSpace->GetNumCandidates(); ++c) {
        int32_t steps = 0;
        for (int32_t up = c; up >= 0 && steps <= search.mSpace->GetNumCandidates(); up = search.mSpace->GetCandidate(up).mParent)
            ++steps;
        EXPECT_LE(steps, search.mSpace->GetNumCandidates());
    }
    gRefused.clear();
}

TEST(PathFinderTest, FindPathForAgentRaisesItsEndsAndPlansWithItsSpacing) {
    tSearch search(Grid(8, 1));
    tPathRequest request = MeshRequest();
    tPathRecord plan;
    plan.mRequestedGoal = Cell(7, 0);
    request.mFlags = tPathRequest::FLAG_INCREMENTAL;
    EXPECT_EQ(FindPathForAgent(nullptr, *search.mFinder, *search.mSpace, Cell(0, 0), Cell(7, 0), request, &plan),
              cPathFinder::STEPPED);
    EXPECT_EQ(search.mSpace->GetNumCandidates(), 0) << "nothing searched";
    request.mFlags = 0;
    ASSERT_EQ(FindPathForAgent(nullptr, *search.mFinder, *search.mSpace, Cell(0, 0), Cell(7, 0), request, &plan),
              cPathFinder::FOUND);
    EXPECT_FLOAT_EQ(search.mSpace->GetFrom().y, cPathFinder::AGENT_RAISE);
    ASSERT_GE(plan.mCount, 2);
    EXPECT_LE(plan.mCount, tPathRecord::MAX_POINTS);
    EXPECT_EQ(plan.mPlanGoal, plan.mRequestedGoal);
    EXPECT_NEAR(plan.GetPoint(0).x, 1.0f, 1e-4f) << "the plan starts at the from point";
    EXPECT_NEAR(plan.GetPoint(plan.mCount - 1).x, 15.0f, 1e-4f) << "and ends at the goal";
    // Probe type 2 keeps the heights.
    request.mProbeType = CLEAR_LINE_LOW_PASSAGE;
    FindPathForAgent(nullptr, *search.mFinder, *search.mSpace, Cell(0, 0), Cell(7, 0), request, &plan);
    EXPECT_FLOAT_EQ(search.mSpace->GetFrom().y, 0.0f);
}

TEST(PathFinderTest, PlansSubdivideLongLegsWhileTheirLengthLasts) {
    // A long strip: the start and goal points are 46 m apart in one straight line of 24 cells.
    tSearch search(Grid(24, 1));
    tPathRequest request = MeshRequest();
    request.mSmooth = 1;
    ASSERT_EQ(search.Find(Cell(0, 0), Cell(23, 0), request), cPathFinder::FOUND);
    tPathRecord smooth;
    search.mFinder->BuildPlan(*search.mSpace, smooth, 5.0f, 15.0f);
    struct tCase {
        uint32_t mFlags;
        int32_t mExtra;
    };
    for (const tCase c : {tCase{0u, 0}, tCase{tPathRequest::FLAG_LEGS, 2}}) {
        search.mSpace->GetRequest().mFlags = c.mFlags;
        tPathRecord plan;
        search.mFinder->BuildPlan(*search.mSpace, plan, 5.0f, 15.0f);
        EXPECT_EQ(plan.mCount, smooth.mCount + c.mExtra) << c.mFlags;
        EXPECT_TRUE(plan.mOnTrack);
    }
    // Without smoothing the points are the cells' centres, the first 20 of them from the start.
    search.mSpace->GetRequest().mSmooth = 0;
    search.mSpace->GetRequest().mFlags = 0;
    tPathRecord plan;
    search.mFinder->BuildPlan(*search.mSpace, plan, 5.0f, 0.0f);
    EXPECT_EQ(plan.mCount, tPathRecord::MAX_POINTS);
    EXPECT_LT(smooth.mCount, 6) << "smoothing skips the cells the line sees past";
}

TEST(PathFinderTest, BattleNodeLinksKeepTheShorterOfOneHeadingAndAreTestedAFewAFrame) {
    cPathFinder bosses("Bosses", true);
    EXPECT_EQ(bosses.GetNumBattlePathNodes(), cPathFinder::NUM_BATTLE_PATH_NODES);
    ASSERT_TRUE(bosses.AddItem(nullptr, COORD3(0.0f, 0.0f, 0.0f)));
    ASSERT_TRUE(bosses.AddItem(nullptr, COORD3(0.0f, 0.0f, 10.0f)));
    ASSERT_TRUE(bosses.AddItem(nullptr, COORD3(0.1f, 0.0f, 5.0f)));   // the same heading, nearer
    ASSERT_TRUE(bosses.AddItem(nullptr, COORD3(10.0f, 0.0f, 0.0f)));  // another heading
    EXPECT_TRUE(bosses.AddNodeLink(0, 1));
    EXPECT_TRUE(bosses.AddNodeLink(0, 2)) << "the shorter replaces the longer";
    EXPECT_FALSE(bosses.AddNodeLink(0, 1)) << "the longer does not come back";
    EXPECT_TRUE(bosses.AddNodeLink(0, 3));
    const cBattlePathNode* node = bosses.GetItem(0);
    ASSERT_EQ(node->GetNumNeighbours(), 2);
    EXPECT_EQ(node->GetNeighbour(0), bosses.GetItem(2));

    // The link file: pairs outside the items or of one item are skipped, the rest linked.
    bosses.Reset();
    for (int32_t i = 0; i < 3; ++i) bosses.AddItem(nullptr, COORD3(i * 5.0f, 0.0f, (i % 2) * 5.0f));
    testing::internal::CaptureStdout();
    const int32_t linked = bosses.ReadNodeLinks("0 1\n1 1\n2 7\n-1 0\n99999999999999999999 1\n1 2 2");
    const std::string log = testing::internal::GetCapturedStdout();
    EXPECT_EQ(linked, 2);
    EXPECT_TRUE(bosses.AreLinksComplete());
    EXPECT_NE(log.find("skipped"), std::string::npos) << log;

    // Without a file the pairs are tested, 33 a frame, the frame's last pair again the next frame.
    bosses.Reset();
    for (int32_t i = 0; i < 8; ++i) bosses.AddItem(nullptr, COORD3(i * 3.0f, 0.0f, 0.0f));
    int32_t frames = 0, tests = 0;
    while (!bosses.AreLinksComplete() && frames < 10) {
        const int32_t made = bosses.UpdateNodeLinks(cPathFinder::MESH_PROBE);
        EXPECT_LE(made, cPathFinder::MAX_LINK_TESTS_PER_FRAME);
        tests += made;
        ++frames;
    }
    EXPECT_TRUE(bosses.AreLinksComplete());
    EXPECT_EQ(frames, 2);
    EXPECT_EQ(tests, 8 * 7 + 1) << "56 ordered pairs, one tested twice";
}

TEST(PathFinderTest, AMeshEdgeOverABlockedCellIsRefusedOrDearer) {
    // A strip of three cells whose middle one is blocked (mask 0x81).
    navmeshwrite::tMesh mesh;
    navmeshwrite::AddPolygon(mesh, {{0, 0, 0}, {2, 0, 0}, {2, 0, 2}, {0, 0, 2}});
    navmeshwrite::AddPolygon(mesh, {{2, 0, 0}, {4, 0, 0}, {4, 0, 2}, {2, 0, 2}}, 0x81);
    navmeshwrite::AddPolygon(mesh, {{4, 0, 0}, {6, 0, 0}, {6, 0, 2}, {4, 0, 2}});
    tSearch search(mesh);
    tPathRequest request = MeshRequest();
    request.mMask = 0x81;
    search.Find(COORD3(1, 0, 1), COORD3(5, 0, 1), request);
    cPathNode* from = search.mMesh->GetPolyhedron(0);
    cPathNode* to = search.mMesh->GetPolyhedron(2);
    gConfig.pathfinding_disable_smoothing = 1;
    for (const uint8_t allow : {uint8_t{0}, uint8_t{1}}) {
        search.mSpace->GetRequest().mAllowBlocked = allow;
        float cost = 4.0f;
        EXPECT_EQ(ValidateMeshEdge(nullptr, from, to, *search.mSpace, nullptr, cost, false), allow != 0);
        EXPECT_FLOAT_EQ(cost, allow != 0 ? 24.0f : 4.0f);
    }
    // A start link is never refused.
    search.mSpace->GetRequest().mAllowBlocked = 0;
    float cost = 4.0f;
    EXPECT_TRUE(ValidateMeshEdge(nullptr, from, to, *search.mSpace, nullptr, cost, true));
    gConfig.pathfinding_disable_smoothing = 0;
}

// The mesh edge validator's smoothing reopens ancestors while the goal's edge is checked: the goal
// waits for them and is still found, wherever it lies.
TEST(PathFinderTest, TheGoalIsFoundWhileTheSmoothingReopensItsAncestors) {
    tSearch search(Grid(10, 10));
    tPathRequest smoothing = DefaultPathRequest();
    smoothing.mProbeType = cPathFinder::MESH_PROBE;
    smoothing.mFlags = 0;
    smoothing.mValidators[1] = smoothing.mValidators[2] = nullptr;
    tPathRequest plain = smoothing;
    plain.mValidators[0] = nullptr;
    for (const float z : {1.9f, 2.1f, 9.0f, 19.0f}) {
        ASSERT_EQ(search.Find(COORD3(1, 0, 1), COORD3(15, 0, z), plain), cPathFinder::FOUND) << z;
        const size_t shortest = search.Chain().size();
        ASSERT_EQ(search.Find(COORD3(1, 0, 1), COORD3(15, 0, z), smoothing), cPathFinder::FOUND) << z;
        EXPECT_GT(search.mSpace->GetNumExtraLinks(), 0) << z;
        EXPECT_LE(search.Chain().size(), shortest) << z;
    }
}

TEST(PathFinderTest, ALegMergesIntoThePlanFromItsIndexUnlessTheAgentHasPassedIt) {
    tSearch search(Grid(10, 1));
    tPathRequest request = MeshRequest();
    ASSERT_EQ(search.Find(Cell(0, 0), Cell(9, 0), request), cPathFinder::FOUND);
    tPathRecord plan;
    search.mFinder->BuildPlan(*search.mSpace, plan, 5.0f, 0.0f);
    ASSERT_GE(plan.mCount, 6);
    plan.mCursor = 1;
    // The leg from point 2 on to a goal beside the old one.
    ASSERT_EQ(search.Find(plan.GetPoint(2), COORD3(19.0f, 0.0f, 1.5f), request), cPathFinder::FOUND);
    tPathRecord leg;
    search.mFinder->BuildPlan(*search.mSpace, leg, 5.0f, 0.0f);
    tPathRecord merged = plan;
    search.mFinder->MergeLeg(*search.mSpace, merged, 2, 5.0f, 0.0f);
    ASSERT_EQ(merged.mCount, 2 + leg.mCount);
    EXPECT_EQ(merged.GetPoint(1), plan.GetPoint(1)) << "the points before the leg stay";
    EXPECT_EQ(merged.GetPoint(merged.mCount - 1), leg.GetPoint(leg.mCount - 1));
    EXPECT_EQ(merged.mCursor, 1);
    // A leg the agent has passed changes nothing.
    tPathRecord passed = plan;
    passed.mCursor = 3;
    search.mFinder->MergeLeg(*search.mSpace, passed, 2, 5.0f, 0.0f);
    EXPECT_EQ(passed.mCount, plan.mCount);
}

// Requests that restart their expansions smooth each edge as it is opened: the farthest ancestor that
// sees the edge's end is linked to it while the chain and the edge stay within 132 m, and portal
// detours are added only within 52 m. Two rows of 12-metre cells, and goals whose straight lines
// cross the portals clear of the trace margin at their ends.
TEST(PathFinderTest, EagerSmoothingLinksTheFarthestSeeingAncestorWithinItsChainLength) {
    navmeshwrite::tMesh mesh;
    navmeshwrite::AddGrid(mesh, 0.0f, 0.0f, 0.0f, 12.0f, 14, 2);
    tSearch search(mesh);
    auto cell = [](int32_t column, int32_t row) { return COORD3(column * 12.0f + 6.0f, 0.0f, row * 12.0f + 6.0f); };
    tPathRequest eager = DefaultPathRequest();
    eager.mProbeType = cPathFinder::MESH_PROBE;
    eager.mFlags = 0;
    eager.mValidators[1] = eager.mValidators[2] = nullptr;
    eager.mRestartExpansions = 1;
    // The result's chain: its nodes from the goal back, and its length.
    auto chain = [&](float* length) {
        std::vector<COORD3> points;
        for (int32_t c = search.mSpace->GetResult(); c >= 0; c = search.mSpace->GetCandidate(c).mParent)
            points.push_back(search.mSpace->GetCandidate(c).mNode->GetPosition());
        *length = 0.0f;
        for (size_t i = 1; i < points.size(); ++i) *length += (points[i] - points[i - 1]).Length();
        return points;
    };
    float length = 0.0f;

    gConfig.pathfinding_disable_smoothing = 1;
    ASSERT_EQ(search.Find(cell(0, 0), cell(4, 1), eager), cPathFinder::FOUND);
    const size_t nearPlain = chain(&length).size();
    const int32_t nearPlainPoints = search.mSpace->GetNumPointNodes();
    gConfig.pathfinding_disable_smoothing = 0;

    // Near: one straight link from the start, and portal detour points came with the first edges.
    ASSERT_EQ(search.Find(cell(0, 0), cell(4, 1), eager), cPathFinder::FOUND);
    const size_t nearSmoothed = chain(&length).size();
    EXPECT_LT(nearSmoothed, nearPlain);
    EXPECT_NEAR(length, (cell(4, 1) - cell(0, 0)).Length(), 0.01f);
    EXPECT_GT(search.mSpace->GetNumPointNodes(), nearPlainPoints);

    // Far, 144.5 m: no link off the start reaches past the chain limit, so the path bends.
    ASSERT_EQ(search.Find(cell(0, 0), cell(12, 1), eager), cPathFinder::FOUND);
    const std::vector<COORD3> far = chain(&length);
    ASSERT_GE(far.size(), 3u);
    const float firstHop = (far[far.size() - 2] - far.back()).Length();
    EXPECT_GT(firstHop, 52.0f);
    EXPECT_LE(firstHop, 132.0f);
    EXPECT_GT(length, (cell(12, 1) - cell(0, 0)).Length() + 0.01f);
}
