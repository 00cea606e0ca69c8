// The game-show screens' part in a minigame's start: once the begun minigame is ready for its intro
// the screens raise the intro, and after the intro and its countdown they start play. Until the screens
// are built both come at once, with no countdown, so that a started minigame plays.
#pragma once

#include "library/systemlib/common/debug.h"
#include "source/common/ai/minigamemanager/minigameinterface.h"

// tManager is the minigame manager, which raises the intro on the current minigame.
template <class tManager>
void UpdateGameShowScreens(tManager& manager, cMiniGameInterface& current) {
    if (current.GetState() != cMiniGameInterface::STATE_BEGUN || !current.IsReadyForIntro()) return;
    manager.OnMiniGameIntro();
    current.StartPlay();
    dbLog("[Minigame] %d intro and play\n", current.GetType());
}

// While the televised KXR match runs the game's interface is the show's; the show's screens wait for a
// player's input while the pending-input flag is set.
inline bool gKXRMatchRunning = false;
inline bool gGameShowPendingInput = false;
