// The screen manager base: its lists, layers, overlays, flows and frame.
#include "library/frontendlib/common/fescreenmanagerbase.h"

#include <cmath>
#include <cstring>
#include <new>

#include "library/frontendlib/common/feeventmanager.h"
#include "library/frontendlib/common/femanager.h"
#include "library/frontendlib/common/fepackmanager.h"
#include "library/renderlib/common/asyncloadmanager.h"
#include "library/renderlib/common/renderobject.h"
#include "library/systemlib/common/debug.h"
#include "library/systemlib/common/memory.h"
#include "library/systemlib/common/stringname.h"

namespace {

constexpr float WHITE[4] = {1.0f, 1.0f, 1.0f, 1.0f};

// The sibling field is cast down to a screen without a check, so everything linked behind a screen
// in these lists has to be a screen as well.
cFEScreen* NextScreen(const cFEScreen* screen) { return static_cast<cFEScreen*>(screen->mNextSibling); }

// Unlinks the screen from a list linked through the next-sibling field; false when it is not in it.
bool Unlink(cFEScreen** head, cFEScreen* screen) {
    // The loop holds the address of the link rather than the screen before it, so taking out the
    // head needs no case of its own. With A, B, C in the list and B to go, link ends as the
    // address of A's sibling field and C is written there.
    for (cFEScreen** link = head; *link != nullptr; link = reinterpret_cast<cFEScreen**>(&(*link)->mNextSibling)) {
        if (*link != screen) continue;
        *link = NextScreen(screen);
        // Without this the removed screen would still point into the list it came from, and a walk
        // starting at it would run on through that list.
        screen->mNextSibling = nullptr;
        return true;
    }
    return false;
}

bool Contains(const cFEScreen* head, const cFEScreen* screen) {
    for (const cFEScreen* s = head; s != nullptr; s = NextScreen(s))
        if (s == screen) return true;
    return false;
}

// Null for an empty list. UnloadScreen relies on that to leave no active screen once the last one
// is gone.
cFEScreen* LastScreen(cFEScreen* head) {
    cFEScreen* last = head;
    while (last != nullptr && last->mNextSibling != nullptr) last = NextScreen(last);
    return last;
}

void Append(cFEScreen** head, cFEScreen* screen) {
    // The appended screen becomes the tail, so its link must be null before it is hooked on.
    // Whatever was linked behind it is not taken along.
    screen->mNextSibling = nullptr;
    if (*head == nullptr) {
        *head = screen;
        return;
    }
    LastScreen(*head)->mNextSibling = screen;
}

}  // namespace

cFEScreenManagerBase::cFEScreenManagerBase() {
    // Without a front-end manager the heap is 0. The value is read once here, and a later change
    // has to come through SetHeap.
    const int32_t heap = cFEManager::Instance() != nullptr ? cFEManager::Instance()->GetHeap() : 0;
    mHeap = heap;
    mEventManager = new (MAP_FE, heap, MEM_PERM) cFEEventManager(this);
    // The first manager made becomes the shared instance; one made while it exists works on its
    // own but is not reachable through Instance().
    if (mInstance == nullptr) mInstance = this;
}

cFEScreenManagerBase::~cFEScreenManagerBase() {
    // Only the registered manager clears the pointer, so destroying a second one does not take the
    // first away from the static functions.
    if (mInstance == this) mInstance = nullptr;
    delete mEventManager;
    mEventManager = nullptr;
    // The game's manager empties its lists in its own destructor, while its factory still answers;
    // what is left here was never handed to it.
    for (tFERenderLayer& layer : mLayers) layer = tFERenderLayer();
}

void cFEScreenManagerBase::WaitForDraws() { cDrawRender::WaitForAllDrawsFinished(); }

