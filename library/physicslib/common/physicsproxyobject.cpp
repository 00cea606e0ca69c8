// The proxy object's operations over its three backings, and the actor proxy's pose shapes.
#include "library/physicslib/common/physicsproxyobject.h"

#include <cmath>

#include "library/physicslib/common/contactlistener.h"
#include "library/physicslib/common/physicslib.h"
#include "library/systemlib/common/debug.h"
#include "library/systemlib/common/memory.h"

namespace {

// These helpers sit in an unnamed namespace, so they are private to this source file and do not
// clash with others of the same name.
physics::tVector ToKit(const COORD3& v) { return {v.x, v.y, v.z}; }
COORD3 FromKit(const physics::tVector& v) { return {v.x, v.y, v.z}; }

}  // namespace

cPhysicsProxyObject::~cPhysicsProxyObject() {
    // A kit proxy that outlives its object must not call the listener that goes with it.
    if (mCharacterProxy && mOwnedListener) mCharacterProxy->RemoveListener(mOwnedListener->GetAdapter());
    // Must follow the removal above, which reads the adapter out of the listener. Deleting a null
    // pointer does nothing, so an object without its own listener needs no test.
    delete mOwnedListener;
}

// Covers the two backings that have a body, the character rigid body first. The methods below test
// mCharacterProxy before they call this, because a character proxy is moved through its phantom
// and not through a body.
physics::cBody* cPhysicsProxyObject::GetRigidBody() const {
    if (mCharacterRigidBody) return mCharacterRigidBody->GetBody();
    return mRigidBody ? mRigidBody->mBody : nullptr;
}

// Unlike the base method, which takes the kit's world box, this one builds the box from the
// shape's local box and the pose, so phantom and body backings share one calculation.
void cPhysicsProxyObject::GetAabb(float* out, float tolerance) const {
    for (int32_t i = 0; i < 6; ++i) out[i] = 0.0f;
    const physics::cShape* shape = nullptr;
    physics::tTransform pose;
    if (mCharacterProxy) {
        shape = GetCurrentShape();
        pose = physics::GetPhantomTransform(mPhantom);
    } else if (physics::cBody* body = GetRigidBody()) {
        shape = physics::GetShape(body);
        pose = physics::GetTransform(body);
    }
    // With no backing, or a backing without a shape, the zeros written at the start are the
    // answer.
    if (!shape) return;
    physics::tVector min, max;
    physics::GetShapeLocalAabb(shape, min, max);
    // The box of the shape's box turned into the pose: each world axis takes the turned corners' extremes.
    const MATRIX44 rotation = MATRIX44::FromQuatTranslation(
        QUAT(pose.rotation.x, pose.rotation.y, pose.rotation.z, pose.rotation.w), COORD3());
    // The bounds start inside out so that the first corner replaces all six values.
    COORD3 low(1e30f, 1e30f, 1e30f), high(-1e30f, -1e30f, -1e30f);
    for (int32_t corner = 0; corner < 8; ++corner) {
        // The three low bits of the counter pick min or max for each axis, which visits all eight
        // corners. Corner 5 is binary 101: max x, min y, max z.
        const COORD3 local(corner & 1 ? max.x : min.x, corner & 2 ? max.y : min.y, corner & 4 ? max.z : min.z);
        const COORD3 world = rotation.TransformVector(local) + FromKit(pose.position);
        // A box reaching 1 to each side and turned 45 degrees about y ends up reaching about 1.414
        // along x and z, and still 1 along y.
        low = COORD3(std::fmin(low.x, world.x), std::fmin(low.y, world.y), std::fmin(low.z, world.z));
        high = COORD3(std::fmax(high.x, world.x), std::fmax(high.y, world.y), std::fmax(high.z, world.z));
    }
    const float values[6] = {low.x - tolerance,  low.y - tolerance,  low.z - tolerance,
                             high.x + tolerance, high.y + tolerance, high.z + tolerance};
    for (int32_t i = 0; i < 6; ++i) out[i] = values[i];
}

