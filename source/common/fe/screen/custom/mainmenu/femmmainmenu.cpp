// The press-start screen's controller claim and the title menu's start of a story game.
#include "source/common/fe/screen/custom/mainmenu/femmmainmenu.h"

#include <cstring>

#include "library/audiolib/common/audioevent.h"
#include "library/systemlib/common/debug.h"
#include "source/common/ai/aimanager.h"
#include "source/common/assets/level.h"
#include "source/common/assets/levelnames.h"
#include "source/common/audio/audiomanager.h"
#include "source/common/core/controller.h"
#include "source/common/core/controlmap.h"
#include "source/common/core/controlmapdata.h"
#include "source/common/core/game.h"
#include "source/common/core/inputdevice.h"
#include "source/common/core/scene.h"
#include "source/common/fe/fegamedata.h"
#include "source/common/fe/fesoundplayer.h"
#include "source/common/fe/fesystem.h"
#include "source/common/fe/gameoptions.h"
#include "source/common/flow/flow.h"
#include "source/common/storage/gamedata.h"

namespace {

bool OnMainMenuLevel() {
    const cLevel* level = cLevel::Instance();
    return level != nullptr && level->GetLevelId() == LEVEL_MAIN_MENU;
}

// The device in the slot has the action pressed this frame by its own map, whatever the controller
// state: the front end reads its inputs itself.
bool DeviceGives(int32_t slot, int32_t action) {
    const cInputDevice* device = cController::GetDeviceInSlot(slot);
    const tControlMap* map = cController::GetControlMap(slot);
    if (device == nullptr || map == nullptr || device->GetConnectionState() == 0) return false;
    const tControlMapEntry* entry = map->Find(action);
    return entry != nullptr && cController::EvaluateEntry(*device, *entry);
}

// The front-end input code of the slot's device this frame, 0 for none.
int32_t InputCodeOf(int32_t slot) {
    if (DeviceGives(slot, COMMAND_FRONTEND_START_BUTTON)) return FE_INPUT_START;
    if (DeviceGives(slot, COMMAND_FRONTEND_A_BUTTON)) return FE_INPUT_ACCEPT;
    if (DeviceGives(slot, COMMAND_FRONTEND_ML_BUTTON)) return FE_INPUT_POINTER_CLICK;
    return 0;
}

bool AdvancesScreen(int32_t code) {
    return code == FE_INPUT_ACCEPT || code == FE_INPUT_START || code == FE_INPUT_POINTER_CLICK;
}

}  // namespace

// ---- Press-start ----

void cFEMMPressStart::Init() {
    mState = STATE_IDLE;
    cFEGameData::SetActiveController(cFEGameData::NO_CONTROLLER);
    cFEGameData::SetOptionsResetFlag(true);
    mOnMainMenuLevel = OnMainMenuLevel();
    mSignInRequested = false;
    mContinuePending = false;
    mInputLockFrames = INPUT_LOCK_FRAMES;
}

bool cFEMMPressStart::Update(float) {
    if (mInputLockFrames > 0) --mInputLockFrames;
    switch (mState) {
        case STATE_IDLE:
            if (mContinuePending) Proceed(cFEGameData::GetActiveController());
            break;
        case STATE_LOAD:
            // The boot-time profile check: without the front end's save dialogs there is nothing to wait
            // for, so it ends at once the way a check that found its profile does.
            mState = STATE_IDLE;
            OnEvent("Bootup_Done", 0);
            break;
        default: break;
    }
    return true;
}

bool cFEMMPressStart::OnInput(int32_t code, int32_t slot) {
    if (mInputLockFrames > 0) return true;
    if (!AdvancesScreen(code)) return false;
    return OnEvent("Advance", slot);
}

