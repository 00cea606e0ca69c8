// The screen root: attach and activation, focus, navigation requests, update, input, hover, and the
// event handlers events travel through.
#include "library/frontendlib/common/fescreen.h"

#include <cmath>
#include <cstring>
#include <new>

#include "library/frontendlib/common/fedialogmanager.h"
#include "library/frontendlib/common/fefocusable.h"
#include "library/frontendlib/common/femanager.h"
#include "library/frontendlib/common/widget/feedit.h"
#include "library/systemlib/common/debug.h"
#include "library/systemlib/common/memory.h"

namespace {

// Runs one screen of the front end from attach to leaving. Activate attaches the widget tree, lets
// the custom screen enter, raises the enter event and places the focus; after that HandleInput and
// Update drive it. Input passes the custom screen, the focused block and its enclosing table in
// turn, and may end in a navigation request. A request is only recorded at first: Update carries
// it out as its last step, either at once or after the exit animation has reported ExitCompleted.
// These hooks are shared by all screens and are tested for null before use.
tFEScreenHooks gHooks;

// Layout keys are compared by hash, so the spelling here must match the layout text exactly.
// SetName also relies on this, as it builds its key from the same decode_name text.
constexpr uint32_t KEY_REF = HashName("Ref");
constexpr uint32_t KEY_CUSTOM_DATA = HashName("CustomData");
constexpr uint32_t KEY_ON_ENTER = HashName("onEnter");
constexpr uint32_t KEY_ON_EXIT = HashName("onExit");
constexpr uint32_t KEY_DIALOG = HashName("Dialog");
constexpr uint32_t KEY_NON_MODAL = HashName("NonModal");
constexpr uint32_t KEY_RESOLUTION = HashName("Resolution");
constexpr uint32_t KEY_PLAY_EXIT_BEFORE_LEAVE = HashName("PlayExitBeforeLeave");
constexpr uint32_t KEY_DECODE_NAME = HashName("decode_name");
constexpr uint32_t EXIT_COMPLETED = HashName("ExitCompleted");
constexpr uint32_t BUTTON_BLOCKER = HashName("BUTTON_BLOCKER");

void PlaySound(const char* name) {
    if (gHooks.mPlaySound != nullptr) gHooks.mPlaySound(name);
}

// A button's look comes from its child animations, so a change of its focus reaches its widget states
// (and through them its children); the block's own state stays as the focus rules made it.
void ShowFocusState(cFEFocusable* block, uint32_t displayState) {
    if (block == nullptr || block->mOwner == nullptr || block->mOwner->GetType() != FE_TYPE_BUTTON) return;
    const uint32_t kept = block->mState;
    block->mOwner->SetState(displayState);
    block->mState = kept;
}

// Without a manager, loading falls back to heap 0, and DefaultMode below to temporary memory, so a
// Ref can still be read.
int32_t DefaultHeap() {
    const cFEManager* manager = cFEManager::Instance();
    return manager != nullptr ? manager->GetHeap() : 0;
}

uint32_t DefaultMode() {
    const cFEManager* manager = cFEManager::Instance();
    return manager != nullptr ? manager->GetAllocationMode() : MEM_TEMP;
}

}  // namespace

// ---- cFEEventHandler ----

cFEEventHandler::~cFEEventHandler() {
    // The dialogs it asked for go with it, without an answer.
    if (cFEDialogManager* dialogs = cFEDialogManager::Instance()) dialogs->CloseDialogsOfOwner(this);
    // Unlinks from the parent, so its child list keeps no pointer to a destroyed node. The
    // children are only let go, not deleted, since a handler does not own them.
    if (mParentHandler != nullptr) mParentHandler->RemoveChildHandler(this);
    ClearChildHandlers();
}

// PreviewEvent and the listeners are asked only on the node where the event enters. Below it the
// event travels through DispatchToChildren, which by default asks neither.
bool cFEEventHandler::HandleEvent(const tFEEventRecord& event, uint32_t flags) {
    if (PreviewEvent(event, flags)) return true;
    if (DispatchToChildren(event, flags)) return true;
    for (int32_t i = 0; i < mListenerCount; ++i)
        if (mListeners[i] != nullptr && mListeners[i]->OnEvent(event, flags)) return true;
    return false;
}

// Depth first, with the node itself last. For a screen A holding B, which holds C, the default
// order of OnEvent is C, B, A, so the innermost handler can take an event before its holders see
// it.
bool cFEEventHandler::DispatchToChildren(const tFEEventRecord& event, uint32_t flags) {
    for (cFEEventHandler* child = mFirstChildHandler; child != nullptr; child = child->mNextSiblingHandler)
        if (child->DispatchToChildren(event, flags)) return true;
    return OnEvent(event, flags);
}

