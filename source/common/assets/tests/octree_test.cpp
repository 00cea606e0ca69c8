// The octree: where entries land and with which node codes, crowded nodes borrowing and enlarging
// arrays, removal freeing emptied leaves, and the box and view queries against a scan of every object;
// with the frustum's box test they are built on.
#include "source/common/assets/octree.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "library/renderlib/common/frustum.h"
#include "library/systemlib/testing/testsupport.h"
#include "source/common/assets/level.h"

namespace {

using testsupport::cAssertRecorder;
using testsupport::cTestHeap;

// ---- The frustum ----

// A camera at the origin looking along `forward` with +y up: 90 degrees, square, near 1, far 100.
cFrustum MakeFrustum(const COORD3& position, const COORD3& forward) {
    const COORD3 up{0, 1, 0};
    const MATRIX44 view = MATRIX44::MakeRigidInverse(position, forward, up, Cross(up, forward));
    MATRIX44 viewProjection;
    MATRIX44::Multiply(MATRIX44::MakePerspective(90.0f, 1.0f, 1.0f, 100.0f), view, viewProjection);
    cFrustum frustum;
    frustum.SetFromMatrix(viewProjection);
    return frustum;
}

TEST(FrustumTest, ClassifiesBoxesAgainstAllSixPlanes) {
    const cFrustum ahead = MakeFrustum({0, 0, 0}, {0, 0, 1});
    const cFrustum alongX = MakeFrustum({0, 0, 0}, {1, 0, 0});
    struct tCase {
        const char* mWhat;
        const cFrustum* mFrustum;
        float mBox[6];
        int32_t mSide;
    };
    const tCase cases[] = {
        {"well inside", &ahead, {-1, -1, 10, 1, 1, 12}, cFrustum::INSIDE},
        {"behind the camera", &ahead, {-1, -1, -12, 1, 1, -10}, cFrustum::OUTSIDE},
        {"across the near plane", &ahead, {-0.1f, -0.1f, 0.5f, 0.1f, 0.1f, 2}, cFrustum::INTERSECTING},
        {"beyond the far plane", &ahead, {-1, -1, 101, 1, 1, 102}, cFrustum::OUTSIDE},
        {"across the far plane", &ahead, {-1, -1, 99, 1, 1, 102}, cFrustum::INTERSECTING},
        {"left of the left plane", &ahead, {-30, -1, 10, -20, 1, 12}, cFrustum::OUTSIDE},
        {"across the left plane", &ahead, {-12, -1, 10, -8, 1, 12}, cFrustum::INTERSECTING},
        {"above the top plane", &ahead, {-1, 20, 10, 1, 30, 12}, cFrustum::OUTSIDE},
        {"around the whole frustum", &ahead, {-500, -500, -500, 500, 500, 500}, cFrustum::INTERSECTING},
        {"turned camera, ahead", &alongX, {10, -1, -1, 12, 1, 1}, cFrustum::INSIDE},
        {"turned camera, behind", &alongX, {-12, -1, -1, -10, 1, 1}, cFrustum::OUTSIDE},
        {"turned camera, old forward", &alongX, {-1, -1, 10, 1, 1, 12}, cFrustum::OUTSIDE},
    };
    for (const tCase& c : cases) {
        SCOPED_TRACE(c.mWhat);
        EXPECT_EQ(c.mFrustum->ClassifyBox(c.mBox), c.mSide);
    }
    const float anywhere[6] = {1e6f, 1e6f, 1e6f, 1e6f + 1, 1e6f + 1, 1e6f + 1};
    EXPECT_EQ(cFrustum{}.ClassifyBox(anywhere), cFrustum::INSIDE);
}

// ---- The tree ----

// Boxes as min x, y, z, max x, y, z.
struct tBox {
    float m[6];
};

constexpr float ROOT[6] = {0, 0, 0, 64, 10, 64};

class OctreeTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_GT(mHeap.Index(), 0);
        ASSERT_TRUE(mOctree.InitPools(mNodeCount, mHeap.Index()));
        ASSERT_TRUE(mOctree.CreateRoot(ROOT));
    }
    void TearDown() override { cAssertRecorder::Clear(); }

    // The node of a code, found by its quadrant bits from the root; null when the path is not there.
    const cOctNode* FindNode(uint32_t code) const {
        const cOctNode* node = mOctree.GetRoot();
        while (node != nullptr && node->GetDepth() < OctreeCodeDepth(code))
            node = node->mChildren[OctreeCodeQuadrant(code, node->GetDepth())];
        return node;
    }
    // A box inside the depth-5 cell (cellX, cellZ) of the 64 x 64 root, whose cells are 2 wide.
    static tBox CellBox(int32_t cellX, int32_t cellZ) {
        const float x = 2.0f * cellX + 0.5f;
        const float z = 2.0f * cellZ + 0.5f;
        return {{x, 1, z, x + 1, 2, z + 1}};
    }
    uint32_t Fill(const tBox& box, int32_t kind, uint32_t firstKey, int32_t count, uint8_t flags = 1) {
        uint32_t code = OCTREE_NO_NODE;
        for (int32_t i = 0; i < count; ++i) code = mOctree.AddObject(box.m, kind, firstKey + i, flags);
        return code;
    }

    int32_t mNodeCount = 512;
    cTestHeap mHeap{16u << 20, "Streaming world heap"};
    cOctree mOctree;
};

