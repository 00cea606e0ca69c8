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

}  // namespace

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

bool DeliverContactAdded(cContactListener& listener, const physics::tContactPoint& point) {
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
