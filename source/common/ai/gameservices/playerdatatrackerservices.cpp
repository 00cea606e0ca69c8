// The player data tracker's questions answered by the game scene, its local player, its minigame
// manager, its AV manager and its broadcasts.
#include "source/common/ai/gameservices/playerdatatrackerservices.h"

#include "library/systemlib/common/debug.h"
#include "platform/online/protect.h"
#include "source/common/ai/achievementmanager/achievementmanager.h"
#include "source/common/ai/aimanager.h"
#include "source/common/ai/avmanager/avevent.h"
#include "source/common/ai/avmanager/avmanager.h"
#include "source/common/ai/broadcastmanager.h"
#include "source/common/ai/environmentmanager/dynamicprop.h"
#include "source/common/ai/gameservices/gamescene.h"
#include "source/common/ai/minigamemanager/minigamemanager.h"
#include "source/common/ai/missiontimerdisplay/missiontimerdisplay.h"
#include "source/common/assets/assetfactoryobjects/item/simpleitems.h"
#include "source/common/assets/gameactors/gameactor.h"
#include "source/common/assets/itemmanager.h"
#include "source/common/core/broadcastevents.h"
#include "source/common/core/config.h"
#include "source/common/core/scene.h"
#include "source/common/core/telemetrymanager.h"
#include "source/common/storage/gamedata.h"

namespace {

// Holds no state of its own. Each answer looks up the scene and its managers when asked, so the
// one object stays valid across scene changes.
cGamePlayerDataTrackerServices gServices;
// The HUD queue's request kind of a skill's announcement.
constexpr int32_t SKILL_REQUEST = 2;

// Null when no game scene is set or it has no AI manager. Every service that goes through here
// tests for that and falls back to a neutral answer or to doing nothing.
cAIManager* GameAI() {
    cScene* scene = GetGameServicesScene();
    return scene != nullptr ? scene->GetAIManager() : nullptr;
}

// Resolved on each call, since the scene and its local user can change between calls. Null without
// a scene or without an actor for the local user.
cGameActor* LocalPlayer() {
    cScene* scene = GetGameServicesScene();
    return scene != nullptr ? scene->GetPlayer(scene->GetLocalUserPlayer()) : nullptr;
}

}  // namespace

bool cGamePlayerDataTrackerServices::IsPrestigeRefused() {
    // The player's own flag is tested first and refuses even when there is no minigame manager to
    // ask.
    if (const cGameActor* player = LocalPlayer(); player != nullptr && player->GetStatusInfo().mNoPrestige) return true;
    cAIManager* ai = GameAI();
    const cMiniGameManager* minigames = ai != nullptr ? ai->GetMiniGameManager() : nullptr;
    // No manager means no minigame can be running, so nothing is refused.
    if (minigames == nullptr) return false;
    const int32_t current = minigames->GetCurrentMiniGame();
    // Any running minigame refuses prestige except the bike tutorial.
    return current != cMiniGameManager::MINIGAME_NONE && current != cMiniGameManager::MINIGAME_BIKETUTORIAL;
}

bool cGamePlayerDataTrackerServices::IsPrologue() { return gConfig.enable_prolog_experience; }

void cGamePlayerDataTrackerServices::PostAVEvent(int32_t id, const int32_t* values, int32_t count,
                                                 const COORD3* position) {
    cAIManager* ai = GameAI();
    cAVManager* av = ai != nullptr ? ai->GetAVManager() : nullptr;
    if (av == nullptr) return;
    tAVEventData event(id);
    // Bounded by both the caller's count and the event's capacity: surplus values are dropped, and
    // with fewer the rest keep what the event was constructed with. A count of 0 never reads the
    // array, so it may then be null.
    for (int32_t n = 0; n < count && n < tAVEventData::NUM_VALUES; ++n) event.mValues[n] = values[n];
    if (position != nullptr) event.mPosition = *position;
    av->DispatchEvent(event);
}

void cGamePlayerDataTrackerServices::ReportPrestige(int32_t amount, int32_t messageId) {
    cAIManager* ai = GameAI();
    if (cTelemetryManager* telemetry = ai != nullptr ? ai->GetTelemetryManager() : nullptr)
        telemetry->OnPrestigeAwarded(amount, messageId);
}

void cGamePlayerDataTrackerServices::OnLevelUp(int32_t level, int32_t points) {
    dbPrintf("[PRESTIGE] Level %d reached at %d prestige points\n", level, points);
    cAchievementManager::Instance().OnLevelUp(level);
}

