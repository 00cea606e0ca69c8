// The item manager's loads, its damage variants and its combo-card bookkeeping.
#include "source/common/assets/itemmanager.h"

#include <cstdio>
#include <cstring>

#include "library/renderlib/common/debugrender.h"
#include "library/systemlib/common/debug.h"
#include "library/systemlib/common/filesystem.h"
#include "library/systemlib/common/hash.h"
#include "source/common/ai/aimanager.h"
#include "source/common/ai/environmentmanager/combostation.h"
#include "source/common/ai/environmentmanager/dynamicprop.h"
#include "source/common/ai/environmentmanager/prop.h"
#include "source/common/ai/missionmanager/missionmanager.h"
#include "source/common/assets/assetfactoryobjects/item/baseitem.h"
#include "source/common/assets/assetfactoryobjects/item/infoitems.h"
#include "source/common/assets/assetfactoryobjects/item/simpleitems.h"
#include "source/common/assets/assetfactoryobjects/item/weapon/playerweaponitem.h"
#include "source/common/assets/gameactors/gameactor.h"
#include "source/common/assets/loadtiming.h"
#include "source/common/core/game.h"
#include "source/common/core/scene.h"

namespace {

// Loads the item definitions from the main file and from added files into one forest, and sets the
// links between definitions. While a file parses, items enter themselves through AddDamageVariant
// and AddComboLink, which store only names and pointers. LoadItems then looks the names up by
// hash, sets the links and frees both tables. The tracker keeps one entry per card number and
// answers kills, pickups and finished combinations by going from a prop or a result name to a
// registered card's entry. A card must therefore be registered before its tallies can move.
constexpr const char* ITEMS_FILE = "data/datafile/items.txt";

// The length is written by hand and has to equal the length of the text, because SuffixLength uses
// it to find where the comparison starts.
struct tVariantSuffix {
    const char* mText;
    int32_t mLength;
};
// Tested in this order: the kind is the index.
constexpr tVariantSuffix VARIANT_SUFFIXES[] = {{"_dmg", 4}, {"_heat", 5}, {"_debris", 7}};

// The bikes that share the one damaged super bike.
constexpr const char* SUPER_BIKE_VARIANT = "SuperBike_dmg";
// AddDamageVariant appends one extra record for each of these names, with the shared damaged bike
// as the variant.
constexpr const char* SUPER_BIKE_BASES[] = {"MercenaryBike", "UltimateFanBike", "M249Bike",      "ChainsawBike",
                                            "BazookaBike",   "RabbitBike",      "WheelchairBike"};
// Taken from the array, so the room check in AddDamageVariant follows when a bike is added; at
// present it is 7.
constexpr int32_t SUPER_BIKE_BASE_COUNT = static_cast<int32_t>(sizeof(SUPER_BIKE_BASES) / sizeof(SUPER_BIKE_BASES[0]));

// The length of the suffix of that kind on the name, or 0.
int32_t SuffixLength(const char* name, int32_t* kind) {
    const int32_t length = static_cast<int32_t>(std::strlen(name));
    // The bound is the number of entries in VARIANT_SUFFIXES and has to grow with that table.
    for (int32_t i = 0; i < 3; ++i) {
        const tVariantSuffix& suffix = VARIANT_SUFFIXES[i];
        // The name must be longer than the suffix, so a bare "_dmg" is no variant. "Bat_dmg" has 7
        // characters: the comparison starts at offset 3, matches, and gives length 4 with kind 0.
        if (length > suffix.mLength && std::strcmp(name + length - suffix.mLength, suffix.mText) == 0) {
            *kind = i;
            return suffix.mLength;
        }
    }
    *kind = -1;
    return 0;
}

}  // namespace

// ---- cComboCardTracker ----

cComboCardTracker::~cComboCardTracker() {
    // The manager's listener list runs through this object, so it has to be unlinked before its
    // memory goes; a later walk of the list would otherwise step into a destroyed tracker.
    if (mManager != nullptr) mManager->ReleaseListener(this);
}

// Drops the card pointers together with the tallies and flags, so cards have to be registered
// again afterwards. The definitions themselves are not deleted.
void cComboCardTracker::Clear() {
    for (tCardEntry& entry : mEntries) entry = tCardEntry();
}

