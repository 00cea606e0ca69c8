// The mission manager's ties to the world: where the players start, placing them as a level has
// loaded, and which named area the local player stands in.
#include <cmath>
#include <cstdio>

#include "library/systemlib/common/debug.h"
#include "source/common/ai/aimanager.h"
#include "source/common/ai/broadcastmanager.h"
#include "source/common/core/broadcastevents.h"
#include "source/common/ai/handlersupport.h"
#include "source/common/ai/missionmanager/missionmanager.h"
#include "source/common/ai/missionmanager/missionqueries.h"
#include "source/common/assets/gameactors/actorcontroller/actorcontroller.h"
#include "source/common/assets/gameactors/gameactor.h"
#include "source/common/assets/layoutobjects.h"
#include "source/common/assets/layoutshapes.h"
#include "source/common/assets/levelobjectmanagers.h"
#include "source/common/core/formation.h"
#include "source/common/core/config.h"
#include "source/common/core/scene.h"
#include "source/common/ai/timemanager/timemanager.h"
#include "library/audiolib/common/audioevent.h"
#include "source/common/ai/avmanager/avmanager.h"
#include "source/common/ai/battlemanager/battlemanager.h"
#include "source/common/ai/environmentmanager/dynamicprop.h"
#include "source/common/ai/environmentmanager/environmentmanager.h"
#include "source/common/ai/environmentmanager/vehicle.h"
#include "source/common/ai/hitinfo.h"
#include "source/common/ai/inventorymanager/inventorymanager.h"
#include "source/common/ai/zombieinfo.h"
#include "source/common/assets/assetfactoryobjects/item/simpleitems.h"
#include "source/common/assets/assetmanager.h"
#include "source/common/assets/assetmanagers/zombiemanager/zombiemanager.h"
#include "source/common/assets/itemmanager.h"
#include "source/common/audio/audiomanager.h"
#include "source/common/camera/cameradirector.h"
#include "source/common/cinematic/cinematicmanager.h"
#include "source/common/core/actormanager.h"
#include "source/common/render/charactermanager.h"
#include "source/common/storage/gamedata.h"
#include "source/common/storage/playerdatatracker.h"

namespace {
// Markers hold their angles in degrees while a tStartPlacement holds radians; a marker rotation of
// 90 becomes about 1.5708.
constexpr float START_DEGREES_TO_RADIANS = 0.017453292f;
// The height tolerance of the area test: the polygon's outline decides, not the player's height.
constexpr float AREA_HEIGHT_TOLERANCE = 9999.0f;
// Bounds the loops over player indices 0 to 3, both when the players are placed and when their
// spawn positions are noted in OnLevelReady.
constexpr int32_t NUM_START_SLOTS = 4;
constexpr float START_CAMERA_FOV = 43.0f;
constexpr float START_CAMERA_BLEND = 1.0f;

// The zero vector stands for "not set" in mStartPositionOverride and in a marker's mHoboCam. The
// comparison is exact, so a position a hair off the origin counts as set, and the origin itself
// cannot be given as one.
bool IsZero(const COORD3& v) { return v.x == 0.0f && v.y == 0.0f && v.z == 0.0f; }
}  // namespace

// Walks the layout's spawn points and compares name hashes; the first match in layout order wins
// when two markers share a name. A null scene, a scene without a layout, and a null or empty name
// all give null, so callers can chain a second lookup without testing first.
const cSpawnPoint* FindNamedSpawnPoint(const cScene* scene, const char* name) {
    const cLayoutObjectManager* layout = scene != nullptr ? scene->GetLayoutObjectManager() : nullptr;
    if (layout == nullptr || name == nullptr || name[0] == '\0') return nullptr;
    const uint32_t wanted = HashName(name);
    for (cAssetFactoryObject* object = layout->GetNextObject(cSpawnPoint::TYPE, nullptr); object != nullptr;
         object = layout->GetNextObject(cSpawnPoint::TYPE, object)) {
        // A marker without a name can never match, and is passed over before it is hashed.
        const char* objectName = object->GetName();
        if (objectName != nullptr && HashName(objectName) == wanted) return static_cast<const cSpawnPoint*>(object);
    }
    return nullptr;
}

