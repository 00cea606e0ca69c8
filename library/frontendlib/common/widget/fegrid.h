// The frames that stretch and anchor their children: the nine-grid that rebuilds its parts before they
// draw, the three-grid whose end caps keep their width while its middle stretches, and the lock box that
// anchors its subtree to a screen edge across aspect ratios.
#pragma once

#include "library/frontendlib/common/fewidget.h"
#include "library/frontendlib/common/widget/febitmap.h"

class cFENineGrid : public cFEWidget {
public:
    cFENineGrid() : cFEWidget(FE_TYPE_NINE_GRID) {}
    void Render(const MATRIX44& parentWorld, const float parentColour[4]) override;
};

// The first three children are the left cap, the middle and the right cap.
class cFEThreeGrid : public cFEWidget {
public:
    cFEThreeGrid() : cFEWidget(FE_TYPE_THREE_GRID) {}
    void Init(cFEScreen* screen, int32_t* drawCounter) override;
    void SetWidth(float w) override;
    float GetLeftCap() const { return mLeftCap; }
    float GetRightCap() const { return mRightCap; }

private:
    float mLeftCap = 0.0f;
    float mRightCap = 0.0f;
};

class cFELockBox : public cFEWidget {
public:
    cFELockBox() : cFEWidget(FE_TYPE_LOCK_BOX) {}
    void SetValueForKey(const cTextKey& key, const cTextSpan& value) override;
    // Anchored from the position the layout gave, so that it can be done again with the same result.
    void RebuildGeometry() override;

private:
    tFEAspectSettings mAspect;
    bool mLockLeft = false;
    bool mLockRight = false;
    bool mHasLayoutPosition = false;
    float mLayoutX = 0.0f;
    float mLayoutY = 0.0f;
};
