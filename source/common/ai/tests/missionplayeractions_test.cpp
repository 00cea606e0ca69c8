// The player-state switch's codes, the raise-dialog order, the remarks' timing and the sequencer's
// choice, and the calls found and answered by name, on a game world's scene.
#include <gtest/gtest.h>
#include "source/common/ai/missiontimerdisplay/missiontimerdisplay.h"

#include <cstdint>
#include <cstring>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "library/systemlib/common/debug.h"
#include "source/common/ai/achievementmanager/achievementmanager.h"
#include "source/common/ai/aimanager.h"
#include "source/common/ai/avmanager/avevent.h"
#include "source/common/ai/avmanager/avmanager.h"
#include "source/common/ai/environmentmanager/dynamicprop.h"
#include "source/common/ai/environmentmanager/environmentmanager.h"
#include "source/common/ai/gameservices/hitservices.h"
#include "source/common/ai/gameservices/slotmachineservices.h"
#include "source/common/ai/missionmanager/missionmanager.h"
#include "source/common/ai/missionmanager/missionplayeractions.h"
#include "source/common/ai/playerai/playerai.h"
#include "source/common/ai/playerai/playeraiautovardo.h"
#include "source/common/ai/playerai/playeraipushablelogic.h"
#include "source/common/ai/safehousemanager/safehousemanager.h"
#include "source/common/ai/tests/missionfixture.h"
#include "source/common/ai/timemanager/timemanager.h"
#include "source/common/ai/tutorialmanager/tutorialmanager.h"
#include "source/common/assets/gameactors/actorstatusinfo/humanstatusinfo.h"
#include "source/common/core/broadcastevents.h"
#include "source/common/core/config.h"
#include "source/common/core/controller.h"
#include "source/common/core/tests/gametestworld.h"
#include "source/common/fe/fescreenmanager.h"
#include "library/frontendlib/common/femanager.h"
#include "source/common/storage/gamedata.h"
#include "source/common/storage/playerdatatracker.h"

namespace {

using missiontest::cFactoryScope;
using missiontest::LoadInto;
using tEvent = std::pair<int32_t, int32_t>;  // an AV event's id and first value

// Every AV event of the scene's hub and of the progress record, as (id, first value).
class cEventRecorder : public cAVListener, public cPlayerDataTrackerServices {
public:
    // The hub's events and the progress record's events land in one list in the order they arrive,
    // so a test can compare order across both sources. An event without data is stored with value
    // 0, the same as an event whose first value is 0.
    void OnAVEvent(const tAVEvent* event) override {
        const tAVEventData* data = event->GetData();
        mEvents.emplace_back(event->mId, data != nullptr ? data->mValues[0] : 0);
    }
    // The values are read only when count is above 0, so a post without values is stored as 0. The
    // position is dropped, so no test can check where an event was raised.
    void PostAVEvent(int32_t id, const int32_t* values, int32_t count, const COORD3*) override {
        mEvents.emplace_back(id, count > 0 ? values[0] : 0);
    }
    // These are the awards asked for by the progress record. They are kept apart from the
    // achievement manager's own list, which the code 12 rows read instead.
    void AwardAchievement(int32_t achievement) override { mAwards.push_back(achievement); }
    std::vector<tEvent> mEvents;
    std::vector<int32_t> mAwards;
};

// The name Twice appears once directly under Calls and once inside Holder, so a lookup has to
// descend into children to see that the name is not unique. Urgent holds code 64 as its child,
// which sets gAutoVardoEnd, and that global is how a test sees that the call's content ran. Story
// and Side differ in mission type, which is what the abandoning test relies on.
constexpr const char* MISSIONS = R"(
cMissionDefinition Story { MissionType = 1 Duration = 86400 }
cMissionDefinition Side { MissionType = 8 Duration = 86400 }
cMissionDefinition Calls {
  cMissionPhoneCall Twice { } cMissionAction Holder { cMissionPhoneCall Twice { } }
  cMissionPhoneCall Urgent { HighPriority = "true" cMissionSetVardoState UrgentEnd { VardoState = 64 } } }
)";

// Many codes write to process-wide state: the game data, the configuration, the controller state
// and several globals. SetUp saves or clears that state and TearDown puts it back, so a code that
// touches a new global needs a line in both, or it leaks into later tests.
class MissionPlayerActions : public testing::Test {
protected:
    void SetUp() override {
        // Another test may have left a game data instance alive. It is created here only when
        // there is none, and TearDown destroys it only in that case.
        mOwnData = cGameData::Instance() == nullptr;
        if (mOwnData) cGameData::Create();
        mTracker = cGameData::Instance()->GetTracker();
        // This is a copy of the whole record by value, not a pointer. TearDown writes it back, and
        // the table tests also use it to start each row from the same record.
        mSavedTracker = *mTracker;
        mSavedServices = &cPlayerDataTracker::GetServices();
        // The services are shared by the class rather than held by one record, so the old pointer
        // is kept and must be restored before the recorder is destroyed with the fixture.
        cPlayerDataTracker::SetServices(&mRecorder);
        mWorld.Scene().GetAIManager()->GetAVManager()->AddListener(&mRecorder);
        mWorld.Scene().GetAIManager()->GetLevel()->SetLevel(LEVEL_MAIN_MENU, 0, 0, 0, 0);
        LoadInto(mWorld.Scene(), MISSIONS);
        mPlayer = mWorld.ActivePlayer(0);
        // Player 0 is made this machine's own player. The seat code depends on it: value 0 names
        // the local player and value 1 somebody else.
        mWorld.Scene().SetLocalUserPlayer(0);
        mSavedConfig = gConfig;
        mSavedControllerState = cController::GetState();
        gAutoVardoFinished = gAutoVardoEnd = false;
        // Awards are kept here, not offered to a platform.
        mSavedAchievementServices = cAchievementManager::Instance().GetServices();
        cAchievementManager::Instance().SetServices(nullptr);
        cAchievementManager::Instance().Clear();
        // The front end's queue is static and outlives a test, while the dialog test expects
        // counts of exactly 0 or 1.
        cFEManager::ClearEvents();
    }
    void TearDown() override {
        mWorld.Scene().GetAIManager()->GetAVManager()->RemoveListener(&mRecorder);
        cPlayerDataTracker::SetServices(mSavedServices);
        *mTracker = mSavedTracker;
        // Speed level and story halt are set through static calls, not through the record copied
        // back above, so they need their own reset. They go to fixed starting values because SetUp
        // saved nothing for them.
        cPlayerDataTracker::SetSpeedLevel(0);
        cTimeManager::SetMissionStoryHalt(false);
        gConfig = mSavedConfig;
        cController::SetState(mSavedControllerState);
        gAutoVardoFinished = gAutoVardoEnd = false;
        // The awards made by the test are dropped before the real services return, so none of them
        // is still listed once a platform is attached again.
        cAchievementManager::Instance().Clear();
        cAchievementManager::Instance().SetServices(mSavedAchievementServices);
        Missions().ClearMissions();
        mWorld.Scene().GetMissionObjectManager()->DeleteAll();
        // This comes last because mTracker was obtained from this instance and has been written to
        // above.
        if (mOwnData) cGameData::Destroy();
    }
    cMissionManager& Missions() { return *mWorld.Scene().GetAIManager()->GetMissionManager(); }
    cTimeManager& Clock() { return *mWorld.Scene().GetAIManager()->GetTimeManager(); }
    cHumanStatusInfo& Status() { return mPlayer->GetStatusInfo(); }
    // One code run by player 0 on this machine; the events it raised.
    std::vector<tEvent> Run(int32_t code, int32_t value = 0, const char* item = "") {
        // The action is a local, and the pending table holds plain pointers. Run therefore suits
        // codes that finish inside Execute; a code that waits for an update, such as 17, needs an
        // action that lives until it has left the table.
        cMissionSetVardoState action;
        action.mVardoState = code;
        action.mValue = value;
        action.mItem.Set(item);
        cMissionActionExecuteBroadcastEvent record;
        record.Set(&action, nullptr, 0);
        // Clearing here, after the caller's preparation, keeps the preparation's own events out of
        // the result. In the code 21 row, for example, adding skill 85001 beforehand may raise a
        // notice, and that must not be taken for the one raised by the removal.
        mRecorder.mEvents.clear();
        action.Execute(&mWorld.Scene(), record);
        return mRecorder.mEvents;
    }

