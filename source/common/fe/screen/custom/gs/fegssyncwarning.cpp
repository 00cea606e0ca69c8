// The sync warning's text follows the minigame manager's pending syncs.
#include "source/common/fe/screen/custom/gs/fegssyncwarning.h"

#include "library/frontendlib/common/fewidget.h"
#include "library/systemlib/common/hash.h"
#include "source/common/fe/screen/custom/gs/fegsworld.h"

namespace {
// Compares the pending syncs with the delay on each update and switches the text on or off. Both
// conditions must hold: at least one sync pending, and a pending time above 3 seconds, so exactly
// 3.0 shows nothing.
constexpr uint32_t TEXT = HashName("sync_warning_text");
constexpr uint32_t TRIGGER = 0x80;
}  // namespace

bool cFEGSSyncWarning::Init() {
    mText = mScreen != nullptr ? mScreen->FindChild(TEXT) : nullptr;
    return true;
}

// The widget's own flag is the only record of whether the warning is up.
bool cFEGSSyncWarning::IsShown() const { return mText != nullptr && mText->HasFlag(cFEWidget::VISIBLE); }

bool cFEGSSyncWarning::Update() {
    if (mText == nullptr) return true;
    cFEGSWorld& world = cFEGSWorld::Get();
    const bool outOfStep = world.GetPendingSyncs() > 0 && world.GetPendingSyncTime() > WARNING_DELAY;
    if (outOfStep) {
        // The trigger state is set only on the change from hidden to shown, not on every update.
        if (!IsShown()) {
            mText->SetFlag(cFEWidget::VISIBLE, true);
            mText->SetState(TRIGGER);
        }
    } else if (IsShown()) {
        mText->SetFlag(cFEWidget::VISIBLE, false);
        mText->ClearState(TRIGGER);
    }
    return true;
}
