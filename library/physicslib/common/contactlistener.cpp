// The contact adapter: objects from the bodies, the pair put in type order, the game called under the
// critical section "cCollisionListenerImpl".
#include "library/physicslib/common/contactlistener.h"

#include "library/physicslib/common/collisionfilter.h"
#include "library/systemlib/common/memory.h"
#include "library/systemlib/common/thread.h"
#include "platform/physics/characterproxy.h"
#include "platform/physics/physics.h"

namespace {

cMutex& ListenerSection() {
    static cMutex section("cCollisionListenerImpl");
    return section;
}

COORD3 FromKit(const physics::tVector& v) { return {v.x, v.y, v.z}; }

// What travels with one side of a contact when the pair is put in order.
struct tContactSide {
    uint32_t mKey;
    const physics::cBody* mEntity;
};

bool IsOwnerlessKind3(cPhysicsObject* object) { return object->AsKind3() && !object->mOwner; }

}  // namespace

// While set, a contact that involves a kind 3 object without an owner gets no mass scaling,
// whatever the listener asked for.
bool gAutomatedTestSwitch = false;

// Exchanges all that belongs to one side. Position, normal and distance stay, so the normal is not
// turned round.
void tCollisionReport::SwapSides() {
    auto swap = [](auto& a, auto& b) {
        auto value = a;
        a = b;
        b = value;
    };
    swap(mShapeKeyA, mShapeKeyB);
    swap(mMaterialA, mMaterialB);
    swap(mHasMaterialA, mHasMaterialB);
    swap(mEntityA, mEntityB);
    swap(mVelocityA, mVelocityB);
}

// Turns one kit contact into an ordered pair of objects, lets the listener accept or refuse it,
// and writes its modifiers back in the kit's body order. False means that a body has no object or
// that the listener refused; the response is then untouched. The normal keeps the kit's direction
// even when the pair was swapped.
bool DeliverContactAdded(cContactListener& listener, const physics::tContactPoint& point,
                         physics::tContactResponse& response) {
    cPhysicsObject* a = static_cast<cPhysicsObject*>(physics::GetUser(point.bodies[0]));
    cPhysicsObject* b = static_cast<cPhysicsObject*>(physics::GetUser(point.bodies[1]));
    if (!a || !b) return false;
    // A body that reports no key stands for the whole shape (0xFFFF, as a fresh report starts).
    tContactSide sideA{point.keys[0] < 0 ? 0xFFFFu : static_cast<uint32_t>(point.keys[0]), point.bodies[0]};
    tContactSide sideB{point.keys[1] < 0 ? 0xFFFFu : static_cast<uint32_t>(point.keys[1]), point.bodies[1]};
    OrderPair(a, b, sideA, sideB);

    tContactPointInfo info;
    info.mPosition = FromKit(point.position);
    info.mNormal = FromKit(point.normal);
    info.mDistance = point.distance;
    tContactModifiers modifiers;
    // Held to the end of the function, so no other contact delivered under this lock can come
    // between the question and the confirmation.
    cMutexLock lock(ListenerSection());
    if (!listener.OnContactAdded(a, b, 0, 0, info, &modifiers)) return false;
    // The ordered sides map back onto the kit's bodies.
    const int32_t kitA = sideA.mEntity == point.bodies[0] ? 0 : 1;
    const bool scalingAllowed = !gAutomatedTestSwitch || (!IsOwnerlessKind3(a) && !IsOwnerlessKind3(b));
    if (modifiers.mApplyMassScaling && scalingAllowed) {
        response.scaleMasses = true;
        const float factors[2] = {modifiers.mInverseMassFactorA, modifiers.mInverseMassFactorB};
        for (int32_t side = 0; side < 2; ++side) {
            float* scale = response.inverseMassScale[side == 0 ? kitA : 1 - kitA];
            const float f = factors[side];
            // The first three entries are only 0 or 1, and the fourth carries the factor: 0.5
            // gives {1, 1, 1, 0.5}, and 0 gives four zeros.
            const float axis = f != 0.0f ? 1.0f : 0.0f;
            scale[0] = scale[1] = scale[2] = axis;
            scale[3] = f;
        }
    }
    if (modifiers.mApplySecondModifier) {
        response.softContact = true;
        // The numbers run against the order here: value 2 is the impulse fraction and value 1 the
        // largest acceleration.
        response.impulseFraction = modifiers.mSecondValue2;
        response.maxAcceleration = modifiers.mSecondValue1;
    }
    // A contact between two bodies of one object is accepted, but no confirmation is sent for it.
    if (a == b) return true;
    tCollisionReport report;
    report.mPosition = info.mPosition;
    report.mNormal = info.mNormal;
    report.mDistance = info.mDistance;
    report.mShapeKeyA = sideA.mKey;
    report.mShapeKeyB = sideB.mKey;
    report.mEntityA = sideA.mEntity;
    report.mEntityB = sideB.mEntity;
    listener.OnContactConfirmed(a, b, &report);
    return true;
}

