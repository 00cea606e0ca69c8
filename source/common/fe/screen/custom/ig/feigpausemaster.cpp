// The pause menu's entries, sub-screens, dialogs and the resume it asks the negotiation for.
#include "source/common/fe/screen/custom/ig/feigpausemaster.h"

#include <cstring>

#include "library/frontendlib/common/fefocusable.h"
#include "library/frontendlib/common/femanager.h"
#include "library/frontendlib/common/festringformat.h"
#include "library/frontendlib/common/fesubscreenmanager.h"
#include "library/systemlib/common/debug.h"
#include "source/common/fe/fedialogkeys.h"
#include "source/common/fe/screen/custom/ig/feighudwidgets.h"

using namespace feighud;

namespace {

// Dialog answers are compared as name hashes: HandleEvent casts the event's signed value to
// uint32_t and matches it against these constants, so a spelling must equal the dialog's button
// name exactly.
constexpr uint32_t ANSWER_OK = HashName("OK");
constexpr uint32_t ANSWER_YES = HashName("Yes");
constexpr uint32_t ANSWER_NO = HashName("No");
constexpr uint32_t ANSWER_NEW_GAME_PLUS = HashName("StartNewGamePlus");
constexpr uint32_t ANSWER_LOAD_GAME = HashName("LoadGame");
constexpr uint32_t ANSWER_QUIT = HashName("Quit");

// Every trigger bit from 16 up: closing a sub-screen stops whatever the layout still plays.
constexpr uint32_t HIGH_STATES = ~0xFu;
constexpr float ALPHA_DIMMED = 0.5f;
constexpr float STEP_SECONDS = 0.02f;
constexpr int32_t QUIT_REASON_BOOT = 5;
constexpr int32_t QUIT_REASON_CLIENT = 7;
constexpr int32_t ROUTE_NORMAL = 0;
constexpr int32_t ROUTE_HOST_ONLY = 3;
constexpr int32_t MISSION_INACTIVE = 0;
constexpr uint32_t COOP_RECORD_WAITING = 0x10;

uint32_t H(const char* name) { return HashName(name); }

// Fades an entry to half alpha and disables it but leaves it on screen, unlike Hide. The state is
// cleared before it is set so that it is raised anew even on an entry that is already disabled.
void Dim(cFEWidget* widget) {
    if (widget == nullptr) return;
    widget->mColour[3] = ALPHA_DIMMED;
    widget->ClearState(FE_STATE_DISABLE);
    widget->SetState(FE_STATE_DISABLE);
}

void Hide(cFEWidget* widget) {
    Show(widget, false);
    SetState(widget, FE_STATE_DISABLE);
}

}  // namespace

namespace {

using M = cFEIGPauseMaster;
// Each row gives the entry's event, the sub-screen to go to, whether the parameters are passed,
// the parameters, the animations to restart and the resulting state. HandleEvent matches on the
// first name and OpenSubScreen uses the rest. The two names differ for BikeParts, which opens
// PauseBikeParts. The map has no row, because ViewMap navigates away from the menu instead.
const M::tSubScreen SUB_SCREENS[] = {
    {"CaseFiles", "CaseFiles", false, {}, {"casefile_pos", "casefile_anim", "casefile_light"}, M::STATE_CASE_FILES},
    {"ComboCards",
     "ComboCards",
     true,
     {1, 2},
     {"combocards_pos", "combocard_anim", "combocard_light"},
     M::STATE_COMBO_CARDS},
    {"Status", "Status", false, {}, {"status_pos", "status_anim", "status_light"}, M::STATE_STATUS},
    {"Notebook", "Notebook", false, {}, {"notebook_pos", "notebook_anim", "notebook_light"}, M::STATE_NOTEBOOK},
    {"Options", "Options", false, {}, {"option_pos", "options_anim", "options_light"}, M::STATE_OPTIONS},
    {"BikeParts",
     "PauseBikeParts",
     true,
     {0, 0},
     {"bikeparts_pos", "bikeparts_anim", "bikeparts_light"},
     M::STATE_BIKE_PARTS},
};

}  // namespace

