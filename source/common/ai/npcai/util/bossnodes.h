// Where a boss may go and whom it may reach: the battles' zone shapes, the polygon of a battle's boss
// nodes and the nearest node, heading and distance bands between two actors, the per-state band and
// delay of the boss definitions, the time since a state, and whether a gun is aimed at the boss.
// Headings are atan2 of the x and z offsets; angle differences wrap into -pi to pi.
#pragma once

#include <cstdint>

#include "library/systemlib/common/math.h"

class cBattleGunship;
class cBossNode;
class cZoneDebugDrawer;
class cGameActor;
class cMarkedZone;
struct tBossStateDef;

// The boss code's foot, in metres.
constexpr float BOSS_FOOT = 0.3048037f;

// A vertical cylinder: a point on its circle is outside.
struct tCylinderZone {
    float mCentreX = 0.0f;
    float mBaseHeight = 0.0f;
    float mCentreZ = 0.0f;
    float mRadius = 0.0f;

    // A limit above 0 bounds the height over the base (strictly); a limit of 0 or less is not tested.
    bool ContainsPoint(const COORD3& point, float below, float above) const;
};

// The debug circle of a zone: nothing for a radius not above 0; otherwise line segments round the up
// axis at the centre's height, 30 degrees apart when fine and 90 otherwise, and the label at the
// centre (none for null): the lines drawn. Colours are ARGB, as the zone drawer takes them.
constexpr float DEBUG_CIRCLE_FINE_STEP = 0.5235988f;    // 30 degrees
constexpr float DEBUG_CIRCLE_COARSE_STEP = 1.5707964f;  // 90 degrees
int32_t DebugDrawCircleZone(const tCylinderZone& circle, uint32_t colour, const char* label, bool fine,
                            cZoneDebugDrawer& drawer);

// A ring sector around the axis heading + heading offset, opening by half the arc to each side; its
// radii are inclusive.
struct tSectorZone {
    float mInnerRadius = 0.0f;
    float mOuterRadius = 0.0f;
    float mArcWidth = 0.0f;
    float mHeadingOffset = 0.0f;
    int32_t mUnused = 0;
    float mHeading = 0.0f;
    float mCentreX = 0.0f;
    float mBaseHeight = 0.0f;
    float mCentreZ = 0.0f;

    bool ContainsPoint(const COORD3& point, float below, float above) const;
    // Nothing for an outer radius not above 0; otherwise the inner and the outer arc from the axis less
    // half the arc to the axis plus half, in steps of 30 degrees with the last one shortened, both ends
    // joined, at the base height plus the raise, and the label (none for null) at the centre: the lines.
    static constexpr float DEBUG_ARC_STEP = 0.5235988f;  // 30 degrees
    int32_t DebugDraw(uint32_t colour, const char* label, float raise, cZoneDebugDrawer& drawer) const;
};

// Whether the edge from (ax, az) to (bx, bz) crosses the ray from the point towards +x. The half-open
// test in z counts a corner at the point's z for one of its two edges only and leaves out horizontal
// edges, so there is no division by zero.
inline bool EdgeCrossesRayXZ(const COORD3& point, float ax, float az, float bx, float bz) {
    if (!((az <= point.z && point.z < bz) || (bz <= point.z && point.z < az))) return false;
    return point.x < (bx - ax) * (point.z - az) / (bz - az) + ax;
}

// The even-odd test in the horizontal plane over the polygon's corners in order, the last joined to
// the first; fewer than three corners contain nothing.
bool IsPointInPolygonXZ(const COORD3& point, const COORD3* corners, int32_t count);
// The same over the nodes' positions; a null node counts as no polygon.
bool IsPointInNodePolygon(const COORD3& point, const cBossNode* const* nodes, int32_t count);
// The closest non-null node by 3D distance strictly inside the band; the earlier wins a tie.
const cBossNode* FindNearestNode(const COORD3& point, const cBossNode* const* nodes, int32_t count, float minDistance,
                                 float maxDistance);

