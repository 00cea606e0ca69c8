// The item and prop actions on fixture props: the spawned item and its children, the level
// restrictions, pawn-shop prices, and the send-command-to-prop action's commands.
#include "source/common/ai/missionmanager/missionpropactions.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "source/common/ai/aimanager.h"
#include "source/common/ai/environmentmanager/environmentmanager.h"
#include "source/common/ai/handlerservices.h"
#include "source/common/ai/inventorymanager/inventorymanager.h"
#include "source/common/ai/missionmanager/mission.h"
#include "source/common/ai/missionmanager/missionmanager.h"
#include "source/common/ai/missionmanager/missionobjectives.h"
#include "source/common/ai/missionmanager/missionzombieactions.h"
#include "source/common/ai/tests/missionfixture.h"
#include "source/common/assets/assetmanagers/zombiemanager/zombiemanager.h"
#include "source/common/assets/itemmanager.h"
#include "source/common/assets/level.h"
#include "source/common/assets/levelnames.h"
#include "source/common/core/tests/gametestworld.h"
#include "source/common/core/tests/twoscenesession.h"
#include "source/common/economy/economyvalues.h"

namespace {

using missiontest::cFactoryScope;
using missiontest::cMemoryStream;
using missiontest::Executed;
using missiontest::LoadInto;

// FoodType is what separates the two foods in the restriction test: the burger (1) counts as
// cFoodItem but not as cDrinkItem, while the soda (0) is taken by a cDrinkItem restriction.
// UniqueItem on the pistol is what stops a second one from spawning while a player carries one.
constexpr const char* ITEMS = R"(
cFoodItem TestBurger { FoodType = 1 }
cFoodItem TestSoda { FoodType = 0 }
cFirearmItem TestPistol { UniqueItem = "true" }
)";

class MissionPropActions : public testing::Test {
protected:
    // The instance is set before the text is parsed and before any mission runs, as the spawn
    // actions look their items up by name. The level is fixed at MAIN_MENU because restrictions
    // are compared with the current level.
    void SetUp() override {
        cItemManager::SetInstance(&mItems);
        const char* cursor = ITEMS;
        ASSERT_TRUE(mItems.ParseFile(ITEMS, &cursor, nullptr, 0, "items.txt"));
        mWorld.Scene().GetAIManager()->GetLevel()->SetLevel(LEVEL_MAIN_MENU, 0, 0, 0, 0);
    }
    // Missions go before the mission objects they were loaded with. The execution level is a
    // global, so it is put back to 0 for the next test, and the item manager instance is cleared
    // because mItems dies with the fixture.
    void TearDown() override {
        Missions().ClearMissions();
        mWorld.Scene().GetMissionObjectManager()->DeleteAll();
        gMissionActionExecutionLevel = 0;
        cItemManager::SetInstance(nullptr);
    }
    cMissionManager& Missions() { return *mWorld.Scene().GetAIManager()->GetMissionManager(); }
    cEnvironmentManager& Environment() { return *mWorld.Scene().GetAIManager()->GetEnvironmentManager(); }
    // Null when no prop bears the name, which several tests use as the proof that nothing was
    // spawned.
    cDynamicProp* Named(const char* name) { return Environment().FindPropByNameHash(HashName(name), true); }
    // The type must match exactly before the downcast: an object of a class derived from T yields
    // null, as does an unknown name.
    template <typename T>
    T* Find(const char* name) {
        cAssetFactoryObject* object = mWorld.Scene().GetMissionObjectManager()->FindByHash(HashName(name), nullptr);
        return object != nullptr && object->GetType() == T::TYPE ? static_cast<T*>(object) : nullptr;
    }
    // Runs the start trigger of the mission of that name; the actions performed.
    std::vector<std::string> Run(const char* mission) {
        // What ran is read back from the log on stdout, so a capture must not already be open when
        // this is called: gtest allows one stdout capture at a time. The mission must be loaded,
        // since the lookup result is used unchecked.
        testing::internal::CaptureStdout();
        Missions().FindMission(mission)->RunTriggers(0, HashName("cMissionOnEnter"));
        return Executed(testing::internal::GetCapturedStdout());
    }
    // One frame of the pending actions; the actions performed.
    std::vector<std::string> Pend() {
        testing::internal::CaptureStdout();
        Missions().UpdatePendingActions(0.033f);
        return Executed(testing::internal::GetCapturedStdout());
    }
    // Sets the readiness bit by hand, so a test decides in which frame a waiting spawn may release
    // its children.
    static void MakeReady(cDynamicProp* prop) { prop->mTransform->mFlag2 |= tPropFlags::FLAG2_READY; }

