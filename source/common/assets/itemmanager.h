// The item family's manager: every item definition of the game, loaded from "items.txt" and from
// item files that downloaded content adds, with the links from items to their damaged variants and
// the tracker of the combo cards.
#pragma once

#include <cstdint>

#include "library/systemlib/common/stringname.h"
#include "source/common/ai/aiinterface.h"
#include "source/common/assets/assetclasses.h"
#include "source/common/assets/assetfactory.h"

class cComboCardItem;
class cScene;
class cItemManager;
class cAIManager;

// The combo cards in card-index order, with how often each card's weapon was made and used, and
// whether the player has found the card.
class cComboCardTracker : public cAIInterface {
public:
    static constexpr int32_t CARD_COUNT = 50;
    // The last card is never found by picking its weapon up.
    static constexpr int32_t UNFINDABLE_CARD = 49;
    // The mission stage of the prologue, where the first bat starts the story.
    static constexpr int32_t PROLOGUE_STAGE = 1;

    struct tCardEntry {
        cAssetFactoryObject* mCard = nullptr;  // the card's definition
        int32_t mZombiesKilled = 0;            // with the card's combination weapon
        int32_t mTimesCreated = 0;             // the first word of the card's creation counter
        bool mEarned = false;
        bool mFound = false;
        bool mFirstFind = false;  // the find is announced as the first
    };

    explicit cComboCardTracker(cItemManager* items = nullptr) : mItems(items) {}
    // Outlived by the scene, the tracker leaves its manager's list.
    ~cComboCardTracker() override;

    void Init() override {}
    void Update(float) override {}
    // A zombie killed by the local player with a card's combination weapon counts for the card.
    void OnNotify61(cGameActor* killer, cZombieInfo* zombie, cProp* weapon, cZombieInfo*, tAIWord) override;
    // Taking hold of a card's weapon finds the card.
    void OnPlayerTookObject(cGameActor* actor, cProp* prop) override;
    // A local actor received a workbench's result: the card of the result's weapon counts a build.
    void OnComboStationDone(cGameActor* actor, tAIWord station) override;
    void OnCombinationFinished(cGameActor* actor, cProp* station);
    // The first entry whose card's result item has the name (compared in its first 64 characters).
    tCardEntry* FindEntryByName(const char* name);
    // The list of cards from the first shown, one line every 0.018 of the screen height from 0.3.
    void DrawCards(int32_t firstCard) const;
    // The five lines of a card's entry; false for an index without a card.
    bool FormatCard(int32_t index, char lines[5][128]) const;

    void Clear();
    // Enters a card under its own number with fresh tallies: a number outside 0 to 49, or one another
    // card holds (that one stays), is logged and the card is not entered. The same card again changes
    // nothing. Logs only while gFinal is off.
    bool RegisterCard(cComboCardItem* card);
    tCardEntry* GetEntry(int32_t index) { return index >= 0 && index < CARD_COUNT ? &mEntries[index] : nullptr; }
    // The scene whose players and missions count; null: the scene of the manager that lists the
    // tracker, else the game's scene.
    void SetScene(cScene* scene) { mScene = scene; }
    // The one AI manager whose listener list holds the tracker (the game scene's), or null. The list
    // is linked through the tracker itself, so it can be in one list only.
    cAIManager* GetManager() const { return mManager; }
    void SetManager(cAIManager* manager) { mManager = manager; }

private:
    // The entry of the combo card of the prop's definition, or null.
    tCardEntry* FindEntryOfProp(const cProp* prop, uint32_t* definitionHash);
    cScene* GetScene() const;

    cItemManager* mItems;
    cScene* mScene = nullptr;
    cAIManager* mManager = nullptr;
    tCardEntry mEntries[CARD_COUNT];
};

class cItemManager : public cProtoAssetFactory {
public:
    static constexpr int32_t MAX_DAMAGE_VARIANTS = 256;
    static constexpr int32_t MAX_EXTRA_FILES = 16;
    static constexpr int32_t MAX_COMBO_LINKS = 50;
    static constexpr int32_t MAX_CINEMATIC_ITEMS = 274;

    struct tDamageVariant {
        cStringName mBaseName;
        cAssetFactoryObject* mVariant = nullptr;
    };

    // The asset manager makes the one item manager and destroys it; making it twice asserts and gives
    // the one there is.
    static cItemManager* CreateInstance();
    static void DestroyInstance();
    static cItemManager* Instance() { return mInstance; }
    // Tests stand their own manager in its place; null puts none there.
    static void SetInstance(cItemManager* items) { mInstance = items; }

    explicit cItemManager(const tAssetClass* classes = ITEM_CLASSES, int32_t count = ITEM_CLASS_COUNT);
    ~cItemManager() override;

    // (Re)loads the family from "data/datafile/items.txt" through the data files.
    bool LoadItems();
    // Adds a further item file from the file system to the forest; true at once for a file loaded
    // before (up to 16 are remembered; past that every call parses again).
    bool LoadAdditionalItemFile(const char* path);
    // Called by an item with a damage suffix while it is finalised.
    void AddDamageVariant(cAssetFactoryObject* item);
    // 0 for "_dmg", 1 for "_heat", 2 for "_debris" after at least one character; otherwise -1.
    static int32_t GetVariantKind(const cAssetFactoryObject* item);
    // Lists a weapon whose override child names the definition that takes over its combo card; only
    // while items.txt loads, and up to 50.
    void AddComboLink(cAssetFactoryObject* weapon);

    bool IsLoaded() const { return mLoaded; }
    cComboCardTracker* GetComboCardTracker() { return mComboCardTracker; }
    int32_t GetDamageVariantCount() const { return mDamageVariantCount; }
    int32_t GetExtraFileCount() const { return mExtraFileCount; }

protected:
    // Stores the variant in the base item's damaged-variant link.
    virtual void LinkDamageVariant(cAssetFactoryObject* base, cAssetFactoryObject* variant);
    // Hands a listed weapon's combo card to the definition its override child names.
    virtual void ApplyComboLink(cAssetFactoryObject* weapon);

private:
    void ResolveDamageVariants();
    void AppendDamageVariant(const char* baseName, int32_t length, cAssetFactoryObject* variant);

    bool mLoaded = false;
    cComboCardTracker* mComboCardTracker = nullptr;
    tDamageVariant* mDamageVariants = nullptr;
    int32_t mDamageVariantCount = 0;
    uint32_t mExtraFiles[MAX_EXTRA_FILES] = {};
    int32_t mExtraFileCount = 0;
    // The temporary combo-link table, alive only while items.txt loads.
    cAssetFactoryObject** mComboLinks = nullptr;
    int32_t mComboLinkCount = 0;

    static inline cItemManager* mInstance = nullptr;
};
