// The boss mover: every boss walks through one, kept in its boss state info. A boss logic writes a
// move target (point, headings, speeds) into it and runs its Update in the frames it wants to move or
// hold; the mover plans through the bosses' path finder, follows the plan point by point, notices when
// the boss is stuck and steers around actors and obstacles. It never touches the animation: the
// animation side asks ChooseLocoDefForActor which of the kind's locomotion definitions fits the need
// of the moment, ranked by one of eleven comparers. Also the kinds' locomotion definitions and the
// small queries on the boss's current one.
#pragma once

#include <cstdint>
#include <memory>

#include "library/systemlib/common/math.h"
#include "source/common/assets/worldobjects.h"

class cGameActor;
class cModel;
class cNPCPathFollowingPlan;
class cStateGraphObject;
struct tAnimation;
class cPhysicsPhantomObject;
struct tPathRecord;
struct tPathRequest;

constexpr int32_t NUM_BOSS_LOCODEFS = 32;

// One locomotion entry: a way of starting, stopping, turning or moving that a boss's animation set
// offers (speeds in metres a second, angles in radians 0 to 2 pi).
struct tBossLocoDef {
    static constexpr float MIN_SPEED_WARP = 1.0e-20f;
    static constexpr float MAX_SPEED_WARP = 10.0f;

    int32_t mId = -1;    // "id" or "chooser_value": the value the locomotion chooser selects by
    uint32_t mName = 0;  // HashName of "name"
    float mInSpeed = 0.0f;
    float mInAngle = 0.0f;
    float mOutSpeed = 0.0f;
    float mOutAngle = 0.0f;
    float mTurnAngle = 0.0f;
    float mSpeedWarp = 1.0f;
    float mWarpTurnAngle = 0.0f;
    COORD3 mTrans = BOSS_INVALID_POSITION;
    // The root motion measured from the entry's animation: its turn, its translation and whether it
    // was measured.
    float mRunTimeValue = 0.0f;
    COORD3 mRunTimePosition = BOSS_INVALID_POSITION;
    bool mRunTimeFlag = false;

    bool IsStationary() const { return mInSpeed == 0.0f && mOutSpeed == 0.0f && mTurnAngle == 0.0f; }
    bool IsPivot() const { return mInSpeed == 0.0f && mOutSpeed == 0.0f && mTurnAngle != 0.0f; }
    bool IsStart() const { return mInSpeed == 0.0f && mOutSpeed != 0.0f; }
    bool IsStop() const { return mInSpeed != 0.0f && mOutSpeed == 0.0f; }
    // Moves on at one speed and one facing without turning.
    bool IsCycle() const {
        return mInSpeed == mOutSpeed && mInSpeed != 0.0f && mInAngle == mOutAngle && mTurnAngle == 0.0f &&
               mWarpTurnAngle == 0.0f;
    }
};

struct tBossLocoDefBlock {
    tBossLocoDef mDefs[NUM_BOSS_LOCODEFS];
    int32_t mCount = 0;
    // Summaries of the filled records, set after each definition block of the kind.
    bool mStartsWithTurn = false;  // some record starts from standing, ends moving and turns
    bool mStopsWithTurn = false;   // some record starts moving, ends standing and turns
    bool mMovingTurn = false;      // some record moves throughout and turns
    bool mMovingWarpTurn = false;  // some record moves throughout and may warp a turn
    bool mMeasured = false;        // every record's root motion was measured
};

// Every kind's definitions; all defaults until the boss files are read.
inline tBossLocoDefBlock gBossLocoDefs[NUM_BOSS_KINDS];

// The kind's block, null outside 0 to 24.
inline const tBossLocoDefBlock* GetBossLocoDefBlock(int32_t kind) {
    return kind >= 0 && kind < NUM_BOSS_KINDS ? &gBossLocoDefs[kind] : nullptr;
}

// The four summaries recomputed from the filled records.
void SetLocoCapabilities(tBossLocoDefBlock& block);
// Moves on at the same speed and facing, neither turning nor warping a turn.
bool IsSteadyLocoDef(const tBossLocoDef& def);

// ---- Comparers ----

