// The pause menu of a game-show event: the player who paused drives it, the others' input is swallowed,
// the minigame holds while it is open, and it closes itself when the event stops running.
#pragma once

#include <cstdint>

#include "source/common/fe/fesynchronizer.h"

class cMiniGameInterface;

class cFEGSPause : public cFESyncedScreen {
public:
    static constexpr int32_t SCREEN_ID = 81;
    static constexpr int32_t ALL_SLOTS = 16;
    static constexpr int32_t INPUT_BACK = 20;
    static constexpr int32_t INPUT_START = 35;
    static constexpr int32_t EXIT_CODE = 0;
    static constexpr int32_t EXIT_VALUE = 16;
    static constexpr int32_t MATCH_RANKED = 1;
    static constexpr uint32_t OVERRIDE_STATE = 4;

    ~cFEGSPause() override;
    bool Init() override;
    bool Update() override;
    bool SetInitialFocus() override;
    bool HandleInput(int32_t action, int32_t slot) override;
    bool HandleEvent(const tFEEventRecord& event, uint32_t flags) override;

    int32_t GetPausingSlot() const { return mSlot; }
    bool HasResumed() const { return mResumed; }

private:
    void Resume();
    void QuitEvent();

    int32_t mSlot = ALL_SLOTS;
    cMiniGameInterface* mMiniGame = nullptr;
    bool mOverridePushed = false;
    bool mResumed = false;
};
