// The level's game objects and octree queries: the nearest light and probe to a box, the pieces a
// blast breaks, the cull test, the marker draws and spheres, and the shared model table with its
// scene items.
#include "source/common/assets/levelobjects.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "library/renderlib/common/debugrender.h"
#include "library/renderlib/common/renderobject.h"
#include "library/renderlib/common/texturesetmanager.h"
#include "library/renderlib/common/vertexbuffermanager.h"
#include "library/renderlib/testing/rendertesting.h"
#include "library/systemlib/common/asyncfilesystem.h"
#include "library/systemlib/common/filesystem.h"
#include "library/systemlib/common/thread.h"
#include "library/systemlib/testing/testsupport.h"
#include "source/common/assets/assetclasses.h"
#include "source/common/assets/tests/datafolder.h"
#include "source/common/assets/tests/testfamily.h"

namespace {

using testsupport::cAssertRecorder;
using testsupport::cTestHeap;

// Minimum corner first, then maximum, each as x, y, z. The boxes passed to AddObject below use the
// same order.
constexpr float ROOT[6] = {-512.0f, -64.0f, -512.0f, 512.0f, 64.0f, 512.0f};

// Stands in for the level's own storage: a key is an index into the vector, and an unknown key
// gives null. The pointers lead into the vectors, so a later push_back may invalidate them.
class cTable : public cLightProbeSource {
public:
    const tLevelLight* GetLight(uint32_t key) const override { return key < mLights.size() ? &mLights[key] : nullptr; }
    const tLevelProbe* GetProbe(uint32_t key) const override { return key < mProbes.size() ? &mProbes[key] : nullptr; }
    std::vector<tLevelLight> mLights;
    std::vector<tLevelProbe> mProbes;
};

// GoogleTest builds a new fixture object for each test, so the tree and the table start empty and
// keys count from 0 again.
class LevelQueriesTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(mOctree.InitPools(64, mHeap.Index()));
        ASSERT_TRUE(mOctree.CreateRoot(ROOT));
        // Asserts are counted across the process, so they are cleared on both sides of a test.
        // Otherwise a count left by one test would show up in the next.
        cAssertRecorder::Clear();
    }
    void TearDown() override { cAssertRecorder::Clear(); }
    // A light of the radius at the position, its box the sphere's.
    uint32_t AddLight(const COORD3& position, float radius, uint32_t flags, bool disabled = false) {
        tLevelLight light;
        // The key is the index the light is about to get in the table, so exactly one push_back
        // must follow before another key is made.
        light.mKey = static_cast<uint32_t>(mTable.mLights.size());
        light.mPosition = position;
        light.mRadius = radius;
        light.mFlags = flags;
        light.mDisabled = disabled;
        light.mBoxMin = position - COORD3(radius, radius, radius);
        light.mBoxMax = position + COORD3(radius, radius, radius);
        // The insertion comes before the copy into the table, so that the stored light carries
        // whatever the insertion writes to the record. RemoveLevelLight later works from that
        // stored copy.
        InsertLevelLight(mOctree, light);
        mTable.mLights.push_back(light);
        return light.mKey;
    }
    uint32_t AddProbe(const COORD3& position) {
        const uint32_t key = static_cast<uint32_t>(mTable.mProbes.size());
        // A probe has no extent, so its box is a single point with equal corners.
        const float box[6] = {position.x, position.y, position.z, position.x, position.y, position.z};
        mOctree.AddObject(box, 4, key, 4);
        mTable.mProbes.push_back({position});
        return key;
    }
    // The queried box is fixed, centred on the origin with half extent 1. Tests vary the result
    // through what they insert and through the excluded list, the mask and the probe switch.
    tBoxQueryResult Query(const uint32_t* excluded = nullptr, uint32_t mask = 1, bool probes = true) {
        return QueryLevelBox(mOctree, mTable, COORD3(-1.0f, -1.0f, -1.0f), COORD3(1.0f, 1.0f, 1.0f), mask, excluded,
                             probes);
    }

    // Declared before the octree and so destroyed after it: the octree's pools are set up on this
    // heap by its index.
    cTestHeap mHeap{4u << 20, "Streaming world heap"};
    cOctree mOctree;
    cTable mTable;
};

TEST_F(LevelQueriesTest, TheLightWithTheDeepestOverlapWins) {
    // Box centre at the origin, half extent 1: gap = distance - radius - 1.
    const uint32_t shallow = AddLight({5.0f, 0.0f, 0.0f}, 3.0f, 1);  // gap -1
    const uint32_t deep = AddLight({5.0f, 0.0f, 0.0f}, 7.0f, 1);     // gap -3
    // Its gap would be 0 - 20 - 1 = -21, far deeper than the winner's -3, so a missing mask test
    // would change the result.
    AddLight({0.0f, 0.0f, 0.0f}, 20.0f, 0);                          // lacks the mask's bit: never
    AddLight({0.0f, 0.0f, 0.0f}, 30.0f, 1, true);                    // disabled
    // The gap is 40 - 2 - 1 = 37, and a positive gap means that sphere and box do not meet.
    AddLight({40.0f, 0.0f, 0.0f}, 2.0f, 1);                          // too far to overlap
    tBoxQueryResult result = Query();
    // Two usable lights overlap the box, yet the count is 1: it tells how many lights the result
    // keeps, not how many were in reach.
    EXPECT_EQ(result.mCount, 1);
    EXPECT_EQ(result.mLight, static_cast<int32_t>(deep));
    EXPECT_NE(result.mLight, static_cast<int32_t>(shallow));
    // The mask needs all its bits.
    EXPECT_EQ(Query(nullptr, 3).mCount, 0);
    // No light is reported as -1, because 0 is a valid key.
    EXPECT_EQ(Query(nullptr, 3).mLight, -1);
}

