// The player AI over the four player actors of a game scene: the order its logics are asked and reset
// in, the remote players' commands, the skip rules, the hand-over to the goal blocks, the activation
// at level ready, and the small helpers beside it (watch prop, ground materials, status info tests,
// animation requests, zombie bones).
#include "source/common/ai/playerai/playerai.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "library/systemlib/common/debug.h"
#include "source/common/ai/aimanager.h"
#include "source/common/ai/gameservices/handlerservices.h"
#include "source/common/ai/minigamemanager/minigamemanager.h"
#include "source/common/ai/playerai/playerbound.h"
#include "source/common/ai/playerai/zombiebones.h"
#include "source/common/animation/animstatecontroller.h"
#include "source/common/assets/gameactors/actorcomponents.h"
#include "source/common/assets/gameactors/humanactor.h"
#include "source/common/core/actormanager.h"
#include "source/common/core/config.h"
#include "source/common/core/scene.h"
#include "source/common/core/tests/gametestworld.h"

namespace {

using gametest::cGameWorld;

// The player AI with the world's answers in the test's hands.
class cTestPlayerAI : public cPlayerAI {
public:
    using cPlayerAI::cPlayerAI;
    bool mExclusiveCinematic = false;
    int32_t mMiniGameKind = -1;
    bool mLocalSteps = true;
    int32_t mSkillMove = tPlayerActionMemory::NO_ACTION;

protected:
    bool IsExclusiveCinematicPlaying() const override { return mExclusiveCinematic; }
    int32_t GetCurrentMiniGameKind() const override { return mMiniGameKind; }
    bool AreLocalStepsAllowed() const override { return mLocalSteps; }
    int32_t ChooseSkillMove(int32_t) const override { return mSkillMove; }
};

class PlayerAI : public ::testing::Test {
protected:
    PlayerAI() {
        for (int32_t i = 0; i < cPlayerAI::NUM_PLAYERS; ++i) {
            cPlayerActor* player = Player(i);
            player->ResetForPlayer(i);
            player->SetInactive(false);
        }
        mAI.Init();
    }
    ~PlayerAI() override { gAutomatedPlayerEnabled = false; }

    cActorManager& Actors() { return *mWorld.Scene().GetActorManager(); }
    cPlayerActor* Player(int32_t i) { return Actors().GetPlayer(i); }
    cPlayerAIStandInLogic& Logic(ePlayerLogicSlot slot) { return *mAI.GetLogic(slot); }
    void ScriptAll(bool answer) {
        for (int32_t i = 0; i < NUM_PLAYER_LOGICS; ++i) Logic(static_cast<ePlayerLogicSlot>(i)).Script(answer, GOAL_NONE);
    }
    void ClearScripts() {
        for (int32_t i = 0; i < NUM_PLAYER_LOGICS; ++i) Logic(static_cast<ePlayerLogicSlot>(i)).ClearScript();
    }
    std::vector<int32_t> Counts() {
        std::vector<int32_t> counts;
        for (int32_t i = 0; i < NUM_PLAYER_LOGICS; ++i)
            counts.push_back(Logic(static_cast<ePlayerLogicSlot>(i)).GetExecuteCount());
        return counts;
    }
    // The ids of the logics asked since the counts were taken, in the order they were asked.
    std::vector<int32_t> AskedIds(const std::vector<int32_t>& before) {
        std::vector<std::pair<uint32_t, int32_t>> asked;
        for (int32_t i = 0; i < NUM_PLAYER_LOGICS; ++i) {
            const cPlayerAIStandInLogic& logic = Logic(static_cast<ePlayerLogicSlot>(i));
            if (logic.GetExecuteCount() > before[static_cast<size_t>(i)])
                asked.emplace_back(logic.GetExecuteStamp(), logic.GetId());
        }
        std::sort(asked.begin(), asked.end());
        std::vector<int32_t> ids;
        for (const auto& a : asked) ids.push_back(a.second);
        return ids;
    }

    cGameWorld mWorld;
    cTestPlayerAI mAI{&mWorld.Scene()};
};

const std::vector<int32_t> MIDDLE_IDS = {10, 19, 12, 11, 5, 18, 8, 16, 15, 6, 17, 14, 9};

}  // namespace

