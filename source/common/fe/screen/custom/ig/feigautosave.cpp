// The save prompt's, retry menus', game over's and the save-and-quit dialog's menu table, options,
// dialogs and commits, and the balance of the viewports they hold.
#include "source/common/fe/screen/custom/ig/feigautosave.h"

#include "library/frontendlib/common/fefocusable.h"
#include "library/frontendlib/common/femanager.h"
#include "library/frontendlib/common/festringformat.h"
#include "library/systemlib/common/debug.h"
#include "source/common/fe/fedialogkeys.h"
#include "source/common/fe/screen/custom/ig/feighudwidgets.h"

using namespace feighud;

namespace {

// Drives a menu whose mode selects its title, options and descriptions from two tables. The
// constructor suspends the viewports, Enter settles the mode and builds the widgets, and the
// destructor settles the suspension. Option events reach Option through HandleEvent, and each
// choice navigates, exits with a value, broadcasts to the session or opens a dialog. A dialog's
// answer returns to HandleEvent as an event named by the dialog's key, which carries the flow on.
// Two flags steer the timing: one blocks choices during the game-over animation, the other makes
// Update suspend the viewports again later.
constexpr uint32_t ANSWER_YES = HashName("Yes");
constexpr uint32_t ANSWER_NEW_GAME_PLUS = HashName("StartNewGamePlus");
constexpr int32_t NONE = -1;
constexpr int32_t CONTROLLER_STATE_PLAY = 1;
constexpr int32_t CONTROLLER_STATE_FRONT_END = 4;
constexpr int32_t QUIT_REASON_BOOT = 5;
constexpr int32_t QUIT_REASON_CLIENT = 7;
constexpr int32_t ROUTE_NORMAL = 0;
constexpr int32_t ROUTE_HOST_ONLY = 3;
constexpr int32_t GAME_OVER_TEXT = 0x7DCA;
constexpr int32_t PARTNER_GAME_OVER_TEXT = 0xFE0;
constexpr int32_t TIME_UP_TEXT = 0x7DF;
constexpr int32_t BOOT_OPTION_TEXT = 0x2D18;
constexpr int32_t BOOT_DIALOG_TEXT = 0x2D17;
constexpr int32_t QUIT_TEXT = 0x7DCF;
constexpr int32_t CLIENT_DESCRIPTION = 0x9B2E;
constexpr int32_t CLIENT_PAUSE_DESCRIPTION = 0x7DD5;
constexpr int32_t WAIT_FOR_HOST_TEXT = 0x9B2B;
constexpr int32_t SAVE_CONFIRM_TEXT = 0x7DC8;
constexpr int32_t PROLOGUE_QUIT_DESCRIPTION = 0x6DC7;
constexpr const char* DEFAULT_CLIENT_NAME = "The client";

// The menu of a mode: its title (NONE for the game-over message), the four options (NONE disabled) and
// the description.
struct tMenu {
    int32_t mTitle;
    int32_t mOptions[cFEIGAutoSave::NUM_OPTIONS];
    int32_t mDescription;
};
// Indexed directly by mMode, so the rows must stay in the order of eMode. The fourth option is
// NONE in every row because BuildMenu handles it apart from the table.
constexpr tMenu MENUS[] = {
    {0x7DC8, {0x7DCB, 0x7DCC, NONE, NONE}, 0x7DD0},    // 0 save prompt
    {0x7DC9, {0x7DCE, 0x7DCD, 0x7DCC, NONE}, 0x7DD3},  // 1 retry
    {NONE, {0x7DCE, 0x7DCD, 0x7DCF, NONE}, 0x7DD3},    // 2 game over
    {NONE, {0x7DCE, 0x7DCD, 0x7DCF, NONE}, 0x7DD3},    // 3 game over, still
    {0x7D36, {0x7DCE, 0x7DCD, 0x7DCF, NONE}, 0x7DD3},  // 4 the pause menu's dialog
    {0x32B9, {0x7DCE, 0x7DCD, 0x7DCC, NONE}, 0x7DD3},  // 5 retry
};

// The descriptions "focus1" to "focus4" set, by mode (NONE: unchanged).
constexpr int32_t FOCUS_TEXTS[6][cFEIGAutoSave::NUM_OPTIONS] = {
    {0x7DD0, 0x7DD1, NONE, 0x2D19},   {0x7DD3, 0x7DD2, 0x7DD4, 0x2D19}, {0x7DD3, 0x7DD2, 0x7DD5, 0x2D19},
    {0x7DD3, 0x7DD2, 0x7DD5, 0x2D19}, {0x7DD3, 0x7DD2, 0x7DD5, 0x2D19}, {0x7DD3, 0x7DD2, 0x7DD4, 0x2D19}};

// Hiding and disabling go together here; BuildMenu sets the state alone where an option should
// stay visible but unusable.
void Disable(cFEWidget* widget) {
    Show(widget, false);
    SetState(widget, FE_STATE_DISABLE);
}

}  // namespace