TEST_F(OctreeTest, EntriesLandInTheDeepestQuadrantThatHoldsThemWithItsCode) {
    struct tCase {
        const char* mWhat;
        tBox mBox;
        uint32_t mCode;
    };
    const tCase cases[] = {
        // x upper at depth 0 (bit 0), then lower, lower; x and z upper at depth 2 (bits 2 and 10).
        {"small box", {{40, 1, 8, 41, 2, 9}}, 0x05000405u},
        {"height never decides", {{40, -50, 8, 41, 500, 9}}, 0x05000405u},
        // The lower x quadrant's test box runs to 32 + 64 / 16 = 36.
        {"past the root's test box", {{20, 1, 20, 37, 2, 21}}, 0x00000000u},
        // At depth 1 the upper x quadrant's test box runs to 32 + 32 / 16 = 34.
        {"within it, past the next", {{20, 1, 20, 35.9f, 2, 21}}, 0x01000000u},
        {"outside the level", {{100, 1, 100, 101, 2, 101}}, 0x00000000u},
        {"centre on the split goes upper", {{31, 1, 31, 33, 2, 33}}, 0x03000101u},
    };
    for (const tCase& c : cases) {
        SCOPED_TRACE(c.mWhat);
        EXPECT_EQ(mOctree.AddObject(c.mBox.m, 2, 1, 1), c.mCode);
    }

    // The depth-5 node of the small box: the cell [40, 42] x [8, 10] at the root's full height, loose
    // by an eighth of its size on every side.
    const cOctNode* leaf = FindNode(0x05000405u);
    ASSERT_NE(leaf, nullptr);
    EXPECT_EQ(leaf->mCode, 0x05000405u);
    const float bounds[6] = {40, 0, 8, 42, 10, 10};
    const float loose[6] = {39.75f, -1.25f, 7.75f, 42.25f, 11.25f, 10.25f};
    for (int32_t i = 0; i < 6; ++i) {
        EXPECT_FLOAT_EQ(leaf->mBounds[i], bounds[i]) << i;
        EXPECT_FLOAT_EQ(leaf->mLooseBounds[i], loose[i]) << i;
    }
    EXPECT_EQ(leaf->mEntries.mCount, 2);
    EXPECT_EQ(leaf->mEntries.mCapacity, OCTREE_SMALL_ARRAY_SIZE);
    EXPECT_EQ(mOctree.GetRoot()->mEntries.mCapacity, OCTREE_ROOT_ARRAY_SIZE);
    EXPECT_EQ(mOctree.GetRoot()->mEntries.mCount, 2);
    EXPECT_EQ(mOctree.GetRoot()->mKindCounts[0], 6);

    const tOctreeStats& stats = mOctree.GetStats();
    EXPECT_EQ(stats.mEntryCount, 6);
    EXPECT_EQ(stats.mEntriesPerDepth[0], 2);
    EXPECT_EQ(stats.mEntriesPerDepth[5], 2);
    // The root, five nodes down to the small box's cell, one for the box that stops at depth 1 and
    // three down to the split box.
    EXPECT_EQ(stats.mNodeCount, 1 + 5 + 1 + 3);
    EXPECT_EQ(stats.mNodesPerDepth[0], 1);
    EXPECT_EQ(stats.mNodesPerDepth[1], 3);
    EXPECT_EQ(stats.mNodesPerDepth[3], 2);
}

