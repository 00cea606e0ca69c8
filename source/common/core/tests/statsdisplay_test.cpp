// The statistics display as a table of (keys -> lines), its timing, the guide bars, the priority
// indices, the render-target grid and the slow-down.
#include "source/common/core/statsdisplay.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "library/systemlib/common/chartz.h"
#include "library/systemlib/common/memory.h"
#include "library/systemlib/common/thread.h"
#include "platform/kernel/kernel.h"
#include "source/common/ai/zonemanager/zoneasyncloader.h"
#include "source/common/core/config.h"

namespace {

// Replaces the display's drawing calls with recorders that turn each call into a short text, so a
// test compares lists of strings instead of pixels. The fixture installs the text and rectangle
// recorders and empties their lists before a test; the chart test adds a recorder of its own. Keys
// are set through gConfig, which the fixture saves and puts back. The lists grow with each draw,
// so a test that draws more than once clears them in between.
std::vector<std::string> gLines;
void RecordText(float x, float y, const float*, float scale, const char* text) {
    char line[320];
    // Three decimals absorb float rounding in the positions, and the scale is printed without
    // decimals, so a scale of 2 reads "x2".
    std::snprintf(line, sizeof(line), "%.3f,%.3f x%.0f %s", x, y, scale, text);
    gLines.push_back(line);
}
std::vector<std::string> gRects;
void RecordRect(float x, float y, float width, float height, const float* colour) {
    char line[128];
    // The three colour channels are run together without decimals: red (1, 0, 0) becomes "100".
    std::snprintf(line, sizeof(line), "%.4f,%.4f %.4fx%.4f %.0f%.0f%.0f", x, y, width, height, colour[0], colour[1],
                  colour[2]);
    gRects.push_back(line);
}

class StatsDisplayTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The whole configuration is copied because the tests switch keys freely; TearDown puts it
        // back.
        mSaved = gConfig;
        gLines.clear();
        gRects.clear();
        SetStatsDrawers(RecordText, RecordRect);
    }
    void TearDown() override {
        // The recorders are taken out again so that later drawing doesn't reach these lists.
        SetStatsDrawers(nullptr, nullptr);
        gConfig = mSaved;
    }
    tConfig mSaved;
};

TEST_F(StatsDisplayTest, KeysChooseTheLines) {
    cFrameStatistics frame;
    frame.CountFrame(0.0f, 0.02f, 0.005f, 0.004f, 0.006f);
    // The second frame comes half a second after the first, so the rate becomes 2 / 0.5 = 4.00.
    // The remaining arguments are seconds that the lines show as milliseconds: 0.02 as 20.0ms,
    // 0.005 as 5.0ms.
    frame.CountFrame(0.5f, 0.02f, 0.005f, 0.004f, 0.006f);
    // The build line needs the changelist to be read and not hidden. The serial and performance
    // lines depend on their own switches, and each line has a fixed height on the screen.
    const struct {
        bool mChangelist;
        bool mHide;
        bool mSerial;
        bool mPerformance;
        std::vector<std::string> mLines;
    } cases[] = {
        {false, false, false, false, {}},
        {true, true, false, false, {}},
        {true, false, false, false, {"0.050,0.050 x2 build 1234"}},
        {false, false, true, false, {"0.050,0.110 x1 ISO Serial: SN-42"}},
        {false,
         false,
         false,
         true,
         {"0.050,0.800 x1 FPS: 4.00, Frame time: 20.0ms, Wait for Draw: 5.0ms",
          "0.050,0.825 x1 Update: 4.0ms, Render: 6.0ms"}},
    };
    for (const auto& c : cases) {
        gLines.clear();
        gConfig.hide_changelist = c.mHide;
        gConfig.RenderPerformanceInfo = c.mPerformance;
        tStatsInputs inputs;
        inputs.mChangelistRead = c.mChangelist;
        inputs.mBuildId = "build 1234";
        inputs.mSerialDisplay = c.mSerial;
        inputs.mIsoSerial = "SN-42";
        inputs.mFrame = &frame;
        // The returned height stays at 0.1 whichever of these lines are drawn; the streaming heap
        // line is the one that moves it.
        EXPECT_FLOAT_EQ(DrawStatistics(inputs), 0.1f);
        EXPECT_EQ(gLines, c.mLines);
    }
}

