// The shared debug-draw buffer of the AI interfaces: made by the first construction, released by any
// destruction, made again by the next construction.
#include "source/common/ai/aiinterface.h"

#include "library/renderlib/common/renderobject.h"

cAIInterface::cAIInterface() {
    if (mDebugBufferSize == 0) CreateDebugDrawBuffer();
}

cAIInterface::~cAIInterface() {
    if (mDebugBufferSize != 0) ReleaseDebugDrawBuffer();
}

void cAIInterface::CreateDebugDrawBuffer() {
    const int32_t buffer =
        cSubmitRender::Instance().CreateDebugSphereBuffer(AI_DEBUG_BUFFER_NAME, AI_DEBUG_BUFFER_RADIUS);
    // Without a buffer the size stays 0, so the next construction tries again and drawing skips.
    if (buffer == -1) return;
    mDebugBuffer = buffer;
    mDebugBufferSize = AI_DEBUG_BUFFER_SIZE;
}

void cAIInterface::ReleaseDebugDrawBuffer() {
    cSubmitRender::Instance().ReleaseVertexBuffer(&mDebugBuffer);
    mDebugBufferSize = 0;
}
