// The dialog classes the dialog factory attaches to the dialog layouts: the generic dialog (a message by
// string id or text in one of three panel sizes, none to four buttons, the back rule on PC), the co-op
// pause and partner-wait dialogs built on it, the save progress, busy, option-timer, time-skip,
// movie-search and keyboard dialogs. Each reads the request the dialog manager shows on its screen.
#pragma once

#include <cstddef>
#include <cstdint>

#include "library/frontendlib/common/fescreen.h"
#include "library/systemlib/common/hash.h"
#include "source/common/fe/fesynchronizer.h"

struct tFEDialogRequest;
class cFEWidget;

class cFEGenericDialog : public cFECustomScreen {
public:
    static constexpr uint32_t OVERRIDE_STATE = 4;
    static constexpr uint32_t OVERRIDE_OWNER = HashName("cFEGenericDialog");
    // Up to this many characters the message takes the small panel, up to the second the medium one.
    static constexpr size_t SMALL_LENGTH = 40;
    static constexpr size_t MEDIUM_LENGTH = 120;
    static constexpr int32_t INPUT_BACK = 20;

    // Every generic dialog holds the controller in the front-end state while it lives.
    cFEGenericDialog();
    ~cFEGenericDialog() override;

    bool Init() override;
    bool HandleInput(int32_t inputCode, int32_t slot) override;
    bool SetInitialFocus() override;

    // The panel ("small", "medium", "large") of a message of that many characters (UTF-8 counted).
    static uint32_t PanelForMessage(const char* message);
    // What back answers on PC for the request's buttons: "OK" when it is the only one, else "Cancel",
    // else "No" when a button answers it; 0 for none.
    static uint32_t BackAnswer(const tFEDialogRequest& request);
    // The PC controls drive the slot (keyboard and pointer), so back answers.
    static bool PcControlsActive(int32_t slot);

    // The request this dialog shows, null before its screen is showing.
    const tFEDialogRequest* GetRequest() const;
    cFEWidget* GetPanel() const { return mPanel; }

protected:
    // The message in the panel of its size and the button group of the count shown, the labels set;
    // the other panels and groups hidden. The group shown, null for a count outside 0..4.
    cFEWidget* ShowMessage(const char* message, int32_t buttonCount);
    // The message: the string of the request's string id, else its text.
    const char* GetMessage() const;
    void ShowSpinner(bool visible);

    cFEWidget* mPanel = nullptr;
    cFEWidget* mSpinner = nullptr;
    bool mSuspendedViewports = false;
};

// The co-op mini pause menu: its viewports stand while it shows; the pause inputs ask the partner.
class cFEPauseViewportDialog : public cFEGenericDialog {
public:
    static constexpr const char* VIEWPORT_NAME = "cFEPauseViewportDialog";
    cFEPauseViewportDialog();
    ~cFEPauseViewportDialog() override;
    bool Update() override;
    bool HandleInput(int32_t inputCode, int32_t slot) override;

private:
    bool IsPauseBlocked() const;
    bool mPending = false;
};

// Waiting for the co-op partner: the viewports stand; the dialog answers "OK" once the partner is there.
class cFEDlgSafeWaitForRemote : public cFEGenericDialog {
public:
    static constexpr const char* VIEWPORT_NAME = "cFEDlgSafeWaitForRemote";
    cFEDlgSafeWaitForRemote();
    ~cFEDlgSafeWaitForRemote() override;
    bool Update() override;
};

// The save's progress: shown at least three seconds, then it reports the save done and closes.
class cFESaveProgressDialog : public cFEGenericDialog {
public:
    static constexpr float MINIMUM_SECONDS = 3.0f;
    bool Init() override;
    bool Update() override;
    bool HandleInput(int32_t, int32_t) override { return true; }
    bool SetInitialFocus() override { return false; }

private:
    float mElapsed = 0.0f;
    bool mDone = false;
};

// The system's busy notice with its spinner; the dialog manager closes it.
class cFESystemBusyDialog : public cFEGenericDialog {
public:
    bool Init() override;
    bool HandleInput(int32_t, int32_t) override { return true; }
    bool SetInitialFocus() override { return false; }
};

