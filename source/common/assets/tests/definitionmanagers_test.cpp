// The definition families' managers: their class tables, the item manager's loads and damage
// variants, the level managers' files, the battle's spawned lists, the content manifest, the path
// check shared by every reader of names from data, and the breakable table.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "library/systemlib/common/asyncfilesystem.h"
#include "library/systemlib/common/datafilemanager.h"
#include "library/systemlib/common/filesystem.h"
#include "library/systemlib/common/thread.h"
#include "library/systemlib/testing/testsupport.h"
#include "source/common/ai/environmentmanager/environmentmanager.h"
#include "source/common/animation/animationmanager.h"
#include "source/common/assets/assetclasses.h"
#include "source/common/assets/assetmanager.h"
#include "source/common/assets/assetmanagers.h"
#include "source/common/assets/breakabletable.h"
#include "source/common/assets/contentmanifest.h"
#include "source/common/assets/itemmanager.h"
#include "source/common/assets/levelnames.h"
#include "source/common/assets/levelobjectmanagers.h"
#include "source/common/assets/tests/datafolder.h"
#include "source/common/assets/tests/testfamily.h"

namespace {

using namespace testfamily;
using testsupport::cAssertRecorder;

// ---- Class tables ----

TEST(DefinitionClassTables, HoldEveryFamilyInIndexOrder) {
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
    for (const tCase& c : cases) {
        EXPECT_EQ(c.mCount, c.mExpectedCount) << c.mName;
        EXPECT_STREQ(c.mTable[c.mIndex].mName, c.mName);
    }
    // The placements are the world and layout classes, creators and all.
    for (int32_t i = 0; i < BATTLE_CLASS_COUNT; ++i) {
        const char* name = BATTLE_CLASSES[i].mName;
        const int32_t world = FindAssetClass(WORLD_CLASSES, WORLD_CLASS_COUNT, name);
        const tAssetClass& shared = world >= 0
                                        ? WORLD_CLASSES[world]
                                        : LAYOUT_CLASSES[FindAssetClass(LAYOUT_CLASSES, LAYOUT_CLASS_COUNT, name)];
        EXPECT_EQ(BATTLE_CLASSES[i].mCreator, shared.mCreator) << name;
    }
    EXPECT_EQ(FindAssetClass(WORLD_CLASSES, WORLD_CLASS_COUNT, "cQuad"), -1);
}

TEST(DefinitionClassTables, AFileNamingAClassNotBuiltFailsItsParse) {
    cFamilyFixture family;
    cAssertRecorder::Clear();
    cProtoAssetFactory missions(MISSION_CLASSES, MISSION_CLASS_COUNT);
    const char* text = "cMissionTimer Clock1 { Time = 1 }\n";
    const char* cursor = text;
    EXPECT_FALSE(missions.ParseFile(text, &cursor, nullptr, 0, "missions_test.txt"));
    EXPECT_EQ(missions.GetRoot(), nullptr);
    cAssertRecorder::Clear();
}

// ---- Level data files ----

TEST(LevelDataFiles, NameEachLevelsFilesAndShareOneForTheTestLevels) {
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
        EXPECT_EQ(IsRelativeGamePath(c.mName), c.mAccepted) << c.mName;
        char out[64] = "untouched";
        EXPECT_EQ(ResolvePackageFile("dlc/pack", c.mName, out, sizeof(out)), c.mAccepted) << c.mName;
        if (c.mAccepted) {
            EXPECT_EQ(std::string(out), std::string("dlc/pack/") + c.mName);
        }
    }
    EXPECT_FALSE(IsRelativeGamePath(nullptr));
}

// ---- Items ----

// An item of the test family that registers its damage variant while it is finalised, as the item
// classes do.
class cTestItem : public cTestValues {
public:
    static constexpr uint32_t TYPE = HashName("cTestItem");
    uint32_t GetType() const override { return TYPE; }
    bool Finalise() override {
        if (cItemManager::GetVariantKind(this) >= 0 && cItemManager::Instance() != nullptr)
            cItemManager::Instance()->AddDamageVariant(this);
        return true;
    }
};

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
    cRecordingItemManager() : cItemManager(TEST_ITEM_CLASSES, 2) {}
    std::vector<std::string> mLinks;