    // Members are destroyed in reverse order, so the factory scope outlives the world whose
    // objects were loaded under it.
    cFactoryScope mFactory;
    gametest::cGameWorld mWorld;
    cItemManager mItems;
};

using tNames = std::vector<std::string>;

TEST_F(MissionPropActions, ASpawnedItemIsNamedAfterItsActionAndItsChildrenWaitForItUnlessNoneNeedsIt) {
    // The child of AtOnce uses command 20, which can act on a prop that is not ready, so it need
    // not wait. The child of Later uses command 26, which holds it back until the prop is ready.
    // The last spawn names an item absent from ITEMS.
    LoadInto(mWorld.Scene(), R"(
cMissionDefinition Spawns { cMissionOnEnter SpawnsStart {
  cMissionSpawnItem AtOnce { ItemName = "TestBurger" Location = "1,0,2"
    cMissionSendCommandToProp AtOnceWatch { PropName = "AtOnce" PropCommand = 20 } }
  cMissionSpawnItem Later { ItemName = "TestPistol" Location = "3,0,4" NonInteractableProp = "true"
    cMissionSendCommandToProp LaterMark { PropName = "Later" PropCommand = 26 } }
  cMissionSpawnItem Nothing { ItemName = "NoSuchItem"
    cMissionSendCommandToProp NothingMark { PropName = "Nothing" PropCommand = 20 } } } }
)");
    const tNames ran = Run("Spawns");
    const auto performed = [&ran](const char* name) { return std::find(ran.begin(), ran.end(), name) != ran.end(); };
    // Of the six actions, LaterMark and NothingMark do not run. That leaves AtOnce, AtOnceWatch,
    // Later and Nothing: a spawn that finds no item still counts as performed, though its child
    // does not.
    EXPECT_EQ(ran.size(), 4u);
    EXPECT_TRUE(performed("AtOnceWatch")) << "the watch runs in the spawn's own execution";
    EXPECT_FALSE(performed("LaterMark"));
    EXPECT_FALSE(performed("NothingMark")) << "no item: no children";
    cDynamicProp* atOnce = Named("AtOnce");
    cDynamicProp* later = Named("Later");
    ASSERT_NE(atOnce, nullptr);
    ASSERT_NE(later, nullptr);
    EXPECT_EQ(Named("Nothing"), nullptr) << "no item, no prop";
    EXPECT_EQ(atOnce->mItemDef, mItems.FindByName("TestBurger", nullptr));
    EXPECT_EQ(atOnce->mTransform->mPosition, COORD3(1.0f, 0.0f, 2.0f));
    // Command 20 puts its prop in a watch slot, so slot 0 shows that the child found the prop its
    // parent had made moments before.
    EXPECT_EQ(Missions().GetWatchedProp(0), atOnce);
    // Not ready: the mark waits, frame after frame.
    EXPECT_EQ(Pend(), tNames{});
    EXPECT_EQ(Missions().GetPendingActionCount(), 1);
    // Performed again while it waits, the spawn keeps its one entry.
    testing::internal::CaptureStdout();
    Find<cMissionSpawnItem>("Later")->Execute(&mWorld.Scene(), cMissionActionExecuteBroadcastEvent());
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(Pend(), tNames{});
    EXPECT_EQ(Missions().GetPendingActionCount(), 1);
    // Checked while still clear, so that the set bit further down can come from nothing but
    // LaterMark.
    EXPECT_EQ(later->mStateBits & cMissionSendCommandToProp::STATE_MISSION_MARK, 0);
    MakeReady(later);
    EXPECT_EQ(Pend(), tNames{"LaterMark"});
    EXPECT_NE(later->mStateBits & cMissionSendCommandToProp::STATE_MISSION_MARK, 0);
    EXPECT_EQ(Pend(), tNames{}) << "the action left the pending table";
}