// Part of every teardown, before DestroyScreen: clears the pointers to the screen that the
// overlays, the layers, the active slot and the outgoing slot may still hold. The caller has
// already unlinked the screen from its own list, so a log line here means that it was held in a
// second place.
void cFEScreenManagerBase::Forget(cFEScreen* screen, const char* from) {
    if (Unlink(&mOverlayList, screen))
        dbLog("[FE] Screen %s was still an overlay when it left the %s\n", screen->GetName(), from);
    for (int32_t i = 0; i < NUM_LAYERS; ++i) {
        if (mLayers[i].mScreen != screen) continue;
        // Only the screen pointer goes; the layer keeps its viewport and render slot, unlike in
        // RemoveScreen, which resets the whole record.
        mLayers[i].mScreen = nullptr;
        dbLog("[FE] Screen %s was still in render layer %d when it left the %s\n", screen->GetName(), i, from);
    }
    if (mActiveScreen == screen) mActiveScreen = nullptr;
    if (mOutgoingScreen == screen) {
        mOutgoingScreen = nullptr;
        // The flag belongs to the screen that just left. Left set, it would make the next outgoing
        // screen look finished.
        mOutgoingDone = false;
    }
}

// ---- Screen list ----

void cFEScreenManagerBase::SetRootScreen(cFEScreen* root) {
    // The root is only noted here. Update calls OnScreenSetChanged for it, at the start of the
    // frame if a screen is exiting and otherwise at its end.
    mPendingRoot = root;
    if (mOutgoingScreen != nullptr) RemoveOutgoingScreen();
}

// The immediate form of SetRootScreen: OnScreenSetChanged runs within this call instead of in the
// next Update, and a screen that is still exiting is left alone.
void cFEScreenManagerBase::SwitchRoot(cFEScreen* root) {
    mPendingRoot = root;
    OnScreenSetChanged();
}

uint32_t cFEScreenManagerBase::UnloadScreen(cFEScreen* screen) {
    if (mScreenList == nullptr || screen == nullptr) return 0;
    // The draw thread may still be using the screen, so its draws have to finish before anything
    // is unlinked or freed.
    WaitForDraws();
    if (!Unlink(&mScreenList, screen))
        dbLog("[FE] Unloading screen %s, which is not in the screen list\n", screen->GetName());
    // Has to come before DestroyScreen, because it compares pointers and reads the screen's name
    // for the log.
    Forget(screen, "screen list");
    screen->Exit();
    DestroyScreen(screen);
    // The tail becomes active whichever screen went: with A, B, C, unloading C activates B, and
    // unloading A leaves C active.
    mActiveScreen = LastScreen(mScreenList);
    return mActiveScreen != nullptr ? mActiveScreen->mNameHash : 0;
}

void cFEScreenManagerBase::RemoveOutgoingScreen() {
    // The member is emptied before the screen is touched, so a call back into the manager from
    // Exit finds no outgoing screen and cannot remove the same one twice.
    cFEScreen* outgoing = mOutgoingScreen;
    mOutgoingScreen = nullptr;
    mOutgoingDone = false;
    // Calling this without an outgoing screen is allowed and only resets the done flag.
    if (outgoing == nullptr) return;
    WaitForDraws();
    Unlink(&mScreenList, outgoing);
    Forget(outgoing, "screen list");
    outgoing->Exit();
    DestroyScreen(outgoing);
}

void cFEScreenManagerBase::UnloadEverything() {
    UnloadAllScreens();
    DeleteAllOverlays();
}

void cFEScreenManagerBase::UnloadAllScreens() {
    // The outgoing screen is still linked in the screen list while it plays its exit, so it is
    // taken out through its own path before the list is emptied.
    if (mOutgoingScreen != nullptr) RemoveOutgoingScreen();
    WaitForDraws();
    while (mScreenList != nullptr) {
        // The head is unlinked before its Exit runs, and the loop reads the list afresh each time.
        // An Exit that changes the list therefore leaves no stale next pointer here.
        cFEScreen* screen = mScreenList;
        mScreenList = NextScreen(screen);
        screen->mNextSibling = nullptr;
        Forget(screen, "screen list");
        screen->Exit();
        DestroyScreen(screen);
    }
    mOutgoingScreen = nullptr;
    mNextDrawOrder = 0;
    mActiveScreen = nullptr;
}

int32_t cFEScreenManagerBase::GetScreenCount() const {
    int32_t count = 0;
    for (const cFEScreen* s = mScreenList; s != nullptr; s = NextScreen(s)) ++count;
    return count;
}

void cFEScreenManagerBase::InitScreen(cFEScreen* screen, const tFENavParams* params) {
    if (screen == nullptr) return;
    // Activate receives the counter's address, so it can advance the counter as it hands out
    // numbers; starting from 1 here keeps the numbers of an earlier screen from carrying over.
    mNextDrawOrder = FIRST_SCREEN_DRAW_ORDER;
    screen->Activate(nullptr, &mNextDrawOrder, params);
}