// The world is read from the default once, here, so it has to be set before the menu is
// constructed. Without one the menu leaves viewports and input alone.
cFEIGPauseMaster::cFEIGPauseMaster() : mWorld(sDefaultWorld) {
    if (mWorld == nullptr) return;
    mWorld->SuspendViewports(VIEWPORT_NAME);
    mWorld->SetGameInputPaused(true);
}

// The "PauseMenu" suspension itself goes to the deferred resumption through the layout's teardown row.
cFEIGPauseMaster::~cFEIGPauseMaster() {
    // The id is cleared only while it is still this screen's; if another screen has already put
    // its own id there, that one stays.
    if (cFEManager::GetCurrentScreenId() == SCREEN_ID) cFEManager::SetCurrentScreenId(cFEManager::NO_SCREEN);
    if (mWorld == nullptr) return;
    // Input is released here unless a save or load is still working, in which case it stays paused
    // beyond the menu's life.
    mWorld->SetGameInputPaused(mWorld->IsSaveLoadWorking());
    dbLog("[FE] IGPause closed\n");
}

bool cFEIGPauseMaster::IsPrologue() const {
    return mWorld != nullptr && mWorld->IsSettingOn(cIGPauseWorld::eSetting::PROLOG_EXPERIENCE);
}

bool cFEIGPauseMaster::IsDemo() const {
    return mWorld != nullptr && mWorld->IsSettingOn(cIGPauseWorld::eSetting::E3_DEMO_EXPERIENCE);
}

// Looks up the widgets by their layout names. The sub-screen manager is cast only after its type
// is checked; a missing or different widget leaves the pointer null, which the users of
// mSubScreens test for.
void cFEIGPauseMaster::BindWidgets() {
    mMain = Child(mScreen, "main");
    cFEWidget* subScreens = Child(mScreen, "w_subscreens");
    mSubScreens = subScreens != nullptr && subScreens->GetType() == FE_TYPE_SUB_SCREEN_MANAGER
                      ? static_cast<cFESubScreenManager*>(subScreens)
                      : nullptr;
    mBoot = Child(mScreen, "Boot");
    mBootLabel = TextChild(mBoot, "w_text");
    mChangeStorage = Child(mScreen, "button_changestorage");
    mGamerCard = Child(mScreen, "button_gamercard");
    mBootText[0] = '\0';
    const char* label = mWorld != nullptr ? mWorld->GetString(BOOT_TEXT) : nullptr;
    // The label starts with an empty partner name; SetInitialFocus has SetBootLabel fill it in
    // when there is a partner to boot.
    FormatText(mBootText, sizeof(mBootText), label != nullptr ? label : "", {""});
    if (mBootLabel != nullptr) mBootLabel->SetText(mBootText);
}

bool cFEIGPauseMaster::Enter(const tFENavParams* params) {
    cFEManager::SetCurrentScreenId(SCREEN_ID);
    if (mWorld != nullptr) {
        mWorld->SetControllerState(CONTROLLER_STATE_FRONT_END);
        mWorld->PostAudioEvent("PauseMenuActivate");
    }
    // SetInitialFocus only ever lowers this flag, so each entry has to raise it again first.
    mCaseFilesAvailable = true;
    mState = STATE_MENU;
    BindWidgets();
    // The mode picks the branch in SetInitialFocus. Without parameters it becomes 6, which has no
    // case there and so takes the default branch, the plain menu.
    mEntryMode = params != nullptr ? params->mB : 6;
    if (mWorld != nullptr) mWorld->HideGuideArrow();
    dbLog("[FE] IGPause entered in mode %d\n", mEntryMode);
    return true;
}

void cFEIGPauseMaster::FocusWidget(cFEWidget* widget) {
    if (mScreen == nullptr || widget == nullptr) return;
    mScreen->SetFocusAllControllers(widget->GetFocusable());
}

// Relies on mCaseFilesAvailable being settled: when the case files are locked, the combo cards are
// the first entry that can take the focus.
void cFEIGPauseMaster::FocusFirstEntry() {
    FocusWidget(Child(mScreen, mCaseFilesAvailable ? "CaseFiles" : "ComboCards"));
}