// A record with room for three keeps the three deepest overlaps, deepest first, the first of equals ahead.
TEST_F(LevelQueriesTest, ARecordOfThreeKeepsTheThreeDeepestOverlapsInOrder) {
    // The lights carry no flags and are still selected: SelectLevelLights takes no mask, unlike
    // QueryLevelBox.
    const uint32_t gaps[] = {
        AddLight({5.0f, 0.0f, 0.0f}, 4.5f, 0),  // gap -0.5
        AddLight({5.0f, 0.0f, 0.0f}, 7.0f, 0),  // -3
        AddLight({5.0f, 0.0f, 0.0f}, 5.0f, 0),  // -1
        AddLight({5.0f, 0.0f, 0.0f}, 6.0f, 0),  // -2
        AddLight({5.0f, 0.0f, 0.0f}, 5.0f, 0),  // -1, after the first of that gap
    };
    struct tCase {
        int32_t mCapacity;
        int32_t mCount;
        int32_t mExpected[3];
    };
    // The expected numbers index gaps. With room for three the order is -3 (1), -2 (3), -1 (2),
    // and the fifth light loses its tie with the third. With room for one, a deeper light found
    // later must push out the one already held.
    const tCase cases[] = {{3, 3, {1, 3, 2}}, {1, 1, {1, -1, -1}}, {0, 0, {-1, -1, -1}}};
    for (const tCase& c : cases) {
        // Slots beyond the capacity must keep this -1, which shows that nothing is written past
        // the room given.
        int32_t lights[3] = {-1, -1, -1};
        // Starts at a value that is not the answer, so the check for -1 below proves that the call
        // writes the probe even when there is none.
        int32_t probe = 7;
        EXPECT_EQ(SelectLevelLights(mOctree, mTable, COORD3(-1, -1, -1), COORD3(1, 1, 1), lights, c.mCapacity, &probe),
                  c.mCount);
        for (int32_t i = 0; i < 3; ++i)
            EXPECT_EQ(lights[i], c.mExpected[i] == -1 ? -1 : static_cast<int32_t>(gaps[c.mExpected[i]]))
                << c.mCapacity << " " << i;
        EXPECT_EQ(probe, -1);
    }
}

TEST_F(LevelQueriesTest, OnlyExcludableLightsAreSkippedByIdentifier) {
    AddLight({90.0f, 0.0f, 0.0f}, 1.0f, 0);  // identifier 0 ends the exclusion list, so no light uses it here
    // Its gap is 0 - 9 - 1 = -10 against -7 for the plain light, so it wins whenever it is not
    // excluded.
    const uint32_t excludable = AddLight({0.0f, 0.0f, 0.0f}, 9.0f, 1 | tLevelLight::FLAG_EXCLUDABLE);
    const uint32_t plain = AddLight({0.0f, 0.0f, 0.0f}, 6.0f, 1);
    // A list that starts with 0 is empty, so nothing is skipped.
    const uint32_t none[1] = {0};
    const uint32_t both[2] = {plain, excludable};
    EXPECT_EQ(Query(none).mLight, static_cast<int32_t>(excludable));
    // The nearest is skipped because its identifier is listed; the listed plain light is not.
    EXPECT_EQ(Query(both).mLight, static_cast<int32_t>(plain));
}

TEST_F(LevelQueriesTest, TheNearestProbeWinsAndTheFirstOfEquals) {
    // This probe is 0.8 from the box centre and the next two are 0.5 from it. The nearest is
    // therefore not the first inserted, and the tie falls to the earlier of the two.
    AddProbe({0.8f, 0.0f, 0.0f});
    const uint32_t first = AddProbe({0.0f, 0.5f, 0.0f});
    AddProbe({0.0f, -0.5f, 0.0f});
    tBoxQueryResult result = Query();
    EXPECT_EQ(result.mProbe, static_cast<int32_t>(first));
    EXPECT_EQ(result.mLight, -1);
    // With probes switched off the result stays at -1, although three lie in the box.
    EXPECT_EQ(Query(nullptr, 1, false).mProbe, -1);
}

TEST_F(LevelQueriesTest, ARemovedLightIsNoLongerFound) {
    AddLight({0.0f, 0.0f, 0.0f}, 5.0f, 1);
    ASSERT_EQ(Query().mCount, 1);
    RemoveLevelLight(mOctree, mTable.mLights[0]);
    // The removal also resets the node in the light's record, so the record no longer refers to a
    // place in the tree.
    EXPECT_EQ(mTable.mLights[0].mNode, OCTREE_NO_NODE);
    // The light is still in mTable, so the empty result comes from the tree and not from a failed
    // lookup.
    EXPECT_EQ(Query().mCount, 0);
}

// Keeps the minimum x and the grey of each box in drawing order, which is enough to tell the depth
// of a node and whether it was highlighted.
class cBoxes : public cDebugBoxDrawer {
public:
    void DrawBox(const float (&box)[6], float grey) override {
        mMinX.push_back(box[0]);
        mGrey.push_back(grey);
    }
    std::vector<float> mMinX;
    std::vector<float> mGrey;
};