void cFEEventHandler::AddChildHandler(cFEEventHandler* child) {
    // Adding a handler to the parent it already has changes nothing, so it keeps its place in the
    // order. A handler with another parent is moved, because its single sibling link can serve
    // only one list.
    if (child == nullptr || child == this || child->mParentHandler == this) return;
    if (child->mParentHandler != nullptr) child->mParentHandler->RemoveChildHandler(child);
    // Appends at the tail, so children are asked in the order they were added. Walking the address
    // of each link lets an empty list and a filled one take the same path.
    cFEEventHandler** link = &mFirstChildHandler;
    while (*link != nullptr) link = &(*link)->mNextSiblingHandler;
    *link = child;
    child->mNextSiblingHandler = nullptr;
    child->mParentHandler = this;
}

void cFEEventHandler::RemoveChildHandler(cFEEventHandler* child) {
    // The link is the pointer that leads to the current node, so removing the first child needs no
    // special case. A handler that is not in the list leaves everything as it was.
    for (cFEEventHandler** link = &mFirstChildHandler; *link != nullptr; link = &(*link)->mNextSiblingHandler) {
        if (*link != child) continue;
        *link = child->mNextSiblingHandler;
        child->mNextSiblingHandler = nullptr;
        child->mParentHandler = nullptr;
        return;
    }
}

void cFEEventHandler::ClearChildHandlers() {
    while (mFirstChildHandler != nullptr) RemoveChildHandler(mFirstChildHandler);
}

// There is no check for duplicates: a listener added twice takes two of the eight places and is
// asked twice, and RemoveListener takes out one entry per call.
bool cFEEventHandler::AddListener(cFEEventHandler* listener) {
    if (listener == nullptr || mListenerCount >= MAX_LISTENERS) return false;
    mListeners[mListenerCount++] = listener;
    return true;
}

void cFEEventHandler::RemoveListener(cFEEventHandler* listener) {
    for (int32_t i = 0; i < mListenerCount; ++i) {
        if (mListeners[i] != listener) continue;
        // Closes the gap by shifting the rest down, so the remaining listeners are still asked in
        // the order they were added.
        for (int32_t j = i + 1; j < mListenerCount; ++j) mListeners[j - 1] = mListeners[j];
        --mListenerCount;
        return;
    }
}

// ---- cFEScreen ----

void cFEScreen::SetHooks(const tFEScreenHooks& hooks) { gHooks = hooks; }
const tFEScreenHooks& cFEScreen::GetHooks() { return gHooks; }
// The distance at which a half height of 0.5 spans an angle of pi/8, about 0.5 / 0.41421 = 1.2071.
// The root, whose height Init sets to 1, therefore fills pi/4 vertically.
float cFEScreen::GetRootZ() { return 0.5f / std::tan(0.3926991f); }

// The pointer slot is copied when the screen is made, so hooks set later do not change it for
// screens that already exist.
cFEScreen::cFEScreen() : cFEWidget(FE_TYPE_SCREEN) { mPointerSlot = gHooks.mPointerSlot; }

cFEScreen::~cFEScreen() {
    // An edit this screen runs ends while its field is still there.
    EndEdit();
    // The children go while the screen is whole, nested screens leaving its handlers; its update list
    // is let go first, as the widgets on it go with the children.
    mUpdateList = nullptr;
    // Deletes the whole chain of children. The pointer is cleared afterwards so that nothing
    // running later in the destruction walks freed widgets.
    DeleteTextNodeChain(mFirstChild);
    mFirstChild = nullptr;
    delete mCustomScreen;
    mCustomScreen = nullptr;
    DestroyCustomData();
    delete mDrag;
    mDrag = nullptr;
    // A nested screen can stand on the update list of the screen around it and must leave it
    // before its memory goes. When the enclosing screen is itself being destroyed, its list is
    // already empty and this does nothing.
    if (cFEScreen* enclosing = FindEnclosingScreen(false)) enclosing->UnregisterFromUpdate(this);
}

void cFEScreen::SetValueForKey(const cTextKey& key, const cTextSpan& value) {
    const uint32_t hash = key.mHash;
    if (hash == KEY_REF) {
        // A Ref nests another layout as a child screen, made by the factory hook if there is one
        // and otherwise read directly.
        char layout[REF_LENGTH];
        value.CopyTo(layout, REF_LENGTH);
        const int32_t heap = DefaultHeap();
        const uint32_t mode = DefaultMode();
        cFEScreen* screen = nullptr;
        if (gHooks.mCreateScreen != nullptr) {
            screen = gHooks.mCreateScreen(layout, heap, mode);
        } else {
            cFEWidget* root = LoadLayout(layout, heap, mode);
            screen = root != nullptr && root->GetType() == FE_TYPE_SCREEN ? static_cast<cFEScreen*>(root) : nullptr;
            // A layout whose root is not a screen cannot be nested, so it is deleted here; for a
            // layout that failed to load this deletes null, which is harmless.
            if (screen == nullptr) delete root;
        }
        // A layout that cannot be made adds no child.
        if (screen == nullptr) return;
        AddChild(screen);
        // The mark lets Init hand this screen's data down later, since the data is often not bound
        // yet while the layout is being read.
        screen->mReferenced = true;
        if (mCustomData != nullptr) screen->SetScreenData(mCustomData, false);
        return;
    }
    if (hash == KEY_CUSTOM_DATA) {
        // Bound at attach: while the layout is read no custom screen is attached to ask.
        value.CopyTo(mCustomDataName, CUSTOM_DATA_LENGTH);
        return;
    }
    if (hash == KEY_ON_ENTER) {
        mOnEnter = value.ToHash();
    } else if (hash == KEY_ON_EXIT) {
        mOnExit = value.ToHash();
    } else if (hash == KEY_DIALOG) {
        mDialog = LayoutBool(value);
    } else if (hash == KEY_NON_MODAL) {
        mNonModal = LayoutBool(value);
    } else if (hash == KEY_RESOLUTION) {
        mResolution = value.ToInt();
    } else if (hash == KEY_PLAY_EXIT_BEFORE_LEAVE) {
        mPlayExitBeforeLeave = LayoutBool(value);
    } else if (hash == KEY_DECODE_NAME) {
        value.CopyTo(mName, NAME_LENGTH);
    } else {
        cFEWidget::SetValueForKey(key, value);
    }
}

