// The boss's patrol path record and the shared line and node searches.
#include "source/common/ai/npcai/util/bosspathrecord.h"

#include <cmath>

#include "source/common/assets/levelobjectmanagers.h"
#include "source/common/assets/levelobjects.h"

namespace {

// Keeps a boss's place on one of its battle's patrol paths and steps it from point to point. Bind
// stores the battle and a list index, and GetPath resolves them again at each use, so points,
// count and cycle flag come from the live list while the centroid is a copy taken at binding.
// FindNearestPoint and Advance write the current point; ChooseDirection proposes a direction
// without storing it, and Advance moves by mDirection, flipping it at an open end. The two free
// functions at the end work without a record.
COORD3 UnitOr(const COORD3& v, const COORD3& fallback) {
    COORD3 out = v;
    return out.Normalize() > 0.0f ? out : fallback;
}

// The closest point to p on the segment from a to b.
COORD3 ClosestOnSegment(const COORD3& p, const COORD3& a, const COORD3& b) {
    const COORD3 ab = b - a;
    const float length2 = ab.LengthSquared();
    // Coincident ends would divide by zero below; the negated test also sends a NaN length here.
    if (!(length2 > 0.0f)) return a;
    float t = Dot(p - a, ab) / length2;
    // Clamping keeps the result on the segment: for a (0,0,0), b (10,0,0) and p (14,0,3), t is
    // 140/100 = 1.4, is cut to 1 and gives b.
    t = t < 0.0f ? 0.0f : (t > 1.0f ? 1.0f : t);
    return a + ab * t;
}

}  // namespace

namespace {

// Null stands for every failure: no battle, a negative index such as the unbound -1, an index past
// the list's present count, an empty slot or an entry without an object. Callers therefore test
// just the result.
const cPatrolPath* PathOfList(const cBattleAssetManager* battle, int32_t index) {
    if (battle == nullptr || index < 0) return nullptr;
    const tSpawnedList& list = battle->GetList(cBattleAssetManager::SPAWNED_PATROL_PATHS);
    if (list.mObjects == nullptr || index >= list.mCount) return nullptr;
    const auto* entry = static_cast<const cLevelPatrolPath*>(list.mObjects[index]);
    return entry != nullptr ? static_cast<const cPatrolPath*>(entry->mObject) : nullptr;
}

// The loops over mPoints rely on this bound: a level count of 30 becomes 24 and one of -1 becomes
// 0, so no index leaves the array.
int32_t BoundedCount(const cPatrolPath* path) {
    if (path == nullptr) return 0;
    const int32_t count = path->mNumPoints;
    return count < 0 ? 0 : (count > cPatrolPath::MAX_POINTS ? cPatrolPath::MAX_POINTS : count);
}

}  // namespace

int32_t tPatrolPathRecord::Bind(const cBattleAssetManager* battle, int32_t index) {
    // The test resolves the path instead of looking at mPathIndex, so a record whose path has left
    // the list can be bound again. The fields are written after both checks, so a refused call
    // leaves them as they were; the current point and the direction are not reset by a successful
    // one.
    if (GetPath() != nullptr) return 0;
    const cPatrolPath* path = PathOfList(battle, index);
    const int32_t count = BoundedCount(path);
    if (count == 0) return 0;
    mBattle = battle;
    mPathIndex = index;
    mCentroid = path->GetMeanPoint();
    return count;
}

int32_t tPatrolPathRecord::Bind(const cBattleAssetManager* battle, const cLevelPatrolPath* path) {
    if (battle == nullptr || path == nullptr) return 0;
    const tSpawnedList& list = battle->GetList(cBattleAssetManager::SPAWNED_PATROL_PATHS);
    // The entry is matched by address and its index handed to the other Bind, which applies the
    // same refusals.
    for (int32_t i = 0; list.mObjects != nullptr && i < list.mCount; ++i)
        if (list.mObjects[i] == path) return Bind(battle, i);
    return 0;
}

const cPatrolPath* tPatrolPathRecord::GetPath() const { return PathOfList(mBattle, mPathIndex); }

int32_t tPatrolPathRecord::GetPointCount() const { return BoundedCount(GetPath()); }

bool tPatrolPathRecord::UsesActivatePoint() const {
    const cPatrolPath* path = GetPath();
    return path != nullptr && path->mUseActivatePoint;
}