TEST_F(OctreeTest, CrowdedNodesBorrowTheTwelveBigArraysThenDoubleAndSayWhich) {
    struct tSink {
        std::vector<std::string> mMessages;
        static void Take(void* context, const char* message) {
            static_cast<tSink*>(context)->mMessages.push_back(message);
        }
    } sink;
    mOctree.SetMessageHandler(&tSink::Take, &sink);

    // The 65th entry of each of twelve leaves takes a big array of 192.
    for (int32_t cell = 0; cell < NUM_BIGOBJECTARRAY; ++cell) {
        const uint32_t code = Fill(CellBox(cell, 0), 2, 0, OCTREE_SMALL_ARRAY_SIZE + 1);
        const cOctNode* leaf = FindNode(code);
        ASSERT_NE(leaf, nullptr);
        EXPECT_EQ(leaf->GetDepth(), OCTREE_MAX_DEPTH);
        EXPECT_EQ(leaf->mEntries.mCapacity, OCTREE_BIG_ARRAY_SIZE);
        EXPECT_EQ(mOctree.GetFreeBigObjectArrayCount(), NUM_BIGOBJECTARRAY - 1 - cell);
    }
    EXPECT_TRUE(sink.mMessages.empty());

    // With none left a thirteenth leaf doubles its array, and the key's zone, section and index are named.
    const uint32_t key = (3u << 28) | (17u << 16) | 1234u;
    const uint32_t staticKey = (2u << 28) | (5u << 16) | 77u;
    testing::internal::CaptureStdout();
    uint32_t code = Fill(CellBox(20, 0), 2, 0, OCTREE_SMALL_ARRAY_SIZE);
    EXPECT_EQ(mOctree.AddObject(CellBox(20, 0).m, 7, key, 1), code);
    const uint32_t staticCode = Fill(CellBox(21, 0), 1, 0, OCTREE_SMALL_ARRAY_SIZE);
    EXPECT_EQ(mOctree.AddObject(CellBox(21, 0).m, 1, staticKey, 1), staticCode);
    const std::string log = testing::internal::GetCapturedStdout();
    EXPECT_NE(log.find("cOctree::SwitchToBigObjectArray failed! We might need to increase NUM_BIGOBJECTARRAY?"),
              std::string::npos);
    EXPECT_NE(log.find("cOctNode array resized! 7(3,17,1234)\n"), std::string::npos);
    EXPECT_NE(log.find("cOctNode array resized! StaticGeo(2,5,77)\n"), std::string::npos);
    EXPECT_EQ(sink.mMessages, (std::vector<std::string>{"cOctNode array resized! 7(3,17,1234)",
                                                        "cOctNode array resized! StaticGeo(2,5,77)"}));
    EXPECT_EQ(FindNode(code)->mEntries.mCapacity, 2 * OCTREE_SMALL_ARRAY_SIZE);
    EXPECT_EQ(FindNode(code)->mEntries.mCount, OCTREE_SMALL_ARRAY_SIZE + 1);

    // A full big array doubles too, and goes back to the set for another node.
    testing::internal::CaptureStdout();
    code = Fill(CellBox(0, 0), 2, 1000, OCTREE_BIG_ARRAY_SIZE - OCTREE_SMALL_ARRAY_SIZE);
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(FindNode(code)->mEntries.mCapacity, 2 * OCTREE_BIG_ARRAY_SIZE);
    EXPECT_EQ(FindNode(code)->mEntries.mCount, OCTREE_BIG_ARRAY_SIZE + 1);
    EXPECT_EQ(mOctree.GetFreeBigObjectArrayCount(), 1);
    EXPECT_EQ(mOctree.GetStats().mEntryCount, NUM_BIGOBJECTARRAY * (OCTREE_SMALL_ARRAY_SIZE + 1) +
                                                  2 * (OCTREE_SMALL_ARRAY_SIZE + 1) + OCTREE_BIG_ARRAY_SIZE -
                                                  OCTREE_SMALL_ARRAY_SIZE);

    // The root's 1,025th entry doubles the root.
    const tBox everywhere = {{-1, 0, -1, 65, 10, 65}};
    testing::internal::CaptureStdout();
    EXPECT_EQ(Fill(everywhere, 5, 0, OCTREE_ROOT_ARRAY_SIZE + 1), 0u);
    EXPECT_NE(testing::internal::GetCapturedStdout().find("cOctNode array resized! 5(0,0,1024)"), std::string::npos);
    EXPECT_EQ(mOctree.GetRoot()->mEntries.mCapacity, 2 * OCTREE_ROOT_ARRAY_SIZE);

    // Emptying the tree gives every array back and every node to the pool.
    mOctree.Clear();
    EXPECT_EQ(mOctree.GetFreeBigObjectArrayCount(), NUM_BIGOBJECTARRAY);
    EXPECT_EQ(mOctree.GetNodePool().GetCurrent(), 0);
    EXPECT_EQ(mOctree.GetStats().mNodeCount, 1);
    EXPECT_EQ(mOctree.GetStats().mEntryCount, 0);
    EXPECT_EQ(mOctree.GetRoot()->mEntries.mCount, 0);
    EXPECT_EQ(mOctree.GetRoot()->mKindCounts[0], 0);
    EXPECT_EQ(cAssertRecorder::Count(), 0u);
}

