// The dialog manager's lists, showing, closing, answers and frame.
#include "library/frontendlib/common/fedialogmanager.h"

#include <cstring>

#include "library/frontendlib/common/fefocusable.h"
#include "library/frontendlib/common/fescreen.h"
#include "library/frontendlib/common/fescreenmanagerbase.h"
#include "library/renderlib/common/renderobject.h"
#include "library/systemlib/common/debug.h"
#include "library/systemlib/common/hash.h"

namespace {

// One set of hooks serves every manager. Each entry may be null and is tested before its call:
// without them no screen is made, a screen is freed with delete, and cues stay silent.
tFEDialogHooks gHooks;

constexpr uint32_t ANSWER_OK = HashName("OK");
constexpr uint32_t ANSWER_CANCEL = HashName("Cancel");
constexpr uint32_t ANSWER_NO = HashName("No");
constexpr uint32_t ON_DESTROY_ALL_DIALOGS = HashName("ON_DESTROY_ALL_DIALOGS");
// The one dialog drawn through the caller's matrix.
constexpr uint32_t MOVIE_SEARCH_DIALOG = HashName("DlgMovieSearch");
constexpr const char* SOURCE_NAME = "library/frontendlib/common/fedialogmanager";
// The draw and rebuild walks copy the list from its head into a fixed array, so they reach the 64
// topmost dialogs.
constexpr int32_t MAX_WALKED = 64;

// Row n names the buttons of an n-button layout, in order.
constexpr uint32_t gFEDialogButtonNames[5][5] = {
    {},
    {HashName("one_btn_1")},
    {HashName("two_btn_1"), HashName("two_btn_2")},
    {HashName("three_btn_1"), HashName("three_btn_2"), HashName("three_btn_3")},
    {HashName("four_btn_1"), HashName("four_btn_2"), HashName("four_btn_3"), HashName("four_btn_4")},
};

// A screen is an event handler as well as a widget: an owner is compared with the screen's handler part.
const cFEEventHandler* HandlerOf(const cFEScreen* screen) { return screen; }

}  // namespace

// Null and "" differ: null clears mHasText, while "" keeps it set with an empty message.
void tFEDialogRequest::SetText(const char* text) {
    mHasText = text != nullptr;
    mText[0] = '\0';
    if (text == nullptr) return;
    // The length stops at 511, which leaves the last byte for the terminator: a text of 600
    // characters keeps its first 511.
    const size_t length = strnlen(text, TEXT_LENGTH - 1);
    std::memcpy(mText, text, length);
    mText[length] = '\0';
}

// An empty text falls through to the key's name, so the result is never null and can go straight
// into a log format.
const char* tFEDialogRequest::GetName() const {
    if (mHasText && mText[0] != '\0') return mText;
    return mKeyName != nullptr ? mKeyName : "";
}

// The managers form a stack through mPrevious: the newest is the instance, and its destructor
// hands the place back.
cFEDialogManager::cFEDialogManager() : mPrevious(mInstance) { mInstance = this; }

cFEDialogManager::~cFEDialogManager() {
    if (mInstance == this) mInstance = mPrevious;
    // From here ShowNextDialog returns at once, so a screen's exit can't bring up a waiting dialog
    // while the lists are emptied.
    mTearingDown = true;
    FinishClosing();
    while (mActive != nullptr) {
        tFEDialogRequest* request = mActive;
        // The head leaves the list before it is destroyed, because DestroyRequest frees the
        // request without unlinking it.
        mActive = request->mNext;
        DestroyRequest(request);
    }
    while (mQueued != nullptr) {
        tFEDialogRequest* request = mQueued;
        mQueued = request->mNext;
        DestroyRequest(request);
    }
}

void cFEDialogManager::SetHooks(const tFEDialogHooks& hooks) { gHooks = hooks; }

uint32_t cFEDialogManager::GetButtonName(int32_t count, int32_t index) {
    // The count picks the row and the index the column: (3, 1) gives the hash of "three_btn_2",
    // while (2, 2) gives 0 because a two-button row ends at index 1.
    if (count < 1 || count > 4 || index < 0 || index >= count) return 0;
    return gFEDialogButtonNames[count][index];
}

// ---- Lists ----