// The locomotion categories of a choice; the names are the debug display's.
enum eBossLocoCategory : int32_t {
    LOCO_NONE = 0,
    LOCO_PIVOT_TO_RUN = 1,
    LOCO_STOP_TO_TURN = 2,
    LOCO_TURN_TO_STOP = 3,
    LOCO_PIVOT = 4,
    LOCO_IDLE = 5,
    LOCO_START = 6,
    LOCO_STOP = 7,
    LOCO_CYCLE = 8,
    LOCO_RUNNING_TURN = 9,
    LOCO_WARP_TURN = 10,
    LOCO_ACCELERATION = 11,
    NUM_LOCO_CATEGORIES = 12,
};

constexpr float LOCO_ANGLE_TOLERANCE = 0.0872665f;  // 5 degrees
// 0 when the distances of x and y from t differ by the tolerance or less, else -1 when x is nearer.
int32_t CompareNearest(float t, float x, float y, float tolerance);
// The same on the wrapped angles x - t and y - t.
int32_t CompareNearestAngle(float t, float x, float y, float tolerance);

// Ranks two locomotion definitions: -1 when a is better, 1 when b is, 0 when they are equal.
class cLocoDefComparer {
public:
    virtual ~cLocoDefComparer() = default;
    virtual int32_t Compare(const tBossLocoDef& a, const tBossLocoDef& b) const = 0;
};

// A stationary record beats one that is not.
class cIdleLocoComparer : public cLocoDefComparer {
public:
    int32_t Compare(const tBossLocoDef& a, const tBossLocoDef& b) const override;
};
// The comparers with a key class: a record in it beats one outside; two inside go by the closeness
// tests in order.
class cKeyedLocoComparer : public cLocoDefComparer {
public:
    cKeyedLocoComparer(float first, float second, float third) : mFirst(first), mSecond(second), mThird(third) {}
    int32_t Compare(const tBossLocoDef& a, const tBossLocoDef& b) const override;

protected:
    virtual bool InKey(const tBossLocoDef& def) const = 0;
    virtual int32_t CompareInKey(const tBossLocoDef& a, const tBossLocoDef& b) const = 0;
    // Two records outside the key: equal unless the comparer says otherwise.
    virtual int32_t CompareOutsideKey(const tBossLocoDef& a, const tBossLocoDef& b) const {
        (void)a, (void)b;
        return 0;
    }
    float mFirst, mSecond, mThird;
};
class cPivotLocoComparer : public cKeyedLocoComparer {
public:
    explicit cPivotLocoComparer(float turn) : cKeyedLocoComparer(turn, 0.0f, 0.0f) {}

protected:
    bool InKey(const tBossLocoDef& def) const override;
    int32_t CompareInKey(const tBossLocoDef& a, const tBossLocoDef& b) const override;
};
class cPivotToRunLocoComparer : public cKeyedLocoComparer {
public:
    cPivotToRunLocoComparer(float turn, float outSpeed) : cKeyedLocoComparer(turn, outSpeed, 0.0f) {}

protected:
    bool InKey(const tBossLocoDef& def) const override;
    int32_t CompareInKey(const tBossLocoDef& a, const tBossLocoDef& b) const override;
};
class cStopLocoComparer : public cKeyedLocoComparer {
public:
    cStopLocoComparer(float inSpeed, float inAngle) : cKeyedLocoComparer(inSpeed, inAngle, 0.0f) {}

protected:
    bool InKey(const tBossLocoDef& def) const override;
    int32_t CompareInKey(const tBossLocoDef& a, const tBossLocoDef& b) const override;
    int32_t CompareOutsideKey(const tBossLocoDef& a, const tBossLocoDef& b) const override;
};
class cTurnToStopLocoComparer : public cKeyedLocoComparer {
public:
    cTurnToStopLocoComparer(float inSpeed, float outAngle, float turn) : cKeyedLocoComparer(inSpeed, outAngle, turn) {}

protected:
    bool InKey(const tBossLocoDef& def) const override;
    int32_t CompareInKey(const tBossLocoDef& a, const tBossLocoDef& b) const override;
};
class cStartLocoComparer : public cKeyedLocoComparer {
public:
    cStartLocoComparer(float outSpeed, float outAngle) : cKeyedLocoComparer(outSpeed, outAngle, 0.0f) {}

protected:
    bool InKey(const tBossLocoDef& def) const override;
    int32_t CompareInKey(const tBossLocoDef& a, const tBossLocoDef& b) const override;
    int32_t CompareOutsideKey(const tBossLocoDef& a, const tBossLocoDef& b) const override;
};
class cRunningTurnLocoComparer : public cKeyedLocoComparer {
public:
    cRunningTurnLocoComparer(float outSpeed, float turn) : cKeyedLocoComparer(outSpeed, turn, 0.0f) {}

protected:
    bool InKey(const tBossLocoDef& def) const override;
    int32_t CompareInKey(const tBossLocoDef& a, const tBossLocoDef& b) const override;
};
class cMovingTurnLocoComparer : public cRunningTurnLocoComparer {
public:
    using cRunningTurnLocoComparer::cRunningTurnLocoComparer;

protected:
    bool InKey(const tBossLocoDef& def) const override;
};
class cWarpTurnLocoComparer : public cKeyedLocoComparer {
public:
    cWarpTurnLocoComparer(float outSpeed, float turn) : cKeyedLocoComparer(outSpeed, turn, 0.0f) {}

protected:
    bool InKey(const tBossLocoDef& def) const override;
    int32_t CompareInKey(const tBossLocoDef& a, const tBossLocoDef& b) const override;
};
class cCycleLocoComparer : public cKeyedLocoComparer {
public:
    cCycleLocoComparer(float outSpeed, float outAngle) : cKeyedLocoComparer(outSpeed, outAngle, 0.0f) {}

protected:
    bool InKey(const tBossLocoDef& def) const override;
    int32_t CompareInKey(const tBossLocoDef& a, const tBossLocoDef& b) const override;
    int32_t CompareOutsideKey(const tBossLocoDef& a, const tBossLocoDef& b) const override;
};
// No key: the out speed nearer the target speed, then the in speed nearer the current one, then the
// cycle rule facing straight on.
class cAccelerationLocoComparer : public cLocoDefComparer {
public:
    cAccelerationLocoComparer(float outSpeed, float inSpeed) : mOutSpeed(outSpeed), mInSpeed(inSpeed) {}
    int32_t Compare(const tBossLocoDef& a, const tBossLocoDef& b) const override;

private:
    float mOutSpeed, mInSpeed;
};

