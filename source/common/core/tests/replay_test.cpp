// Replays: the packet's record chain, the 900-frame ring in its heap, finding the frames around a time,
// recording a scene's objects and playing them back, and the overlay's controls and texts.
#include "source/common/core/replay.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "library/systemlib/common/timer.h"
#include "library/systemlib/testing/testsupport.h"
#include "source/common/core/scene.h"
#include "source/common/core/sceneobject.h"

namespace {

// Checks replays from the bottom up: packet bytes, the frame ring, whole scenes recorded and
// played back, then the time controls and the overlay text. Objects write records into a packet,
// the packet is appended to a cReplayBuffer under its time, and playback looks up the two frames
// around a requested time and hands both to the object with a fraction. The scene tests use
// scripted objects whose single float makes the blend predictable, while the packet tests read raw
// bytes. Overlay text goes through a global hook, which has to be put back after use.
class cTestScene : public cSceneBase {
public:
    int32_t GetObjectIndex() const override { return 0; }
};

// An object whose state is one float; it writes a key state, a change or nothing as told.
class cScriptedObject : public cSceneObject {
public:
    cScriptedObject(cSceneBase* scene, int32_t kind) : cSceneObject(scene, kind) {}

    // Returns before any write when told to write nothing, so its record stays empty. The extra
    // words go in ahead of the value and PlayReplay does not skip them, so an object with
    // mExtraBytes set suits recording tests only.
    int32_t WriteReplay(cReplayPacket& packet, int32_t) override {
        if (mWrite == REPLAY_WROTE_NOTHING) return REPLAY_WROTE_NOTHING;
        for (uint32_t i = 0; i < mExtraBytes / 4; ++i) packet.WriteU32(0xABCDu);
        packet.WriteFloat(mValue);
        return mWrite;
    }
    // Blends linearly between the two frames: 20 and 30 at fraction 0.5 show 25. At fraction 0 the
    // later value drops out and the earlier one is shown unchanged.
    void PlayReplay(cReplayPacket& earlier, cReplayPacket& later, float fraction) override {
        float a = 0.0f, b = 0.0f;
        earlier.ReadFloat(&a);
        later.ReadFloat(&b);
        mShown = a + (b - a) * fraction;
        mShownFraction = fraction;
        mLastCall = "state";
    }
    void PlayReplayNoState() override { mLastCall = "nostate"; }
    void PlayReplayLive() override { mLastCall = "live"; }