TEST_F(MissionPropActions, ACoopOnlySpawnRaisesNothingOfflineAndAUniqueItemACarriedOneStops) {
    LoadInto(mWorld.Scene(), R"(
cMissionDefinition Coop { cMissionOnEnter CoopStart { cMissionSpawnItem CoopCrate { ItemName = "TestBurger" CoopOnly = "true" } } }
cMissionDefinition Unique { cMissionOnEnter UniqueStart { cMissionSpawnItem SecondPistol { ItemName = "TestPistol" } } }
)");
    // The fixture's world is not in an online game, so the co-op-only action is not even raised
    // and its name is missing from the log.
    EXPECT_EQ(Run("Coop"), tNames{});
    EXPECT_EQ(Named("CoopCrate"), nullptr);
    cInventoryManager& inventory = *mWorld.Scene().GetAIManager()->GetInventoryManager();
    inventory.Init();
    inventory.OnLevelRestart();
    tInventoryInfo& carried = *inventory.GetRecord(1);
    const auto* pistol = static_cast<const cBaseItem*>(mItems.FindByName("TestPistol", nullptr));
    // The carried prop has another name than the spawn but the same item definition, so it is the
    // item that blocks the spawn, not the prop name.
    ASSERT_TRUE(carried.InsertItemAtIndex(0, mWorld.MakeProp("FirstPistol", pistol)));
    EXPECT_EQ(Run("Unique"), tNames{}) << "player 1 carries one";
    EXPECT_EQ(Named("SecondPistol"), nullptr);
    // Slot and count are emptied together to keep the record consistent. FirstPistol itself is not
    // removed from the world, so the spawn that now succeeds shows that carrying matters, not the
    // mere existence of another pistol.
    carried.mSlots[0].mItem = tPropHandle();
    carried.mCount = 0;
    EXPECT_EQ(Run("Unique"), tNames{"SecondPistol"});
    EXPECT_NE(Named("SecondPistol"), nullptr);
}

TEST_F(MissionPropActions, ARotationThatIsNoTurnBecomesTheIdentityAndAnyOtherIsMadeUnitLength) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // The first two inputs have no usable length: zero, and not a number. The third is finite, but
    // 3.0e38 squared overflows a float, so a plain float length would be infinite and the result
    // zero; the right answer is 1/sqrt(2) = 0.70710677 twice. The last is already of unit length
    // (0.36 + 0.64 = 1) and must come back unchanged.
    const struct {
        QUAT mIn;
        QUAT mOut;
    } cases[] = {
        {QUAT(0.0f, 0.0f, 0.0f, 0.0f), QUAT(0.0f, 0.0f, 0.0f, 1.0f)},
        {QUAT(nan, 0.0f, 0.0f, 1.0f), QUAT(0.0f, 0.0f, 0.0f, 1.0f)},
        {QUAT(0.0f, 3.0e38f, 3.0e38f, 0.0f), QUAT(0.0f, 0.70710677f, 0.70710677f, 0.0f)},
        {QUAT(0.0f, 2.0f, 0.0f, 0.0f), QUAT(0.0f, 1.0f, 0.0f, 0.0f)},
        {QUAT(0.0f, 0.0f, 0.6f, 0.8f), QUAT(0.0f, 0.0f, 0.6f, 0.8f)},
    };
    for (const auto& c : cases) {
        const QUAT out = NormaliseMissionRotation(c.mIn);
        // A component that is not a number fails this comparison too, so a NaN that slipped
        // through would be caught.
        EXPECT_NEAR(out.x, c.mOut.x, 1e-6f);
        EXPECT_NEAR(out.y, c.mOut.y, 1e-6f);
        EXPECT_NEAR(out.z, c.mOut.z, 1e-6f);
        EXPECT_NEAR(out.w, c.mOut.w, 1e-6f);
    }
}

