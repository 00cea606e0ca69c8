// The warning shown while the machines of a game show are out of step: the minigame manager's syncs
// have been pending for more than three seconds.
#pragma once

#include <cstdint>

#include "library/frontendlib/common/fescreen.h"

class cFEWidget;

class cFEGSSyncWarning : public cFECustomScreen {
public:
    static constexpr int32_t SCREEN_ID = 79;
    static constexpr float WARNING_DELAY = 3.0f;

    bool Init() override;
    bool Update() override;
    bool IsShown() const;

private:
    cFEWidget* mText = nullptr;
};
