// Whether the front end owns the pads over the game: one of its screens that takes them is up. It is the
// front end's own record of that screen, not the controller state, which the minigames and cinematics
// set while the player's input still drives the game.
#pragma once

class cFEInputOwner {
public:
    // The menu the in-game overlay opened (pause, watch, map, case files and the others), from its
    // navigation until the game is back under the overlay. The dialog manager's top dialog that consumes
    // input joins this answer when the dialogs come.
    static bool OwnsInput() { return mMenuOpen; }
    static void SetMenuOpen(bool open) { mMenuOpen = open; }

private:
    static inline bool mMenuOpen = false;
};
