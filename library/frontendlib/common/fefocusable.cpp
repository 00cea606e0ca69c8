// The focusable block: its event keys' actions, parsed once from the layout and run on input.
#include "library/frontendlib/common/fefocusable.h"

#include <cstring>

#include "library/frontendlib/common/femanager.h"
#include "library/frontendlib/common/fescreen.h"
#include "library/frontendlib/common/widget/feedit.h"
#include "library/systemlib/common/debug.h"
#include "library/systemlib/common/hash.h"
#include "library/systemlib/common/memory.h"

namespace {

// The order is that of cFEFocusable::eEvent: an event's number is its index here, in the hash
// table and in the action records, so a new event needs its key at the same position.
constexpr const char* EVENT_KEYS[cFEFocusable::NUM_EVENTS] = {
    "onUp",     "onDown", "onLeft",  "onRight", "onRSUp", "onRSDown", "onRSLeft", "onRSRight",
    "onSelect", "onBack", "onFocus", "onStart", "onDrop", "onX",      "onY",      "onL1",
    "onL2",     "onL3",   "onR1",    "onR2",    "onR3",   "onBtnBack"};

// The event keys' hashes, made once.
struct tEventKeyHashes {
    uint32_t mHashes[cFEFocusable::NUM_EVENTS];
    // Runs at compile time, since EVENT_KEY_HASHES is constexpr; the empty initialiser is there
    // because a constexpr constructor had to initialise every member before C++20.
    constexpr tEventKeyHashes() : mHashes() {
        for (int32_t i = 0; i < cFEFocusable::NUM_EVENTS; ++i) mHashes[i] = HashName(EVENT_KEYS[i]);
    }
};
constexpr tEventKeyHashes EVENT_KEY_HASHES;

// Indexed by cFEAction::eKind. ParseFEAction compares exactly four characters and stores the index
// as the kind, so each prefix must be four long and stand at its kind's number.
constexpr const char* PREFIXES[cFEAction::NONE] = {"FOC:", "FWD:", "BAK:", "ACT:", "FLO:", "WID:", "DLG:"};

// As the target of a "FOC:" action, "prev" and "next" walk the focus list from the block itself;
// any other target is looked up by name.
constexpr uint32_t TARGET_PREV = HashName("prev");
constexpr uint32_t TARGET_NEXT = HashName("next");
// As the parameter of a "FOC:" action on a named block, "cont" moves the focus of the slot that
// sent the input alone; otherwise all slots move.
constexpr uint32_t PARAMETER_CONT = HashName("cont");

// The sound hook is optional: without it the call does nothing.
void PlaySound(const char* name) {
    if (cFEScreen::GetHooks().mPlaySound != nullptr) cFEScreen::GetHooks().mPlaySound(name);
}

// The block's place in its screen's focus list, from 1.
int32_t FocusIndex(const cFEScreen* screen, const cFEFocusable* block) {
    // The index is for the log only; 0 means the block is not in the list.
    int32_t index = 1;
    for (const cFEFocusable* b = screen->GetFocusList(); b != nullptr; b = b->mNext, ++index)
        if (b == block) return index;
    return 0;
}

// A focus move plays the focus sound and is told in the log.
bool Focused(bool moved, const cFEScreen* screen, const cFEFocusable* from, const cFEFocusable* to) {
    // The callers pass the result of the SetFocus call as the first argument, so the focus has
    // already moved here; a refused move stays silent and unlogged.
    if (!moved) return false;
    PlaySound("FEScroll");
    dbLog("[FE] Screen %s: focus moves from block %d to block %d\n", screen->GetName(), FocusIndex(screen, from),
          FocusIndex(screen, to));
    return true;
}

}  // namespace

