// The sub-screen manager: its flow, its chain of screens, their updates, input and drawing.
#include "library/frontendlib/common/fesubscreenmanager.h"

#include <cstring>

#include "library/frontendlib/common/femanager.h"
#include "library/frontendlib/common/fepackmanager.h"
#include "library/frontendlib/common/fescreenmanagerbase.h"
#include "library/renderlib/common/asyncloadmanager.h"
#include "library/renderlib/common/renderobject.h"
#include "library/systemlib/common/debug.h"
#include "library/systemlib/common/memory.h"
#include "library/systemlib/common/stringname.h"

namespace {

// The keys are hashed at compile time, so SetValueForKey compares a key's hash with a constant and
// no text.
constexpr uint32_t KEY_PATH = HashName("Path");
constexpr uint32_t KEY_CUSTOM_DATA = HashName("CustomData");
constexpr uint32_t KEY_DECODE_NAME = HashName("decode_name");

// Without a front end manager, allocations fall back to heap 0 and, in FrontEndMode, to MEM_TEMP.
int32_t FrontEndHeap() {
    const cFEManager* manager = cFEManager::Instance();
    return manager != nullptr ? manager->GetHeap() : 0;
}

uint32_t FrontEndMode() {
    const cFEManager* manager = cFEManager::Instance();
    return manager != nullptr ? manager->GetAllocationMode() : MEM_TEMP;
}

// The screens come from the screen manager's factory, as the chain's do; without a manager through the
// screens' factory hook, else read directly.
cFEScreen* MakeScreen(const char* layout) {
    // A layout whose root is not a screen is deleted further down and answered as null, so callers
    // have one failure to test for.
    if (cFEScreenManagerBase* manager = cFEScreenManagerBase::Instance()) return manager->CreateScreen(layout);
    const tFEScreenHooks& hooks = cFEScreen::GetHooks();
    if (hooks.mCreateScreen != nullptr) return hooks.mCreateScreen(layout, FrontEndHeap(), FrontEndMode());
    cFEWidget* root = LoadLayout(layout, FrontEndHeap(), FrontEndMode());
    if (root != nullptr && root->GetType() == FE_TYPE_SCREEN) return static_cast<cFEScreen*>(root);
    delete root;
    return nullptr;
}

// The counterpart of MakeScreen: a screen made by the screen manager goes back to it, any other is
// deleted. The choice is made anew here, so the screen manager has to be present, or absent, at
// both moments.
void DestroyMadeScreen(cFEScreen* screen) {
    if (cFEScreenManagerBase* manager = cFEScreenManagerBase::Instance())
        manager->DestroyScreen(screen);
    else
        delete screen;
}

// Without a screen manager, a null node and a node with an empty pack name need nothing, and a
// pack that is already loaded is not asked for again.
bool NodeNeedsPack(const tFEFlowNode* node) {
    if (const cFEScreenManagerBase* manager = cFEScreenManagerBase::Instance()) return manager->NodeNeedsPack(node);
    return node != nullptr && node->mAssets[0] != '\0' && !cFEPackManager::IsPackLoaded(node->mAssets);
}

void StartNodePack(tFEFlowNode* node) {
    if (cFEScreenManagerBase* manager = cFEScreenManagerBase::Instance())
        manager->StartNodePack(node);
    else
        cFEFlow::LoadNodePack(node);
}

// Without a screen manager this waits for all loading to end, not just for one node's pack: no
// pack may be loading and the async queue must be empty.
bool IsPackLoadFinished() {
    if (const cFEScreenManagerBase* manager = cFEScreenManagerBase::Instance()) return manager->IsPackLoadFinished();
    return !cFEPackManager::IsAnyPackLoading() && GetAsyncLoadManager().GetNumQueued() == 0;
}

// The packs the flow's nodes loaded that neither cursor's current node reads any more.
void ReleaseUnusedPacks(cFEFlow& flow, const tFEFlowNode* a, const tFEFlowNode* b) {
    for (tFEFlowNode* node = flow.GetFirstNode(); node != nullptr; node = node->mNext) {
        if (!node->mPackLoaded || node == a || node == b) continue;
        // Two nodes can name the same pack, so comparing pointers is not enough: if the current
        // node and an older one both name pack X, unloading through the older one would take X
        // from the screen being shown.
        if (a != nullptr && std::strcmp(a->mAssets, node->mAssets) == 0) continue;
        if (b != nullptr && std::strcmp(b->mAssets, node->mAssets) == 0) continue;
        cFEFlow::UnloadNodePack(node);
    }
}

}  // namespace