void cFEDialogManager::Insert(tFEDialogRequest** list, tFEDialogRequest* request) {
    // The walk holds the address of the link rather than the entry, so an insert at the head needs
    // no case of its own. With priorities 5, 3, 3, 1 in the list, a new 3 lands after the second
    // 3: equals keep the order they came in.
    tFEDialogRequest** link = list;
    // Past every entry of at least its priority; a dialog asked by a showing dialog goes right above it.
    while (*link != nullptr && (*link)->mPriority >= request->mPriority) {
        // The null test matters for a request without an owner: a null screen converts to a null
        // handler and would match it. Waiting requests have no screen, so this rule acts on the
        // active list only.
        if ((*link)->mScreen != nullptr && HandlerOf((*link)->mScreen) == request->mOwner) break;
        link = &(*link)->mNext;
    }
    request->mNext = *link;
    *link = request;
}

// The request is found by its address and is not freed; false means that it was not in this list.
bool cFEDialogManager::Unlink(tFEDialogRequest** list, const tFEDialogRequest* request) {
    for (tFEDialogRequest** link = list; *link != nullptr; link = &(*link)->mNext) {
        if (*link != request) continue;
        *link = request->mNext;
        const_cast<tFEDialogRequest*>(request)->mNext = nullptr;
        return true;
    }
    return false;
}

// Both key and owner must match, so two owners can use the same key without closing each other's
// dialogs.
tFEDialogRequest* cFEDialogManager::Find(tFEDialogRequest* list, uint32_t key, const cFEEventHandler* owner) {
    for (tFEDialogRequest* request = list; request != nullptr; request = request->mNext)
        if (request->mKey == key && request->mOwner == owner) return request;
    return nullptr;
}

// A dialog in its exit stays in the active list until FinishClosing, so it has to be skipped here
// or it would still hold back the queue.
tFEDialogRequest* cFEDialogManager::FirstOpen() const {
    for (tFEDialogRequest* request = mActive; request != nullptr; request = request->mNext)
        if (request != mClosing) return request;
    return nullptr;
}

// The owner is not compared, and a dialog in its exit is still found.
tFEDialogRequest* cFEDialogManager::FindActiveDialog(uint32_t key) const {
    for (tFEDialogRequest* request = mActive; request != nullptr; request = request->mNext)
        if (request->mKey == key) return request;
    return nullptr;
}

tFEDialogRequest* cFEDialogManager::FindQueuedDialog(uint32_t key) const {
    for (tFEDialogRequest* request = mQueued; request != nullptr; request = request->mNext)
        if (request->mKey == key) return request;
    return nullptr;
}

cFEScreen* cFEDialogManager::GetDialogScreen(uint32_t key) const {
    const tFEDialogRequest* request = FindActiveDialog(key);
    return request != nullptr ? request->mScreen : nullptr;
}

tFEDialogRequest* cFEDialogManager::FindDialogOfScreen(const cFEScreen* screen) const {
    // Without the test for a null screen, a null argument would match an entry that has no screen.
    for (tFEDialogRequest* request = mActive; request != nullptr && screen != nullptr; request = request->mNext)
        if (request->mScreen == screen) return request;
    return nullptr;
}

bool cFEDialogManager::IsInputHeld() const {
    // The head decides alone, even while it plays its exit: the pads are held until it has left
    // the list.
    return mActive != nullptr && (mActive->mInputFlags & tFEDialogRequest::INPUT_PASS_THROUGH) == 0;
}

// ---- Showing ----

bool cFEDialogManager::RequestDialog(tFEDialogRequest* request) {
    if (request == nullptr) return false;
    // A waiting request has no screen; Insert and DestroyAllDialogs rely on it.
    request->mScreen = nullptr;
    Insert(&mQueued, request);
    ++mChanges;
    // The request may already be freed when this returns, if its screen could not be made. True
    // means that it was taken, not that it shows, so the caller must not use the pointer
    // afterwards.
    ShowNextDialog();
    return true;
}

// Sums the draw counts of the running screens and of the dialogs already showing. ShowNextDialog
// calls it before it inserts the new dialog, which therefore starts above all of them.
int32_t cFEDialogManager::ComputeDrawOrderBase() const {
    int32_t base = cFEScreenManagerBase::FIRST_SCREEN_DRAW_ORDER;
    if (mScreenManager != nullptr)
        for (const cFEScreen* screen = mScreenManager->GetTopScreen(); screen != nullptr;
             screen = mScreenManager->GetNextChainScreen(screen))
            base += screen->GetDrawCount();
    for (const tFEDialogRequest* request = mActive; request != nullptr; request = request->mNext)
        if (request->mScreen != nullptr) base += request->mScreen->GetDrawCount();
    return base;
}