TEST_F(PlayerAI, LogicsAreStoredWithTheirIdsAndResetOnFootFallRecoveryFirst) {
    const int32_t ids[NUM_PLAYER_LOGICS] = {15, 7, 6, 5, 8, 9, 10, 11, 19, 12, 14, 16, 18, 17, 3, 4};
    for (int32_t i = 0; i < NUM_PLAYER_LOGICS; ++i) {
        EXPECT_EQ(Logic(static_cast<ePlayerLogicSlot>(i)).GetId(), ids[i]) << i;
        if (i > 0) {
            EXPECT_LT(Logic(static_cast<ePlayerLogicSlot>(i - 1)).GetBuildStamp(),
                      Logic(static_cast<ePlayerLogicSlot>(i)).GetBuildStamp());
        }
    }
    mAI.Init();
    std::vector<int32_t> resetIds;
    std::vector<std::pair<uint32_t, int32_t>> stamps;
    for (int32_t i = 0; i < NUM_PLAYER_LOGICS; ++i)
        stamps.emplace_back(Logic(static_cast<ePlayerLogicSlot>(i)).GetResetStamp(), ids[i]);
    std::sort(stamps.begin(), stamps.end());
    for (const auto& s : stamps) resetIds.push_back(s.second);
    EXPECT_EQ(resetIds, (std::vector<int32_t>{7, 6, 15, 5, 8, 9, 10, 11, 19, 12, 14, 16, 18, 17, 3, 4}));
}

// Who drives a local player: the first logic in the fixed order that answers, its id on the command;
// with none, the on-foot logic or (with its switch) the automated player, never both.
TEST_F(PlayerAI, LogicsAreAskedInTheirOrderAndTheFirstAnswerWins) {
    cPlayerActor& player = *Player(1);
    ClearScripts();
    // No middle logic answers: all asked in order, then the on-foot logic takes the frame.
    std::vector<int32_t> before = Counts();
    mAI.RunLogics(player);
    std::vector<int32_t> expected = MIDDLE_IDS;
    expected.push_back(7);
    EXPECT_EQ(AskedIds(before), expected);
    EXPECT_EQ(mAI.GetCommand(1)->mLogicId, 7);
    EXPECT_EQ(mAI.GetOnFootLogic()->GetPreStepCount(), 1);

    for (size_t winner = 0; winner < MIDDLE_IDS.size(); ++winner) {
        ScriptAll(false);
        for (int32_t i = 0; i < NUM_PLAYER_LOGICS; ++i)
            if (Logic(static_cast<ePlayerLogicSlot>(i)).GetId() == MIDDLE_IDS[winner])
                Logic(static_cast<ePlayerLogicSlot>(i)).Script(true, GOAL_RUN);
        tActorCommand& command = const_cast<tActorCommand&>(*mAI.GetCommand(1));
        command.Reset();
        before = Counts();
        mAI.RunLogics(player);
        EXPECT_EQ(AskedIds(before), std::vector<int32_t>(MIDDLE_IDS.begin(), MIDDLE_IDS.begin() + winner + 1))
            << MIDDLE_IDS[winner];
        EXPECT_EQ(command.mLogicId, MIDDLE_IDS[winner]);
        EXPECT_EQ(command.mType, GOAL_RUN);
    }
}