    // Members are destroyed in reverse order, so the recorder goes before the world and the
    // factory scope goes last. The world would still hold the recorder as a listener at that
    // moment if TearDown had not removed it.
    cFactoryScope mFactory;
    gametest::cGameWorld mWorld;
    cEventRecorder mRecorder;
    bool mOwnData = false;
    cPlayerDataTracker* mTracker = nullptr;
    cPlayerDataTracker mSavedTracker;
    cPlayerDataTrackerServices* mSavedServices = nullptr;
    tConfig mSavedConfig;
    uint32_t mSavedControllerState = 0;
    cAchievementServices* mSavedAchievementServices = nullptr;
    cGameActor* mPlayer = nullptr;
};

// Each code with what it changes; the row's check also reads what must stay.
TEST_F(MissionPlayerActions, EachCodeChangesWhatItsRowSays) {
    struct tCase {
        int32_t mCode;
        int32_t mValue;
        // This may be null when the row needs no starting state. Otherwise it runs after the
        // per-row reset and before the code.
        std::function<void()> mPrepare;
        std::function<void(const std::vector<tEvent>&)> mCheck;
    };
    // This refers to the live record. The reset between rows assigns into that same object, so the
    // reference captured by the rows' lambdas stays valid.
    cPlayerDataTracker& t = *mTracker;
    // It asks whether the event is present anywhere, so a row tolerates further events raised by
    // the same code. The dialog test below compares whole lists instead.
    const auto has = [](const std::vector<tEvent>& events, tEvent wanted) {
        for (const tEvent& e : events)
            if (e == wanted) return true;
        return false;
    };
    const tCase cases[] = {
        {1, 0, [&] { Status().mAttacksDisabledByItem = true; },
         [&](auto&) {
             EXPECT_TRUE(Status().mAttacksDisabled && Status().mInteractionsDisabled);
             // The row sets this flag beforehand; otherwise its being clear would prove nothing
             // about the code.
             EXPECT_FALSE(Status().mAttacksDisabledByItem);
         }},
        {2, 0, [&] { Status().mAttacksDisabled = Status().mInteractionsDisabled = true; },
         [&](auto&) { EXPECT_FALSE(Status().mAttacksDisabled || Status().mInteractionsDisabled); }},
        {5, 0, nullptr,
         [&](auto&) {
             EXPECT_TRUE(gConfig.zombie_attack_disabled);
             // Code 5 leaves entry 1 as the set one of the three, and code 6 moves the mark back
             // to entry 0. The two rows together show that the entries are switched over, not just
             // added to.
             EXPECT_FALSE(Status().mZombieAttackFlags[0]);
             EXPECT_TRUE(Status().mZombieAttackFlags[1]);
             EXPECT_FALSE(Status().mZombieAttackFlags[2]);
         }},
        {6, 0, [&] { gConfig.zombie_attack_disabled = 1; Status().SetHealth(0.0f); },
         [&](auto&) {
             // The row sets the configuration value itself, so it does not rely on the code 5 row
             // having run just before it.
             EXPECT_FALSE(gConfig.zombie_attack_disabled);
             EXPECT_TRUE(Status().mZombieAttackFlags[0] && !Status().mZombieAttackFlags[1]);
             EXPECT_FLOAT_EQ(Status().GetHealth(), 10.0f) << "a player at 0 comes back with 10";
         }},
        {9, 250, [&] { t.mMoney = 100; },
         [&](auto& e) {
             // Money is added to, not replaced: 100 + 250 = 350. The event carries the amount
             // added, 250, and not the new total.
             EXPECT_EQ(t.mMoney, 350);
             EXPECT_TRUE(has(e, {cPlayerDataTracker::AV_EVENT_MONEY, 250}));
         }},
        {12, 1338, nullptr,
         [&](auto& e) {
             // Value 1338 does two things at once: it awards achievement 30 in the manager and
             // sets progress flag 10 in the record, which sends its own message.
             EXPECT_TRUE(cAchievementManager::Instance().HasAchievement(30));
             EXPECT_EQ(t.GetProgressFlag(10), 1);
             EXPECT_TRUE(has(e, {19, 50685})) << "flag 10's message";
         }},
        {12, 5, [&] { gAutoVardoFinished = true; },
         [&](auto&) {
             // The list can be required to be empty because the loop clears the manager for each
             // row; the row before this one awarded achievement 30.
             EXPECT_TRUE(cAchievementManager::Instance().GetAwarded().empty());
             EXPECT_FALSE(gAutoVardoFinished) << "code 12 ends as code 13 whatever it awards";
         }},
        {20, 85001, nullptr,
         [&](auto& e) {
             EXPECT_TRUE(t.HasSkill(85001));
             EXPECT_TRUE(has(e, {19, 85001}));
         }},
        {20, 85020, nullptr, [&](auto& e) { EXPECT_TRUE(t.HasSkill(85020) && has(e, {19, 85020})); }},
        {21, 85001, [&] { t.AddSkill(85001, true); },
         [&](auto& e) {
             EXPECT_FALSE(t.HasSkill(85001));
             EXPECT_TRUE(has(e, {cPlayerDataTracker::SKILL_NOTICE_EVENT, 85001}));
         }},
        {25, 10, nullptr,
         [&](auto&) {
             EXPECT_EQ(t.mLevel, 10);
             // The table's row is the level minus one, so level 10 reads row 9. By the same sum
             // level 0 would read row -1, which is why the row below expects it to be ignored.
             EXPECT_EQ(t.mPrestigePoints,
                       cPlayerDataTracker::GetProgressionTable()[9][cPlayerDataTracker::COLUMN_NEXT_LEVEL_POINTS]);
         }},
        {25, 50, [&] { t.mLevel = 3; }, [&](auto&) { EXPECT_EQ(t.mLevel, 3) << "level 50 is ignored"; }},
        {25, 0, [&] { t.mLevel = 3; }, [&](auto&) { EXPECT_EQ(t.mLevel, 3) << "level 0 would read before the table"; }},
        {26, 20, nullptr, [&](auto&) { EXPECT_EQ(t.mHealthBlocks, 12) << "held to 12"; }},
        {26, 2, nullptr, [&](auto&) { EXPECT_EQ(t.mHealthBlocks, 4) << "held to 4"; }},
        {27, 2, nullptr,
         [&](auto&) {
             // The speed level is static, so restoring the record does not bring it back between
             // rows. The next row therefore sets level 1 itself before it shows that value 4
             // leaves the level alone.
             EXPECT_EQ(cPlayerDataTracker::GetSpeedLevel(), 2);
             EXPECT_FLOAT_EQ(cPlayerDataTracker::GetSpeedLevelSpeed(), 101.0f);
         }},
        {27, 4, [&] { cPlayerDataTracker::SetSpeedLevel(1); },
         [&](auto&) { EXPECT_EQ(cPlayerDataTracker::GetSpeedLevel(), 1) << "level 4 does nothing"; }},
        {28, 13, nullptr, [&](auto&) { EXPECT_EQ(t.mCount, 12) << "twelve inventory slots at most"; }},
        {29, 9, nullptr, [&](auto&) { EXPECT_EQ(t.mCombatLevel, 7); }},
        {30, 0, nullptr, [&](auto&) { EXPECT_EQ(t.mSecondTuningLevel, 1); }},
        {33, 85030, nullptr, [&](auto&) { EXPECT_TRUE(t.HasSkill(85030)); }},
        {43, 0, [&] { Status().mInteractionsDisabled = true; }, [&](auto&) { EXPECT_FALSE(Status().mInteractionsDisabled); }},
        {44, 0, nullptr, [&](auto&) { EXPECT_TRUE(Status().mInteractionsDisabled); }},
        {42, 0, nullptr,
         [&](auto&) {
             EXPECT_TRUE(t.IsZovuzirPowerOn());
             EXPECT_TRUE(cGameSlotMachineServices().IsZovuzirPowerOn()) << "the machines read the same flag";
         }},
        {41, 0, [&] { t.SetZovuzirPower(true); }, [&](auto&) { EXPECT_FALSE(t.IsZovuzirPowerOn()); }},
        {45, 0, nullptr, [&](auto&) { EXPECT_TRUE(Missions().mVariantSwapDisabled); }},
        {52, 0, nullptr, [&](auto&) { EXPECT_EQ(t.mRequestBlock, 1); }},
        {53, 0, [&] { t.mRequestBlock = 1; }, [&](auto&) { EXPECT_EQ(t.mRequestBlock, 0); }},
        {55, 3, nullptr, [&](auto&) { EXPECT_EQ(t.mSkillTable[3].mOwned, 1); }},
        {56, 49, nullptr, [&](auto&) { EXPECT_EQ(t.GetComboCardState(49), 1); }},
        {57, -5, [&] { t.mMoney = 80; }, [&](auto&) { EXPECT_EQ(t.mMoney, 0) << "money is never below 0"; }},
        {57, 300, nullptr, [&](auto&) { EXPECT_EQ(t.mMoney, 300); }},
        {59, 0, [&] { gAutomatedPlayerEnabled = true; },
         [&](auto&) {
             // The story halt is not reset between rows either. The code 65 row sets it to true
             // for itself before checking that it is lifted.
             EXPECT_TRUE(cTimeManager::IsStoryHalted());
             EXPECT_FALSE(gAutomatedPlayerEnabled);
         }},
        {60, 1, nullptr, [&](auto&) { EXPECT_EQ(Missions().mRadioAllowed, 0); }},
        {60, 0, [&] { Missions().mRadioAllowed = 0; }, [&](auto&) { EXPECT_EQ(Missions().mRadioAllowed, 1); }},
        {61, 0, nullptr, [&](auto&) { EXPECT_EQ(Missions().GetLastMissionEventHash(), HashName("NoPartsPlaced")); }},
        {64, 0, nullptr, [&](auto&) { EXPECT_TRUE(gAutoVardoEnd); }},
        {76, 0, nullptr, [&](auto&) { EXPECT_TRUE(gAutoVardoFinished); }},
        {66, 1, nullptr,
         [&](auto&) {
             // The value is not the ending type: 1 gives type 3 without a failed overtime, and 0
             // gives type 4 with it. Value 5 leads to no accepted type, so the game over flag has
             // to stay clear.
             EXPECT_TRUE(Clock().mGameOver);
             EXPECT_EQ(Clock().mEndingType, 3);
             EXPECT_FALSE(Clock().mOvertimeFailed);
         }},
        {66, 0, nullptr, [&](auto&) { EXPECT_TRUE(Clock().mOvertimeFailed && Clock().mEndingType == 4); }},
        {66, 5, nullptr, [&](auto&) { EXPECT_FALSE(Clock().mGameOver) << "an ending type outside 0..5 is refused"; }},
        {67, 0, nullptr,
         [&](auto&) {
             // The clock's stop is undone for the next row, but the configuration is restored only
             // in TearDown, so the rows after this one run with zombie logic disabled.
             EXPECT_TRUE(gConfig.zombie_logic_disabled);
             EXPECT_TRUE(Clock().mStopped);
         }},
        {70, 50, nullptr,
         [&](auto&) {
             // The value acts as a percentage: 50 is stored as 0.5. The second check goes through
             // the hit services built on the same scene, which shows that the factor reaches the
             // damage calculation and is not merely stored.
             EXPECT_FLOAT_EQ(Missions().mPlayerFactor, 0.5f);
             EXPECT_FLOAT_EQ(cGameHitServices(&mWorld.Scene()).GetSurvivorDamageFactor(), 0.5f)
                 << "survivor victims' damage is scaled by it";
         }},
        {65, 0, [&] { std::strcpy(Missions().mPendingMissionName, "Next"); cTimeManager::SetMissionStoryHalt(true); },
         [&](auto&) {
             // The pending name and the halt are both set by the row's preparation, so their
             // clearing is visible. The controller state is global and is put back in TearDown.
             EXPECT_EQ(cController::GetState(), 4u);
             EXPECT_STREQ(Missions().mPendingMissionName, "");
             EXPECT_FALSE(cTimeManager::IsStoryHalted());
         }},
        {74, 0, nullptr, [&](auto&) { EXPECT_TRUE(Missions().mFrontEndSyncFlag); }},
        {75, 0, [&] { Missions().mFrontEndSyncFlag = true; }, [&](auto&) { EXPECT_FALSE(Missions().mFrontEndSyncFlag); }},
        {79, 0, nullptr, [&](auto&) { EXPECT_EQ(t.GetCollectibleFlag("TunDra"), 1); }},
    };
    // Each row starts with a fresh record, no awards and a running clock. The player's status, the
    // configuration, the mission manager's fields and the automated player's globals carry over
    // from row to row, so a row that depends on one of them must set it in its preparation.
    for (const tCase& c : cases) {
        SCOPED_TRACE("code " + std::to_string(c.mCode) + " value " + std::to_string(c.mValue));
        *mTracker = mSavedTracker;
        cAchievementManager::Instance().Clear();
        // Without this the refused ending, value 5, would still see the game over flag left by the
        // two endings before it.
        Clock().mGameOver = Clock().mOvertimeFailed = Clock().mStopped = false;
        Clock().mEndingType = 0;
        if (c.mPrepare) c.mPrepare();
        c.mCheck(Run(c.mCode, c.mValue));
    }
}

