// The hat trick minigame: its splash screen, title and intro; its own rules are not written yet, so it runs the
// shared flow with nothing of its own to set up, update or draw.
#pragma once

#include "library/systemlib/common/hash.h"
#include "source/common/ai/minigamemanager/minigameinterface.h"

class cMiniGameHatTrick : public cMiniGameInterface {
public:
    cMiniGameHatTrick(cScene* scene, int32_t type, int32_t category) : cMiniGameInterface(scene, type, category) {}

    uint32_t GetSplashScreen() const override { return HashName("SplashHatTrick"); }
    int32_t GetTitleStringId() const override { return 13010; }
    void Setup() override {}
    void Cleanup() override {}
    void UpdateIntro() override {}
    void UpdatePlay() override {}
    void Render(int32_t) override {}
};
