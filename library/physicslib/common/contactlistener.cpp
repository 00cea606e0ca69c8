// The contact adapter: objects from the bodies, the pair put in type order, the game called under the
// critical section "cCollisionListenerImpl".
#include "library/physicslib/common/contactlistener.h"

#include "library/physicslib/common/collisionfilter.h"
#include "library/systemlib/common/thread.h"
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

bool gAutomatedTestSwitch = false;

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
            const float axis = f != 0.0f ? 1.0f : 0.0f;
            scale[0] = scale[1] = scale[2] = axis;
            scale[3] = f;
        }
    }
    if (modifiers.mApplySecondModifier) {
        response.softContact = true;
        response.impulseFraction = modifiers.mSecondValue2;
        response.maxAcceleration = modifiers.mSecondValue1;
    }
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

void DeliverContactProcess(cContactListener& listener, const physics::cBody* a, const physics::cBody* b,
                           physics::tContactResponse& response) {
    cPhysicsObject* objectA = static_cast<cPhysicsObject*>(physics::GetUser(a));
    cPhysicsObject* objectB = static_cast<cPhysicsObject*>(physics::GetUser(b));
    int32_t kitA = 0, kitB = 1;
    OrderPair(objectA, objectB, kitA, kitB);
    tContactProcessModifiers modifiers;
    {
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
    int32_t unused = 0, unusedB = 0;
    OrderPair(objectA, objectB, unused, unusedB);
    cMutexLock lock(ListenerSection());
    listener.OnContactRemoved(objectA, objectB);
}

void DeliverProxyManifold(cProxyListener& listener, tProxyManifold& manifold) {
    const int32_t points = manifold.mNumPoints < manifold.mNumPlanes ? manifold.mNumPoints : manifold.mNumPlanes;
    for (int32_t i = 0; i < points; ++i) {
        if (!manifold.mBodies[i]) continue;
        tSurfacePlane plane = manifold.mPlanes[i];
        if (listener.OnSurface(static_cast<cPhysicsObject*>(physics::GetUser(manifold.mBodies[i])), &plane)) {
            manifold.mPlanes[i] = plane;
        }
    }
    for (int32_t i = points; i < manifold.mNumPlanes; ++i) {
        for (float& v : manifold.mPlanes[i].mVelocity) v = 0.0f;
    }
}

void DeliverCharacterInteraction(cProxyListener& listener, const COORD3& position, const COORD3& normal,
                                 const tProxyManifold& first, const tProxyManifold& second) {
    tCharacterInteraction interaction;
    interaction.mPosition = position;
    interaction.mNormal = normal;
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