// For "FOC:next:#2" (length 11) the target scan stops at index 8, so "next" is hashed; the
// parameter starts at 9 with length 11 - 8 - 1 = 2, and "#2" gives 2. A bare "BAK:" gives target 0
// and parameter 0.
cFEAction ParseFEAction(const char* text, int32_t length) {
    cFEAction action;
    // The prefix is the first four characters; a shorter action has none, and nothing past it is read.
    if (text == nullptr || length < 4) return action;
    for (int32_t kind = 0; kind < cFEAction::NONE; ++kind)
        if (std::memcmp(text, PREFIXES[kind], 4) == 0) action.mKind = kind;
    // An unknown prefix leaves the whole record at its defaults, so the rest of the text is not
    // read.
    if (action.mKind == cFEAction::NONE) return action;
    int32_t targetEnd = 4;
    while (targetEnd < length && text[targetEnd] != ':') ++targetEnd;
    action.mTarget = targetEnd > 4 ? HashName(text + 4, targetEnd - 4) : 0;
    if (targetEnd + 1 < length) {
        const char* parameter = text + targetEnd + 1;
        const int32_t parameterLength = length - targetEnd - 1;
        if (parameter[0] == '#') {
            int64_t value = 0;
            // Digits are read up to the first other character: "#12x" gives 12, and "#" or "#-5"
            // gives 0. The value stops growing once it reaches 0x7FFFFFFF, so the 64-bit sum
            // cannot overflow however long the number is, and it is clamped below.
            for (int32_t i = 1; i < parameterLength && parameter[i] >= '0' && parameter[i] <= '9'; ++i)
                if (value < 0x7FFFFFFF) value = value * 10 + (parameter[i] - '0');
            action.mParameter = static_cast<int32_t>(value > 0x7FFFFFFF ? 0x7FFFFFFF : value);
        } else {
            // The hash is kept in a signed field; whoever compares it must cast it back to
            // unsigned, as RunFocus does for "cont".
            action.mParameter = static_cast<int32_t>(HashName(parameter, parameterLength));
        }
    }
    return action;
}

cFEFocusable::cFEFocusable(cFEWidget* owner, int32_t type) : mOwner(owner), mType(type) {}

// The block owns its records; they are still null when no key or link ever needed them.
cFEFocusable::~cFEFocusable() { delete mActions; }

// Out of range, or with no records made, the answer is one shared record of kind NONE, so callers
// can read the kind without a null test. Otherwise the reference points into the live records and
// shows later edits.
const cFEAction& cFEFocusable::GetAction(int32_t event, int32_t record) const {
    static const cFEAction NO_ACTION;
    if (mActions == nullptr || event < 0 || event >= NUM_EVENTS || record < 0 || record >= ACTIONS_PER_EVENT)
        return NO_ACTION;
    return mActions->mRecords[event][record];
}

uint32_t cFEFocusable::EventKeyHash(int32_t event) {
    return event >= 0 && event < NUM_EVENTS ? EVENT_KEY_HASHES.mHashes[event] : 0;
}

// True means the key was an event key and is used up, even when its records could not be made;
// cFEFocusWidget::SetValueForKey then does not pass it on to the base widget.
bool cFEFocusable::SetValue(const cTextKey& key, const cTextSpan& value) {
    // Every event key begins "on": the other keys of a block (most of them) are told apart at once.
    if (key.mLength < 3 || key.mText[0] != 'o' || key.mText[1] != 'n') return false;
    int32_t event = -1;
    for (int32_t i = 0; i < NUM_EVENTS && event < 0; ++i)
        if (key.mHash == EVENT_KEY_HASHES.mHashes[i]) event = i;
    if (event < 0) return false;
    const char* text = value.GetText();
    // A missing text counts as length 0, which resets all three records of the event below.
    const int32_t length = text != nullptr ? value.GetLength() : 0;
    if (cFEScreen::GetHooks().mOnActionText != nullptr) cFEScreen::GetHooks().mOnActionText(text, length);
    if (!EnsureActions()) {
        dbLog("[FE] No room for the actions of %.*s\n", key.mLength, key.mText);
        return true;
    }
    int32_t start = 0;
    // "FOC:next&ACT:foo:#3" (length 19) splits at index 8: record 0 is "FOC:next", record 1 starts
    // at 9 and runs to the end, and record 2 is reset since start is then 20. Resetting matters
    // when a key is set again with fewer actions. A fourth action is not read.
    for (int32_t record = 0; record < ACTIONS_PER_EVENT; ++record) {
        cFEAction& action = mActions->mRecords[event][record];
        if (start >= length) {
            action = cFEAction();
            continue;
        }
        // An "&" is looked for from four characters into the action, past its prefix.
        int32_t end = start + 4 < length ? start + 4 : length;
        while (end < length && text[end] != '&') ++end;
        action = ParseFEAction(text + start, end - start);
        start = end + 1;
    }
    return true;
}

