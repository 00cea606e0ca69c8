// The dialog keys' requests, the button kinds, the dialog factory and the dialogs' installation.
#include "source/common/fe/screen/custom/dialog/fedialogs.h"

#include <new>

#include "library/frontendlib/common/femanager.h"
#include "library/frontendlib/common/fescreen.h"
#include "library/frontendlib/common/festringtable.h"
#include "library/systemlib/common/debug.h"
#include "library/systemlib/common/hash.h"
#include "library/systemlib/common/memory.h"
#include "source/common/core/customtestmanager.h"
#include "source/common/fe/fedialogkeys.h"
#include "source/common/fe/fescreen.h"
#include "source/common/fe/fesystem.h"
#include "source/common/fe/screen/custom/dialog/fegenericdialog.h"
#include "source/common/fe/screen/custom/dialog/feonfriends.h"
#include "source/common/fe/screen/custom/ig/feigautosave.h"

namespace {

// The button kinds 1 to 19: the label's string id and the answer's name.
struct tButtonKind {
    // Kind 5 has 0 here: it gives the same "OK" answer as kind 1 but carries no string id for a
    // label.
    int32_t mLabel;
    // Kept as text and hashed by GetDialogButtonKind, so the spelling is what the answer is
    // recognised by. Kinds may share an answer under different labels: 3, 15 and 16 all answer
    // "Yes", and 12 and 14 both answer "StartNewGame", so an owner can't tell them apart by the
    // answer alone.
    const char* mAnswer;
};
// A kind is its position here plus one, and the key rows below refer to kinds by that number. New
// kinds therefore go at the end; one inserted in the middle would shift the buttons of every row
// that uses a later kind. The cash-out row's {15, 2}, for example, reads entries 14 and 1: label
// 10411 answering "Yes" and label 10003 answering "Cancel".
constexpr tButtonKind BUTTON_KINDS[fedialogs::NUM_BUTTON_KINDS] = {
    {10002, "OK"},
    {10003, "Cancel"},
    {10000, "Yes"},
    {10001, "No"},
    {0, "OK"},
    {10019, "Restart"},
    {10020, "Quit"},
    {10021, "Continue"},
    {29010, "PokerBossBattle"},
    {29009, "PokerSurvivor"},
    {29011, "PokerStrip"},
    {32050, "StartNewGame"},
    {32051, "StartNewGamePlus"},
    {32052, "StartNewGame"},
    {10411, "Yes"},
    {31951, "Yes"},
    {31952, "No"},
    {200, "OnPauseOption"},
    {11532, "SetToPrivate"},
};

// Key, priority, layout id, message string id (0 none), whether the caller's text is kept, button
// count (-1: the layout's own controls), default button (-1 none), button kinds.
constexpr tFEDialogKeyRow KEY_ROWS[] = {
    {fedialogkeys::HASH_DLG_PROGRESS, 0, 0, 0, true, 0, -1, {0, 0, 0, 0}},
    {fedialogkeys::HASH_DLG_SYSTEM_BUSY, 1, 4, 0, true, 0, -1, {0, 0, 0, 0}},
    {fedialogkeys::HASH_DLG_GENERIC_OK, 0, 0, 0, true, 1, 0, {1, 0, 0, 0}},
    {fedialogkeys::HASH_DLG_GENERIC_YES_NO, 0, 0, 0, true, 2, 1, {3, 4, 0, 0}},
    {fedialogkeys::HASH_DLG_QUIT, 0, 0, 10010, true, 2, 1, {3, 4, 0, 0}},
    {fedialogkeys::HASH_DLG_BOOT_PLAYER, 0, 0, 0, true, 2, 1, {3, 4, 0, 0}},
    {fedialogkeys::HASH_DLG_GENERIC_OK_CANCEL, 0, 0, 0, true, 2, 1, {1, 2, 0, 0}},
    {fedialogkeys::HASH_DLG_BUY, 0, 0, 0, true, 2, 1, {3, 4, 0, 0}},
    {fedialogkeys::HASH_DLG_SELL, 0, 0, 0, true, 2, 1, {3, 4, 0, 0}},
    {fedialogkeys::HASH_DLG_POKER_GAMETYPE, 0, 0, 29008, true, 3, 0, {9, 10, 11, 0}},
    {fedialogkeys::HASH_DLG_KEYBOARD, 1, 1, 0, false, -1, -1, {0, 0, 0, 0}},
    {fedialogkeys::HASH_DLG_GS_PAUSE, 0, 5, 0, false, -1, -1, {0, 0, 0, 0}},
    {fedialogkeys::HASH_DLG_PAUSE_MENU_AUTO_SAVE, 0, 9, 0, false, -1, -1, {0, 0, 0, 0}},
    {fedialogkeys::HASH_DLG_SKIP_TIME, 0, 11, 0, false, -1, -1, {0, 0, 0, 0}},
    {fedialogkeys::HASH_DLG_PC_OPTION_TIMER, 0, 10, 0, true, 2, 1, {3, 4, 0, 0}},
    {fedialogkeys::HASH_DLG_NEW_GAME_PLUS_CONFIRM, 0, 0, 32216, true, 2, 1, {3, 4, 0, 0}},
    {fedialogkeys::HASH_DLG_LOAD_GAME_CONFIRM, 0, 0, 32215, true, 2, 1, {3, 4, 0, 0}},
    {fedialogkeys::HASH_DLG_QUIT_GAME_CONFIRM, 0, 0, 32214, true, 2, 1, {3, 4, 0, 0}},
    {fedialogkeys::HASH_DLG_QUIT_KXR_RANKED_CONFIRM, 0, 0, 10022, true, 2, 1, {3, 4, 0, 0}},
    {fedialogkeys::HASH_DLG_CASH_OUT_CONFIRM, 0, 0, 0, true, 2, 1, {15, 2, 0, 0}},
    {fedialogkeys::HASH_DLG_TRANSFER_DEVICE_CHANGED, 0, 0, 31963, true, 1, 0, {1, 0, 0, 0}},
    {fedialogkeys::HASH_DLG_TRANSFER_FAILED, 0, 0, 0, true, 1, 0, {1, 0, 0, 0}},
    {fedialogkeys::HASH_DLG_PROLOGUE_DETECTED, 0, 0, 31950, true, 2, 0, {16, 17, 0, 0}},
    {fedialogkeys::HASH_DLG_PROLOGUE_MERGE, 0, 0, 31961, true, 2, 1, {16, 17, 0, 0}},
    {fedialogkeys::HASH_DLG_PROLOGUE_CANCEL, 0, 0, 31962, true, 2, 1, {3, 4, 0, 0}},
    {fedialogkeys::HASH_DLG_SAVE_LOAD_IN_PROGRESS, 2, 3, 0, true, 0, -1, {0, 0, 0, 0}},
    {fedialogkeys::HASH_DLG_SAVE_LOAD_NO_FILE, 2, 0, 32034, true, 1, 0, {1, 0, 0, 0}},
    {fedialogkeys::HASH_DLG_SAVE_LOAD_SAVE_DONE, 2, 0, 0, true, 1, 0, {1, 0, 0, 0}},
    {fedialogkeys::HASH_DLG_SAVE_LOAD_GAME_DATA_SAVE_FAIL, 2, 0, 0, true, 1, 0, {1, 0, 0, 0}},
    {fedialogkeys::HASH_DLG_SAVE_LOAD_LOAD_FAILED, 2, 0, 32007, true, 1, 0, {1, 0, 0, 0}},
    {fedialogkeys::HASH_DLG_SAVE_LOAD_BOOTUP_LOAD_FAILED, 2, 0, 32045, true, 1, 0, {1, 0, 0, 0}},
    {fedialogkeys::HASH_DLG_SAVE_LOAD_NO_FREESPACE_PC, 0, 0, 32013, true, 1, 0, {1, 0, 0, 0}},
    {fedialogkeys::HASH_DLG_SAVE_LOAD_AUTO_DLG_NOT_SIGN_IN, 0, 0, 32041, true, 1, 0, {1, 0, 0, 0}},
    {fedialogkeys::HASH_DLG_SAVE_CONFIRM, 0, 0, 0, true, 2, 0, {3, 4, 0, 0}},
    {fedialogkeys::HASH_DLG_SAVE_LOAD_NEW_GAME, 0, 0, 32048, true, 2, 0, {12, 2, 0, 0}},
    {fedialogkeys::HASH_DLG_SAVE_LOAD_NEW_GAME_PLUS, 0, 0, 32049, true, 2, 0, {13, 2, 0, 0}},
    {fedialogkeys::HASH_DLG_SAVE_LOAD_NEW_CHAR, 0, 0, 32053, true, 2, 0, {14, 2, 0, 0}},
    {fedialogkeys::HASH_DLG_SAVE_LOAD_DEVICE_SAVE_FLOW, 0, 0, 32046, true, 2, 0, {3, 4, 0, 0}},
    {fedialogkeys::HASH_DLG_SAVE_LOAD_DEVICE_LOAD_FLOW, 0, 0, 32047, true, 2, 0, {3, 4, 0, 0}},
    {fedialogkeys::HASH_DLG_SAVE_LOAD_DEVICE_NOT_PRESENT, 0, 0, 32014, true, 2, 0, {3, 4, 0, 0}},
    {fedialogkeys::HASH_DLG_SAVE_LOAD_DEVICE_CHANGED, 0, 0, 32016, true, 2, 0, {3, 4, 0, 0}},
    {fedialogkeys::HASH_DLG_SAVE_LOAD_NO_FREESPACE, 0, 0, 0, true, 2, 1, {3, 4, 0, 0}},
    {fedialogkeys::HASH_DLG_SAVE_LOAD_OVERWRITE_LOAD_FAIL, 0, 0, 32037, true, 2, 1, {3, 4, 0, 0}},
    {fedialogkeys::HASH_DLG_SAVE_LOAD_OVERWRITE, 0, 0, 0, true, 2, 1, {3, 4, 0, 0}},
    {fedialogkeys::HASH_DLG_SAVE_LOAD_CONFIRM, 0, 0, 32024, true, 2, 1, {3, 4, 0, 0}},
    {fedialogkeys::HASH_DLG_SAVE_LOAD_NOT_SIGN_IN, 0, 0, 32028, true, 2, 0, {3, 4, 0, 0}},
    {fedialogkeys::HASH_DLG_SAVE_LOAD_STORAGE_CANCEL, 0, 0, 0, true, 2, 0, {3, 4, 0, 0}},
    {fedialogkeys::HASH_DLG_SAVE, 0, 0, 0, true, 3, 0, {3, 4, 2, 0}},
    {fedialogkeys::HASH_DLG_ON_FRIENDS, 0, 6, 0, false, -1, -1, {0, 0, 0, 0}},
    {fedialogkeys::HASH_DLG_MOVIE_SEARCH, 0, 7, 0, false, -1, -1, {0, 0, 0, 0}},
    {fedialogkeys::HASH_DLG_CONNECTING, 0, 0, 0, true, 0, -1, {0, 0, 0, 0}},
    {fedialogkeys::HASH_DLG_ESTABLISHING_CONN_MESH, 0, 0, 11507, true, 0, -1, {0, 0, 0, 0}},
    {fedialogkeys::HASH_DLG_EXCHANGING_GAME_DATA, 0, 0, 11510, true, 0, -1, {0, 0, 0, 0}},
    {fedialogkeys::HASH_DLG_INVITE_FAILED, 0, 0, 0, true, 1, 0, {1, 0, 0, 0}},
    {fedialogkeys::HASH_DLG_INSUFFICIENT_LIVE_PRIVILEGES, 0, 0, 11500, true, 1, 0, {1, 0, 0, 0}},
    {fedialogkeys::HASH_DLG_INSUFFICIENT_ONLINE_PRIVILEGES, 0, 0, 11501, true, 1, 0, {1, 0, 0, 0}},
    {fedialogkeys::HASH_DLG_INSUFFICIENT_ONLINE_CHAT_PRIVILEGES, 0, 0, 39725, true, 1, 0, {1, 0, 0, 0}},
    {fedialogkeys::HASH_DLG_CONNECTION_FAILED, 0, 0, 0, true, 1, 0, {1, 0, 0, 0}},
    {fedialogkeys::HASH_DLG_WAIT, 0, 0, 0, true, 1, 0, {2, 0, 0, 0}},
    {fedialogkeys::HASH_DLG_SEARCHING_FOR_GAME, 0, 0, 11505, true, 1, 0, {2, 0, 0, 0}},
    {fedialogkeys::HASH_DLG_HOST_LEAVE, 0, 0, 0, true, 1, 0, {1, 0, 0, 0}},
    {fedialogkeys::HASH_DLG_NO_ACCOUNT_SIGN_IN, 0, 0, 11503, true, 1, 0, {1, 0, 0, 0}},
    {fedialogkeys::HASH_DLG_MATCHMAKING_IN_PROGRESS, 0, 0, 0, true, 1, 0, {2, 0, 0, 0}},
    {fedialogkeys::HASH_DLG_ON_HOST_LOST_CONN, 1, 0, 0, true, 1, 0, {1, 0, 0, 0}},
    {fedialogkeys::HASH_DLG_ON_CLIENT_LOST_CONN, 1, 0, 0, true, 1, 0, {1, 0, 0, 0}},
    {fedialogkeys::HASH_DLG_ON_SIGNED_OUT, 1, 0, 0, true, 1, 0, {1, 0, 0, 0}},
    {fedialogkeys::HASH_DLG_ON_DLC_INSTALLED, 1, 0, 32043, true, 1, 0, {1, 0, 0, 0}},
    {fedialogkeys::HASH_DLG_ON_DLC_REMOVED, 1, 0, 32061, true, 1, 0, {1, 0, 0, 0}},
    {fedialogkeys::HASH_DLG_ON_DLC_CORRUPT, 0, 0, 32062, true, 1, 0, {1, 0, 0, 0}},
    {fedialogkeys::HASH_DLG_ON_MATCHMAKING_ERROR, 0, 0, 0, true, 1, 0, {1, 0, 0, 0}},
    {fedialogkeys::HASH_DLG_ON_MATCHMAKING_DECLINED, 0, 0, 11523, true, 1, 0, {1, 0, 0, 0}},
    {fedialogkeys::HASH_DLG_NO_PROFILE_SIGN_IN, 0, 0, 11502, true, 1, 0, {1, 0, 0, 0}},
    {fedialogkeys::HASH_DLG_NO_MATCHES_FOUND, 0, 0, 0, true, 2, 0, {3, 4, 0, 0}},
    {fedialogkeys::HASH_DLG_ON_HOST_CONFIRM_COOP_JOIN, 0, 0, 0, true, 3, 0, {3, 4, 19, 0}},
    {fedialogkeys::HASH_DLG_LOST_PROGRESS, 1, 0, 11522, true, 2, 0, {3, 4, 0, 0}},
    {fedialogkeys::HASH_DLG_ON_CLIENT_JOIN, 0, 0, 0, true, 1, 0, {2, 0, 0, 0}},
    {fedialogkeys::HASH_DLG_NO_MATCHES_FOUND_QUIT_ONLY, 0, 0, 11524, true, 1, 0, {1, 0, 0, 0}},
    {fedialogkeys::HASH_DLG_ON_MINI_PAUSE_MENU, 0, 8, 0, true, 1, 0, {18, 0, 0, 0}},
    {fedialogkeys::HASH_DLG_ON_SAFE_WAIT_FOR_REMOTE, 0, 12, 0, true, 1, 0, {2, 0, 0, 0}},
    {fedialogkeys::HASH_DLG_ON_LEADER_BOARD_ERROR, 0, 0, 11548, true, 1, 0, {1, 0, 0, 0}},
};
// KEY_ROWS has no declared bound, so its size is the number of rows written, and a forgotten or
// surplus row stops the build here.
static_assert(sizeof(KEY_ROWS) / sizeof(KEY_ROWS[0]) == fedialogkeys::NUM_KEYS, "a row for each dialog key");

// Compares the rows with KEYS position by position at compile time. The order matters because
// FillDialogRequest uses a row's index to look up the key's text; two swapped rows would still be
// found by key but would give their requests each other's names.
constexpr bool RowsFollowTheKeys() {
    for (int32_t i = 0; i < fedialogkeys::NUM_KEYS; ++i)
        if (KEY_ROWS[i].mKey != fedialogkeys::KEYS[i].mHash) return false;
    return true;
}
static_assert(RowsFollowTheKeys(), "the rows follow the dialog keys' order");

// Indexed by layout id, in step with CLASSES below. Ids may share a layout file and differ only in
// their class: 2, 3, 4 and 10 all load dlg_generic_sml.txt, yet 3 runs the save progress dialog
// and 10 the option timer. An id must therefore not be merged with another just because the file
// is the same.
constexpr const char* LAYOUTS[fedialogs::NUM_LAYOUTS] = {
    "dlg_generic.txt",     "on_keyboard.txt",   "dlg_generic_sml.txt",  "dlg_generic_sml.txt", "dlg_generic_sml.txt",
    "dlg_gs_pause.txt",    "on_friends.txt",    "dlg_movie_search.txt", "dlg_generic.txt",     "ig_autosave.txt",
    "dlg_generic_sml.txt", "dlg_time_skip.txt", "dlg_generic.txt"};

// Gives each dialog class a plain function of the same signature, so that CLASSES can hold them as
// pointers. T needs a default constructor and must convert to cFECustomScreen. The object is
// placed in the heap passed in, which is the one its screen is created in.
template <class T>
cFECustomScreen* Make(int32_t heap) {
    return new (MAP_FE, heap, MEM_PERM) T;
}

// The dialog class of each factory id; the pause menu's save-and-quit dialog is the game-over and save
// menu's class, and the game show's pause dialog runs without one until the game-show screens.
using tMaker = cFECustomScreen* (*)(int32_t heap);
// Must keep the order of LAYOUTS, since CreateDialog uses one id for both tables. Only id 5 is
// null, and CreateDialog tests for that before calling the maker.
constexpr tMaker CLASSES[fedialogs::NUM_LAYOUTS] = {Make<cFEGenericDialog>,
                                                    Make<cFEKeyboardDialog>,
                                                    Make<cFEGenericDialog>,
                                                    Make<cFESaveProgressDialog>,
                                                    Make<cFESystemBusyDialog>,
                                                    nullptr,
                                                    Make<cFEOnFriends>,
                                                    Make<cFEMovieSearchDialog>,
                                                    Make<cFEPauseViewportDialog>,
                                                    Make<cFEIGAutoSave>,
                                                    Make<cFEOptionTimerDialog>,
                                                    Make<cFETimeSkipDialog>,
                                                    Make<cFEDlgSafeWaitForRemote>};

// A negative result from GetFrontEndHeap means no usable heap number, so heap 0 is used instead
// and callers can pass the result on without a check.
int32_t StructuresHeap() { return GetFrontEndHeap(0) >= 0 ? GetFrontEndHeap(0) : 0; }

// Fits the factory to the dialog manager's hook. Only the layout id is taken from the request; its
// text, buttons and owner do not reach the factory.
cFEScreen* CreateDialogScreen(const tFEDialogRequest& request, int32_t heap, uint32_t mode) {
    return cFEScreenFactory::CreateDialog(request.mLayoutId, heap, mode);
}

// Without a front end system the cue is dropped silently.
void PlayDialogSound(const char* cue, uint32_t flags) {
    if (cFESystem* system = cFESystem::Instance()) system->PlaySound(cue, flags);
}

}  // namespace