// The best index of the block: record 0 first, a later record replaces it only when it compares
// better, so the earlier of equal records stays; 0 for fewer than two records.
int32_t ChooseBestLocoDef(const tBossLocoDefBlock& block, const cLocoDefComparer& comparer);

// ---- What the mover asks of the world ----

// One obstacle probe's hit: its value (0 or more) and the surface normal.
struct tBossProbeHit {
    float mValue = 0.0f;
    COORD3 mNormal{0.0f, 0.0f, 0.0f};
};

// The scene clock, the probe casts through the mover's query phantom, the bosses' path finder, the
// navigation mesh, the clear-line test and the actor slots. The game answers from its scene; tests
// script them.
class cBossMoverWorld {
public:
    virtual ~cBossMoverWorld() = default;
    virtual float GetSceneTime(const cGameActor& boss) = 0;
    // The query phantom (made on first use and kept by the mover) takes the box of the probes.
    virtual void SetProbeBox(std::shared_ptr<cPhysicsPhantomObject>& phantom, const COORD3& low,
                             const COORD3& high) = 0;
    // One probe from..to; the extra filter only under "boss_enable_prop_Avoidance". True on a hit.
    virtual bool CastProbe(cPhysicsPhantomObject* phantom, const COORD3& from, const COORD3& to, bool extraFilter,
                           tBossProbeHit* hit) = 0;
    // A whole search of the bosses' finder from..to, filling the plan; the plan's count tells the outcome.
    virtual void FindBossPath(cGameActor& boss, const COORD3& from, const COORD3& to, const tPathRequest& request,
                              tPathRecord& plan) = 0;
    // The nearest point of the mesh within the range and of the mask; false without a mesh or a point.
    virtual bool SnapToNavMesh(cGameActor& boss, COORD3& point, float range, uint8_t mask) = 0;
    virtual bool IsClearLineBetween(cGameActor& boss, const COORD3& from, const COORD3& to, int32_t probe,
                                    float radius) = 0;
    // The actor of an actor-manager slot (0 to 13), null for an empty one.
    virtual cGameActor* GetSlotActor(cGameActor& boss, int32_t slot) = 0;
    // A whole search of one of the NPC AI's finders (the bosses' or everyone else's) from..to into the
    // plan: 1 found, else 3. A world that has no finders finds nothing.
    virtual int32_t FindAgentPath(cGameActor& actor, int32_t finder, const COORD3& from, const COORD3& to,
                                  const tPathRequest& request, tPathRecord& plan) {
        (void)actor, (void)finder, (void)from, (void)to, (void)request, (void)plan;
        return 3;
    }
};
// The installed world; without one the clock stands at 0, probes miss, no path is found, every line is
// blocked and the slots are empty.
cBossMoverWorld* GetBossMoverWorld();
void SetBossMoverWorld(cBossMoverWorld* world);