void cPhysicsProxyObject::SetTransform(const MATRIX44& matrix) {
    // The matrix goes through the same axis and angle conversion as in the base class, so both
    // kinds of object hand the kit a rebuilt rotation.
    tKitTransform kit;
    MatrixToKitTransform(matrix, kit);
    physics::tTransform transform;
    transform.position = ToKit(kit.mTranslation);
    transform.rotation = {kit.mRotation.x, kit.mRotation.y, kit.mRotation.z, kit.mRotation.w};
    if (mCharacterProxy) {
        // A character proxy's pose is held in two places: GetRotation reads the phantom and
        // GetPosition asks the proxy. Both have to be told, or the getters would disagree after a
        // move.
        physics::SetPhantomTransform(mPhantom, transform);
        mCharacterProxy->SetPosition(transform.position);
    } else if (physics::cBody* body = GetRigidBody()) {
        physics::SetTransform(body, transform);
    }
}

void cPhysicsProxyObject::GetTransform(MATRIX44& matrix) const {
    // Starts from the kit's default transform, which is what gets converted when the object has no
    // backing at all.
    physics::tTransform transform;
    if (mCharacterProxy)
        transform = physics::GetPhantomTransform(mPhantom);
    else if (physics::cBody* body = GetRigidBody())
        transform = physics::GetTransform(body);
    const QUAT rotation(transform.rotation.x, transform.rotation.y, transform.rotation.z, transform.rotation.w);
    KitTransformToMatrix({FromKit(transform.position), rotation}, matrix);
}

void cPhysicsProxyObject::SetPosition(const COORD3& p) {
    // Infinities are refused with NaNs: the kit would throw the proxy out of its broadphase.
    if (!std::isfinite(p.x) || !std::isfinite(p.y) || !std::isfinite(p.z)) {
        // The line is the one the game's assertion reports carry for this check.
        dbAssertFailed("!IsNan(pos.x) && !IsNan(pos.y) && !IsNan(pos.z) && \"Bad pos parameter\"", __FILE__, 516);
        return;
    }
    if (mCharacterProxy) {
        mCharacterProxy->SetPosition(ToKit(p));
    } else if (physics::cBody* body = GetRigidBody()) {
        // The body's present transform is read first so that its rotation survives the move.
        physics::tTransform transform = physics::GetTransform(body);
        transform.position = ToKit(p);
        physics::SetTransform(body, transform);
    }
}

void cPhysicsProxyObject::SetRotation(const QUAT& rotation) {
    const float length = std::sqrt(rotation.x * rotation.x + rotation.y * rotation.y + rotation.z * rotation.z +
                                   rotation.w * rotation.w);
    // The negated comparison stops a NaN length as well as zero, and the second test stops an
    // infinite one. Such a rotation is dropped without an assertion, and the old one stays.
    if (!(length > 0.0f) || !std::isfinite(length)) return;
    const physics::tQuaternion q{rotation.x / length, rotation.y / length, rotation.z / length, rotation.w / length};
    // The body is forced to null for a character proxy, so control falls to the phantom branch. In
    // both branches the old transform is read back to keep the position.
    if (physics::cBody* body = mCharacterProxy ? nullptr : GetRigidBody()) {
        physics::tTransform transform = physics::GetTransform(body);
        transform.rotation = q;
        physics::SetTransform(body, transform);
    } else if (mCharacterProxy && mPhantom) {
        physics::tTransform transform = physics::GetPhantomTransform(mPhantom);
        transform.rotation = q;
        physics::SetPhantomTransform(mPhantom, transform);
    }
}

void cPhysicsProxyObject::SetAngularVelocity(const COORD3& velocity) {
    // A character proxy takes no spin; GetAngularVelocity matches this by returning a default
    // vector for it.
    if (mCharacterProxy) return;
    if (mCharacterRigidBody) {
        physics::SetAngularVelocity(mCharacterRigidBody->GetBody(), ToKit(velocity));
    } else if (mRigidBody) {
        // The plain body is activated before it is given its velocity; SetVelocity keeps the same
        // order.
        physics::Activate(mRigidBody->mBody);
        physics::SetAngularVelocity(mRigidBody->mBody, ToKit(velocity));
    }
}

COORD3 cPhysicsProxyObject::GetPosition() const {
    if (mCharacterProxy) return FromKit(mCharacterProxy->GetPosition());
    if (physics::cBody* body = GetRigidBody()) return FromKit(physics::GetTransform(body).position);
    return COORD3();
}