// The PC display options' confirmation: "Cancel" when thirty seconds pass without an answer.
class cFEOptionTimerDialog : public cFEGenericDialog {
public:
    static constexpr float COUNTDOWN_SECONDS = 30.0f;
    static constexpr int32_t COUNTDOWN_TEXT = 10728;
    bool Init() override;
    bool Update() override;
    bool HandleInput(int32_t inputCode, int32_t slot) override;
    bool SetInitialFocus() override;

private:
    void RefreshText();
    float mSecondsLeft = COUNTDOWN_SECONDS;
    bool mAnswered = false;
};

// The time skip: to the next medicine time, to the current case's start, or by one to twenty-four hours.
class cFETimeSkipDialog : public cFECustomScreen {
public:
    static constexpr int32_t MIN_HOURS = 1;
    static constexpr int32_t MAX_HOURS = 24;
    static constexpr int32_t HOURS_TEXT = 4321;
    static constexpr int32_t INPUT_BACK = 20;
    static constexpr int32_t INPUT_LEFT = 40;
    static constexpr int32_t INPUT_RIGHT = 41;

    bool Init() override;
    bool Update() override;
    bool HandleInput(int32_t inputCode, int32_t slot) override;
    bool HandleEvent(const tFEEventRecord& event, uint32_t flags) override;
    bool SetInitialFocus() override;

    // The hours one step on, wrapping within 1..24.
    static int32_t StepHours(int32_t hours, int32_t step);
    int32_t GetHours() const { return mHours; }
    bool IsDone() const { return mDone; }

private:
    void RefreshHours();
    int32_t mHours = MIN_HOURS;
    bool mDone = false;
    bool mAnswered = false;
};

// Searching for a game to join: "skip" once one was found, "exit" before; twenty seconds in the
// automatic mode.
// A synchronised screen: while it shows, the online notifications reach it before the synchroniser acts.
class cFEMovieSearchDialog : public cFESyncedScreen {
public:
    static constexpr float SEARCH_SECONDS = 20.0f;
    ~cFEMovieSearchDialog() override;
    bool Init() override;
    bool Update() override;
    bool HandleInput(int32_t inputCode, int32_t slot) override;
    bool HandleEvent(const tFEEventRecord& event, uint32_t flags) override;

private:
    bool mFound = false;
    bool mAutomatic = false;
    bool mClosed = false;
    float mSecondsLeft = SEARCH_SECONDS;
};

// The on-screen keyboard: forty keys, upper and lower case, an entry that ends in a cursor.
class cFEKeyboardDialog : public cFECustomScreen {
public:
    // The entry's own buffer bounds it, whatever maximum the request asks.
    static constexpr int32_t ENTRY_CAPACITY = 64;
    static constexpr int32_t MAX_ENTRY_LENGTH = ENTRY_CAPACITY - 2;
    static constexpr int32_t ACCEPTED = 0x90000;
    static constexpr int32_t CANCELLED = 0x9000A;
    static constexpr int32_t INVALID_ENTRY_TEXT = 1000;
    static constexpr int32_t LOWER_CASE_FIRST = 958;
    static constexpr int32_t UPPER_CASE_FIRST = 932;
    static constexpr int32_t INPUT_BACKSPACE = 22;
    static constexpr int32_t INPUT_SPACE = 23;
    static constexpr int32_t INPUT_CAPS = 28;

    bool Init() override;
    bool Update() override;
    bool HandleInput(int32_t inputCode, int32_t slot) override;
    bool HandleEvent(const tFEEventRecord& event, uint32_t flags) override;
    bool SetInitialFocus() override;

    // The entry without its cursor.
    const char* GetEntry() const { return mEntry; }
    int32_t GetMaxLength() const { return mMaxLength; }
    // An entry is taken when it has a character and a digit or a capital letter among them.
    static bool IsValidEntry(const char* entry);
    // The named events of the keys ("A" .. "Dot", "Space", "Backspace", "Accept", "Cancel").
    bool OnKey(uint32_t name);

private:
    void Append(char c);
    void RefreshEntry();
    char CharacterOf(int32_t index) const;

    char mEntry[ENTRY_CAPACITY] = {};
    int32_t mLength = 0;
    int32_t mMaxLength = MAX_ENTRY_LENGTH;
    bool mUpperCase = true;
    bool mFirstBackspace = true;
    bool mClosing = false;
    bool mExitRequested = false;
};