TEST_F(MissionPropActions, ARestrictionRemovesTheKindOnItsLevelNowAndOnCreationAndOtherKindsRestrictNothing) {
    // Three cases: a known kind on another level, a kind on this level that matches neither test
    // prop, and a kind on this level that matches the soda. Lift repeats the type and level of
    // BanDrinkHere with RemoveProp false, which withdraws that entry.
    LoadInto(mWorld.Scene(), R"(
cMissionDefinition Bans { cMissionOnEnter BansStart {
  cMissionPropSpawnRestrictions BanFoodElsewhere { PropType = "cFoodItem" Level = "CRESTFIELD" RemoveProp = "true" }
  cMissionPropSpawnRestrictions BanUnknown { PropType = "cChairItem" Level = "MAIN_MENU" RemoveProp = "true" } } }
cMissionDefinition BanHere { cMissionOnEnter BanHereStart {
  cMissionPropSpawnRestrictions BanDrinkHere { PropType = "cDrinkItem" Level = "MAIN_MENU" RemoveProp = "true" } } }
cMissionDefinition Lift { cMissionOnEnter LiftStart {
  cMissionPropSpawnRestrictions LiftDrink { PropType = "cDrinkItem" Level = "MAIN_MENU" RemoveProp = "false" } } }
)");
    const auto* burger = static_cast<const cBaseItem*>(mItems.FindByName("TestBurger", nullptr));
    const auto* soda = static_cast<const cBaseItem*>(mItems.FindByName("TestSoda", nullptr));
    cDynamicProp* heldBurger = mWorld.MakeProp("Burger", burger);
    cDynamicProp* heldSoda = mWorld.MakeProp("Soda", soda);
    Run("Bans");
    // The action is done once its entry is recorded, even though no prop was removed.
    EXPECT_TRUE(Find<cMissionPropSpawnRestrictions>("BanFoodElsewhere")->mDone);
    EXPECT_EQ(heldBurger->mLifeState, 0) << "another level's restriction removes nothing now";
    // The return value tells whether the new prop fell under a restriction of the current level.
    EXPECT_FALSE(Environment().KillBannedProp(mWorld.MakeProp("NewBurger", burger))) << "nor on creation here";
    Run("BanHere");
    EXPECT_EQ(heldSoda->mLifeState, cPropsLifeHandler::LIFE_DYING) << "the current level's kind goes at once";
    EXPECT_EQ(heldBurger->mLifeState, 0) << "food that is no drink stays";
    EXPECT_TRUE(Environment().KillBannedProp(mWorld.MakeProp("NewSoda", soda)));
    // The entries are food on CRESTFIELD, chairs here and drinks here. The chair entry takes up a
    // place although it matches no prop; lifting the drink entry brings the count to 2.
    EXPECT_EQ(Environment().GetNumBannedItemClasses(), 3);
    Run("Lift");
    EXPECT_EQ(Environment().GetNumBannedItemClasses(), 2);
    EXPECT_FALSE(Environment().KillBannedProp(mWorld.MakeProp("LaterSoda", soda)));
    // The other level's food restriction holds once that level is the current one.
    mWorld.Scene().GetAIManager()->GetLevel()->SetLevel(GetLevelIdFromName("CRESTFIELD"), 0, 0, 0, 0);
    EXPECT_TRUE(Environment().KillBannedProp(mWorld.MakeProp("ParkBurger", burger)));
}

TEST_F(MissionPropActions, TheRestrictionTableHoldsThirtyTwoEntriesOfNamesUnderSixtyFourCharacters) {
    cEnvironmentManager& environment = Environment();
    // A name of 63 characters plus its terminator fills 64 bytes exactly; one more character is
    // refused rather than cut short, as a shortened name would match the wrong class.
    const std::string longest(63, 'x');
    EXPECT_FALSE(environment.AddBannedItemClass((longest + "y").c_str(), cEnvironmentManager::ANY_PLAYER, 1))
        << "a name it cannot hold whole is not stored";
    EXPECT_TRUE(environment.AddBannedItemClass(longest.c_str(), cEnvironmentManager::ANY_PLAYER, 1));
    // Repeated entries are not merged, so the same name and level fill the table: 31 of these
    // beside the long name make 32. The loop ends when the full table refuses the next one.
    while (environment.AddBannedItemClass("cFoodItem", cEnvironmentManager::ANY_PLAYER, 2)) {
    }
    EXPECT_EQ(environment.GetNumBannedItemClasses(), 32);
    environment.RemoveBannedItemClass("cFoodItem", cEnvironmentManager::ANY_PLAYER, 3);
    EXPECT_EQ(environment.GetNumBannedItemClasses(), 32) << "only the entries of the named level go";
    // One call removes all 31 duplicates, leaving the entry with the long name.
    environment.RemoveBannedItemClass("cFoodItem", cEnvironmentManager::ANY_PLAYER, 2);
    EXPECT_EQ(environment.GetNumBannedItemClasses(), 1);
}