// The centroid is BOSS_INVALID_POSITION until a bind succeeds, and it outlasts the path: once the
// path is gone from the list, the stored value is still returned.
COORD3 tPatrolPathRecord::GetReferencePoint() const {
    return UsesActivatePoint() ? GetPath()->mActivatePoint : mCentroid;
}

COORD3 tPatrolPathRecord::GetPoint(int32_t index) const {
    const int32_t count = GetPointCount();
    if (count == 0) return BOSS_INVALID_POSITION;
    // An index out of range is pulled to the nearer end: with 5 points, -1 gives point 0 and 9
    // gives point 4.
    return GetPath()->mPoints[index < 0 ? 0 : (index >= count ? count - 1 : index)];
}

int32_t tPatrolPathRecord::FindNearestPoint(const COORD3& point) {
    const int32_t count = GetPointCount();
    mCurrentPoint = -1;
    float best = 0.0f;
    for (int32_t i = 0; i < count; ++i) {
        const COORD3& p = GetPath()->mPoints[i];
        // Height is left out, and the squares are compared without a root because the order is the
        // same.
        const float d = (p.x - point.x) * (p.x - point.x) + (p.z - point.z) * (p.z - point.z);
        // The negative index marks that no point has been taken yet, so the first one is accepted
        // although best starts at 0.
        if (mCurrentPoint < 0 || d < best) {
            best = d;
            mCurrentPoint = i;
        }
    }
    return count;
}

// Each rule turns back at most once: the turned step is taken by the other rule without turning again,
// and a path of fewer than two points stays at its first point.
int32_t tPatrolPathRecord::NextIndex(bool* reversed) const {
    const int32_t n = GetPointCount();
    if (n < 2) return 0;
    // The stored index can be -1 after a search on an empty path, or too high if the path now has
    // fewer points; it is clamped before the step.
    const int32_t i = mCurrentPoint < 0 ? 0 : (mCurrentPoint >= n ? n - 1 : mCurrentPoint);
    // On a loop of 4 points, 3 leads to 0, which is not a turn, so reversed stays untouched.
    if (GetPath()->mCycle) return ((i + 1) % n + n) % n;
    if (i + 1 < n) return i + 1;
    // The flag is written just when the step turns, so the caller must set it to false beforehand,
    // as Advance does. On an open path of 4 points, 3 leads to 2 with the flag set.
    if (reversed != nullptr) *reversed = true;
    return i - 1 >= 0 ? i - 1 : 0;
}

// Picks the same index as PreviousIndexReversing but does not report a turn, which is enough for
// ChooseDirection, where nothing moves.
int32_t tPatrolPathRecord::PreviousIndex() const {
    const int32_t n = GetPointCount();
    if (n < 2) return 0;
    const int32_t i = mCurrentPoint < 0 ? 0 : (mCurrentPoint >= n ? n - 1 : mCurrentPoint);
    if (GetPath()->mCycle) return i < 1 ? n - 1 : i - 1;
    if (i - 1 >= 0) return i - 1;
    return i + 1 < n ? i + 1 : n - 1;
}

int32_t tPatrolPathRecord::PreviousIndexReversing(bool* reversed) const {
    const int32_t n = GetPointCount();
    if (n < 2) return 0;
    const int32_t i = mCurrentPoint < 0 ? 0 : (mCurrentPoint >= n ? n - 1 : mCurrentPoint);
    if (GetPath()->mCycle) return i > 0 ? i - 1 : n - 1;
    if (i - 1 >= 0) return i - 1;
    // At the first point of an open path the step goes to point 1 instead and reports the turn.
    if (reversed != nullptr) *reversed = true;
    return i + 1 < n ? i + 1 : n - 1;
}

bool tPatrolPathRecord::Advance() {
    bool reversed = false;
    // A direction other than FORWARD, the initial 0 included, steps backwards.
    mCurrentPoint = mDirection == FORWARD ? NextIndex(&reversed) : PreviousIndexReversing(&reversed);
    // Walking forward on an open path of 3 points, the step from 2 goes to 1, the direction
    // becomes BACKWARD and the result is true.
    if (reversed) mDirection = mDirection == FORWARD ? BACKWARD : FORWARD;
    return reversed;
}

