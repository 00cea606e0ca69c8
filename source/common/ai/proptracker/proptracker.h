// The prop tracker: the props the game keeps track of (thrown weapons, props stuck in zombies), up to
// 60 at a time, each with the value it was taken with and the time it has been tracked.
#pragma once

#include <cstdint>

#include "source/common/ai/environmentmanager/prop.h"
#include "source/common/ai/placeholdermanager.h"
#include "source/common/assets/assetfactoryobjects/item/weapon/playerweaponitem.h"
#include "source/common/assets/itemmanager.h"

class cPropTracker : public cPlaceholderManager {
public:
    static constexpr int32_t MAX_TRACKED_PROPS = 60;
    // The transform flag of a tracked prop.
    static constexpr uint32_t PROP_FLAG_TRACKED = 0x200000;

    struct tTrackedProp {
        int32_t mValue = 0;
        cProp* mProp = nullptr;
        float mTime = 0.0f;
        // A weapon whose stay ends soon after it comes out of a zombie.
        bool mShortLifetime = false;
    };

    using cPlaceholderManager::cPlaceholderManager;

    // Takes a prop: one already tracked keeps its record, and a full tracker takes none. The prop's
    // transform is marked as tracked either way once it is taken.
    bool TrackProp(int32_t value, cProp* prop);
    const tTrackedProp* FindTrackedProp(const cProp* prop) const;
    int32_t GetTrackedCount() const { return mCount; }

private:
    tTrackedProp mProps[MAX_TRACKED_PROPS];
    int32_t mCount = 0;
};

// The flag follows the weapon's lifetime info, the default one included.

inline const cPropTracker::tTrackedProp* cPropTracker::FindTrackedProp(const cProp* prop) const {
    for (int32_t i = 0; i < mCount; ++i)
        if (mProps[i].mProp == prop) return &mProps[i];
    return nullptr;
}

inline bool cPropTracker::TrackProp(int32_t value, cProp* prop) {
    if (prop == nullptr || FindTrackedProp(prop) != nullptr || mCount >= MAX_TRACKED_PROPS) return false;
    cItemManager* items = cItemManager::Instance();
    const cPlayerWeaponItem* weapon =
        items != nullptr ? AsItem<cPlayerWeaponItem>(items->FindByHash(prop->GetItemNameHash(), nullptr)) : nullptr;
    tTrackedProp& record = mProps[mCount++];
    record = tTrackedProp();
    record.mValue = value;
    record.mProp = prop;
    record.mShortLifetime =
        weapon != nullptr && weapon->GetPropLifetimeInfo().mLifetimeModifier == cPropLifetimeInfoItem::SHORT_LIFETIME;
    if (prop->mTransform != nullptr) prop->mTransform->mFlag |= PROP_FLAG_TRACKED;
    return true;
}
