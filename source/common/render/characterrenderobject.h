// A character's object in the character renderer's draw lists: the bucket it is drawn in follows
// from its kind and the renderer's base bucket.
#pragma once

#include <cstdint>

class cCharacterRenderObject {
public:
    explicit cCharacterRenderObject(int32_t kind = 0) : mKind(kind) {}
    int32_t GetBucket() const { return mKind + sBucketBase; }

    int32_t mKind;
    // Where the character renderer's buckets start among all the draw buckets.
    static inline int32_t sBucketBase = 0;
};
