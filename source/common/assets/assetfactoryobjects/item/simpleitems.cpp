// The simple items' Finalise rules, the theme membership and the alternate textures.
#include "source/common/assets/assetfactoryobjects/item/simpleitems.h"

#include <cstddef>
#include <cstdio>
#include <cstring>

#include "library/systemlib/common/filesystem.h"
#include "source/common/ai/environmentmanager/prop.h"
#include "source/common/assets/assetfactoryobjects/item/item_local.h"
#include "source/common/assets/assetfactoryobjects/item/gameobjectitems.h"
#include "source/common/core/scene.h"

// ---- cComboCardItem ----

bool cComboCardItem::Finalise() {
    // The card is handed to the tracker before this call fills in the four hashes, so registration
    // cannot count on them. Without an item manager the card goes unregistered but still gets its
    // hashes.
    if (cItemManager* items = cItemManager::Instance()) items->GetComboCardTracker()->RegisterCard(this);
    mWeapon1Hash = HashName(mWeapon1.GetText());
    mWeapon2Hash = HashName(mWeapon2.GetText());
    mAltItemHash = HashName(mAltItem.GetText());
    mAltItem2Hash = HashName(mAltItem2.GetText());
    return true;
}

bool cComboCardItem::IsColoured() const { return itemlocal::IsComboCardColoured(mCardIndexNumber); }

// Every object of the item forest is an item definition.
const cBaseItem* cComboCardItem::GetResultItem() const { return static_cast<const cBaseItem*>(GetParent()); }

const char* cComboCardItem::GetResultName() const {
    const cBaseItem* result = GetResultItem();
    // Both a card without a parent and a parent without a name end as "", so callers never get
    // null.
    const char* name = result != nullptr ? result->GetName() : nullptr;
    return name != nullptr ? name : "";
}

float GetComboCardPrestigeMultiplier(const cProp* prop) {
    cItemManager* items = cItemManager::Instance();
    const uint32_t hash = prop != nullptr ? prop->GetItemNameHash() : 0;
    // A hash of 0 stands for no name and is not looked up. A null prop, a missing manager and an
    // unknown name all pass null on, which yields a multiplier of 1.
    const cAssetFactoryObject* found = items != nullptr && hash != 0 ? items->FindByHash(hash, nullptr) : nullptr;
    return GetItemPrestigeMultiplier(found != nullptr ? static_cast<const cBaseItem*>(found) : nullptr);
}

float GetItemPrestigeMultiplier(const cBaseItem* item) {
    // A card number outside the player's progress table reads as not coloured: the multiplier is 1.
    const cComboCardItem* card = item != nullptr ? item->GetComboCard() : nullptr;
    return card != nullptr && card->IsColoured() ? card->mPPMultiplier : 1.0f;
}

// ---- Themes ----

bool cEnhancedThemedItem::Finalise() {
    mItemNameHash = HashName(sItemName.GetText());
    mEnhancedItemNameHash = HashName(sEnhancedItemName.GetText());
    // The names are static and shared by all entries, so they must be hashed first and then
    // emptied; otherwise text from this entry could still be there when the next one is loaded.
    sItemName.Set("");
    sEnhancedItemName.Set("");
    return true;
}

void cEnhancedThemedItem::Resolve(cProtoAssetFactory& items) {
    // A name not found keeps what the entry had; the enhanced item is looked for only beside an item.
    cPortableItem* item = AsItem<cPortableItem>(items.FindByHash(mItemNameHash, nullptr));
    if (item == nullptr) return;
    mItem = item;
    if (cPortableItem* enhanced = AsItem<cPortableItem>(items.FindByHash(mEnhancedItemNameHash, nullptr)))
        mEnhancedItem = enhanced;
}

namespace {

// The first objects of T's type below the parent, in tree order, as many as the list holds.
template <typename T, size_t N>
int32_t CollectBelow(cProtoAssetFactory& items, cAssetFactoryObject* parent, T* (&list)[N]) {
    // The query by T::TYPE is what justifies the unchecked cast below. Matches beyond N are
    // dropped silently.
    int32_t count = 0;
    cAssetFactoryObject** found = items.CollectObjectsOfType(T::TYPE, 0, parent);
    if (found == nullptr) return 0;
    for (int32_t i = 0; found[i] != nullptr && count < static_cast<int32_t>(N); ++i)
        list[count++] = static_cast<T*>(found[i]);
    // Frees only the null-terminated array of pointers; the objects stay in the forest, and the
    // list goes on pointing at them.
    delete[] found;
    return count;
}

}  // namespace

void cThemeItem::CollectMembers(cProtoAssetFactory& items) {
    if (!mMembersCollected) {
        // Set even when nothing is found, so entries added below the theme afterwards are not
        // picked up. Resolving stays outside the guard, which lets a later call fill in items that
        // could not be found earlier.
        mMembersCollected = true;
        mMemberCount = CollectBelow(items, this, mMembers);
    }
    for (int32_t i = 0; i < mMemberCount; ++i) mMembers[i]->Resolve(items);
}

void cThemeItem::CollectClothingDispensers(cProtoAssetFactory& items) {
    if (mClothingDispensersCollected) return;
    mClothingDispensersCollected = true;
    mClothingDispenserCount = CollectBelow(items, this, mClothingDispensers);
}

cPortableItem* cThemeItem::FindEnhancedDefinition(const cBaseItem* definition) const {
    if (definition == nullptr) return nullptr;
    // The first member with this ordinary item decides. If its enhanced item is still unresolved
    // the answer is null, even when a later member pairs the same item with one.
    for (int32_t i = 0; i < mMemberCount; ++i)
        if (mMembers[i]->mItem == definition) return mMembers[i]->mEnhancedItem;
    return nullptr;
}

