// The zombie definitions' Finalise rules and the anim-set choice of a new zombie.
#include "source/common/assets/assetfactoryobjects/item/zombieitems.h"

#include <cstring>

#include "source/common/assets/levelnames.h"

// ---- cZombieBehaviourItem ----

bool cZombieBehaviourItem::Finalise() {
    for (int32_t i = 0; i < NUM_ANIM_SETS; ++i) {
        // An empty name leaves its hash as it was, which is 0 in a new definition.
        if (sAnimSetNames[i].GetLength() != 0) mAnimSetHashes[i] = HashName(sAnimSetNames[i].GetText());
        // The names are shared by all behaviours, so one left here would pass into the next
        // definition that gives fewer.
        sAnimSetNames[i].Set("");
    }
    return true;
}

bool cZombieBehaviourItem::AddResolvedAnimSet(cBaseItem* definition) {
    cZombieAnimSetItem* animSet = definition != nullptr ? definition->As<cZombieAnimSetItem>() : nullptr;
    if (animSet == nullptr || mResolvedAnimSetCount >= NUM_ANIM_SETS) return false;
    mResolvedAnimSets[mResolvedAnimSetCount++] = animSet;
    return true;
}

cZombieAnimSetItem* cZombieBehaviourItem::GetAnimSet(int32_t a, int32_t b) const {
    const int32_t count = mResolvedAnimSetCount;
    // Without a resolved set there is nothing to choose, and no count to divide by.
    if (count <= 0) return nullptr;
    // The sum is taken in 64 bits, so two large values cannot overflow. With 3 sets, a = 4 and b =
    // 3 give 7 % 3 = 1; a = -5 and b = 1 give -1, which the next line lifts to 0.
    int64_t index = (static_cast<int64_t>(a) + b) % count;
    if (index < 0) index = 0;
    if (index > count - 1) index = count - 1;
    return mResolvedAnimSets[index];
}

// ---- cZombieClassItem ----

bool cZombieClassItem::Finalise() {
    float chances = 0.0f;
    for (int32_t i = 0; i < NUM_BEHAVIOURS; ++i) {
        mBehaviourHashes[i] = HashName(sBehaviourNames[i].GetText());
        sBehaviourNames[i].Set("");
        chances += mChanceOfBehaviour[i];
    }
    // The hashes and this fallback are stored even when the function goes on to return false.
    mBodyType = DEFAULT_BODY_TYPE;
    const char* name = GetName();
    bool named = false;
    for (int32_t i = 0; i < NUM_BODY_TYPES && name != nullptr; ++i) {
        if (std::strcmp(name, BODY_TYPE_NAMES[i]) == 0) {
            mBodyType = i;
            named = true;
            break;
        }
    }
    // Chances of 60, 30 and 10 pass at exactly 100, and less is accepted too; 60 and 50 fail.
    return chances <= 100.0f && named;
}

// ---- cZombieLevelTuningItem ----

cZombieLevelTuningItem::cZombieLevelTuningItem() {
    ApplyPropertyDefaults(*this);
    // The zone values are no declared property, so they are copied here by hand.
    for (int32_t i = 0; i < NUM_ZONES; ++i) mZoneValues[i] = gZombieTuningValues.mZoneValues[i];
}

bool cZombieLevelTuningItem::Finalise() {
    mLevelId = GetLevelIdFromName(sLevel.GetText());
    return true;
}
