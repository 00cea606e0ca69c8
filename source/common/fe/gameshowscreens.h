// The game-show screens' part in a minigame's start: once the begun minigame is ready for its intro
// the event's heads-up display raises the intro, and after its countdown it starts play. Where no event
// display opens (a minigame the test interpreter starts outside the show, or an event whose display
// the minigame names under a layout the front end does not have) both come at once, with no countdown,
// so that a started minigame plays.
#pragma once

#include <cstdint>

#include "library/systemlib/common/debug.h"
#include "source/common/ai/minigamemanager/minigameinterface.h"

// The number of open event displays; while one is open the start is its own.
inline int32_t gGameShowEventHuds = 0;

// tManager is the minigame manager, which raises the intro on the current minigame.
template <class tManager>
void UpdateGameShowScreens(tManager& manager, cMiniGameInterface& current) {
    if (gGameShowEventHuds > 0) return;
    if (current.GetState() != cMiniGameInterface::STATE_BEGUN || !current.IsReadyForIntro()) return;
    manager.OnMiniGameIntro();
    current.StartPlay();
    dbLog("[Minigame] %d intro and play\n", current.GetType());
}

// While the televised KXR match runs the game's interface is the show's; the show's screens wait for a
// player's input while the pending-input flag is set.
inline bool gKXRMatchRunning = false;
inline bool gGameShowPendingInput = false;

// The screen state of the game-show and menu controllers, which their screens read. Each change keeps
// the state it leaves.
struct tControllerScreenState {
    int32_t mState = 0;
    int32_t mPreviousState = 0;
    int32_t mMode = 0;
    int32_t mSubState = 0;
    bool mShowPaused = false;
    bool mRenderEffectPending = false;

    void EnterState6() {
        Change(6);
        mMode = 1;
        mSubState = 6;
    }
    void EnterState8() { Change(8); }
    // Refused (false) while the show is paused.
    bool EnterState5() {
        if (mShowPaused) return false;
        Change(5);
        mMode = 11;
        return true;
    }
    // Also ends a pending render effect.
    void EnterState7(int32_t mode) {
        Change(7);
        mMode = mode;
        mRenderEffectPending = false;
    }

private:
    void Change(int32_t state) {
        mPreviousState = mState;
        mState = state;
    }
};
