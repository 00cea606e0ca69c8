// The automated test interpreter answering a scripted harness session, its parameter rules, the
// command tables, and the checks on paths and indices from the harness.
#include "source/common/core/customtestmanager.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "library/frontendlib/common/femanager.h"
#include "library/systemlib/common/debug.h"
#include "library/systemlib/common/hash.h"
#include "library/systemlib/testing/testsupport.h"
#include "source/common/ai/aimanager.h"
#include "source/common/ai/environmentmanager/environmentmanager.h"
#include "source/common/ai/interface/playerinterface.h"
#include "source/common/ai/missionmanager/missionmanager.h"
#include "source/common/ai/playerai/playerai.h"
#include "source/common/ai/playerai/playeraiautovardo.h"
#include "source/common/assets/assetfactoryobjects/item/actoritems.h"
#include "source/common/assets/assetmanagers/zombiemanager/zombiemanager.h"
#include "source/common/assets/gameactors/gameactor.h"
#include "source/common/core/actormanager.h"
#include "source/common/core/config.h"
#include "source/common/core/tests/gametestworld.h"
#include "source/common/fe/fesystem.h"
#include "source/common/render/renderview.h"

namespace {

// Sink for the manager's replies. The context must be the address of a std::vector<std::string>,
// as SetUp passes it. The text is copied into a string, so the message pointer need not outlive
// the call.
void Collect(const char* message, void* context) {
    static_cast<std::vector<std::string>*>(context)->push_back(message);
}

// The recorders below are free functions without a context argument, so what they see is kept at
// namespace scope. SetUp empties these lists, which keeps one test's calls out of the next.
std::vector<int32_t> gFlows;
void RecordFlow(int32_t flow) { gFlows.push_back(flow); }
std::vector<int32_t> gFrontEnd, gGameState;
// Stands in for a front end that takes command 18 and declines the rest. A declined command goes
// on to RecordGameState, so 18 ends up in one list and 41 in both.
bool FrontEndTakesOnlyA(int32_t command) {
    gFrontEnd.push_back(command);
    return command == 18;
}
void RecordGameState(int32_t command) { gGameState.push_back(command); }

// A level's number is its index here: FOOD_BARN is 2 and UNDERGROUND is 4. The boss battle test
// relies on that 4, and the count of 5 given in SetUp must follow the size of this array.
const char* const LEVELS[] = {"", "PROLOGUE", "FOOD_BARN", "MAIN_MENU", "UNDERGROUND"};

// Fixture that drives one manager with text lines and gathers its replies. The commands also write
// to process-wide globals, so SetUp puts those in a known state and TearDown gives back the saved
// ones.
class CustomTestManagerTest : public ::testing::Test {
protected:
    void SetUp() override {
        // "setparam" writes into gConfig and a harness session leaves gAssertNoBreak at 1, so both
        // are kept here and put back after the test.
        mSavedConfig = gConfig;
        mSavedNoBreak = gAssertNoBreak;
        mManager.ResetForTest();
        mManager.SetReplySink(Collect, &mReplies);
        tCustomTestHooks hooks;
        hooks.mChangeFlow = RecordFlow;
        hooks.mOfferFrontEndCommand = FrontEndTakesOnlyA;
        hooks.mGameStateCommand = RecordGameState;
        mManager.SetHooks(hooks);
        gFlows.clear();
        gFrontEnd.clear();
        gGameState.clear();
        SetCustomTestLevelNames(LEVELS, 5);
        // -1 means that no level or battle was chosen. Zero would not do, because it is a real
        // index: GetBossBattle gives 0 for "Bastien".
        gCustomTestLevel = -1;
        gCustomTestBossBattle = -1;
        gCustomTestBossTest = 0;
        gSilentExitOnCrash = 0;
    }
    void TearDown() override {
        // The sink's context points at mReplies, which is declared after mManager and so is
        // destroyed before it. Detaching here means the manager does not hold a dangling pointer
        // in between.
        mManager.SetReplySink(nullptr, nullptr);
        // With no table set, level names are looked up in the built-in level table again, so the
        // short LEVELS list does not leak into other tests.
        SetCustomTestLevelNames(nullptr, 0);
        gConfig = mSavedConfig;
        gAssertNoBreak = mSavedNoBreak;
        gSilentExitOnCrash = 0;
    }
    // Returns the replies to this one line, because the list is emptied first. HandleLine's result
    // is dropped here, so the test of refused lines calls it directly. Replies to the On...
    // notifications also land in mReplies, and tests clear that themselves before comparing.
    std::vector<std::string> Run(const char* line) {
        mReplies.clear();
        mManager.HandleLine(line);
        return mReplies;
    }
    using tReplies = std::vector<std::string>;