// Advances the whole screen by 0.02 seconds at once, so that states just set are worked on without
// waiting for the next regular update.
void cFEIGPauseMaster::StepRoot() {
    if (mScreen != nullptr) mScreen->Update(STEP_SECONDS);
}

// Uses the world without a check, so callers make sure there is one.
void cFEIGPauseMaster::SetBootLabel() {
    const char* format = mWorld->GetString(BOOT_TEXT);
    // The partner's name is a peer's text: it only ever fills the conversion.
    FormatText(mBootText, sizeof(mBootText), format != nullptr ? format : "",
               {mWorld->GetPeerDisplayName(TEXT_LENGTH)});
    if (mBootLabel != nullptr) mBootLabel->SetText(mBootText);
}

// Needs Enter to have run, as it uses the mode and widgets set there. It first places the focus or
// opens what the mode asks for, then dims or hides the entries that the game's progress, session
// and prologue setting rule out. The focus falls back to the first entry only when the mode has
// not placed it.
bool cFEIGPauseMaster::SetInitialFocus() {
    if (mScreen == nullptr || mWorld == nullptr) return true;
    bool focused = true;
    switch (mEntryMode) {
        case 0:
        case 1:
            SetState(mMain, FE_STATE_SELECT);
            FocusWidget(Child(mScreen, mEntryMode == 0 ? "Map" : "Tutorials"));
            StepRoot();
            break;
        case 3:
        case 5: {
            // Opens the combo cards directly instead of through OpenSubScreen, with the mode as
            // the second parameter: mode 3 passes {1, 3}, where the menu entry's own row passes
            // {1, 2}.
            if (mSubScreens != nullptr) {
                tFENavParams params;
                params.mA = 1;
                params.mB = mEntryMode;
                mSubScreens->GoTo(H("ComboCards"), &params);
                mScreen->SetFocusAllControllers(mSubScreens->GetFocusable());
            }
            Restart(Child(mScreen, "combocards_pos"), FE_STATE_TRIGGER);
            Restart(Child(mScreen, "tutorial_combocard_anim"), FE_STATE_INCREASE);
            Restart(Child(mScreen, "tutorial_combocard_light"), FE_STATE_INCREASE);
            SetState(Child(mScreen, "ComboCards"), FE_STATE_NORMAL);
            if (mEntryMode == 5) {
                SetState(mMain, FE_STATE_SELECT);
                StepRoot();
            }
            // Has to be set by hand on this path. With it, back is passed to the cards rather than
            // resuming the game, and start does nothing.
            mState = STATE_COMBO_CARDS;
            break;
        }
        case 4: {
            SetState(mMain, FE_STATE_SELECT);
            Navigate("Tutorials", 1, 15);
            StepRoot();
            break;
        }
        default:
            focused = false;
            // In the prologue, a requested bike parts tutorial takes the focus straight to that
            // entry. In other cases focused stays false and the first entry is used below.
            if (IsPrologue() && mWorld->IsTutorialRequested(BIKE_PARTS_TUTORIAL)) {
                SetState(mMain, FE_STATE_SELECT);
                StepRoot();
                FocusWidget(Child(mScreen, "BikeParts"));
                focused = true;
            }
            break;
    }
    if (!mWorld->IsMapUnlocked()) Dim(Child(mScreen, "Map"));
    // Either the unlock or the setting keeps the case files open. This has to come before
    // FocusFirstEntry, which reads the flag lowered here.
    if (!mWorld->IsCaseFilesUnlocked() && !mWorld->IsSettingOn(cIGPauseWorld::eSetting::PAUSE_MENU_CASE_FILES)) {
        Dim(Child(mScreen, "CaseFiles"));
        mCaseFilesAvailable = false;
    }
    if (!focused) FocusFirstEntry();
    // The boot entry needs a second player in the session and the local side to be the host or
    // offline; with one player, or on a client, it is hidden.
    if (mWorld->GetSessionPlayerCount() > 1 && mWorld->IsHostOrOffline())
        SetBootLabel();
    else
        Hide(mBoot);
    RefreshGamerCardButton();
    cFEWidget* bikeParts = Child(mScreen, "BikeParts");
    // Bike parts exist only in the prologue. There the friends entry is hidden and quit moves up
    // into its place, and bike parts stays dimmed and disabled until its tutorial has been
    // requested.
    if (!IsPrologue()) {
        Hide(bikeParts);
    } else {
        cFEWidget* friends = Child(mScreen, "Friends");
        cFEWidget* quit = Child(mScreen, "Quit");
        Hide(friends);
        if (friends != nullptr && quit != nullptr) {
            quit->mY = friends->mY;
            quit->Invalidate();
        }
        if (!mWorld->IsTutorialRequested(BIKE_PARTS_TUTORIAL)) {
            SetState(bikeParts, FE_STATE_DISABLE);
            if (bikeParts != nullptr) bikeParts->mColour[3] = ALPHA_DIMMED;
        }
    }
    return true;
}

