// The reels the slot machine screens turn: each reel of the layout's "Slots" group ("Slot0<n>") with its
// spin animation and its symbol cells (frame lists), stepped one turn per "EndSpin<n>" until it stops on
// its target. The giant three-reel machine, the casino's three-reel machines and the five-reel video
// machines differ only in their strips, their stop frames and their speeds.
#pragma once

#include <cstdint>

#include "source/common/fe/screen/custom/ig/fecasinoscreen.h"

class cFESlotReels {
public:
    static constexpr int32_t MAX_REELS = 5;
    static constexpr int32_t MAX_CELLS = 4;

    struct tReel {
        cFEWidget* mWidget = nullptr;
        cFEWidget* mSpin = nullptr;
        cFEWidget* mCells[MAX_CELLS] = {};
        int32_t mCounter = 0;
        int32_t mStop = 0;
        int32_t mSlow = 0;
        int32_t mStopFrames[MAX_CELLS] = {};
        float mSpeed = 0.0f;
        bool mRunning = false;
    };

    // The step a reel stops at: whole turns of its strip (one per reel number k, 1-based) plus the way from
    // its centre frame to the target.
    static int32_t StopStep(int32_t target, int32_t centre, int32_t strip, int32_t reelNumber);

    // Binds "Slots"/"Slot0<n>" with "spinAnim<n>" and cells "card1".."card<cells>"; answers the reels found
    // (they run in order from the first; a gap ends them).
    int32_t Bind(cFEWidget* root, int32_t cells);
    int32_t GetCount() const { return mCount; }
    tReel& Reel(int32_t index) { return mReels[index]; }
    const tReel& Reel(int32_t index) const { return mReels[index]; }
    int32_t GetRunning() const { return mRunning; }

    // Each reel's stop and slow-down steps towards its target from its centre cell, and its spin animation
    // restarted; every reel runs.
    void Start(const int32_t* targets, int32_t strip);
    // One turn of the reel (0-based); true when it stopped on this turn. A stopped reel takes no turns: its
    // spin animation is stopped with it. The reel's speed drops by the step
    // on each turn after its slow-down step and returns to the rest speed as it stops.
    bool Step(int32_t reel, int32_t strip, float restSpeed, float speedStep);
    // The cells show the stop frames now.
    void ShowStopFrames(int32_t reel);
    void SetRestSpeed(float speed);

private:
    tReel mReels[MAX_REELS];
    int32_t mCount = 0;
    int32_t mCells = 0;
    int32_t mRunning = 0;
};
