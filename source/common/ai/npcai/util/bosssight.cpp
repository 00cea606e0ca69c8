// Sight and clearance of the bosses, through the physics world's rays.
#include "source/common/ai/npcai/util/bosssight.h"

#include <algorithm>
#include <cmath>

#include "source/common/ai/npcai/util/bossnodes.h"
#include "source/common/ai/pathfinding/clearline.h"
#include "source/common/ai/physics/physicsobjectfactory.h"
#include "source/common/ai/physics/worldphysics.h"
#include "source/common/assets/gameactors/gameactor.h"

namespace {

// Answers whether bosses can see or have room by casting rays and sweeping spheres through the
// physics world. The rays cast here go through CastRay, and both sphere functions look at
// gSphereSweep, so the two shared pointers replace the physics for all callers until they are set
// back to null. Sight is built in layers: CanSeeActor tries capsules, a capsule is three lines,
// and IsClearLine decides what a hit means. MeasureSideClearance skips those layers and reads the
// hit fractions directly.
tBossRayCast gRayCast = nullptr;
tBossSphereSweep gSphereSweep = nullptr;

bool CastRay(cPhysicsObject* filter, const COORD3& from, const COORD3& to, cRayCastHit* hit) {
    return gRayCast != nullptr ? gRayCast(filter, from, to, hit) : WorldRayCast(filter, from, to, hit);
}

// Looked up at each call; without a factory the filter is null and is passed on as such.
cPhysicsObject* SightFilter() {
    cPhysicsObjectFactory* factory = GetPhysicsObjectFactory();
    return factory != nullptr ? factory->GetQueryFilter(QUERY_BOSS_LINE_OF_SIGHT) : nullptr;
}

const COORD3 UP(0.0f, 1.0f, 0.0f);

// The offset turned about up by the heading (from +z towards +x).
COORD3 TurnAboutUp(const COORD3& offset, float heading) {
    // At a heading of PI/2, (0,0,1) becomes (1,0,0), in step with the sine and cosine order of
    // AlongHeading.
    const float c = std::cos(heading), s = std::sin(heading);
    return COORD3(offset.x * c + offset.z * s, offset.y, -offset.x * s + offset.z * c);
}

COORD3 AlongHeading(float heading, float length) {
    return COORD3(std::sin(heading) * length, 0.0f, std::cos(heading) * length);
}

}  // namespace

void SetBossRayCast(tBossRayCast cast) { gRayCast = cast; }

bool BossRayCast(cPhysicsObject* filter, const COORD3& from, const COORD3& to, cRayCastHit* hit) {
    // A null filter is replaced here, so a caller who wants no filter must use BossWorldRayCast,
    // which hands the null straight to CastRay.
    return CastRay(filter != nullptr ? filter : SightFilter(), from, to, hit);
}

void SetBossSphereSweep(tBossSphereSweep sweep) { gSphereSweep = sweep; }

namespace {

cPhysicsObject* SweepFilter() {
    cPhysicsObjectFactory* factory = GetPhysicsObjectFactory();
    return factory != nullptr ? factory->GetQueryFilter(QUERY_LOCOMOTION) : nullptr;
}

}  // namespace

bool BossSphereSweep(const COORD3& from, const COORD3& to, float radius, cPhysicsObject* ignore, COORD3* hit) {
    // The scripted sweep is given neither the filter nor the ignored body.
    if (gSphereSweep != nullptr) return gSphereSweep(from, to, radius, hit);
    cPhysicsObject* const ignored[1] = {ignore};
    // Without a body to ignore the count is 0, which keeps the array's null entry out of the list.
    return WorldSphereSweepIgnoring(SweepFilter(), from, to, radius, ignored, ignore != nullptr ? 1 : 0, nullptr,
                                    nullptr, hit);
}

float BossGroundHeight(const COORD3& point, float radius, cPhysicsObject* ignore, float depth) {
    if (gSphereSweep == nullptr) return FindGroundHeight(point, radius, SweepFilter(), nullptr, ignore, depth);
    COORD3 hit;
    // Without a contact the result is the bottom of the sweep: from height 10 over a depth of 4 it
    // is 6, so the value alone does not tell whether ground was found.
    return gSphereSweep(point, point - UP * depth, radius, &hit) ? hit.y : point.y - depth;
}

bool BossWorldRayCast(const COORD3& from, const COORD3& to, cRayCastHit* hit) {
    return CastRay(nullptr, from, to, hit);
}

bool IsTwoWayClearKind(int32_t kind) { return kind == 6 || kind == 11 || kind == 17; }