protected:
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
    const tCase cases[] = {
        {"Bat_dmg", 0},  {"Bat_heat", 1}, {"Bat_debris", 2}, {"x_heat_dmg", 0}, {"_dmg", -1},    {"_heat", -1},
        {"_debris", -1}, {"Bat", -1},     {"Bat_DMG", -1},   {"Bat_dmgx", -1},  {"a_debris", 2}, {"", -1},
    };
    for (const tCase& c : cases) {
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
    void SetUp() override {
        mSavedFolder = std::filesystem::current_path();
        std::filesystem::current_path(mFolder.Path());
        std::filesystem::create_directories("data/datafile");
        InitThreads();
        ASSERT_NE(CreateAsyncFileSystem(288), nullptr);
        cAssertRecorder::Clear();
    }
    void TearDown() override {
        cItemManager::SetInstance(nullptr);
        delete mItems;
        cDataFileManager::DestroyInstance();
        cFileSystem::Shutdown();
        ShutdownThreads();
        std::filesystem::current_path(mSavedFolder);
        cAssertRecorder::Clear();
    }
    void Write(const char* path, const std::string& text) { datafolder::Write(path, text); }
    void MountData() { datafolder::Mount(); }
    // The recording manager stands where the one item manager would, so the items' Finalise reaches it.
    cRecordingItemManager& Items() {
        if (mItems == nullptr) {
            mItems = new cRecordingItemManager;
            cItemManager::SetInstance(mItems);
        }
        return *mItems;
    }

    cFamilyFixture mFamily;
    testsupport::cTempFolder mFolder;
    std::filesystem::path mSavedFolder;
    cRecordingItemManager* mItems = nullptr;
};

TEST_F(ItemManagerTest, LoadItemsResolvesDamageVariantsByBaseName) {
    Write("data/datafile/items.txt",
          "cTestItem Bat { }\ncTestItem Bat_dmg { }\ncTestItem Pipe_heat { }\ncTestItem Pipe { }\n"
          "cTestItem Orphan_debris { }\n");
    MountData();
    EXPECT_TRUE(Items().LoadItems());
    EXPECT_TRUE(Items().IsLoaded());
    // Variants found after their base and before it both link; a base that is not defined links nothing.
    EXPECT_EQ(Items().mLinks, (std::vector<std::string>{"Bat<-Bat_dmg", "Pipe<-Pipe_heat"}));
    EXPECT_EQ(Items().GetDamageVariantCount(), 0);
    EXPECT_EQ(cAssertRecorder::Count(), 0u);
}

TEST_F(ItemManagerTest, TheSuperBikeWreckServesSevenMoreBikes) {
    Write("data/datafile/items.txt",
          "cTestItem SuperBike { }\ncTestItem RabbitBike { }\ncTestItem WheelchairBike { }\n"
          "cTestItem SuperBike_dmg { }\n");
    MountData();
    Items().LoadItems();
    EXPECT_EQ(Items().mLinks, (std::vector<std::string>{"SuperBike<-SuperBike_dmg", "RabbitBike<-SuperBike_dmg",
                                                        "WheelchairBike<-SuperBike_dmg"}));
}

TEST_F(ItemManagerTest, VariantsPastTheTableAreNotRecorded) {
    cRecordingItemManager& items = Items();
    cTestValues variant;
    variant.SetName("Crate_dmg", 9);
    for (int32_t i = 0; i < cItemManager::MAX_DAMAGE_VARIANTS + 3; ++i) items.AddDamageVariant(&variant);
    EXPECT_EQ(items.GetDamageVariantCount(), cItemManager::MAX_DAMAGE_VARIANTS);
    // The wreck and its seven bikes need eight free records.
    cRecordingItemManager fresh;
    cTestValues wreck;
    wreck.SetName("SuperBike_dmg", 13);
    for (int32_t i = 0; i < cItemManager::MAX_DAMAGE_VARIANTS - 9; ++i) fresh.AddDamageVariant(&variant);
    fresh.AddDamageVariant(&wreck);
    EXPECT_EQ(fresh.GetDamageVariantCount(), cItemManager::MAX_DAMAGE_VARIANTS - 1);
    fresh.AddDamageVariant(&wreck);
    EXPECT_EQ(fresh.GetDamageVariantCount(), cItemManager::MAX_DAMAGE_VARIANTS);
}

TEST_F(ItemManagerTest, AMissingItemFileAssertsAndLeavesTheForestEmpty) {
    MountData();
    testing::internal::CaptureStdout();
    EXPECT_FALSE(Items().LoadItems());
    const std::string log = testing::internal::GetCapturedStdout();
    EXPECT_NE(log.find("[LOAD] <Before Parsing items.txt> took "), std::string::npos);
    EXPECT_NE(log.find("[LOAD] <Parsing items.txt> took "), std::string::npos);
    EXPECT_TRUE(cAssertRecorder::Saw(
        "ret_val && \"You must have a valid item file or we can't reference any stuff in the world\""));
    EXPECT_EQ(Items().GetRoot(), nullptr);
}

