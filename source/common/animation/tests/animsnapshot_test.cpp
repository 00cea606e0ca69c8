// The co-op snapshot's wire form: the packed words, the heading and weight codes, references that
// survive the trip, and peers' records that are cut short or out of range being refused.
#include "source/common/animation/animsnapshot.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "library/systemlib/testing/testsupport.h"

namespace {

// Reads four bytes, lowest first, whatever the host's byte order. The top byte is widened to
// unsigned before its shift, because a byte of 0x80 or more shifted by 24 would not fit a signed
// int.
uint32_t WordAt(const uint8_t* bytes, int32_t offset) {
    return bytes[offset] | bytes[offset + 1] << 8 | bytes[offset + 2] << 16 |
           static_cast<uint32_t>(bytes[offset + 3]) << 24;
}

void PutWord(std::vector<uint8_t>& bytes, uint32_t word) {
    for (int32_t i = 0; i < 4; ++i) bytes.push_back(static_cast<uint8_t>(word >> (8 * i)));
}

// The bits are copied, not converted, so a NaN or an out-of-range time reaches the decoder exactly
// as a peer could send it.
void PutFloat(std::vector<uint8_t>& bytes, float value) {
    uint32_t bits = 0;
    std::memcpy(&bits, &value, sizeof(bits));
    PutWord(bytes, bits);
}

// Slot 0 stays empty so that the presence word has to tell the slots apart. Layer 1's weight of
// 1.5 lies over the range on purpose, to exercise the clamp.
tWireSnapshot TwoLayersInSlotOne() {
    tWireSnapshot snapshot;
    tAnimWorkspaceSnapshot& workspace = snapshot.mWorkspaces[1];
    workspace.mTime = 0.25f;
    workspace.mState = 216;
    workspace.mBlendWeight = 0.5f;
    workspace.mLayerCount = 2;
    workspace.mLayers[0] = {0.75f, 0x10005, 0.0f};
    workspace.mLayers[1] = {1.5f, 0x20001, 1.0f};
    workspace.mPoseWarperCount = 1;
    workspace.mPoseWarpers[0] = 0x30002;
    return snapshot;
}

TEST(AnimSnapshotTest, TheWriterPacksPresenceHeaderLayersAndReferences) {
    uint8_t bytes[tWireSnapshot::MAX_BYTES];
    const int32_t size = EncodeSnapshot(TwoLayersInSlotOne(), bytes, sizeof(bytes));
    // Presence word, three header words, two words for each layer and one for the pose warper: 36
    // bytes.
    ASSERT_EQ(size, 4 + 12 + 2 * 8 + 4);
    EXPECT_EQ(WordAt(bytes, 0), 0x100u);  // only workspace 1 has layers
    float time = 0.0f;
    std::memcpy(&time, bytes + 4, sizeof(time));
    EXPECT_EQ(time, 0.25f);
    EXPECT_EQ(WordAt(bytes, 8), 216u);
    // The weight's code fills the low 16 bits: 0.5 * 65535 = 32767.5, cut to 32767. The layer
    // count starts at bit 16 and the pose warper count at bit 19.
    EXPECT_EQ(WordAt(bytes, 12), 32767u | 2u << 16 | 1u << 19);
    // Weights clamp to 1 before their code; a heading of 0 is the middle code.
    EXPECT_EQ(WordAt(bytes, 16), 49151u | 32767u << 16);
    EXPECT_EQ(WordAt(bytes, 20), 0x10005u);
    // Layer 1 starts at 4 + 12 + 8 = 24. The mask drops the heading's code in the upper half.
    EXPECT_EQ(WordAt(bytes, 24) & 0xffffu, 65535u);
    EXPECT_EQ(WordAt(bytes, 32), 0x30002u);
    // One byte too few for the whole record gives -1 rather than a shortened size.
    EXPECT_EQ(EncodeSnapshot(TwoLayersInSlotOne(), bytes, size - 1), -1);
}

TEST(AnimSnapshotTest, ARecordReadsBackAsWritten) {
    uint8_t bytes[tWireSnapshot::MAX_BYTES];
    const int32_t size = EncodeSnapshot(TwoLayersInSlotOne(), bytes, sizeof(bytes));
    tWireSnapshot read;
    // The 2 is the most layers a workspace may have here, which this record just meets.
    ASSERT_TRUE(DecodeSnapshot(bytes, size, 2, &read));
    EXPECT_EQ(read.mWorkspaces[0].mLayerCount, 0);
    EXPECT_EQ(read.mWorkspaces[0].mBlendWeight, 0.0f);
    const tAnimWorkspaceSnapshot& workspace = read.mWorkspaces[1];
    EXPECT_EQ(workspace.mState, 216);
    // Weights come back only to within a code step of 1/65535: 0.5 returns as 32767/65535. A full
    // weight is code 65535 and returns exactly.
    EXPECT_NEAR(workspace.mBlendWeight, 0.5f, 1e-4f);
    ASSERT_EQ(workspace.mLayerCount, 2);
    EXPECT_NEAR(workspace.mLayers[0].mWeight, 0.75f, 1e-4f);
    EXPECT_EQ(workspace.mLayers[1].mWeight, 1.0f);
    EXPECT_EQ(workspace.mLayers[1].mAnimRef, 0x20001u);
    ASSERT_EQ(workspace.mPoseWarperCount, 1);
    EXPECT_EQ(workspace.mPoseWarpers[0], 0x30002u);
}

// The code is about (pi - heading) / (2 pi) * 65535, wrapped to one turn. For a heading of 1 that
// is 2.1416 / 6.2832 * 65535, or 22337. The tolerance of 2e-4 covers about two code steps.
TEST(AnimSnapshotTest, HeadingsTravelAsSixteenBitTurnsNegatedAboutTheMiddle) {
    const struct {
        float mHeading;
        uint32_t mCode;
        float mDecoded;
    } cases[] = {
        {0.0f, 32767, 0.0f},
        {1.0f, 22337, -1.0f},                    // the turn is negated
        {-1.0f, 43197, 1.0f},                    //
        {3.1415927f + 0.5f, 60319, 2.6415927f},  // past a half turn wraps to the other side
        {6.2831855f * 3.0f + 0.25f, 30159, -0.25f},
    };
    for (const auto& c : cases) {
        EXPECT_NEAR(static_cast<double>(EncodeSnapshotHeading(c.mHeading)), c.mCode, 1.0) << c.mHeading;
        EXPECT_NEAR(DecodeSnapshotHeading(EncodeSnapshotHeading(c.mHeading)), c.mDecoded, 2e-4f) << c.mHeading;
    }
    // The two end codes decode to opposite ends of the range, though both name the same direction.
    EXPECT_EQ(DecodeSnapshotHeading(0), -3.1415927f);
    EXPECT_NEAR(DecodeSnapshotHeading(65535), 3.1415927f, 1e-4f);
}

// A header for workspace 0 alone: time, state and the packed word, then what follows.
std::vector<uint8_t> Record(float time, uint32_t state, uint32_t packed, int32_t words = 0) {
    std::vector<uint8_t> bytes;
    // Bit 0 marks workspace 0 as present; workspace 1's mark is bit 8.
    PutWord(bytes, 1);
    PutFloat(bytes, time);
    PutWord(bytes, state);
    PutWord(bytes, packed);
    for (int32_t i = 0; i < words; ++i) PutWord(bytes, 0);
    return bytes;
}

TEST(AnimSnapshotTest, BadPeerRecordsAreDroppedWithALog) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // Each record has one fault, and the log text shows which check refused it. The records with
    // too many layers or references carry enough zero words for their counts, six for three layers
    // and five for five references, so they cannot fail as cut short instead.
    const struct {
        const char* mName;
        std::vector<uint8_t> mBytes;
        const char* mLog;
    } cases[] = {
        {"empty", {}, "presence word is cut short"},
        {"header cut", {1, 0, 0, 0, 0, 0}, "header is cut short"},
        {"state -1", Record(0.0f, 0xffffffffu, 0), "names no state"},
        {"state 892", Record(0.0f, 892, 0), "names no state"},
        {"time above 1", Record(1.5f, 3, 0), "time is not within"},
        {"time below 0", Record(-0.01f, 3, 0), "time is not within"},
        {"time nan", Record(nan, 3, 0), "time is not within"},
        {"pose block", Record(0.5f, 3, SNAPSHOT_POSE_BLOCK_BIT), "pose block"},
        {"three layers of two", Record(0.5f, 3, 3u << 16, 6), "more layers"},
        {"five references", Record(0.5f, 3, 5u << 19, 5), "more than four"},
        {"layer cut", Record(0.5f, 3, 1u << 16, 1), "layer is cut short"},
        {"reference cut", Record(0.5f, 3, 1u << 19), "reference is cut short"},
    };
    testsupport::cFinalSwitch logging(0);
    for (const auto& c : cases) {
        tWireSnapshot snapshot;
        // A value no record here holds, so the last check can show that a refused record leaves
        // the caller's snapshot as it was.
        snapshot.mWorkspaces[0].mState = 77;
        testing::internal::CaptureStdout();
        EXPECT_FALSE(DecodeSnapshot(c.mBytes.data(), static_cast<int32_t>(c.mBytes.size()), 2, &snapshot)) << c.mName;
        const std::string log = testing::internal::GetCapturedStdout();
        EXPECT_NE(log.find(c.mLog), std::string::npos) << c.mName << ": " << log;
        EXPECT_EQ(snapshot.mWorkspaces[0].mState, 77) << c.mName;
    }
    // The edges themselves are fine: state 891 (none), time 0 and 1, four layers on a workspace of four.
    for (const auto& bytes : {Record(0.0f, 891, 0), Record(1.0f, 0, 4u << 16 | 4u << 19, 12)}) {
        // The second record's 12 zero words are four layers of two words and four references of
        // one, so the data ends exactly where the counts say.
        tWireSnapshot snapshot;
        EXPECT_TRUE(DecodeSnapshot(bytes.data(), static_cast<int32_t>(bytes.size()), 4, &snapshot));
    }
}

}  // namespace
