// Whether the front end owns the pads over the game: one of its screens that takes them is up. It is the
// front end's own record of that screen, not the controller state, which the minigames and cinematics
// set while the player's input still drives the game.
#pragma once

#include "library/frontendlib/common/fedialogmanager.h"

class cFEInputOwner {
public:
    // The menu the in-game overlay opened (pause, watch, map, case files and the others), from its
    // navigation until the game is back under the overlay, or a dialog showing that takes the pads.
    static bool OwnsInput() {
        const cFEDialogManager* dialogs = cFEDialogManager::Instance();
        return mMenuOpen || (dialogs != nullptr && dialogs->IsInputHeld());
    }
    static void SetMenuOpen(bool open) { mMenuOpen = open; }

private:
    static inline bool mMenuOpen = false;
};