// Tries the override position, then the marker named by mStartLocationName, then the marker
// "Start". Null comes back in two cases: the override was used and out is filled, or nothing was
// found and out keeps its defaults. A caller that must tell them apart has to look at
// mStartPositionOverride, as PlacePlayers does.
const cSpawnPoint* cMissionManager::GetPlayerStartPosition(int32_t slot, tStartPlacement& out) const {
    out = tStartPlacement{};
    // The override carries a position only, so heading and pitch stay at the defaults set above.
    // It ignores the slot: while it is set, each slot gets the same point.
    if (!IsZero(mStartPositionOverride)) {
        out.mPosition = mStartPositionOverride;
        out.mRadius = 0.0f;
        out.mApplyLimit = true;
        return nullptr;
    }
    const cSpawnPoint* marker = FindNamedSpawnPoint(mScene, mStartLocationName);
    // This also serves a level with no start name set, since an empty name finds nothing above.
    if (marker == nullptr) marker = FindNamedSpawnPoint(mScene, "Start");
    if (marker == nullptr) {
        dbLog("No spawn position for the level have been found\n");
        return nullptr;
    }
    // A slot outside the marker's four takes the first.
    const int32_t set = slot >= 0 && slot < cSpawnPoint::NUM_POSITIONS ? slot : 0;
    // Position, rotation and camera pitch are read from the same set so that they belong together;
    // the radius and the limit are shared by the whole marker. Slot 2 reads set 2, while slot -1
    // reads set 0.
    out.mPosition = marker->mLocation[set];
    out.mHeading = marker->mRotation[set] * START_DEGREES_TO_RADIANS;
    out.mPitch = marker->mCameraPitch[set] * START_DEGREES_TO_RADIANS;
    out.mRadius = marker->mRegionRadius;
    out.mApplyLimit = !marker->mDontApplyLimit;
    return marker;
}

// Gives the first slot's start, or the default placement's position when the level has neither an
// override nor a marker; the caller is not told which.
void cMissionManager::GetStartPoint(COORD3& position) const {
    tStartPlacement start;
    GetPlayerStartPosition(0, start);
    position = start.mPosition;
}

// Chooses between three views: a reset camera without a marker, a view behind the player when the
// marker has no camera position, and otherwise a fixed camera at mHoboCam looking along the start
// heading and pitch.
void cMissionManager::AimStartCamera(const cSpawnPoint* marker, const tStartPlacement& start) {
    cCameraDirector* director = mScene != nullptr ? mScene->GetCameraDirector() : nullptr;
    if (director == nullptr) return;
    if (marker == nullptr) {
        // An override without a marker: the camera starts over from its own placement.
        director->Reset();
        return;
    }
    if (IsZero(marker->mHoboCam)) {
        // Behind the player, looking the way the player faces.
        director->SnapView(start.mHeading + PI, -start.mPitch);
        return;
    }
    const float c = std::cos(start.mPitch);
    // A unit vector from heading and pitch, with y up: heading 0 and pitch 0 give (0, 0, 1), a
    // heading of 90 degrees gives (1, 0, 0). Added to the camera position below, it makes a
    // look-at point one unit ahead.
    const COORD3 along(std::sin(start.mHeading) * c, std::sin(start.mPitch), std::cos(start.mHeading) * c);
    director->CutToFixedCamera(marker->mHoboCam, marker->mHoboCam + along, COORD3(0.0f, 1.0f, 0.0f),
                               START_CAMERA_FOV, START_CAMERA_BLEND, true);
}

// Has two ways of placing. The game show flow gives each player the marker set of its own index;
// otherwise slot 0's start becomes the centre of a formation that hands out the places. Both ways
// end by clearing the override, so an override serves one placement and the next level start goes
// back to the markers.
void cMissionManager::PlacePlayers(bool gameShowFlow) {
    const int32_t local = mScene != nullptr ? mScene->GetLocalUserPlayer() : 0;
    if (gameShowFlow) {
        for (int32_t i = 0; i < NUM_START_SLOTS; ++i) {
            cGameActor* player = mScene != nullptr ? mScene->GetPlayer(i) : nullptr;
            if (player == nullptr) continue;
            tStartPlacement start;
            GetPlayerStartPosition(i, start);
            player->SetPosition(start.mPosition);
            player->SetHeading(start.mHeading);
            player->mPlaced[0] = player->mPlaced[1] = true;
            // The other players belong to other machines' views, so only the local player's start
            // moves this camera. The marker's fixed camera is not used in this flow.
            if (i == local)
                if (cCameraDirector* director = mScene->GetCameraDirector())
                    director->SnapView(start.mHeading + PI, -start.mPitch);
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
            // Only active actors in the player role take a formation slot, so an empty or inactive
            // index leaves no gap: with players 0 and 2 present, player 2 gets the next free slot.
            if (player == nullptr || player->mRole != ROLE_PLAYER || player->IsInactive()) continue;
            const int32_t slot = formation->GetFirstFreeSlot();
            // A player the formation has no room for, or does not accept, stays where it stands.
            if (slot < 0 || !formation->AddActor(player, slot)) continue;
            formation->PlaceActor(player);
        }
    }
    // A null marker alone does not say whether there is a start. With an override the camera is
    // reset; with neither marker nor override it is left as it is.
    const bool overrideUsed = marker == nullptr && !IsZero(mStartPositionOverride);
    if (marker != nullptr || overrideUsed) AimStartCamera(marker, start);
    if (marker != nullptr) {
        dbLog("[MISSION] Players placed at the start marker %s (%.2f, %.2f, %.2f)\n", marker->GetName(),
              start.mPosition.x, start.mPosition.y, start.mPosition.z);
    }
    // Cleared only here because GetPlayerStartPosition and the overrideUsed test above both read
    // it.
    mStartPositionOverride = COORD3(0.0f, 0.0f, 0.0f);
    mDirty = true;
}