cFEScreen* cFEDialogManager::CreateScreen(tFEDialogRequest* request, int32_t* drawCounter) {
    cFEScreen* screen = gHooks.mCreateScreen != nullptr ? gHooks.mCreateScreen(*request, mHeap, mMode) : nullptr;
    if (screen == nullptr) return nullptr;
    // The dialog classes read their request through the screen while they start.
    request->mScreen = screen;
    // The handler is set before the activation, so that an exit or back asked for while the dialog
    // starts already has somewhere to go.
    screen->SetNavigationHandler(this);
    screen->Activate(nullptr, drawCounter, &request->mActivation);
    screen->Reset();
    return screen;
}

bool cFEDialogManager::ShowNextDialog() {
    // Only the head of the queue is considered; while it has to wait, everything behind it waits
    // too.
    tFEDialogRequest* candidate = mQueued;
    if (candidate == nullptr || mTearingDown) return false;
    const tFEDialogRequest* top = FirstOpen();
    // An equal priority waits: with a 5 on top, a 5 stays queued and a 6 appears. The exception is
    // a dialog asked for by the top dialog's own screen, which shows whatever its priority, since
    // its asker can't go on without it being seen.
    if (top != nullptr && top->mPriority >= candidate->mPriority &&
        (top->mScreen == nullptr || HandlerOf(top->mScreen) != candidate->mOwner))
        return false;
    if (mClosing != nullptr) {
        dbLog("[FE] Loading dialog (\"%s\") forced exit of (\"%s\")\n", candidate->GetName(), mClosing->GetName());
        FinishClosing();
    }
    mDrawOrderBase = ComputeDrawOrderBase();
    // The request moves to the active list before its screen is made, so a dialog class that looks
    // itself up with FindDialogOfScreen during its start finds its request.
    Unlink(&mQueued, candidate);
    Insert(&mActive, candidate);
    ++mChanges;
    // The activation works on a copy, so mDrawOrderBase keeps the value the dialog started from.
    int32_t counter = mDrawOrderBase;
    if (CreateScreen(candidate, &counter) == nullptr) {
        // A dialog without a screen would hold the pads with nothing to answer: it is dropped.
        dbLog("[FE] Dialog %s: layout %d gave no screen, dropped\n", candidate->GetName(), candidate->mLayoutId);
        Unlink(&mActive, candidate);
        delete candidate;
        // The next waiting dialog gets its turn. The recursion ends because each failed pass has
        // taken one request off the queue.
        ShowNextDialog();
        return false;
    }
    PlaySound("FEDialogShow", PLAY_ALWAYS);
    dbLog("[FE] Dialog %s shown (priority %d, layout %d)\n", candidate->GetName(), candidate->mPriority,
          candidate->mLayoutId);
    return true;
}

// ---- Closing ----

void cFEDialogManager::BeginClose(tFEDialogRequest* request) {
    // Only one dialog can be in its exit: a second one to close finishes the first at once. The
    // request is not freed here, so a caller may still read it after this returns.
    PlaySound("FEDialogHide", PLAY_ALWAYS);
    if (request == mClosing) return;
    if (mClosing != nullptr) FinishClosing();
    mClosing = request;
    ++mChanges;
    // Cleared before BeginExit, so that an end reported from inside that call is not wiped out.
    mCloseRequested = false;
    // Without an exit animation the screen has left at once; else its exit's end says so.
    if (request->mScreen == nullptr || !request->mScreen->BeginExit()) mCloseRequested = true;
}

void cFEDialogManager::OnExitCompleted(cFEScreen* screen) {
    // Only a flag is set, because the screen may be the caller; Update frees it later. An exit of
    // any other screen is ignored.
    if (mClosing != nullptr && mClosing->mScreen == screen) mCloseRequested = true;
}

void cFEDialogManager::FinishClosing() {
    tFEDialogRequest* request = mClosing;
    if (request == nullptr) return;
    // Cleared before the screen exits, so that a nested call finds nothing closing and can't free
    // the request twice.
    mClosing = nullptr;
    mCloseRequested = false;
    Unlink(&mActive, request);
    ++mChanges;
    // The log line comes before the destruction because the name lives in the request.
    dbLog("[FE] Dialog %s closed\n", request->GetName());
    DestroyRequest(request);
}

