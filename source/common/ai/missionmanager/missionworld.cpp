// The mission manager's ties to the world: where the players start, placing them as a level has
// loaded, and which named area the local player stands in.
#include <cstdio>

#include "library/systemlib/common/debug.h"
#include "source/common/ai/aimanager.h"
#include "source/common/ai/broadcastmanager.h"
#include "source/common/core/broadcastevents.h"
#include "source/common/ai/handlersupport.h"
#include "source/common/ai/missionmanager/missionmanager.h"
#include "source/common/assets/gameactors/actorcontroller/actorcontroller.h"
#include "source/common/assets/gameactors/gameactor.h"
#include "source/common/assets/layoutobjects.h"
#include "source/common/assets/layoutshapes.h"
#include "source/common/assets/levelobjectmanagers.h"
#include "source/common/core/formation.h"
#include "source/common/core/config.h"
#include "source/common/core/scene.h"
#include "source/common/ai/timemanager/timemanager.h"
#include "source/common/storage/gamedata.h"
#include "source/common/storage/playerdatatracker.h"

namespace {
constexpr float START_DEGREES_TO_RADIANS = 0.017453292f;
// The height tolerance of the area test: the polygon's outline decides, not the player's height.
constexpr float AREA_HEIGHT_TOLERANCE = 9999.0f;
constexpr int32_t NUM_START_SLOTS = 4;

const cSpawnPoint* FindMarker(const cScene* scene, const char* name) {
    const cLayoutObjectManager* layout = scene != nullptr ? scene->GetLayoutObjectManager() : nullptr;
    if (layout == nullptr || name == nullptr || name[0] == '\0') return nullptr;
    const uint32_t wanted = HashName(name);
    for (cAssetFactoryObject* object = layout->GetNextObject(cSpawnPoint::TYPE, nullptr); object != nullptr;
         object = layout->GetNextObject(cSpawnPoint::TYPE, object)) {
        const char* objectName = object->GetName();
        if (objectName != nullptr && HashName(objectName) == wanted) return static_cast<const cSpawnPoint*>(object);
    }
    return nullptr;
}

bool IsZero(const COORD3& v) { return v.x == 0.0f && v.y == 0.0f && v.z == 0.0f; }
}  // namespace

int32_t cMissionManager::sAreaScanIndex = 0;

const cSpawnPoint* cMissionManager::GetPlayerStartPosition(int32_t slot, tStartPlacement& out) const {
    out = tStartPlacement{};
    if (!IsZero(mStartPositionOverride)) {
        out.mPosition = mStartPositionOverride;
        out.mRadius = 0.0f;
        out.mApplyLimit = true;
        return nullptr;
    }
    const cSpawnPoint* marker = FindMarker(mScene, mStartLocationName);
    if (marker == nullptr) marker = FindMarker(mScene, "Start");
    if (marker == nullptr) {
        dbLog("No spawn position for the level have been found\n");
        return nullptr;
    }
    // A slot outside the marker's four takes the first.
    const int32_t set = slot >= 0 && slot < cSpawnPoint::NUM_POSITIONS ? slot : 0;
    out.mPosition = marker->mLocation[set];
    out.mHeading = marker->mRotation[set] * START_DEGREES_TO_RADIANS;
    out.mPitch = marker->mCameraPitch[set] * START_DEGREES_TO_RADIANS;
    out.mRadius = marker->mRegionRadius;
    out.mApplyLimit = !marker->mDontApplyLimit;
    return marker;
}

void cMissionManager::GetStartPoint(COORD3& position) const {
    tStartPlacement start;
    GetPlayerStartPosition(0, start);
    position = start.mPosition;
}

