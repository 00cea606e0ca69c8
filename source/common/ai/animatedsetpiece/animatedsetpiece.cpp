#include "source/common/ai/animatedsetpiece/animatedsetpiece.h"

#include <algorithm>

#include "source/common/ai/environmentmanager/dynamicprop.h"
#include "source/common/assets/assetmanager.h"

bool cAnimatedSetPiece::HasAnimation(uint32_t animation) const {
    cAssetManager* assets = cAssetManager::Instance();
    return animation != 0 && assets != nullptr && assets->FindAnimationAnyBank(animation);
}

bool cAnimatedSetPiece::StartAnimation(int32_t entry, uint32_t animation, float blendTime, bool flag) {
    if (!IsEntry(entry) || !HasAnimation(animation)) return false;
    tEntry& record = mEntries[entry];
    record.mBlendTime = record.mAnimation != 0 ? std::min(blendTime, record.mBlendTime) : blendTime;
    record.mAnimation = animation;
    record.mTime = 0.0f;
    // The length comes with the entry's own animation player, which the set piece's update advances;
    // until both exist the entry plays through at once, since a length with a time that never moves
    // would hold the animation for ever.
    record.mLength = 0.0f;
    record.mActive = true;
    record.mFlag = flag;
    return true;
}

void cAnimatedSetPiece::AttachProp(int32_t entry, int32_t point, cDynamicProp* prop, int32_t mode) {
    if (!IsEntry(entry) || point < 0 || point >= NUM_ATTACH_POINTS || prop == nullptr) return;
    tAttachPoint& record = mEntries[entry].mPoints[point];
    record.mProp = tPropHandle::Of(prop);
    record.mMode = mode;
    if (tDynamicPropTransform* transform = prop->GetDynamicTransform()) transform->mFlag3 |= FLAG3_ON_SET_PIECE;
}

void cAnimatedSetPiece::DetachPoint(int32_t entry, int32_t point) {
    if (!IsEntry(entry) || point < 0 || point >= NUM_ATTACH_POINTS) return;
    tAttachPoint& record = mEntries[entry].mPoints[point];
    cDynamicProp* prop = record.mProp.Get();
    if (prop == nullptr) return;
    if (tDynamicPropTransform* transform = prop->GetDynamicTransform()) transform->mFlag3 &= ~FLAG3_ON_SET_PIECE;
    record = tAttachPoint();
}

float cAnimatedSetPiece::GetCurrentTime(int32_t entry) const {
    const tEntry* record = GetEntry(entry);
    return record != nullptr && record->mActive && record->mAnimation != 0 ? record->mTime : 0.0f;
}

float cAnimatedSetPiece::GetLength(int32_t entry) const {
    const tEntry* record = GetEntry(entry);
    return record != nullptr && record->mActive && record->mAnimation != 0 ? record->mLength : 0.0f;
}