TEST_F(MissionPlayerActions, TheAutomatedPlayersModesClearItsFinishedFlag) {
    // Pairs of code and the mode it must select. Codes 12 and 13 both give mode 4, which agrees
    // with the code 12 row above that ends the same way as code 13.
    const std::pair<int32_t, int32_t> cases[] = {{13, 4}, {14, 2}, {15, 1}, {16, 3}, {62, 5}, {63, 6}, {12, 4}};
    for (const auto& [code, mode] : cases) {
        // The flag is set again in each pass, since the previous code has just cleared it.
        gAutoVardoFinished = true;
        Run(code, 1);
        EXPECT_FALSE(gAutoVardoFinished) << code;
        cAIManager* ai = mWorld.Scene().GetAIManager();
        // The player AI is looked up after the code has run, and a missing one gives a null vardo
        // instead of a crash. The assertion then ends the test, and TearDown still runs.
        cPlayerAI* players = cPlayerAI::Of(*ai);
        AutoVardo* vardo = players != nullptr ? AutoVardoOf(*players) : nullptr;
        ASSERT_NE(vardo, nullptr);
        EXPECT_EQ(vardo->mMode, mode) << code;
    }
}

TEST_F(MissionPlayerActions, CodesOutsideTheTableAndTheEmptyRowsChangeNothing) {
    for (int32_t code : {0, 8, 22, 23, 80, -1}) {
        *mTracker = mSavedTracker;
        // These are read after the record has been restored, so each code is measured against the
        // same starting values.
        const int32_t money = mTracker->mMoney, level = mTracker->mLevel;
        // The value 7 and a real-looking item name give a wrongly matched code something to act
        // on, so a slip into a neighbouring case is more likely to show as an event or a changed
        // field.
        EXPECT_TRUE(Run(code, 7, "SamplePlank").empty()) << code;
        EXPECT_EQ(mTracker->mMoney, money) << code;
        EXPECT_EQ(mTracker->mLevel, level) << code;
        EXPECT_FALSE(Status().mAttacksDisabled || Status().mInteractionsDisabled) << code;
    }
}