void cFEScreenManagerBase::AddScreen(cFEScreen* screen, const tFENavParams* params) {
    // A screen already in the list is left where it is and not activated again. Appending it twice
    // would clear its link and cut off the screens behind it.
    if (screen == nullptr || Contains(mScreenList, screen)) return;
    if (Contains(mOverlayList, screen)) {
        dbLog("[FE] Screen %s is an overlay and is not added to the screen list\n", screen->GetName());
        return;
    }
    Append(&mScreenList, screen);
    InitScreen(screen, params);
    mActiveScreen = screen;
    mCurrentScreenId = screen->GetScreenId();
}

// ---- Frame ----

void cFEScreenManagerBase::Update(float timeStep, bool runEvents) {
    // A root was set and a screen began its exit afterwards. The change is made now instead of
    // waiting for that exit to end.
    if (mPendingRoot != nullptr && mOutgoingScreen != nullptr) OnScreenSetChanged();
    // Takes out a screen whose exit ended since the last frame, before the layers and the chain
    // are updated. The same test after the chain catches exits that end during this frame.
    if (mOutgoingScreen != nullptr && mOutgoingDone) RemoveOutgoingScreen();
    // A resume held over from a screen's teardown comes now, unless a screen waits for its pack.
    if (mHasHeldResumeName && mCurrentScreenId != -1) {
        // Cleared before the call, so that a DeferViewportResume made from within it holds its new
        // name and does not resume this one a second time.
        mHasHeldResumeName = false;
        ResumeViewports(mHeldResumeName);
    }
    // Each layer's screen is updated with its own viewport as the front end's current one.
    cFEManager* manager = cFEManager::Instance();
    for (const tFERenderLayer& layer : mLayers) {
        // An inactive screen keeps its layer but gets no update, and the current viewport is not
        // switched for it.
        if (layer.mScreen == nullptr || !layer.mScreen->HasFlag(cFEWidget::ACTIVE)) continue;
        if (manager != nullptr) manager->SetViewport(layer.mViewport);
        layer.mScreen->Update(timeStep);
        // Back to -1 after each layer, so the overlays and the chain below do not run with a
        // layer's viewport.
        if (manager != nullptr) manager->SetViewport(-1);
    }
    for (cFEScreen* overlay = mOverlayList; overlay != nullptr;) {
        // Read before the update, because an overlay may unlink itself there and lose its link.
        cFEScreen* next = NextScreen(overlay);
        if (overlay->HasFlag(cFEWidget::ACTIVE)) overlay->Update(timeStep);
        overlay = next;
    }
    // Runs every frame, waiting transition or not, and before the pack test, so work done here
    // counts in the same frame.
    OnTransitionFrame();
    if (IsTransitionPending() && IsPackLoadFinished()) {
        // The waiting state ends before the screen is shown; otherwise HandleInput would go on
        // swallowing input and the next frame would show the node again.
        ClearPending();
        OnLoadingDone();
        char layout[LAYOUT_LENGTH];
        SafeStrCopy(layout, GetPendingLayout(), sizeof(layout));
        const tFENavParams params = GetPendingParams();
        // The null style means that ShowScreenChain starts no exit animation. Transition waits for
        // a pack only when the list is empty, so there is no old screen to animate.
        ShowScreen(layout, &params, nullptr);
    }
    // In state 3 the chain and the pads' events stand still, while the layers and overlays above
    // have already had their update.
    if (mLoadingState != LOADING_OVERLAYS_ONLY) {
        // A screen whose update carried out a navigation answers false: the chain may be gone then.
        for (cFEScreen* screen = mScreenList; screen != nullptr;) {
            cFEScreen* next = NextScreen(screen);
            if (!screen->HasFlag(cFEWidget::ACTIVE)) {
                screen = next;
                continue;
            }
            // The pointer's motion reaches the screen that takes input first (no dialog is ever open
            // over it yet), before its update.
            if (screen == mActiveScreen) screen->UpdatePointer(false);
            // After a false answer neither the saved next pointer nor this screen may be used, so
            // the walk ends for this frame.
            if (!screen->Update(timeStep)) break;
            screen = next;
        }
        // Pad events need state 0. In the other states, apart from 3, the chain is still updated
        // but gets no events from here.
        if (runEvents && mLoadingState == 0 && mEventManager != nullptr) mEventManager->Update();
    }
    if (mOutgoingScreen != nullptr && mOutgoingDone) RemoveOutgoingScreen();
    if (mExitPending && mOutgoingScreen == nullptr) {
        // Reset before the call, so that OnExitComplete can ask for another exit without having
        // the request wiped afterwards.
        mExitPending = false;
        OnExitComplete();
    }
    // Comes last, when the chain is no longer being walked and a finished exit has been removed,
    // so the set change may replace the whole list.
    if (mPendingRoot != nullptr && mOutgoingScreen == nullptr) OnScreenSetChanged();
}