TEST_F(ItemManagerTest, MoreThan274CinematicItemsAssert) {
    for (int32_t count : {274, 275}) {
        std::string text;
        for (int32_t i = 0; i < count; ++i) text += "cCinematicsItem Cine" + std::to_string(i) + " { }\n";
        Write("data/datafile/items.txt", text);
        MountData();
        cAssertRecorder::Clear();
        Items().LoadItems();
        EXPECT_EQ(cAssertRecorder::Saw("cinematic_item_count < 275"), count == 275) << count;
    }
}

TEST_F(ItemManagerTest, AnExtraItemFileLoadedTwiceIsParsedOnce) {
    Write("extra.txt", "cTestItem Extra { }\n");
    EXPECT_TRUE(Items().LoadAdditionalItemFile("extra.txt"));
    EXPECT_TRUE(Items().LoadAdditionalItemFile("extra.txt"));
    int32_t count = 0;
    Items().CountObjectsOfType(cTestItem::TYPE, Items().GetRoot(), nullptr, &count, false);
    EXPECT_EQ(count, 1);
    EXPECT_EQ(Items().GetExtraFileCount(), 1);
    // A file that could not be read is not remembered as loaded.
    EXPECT_FALSE(Items().LoadAdditionalItemFile("absent.txt"));
    EXPECT_FALSE(Items().LoadAdditionalItemFile("absent.txt"));
    EXPECT_EQ(Items().GetExtraFileCount(), 1);
    // Past sixteen remembered files a file is parsed every time.
    for (int32_t i = 0; i < 20; ++i) {
        const std::string name = "more" + std::to_string(i) + ".txt";
        Write(name.c_str(), "cTestItem More" + std::to_string(i) + " { }\n");
        EXPECT_TRUE(Items().LoadAdditionalItemFile(name.c_str()));
    }
    EXPECT_EQ(Items().GetExtraFileCount(), cItemManager::MAX_EXTRA_FILES);
    EXPECT_TRUE(Items().LoadAdditionalItemFile("more19.txt"));
    EXPECT_NE(Items().FindByName("More19", nullptr), nullptr);
    count = 0;
    Items().CountObjectsOfType(cTestItem::TYPE, Items().GetRoot(), nullptr, &count, false);
    EXPECT_EQ(count, 1 + 20 + 1);
}

// ---- Content manifest ----

TEST_F(ItemManagerTest, TheManifestLoadsItsEntriesFromTheContentFolder) {
    cAnimationManager::ResetStateGraphFiles();
    std::filesystem::create_directories("pack/items");
    Write("pack/items/all.txt", "cTestItem Downloaded { }\n");
    for (const char* bank : {"elsewhere/banks.big", "pack/banks.big", "pack/late.big", "pack/after_the_end.big"})
        ASSERT_TRUE(testsupport::WriteTestArchive(bank, {"walk"}));
    Write("pack/manifest.txt",
          "// the package's files\n"
          "stategraph=graphs.txt\r\n"
          "colour=red\n"
          "items=items/all.txt\n"
          "anim=../elsewhere/banks.big\n"
          "anim=banks.big\n"
          "no equals sign\n"
          "anim=late.big\n"
          "\n"
          "anim=after_the_end.big\n");
    Items();
    cAssetManagerScope assets;
    EXPECT_TRUE(ReadContentManifest("pack/manifest.txt", "pack"));
    EXPECT_EQ(cAnimationManager::GetStateGraphFileCount(), 1);
    EXPECT_STREQ(cAnimationManager::GetLastStateGraphFile(), "pack/graphs.txt");
    EXPECT_NE(Items().FindByName("Downloaded", nullptr), nullptr);
    // A key that meets the line end before "=" takes nothing of the next line.
    const int32_t group = cAssetManager::BANK_GROUP_DOWNLOADED;
    ASSERT_EQ(assets->GetBankCount(group), 2);
    EXPECT_STREQ(assets->GetBank(group, 0)->GetPath(), "pack/banks.big");
    EXPECT_STREQ(assets->GetBank(group, 1)->GetPath(), "pack/late.big");
    EXPECT_FALSE(ReadContentManifest("pack/absent.txt", "pack"));
    cAnimationManager::ResetStateGraphFiles();
}

// ---- Level managers ----

TEST_F(ItemManagerTest, LevelManagersSkipMissingFilesSilently) {
    MountData();
    testing::internal::CaptureStdout();
    cWorldObjectManager world(nullptr);
    cLayoutObjectManager layout(nullptr);
    cMissionObjectManager missions(nullptr);
    EXPECT_FALSE(world.LoadWaypoints(LEVEL_CORVANE_CASINO));
    layout.LoadLayout(LEVEL_CORVANE_CASINO);
    EXPECT_FALSE(missions.LoadMissions(0));
    EXPECT_FALSE(world.LoadWaypoints(LEVEL_COUNT + 5));
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    EXPECT_EQ(cAssertRecorder::Count(), 0u);
}

