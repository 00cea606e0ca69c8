// Contact listeners of the game: the kit's contact events reach them as ordered pairs of physics
// objects, one call at a time under the listeners' critical section.
#pragma once

#include <cstdint>

#include "library/systemlib/common/math.h"

class cPhysicsObject;
namespace physics {
class cBody;
struct tContactPoint;
}

struct tCollisionReport {
    COORD3 mPosition{0.0f, 0.0f, 0.0f};
    COORD3 mNormal{0.0f, 0.0f, 0.0f};
    float mDistance = 0.0f;
    float mEventValue = 0.0f;
    // Whole shape keys: packing two into one word would make keys of 0x10000 and up name other triangles.
    uint32_t mShapeKeyA = 0xFFFF;
    uint32_t mShapeKeyB = 0xFFFF;
    uint32_t mMaterialA = 0;
    uint32_t mMaterialB = 0;
    bool mHasMaterialA = false;
    bool mHasMaterialB = false;
    const physics::cBody* mEntityA = nullptr;
    const physics::cBody* mEntityB = nullptr;
    COORD3 mVelocityA{0.0f, 0.0f, 0.0f};
    COORD3 mVelocityB{0.0f, 0.0f, 0.0f};

    void SwapSides();
};

struct tContactModifiers {
    float mInverseMassFactorA = 0.0f;
    float mInverseMassFactorB = 0.0f;
    bool mApplyMassScaling = false;
    float mSecondValue1 = 0.0f;
    float mSecondValue2 = 0.0f;
    bool mApplySecondModifier = false;
};

struct tContactPointInfo {
    COORD3 mPosition;
    COORD3 mNormal;
    float mDistance = 0.0f;
};

class cContactListener {
public:
    cContactListener() = default;
    cContactListener(const cContactListener&) = delete;
    cContactListener& operator=(const cContactListener&) = delete;
    virtual ~cContactListener() = default;
    virtual bool OnContactAdded(cPhysicsObject* a, cPhysicsObject* b, uint32_t shapeDataA, uint32_t shapeDataB,
                                const tContactPointInfo& point, tContactModifiers* out) = 0;
    virtual void OnContactConfirmed(cPhysicsObject* a, cPhysicsObject* b, const tCollisionReport* report) = 0;
    virtual void OnContactProcess(cPhysicsObject* a, cPhysicsObject* b, tContactModifiers* out) = 0;
    virtual void OnContactRemoved(cPhysicsObject* a, cPhysicsObject* b) = 0;
};

// The kit side of the listeners: one new contact point goes to the listener as added and, once
// accepted, confirmed. False rejects the point.
bool DeliverContactAdded(cContactListener& listener, const physics::tContactPoint& point);
