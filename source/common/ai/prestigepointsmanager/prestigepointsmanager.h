// The prestige points manager: the players' prestige.
#pragma once

#include <cstdint>

#include "library/systemlib/common/math.h"
#include "source/common/ai/placeholdermanager.h"

class cAssetFactoryObject;
class cDynamicProp;
struct tBulletHitRecord;

// The prestige-point rules an item's attached object carries: four rules as six arrays of four.
struct tPrestigeRule {
    static constexpr int32_t NUM_RULES = 4;
    static constexpr int32_t ANY = -1;  // a filter that matches any value
    int32_t mSecondFilter[NUM_RULES] = {ANY, ANY, ANY, ANY};
    int32_t mFirstFilter[NUM_RULES] = {ANY, ANY, ANY, ANY};
    int32_t mThirdFilter[NUM_RULES] = {ANY, ANY, ANY, ANY};
    int32_t mEventKey[NUM_RULES] = {};
    int32_t mPoints[NUM_RULES] = {};
    float mMultipliers[NUM_RULES] = {1.0f, 1.0f, 1.0f, 1.0f};

    // The points of the best rule for the event key whose three filters pass the values: more points
    // than any earlier rule (a tie keeps the earlier; 0 or fewer never win). The winner's multiplier
    // is written out; with no winner the result is 0 and the multiplier is left as it was.
    int32_t Match(int32_t eventKey, float* outMultiplier, int32_t first, int32_t second, int32_t third) const {
        auto passes = [](int32_t filter, int32_t value) { return filter == ANY || filter == value; };
        int32_t best = 0;
        int32_t winner = -1;
        for (int32_t n = 0; n < NUM_RULES; ++n) {
            if (mEventKey[n] != eventKey || !passes(mFirstFilter[n], first) || !passes(mSecondFilter[n], second) ||
                !passes(mThirdFilter[n], third))
                continue;
            if (mPoints[n] <= best) continue;
            best = mPoints[n];
            winner = n;
        }
        if (winner >= 0 && outMultiplier != nullptr) *outMultiplier = mMultipliers[winner];
        return best;
    }
};

// The first prestige rules among the definition's children (first child, then each next sibling);
// null for no definition or when no child carries any.
const tPrestigeRule* FindChildPrestigeRule(const cAssetFactoryObject* record);

// Points awarded per item, keyed by item id, with their sum.
struct tPrestigeTally {
    static constexpr int32_t MAX_ENTRIES = 16;
    struct tEntry {
        int32_t mKey = -1;
        int32_t mCount = 0;
    };
    tEntry mEntries[MAX_ENTRIES];
    int32_t mNumEntries = 0;
    int32_t mTotal = 0;

    // Adds to the entry of the key and to the total; a key with no entry adds nothing.
    void Add(int32_t key, int32_t amount) {
        for (int32_t n = 0; n < mNumEntries && n < MAX_ENTRIES; ++n) {
            if (mEntries[n].mKey != key) continue;
            mEntries[n].mCount += amount;
            mTotal += amount;
            return;
        }
    }
};

class cPrestigePointsManager : public cPlaceholderManager {
public:
    using cPlaceholderManager::cPlaceholderManager;

    // The props whose fate the manager follows, each with the two values that depend on it.
    static constexpr int32_t NUM_TRACKED_PROPS = 2;
    struct tTrackedProp {
        const cDynamicProp* mProp = nullptr;
        float mValues[2] = {};
    };
    // A tracked prop thrown about no longer counts for what the manager noted of it.
    static constexpr float SPAR_DUMMY_IMPULSE = 150000.0f;
    // A prop struck by melee: its points (the definitions carry none yet) and, when tracked, forgotten.
    void OnPropStruckByMelee(const cDynamicProp* prop, const COORD3& impact);
    // Points of an award kind at a place, with the player's attribute bonus; the awards are counted.
    void AwardPointsWithAttributeBonus(int32_t kind, const COORD3& position);
    // A mission's reward for the player (0..3); the points' own bookkeeping comes with the prestige
    // points, until then each player's sum is kept.
    void AddMissionPoints(int32_t player, int32_t points) {
        if (player >= 0 && player < 4 && points > 0) mMissionPoints[player] += points;
    }
    int32_t GetMissionPoints(int32_t player) const { return player >= 0 && player < 4 ? mMissionPoints[player] : 0; }
    // A mission's reward paid into this machine's progress record (message 3144), then AV event 31;
    // whether the points were added.
    bool AwardMissionPoints(int32_t amount);
    // A spar dummy struck: its 20th hit pays it, and the dummy then takes portable command 1.
    static constexpr int32_t PAID_SPAR_DUMMY_COMMAND = 1;
    void OnSparDummyStruck(cDynamicProp* prop);
    int32_t mMissionPoints[4] = {};
    int32_t GetMeleeStrikes() const { return mMeleeStrikes; }
    int32_t GetAwardCount(int32_t kind) const { return kind == mLastAwardKind ? mAwards : 0; }
    void ForgetTrackedProp(const cDynamicProp* prop) {
        if (prop == nullptr) return;
        for (tTrackedProp& tracked : mTracked)
            if (tracked.mProp == prop) tracked.mValues[0] = tracked.mValues[1] = 0.0f;
    }
    // A bullet that hits one of the followed props cancels what was noted of it, once a prop is
    // followed; the hit prop is named by instance id in the hit record.
    void OnBulletHitProp(tAIWord shooter, tAIWord hitRecord) override;
    void OnBulletHitDynamicProp(const void* shooter, const tBulletHitRecord* hit);
    // A utility object that starts is followed: it takes the first free place, once; a full pair
    // follows no more. The pointer is only compared, never followed.
    bool TrackProp(const cDynamicProp* prop) {
        if (prop == nullptr) return false;
        mArmed = true;
        for (const tTrackedProp& tracked : mTracked)
            if (tracked.mProp == prop) return true;
        for (tTrackedProp& tracked : mTracked)
            if (tracked.mProp == nullptr) {
                tracked = tTrackedProp();
                tracked.mProp = prop;
                return true;
            }
        return false;
    }
    tTrackedProp mTracked[NUM_TRACKED_PROPS];
    bool mArmed = false;
    int32_t mMeleeStrikes = 0;
    int32_t mLastAwardKind = -1;
    int32_t mAwards = 0;

    // The points value of an item definition: the definitions carry none yet (the missions' prestige
    // tables), so every item is worth nothing until they do.
    static int32_t GetItemPointsValue(const void* itemDefinition) {
        (void)itemDefinition;
        return 0;
    }
};