void cMissionManager::PlacePlayers(bool gameShowFlow) {
    // The camera keeps its own placement behind the player: the marker's camera aim is not taken yet.
    if (gameShowFlow) {
        for (int32_t i = 0; i < NUM_START_SLOTS; ++i) {
            cGameActor* player = mScene != nullptr ? mScene->GetPlayer(i) : nullptr;
            if (player == nullptr) continue;
            tStartPlacement start;
            GetPlayerStartPosition(i, start);
            player->SetPosition(start.mPosition);
            player->SetHeading(start.mHeading);
            player->mPlaced[0] = player->mPlaced[1] = true;
        }
        mStartPositionOverride = COORD3(0.0f, 0.0f, 0.0f);
        mDirty = true;
        return;
    }
    tStartPlacement start;
    const cSpawnPoint* marker = GetPlayerStartPosition(0, start);
    cInitialActorFormation* formation = mScene != nullptr ? mScene->GetFormation() : nullptr;
    if (formation != nullptr) {
        formation->Init(start.mPosition, start.mRadius, start.mHeading, start.mHeading, start.mPitch, true);
        for (int32_t i = 0; i < NUM_START_SLOTS; ++i) {
            cGameActor* player = mScene->GetPlayer(i);
            if (player == nullptr || player->mRole != ROLE_PLAYER || player->IsInactive()) continue;
            const int32_t slot = formation->GetFirstFreeSlot();
            if (slot < 0 || !formation->AddActor(player, slot)) continue;
            formation->PlaceActor(player);
        }
    }
    if (marker != nullptr) {
        dbLog("[MISSION] Players placed at the start marker %s (%.2f, %.2f, %.2f)\n", marker->GetName(),
              start.mPosition.x, start.mPosition.y, start.mPosition.z);
    }
    mStartPositionOverride = COORD3(0.0f, 0.0f, 0.0f);
    mDirty = true;
}

void cMissionManager::OnLevelAboutToChange() {
    mCurrentAreaId = 0;
    mCurrentRegionId = 0;
    mAreaPolygonCount = 0;
    mAreaRegionCount = 0;
    for (const cPolygon*& polygon : mAreaPolygons) polygon = nullptr;
    for (const cPolygon*& region : mAreaRegions) region = nullptr;
    sAreaScanIndex = 0;
}

void cMissionManager::CollectAreaObjects() {
    mAreaPolygonCount = 0;
    mAreaRegionCount = 0;
    const cLayoutObjectManager* layout = mScene != nullptr ? mScene->GetLayoutObjectManager() : nullptr;
    if (layout == nullptr) return;
    // The small polygons first, then the large ones.
    const uint32_t kinds[2] = {cPolygonSmall::TYPE, cPolygonLarge::TYPE};
    for (uint32_t kind : kinds) {
        for (cAssetFactoryObject* object = layout->GetNextObject(kind, nullptr); object != nullptr;
             object = layout->GetNextObject(kind, object)) {
            const cPolygon* polygon = static_cast<const cPolygon*>(object);
            if (polygon->mText != 0) {
                if (mAreaPolygonCount < MAX_AREA_POLYGONS) mAreaPolygons[mAreaPolygonCount++] = polygon;
            } else if (polygon->mLevelRegionText != 0) {
                if (mAreaRegionCount < MAX_AREA_REGIONS) mAreaRegions[mAreaRegionCount++] = polygon;
            }
        }
    }
    dbLog("[MISSION] Area tracking: %d areas, %d regions\n", mAreaPolygonCount, mAreaRegionCount);
}

bool cMissionManager::AreaContains(const cPolygon& polygon, const COORD3& point) {
    const COORD3 centre = polygon.GetCenter();
    const float dx = point.x - centre.x, dy = point.y - centre.y, dz = point.z - centre.z;
    const float radius = polygon.GetRadius();
    if (dx * dx + dy * dy + dz * dz >= radius * radius) return false;
    return polygon.ContainsPoint(point, AREA_HEIGHT_TOLERANCE);
}

void cMissionManager::RaiseAreaEntered(int32_t id, int32_t kind) {
    ++mAreaNotifications;
    mLastAreaId = id;
    mLastAreaKind = kind;
    dbLog("[MISSION] Area entered %d (%d)\n", id, kind);
}

