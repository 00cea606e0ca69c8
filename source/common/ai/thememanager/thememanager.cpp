// The theme manager: collecting the themes, putting on those the local player's clothing matches, the
// bonus queries, the wear of themed props and the debug text.
#include "source/common/ai/thememanager/thememanager.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "library/renderlib/common/debugrender.h"
#include "library/systemlib/common/debug.h"
#include "library/systemlib/common/textscan.h"
#include "source/common/ai/aimanager.h"
#include "source/common/ai/clothingmanager/clothingmanager.h"
#include "source/common/ai/environmentmanager/dynamicprop.h"
#include "source/common/assets/assetfactoryobjects/item/baseitem.h"
#include "source/common/assets/gameactors/gameactor.h"
#include "source/common/assets/itemmanager.h"
#include "source/common/core/config.h"
#include "source/common/core/scene.h"
#include "source/common/storage/gamedata.h"
#include "source/common/storage/playerdatatracker.h"

namespace {

// The clothing manager names a worn part by its prefix and suffix.
constexpr const char* PART_PREFIXES[cThemeManager::NUM_CLOTHING_PARTS] = {"headwear_", "head_", "facewear_", "chest_",
                                                                          "hands_",    "leg_",  "feet_"};

}  // namespace

// Clears the shared pointer only if it still names this manager: another one that collected its
// themes later has taken it over and must stay reachable.
cThemeManager::~cThemeManager() {
    if (sInstance == this) sInstance = nullptr;
}

// Forgets the themes without deleting them, since the lists only point at items of the forest.
// With mSource null, IsStale answers false, so the manager stays empty until themes are collected
// again.
void cThemeManager::Init() {
    std::fill(std::begin(mLoaded), std::end(mLoaded), nullptr);
    std::fill(std::begin(mActive), std::end(mActive), nullptr);
    mLoadedCount = 0;
    mActiveCount = 0;
    mRecompute = true;
    mSource = nullptr;
    mSourceGeneration = 0;
    mSourceIsItemManager = false;
}

// Tells whether the theme pointers may no longer be used: the item manager was replaced, or the
// same source has a new generation since the collecting. Without a source there is nothing to go
// stale.
bool cThemeManager::IsStale() const {
    if (mSource == nullptr) return false;
    // An item manager that was replaced is not read: it may be freed.
    if (mSourceIsItemManager && cItemManager::Instance() != mSource) return true;
    // A source that is not the item manager is read here without any check, so it has to live as
    // long as this manager refers to it.
    return mSource->GetGeneration() != mSourceGeneration;
}

// ---- Collecting ----

void cThemeManager::CollectThemeItems() {
    if (cItemManager* items = cItemManager::Instance()) {
        CollectThemeItems(*items);
        return;
    }
    // No definitions: no themes, rather than those of a forest that may be gone.
    Init();
    // Still registered as the instance, so callers find a manager with no themes rather than none
    // at all.
    sInstance = this;
}

// Rebuilds the loaded list from the given forest and remembers the forest's generation, against
// which IsStale later compares. The active list stays empty until the clothing is looked at again.
void cThemeManager::CollectThemeItems(cProtoAssetFactory& items) {
    std::fill(std::begin(mLoaded), std::end(mLoaded), nullptr);
    mLoadedCount = 0;
    // The active list points into the loaded one: it is rebuilt from the new list at the next update.
    std::fill(std::begin(mActive), std::end(mActive), nullptr);
    mActiveCount = 0;
    // The result is null or an array ending in a null entry. The array is ours to delete, the
    // items in it are not.
    if (cAssetFactoryObject** found = items.CollectObjectsOfType(cThemeItem::TYPE, 0, nullptr)) {
        int32_t total = 0;
        // Counting goes on after the list is full so that the log can give the real total.
        for (; found[total] != nullptr; ++total)
            if (mLoadedCount < MAX_THEMES) mLoaded[mLoadedCount++] = static_cast<cThemeItem*>(found[total]);
        delete[] found;
        if (total > MAX_THEMES) dbLog("cThemeManager: %d themes, the first %d kept\n", total, MAX_THEMES);
    }
    for (int32_t i = 0; i < mLoadedCount; ++i) {
        cThemeItem* theme = mLoaded[i];
        theme->CollectMembers(items);
        theme->CollectClothingDispensers(items);
        if (theme->mClothingPartName.GetText()[0] == '\0')
            dbLog("cThemeManager: theme %s has no ClothingPartName: no clothing puts it on\n", theme->GetName());
    }
    mSource = &items;
    mSourceGeneration = items.GetGeneration();
    // IsStale compares the source with the current item manager only when this is set. Otherwise a
    // collection from any other forest would look replaced at once.
    mSourceIsItemManager = &items == cItemManager::Instance();
    mRecompute = true;
    sInstance = this;
}

