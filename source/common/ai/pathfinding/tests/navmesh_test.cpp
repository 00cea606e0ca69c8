// The navigation mesh over meshes written by our mesh writer: the file's grammar and its refusals, the
// capacities, links, both index builds, point location with its height band, line walks, portals,
// the nearest polyhedron, and the load through the data files.
#include "source/common/ai/pathfinding/navmesh.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "library/renderlib/common/debugrender.h"
#include "library/systemlib/common/asyncfilesystem.h"
#include "library/systemlib/common/debug.h"
#include "library/systemlib/common/thread.h"
#include "library/systemlib/testing/testsupport.h"
#include "source/common/assets/level.h"
#include "source/common/assets/tests/datafolder.h"
#include "tools/navmeshwrite/navmeshwrite.h"

namespace {

using navmeshwrite::tMesh;

// The mesh is large: tests keep theirs on the heap.
struct tLoaded {
    // Held by pointer, so a tLoaded can be returned by value without moving the mesh itself, and a
    // const tLoaded still hands out a mesh that can be changed.
    std::unique_ptr<cNavMesh> mMesh = std::make_unique<cNavMesh>();
    // Standard output of the load alone. The tests count log lines in it and search it for
    // refusals, so it has to be taken before anything else prints.
    std::string mLog;
};

// Runs the parser on text in memory, with the path used as a label that the refusal messages
// repeat. Nothing is checked here: a refused text still returns a mesh, an empty one, together
// with the log that says why.
tLoaded LoadText(const std::string& text, const char* path = "data/datafile/nav_mesh/nm_test.txt") {
    tLoaded loaded;
    testsupport::cFinalSwitch logging(0);
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    loaded.mMesh->LoadFromText(path, text.c_str());
    // The log goes to both streams: one is enough to count lines in.
    loaded.mLog = testing::internal::GetCapturedStdout();
    // The text is dropped but the capture must still be ended: GoogleTest allows one running
    // capture for each stream, and a second CaptureStderr while this one is open would abort the
    // test program.
    testing::internal::GetCapturedStderr();
    return loaded;
}

// Meshes built in code take the same way in as a file: they are written out as text first and then
// parsed, so a test that uses this covers the writer and the parser together.
tLoaded Load(const tMesh& mesh) { return LoadText(navmeshwrite::MeshText(mesh)); }

// Cells start at the origin, with columns along x and rows along z, and load row by row: the cell
// at a column and row has index row * columns + column. In a grid of 50 columns, column 49 of row
// 37 is 37 * 50 + 49 = 1899. A mask of -1 writes no mask entry, and the loaded polyhedron then has
// mask 1.
tMesh Grid(int32_t columns, int32_t rows, float cell = 2.0f, int32_t mask = -1) {
    tMesh mesh;
    navmeshwrite::AddGrid(mesh, 0.0f, 0.0f, 0.0f, cell, columns, rows, mask);
    return mesh;
}

// The next search starts one character after the last match, so overlapping matches are counted
// too.
size_t Count(const std::string& text, const std::string& part) {
    size_t n = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
    return n;
}

}  // namespace

