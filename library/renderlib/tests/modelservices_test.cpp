// The services the models give the actors and the scene: the clip record table with its delayed
// release, merging two clip records, the aim window queries and the record initialisers.
#include <gtest/gtest.h>

#include <cmath>

#include "library/renderlib/common/aimwindow.h"
#include "library/renderlib/common/clipinfomanager.h"
#include "library/renderlib/common/modelservices.h"
#include "library/systemlib/testing/testsupport.h"

namespace {

// Gives each entry and the count values that a reset would overwrite, so a test can tell whether
// Allocate touched the record afterwards.
void MarkEntries(tClipInfoRecord& record) {
    for (tClipInfoEntry& entry : record.mEntries) entry.mPlaneAttachedBone = 7;
    record.mCount = 4;
}

TEST(ClipInfoTableTest, AllocatePreparesTheRecordAndAFullTableWritesNothing) {
    int32_t calls = 0;
    // The lambda captures nothing, so it reaches the test's count through a variable with static
    // storage. The pointer is set before the table is built, because the constructor already runs
    // the lambda, once for each of the two records.
    static int32_t* counter = nullptr;
    counter = &calls;
    cClipInfoManager clips(2, [](tClipInfoRecord& record) {
        ++*counter;
        record.mMode = 0x40;
    });
    EXPECT_EQ(calls, 2) << "the body code initialises every record once, when the table is built";
    const int32_t a = clips.Allocate();
    ASSERT_GE(a, 0);
    tClipInfoRecord* record = clips.FindRecord(a);
    EXPECT_EQ(record->mMode, 0x40u) << "Allocate leaves what the body code stored";
    EXPECT_EQ(record->mCount, 0);
    EXPECT_EQ(record->mStencilFrame, -1);
    EXPECT_EQ(record->mOwner, nullptr);
    EXPECT_EQ(record->mReleased, 0);
    // Count 4, a set owner and frame 9 all differ from what Allocate writes (0, null and -1). If
    // the failed third call below reset a record before finding the table full, these values would
    // be lost.
    MarkEntries(*record);
    record->mOwner = &calls;
    record->mStencilFrame = 9;
    const int32_t b = clips.Allocate();
    ASSERT_GE(b, 0);
    EXPECT_EQ(clips.Allocate(), -1);
    EXPECT_EQ(clips.FindRecord(a)->mCount, 4) << "a full table touches no record";
    EXPECT_EQ(clips.FindRecord(a)->mStencilFrame, 9);
}

// Follows three records through the three ways out: handle 0 goes at once, handle 1 after two
// updates and handle 2 after one. A queued record loses its owner straight away but stays valid
// until its frames have run out.
TEST(ClipInfoTableTest, ReleaseLaterQueuesOnceAndUpdateFreesAfterItsFrames) {
    cClipInfoManager clips(4);
    int owners[3] = {};
    int32_t handles[3];
    for (int32_t n = 0; n < 3; ++n) {
        handles[n] = clips.Allocate();
        clips.FindRecord(handles[n])->mOwner = &owners[n];
    }
    EXPECT_EQ(clips.FindByOwner(&owners[1]), handles[1]);
    EXPECT_EQ(clips.ReleaseLater(handles[0], 0), 0) << "no frames: given back now";
    EXPECT_FALSE(clips.IsValid(handles[0]));

    EXPECT_EQ(clips.ReleaseLater(handles[1], 2), 0) << "the count less one";
    EXPECT_EQ(clips.FindRecord(handles[1])->mReleased, 1);
    EXPECT_EQ(clips.FindRecord(handles[1])->mOwner, nullptr);
    EXPECT_EQ(clips.FindByOwner(&owners[1]), -1);
    // The 5 frames of this second request are ignored: the record still goes at the second Update
    // below, as its first request of 2 asked.
    EXPECT_EQ(clips.ReleaseLater(handles[1], 5), 0);
    EXPECT_EQ(clips.GetDelayedCount(), 1) << "a record marked released is not queued again";
    EXPECT_EQ(clips.ReleaseLater(handles[2], 1), 0);
    // Nothing is left to list: handle 0 is freed, and handles 1 and 2 had their owner cleared when
    // they were queued.
    const void* listed[4] = {};
    EXPECT_EQ(clips.GetOwners(listed, 4), 0) << "released records have no owner to list";

    clips.Update();  // the one-frame record goes; the last pair moves into its place
    EXPECT_FALSE(clips.IsValid(handles[2]));
    EXPECT_TRUE(clips.IsValid(handles[1]));
    EXPECT_EQ(clips.GetDelayedCount(), 1);
    clips.Update();
    EXPECT_FALSE(clips.IsValid(handles[1]));
    EXPECT_EQ(clips.GetDelayedCount(), 0);
    EXPECT_EQ(clips.GetCount(), 0);
    // The new record may be one that was queued before. A mark left on it would make a later
    // ReleaseLater skip it, and it would not be given back.
    const int32_t again = clips.Allocate();
    EXPECT_EQ(clips.FindRecord(again)->mReleased, 0) << "the mark went with the release";
}

TEST(ClipInfoTableTest, ReleaseAllLaterAndReleaseOwner) {
    cClipInfoManager clips(4);
    int owners[3] = {};
    int32_t handles[3];
    for (int32_t n = 0; n < 3; ++n) {
        handles[n] = clips.Allocate();
        clips.FindRecord(handles[n])->mOwner = &owners[n];
    }
    // There is room for two of the three owners. The third must not be written, and the two listed
    // come in the order in which their records were allocated.
    const void* listed[2] = {};
    EXPECT_EQ(clips.GetOwners(listed, 2), 2) << "at most the capacity";
    EXPECT_EQ(listed[0], &owners[0]);
    EXPECT_EQ(listed[1], &owners[1]);
    clips.ReleaseOwner(&owners[0]);
    EXPECT_FALSE(clips.IsValid(handles[0])) << "an owner's unreleased record goes now";
    // Handle 1 is queued by itself with 3 frames before the release of everything. ReleaseAllLater
    // then adds just handle 2, as handle 0 is already free, which makes two queued records.
    clips.ReleaseLater(handles[1], 3);
    clips.ReleaseAllLater();
    EXPECT_EQ(clips.GetDelayedCount(), 2) << "the marked record is skipped";
    // One update is enough for the record that ReleaseAllLater queued, while handle 1 still has 2
    // of its 3 frames to go. Had its delay been replaced, it would be freed here too.
    clips.Update();
    EXPECT_FALSE(clips.IsValid(handles[2]));
    EXPECT_TRUE(clips.IsValid(handles[1]));
}

// The bone number serves as the key that the merge compares, with -1 meaning that the entry has no
// key. The cut width follows from the key.
tClipInfoEntry Entry(int32_t key, const COORD3& point, const COORD3& normal) {
    tClipInfoEntry entry;
    entry.mPlaneAttachedBone = key;
    entry.mPlanePoint = point;
    entry.mPlaneNormal = normal;
    entry.mCutWidth = static_cast<float>(key);
    return entry;
}

// Entries are merged index by index. A differing key from the other record wins; with equal keys
// the two plane points are compared along the normal and the one lying further along it wins. The
// modes are combined bit by bit, 0x1 and 0x4 giving 0x5, and the larger count is kept.
TEST(ClipInfoMergeTest, TakesByKeyThenByPlaneDistance) {
    const COORD3 up(0.0f, 1.0f, 0.0f);
    tClipInfoRecord record;
    record.mCount = 3;
    record.mMode = 0x1;
    record.mEntries[0] = Entry(-1, COORD3(0, 0, 0), up);
    record.mEntries[1] = Entry(5, COORD3(0, 0, 0), up);
    record.mEntries[2] = Entry(6, COORD3(0, 1, 0), up);
    tClipInfoRecord other;
    other.mCount = 4;
    other.mMode = 0x4;
    other.mEntries[0] = Entry(3, COORD3(9, 9, 9), up);   // key where the record has none: taken
    other.mEntries[1] = Entry(6, COORD3(0, 5, 0), up);   // another key: taken
    other.mEntries[2] = Entry(6, COORD3(0, -1, 0), up);  // same key: the record's point lies 2 above it
    other.mEntries[3] = Entry(-1, COORD3(4, 4, 4), up);  // an entry the record lacks: taken
    EXPECT_TRUE(MergeClipInfo(record, other));
    EXPECT_EQ(record.mEntries[0].mPlaneAttachedBone, 3);
    EXPECT_EQ(record.mEntries[1].mPlaneAttachedBone, 6);
    EXPECT_FLOAT_EQ(record.mEntries[2].mPlanePoint.y, 1.0f) << "2 above against 2 below: the record keeps its own";
    EXPECT_FLOAT_EQ(record.mEntries[3].mPlanePoint.x, 4.0f);
    EXPECT_EQ(record.mCount, 4);
    EXPECT_EQ(record.mMode, 0x5u);

    tClipInfoRecord deeper;
    deeper.mCount = 3;
    // The record's point is at y = 1 and this one at y = 3, so seen from here the record lies at
    // -2 along the normal, and seen from the record this one lies at 2. This time the other side
    // wins.
    deeper.mEntries[2] = Entry(6, COORD3(0, 3, 0), up);
    MergeClipInfo(record, deeper);
    EXPECT_FLOAT_EQ(record.mEntries[2].mPlanePoint.y, 3.0f) << "-2 against 2: the other's entry is taken";
    EXPECT_EQ(record.mCount, 4) << "the larger count";
    EXPECT_EQ(record.mEntries[3].mPlaneAttachedBone, -1) << "entries past the other's count stay";

    tClipInfoRecord keyless;
    keyless.mCount = 2;
    keyless.mEntries[1] = Entry(-1, COORD3(8, 8, 8), up);
    MergeClipInfo(record, keyless);
    EXPECT_EQ(record.mEntries[1].mPlaneAttachedBone, 6) << "an entry without a key never replaces one with a key";
}

TEST(AimWindowTest, AngularDistanceAndClamp) {
    const float pi = 3.14159265358979f;
    // The plain difference is 6, more than pi, so the short way round is 2 pi - 6, about 0.283.
    EXPECT_NEAR(AngularDistance(3.0f, -3.0f), 2.0f * pi - 6.0f, 1e-5f);
    EXPECT_NEAR(AngularDistance(-0.5f, 0.5f), 1.0f, 1e-6f);
    EXPECT_NEAR(AngularDistance(1.0f, 2.5f), 1.5f, 1e-6f);
    EXPECT_FLOAT_EQ(ClampAngleToRange(-1.0f, 0.5f, 1.0f), 0.5f);
    EXPECT_FLOAT_EQ(ClampAngleToRange(-1.0f, 1.5f, 1.0f), 1.0f);
    EXPECT_FLOAT_EQ(ClampAngleToRange(-1.0f, -1.2f, 1.0f), -1.0f);
    // An angle of 3 is 2 away from the maximum. From the minimum it is 4, or about 2.283 the short
    // way round, so the maximum is nearer. The next line is the mirror image.
    EXPECT_FLOAT_EQ(ClampAngleToRange(-1.0f, 3.0f, 1.0f), 1.0f) << "nearer the maximum the short way";
    EXPECT_FLOAT_EQ(ClampAngleToRange(-1.0f, -3.0f, 1.0f), -1.0f);
}

// A unit square in the plane z = 1 facing the origin: the face frame is the bone's frame moved to z = 1.
struct tSquareFace {
    // Corner x and y pairs in the face's own frame, going round the square, with each coordinate
    // at -1 or 1.
    float mVertices[8] = {-1.0f, -1.0f, 1.0f, -1.0f, 1.0f, 1.0f, -1.0f, 1.0f};
    tAimWindowFace mFace;
    tSquareFace() {
        mFace.mVertexCount = 4;
        mFace.mPlane[2] = 1.0f;
        mFace.mPlane[3] = -1.0f;  // z - 1 = 0
        // Takes a point from the bone's frame into the face's: (1, 0.5, 1) becomes (1, 0.5, 0),
        // which lies on the face.
        mFace.mOffset = COORD3(0.0f, 0.0f, -1.0f);
        // The face points into this same object, so the object must outlive any use of the face. A
        // copy's face would still read the corners of the object it was copied from.
        mFace.mVertices = mVertices;
    }
};

TEST(AimWindowTest, ADirectionThroughAFaceStaysAndOneOutsideBendsToTheNearestEdge) {
    tSquareFace square;
    tAimWindow window;
    // The face sits in slot 3 with the slots before it left unset, so the query has to pass over
    // them to find it.
    window.mFaces[3] = &square.mFace;
    // The direction meets z = 1 at (0.2, 0.3), inside the square. It comes back exactly as it was,
    // not scaled to length 1, unlike a direction that has been bent.
    COORD3 inside(0.2f, 0.3f, 1.0f);
    EXPECT_EQ(ConstrainDirectionToWindow(window, inside), 0);
    EXPECT_FLOAT_EQ(inside.x, 0.2f);
    EXPECT_FLOAT_EQ(inside.z, 1.0f);

    // This one meets the plane at x = 3, beyond the edge at x = 1. The length below is the root of
    // 2.25, or 1.5, so the result is about (0.667, 0.333, 0.667).
    COORD3 outside(3.0f, 0.5f, 1.0f);
    EXPECT_EQ(ConstrainDirectionToWindow(window, outside), 1);
    // The nearest edge point is (1, 0.5) on the face, (1, 0.5, 1) from the bone.
    const float length = std::sqrt(1.0f + 0.25f + 1.0f);
    EXPECT_NEAR(outside.x, 1.0f / length, 1e-5f);
    EXPECT_NEAR(outside.y, 0.5f / length, 1e-5f);
    EXPECT_NEAR(outside.z, 1.0f / length, 1e-5f);

    COORD3 away(0.0f, 0.0f, -1.0f);
    // The result is 1 although the vector is unchanged, so 1 tells that no face was crossed, not
    // that the direction was altered.
    EXPECT_EQ(ConstrainDirectionToWindow(window, away), 1) << "a face behind the bone is not crossed";
    EXPECT_FLOAT_EQ(away.z, -1.0f);
}

TEST(ModelServiceRecordsTest, InitialisersWriteTheirValues) {
    tAnimationPoseRecord pose;
    // The fields get values other than the initial ones first, so the checks show that the
    // initialiser wrote them.
    pose.mIds[2] = 4;
    pose.mWeight = 0.0f;
    pose.mEnabled = 0;
    EXPECT_EQ(InitAnimationPoseRecord(pose), -1);
    EXPECT_EQ(pose.mIds[2], -1);
    EXPECT_EQ(pose.mWeight, 1.0f);
    EXPECT_EQ(pose.mLink, -1);
    EXPECT_EQ(pose.mEnabled, 1);
    tSceneTableElement table[2];
    table[1].mHandle = 5;
    InitSceneTable(table, 2);
    EXPECT_EQ(table[1].mHandle, -1);
    EXPECT_EQ(table[1].mScaleB, 1.0f);
    int32_t handles[2] = {-1, -1};
    ReleaseActorModelSlot(handles, 2, 5);  // outside the array: nothing
    tAnimationRecord records[1];
    tAnimationRecord out;
    // Index 1 lies one past the single record, so the copy is refused.
    EXPECT_FALSE(CopyAnimationRecord(records, 1, 1, out));
}

TEST(DeferredModelDrawTest, MasksAccumulateAndOwnerTestsDifferByKind) {
    int owner = 0;
    int stranger = 0;
    const uint32_t masks[3] = {0x1, 0x6, 0x10};
    // The second argument of each draw call is the table's size and the third the index. Indices 1
    // and 2 add 0x6 and 0x10, which makes 0x16; index 0's bit 0x1 stays out because DrawExcluding
    // does not accumulate.
    cDeferredModelDraw draw(&owner, nullptr, nullptr, 0, 0, false, 3);
    draw.DrawExcludingAndAccumulate(masks, 3, 1);
    draw.DrawExcludingAndAccumulate(masks, 3, 2);
    draw.DrawExcludingAndAccumulate(masks, 3, 7);  // outside the table: nothing added
    draw.DrawExcluding(masks, 3, 0);               // excludes without adding
    EXPECT_EQ(draw.GetAccumulatedMask(), 0x16u);
    EXPECT_TRUE(draw.DrawIfOwner(&owner));
    EXPECT_FALSE(draw.DrawIfOwner(&stranger));
    struct tCase {
        int32_t mPassType;
        bool mOwned;
    };
    // The owner matches in each case, so the answer turns on the pass type alone: 5 and 2 accept
    // the owner, 3 refuses it.
    for (const tCase& c : {tCase{5, true}, tCase{2, true}, tCase{3, false}}) {
        cDeferredPassModelDraw pass(&owner, nullptr, nullptr, 0, 0, false, c.mPassType);
        EXPECT_EQ(pass.DrawIfOwner(&owner), c.mOwned) << c.mPassType;
    }
}

}  // namespace
