// The front end's screens as the game side makes them: the factory that reads a layout into a screen
// and gives it its custom screen. The layers screens are put into are the screen manager base's.
#pragma once

#include <cstdint>

#include "library/frontendlib/common/fescreen.h"
#include "library/frontendlib/common/fescreenmanagerbase.h"

// The custom screen a test gives the screens of a layout, and a layout text it reads instead of the
// packs' file.
struct tFEScreenFactoryTestHooks {
    cFECustomScreen* (*mCustomScreen)(const char* layout) = nullptr;
    const char* (*mLayoutText)(const char* layout) = nullptr;
};

class cFEScreenFactory {
public:
    static constexpr uint32_t DEFAULT_MODE = 6;
    using tTestHooks = tFEScreenFactoryTestHooks;

    // The screen of the layout file, read into the heap (the front end's structures heap for -1); the
    // caller owns it and gives it back to DestroyScreen. Null when the layout is missing, does not read
    // or is not a screen. The custom screens and ids of the layouts come with the game's screen table.
    static cFEScreen* CreateScreen(const char* layout, int32_t heap = -1, uint32_t mode = DEFAULT_MODE);
    // The same for a layout another layout refers to ("Ref"): the referring screen owns it and destroys
    // it with its tree, so it is not counted among the live screens.
    static cFEScreen* CreateOwnedScreen(const char* layout, int32_t heap, uint32_t mode);
    static void DestroyScreen(cFEScreen* screen);
    // The screens made and not yet destroyed.
    static int32_t GetLiveScreenCount() { return mLiveScreens; }
    static void SetTestHooks(const tTestHooks& hooks) { mTestHooks = hooks; }

private:
    static inline int32_t mLiveScreens = 0;
    static inline tTestHooks mTestHooks;
};