// The counts follow from the grid: 3 by 3 cells share 4 by 4 = 16 vertices, while corners are
// stored per cell, 9 * 4 = 36. The links are then checked from both ends, because a wrong edge
// could still give the right total.
TEST(NavMeshTest, AWrittenGridLoadsWithSortedCornersLinksAndIndex) {
    const tLoaded loaded = Load(Grid(3, 3));
    const cNavMesh& mesh = *loaded.mMesh;
    EXPECT_EQ(Count(loaded.mLog, "Rebuild navmesh index took:"), 1u) << loaded.mLog;
    ASSERT_EQ(mesh.GetNumPolyhedra(), 9);
    EXPECT_EQ(mesh.GetNumVertices(), 16);
    EXPECT_EQ(mesh.GetNumCorners(), 36);
    // Corners by ascending heading about the centroid (1, 0, 1): (0,0), (0,2), (2,2), (2,0).
    const cNavPolyhedron& first = *mesh.GetPolyhedron(0);
    // Heading is atan2(x, z) of the offset from the centroid. The offsets (-1, -1), (-1, 1), (1,
    // 1) and (1, -1) give -135, -45, 45 and 135 degrees, which is this order.
    const float expected[4][2] = {{0, 0}, {0, 2}, {2, 2}, {2, 0}};
    for (int32_t k = 0; k < 4; ++k) {
        EXPECT_EQ(mesh.GetCorner(first, k).x, expected[k][0]) << k;
        EXPECT_EQ(mesh.GetCorner(first, k).z, expected[k][1]) << k;
    }
    EXPECT_EQ(first.GetMask(), 1);  // no mask entry
    EXPECT_EQ(first.GetPosition(), COORD3(1.0f, 0.0f, 1.0f));
    // Twelve shared edges, one link each way; cells touching at a corner only are not linked.
    EXPECT_EQ(mesh.GetNumLinks(), 24);
    // Row by row: cells at the grid's corners have two neighbours, those at the middle of a side
    // three and the centre four. The sum is the 24 links checked above.
    const int32_t linksOf[9] = {2, 3, 2, 3, 4, 3, 2, 3, 2};
    for (int32_t i = 0; i < 9; ++i) {
        const cNavPolyhedron& p = *mesh.GetPolyhedron(i);
        ASSERT_EQ(p.GetNumNeighbours(), linksOf[i]) << i;
        for (int32_t l = 0; l < p.GetNumNeighbours(); ++l) {
            const tNavLink& link = *mesh.GetLink(p, l);
            const int32_t other = link.mNeighbour;
            // 8 - i is the cell mirrored through the centre, so 0 must not link to 8 nor 2 to 6.
            // For the centre it is 4 itself, which rules out a link from a polyhedron to itself.
            EXPECT_NE(other, 4 + (4 - i)) << "diagonal " << i;
            // The neighbour links back through the same edge walked the other way.
            const cNavPolyhedron& back = *mesh.GetPolyhedron(other);
            int32_t found = 0;
            for (int32_t m = 0; m < back.GetNumNeighbours(); ++m) {
                const tNavLink& reverse = *mesh.GetLink(back, m);
                // Both cells list their corners in the same turning direction, so the edge they
                // share runs opposite ways in the two. A match therefore needs start and end
                // swapped, and exactly one such link may exist.
                found += reverse.mNeighbour == i && reverse.mEdgeStart == link.mEdgeEnd &&
                         reverse.mEdgeEnd == link.mEdgeStart;
            }
            EXPECT_EQ(found, 1) << i << " to " << other;
            EXPECT_EQ(p.GetNeighbour(l), mesh.GetPolyhedron(other));
        }
        // One past the last neighbour answers null instead of running on into the next
        // polyhedron's links.
        EXPECT_EQ(p.GetNeighbour(p.GetNumNeighbours()), nullptr);
        EXPECT_EQ(p.GetIndex(), i);
        EXPECT_FALSE(p.IsBlocked());
    }
    // Numbers kept from another mesh answer none.
    EXPECT_EQ(mesh.GetPolyhedron(9), nullptr);
    EXPECT_EQ(mesh.GetPolyhedron(-1), nullptr);
    EXPECT_FALSE(mesh.IsPointInPolyhedron(12, COORD3(1.0f, 0.0f, 1.0f)));
}

TEST(NavMeshTest, TheGrammarTakesMasksQuotesRepeatsAndHeadings) {
    // The string ends with the brace that closes the vertex list, so each case adds only the
    // opening brace before it and the blocks after it.
    const std::string vertices = "\"0 0 0\" \"2 0 0\" \"2 0 2\" \"0 0 2\" }\n";
    struct tCase {
        const char* mName;
        std::string mText;
        int32_t mMask;
        int32_t mCorners;
    };
    // The expected corner count shows what is dropped: "0 1 1 2 0 3" keeps 4, since a repeat goes
    // whether it follows its twin or comes later. The last case shows that words before a brace
    // and a block name other than PolyhedronEdges are accepted.
    const tCase cases[] = {
        {"no mask", "{ " + vertices + "{ PolyhedronEdges { 0 1 2 3 } }", 1, 4},
        {"mask", "{ " + vertices + "{ PolyhedronEdges { mask = 5 0 1 2 3 } }", 5, 4},
        {"quoted mask and corners", "{ " + vertices + "{ PolyhedronEdges { mask = \"5\" \"0\" \"1\" \"2\" } }", 5, 3},
        {"repeated corner", "{ " + vertices + "{ PolyhedronEdges { 0 1 1 2 0 3 } }", 1, 4},
        {"heading and comments", "nm_x // a name\n{ // the vertices\n" + vertices + "junk { Other { 3 2 1 } }", 1, 3},
    };
    for (const tCase& c : cases) {
        const tLoaded loaded = LoadText(c.mText);
        ASSERT_EQ(loaded.mMesh->GetNumPolyhedra(), 1) << c.mName << "\n" << loaded.mLog;
        // The vertex count stays 4 even where the block uses only three of them: unused vertices
        // are kept.
        EXPECT_EQ(loaded.mMesh->GetNumVertices(), 4) << c.mName;
        const cNavPolyhedron& p = *loaded.mMesh->GetPolyhedron(0);
        EXPECT_EQ(p.GetMask(), c.mMask) << c.mName;
        EXPECT_EQ(p.mNumCorners, c.mCorners) << c.mName;
        // Below -pi, the lowest value atan2 returns, so the first corner passes. The comparison is
        // strict, so two corners at the same heading would fail.
        float last = -10.0f;
        for (int32_t k = 0; k < p.mNumCorners; ++k) {
            const COORD3 d = loaded.mMesh->GetCorner(p, k) - p.mCentroid;
            const float heading = std::atan2(d.x, d.z);
            EXPECT_GT(heading, last) << c.mName << " corner " << k;
            last = heading;
        }
    }
}

