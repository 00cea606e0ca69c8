// The item definitions: every class's reported type and the queries it answers, the bases' Finalise
// rules and load distances, the player weapon's actions read from names, and the simple, info and
// other weapon items' own rules.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

#include "library/systemlib/common/asyncfilesystem.h"
#include "library/systemlib/common/filesystem.h"
#include "library/systemlib/common/thread.h"
#include "library/systemlib/testing/testsupport.h"
#include "source/common/ai/broadcastmanager.h"
#include "source/common/ai/environmentmanager/environmentmanager.h"
#include "source/common/ai/environmentmanager/prop.h"
#include "source/common/ai/hitinfo.h"
#include "source/common/ai/proptracker/proptracker.h"
#include "source/common/ai/tests/lonezombie.h"
#include "source/common/ai/thememanager/thememanager.h"
#include "source/common/ai/zombieinfo.h"
#include "source/common/assets/assetmanagers/zombiemanager/zombiemanager.h"
#include "source/common/assets/assetclasses.h"
#include "source/common/assets/assetfactoryobjects/item/actoritems.h"
#include "source/common/assets/assetfactoryobjects/item/infoitems.h"
#include "source/common/assets/assetfactoryobjects/item/simpleitems.h"
#include "source/common/assets/assetfactoryobjects/item/weapon/playerweaponitem.h"
#include "source/common/assets/assetfactoryobjects/item/weapon/weaponattackworld.h"
#include "source/common/assets/assetfactoryobjects/item/weapon/weaponitems.h"
#include "source/common/assets/assetfactoryobjects/item/zombieitems.h"
#include "source/common/assets/gameactors/gameactor.h"
#include "source/common/assets/gameactors/tests/animstatefixture.h"
#include "source/common/assets/itemmanager.h"
#include "source/common/assets/levelnames.h"
#include "source/common/assets/tests/itemstest.h"
#include "source/common/assets/tests/testfamily.h"
#include "source/common/audio/audiomanager.h"
#include "source/common/core/broadcastevents.h"
#include "source/common/core/config.h"
#include "source/common/core/tests/gametestworld.h"
#include "source/common/storage/gamedata.h"
#include "source/common/storage/playerdatatracker.h"