// A negative length means the text is measured here. The name hash is taken from the full text, so
// it still tells long names apart when mName, with its 16 characters, cannot hold them whole.
void cFEScreen::SetName(const char* text, int32_t length) {
    if (text == nullptr) return;
    if (length < 0) length = static_cast<int32_t>(std::strlen(text));
    SetValueForKey(cTextKey("decode_name"), cTextSpan(text, length));
    mNameHash = HashName(text, length);
}

// Splits the text at its first colon: "player:stats" asks for scope "player" and name "stats". The
// nearest custom screen that returns an object wins, and text without a colon binds nothing.
void* cFEScreen::BindCustomData(cFEWidget* from, const char* text, int32_t param) {
    if (text == nullptr) return nullptr;
    const char* colon = std::strchr(text, ':');
    if (colon == nullptr) return nullptr;
    const uint32_t scope = HashName(text, static_cast<int32_t>(colon - text));
    const uint32_t name = HashName(colon + 1);
    for (cFEWidget* w = from; w != nullptr; w = w->mParent) {
        if (w->GetType() != FE_TYPE_SCREEN) continue;
        cFECustomScreen* custom = static_cast<cFEScreen*>(w)->mCustomScreen;
        if (custom == nullptr) continue;
        if (void* data = custom->CreateDataProvider(scope, name, param)) return data;
    }
    return nullptr;
}

void cFEScreen::SetScreenData(void* object, bool owned, void (*destroy)(void*)) {
    // Setting the same object again only changes who owns it and how it is destroyed. Going
    // through DestroyCustomData here could destroy the very object that is being kept.
    if (object == mCustomData) {
        mOwnsCustomData = owned;
        mDestroyCustomData = destroy;
        return;
    }
    DestroyCustomData();
    mCustomData = object;
    mOwnsCustomData = owned;
    mDestroyCustomData = destroy;
}

void cFEScreen::DestroyCustomData() {
    // The providers' objects are opaque: only one given with its destroyer is destroyed here.
    if (mCustomData != nullptr && mOwnsCustomData && mDestroyCustomData != nullptr) mDestroyCustomData(mCustomData);
    mCustomData = nullptr;
    mOwnsCustomData = false;
    mDestroyCustomData = nullptr;
}

// Takes ownership of the custom screen and deletes the previous one, unless it is the same object.
// Passing null removes the logic and leaves the layout on its own.
void cFEScreen::SetCustomScreen(cFECustomScreen* custom, int32_t id) {
    if (custom != mCustomScreen) delete mCustomScreen;
    mCustomScreen = custom;
    mScreenId = id;
}

void cFEScreen::Init(cFEScreen*, int32_t* drawCounter) {
    // Only a screen without a parent is placed and sized here; a nested one keeps the position its
    // layout gave it.
    const bool root = mParent == nullptr;
    const float rootZ = GetRootZ();
    if (root) {
        mFlags |= TRANSFORM_DIRTY;
        mX = ROOT_X;
        mY = ROOT_Y;
        mZ = rootZ;
    }
    if (mCustomScreen != nullptr) mCustomScreen->AttachScreen(this);
    // Placed a second time, so that whatever the custom screen did to the root's position while
    // attaching does not last. The rebuild flag makes the next Update build the geometry for the
    // new size.
    if (root) {
        SetHeight(1.0f);
        SetWidth(FE_SCREEN_ASPECT);
        mY = ROOT_Y;
        mX = ROOT_X;
        mZ = rootZ;
        mFlags |= TRANSFORM_DIRTY | NEEDS_REBUILD;
    }
    // Data already present wins over the name, so a screen that was given data, or is attached a
    // second time, does not bind again.
    if (mCustomDataName[0] != '\0' && mCustomData == nullptr) {
        if (void* data = BindCustomData(this, mCustomDataName, mValue)) SetScreenData(data, true);
    }
    // The screens read through "Ref" share this screen's data unless they bind their own.
    if (mCustomData != nullptr)
        for (cFEWidget* child = FirstWidgetChild(); child != nullptr; child = NextWidget(child))
            if (child->GetType() == FE_TYPE_SCREEN && static_cast<cFEScreen*>(child)->mReferenced &&
                static_cast<cFEScreen*>(child)->mCustomData == nullptr)
                static_cast<cFEScreen*>(child)->SetScreenData(mCustomData, false);
    cFEWidget::Init(this, drawCounter);
    // The tracker is made once and kept when the screen is attached again. Without the threshold
    // hook it keeps its own default thresholds.
    if (mDrag == nullptr && HasFlag(DRAG_DROP) && gHooks.mPointerPosition != nullptr) {
        mDrag = new (MAP_FE, DefaultHeap(), DefaultMode()) cFEDragTracker;
        if (mDrag != nullptr && gHooks.mPointerThreshold != nullptr)
            gHooks.mPointerThreshold(&mDrag->mThresholdX, &mDrag->mThresholdY);
    }
    // The links are rebuilt from nothing at each attach, so a second Init leaves no handler from
    // the earlier tree.
    ClearChildHandlers();
    for (cFEWidget* child = FirstWidgetChild(); child != nullptr; child = NextWidget(child)) LinkEventNodes(child);
}