TEST(NavMeshTest, AMalformedFileLeavesTheMeshEmptyWithItsPathAndToken) {
    const std::string square = "\"0 0 0\" \"2 0 0\" \"2 0 2\" \"0 0 2\" }\n";
    std::string manyVertices = "{ ";
    // The loop runs to MAX_VERTICES inclusive, which writes exactly one vertex too many.
    for (int32_t i = 0; i <= cNavMesh::MAX_VERTICES; ++i) manyVertices += "\"1 2 3\"\n";
    manyVertices += "} { PolyhedronEdges { 0 1 2 } }";
    std::string manyCorners = "{ ";
    // The x of each vertex is its index, so no two are alike and none can be dropped as a repeat
    // before the limit is reached. The block below lists them in order, and the expected token is
    // 512: corners 0 to 511 are taken and the next one is refused.
    for (int32_t i = 0; i <= cNavMesh::MAX_BLOCK_CORNERS; ++i)
        manyCorners += "\"" + std::to_string(i) + " 0 " + std::to_string(i % 7) + "\"\n";
    manyCorners += "} { PolyhedronEdges { ";
    for (int32_t i = 0; i <= cNavMesh::MAX_BLOCK_CORNERS; ++i) manyCorners += std::to_string(i) + " ";
    manyCorners += "} }";
    struct tCase {
        const char* mName;
        std::string mText;
        const char* mToken;
    };
    // The token is where reading stopped. A bad number is named itself, but a missing area is
    // known only once the block is complete, so those cases name the closing brace. Text that ends
    // too early has no token left and reports an empty one.
    const tCase cases[] = {
        {"corner past the vertices", "{ " + square + "{ PolyhedronEdges { 0 1 4 } }", "4"},
        {"negative corner", "{ " + square + "{ PolyhedronEdges { 0 -1 2 } }", "-1"},
        {"corner that is no number", "{ " + square + "{ PolyhedronEdges { 0 one 2 } }", "one"},
        {"block without corners", "{ " + square + "{ PolyhedronEdges { mask = 3 } }", "}"},
        // A block needs an area: one or two corners, or corners on one line across the ground, make none.
        {"block of one corner", "{ " + square + "{ PolyhedronEdges { 2 } }", "}"},
        {"block of two corners", "{ " + square + "{ PolyhedronEdges { 0 1 } }", "}"},
        {"block of one repeated corner", "{ " + square + "{ PolyhedronEdges { 3 3 3 } }", "}"},
        {"block of collinear corners", "{ \"0 0 0\" \"1 0 1\" \"2 0 2\" \"3 0 3\" } { PolyhedronEdges { 0 1 2 3 } }",
         "}"},
        {"block on one vertical line", "{ \"1 0 1\" \"1 2 1\" \"1 5 1\" } { PolyhedronEdges { 0 1 2 } }", "}"},
        {"vertex of two numbers", "{ \"0 0\" } { PolyhedronEdges { 0 } }", "\"0 0\""},
        {"vertex not finite", "{ \"0 nan 0\" } { PolyhedronEdges { 0 } }", "\"0 nan 0\""},
        {"vertex past the level", "{ \"0 0 1e30\" } { PolyhedronEdges { 0 } }", "\"0 0 1e30\""},
        {"mask past a byte", "{ " + square + "{ PolyhedronEdges { mask = 300 0 1 2 } }", "300"},
        {"ends in the vertices", "{ \"0 0 0\" \"1 0 0\"", ""},
        {"ends in a block", "{ " + square + "{ PolyhedronEdges { 0 1 2", ""},
        {"ends before the list", "{ " + square, ""},
        {"no quote at all", "nm_x { }", ""},
        {"too many vertices", manyVertices, "\"1 2 3\""},
        {"too many corners", manyCorners, "512"},
    };
    for (const tCase& c : cases) {
        const tLoaded loaded = LoadText(c.mText, "data/datafile/nav_mesh/nm_broken.txt");
        EXPECT_EQ(loaded.mMesh->GetNumPolyhedra(), 0) << c.mName;
        EXPECT_EQ(loaded.mMesh->GetNumVertices(), 0) << c.mName;
        // The most forgiving query there is, with every mask bit, the nearest allowed and no
        // height limit, must still find nothing. This also covers asking a mesh whose index was
        // never built.
        EXPECT_EQ(loaded.mMesh->FindPolyhedron(COORD3(1.0f, 0.0f, 1.0f), 0xFF, true, cNavMesh::ANY_HEIGHT), -1)
            << c.mName;
        const std::string line = "[cNavMesh::LoadFrom] data/datafile/nav_mesh/nm_broken.txt: ";
        EXPECT_NE(loaded.mLog.find(line), std::string::npos) << c.mName << "\n" << loaded.mLog;
        // The message puts its own quotes around the token. A vertex token already carries quotes,
        // so they appear doubled there, and an empty token shows as a bare pair.
        EXPECT_NE(loaded.mLog.find(std::string(" at \"") + c.mToken + "\"; the navigation mesh stays empty"),
                  std::string::npos)
            << c.mName << "\n"
            << loaded.mLog;
        // A refused text must stop before the index is built, so the rebuild line may not appear.
        EXPECT_EQ(loaded.mLog.find("Rebuild navmesh index"), std::string::npos) << c.mName;
    }
}

