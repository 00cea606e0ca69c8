// The game's answers to what the HUD's message feed asks: the story clock, the missions and the level.
// One world serves every scene.
#pragma once

#include "source/common/ai/missiontimerdisplay/missiontimerdisplay.h"

class cGameHudMessageWorld : public cHudMessageWorld {
public:
    int32_t GetSecondsUntilStoryEnd() override;
    int32_t GetMinutesOfRemainingHour() override;
    int32_t GetWholeSeconds() override;
    int32_t GetCurrentLevel() override;
    int32_t GetModule() override;
    eMissionState GetMissionState(uint32_t nameHash) override;
    bool GetSpecialMission(int32_t* displayName, int32_t* secondsRemaining) override;
};

void InstallHudMessageWorld();
void RemoveHudMessageWorld();