namespace {

using testfamily::cFamilyFixture;
using testsupport::cAssertRecorder;

// A prop that stands for an item definition by its name.
class cTestProp : public cProp {
public:
    // The name is hashed once here and GetItemNameHash hands the result back, so weapon code that
    // looks at a prop's item name sees whatever name a test picks, whether or not a definition of
    // that name has been parsed.
    cTestProp(const char* item, tPropTransform* transform) : cProp(transform), mItemHash(HashName(item)) {}
    uint32_t GetItemNameHash() const override { return mItemHash; }
    uint32_t mItemHash;
};

// ---- Every class ----

struct tClassCase {
    // Compared with strcmp against the names in ITEM_CLASSES, so it has to match a table entry
    // exactly, case included.
    const char* mName;
    // GetType is expected to return the HashName of this text. It can be a base's name:
    // cNPCWeaponItem reports cPortableItem, and most of the weapon information items report
    // cWeaponInfoExtensionItem.
    const char* mReportedType;
    // The whole set the class answers, inherited queries included. An initializer_list only refers
    // to its elements; these stay valid because the lists are initialised in place inside a table
    // of static lifetime. A copy of a list does not keep its elements alive.
    std::initializer_list<eItemQuery> mQueries;
};

// Pastes the short name onto ITEM_QUERY_, so Q(FOOD) becomes ITEM_QUERY_FOOD. These one-word
// macros are undefined right after the table so that they cannot touch later code.
#define Q(name) ITEM_QUERY_##name
// The physics, portable and weapon chains' queries.
#define PHYS Q(PHYSICS)
// Each chain macro expands to a comma-separated list that ends with its base's list, so a row
// names its own query and then one macro. PWPN, for example, expands to the player weapon, weapon,
// portable and physics queries.
#define PORT Q(PORTABLE), PHYS
#define PWPN Q(PLAYER_WEAPON), Q(WEAPON), PORT
#define INFO Q(WEAPON_INFO_EXTENSION)
#define VEH Q(VEHICLE), PHYS
#define WVEH Q(WEAPONIZED_VEHICLE), VEH
#define BHV Q(SURVIVOR_BEHAVIOUR)
// Rows may stand in any order, since the test finds them by name, but their number matters: it is
// compared with the number of classes that have a creator. A new creatable class therefore needs
// exactly one row. An empty list, as for cEnhancedThemedItem, means that the class answers no
// query at all.
const tClassCase CLASS_CASES[] = {
    {"cAttachedToZombieInfoItem", "cWeaponInfoExtensionItem", {INFO, Q(ATTACHED_TO_ZOMBIE_INFO)}},
    {"cUtilityItem", "cUtilityItem", {Q(UTILITY), PHYS}},
    {"cFoodItem", "cFoodItem", {Q(FOOD), PORT}},
    {"cPlayerWeaponItem", "cPlayerWeaponItem", {PWPN}},
    {"cCinematicsItem", "cCinematicsItem", {Q(CINEMATICS), PHYS}},
    {"cExplosiveItem", "cExplosiveItem", {Q(EXPLOSIVE), PWPN}},
    {"cNPCWeaponItem", "cPortableItem", {Q(NPC_WEAPON), Q(WEAPON), PORT}},
    {"cKnowledgeItem", "cKnowledgeItem", {Q(KNOWLEDGE), PORT}},
    {"cWeaponBreakInfoItem", "cWeaponInfoExtensionItem", {INFO, Q(WEAPON_BREAK_INFO)}},
    {"cFirearmItem", "cFirearmItem", {Q(FIREARM), PWPN}},
    {"cClothingItem", "cClothingItem", {Q(CLOTHING), PHYS}},
    {"cToolItem", "cToolItem", {Q(TOOL), PORT}},
    {"cMoneyItem", "cMoneyItem", {Q(MONEY), PHYS}},
    {"cOarsawItem", "cOarsawItem", {PWPN}},
    {"cChainsawItem", "cChainsawItem", {PWPN}},
    {"cProjectileLauncherItem", "cProjectileLauncherItem", {Q(PROJECTILE_LAUNCHER), PWPN}},
    {"cClusterLauncherItem", "cClusterLauncherItem", {Q(CLUSTER_LAUNCHER), Q(PROJECTILE_LAUNCHER), PWPN}},
    {"cSprayItem", "cSprayItem", {Q(SPRAY), PWPN}},
    {"cDelayedActivationItem", "cDelayedActivationItem", {Q(DELAYED_ACTIVATION), PWPN}},
    {"cKeyItem", "cKeyItem", {Q(KEY), PORT}},
    {"cComboCardItem", "cComboCardItem", {Q(COMBO_CARD)}},
    {"cDummyObjectItem", "cDummyObjectItem", {Q(DUMMY_OBJECT), PHYS}},
    {"cWeaponInfoExtensionItem", "cWeaponInfoExtensionItem", {INFO}},
    {"cAttackCameraInfoItem", "cWeaponInfoExtensionItem", {INFO, Q(ATTACK_CAMERA_INFO)}},
    {"cSecondaryPropInfoItem", "cWeaponInfoExtensionItem", {INFO, Q(SECONDARY_PROP_INFO)}},
    {"cOverridePrimaryPropInfoItem", "cWeaponInfoExtensionItem", {INFO, Q(OVERRIDE_PRIMARY_PROP_INFO)}},
    {"cBouncableInfoItem", "cWeaponInfoExtensionItem", {INFO, Q(BOUNCABLE_INFO)}},
    {"cLimbDestroyInfoItem", "cWeaponInfoExtensionItem", {INFO, Q(LIMB_DESTROY_INFO)}},
    {"cWeaponAimWarperInfoItem", "cWeaponInfoExtensionItem", {INFO, Q(WEAPON_AIM_WARPER_INFO)}},
    {"cPrestigePointInfoItem", "cWeaponInfoExtensionItem", {INFO, Q(PRESTIGE_POINT_INFO)}},
    {"cAlternateTextureInfoItem", "cAlternateTextureInfoItem", {Q(ALTERNATE_TEXTURE_INFO)}},
    {"cGunProjectileInfoItem", "cWeaponInfoExtensionItem", {INFO, Q(GUN_PROJECTILE_INFO)}},
    {"cPropHitZombieInfoItem", "cWeaponInfoExtensionItem", {INFO, Q(PROP_HIT_ZOMBIE_INFO)}},
    {"cPropLifetimeInfoItem", "cWeaponInfoExtensionItem", {INFO, Q(PROP_LIFETIME_INFO)}},
    {"cIdleAnimDisableInfoItem", "cWeaponInfoExtensionItem", {INFO, Q(IDLE_ANIM_DISABLE_INFO)}},
    {"cThemeItem", "cThemeItem", {Q(THEME)}},
    {"cEnhancedThemedItem", "cEnhancedThemedItem", {}},
    {"cWeaponImpactPoseWarperInfoItem", "cWeaponInfoExtensionItem", {INFO, Q(WEAPON_IMPACT_POSE_WARPER_INFO)}},
    {"cNPCItem", "cNPCItem", {Q(NPC)}},
    {"cSurvivorItem", "cSurvivorItem", {Q(SURVIVOR), Q(NPC)}},
    {"cPlayerItem", "cPlayerItem", {Q(PLAYER)}},
    {"cSimpleAgentItem", "cSimpleAgentItem", {Q(SIMPLE_AGENT), PORT}},
    {"cSurvivorNatureItem", "cSurvivorNatureItem", {Q(SURVIVOR_NATURE)}},
    {"cSurvivorNatureBehaviourItem", "cSurvivorNatureBehaviourItem", {Q(SURVIVOR_NATURE_BEHAVIOUR)}},
    {"cSurvivorNatureEventReaction", "cSurvivorNatureBehaviourItem", {Q(SURVIVOR_NATURE_BEHAVIOUR)}},
    {"cZombieAnimSetItem", "cZombieAnimSetItem", {Q(ZOMBIE_ANIM_SET)}},
    {"cZombieClassItem", "cZombieClassItem", {Q(ZOMBIE_CLASS)}},
    {"cZombieBehaviourItem", "cZombieBehaviourItem", {Q(ZOMBIE_BEHAVIOUR)}},
    {"cZombieLevelTuningItem", "cZombieLevelTuningItem", {Q(ZOMBIE_LEVEL_TUNING)}},
    {"cZombieLureItem", "cZombieLureItem", {Q(ZOMBIE_LURE), PHYS}},
    {"cVehicleItem", "cVehicleItem", {VEH}},
    {"cWeaponizedVehicleItem", "cVehicleItem", {WVEH}},
    {"cBikeItem", "cBikeItem", {Q(BIKE), Q(BIKE_SECOND), WVEH}},
    {"cWheelchairBikeItem", "cBikeItem", {Q(WHEELCHAIR_BIKE), Q(BIKE), Q(BIKE_SECOND), WVEH}},
    {"cWheelchairTankItem", "cVehicleItem", {Q(WHEELCHAIR_TANK), WVEH}},
    {"cZombieTankItem", "cVehicleItem", {Q(ZOMBIE_TANK), Q(ZOMBIE_TANK_SECOND), VEH}},
    {"cHelicopterItem", "cHelicopterItem", {Q(HELICOPTER), PHYS}},
    {"cKCTrainItem", "cKCTrainItem", {Q(KC_TRAIN), PHYS}},
    {"cRideableItem", "cRideableItem", {Q(RIDEABLE), PWPN}},
    {"cApplianceItem", "cApplianceItem", {Q(APPLIANCE), PHYS}},
    {"cRollableItem", "cRollableItem", {Q(ROLLABLE), PHYS}},
    {"cCannonItem", "cCannonItem", {Q(CANNON), PHYS}},
    {"cComboStationItem", "cComboStationItem", {Q(COMBO_STATION), PHYS}},
    {"cButtonPropItem", "cButtonPropItem", {Q(BUTTON_PROP), PHYS}},
    {"cItemDispenserItem", "cItemDispenserItem", {Q(ITEM_DISPENSER), PHYS}},
    {"cClothingDispenserItem", "cClothingDispenserItem", {Q(CLOTHING_DISPENSER), PHYS}},
    {"cBlockingVolumeItem", "cBlockingVolumeItem", {Q(BLOCKING_VOLUME), PHYS}},
    {"cSlotMachineItem", "cSlotMachineItem", {Q(SLOT_MACHINE), PHYS}},
    {"cSlotMachineHugeItem", "cSlotMachineHugeItem", {Q(SLOT_MACHINE_HUGE), PHYS}},
    {"cPawnShopDisplayItem", "cPawnShopDisplayItem", {Q(PAWN_SHOP_DISPLAY), PHYS}},
    {"cPokerTableItem", "cPokerTableItem", {Q(POKER_TABLE), PHYS}},
    {"cVendingMachineItem", "cVendingMachineItem", {Q(VENDING_MACHINE), PHYS}},
    {"cDoorItem", "cDoorItem", {Q(DOOR), PHYS}},
    {"cBumperItem", "cBumperItem", {Q(BUMPER), PHYS}},
    {"cQueenBeeItem", "cQueenBeeItem", {Q(QUEEN_BEE), PORT}},
    {"cPushableItem", "cPushableItem", {Q(PUSHABLE), PWPN}},
    // Built on the player weapon, but no player weapon.
    {"cMicroGameItem", "cMicroGameItem", {Q(MICRO_GAME), Q(WEAPON), PORT}},
    {"cWanderBehaviour", "cSurvivorBehaviourItem", {BHV}},
    {"cFriendBehaviour", "cSurvivorBehaviourItem", {Q(FRIEND_BEHAVIOUR), BHV}},
    {"cAnimationBehaviour", "cSurvivorBehaviourItem", {BHV}},
    {"cHostileBehaviour", "cSurvivorBehaviourItem", {Q(HOSTILE_BEHAVIOUR), BHV}},
    {"cGotoPointBehaviour", "cSurvivorBehaviourItem", {Q(GOTO_POINT_BEHAVIOUR), BHV}},
    {"cFollowPlayerBehaviour", "cSurvivorBehaviourItem", {Q(FOLLOW_PLAYER_BEHAVIOUR), BHV}},
    {"cFrightenedBehaviour", "cSurvivorBehaviourItem", {Q(FRIGHTENED_BEHAVIOUR), BHV}},
    {"cReceiveItemBehaviour", "cSurvivorBehaviourItem", {BHV}},
    {"cGunAttackBehaviour", "cSurvivorBehaviourItem", {Q(GUN_ATTACK_BEHAVIOUR), BHV}},
    {"cMeleeAttackBehaviour", "cSurvivorBehaviourItem", {Q(MELEE_ATTACK_BEHAVIOUR), BHV}},
};
#undef BHV
#undef WVEH
#undef VEH
#undef INFO
#undef PWPN
#undef PORT
#undef PHYS
#undef Q

// Every class of the item table that can be made has a row here: its reported type, the queries it
// answers (no more, no fewer), and registrations that fit the registry without a repeated name.
TEST(ItemClasses, EveryBuiltClassReportsItsTypeAndAnswersExactlyItsQueries) {
    // Stands around the whole loop, so every object is created and freed within the fixture's
    // lifetime.
    cFamilyFixture family;
    int32_t built = 0;
    for (int32_t index = 0; index < ITEM_CLASS_COUNT; ++index) {
        const tAssetClass& entry = ITEM_CLASSES[index];
        // A table entry may have no creator. Such entries need no row and are left out of the
        // count that is compared with the rows at the end.
        if (entry.mCreator == nullptr) continue;
        ++built;
        const tClassCase* found = nullptr;
        for (const tClassCase& c : CLASS_CASES)
            if (std::strcmp(c.mName, entry.mName) == 0) found = &c;
        // Has to be an ASSERT: the row is dereferenced below, and a class without one would lead
        // to a null pointer.
        ASSERT_NE(found, nullptr) << entry.mName << " has no row";
        cAssetFactoryObject* object = entry.mCreator();
        ASSERT_NE(object, nullptr) << entry.mName;
        // An unchecked downcast. It relies on every creator in ITEM_CLASSES making something
        // derived from cBaseItem.
        cBaseItem* item = static_cast<cBaseItem*>(object);
        // The reported type and the class test are separate things. A cWheelchairBikeItem reports
        // the type cBikeItem, yet IsA still recognises it under its own name.
        EXPECT_EQ(item->GetType(), HashName(found->mReportedType)) << entry.mName;
        // The class tests by name see the class itself and every base up to the root.
        EXPECT_TRUE(item->IsA(entry.mName)) << entry.mName;
        EXPECT_TRUE(item->IsA("cBaseItem")) << entry.mName;
        EXPECT_FALSE(item->IsA("cNoSuchItem")) << entry.mName;
        // Walks all query values, not only those of the row, so an answer too many fails as surely
        // as one too few. For cFoodItem the food, portable and physics queries must return the
        // item and all the others null.
        for (int32_t q = 0; q < ITEM_QUERY_COUNT; ++q) {
            const eItemQuery query = static_cast<eItemQuery>(q);
            bool expected = false;
            for (eItemQuery answered : found->mQueries) expected = expected || answered == query;
            EXPECT_EQ(item->AnswerQuery(query) == item, expected) << entry.mName << " " << GetItemQueryName(query);
            // The comparison above would also accept an unexpected answer that points to some
            // other object, because that is not equal to the item either. This second check
            // insists on null.
            if (!expected) {
                EXPECT_EQ(item->AnswerQuery(query), nullptr) << entry.mName << " " << GetItemQueryName(query);
            }
        }
        int32_t count = 0;
        // Fills the shared property registry with this object's members and reports how many there
        // are. The registry keeps pointers to members, so the checks that follow run before the
        // object is freed.
        RegisterObjectProperties(object, &count);
        // Strictly below the capacity, so a class that fills the registry to its last slot fails
        // here too.
        EXPECT_LT(count, MAX_ASSET_PROPERTIES) << entry.mName;
        EXPECT_EQ(CountRepeatedAssetProperties(), 0) << entry.mName;
        cGameObjectFactory::Instance()->Free(object);
    }
    // Together with the row check in the loop this closes both directions: every creatable class
    // has a row, and no row is left for a class that the table no longer creates.
    EXPECT_EQ(built, static_cast<int32_t>(sizeof(CLASS_CASES) / sizeof(CLASS_CASES[0])));
    // No class answers slot 42.
    EXPECT_FALSE(cPlayerWeaponItem::QUERIES.Has(ITEM_QUERY_SLOT_42));
}

// ---- Definitions read from text ----

using ItemDefinitionsTest = testfamily::cItemsTest;

// One definition for each case: no AssetFilename, an explicit one that is kept word for word, and
// a name so long that the 20-character folder prefix plus the name overflows the path. The last
// still loads, only with an empty model file.
TEST_F(ItemDefinitionsTest, AModelFileFollowsTheNameWhenTheNameIsAGamePath) {
    testing::internal::CaptureStdout();
    ASSERT_TRUE(
        Parse("cUtilityItem Crate { }\ncUtilityItem Lamp { AssetFilename = \"data/models/lamp\" }\n"
              "cUtilityItem A123456789012345678901234567890123456789012345678901234567 { }\n"));
    EXPECT_STREQ(Find<cPhysicsItem>("Crate")->mAssetFilename.GetText(), "data/models/weapons/Crate");
    EXPECT_STREQ(Find<cPhysicsItem>("Lamp")->mAssetFilename.GetText(), "data/models/lamp");
    // A path that does not fit gives no model file, and so does a name that would leave the folder.
    EXPECT_STREQ(
        Find<cPhysicsItem>("A123456789012345678901234567890123456789012345678901234567")->mAssetFilename.GetText(), "");
    // Starts with text in it, so the check below proves that a refusal writes an empty string and
    // does not merely leave the buffer alone.
    char path[64] = "untouched";
    // A name becomes one part of a path. Two dots, a relative climb and a leading slash are each
    // refused, while a plain word such as Bat is put into the format as it stands.
    EXPECT_FALSE(FormatItemPath(path, sizeof(path), "data/models/weapons/%s", ".."));
    EXPECT_STREQ(path, "");
    EXPECT_FALSE(FormatItemPath(path, sizeof(path), "data/models/weapons/%s", "../../etc"));
    EXPECT_FALSE(FormatItemPath(path, sizeof(path), "anm_%s.big", "/abs"));
    EXPECT_TRUE(FormatItemPath(path, sizeof(path), "anm_%s.big", "Bat"));
    EXPECT_STREQ(path, "anm_Bat.big");
    const std::string log = testing::internal::GetCapturedStdout();
    EXPECT_NE(log.find("refused item path name \"..\""), std::string::npos);
}

TEST_F(ItemDefinitionsTest, EmptyPooledStringsAreGivenBackAndReadAsEmpty) {
    // The pool is shared, so the test compares against its count at this moment instead of
    // expecting an absolute number.
    const int32_t before = cGameObjectFactory::Instance()->GetStringNamePool().GetCurrent();
    ASSERT_TRUE(Parse("cUtilityItem Crate { IconFilename = \"\" AudioItemName = \"crate\" }\n"));
    // This pointer is good only until DeleteAll below. After that the test reads nothing but the
    // pool's count.
    const cPhysicsItem* crate = Find<cPhysicsItem>("Crate");
    EXPECT_STREQ(crate->GetIconFilename(), "");
    // The member itself is null and the getter turns that into an empty string, so code that reads
    // the member directly has to be ready for null.
    EXPECT_EQ(crate->mIconFilename, nullptr);
    EXPECT_STREQ(PooledText(crate->mAudioItemName), "crate");
    // Two strings were parsed but one is left in the pool: the empty icon name was given back at
    // once, and "crate" stays until its owner is deleted.
    EXPECT_EQ(cGameObjectFactory::Instance()->GetStringNamePool().GetCurrent(), before + 1);
    mItems.DeleteAll();
    EXPECT_EQ(cGameObjectFactory::Instance()->GetStringNamePool().GetCurrent(), before);
}

// Crate and Bat set 40 and get 40. Box and Pipe set nothing and fall back to 25. The card is not a
// physics item, and its -1 sets it apart from any real distance.
TEST_F(ItemDefinitionsTest, LoadDistancesFollowEachClassRule) {
    ASSERT_TRUE(
        Parse("cUtilityItem Crate { LoadDistance = 40 }\ncUtilityItem Box { }\n"
              "cPlayerWeaponItem Bat { LoadDistance = 40 }\ncPlayerWeaponItem Pipe { }\n"
              "cComboCardItem Card { }\n"));
    // Without a level the scale is 1: the weapon's own distance is never scaled, its fallback is.
    EXPECT_EQ(Find<cBaseItem>("Crate")->GetLoadDistance(), 40.0f);
    EXPECT_EQ(Find<cBaseItem>("Box")->GetLoadDistance(), 25.0f);
    EXPECT_EQ(Find<cBaseItem>("Bat")->GetLoadDistance(), 40.0f);
    EXPECT_EQ(Find<cBaseItem>("Pipe")->GetLoadDistance(), 25.0f);
    EXPECT_EQ(Find<cBaseItem>("Card")->GetLoadDistance(), -1.0f);
}

TEST_F(ItemDefinitionsTest, PortableItemsKeepAPositiveScaleAndCanLogTheirHandlingStyle) {
    // The configuration is global, so the whole structure is copied here and put back before the
    // checks, leaving later tests with the settings they expect.
    const tConfig saved = gConfig;
    gConfig.print_handling_styles = true;
    testing::internal::CaptureStdout();
    // The scale -3 is not positive and is replaced by 1, while 0.5 is kept. Handling style 1
    // prints as 2-HAND and style 7 as invalid, yet neither the bad scale nor the bad style makes
    // the parse fail.
    ASSERT_TRUE(
        Parse("cFoodItem Soda { PropScaleMultiplier = -3 HandlingStyle = 1 }\n"
              "cFoodItem Pie { PropScaleMultiplier = 0.5 HandlingStyle = 7 }\n"));
    const std::string log = testing::internal::GetCapturedStdout();
    gConfig = saved;
    EXPECT_EQ(Find<cPortableItem>("Soda")->mPropScaleMultiplier, 1.0f);
    EXPECT_EQ(Find<cPortableItem>("Pie")->mPropScaleMultiplier, 0.5f);
    EXPECT_NE(log.find("Soda: 2-HAND\n"), std::string::npos);
    EXPECT_NE(log.find("Pie: *** INVALID! ***\n"), std::string::npos);
    EXPECT_TRUE(Find<cFoodItem>("Soda")->IsDrink());
    // Without a thrower the force is the definition's own.
    EXPECT_EQ(GetThrowForce(*Find<cPortableItem>("Soda"), nullptr), 10.0f);
}

TEST_F(ItemDefinitionsTest, NamesAndTypeSearchesUseTheReportedTypes) {
    ASSERT_TRUE(Parse("cNPCWeaponItem Rifle { }\ncFoodItem QueenBeeJar { }\ncMoneyItem Cash { }\n"));
    // A null item is of no kind; the function answers false instead of dereferencing it.
    EXPECT_FALSE(IsItemOfKind(nullptr, 36));
    EXPECT_TRUE(IsItemOfKind(Find<cBaseItem>("QueenBeeJar"), 36));
    EXPECT_FALSE(IsItemOfKind(Find<cBaseItem>("Cash"), 36));
    EXPECT_TRUE(IsMoneyItem(Find<cBaseItem>("Cash")));
    int32_t count = 0;
    // The search compares reported types, not queries. Rifle is counted because cNPCWeaponItem
    // reports cPortableItem, while QueenBeeJar, which is portable by its queries, reports
    // cFoodItem and is passed over.
    mItems.CountObjectsOfType(HashName("cPortableItem"), mItems.GetRoot(), nullptr, &count, false);
    EXPECT_EQ(count, 1);
    // The call adds to the count it is given and does not reset it. With no match the 1 from the
    // call before is still there, so a caller has to start the count at zero itself.
    mItems.CountObjectsOfType(HashName("cNPCWeaponItem"), mItems.GetRoot(), nullptr, &count, false);
    EXPECT_EQ(count, 1);  // unchanged: nothing reports that type
}

// ---- Player weapons ----

TEST_F(ItemDefinitionsTest, ActionNamesBecomeNumbers) {
    // Action 1 names a state of ten characters or fewer, which names nothing: it keeps no button and
    // fails the block, which stays usable.
    EXPECT_FALSE(
        Parse("cPlayerWeaponItem Bat {\n"
              "  ActionButton0 = \"playerbutton_quick_attack\"\n"
              "  ActionDesiredAnimState0 = \"ANIMSTATE_attacksequence\"\n"
              "  ActionRequiredAnimState0 = \"ANIMSTATE_RUNJUMPB\"\n"
              "  HitReaction0 = \"HITREACTION_LIGHT2\"\n"
              "  FatalHitReaction0 = \"hitreaction_light1\"\n"
              "  Impulse0 = 0.3\n"
              "  ActionButton1 = \"PLAYERBUTTON_QUICKRELEASE\"\n"
              "  ActionDesiredAnimState1 = \"JumpB\"\n"
              "  FacialAnimState1 = \"0123456789JumpC\"\n"
              "  HitReaction1 = \"HITREACION_DRILLBUCKET\"\n"
              "  Impulse1 = -2\n"
              "  AttackAudioAssetName2 = \"swing\"\n"
              "  VibrationPattern2 = 30\n"
              "  AudioFilename = \"bat\"\n"
              "}\n"));
    const cPlayerWeaponItem* bat = Find<cPlayerWeaponItem>("Bat");
    ASSERT_NE(bat, nullptr);
    // GetOwnAction hands out a pointer into the weapon's action table. The test dereferences it
    // straight away because index 0 is within the table; indices outside it give null, as checked
    // at the end.
    const tItemAction& a0 = *bat->GetOwnAction(0);
    // The button was written in lower case in the text, so button names are matched without regard
    // to case, unlike the hit types below.
    EXPECT_EQ(a0.mButton, 4);
    EXPECT_EQ(a0.mDesiredState, 27);
    EXPECT_EQ(a0.mRequiredState, 640);
    EXPECT_TRUE(bat->NeedsRunJump());
    EXPECT_EQ(a0.mHitReaction, 1);
    EXPECT_EQ(a0.mFatalHitReaction, -1);  // hit types match with case
    EXPECT_FLOAT_EQ(a0.mImpulse, 0.3f);
    const tItemAction& a1 = *bat->GetOwnAction(1);
    // 891 is what an action holds when its state name leads to no state. "JumpB" is too short to
    // have anything after the ten-character prefix, so it ends up here.
    EXPECT_EQ(a1.mDesiredState, 891);
    // 95 is the value of an action without a button. The text did name a button, but an action
    // without a desired state is not allowed to keep one.
    EXPECT_EQ(a1.mButton, 95);
    // The first ten characters are dropped without being checked, so "0123456789JumpC" is read the
    // same way as a name with the usual ANIMSTATE_ prefix in front of JumpC.
    EXPECT_EQ(a1.mFacialState, 318);
    EXPECT_EQ(a1.mHitReaction, 86);
    // A negative impulse is replaced by 1, whereas the 0.3 of action 0 is taken as it is.
    EXPECT_EQ(a1.mImpulse, 1.0f);
    // The sound is stored as one hash made from the action's asset name together with the weapon's
    // AudioFilename. The cast is needed because the member is signed. Action 3 names no sound and
    // keeps -1.
    EXPECT_EQ(bat->GetOwnAction(2)->mAttackAudio, static_cast<int32_t>(cAudioManager::CreateFileHash("swing", "bat")));
    EXPECT_EQ(bat->GetOwnAction(3)->mAttackAudio, -1);
    // Returns the index of the action whose desired state matches, here action 0 with state 27.
    EXPECT_EQ(bat->FindActionForState(27), 0);
    // Although unset actions hold 891 themselves, asking for 891 finds none of them. Without that
    // rule the search would return an empty action.
    EXPECT_EQ(bat->FindActionForState(891), -1);
    EXPECT_EQ(bat->GetOwnAction(9), nullptr);
    EXPECT_EQ(bat->GetOwnAction(-1), nullptr);
}

TEST_F(ItemDefinitionsTest, InconsistentActionsFailTheBlock) {
    struct tCase {
        const char* mAction;
        bool mLoads;
    };
    // The accepted vibration patterns are not one closed range: 30 and 32 pass while 31 between
    // them is refused. The first row fails for another reason, a button without a desired state.
    const tCase cases[] = {
        {"ActionButton0 = \"PLAYERBUTTON_QUICK_ATTACK\"", false},
        {"VibrationPattern0 = 31", false},
        {"VibrationPattern0 = -1", false},
        {"VibrationPattern0 = 30", true},
        {"VibrationPattern0 = 32", true},
        {"VibrationPattern0 = 0", true},
    };
    for (const tCase& c : cases) {
        // Each case defines Bat anew, so the definition from the case before has to go first;
        // otherwise the lookup could return the old one.
        mItems.DeleteAll();
        testing::internal::CaptureStdout();
        EXPECT_EQ(Parse(std::string("cPlayerWeaponItem Bat { ") + c.mAction + " }\n"), c.mLoads) << c.mAction;
        const std::string log = testing::internal::GetCapturedStdout();
        // The message is required only for the refused vibration patterns. The button case fails
        // the block too, but this test asks for no such text from it.
        if (std::strstr(c.mAction, "Vibration") != nullptr && !c.mLoads) {
            EXPECT_NE(log.find("[GAMEPLAY] >>> INVALID VIBRATION PATTERN: weapon: Bat, pattern:"), std::string::npos);
        }
        // The definition stays usable: a button without a state is taken away.
        if (const cPlayerWeaponItem* bat = Find<cPlayerWeaponItem>("Bat")) {
            // Holds for every case: the vibration cases never name a button, so theirs is 95 from
            // the start.
            EXPECT_EQ(bat->GetOwnAction(0)->mButton, 95) << c.mAction;
        }
    }
}

// A weapon takes its cards and information items from its children in text order. The first card
// wins whatever its index number, and information items after the fourth are dropped, though they
// can still be found by name in the item manager.
TEST_F(ItemDefinitionsTest, AWeaponKeepsItsFirstCardAndAtMostFourInfoItems) {
    ASSERT_TRUE(
        Parse("cPlayerWeaponItem RotatingDisplay {\n"
              "  cComboCardItem First { CardIndexNumber = 1 }\n"
              "  cComboCardItem Second { CardIndexNumber = 2 }\n"
              "  cAttackCameraInfoItem I1 { }\n  cBouncableInfoItem I2 { }\n"
              "  cWeaponAimWarperInfoItem I3 { MaxRotationLeft = 2 }\n  cPropLifetimeInfoItem I4 { }\n"
              "  cLimbDestroyInfoItem I5 { }\n"
              "}\ncPlayerWeaponItem Pipe { }\n"));
    const cPlayerWeaponItem* display = Find<cPlayerWeaponItem>("RotatingDisplay");
    EXPECT_EQ(display->GetComboCard(), Find<cComboCardItem>("First"));
    // The two cards come earlier in the text but take none of the information places, so I1 is at
    // index 0.
    EXPECT_EQ(display->GetInfoExtension(0), Find<cBaseItem>("I1"));
    EXPECT_EQ(display->GetInfoExtension(3), Find<cBaseItem>("I4"));
    EXPECT_FALSE(display->HasLimbDestroyInfo());  // the fifth is not kept
    EXPECT_EQ(display->GetWeaponAimWarperInfo()->mMaxRotationLeft, 2.0f);
    // Compares addresses to show that the getter returns the weapon's own item and not a copy or
    // the default.
    EXPECT_EQ(&display->GetPropLifetimeInfo(), Find<cPropLifetimeInfoItem>("I4"));
    EXPECT_TRUE(display->IsSpecialDisplay());
    EXPECT_TRUE(display->PausesWhenTipped());
    const cPlayerWeaponItem* pipe = Find<cPlayerWeaponItem>("Pipe");
    EXPECT_FALSE(pipe->IsSpecialDisplay());
    EXPECT_FALSE(pipe->PausesWhenTipped());
    // A weapon without the item gets a reference to one shared default object, so callers need no
    // null check and must not treat the object as belonging to the weapon.
    EXPECT_EQ(&pipe->GetPropLifetimeInfo(), &cPropLifetimeInfoItem::Default());
    EXPECT_EQ(pipe->GetPropHitZombieInfo().mPropHitZombieEffect, 4);
}

// The linked props come from the first information item that answers: an empty answer from the
// first place and a record from the third give the third's.
TEST_F(ItemDefinitionsTest, LinkedPropsComeFromTheFirstComponentThatAnswers) {
    ASSERT_TRUE(
        Parse("cPlayerWeaponItem Launcher {\n"
              "  cAttackCameraInfoItem I1 { }\n  cOverridePrimaryPropInfoItem I2 { }\n"
              "  cSecondaryPropInfoItem I3 { SecondaryPropAssetName = \"Rocket\" }\n"
              "  cSecondaryPropInfoItem I4 { }\n"
              "}\ncPlayerWeaponItem Pipe { }\ncUtilityItem Crate { }\n"));
    const cPlayerWeaponItem* launcher = Find<cPlayerWeaponItem>("Launcher");
    // I1 and I2 answer nothing for this link, so the search goes on to I3 and stops there; I4 is
    // of the same class but comes later.
    EXPECT_EQ(launcher->GetFirstLinkedProp(), Find<cSecondaryPropInfoItem>("I3"));
    // The numbering runs against what the class names suggest: the first link comes from the
    // secondary prop item and the second from the item that overrides the primary one.
    EXPECT_EQ(launcher->GetSecondLinkedProp(), Find<cOverridePrimaryPropInfoItem>("I2"));
    // There is no shared default for links. Both a weapon without information items and an item
    // that is no weapon give null, so callers have to check.
    EXPECT_EQ(Find<cPlayerWeaponItem>("Pipe")->GetFirstLinkedProp(), nullptr);
    EXPECT_EQ(Find<cBaseItem>("Crate")->GetSecondLinkedProp(), nullptr);
}

TEST_F(ItemDefinitionsTest, TheStickInformationHasASharedDefaultAndThePieceInformationNone) {
    ASSERT_TRUE(
        Parse("cPlayerWeaponItem Spear {\n  cAttachedToZombieInfoItem Stick { StickableAsProjectile = \"true\" }\n}\n"
              "cPlayerWeaponItem Pipe { }\n"));
    const cPlayerWeaponItem* spear = Find<cPlayerWeaponItem>("Spear");
    EXPECT_EQ(&spear->GetAttachedToZombieInfo(), Find<cAttachedToZombieInfoItem>("Stick"));
    EXPECT_TRUE(spear->GetAttachedToZombieInfo().mStickableAsProjectile);
    const cPlayerWeaponItem* pipe = Find<cPlayerWeaponItem>("Pipe");
    const cAttachedToZombieInfoItem& stick = pipe->GetAttachedToZombieInfo();
    EXPECT_EQ(&stick, &cAttachedToZombieInfoItem::Default());
    // With every flag false the default lets nothing stick, so a weapon without this item behaves
    // as one that cannot be attached.
    EXPECT_FALSE(stick.mStickableToEnemy || stick.mStickableAsProjectile || stick.mStickArbitrarily ||
                 stick.mShouldDetonateOnStick);
    EXPECT_EQ(pipe->FindInfo<cWeaponBreakInfoItem>(), nullptr);
    // Spear does have an information item, but of another class. FindInfo looks for the requested
    // class and gives null when none of the kept items is of it.
    EXPECT_EQ(spear->FindInfo<cWeaponBreakInfoItem>(), nullptr);
}

// The flags hold a set bit 0x800 plus one bit per action. 2050 is 2048 + 2, and 2 is 1 << 1, so
// limb 2 belongs to action 1. 3072 is 2048 + 1024; its 0x400 makes limb 3 count for the Always
// queries.
TEST_F(ItemDefinitionsTest, LimbQueriesReadTheLimbInfoAndMatchNoActionOutsideTheTable) {
    ASSERT_TRUE(
        Parse("cPlayerWeaponItem Sword {\n  cLimbDestroyInfoItem Limbs {\n"
              "    Limb0 = 2 ProbabilityOfExploding0 = 0.25 mFlags0 = 2050\n"  // 0x800 | action 1
              "    Limb1 = 3 ProbabilityOfExploding1 = 0.5 mFlags1 = 3072\n"   // 0x800 | 0x400
              "  }\n}\n"));
    const cPlayerWeaponItem* sword = Find<cPlayerWeaponItem>("Sword");
    ASSERT_TRUE(sword->HasLimbDestroyInfo());
    EXPECT_TRUE(sword->IsLimbDestroyEnabled(2, 1));
    EXPECT_FALSE(sword->IsLimbDestroyEnabled(2, 0));
    // Turning -1 or 40 into a bit by shifting would be undefined for a 32-bit value, so an index
    // outside the table has to be turned away before the shift and matches no action.
    EXPECT_FALSE(sword->IsLimbDestroyEnabled(2, -1));
    EXPECT_FALSE(sword->IsLimbDestroyEnabled(2, 40));
    // Limb 2 is tied to action 1 and lacks the 0x400 bit, so it does not count as enabled for
    // every attack.
    EXPECT_FALSE(sword->IsLimbDestroyEnabledAlways(2));
    EXPECT_TRUE(sword->IsLimbDestroyEnabledAlways(3));
    EXPECT_FLOAT_EQ(sword->GetLimbExplodeChance(2), 0.25f);
    EXPECT_FLOAT_EQ(sword->GetLimbExplodeChanceForAction(2, 1), 0.25f);
    // Without a matching action the chance is 0, not the entry's 0.25. GetLimbExplodeChance, which
    // takes no action, returns the 0.25 regardless.
    EXPECT_EQ(sword->GetLimbExplodeChanceForAction(2, -1), 0.0f);
    EXPECT_FLOAT_EQ(sword->GetLimbExplodeChanceAlways(3), 0.5f);
    // No entry names limb 7, and an unlisted limb has a chance of 0.
    EXPECT_EQ(sword->GetLimbExplodeChance(7), 0.0f);
}

// The themes of the game scene map a weapon to its enhanced version, whose actions it then uses.
TEST_F(ItemDefinitionsTest, ThemesLeadToTheEnhancedActionsAndStopAtACircle) {
    // Supplies the scene whose AI manager owns the theme manager. Item lookups reach the active
    // themes through it, so it has to exist before a theme is activated.
    gametest::cGameWorld world;
    cThemeManager* themes = world.Scene().GetAIManager()->GetThemeManager();
    ASSERT_NE(themes, nullptr);
    ASSERT_TRUE(
        Parse("cPlayerWeaponItem Bat { AttackDamage0 = 5 }\ncPlayerWeaponItem GoldBat { AttackDamage0 = 9 }\n"
              "cThemeItem Sports {\n  IncreasedThrowForcePercentage = 0.5\n"
              "  cEnhancedThemedItem M1 { ItemName = \"Bat\" EnhancedItemName = \"GoldBat\" }\n}\n"
              "cThemeItem Loop {\n"
              "  cEnhancedThemedItem M2 { ItemName = \"GoldBat\" EnhancedItemName = \"Bat\" }\n}\n"));
    cThemeItem* sports = Find<cThemeItem>("Sports");
    // Parsing leaves the members as names. This call looks them up in the item manager, so it
    // comes after the parse, when both weapons exist, and before the theme is activated.
    sports->CollectMembers(mItems);
    EXPECT_EQ(sports->mIncreasedAmmoMultiplier, 1.0f);
    themes->ActivateTheme(sports);
    const cPlayerWeaponItem* bat = Find<cPlayerWeaponItem>("Bat");
    // Bat's own action 0 does 5. The lookup goes from Bat to GoldBat through the active theme and
    // reads the 9 there, which is why callers ask GetItemAction and not the weapon's own table.
    EXPECT_EQ(GetItemAction(bat, 0)->mAttackDamage, 9.0f);
    EXPECT_EQ(GetItemAction(bat, 9), nullptr);
    cThemeItem* loop = Find<cThemeItem>("Loop");
    loop->CollectMembers(mItems);
    themes->ActivateTheme(loop);
    // Bat leads to GoldBat and GoldBat back to Bat: the walk ends at GoldBat, the last new one.
    EXPECT_EQ(GetEffectiveActionOwner(bat), Find<cPlayerWeaponItem>("GoldBat"));
    // The member pointer chooses which of the theme's values is compared. Both themes are active,
    // and the best value for Bat is the 0.5 that Sports sets.
    EXPECT_EQ(themes->GetBestBonus(bat, &cThemeItem::mIncreasedThrowForcePercentage), 0.5f);
    // The manager was handed pointers to themes that belong to the item manager, so they are
    // dropped while those items still exist.
    themes->ClearThemes();
}

TEST_F(ItemDefinitionsTest, AThemeKeepsTwentyMembers) {
    std::string text = "cPlayerWeaponItem Bat { }\ncThemeItem Big {\n";
    // Makes 25 members, M0 to M24, all naming the same weapon. That is five more than a theme
    // holds, and it also shows that repeated weapons are not merged.
    for (int i = 0; i < 25; ++i) text += "  cEnhancedThemedItem M" + std::to_string(i) + " { ItemName = \"Bat\" }\n";
    text += "}\n";
    ASSERT_TRUE(Parse(text));
    cThemeItem* theme = Find<cThemeItem>("Big");
    theme->CollectMembers(mItems);
    EXPECT_EQ(theme->GetMemberCount(), 20);
    // After collecting, a member holds the definition itself and not just the name that the text
    // gave.
    EXPECT_EQ(theme->GetMember(0)->mItem, Find<cPortableItem>("Bat"));
    EXPECT_TRUE(theme->Includes(Find<cBaseItem>("Bat")));
    EXPECT_EQ(theme->As<cThemeItem>(), theme);
    // As returns null when the item is not of the requested class, so it serves as a checked cast,
    // unlike a static_cast.
    EXPECT_EQ(Find<cBaseItem>("M0")->As<cComboCardItem>(), nullptr);
}

// ---- Property registration ----

// The four thunks register their member under its name with the type codes 0, 2, 4 and 6, after what
// the registry holds.
TEST(PropertyThunks, RegisterTheirTypeCodesInOrder) {
    cStringName name;
    int32_t kind = 0;
    bool on = false;
    COORD3 offset;
    // The registry is shared by the whole program. Anything left in it by earlier code would shift
    // the indices that are checked below.
    ClearAssetProperties();
    // Takes index 0 on purpose, so the test can see that the thunks append and do not overwrite
    // what is already there.
    RegisterAssetProperty("First", &kind);
    // The return value is the number of properties registered so far, not the index: the second
    // entry returns 2 and sits at index 1.
    EXPECT_EQ(RegisterNameProperty(nullptr, "Target", &name), 2);
    EXPECT_EQ(RegisterIntProperty(nullptr, "Kind", &kind), 3);
    EXPECT_EQ(RegisterBoolProperty(nullptr, "On", &on), 4);
    EXPECT_EQ(RegisterVectorProperty(nullptr, "Offset", &offset), 5);
    const struct {
        const char* mName;
        int32_t mType;
        void* mMember;
    } expected[] = {{"Target", 0, &name}, {"Kind", 2, &kind}, {"On", 4, &on}, {"Offset", 6, &offset}};
    for (int32_t i = 0; i < 4; ++i) {
        // Index 0 belongs to "First", so the expected entries start at 1.
        const tAssetProperty* property = GetAssetProperty(i + 1);
        ASSERT_NE(property, nullptr);
        // Property names are kept as hashes that ignore case, so two names that differ only in
        // case would count as the same property.
        EXPECT_EQ(property->mNameHash, HashNameNoCase(expected[i].mName));
        EXPECT_EQ(property->mType, expected[i].mType) << expected[i].mName;
        EXPECT_EQ(property->mMember, expected[i].mMember) << expected[i].mName;
    }
    // The entries point to local variables of this test, so they have to be out of the registry
    // before the function returns.
    ClearAssetProperties();
}

// ---- Simple items ----

TEST_F(ItemDefinitionsTest, SimpleItemsCheckTheirOwnRules) {
    // A clothing item has to give its Type. Without one the block fails, while the same class
    // loads with Type 2.
    EXPECT_FALSE(Parse("cClothingItem Hat { }\n"));
    EXPECT_TRUE(Parse("cClothingItem Cap { Type = 2 }\ncComboCardItem Card { }\n"));
    EXPECT_STREQ(Find<cComboCardItem>("Card")->mIconAsset.GetText(), "DummyAsset");
    // The key's own property comes before the whole portable chain.
    ASSERT_TRUE(Parse("cKeyItem Key { KeyItemID = 7 }\n"));
    cAssetFactoryObject* key = mItems.FindByName("Key", nullptr);
    // The order of registration is the order of the indices. A derived class that registers its
    // own members before calling its base puts them in front, which is what the index 0 check
    // relies on.
    RegisterObjectProperties(key);
    EXPECT_EQ(GetAssetProperty(0)->mNameHash, HashNameNoCase("KeyItemID"));
    ClearAssetProperties();
    cAssetFactoryObject* cluster = cGameObjectFactory::Instance()->Create<cClusterLauncherItem>();
    RegisterObjectProperties(cluster);
    EXPECT_EQ(GetAssetProperty(0)->mNameHash, HashNameNoCase("HitsPerSecondThreshold"));
    EXPECT_EQ(GetAssetProperty(1)->mNameHash, HashNameNoCase("HitsPerSecondReactionEarlyOutThreshold"));
    // Cleared before the launcher is freed, because the registry still holds pointers to its
    // members.
    ClearAssetProperties();
    cGameObjectFactory::Instance()->Free(cluster);
}

TEST_F(ItemDefinitionsTest, AlternateTexturesFindTheirDamagedVariants) {
    ASSERT_TRUE(
        Parse("cUtilityItem Crate {\n  AssetFilename = \"crate\"\n"
              "  cAlternateTextureInfoItem Textures {\n"
              "    AlternateTextureName0 = \"Crate\" AlternateTextureName1 = \"Crate_dmg\"\n"
              "    AlternateTextureName2 = \"Crate_red\" AlternateTextureName3 = \"crate_dmg\"\n"
              "    AlternateIconName0 = \"crate_icon\" DefaultTextureSubType = 2\n"
              "  }\n}\ncUtilityItem Plain { }\n"));
    const cPhysicsItem* crate = Find<cPhysicsItem>("Crate");
    const cAlternateTextureInfoItem* textures = crate->GetAlternateTextureInfo();
    ASSERT_NE(textures, nullptr);
    // Entry 0 is "Crate", and its damaged variant is the entry named "Crate" plus "_dmg", found at
    // index 1. Entry 1 is itself the damaged one, and "Crate_red" has no "Crate_red_dmg", so both
    // keep -1.
    EXPECT_EQ(textures->mDamagedVariant[0], 1);
    EXPECT_EQ(textures->mDamagedVariant[1], -1);
    EXPECT_EQ(textures->mDamagedVariant[2], -1);
    // The model file is "crate" in lower case and finds "crate_dmg" at 3, not "Crate_dmg" at 1.
    // The comparison therefore respects case.
    EXPECT_EQ(textures->mDamagedModelTexture, 3);
    EXPECT_EQ(crate->GetTextureSubType(), 2);
    // Sub types are one higher than the entry index, because 0 stands for the base texture. Sub
    // type 1 reads AlternateIconName0; 0, 2 and 10 lead to no name and give null.
    EXPECT_STREQ(textures->GetAlternateIconName(1), "crate_icon");
    EXPECT_EQ(textures->GetAlternateIconName(0), nullptr);
    EXPECT_EQ(textures->GetAlternateIconName(2), nullptr);
    EXPECT_EQ(textures->GetAlternateIconName(10), nullptr);
    EXPECT_STREQ(crate->GetAlternateTextureName(1), "Crate");
    EXPECT_EQ(crate->GetAlternateTextureName(0), nullptr);
    // Sub type 5 would be entry 4, which has no text. An empty entry is reported as null and not
    // as an empty string.
    EXPECT_EQ(crate->GetAlternateTextureName(5), nullptr);
    EXPECT_EQ(crate->GetAlternateTextureName(10), nullptr);
    EXPECT_EQ(Find<cPhysicsItem>("Plain")->GetAlternateTextureName(1), nullptr);
    // An item without the texture information simply uses sub type 0, its base texture.
    EXPECT_EQ(Find<cPhysicsItem>("Plain")->GetTextureSubType(), 0);
}

// Without a file system no icon file exists, so the short form is given; unsafe names give none.
TEST_F(ItemDefinitionsTest, IconPathsComeFromSafeIconNames) {
    // The refused names are reported on standard output; the capture keeps that text out of the
    // test log and is ended at the bottom of the test.
    testing::internal::CaptureStdout();
    ASSERT_TRUE(
        Parse("cUtilityItem Crate {\n  IconFilename = \"crate\"\n"
              "  cAlternateTextureInfoItem T { AlternateIconName0 = \"crate_red\" AlternateIconName1 = \"../../x\" }\n"
              "}\ncUtilityItem Plain { }\ncUtilityItem Bad { IconFilename = \"/etc/passwd\" }\n"));
    char path[64];
    const cPhysicsItem* crate = Find<cPhysicsItem>("Crate");
    // Sub type 0 takes the item's own IconFilename, and sub type 1 takes the first alternate name.
    EXPECT_TRUE(GetItemIconPath(path, sizeof(path), 0, crate));
    EXPECT_STREQ(path, "crate.qzt");
    EXPECT_TRUE(GetItemIconPath(path, sizeof(path), 1, crate));
    EXPECT_STREQ(path, "crate_red.qzt");
    // Sub type 2 leads to "../../x". It is refused outright: there is no fall back to the item's
    // ordinary icon, and the buffer is left empty.
    EXPECT_FALSE(GetItemIconPath(path, sizeof(path), 2, crate));
    EXPECT_STREQ(path, "");
    EXPECT_FALSE(GetItemIconPath(path, sizeof(path), 0, Find<cPhysicsItem>("Plain")));
    EXPECT_FALSE(GetItemIconPath(path, sizeof(path), 0, Find<cPhysicsItem>("Bad")));
    testing::internal::GetCapturedStdout();
}

TEST_F(ItemDefinitionsTest, ARandomTextureIsTheBaseOrOneOfTheNamedOnes) {
    ASSERT_TRUE(
        Parse("cUtilityItem Crate {\n  cAlternateTextureInfoItem T {\n    UseRandomTexture = \"true\"\n"
              "    AlternateTextureName1 = \"a\" AlternateTextureName4 = \"b\"\n  }\n}\n"));
    // One counter per sub type. The two ASSERTs below check the range before the value is used as
    // an index.
    int32_t seen[10] = {};
    // With three possible outcomes, 300 draws make it practically impossible for one of them never
    // to turn up, if each has a fair share of the chance.
    for (int i = 0; i < 300; ++i) {
        const int32_t subType = Find<cPhysicsItem>("Crate")->GetTextureSubType();
        ASSERT_GE(subType, 0);
        ASSERT_LT(subType, 10);
        ++seen[subType];
    }
    EXPECT_GT(seen[0], 0);
    // AlternateTextureName1 is sub type 2 and AlternateTextureName4 is sub type 5, each one above
    // its entry.
    EXPECT_GT(seen[2], 0);
    EXPECT_GT(seen[5], 0);
    // The three counters add up to all the draws, so none of the unnamed entries in between was
    // ever chosen.
    EXPECT_EQ(seen[0] + seen[2] + seen[5], 300);
}

// ---- Info items ----

TEST_F(ItemDefinitionsTest, BreakPiecesMoveToTheirMeshSlots) {
    ASSERT_TRUE(
        Parse("cPlayerWeaponItem Stick { }\ncPlayerWeaponItem Bat {\n  cWeaponBreakInfoItem Break {\n"
              "    PieceWeaponName0 = \"Stick\" PieceColMeshId0 = 3 PieceHoldLocId0 = 7\n"
              "    PieceWeaponName1 = \"Bat\" PieceColMeshId1 = 0\n  }\n}\n"));
    const cWeaponBreakInfoItem* info = Find<cWeaponBreakInfoItem>("Break");
    EXPECT_EQ(info->mPieces[3].mDefinition, Find<cBaseItem>("Stick"));
    // The hold location travels with its piece, so the whole record moves and not only the
    // definition.
    EXPECT_EQ(info->mPieces[3].mHoldLocId, 7);
    EXPECT_EQ(info->mPieces[0].mDefinition, Find<cBaseItem>("Bat"));  // named like its weapon
    // The slot that entry 1 came from is emptied after the move. If it kept its data, the same
    // piece would be found under two meshes.
    EXPECT_EQ(info->mPieces[1].mColMeshId, -1);
}

TEST_F(ItemDefinitionsTest, BreakPiecesOnOneMeshOrWithoutADefinitionFail) {
    // The first two cases give both pieces the same mesh. In the second, mesh 1 is also the place
    // where entry 1 already stands, so a collision with a piece that need not move has to be
    // noticed too. The others name an undefined weapon and a mesh number outside the slots.
    const char* cases[] = {
        "PieceWeaponName0 = \"Stick\" PieceColMeshId0 = 2 PieceWeaponName1 = \"Stick\" PieceColMeshId1 = 2",
        "PieceWeaponName0 = \"Stick\" PieceColMeshId0 = 1 PieceWeaponName1 = \"Stick\" PieceColMeshId1 = 1",
        "PieceWeaponName0 = \"Nothing\" PieceColMeshId0 = 0",
        "PieceColMeshId0 = 9",
    };
    for (const char* pieces : cases) {
        mItems.DeleteAll();
        EXPECT_FALSE(Parse(std::string("cPlayerWeaponItem Stick { }\ncPlayerWeaponItem Bat {\n"
                                       "  cWeaponBreakInfoItem Break { ") +
                           pieces + " }\n}\n"))
            << pieces;
    }
}

TEST_F(ItemDefinitionsTest, PrestigeRulesNameTheirButtonsAndConditionsFollowTheAttackKind) {
    ASSERT_TRUE(
        Parse("cPrestigePointInfoItem PP { ActionButtonRequired0 = \"playerbutton_quickrelease\"\n"
              "  ActionButtonRequired1 = \"NOTABUTTON\" PrestigePointsAwarded2 = 100 }\n"));
    const cPrestigePointInfoItem* pp = Find<cPrestigePointInfoItem>("PP");
    // Button names ignore case here as well. An unknown name becomes -1 and, unlike a bad mesh
    // number in a break item, does not fail the block.
    EXPECT_EQ(pp->mButtonRequired[0], 11);
    EXPECT_EQ(pp->mButtonRequired[1], -1);
    EXPECT_EQ(pp->mPoints[2], 100);
    // The attack kind, the zombie's health after the hit, whether the prop is attached, and the
    // reward condition that should follow from them.
    struct tCase {
        int32_t mKind;
        float mHealth;
        bool mAttached;
        int32_t mCondition;
    };
    // For some kinds the other inputs decide. Kind 4 gives 13 with the health at -1 but 0 with 10
    // left, and kind 5 gives 11 when attached but 2 when not.
    const tCase cases[] = {{3, 0.0f, false, 4},  {4, -1.0f, false, 13}, {9, 0.0f, false, 15}, {13, 0.0f, false, 16},
                           {15, 0.0f, false, 6}, {16, 0.0f, false, 17}, {25, 0.0f, false, 9}, {26, 0.0f, false, 12},
                           {5, 0.0f, true, 11},  {5, 0.0f, false, 2},   {4, 10.0f, false, 0}};
    for (const tCase& c : cases)
        EXPECT_EQ(cPrestigePointInfoItem::GetRewardCondition(c.mKind, c.mHealth, c.mAttached), c.mCondition) << c.mKind;
}

TEST_F(ItemDefinitionsTest, TheTrackerFlagsShortLivedWeaponsAndKeepsSixtyProps) {
    ASSERT_TRUE(
        Parse("cPlayerWeaponItem Dart { cPropLifetimeInfoItem Life { LifetimeModifier = 0 } }\n"
              "cPlayerWeaponItem Bat { }\ncUtilityItem Crate { }\n"));
    cPropTracker tracker(nullptr);
    cEnvironmentManager manager(nullptr);
    std::vector<cDynamicProp*> props;
    const char* names[] = {"Dart", "Bat", "Crate"};
    // Makes two props more than the tracker holds. The names repeat in threes, so prop 0 is a
    // Dart, 1 a Bat, 2 a Crate and 61 a Bat again.
    for (int i = 0; i < 62; ++i) {
        tDynamicPropParams params;
        params.mName = names[i % 3];
        props.push_back(manager.CreateDynamicProp(params));
        ASSERT_NE(props.back(), nullptr);
    }
    EXPECT_TRUE(tracker.TrackProp(7, props[0]));
    EXPECT_FALSE(tracker.TrackProp(8, props[0]));  // already tracked: the record stays
    // The refused second call for the same prop did not overwrite the value: it is still 7 and not
    // 8.
    EXPECT_EQ(tracker.FindTrackedProp(props[0])->mValue, 7);
    // Dart is short-lived because its lifetime item sets the modifier to 0. Bat has no such item
    // and reads the shared default, and Crate is no weapon; neither is flagged.
    EXPECT_TRUE(tracker.FindTrackedProp(props[0])->mShortLifetime);
    // Tracking marks the prop's transform with this flag. The refused prop at the end must not
    // carry it, so the mark and the record always agree here.
    EXPECT_NE(props[0]->mTransform->mFlag & 0x200000u, 0u);
    // Prop 0 is already in, so 1 to 59 fill the remaining places and the calls for 60 and 61 are
    // refused. Their results are ignored because the count and the last prop are checked
    // afterwards.
    for (int i = 1; i < 62; ++i) tracker.TrackProp(i, props[i]);
    EXPECT_EQ(tracker.GetTrackedCount(), 60);
    EXPECT_FALSE(tracker.FindTrackedProp(props[1])->mShortLifetime);
    EXPECT_FALSE(tracker.FindTrackedProp(props[2])->mShortLifetime);
    EXPECT_EQ(tracker.FindTrackedProp(props[61]), nullptr);
    EXPECT_EQ(props[61]->mTransform->mFlag & 0x200000u, 0u);
}

// The first three calls return one fixed height, for distance 30, for the flag being set and for
// kind 10. A near hit on kind 1 and a hit on kind 0 at distance 50 draw a random height instead.
TEST(BounceTargetHeight, DependsOnTheZombieKindAndDistance) {
    EXPECT_EQ(BounceTargetHeight(30.0f, 1, false), 0.76200926f);
    EXPECT_EQ(BounceTargetHeight(5.0f, 1, true), 0.76200926f);
    EXPECT_EQ(BounceTargetHeight(5.0f, 10, false), 0.76200926f);
    // The height is drawn afresh on every call, so only its range can be checked. The lower bound
    // differs between the two cases while the upper one is shared.
    for (int i = 0; i < 50; ++i) {
        const float near = BounceTargetHeight(5.0f, 1, false);
        EXPECT_GE(near, 1.066813f);
        EXPECT_LT(near, 1.3716166f);
        const float other = BounceTargetHeight(50.0f, 0, false);
        EXPECT_GE(other, 1.2192148f);
        EXPECT_LT(other, 1.3716166f);
    }
}

// ---- Other weapons ----

TEST_F(ItemDefinitionsTest, AGunLoadsWhateverItsActionsSay) {
    testing::internal::CaptureStdout();
    // The same two mistakes, a bad vibration pattern and a button without a state, fail a
    // cPlayerWeaponItem block. The firearm still reports the pattern but loads all the same.
    EXPECT_TRUE(Parse("cFirearmItem Gun { VibrationPattern = 40 ActionButton0 = \"PLAYERBUTTON_QUICK_ATTACK\" }\n"));
    const std::string log = testing::internal::GetCapturedStdout();
    EXPECT_NE(log.find("[GAMEPLAY] >>> INVALID VIBRATION PATTERN: firearm: Gun, pattern: 40\n"), std::string::npos);
    EXPECT_TRUE(IsFirearmItem(Find<cBaseItem>("Gun")));
}

TEST_F(ItemDefinitionsTest, NumbersThatIndexTheHitTypesMustNameOne) {
    struct tCase {
        const char* mText;
        bool mLoads;
    };
    // The values around the limits: 86 is the last number that names a hit type, 87 the first that
    // does not, and -1 is allowed for none while -2 is not. An explosion radius has to be above 0
    // and a spray supply at least 1.
    const tCase cases[] = {
        {"cFirearmItem G { HitReaction = 86 FatalHitReaction = -1 }", true},
        {"cFirearmItem G { HitReaction = 87 }", false},
        {"cFirearmItem G { FatalHitReaction = -2 }", false},
        {"cExplosiveItem G { HitReaction = 200 }", false},
        {"cDelayedActivationItem G { HitReactionForActivate = 87 }", false},
        {"cDelayedActivationItem G { }", true},
        {"cExplosiveItem G { ExplodeRadius = 0 }", false},
        {"cExplosiveItem G { ExplodeRadius = -4 }", false},
        {"cSprayItem G { SpraySupply = 0 }", false},
        {"cSprayItem G { SpraySupply = 1 }", true},
    };
    for (const tCase& c : cases) {
        mItems.DeleteAll();
        testing::internal::CaptureStdout();
        EXPECT_EQ(Parse(std::string(c.mText) + "\n"), c.mLoads) << c.mText;
        testing::internal::GetCapturedStdout();
    }
}

TEST_F(ItemDefinitionsTest, ExplosivesKeepTheirRadiiInsideAndFallOffLinearly) {
    ASSERT_TRUE(
        Parse("cExplosiveItem Bomb { ExplodeRadius = 5 MediumDamageRadius = 8 HeavyDamageRadius = 6 }\n"
              "cExplosiveItem Grenade { MaxDamage = 100 }\n"));
    // The inner radii may not reach beyond the explosion itself, so 8 and 6 are both brought down
    // to the explosion radius of 5. The block still loads.
    const cExplosiveItem* bomb = Find<cExplosiveItem>("Bomb");
    EXPECT_EQ(bomb->mMediumDamageRadius, 5.0f);
    EXPECT_EQ(bomb->mHeavyDamageRadius, 5.0f);
    const cExplosiveItem* grenade = Find<cExplosiveItem>("Grenade");
    // Grenade sets no radius. Losing half of 100 at distance 5 on a straight line means that its
    // default radius is 10, so at 12 nothing is left. A distance of -1 is held at full damage and
    // does not rise to 110.
    EXPECT_EQ(grenade->GetFalloffDamage(0.0f), 100.0f);
    EXPECT_EQ(grenade->GetFalloffDamage(5.0f), 50.0f);
    EXPECT_EQ(grenade->GetFalloffDamage(12.0f), 0.0f);
    EXPECT_EQ(grenade->GetFalloffDamage(-1.0f), 100.0f);
}

// A weapon's animation bank is its loose file when there is one, else none here (no archive).
TEST(WeaponAnimBanks, TheLooseBankFileIsKeptAndAMissingOneLeavesNone) {
    testsupport::cTempFolder folder;
    // The bank path is relative, so the working directory decides whether the file is found. It is
    // changed for this test and restored at the end.
    const std::filesystem::path saved = std::filesystem::current_path();
    std::filesystem::current_path(folder.Path());
    std::filesystem::create_directories("data/anim/weapon");
    std::FILE* file = std::fopen("data/anim/weapon/Bat.big", "wb");
    ASSERT_NE(file, nullptr);
    std::fputs("bank", file);
    std::fclose(file);
    // The threads are started before the asynchronous file system and shut down after it, in
    // reverse order.
    InitThreads();
    ASSERT_NE(CreateAsyncFileSystem(288), nullptr);
    {
        // The inner block ends the lives of the items and the family before the file system and
        // the threads they were loaded with are shut down.
        cFamilyFixture family;
        cItemManager items;
        const std::string text =
            "cPlayerWeaponItem Bat { }\ncPlayerWeaponItem Pipe { }\n"
            "cPlayerWeaponItem Axe { AnimBankName = \"Bat\" }\n";
        const char* cursor = text.c_str();
        // ParseFile takes the start of the text and a cursor that begins at the same place, and
        // the last argument is the name given to the text.
        ASSERT_TRUE(items.ParseFile(text.c_str(), &cursor, nullptr, 0, "items_test.txt"));
        EXPECT_STREQ(AsItem<cPlayerWeaponItem>(items.FindByName("Bat", nullptr))->GetAnimBankName(),
                     "data/anim/weapon/Bat.big");
        // AnimBankName replaces the weapon's own name in the path, so Axe uses the bank of Bat and
        // needs no file of its own.
        EXPECT_STREQ(AsItem<cPlayerWeaponItem>(items.FindByName("Axe", nullptr))->GetAnimBankName(),
                     "data/anim/weapon/Bat.big");
        EXPECT_STREQ(AsItem<cPlayerWeaponItem>(items.FindByName("Pipe", nullptr))->GetAnimBankName(), "");
        // The weapon keeps a null member and the getter turns it into an empty string, as with the
        // other pooled names.
        EXPECT_EQ(AsItem<cPlayerWeaponItem>(items.FindByName("Pipe", nullptr))->mAnimBankName, nullptr);
    }
    cFileSystem::Shutdown();
    ShutdownThreads();
    // Done before the temporary folder object goes away at the end of the function, since some
    // platforms cannot delete the directory a process is working in.
    std::filesystem::current_path(saved);
}

// ---- Zombie definitions ----

TEST_F(ItemDefinitionsTest, AZombieClassNeedsABodyTypeNameAndChancesOfAtMostAHundred) {
    ASSERT_TRUE(
        Parse("cZombieBehaviourItem Shamble { }\n"
              "cZombieClassItem zombie_cop { BehaviourNames0 = \"Shamble\" ChanceOfBehaviour0 = 50\n"
              "  BehaviourNames2 = \"Lunge\" ChanceOfBehaviour2 = 30 ChanceOfBehaviour4 = 20 }\n"));
    const cZombieClassItem* cop = Find<cZombieClassItem>("zombie_cop");
    ASSERT_NE(cop, nullptr);
    // The body type comes from the definition's own name and not from a property: zombie_cop gives
    // 9. Renaming a definition can therefore change it or stop it from loading.
    EXPECT_EQ(cop->mBodyType, 9);
    EXPECT_EQ(cop->mBehaviourHashes[0], HashName("Shamble"));
    EXPECT_EQ(cop->mBehaviourHashes[1], 0u);
    // No behaviour called Lunge is defined, yet its hash is kept. The names are hashed here
    // without being looked up, and the unnamed entry 1 keeps 0.
    EXPECT_EQ(cop->mBehaviourHashes[2], HashName("Lunge"));
    EXPECT_EQ(cop->mInitialHealth, 100.0f);
    EXPECT_EQ(cop->mInitialHealthForGasZombies, 300.0f);
    EXPECT_EQ(cop->mAttackDamage, 25.0f);
    // The parser writes the names into static members that all zombie classes share. They have to
    // be empty again after each definition, or the next one would take over names it never gave.
    for (const cStringName& staged : cZombieClassItem::sBehaviourNames) EXPECT_STREQ(staged.GetText(), "");

    // The finalise rule on its own, case by case.
    struct tCase {
        const char* mName;
        float mChances[3];
        bool mPasses;
        int32_t mBodyType;
    };
    // 50 + 30 + 20 is exactly 100 and passes; one more fails, though the body type has been set by
    // then. A name that matches no body type leaves 2 and fails whatever the chances are.
    const tCase cases[] = {
        {"zombie_cop", {50.0f, 30.0f, 20.0f}, true, 9},
        {"zombie_cop", {50.0f, 30.0f, 21.0f}, false, 9},
        {"Zombie_Cop", {50.0f, 30.0f, 20.0f}, false, 2},  // the name keeps its case
        {"zombie_fat", {}, true, 0},
        {"pro_zombie_cop", {100.0f, 0.0f, 0.0f}, true, 31},
        {"zombie", {}, false, 2},
    };
    for (const tCase& c : cases) {
        cZombieClassItem item;
        item.SetName(c.mName, static_cast<int32_t>(std::strlen(c.mName)));
        // Sets just the first three chances. The rest keep what the constructor gave them, and
        // they count towards the sum as well.
        for (int32_t i = 0; i < 3; ++i) item.mChanceOfBehaviour[i] = c.mChances[i];
        EXPECT_EQ(item.Finalise(), c.mPasses) << c.mName;
        EXPECT_EQ(item.mBodyType, c.mBodyType) << c.mName;
    }
}

TEST_F(ItemDefinitionsTest, AZombieBehaviourKeepsTheHashesOfTheAnimSetsItNames) {
    ASSERT_TRUE(
        Parse("cZombieBehaviourItem Shamble { AnimSetNames3 = \"Slow\" HitsBeforeDodge = 4 Enabled_1 = \"true\" }\n"
              "cZombieBehaviourItem Plain { }\n"));
    const cZombieBehaviourItem* shamble = Find<cZombieBehaviourItem>("Shamble");
    // Only entry 3 was named in the text, so it alone has a hash; the others must be 0 and not the
    // hash of an empty string.
    for (int32_t i = 0; i < cZombieBehaviourItem::NUM_ANIM_SETS; ++i)
        EXPECT_EQ(shamble->mAnimSetHashes[i], i == 3 ? HashName("Slow") : 0u) << i;
    EXPECT_EQ(shamble->mHitsBeforeDodge, 4);
    EXPECT_TRUE(shamble->mFallCases[1].mEnabled);
    // The staged name is emptied, so the next behaviour does not inherit it.
    const cZombieBehaviourItem* plain = Find<cZombieBehaviourItem>("Plain");
    EXPECT_EQ(plain->mAnimSetHashes[3], 0u);
    EXPECT_EQ(plain->mCoolDownChance, 1.0f);
    EXPECT_FLOAT_EQ(plain->mMaxDistanceToSwipe, 3.75f);
    EXPECT_FLOAT_EQ(plain->mDelayAfterTargetConsume, 1.12f);
    EXPECT_EQ(plain->mMaxBurstBeforeGesture, 6);
    EXPECT_FLOAT_EQ(plain->mTargetLagLongRange, 0.1f);
    EXPECT_EQ(plain->mGrenadeCooldownTime, 2.0f);
}

TEST_F(ItemDefinitionsTest, ANewZombieTakesTheAnimSetOfItsSumHeldWithinTheResolvedList) {
    ASSERT_TRUE(
        Parse("cZombieBehaviourItem Shamble { }\ncZombieAnimSetItem Slow { }\ncZombieAnimSetItem Fast { }\n"
              "cZombieAnimSetItem Crawl { ChaseAnimation = 7 }\n"));
    cZombieBehaviourItem* shamble = Find<cZombieBehaviourItem>("Shamble");
    // Without a resolved set there is none to give (and no count to divide by).
    EXPECT_EQ(shamble->GetAnimSet(7, 0), nullptr);
    // The parameter accepts any item, so the class is checked at run time. A behaviour and a null
    // pointer are both refused and add nothing to the list.
    EXPECT_FALSE(shamble->AddResolvedAnimSet(shamble));  // only anim sets are kept
    EXPECT_FALSE(shamble->AddResolvedAnimSet(nullptr));
    cZombieAnimSetItem* sets[] = {Find<cZombieAnimSetItem>("Slow"), Find<cZombieAnimSetItem>("Fast"),
                                  Find<cZombieAnimSetItem>("Crawl")};
    // The order of adding decides the index that a sum leads to, so Slow is 0, Fast 1 and Crawl 2.
    for (cZombieAnimSetItem* set : sets) ASSERT_TRUE(shamble->AddResolvedAnimSet(set));
    EXPECT_EQ(shamble->GetResolvedAnimSetCount(), 3);
    // 3 + 4 is 7, and 7 % 3 is 1, the second set.
    EXPECT_EQ(shamble->GetAnimSet(3, 4), sets[1]);
    // The sum is -4, and its remainder in C++ is -1. A negative result is held at 0, the first
    // set, and is not used as an index.
    EXPECT_EQ(shamble->GetAnimSet(-1, -3), sets[0]);
    EXPECT_EQ(shamble->GetAnimSet(2, 0), sets[2]);
    // The sum is 4294967294 and its remainder by 3 is 2, so Crawl is expected. Adding the two as
    // 32-bit integers would overflow, so the sum has to be made in 64 bits.
    EXPECT_EQ(shamble->GetAnimSet(INT32_MAX, INT32_MAX), sets[(2LL * INT32_MAX) % 3]);
    // Adds the same set again and again until the list is full, which shows that repeats are
    // accepted.
    for (int32_t i = 3; i < cZombieBehaviourItem::NUM_ANIM_SETS; ++i) ASSERT_TRUE(shamble->AddResolvedAnimSet(sets[0]));
    EXPECT_FALSE(shamble->AddResolvedAnimSet(sets[0]));  // the list holds ten

    const cZombieAnimSetItem* slow = sets[0];
    // The animation ids are kept in signed members. The casts allow a comparison with the
    // hexadecimal values, some of which could exceed the signed range.
    EXPECT_EQ(static_cast<uint32_t>(slow->mIdleAnimation), 0x1b13e121u);
    EXPECT_EQ(static_cast<uint32_t>(slow->mWanderAnimation), 0x20c9ed62u);
    EXPECT_EQ(static_cast<uint32_t>(slow->mChaseAnimation), 0x704d3f8fu);
    EXPECT_EQ(static_cast<uint32_t>(slow->mReachIdleAnimation), 0x00895323u);
    EXPECT_FLOAT_EQ(slow->mChaseToIdleBlendTime, 0.3f);
    // Crawl sets its own chase animation in the text, which replaces the default seen in Slow.
    EXPECT_EQ(sets[2]->mChaseAnimation, 7);
}

TEST_F(ItemDefinitionsTest, LevelTuningStartsFromTheGlobalValuesAndKeepsItsLevelId) {
    ASSERT_TRUE(
        Parse("cZombieLevelTuningItem Rooftop { Level = \"LEVEL_ROOFTOP_CROWN\" WanderingZombies = 0.5\n"
              "  NumberOfAllowableZombiesChasingYouZone2 = 4 }\ncZombieLevelTuningItem Nowhere { }\n"));
    const cZombieLevelTuningItem* rooftop = Find<cZombieLevelTuningItem>("Rooftop");
    EXPECT_EQ(rooftop->mLevelId, LEVEL_ROOFTOP_CROWN);
    EXPECT_EQ(rooftop->mWanderingZombies, 0.5f);
    // The number at the end of the property name is the index in the array, so Zone2 fills entry
    // 2.
    EXPECT_EQ(rooftop->mAllowableChasingZombies[2], 4);
    // The next one's constructor emptied the staged name.
    const cZombieLevelTuningItem* nowhere = Find<cZombieLevelTuningItem>("Nowhere");
    // Without a level name the id stays 0. It would be the rooftop's id if the staged name had
    // been carried over.
    EXPECT_EQ(nowhere->mLevelId, 0);
    EXPECT_FLOAT_EQ(nowhere->mWanderingZombies, 0.1f);
    EXPECT_EQ(nowhere->mMaxAttractorsForSurvivor, 15);
    const int32_t chasing[] = {6, 3, 1, 1};
    const float zones[] = {10.0f, 25.0f, 45.0f, 60.0f};
    for (int32_t i = 0; i < cZombieLevelTuningItem::NUM_ZONES; ++i) {
        EXPECT_EQ(nowhere->mAllowableChasingZombies[i], chasing[i]) << i;
        EXPECT_EQ(nowhere->mZoneValues[i], zones[i]) << i;
    }
    // The defaults are the global values of the moment.
    const tZombieTuningValues saved = gZombieTuningValues;
    // The constructor copies the global values when it runs. They are changed, one item is built,
    // and they are restored at once, so the item keeps 3 and 7 although the globals are back to
    // normal when it is checked.
    gZombieTuningValues.mMaxAttractorsForSurvivor = 3;
    gZombieTuningValues.mZoneValues[1] = 7.0f;
    cZombieLevelTuningItem later;
    gZombieTuningValues = saved;
    EXPECT_EQ(later.mMaxAttractorsForSurvivor, 3);
    EXPECT_EQ(later.mZoneValues[1], 7.0f);
}

TEST_F(ItemDefinitionsTest, ALureIsAPropWithARadiusAndTheInfoItemsKeepTheirDefaults) {
    ASSERT_TRUE(Parse(
        "cZombieLureItem Boombox { RadiusOfInfluence = 6 Weight = 3 }\ncZombieLureItem Radio { LoadDistance = 40 }\n"
        "cPlayerWeaponItem Pipe {\n  cLimbDestroyInfoItem Limbs { }\n  cPropHitZombieInfoItem Hit { }\n"
        "  cAttachedToZombieInfoItem Stick { }\n}\n"));
    const cZombieLureItem* boombox = Find<cZombieLureItem>("Boombox");
    EXPECT_EQ(boombox->mRadiusOfInfluence, 6.0f);
    EXPECT_EQ(boombox->mWeight, 3.0f);
    EXPECT_FALSE(boombox->mIsCorpseAttractor);
    // A lure follows the load rule of the physics items: 25 when nothing is set, as with Boombox,
    // and its own number when there is one, as with Radio.
    EXPECT_EQ(boombox->GetLoadDistance(), 25.0f);
    EXPECT_EQ(Find<cZombieLureItem>("Radio")->GetLoadDistance(), 40.0f);
    const cLimbDestroyInfoItem* limbs = Find<cLimbDestroyInfoItem>("Limbs");
    for (const cLimbDestroyInfoItem::tEntry& entry : limbs->mEntries) {
        EXPECT_EQ(entry.mLimb, 8);
        EXPECT_EQ(entry.mProbabilityOfExploding, 0.0f);
        EXPECT_EQ(entry.mFlags, 0);
    }
    EXPECT_EQ(Find<cPropHitZombieInfoItem>("Hit")->mPropHitZombieEffect, 4);
    EXPECT_EQ(Find<cAttachedToZombieInfoItem>("Stick")->mOnlyStickToBone, 30);
    // The class name given in the text is not what the object reports; the information items
    // answer with the name of their common base.
    EXPECT_EQ(Find<cBaseItem>("Stick")->GetType(), HashName("cWeaponInfoExtensionItem"));
    // Information items have no model of their own to load, and like the combo card they give -1.
    for (const char* name : {"Limbs", "Hit", "Stick"}) EXPECT_EQ(Find<cBaseItem>(name)->GetLoadDistance(), -1.0f);
}

// ---- Attack damage ----

namespace attacks {

// Passed for the position arguments wherever a check does not depend on them.
const COORD3 ORIGIN(0.0f, 0.0f, 0.0f);

// The game's scene with a local player, a remote one and an NPC.
class AttackDamageTest : public ItemDefinitionsTest {
protected:
    // The base is set up first. The remote player's index is one past the local user's, so the two
    // actors can never be taken for the same player.
    void SetUp() override {
        ItemDefinitionsTest::SetUp();
        mLocal.mIndex = mWorld.Scene().GetLocalUserPlayer();
        mRemote.mIndex = mLocal.mIndex + 1;
    }
    // Setting up a source also changes the actor: its current action is overwritten, and the
    // source just points to that actor. A later call for the same actor therefore changes what an
    // earlier source means.
    tHitSource Source(cGameActor& actor, int32_t action) {
        actor.GetStatusInfo().mCurrentAction = action;
        return tHitSource{tHitSource::KIND_ACTOR, &actor};
    }