// Called by whatever writes a record; the readers accept null instead. Records once made are kept,
// so links set earlier survive. Without a manager they come from heap 0 in MEM_TEMP mode.
bool cFEFocusable::EnsureActions() {
    if (mActions != nullptr) return true;
    const cFEManager* manager = cFEManager::Instance();
    mActions = new (MAP_FE, manager != nullptr ? manager->GetHeap() : 0,
                    manager != nullptr ? manager->GetAllocationMode() : MEM_TEMP) tActions;
    return mActions != nullptr;
}

// Searches in slot order, so the lowest slot of that kind wins. The pointer leads into the block's
// own records: a later SetInputLink or ClearInputLink on that slot changes what it shows.
const cFEAction* cFEFocusable::FindInputLink(int32_t input, int32_t kind) const {
    if (mActions == nullptr || input < 0 || input >= NUM_EVENTS) return nullptr;
    for (const cFEAction& link : mActions->mRecords[input])
        if (link.mKind == kind) return &link;
    return nullptr;
}

// Writes the same records the event keys fill, so a link replaces what the layout set in that
// slot. The range is checked before EnsureActions, so a bad index allocates nothing.
void cFEFocusable::SetInputLink(int32_t input, int32_t slot, const cFEAction& link) {
    if (input < 0 || input >= NUM_EVENTS || slot < 0 || slot >= ACTIONS_PER_EVENT || !EnsureActions()) return;
    mActions->mRecords[input][slot] = link;
}

// Does not make the records: without them every slot already reads as NONE.
void cFEFocusable::ClearInputLink(int32_t input, int32_t slot) {
    if (mActions == nullptr || input < 0 || input >= NUM_EVENTS || slot < 0 || slot >= ACTIONS_PER_EVENT) return;
    mActions->mRecords[input][slot] = cFEAction();
}

void cFEFocusable::ClearInputLinks(int32_t input) {
    for (int32_t slot = 0; slot < ACTIONS_PER_EVENT; ++slot) ClearInputLink(input, slot);
}

// Several ids can share an event: 37 and 43 both give ON_UP. ON_FOCUS and ON_DROP have no id here,
// so FireInput is not reached with them from HandleEvent.
int32_t cFEFocusable::EventOfAction(int32_t actionId) {
    switch (actionId) {
        case 18: return ON_SELECT;
        case 20: return ON_BACK;
        case 22: return ON_X;
        case 23: return ON_Y;
        case 24: return ON_L1;
        case 25: return ON_R1;
        case 26: return ON_L2;
        case 27: return ON_R2;
        case 28: return ON_L3;
        case 34: return ON_R3;
        case 35: return ON_START;
        case 36: return ON_BTN_BACK;
        case 37:
        case 43: return ON_UP;
        case 39:
        case 44: return ON_DOWN;
        case 40:
        case 45: return ON_LEFT;
        case 41:
        case 46: return ON_RIGHT;
        case 47: return ON_RS_UP;
        case 48: return ON_RS_DOWN;
        case 49: return ON_RS_LEFT;
        case 50: return ON_RS_RIGHT;
        default: return -1;
    }
}