// A marked zone's tests; false without a zone. A quad takes the point's (x, z) inside its four
// corners and, when asked, base <= y < base + Height (base the first corner's height); a cylinder
// (CircleRadius above 0) round the first corner takes the top as inside.
bool IsPointInQuadZone(const cMarkedZone* zone, const COORD3& point, bool checkHeight);
bool IsPointInMarkedZone(const cMarkedZone* zone, const COORD3& point, bool checkHeight);
// The gunship battle's class of a point, in this order: 4 below the roof ("on_roof_threshold" feet
// under height 0), 2 in the melee zone (with its height), 1 in the safe zone, 0 in the barrage zone,
// else 4.
constexpr int32_t GUNSHIP_ZONE_BARRAGE = 0;
constexpr int32_t GUNSHIP_ZONE_SAFE = 1;
constexpr int32_t GUNSHIP_ZONE_MELEE = 2;
constexpr int32_t GUNSHIP_ZONE_OTHER = 4;
int32_t GetGunshipZoneClass(const cBattleGunship& battle, const COORD3& point);
// The gunship battle's zone display, each part under its own switch (all off; no file turns them
// on). A part is drawn bright while the point (the local player) stands in its class, dim otherwise.
struct tGunshipZoneDebugSwitches {
    static inline bool sBarrageZone = false;
    static inline bool sSafeZone = false;
    static inline bool sAllowableZone = false;
    static inline bool sMeleeZone = false;
    static inline bool sZoneGroups = false;
    static inline bool sSmallZoneGroup = false;
};
void DebugDrawBattleZones(const cBattleGunship& battle, const COORD3& localPlayer, cZoneDebugDrawer& drawer);
// The same at the scene's local player; nothing without one.
void DebugDrawBattleZones(const cBattleGunship& battle);
// Actor tests; each is false (or 0) for a null actor.
bool IsHeadingWithin(const cGameActor* actor, float heading, float tolerance);
bool IsFacingPoint(const cGameActor* actor, const COORD3& point, float tolerance);
bool IsFacingTowards(const cGameActor* actor, const cGameActor* other, float tolerance);
float HeadingDifferenceTo(const cGameActor* actor, const cGameActor* other, float heading);
float HeadingOffsetTo(const cGameActor* actor, const cGameActor* other);
// Horizontal, both limits inclusive.
bool IsInDistanceBand(const cGameActor* actor, const cGameActor* other, float minDistance, float maxDistance);
bool IsInDistanceBandAndFacing(const cGameActor* actor, const cGameActor* other, float minDistance, float maxDistance,
                               float tolerance);
// The band of the state's statedef for the kind of the boss's current state; false without a current
// state or for a state outside 0 to 51.
bool IsInStateDistanceBand(const cGameActor* boss, const cGameActor* other, int32_t state);
// The band and facing of the state's statedef for the kind of the boss's current state, and for a
// kind given: min_dist (0 when not above 0), max_dist when above that, else no upper bound, and the
// wrapped max_angle. False without a current state or for a kind or state outside the table.
bool IsInStateDistanceBandAndFacing(const cGameActor* boss, const cGameActor* other, int32_t state);
bool IsInStateDistanceBandAndFacingOfKind(const cGameActor* boss, const cGameActor* other, int32_t kind,
                                          int32_t state);
// The statedef of the actor's boss kind (its character definition's) and the state; null without one.
const tBossStateDef* GetBossStateDefOf(const cGameActor* actor, int32_t state);
// Scene seconds since the actor's boss state info entered the state while it is the current state;
// 0 otherwise and for a null actor.
float TimeInBossState(const cGameActor* actor, int32_t state);
// The actor's boss state info has the state as its current one; false for a null actor or one
// without boss state info.
bool IsInBossState(const cGameActor* actor, int32_t state);
// True for a state never left or a min_delay of 0 or less, else only strictly after the delay; true
// for a boss without a kind or a state outside 0 to 51 (nothing holds it back).
bool BossStateDelayElapsed(const cGameActor* boss, int32_t state);
// The scene seconds since the boss last left the state: 0 while it is the current state, 1e20 for a
// state never left or one outside 0 to 51.
float TimeSinceBossState(const cGameActor* boss, int32_t state);
constexpr float BOSS_STATE_NEVER_LEFT_SECONDS = 1.0e20f;
// The shooter holds a gun whose aim would pass the boss's position by less than the miss distance,
// and plays an aiming animation. A gun pointing a right angle or more away never aims at it.
bool IsBeingAimedAt(const cGameActor* boss, const cGameActor* shooter, float missDistance);
// The test itself, from the gun's muzzle, its aim point and the boss's position.
bool IsAimedAtPosition(const COORD3& muzzle, const COORD3& aimPoint, const COORD3& position, float missDistance);
