// The statistics display's lines, the guide bars and the debug tools' arithmetic.
#include "source/common/core/statsdisplay.h"

#include <cstdio>
#include <cstring>

#include "library/audiolib/common/audiolog.h"
#include "library/renderlib/common/debugrender.h"
#include "library/renderlib/common/gfx.h"
#include "library/systemlib/common/chartz.h"
#include "library/systemlib/common/debug.h"
#include "library/systemlib/common/memory.h"
#include "library/systemlib/common/thread.h"
#include "library/systemlib/common/timer.h"
#include "platform/kernel/kernel.h"
#include "source/common/ai/zonemanager/zoneasyncloader.h"
#include "source/common/assets/assetmanagers/zombiemanager/zombiemanager.h"
#include "source/common/core/config.h"
#include "source/common/core/game.h"
#include "source/common/core/scene.h"
#include "source/common/render/zombierenderer.h"

namespace {

// Draws the debug statistics, charts and guide bars through three replaceable drawers, and does
// the arithmetic behind the tuning tools. CountFrame gathers times over an interval and publishes
// figures that DrawStatistics prints until the next interval ends. Positions and sizes are
// fractions of the screen, and stacked lines move down only when one is drawn, so switched-off
// lines leave no gap. ApplyThreadTuning keeps the edited values beside the applied ones and calls
// the system only when they differ.
tStatsTextDrawer gText = cDebugRender::DrawScreenText;
tStatsRectDrawer gRect = DrawGFXRectangle;
tStatsChartDrawer gChart = DrawGFXChart;

struct tTimingChart {
    const char* mCounter;
    const char* mTracker;
    float mThreshold;
};
// Rows are drawn from top to bottom in this order. The tracker named here matters only when the
// lookup has to create the counter.
constexpr tTimingChart TIMING_CHARTS[] = {
    {"Frame(ms)", "submit", 35.0f},
    {"Render(ms)", "submit", 12.0f},
    {"Update(ms)", "submit", 18.0f},
    {"WaitForDraw(ms)", "submit", 33.0f},
    {"Draw(ms)", "draw", 33.0f},
    {"cZombieManager::Update(ms)", "submit", 33.0f},
    {"cAIManager::Update(ms)", "submit", 33.0f},
    {"cLibPhysics::Update(ms)", "submit", 5.0f},
    {"cActorManager::Update(ms)", "submit", 33.0f},
    {"cAIManager::PostPhysicsUpdate(ms)", "submit", 33.0f},
    {"cLevel::Render(ms)", "submit", 33.0f},
    {"cZombieManager::Render(ms)", "submit", 33.0f},
    {"cEnvironmentManager::Render(ms)", "submit", 33.0f},
    {"GPU(ms)", "gpu", STATS_GPU_CHART_THRESHOLD},
};
constexpr const char* COUNT_CHARTS[] = {
    "Dynamic Props Updating(num)",  "Dynamic Props Rendering(num)", "Zombie Count(num)",
    "Zombies Updating(num)",        "Zombies Rendering(num)",       "Static Props Rendered(num)",
    "Static Props Enumerated(num)",
};
// The step leaves a gap of 0.005 between charts. The 14 timing and 7 count charts fill the column:
// starting at 0.05, the last begins at 0.95 and ends at 0.99, so a further row would not fit.
constexpr float CHART_X = 0.05f, CHART_WIDTH = 0.3f, CHART_HEIGHT = 0.04f, CHART_STEP = 0.045f;

constexpr float WHITE[4] = {1.0f, 1.0f, 1.0f, 1.0f};
constexpr float HEAP_COLOURS[2][4] = {{1.0f, 1.0f, 1.0f, 1.0f}, {0.7f, 0.9f, 1.0f, 1.0f}};
// The reverse of GetPriorityIndex, which must be kept in step with it. Index 6 has no priority of
// its own and shares 15 with index 5.
constexpr int32_t PRIORITIES[STATS_PRIORITY_INDEX_COUNT] = {-2, -1, 0, 1, 2, 15, 15};

}  // namespace

