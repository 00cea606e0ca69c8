// Shader constant sets as the frame cycle keeps them: the table of sets, counted by reference, and
// the two per-frame set stacks (submit and draw) that swap roles at every frame boundary. A set
// released during a frame is freed when its stack is next reset, after the draw thread drew the frame.
#pragma once

#include <cstdint>

#include "library/renderlib/common/framesetstack.h"

struct tShaderConstantSet : cRefCounted {
    const char* mSourceFile = nullptr;
    uint16_t mSourceLine = 0;
};

class cShaderConstantSetManager : public cRefManager<tShaderConstantSet> {
public:
    static constexpr int32_t MAX_SETS = 13824;
    explicit cShaderConstantSetManager(int16_t capacity)
        : cRefManager<tShaderConstantSet>(capacity, MAP_RENDER_SHADERS, "cShaderConstantSetManager") {}
};

class cShaderConstantSetStack {
public:
    static constexpr int32_t MAX_DEPTH = 18;
    static constexpr int32_t MAX_PAIRS = 8;

    cShaderConstantSetStack(cShaderConstantSetManager& manager, int32_t maxDepth, int32_t maxNodes)
        : mStack(manager, maxDepth, maxNodes, manager.GetCapacity()) {}
    virtual ~cShaderConstantSetStack() = default;

    bool IsValid() const { return mStack.IsValid(); }
    int32_t Push(int32_t handle, int32_t) { return mStack.Push(handle); }
    int32_t Pop(int32_t) { return mStack.Pop(); }
    int32_t GetTopNode() const { return mStack.GetTopNode(); }
    // Queues one reference of the set to be dropped when this stack is reset.
    int32_t ReleaseSet(int32_t handle) {
        mStack.AddRelease(handle);
        return handle;
    }
    // Every push of a frame is popped within it; a set left on the stack would name nodes the next
    // frame reuses.
    void ResetFrame() {
        dbAssert(mStack.GetDepth() == 0 &&
                 "You have probably tried to push a set across multiple frames which is no longer supported.  "
                 "Sorry.");
        mStack.ResetFrame();
    }
    int32_t GetDepth() const { return mStack.GetDepth(); }
    int32_t GetNodeCount() const { return mStack.GetNodeCount(); }
    int32_t GetReleaseCount() const { return mStack.GetReleaseCount(); }

private:
    cFrameSetStack<cShaderConstantSetManager> mStack;
};
