// How far a run got: its totals over the whole run, each counted where it happens, told once at
// shutdown. Main thread only.
#pragma once

#include <cstdint>

struct tRunReach {
    int32_t mMissionsStarted = 0;
    int32_t mMissionsCompleted = 0;  // succeeded
    int32_t mBattlesWon = 0;
    int32_t mNPCsDelivered = 0;  // survivors the safe house took in
    int64_t mSpritesDrawn = 0;   // zombie sprites, summed over the frames that drew them
    int64_t mDecalsDrawn = 0;    // main-view decals, summed over the frames that drew them
};
inline tRunReach gRunReach;
