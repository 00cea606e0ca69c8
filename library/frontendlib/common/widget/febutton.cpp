// The button's render: at the drag's offset while it is dragged.
#include "library/frontendlib/common/widget/febutton.h"

#include "library/frontendlib/common/fescreen.h"

bool cFEButton::IsDragged() const {
    const cFEDragTracker* drag = mFocusable.mScreen != nullptr ? mFocusable.mScreen->GetDragRecord() : nullptr;
    return drag != nullptr && drag->mState == cFEDragTracker::DRAGGING && drag->mSource == this;
}

void cFEButton::Render(const MATRIX44& parentWorld, const float parentColour[4]) {
    // Only a button with "DragDrop" is ever dragged: the others render as any widget.
    if ((mFlags & (DRAG_DROP | NEEDS_REBUILD)) == 0 && !mDrawnDragged) {
        cFEWidget::Render(parentWorld, parentColour);
        return;
    }
    if (HasFlag(NEEDS_REBUILD)) {
        RebuildGeometry();
        SetNeedsRebuild(false);
    }
    if (!IsDragged()) {
        if (mDrawnDragged) mFlags |= TRANSFORM_DIRTY;
        mDrawnDragged = false;
        cFEWidget::Render(parentWorld, parentColour);
        return;
    }
    cFEDragTracker* drag = mFocusable.mScreen->GetDragRecord();
    // The pointer moved since the last frame, or the drag began: the transform follows it.
    if (drag->mDragging || !mDrawnDragged) mFlags |= TRANSFORM_DIRTY;
    drag->mDragging = false;
    mDrawnDragged = true;
    MATRIX44 offset;
    offset.SetTranslation(COORD3{drag->mOffsetX, drag->mOffsetY, 0.0f});
    MATRIX44 shifted;
    MATRIX44::Multiply(parentWorld, offset, shifted);
    cFEWidget::Render(shifted, parentColour);
}