// Can return null when neither a scene nor a game is there, so callers test the result before they
// ask for players or missions.
cScene* cComboCardTracker::GetScene() const {
    if (mScene != nullptr) return mScene;
    if (mManager != nullptr && mManager->GetScene() != nullptr) return mManager->GetScene();
    const cGame* game = cGame::Instance();
    return game != nullptr ? game->GetGameScene() : nullptr;
}

// Goes from the prop's name hash to its definition, then to the definition's combo card, and from
// the card's number to the entry. The hash is handed out before the lookup, so the caller gets it
// even when no card is found.
cComboCardTracker::tCardEntry* cComboCardTracker::FindEntryOfProp(const cProp* prop, uint32_t* definitionHash) {
    if (prop == nullptr || mItems == nullptr) return nullptr;
    const uint32_t hash = prop->GetItemNameHash();
    if (definitionHash != nullptr) *definitionHash = hash;
    cAssetFactoryObject* definition = hash != 0 ? mItems->FindByHash(hash, nullptr) : nullptr;
    const cComboCardItem* card = definition != nullptr ? static_cast<cBaseItem*>(definition)->GetComboCard() : nullptr;
    tCardEntry* entry = card != nullptr ? GetEntry(card->mCardIndexNumber) : nullptr;
    // The entry must hold this very card. If two cards carry the same number, RegisterCard keeps
    // the first, and without this test the second card's weapon would count for the first.
    return entry != nullptr && entry->mCard == card ? entry : nullptr;
}

// A kill by someone other than the local player is ignored, as is one whose weapon is null or
// leads to no registered card.
void cComboCardTracker::OnNotify61(cGameActor* killer, cZombieInfo*, cProp* weapon, cZombieInfo*, tAIWord) {
    const cScene* scene = GetScene();
    if (killer == nullptr || scene == nullptr || killer != scene->GetPlayer(scene->GetLocalUserPlayer())) return;
    if (tCardEntry* entry = FindEntryOfProp(weapon, nullptr)) ++entry->mZombiesKilled;
}

void cComboCardTracker::OnPlayerTookObject(cGameActor* actor, cProp* prop) {
    uint32_t definitionHash = 0;
    tCardEntry* entry = FindEntryOfProp(prop, &definitionHash);
    if (entry == nullptr && actor != nullptr) {
        // A held definition without a card: the one in the actor's other hand may have one.
        const cActorStatusInfo& status = actor->GetStatusInfo();
        // Empty hands and the prop just taken are skipped. The first other prop ends the search
        // whether or not it has a card, and definitionHash then names that prop, so the prologue
        // test below looks at the same definition as the entry.
        for (int32_t slot : {cActorStatusInfo::HOLD_LEFT_HAND, cActorStatusInfo::HOLD_RIGHT_HAND}) {
            const cDynamicProp* other = status.mHoldSlots[slot].Get();
            if (other == nullptr || static_cast<const cProp*>(other) == prop) continue;
            entry = FindEntryOfProp(other, &definitionHash);
            break;
        }
    }
    // An earned card is left as it is. One that was found but not earned passes again and has both
    // flags written anew.
    if (entry == nullptr || entry == &mEntries[UNFINDABLE_CARD] || entry->mEarned) return;
    bool firstFind = true;
    const cScene* scene = GetScene();
    const cAIManager* ai = scene != nullptr ? scene->GetAIManager() : nullptr;
    cMissionManager* missions = ai != nullptr ? ai->GetMissionManager() : nullptr;
    if (actor != nullptr && actor->IsPlayer() && missions != nullptr &&
        missions->GetCurrentModule() == PROLOGUE_STAGE && definitionHash == HashName("SpikedBat")) {
        // The prologue's bat is found without the first-find notice; picking it up moves the story on.
        firstFind = false;
        missions->SendEventToMissions("BatPickedup");
    }
    entry->mFound = true;
    entry->mFirstFind = firstFind;
}

// The notification carries the station as a plain word; it has to hold the address of a cProp,
// since it is turned back into a pointer without a check.
void cComboCardTracker::OnComboStationDone(cGameActor* actor, tAIWord station) {
    OnCombinationFinished(actor, reinterpret_cast<cProp*>(station));
}

