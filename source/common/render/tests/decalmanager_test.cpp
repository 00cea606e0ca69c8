// The decal manager: its type and colour tables, the projection of a decal onto a target's collision
// mesh (refusals, clipping, push-off, texture coordinates), the slot and index rings, stains that grow
// where hits repeat, the search lists and their expiry, the skinned projector's queue and the draw
// side's clear request.
#include "source/common/render/decalmanager.h"
#include "source/common/render/skinneddecallayers.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <vector>

#include "library/physicslib/common/physicsobject.h"
#include "library/renderlib/common/renderobject.h"
#include "library/renderlib/testing/rendertesting.h"
#include "library/systemlib/testing/testsupport.h"
#include "source/common/ai/physics/shapefactory.h"

namespace {

// A square floor of two triangles at height 0 facing up, or any other mesh the test gives.
struct tTestTarget {
    std::vector<float> mVertices;
    std::vector<uint32_t> mIndices;
    tCollisionShape mRecord;
    cPhysicsObject mObject;

    explicit tTestTarget(float half = 4.0f) {
        mVertices = {-half, 0, -half, half, 0, -half, -half, 0, half, half, 0, half};
        mIndices = {0, 2, 1, 1, 2, 3};
        Bind();
    }
    void Bind() {
        mRecord.mKind = SHAPE_RECORD_MESH;
        mRecord.mHasMesh = true;
        mRecord.mMesh.mVertexCount = static_cast<int32_t>(mVertices.size() / 3);
        mRecord.mMesh.mTriangleCount = static_cast<int32_t>(mIndices.size() / 3);
        mRecord.mMesh.mVertices = mVertices.data();
        mRecord.mMesh.mIndices = mIndices.data();
        mRecord.mMesh.mIndexSize = 4;
        mObject.mShapeRecord = &mRecord;
    }
};

// A square rising along z whose normal leans the angle away from up.
void SetSlope(tTestTarget& target, float degrees) {
    const float t = std::tan(degrees * 3.14159265f / 180.0f);
    target.mVertices = {-1, -t, -1, 1, -t, -1, -1, t, 1, 1, t, 1};
    target.Bind();
}

const COORD3 UP(0.0f, 1.0f, 0.0f);
const COORD3 DOWN(0.0f, -1.0f, 0.0f);
const COORD3 FORWARD(0.0f, 0.0f, 1.0f);

class DecalManagerTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(rendertesting::BeginFrameTest(mFolder, mHeap, &mSavedFolder));
        ASSERT_NO_FATAL_FAILURE(rendertesting::CreateNullDisplayRender(64, 64, &mRender));
        mRender->BeginFrame(1.0f / 60.0f);
    }
    void TearDown() override {
        DestroyRenderObject();
        cSubmitRender::Instance().Clear();
        rendertesting::EndFrameTest(mSavedFolder);
    }
    // A floor decal straight down at the point.
    static int32_t Floor(cDecalList& list, tTestTarget& target, const COORD3& at, float size = 0.5f,
                         int32_t type = EMITTERDECAL_COFFEE_LIGHT) {
        return list.AddDecal(1.0f, GetDecalColour(type), at, UP, DOWN, FORWARD, size, type, &target.mObject);
    }
    static tParticleDecalHit Hit(int32_t type, const COORD3& at, float size) {
        tParticleDecalHit hit;
        hit.mDecalType = type;
        hit.mPrevious = at + UP;
        hit.mCurrent = at;
        hit.mSize = size;
        return hit;
    }
    testsupport::cTempFolder mFolder;
    testsupport::cTestHeap mHeap{4u << 20, "decal heap"};
    std::filesystem::path mSavedFolder;
    cDrawRender* mRender = nullptr;
};

