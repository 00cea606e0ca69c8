// The achievement checks answered by the local progress record, the scene and the telemetry; the
// platform's service is its least form, which takes nothing unless the harness opens it.
#include "source/common/ai/gameservices/achievementservices.h"

#include <cstdio>

#include "source/common/ai/aimanager.h"
#include "source/common/ai/gameservices/gamescene.h"
#include "source/common/ai/safehousemanager/safehousemanager.h"
#include "source/common/assets/gameactors/gameactor.h"
#include "source/common/core/scene.h"
#include "source/common/core/telemetrymanager.h"
#include "source/common/online/onlinesession.h"
#include "source/common/storage/gamedata.h"
#include "source/common/storage/playerdatatracker.h"

namespace {

cGameAchievementServices gAchievements;

cPlayerDataTracker* Tracker() {
    const cGameData* data = cGameData::Instance();
    return data != nullptr ? data->GetTracker() : nullptr;
}

}  // namespace

// The platform's service: its least form is closed until the online sessions answer for it.
bool cGameAchievementServices::CanReceiveNow() { return mOpen; }  // neutral until online sessions

bool cGameAchievementServices::IsEarned(int32_t) { return false; }  // neutral until online sessions

bool cGameAchievementServices::AwardOnPlatform(int32_t) { return mOpen; }  // neutral until online sessions

bool cGameAchievementServices::GetProgress(tAchievementProgress* progress) {
    const cPlayerDataTracker* tracker = Tracker();
    if (tracker == nullptr || progress == nullptr) return false;
    *progress = tAchievementProgress();
    progress->mZombiesKilled = tracker->GetZombieKillCount();
    progress->mGasZombieKills = tracker->mGasZombieKills;
    const int32_t rerodipaths = tracker->mRerodipathKeys[cPlayerDataTracker::NUM_RERODIPATH_KEYS];
    progress->mRerodipathsDefeated =
        rerodipaths < 0 ? 0 : rerodipaths > cPlayerDataTracker::NUM_RERODIPATH_KEYS ? cPlayerDataTracker::NUM_RERODIPATH_KEYS
                                                                                     : rerodipaths;
    progress->mMoneySpent = tracker->mMoneySpent;
    progress->mHostOrOffline = IsHostOrOffline();
    cScene* scene = GetGameServicesScene();
    cAIManager* ai = scene != nullptr ? scene->GetAIManager() : nullptr;
    if (cSafeHouseManager* safeHouse = ai != nullptr ? ai->GetSafeHouseManager() : nullptr) {
        progress->mRescuedSurvivors = safeHouse->CountRescued();
        progress->mSurvivorRecords = safeHouse->GetRecordCount();
        // The first-met walk stops at the first survivor not met yet.
        while (progress->mMetInOrder < progress->mSurvivorRecords) {
            const cNPCPersistentInfo* record = safeHouse->GetPersistentInfo(static_cast<uint32_t>(progress->mMetInOrder));
            if (record == nullptr || record->mFirstMet == 0) break;
            ++progress->mMetInOrder;
        }
    }
    // The masked zombies the online service's mask list names count nothing until that list is kept.
    return true;
}

void cGameAchievementServices::SetProgressFlag(int32_t flag) {
    cPlayerDataTracker* tracker = Tracker();
    if (tracker != nullptr && flag >= 0 && flag < cPlayerDataTracker::NUM_PROGRESS_FLAGS) tracker->mProgressFlags[flag] = 1;
}

void cGameAchievementServices::ReportAchieved(int32_t id) {
    cScene* scene = GetGameServicesScene();
    cAIManager* ai = scene != nullptr ? scene->GetAIManager() : nullptr;
    cTelemetryManager* telemetry = ai != nullptr ? ai->GetTelemetryManager() : nullptr;
    if (telemetry == nullptr) return;
    const cGameActor* player = scene->GetPlayer(scene->GetLocalUserPlayer());
    char text[32];
    std::snprintf(text, sizeof(text), "%d", id);
    telemetry->ReportPosition("achieved", player != nullptr ? player->GetPosition() : COORD3(0.0f, 0.0f, 0.0f), text,
                              "", "");
}

cGameAchievementServices& GetGameAchievementServices() { return gAchievements; }

void InstallAchievementServices() { cAchievementManager::Instance().SetServices(&gAchievements); }

void RemoveAchievementServices() {
    if (cAchievementManager::Instance().GetServices() == &gAchievements) cAchievementManager::Instance().SetServices(nullptr);
}
