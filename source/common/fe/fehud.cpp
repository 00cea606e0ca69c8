// The in-game HUD's mission widgets, and the two-part front-end object.
#include "source/common/fe/fehud.h"

#include "library/frontendlib/common/fescreen.h"

cFEWidget* cFEHudScreen::BindMissionWidgets() {
    mMissions = mScreen != nullptr ? mScreen->FindChild(MISSIONS_WIDGET) : nullptr;
    mMapButton = mScreen != nullptr ? mScreen->FindChild(MAP_BUTTON_WIDGET) : nullptr;
    return mMapButton;
}

cFETwoPartObject::~cFETwoPartObject() {
    delete mSecond;
    mSecond = nullptr;
    delete mFirst;
    mFirst = nullptr;
}