TEST(DecalTableTest, TypesAndColoursAreAsGiven) {
    struct tCase {
        int32_t mType;
        const char* mName;
        int32_t mFamily;
        int32_t mGroup;
        float mLifetime;
        const char* mWorld;
        const char* mEffect;
    } cases[] = {
        {0, "EMITTERDECAL_BLOOD_LIGHT", 0, 0, DECAL_FOREVER, "Blood_light_decal", ""},
        {13, "EMITTERDECAL_MOLOTOV_COCKTAIL", -2, 3, 8.0f, "heavy_decal", "fire_wpn_dc_3"},
        {39, "EMITTERDECAL_COFFEE_HEAVY", 37, 12, DECAL_FOREVER, "heavy_decal", ""},
        {44, "EMITTERDECAL_BAREFOOTPRINT", -2, 27, DECAL_FOREVER, "barefootprint", ""},
        {76, "EMITTERDECAL_PAINT_HEAVY_USA", -1, 7, DECAL_FOREVER, "heavy_decal", ""},
        {84, "EMITTERDECAL_MEATS_HEAVY", 83, 20, 0.0f, "heavy_decal", ""},
        {104, "EMITTERDECAL_SPAWN_DROP_BLOOD_SPLASH", -1, 26, 0.0f, "", "splashdrop_bld_dbs_1"},
    };
    for (const tCase& c : cases) {
        const tDecalTypeInfo* info = GetDecalTypeInfo(c.mType);
        ASSERT_NE(info, nullptr) << c.mType;
        EXPECT_STREQ(info->mName, c.mName);
        EXPECT_EQ(info->mFamily, c.mFamily) << c.mName;
        EXPECT_EQ(info->mSearchGroup, c.mGroup) << c.mName;
        EXPECT_EQ(info->mLifetime, c.mLifetime) << c.mName;
        EXPECT_STREQ(info->mWorldTexture, c.mWorld);
        EXPECT_STREQ(info->mEffect, c.mEffect);
    }
    EXPECT_EQ(GetDecalTypeInfo(-1), nullptr);
    EXPECT_EQ(GetDecalTypeInfo(NO_DECAL_TYPE), nullptr);

    const COORD4 oil(0.65234375f, 0.53515625f, 0.21875f, 0.75f);
    for (int32_t type : {4, 5, 6, 13, 64}) EXPECT_TRUE(GetDecalColour(type) == oil) << type;
    for (int32_t type : {0, 1, 2}) EXPECT_TRUE(GetFootprintColour(type) == COORD4(0.36f, 0.004f, 0.004f, 1.0f));
    EXPECT_TRUE(GetFootprintColour(37) == GetDecalColour(37));
    EXPECT_EQ(GetDecalColour(37).w, 0.7f);
    // White by entry of its own, and white by the shared entry.
    EXPECT_TRUE(HasOwnDecalColour(74) && GetDecalColour(74) == COORD4(1, 1, 1, 1));
    EXPECT_TRUE(!HasOwnDecalColour(40) && GetDecalColour(40) == COORD4(1, 1, 1, 1));
}

// Every refusal answers -1 and leaves the list as it was.
TEST_F(DecalManagerTest, RefusalsLeaveTheListUntouched) {
    tTestTarget floor;
    tTestTarget noMesh;
    noMesh.mRecord.mHasMesh = false;
    tTestTarget empty;
    empty.mIndices.clear();
    empty.Bind();
    tTestTarget pastVertices;
    pastVertices.mIndices[4] = 4;
    tTestTarget badWidth;
    badWidth.mRecord.mMesh.mIndexSize = 3;
    // A wall: its normal is 90 degrees from the reversed downward projection.
    tTestTarget wall;
    wall.mVertices = {-1, 0, 0, 1, 0, 0, -1, 2, 0};
    wall.mIndices = {0, 1, 2};
    wall.Bind();
    // Tilted just past the facing limit: a normal 82 degrees from up.
    tTestTarget steep;
    SetSlope(steep, 82.0f);
    struct tCase {
        const char* mWhat;
        tTestTarget* mTarget;
        float mSize;
        int32_t mType;
    } cases[] = {
        {"no target (no physics world to find one)", nullptr, 0.5f, 37},
        {"a body without a collision mesh", &noMesh, 0.5f, 37},
        {"a mesh without triangles", &empty, 0.5f, 37},
        {"an index past the vertices", &pastVertices, 0.5f, 37},
        {"an index width of 3 bytes", &badWidth, 0.5f, 37},
        {"a wall under a downward projection", &wall, 0.5f, 37},
        {"a slope beyond the facing limit", &steep, 0.5f, 37},
        {"a zero size", &floor, 0.0f, 37},
        {"a type below 0", &floor, 0.5f, -1},
        {"type 105", &floor, 0.5f, NO_DECAL_TYPE},
    };
    for (const tCase& c : cases) {
        cWorldDecalList list(16, 8192);
        const int32_t slot = list.AddDecal(1.0f, COORD4(1, 1, 1, 1), COORD3(0, 0, 0), UP, DOWN, FORWARD, c.mSize,
                                           c.mType, c.mTarget ? &c.mTarget->mObject : nullptr);
        EXPECT_EQ(slot, -1) << c.mWhat;
        EXPECT_EQ(list.CountActive(), 0) << c.mWhat;
        EXPECT_EQ(list.GetIndexWrite(), 0) << c.mWhat;
    }
    // Just inside the limit the slope takes the decal.
    tTestTarget slope;
    SetSlope(slope, 80.0f);
    cWorldDecalList list(16, 8192);
    EXPECT_GE(Floor(list, slope, COORD3(0, 0, 0)), 0);
}

