// What characters stand on: the support checks of the proxy object's three backings, the touch and
// approach tests, the contact shaping of character rigid bodies and the surface movement of the AI's
// character states.
#include <cmath>

#include "library/physicslib/common/physicslib.h"
#include "library/physicslib/common/physicsproxyobject.h"
#include "platform/physics/characterproxy.h"
#include "platform/physics/physics.h"

namespace {

physics::tVector ToKit(const COORD3& v) { return {v.x, v.y, v.z}; }
COORD3 FromKit(const physics::tVector& v) { return {v.x, v.y, v.z}; }
// A zero vector stays zero.
COORD3 Normalised(const COORD3& v) {
    const float length = std::sqrt(Dot(v, v));
    return length > 0.0f ? v * (1.0f / length) : COORD3();
}

const COORD3 DOWN(0.0f, -1.0f, 0.0f);
// cos 45 degrees: a contact flatter than this holds a character up.
constexpr float FLOOR_NORMAL_HEIGHT = 0.70710677f;
// Anything slower than 0.8333 (squared) cannot run into a character in time to matter.
constexpr float APPROACH_MIN_SPEED_SQUARED = 0.6944444f;

// Gives null both for a missing body and for a body that carries no object, so callers test the
// result once for both cases.
cPhysicsObject* ObjectOf(const physics::cBody* body) {
    return body ? static_cast<cPhysicsObject*>(physics::GetUser(body)) : nullptr;
}

// Serves as the radius of a sphere around the object in the approach test. A box with half extents
// 0.3, 0.9, 0.3 gives 0.9, so its corners reach slightly outside that sphere.
float LargestHalfExtent(const tOrientedBox& box) {
    return std::fmax(box.mHalfExtents.x, std::fmax(box.mHalfExtents.y, box.mHalfExtents.z));
}

// Projects the point onto the line and clamps the result to the segment. For the point (1, 2, 0)
// and a segment from the origin to (4, 0, 0), t is 4 / 16 = 0.25, the closest point is (1, 0, 0)
// and the distance is 2. A segment of no length keeps t at 0 and measures to its start.
float DistanceToSegment(const COORD3& point, const COORD3& from, const COORD3& to) {
    const COORD3 segment = to - from;
    const float lengthSquared = Dot(segment, segment);
    float t = lengthSquared > 0.0f ? Dot(point - from, segment) / lengthSquared : 0.0f;
    t = std::fmax(0.0f, std::fmin(1.0f, t));
    const COORD3 closest = from + segment * t;
    const COORD3 apart = point - closest;
    return std::sqrt(Dot(apart, apart));
}

// The capsule the contact hooks measure against, in the character's frame.
struct tCapsule {
    COORD3 mA, mB;
    float mRadius;
};
tCapsule CapsuleOf(const physics::cCharacterRigidBody& character) {
    const COORD3 up = FromKit(character.GetUp());
    physics::tVector a, b;
    float radius = 0.0f;
    if (physics::GetCapsuleSegment(physics::GetShape(character.GetBody()), a, b, radius))
        return {FromKit(a), FromKit(b), radius};
    // Used when the shape yields no capsule segment: an upright capsule whose ends lie at 0.3 -
    // 0.3 = 0 and 1.3 + 0.3 = 1.6 along the up axis.
    return {up * 0.3f, up * 1.3f, 0.3f};
}

}  // namespace

