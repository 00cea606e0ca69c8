// The definition families' managers: their class tables, the item manager's loads and damage
// variants, the level managers' files, the battle's spawned lists, the content manifest, the path
// check shared by every reader of names from data, and the breakable table.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "library/systemlib/common/asyncfilesystem.h"
#include "library/systemlib/common/bigfile.h"
#include "library/systemlib/common/datafilemanager.h"
#include "library/systemlib/common/filesystem.h"
#include "library/systemlib/common/thread.h"
#include "library/systemlib/testing/testsupport.h"
#include "source/common/ai/aimanager.h"
#include "source/common/ai/environmentmanager/environmentmanager.h"
#include "source/common/ai/environmentmanager/gameobjectfactory.h"
#include "source/common/ai/environmentmanager/prop.h"
#include "source/common/ai/environmentmanager/triggervolumeprop.h"
#include "source/common/ai/missionmanager/missionmanager.h"
#include "source/common/ai/safehousemanager/safehousemanager.h"
#include "source/common/animation/animationmanager.h"
#include "source/common/assets/assetclasses.h"
#include "source/common/assets/assetfactoryobjects/item/simpleitems.h"
#include "source/common/assets/assetfactoryobjects/item/weapon/playerweaponitem.h"
#include "source/common/assets/assetfactoryobjects/item/weapon/weaponitems.h"
#include "source/common/assets/assetmanager.h"
#include "source/common/assets/assetmanagers.h"
#include "source/common/assets/breakabletable.h"
#include "source/common/assets/contentmanifest.h"
#include "source/common/assets/gameactors/gameactor.h"
#include "source/common/assets/itemmanager.h"
#include "source/common/assets/levelnames.h"
#include "source/common/assets/levelobjectmanagers.h"
#include "source/common/assets/persistentfilecache.h"
#include "source/common/assets/tests/datafolder.h"
#include "source/common/assets/tests/testfamily.h"
#include "source/common/audio/audiomanager.h"
#include "source/common/core/tests/gametestworld.h"

namespace {

using namespace testfamily;
using testsupport::cAssertRecorder;

// ---- Class tables ----

TEST(DefinitionClassTables, HoldEveryFamilyInIndexOrder) {
    // Each row pins a table's size and the name at one index. An index is part of the contract: a
    // class inserted before the last entry changes the count and also moves the last name, as with
    // index 87 of the 88 item classes.
    struct tCase {
        const tAssetClass* mTable;
        int32_t mCount;
        int32_t mExpectedCount;
        int32_t mIndex;
        const char* mName;
    };
    const tCase cases[] = {
        {ITEM_CLASSES, ITEM_CLASS_COUNT, 88, 0, "cGunAttackBehaviour"},
        {ITEM_CLASSES, ITEM_CLASS_COUNT, 88, 22, "cApplianceItem"},
        {ITEM_CLASSES, ITEM_CLASS_COUNT, 88, 62, "cComboCardItem"},
        {ITEM_CLASSES, ITEM_CLASS_COUNT, 88, 87, "cWeaponImpactPoseWarperInfoItem"},
        {WORLD_CLASSES, WORLD_CLASS_COUNT, 11, 0, "cWaypoint"},
        {WORLD_CLASSES, WORLD_CLASS_COUNT, 11, 10, "cBankMachineItem"},
        {LAYOUT_CLASSES, LAYOUT_CLASS_COUNT, 15, 0, "cQuad"},
        {LAYOUT_CLASSES, LAYOUT_CLASS_COUNT, 15, 14, "cDoorPlacement"},
        {MISSION_CLASSES, MISSION_CLASS_COUNT, 78, 0, "cMissionDefinition"},
        {MISSION_CLASSES, MISSION_CLASS_COUNT, 78, 77, "cMissionSurvivorZombification"},
        {CINEMATIC_CLASSES, CINEMATIC_CLASS_COUNT, 55, 0, "cCinematic"},
        {CINEMATIC_CLASSES, CINEMATIC_CLASS_COUNT, 55, 42, "cCineZombieSpawnSpecific"},
        {CINEMATIC_CLASSES, CINEMATIC_CLASS_COUNT, 55, 54, "cCineAnnotation"},
        {CAMERA_CLASSES, CAMERA_CLASS_COUNT, 28, 0, "cStandardCam"},
        {CAMERA_CLASSES, CAMERA_CLASS_COUNT, 28, 27, "cWatchCam"},
        {BATTLE_CLASSES, BATTLE_CLASS_COUNT, 8, 0, "cItemPlacement"},
        {BATTLE_CLASSES, BATTLE_CLASS_COUNT, 8, 7, "cZombieLoadSetEntry"},
    };
    // The size is checked beside the name because a class appended at the end moves no earlier
    // index and shows only in the count.
    for (const tCase& c : cases) {
        EXPECT_EQ(c.mCount, c.mExpectedCount) << c.mName;
        EXPECT_STREQ(c.mTable[c.mIndex].mName, c.mName);
    }
    // The placements are the world and layout classes, creators and all.
    for (int32_t i = 0; i < BATTLE_CLASS_COUNT; ++i) {
        // FindAssetClass gives an index, or -1 when the name is not in the table. The world table
        // is asked first and the layout table only after a miss, so the shared entry is the one
        // whose creator the battle's row must repeat.
        const char* name = BATTLE_CLASSES[i].mName;
        const int32_t world = FindAssetClass(WORLD_CLASSES, WORLD_CLASS_COUNT, name);
        const tAssetClass& shared = world >= 0
                                        ? WORLD_CLASSES[world]
                                        : LAYOUT_CLASSES[FindAssetClass(LAYOUT_CLASSES, LAYOUT_CLASS_COUNT, name)];
        // The creators are compared as function pointers, so a battle row that kept the right name
        // but made its object through a function of its own would fail here.
        EXPECT_EQ(BATTLE_CLASSES[i].mCreator, shared.mCreator) << name;
    }
    // "cQuad" heads the layout table, so a search of the world table has to miss. The loop above
    // relies on this -1 to turn to the layout classes.
    EXPECT_EQ(FindAssetClass(WORLD_CLASSES, WORLD_CLASS_COUNT, "cQuad"), -1);
}

// Naming a class that cannot be made fails the whole parse instead of skipping one object. The
// recorder is cleared at both ends, so asserts from before do not mix with this parse, and any the
// failed parse raises are not counted by a later test.
TEST(DefinitionClassTables, AFileNamingAClassNotBuiltFailsItsParse) {
    cFamilyFixture family;
    cAssertRecorder::Clear();
    // Every mission and cinematic class is built now; one item class is not yet.
    cProtoAssetFactory items(ITEM_CLASSES, ITEM_CLASS_COUNT);
    const char* text = "cSurvivorBehaviourItem Wander1 { }\n";
    const char* cursor = text;
    EXPECT_FALSE(items.ParseFile(text, &cursor, nullptr, 0, "items_test.txt"));
    // A failed parse leaves no half-read object in the forest.
    EXPECT_EQ(items.GetRoot(), nullptr);
    cAssertRecorder::Clear();
}

// ---- Level data files ----

TEST(LevelDataFiles, NameEachLevelsFilesAndShareOneForTheTestLevels) {
    // The rows cover named levels, two test levels that share one file, and ids with no file:
    // LEVEL_NONE, LEVEL_COUNT, -1 and 1000. Those must give an empty string and not null, because
    // EXPECT_STREQ tells null from "".
    struct tCase {
        int32_t mId;
        const char* mName;
    };
    const tCase cases[] = {
        {LEVEL_NONE, ""},
        {LEVEL_CORVANE_CASINO, "corvane_casino.txt"},
        {LEVEL_ARENA_MINIGAMES, "arena_stadium.txt"},
        {LEVEL_BOSSBATTLE_KCOT, "boss_battle_KCOT.txt"},
        {LEVEL_X_TAPE_DIE, "x_tape_die.txt"},
        {LEVEL_TESTLEVEL_01, "testlevel.txt"},
        {LEVEL_TESTLEVEL_16, "testlevel.txt"},
        {LEVEL_COUNT, ""},
        {-1, ""},
        {1000, ""},
    };
    for (const tCase& c : cases) EXPECT_STREQ(GetLevelDataFileName(c.mId), c.mName) << c.mId;
}

// ---- Paths from data ----

TEST(GamePaths, OnlyRelativeNamesInsideTheirFolderAreJoined) {
    struct tCase {
        const char* mName;
        bool mAccepted;
    };
    // Both "/" and "\" separate folders. ".." is refused only as a whole part, so "a..b/items.txt"
    // passes while "sub\..\x.txt" does not. An empty part is refused too, which rules out
    // "sub//x.txt", "sub/" and a leading separator. In "tab\there.txt" the escape is a real tab,
    // and a control character is refused.
    const tCase cases[] = {
        {"items.txt", true},
        {"sub/items.txt", true},
        {"sub\\items.txt", true},
        {"a..b/items.txt", true},
        {"", false},
        {"/etc/passwd", false},
        {"\\share\\x.txt", false},
        {"C:/x.txt", false},
        {"../x.txt", false},
        {"sub/../../x.txt", false},
        {"sub\\..\\x.txt", false},
        {"sub//x.txt", false},
        {"sub/", false},
        {"tab\there.txt", false},
        {"..", false},
    };
    for (const tCase& c : cases) {
        // The check and the joining function are asked about the same name and must agree, so a
        // reader that only calls ResolvePackageFile gets the same rules.
        EXPECT_EQ(IsRelativeGamePath(c.mName), c.mAccepted) << c.mName;
        char out[64] = "untouched";
        EXPECT_EQ(ResolvePackageFile("dlc/pack", c.mName, out, sizeof(out)), c.mAccepted) << c.mName;
        if (c.mAccepted) {
            // The join adds one "/" after the folder and leaves the name as it is: "sub\items.txt"
            // becomes "dlc/pack/sub\items.txt", with its backslash kept.
            EXPECT_EQ(std::string(out), std::string("dlc/pack/") + c.mName);
        }
    }
    // Null is answered like any other refused name, so callers need no test of their own before
    // asking.
    EXPECT_FALSE(IsRelativeGamePath(nullptr));
}

// ---- Items ----

// An item of the test family that registers its damage variant while it is finalised, as the item
// classes do.
class cTestItem : public cTestValues {
public:
    // The hash of the name this class has in TEST_ITEM_CLASSES. The extra-file test counts the
    // parsed items by it.
    static constexpr uint32_t TYPE = HashName("cTestItem");
    uint32_t GetType() const override { return TYPE; }
    // GetVariantKind gives -1 for a name without a variant suffix, so plain items register
    // nothing. With no manager installed the item is finalised all the same. AddDamageVariant only
    // records the item; the link to its base is made later by LoadItems, which is why a variant
    // may stand before its base in the file.
    bool Finalise() override {
        if (cItemManager::GetVariantKind(this) >= 0 && cItemManager::Instance() != nullptr)
            cItemManager::Instance()->AddDamageVariant(this);
        return true;
    }
};

// It answers with the type hash of "cCinematicsItem" without being that class, which is enough for
// LoadItems to count it among the cinematic items.
class cTestCinematicsItem : public cTestValues {
public:
    uint32_t GetType() const override { return HashName("cCinematicsItem"); }
};

const tAssetClass TEST_ITEM_CLASSES[] = {
    {"cTestItem", &CreateAssetObject<cTestItem>},
    {"cCinematicsItem", &CreateAssetObject<cTestCinematicsItem>},
};

// Records the links it is asked to make.
class cRecordingItemManager : public cItemManager {
public:
    // The 2 is the number of rows in TEST_ITEM_CLASSES and has to grow with that table.
    cRecordingItemManager() : cItemManager(TEST_ITEM_CLASSES, 2) {}
    std::vector<std::string> mLinks;

protected:
    // Notes each pair as "base<-variant" instead of linking it, so the tests can compare the pairs
    // and their order, and the test items need not be physics items. LoadItems reaches it only for
    // a variant whose base it has found.
    void LinkDamageVariant(cAssetFactoryObject* base, cAssetFactoryObject* variant) override {
        mLinks.push_back(std::string(base->GetName()) + "<-" + variant->GetName());
    }
};

TEST(ItemVariants, KindFollowsTheSuffixTestedInOrder) {
    cFamilyFixture family;
    struct tCase {
        const char* mName;
        int32_t mKind;
    };
    // The suffixes give 0 for "_dmg", 1 for "_heat" and 2 for "_debris", and -1 stands for none.
    // Only the end of the name counts, so "x_heat_dmg" is 0. At least one character must come
    // before the suffix, so "_dmg" alone is -1, and the match is case-sensitive, so "Bat_DMG" is
    // -1.
    const tCase cases[] = {
        {"Bat_dmg", 0},  {"Bat_heat", 1}, {"Bat_debris", 2}, {"x_heat_dmg", 0}, {"_dmg", -1},    {"_heat", -1},
        {"_debris", -1}, {"Bat", -1},     {"Bat_DMG", -1},   {"Bat_dmgx", -1},  {"a_debris", 2}, {"", -1},
    };
    for (const tCase& c : cases) {
        // An object that was never given a name must answer -1 just as an empty name does.
        cTestMarker unnamed;
        cTestValues item;
        item.SetName(c.mName, static_cast<int32_t>(std::strlen(c.mName)));
        EXPECT_EQ(cItemManager::GetVariantKind(&item), c.mKind) << c.mName;
        EXPECT_EQ(cItemManager::GetVariantKind(&unnamed), -1);
    }
    EXPECT_EQ(cItemManager::GetVariantKind(nullptr), -1);
}

// Runs in a temporary data folder with the asynchronous file system and a data-file manager whose
// archive is missing, so that loose files serve.
class ItemManagerTest : public ::testing::Test {
protected:
    // The current folder is saved before it is changed, and every relative path after that,
    // "data/" included, lies in the temporary folder. The threads are started before the
    // asynchronous file system. The recorder is cleared last, so a test begins with no asserts
    // left from the setup or from an earlier test.
    void SetUp() override {
        mSavedFolder = std::filesystem::current_path();
        std::filesystem::current_path(mFolder.Path());
        std::filesystem::create_directories("data/datafile");
        InitThreads();
        ASSERT_NE(CreateAsyncFileSystem(288), nullptr);
        cAssertRecorder::Clear();
    }
    // The instance pointer is cleared before the manager it may point to is deleted. A test that
    // never called Items() leaves mItems null, and deleting null does nothing. The old current
    // folder is restored here because mFolder is destroyed only after TearDown, with the fixture,
    // and should not be the current folder by then.
    void TearDown() override {
        cItemManager::SetInstance(nullptr);
        delete mItems;
        cDataFileManager::DestroyInstance();
        cFileSystem::Shutdown();
        ShutdownThreads();
        std::filesystem::current_path(mSavedFolder);
        cAssertRecorder::Clear();
    }
    // The path is relative to the temporary folder. An assertion that fails inside the helper ends
    // only the helper, so the test itself goes on.
    void Write(const char* path, const std::string& text) { datafolder::Write(path, text); }
    // Call this after the data files are written, since it refreshes the file information for
    // "data" and makes the data-file manager anew. A test that rewrites a file there mounts again.
    void MountData() { datafolder::Mount(); }
    // The recording manager stands where the one item manager would, so the items' Finalise reaches it.
    cRecordingItemManager& Items() {
        // Made on the first call and kept for the rest of the test, so later calls see the items
        // of earlier loads. Tests that need the real links build a cItemManager of their own,
        // install that one and do not call this.
        if (mItems == nullptr) {
            mItems = new cRecordingItemManager;
            cItemManager::SetInstance(mItems);
        }
        return *mItems;
    }

