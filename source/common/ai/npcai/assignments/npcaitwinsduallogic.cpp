#include "source/common/ai/npcai/assignments/npcaitwinsduallogic.h"

#include "source/common/ai/npcai/bossstates/npcaibossstateinfo.h"

cNPCAITwinsStateData* cNPCAITwinsDualLogic::Block() const {
    const int32_t kind = mBossKind == KIND_SECOND ? KIND_SECOND : KIND_FIRST;
    return mStateInfo != nullptr ? static_cast<cNPCAITwinsStateData*>(mStateInfo->GetKindBlock(kind)) : nullptr;
}

cGameActor* cNPCAITwinsDualLogic::GetTimedSlot(int32_t index, float* secondsOut) const {
    if (secondsOut != nullptr) *secondsOut = NO_SECONDS;
    const cNPCAITwinsStateData* block = Block();
    if (block == nullptr || index < 0 || index >= cNPCAITwinsStateData::NUM_TIMED_SLOTS) return nullptr;
    const cNPCAITwinsStateData::tTimedSlot& slot = block->mTimedSlots[index];
    cGameActor* actor = slot.mActor.Get();
    if (actor == nullptr || slot.mTime < 0.0f) return nullptr;
    if (secondsOut != nullptr) *secondsOut = mClock - slot.mTime;
    return actor;
}

void cNPCAITwinsDualLogic::ResetPaintingSlot() {
    if (cNPCAITwinsStateData* block = Block()) block->mPaintingThrow = cNPCAITwinsStateData::tPaintingThrow();
}