// Clipped to its box, pushed off the surface, its texture running 0 to 1 across 2 x size.
TEST_F(DecalManagerTest, AFloorDecalIsClippedPushedOffAndMapped) {
    tTestTarget floor;
    cWorldDecalList list(16, 8192);
    const int32_t slot = Floor(list, floor, COORD3(1.0f, 0.0f, 1.0f), 0.5f);
    ASSERT_EQ(slot, 0);
    const tDecal& decal = list.GetDecal(slot);
    EXPECT_EQ(decal.mType, EMITTERDECAL_COFFEE_LIGHT);
    EXPECT_EQ(decal.mSize, 0.5f);
    EXPECT_EQ(decal.mExpiry, 1.0f + DECAL_FOREVER);
    const tDecalRenderInfo& info = list.GetRenderInfo(slot);
    EXPECT_EQ(info.mFirstIndex, 0);
    EXPECT_EQ(info.mIndexCount, list.GetLastVertexCount());
    EXPECT_EQ(info.mTarget, &floor.mObject);
    EXPECT_EQ(info.mNew, 1);
    EXPECT_EQ(list.GetTypeCount(EMITTERDECAL_COFFEE_LIGHT), 1);
    ASSERT_GT(list.GetLastVertexCount(), 0);
    EXPECT_EQ(list.GetLastVertexCount() % 3, 0);
    EXPECT_EQ(list.GetPendingUploads().size(), 1u);
    float uMin = 1, uMax = 0, vMin = 1, vMax = 0;
    for (int32_t v = 0; v < list.GetLastVertexCount(); ++v) {
        const COORD4& a = list.GetLastVertices()[2 * v];
        const COORD4& b = list.GetLastVertices()[2 * v + 1];
        EXPECT_NEAR(a.x, 1.0f, 0.5f + 1e-5f);
        EXPECT_NEAR(a.z, 1.0f, 0.5f + 1e-5f);
        // Two coplanar triangles: the smallest facing stays 1, so the push-off is 0.002 + 0.0005.
        EXPECT_NEAR(a.y, 0.0025f, 1e-6f);
        EXPECT_NEAR(b.x, 1.0f, 1e-6f);  // the normal's y
        uMin = std::fmin(uMin, b.z), uMax = std::fmax(uMax, b.z);
        vMin = std::fmin(vMin, b.w), vMax = std::fmax(vMax, b.w);
        EXPECT_EQ(list.GetRingIndex(v), v);
    }
    EXPECT_NEAR(uMin, 0.0f, 1e-5f);
    EXPECT_NEAR(uMax, 1.0f, 1e-5f);
    EXPECT_NEAR(vMin, 0.0f, 1e-5f);
    EXPECT_NEAR(vMax, 1.0f, 1e-5f);
}