TEST(NavMeshTest, AFullMeshRefusesOnceAndKeepsWhatItAdded) {
    // 1950 separate cells: the 1901st is refused, the rest are read but not added.
    {
        // 50 columns by 39 rows make 1950 cells. The 1900 that fit are exactly rows 0 to 37, so
        // row 38 is missing as a whole, and the point looked up in it below would have been cell
        // 1900, the first one refused.
        const tLoaded loaded = Load(Grid(50, 39, 1.0f));
        const cNavMesh& mesh = *loaded.mMesh;
        EXPECT_EQ(Count(loaded.mLog, "[cNavMesh::Push] out of room\n"), 1u) << loaded.mLog;
        ASSERT_EQ(mesh.GetNumPolyhedra(), cNavMesh::MAX_POLYHEDRA);
        EXPECT_GT(mesh.GetNumLinks(), 0);
        EXPECT_LE(mesh.GetNumIndexNodes(), tPolyhedronIndex::MAX_NUM_NODES);
        // The last cell added is the 1900th: column 49 of row 37; it is linked and indexed.
        const int32_t last = cNavMesh::MAX_POLYHEDRA - 1;
        EXPECT_EQ(mesh.FindPolyhedron(COORD3(49.5f, 0.0f, 37.5f), 0xFF, false, cNavMesh::ANY_HEIGHT), last);
        EXPECT_EQ(mesh.FindPolyhedron(COORD3(0.5f, 0.0f, 38.5f), 0xFF, false, cNavMesh::ANY_HEIGHT), -1);
        // So many cells share more edges than the link table holds: it fills once, said once, and
        // the cells from there on keep no links.
        EXPECT_EQ(Count(loaded.mLog, "[cNavMesh::BuildLinks] out of links: polyhedron "), 1u) << loaded.mLog;
        EXPECT_LE(mesh.GetNumLinks(), cNavMesh::MAX_LINKS);
        // Links are handed out from the first polyhedron up, so cell 0 has both of its own while
        // the last has none. The 50 by 38 cells that fit share 49 * 38 + 50 * 37 = 3712 edges,
        // which would need 7424 links.
        EXPECT_EQ(mesh.GetPolyhedron(0)->GetNumNeighbours(), 2);
        EXPECT_EQ(mesh.GetPolyhedron(last)->GetNumNeighbours(), 0);
    }
    // Blocks of 500 corners: the seventeenth would pass the 8000 pool entries.
    {
        tMesh circle;
        std::vector<navmeshwrite::tVertex> ring;
        for (int32_t i = 0; i < 500; ++i) {
            const float angle = 6.2831853f * static_cast<float>(i) / 500.0f;
            ring.push_back({10.0f * std::sin(angle), 0.0f, 10.0f * std::cos(angle)});
        }
        // Sixteen rings use 16 * 500 = 8000 corners, exactly the pool. Two more are written, so
        // two are refused but the message may come only once.
        for (int32_t b = 0; b < 18; ++b) navmeshwrite::AddPolygon(circle, ring);
        const tLoaded loaded = Load(circle);
        EXPECT_EQ(Count(loaded.mLog, "[cNavMesh::Push] out of room\n"), 1u) << loaded.mLog;
        EXPECT_EQ(loaded.mMesh->GetNumPolyhedra(), 16);
        EXPECT_EQ(loaded.mMesh->GetNumCorners(), cNavMesh::MAX_CORNERS);
        // All sixteen rings cover the origin, and the one with the lowest index is expected.
        EXPECT_EQ(loaded.mMesh->FindPolyhedron(COORD3(0.0f, 0.0f, 0.0f), 0xFF, false, cNavMesh::ANY_HEIGHT), 0);
    }
}

TEST(NavMeshTest, OverlappingPolyhedraKeepTheIndexWithinItsNodes) {
    // Hundreds of the same square overlap every split: the index stops splitting instead of running
    // past its 160 nodes, and the square is still found.
    tMesh mesh;
    for (int32_t i = 0; i < 400; ++i)
        navmeshwrite::AddPolygon(mesh,
                                 {{-1.0f, 0.0f, -1.0f}, {1.0f, 0.0f, -1.0f}, {1.0f, 0.0f, 1.0f}, {-1.0f, 0.0f, 1.0f}});
    // Cleared once, before the first load. The count is checked after each of the two loads
    // without clearing in between, so the last check covers both.
    testsupport::cAssertRecorder::Clear();
    const tLoaded loaded = Load(mesh);
    EXPECT_EQ(testsupport::cAssertRecorder::Count(), 0u);
    EXPECT_GT(loaded.mMesh->GetNumPolyhedra(), 64);
    EXPECT_LE(loaded.mMesh->GetNumIndexNodes(), tPolyhedronIndex::MAX_NUM_NODES);
    EXPECT_NE(loaded.mLog.find("[cNavMesh::RegisterPolyhedron] out of nodes"), std::string::npos) << loaded.mLog;
    // The squares are identical, so any index is a right answer; only finding none is a failure.
    EXPECT_NE(loaded.mMesh->FindPolyhedron(COORD3(0.2f, 0.0f, 0.3f), 0xFF, false, cNavMesh::ANY_HEIGHT), -1);
    // Upright triangles all on one side of every z split: each split would hand a child the whole
    // list again, so the node keeps 64 and says how many it left out.
    tMesh upright;
    // Each triangle stands in the plane z = 0 with its centroid at x = 0, z = 0. It lies on the
    // higher side of the z split and reaches across the x split, so two children would each
    // receive all 100. The root stays a single node and leaves out 36. The raised third corner
    // gives the block its area.
    for (int32_t i = 0; i < 100; ++i)
        navmeshwrite::AddPolygon(upright, {{-1.0f, 0.0f, 0.0f}, {1.0f, 0.0f, 0.0f}, {0.0f, 1.0f, 0.0f}});
    const tLoaded flat = Load(upright);
    ASSERT_EQ(flat.mMesh->GetNumPolyhedra(), 100) << flat.mLog;
    EXPECT_NE(flat.mLog.find("[cNavMesh::RebuildIndex] index node 0 keeps 64 of 100 polyhedra\n"), std::string::npos)
        << flat.mLog;
    EXPECT_EQ(flat.mMesh->GetNumIndexNodes(), 1);
    EXPECT_EQ(testsupport::cAssertRecorder::Count(), 0u);
}

