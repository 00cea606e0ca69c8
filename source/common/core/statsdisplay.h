// The statistics display and debug overlays the game object draws over every frame: frame timing and
// build id lines, heap lines, guide bars for the picture's edges, the render-target grid, thread
// priority tuning and the artificial slow-down. Every text goes through one drawer at normalised
// screen positions; with the default keys and no "cl.txt" nothing is drawn.
#pragma once

#include <cstdint>

constexpr float STATS_RECOMPUTE_SECONDS = 0.5f;
constexpr float STATS_LINE_STEP = 0.025f;
constexpr float STATS_HEAP_LINE_STEP = 0.014f;
constexpr int32_t STATS_RENDER_TARGET_SLOTS = 85;
constexpr int32_t STATS_PRIORITY_INDEX_COUNT = 7;

using tStatsTextDrawer = void (*)(float x, float y, const float colour[4], float scale, const char* text);
using tStatsRectDrawer = void (*)(float x, float y, float width, float height, const float colour[4]);
class cChartzCounter;
// The chart drawer: one counter's chart at a place and size.
using tStatsChartDrawer = void (*)(cChartzCounter& counter, float x, float y, float width, float height);
// Null restores the debug renderer's text and the debug geometry's rectangles and chart panels.
void SetStatsDrawers(tStatsTextDrawer text, tStatsRectDrawer rect, tStatsChartDrawer chart = nullptr);

// The performance charts: "EnableRenderCPUBudgetChartz" draws the budget chart, and
// "EnableRenderPerformanceInfoChartz" adds the frame's milliseconds to "Frame(ms)" and draws fourteen
// timing charts at scale 66 and seven count charts below one another.
constexpr float STATS_CHART_SCALE = 66.0f;
constexpr float STATS_GPU_CHART_THRESHOLD = 33.0f;
void DrawPerformanceCharts(float frameMilliseconds);

// Frame timing, recomputed at most every half second.
class cFrameStatistics {
public:
    // Counts a frame at `now` seconds; true when the figures were recomputed.
    bool CountFrame(float now, float frameSeconds, float waitForDrawSeconds, float updateSeconds, float renderSeconds);
    float mFrameRate = 0.0f;
    float mFrameTimeMs = 0.0f;
    float mWaitForDrawMs = 0.0f;
    float mUpdateMs = 0.0f;
    float mRenderMs = 0.0f;

private:
    int32_t mFrames = 0;
    float mMark = -1.0f;
    float mFrameSum = 0.0f, mWaitSum = 0.0f;
};

struct tStatsInputs {
    bool mChangelistRead = false;
    const char* mBuildId = "";
    bool mSerialDisplay = false;
    const char* mIsoSerial = "";
    const cFrameStatistics* mFrame = nullptr;
};

// The statistics display of one frame; returns the height the heap lines reached.
float DrawStatistics(const tStatsInputs& inputs);
// The front end's current screen, "%s (%d)" with its layout name and id at (0.3, 0.05), and its top
// overlay, "Overlay: %s" at (0.3, 0.064).
void DrawScreenInfo(const char* screenName, int32_t screenId, const char* overlay);
// One heap line "%s: C %d / %d  W %d / %d" in KB at a height.
void DrawHeapLine(int32_t heap, const char* name, float y, const float colour[4]);

// The width of each 4:3 bar as a fraction of the screen, and the guide bars themselves.
float GetFourThreeBarWidth(int32_t width, int32_t height);
void DrawSafeZoneLines(int32_t backBufferWidth, int32_t backBufferHeight);

// Thread priorities as the tuning values number them: -2 -> 0 ... 2 -> 4, 15 -> 5, anything else 6.
int32_t GetPriorityIndex(int32_t priority);
int32_t GetPriorityForIndex(int32_t index);  // (-2, -1, 0, 1, 2, 15, 15)

// Thread and process priority tuning from the debug menu's values (-1: nothing selected). A newly
// selected thread loads its priority index and requested processor into the values; later changes
// to them are applied.
struct tThreadTuning {
    int32_t mThreadEditIndex = -1;
    int32_t mPriority = -1;
    int32_t mCoreAffinity = -1;
    int32_t mProcessPriority = -1;
    // What was applied last.
    int32_t mLoadedThread = -1;
    int32_t mAppliedPriority = -1;
    int32_t mAppliedProcessor = -1;
    int32_t mAppliedProcessPriority = -1;
};
void ApplyThreadTuning(tThreadTuning& tuning);

// The render-target grid: the page after `seconds` of cycling, and the slot of one cell (-1 for a cell
// at or beyond the slot count, which is skipped).
int32_t AdvanceRenderTargetPage(int32_t page, int32_t rows, int32_t columns, int32_t slotCount);
int32_t GetRenderTargetCellSlot(int32_t page, int32_t rows, int32_t columns, int32_t row, int32_t column,
                                int32_t slotCount);

// Busy-waits on the performance counter until `milliseconds` have passed since `start` (a counter
// reading); nothing for 0 or less.
void ArtificialSlowDown(float milliseconds, int64_t start);