void SetStatsDrawers(tStatsTextDrawer text, tStatsRectDrawer rect, tStatsChartDrawer chart) {
    // A null argument puts the default drawer back, so the drawing code can call the pointers
    // without checking them.
    gText = text ? text : cDebugRender::DrawScreenText;
    gRect = rect ? rect : DrawGFXRectangle;
    gChart = chart ? chart : DrawGFXChart;
}

void DrawPerformanceCharts(float frameMilliseconds) {
    float y = 0.05f;
    if (gConfig.EnableRenderCPUBudgetChartz) {
        // This chart has its own switch and takes the top row, moving the others down by one step.
        cChartzCounter* budget = cChartzManager::GetCounter("nothing", cChartzManager::GetFrameTracker("submit"));
        budget->SetThreshold(0.02f);
        gChart(*budget, CHART_X, y, CHART_WIDTH, CHART_HEIGHT);
        y += CHART_STEP;
    }
    if (!gConfig.EnableRenderPerformanceInfoChartz) return;
    // The frame time is the one sample added here, before the loop so that its chart includes the
    // current frame; the other counters are just looked up and drawn.
    cChartzManager::GetCounter("Frame(ms)", cChartzManager::GetFrameTracker("submit"))->Add(frameMilliseconds);
    for (const tTimingChart& chart : TIMING_CHARTS) {
        // A counter that exists already keeps its own tracker.
        cChartzCounter* counter =
            cChartzManager::GetCounter(chart.mCounter, cChartzManager::GetFrameTracker(chart.mTracker));
        counter->SetScale(STATS_CHART_SCALE);
        counter->SetThreshold(chart.mThreshold);
        gChart(*counter, CHART_X, y, CHART_WIDTH, CHART_HEIGHT);
        y += CHART_STEP;
    }
    for (const char* name : COUNT_CHARTS) {
        // The count charts hold numbers of things, not milliseconds, so the timing scale and
        // thresholds are not set on them.
        cChartzCounter* counter = cChartzManager::GetCounter(name, cChartzManager::GetFrameTracker("submit"));
        gChart(*counter, CHART_X, y, CHART_WIDTH, CHART_HEIGHT);
        y += CHART_STEP;
    }
}

bool cFrameStatistics::CountFrame(float now, float frameSeconds, float waitForDrawSeconds, float updateSeconds,
                                  float renderSeconds) {
    // A negative mark means that no interval has begun; the first call starts one at the current
    // time.
    if (mMark < 0.0f) mMark = now;
    ++mFrames;
    mFrameSum += frameSeconds;
    mWaitSum += waitForDrawSeconds;
    const float elapsed = now - mMark;
    // Until the interval is over the sums keep growing and the published figures stay as they
    // were, which keeps the displayed numbers readable.
    if (elapsed < STATS_RECOMPUTE_SECONDS) return false;
    // With 30 frames counted over 0.5 seconds the rate is 60, and a frame sum of 0.5 seconds gives
    // a mean of 16.7 ms. The count was raised above, so the averages never divide by zero.
    mFrameRate = elapsed > 0.0f ? mFrames / elapsed : 0.0f;
    mFrameTimeMs = mFrameSum / mFrames * 1000.0f;
    mWaitForDrawMs = mWaitSum / mFrames * 1000.0f;
    // Update and render times are not averaged: they are those of the frame that closes the
    // interval.
    mUpdateMs = updateSeconds * 1000.0f;
    mRenderMs = renderSeconds * 1000.0f;
    mFrames = 0;
    mFrameSum = mWaitSum = 0.0f;
    // The next interval starts at this frame's time, not at the mark plus the fixed length, so a
    // long frame does not cause a run of short intervals.
    mMark = now;
    return true;
}

