// The microgame goal's table of states by kind and stage, the knocked-out gate hacker, the slot
// machine's playing state and the boss minigame's closing stages.
#include <gtest/gtest.h>

#include "source/common/assets/gameactors/actorcomponents.h"
#include "source/common/assets/gameactors/goals/microgamegoal.h"
#include "source/common/assets/gameactors/humanactor.h"
#include "source/common/assets/gameactors/tests/animstatefixture.h"

namespace {

using cPlayer = tMainStateRecorder<cPlayerActor>;

// In the expected columns -1 means nothing was recorded. Kind 9, stage 1 forces 177 from state 62,
// but with 177 already current the same cell is requested instead. Kind 5, stage 3 shows a forced
// 62 from state 164.
TEST(MicrogameGoal, TheTableForcesFlaggedStatesOnlyWhenNotCurrentAndRequestsTheRest) {
    struct tCase {
        int32_t mKind, mStage, mCurrent;
        int32_t mForced, mRequested;
    };
    const tCase cases[] = {
        {9, 0, 62, 176, -1},   {9, 1, 62, 177, -1},   {9, 2, 62, 178, -1}, {9, 3, 62, 175, -1},
        {9, 4, 62, 177, -1},   {9, 1, 177, -1, 177},  // already current: requested
        {0, 3, 300, -1, 62},   {1, 3, 62, -1, 58},    {1, 4, 62, -1, 59},  {5, 3, 164, 62, -1},
        {7, 4, 62, -1, 450},   {12, 2, 62, 628, -1},  {13, 1, 62, -1, 456}, {14, 3, 62, 302, -1},
        {15, 0, 62, 55, -1},
        // Words from the prop outside the table play nothing.
        {16, 0, 62, -1, -1},   {-1, 0, 62, -1, -1},   {3, 5, 62, -1, -1},  {3, -1, 62, -1, -1},
    };
    for (const tCase& c : cases) {
        // A new player per row keeps a state recorded by one case out of the next.
        cPlayer player(nullptr, 0, 1);
        PutInAnimState(player, c.mCurrent);
        cMicrogameGoal& goal = *player.GetComponents()->GetMicrogameGoal();
        goal.Play(c.mKind, c.mStage, false);
        EXPECT_EQ(player.mForced, c.mForced) << c.mKind << "/" << c.mStage;
        EXPECT_EQ(player.mRequested, c.mRequested) << c.mKind << "/" << c.mStage;
    }
}

// Kind 5 at stage 0 requests 164, and 383 replaces it when the connected flag is set and health is
// 0 or below. Health 1, or no connection, keeps 164. Kind 9 requests nothing even at health 0,
// since its stage 0 state is forced, as the table above shows.
TEST(MicrogameGoal, AConnectedGateHackerWithoutHealthIsKnockedOut) {
    struct tCase {
        int32_t mKind;
        bool mConnected;
        float mHealth;
        int32_t mRequested;
    };
    const tCase cases[] = {{5, true, 0.0f, 383},   {5, true, -1.0f, 383}, {5, true, 1.0f, 164},
                           {5, false, 0.0f, 164},  {9, true, 0.0f, -1}};
    for (const tCase& c : cases) {
        cPlayer player(nullptr, 0, 1);
        player.GetStatusInfo().SetHealth(c.mHealth);
        player.GetComponents()->GetMicrogameGoal()->Play(c.mKind, 0, c.mConnected);
        EXPECT_EQ(player.mRequested, c.mRequested) << c.mKind << c.mConnected << c.mHealth;
    }
}

// The recorder is cleared between steps, so the second 700 must come from the second Enter. Update
// stays silent while 700 is current and requests it, without Enter, once the player is in 62.
TEST(SlotMachineGoal, EnteringForcesThePlayingStateAndUpdatesAskForItWhenLost) {
    cPlayer player(nullptr, 0, 1);
    cSlotMachineGoal& goal = *player.GetComponents()->GetSlotMachineGoal();
    goal.Enter();
    EXPECT_EQ(player.mForced, 700);
    player.Clear();
    goal.Enter();  // re-entering forces it again
    EXPECT_EQ(player.mForced, 700);
    player.Clear();
    PutInAnimState(player, 700);
    goal.Update();
    EXPECT_EQ(player.mRequested, -1);
    PutInAnimState(player, 62);
    goal.Update();
    EXPECT_EQ(player.mRequested, 700);
}

// Stages 0 to 5 surround the two that act, so 2 and 5 prove both edges of the range. The stage is
// written straight into the parameters and Update alone reacts to it.
TEST(BossMinigameGoal, StagesThreeAndFourThrowThePlayerUp) {
    for (int32_t stage = 0; stage <= 5; ++stage) {
        cPlayer player(nullptr, 0, 1);
        cBossMinigameGoal& goal = *player.GetComponents()->GetBossMinigameGoal();
        goal.mParams.mStage = stage;
        goal.Update();
        EXPECT_EQ(player.mRequested, stage == 3 || stage == 4 ? 173 : -1) << stage;
    }
}

}  // namespace
