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
    cSubmitRender& render = cSubmitRender::Instance();
    const uint32_t buffer =
        render.CreateVertexBuffer(AI_DEBUG_BUFFER_SIZE, AI_DEBUG_BUFFER_FORMAT, 0, 0, AI_DEBUG_BUFFER_NAME, 1);
    // Without a buffer the size stays 0, so the next construction tries again and drawing skips.
    if (buffer == 0) return;
    mDebugBuffer = buffer;
    mDebugBufferSize = AI_DEBUG_BUFFER_SIZE;
    render.LockRender();
    if (render.LockVertexBuffer(buffer)) {
        render.WriteDebugPrimitive(buffer, COORD3(0.0f, 0.0f, 0.0f), AI_DEBUG_BUFFER_RADIUS, AI_DEBUG_BUFFER_SEGMENTS,
                                   AI_DEBUG_BUFFER_COLOUR);
        render.UnlockVertexBuffer(buffer);
    }
    render.UnlockRender();
}

void cAIInterface::ReleaseDebugDrawBuffer() {
    cSubmitRender::Instance().ReleaseVertexBuffer(mDebugBuffer);
    mDebugBuffer = 0;
    mDebugBufferSize = 0;
}