// Asks the first backing that exists, in the order character proxy, character rigid body, plain
// rigid body; with none the answer is unsupported. The type mask matters only to the proxy. The
// answer 3 is added to the kit's states: unsupported, but touching a steep side of an asked type.
// Normal and velocity are written whatever the state, so a caller has to look at the state before
// using them.
int32_t cPhysicsProxyObject::CheckSupport(COORD3* normal, COORD3* velocity, uint32_t typeMask) {
    physics::tSurfaceInfo surface;
    int32_t state = physics::SUPPORT_UNSUPPORTED;
    bool touching = false;
    // Without the physics library the step is 0, which is why the division for the plain rigid
    // body below is guarded.
    const float step = gLibPhysics ? gLibPhysics->mTimeStep : 0.0f;
    if (mCharacterProxy) {
        if (typeMask == 0) {
            state = mCharacterProxy->CheckSupport(ToKit(DOWN), surface);
        } else {
            physics::tProxyContact points[physics::MAX_PROXY_CONTACTS];
            int32_t count = 0;
            state = mCharacterProxy->CheckSupport(ToKit(DOWN), surface, points, physics::MAX_PROXY_CONTACTS, &count);
            // Keeps the loop inside the array should the reported count be larger than the room
            // given.
            if (count > physics::MAX_PROXY_CONTACTS) count = physics::MAX_PROXY_CONTACTS;
            if (state == physics::SUPPORT_SUPPORTED || state == physics::SUPPORT_SLIDING) {
                // Held only by a floor of the asked types or of the fixed world; steep sides of the asked
                // types only touch.
                bool floor = false;
                for (int32_t i = 0; i < count && !floor; ++i) {
                    cPhysicsObject* object = ObjectOf(points[i].body);
                    const bool typed = object && (object->mType & typeMask) != 0;
                    const bool fixed = points[i].body && physics::GetMotion(points[i].body) == physics::eMotion::FIXED;
                    if (!typed && !fixed) continue;
                    // With a height of 0.8 either kind of contact is a floor and ends the loop.
                    // With 0.5 an asked type is noted as touching, while a fixed body of another
                    // type is passed over.
                    if (points[i].normal.y >= FLOOR_NORMAL_HEIGHT)
                        floor = true;
                    else if (typed)
                        touching = true;
                }
                // The proxy may stand on something, but on nothing the caller asked about. Only
                // the state changes; the surface normal and velocity stay as the kit gave them.
                if (!floor) state = physics::SUPPORT_UNSUPPORTED;
            } else {
                state = physics::SUPPORT_UNSUPPORTED;
            }
        }
    } else if (mCharacterRigidBody) {
        state = mCharacterRigidBody->CheckSupport(step, surface);
    } else if (mRigidBody) {
        mRigidBody->CheckSupport(step, step > 0.0f ? 1.0f / step : 0.0f, surface);
        state = surface.supportedState;
    }
    if (normal) *normal = FromKit(surface.normal);
    if (velocity) *velocity = FromKit(surface.velocity);
    // Touching matters only when no floor was found: a steep side seen before a floor in the list
    // does not change a supported or sliding state.
    return state == physics::SUPPORT_UNSUPPORTED && touching ? 3 : state;
}

// Looks for the other object among the contacts that the character stands on. The proxy compares
// game objects, the character rigid body compares kit bodies, and an object backed only by a plain
// rigid body gets false.
bool cPhysicsProxyObject::IsTouching(const cPhysicsObject* other) {
    if (!other) return false;
    if (mCharacterProxy) {
        physics::tSurfaceInfo surface;
        physics::tProxyContact points[physics::MAX_PROXY_CONTACTS];
        int32_t count = 0;
        const int32_t state =
            mCharacterProxy->CheckSupport(ToKit(DOWN), surface, points, physics::MAX_PROXY_CONTACTS, &count);
        if (state == physics::SUPPORT_UNSUPPORTED) return false;
        if (count > physics::MAX_PROXY_CONTACTS) count = physics::MAX_PROXY_CONTACTS;
        for (int32_t i = 0; i < count; ++i)
            if (ObjectOf(points[i].body) == other) return true;
        return false;
    }
    if (mCharacterRigidBody) {
        physics::cBody* otherBody = other->GetRigidBody();
        mCharacterRigidBody->GatherContacts();
        const physics::tProxyContact* contacts = nullptr;
        const int32_t count = mCharacterRigidBody->GetGroundContacts(contacts);
        // Without the test of otherBody, an object that has no rigid body would match a contact
        // that has no body.
        for (int32_t i = 0; i < count; ++i)
            if (otherBody && contacts[i].body == otherBody) return true;
    }
    return false;
}

