// The item family's roots: their properties, Finalise, load distances and throw force, and the
// operations other subsystems call on definitions.
#include "source/common/assets/assetfactoryobjects/item/baseitem.h"

#include <cstdio>
#include <cstring>

#include "library/systemlib/common/debug.h"
#include "source/common/ai/aimanager.h"
#include "source/common/ai/clothingmanager/clothingmanager.h"
#include "source/common/ai/environmentmanager/gameobjectfactory.h"
#include "source/common/ai/environmentmanager/propnametables.h"
#include "source/common/ai/thememanager/thememanager.h"
#include "source/common/assets/assetfactoryobjects/item/item_local.h"
#include "source/common/assets/assetfactoryobjects/item/simpleitems.h"
#include "source/common/assets/contentmanifest.h"
#include "source/common/assets/gameactors/gameactor.h"
#include "source/common/assets/level.h"
#include "source/common/core/config.h"
#include "source/common/core/game.h"
#include "source/common/core/scene.h"
#include "source/common/storage/gamedata.h"
#include "source/common/storage/playerdatatracker.h"

namespace {

// clang-format off
#define GM_ITEM_QUERY_NAME(name) #name,
// Built from the same GM_ITEM_QUERIES list as the eItemQuery enum, so a query's value is also its
// index here; adding or moving an entry in that list keeps both in step.
constexpr const char* ITEM_QUERY_NAMES[ITEM_QUERY_COUNT] = {GM_ITEM_QUERIES(GM_ITEM_QUERY_NAME)};
#undef GM_ITEM_QUERY_NAME
// clang-format on

constexpr const char* HANDLING_STYLE_NAMES[cPortableItem::NUM_HANDLING_STYLES] = {
    "1-HAND", "2-HAND", "SMALL BOX", "FIREARM", "HEAD", "LARGE BOX", "MECHANICAL"};

// Also sizes the stack buffers below, which add one byte for the terminator.
constexpr int32_t MAX_PATH_LENGTH = 63;  // the longest text a name string holds

// The outfit whose wearer throws harder.
constexpr int32_t THROWING_OUTFIT = 10;
// Added to the force as a flat amount, not as a percentage.
constexpr float THROWING_OUTFIT_BONUS = 10.0f;

// Without a level the scale is 1, so load distances stay as the data gives them.
float LoadDistanceScale() {
    const cLevel* level = cLevel::Instance();
    return level != nullptr ? level->GetLoadDistanceScale() : 1.0f;
}

}  // namespace

// ITEM_QUERY_NONE (-1) and anything past the last query read as an empty name, never null.
const char* GetItemQueryName(eItemQuery query) {
    return query >= 0 && query < ITEM_QUERY_COUNT ? ITEM_QUERY_NAMES[query] : "";
}

// ---- Pooled strings ----

const char* PooledText(const cStringName* name) { return name != nullptr ? name->GetText() : ""; }

// Strings belong to the factory's pool, so they go back through it; when the factory is gone, the
// slot is just cleared. A null slot is accepted, which lets callers release without checking.
void ReleasePooledString(cStringName** name) {
    if (name == nullptr || *name == nullptr) return;
    if (cGameObjectFactory* factory = cGameObjectFactory::Instance())
        factory->ReleaseStringName(name);
    else
        *name = nullptr;
}

void RenewPooledString(cStringName** name) {
    if (name == nullptr) return;
    char kept[MAX_PATH_LENGTH + 1] = "";
    if (*name != nullptr) {
        // The text has to be copied out before the release, because afterwards the old string
        // belongs to the pool again.
        SafeStrCopy(kept, (*name)->GetText(), sizeof(kept));
        ReleasePooledString(name);
    }
    // With no factory the slot ends up null and the kept text is dropped; PooledText then reads it
    // as empty.
    cGameObjectFactory* factory = cGameObjectFactory::Instance();
    *name = factory != nullptr ? factory->AllocateStringName() : nullptr;
    if (*name != nullptr && kept[0] != '\0') (*name)->Set(kept);
}

void ReleasePooledStringIfEmpty(cStringName** name) {
    if (name != nullptr && *name != nullptr && (*name)->GetLength() == 0) ReleasePooledString(name);
}

// The format must take exactly one string argument. Whenever the buffer is usable, a false return
// leaves it holding an empty string, so no partial path reaches the caller.
bool FormatItemPath(char* out, int32_t size, const char* format, const char* name) {
    if (out == nullptr || size <= 0) return false;
    out[0] = '\0';
    if (!IsRelativeGamePath(name)) {
        dbLog("[LOAD] refused item path name \"%s\"\n", name != nullptr ? name : "");
        return false;
    }
    const int written = std::snprintf(out, static_cast<size_t>(size), format, name);
    // snprintf returns the length the full text needs, so a result equal to size already means
    // truncation. The name-string limit applies even to larger buffers. For example,
    // "data/models/weapons/" takes 20 characters, so a 43-character name just fits at 63 and a
    // 44-character one is refused.
    if (written < 0 || written >= size || written > MAX_PATH_LENGTH) {
        dbLog("[LOAD] item path for \"%s\" is too long\n", name);
        out[0] = '\0';
        return false;
    }
    return true;
}