    // Declared before the actors, so it is built before them and destroyed after them.
    gametest::cGameWorld mWorld;
    cPlayerActor mLocal{nullptr, 0, 0};
    cPlayerActor mRemote{nullptr, 0, 1};
    cNPCActor mNPC{nullptr, 0, nullptr, nullptr, nullptr, 0};
};

TEST_F(AttackDamageTest, TheWeaponsDamageOrTheActionsOwn) {
    ASSERT_TRUE(
        Parse("cPlayerWeaponItem Bat { MaxDamageDealtPerAttack = 30 AttackDamage1 = 40 }\n"
              "cPlayerWeaponItem Broken { MaxDamageDealtPerAttack = -1 }\n"));
    const cPlayerWeaponItem* bat = Find<cPlayerWeaponItem>("Bat");
    const tDamageScale half{0.5f};
    struct tCase {
        const char* mWhat;
        int32_t mKind;
        int32_t mAction;  // of the NPC source
        const tDamageScale* mScale;
        float mDamage;
    };
    // Bat deals 30 as a weapon and 40 with action 1. The action's number is used only when the
    // source is an actor, its current action is inside the table and that action has a damage of
    // its own; the scale then makes 20 of the 40. A source of kind 0 deals nothing.
    const tCase cases[] = {
        {"another source", tHitSource::KIND_OTHER, 0, nullptr, 30.0f},
        {"no source", 0, 0, nullptr, 0.0f},
        {"no current action", tHitSource::KIND_ACTOR, -1, nullptr, 30.0f},
        {"an action without its own damage", tHitSource::KIND_ACTOR, 0, nullptr, 30.0f},
        {"an NPC's action", tHitSource::KIND_ACTOR, 1, nullptr, 40.0f},
        {"a scaled action", tHitSource::KIND_ACTOR, 1, &half, 20.0f},
        {"an index outside the table", tHitSource::KIND_ACTOR, 12, nullptr, 30.0f},
    };
    for (const tCase& c : cases) {
        tHitSource source{c.mKind, nullptr};
        // Only actor rows need an actor. The others keep a null pointer, so the damage code must
        // look at the kind before it follows the pointer.
        if (c.mKind == tHitSource::KIND_ACTOR) source = Source(mNPC, c.mAction);
        EXPECT_EQ(bat->GetAttackDamage(source, nullptr, nullptr, c.mScale, ORIGIN), c.mDamage) << c.mWhat;
    }
    // The local player's action gains its progression, a remote player's does not; the strength
    // effect adds a quarter either way.
    EXPECT_EQ(bat->GetAttackDamage(Source(mRemote, 1), nullptr, nullptr, nullptr, ORIGIN), 40.0f);
    // Gives the remote player the strength effect: 40 plus a quarter is 50. The local player does
    // not have it, and the progression adds nothing in this world, so the check after next still
    // expects 40.
    mRemote.GetStatusInfo().mStatusEffects[0] = {9, 3.0f};
    EXPECT_EQ(bat->GetAttackDamage(Source(mRemote, 1), nullptr, nullptr, nullptr, ORIGIN), 50.0f);
    EXPECT_EQ(bat->GetAttackDamage(Source(mLocal, 1), nullptr, nullptr, nullptr, ORIGIN), 40.0f);
    // -1 exactly stands for the default damage.
    EXPECT_EQ(Find<cPlayerWeaponItem>("Broken")->GetAttackDamage(Source(mNPC, -1), nullptr, nullptr, nullptr, ORIGIN),
              25.0f);
}

TEST_F(AttackDamageTest, NonPlayerAndExplosiveWeaponsHaveTheirOwnRules) {
    ASSERT_TRUE(
        Parse("cNPCWeaponItem Rifle { }\ncNPCWeaponItem Blank { MaxDamageDealtPerAttack = 0 }\n"
              "cExplosiveItem Grenade { MaxDamage = 100 MaxDamageDealtPerAttack = 7 }\n"));
    const tHitSource npc = Source(mNPC, -1);
    const tDamageScale twice{2.0f};
    const tDamageScale none{0.0f};
    // Rifle sets no damage and uses 25, which the scale doubles to 50. A scale of 0 is treated as
    // no scale at all, so the next line expects 25 and not 0.
    EXPECT_EQ(Find<cNPCWeaponItem>("Rifle")->GetAttackDamage(npc, nullptr, nullptr, &twice, ORIGIN), 50.0f);
    EXPECT_EQ(Find<cNPCWeaponItem>("Rifle")->GetAttackDamage(npc, nullptr, nullptr, &none, ORIGIN), 25.0f);
    // A damage of 0 in the definition also falls back to 25, so a non-player weapon cannot be made
    // harmless that way.
    EXPECT_EQ(Find<cNPCWeaponItem>("Blank")->GetAttackDamage(npc, nullptr, nullptr, nullptr, ORIGIN), 25.0f);
    const cExplosiveItem* grenade = Find<cExplosiveItem>("Grenade");
    tPropTransform transform;
    // The point (3, 0, 4) is exactly 5 away from the origin, half of the grenade's default radius,
    // so half of its 100 is left.
    transform.mPosition = COORD3(3.0f, 0.0f, 4.0f);
    cTestProp prop("Grenade", &transform);
    EXPECT_EQ(grenade->GetAttackDamage(npc, nullptr, &prop, nullptr, ORIGIN), 50.0f);
    // With a scale the falloff is not used: the definition's 7 per attack times 2 gives 14,
    // whatever the distance.
    EXPECT_EQ(grenade->GetAttackDamage(npc, nullptr, &prop, &twice, ORIGIN), 14.0f);
    // The same grenade definition is asked, but the prop goes by another item name, and that name
    // alone selects the rule checked below.
    cTestProp jar("QueenBeeJar", &transform);
    testsupport::cLoneZombie zombie;
    zombie.mHealth = 70.0f;
    tHitInfo hit;
    hit.mVictimZombie = &zombie;
    const tHitSource other{tHitSource::KIND_OTHER, nullptr};
    EXPECT_EQ(grenade->GetAttackDamage(npc, &hit, &jar, nullptr, ORIGIN), 0.0f);
    // With this prop and a source that is no actor the damage is the victim's whole health, 70, so
    // the hit kills. An actor as the source deals nothing, and neither does a hit on body type 28.
    EXPECT_EQ(grenade->GetAttackDamage(other, &hit, &jar, nullptr, ORIGIN), 70.0f);
    zombie.mBodyType = 28;
    EXPECT_EQ(grenade->GetAttackDamage(other, &hit, &jar, nullptr, ORIGIN), 0.0f);
}

TEST_F(AttackDamageTest, ANonPlayerWeaponHitsOnlyLivingZombiesInTheirWindow) {
    ASSERT_TRUE(Parse("cNPCWeaponItem Rifle { MaxDamageDealtPerAttack = 12 }\n"));
    const cNPCWeaponItem* rifle = Find<cNPCWeaponItem>("Rifle");
    testsupport::cLoneZombie zombie;
    tHitContext context;
    context.mHitReaction = 3;
    context.mAttackKind = 4;
    // A null zombie and then one with no health left are turned away first. Each refusal leaves
    // the window rule below still to be tested.
    EXPECT_FALSE(rifle->HitZombie(&mNPC, nullptr, nullptr, &context, ORIGIN, ORIGIN, ORIGIN));
    zombie.mHealth = 0.0f;
    EXPECT_FALSE(rifle->HitZombie(&mNPC, &zombie, nullptr, &context, ORIGIN, ORIGIN, ORIGIN));
    zombie.mHealth = 100.0f;
    // A zombie of kind 5 can be hit only while the animation event added below is active, so the
    // same call fails before the event and succeeds after it.
    zombie.mKind = 5;
    EXPECT_FALSE(rifle->HitZombie(&mNPC, &zombie, nullptr, &context, ORIGIN, ORIGIN, ORIGIN));
    zombie.AddActiveAnimEvent(0xE66014ADu);
    // The refused hits never got far enough to need a scene. The accepted one does, so the NPC
    // gets the scene just before it.
    mNPC.mGameScene = &mWorld.Scene();
    EXPECT_TRUE(rifle->HitZombie(&mNPC, &zombie, nullptr, &context, ORIGIN, ORIGIN, ORIGIN));
}

// Two equal rules: the first wins with its delay; a coloured card multiplies the points.
TEST_F(AttackDamageTest, ThePrestigeAwardIsTheEarliestBestRuleTimesTheCard) {
    // Game data may already exist from other code. This remembers whether it did, so that only an
    // instance made here is initialised and destroyed by the test.
    const bool hadGameData = cGameData::Instance() != nullptr;
    cGameData::Create();
    if (!hadGameData) cGameData::Instance()->Init();
    cPlayerDataTracker* tracker = cGameData::Instance()->GetTracker();
    ASSERT_NE(tracker, nullptr);
    ASSERT_TRUE(Parse(
        "cPlayerWeaponItem Bat {\n"
        "  ActionButton0 = \"PLAYERBUTTON_QUICK_ATTACK\" ActionDesiredAnimState0 = \"ANIMSTATE_JumpA\"\n"
        "  AnimationAttackChooserValue0 = 6\n"
        "  cComboCardItem Card { CardIndexNumber = 5 PP_Multiplier = 1.5 }\n"
        "  cPrestigePointInfoItem PP {\n"
        "    RewardCondition0 = 13 PrestigePointsAwarded0 = 100 TimeDelayBeforePPAward0 = 1.5\n"
        "    RewardCondition1 = 13 PrestigePointsAwarded1 = 100 TimeDelayBeforePPAward1 = 2.5\n"
        "    RewardCondition2 = 10 PrestigePointsAwarded2 = 7\n"
        "    RewardCondition3 = 13 PrestigePointsAwarded3 = 500 ActionButtonRequired3 = \"PLAYERBUTTON_QUICK_ATTACK\"\n"
        "  }\n}\n"));
    const cPlayerWeaponItem* bat = Find<cPlayerWeaponItem>("Bat");
    const cPrestigePointInfoItem* pp = Find<cPrestigePointInfoItem>("PP");
    testsupport::cLoneZombie zombie;
    // With no health left, an attack of type 4 meets condition 13, the one that three of the four
    // rules ask for.
    zombie.mHealth = 0.0f;
    tHitInfo hit;
    hit.mAttackType = 4;
    hit.mAttacker = &mNPC;
    // Without a current action there is no button to compare, so the 500-point rule, which
    // requires one, is passed over and the two rules of 100 are left.
    mNPC.GetStatusInfo().mCurrentAction = -1;
    tAttackAward award;
    float delay = 0.0f;
    pp->GetAttackAward(&award, &mNPC, &zombie, &hit, nullptr, &delay, bat);
    EXPECT_EQ(award.mPoints, 100);
    // Both remaining rules are worth 100. The later one replaces the earlier only if it is worth
    // more, so the delay is 1.5 and not 2.5.
    EXPECT_EQ(delay, 1.5f);
    EXPECT_EQ(award.mCritical, 0);
    // With the button's action current, the rule that asks for it applies; an index outside the table
    // gives no action.
    mNPC.GetStatusInfo().mCurrentAction = 0;
    pp->GetAttackAward(&award, &mNPC, &zombie, &hit, nullptr, &delay, bat);
    EXPECT_EQ(award.mPoints, 500);
    // An index far outside the table has to be checked before it is used. It counts as no action,
    // and the award returns to 100.
    mNPC.GetStatusInfo().mCurrentAction = 70000;
    pp->GetAttackAward(&award, &mNPC, &zombie, &hit, nullptr, &delay, bat);
    EXPECT_EQ(award.mPoints, 100);
    // Entry 5 belongs to the weapon's card through its CardIndexNumber. A value other than 0
    // colours it, and the card's 1.5 then turns 100 into 150 and marks the award as critical.
    tracker->mComboEntries[5].mValues[0] = 1;
    pp->GetAttackAward(&award, &mNPC, &zombie, &hit, nullptr, &delay, bat);
    EXPECT_EQ(award.mPoints, 150);
    EXPECT_EQ(award.mCritical, 1);
    // A hit that did not kill meets only the hit rules.
    zombie.mHealth = 20.0f;
    pp->GetAttackAward(&award, &mNPC, &zombie, &hit, nullptr, &delay, bat);
    // Only the rule with condition 10 applies to a zombie that is still alive: 7 times the card's
    // 1.5 is 10.5, and the fraction is cut off.
    EXPECT_EQ(award.mPoints, 10);
    // The tracker may belong to game data that outlives this test, so the slot is put back.
    tracker->mComboEntries[5].mValues[0] = 0;
    if (!hadGameData) cGameData::Destroy();
}

// A card's multiplier counts only once the player has coloured its slot; a slot outside the progress
// table, a weapon without a card and no item at all give 1.
TEST_F(AttackDamageTest, ThePrestigeMultiplierNeedsAColouredSlotInsideTheTable) {
    const bool hadGameData = cGameData::Instance() != nullptr;
    cGameData::Create();
    if (!hadGameData) cGameData::Instance()->Init();
    cPlayerDataTracker* tracker = cGameData::Instance()->GetTracker();
    ASSERT_NE(tracker, nullptr);
    ASSERT_TRUE(
        Parse("cPlayerWeaponItem Inside { cComboCardItem InsideCard { CardIndexNumber = 7 PP_Multiplier = 1.5 } }\n"
              "cPlayerWeaponItem Past { cComboCardItem PastCard { CardIndexNumber = 50 PP_Multiplier = 2 } }\n"
              "cPlayerWeaponItem Below { cComboCardItem BelowCard { CardIndexNumber = -1 PP_Multiplier = 3 } }\n"
              "cPlayerWeaponItem Plain { }\n"));
    // Colours only slot 7. Past and Below have larger multipliers than Inside but index numbers
    // outside the progress table, so they must give 1 without reading it.
    tracker->mComboEntries[7].mValues[0] = 1;
    const struct {
        const char* mItem;
        float mMultiplier;
    } cases[] = {{"Inside", 1.5f}, {"Past", 1.0f}, {"Below", 1.0f}, {"Plain", 1.0f}};
    for (const auto& c : cases)
        EXPECT_EQ(GetItemPrestigeMultiplier(Find<cPlayerWeaponItem>(c.mItem)), c.mMultiplier) << c.mItem;
    EXPECT_EQ(GetItemPrestigeMultiplier(nullptr), 1.0f);
    tracker->mComboEntries[7].mValues[0] = 0;
    // The same weapon and card as before: once the slot is no longer coloured, the multiplier
    // falls back to 1.
    EXPECT_EQ(GetItemPrestigeMultiplier(Find<cPlayerWeaponItem>("Inside")), 1.0f);
    if (!hadGameData) cGameData::Destroy();
}

TEST(WeaponThrows, TheTossTakesTheFirstKindZeroZombieAheadAndFarEnough) {
    cZombieManager zombies;
    // One zombie for each reason to be passed over, then the one that fits, then another that
    // would fit but stands later in the list.
    testsupport::cLoneZombie near, behind, other, target, later;
    near.StorePosition(COORD3(0.0f, 0.0f, 5.0f));      // within sqrt(50)
    behind.StorePosition(COORD3(0.0f, 0.0f, -20.0f));  // outside the cone
    other.StorePosition(COORD3(0.0f, 0.0f, 20.0f));
    other.mKind = 3;
    target.StorePosition(COORD3(2.0f, 0.0f, 20.0f));
    later.StorePosition(COORD3(0.0f, 0.0f, 30.0f));
    COORD3 direction;
    // With an empty manager there is no target, and the direction still gets a value, straight up.
    // A caller that ignores the result does not read an unset vector.
    EXPECT_EQ(AimThrowAtNearestZombie(&zombies, ORIGIN, 0.0f, ORIGIN, &direction), nullptr);
    EXPECT_EQ(direction, COORD3(0.0f, 1.0f, 0.0f));
    // The search goes through the zombies in the order they are added here, and this order is what
    // makes target win over later.
    for (cZombieInfo* zombie : {&near, &behind, &other, &target, &later})
        ASSERT_TRUE(zombies.AddUpdatingZombie(zombie));
    EXPECT_EQ(AimThrowAtNearestZombie(&zombies, ORIGIN, 0.0f, ORIGIN, &direction), &target);
    COORD3 expected;
    // For a target at (2, 0, 20) the throw aims halfway there and 10 up, at (1, 10, 10), and the
    // result is brought to length 1.
    COORD3(1.0f, 10.0f, 10.0f).GetNormalized(expected);
    EXPECT_NEAR(direction.x, expected.x, 1e-6f);
    EXPECT_NEAR(direction.y, expected.y, 1e-6f);
    EXPECT_NEAR(direction.z, expected.z, 1e-6f);
    // The same zombies, but the heading is turned by a quarter circle, so all of them fall outside
    // the cone or the distance rule.
    EXPECT_EQ(AimThrowAtNearestZombie(&zombies, ORIGIN, PI / 2.0f, ORIGIN, &direction), nullptr);
}

TEST(WeaponThrows, ALobPeaksSixAboveThePropAndLandsOnItsTarget) {
    cFamilyFixture family;
    // A food item serves as a plain portable item; the lob uses only the throw force and angle
    // that are set below.
    cPortableItem* dart = cGameObjectFactory::Instance()->Create<cFoodItem>();
    dart->mThrowForce = 12.0f;
    dart->mThrowAngleDegrees = 45.0f;
    const COORD3 prop(0.0f, 1.0f, 0.0f);
    const COORD3 target(0.0f, 0.0f, 10.0f);
    COORD3 velocity;
    ASSERT_TRUE(ComputeLobVelocity(*dart, prop, &target, COORD3(1.0f, 0.0f, 0.0f), &velocity));
    // Rising to the apex takes v = sqrt(2 g 6); the horizontal speed covers 10 in the whole flight.
    const float up = std::sqrt(2.0f * 9.81f * 6.0f);
    EXPECT_NEAR(velocity.y, up, 1e-3f);
    EXPECT_NEAR(velocity.x, 0.0f, 1e-5f);
    // The time up is up / g. From the apex the prop falls 6 plus the 1 that it started above the
    // target, which gives the second term. In numbers, up is about 10.85 and the flight about 2.3
    // seconds, so the horizontal speed is near 4.35.
    const float time = (up + std::sqrt(up * up + 2.0f * 9.81f * 1.0f)) / 9.81f;
    EXPECT_NEAR(velocity.z, 10.0f / time, 1e-3f);
    // Without a target the definition's own angle and force go along the fallback direction.
    EXPECT_FALSE(ComputeLobVelocity(*dart, prop, nullptr, COORD3(1.0f, 0.0f, 0.0f), &velocity));
    EXPECT_NEAR(velocity.x, 12.0f * std::sqrt(0.5f), 1e-4f);
    EXPECT_NEAR(velocity.y, 12.0f * std::sqrt(0.5f), 1e-4f);
    cGameObjectFactory::Instance()->Free(dart);
}

// The player interface of the chooser: buttons pressed and down, and the animation events playing.
class cScriptedChooserWorld : public cWeaponAttackWorld {
public:
    bool HasActiveAnimEvent(const cGameActor*, uint32_t hash) override {
        return std::find(mEvents.begin(), mEvents.end(), hash) != mEvents.end();
    }
    bool IsButtonPressed(const cGameActor*, int32_t button) override {
        return std::find(mPressed.begin(), mPressed.end(), button) != mPressed.end();
    }
    // The press is added to the same list that IsButtonPressed reads, so a button pressed by the
    // chooser counts as pressed for the rest of the same call.
    void PressButton(const cGameActor*, int32_t button) override { mPressed.push_back(button); }
    std::vector<uint32_t> mEvents;
    std::vector<int32_t> mPressed;
};

TEST_F(AttackDamageTest, TheChosenActionIsTheLastPlainOneOrTheFirstComboOne) {
    ASSERT_TRUE(Parse("cPlayerWeaponItem Bat { }\n"));
    cPlayerWeaponItem* bat = Find<cPlayerWeaponItem>("Bat");
    // Fills one action by hand. The desired state 27 only makes the action a real one; the button
    // and the required state are what the cases vary.
    const auto set = [&](int32_t index, int32_t button, int32_t required) {
        tItemAction& action = bat->mActions[index];
        action.mButton = button;
        action.mDesiredState = 27;
        action.mRequiredState = required;
    };
    set(1, 4, 891);
    set(3, 4, 891);
    cScriptedChooserWorld world;
    // The attack world is a global pointer and this one is a local object, so it has to be taken
    // out again at the end of the test.
    SetWeaponAttackWorld(&world);
    cHumanStatusInfo& status = mLocal.GetStatusInfo();
    status.mCurrentAction = -1;
    PutInAnimState(mLocal, 0);
    EXPECT_EQ(bat->ChooseAction(&mLocal), -1);  // nothing pressed
    world.mPressed = {4};
    // Actions 1 and 3 both listen to button 4 and require no particular state, which is what 891
    // means here. Among such plain actions the later one replaces the earlier.
    EXPECT_EQ(bat->ChooseAction(&mLocal), 3);  // the later plain action
    // A combo action needs the window; once open, the earliest one wins over later plain ones.
    set(0, 4, 122);
    // The player now is in the state that action 0 requires, but without the window's animation
    // event the combo action still does not count, and 3 is chosen again.
    PutInAnimState(mLocal, 122);
    EXPECT_EQ(bat->ChooseAction(&mLocal), 3);
    world.mEvents = {0x70230E89u};
    EXPECT_EQ(bat->ChooseAction(&mLocal), 0);
    // The no-attack event blocks every action; so does an action that ignores combo requests.
    world.mEvents.push_back(0x71B489E9u);
    EXPECT_EQ(bat->ChooseAction(&mLocal), -1);
    world.mEvents = {0x70230E89u};
    // The flag matters on the current action, not on the one being asked for: while action 0 runs
    // with it set, no button leads to anything.
    bat->mActions[0].mIgnoreAnyComboRequests = true;
    status.mCurrentAction = 0;
    EXPECT_EQ(bat->ChooseAction(&mLocal), -1);
    bat->mActions[0].mIgnoreAnyComboRequests = false;
    // Button 8 presses 11 and starts the walk again once.
    status.mCurrentAction = -1;
    PutInAnimState(mLocal, 0);
    set(0, 8, 891);
    set(5, 11, 891);
    world.mPressed = {8};
    // Action 0 listens to button 8 itself, yet the result is 5: the press of 11 restarts the walk,
    // and action 5 answers to it. Button 11 appears in the list once, so the restart does not
    // repeat.
    EXPECT_EQ(bat->ChooseAction(&mLocal), 5);
    EXPECT_EQ(world.mPressed, (std::vector<int32_t>{8, 11}));
    SetWeaponAttackWorld(nullptr);
}

// ---- Melee hits, notices and throws against a scripted world ----

// Answers what each test sets and records what the operations hand on.
class cScriptedAttackWorld : public cWeaponAttackWorld {
public:
    int32_t GetHitZone(const cZombieInfo*, const COORD3&) override { return mZone; }
    // Remembers only the last zombie recorded. A test that wants to hit the same zombie again sets
    // mRecorded back to null, as a new swing would.
    bool WasHitByCurrentAction(const cGameActor*, const cZombieInfo* zombie) override { return zombie == mRecorded; }
    void RecordHitByCurrentAction(const cGameActor*, const cZombieInfo* zombie) override { mRecorded = zombie; }
    bool IsAimingActive() override { return false; }
    const cBaseItem* GetPropDefinition(const cProp*) override { return mPropDefinition; }
    bool RayHitsWorld(const COORD3& from, const COORD3&) override {
        // Only the start of each ray is kept, which is enough to count the rays and check their
        // height.
        mRays.push_back(from);
        return mRaysHit;
    }
    int32_t QueryBodyContacts(const cZombieInfo*, const COORD3&, tWorldContact* out, int32_t max) override {
        // Never writes more than the caller's array can hold, as the real query has to.
        const int32_t count = std::min(static_cast<int32_t>(mContacts.size()), max);
        for (int32_t i = 0; i < count; ++i) out[i] = mContacts[i];
        return count;
    }
    cZombieInfo* FindZombieInCone(const tZombieConeSearch& search) override {
        mSearches.push_back(search);
        return mConeZombie;
    }
    // The pointer is used as the identity of a swing; nothing here reads what it points to.
    const void* GetMainAnimWorkspace(const cGameActor*) override { return mWorkspace; }
    bool HasBreakableParts(const cProp*) override { return mBreakable; }
    void RaiseNotification(int32_t id, const tAttackHitNotice&) override { mNotifications.push_back(id); }
    int32_t ProcessHit(cGameActor*, tHitInfo& hit) override {
        // Keeps a copy of the hit and does no harm to the zombie, so its health stays as the test
        // set it and one zombie can serve for many hits.
        mHits.push_back(hit);
        return 1;
    }
    int32_t FindNearestLimb(const cZombieInfo*, const COORD3&) override { return mNearestLimb; }
    float Random01() override { return mRandom; }
    uint32_t GetKindFlags(const cZombieInfo*) override { return mKindFlags; }
    float GetLimbDistance(const cZombieInfo*, int32_t limb, const COORD3&) override {
        // 0.1 is within the 0.25 that counts as close, 1.0 is not, so at most one limb is ever
        // close to a blow.
        return limb == mCloseLimb ? 0.1f : 1.0f;
    }
    int32_t mNearestLimb = NO_LIMB;
    // So near to 1 that a chance such as 0.5 fails unless a test sets a lower number.
    float mRandom = 0.999f;
    uint32_t mKindFlags = 0;
    int32_t mCloseLimb = -1;

