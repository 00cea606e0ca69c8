// The game's answers to what the HUD's message queue asks: the story clock, the missions, the level, the
// audio cues, the hub's reactions, the tutorials, the session and the survivors.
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
    void PostCue(const char* name) override;
    void RaiseReaction(int32_t id, int32_t value) override;
    bool RequestTutorial(int32_t id) override;
    bool IsNetworkGameConnected() override;
    bool GetPartnerName(char* out, size_t size) override;
    bool IsRemotePlayer(const void* actor) override;
    bool IsDialoguePending() override;
    bool GetSurvivorName(const void* survivor, char* out, size_t size) override;
};

void InstallHudMessageWorld();
void RemoveHudMessageWorld();