// The pointer ids are dealt with first and return by themselves; they have no entry in
// EventOfAction. Anything else is mapped to its event and fires that event's records.
bool cFEFocusable::HandleEvent(int32_t actionId, int32_t slot) {
    if (actionId == POINTER_PRESS) {
        // Other block types ignore a press, and so does a button or spin group when the pointer's
        // position is unknown or lies outside its owner.
        if (mType != FE_TYPE_BUTTON && mType != FE_TYPE_SPIN_GROUP) return false;
        float x = 0.0f;
        float y = 0.0f;
        const tFEScreenHooks& hooks = cFEScreen::GetHooks();
        if (hooks.mPointerPosition == nullptr || !hooks.mPointerPosition(&x, &y) || !HitTest(mOwner, x, y))
            return false;
        // A press on a block holding an edit field starts editing it, and nothing else.
        if (cFEWidget* edit = mOwner->FindChildOfType(FE_TYPE_EDIT)) {
            if (mScreen != nullptr) mScreen->BeginEdit(static_cast<cFEEdit*>(edit));
            return false;
        }
        cFEDragTracker* drag = mScreen != nullptr ? mScreen->GetDragRecord() : nullptr;
        // Only notes where a possible drag began; the press still runs onSelect below. The drop is
        // settled later, under POINTER_DROP.
        if (mType == FE_TYPE_BUTTON && drag != nullptr && mOwner->HasFlag(cFEWidget::DRAG_DROP)) {
            drag->mState = cFEDragTracker::PRESSED;
            drag->mStartX = x;
            drag->mStartY = y;
            drag->mSource = mOwner;
            drag->mDragging = false;
        }
        return RunEvent(ON_SELECT, slot);
    }
    if (actionId == POINTER_RELEASE) {
        if (mScreen != nullptr) mScreen->EndEdit();
        return false;
    }
    // Back ends an edit first.
    if (actionId == INPUT_BACK && mScreen != nullptr) mScreen->EndEdit();
    if (actionId == POINTER_DROP) {
        cFEDragTracker* drag = mScreen != nullptr ? mScreen->GetDragRecord() : nullptr;
        // A drop counts only after a press has been noted in the tracker.
        if (drag == nullptr || drag->mState == cFEDragTracker::IDLE) return false;
        float x = 0.0f;
        float y = 0.0f;
        const tFEScreenHooks& hooks = cFEScreen::GetHooks();
        if (hooks.mPointerPosition == nullptr || !hooks.mPointerPosition(&x, &y)) {
            // Without a position there is no place to drop on, so the drag is ended instead.
            drag->End();
            return false;
        }
        // mScreen is not null here, because drag came from it. The slot that owns the pointer goes
        // before the slot of the event, which is used when the pointer's slot is out of range.
        const int32_t pointerSlot = mScreen->GetPointerSlot();
        return drag->Drop(x, y, pointerSlot < cFEScreen::NUM_SLOTS ? pointerSlot : slot);
    }
    const int32_t event = EventOfAction(actionId);
    return event >= 0 && FireInput(event, slot);
}

// Every record that is set runs in order, even after an earlier one succeeded or failed; one
// success is enough for true. Empty records are skipped, so RunAction's change of the select state
// happens only when record 0 holds an action.
bool cFEFocusable::RunEvent(int32_t event, int32_t slot) {
    if (event < 0 || event >= NUM_EVENTS) return false;
    bool handled = false;
    for (int32_t record = 0; record < ACTIONS_PER_EVENT; ++record) {
        if (GetAction(event, record).mKind == cFEAction::NONE) continue;
        if (RunAction(event, record, slot)) handled = true;
    }
    return handled;
}

bool cFEFocusable::RunFocus(const cFEAction& action, int32_t event, int32_t slot) {
    if (mScreen == nullptr) return false;
    if (action.mTarget == TARGET_PREV || action.mTarget == TARGET_NEXT) {
        // No number, or one below 1, means one step. The walk stops at the end of the list:
        // "FOC:next:#3" with two blocks left lands on the second.
        const int32_t steps = action.mParameter > 1 ? action.mParameter : 1;
        cFEFocusable* block = this;
        for (int32_t i = 0; i < steps; ++i) {
            cFEFocusable* next = action.mTarget == TARGET_PREV ? block->mPrevious : block->mNext;
            if (next == nullptr) break;
            block = next;
        }
        return block != this && Focused(mScreen->SetFocusAllControllers(block), mScreen, this, block);
    }
    // Naming the block itself is no move: false, with no sound.
    if (action.mTarget == mNameHash) return false;
    cFEFocusable* block = mScreen->FindFocusable(action.mTarget);
    if (block == nullptr) return false;
    // A disabled block is passed over by running its own actions for the same event. If A's onDown
    // names B, and B is disabled with onDown "FOC:C", the focus lands on C.
    if (block->IsDisabled()) return block->RunEvent(event, slot);
    return Focused(mScreen->SetFocus(
                       block, static_cast<uint32_t>(action.mParameter) == PARAMETER_CONT ? slot : cFEScreen::ALL_SLOTS),
                   mScreen, this, block);
}