// Goes down through plain widgets and stops at the first handler on each branch. A nested screen
// inside a panel thus becomes a direct child handler of this screen, while the handlers inside it
// stay its own.
void cFEScreen::LinkEventNodes(cFEWidget* widget) {
    if (cFEEventHandler* handler = widget->GetEventHandler()) {
        // A node links its own subtree when it is attached.
        AddChildHandler(handler);
        return;
    }
    for (cFEWidget* child = widget->FirstWidgetChild(); child != nullptr; child = NextWidget(child))
        LinkEventNodes(child);
}

bool cFEScreen::Activate(cFEScreen* parent, int32_t* counter, const tFENavParams* params) {
    int32_t localCounter = 0;
    if (counter == nullptr) counter = &localCounter;
    // Only bit 0 is taken from the parent, and the other bits stay: own flags 6 with parent flags
    // 1 give 7.
    if (parent != nullptr)
        mInheritedFlags = static_cast<uint8_t>((mInheritedFlags & ~1u) | (parent->mInheritedFlags & 1u));
    // Start and end of the shared counter give this screen's share: a counter going from 10 to 25
    // leaves -10 + 25 = 15.
    mDrawCount = -*counter;
    Init(this, counter);
    mDrawCount += *counter;
    // A refusal returns before the screen becomes active, so no enter event is raised and no focus
    // is placed. The tree has been attached by then.
    if (mCustomScreen != nullptr && !mCustomScreen->Enter(params)) return false;
    mActive = true;
    // A hash of 0 means the layout named no event. The focus comes after the event, so its
    // handlers run before RestoreFocus fills the empty slots.
    if (mOnEnter != 0) HandleEvent({tFEEventRecord::KIND_NAMED, mOnEnter, 0, 0}, FLAG_SELF);
    RestoreFocus();
    return true;
}

void cFEScreen::Activate() { Activate(nullptr, nullptr, nullptr); }

void cFEScreen::SendMessage(const char* name, int32_t value) {
    if (name == nullptr) return;
    dbLog("[FE] Screen %s: %s %d\n", mName, name, value);
    HandleEvent({tFEEventRecord::KIND_NAMED, HashName(name), value, 0}, FLAG_SELF);
}

bool cFEScreen::OnEvent(const tFEEventRecord& event, uint32_t flags) {
    // While a request waits, an event of either kind stops here and the custom screen does not see
    // it. Child handlers were already asked, since dispatch reaches them first.
    if (mRequestPending) {
        if (event.mKind == tFEEventRecord::KIND_NAMED && event.mNameHash == EXIT_COMPLETED) {
            dbLog("[FE] Screen %s: exit completed\n", mName);
            // There are two ways to leave. A request that waited for its animation becomes ready
            // and Update carries it out; a screen leaving through BeginExit has nothing stored to
            // carry out, so its navigation handler is told directly.
            if (mPlayExitBeforeLeave) {
                mRequestReady = true;
            } else {
                mRequestPending = false;
                if (mNavigationHandler != nullptr) mNavigationHandler->OnExitCompleted(this);
            }
        }
        // While a request waits, every named event counts as handled.
        return true;
    }
    return mCustomScreen != nullptr && mCustomScreen->HandleEvent(event, flags);
}

// ---- Focus ----

void NextControllerSlot(int32_t& slot) {
    const bool split = gHooks.mSplitInput != nullptr && gHooks.mSplitInput();
    if (split && slot == 7)
        slot = cFEScreen::NUM_SLOTS;
    else if (split && slot == cFEScreen::NUM_SLOTS - 1)
        slot = 0;
    else
        ++slot;
}

// With split input the order starts at slot 8: indices 0 to 7 give slots 8 to 15, and 8 to 15 give
// 0 to 7. This is the order NextControllerSlot follows from 8.
int32_t cFEScreen::SlotAt(int32_t index) const {
    if (gHooks.mSplitInput != nullptr && gHooks.mSplitInput()) return (index + 8) % NUM_SLOTS;
    return index;
}

