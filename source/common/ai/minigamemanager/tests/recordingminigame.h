// Minigames for tests: a plain one with nothing of its own (its fields set as a test needs), and a
// recording one that notes every step and event the shared flow and the manager hand it.
#pragma once

#include <string>
#include <vector>

#include "library/systemlib/common/hash.h"
#include "source/common/ai/minigamemanager/minigameinterface.h"

namespace minigametest {

// Gives tests a minigame that can be built without arena code. The plain class fills the required
// overrides with empty bodies and fixed answers; the recording class appends a name to mSteps as
// each call arrives, so a test can check order as well as number. UpdatePlay and UpdateResults
// raise counters instead of adding names.
class cPlainMiniGame : public cMiniGameInterface {
public:
    using cMiniGameInterface::cMiniGameInterface;
    uint32_t GetSplashScreen() const override { return HashName("SplashTest"); }
    int32_t GetTitleStringId() const override { return 1; }
    void Setup() override {}
    void Cleanup() override {}
    void UpdateIntro() override {}
    void UpdatePlay() override {}
    void Render(int32_t) override {}
};

// UpdateIntro and Render are noted at every call, so their names repeat in mSteps when a test runs
// several frames.
class cRecordingMiniGame : public cPlainMiniGame {
public:
    using cPlainMiniGame::cPlainMiniGame;
    void Setup() override { mSteps.push_back("Setup"); }
    void Cleanup() override { mSteps.push_back("Cleanup"); }
    void UpdateIntro() override { mSteps.push_back("UpdateIntro"); }
    void UpdatePlay() override { ++mPlayFrames; }
    void UpdateResults() override { ++mResultFrames; }
    void Render(int32_t) override { mSteps.push_back("Render"); }
    void OnRestart() override { mSteps.push_back("OnRestart"); }
    void OnMidgame() override { mSteps.push_back("OnMidgame"); }
    void TimeUp() override {
        // The name goes in before the base runs, so steps the base triggers in turn stand after
        // it. Stop keeps the same order.
        mSteps.push_back("TimeUp");
        cPlainMiniGame::TimeUp();
    }
    void Stop() override {
        mSteps.push_back("Stop");
        cPlainMiniGame::Stop();
    }
    void OnZombieCreated(cZombieInfo*) override { mSteps.push_back("OnZombieCreated"); }
    void OnPropStuckToZombie(cGameActor*, cProp*, cZombieInfo*) override { mSteps.push_back("OnPropStuckToZombie"); }
    void OnPropThrown(tAIWord, tAIWord) override { mSteps.push_back("OnPropThrown"); }
    void OnPlayerLeaving(int32_t) override { mSteps.push_back("OnPlayerLeaving"); }
    bool OnHit(tHitInfo& hit) override {
        mSteps.push_back("OnHit");
        // The base handles the hit, but its answer is dropped: the test chooses the result through
        // mTakesHits.
        cPlainMiniGame::OnHit(hit);
        return mTakesHits;
    }
    bool JoinInProgress(float, const void*) override {
        mSteps.push_back("JoinInProgress");
        return true;
    }
    // Matches whole names. Asking for UpdatePlay or UpdateResults gives 0, as those have their own
    // counters.
    int32_t Count(const std::string& step) const {
        int32_t n = 0;
        for (const std::string& s : mSteps) n += s == step ? 1 : 0;
        return n;
    }

    std::vector<std::string> mSteps;
    int32_t mPlayFrames = 0;
    int32_t mResultFrames = 0;
    bool mTakesHits = true;
};

}  // namespace minigametest