// Sets visibility and state together in both directions, so it can be called again whenever the
// session changes, as after booting the partner.
void cFEIGPauseMaster::RefreshGamerCardButton() {
    const bool online = mWorld != nullptr && mWorld->IsOnlineCoop();
    Show(mGamerCard, online);
    SetState(mGamerCard, online ? FE_STATE_NORMAL : FE_STATE_DISABLE);
}

// Covers both halves of a switch: the one still pending and the old sub-screen still on its way
// out. Input is swallowed and OpenSubScreen refuses while either lasts.
bool cFEIGPauseMaster::IsSubScreenBusy() const {
    return mSubScreens != nullptr && (mSubScreens->IsTransitionPending() || mSubScreens->GetExitingScreen() != nullptr);
}

bool cFEIGPauseMaster::HandleInput(int32_t code, int32_t slot) {
    if (IsSubScreenBusy()) return true;
    switch (code) {
        case INPUT_BACK: OnBack(slot); return true;
        // The result is passed on, so the press counts as unhandled when the game is not online
        // co-op, a sub-screen is open or the card could not be shown.
        case INPUT_GAMER_CARD: return mWorld != nullptr && mWorld->IsOnlineCoop() && ShowPeerGamerCard();
        case INPUT_START:
            // Start resumes only from the top menu; within a sub-screen it is consumed without
            // effect.
            if (mState == STATE_MENU) Resume();
            return true;
        default: return false;
    }
}

void cFEIGPauseMaster::OnBack(int32_t slot) {
    switch (mState) {
        case STATE_COMBO_CARDS:
        case STATE_OPTIONS:
        case STATE_BIKE_PARTS:
            // These sub-screens have pages of their own: back goes to them first.
            if (mSubScreens != nullptr && mSubScreens->GetFocusable() != nullptr)
                mSubScreens->GetFocusable()->HandleEvent(INPUT_BACK, slot);
            // The state is left as it is: the menu returns only when the sub-screen's own leave
            // event reaches HandleEvent, such as LeaveComboCard or LeaveOptions.
            return;
        case STATE_MENU: Resume(); return;
        default: CloseSubScreen(); return;
    }
}

// Only asks: the request goes out to the negotiation and neither the menu nor its state changes
// here.
void cFEIGPauseMaster::Resume() {
    if (mWorld == nullptr) return;
    dbLog("[FE] IGPause asks to resume\n");
    mWorld->BroadcastNegotiation(RESUME_OPERATION, MENU_KIND, ROUTE_NORMAL);
}

// Plays the menu's animations again, gives the focus back to the entry the player came from and
// sends the sub-screen manager back. The state is read to find that entry, so it may be reset only
// at the end.
void cFEIGPauseMaster::CloseSubScreen() {
    if (mScreen == nullptr) return;
    cFEWidget* pauseAnim = Child(mScreen, "pause_anim");
    cFEWidget* pauseLight = Child(mScreen, "pause_light");
    ClearState(pauseAnim, FE_STATE_TRIGGER);
    ClearState(pauseLight, FE_STATE_TRIGGER);
    // This sweep comes before the two triggers are set, so that it cannot cancel the animations
    // started next.
    mScreen->ClearState(HIGH_STATES);
    SetState(pauseAnim, FE_STATE_TRIGGER);
    SetState(pauseLight, FE_STATE_TRIGGER);
    mScreen->ClearFocus();
    // Indexed by state, so its order must follow the state enum; the range check below keeps the
    // null slot and anything past the last name from being used. Case files has no name here and
    // returns through FocusFirstEntry.
    static constexpr const char* ENTRY_OF_STATE[] = {nullptr, "ComboCards", "Status",   "Notebook",
                                                     "Map",   "Options",    "BikeParts"};
    if (mState >= STATE_COMBO_CARDS && mState <= STATE_BIKE_PARTS)
        FocusWidget(Child(mScreen, ENTRY_OF_STATE[mState]));
    else
        FocusFirstEntry();
    if (mSubScreens != nullptr) mSubScreens->GoBack(nullptr);
    mState = STATE_MENU;
}

