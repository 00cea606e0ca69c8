// The boss's walk along one of its battle's patrol paths, point by point: forwards, backwards, or round
// a loop, with the shared searches for the nearest point and the path's corridor. Also the distance of
// a point from a line and the farthest of a set of boss nodes within a band.
#pragma once

#include <cstdint>

#include "library/systemlib/common/math.h"
#include "source/common/assets/levelobjects.h"
#include "source/common/assets/worldobjects.h"

class cBattleAssetManager;
class cZoneDebugDrawer;

// The path is held as its index in the battle's list of spawned patrol paths and looked up at each
// use, so a battle unloaded under the record leaves it with no path.
struct tPatrolPathRecord {
    static constexpr int32_t FORWARD = 1;
    static constexpr int32_t BACKWARD = 2;

    // Takes the path of that index in the battle's list when the record holds none and the path has
    // points: the point count. A held record changes nothing (0); an index naming no path or an empty
    // one is refused (0).
    int32_t Bind(const cBattleAssetManager* battle, int32_t index);
    // The same for a path of the battle's list (as its searches give them); a path not in it is refused.
    int32_t Bind(const cBattleAssetManager* battle, const cLevelPatrolPath* path);
    // The held path, null when none or when the battle's list no longer has it.
    const cPatrolPath* GetPath() const;
    // "NumPoints" as the level gave it, bounded to the 24 points a path holds; 0 without a path.
    int32_t GetPointCount() const;
    bool UsesActivatePoint() const;
    COORD3 GetReferencePoint() const;
    COORD3 GetPoint(int32_t index) const;
    // The current point becomes the point nearest horizontally (the lower index on ties; -1 for a path
    // without points); the point count.
    int32_t FindNearestPoint(const COORD3& point);
    // One step forward; reversed set when the step had to turn back at the end.
    int32_t NextIndex(bool* reversed) const;
    int32_t PreviousIndex() const;
    int32_t PreviousIndexReversing(bool* reversed) const;
    // One step in the record's direction, flipping the direction when the step turned back.
    bool Advance();
    // The direction whose next step goes on best the way from the point to the current path point.
    int32_t ChooseDirection(const COORD3& point) const;
    // Within the path's corridor ("Radius") of a segment whose start does not lie ahead of the point.
    bool IsNearPath(const COORD3& point) const;
    // Lines between the points (and the loop's closing line) in a colour of the highlight and the
    // path's type; with reference lines, lines to the activate point when the path uses one; the
    // path's name at the centroid.
    void DebugDraw(bool referenceLines, bool highlighted, cZoneDebugDrawer& drawer) const;

    const cBattleAssetManager* mBattle = nullptr;
    int32_t mPathIndex = -1;
    int32_t mCurrentPoint = 0;
    int32_t mDirection = 0;
    COORD3 mCentroid = BOSS_INVALID_POSITION;
};

// The distance from a to the line through b and c; the distance to b when b and c coincide.
float DistanceToLine(const COORD3& a, const COORD3& b, const COORD3& c);
// Over the non-null nodes in order: the farthest whose squared distance lies strictly inside the band;
// the earlier on ties; null for none.
const cBossNode* FindFarthestNode(const COORD3& point, const cBossNode* const* nodes, int32_t count, float minDistance,
                                  float maxDistance);