TEST_F(StatsDisplayTest, StreamingHeapLineShowsTheZoneLoadersHeap) {
    std::vector<uint8_t> memory(0x400000 + 64);
    const int32_t heap = cMemSystem::RegisterHeap(memory.data(), 0x400000, "Streaming heap", 0);
    ASSERT_GT(heap, 0);
    gConfig.RenderPerformanceInfo = 1;
    gConfig.RenderStreamingHeapStats = 1;
    tStatsInputs inputs;
    EXPECT_FLOAT_EQ(DrawStatistics(inputs), 0.1f) << "no loader, no line";
    tZoneAsyncLoaderSettings settings;
    // Without worker threads no background load can change the heap between the drawing and the
    // queries that build the expected text.
    settings.mStartThreads = false;
    settings.mStreamingHeap = heap;
    cZoneAsyncLoader::Create(settings);
    gLines.clear();
    // The line is drawn at 0.100 and moves the returned height down by 0.014 for whatever follows.
    EXPECT_FLOAT_EQ(DrawStatistics(inputs), 0.114f);
    char expected[160];
    // The figures come from the same heap queries, shifted by 10 to turn bytes into kilobytes:
    // total free and largest free block now, then the worst of both.
    std::snprintf(expected, sizeof(expected), "0.050,0.100 x1 Streaming heap: C %d / %d  W %d / %d",
                  static_cast<int32_t>(cMemSystem::GetTotalFree(heap) >> 10),
                  static_cast<int32_t>(cMemSystem::GetLargestFree(heap, 4) >> 10),
                  static_cast<int32_t>(cMemSystem::GetWorstTotalFree(heap) >> 10),
                  static_cast<int32_t>(cMemSystem::GetWorstLargestFree(heap) >> 10));
    EXPECT_EQ(gLines, (std::vector<std::string>{expected}));
    EXPECT_LT(cMemSystem::GetTotalFree(heap), 0x400000u) << "the loader's pools live in its heap";
    // The loader has to go before its heap is unregistered, because its pools lie in that heap.
    cZoneAsyncLoader::Destroy();
    cMemSystem::UnregisterHeap(heap);
}

TEST_F(StatsDisplayTest, FrameRateIsRecomputedAtMostEveryHalfSecond) {
    cFrameStatistics frame;
    // The first call opens the interval at 10.0 and counts as a frame in it, but gives no rate
    // yet.
    EXPECT_FALSE(frame.CountFrame(10.0f, 0.01f, 0.0f, 0.0f, 0.0f));
    EXPECT_FALSE(frame.CountFrame(10.25f, 0.01f, 0.0f, 0.0f, 0.0f));
    EXPECT_FALSE(frame.CountFrame(10.49f, 0.01f, 0.0f, 0.0f, 0.0f));
    EXPECT_EQ(frame.mFrameRate, 0.0f);
    // Exactly half a second is enough. The frames at 10.0, 10.25, 10.49 and 10.5 make 4 / 0.5 = 8.
    EXPECT_TRUE(frame.CountFrame(10.5f, 0.01f, 0.0f, 0.0f, 0.0f));
    EXPECT_FLOAT_EQ(frame.mFrameRate, 8.0f);  // four frames in half a second
    // A new interval runs from 10.5, so 0.1 s later nothing is recomputed.
    EXPECT_FALSE(frame.CountFrame(10.6f, 0.01f, 0.0f, 0.0f, 0.0f));
}

