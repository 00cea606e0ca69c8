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
        tAIWord mValue = 0;  // the thrower of a thrown prop
        cProp* mProp = nullptr;
        float mTime = 0.0f;
        // A weapon whose stay ends soon after it comes out of a zombie.
        bool mShortLifetime = false;
    };

    using cPlaceholderManager::cPlaceholderManager;

    void Init() override {
        for (tTrackedProp& record : mProps) record = tTrackedProp();
        mCount = 0;
    }
    // The time each prop has been tracked.
    void Update(float dt) override {
        for (int32_t i = 0; i < mCount; ++i) mProps[i].mTime += dt;
    }
    // A prop that is removed or destroyed is tracked no longer.
    void OnNotify46(cProp* prop) override { StopTracking(prop); }
    void OnNotify47(cProp* prop) override { StopTracking(prop); }
    // A thrown prop with a thrower is tracked with the thrower as its value.
    void OnPropThrown(tAIWord thrower, tAIWord prop) override {
        if (thrower != 0) TrackProp(thrower, reinterpret_cast<cProp*>(prop));
    }
    void OnLevelTransitionFinishing() override { Init(); }
    bool TrackPropNoValue(cProp* prop) { return TrackProp(0, prop); }
    // The record goes; the records after it move up, so the order of tracking is kept.
    void StopTracking(const cProp* prop) {
        for (int32_t i = 0; i < mCount; ++i) {
            if (mProps[i].mProp != prop) continue;
            for (int32_t j = i + 1; j < mCount; ++j) mProps[j - 1] = mProps[j];
            mProps[--mCount] = tTrackedProp();
            return;
        }
    }

    // Takes a prop: one already tracked keeps its record, and a full tracker takes none. The prop's
    // transform is marked as tracked either way once it is taken.
    bool TrackProp(tAIWord value, cProp* prop);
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

inline bool cPropTracker::TrackProp(tAIWord value, cProp* prop) {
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