TEST(NavMeshTest, PointsAreInAPolyhedronWithinItsHeightBand) {
    const tLoaded loaded = Load(Grid(1, 1));
    const cNavMesh& mesh = *loaded.mMesh;
    struct tCase {
        float mHeight;
        bool mIn;
    };
    // The band runs from 0.7 below the surface to just under 3 above it: -0.7 and 2.9 are in,
    // -0.72 and 3.0 are out.
    for (const tCase& c :
         {tCase{-0.72f, false}, tCase{-0.7f, true}, tCase{0.0f, true}, tCase{2.9f, true}, tCase{3.0f, false}}) {
        EXPECT_EQ(mesh.IsPointInPolyhedron(0, COORD3(1.0f, c.mHeight, 1.0f)), c.mIn) << c.mHeight;
        float height = 0.0f;
        // This query has the lower limit but no upper one, so only the -0.72 case is false. The
        // height is written even then; with the floor at 0 it equals the point's own y.
        EXPECT_EQ(mesh.IsPointOverPolyhedron(0, COORD3(1.0f, c.mHeight, 1.0f), &height), c.mHeight > -0.72f);
        EXPECT_FLOAT_EQ(height, c.mHeight);
    }
    EXPECT_TRUE(mesh.IsPointOverPolyhedron(0, COORD3(1.0f, 10.0f, 1.0f), nullptr));
    EXPECT_FALSE(mesh.IsPointInPolyhedron(0, COORD3(2.5f, 0.0f, 1.0f)));
    EXPECT_FALSE(mesh.IsPointInPolyhedron(0, COORD3(1.0f, 0.0f, -0.1f)));
}

TEST(NavMeshTest, PointLocationWalksTheQuadtreeToTheHigherSideOfASplit) {
    const tLoaded loaded = Load(Grid(10, 10));
    const cNavMesh& mesh = *loaded.mMesh;
    ASSERT_EQ(mesh.GetNumPolyhedra(), 100);
    // A node holds at most 64 polyhedra, so 100 of them force the root to split. A child of -1
    // means there is none.
    const tPolyhedronIndex::tNode& root = mesh.GetIndex().mNodes[0];
    ASSERT_NE(root.mChildren[0], -1);
    // The split is the middle entry's centroid: x and z of 11.
    EXPECT_EQ(root.mSplit.x, 11.0f);
    EXPECT_EQ(root.mSplit.z, 11.0f);
    // A coordinate equal to the split belongs to the higher side: x = 11 gives quadrant 3, and x
    // just below it gives 2 with z unchanged. A point on a split must go down the same side each
    // time it is looked up.
    EXPECT_EQ(NavMeshQuadrant(root.mSplit, 11.0f, 11.0f), 3);
    EXPECT_EQ(NavMeshQuadrant(root.mSplit, 10.99f, 11.0f), 2);
    struct tCase {
        COORD3 mPoint;
        bool mNearest;
        int32_t mFound;
    };
    // The index is row * 10 + column with cells 2 wide: (3, 17) is column 1 of row 8, so 81. A
    // point 5 above the floor is outside the height band and is found only when the nearest is
    // allowed, as is (21, 1), which lies 1 past column 9.
    const tCase cases[] = {
        {{1.0f, 0.0f, 1.0f}, false, 0},   {{11.0f, 0.0f, 11.0f}, false, 55}, {{19.0f, 0.5f, 19.0f}, false, 99},
        {{3.0f, 0.0f, 17.0f}, false, 81}, {{25.0f, 0.0f, 1.0f}, false, -1},  {{1.0f, 5.0f, 1.0f}, false, -1},
        {{1.0f, 5.0f, 1.0f}, true, 0},    {{21.0f, 0.0f, 1.0f}, true, 9},
    };
    for (const tCase& c : cases)
        EXPECT_EQ(mesh.FindPolyhedron(c.mPoint, 0xFF, c.mNearest, cNavMesh::ANY_HEIGHT), c.mFound)
            << c.mPoint.x << " " << c.mPoint.y << " " << c.mPoint.z;
    // A mask no polyhedron shares, and a height limit under every centroid.
    EXPECT_EQ(mesh.FindPolyhedron(COORD3(1.0f, 0.0f, 1.0f), 0x02, false, cNavMesh::ANY_HEIGHT), -1);
    EXPECT_EQ(mesh.FindPolyhedron(COORD3(1.0f, 5.0f, 1.0f), 0xFF, true, -1.0f), -1);
}