TEST_F(PlayerAI, TheLastAndFirstLogicsFollowTheirSwitches) {
    struct tCase {
        bool mAutomated;
        bool mSoak;
        int32_t mMiniGameKind;
        int32_t mFirstAsked;
        int32_t mLastAsked;
    } cases[] = {
        {false, false, 3, 10, 7},  // the plain frame: on foot last
        {true, false, -1, 10, 3},  // the automated player instead of on foot
        {false, true, 3, 4, 7},    // the game-show player first with a game-show minigame
        {false, true, 2, 10, 7},   // another minigame kind: not asked first
        {true, true, -1, 10, 3},
    };
    ClearScripts();
    for (const tCase& c : cases) {
        gAutomatedPlayerEnabled = c.mAutomated;
        gConfig.enable_kxr_soak_test = c.mSoak ? 1 : 0;
        mAI.mMiniGameKind = c.mMiniGameKind;
        const std::vector<int32_t> before = Counts();
        mAI.RunLogics(*Player(0));
        const std::vector<int32_t> asked = AskedIds(before);
        ASSERT_FALSE(asked.empty());
        EXPECT_EQ(asked.front(), c.mFirstAsked) << c.mAutomated << c.mSoak << c.mMiniGameKind;
        EXPECT_EQ(asked.back(), c.mLastAsked) << c.mAutomated << c.mSoak << c.mMiniGameKind;
        const int32_t other = c.mLastAsked == 7 ? 3 : 7;
        EXPECT_EQ(std::count(asked.begin(), asked.end(), other), 0);
    }
    // The automated player plays the local hero only: another player keeps the on-foot logic.
    gAutomatedPlayerEnabled = true;
    gConfig.enable_kxr_soak_test = 0;
    const std::vector<int32_t> before = Counts();
    ASSERT_NE(Player(1)->GetPlayerIndex(), mWorld.Scene().GetLocalUserPlayer());
    mAI.RunLogics(*Player(1));
    const std::vector<int32_t> asked = AskedIds(before);
    ASSERT_FALSE(asked.empty());
    EXPECT_EQ(asked.back(), 7);
    EXPECT_EQ(std::count(asked.begin(), asked.end(), 3), 0);
    // Soak on without a game-show minigame: not asked first, but its own update still runs.
    gConfig.enable_kxr_soak_test = 1;
    mAI.mMiniGameKind = -1;
    const int32_t updates = Logic(PLAYER_LOGIC_GAME_SHOW).GetUpdateCount();
    mAI.Update(1.0f / 30.0f);
    EXPECT_EQ(Logic(PLAYER_LOGIC_GAME_SHOW).GetUpdateCount(), updates + 1);
    // The last case left the automated-player switch on: its update ran too.
    EXPECT_EQ(Logic(PLAYER_LOGIC_AUTOMATED).GetUpdateCount(), 1);
}

TEST_F(PlayerAI, ARemotePlayerRunsNoLogicAndReplaysItsRequestOrItsReplicatedState) {
    cPlayerActor& player = *Player(2);
    player.MarkRemote();
    const std::vector<int32_t> before = Counts();
    mAI.RunLogics(player);
    EXPECT_TRUE(AskedIds(before).empty());
    EXPECT_EQ(mAI.GetOnFootLogic()->GetPreStepCount(), 0);
    EXPECT_EQ(mAI.GetCommand(2)->mType, GOAL_REMOTE_ANIM);
    EXPECT_EQ(mAI.GetCommand(2)->mUpperBodyType, GOAL_REMOTE_ANIM);
    EXPECT_EQ(mAI.GetCommand(2)->mLogicId, 7);

    const_cast<tActorCommand*>(mAI.GetCommand(2))->Reset();
    player.GetStatusInfo().SetAnimRequest(300, nullptr, nullptr, 5, 1.0f, 2.0f, 3.0f, 0.5f, 0x2);
    mAI.RunLogics(player);
    EXPECT_EQ(mAI.GetCommand(2)->mType, GOAL_SCRIPT);
    EXPECT_EQ(mAI.GetCommand(2)->mScripted.mState, 300);
    EXPECT_EQ(mAI.GetCommand(2)->mScripted.mWord, 5);
    EXPECT_EQ(mAI.GetCommand(2)->mLogicId, 0);
}