// Gives the listener the ordered pair and copies its scales onto the kit's bodies. kitA and kitB
// travel through OrderPair as the side data, so after a swap they are 1 and 0 and still say which
// body each scale belongs to. A body without an object reaches the listener as null, and the kit's
// order is then kept.
void DeliverContactProcess(cContactListener& listener, const physics::cBody* a, const physics::cBody* b,
                           physics::tContactResponse& response) {
    cPhysicsObject* objectA = static_cast<cPhysicsObject*>(physics::GetUser(a));
    cPhysicsObject* objectB = static_cast<cPhysicsObject*>(physics::GetUser(b));
    int32_t kitA = 0, kitB = 1;
    OrderPair(objectA, objectB, kitA, kitB);
    tContactProcessModifiers modifiers;
    {
        // The lock covers just the listener's call; what follows uses only locals and this
        // contact's response.
        cMutexLock lock(ListenerSection());
        listener.OnContactProcess(objectA, objectB, &modifiers);
    }
    if (!modifiers.mApply) return;
    response.scaleMasses = true;
    const COORD4* scales[2] = {&modifiers.mScaleA, &modifiers.mScaleB};
    const int32_t kit[2] = {kitA, kitB};
    for (int32_t side = 0; side < 2; ++side) {
        float* scale = response.inverseMassScale[kit[side]];
        scale[0] = scales[side]->x;
        scale[1] = scales[side]->y;
        scale[2] = scales[side]->z;
        scale[3] = scales[side]->w;
    }
}

void DeliverContactRemoved(cContactListener& listener, const physics::cBody* a, const physics::cBody* b) {
    cPhysicsObject* objectA = static_cast<cPhysicsObject*>(physics::GetUser(a));
    cPhysicsObject* objectB = static_cast<cPhysicsObject*>(physics::GetUser(b));
    // OrderPair needs something to swap along with the objects; nothing is read from these
    // afterwards.
    int32_t unused = 0, unusedB = 0;
    OrderPair(objectA, objectB, unused, unusedB);
    cMutexLock lock(ListenerSection());
    listener.OnContactRemoved(objectA, objectB);
}

// Offers each plane that has a body to the listener, together with that body's object. Points and
// planes share an index only up to the smaller count: with 3 points and 5 planes, planes 0 to 2
// are offered, while 3 and 4 have their velocity cleared.
void DeliverProxyManifold(cProxyListener& listener, tProxyManifold& manifold) {
    const int32_t points = manifold.mNumPoints < manifold.mNumPlanes ? manifold.mNumPoints : manifold.mNumPlanes;
    for (int32_t i = 0; i < points; ++i) {
        if (!manifold.mBodies[i]) continue;
        // The listener works on a copy, so changes it makes while answering false are dropped.
        tSurfacePlane plane = manifold.mPlanes[i];
        if (listener.OnSurface(static_cast<cPhysicsObject*>(physics::GetUser(manifold.mBodies[i])), &plane)) {
            manifold.mPlanes[i] = plane;
        }
    }
    for (int32_t i = points; i < manifold.mNumPlanes; ++i) {
        for (float& v : manifold.mPlanes[i].mVelocity) v = 0.0f;
    }
}

// Builds one list of distinct objects for the event. The other proxy's object goes in first, ahead
// of the check for room; once MAX_OBJECTS is reached, further objects are left out without a
// report.
void DeliverCharacterInteraction(cProxyListener& listener, const COORD3& position, const COORD3& normal,
                                 const tProxyManifold& first, const tProxyManifold& second,
                                 cPhysicsObject* otherProxy) {
    tCharacterInteraction interaction;
    interaction.mPosition = position;
    interaction.mNormal = normal;
    if (otherProxy) interaction.mObjects[interaction.mNumObjects++] = otherProxy;
    for (const tProxyManifold* manifold : {&first, &second}) {
        for (int32_t i = 0; i < manifold->mNumPoints; ++i) {
            auto* object = static_cast<cPhysicsObject*>(physics::GetUser(manifold->mBodies[i]));
            if (!object || interaction.mNumObjects >= tCharacterInteraction::MAX_OBJECTS) continue;
            bool known = false;
            for (int32_t k = 0; k < interaction.mNumObjects; ++k) known = known || interaction.mObjects[k] == object;
            if (!known) interaction.mObjects[interaction.mNumObjects++] = object;
        }
    }
    listener.OnCharacterInteraction(&interaction);
}

// ---- The character proxy adapter ----

namespace {

cPhysicsObject* ObjectOf(const physics::cBody* body) {
    return body ? static_cast<cPhysicsObject*>(physics::GetUser(body)) : nullptr;
}

// Copies only the bodies and leaves the planes unfilled. Contacts past MAX_PLANES are cut off, and
// the plane count is a default that ProcessConstraints replaces.
void ToManifold(const physics::tProxyContact* contacts, int32_t count, tProxyManifold& manifold) {
    manifold.mNumPoints = count < tProxyManifold::MAX_PLANES ? count : tProxyManifold::MAX_PLANES;
    manifold.mNumPlanes = manifold.mNumPoints;
    for (int32_t i = 0; i < manifold.mNumPoints; ++i) manifold.mBodies[i] = contacts[i].body;
}

// Translates the kit's proxy callbacks into the game's listener types and back. It holds only a
// reference to its listener, which creates and deletes it.
class cProxyListenerAdapter : public physics::cCharacterProxyListener {
public:
    explicit cProxyListenerAdapter(cProxyListener& listener) : mListener(listener) {}