QUAT cPhysicsProxyObject::GetRotation() const {
    // Without a backing, or for a character proxy whose phantom is not set, the kit's default
    // quaternion is returned.
    physics::tQuaternion q;
    if (mCharacterProxy) {
        if (mPhantom) q = physics::GetPhantomTransform(mPhantom).rotation;
    } else if (physics::cBody* body = GetRigidBody()) {
        q = physics::GetTransform(body).rotation;
    }
    return QUAT(q.x, q.y, q.z, q.w);
}

COORD3 cPhysicsProxyObject::GetLinearVelocity() const {
    if (mCharacterProxy) return FromKit(mCharacterProxy->GetLinearVelocity());
    if (mCharacterRigidBody) return FromKit(mCharacterRigidBody->GetLinearVelocity());
    if (mRigidBody) return FromKit(physics::GetLinearVelocity(mRigidBody->mBody));
    return COORD3();
}

COORD3 cPhysicsProxyObject::GetAngularVelocity() const {
    if (mCharacterProxy) return COORD3();
    if (physics::cBody* body = GetRigidBody()) return FromKit(physics::GetAngularVelocity(body));
    return COORD3();
}

// The time step matters to the character rigid body alone; the other two backings ignore it and
// take the velocity at once.
void cPhysicsProxyObject::SetVelocity(const COORD3& velocity, float timeStep) {
    if (mCharacterProxy) {
        mCharacterProxy->SetLinearVelocity(ToKit(velocity));
    } else if (mCharacterRigidBody) {
        physics::cBody* body = mCharacterRigidBody->GetBody();
        const physics::eMotion motion = physics::GetMotion(body);
        // A fixed or keyframed character body is left alone, and it is not activated either,
        // because the return comes before both branches.
        if (motion == physics::eMotion::FIXED || motion == physics::eMotion::KEYFRAMED) return;
        // A non-zero step hands the change to the character body's own setter together with the
        // time it has. Zero means set it directly, which is what CopyStateFrom asks for.
        if (timeStep != 0.0f) {
            mCharacterRigidBody->SetLinearVelocity(ToKit(velocity), timeStep);
        } else {
            physics::Activate(body);
            physics::SetLinearVelocity(body, ToKit(velocity));
        }
    } else if (mRigidBody) {
        physics::Activate(mRigidBody->mBody);
        physics::SetLinearVelocity(mRigidBody->mBody, ToKit(velocity));
    }
}

void cPhysicsProxyObject::CreateBacking(tProxyDescription& description) {
    if (!gLibPhysics) return;
    // The description's kind picks the backing: 0 a character proxy, 1 a character rigid body, 2 a
    // plain rigid body. Any other number creates nothing.
    switch (description.mKind) {
        case 0: gLibPhysics->CreateCharacterProxy(description.mCharacterProxyInfo, this, mProxyOwner); break;
        case 1:
            // Writes into the caller's description, which is why the parameter is not const. The
            // shape comes from slot 0, so it must be set before this call; kind 2 relies on the
            // same slot.
            description.mCharacterRigidBodyInfo.shape = GetShape(0);
            gLibPhysics->CreateCharacterRigidBody(description.mCharacterRigidBodyInfo, this, mCharacterRigidBody, mId);
            break;
        case 2: {
            physics::cBody* body = gLibPhysics->CreateProxyRigidBody(GetShape(0), description.mRigidBodyInfo.mPosition,
                                                                     description.mRigidBodyInfo.mRotation, this, mId);
            // The wrapper is made only once the library has returned a body, so the code that
            // reads mRigidBody->mBody never meets a wrapper built here around null.
            if (body) mRigidBody = new (MAP_PHYSICS, 0, MEM_PERM) cProxyRigidBody(body);
            break;
        }
        default: break;
    }
}

void cPhysicsProxyObject::AddToWorld() {
    if (!gLibPhysics) return;
    if (mCharacterProxy) {
        // Skips a phantom that is already in the world, so a repeated call does not add it twice.
        if (mPhantom && !physics::IsInWorld(mPhantom)) gLibPhysics->AddPhantom(mPhantom);
    } else if (mCharacterRigidBody) {
        // The library's add activates the body as it enters.
        gLibPhysics->AddEntity(mCharacterRigidBody->GetBody());
    } else if (mRigidBody) {
        gLibPhysics->AddEntity(mRigidBody->mBody);
    }
}