void cFEScreenManagerBase::Render(const MATRIX44& matrix) {
    // Overlays are rendered without a visibility test here and in every loading state; only the
    // list's screens are filtered by flag.
    for (cFEScreen* overlay = mOverlayList; overlay != nullptr; overlay = NextScreen(overlay))
        overlay->Render(matrix, WHITE);
    if (mLoadingState == LOADING_OVERLAYS_ONLY) return;
    for (cFEScreen* screen = mScreenList; screen != nullptr; screen = NextScreen(screen))
        if (screen->HasFlag(cFEWidget::VISIBLE) && IsVisibleInTree(screen)) screen->Render(matrix, WHITE);
}

bool cFEScreenManagerBase::HandleInput(int32_t inputCode, int32_t controller) {
    // Answering true marks the input as used, so nothing reaches the global handler while a pack
    // loads.
    if (IsTransitionPending()) return true;
    cFEScreen* first = mActiveScreen;
    // The walk runs toward the tail, where the active screen normally stands. With A, B and B
    // active, a modal B is the only screen asked before the global handler; a non-modal B lets A
    // be asked first.
    if (first != nullptr && first->IsNonModal()) first = mScreenList;
    for (cFEScreen* screen = first; screen != nullptr; screen = NextScreen(screen))
        if (screen->HandleInput(inputCode, controller)) return true;
    return HandleGlobalInput(inputCode, controller);
}

bool cFEScreenManagerBase::SendEvent(const tFEEventRecord& event, uint32_t flags) {
    bool answer = false;
    for (cFEScreen* screen = mScreenList; screen != nullptr; screen = NextScreen(screen)) {
        cFEEventHandler* handler = screen->GetEventHandler();
        // A screen without a handler is passed over and does not end the search.
        if (handler == nullptr) continue;
        answer = handler->HandleEvent(event, flags);
        if (answer) break;
    }
    return answer;
}

bool cFEScreenManagerBase::SendScreenMessage(uint32_t message, uint32_t value) {
    for (cFEScreen* screen = mScreenList; screen != nullptr; screen = NextScreen(screen)) {
        cFECustomScreen* custom = screen->GetCustomScreen();
        // The first custom screen that takes the message ends the walk, so screens further down do
        // not see it.
        if (custom != nullptr && custom->HandleScreenMessage(message, value)) return true;
    }
    return false;
}

void cFEScreenManagerBase::FitRootScreensToView() {
    // Half of the 45 degree view is pi/8, or 22.5 degrees. A screen of height 1 reaches 0.5 above
    // the axis, so it fills the view at 0.5 / 0.4142, about 1.207.
    const float z = 0.5f / std::tan(3.14159265f / 8.0f);
    for (cFEScreen* screen = mScreenList; screen != nullptr; screen = NextScreen(screen)) {
        // Children are placed relative to their parent, so only screens without one are fitted.
        if (screen->mParent != nullptr) continue;
        screen->SetHeight(1.0f);
        screen->mY = cFEScreen::ROOT_Y;
        // mY is written directly, so the transform has to be marked as out of date by hand; the
        // same holds for mX below.
        screen->SetFlag(cFEWidget::TRANSFORM_DIRTY, true);
        screen->SetWidth(FE_SCREEN_ASPECT);
        screen->mX = cFEScreen::ROOT_X;
        screen->SetFlag(cFEWidget::TRANSFORM_DIRTY, true);
        screen->RebuildGeometry();
        screen->mZ = z;
    }
}

