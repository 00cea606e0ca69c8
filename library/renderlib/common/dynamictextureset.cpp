// Dynamic texture sets: building, the per-frame stack and the draw side's lookup of a sampler's texture.
#include "library/renderlib/common/dynamictextureset.h"

#include <new>

#include "library/renderlib/common/renderobject.h"

// Gathers sampler/texture pairs in one scratch set, copies them into a reference-counted table
// record, and resolves a draw's sampler through the stack node it names. Begin, Add and Build run
// in that order; Build's handle then goes to PushHandle, and FindTexture walks from a node towards
// the root. Refused pushes are held apart from the stack, so every push, refused or not, needs its
// own pop. ResetFrame clears both.
cDynamicTextureSetBuilder::cDynamicTextureSetBuilder(cDynamicTextureSetManager& manager, int32_t maxDepth,
                                                     int32_t maxNodes)
    : mStack(manager, maxDepth, maxNodes, maxNodes),
      mRefused(new (std::nothrow) int32_t[static_cast<size_t>(maxNodes > 0 ? maxNodes : 1)]()),
      mMaxRefused(mRefused ? maxNodes : 0) {}

cDynamicTextureSetBuilder::~cDynamicTextureSetBuilder() { delete[] mRefused; }

void cDynamicTextureSetBuilder::Begin() {
    mBuilding = true;
    mBuild.mCount = 0;
    for (int32_t i = 0; i < MAX_PAIRS; ++i) {
        mBuild.mNames[i] = -1;
        mBuild.mTextures[i] = 0;
    }
}

void cDynamicTextureSetBuilder::Add(uint32_t samplerNameHash, int32_t texture) {
    if (mBuild.mCount >= MAX_PAIRS) return;
    mBuild.mNames[mBuild.mCount] = static_cast<int32_t>(samplerNameHash);
    mBuild.mTextures[mBuild.mCount] = texture < 0 ? cSubmitRender::Instance().GetMissingTexture() : texture;
    ++mBuild.mCount;
}

int32_t cDynamicTextureSetBuilder::Build() {
    mBuilding = false;
    cDynamicTextureSetManager& manager = mStack.GetManager();
    const int32_t handle = manager.AllocateHandle();
    tDynamicTextureSet* set = manager.GetRecord(handle);
    if (!set) {
        dbPrintf("%s: every set is live, no set built\n", manager.GetName());
        return -1;
    }
    for (int32_t i = 0; i < MAX_PAIRS; ++i) {
        set->mNames[i] = mBuild.mNames[i];
        set->mTextures[i] = mBuild.mTextures[i];
    }
    set->mCount = mBuild.mCount;
    return handle;
}

int32_t cDynamicTextureSetBuilder::PushHandle(int32_t handle) {
    const bool full = mStack.IsFull();
    // After one refusal every later push is refused too, even if room appears, which keeps refused
    // entries above accepted ones. With seven sets on a full stack, pushes eight and nine are
    // refused; two pops return nine, then eight, and the third takes the seventh.
    if (mRefusedCount == 0 && !full) return mStack.Push(handle);
    // The pop that matches this push must not take the set below.
    if (mRefusedCount < mMaxRefused) mRefused[mRefusedCount] = handle;
    ++mRefusedCount;
    dbPrintf("%s: push of set %d refused (%d refused this frame)\n", mStack.GetManager().GetName(), handle,
             mRefusedCount);
    return mStack.GetDepth();
}

int32_t cDynamicTextureSetBuilder::PopHandle() {
    if (mRefusedCount > 0) {
        --mRefusedCount;
        return mRefusedCount < mMaxRefused ? mRefused[mRefusedCount] : -1;
    }
    return mStack.Pop();
}

void cDynamicTextureSetBuilder::ResetFrame() {
    mStack.ResetFrame();
    // A count left over here would make the next frame's first push be refused.
    mRefusedCount = 0;
}

int32_t cDynamicTextureSetBuilder::FindTexture(int32_t node, uint32_t samplerNameHash) const {
    const cDynamicTextureSetManager& manager = mStack.GetManager();
    const int32_t name = static_cast<int32_t>(samplerNameHash);
    // Parents were pushed before their children, so every step goes to a lower node and the walk ends;
    // a node id from a command word outside this frame's nodes names no set.
    for (const auto* entry = mStack.GetNode(node); entry; entry = mStack.GetNode(entry->mParent)) {
        // A record without references is passed over and the search goes on with its parent.
        if (const tDynamicTextureSet* set = manager.GetRecord(entry->mHandle); set && set->GetRefCount() > 0) {
            const int32_t count = set->mCount < MAX_PAIRS ? set->mCount : MAX_PAIRS;
            for (int32_t i = 0; i < count; ++i)
                if (set->mNames[i] == name) return set->mTextures[i];
        }
        // Node ids must strictly fall, so a parent equal to or above its child ends the search
        // instead of looping.
        if (entry->mParent >= node) break;
        node = entry->mParent;
    }
    return -1;
}