TEST_F(LevelQueriesTest, TheOctreeDrawsEveryNodeShrunkByDepthAndGreysOneInTen) {
    // Entries small enough to sink two levels make a root, one child and one grandchild.
    const float small[6] = {-500, 0, -500, -499, 1, -499};
    // A box one unit wide in a corner of a root 1024 units wide fits into ever smaller nodes,
    // which is what makes it sink.
    mOctree.AddObject(small, 0, 1, 1);
    int32_t counter = 4;  // the next frame's counter is 5: visit numbers ending in 1 are grey
    cBoxes boxes;
    // The caller owns the counter and the call advances it by one, so it has to live on from frame
    // to frame.
    DrawOctreeDebug(mOctree, counter, boxes);
    EXPECT_EQ(counter, 5);
    ASSERT_GE(boxes.mMinX.size(), 3u);
    EXPECT_FLOAT_EQ(boxes.mMinX[0], -512.0f);
    // Each level moves the minimum inwards by 0.01, so nested nodes sharing a corner do not draw
    // on the same lines: -512, -511.99, -511.98.
    EXPECT_FLOAT_EQ(boxes.mMinX[1], -512.0f + 0.01f);
    EXPECT_FLOAT_EQ(boxes.mMinX[2], -512.0f + 0.02f);
    // A negative grey means no highlight. The root is visit number 0 and the child number 1, so at
    // counter 5 the child is the grey one.
    EXPECT_LT(boxes.mGrey[0], 0.0f);
    EXPECT_FLOAT_EQ(boxes.mGrey[1], 0.5f);
    counter = 49;
    DrawOctreeDebug(mOctree, counter, boxes);
    // From 49 the counter would reach 50 and wraps to 0 instead.
    EXPECT_EQ(counter, 0);

    // On screen: twelve edges a node through the debug renderer, the highlighted node in grey.
    cDebugRender* debug = CreateDebugRender();
    ASSERT_NE(debug, nullptr);
    cDebugRenderBoxDrawer screen;
    // Back to 4, so that the same node is highlighted as in the first recorded draw.
    counter = 4;
    DrawOctreeDebug(mOctree, counter, screen);
    const tDebugPrimitiveBlock& queued = debug->GetBlock(0);
    // The recorder has seen two draws of the same tree, so half of its boxes is the number of
    // nodes in one draw.
    EXPECT_EQ(queued.mLineCount, 12 * static_cast<int32_t>(boxes.mMinX.size() / 2));
    EXPECT_TRUE(debug->AreLinesEnabled());
    EXPECT_EQ(queued.mLines[0].mStartColour[0], 1.0f);
    EXPECT_EQ(queued.mLines[12].mStartColour[0], 0.5f);
    DestroyDebugRender();
}

// ---- Breaking pieces ----

class cRecordingProp : public cBreakableStaticProp {
public:
    // Holds indices into mCollisionMeshes, not piece indices.
    std::vector<int32_t> mDetached;
    std::vector<COORD3> mDebris;

protected:
    // The two hooks through which breaking a piece acts on the world are replaced by recorders, so
    // the test can check what was asked for and how often.
    void DetachCollisionMesh(int32_t mesh) override { mDetached.push_back(mesh); }
    void SpawnDebris(const COORD3& centre, float) override { mDebris.push_back(centre); }
};

// Octree keys index this vector, so the order in mProps must match the keys given to AddObject.
class cProps : public cStaticPropSource {
public:
    cBreakableStaticProp* GetProp(uint32_t key) override { return key < mProps.size() ? mProps[key] : nullptr; }
    std::vector<cBreakableStaticProp*> mProps;
};

TEST_F(LevelQueriesTest, ABlastBreaksThePiecesOfThePropsItReachesOnce) {
    // Piece boxes are in the prop's own space, while mBoxMin and mBoxMax of the prop below are in
    // world space.
    tPropPiece pieces[3];
    pieces[0] = {"door", tPropPiece::FLAG_BREAKABLE, 0, {0, 0, 0}, {1, 1, 1}};
    pieces[1] = {"frame", 0, 0, {0, 0, 0}, {1, 1, 1}};
    pieces[2] = {"glass", tPropPiece::FLAG_BREAKABLE, 0, {0, 0, 0}, {2, 1, 1}};
    // A piece finds its collision mesh by name, as meshCOL_ followed by the piece name. The door
    // has no such mesh, so it breaks without a detach.
    const char* const meshes[] = {"meshCOL_frame", "meshCOL_glass"};
    cRecordingProp near;
    near.mPieces = pieces;
    near.mPieceCount = 3;
    near.mCollisionMeshes = meshes;
    near.mCollisionMeshCount = 2;
    near.mWorld.mTranslation = COORD3(10.0f, 0.0f, 0.0f);
    near.mBoxMin = COORD3(10.0f, 0.0f, 0.0f);
    near.mBoxMax = COORD3(12.0f, 1.0f, 1.0f);
    cRecordingProp far;
    far.mBoxMin = COORD3(20.0f, 0.0f, 0.0f);
    far.mBoxMax = COORD3(21.0f, 1.0f, 1.0f);
    cProps props;
    props.mProps = {&near, &far};
    const float nearBox[6] = {10, 0, 0, 12, 1, 1};
    const float farBox[6] = {20, 0, 0, 21, 1, 1};
    mOctree.AddObject(nearBox, 0, 0, 1);
    mOctree.AddObject(farBox, 0, 1, 1);

    // The box of the sphere reaches both, the sphere only the first: 3^2 <= 3^2 at the near face.
    EXPECT_TRUE(BreakPropPiecesInSphere(mOctree, {7.0f, 0.5f, 0.5f}, 3.0f, props));
    EXPECT_EQ(near.mDetached, std::vector<int32_t>{1});  // only the glass has its collision mesh
    ASSERT_EQ(near.mDebris.size(), 2u);
    // The centre of the glass is (1, 0.5, 0.5) in the prop's space, and the prop's translation of
    // 10 along x gives 11.
    EXPECT_EQ(near.mDebris[1], COORD3(11.0f, 0.5f, 0.5f));
    EXPECT_NE(pieces[0].mRenderFlags & tPropPiece::RENDER_HIDDEN, 0u);
    // The frame is in reach too, but without FLAG_BREAKABLE it stays visible.
    EXPECT_EQ(pieces[1].mRenderFlags, 0u);
    // Bit n stands for piece n: door 0 and glass 2 give 1 + 4 = 5.
    EXPECT_EQ(near.mBroken.GetMask(), 0x5u);
    EXPECT_EQ(far.mBroken.GetMask(), 0u);
    // Again: nothing new breaks and no debris flies.
    EXPECT_FALSE(BreakPropPiecesInSphere(mOctree, {7.0f, 0.5f, 0.5f}, 3.0f, props));
    EXPECT_EQ(near.mDebris.size(), 2u);
    EXPECT_EQ(cAssertRecorder::Count(), 0u);

    // An instance group in reach is not supported.
    const float groupBox[6] = {6, 0, 0, 7, 1, 1};
    // Type 5 is an instance group, where type 0 is a single instance. Its box from 6 to 7 touches
    // the sphere's centre, so it is surely in reach.
    mOctree.AddObject(groupBox, 5, 0, 1);
    BreakPropPiecesInSphere(mOctree, {7.0f, 0.5f, 0.5f}, 3.0f, props);
    EXPECT_EQ(cAssertRecorder::Count(), 1u);
    EXPECT_TRUE(cAssertRecorder::Saw("If this happens, we need to support this type too!"));
}