    cCustomTestManager mManager;
    std::vector<std::string> mReplies;
    tConfig mSavedConfig;
    uint8_t mSavedNoBreak = 0;
};

TEST_F(CustomTestManagerTest, AnswersAScriptedHarnessSession) {
    // The rows are one conversation and their order matters: each runs on the state the earlier
    // ones left. "getparam Level", for example, reads back the FOOD_BARN set in the row before it.
    // An empty list means that the line must give no reply.
    const struct {
        const char* mLine;
        std::vector<std::string> mReplies;
    } script[] = {
        {"connect", {"wait:ready"}},
        {"connect", {}},  // a second one is ignored
        {"getweaponnum", {"wait:weapon_amount:370"}},
        {"setparam Level FOOD_BARN", {}},
        {"getparam Level", {"wait:Level-FOOD_BARN"}},
        {"set_search_param 2 7", {"wait:search_param_2_set"}},
        {"disable_online_eventtracker", {"wait:event_tracker_disabled"}},
        {"enable_online_eventtracker", {"wait:event_tracker_enabled"}},
        {"getplayerinfo 0", {"wait:error:player not found"}},
        {"getnumactivezombies", {"wait:numactivezombies:0"}},
        {"onlinequery", {"wait:onlinequery:host=1,coop=0,fully=0,players=1"}},  // offline
        {"wait-for-flow-changed", {}},
        {"testcompleted", {"wait:testcompleted:pass"}},
        {"testcompleted fail", {"wait:testcompleted:fail"}},
    };
    for (const auto& step : script) EXPECT_EQ(Run(step.mLine), step.mReplies) << step.mLine;
    // No flow change is reported after "wait-for-flow-changed", so the completed test has to leave
    // the manager connected and not still waiting.
    EXPECT_EQ(mManager.GetState(), cCustomTestManager::STATE_CONNECTED);
    EXPECT_EQ(gAssertNoBreak, 1);
}

// The two tracker commands switch the online event tracker's filter mask: off, and back to its own
// mask, whichever came first and however often.
TEST_F(CustomTestManagerTest, TheEventTrackerCommandsSwitchTheTrackersMask) {
    Run("connect");
    // The steps cover enabling when already on and disabling twice in a row, so a command that
    // toggled the mask would fail on the first step.
    struct tStep {
        const char* mLine;
        uint32_t mMask;
    } steps[] = {
        {"enable_online_eventtracker", cCustomTestManager::EVENT_TRACKER_MASK},
        {"disable_online_eventtracker", 0u},
        {"disable_online_eventtracker", 0u},
        {"enable_online_eventtracker", cCustomTestManager::EVENT_TRACKER_MASK},
    };
    // The mask is already on before either command has run.
    EXPECT_EQ(mManager.GetEventTrackerMask(), static_cast<uint32_t>(cCustomTestManager::EVENT_TRACKER_MASK));
    for (const tStep& step : steps) {
        Run(step.mLine);
        EXPECT_EQ(mManager.GetEventTrackerMask(), step.mMask) << step.mLine;
    }
}

TEST_F(CustomTestManagerTest, FlowChangeIsReportedOnlyWhileWaitingForIt) {
    Run("connect");
    // A flow change nobody waits for is printed and not sent to the harness, so the check has to
    // read standard output. The number in the text is the manager's state after "connect".
    testing::internal::CaptureStdout();
    mManager.OnFlowChanged();
    EXPECT_NE(testing::internal::GetCapturedStdout().find("Unexpected State: 1\n"), std::string::npos);
    Run("wait-for-flow-changed");
    // Leaves just the reply caused by the notification itself for the comparison.
    mReplies.clear();
    mManager.OnFlowChanged();
    EXPECT_EQ(mReplies, tReplies{"wait:flowchanged"});
    // One wait covers one flow change: once it is reported, the manager is back in the connected
    // state, where another change would be unexpected again.
    EXPECT_EQ(mManager.GetState(), cCustomTestManager::STATE_CONNECTED);
}

TEST_F(CustomTestManagerTest, ChangeflowNamesMapToTheirNumbers) {
    Run("changeflow cLoadFEFlow");
    Run("changeflow cGameShowFlow");
    Run("changeflow cNoSuchFlow");
    Run("changeflow cFEFlow extra");  // exactly one argument
    // cLoadFEFlow gives 2 and cGameShowFlow gives 7. The unknown name still reaches the hook, as
    // 8, while the line with an extra word does not reach it at all, so four lines leave three
    // entries.
    EXPECT_EQ(gFlows, (std::vector<int32_t>{2, 7, 8}));
    EXPECT_EQ(mManager.GetState(), cCustomTestManager::STATE_WAITING_FOR_FLOW);
}

// The way into the game is the front end's: the change to it makes the front end's screen set 5 the
// root, which the front end's next update turns into the flow.
TEST_F(CustomTestManagerTest, ChangeflowIntoTheGameGoesThroughTheFrontEndsScreenSet) {
    // The pending screen set is static state of cFESystem, so the test first switches to a known
    // set to start with nothing pending.
    cFESystem::SwitchScreenSet(cFESystem::SCREEN_SET_IN_GAME);
    Run("changeflow cFEToGameFlow");
    // This flow name bypasses the change-flow hook: the request shows up as a pending screen set
    // instead, yet the manager waits for the flow as it does for the other names.
    EXPECT_TRUE(gFlows.empty());
    EXPECT_EQ(cFESystem::GetPendingScreenSet(), cFESystem::SCREEN_SET_FE_TO_GAME);
    EXPECT_EQ(mManager.GetState(), cCustomTestManager::STATE_WAITING_FOR_FLOW);
    // Switching again clears the pending set, so the request does not carry over into later tests.
    cFESystem::SwitchScreenSet(cFESystem::SCREEN_SET_IN_GAME);
    EXPECT_EQ(cFESystem::GetPendingScreenSet(), cFESystem::NO_SCREEN_SET);
}

TEST_F(CustomTestManagerTest, SetparamTakesNineHundredNinetyEightCharactersAndRefusesMore) {
    gConfig.DefaultMission[0] = '\0';
    // The words after the parameter name are joined again with a space, which counts towards the
    // limit: 499 + 1 + 498 = 998.
    const std::string accepted = "setparam DefaultMission " + std::string(499, 'a') + " " + std::string(498, 'b');
    Run(accepted.c_str());  // joined: 998 characters
    // The value is accepted but cut to what the field holds, 31 characters, so the space and the
    // second word do not appear in it.
    EXPECT_EQ(std::string(gConfig.DefaultMission), std::string(31, 'a'));
    gConfig.DefaultMission[0] = '\0';
    // One more character, 499 + 1 + 499 = 999, refuses the whole value. The field keeps the empty
    // string set above instead of getting a shortened copy.
    const std::string refused = "setparam DefaultMission " + std::string(499, 'a') + " " + std::string(499, 'b');
    Run(refused.c_str());  // 999 characters
    EXPECT_STREQ(gConfig.DefaultMission, "");
}

TEST_F(CustomTestManagerTest, OnlyLowerCaseTrueSetsTheFlags) {
    // The order of the rows matters. The first leaves the flag at 1, so the second shows that any
    // other spelling writes 0 and does not merely leave the flag alone.
    const struct {
        const char* mLine;
        uint8_t mSkip;
    } cases[] = {
        {"setparam SkipCinematics true", 1},
        {"setparam SkipCinematics TRUE", 0},
        {"setparam SkipCinematics True", 0},
        {"setparam SkipCinematics yes", 0},
    };
    for (const auto& c : cases) {
        Run(c.mLine);
        EXPECT_EQ(gConfig.skip_cinematics, c.mSkip) << c.mLine;
    }
    // This parameter goes to a global of its own and not into gConfig, which is why the fixture
    // resets it separately.
    Run("setparam SilentExitOnCrash true");
    EXPECT_EQ(gSilentExitOnCrash, 1);
}

TEST_F(CustomTestManagerTest, LevelNamesAreTheLevelTablesUnlessAnotherIsSet) {
    // Drops the fixture's list so that the built-in table answers. Index 4 tells the two apart: it
    // is ARENA_MINIGAMES there and UNDERGROUND in LEVELS.
    SetCustomTestLevelNames(nullptr, 0);
    Run("setparam Level ARENA_MINIGAMES");
    EXPECT_EQ(gCustomTestLevel, 4);
    Run("setparam Level X_TAPE_DIE");
    EXPECT_EQ(gCustomTestLevel, 66);
}

TEST_F(CustomTestManagerTest, LevelAndBossBattleNamesMustMatchWhole) {
    // FOOD is the beginning of FOOD_BARN. A prefix match would set level 2, but the level has to
    // stay at -1.
    Run("setparam Level FOOD");
    EXPECT_EQ(gCustomTestLevel, -1);
    Run("setparam BossBattle Train");  // the first word of "Train Chase" alone
    EXPECT_EQ(gCustomTestBossBattle, -1);
    EXPECT_EQ(gCustomTestBossTest, 0);
    // The two words are joined into one name before the lookup. A match sets three globals
    // together: the battle number, the level it is fought in and the boss test flag. The failed
    // lookup above left all three alone.
    Run("setparam BossBattle Train Chase");
    EXPECT_EQ(gCustomTestBossBattle, 18);
    EXPECT_EQ(gCustomTestLevel, 4);  // UNDERGROUND
    EXPECT_EQ(gCustomTestBossTest, 1);
    EXPECT_EQ(cCustomTestManager::GetBossBattle("Ultimate Fan"), 21);
    EXPECT_EQ(cCustomTestManager::GetBossBattle("Bastien"), 0);
}

TEST_F(CustomTestManagerTest, ButtonPressGoesToTheFrontEndThenTheGameState) {
    Run("ButtonPress COMMAND_FRONTEND_A_BUTTON");
    Run("ButtonPress COMMAND_FRONTEND_RIGHT");
    Run("ButtonPress COMMAND_FRONTEND_NOTHING");
    // The unknown third name is offered to neither side, so the front end sees two commands. It
    // takes 18, and just the declined 41 is passed on to the game state.
    EXPECT_EQ(gFrontEnd, (std::vector<int32_t>{18, 41}));
    EXPECT_EQ(gGameState, (std::vector<int32_t>{41}));
    // Names are compared with their case, so the lower-case spelling in the last row gives -1
    // although the upper-case name is known.
    const struct {
        const char* mName;
        int32_t mNumber;
    } cases[] = {{"COMMAND_FRONTEND_A_BUTTON_RELEASE", 19},
                 {"COMMAND_FRONTEND_B_BUTTON", 20},
                 {"COMMAND_FRONTEND_X_BUTTON", 22},
                 {"COMMAND_FRONTEND_R3_BUTTON", 34},
                 {"COMMAND_FRONTEND_START_BUTTON", 35},
                 {"COMMAND_FRONTEND_UP", 37},
                 {"COMMAND_FRONTEND_DOWN", 39},
                 {"COMMAND_FRONTEND_LEFT", 40},
                 {"command_frontend_up", -1}};
    for (const auto& c : cases) EXPECT_EQ(cCustomTestManager::GetFrontEndCommand(c.mName), c.mNumber) << c.mName;
}

// "CustomAction" queues the front end's event {3, name, second name or 0}; "navigate" and "GameEvent"
// need a front end's screen and a scene's audio-visual manager, and say so without them.
TEST_F(CustomTestManagerTest, CustomActionQueuesItsEventAndNavigateAndGameEventReportWhatIsMissing) {
    // The event queue is static and outlives a test, so it is emptied before the count is checked
    // and again once the events have been read.
    cFEManager::ClearEvents();
    Run("CustomAction Continue");
    Run("CustomAction Pick Second");
    ASSERT_EQ(cFEManager::GetEventCount(), 2);
    EXPECT_EQ(cFEManager::GetEvent(0).mKind, cFEManager::EVENT_KIND_CUSTOM_ACTION);
    EXPECT_EQ(cFEManager::GetEvent(0).mHash, HashName("Continue"));
    EXPECT_EQ(cFEManager::GetEvent(0).mArg, 0);
    EXPECT_EQ(cFEManager::GetEvent(1).mHash, HashName("Pick"));
    // mArg carries the second name's hash but is not unsigned like HashName's result, so it is
    // cast before the two are compared. Without a second name it is 0, as the first event shows.
    EXPECT_EQ(static_cast<uint32_t>(cFEManager::GetEvent(1).mArg), HashName("Second"));
    cFEManager::ClearEvents();
    // These lines must each bring exactly one reply that mentions an error. The wording is left
    // open, and the reply count is asserted first because replies[0] is read next.
    for (const char* line : {"navigate TitleScreen", "GameEvent 12", "GameEvent twelve"}) {
        const tReplies replies = Run(line);
        ASSERT_EQ(replies.size(), 1u) << line;
        EXPECT_NE(replies[0].find("error"), std::string::npos) << line << ": " << replies[0];
    }
}

TEST_F(CustomTestManagerTest, HarnessPathsAndIndicesAreChecked) {
    // File names with a parent step, a leading slash or a backslash are refused, and so are
    // indices outside their range. With the 370 weapons that "getweaponnum" reports, valid indices
    // run from 0 to 369, so 370 and -1 are the nearest values on either side.
    const struct {
        const char* mLine;
        tReplies mReplies;
    } cases[] = {
        {"memdump ../escape.csv", {"wait:error:bad file name"}},
        {"memdump /tmp/abs.csv", {"wait:error:bad file name"}},
        {"memdump sub\\dir.csv", {"wait:error:bad file name"}},
        {"memdump heap.csv 128", {"wait:error:bad heap"}},
        {"memdump heap.csv -1", {"wait:error:bad heap"}},
        {"getplayerinfo 7", {"wait:error:player not found"}},
        {"getplayerinfo x", {"wait:error:player not found"}},
        {"setplayerpos 9 1 2 3", {"wait:error:player not found"}},
        {"setactivezombiepos 5 1 2 3", {"wait:error:zombie not found"}},
        {"spawnweapon 370", {"wait:error:weapon index out of range"}},
        {"spawnweapon -1", {"wait:error:weapon index out of range"}},
    };
    for (const auto& c : cases) EXPECT_EQ(Run(c.mLine), c.mReplies) << c.mLine;
    EXPECT_TRUE(cCustomTestManager::IsBareFileName("online-mem.csv"));
    // ".." contains no separator, so looking for slashes alone would let it through. The empty
    // name is refused as well.
    EXPECT_FALSE(cCustomTestManager::IsBareFileName(".."));
    EXPECT_FALSE(cCustomTestManager::IsBareFileName(""));
}

// Only the game's own "memdumps" folder, even where a development folder sits two levels up.
TEST_F(CustomTestManagerTest, MemdumpWritesInsideTheDumpFolder) {
    testsupport::cTempFolder folder;
    std::filesystem::create_directories(folder.File("game/here"));
    // A decoy: seen from game/here, this is ../../build/PC/memdumps. It exists so that a dump
    // written there would be noticed, and it has to stay empty.
    std::filesystem::create_directories(folder.File("build/PC/memdumps"));
    const std::filesystem::path saved = std::filesystem::current_path();
    std::filesystem::current_path(folder.File("game/here"));
    const tReplies replies = Run("memdump heap0.csv");
    // The current directory belongs to the whole process. It is put back straight after the
    // command and before the checks, so a failing check cannot leave later tests inside the
    // temporary folder.
    std::filesystem::current_path(saved);
    EXPECT_EQ(replies, tReplies{"wait:memdumpdone"});
    EXPECT_TRUE(std::filesystem::is_regular_file(folder.File("game/here/memdumps/heap0.csv")));
    EXPECT_TRUE(std::filesystem::is_empty(folder.File("build/PC/memdumps")));
}

TEST_F(CustomTestManagerTest, NotificationsReachTheHarnessOnlyWhenConnected) {
    // Without a connection, notifications bring no reply at all.
    mManager.OnMinigameStarted(3);
    mManager.OnReachedMainMenu(true);
    EXPECT_TRUE(mReplies.empty());
    Run("connect");
    mReplies.clear();
    mManager.OnReachedMainMenu(false);  // the game state is busy
    mManager.OnReachedMainMenu(true);
    mManager.OnMinigameStarted(3);
    mManager.OnDialogCreated(HashName("DlgSaveConfirm"));
    // The notification carries just a hash, so a dialog's name can be reported only if the manager
    // knows it. An unknown hash is passed over without a reply.
    mManager.OnDialogCreated(HashName("DlgNotADialog"));
    mManager.OnOnlineEvent(9, 0, 0);
    mManager.OnOnlineEvent(42, 1, 0);
    // For event 44 the second value decides first: non-zero reports ERROR, and zero lets the third
    // value name the action, here 7 for SEARCH_BY_MATCH_ID.
    mManager.OnOnlineEvent(44, 0, 7);
    mManager.OnOnlineEvent(44, 1, 0);
    // Event 40 with these values sends nothing, so five online events lead to four replies.
    mManager.OnOnlineEvent(40, 0, 0);
    const tReplies expected = {
        "wait:reached_mainmenu",
        "wait:minigame_started:3",
        "wait:dialog_created_DlgSaveConfirm",
        "wait:EVENT_TYPE_SERVER_DOWN",
        "wait:EVENT_TYPE_MATCH_MAKING_HOST-STOP",
        "wait:EVENT_TYPE_MATCH_MAKING_ACTION_RESULT-SEARCH_BY_MATCH_ID",
        "wait:EVENT_TYPE_MATCH_MAKING_ACTION_RESULT-ERROR",
    };
    EXPECT_EQ(mReplies, expected);
}

TEST_F(CustomTestManagerTest, InvitationsAreAnsweredAndDescribed) {
    // The invitation commands are answered before "connect", unlike the notifications. The command
    // itself counts as a word, so AcceptInvite needs eleven values after it.
    EXPECT_EQ(Run("SendInvite 12345"), tReplies{"wait:InviteSent"});
    EXPECT_EQ(Run("AcceptInvite 1 2 3 4 5 6 7 8 9 10"), tReplies{});  // needs twelve words
    EXPECT_EQ(Run("AcceptInvite 1 2 3 4 5 6 7 8 9 10 11"), tReplies{"wait:InviteAccepted"});
    Run("connect");
    tCustomTestInvite invite;
    invite.mPeerCount = 2;
    for (uint8_t i = 0; i < 6; ++i) invite.mAddress[i] = i;
    // The largest 64-bit value shows that the number is printed unsigned and at full width. A
    // signed format would give -1.
    invite.mNumbers[0] = 18446744073709551615ull;
    invite.mPort = 3074;
    invite.mInviter = 77;
    mReplies.clear();
    mManager.SendInviteInfo(invite);
    ASSERT_EQ(mReplies.size(), 1u);
    const std::string zeros20 = "0|0|0|0|0|0|0|0|0|0|0|0|0|0|0|0|0|0|0|0";
    const std::string zeros16 = "0|0|0|0|0|0|0|0|0|0|0|0|0|0|0|0";
    // Commas separate the fields and bars separate the elements inside an array. Whatever the test
    // did not set appears as false or 0, so no field may be left out of the line.
    EXPECT_EQ(mReplies[0], "wait:xinviteinfo:false,2,0|1|2|3|4|5," + zeros20 + "," + zeros16 +
                               ",18446744073709551615,0,0,3074,0|0|0|0|0|0|0|0,77");
}

// Tells the outcomes apart: a hit with the expected attacker and direction adds 1, a wrong one
// adds 100, and 0 means that the hit hook never ran.
int32_t gHits = 0;
TEST_F(CustomTestManagerTest, ZombieHitNeedsALocalPlayer) {
    tCustomTestHooks hooks;
    // A made-up address, which the hooks here just hand on and compare and never read through.
    // Being static, it can be used in the lambdas without a capture.
    static cZombieInfo* const sZombie = reinterpret_cast<cZombieInfo*>(std::uintptr_t{0x1000});
    hooks.mFirstUpdatingZombie = []() { return sZombie; };
    hooks.mProcessHit = [](tHitInfo& hit) {
        gHits += hit.mAttackerZombie == sZombie && hit.mHitDirection == 0.5f ? 1 : 100;
    };
    mManager.SetHooks(hooks);
    gHits = 0;
    EXPECT_EQ(Run("zombie-damages-player"), tReplies{});
    EXPECT_EQ(gHits, 0);  // no game scene, so no player to hit
}

TEST_F(CustomTestManagerTest, OverlongLinesAndTooManyWordsAreRefused) {
    // A line of exactly CUSTOM_TEST_LINE_SIZE characters is already too long, so an accepted line
    // is at least one character shorter.
    EXPECT_FALSE(mManager.HandleLine(std::string(CUSTOM_TEST_LINE_SIZE, 'a').c_str()));
    std::string many;
    // Builds one word more than the limit. The words are single letters so that their number is
    // what is being tested.
    for (int i = 0; i < CUSTOM_TEST_MAX_WORDS + 1; ++i) many += "w ";
    EXPECT_FALSE(mManager.HandleLine(many.c_str()));
    // A line of nothing but spaces has no command word and is refused as well.
    EXPECT_FALSE(mManager.HandleLine("   "));
}

}  // namespace