void cPhysicsProxyObject::RemoveFromWorld() {
    if (!gLibPhysics) return;
    if (mCharacterProxy) {
        if (mPhantom) gLibPhysics->RemovePhantom(mPhantom);
    } else if (physics::cBody* body = GetRigidBody()) {
        // Both body backings leave the same way, since GetRigidBody answers for either.
        gLibPhysics->RemoveEntity(body);
    }
}

// A phantom is taken out of the world, given its shape and put in again; the two body backings get
// the new shape in place.
void cPhysicsProxyObject::ChangeShape(physics::cShape* shape) {
    if (mCharacterProxy) {
        physics::cPhantom* phantom = mCharacterProxy->GetPhantom();
        // If the phantom stayed in the pending list, it could be added from there later, on top of
        // the direct add below.
        if (gLibPhysics) gLibPhysics->mPendingPhantoms.Remove(phantom);
        physics::cWorld* world = physics::cWorld::Get();
        // The shape is swapped while the phantom is outside, so the world does not hold it under
        // bounds that belong to the old shape. The lock covers the removal and the add separately,
        // not the swap between them.
        if (physics::IsInWorld(phantom) && world) {
            world->Lock();
            world->RemovePhantoms(&phantom, 1);
            world->Unlock();
        }
        physics::SetPhantomShape(phantom, shape);
        // The test is made afresh after the removal. It also holds for a phantom that was waiting
        // or outside before the call, so with a world present the phantom ends up inside it.
        if (!physics::IsInWorld(phantom) && world) {
            world->Lock();
            world->AddPhantoms(&phantom, 1);
            world->Unlock();
        }
        mPhantom = phantom;
    } else if (mCharacterRigidBody) {
        physics::SetShape(mCharacterRigidBody->GetBody(), shape);
    } else if (mRigidBody) {
        physics::SetShape(mRigidBody->mBody, shape);
    }
}

// Carries over position, linear velocity, the active flag, the shape values and the shape index.
// Rotation and spin are not copied, and the index is taken over without a call to ChangeShape, so
// the backing's own shape is not swapped here.
void cPhysicsProxyObject::CopyStateFrom(cPhysicsProxyObject& other) {
    SetPosition(other.GetPosition());
    SetVelocity(other.GetLinearVelocity(), 0.0f);
    mActive = other.mActive;
    CopyShapeValues(other);
    mShapeIndex = other.mShapeIndex;
}

void cPhysicsProxyObject::DetachPhantom() {
    // The pointer is kept after the removal, so AddToWorld can later put the same phantom back.
    if (mPhantom && physics::IsInWorld(mPhantom) && gLibPhysics) gLibPhysics->RemovePhantom(mPhantom);
    mActive = true;
}

// Moves a point down by the shape offset and forward along the heading by the extra. With offset
// 0.9, extra 0.5 and heading 0, (1, 2, 3) becomes (1, 1.1, 3.5). Heading 0 faces +z, and the angle
// is in radians.
void cPhysicsProxyObject::ProjectOntoGround(COORD3& out, const COORD3& point, float heading) const {
    out = point;
    out.y -= GetShapeOffset();
    const float extra = GetShapeExtra();
    if (extra > 0.0f) {
        out.x += std::sin(heading) * extra;
        out.z += std::cos(heading) * extra;
    }
}

// The exact reverse of ProjectOntoGround, up to rounding: (1, 1.1, 3.5) goes back to (1, 2, 3).
// This holds only with the same heading and while the offset and extra are unchanged, so the two
// methods must be edited together.
void cPhysicsProxyObject::ProjectFromGround(COORD3& out, const COORD3& point, float heading) const {
    out = point;
    out.y += GetShapeOffset();
    const float extra = GetShapeExtra();
    if (extra > 0.0f) {
        out.x -= std::sin(heading) * extra;
        out.z -= std::cos(heading) * extra;
    }
}

// ---- The actor proxy ----

