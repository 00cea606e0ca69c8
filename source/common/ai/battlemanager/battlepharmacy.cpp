/*
 * Keeps four shop doors under command and turns the level's marked zones into two pairs of
 * volumes. RegisterBosses reads the zone nodes into mVolumePairs, InitBattleState empties the
 * pairs again, and UpdateBattle sends the door commands. The debug display rebuilds its volumes
 * from the nodes, so it does not depend on the stored pairs.
 */
#include "source/common/ai/battlemanager/battlepharmacy.h"

#include "library/systemlib/common/debug.h"
#include "source/common/ai/battlemanager/battleutil.h"
#include "source/common/ai/environmentmanager/door.h"
#include "source/common/ai/environmentmanager/dynamicprop.h"
#include "source/common/assets/gameactors/gameactor.h"
#include "source/common/assets/levelobjects.h"
#include "source/common/assets/worldobjects.h"
#include "source/common/core/scene.h"

const char* const cBattlePharmacy::DOOR_NAMES[NUM_DOORS] = {"RoysMart", "RoysMart1", "RoysMart2", "RoysMart3"};
// The three door tables share one row index: row 0 is sent 7 and counts as open in state 4, row 1
// is sent 6 and counts as open in state 3.
const int32_t cBattlePharmacy::DOOR_COMMANDS[NUM_DOORS] = {7, 6, 6, 7};
const int32_t cBattlePharmacy::DOOR_OPEN_STATES[NUM_DOORS] = {4, 3, 3, 4};

cBattlePharmacy::cBattlePharmacy(const tBattleRecord& record) : cWorldEnemyBattle(record) {}

bool cBattlePharmacy::IsLeftAlone(const cDoor& door, int32_t row) {
    // The state is tested first, so a broken or forced door outside its row's open state still
    // gets its commands. Row 1 must be in state 3; state 4 does not do for it.
    if (row < 0 || row >= NUM_DOORS || door.GetState() != DOOR_OPEN_STATES[row]) return false;
    const cDynamicProp* prop = door.GetOwner();
    if (prop == nullptr) return false;
    const bool broken = prop->mTransform != nullptr && (prop->mTransform->mFlag & PROP_FLAG_BROKEN) != 0;
    return broken || (prop->mSpawnBits & PROP_SPAWN_FORCED) != 0;
}

tBattleVolume cBattlePharmacy::VolumeOfZone(const cMarkedZone& zone) {
    tBattleVolume volume;
    volume.mUsed = true;
    const COORD3& first = zone.mPoints[0];
    // A circle takes the first point as its centre. The corners are copied whatever the shape, and
    // mIsCircle tells the two apart.
    volume.mIsCircle = zone.IsCircle();
    volume.mCentreX = first.x;
    volume.mCentreZ = first.z;
    volume.mRadius = zone.mCircleRadius;
    for (int32_t i = 0; i < tBattleVolume::NUM_CORNERS; ++i) {
        volume.mCorners[2 * i] = zone.mPoints[i].x;
        volume.mCorners[2 * i + 1] = zone.mPoints[i].z;
    }
    // A height of 0 gives no band. A first point at y 2 with a height of 3 gives a band from 2 to
    // 5.
    volume.mHasHeight = zone.mHeight > 0.0f;
    volume.mBottom = first.y;
    volume.mTop = first.y + zone.mHeight;
    return volume;
}

void cBattlePharmacy::LogVolume(int32_t pair, int32_t slot, const tBattleVolume& volume) const {
    if (!volume.mUsed) return;
    auto d = [](float value) { return static_cast<double>(value); };
    if (volume.mIsCircle) {
        dbLog("[BATTLE] Battle %d volume pair %d zone %d: circle at (%.2f, %.2f) radius %.2f, height %.2f..%.2f\n",
              mIndex, pair, slot, d(volume.mCentreX), d(volume.mCentreZ), d(volume.mRadius), d(volume.mBottom),
              d(volume.mTop));
        return;
    }
    const float* c = volume.mCorners;
    dbLog(
        "[BATTLE] Battle %d volume pair %d zone %d: corners (%.2f, %.2f) (%.2f, %.2f) (%.2f, %.2f) (%.2f, %.2f), "
        "height %.2f..%.2f\n",
        mIndex, pair, slot, d(c[0]), d(c[1]), d(c[2]), d(c[3]), d(c[4]), d(c[5]), d(c[6]), d(c[7]), d(volume.mBottom),
        d(volume.mTop));
}

void cBattlePharmacy::InitBattleState() {
    for (tBattleVolumePair& pair : mVolumePairs) pair = tBattleVolumePair();
}

void cBattlePharmacy::RegisterBosses() {
    for (int32_t type = 0; type < 2; ++type) {
        tBattleVolumePair& pair = mVolumePairs[type];
        // A pair whose first volume is filled is left as it is, so a repeated call searches again
        // just for the pairs still without one.
        if (pair.mVolumes[0].mUsed) continue;
        cLevelMarkedZone* zones[ZONES_PER_PAIR] = {};
        const int32_t found = FindZonesOfType(ZONE_KIND, type, zones, ZONES_PER_PAIR);
        for (int32_t i = 0; i < found; ++i)
            if (zones[i] != nullptr && zones[i]->mObject != nullptr)
                pair.mVolumes[i] = VolumeOfZone(*zones[i]->mObject);
        if (found <= 0) continue;
        dbLog("[BATTLE] Battle %d volume pair %d: %d zones\n", mIndex, type, found);
        for (int32_t i = 0; i < found; ++i) LogVolume(type, i, pair.mVolumes[i]);
    }
}

int32_t cBattlePharmacy::DrawZones(const COORD3& point, cZoneDebugDrawer& drawer) const {
    int32_t drawn = 0;
    for (int32_t type = 0; type < 2; ++type) {
        cLevelMarkedZone* zones[ZONES_PER_PAIR] = {};
        const int32_t found = FindZonesOfType(ZONE_KIND, type, zones, ZONES_PER_PAIR);
        for (int32_t i = 0; i < found; ++i) {
            if (zones[i] == nullptr || zones[i]->mObject == nullptr) continue;
            const bool inside = VolumeOfZone(*zones[i]->mObject).Contains(point);
            zones[i]->mObject->DebugDraw(inside ? ZONE_INSIDE_COLOUR : ZONE_OUTSIDE_COLOUR, drawer);
            ++drawn;
        }
    }
    return drawn;
}

void cBattlePharmacy::PostUpdateBattle(float) {
    // The node searches and the drawing cost nothing while the display is off.
    if (!gBattleDebug.mBossNodes) return;
    const cScene* scene = GetScene();
    const cGameActor* player = scene != nullptr ? scene->GetPlayer(scene->GetLocalUserPlayer()) : nullptr;
    if (player == nullptr) return;
    cDebugRenderZoneDrawer drawer;
    DrawZones(player->GetPosition(), drawer);
}

void cBattlePharmacy::UpdateBattle(float) {
    // The looters' mode stays 0 and the battle claims none of them: nothing sets either while it runs.
    for (int32_t i = 0; i < NUM_DOORS; ++i) {
        cDoor* door = FindBattleDoor(GetScene(), DOOR_NAMES[i]);
        if (door == nullptr || IsLeftAlone(*door, i)) continue;
        // The row's command goes first and the open-flag command second; both are sent again on
        // the next frame unless IsLeftAlone holds by then.
        door->SetState(DOOR_COMMANDS[i]);
        door->SetState(cDoor::COMMAND_SET_OPEN_FLAG);
    }
}
