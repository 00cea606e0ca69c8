// The in-game HUD's widget lookup and mission widgets, and the two-part front-end object.
#include "source/common/fe/fehud.h"

tFEWidget* cFELayout::AddWidget(const char* name) {
    if (name == nullptr || name[0] == '\0' || mCount >= MAX_WIDGETS) return nullptr;
    tFEWidget& widget = mWidgets[mCount++];
    widget.mNameHash = HashName(name);
    return &widget;
}

tFEWidget* cFELayout::FindWidget(uint32_t nameHash) {
    for (int32_t i = 0; i < mCount; ++i)
        if (mWidgets[i].mNameHash == nameHash) return &mWidgets[i];
    return nullptr;
}

tFEWidget* cFEHudScreen::BindMissionWidgets() {
    mMissions = mLayout.FindWidget(MISSIONS_WIDGET);
    mMapButton = mLayout.FindWidget(MAP_BUTTON_WIDGET);
    return mMapButton;
}

cFETwoPartObject::~cFETwoPartObject() {
    delete mSecond;
    mSecond = nullptr;
    delete mFirst;
    mFirst = nullptr;
}
