// The theme manager: the themes of the loaded game data, the few that the local player's clothing puts
// on, and the bonuses the other subsystems draw from those.
#pragma once

#include <algorithm>
#include <cstdint>

#include "source/common/ai/placeholdermanager.h"
#include "source/common/assets/assetfactoryobjects/item/simpleitems.h"

class cDynamicProp;
class cGameActor;
class cProtoAssetFactory;

class cThemeManager : public cPlaceholderManager {
public:
    static constexpr int32_t MAX_THEMES = 16;
    static constexpr int32_t MAX_ACTIVE_THEMES = 4;
    static constexpr int32_t NUM_CLOTHING_PARTS = 7;

    explicit cThemeManager(cScene* scene) : cPlaceholderManager(scene) { Init(); }
    ~cThemeManager() override;

    // The one whose themes were collected last; null before any or once it is gone.
    static cThemeManager* Get() { return sInstance; }
    // The debug text's switch (no setting has it).
    static inline bool sDebugText = false;

    void Init() override;
    // Puts on the themes that the local player's clothing matches.
    void Update(float) override;
    void DebugText(int32_t viewKind, tDebugTextCursor* cursor, float step) override;
    // The level restarts: the themes are collected again.
    void OnLevelRestart() override { CollectThemeItems(); }

    // Every theme of the item factory, the first 16 in the factory's order; each gathers its members
    // and clothing dispensers the first time and looks its members' items up again every time.
    void CollectThemeItems();
    void CollectThemeItems(cProtoAssetFactory& items);
    // Puts a loaded or listed theme on until the next update; false when it is on already or four are.
    bool ActivateTheme(cThemeItem* theme);
    void ClearThemes();
    // The active themes from the seven worn suffixes, in part order: a theme is put on at the first
    // suffix that begins with its "ClothingPartName" (an empty one matches nothing).
    void RecomputeActiveThemes(const char* const (&suffixes)[NUM_CLOTHING_PARTS]);
    void RequestRecompute() { mRecompute = true; }
    bool IsRecomputePending() const { return mRecompute; }

    // Once the forest the themes came from has lost objects, the lists read as empty until the next
    // collection (the next update makes it).
    int32_t GetLoadedThemeCount() const { return IsStale() ? 0 : std::min(mLoadedCount, MAX_THEMES); }
    cThemeItem* GetLoadedTheme(int32_t index) const {
        return index >= 0 && index < GetLoadedThemeCount() ? mLoaded[index] : nullptr;
    }
    int32_t GetActiveThemeCount() const { return IsStale() ? 0 : std::min(mActiveCount, MAX_ACTIVE_THEMES); }
    cThemeItem* GetActiveTheme(int32_t index) const {
        return index >= 0 && index < GetActiveThemeCount() ? mActive[index] : nullptr;
    }

    // ---- Queries over the active themes; with none the neutral value ----
    // The enhanced definition of the first active theme with an entry for the definition, or null.
    cPortableItem* FindThemeOwner(const cBaseItem* definition) const;
    // The largest value of the bonus among the active themes that list the definition; 0 for none.
    float GetBestBonus(const cBaseItem* definition, float cThemeItem::*bonus) const;
    float GetThrowDamageBonusFor(const cBaseItem* item) const {
        return GetBestBonus(item, &cThemeItem::mIncreasedThrowDamagePercentage);
    }
    float GetBestBonusFor(const cBaseItem* item) const {
        return GetBestBonus(item, &cThemeItem::mOverallIncreaseAttackDamage);
    }
    float GetHitImpulseBonusFor(const cBaseItem* item) const {
        return GetBestBonus(item, &cThemeItem::mIncreasedHitReactionImpulse);
    }
    // The bonus of the first active theme whose value is above 0; 0 for none.
    float GetFirstPositiveBonus(float cThemeItem::*bonus) const;
    float GetThrowingRate() const { return GetFirstPositiveBonus(&cThemeItem::mIncreasedStackableThrowingRate); }
    // The value of the last active theme that lists the definition with a value above 0; 0 for none.
    float GetLastPositiveBonus(const cBaseItem* definition, float cThemeItem::*bonus) const;
    float GetBonus136For(const cBaseItem* item) const {
        return GetLastPositiveBonus(item, &cThemeItem::mIncreasedBulletDamageToPlayer);
    }
    float GetDelimbBonusFor(const cBaseItem* item) const {
        return GetLastPositiveBonus(item, &cThemeItem::mIncreasedChanceToDelimbZombie);
    }
    // The multiplier of the first active theme above 1 that lists the item; 1 otherwise.
    float GetAmmoMultiplierFor(const cBaseItem* item) const;
    bool HasNoAccuracyLoss(const cBaseItem* item) const;
    // An active theme disables the injured state.
    bool AnyThemeActive() const;
    // An active theme makes the player immune to getting sick.
    bool HasThemeFlag197() const;
    float Sum(float cThemeItem::*bonus) const;
    int32_t GetFoodHealthBonus(bool alcohol) const {
        return static_cast<int32_t>(
            Sum(alcohol ? &cThemeItem::mIncreasedHealthFromAlcohol : &cThemeItem::mIncreasedHealthFromFood));
    }
    float SumBonus176() const { return Sum(&cThemeItem::mDecreasedCostAtPawnShop); }
    int32_t GetExtraBounces() const;
    float GetGamblingBonus() const { return Sum(&cThemeItem::mGamblingPayoutIncrease); }
    float SumBonus140() const { return Sum(&cThemeItem::mDecreaseDamageToPlayerPercent); }
    float GetSpeedBoost() const { return Sum(&cThemeItem::mSpeedBoost); }
    float GetGrappleReduction() const;
    float GetTotalBonus180() const;
    // The first loaded theme whose "OutfitName" is the name, case aside; null for none.
    cThemeItem* FindThemeByOutfit(const char* name) const;

    // Wears the prop an actor's hit or shot used by 1 / the ammo multiplier of its item, unless the
    // prop or its definition is kept from wear.
    void ApplyThemeWeightToProp(const cGameActor* actor, cDynamicProp* prop) const;
    void ApplyThemeWeightToProp(cDynamicProp* prop) const { ApplyThemeWeightToProp(nullptr, prop); }

private:
    bool IsActive(const cThemeItem* theme) const;
    // The themes point into a forest that has destroyed objects since they were collected, or into an
    // item manager that is no longer the one.
    bool IsStale() const;
    const cGameActor* GetLocalPlayerActor() const;
    // The local player's worn suffix of a part ("" for none).
    const char* GetWornSuffix(const cGameActor* player, int32_t part) const;

    cThemeItem* mLoaded[MAX_THEMES] = {};
    bool mRecompute = true;
    int32_t mActiveCount = 0;
    cThemeItem* mActive[MAX_ACTIVE_THEMES] = {};
    int32_t mLoadedCount = 0;
    // Where the lists came from: the factory, its generation then, and whether it was the item manager.
    const cProtoAssetFactory* mSource = nullptr;
    uint32_t mSourceGeneration = 0;
    bool mSourceIsItemManager = false;

    static inline cThemeManager* sInstance = nullptr;
};