// Returns a pointer into KEY_ROWS itself, not to a copy: FillDialogRequest subtracts the table's
// start from it to get the row's index. Null means the key is unknown, which ShowDialog and
// RaiseNamedDialog also use as their test for whether a hash names a dialog.
const tFEDialogKeyRow* FindDialogKeyRow(uint32_t key) {
    for (const tFEDialogKeyRow& row : KEY_ROWS)
        if (row.mKey == key) return &row;
    return nullptr;
}

// Kinds count from 1 so that 0 can mark an unused slot in a key row. Zero and out-of-range kinds
// give a default button. Kind 3 reads entry 2 and gives label 10000 with the hash of "Yes".
tFEDialogButton GetDialogButtonKind(int32_t kind) {
    if (kind < 1 || kind > fedialogs::NUM_BUTTON_KINDS) return {};
    const tButtonKind& entry = BUTTON_KINDS[kind - 1];
    return {entry.mLabel, HashName(entry.mAnswer)};
}

// Null for an id outside the table. CreateDialog relies on this as its only range check before it
// indexes CLASSES.
const char* GetDialogLayout(int32_t id) { return id >= 0 && id < fedialogs::NUM_LAYOUTS ? LAYOUTS[id] : nullptr; }

// Combines a key's fixed row with what the caller supplies. On an unknown key or a null request it
// returns false before writing anything. HASH_DLG_QUIT, for example, gives layout 0, message
// 10010, two buttons (Yes, No) and default button 1, which counts from 0 and so is No.
bool FillDialogRequest(uint32_t key, cFEEventHandler* owner, const char* text, const tFENavParams* activation,
                       uint32_t inputFlags, tFEDialogRequest* request) {
    const tFEDialogKeyRow* row = FindDialogKeyRow(key);
    if (row == nullptr || request == nullptr) return false;
    request->mPriority = row->mPriority;
    request->mKey = row->mKey;
    // The rows follow the key set, whose text names the dialog.
    request->mKeyName = fedialogkeys::KEYS[row - KEY_ROWS].mText;
    request->mLayoutId = row->mLayoutId;
    request->mTextId = row->mTextId;
    // The rows that drop the caller's text are those with a button count of -1, whose layouts
    // bring their own controls.
    request->SetText(row->mKeepsText ? text : nullptr);
    request->mButtonCount = row->mButtonCount;
    request->mDefaultButton = row->mDefaultButton;
    request->mInputFlags = inputFlags;
    // Goes through all the slots, not just the button count, so unused ones are reset to default
    // buttons and nothing stays from an earlier filling.
    for (int32_t i = 0; i < tFEDialogRequest::MAX_BUTTONS; ++i)
        request->mButtons[i] = GetDialogButtonKind(row->mKinds[i]);
    request->mOwner = owner;
    // With no activation given, the request keeps the parameters it already had.
    if (activation != nullptr) request->mActivation = *activation;
    return true;
}