// Tells whether an object of either type, keeping its present velocity, will come close to this
// one within the given time. Each candidate's path is a straight segment and both objects count as
// spheres; this object's own movement is left out. All four pointers are required, and a missing
// one gives false.
bool cPhysicsObject::IsApproachedBy(const uint32_t* typeA, const uint32_t* typeB, const float* time,
                                    const float* reach) {
    physics::cBody* body = GetRigidBody();
    physics::cWorld* world = physics::cWorld::Get();
    if (!body || !physics::IsInWorld(body) || !world || !typeA || !typeB || !time || !reach) return false;
    // A time of zero would make the box endless.
    if (!(*time > 0.0f)) return false;
    tOrientedBox own;
    GetOrientedBox(own, 0.0f);
    const float radius = LargestHalfExtent(own);
    // A reach of 2, a time of 0.5 and a radius of 0.4 give 2 / 0.5 + 0.4 = 4.4 to each side.
    // Objects outside this box are not examined, however fast they are.
    const float range = *reach / *time + radius;
    const COORD3 position = GetPosition();
    constexpr int32_t MAX_CANDIDATES = 64;
    const physics::cBody* candidates[MAX_CANDIDATES];
    // At most MAX_CANDIDATES bodies come back, so in a crowded box some may go unexamined.
    const int32_t count = world->QueryAabb(ToKit(position - COORD3(range, range, range)),
                                           ToKit(position + COORD3(range, range, range)), candidates, MAX_CANDIDATES);
    for (int32_t i = 0; i < count; ++i) {
        cPhysicsObject* object = ObjectOf(candidates[i]);
        // Types are compared for equality here, whereas CheckSupport treats its argument as a mask
        // of types.
        if (!object || object == this || (object->mType != *typeA && object->mType != *typeB)) continue;
        const COORD3 velocity = object->GetLinearVelocity();
        if (Dot(velocity, velocity) < APPROACH_MIN_SPEED_SQUARED) continue;
        tOrientedBox box;
        object->GetOrientedBox(box, 0.0f);
        const COORD3 from = object->GetPosition();
        // An object 3 away that comes straight on at 4 per second ends 1 away after half a second;
        // with radii of 0.5 and 0.6 that is below 1.1 and counts as an approach.
        if (DistanceToSegment(position, from, from + velocity * *time) < LargestHalfExtent(box) + radius) return true;
    }
    return false;
}

// Turns the contacts near the body into planes and lets the simplex solver move along DOWN against
// them. Motion that comes out unchanged met nothing, and motion that is almost gone means the body
// is held. Normal, velocity and isDynamic are written only when at least one supporting plane was
// touched; otherwise they keep the caller's values.
void cProxyRigidBody::CheckSupport(float stepLength, float, physics::tSurfaceInfo& surface) const {
    physics::cWorld* world = physics::cWorld::Get();
    physics::tSurfaceConstraint planes[physics::MAX_SURFACE_CONSTRAINTS];
    int32_t count = 0;
    // Without a world, or for a body outside it, the count stays 0 and the solver runs with no
    // planes, which ends as unsupported.
    if (world && mBody && physics::IsInWorld(mBody)) {
        // The contacts the kit keeps for a body lie within its contact margin.
        constexpr float CONTACT_MARGIN = 0.2f;
        physics::tProxyContact contacts[physics::MAX_SURFACE_CONSTRAINTS];
        struct tSelf {
            // Keeps the body from being reported as a contact of its own shape.
            static bool Not(const physics::cBody* candidate, void* self) { return candidate != self; }
        };
        count = physics::FindNearContacts(physics::GetShape(mBody), physics::GetTransform(mBody), CONTACT_MARGIN,
                                          contacts, physics::MAX_SURFACE_CONSTRAINTS, tSelf::Not, mBody);
        for (int32_t i = 0; i < count; ++i) {
            physics::tSurfaceConstraint& plane = planes[i];
            // Fixed and keyframed partners move the plane; a dynamic one counts as still.
            plane = physics::ConstraintOf(contacts[i]);
            if (plane.priority == 0) plane.velocity = {};
            const COORD3 normal = FromKit(plane.normal);
            COORD3 velocity = FromKit(plane.velocity);
            // Overlap becomes a push along the normal: a distance of -0.05 with the normal (0, 1,
            // 0) adds 0.05 upwards to the velocity. This has to come before the next line, which
            // sets such a distance to 0 and loses the depth.
            if (plane.distance < -1.1920929e-7f) velocity = velocity + normal * -plane.distance;
            // Planes nearer than 0.1 count as touched already; those between 0.1 and the margin of
            // 0.2 keep their gap.
            if (plane.distance < 0.1f) plane.distance = 0.0f;
            plane.velocity = ToKit(velocity);
        }
    }
    physics::tSimplexOutput solved;
    physics::SolveSimplex(planes, count, ToKit(DOWN), stepLength, solved);
    const COORD3 output = FromKit(solved.velocity);
    int32_t state;
    if (std::fabs(output.x - DOWN.x) < 0.001f && std::fabs(output.y - DOWN.y) < 0.001f &&
        std::fabs(output.z - DOWN.z) < 0.001f) {
        state = physics::SUPPORT_UNSUPPORTED;
    } else if (Dot(output, output) < 0.001f) {
        state = physics::SUPPORT_SUPPORTED;
    } else {
        const float d = Dot(Normalised(output), DOWN);
        state = 1.0f - d * d < 0.0f ? physics::SUPPORT_SLIDING : physics::SUPPORT_SUPPORTED;
    }
    COORD3 normal, velocity;
    int32_t used = 0;
    bool dynamic = false;
    for (int32_t i = 0; i < count; ++i) {
        const COORD3 planeNormal = FromKit(planes[i].normal);
        // Only planes the solver ran into count, and only if their normal points up by more than
        // 0.08, so walls and ceilings add nothing to the averages.
        if (!solved.touched[i] || !(Dot(planeNormal, DOWN) < -0.08f)) continue;
        normal = normal + planeNormal;
        velocity = velocity + FromKit(planes[i].velocity);
        dynamic = dynamic || planes[i].priority == 0;
        ++used;
    }
    // Overrides the state worked out above: motion stopped by walls alone is no support.
    if (used == 0) {
        surface.supportedState = physics::SUPPORT_UNSUPPORTED;
        return;
    }
    surface.supportedState = state;
    surface.normal = ToKit(Normalised(normal));
    // The velocity is the plain mean over the supporting planes: one moving at 1 and one at rest
    // give 0.5.
    surface.velocity = ToKit(velocity * (1.0f / static_cast<float>(used)));
    surface.isDynamic = dynamic;
}