// Releasing the spare arrays leaves a tree that lent none as it was; one that lent a big array goes
// first, so no node keeps a freed array. Without spares a crowded node grows its own array.
TEST_F(OctreeTest, ReleasingTheSpareArraysNeverLeavesANodeOnAFreedOne) {
    for (const bool lend : {false, true}) {
        SCOPED_TRACE(lend ? "a big array lent" : "none lent");
        ASSERT_TRUE(mOctree.InitPools(mNodeCount, mHeap.Index()));
        ASSERT_TRUE(mOctree.CreateRoot(ROOT));
        const uint32_t code = Fill(CellBox(3, 3), 2, 0, lend ? OCTREE_SMALL_ARRAY_SIZE + 1 : 4);
        mOctree.ReleaseOctreeQueryBuffers();
        EXPECT_EQ(mOctree.GetFreeBigObjectArrayCount(), 0);
        EXPECT_EQ(mOctree.GetRoot() == nullptr, lend);
        if (!lend) { EXPECT_EQ(FindNode(code)->mEntries.mCount, 4); }
        mOctree.ReleaseOctreeQueryBuffers();  // a second release finds nothing to free
        ASSERT_TRUE(mOctree.CreateRoot(ROOT));
        testing::internal::CaptureStdout();
        const uint32_t crowded = Fill(CellBox(5, 5), 2, 100, OCTREE_SMALL_ARRAY_SIZE + 1);
        testing::internal::GetCapturedStdout();
        ASSERT_NE(crowded, OCTREE_NO_NODE);
        EXPECT_EQ(FindNode(crowded)->mEntries.mCount, OCTREE_SMALL_ARRAY_SIZE + 1);
    }
}

TEST_F(OctreeTest, SwitchingRefusesArraysThatAreBigAlreadyAndReturningArraysThatWereNotLent) {
    tOctreeEntry small[OCTREE_SMALL_ARRAY_SIZE];
    small[0].mKey = 42;
    tOctreeEntryArray array{OCTREE_SMALL_ARRAY_SIZE, small, 1};
    ASSERT_TRUE(mOctree.SwitchToBigObjectArray(array));
    EXPECT_NE(array.mEntries, small);
    EXPECT_EQ(array.mCapacity, OCTREE_BIG_ARRAY_SIZE);
    EXPECT_EQ(array.mEntries[0].mKey, 42u);

    EXPECT_FALSE(mOctree.SwitchToBigObjectArray(array));
    tOctreeEntryArray stranger{OCTREE_BIG_ARRAY_SIZE, small, 0};
    EXPECT_FALSE(mOctree.ReturnBigObjectArray(stranger));
    EXPECT_EQ(cAssertRecorder::Count(), 2u);
    cAssertRecorder::Clear();

    ASSERT_TRUE(mOctree.ReturnBigObjectArray(array));
    EXPECT_EQ(array.mEntries, small);
    EXPECT_EQ(array.mCapacity, OCTREE_SMALL_ARRAY_SIZE);
    EXPECT_EQ(small[0].mKey, 42u);
    EXPECT_EQ(mOctree.GetFreeBigObjectArrayCount(), NUM_BIGOBJECTARRAY);
}

