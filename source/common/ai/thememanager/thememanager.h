// The theme manager: the themes the players have on, and the bonuses a themed weapon draws from them.
#pragma once

#include <cstdint>

#include "source/common/ai/placeholdermanager.h"
#include "source/common/assets/assetfactoryobjects/item/simpleitems.h"

class cDynamicProp;

class cThemeManager : public cPlaceholderManager {
public:
    static constexpr int32_t MAX_THEMES = 16;

    using cPlaceholderManager::cPlaceholderManager;

    // Lists a theme; false when it is listed already or the list is full.
    bool AddTheme(cThemeItem* theme) {
        if (theme == nullptr || mThemeCount >= MAX_THEMES) return false;
        for (int32_t i = 0; i < mThemeCount; ++i)
            if (mThemes[i] == theme) return false;
        mThemes[mThemeCount++] = theme;
        return true;
    }
    void ClearThemes() { mThemeCount = 0; }
    // A prop's weight as its themes make it, applied again after its durability changed. The themed
    // items (player character) give weights; until then a prop keeps its own.
    void ApplyThemeWeightToProp(cDynamicProp* prop) { (void)prop; }
    int32_t GetThemeCount() const { return mThemeCount; }
    cThemeItem* GetTheme(int32_t index) const { return index >= 0 && index < mThemeCount ? mThemes[index] : nullptr; }

    // The enhanced definition the first listed theme maps this one to, or null.
    cPortableItem* FindThemeOwner(const cBaseItem* definition) const {
        if (definition == nullptr) return nullptr;
        for (int32_t i = 0; i < mThemeCount; ++i)
            if (cPortableItem* enhanced = mThemes[i]->FindEnhancedDefinition(definition)) return enhanced;
        return nullptr;
    }
    // The largest value of the bonus among the listed themes that include the definition; 0 for none.
    float GetBestBonus(const cBaseItem* definition, float cThemeItem::*bonus) const {
        float best = 0.0f;
        if (definition == nullptr) return best;
        for (int32_t i = 0; i < mThemeCount; ++i)
            if (mThemes[i]->Includes(definition) && mThemes[i]->*bonus > best) best = mThemes[i]->*bonus;
        return best;
    }
    // The bonus of the first listed theme whose value is above 0; 0 for none.
    float GetFirstPositiveBonus(float cThemeItem::*bonus) const {
        for (int32_t i = 0; i < mThemeCount; ++i)
            if (mThemes[i]->*bonus > 0.0f) return mThemes[i]->*bonus;
        return 0.0f;
    }
    // Unlike the other bonuses, the delimb chance is that of the last listed theme that includes the
    // definition with a value above 0.
    float GetDelimbBonus(const cBaseItem* definition) const {
        float bonus = 0.0f;
        if (definition == nullptr) return bonus;
        for (int32_t i = 0; i < mThemeCount; ++i)
            if (mThemes[i]->Includes(definition) && mThemes[i]->mIncreasedChanceToDelimbZombie > 0.0f)
                bonus = mThemes[i]->mIncreasedChanceToDelimbZombie;
        return bonus;
    }

private:
    cThemeItem* mThemes[MAX_THEMES] = {};
    int32_t mThemeCount = 0;
};