void cCharacterListener::ProcessContacts(physics::cCharacterRigidBody& character, physics::tProxyContact* contacts,
                                         int32_t& count, int32_t room) {
    // Unwelding comes first so that the slope points are built from the corrected normals.
    Unweld(character, contacts, count);
    AddSlopePoints(character, contacts, count, room);
}

// Replaces contact normals that disagree with the way the capsule would be pushed from that
// position. Contacts too far above or below the middle, too deep, or lying on the capsule's core
// keep their normals.
void cCharacterListener::Unweld(const physics::cCharacterRigidBody& character, physics::tProxyContact* contacts,
                                int32_t count) {
    const tCapsule capsule = CapsuleOf(character);
    const COORD3 up = FromKit(character.GetUp());
    const COORD3 mid = (capsule.mA + capsule.mB) * 0.5f;
    const COORD3 segment = capsule.mB - capsule.mA;
    const float half = std::sqrt(Dot(segment, segment)) * 0.5f;
    const COORD3 axis = Normalised(segment);
    const COORD3 origin = FromKit(physics::GetTransform(character.GetBody()).position);
    // Half the core's height along the up axis plus a share of the radius. For the fallback
    // capsule with a factor of 1 this is 0.5 + 0.3 = 0.8 either way from the middle.
    const float reach =
        std::fabs(Dot(up, capsule.mB - mid)) + character.GetInfo().unweldingHeightOffsetFactor * capsule.mRadius;
    for (int32_t i = 0; i < count; ++i) {
        physics::tProxyContact& contact = contacts[i];
        if (!(contact.distance > -capsule.mRadius)) continue;
        const COORD3 local = FromKit(contact.position) - origin - mid;
        if (std::fabs(Dot(local, up)) > reach) continue;
        // The clamp picks the nearest point of the core, so a contact beyond an end is measured
        // from that end, as on a round cap.
        const float along = std::fmax(-half, std::fmin(half, Dot(local, axis)));
        // From the contact back to the capsule's core: the way the capsule itself is pushed.
        const COORD3 direction = Normalised(axis * along - local);
        // Normalised returns zero for a contact on the core itself, where no direction can be
        // told.
        if (Dot(direction, direction) == 0.0f) continue;
        if (Dot(FromKit(contact.normal), direction) < UNWELD_AGREEMENT) contact.normal = ToKit(direction);
    }
}