// ---- The mover ----

// The locomotion need of the last choice.
struct tBossLocoNeed {
    COORD3 mStartPosition{0.0f, 0.0f, 0.0f};
    COORD3 mSteerPoint{0.0f, 0.0f, 0.0f};
    COORD3 mTarget{0.0f, 0.0f, 0.0f};
    COORD3 mToSteer{0.0f, 0.0f, 0.0f};        // steer point - start
    COORD3 mSteerToTarget{0.0f, 0.0f, 0.0f};  // target - steer point
    COORD3 mToTarget{0.0f, 0.0f, 0.0f};       // target - start
    float mCurrentSpeed = 0.0f;               // the current definition's out speed
    float mStartHeading = 0.0f;
    float mCurrentRelativeFacing = 0.0f;  // the current definition's out angle while it moves
    float mCurrentMoveHeading = 0.0f;     // start heading - current relative facing, wrapped
    float mTargetSpeed = 0.0f;
    float mTargetMoveHeading = 0.0f;
    float mTargetFacing = 0.0f;
    float mTargetRelativeFacing = 0.0f;  // target facing - target move heading: always 0
    float mTurn = 0.0f;                  // target move heading - current move heading, wrapped
    bool mFinalApproach = false;         // approach mode 0 with the plan finished
};

class cBossMover {
public:
    // The point kept after the progress record (the remembered steer point), as the twins read it.
    COORD3 GetSparePoint() const { return mRememberedSteerPoint; }
    static constexpr float ARRIVAL_DISTANCE = 0.6096074f;   // 2 feet
    static constexpr float STOP_TURN_ANGLE = 2.3561945f;    // 135 degrees
    static constexpr float PIVOT_ANGLE = 0.34906587f;       // 20 degrees
    static constexpr float STUCK_TIME = 1.0f;
    static constexpr float STUCK_RADIUS = 0.4f;
    static constexpr float FOOT = 0.3048037f;
    static constexpr float FOOT_SQUARED = 0.0929053f;
    static constexpr float ADVANCE_HEIGHT = 0.5f;
    static constexpr float CORNER_CUT_AHEAD = 1.0f;
    static constexpr float CORNER_CUT_RADIUS = 0.65f;
    static constexpr int32_t CORNER_CUT_PROBE = 2;
    static constexpr float AVOID_RADIUS = 5.0f;
    static constexpr int32_t NUM_AVOID_SLOTS = 14;
    static constexpr float PROBE_PITCH = 0.3926991f;  // 22.5 degrees
    static constexpr float PROBE_TURN = 0.7853982f;   // 45 degrees
    static constexpr float PROBE_RAISE = 0.5f;
    static constexpr int32_t NUM_PROBES = 3;
    static constexpr float NAV_SNAP_RANGE = 8.0f;
    static constexpr uint8_t NAV_SNAP_MASK = 128;
    static constexpr int32_t AGENT_TYPE = 2;
    static constexpr int32_t SPECIAL_AGENT_TYPE = 4;
    static constexpr int32_t BOSS_NPC_MODE = 3;
    static constexpr float NO_DISTANCE = 1.0e20f;

    cBossMover();
    // Every field to its reset value; the query phantom is let go.
    void Clear();
    // The boss of this frame: its mode, position and heading; nothing more without an actor.
    void Bind(cGameActor* boss);
    // No plan and no path ends: the boss's plan emptied.
    void Reset();
    // Stores the stuck recovery mode; a change clears the stuck measuring.
    void SetMode(bool recovery);
    // The order: point, heading (in both heading fields) and speeds (a negative one stored as 0).
    void SetMoveTarget(const COORD3& point, float heading, float moveSpeed, float turnSpeed);

