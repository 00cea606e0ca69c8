// The small members of the AI manager: the prop tracker's notifications, the arena kill counter, the
// player condition, the food and drink tables, the weapon manager's records and the small helpers.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

#include "source/common/ai/aimanager.h"
#include "source/common/ai/arenakillcounter/arenakillcounter.h"
#include "source/common/ai/clothingmanager/clothingmanager.h"
#include "source/common/ai/environmentmanager/dynamicprop.h"
#include "source/common/ai/environmentmanager/environmentmanager.h"
#include "source/common/ai/environmentmanager/dynamicpropextension.h"
#include "source/common/ai/foodanddrinkmanager/foodanddrinkmanager.h"
#include "source/common/ai/handlersupport.h"
#include "source/common/ai/hitinfo.h"
#include "source/common/ai/inventorymanager/inventorymanager.h"
#include "source/common/ai/minigamemanager/minigamemanager.h"
#include "source/common/ai/playerai/playeractions.h"
#include "source/common/ai/playerconditionmanager/playerconditionmanager.h"
#include "source/common/ai/proptracker/proptracker.h"
#include "source/common/ai/tests/lonezombie.h"
#include "source/common/ai/weaponmanager/weaponmanager.h"
#include "source/common/ai/zombieeventsmanager/zombiebeemaggotmanager.h"
#include "source/common/ai/zombieinfo.h"
#include "source/common/assets/assetfactoryobjects/item/weapon/playerweaponitem.h"
#include "source/common/assets/gameactors/gameactor.h"
#include "source/common/core/config.h"
#include "source/common/core/playerattributes.h"
#include "source/common/core/tests/gametestworld.h"

namespace {

using gametest::cGameWorld;

class SmallManagers : public ::testing::Test {
protected:
    template <typename T>
    T& Member(eAIMember member) {
        return *static_cast<T*>(mWorld.Scene().GetAIManager()->GetMember(member));
    }
    cGameActor* Player(int32_t index) { return mWorld.Scene().GetPlayer(index); }