namespace {

// "pressaction" and "playerbutton" hold an action as a pad's button would and let it go again, in a
// slot without a pad: a reader that does not consume sees the press, and after the release nothing.
TEST_F(CustomTestManagerTest, PressedActionsReadAsHeldAndLetGoAsReleased) {
    gametest::cGameWorld world;
    cPlayerInterface* input = world.Scene().GetPlayerInterface();
    cGameActor* player = world.Scene().GetPlayer(0);
    ASSERT_NE(input, nullptr);
    ASSERT_NE(player, nullptr);
    // The same number as the 6 in the command strings below, whose values are the player slot, the
    // action, and 1 to hold or 0 to let go.
    constexpr int32_t USE = 6;
    float now = 0.0f;
    // Moves the scene's clock and the input on together in steps of 25 ms. The time keeps growing
    // over both commands and is never set back.
    const auto frames = [&](int32_t count) {
        for (int32_t i = 0; i < count; ++i) {
            now += 0.025f;
            world.Scene().SetElapsedSeconds(now);
            input->Update(0.025f);
        }
    };
    // Both command names have to behave alike. The second pass begins from the released state that
    // the first one left.
    for (const char* command : {"pressaction", "playerbutton"}) {
        const std::string press = std::string(command) + " 0 6 1";
        const std::string release = std::string(command) + " 0 6 0";
        EXPECT_EQ(Run(press.c_str()), tReplies{}) << command;
        frames(2);
        EXPECT_TRUE(input->IsActionPressed(player, USE, false)) << command;
        EXPECT_EQ(Run(release.c_str()), tReplies{}) << command;
        frames(2);
        EXPECT_FALSE(input->IsActionPressed(player, USE, false)) << command;
        EXPECT_EQ(input->GetActionFlag(player, USE), 0) << command;
    }
}

// The zombie commands answer from the game scene's updating list: its count, a zombie's position,
// state (low 3 bits) and health, and a new position for one; a position that is not finite is refused.
TEST_F(CustomTestManagerTest, ZombieCommandsAnswerFromTheUpdatingList) {
    gametest::cGameWorld world;
    cZombieManager& zombies = *world.Scene().GetZombieManager();
    for (int32_t set = 0; set < cZombieManager::NUM_BODY_TYPES; ++set) zombies.SetBodyTypeLoaded(set, true);
    tZombiePoolConfig config;
    config.mTotal = 10;
    config.mPoolCount = cZombieManager::NUM_POOLS;
    config.mFraction[cZombieManager::SHARED_POOL] = 1.0f;
    ASSERT_TRUE(zombies.AllocateZombies(config));
    // The two zombies differ in x alone, which the expected reply below makes use of.
    for (float x : {1.0f, 2.0f}) {
        tZombieCreateRequest request;
        request.mPosition = COORD3(x, 0.0f, 3.0f);
        ASSERT_NE(zombies.CreateZombie(request), nullptr);
    }
    // Both stand within the near update distance of the local player.
    cZombieManager::tSelectionInputs inputs;
    // Creating zombies is not enough for the commands, which read the updating list. This call
    // fills that list, so it must come before any of them.
    zombies.BuildZombieUpdateList(inputs);
    ASSERT_EQ(zombies.GetUpdatingCount(), 2);
    EXPECT_EQ(Run("getnumactivezombies"), tReplies{"wait:numactivezombies:2"});
    const cZombieInfo* second = zombies.GetUpdatingZombie(1);
    char expected[128];
    // The x comes from the zombie itself because the order of the list is not assumed, while y and
    // z are the same for both. The state appears twice, first masked to its low three bits and
    // then whole: a state of 13 would print as 5 and 13.
    std::snprintf(expected, sizeof(expected), "wait:zombieinfo:%f,0.000000,3.000000,%d,100.000000,%d,%d",
                  second->GetPosition().x, second->GetState() & 0x7, second->GetState(), second->GetOwner());
    EXPECT_EQ(Run("getactivezombieinfo 1"), tReplies{expected});
    EXPECT_EQ(Run("setactivezombiepos 0 5 6 7"), tReplies{});
    EXPECT_EQ(zombies.GetUpdatingZombie(0)->GetPosition(), COORD3(5.0f, 6.0f, 7.0f)) << "no ground below it here";
    // The usual number parsers accept "nan" and "inf", so reading a number is not a sufficient
    // check and finiteness has to be tested too. "x" fails already at the reading.
    for (const char* refused : {"setactivezombiepos 0 nan 6 7", "setactivezombiepos 0 5 inf 7", "setactivezombiepos 0 5 x 7"})
        EXPECT_EQ(Run(refused), tReplies{"wait:error:bad arguments"}) << refused;
    EXPECT_EQ(zombies.GetUpdatingZombie(0)->GetPosition(), COORD3(5.0f, 6.0f, 7.0f));
    // With two zombies the valid indices are 0 and 1, so 2 is the first one past the end.
    for (const char* missing : {"getactivezombieinfo 2", "getactivezombieinfo -1", "setactivezombiepos 2 1 2 3"})
        EXPECT_EQ(Run(missing), tReplies{"wait:error:zombie not found"}) << missing;
}

TEST_F(CustomTestManagerTest, PropCommandsMoveTurnAndRemoveThePropOfAnId) {
    gametest::cGameWorld world;
    cEnvironmentManager* environment = world.Scene().GetAIManager()->GetEnvironmentManager();
    ASSERT_NE(environment, nullptr);
    tDynamicPropParams params;
    params.mName = "Crate";
    params.mInstanceId = 77;
    cDynamicProp* prop = environment->CreateDynamicProp(params);
    ASSERT_NE(prop, nullptr);
    prop->mTransform->mInstanceId = 77;
    EXPECT_EQ(Run("setproppos 77 1 2 3"), tReplies{});
    EXPECT_EQ(prop->mTransform->mPosition, COORD3(1.0f, 2.0f, 3.0f));
    Run("setproppos 77 1 x 3");  // a word that is no number changes nothing
    EXPECT_EQ(prop->mTransform->mPosition, COORD3(1.0f, 2.0f, 3.0f));
    // The values are an axis and an angle in radians. A quarter turn about y gives a quaternion y
    // of sin(pi/4), about 0.7071.
    Run("setproporient 77 0 1 0 1.5707964");
    const QUAT quarter = prop->mTransform->mRotation;
    EXPECT_NEAR(quarter.y, 0.70710677f, 1e-5f);
    // Adds to the present rotation instead of replacing it: two quarter turns make a half turn
    // with y = sin(pi/2) = 1. A replacement would give 0.7071 again.
    Run("rotateprop 77 0 1 0 1.5707964");
    EXPECT_NEAR(prop->mTransform->mRotation.y, 1.0f, 1e-5f);
    // The main camera straight behind the prop along +z: the prop turns to face it.
    cGame::Instance()->GetViewport(14)->GetCamera().mPosition = COORD3(1.0f, 2.0f, -7.0f);
    Run("propfacecam 77");
    // A quaternion and its negative describe the same rotation, so the sign of y is left open.
    EXPECT_NEAR(std::fabs(prop->mTransform->mRotation.y), 1.0f, 1e-5f);
    // The distance is worked out and formatted, but nothing goes back to the harness.
    EXPECT_EQ(Run("getpropdistance 77"), tReplies{});
    EXPECT_EQ(Run("getpropdistance 78"), tReplies{});
    EXPECT_EQ(Run("getpropdistance"), tReplies{});
    Run("destroyprop 78");
    EXPECT_EQ(environment->GetPropByInstanceId(77), prop);
    Run("destroyprop 77");
    // The lookup is checked after the destroy list has been trimmed, so the test does not require
    // the prop to be gone as soon as the command returns.
    environment->TrimDestroyList();
    EXPECT_EQ(environment->GetPropByInstanceId(77), nullptr);
    // Spawning needs the item: an unknown one makes nothing.
    EXPECT_FALSE(SpawnWeaponAhead(0, 0));
}

// The harness's NPCs come and go through the spawn and destroy events, so every machine sees them.
class cTestNPCServices : public cHandlerServices {
public:
    cNPCItem* FindNPCDefinition(const char* name) override {
        return std::strcmp(name, "cast_mirel") == 0 ? mDefinition : nullptr;
    }
    cNPCItem* mDefinition = nullptr;
};

class cTestCharacter : public cNPCItem {
public:
    // The hash is made from the same text as the name, so a lookup by either finds the same
    // character.
    explicit cTestCharacter(const char* name) {
        SetName(name, static_cast<int32_t>(std::strlen(name)));
        SetNameHash(HashName(name));
    }
};

TEST_F(CustomTestManagerTest, SpawnnpcAndDestroynpcGoThroughTheirEvents) {
    gametest::cGameWorld world;
    cTestCharacter mirel("cast_mirel");
    cTestNPCServices services;
    services.mDefinition = &mirel;
    cAIManager* ai = world.Scene().GetAIManager();
    ai->SetHandlerServices(&services);
    cActorManager* actors = world.Scene().GetActorManager();
    ASSERT_NE(actors, nullptr);
    // The first value is a number of seconds. When it cannot be read, the line spawns nothing even
    // though the character is known.
    EXPECT_EQ(Run("spawnnpc x cast_mirel 1 2 3"), tReplies{});
    EXPECT_EQ(actors->FindNPCByName("cast_mirel", true), nullptr) << "seconds that are no number";
    Run("spawnnpc 3 nobody 1 2 3");
    EXPECT_EQ(actors->FindNPCByName("nobody", true), nullptr);
    Run("spawnnpc 3 cast_mirel 1 2 3");
    cNPCActor* npc = actors->FindNPCByName("cast_mirel", true);
    ASSERT_NE(npc, nullptr);
    EXPECT_TRUE(npc->mFlagged);
    // The pause is 5 although the command said 3 seconds, so the two must not be taken for the
    // same value.
    EXPECT_FLOAT_EQ(npc->mAnimationPause, 5.0f);
    EXPECT_EQ(SurvivorStatusOf(npc).mActivity, 0);
    Run("destroynpc nobody");
    EXPECT_EQ(actors->FindNPCByName("cast_mirel", true), npc);
    Run("destroynpc cast_mirel");
    // Unlike the prop above, the actor can no longer be found right after the command, with no
    // further update in between.
    EXPECT_EQ(actors->FindNPCByName("cast_mirel", true), nullptr);
    // The services and the character are declared after the world and so are destroyed before it.
    // The manager has to let go of them first.
    ai->SetHandlerServices(nullptr);
}

}  // namespace

