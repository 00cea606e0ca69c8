// The render object: the one renderer, its submit side on the main thread and its draw side on the
// draw thread, and the resource counts it is set up with.
#pragma once

#include <cstdint>

constexpr int32_t NUM_RENDER_RESOURCE_LIMITS = 16;
extern uint32_t gRenderResourceLimits[NUM_RENDER_RESOURCE_LIMITS];

class cDrawRender {
public:
    static void WaitForAllDrawsFinished();
};

bool CreateRenderObject();
void DestroyRenderObject();
bool RenderObjectExists();