TEST_F(MissionPropActions, APriceSetTwiceKeepsOneKeyAndAFiftyFirstKeyIsDropped) {
    // The economy values are a global that may already exist. The test destroys them at the end
    // only if it created them, and clears them before and after so that no price leaks in or out.
    const bool own = GetEconomyValues() == nullptr;
    cEconomyValues* values = own ? cEconomyValues::Create() : GetEconomyValues();
    ASSERT_NE(values, nullptr);
    values->Clear();
    LoadInto(mWorld.Scene(), R"(
cMissionDefinition Prices { cMissionOnEnter PricesStart {
  cMissionPawnShopAddItem FirstPrice { Item = "TestPistol" Price = 300 }
  cMissionPawnShopAddItem SecondPrice { Item = "TestPistol" Price = 450 } } }
cMissionDefinition Late { cMissionOnEnter LateStart { cMissionPawnShopAddItem LatePrice { Item = "TestSoda" Price = 5 } } }
)");
    Run("Prices");
    EXPECT_EQ(values->GetKeyCount(), 1);
    // Prices are keyed by the hash of the item name, so the second action overwrites 300 with 450
    // instead of adding a key.
    EXPECT_EQ(values->GetValue(HashName("TestPistol")), 450);
    // Fills the remaining places with small keys. The condition tests the count rather than the
    // key, so a key that is already present would merely cost one more turn.
    for (uint32_t key = 1; values->GetKeyCount() < cEconomyValues::MAX_KEYS; ++key) values->SetValue(key, 1);
    Run("Late");
    EXPECT_EQ(values->GetKeyCount(), cEconomyValues::MAX_KEYS);
    // A key that was dropped reads as 0, the same as one that was never set.
    EXPECT_EQ(values->GetValue(HashName("TestSoda")), 0);
    values->Clear();
    if (own) cEconomyValues::Destroy();
}

TEST_F(MissionPropActions, ARunOnceCommandRunsOnceAlsoAfterASaveAndLoad) {
    LoadInto(mWorld.Scene(), R"(
cMissionDefinition Once { cMissionOnEnter OnceStart {
  cMissionSendCommandToProp OnceCount { ExecuteOnce = "true" PropName = "Counter" PropCommand = 3 Value = "100" } } }
)");
    cDynamicProp* counter = mWorld.MakeProp("Counter");
    EXPECT_EQ(Run("Once"), tNames{"OnceCount"});
    EXPECT_EQ(Run("Once"), tNames{}) << "raised no more";
    // The same object is saved and loaded below, so its flag must be cleared in between for the
    // load to prove anything.
    auto* action = Find<cMissionSendCommandToProp>("OnceCount");
    cMemoryStream saved;
    uint32_t cursor = 0;
    ASSERT_TRUE(action->Serialise(&saved, &cursor, 0));
    EXPECT_EQ(saved.mBytes, (std::vector<uint8_t>{0, 1})) << "the done flag, then the executed flag";
    action->mExecuted = false;
    saved.mReading = true;
    // The cursor stands past the two written bytes, so it goes back to 0 before they are read.
    cursor = 0;
    ASSERT_TRUE(action->Serialise(&saved, &cursor, 0x40000));
    EXPECT_TRUE(action->mExecuted);
    Run("Once");
    // Even performed, as a host's late record would be, it does nothing.
    action->Execute(&mWorld.Scene(), cMissionActionExecuteBroadcastEvent());
    // The count sits in the low ten bits. Value 100 adds 1, so a second run would have left 2
    // here.
    EXPECT_EQ(counter->mReaction & 0x3FF, 1u);
}