    cFamilyFixture mFamily;
    testsupport::cTempFolder mFolder;
    std::filesystem::path mSavedFolder;
    // Owned by the fixture: made by Items() and deleted in TearDown.
    cRecordingItemManager* mItems = nullptr;
};

TEST_F(ItemManagerTest, LoadItemsResolvesDamageVariantsByBaseName) {
    // Bat comes before its variant, Pipe after it, and Orphan is not defined at all, so the links
    // can come out right only if they are resolved once the whole file has been parsed.
    Write("data/datafile/items.txt",
          "cTestItem Bat { }\ncTestItem Bat_dmg { }\ncTestItem Pipe_heat { }\ncTestItem Pipe { }\n"
          "cTestItem Orphan_debris { }\n");
    MountData();
    EXPECT_TRUE(Items().LoadItems());
    EXPECT_TRUE(Items().IsLoaded());
    // Variants found after their base and before it both link; a base that is not defined links nothing.
    EXPECT_EQ(Items().mLinks, (std::vector<std::string>{"Bat<-Bat_dmg", "Pipe<-Pipe_heat"}));
    // Resolving uses up the records, including the orphan's, for which no link was made.
    EXPECT_EQ(Items().GetDamageVariantCount(), 0);
    // A variant without a base is tolerated in the data: it raises no assert.
    EXPECT_EQ(cAssertRecorder::Count(), 0u);
}

TEST_F(ItemManagerTest, TheSuperBikeWreckServesSevenMoreBikes) {
    // Three of the eight bikes that the wreck serves are defined here, so three links are made,
    // and the bikes missing from the file are passed over like any other undefined base.
    Write("data/datafile/items.txt",
          "cTestItem SuperBike { }\ncTestItem RabbitBike { }\ncTestItem WheelchairBike { }\n"
          "cTestItem SuperBike_dmg { }\n");
    MountData();
    Items().LoadItems();
    // The wreck's own base is linked first and the other bikes follow.
    EXPECT_EQ(Items().mLinks, (std::vector<std::string>{"SuperBike<-SuperBike_dmg", "RabbitBike<-SuperBike_dmg",
                                                        "WheelchairBike<-SuperBike_dmg"}));
}

TEST_F(ItemManagerTest, VariantsPastTheTableAreNotRecorded) {
    cRecordingItemManager& items = Items();
    cTestValues variant;
    variant.SetName("Crate_dmg", 9);
    // The same object is offered each time, and repeats are recorded like new ones. The last three
    // find the table full and change nothing.
    for (int32_t i = 0; i < cItemManager::MAX_DAMAGE_VARIANTS + 3; ++i) items.AddDamageVariant(&variant);
    EXPECT_EQ(items.GetDamageVariantCount(), cItemManager::MAX_DAMAGE_VARIANTS);
    // The wreck and its seven bikes need eight free records.
    cRecordingItemManager fresh;
    cTestValues wreck;
    wreck.SetName("SuperBike_dmg", 13);
    // Nine records stay free. The wreck takes eight of them, one for its own base and seven for
    // the other bikes, which leaves the count one below the maximum.
    for (int32_t i = 0; i < cItemManager::MAX_DAMAGE_VARIANTS - 9; ++i) fresh.AddDamageVariant(&variant);
    fresh.AddDamageVariant(&wreck);
    EXPECT_EQ(fresh.GetDamageVariantCount(), cItemManager::MAX_DAMAGE_VARIANTS - 1);
    // Only one record is free now, so the second wreck raises the count by one and the table stops
    // exactly at its size.
    fresh.AddDamageVariant(&wreck);
    EXPECT_EQ(fresh.GetDamageVariantCount(), cItemManager::MAX_DAMAGE_VARIANTS);
}

TEST_F(ItemManagerTest, AMissingItemFileAssertsAndLeavesTheForestEmpty) {
    MountData();
    // The output is captured around the load alone. Each capture has to be ended by
    // GetCapturedStdout before the next one begins.
    testing::internal::CaptureStdout();
    EXPECT_FALSE(Items().LoadItems());
    const std::string log = testing::internal::GetCapturedStdout();
    // Both timing lines are logged even though the file is missing, so a log that shows them does
    // not prove that the items were loaded.
    EXPECT_NE(log.find("[LOAD] <Before Parsing items.txt> took "), std::string::npos);
    EXPECT_NE(log.find("[LOAD] <Parsing items.txt> took "), std::string::npos);
    // The recorder is asked for the text of the asserted expression, message included, so
    // rewording the assert in the item manager means rewording it here.
    EXPECT_TRUE(cAssertRecorder::Saw(
        "ret_val && \"You must have a valid item file or we can't reference any stuff in the world\""));
    EXPECT_EQ(Items().GetRoot(), nullptr);
}

TEST_F(ItemManagerTest, MoreThan274CinematicItemsAssert) {
    // The two sides of the limit: 274 still satisfies "cinematic_item_count < 275", and 275 is the
    // first count that does not.
    for (int32_t count : {274, 275}) {
        std::string text;
        for (int32_t i = 0; i < count; ++i) text += "cCinematicsItem Cine" + std::to_string(i) + " { }\n";
        Write("data/datafile/items.txt", text);
        MountData();
        // Cleared on each pass, so an assert recorded for one count is not taken for the other's.
        cAssertRecorder::Clear();
        Items().LoadItems();
        EXPECT_EQ(cAssertRecorder::Saw("cinematic_item_count < 275"), count == 275) << count;
    }
}

TEST_F(ItemManagerTest, AnExtraItemFileLoadedTwiceIsParsedOnce) {
    Write("extra.txt", "cTestItem Extra { }\n");
    EXPECT_TRUE(Items().LoadAdditionalItemFile("extra.txt"));
    // The second call also answers true: the file counts as loaded, although nothing is read
    // again.
    EXPECT_TRUE(Items().LoadAdditionalItemFile("extra.txt"));
    int32_t count = 0;
    // Two objects here would mean that the second call had parsed the file again.
    Items().CountObjectsOfType(cTestItem::TYPE, Items().GetRoot(), nullptr, &count, false);
    EXPECT_EQ(count, 1);
    EXPECT_EQ(Items().GetExtraFileCount(), 1);
    // A file that could not be read is not remembered as loaded.
    EXPECT_FALSE(Items().LoadAdditionalItemFile("absent.txt"));
    // If the first failure had been remembered, this call would answer true like the second one
    // for "extra.txt". A file that turns up later can therefore still be loaded.
    EXPECT_FALSE(Items().LoadAdditionalItemFile("absent.txt"));
    EXPECT_EQ(Items().GetExtraFileCount(), 1);
    // Past sixteen remembered files a file is parsed every time.
    for (int32_t i = 0; i < 20; ++i) {
        // "extra.txt" holds the first of the sixteen places, so more0 to more14 take the other
        // fifteen, and more15 to more19 are parsed without being remembered.
        const std::string name = "more" + std::to_string(i) + ".txt";
        Write(name.c_str(), "cTestItem More" + std::to_string(i) + " { }\n");
        EXPECT_TRUE(Items().LoadAdditionalItemFile(name.c_str()));
    }
    EXPECT_EQ(Items().GetExtraFileCount(), cItemManager::MAX_EXTRA_FILES);
    // "more19.txt" is among those not remembered, so this call parses it a second time and adds a
    // second More19.
    EXPECT_TRUE(Items().LoadAdditionalItemFile("more19.txt"));
    EXPECT_NE(Items().FindByName("More19", nullptr), nullptr);
    count = 0;
    Items().CountObjectsOfType(cTestItem::TYPE, Items().GetRoot(), nullptr, &count, false);
    // One Extra, twenty from the loop, and the second copy of More19.
    EXPECT_EQ(count, 1 + 20 + 1);
}

// ---- The item classes' links ----

TEST_F(ItemManagerTest, ItemsLinkTheirDamagedVariantsAndHandOverComboCards) {
    // The file sets up the links together: Bat and Crate each have a variant, NailBat's override
    // names Bat, Lost has a card number out of range and an override that names nothing, and Twin
    // repeats NailCard's number 4. The order matters for the last of these, because the first card
    // read keeps the number.
    Write("data/datafile/items.txt",
          "cPlayerWeaponItem Bat {\n"
          "  cComboCardItem BatCard { CardIndexNumber = 3 }\n"
          "}\n"
          "cPlayerWeaponItem Bat_dmg { }\n"
          "cPlayerWeaponItem NailBat {\n"
          "  cComboCardItem NailCard {\n    CardIndexNumber = 4\n    Weapon_1 = \"Bat\"\n  }\n"
          "  cOverridePrimaryPropInfoItem Over { PrimaryPropAssetName = \"Bat\" }\n"
          "}\n"
          "cPlayerWeaponItem Lost {\n"
          "  cComboCardItem LostCard { CardIndexNumber = 60 }\n"
          "  cOverridePrimaryPropInfoItem Over2 { PrimaryPropAssetName = \"Nowhere\" }\n"
          "}\n"
          "cPlayerWeaponItem Twin { cComboCardItem TwinCard { CardIndexNumber = 4 } }\n"
          "cUtilityItem Crate { CanBeSetOnFire = \"true\" }\n"
          "cUtilityItem Crate_heat { }\n"
          "cCinematicsItem Prop1 { }\n");
    MountData();
    // The real manager with the game's own class table, since the recording one would only note
    // the links and never make them.
    cItemManager items;
    cItemManager::SetInstance(&items);
    testing::internal::CaptureStdout();
    EXPECT_TRUE(items.LoadItems());
    const std::string log = testing::internal::GetCapturedStdout();
    EXPECT_NE(log.find("Illegal card index 60, card name: LostCard, it must be between 0 and 49"), std::string::npos);
    EXPECT_NE(log.find("Card: TwinCard index 4, duplicated Card: NailCard already has this index"), std::string::npos);
    // A name that is not found gives null, and the cast keeps it null, so a missing item shows up
    // in the comparisons below.
    auto item = [&](const char* name) { return static_cast<cBaseItem*>(items.FindByName(name, nullptr)); };
    ASSERT_NE(item("Bat"), nullptr);
    EXPECT_EQ(item("Bat")->As<cPhysicsItem>()->GetDamagedVariant(), item("Bat_dmg"));
    EXPECT_EQ(item("Crate")->As<cPhysicsItem>()->GetDamagedVariant(), item("Crate_heat"));
    // NailBat has no item named after it with a variant suffix, so it has no damaged variant.
    EXPECT_EQ(item("NailBat")->As<cPhysicsItem>()->GetDamagedVariant(), nullptr);
    // Bat takes over the card of the weapon whose override names it; a name that finds nothing is skipped.
    EXPECT_EQ(item("Bat")->GetComboCard(), item("NailCard"));
    EXPECT_EQ(item("NailBat")->GetComboCard(), item("NailCard"));
    // The illegal number keeps LostCard out of the tracker only. The weapon still holds its card.
    EXPECT_EQ(item("Lost")->GetComboCard(), item("LostCard"));
    EXPECT_EQ(item("Crate")->GetComboCard(), nullptr);
    EXPECT_TRUE(static_cast<cUtilityItem*>(item("Crate"))->mCanBeSetOnFire);
    // The card keeps the hash of the weapon's name as written in the file, which can be compared
    // with any item's name hash.
    EXPECT_EQ(static_cast<cComboCardItem*>(item("NailCard"))->mWeapon1Hash, HashName("Bat"));
    cComboCardTracker* tracker = items.GetComboCardTracker();
    // The tracker files cards under their own numbers, so the override does not touch entry 3:
    // BatCard stays there although Bat itself now answers with NailCard.
    EXPECT_EQ(tracker->GetEntry(3)->mCard, item("BatCard"));
    // TwinCard asked for number 4 as well and was refused, so the entry still holds the first
    // card.
    EXPECT_EQ(tracker->GetEntry(4)->mCard, item("NailCard"));
    // A weapon of a later item file is not listed: its override takes nothing over.
    Write("extra.txt",
          "cPlayerWeaponItem Pipe {\n"
          "  cComboCardItem PipeCard { CardIndexNumber = 7 }\n"
          "  cOverridePrimaryPropInfoItem Over3 { PrimaryPropAssetName = \"Crate\" }\n"
          "}\n"
          "cPlayerWeaponItem Sword {\n"
          "  cOverridePrimaryPropInfoItem Over4 { PrimaryPropAssetName = \"Pipe\" }\n"
          "}\n");
    EXPECT_TRUE(items.LoadAdditionalItemFile("extra.txt"));
    // Pipe has a card of its own and keeps it.
    EXPECT_EQ(item("Pipe")->GetComboCard(), item("PipeCard"));
    EXPECT_EQ(item("Sword")->GetComboCard(), nullptr);
    // The manager is a local and is gone before TearDown runs, so the instance is cleared while it
    // is still valid.
    cItemManager::SetInstance(nullptr);
}

// The run command's sample items load whole, with their links.
TEST_F(ItemManagerTest, TheSampleItemFileLoads) {
    // The current folder is the temporary one by now, so a relative GM_SAMPLE_DATA_DIR would be
    // looked up from there. The copy puts the sample under the path that LoadItems reads.
    std::filesystem::copy_file(std::filesystem::path(GM_SAMPLE_DATA_DIR) / "datafile" / "items.txt",
                               "data/datafile/items.txt");
    MountData();
    cItemManager items;
    cItemManager::SetInstance(&items);
    EXPECT_TRUE(items.LoadItems());
    // The sample data must load without a single assert, so it serves as an example of well-formed
    // items.
    EXPECT_EQ(cAssertRecorder::Count(), 0u);
    auto item = [&](const char* name) { return static_cast<cBaseItem*>(items.FindByName(name, nullptr)); };
    ASSERT_NE(item("SampleCrate"), nullptr);
    EXPECT_EQ(item("SampleCrate")->As<cPhysicsItem>()->GetDamagedVariant(), item("SampleCrate_dmg"));
    // SamplePlank answers with the card of the nailed plank, and that card sits in entry 0, the
    // lowest legal number.
    EXPECT_EQ(item("SamplePlank")->GetComboCard(), item("SampleNailedPlankCard"));
    EXPECT_EQ(items.GetComboCardTracker()->GetEntry(0)->mCard, item("SampleNailedPlankCard"));
    // The card stands for the weapon it belongs to.
    EXPECT_STREQ(static_cast<cComboCardItem*>(item("SampleNailedPlankCard"))->GetResultName(), "SampleNailedPlank");
    EXPECT_EQ(items.GetComboCardTracker()->FindEntryByName("SampleNailedPlank"),
              items.GetComboCardTracker()->GetEntry(0));
    ASSERT_NE(item("SamplePistol"), nullptr);
    EXPECT_NE(item("SamplePistol")->As<cFirearmItem>(), nullptr);
    EXPECT_NE(item("SampleJuice")->As<cFoodItem>(), nullptr);
    cItemManager::SetInstance(nullptr);
}

// ---- Combo card tracker ----

// Cards enter under their own number; the log lines are the tracker's, and gFinal silences them.
TEST(ComboCardRegistration, IllegalAndDuplicatedNumbersAreLoggedAndTheFirstCardStays) {
    cComboCardTracker tracker;
    // The cards are held by pointer, so the vector can grow without moving them. The addresses in
    // the table below and in the tracker's entries stay valid until the test ends.
    std::vector<std::unique_ptr<cComboCardItem>> cards;
    auto card = [&](const char* name, int32_t index) {
        cards.push_back(std::make_unique<cComboCardItem>());
        cards.back()->SetName(name, static_cast<int32_t>(std::strlen(name)));
        cards.back()->mCardIndexNumber = index;
        return cards.back().get();
    };
    cComboCardItem* first = card("PlankCard", 7);
    // The legal numbers run from 0 to 49, so 49 is the last one accepted and 50 and -1 are refused
    // on either side. A clash is judged by the card and not only by the number: registering
    // PlankCard again at 7 succeeds silently, while TwinCard at 7 is refused.
    const struct {
        cComboCardItem* mCard;
        bool mEntered;
        const char* mLog;  // null: none
    } cases[] = {
        {first, true, nullptr},
        {card("LostCard", 50), false, "Illegal card index 50, card name: LostCard, it must be between 0 and 49"},
        {card("MinusCard", -1), false, "Illegal card index -1, card name: MinusCard, it must be between 0 and 49"},
        {card("TwinCard", 7), false, "Card: TwinCard index 7, duplicated Card: PlankCard already has this index"},
        {first, true, nullptr},  // the same card again
        {card("LastCard", 49), true, nullptr},
    };
    for (const auto& c : cases) {
        testing::internal::CaptureStdout();
        EXPECT_EQ(tracker.RegisterCard(c.mCard), c.mEntered) << c.mCard->GetName();
        const std::string log = testing::internal::GetCapturedStdout();
        // A card that was accepted must log nothing at all, so the whole output is compared and
        // not searched.
        if (c.mLog != nullptr)
            EXPECT_NE(log.find(c.mLog), std::string::npos) << log;
        else
            EXPECT_EQ(log, "");
    }
    EXPECT_EQ(tracker.GetEntry(7)->mCard, first);
    // Registering a card is not the same as creating its weapon, so the counter stays at zero.
    EXPECT_EQ(tracker.GetEntry(7)->mTimesCreated, 0);
    // gFinal is a global that other tests see too, so its value is put back at the end.
    const uint8_t wasFinal = gFinal;
    gFinal = 1;
    testing::internal::CaptureStdout();
    EXPECT_FALSE(tracker.RegisterCard(card("QuietCard", 50)));
    // LastCard already holds 49. Both refusals still return false; only their log lines are gone.
    EXPECT_FALSE(tracker.RegisterCard(card("QuietTwin", 49)));
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    gFinal = wasFinal;
}

// A prop that stands for an item definition by its name.
class cTestProp : public cProp {
public:
    explicit cTestProp(const char* item) : cProp(&mTransformRecord), mItemHash(HashName(item)) {}
    // The tracker is handed props and not definitions. This hash is what leads from a held prop to
    // the item of that name, and from there to its card.
    uint32_t GetItemNameHash() const override { return mItemHash; }

private:
    tPropTransform mTransformRecord;
    uint32_t mItemHash;
};

TEST_F(ItemManagerTest, TheTrackerCountsKillsAndFindsCardsOfHeldWeapons) {
    // The weapons have the cards 2, 5 and 49, and Plank has none. SawCard also carries ingredients
    // and a description for the text lines at the end.
    Write("data/datafile/items.txt",
          "cPlayerWeaponItem Saw { cComboCardItem SawCard {\n CardIndexNumber = 2\n Weapon_1 = \"Plank\"\n"
          " Weapon_2 = \"Blade\"\n Weapon_Description = 17\n} }\n"
          "cPlayerWeaponItem SpikedBat { cComboCardItem BatCard { CardIndexNumber = 5 } }\n"
          "cPlayerWeaponItem Last { cComboCardItem LastCard { CardIndexNumber = 49 } }\n"
          "cPlayerWeaponItem Plank { }\n");
    MountData();
    gametest::cGameWorld world;
    cItemManager items;
    cItemManager::SetInstance(&items);
    ASSERT_TRUE(items.LoadItems());
    cComboCardTracker& tracker = *items.GetComboCardTracker();
    // The tracker needs the scene to tell the local player from the others.
    tracker.SetScene(&world.Scene());
    cGameActor* local = world.Scene().GetPlayer(world.Scene().GetLocalUserPlayer());
    // Takes slot 1 when the local player is in slot 0, and slot 0 otherwise, so the two players
    // always differ.
    cGameActor* other = world.Scene().GetPlayer(world.Scene().GetLocalUserPlayer() == 0 ? 1 : 0);
    ASSERT_NE(local, nullptr);
    ASSERT_NE(other, nullptr);
    cTestProp saw("Saw"), bat("SpikedBat"), last("Last"), plank("Plank");

    // Of these four calls only the first counts: the second comes from another player, Plank has
    // no card, and the last has no prop at all. Entry 2 therefore ends at 1.
    tracker.OnNotify61(local, nullptr, &saw, nullptr, 0);
    tracker.OnNotify61(other, nullptr, &saw, nullptr, 0);  // only the local player's kills count
    tracker.OnNotify61(local, nullptr, &plank, nullptr, 0);
    tracker.OnNotify61(local, nullptr, nullptr, nullptr, 0);
    EXPECT_EQ(tracker.GetEntry(2)->mZombiesKilled, 1);

    // Finding is not limited to the local player as kills are: another player picks up the saw and
    // the card is marked as found.
    tracker.OnPlayerTookObject(other, &saw);
    EXPECT_TRUE(tracker.GetEntry(2)->mFound);
    EXPECT_TRUE(tracker.GetEntry(2)->mFirstFind);
    tracker.OnPlayerTookObject(local, &last);  // the last card is not found this way
    EXPECT_FALSE(tracker.GetEntry(49)->mFound);
    tracker.GetEntry(5)->mEarned = true;  // nor an earned one
    tracker.OnPlayerTookObject(local, &bat);
    EXPECT_FALSE(tracker.GetEntry(5)->mFound);
    // In the prologue the bat is found without the first-find notice and moves the story on.
    tracker.GetEntry(5)->mEarned = false;
    cMissionManager* missions = world.Scene().GetAIManager()->GetMissionManager();
    ASSERT_NE(missions, nullptr);
    // The prologue is recognised by the mission manager's current module, so the same pickup of
    // the bat that did nothing while the card was earned now takes another path.
    missions->SetCurrentModule(cComboCardTracker::PROLOGUE_STAGE);
    tracker.OnPlayerTookObject(local, &bat);
    EXPECT_TRUE(tracker.GetEntry(5)->mFound);
    EXPECT_FALSE(tracker.GetEntry(5)->mFirstFind);
    EXPECT_EQ(missions->GetLastMissionEventHash(), HashName("BatPickedup"));
    // Exactly one event: none of the earlier pickups sent one.
    EXPECT_EQ(missions->GetMissionEventCount(), 1);

    // FormatCard fills five lines, each in a buffer of 128 characters.
    char lines[5][128];
    ASSERT_TRUE(tracker.FormatCard(2, lines));
    EXPECT_STREQ(lines[0], "Card Index: 2, Earned: 0 ");
    EXPECT_STREQ(lines[1], "Card Name: SawCard");
    EXPECT_STREQ(lines[2], "Item1: Plank Item2: Blade");
    EXPECT_STREQ(lines[3], "Times Created: 0 Zombies Killed: 1");
    EXPECT_STREQ(lines[4], "Description: 17");
    // Number 3 is legal but no card was registered under it, so there is nothing to format.
    EXPECT_FALSE(tracker.FormatCard(3, lines));
    cItemManager::SetInstance(nullptr);
}

// ---- Content manifest ----

TEST_F(ItemManagerTest, TheManifestLoadsItsEntriesFromTheContentFolder) {
    // The state graph entry is loaded into the animation manager, so one has to exist before the
    // manifest is read. It is destroyed at the end of the test, since the fixture knows nothing of
    // it.
    cAnimationManager* animation = cAnimationManager::Create();
    ASSERT_NE(animation, nullptr);
    Write("pack/graphs.txt", "// inserts nothing\n");
    Write("pack/part_of_a_key.txt", "// would take a second manager\n");
    std::filesystem::create_directories("pack/items");
    Write("pack/items/all.txt", "cTestItem Downloaded { }\n");
    // All five banks really exist, so one that is missing from the asset manager below was turned
    // down by the manifest reader and not just absent. The one in "elsewhere" is exactly where
    // "../elsewhere/banks.big" would lead from "pack".
    for (const char* bank :
         {"elsewhere/banks.big", "pack/banks.big", "pack/late.big", "pack/after_the_end.big", "pack/short_key.big"})
        ASSERT_TRUE(testsupport::WriteTestArchive(bank, {"walk"}));
    // Traced through: the first entry ends in "\r\n" and its path comes out without the "\r".
    // "colour" is unknown and skipped, the "../" path is refused, and the line without "=" is
    // passed over. Reading goes on after each of these, so "late.big" is still loaded. The empty
    // line ends the manifest, so the entry after it is never reached.
    Write("pack/manifest.txt",
          "// the package's files\n"
          "stategraph=graphs.txt\r\n"
          "colour=red\n"
          "items=items/all.txt\n"
          "anim=../elsewhere/banks.big\n"
          "anim=banks.big\n"
          "no equals sign\n"
          "anim=late.big\n"
          // keys are whole words: the beginning or a longer form of a known key is another key
          "stat=part_of_a_key.txt\n"
          "a=short_key.big\n"
          "itemsandmore=items/all.txt\n"
          "\n"
          "anim=after_the_end.big\n");
    // Installs the item manager that the "items" entry loads into.
    Items();
    cAssetManagerScope assets;
    EXPECT_TRUE(ReadContentManifest("pack/manifest.txt", "pack"));
    EXPECT_TRUE(animation->GetDLCStateGraphManager(0)->IsLoaded());
    EXPECT_STREQ(animation->GetDLCStateGraphManager(0)->GetPath(), "pack/graphs.txt");
    // Only one state graph was taken, so the line with the key "stat" was not read as a short form
    // of "stategraph".
    EXPECT_FALSE(animation->GetDLCStateGraphManager(1)->IsLoaded());
    EXPECT_NE(Items().FindByName("Downloaded", nullptr), nullptr);
    // A key that meets the line end before "=" takes nothing of the next line.
    const int32_t group = cAssetManager::BANK_GROUP_DOWNLOADED;
    // This one is fatal, because the two lines below index the banks. Two are expected out of the
    // five named: "banks.big" and "late.big".
    ASSERT_EQ(assets->GetBankCount(group), 2);
    EXPECT_STREQ(assets->GetBank(group, 0)->GetName(), "pack/banks.big");
    EXPECT_STREQ(assets->GetBank(group, 1)->GetName(), "pack/late.big");
    EXPECT_FALSE(ReadContentManifest("pack/absent.txt", "pack"));
    cAnimationManager::Destroy();
}

// ---- Level managers ----

TEST_F(ItemManagerTest, LevelManagersSkipMissingFilesSilently) {
    // Mounted with no level file written, which is a normal case: a level need not have waypoints,
    // a layout or missions of its own.
    MountData();
    testing::internal::CaptureStdout();
    cWorldObjectManager world(nullptr);
    cLayoutObjectManager layout(nullptr);
    cMissionObjectManager missions(nullptr);
    EXPECT_FALSE(world.LoadWaypoints(LEVEL_CORVANE_CASINO));
    layout.LoadLayout(LEVEL_CORVANE_CASINO);
    EXPECT_FALSE(missions.LoadMissions(0));
    // An id past the last level has no file name either and is answered like a missing file.
    EXPECT_FALSE(world.LoadWaypoints(LEVEL_COUNT + 5));
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    EXPECT_EQ(cAssertRecorder::Count(), 0u);
}

// ---- Persistent file cache ----

using datafolder::WriteArchive;

TEST_F(ItemManagerTest, TheFileCacheGivesItsEntriesAsTerminatedTexts) {
    cPersistentFileCache cache;
    EXPECT_FALSE(cache.Open());  // no archive: nothing open, nothing logged
    EXPECT_EQ(cache.ReadTextFile("data/datafile/a.txt"), nullptr);
    // The entries carry bare names without a folder. The first is stored plain and the second
    // compressed. The third is built with an explicit length, because a string made from the
    // literal alone would stop at the zero byte.
    WriteArchive(cPersistentFileCache::PATH, {{"plain.txt", "cTestValues A { }\n", BIG_FILE_COMPRESSION_NONE},
                                              {"packed.txt", std::string(3000, ' ') + "x", BIG_FILE_COMPRESSION_ZLIB},
                                              {"zero.txt", std::string("a\0b", 3), BIG_FILE_COMPRESSION_NONE}});
    // The failed attempt above does not spoil the object: the same cache opens once the archive is
    // there.
    ASSERT_TRUE(cache.Open());
    // Only the last part of the path is looked up, so the full data path finds the entry
    // "plain.txt".
    char* plain = cache.ReadTextFile("data/datafile/plain.txt");
    ASSERT_NE(plain, nullptr);
    EXPECT_STREQ(plain, "cTestValues A { }\n");
    // The caller owns the returned text and frees it with the matching array delete.
    operator delete[](plain);
    char* packed = cache.ReadTextFile("packed.txt");
    ASSERT_NE(packed, nullptr);
    // 3000 blanks and the "x" make 3001 characters. The length can only come out right if the
    // entry was unpacked whole and ended with a zero.
    EXPECT_EQ(std::strlen(packed), 3001u);
    operator delete[](packed);
    testing::internal::CaptureStdout();
    // Read as a terminated text, this entry would end after "a" and lose the rest without notice,
    // so it is refused and logged.
    EXPECT_EQ(cache.ReadTextFile("zero.txt"), nullptr);
    EXPECT_NE(testing::internal::GetCapturedStdout().find("holds a zero byte"), std::string::npos);
    EXPECT_EQ(cache.ReadTextFile("absent.txt"), nullptr);
    EXPECT_TRUE(cache.HasFile("x/plain.txt"));
    cache.Close();
    EXPECT_FALSE(cache.HasFile("plain.txt"));
}

TEST_F(ItemManagerTest, LevelFilesComeFromTheFileCacheBeforeTheDataFiles) {
    Write("data/datafile/both.txt", "cTestValues FromDataFiles { }\n");
    Write("data/datafile/loose.txt", "cTestValues OnlyLoose { }\n");
    MountData();
    // "both.txt" is in the archive and among the data files under different object names, so the
    // name found tells which of the two was read. "broken.txt" never closes its brace and exists
    // only in the archive.
    WriteArchive(cPersistentFileCache::PATH, {{"both.txt", "cTestValues FromCache { }\n", BIG_FILE_COMPRESSION_NONE},
                                              {"broken.txt", "cTestValues Broken {\n", BIG_FILE_COMPRESSION_NONE}});
    cPersistentFileCache cache;
    ASSERT_TRUE(cache.Open());
    // The level loaders keep only a pointer to this local cache, so it has to be set back to null
    // before the cache goes out of scope.
    SetLevelFileCache(&cache);
    cProtoAssetFactory factory(TEST_CLASSES, TEST_CLASS_COUNT);
    EXPECT_TRUE(LoadLevelDefinitionFile(factory, "data/datafile/both.txt", true));
    EXPECT_NE(factory.FindByName("FromCache", nullptr), nullptr);
    // The two sources are not merged: once the cache has the file, the data file of the same name
    // is not read.
    EXPECT_EQ(factory.FindByName("FromDataFiles", nullptr), nullptr);
    // Without the cache's turn the data files serve, and a file the cache lacks comes from them too.
    EXPECT_TRUE(LoadLevelDefinitionFile(factory, "data/datafile/both.txt", false));
    EXPECT_NE(factory.FindByName("FromDataFiles", nullptr), nullptr);
    EXPECT_TRUE(LoadLevelDefinitionFile(factory, "data/datafile/loose.txt", true));
    EXPECT_NE(factory.FindByName("OnlyLoose", nullptr), nullptr);
    // A file in neither place is skipped without a word; a bad entry's messages name "dlc".
    testing::internal::CaptureStdout();
    EXPECT_FALSE(LoadLevelDefinitionFile(factory, "data/datafile/absent.txt", true));
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    testing::internal::CaptureStdout();
    EXPECT_FALSE(LoadLevelDefinitionFile(factory, "data/datafile/broken.txt", true));
    EXPECT_NE(testing::internal::GetCapturedStdout().find("in file dlc,"), std::string::npos);
    factory.DeleteAll();
    SetLevelFileCache(nullptr);
    // The broken entry may have raised asserts, and they should not be counted against a later
    // test.
    cAssertRecorder::Clear();
}

TEST_F(ItemManagerTest, WorldAndLayoutReadTheCacheButMissionsDoNot) {
    MountData();
    // "zombiesets.txt" is read by the layout load along with the level's own file. The missions
    // entry is there to be ignored.
    WriteArchive(cPersistentFileCache::PATH,
                 {{"waypoint_corvane_casino.txt", "cNoSuchWorldClass W { }\n", BIG_FILE_COMPRESSION_NONE},
                  {"corvane_casino.txt", "cNoSuchLayoutClass Q { }\n", BIG_FILE_COMPRESSION_NONE},
                  {"zombiesets.txt", "cNoSuchLayoutClass Z { }\n", BIG_FILE_COMPRESSION_NONE},
                  {"missions.txt", "cNoSuchMissionClass M { }\n", BIG_FILE_COMPRESSION_NONE}});
    cPersistentFileCache cache;
    ASSERT_TRUE(cache.Open());
    SetLevelFileCache(&cache);
    // Each file names a class no family has, so each one the cache gives fails its parse with "dlc".
    testing::internal::CaptureStdout();
    cWorldObjectManager world(nullptr);
    cLayoutObjectManager layout(nullptr);
    cMissionObjectManager missions(nullptr);
    world.LoadWaypoints(LEVEL_CORVANE_CASINO);
    layout.LoadLayout(LEVEL_CORVANE_CASINO);
    missions.LoadMissions(0);
    const std::string log = testing::internal::GetCapturedStdout();
    size_t count = 0;
    // Each search starts one character past the last hit, so every message is counted once. The
    // waypoint file, the layout file and the zombie sets make three; a fourth would mean that the
    // missions had been read from the cache.
    for (size_t at = log.find("in file dlc,"); at != std::string::npos; at = log.find("in file dlc,", at + 1)) ++count;
    EXPECT_EQ(count, 3u) << log;
    SetLevelFileCache(nullptr);
    cAssertRecorder::Clear();
}

// ---- World object registration ----

// Stands in for each world object class, with the properties the registration reads.
class cTestWorldObject : public cTestValues {
public:
    // The base's properties are registered first and these three are added to them, so the test
    // files can set Location as well as the names below.
    void RegisterProperties() override {
        cTestValues::RegisterProperties();
        RegisterAssetProperty("Type", &mType);
        RegisterAssetProperty("VolumeType", &mVolumeType);
        RegisterAssetProperty("ConnectedGP", &mConnected);
    }
    // The default 0 is also the Type of a waypoint that is not placed, so a waypoint has to name
    // another Type to be registered.
    int32_t mType = 0;
    int32_t mVolumeType = 0;
    cStringName mConnected;
};
// (The class id is not called TYPE: the base's TYPE would hide it.)
template <uint32_t CLASS_TYPE>
class cTestWorldKind : public cTestWorldObject {
public:
    // One template serves all the classes: only the type hash differs, and the hash is what the
    // registration sorts the objects by.
    uint32_t GetType() const override { return CLASS_TYPE; }
};
// The text is used both as the table's name and, hashed, as the template argument, so the two
// cannot drift apart. This works only because HashName can be evaluated at compile time.
#define GM_TEST_WORLD_CLASS(name) \
    { name, &CreateAssetObject<cTestWorldKind<HashName(name)>> }
// These eight rows are passed to the managers and the factory below with a literal 8, so the count
// has to change with the table.
const tAssetClass TEST_WORLD_CLASSES[] = {
    GM_TEST_WORLD_CLASS("cWaypoint"),
    GM_TEST_WORLD_CLASS("cWorldLocator"),
    GM_TEST_WORLD_CLASS("cEnvironmentAcoustics"),
    GM_TEST_WORLD_CLASS("cEnvironmentVolume"),
    GM_TEST_WORLD_CLASS("cAudioMaterial"),
    GM_TEST_WORLD_CLASS("cGrapplingPoint"),
    GM_TEST_WORLD_CLASS("cTriggerVolume"),
    GM_TEST_WORLD_CLASS("cBankMachineItem"),
};
#undef GM_TEST_WORLD_CLASS

TEST_F(ItemManagerTest, AFullRegistryKeepsWhatFitsAndSaysWhatItDrops) {
    std::string text;
    // One locator more than the table holds: with 15 places, Spot0 to Spot14 are kept and Spot15
    // is the one the log names.
    for (int32_t i = 0; i <= cEnvironmentManager::MAX_WORLD_LOCATORS; ++i)
        text += "cWorldLocator Spot" + std::to_string(i) + " { }\n";
    Write("data/datafile/waypoint_corvane_casino.txt", text);
    MountData();
    // Declared before the world manager so that it is destroyed after it, as the world manager
    // holds a pointer to it.
    cEnvironmentManager environment(nullptr);
    cWorldObjectManager world(nullptr, TEST_WORLD_CLASSES, 8);
    world.SetEnvironmentManager(&environment);
    testing::internal::CaptureStdout();
    // The load still succeeds: a full table costs the objects that do not fit and not the file.
    EXPECT_TRUE(world.LoadWaypoints(LEVEL_CORVANE_CASINO));
    const std::string log = testing::internal::GetCapturedStdout();
    EXPECT_EQ(environment.GetWorldLocators().Count(), cEnvironmentManager::MAX_WORLD_LOCATORS);
    EXPECT_NE(log.find("the world locator table is full (15); Spot15 is not kept"), std::string::npos) << log;
}

TEST_F(ItemManagerTest, TheWorldFileRegistersItsObjectsWithTheEnvironmentAndAudio) {
    // One object at least for each kind of registration. Low names High before High is defined,
    // the two volumes differ in VolumeType, and Exit and Stage share one location so that a
    // placement of Stage can be told apart.
    Write("data/datafile/waypoint_corvane_casino.txt",
          "cWaypoint Hidden { Type = 0 }\n"
          "cWaypoint Gate {\n Type = 1\n Location = 1x2x3\n}\n"
          "cWaypoint Door { Type = 2 }\n"
          "cEnvironmentAcoustics Hall { }\n"
          "cAudioMaterial Stone { }\n"
          "cEnvironmentVolume Pool { VolumeType = 32 }\n"
          "cEnvironmentVolume Hedge { VolumeType = 65 }\n"
          "cGrapplingPoint Low { ConnectedGP = \"High\" }\n"
          "cGrapplingPoint High { }\n"
          "cTriggerVolume Exit { Location = 7x8x9 }\n"
          "cTriggerVolume Stage { Location = 7x8x9 }\n"
          "cBankMachineItem Atm { }\n"
          "cWorldLocator Spot { Location = 4x5x6 }\n");
    MountData();
    cAudioManager& audio = cAudioManager::Instance();
    // The audio manager is a single instance shared by all tests, so it is emptied here and again
    // at the end.
    audio.ClearWorldAudio();
    // The volumes come from the game object factory, which outlives the manager.
    struct tFactory {
        tFactory() { cGameObjectFactory::CreateInstance(); }
        ~tFactory() { cGameObjectFactory::DestroyInstance(); }
    } factory;
    cEnvironmentManager environment(nullptr);
    cWorldObjectManager world(nullptr, TEST_WORLD_CLASSES, 8);
    world.SetEnvironmentManager(&environment);
    // The level places one of the volumes somewhere else.
    cProtoAssetFactory placements(TEST_WORLD_CLASSES, 8);
    cAssetFactoryObject* placedStage = placements.Create("Stage", "cTriggerVolume");
    ASSERT_NE(placedStage, nullptr);
    static_cast<cTestValues*>(placedStage)->mLocation = COORD3(1.0f, 1.0f, 1.0f);
    world.SetLevelPlacements(&placements);
    // Counted after the placement was made, so the comparison at the end covers only what the
    // loads take and give back.
    const int32_t usedBeforeLoad = cGameObjectFactory::Instance()->GetTotalNumUsed();
    EXPECT_TRUE(world.LoadWaypoints(LEVEL_CORVANE_CASINO));

    EXPECT_EQ(environment.GetWaypoints().Count(), 2);  // a waypoint of Type 0 is not placed
    const tWorldObjectEntry* gate = environment.GetWaypoints().Find(HashName("Gate"));
    ASSERT_NE(gate, nullptr);
    EXPECT_EQ(gate->mPosition, COORD3(1.0f, 2.0f, 3.0f));
    EXPECT_EQ(environment.GetEnvironmentAcoustics().Count(), 1);
    EXPECT_EQ(environment.GetAudioMaterials().Count(), 1);
    EXPECT_EQ(environment.GetEnvironmentVolumes().Count(), 2);
    EXPECT_EQ(audio.CountWorldAudioObjects(cAudioManager::WORLD_AUDIO_ACOUSTICS), 1);
    EXPECT_EQ(audio.CountWorldAudioObjects(cAudioManager::WORLD_AUDIO_MATERIAL), 1);
    EXPECT_EQ(audio.CountWorldAudioObjects(cAudioManager::WORLD_AUDIO_VOLUME), 2);
    EXPECT_TRUE(audio.AreLevelAudioBoundsSet());
    // VolumeType also picks an audio list: 32 puts Pool among the water volumes and 65 puts Hedge
    // among the bush volumes. Each list holds just its own, while both volumes stand in the
    // environment's table.
    ASSERT_EQ(audio.GetWaterVolumes().GetCount(), 1);
    EXPECT_EQ(audio.GetWaterVolumes().GetVolume(0), world.FindByName("Pool", nullptr));
    ASSERT_EQ(audio.GetBushVolumes().GetCount(), 1);
    EXPECT_EQ(audio.GetBushVolumes().GetVolume(0), world.FindByName("Hedge", nullptr));
    const tWorldObjectEntry* low = environment.GetGrapplingPoints().Find(HashName("Low"));
    ASSERT_NE(low, nullptr);
    // Low stands before High in the file, so the links cannot be made while the objects are
    // registered one by one; they need all the points in place. High names no other point and
    // keeps a null link.
    EXPECT_EQ(low->mLink, world.FindByName("High", nullptr));
    EXPECT_EQ(environment.GetGrapplingPoints().Find(HashName("High"))->mLink, nullptr);
    EXPECT_EQ(environment.FindItemDefinitionByHash(HashName("Exit")), world.FindByName("Exit", nullptr));
    EXPECT_EQ(environment.FindItemDefinitionByHash(HashName("Atm")), world.FindByName("Atm", nullptr));
    EXPECT_EQ(environment.GetWorldLocators().Find(HashName("Spot"))->mPosition, COORD3(4.0f, 5.0f, 6.0f));
    const cTriggerVolumeProp* exitVolume = environment.FindTriggerVolume("Exit");
    ASSERT_NE(exitVolume, nullptr);
    EXPECT_EQ(exitVolume->mDefinition, world.FindByName("Exit", nullptr));
    // No placement is named Exit, so its volume stands where its definition says. Stage has the
    // same Location in the file but ends at 1, 1, 1, where the level's placement of that name puts
    // it.
    EXPECT_EQ(exitVolume->mPosition, COORD3(7.0f, 8.0f, 9.0f));
    EXPECT_TRUE(exitVolume->mActive);
    ASSERT_NE(environment.FindTriggerVolume("Stage"), nullptr);
    EXPECT_EQ(environment.FindTriggerVolume("Stage")->mPosition, COORD3(1.0f, 1.0f, 1.0f));

    // Removing unregisters from both managers; creating registers inside the volume-list bracket.
    EXPECT_TRUE(world.Remove("Pool"));
    // The object is gone after the first call, so the second finds nothing and says so.
    EXPECT_FALSE(world.Remove("Pool"));
    // Hedge is the one left.
    EXPECT_EQ(environment.GetEnvironmentVolumes().Count(), 1);
    EXPECT_EQ(audio.CountWorldAudioObjects(cAudioManager::WORLD_AUDIO_VOLUME), 1);
    EXPECT_EQ(audio.GetWaterVolumes().GetCount(), 0);
    EXPECT_TRUE(world.Remove("Gate"));
    EXPECT_EQ(environment.GetWaypoints().Find(HashName("Gate")), nullptr);
    ASSERT_NE(world.Create("Fountain", "cEnvironmentVolume"), nullptr);
    EXPECT_EQ(environment.GetEnvironmentVolumes().Count(), 2);
    EXPECT_EQ(audio.GetVolumeListBrackets(), 2);
    ASSERT_NE(world.Create("Echo", "cEnvironmentAcoustics"), nullptr);
    EXPECT_EQ(environment.GetEnvironmentAcoustics().Count(), 2);
    // The next level's load forgets this level's objects before their definitions go.
    world.LoadWaypoints(LEVEL_ARENA_STADIUM);
    // No waypoint file exists for this level, so any object still registered would be one of the
    // last level's, with a definition that has been deleted.
    EXPECT_EQ(environment.GetWaypoints().Count(), 0);
    EXPECT_EQ(environment.GetEnvironmentAcoustics().Count(), 0);
    EXPECT_EQ(audio.CountWorldAudioObjects(cAudioManager::WORLD_AUDIO_ACOUSTICS), 0);
    EXPECT_EQ(environment.GetTriggerVolume(0), nullptr);  // back to the factory
    // The trigger volumes and the definitions taken since the count have all gone back to the
    // factory.
    EXPECT_EQ(cGameObjectFactory::Instance()->GetTotalNumUsed(), usedBeforeLoad);
    audio.ClearWorldAudio();
}

TEST(EnvironmentRegistries, StopAtTheirCapacities) {
    cFamilyFixture family;
    cEnvironmentManager environment(nullptr);
    // Sized once and never grown, because the registries keep pointers to the elements.
    std::vector<cTestValues> definitions(cEnvironmentManager::MAX_ENVIRONMENT_VOLUMES + 1);
    // Each definition gets a hash of its own, one more than its index, so that it can be found and
    // removed by it.
    for (size_t i = 0; i < definitions.size(); ++i) definitions[i].SetNameHash(static_cast<uint32_t>(i + 1));
    for (int32_t i = 0; i < cEnvironmentManager::MAX_WAYPOINTS; ++i)
        EXPECT_TRUE(environment.RegisterWaypoint(&definitions[i], 1, COORD3()));
    // The table is full, so even a definition it has never seen is refused.
    EXPECT_FALSE(environment.RegisterWaypoint(&definitions[200], 1, COORD3()));
    for (int32_t i = 0; i < cEnvironmentManager::MAX_ENVIRONMENT_VOLUMES; ++i)
        EXPECT_EQ(environment.RegisterEnvironmentVolume(&definitions[i]), i);
    // While there is room, the result is the index taken, counting up from 0. A full table answers
    // with its capacity, which no stored volume can have as an index.
    EXPECT_EQ(environment.RegisterEnvironmentVolume(&definitions[378]), cEnvironmentManager::MAX_ENVIRONMENT_VOLUMES);
    for (int32_t i = 0; i < cEnvironmentManager::MAX_ENVIRONMENT_ACOUSTICS; ++i)
        EXPECT_TRUE(environment.RegisterEnvironmentAcoustics(&definitions[i]));
    EXPECT_FALSE(environment.RegisterEnvironmentAcoustics(&definitions[20]));
    for (int32_t i = 0; i < cEnvironmentManager::MAX_AUDIO_MATERIALS; ++i)
        EXPECT_TRUE(environment.RegisterAudioMaterial(&definitions[i]));
    EXPECT_FALSE(environment.RegisterAudioMaterial(&definitions[16]));
    // A freed entry is taken again.
    EXPECT_TRUE(environment.UnregisterWorldObject(5));
    // Hash 5 belongs to definitions[4], one of the registered waypoints. Its removal leaves a gap,
    // and the definition refused above now fits.
    EXPECT_TRUE(environment.RegisterWaypoint(&definitions[200], 1, COORD3()));
    environment.ClearWorldObjects();
    EXPECT_EQ(environment.GetWaypoints().Count(), 0);
    EXPECT_EQ(environment.GetEnvironmentVolumes().Count(), 0);
    cAudioVolumeSet water("Water", 32, 32);
    testing::internal::CaptureStdout();
    // Thirty-three volumes are offered for thirty-two places, so the last one has nowhere to go.
    for (int32_t i = 0; i < 33; ++i) water.Add(&definitions[i], 32);
    EXPECT_FALSE(water.Add(&definitions[40], 64));
    EXPECT_NE(
        testing::internal::GetCapturedStdout().find("Medium Audio Error: Out of bound, increase medium list size"),
        std::string::npos);
    EXPECT_EQ(water.GetCount(), 32);
}

// ---- Missions ----

TEST_F(ItemManagerTest, TheMissionFileHandsTheCurrentModulesDefinitionsToTheMissionManager) {
    // Prologue names no module and is counted with module 0, as the expected list shows. Its
    // nested cMissionAction is not a definition, so the log speaks of three.
    Write("data/datafile/missions.txt",
          "cMissionDefinition Prologue { cMissionAction Start { } }\n"
          "cMissionDefinition Overtime { Module = 1 }\n"
          "cMissionDefinition Case1 { Module = 0 }\n");
    MountData();
    gametest::cGameWorld world;
    cAIManager* ai = world.Scene().GetAIManager();
    ASSERT_NE(ai, nullptr);
    cMissionManager* missionManager = ai->GetMissionManager();
    ASSERT_NE(missionManager, nullptr);
    cMissionObjectManager missions(ai);
    testing::internal::CaptureStdout();
    EXPECT_TRUE(missions.LoadMissions(0x5u));
    const std::string log = testing::internal::GetCapturedStdout();
    EXPECT_NE(log.find("[MISSION] Missions loaded: 2 missions of module 0 from 3 definitions"), std::string::npos)
        << log;
    // The missions keep the order of the file with Overtime left out, as it belongs to module 1.
    ASSERT_EQ(missionManager->GetMissionCount(), 2);
    EXPECT_EQ(missionManager->GetMissionDefinition(0), missions.FindByName("Prologue", nullptr));
    EXPECT_EQ(missionManager->GetMissionDefinition(1), missions.FindByName("Case1", nullptr));
    EXPECT_EQ(missionManager->GetResolveCount(), 1);
    EXPECT_EQ(missionManager->GetCaseTableCount(), 1);
    // The argument of LoadMissions is passed on to the safe house manager unchanged.
    EXPECT_EQ(ai->GetSafeHouseManager()->GetLoadFlags(), 0x5u);
    // A reload starts the list afresh, with the module the manager has then.
    missionManager->SetCurrentModule(1);
    EXPECT_TRUE(missions.LoadMissions(0));
    ASSERT_EQ(missionManager->GetMissionCount(), 1);
    EXPECT_EQ(missionManager->GetMissionDefinition(0), missions.FindByName("Overtime", nullptr));
    // The mission list points into the forest that was just parsed, not at objects of the first
    // load.
    EXPECT_EQ(missionManager->FindMission("Overtime")->mDefinition, missionManager->GetMissionDefinition(0));
    EXPECT_EQ(missionManager->FindMission("Prologue"), nullptr);
    // The mission manager holds pointers to the definitions, so its list is emptied before they
    // are deleted.
    missionManager->ClearMissions();
    missions.DeleteAll();
}

TEST(MissionManager, KeepsAtMost344Missions) {
    cFamilyFixture family;
    cAssertRecorder::Clear();
    cMissionManager missions(nullptr);
    cMissionDefinition definition;
    // The same definition is added every time, as repeats are not looked for. The table stops one
    // short of MAX_MISSIONS, so the last call is the one that asserts and adds nothing.
    for (int32_t i = 0; i < cMissionManager::MAX_MISSIONS; ++i) missions.AddMission(&definition);
    EXPECT_EQ(missions.GetMissionCount(), cMissionManager::MAX_MISSIONS - 1);
    EXPECT_TRUE(cAssertRecorder::Saw("mNumberOfMissions < (MAX_MISSIONS-1)"));
    cAssertRecorder::Clear();
}

TEST(LevelFiles, TheMinigameArenaLoadsTheChosenArenasFiles) {
    cMinigamesAssetManager minigames;
    // With no arena chosen, or with no minigames manager at all, the level's own id comes back, so
    // callers can use the result without a check.
    EXPECT_EQ(GetLevelForFiles(&minigames, LEVEL_ARENA_MINIGAMES), LEVEL_ARENA_MINIGAMES);
    EXPECT_EQ(GetLevelForFiles(nullptr, LEVEL_ARENA_MINIGAMES), LEVEL_ARENA_MINIGAMES);
    minigames.SetChosenArenaLevel(LEVEL_ARENA_KCOT);
    EXPECT_EQ(GetLevelForFiles(&minigames, LEVEL_ARENA_MINIGAMES), LEVEL_ARENA_KCOT);
    // Only the minigame arena follows the choice.
    EXPECT_EQ(GetLevelForFiles(&minigames, LEVEL_ARENA_STADIUM), LEVEL_ARENA_STADIUM);
}

TEST(MinigamesAssetManager, StartsIdleLogsItsStateChangesAndKnowsTheMinigameLevels) {
    cMinigamesAssetManager minigames;
    EXPECT_EQ(minigames.GetState(), cMinigamesAssetManager::STATE_IDLE);
    EXPECT_EQ(minigames.GetChosenArenaLevel(), LEVEL_NONE);
    testing::internal::CaptureStdout();
    minigames.SetState(1);
    minigames.SetState(1);  // the same state is no change
    minigames.SetState(7);
    const std::string log = testing::internal::GetCapturedStdout();
    // The idle state a new manager starts in is number 8, and the first line shows it.
    EXPECT_NE(log.find("cMinigamesAssetManager::SetState - Old state:8, New State:1\n"), std::string::npos) << log;
    EXPECT_NE(log.find("cMinigamesAssetManager::SetState - Old state:1, New State:7\n"), std::string::npos) << log;
    EXPECT_EQ(log.find("Old state:1, New State:1"), std::string::npos) << log;
    for (int32_t state = 0; state <= 9; ++state) {
        minigames.SetState(state);
        // States 1 to 6 count as loading; 0 and 7 to 9, the idle state among them, do not.
        EXPECT_EQ(minigames.IsLoading(), state >= 1 && state <= 6) << state;
    }
    // A choice is made first so that Reset has both a state and an arena to put back.
    minigames.SetChosenArenaLevel(LEVEL_PIKE);
    minigames.Reset();
    EXPECT_EQ(minigames.GetState(), cMinigamesAssetManager::STATE_IDLE);
    EXPECT_EQ(minigames.GetChosenArenaLevel(), LEVEL_NONE);

    const int32_t minigameLevels[] = {8, 9, 10, 11, 13, 19, 20, 21, 22, 23};
    int32_t found = 0;
    // The answer adds as 0 or 1. The total of ten, together with the ten ids checked below, proves
    // that no other level counts as a minigame level.
    for (int32_t level = 0; level < LEVEL_COUNT; ++level) found += cMinigamesAssetManager::IsMinigameLevel(level);
    EXPECT_EQ(found, 10);
    for (int32_t level : minigameLevels) EXPECT_TRUE(cMinigamesAssetManager::IsMinigameLevel(level)) << level;
    EXPECT_FALSE(cMinigamesAssetManager::IsMinigameLevel(LEVEL_BIKETUTORIAL));
    EXPECT_FALSE(cMinigamesAssetManager::IsMinigameLevel(LEVEL_ARENA_MINIGAMES));

    struct tMask {
        int32_t mIndex;
        uint32_t mMask;
    };
    // Every mask contains 0xFFFF0200, and an index without a zone of its own, such as 11 or -1,
    // gets just that. The other rows add one bit: 0x20 for index 0, which makes 0xFFFF0220, and
    // 0x800 for index 6, which makes 0xFFFF0A00.
    const tMask masks[] = {{0, 0xFFFF0220u},  {2, 0xFFFF0201u},  {5, 0xFFFF0210u}, {6, 0xFFFF0A00u},
                           {10, 0xFFFF2200u}, {11, 0xFFFF0200u}, {-1, 0xFFFF0200u}};
    for (const tMask& m : masks) EXPECT_EQ(cMinigamesAssetManager::GetArenaZoneMask(m.mIndex), m.mMask) << m.mIndex;
}

TEST(BattleAssetManager, SpawnedListsStopAtTheirCapacity) {
    cFamilyFixture family;
    // Makes AddSpawned callable from the test and takes over the base's constructors.
    struct cOpen : cBattleAssetManager {
        using cBattleAssetManager::AddSpawned;
        using cBattleAssetManager::cBattleAssetManager;
    };
    cOpen battle(nullptr);
    // The lists take plain pointers, so numbers can serve as the objects. The array must be longer
    // than the largest capacity, because objects[capacity] is offered as the one too many.
    int32_t objects[400] = {};
    testing::internal::CaptureStdout();
    for (int32_t list = 0; list < cBattleAssetManager::SPAWNED_LIST_COUNT; ++list) {
        const int32_t capacity = cBattleAssetManager::LIST_CAPACITIES[list];
        for (int32_t i = 0; i < capacity; ++i) EXPECT_TRUE(battle.AddSpawned(list, &objects[i]));
        EXPECT_FALSE(battle.AddSpawned(list, &objects[capacity]));
        EXPECT_EQ(battle.GetList(list).mCount, capacity);
    }
    const std::string log = testing::internal::GetCapturedStdout();
    EXPECT_NE(log.find("the trigger volume list is full (25)"), std::string::npos);
    // SPAWNED_LIST_COUNT is one past the last list and is refused like a full one.
    EXPECT_FALSE(battle.AddSpawned(cBattleAssetManager::SPAWNED_LIST_COUNT, &objects[0]));
}

TEST_F(ItemManagerTest, ABattleLoadsOnceAndItsUnloadGivesBackItsBank) {
    // A file with no placements, so that only the bank is at stake.
    Write("data/datafile/battle_placements.txt", "\n");
    ASSERT_TRUE(testsupport::WriteTestArchive("data/anim/boss_anims.big", {"swing"}));
    MountData();
    // Declared before the battle, so the asset manager still exists when the battle is destroyed.
    cAssetManagerScope assets;
    const int32_t group = cAssetManager::BANK_GROUP_PATH;
    cBattleAssetManager battle(nullptr);
    battle.Load("data/datafile/battle_placements.txt", "data/anim/boss_anims.big", false);
    EXPECT_TRUE(battle.IsLoaded());
    EXPECT_EQ(assets->GetBankCount(group), 1);
    EXPECT_TRUE(assets->IsPathBankLoaded("data/anim/boss_anims.big"));
    battle.Load("data/datafile/battle_placements.txt", "data/anim/boss_anims.big", false);
    // The second Load finds the battle loaded and does nothing; a count of 2 would mean a bank
    // that the single Unload does not give back.
    EXPECT_EQ(assets->GetBankCount(group), 1);
    battle.Unload();
    EXPECT_FALSE(battle.IsLoaded());
    EXPECT_EQ(assets->GetBankCount(group), 0);
    // A battle without a bank loads none.
    battle.Load("data/datafile/absent.txt", nullptr, false);
    // The placement file is missing as well, and the battle still counts as loaded.
    EXPECT_TRUE(battle.IsLoaded());
    EXPECT_EQ(assets->GetBankCount(group), 0);
}

// ---- Breakable table ----

TEST_F(ItemManagerTest, TheBreakableTableIsReadOnceCellByCell) {
    // The breakable table is shared by all tests of the program, so each of these tests empties it
    // before and after.
    ResetBreakableTable();
    Write("data/datafile/breakable.csv", "Name,Pieces,Health\r\nCrate,3,10\n");
    MountData();
    EXPECT_TRUE(LoadBreakableTable());
    // Two lines of three cells, the header's included. The first line ends in "\r\n" and the
    // second in "\n", and neither adds a cell.
    EXPECT_EQ(cEnvironmentManager::GetBreakableCellCount(), 6);
    EXPECT_TRUE(LoadBreakableTable());
    // The second call answers true without reading: cells read twice would make 12.
    EXPECT_EQ(cEnvironmentManager::GetBreakableCellCount(), 6);
    ResetBreakableTable();
    EXPECT_EQ(cEnvironmentManager::GetBreakableCellCount(), 0);
}

TEST_F(ItemManagerTest, BreakableNamesGoToTheirColumnsByPosition) {
    ResetBreakableTable();
    std::string text;
    // The header line and eleven more.
    for (int32_t line = 0; line < 12; ++line) {
        // Every field is named by its position and line, such as "n50_1", so a name found in a
        // list tells exactly where it came from.
        for (int32_t position = 0; position <= 90; ++position)
            text +=
                (position > 0 ? ", " : "") + std::string("n") + std::to_string(position) + "_" + std::to_string(line);
        text += "\n";
    }
    Write("data/datafile/breakable.csv", text);
    MountData();
    ASSERT_TRUE(LoadBreakableTable());
    struct tCase {
        int32_t mColumn;
        int32_t mPosition;
    };
    // Lists 0 to 9 take the fields at the same positions, and lists 10 to 49 take positions 50 to
    // 89, forty further on: 10 from 50 and 49 from 89.
    for (const tCase& c : {tCase{0, 0}, tCase{9, 9}, tCase{10, 50}, tCase{49, 89}}) {
        int32_t count = 0;
        const uint32_t* names = GetBreakableColumnNames(c.mColumn, &count);
        ASSERT_EQ(count, BREAKABLE_COLUMN_NAMES) << c.mColumn;  // the eleventh line finds the column full
        const std::string first = "n" + std::to_string(c.mPosition) + "_1";  // the header gives none
        const std::string last = "n" + std::to_string(c.mPosition) + "_10";
        EXPECT_EQ(names[0], HashName(first.c_str())) << c.mColumn;  // blanks before a name are skipped
        EXPECT_EQ(names[9], HashName(last.c_str())) << c.mColumn;
    }
    // Positions 10 to 49 lie in the gap between the two ranges and 90 lies past the second, so
    // none of them has a list.
    EXPECT_EQ(GetBreakableColumn(10), -1);
    EXPECT_EQ(GetBreakableColumn(49), -1);
    EXPECT_EQ(GetBreakableColumn(90), -1);
    // A list number past the last gives null, and the count may be left out.
    EXPECT_EQ(GetBreakableColumnNames(BREAKABLE_COLUMNS, nullptr), nullptr);
    ResetBreakableTable();
}

// A name by its cell's column: 0 to 9 and 50 to 89 feed the fifty lists, others none; a list keeps ten.
TEST(BreakableNames, ColumnsFeedTheirListsUpToTenNames) {
    ResetBreakableTable();
    const struct {
        int32_t mColumn;
        int32_t mList;  // -1: ignored
    } cases[] = {{0, 0}, {9, 9}, {10, -1}, {49, -1}, {50, 10}, {89, 49}, {90, -1}, {-1, -1}};
    // All eight columns are offered the same name, so each list reached holds one "Crate". The
    // four columns outside the ranges must leave no trace.
    for (const auto& c : cases) AddBreakableName("Crate", c.mColumn);
    // An empty or null name is ignored even for a column that has a list, so the total below stays
    // at 4.
    AddBreakableName("", 0);
    AddBreakableName(nullptr, 0);
    int32_t kept = 0;
    for (int32_t list = 0; list < BREAKABLE_COLUMNS; ++list) {
        int32_t count = 0;
        GetBreakableColumnNames(list, &count);
        kept += count;
    }
    EXPECT_EQ(kept, 4);
    for (const auto& c : cases) {
        if (c.mList < 0) continue;
        int32_t count = 0;
        EXPECT_EQ(GetBreakableColumnNames(c.mList, &count)[0], HashName("Crate")) << c.mColumn;
        EXPECT_EQ(count, 1) << c.mColumn;
    }
    // Column 55 feeds list 15. Box0 to Box9 fill it and Box10 is dropped.
    for (int32_t n = 0; n < 11; ++n) AddBreakableName(("Box" + std::to_string(n)).c_str(), 55);
    int32_t count = 0;
    const uint32_t* names = GetBreakableColumnNames(15, &count);
    EXPECT_EQ(count, BREAKABLE_COLUMN_NAMES);
    EXPECT_EQ(names[9], HashName("Box9"));  // the tenth; the eleventh was not kept
    ResetBreakableTable();
}

// Text in positions 0, 12 and 55 names lists 0 and 15 only; an empty field still counts its position;
// a quoted field runs to its quote, "//" ends the line, and a field too long is cut to 255.
TEST_F(ItemManagerTest, BreakableNamesSkipTheHeaderCountEmptyFieldsAndStopAtComments) {
    ResetBreakableTable();
    // Alpha stands at position 0, Twelve at 12 and Fifty five at 55, with every other field empty.
    // If empty fields were not counted, the last name would land at position 2 and so in the wrong
    // list.
    std::string row = "Alpha";
    for (int32_t position = 1; position <= 55; ++position)
        row += position == 12 ? ",Twelve" : position == 55 ? ",  Fifty five" : ",";
    const std::string longName(300, 'x');
    const std::string text = "Head0,Head1\n" + row + "\n\"Quoted, name\" , second // 5th,6th\n" + longName + "\n";
    ReadBreakableNames(text.c_str());
    int32_t count = 0;
    const uint32_t* names = GetBreakableColumnNames(0, &count);
    // One name from each of the three rows: Alpha, the quoted one with its comma kept inside, and
    // the long one.
    ASSERT_EQ(count, 3);
    EXPECT_EQ(names[0], HashName("Alpha"));
    EXPECT_EQ(names[1], HashName("Quoted, name"));
    EXPECT_EQ(names[2], HashName(longName.substr(0, 255).c_str()));
    names = GetBreakableColumnNames(15, &count);
    ASSERT_EQ(count, 1);
    // The two blanks before the name are dropped and the one inside it stays.
    EXPECT_EQ(names[0], HashName("Fifty five"));
    names = GetBreakableColumnNames(1, &count);
    ASSERT_EQ(count, 1) << "the header's second name is none";
    // The blank between the name and the "//" is not part of the name.
    EXPECT_EQ(names[0], HashName("second"));
    // Twelve went to no list, and the fields after the "//" were not read, so every list but 0, 1
    // and 15 is empty.
    for (int32_t column = 2; column < BREAKABLE_COLUMNS; ++column) {
        GetBreakableColumnNames(column, &count);
        EXPECT_EQ(count, column == 15 ? 1 : 0) << column;
    }
    // No text at all is accepted and reads nothing.
    ReadBreakableNames(nullptr);
    ResetBreakableTable();
}

// Lines before the header and between rows that hold no text are no rows of the table.
TEST_F(ItemManagerTest, BreakableNamesTakeTheFirstLineWithTextAsTheHeader) {
    ResetBreakableTable();
    // The comment line, the empty line and the line of blank fields are all passed over, so
    // Head0,Head1 is taken as the header. Were " , ," taken instead, Head0 would enter list 0 and
    // the count below would be 2.
    ReadBreakableNames("// the table\n\n , ,\nHead0,Head1\n\n// none\nAlpha,Beta\n");
    int32_t count = 0;
    const uint32_t* names = GetBreakableColumnNames(0, &count);
    ASSERT_EQ(count, 1) << "the header is not read as names";
    EXPECT_EQ(names[0], HashName("Alpha"));
    names = GetBreakableColumnNames(1, &count);
    ASSERT_EQ(count, 1);
    EXPECT_EQ(names[0], HashName("Beta"));
    ResetBreakableTable();
}

}  // namespace