// The state is found by its name whatever its case; a name of no state asks for nothing.
TEST_F(MissionPlayerActions, TheNamedAnimationIsRequestedOnlyForAStateOfThatName) {
    const std::pair<const char*, bool> cases[] = {{"knowledgegainedreaction", true}, {"SIdle", true},
                                                 {"NoSuchState", false}, {"", false}};
    for (const auto& [name, requested] : cases) {
        // The names that match come first in the list. Without this, the request left by SIdle
        // would still be there when NoSuchState is checked.
        Status().ClearAnimRequest();
        Run(39, 0, name);
        EXPECT_EQ(Status().HasAnimRequest(), requested) << name;
    }
}

// The story is abandoned on every machine; its failure is sent once, by the host (offline here).
TEST_F(MissionPlayerActions, AbandoningTheStoryFailsEveryUnfinishedStoryMission) {
    cMission* story = Missions().FindMission("Story");
    cMission* side = Missions().FindMission("Side");
    ASSERT_TRUE(story != nullptr && side != nullptr);
    story->mState = MISSION_STATE_ACTIVE;
    // Side is active as well, so its mission type is the one thing that can spare it when the
    // story is abandoned.
    side->mState = MISSION_STATE_ACTIVE;
    Run(31);
    EXPECT_TRUE(Missions().mStoryAbandoned);
    EXPECT_FALSE(Missions().IsStoryIntact());
    EXPECT_EQ(story->mState, MISSION_STATE_FAILED);
    EXPECT_EQ(side->mState, MISSION_STATE_ACTIVE) << "type 8 is not the story's";
}

TEST_F(MissionPlayerActions, TheBikePartsAndGiftLocatorsGoByItemName) {
    // The event name cannot be built from the item name: BikeEngine gives FuelTankPlaced and
    // GasolineCanister gives GasCanPlaced. An item that is no bike part and a null name both give
    // NoPartsPlaced, which is also what the code 61 row gets with its empty item.
    const std::pair<const char*, const char*> parts[] = {
        {"Wheel", "WheelPlaced"},         {"WheelPawn", "WheelPawnPlaced"}, {"HandleBar", "HandleBarPlaced"},
        {"GasolineCanister", "GasCanPlaced"}, {"BikeEngine", "FuelTankPlaced"}, {"FuelLine", "FuelLinePlaced"},
        {"Battery", "BatteryPlaced"},     {"BikeForks", "BikeForksPlaced"}, {"SamplePlank", "NoPartsPlaced"},
        {nullptr, "NoPartsPlaced"}};
    for (const auto& [item, event] : parts)
        EXPECT_STREQ(cMissionSetVardoState::BikePartEvent(item), event) << (item ? item : "(none)");
    // The locator is not simply "New" plus the item: BagofMarbles changes its capitals, and
    // GiantStuffedBear and TunDra share one locator.
    const std::pair<const char*, const char*> gifts[] = {
        {"FunnyPainting", "NewFunnyPainting"}, {"BagofMarbles", "NewBagOfMarbles"}, {"BeachBall", "NewBeachBall"},
        {"GiantStuffedBear", "NewGiantStuffedAnimal"}, {"TunDra", "NewGiantStuffedAnimal"}};
    for (const auto& [item, locator] : gifts) EXPECT_STREQ(cMissionSetVardoState::GiftLocator(item), locator) << item;
}

