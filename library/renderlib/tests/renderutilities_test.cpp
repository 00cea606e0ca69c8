// The render back end's small routines: pair toggling, quaternion and pose records, the chain target
// record, polygon set edges as debug lines, and the render object's plain textures, their level locks and
// the actor instance data copy on the null device.
#include "library/renderlib/common/renderutilities.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "library/renderlib/common/bonechainsolver.h"
#include "library/renderlib/common/debugrender.h"
#include "library/renderlib/common/renderobject.h"
#include "library/renderlib/common/texturemanager.h"
#include "library/renderlib/testing/rendertesting.h"
#include "library/systemlib/testing/testsupport.h"
#include "platform/graphics/graphics.h"

namespace {

// ---- Pairs, quaternions, records ----

TEST(RenderUtilitiesTest, TogglePairRemovesByMovingTheLastInElseAppends) {
    // TogglePair answers true just when it appended. The list is unordered: once (1, 2) at index 0
    // is removed, the pair at the last index, (2, 1), is copied over it and the count falls from 4
    // to 3, while (3, 4) and (5, 6) keep their places. A caller therefore can't hold an index
    // across a toggle.
    tTogglePair pairs[4];
    int32_t count = 0;
    EXPECT_TRUE(TogglePair(&count, pairs, 4, 1, 2));
    EXPECT_TRUE(TogglePair(&count, pairs, 4, 3, 4));
    EXPECT_TRUE(TogglePair(&count, pairs, 4, 5, 6));
    ASSERT_EQ(count, 3);
    EXPECT_EQ(pairs[0].mB, 2);  // stored second value first
    EXPECT_EQ(pairs[0].mA, 1);
    EXPECT_TRUE(TogglePair(&count, pairs, 4, 2, 1)) << "the reversed pair is another pair";
    ASSERT_EQ(count, 4);
    EXPECT_FALSE(TogglePair(&count, pairs, 4, 1, 2));
    ASSERT_EQ(count, 3);
    EXPECT_EQ(pairs[0].mA, 2) << "the last pair moved into the removed one's place";
    EXPECT_EQ(pairs[0].mB, 1);
    EXPECT_EQ(pairs[1].mA, 3);
    EXPECT_EQ(pairs[2].mA, 5);
    // A full list is not written past its end.
    EXPECT_TRUE(TogglePair(&count, pairs, 4, 7, 8));
    // The array has five elements but a capacity of 4 is passed, so an append that ignored the
    // capacity would land on this element and change its 99.
    const tTogglePair guard = {99, 99};
    tTogglePair withGuard[5] = {pairs[0], pairs[1], pairs[2], pairs[3], guard};
    // False is the answer both for a removal and for a full list, so the count has to be read as
    // well: here it stays 4 because (9, 9) was refused, while the removal of (7, 8) below takes it
    // to 3.
    EXPECT_FALSE(TogglePair(&count, withGuard, 4, 9, 9));
    EXPECT_EQ(count, 4);
    EXPECT_EQ(withGuard[4].mA, 99);
    EXPECT_FALSE(TogglePair(&count, withGuard, 4, 7, 8));  // removing from a full list still works
    EXPECT_EQ(count, 3);
}

TEST(RenderUtilitiesTest, NormaliseQuaternionDividesByTheLengthAndZeroGivesIdentity) {
    // The length is sqrt(3 x 3 + 4 x 4) = 5, which gives 3 / 5 = 0.6 and 4 / 5 = 0.8.
    const QUAT q = NormaliseQuaternion(QUAT{0.0f, 3.0f, 0.0f, 4.0f});
    EXPECT_FLOAT_EQ(q.y, 0.6f);
    EXPECT_FLOAT_EQ(q.w, 0.8f);
    EXPECT_EQ(q.x, 0.0f);
    // The length is 2 and the sign stays: -2 / 2 = -1. The quaternion is not turned into its
    // positive twin, although both stand for the same rotation.
    const QUAT negative = NormaliseQuaternion(QUAT{-2.0f, 0.0f, 0.0f, 0.0f});
    EXPECT_FLOAT_EQ(negative.x, -1.0f);
    // A length of 0 can't be divided by, as 0 / 0 would put NaN into each component. The identity
    // is compared exactly since it is assigned, not computed.
    EXPECT_EQ(NormaliseQuaternion(QUAT{0.0f, 0.0f, 0.0f, 0.0f}), (QUAT{0.0f, 0.0f, 0.0f, 1.0f}));
}

TEST(RenderUtilitiesTest, PoseRecordsBlendVectorsAndTakeIdentityFromTheWeightedRecord) {
    // The fourth components (7 and 3, 5 and 9) and the weights are set to values that a plain
    // blend or copy would carry into the result, so the checks can tell a reset field from a
    // blended one.
    tPoseRecord a;
    a.mPosition = {2.0f, 4.0f, 6.0f, 7.0f};
    a.mVector = {1.0f, 0.0f, 0.0f, 5.0f};
    a.mId = 11;
    a.mSubId = 12;
    a.mWeight = 0.5f;
    a.mFlag = 1;
    tPoseRecord b;
    b.mPosition = {4.0f, 8.0f, 10.0f, 3.0f};
    b.mVector = {0.0f, 1.0f, 0.0f, 9.0f};
    b.mId = 21;
    b.mSubId = 22;
    b.mWeight = 0.9f;
    b.mFlag = 2;
    tPoseRecord result;
    // Filled beforehand so that the 0 expected below must come from the call and not from the
    // record's initial state.
    result.mWeight = 42.0f;
    // At 0.25 the position is a + (b - a) x 0.25: 2 + 2 x 0.25 = 2.5, 4 + 4 x 0.25 = 5 and 6 + 4 x
    // 0.25 = 7. The vector goes from (1, 0, 0) towards (0, 1, 0) and gives (0.75, 0.25, 0) without
    // being brought back to unit length. Its fourth component becomes 0, where a blend of 5 and 9
    // would have given 6.
    BlendPoseRecord(result, a, b, 0.25f);
    EXPECT_EQ(result.mPosition, (COORD4{2.5f, 5.0f, 7.0f, 1.0f})) << "the scale component is reset to 1";
    EXPECT_EQ(result.mVector, (COORD4{0.75f, 0.25f, 0.0f, 0.0f}));
    // The ids and the flag are not blended. They come from the first record because its weight,
    // 0.5, is above 0, even though the second record weighs more (0.9) and the blend factor plays
    // no part in the choice.
    EXPECT_EQ(result.mId, 11);
    EXPECT_EQ(result.mSubId, 12);
    EXPECT_EQ(result.mFlag, 1);
    EXPECT_EQ(result.mWeight, 0.0f) << "the other fields are reset";
    a.mWeight = 0.0f;  // not above 0: b's identity
    BlendPoseRecord(a, a, b, 1.0f);
    EXPECT_EQ(a.mId, 21);
    EXPECT_EQ(a.mSubId, 22);
    EXPECT_EQ(a.mFlag, 2);
    EXPECT_EQ(a.mPosition, (COORD4{4.0f, 8.0f, 10.0f, 1.0f})) << "the result may be one of the inputs";
    // The initial pose is not all zeros: the fourth component of the position, the scale, starts
    // at 1.
    InitPoseRecord(a);
    EXPECT_EQ(a.mPosition, (COORD4{0.0f, 0.0f, 0.0f, 1.0f}));
    EXPECT_EQ(a.mVector, (COORD4{}));
    EXPECT_EQ(a.mId, 0);
    EXPECT_EQ(a.mFlag, 0);
}

TEST(RenderUtilitiesTest, SettingAChainTargetRecordResetsTheSolverTable) {
    // The list is put into the solver's table and node 7 is looked up first, so that the null
    // found later is known to come from SetChainTargetRecord and not from a table that was empty
    // all along.
    const int32_t chain[] = {7, 8, -1};
    ASSERT_TRUE(SetChainTargets(chain, 3, 2));
    ASSERT_NE(FindChainTarget(7), nullptr);
    tChainTargetRecord record;
    int32_t value = 0;
    SetChainTargetRecord(record, 5, &value, 9);
    EXPECT_EQ(record.mId, 5);
    EXPECT_EQ(record.mPointer, &value);
    EXPECT_EQ(record.mValue, 9);
    EXPECT_EQ(FindChainTarget(7), nullptr);
    EXPECT_EQ(GetChainTargetEntry(0).mNode, -1);
    // The table is filled again because the call above emptied it. Without this the last look-up,
    // for node 8, would give null whatever the overload that takes just an id did.
    ASSERT_TRUE(SetChainTargets(chain, 3, 2));
    SetChainTargetRecord(record, 6);
    EXPECT_EQ(record.mId, 6);
    EXPECT_EQ(record.mPointer, &value) << "the id alone changes only the id";
    EXPECT_EQ(FindChainTarget(8), nullptr);

    // The pair is purely an output here: whatever it held, 3 and 4 in this case, both values come
    // back as -1.
    int32_t pair[2] = {3, 4};
    SetCachedPair(pair);
    EXPECT_EQ(pair[0], -1);
    EXPECT_EQ(pair[1], -1);
}

// ---- Polygon set edges ----

class PolygonEdgesTest : public ::testing::Test {
protected:
    // The renderer created here is the one GetDebugRender gives out, so TearDown has to destroy
    // it: the test without a renderer further down first asserts that none is left. Creation may
    // fail, which is why each test of the fixture checks mDebug before it draws.
    void SetUp() override { mDebug = CreateDebugRender(); }
    void TearDown() override { DestroyDebugRender(); }
    const tDebugPrimitiveBlock& Block() const { return mDebug->GetBlock(0); }
    cDebugRender* mDebug = nullptr;
};

TEST_F(PolygonEdgesTest, EachPolygonIsClosedInTheEdgeColourForOneHundredthOfASecond) {
    ASSERT_NE(mDebug, nullptr);
    const COORD3 vertices[] = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}, {5, 5, 5}};
    // The run lengths cut this list into consecutive pieces: the first polygon takes the four
    // indices 0, 1, 2, 3 and the second starts where that ended, with 1, 4, 2. A closed polygon
    // has as many edges as corners, hence 4 + 3 = 7 lines.
    const int32_t indices[] = {0, 1, 2, 3, 1, 4, 2};
    const int32_t runs[] = {4, 3};
    tConvexPolygonSet set;
    set.mPolygonCount = 2;
    set.mVertices = vertices;
    set.mVertexCount = 5;
    set.mIndices = indices;
    set.mIndexCount = 7;
    set.mRunLengths = runs;
    EXPECT_EQ(DrawPolygonEdges(set), 7);
    ASSERT_EQ(Block().mLineCount, 7);
    struct tEdge {
        int32_t mFrom, mTo;
    };
    // Lines are expected in index order with the closing edge last in each polygon: 3 to 0 ends
    // the square and 2 to 1 ends the triangle. The side the two polygons share is drawn twice,
    // once in each direction, as no duplicate edges are dropped.
    const tEdge edges[] = {{0, 1}, {1, 2}, {2, 3}, {3, 0}, {1, 4}, {4, 2}, {2, 1}};
    for (int32_t n = 0; n < 7; ++n) {
        const tDebugLineRecord& line = Block().mLines[n];
        EXPECT_EQ(line.mStart, vertices[edges[n].mFrom]) << n;
        EXPECT_EQ(line.mEnd, vertices[edges[n].mTo]) << n;
        EXPECT_EQ(line.mStartColour[0], 1.0f);
        EXPECT_EQ(line.mStartColour[1], 1.0f);
        EXPECT_EQ(line.mStartColour[2], 0.5f);
        EXPECT_EQ(line.mStartColour[3], 1.0f);
        EXPECT_EQ(Block().mLineDurations[n], 0.01f);
    }
    EXPECT_FALSE(GetPolygonSetFlagBit1(set));
    // The tested bit has the value 2. The second value below has all the other 31 bits set, so a
    // check for any nonzero flag would wrongly succeed on it.
    set.mFlags = 2;
    EXPECT_TRUE(GetPolygonSetFlagBit1(set));
    set.mFlags = 0xFFFFFFFDu;
    EXPECT_FALSE(GetPolygonSetFlagBit1(set));
}