    int32_t mZone = 1;
    const cZombieInfo* mRecorded = nullptr;
    const cBaseItem* mPropDefinition = nullptr;
    bool mRaysHit = false;
    std::vector<COORD3> mRays;
    std::vector<tWorldContact> mContacts;
    std::vector<tZombieConeSearch> mSearches;
    cZombieInfo* mConeZombie = nullptr;
    const void* mWorkspace = nullptr;
    bool mBreakable = false;
    std::vector<int32_t> mNotifications;
    std::vector<tHitInfo> mHits;
};

// Global because the observer below captures nothing and has no other place to write. Cleared at
// the start of each test.
std::vector<int32_t> gSentEvents;
// What the observer saw of the last attach and throw.
struct tSentRecord {
    // Not cleared between tests, so the two fields say something about the running test only once
    // it has sent the matching event.
    int32_t mBone = -1;
    COORD3 mVelocity{0.0f, 0.0f, 0.0f};
} gAttached;

class WeaponAttackTest : public AttackDamageTest {
protected:
    // The base brings up the scene and the actors first, since the scripted world, the local
    // player's scene and the observer all build on them.
    void SetUp() override {
        AttackDamageTest::SetUp();
        SetWeaponAttackWorld(&mScripted);
        mLocal.mGameScene = &mWorld.Scene();
        gSentEvents.clear();
        cBroadcastManager* broadcasts = mWorld.Scene().GetAIManager()->GetBroadcastManager();
        broadcasts->SetSendObserver([](cScene*, const cBroadcastEvent& event) {
            gSentEvents.push_back(event.mBroadcastType);
            // The type is compared before the cast; the static_cast itself checks nothing and
            // would misread any other event.
            if (event.mBroadcastType == cAttachPropToZombieBroadcastEvent::TYPE)
                gAttached.mBone = static_cast<const cAttachPropToZombieBroadcastEvent&>(event).mBoneAttachedTo;
            if (event.mBroadcastType == cPropThrownBroadcastEvent::TYPE)
                gAttached.mVelocity = static_cast<const cPropThrownBroadcastEvent&>(event).mVelocity;
        });
    }
    // The observer and the scripted world are unhooked before the base is torn down, so nothing
    // sent during the teardown reaches them.
    void TearDown() override {
        mWorld.Scene().GetAIManager()->GetBroadcastManager()->SetSendObserver(nullptr);
        SetWeaponAttackWorld(nullptr);
        AttackDamageTest::TearDown();
    }
    // Parses the weapon on first use and returns the same definition afterwards, so changes a test
    // makes to its actions stay in place.
    cPlayerWeaponItem* Bat() {
        if (Find<cPlayerWeaponItem>("Bat") == nullptr) {
            EXPECT_TRUE(Parse("cPlayerWeaponItem Bat { MaxDamageDealtPerAttack = 30 }\n"));
        }
        return Find<cPlayerWeaponItem>("Bat");
    }

