// The press-start screen's controller claim, with and without a keyboard, and the title menu's start of
// a story game with the claimed controller.
#include <gtest/gtest.h>

#include "source/common/core/controller.h"
#include "source/common/core/controlmapdata.h"
#include "source/common/core/tests/testinputdevice.h"
#include "source/common/fe/fegamedata.h"
#include "source/common/fe/fesystem.h"
#include "source/common/fe/screen/custom/mainmenu/femmmainmenu.h"
#include "source/common/storage/gamedata.h"

namespace {

constexpr int32_t PAD_SLOT = 0;
constexpr int32_t KEYBOARD_SLOT = 4;

class MainMenuScreens : public ::testing::Test {
protected:
    void SetUp() override {
        cController::ResetStaticState();
        cGameData::Create();
        cFEMainMenuScreens::Reset();
        cFESystem::SwitchScreenSet(cFESystem::SCREEN_SET_IN_GAME);
    }
    void TearDown() override {
        for (int32_t slot : {PAD_SLOT, KEYBOARD_SLOT}) cController::SetDeviceInSlot(slot, nullptr);
        cController::ResetStaticState();
        cFEMainMenuScreens::Reset();
        cFESystem::SwitchScreenSet(cFESystem::SCREEN_SET_IN_GAME);
        cGameData::Destroy();
    }
    void Plug(int32_t slot, cTestInputDevice& device) {
        cController::SetDeviceInSlot(slot, &device);
        cController::LoadControlMap(slot, slot == KEYBOARD_SLOT
                                              ? "COMMAND_FRONTEND_START_BUTTON( KEY_ENTER, pressed, NONE, none, none)"
                                              : "COMMAND_FRONTEND_START_BUTTON( BUTTON_START, pressed, NONE, none, none)");
        device.Frame();
    }
    // Runs the screen's first frames, in which it swallows every input.
    template <typename tScreen>
    static void PassInputLock(tScreen& screen) {
        for (int32_t i = 0; i < tScreen::INPUT_LOCK_FRAMES; ++i) screen.Update(1.0f / 60.0f);
    }
    static int32_t ControllerIndex() { return cGameData::Instance()->GetControllerIndex(); }
    cTestInputDevice mPad{DEVICE_KIND_PAD};
    cTestInputDevice mKeyboard{DEVICE_KIND_KEYBOARD_MOUSE};
};

TEST_F(MainMenuScreens, StartOnAPadClaimsTheKeyboardsSlotAndRedirectsThePadOntoIt) {
    Plug(PAD_SLOT, mPad);
    Plug(KEYBOARD_SLOT, mKeyboard);
    cFEMMPressStart screen;
    screen.Init();
    EXPECT_EQ(cFEGameData::GetActiveController(), cFEGameData::NO_CONTROLLER);
    // Swallowed while the screen has just opened.
    EXPECT_TRUE(screen.OnInput(FE_INPUT_START, PAD_SLOT));
    EXPECT_EQ(ControllerIndex(), cController::NO_SLOT);
    PassInputLock(screen);

    EXPECT_FALSE(screen.OnInput(20, PAD_SLOT)) << "only accept, start and a click advance";
    EXPECT_TRUE(screen.OnInput(FE_INPUT_START, PAD_SLOT));
    EXPECT_EQ(cFEGameData::GetActiveController(), KEYBOARD_SLOT);
    EXPECT_EQ(ControllerIndex(), KEYBOARD_SLOT);
    EXPECT_EQ(cController::GetRedirect(KEYBOARD_SLOT), PAD_SLOT);
    EXPECT_FALSE(cController::IsKeyboardMouseMode()) << "a pad pressed start";
    // The profile check ends at once and the screen goes to the title menu.
    screen.Update(1.0f / 60.0f);
    EXPECT_EQ(cFEMainMenuScreens::GetPendingScreen(), cFEMMMainMenu::SCREEN_ID);

    // The keyboard itself pressing start takes its own slot back.
    screen.Init();
    PassInputLock(screen);
    EXPECT_TRUE(screen.OnInput(FE_INPUT_ACCEPT, KEYBOARD_SLOT));
    EXPECT_EQ(ControllerIndex(), KEYBOARD_SLOT);
    EXPECT_EQ(cController::GetRedirect(KEYBOARD_SLOT), cController::NO_SLOT);
    EXPECT_TRUE(cController::IsKeyboardMouseMode()) << "the keyboard pressed start";
}

TEST_F(MainMenuScreens, WithoutAKeyboardThePadThatPressedStartIsClaimed) {
    Plug(PAD_SLOT, mPad);
    cFEMMPressStart screen;
    screen.Init();
    PassInputLock(screen);
    EXPECT_TRUE(screen.OnInput(FE_INPUT_POINTER_CLICK, PAD_SLOT));
    EXPECT_EQ(ControllerIndex(), PAD_SLOT);
    EXPECT_EQ(cFEGameData::GetActiveController(), PAD_SLOT);
}

TEST_F(MainMenuScreens, TheTitleMenuStartsAStoryGameOnlyWithAnActiveController) {
    cFEMMMainMenu title;
    title.Init();
    EXPECT_EQ(cController::GetState(), 4u) << "the front end's controller state";
    PassInputLock(title);
    // A slot without a device starts nothing.
    EXPECT_TRUE(title.OnInput(FE_INPUT_START, KEYBOARD_SLOT));
    EXPECT_FALSE(title.IsStarted());
    EXPECT_EQ(cFESystem::GetScreenSet(), cFESystem::SCREEN_SET_IN_GAME);

    Plug(KEYBOARD_SLOT, mKeyboard);
    EXPECT_TRUE(title.OnInput(FE_INPUT_START, KEYBOARD_SLOT));
    EXPECT_TRUE(title.IsStarted());
    EXPECT_EQ(ControllerIndex(), KEYBOARD_SLOT);
    EXPECT_EQ(cFESystem::GetScreenSet(), cFESystem::SCREEN_SET_FE_TO_GAME);
}

TEST_F(MainMenuScreens, AnIdleTitleMenuGoesBackToPressStart) {
    cFEMMMainMenu title;
    title.Init();
    PassInputLock(title);
    EXPECT_TRUE(title.Update(cFEMMMainMenu::IDLE_SECONDS - 1.0f));
    EXPECT_EQ(cFEMainMenuScreens::GetPendingScreen(), -1);
    title.OnInput(24, KEYBOARD_SLOT);  // input restarts the idle time
    EXPECT_TRUE(title.Update(cFEMMMainMenu::IDLE_SECONDS - 1.0f));
    EXPECT_FALSE(title.Update(2.0f));
    EXPECT_EQ(cFEMainMenuScreens::GetPendingScreen(), cFEMMPressStart::SCREEN_ID);
}

}  // namespace