    // No plan ahead, within the arrival distance (scaled) and facing within the pivot angle.
    bool HasArrived(float scale) const;
    // One movement step: true when arrived or a plan is followed.
    bool Update();
    void RequestPath(const tPathRequest& request);
    void FollowPath();
    bool IsStuck(const COORD3& steerPoint);
    void UpdateSteering();
    COORD3 ProbeAhead(float distance);
    void ComputeLocoNeed(const tBossLocoDefBlock* block);
    // The index of the best definition for the need; stored as current.
    int32_t ChooseLocoDef(const tBossLocoDefBlock* block);
    // The side-step axis when the actor stands within range ahead along the side-step forward axis.
    COORD3 GetSidestepDirection(const cGameActor* actor, float range) const;

    // The definition the current index names in the kind's block; null without a kind or past the block.
    const tBossLocoDef* GetCurrentLocoDef() const;
    // The boss's plan, null without a bound boss.
    tPathRecord* GetPlan() const;
    bool IsCurrentLocoFlagged() const;

    // ---- The order ----
    COORD3 mTarget = BOSS_INVALID_POSITION;
    float mMoveSpeed = 0.0f;
    float mTurnSpeed = 0.0f;
    float mSteeringHeading = 0.0f;
    float mHeading = 0.0f;
    float mTargetHeading = 0.0f;
    int32_t mApproachMode = 0;  // 0 normal; 1 pass through with a stop lock near the target; 2 pass through
    COORD3 mPathStart = BOSS_INVALID_POSITION;
    COORD3 mPathGoal = BOSS_INVALID_POSITION;
    // ---- Tolerances ----
    float mArrivalDistance = ARRIVAL_DISTANCE;
    float mStopTurnAngle = STOP_TURN_ANGLE;
    float mPivotAngle = PIVOT_ANGLE;
    float mRunningTurnAngle = PIVOT_ANGLE;
    float mStuckTime = STUCK_TIME;
    float mStuckRadius = STUCK_RADIUS;
    float mCornerFactor = 1.0f;
    // ---- Per frame ----
    cGameActor* mActor = nullptr;
    bool mPathActive = false;
    bool mArrived = false;
    bool mStopLocked = false;
    bool mStationary = false;
    bool mStopTriggered = false;
    bool mRunningTurn = false;
    bool mFinalApproachAtChoice = false;
    COORD3 mSteerPoint = BOSS_INVALID_POSITION;
    COORD3 mPositionAtChoice = BOSS_INVALID_POSITION;
    float mHeadingAtChoice = 0.0f;
    // ---- Locomotion ----
    int32_t mKind = BOSS_KIND_NONE;  // whose locomotion block the indices name
    int32_t mCurrentLocoDef = 0;
    int32_t mPreviousLocoDef = 0;
    tBossLocoNeed mNeed;
    // ---- Steering ----
    COORD3 mSteerDirection = BOSS_INVALID_POSITION;
    COORD3 mProbeSteer = BOSS_INVALID_POSITION;
    COORD3 mAvoidance = BOSS_INVALID_POSITION;
    float mLookAheadDistance = 0.0f;
    bool mAvoidPlayers = false;
    bool mAvoidBosses = false;
    bool mAvoidNPCs = false;
    COORD3 mProbeStart = BOSS_INVALID_POSITION;
    COORD3 mProbeVector = BOSS_INVALID_POSITION;
    float mProbeResults[NUM_PROBES] = {-1.0f, -1.0f, -1.0f};
    std::shared_ptr<cPhysicsPhantomObject> mQueryPhantom;
    // ---- Stuck ----
    bool mStuck = false;
    COORD3 mProgressPosition = BOSS_INVALID_POSITION;
    float mProgressTime = -1.0f;
    COORD3 mRememberedSteerPoint = BOSS_INVALID_POSITION;
    float mBestDistance = NO_DISTANCE;
    bool mStuckRecovery = false;
    bool mNavMeshSnapping = false;
    int32_t mCategory = LOCO_NONE;
    // ---- Bound ----
    bool mBossMode = false;
    COORD3 mStartPosition = BOSS_INVALID_POSITION;
    float mStartHeading = 0.0f;
    // The point the logics that look somewhere while they walk write with their target; the mover
    // does not read it.
    COORD3 mLookPoint = BOSS_INVALID_POSITION;
    float mLookWeight = 0.0f;
    // The side-step frame: its forward axis.
    COORD3 mSidestepForward = BOSS_INVALID_POSITION;
    COORD3 mArrivedPoint = BOSS_INVALID_POSITION;
    // How many searches the mover asked of the bosses' finder since its reset.
    int32_t mPathRequests = 0;
    // The boss's path-following plan, linked only by a developer switch so that the replay carries
    // it; null otherwise.
    cNPCPathFollowingPlan* mPathLink = nullptr;

private:
    struct tFieldDefaults {};
    // Every field at its reset value, as the member initialisers give them.
    explicit cBossMover(tFieldDefaults) {}
    void ClearStuck();
};

