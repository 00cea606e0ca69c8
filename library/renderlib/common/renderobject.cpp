// The render object. No device draws yet, so there is never a queued frame to wait for.
#include "library/renderlib/common/renderobject.h"

uint32_t gRenderResourceLimits[NUM_RENDER_RESOURCE_LIMITS] = {};

namespace {
bool gRenderObjectExists = false;
}

void cDrawRender::WaitForAllDrawsFinished() {}

bool CreateRenderObject() {
    gRenderObjectExists = true;
    return true;
}

void DestroyRenderObject() { gRenderObjectExists = false; }

bool RenderObjectExists() { return gRenderObjectExists; }