    int32_t mWrite = REPLAY_WROTE_KEY;
    uint32_t mExtraBytes = 0;
    float mValue = 0.0f;
    // The tests expect no negative value or fraction, so -1 marks a playback that never delivered
    // a state.
    float mShown = -1.0f;
    float mShownFraction = -1.0f;
    std::string mLastCall;
};

// Builds the word byte by byte, lowest first, so the expected layout does not depend on the host's
// byte order. The top byte is cast before its shift because a promoted int could be shifted into
// its sign bit. The caller keeps offset + 4 within the data.
uint32_t Word(const uint8_t* data, uint32_t offset) {
    return data[offset] | data[offset + 1] << 8 | data[offset + 2] << 16 |
           static_cast<uint32_t>(data[offset + 3]) << 24;
}

// Header words are id low, id high and size at offset 8, with data from offset 16. The first
// record holds 8 data bytes, so the second header starts at 24, its data at 40 and the terminator
// at 44, which makes 60 bytes in all.
TEST(ReplayPacket, RecordsChainSixteenByteHeadersToATerminator) {
    cReplayPacket packet;
    ASSERT_TRUE(packet.Create(256));
    EXPECT_EQ(packet.GetTotalDataLength(), 0u);
    ASSERT_TRUE(packet.BeginRecord(0x0000000200000010ull));
    packet.Write("abcde", 5);  // rounded to 8
    packet.EndRecord();
    ASSERT_TRUE(packet.BeginRecord(0x20));
    packet.WriteU32(7);
    packet.EndRecord();

    const uint8_t* data = packet.GetData();
    EXPECT_EQ(Word(data, 0), 0x10u);
    EXPECT_EQ(Word(data, 4), 0x2u);
    EXPECT_EQ(Word(data, 8), 8u);
    EXPECT_EQ(Word(data, 24), 0x20u);
    EXPECT_EQ(Word(data, 28), 0u);
    EXPECT_EQ(Word(data, 32), 4u);
    EXPECT_EQ(Word(data, 52), 0u);  // the terminator's next offset
    EXPECT_EQ(packet.GetTotalDataLength(), 16u + 8u + 16u + 4u + 16u);

    cReplayPacket view;
    view.View(data, packet.GetTotalDataLength());
    uint32_t value = 0;
    ASSERT_TRUE(view.Seek(0x20));
    ASSERT_TRUE(view.ReadU32(&value));
    EXPECT_EQ(value, 7u);
    EXPECT_FALSE(view.Seek(0x10));  // both id words must match
    // This record lies before the one just read, so a seek must not depend on where the previous
    // one left the cursor.
    EXPECT_TRUE(view.Seek(0x0000000200000010ull));
    EXPECT_FALSE(view.Seek(0x40));
}

// The header for 0x6 lands at offset 0, over the empty block for 0x5. Its 40 bytes fill 16 to 56,
// the closing header follows at 56 and the packet ends at 72, which is also the closing block's
// data start.
TEST(ReplayPacket, AnEmptyBlockStaysOpenAndNextBlockWalksSizesFortyAndZero) {
    cReplayPacket packet;
    ASSERT_TRUE(packet.Create(256));
    // Closed with nothing written, the block stays where it was and the next write starts at its data.
    ASSERT_TRUE(packet.BeginRecord(0x5));
    packet.EndRecord();
    EXPECT_EQ(packet.GetTotalDataLength(), 0u);
    ASSERT_TRUE(packet.BeginRecord(0x6));
    const std::vector<uint8_t> forty(40, 9);
    ASSERT_TRUE(packet.Write(forty.data(), 40));
    packet.EndRecord();
    const uint8_t* data = packet.GetData();
    EXPECT_EQ(Word(data, 0), 0x6u);
    EXPECT_EQ(Word(data, 8), 40u);
    EXPECT_EQ(Word(data, 16), 0x09090909u);
    EXPECT_EQ(Word(data, 16 + 40 + 8), 0u);  // the closing block's size

    cReplayPacket view;
    view.View(data, packet.GetTotalDataLength());
    ASSERT_TRUE(view.Seek(0x6));
    // Past the 40 bytes to the closing block's data start, and staying there.
    for (int32_t step = 0; step < 2; ++step) {
        EXPECT_TRUE(view.NextBlock()) << step;
        EXPECT_EQ(view.GetRecordBytesLeft(), 0u) << step;
        uint32_t value = 1;
        EXPECT_FALSE(view.ReadU32(&value)) << "the packet ends at the closing block's data start";
    }
}

TEST(ReplayPacket, ARecordedSizeLeadingOutsideThePacketEndsTheRead) {
    cReplayPacket packet;
    ASSERT_TRUE(packet.Create(256));
    ASSERT_TRUE(packet.BeginRecord(0x6));
    packet.WriteU32(7);
    packet.EndRecord();
    ASSERT_TRUE(packet.BeginRecord(0x7));
    packet.WriteU32(8);
    packet.EndRecord();
    std::vector<uint8_t> bytes(packet.GetData(), packet.GetData() + packet.GetTotalDataLength());
    struct tCase {
        uint32_t mSize;
        const char* mName;
    };
    // Past the end, and so large that 16 + size wraps a 32-bit offset back onto the first block.
    for (const tCase& c : {tCase{200u, "past the end"}, tCase{0xFFFFFFF0u, "wrapping"}}) {
        SCOPED_TRACE(c.mName);
        // Overwrites the first block's size field at offset 8, low byte first. Each case replaces
        // all four bytes, so nothing carries over from the case before.
        for (int32_t i = 0; i < 4; ++i) bytes[8 + i] = static_cast<uint8_t>(c.mSize >> (8 * i));
        cReplayPacket view;
        view.View(bytes.data(), static_cast<uint32_t>(bytes.size()));
        testsupport::cFinalSwitch quiet(0);
        // Reaching 0x7 means stepping over the altered size, so the seek fails. 0x6 is the first
        // block and can be found by its id without using that size; the failure comes only on
        // moving on from it.
        EXPECT_FALSE(view.Seek(0x7));
        ASSERT_TRUE(view.Seek(0x6));
        EXPECT_FALSE(view.NextBlock());
        uint32_t value = 0;
        EXPECT_FALSE(view.ReadU32(&value));
        EXPECT_EQ(view.GetRecordBytesLeft(), 0u);
    }
}

TEST(ReplayPacket, WritesPastTheCapacityAreRefused) {
    cReplayPacket packet;
    ASSERT_TRUE(packet.Create(64));
    ASSERT_TRUE(packet.BeginRecord(0x8));
    const std::vector<uint8_t> bytes(40, 1);
    EXPECT_FALSE(packet.Write(bytes.data(), 40));  // 16 + 40 + a 16-byte terminator > 64
    EXPECT_TRUE(packet.HasOverflowed());
    packet.Reset();
    EXPECT_FALSE(packet.HasOverflowed());
    ASSERT_TRUE(packet.BeginRecord(0x8));
    // The largest write that fits: 16 + 32 + 16 is exactly 64. The overflow mark had to be cleared
    // by Reset first.
    EXPECT_TRUE(packet.Write(bytes.data(), 32));
}

class ReplayBufferTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(mBuffer.Create(1000000)); }
    // Stores a frame holding one record, with the object masks given separately. A failed ASSERT
    // here leaves only this helper, and the calling test carries on.
    void Append(float time, uint64_t written, uint64_t key) {
        cReplayPacket packet;
        packet.Create(64);
        packet.BeginRecord(written);
        packet.WriteFloat(time);
        packet.EndRecord();
        ASSERT_TRUE(mBuffer.Append(time, packet.GetData(), packet.GetTotalDataLength(), written, key));
    }
    cReplayBuffer mBuffer;
};