// The frame's pass over the four players: each playing player gets exactly its logic's command in its
// goal block; an inactive player, every player in an exclusive cinematic and an actor without a
// player index of its own get none.
TEST_F(PlayerAI, TheFrameHandsOneCommandToEachPlayingPlayer) {
    ScriptAll(false);
    Logic(PLAYER_LOGIC_VEHICLE).Script(true, GOAL_VEHICLE);
    Player(3)->SetInactive(true);
    mAI.Update(1.0f / 30.0f);
    for (int32_t i = 0; i < 3; ++i) {
        EXPECT_EQ(mAI.GetCommand(i)->mLogicId, 5) << i;
        EXPECT_EQ(GetActorComponents(Player(i))->mRequestedGoal, GOAL_VEHICLE) << i;
        EXPECT_EQ(GetActorComponents(Player(i))->mRequestedUpperBodyGoal, GOAL_CLEARUPPERBODY) << i;
    }
    EXPECT_EQ(mAI.GetCommand(3)->mLogicId, 0);
    EXPECT_EQ(GetActorComponents(Player(3))->mRequestedGoal, GOAL_NONE);

    // An exclusive cinematic: no logic, no hand-over; the local steps go on.
    Logic(PLAYER_LOGIC_VEHICLE).Script(true, GOAL_JUMP);
    mAI.mExclusiveCinematic = true;
    const std::vector<int32_t> before = Counts();
    mAI.Update(1.0f / 30.0f);
    EXPECT_TRUE(AskedIds(before).empty());
    EXPECT_EQ(GetActorComponents(Player(0))->mRequestedGoal, GOAL_VEHICLE);
    mAI.mExclusiveCinematic = false;

    // An actor whose index lies outside 0 to 3 is skipped, and logged only once.
    Player(0)->ResetForPlayer(cPlayerActor::CONSTRUCTING_PLAYER_INDEX);
    Player(0)->SetInactive(false);
    const uint8_t final = gFinal;
    gFinal = 0;
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    mAI.Update(1.0f / 30.0f);
    mAI.Update(1.0f / 30.0f);
    const std::string out = testing::internal::GetCapturedStdout();
    const std::string err = testing::internal::GetCapturedStderr();
    gFinal = final;
    EXPECT_EQ(mAI.GetSkippedActorCount(), 2);
    // The log may go to either stream; in each it says it once.
    auto count = [](const std::string& log) {
        size_t lines = 0;
        for (size_t at = log.find("[PlayerAI]"); at != std::string::npos; at = log.find("[PlayerAI]", at + 1)) ++lines;
        return lines;
    };
    EXPECT_LE(count(out), 1u);
    EXPECT_LE(count(err), 1u);
    EXPECT_GE(count(out) + count(err), 1u);
    // The reset left its goal block empty, and no command reached it.
    EXPECT_EQ(GetActorComponents(Player(0))->mRequestedGoal, GOAL_NONE);
    EXPECT_EQ(GetActorComponents(Player(1))->mRequestedGoal, GOAL_JUMP);
}

// Which goals the player side hands over as primary goals: the goal table's player set, checked
// against the list of goals that pass and those that never do.
TEST_F(PlayerAI, OnlyThePlayersGoalsPassAsPrimaryCommands) {
    const int32_t passing[] = {1,  2,  3,  5,  6,  7,  8,  10, 11, 13, 14, 15, 16, 17, 18, 19, 22, 23, 24, 25,
                               26, 27, 28, 29, 30, 36, 38, 39, 41, 43, 44, 45, 46, 47, 48, 49, 50, 51};
    const int32_t never[] = {4, 9, 12, 20, 21, 31, 32, 33, 34, 35, 37, 40, 42};
    ScriptAll(false);
    cActorComponents& goals = *GetActorComponents(Player(0));
    auto handOver = [&](int32_t goal) {
        Logic(PLAYER_LOGIC_KC_MINIGAME).Script(true, goal);
        goals.mRequestedGoal = GOAL_NONE;
        mAI.Update(1.0f / 30.0f);
        return goals.mRequestedGoal;
    };
    for (int32_t goal : passing) EXPECT_EQ(handOver(goal), goal) << goal;
    for (int32_t goal : never) EXPECT_EQ(handOver(goal), GOAL_NONE) << goal;
}

TEST_F(PlayerAI, LevelReadyActivatesTheFourPlayers) {
    Actors().ResetActors();
    mAI.OnLevelReady();
    for (int32_t i = 0; i < cPlayerAI::NUM_PLAYERS; ++i) {
        EXPECT_EQ(Player(i)->mRole, ROLE_PLAYER) << i;
        EXPECT_EQ(Player(i)->GetPlayerIndex(), i);
    }
}

// Of the four activated slots only the local user's player plays; the others are neither simulated nor
// drawn, whichever slot the local user holds.
TEST_F(PlayerAI, LevelReadyLetsOnlyTheLocalUsersPlayerPlay) {
    for (int32_t local : {0, 2}) {
        Actors().ResetActors();
        mWorld.Scene().SetLocalUserPlayer(local);
        mAI.OnLevelReady();
        for (int32_t i = 0; i < cPlayerAI::NUM_PLAYERS; ++i) {
            EXPECT_EQ(Player(i)->IsActive(), i == local) << "local " << local << ", slot " << i;
        }
    }
    mWorld.Scene().SetLocalUserPlayer(0);
}