// ---- Event manager ----

void cFEScreenManagerBase::RefreshControllerMask() {
    if (mEventManager != nullptr) mEventManager->RecomputeConnectedMask();
}

void cFEScreenManagerBase::ClearSecondaryControllerMask() {
    if (mEventManager != nullptr) mEventManager->ClearSecondaryMask();
}

int32_t cFEScreenManagerBase::FindInputController() const {
    // Without an event manager the answer is 16, the same value that ClearActiveController uses
    // for no controller.
    return mEventManager != nullptr ? mEventManager->FirstDisconnectedSlot() : NO_CONTROLLER;
}

void cFEScreenManagerBase::ClearControllerMask() {
    if (mEventManager != nullptr) mEventManager->SetConnectedMask(0);
}

void cFEScreenManagerBase::ClearActiveController() {
    if (mEventManager != nullptr) mEventManager->SetActiveController(NO_CONTROLLER);
}

void cFEScreenManagerBase::ClearInputState() {
    if (mEventManager != nullptr) mEventManager->ClearInputState();
}

// ---- Overlays ----

void cFEScreenManagerBase::AddOverlay(cFEScreen* screen) {
    // A second add is ignored. Append would otherwise clear the link of a screen already in the
    // list and drop the overlays behind it.
    if (screen == nullptr || Contains(mOverlayList, screen)) return;
    // Both lists link through the same field: a screen of the list cannot be an overlay as well.
    if (Contains(mScreenList, screen)) {
        dbLog("[FE] Screen %s is in the screen list and is not made an overlay\n", screen->GetName());
        return;
    }
    Append(&mOverlayList, screen);
}

// Only unlinks; the screen stays alive and remains the caller's to destroy. DeleteOverlay is the
// form that also destroys it.
void cFEScreenManagerBase::RemoveOverlay(cFEScreen* screen) {
    if (screen != nullptr) Unlink(&mOverlayList, screen);
}

cFEScreen* cFEScreenManagerBase::FindOverlay(uint32_t nameHash) const {
    for (cFEScreen* overlay = mOverlayList; overlay != nullptr; overlay = NextScreen(overlay))
        if (overlay->mNameHash == nameHash) return overlay;
    return nullptr;
}

int32_t cFEScreenManagerBase::GetOverlayCount() const {
    int32_t count = 0;
    for (const cFEScreen* s = mOverlayList; s != nullptr; s = NextScreen(s)) ++count;
    return count;
}

const char* cFEScreenManagerBase::GetTopOverlayLayout() const {
    return mOverlayList != nullptr ? mOverlayList->GetName() : "";
}

void cFEScreenManagerBase::DeleteOverlay(cFEScreen* screen) {
    if (screen == nullptr) return;
    WaitForDraws();
    Unlink(&mOverlayList, screen);
    // The overlay list has already let go of the screen, so this call is for the layers and the
    // active and outgoing slots.
    Forget(screen, "overlays");
    DestroyScreen(screen);
}

void cFEScreenManagerBase::DeleteOverlaysNamed(uint32_t nameHash) {
    for (cFEScreen* overlay = mOverlayList; overlay != nullptr;) {
        // DeleteOverlay destroys the screen, so its link must be read first. All overlays with
        // this hash go, not just the first.
        cFEScreen* next = NextScreen(overlay);
        if (overlay->mNameHash == nameHash) DeleteOverlay(overlay);
        overlay = next;
    }
}

void cFEScreenManagerBase::DeleteAllOverlays() {
    HideOnlineNotices();
    WaitForDraws();
    while (mOverlayList != nullptr) {
        cFEScreen* overlay = mOverlayList;
        mOverlayList = NextScreen(overlay);
        overlay->mNextSibling = nullptr;
        Forget(overlay, "overlays");
        DestroyScreen(overlay);
    }
    mOverlayCount = 0;
    // New overlays number from 3800 again, which is free once no overlay is left.
    mNextOverlayDrawOrder = FIRST_OVERLAY_DRAW_ORDER;
}

