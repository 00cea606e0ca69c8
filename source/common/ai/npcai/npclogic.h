// The NPC logic's per-frame command record and the requests a survivor's behaviours make of the
// logic that runs them: move to a point, follow a target, pick a wander point, and the sight tests.
// Each request defaults to a neutral answer (nothing written, nothing seen); the NPC AI gives its own.
#pragma once

#include <cstdint>

#include "library/systemlib/common/math.h"

class cGameActor;
class cProp;
class cZombieInfo;

// The path an actor follows or leaves behind: up to 20 points in a ring, counted from the ring start;
// the cursor names the next point. The NPC AI's path finder fills it.
struct tPathRecord {
    static constexpr int32_t MAX_POINTS = 20;
    COORD3 mPoints[MAX_POINTS] = {};
    int32_t mStart = 0;
    int32_t mCursor = 0;
    int32_t mCount = 0;
    bool mFinished = false;
    COORD3 mEnd{0.0f, 0.0f, 0.0f};

    void Clear() { *this = tPathRecord(); }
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

// What an NPC does this frame, written by the behaviour that claims the frame.
struct tActorCommand {
    static constexpr int32_t NONE = 0;
    static constexpr int32_t TURN = 1;
    static constexpr int32_t MOVE = 2;
    static constexpr int32_t FOLLOW = 3;
    static constexpr int32_t STRIKE = 9;
    static constexpr int32_t AIM_OR_SHOOT = 15;

    int32_t mType = NONE;
    cProp* mWeapon = nullptr;
    float mHeading = 0.0f;
    cZombieInfo* mZombie = nullptr;
    cGameActor* mActor = nullptr;
    bool mFire = false;
    bool mStrike = false;
    int32_t mAnimation = 0;
    COORD3 mPoint{0.0f, 0.0f, 0.0f};
    // The two flags of a mourning turn.
    bool mMourning[2] = {};
};

// Where an actor command points: the place to go to and the place to face, the direction, the
// distance it keeps (-1: none), its mode (2: as it comes) and the prop the command concerns. The
// record init clears it to exactly this.
class cActorCommandTarget {
public:
    struct tPropInfo {
        cProp* mProp = nullptr;
        int32_t mInstanceId = 0;
        int32_t mNode = 0;
    };
    static constexpr int32_t MODE_DEFAULT = 2;

    void Reset() { *this = cActorCommandTarget(); }

    COORD3 mPosition{0.0f, 0.0f, 0.0f};
    COORD3 mFacePosition{0.0f, 0.0f, 0.0f};
    COORD3 mDirection{0.0f, 0.0f, 1.0f};
    float mDistance = -1.0f;
    int32_t mMode = MODE_DEFAULT;
    bool mEnabled = true;
    tPropInfo mPropInfo;
};

class cAILogic {
public:
    virtual ~cAILogic() = default;
    // Writes a move towards the point and returns true; ignore names an actor whose body the path
    // may pass through.
    virtual bool MoveToPoint(cGameActor* actor, const COORD3& point, tActorCommand* command, cGameActor* ignore,
                             bool flag, float arrivalRadius, float value) {
        (void)actor;
        (void)point;
        (void)command;
        (void)ignore;
        (void)flag;
        (void)arrivalRadius;
        (void)value;
        return false;
    }
    // Writes a follow of the target and returns true.
    virtual bool Follow(cGameActor* actor, cGameActor* target, tActorCommand* command) {
        (void)actor;
        (void)target;
        (void)command;
        return false;
    }
    // A new wander point around the anchor; the NPC's own position when there is none.
    virtual COORD3 GetWanderPoint(cGameActor* actor, const COORD3& position, float halfRadius, const COORD3& anchor,
                                  float radius) {
        (void)actor;
        (void)halfRadius;
        (void)anchor;
        (void)radius;
        return position;
    }
    // Whether the viewer sees the target within the range.
    virtual bool CanSee(const cGameActor* viewer, const cGameActor* target, float range) {
        (void)viewer;
        (void)target;
        (void)range;
        return false;
    }
    // Whether the way between the points is free for the probe type.
    virtual bool IsClearLineBetween(const COORD3& from, const COORD3& to, int32_t probe) {
        (void)from;
        (void)to;
        (void)probe;
        return false;
    }
    // The two global tuning values the wander move adds together.
    virtual float GetWanderMoveValue() { return 0.0f; }
};