// The boss stops choosing by need: both definitions become the default one, the first of the block,
// until the next choice; without an actor nothing more. With one the default comparer's best.
void ChooseLocoDefDefault(cBossMover& mover);

// The actor's mover (its status info's, where its logic runs), null for another actor.
cBossMover* GetBossMover(const cGameActor* actor);
// The animation category chooser's entry: the chosen definition's id (-1 for a kind without one), its
// speed warp handed to the actor's status info; 0 for an actor without a mover.
int32_t ChooseLocoDefForActor(cGameActor* actor);
bool IsBossMoverArrived(const cGameActor* actor);

// The tests on the boss's current definition, all needing NPC mode 3.
bool IsCurrentLocoStationary(const cGameActor* actor);
bool IsCurrentLocoStopping(const cGameActor* actor);
bool IsCurrentLocoTurningInPlace(const cGameActor* actor);
bool IsCurrentLocoStarting(const cGameActor* actor);
bool IsCurrentLocoFlagged(const cGameActor* actor);

// ---- The root motion of the definitions ----

constexpr int32_t BOSS_LOCO_MAX_LISTED_CHILDREN = 50;
// The root motion of transition `index` of a state's node: its first chooser-entry child keyed by
// the index names an animation reference, and each of the node's first 50 animation-reference
// children that plays that animation is sampled at its start and its end through a poser of the rig
// (the animation found by its bank hash): the root's translation end - start and its heading's turn,
// wrapped. False when nothing was measured.
bool MeasureLocoTransitionOfNode(const cStateGraphObject* node, int32_t index, const cModel* rig,
                                 bool (*findAnimation)(uint32_t animation, tAnimation* out), COORD3* translation,
                                 float* turn);
// The same for the boss: the state's node in the state graph (false for a missing state), the root
// rig of the boss's skeleton kind and the banks' root channel, as the root-motion cache finds them.
bool MeasureLocoTransition(cGameActor* boss, int32_t state, int32_t index, COORD3* translation, float* turn);
// Every record of the block measured in order into its run-time values and flagged, then the block.
void MeasureLocoDefs(tBossLocoDefBlock& block, cGameActor* boss, int32_t state);

// ---- The path operations the boss logics share ----

constexpr float BOSS_PATH_CACHE_DISTANCE_SQUARED = 0.0929053f;  // one foot
constexpr float BOSS_PATH_STEP_DISTANCE = 0.6096074f;           // two feet
constexpr int32_t BOSS_PATH_FINDER_EVERYONE = 0;
constexpr int32_t BOSS_PATH_FINDER_BOSSES = 1;
// A search for the actor's plan from its position to the destination, through the bosses' finder
// for a boss and everyone else's otherwise: 1 found, 3 not. A plan whose last point lies within a
// foot of the destination stands (1, no search) unless "do_not_cache_static_pathfinding_solution"
// is on. 0 for a null actor or without a world.
int32_t BossRequestPath(cGameActor* actor, const COORD3& destination, const tPathRequest& request);
// Within two feet (horizontally) of the plan's current point the plan steps on, false at the last
// point; true otherwise. The out point is the position the actor's AI target predicts in the mode
// (the origin without a plan, which answers false).
bool BossStepPath(cGameActor* actor, COORD3* outPoint, int32_t mode);
// The unit forward axis turned about up to the direction's heading as the actor may turn towards it
// this step: at most rate x factor radians from its own heading.
COORD3 BossTurnedDirection(const cGameActor* actor, float rate, float factor, const COORD3& direction);

// ---- Shared geometry ----

// Into [0, 2 pi).
float WrapAngleTwoPi(float angle);
// The direction tilted by the elevation about up x direction, then rolled about itself.
COORD3 RotateDirectionByAngles(const COORD3& direction, float elevation, float roll);
// The point on the line from start towards toward nearest the point, never behind start.
COORD3 ProjectPointOntoLine(const COORD3& point, const COORD3& start, const COORD3& toward);