// Counts only for the local player. The result name is reached through the station's dynamic prop
// and its extension, and a null at one of these steps ends the call without a count.
void cComboCardTracker::OnCombinationFinished(cGameActor* actor, cProp* station) {
    const cScene* scene = GetScene();
    if (actor == nullptr || station == nullptr || scene == nullptr) return;
    if (actor != scene->GetPlayer(scene->GetLocalUserPlayer())) return;
    cProp* dynamic = station->AsDynamicProp();
    cDynamicPropExtension* extension =
        dynamic != nullptr ? static_cast<cDynamicProp*>(dynamic)->GetExtension() : nullptr;
    const cComboStation* combo = extension != nullptr ? extension->AsComboStation() : nullptr;
    const char* name = combo != nullptr ? combo->GetResultWeaponName() : nullptr;
    if (tCardEntry* entry = name != nullptr ? FindEntryByName(name) : nullptr) ++entry->mTimesCreated;
}

cComboCardTracker::tCardEntry* cComboCardTracker::FindEntryByName(const char* name) {
    if (name == nullptr) return nullptr;
    for (tCardEntry& entry : mEntries) {
        // The downcast is unchecked; it relies on RegisterCard, which fills mCard and accepts only
        // a cComboCardItem.
        const auto* card = static_cast<const cComboCardItem*>(entry.mCard);
        if (card != nullptr && std::strncmp(card->GetResultName(), name, 64) == 0) return &entry;
    }
    return nullptr;
}

// The caller provides all five rows. Text past 127 characters is cut, and on false the rows are
// left unwritten.
bool cComboCardTracker::FormatCard(int32_t index, char lines[5][128]) const {
    if (index < 0 || index >= CARD_COUNT || mEntries[index].mCard == nullptr) return false;
    const tCardEntry& entry = mEntries[index];
    const cComboCardItem* card = static_cast<const cComboCardItem*>(entry.mCard);
    std::snprintf(lines[0], 128, "Card Index: %d, Earned: %d ", index, entry.mEarned ? 1 : 0);
    std::snprintf(lines[1], 128, "Card Name: %s", card->GetName());
    std::snprintf(lines[2], 128, "Item1: %s Item2: %s", card->mWeapon1.GetText(), card->mWeapon2.GetText());
    std::snprintf(lines[3], 128, "Times Created: %d Zombies Killed: %d", entry.mTimesCreated, entry.mZombiesKilled);
    // The description is a text id; without the string tables its number stands for it.
    char description[16];
    std::snprintf(description, sizeof(description), "%d", card->mWeaponDescription);
    std::snprintf(lines[4], 128, "Description: %s", description);
    return true;
}

// The height is tested between cards, not between lines. A card takes 5 lines of 0.018, or 0.09,
// so the eighth card starts at 0.93 and is still drawn whole; the next would start at 1.02 and
// ends the loop.
void cComboCardTracker::DrawCards(int32_t firstCard) const {
    static const float WHITE[4] = {1.0f, 1.0f, 1.0f, 1.0f};
    float y = 0.3f;
    for (int32_t index = firstCard < 0 ? 0 : firstCard; index < CARD_COUNT && y < 1.0f; ++index) {
        char lines[5][128];
        // A number without a card takes up no room on the screen, so the cards shown close up.
        if (!FormatCard(index, lines)) continue;
        for (const char* line : lines) {
            cDebugRender::DrawScreenText(0.05f, y, WHITE, 1.0f, line);
            y += 0.018f;
        }
    }
}

bool cComboCardTracker::RegisterCard(cComboCardItem* card) {
    if (card == nullptr) return false;
    const char* name = card->GetName() != nullptr ? card->GetName() : "";
    const int32_t index = card->mCardIndexNumber;
    // The unsigned comparison catches negative numbers too: -1 becomes 4294967295, which is not
    // below 50.
    if (static_cast<uint32_t>(index) >= static_cast<uint32_t>(CARD_COUNT)) {
        dbLog("Illegal card index %d, card name: %s, it must be between 0 and 49\n", index, name);
        return false;
    }
    tCardEntry& entry = mEntries[index];
    // Tested before the duplicate case, so a card entered twice keeps its tallies and is not
    // reported as its own duplicate.
    if (entry.mCard == card) return true;
    if (entry.mCard != nullptr) {
        const char* holder = entry.mCard->GetName() != nullptr ? entry.mCard->GetName() : "";
        dbLog("Card: %s index %d, duplicated Card: %s already has this index\n", name, index, holder);
        return false;
    }
    entry = tCardEntry();
    entry.mCard = card;
    return true;
}