// Builds a request from the key's row and hands it to the dialog manager. False can mean an
// unknown key, no manager, no memory, or a request the manager turned down.
bool ShowDialog(uint32_t key, cFEEventHandler* owner, const char* text, const tFENavParams* activation,
                uint32_t inputFlags) {
    // Checked before anything is allocated. It also means the FillDialogRequest call below can't
    // fail on the key, which is why its result is not looked at.
    if (FindDialogKeyRow(key) == nullptr) {
        dbLog("[FE] No dialog has the key %08x\n", key);
        return false;
    }
    cFEManager* manager = cFEManager::Instance();
    if (manager == nullptr) return false;
    // Allocated on the heap because the request has to outlive this call: the pointer goes to the
    // dialog manager and is not deleted here.
    tFEDialogRequest* request = new (MAP_FE, StructuresHeap(), MEM_PERM) tFEDialogRequest;
    if (request == nullptr) {
        dbLog("[FE] No memory for a dialog request\n");
        return false;
    }
    FillDialogRequest(key, owner, text, activation, inputFlags, request);
    // Told before the request is handed over, so the test manager hears of the key whatever
    // RequestDialog answers.
    GetCustomTestManager().OnDialogCreated(key);
    return manager->GetDialogManager().RequestDialog(request);
}

// Puts up the wait dialog unless it is already open, so repeated calls do not stack copies. False
// therefore also covers the case where the dialog is already showing.
bool ShowSafeWaitForRemote(cFEEventHandler* owner) {
    const cFEManager* manager = cFEManager::Instance();
    if (manager == nullptr) return false;
    if (manager->GetDialogManager().IsDialogOpen(fedialogkeys::HASH_DLG_ON_SAFE_WAIT_FOR_REMOTE)) return false;
    // The row for this key has message id 0 but keeps the caller's text, so the message has to be
    // fetched and passed here.
    return ShowDialog(fedialogkeys::HASH_DLG_ON_SAFE_WAIT_FOR_REMOTE, owner,
                      cFEStringTable::GetString(fedialogs::SAFE_WAIT_TEXT), nullptr, 0);
}