TEST_F(StatsDisplayTest, GuideBarsFollowTheBackBufferShape) {
    EXPECT_FLOAT_EQ(GetFourThreeBarWidth(1920, 1080), 0.0f);
    EXPECT_FLOAT_EQ(GetFourThreeBarWidth(1280, 720), 0.0f);
    // A bar of 0.125 on either side leaves 0.75 of the width, which is 4:3 divided by 16:9. The
    // two 16:9 sizes above get no bar.
    EXPECT_NEAR(GetFourThreeBarWidth(1024, 768), 0.125f, 1e-6f);
    gConfig.draw_4_3_debugline = 1;
    DrawSafeZoneLines(1024, 768);
    // Both bars are red and of full height; the right one starts at 1 - 0.125 = 0.875.
    EXPECT_EQ(gRects, (std::vector<std::string>{"0.0000,0.0000 0.1250x1.0000 100", "0.8750,0.0000 0.1250x1.0000 100"}));
    gRects.clear();
    gConfig.draw_4_3_debugline = 0;
    gConfig.draw_safezone_debugline = 1;
    DrawSafeZoneLines(1024, 768);
    ASSERT_EQ(gRects.size(), 4u);
    // The second safe-zone bar is the bottom one: blue, 0.075 high and so starting at 0.925.
    EXPECT_EQ(gRects[1], "0.0000,0.9250 1.0000x0.0750 001");
}

TEST_F(StatsDisplayTest, PrioritiesMapToTheirIndices) {
    // The last two values, 3 and -15, are not among the known priorities and share index 6.
    const int32_t priorities[] = {-2, -1, 0, 1, 2, 15, 3, -15};
    const int32_t indices[] = {0, 1, 2, 3, 4, 5, 6, 6};
    for (int i = 0; i < 8; ++i) EXPECT_EQ(GetPriorityIndex(priorities[i]), indices[i]) << priorities[i];
    // Index 6 maps back to 15, as index 5 does, so the way back is not exact for priorities
    // outside the table.
    const int32_t back[] = {-2, -1, 0, 1, 2, 15, 15};
    for (int i = 0; i < 7; ++i) EXPECT_EQ(GetPriorityForIndex(i), back[i]);
}

TEST_F(StatsDisplayTest, RenderTargetGridStaysOnPageZeroAndSkipsMissingSlots) {
    // Starting from -1 makes the first advance land on page 0.
    int32_t page = -1;
    page = AdvanceRenderTargetPage(page, 10, 10, STATS_RENDER_TARGET_SLOTS);
    EXPECT_EQ(page, 0);
    page = AdvanceRenderTargetPage(page, 10, 10, STATS_RENDER_TARGET_SLOTS);
    EXPECT_EQ(page, 0);  // 85 slots never reach page 1
    // Cells are numbered along the rows: row 8, column 4 of a ten-wide grid is 8 * 10 + 4 = 84,
    // the last of the 85 slots. The next cell would be slot 85 and gives -1.
    EXPECT_EQ(GetRenderTargetCellSlot(0, 10, 10, 8, 4, STATS_RENDER_TARGET_SLOTS), 84);
    EXPECT_EQ(GetRenderTargetCellSlot(0, 10, 10, 8, 5, STATS_RENDER_TARGET_SLOTS), -1);
    EXPECT_EQ(GetRenderTargetCellSlot(0, 10, 10, 9, 9, STATS_RENDER_TARGET_SLOTS), -1);
    // Page 1 of a 4 x 4 grid starts at slot 16, so row 0, column 1 is 17.
    EXPECT_EQ(GetRenderTargetCellSlot(1, 4, 4, 0, 1, STATS_RENDER_TARGET_SLOTS), 17);
}

int64_t gCounter = 0;
// Time moves by being read, so a loop that waits on the counter ends after a fixed number of
// readings and doesn't depend on the speed of the machine.
int64_t SteppingCounter() { return gCounter += 1000; }  // a microsecond counter moving 1 ms a reading

TEST_F(StatsDisplayTest, SlowDownWaitsAtLeastItsMilliseconds) {
    // The stepping source goes in before the start is read, so that start and end are on the same
    // scale.
    kernel::SetPerformanceCounterSource(SteppingCounter);
    const int64_t frequency = kernel::GetPerformanceFrequency();
    gCounter = 0;
    const int64_t start = kernel::ReadPerformanceCounter();
    ArtificialSlowDown(20.0f, start);
    const int64_t end = kernel::ReadPerformanceCounter();
    kernel::SetPerformanceCounterSource(nullptr);
    // Multiplying by 1000 before dividing by the frequency keeps the integer division from losing
    // the milliseconds.
    EXPECT_GE((end - start) * 1000 / frequency, 20);
    gCounter = 0;
    ArtificialSlowDown(-1.0f, 0);
    EXPECT_EQ(gCounter, 0);
}