bool cFEFocusable::RunAction(int32_t event, int32_t record, int32_t slot) {
    if (event < 0 || event >= NUM_EVENTS || record < 0 || record >= ACTIONS_PER_EVENT) return false;
    const cFEAction& action = GetAction(event, record);
    // Select toggles: a selected block goes back to focus, one with a state above normal gains the
    // select flag, and any other becomes selected. It is tied to record 0 so that one press with
    // several actions toggles once, and it happens before the action, whatever that returns.
    if (event == ON_SELECT && record == 0) {
        if ((mState & FE_STATE_SELECT) != 0)
            mOwner->SetState(FE_STATE_FOCUS);
        else if (mState > FE_STATE_NORMAL)
            mOwner->SetState(mState | FE_STATE_SELECT);
        else
            mOwner->SetState(FE_STATE_SELECT);
    }
    bool ok = false;
    switch (action.mKind) {
        case cFEAction::FOCUS: ok = RunFocus(action, event, slot); break;
        case cFEAction::FORWARD:
            ok = NavigateTo(action.mTarget);
            if (ok && event == ON_SELECT) PlaySound("FESelect");
            break;
        case cFEAction::BACK: ok = Back(); break;
        case cFEAction::CUSTOM: {
            const tFEEventRecord custom{tFEEventRecord::KIND_ACTION, action.mTarget, action.mParameter, 0};
            // The screen decides whether a custom action was handled; the select sound follows
            // only then.
            ok = mScreen != nullptr && mScreen->HandleEvent(custom, static_cast<uint32_t>(slot));
            if (ok && event == ON_SELECT) PlaySound("FESelect");
            break;
        }
        case cFEAction::FLOW:
            if (cFEScreen::GetHooks().mSetFlow != nullptr) {
                cFEScreen::GetHooks().mSetFlow(action.mTarget);
                ok = true;
            }
            break;
        case cFEAction::WIDGET:
            // The block's own widget class is asked first, the linked handler only when it
            // declines. A disabled block asks neither.
            if (!IsDisabled()) {
                ok = RunWidgetAction(action.mTarget, action.mParameter, slot);
                if (!ok && mLinkedHandler != nullptr)
                    ok = mLinkedHandler->RunWidgetAction(action.mTarget, action.mParameter, slot);
            }
            break;
        // The exit code is the hash of the target text, not a number read from it.
        case cFEAction::DIALOG: ok = Exit(static_cast<int32_t>(action.mTarget), slot); break;
        default: break;
    }
    // Told of each action run, including failed ones.
    if (cFEScreen::GetHooks().mOnAction != nullptr) cFEScreen::GetHooks().mOnAction(action);
    return ok;
}

// This and the two requests below return false while the block has no screen.
bool cFEFocusable::NavigateTo(uint32_t target) { return mScreen != nullptr && mScreen->RequestNavigation(target); }

bool cFEFocusable::Back() { return mScreen != nullptr && mScreen->RequestBack(); }

bool cFEFocusable::Exit(int32_t code, int32_t value) { return mScreen != nullptr && mScreen->RequestExit(code, value); }

// ---- The focusable widgets ----

cFEFocusWidget::cFEFocusWidget(int32_t type) : cFEWidget(type), mFocusable(this, type) {}

void cFEFocusWidget::SetValueForKey(const cTextKey& key, const cTextSpan& value) {
    static constexpr uint32_t DECODE_NAME = HashName("decode_name");
    // The hash is taken here without ending the call: "decode_name" is no event key, so the base
    // widget receives it as well.
    if (key.mHash == DECODE_NAME) mFocusable.mNameHash = value.ToHash();
    if (mFocusable.SetValue(key, value)) return;
    cFEWidget::SetValueForKey(key, value);
}

void cFEFocusWidget::Init(cFEScreen* screen, int32_t* drawCounter) {
    // Set before registering, so the block already carries its name when the screen receives it.
    // It replaces whatever "decode_name" stored in the block.
    mFocusable.mNameHash = mNameHash;
    if (screen != nullptr) screen->RegisterFocusable(&mFocusable);
    cFEWidget::Init(screen, drawCounter);
}

void cFEFocusWidget::SetState(uint32_t states) {
    // The display states replace each other; the rest accumulate.
    if ((states & FE_DISPLAY_STATES) != 0) mFocusable.mState &= ~FE_DISPLAY_STATES;
    // The display states were cleared above only if the new states include one, so adding a state
    // outside that group keeps the current display state.
    mFocusable.mState |= states;
    // The block is told its full merged state, while the base widget below gets only the states
    // passed in.
    mFocusable.OnStateChange(mFocusable.mState);
    cFEWidget::SetState(states);
}