// ---- The block ----

bool cFESubScreenManager::cBlock::HandleEvent(int32_t actionId, int32_t slot) {
    // Input that reaches the block goes to the manager, which offers it to the current screen
    // first. HandleInput ends in HandleOwnEvent and not here, as that would loop.
    return static_cast<cFESubScreenManager*>(mOwner)->HandleInput(actionId, slot);
}

// ---- Life ----

cFESubScreenManager::cFESubScreenManager() : cFEWidget(FE_TYPE_SUB_SCREEN_MANAGER), mBlock(this) {}

// ClearChain only queues the screens for destruction. No further update will come to empty the
// queue, so it is emptied here.
cFESubScreenManager::~cFESubScreenManager() {
    ClearChain();
    DestroyReleased();
}

void cFESubScreenManager::SetValueForKey(const cTextKey& key, const cTextSpan& value) {
    const uint32_t hash = key.mHash;
    if (hash == KEY_PATH) {
        value.CopyTo(mPath, PATH_LENGTH);
        LoadFlow(mPath);
        return;
    }
    if (hash == KEY_CUSTOM_DATA) {
        // Bound at attach, when the screens above can be asked.
        value.CopyTo(mCustomDataName, CUSTOM_DATA_LENGTH);
        return;
    }
    if (hash == KEY_DECODE_NAME) {
        value.CopyTo(mName, cFEScreen::NAME_LENGTH);
        // There is no return after this: the name also goes on to the block and, if the block does
        // not take it, to the base widget.
        mBlock.mNameHash = value.ToHash();
    }
    if (mBlock.SetValue(key, value)) return;
    cFEWidget::SetValueForKey(key, value);
}

// Attaches the manager to its owning screen. The layout's flow may have been loaded before this,
// in which case its first screen sits in the chain unactivated and is entered at the end, once
// owner, draw index, custom data and size are known.
void cFESubScreenManager::Init(cFEScreen* screen, int32_t* drawCounter) {
    mOwner = screen;
    // The index is taken before the children take theirs, and is kept because screens shown later
    // are activated with it as their starting draw order.
    mDrawIndex = drawCounter != nullptr ? (*drawCounter)++ : 0;
    mBlock.mNameHash = mNameHash;
    if (screen != nullptr) {
        screen->RegisterFocusable(&mBlock);
        screen->RegisterForUpdate(this);
    }
    if (mCustomDataName[0] != '\0' && mCustomData == nullptr)
        mCustomData = cFEScreen::BindCustomData(this, mCustomDataName, 0);
    if (mParent != nullptr) {
        // The layout gives the size as a fraction of the parent: 0.5 in a parent 640 wide becomes
        // 320, which puts the pivot below at 160. The geometry is rebuilt after the scaling so
        // that it uses the final size.
        mWidth *= mParent->mWidth;
        mHeight *= mParent->mHeight;
        RebuildGeometry();
    }
    mPivot = {mWidth * 0.5f, mHeight * 0.5f, 0.0f};
    mFlags |= TRANSFORM_DIRTY;
    // Its own widgets attach as any widget's children do; the chain's screens are activated here.
    for (cFEWidget* child = FirstWidgetChild(); child != nullptr; child = NextWidget(child)) {
        if (InChain(child)) continue;
        if (child->GetType() == FE_TYPE_SCREEN)
            static_cast<cFEScreen*>(child)->Activate(screen, drawCounter, nullptr);
        else
            child->Init(screen, drawCounter);
    }
    if (mChainCount > 0 && !mChain[0]->IsActive()) {
        const tFENavParams params;
        if (ActivateChainScreen(mChain[0], &params, true)) mCurrentScreen = mChain[0];
    }
}