TEST_F(PolygonEdgesTest, IndicesAndRunsOutsideTheListsDrawNothingOfThem) {
    ASSERT_NE(mDebug, nullptr);
    const COORD3 vertices[] = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}};
    // The first run reads 0, 1, 7, where the edges 1-7 and 7-0 both touch the bad index and are
    // dropped one by one. The second run still starts at the fourth index, so the bad corner does
    // not shift what follows. The third would need five indices with one left.
    const int32_t indices[] = {0, 1, 7, 0, 1, 2};
    const int32_t runs[] = {3, 2, 5};  // the third run reaches past the six indices
    tConvexPolygonSet set;
    set.mPolygonCount = 3;
    set.mVertices = vertices;
    set.mVertexCount = 3;
    set.mIndices = indices;
    set.mIndexCount = 6;
    set.mRunLengths = runs;
    // Polygon 0: only 0-1 (index 7 is no vertex); polygon 1: 0-1 and 1-0; polygon 2 is cut off.
    EXPECT_EQ(DrawPolygonEdges(set), 3);
    EXPECT_EQ(Block().mLineCount, 3);
    // The set still counts three polygons while this array has a single entry, so the case relies
    // on the draw ending at the negative length instead of going on to the next run.
    const int32_t negative[] = {-1};
    set.mRunLengths = negative;
    EXPECT_EQ(DrawPolygonEdges(set), 0);
    set.mRunLengths = nullptr;
    EXPECT_EQ(DrawPolygonEdges(set), 0);
}

