// The entries of the debug menu: their input, drawing, records and the walks over a menu's tree.
#include "source/common/debugmenu/debugmenucomponents.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "library/renderlib/common/debugrender.h"
#include "library/systemlib/common/debug.h"
#include "source/common/core/controller.h"
#include "source/common/core/controlmap.h"

// The entries form a tree in which a menu owns its children through a singly linked list and each
// child points back to its parent. A menu's Step either moves the selection or hands the frame to
// the selected entry, whose HandleInput writes straight into the game variable it was given.
// Button reads go through one replaceable function table and the one controller slot below.
// Describe turns an entry into a colon-separated record carrying its own id and its parent's, so
// the tree can be rebuilt from flat text.
int32_t gDebugMenuControllerSlot = -1;

namespace {

// Incremented before use, so ids start at 1 and 0 stays free to mean "no parent" in ParentId.
uint32_t gComponentCounter = 0;
constexpr float NORMAL_COLOUR[4] = {0.9f, 0.9f, 0.9f, 1.0f};
constexpr float SELECTED_COLOUR[4] = {1.0f, 0.3f, 0.1f, 1.0f};
constexpr uintptr_t STACK_NAME_DISTANCE = 128 * 1024;

// Right wins when both fire; 0 when neither does.
int32_t Direction() {
    if (DebugMenuActionFires(COMMAND_PAUSEMENU_RIGHT)) return 1;
    if (DebugMenuActionFires(COMMAND_PAUSEMENU_LEFT)) return -1;
    return 0;
}

}  // namespace

namespace {

bool ControllerDigital(int32_t action, int32_t slot) { return cController::GetDigital(action, slot); }
float ControllerAnalog(int32_t action, int32_t slot) { return cController::GetAnalog(action, slot, nullptr); }
bool ControllerHasDevice(int32_t slot) { return cController::GetDeviceInSlot(slot) != nullptr; }
int32_t ControllerDeviceKind(int32_t slot) { return cController::GetDeviceKind(slot); }

tDebugMenuInput MakeControllerInput() {
    tDebugMenuInput input;
    input.mDigital = ControllerDigital;
    input.mAnalog = ControllerAnalog;
    input.mHasDevice = ControllerHasDevice;
    input.mDeviceKind = ControllerDeviceKind;
    return input;
}

const tDebugMenuInput gControllerInput = MakeControllerInput();
const tDebugMenuInput* gInput = &gControllerInput;

}  // namespace

// Keeps the pointer, not a copy, so the table must stay alive until another one is set.
void SetDebugMenuInput(const tDebugMenuInput* input) { gInput = input ? input : &gControllerInput; }
const tDebugMenuInput& GetDebugMenuInput() { return *gInput; }

// The range check comes first, so the input table is not asked for a digital action on slot -1 or
// on one past the controller's last.
bool DebugMenuActionFires(int32_t action) {
    if (gDebugMenuControllerSlot < 0 || gDebugMenuControllerSlot >= cController::MAX_SLOTS) return false;
    return gInput->mDigital(action, gDebugMenuControllerSlot);
}

// Formats into a local buffer first, so a record that fails leaves the caller's text and remaining
// length untouched.
bool DescribeComponent(char** text, int32_t* remaining, const char* format, ...) {
    if (!text || !*text || !remaining) return false;
    char record[DEBUG_MENU_RECORD_SIZE + 1];
    va_list arguments;
    va_start(arguments, format);
    const int length = std::vsnprintf(record, sizeof(record), format, arguments);
    va_end(arguments);
    // vsnprintf returns the full length even when it had to cut the text, which is how an overlong
    // record is noticed. The extra 1 is the terminator: a 10-character record needs 11 remaining.
    if (length < 0 || length > DEBUG_MENU_RECORD_SIZE || length + 1 > *remaining) return false;
    // The terminator is copied but not counted in the advance, so the next record overwrites it
    // and the records join into one string.
    std::memcpy(*text, record, static_cast<size_t>(length) + 1);
    *text += length;
    *remaining -= length;
    return true;
}

cDebugMenuComponent::cDebugMenuComponent(const char* name) : mId(++gComponentCounter) {
    // Compared as addresses: a label in a stack buffer would be gone by the time it is drawn.
    const char marker = 0;
    const uintptr_t stack = reinterpret_cast<uintptr_t>(&marker);
    const uintptr_t text = reinterpret_cast<uintptr_t>(name);
    // Subtracts the smaller address from the larger, because an unsigned difference the other way
    // would wrap to a huge distance.
    const uintptr_t distance = stack > text ? stack - text : text - stack;
    dbAssert(distance > STACK_NAME_DISTANCE && "abs(current_stack_address - name) > 128 * KILO");
    // The pointer is kept, not the characters. A null name lies far from the stack and passes the
    // assert, so it is turned into an empty string here.
    mName = distance > STACK_NAME_DISTANCE && name ? name : "";
}

int32_t cDebugMenuComponent::CountItems() const { return 1; }