bool cThemeItem::Includes(const cBaseItem* definition) const {
    // Unresolved members hold null pointers, so without this test a null definition would match
    // them and count as part of the theme.
    if (definition == nullptr) return false;
    for (int32_t i = 0; i < mMemberCount; ++i)
        if (mMembers[i]->mItem == definition || mMembers[i]->mEnhancedItem == definition) return true;
    return false;
}

// ---- cAlternateTextureInfoItem ----

cAlternateTextureInfoItem::~cAlternateTextureInfoItem() {
    for (int32_t i = 0; i < NUM_TEXTURES; ++i) {
        ReleasePooledString(&mTextureNames[i]);
        ReleasePooledString(&mIconNames[i]);
    }
}

void cAlternateTextureInfoItem::RegisterProperties() {
    // The strings must be in place before the declaration below, which binds the properties to
    // these slots.
    for (int32_t i = 0; i < NUM_TEXTURES; ++i) {
        RenewPooledString(&mTextureNames[i]);
        RenewPooledString(&mIconNames[i]);
    }
    RegisterDeclaredProperties(*this);
}

bool cAlternateTextureInfoItem::Finalise() {
    // Empty strings go back to the pool first, because the loops after this take a null slot to
    // mean that no texture is named there.
    for (int32_t i = 0; i < NUM_TEXTURES; ++i) {
        ReleasePooledStringIfEmpty(&mTextureNames[i]);
        ReleasePooledStringIfEmpty(&mIconNames[i]);
    }
    for (int32_t i = 0; i < NUM_TEXTURES; ++i) {
        mDamagedVariant[i] = -1;
        if (mTextureNames[i] == nullptr) continue;
        char damaged[80];
        // With "crate" in slot 0 and "crate_dmg" in slot 2, slot 0 gets variant 2. Slot 2 looks
        // for "crate_dmg_dmg" and stays at -1. Among duplicates the lowest slot wins.
        std::snprintf(damaged, sizeof(damaged), "%s_dmg", mTextureNames[i]->GetText());
        for (int32_t j = 0; j < NUM_TEXTURES; ++j) {
            if (mTextureNames[j] != nullptr && std::strcmp(mTextureNames[j]->GetText(), damaged) == 0) {
                mDamagedVariant[i] = j;
                break;
            }
        }
    }
    return true;
}

void cAlternateTextureInfoItem::MatchDamagedTexture(const cPhysicsItem& owner) {
    char damaged[80];
    std::snprintf(damaged, sizeof(damaged), "%s_dmg", owner.mAssetFilename.GetText());
    // Reset before the search so that an owner without a match does not keep the result of an
    // earlier call.
    mDamagedModelTexture = -1;
    for (int32_t i = 0; i < NUM_TEXTURES; ++i) {
        if (mTextureNames[i] != nullptr && std::strcmp(mTextureNames[i]->GetText(), damaged) == 0) {
            mDamagedModelTexture = i;
            return;
        }
    }
}

int32_t cAlternateTextureInfoItem::GetTextureSubType() const {
    if (!mUseRandomTexture) return mDefaultTextureSubType;
    int32_t named = 0;
    for (const cStringName* name : mTextureNames)
        if (name != nullptr) ++named;
    // The extra one in the range gives the base texture a share beside the named ones.
    int32_t draw = RandomInt(named + 1);
    if (draw == 0) return 0;
    // Only named slots count the draw down, since the null test comes first. With slots 0 and 3
    // named, a draw of 2 drops to 1 at slot 0 and to 0 at slot 3, giving subtype 4.
    for (int32_t i = 0; i < NUM_TEXTURES; ++i)
        if (mTextureNames[i] != nullptr && --draw == 0) return i + 1;
    return 0;
}

const char* cAlternateTextureInfoItem::GetAlternateIconName(int32_t subType) const {
    if (subType < 1 || subType > NUM_TEXTURES) return nullptr;
    // Subtypes start at 1 because 0 is the base texture, so subtype 4 reads slot 3.
    const cStringName* icon = mIconNames[subType - 1];
    return icon != nullptr && icon->GetLength() > 0 ? icon->GetText() : nullptr;
}

bool GetItemIconPath(char* out, int32_t size, int32_t textureSubType, const cPhysicsItem* definition) {
    if (out == nullptr || size <= 0) return false;
    // Emptied up front so that a definition without an icon leaves an empty string, not old buffer
    // contents.
    out[0] = '\0';
    const char* icon = definition != nullptr ? definition->GetIconFilename() : "";
    // Also the exit for a null definition, whose icon was set to "" above; the dereference on the
    // next line depends on it.
    if (icon[0] == '\0') return false;
    const cAlternateTextureInfoItem* textures = definition->GetAlternateTextureInfo();
    const char* alternate =
        textureSubType > 0 && textures != nullptr ? textures->GetAlternateIconName(textureSubType) : nullptr;
    if (alternate != nullptr) icon = alternate;
    // Icon names come from the item files: only names inside the icon folder are formed into paths.
    if (FormatItemPath(out, size, "data/frontend/icons/%s.qzt", icon) && cFileSystem::DoesFileExist(out, false))
        return true;
    // Overwrites the folder path left in the buffer when that file does not exist. Success here
    // means only that a path was formed, as this one is not checked on disk.
    return FormatItemPath(out, size, "%s.qzt", icon);
}