// The world is taken from the static default once, so SetDefaultWorld must run before
// construction; a later call does not reach this screen. The mode is not known yet, so every mode
// starts with the viewports held.
cFEIGAutoSave::cFEIGAutoSave() : mWorld(sDefaultWorld) {
    if (mWorld != nullptr) mWorld->SuspendViewports(VIEWPORT_NAME);
}

cFEIGAutoSave::~cFEIGAutoSave() {
    const int32_t id = mScreen != nullptr ? mScreen->GetScreenId() : 0;
    // The current id is cleared only while it is still this screen's, so a screen that has already
    // registered itself keeps its place.
    if (id > 0 && cFEManager::GetCurrentScreenId() == id) cFEManager::SetCurrentScreenId(cFEManager::NO_SCREEN);
    if (mWorld == nullptr) return;
    if (mTimeUp) mWorld->HideBlackUnderlay();
    // A committed new game plus takes the viewports with it; a suspension the update still owed is
    // taken now, so the new game's resumption finds it.
    if (!mNewGamePlusCommitted)
        mWorld->ResumeViewports(VIEWPORT_NAME);
    else if (mResuspendPending)
        mWorld->SuspendViewports(VIEWPORT_NAME);
    // Matches the activate event Enter posts for this mode; the still mode posts its deactivate on
    // entry instead.
    if (mMode == MODE_GAME_OVER) mWorld->PostAudioEvent("GameOverMenuDeactivate");
    dbLog("[FE] cFEIGAutoSave closed in mode %d\n", mMode);
}

// Never returns null: with no world or no text the result is an empty string, so callers can
// format it or hand it to a widget unchecked.
const char* cFEIGAutoSave::String(int32_t id) const {
    const char* text = mWorld != nullptr ? mWorld->GetString(id) : nullptr;
    return text != nullptr ? text : "";
}

bool cFEIGAutoSave::IsNetworkClient() const {
    return mWorld != nullptr && mWorld->IsNetworkGameConnected() && !mWorld->IsHostOrOffline();
}

// Fails on null parameters or an unknown mode. With no world it still succeeds, but builds no
// menu, and HandleEvent then refuses everything.
bool cFEIGAutoSave::Enter(const tFENavParams* params) {
    if (params == nullptr) {
        dbLog("[FE] cFEIGAutoSave entered without its parameters\n");
        return false;
    }
    // An mA of 4 means the pause dialog whatever mB holds; otherwise mB is the mode. So mA 4 with
    // mB 0 gives mode 4, while mA 1 with mB 2 gives mode 2.
    mMode = params->mA == DIALOG_BLOCK ? MODE_PAUSE_DIALOG : params->mB;
    // Keeps mMode a valid index into MENUS and FOCUS_TEXTS, both of which have six rows. MODE_NONE
    // is 6 and is refused too.
    if (mMode < MODE_SAVE || mMode > MODE_RETRY_OTHER) {
        dbLog("[FE] cFEIGAutoSave has no mode %d\n", mMode);
        mMode = MODE_NONE;
        return false;
    }
    const int32_t id = mScreen != nullptr ? mScreen->GetScreenId() : 0;
    if (id > 0) cFEManager::SetCurrentScreenId(id);
    if (mWorld == nullptr) return true;
    if (mMode == MODE_GAME_OVER) {
        mWorld->PostAudioEvent("GameOverMenuActivate");
        // The world shows behind the animation; the update holds it again five seconds on.
        mWorld->ResumeViewports(VIEWPORT_NAME);
        mEnterTime = mWorld->GetSecondsSinceStart();
        mResuspendPending = true;
        if (mWorld->IsSessionFullyConnected()) mWorld->ClearViewportSuspends();
        mWorld->ClearGameOverFlag();
    } else if (mMode == MODE_GAME_OVER_STILL) {
        mWorld->PostAudioEvent("GameOverMenuDeactivate");
        mWorld->ClearGameOverFlag();
    }
    mNewGamePlusCommitted = false;
    // Stays set until the AnimOver event; until then HandleInput swallows all input and
    // HandleEvent drops option choices.
    mAnimating = mMode == MODE_GAME_OVER;
    // Must be read before BuildMenu, whose game-over message depends on it. The stored value also
    // tells the destructor whether to hide the black underlay.
    mTimeUp = mWorld->IsTimeUp();
    BuildMenu();
    dbLog("[FE] cFEIGAutoSave entered in mode %d\n", mMode);
    return true;
}