void cFESubScreenManager::Exit() {
    // Chain screens that are also children are left to the base call below; handling them here as
    // well would exit them twice.
    for (int32_t i = 0; i < mChainCount; ++i)
        if (!IsChild(mChain[i]) && mChain[i]->IsActive()) mChain[i]->Exit();
    cFEWidget::Exit();
}

void cFESubScreenManager::SetState(uint32_t states) {
    // Display states replace one another, so the old ones are cleared when a new one arrives.
    // Other bits, such as focus, are added to what the block already has.
    if ((states & FE_DISPLAY_STATES) != 0) mBlock.mState &= ~FE_DISPLAY_STATES;
    mBlock.mState |= states;
    mBlock.OnStateChange(mBlock.mState);
    cFEWidget::SetState(states);
    for (int32_t i = 0; i < mChainCount; ++i)
        if (!IsChild(mChain[i])) mChain[i]->SetState(states);
}

// ---- The chain ----

bool cFESubScreenManager::InChain(const cFEWidget* widget) const {
    for (int32_t i = 0; i < mChainCount; ++i)
        if (mChain[i] == widget) return true;
    return false;
}

bool cFESubScreenManager::IsChild(const cFEScreen* screen) const {
    for (const cFEWidget* child = FirstWidgetChild(); child != nullptr; child = NextWidget(child))
        if (child == screen) return true;
    return false;
}

// Null for the last screen and for one outside the chain: with A and B in the chain, A gives B and
// B gives null.
cFEScreen* cFESubScreenManager::GetNextChainScreen(const cFEScreen* screen) const {
    for (int32_t i = 0; i + 1 < mChainCount; ++i)
        if (mChain[i] == screen) return mChain[i + 1];
    return nullptr;
}

int32_t cFESubScreenManager::GetReleasedCount() const {
    int32_t count = 0;
    for (const cTextNode* s = mReleased; s != nullptr; s = s->mNextSibling) ++count;
    return count;
}

// Closes the gap so that the chain keeps its order: taking B from A, B, C leaves A, C and a null
// third slot. The change flag tells a running Update that its index no longer fits.
void cFESubScreenManager::Unlink(cFEScreen* screen) {
    for (int32_t i = 0; i < mChainCount; ++i) {
        if (mChain[i] != screen) continue;
        for (int32_t j = i + 1; j < mChainCount; ++j) mChain[j - 1] = mChain[j];
        mChain[--mChainCount] = nullptr;
        mChainChanged = true;
        return;
    }
}

void cFESubScreenManager::RemoveFromChildren(cFEScreen* screen) {
    if (!IsChild(screen)) return;
    // The children are unlinked by name: the screen gets one no other child has for the moment.
    const uint32_t name = screen->mNameHash;
    // Counts down from the highest hash until no other child has it. Without this, removal by name
    // could take off a sibling that shares the screen's name. The real name is put back straight
    // afterwards.
    uint32_t unique = 0xFFFFFFFFu;
    auto taken = [&](uint32_t hash) {
        for (const cFEWidget* child = FirstWidgetChild(); child != nullptr; child = NextWidget(child))
            if (child != screen && child->mNameHash == hash) return true;
        return false;
    };
    while (taken(unique)) --unique;
    screen->mNameHash = unique;
    RemoveChild(screen);
    screen->mNameHash = name;
    screen->mParent = nullptr;
}

