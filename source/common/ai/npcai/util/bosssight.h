// The bosses' sight and clearance tests through the physics world: a clear line (see-through bodies
// do not block; in two-way mode some surface kinds met from both sides count as clear), a capsule of
// three lines, whether a boss sees an actor, and how far an actor may step to either side.
#pragma once

#include <cstdint>

#include "library/systemlib/common/math.h"

class cGameActor;
class cPhysicsObject;
class cScene;
struct cRayCastHit;

// The ray the tests cast: the world physics' ray unless a test puts a scripted one in (null puts the
// world's back).
using tBossRayCast = bool (*)(cPhysicsObject* filter, const COORD3& from, const COORD3& to, cRayCastHit* hit);
void SetBossRayCast(tBossRayCast cast);
// One ray of that cast; a null filter is the world's sight filter.
bool BossRayCast(cPhysicsObject* filter, const COORD3& from, const COORD3& to, cRayCastHit* hit);
// The sphere sweep of the vehicle probes and the ground searches: the world physics' sweep through the
// locomotion filter unless a test puts a scripted one in (null puts the world's back). True on a hit,
// with the contact point.
using tBossSphereSweep = bool (*)(const COORD3& from, const COORD3& to, float radius, COORD3* hit);
void SetBossSphereSweep(tBossSphereSweep sweep);
// The ignored body (the boss's own vehicle, which the probes start on) never stops the sweep.
bool BossSphereSweep(const COORD3& from, const COORD3& to, float radius, cPhysicsObject* ignore, COORD3* hit);
// The height of the first contact of a sphere cast down from the point over the depth; the point's
// height less the depth without one.
float BossGroundHeight(const COORD3& point, float radius, cPhysicsObject* ignore, float depth);

// One ray of that cast against the world's whole collision, unfiltered.
bool BossWorldRayCast(const COORD3& from, const COORD3& to, cRayCastHit* hit);

// The surface kinds that a line blocked from both sides by the same body still passes.
bool IsTwoWayClearKind(int32_t kind);

// From -> to: clear on a miss or a see-through body; two-way (oneWay false) casts back and takes a
// miss, or both hits flagged on the same body and kind 6, 11 or 17, as clear. A null filter is the
// world's sight filter.
bool IsClearLine(cScene* scene, const COORD3& from, const COORD3& to, bool oneWay, cPhysicsObject* filter);
// From the actor's position raised by the height.
bool IsLineOfSightFromActor(const cGameActor* actor, const COORD3& point, float height, bool oneWay);
// The line and the two lines beside it at the half width, turned to the line's heading (+z when the
// ends coincide); the first blocked line ends the test.
bool IsClearCapsule(cScene* scene, const COORD3& from, const COORD3& to, float halfWidth, bool oneWay);
// From the boss's eye to the target's feet (one foot up), its status position and its head, in that
// order: true at the first clear capsule.
constexpr float BOSS_SIGHT_RADIUS = 0.15240185f;
constexpr float BOSS_SIGHT_HEAD_LYING = 1.1f;
bool CanSeeActor(const cGameActor* boss, const cGameActor* target, bool oneWay);
// Rays of the length to both sides of the heading from the actor towards the viewer (the actor's own
// heading without one), from three points one foot above its feet: the centre and the spacing to each
// side. Each out is the length times the smallest fraction of its side's rays (a miss counts 1).
void MeasureSideClearance(const cGameActor* viewer, const cGameActor* actor, float length, float* firstOut,
                          float* secondOut, float spacing);