TEST_F(OctreeTest, RemovalFillsTheHoleFromTheEndAndFreesEmptiedLeaves) {
    const uint32_t code = Fill(CellBox(3, 4), 2, 0, OCTREE_SMALL_ARRAY_SIZE + 1, 1);
    EXPECT_EQ(mOctree.AddObject(CellBox(3, 4).m, 3, 7, 4), code);
    const cOctNode* leaf = FindNode(code);
    ASSERT_NE(leaf, nullptr);
    const int32_t nodes = mOctree.GetStats().mNodeCount;
    const int32_t entries = mOctree.GetStats().mEntryCount;
    EXPECT_EQ(mOctree.GetFreeBigObjectArrayCount(), NUM_BIGOBJECTARRAY - 1);

    // Absent entries, by key, by kind or on a path that does not exist, change nothing.
    EXPECT_EQ(mOctree.RemoveObject(code, 2, 999), 0);
    EXPECT_EQ(mOctree.RemoveObject(code, 4, 7), 0);
    EXPECT_EQ(mOctree.RemoveObject(0x05000000u, 3, 7), 0);
    EXPECT_EQ(mOctree.RemoveObject(0x09000000u, 3, 7), 0);
    EXPECT_EQ(mOctree.GetStats().mEntryCount, entries);
    EXPECT_EQ(mOctree.GetRoot()->mKindCounts[0], OCTREE_SMALL_ARRAY_SIZE + 1);
    EXPECT_EQ(mOctree.GetRoot()->mKindCounts[2], 1);

    // The last entry moves into the hole.
    EXPECT_EQ(mOctree.RemoveObject(code, 2, 5), 1);
    EXPECT_EQ(leaf->mEntries.mEntries[5].mKind, 3);
    EXPECT_EQ(leaf->mEntries.mEntries[5].mKey, 7u);
    EXPECT_EQ(mOctree.RemoveObject(code, 3, 7), 4);
    EXPECT_EQ(mOctree.GetRoot()->mKindCounts[2], 0);
    EXPECT_EQ(mOctree.GetStats().mEntryCount, entries - 2);
    EXPECT_EQ(mOctree.GetStats().mNodeCount, nodes);

    // The leaf's last entry takes the whole empty branch with it, and the big array comes back.
    for (uint32_t key = 0; key <= OCTREE_SMALL_ARRAY_SIZE; ++key)
        if (key != 5) {
            EXPECT_EQ(mOctree.RemoveObject(code, 2, key), 1) << key;
        }
    EXPECT_EQ(mOctree.GetStats().mNodeCount, 1);
    EXPECT_EQ(mOctree.GetStats().mEntryCount, 0);
    EXPECT_EQ(mOctree.GetNodePool().GetCurrent(), 0);
    EXPECT_EQ(mOctree.GetRoot()->mChildCount, 0);
    EXPECT_EQ(mOctree.GetRoot()->mKindCounts[0], 0);
    EXPECT_EQ(mOctree.GetFreeBigObjectArrayCount(), NUM_BIGOBJECTARRAY);
    EXPECT_EQ(mOctree.RemoveObject(code, 2, 5), 0);
}

TEST(OctreePoolTest, AnExhaustedNodePoolKeepsEntriesHigherUpAndLosesNone) {
    cTestHeap heap(4u << 20, "Streaming world heap");
    cOctree octree;
    ASSERT_TRUE(octree.InitPools(2, heap.Index()));
    ASSERT_TRUE(octree.CreateRoot(ROOT));
    const float box[6] = {40, 1, 8, 41, 2, 9};
    testing::internal::CaptureStdout();
    const uint32_t code = octree.AddObject(box, 2, 1, 1);
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(OctreeCodeDepth(code), 2);
    EXPECT_TRUE(cAssertRecorder::Saw("No more slot to allocate! Increase the max count!"));
    cAssertRecorder::Clear();
    tOctreeEntry found[4];
    EXPECT_EQ(octree.QueryBox(box, found, 4, 1), 1);
    EXPECT_EQ(octree.RemoveObject(code, 2, 1), 1);
    EXPECT_EQ(octree.GetNodePool().GetCurrent(), 0);

    // Without a root nothing is taken in.
    octree.DestroyRoot();
    EXPECT_EQ(octree.AddObject(box, 2, 1, 1), OCTREE_NO_NODE);
    EXPECT_EQ(cAssertRecorder::Count(), 1u);
    cAssertRecorder::Clear();
    EXPECT_EQ(octree.QueryBox(box, found, 4, 1), 0);
}

