// Graphics start-up. The window opens at the size the video settings have before the desktop is asked;
// the input devices start with their hardware thread, and the render object is made over the window.
#include "source/pc/core/videosettings.h"

#include "library/renderlib/common/renderobject.h"
#include "source/common/core/controller.h"
#include "source/common/core/controlmap.h"
#include "source/common/render/shaderconstants.h"
#include "source/pc/core/winmain.h"

namespace {
constexpr uint32_t WINDOW_STYLE_VISIBLE_OVERLAPPED = 0x10CF0000;
}

bool GraphicsStartup() {
    CreateGameWindow(u"Gravemarch II", DEFAULT_RENDER_WIDTH, DEFAULT_RENDER_HEIGHT, WINDOW_STYLE_VISIBLE_OVERLAPPED);
    if (!gMainWindow) return false;
    cController::Init(NUM_CONTROL_ACTIONS, GetControlActionMask, GetControlActionName);
    cController::InitDirectInput(DEFAULT_RENDER_WIDTH, DEFAULT_RENDER_HEIGHT);
    cController::SetInitialised(true);
    CreateRenderObject();
    cProtoShaderConstantManager::Create();
    return true;
}
