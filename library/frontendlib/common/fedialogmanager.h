// The dialog manager: the dialogs shown above whatever screens run. It keeps the showing dialogs and the
// waiting ones, each list highest priority first, decides which waiting dialog may appear, has the
// game's dialog factory make and destroy the dialog screens, gives them draw orders above the screens,
// offers input to the top dialog before the screens, updates and draws them, and turns a dialog's exit
// into an answer event {7, key, answer} for the handler that asked. It is every dialog screen's
// navigation handler, so a dialog's back and exit requests arrive here.
#pragma once

#include <cstdint>

#include "library/frontendlib/common/fenavigationhandler.h"
#include "library/systemlib/common/math.h"

class cFEScreen;
class cFEEventHandler;
class cFEScreenManagerBase;

struct tFEDialogButton {
    int32_t mLabel = 0;    // string id of the label
    uint32_t mAnswer = 0;  // name hash of the answer ("Yes", "OK" ...)
};

// One requested dialog: queued, then showing (with its screen), then closing, then freed.
struct tFEDialogRequest {
    static constexpr int32_t MAX_BUTTONS = 4;
    // The caller's text is copied (at most 511 characters): a buffer the caller reuses or frees while the
    // dialog waits never changes or dangles its message.
    static constexpr int32_t TEXT_LENGTH = 512;
    // Input flags: input passes to the screens below (the dialog takes none); controller slots above 7
    // are ignored.
    static constexpr uint32_t INPUT_PASS_THROUGH = 0x1;
    static constexpr uint32_t INPUT_FIRST_EIGHT = 0x2;
    static constexpr int32_t ACTIVATION_DIALOG = 4;

    int32_t mPriority = 0;
    uint32_t mKey = 0;
    // The key's own text, for the logs (a constant of the key table; null for none).
    const char* mKeyName = nullptr;
    int32_t mLayoutId = 0;
    int32_t mTextId = 0;
    bool mHasText = false;
    char mText[TEXT_LENGTH] = {};
    // -1 when the layout has controls of its own.
    int32_t mButtonCount = 0;
    int32_t mDefaultButton = -1;
    tFEDialogButton mButtons[MAX_BUTTONS];
    cFEEventHandler* mOwner = nullptr;
    cFEScreen* mScreen = nullptr;
    tFENavParams mActivation{ACTIVATION_DIALOG, 0};
    uint32_t mInputFlags = 0;
    tFEDialogRequest* mNext = nullptr;

    // Copies the text, cut to the buffer; null keeps none.
    void SetText(const char* text);
    // The message when no string id is given, "" for none.
    const char* GetText() const { return mHasText ? mText : ""; }
    // What the log lines call the dialog: its text, else its key's.
    const char* GetName() const;
};

// What the manager uses of the game: the dialog factory and the front-end sound player.
struct tFEDialogHooks {
    // The dialog screen of the request's layout id with its dialog class attached; null when none loads.
    cFEScreen* (*mCreateScreen)(const tFEDialogRequest& request, int32_t heap, uint32_t mode) = nullptr;
    void (*mDestroyScreen)(cFEScreen* screen) = nullptr;
    // Flag bit 0: the cue plays even when another played during the input.
    void (*mPlaySound)(const char* cue, uint32_t flags) = nullptr;
};

class cFEDialogManager : public cFENavigationHandler {
public:
    static constexpr int32_t EVENT_KIND_ANSWER = 7;
    static constexpr int32_t EVENT_KIND_NAMED = 3;
    static constexpr int32_t BACK_SLOT = 16;
    static constexpr int32_t ANSWER_OVERRIDE_SLOT = 4;
    static constexpr uint32_t PLAY_ALWAYS = 0x1;

    cFEDialogManager();
    // Every dialog left goes, its screen after the draw thread has finished with it.
    ~cFEDialogManager() override;

    // The front end's manager (the front-end manager's, or the last one made), null while none exists.
    static cFEDialogManager* Instance() { return mInstance; }
    static void SetHooks(const tFEDialogHooks& hooks);
    // The button names of an n-button layout (rows 1 to 4, columns 0..n-1); 0 elsewhere.
    static uint32_t GetButtonName(int32_t count, int32_t index);

    void AttachScreenManager(cFEScreenManagerBase* screens) { mScreenManager = screens; }
    void SetHeap(int32_t heap, uint32_t mode) {
        mHeap = heap;
        mMode = mode;
    }

    // ---- Requests ----
    // Takes the request (the manager owns it from now on, null is refused), queues it by priority and
    // shows the next dialog that may show.
    bool RequestDialog(tFEDialogRequest* request);
    // The head of the queue, when no showing dialog of at least its priority holds it back (unless it
    // asked from that dialog's screen); a dialog still closing is finished first. True when one showed.
    bool ShowNextDialog();
    // The showing dialog with that key and owner begins its exit; a queued one is freed. False when none.
    bool CloseDialog(uint32_t key, const cFEEventHandler* owner);
    // The same without the exit: a matching closing or showing dialog goes at once.
    bool CloseDialogNow(uint32_t key, const cFEEventHandler* owner);
    // The top dialog begins its exit; false without one.
    bool CloseTopDialog();
    // Every dialog of the owner goes, showing or waiting, without an event (the owner is going).
    void CloseDialogsOfOwner(const cFEEventHandler* owner);
    // The owners hear {3, "ON_DESTROY_ALL_DIALOGS", value} and every dialog goes.
    void DestroyAllDialogs(int32_t value);

