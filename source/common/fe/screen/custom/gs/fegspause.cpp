// The game-show pause menu's input rules, resume and quit.
#include "source/common/fe/screen/custom/gs/fegspause.h"

#include "library/frontendlib/common/fedialogmanager.h"
#include "library/frontendlib/common/fescreen.h"
#include "library/systemlib/common/debug.h"
#include "library/systemlib/common/hash.h"
#include "source/common/ai/minigamemanager/minigameinterface.h"
#include "source/common/core/controller.h"
#include "source/common/fe/fedialogkeys.h"
#include "source/common/fe/feeventnames.h"
#include "source/common/fe/screen/custom/gs/fegsworld.h"

namespace {
// Holds the event while the menu is open and offers resume and quit. Init marks the minigame
// paused and pushes a controller state override; the destructor undoes both, so the hold lasts as
// long as the screen object and not just until Resume is called. Resume only asks the screen to
// exit, while quitting first passes through a dialog whose answer comes back to HandleEvent.
constexpr const char* OVERRIDE_OWNER = "cFEGSPause";
constexpr uint32_t RESUME_FOCUS = HashName("NG_resume");
constexpr uint32_t RESUME = HashName("Resume");
constexpr uint32_t QUIT = HashName("Quit");
}  // namespace

cFEGSPause::~cFEGSPause() {
    // The release is tied to the flag because the screen can be destroyed without Init having run.
    // It names the same owner as the push.
    if (mOverridePushed)
        cController::ReleaseStateOverride(static_cast<int32_t>(HashName(OVERRIDE_OWNER)), OVERRIDE_OWNER);
    if (mMiniGame != nullptr) mMiniGame->mPaused = 0;
}

bool cFEGSPause::Init() {
    cFEGSWorld& world = cFEGSWorld::Get();
    // Without a valid local controller the slot is 16, which equals ALL_SLOTS, so any controller
    // may then drive the menu.
    mSlot = world.GetLocalControllerSlot();
    mMiniGame = world.GetArenaMiniGame();
    if (mMiniGame != nullptr) mMiniGame->mPaused = 1;
    cController::PushStateOverride(OVERRIDE_STATE, static_cast<int32_t>(HashName(OVERRIDE_OWNER)), OVERRIDE_OWNER);
    mOverridePushed = true;
    world.PlaySound("PauseMenuActivate");
    dbLog("[GS] Pause opens for slot %d\n", mSlot);
    return true;
}

bool cFEGSPause::SetInitialFocus() {
    cFEFocusable* block = mScreen != nullptr ? mScreen->FindFocusable(RESUME_FOCUS) : nullptr;
    if (block == nullptr) return false;
    mScreen->SetFocus(block, mSlot);
    return true;
}

bool cFEGSPause::Update() {
    // A missing minigame counts as one that has stopped, so the menu then closes on its first
    // update.
    if (!mResumed && (mMiniGame == nullptr || mMiniGame->GetState() != cMiniGameInterface::STATE_RUNNING)) Resume();
    return true;
}

void cFEGSPause::Resume() {
    // The start button, the layout's Resume event and Update can all arrive here; the flag keeps
    // the sounds and the exit request to one.
    if (mResumed) return;
    mResumed = true;
    cFEGSWorld& world = cFEGSWorld::Get();
    world.PlaySound("PauseMenuDeactivate");
    world.PlaySound("ReturnToPlay");
    dbLog("[GS] Pause resumes\n");
    if (mScreen != nullptr) mScreen->RequestExit(EXIT_CODE, EXIT_VALUE);
}

bool cFEGSPause::HandleInput(int32_t action, int32_t slot) {
    // Returning true consumes the input, so other players' buttons go no further.
    if (mSlot != ALL_SLOTS && slot != mSlot) return true;
    if (action == INPUT_BACK) return true;
    if (action == INPUT_START) {
        Resume();
        return true;
    }
    return false;
}

void cFEGSPause::QuitEvent() {
    cFEGSWorld& world = cFEGSWorld::Get();
    world.FlushZombiance();
    world.PlaySound("PauseMenuDeactivate");
    world.PlaySound("QuitGame");
    if (world.IsSessionNotReadyForCoop()) world.BroadcastQuit(0);
    dbLog("[GS] Pause quits the event\n");
    world.ReturnToGameShowLobby(mMiniGame);
}

bool cFEGSPause::HandleEvent(const tFEEventRecord& event, uint32_t) {
    using namespace fedialogkeys;
    // In an answer the name hash is the dialog's key and the value is the hash of the chosen
    // reply. Any reply but yes is consumed and leaves the menu open.
    if (event.mKind == cFEDialogManager::EVENT_KIND_ANSWER) {
        if (event.mNameHash != HASH_DLG_QUIT_KXR_RANKED_CONFIRM && event.mNameHash != HASH_DLG_QUIT) return false;
        if (static_cast<uint32_t>(event.mValue) == feevents::HASH_YES) QuitEvent();
        return true;
    }
    if (event.mNameHash == RESUME) {
        Resume();
        return true;
    }
    if (event.mNameHash == QUIT) {
        cFEGSWorld& world = cFEGSWorld::Get();
        // The answer branch above accepts exactly these two keys, so a dialog added here must be
        // added there as well.
        world.ShowDialog(world.GetMatchKind() == MATCH_RANKED ? HASH_DLG_QUIT_KXR_RANKED_CONFIRM : HASH_DLG_QUIT,
                         mScreen);
        return true;
    }
    // A lost controller is the screen manager's to answer.
    return false;
}