    cGameWorld mWorld;
};

TEST_F(SmallManagers, TheTrackerTakesThrownPropsByTheirThrowerAndForgetsRemovedOnesInOrder) {
    cPropTracker& tracker = Member<cPropTracker>(AI_MEMBER_PROP_TRACKER);
    tracker.Init();
    tPropTransform transforms[3];
    cProp props[3] = {cProp(&transforms[0]), cProp(&transforms[1]), cProp(&transforms[2])};
    tracker.OnPropThrown(0, reinterpret_cast<tAIWord>(&props[0]));
    EXPECT_EQ(tracker.GetTrackedCount(), 0) << "no thrower";
    for (cProp& prop : props)
        tracker.OnPropThrown(reinterpret_cast<tAIWord>(Player(0)), reinterpret_cast<tAIWord>(&prop));
    ASSERT_EQ(tracker.GetTrackedCount(), 3);
    EXPECT_EQ(tracker.FindTrackedProp(&props[1])->mValue, reinterpret_cast<tAIWord>(Player(0)));
    EXPECT_TRUE(transforms[1].mFlag & cPropTracker::PROP_FLAG_TRACKED);
    tracker.Update(0.5f);
    EXPECT_FLOAT_EQ(tracker.FindTrackedProp(&props[2])->mTime, 0.5f);

    tracker.OnNotify46(&props[0]);
    EXPECT_EQ(tracker.GetTrackedCount(), 2);
    EXPECT_EQ(tracker.FindTrackedProp(&props[0]), nullptr);
    EXPECT_TRUE(tracker.TrackPropNoValue(&props[0]));
    EXPECT_EQ(tracker.FindTrackedProp(&props[0])->mValue, 0);
    tracker.OnLevelTransitionFinishing();
    EXPECT_EQ(tracker.GetTrackedCount(), 0);
}

// Answers a prop holder, as hit processing's services do.
class cKillServices : public cHitServices {
public:
    cGameActor* GetPropHolder(const cProp*) override { return mHolder; }
    cGameActor* mHolder = nullptr;
};

TEST_F(SmallManagers, KillsCountOnlyInMinigameKind5ForThePlayerWhoMadeThem) {
    cKillServices services;
    cAIManager& ai = *mWorld.Scene().GetAIManager();
    ai.SetHitServices(&services);
    cMiniGameManager& minigames = *ai.GetMiniGameManager();
    cArenaKillCounter& counter = Member<cArenaKillCounter>(AI_MEMBER_ARENA_KILL_COUNTER);
    tPropTransform transform;
    cProp weapon(&transform);
    cPlayerAttributes& record = *mWorld.Scene().GetPlayerAttributes(1);
    const uint32_t before = record.mHeader;

    minigames.SetCurrentMiniGame(cMiniGameManager::MINIGAME_LAWNMOWER);
    counter.OnNotify61(Player(1), nullptr, &weapon, nullptr, 0);
    EXPECT_EQ(record.mHeader, before) << "outside the arena and minigame 5";
    minigames.SetCurrentMiniGame(5);
    counter.OnNotify61(Player(1), nullptr, &weapon, nullptr, 0);
    EXPECT_EQ(record.mHeader, before + 1);
    services.mHolder = Player(1);
    counter.OnNotify61(nullptr, nullptr, &weapon, nullptr, 0);
    EXPECT_EQ(record.mHeader, before + 2) << "the weapon's holder made the kill";
    services.mHolder = nullptr;
    counter.OnNotify61(nullptr, nullptr, &weapon, nullptr, 0);
    EXPECT_EQ(record.mHeader, before + 2);
    minigames.SetCurrentMiniGame(cMiniGameManager::MINIGAME_NONE);
    ai.SetHitServices(nullptr);
}

TEST_F(SmallManagers, TheHandlerServicesAskTheMinigameManagerWhichMinigameRuns) {
    cAIManager& ai = *mWorld.Scene().GetAIManager();
    cHandlerServices& services = ai.GetHandlerServices();
    ai.GetMiniGameManager()->SetCurrentMiniGame(5);
    EXPECT_TRUE(services.IsActiveOrMinigameRunning(5));
    EXPECT_TRUE(services.IsMinigameRunning(5));
    EXPECT_FALSE(services.IsMinigameRunning(3));
    ai.GetMiniGameManager()->SetCurrentMiniGame(cMiniGameManager::MINIGAME_NONE);
    EXPECT_FALSE(services.IsActiveOrMinigameRunning(5)) << "not in the arena either";
}

TEST_F(SmallManagers, AForcedSickStateGivesEveryPlayerAFreshMinuteWheneverTheLastEnds) {
    const tConfig saved = gConfig;
    gConfig.force_sick_state = 1;
    cPlayerConditionManager& conditions = Member<cPlayerConditionManager>(AI_MEMBER_PLAYER_CONDITION_MANAGER);
    cScene& scene = mWorld.Scene();
    scene.SetElapsedSeconds(10.0f);
    conditions.Update(0.1f);
    for (int32_t index = 0; index < 4; ++index) {
        const tTimedState& condition = Player(index)->GetStatusInfo().mTimedState;
        EXPECT_TRUE(condition.mActive) << index;
        EXPECT_FLOAT_EQ(condition.mEnd, 70.0f);
        EXPECT_EQ(condition.mValue, 3);
        EXPECT_EQ(condition.mKind, 0);
    }
    scene.SetElapsedSeconds(70.5f);
    conditions.Update(0.1f);
    EXPECT_FALSE(Player(0)->GetStatusInfo().mTimedState.mActive) << "ended";
    scene.SetElapsedSeconds(70.6f);
    conditions.Update(0.1f);
    EXPECT_FLOAT_EQ(Player(0)->GetStatusInfo().mTimedState.mEnd, 130.6f) << "and started again";
    gConfig.force_sick_state = 0;
    scene.SetElapsedSeconds(131.0f);
    conditions.Update(0.1f);
    EXPECT_FALSE(Player(0)->GetStatusInfo().mTimedState.mActive);
    EXPECT_FLOAT_EQ(Player(0)->GetStatusInfo().mTimedState.mLastUpdate, -1.0f);
    gConfig = saved;
}

TEST_F(SmallManagers, NotificationsPushAConditionsStampToThreeSecondsAhead) {
    cPlayerConditionManager& conditions = Member<cPlayerConditionManager>(AI_MEMBER_PLAYER_CONDITION_MANAGER);
    mWorld.Scene().SetElapsedSeconds(5.0f);
    conditions.StartCondition(Player(0), 30.0f, 2, 1);
    tTimedState& condition = Player(0)->GetStatusInfo().mTimedState;
    mWorld.Scene().SetElapsedSeconds(6.0f);
    conditions.OnPlayerHurt(nullptr, Player(0), 0, 0.0f);
    EXPECT_FLOAT_EQ(condition.mLastUpdate, 9.0f);
    condition.mLastUpdate = 20.0f;
    conditions.OnActorFreedFromZombie(Player(0), nullptr);
    EXPECT_FLOAT_EQ(condition.mLastUpdate, 20.0f) << "never moved back";
    condition.mActive = false;
    condition.mLastUpdate = 1.0f;
    conditions.OnActorFreedFromZombie(Player(0), nullptr);
    EXPECT_FLOAT_EQ(condition.mLastUpdate, 1.0f) << "only an active condition";
}

TEST_F(SmallManagers, TakingAKind4WeaponEndsAMode1ConditionAndStopsItsLayer) {
    cPlayerConditionManager& conditions = Member<cPlayerConditionManager>(AI_MEMBER_PLAYER_CONDITION_MANAGER);
    tDynamicPropTransform transform;
    cDynamicProp prop(&mWorld.Scene(), &transform, 0);
    cPlayerWeaponItem weapon;
    cBaseItem plain;
    struct tCase {
        const cBaseItem* item;
        int32_t kind;
        int32_t mode;
        bool ends;
    };
    const tCase cases[] = {{&weapon, 4, 1, true},  {&weapon, 4, 0, false}, {&weapon, 3, 1, false},
                           {&plain, 4, 1, false},  {nullptr, 4, 1, false}};
    cActorStatusInfo& status = Player(0)->GetStatusInfo();
    mWorld.Scene().SetElapsedSeconds(1.0f);
    for (const tCase& each : cases) {
        weapon.mWeaponType = each.kind;
        prop.mItemDef = each.item;
        conditions.StartCondition(Player(0), 30.0f, 2, each.mode);
        ASSERT_TRUE(status.mConditionLayerRunning) << "a long condition plays its layer";
        // The AI manager's took-object notification reaches the condition manager.
        mWorld.Scene().GetAIManager()->OnPlayerTookObject(Player(0), &prop);
        EXPECT_EQ(!status.mTimedState.mActive, each.ends) << each.kind << " " << each.mode;
        EXPECT_EQ(!status.mConditionLayerRunning, each.ends) << each.kind << " " << each.mode;
        if (each.ends) {
            EXPECT_FLOAT_EQ(status.mTimedState.mLastUpdate, -1.0f);
        }
    }
    prop.mItemDef = nullptr;
    conditions.StartCondition(Player(0), 1.0f, 2, 0);
    status.StopConditionLayer();
    conditions.StartCondition(Player(0), 30.0f, 2, cPlayerConditionManager::SHORT_MODE);
    EXPECT_FALSE(status.mConditionLayerRunning) << "neither a short condition nor the short mode plays it";
    conditions.StartCondition(Player(0), 30.0f, 2, 0);
    mWorld.Scene().SetElapsedSeconds(40.0f);
    conditions.Update(0.0f);
    EXPECT_FALSE(status.mTimedState.mActive);
    EXPECT_FALSE(status.mConditionLayerRunning) << "an expired condition stops its layer";
}

TEST_F(SmallManagers, TheTwoGasZombiesGiveASecondOfConditionInPlaceOfAReaction) {
    cPlayerConditionManager& conditions = Member<cPlayerConditionManager>(AI_MEMBER_PLAYER_CONDITION_MANAGER);
    testsupport::cLoneZombie zombie;
    zombie.mBodyType = BODYTYPE_GAS_ZOMBIE;
    zombie.mDefinitionHash = cPlayerConditionManager::GAS_DEFINITION_B;
    tHitInfo hit;
    hit.mVictim = Player(0);
    hit.mAttackerZombie = &zombie;
    mWorld.Scene().SetElapsedSeconds(2.0f);
    EXPECT_FALSE(conditions.AllowsReaction(hit));
    const tTimedState& condition = Player(0)->GetStatusInfo().mTimedState;
    EXPECT_FLOAT_EQ(condition.mEnd, 3.0f);
    EXPECT_EQ(condition.mValue, 1);
    EXPECT_EQ(condition.mKind, 2);
    zombie.mDefinitionHash = 1;
    EXPECT_TRUE(conditions.AllowsReaction(hit));

    // Hit processing asks the manager: the player hit by the gas zombie does not react.
    zombie.mDefinitionHash = cPlayerConditionManager::GAS_DEFINITION_A;
    tHitInfo processed;
    processed.mVictim = Player(1);
    processed.mAttackerZombie = &zombie;
    EXPECT_FALSE(mWorld.Scene().GetAIManager()->DecideReaction(processed));
    EXPECT_TRUE(Player(1)->GetStatusInfo().mTimedState.mActive);
    zombie.mDefinitionHash = cPlayerConditionManager::GAS_DEFINITION_A;
    zombie.mBodyType = 0;
    EXPECT_TRUE(conditions.AllowsReaction(hit));
}

TEST_F(SmallManagers, TwoWinchesterNotificationsMakeItsValue225Percent) {
    cWeaponManager& weapons = Member<cWeaponManager>(AI_MEMBER_WEAPON_MANAGER);
    cInventoryManager& inventory = Member<cInventoryManager>(AI_MEMBER_INVENTORY_MANAGER);
    cEnvironmentManager& environment = *mWorld.Scene().GetAIManager()->GetEnvironmentManager();
    tDynamicPropParams params;
    params.mName = "Winchester";
    cDynamicProp* winchester = environment.CreateDynamicProp(params);
    params.mName = "Pistol";
    cDynamicProp* pistol = environment.CreateDynamicProp(params);
    ASSERT_TRUE(winchester && pistol);
    inventory.GetSlot(1, 3)->mItem = tPropHandle::Of(winchester);
    inventory.GetSlot(1, 3)->mValue = 4.0f;
    inventory.GetSlot(1, 4)->mItem = tPropHandle::Of(pistol);
    inventory.GetSlot(1, 4)->mValue = 4.0f;
    weapons.OnNotify166(Player(1));
    weapons.OnNotify166(Player(1));
    EXPECT_FLOAT_EQ(inventory.GetSlot(1, 3)->mValue, 9.0f);
    EXPECT_FLOAT_EQ(inventory.GetSlot(1, 4)->mValue, 4.0f);
    inventory.GetSlot(1, 3)->mItem.Clear();
    inventory.GetSlot(1, 4)->mItem.Clear();
}

TEST_F(SmallManagers, TheWeaponManagerRecordsFourteenActorsAndForgetsAWeaponLetGo) {
    cWeaponManager& weapons = Member<cWeaponManager>(AI_MEMBER_WEAPON_MANAGER);
    weapons.Init();
    tDynamicPropTransform transform;
    cDynamicProp bat(&mWorld.Scene(), &transform, 0);
    // Only compared, never used: stands for the weapon's game object.
    int32_t token = 0;
    auto* behaviour = reinterpret_cast<cDynamicPropExtension*>(&token);
    bat.SetExtension(behaviour);
    weapons.OnPlayerTookObject(Player(0), &bat);
    EXPECT_EQ(weapons.GetRecordedWeapon(Player(0)), behaviour);
    weapons.OnNotify23(Player(0), &bat);
    EXPECT_EQ(weapons.GetRecordedWeapon(Player(0)), nullptr);

    std::vector<std::unique_ptr<cGameActor>> actors;
    for (int32_t i = 0; i < 15; ++i) actors.push_back(std::make_unique<cGameActor>(&mWorld.Scene()));
    int32_t recorded = 0;
    for (int32_t i = 1; i < 15; ++i) recorded += weapons.RecordWeapon(actors[i].get(), behaviour) ? 1 : 0;
    EXPECT_EQ(recorded, 13) << "the first player keeps its pair";
    EXPECT_FALSE(weapons.RecordWeapon(actors[0].get(), behaviour));
    EXPECT_TRUE(weapons.RecordWeapon(Player(0), behaviour)) << "an actor present is updated";
    weapons.OnLevelTransitionFinishing();
    EXPECT_EQ(weapons.GetRecordedWeapon(actors[1].get()), nullptr);
    bat.SetExtension(nullptr);
}

TEST_F(SmallManagers, FoodAndDrinkNamesAreSortedBytewiseAndTheSlotsShuffled) {
    cFoodAndDrinkManager& food = Member<cFoodAndDrinkManager>(AI_MEMBER_FOOD_AND_DRINK_MANAGER);
    auto sorted = [](const char* const* names, int32_t count) {
        for (int32_t i = 1; i < count; ++i)
            if (std::strcmp(names[i - 1], names[i]) >= 0) return false;
        return true;
    };
    EXPECT_TRUE(sorted(cFoodAndDrinkManager::GetFoods(), cFoodAndDrinkManager::NUM_FOODS));
    EXPECT_TRUE(sorted(cFoodAndDrinkManager::GetJuices(), cFoodAndDrinkManager::NUM_JUICES));
    EXPECT_TRUE(sorted(cFoodAndDrinkManager::GetAlcohol(), cFoodAndDrinkManager::NUM_ALCOHOL));
    const char* const* foods = cFoodAndDrinkManager::GetFoods();
    const auto at = [&](const char* name) {
        return std::find_if(foods, foods + cFoodAndDrinkManager::NUM_FOODS,
                            [&](const char* food) { return std::strcmp(food, name) == 0; }) -
               foods;
    };
    EXPECT_LT(at("BBQRibs"), at("Bacon")) << "upper case before lower";
    EXPECT_LT(at("Chili"), at("Chili Dog"));
    EXPECT_STREQ(cFoodAndDrinkManager::GetAlcohol()[0], "Beer");

    food.Init();
    EXPECT_FLOAT_EQ(cFoodAndDrinkManager::sGlobalTuning, 1.25f);
    EXPECT_FLOAT_EQ(food.mTuning[0], 180.0f);
    EXPECT_FLOAT_EQ(food.mTuning[2], 360.0f);
    EXPECT_EQ(food.mTextIds[0], 50450);
    EXPECT_EQ(food.mTextIds[8], 50805);
    EXPECT_EQ(food.mCount, 4);
    int32_t slots[8];
    std::copy(food.mSlots, food.mSlots + 8, slots);
    std::sort(slots, slots + 8);
    for (int32_t i = 0; i < 8; ++i) EXPECT_EQ(slots[i], i + 1);
    EXPECT_EQ(food.mSlots[8], 0);
}

TEST(SmallHelpers, FiveZombieClassesAreHitLow) {
    testsupport::cLoneZombie zombie;
    for (uint32_t hash : {0x63C381BCu, 0x87E3AA6Cu, 0x880599EEu, 0x8827AA68u, 0x887ECA6Bu}) {
        zombie.mDefinitionHash = hash;
        EXPECT_TRUE(zombie.IsLowHitClass()) << hash;
    }
    for (uint32_t hash : {0u, 0x63C381BDu, cPlayerConditionManager::GAS_DEFINITION_A}) {
        zombie.mDefinitionHash = hash;
        EXPECT_FALSE(zombie.IsLowHitClass()) << hash;
    }
}

TEST(SmallHelpers, SizeForKindAndTheSafeHouseLevels) {
    EXPECT_EQ(SizeForKind(1), 6144);
    EXPECT_EQ(SizeForKind(2), 1024);
    EXPECT_EQ(SizeForKind(0), 0);
    EXPECT_EQ(SizeForKind(3), 0);
    EXPECT_TRUE(IsSafeHouseLevelKind(18));
    EXPECT_TRUE(IsSafeHouseLevelKind(40));
    EXPECT_FALSE(IsSafeHouseLevelKind(19));
}

TEST_F(SmallManagers, TheClothingClearNamesEveryPartOfEveryPlayerEmpty) {
    cClothingManager clothing(&mWorld.Scene());
    clothing.SetPartName(3, 6, "Hat");
    clothing.mChangePending = true;
    EXPECT_STREQ(clothing.GetPartName(3, 6)->GetText(), "Hat");
    clothing.Clear();
    EXPECT_FALSE(clothing.IsChangePending());
    EXPECT_STREQ(clothing.GetPartName(3, 6)->GetText(), "");
    EXPECT_EQ(clothing.GetPartName(4, 0), nullptr);
    EXPECT_EQ(clothing.GetPartName(0, -1), nullptr);
}

TEST(PlayerActionMemory, AChoiceLastsThroughAShortRunOfNoChoice) {
    tPlayerActionMemory memory;
    EXPECT_EQ(memory.Choose(4, 1.0f, false), 4);
    EXPECT_EQ(memory.Choose(17, 1.2f, false), 4);
    EXPECT_EQ(memory.Choose(17, 1.3f, false), 4) << "0.3 s after the choice";
    EXPECT_EQ(memory.Choose(17, 1.31f, false), 17);
    EXPECT_EQ(memory.Choose(5, 2.0f, true), 5);
    EXPECT_EQ(memory.Choose(17, 2.05f, true), 5);
    EXPECT_EQ(memory.Choose(17, 2.15f, true), 17) << "0.1 s in state 60";
}

// Keeps what it would remove.
class cWatchedBeeMaggotManager : public cZombieBeeMaggotManager {
public:
    using cZombieBeeMaggotManager::cZombieBeeMaggotManager;
    std::vector<cDynamicProp*> mKilled;

protected:
    void KillLarva(cDynamicProp* larva, float seconds) override {
        EXPECT_FLOAT_EQ(seconds, 2.0f);
        mKilled.push_back(larva);
    }
};

TEST_F(SmallManagers, LarvaeFillTwentyFourSlotsAndThenReplaceTheWeakestAndGasVentsAreKeptInSync) {
    cWatchedBeeMaggotManager bees(&mWorld.Scene());
    std::vector<std::unique_ptr<tDynamicPropTransform>> transforms;
    std::vector<std::unique_ptr<cDynamicProp>> larvae;
    for (int32_t i = 0; i < 26; ++i) {
        transforms.push_back(std::make_unique<tDynamicPropTransform>());
        larvae.push_back(std::make_unique<cDynamicProp>(&mWorld.Scene(), transforms.back().get(), i));
        larvae.back()->SetName(i == 25 ? "GasVent" : "Larvae");
        bees.OnPropCreated(reinterpret_cast<tAIWord>(larvae.back().get()), 0);
    }
    EXPECT_EQ(bees.GetLarvaCount(), 24);
    EXPECT_EQ(bees.GetSlot(0).mRemaining, 15.0f);
    ASSERT_EQ(bees.mKilled.size(), 1u) << "the 25th larva replaced one";
    EXPECT_EQ(bees.mKilled[0], larvae[0].get());
    EXPECT_EQ(bees.GetSlot(0).mObject, larvae[24].get());
    EXPECT_EQ(bees.GetGasVentCount(), 1);
    EXPECT_NE(transforms[25]->mFlag & tPropFlags::FLAG_KEPT_IN_SYNC, 0u);
}

}  // namespace