// Records instances and groups apart, so an entry sent to the wrong one of the two calls is
// noticed.
class cTouchedZones : public cZoneInstanceUpdater {
public:
    void UpdateInstance(uint32_t key, const COORD3&, const COORD3&) override { mInstances.push_back(key); }
    void UpdateGroup(uint32_t key, const COORD3&, const COORD3&) override { mGroups.push_back(key); }
    std::vector<uint32_t> mInstances;
    std::vector<uint32_t> mGroups;
};

TEST_F(LevelQueriesTest, ATouchedBoxReachesTheInstancesAndGroupsInIt) {
    const float inside[6] = {0, 0, 0, 1, 1, 1};
    const float outside[6] = {100, 0, 100, 101, 1, 101};
    mOctree.AddObject(inside, 0, 7, 1);
    mOctree.AddObject(inside, 5, 8, 1);
    mOctree.AddObject(inside, 2, 9, 4);  // a render entry: not a gameplay one
    mOctree.AddObject(outside, 0, 10, 1);
    cTouchedZones zones;
    // The entry's type chooses the call: 0 goes to UpdateInstance and 5 to UpdateGroup. Key 9 lies
    // in the same box but was added with 4 instead of 1 as its last argument, so it is passed
    // over.
    TouchBox(mOctree, COORD3(-2.0f, -2.0f, -2.0f), COORD3(2.0f, 2.0f, 2.0f), zones);
    EXPECT_EQ(zones.mInstances, std::vector<uint32_t>{7});
    EXPECT_EQ(zones.mGroups, std::vector<uint32_t>{8});
}

// Answers follow from the key alone, which lets the expected lists be worked out by hand: even
// keys are in view, multiples of four cast shadows, and keys from 10 sort first.
class cPassSource : public cRenderPassSource {
public:
    bool IsInsideView(const tOctreeEntry& entry) const override { return entry.mKey % 2 == 0; }
    bool CastsShadow(const tOctreeEntry& entry) const override { return entry.mKey % 4 == 0; }
    float GetSortValue(const tOctreeEntry& entry, int32_t) const override { return entry.mKey >= 10 ? 1.0f : 2.0f; }
};

TEST(LevelRenderLists, PassesKeepTheirEntriesSortedAndCut) {
    std::vector<tOctreeEntry> results;
    for (uint32_t key = 0; key < 16; ++key) results.push_back({2, key, 0, 4});
    // Key 100 is in view, casts a shadow and would sort to the front, so its type is the one thing
    // that keeps it out of the lists.
    results.push_back({0, 100, 0, 4});  // not a static model
    tOctreeEntry out[RENDER_PASS_ENTRIES];
    const cPassSource source;
    struct tCase {
        int32_t mPass;
        int32_t mLimit;
        std::vector<uint32_t> mKeys;
    };
    // Pass 1 skips the view test and keeps odd keys as well. Entries of equal sort value must stay
    // in query order, so the sort has to be stable.
    const tCase cases[] = {
        // Sort value 1 for keys from 10 first, in query order, then the rest.
        {1, 64, {10, 11, 12, 13, 14, 15, 0, 1, 2, 3, 4, 5, 6, 7, 8, 9}},
        {1, 3, {10, 11, 12}},
        {0, 64, {10, 12, 14, 0, 2, 4, 6, 8}},  // only what the view holds
        {3, 64, {12, 0, 4, 8}},                // and in a shadow pass only what casts a shadow
    };
    for (const tCase& c : cases) {
        // The limit applies after sorting: a limit of 3 gives 10, 11, 12 and not the first three
        // results 0, 1, 2.
        const int32_t count = BuildRenderPassEntries(results.data(), static_cast<int32_t>(results.size()), c.mPass,
                                                     c.mLimit, source, out);
        std::vector<uint32_t> keys;
        for (int32_t i = 0; i < count; ++i) keys.push_back(out[i].mKey);
        EXPECT_EQ(keys, c.mKeys) << c.mPass << " " << c.mLimit;
    }
}