cFEScreen* cFEScreen::GetOwnerScreen() const {
    for (cFEWidget* w = mParent; w != nullptr; w = w->mParent)
        if (w->GetType() == FE_TYPE_SCREEN) return static_cast<cFEScreen*>(w);
    return nullptr;
}

void cFEScreen::RestoreFocus() {
    if (mParent != nullptr) {
        // Inside a sub-screen manager the screen takes focus only while the manager itself is
        // focused, so opening a sub-screen does not light up a second focus.
        if (mParent->GetType() == FE_TYPE_SUB_SCREEN_MANAGER) {
            const cFEFocusable* manager = mParent->GetFocusable();
            if (manager == nullptr || (manager->mState & FE_STATE_FOCUS) == 0) return;
        } else if (mParent->GetType() == FE_TYPE_SCREEN) {
            const cFEScreen* parentScreen = static_cast<cFEScreen*>(mParent);
            const cFEWidget* grand = parentScreen->mParent;
            if (grand != nullptr && grand->GetType() == FE_TYPE_SCREEN &&
                static_cast<const cFEScreen*>(grand)->mCustomScreen != nullptr)
                return;
        }
    }
    // The custom screen has the first say; only when it declines do the empty slots fall to the
    // first registered block.
    if (mCustomScreen != nullptr && mCustomScreen->SetInitialFocus()) return;
    if (mFocusList == nullptr) return;
    for (cFEFocusable*& slot : mFocus)
        if (slot == nullptr) slot = mFocusList;
    // Slots that already held a block keep it, and the first block is shown as focused only if
    // slot 0 is on it. Unlike SetFocus, this does not run ON_FOCUS.
    if (mFocus[0] == mFocusList) {
        mFocusList->mState = (mFocusList->mState & ~FE_STATE_NORMAL) | FE_STATE_FOCUS;
        ShowFocusState(mFocusList, FE_STATE_FOCUS);
    }
}

void cFEScreen::ClearFocus() {
    for (cFEFocusable*& slot : mFocus) slot = nullptr;
    ResetFocusModes();
}

void cFEScreen::ResetFocusModes() {
    for (cFEFocusable* block = mFocusList; block != nullptr; block = block->mNext) {
        // Compares the whole state, not one bit: a block that carries focus together with another
        // state is left alone, as is one in any other state.
        if (block->mState != FE_STATE_FOCUS && block->mState != 0) continue;
        const bool focused = block->mState == FE_STATE_FOCUS;
        block->mState = FE_STATE_NORMAL;
        if (focused) ShowFocusState(block, FE_STATE_NORMAL);
    }
}

bool cFEScreen::SetFocus(cFEFocusable* block, int32_t slot) {
    if (block == nullptr || block->IsDisabled()) return false;
    // ALL_SLOTS equals NUM_SLOTS, both 16, so this test must come before the range check, which
    // would refuse it.
    if (slot == ALL_SLOTS) return SetFocusAllControllers(block);
    if (slot < 0 || slot >= NUM_SLOTS) return false;
    cFEFocusable* old = mFocus[slot];
    if (old != nullptr && old != block) {
        // The old block loses its focused look only when the last slot leaves it. Moving all
        // controllers from A to B, the first 15 steps still find A held by another slot, and only
        // the last one resets it.
        bool heldElsewhere = false;
        for (int32_t i = 0; i < NUM_SLOTS; ++i)
            if (i != slot && mFocus[i] == old) heldElsewhere = true;
        if (!heldElsewhere) {
            // Other state bits of the old block outlive the focus. They are written back after
            // SetState on the owner, which may change the block's state.
            const uint32_t remaining = old->mState & ~FE_STATE_FOCUS;
            if (remaining != 0) {
                old->mOwner->SetState(FE_STATE_NORMAL);
                old->mState = remaining;
            } else {
                old->mState = FE_STATE_NORMAL;
                ShowFocusState(old, FE_STATE_NORMAL);
            }
        }
    }
    mFocus[slot] = block;
    // ON_FOCUS runs only when the block gains focus, before its state bit is set. When all
    // controllers move, it therefore runs for the first slot and not for the other 15.
    if ((block->mState & FE_STATE_FOCUS) == 0) {
        block->RunEvent(cFEFocusable::ON_FOCUS, slot);
        block->mState = (block->mState & ~FE_STATE_NORMAL) | FE_STATE_FOCUS;
        ShowFocusState(block, FE_STATE_FOCUS);
    }
    return true;
}

bool cFEScreen::SetFocusAllControllers(cFEFocusable* block) {
    if (block == nullptr || block->IsDisabled()) return false;
    for (int32_t i = 0; i < NUM_SLOTS; ++i) SetFocus(block, SlotAt(i));
    return true;
}

bool cFEScreen::SetFocusFirstEight(cFEFocusable* block) {
    if (block == nullptr || block->IsDisabled()) return false;
    for (int32_t i = 0; i < NUM_SLOTS; ++i)
        if (SlotAt(i) < 8) SetFocus(block, SlotAt(i));
    return true;
}

bool cFEScreen::FocusByName(uint32_t nameHash) { return SetFocusAllControllers(FindFocusable(nameHash)); }