TEST(LevelFiles, TheMinigameArenaLoadsTheChosenArenasFiles) {
    cMinigamesAssetManager minigames;
    EXPECT_EQ(GetLevelForFiles(&minigames, LEVEL_ARENA_MINIGAMES), LEVEL_ARENA_MINIGAMES);
    EXPECT_EQ(GetLevelForFiles(nullptr, LEVEL_ARENA_MINIGAMES), LEVEL_ARENA_MINIGAMES);
    minigames.SetChosenArenaLevel(LEVEL_ARENA_KCOT);
    EXPECT_EQ(GetLevelForFiles(&minigames, LEVEL_ARENA_MINIGAMES), LEVEL_ARENA_KCOT);
    // Only the minigame arena follows the choice.
    EXPECT_EQ(GetLevelForFiles(&minigames, LEVEL_ARENA_STADIUM), LEVEL_ARENA_STADIUM);
}

TEST(BattleAssetManager, SpawnedListsStopAtTheirCapacity) {
    cFamilyFixture family;
    struct cOpen : cBattleAssetManager {
        using cBattleAssetManager::AddSpawned;
        using cBattleAssetManager::cBattleAssetManager;
    };
    cOpen battle(nullptr);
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
    EXPECT_FALSE(battle.AddSpawned(cBattleAssetManager::SPAWNED_LIST_COUNT, &objects[0]));
}

TEST_F(ItemManagerTest, ABattleLoadsOnceAndItsUnloadGivesBackItsBank) {
    Write("data/datafile/battle_placements.txt", "\n");
    ASSERT_TRUE(testsupport::WriteTestArchive("data/anim/boss_anims.big", {"swing"}));
    MountData();
    cAssetManagerScope assets;
    const int32_t group = cAssetManager::BANK_GROUP_PATH;
    cBattleAssetManager battle(nullptr);
    battle.Load("data/datafile/battle_placements.txt", "data/anim/boss_anims.big", false);
    EXPECT_TRUE(battle.IsLoaded());
    EXPECT_EQ(assets->GetBankCount(group), 1);
    EXPECT_TRUE(assets->IsPathBankLoaded("data/anim/boss_anims.big"));
    battle.Load("data/datafile/battle_placements.txt", "data/anim/boss_anims.big", false);
    EXPECT_EQ(assets->GetBankCount(group), 1);
    battle.Unload();
    EXPECT_FALSE(battle.IsLoaded());
    EXPECT_EQ(assets->GetBankCount(group), 0);
    // A battle without a bank loads none.
    battle.Load("data/datafile/absent.txt", nullptr, false);
    EXPECT_TRUE(battle.IsLoaded());
    EXPECT_EQ(assets->GetBankCount(group), 0);
}

// ---- Breakable table ----

TEST_F(ItemManagerTest, TheBreakableTableIsReadOnceCellByCell) {
    ResetBreakableTable();
    Write("data/datafile/breakable.csv", "Name,Pieces,Health\r\nCrate,3,10\n");
    MountData();
    EXPECT_TRUE(LoadBreakableTable());
    EXPECT_EQ(cEnvironmentManager::GetBreakableCellCount(), 6);
    EXPECT_TRUE(LoadBreakableTable());
    EXPECT_EQ(cEnvironmentManager::GetBreakableCellCount(), 6);
    ResetBreakableTable();
    EXPECT_EQ(cEnvironmentManager::GetBreakableCellCount(), 0);
}

TEST_F(ItemManagerTest, BreakableNamesGoToTheirColumnsByPosition) {
    ResetBreakableTable();
    std::string text;
    for (int32_t line = 0; line < 11; ++line) {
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
    for (const tCase& c : {tCase{0, 0}, tCase{9, 9}, tCase{10, 50}, tCase{49, 89}}) {
        int32_t count = 0;
        const uint32_t* names = GetBreakableColumnNames(c.mColumn, &count);
        ASSERT_EQ(count, BREAKABLE_COLUMN_NAMES) << c.mColumn;  // the eleventh line finds the column full
        const std::string first = "n" + std::to_string(c.mPosition) + "_0";
        const std::string last = "n" + std::to_string(c.mPosition) + "_9";
        EXPECT_EQ(names[0], HashName(first.c_str())) << c.mColumn;  // blanks before a name are skipped
        EXPECT_EQ(names[9], HashName(last.c_str())) << c.mColumn;
    }
    EXPECT_EQ(GetBreakableColumn(10), -1);
    EXPECT_EQ(GetBreakableColumn(49), -1);
    EXPECT_EQ(GetBreakableColumn(90), -1);
    EXPECT_EQ(GetBreakableColumnNames(BREAKABLE_COLUMNS, nullptr), nullptr);
    ResetBreakableTable();
}

}  // namespace