void cMissionManager::UpdateAreaTracking() {
    if (IsSafeHouseLevelKind(GetCurrentLevelId())) return;
    cGameActor* player = mScene != nullptr ? mScene->GetPlayer(mScene->GetLocalUserPlayer()) : nullptr;
    if (player == nullptr) return;
    const COORD3 at = player->GetPosition();
    if (sAreaScanIndex < 0 || sAreaScanIndex >= MAX_AREA_POLYGONS) {
        // The sweep over the 64 places ends: this frame finds nothing.
        sAreaScanIndex = 0;
    } else if (sAreaScanIndex < mAreaPolygonCount && mAreaPolygons[sAreaScanIndex] != nullptr &&
               AreaContains(*mAreaPolygons[sAreaScanIndex], at)) {
        const int32_t id = mAreaPolygons[sAreaScanIndex]->mText;
        if (id != mCurrentAreaId) {
            mCurrentAreaId = id;
            RaiseAreaEntered(id, 1);
        }
        return;
    } else {
        ++sAreaScanIndex;
    }
    mCurrentAreaId = 0;
    for (int32_t i = 0; i < mAreaRegionCount; ++i) {
        if (mAreaRegions[i] == nullptr || !AreaContains(*mAreaRegions[i], at)) continue;
        const int32_t id = mAreaRegions[i]->mLevelRegionText;
        if (id != mCurrentRegionId) {
            mCurrentRegionId = id;
            RaiseAreaEntered(id, 0);
        }
        return;
    }
    if (player->GetController().GetVehicle() == nullptr) mCurrentRegionId = 0;
}

int32_t cMissionManager::JumpTargetLevel(int32_t startTime) {
    // In 64 bits: a StartTime above 61 million seconds overflows the product in 32.
    return static_cast<int32_t>(static_cast<int64_t>(startTime) * 35 / (4 * 86400));
}

namespace {
constexpr int32_t TRIGGER_SUCCEEDED = 3;
constexpr int32_t TRIGGER_FAILED = 4;
}  // namespace

void cMissionManager::SendSilentResult(cMission* mission, int32_t kind, int32_t player) {
    cAIManager* ai = mScene != nullptr ? mScene->GetAIManager() : nullptr;
    cBroadcastManager* broadcasts = ai != nullptr ? ai->GetBroadcastManager() : nullptr;
    if (broadcasts == nullptr || mission == nullptr) return;
    cMissionTriggerBroadcastEvent result;
    result.SetMission(player, kind, mission, 0, 1);
    broadcasts->Broadcast(result, __FILE__, __LINE__);
}

void cMissionManager::CompleteMissionTree(cMission* mission) {
    // The result travels as a broadcast, so a mission's state may not have changed by the time a link
    // leads back to it: each mission is sent once.
    bool sent[MAX_MISSION_RECORDS] = {};
    CompleteMissionTreeAt(mission, sent);
}

void cMissionManager::CompleteMissionTreeAt(cMission* mission, bool* sent) {
    if (mission == nullptr || mission->mState == MISSION_STATE_SUCCEEDED || mission->mState == MISSION_STATE_FAILED)
        return;
    int32_t index = -1;
    for (int32_t i = 0; i < mMissionCount && index < 0; ++i)
        if (mMissions[i] == mission) index = i;
    if (index < 0 || sent[index]) return;
    sent[index] = true;
    const int32_t player = mScene != nullptr ? mScene->GetLocalUserPlayer() : 0;
    SendSilentResult(mission, TRIGGER_SUCCEEDED, player);
    if (mission->mDefinition == nullptr) return;
    CompleteMissionTreeAt(mission->mDefinition->mPrerequisiteMission, sent);
    for (int32_t i = 0; i < mMissionCount; ++i) {
        cMission* child = mMissions[i];
        if (child->mDefinition != nullptr && child->mDefinition->mParentMission == mission)
            CompleteMissionTreeAt(child, sent);
    }
}

