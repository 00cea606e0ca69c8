// The path an actor follows or leaves behind and the helpers that walk it, a logic's attack record and
// the NPC AI's perception defaults: plain records that the status info and the AI target keep, apart
// from the logic interface so that the actor's headers need not see the goal blocks.
#pragma once

#include <cstdint>

#include "library/systemlib/common/math.h"

class cGameActor;
class cWorkSpace;
class cZombieInfo;

// The path an actor follows or leaves behind: up to 20 points in a ring, counted from the ring start;
// the cursor names the next point. The path request scheduler fills it from the NPC AI's path finder,
// and keeps here what the plan was asked for: the goal, the goal it leads to and the work space.
struct tPathRecord {
    static constexpr int32_t MAX_POINTS = 20;
    COORD3 mPoints[MAX_POINTS] = {};
    int32_t mStart = 0;
    int32_t mCursor = 0;
    int32_t mCount = 0;
    bool mFinished = false;
    COORD3 mEnd{0.0f, 0.0f, 0.0f};
    // The goal asked for (the origin: none), the goal the present points lead to, whether the agent
    // keeps to them, the agent's work space (its request copy is the agent's request) and whether a
    // scheduler job works for the plan.
    COORD3 mRequestedGoal{0.0f, 0.0f, 0.0f};
    COORD3 mPlanGoal{0.0f, 0.0f, 0.0f};
    bool mOnTrack = true;
    cWorkSpace* mWorkSpace = nullptr;
    bool mJobPending = false;

    void Clear() { *this = tPathRecord(); }
    // The points gone, the goals and the track kept: a new plan is made for the same goal.
    void ClearPoints() {
        mCount = 0;
        mStart = 0;
        mCursor = 0;
        mFinished = false;
    }
    // The points and goals gone; the work space stays.
    void Reset() {
        ClearPoints();
        mRequestedGoal = mPlanGoal = mEnd = COORD3(0.0f, 0.0f, 0.0f);
        mOnTrack = true;
    }
    // Flagged finished, or walked to its end (an empty path too).
    bool IsStale() const { return mFinished || mCursor >= mCount; }
    // The point i counted from the ring start; any index wraps into the ring.
    const COORD3& GetPoint(int32_t i) const {
        const int32_t index = ((mStart + i) % MAX_POINTS + MAX_POINTS) % MAX_POINTS;
        return mPoints[index];
    }
    // Appends a point; a full ring drops its oldest point (the cursor keeps its point).
    void AddPoint(const COORD3& point) {
        if (mCount < MAX_POINTS) {
            mPoints[(mStart + mCount) % MAX_POINTS] = point;
            ++mCount;
        } else {
            mPoints[mStart] = point;
            mStart = (mStart + 1) % MAX_POINTS;
            if (mCursor > 0) --mCursor;
        }
        mEnd = point;
    }
};

// The point i after the cursor (0 the current one); the last point past the end, the origin without
// points.
inline COORD3 PlanPointAfterCursor(const tPathRecord& path, int32_t i) {
    if (path.mCount <= 0) return COORD3{0.0f, 0.0f, 0.0f};
    int32_t index = path.mCursor + (i < 0 ? 0 : i);
    if (index >= path.mCount) index = path.mCount - 1;
    return path.GetPoint(index);
}

// The plan cursor of the bosses: the point n places after the current one, clamped to the last; the
// points after and before the current one (the current one itself at the first point); and the step
// on, which at the last point marks the plan finished and keeps the index. An empty plan gives the
// origin and never moves; a count above the ring's size (a restored record) is read as full.
inline int32_t PlanPointCount(const tPathRecord& path) {
    return path.mCount < 0 ? 0 : (path.mCount > tPathRecord::MAX_POINTS ? tPathRecord::MAX_POINTS : path.mCount);
}
inline COORD3 PlanPointAt(const tPathRecord& path, int32_t index) {
    const int32_t count = PlanPointCount(path);
    if (count == 0) return COORD3{0.0f, 0.0f, 0.0f};
    return path.GetPoint(index < 0 ? 0 : (index >= count ? count - 1 : index));
}
inline COORD3 PlanCursorPoint(const tPathRecord& path, int32_t ahead) {
    return PlanPointAt(path, path.mCursor + (ahead < 0 ? 0 : ahead));
}
inline COORD3 PlanNextPoint(const tPathRecord& path) { return PlanCursorPoint(path, 1); }
inline COORD3 PlanPreviousPoint(const tPathRecord& path) {
    return PlanPointAt(path, path.mCursor > 0 ? path.mCursor - 1 : path.mCursor);
}
inline void AdvancePlan(tPathRecord& path) {
    const int32_t count = PlanPointCount(path);
    if (count == 0) return;
    if (path.mCursor >= count - 1) path.mFinished = true;
    const int32_t next = path.mCursor + 1;
    path.mCursor = next < 0 ? 0 : (next > count - 1 ? count - 1 : next);
}

// The path follower's curve through three points: the middle point of the smoothed corner.
inline COORD3 PathCurvePoint(const COORD3& previous, const COORD3& point, const COORD3& next) {
    return previous * 0.25f + point * 0.5f + next * 0.25f;
}

// The point the distance ahead along the path, walking from `from` through the points from the
// cursor on; the last point when the path is shorter.
inline COORD3 PathPointAhead(const tPathRecord& path, int32_t cursor, const COORD3& from, float distance) {
    COORD3 at = from;
    float left = distance;
    for (int32_t i = cursor < 0 ? 0 : cursor; i < path.mCount; ++i) {
        const COORD3& point = path.GetPoint(i);
        const float step = (point - at).Length();
        if (step >= left && step > 0.0f) return at + (point - at) * (left / step);
        left -= step;
        at = point;
    }
    return at;
}

// The distance from `from` along the points from the cursor on to the path point nearest the point.
inline float PathDistanceAlong(const tPathRecord& path, int32_t cursor, const COORD3& from, const COORD3& point) {
    float along = 0.0f;
    float best = (point - from).Length();
    float bestAlong = 0.0f;
    COORD3 at = from;
    for (int32_t i = cursor < 0 ? 0 : cursor; i < path.mCount; ++i) {
        along += (path.GetPoint(i) - at).Length();
        at = path.GetPoint(i);
        const float away = (point - at).Length();
        if (away < best) {
            best = away;
            bestAlong = along;
        }
    }
    return bestAlong;
}

// Raised while a path agent probes the way ahead; the NPC status it blocked carries its mark.
inline bool gPathProbeRunning = false;

// A logic's attack record: what it attacks, how far and the offset to it.
struct tAttackRecord {
    cGameActor* mActor = nullptr;
    cZombieInfo* mZombie = nullptr;
    float mDistance = 0.0f;
    COORD3 mOffset{0.0f, 0.0f, 0.0f};
};

// The NPC AI's perception tuning that survivors fall back on and the switch that silences every
// nature reaction.
struct tNPCPerceptionDefaults {
    int32_t mTargetingMode = 0;
    float mAwarenessRange = 15.0f;
    int32_t mTargetPriority = 0;
    // The chance that a reaction which may turn a survivor hostile does.
    float mHostilityProbability = 1.0f;
    bool mReactionsDisabled = false;
};
inline tNPCPerceptionDefaults gNPCPerceptionDefaults;
