// Dynamic texture sets as the frame cycle keeps them: the table of sets, counted by reference, and
// the two per-frame builders (submit and draw) that swap roles at every frame boundary like the shader
// constant set stacks.
#pragma once

#include <cstdint>

#include "library/renderlib/common/framesetstack.h"

struct tDynamicTextureSet : cRefCounted {
    static constexpr int32_t MAX_PAIRS = 4;
    int32_t mNames[MAX_PAIRS] = {-1, -1, -1, -1};
    int32_t mTextures[MAX_PAIRS] = {};
    int32_t mCount = 0;
};

class cDynamicTextureSetManager : public cRefManager<tDynamicTextureSet> {
public:
    explicit cDynamicTextureSetManager(int16_t capacity)
        : cRefManager<tDynamicTextureSet>(capacity, MAP_RENDER, "cDynamicTextureSetManager") {}
};

// The builder asserts nothing: at most depth - 1 sets on the stack and as many pushes and releases a
// frame as the manager has sets are the caller's to keep.
class cDynamicTextureSetBuilder {
public:
    static constexpr int32_t MAX_DEPTH = 8;

    cDynamicTextureSetBuilder(cDynamicTextureSetManager& manager, int32_t maxDepth)
        : mStack(manager, maxDepth, manager.GetCapacity(), manager.GetCapacity()) {}
    virtual ~cDynamicTextureSetBuilder() = default;

    bool IsValid() const { return mStack.IsValid(); }
    int32_t PushHandle(int32_t handle) { return mStack.Push(handle); }
    int32_t PopHandle() { return mStack.Pop(); }
    int32_t GetTopNode() const { return mStack.GetTopNode(); }
    int32_t AddRelease(int32_t handle) { return mStack.AddRelease(handle); }
    void ResetFrame() { mStack.ResetFrame(); }
    int32_t GetDepth() const { return mStack.GetDepth(); }
    int32_t GetReleaseCount() const { return mStack.GetReleaseCount(); }

private:
    cFrameSetStack<cDynamicTextureSetManager> mStack;
};