TEST(NavMeshTest, BlockedPolyhedraAreMaskedOrTooSteep) {
    tMesh mesh;
    // Mask 0x81 is the default bit 1 plus 0x80. The third polyhedron has only the default mask and
    // is not blocked, so it is 0x80 that blocks this flat one.
    navmeshwrite::AddPolygon(mesh, {{0, 0, 0}, {1, 0, 0}, {1, 0, 1}, {0, 0, 1}}, 0x81);
    // It rises 2 over a run of 1, so the normal's y is 1 / sqrt(5) = 0.447. The next one rises 1
    // over 1 and has 1 / sqrt(2) = 0.707. The steepness limit lies between the two; the test does
    // not fix it more closely.
    navmeshwrite::AddPolygon(mesh, {{10, 0, 0}, {11, 0, 0}, {11, 2, 1}, {10, 2, 1}});  // normal y 0.447
    navmeshwrite::AddPolygon(mesh, {{20, 0, 0}, {21, 0, 0}, {21, 1, 1}, {20, 1, 1}});  // normal y 0.707
    const tLoaded loaded = Load(mesh);
    ASSERT_EQ(loaded.mMesh->GetNumPolyhedra(), 3);
    EXPECT_TRUE(loaded.mMesh->GetPolyhedron(0)->IsBlocked());
    EXPECT_TRUE(loaded.mMesh->GetPolyhedron(1)->IsBlocked());
    EXPECT_FALSE(loaded.mMesh->GetPolyhedron(2)->IsBlocked());
    EXPECT_NEAR(loaded.mMesh->GetPolyhedronNormal(1).y, 0.4472136f, 1e-5f);
    EXPECT_GT(loaded.mMesh->GetPolyhedronNormal(2).y, 0.0f);
    EXPECT_EQ(loaded.mMesh->GetPolyhedronNormal(0), COORD3(0.0f, 1.0f, 0.0f));
}

TEST(NavMeshTest, LinesWalkPolyhedronToPolyhedron) {
    const tLoaded loaded = Load(Grid(3, 3));
    const cNavMesh& mesh = *loaded.mMesh;
    // The outputs start with values that differ from the expected answers, so a trace that forgets
    // to write one of them fails.
    int32_t last = -1;
    bool blocked = true;
    COORD3 exit(9.0f, 9.0f, 9.0f);
    // The line crosses x = 2 at z = 1.75, z = 2 at x = 2.2, z = 4 at x = 3.8 and x = 4 at z =
    // 4.25. It visits cells 0, 1, 4, 7 and 8 and misses every grid corner, where the next cell
    // would be ambiguous. The -1 leaves the end polyhedron unnamed.
    EXPECT_TRUE(mesh.TraceLine(0, COORD3(1, 0, 0.5f), -1, COORD3(5, 0, 5.5f), 0.0f, 0xFF, &last, &blocked, &exit));
    EXPECT_EQ(last, 8);
    EXPECT_FALSE(blocked);
    // Leaving the mesh: false, the exit point on the last polyhedron's outline.
    EXPECT_FALSE(mesh.TraceLine(0, COORD3(1, 0, 1), -1, COORD3(1, 0, -3), 0.0f, 0xFF, &last, nullptr, &exit));
    EXPECT_EQ(last, 0);
    EXPECT_EQ(exit, COORD3(1.0f, 0.0f, 0.0f));
    // A margin wider than half an edge closes every way out.
    EXPECT_FALSE(mesh.TraceLine(0, COORD3(1, 0, 1), -1, COORD3(3, 0, 1), 1.1f, 0xFF, &last, nullptr, nullptr));
    // The shared edge is 2 long. A margin of 0.9 at each end leaves the opening from z = 0.9 to
    // 1.1, and the line passes at z = 1; with 1.1 nothing is left.
    EXPECT_TRUE(mesh.TraceLine(0, COORD3(1, 0, 1), -1, COORD3(3, 0, 1), 0.9f, 0xFF, &last, nullptr, nullptr));
    EXPECT_FALSE(mesh.TraceLine(9, COORD3(1, 0, 1), -1, COORD3(3, 0, 1), 0.0f, 0xFF, nullptr, nullptr, nullptr));
    EXPECT_FALSE(mesh.TraceLine(-1, COORD3(1, 0, 1), -1, COORD3(3, 0, 1), 0.0f, 0xFF, nullptr, nullptr, nullptr));

    // Through a blocked polyhedron, and into one the mask refuses.
    tMesh row;
    navmeshwrite::AddGrid(row, 0.0f, 0.0f, 0.0f, 2.0f, 1, 1);
    navmeshwrite::AddGrid(row, 2.0f, 0.0f, 0.0f, 2.0f, 1, 1, 0x81);
    navmeshwrite::AddGrid(row, 4.0f, 0.0f, 0.0f, 2.0f, 1, 1);
    const tLoaded three = Load(row);
    // The mask shares a bit with the middle cell's 0x81, so the walk goes through and reaches the
    // goal. Crossing a blocked polyhedron is only reported in the flag and does not end the walk.
    EXPECT_TRUE(three.mMesh->TraceLine(0, COORD3(1, 0, 1), -1, COORD3(5, 0, 1), 0.0f, 0xFF, &last, &blocked, nullptr));
    EXPECT_TRUE(blocked);
    // 0x02 shares no bit with 0x81, so the step into the middle cell is refused and the walk ends
    // where it started.
    EXPECT_FALSE(three.mMesh->TraceLine(0, COORD3(1, 0, 1), -1, COORD3(5, 0, 1), 0.0f, 0x02, &last, &blocked, nullptr));
    EXPECT_EQ(last, 0);
}

