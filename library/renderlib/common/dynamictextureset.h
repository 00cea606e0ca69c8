// Dynamic texture sets: game code replaces the texture a shader samples under a sampler name for a
// stretch of draws by pushing a small set of (sampler name hash, texture) pairs. The table of sets is
// counted by reference; the two per-frame builders (submit and draw) swap roles at every frame boundary
// like the shader constant set stacks, so a draw may name the node it was issued at.
#pragma once

#include <cstdint>

#include "library/renderlib/common/framesetstack.h"

struct tDynamicTextureSet : cRefCounted {
    static constexpr int32_t MAX_PAIRS = 4;
    int32_t mNames[MAX_PAIRS] = {-1, -1, -1, -1};  // HashDataCrc of the sampler name, -1 for an empty pair
    int32_t mTextures[MAX_PAIRS] = {};
    int32_t mCount = 0;
};

class cDynamicTextureSetManager : public cRefManager<tDynamicTextureSet> {
public:
    static constexpr int32_t DEFAULT_CAPACITY = 128;
    explicit cDynamicTextureSetManager(int16_t capacity = DEFAULT_CAPACITY)
        : cRefManager<tDynamicTextureSet>(capacity, MAP_RENDER, "cDynamicTextureSetManager") {}
};

// The builder of sets and the stack of pushed sets. Its limits (depth - 1 sets on the stack, as many
// pushes and releases a frame as it has nodes) are kept by refusing, logged: a refused push is counted
// so that its pop still takes it and not the set below, and a refused release keeps its reference.
class cDynamicTextureSetBuilder {
public:
    static constexpr int32_t MAX_DEPTH = 8;
    static constexpr int32_t MAX_NODES = 128;
    static constexpr int32_t MAX_PAIRS = tDynamicTextureSet::MAX_PAIRS;

    cDynamicTextureSetBuilder(cDynamicTextureSetManager& manager, int32_t maxDepth = MAX_DEPTH,
                              int32_t maxNodes = MAX_NODES);
    virtual ~cDynamicTextureSetBuilder();
    cDynamicTextureSetBuilder(const cDynamicTextureSetBuilder&) = delete;
    cDynamicTextureSetBuilder& operator=(const cDynamicTextureSetBuilder&) = delete;

    bool IsValid() const { return mStack.IsValid() && mRefused; }

    // ---- Building a set (main thread) ----
    void Begin();
    // A fifth pair is ignored; a negative texture stands for the render object's missing texture.
    void Add(uint32_t samplerNameHash, int32_t texture);
    // The new set with one reference and the pairs added since Begin; -1, copying nothing, when every
    // set of the table is live.
    int32_t Build();
    bool IsBuilding() const { return mBuilding; }

    // ---- The stack ----
    // The new depth. -1 pushes a node without a set, so that the pop stays matched.
    int32_t PushHandle(int32_t handle);
    // The set of the latest push, refused or not; -1 on an empty stack.
    int32_t PopHandle();
    int32_t GetTopNode() const { return mStack.GetTopNode(); }
    // Queues one reference of the set to be dropped when this builder is next reset; its position, or
    // -1 when the list is full (the reference is kept, logged).
    int32_t AddRelease(int32_t handle) { return mStack.AddRelease(handle); }
    // Drops the queued references and empties stack, nodes and list.
    void ResetFrame();

    // ---- Draw side ----
    // The texture of the first pair naming the sampler, searching the node's set and then its parents'
    // (innermost first); -1 when no set on the chain names it or the node is not one of this frame's.
    int32_t FindTexture(int32_t node, uint32_t samplerNameHash) const;

    int32_t GetDepth() const { return mStack.GetDepth(); }
    int32_t GetNodeCount() const { return mStack.GetNodeCount(); }
    int32_t GetReleaseCount() const { return mStack.GetReleaseCount(); }
    int32_t GetRefusedPushCount() const { return mRefusedCount; }
    const tDynamicTextureSet& GetSetUnderConstruction() const { return mBuild; }

private:
    cFrameSetStack<cDynamicTextureSetManager> mStack;
    tDynamicTextureSet mBuild;
    bool mBuilding = false;
    // Refused pushes stand above every accepted one (a push is refused only while the stack or the pool
    // is full, and neither empties before they are popped). Their handles, the latest last; past the
    // list's room (as many as nodes) they are only counted and pop as -1.
    int32_t* mRefused = nullptr;
    int32_t mMaxRefused = 0;
    int32_t mRefusedCount = 0;
};