bool cFEScreen::FocusWidget(cFEWidget* widget) {
    if (widget == nullptr) return false;
    const int32_t type = widget->GetType();
    if (type != FE_TYPE_SUB_SCREEN_MANAGER && type != FE_TYPE_BUTTON && type != FE_TYPE_SPIN_GROUP &&
        type != FE_TYPE_TABLE && type != FE_TYPE_GENERIC_TABLE)
        return false;
    return SetFocusAllControllers(widget->GetFocusable());
}

// Follows the slot order of SlotAt, so with split input slot 8 is asked before slot 0.
cFEFocusable* cFEScreen::GetFirstFocus() const {
    for (int32_t i = 0; i < NUM_SLOTS; ++i)
        if (mFocus[SlotAt(i)] != nullptr) return mFocus[SlotAt(i)];
    return nullptr;
}

cFEFocusable* cFEScreen::GetFocusWidget(int32_t slot) const {
    return slot >= 0 && slot < NUM_SLOTS ? mFocus[slot] : nullptr;
}

cFEFocusable* cFEScreen::FindFocusable(uint32_t nameHash) const {
    for (cFEFocusable* block = mFocusList; block != nullptr; block = block->mNext)
        if (block->mNameHash == nameHash) return block;
    return nullptr;
}

// The search starts above the block's owner, so a focused generic table does not find itself and
// is not handed the same input twice.
cFEFocusable* cFEScreen::FindEnclosingTable(const cFEFocusable* block) {
    if (block == nullptr) return nullptr;
    for (cFEWidget* w = block->mOwner != nullptr ? block->mOwner->mParent : nullptr; w != nullptr; w = w->mParent)
        if (w->GetType() == FE_TYPE_GENERIC_TABLE) return w->GetFocusable();
    return nullptr;
}

// The links live in the block, so it can be in one screen's list at a time. The first block has no
// previous one, which is why the list head is compared as well. Registration order decides the
// default focus and which block wins a hover.
void cFEScreen::RegisterFocusable(cFEFocusable* block) {
    if (block == nullptr) return;
    // Already in this screen's list (a screen attached again): nothing to add.
    if (block->mScreen == this && (block->mPrevious != nullptr || mFocusList == block)) return;
    block->mScreen = this;
    block->mPrevious = mFocusListTail;
    block->mNext = nullptr;
    if (mFocusListTail != nullptr)
        mFocusListTail->mNext = block;
    else
        mFocusList = block;
    mFocusListTail = block;
}

// One walk both finds a duplicate and reaches the tail, so widgets update in the order they
// registered.
void cFEScreen::RegisterForUpdate(cFEWidget* widget) {
    if (widget == nullptr) return;
    cFEWidget* last = nullptr;
    for (cFEWidget* w = mUpdateList; w != nullptr; w = w->GetNextUpdate()) {
        if (w == widget) return;
        last = w;
    }
    widget->SetNextUpdate(nullptr);
    if (last != nullptr)
        last->SetNextUpdate(widget);
    else
        mUpdateList = widget;
}

void cFEScreen::UnregisterFromUpdate(cFEWidget* widget) {
    cFEWidget* previous = nullptr;
    for (cFEWidget* w = mUpdateList; w != nullptr; previous = w, w = w->GetNextUpdate()) {
        if (w != widget) continue;
        if (previous != nullptr)
            previous->SetNextUpdate(w->GetNextUpdate());
        else
            mUpdateList = w->GetNextUpdate();
        widget->SetNextUpdate(nullptr);
        return;
    }
}

// ---- Requests ----

bool cFEScreen::Request(int32_t type, uint32_t target, int32_t value, const tFENavParams* params) {
    cFENavigationHandler* handler = mNavigationHandler;
    switch (type) {
        case REQUEST_GO_TO:
        case REQUEST_DEFAULT:
            // A refused request returns before any field is written, so a request that is already
            // waiting stays intact.
            if (handler == nullptr || !(type == REQUEST_GO_TO ? handler->CanGoTo(target) : handler->HasDefault())) {
                dbLog("[FE] failed screen navigation!\n");
                return false;
            }
            break;
        case REQUEST_BACK:
            if (handler == nullptr || !handler->CanGoBack()) return false;
            break;
        default: break;
    }
    // Set before the exit state starts, so that an ExitCompleted raised during SetState is already
    // recognised. A later accepted request overwrites the one that is waiting.
    mRequestPending = true;
    mRequestType = type;
    mTarget = target;
    mExitValue = value;
    mHasParams = params != nullptr;
    if (params != nullptr) mParams = *params;
    // True means the request is ready for the next Update. When the exit animation plays first,
    // the answer is false although the request is pending; IsRequestPending tells this apart from
    // a refusal.
    if (!mPlayExitBeforeLeave) {
        mRequestReady = true;
        return true;
    }
    // The base call goes past this class's SetState, so for an exit neither the focus changes nor
    // the custom screen's OnStateChange run.
    if (type == REQUEST_EXIT)
        cFEWidget::SetState(FE_STATE_EXIT);
    else
        SetState(FE_STATE_EXIT);
    return false;
}