TEST(NavMeshTest, ALineWalkEndsFalseAtTheFourHundredFiftyFourthPolyhedron) {
    const tLoaded loaded = Load(Grid(460, 1, 1.0f));
    const cNavMesh& mesh = *loaded.mMesh;
    ASSERT_EQ(mesh.GetNumPolyhedra(), 460);
    // Cells lie in one row, so reaching cell n means visiting n + 1 polyhedra, the start included.
    // That is why cell 452 is the last that can be reached.
    const auto reaches = [&](int32_t cell) {
        return mesh.TraceLine(0, COORD3(0.5f, 0, 0.5f), -1, COORD3(static_cast<float>(cell) + 0.5f, 0, 0.5f), 0.0f,
                              0xFF, nullptr, nullptr, nullptr);
    };
    EXPECT_TRUE(reaches(452));   // the 453rd polyhedron
    EXPECT_FALSE(reaches(453));  // the 454th
    EXPECT_FALSE(reaches(459));
}

TEST(NavMeshTest, PortalCrossingsKeepClearOfTheEdgeEnds) {
    const tLoaded loaded = Load(Grid(2, 1));
    const cNavMesh& mesh = *loaded.mMesh;
    struct tCase {
        COORD3 mFrom, mTo, mCrossing;
    };
    // The shared edge runs from (2, 0, 2) to (2, 0, 0): 2 long, so the parameter stays in [0.325, 0.675].
    const tCase cases[] = {
        {{1, 0, 1}, {3, 0, 1}, {2, 0, 1}},
        {{1, 0, -5}, {3, 0, -5}, {2, 0, 0.65f}},
        {{1, 0, 7}, {3, 0, 7}, {2, 0, 1.35f}},
    };
    for (const tCase& c : cases) {
        COORD3 crossing, normal;
        int32_t neighbour = -1;
        ASSERT_TRUE(mesh.FindPortalCrossing(0, 1, c.mFrom, c.mTo, &crossing, &normal, &neighbour));
        EXPECT_NEAR(crossing.x, c.mCrossing.x, 1e-5f);
        EXPECT_NEAR(crossing.z, c.mCrossing.z, 1e-5f);
        // The normal points out of the polyhedron being left, towards the neighbour: +x from cell
        // 0 to cell 1.
        EXPECT_EQ(normal, COORD3(1.0f, 0.0f, 0.0f));
        EXPECT_EQ(neighbour, 1);
    }
    // -1 accepts whichever neighbour the line leads to, and all three outputs may be null. The
    // next two calls fail because a polyhedron has no portal to itself and because index 5 does
    // not exist in a mesh of two.
    EXPECT_TRUE(mesh.FindPortalCrossing(0, -1, COORD3(1, 0, 1), COORD3(3, 0, 1), nullptr, nullptr, nullptr));
    EXPECT_FALSE(mesh.FindPortalCrossing(0, 0, COORD3(1, 0, 1), COORD3(3, 0, 1), nullptr, nullptr, nullptr));
    EXPECT_FALSE(mesh.FindPortalCrossing(5, -1, COORD3(1, 0, 1), COORD3(3, 0, 1), nullptr, nullptr, nullptr));
}

TEST(NavMeshTest, TheNearestPolyhedronIsUnderThePointOrBesideIt) {
    const tLoaded loaded = Load(Grid(3, 3));
    const cNavMesh& mesh = *loaded.mMesh;
    COORD3 nearest;
    // Straight above a cell the weight does not matter: even 0 finds it, and the nearest point is
    // the one on the floor below, at y = 0.
    EXPECT_EQ(mesh.FindNearestPolyhedron(COORD3(1, 5, 1), 0xFF, &nearest, 0.0f), 0);
    EXPECT_EQ(nearest, COORD3(1.0f, 0.0f, 1.0f));
    EXPECT_EQ(mesh.FindNearestPolyhedron(COORD3(7, 0, 1), 0xFF, &nearest, 1.0f), 2);
    EXPECT_EQ(nearest, COORD3(6.0f, 0.0f, 1.0f));
    // Beside the mesh counts only with a weight.
    EXPECT_EQ(mesh.FindNearestPolyhedron(COORD3(7, 0, 1), 0xFF, &nearest, 0.0f), -1);
    EXPECT_EQ(mesh.FindNearestPolyhedron(COORD3(1, 0, 1), 0x02, &nearest, 1.0f), -1);
}

