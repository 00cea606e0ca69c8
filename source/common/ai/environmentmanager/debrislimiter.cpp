#include "source/common/ai/environmentmanager/debrislimiter.h"

#include "library/systemlib/common/hash.h"
#include "source/common/ai/environmentmanager/prop.h"

namespace {
constexpr uint32_t LIMB_HASHES[] = {HashName("explodable_head"), HashName("explodable_arm"),
                                    HashName("explodable_leg"), HashName("explodable_upper_body"),
                                    HashName("explodable_full_body")};

tDynamicPropTransform* DynamicTransform(cProp& prop) {
    return prop.IsDynamic() ? static_cast<tDynamicPropTransform*>(prop.mTransform) : nullptr;
}
}  // namespace

bool IsExplodableLimb(const cProp* prop) {
    if (prop == nullptr) return false;
    const uint32_t hash = prop->GetItemNameHash();
    for (uint32_t limb : LIMB_HASHES)
        if (hash == limb) return true;
    return false;
}

void cDebrisLimiter::Reset() {
    for (cProp*& entry : mDebris) entry = nullptr;
    static_cast<tDebrisRecord&>(*this) = tDebrisRecord();
}

void cDebrisLimiter::Remove(const cProp* prop) {
    if (prop == nullptr) return;
    for (cProp*& entry : mDebris) {
        if (entry != prop) continue;
        entry = nullptr;
        --mLiveCount;
    }
}

bool cDebrisLimiter::Contains(const cProp* prop) const {
    if (mLiveCount == 0 || prop == nullptr) return false;
    for (const cProp* entry : mDebris)
        if (entry == prop) return true;
    return false;
}

bool cDebrisLimiter::Add(cProp* prop) {
    if (IsExplodableLimb(prop)) {
        const float now = mOwner != nullptr ? mOwner->GetDebrisClock() : 0.0f;
        if (now == mLastDebrisTime) {
            ++mBurstCount;
        } else {
            mLastDebrisTime = now;
            mBurstCount = 1;
        }
    }
    if (prop == nullptr) return false;
    if (mLiveCount >= MAX_DEBRIS) {
        ReplaceOldest(prop);
        return true;
    }
    for (cProp*& entry : mDebris) {
        if (entry != nullptr) continue;
        entry = prop;
        ++mLiveCount;
        if (tDynamicPropTransform* transform = DynamicTransform(*prop)) transform->mFlag3 |= FLAG3_DEBRIS;
        return true;
    }
    return false;
}

void cDebrisLimiter::ReplaceOldest(cProp* prop) {
    int32_t oldest = -1;
    for (int32_t i = 0; i < MAX_DEBRIS; ++i) {
        if (mDebris[i] == nullptr) continue;
        if (oldest < 0 || mDebris[i]->mHighlightTime < mDebris[oldest]->mHighlightTime) oldest = i;
    }
    if (oldest < 0) return;
    cProp* expiring = mDebris[oldest];
    mDebris[oldest] = prop;
    // Only moving the piece's end time would leave a piece that is not dying alive and untracked, and
    // debris would grow without limit: its death is scheduled for now instead.
    if (mOwner != nullptr) mOwner->ExpireDebris(*expiring);
}
