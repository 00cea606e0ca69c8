// The bulk renderer: one instance set per model, drawn for a viewport in one bulk draw. No device
// draws yet, so it records the sets it made and the draws it was asked for.
#pragma once

#include <cstdint>

class cBulkRenderer {
public:
    static constexpr int32_t MAX_SETS = 64;
    static constexpr int32_t MAX_DRAWS = 256;
    struct tDraw {
        int32_t mSet = -1;
        int32_t mCount = 0;
        uint32_t mViewportMask = 0;
        bool mHighDetail = false;
    };

    static cBulkRenderer& Instance();
    // A handle, or -1 when no set is left.
    int32_t CreateInstanceSet(int32_t model, int32_t capacity);
    void ReleaseInstanceSet(int32_t set);
    void DrawInstances(int32_t set, int32_t count, uint32_t viewportMask, bool highDetail);
    int32_t GetDrawCount() const { return mDrawCount; }
    const tDraw* GetDraw(int32_t n) const { return n >= 0 && n < mDrawCount ? &mDraws[n] : nullptr; }
    int32_t GetLiveSetCount() const;
    void Clear();

private:
    struct tSet {
        int32_t mModel = -1;
        int32_t mCapacity = 0;
        bool mLive = false;
    };
    tSet mSets[MAX_SETS];
    tDraw mDraws[MAX_DRAWS];
    int32_t mDrawCount = 0;
};