bool cFEMMPressStart::OnEvent(const char* name, int32_t value) {
    if (name == nullptr) return false;
    if (std::strcmp(name, "Advance") == 0) {
        Advance(value == cController::NO_SLOT ? 0 : value);
        return true;
    }
    if (std::strcmp(name, "Bootup_Done") == 0 || std::strcmp(name, "DlgSaveLoadBootupLoadFailed") == 0 ||
        std::strcmp(name, "DlgSaveLoadNoFile") == 0 || std::strcmp(name, "DlgSaveLoadSaveDone") == 0) {
        GoToTitle();
        return true;
    }
    if (std::strcmp(name, "ProfileChange") == 0) {
        if (mSignInRequested) mContinuePending = true;
        return true;
    }
    return false;
}

void cFEMMPressStart::Advance(int32_t slot) {
    if (slot < 0 || slot >= cController::MAX_SLOTS) return;
    // On a machine with a keyboard the keyboard's slot is the one the front end follows: a pad that
    // pressed start is redirected onto it.
    const int32_t keyboard = cController::FindSlotWithDeviceKind(
        DEVICE_KIND_KEYBOARD_MOUSE, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15});
    int32_t chosen = slot;
    if (keyboard != cController::NO_SLOT) {
        if (slot == keyboard) {
            cController::SetRedirect(keyboard, cController::NO_SLOT);
        } else {
            cController::SetRedirect(keyboard, slot);
        }
        chosen = keyboard;
    }
    // The player plays with what pressed start: keyboard and mouse, or a pad (whose rumble then mixes and
    // which the mouse no longer steers). Until the front end follows every input, the claim decides it.
    const int32_t kind = cController::GetDeviceKind(slot);
    cController::SetKeyboardMouseMode(kind == DEVICE_KIND_KEYBOARD || kind == DEVICE_KIND_MOUSE ||
                                      kind == DEVICE_KIND_KEYBOARD_MOUSE);
    cFEGameData::SetActiveController(chosen);
    if (cGameData* data = cGameData::Instance()) data->SetControllerIndex(chosen);
    if (cGameOptions* options = cGameOptions::Instance()) options->SetController(chosen);
    // The local player follows the front end's controller (the synchroniser's notice).
    cGame* game = cGame::Instance();
    cScene* scene = game != nullptr ? game->GetGameScene() : nullptr;
    if (cAIManager* ai = scene != nullptr ? scene->GetAIManager() : nullptr) ai->OnLocalControllerChanged(chosen, chosen);
    PostFrontEndAudioEvent(cAudioEvent("PressStart"));
    dbLog("[FE] Press start: controller %d claimed (pressed on slot %d)\n", chosen, slot);
    Proceed(chosen);
}

void cFEMMPressStart::Proceed(int32_t) {
    if (cGameData* data = cGameData::Instance()) data->SetProfileEventFlag(false);
    // The platform's sign-in comes with the online service; until then the user counts as signed in,
    // and the content scan, which the downloadable-content manager finishes at start-up, is done.
    mSignInRequested = false;
    mContinuePending = false;
    mState = STATE_LOAD;
}

void cFEMMPressStart::GoToTitle() {
    cGameData* data = cGameData::Instance();
    if (data != nullptr && data->GetProfileEventFlag()) {
        data->SetProfileEventFlag(false);
        return;
    }
    cFEGameData::SetOptionsResetFlag(false);
    cFEMainMenuScreens::RequestNavigation(cFEMMMainMenu::SCREEN_ID);
}

// ---- Title menu ----

void cFEMMMainMenu::Init() {
    cController::SetState(4);
    if (cGameData* data = cGameData::Instance()) {
        if (cGameModeManager* modes = data->GetGameModeManager()) modes->SetCurrentModeIndex(STORY_MODE);
    }
    mState = 0;
    mIdleSeconds = 0.0f;
    mInputLockFrames = INPUT_LOCK_FRAMES;
    mOnMainMenuLevel = OnMainMenuLevel();
    mStarted = false;
}