TEST(NavMeshTest, TheSampleMeshesLoadFromTheDataFilesAndAMissingOneLeavesItEmpty) {
    testsupport::cTempFolder folder;
    const std::filesystem::path saved = std::filesystem::current_path();
    // The data paths are relative, so the working directory moves to the temporary folder before
    // anything is written or loaded, and goes back at the end because it belongs to the whole
    // process.
    std::filesystem::current_path(folder.Path());
    InitThreads();
    ASSERT_NE(CreateAsyncFileSystem(288), nullptr);
    std::filesystem::create_directories("data/datafile/nav_mesh");
    ASSERT_TRUE(navmeshwrite::WriteSampleMesh("data/datafile/nav_mesh"));
    datafolder::Mount();
    auto mesh = std::make_unique<cNavMesh>();
    std::string log;
    {
        testsupport::cFinalSwitch logging(0);
        testing::internal::CaptureStdout();
        testing::internal::CaptureStderr();
        mesh->LoadFrom("data/datafile/nav_mesh/nm_main_menu.txt");
        // Each load replaces the mesh, so the results are read between the loads. They are checked
        // only after the capture has ended, because a failure printed during it would land in the
        // captured log.
        const int32_t count = mesh->GetNumPolyhedra();
        // The main-menu floor's cell under (5, 0, 5): column 7 of row 7.
        const int32_t found = mesh->FindPolyhedron(COORD3(5.0f, 0.0f, 5.0f), 1, false, cNavMesh::ANY_HEIGHT);
        // The safe house's, found by the level's own name: the hero walks its floor to the way back.
        char path[128];
        mesh->LoadFrom(GetLevelNavMeshPath(LEVEL_SAFEHOUSE, path, sizeof(path)));
        const int32_t houseCount = mesh->GetNumPolyhedra();
        const int32_t wayBack = mesh->FindPolyhedron(COORD3(-6.0f, 0.0f, -4.0f), 1, false, cNavMesh::ANY_HEIGHT);
        mesh->LoadFrom("data/datafile/nav_mesh/nm_absent.txt");
        log = testing::internal::GetCapturedStdout();
        testing::internal::GetCapturedStderr();
        EXPECT_EQ(count, 100) << log;
        // Ten columns to a row: 7 * 10 + 7 = 77.
        EXPECT_EQ(found, 77);
        EXPECT_EQ(houseCount, 100) << log;
        // On the edge of rows 2 and 3 at column 2: the first of them.
        EXPECT_EQ(wayBack, 22);
    }
    // The mesh held 100 polyhedra before the failed load, so a missing file also clears what was
    // there.
    EXPECT_EQ(mesh->GetNumPolyhedra(), 0);
    EXPECT_NE(log.find("[cNavMesh::LoadFrom] Failed to load data/datafile/nav_mesh/nm_absent.txt\n"), std::string::npos)
        << log;
    EXPECT_NE(log.find("[cNPCAI::cNPCAI] Size of navigation mesh : "), std::string::npos) << log;
    // Torn down in the reverse order of setup: the data file manager, then the file system, then
    // the threads.
    cDataFileManager::DestroyInstance();
    cFileSystem::Shutdown();
    ShutdownThreads();
    std::filesystem::current_path(saved);
}

TEST(NavMeshTest, TheDebugDisplayDrawsTheMeshAroundTheViewerInItsMode) {
    const tLoaded loaded = Load(Grid(3, 3));
    auto render = std::make_unique<cDebugRender>();
    float y = 0.1f;
    // Mode 0 must leave y alone as well: the check at the end expects exactly two steps of 0.03
    // from the starting 0.1, all of them from the second call.
    loaded.mMesh->DebugDisplay(*render, 0, COORD3(1, 0, 1), 0.1f, y, 0.03f);
    EXPECT_EQ(render->GetBlock(0).mTextCount, 0);
    EXPECT_EQ(render->GetBlock(0).mLineCount, 0);
    loaded.mMesh->DebugDisplay(*render, 1, COORD3(1, 0, 1), 0.1f, y, 0.03f);
    // The two title lines, then every outline edge of the nine cells within reach, and their links.
    EXPECT_GE(render->GetBlock(0).mTextCount, 2);
    // Shared edges are drawn once for each cell they belong to, so the nine cells give 36 lines,
    // and the 24 links bring the minimum to 60.
    EXPECT_GE(render->GetBlock(0).mLineCount, 9 * 4 + 24);
    EXPECT_FLOAT_EQ(y, 0.1f + 2 * 0.03f);
    EXPECT_TRUE(render->AreLinesEnabled());
}