TEST_F(DecalManagerTest, TheHundredAndTwentyNinthDecalOfAFrameIsRefused) {
    tTestTarget floor;
    cWorldDecalList list(256, 8192);
    for (int32_t n = 0; n < cWorldDecalList::MAX_ADDS_PER_FRAME; ++n)
        ASSERT_GE(Floor(list, floor, COORD3(0, 0, 0), 0.1f), 0) << n;
    EXPECT_EQ(Floor(list, floor, COORD3(0, 0, 0), 0.1f), -1);
    list.BeginFrame();
    EXPECT_GE(Floor(list, floor, COORD3(0, 0, 0), 0.1f), 0);
}

// The slot ring overwrites its oldest decal; the index ring removes the decals it writes over.
TEST_F(DecalManagerTest, TheRingsOverwriteTheirOldestDecals) {
    tTestTarget floor;
    {
        cWorldDecalList list(4, 8192);
        for (int32_t n = 0; n < 4; ++n) ASSERT_EQ(Floor(list, floor, COORD3(0, 0, 0)), n);
        EXPECT_EQ(Floor(list, floor, COORD3(0, 0, 0)), 0);
        EXPECT_EQ(list.CountActive(), 4);
        EXPECT_EQ(list.GetTypeCount(EMITTERDECAL_COFFEE_LIGHT), 4);
    }
    // A small decal inside one floor triangle is clipped to a square of two triangles, 6 indices; a
    // ring of 18 holds three.
    cWorldDecalList list(16, 18);
    const COORD3 inside(-2.0f, 0.0f, -2.0f);
    for (int32_t n = 0; n < 3; ++n) ASSERT_EQ(Floor(list, floor, inside, 0.1f), n);
    ASSERT_EQ(list.GetRenderInfo(0).mIndexCount, 6);
    EXPECT_EQ(list.GetIndexWrite(), 0);
    EXPECT_EQ(Floor(list, floor, inside, 0.1f), 3);
    EXPECT_FALSE(list.GetDecal(0).mActive);
    EXPECT_TRUE(list.GetDecal(1).mActive && list.GetDecal(2).mActive);
    EXPECT_EQ(list.GetRenderInfo(3).mFirstIndex, 0);
    EXPECT_EQ(list.GetRingIndex(5), 5);
    // A decal whose triangles would not fit the whole ring is refused.
    cWorldDecalList small(16, 5);
    EXPECT_EQ(Floor(small, floor, inside, 0.1f), -1);
    EXPECT_EQ(small.CountActive(), 0);
}

// Hits of a family merge into a near decal of similar size; growing ones promote it one size.
TEST_F(DecalManagerTest, RepeatedHitsGrowAStainAndFamiliesMergeAsGiven) {
    tTestTarget floor;
    const COORD3 at(0.5f, 0.0f, 0.5f);
    {
        cWorldDecalList list(16, 8192);
        const int32_t expected[] = {EMITTERDECAL_BLOOD_LIGHT, EMITTERDECAL_BLOOD_MEDIUM, EMITTERDECAL_BLOOD_HEAVY,
                                    EMITTERDECAL_BLOOD_HEAVY};
        for (int32_t n = 0; n < 4; ++n) {
            const int32_t slot = list.AddFromParticleHit(
                Hit(EMITTERDECAL_BLOOD_LIGHT, at + COORD3(0.01f * n, 0, 0), 0.5f), at, UP, 1.0f, &floor.mObject);
            EXPECT_EQ(slot, n == 0 ? 0 : -1) << n;
            EXPECT_EQ(list.CountActive(), 1) << n;
            EXPECT_EQ(list.GetDecal(0).mType, expected[n]) << n;
        }
        EXPECT_EQ(list.GetTypeCount(EMITTERDECAL_BLOOD_HEAVY), 1);
        EXPECT_EQ(list.GetTypeCount(EMITTERDECAL_BLOOD_LIGHT), 0);
    }
    struct tCase {
        const char* mWhat;
        int32_t mFirst;
        int32_t mSecond;
        float mSecondSize;
        int32_t mDecals;
        int32_t mFirstTypeAfter;
    } cases[] = {
        {"a bullet hole beside a print merges without growing", 40, 33, 0.5f, 1, 40},
        {"an explosion mark beside a bullet hole", 33, 54, 0.5f, 1, 33},
        {"family -1 never merges", 23, 23, 0.5f, 2, 23},
        {"a size ratio of 1.2 does not merge", 0, 0, 0.6f, 2, 0},
        {"another family does not merge", 0, 37, 0.5f, 2, 0},
    };
    for (const tCase& c : cases) {
        cWorldDecalList list(16, 8192);
        list.AddFromParticleHit(Hit(c.mFirst, at, 0.5f), at, UP, 1.0f, &floor.mObject);
        list.AddFromParticleHit(Hit(c.mSecond, at, c.mSecondSize), at, UP, 1.0f, &floor.mObject);
        EXPECT_EQ(list.CountActive(), c.mDecals) << c.mWhat;
        EXPECT_EQ(list.GetDecal(0).mType, c.mFirstTypeAfter) << c.mWhat;
    }
    // Oil sizes are held to 0.5 to 1.0.
    cWorldDecalList list(16, 8192);
    const int32_t small = list.AddFromParticleHit(Hit(4, at, 0.1f), at, UP, 1.0f, &floor.mObject);
    const int32_t large =
        list.AddFromParticleHit(Hit(7, COORD3(-2, 0, -2), 3.0f), COORD3(-2, 0, -2), UP, 1.0f, &floor.mObject);
    ASSERT_GE(small, 0);
    ASSERT_GE(large, 0);
    EXPECT_EQ(list.GetDecal(small).mSize, 0.5f);
    EXPECT_EQ(list.GetDecal(large).mSize, 1.0f);
}

