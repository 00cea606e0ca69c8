// The in-game HUD screen as far as the game side needs it: its layout's widgets found by name hash, and
// the mission widgets it keeps; and the front-end objects that own two parts.
#pragma once

#include <cstdint>

#include "library/systemlib/common/hash.h"

// A widget of a screen layout, known by the hash of its name.
struct tFEWidget {
    uint32_t mNameHash = 0;
};

// The widgets of a layout; the layout files are the front end's, so the game adds them by name.
class cFELayout {
public:
    static constexpr int32_t MAX_WIDGETS = 32;
    // Null when the layout is full or the name is empty.
    tFEWidget* AddWidget(const char* name);
    // Null for a hash no widget has.
    tFEWidget* FindWidget(uint32_t nameHash);
    int32_t GetWidgetCount() const { return mCount; }

private:
    tFEWidget mWidgets[MAX_WIDGETS];
    int32_t mCount = 0;
};

class cFEHudScreen {
public:
    static constexpr uint32_t MISSIONS_WIDGET = HashName("hud_missions");
    static constexpr uint32_t MAP_BUTTON_WIDGET = HashName("button_map");

    cFELayout& GetLayout() { return mLayout; }
    // Finds and keeps the mission list and the map button of the layout; the map button (null when the
    // layout has none).
    tFEWidget* BindMissionWidgets();
    tFEWidget* GetMissionsWidget() const { return mMissions; }
    tFEWidget* GetMapButton() const { return mMapButton; }

private:
    cFELayout mLayout;
    tFEWidget* mMissions = nullptr;
    tFEWidget* mMapButton = nullptr;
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
    cFEPart* GetFirst() const { return mFirst; }
    cFEPart* GetSecond() const { return mSecond; }

private:
    cFEPart* mFirst;
    cFEPart* mSecond;
};