// Opens one row's sub-screen, only from the top menu and with no switch running. A refusal returns
// false, which HandleEvent hands on as unhandled.
bool cFEIGPauseMaster::OpenSubScreen(const tSubScreen& entry) {
    if (IsSubScreenBusy() || mState != STATE_MENU || mScreen == nullptr) return false;
    // For the case files the focus goes to the sub-screen manager before the switch, for the
    // others after it.
    const bool focusFirst = entry.mState == STATE_CASE_FILES;
    if (focusFirst && mSubScreens != nullptr) mScreen->SetFocusAllControllers(mSubScreens->GetFocusable());
    if (mSubScreens != nullptr) mSubScreens->GoTo(H(entry.mSubScreen), entry.mHasParams ? &entry.mParams : nullptr);
    if (!focusFirst && mSubScreens != nullptr) mScreen->SetFocusAllControllers(mSubScreens->GetFocusable());
    for (const char* anim : entry.mAnims) Restart(Child(mScreen, anim), FE_STATE_TRIGGER);
    SetState(Child(mScreen, entry.mEvent), FE_STATE_NORMAL);
    mState = entry.mState;
    dbLog("[FE] IGPause opens %s\n", entry.mSubScreen);
    return true;
}

void cFEIGPauseMaster::Navigate(const char* target, int32_t a, int32_t b) {
    if (mScreen == nullptr) return;
    tFENavParams params;
    params.mA = a;
    params.mB = b;
    mScreen->RequestNavigation(H(target), &params);
}

void cFEIGPauseMaster::ShowDialog(uint32_t key, const char* text) {
    if (mWorld != nullptr) mWorld->ShowDialog(key, mScreen, text);
}

// Without force, a host that still has a partner only gets the label refreshed. Force hides the
// entry even if the session still counts two players, which is needed right after the boot is sent
// or the game turns single-player.
void cFEIGPauseMaster::RefreshBootEntry(bool moveFocus, bool force) {
    if (mWorld == nullptr) return;
    if (mWorld->GetSessionPlayerCount() > 1 && mWorld->IsHostOrOffline() && !force) {
        SetBootLabel();
        return;
    }
    if (mBoot == nullptr) return;
    // Done before hiding, because the test asks whether the entry is still visible; hiding it
    // first would leave the focus where it was.
    if (moveFocus && IsVisibleInTree(mBoot)) {
        cFEWidget* first = Child(mScreen, "CaseFiles");
        if (first == nullptr) first = Child(mScreen, "Status");
        FocusWidget(mCaseFilesAvailable ? first : Child(mScreen, "ComboCards"));
    }
    Hide(mBoot);
}

void cFEIGPauseMaster::BroadcastBootPeer() {
    if (mWorld != nullptr && mWorld->IsHostOrOffline()) mWorld->BroadcastQuitOnline(QUIT_REASON_BOOT, true);
}

bool cFEIGPauseMaster::ShowPeerGamerCard() {
    return mState == STATE_MENU && mWorld != nullptr && mWorld->ShowPeerGamerCard();
}

// Accepts only a notification of kind 0 whose query is of kind 2, and only with an active user
// list; null data gives false.
bool cFEIGPauseMaster::OnOnlineNotification(int32_t kind, const void* data) {
    const auto* query = static_cast<const tOnlineNotification*>(data);
    return query != nullptr && kind == 0 && query->mKind == 2 && mWorld != nullptr && mWorld->HasActiveUserList();
}