    // Copies the constraints into a manifold, lets the listener edit it, and writes normal,
    // distance and velocity back to the kit. Constraints past MAX_PLANES are neither shown nor
    // changed, and other fields, such as the priority, stay as they were.
    void ProcessConstraints(physics::cCharacterProxy&, const physics::tProxyContact* contacts, int32_t contactCount,
                            physics::tSurfaceConstraint* constraints, int32_t constraintCount) override {
        tProxyManifold manifold;
        ToManifold(contacts, contactCount, manifold);
        manifold.mNumPlanes =
            constraintCount < tProxyManifold::MAX_PLANES ? constraintCount : tProxyManifold::MAX_PLANES;
        for (int32_t i = 0; i < manifold.mNumPlanes; ++i) {
            const physics::tSurfaceConstraint& c = constraints[i];
            tSurfacePlane& plane = manifold.mPlanes[i];
            plane.mPlane[0] = c.normal.x;
            plane.mPlane[1] = c.normal.y;
            plane.mPlane[2] = c.normal.z;
            plane.mPlane[3] = c.distance;
            plane.mVelocity[0] = c.velocity.x;
            plane.mVelocity[1] = c.velocity.y;
            plane.mVelocity[2] = c.velocity.z;
            plane.mVelocity[3] = 0.0f;
        }
        DeliverProxyManifold(mListener, manifold);
        // Every copied plane is written back, not just those the listener changed, because
        // DeliverProxyManifold may also have cleared velocities.
        for (int32_t i = 0; i < manifold.mNumPlanes; ++i) {
            const tSurfacePlane& plane = manifold.mPlanes[i];
            constraints[i].normal = {plane.mPlane[0], plane.mPlane[1], plane.mPlane[2]};
            constraints[i].distance = plane.mPlane[3];
            constraints[i].velocity = {plane.mVelocity[0], plane.mVelocity[1], plane.mVelocity[2]};
        }
    }
    void ContactAdded(physics::cCharacterProxy&, const physics::tProxyContact& contact) override {
        cPhysicsObject* object = ObjectOf(contact.body);
        if (!object) return;
        const COORD3 position = FromKit(contact.position), normal = FromKit(contact.normal);
        mListener.OnContactAdded(object, &position, &normal);
    }
    void ContactRemoved(physics::cCharacterProxy&, const physics::tProxyContact& contact) override {
        cPhysicsObject* object = ObjectOf(contact.body);
        if (!object) return;
        const COORD3 position = FromKit(contact.position), normal = FromKit(contact.normal);
        mListener.OnContactRemoved(object, &position, &normal);
    }
    void CharacterInteraction(physics::cCharacterProxy& proxy, physics::cCharacterProxy& other,
                              const physics::tProxyContact& contact) override {
        tProxyManifold first, second;
        const physics::tProxyContact* contacts = nullptr;
        ToManifold(contacts, proxy.GetManifold(contacts), first);
        ToManifold(contacts, other.GetManifold(contacts), second);
        // The other character's object hangs on its phantom, not on a contact body.
        auto* otherObject = static_cast<cPhysicsObject*>(physics::GetUser(other.GetPhantom()));
        DeliverCharacterInteraction(mListener, FromKit(contact.position), FromKit(contact.normal), first, second,
                                    otherObject);
    }
    void ObjectInteraction(physics::cCharacterProxy&, const physics::tObjectInteraction& event,
                           physics::tObjectImpulse& impulse) override {
        cPhysicsObject* object = ObjectOf(event.body);
        if (!object) return;
        tObjectInteractionInput input;
        input.mPosition = FromKit(event.position);
        input.mNormal = FromKit(event.normal);
        input.mObject = object;
        tObjectInteractionOutput output;
        // The output starts as the kit's own values, words 0 to 3 the impulse and 4 to 7 the
        // point, so a listener that writes nothing leaves both as they were.
        for (int32_t i = 0; i < 4; ++i) {
            output.mWords[i] = impulse.impulse[i];
            output.mWords[4 + i] = impulse.point[i];
        }
        mListener.OnObjectInteraction(&input, &output);
        for (int32_t i = 0; i < 4; ++i) {
            impulse.impulse[i] = output.mWords[i];
            impulse.point[i] = output.mWords[4 + i];
        }
    }

private:
    cProxyListener& mListener;
};

}  // namespace

// The adapter just stores the reference and calls nothing through it yet, which matters because
// the derived listener is not built at this point.
cProxyListener::cProxyListener() : mAdapter(new (MAP_PHYSICS, 0, MEM_TEMP) cProxyListenerAdapter(*this)) {}

// The adapter ends with its listener, so a proxy that still holds it must let go of it first.
cProxyListener::~cProxyListener() { delete mAdapter; }