    // ---- Answers ----
    // The dialog of the screen closes with the answer (the focused button's, by the button rules).
    void AnswerDialogOfScreen(cFEScreen* screen, uint32_t answer, int32_t slot);
    void DialogResult(tFEDialogRequest* request, uint32_t code, int32_t slot);
    // The first showing dialog answers 0 (a back) for slot 16.
    void CancelTopDialog();

    // ---- The frame ----
    // The screens' input goes to the top dialog first: true when the dialog took it, so that the
    // screens below never see input while a modal dialog shows.
    bool HandleInput(int32_t inputCode, int32_t slot);
    void Update(float timeStep);
    void RenderDialogs(const MATRIX44& matrix);
    // The screens of the showing dialogs made again, from the bottom up (a new chain under them).
    void RecreateDialogScreens();

    // ---- Queries ----
    bool IsDialogOpen(uint32_t key) const {
        return FindActiveDialog(key) != nullptr || FindQueuedDialog(key) != nullptr;
    }
    tFEDialogRequest* FindActiveDialog(uint32_t key) const;
    tFEDialogRequest* FindQueuedDialog(uint32_t key) const;
    cFEScreen* GetDialogScreen(uint32_t key) const;
    // The showing request of a dialog screen (what its dialog class fills itself from), null for none.
    tFEDialogRequest* FindDialogOfScreen(const cFEScreen* screen) const;
    // The top dialog: the last shown that is not closing.
    tFEDialogRequest* GetTopDialog() const { return FirstOpen(); }
    tFEDialogRequest* GetClosingDialog() const { return mClosing; }
    const tFEDialogRequest* GetActiveList() const { return mActive; }
    const tFEDialogRequest* GetQueuedList() const { return mQueued; }
    // A dialog shows that takes the pads (not passing input through): the game's own input stands.
    bool IsInputHeld() const;
    // The frame time of the update under way (what the dialog classes count their times with).
    float GetTimeStep() const { return mTimeStep; }

    // ---- The dialog screens' navigation ----
    void GoTo(uint32_t, const tFENavParams*) override {}
    void FollowDefault(const tFENavParams*) override {}
    void GoBack(const tFENavParams*) override { CancelTopDialog(); }
    void ExitScreen(cFEScreen* screen, int32_t code, int32_t value) override;
    bool CanGoTo(uint32_t) override { return false; }
    bool CanGoBack() override { return true; }
    bool HasDefault() override { return false; }
    void OnExitCompleted(cFEScreen* screen) override;

private:
    static void Insert(tFEDialogRequest** list, tFEDialogRequest* request);
    static bool Unlink(tFEDialogRequest** list, const tFEDialogRequest* request);
    static tFEDialogRequest* Find(tFEDialogRequest* list, uint32_t key, const cFEEventHandler* owner);
    // The first showing dialog that is not closing.
    tFEDialogRequest* FirstOpen() const;
    void BeginClose(tFEDialogRequest* request);
    // The closing dialog leaves: its screen exits and goes, the request is freed.
    void FinishClosing();
    // A showing dialog's screen exits and goes and the request is freed (it is in no list any more).
    void DestroyRequest(tFEDialogRequest* request);
    void DestroyScreen(cFEScreen* screen);
    cFEScreen* CreateScreen(tFEDialogRequest* request, int32_t* drawCounter);
    int32_t ComputeDrawOrderBase() const;
    void PlaySound(const char* cue, uint32_t flags) const;

    tFEDialogRequest* mActive = nullptr;
    tFEDialogRequest* mQueued = nullptr;
    tFEDialogRequest* mClosing = nullptr;
    bool mCloseRequested = false;
    int32_t mDrawOrderBase = 0;
    float mTimeStep = 0.0f;
    cFEScreenManagerBase* mScreenManager = nullptr;
    int32_t mHeap = 0;
    uint32_t mMode = 6;
    // Bumped whenever a list changes, so that a walk over it stops.
    uint32_t mChanges = 0;
    // While every dialog goes, none shows.
    bool mTearingDown = false;
    // The dialog screen in its update or input, and the one of those that went meanwhile: it is
    // destroyed once the screen has returned.
    cFEScreen* mUpdatingScreen = nullptr;
    cFEScreen* mDeferredScreen = nullptr;

    // The manager made before this one, the instance again once this one goes.
    cFEDialogManager* mPrevious;
    static inline cFEDialogManager* mInstance = nullptr;
};
