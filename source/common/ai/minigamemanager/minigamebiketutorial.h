// The bike tutorial: the lawnmower's minigame played in the story on a bike, with its own splash
// screen and title; its own rules are not written yet.
#pragma once

#include "source/common/ai/minigamemanager/minigamelawnmower.h"

class cMiniGameBikeTutorial : public cMiniGameLawnmower {
public:
    cMiniGameBikeTutorial(cScene* scene, int32_t type, int32_t category) : cMiniGameLawnmower(scene, type, category) {}

    uint32_t GetSplashScreen() const override { return HashName("GSBikeTutorial"); }
    int32_t GetTitleStringId() const override { return 10705; }
};