// ---- cPhysicsItem ----

cPhysicsItem::~cPhysicsItem() {
    ReleasePooledString(&mMergedFilename);
    ReleasePooledString(&mIconFilename);
    ReleasePooledString(&mAudioItemName);
    ReleasePooledString(&mAudioFilename);
}

// The four pooled slots are refilled before the declared properties are visited, since
// DeclareProperties hands those slots to the visitor and Finalise may have left some null. Text
// already held survives the renewal.
void cPhysicsItem::RegisterProperties() {
    RenewPooledString(&mMergedFilename);
    RenewPooledString(&mIconFilename);
    RenewPooledString(&mAudioItemName);
    RenewPooledString(&mAudioFilename);
    RegisterDeclaredProperties(*this);
}

bool cPhysicsItem::Finalise() {
    // Only an empty AssetFilename gets a path derived from the name: a definition called "Bat"
    // gets "data/models/weapons/Bat". If the path is refused, the filename stays empty and
    // Finalise carries on.
    if (mAssetFilename.GetLength() == 0) {
        char path[MAX_PATH_LENGTH + 1];
        if (FormatItemPath(path, sizeof(path), "data/models/weapons/%s", GetName())) mAssetFilename.Set(path);
    }
    // Unused strings go back to the pool here, so from now on these four pointers can be null and
    // should be read through PooledText.
    ReleasePooledStringIfEmpty(&mMergedFilename);
    ReleasePooledStringIfEmpty(&mIconFilename);
    ReleasePooledStringIfEmpty(&mAudioItemName);
    ReleasePooledStringIfEmpty(&mAudioFilename);
    // Reset first, so that finalising again cannot keep a pointer to an earlier child. The first
    // matching child wins and later ones are ignored.
    mAlternateTextureInfo = nullptr;
    for (cAssetFactoryObject* child = GetFirstChild(); child != nullptr; child = child->GetNextSibling()) {
        if (child->GetType() == cAlternateTextureInfoItem::TYPE) {
            mAlternateTextureInfo = static_cast<cAlternateTextureInfoItem*>(child);
            mAlternateTextureInfo->MatchDamagedTexture(*this);
            break;
        }
    }
    // A definition named with a damage suffix is the damaged variant of the one named without it.
    if (cItemManager::GetVariantKind(this) >= 0 && cItemManager::Instance() != nullptr)
        cItemManager::Instance()->AddDamageVariant(this);
    return true;
}

float cPhysicsItem::GetScaledLoadDistance(float fallback) const {
    // A LoadDistance of 0 means not given. At a level scale of 2, an unset distance gives 25 * 2 =
    // 50 and a given 40 gives 80.
    return (mLoadDistance != 0.0f ? mLoadDistance : fallback) * LoadDistanceScale();
}

float cPhysicsItem::GetLoadDistance() const { return GetScaledLoadDistance(); }

int32_t cPhysicsItem::GetTextureSubType() const {
    return mAlternateTextureInfo != nullptr ? mAlternateTextureInfo->GetTextureSubType() : 0;
}

const char* cPhysicsItem::GetAlternateTextureName(int32_t n) const {
    // Callers count from 1 while the info item counts from 0: 1 maps to texture 0, 9 to texture 8,
    // and 0 or 10 gives null.
    if (mAlternateTextureInfo == nullptr || n < 1 || n > NUM_ALTERNATE_TEXTURES) return nullptr;
    return mAlternateTextureInfo->GetTextureName(n - 1);
}

// ---- cPortableItem ----

const char* cPortableItem::GetHandlingStyleName(int32_t style) {
    return style >= 0 && style < NUM_HANDLING_STYLES ? HANDLING_STYLE_NAMES[style] : "*** INVALID! ***";
}

bool cPortableItem::Finalise() {
    // A zero or negative scale from the data falls back to 1, before the base class finalises.
    if (mPropScaleMultiplier <= 0.0f) mPropScaleMultiplier = 1.0f;
    if (gConfig.print_handling_styles) dbLog("%s: %s\n", GetName(), GetHandlingStyleName(mHandlingStyle));
    return cPhysicsItem::Finalise();
}

// ---- cWeaponItem ----

float cWeaponItem::GetLoadDistance() const {
    // Unlike other physics items, a given distance ignores the level: at scale 2 a given 40 stays
    // 40, while an unset one becomes 50.
    return mLoadDistance != 0.0f ? mLoadDistance : DEFAULT_LOAD_DISTANCE * LoadDistanceScale();
}

// ---- Operations on definitions ----

bool IsItemOfKind(const cAssetFactoryObject* definition, int32_t index) {
    // Compares the definition's name, not its class, so two definitions of one class can differ
    // here.
    return definition != nullptr && IsItemNameOfKind(definition->GetNameHash(), index);
}

