// Nine- and three-grids and the lock box.
#include "library/frontendlib/common/widget/fegrid.h"

#include <initializer_list>

#include "library/systemlib/common/hash.h"
#include "library/systemlib/common/textnode.h"

namespace {

// Places children relative to their frame when its size or the display's shape changes. The
// nine-grid puts its rebuild off until it renders, the three-grid measures its end caps in Init
// and turns them into positions on each SetWidth, and the lock box works its X out from a saved
// layout position. Because Init measures the caps, a SetWidth before it places the parts as if the
// caps had no width.
constexpr uint32_t KEY_LOCK_LEFT = HashName("LockLeft");
constexpr uint32_t KEY_LOCK_RIGHT = HashName("LockRight");

}  // namespace

// ---- cFENineGrid ----

void cFENineGrid::Render(const MATRIX44& parentWorld, const float parentColour[4]) {
    if (HasFlag(NEEDS_REBUILD)) {
        for (cFEWidget* child = FirstWidgetChild(); child != nullptr; child = NextWidget(child))
            child->RebuildGeometry();
        SetNeedsRebuild(false);
    }
    cFEWidget::Render(parentWorld, parentColour);
}

// ---- cFEThreeGrid ----

void cFEThreeGrid::Init(cFEScreen* screen, int32_t* drawCounter) {
    cFEWidget::Init(screen, drawCounter);
    // The caps' widths as laid out, absolute once attached.
    const cFEWidget* left = GetNthChild(0, -1);
    const cFEWidget* right = GetNthChild(2, -1);
    mLeftCap = left != nullptr ? left->mWidth : 0.0f;
    mRightCap = right != nullptr ? right->mWidth : 0.0f;
}

void cFEThreeGrid::SetWidth(float w) {
    StoreWidth(w);
    Invalidate();
    cFEWidget* left = GetNthChild(0, -1);
    cFEWidget* middle = GetNthChild(1, -1);
    cFEWidget* right = GetNthChild(2, -1);
    // Without its three parts, or at no width, there is nothing to place.
    if (left == nullptr || middle == nullptr || right == nullptr || w <= 0.0f) return;
    // Positions are fractions of this width while the caps are absolute. At a width of 0.5 with
    // caps of 0.1, the right cap goes to 0.8, the middle to 0.2, and the middle is 0.5 * 0.6 = 0.3
    // wide.
    const float rightX = (w - mRightCap) / w;
    const float middleX = mLeftCap / w;
    right->mX = rightX;
    middle->mX = middleX;
    left->mX = 0.0f;
    middle->SetWidth(w * (rightX - middleX));
    for (cFEWidget* part : {left, middle, right}) {
        part->mFlags |= TRANSFORM_DIRTY;
        part->Invalidate();
    }
}

// ---- cFELockBox ----

void cFELockBox::SetValueForKey(const cTextKey& key, const cTextSpan& value) {
    if (mAspect.SetValue(key, value)) return;
    if (key.mHash == KEY_LOCK_LEFT) {
        mLockLeft = LayoutBool(value);
    } else if (key.mHash == KEY_LOCK_RIGHT) {
        mLockRight = LayoutBool(value);
    } else {
        cFEWidget::SetValueForKey(key, value);
    }
}

void cFELockBox::RebuildGeometry() {
    if (!mHasLayoutPosition) {
        mLayoutX = mX;
        mLayoutY = mY;
        mHasLayoutPosition = true;
    }
    // The distance from the locked edge scales by the ratio, and the left lock wins if both are
    // set. At 0.75, a left-locked 0.1 becomes 0.075 and a right-locked 0.9 becomes 0.925.
    const float ratio = FE_SCREEN_ASPECT / GetFEDisplayAspect();
    if (mLockLeft)
        mX = mLayoutX * ratio;
    else if (mLockRight)
        mX = 1.0f - ratio * (1.0f - mLayoutX);
    else
        mX = mLayoutX;
    mY = mLayoutY;
    ApplyAspectMode(mAspect, this);
    mPivot = {mWidth * 0.5f, mHeight * 0.5f, 0.0f};
    mFlags |= TRANSFORM_DIRTY;
}