// Lets a custom action event on channel 0 raise a dialog when its name is a dialog key's hash.
// Such a dialog has no owner to receive the answer and no caller text. True means that the event
// named a dialog, not that one was shown, since ShowDialog's result is dropped.
bool RaiseNamedDialog(int32_t kind, uint32_t name, int32_t channel) {
    if (kind != cFEManager::EVENT_KIND_CUSTOM_ACTION || channel != 0 || FindDialogKeyRow(name) == nullptr) return false;
    ShowDialog(name, nullptr, nullptr, nullptr, 0);
    return true;
}

// Creates the screen from the id's layout, then attaches a new object of the id's dialog class. An
// id with a null class still gives a working screen, just with no custom screen attached.
cFEScreen* cFEScreenFactory::CreateDialog(int32_t id, int32_t heap, uint32_t mode) {
    const char* layout = GetDialogLayout(id);
    if (layout == nullptr) return nullptr;
    // A negative heap asks for the default one. It is settled here so that the screen and its
    // dialog object come from the same heap.
    if (heap < 0) heap = StructuresHeap();
    cFEScreen* screen = CreateScreen(layout, heap, mode);
    // Leaves before the dialog object is made, which would otherwise have no screen to belong to.
    if (screen == nullptr) return nullptr;
    // A dialog screen has its dialog class and no screen id.
    screen->SetCustomScreen(CLASSES[id] != nullptr ? CLASSES[id](heap) : nullptr, 0);
    return screen;
}

// Connects both directions: the dialog manager calls back here to create and destroy screens and
// play sounds, and the front end system passes events to RaiseNamedDialog. Creation and
// destruction both go through cFEScreenFactory, so they should be changed as a pair.
void InstallDialogs() {
    tFEDialogHooks hooks;
    hooks.mCreateScreen = CreateDialogScreen;
    hooks.mDestroyScreen = cFEScreenFactory::DestroyScreen;
    hooks.mPlaySound = PlayDialogSound;
    cFEDialogManager::SetHooks(hooks);
    cFESystem::SetDialogEventHook(RaiseNamedDialog);
}