TEST(PolygonEdgesWithoutDebugRendererTest, DrawsNothing) {
    const COORD3 vertices[] = {{0, 0, 0}, {1, 0, 0}};
    const int32_t indices[] = {0, 1};
    const int32_t runs[] = {2};
    // The set itself is well formed and would give two lines, 0-1 and 1-0. The result of 0
    // therefore comes from there being no debug renderer.
    tConvexPolygonSet set{1, 0, vertices, 2, indices, 2, runs};
    ASSERT_EQ(GetDebugRender(), nullptr);
    EXPECT_EQ(DrawPolygonEdges(set), 0);
}

// ---- Plain textures and their locks ----

class RenderTextureTest : public ::testing::Test {
protected:
    void SetUp() override {
        testsupport::cAssertRecorder::Clear();
        ASSERT_TRUE(mObject.IsCreated());
        ASSERT_GT(mHeap.Index(), 0);
        // Textures made by the tests take their memory from the heap on top of this stack, here
        // the fixture's own. TearDown pops it again, so push and pop have to stay paired or later
        // tests would work on a heap that is gone.
        cMemSystem::PushResourceHeap(RENDER_TEXTURE_HEAP_STACK, mHeap.Index(), MEM_PERM);
    }
    void TearDown() override {
        cMemSystem::PopResourceHeap(RENDER_TEXTURE_HEAP_STACK);
        testsupport::cAssertRecorder::Clear();
    }
    graphics::cNullDevice& Device() { return mObject.Device(); }
    // The last call of that kind (an empty call when none).
    graphics::tCall LastCall(graphics::eCall kind) {
        // The whole call list is walked and the latest match kept. When nothing matches, the kind
        // stays BeginScene, so a caller has to compare mCall with the kind it asked for before it
        // trusts the arguments.
        graphics::tCall last;
        last.mCall = graphics::eCall::BeginScene;
        for (const graphics::tCall& call : Device().GetCalls())
            if (call.mCall == kind) last = call;
        return last;
    }
    // The record is used without a null check, so the handle must be one that CreateTexture gave
    // out.
    graphics::tObject Object(int32_t handle) { return mRender.GetTexture(handle)->mHWTexture.mDeviceTexture; }

