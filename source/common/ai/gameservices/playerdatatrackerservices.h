// The game's answers to what the player data tracker asks: the refusals of the local player's status
// and of the running minigame, the prologue setting, the audio-visual notices, the telemetry record,
// the level-up's log line, the local player's health and the achievements. One set serves every scene.
#pragma once

#include <cstdint>

#include "source/common/storage/playerdatatracker.h"

class cGamePlayerDataTrackerServices : public cPlayerDataTrackerServices {
public:
    bool IsPrestigeRefused() override;
    bool IsPrologue() override;
    void PostAVEvent(int32_t id, const int32_t* values, int32_t count, const COORD3* position) override;
    void ReportPrestige(int32_t amount, int32_t messageId) override;
    void OnLevelUp(int32_t level, int32_t points) override;
    void OnHealthChanged(float health) override;
    void AwardAchievement(int32_t id) override;
    // The skill's announcement: the HUD queue's skill request.
    void AnnounceSkillMove(int32_t skill) override;
    // Over the loaded combo cards' kinds and the local record.
    void CheckCollectionAwards() override;
    // The platform's id of the signed-in local user (the active one); 0 when signed out.
    uint64_t GetActiveUserId() override;
};

class cDynamicProp;
class cGameActor;
// An achievement earned by the game scene's local player reaches the achievement manager; another
// player's is its own machine's.
void AwardLocalPlayerAchievement(const cGameActor* actor, int32_t id);
// The prop reported as a member of a one-time collection, by its instance name; whether it paid.
bool ReportPrestigeCollection(int32_t collection, const cDynamicProp& prop);

void InstallPlayerDataTrackerServices();
void RemovePlayerDataTrackerServices();