// Which particle decals register for the search, their expiry and the swap on removal.
TEST_F(DecalManagerTest, SearchRegistrationExpiryAndRemoval) {
    tTestTarget floor;
    struct tCase {
        int32_t mType;
        COORD3 mNormal;
        bool mRegisters;
    } cases[] = {
        {EMITTERDECAL_BLOOD_LIGHT, UP, false},  // group 0 from its second size on
        {EMITTERDECAL_BLOOD_MEDIUM, UP, true},
        {EMITTERDECAL_BLOOD_MEDIUM, COORD3(0.0f, 0.7f, 0.714f), false},  // not flat enough
        {EMITTERDECAL_COFFEE_LIGHT, UP, true},                           // group 12 always
        {EMITTERDECAL_SHOEPRINT, UP, false},                             // group 27 never
    };
    for (const tCase& c : cases) {
        cDecalManager manager(8192, 16, 4, 0);
        const int32_t slot =
            manager.AddParticleDecal(false, 0, Hit(c.mType, COORD3(), 0.5f), COORD3(), c.mNormal, 1.0f, &floor.mObject);
        ASSERT_GE(slot, 0) << c.mType;
        const int32_t group = GetDecalTypeInfo(c.mType)->mSearchGroup;
        const int32_t count = group < 25 ? manager.GetWorldList().GetSearchCount(group) : 0;
        EXPECT_EQ(count, c.mRegisters ? 1 : 0) << c.mType;
        EXPECT_EQ(manager.GetWorldList().GetRenderInfo(slot).mSearchSlot, c.mRegisters ? 0 : -1) << c.mType;
    }
    // A cast reporting kind 11 makes none.
    cDecalManager manager(8192, 16, 4, 0);
    EXPECT_EQ(manager.AddParticleDecal(true, 11, Hit(37, COORD3(), 0.5f), COORD3(), UP, 1.0f, &floor.mObject), -1);

    // Two molotov marks (8 s) and one coffee stain: removing the first mark swaps the second into its
    // entry; the update at 10.5 s expires the second and keeps the stain.
    cWorldDecalList& list = manager.GetWorldList();
    const int32_t first = manager.AddParticleDecal(false, 0, Hit(13, COORD3(-2, 0, -2), 0.5f), COORD3(-2, 0, -2), UP,
                                                   1.0f, &floor.mObject);
    const int32_t second =
        manager.AddParticleDecal(false, 0, Hit(13, COORD3(2, 0, 2), 0.5f), COORD3(2, 0, 2), UP, 2.0f, &floor.mObject);
    const int32_t stain =
        manager.AddParticleDecal(false, 0, Hit(37, COORD3(), 0.5f), COORD3(), UP, 1.0f, &floor.mObject);
    ASSERT_TRUE(first >= 0 && second >= 0 && stain >= 0);
    EXPECT_EQ(list.GetSearchCount(3), 2);
    EXPECT_EQ(manager.FindDecalTypeAt(COORD3(2.1f, 0.0f, 2.0f)), EMITTERDECAL_MOLOTOV_COCKTAIL);
    EXPECT_EQ(manager.FindDecalTypeAt(COORD3(1.0f, 0.0f, 1.0f)), -1);
    list.RemoveDecal(first);
    EXPECT_EQ(list.GetSearchCount(3), 1);
    EXPECT_EQ(list.GetRenderInfo(second).mSearchSlot, 0);
    manager.Update(10.5f, nullptr);
    EXPECT_FALSE(list.GetDecal(second).mActive);
    EXPECT_TRUE(list.GetDecal(stain).mActive);
    // The decals on a destroyed body go with it.
    manager.RemoveDecalsOnObject(&floor.mObject);
    EXPECT_EQ(list.CountActive(), 0);
}