TEST_F(MissionPropActions, PropCommandsChangeTheirPropAndTheManagersSwitches) {
    // Which field names the target depends on the command: the prop commands use PropName, while
    // FailOther takes the mission's name from Value.
    LoadInto(mWorld.Scene(), R"(
cMissionDefinition Commands { cMissionOnEnter CommandsStart {
  cMissionSendCommandToProp AddTwo { PropName = "Counter" PropCommand = 3 Value = "250" }
  cMissionSendCommandToProp CloseNoDoor { PropName = "Plain" PropCommand = 8 }
  cMissionSendCommandToProp Disable { PropName = "Plain" PropCommand = 22 }
  cMissionSendCommandToProp FirstStory { PropCommand = 31 Value = "1" }
  cMissionSendCommandToProp SecondStory { PropCommand = 34 Value = "12" }
  cMissionSendCommandToProp ThirdStory { PropCommand = 46 Value = "1x" }
  cMissionSendCommandToProp FailOther { PropCommand = 43 Value = "Other" }
  cMissionSendCommandToProp NoTrophies { PropCommand = 28 }
  cMissionSendCommandToProp Shockless { PropCommand = 25 Value = "0" }
  cMissionSendCommandToProp NoZombies { PropCommand = 30 } } }
cMissionDefinition Other { }
)");
    cDynamicProp* counter = mWorld.MakeProp("Counter");
    // The ten-bit count starts at its maximum with the next bit set, so a carry out of the count
    // would show. Value 250 adds 250 / 100 = 2, and (1023 + 2) & 0x3FF = 1.
    counter->mReaction = 0x400 | 1023;
    cDynamicProp* plain = mWorld.MakeProp("Plain");
    const uint32_t flags = plain->mTransform->mFlag;
    const int32_t propsBefore = Environment().GetFreeSlotTop();
    cZombieManager& zombies = *mWorld.Scene().GetZombieManager();
    // Raised above zero first, so that the 0 at the end is the work of command 30.
    zombies.AddMissionSpawnPercentage(19);
    ASSERT_GT(zombies.GetMissionSpawnPercentage(), 0);
    Run("Commands");
    EXPECT_EQ(counter->mReaction, 0x400u | 1u) << "1023 + 2 wraps to 1; the higher bits stay";
    EXPECT_EQ(plain->mTransform->mFlag, flags | cMissionSendCommandToProp::FLAG_DISABLED)
        << "a door's close does nothing to a prop; the door state command changes its flags";
    EXPECT_EQ(Missions().mStoryBytes[0], 1);
    // Value "12" is the number 12, not 1, and leaves its byte at 0, while "1x" reads as 1 because
    // reading stops at the first character that is no digit.
    EXPECT_EQ(Missions().mStoryBytes[1], 0);
    EXPECT_EQ(Missions().mStoryBytes[2], 1);
    // The command leaves a request flag on the other mission, and that flag is what is checked
    // here.
    EXPECT_NE(Missions().FindMission("Other")->mFlags & cMission::FLAG_FAIL_REQUEST, 0u);
    EXPECT_EQ(Environment().GetFreeSlotTop(), propsBefore) << "no trophy flag: nothing spawned";
    EXPECT_EQ(Missions().GetShockwaveRate(), 0.0f) << "a rate of 0 leaves the shockwave off";
    EXPECT_EQ(zombies.GetMissionSpawnPercentage(), 0);
}

