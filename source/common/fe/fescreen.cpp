// The front end's screen factory as the game side drives it.
#include "source/common/fe/fescreen.h"

#include <cstring>

#include "library/systemlib/common/debug.h"
#include "library/systemlib/common/stringname.h"
#include "source/common/fe/fesystem.h"

cFEScreen* cFEScreenFactory::CreateScreen(const char* layout, int32_t heap, uint32_t mode) {
    cFEScreen* screen = CreateOwnedScreen(layout, heap, mode);
    if (screen != nullptr) ++mLiveScreens;
    return screen;
}

cFEScreen* cFEScreenFactory::CreateOwnedScreen(const char* layout, int32_t heap, uint32_t mode) {
    if (layout == nullptr || layout[0] == '\0') return nullptr;
    if (heap < 0) heap = GetFrontEndHeap(0) >= 0 ? GetFrontEndHeap(0) : 0;
    const char* text = mTestHooks.mLayoutText != nullptr ? mTestHooks.mLayoutText(layout) : nullptr;
    cFEWidget* root = text != nullptr
                          ? LoadLayoutText(text, static_cast<int32_t>(std::strlen(text)), layout, heap, mode)
                          : LoadLayout(layout, heap, mode);
    if (root == nullptr) {
        dbLog("[FE] Layout %s could not be loaded\n", layout);
        return nullptr;
    }
    if (root->GetType() != FE_TYPE_SCREEN) {
        dbLog("[FE] Layout %s has no screen at its root\n", layout);
        delete root;
        return nullptr;
    }
    cFEScreen* screen = static_cast<cFEScreen*>(root);
    cFECustomScreen* custom = mTestHooks.mCustomScreen != nullptr ? mTestHooks.mCustomScreen(layout) : nullptr;
    screen->SetCustomScreen(custom, 0);
    dbLog("[FE] Loaded layout %s (%d widgets)\n", layout, CountWidgets(screen));
    return screen;
}

void cFEScreenFactory::DestroyScreen(cFEScreen* screen) {
    if (screen == nullptr) return;
    cFEScreenManagerBase::RemoveScreen(screen);
    char name[cFEScreen::NAME_LENGTH];
    SafeStrCopy(name, screen->GetName(), sizeof(name));
    delete screen;
    --mLiveScreens;
    dbLog("[FE] Destroyed screen %s (%d live)\n", name, mLiveScreens);
}