TEST_F(MissionPlayerActions, ProgressFlagsRaiseTheirMessageOnlyWhenTheyGoFromClearToSet) {
    struct tCase {
        int32_t mIndex;
        // What the flag reads after being set to 1. Indices 1 and 4 still read 0 although the call
        // returns true, so the result tells that the index was accepted, not that the flag was
        // stored.
        uint8_t mStored;
        std::vector<tEvent> mEvents;
    } cases[] = {{1, 0, {}}, {4, 0, {}}, {5, 1, {}}, {8, 1, {{19, 85014}}}, {16, 1, {{19, 50695}}}, {17, 1, {}}};
    for (const tCase& c : cases) {
        mRecorder.mEvents.clear();
        EXPECT_TRUE(mTracker->SetProgressFlag(c.mIndex, 1)) << c.mIndex;
        EXPECT_EQ(mTracker->GetProgressFlag(c.mIndex), c.mStored) << c.mIndex;
        EXPECT_EQ(mRecorder.mEvents, c.mEvents) << c.mIndex;
        mRecorder.mEvents.clear();
        // Setting a flag that is already set must stay silent. Index 8, for example, sends 85014
        // the first time and nothing the second.
        mTracker->SetProgressFlag(c.mIndex, 1);
        EXPECT_TRUE(mRecorder.mEvents.empty()) << c.mIndex << " set twice";
    }
    // An index outside the table is refused with false, at the top end (24) as well as below 0.
    EXPECT_FALSE(mTracker->SetProgressFlag(24, 1));
    EXPECT_FALSE(mTracker->SetProgressFlag(-1, 1));
}

// ---- Raised dialogs ----

TEST_F(MissionPlayerActions, TheFirstMessageSetWinsInTheListedOrder) {
    struct tCase {
        const char* mWhat;
        std::function<void(cMissionRaiseDialog&)> mSet;
        std::vector<tEvent> mEvents;
    };
    // Taken together the rows fix the order: dialog name, key item, small slate, time slate,
    // ticker, bike parts screen, counter, rescue time. One message is sent and the later ones are
    // dropped. The save stands outside this order: its event 7 goes first and does not stop the
    // message after it.
    const tCase cases[] = {
        {"a dialog name ignores the rest",
         [](cMissionRaiseDialog& d) {
             d.mDialogName.Set("Pause");
             d.mKeyItem = 5;
             d.mTimeSlate = 3;
         },
         {}},
        {"the key item before the slate",
         [](cMissionRaiseDialog& d) {
             d.mKeyItem = 5;
             d.mMissionMessage = 6;
             d.mUseSmallSlate = true;
         },
         {{19, 5}}},
        {"the small slate", [](cMissionRaiseDialog& d) { d.mMissionMessage = 6, d.mUseSmallSlate = true, d.mTimeSlate = 2; },
         {{122, 6}}},
        {"the time slate before the ticker", [](cMissionRaiseDialog& d) { d.mTimeSlate = 2, d.mMissionTicker = 9; }, {{101, 2}}},
        {"a time slate below 1 is none", [](cMissionRaiseDialog& d) { d.mTimeSlate = 0, d.mMissionTicker = 9; }, {{102, 9}}},
        {"the ticker before the switches", [](cMissionRaiseDialog& d) { d.mMissionTicker = 9, d.mBringUpBikePartsScreen = true; },
         {{102, 9}}},
        {"the bike parts screen", [](cMissionRaiseDialog& d) { d.mBringUpBikePartsScreen = d.mShowTimeUntilRescue = true; },
         {{153, 0}}},
        {"the counter", [](cMissionRaiseDialog& d) { d.mHideQuellixCounter = d.mShowTimeUntilRescue = true; }, {{154, 0}}},
        {"the rescue time", [](cMissionRaiseDialog& d) { d.mShowTimeUntilRescue = true; }, {{105, 0}}},
        {"a save first", [](cMissionRaiseDialog& d) { d.mTriggerSave = true, d.mHideQuellixCounter = true; },
         {{7, 0}, {154, 0}}},
    };
    for (const tCase& c : cases) {
        // A new dialog for each row keeps the fields set by one row from deciding the next.
        cMissionRaiseDialog dialog;
        c.mSet(dialog);
        cFEManager::ClearEvents();
        mRecorder.mEvents.clear();
        cMissionActionExecuteBroadcastEvent record;
        record.Set(&dialog, nullptr, 0);
        dialog.Execute(&mWorld.Scene(), record);
        // The HUD queue answers a queued request with reactions of its own: only the dialog's events count.
        std::vector<tEvent> raised;
        for (const tEvent& event : mRecorder.mEvents)
            if (event.first != cMissionTimerDisplay::AV_REQUEST_WAITING &&
                event.first != cMissionTimerDisplay::AV_REQUEST_QUEUED &&
                event.first != cMissionTimerDisplay::AV_REQUEST_FINISHED)
                raised.push_back(event);
        // The whole list is compared, so a second message or a different order fails the row, not
        // just a missing event.
        EXPECT_EQ(raised, c.mEvents) << c.mWhat;
        // A named dialog goes to the front end's queue instead of the AV hub, so its row expects
        // no events there but one entry here.
        EXPECT_EQ(cFEManager::GetEventCount(), dialog.mDialogName.GetLength() > 0 ? 1 : 0) << c.mWhat;
    }
    // The last row names no dialog and the queue was cleared before it ran, so the count of 1
    // checked below belongs to the dialog named here.
    EXPECT_EQ(cFEManager::GetEventCount(), 0);
    cMissionRaiseDialog named;
    named.mDialogName.Set("Pause");
    cMissionActionExecuteBroadcastEvent record;
    // The dialogs further down are run with this same record. What they do comes from the fields
    // of the object Execute is called on, not from the action named in the record.
    record.Set(&named, nullptr, 0);
    named.Execute(&mWorld.Scene(), record);
    ASSERT_EQ(cFEManager::GetEventCount(), 1);
    EXPECT_EQ(cFEManager::GetEvent(0).mKind, 3);
    EXPECT_EQ(cFEManager::GetEvent(0).mHash, HashName("Pause"));

    // The coloured slate and the black background go to the front end.
    cMissionRaiseDialog slate;
    // The small slate is not asked for here, so the message goes to the front end's slate with its
    // colour instead of being sent as event 122.
    slate.mMissionMessage = 44;
    slate.mMissionMessageColor = 2;
    slate.Execute(&mWorld.Scene(), record);
    EXPECT_EQ(cFEManager::GetSlateText(), 44);
    EXPECT_EQ(cFEManager::GetSlateColour(), 2);
    // The black background is the screen manager's underlay: shown, hidden, and kept by its lock.
    cFEScreenManager screens(0);
    // Building a screen manager makes it the current one, which is how the dialogs reach it. It
    // must stay in scope until the last dialog below has run.
    ASSERT_EQ(cFEScreenManager::Get(), &screens);
    cMissionRaiseDialog black;
    // With both switches set the show wins and the hide is not carried out; if both ran in that
    // order the underlay would end up hidden.
    black.mShowBlackBackground = black.mHideBlackBackground = true;
    black.Execute(&mWorld.Scene(), record);
    EXPECT_TRUE(screens.IsBlackUnderlayVisible()) << "show comes before hide";
    cMissionRaiseDialog hide;
    hide.mHideBlackBackground = true;
    hide.Execute(&mWorld.Scene(), record);
    EXPECT_FALSE(screens.IsBlackUnderlayVisible());
    // The second argument locks the underlay. The same hide action that worked a moment ago now
    // has no effect.
    screens.SetBlackUnderlay(true, true);
    hide.Execute(&mWorld.Scene(), record);
    EXPECT_TRUE(screens.IsBlackUnderlayVisible()) << "a locked underlay stays";
}