void cFEDialogManager::DestroyScreen(cFEScreen* screen) {
    if (screen == mUpdatingScreen) {
        // The screen is in its own update or input: it goes once that has returned.
        if (mDeferredScreen != nullptr) DestroyScreen(mDeferredScreen);
        // HandleInput and Update clear mUpdatingScreen and then call DestroyScreen again for the
        // screen kept here; that second call gets past this branch.
        mDeferredScreen = screen;
        return;
    }
    // The draw thread may still hold frames that use the screen's resources.
    cDrawRender::WaitForAllDrawsFinished();
    // Without a destroy hook the screen must have come from new.
    if (gHooks.mDestroyScreen != nullptr)
        gHooks.mDestroyScreen(screen);
    else
        delete screen;
}

// The request has to be out of its list already. It is freed before the screen exits, so code run
// by that exit can no longer find it; the screen pointer is saved first for that reason.
void cFEDialogManager::DestroyRequest(tFEDialogRequest* request) {
    cFEScreen* screen = request->mScreen;
    request->mScreen = nullptr;
    request->mNext = nullptr;
    if (mClosing == request) mClosing = nullptr;
    delete request;
    if (screen == nullptr) return;
    screen->Exit();
    DestroyScreen(screen);
}

bool cFEDialogManager::CloseDialog(uint32_t key, const cFEEventHandler* owner) {
    // A showing dialog is matched before a waiting one: with the same key and owner in both lists,
    // one call closes only the showing one.
    if (tFEDialogRequest* request = Find(mActive, key, owner)) {
        BeginClose(request);
        return true;
    }
    // A waiting dialog has no screen and no exit to play, so it is freed on the spot.
    if (tFEDialogRequest* request = Find(mQueued, key, owner)) {
        Unlink(&mQueued, request);
        ++mChanges;
        DestroyRequest(request);
        return true;
    }
    return false;
}

bool cFEDialogManager::CloseTopDialog() {
    // A dialog already in its exit doesn't count as the top: a second call closes the one below
    // it, and BeginClose finishes the first.
    tFEDialogRequest* top = GetTopDialog();
    if (top == nullptr) return false;
    BeginClose(top);
    return true;
}

bool cFEDialogManager::CloseDialogNow(uint32_t key, const cFEEventHandler* owner) {
    bool found = false;
    if (mClosing != nullptr && mClosing->mKey == key && mClosing->mOwner == owner) {
        FinishClosing();
        found = true;
    }
    for (tFEDialogRequest** list : {&mActive, &mQueued}) {
        // The search starts over from the head after each removal, since a screen's exit may
        // change the list. Every duplicate goes.
        while (tFEDialogRequest* request = Find(*list, key, owner)) {
            Unlink(list, request);
            ++mChanges;
            DestroyRequest(request);
            found = true;
        }
    }
    // The queue moves on only after both lists are cleared, so a waiting duplicate can't appear in
    // between.
    if (found) ShowNextDialog();
    return found;
}

void cFEDialogManager::CloseDialogsOfOwner(const cFEEventHandler* owner) {
    // Requests without an owner hold null, and a null argument would match them all.
    if (owner == nullptr) return;
    bool found = false;
    for (tFEDialogRequest** list : {&mActive, &mQueued}) {
        for (tFEDialogRequest** link = list; *link != nullptr;) {
            tFEDialogRequest* request = *link;
            if (request->mOwner != owner) {
                link = &request->mNext;
                continue;
            }
            *link = request->mNext;
            ++mChanges;
            found = true;
            DestroyRequest(request);
            // The destroyed screen's own dialogs may have left the list as well: walk again.
            link = list;
        }
    }
    if (found) ShowNextDialog();
}

void cFEDialogManager::DestroyAllDialogs(int32_t value) {
    // RequestDialog still queues what an owner asks for on the event, but nothing shows; the
    // second loop then frees it. That loop ends only once the owners stop asking.
    mTearingDown = true;
    FinishClosing();
    const tFEEventRecord event{tFEEventRecord::KIND_NAMED, ON_DESTROY_ALL_DIALOGS, value, 0};
    while (mActive != nullptr) {
        tFEDialogRequest* request = mActive;
        // Off the list before the event goes out, so a handler that closes its dialog by key can't
        // free the request under this loop.
        mActive = request->mNext;
        ++mChanges;
        if (request->mScreen == nullptr) {
            dbAssertFailed("an active dialog without a screen!?", SOURCE_NAME, __LINE__);
            delete request;
            continue;
        }
        if (request->mOwner != nullptr) request->mOwner->HandleEvent(event, 0);
        DestroyRequest(request);
    }
    while (mQueued != nullptr) {
        tFEDialogRequest* request = mQueued;
        mQueued = request->mNext;
        ++mChanges;
        if (request->mScreen != nullptr) dbAssertFailed("a queued dialog with a screen!?", SOURCE_NAME, __LINE__);
        if (request->mOwner != nullptr) request->mOwner->HandleEvent(event, 0);
        DestroyRequest(request);
    }
    mClosing = nullptr;
    mTearingDown = false;
}

