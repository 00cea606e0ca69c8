// The button: a focusable widget that passes its states to its children (its look comes from their
// animations) and follows the pointer while it is dragged, without its layout position changing.
#pragma once

#include "library/frontendlib/common/fefocusable.h"

class cFEButton : public cFEFocusWidget {
public:
    cFEButton() : cFEFocusWidget(FE_TYPE_BUTTON) {}

    void Render(const MATRIX44& parentWorld, const float parentColour[4]) override;
    // Whether the screen's drag record is dragging this button.
    bool IsDragged() const;

private:
    // Drawn at the drag's offset at the last render: once the drag ends, the transform is made again
    // without it.
    bool mDrawnDragged = false;
};