std::vector<std::string> gCharts;
// Keeps the height and the counter's own settings and ignores the other positions. A counter
// without a frame tracker prints "-" in its place.
void RecordChart(cChartzCounter& counter, float, float y, float, float) {
    char line[160];
    std::snprintf(line, sizeof(line), "%.3f %s/%s %.0f %.2f", y, counter.mName,
                  counter.mFrameTracker ? counter.mFrameTracker->mName : "-", counter.mScale, counter.mThreshold);
    gCharts.push_back(line);
}

TEST_F(StatsDisplayTest, PerformanceChartsAreDrawnOneBelowAnother) {
    InitChartz(64, 8, 8);
    // The fixture sets two drawers; here a third one is passed for the charts.
    SetStatsDrawers(RecordText, RecordRect, RecordChart);
    gCharts.clear();
    DrawPerformanceCharts(16.0f);
    EXPECT_TRUE(gCharts.empty());  // no key, no chart
    gConfig.EnableRenderPerformanceInfoChartz = 1;
    DrawPerformanceCharts(16.0f);
    // The count is asserted before the entries are read by index.
    ASSERT_EQ(gCharts.size(), 21u);
    // Charts start at 0.050 and follow 0.045 apart: number 4 is at 0.05 + 4 * 0.045 = 0.230,
    // number 14 at 0.680.
    EXPECT_EQ(gCharts[0], "0.050 Frame(ms)/submit 66 35.00");
    EXPECT_EQ(gCharts[4], "0.230 Draw(ms)/draw 66 33.00");
    EXPECT_EQ(gCharts[7], "0.365 cLibPhysics::Update(ms)/submit 66 5.00");
    EXPECT_EQ(gCharts[13], "0.635 GPU(ms)/gpu 66 33.00");
    EXPECT_EQ(gCharts[14], "0.680 Dynamic Props Updating(num)/submit -1 0.00");
    gCharts.clear();
    gConfig.EnableRenderPerformanceInfoChartz = 0;
    gConfig.EnableRenderCPUBudgetChartz = 1;
    DrawPerformanceCharts(16.0f);
    // The budget key alone draws a single chart, and it takes the top position again.
    EXPECT_EQ(gCharts, std::vector<std::string>{"0.050 nothing/submit -1 0.02"});
    ShutdownChartz();
}

TEST_F(StatsDisplayTest, ThreadTuningLoadsASelectedThreadThenAppliesChanges) {
    InitThreads();
    const int32_t thread = GetCurrentThreadIndex();
    // Gives the thread a known priority, so that the index loaded below can be foretold.
    SetThreadPriorityWrapper(thread, 0);
    tThreadTuning tuning;
    ApplyThreadTuning(tuning);
    EXPECT_EQ(tuning.mProcessPriority, GetProcessPriorityClass());
    EXPECT_EQ(tuning.mPriority, -1);  // nothing selected
    tuning.mThreadEditIndex = thread;
    // The selection has just changed, so this call loads the thread's present priority into the
    // tuning and doesn't write the old -1 to the thread.
    ApplyThreadTuning(tuning);
    EXPECT_EQ(tuning.mPriority, 2);  // priority 0
    tuning.mPriority = 1;
    // The selection is unchanged and the index differs, so now the value is written: index 1
    // stands for priority -1.
    ApplyThreadTuning(tuning);
    EXPECT_EQ(GetThreadPriority(thread), -1);
    // The test changed the thread it runs on, so priority and affinity are put back before the
    // thread system shuts down.
    SetThreadPriorityWrapper(thread, 0);
    EnableThreadAffinity(false);
    ShutdownThreads();
}

}  // namespace