int32_t tPatrolPathRecord::ChooseDirection(const COORD3& point) const {
    const COORD3 forwardAxis(0.0f, 0.0f, 1.0f);
    const COORD3 current = GetPoint(mCurrentPoint);
    const COORD3 toward = UnitOr(current - point, forwardAxis);
    const COORD3 forward = UnitOr(GetPoint(NextIndex(nullptr)) - current, forwardAxis);
    const COORD3 backward = UnitOr(GetPoint(PreviousIndex()) - current, forwardAxis);
    // A tie gives BACKWARD. At point 0 of an open path both neighbours are point 1, so the tie is
    // certain; Advance from there in that direction moves to point 1 and turns to FORWARD.
    return Dot(forward, toward) > Dot(backward, toward) ? FORWARD : BACKWARD;
}

bool tPatrolPathRecord::IsNearPath(const COORD3& point) const {
    const int32_t n = GetPointCount();
    if (n < 2) return false;
    const cPatrolPath* path = GetPath();
    const float r = path->mRadius;
    // Four points make 3 segments on an open path and 4 on a loop.
    const int32_t segments = path->mCycle ? n : n - 1;
    for (int32_t k = 0; k < segments; ++k) {
        // The loop's closing segment runs from the first point to the last.
        const COORD3& a = k < n - 1 ? path->mPoints[k] : path->mPoints[0];
        const COORD3& b = k < n - 1 ? path->mPoints[k + 1] : path->mPoints[n - 1];
        if (Dot(point - a, b - a) < 0.0f) continue;
        const COORD3 c = ClosestOnSegment(point, a, b);
        const float d = DistanceToLine(point, a, b);
        // Two measures must both be strictly below the radius: the distance to the line through a
        // and b, and the height difference to the closest point of the segment itself.
        if (r > std::fabs(d) && r > std::fabs(c.y - point.y)) return true;
    }
    return false;
}

void tPatrolPathRecord::DebugDraw(bool referenceLines, bool highlighted, cZoneDebugDrawer& drawer) const {
    // Plain and highlighted, each for the paths of type 0 and of any other type.
    static constexpr uint32_t COLOURS[2][2] = {{0xFF00C000u, 0xFF0080FFu}, {0xFFFFFF00u, 0xFFFF00FFu}};
    const cPatrolPath* path = GetPath();
    const int32_t n = GetPointCount();
    if (path == nullptr || n == 0) return;
    const uint32_t colour = COLOURS[highlighted ? 1 : 0][path->mPathType == 0 ? 0 : 1];
    // A single point draws no line here, but its path still gets the name below.
    for (int32_t i = 0; i + 1 < n; ++i) drawer.DrawLine(path->mPoints[i], path->mPoints[i + 1], colour);
    if (path->mCycle && n > 1) drawer.DrawLine(path->mPoints[n - 1], path->mPoints[0], colour);
    if (referenceLines && path->mUseActivatePoint)
        for (int32_t i = 0; i < n; ++i) drawer.DrawLine(path->mPoints[i], path->mActivatePoint, colour);
    drawer.DrawText(mCentroid, path->GetName(), colour);
}

float DistanceToLine(const COORD3& a, const COORD3& b, const COORD3& c) {
    const float length = (c - b).Length();
    if (!(length > 0.0f)) return (a - b).Length();
    // The cross product's length is twice the area of triangle abc, so dividing by the base gives
    // its height: a (0,3,0), b (0,0,0), c (4,0,0) gives 12 / 4 = 3.
    return Cross(a - b, a - c).Length() / length;
}

const cBossNode* FindFarthestNode(const COORD3& point, const cBossNode* const* nodes, int32_t count, float minDistance,
                                  float maxDistance) {
    if (nodes == nullptr) return nullptr;
    const float min2 = minDistance * minDistance, max2 = maxDistance * maxDistance;
    const cBossNode* best = nullptr;
    float bestDistance = 0.0f;
    for (int32_t i = 0; i < count; ++i) {
        if (nodes[i] == nullptr) continue;
        const float d = (nodes[i]->mLocation - point).LengthSquared();
        // Both limits are exclusive and compared as squares: a band of 5 to 10 takes 25 < d < 100,
        // so a node exactly 10 away is dropped.
        if (!(min2 < d && d < max2)) continue;
        if (best == nullptr || d > bestDistance) {
            best = nodes[i];
            bestDistance = d;
        }
    }
    return best;
}
