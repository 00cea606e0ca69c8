/*
 * Replays stored model draws and resets or copies small caller-owned records. The draw variants
 * differ in the pass type and mask they hand to the shared Draw, which does nothing without a
 * model. The array helpers check their pointer and index first.
 */
#include "library/renderlib/common/modelservices.h"

#include "library/renderlib/common/model.h"
#include "library/renderlib/common/renderobject.h"

void cDeferredModelDraw::Draw(int32_t passType, uint32_t passMask) {
    if (mModel == nullptr) return;
    mModel->Draw(mPose, mDrawValue, false, 0, mSortMode, mAlternateFrustum, 0, passType, passMask);
}

void cDeferredModelDraw::DrawExcluding(const uint32_t* masks, int32_t count, int32_t i) {
    // Mask entry 0x5 passes 0xFFFFFFFA, while an index outside the table gives 0 and so passes all
    // bits set.
    const uint32_t entry = masks != nullptr && i >= 0 && i < count ? masks[i] : 0u;
    Draw(DEFERRED_PASS_TYPE, ~entry);
}

void cDeferredModelDraw::DrawExcludingAndAccumulate(const uint32_t* masks, int32_t count, int32_t i) {
    const uint32_t entry = masks != nullptr && i >= 0 && i < count ? masks[i] : 0u;
    // Bits gather across calls, 0x1 then 0x4 giving 0x5, even when there is no model to draw.
    mAccumulatedMask |= entry;
    Draw(DEFERRED_PASS_TYPE, ~entry);
}

bool cDeferredModelDraw::DrawIfOwner(const void* owner) {
    // The test is virtual, so a derived record can also refuse by pass type.
    if (!IsOwner(owner)) return false;
    Draw(mPassType, 0);
    return true;
}

void ReleaseActorModelSlot(int32_t* handles, int32_t count, int32_t i) {
    if (handles == nullptr || i < 0 || i >= count || handles[i] == -1) return;
    if (RenderObjectExists()) cSubmitRender::Instance().ReleaseModel(handles[i]);
    // The slot is cleared even when no render object is left to release to.
    handles[i] = -1;
}

void InitSceneTable(tSceneTableElement* elements, int32_t count) {
    for (int32_t n = 0; elements != nullptr && n < count; ++n) elements[n] = tSceneTableElement{};
}

bool CopyAnimationRecord(const tAnimationRecord* records, int32_t count, int32_t i, tAnimationRecord& out) {
    if (records == nullptr || i < 0 || i >= count) return false;
    out = records[i];
    return true;
}

int32_t InitAnimationPoseRecord(tAnimationPoseRecord& record) {
    record = tAnimationPoseRecord{};
    return -1;
}