// A full array drops the entry silently and leaves the count at the capacity.
void cDebugMenuComponent::Flatten(cDebugMenuComponent** items, int32_t* count, int32_t capacity) {
    if (items && count && *count < capacity) items[(*count)++] = this;
}

// True here means nothing failed, not that text was written; pick lists and texts inherit this and
// leave no record.
bool cDebugMenuComponent::Describe(char**, int32_t*) const { return true; }

cDebugMenuComponent* cDebugMenuComponent::FindById(uint32_t id) { return mId == id ? this : nullptr; }

void cDebugMenuComponent::DrawLabel(float x, float y, bool selected) const {
    cDebugRender::DrawScreenText(x, y, selected ? SELECTED_COLOUR : NORMAL_COLOUR, 1.0f, mName);
}

// Mirrors the label's x from the right edge: a label at 0.2 puts its value at 0.7.
void cDebugMenuComponent::DrawValue(float x, float y, bool selected, const char* value) const {
    cDebugRender::DrawScreenText(1.0f - x - 0.1f, y, selected ? SELECTED_COLOUR : NORMAL_COLOUR, 1.0f, value);
}

// ---- Menus ----

cDebugMenu::~cDebugMenu() {
    for (cDebugMenuComponent* child = mFirstChild; child;) {
        // Read before the delete, since the link lives inside the child. Deleting a submenu frees
        // its own children the same way.
        cDebugMenuComponent* next = child->mNext;
        delete child;
        child = next;
    }
}

cDebugMenuComponent* cDebugMenu::Add(cDebugMenuComponent* child) {
    if (!child) return nullptr;
    child->mParent = this;
    child->mNext = nullptr;
    // Walks the links rather than the nodes, so an empty menu needs no special case and children
    // keep the order they were added in.
    cDebugMenuComponent** link = &mFirstChild;
    while (*link) link = &(*link)->mNext;
    *link = child;
    return child;
}

// Positions are set only here, not in Add. The third child lands at 0.3 + 2 * 0.025 = 0.35, and a
// submenu's children start again at 0.3.
void cDebugMenu::LayOut() {
    float y = 0.3f;
    for (cDebugMenuComponent* child = mFirstChild; child; child = child->mNext, y += DEBUG_MENU_LINE_STEP) {
        child->mX = 0.2f;
        child->mY = y;
        if (child->IsMenu()) static_cast<cDebugMenu*>(child)->LayOut();
    }
}

// Counts the menu itself too: two plain entries and a submenu of three give 1 + 2 + (1 + 3) = 7,
// the number of slots Flatten fills.
int32_t cDebugMenu::CountItems() const {
    int32_t count = 1;
    for (const cDebugMenuComponent* child = mFirstChild; child; child = child->mNext)
        count += child->IsMenu() ? child->CountItems() : 1;
    return count;
}

// Puts a menu ahead of its children, so a parent's id is met before the entries that refer to it.
void cDebugMenu::Flatten(cDebugMenuComponent** items, int32_t* count, int32_t capacity) {
    cDebugMenuComponent::Flatten(items, count, capacity);
    for (cDebugMenuComponent* child = mFirstChild; child; child = child->mNext) child->Flatten(items, count, capacity);
}

// Describes this menu alone; its children have to be described one by one.
bool cDebugMenu::Describe(char** text, int32_t* remaining) const {
    if (!mParent) return true;  // the root writes nothing
    return DescribeComponent(text, remaining, ":m:%s:%u:%u", mName, mId, ParentId());
}

cDebugMenuComponent* cDebugMenu::FindById(uint32_t id) {
    if (mId == id) return this;
    for (cDebugMenuComponent* child = mFirstChild; child; child = child->mNext)
        if (cDebugMenuComponent* found = child->FindById(id)) return found;
    return nullptr;
}

void cDebugMenu::Step() {
    // Moving uses up the frame: the selected entry gets no input while up or down fires, and down
    // wins when both do.
    if (DebugMenuActionFires(COMMAND_PAUSEMENU_DOWN) || DebugMenuActionFires(COMMAND_PAUSEMENU_UP)) {
        const bool down = DebugMenuActionFires(COMMAND_PAUSEMENU_DOWN);
        // The next selectable child in the chosen direction, wrapping round the menu.
        cDebugMenuComponent* items[256];
        int32_t count = 0, at = -1;
        for (cDebugMenuComponent* child = mFirstChild; child && count < 256; child = child->mNext) {
            if (child == mSelected) at = count;
            items[count++] = child;
        }
        // The last step comes back to the starting entry, so the search ends even if nothing else
        // is selectable. An empty menu skips the loop and with it the division by zero.
        for (int32_t step = 1; step <= count; ++step) {
            // Adding count keeps the index from going negative: going up from entry 0 of 5 gives
            // (0 - 1 + 5) % 5 = 4.
            const int32_t index = ((at < 0 ? 0 : at) + (down ? step : -step) % count + count) % count;
            if (items[index]->IsSelectable()) {
                if (mSelected) mSelected->OnLeave(0);
                mSelected = items[index];
                mSelected->OnEnter(0);
                break;
            }
        }
        return;
    }
    if (!mSelected) return;
    // Opening takes the place of the entry's own input for this frame.
    if (mSelected->IsMenu() && DebugMenuActionFires(COMMAND_PAUSEMENU_SELECT)) {
        static_cast<cDebugMenu*>(mSelected)->Reopen();
        return;
    }
    mSelected->HandleInput();
}