namespace {
// The one range check for the per-slot arrays. It has to run before any indexing, since the arrays
// are not checked elsewhere.
bool IsSlot(int32_t index) { return index >= 0 && index < cActorProxyObject::SHAPE_SLOTS; }
}  // namespace

void cActorProxyObject::UpdateCollisionFilter(bool) {
    if (mCharacterProxy && gLibPhysics) gLibPhysics->UpdateCollisionFilterOnProxy(this);
}

void cActorProxyObject::GetOrientedBox(tOrientedBox& out, float) const {
    // The position is at the bottom of the box, so the centre is raised by half the height. The
    // box is a fixed upright one, 1.3 wide and deep, and it follows neither the actor's rotation
    // nor the selected shape.
    out.mCenter = GetPosition() + COORD3(0.0f, HALF_HEIGHT, 0.0f);
    out.mRotation = QUAT();
    out.mHalfExtents = COORD3(0.65f, HALF_HEIGHT, 0.65f);
}

void cActorProxyObject::AddValue(uint32_t value) {
    // The count doubles as the next free slot. Once SHAPE_SLOTS values are stored, further ones
    // are dropped silently and the count stops there.
    if (!IsSlot(mValueCount)) return;
    mValueList[mValueCount++] = value;
}

// Only the range is checked, not the count: a slot that was never filled still gives a pointer,
// and an index outside the range gives null, which callers must test for.
uint32_t* cActorProxyObject::GetValue(int32_t index) { return IsSlot(index) ? &mValueList[index] : nullptr; }

void cActorProxyObject::Integrate(float timeStep) {
    // A step too short to move anything is no step: it takes neither the lock nor the world's time.
    if (!mCharacterProxy || !mActive || !(timeStep >= MIN_STEP)) return;
    const COORD3 gravity = gLibPhysics ? gLibPhysics->GetGravity() : COORD3();
    // The step casts through and pushes what is in the world, so it holds the world lock; the actor
    // controller holding it across its whole step takes it once more (the lock is recursive).
    physics::cWorld* world = physics::cWorld::Get();
    // The same world pointer is tested for the lock and the unlock, so the two stay paired;
    // without a world the step runs unlocked.
    if (world) world->Lock();
    mCharacterProxy->Integrate(timeStep, ToKit(gravity));
    if (world) world->Unlock();
}

void cActorProxyObject::SelectShape(int32_t index) {
    // The range test must come before the array read. Selecting the current index does nothing,
    // even if SetShape has since put another shape in that slot. An empty slot is refused, so the
    // old shape and index stay.
    if (index == mShapeIndex || !IsSlot(index) || !mShapes[index]) return;
    mShapeIndex = index;
    ChangeShape(mShapes[index]);
}

void cActorProxyObject::SetShapeOffset(int32_t index, float offset) {
    if (IsSlot(index)) mShapeOffsets[index] = offset;
}

// Fills the slot and nothing more: the backing keeps the shape it has until ChangeShape is called,
// by SelectShape for instance.
void cActorProxyObject::SetShape(int32_t index, physics::cShape* shape, float offset) {
    if (!IsSlot(index)) return;
    mShapes[index] = shape;
    mShapeOffsets[index] = offset;
}

physics::cShape* cActorProxyObject::GetShape(int32_t index) const { return IsSlot(index) ? mShapes[index] : nullptr; }

void cActorProxyObject::SetShapeExtra(int32_t index, float value) {
    if (IsSlot(index)) mShapeExtras[index] = value;
}

void cActorProxyObject::CopyShapeValues(cPhysicsProxyObject& other) {
    // The AsKind9 query serves as the type test, and the cast relies on only actor proxies
    // answering it. Another kind of proxy gives null and leaves the values here as they were.
    auto* actor = static_cast<cActorProxyObject*>(other.AsKind9());
    if (!actor) return;
    // Offsets and extras are copied for every slot, but the shapes themselves are not, so both
    // actors need matching shapes in matching slots for the numbers to fit.
    for (int32_t i = 0; i < SHAPE_SLOTS; ++i) {
        mShapeOffsets[i] = actor->mShapeOffsets[i];
        mShapeExtras[i] = actor->mShapeExtras[i];
    }
}