// Takes a screen out of everything that refers to it, then exits and queues it. It must have left
// the child list before it is queued, because the queue is linked through the same mNextSibling
// field.
void cFESubScreenManager::Release(cFEScreen* screen) {
    if (screen == nullptr) return;
    Unlink(screen);
    RemoveFromChildren(screen);
    mEventNode.RemoveChildHandler(screen);
    if (mCurrentScreen == screen) mCurrentScreen = nullptr;
    if (mExitingScreen == screen) {
        mExitingScreen = nullptr;
        mExitComplete = false;
    }
    if (screen->IsActive()) screen->Exit();
    screen->SetNavigationHandler(nullptr);
    // Destroyed at the next update: the request that let it go may be running inside its own update.
    screen->mNextSibling = mReleased;
    mReleased = screen;
}

void cFESubScreenManager::ClearChain() {
    while (mChainCount > 0) Release(mChain[0]);
}

// Must run where no chain screen is in the middle of its own update, since it deletes screens. It
// first waits for the draws to finish, as they may still read the screens' data. Packs are let go
// after the screens that used them.
void cFESubScreenManager::DestroyReleased() {
    if (mReleased == nullptr && !mPackReleaseDue) return;
    cDrawRender::WaitForAllDrawsFinished();
    while (mReleased != nullptr) {
        cFEScreen* screen = mReleased;
        mReleased = static_cast<cFEScreen*>(screen->mNextSibling);
        screen->mNextSibling = nullptr;
        DestroyMadeScreen(screen);
    }
    if (!mPackReleaseDue) return;
    mPackReleaseDue = false;
    // Both cursors' current nodes count for both flows, so a pack loaded by one flow stays while
    // the other flow's current node names it.
    const tFEFlowNode* a = GetCursorA().GetCurrentNode();
    const tFEFlowNode* b = GetCursorB().GetCurrentNode();
    ReleaseUnusedPacks(GetCursorA(), a, b);
    ReleaseUnusedPacks(GetCursorB(), a, b);
}

bool cFESubScreenManager::ActivateChainScreen(cFEScreen* screen, const tFENavParams* params, bool withDrawIndex) {
    // A screen that already has data keeps it; the manager's custom data only fills the gap.
    if (screen->GetScreenData() == nullptr && mCustomData != nullptr) screen->SetScreenData(mCustomData, false);
    // The handler is set before Activate, so a navigation request made while the screen enters
    // already has somewhere to go.
    screen->SetNavigationHandler(this);
    const cFEScreenManagerBase* manager = cFEScreenManagerBase::Instance();
    // The counter is a local copy, so what the screen adds to it does not move mDrawIndex. Screens
    // that take the manager's place start from its own index; those laid over others start from
    // the screen manager's next order.
    int32_t counter = withDrawIndex ? mDrawIndex : (manager != nullptr ? manager->GetNextDrawOrder() : 0);
    if (!screen->Activate(mOwner, &counter, params)) return false;
    screen->RefreshData(0);
    return true;
}

bool cFESubScreenManager::LoadFlow(const char* path) {
    // Only from outside the walks (the layout's "Path"): the screens and packs of the old flow go now.
    ClearPending();
    ClearChain();
    DestroyReleased();
    GetCursorB().ClearFlow();
    // The flow is loaded into cursor B, so B has to be the active cursor before Transition asks
    // for the current node.
    mCursorAActive = false;
    if (!GetCursorB().LoadFile(path, FrontEndHeap(), 0)) {
        dbLog("[FE] Sub-screen manager %s: flow %s could not be read\n", mName, path != nullptr ? path : "");
        return false;
    }
    dbLog("[FE] Sub-screen manager %s loaded flow %s\n", mName, path);
    if (GetCursorB().GetCurrentNode() == nullptr) return false;
    const tFENavParams params;
    return Transition(GetCursorB().GetCurrentLayout(), &params, &cFEFlow::NormalStyle());
}