namespace {

// One recorded call of the hook. The mission name is kept as a string of its own, so the record
// does not depend on the caller's pointer.
struct tAutoVardoCall {
    int32_t mCommand;
    int32_t mMode;
    std::string mMission;
};
std::vector<tAutoVardoCall> gAutoVardoCalls;
// A null mission is stored as an empty string, since building a std::string from null is
// undefined. Returning true reports success, so the ordinary replies are sent.
bool RecordAutoVardo(int32_t command, int32_t mode, const char* mission) {
    gAutoVardoCalls.push_back({command, mode, mission != nullptr ? mission : ""});
    return true;
}

TEST_F(CustomTestManagerTest, AutoVardoChecksItsWordsBeforeTheSwitchIsTouched) {
    tCustomTestHooks hooks;
    hooks.mAutoVardo = RecordAutoVardo;
    mManager.SetHooks(hooks);
    gAutoVardoCalls.clear();
    // Words are checked before the hook runs, so each error row expects no call. "2x" is refused
    // because the whole word must be a number, whereas 42 is handed on as it stands: the range of
    // states is not checked at this level.
    struct tCase {
        const char* mLine;
        std::vector<std::string> mReplies;
        int32_t mCommand;  // -1: the hook is not called
        int32_t mMode;
    } cases[] = {
        {"auto_vardo start", {"wait:auto_vardo:start"}, AUTO_VARDO_START, 0},
        {"auto_vardo stop", {"wait:auto_vardo:stop"}, AUTO_VARDO_STOP, 0},
        {"auto_vardo setstate 2", {"wait:auto_vardo:setstate"}, AUTO_VARDO_SET_STATE, 2},
        {"auto_vardo setstate 42", {"wait:auto_vardo:setstate"}, AUTO_VARDO_SET_STATE, 42},
        {"auto_vardo set_mission M_Intro", {"wait:auto_vardo:set_mission"}, AUTO_VARDO_SET_MISSION, 0},
        {"auto_vardo", {"wait:error:auto_vardo needs start, stop, setstate or set_mission"}, -1, 0},
        {"auto_vardo dance", {"wait:error:auto_vardo needs start, stop, setstate or set_mission"}, -1, 0},
        {"auto_vardo setstate", {"wait:error:auto_vardo setstate needs a number"}, -1, 0},
        {"auto_vardo setstate two", {"wait:error:auto_vardo setstate needs a number"}, -1, 0},
        {"auto_vardo setstate 2x", {"wait:error:auto_vardo setstate needs a number"}, -1, 0},
        {"auto_vardo set_mission", {"wait:error:auto_vardo set_mission needs a mission name"}, -1, 0},
    };
    for (const tCase& c : cases) {
        // Emptied for each row, so the expected count of one refers to this line alone.
        gAutoVardoCalls.clear();
        EXPECT_EQ(Run(c.mLine), c.mReplies) << c.mLine;
        if (c.mCommand < 0) {
            EXPECT_TRUE(gAutoVardoCalls.empty()) << c.mLine;
            continue;
        }
        ASSERT_EQ(gAutoVardoCalls.size(), 1u) << c.mLine;
        EXPECT_EQ(gAutoVardoCalls[0].mCommand, c.mCommand) << c.mLine;
        EXPECT_EQ(gAutoVardoCalls[0].mMode, c.mMode) << c.mLine;
    }
    // The table has no column for the mission, so the name handed to the hook is checked here with
    // a separate run.
    Run("auto_vardo set_mission M_Intro");
    EXPECT_EQ(gAutoVardoCalls.back().mMission, "M_Intro");
    // Without a game scene the default hook finds no automated player.
    mManager.SetHooks(tCustomTestHooks{});
    EXPECT_EQ(Run("auto_vardo start"), tReplies{"wait:error:no automated player"});
}

// "set_mission" remembers the mission of that name the mission manager keeps for the mission follower,
// and none for a name it does not keep; either way the mission master plays.
TEST(CustomTestAutoVardo, SetMissionRemembersTheMissionTheManagerKeeps) {
    gametest::cGameWorld world;
    cScene& scene = world.Scene();
    cMissionManager& missions = *scene.GetAIManager()->GetMissionManager();
    cMission intro;
    intro.mName.Set("M_Intro");
    ASSERT_TRUE(missions.RegisterMission(&intro));
    const bool wasOn = gAutomatedPlayerEnabled;
    ASSERT_TRUE(AutoVardoCommandInGameScene(AUTO_VARDO_SET_MISSION, 0, "M_Intro"));
    EXPECT_EQ(gAutoVardoTestMission, &intro);
    AutoVardo* vardo = AutoVardoOf(*cPlayerAI::Of(*scene.GetAIManager()));
    ASSERT_NE(vardo, nullptr);
    EXPECT_EQ(vardo->mMode, AutoVardo::MODE_MISSION_MASTER);
    // An unknown name still succeeds, but it replaces the remembered mission with null. That also
    // leaves the global not pointing at the local mission once the test ends.
    ASSERT_TRUE(AutoVardoCommandInGameScene(AUTO_VARDO_SET_MISSION, 0, "M_Elsewhere"));
    EXPECT_EQ(gAutoVardoTestMission, nullptr);
    gAutomatedPlayerEnabled = wasOn;
}

}  // namespace
