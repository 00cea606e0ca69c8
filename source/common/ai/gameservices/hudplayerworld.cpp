// The player status HUD, the screen fade and the transition screen answered by the game scene.
#include "source/common/ai/gameservices/hudplayerworld.h"

#include "source/common/ai/aimanager.h"
#include "source/common/ai/avmanager/avmanager.h"
#include "source/common/ai/clothingmanager/clothingmanager.h"
#include "source/common/ai/foodanddrinkmanager/foodanddrinkmanager.h"
#include "source/common/ai/gameservices/gamescene.h"
#include "source/common/assets/gameactors/actorstatusinfo/humanstatusinfo.h"
#include "source/common/assets/gameactors/gameactor.h"
#include "source/common/core/controller.h"
#include "source/common/core/scene.h"
#include "source/common/online/onlinesession.h"
#include "source/common/storage/gamedata.h"
#include "source/common/storage/playerdatatracker.h"

namespace {

// Supplies the player status HUD and the screen fade from one shared object, which is registered
// with both. The player's state is built in two layers: the progress record comes first and must
// exist, then the local player's live status replaces or adds to it when there is an actor in the
// scene. Lookups of level points and effect names fall back to 0 and an empty string.
cGameHudPlayerWorld gHudPlayer;

const cPlayerDataTracker* Tracker() {
    const cGameData* data = cGameData::Instance();
    return data != nullptr ? data->GetTracker() : nullptr;
}

}  // namespace

void cGameHudPlayerWorld::Listen(cAVListener* listener, bool on) { ListenToGameEventHub(listener, on); }

float cGameHudPlayerWorld::GetNow() { return GetGameSceneSeconds(); }

// The progress record gives the blocks, money, level and kills; the live health, the knock-out and
// the timed effects are the local player's status, which the hits and the effects change.
bool cGameHudPlayerWorld::GetPlayerState(tPlayerState* out) {
    const cPlayerDataTracker* tracker = Tracker();
    // Without a progress record the call fails and writes nothing.
    if (out == nullptr || tracker == nullptr) return false;
    // A first value only: when the local player is in the scene, the live health below replaces
    // it.
    out->mHealth = tracker->mHealth;
    out->mHealthBlocks = tracker->mHealthBlocks;
    out->mMoney = tracker->mMoney;
    out->mLevel = tracker->mLevel;
    out->mPrestigePoints = tracker->mPrestigePoints;
    out->mKills = tracker->GetZombieKillCount();
    cScene* scene = GetGameServicesScene();
    cGameActor* player = scene != nullptr ? scene->GetPlayer(scene->GetLocalUserPlayer()) : nullptr;
    // Still a success, but the outfit, knock-out and effect fields have not been written, so they
    // hold whatever the caller put there.
    if (player == nullptr) return true;
    cAIManager* ai = GetGameServicesAI();
    const auto* clothing =
        ai != nullptr ? static_cast<const cClothingManager*>(ai->GetMember(AI_MEMBER_CLOTHING_MANAGER)) : nullptr;
    out->mAltOutfit = clothing != nullptr && clothing->IsWearingOutfit(player, cFEIGHudPlayer::ALT_OUTFIT);
    const cHumanStatusInfo& status = player->GetStatusInfo();
    out->mHealth = status.GetHealth();
    out->mKnockedOut = status.mDowned;
    // The cast drops the fraction, so a countdown of 12.9 is reported as 12.
    out->mKnockOutValue = static_cast<int32_t>(status.mReviveCountdown);
    // Bounded by both arrays, so the smaller size decides how many effects are copied; empty
    // status slots are copied like the others.
    for (int32_t n = 0; n < NUM_EFFECTS && n < cActorStatusInfo::NUM_STATUS_EFFECTS; ++n) {
        out->mEffectIds[n] = status.mStatusEffects[n].mId;
        out->mEffectSeconds[n] = status.mStatusEffects[n].mTime;
    }
    return true;
}

int32_t cGameHudPlayerWorld::GetLevelPoints(int32_t level) {
    const auto& table = cPlayerDataTracker::GetProgressionTable();
    // Level 1 and below need no points, and levels past the table also give 0. Level 2 reads row
    // 1, and a level equal to NUM_PROGRESSION_ROWS reads the last row.
    if (level <= 1 || level > cPlayerDataTracker::NUM_PROGRESSION_ROWS) return 0;
    return table[level - 1][cPlayerDataTracker::COLUMN_NEXT_LEVEL_POINTS];
}

// The food and drink manager's text id of the effect type, read from the string table.
const char* cGameHudPlayerWorld::GetEffectName(int32_t id) {
    cAIManager* ai = GetGameServicesAI();
    const auto* food =
        ai != nullptr ? static_cast<const cFoodAndDrinkManager*>(ai->GetMember(AI_MEMBER_FOOD_AND_DRINK_MANAGER)) : nullptr;
    const char* name = food != nullptr ? food->GetListEntryName(id) : nullptr;
    // The result is never null, so callers can use it as text directly.
    return name != nullptr ? name : "";
}

bool cGameHudPlayerWorld::IsNetworkGameConnected() { return GetConnectedMesh() != nullptr; }

void cGameHudPlayerWorld::SetControllerState(int32_t state) { cController::SetState(static_cast<uint32_t>(state)); }

void InstallHudPlayerWorld() {
    // One object is passed through two different base classes, so each HUD needs its own call here
    // and its own reset in RemoveHudPlayerWorld.
    cFEIGHudPlayer::SetDefaultWorld(&gHudPlayer);
    cFEIGScreenFade::SetDefaultWorld(&gHudPlayer);
}

void RemoveHudPlayerWorld() {
    cFEIGHudPlayer::SetDefaultWorld(nullptr);
    cFEIGScreenFade::SetDefaultWorld(nullptr);
}
