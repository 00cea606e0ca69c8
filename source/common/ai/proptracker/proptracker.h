// The prop tracker: the props the game keeps track of (thrown weapons, props stuck in zombies or
// walls), up to 60 at a time, each with the value it was taken with and the time it has been tracked.
// Each frame it lets go of the props that have come to rest, so they are loose props again.
#pragma once

#include <cstdint>

#include "source/common/ai/environmentmanager/dynamicpropextension.h"
#include "source/common/ai/environmentmanager/prop.h"
#include "source/common/ai/placeholdermanager.h"

class cPropTracker : public cPlaceholderManager {
public:
    static constexpr int32_t MAX_TRACKED_PROPS = 60;
    // The transform flag of a tracked prop.
    static constexpr uint32_t PROP_FLAG_TRACKED = 0x200000;
    // A prop slower than this (squared, units per second) is at rest; a bouncing prop with bounces
    // left only below the lower one.
    static constexpr float REST_SPEED_SQUARED = 9.290529f;
    static constexpr float BOUNCING_REST_SPEED_SQUARED = 0.37162116f;
    // Time at rest, over the frames below the rest speed, before a prop comes loose.
    static constexpr float REST_SECONDS = 0.5f;
    // The hit kind a pending hit is delivered with when its prop leaves the tracker.
    static constexpr int32_t PENDING_HIT_KIND = 0x40000000;

    struct tTrackedProp {
        tAIWord mValue = 0;  // the thrower of a thrown prop
        // Held by handle: a prop destroyed while tracked resolves to none.
        tPropHandle mProp;
        float mTime = 0.0f;
        float mRestTime = 0.0f;
        // The prop was taken while its hit on what it struck was still to be dealt.
        bool mPendingHit = false;
        // A weapon whose stay ends soon after it comes out of a zombie.
        bool mShortLifetime = false;
    };

    using cPlaceholderManager::cPlaceholderManager;

    void Init() override {
        for (tTrackedProp& record : mProps) record = tTrackedProp();
        mCount = 0;
    }
    // The time each prop has been tracked, then the release of those at rest.
    void Update(float dt) override;
    // A prop that is removed or destroyed is tracked no longer.
    void OnNotify46(cProp* prop) override { StopTracking(prop); }
    void OnNotify47(cProp* prop) override { StopTracking(prop); }
    // A thrown prop with a thrower is tracked with the thrower as its value.
    void OnPropThrown(tAIWord thrower, tAIWord prop) override {
        if (thrower != 0) TrackProp(thrower, reinterpret_cast<cProp*>(prop));
    }
    void OnLevelTransitionFinishing() override { Init(); }
    bool TrackPropNoValue(cProp* prop) { return TrackProp(0, prop); }
    // The record goes, its pending hit dealt first; the records after it move up, so the order of
    // tracking is kept. The prop's tracked flag is cleared whether or not it was tracked.
    void StopTracking(cProp* prop);

    // Takes a dynamic prop of an environment manager: one already tracked keeps its record, and a full
    // tracker takes none. The prop's transform is marked as tracked once it is taken.
    bool TrackProp(tAIWord value, cProp* prop, bool pendingHit = false);
    const tTrackedProp* FindTrackedProp(const cProp* prop) const;
    // Whether the prop's transform carries the tracked mark: set while the tracker holds it (stuck in
    // a zombie or a wall, or thrown), cleared when it lets go.
    static bool IsStuck(const cProp* prop) {
        return prop != nullptr && prop->mTransform != nullptr && (prop->mTransform->mFlag & PROP_FLAG_TRACKED) != 0;
    }
    int32_t GetTrackedCount() const { return mCount; }
    // Whether the record's prop may come loose this frame; moves its rest time on, and forgets the
    // pending hit of a prop a portable holder has taken.
    bool ShouldRelease(int32_t index, float dt);

private:
    void EraseRecord(int32_t index);

    tTrackedProp mProps[MAX_TRACKED_PROPS];
    int32_t mCount = 0;
};