// At 36 bytes a packet, 900 frames stay far below the million-byte heap, so it is the entry count
// that forces the overwrite. Once the ring is full, head and tail are the same index and move on
// together.
TEST_F(ReplayBufferTest, OldestFrameIsOverwrittenAfterNineHundred) {
    EXPECT_EQ(mBuffer.GetOldestTime(), -1.0f);
    for (int i = 0; i < 900; ++i) Append(i * 0.1f, 8, 8);
    EXPECT_EQ(mBuffer.GetHead(), 0);
    EXPECT_FLOAT_EQ(mBuffer.GetOldestTime(), 0.0f);
    Append(90.0f, 8, 8);
    EXPECT_EQ(mBuffer.GetHead(), 1);
    EXPECT_EQ(mBuffer.GetTail(), 1);
    EXPECT_FLOAT_EQ(mBuffer.GetOldestTime(), 0.1f);
    EXPECT_FLOAT_EQ(mBuffer.GetNewestTime(), 90.0f);
}

// Lookups by time need the entries in time order, so a frame recorded at 1.5 after one at 3.0 has
// to be sorted into place, not left at the end.
TEST_F(ReplayBufferTest, EarlierTimeResortsTheRingFromEntryZero) {
    Append(1.0f, 8, 8);
    Append(2.0f, 8, 8);
    Append(3.0f, 8, 8);
    Append(1.5f, 8, 8);
    EXPECT_EQ(mBuffer.GetHead(), 0);
    EXPECT_EQ(mBuffer.GetTail(), 4);
    const float expected[] = {1.0f, 1.5f, 2.0f, 3.0f};
    for (int i = 0; i < 4; ++i) EXPECT_FLOAT_EQ(mBuffer.GetEntry(i).mTime, expected[i]);
}

// Object 16 is written only in the frame at 2.0. A time on either side of it therefore has a
// neighbour without that object, and Find fails although the time itself is within the range.
TEST_F(ReplayBufferTest, FindGivesTheFramesAroundATimeOrNothingOutsideThem) {
    Append(1.0f, 8, 8);
    Append(2.0f, 8 | 16, 8);
    Append(3.0f, 8, 8);
    const struct {
        float mTime;
        uint64_t mObject;
        bool mFound;
        float mEarlier, mLater, mFraction;
    } cases[] = {
        {1.5f, 8, true, 1.0f, 2.0f, 0.5f}, {2.25f, 8, true, 2.0f, 3.0f, 0.25f}, {0.5f, 8, false, 0, 0, 0},
        {3.5f, 8, false, 0, 0, 0},         {2.5f, 16, false, 0, 0, 0},          {1.5f, 16, false, 0, 0, 0},
    };
    for (const auto& c : cases) {
        int32_t search = -1;
        tReplayFrames frames;
        ASSERT_EQ(mBuffer.Find(c.mTime, c.mObject, &search, &frames), c.mFound) << c.mTime;
        if (!c.mFound) {
            EXPECT_EQ(frames.mCommonBits, 0u);
            continue;
        }
        EXPECT_FLOAT_EQ(frames.mEarlier->mTime, c.mEarlier);
        EXPECT_FLOAT_EQ(frames.mLater->mTime, c.mLater);
        EXPECT_FLOAT_EQ(frames.mFraction, c.mFraction);
    }
}