// Adds a theme at the end of the active list. It returns false for a null theme, a full list or a
// theme already on, so no theme's bonus can count twice in the sums.
bool cThemeManager::ActivateTheme(cThemeItem* theme) {
    if (IsStale()) Init();
    if (theme == nullptr || mActiveCount >= MAX_ACTIVE_THEMES || IsActive(theme)) return false;
    mActive[mActiveCount++] = theme;
    return true;
}

// Drops the loaded themes and the source too, not just the active ones: updates put nothing on
// until the themes are collected again.
void cThemeManager::ClearThemes() { Init(); }

bool cThemeManager::IsActive(const cThemeItem* theme) const {
    for (int32_t i = 0; i < mActiveCount; ++i)
        if (mActive[i] == theme) return true;
    return false;
}

// ---- Active themes ----

void cThemeManager::RecomputeActiveThemes(const char* const (&suffixes)[NUM_CLOTHING_PARTS]) {
    // Has to come before the loop: ActivateTheme calls Init on stale data, which would empty
    // mLoaded while it is being walked.
    if (IsStale()) CollectThemeItems();
    std::fill(std::begin(mActive), std::end(mActive), nullptr);
    mActiveCount = 0;
    mRecompute = true;
    // Active themes end up in the order they were loaded. The queries that take the first or last
    // match depend on that order.
    for (int32_t i = 0; i < mLoadedCount; ++i) {
        const char* name = mLoaded[i]->mClothingPartName.GetText();
        const size_t length = std::strlen(name);
        // Over a length of 0 every suffix would match: an empty name puts the theme on for no outfit.
        if (length == 0) continue;
        for (const char* suffix : suffixes) {
            // Only the theme name's length is compared, so the name may be just the start of the
            // suffix: "abc" matches "abc_02", while "abc_02" does not match "abc".
            if (suffix == nullptr || std::strncmp(suffix, name, length) != 0) continue;
            ActivateTheme(mLoaded[i]);
            // One matching part is enough to put the theme on, and the other parts need not be
            // looked at.
            break;
        }
    }
    mRecompute = false;
}

const cGameActor* cThemeManager::GetLocalPlayerActor() const {
    const cScene* scene = GetScene();
    return scene != nullptr ? scene->GetPlayer(scene->GetLocalUserPlayer()) : nullptr;
}

// Returns an empty string rather than null when nothing is known. The part is used as an index
// into PART_PREFIXES without a check, so it must be from 0 to NUM_CLOTHING_PARTS - 1.
const char* cThemeManager::GetWornSuffix(const cGameActor* player, int32_t part) const {
    // What the clothing manager has put on the player, without the part's prefix; the stored outfit of
    // the player data tracker (which the level start puts on) for a part it names nothing for.
    const cScene* scene = GetScene();
    const cAIManager* ai = scene != nullptr ? scene->GetAIManager() : nullptr;
    const auto* clothing =
        ai != nullptr ? static_cast<const cClothingManager*>(ai->GetMember(AI_MEMBER_CLOTHING_MANAGER)) : nullptr;
    if (clothing != nullptr) {
        const cStringName* name = clothing->GetPartName(clothing->GetPlayerSlotOfActor(player), part);
        const char* text = name != nullptr ? name->GetText() : "";
        if (text[0] != '\0') {
            const size_t prefix = std::strlen(PART_PREFIXES[part]);
            // For the chest part "chest_abc" gives "abc". A name without the expected prefix is
            // returned whole, and so is the stored outfit's name below.
            return std::strncmp(text, PART_PREFIXES[part], prefix) == 0 ? text + prefix : text;
        }
    }
    const cGameData* data = cGameData::Instance();
    const cPlayerDataTracker* tracker = data != nullptr ? data->GetTracker() : nullptr;
    const char* stored = tracker != nullptr ? tracker->GetOutfitPartName(part) : nullptr;
    return stored != nullptr ? stored : "";
}