TEST(LevelPieces, OnlyThirtyTwoPiecesCanBreak) {
    cBrokenPieces pieces;
    // Piece 31 is the highest bit of the 32-bit mask. The second call returns false because the
    // piece is already broken.
    EXPECT_TRUE(pieces.Break(31));
    EXPECT_FALSE(pieces.Break(31));
    EXPECT_EQ(pieces.GetMask(), 0x80000000u);
    // Shifting a 32-bit value by 32 or more, or by a negative number, is undefined in C++, so
    // these indices have to be refused before a mask bit is formed.
    for (int32_t piece : {32, 40, -1}) {
        EXPECT_FALSE(pieces.Break(piece)) << piece;
        EXPECT_FALSE(pieces.IsBroken(piece)) << piece;
    }
    EXPECT_EQ(pieces.GetMask(), 0x80000000u);
}

// ---- Culling and markers ----

TEST(LevelCulling, OnlyTheExteriorLevelsCullByDistance) {
    struct tCase {
        int32_t mLevel;
        float mDistance;
        uint32_t mFlags;
        bool mDrawn;
        bool mTickSet;
    };
    // An instance is culled when its draw distance is less than its distance minus its radius, so
    // equality at 310 still draws. FLAG_KEEP_CULL_TICK culls without recording the tick, and a
    // hidden instance is rejected even at distance 0 on a level without distance culling.
    const tCase cases[] = {
        {29, 500.0f, 0, false, true},  // 300 < 500 - 10
        {39, 500.0f, 0, false, true},
        {12, 500.0f, 0, true, false},
        {29, 310.0f, 0, true, false},  // 300 >= 310 - 10
        {29, 500.0f, tCullInstance::FLAG_KEEP_CULL_TICK, false, false},
        {12, 0.0f, tCullInstance::FLAG_HIDDEN, false, false},
    };
    for (const tCase& c : cases) {
        tCullInstance instance;
        instance.mFlags = c.mFlags;
        instance.mDrawDistance = 300.0f;
        instance.mRadius = 10.0f;
        // The view point passed below is the origin, so the x coordinate is the distance itself.
        instance.mCentre = COORD3(c.mDistance, 0.0f, 0.0f);
        EXPECT_EQ(PassesCullTest(instance, c.mLevel, COORD3(), 77u), c.mDrawn) << c.mLevel << " " << c.mDistance;
        // The call changes the instance as well as answering: the tick passed in is stored when
        // distance culling rejects it.
        EXPECT_EQ(instance.mLastCulledTick == 77u, c.mTickSet) << c.mLevel << " " << c.mDistance;
    }
}

TEST(LevelMarkers, DrawWithin40AndNameWithin15) {
    const COORD3 view(0.0f, 0.0f, 0.0f);
    EXPECT_EQ(ChooseMarkerDraw(view, {10.0f, 0.0f, 0.0f}, true), eMarkerDraw::SPHERE_AND_NAME);
    EXPECT_EQ(ChooseMarkerDraw(view, {16.0f, 0.0f, 0.0f}, true), eMarkerDraw::SPHERE);
    EXPECT_EQ(ChooseMarkerDraw(view, {41.0f, 0.0f, 0.0f}, true), eMarkerDraw::NOTHING);
    // At distance 10 both sphere and name would be drawn, so the last argument overrides the
    // distance.
    EXPECT_EQ(ChooseMarkerDraw(view, {10.0f, 0.0f, 0.0f}, false), eMarkerDraw::NOTHING);
}

TEST(LevelMarkers, EachClassBuildsItsSphereOnce) {
    rendertesting::cNullRenderObject renderObject;
    ASSERT_TRUE(renderObject.IsCreated());
    cSubmitRender& render = cSubmitRender::Instance();
    cVertexBufferManager& buffers = *render.GetVertexBufferManager();
    // The manager may already hold buffers of its own, so the test compares differences and not
    // absolute counts.
    const int32_t before = buffers.GetCount();
    // The sphere is shared by the whole class and outlives its objects. Emptying it first makes
    // this test build it anew, whatever ran before.
    cLevelBossNode::Sphere() = tMarkerSphere();
    cLevelGrapplingPoint::Sphere() = tMarkerSphere();
    // Made at level load, each runs its Init at once; a later Init builds nothing more.
    cLevelBossNode first;
    cLevelBossNode second;
    cLevelGrapplingPoint hook;
    // Three objects of two classes give two buffers, since the second boss node finds its class's
    // sphere already there.
    EXPECT_EQ(buffers.GetCount() - before, 2);
    first.Init();
    hook.Init();
    EXPECT_EQ(buffers.GetCount() - before, 2);
    EXPECT_EQ(first.mIndex, -1);
    EXPECT_EQ(hook.mIndex, -1);
    EXPECT_EQ(cLevelBossNode::Sphere().mVertexCount, 760);
    rendertesting::ExpectDebugSphere(cLevelBossNode::Sphere().mBuffer, "cLevelBossNode::Init()", 0.15240185f);
    rendertesting::ExpectDebugSphere(cLevelGrapplingPoint::Sphere().mBuffer, "cLevelGrapplingPoint::Init()",
                                     0.106681295f);
    // Each written under its own render lock, which is free again.
    EXPECT_EQ(render.CountCalls(eSubmitCall::LockRender), 2);
    EXPECT_EQ(render.CountCalls(eSubmitCall::UnlockRender), 2);
    EXPECT_FALSE(render.IsRenderLocked());
    EXPECT_STREQ(first.GetTypeName(), "");
    EXPECT_STREQ(hook.GetTypeName(), "Level Grappling Point");
    EXPECT_FLOAT_EQ(hook.QueryValue(), -100.0f);
    // The buffers belong to the renderer of this test. Without the reset, the class would carry a
    // handle into a later test and skip building its sphere.
    cLevelBossNode::Sphere() = tMarkerSphere();
    cLevelGrapplingPoint::Sphere() = tMarkerSphere();
}

