// Drawing the decals on the null device: the world decals' upload rotation through the three streams,
// the collection (start, expiry, fading), the sort, the index cap and the batches with their shaders and
// colours; the lens splats' fade.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <vector>

#include "library/physicslib/common/physicsobject.h"
#include "library/renderlib/common/renderobject.h"
#include "library/renderlib/testing/rendertesting.h"
#include "library/systemlib/testing/testsupport.h"
#include "source/common/ai/physics/shapefactory.h"
#include "source/common/render/decalmanager.h"

namespace {

// A square floor of two triangles at height 0 facing up.
struct tFloor {
    std::vector<float> mVertices{-4, 0, -4, 4, 0, -4, -4, 0, 4, 4, 0, 4};
    std::vector<uint32_t> mIndices{0, 2, 1, 1, 2, 3};
    tCollisionShape mRecord;
    cPhysicsObject mObject;
    tFloor() {
        mRecord.mKind = SHAPE_RECORD_MESH;
        mRecord.mHasMesh = true;
        mRecord.mMesh.mVertexCount = 4;
        mRecord.mMesh.mTriangleCount = 2;
        mRecord.mMesh.mVertices = mVertices.data();
        mRecord.mMesh.mIndices = mIndices.data();
        mRecord.mMesh.mIndexSize = 4;
        mObject.mShapeRecord = &mRecord;
    }
};

const COORD3 UP(0.0f, 1.0f, 0.0f);
const COORD3 DOWN(0.0f, -1.0f, 0.0f);
const COORD3 FORWARD(0.0f, 0.0f, 1.0f);

class DecalRenderTest : public ::testing::Test {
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
    // A decal of the type at (x, 0, z) on the floor, laid at the time in the colour; its slot.
    int32_t Lay(cWorldDecalList& list, int32_t type, float x, float z, float time = 1.0f,
                const COORD4& colour = COORD4(1.0f, 1.0f, 1.0f, 1.0f)) {
        return list.AddDecal(time, colour, COORD3(x, 0.0f, z), UP, DOWN, FORWARD, 0.25f, type, &mFloor.mObject);
    }
    testsupport::cTempFolder mFolder;
    testsupport::cTestHeap mHeap{4u << 20, "decal render heap"};
    std::filesystem::path mSavedFolder;
    cDrawRender* mRender = nullptr;
    tFloor mFloor;
};

// Frame A writes its blocks into the stream it draws and the next; frame B draws that next one; frame C
// draws the third, which has only what came after A, so A's blocks are copied into it from the stream
// A drew first. The block that runs past the ring's end goes in two pieces every time.
TEST_F(DecalRenderTest, TheUploadRotationWritesEachBlockTwiceAndCatchesUpTwoFramesLater) {
    cWorldDecalList list(16, 20);
    list.CreateStreams();
    std::vector<std::pair<int32_t, int32_t>> blocks;
    // Decals until one block runs past the ring's end.
    for (float x = -3.0f; x < 3.0f && (blocks.empty() || blocks.back().first + blocks.back().second <= 20); x += 1.0f) {
        const int32_t first = list.GetVertexWrite();
        ASSERT_GE(Lay(list, EMITTERDECAL_COFFEE_LIGHT, x, 1.5f), 0) << x;
        blocks.emplace_back(first, list.GetLastVertexCount());
    }
    ASSERT_GT(blocks.back().first + blocks.back().second, 20) << "the last block crosses the ring's end";
    // Each block as the stream writes of one stream: split at the ring's end.
    const auto pieces = [&](bool copy, int32_t stream, int32_t source) {
        std::vector<tDecalStreamWrite> out;
        for (const auto& [first, count] : blocks) {
            const int32_t head = std::min(count, 20 - first);
            out.push_back({copy, stream, source, first, head});
            if (head < count) out.push_back({copy, stream, source, 0, count - head});
        }
        return out;
    };
    const auto same = [](const std::vector<tDecalStreamWrite>& a, const std::vector<tDecalStreamWrite>& b) {
        if (a.size() != b.size()) return false;
        for (size_t n = 0; n < a.size(); ++n)
            if (a[n].mCopy != b[n].mCopy || a[n].mStream != b[n].mStream || a[n].mSource != b[n].mSource ||
                a[n].mFirstVertex != b[n].mFirstVertex || a[n].mVertexCount != b[n].mVertexCount)
                return false;
        return true;
    };
    // Frame A: each block into stream 0, then into stream 1.
    EXPECT_EQ(list.RotateStreams(), 0);
    std::vector<tDecalStreamWrite> expected;
    std::vector<tDecalStreamWrite> into0 = pieces(false, 0, -1), into1 = pieces(false, 1, -1);
    for (size_t b = 0, at0 = 0, at1 = 0; b < blocks.size(); ++b) {
        const size_t n = blocks[b].first + blocks[b].second > 20 ? 2 : 1;
        expected.insert(expected.end(), into0.begin() + at0, into0.begin() + at0 + n);
        expected.insert(expected.end(), into1.begin() + at1, into1.begin() + at1 + n);
        at0 += n;
        at1 += n;
    }
    EXPECT_TRUE(same(list.GetStreamWrites(), expected));
    EXPECT_TRUE(list.GetPendingUploads().empty()) << "each block goes up once";
    // Frame B: nothing new and nothing two frames old.
    EXPECT_EQ(list.RotateStreams(), 1);
    EXPECT_TRUE(list.GetStreamWrites().empty());
    // Frame C: A's blocks copied from stream 0 into stream 2.
    EXPECT_EQ(list.RotateStreams(), 2);
    EXPECT_TRUE(same(list.GetStreamWrites(), pieces(true, 2, 0)));
    // Frame D: those copies are not made again.
    EXPECT_EQ(list.RotateStreams(), 0);
    EXPECT_TRUE(list.GetStreamWrites().empty());
    list.ReleaseStreams();
}

// The batches of one frame: the type's draw order first, a run of one type in one draw, every print in
// a draw of its own with its own colour, white-entry types on "DecalColouredTexture" without a set.
TEST_F(DecalRenderTest, BatchesFollowTheDrawOrderAndDrawEachPrintAlone) {
    cWorldDecalList list(64, 8192);
    const COORD4 red(0.36f, 0.004f, 0.004f, 1.0f), brown(0.25f, 0.16f, 0.11f, 0.7f);
    ASSERT_GE(Lay(list, EMITTERDECAL_COFFEE_LIGHT, -3.0f, -3.0f), 0);
    ASSERT_GE(Lay(list, EMITTERDECAL_SHOEPRINT, -1.5f, -3.0f, 1.0f, red), 0);
    ASSERT_GE(Lay(list, EMITTERDECAL_BULLET_HOLE_LIGHT, 0.0f, -3.0f), 0);
    ASSERT_GE(Lay(list, EMITTERDECAL_SHOEPRINT, 1.5f, -3.0f, 1.0f, brown), 0);
    ASSERT_GE(Lay(list, EMITTERDECAL_COFFEE_LIGHT, 3.0f, -3.0f), 0);
    ASSERT_GE(Lay(list, EMITTERDECAL_BLOOD_HEAVY, -3.0f, 3.0f), 0);
    std::vector<uint16_t> indices(8192);
    const int32_t count = list.BuildDrawList(2.0f, indices.data(), 8192);
    struct tCase {
        int32_t mType;
        int32_t mDecals;
        const char* mShader;
        bool mColourSet;
        bool mOwnColour;
        COORD4 mColour;
    } cases[] = {
        {EMITTERDECAL_BLOOD_HEAVY, 1, "DecalColouredTexture", false, false, {1, 1, 1, 1}},
        {EMITTERDECAL_SHOEPRINT, 1, "Decal", false, true, red},
        {EMITTERDECAL_SHOEPRINT, 1, "Decal", false, true, brown},
        {EMITTERDECAL_BULLET_HOLE_LIGHT, 1, "DecalColouredTexture", false, false, {1, 1, 1, 1}},
        {EMITTERDECAL_COFFEE_LIGHT, 2, "Decal", true, false, GetDecalColour(EMITTERDECAL_COFFEE_LIGHT)},
    };
    const std::vector<tDecalBatch>& batches = list.GetBatches();
    ASSERT_EQ(batches.size(), std::size(cases));
    int32_t first = 0;
    for (size_t n = 0; n < batches.size(); ++n) {
        const tCase& c = cases[n];
        const tDecalBatch& batch = batches[n];
        EXPECT_EQ(batch.mType, c.mType) << n;
        EXPECT_EQ(batch.mDecals, c.mDecals) << n;
        EXPECT_STREQ(batch.mShader, c.mShader) << n;
        EXPECT_EQ(batch.mColourSet, c.mColourSet) << n;
        EXPECT_EQ(batch.mOwnColour, c.mOwnColour) << n;
        EXPECT_TRUE(batch.mColour == c.mColour) << n;
        EXPECT_EQ(batch.mFirstIndex, first) << n;
        first += batch.mIndexCount;
    }
    EXPECT_EQ(first, count);
    EXPECT_EQ(list.GetDrawCounts().mDrawn, 6);
    // The index list holds each decal's range of the ring, in draw order.
    int32_t at = 0;
    for (uint16_t slot : list.GetDrawList()) {
        const tDecalRenderInfo& info = list.GetRenderInfo(slot);
        for (int32_t k = 0; k < info.mIndexCount; ++k)
            ASSERT_EQ(indices[at + k], list.GetRingIndex((info.mFirstIndex + k) % 8192)) << slot;
        at += info.mIndexCount;
    }
    EXPECT_LT(GetDecalDrawOrder(EMITTERDECAL_BLOOD_HEAVY), GetDecalDrawOrder(EMITTERDECAL_BLOOD_LIGHT));
    EXPECT_EQ(GetDecalDrawOrder(-1), NUM_DECAL_TYPES);
}

// Which decals a frame collects at a time: from their start to their expiry, the fading ones (in the
// last half second) before the rest of their type; and the cap: the earliest in draw order drawn, the
// rest skipped, one log line a frame.
TEST_F(DecalRenderTest, TheCollectionKeepsStartAndExpiryPutsFadingFirstAndCapsTheIndices) {
    cWorldDecalList list(64, 8192);
    const int32_t early = Lay(list, EMITTERDECAL_MOLOTOV_COCKTAIL, -2.0f, 0.0f, 1.0f);  // expires at 9
    const int32_t late = Lay(list, EMITTERDECAL_MOLOTOV_COCKTAIL, 2.0f, 0.0f, 5.0f);    // expires at 13
    const int32_t future = Lay(list, EMITTERDECAL_BULLET_HOLE_LIGHT, 0.0f, 2.0f, 1.0f);
    ASSERT_TRUE(early >= 0 && late >= 0 && future >= 0);
    list.GetRenderInfo(future).mStartTime = 20.0f;
    std::vector<uint16_t> indices(8192);
    struct tCase {
        float mTime;
        std::vector<int32_t> mDrawn;
        int32_t mActive;
        int32_t mFading;
    } cases[] = {
        {2.0f, {early}, 3, 0},        // late has not started
        {8.7f, {early, late}, 3, 1},  // early fades
        {12.7f, {late}, 2, 1},        // early expired; late fades
        {21.0f, {future}, 1, 0},      // both fires expired; the hole has started
    };
    for (const tCase& c : cases) {
        list.BuildDrawList(c.mTime, indices.data(), 8192);
        std::vector<int32_t> drawn(list.GetDrawList().begin(), list.GetDrawList().end());
        EXPECT_EQ(drawn, c.mDrawn) << c.mTime;
        EXPECT_EQ(list.GetDrawCounts().mActive, c.mActive) << c.mTime;
        EXPECT_EQ(list.GetDrawCounts().mFading, c.mFading) << c.mTime;
    }
    // Fading first: a fading late fire goes before a steady early one of the same type.
    const int32_t steady = Lay(list, EMITTERDECAL_MOLOTOV_COCKTAIL, 0.0f, -2.0f, 4.0f);  // expires at 12
    ASSERT_GE(steady, 0);
    list.BuildDrawList(11.7f, indices.data(), 8192);
    std::vector<int32_t> drawn(list.GetDrawList().begin(), list.GetDrawList().end());
    EXPECT_EQ(drawn, (std::vector<int32_t>{steady, late})) << "the one expiring at 12 fades at 11.7";

    // The cap: room for one fire only.
    const int32_t one = list.GetRenderInfo(late).mIndexCount;
    list.CountRenderFrame();
    const int32_t before = list.GetCapLogs();
    EXPECT_EQ(list.BuildDrawList(11.7f, indices.data(), one), one);
    EXPECT_EQ(list.GetDrawList().size(), 1u);
    EXPECT_EQ(list.GetDrawList()[0], steady);
    EXPECT_EQ(list.GetDrawCounts().mSkipped, 1);
    list.BuildDrawList(11.7f, indices.data(), one);
    EXPECT_EQ(list.GetCapLogs(), before + 1) << "once a frame";
    list.CountRenderFrame();
    list.BuildDrawList(11.7f, indices.data(), one);
    EXPECT_EQ(list.GetCapLogs(), before + 2);
}

// The debug modes: the wireframe draws every decal in one draw of lines, each triangle (a, b, c) as
// (a, b), (b, c), (c, a), twice the indices against the same cap, nothing fading; the plain batches keep
// the batches but draw each with the white texture on "DecalColouredTexture".
TEST_F(DecalRenderTest, TheDebugModesDrawLinesInOneCallOrPlainBatches) {
    cWorldDecalList list(64, 8192);
    ASSERT_GE(Lay(list, EMITTERDECAL_COFFEE_LIGHT, -2.0f, 0.0f), 0);
    ASSERT_GE(Lay(list, EMITTERDECAL_SHOEPRINT, 0.0f, 0.0f), 0);
    ASSERT_GE(Lay(list, EMITTERDECAL_MOLOTOV_COCKTAIL, 2.0f, 0.0f), 0);  // fades from 8.5, expires at 9
    std::vector<uint16_t> plain(8192), indices(8192);
    const int32_t triangles = list.BuildDrawList(8.7f, plain.data(), 8192);
    const size_t batches = list.GetBatches().size();
    ASSERT_EQ(batches, 3u);
    ASSERT_EQ(list.GetDrawCounts().mFading, 1);
    struct tCase {
        bool mWireframe, mPlain;
        int32_t mRoom;
        int32_t mIndices, mDrawn, mFading;
        size_t mBatches;
    } cases[] = {
        {true, false, 8192, 2 * triangles, 3, 0, 1},
        {true, false, triangles, -1, -1, 0, 1},  // the cap takes the doubled counts
        {false, true, 8192, triangles, 3, 1, batches},
    };
    for (const tCase& c : cases) {
        gDecalDrawSwitches.mWireframe = c.mWireframe;
        gDecalDrawSwitches.mPlainBatches = c.mPlain;
        const int32_t count = list.BuildDrawList(8.7f, indices.data(), c.mRoom);
        gDecalDrawSwitches = tDecalDrawSwitches();
        const std::vector<tDecalBatch>& drawn = list.GetBatches();
        ASSERT_EQ(drawn.size(), c.mBatches) << c.mWireframe << c.mRoom;
        EXPECT_EQ(list.GetDrawCounts().mFading, c.mFading) << c.mWireframe << c.mRoom;
        if (c.mIndices >= 0) { EXPECT_EQ(count, c.mIndices); }
        if (c.mDrawn >= 0) { EXPECT_EQ(list.GetDrawCounts().mDrawn, c.mDrawn); }
        EXPECT_LE(count, c.mRoom);
        for (const tDecalBatch& batch : drawn) {
            EXPECT_STREQ(batch.mShader, "DecalColouredTexture");
            EXPECT_EQ(batch.mLines, c.mWireframe);
            EXPECT_EQ(batch.mPlain, c.mPlain);
            EXPECT_FALSE(batch.mColourSet || batch.mOwnColour);
        }
        if (!c.mWireframe || c.mRoom != 8192) continue;
        EXPECT_EQ(drawn[0].mIndexCount, count);
        for (int32_t t = 0; t + 2 < triangles; t += 3) {
            const uint16_t a = plain[t], b = plain[t + 1], c3 = plain[t + 2];
            const std::vector<uint16_t> lines{a, b, b, c3, c3, a};
            EXPECT_EQ(std::vector<uint16_t>(indices.begin() + 2 * t, indices.begin() + 2 * t + 6), lines) << t;
        }
    }
}

// With the target-visibility test switched on, a decal whose target was not drawn this frame is neither
// drawn nor counted rendered (it stays active); off, as at start, every decal goes.
TEST_F(DecalRenderTest, TheVisibilityTestLeavesOutTheDecalsOfUndrawnTargets) {
    cWorldDecalList list(64, 8192);
    tFloor hidden;
    static const cPhysicsObject* drawnTarget = nullptr;
    drawnTarget = &mFloor.mObject;
    list.SetTargetDrawnTest([](const cPhysicsObject* target) { return target == drawnTarget; });
    const int32_t seen = Lay(list, EMITTERDECAL_COFFEE_LIGHT, -2.0f, 0.0f);
    const int32_t unseen =
        list.AddDecal(1.0f, COORD4(1.0f, 1.0f, 1.0f, 1.0f), COORD3(2.0f, 0.0f, 0.0f), UP, DOWN, FORWARD, 0.25f,
                      EMITTERDECAL_COFFEE_LIGHT, &hidden.mObject);
    ASSERT_TRUE(seen >= 0 && unseen >= 0);
    std::vector<uint16_t> indices(8192);
    const struct {
        bool mTest;
        std::vector<int32_t> mDrawn;
    } cases[] = {{false, {seen, unseen}}, {true, {seen}}};
    for (const auto& c : cases) {
        gDecalDrawSwitches.mSkipVisibilityTest = !c.mTest;
        list.BuildDrawList(2.0f, indices.data(), 8192);
        gDecalDrawSwitches = tDecalDrawSwitches();
        std::vector<int32_t> drawn(list.GetDrawList().begin(), list.GetDrawList().end());
        std::sort(drawn.begin(), drawn.end());
        EXPECT_EQ(drawn, c.mDrawn) << c.mTest;
        EXPECT_EQ(list.GetDrawCounts().mDrawn, static_cast<int32_t>(c.mDrawn.size())) << c.mTest;
        EXPECT_EQ(list.GetDrawCounts().mActive, 2) << c.mTest;
    }
    // The manager's own test: a target that names no model (static geometry) was never drawn.
    EXPECT_FALSE(IsDecalTargetDrawn(&mFloor.mObject));
    EXPECT_FALSE(IsDecalTargetDrawn(nullptr));
}

// A splat shows its colour's alpha until its last second, then fades to 0 at its expiry (2 s after it
// was laid); outside its life it shows nothing.
TEST_F(DecalRenderTest, ASplatFadesOverItsLastSecondToNothingAtItsExpiry) {
    cScreenDecalList list(8);
    const int32_t slot = list.AddDecal(10.0f, COORD4(1.0f, 1.0f, 1.0f, 0.8f), COORD3(0.0f, 0.0f, 2.1f),
                                       COORD3(0.0f, 0.0f, -1.0f), COORD3(0.0f, 0.0f, -1.0f), UP, 0.1f,
                                       EMITTERDECAL_BLOOD_LIGHT, nullptr);
    ASSERT_GE(slot, 0);
    const struct {
        float mTime;
        float mAlpha;
    } cases[] = {{10.0f, 0.8f}, {11.0f, 0.8f}, {11.5f, 0.4f}, {11.75f, 0.2f}, {12.0f, 0.0f}};
    for (const auto& c : cases) EXPECT_NEAR(list.GetAlphaAt(slot, c.mTime), c.mAlpha, 1e-5f) << c.mTime;
    EXPECT_EQ(list.Render(11.0f, MATRIX44(), nullptr), 1);
    EXPECT_EQ(list.Render(12.5f, MATRIX44(), nullptr), 0) << "expired";
    EXPECT_EQ(list.Render(9.0f, MATRIX44(), nullptr), 0) << "not yet laid";
}

}  // namespace