// ---- Answers ----

void cFEDialogManager::DialogResult(tFEDialogRequest* request, uint32_t code, int32_t slot) {
    if (request == nullptr) return;
    const uint32_t key = request->mKey;
    cFEEventHandler* owner = request->mOwner;
    // The close comes before the event, so an owner that asks for its next dialog in the handler
    // is not held back by this one.
    BeginClose(request);
    uint32_t result = code;
    bool matched = false;
    const int32_t count = request->mButtonCount;
    // With a button count of 0 or -1, or a slot out of range, no button is looked up and the code
    // itself is the answer.
    if (count >= 1 && count <= tFEDialogRequest::MAX_BUTTONS && slot >= 0 && slot < cFEScreen::NUM_SLOTS &&
        request->mScreen != nullptr) {
        const cFEFocusable* focused = request->mScreen->GetFocusWidget(slot);
        const uint32_t name = focused != nullptr && focused->mOwner != nullptr ? focused->mOwner->mNameHash : 0;
        for (int32_t i = 0; i < count && !matched; ++i) {
            // The focused widget's name gives the button. In a two-button layout with the focus on
            // "two_btn_2", i reaches 1 and mButtons[1].mAnswer replaces the code. The test for 0
            // keeps an unnamed focus from matching.
            if (name == 0 || name != GetButtonName(count, i)) continue;
            matched = true;
            result = request->mButtons[i].mAnswer;
        }
        // The caller's own back, cancel or confirmation answers for slot 4 whatever has the focus.
        if (matched && slot == ANSWER_OVERRIDE_SLOT &&
            (code == ANSWER_CANCEL || code == ANSWER_NO || code == ANSWER_OK))
            result = code;
    }
    // The back cue needs a matched button; a "No" passed in as the code without one stays silent.
    if (matched && result == ANSWER_NO) PlaySound("FEBack", 0);
    dbLog("[FE] Dialog %s answered %08x (slot %d)\n", request->GetName(), result, slot);
    // The event goes last because the handler may close dialogs and free the request. The hash
    // travels as a signed value with its bits unchanged, so the owner casts it back to compare it.
    if (owner != nullptr)
        owner->HandleEvent({EVENT_KIND_ANSWER, key, static_cast<int32_t>(result), 0}, static_cast<uint32_t>(slot));
}

void cFEDialogManager::AnswerDialogOfScreen(cFEScreen* screen, uint32_t answer, int32_t slot) {
    for (tFEDialogRequest* request = mActive; request != nullptr; request = request->mNext) {
        if (request->mScreen != screen || screen == nullptr) continue;
        DialogResult(request, answer, slot);
        // Returns at once, since the answer may have changed the list being walked.
        return;
    }
}

void cFEDialogManager::CancelTopDialog() {
    if (mActive != nullptr) DialogResult(mActive, 0, BACK_SLOT);
}

void cFEDialogManager::ExitScreen(cFEScreen* screen, int32_t code, int32_t value) {
    // For a dialog screen the exit code is the hash of the answer and the value is the controller
    // slot.
    AnswerDialogOfScreen(screen, static_cast<uint32_t>(code), value);
}

// ---- The frame ----

bool cFEDialogManager::HandleInput(int32_t inputCode, int32_t slot) {
    if (mScreenManager != nullptr && !mScreenManager->AcceptsControllerInput(slot)) return false;
    tFEDialogRequest* head = mActive;
    if (head == nullptr) return false;
    if ((head->mInputFlags & tFEDialogRequest::INPUT_PASS_THROUGH) != 0) return false;
    // Slots 0 to 7 go to the dialog; 8 and above are left to the screens below.
    if ((head->mInputFlags & tFEDialogRequest::INPUT_FIRST_EIGHT) != 0 && slot > 7) return false;
    if (head != mClosing && head->mScreen != nullptr) {
        // The screen is kept in a local because its own input may close the dialog and free the
        // request; head is not read after the call.
        cFEScreen* screen = head->mScreen;
        mUpdatingScreen = screen;
        screen->HandleInput(inputCode, slot);
        // Cleared before DestroyScreen, which would otherwise put the screen off again.
        mUpdatingScreen = nullptr;
        if (mDeferredScreen == screen) {
            mDeferredScreen = nullptr;
            DestroyScreen(screen);
        }
    }
    // The input counts as taken even when the head is closing or has no screen, so nothing leaks
    // to the screens below during an exit.
    return true;
}