// Moves to the active cursor's current node, which the caller has already set. False does not have
// to mean failure: it is also the answer while the new screen waits for its pack, and Update shows
// it later.
bool cFESubScreenManager::Transition(const char* layout, const tFENavParams* params,
                                     const cFETransitionStyle* style) {
    // The parameters and the name may live in a screen the clearing lets go.
    const tFENavParams kept = params != nullptr ? *params : tFENavParams();
    char name[LAYOUT_LENGTH];
    SafeStrCopy(name, layout != nullptr ? layout : "", sizeof(name));
    // A transition still waiting for its pack is given up for this one.
    ClearPending();
    // No style counts as a replacing one. The old screens then go before the new node's pack is
    // requested, and their packs are marked for release at the next DestroyReleased.
    const bool replaces = style == nullptr || style->ReplacesScreens();
    if (replaces) {
        if (mExitingScreen != nullptr) RemoveExitingScreen();
        ClearChain();
        mPackReleaseDue = true;
    }
    tFEFlowNode* node = GetActiveCursor().GetCurrentNode();
    if (node == nullptr || !NodeNeedsPack(node)) return ShowScreen(name, &kept, style);
    if (!replaces) {
        dbLog("[FE] Sub-screen manager %s: node %s waits, its pack %s is missing while screens are shown\n", mName,
              name, node->mAssets);
        return false;
    }
    StartNodePack(node);
    SetPending(name, &kept);
    dbLog("[FE] Sub-screen manager %s: node %s waits for its pack %s\n", mName, name, node->mAssets);
    return false;
}

// Appends a screen to the chain. The first screen, or one that animates in over an old one, also
// becomes a child widget; a screen laid over others is in the chain only, which is why SetState
// and Exit test IsChild.
bool cFESubScreenManager::ShowScreen(const char* layout, const tFENavParams* params,
                                     const cFETransitionStyle* style) {
    const tFENavParams kept = params != nullptr ? *params : tFENavParams();
    if (mChainCount >= MAX_CHAIN) {
        dbLog("[FE] Sub-screen manager %s: its chain is full, %s is not shown\n", mName, layout);
        return false;
    }
    cFEScreen* screen = MakeScreen(layout);
    if (screen == nullptr) {
        dbLog("[FE] Sub-screen manager %s: screen of %s could not be made\n", mName, layout);
        return false;
    }
    const bool animate = style != nullptr && style->KeepsOldScreen();
    screen->SetDialog(style != nullptr && style->OpensAsDialog());
    // Has to be read before the append below, which makes the count at least 1.
    const bool first = mChainCount == 0;
    mChain[mChainCount++] = screen;
    mChainChanged = true;
    if (first || animate) AddChild(screen);
    mEventNode.AddChildHandler(screen);
    bool activated = true;
    // Before the manager is attached there is no owner to activate with, so the screen just waits
    // in the chain for Init.
    if (IsAttached()) activated = ActivateChainScreen(screen, &kept, first || animate);
    cFEScreen* previous = mCurrentScreen;
    if (animate && previous != nullptr && previous != screen) {
        // There is one place for a leaving screen, so one that is still animating out is released
        // at once when the next starts to leave.
        if (mExitingScreen != nullptr) RemoveExitingScreen();
        mExitingScreen = previous;
        // Reset before BeginExit, so that a completion reported from inside that call is not wiped
        // out.
        mExitComplete = false;
        // A screen without an exit animation has left at once.
        if (!previous->BeginExit()) mExitComplete = true;
    }
    if (!activated) {
        dbLog("[FE] Sub-screen manager %s: screen %s refused to enter\n", mName, screen->GetName());
        return false;
    }
    if (IsAttached()) mCurrentScreen = screen;
    screen->mFromCursorA = IsCursorAActive();
    dbLog("[FE] Sub-screen manager %s shows screen %s (layout %s)\n", mName, screen->GetName(), layout);
    return true;
}

// The screen leaves the chain here but is destroyed at the next update.
void cFESubScreenManager::RemoveExitingScreen() {
    cFEScreen* exiting = mExitingScreen;
    mExitingScreen = nullptr;
    mExitComplete = false;
    Release(exiting);
}

// Only notes the fact, since the report may come from within the screen's own update; Update
// releases the screen after its walk. Null, or a screen other than the leaving one, is ignored.
void cFESubScreenManager::OnExitCompleted(cFEScreen* screen) {
    if (screen != nullptr && screen == mExitingScreen) mExitComplete = true;
}