TEST_F(MissionPropActions, MissionCommandsReopenAnActionRevealAnObjectiveStopTheCratesAndCompleteAMission) {
    // Reveal needs two names: the mission in TargetNPCName and the objective in Value. Finished
    // and Crate stand outside the trigger, so running StepsStart does not perform them.
    LoadInto(mWorld.Scene(), R"(
cMissionDefinition Steps { cMissionOnEnter StepsStart {
  cMissionSendCommandToProp Reopen { PropName = "Finished" PropCommand = 42 }
  cMissionSendCommandToProp Reveal { TargetNPCName = "Target" PropCommand = 44 Value = "TargetHidden" }
  cMissionSendCommandToProp StopCrates { PropCommand = 6 }
  cMissionSendCommandToProp Complete { PropName = "Target" PropCommand = 29 } }
  cMissionAction Finished { }
  cMissionSpawnZombieCrate Crate { } }
cMissionDefinition Target { Duration = 86400 cMissionObjective TargetObjectives {
  cMissionObjectiveEvent TargetHidden { EventString = "Never" HideFromFE = "true" } } }
)");
    auto* finished = Find<cMissionAction>("Finished");
    finished->mDone = true;
    // Put in the pending table by hand, so that StopCrates has a running crate to remove; the
    // returned index is used again afterwards to see that its entry is gone.
    const int32_t crate = Missions().AddPendingAction(Find<cMissionSpawnZombieCrate>("Crate"));
    ASSERT_NE(Missions().GetPendingAction(crate), nullptr);
    auto* hidden = Find<cMissionObjectiveEvent>("TargetHidden");
    ASSERT_NE(hidden, nullptr);
    ASSERT_TRUE(hidden->mHidden);
    cMission* target = Missions().FindMission("Target");
    const int32_t stateBefore = target->mState;
    Run("Steps");
    EXPECT_FALSE(finished->mDone) << "it can run again";
    EXPECT_FALSE(hidden->mHidden);
    EXPECT_EQ(Missions().GetPendingAction(crate), nullptr) << "every crate stops";
    EXPECT_NE(target->mState, stateBefore) << "the success was sent and handled";
}

// The throw the prop command asks of the broadcast handlers' services.
class cThrowRecorder : public cHandlerServices {
public:
    // Records the arguments and throws nothing, so the test can compare exactly what the command
    // passed on.
    void ThrowPropFromActor(cGameActor* actor, cDynamicProp* prop, float strength) override {
        mActor = actor;
        mProp = prop;
        mStrength = strength;
    }
    // Starts as a non-null marker that is never dereferenced. The expected holder is null, so a
    // null start could not be told from a call that never came.
    cGameActor* mActor = reinterpret_cast<cGameActor*>(1);
    cDynamicProp* mProp = nullptr;
    float mStrength = 0.0f;
};

TEST_F(MissionPropActions, TheThrowCommandThrowsThePropFromItsHolderWithTheHoldersOwnStrength) {
    LoadInto(mWorld.Scene(), R"(
cMissionDefinition Throw { cMissionOnEnter ThrowStart { cMissionSendCommandToProp ThrowIt { PropName = "Thrown" PropCommand = 4 } } }
)");
    cDynamicProp* thrown = mWorld.MakeProp("Thrown");
    cAIManager& ai = *mWorld.Scene().GetAIManager();
    cHandlerServices* before = &ai.GetHandlerServices();
    cThrowRecorder recorder;
    ai.SetHandlerServices(&recorder);
    // Performed as every machine performs the host's record.
    Find<cMissionSendCommandToProp>("ThrowIt")->Execute(&mWorld.Scene(), cMissionActionExecuteBroadcastEvent());
    // The recorder is a local, so the previous services go back before it leaves scope.
    ai.SetHandlerServices(before);
    EXPECT_EQ(recorder.mProp, thrown);
    EXPECT_EQ(recorder.mActor, nullptr) << "nobody holds it";
    // A strength of -1 is how the command asks for the holder's own strength; the recorder's 0
    // would mean no call was made.
    EXPECT_EQ(recorder.mStrength, -1.0f);
}

TEST_F(MissionPropActions, DoorCommandsGiveTheDoorStatesOfTheirTableAndOtherCommandsNone) {
    // The states do not follow the command numbers (32 gives 1, 12 gives 2), so each pair is
    // spelled out. The last four commands are no door commands and give -1, which cannot be
    // confused with state 0 of command 8.
    const std::pair<int32_t, int32_t> table[] = {{8, 0},  {9, 3},  {10, 4}, {11, 5},  {12, 2},  {13, 6},  {14, 7},
                                                 {22, 8}, {23, 9}, {32, 1}, {37, -1}, {38, -1}, {20, -1}, {0, -1}};
    for (const auto& [command, state] : table)
        EXPECT_EQ(cMissionSendCommandToProp::DoorStateOf(command), state) << command;
}