void cFEDialogManager::Update(float timeStep) {
    mTimeStep = timeStep;
    // The value at the start of the walk: any change to the lists, or a close begun, makes
    // mChanges differ from it.
    const uint32_t changes = mChanges;
    for (tFEDialogRequest* request = mActive; request != nullptr; request = request->mNext) {
        cFEScreen* screen = request->mScreen;
        if (screen == nullptr || !screen->IsActive()) continue;
        mUpdatingScreen = screen;
        // Only the top dialog follows the pointer.
        if (request == mActive) screen->UpdatePointer(false);
        screen->Update(timeStep);
        mUpdatingScreen = nullptr;
        if (mDeferredScreen == screen) {
            mDeferredScreen = nullptr;
            DestroyScreen(screen);
        }
        // The request may have been freed by its screen's update, so its mNext can't be read. The
        // dialogs below miss this one update.
        if (mChanges != changes) break;
    }
    // Closing ends here, outside the walk. A dialog without an exit animation that was answered
    // during input also stays until this point.
    if (mClosing != nullptr && mCloseRequested) {
        FinishClosing();
        ShowNextDialog();
    }
    // GetTimeStep gives the frame time only during Update, and 0 outside it.
    mTimeStep = 0.0f;
}

void cFEDialogManager::RenderDialogs(const MATRIX44& matrix) {
    static constexpr float WHITE[4] = {1.0f, 1.0f, 1.0f, 1.0f};
    // The lowest first, so that the top dialog draws last.
    tFEDialogRequest* walked[MAX_WALKED];
    int32_t count = 0;
    for (tFEDialogRequest* request = mActive; request != nullptr && count < MAX_WALKED; request = request->mNext)
        walked[count++] = request;
    // The list links run from the top down only, so the array is read backwards: of three dialogs,
    // walked[2] draws first and walked[0] last.
    for (int32_t i = count - 1; i >= 0; --i) {
        cFEScreen* screen = walked[i]->mScreen;
        if (screen == nullptr) continue;
        // Every other dialog is drawn with a default-constructed matrix.
        screen->Render(walked[i]->mKey == MOVIE_SEARCH_DIALOG ? matrix : MATRIX44(), WHITE);
    }
}

void cFEDialogManager::RecreateDialogScreens() {
    // A dialog in its exit is finished rather than built again.
    FinishClosing();
    tFEDialogRequest* walked[MAX_WALKED];
    int32_t count = 0;
    for (tFEDialogRequest* request = mActive; request != nullptr && count < MAX_WALKED; request = request->mNext)
        walked[count++] = request;
    // The screens under the dialogs changed: the counter starts above them again.
    int32_t counter = cFEScreenManagerBase::FIRST_SCREEN_DRAW_ORDER;
    if (mScreenManager != nullptr)
        for (const cFEScreen* screen = mScreenManager->GetTopScreen(); screen != nullptr;
             screen = mScreenManager->GetNextChainScreen(screen))
            counter += screen->GetDrawCount();
    mDrawOrderBase = counter;
    // From the bottom up with one shared counter, so that each dialog is activated after the ones
    // it covers.
    for (int32_t i = count - 1; i >= 0; --i) {
        tFEDialogRequest* request = walked[i];
        // A dialog asked by a rebuilt dialog's old screen went with that screen.
        bool listed = false;
        // Compares addresses only, because a request that has left the list may be freed already.
        for (const tFEDialogRequest* active = mActive; active != nullptr && !listed; active = active->mNext)
            listed = active == request;
        if (!listed) continue;
        if (cFEScreen* old = request->mScreen) {
            // Cleared before the old screen exits, so that a lookup by that screen no longer finds
            // the request, which itself lives on.
            request->mScreen = nullptr;
            old->Exit();
            DestroyScreen(old);
        }
        if (CreateScreen(request, &counter) == nullptr)
            dbLog("[FE] Dialog %s: layout %d gave no screen on the rebuild\n", request->GetName(), request->mLayoutId);
    }
    ++mChanges;
}

void cFEDialogManager::PlaySound(const char* cue, uint32_t flags) const {
    if (gHooks.mPlaySound != nullptr) gHooks.mPlaySound(cue, flags);
}