// ---- The frame ----

bool cFESubScreenManager::Update(float dt) {
    DestroyReleased();
    if (IsTransitionPending() && IsPackLoadFinished()) {
        ClearPending();
        char layout[LAYOUT_LENGTH];
        SafeStrCopy(layout, GetPendingLayout(), sizeof(layout));
        const tFENavParams params = GetPendingParams();
        // No style is needed: the transition that began the wait had already emptied the chain, so
        // there is no old screen to animate out.
        ShowScreen(layout, &params, nullptr);
    }
    // The focus moved onto this block: its current screen takes the focus of its own blocks.
    if (mCurrentScreen != nullptr && (mBlock.mState & FE_STATE_FOCUS) != 0 && mCurrentScreen->GetFirstFocus() == nullptr)
        mCurrentScreen->RestoreFocus();
    // Cleared after the pending screen was shown, so that its own append does not cut the walk
    // short.
    mChainChanged = false;
    for (int32_t i = 0; i < mChainCount; ++i) {
        cFEScreen* screen = mChain[i];
        if (!screen->HasFlag(ACTIVE)) continue;
        if (screen == mCurrentScreen) screen->UpdatePointer(true);
        // A screen whose update carried out a request answers false; one that changed the chain another
        // way ends the walk too.
        if (!screen->Update(dt) || mChainChanged) break;
    }
    if (mExitingScreen != nullptr && mExitComplete) RemoveExitingScreen();
    return true;
}

void cFESubScreenManager::Render(const MATRIX44& parentWorld, const float parentColour[4]) {
    // The world matrix is recomputed only after a change, and the flag is handed down before the
    // visibility test, so a hidden child still picks up the new transform when it is shown.
    const bool dirty = HasFlag(TRANSFORM_DIRTY);
    if (dirty) MATRIX44::Multiply(parentWorld, ComputeLocalTransform(), mWorld);
    // Colours multiply down the tree: an alpha of 0.5 under a parent's 0.5 gives 0.25.
    const float colour[4] = {mColour[0] * parentColour[0], mColour[1] * parentColour[1], mColour[2] * parentColour[2],
                             mColour[3] * parentColour[3]};
    for (cFEWidget* child = FirstWidgetChild(); child != nullptr; child = NextWidget(child)) {
        // Chain screens can be children too; they are skipped here and drawn in the loop below, in
        // chain order after the manager's own widgets.
        if (InChain(child)) continue;
        if (dirty) child->mFlags |= TRANSFORM_DIRTY;
        if (child->HasFlag(VISIBLE) && child->mColour[3] > FE_MIN_ALPHA) child->Render(mWorld, colour);
    }
    static const MATRIX44 ROOT;
    for (int32_t i = 0; i < mChainCount; ++i) {
        cFEScreen* screen = mChain[i];
        if (dirty) screen->mFlags |= TRANSFORM_DIRTY;
        if (!screen->HasFlag(VISIBLE) || screen->mColour[3] <= FE_MIN_ALPHA) continue;
        // A dialog is placed without this manager's transform, but still takes its colour and
        // fade.
        screen->Render(screen->IsDialog() ? ROOT : mWorld, colour);
    }
    mFlags &= ~TRANSFORM_DIRTY;
}

bool cFESubScreenManager::HandleInput(int32_t eventId, int32_t slot) {
    // While a pack is awaited the input is swallowed, so the player cannot start another action
    // before the new screen appears.
    if (IsTransitionPending()) return true;
    if (mCurrentScreen != nullptr) {
        // The focus is restored first, since a screen with no focused block would have nothing to
        // receive the event. What the screen does not use falls to the block's own handling.
        if (mCurrentScreen->GetFirstFocus() == nullptr) mCurrentScreen->RestoreFocus();
        if (mCurrentScreen->HandleInput(eventId, slot)) return true;
    }
    return mBlock.HandleOwnEvent(eventId, slot);
}