TEST_F(DecalManagerTest, TheDrawSideOnlyAsksForTheClearTheNextUpdateMakes) {
    tTestTarget floor;
    cDecalManager manager(8192, 16, 4, 0);
    ASSERT_GE(manager.AddDecal(1.0f, COORD4(1, 1, 1, 1), COORD3(), UP, DOWN, FORWARD, 0.5f, 37, &floor.mObject), 0);
    manager.ManagerCallback(false);
    manager.Update(1.0f, nullptr);
    EXPECT_EQ(manager.GetWorldList().CountActive(), 1);
    manager.ManagerCallback(true);
    EXPECT_EQ(manager.GetWorldList().CountActive(), 1);
    manager.Update(1.1f, nullptr);
    EXPECT_EQ(manager.GetWorldList().CountActive(), 0);
    ASSERT_GE(manager.AddDecal(1.2f, COORD4(1, 1, 1, 1), COORD3(), UP, DOWN, FORWARD, 0.5f, 37, &floor.mObject), 0);
    manager.DeviceCallback();
    manager.Update(1.3f, nullptr);
    EXPECT_EQ(manager.GetWorldList().CountActive(), 0);
}

TEST(SkinnedDecalProjectorTest, QueueTargetSlotsAndRefusals) {
    cSkinnedDecalProjector projector;
    int models[8] = {};
    struct tCase {
        const char* mWhat;
        const void* mModel;
        COORD3 mDirection;
        float mSize;
        int32_t mType;
    } refused[] = {
        {"no model", nullptr, DOWN, 0.5f, 0},
        {"a type without a world texture", &models[0], DOWN, 0.5f, EMITTERDECAL_ELECTRICITY},
        {"a zero size", &models[0], DOWN, 0.0f, 0},
        {"a zero direction", &models[0], COORD3(), 0.5f, 0},
        {"no type", &models[0], DOWN, 0.5f, NO_DECAL_TYPE},
    };
    for (const tCase& c : refused)
        EXPECT_FALSE(projector.QueueProjection(c.mModel, COORD3(), c.mDirection, c.mSize, c.mType, 1.0f, 7)) << c.mWhat;
    EXPECT_EQ(projector.GetQueueCount(), 0);

    // Two models get render targets this frame; a third waits for the next.
    EXPECT_TRUE(projector.QueueProjection(&models[0], COORD3(0, 1, 0), DOWN, 0.5f, 37, 1.0f, 7));
    EXPECT_TRUE(projector.QueueProjection(&models[1], COORD3(0, 1, 0), DOWN, 0.5f, 37, 1.0f, 7));
    EXPECT_FALSE(projector.QueueProjection(&models[2], COORD3(0, 1, 0), DOWN, 0.5f, 37, 1.0f, 7));
    EXPECT_EQ(projector.GetQueueCount(), 2);
    const cSkinnedDecalProjector::tProjection& entry = projector.GetProjection(0);
    EXPECT_EQ(entry.mTexture, 7);
    EXPECT_TRUE(entry.mColour == GetDecalColour(37));
    // The hit point projects to the texture's centre.
    const COORD4 centre = entry.mProjection.TransformCOORD4(COORD4(0, 1, 0, 1));
    EXPECT_NEAR(centre.x, 0.5f, 1e-5f);
    EXPECT_NEAR(centre.y, 0.5f, 1e-5f);
    for (const tSkinnedDecalLayer& layer : projector.GetTarget(0).mLayers) {
        EXPECT_EQ(layer.mFadeLevel, 1.0f);
        EXPECT_EQ(layer.mReset, 1);
    }
    // The queue holds 20 a frame.
    for (int32_t n = 2; n < cSkinnedDecalProjector::MAX_PROJECTIONS; ++n)
        EXPECT_TRUE(projector.QueueProjection(&models[0], COORD3(), DOWN, 0.5f, 37, 1.0f, 7));
    EXPECT_FALSE(projector.QueueProjection(&models[0], COORD3(), DOWN, 0.5f, 37, 1.0f, 7));
    // Six slots: once all hold models, a seventh model finds none until a slot is 10 s stale.
    projector.BeginFrame();
    for (int32_t n = 2; n < 6; ++n) {
        if (n % 2 == 0) projector.BeginFrame();
        EXPECT_TRUE(projector.QueueProjection(&models[n], COORD3(), DOWN, 0.5f, 37, 2.0f, 7)) << n;
    }
    projector.BeginFrame();
    EXPECT_FALSE(projector.QueueProjection(&models[6], COORD3(), DOWN, 0.5f, 37, 5.0f, 7));
    EXPECT_TRUE(projector.QueueProjection(&models[6], COORD3(), DOWN, 0.5f, 37, 11.5f, 7));
    EXPECT_EQ(projector.GetTarget(0).mModel, &models[6]);
}