void DrawHeapLine(int32_t heap, const char* name, float y, const float colour[4]) {
    char line[160];
    // C is the current state and W the worst recorded, each as total free space and largest free
    // block. The shift by 10 divides by 1024, so 10485760 bytes print as 10240.
    std::snprintf(line, sizeof(line), "%s: C %d / %d  W %d / %d", name ? name : "",
                  static_cast<int32_t>(cMemSystem::GetTotalFree(heap) >> 10),
                  static_cast<int32_t>(cMemSystem::GetLargestFree(heap, 4) >> 10),
                  static_cast<int32_t>(cMemSystem::GetWorstTotalFree(heap) >> 10),
                  static_cast<int32_t>(cMemSystem::GetWorstLargestFree(heap) >> 10));
    gText(0.05f, y, colour, 1.0f, line);
}

// The result is the height just below the last heap line, where a caller can go on drawing; it is
// 0.1 when no heap line was drawn. The heap lines need both RenderPerformanceInfo and their own
// switch.
float DrawStatistics(const tStatsInputs& inputs) {
    char line[256];
    if (inputs.mChangelistRead && !gConfig.hide_changelist && inputs.mBuildId)
        gText(0.05f, 0.05f, WHITE, 2.0f, inputs.mBuildId);
    if (inputs.mSerialDisplay) {
        std::snprintf(line, sizeof(line), "ISO Serial: %s", inputs.mIsoSerial ? inputs.mIsoSerial : "");
        gText(0.05f, 0.11f, WHITE, 1.0f, line);
    }
    if (!gFinal && IsAudioLogOn()) {
        std::snprintf(line, sizeof(line), "alog: %.3f", static_cast<double>(GetSecondsSinceStart()));
        gText(0.05f, 0.14f, WHITE, 1.0f, line);
    }
    if (gConfig.RenderPerformanceInfo && inputs.mFrame) {
        const cFrameStatistics& frame = *inputs.mFrame;
        float y = 0.8f;
        std::snprintf(line, sizeof(line), "FPS: %1.2f, Frame time: %3.1fms, Wait for Draw: %3.1fms", frame.mFrameRate,
                      frame.mFrameTimeMs, frame.mWaitForDrawMs);
        gText(0.05f, y, WHITE, 1.0f, line);
        y += STATS_LINE_STEP;
        std::snprintf(line, sizeof(line), "Update: %3.1fms, Render: %3.1fms", frame.mUpdateMs, frame.mRenderMs);
        gText(0.05f, y, WHITE, 1.0f, line);
    }
    float height = 0.1f;
    int32_t heapLine = 0;  // the heap lines alternate their two colours
    if (gConfig.RenderPerformanceInfo && gConfig.RenderPrimaryHeapStats) {
        DrawHeapLine(0, cMemSystem::GetHeapName(0), height, HEAP_COLOURS[heapLine++ % 2]);
        height += STATS_HEAP_LINE_STEP;
    }
    // Without a loader there is no streaming heap to ask about, and the next heap line moves up
    // into its place.
    cZoneAsyncLoader* loader = cZoneAsyncLoader::Instance();
    if (gConfig.RenderPerformanceInfo && gConfig.RenderStreamingHeapStats && loader != nullptr) {
        const int32_t heap = loader->GetHeap();
        DrawHeapLine(heap, cMemSystem::GetHeapName(heap), height, HEAP_COLOURS[heapLine++ % 2]);
        height += STATS_HEAP_LINE_STEP;
    }
    // The zombie asset heap is the one the level's zombie renderer was made on, followed by the
    // renderer's own heap of the sets' render data. The per-kind cost lines are left for now.
    const cScene* scene = cGame::Instance() != nullptr ? cGame::Instance()->GetGameScene() : nullptr;
    // The game, its scene and the zombie manager may each be absent, for instance outside a level,
    // so every step of the chain passes null on.
    const cZombieManager* zombies = scene != nullptr ? scene->GetZombieManager() : nullptr;
    if (gConfig.RenderPerformanceInfo && gConfig.RenderZombieHeapStats && zombies != nullptr && zombies->HasRenderer()) {
        const int32_t heap = zombies->GetRendererHeap();
        DrawHeapLine(heap, cMemSystem::GetHeapName(heap), height, HEAP_COLOURS[heapLine++ % 2]);
        height += STATS_HEAP_LINE_STEP;
        const cZombieRenderer* renderer = zombies->GetRenderer();
        const int32_t sets = renderer != nullptr ? renderer->GetZombieHeap() : 0;
        // The renderer's heap gets a line only if it differs from the one just printed, so that
        // the same figures do not appear twice. A missing renderer counts as 0 and is left out
        // too.
        if (sets > 0 && sets != heap) {
            DrawHeapLine(sets, cMemSystem::GetHeapName(sets), height, HEAP_COLOURS[heapLine++ % 2]);
            height += STATS_HEAP_LINE_STEP;
        }
    }
    return height;
}