bool cFEScreen::BeginExit() {
    // Without an exit animation no ExitCompleted would come, and a pending mark would block input
    // and events for good.
    if (!HasStateAnim(FE_STATE_EXIT)) {
        mRequestPending = false;
        return false;
    }
    mRequestPending = true;
    SetState(FE_STATE_EXIT);
    return true;
}

bool cFEScreen::RequestNavigation(uint32_t target, const tFENavParams* params) {
    return Request(REQUEST_GO_TO, target, 0, params);
}
bool cFEScreen::RequestBack(const tFENavParams* params) { return Request(REQUEST_BACK, 0, 0, params); }
bool cFEScreen::RequestExit(int32_t code, int32_t value) {
    // The exit code travels in the target field and is cast back when carried out: -1 is stored as
    // 0xFFFFFFFF and reaches the handler as -1 again.
    return Request(REQUEST_EXIT, static_cast<uint32_t>(code), value, nullptr);
}
bool cFEScreen::RequestDefault(const tFENavParams* params) { return Request(REQUEST_DEFAULT, 0, 0, params); }

void cFEScreen::CarryOutRequest() {
    // The marks are cleared before the handler is called, so a new request it makes on this screen
    // is not wiped. With the exit flag off as well, later requests on this screen become ready
    // without playing the animation again.
    mPlayExitBeforeLeave = false;
    mRequestReady = false;
    mRequestPending = false;
    const tFENavParams* params = mHasParams ? &mParams : nullptr;
    cFENavigationHandler* handler = mNavigationHandler;
    if (handler == nullptr) return;
    switch (mRequestType) {
        case REQUEST_DEFAULT: handler->FollowDefault(params); break;
        case REQUEST_BACK:
            if (mParent == nullptr) PlaySound("FeAudioKill");
            handler->GoBack(params);
            break;
        case REQUEST_GO_TO: handler->GoTo(mTarget, params); break;
        case REQUEST_EXIT: handler->ExitScreen(this, static_cast<int32_t>(mTarget), mExitValue); break;
        default: break;
    }
}

// ---- The frame ----

bool cFEScreen::Update(float dt) {
    if (HasFlag(NEEDS_REBUILD)) {
        RebuildGeometry();
        SetFlag(NEEDS_REBUILD, false);
    }
    bool answer = true;
    // A false answer ends the frame before the widgets and any request made in that call. The
    // request is carried out on the next Update, where the pending mark skips the custom screen.
    if (mCustomScreen != nullptr && !mRequestPending) {
        answer = mCustomScreen->Update();
        if (!answer) return false;
    }
    for (cFEWidget* w = mUpdateList; w != nullptr; w = w->GetNextUpdate())
        if (w->HasFlag(ACTIVE)) w->Update(dt);
    // The hover waits for the update so that it tests widgets already moved this frame. If no
    // pointer position is available, the mark stays set and the next frame tries again.
    if (!mRequestPending && mPointerMoved) {
        float x = 0.0f;
        float y = 0.0f;
        if (gHooks.mPointerPosition != nullptr && gHooks.mPointerPosition(&x, &y)) {
            HoverAt(x, y);
            mPointerMoved = false;
        }
    }
    // Comes last, and returns without touching the screen again, because the navigation handler
    // has just been told to move on.
    if (mRequestReady) {
        CarryOutRequest();
        return false;
    }
    return answer;
}

void cFEScreen::Render(const MATRIX44& parentWorld, const float parentColour[4]) {
    if (mCustomScreen != nullptr) mCustomScreen->PreRender();
    cFEWidget::Render(parentWorld, parentColour);
    if (mCustomScreen != nullptr) mCustomScreen->PostRender();
}

void cFEScreen::Reset() {
    cFEWidget::Reset();
    if (mCustomScreen != nullptr) mCustomScreen->Reset();
    // One step of about 1/30 second brings the widgets up to date after the reset. It is a full
    // Update, so a request that is ready is carried out here too.
    Update(REFRESH_STEP);
}

void cFEScreen::RefreshData(int32_t param) {
    cFEWidget::RefreshData(param);
    if (mCustomScreen != nullptr) mCustomScreen->OnRefreshData(param);
}

void cFEScreen::Exit() {
    if (mCustomScreen != nullptr) mCustomScreen->Exit();
    cFEWidget::Exit();
    // Raised before mActive is cleared, so handlers of the exit event still find the screen
    // active.
    if (mOnExit != 0) HandleEvent({tFEEventRecord::KIND_NAMED, mOnExit, 0, 0}, FLAG_SELF);
    mActive = false;
}

void cFEScreen::SetState(uint32_t states) {
    // The focus is settled first, then the custom screen is told, and only then do the widgets
    // take the state, so OnStateChange already sees the new focus.
    if ((states & FE_STATE_FOCUS) != 0)
        RestoreFocus();
    else if ((states & FE_DISPLAY_STATES) != 0)
        ClearFocus();
    if (mCustomScreen != nullptr) mCustomScreen->OnStateChange(states);
    cFEWidget::SetState(states);
}

// ---- Input ----

