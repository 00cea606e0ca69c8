// The pause menu opened and left by the player's own pause key in play, and game over reached by the
// hits that bring the player down.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "source/pc/core/tests/processharness.h"

namespace {

// The lines in the order given, each after the one before; the first one missing or out of order.
std::string FirstOutOfOrder(const std::string& output, size_t from, const std::vector<std::string>& lines) {
    for (const std::string& line : lines) {
        const size_t found = output.find(line, from);
        if (found == std::string::npos) return line;
        from = found;
    }
    return "";
}

class PauseKeyboardPlayTest : public KeyboardPlayTest {
protected:
    // The key, once a moment, until the line shows after the log's offset: the first press after a
    // screen change may fall in the frames that screen swallows.
    bool TapUntil(const cHarnessRun& run, const std::string& key, const std::string& line, size_t from) const {
        for (;;) {
            if (run.Log().find(line, from) != std::string::npos) return true;
            if (!run.Running()) return false;
            mDisplay->Tap(key);
            for (int32_t waits = 0; waits < 100 && run.Running(); ++waits) {
                if (run.Log().find(line, from) != std::string::npos) return true;
                std::this_thread::sleep_for(std::chrono::milliseconds(20));
            }
        }
    }
};

// Escape in play is the player's pause button: the menu opens over the suspended game once the menu's
// negotiation is agreed, the partner's wait notice the request raised gone before it; Escape again, the
// menu's back, resumes from its list (Return would choose the focused entry).
TEST_F(PauseKeyboardPlayTest, EscapeInPlayOpensThePauseMenuOverTheSuspendedGame) {
    UseOwnGameFolder("display_fe_screen_info = true\n");
    cHarnessRun run(*this, 200000, cHarnessRun::eEnd::AtFinish, Environment(), "", false);
    ASSERT_TRUE(EnterPlay(run) && run.AwaitLog("[FE] Screen info: IGOverlay (20)") && run.AwaitLog(LEVEL_READY_LINE))
        << run.Log();
    const size_t play = run.Log().size();
    ASSERT_TRUE(TapUntil(run, "Escape", "[FE] Screen info: IGPause (32)", play)) << run.Log();
    const size_t paused = run.Log().size();
    const bool resumed = TapUntil(run, "Escape", "[FE] IGPause closed\n", paused) &&
                         run.AwaitLog("[FE] Screen info: IGOverlay (20)", 2);
    EXPECT_EQ(run.Finish(), 0);
    const std::string& output = run.Output();
    EXPECT_TRUE(resumed) << output;
    const std::string missing =
        FirstOutOfOrder(output, play,
                        {"[FE] Dialog Waiting for your partner shown",
                         "[FE] Full-screen menu agreed by 1 of 1 players: committed for player 0\n",
                         "SUSPEND VIEWPORTS called by PauseMenu", "[FE] IGPause entered in mode 6\n",
                         "[FE] Dialog Waiting for your partner closed", "[FE] Screen info: IGPause (32)",
                         "[FE] IGPause asks to resume\n", "[FE] IGPause closed\n",
                         "RESUME VIEWPORTS called by PauseMenu"});
    EXPECT_EQ(missing, "") << "\"" << missing << "\" is missing or out of order\n" << output;
    // The test interpreter opened and closed nothing: the keys did.
    EXPECT_EQ(output.find("CustomAction ShowPauseMenu"), std::string::npos) << output;
    EXPECT_EQ(output.find("ButtonPress"), std::string::npos) << output;
}

class HitsProcessTest : public ProcessTest {};

// A zombie's hits ("hurtplayer": the zombie-hit event its attack sends) take the player's health until
// he is down; the player-down reaction then shows the game-over screen over the game.
TEST_F(HitsProcessTest, HitsThatBringThePlayerDownShowTheGameOverScreen) {
    UseOwnGameFolder("display_fe_screen_info = true\n");
    cHarnessRun run(*this, 30000);
    std::string replies;
    bool ok = run.AwaitLog(LEVEL_RESTART_LINE) && run.AwaitLog("[FLOW] Entering FEFlow") && run.Connect() &&
              run.Send("connect\nchangeflow cFEToGameFlow\n") && run.AwaitLog("[FLOW] Entering GameplayFlow") &&
              run.AwaitLog("[FE] Screen info: IGOverlay (20)") && run.AwaitLog(LEVEL_READY_LINE);
    ASSERT_TRUE(ok) << run.Log();
    const size_t play = run.Log().size();
    // The hitting zombie is the first one updating near the player, once there is one.
    float x = 0.0f, z = 0.0f;
    bool zombie = false;
    for (int32_t tries = 0; tries < 500 && run.Running() && !(zombie = FirstZombieAt(run, replies, &x, &z)); ++tries)
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    ASSERT_TRUE(zombie) << "no zombie updates near the player\n" << run.Log();
    replies.clear();
    // Hits of a quarter of a full health, until the reply says he is dead: a few are enough.
    std::vector<float> hurt;
    float firstHealth = -1.0f;
    int32_t hits = 0;
    for (; hits < 20 && run.Running(); ++hits) {
        ASSERT_TRUE(run.AskValues(true, replies, "hurtplayer 0 25\n", "playerhurt:", hurt) && hurt.size() >= 3)
            << run.Log();
        if (firstHealth < 0.0f) firstHealth = hurt[0];
        if (hurt[2] != 0.0f) break;
    }
    ASSERT_LT(hits, 20) << "twenty hits did not bring him down\n" << run.Log();
    EXPECT_GT(hits, 0) << "the first hit alone brought him down";
    ok = run.AwaitLog("[FE] cFEIGAutoSave entered in mode 2\n") && run.AwaitLog("[FE] Screen info: IGGameOver (34)");
    EXPECT_EQ(run.Finish(), 0);
    const std::string& output = run.Output();
    ASSERT_TRUE(ok) << output;
    const std::string missing =
        FirstOutOfOrder(output, play,
                        {"[CONTROLLER] Controller state is now 4\n", "SUSPEND VIEWPORTS called by cFEIGAutoSave",
                         "[FE] In-game menu cue GameOverMenuActivate\n", "[FE] cFEIGAutoSave entered in mode 2\n",
                         "[FE] Shows screen IGGameOver (layout iggameover.txt)"});
    EXPECT_EQ(missing, "") << "\"" << missing << "\" is missing or out of order\n" << output;
    EXPECT_EQ(output.find("GameEvent 6"), std::string::npos) << output;
}

}  // namespace
