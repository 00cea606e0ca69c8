// The front end's screens as the game side makes them: the factory that reads a layout into a screen
// and gives it its custom screen and screen id from the screen table. The layers screens are put into
// are the screen manager base's.
#pragma once

#include <cstdint>

#include "library/frontendlib/common/fescreen.h"
#include "library/frontendlib/common/fescreenmanagerbase.h"

// The custom screen a test gives the screens of a table row whose class is not built (asked with the
// row's name; with mEveryRow, of every row, a built row keeping its class when the test gives none), and
// a layout text it reads instead of the packs' file.
struct tFEScreenFactoryTestHooks {
    cFECustomScreen* (*mCustomScreen)(const char* rowName) = nullptr;
    bool mEveryRow = false;
    const char* (*mLayoutText)(const char* layout) = nullptr;
};

// Makes a row's custom screen in the heap.
using tFECustomScreenMaker = cFECustomScreen* (*)(int32_t heap);

// One row of the screen table: a layout's root screen name, the custom screen the factory gives its
// screens (none while the class is not built: the layout then runs without game logic) and the screen
// id the game compares with the current screen id.
struct tFEScreenRow {
    const char* mName;
    uint32_t mNameHash;
    tFECustomScreenMaker mMake;
    int32_t mId;
};

class cFEScreenFactory {
public:
    static constexpr uint32_t DEFAULT_MODE = 6;
    static constexpr int32_t NUM_ROWS = 100;
    using tTestHooks = tFEScreenFactoryTestHooks;

    // The screen of the layout file, read into the heap (the front end's structures heap for -1); the
    // caller owns it and gives it back to DestroyScreen. Null when the layout is missing, does not read
    // or is not a screen. The row of the screen's root name gives it its custom screen, made in the same
    // heap, and its id; a root name in no row gets neither (id 0).
    static cFEScreen* CreateScreen(const char* layout, int32_t heap = -1, uint32_t mode = DEFAULT_MODE);
    // The same for a layout another layout refers to ("Ref"): the referring screen owns it and destroys
    // it with its tree, so it is not counted among the live screens.
    static cFEScreen* CreateOwnedScreen(const char* layout, int32_t heap, uint32_t mode);
    static void DestroyScreen(cFEScreen* screen);
    // The dialog screen of a dialog factory id 0 to 12: its layout with its dialog class attached and no
    // screen id; null for another id or a layout that does not load. Given back to DestroyScreen.
    static cFEScreen* CreateDialog(int32_t id, int32_t heap, uint32_t mode);
    // The table's row of a root screen name's hash, null for none.
    static const tFEScreenRow* FindRow(uint32_t nameHash);
    // The row of a screen id, null for none (0 finds the row of "title_background").
    static const tFEScreenRow* FindRowById(int32_t id);
    // The screens made and not yet destroyed.
    static int32_t GetLiveScreenCount() { return mLiveScreens; }
    static void SetTestHooks(const tTestHooks& hooks) { mTestHooks = hooks; }

private:
    static inline int32_t mLiveScreens = 0;
    static inline tTestHooks mTestHooks;
};