TEST_F(MissionPlayerActions, TutorialZeroIsARealTutorialAndOnly28MeansNone) {
    cAIManager* ai = mWorld.Scene().GetAIManager();
    // The manager is found through its slot in the AI manager's member table and checked by its
    // dynamic type, so a slot filled with something else fails here and not further down.
    auto* tutorials = dynamic_cast<cTutorialManager*>(ai->GetMember(AI_MEMBER_TUTORIAL_MANAGER));
    ASSERT_NE(tutorials, nullptr);
    cMissionRaiseDialog dialog;
    // Id 0 is valid, so a test such as "id above 0" or "id not zero" in the dialog would lose the
    // first tutorial. The key item is set as well, to show that the tutorial is handled first and
    // ends the call.
    dialog.mFullScreenTutorialID = 0;
    dialog.mKeyItem = 5;
    cMissionActionExecuteBroadcastEvent record;
    record.Set(&dialog, nullptr, 0);
    mRecorder.mEvents.clear();
    dialog.Execute(&mWorld.Scene(), record);
    EXPECT_TRUE(tutorials->IsRequested(0));
    EXPECT_TRUE(mRecorder.mEvents.empty()) << "the tutorial stops the messages";
    // The same dialog with the none value falls through to its key item. The event list was just
    // shown to be empty, so the single event that follows comes from this second run.
    dialog.mFullScreenTutorialID = cMissionRaiseDialog::NO_TUTORIAL;
    dialog.Execute(&mWorld.Scene(), record);
    EXPECT_EQ(mRecorder.mEvents, (std::vector<tEvent>{{19, 5}}));
}

// ---- Remarks and the sequencer ----

TEST_F(MissionPlayerActions, ARemarkLastsByTheLengthOfItsLine) {
    // From 6 to 30 characters the rows fit 1 second plus 0.075 per character: 6 gives 1.45 and 30
    // gives 3.25. Shorter lines last a flat second, so 5 characters do not give 1.375, and beyond
    // 30 the time no longer grows.
    const std::pair<int32_t, float> cases[] = {{0, 1.0f}, {5, 1.0f}, {6, 1.45f}, {30, 3.25f}, {31, 3.25f}};
    for (const auto& [characters, seconds] : cases)
        EXPECT_FLOAT_EQ(cMissionAmbientNPCDialog::DurationOf(characters), seconds) << characters;
}

std::vector<std::string>& Asserts() {
    // The assert hook below captures nothing, so it needs a place it can reach without the
    // fixture. The list outlives each test, which is why SetUp clears it.
    static std::vector<std::string> asserts;
    return asserts;
}

class SequencerTest : public MissionPlayerActions {
protected:
    // The hook goes in after the base set-up, so an assertion raised while the world and the
    // missions are being prepared still reaches the usual handler. From here on assertions are
    // recorded and execution continues, which lets the tests look at what the sequencer does next.
    void SetUp() override {
        MissionPlayerActions::SetUp();
        mSavedHandler = gAssertHandler;
        Asserts().clear();
        gAssertHandler = [](const char* expression, const char*, int) { Asserts().push_back(expression); };
    }
    void TearDown() override {
        // The usual handler returns before the base clean-up, so an assertion raised there is not
        // swallowed into the list.
        gAssertHandler = mSavedHandler;
        MissionPlayerActions::TearDown();
    }
    cMissionNPCAmbientDialogSequencer* Load(const char* children) {
        // The children are written inside the sequencer's braces, which makes the sequencer the
        // mission's first action. The unchecked cast below relies on that layout.
        const std::string text = std::string("cMissionDefinition Ambient { cMissionNPCAmbientDialogSequencer Chatter { ") +
                                 children + " } }";
        LoadInto(mWorld.Scene(), text.c_str());
        cMission* mission = Missions().FindMission("Ambient");
        // A function that returns a value cannot use ASSERT macros, so a missing mission is
        // reported here and null is returned; each caller then stops on its own ASSERT_NE.
        EXPECT_NE(mission, nullptr);
        return mission != nullptr ? static_cast<cMissionNPCAmbientDialogSequencer*>(mission->mDefinition->GetFirstAction())
                                  : nullptr;
    }
    // This runs the sequencer's start for player 0. The tests call UpdatePending by hand and then
    // take the sequencer out of the pending table, because the table would otherwise keep a
    // pointer to an action that goes away with its mission.
    void Start(cMissionNPCAmbientDialogSequencer& sequencer) {
        cMissionActionExecuteBroadcastEvent record;
        record.Set(&sequencer, nullptr, 0);
        sequencer.Execute(&mWorld.Scene(), record);
    }
    tAssertHook mSavedHandler = nullptr;
};

TEST_F(SequencerTest, AChildOfAnotherClassIsReportedAndSkipped) {
    cMissionNPCAmbientDialogSequencer* sequencer =
        Load("cMissionAmbientNPCDialog One { } cMissionAction Stray { } cMissionAmbientNPCDialog Two { }");
    ASSERT_NE(sequencer, nullptr);
    Start(*sequencer);
    // The stray child stands between the two remarks, so a count of 2 shows that loading goes on
    // past it and does not stop at the first wrong class.
    EXPECT_EQ(sequencer->mDialogCount, 2);
    EXPECT_TRUE(sequencer->mActive);
    Missions().RemovePendingAction(sequencer);
    // The recorded text is the assertion's own expression, and the list must hold exactly one.
    // Rewording that assertion in the sequencer breaks this check.
    EXPECT_EQ(Asserts(), std::vector<std::string>{"0 &&\"Only MissionDialogs can be child of ambient dialog sequencer\""});
}