void cGamePlayerDataTrackerServices::OnHealthChanged(float health) {
    cAIManager* ai = GameAI();
    cBroadcastManager* broadcasts = ai != nullptr ? ai->GetBroadcastManager() : nullptr;
    cGameActor* player = LocalPlayer();
    if (player == nullptr) return;
    // The maximum goes first so that SetHealth works against the new one. Both receive the same
    // number: 150 leaves the player at 150 of 150, fully healed.
    player->GetStatusInfo().mMaxHealth = health;
    player->GetStatusInfo().SetHealth(health);
    // Without a broadcast manager the local player still keeps the new health; only the notice is
    // skipped.
    if (broadcasts == nullptr) return;
    cPlayerHealthChangeBroadcastEvent event;
    event.mActor = player;
    event.mAction = 1;
    event.mCurrentHealth = health;
    event.mMaxHealth = health;
    broadcasts->Broadcast(event, __FILE__, __LINE__);
}

void cGamePlayerDataTrackerServices::AwardAchievement(int32_t id) {
    cAchievementManager::Instance().AwardAchievement(id);
}

void cGamePlayerDataTrackerServices::AnnounceSkillMove(int32_t skill) {
    cAIManager* ai = GameAI();
    cMissionTimerDisplay* queue = ai != nullptr ? ai->GetMissionTimerDisplay() : nullptr;
    if (queue == nullptr) return;
    tHudAVRequest request;
    request.mKind = SKILL_REQUEST;
    request.mId = skill;
    // The announcement is only queued; when it appears is up to the display.
    queue->QueueAVRequest(request);
}

uint64_t cGamePlayerDataTrackerServices::GetActiveUserId() {
    online::tSigninInfo signin;
    // A failed query returns 0 without reading the sign-in record.
    return online::GetSigninInfo(0, 0, &signin) ? signin.mUserId : 0;
}

// Order matters: the categories are cleared, filled again from the loaded cards, and only then
// checked against the tracker.
void cGamePlayerDataTrackerServices::CheckCollectionAwards() {
    const cGameData* data = cGameData::Instance();
    const cPlayerDataTracker* tracker = data != nullptr ? data->GetTracker() : nullptr;
    if (tracker == nullptr) return;
    cAchievementManager& achievements = cAchievementManager::Instance();
    cItemManager* items = cItemManager::Instance();
    cComboCardTracker* cards = items != nullptr ? items->GetComboCardTracker() : nullptr;
    achievements.ClearCardCategories();
    // Without an item manager or card tracker the loop does not run, and the check below still
    // goes ahead with no card categories set.
    for (int32_t index = 0; cards != nullptr && index < cComboCardTracker::CARD_COUNT; ++index) {
        const cComboCardTracker::tCardEntry* entry = cards->GetEntry(index);
        const auto* card = entry != nullptr ? static_cast<const cComboCardItem*>(entry->mCard) : nullptr;
        // An index without a loaded card is left as the clear made it, so a category from an
        // earlier load cannot linger.
        if (card != nullptr) achievements.SetCardCategory(index, card->mAchievementCategory);
    }
    achievements.CheckCollectionAwards(*tracker);
}

void AwardLocalPlayerAchievement(const cGameActor* actor, int32_t id) {
    // The null test is not redundant: LocalPlayer can be null as well, and two nulls would compare
    // equal and award the achievement with no player present.
    if (actor != nullptr && actor == LocalPlayer()) cAchievementManager::Instance().AwardAchievement(id);
}

void InstallPlayerDataTrackerServices() { cPlayerDataTracker::SetServices(&gServices); }

void RemovePlayerDataTrackerServices() {
    // Removes the services only if they are still these ones, so a set installed later by someone
    // else is left in place.
    if (&cPlayerDataTracker::GetServices() == &gServices) cPlayerDataTracker::SetServices(nullptr);
}

// False covers both a missing tracker and a member that did not pay, so the result cannot tell the
// two apart.
bool ReportPrestigeCollection(int32_t collection, const cDynamicProp& prop) {
    const cGameData* data = cGameData::Instance();
    cPlayerDataTracker* tracker = data != nullptr ? data->GetTracker() : nullptr;
    return tracker != nullptr && tracker->ReportCollectionMember(collection, prop.GetName());
}
