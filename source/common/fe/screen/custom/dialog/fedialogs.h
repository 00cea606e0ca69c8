// The game's dialogs as callers ask for them: a dialog key ("DlgSave", "DlgSkipTime" ...) becomes a
// dialog request (priority, layout id, message, buttons with their answers, default button) that the
// dialog manager shows or queues, and the dialog factory makes each request's layout with its dialog
// class when it shows.
#pragma once

#include <cstdint>

#include "library/frontendlib/common/fedialogmanager.h"

class cFEEventHandler;
class cFEScreen;

// One row of the key table.
struct tFEDialogKeyRow {
    uint32_t mKey;
    int32_t mPriority;
    int32_t mLayoutId;
    int32_t mTextId;
    bool mKeepsText;
    int32_t mButtonCount;
    int32_t mDefaultButton;
    int32_t mKinds[tFEDialogRequest::MAX_BUTTONS];
};

namespace fedialogs {
inline constexpr int32_t NUM_BUTTON_KINDS = 19;
inline constexpr int32_t NUM_LAYOUTS = 13;
inline constexpr int32_t SAFE_WAIT_TEXT = 39723;
}  // namespace fedialogs

// The key's row, null for a key of no dialog.
const tFEDialogKeyRow* FindDialogKeyRow(uint32_t key);
// The label and answer of a button kind 1 to 19; {0, 0} for any other.
tFEDialogButton GetDialogButtonKind(int32_t kind);
// The request of the key filled from its row (the caller's text copied where the row keeps it, the
// activation copied when given). False for an unknown key, the request then untouched.
bool FillDialogRequest(uint32_t key, cFEEventHandler* owner, const char* text, const tFENavParams* activation,
                       uint32_t inputFlags, tFEDialogRequest* request);
// The dialog of the key asked for by the owner; the test interpreter hears "dialog_created_<key>".
// True when the dialog manager took it; false for an unknown key or no front end.
bool ShowDialog(uint32_t key, cFEEventHandler* owner, const char* text, const tFENavParams* activation,
                uint32_t inputFlags);
// The co-op partner's wait notice (string 39723), unless one is showing or waiting already.
bool ShowSafeWaitForRemote(cFEEventHandler* owner);
// The layout file of a factory id 0 to 12, null for another.
const char* GetDialogLayout(int32_t id);

// The dialog manager takes the game's dialog factory and sound player, and the front end's named
// events on the dialog channel raise the dialog they name.
void InstallDialogs();
// A front-end event {3, dialog key, channel 0} shows that dialog (owner none); false for any other event.
bool RaiseNamedDialog(int32_t kind, uint32_t name, int32_t channel);