// A level's entries spread over every deepest cell need the whole tree: the level's pool has room for it.
class OctreeLevelPoolTest : public OctreeTest {
protected:
    OctreeLevelPoolTest() { mNodeCount = cLevel::OCTREE_NODE_COUNT; }
};

TEST_F(OctreeLevelPoolTest, EntriesSpreadOverEveryCellOfTheLevelAllFindTheirDeepestNode) {
    testing::internal::CaptureStdout();
    uint32_t key = 0;
    for (int32_t x = 0; x < 32; ++x)
        for (int32_t z = 0; z < 32; ++z) {
            const uint32_t code = Fill(CellBox(x, z), 2, key++, 1);
            EXPECT_EQ(OctreeCodeDepth(code), OCTREE_MAX_DEPTH) << x << "," << z;
        }
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(cAssertRecorder::Count(), 0u);
    EXPECT_EQ(mOctree.GetNodePool().GetCurrent(), OCTREE_FULL_TREE_NODE_COUNT);
    EXPECT_EQ(mOctree.GetStats().mNodesPerDepth[OCTREE_MAX_DEPTH], 1024);
    EXPECT_EQ(mOctree.GetStats().mEntriesPerDepth[OCTREE_MAX_DEPTH], 1024);
}

// ---- Queries against a scan of every object ----

class OctreeQueryTest : public OctreeTest {
protected:
    static constexpr int32_t OBJECT_COUNT = 3000;
    static constexpr int32_t CAPACITY = 4096;

    // Room for every node of a full tree, so that the objects spread over all the cells they fall in.
    OctreeQueryTest() { mNodeCount = 1 + 4 + 16 + 64 + 256 + 1024; }
    void SetUp() override {
        OctreeTest::SetUp();
        uint64_t state = 12345;
        auto next = [&state] {
            state = state * 6364136223846793005ull + 1442695040888963407ull;
            return static_cast<float>(state >> 40) / static_cast<float>(1u << 24);
        };
        mBoxes.resize(OBJECT_COUNT);
        for (int32_t i = 0; i < OBJECT_COUNT; ++i) {
            // Mostly small objects, one in twenty large enough to stay high in the tree.
            const float size = (i % 20 == 0) ? 4.0f + 20.0f * next() : 0.1f + 1.5f * next();
            const float x = -4.0f + 72.0f * next();
            const float z = -4.0f + 72.0f * next();
            const float y = 10.0f * next();
            mBoxes[i] = {{x, y, z, x + size, y + 1.0f, z + size}};
            const uint8_t flags = static_cast<uint8_t>(1u << (i % 3));
            ASSERT_NE(mOctree.AddObject(mBoxes[i].m, 2, static_cast<uint32_t>(i), flags), OCTREE_NO_NODE);
        }
        ASSERT_EQ(cAssertRecorder::Count(), 0u);
        ASSERT_GT(mOctree.GetStats().mNodesPerDepth[OCTREE_MAX_DEPTH], 512);
        mOut.resize(CAPACITY + 1);
    }
    static uint8_t FlagsOf(int32_t i) { return static_cast<uint8_t>(1u << (i % 3)); }
    // The keys written, each once.
    std::set<uint32_t> Keys(int32_t count) {
        std::set<uint32_t> keys;
        for (int32_t i = 0; i < count; ++i) EXPECT_TRUE(keys.insert(mOut[i].mKey).second) << mOut[i].mKey;
        return keys;
    }

    std::vector<tBox> mBoxes;
    std::vector<tOctreeEntry> mOut;
};