bool cFEScreenManagerBase::PushTopOverlay(cFEScreen* screen) {
    // A push while one is already shown ignores its screen argument. Two pushes give a count of 2;
    // the first pop then answers false and the second takes the overlay out.
    if (mOverlayCount > 0) {
        ++mOverlayCount;
        return false;
    }
    AddOverlay(screen);
    if (mScreenList != nullptr) {
        // Both flags are needed: one stops the drawing, the other the updates. Only the head of
        // the list is hidden, not the screens behind it.
        mScreenList->SetFlag(cFEWidget::VISIBLE, false);
        mScreenList->SetFlag(cFEWidget::ACTIVE, false);
    }
    mOverlayCount = 1;
    return true;
}

bool cFEScreenManagerBase::PopTopOverlay(cFEScreen* screen) {
    // A pop without a push changes nothing, so the count cannot fall below 0.
    if (mOverlayCount <= 0) return false;
    if (--mOverlayCount > 0) return false;
    // The pushed overlay is not remembered, so the last pop has to be given the same screen as the
    // first push.
    RemoveOverlay(screen);
    if (mScreenList != nullptr) {
        mScreenList->SetFlag(cFEWidget::VISIBLE, true);
        mScreenList->SetFlag(cFEWidget::ACTIVE, true);
    }
    ResumeRumble();
    return true;
}

bool cFEScreenManagerBase::ShowPersistentNode(uint32_t nodeName) {
    const tFEFlowNode* node = GetCursorB().GetNode(nodeName);
    // The main flow wins when both flows have a node of this name. Neither cursor moves.
    if (node == nullptr) node = GetCursorA().GetNode(nodeName);
    return node != nullptr && AddPersistentScreen(node->mFile, nullptr) != nullptr;
}

// ---- Render layers ----

cFEScreen* cFEScreenManagerBase::SetLayerScreen(int32_t layer, cFEScreen* screen, int32_t viewport,
                                                int32_t renderSlot) {
    // Valid layers are 0 to 31; for others nothing is stored.
    if (layer < 0 || layer >= NUM_LAYERS) return nullptr;
    // The layer does not own its screen. The one it held is handed back, not destroyed, and stays
    // the caller's concern.
    cFEScreen* previous = mLayers[layer].mScreen;
    mLayers[layer] = {screen, viewport, renderSlot};
    return previous;
}

cFEScreen* cFEScreenManagerBase::SetLayerScreen(int32_t layer, cFEScreen* screen) {
    if (mInstance == nullptr) return nullptr;
    // Viewport -1 stands in when there is no front-end manager, the same value Update sets after
    // each layer.
    const int32_t viewport = cFEManager::Instance() != nullptr ? cFEManager::Instance()->GetViewport() : -1;
    return mInstance->SetLayerScreen(layer, screen, viewport, DEFAULT_RENDER_SLOT);
}

cFEScreen* cFEScreenManagerBase::GetLayerScreen(int32_t layer) {
    return mInstance != nullptr && layer >= 0 && layer < NUM_LAYERS ? mInstance->mLayers[layer].mScreen : nullptr;
}

void cFEScreenManagerBase::RemoveScreen(const cFEScreen* screen) {
    if (mInstance == nullptr || screen == nullptr) return;
    for (tFERenderLayer& layer : mInstance->mLayers)
        if (layer.mScreen == screen) layer = tFERenderLayer();
}

// ---- Viewports ----

void cFEScreenManagerBase::DeferViewportResume(const char* name) {
    // There is room for one name. With "A" held, deferring "B" resumes A now and leaves B for
    // Update, so no resume is lost.
    if (mHasHeldResumeName) ResumeViewports(mHeldResumeName);
    SafeStrCopy(mHeldResumeName, name != nullptr ? name : "", sizeof(mHeldResumeName));
    mHasHeldResumeName = true;
}

// ---- Flows and navigation ----

namespace {

uint32_t NavigationTarget() {
    return cFEManager::Instance() != nullptr ? cFEManager::Instance()->GetNavigationTarget() : 0;
}

}  // namespace

bool cFEScreenManagerBase::LoadFlowFile(const char* path) {
    // The old flow is cleared before the file is read, so a failed load does not bring the
    // previous flow back.
    GetCursorB().ClearFlow();
    return GetCursorB().LoadFile(path, mHeap, NavigationTarget());
}

