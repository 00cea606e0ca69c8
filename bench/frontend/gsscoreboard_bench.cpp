// The game-show event display's per-frame work over the sample's tank layout: the clock, the four rows
// (scores, meters, colours, names) and the rank check, with the scores climbing every frame and the
// order changing every 64th, beside a plain loop formatting the same four scores and clock and comparing
// the same order. Target: within twice the plain loop. The display runs every frame of every event.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>

#include "library/systemlib/common/hash.h"
#include "source/common/ai/minigamemanager/minigameinterface.h"
#include "source/common/fe/fescreen.h"
#include "source/common/fe/fescreenmanager.h"
#include "source/common/fe/screen/custom/gs/fegscommon.h"
#include "source/common/fe/screen/custom/gs/fegsworld.h"

namespace {

// Each benchmark iteration runs this many frames, so a reported time covers 256 frames, not one.
// Being a multiple of 64, it gives every iteration the same four swaps, at frames 63, 127, 191 and
// 255.
constexpr int32_t FRAMES = 256;

std::string TankLayout() {
    // Binary mode keeps the bytes as stored. A missing layout ends the run, as there would be no
    // screen to measure.
    std::ifstream file(std::string(GM_SAMPLE_LAYOUTS_DIR) + "/ingame/gstank.txt", std::ios::binary);
    if (!file) std::abort();
    return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

class cBenchMiniGame : public cMiniGameInterface {
public:
    cBenchMiniGame() : cMiniGameInterface(nullptr, 7, 5) {}
    uint32_t GetSplashScreen() const override { return HashName("GSTank"); }
    int32_t GetTitleStringId() const override { return 0; }
    void Setup() override {}
    void Cleanup() override {}
    void UpdateIntro() override {}
    void UpdatePlay() override {}
    void Render(int32_t) override {}
};

// A quiet game: nothing heard, nothing broadcast.
class cBenchGSWorld : public cFEGSWorld {
public:
    // The one override here that hands the display real data; the others do nothing or return a
    // fixed answer.
    cMiniGameInterface* GetLevelMiniGame() override { return mMiniGame; }
    void AddPendingSync() override {}
    void RemovePendingSync() override {}
    void PlaySound(const char*) override {}
    // Reports success without calling or keeping the callback, so nothing that waits on it runs
    // during the measurement.
    bool BroadcastSyncPoint(int32_t, tSyncCallback, void*) override { return true; }
    void CancelSyncPoint(int32_t) override {}
    void AddAVListener(cAVListener*) override {}
    void RemoveAVListener(cAVListener*) override {}
    void PostAVEvent(int32_t) override {}
    void NotifyMiniGameReady() override {}
    bool IsMissionMatch() override { return false; }
    void PostAudio(const char*, const tGSAudioVariable*, int32_t) override {}
    void SetGlobalAudioParam(const char*, float) override {}
    void SetControllerState(uint32_t) override {}
    void SetCameraPlayMode(int32_t) override {}
    // Not owned: it points at the benchmark's local game, which is declared before the world and
    // so outlives it.
    cMiniGameInterface* mMiniGame = nullptr;
};

// The frame's scores: everyone climbs, and every 64th frame the last two swap places.
void Climb(int32_t scores[4], int32_t frame) {
    // Player 3 gains one point a frame on player 2. From zero, 64 frames give them 768 and 832;
    // the swap puts player 2 ahead by 64, and after 64 more frames both stand at 1600, so the next
    // swap changes nothing and player 3 leads again from the following frame.
    for (int32_t p = 0; p < 4; ++p) scores[p] += 10 + p;
    if ((frame & 63) == 63) {
        const int32_t keep = scores[2];
        scores[2] = scores[3];
        scores[3] = keep;
    }
}

void GSScoreboardUpdate(benchmark::State& state) {
    // Static because the library may call this function several times while it settles the
    // iteration count, and because the hook's captureless lambda can reach it and return a pointer
    // that stays valid.
    static const std::string layout = TankLayout();
    cFEScreenFactory::tTestHooks hooks;
    hooks.mLayoutText = [](const char*) -> const char* { return layout.c_str(); };
    cFEScreenFactory::SetTestHooks(hooks);
    cBenchMiniGame game;
    game.mState = cMiniGameInterface::STATE_RUNNING;
    // Far beyond what the clock reaches in a run, and the same figure the plain loop counts down
    // from.
    game.mTimeLimit = 1.0e6f;
    cBenchGSWorld world;
    world.mMiniGame = &game;
    cFEGSWorld::Set(&world);
    auto* manager = new cFEScreenManager(0);
    cFEScreen* screen = manager->CreateScreen("gstank.txt");
    if (screen == nullptr) std::abort();
    manager->AddScreen(screen, nullptr);
    // Unchecked cast: the layout's custom screen has to be a cFEGSCommon.
    auto* hud = static_cast<cFEGSCommon*>(screen->GetCustomScreen());
    tFEEventRecord ranks;
    ranks.mNameHash = HashName("UpdateWidgetRanks");
    for (auto _ : state) {
        for (int32_t frame = 0; frame < FRAMES; ++frame) {
            Climb(game.mScores, frame);
            // The ranking is refreshed after the scores and before Update, so the display sees
            // both from the same frame.
            cMiniGameInterface::RankScores(game.mScores, game.mRanking);
            game.mClock += 1.0f / 60.0f;
            hud->Update();
            if (hud->IsRankAnimationRunning()) hud->HandleEvent(ranks, 0);
        }
        benchmark::DoNotOptimize(hud->GetTimerText());
    }
    // The screen goes before its manager, and the world pointer is cleared last because it refers
    // to a local.
    manager->UnloadScreen(screen);
    delete manager;
    cFEGSWorld::Set(nullptr);
    cFEScreenFactory::SetTestHooks({});
}
BENCHMARK(GSScoreboardUpdate);

void PlainScoreboardFormatting(benchmark::State& state) {
    int32_t scores[4] = {};
    int32_t ranking[4] = {0, 1, 2, 3};
    int32_t shown[4] = {0, 1, 2, 3};
    float clock = 0.0f;
    char texts[5][16];
    char timer[16];
    float meters[4];
    for (auto _ : state) {
        for (int32_t frame = 0; frame < FRAMES; ++frame) {
            Climb(scores, frame);
            cMiniGameInterface::RankScores(scores, ranking);
            clock += 1.0f / 60.0f;
            const int32_t s = static_cast<int32_t>(1.0e6f - clock);
            // At a clock of 1.0 s is 999999, written as "16666:39".
            std::snprintf(timer, sizeof(timer), "%02d:%02d", s / 60, s % 60);
            bool changed = false;
            for (int32_t i = 0; i < 4; ++i) changed = changed || ranking[i] != shown[i];
            if (changed)
                for (int32_t i = 0; i < 4; ++i) shown[i] = ranking[i];
            // The fifth text holds player 0's score whatever the ranking; the first four follow
            // rank order.
            std::snprintf(texts[4], sizeof(texts[4]), "%d", scores[0]);
            const int32_t top = scores[ranking[0]];
            for (int32_t i = 0; i < 4; ++i) {
                std::snprintf(texts[i], sizeof(texts[i]), "%d", scores[ranking[i]]);
                // Share of the leader's score: on the first frame the last row gets 10/13, about
                // 0.77. The test avoids dividing by zero while nobody has scored.
                meters[i] = top > 0 ? static_cast<float>(scores[ranking[i]]) / static_cast<float>(top) : 0.0f;
            }
            benchmark::DoNotOptimize(texts);
            benchmark::DoNotOptimize(meters);
        }
        benchmark::DoNotOptimize(timer);
    }
}
BENCHMARK(PlainScoreboardFormatting);

}  // namespace