// While options are open every event is theirs: only their own ends and the storage button act.
bool cFEIGPauseMaster::OnOptionsEvent(uint32_t name, int32_t answer) {
    // Three things end the options: a finished save, the leave event, or No to the save dialog.
    // Other answers to that dialog are consumed and the options stay open.
    const bool leaves = name == H("Save_Done") || name == H("LeaveOptions") ||
                        (name == fedialogkeys::HASH_DLG_SAVE && static_cast<uint32_t>(answer) == ANSWER_NO);
    if (leaves) {
        for (const char* callout : {"callout_A", "callout_Start"})
            if (cFEWidget* widget = Child(mScreen, callout)) widget->Reset();
        CloseSubScreen();
    } else if (name == H("show_storage") || name == H("hide_storage")) {
        Show(mChangeStorage, name == H("show_storage"));
    }
    return true;
}

// The order of the tests matters. Quit, the sub-screen entries, the map, tutorials, resume, back,
// friends and sign-in are matched first, whatever the state; with the options open, all that
// remains goes to OnOptionsEvent and is consumed, so names tested further down do not act then.
bool cFEIGPauseMaster::HandleEvent(const tFEEventRecord& event, uint32_t) {
    using namespace fedialogkeys;
    if (mWorld == nullptr) return false;
    // The dialogs' answers come in the event's value.
    const uint32_t name = event.mNameHash;
    const uint32_t answer = static_cast<uint32_t>(event.mValue);
    if (name == H("Quit")) {
        mWorld->PlayFESound("FESelect");
        // A host or offline player with the map unlocked, or a demo, gets the dialog that also
        // offers a new game plus and loading. A host without the map goes straight to the quit
        // confirmation, and a client gets its own quit dialog.
        if ((mWorld->IsMapUnlocked() && mWorld->IsHostOrOffline()) || IsDemo())
            ShowDialog(HASH_DLG_PAUSE_MENU_AUTO_SAVE);
        else if (mWorld->IsHostOrOffline())
            ShowDialog(HASH_DLG_QUIT_GAME_CONFIRM);
        else
            ShowDialog(HASH_DLG_QUIT);
        return true;
    }
    for (const tSubScreen& row : SUB_SCREENS) {
        if (name != H(row.mEvent)) continue;
        // Outside the prologue this leaves the loop rather than the method, so the event runs on
        // through the tests below and, with the menu at its top level, ends as unhandled.
        if (row.mState == STATE_BIKE_PARTS && !IsPrologue()) break;
        return OpenSubScreen(row);
    }
    if (name == H("ViewMap")) {
        Navigate("MapLoading", 2, static_cast<int32_t>(H("MapPause")));
    } else if (name == H("ViewTutorials")) {
        Navigate("Tutorials", 1, 28);
    } else if (name == H("Resume")) {
        if (mState == STATE_MENU) Resume();
    } else if (name == H("ProcessBack")) {
        // For this event the value is the controller slot, not a dialog answer.
        OnBack(event.mValue);
    } else if (name == H("Friends")) {
        mWorld->SendSyncMessage(H("LaunchFriends"));
    } else if (name == HASH_DLG_NO_PROFILE_SIGN_IN) {
        if (answer == ANSWER_OK) mWorld->StartSignIn();
    } else if (mState == STATE_OPTIONS) {
        return OnOptionsEvent(name, event.mValue);
    } else if (name == H("LeaveComboCard") || name == H("LeaveBikeParts")) {
        CloseSubScreen();
    } else if (name == H("Combo_Card_tutorial")) {
        Navigate("Tutorials", 1, 15);
    } else if (name == H("Exit_Combo_Card_Tut")) {
        Resume();
    } else if (name == H("Boot")) {
        if (mWorld->GetSessionPlayerCount() > 1) {
            const char* format = mWorld->GetString(BOOT_DIALOG_TEXT);
            FormatText(mBootDialogText, sizeof(mBootDialogText), format != nullptr ? format : "",
                       {mWorld->GetPeerDisplayName(TEXT_LENGTH)});
            ShowDialog(HASH_DLG_BOOT_PLAYER, mBootDialogText);
        }
    } else if (name == H("gamercard")) {
        if (mWorld->IsOnlineCoop()) ShowPeerGamerCard();
    } else if (name == HASH_DLG_BOOT_PLAYER) {
        // The entry is hidden by force at once, without waiting for the session's player count to
        // drop.
        if (answer == ANSWER_YES) {
            BroadcastBootPeer();
            RefreshBootEntry(true, true);
            RefreshGamerCardButton();
        }
    } else if (name == HASH_DLG_PAUSE_MENU_AUTO_SAVE) {
        // Each choice leads to a confirmation of its own. Declining the new game or the load comes
        // back to this dialog.
        if (answer == ANSWER_NEW_GAME_PLUS)
            ShowDialog(HASH_DLG_NEW_GAME_PLUS_CONFIRM);
        else if (answer == ANSWER_LOAD_GAME)
            ShowDialog(HASH_DLG_LOAD_GAME_CONFIRM);
        else if (answer == ANSWER_QUIT)
            ShowDialog(HASH_DLG_QUIT_GAME_CONFIRM);
    } else if (name == HASH_DLG_NEW_GAME_PLUS_CONFIRM) {
        if (answer == ANSWER_YES)
            mWorld->ShowSafeWaitForRemote(mScreen);
        else
            ShowDialog(HASH_DLG_PAUSE_MENU_AUTO_SAVE);
    } else if (name == HASH_DLG_ON_SAFE_WAIT_FOR_REMOTE) {
        // OK sends the request on the host-only route. Any other answer sends operation 4, kind 9,
        // and only if the local co-op record carries the waiting flag.
        if (answer == ANSWER_OK)
            mWorld->BroadcastNegotiation(0, 7, ROUTE_HOST_ONLY);
        else if (mWorld->HasLocalCoopRecordFlag(COOP_RECORD_WAITING))
            mWorld->BroadcastNegotiation(4, 9, ROUTE_NORMAL);
    } else if (name == HASH_DLG_LOAD_GAME_CONFIRM) {
        if (answer == ANSWER_YES)
            Navigate("GameSelect", 1, 8);
        else
            ShowDialog(HASH_DLG_PAUSE_MENU_AUTO_SAVE);
    } else if (name == HASH_DLG_QUIT) {
        if (answer == ANSWER_YES) {
            // The broadcast goes out only if the client could be marked as quitting; the save
            // confirmation follows either way.
            if (mWorld->MarkClientQuitting()) mWorld->BroadcastQuitOnline(QUIT_REASON_CLIENT, false);
            ShowDialog(HASH_DLG_SAVE_CONFIRM, mWorld->GetString(SAVE_CONFIRM_TEXT));
        }
    } else if (name == HASH_DLG_QUIT_GAME_CONFIRM) {
        // Yes quits, with the demo flag set first. On No, a demo outside online co-op with the
        // mission active returns to the choice dialog, a client is asked about saving, and
        // otherwise no further dialog is shown.
        if (answer == ANSWER_YES) {
            if (IsDemo()) mWorld->SetDemoQuitFlag();
            mWorld->QuitOnlineGame();
        } else if (IsDemo() && !mWorld->IsOnlineCoop() && mWorld->GetMissionState("Quellix1") != MISSION_INACTIVE) {
            ShowDialog(HASH_DLG_PAUSE_MENU_AUTO_SAVE);
        } else if (!mWorld->IsHostOrOffline()) {
            ShowDialog(HASH_DLG_SAVE_CONFIRM, mWorld->GetString(SAVE_CONFIRM_TEXT));
        }
    } else if (name == HASH_DLG_SAVE_CONFIRM) {
        if (answer == ANSWER_YES)
            Navigate("GameSelect", 1, 13);
        else
            ShowDialog(HASH_DLG_QUIT_GAME_CONFIRM);
    } else if (name == H("CommitNewGamePlus")) {
        if (mScreen != nullptr) mScreen->RequestBack();
    } else if (name == H("MultiToSinglePlayer")) {
        // The focus moves only while the top menu is showing, so that a partner leaving does not
        // pull it out of an open sub-screen.
        RefreshBootEntry(mState == STATE_MENU, true);
        RefreshGamerCardButton();
    } else {
        return false;
    }
    return true;
}
