// The in-game HUD screen as far as the game side needs it: the mission widgets it finds in its screen's
// tree and keeps; and the front-end objects that own two parts.
#pragma once

#include <cstdint>

#include "library/systemlib/common/hash.h"

class cFEScreen;
class cFEWidget;

class cFEHudScreen {
public:
    static constexpr uint32_t MISSIONS_WIDGET = HashName("hud_missions");
    static constexpr uint32_t MAP_BUTTON_WIDGET = HashName("button_map");

    // The screen whose layout holds the HUD's widgets.
    void SetScreen(cFEScreen* screen) { mScreen = screen; }
    // Finds and keeps the mission list and the map button of the layout; the map button (null when the
    // layout has none).
    cFEWidget* BindMissionWidgets();
    cFEWidget* GetMissionsWidget() const { return mMissions; }
    cFEWidget* GetMapButton() const { return mMapButton; }

private:
    cFEScreen* mScreen = nullptr;
    cFEWidget* mMissions = nullptr;
    cFEWidget* mMapButton = nullptr;
};

// A part a front-end object owns and destroys.
class cFEPart {
public:
    virtual ~cFEPart() = default;
};

// A front-end object with two owned parts: the second goes first, since it may lean on the first.
class cFETwoPartObject {
public:
    cFETwoPartObject(cFEPart* first, cFEPart* second) : mFirst(first), mSecond(second) {}
    ~cFETwoPartObject();
    cFETwoPartObject(const cFETwoPartObject&) = delete;
    cFETwoPartObject& operator=(const cFETwoPartObject&) = delete;

private:
    cFEPart* mFirst;
    cFEPart* mSecond;
};