// At most four 1000-byte frames fit in 4096 bytes, so the later appends succeed only by dropping
// older frames. The exact number kept is left open; the test asks only that the newest is there
// and the first is gone.
TEST_F(ReplayBufferTest, FullHeapDropsTheOldestFramesToMakeRoom) {
    cReplayBuffer small;
    ASSERT_TRUE(small.Create(4096));
    std::vector<uint8_t> frame(1000, 0);
    for (int i = 0; i < 10; ++i) ASSERT_TRUE(small.Append(static_cast<float>(i), frame.data(), 1000, 8, 8));
    EXPECT_FLOAT_EQ(small.GetNewestTime(), 9.0f);
    EXPECT_GT(small.GetOldestTime(), 0.0f);
    // A frame the empty heap cannot hold is refused.
    std::vector<uint8_t> huge(8192, 0);
    EXPECT_FALSE(small.Append(10.0f, huge.data(), 8192, 8, 8));
}

class ReplaySceneTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Cleared so that the overflow test cannot find an assertion raised by an earlier test.
        testsupport::cAssertRecorder::Clear();
        ASSERT_TRUE(mBuffer.Create(1000000));
    }
    void TearDown() override { DestroyReplayPacket(); }
    // Recording takes its time from the scene's clock, so the clock is set first.
    void RecordAt(float seconds) {
        mScene.SetClock(SecondsToTicks(seconds));
        RecordReplayFrame(mScene, mBuffer);
    }
    cTestScene mScene;
    cReplayBuffer mBuffer;
};

// Time 0.25 lies halfway between the frames at 0.2 and 0.3, whose values are 20 and 30. The
// tolerance allows for rounding in the conversion to ticks. Time 5.0 is past the newest frame at
// 0.9, so the object is told there is no state.
TEST_F(ReplaySceneTest, RecordsFramesAndPlaysThemBack) {
    cScriptedObject object(&mScene, 2);
    ASSERT_NE(object.GetRegistration(), 0u);
    for (int frame = 0; frame < 10; ++frame) {
        object.mValue = frame * 10.0f;
        RecordAt(frame * 0.1f);
    }
    EXPECT_EQ(mBuffer.GetTail(), 10);
    PlayReplayFrame(mScene, mBuffer, 0.25f, true);
    EXPECT_EQ(object.mLastCall, "state");
    EXPECT_NEAR(object.mShown, 25.0f, 0.01f);
    PlayReplayFrame(mScene, mBuffer, 5.0f, true);
    EXPECT_EQ(object.mLastCall, "nostate");
}

// The first object would write a key state if asked, so only its kind keeps it out; it plays live
// even in replay mode. With the other writing nothing, no frame is appended at all.
TEST_F(ReplaySceneTest, EmptyFramesAndKindOneAreNotRecorded) {
    cScriptedObject never(&mScene, 1);
    cScriptedObject quiet(&mScene, 3);
    quiet.mWrite = REPLAY_WROTE_NOTHING;
    EXPECT_FALSE(RecordReplayFrame(mScene, mBuffer));
    EXPECT_EQ(mBuffer.GetTail(), 0);
    PlayReplayFrame(mScene, mBuffer, 0.0f, true);
    EXPECT_EQ(never.mLastCall, "live");
    EXPECT_EQ(quiet.mLastCall, "nostate");
}

// A blend of both frames at 1.5 would show 7. As the later frame holds only a change, the earlier
// key state is held at 5.
TEST_F(ReplaySceneTest, KeyStateOnlyInTheEarlierFrameIsShownAtFractionZero) {
    cScriptedObject object(&mScene, 4);
    object.mValue = 5.0f;
    RecordAt(1.0f);
    object.mWrite = REPLAY_WROTE_CHANGE;
    object.mValue = 9.0f;
    RecordAt(2.0f);
    PlayReplayFrame(mScene, mBuffer, 1.5f, true);
    EXPECT_EQ(object.mLastCall, "state");
    EXPECT_FLOAT_EQ(object.mShownFraction, 0.0f);
    EXPECT_FLOAT_EQ(object.mShown, 5.0f);
}

// The last argument of PlayReplayFrame selects replay mode. The recorded frames are the same for
// both calls, so only that flag changes the outcome.
TEST_F(ReplaySceneTest, KindZeroPlaysLiveOutsideReplayMode) {
    cScriptedObject object(&mScene, 0);
    RecordAt(1.0f);
    RecordAt(2.0f);
    PlayReplayFrame(mScene, mBuffer, 1.5f, false);
    EXPECT_EQ(object.mLastCall, "live");
    PlayReplayFrame(mScene, mBuffer, 1.5f, true);
    EXPECT_EQ(object.mLastCall, "state");
}