// ---- cItemManager ----

cItemManager* cItemManager::CreateInstance() {
    if (mInstance != nullptr) {
        dbAssert(mInstance == nullptr && "the item manager exists already");
        return mInstance;
    }
    mInstance = new (MAP_AI, 0, MEM_PERM) cItemManager;
    return mInstance;
}

// Deleting null does nothing, so this may be called when no manager exists.
void cItemManager::DestroyInstance() {
    delete mInstance;
    mInstance = nullptr;
}

// The tracker only stores the pointer it is given here, so it may receive the manager while that
// is still being constructed.
cItemManager::cItemManager(const tAssetClass* classes, int32_t count) : cProtoAssetFactory(classes, count) {
    mComboCardTracker = new (MAP_AI, 0, MEM_PERM) cComboCardTracker(this);
}

cItemManager::~cItemManager() {
    DeleteAll();
    delete[] mDamageVariants;
    delete[] mComboLinks;
    delete mComboCardTracker;
    // Only the manager in place clears the pointer; destroying another one, such as a test's,
    // leaves the current instance reachable.
    if (mInstance == this) mInstance = nullptr;
}

int32_t cItemManager::GetVariantKind(const cAssetFactoryObject* item) {
    const char* name = item != nullptr ? item->GetName() : nullptr;
    if (name == nullptr) return -1;
    int32_t kind = -1;
    SuffixLength(name, &kind);
    return kind;
}

// Does not check the table: the caller must have allocated it and made sure of a free record. The
// length cuts the suffix off, so "Car_dmg" with length 3 is recorded under "Car".
void cItemManager::AppendDamageVariant(const char* baseName, int32_t length, cAssetFactoryObject* variant) {
    tDamageVariant& record = mDamageVariants[mDamageVariantCount++];
    record.mBaseName.Set(baseName, length);
    record.mVariant = variant;
}

// Keeps the base's name instead of looking it up, because the base may stand later in the file
// than its variant.
void cItemManager::AddDamageVariant(cAssetFactoryObject* item) {
    const char* name = item != nullptr ? item->GetName() : nullptr;
    if (name == nullptr) return;
    int32_t kind = -1;
    const int32_t suffix = SuffixLength(name, &kind);
    if (kind < 0) return;
    // Made at the first variant, since ResolveDamageVariants frees the table after it has used it.
    if (mDamageVariants == nullptr) {
        mDamageVariants = new (MAP_TEMP, 0, MEM_TEMP) tDamageVariant[MAX_DAMAGE_VARIANTS];
        if (mDamageVariants == nullptr) return;
    }
    if (mDamageVariantCount >= MAX_DAMAGE_VARIANTS) return;
    AppendDamageVariant(name, static_cast<int32_t>(std::strlen(name)) - suffix, item);
    // The bike's own record is already in, and the seven extra ones go in together or not at all.
    // With 248 records used, 8 are free and the test passes; with 249 used, 7 are free and the
    // extra ones are left out.
    if (std::strcmp(name, SUPER_BIKE_VARIANT) == 0 &&
        MAX_DAMAGE_VARIANTS - mDamageVariantCount >= SUPER_BIKE_BASE_COUNT + 1) {
        for (const char* base : SUPER_BIKE_BASES)
            AppendDamageVariant(base, static_cast<int32_t>(std::strlen(base)), item);
    }
}

// Every object of the item forest is an item definition.
void cItemManager::LinkDamageVariant(cAssetFactoryObject* base, cAssetFactoryObject* variant) {
    // As gives null for a definition of another class, so a link is set only when both sides are
    // physics items.
    cPhysicsItem* baseItem = base != nullptr ? static_cast<cBaseItem*>(base)->As<cPhysicsItem>() : nullptr;
    cPhysicsItem* variantItem = variant != nullptr ? static_cast<cBaseItem*>(variant)->As<cPhysicsItem>() : nullptr;
    if (baseItem != nullptr && variantItem != nullptr) baseItem->SetDamagedVariant(variantItem);
}