TEST_F(PlayerAI, ThePrePhysicsStepKeepsEachLocalPlayersChosenAction) {
    mAI.mSkillMove = 9;
    mAI.PrePhysicsUpdate(1.0f / 30.0f);
    mAI.mSkillMove = tPlayerActionMemory::NO_ACTION;
    mAI.PrePhysicsUpdate(1.0f / 30.0f);
    for (int32_t i = 0; i < cPlayerAI::NUM_PLAYERS; ++i) EXPECT_EQ(mAI.GetActionMemory(i).mLastAction, 9) << i;
}

TEST_F(PlayerAI, HostStatusTextAdvancesTwoLines) {
    gConfig.online_display_host_status = 1;
    const uint8_t final = gFinal;
    gFinal = 0;
    tDebugTextCursor cursor;
    mAI.DebugText(0, &cursor, 0.5f);
    EXPECT_FLOAT_EQ(cursor.mY, 1.0f);
    // Silenced logging says nothing.
    gFinal = 1;
    mAI.DebugText(0, &cursor, 0.5f);
    EXPECT_FLOAT_EQ(cursor.mY, 1.0f);
    gFinal = final;
}

TEST(PlayerAIHelpers, WatchPropPlacementAndGroundMaterials) {
    // Heading 0 looks along +z.
    tWatchPropPlacement at = PlaceWatchPropFor(COORD3(1.0f, 2.0f, 3.0f), 0.0f, COORD3(0.0f, 0.0f, 0.0f), false);
    EXPECT_FLOAT_EQ(at.mPosition.x, 1.0f);
    EXPECT_FLOAT_EQ(at.mPosition.y, 3.0f);
    EXPECT_FLOAT_EQ(at.mPosition.z, 3.457206f);
    EXPECT_FLOAT_EQ(at.mHeading, PI);
    EXPECT_TRUE(at.mMoves);
    EXPECT_FALSE(PlaceWatchPropFor(COORD3(1.0f, 2.0f, 3.0f), 0.0f, COORD3(1.005f, 3.0f, 3.457206f), false).mMoves);
    EXPECT_TRUE(PlaceWatchPropFor(COORD3(1.0f, 2.0f, 3.0f), 0.0f, COORD3(1.005f, 3.0f, 3.457206f), true).mMoves);
    EXPECT_TRUE(PlaceWatchPropFor(COORD3(1.0f, 2.0f, 3.0f), 0.0f, COORD3(1.02f, 3.0f, 3.457206f), false).mMoves);

    EXPECT_STREQ(GroundMaterialName(0), "Generic");
    EXPECT_STREQ(GroundMaterialName(32), "BankMachine");
    EXPECT_STREQ(GroundMaterialName(33), "");
    EXPECT_STREQ(GroundMaterialAlias(33), "Cement");
}

TEST(PlayerAIHelpers, ZombieBonesComeFromTheZombieColumn) {
    const struct {
        int32_t mId;
        int32_t mBone;
    } cases[] = {{0, 1}, {2, 3}, {8, 15}, {38, 16}, {14, 22}, {15, 22}, {22, 29}, {23, 4}, {28, 9},
                 {33, -1}, {37, -1}, {39, -1}, {51, -1}, {60, -1}, {-1, -1}, {61, -1}};
    for (const auto& c : cases) EXPECT_EQ(GetZombieBoneIndex(c.mId), c.mBone) << c.mId;
    EXPECT_EQ(GetZombieBoneIndex(ParseBoneName("BONE_HEAD")), 15);
    EXPECT_EQ(GetZombieBoneIndex(ParseBoneName("BONE_JAW")), 16);
    EXPECT_EQ(GetZombieBoneIndex(ParseBoneName("BONE_PROP_CHEST")), -1);
}