// A slot empties at every release: it no longer holds a reference, so it must not drop another holder's.
TEST(LevelGameObjects, ATextureSetSlotEmptiesAtEveryRelease) {
    rendertesting::cNullRenderObject renderObject;
    ASSERT_TRUE(renderObject.IsCreated());
    cSubmitRender& render = cSubmitRender::Instance();
    const int32_t shared = render.GetTextureSetManager()->AllocateTextureSet("shared set", 0);
    const int32_t own = render.GetTextureSetManager()->AllocateTextureSet("own set", 0);
    ASSERT_NE(shared, -1);
    ASSERT_NE(own, -1);
    // The set now has two references, one from the allocation, held by the slot, and one for the
    // other holder.
    render.AddTextureSetReference(shared);  // another holder's
    int32_t slots[3] = {shared, -1, own};

    // Returns the references that remain: 2 - 1 = 1.
    EXPECT_EQ(ReleaseLevelTextureSetSlot(slots, 3, 0), 1);
    EXPECT_EQ(slots[0], -1);
    EXPECT_EQ(render.GetTextureSetReferences(shared), 1);
    // Again: the empty slot releases nothing, and the other holder keeps its reference.
    EXPECT_EQ(ReleaseLevelTextureSetSlot(slots, 3, 0), 0);
    EXPECT_EQ(render.GetTextureSetReferences(shared), 1);
    // The last reference frees the set; an empty slot and slots outside the array do nothing.
    EXPECT_EQ(ReleaseLevelTextureSetSlot(slots, 3, 2), 0);
    EXPECT_EQ(slots[2], -1);
    EXPECT_EQ(render.GetTextureSetManager()->IsValid(own), false);
    EXPECT_EQ(ReleaseLevelTextureSetSlot(slots, 3, 1), 0);
    EXPECT_EQ(ReleaseLevelTextureSetSlot(slots, 3, 3), 0);
    EXPECT_EQ(ReleaseLevelTextureSetSlot(slots, 3, -1), 0);
    EXPECT_EQ(render.GetTextureSetReferences(shared), 1);
    // The slot no longer refers to the shared set, so the other holder's reference has to be
    // dropped directly.
    render.ReleaseTextureSet(shared, true);
}

TEST(LevelGameObjects, APlacedWaypointTakesAPropertyAtRunTime) {
    testfamily::cFamilyFixture family;
    cProtoAssetFactory world(WORLD_CLASSES, WORLD_CLASS_COUNT);
    const std::string text = R"(cWaypoint Gate { Radius = 2 })";
    const char* cursor = text.c_str();
    // The parser moves the cursor through the text, so the string has to stay alive and unchanged
    // during the call.
    ASSERT_TRUE(world.ParseFile(text.c_str(), &cursor, nullptr, 0, "waypoints.txt"));
    // The cast is valid because the text declares Gate as a cWaypoint. A class name changed there
    // must be changed here too.
    cLevelWaypoint spawned(static_cast<cWaypoint*>(world.FindByName("Gate", nullptr)));
    // The property was declared as Radius, so its name is matched without regard to case, and the
    // value arrives as text.
    EXPECT_TRUE(spawned.SetProperty("radius", "7.5"));
    // The new value is read back through mWaypoint: the change lands in the waypoint the object
    // points to.
    EXPECT_FLOAT_EQ(spawned.mWaypoint->mRadius, 7.5f);
    EXPECT_STREQ(spawned.GetTypeName(), "Waypoint");
    cLevelWaypoint empty;
    // Without a waypoint there is nothing to set, and the call reports that with false.
    EXPECT_FALSE(empty.SetProperty("Radius", "1"));
    world.DeleteAll();
}

// ---- Shared models ----

std::vector<uint8_t> Header(uint32_t items, uint32_t size = 16) {
    // The item count is a little-endian 32-bit number at byte 12: 3 items give the bytes 3, 0, 0,
    // 0. A size below 16 leaves the count out and makes a truncated header.
    std::vector<uint8_t> header(size, 0);
    if (size >= 16)
        for (int32_t i = 0; i < 4; ++i) header[12 + i] = static_cast<uint8_t>(items >> (8 * i));
    return header;
}

std::vector<uint8_t> Description(const std::vector<uint32_t>& types) {
    // Each item is a fixed-size record whose type follows the name field as a little-endian 32-bit
    // number. The other bytes, name included, stay zero.
    std::vector<uint8_t> description(types.size() * SCENE_ITEM_SIZE, 0);
    for (size_t i = 0; i < types.size(); ++i)
        for (int32_t b = 0; b < 4; ++b)
            description[i * SCENE_ITEM_SIZE + SCENE_ITEM_NAME_SIZE + b] = static_cast<uint8_t>(types[i] >> (8 * b));
    return description;
}

