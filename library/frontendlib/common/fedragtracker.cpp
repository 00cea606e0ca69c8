// The drag tracker's drop: the target under the pointer in the outermost screen above the dragged
// widget, through the pages of its sub-screen managers and the rows of its tables.
#include <cstring>

#include "library/frontendlib/common/fefocusable.h"
#include "library/frontendlib/common/fescreen.h"
#include "library/frontendlib/common/fesubscreenmanager.h"
#include "library/systemlib/common/debug.h"

namespace {

bool HoldsCustomDrop(const cFEFocusable* block) {
    for (int32_t record = 0; record < cFEFocusable::ACTIONS_PER_EVENT; ++record)
        if (block->GetAction(cFEFocusable::ON_DROP, record).mKind == cFEAction::CUSTOM) return true;
    return false;
}

bool IsTable(int32_t type) { return type == FE_TYPE_TABLE || type == FE_TYPE_GENERIC_TABLE; }

// The first visible button of the subtree under the point, in tree order.
cFEFocusable* ButtonUnder(cFEWidget* widget, float x, float y) {
    if (!widget->HasFlag(cFEWidget::VISIBLE)) return nullptr;
    if (widget->GetType() == FE_TYPE_BUTTON && HitTest(widget, x, y)) return widget->GetFocusable();
    for (cFEWidget* child = widget->FirstWidgetChild(); child != nullptr; child = cFEWidget::NextWidget(child))
        if (cFEFocusable* found = ButtonUnder(child, x, y)) return found;
    return nullptr;
}

}  // namespace

cFEFocusable* cFEDragTracker::FindDropTarget(cFEScreen* screen, float x, float y) {
    if (screen == nullptr) return nullptr;
    for (cFEFocusable* block = screen->GetFocusList(); block != nullptr; block = block->mNext) {
        cFEWidget* owner = block->mOwner;
        if (owner == nullptr || !IsVisibleInTree(owner)) continue;
        if (block->mType == FE_TYPE_SUB_SCREEN_MANAGER) {
            const auto* manager = static_cast<const cFESubScreenManager*>(owner);
            for (int32_t i = 0; i < manager->GetChainLength(); ++i) {
                cFEScreen* page = manager->GetChainScreen(i);
                if (!page->HasFlag(cFEWidget::VISIBLE)) continue;
                if (cFEFocusable* found = FindDropTarget(page, x, y)) return found;
            }
            continue;
        }
        if (!HoldsCustomDrop(block)) continue;
        if (block->mType == FE_TYPE_BUTTON && HitTest(owner, x, y)) return block;
        if (!IsTable(block->mType)) continue;
        // A table takes the drop on the first button of its visible rows that lies under the point; with
        // none it is no target. Its rows are its children.
        for (cFEWidget* row = owner->FirstWidgetChild(); row != nullptr; row = cFEWidget::NextWidget(row))
            if (cFEFocusable* found = ButtonUnder(row, x, y)) return found;
    }
    return nullptr;
}

bool cFEDragTracker::Drop(float x, float y, int32_t slot) {
    bool dropped = false;
    if (mState == DRAGGING && mSource != nullptr) {
        // The outermost screen above the dragged widget, past the sub-screen managers it lies in.
        cFEScreen* outermost = nullptr;
        for (cFEWidget* w = mSource->mParent; w != nullptr; w = w->mParent)
            if (w->GetType() == FE_TYPE_SCREEN) outermost = static_cast<cFEScreen*>(w);
        if (cFEFocusable* target = FindDropTarget(outermost, x, y)) {
            outermost->SetDropResult(mSource, target->mOwner);
            dbLog("[FE] Screen %s: drop onto %08x\n", outermost->GetName(), target->mNameHash);
            dropped = target->RunEvent(cFEFocusable::ON_DROP, slot);
        }
    }
    End();
    return dropped;
}

void cFEDragTracker::End() {
    if (mClone != nullptr) {
        cFEWidget* clone = mClone;
        mClone = nullptr;
        // The clone is the only child of that name (each drag makes one).
        if (clone->mParent != nullptr) clone->mParent->RemoveChild(clone);
        clone->mParent = nullptr;
        delete clone;
    }
    mState = IDLE;
    mDragging = false;
    mSource = nullptr;
}