void cFEIGAutoSave::SetDescription(int32_t id) {
    if (mDescText != nullptr) mDescText->SetText(String(id));
}

// Later cases override earlier ones: the plain message, then the partner's, then time up, which
// wins over both. It also turns the fourth option on, so BuildMenu must have disabled that option
// beforehand.
void cFEIGAutoSave::BuildGameOverMessage(const char** title) {
    *title = String(GAME_OVER_TEXT);
    if (mWorld->IsNetworkGameConnected() && mWorld->IsPartnerFlagSet()) {
        const char* name = mWorld->GetNetPlayerName();
        // The partner's name is a peer's text: it only ever fills the conversion.
        FormatText(mMessageText, sizeof(mMessageText), String(PARTNER_GAME_OVER_TEXT),
                   {name != nullptr ? name : DEFAULT_CLIENT_NAME});
        *title = mMessageText;
    }
    if (mTimeUp) *title = String(TIME_UP_TEXT);
    // A connected client never gets the boot option; it needs the host or an offline game, and the
    // partner flag.
    if (mWorld->IsHostOrOffline() && mWorld->IsPartnerFlagSet()) {
        Show(mOptions[3], true);
        SetState(mOptions[3], FE_STATE_NORMAL);
        if (mOptionTexts[3] != nullptr) mOptionTexts[3]->SetText(String(BOOT_OPTION_TEXT));
    }
}