// Refreshes the themes first, then reads the seven worn parts and rebuilds the active list from
// them, so changed clothing counts from the next update on.
void cThemeManager::Update(float) {
    // The item forest was reloaded without a level restart: the themes are collected from the new one.
    if (IsStale()) CollectThemeItems();
    // Only this machine's player counts: a partner's clothing puts nothing on here.
    const cGameActor* player = GetLocalPlayerActor();
    // With no player, as before one has spawned, the active list is left as it stands.
    if (player == nullptr) return;
    const char* suffixes[NUM_CLOTHING_PARTS];
    for (int32_t part = 0; part < NUM_CLOTHING_PARTS; ++part) suffixes[part] = GetWornSuffix(player, part);
    RecomputeActiveThemes(suffixes);
}

// ---- Queries ----

cPortableItem* cThemeManager::FindThemeOwner(const cBaseItem* definition) const {
    // The answer is the enhanced definition, not the theme that holds it. If several active themes
    // have one, the first in the list wins.
    if (definition == nullptr) return nullptr;
    for (int32_t i = 0; i < GetActiveThemeCount(); ++i)
        if (cPortableItem* enhanced = mActive[i]->FindEnhancedDefinition(definition)) return enhanced;
    return nullptr;
}

// The bonus is chosen by a pointer to member, so one loop serves every float field of a theme.
// Bonuses do not add up: 0.2 and 0.5 give 0.5. The result is never below 0, even if a theme holds
// a negative value.
float cThemeManager::GetBestBonus(const cBaseItem* definition, float cThemeItem::*bonus) const {
    float best = 0.0f;
    if (definition == nullptr) return best;
    for (int32_t i = 0; i < GetActiveThemeCount(); ++i)
        if (mActive[i]->Includes(definition) && mActive[i]->*bonus > best) best = mActive[i]->*bonus;
    return best;
}

// Takes no definition: the first active theme with a positive value decides, whichever items it
// includes.
float cThemeManager::GetFirstPositiveBonus(float cThemeItem::*bonus) const {
    for (int32_t i = 0; i < GetActiveThemeCount(); ++i)
        if (mActive[i]->*bonus > 0.0f) return mActive[i]->*bonus;
    return 0.0f;
}

// Later themes override earlier ones, whatever their size: 0.5 followed by 0.2 gives 0.2, where
// GetBestBonus would give 0.5. A value of 0 or less does not override.
float cThemeManager::GetLastPositiveBonus(const cBaseItem* definition, float cThemeItem::*bonus) const {
    float value = 0.0f;
    if (definition == nullptr) return value;
    for (int32_t i = 0; i < GetActiveThemeCount(); ++i)
        if (mActive[i]->*bonus > 0.0f && mActive[i]->Includes(definition)) value = mActive[i]->*bonus;
    return value;
}

// The first fitting theme above 1 decides, and without one the answer is 1, meaning no change. The
// result is therefore at least 1, which lets ApplyThemeWeightToProp divide by it.
float cThemeManager::GetAmmoMultiplierFor(const cBaseItem* item) const {
    if (item == nullptr) return 1.0f;
    for (int32_t i = 0; i < GetActiveThemeCount(); ++i)
        if (mActive[i]->mIncreasedAmmoMultiplier > 1.0f && mActive[i]->Includes(item))
            return mActive[i]->mIncreasedAmmoMultiplier;
    return 1.0f;
}

bool cThemeManager::HasNoAccuracyLoss(const cBaseItem* item) const {
    if (item == nullptr) return false;
    for (int32_t i = 0; i < GetActiveThemeCount(); ++i)
        if (mActive[i]->mNoAccuracyLostForGuns && mActive[i]->Includes(item)) return true;
    return false;
}

// Answers only for themes that disable the injured state: with other themes on it is still false.
// The debug text shows it as "Injury free?".
bool cThemeManager::AnyThemeActive() const {
    for (int32_t i = 0; i < GetActiveThemeCount(); ++i)
        if (mActive[i]->mDisableInjuredState) return true;
    return false;
}

// True when an active theme makes the player immune to getting sick, and shown as such in the
// debug text.
bool cThemeManager::HasThemeFlag197() const {
    for (int32_t i = 0; i < GetActiveThemeCount(); ++i)
        if (mActive[i]->mImmuneToGettingSick) return true;
    return false;
}

