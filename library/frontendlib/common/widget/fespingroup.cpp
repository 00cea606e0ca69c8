// The spin group: its block, its list of selections, and the steps with their sound and buttons.
#include "library/frontendlib/common/widget/fespingroup.h"

#include "library/frontendlib/common/felibrarynames.h"
#include "library/frontendlib/common/fescreen.h"
#include "library/frontendlib/common/widget/feanim.h"
#include "library/frontendlib/common/widget/femeter.h"
#include "library/frontendlib/common/widget/feselection.h"
#include "library/systemlib/common/hash.h"

namespace {

constexpr uint32_t PREV_BUTTON = HashName("PrevButtonAnim");
constexpr uint32_t NEXT_BUTTON = HashName("NextButtonAnim");
constexpr uint32_t TARGET_PREV = HashName("Prev");
constexpr uint32_t TARGET_NEXT = FE_NEXT;
constexpr uint32_t TARGET_PREV_NO_SOUND = HashName("PrevNoSound");
constexpr uint32_t TARGET_NEXT_NO_SOUND = HashName("NextNoSound");

}  // namespace

cFESpinGroup* FindEnclosingSpinGroup(cFEWidget* from) {
    for (cFEWidget* w = from; w != nullptr; w = w->mParent) {
        if (w->GetType() == FE_TYPE_SPIN_GROUP) return static_cast<cFESpinGroup*>(w);
        if (w->GetType() == FE_TYPE_SCREEN) return nullptr;
    }
    return nullptr;
}

void cFESpinGroup::SetValueForKey(const cTextKey& key, const cTextSpan& value) {
    // The focus block has the first claim on a key; what it declines falls through to the widget
    // base.
    if (mFocusable.SetValue(key, value)) return;
    cFEWidget::SetValueForKey(key, value);
}

void cFESpinGroup::Init(cFEScreen* screen, int32_t* drawCounter) {
    mFocusable.mNameHash = mNameHash;
    if (screen != nullptr) screen->RegisterFocusable(&mFocusable);
    // The selections inside join again as they are attached: a group attached once more keeps no
    // selection twice.
    for (cFESelection* s = mSelections; s != nullptr;) {
        // The link is read before it is cleared, since clearing it first would end the walk after
        // one selection.
        cFESelection* next = s->mNextInGroup;
        s->mNextInGroup = nullptr;
        s = next;
    }
    // The head is emptied before the base Init, not after it: selections that join during that
    // call would otherwise be lost again.
    mSelections = nullptr;
    cFEWidget::Init(screen, drawCounter);
    mPrevButton = FindChild(PREV_BUTTON);
    mNextButton = FindChild(NEXT_BUTTON);
}

void cFESpinGroup::SetState(uint32_t states) {
    // The display states replace each other; the rest accumulate.
    if ((states & FE_DISPLAY_STATES) != 0) mFocusable.mState &= ~FE_DISPLAY_STATES;
    mFocusable.mState |= states;
    // The block hears the whole accumulated set, while the base call below passes on just the
    // states given in this call.
    mFocusable.OnStateChange(mFocusable.mState);
    cFEWidget::SetState(states);
}

void cFESpinGroup::AddSelection(cFESelection* selection) {
    if (selection == nullptr) return;
    // Linking a selection that is already listed would point its mNextInGroup back at the head and
    // close the list into a loop that StepAll never leaves.
    for (const cFESelection* s = mSelections; s != nullptr; s = s->mNextInGroup)
        if (s == selection) return;
    // The newest selection becomes the first one, and GetIndex and CanStep speak for the group
    // through it: after A and then B are added, B answers.
    selection->mNextInGroup = mSelections;
    mSelections = selection;
}

void cFESpinGroup::SetAllSelections(int32_t index, bool force) {
    for (cFESelection* s = mSelections; s != nullptr; s = s->mNextInGroup) s->SetIndex(index, force);
}

void cFESpinGroup::StepAll(bool up, int32_t steps) {
    for (cFESelection* s = mSelections; s != nullptr; s = s->mNextInGroup) s->Step(up, steps);
}

int32_t cFESpinGroup::GetIndex() const { return mSelections != nullptr ? mSelections->GetIndex() : 0; }

bool cFESpinGroup::CanStep(bool up) const {
    const cFESelection* first = mSelections;
    if (first == nullptr) return false;
    if (first->GetWrap()) return true;
    // With a count of 5, index 4 cannot go up (4 < 4 fails); with a minimum of 1, index 1 cannot
    // go down.
    return up ? first->GetIndex() < first->GetCount() - 1 : first->GetIndex() > first->GetMinimum();
}

void cFESpinGroup::PlayButton(cFEWidget* button) {
    if (button == nullptr) return;
    if (button->GetType() == FE_TYPE_FLIP_BOOK) static_cast<cFEFlipBook*>(button)->Rewind();
    if (button->GetType() == FE_TYPE_ANIM) static_cast<cFEAnim*>(button)->Rewind();
    button->SetState(FE_STATE_SELECT);
    button->SetFlag(ACTIVE, true);
}

bool cFESpinGroup::RunWidgetAction(uint32_t target, int32_t parameter) {
    const bool prev = target == TARGET_PREV || target == TARGET_PREV_NO_SOUND;
    const bool next = target == TARGET_NEXT || target == TARGET_NEXT_NO_SOUND;
    if (!prev && !next) return false;
    const bool sound = (target == TARGET_PREV || target == TARGET_NEXT) && (parameter & 1) == 0;
    // The sound says the option changes: none at an end that does not wrap.
    if (sound && CanStep(next)) {
        const tFEScreenHooks& hooks = cFEScreen::GetHooks();
        if (hooks.mPlaySound != nullptr) hooks.mPlaySound(SOUND);
    }
    StepAll(next, 1);
    // The button plays even when the step changed nothing, and the action still counts as handled.
    PlayButton(next ? mNextButton : mPrevButton);
    return true;
}