bool cFEScreenManagerBase::LoadSubFlowFile(const char* path) {
    GetCursorA().ClearFlow();
    return GetCursorA().LoadFile(path, mHeap, NavigationTarget());
}

bool cFEScreenManagerBase::LoadFlow(const char* path) {
    const bool parsed = LoadFlowFile(path);
    // Done even when the file did not load, so navigation no longer follows the secondary flow
    // after this call.
    mCursorAActive = false;
    bool shown = false;
    if (parsed && GetCursorB().GetCurrentNode() != nullptr) {
        const tFENavParams params;
        shown = Transition(GetCursorB().GetCurrentLayout(), &params, &cFEFlow::NormalStyle());
    }
    // Reset whatever the outcome. Left set, the target would also steer the next flow file to be
    // loaded.
    if (cFEManager::Instance() != nullptr) cFEManager::Instance()->SetNavigationTarget(0);
    // Also false when the first node has to wait for its pack, since Transition answers false then
    // although Update will show the screen later.
    return parsed && shown;
}

bool cFEScreenManagerBase::LoadSecondaryFlow(const char* path) { return LoadSubFlowFile(path); }

bool cFEScreenManagerBase::JumpToNode(uint32_t nodeName, const tFENavParams* params) {
    if (GetCursorB().GetNode(nodeName) == nullptr) return false;
    // Copied before the cursor moves, so the caller's parameters need not outlive the steps below.
    const tFENavParams kept = params != nullptr ? *params : tFENavParams();
    GetCursorB().GoToNode(nodeName);
    mCursorAActive = false;
    return Transition(GetCursorB().GetCurrentLayout(), &kept, &cFEFlow::NormalStyle());
}

bool cFEScreenManagerBase::NodeNeedsPack(const tFEFlowNode* node) const {
    // A node with an empty pack name needs no pack and is shown at once.
    return node != nullptr && node->mAssets[0] != '\0' && !cFEPackManager::IsPackLoaded(node->mAssets);
}

void cFEScreenManagerBase::StartNodePack(tFEFlowNode* node) { cFEFlow::LoadNodePack(node); }

bool cFEScreenManagerBase::IsPackLoadFinished() const {
    // Both have to be idle: the packs themselves and the queue of asynchronous loads. The test
    // covers all loads, not just the waiting node's pack.
    return !cFEPackManager::IsAnyPackLoading() && GetAsyncLoadManager().GetNumQueued() == 0;
}

void cFEScreenManagerBase::ClearForTransition(tFEFlowNode* previous, bool runExit) {
    // The screens go before the pack, because they may still use what it holds.
    ClearScreens();
    if (runExit && mLoadingState == 0) OnExitComplete();
    if (previous == nullptr || !previous->mPackLoaded) return;
    // A pack the new node reads as well stays.
    const tFEFlowNode* current = GetActiveCursor().GetCurrentNode();
    if (current != nullptr && current != previous && std::strcmp(current->mAssets, previous->mAssets) == 0) return;
    // Moving to the same node again keeps its pack, which would otherwise be unloaded just before
    // it is needed.
    if (current == previous) return;
    WaitForDraws();
    cFEFlow::UnloadNodePack(previous);
}

bool cFEScreenManagerBase::Transition(const char* layout, const tFENavParams* params,
                                      const cFETransitionStyle* style) {
    // The parameters may live in a screen the clearing destroys.
    const tFENavParams kept = params != nullptr ? *params : tFENavParams();
    // A newer navigation replaces one that still waits, so Update cannot show the older screen on
    // top of this one later.
    CancelPendingTransition();
    char name[LAYOUT_LENGTH];
    // Copied for the same reason as the parameters: the text may belong to something the clearing
    // below frees.
    SafeStrCopy(name, layout != nullptr ? layout : "", sizeof(name));
    cFEFlow& cursor = GetActiveCursor();
    // A null style counts as replacing. The chain is cleared before the pack test, so the list is
    // normally empty when a wait has to begin.
    if (style == nullptr || style->ReplacesScreens()) ClearForTransition(cursor.GetPreviousNode(), false);
    tFEFlowNode* node = cursor.GetCurrentNode();
    if (node != nullptr && NodeNeedsPack(node)) {
        // Reached when the style kept the old screens. The loading wait is not started over them,
        // and the transition is given up.
        if (mScreenList != nullptr) {
            dbLog("[FE] Node %s waits: its pack %s is missing while screens are shown\n", name, node->mAssets);
            return false;
        }
        StartNodePack(node);
        SetPending(name, &kept);
        ShowLoadingScreen();
        dbLog("[FE] Node %s waits for its pack %s\n", name, node->mAssets);
        // False here means not shown yet, not failed: Update finishes the transition from the
        // pending layout and parameters.
        return false;
    }
    return ShowScreen(name, &kept, style);
}