    // Declared before mObject so that it is built first and destroyed last: the heap outlives the
    // render object whose textures were allocated from it.
    testsupport::cTestHeap mHeap{1u << 20, "render utilities test heap"};
    rendertesting::cNullRenderObject mObject;
    cSubmitRender& mRender = cSubmitRender::Instance();
};

TEST_F(RenderTextureTest, CreateTextureMakesAManagedTwoDimensionalTextureOfTheFormatCode) {
    const int32_t handle = mRender.CreateTexture(64, 32, 1, 7, 0, 0, "MovieY", 5);
    ASSERT_NE(handle, -1);
    const tTexture* texture = mRender.GetTexture(handle);
    ASSERT_NE(texture, nullptr);
    EXPECT_STREQ(texture->mName, "MovieY");
    EXPECT_EQ(texture->mCategory, 5u);
    const tHWTexture& hardware = texture->mHWTexture;
    EXPECT_EQ(hardware.mWidth, 64);
    EXPECT_EQ(hardware.mHeight, 32);
    EXPECT_EQ(hardware.mFormat, 7);
    EXPECT_EQ(hardware.mLevels, 1);
    EXPECT_EQ(hardware.mPool, 1);
    EXPECT_EQ(hardware.mUsage, 0u);
    EXPECT_FALSE(hardware.mCube);
    EXPECT_EQ(hardware.mMultiSampleLevel, 0);
    EXPECT_EQ(hardware.mMultiSampleSurface, 0u);
    ASSERT_NE(hardware.mDeviceTexture, 0u);
    const graphics::tCall created = LastCall(graphics::eCall::D3DXCreateTexture);
    ASSERT_EQ(created.mCall, graphics::eCall::D3DXCreateTexture);
    EXPECT_EQ(created.mObject, hardware.mDeviceTexture);
    EXPECT_EQ(created.mArguments[0], 64u);
    EXPECT_EQ(created.mArguments[1], 32u);
    EXPECT_EQ(created.mArguments[2], 1u);
    // The recorded call packs format, usage and pool into one word. With usage 0 and pool 1 that
    // is the device format with bit 28 flipped. The format is first checked to be nonzero, since
    // otherwise the comparison would hold for a code that maps to no format at all.
    ASSERT_NE(TextureFormatToD3DFormat(7), 0);
    EXPECT_EQ(created.mArguments[3], static_cast<uint32_t>(TextureFormatToD3DFormat(7)) ^ (1u << 28))
        << "usage 0, managed pool";
    EXPECT_EQ(mRender.CreateTexture(16, 16, 3, 0, 0, 0, "levels", 0), handle + 1);
    EXPECT_EQ(Device().GetLevelCount(Object(handle + 1)), 3u);
}