void DrawScreenInfo(const char* screenName, int32_t screenId, const char* overlay) {
    char line[96];
    std::snprintf(line, sizeof(line), "%s (%d)", screenName != nullptr ? screenName : "", screenId);
    gText(0.3f, 0.05f, WHITE, 1.0f, line);
    // A change of the line is logged once, so that a run's log says what the picture shows.
    static char shown[sizeof(line)] = {};
    // The remembered text is shared by all callers and compared whole, so a change of name or
    // number logs again, while a screen that stays up logs once.
    if (std::strcmp(shown, line) != 0) {
        std::snprintf(shown, sizeof(shown), "%s", line);
        dbLog("[FE] Screen info: %s\n", line);
    }
    // The buffer is used again here, so the comparison above has to come first. A change of
    // overlay alone is not logged.
    std::snprintf(line, sizeof(line), "Overlay: %s", overlay != nullptr ? overlay : "");
    gText(0.3f, 0.064f, WHITE, 1.0f, line);
}

float GetFourThreeBarWidth(int32_t width, int32_t height) {
    // A height of 0 or less, as a window without an area may have, gives no bar instead of a
    // division by zero.
    if (height <= 0) return 0.0f;
    // The factor 0.5625 is 9/16, so the width is measured against a 16:9 picture and halved for
    // the two sides. A buffer of 1920 by 1080 gives 0, and one of 1280 by 960 gives (1 - 0.75) *
    // 0.5 = 0.125.
    return (1.0f - (static_cast<float>(width) / static_cast<float>(height)) * 0.5625f) * 0.5f;
}

void DrawSafeZoneLines(int32_t backBufferWidth, int32_t backBufferHeight) {
    if (gConfig.draw_4_3_debugline) {
        static const float RED[4] = {1.0f, 0.0f, 0.0f, 0.5f};
        const float bar = GetFourThreeBarWidth(backBufferWidth, backBufferHeight);
        gRect(0.0f, 0.0f, bar, 1.0f, RED);
        gRect(1.0f - bar, 0.0f, bar, 1.0f, RED);
    }
    if (gConfig.draw_safezone_debugline) {
        static const float BLUE[4] = {0.0f, 0.0f, 1.0f, 0.5f};
        // Each strip covers 7.5 percent of its axis, which leaves the middle 85 percent clear in
        // both directions. The strips run the full length of their edges and overlap in the
        // corners.
        constexpr float THICK = 0.075f;
        gRect(0.0f, 0.0f, 1.0f, THICK, BLUE);
        gRect(0.0f, 1.0f - THICK, 1.0f, THICK, BLUE);
        gRect(0.0f, 0.0f, THICK, 1.0f, BLUE);
        gRect(1.0f - THICK, 0.0f, THICK, 1.0f, BLUE);
    }
}

// Only the six listed priorities survive a round trip. Any other, such as 3, becomes index 6,
// which GetPriorityForIndex turns into 15.
int32_t GetPriorityIndex(int32_t priority) {
    switch (priority) {
        case -2: return 0;
        case -1: return 1;
        case 0: return 2;
        case 1: return 3;
        case 2: return 4;
        case 15: return 5;
        default: return 6;
    }
}

int32_t GetPriorityForIndex(int32_t index) {
    // An index outside the table gives 0, the same priority as index 2.
    return index >= 0 && index < STATS_PRIORITY_INDEX_COUNT ? PRIORITIES[index] : 0;
}