bool cFEScreen::PointInBlock(const cFEFocusable* block, float x, float y) const { return HitTest(block->mOwner, x, y); }

bool cFEScreen::HoverAt(float x, float y) {
    cFEFocusable* hovered = nullptr;
    for (cFEFocusable* block = mFocusList; block != nullptr; block = block->mNext) {
        cFEWidget* owner = block->mOwner;
        if (owner == nullptr || !owner->HasFlag(VISIBLE) || !IsVisibleInTree(owner) || block->IsDisabled()) continue;
        if (block->mType != FE_TYPE_BUTTON && block->mType != FE_TYPE_SPIN_GROUP) continue;
        // No early exit: where blocks overlap, the one registered last wins.
        if (PointInBlock(block, x, y)) hovered = block;
    }
    if (hovered == nullptr) return false;
    // Must be tested before the focus moves, because SetFocusAllControllers sets the very bit that
    // keeps a block already focused silent.
    if ((hovered->mState & FE_STATE_FOCUS) == 0 && hovered->mOwner->mNameHash != BUTTON_BLOCKER) PlaySound("FEScroll");
    SetFocusAllControllers(hovered);
    return true;
}

bool cFEScreen::UpdatePointer(bool focusEnclosing) {
    float dx = 0.0f;
    float dy = 0.0f;
    if (gHooks.mPointerDelta == nullptr || !gHooks.mPointerDelta(&dx, &dy) || (dx == 0.0f && dy == 0.0f)) return false;
    float x = 0.0f;
    float y = 0.0f;
    if (gHooks.mPointerPosition == nullptr || !gHooks.mPointerPosition(&x, &y)) return false;
    // A drag under way takes the motion for itself, so the focus does not jump between the blocks
    // it passes over.
    if (mDrag != nullptr && mDrag->mState != cFEDragTracker::IDLE) {
        UpdateDrag(mDrag, x, y);
        return true;
    }
    if (!HoverAt(x, y)) return false;
    if (focusEnclosing && mParent != nullptr) {
        cFEScreen* enclosing = mParent->FindEnclosingScreen(false);
        cFEFocusable* parentBlock = mParent->GetFocusable();
        // Only slot 0 is compared, which avoids setting the same focus again on each motion.
        if (enclosing != nullptr && parentBlock != nullptr && enclosing->GetFocusWidget(0) != parentBlock)
            enclosing->SetFocusAllControllers(parentBlock);
    }
    return true;
}

bool cFEScreen::HandleInput(int32_t eventId, int32_t slot) {
    // Noted even while a request is pending, so the hover is still brought up to date if the
    // screen stays. The range test needs the pointer events to be numbered without gaps from press
    // to drop.
    if (eventId >= cFEFocusable::POINTER_PRESS && eventId <= cFEFocusable::POINTER_DROP) mPointerMoved = true;
    if (mRequestPending) return true;
    if (mCustomScreen != nullptr &&
        (mCustomScreen->PreHandleInput(eventId, slot) || mCustomScreen->HandleInput(eventId, slot)))
        return true;
    cFEFocusable* focused = GetFocusWidget(slot);
    if (focused != nullptr && focused->HandleEvent(eventId, slot)) return true;
    if (cFEFocusable* table = FindEnclosingTable(focused))
        if (table->HandleEvent(eventId, slot)) return true;
    // Back is the last resort, reached only when the custom screen, the focused block and its
    // table all left the input alone. It is ignored while loading blocks.
    if (eventId == cFEFocusable::INPUT_BACK) {
        if (gHooks.mIsLoadingBlocking != nullptr && gHooks.mIsLoadingBlocking()) return false;
        return RequestBack();
    }
    return false;
}

bool cFEScreen::BeginEdit(cFEEdit* edit) {
    if (edit == nullptr || mEdit != nullptr) return false;
    mEdit = edit;
    edit->StartEditing(this);
    return true;
}

void cFEScreen::EndEdit() {
    cFEEdit* edit = mEdit;
    if (edit == nullptr) return;
    // Cleared before the field is stopped, so a nested EndEdit returns at once and StopEditing
    // runs only once.
    mEdit = nullptr;
    edit->StopEditing();
}

bool cFEScreen::DispatchNamedEvent(cFEWidget* from, const char* text, int32_t param) {
    if (from == nullptr || text == nullptr) return false;
    const char* colon = std::strchr(text, ':');
    if (colon == nullptr) return false;
    // "shop:buy" is sent as target "shop" and event "buy". Custom screens are asked from the
    // nearest outward, and the first nonzero answer ends the walk.
    const uint32_t target = HashName(text, static_cast<int32_t>(colon - text));
    const uint32_t event = HashName(colon + 1);
    // From the widget's screen up, through sub-screen managers to the screens that hold them.
    for (cFEWidget* w = from; w != nullptr; w = w->mParent) {
        if (w->GetType() != FE_TYPE_SCREEN) continue;
        cFECustomScreen* custom = static_cast<cFEScreen*>(w)->mCustomScreen;
        if (custom != nullptr && custom->HandleNamedEvent(target, event, param) != 0) return true;
    }
    return false;
}