// Applies the table's row first, then the exceptions for the demo setting, game over and network
// clients. The order matters, because each exception changes what the row has set.
void cFEIGAutoSave::BuildMenu() {
    for (int32_t n = 0; n < NUM_OPTIONS; ++n) {
        char name[16];
        // Widget names count from 1 and the arrays from 0: index 0 is w_option1.
        FormatText(name, sizeof(name), "w_option%d", {n + 1});
        mOptions[n] = Child(mScreen, name);
        mOptionTexts[n] = TextChild(mOptions[n], "w_Text");
    }
    mDialogue = TextChild(mScreen, "w_dialogue");
    mDescText = TextChild(mScreen, "w_desc");
    mBack = Child(mScreen, "button_back");
    Disable(mBack);
    Disable(mOptions[3]);
    const tMenu& menu = MENUS[mMode];
    // Stops before the fourth option, which was disabled just above and which only
    // BuildGameOverMessage may bring back.
    for (int32_t n = 0; n < NUM_OPTIONS - 1; ++n) {
        if (menu.mOptions[n] == NONE) {
            Disable(mOptions[n]);
        } else {
            Show(mOptions[n], true);
            if (mOptionTexts[n] != nullptr) mOptionTexts[n]->SetText(String(menu.mOptions[n]));
        }
    }
    SetDescription(menu.mDescription);
    // Only the two game-over modes have no title in the table, and BuildGameOverMessage replaces
    // this empty one for them.
    const char* title = menu.mTitle != NONE ? String(menu.mTitle) : "";
    if (mMode == MODE_PAUSE_DIALOG) {
        Show(mBack, true);
        SetState(mBack, FE_STATE_NORMAL);
    }
    if (mMode != MODE_SAVE && mWorld->IsSettingOn(cIGPauseWorld::eSetting::E3_DEMO_EXPERIENCE))
        SetState(mOptions[1], FE_STATE_DISABLE);
    if (IsGameOver()) BuildGameOverMessage(&title);
    // Outside the save prompt a client cannot load or restart for the session, so only the third
    // option is left, as quit.
    if (mMode != MODE_SAVE && IsNetworkClient()) {
        Disable(mOptions[0]);
        Disable(mOptions[1]);
        if (mOptionTexts[2] != nullptr) mOptionTexts[2]->SetText(String(QUIT_TEXT));
        // The first two options have just been hidden, so focus moves to the one that remains.
        if (mScreen != nullptr && mOptions[2] != nullptr) mScreen->SetFocusAllControllers(mOptions[2]->GetFocusable());
        SetDescription(mMode == MODE_PAUSE_DIALOG ? CLIENT_PAUSE_DESCRIPTION : CLIENT_DESCRIPTION);
        if (mMode != MODE_PAUSE_DIALOG) {
            // The title may point into mMessageText, which is why the two lines are composed in a
            // separate buffer.
            FormatText(mDialogueText, sizeof(mDialogueText), "%s\n%s", {title, String(WAIT_FOR_HOST_TEXT)});
            title = mDialogueText;
        }
    }
    // Compares pointers, not text: when the client branch has already composed mDialogueText,
    // formatting the buffer into itself is avoided.
    if (title != mDialogueText) FormatText(mDialogueText, sizeof(mDialogueText), "%s", {title});
    if (mDialogue != nullptr) mDialogue->SetText(mDialogueText);
    if (!IsGameOver()) return;
    cFEWidget* bg = Child(mScreen, "w_bg");
    cFEWidget* gameOver = Child(mScreen, "w_gameover");
    cFEWidget* dlg = Child(mScreen, "w_dlg");
    if (mMode == MODE_GAME_OVER) {
        for (cFEWidget* widget : {bg, gameOver, dlg}) SetState(widget, FE_STATE_ENTER);
    } else {
        // The still mode skips the entry animation: background and dialog go to the trigger state,
        // the game-over widget is hidden and choices are open at once.
        SetState(bg, FE_STATE_TRIGGER);
        SetState(dlg, FE_STATE_TRIGGER);
        Show(gameOver, false);
        mAnimating = false;
    }
}

// Suspends the viewports once, when strictly more than five seconds have passed since Enter.
// Entered at 100.0, nothing happens at 105.0, and the first update after that suspends them and
// clears the flag.
bool cFEIGAutoSave::Update() {
    if (mWorld == nullptr || !mResuspendPending) return true;
    if (mWorld->GetSecondsSinceStart() - mEnterTime > RESUSPEND_SECONDS) {
        mWorld->SuspendViewports(VIEWPORT_NAME);
        mResuspendPending = false;
    }
    return true;
}

bool cFEIGAutoSave::HandleInput(int32_t code, int32_t) {
    if (mAnimating) return true;
    // Other codes are left for someone else to handle. Back is always consumed, but it closes only
    // the pause dialog; the other modes have to be answered.
    if (code != INPUT_BACK) return false;
    if (mMode == MODE_PAUSE_DIALOG && mScreen != nullptr) mScreen->RequestExit(0, EXIT_VALUE);
    return true;
}

void cFEIGAutoSave::Navigate(const char* target, int32_t a, int32_t b) {
    if (mScreen == nullptr) return;
    tFENavParams params;
    params.mA = a;
    params.mB = b;
    mScreen->RequestNavigation(HashName(target), &params);
}

void cFEIGAutoSave::ShowDialog(uint32_t key, const char* text) {
    if (mWorld != nullptr) mWorld->ShowDialog(key, mScreen, text);
}

