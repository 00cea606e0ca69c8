// Small services placed with the models for the actors, the zombies and the scene: deferred draw records
// that draw a model instance later in the frame, and the initialisers of a few records that these
// callers keep.
#pragma once

#include <cstdint>

#include "library/systemlib/common/math.h"

class cAnimationPoseBuffer;
class cModel;

// A model instance's draw kept for later: who asked for it, what to draw, how it sorts, and the pass
// mask built up by the passes that used it so far. The record kinds differ in their owner test.
class cDeferredModelDraw {
public:
    static constexpr int32_t DEFERRED_PASS_TYPE = 5;

    cDeferredModelDraw() = default;
    cDeferredModelDraw(const void* owner, cModel* model, const cAnimationPoseBuffer* pose, int32_t drawValue,
                       int32_t sortMode, bool alternateFrustum, int32_t passType)
        : mOwner(owner), mModel(model), mPose(pose), mDrawValue(drawValue), mSortMode(sortMode),
          mAlternateFrustum(alternateFrustum), mPassType(passType) {}
    virtual ~cDeferredModelDraw() = default;

    // Pass type 5, leaving out the meshes of mask table entry i (entries outside the table mask
    // nothing).
    virtual void DrawExcluding(const uint32_t* masks, int32_t count, int32_t i);
    // The same, adding entry i to the accumulated mask.
    virtual void DrawExcludingAndAccumulate(const uint32_t* masks, int32_t count, int32_t i);
    // When the record is the owner's: drawn with its own pass type and mask 0; whether it was.
    virtual bool DrawIfOwner(const void* owner);
    virtual bool IsOwner(const void* owner) const { return owner == mOwner; }

    uint32_t GetAccumulatedMask() const { return mAccumulatedMask; }

protected:
    void Draw(int32_t passType, uint32_t passMask);

    const void* mOwner = nullptr;
    cModel* mModel = nullptr;
    const cAnimationPoseBuffer* mPose = nullptr;
    int32_t mDrawValue = 0;
    int32_t mSortMode = 0;
    bool mAlternateFrustum = false;
    int32_t mPassType = 0;
    uint32_t mAccumulatedMask = 0;
};

// A record whose owner test also asks for a deferred or an opaque pass type (5 or 2).
class cDeferredPassModelDraw : public cDeferredModelDraw {
public:
    using cDeferredModelDraw::cDeferredModelDraw;
    bool IsOwner(const void* owner) const override {
        return owner == mOwner && (mPassType == DEFERRED_PASS_TYPE || mPassType == 2);
    }
};

// Slot i of an actor's model handles: released (with the model lock) and set to -1 when it holds one.
void ReleaseActorModelSlot(int32_t* handles, int32_t count, int32_t i);

// A per-node record of the asset manager: its eighth to tenth words are cleared.
struct tAssetNodeRecord {
    uint32_t mWords[12] = {};
};

// A scene table element: 0, 0, 1.0, 1.0, -1.
struct tSceneTableElement {
    int32_t mA = 0;
    int32_t mB = 0;
    float mScaleA = 1.0f;
    float mScaleB = 1.0f;
    int32_t mHandle = -1;
};
void InitSceneTable(tSceneTableElement* elements, int32_t count);

// Copies record i of five words; false (nothing copied) for an index outside the array.
struct tAnimationRecord {
    uint32_t mWords[5] = {};
};
bool CopyAnimationRecord(const tAnimationRecord* records, int32_t count, int32_t i, tAnimationRecord& out);

// The matrix of a zombie's render record; the caller marks it valid.
struct tZombieRenderMatrix {
    MATRIX44 mMatrix;
    bool mValid = false;
};

// The twenty-word animation pose record: four ids, two vectors, the blend words and the weight.
struct tAnimationPoseRecord {
    int32_t mIds[4] = {-1, -1, -1, -1};
    COORD3 mVectorA{0.0f, 0.0f, 0.0f};
    int32_t mWords[5] = {};
    float mWeight = 1.0f;
    int32_t mWord13 = 0;
    COORD3 mVectorB{0.0f, 0.0f, 0.0f};
    int32_t mLink = -1;
    int32_t mWord18 = 0;
    int32_t mEnabled = 1;
};
static_assert(sizeof(tAnimationPoseRecord) == 80, "twenty words");
// Words 0 to 3: -1; the vectors zero; 7 to 11 and 13: 0; 12: 1.0; 17: -1; 18: 0; 19: 1. Returns -1.
int32_t InitAnimationPoseRecord(tAnimationPoseRecord& record);

// An animation state graph's three-word record: (0, owner, value).
struct tStateGraphRecord {
    int32_t mState = 0;
    const void* mOwner = nullptr;
    int32_t mValue = 0;
};