// With no remark the choice would divide by a zero count: the sequencer stays quiet instead.
TEST_F(SequencerTest, ASequencerWithoutRemarksIsReportedAndPlaysNothing) {
    cMissionNPCAmbientDialogSequencer* sequencer = Load("");
    ASSERT_NE(sequencer, nullptr);
    // The distance is 4.5, between the stop radius of 3 and the start radius of 6. The player is
    // thus one the sequencer would choose, and the update gets as far as picking a remark, which
    // is where an empty list matters.
    sequencer->mPosition = COORD3(4.5f, 0.0f, 0.0f);
    mPlayer->SetPosition(COORD3(0.0f, 0.0f, 0.0f));
    Start(*sequencer);
    // The report comes from the start itself, before any update has run.
    EXPECT_EQ(Asserts(), std::vector<std::string>{"afo != NULL && \"AmbientDialog Must Have at least 1 dialog\""});
    sequencer->UpdatePending(&mWorld.Scene(), 1.0f);
    EXPECT_FALSE(sequencer->mActive);
    EXPECT_EQ(sequencer->mPlaying, nullptr);
    Missions().RemovePendingAction(sequencer);
}

// A player between the radii is chosen; the remark's speaker is nobody present, so the sequencer goes
// quiet for good. Inside the stop radius nobody is chosen and it stays as it was.
TEST_F(SequencerTest, OnlyAPlayerBetweenTheStopAndStartRadiiIsChosen) {
    // Distances 3.0 and 5.9 choose the player and 6.0 does not, so the range includes its lower
    // end and leaves out its upper end. The flag says whether the sequencer is still active after
    // the update, so true means that nobody was chosen.
    const std::pair<float, bool> cases[] = {{2.0f, true}, {2.99f, true}, {3.0f, false}, {5.9f, false}, {6.0f, true}};
    for (const auto& [distance, stillActive] : cases) {
        // A sequencer that has gone quiet does not start again, so each distance gets a freshly
        // loaded one.
        cMissionNPCAmbientDialogSequencer* sequencer = Load("cMissionAmbientNPCDialog One { SpeakerID0 = 1 }");
        ASSERT_NE(sequencer, nullptr);
        mPlayer->SetPosition(COORD3(distance, 0.0f, 0.0f));
        Start(*sequencer);
        sequencer->UpdatePending(&mWorld.Scene(), 0.5f);
        EXPECT_EQ(sequencer->mActive, stillActive) << distance;
        // The player's timer moves by the update's 0.5 whether or not the player is chosen, so
        // time keeps counting outside the range too.
        EXPECT_FLOAT_EQ(sequencer->mTimers[0], 0.5f) << distance;
        Missions().RemovePendingAction(sequencer);
    }
}

// ---- Calls by name ----

TEST_F(MissionPlayerActions, ACallIsFoundOnlyWhenItsNameIsTheMissionsOnlyOne) {
    EXPECT_EQ(Missions().FindPhoneCall("Twice", "Calls"), nullptr) << "two calls share the name";
    EXPECT_NE(Missions().FindPhoneCall("Urgent", "Calls"), nullptr);
    // An unknown mission and an empty call name both give null, the same answer as an ambiguous
    // name, so a caller cannot tell these cases apart.
    EXPECT_EQ(Missions().FindPhoneCall("Urgent", "Nowhere"), nullptr);
    EXPECT_EQ(Missions().FindPhoneCall("", "Calls"), nullptr);
    // Answering uses the same rule of one match: with two calls of that name it returns false
    // instead of taking the first.
    EXPECT_FALSE(Missions().AnswerCallByName(0, "Twice", "Calls"));
}

TEST_F(MissionPlayerActions, AnsweringAHighPriorityCallRunsItsContent) {
    mRecorder.mEvents.clear();
    EXPECT_TRUE(Missions().AnswerCallByName(0, "Urgent", "Calls"));
    // SetUp cleared this global, and the code 64 action inside the call is what sets it.
    EXPECT_TRUE(gAutoVardoEnd) << "the call's first child ran";
    // The quiet event must be the last one, after whatever the call's content raised. Earlier
    // events are allowed.
    EXPECT_EQ(mRecorder.mEvents.back(), tEvent(cMissionManager::AV_RADIO_QUIET, 0));
}

// ---- Codes that act on props and seats ----

bool IsInTable(cMissionManager& missions, const cMissionAction* action) {
    // An action may sit in any slot, so the whole table is searched, and by address: two actions
    // with equal fields are still different entries.
    for (int32_t i = 0; i < cMissionManager::MAX_PENDING_ACTIONS; ++i)
        if (missions.GetPendingAction(i) == action) return true;
    return false;
}

// Only the machine whose player the value names waits for the seat; its first update leaves the
// table whether or not a seat was found.
TEST_F(MissionPlayerActions, TheSeatCodeWaitsForItsFirstUpdateOnlyOnThatPlayersMachine) {
    cMissionSetVardoState seat;
    seat.mVardoState = 17;
    seat.mItem.Set("NoSuchBike");
    cMissionActionExecuteBroadcastEvent record;
    record.Set(&seat, nullptr, 0);
    // The value is changed after the record was filled, which works because Execute reads it from
    // the action. The local player is 0, so 1 names a player of another machine.
    seat.mValue = 1;
    seat.Execute(&mWorld.Scene(), record);
    EXPECT_FALSE(IsInTable(Missions(), &seat)) << "another player's seat";
    seat.mValue = 0;
    seat.Execute(&mWorld.Scene(), record);
    EXPECT_TRUE(IsInTable(Missions(), &seat));
    // The name matches no prop, so the action must give up after one update instead of searching
    // again each frame. Its leaving also matters here because seat is a local and must not stay in
    // the table after the test.
    seat.UpdatePending(&mWorld.Scene(), 0.1f);
    EXPECT_FALSE(IsInTable(Missions(), &seat)) << "no prop of that name: it leaves all the same";
    EXPECT_EQ(mPlayer->GetStatusInfo().GetVehicle(), nullptr);
}