TEST_F(RenderTextureTest, CreateTextureGivesBackTheRecordWhenTheDeviceRefuses) {
    // A format code the device has no format for makes no device texture: no half-made record stays.
    const int32_t before = mRender.GetTextureManager()->GetCount();
    EXPECT_EQ(mRender.CreateTexture(16, 16, 1, 6, 0, 0, "no format", 0), -1);
    EXPECT_EQ(mRender.GetTextureManager()->GetCount(), before);
}

TEST_F(RenderTextureTest, LockTextureRemembersTheLevelAndLocksReadOnlyForModeOne) {
    const int32_t handle = mRender.CreateTexture(8, 4, 2, 0, 0, 0, "locked", 0);
    ASSERT_NE(handle, -1);
    struct tCase {
        int32_t mLevel, mMode;
        uint32_t mFlags, mPitch;
    };
    // The texture is 8 x 4 with two levels of 4-byte texels, so level 0 has rows of 8 x 4 = 32
    // bytes and level 1, half as wide, rows of 16. Modes 1 and 5 lock read-only while 0, 2 and 3
    // do not. The lowest bit alone does not decide it, as 3 has it too. The levels alternate, so
    // an unlock that used a stale level would show.
    const tCase cases[] = {{0, 0, 0, 32},
                           {1, 1, graphics::D3DLOCK_READONLY, 16},
                           {0, 5, graphics::D3DLOCK_READONLY, 32},
                           {1, 2, 0, 16},
                           {0, 3, 0, 32}};
    for (const tCase& c : cases) {
        void* bits = mRender.LockTexture(handle, c.mLevel, c.mMode);
        ASSERT_NE(bits, nullptr) << c.mMode;
        const graphics::tCall lock = LastCall(graphics::eCall::LockTexture);
        EXPECT_EQ(lock.mArguments[0], static_cast<uint32_t>(c.mLevel));
        EXPECT_EQ(lock.mArguments[1], c.mFlags) << c.mMode;
        EXPECT_EQ(lock.mArguments[2], c.mPitch) << "tight rows: width x 4 bytes";
        mRender.UnlockTexture(handle);
        const graphics::tCall unlock = LastCall(graphics::eCall::UnlockTexture);
        ASSERT_EQ(unlock.mCall, graphics::eCall::UnlockTexture);
        EXPECT_EQ(unlock.mObject, Object(handle));
        EXPECT_EQ(unlock.mArguments[0], static_cast<uint32_t>(c.mLevel)) << "the remembered level";
    }
    // What a caller writes stepping by the width lands where the rows are.
    auto* texels = static_cast<uint32_t*>(mRender.LockTexture(handle, 0, 0));
    ASSERT_NE(texels, nullptr);
    // 8 x 4 = 32 texels are written as one run without regard to a pitch, which works just because
    // the rows are tight. The last one, 31, must then be in the last four of the 128 stored bytes.
    for (uint32_t i = 0; i < 32; ++i) texels[i] = i;
    mRender.UnlockTexture(handle);
    const std::vector<uint8_t> stored = Device().GetLevelBytes(Object(handle), 0, 0);
    ASSERT_EQ(stored.size(), 8u * 4u * 4u);
    uint32_t last = 0;
    std::memcpy(&last, stored.data() + stored.size() - 4, 4);
    EXPECT_EQ(last, 31u);
    EXPECT_EQ(mRender.LockTexture(-1, 0, 0), nullptr);
    EXPECT_EQ(mRender.LockTexture(handle, 5, 0), nullptr);
}