TEST_F(OctreeQueryTest, BoxQueriesReturnEveryObjectThatMeetsTheBoxInXAndZ) {
    const tBox queries[] = {
        {{10, 0, 10, 14, 10, 14}},  {{30, 0, 30, 34, 1, 34}},  {{-10, 0, -10, 2, 10, 70}},
        {{60, 0, 60, 80, 10, 80}},  {{33, -99, 1, 33, 99, 1}}, {{-100, 0, -100, 100, 10, 100}},
        {{20, 50, 20, 40, 60, 40}},
    };
    for (const tBox& query : queries) {
        SCOPED_TRACE(testing::Message() << query.m[0] << "," << query.m[2] << " " << query.m[3] << "," << query.m[5]);
        const int32_t count = mOctree.QueryBox(query.m, mOut.data(), CAPACITY, 1 | 4);
        const std::set<uint32_t> keys = Keys(count);
        for (int32_t i = 0; i < OBJECT_COUNT; ++i) {
            const float* b = mBoxes[i].m;
            const bool meets = b[0] <= query.m[3] && b[3] >= query.m[0] && b[2] <= query.m[5] && b[5] >= query.m[2];
            const bool asked = (FlagsOf(i) & 5) != 0;
            if (!asked) {
                EXPECT_EQ(keys.count(i), 0u) << i;
            } else if (meets) {
                EXPECT_EQ(keys.count(i), 1u) << i;
            }
        }
    }
    // A box over the whole level collects the whole tree.
    const tBox all = {{-100, 0, -100, 100, 10, 100}};
    EXPECT_EQ(mOctree.QueryBox(all.m, mOut.data(), CAPACITY, 7), OBJECT_COUNT);
    EXPECT_EQ(mOctree.CollectAll(mOut.data(), CAPACITY, 7), OBJECT_COUNT);
    EXPECT_EQ(mOctree.CollectAll(mOut.data(), CAPACITY, 2), OBJECT_COUNT / 3);
}

TEST_F(OctreeQueryTest, QueriesNeverWriteBeyondTheCapacity) {
    const tBox all = {{-100, 0, -100, 100, 10, 100}};
    const cFrustum frustum = MakeFrustum({32, 5, -20}, {0, 0, 1});
    tViewList views;
    views.mCount = 1;
    views.mViews[0] = frustum;
    for (int32_t capacity : {0, 1, 10, 999}) {
        SCOPED_TRACE(capacity);
        mOut.assign(CAPACITY + 1, tOctreeEntry{-1, 0xDEADu, 0, 0});
        EXPECT_EQ(mOctree.QueryBox(all.m, mOut.data(), capacity, 7), capacity);
        EXPECT_EQ(mOut[capacity].mKey, 0xDEADu);
        EXPECT_EQ(mOctree.CollectAll(mOut.data(), capacity, 7), capacity);
        EXPECT_EQ(mOut[capacity].mKey, 0xDEADu);
        EXPECT_LE(mOctree.QueryFrustum(frustum, mOut.data(), capacity, 7), capacity);
        EXPECT_EQ(mOut[capacity].mKey, 0xDEADu);
        EXPECT_LE(mOctree.QueryFrustums(views, 0, 1, mOut.data(), capacity, 7), capacity);
        EXPECT_EQ(mOut[capacity].mKey, 0xDEADu);
    }
}