// The run-with-prop time: raised in states 650, 651 and 726, reset by one frame outside; the limit is
// strictly above 4.0 s for an NPC and 2.5 s for a player.
TEST_F(PlayerAI, LongInTheRunWithPropStates) {
    cHumanStatusInfo& status = Player(0)->GetStatusInfo();
    cAnimStateController* main = Player(0)->GetAnimController(cGameActor::MAIN_ANIM_CONTROLLER);
    ASSERT_NE(main, nullptr);
    main->mCurrentState = 651;
    for (int32_t i = 0; i < 3; ++i) status.Update(1.0f);
    EXPECT_FLOAT_EQ(status.mTimeInAnimStateSet650, 3.0f);
    EXPECT_TRUE(status.IsLongInAnimStateSet650());
    main->mCurrentState = 62;
    status.Update(1.0f);
    EXPECT_FALSE(status.IsLongInAnimStateSet650());
    EXPECT_FLOAT_EQ(status.mTimeInAnimStateSet650, 0.0f);
    const struct {
        float mTime;
        bool mLong;
    } players[] = {{2.5f, false}, {2.6f, true}, {4.0f, true}};
    for (const auto& c : players) {
        status.mTimeInAnimStateSet650 = c.mTime;
        EXPECT_EQ(status.IsLongInAnimStateSet650(), c.mLong) << c.mTime;
    }
}

// The request record through the handlers' seam: the state, object, position and heading as given,
// one byte per flag bit 0 to 6 and 9, other bits ignored, a pending request overwritten.
TEST_F(PlayerAI, TheHandlersSeamStoresTheAnimationRequest) {
    cGameHandlerServices services;
    cHumanStatusInfo& status = Player(0)->GetStatusInfo();
    services.SetAnimRequest(Player(0), 120, nullptr, COORD3(1.0f, 2.0f, 3.0f), 0.25f, 0x7F);
    const struct {
        int32_t mFlags;
        int32_t mSetBytes;
        bool mBit9;
    } cases[] = {{0x200, 1, true}, {0x180, 0, false}, {0x1, 1, false}, {0x27F, 8, true}};
    for (const auto& c : cases) {
        services.SetAnimRequest(Player(0), 300, nullptr, COORD3(4.0f, 5.0f, 6.0f), 1.5f, c.mFlags);
        const cAnimRequest& request = status.mAnimRequest;
        EXPECT_EQ(request.mState, 300);
        EXPECT_FLOAT_EQ(request.mPosition.z, 6.0f);
        EXPECT_FLOAT_EQ(request.mHeading, 1.5f);
        int32_t set = request.mFlag;
        for (uint8_t byte : request.mFlags) set += byte;
        EXPECT_EQ(set, c.mSetBytes) << std::hex << c.mFlags;
        EXPECT_EQ(request.mFlags[6] != 0, c.mBit9) << std::hex << c.mFlags;
    }
}

// The game-show player is asked only while the minigame manager runs the game-show kind.
TEST_F(PlayerAI, TheMinigameKindIsTheMinigameManagersCurrentOne) {
    struct cKindAI : cPlayerAI {
        using cPlayerAI::cPlayerAI;
        using cPlayerAI::GetCurrentMiniGameKind;
    } ai(&mWorld.Scene());
    cMiniGameManager* minigames = mWorld.Scene().GetAIManager()->GetMiniGameManager();
    ASSERT_NE(minigames, nullptr);
    for (const auto& [current, kind] : {std::pair{cMiniGameManager::MINIGAME_NONE, -1}, std::pair{3, 3}, std::pair{5, 5}}) {
        minigames->SetCurrentMiniGame(current);
        EXPECT_EQ(ai.GetCurrentMiniGameKind(), kind) << current;
    }
    minigames->SetCurrentMiniGame(cMiniGameManager::MINIGAME_NONE);
}

TEST_F(PlayerAI, APlayerBoundObjectFindsItsPlayersPositionOnlyForAPlayerOfTheScene) {
    Player(2)->SetPosition(COORD3(3.0f, 1.0f, -4.0f));
    COORD3 at(9.0f, 9.0f, 9.0f);
    ASSERT_TRUE(GetPlayerPositionOfIndex(mWorld.Scene(), tPlayerBoundObject{2}, at));
    EXPECT_EQ(at.x, 3.0f);
    EXPECT_EQ(at.z, -4.0f);
    for (int32_t outside : {-1, 4, 99}) {
        at = COORD3(9.0f, 9.0f, 9.0f);
        EXPECT_FALSE(GetPlayerPositionOfIndex(mWorld.Scene(), tPlayerBoundObject{outside}, at)) << outside;
        EXPECT_EQ(at.x, 9.0f);
    }
}