void cFEScreenManagerBase::CancelPendingTransition() {
    if (!IsTransitionPending()) return;
    ClearPending();
    OnLoadingDone();
}

bool cFEScreenManagerBase::ShowScreen(const char* layout, const tFENavParams* params,
                                      const cFETransitionStyle* style) {
    return ShowScreenChain(layout, params, style);
}

bool cFEScreenManagerBase::ShowScreenChain(const char* layout, const tFENavParams* params,
                                           const cFETransitionStyle* style) {
    cFEScreen* screen = CreateScreen(layout);
    if (screen == nullptr) {
        dbLog("[FE] Screen of %s could not be made\n", layout != nullptr ? layout : "");
        return false;
    }
    // The factory may answer a screen that is already an overlay. Both lists share one link field,
    // so it must not be appended to the chain.
    if (Contains(mOverlayList, screen)) return false;
    mNextDrawOrder = FIRST_SCREEN_DRAW_ORDER;
    screen->mInheritedFlags = static_cast<uint8_t>(screen->mInheritedFlags & ~1u);
    Append(&mScreenList, screen);
    bool activated = true;
    for (cFEScreen* s = screen; s != nullptr && activated; s = NextScreen(s)) {
        // Set before activation, so a screen that navigates while it enters already has a handler.
        s->SetNavigationHandler(this);
        activated = ActivateScreen(s, params);
    }
    const bool animate = style != nullptr && style->KeepsOldScreen();
    cFEScreen* previous = mActiveScreen;
    if (animate && previous != nullptr && previous != screen) {
        // There is one outgoing slot. An earlier exit still playing is cut short and its screen
        // destroyed, or the pointer to it would be overwritten.
        if (mOutgoingScreen != nullptr) RemoveOutgoingScreen();
        mOutgoingScreen = previous;
        // Must come before BeginExit, which may report its end straight through OnExitCompleted;
        // resetting the flag afterwards would lose that report.
        mOutgoingDone = false;
        // A screen without an exit animation has left at once.
        if (!previous->BeginExit()) mOutgoingDone = true;
    }
    if (!activated) {
        dbLog("[FE] Screen %s refused to enter\n", screen->GetName());
        return false;
    }
    mActiveScreen = screen;
    mCurrentScreenId = screen->GetScreenId();
    // Records on the screen itself which flow opened it, because the active cursor may change
    // while the screen lives.
    screen->mFromCursorA = IsCursorAActive();
    screen->RefreshData(0);
    dbLog("[FE] Shows screen %s (layout %s)\n", screen->GetName(), layout);
    OnScreenShown(screen);
    return true;
}

// Unlike InitScreen, this goes on from the current counter, so several screens activated in a row
// share one run of numbers.
bool cFEScreenManagerBase::ActivateScreen(cFEScreen* screen, const tFENavParams* params) {
    return screen != nullptr && screen->Activate(nullptr, &mNextDrawOrder, params);
}

cFEScreen* cFEScreenManagerBase::AddPersistentScreen(const char* layout, const tFENavParams* params) {
    cFEScreen* screen = CreateScreen(layout);
    if (screen == nullptr) return nullptr;
    AddOverlay(screen);
    screen->SetNavigationHandler(this);
    // The overlay counter is not reset here. It runs on from one persistent screen to the next
    // until DeleteAllOverlays sets it back.
    screen->Activate(nullptr, &mNextOverlayDrawOrder, params);
    screen->RefreshData(0);
    return screen;
}

void cFEScreenManagerBase::OnExitCompleted(cFEScreen* screen) {
    // Only marks the exit as done. The call can come from within the screen itself, so destroying
    // it is left to Update. Reports from a screen that is not the outgoing one are ignored.
    if (screen != nullptr && screen == mOutgoingScreen) mOutgoingDone = true;
}