// Adds the field over all active themes, negative values included and without limits. Callers that
// need a fraction clamp the result themselves.
float cThemeManager::Sum(float cThemeItem::*bonus) const {
    float total = 0.0f;
    for (int32_t i = 0; i < GetActiveThemeCount(); ++i) total += mActive[i]->*bonus;
    return total;
}

int32_t cThemeManager::GetExtraBounces() const {
    int32_t total = 0;
    for (int32_t i = 0; i < GetActiveThemeCount(); ++i) total += mActive[i]->mExtraBouncesToTargets;
    return total;
}

// Stacked themes cannot go beyond a full reduction: 0.6 and 0.7 add up to 1.3 and give 1.
float cThemeManager::GetGrappleReduction() const {
    return std::clamp(Sum(&cThemeItem::mReducedChanceOfGrapple), 0.0f, 1.0f);
}

float cThemeManager::GetTotalBonus180() const {
    return std::clamp(Sum(&cThemeItem::mReducedAttractionDistanceOfZombies), 0.0f, 1.0f);
}

// Searches the loaded themes, worn or not, ignoring case. The first match is returned, and null if
// there is none.
cThemeItem* cThemeManager::FindThemeByOutfit(const char* name) const {
    if (name == nullptr) return nullptr;
    for (int32_t i = 0; i < GetLoadedThemeCount(); ++i)
        if (CompareTextNoCase(mLoaded[i]->mOutfitName.GetText(), name, 0) == 0) return mLoaded[i];
    return nullptr;
}

// ---- Prop wear ----

void cThemeManager::ApplyThemeWeightToProp(const cGameActor* actor, cDynamicProp* prop) const {
    (void)actor;
    if (prop == nullptr || gConfig.infinite_prop_durability) return;
    // A prop with no durability left, or one whose state forbids damage, takes no wear.
    if (prop->mDurability <= 0.0f || (prop->mStateBits & cDynamicProp::STATE_NO_DAMAGE) != 0) return;
    // The pick-up record and "UnlimitedDurability" are the physics item's; the kinds that never wear
    // are refused by the prop's own damage rule.
    const cPhysicsItem* physics = prop->mItemDef != nullptr ? prop->mItemDef->As<cPhysicsItem>() : nullptr;
    if (physics == nullptr || physics->mUnlimitedDurability) return;
    // One use costs 1 point of durability, divided by the multiplier of an active theme that
    // includes the prop: with 2 it costs 0.5, so the prop lasts twice as long. Without such a
    // theme the full point is taken.
    prop->ApplyDamage(1.0f / GetAmmoMultiplierFor(prop->mItemDef), nullptr);
}

// ---- Debug text ----

void cThemeManager::DebugText(int32_t, tDebugTextCursor* cursor, float) {
    // Draws nothing unless the debug text is switched on and there is both a cursor and a
    // renderer.
    if (!sDebugText || cursor == nullptr) return;
    cDebugRender* render = GetDebugRender();
    if (render == nullptr) return;
    constexpr float X = 0.7f;
    constexpr float STEP = 0.1f;
    // A local copy: the lines start at the cursor's height, but the cursor itself is not moved on.
    float y = cursor->mY;
    char line[96];
    // Captures y by reference, so each call also moves the next line down by one step.
    auto write = [&](const char* text) {
        render->DrawText(X, y, 1.0f, 1.0f, 1.0f, 1.0f, text, 0.0f, false, 1.0f);
        y += STEP;
    };
    write("-------------------");
    write("Current Loaded Themes :");
    for (int32_t i = 0; i < GetLoadedThemeCount(); ++i) write(mLoaded[i]->GetName());
    write("Current Player Attached Themes :");
    for (int32_t i = 0; i < GetActiveThemeCount(); ++i) write(mActive[i]->GetName());
    write(AnyThemeActive() ? "Injury free? : Yes" : "Injury free? : No");
    write(HasThemeFlag197() ? "Immunity to illness? : Yes" : "Immunity to illness? : No");
    // The same query is asked twice, first for food without alcohol and then with it. Both lines
    // share one buffer, which works because each is drawn before the next is formatted.
    std::snprintf(line, sizeof(line), "Amount Increase from Food (non-alcohol) : %d", GetFoodHealthBonus(false));
    write(line);
    std::snprintf(line, sizeof(line), "Amount Increase from Food (alcohol) : %d", GetFoodHealthBonus(true));
    write(line);
    std::snprintf(line, sizeof(line), "Percentage price decrease : %f", static_cast<double>(SumBonus176()));
    write(line);
}
