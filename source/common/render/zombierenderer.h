// The zombie renderer: what the zombie render pass submits for each view. Scene rendering draws the
// batches, the shadow casters and the render context; until it does, the renderer records them, so
// the frame's zombie draws can be counted.
#pragma once

#include <cstdint>

#include "source/common/assets/assetmanagers/zombieassetrendermanager.h"
#include "source/common/render/renderview.h"

class cZombieRenderer : public cZombieRenderSink {
public:
    static constexpr int32_t MAX_BATCHES = 32;

    void BeginZombieDraw(const cRenderViewCamera&) override {
        ++mDraws;
        mBatches = 0;
        mShadowCasters = 0;
    }
    // The shadow renderer puts casters in cascades; until it does none is in any.
    uint32_t SubmitShadowCaster(const COORD3&, float, uint32_t) override {
        ++mShadowCasters;
        return 0;
    }
    void SubmitBatch(int32_t, const cRenderViewCamera& camera, const tZombieRenderRecord*, int32_t count) override {
        if (mBatches >= MAX_BATCHES) return;
        mBatchCounts[mBatches] = count;
        mBatchFar[mBatches] = camera.mFar;
        ++mBatches;
    }
    void OpenRenderContext(const char*, int32_t) override { ++mContexts; }

    // What the last draw submitted, and how many draws and contexts there were.
    int32_t GetDrawCount() const { return mDraws; }
    int32_t GetBatchCount() const { return mBatches; }
    int32_t GetBatchZombies(int32_t n) const { return n >= 0 && n < mBatches ? mBatchCounts[n] : 0; }
    float GetBatchFar(int32_t n) const { return n >= 0 && n < mBatches ? mBatchFar[n] : 0.0f; }
    int32_t GetShadowCasterCount() const { return mShadowCasters; }
    int32_t GetContextCount() const { return mContexts; }

private:
    int32_t mDraws = 0;
    int32_t mBatches = 0;
    int32_t mBatchCounts[MAX_BATCHES] = {};
    float mBatchFar[MAX_BATCHES] = {};
    int32_t mShadowCasters = 0;
    int32_t mContexts = 0;
};