TEST_F(MissionPropActions, TheValueReadsASignAndTheDigitsBeforeTheFirstOtherCharacter) {
    cMissionSendCommandToProp action;
    // Text without leading digits gives 0, and numbers beyond 32 bits stop at the nearest limit
    // instead of wrapping.
    const std::pair<const char*, int32_t> cases[] = {{"250", 250},
                                                     {"-7", -7},
                                                     {"12ab3", 12},
                                                     {"abc", 0},
                                                     {"", 0},
                                                     {"+4", 4},
                                                     {"99999999999", 2147483647},
                                                     {"-99999999999", -2147483648}};
    for (const auto& [text, number] : cases) {
        action.mValue.Set(text);
        EXPECT_EQ(action.GetValueNumber(), number) << text;
    }
}

// ---- Two machines ----

// In an online co-op game a co-op-only spawn raised by the host is performed on both machines, each
// making the prop under the action's name; the client raises nothing itself.
TEST(MissionPropActionsTwoMachines, ACoopOnlySpawnTheHostRaisesIsMadeOnBothMachines) {
    // No fixture here, so the set-up is repeated by hand; one item manager instance serves both
    // machines.
    cFactoryScope factory;
    cItemManager items;
    cItemManager::SetInstance(&items);
    const char* cursor = ITEMS;
    ASSERT_TRUE(items.ParseFile(ITEMS, &cursor, nullptr, 0, "items.txt"));
    {
        // The session lives in an inner block, so both scenes are gone before the item manager
        // instance is cleared and the items are destroyed.
        gametest::cTwoSceneSession session;
        missiontest::LoadOnBothMachines(session, R"(
cMissionDefinition Coop { cMissionOnEnter CoopStart { cMissionSpawnItem CoopCrate { ItemName = "TestBurger" CoopOnly = "true" } } }
)");
        const auto crate = [&session](int32_t machine) {
            return session.Scene(machine).GetAIManager()->GetEnvironmentManager()->FindPropByNameHash(
                HashName("CoopCrate"), true);
        };
        const auto start = [&session](int32_t machine) {
            // The trigger and the pump both run as the given machine, so whatever it raised is
            // sent on under its own identity.
            session.As(machine, [&] {
                session.Scene(machine).GetAIManager()->GetMissionManager()->FindMission("Coop")->RunTriggers(
                    0, HashName("cMissionOnEnter"));
                session.Pump();
            });
        };
        testing::internal::CaptureStdout();
        // The client goes first, while neither machine has a crate; afterwards a crate made by the
        // host would hide a wrong one.
        start(gametest::cTwoSceneSession::CLIENT);
        std::string log = testing::internal::GetCapturedStdout();
        EXPECT_EQ(crate(gametest::cTwoSceneSession::HOST), nullptr) << log;
        EXPECT_EQ(crate(gametest::cTwoSceneSession::CLIENT), nullptr) << log;
        testing::internal::CaptureStdout();
        start(gametest::cTwoSceneSession::HOST);
        // Starting the host pumps the host's side alone. The client needs its own pump to receive
        // the record and make its prop.
        session.As(gametest::cTwoSceneSession::CLIENT, [&] { session.Pump(); });
        log = testing::internal::GetCapturedStdout();
        EXPECT_NE(crate(gametest::cTwoSceneSession::HOST), nullptr) << log;
        EXPECT_NE(crate(gametest::cTwoSceneSession::CLIENT), nullptr) << log;
        for (int32_t machine : {gametest::cTwoSceneSession::HOST, gametest::cTwoSceneSession::CLIENT})
            session.As(machine, [&] {
                // Done as the machine concerned and while the session still exists, in the
                // fixture's order: missions first, then their objects.
                session.Scene(machine).GetAIManager()->GetMissionManager()->ClearMissions();
                session.Scene(machine).GetMissionObjectManager()->DeleteAll();
            });
    }
    gMissionActionExecutionLevel = 0;
    cItemManager::SetInstance(nullptr);
}

}  // namespace
