// The main view's camera for the game's answers.
#include "source/common/ai/gameservices/maincameraview.h"

#include "source/common/core/game.h"
#include "source/common/render/renderview.h"

bool GetViewCamera(int32_t view, COORD3& eye, COORD3& forward) {
    const cGame* game = cGame::Instance();
    const cRenderView* found = game != nullptr ? game->GetViewport(view) : nullptr;
    // On false both outputs keep the caller's values, so a caller that ignores the result, as the
    // level's streaming camera does, must fill in a default eye and direction first.
    if (found == nullptr) return false;
    eye = found->GetCamera().mPosition;
    forward = found->GetCamera().mLook;
    return true;
}

bool GetMainCameraView(COORD3& eye, COORD3& forward) { return GetViewCamera(cRenderView::MAIN_VIEW, eye, forward); }