// Weapons without an override child are passed over. The listed weapon's own card is not cleared
// here, so the card is shared rather than moved.
void cItemManager::ApplyComboLink(cAssetFactoryObject* weapon) {
    cPlayerWeaponItem* listed = weapon != nullptr ? static_cast<cBaseItem*>(weapon)->As<cPlayerWeaponItem>() : nullptr;
    if (listed == nullptr) return;
    const cOverridePrimaryPropInfoItem* over =
        FindFirstChildOfKind<cOverridePrimaryPropInfoItem>(listed);
    if (over == nullptr) return;
    cAssetFactoryObject* found = FindByHash(HashName(over->mPrimaryPropAssetName.GetText()), nullptr);
    // Only a weapon holds a combo card; a name that finds no weapon takes nothing over.
    cPlayerWeaponItem* heir = found != nullptr ? static_cast<cBaseItem*>(found)->As<cPlayerWeaponItem>() : nullptr;
    if (heir != nullptr) heir->SetComboCard(listed->GetComboCard());
}

// Has to run after the parse, when bases and variants are both in the forest. A base name that
// finds no definition is skipped.
void cItemManager::ResolveDamageVariants() {
    for (int32_t i = 0; i < mDamageVariantCount; ++i) {
        tDamageVariant& record = mDamageVariants[i];
        cAssetFactoryObject* base = FindByHash(HashName(record.mBaseName.GetText()), nullptr);
        if (base != nullptr) LinkDamageVariant(base, record.mVariant);
    }
    delete[] mDamageVariants;
    mDamageVariants = nullptr;
    mDamageVariantCount = 0;
}

// Outside LoadItems the table is null, so weapons from additional files are ignored here; past 50
// entries a weapon is dropped without a message.
void cItemManager::AddComboLink(cAssetFactoryObject* weapon) {
    if (weapon == nullptr || mComboLinks == nullptr || mComboLinkCount >= MAX_COMBO_LINKS) return;
    mComboLinks[mComboLinkCount++] = weapon;
}

bool cItemManager::LoadItems() {
    // The table must exist before the parse starts, because weapons list themselves during it.
    if (mComboLinks == nullptr) {
        mComboLinks = new (MAP_AI, 0, MEM_TEMP) cAssetFactoryObject*[MAX_COMBO_LINKS];
        mComboLinkCount = 0;
    }
    DeleteAll();
    LogLoadTime("[LOAD] <Before Parsing items.txt>");
    const bool parsed = LoadFile(ITEMS_FILE, 0, true, true);
    LogLoadTime("[LOAD] <Parsing items.txt>");
    const bool ret_val = parsed;
    if (!ret_val)
        dbAssertFailed("ret_val && \"You must have a valid item file or we can't reference any stuff in the world\"",
                       __FILE__, __LINE__);
    int32_t cinematic_item_count = 0;
    // Counts over the whole forest just parsed: 274 cinematic items pass, 275 assert.
    CountObjectsOfType(HashName("cCinematicsItem"), mRoot, nullptr, &cinematic_item_count, false);
    if (!(cinematic_item_count < MAX_CINEMATIC_ITEMS + 1))
        dbAssertFailed("cinematic_item_count < 275", __FILE__, __LINE__);
    ResolveDamageVariants();
    // Set after a failed parse as well; whether the file was read is told by the return value.
    mLoaded = true;
    // Runs after the parse because the definition that takes a card over may come later in the
    // file than the weapon that names it.
    for (int32_t i = 0; i < mComboLinkCount; ++i) ApplyComboLink(mComboLinks[i]);
    // Item files loaded later are not listed.
    delete[] mComboLinks;
    mComboLinks = nullptr;
    mComboLinkCount = 0;
    return ret_val;
}

bool cItemManager::LoadAdditionalItemFile(const char* path) {
    bool recorded = false;
    if (path != nullptr && mExtraFileCount < MAX_EXTRA_FILES) {
        // Files are remembered by the hash of the path as passed in, not by their contents.
        const uint32_t hash = HashName(path);
        for (int32_t i = 0; i < mExtraFileCount; ++i)
            if (mExtraFiles[i] == hash) return true;
        mExtraFiles[mExtraFileCount++] = hash;
        recorded = true;
    }
    const bool parsed = LoadFile(path, 0, false, true);
    // A file that could not be read was never loaded: a later call must try it again rather than
    // report it loaded.
    if (!parsed && recorded && !FileExistsOnDisk(path)) --mExtraFileCount;
    return parsed;
}