TEST_F(OctreeQueryTest, ViewQueriesReturnEveryObjectNotOutsideAndTheViewsThatMaySeeIt) {
    // Two cameras at the level's near edge looking in, one inside looking along x; views past
    // the list's count are named in the mask and ignored.
    tViewList views;
    views.mCount = 3;
    views.mViews[0] = MakeFrustum({16, 5, -10}, {0, 0, 1});
    views.mViews[1] = MakeFrustum({48, 5, -10}, {0, 0, 1});
    views.mViews[2] = MakeFrustum({32, 5, 20}, {1, 0, 0});
    const int32_t count = mOctree.QueryFrustums(views, 0, 0xFFu, mOut.data(), CAPACITY, 7);
    std::vector<uint32_t> masks(OBJECT_COUNT, 0);
    for (int32_t i = 0; i < count; ++i) masks[mOut[i].mKey] = mOut[i].mViewMask;
    EXPECT_EQ(static_cast<int32_t>(Keys(count).size()), count);
    int32_t seen = 0;
    for (int32_t i = 0; i < OBJECT_COUNT; ++i) {
        uint32_t seeing = 0;
        for (int32_t view = 0; view < views.mCount; ++view)
            if (views.mViews[view].ClassifyBox(mBoxes[i].m) != cFrustum::OUTSIDE) seeing |= 1u << view;
        EXPECT_EQ(masks[i] & seeing, seeing) << i;
        EXPECT_EQ(masks[i] & ~7u, 0u) << i;
        if (seeing) ++seen;
    }
    EXPECT_GT(seen, OBJECT_COUNT / 4);
    EXPECT_LT(count, OBJECT_COUNT);

    // One view alone finds the same objects as the single-view query.
    const int32_t single = mOctree.QueryFrustum(views.mViews[2], mOut.data(), CAPACITY, 7);
    const std::set<uint32_t> singleKeys = Keys(single);
    const int32_t alone = mOctree.QueryFrustums(views, 0, 4, mOut.data(), CAPACITY, 7);
    EXPECT_EQ(Keys(alone), singleKeys);
    for (int32_t i = 0; i < alone; ++i) EXPECT_EQ(mOut[i].mViewMask, 4u);
    for (int32_t i = 0; i < OBJECT_COUNT; ++i)
        if (views.mViews[2].ClassifyBox(mBoxes[i].m) != cFrustum::OUTSIDE) {
            EXPECT_EQ(singleKeys.count(i), 1u) << i;
        }

    // Views known to see everything are passed down without a test.
    const int32_t frustumTests = mOctree.GetStats().mFrustumTestedNodes;
    EXPECT_EQ(mOctree.QueryFrustums(views, 2, 0, mOut.data(), CAPACITY, 7), OBJECT_COUNT);
    for (int32_t i = 0; i < OBJECT_COUNT; ++i) EXPECT_EQ(mOut[i].mViewMask, 2u);
    EXPECT_EQ(mOctree.GetStats().mFrustumTestedNodes, frustumTests);
}

TEST_F(OctreeTest, NodesWithoutTheAskedKindsAreSkippedUnlessEveryNodeCounts) {
    // One plane through x = 11 cuts every node above the cell (5, 5), so the query goes down to it.
    cFrustum cut;
    cut.mPlanes[0] = {1, 0, 0, -11};
    tOctreeEntry out[8];
    auto testedBy = [&](const cFrustum& frustum, uint8_t flags, int32_t& count) {
        const int32_t before = mOctree.GetStats().mFrustumTestedNodes;
        count = mOctree.QueryFrustum(frustum, out, 8, flags);
        return mOctree.GetStats().mFrustumTestedNodes - before;
    };
    for (int32_t cell = 0; cell < 32; ++cell) Fill(CellBox(cell, 31 - cell), 0, static_cast<uint32_t>(cell), 1, 1);
    int32_t count = 0;
    EXPECT_EQ(testedBy(cut, 2, count), 0);
    EXPECT_EQ(count, 0);

    // One flag-2 entry: only the nodes on its path hold the kind.
    const uint32_t code = mOctree.AddObject(CellBox(5, 5).m, 3, 99, 2);
    ASSERT_EQ(OctreeCodeDepth(code), OCTREE_MAX_DEPTH);
    EXPECT_EQ(testedBy(cut, 2, count), OCTREE_MAX_DEPTH + 1);
    EXPECT_EQ(count, 1);
    EXPECT_EQ(mOctree.RemoveObject(code, 3, 99), 2);
    EXPECT_EQ(testedBy(cut, 2, count), 0);

    // With every node counting no counts are kept, and nothing is skipped for want of a kind.
    mOctree.Clear();
    mOctree.SetCountAll(true);
    for (int32_t cell = 0; cell < 32; ++cell) Fill(CellBox(cell, 31 - cell), 0, static_cast<uint32_t>(cell), 1, 1);
    EXPECT_EQ(mOctree.GetRoot()->mKindCounts[0], 0);
    EXPECT_GT(testedBy(cut, 2, count), OCTREE_MAX_DEPTH + 1);
    EXPECT_EQ(count, 0);
}

}  // namespace