bool cFEMMMainMenu::Update(float dt) {
    if (mInputLockFrames > 0) --mInputLockFrames;
    mIdleSeconds += dt;
    if (mState == 0 && !mStarted && mIdleSeconds >= IDLE_SECONDS) {
        cFEMainMenuScreens::RequestNavigation(cFEMMPressStart::SCREEN_ID);
        return false;
    }
    return true;
}

bool cFEMMMainMenu::OnInput(int32_t code, int32_t slot) {
    if (mInputLockFrames > 0) return true;
    mIdleSeconds = 0.0f;
    if (!AdvancesScreen(code)) return false;
    return OnEvent("StartGame", slot);
}

bool cFEMMMainMenu::OnEvent(const char* name, int32_t controller) {
    if (name != nullptr && std::strcmp(name, "StartGame") == 0) {
        StartGame(controller);
        return true;
    }
    return false;
}

void cFEMMMainMenu::StartGame(int32_t controller) {
    if (mStarted || !cController::IsDeviceActive(controller)) return;
    if (cGameData* data = cGameData::Instance()) data->SetControllerIndex(controller);
    PostFrontEndAudioEvent(cAudioEvent("GameStart"));
    mStarted = true;
    dbLog("[FE] Title menu: story game started with controller %d\n", controller);
    cFESystem::SetScreenSet(FE_TO_GAME_SCREEN_SET);
}

// ---- The two screens ----

void cFEMainMenuScreens::Reset() {
    mCurrentScreen = -1;
    mPendingScreen = -1;
}

void cFEMainMenuScreens::SwitchTo(int32_t screenId) {
    mCurrentScreen = screenId;
    if (screenId == cFEMMPressStart::SCREEN_ID) mPressStart.Init();
    if (screenId == cFEMMMainMenu::SCREEN_ID) mMainMenu.Init();
}

void cFEMainMenuScreens::FeedInput(int32_t screenId) {
    if (screenId == cFEMMPressStart::SCREEN_ID) {
        // Any device may press start while no controller is claimed.
        for (int32_t slot = 0; slot < cController::MAX_SLOTS; ++slot) {
            const int32_t code = InputCodeOf(slot);
            if (code != 0 && mPressStart.OnInput(code, slot) && mCurrentScreen != screenId) return;
            if (code != 0 && cFEGameData::GetActiveController() != cFEGameData::NO_CONTROLLER) return;
        }
        return;
    }
    // The title menu follows the claimed controller, and the pad redirected onto it.
    const int32_t active = cFEGameData::GetActiveController();
    if (active == cFEGameData::NO_CONTROLLER) return;
    int32_t code = InputCodeOf(active);
    const int32_t redirect = cController::GetRedirect(active);
    if (code == 0 && redirect >= 0 && redirect < cController::MAX_SLOTS) code = InputCodeOf(redirect);
    if (code != 0) mMainMenu.OnInput(code, active);
}

void cFEMainMenuScreens::Update(float dt) {
    const cFlow* flow = cFlow::Instance();
    const int32_t flowIndex = flow != nullptr ? flow->GetFlowIndex() : cFlow::NUM_FLOWS;
    // Play takes the pad and keyboard: the in-game overlay's controller state, once per entry.
    if (flowIndex == cFlow::FLOW_GAMEPLAY && mLastFlow != cFlow::FLOW_GAMEPLAY) cController::SetState(1);
    mLastFlow = flowIndex;
    if (flowIndex != cFlow::FLOW_FE) {
        if (mCurrentScreen != -1) Reset();
        return;
    }
    if (mCurrentScreen == -1) SwitchTo(cFEMMPressStart::SCREEN_ID);
    if (mPendingScreen != -1) {
        SwitchTo(mPendingScreen);
        mPendingScreen = -1;
    }
    const int32_t screen = mCurrentScreen;
    FeedInput(screen);
    if (screen == cFEMMPressStart::SCREEN_ID) mPressStart.Update(dt);
    if (screen == cFEMMMainMenu::SCREEN_ID) mMainMenu.Update(dt);
}
