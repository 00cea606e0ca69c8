// The screens' teardown rows: what each layout leaves behind as it goes, in order, through a recording world.
#include "source/common/fe/feteardown.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "library/frontendlib/common/fescreen.h"
#include "library/systemlib/common/hash.h"
#include "source/common/fe/fescreen.h"
#include "source/common/fe/feservices.h"
#include "source/common/fe/gameoptions.h"

namespace {

// Checks what a layout leaves behind when it is torn down, by putting a recorder in place of the
// front end's services world and comparing the calls it writes down as text. The fixture installs
// the recorder and creates the options record before a test body runs. The tests then reach a row
// either directly through RunTeardown or through the factory's DestroyScreen. Lists are compared
// whole, so a missing, extra or reordered step fails. Steps pile up for as long as the fixture
// lives, so a test that runs several rows has to clear them between runs.
class cTeardownRecorder : public cFEServicesWorld {
public:
    void PostAudioEvent(const char* name) override { mSteps.push_back(std::string("cue ") + name); }
    void SetControllerState(int32_t state) override { mSteps.push_back("controller " + std::to_string(state)); }
    void RequestTutorial(int32_t id) override { mSteps.push_back("tutorial " + std::to_string(id)); }
    void DeferViewportResume(const char* name) override { mSteps.push_back(std::string("resume ") + name); }
    void SuspendRumble() override { mSteps.push_back("rumble off"); }
    void StopScoreboardMovie() override { mSteps.push_back("movie stop"); }
    void MarkLockerRoomLeft() override { mSteps.push_back("locker room left"); }
    void ClearProfileGameShowFlag() override { mSteps.push_back("game-show flag"); }
    void ForgetMapTarget() override { mSteps.push_back("map target"); }
    void StoreMapPage(int32_t page) override { mSteps.push_back("map page " + std::to_string(page)); }
    void ReleaseControllerOverride(const char* name) override { mSteps.push_back(std::string("release ") + name); }
    void ReleaseLeaderboardRead() override { mSteps.push_back("leaderboard read"); }
    std::vector<std::string> mSteps;
};

class FETeardown : public ::testing::Test {
protected:
    void SetUp() override {
        feservices::SetWorld(&mWorld);
        mOptions = cGameOptions::Create();
    }
    void TearDown() override {
        cGameOptions::Destroy();
        // The world pointer refers to a member of this fixture, so it is withdrawn here, before
        // the fixture object is destroyed.
        feservices::SetWorld(nullptr);
    }
    cTeardownRecorder mWorld;
    cGameOptions* mOptions = nullptr;
};

using tSteps = std::vector<std::string>;

TEST_F(FETeardown, EachLayoutsRowLeavesItsCuesResumesAndReleasesInOrder) {
    struct tCase {
        const char* mLayout;
        tFETeardownState mState;
        uint8_t mVibration;
        tSteps mSteps;
    };
    // Leaving map_all for WatchHud keeps the map target: its list has no "map target" step and
    // stores page 2, where the default state forgets the target and stores page 0.
    tFETeardownState toWatch;
    toWatch.mLeavingFor = HashName("WatchHud");
    toWatch.mPage = 2;
    // Bike_parts gives the controller state back only under this flag, and does so before its
    // resume; hud_bikeparts does it with the default state.
    tFETeardownState paused;
    paused.mPausedGame = true;
    // The flag changes which tutorial hud_combo_card asks for, 14 in place of 2; the exit cue
    // stays first either way.
    tFETeardownState afterCombo;
    afterCombo.mAfterCombo = true;
    const tCase cases[] = {
        {"OnLockerRoom", {}, 1, {"cue LockerRoomScreenExit", "locker room left", "movie stop", "game-show flag"}},
        {"Notebook", {}, 1, {"resume NotebookScreen"}},
        {"map_all", {}, 1, {"map target", "map page 0", "cue MapScreenExit", "resume MAP", "release MAP"}},
        {"map_all", toWatch, 1, {"map page 2", "cue MapScreenExit", "resume MAP", "release MAP"}},
        {"game_end", {}, 1, {"resume gameend"}},
        {"hud_combo_card", {}, 1, {"cue HudComboCardExit", "tutorial 2"}},
        {"hud_combo_card", afterCombo, 1, {"cue HudComboCardExit", "tutorial 14"}},
        {"hud_comboroomkey", {}, 1, {"tutorial 13", "controller 1", "resume ComboRoomKeyHud"}},
        {"hud_bikeparts", {}, 1, {"controller 1", "resume BikePartsHud"}},
        {"Bike_parts", {}, 1, {"resume BikeParts"}},
        {"Bike_parts", paused, 1, {"controller 1", "resume BikeParts"}},
        {"GSSplash", {}, 1, {"cue SplashScreenExit"}},
        {"OnLeaderBoard", {}, 1, {"leaderboard read"}},
        {"IGPause", {}, 1, {"resume PauseMenu"}},
        {"IGPause", {}, 0, {"resume PauseMenu", "rumble off"}},
    };
    for (const tCase& c : cases) {
        SCOPED_TRACE(c.mLayout);
        // Without this the second row would be compared with the locker room's four steps as well
        // as its own.
        mWorld.mSteps.clear();
        // Only the two IGPause rows differ by this value alone: 0 adds "rumble off" after the
        // resume.
        mOptions->mVibration = c.mVibration;
        EXPECT_TRUE(feteardown::RunTeardown(HashName(c.mLayout), c.mState));
        EXPECT_EQ(mWorld.mSteps, c.mSteps);
    }
}

// Screens whose class tears itself down, and layouts of no row, get nothing from the table.
TEST_F(FETeardown, ALayoutWithoutARowLeavesNothing) {
    for (const char* layout : {"IGOverlay", "hud_messages", "hud_watch", "video_slots", "pausemenu", ""}) {
        SCOPED_TRACE(layout);
        EXPECT_FALSE(feteardown::RunTeardown(HashName(layout), {}));
    }
    // Nothing clears the recorder between the names, so this one check covers the whole loop.
    EXPECT_TRUE(mWorld.mSteps.empty());
}

// The factory's destruction of a layout's screen is where its row runs.
TEST_F(FETeardown, DestroyingALayoutsScreenRunsItsRow) {
    cFEScreenFactory::tTestHooks hooks;
    // The same text answers whatever name is asked for, and as a string literal it stays valid
    // after the hook returns.
    hooks.mLayoutText = [](const char*) -> const char* {
        return "cFEScreen hud_comboroomkey { cFEShape Backing { W = 1.0 H = 1.0 } }";
    };
    cFEScreenFactory::SetTestHooks(hooks);
    cFEScreen* screen = cFEScreenFactory::CreateScreen("hud_comboroomkey.txt");
    ASSERT_NE(screen, nullptr);
    EXPECT_TRUE(mWorld.mSteps.empty()) << "nothing runs while the screen is up";
    cFEScreenFactory::DestroyScreen(screen);
    cFEScreenFactory::SetTestHooks({});
    EXPECT_EQ(mWorld.mSteps, (tSteps{"tutorial 13", "controller 1", "resume ComboRoomKeyHud"}));
}

}  // namespace
