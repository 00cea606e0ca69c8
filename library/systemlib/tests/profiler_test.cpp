// The profiler counters: lookup by exact name, per-frame sums in the ring, clearing as trackers advance,
// the capacity fallbacks, and what range, scale and threshold mean to the chart drawer.
#include <gtest/gtest.h>

#include <string>

#include "library/systemlib/common/chartz.h"
#include "library/systemlib/testing/testsupport.h"

namespace {

using testsupport::cAssertRecorder;

// The engine's set-up: 120 counters, 150 frames, 6 trackers.
class ProfilerCounters : public ::testing::Test {
protected:
    // The sizes matter to the tests: index 120 is the first invalid counter, and a frame's slot in
    // the ring is its number modulo 150.
    void SetUp() override { InitChartz(120, 150, 6); }
    void TearDown() override { ShutdownChartz(); }
};

// ASSERT inside the loops stops at the first bad slot instead of reporting up to 120 x 150 = 18000
// of them. A scale of -1 marks a counter without one, and a null tracker marks a record not yet
// taken.
TEST_F(ProfilerCounters, FreshRecordsAreEmpty) {
    ASSERT_EQ(GetMaxCounters(), 120);
    for (int32_t i = 0; i < GetMaxCounters(); ++i) {
        cChartzCounter* counter = GetCounterByIndex(i);
        ASSERT_NE(counter, nullptr);
        EXPECT_STREQ(counter->mName, "");
        EXPECT_EQ(counter->mFrameTracker, nullptr);
        EXPECT_EQ(counter->mRange, 0.0f);
        EXPECT_EQ(counter->mScale, -1.0f);
        EXPECT_EQ(counter->mThreshold, 0.0f);
        for (int32_t slot = 0; slot < 150; ++slot) ASSERT_EQ(counter->mValues[slot], 0.0f);
    }
    // Valid indexes end at 119. One past them gives null and an assert, not a neighbouring record.
    EXPECT_EQ(GetCounterByIndex(120), nullptr);
    EXPECT_TRUE(cAssertRecorder::Saw("Invalid chart counter index."));
}

// Getting a tracker or counter creates it on first use and finds the same record afterwards, so
// pointer equality tells a hit from a new record.
TEST_F(ProfilerCounters, NamesAreExactAndCaseSensitive) {
    cChartzFrameTracker* submit = cChartzManager::GetFrameTracker("submit");
    EXPECT_EQ(cChartzManager::GetFrameTracker("submit"), submit);
    EXPECT_NE(cChartzManager::GetFrameTracker("Submit"), submit);
    cChartzCounter* update = cChartzManager::GetCounter("Update(ms)", submit);
    EXPECT_EQ(cChartzManager::GetCounter("Update(ms)", submit), update);
    EXPECT_NE(cChartzManager::GetCounter("update(ms)", submit), update);
    EXPECT_EQ(update->mFrameTracker, submit);
    EXPECT_EQ(GetCounterByIndex(0), update) << "records are taken in order";
    // Four lookups with two spellings took two records. The repeated ones added nothing and
    // asserted nothing.
    EXPECT_EQ(gChartzManager.mCounterCount, 2);
    EXPECT_EQ(cAssertRecorder::Count(), 0u);

    const std::string longName(70, 'n');
    cChartzCounter* cut = cChartzManager::GetCounter(longName.c_str(), submit);
    EXPECT_TRUE(cAssertRecorder::Saw("strlen(name) < 64"));
    // A name buffer of 64 leaves 63 characters and the terminator. The 70 characters are cut to
    // 63, and a second lookup with the full name has to match that cut form, or each call would
    // take another record.
    EXPECT_EQ(std::string(cut->mName), longName.substr(0, 63));
    EXPECT_EQ(cChartzManager::GetCounter(longName.c_str(), submit), cut) << "the cut name is found again";
    EXPECT_EQ(gChartzManager.mCounterCount, 3);
}

// Two counters on two trackers follow the same frames until only submit moves on, which shows that
// a tracker clears the slots of its own counters and no others.
TEST_F(ProfilerCounters, AddsSumWithinAFrameAndSetFrameClearsTheFramesPassed) {
    cChartzFrameTracker* submit = cChartzManager::GetFrameTracker("submit");
    cChartzFrameTracker* draw = cChartzManager::GetFrameTracker("draw");
    cChartzCounter* counter = cChartzManager::GetCounter("Render(ms)", submit);
    cChartzCounter* other = cChartzManager::GetCounter("Draw(ms)", draw);

    counter->Add(1.5f);
    counter->Add(1.5f);
    EXPECT_EQ(counter->mValues[0], 3.0f);

    // Fill every slot: frame f holds f + 1.
    for (uint32_t frame = 0; frame < 150; ++frame) {
        // SetFrame comes before Add, because a step clears the slot it enters. For frame 0 the
        // step is 0 and nothing is cleared, so slot 0 ends as 3.0 + 1.0 = 4.0.
        submit->SetFrame(frame);
        draw->SetFrame(frame);
        counter->Add(static_cast<float>(frame + 1));
        other->Add(1.0f);
    }
    EXPECT_EQ(counter->mValues[0], 4.0f) << "still frame 0: the 3.0 added before stays";
    EXPECT_EQ(counter->mValues[149], 150.0f);

    submit->SetFrame(149);  // no step: nothing changes
    EXPECT_EQ(counter->mValues[149], 150.0f);

    // From 149 to 152 clears frames 150, 151 and 152: slots 0, 1 and 2.
    submit->SetFrame(152);
    EXPECT_EQ(counter->mValues[0], 0.0f);
    EXPECT_EQ(counter->mValues[1], 0.0f);
    EXPECT_EQ(counter->mValues[2], 0.0f);
    // The first slot behind the cleared ones still holds the value of frame 3, which is 3 + 1.
    EXPECT_EQ(counter->mValues[3], 4.0f);
    EXPECT_EQ(other->mValues[0], 1.0f) << "a counter on another tracker keeps its values";
    counter->Add(2.0f);
    // Add writes to the tracker's current slot, 152 % 150 = 2.
    EXPECT_EQ(counter->mValues[2], 2.0f);

    // A jump of 200 frames clears the whole ring.
    submit->SetFrame(352);
    for (int32_t slot = 0; slot < 150; ++slot) ASSERT_EQ(counter->mValues[slot], 0.0f) << "slot " << slot;
    // The tracker keeps the full frame number and not the slot, so that the next step can be
    // measured from it.
    EXPECT_EQ(submit->mFrame, 352u);

    // Going back is an unsigned step of nearly 2^32: also the whole ring.
    counter->Add(5.0f);
    submit->SetFrame(10);
    // The 5.0 went to slot 352 % 150 = 52. The step from 352 to 10 is 4294966954 as an unsigned
    // number, far more than 150, so slot 52 is cleared with the rest.
    EXPECT_EQ(counter->mValues[352 % 150], 0.0f);
}

// Sets up again over the fixture's tables, now with room for 2 counters and 1 tracker. Past either
// limit the caller still gets a usable record, so code that adds to a counter needs no null check.
TEST_F(ProfilerCounters, CapacityOverflowGivesAScratchRecord) {
    InitChartz(2, 150, 1);
    cChartzFrameTracker* tracker = cChartzManager::GetFrameTracker("submit");
    cChartzCounter* a = cChartzManager::GetCounter("a", tracker);
    cChartzCounter* b = cChartzManager::GetCounter("b", tracker);
    // Filling the table to its last record is not an error. The assert comes with the first record
    // too many.
    EXPECT_EQ(cAssertRecorder::Count(), 0u);

    cChartzCounter* c = cChartzManager::GetCounter("c", tracker);
    EXPECT_TRUE(cAssertRecorder::Saw("(gChartzManager.mCounterCount < gChartzManager.mMaxCounters)"));
    ASSERT_NE(c, nullptr);
    EXPECT_NE(c, a);
    EXPECT_NE(c, b);
    c->Add(100.0f);
    EXPECT_EQ(a->mValues[0] + b->mValues[0], 0.0f) << "the scratch counter writes nothing of the real ones";
    EXPECT_EQ(gChartzManager.mCounterCount, 2);

    cChartzFrameTracker* extra = cChartzManager::GetFrameTracker("draw");
    EXPECT_TRUE(cAssertRecorder::Saw("(gChartzManager.mFrameTrackerCount < gChartzManager.mMaxFrameTrackers)"));
    ASSERT_NE(extra, nullptr);
    EXPECT_NE(extra, tracker);
    // The spare tracker has to accept a frame change like a real one, and it is not counted in
    // mFrameTrackerCount.
    extra->SetFrame(5);
    EXPECT_EQ(gChartzManager.mFrameTrackerCount, 1);

    // TearDown calls ShutdownChartz once more after this, so a second shutdown in a row has to be
    // harmless.
    ShutdownChartz();
    cChartzCounter* early = cChartzManager::GetCounter("before set-up", nullptr);
    ASSERT_NE(early, nullptr);
    early->Add(1.0f);  // no ring yet: nothing to write
}

// Uses counters on the stack and no InitChartz: range, scale and threshold need neither the tables
// nor the ring.
TEST(ProfilerCounterDrawing, RangeScaleAndThresholdMeanWhatTheChartShows) {
    // The range changes only when the largest value is above it or below 0.75 of it, and then
    // becomes 1.2 times that value: 14 gives 16.8, 25 gives 30, 5 gives 6. With 20, the values 15
    // to 20 leave it alone, so the chart does not rescale at small changes.
    struct tRange {
        float range, largest, expected;
    } ranges[] = {
        {20.0f, 16.0f, 20.0f},                                                // neither above 20 nor below 15
        {20.0f, 14.0f, 16.8f}, {20.0f, 25.0f, 30.0f}, {20.0f, 15.0f, 20.0f},  // exactly 0.75 x the range stays
        {0.0f, 5.0f, 6.0f},                                                   // a new counter's first drawing
    };
    for (const tRange& r : ranges) {
        cChartzCounter counter;
        counter.mRange = r.range;
        counter.UpdateRange(r.largest);
        EXPECT_FLOAT_EQ(counter.mRange, r.expected) << r.range << " with " << r.largest;
    }

    cChartzCounter counter;
    counter.mRange = 20.0f;
    EXPECT_FLOAT_EQ(counter.ScaleForDisplay(5.0f), 0.25f) << "no scale: divided by the range";
    counter.SetScale(10.0f);
    EXPECT_FLOAT_EQ(counter.ScaleForDisplay(5.0f), 0.5f);
    // 15 / 10 would be 1.5. The result is held at 1.
    EXPECT_FLOAT_EQ(counter.ScaleForDisplay(15.0f), 1.0f) << "clamped to the scale";
    counter.SetScale(0.0f);
    EXPECT_FLOAT_EQ(counter.ScaleForDisplay(5.0f), 0.25f) << "a scale of 0 counts as none";

    // The threshold starts at 0, which means none: even 1e9 keeps the first colour. Once it is
    // set, a value equal to it already takes the second.
    for (float value : {-5.0f, 0.0f, 1.0f, 1e9f}) EXPECT_FALSE(counter.UsesSecondColour(value));
    counter.SetThreshold(10.0f);
    EXPECT_TRUE(counter.UsesSecondColour(10.0f));
    EXPECT_TRUE(counter.UsesSecondColour(11.0f));
    EXPECT_FALSE(counter.UsesSecondColour(9.99f));
}

}  // namespace