bool IsClearLine(cScene* /*scene*/, const COORD3& from, const COORD3& to, bool oneWay, cPhysicsObject* filter) {
    cPhysicsObject* used = filter != nullptr ? filter : SightFilter();
    cRayCastHit there;
    if (!CastRay(used, from, to, &there)) return true;
    // The hit reported by this one ray settles it: a see-through body makes the whole line clear,
    // and no further ray is cast beyond it.
    if (there.mObject != nullptr && there.mObject->IsSeeThrough()) return true;
    if (oneWay) return false;
    cRayCastHit back;
    if (!CastRay(used, to, from, &back)) return true;
    // Both hits must agree on body and kind, so testing one kind against the list is enough. Kind
    // 11 from both sides is clear; 6 on one side and 11 on the other is not, though both are
    // listed.
    return there.mHasMaterial && back.mHasMaterial && there.mObject == back.mObject &&
           there.mMaterial == back.mMaterial && IsTwoWayClearKind(there.mMaterial);
}

bool IsLineOfSightFromActor(const cGameActor* actor, const COORD3& point, float height, bool oneWay) {
    if (actor == nullptr) return false;
    // The height raises the actor's end alone; the point is used as given.
    return IsClearLine(actor->GetGameScene(), actor->GetPosition() + UP * height, point, oneWay, nullptr);
}

bool IsClearCapsule(cScene* scene, const COORD3& from, const COORD3& to, float halfWidth, bool oneWay) {
    const COORD3 d = to - from;
    // A vertical line has no horizontal heading either, so it takes 0 and its side lines lie along
    // x.
    const float heading = d.x == 0.0f && d.z == 0.0f ? 0.0f : std::atan2(d.x, d.z);
    // The offset is horizontal and at right angles to the heading: for a line towards +x, the side
    // lines run at plus and minus the half width in z.
    const COORD3 side = TurnAboutUp(COORD3(-halfWidth, 0.0f, 0.0f), heading);
    return IsClearLine(scene, from, to, oneWay, nullptr) &&
           IsClearLine(scene, from + side, to + side, oneWay, nullptr) &&
           IsClearLine(scene, from - side, to - side, oneWay, nullptr);
}

bool CanSeeActor(const cGameActor* boss, const cGameActor* target, bool oneWay) {
    if (boss == nullptr || target == nullptr) return false;
    cScene* scene = boss->GetGameScene();
    const COORD3 eye = boss->GetPosition() + UP * boss->GetCapsuleHeight();
    // The aim sits one sight radius below the capsule's top: a height of 1.8 gives about 1.65. In
    // anim state 76 the capsule height is not used.
    const float head = target->GetStatusInfo().IsInAnimState76() ? BOSS_SIGHT_HEAD_LYING
                                                                 : target->GetCapsuleHeight() - BOSS_SIGHT_RADIUS;
    const COORD3 aims[] = {target->GetPosition() + UP * BOSS_FOOT, target->GetStatusInfo().GetPosition(),
                           target->GetPosition() + UP * head};
    // One clear capsule is enough, so a target covered up to the chest is still seen by its head.
    for (const COORD3& aim : aims)
        if (IsClearCapsule(scene, eye, aim, BOSS_SIGHT_RADIUS, oneWay)) return true;
    return false;
}

void MeasureSideClearance(const cGameActor* viewer, const cGameActor* actor, float length, float* firstOut,
                          float* secondOut, float spacing) {
    // Neither out is written in this case, so callers need to preset them.
    if (actor == nullptr) return;
    const COORD3 at = actor->GetPosition();
    const float heading = viewer != nullptr ? std::atan2(viewer->GetPosition().x - at.x, viewer->GetPosition().z - at.z)
                                            : actor->GetHeading();
    const COORD3 feet = at + UP * BOSS_FOOT;
    const COORD3 starts[] = {feet, feet + TurnAboutUp(COORD3(-spacing, 0.0f, 0.0f), heading),
                             feet + TurnAboutUp(COORD3(spacing, 0.0f, 0.0f), heading)};
    // The first out belongs to the heading plus a quarter turn: facing +z, that is the +x side,
    // and the second is -x.
    const float sides[] = {heading + PI * 0.5f, heading - PI * 0.5f};
    float* outs[] = {firstOut, secondOut};
    cPhysicsObject* filter = SightFilter();
    for (int32_t side = 0; side < 2; ++side) {
        float smallest = 1.0f;
        for (const COORD3& start : starts) {
            cRayCastHit hit;
            if (CastRay(filter, start, start + AlongHeading(sides[side], length), &hit))
                smallest = std::min(smallest, hit.mFraction);
        }
        // The worst ray decides: with a length of 4, fractions of 0.5 and 0.75 and one miss give
        // 2.
        if (outs[side] != nullptr) *outs[side] = length * smallest;
    }
}
