// The game's answers to what the achievement checks ask: the platform's achievement service (its least
// form until the online sessions bring the real one), the local progress record and the telemetry.
#pragma once

#include "source/common/ai/achievementmanager/achievementmanager.h"

class cGameAchievementServices : public cAchievementServices {
public:
    bool CanReceiveNow() override;
    bool IsEarned(int32_t id) override;
    bool AwardOnPlatform(int32_t id) override;
    bool GetProgress(tAchievementProgress* progress) override;
    void SetProgressFlag(int32_t flag) override;
    void ReportAchieved(int32_t id) override;
    void ScriptPlatform(bool open) override { mOpen = open; }
    // The least form's one switch: whether the service takes awards.
    bool mOpen = false;
};

cGameAchievementServices& GetGameAchievementServices();
void InstallAchievementServices();
void RemoveAchievementServices();