// Puts one actor at the marker's first position set, moved by the offset. The camera follows only
// if the actor is the local player. A fixed camera on the marker is not moved by the offset; only
// the actor is.
void PlaceCameraForMission(cMissionManager& missions, const cSpawnPoint& object, cGameActor& actor,
                           const COORD3& offset) {
    cMissionManager::tStartPlacement start;
    start.mPosition = object.mLocation[0] + offset;
    start.mHeading = object.mRotation[0] * START_DEGREES_TO_RADIANS;
    start.mPitch = object.mCameraPitch[0] * START_DEGREES_TO_RADIANS;
    actor.SetPosition(start.mPosition);
    actor.SetHeading(start.mHeading);
    const cScene* scene = missions.GetScene();
    if (scene != nullptr && actor.IsPlayer() && actor.GetPlayerIndex() == scene->GetLocalUserPlayer())
        missions.AimStartCamera(&object, start);
}

namespace {
constexpr int32_t OPERATION_LEVEL_CHANGE = 0;
}  // namespace

// Does not change the level itself: it broadcasts a negotiation that carries the wanted level and
// spawn point, so the caller must not expect the new level on return. Without a broadcast manager
// the request is dropped silently.
void cMissionManager::RequestLevelChange(int32_t player, int32_t level, const char* spawnPoint) {
    cAIManager* ai = mScene != nullptr ? mScene->GetAIManager() : nullptr;
    cBroadcastManager* broadcasts = ai != nullptr ? ai->GetBroadcastManager() : nullptr;
    if (broadcasts == nullptr) return;
    tLevelSwitchInfo request;
    request.mLevel = level;
    // The request keeps the spawn point cut to its field and terminated.
    request.mSpawnPoint = spawnPoint != nullptr ? spawnPoint : "";
    cNegotiateOperationBroadcastEvent negotiate;
    negotiate.SetRequest(player, OPERATION_LEVEL_CHANGE, &request, false);
    broadcasts->Broadcast(negotiate, __FILE__, __LINE__);
}

// Runs while the old level is still there, and lets go of what belongs to it. The area lists point
// into the old level's layout, so they must be emptied before it goes; OnLevelReady fills them
// again through CollectAreaObjects.
void cMissionManager::OnLevelAboutToChange() {
    if (cZombieManager* zombies = mScene != nullptr ? mScene->GetZombieManager() : nullptr) zombies->ResetLevelState();
    cAIManager* ai = mScene != nullptr ? mScene->GetAIManager() : nullptr;
    cGameActor* local = mScene != nullptr ? mScene->GetPlayer(mScene->GetLocalUserPlayer()) : nullptr;
    // Kept in a local because putting the call away comes before the log line that reports it.
    const bool ringing = local != nullptr && IsRadioCallRinging();
    // The ringing call is put away (off) before the level goes.
    if (ringing && ai != nullptr) ai->OnCinematicStartingAlt(false, local);
    if (cAVManager* av = ai != nullptr ? ai->GetAVManager() : nullptr) av->PostEvent(AV_EVENT_LEVEL_CHANGE);
    if (cBroadcastManager* broadcasts = ai != nullptr ? ai->GetBroadcastManager() : nullptr)
        broadcasts->ResetFallbackSpawnPosition();
    dbLog("[MISSION] Level about to change: zombie level state reset, radio %s, AV event %d\n",
          ringing ? "put away" : "quiet", AV_EVENT_LEVEL_CHANGE);
    // With the ids at 0, the first area or region entered in the new level is announced even if
    // its text id equals the last one of the old level.
    mCurrentAreaId = 0;
    mCurrentRegionId = 0;
    mAreaPolygonCount = 0;
    mAreaRegionCount = 0;
    for (const cPolygon*& polygon : mAreaPolygons) polygon = nullptr;
    for (const cPolygon*& region : mAreaRegions) region = nullptr;
    mAreaScanIndex = 0;
}