void cCharacterListener::AddSlopePoints(const physics::cCharacterRigidBody& character, physics::tProxyContact* contacts,
                                        int32_t& count, int32_t room) {
    const tCapsule capsule = CapsuleOf(character);
    const COORD3 up = FromKit(character.GetUp());
    const COORD3 mid = (capsule.mA + capsule.mB) * 0.5f;
    const COORD3 origin = FromKit(physics::GetTransform(character.GetBody()).position);
    const float maxSlopeCosine = character.GetMaxSlopeCosine();
    // Fixed before the loop, because the points appended below must not be examined in turn.
    const int32_t original = count;
    for (int32_t i = 0; i < original; ++i) {
        const physics::tProxyContact& contact = contacts[i];
        if (contact.property != 0.0f) continue;
        const float height = Dot(FromKit(contact.position) - origin - mid, up);
        // Contacts 0.5 or more below the middle get a limit of 0, which no c above 0.01 can be
        // under, so they never gain a wall point.
        const float limit = height > -0.5f ? maxSlopeCosine : 0.0f;
        const COORD3 normal = FromKit(contact.normal);
        const float c = Dot(normal, up);
        // With a slope cosine of 0.7, a normal with c = 0.5 gains a wall and one with c = 0.8 does
        // not. At 0.01 or less the surface is already upright or faces down. A full array ends the
        // additions without a report.
        if (!(c > 0.01f && c < limit) || count >= room) continue;
        // Too steep to stand on: a wall point beside it keeps the character from climbing it.
        physics::tProxyContact wall = contact;
        // Takes out the upward part: (0.866, 0.5, 0) becomes (0.866, 0, 0) and then (1, 0, 0).
        wall.normal = ToKit(Normalised(normal - up * c));
        // A gap is closed, so a contact at 0.05 gives a wall at 0, while an overlap of -0.02
        // stays.
        wall.distance = std::fmin(contact.distance, 0.0f);
        wall.property = VERTICAL_POINT_MARKER;
        contacts[count++] = wall;
    }
}

// Moves the current velocity towards the desired one in a frame laid on the surface, then turns
// the result back into world space. The desired velocity must already be in that frame: x along
// tangent, y along across, z along the normal.
void CalculateSurfaceMovement(const tSurfaceMovementInput* input, COORD3* out) {
    if (!input || !out) return;
    COORD3 side = Cross(input->mForward, input->mUp);
    // Forward and up are parallel, or one of them is zero, so no frame can be built; *out keeps
    // its old value.
    if (Dot(side, side) < 1.1920929e-7f) return;
    side = Normalised(side);
    const COORD3& normal = input->mSurfaceNormal;
    // With the usual right-handed cross product, forward (0, 0, 1) and both up and normal (0, 1,
    // 0) give side (-1, 0, 0), tangent (0, 0, -1) and across (1, 0, 0). Tangent thus points
    // against forward, which decides the signs in mDesiredVelocity.
    const COORD3 tangent = Normalised(Cross(side, normal));
    const COORD3 across = Normalised(Cross(tangent, normal));
    // The surface's own velocity is taken out here and added back at the end, so the character is
    // carried along by moving ground.
    const COORD3 relative = input->mCurrentVelocity - input->mSurfaceVelocity;
    const COORD3 frame(Dot(relative, tangent), Dot(relative, across), Dot(relative, normal));
    COORD3 difference = input->mDesiredVelocity - frame;
    const float lengthSquared = Dot(difference, difference);
    // Once limited, the applied change is exactly this long. With a gain of 0.5, a limit of 2 and
    // a difference of 10, 0.5 * 100 exceeds 4, the difference shrinks to 2 / 0.5 = 4, and the gain
    // makes it 2.
    const float maxChange = input->mMaxVelocityChange;
    // The gain multiplies the squared length, not the squared product.
    if (input->mGain * lengthSquared > maxChange * maxChange && input->mGain != 0.0f)
        difference = difference * (maxChange / input->mGain / std::sqrt(lengthSquared));
    const COORD3 moved = frame + difference * input->mGain;
    *out = tangent * moved.x + across * moved.y + normal * moved.z + input->mSurfaceVelocity;
}
