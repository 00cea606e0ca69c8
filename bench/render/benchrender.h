// The render object the render benchmarks draw into: on the null device, with a frame command buffer
// of the given size and render target 0 of one viewport of four layers.
#pragma once

#include "library/renderlib/common/renderobject.h"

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