// Takes a zero-based option and relies on HandleEvent having checked mWorld. The choice is
// recorded even when the sign-in check then turns it down.
void cFEIGAutoSave::Option(int32_t n) {
    using namespace fedialogkeys;
    mLastOption = n;
    switch (n) {
        case 0:
            if (!mWorld->IsActiveUserSignedIn()) {
                ShowDialog(HASH_DLG_SAVE_LOAD_AUTO_DLG_NOT_SIGN_IN);
                return;
            }
            mWorld->SetControllerState(CONTROLLER_STATE_FRONT_END);
            // The second parameter tells GameSelect which case it is opened for: 3 or 5 from the
            // save prompt, 4 from a retry, 6 from game over. The pause dialog does not navigate
            // but hands LoadGame back as its exit result.
            if (mMode == MODE_SAVE)
                Navigate("GameSelect", 1, IsNetworkClient() ? 5 : 3);
            else if (IsRetry())
                Navigate("GameSelect", 1, 4);
            else if (IsGameOver())
                Navigate("GameSelect", 1, 6);
            else if (mScreen != nullptr)
                mScreen->RequestExit(static_cast<int32_t>(HashName("LoadGame")), EXIT_VALUE);
            return;
        case 1:
            // The save prompt broadcasts at once and the pause dialog returns the choice as its
            // exit result. Retry and game over ask first; their broadcast is sent from HandleEvent
            // once the dialog is answered.
            if (mMode == MODE_SAVE)
                mWorld->BroadcastNegotiation(6, 4, ROUTE_NORMAL);
            else if (mMode == MODE_PAUSE_DIALOG && mScreen != nullptr)
                mScreen->RequestExit(static_cast<int32_t>(HashName("StartNewGamePlus")), EXIT_VALUE);
            else
                ShowDialog(HASH_DLG_SAVE_LOAD_NEW_GAME_PLUS);
            return;
        case 2:
            // On a retry the host or an offline player broadcasts straight away, while a client is
            // asked about quitting. Game over asks everyone. The save prompt has no third option
            // and falls through without effect.
            if (IsRetry()) {
                if (mWorld->IsHostOrOffline())
                    mWorld->BroadcastNegotiation(4, 3, ROUTE_NORMAL);
                else
                    ShowDialog(HASH_DLG_QUIT);
            } else if (IsGameOver()) {
                ShowDialog(HASH_DLG_QUIT);
            } else if (mMode == MODE_PAUSE_DIALOG && mScreen != nullptr) {
                mScreen->RequestExit(static_cast<int32_t>(HashName("Quit")), EXIT_VALUE);
            }
            return;
        default:
            if (mWorld->GetSessionPlayerCount() > 1) {
                // Formatted into a member, so the text outlives this call while the dialog is up.
                FormatText(mBootText, sizeof(mBootText), String(BOOT_DIALOG_TEXT),
                           {mWorld->GetPeerDisplayName(TEXT_LENGTH)});
                ShowDialog(HASH_DLG_BOOT_PLAYER, mBootText);
            } else {
                CloseWithoutBoot();
            }
            return;
    }
}

// Despite the name, a confirmed boot ends here as well, after its broadcast.
void cFEIGAutoSave::CloseWithoutBoot() {
    Show(mOptions[3], false);
    if (mWorld != nullptr) mWorld->SetControllerState(CONTROLLER_STATE_PLAY);
    if (mScreen != nullptr) mScreen->RequestBack();
}

void cFEIGAutoSave::QuitFromFail() {
    if (mWorld == nullptr) return;
    if (IsGameOver()) mWorld->ReportPosition("QUITFROMFAIL");
    mWorld->QuitOnlineGame();
}

void cFEIGAutoSave::ResumeAfterCommit() {
    if (mWorld == nullptr) return;
    if (IsRetry()) mWorld->ReportPosition("RESUMEFROMFAIL");
    mWorld->SetControllerState(CONTROLLER_STATE_PLAY);
    mWorld->PostAudioEvent("FEMenuClose");
    if (mScreen != nullptr) mScreen->RequestBack();
}