// A stained model's slot by the ten-second rule: the search ends at the first slot hit more than ten
// seconds ago, so a slot after it is not found; with no manager bound for the frame an actor's model is
// never drawn through the layers.
TEST_F(DecalManagerTest, AModelsLayerSlotIsFoundUnderTheTenSecondRule) {
    cDecalManager manager(8192, 16, 4, 0);
    int a = 0, b = 0, c = 0;
    const struct {
        const void* mModel;
        float mHit;
    } slots[] = {{&a, 10.0f}, {&b, 4.0f}, {&c, 12.0f}};
    for (int32_t n = 0; n < 3; ++n) {
        manager.GetProjector().GetTarget(n).mModel = slots[n].mModel;
        manager.GetProjector().GetTarget(n).mLastHit = slots[n].mHit;
    }
    const struct {
        float mTime;
        int32_t mA, mB, mC;
    } cases[] = {{14.0f, 0, 1, 2}, {14.5f, 0, -1, -1}, {20.5f, -1, -1, -1}};
    for (const auto& t : cases) {
        manager.Update(t.mTime, nullptr);
        EXPECT_EQ(manager.FindLayerSlot(&a), t.mA) << t.mTime;
        EXPECT_EQ(manager.FindLayerSlot(&b), t.mB) << t.mTime;
        EXPECT_EQ(manager.FindLayerSlot(&c), t.mC) << t.mTime;
    }
    EXPECT_EQ(manager.FindLayerSlot(nullptr), -1);
    struct tNoModel : cDecalLayerModel {
        bool HasLayer(int32_t) const override { return true; }
        void DrawLayerInTextureSpace(int32_t) override {}
        void DrawLayerOverSurface(int32_t) override {}
        void FinishLayers() override {}
    } model;
    EXPECT_FALSE(cDecalManager::DrawThroughFrameLayers(&a, model));
    // The record of the layer draws is the frame's: the next update starts it afresh, so a game that
    // draws stained models every frame does not grow it.
    ASSERT_NE(manager.GetLayers(), nullptr);
    manager.GetLayers()->DrawModelLayers(manager.GetProjector(), 0, &a, model, true, false, 20.5f, nullptr);
    EXPECT_EQ(manager.GetLayers()->GetDraws().size(), 7u);
    manager.Update(21.0f, nullptr);
    EXPECT_TRUE(manager.GetLayers()->GetDraws().empty());
}

}  // namespace