    cScriptedAttackWorld mScripted;
    tPropTransform mTransform;
};

TEST_F(WeaponAttackTest, APlayerMeleeHitIsRefusedWithoutAZoneOrTwiceOrOutsideItsWindow) {
    cPlayerWeaponItem* bat = Bat();
    testsupport::cLoneZombie zombie;
    tHitContext context;
    // Without a hit zone the blow touches nothing. It must not be recorded either, or a later
    // contact in the same swing would be refused as a repeat.
    mScripted.mZone = cWeaponAttackWorld::NO_HIT_ZONE;
    EXPECT_FALSE(bat->HitZombie(&mLocal, &zombie, nullptr, &context, ORIGIN, ORIGIN, ORIGIN));
    EXPECT_EQ(mScripted.mRecorded, nullptr);
    EXPECT_TRUE(mScripted.mHits.empty());
    mScripted.mZone = 4;
    // These kinds cannot be hit outside their window. The loop leaves the zombie at kind 45, and
    // the event added next opens the window for it.
    for (const int32_t kind : {5, 28, 45}) {
        zombie.mKind = kind;
        EXPECT_FALSE(bat->HitZombie(&mLocal, &zombie, nullptr, &context, ORIGIN, ORIGIN, ORIGIN)) << kind;
    }
    zombie.AddActiveAnimEvent(0xE66014ADu);
    EXPECT_TRUE(bat->HitZombie(&mLocal, &zombie, nullptr, &context, ORIGIN, ORIGIN, ORIGIN));
    ASSERT_EQ(mScripted.mHits.size(), 1u);
    // The zone answered by the world goes into the hit as its bone.
    EXPECT_EQ(mScripted.mHits[0].mHitBone, 4);
    EXPECT_EQ(mScripted.mRecorded, &zombie);
    // The same action hits a zombie once.
    EXPECT_FALSE(bat->HitZombie(&mLocal, &zombie, nullptr, &context, ORIGIN, ORIGIN, ORIGIN));
    EXPECT_EQ(mScripted.mHits.size(), 1u);
}

TEST_F(WeaponAttackTest, APlayerMeleeHitTakesTheActionsReactionsAndImpulse) {
    cPlayerWeaponItem* bat = Bat();
    // The first two actions stay empty, so the search for the first plain attack has to step over
    // them to reach index 2.
    tItemAction& quick = bat->mActions[2];
    quick.mButton = 4;
    quick.mDesiredState = 27;
    quick.mHitReaction = 7;
    quick.mFatalHitReaction = -1;
    quick.mImpulse = 2.5f;
    testsupport::cLoneZombie zombie;
    tHitContext context;
    context.mHitReaction = 3;
    context.mFatalHitReaction = 12;
    context.mAttackKind = 6;
    // A player in control state 0 without a current action plays the first plain attack.
    mLocal.GetStatusInfo().mCurrentAction = -1;
    const COORD3 impact(1.0f, 1.0f, 1.0f);
    ASSERT_TRUE(bat->HitZombie(&mLocal, &zombie, nullptr, &context, ORIGIN, impact, ORIGIN));
    // The hit also writes to the player: the action it picked becomes the current one, and the
    // reactions below are read from it.
    EXPECT_EQ(mLocal.GetStatusInfo().mCurrentAction, 2);
    const tHitInfo& hit = mScripted.mHits.back();
    EXPECT_EQ(hit.mAttackType, 6);
    // The action's reaction 7 is preferred to the context's 3. Its fatal reaction is -1, so that
    // one comes from the context, 12.
    EXPECT_EQ(hit.mReaction, 7);
    EXPECT_EQ(hit.mDeathReaction, 12);
    EXPECT_FLOAT_EQ(hit.mHitMagnitude, 2.5f);
    EXPECT_EQ(hit.mContactPoint, impact);
    // The action has no damage of its own, so the weapon's 30 is used.
    EXPECT_EQ(hit.mDamage, 30.0f);

    struct tCase {
        const char* mWhat;
        int32_t mAction;
        bool mOverride;
        float mImpulse;
        int32_t mReaction;
        float mExpectedImpulse;
    };
    // With the override the context's reaction 3 wins, but the impulse is still the action's. A
    // NaN impulse becomes 0 so that it cannot spread into the physics. With no readable action,
    // the reaction comes from the context and the impulse is 0.
    const tCase cases[] = {
        {"the context overrides", 2, true, 2.5f, 3, 2.5f},
        {"an impulse that is no number", 2, false, std::nanf(""), 7, 0.0f},
        // A remote player's index outside the table reads no action.
        {"an index outside the table", 70000, false, 2.5f, 3, 0.0f},
    };
    for (const tCase& c : cases) {
        quick.mImpulse = c.mImpulse;
        context.mOverrideReactions = c.mOverride;
        mLocal.GetStatusInfo().mCurrentAction = c.mAction;
        // Forgets the last victim; otherwise every case after the first would be refused as a
        // second hit of the same swing.
        mScripted.mRecorded = nullptr;
        ASSERT_TRUE(bat->HitZombie(&mLocal, &zombie, nullptr, &context, ORIGIN, impact, ORIGIN)) << c.mWhat;
        EXPECT_EQ(mScripted.mHits.back().mReaction, c.mReaction) << c.mWhat;
        EXPECT_EQ(mScripted.mHits.back().mHitMagnitude, c.mExpectedImpulse) << c.mWhat;
    }
}

TEST_F(WeaponAttackTest, ASynchronisedImpactNeedsLevelGroundAndClearRaysAndAFreeSpot) {
    ASSERT_TRUE(Parse("cPlayerWeaponItem SpikedBat { }\n"));
    cPlayerWeaponItem* bat = Find<cPlayerWeaponItem>("SpikedBat");
    tItemAction& action = bat->mActions[0];
    // The synchronised impact is tried only for an action that has an impact animation and is
    // marked as synchronised, so both are set here.
    action.mWeaponImpactAnimation = 0;
    action.mImpactIsSynchronized = true;
    mScripted.mPropDefinition = bat;
    mTransform.mPosition = ORIGIN;
    cTestProp prop("SpikedBat", &mTransform);
    testsupport::cLoneZombie zombie;
    zombie.mFlags = 0;
    zombie.StorePosition(COORD3(0.0f, 0.1f, 2.0f));
    mLocal.GetStatusInfo().mCurrentAction = 0;
    // Repeats the same blow and returns the flag that says whether it was synchronised. The hit
    // itself lands in every case; only the flag changes.
    const auto hit = [&]() {
        mScripted.mRecorded = nullptr;
        EXPECT_TRUE(bat->HitZombie(&mLocal, &zombie, &prop, nullptr, ORIGIN, ORIGIN, ORIGIN));
        return mScripted.mHits.back().mLevelTargetFlag;
    };
    EXPECT_TRUE(hit());
    ASSERT_EQ(mScripted.mRays.size(), 3u);
    EXPECT_FLOAT_EQ(mScripted.mRays[0].y, 0.35f);
    // With no contacts around the zombie the spot is already free, and nothing has to be shifted.
    EXPECT_EQ(mLocal.GetStatusInfo().mSyncOffset, ORIGIN);
    // A wall ahead within the height band moves the spot 2.5 back from it, when the way there is clear.
    mScripted.mContacts.push_back(tWorldContact{COORD3(0.0f, 0.5f, 3.0f), 0x2});
    mScripted.mRays.clear();
    EXPECT_TRUE(hit());
    EXPECT_NEAR(mLocal.GetStatusInfo().mSyncOffset.z, -0.5f, 1e-5f);
    // Now every ray meets something, so the way is blocked and the synchronisation is given up.
    mScripted.mRaysHit = true;
    EXPECT_FALSE(hit());
    mScripted.mRaysHit = false;
    // Only the height is changed, from 0.1 to 0.25, which is no longer level enough. The other
    // coordinates are read back, so wherever the zombie now stands is kept.
    zombie.StorePosition(COORD3(zombie.GetPosition().x, 0.25f, zombie.GetPosition().z));
    EXPECT_FALSE(hit());
    // The level height is put back first, so the body type is the only thing left that can refuse
    // the next blow.
    zombie.StorePosition(COORD3(zombie.GetPosition().x, 0.1f, zombie.GetPosition().z));
    zombie.mBodyType = 24;
    EXPECT_FALSE(hit());
}

TEST_F(WeaponAttackTest, ABlowTakesOffTheNearestLimbByChanceAndExplodesCloseOnes) {
    ASSERT_TRUE(
        Parse("cPlayerWeaponItem Sword {\n  cLimbDestroyInfoItem Limbs {\n"
              "    Limb0 = 3 ProbabilityOfExploding0 = 0.5 mFlags0 = 2050\n"  // 0x800 | action 1
              "  }\n}\n"));
    cPlayerWeaponItem* sword = Find<cPlayerWeaponItem>("Sword");
    mScripted.mPropDefinition = sword;
    cTestProp prop("Sword", &mTransform);
    testsupport::cLoneZombie zombie;
    zombie.mHealth = 70.0f;
    // Has to be action 1, the one named in the limb's flags; with another action limb 3 would not
    // be cut at all.
    mLocal.GetStatusInfo().mCurrentAction = 1;
    mScripted.mNearestLimb = 3;
    struct tCase {
        float mDraw;
        int32_t mBits;
        bool mDestroy;
        float mDamage;
    };
    // The chance is 0.5. A draw of 0.4 is below it: limb 3 goes, its bit is 1 << 3 = 8, and the
    // damage rises to the zombie's whole health of 70. A draw of 0.6 leaves the limb and the
    // default damage of 25.
    for (const tCase& c : {tCase{0.4f, 8, true, 70.0f}, tCase{0.6f, 0, false, 25.0f}}) {
        mScripted.mRandom = c.mDraw;
        mScripted.mRecorded = nullptr;
        ASSERT_TRUE(sword->HitZombie(&mLocal, &zombie, &prop, nullptr, ORIGIN, ORIGIN, ORIGIN));
        EXPECT_EQ(mScripted.mHits.back().mLimbMask, c.mBits) << c.mDraw;
        EXPECT_EQ(mScripted.mHits.back().mLimbCutFlag, c.mDestroy) << c.mDraw;
        EXPECT_EQ(mScripted.mHits.back().mDamage, c.mDamage) << c.mDraw;
    }
    EXPECT_TRUE(gSentEvents.empty());
    // A zombie that bursts: a limb within 0.25 of the blow goes off by event.
    zombie.mKind = 6;
    mScripted.mKindFlags = 0x2000;
    // Only limb 2 is reported close to the blow. The draw is still 0.6 from the loop, so the event
    // comes from the closeness and not from a cut.
    mScripted.mCloseLimb = 2;
    mScripted.mRecorded = nullptr;
    ASSERT_TRUE(sword->HitZombie(&mLocal, &zombie, &prop, nullptr, ORIGIN, ORIGIN, ORIGIN));
    EXPECT_EQ(gSentEvents, std::vector<int32_t>{cZombieExplodeLimbsBroadcastEvent::TYPE});
}

TEST_F(WeaponAttackTest, AnAttackTellsTheAIOfAPropOncePerSwing) {
    cPlayerWeaponItem* bat = Bat();
    ASSERT_TRUE(Parse("cNPCWeaponItem Rifle { }\n"));
    const cNPCWeaponItem* rifle = Find<cNPCWeaponItem>("Rifle");
    cTestProp crate("Crate", &mTransform);
    // Its value is never used. Each such variable has an address of its own, and that address is
    // what tells one swing from the next.
    int swing = 0;
    mScripted.mWorkspace = &swing;
    bat->NotifyAttackHitProp(&mLocal, &crate, nullptr, nullptr, ORIGIN, ORIGIN);
    bat->NotifyAttackHitProp(&mLocal, &crate, nullptr, nullptr, ORIGIN, ORIGIN);
    EXPECT_EQ(mScripted.mNotifications, std::vector<int32_t>{102});
    // Another swing tells it again.
    int nextSwing = 0;
    mScripted.mWorkspace = &nextSwing;
    // For ordinary props a non-player weapon reports just as a player weapon does; the two differ
    // only for static props below.
    rifle->NotifyAttackHitProp(&mLocal, &crate, nullptr, nullptr, ORIGIN, ORIGIN);
    EXPECT_EQ(mScripted.mNotifications.size(), 2u);
    mScripted.mNotifications.clear();
    int staticSwing = 0;
    mScripted.mWorkspace = &staticSwing;
    // Static props: again in the same swing only while they have parts to break; never for an NPC weapon.
    bat->NotifyAttackHitStaticProp(&mLocal, &crate, nullptr, nullptr, ORIGIN, ORIGIN, 0, 0);
    rifle->NotifyAttackHitStaticProp(&mLocal, &crate, nullptr, nullptr, ORIGIN, ORIGIN, 0, 0);
    EXPECT_EQ(mScripted.mNotifications, std::vector<int32_t>{101});
    mScripted.mBreakable = true;
    // The same swing and the same prop as before, but now it has parts to break, so a second
    // report goes out.
    bat->NotifyAttackHitStaticProp(&mLocal, &crate, nullptr, nullptr, ORIGIN, ORIGIN, 0, 0);
    EXPECT_EQ(mScripted.mNotifications.size(), 2u);
}

TEST_F(WeaponAttackTest, AThrowSearchesItsTargetByWhatIsThrown) {
    cPlayerWeaponItem* bat = Bat();
    COORD3 velocity;
    COORD3 spin;
    cTestProp football("Football", &mTransform);
    // Both the actor and the prop are needed. Without either the function returns false before any
    // search is made.
    EXPECT_FALSE(bat->ComputeThrow(nullptr, &football, &velocity, &spin, false));
    EXPECT_FALSE(bat->ComputeThrow(&mLocal, nullptr, &velocity, &spin, false));
    struct tCase {
        const char* mProp;
        float mRadius;
        float mHalfAngle;
    };
    // The prop's item name selects the search: a football reaches 30, an ordinary prop about 13.7
    // and a lawn dart 33 with a narrower cone. The thrown weapon definition is Bat in every case,
    // so the difference comes from the prop alone.
    for (const tCase& c : {tCase{"Football", 30.0f, PI / 4.0f}, tCase{"Crate", 13.716166f, PI / 4.0f},
                           tCase{"LawnDart", 33.0f, PI / 6.0f}}) {
        cTestProp prop(c.mProp, &mTransform);
        mScripted.mSearches.clear();
        ASSERT_TRUE(bat->ComputeThrow(&mLocal, &prop, &velocity, &spin, false)) << c.mProp;
        ASSERT_EQ(mScripted.mSearches.size(), 1u) << c.mProp;
        EXPECT_EQ(mScripted.mSearches[0].mDistance, c.mRadius) << c.mProp;
        EXPECT_EQ(mScripted.mSearches[0].mHalfAngle, c.mHalfAngle) << c.mProp;
        EXPECT_EQ(mScripted.mSearches[0].mKindMask, 65517u) << c.mProp;
    }
    // A solved target: the throw lands on it at the thrown speed.
    testsupport::cLoneZombie target;
    target.StorePosition(COORD3(0.0f, 0.0f, 10.0f));
    mScripted.mConeZombie = &target;
    mTransform.mPosition = COORD3(0.0f, 1.2192f, 0.0f);
    cTestProp crate("Crate", &mTransform);
    bat->mThrowForce = 15.0f;
    ASSERT_TRUE(bat->ComputeThrow(&mLocal, &crate, &velocity, &spin, false));
    EXPECT_NEAR(velocity.Length(), 15.0f, 1e-3f);
    // No sideways force acts on the throw, so the time to cover the 10 metres follows from the
    // forward speed. After that time the height has to be back where it started, so the throw is
    // aimed at a point level with the prop.
    const float time = 10.0f / velocity.z;
    EXPECT_NEAR(velocity.y * time - 0.5f * 9.81f * time * time, 0.0f, 1e-3f);
    // Charge above 1.5 adds five per unit.
    mScripted.mConeZombie = nullptr;
    mLocal.GetStatusInfo().mThrowCharge = 2.0f;
    ASSERT_TRUE(bat->ComputeThrow(&mLocal, &crate, &velocity, &spin, false));
    // 15 from the definition plus 2 times 5 is 25: once above 1.5 the whole charge counts, not
    // just the part beyond the limit.
    EXPECT_NEAR(velocity.Length(), 25.0f, 1e-3f);
    mLocal.GetStatusInfo().mThrowCharge = 0.0f;
}

TEST_F(WeaponAttackTest, ATossWithNoZombieAheadGoesStraightUp) {
    cPlayerWeaponItem* bat = Bat();
    cTestProp crate("Crate", &mTransform);
    tThrowEvent event;
    // Asks for the toss and not an ordinary throw. No zombie has been added to the scene, so the
    // aiming falls back to its upward direction, and the throw is still sent.
    event.mTossAtZombie = true;
    bat->OnThrowEvent(&mLocal, event, &crate);
    EXPECT_EQ(gSentEvents, std::vector<int32_t>{cPropThrownBroadcastEvent::TYPE});
    EXPECT_EQ(gAttached.mVelocity, COORD3(0.0f, 1.0f, 0.0f));
}

TEST_F(WeaponAttackTest, PlacingOnAHeadTakesTheNearestLevelZombieWithinTenFeet) {
    cPlayerWeaponItem* bat = Bat();
    cTestProp crate("Crate", &mTransform);
    cZombieManager* zombies = mWorld.Scene().GetZombieManager();
    testsupport::cLoneZombie high, far, near;
    // The nearest of the three, but half a unit above the player, so the level rule passes it
    // over.
    high.StorePosition(COORD3(0.0f, 0.5f, 1.0f));
    // Just beyond ten feet, which are 3.048 metres. The third zombie stands about 2.24 away and
    // nearly level, and is the one to be taken.
    far.StorePosition(COORD3(0.0f, 0.0f, 3.1f));
    near.StorePosition(COORD3(1.0f, 0.1f, 2.0f));
    for (cZombieInfo* zombie : {&high, &far, &near}) ASSERT_TRUE(zombies->AddUpdatingZombie(zombie));
    EXPECT_FALSE(bat->PlaceOnZombieHead(&mLocal, &crate));  // no CanBePlacedOnZombie
    // A weapon that may not be placed is refused before a hit is made, so the list is still empty.
    EXPECT_TRUE(mScripted.mHits.empty());
    bat->mCanBePlacedOnZombie = true;
    ASSERT_TRUE(bat->PlaceOnZombieHead(&mLocal, &crate));
    ASSERT_EQ(mScripted.mHits.size(), 1u);
    EXPECT_EQ(mScripted.mHits[0].mVictimZombie, &near);
    EXPECT_EQ(mScripted.mHits[0].mAttackType, 13);
    EXPECT_EQ(mScripted.mHits[0].mReaction, 1);
    EXPECT_EQ(mScripted.mHits[0].mDeathReaction, 1);
    EXPECT_EQ(gSentEvents, std::vector<int32_t>{cAttachPropToZombieBroadcastEvent::TYPE});
    EXPECT_EQ(gAttached.mBone, 15);
    // Facing away from the zombie; headings are kept within -pi..pi.
    EXPECT_NEAR(mLocal.GetHeading(), WrapAngle(std::atan2(1.0f, 2.0f) + PI), 1e-5f);
    // Raised to 0.31 the same zombie is no longer level enough, and with the other two already
    // ruled out there is nobody left to take.
    near.StorePosition(COORD3(near.GetPosition().x, 0.31f, near.GetPosition().z));
    EXPECT_FALSE(bat->PlaceOnZombieHead(&mLocal, &crate));
    // The manager belongs to the fixture's world and holds pointers to zombies that are local to
    // this function, so they are taken out before it returns.
    zombies->ClearUpdatingZombies();
}

}  // namespace attacks

}  // namespace