// Returns whether the event was consumed. The same name hash identifies option events, dialog
// answers and commits; for a dialog, mValue holds the hash of the chosen answer.
bool cFEIGAutoSave::HandleEvent(const tFEEventRecord& event, uint32_t) {
    using namespace fedialogkeys;
    if (mWorld == nullptr || mMode == MODE_NONE) return false;
    const uint32_t name = event.mNameHash;
    const uint32_t answer = static_cast<uint32_t>(event.mValue);
    for (int32_t n = 0; n < NUM_OPTIONS; ++n) {
        char option[16], focus[16];
        FormatText(option, sizeof(option), "option%d", {n + 1});
        FormatText(focus, sizeof(focus), "focus%d", {n + 1});
        if (name == HashName(option)) {
            // Nothing is chosen before the game-over animation has played.
            if (!mAnimating) Option(n);
            return true;
        }
        if (name == HashName(focus)) {
            // A network client's game-over menu keeps its own description.
            const bool keeps = IsGameOver() && n < NUM_OPTIONS - 1 && IsNetworkClient();
            int32_t shown = FOCUS_TEXTS[mMode][n];
            if (IsRetry() && n == 2 && mWorld->IsSettingOn(cIGPauseWorld::eSetting::PROLOG_EXPERIENCE))
                shown = PROLOGUE_QUIT_DESCRIPTION;
            if (!keeps && shown != NONE) SetDescription(shown);
            // Focus on the first three options is reported as unhandled even though the
            // description has changed; only the fourth consumes it.
            return n == NUM_OPTIONS - 1;
        }
    }
    if (name == HASH_DLG_BOOT_PLAYER) {
        if (answer == ANSWER_YES) {
            if (mWorld->IsHostOrOffline()) mWorld->BroadcastQuitOnline(QUIT_REASON_BOOT, true);
            CloseWithoutBoot();
        }
    } else if (name == HASH_DLG_SAVE_LOAD_NEW_GAME_PLUS) {
        // The confirming answer here is StartNewGamePlus, not Yes; any other answer leaves the
        // menu as it was.
        if (answer == ANSWER_NEW_GAME_PLUS) mWorld->BroadcastNegotiation(0, 7, ROUTE_HOST_ONLY);
    } else if (name == HASH_DLG_QUIT) {
        if (answer == ANSWER_YES) {
            if (mWorld->IsHostOrOffline()) {
                QuitFromFail();
            } else {
                // The broadcast depends on MarkClientQuitting returning true, but the save
                // question is asked either way.
                if (mWorld->MarkClientQuitting()) mWorld->BroadcastQuitOnline(QUIT_REASON_CLIENT, false);
                ShowDialog(HASH_DLG_SAVE_CONFIRM, String(SAVE_CONFIRM_TEXT));
            }
        }
    } else if (name == HASH_DLG_SAVE_CONFIRM) {
        // Declining to save leads to the quit confirmation, and declining that leads back here, so
        // a client goes round until one of the two is accepted.
        if (answer == ANSWER_YES)
            Navigate("GameSelect", 1, 13);
        else
            ShowDialog(HASH_DLG_QUIT_GAME_CONFIRM);
    } else if (name == HASH_DLG_QUIT_GAME_CONFIRM) {
        if (answer == ANSWER_YES)
            QuitFromFail();
        else
            ShowDialog(HASH_DLG_SAVE_CONFIRM, String(SAVE_CONFIRM_TEXT));
    } else if (name == HashName("AnimOver")) {
        mAnimating = false;
    } else if (name == HashName("CommitNewGamePlus")) {
        mWorld->ReportPosition("NEWGAMEPLUS");
        // Set before the screen change, because the destructor reads it to decide whether to
        // resume the viewports.
        mNewGamePlusCommitted = true;
        mWorld->GoToScreen("IGOverlay");
    } else if (name == HashName("CommitClientReload") || name == HashName("CommitResumeGame")) {
        ResumeAfterCommit();
    } else if (name == HashName("Full_Load_Done")) {
        mWorld->GoToScreen("IGOverlay");
    } else if (name == HashName("NavBack")) {
        if (mMode == MODE_PAUSE_DIALOG && mScreen != nullptr) mScreen->RequestExit(0, EXIT_VALUE);
    } else {
        return false;
    }
    return true;
}