void cMissionManager::JumpToMission(const char* name) {
    cMission* mission = FindMission(name);
    if (mission == nullptr || mission->mDefinition == nullptr) {
        dbLog("[MISSION] Debug jump: no mission %s\n", name != nullptr ? name : "(none)");
        return;
    }
    cMissionDefinition& definition = *mission->mDefinition;
    cAIManager* ai = mScene != nullptr ? mScene->GetAIManager() : nullptr;
    if (cTimeManager* clock = ai != nullptr ? ai->GetTimeManager() : nullptr) clock->SetTime(definition.mStartTime);
    definition.mExplicitStart = true;
    const int32_t target = ChooseModule() == 1 ? 0 : JumpTargetLevel(definition.mStartTime);
    int32_t playerLevel = -1;
    if (cPlayerDataTracker* tracker = cGameData::Instance() != nullptr ? cGameData::Instance()->GetTracker() : nullptr) {
        while (tracker->mLevel <= target && tracker->mLevel < 50) {
            const int32_t before = tracker->mLevel;
            tracker->LevelUp(true);
            if (tracker->mLevel == before) break;
        }
        playerLevel = tracker->mLevel;
    }
    const int32_t player = mScene != nullptr ? mScene->GetLocalUserPlayer() : 0;
    if (mission->mState == MISSION_STATE_INACTIVE) {
        CompleteMissionTree(definition.mPrerequisiteMission);
        if (definition.mFailPrerequisiteMission != nullptr)
            SendSilentResult(definition.mFailPrerequisiteMission, TRIGGER_FAILED, player);
        for (int32_t i = 0; i < mMissionCount; ++i) {
            cMission* other = mMissions[i];
            const cMissionDefinition* earlier = other->mDefinition;
            if (other == mission || earlier == nullptr) continue;
            const int32_t type = other->mKind;
            const bool storyType = (type >= 1 && type <= 5) || type == 8 || type == 9 || type == 14 || type == 15;
            if (!storyType || earlier->mStartTime >= definition.mStartTime || earlier->mModule != mCurrentModule)
                continue;
            const bool finished = other->mState == MISSION_STATE_SUCCEEDED || other->mState == MISSION_STATE_FAILED;
            if (!finished && !earlier->mDontAutoCompleteOnDebugJump)
                SendSilentResult(other, TRIGGER_SUCCEEDED, player);
            for (int32_t j = i + 1; j < mMissionCount; ++j) {
                cMission* child = mMissions[j];
                if (child->mDefinition != nullptr && child->mDefinition->mParentMission == other)
                    SendSilentResult(child, TRIGGER_SUCCEEDED, player);
            }
            other->ApplyLevelFlags();
        }
    }
    const cMission* case13 = FindMission("Case1-3");
    if (case13 != nullptr && (case13->mState == MISSION_STATE_SUCCEEDED || case13->mState == MISSION_STATE_FAILED))
        mStoryBytes[2] = 1;
    mission->ApplyLevelFlags();
    definition.mRemoveBeforeShip = false;
    dbLog("[MISSION] Debug jump to %s (StartTime %d, level target %d, player level %d)\n", name, definition.mStartTime,
          target, playerLevel);
}

void cMissionManager::ApplyPendingJump() {
    if (gConfig.DefaultMission[0] == '\0') return;
    char name[sizeof(gConfig.DefaultMission)];
    SafeStrCopy(name, gConfig.DefaultMission, sizeof(name));
    gConfig.DefaultMission[0] = '\0';
    JumpToMission(name);
}

void cMissionManager::SkipTutorials() {
    const char* succeeded[] = {"Tutorial1", "Tutorial2_Mirel"};
    for (const char* name : succeeded)
        if (cMission* mission = FindMission(name)) mission->mState = MISSION_STATE_SUCCEEDED;
    if (cMission* mission = FindMission("Tutorial2_FailState")) mission->mState = MISSION_STATE_FAILED;
    mDirty = true;
}

bool cMissionManager::IsLevelReadyForMissions() const {
    for (int32_t i = 0; i < MAX_PENDING_ACTIONS; ++i) {
        const cMissionAction* action = mPendingActions[i];
        if (action == nullptr) continue;
        const uint32_t type = action->GetType();
        if (type == HashName("cMissionSpawnItem") || type == HashName("cMissionSpawnNPC")) return false;
    }
    return mMissionObjectsBusy == 0;
}