TEST(SharedModels, SceneItemsAreCountedOnlyWhenBothEntriesHoldThem) {
    // Type 11 is a mesh and type 3 is not: four items hold three meshes and the first two hold
    // one.
    const std::vector<uint8_t> description = Description({11, 3, 11, 11});
    struct tCase {
        const char* mWhat;
        std::vector<uint8_t> mHeader;
        uint32_t mDescriptionSize;
        int32_t mMeshes;
    };
    // A result of -1 marks unusable data and differs from 0, a valid scene without items. For the
    // count 0xFFFFFFFF, count times item size does not fit 32 bits, and a wrapped product could
    // pass for a size that fits.
    const tCase cases[] = {
        {"all four items", Header(4), static_cast<uint32_t>(description.size()), 3},
        {"the first two", Header(2), static_cast<uint32_t>(description.size()), 1},
        {"no items", Header(0), 0, 0},
        {"more items than the description holds", Header(5), static_cast<uint32_t>(description.size()), -1},
        {"a count that overflows 32 bits", Header(0xFFFFFFFFu), static_cast<uint32_t>(description.size()), -1},
        {"a header without its count", Header(4, 12), static_cast<uint32_t>(description.size()), -1},
    };
    for (const tCase& c : cases) {
        SCOPED_TRACE(c.mWhat);
        // GoogleTest allows one stdout capture at a time, so each pass through the loop has to end
        // its own before the next begins.
        testing::internal::CaptureStdout();
        EXPECT_EQ(CountSceneMeshes(c.mHeader.data(), static_cast<uint32_t>(c.mHeader.size()), description.data(),
                                   c.mDescriptionSize),
                  c.mMeshes);
        testing::internal::GetCapturedStdout();
    }
}

TEST(SharedModels, RowsAreSharedByPathAndFreedByTheLastRelease) {
    class cCountingTable : public cSharedModelTable {
    public:
        int32_t mLoads = 0;

    protected:
        // Replaces the file load with a counter, so the row bookkeeping is tested without archives
        // on disk.
        void LoadModelIntoRow(int32_t, const char*) override { ++mLoads; }
    };
    static cCountingTable table;
    const int32_t crate = table.GetModel("data/models/crate.big");
    EXPECT_EQ(table.GetModel("data/models/crate.big"), crate);
    const int32_t barrel = table.GetModel("data/models/barrel.big");
    EXPECT_NE(barrel, crate);
    // Three GetModel calls but two loads: the second request for the crate only raised its
    // reference count.
    EXPECT_EQ(table.mLoads, 2);
    EXPECT_EQ(table.GetReferenceCount(crate), 2);
    EXPECT_TRUE(table.Release(crate));
    EXPECT_TRUE(table.Release(crate));
    // Two references were taken, so the third release finds the row already free and must not
    // count below zero.
    EXPECT_FALSE(table.Release(crate));
    EXPECT_EQ(table.GetUsedRowCount(), 1);
    testing::internal::CaptureStdout();
    EXPECT_FALSE(table.Release(cSharedModelTable::MAX_ROWS));  // not taken as row 0
    EXPECT_FALSE(table.Release(-1));
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(table.GetReferenceCount(barrel), 1);
    EXPECT_TRUE(table.Release(barrel));
}

// ---- Model archives ----

class SharedModelArchiveTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The folder is remembered before it is changed. The relative paths in these tests then
        // resolve inside the temporary folder.
        mSavedFolder = std::filesystem::current_path();
        std::filesystem::current_path(mFolder.Path());
        std::filesystem::create_directories("data/models/special");
        InitThreads();
        ASSERT_NE(CreateAsyncFileSystem(288), nullptr);
        // The persistent part is itself an archive.
        Write("persistent_part.big", {{"mesh0", std::string(8, 'm')}});
        // The archive is written to disk and read back as raw bytes, so that Model can embed it as
        // an entry. Binary mode keeps Windows from translating line endings.
        std::ifstream part("persistent_part.big", std::ios::binary);
        mPersistentPart.assign(std::istreambuf_iterator<char>(part), std::istreambuf_iterator<char>());
    }
    void TearDown() override {
        // Undoes SetUp in reverse order: file system, threads, working directory. The directory
        // must be restored here, because mFolder is destroyed after TearDown and should not be the
        // current one by then.
        cFileSystem::Shutdown();
        ShutdownThreads();
        std::filesystem::current_path(mSavedFolder);
    }
    using tEntries = std::vector<datafolder::tArchiveEntry>;
    static void Write(const char* path, const tEntries& entries) { datafolder::WriteArchive(path, entries); }
    static std::string Bytes(const std::vector<uint8_t>& bytes) { return std::string(bytes.begin(), bytes.end()); }
    // A model of the given scene items, its header announcing `announced` of them.
    tEntries Model(const std::vector<uint32_t>& types, uint32_t announced, const char* persistentName) const {
        // The announced count is separate from the real items, so a test can make a header that
        // promises more than the description holds. The persistent part comes last, which the
        // tests that remove or damage it rely on.
        return {{"SceneHeader", Bytes(Header(announced))},
                {"SceneDescription", Bytes(Description(types))},
                {persistentName, mPersistentPart}};
    }
    bool Load(const char* path, cBigFile* parent = nullptr) {
        testing::internal::CaptureStdout();
        // Loads within a test share mModel, so a later load must replace what an earlier one left
        // there.
        const bool loaded = LoadSharedModel(path, parent, 0, mModel);
        mLog = testing::internal::GetCapturedStdout();
        return loaded;
    }

    testsupport::cTempFolder mFolder;
    std::filesystem::path mSavedFolder;
    std::string mPersistentPart;
    tSharedModel mModel;
    std::string mLog;
};