// The extra words alone equal the packet size, leaving no room for headers. The object still
// reports a key state, so the drop rests on the packet's overflow and not on the object's answer.
TEST_F(ReplaySceneTest, OverflowingFrameIsDroppedWhole) {
    cScriptedObject big(&mScene, 2);
    big.mExtraBytes = REPLAY_PACKET_SIZE;
    EXPECT_FALSE(RecordReplayFrame(mScene, mBuffer));
    EXPECT_TRUE(testsupport::cAssertRecorder::Saw("Overflowed in-place replay packet!"));
    EXPECT_EQ(mBuffer.GetTail(), 0);
}

TEST(ReplayControls, TimeMovesBySpeedSquaredStepsAndAutoPlayWithinTheRange) {
    // The first two control values move forward and back by their square over 30: 0.5 gives 0.25 /
    // 30. The next two flags step by 1/6, and the last turns auto-play on, which already moves the
    // time in the same call. Moving back by hand ends auto-play. The lower limit is one thirtieth
    // past the start, while the upper limit is the end itself.
    const struct {
        float mTime;
        tReplayControls mControls;
        bool mAutoBefore;
        float mExpected;
        bool mAutoAfter;
    } cases[] = {
        {5.0f, {1.0f, 0.0f, false, false, false}, false, 5.0f + 1.0f / 30.0f, false},
        {5.0f, {0.0f, 0.5f, false, false, false}, true, 5.0f - 0.25f / 30.0f, false},
        {5.0f, {0.0f, 0.0f, true, false, false}, false, 5.0f + 1.0f / 6.0f, false},
        {5.0f, {0.0f, 0.0f, false, true, false}, true, 5.0f - 1.0f / 6.0f, false},
        {5.0f, {0.0f, 0.0f, false, false, true}, false, 5.0f + 1.0f / 30.0f, true},
        {5.0f, {0.0f, 0.0f, false, false, false}, true, 5.0f + 1.0f / 30.0f, true},
        {1.0f, {0.0f, 0.0f, false, true, false}, false, 1.0f + 1.0f / 30.0f, false},  // start 1
        {9.99f, {0.0f, 0.0f, true, false, false}, false, 10.0f, false},               // end 10
    };
    for (const auto& c : cases) {
        bool autoPlay = c.mAutoBefore;
        EXPECT_NEAR(StepReplayTime(c.mTime, 1.0f, 10.0f, c.mControls, &autoPlay), c.mExpected, 1e-5f);
        EXPECT_EQ(autoPlay, c.mAutoAfter);
    }
}

// Global because the drawer is a plain function that carries no state of its own; a test clears it
// before drawing.
std::vector<std::string> gDrawn;
void RecordText(float x, float y, const float*, const char* text) {
    char line[96];
    std::snprintf(line, sizeof(line), "%.2f,%.2f %s", x, y, text);
    gDrawn.push_back(line);
}

TEST(ReplayOverlay, DrawsTheTimelineAndHintsOrTheNoDataLine) {
    gDrawn.clear();
    SetReplayTextDrawer(RecordText);
    cReplayBuffer buffer;
    ASSERT_TRUE(buffer.Create(65536));
    DrawReplayOverlay(buffer, 0.0f);
    EXPECT_EQ(gDrawn, std::vector<std::string>{"0.10,0.10 NO REPLAY DATA - please turn off replay"});

    const uint8_t frame[20] = {8};
    buffer.Append(1.0f, frame, sizeof(frame), 8, 8);
    buffer.Append(3.0f, frame, sizeof(frame), 8, 8);
    gDrawn.clear();
    DrawReplayOverlay(buffer, 2.0f);
    // Compared in drawing order. The bars at 0.10 and 0.20 mark the oldest and newest times, 1 and
    // 3, so time 2 puts the star midway at 0.15.
    const std::vector<std::string> expected = {
        "0.10,0.10 REPLAY ON", "0.10,0.10 REPLAY ON", "0.10,0.12 |",  "0.20,0.12 |",  "0.15,0.12 *",
        "0.10,0.14 <<",        "0.10,0.16 X",         "0.12,0.14 <|", "0.12,0.16 L1", "0.16,0.14 |>",
        "0.16,0.16 R1",        "0.18,0.14 >>",        "0.18,0.16 B",
    };
    EXPECT_EQ(gDrawn, expected);
    SetReplayTextDrawer(nullptr);
}

}  // namespace