bool IsMoneyItem(const cBaseItem* definition) { return definition != nullptr && definition->As<cMoneyItem>(); }
// Any non-null answer counts, including another object returned by a class that overrides
// AnswerQuery. The similar tests below work the same way.
bool IsFirearmItem(const cBaseItem* definition) {
    return definition != nullptr && definition->AnswerQuery(ITEM_QUERY_FIREARM) != nullptr;
}
bool IsPokerTableItem(const cBaseItem* definition) {
    return definition != nullptr && definition->AnswerQuery(ITEM_QUERY_POKER_TABLE) != nullptr;
}
bool IsDoorItem(const cBaseItem* definition) {
    return definition != nullptr && definition->AnswerQuery(ITEM_QUERY_DOOR) != nullptr;
}
bool IsSprayItem(const cBaseItem* definition) {
    return definition != nullptr && definition->AnswerQuery(ITEM_QUERY_SPRAY) != nullptr;
}
bool IsProjectileLauncherItem(const cBaseItem* definition) {
    return definition != nullptr && definition->AnswerQuery(ITEM_QUERY_PROJECTILE_LAUNCHER) != nullptr;
}
bool IsKeyItem(const cBaseItem* definition) { return definition != nullptr && definition->As<cKeyItem>(); }

COORD3 GetThrowSpin(const cPortableItem& definition) { return definition.mThrowSpin; }

float GetThrowForce(const cPortableItem& definition, const cGameActor* thrower) {
    const float force = definition.mThrowForce;
    // A null thrower, a non-player or a remote player gets the plain ThrowForce.
    if (!itemlocal::IsLocalPlayer(thrower)) return force;
    const cThemeManager* themes = itemlocal::ThemeManager();
    const float bonus =
        themes != nullptr ? themes->GetBestBonus(&definition, &cThemeItem::mIncreasedThrowForcePercentage) : 0.0f;
    const float outfit = itemlocal::IsWearingOutfit(thrower, THROWING_OUTFIT) ? THROWING_OUTFIT_BONUS : 0.0f;
    const cPlayerDataTracker* tracker = itemlocal::PlayerDataTracker();
    const float level = tracker != nullptr ? tracker->GetThrowingProgressionFactor() : 0.0f;
    // Theme bonus and progression each scale the base force, so they add up rather than compound.
    // With force 10, bonus 0.2, the outfit worn and a progression factor of 1: 12 + 10 + 7.5 =
    // 29.5.
    return force * (1.0f + bonus) + outfit + level * (0.75f * force);
}

// Matches on the reported type hash instead of a type query; a null definition simply has no
// children to search.
cBaseItem* FindInfoExtensionChild(const cAssetFactoryObject* definition) {
    for (cAssetFactoryObject* child = definition != nullptr ? definition->GetFirstChild() : nullptr; child != nullptr;
         child = child->GetNextSibling())
        if (child->GetType() == HashName("cWeaponInfoExtensionItem")) return static_cast<cBaseItem*>(child);
    return nullptr;
}

// ---- What the definitions ask of the game ----

namespace itemlocal {

cScene* GameScene() {
    const cGame* game = cGame::Instance();
    return game != nullptr ? game->GetGameScene() : nullptr;
}

// Each link of the chain from game to scene to AI manager may be absent, so callers must handle
// null.
cThemeManager* ThemeManager() {
    const cScene* scene = GameScene();
    const cAIManager* ai = scene != nullptr ? scene->GetAIManager() : nullptr;
    return ai != nullptr ? ai->GetThemeManager() : nullptr;
}

const cPlayerDataTracker* PlayerDataTracker() {
    const cGameData* data = cGameData::Instance();
    return data != nullptr ? data->GetTracker() : nullptr;
}

bool IsLocalPlayer(const cGameActor* actor) {
    if (actor == nullptr || !actor->IsPlayer()) return false;
    // In a network game every player but this machine's is the actor of a remote player.
    const cScene* scene = GameScene();
    // With no scene to name the local player, any player actor counts as local.
    return scene == nullptr || actor->mIndex == scene->GetLocalUserPlayer();
}

bool IsWearingOutfit(const cGameActor* actor, int32_t outfit) {
    // Uses the actor's own scene rather than GameScene, so the answer comes from the clothing
    // manager of the scene the actor is in.
    const cScene* scene = actor != nullptr ? actor->GetGameScene() : nullptr;
    cAIManager* ai = scene != nullptr ? scene->GetAIManager() : nullptr;
    const auto* clothing =
        ai != nullptr ? static_cast<const cClothingManager*>(ai->GetMember(AI_MEMBER_CLOTHING_MANAGER)) : nullptr;
    return clothing != nullptr && clothing->IsWearingOutfit(actor, outfit);
}

bool IsComboCardColoured(int32_t cardIndex) {
    const cPlayerDataTracker* tracker = PlayerDataTracker();
    // Only state 1 counts; any other state, or no tracker, gives false.
    return tracker != nullptr && tracker->GetComboCardState(cardIndex) == 1;
}

}  // namespace itemlocal