TEST_F(SharedModelArchiveTest, AModelKeepsItsPersistentPartAndCountsItsMeshes) {
    Write("data/models/crate.big", Model({11, 3, 11}, 3, "persistent.big"));
    Write("data/models/old.big", Model({11}, 1, "persistant.big"));
    ASSERT_TRUE(Load("data/models/crate.big"));
    EXPECT_EQ(mModel.mMeshCount, 2);
    EXPECT_FALSE(mModel.mMissingProp);
    // The path reads persistant.big although this archive's entry is spelled persistent.big: both
    // spellings are accepted, but the path kept is the same.
    EXPECT_STREQ(mModel.mPersistent.GetPath(), "persistant.big");
    EXPECT_EQ(mModel.mPersistent.GetNumFiles(), 1);
    ASSERT_TRUE(Load("data/models/old.big"));
    EXPECT_EQ(mModel.mMeshCount, 1);
    // Without meshes there is no persistent part to keep.
    Write("data/models/empty.big", Model({3}, 1, "persistent.big"));
    // A readable model without meshes is refused, but it is not an error that brings in the
    // missing prop.
    EXPECT_FALSE(Load("data/models/empty.big"));
    EXPECT_FALSE(mModel.mMissingProp);
}

TEST_F(SharedModelArchiveTest, AnUnusableModelBecomesTheMissingProp) {
    Write(MISSING_PROP_MODEL, Model({11}, 1, "persistent.big"));
    // The header announces 5 items and the description holds 2, so the mesh count fails and the
    // model is unusable. The other path, absent.big, is never written.
    Write("data/models/short.big", Model({11, 11}, 5, "persistent.big"));
    for (const char* path : {"data/models/short.big", "data/models/absent.big"}) {
        EXPECT_TRUE(Load(path)) << path;
        EXPECT_TRUE(mModel.mMissingProp) << path;
        // The count of 1 comes from the missing prop's single mesh, as short.big has two mesh
        // items.
        EXPECT_EQ(mModel.mMeshCount, 1) << path;
        EXPECT_NE(mLog.find(std::string("Couldn't load model big file (") + path + "), so using MissingProp object.\n"),
                  std::string::npos);
    }
}

TEST_F(SharedModelArchiveTest, AModelWithoutAUsablePersistentPartIsNotUsedAndSaysSo) {
    tEntries noPart = Model({11}, 1, "persistent.big");
    // Removes the persistent part, which Model puts last. The header and the description stay
    // valid, so the failure can come from nothing else.
    noPart.pop_back();
    tEntries notAnArchive = Model({11}, 1, "persistent.big");
    notAnArchive.back().mBytes = "not an archive";
    Write("data/models/nopart.big", noPart);
    Write("data/models/badpart.big", notAnArchive);
    for (const char* path : {"data/models/nopart.big", "data/models/badpart.big"}) {
        EXPECT_FALSE(Load(path)) << path;
        EXPECT_FALSE(mModel.mMissingProp) << path;
        // The scene itself has one mesh, but the count must not be left at 1 when the load fails.
        EXPECT_EQ(mModel.mMeshCount, 0) << path;
        EXPECT_NE(mLog.find(std::string("Model big file (") + path + ") holds no usable persistent part"),
                  std::string::npos)
            << mLog;
    }
}

TEST_F(SharedModelArchiveTest, TheTableKeepsOneRecordPerPathUntilTheLastUnload) {
    Write("data/models/crate.big", Model({11}, 1, "persistent.big"));
    Write("data/models/empty.big", Model({3}, 1, "persistent.big"));
    cSharedModelTable table;
    const int32_t crate = table.GetModel("data/models/crate.big");
    ASSERT_GE(crate, 0);
    ASSERT_NE(table.GetRecord(crate), nullptr);
    EXPECT_EQ(table.GetRecord(crate)->mMeshCount, 1);
    EXPECT_EQ(table.GetModel("data/models/crate.big"), crate);
    // A model without a record still gets a row and a reference, so it needs its Unload like the
    // others. A valid row number therefore does not promise a record.
    const int32_t empty = table.GetModel("data/models/empty.big");
    EXPECT_EQ(table.GetRecord(empty), nullptr);  // no meshes, no record
    EXPECT_TRUE(table.Unload(crate));
    // Two GetModel calls took two references, so the record must survive the first Unload and go
    // with the second.
    EXPECT_NE(table.GetRecord(crate), nullptr);
    EXPECT_TRUE(table.Unload(crate));
    EXPECT_EQ(table.GetRecord(crate), nullptr);
    EXPECT_FALSE(table.Unload(crate));
    EXPECT_TRUE(table.Unload(empty));
}

TEST_F(SharedModelArchiveTest, AParentArchiveServesTheModelByItsFileName) {
    Write("crate_model.big", Model({11}, 1, "persistent.big"));
    std::ifstream model("crate_model.big", std::ios::binary);
    // The extra parentheses around the first argument are needed: without them C++ reads this line
    // as the declaration of a function.
    const std::string bytes((std::istreambuf_iterator<char>(model)), std::istreambuf_iterator<char>());
    Write("data/models/zone.big", {{"crate.big", bytes}});
    cBigFile parent;
    ASSERT_TRUE(parent.Load("data/models/zone.big", MAP_RENDER, 0, MEM_TEMP));
    // No file exists at this path. The model is found in the parent under crate.big, the last part
    // of the path, so the props folder plays no role.
    ASSERT_TRUE(Load("data/models/props/crate.big", &parent));
    EXPECT_FALSE(mModel.mMissingProp);
    EXPECT_EQ(mModel.mMeshCount, 1);
}

}  // namespace
