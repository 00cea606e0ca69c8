// The render object the render benchmarks draw into: on the null device, with a frame command buffer
// of the given size and render target 0 of one viewport of four layers.
#pragma once

#include "library/renderlib/common/renderobject.h"
#include "platform/graphics/graphics.h"
#include "platform/window/window.h"

// False when the object or its pools cannot be made.
inline bool CreateBenchRenderObject(int32_t commandWords) {
    gRenderCapacities.mCommandBufferWords = commandWords;
    cSubmitRender& render = cSubmitRender::Instance();
    render.Clear();
    if (!CreateRenderObject() || !render.InitViewportPools(16, cSubmitRender::MAX_DRAW_NODES, 4, 16)) return false;
    render.InitRenderTarget(0, 1, "bench");
    render.SetViewportInfo(0, 0, 4, "bench");
    return true;
}

// The render object another benchmark of the run made, or one on the null device of a 320 x 180
// display; false when it cannot be made or has no shader constant stack.
inline bool MakeNullDeviceRender() {
    if (RenderObjectExists()) return cSubmitRender::Instance().GetShaderConstantSetStack() != nullptr;
    window::SelectDriver(window::eDriver::Headless);
    cSubmitRender::Instance().Clear();
    if (!CreateRenderObject()) return false;
    cDrawRender& render = *cDrawRender::DrawInstance();
    render.SetInterface(new graphics::cNullInterface(graphics::tNullScript{}));
    tDisplaySettings settings;
    settings.mWidth = 320;
    settings.mHeight = 180;
    render.SetDisplaySettings(settings);
    return render.InitDevice(320, 180, 0, 0, 0) && render.GetShaderConstantSetStack() != nullptr;
}