void ApplyThreadTuning(tThreadTuning& tuning) {
    const int32_t thread = tuning.mThreadEditIndex;
    // A thread exists when the table knows its name.
    if (thread >= 0 && thread < MAX_THREADS && GetThreadName(thread) && GetThreadName(thread)[0]) {
        // Choosing another thread loads its present settings as both edited and applied, so the
        // values left from the previous thread are not written to it. An edit made in the same
        // frame as the choice is replaced.
        if (thread != tuning.mLoadedThread) {
            tuning.mLoadedThread = thread;
            tuning.mPriority = tuning.mAppliedPriority = GetPriorityIndex(GetThreadPriority(thread));
            tuning.mCoreAffinity = tuning.mAppliedProcessor = GetThreadRequestedProcessor(thread);
        }
        // An index outside the table is not applied and not recorded as applied, so it has no
        // effect until a valid one is entered.
        if (tuning.mPriority != tuning.mAppliedPriority && tuning.mPriority >= 0 &&
            tuning.mPriority < STATS_PRIORITY_INDEX_COUNT) {
            SetThreadPriorityWrapper(thread, GetPriorityForIndex(tuning.mPriority));
            tuning.mAppliedPriority = tuning.mPriority;
        }
        // A negative processor is never sent on, so a thread can be shown with such a value
        // without being moved.
        if (tuning.mCoreAffinity != tuning.mAppliedProcessor && tuning.mCoreAffinity >= 0) {
            EnableThreadAffinity(true);
            SetThreadAffinity(thread, tuning.mCoreAffinity);
            tuning.mAppliedProcessor = tuning.mCoreAffinity;
        }
    }
    // The first frame takes the class in force; later changes are applied.
    if (tuning.mAppliedProcessPriority < 0) {
        // This part runs even when no valid thread is chosen, as the priority class belongs to the
        // whole process. Reading it first keeps the tool from changing the class merely by
        // starting.
        tuning.mProcessPriority = tuning.mAppliedProcessPriority = GetProcessPriorityClass();
    } else if (tuning.mProcessPriority != tuning.mAppliedProcessPriority && tuning.mProcessPriority >= 0) {
        SetProcessPriorityClass(tuning.mProcessPriority);
        tuning.mAppliedProcessPriority = tuning.mProcessPriority;
    }
}

int32_t AdvanceRenderTargetPage(int32_t page, int32_t rows, int32_t columns, int32_t slotCount) {
    const int32_t next = page + 1;
    // The page moves on while the slots fill all the pages before the next one, and otherwise
    // returns to 0. With 3 rows, 4 columns and 30 slots, page 1 leads to 2 since 24 slots fit, but
    // page 2 leads to 0 since 36 do not.
    return slotCount < rows * columns * next ? 0 : next;
}

int32_t GetRenderTargetCellSlot(int32_t page, int32_t rows, int32_t columns, int32_t row, int32_t column,
                                int32_t slotCount) {
    if (page < 0 || row < 0 || column < 0 || row >= rows || column >= columns) return -1;
    // Cells count along a row, then down the rows, then through the pages. With 3 rows and 4
    // columns, page 2, row 1, column 1 is 1 + 4 * (1 + 3 * 2) = 29. The 64-bit arithmetic keeps a
    // large page number from overflowing before the range check.
    const int64_t slot = column + static_cast<int64_t>(columns) * (row + static_cast<int64_t>(rows) * page);
    // Cells past the last slot would name render targets that do not exist.
    return slot < slotCount ? static_cast<int32_t>(slot) : -1;
}

void ArtificialSlowDown(float milliseconds, int64_t start) {
    // Written as a negation so that a value that is not a number also returns at once.
    if (!(milliseconds > 0.0f)) return;
    const int64_t frequency = kernel::GetPerformanceFrequency();
    const int64_t wait = static_cast<int64_t>(static_cast<double>(milliseconds) * frequency / 1000.0);
    // The wait is measured from the caller's earlier counter reading, so time already spent counts
    // towards it: with 20 ms asked and 15 gone, the loop spins for 5 more. It keeps the thread
    // busy throughout and does not yield.
    while (kernel::ReadPerformanceCounter() - start < wait) {
    }
}