// Live props of the name fall free; a prop of another name, one not in the world and a held one stay.
TEST_F(MissionPlayerActions, ReleasingByNameLetsGoOfEveryLooseLivePropOfThatName) {
    // Four of the five props share the name, and each of the others fails one condition: other by
    // its name, gone by not being in the world, held by being in the player's hand. A change to
    // one condition therefore shows up in one prop.
    cDynamicProp* loose[] = {mWorld.MakeProp("SampleCrate"), mWorld.MakeProp("SampleCrate")};
    cDynamicProp* other = mWorld.MakeProp("SampleBarrel");
    cDynamicProp* gone = mWorld.MakeProp("SampleCrate");
    cDynamicProp* held = mWorld.MakeProp("SampleCrate");
    for (cDynamicProp* prop : {loose[0], loose[1], other, gone, held}) {
        ASSERT_TRUE(prop != nullptr && prop->mTransform != nullptr);
        if (prop != gone) prop->mTransform->mFlag2 |= cDynamicProp::FLAG2_IN_WORLD;
    }
    // The flag is cleared explicitly, so the case does not depend on how MakeProp leaves it.
    gone->mTransform->mFlag2 &= ~cDynamicProp::FLAG2_IN_WORLD;
    Status().mHoldSlots[cActorStatusInfo::HOLD_RIGHT_HAND] = tPropHandle::Of(held);
    // GetThrowState fills several outputs, but the kind alone tells whether a prop was let go; the
    // rest are there because the call needs them.
    const auto released = [](const cDynamicProp* prop) {
        int32_t kind = 0, b = 0;
        float a = 0.0f, c = 0.0f;
        bool flag = false;
        cGameActor* target = nullptr;
        prop->GetThrowState(kind, a, b, flag, c, target);
        return kind == cEnvironmentManager::RELEASED_STATE;
    };
    Run(40, 0, "SampleCrate");
    EXPECT_TRUE(released(loose[0]) && released(loose[1]));
    EXPECT_FALSE(released(other));
    EXPECT_FALSE(released(gone));
    EXPECT_EQ(Status().GetHeldObject(), held);
    // The slot is emptied so that the player no longer refers to the prop when the world is taken
    // down.
    Status().mHoldSlots[cActorStatusInfo::HOLD_RIGHT_HAND].Clear();
}

// The held item's animation value; a held prop is marked; with empty hands only 1 is taken.
TEST_F(MissionPlayerActions, TheHeldItemAnimationValueMarksTheHeldProp) {
    // Value 2 is tried first, while the field is still 0. After value 1 had been accepted, a
    // refusal would leave 1 and not 0.
    Run(34, 2);
    EXPECT_EQ(Status().mHeldItemAnimation, 0) << "empty hands keep only 1";
    Run(34, 1);
    EXPECT_EQ(Status().mHeldItemAnimation, 1);
    cDynamicProp* prop = mWorld.MakeProp("SamplePlank");
    ASSERT_TRUE(prop != nullptr && prop->mTransform != nullptr);
    Status().mHoldSlots[cActorStatusInfo::HOLD_RIGHT_HAND] = tPropHandle::Of(prop);
    // With a prop in the right hand a value above 1 is accepted, and the mark is set on the prop's
    // transform, not on the player.
    Run(34, 3);
    EXPECT_EQ(Status().mHeldItemAnimation, 3);
    EXPECT_NE(prop->mTransform->mFlag2 & cMissionSetVardoState::TRANSFORM_HELD_ANIMATION, 0u);
    Status().mHoldSlots[cActorStatusInfo::HOLD_RIGHT_HAND].Clear();
}

// Without a grappling zombie nothing strikes the player.
TEST_F(MissionPlayerActions, TheGrappleBlowNeedsAGrapplingZombie) {
    Status().SetHealth(50.0f);
    Run(72);
    EXPECT_FLOAT_EQ(Status().GetHealth(), 50.0f);
}

// ---- The tracker's achievement counters and Mirel's hand-over clock ----

TEST_F(MissionPlayerActions, TheCountersAwardTheirAchievementsAtTheirMarks) {
    *mTracker = mSavedTracker;
    // The checks below expect absolute counts, so both tables have to start empty; an entry of 0
    // counts as free.
    for (int32_t& entry : mTracker->mStatistics.mGroup11) entry = 0;
    for (int32_t& entry : mTracker->mStatistics.mGroup9) entry = 0;
    mRecorder.mAwards.clear();
    EXPECT_EQ(mTracker->AddCountedThing("Thing0"), 1);
    EXPECT_EQ(mTracker->AddCountedThing("Thing0"), 1) << "counted once";
    // An empty name returns 0 and takes no entry. If it were counted, the totals below would each
    // be one higher.
    EXPECT_EQ(mTracker->AddCountedThing(""), 0);
    // Thing0 is the first entry and this loop adds 96 more, which makes 97 and no award. Thing97
    // is the 98th and gives achievement 34.
    for (int32_t n = 1; n < 97; ++n) mTracker->AddCountedThing(("Thing" + std::to_string(n)).c_str());
    EXPECT_TRUE(mRecorder.mAwards.empty());
    EXPECT_EQ(mTracker->AddCountedThing("Thing97"), 98);
    EXPECT_EQ(mRecorder.mAwards, std::vector<int32_t>{34});

    mRecorder.mAwards.clear();
    for (int32_t id = 1; id <= 9; ++id) mTracker->AddCounterEntry(id);
    EXPECT_TRUE(mRecorder.mAwards.empty()) << "nine do not pass 9";
    // The call returns the number of entries so far, and the tenth one crosses the mark for
    // achievement 21.
    EXPECT_EQ(mTracker->AddCounterEntry(10), 10);
    EXPECT_EQ(mRecorder.mAwards, std::vector<int32_t>{21});
    for (int32_t id = 11; id <= 89; ++id) mTracker->AddCounterEntry(id);
    // Adding ids up to 89 gives achievement 22 as the latest award and sets progress flag 16. This
    // is read after the loop, so it shows that the mark is passed by 89 entries, not at which
    // entry.
    EXPECT_EQ(mRecorder.mAwards.back(), 22);
    EXPECT_EQ(mTracker->GetProgressFlag(16), 1);
    EXPECT_EQ(mTracker->AddCounterEntry(0), 0) << "0 is a free entry, never an id";
}

// The using lines make the base class's constructor and its two hand-over accessors callable from
// a test. The probe adds no state or behaviour of its own.
class cHandOverProbe : public cPlayerAIPushableLogic {
public:
    using cPlayerAIPushableLogic::cPlayerAIPushableLogic;
    using cPlayerAIPushableLogic::GetLastHandOverTime;
    using cPlayerAIPushableLogic::SetLastHandOverTime;
};

TEST_F(MissionPlayerActions, MirelsHandOverClockIsTheMissionManagers) {
    cHandOverProbe logic(&mWorld.Scene(), 0);
    // The starting value lies at least one spacing below 0, so even at time 0 the wait counts as
    // over and the first hand-over is not held back.
    EXPECT_LE(logic.GetLastHandOverTime(), -cPlayerAIPushableLogic::MIREL_HAND_OVER_SPACING) << "none yet";
    logic.SetLastHandOverTime(3600.0f);
    // The write made through one player's logic is read from the mission manager, so the logic
    // object keeps no copy of its own.
    EXPECT_FLOAT_EQ(Missions().mLastHandOverTime, 3600.0f);
    EXPECT_FLOAT_EQ(cHandOverProbe(&mWorld.Scene(), 1).GetLastHandOverTime(), 3600.0f) << "one clock for all";
    // Resetting the missions also forgets the last hand-over. Without that, a time of 3600 from an
    // earlier game would block hand-overs in a new one whose clock starts lower.
    Missions().Reset();
    EXPECT_LE(logic.GetLastHandOverTime(), -cPlayerAIPushableLogic::MIREL_HAND_OVER_SPACING);
}

}  // namespace