// ---- Entries ----

void cDebugMenuBool::Draw(float x, float y, bool selected) {
    DrawLabel(x, y, selected);
    DrawValue(x, y, selected, *mValue ? "true" : "false");
}

// Either direction flips the value, so left and right do the same.
bool cDebugMenuBool::HandleInput() {
    if (!Direction()) return false;
    *mValue = !*mValue;
    return true;
}

bool cDebugMenuBool::Describe(char** text, int32_t* remaining) const {
    return DescribeComponent(text, remaining, ":b:%s:%u:%u:%u", mName, mId, ParentId(), *mValue ? 1u : 0u);
}

void cDebugMenuInt::Draw(float x, float y, bool selected) {
    char value[16];
    std::snprintf(value, sizeof(value), "%d", *mValue);
    DrawLabel(x, y, selected);
    DrawValue(x, y, selected, value);
}

bool cDebugMenuInt::HandleInput() {
    const int32_t direction = Direction();
    if (!direction) return false;
    const int64_t step = DebugMenuActionFires(COMMAND_PAUSEMENU_FAST) ? 10 : 1;
    // Computed in 64 bits so a step near the int32 limits cannot overflow before the clamp. With a
    // maximum of 100, a fast step from 95 gives 105 and is stored as 100.
    int64_t value = static_cast<int64_t>(*mValue) + direction * step;
    if (value < mMinimum) value = mMinimum;
    if (value > mMaximum) value = mMaximum;
    *mValue = static_cast<int32_t>(value);
    // Reports that a direction was handled, even when the clamp left the value as it was.
    return true;
}

bool cDebugMenuInt::Describe(char** text, int32_t* remaining) const {
    return DescribeComponent(text, remaining, ":i:%s:%u:%u:%i:%i:%i", mName, mId, ParentId(), *mValue, mMinimum,
                             mMaximum);
}

void cDebugMenuFloat::Draw(float x, float y, bool selected) {
    char value[32];
    std::snprintf(value, sizeof(value), "%.3f", *mValue);
    DrawLabel(x, y, selected);
    DrawValue(x, y, selected, value);
}

bool cDebugMenuFloat::HandleInput() {
    const int32_t direction = Direction();
    if (!direction) return false;
    // Fast is tested first, so it wins over slow when both are held.
    const float step = DebugMenuActionFires(COMMAND_PAUSEMENU_FAST)   ? mFastStep
                       : DebugMenuActionFires(COMMAND_PAUSEMENU_SLOW) ? mSlowStep
                                                                      : mStep;
    float value = *mValue + direction * step;
    if (value < mMinimum) value = mMinimum;
    if (value > mMaximum) value = mMaximum;
    *mValue = value;
    return true;
}

bool cDebugMenuFloat::Describe(char** text, int32_t* remaining) const {
    return DescribeComponent(text, remaining, ":f:%s:%u:%u:%f:%f:%f:%f", mName, mId, ParentId(), *mValue, mMinimum,
                             mMaximum, mStep);
}

void cDebugMenuList::Draw(float x, float y, bool selected) {
    DrawLabel(x, y, selected);
    // The index belongs to the game and may be out of range, so it is checked before the lookup;
    // otherwise only the label is drawn.
    if (mCount > 0 && *mIndex >= 0 && *mIndex < mCount && mItems[*mIndex]) DrawValue(x, y, selected, mItems[*mIndex]);
}

bool cDebugMenuList::HandleInput() {
    const int32_t direction = Direction();
    if (!direction) return false;
    const int32_t step = DebugMenuActionFires(COMMAND_PAUSEMENU_FAST) ? 10 : 1;
    int32_t index = *mIndex + direction * step;
    // The upper bound is applied before the lower one, so an empty list goes to -1 and then ends
    // at 0.
    if (index > mCount - 1) index = mCount - 1;
    if (index < 0) index = 0;
    *mIndex = index;
    return true;
}

void cDebugMenuText::Draw(float x, float y, bool selected) {
    DrawLabel(x, y, selected);
    if (mText && mText[0]) DrawValue(x, y, selected, mText);
}

// IsSelectable already keeps Step from moving onto an entry without a callback, but Select can
// still set one, hence the null check.
bool cDebugMenuFunction::HandleInput() {
    if (!mCallback || !DebugMenuActionFires(COMMAND_PAUSEMENU_SELECT)) return false;
    mCallback();
    return true;
}

bool cDebugMenuFunction::Describe(char** text, int32_t* remaining) const {
    return DescribeComponent(text, remaining, ":fn:%s:%u:%u", mName, mId, ParentId());
}