// Sorts the layout's polygons into two lists: one with mText is an area, one with only
// mLevelRegionText is a region, and one with neither is left out. A polygon that has both counts
// as an area alone.
void cMissionManager::CollectAreaObjects() {
    mAreaPolygonCount = 0;
    mAreaRegionCount = 0;
    const cLayoutObjectManager* layout = mScene != nullptr ? mScene->GetLayoutObjectManager() : nullptr;
    if (layout == nullptr) return;
    // The small polygons first, then the large ones.
    const uint32_t kinds[2] = {cPolygonSmall::TYPE, cPolygonLarge::TYPE};
    // The order matters in two ways. Lists are searched from the front, so a small region wins
    // over a large one that overlaps it, and when a list is full it is the polygons found last
    // that are left out.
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

// A cheap sphere test around the polygon's centre comes before the outline test. The sphere counts
// height as well: with a radius of 10, a point 12 above the centre is outside whatever the outline
// says. A point exactly on the sphere is outside too.
bool cMissionManager::AreaContains(const cPolygon& polygon, const COORD3& point) {
    const COORD3 centre = polygon.GetCenter();
    const float dx = point.x - centre.x, dy = point.y - centre.y, dz = point.z - centre.z;
    const float radius = polygon.GetRadius();
    if (dx * dx + dy * dy + dz * dz >= radius * radius) return false;
    return polygon.ContainsPoint(point, AREA_HEIGHT_TOLERANCE);
}

// Keeps a running count and the last entry, so a reader can notice a new one by the changed count.
// UpdateAreaTracking passes kind 1 for an area and 0 for a region.
void cMissionManager::RaiseAreaEntered(int32_t id, int32_t kind) {
    ++mAreaNotifications;
    mLastAreaId = id;
    mLastAreaKind = kind;
    dbLog("[MISSION] Area entered %d (%d)\n", id, kind);
}

// Tests one area polygon per call and all regions when that area does not hold the player. The
// scan index rests on a polygon while the player is inside it and moves on otherwise. With three
// areas and the player in the third, two calls step past the first two and the third call
// announces it.
void cMissionManager::UpdateAreaTracking() {
    if (IsSafeHouseLevelKind(GetCurrentLevelId())) return;
    cGameActor* player = mScene != nullptr ? mScene->GetPlayer(mScene->GetLocalUserPlayer()) : nullptr;
    if (player == nullptr) return;
    const COORD3 at = player->GetPosition();
    if (mAreaScanIndex < 0 || mAreaScanIndex >= MAX_AREA_POLYGONS) {
        // The sweep over the 64 places ends: this frame finds nothing.
        mAreaScanIndex = 0;
    } else if (mAreaScanIndex < mAreaPolygonCount && mAreaPolygons[mAreaScanIndex] != nullptr &&
               AreaContains(*mAreaPolygons[mAreaScanIndex], at)) {
        const int32_t id = mAreaPolygons[mAreaScanIndex]->mText;
        // The index stays on this polygon, so without this comparison the area would be announced
        // again on each call.
        if (id != mCurrentAreaId) {
            mCurrentAreaId = id;
            RaiseAreaEntered(id, 1);
        }
        return;
    } else {
        ++mAreaScanIndex;
    }
    // No area was found in this call, so the current one is forgotten and entering it again later
    // is announced anew. The region id is left alone while the player is in an area, because that
    // path returns before the regions are looked at.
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
    // On foot, leaving the regions forgets the last one. In a vehicle it is kept, so driving out
    // of a region and back into it announces nothing.
    if (player->GetController().GetVehicle() == nullptr) mCurrentRegionId = 0;
}

// Scales the start time linearly so that four days of seconds give level 35, rounding down. Two
// days are 172800 seconds: 172800 * 35 / 345600 is 17.5, which gives 17.
int32_t cMissionManager::JumpTargetLevel(int32_t startTime) {
    // In 64 bits: a StartTime above 61 million seconds overflows the product in 32.
    return static_cast<int32_t>(static_cast<int64_t>(startTime) * 35 / (4 * 86400));
}

namespace {
constexpr int32_t TRIGGER_SUCCEEDED = 3;
constexpr int32_t TRIGGER_FAILED = 4;
}  // namespace

// Only broadcasts the result and sets no state here, so code that follows cannot count on mState
// having changed. A null mission sends nothing, which lets callers pass an optional link
// unchecked.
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

// Sends success to the mission, then follows its prerequisite and its children, each of which does
// the same. A mission that is already finished ends the walk at that point, so what hangs on it is
// not visited through it.
void cMissionManager::CompleteMissionTreeAt(cMission* mission, bool* sent) {
    if (mission == nullptr || mission->mState == MISSION_STATE_SUCCEEDED || mission->mState == MISSION_STATE_FAILED)
        return;
    int32_t index = -1;
    for (int32_t i = 0; i < mMissionCount && index < 0; ++i)
        if (mMissions[i] == mission) index = i;
    if (index < 0 || sent[index]) return;
    // Marked before the links are followed, since they can lead in a circle: if B is a child of A
    // and has A as its prerequisite, the walk goes A, B, then meets A again and stops.
    sent[index] = true;
    const int32_t player = mScene != nullptr ? mScene->GetLocalUserPlayer() : 0;
    SendSilentResult(mission, TRIGGER_SUCCEEDED, player);
    // Without a definition there are no links to follow, but the mission's own result has been
    // sent.
    if (mission->mDefinition == nullptr) return;
    CompleteMissionTreeAt(mission->mDefinition->mPrerequisiteMission, sent);
    for (int32_t i = 0; i < mMissionCount; ++i) {
        cMission* child = mMissions[i];
        if (child->mDefinition != nullptr && child->mDefinition->mParentMission == mission)
            CompleteMissionTreeAt(child, sent);
    }
}

// Brings the game to the state the named mission expects: the clock at its start time, a player
// level to match, and the missions before it finished. An unknown name, or a mission without a
// definition, changes nothing.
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
        // The comparison includes the target, so the player ends one level above it: a target of
        // 17 gives level 18, and a target of 0 raises only a player at level 0. Level 50 is the
        // ceiling.
        while (tracker->mLevel <= target && tracker->mLevel < 50) {
            const int32_t before = tracker->mLevel;
            tracker->LevelUp(true);
            // Ends the loop when LevelUp no longer raises the level, which would otherwise keep it
            // running forever.
            if (tracker->mLevel == before) break;
        }
        playerLevel = tracker->mLevel;
    }
    const int32_t player = mScene != nullptr ? mScene->GetLocalUserPlayer() : 0;
    // The missions before it need settling only if this one has not begun; one that is active or
    // finished keeps the others as they are.
    if (mission->mState == MISSION_STATE_INACTIVE) {
        CompleteMissionTree(definition.mPrerequisiteMission);
        if (definition.mFailPrerequisiteMission != nullptr)
            SendSilentResult(definition.mFailPrerequisiteMission, TRIGGER_FAILED, player);
        for (int32_t i = 0; i < mMissionCount; ++i) {
            cMission* other = mMissions[i];
            const cMissionDefinition* earlier = other->mDefinition;
            if (other == mission || earlier == nullptr) continue;
            const int32_t type = other->mKind;
            // Only these kinds are finished on the way, and below they must also start strictly
            // earlier and share the current module. A mission with the same start time as the
            // target is left alone.
            const bool storyType = (type >= 1 && type <= 5) || type == 8 || type == 9 || type == 14 || type == 15;
            if (!storyType || earlier->mStartTime >= definition.mStartTime || earlier->mModule != mCurrentModule)
                continue;
            const bool finished = other->mState == MISSION_STATE_SUCCEEDED || other->mState == MISSION_STATE_FAILED;
            // A mission that already ended keeps its result, so a failed one is not turned into a
            // success. Its level flags are applied further down all the same.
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
    // The name is copied out because the setting is emptied before the jump; that way one request
    // causes one jump, even when the mission is not found.
    char name[sizeof(gConfig.DefaultMission)];
    SafeStrCopy(name, gConfig.DefaultMission, sizeof(name));
    gConfig.DefaultMission[0] = '\0';
    JumpToMission(name);
}

// The id is the mission's index in the record table, or -1 when there is no current story mission
// or the table does not hold it.
int32_t GetCurrentMissionId(const cMissionManager& missions) {
    const cMission* current = missions.GetCurrentStoryMission();
    for (int32_t i = 0; current != nullptr && i < missions.GetMissionRecordCount(); ++i)
        if (missions.GetMissionRecord(i) == current) return i;
    return -1;
}

// A game without this mission counts as one where the tutorial is not active.
bool IsFirstTutorialActive(cMissionManager& missions) {
    const cMission* tutorial = missions.FindMission("Tutorial1");
    return tutorial != nullptr && tutorial->mActive;
}

// Writes the states directly instead of broadcasting results, so they hold as soon as this
// returns; OnCinematicEnd asks for the level right after it. A mission that is not found is passed
// over.
void cMissionManager::SkipTutorials() {
    const char* succeeded[] = {"Tutorial1", "Tutorial2_Mirel"};
    for (const char* name : succeeded)
        if (cMission* mission = FindMission(name)) mission->mState = MISSION_STATE_SUCCEEDED;
    if (cMission* mission = FindMission("Tutorial2_FailState")) mission->mState = MISSION_STATE_FAILED;
    mDirty = true;
}

// Answers no while a pending action still has an item or NPC to spawn, while an NPC waits for its
// character registration, or while mMissionObjectsBusy is not zero. A missing actor or character
// manager skips the NPC test and does not hold the level back.
bool cMissionManager::IsLevelReadyForMissions() const {
    for (int32_t i = 0; i < MAX_PENDING_ACTIONS; ++i) {
        const cMissionAction* action = mPendingActions[i];
        if (action == nullptr) continue;
        const uint32_t type = action->GetType();
        if (type == HashName("cMissionSpawnItem") || type == HashName("cMissionSpawnNPC")) return false;
    }
    const cActorManager* actors = mScene != nullptr ? mScene->GetActorManager() : nullptr;
    const cCharacterManager* characters = cAssetManager::GetCharacterManager();
    for (int32_t i = 0; actors != nullptr && characters != nullptr && i < NUM_ACTORS; ++i) {
        const cGameActor* actor = actors->GetActor(i);
        if (actor != nullptr && actor->IsNPC() && IsCharacterBeingSetUp(*characters, actor)) return false;
    }
    return mMissionObjectsBusy == 0;
}

bool cMissionManager::IsCharacterBeingSetUp(const cCharacterManager& characters, const cGameActor* actor) {
    // The actor is set up once its deferred registration has finished.
    const int32_t first = characters.GetFirstDeferredRegistration();
    for (int32_t n = 0; n < characters.GetNumDeferredRegistrations(); ++n) {
        // Entries are numbered on from the first one still deferred, not from 0, so the offset
        // must be added: with first 7 and two entries, 7 and 8 are read.
        const tDeferredRegistration& entry = characters.GetDeferredRegistration(first + n);
        if (entry.mActor == actor && entry.mMode == tDeferredRegistration::MODE_FINISH) return true;
    }
    return false;
}

// ---- The level ready ----

void cMissionManager::OnLevelReady() {
    mBikeValue = nullptr;
    // Notes where the players stand now as their spawn positions, so they must have been placed
    // before this runs.
    for (int32_t i = 0; i < NUM_START_SLOTS; ++i)
        if (cGameActor* player = mScene != nullptr ? mScene->GetPlayer(i) : nullptr)
            player->mSpawnPosition = player->GetPosition();
    // The watched props stay only across a co-op join's level start.
    if (mKeepWatchedProps != 0)
        mKeepWatchedProps = 0;
    else
        for (tPropHandle& watched : mWatchedProps) watched = tPropHandle();
    mRadioAllowed = 1;
    // Worked out afresh from the active list at each level start, so the flag drops again once the
    // mission is no longer active.
    mCase64Active = false;
    const uint32_t case64 = HashName("Case6-4");
    for (int32_t i = 0; i < mActiveList.mCount; ++i) {
        cMission* mission = mActiveList.mEntries[i];
        mission->OnLevelReady();
        if (mission->GetNameHash() == case64) mCase64Active = true;
    }
    // The player AI keeps no flag the last case's safe-house start would clear: it is only noted.
    if (mCase64Active && IsSafeHouseLevelKind(GetCurrentLevelId())) dbLog("[MISSION] Case6-4 runs in the safe house\n");
    MakeCoopBike();
    cZombieManager* zombies = mScene != nullptr ? mScene->GetZombieManager() : nullptr;
    cGameActor* local = mScene != nullptr ? mScene->GetPlayer(mScene->GetLocalUserPlayer()) : nullptr;
    // Only the host or an offline game removes zombies here; a joined machine leaves its own
    // alone.
    const bool clears = zombies != nullptr && local != nullptr && IsHostOrOffline();
    if (clears) zombies->DestroyZombiesInRadius(local->GetPosition(), LEVEL_START_ZOMBIE_CLEAR_RADIUS, false);
    CollectAreaObjects();
    // Both radio times start from the same moment, so pauses are measured from this level's start
    // and not from the previous level.
    const float now = mScene != nullptr ? mScene->GetElapsedSeconds() : 0.0f;
    mRadioPauseTime = mLastRadioActivity = now;
    mGuideArrow->RequestRecalculate();
    dbLog("[MISSION] Level ready: radio allowed, %s, guide arrow recalculates\n",
          clears ? "zombies within 5 of the player removed" : "no zombie clear");
}

// Makes the bike for player 1 and asks for that player to be seated on it. Null means that no bike
// is wanted or that one could not be made; neither leaves a prop behind.
cDynamicProp* cMissionManager::MakeCoopBike() {
    cAIManager* ai = mScene != nullptr ? mScene->GetAIManager() : nullptr;
    const cBattleManager* battles = ai != nullptr ? ai->GetBattleManager() : nullptr;
    cEnvironmentManager* environment = ai != nullptr ? ai->GetEnvironmentManager() : nullptr;
    cGameActor* rider = mScene != nullptr ? mScene->GetPlayer(1) : nullptr;
    const bool running = battles != nullptr && battles->IsBattleRunning(COOP_BIKE_BATTLE);
    const bool rides = rider != nullptr && rider->GetStatusInfo().GetVehicle() != nullptr;
    // The bike is known by its name alone, so a prop already carrying that name is what tells
    // WantsCoopBike that one exists.
    const bool exists = environment != nullptr && environment->FindPropByNameString(COOP_BIKE_NAME) != nullptr;
    if (environment == nullptr || !WantsCoopBike(running, IsHostOrOffline(), rider != nullptr, rides, exists))
        return nullptr;
    cItemManager* items = cItemManager::Instance();
    const cBaseItem* item =
        items != nullptr ? static_cast<const cBaseItem*>(items->FindByHash(HashName(COOP_BIKE_ITEM), nullptr)) : nullptr;
    if (item == nullptr) return nullptr;
    tDynamicPropParams params;
    // The rider is read without a test from here on; this rests on WantsCoopBike refusing when it
    // is told there is no rider.
    params.mPosition = rider->GetPosition();
    params.mPosition.y += 1.0f;
    params.mItem = item;
    params.mName = COOP_BIKE_NAME;
    cDynamicProp* bike = environment->CreateDynamicProp(params);
    if (bike == nullptr) return nullptr;
    cVehicle* vehicle = bike->GetExtension() != nullptr ? bike->GetExtension()->AsVehicle() : nullptr;
    // A prop that did not become a vehicle is removed again. Left in place, it would carry the
    // bike's name and count as an existing bike at the next level start.
    if (vehicle == nullptr) {
        environment->DestroyPropByPointer(bike);
        return nullptr;
    }
    // Seating goes out as a broadcast and is not done here. If no seat is free the bike still
    // stays and is returned.
    if (vehicle->HasFreeSeat())
        if (cBroadcastManager* broadcasts = ai->GetBroadcastManager()) {
            cPlayerAttachmentToVehicleBroadcastEvent mount;
            mount.mActor = rider;
            mount.mProp = bike;
            broadcasts->Broadcast(mount, __FILE__, __LINE__);
        }
    dbLog("[MISSION] The co-op bike %s is made for player 1\n", COOP_BIKE_NAME);
    return bike;
}

// ---- The end of a cinematic ----

void cMissionManager::OnCinematicEnd(const cCinematic* cinematic) {
    if (cinematic == nullptr) return;
    // The mission camera is the missions' camera actions', which keep none yet: nothing to reset.
    const cPlayerDataTracker* tracker = cGameData::Instance() != nullptr ? cGameData::Instance()->GetTracker() : nullptr;
    const cCinematicManager* cinematics = mScene != nullptr ? mScene->GetCinematicManager() : nullptr;
    // Without a cinematic manager the cinematic counts as played to its end.
    const float played = cinematics != nullptr ? cinematics->GetPlayedFraction() : 1.0f;
    if (SkipsTutorials(tracker != nullptr && tracker->HasSpecialSkill(), cinematic->GetPlayedName(), played)) {
        SkipTutorials();
        // Asks for the level the player is already in, starting at "Start". The return below comes
        // before the holds are released, so the held action's children do not run on this path.
        RequestLevelChange(mScene != nullptr ? mScene->GetLocalUserPlayer() : 0, GetCurrentLevelId(), "Start");
        dbLog("[MISSION] %s skipped at %.2f: the tutorials are skipped\n", cinematic->GetPlayedName(), played);
        return;
    }
    if (cMissionAction* held = mHeldScriptedAction) {
        const int32_t player = mHeldPlayer;
        held->ExecuteChildren(mScene, FindOwningMission(held), player, nullptr);
        // The children may have set a new hold: that one stays.
        if (mHeldScriptedAction == held) {
            mHeldScriptedAction = nullptr;
            mHeldPlayer = 4;
        }
    }
    // The action is only marked done; its children are not run from here, unlike those of the
    // scripted action above.
    if (mHeldCinematicAction != nullptr) {
        mHeldCinematicAction->mDone = true;
        mHeldCinematicAction = nullptr;
    }
    cAIManager* ai = mScene != nullptr ? mScene->GetAIManager() : nullptr;
    if (cTimeManager* clock = ai != nullptr ? ai->GetTimeManager() : nullptr) clock->mPaused = false;
    mSpareByte = 0;
    dbLog("[MISSION] Cinematic %s ended: the missions' holds are released\n", cinematic->GetPlayedName());
}

// ---- The medicine pickup ----

void cMissionManager::OnPlayerTookObject(cGameActor* actor, cProp* object) {
    // Acts only on a player taking a dynamic prop whose item is a key item. The item's id is
    // recorded as a skill at once, but the prop itself is merely noted and lives until
    // FinishPendingPickup, so code that still handles it after this call finds it intact.
    if (actor == nullptr || object == nullptr || !actor->IsPlayer()) return;
    cDynamicProp* prop = static_cast<cDynamicProp*>(object->AsDynamicProp());
    const cKeyItem* key = prop != nullptr && prop->mItemDef != nullptr ? prop->mItemDef->As<cKeyItem>() : nullptr;
    if (key == nullptr) return;
    const int32_t id = key->mKeyItemID;
    if (cPlayerDataTracker* tracker = cGameData::Instance() != nullptr ? cGameData::Instance()->GetTracker() : nullptr)
        tracker->AddSkill(id, false);
    if (id == MEDICINE_ITEM) {
        cAudioEvent find("VardoFindQuellix");
        find.SetHash("ContextInstance", HashName(cAudioManager::GetActorAudioRole(actor)));
        find.SetBool("IsRemote", actor->IsRemote());
        find.SetPosition(actor->GetPosition());
        cAudioManager::Instance().PostEvent(find, 0);
        const char* name = prop->GetName();
        // The event is the hash of the prop's own name, not of the item, so missions can tell one
        // placed medicine from another; a prop without a name sends 0.
        SendEventToMissions(name != nullptr ? HashName(name) : 0u, nullptr);
    }
    cAIManager* ai = mScene != nullptr ? mScene->GetAIManager() : nullptr;
    if (!sQuietItemPickups)
        if (cAVManager* av = ai != nullptr ? ai->GetAVManager() : nullptr)
            av->PostEventWithData(0, actor, id, AV_EVENT_ITEM_TAKEN);
    // Held as a handle because the prop may disappear before the pickup is finished; Get then
    // tells so, where a plain pointer could not.
    mPendingPickupProp = tPropHandle::Of(prop);
    mPendingPickupActor = actor;
    mPendingPickupDue = true;
    dbLog("[MISSION] Player took item %d: it is used up at the next store update\n", id);
}

void cMissionManager::FinishPendingPickup() {
    if (!mPendingPickupDue) return;
    mPendingPickupDue = false;
    // The noted pickup is moved into locals and cleared before anything is called, so it is
    // finished once and a pickup noted during those calls is not wiped.
    cDynamicProp* prop = mPendingPickupProp.Get();
    cGameActor* actor = mPendingPickupActor;
    mPendingPickupProp.Clear();
    mPendingPickupActor = nullptr;
    cAIManager* ai = mScene != nullptr ? mScene->GetAIManager() : nullptr;
    // A prop gone meanwhile has nothing left to use up.
    if (ai == nullptr || prop == nullptr) return;
    // The release is announced while the prop still exists; the held item is refreshed last, when
    // the prop has been handed over for destruction.
    ai->NotifyPropReleased(actor, prop, 0);
    if (cEnvironmentManager* environment = ai->GetEnvironmentManager()) environment->DestroyPropByPointer(prop);
    if (cInventoryManager* inventory = ai->GetInventoryManager()) inventory->RefreshHeldItem(actor);
}

// ---- The shockwave ----

void cMissionManager::StartShockwave(float x, float y, float z, float rate) {
    // There is one wave at a time: a new call replaces the centre and rate of a wave still
    // running. A rate of 0 is the idle state, so passing 0 starts nothing.
    mShockwaveCentre = COORD3(x, y, z);
    mShockwaveRate = rate;
    // Every wave grows from its centre; an earlier wave's time would start it at full size.
    mShockwaveElapsed = 0.0f;
}

void cMissionManager::UpdateShockwave(float frameTime) {
    if (mShockwaveRate == 0.0f) return;
    mShockwaveElapsed += frameTime;
    // The wave is a growing ball: at a rate of 8, half a second gives a radius of 4.
    const float radius = mShockwaveElapsed * mShockwaveRate;
    cZombieManager* zombies = mScene != nullptr ? mScene->GetZombieManager() : nullptr;
    cAIManager* ai = mScene != nullptr ? mScene->GetAIManager() : nullptr;
    const cActorManager* actors = mScene != nullptr ? mScene->GetActorManager() : nullptr;
    // May be null when no such NPC is present; the hits are dealt all the same, without an
    // attacker.
    cGameActor* attacker = actors != nullptr ? actors->FindNPCByName(SHOCKWAVE_ATTACKER, false) : nullptr;
    const int32_t count = zombies != nullptr && ai != nullptr ? zombies->GetZombieCapacity() : 0;
    for (int32_t i = 0; i < count; ++i) {
        cZombieInfo* zombie = zombies->GetZombieInfo(i);
        // Written as "not above zero" so that a health that is not a number is skipped along with
        // the dead.
        if (zombie == nullptr || !zombie->IsInUse() || !(zombie->mHealth > 0.0f)) continue;
        // Everything inside the ball is struck, not just what its edge passes, so a surviving
        // zombie is hit again on each update. mShockwaveHits therefore counts hits and not
        // zombies.
        if ((zombie->GetPosition() - mShockwaveCentre).Length() >= radius) continue;
        if (ShockwaveTakesLimb(zombie->GetZombieIndex(), sShockwaveLimbDivisor)) zombie->RemoveLimb(0, true);
        tHitInfo hit;
        hit.mAttacker = attacker;
        hit.mVictimZombie = zombie;
        hit.mAttackType = SHOCKWAVE_HIT_TYPE;
        hit.mDamage = SHOCKWAVE_DAMAGE;
        hit.mRerodiHitDistance = SHOCKWAVE_HIT_VALUE;
        hit.mRerodiHitAirTime = SHOCKWAVE_HIT_VALUE;
        hit.mCausesReaction = true;
        hit.mForceDamage = true;
        ai->ProcessHit(hit);
        ++mShockwaveHits;
    }
    // Tested after the hits, so the update that passes the time limit still strikes with its full
    // radius before the wave goes idle.
    if (mShockwaveElapsed > SHOCKWAVE_SECONDS) mShockwaveRate = 0.0f;
}