TEST_F(RenderTextureTest, InstanceDataIsCopiedToLevelZeroOnlyWhenItFits) {
    // 4 x 3 texels of 16 bytes (A32B32G32R32F): 192 bytes, four instances.
    const int32_t handle = mRender.CreateTexture(4, 3, 1, 22, 0, 0, "instance data", 0);
    ASSERT_NE(handle, -1);
    // The source holds five records so that the later count of 5 is a valid read and can be
    // refused for the size of the texture alone.
    std::vector<uint8_t> records(5 * tActorInstanceData::INSTANCE_BYTES);
    // The step of 7 has no common factor with 256, so the 240 bytes are all different and a copy
    // that is shifted or repeats a part can't match.
    for (size_t i = 0; i < records.size(); ++i) records[i] = static_cast<uint8_t>(i * 7 + 1);
    tActorInstanceData data{handle, 4, records.data()};
    EXPECT_TRUE(CopyInstanceDataToTexture(data));
    const std::vector<uint8_t> stored = Device().GetLevelBytes(Object(handle), 0, 0);
    ASSERT_EQ(stored.size(), 192u);
    EXPECT_TRUE(std::equal(stored.begin(), stored.end(), records.begin()));

    const int32_t locks = Device().CountCalls(graphics::eCall::LockTexture);
    data.mCount = 5;  // 240 bytes would run past level 0
    EXPECT_FALSE(CopyInstanceDataToTexture(data));
    EXPECT_EQ(Device().CountCalls(graphics::eCall::LockTexture), locks) << "refused before anything is locked";
    data.mCount = -1;
    EXPECT_FALSE(CopyInstanceDataToTexture(data));
    data = tActorInstanceData{-1, 1, records.data()};
    EXPECT_FALSE(CopyInstanceDataToTexture(data));
    data = tActorInstanceData{handle, 0, nullptr};
    EXPECT_TRUE(CopyInstanceDataToTexture(data)) << "nothing to copy";
}

}  // namespace
