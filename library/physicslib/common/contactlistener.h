// Contact listeners of the game: the kit's contact events reach them as ordered pairs of physics
// objects, one call at a time under the listeners' critical section.
#pragma once

#include <cstdint>

#include "library/systemlib/common/math.h"

class cPhysicsObject;
namespace physics {
class cBody;
class cCharacterProxyListener;
struct tContactPoint;
struct tContactResponse;
}  // namespace physics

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

// What the game may say about a pair in contact once a step: each body's inverse-mass scaling
// (x, y, z scale its inverse inertia, w its inverse mass) for all the pair's points.
struct tContactProcessModifiers {
    COORD4 mScaleA;
    COORD4 mScaleB;
    bool mApply = false;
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
    virtual void OnContactProcess(cPhysicsObject* a, cPhysicsObject* b, tContactProcessModifiers* out) = 0;
    virtual void OnContactRemoved(cPhysicsObject* a, cPhysicsObject* b) = 0;
};

// A character proxy's contact filter: asked with two bodies whether they may touch.
class cProxyContactFilter {
public:
    cProxyContactFilter() = default;
    cProxyContactFilter(const cProxyContactFilter&) = delete;
    cProxyContactFilter& operator=(const cProxyContactFilter&) = delete;
    virtual ~cProxyContactFilter() = default;
    virtual bool Allows(cPhysicsObject* a, cPhysicsObject* b) = 0;
};

// Set while the automated test interpreter runs: mass scaling then leaves alone the contacts of zombie
// proxies that have no owner.
extern bool gAutomatedTestSwitch;

// The kit side of the listeners: one new contact point goes to the listener as added and, once
// accepted, confirmed; the listener's modifiers become the point's response. False rejects the point.
bool DeliverContactAdded(cContactListener& listener, const physics::tContactPoint& point,
                         physics::tContactResponse& response);
// Once a step for a pair in contact; the listener's scaling, when it asks for it, becomes the response.
void DeliverContactProcess(cContactListener& listener, const physics::cBody* a, const physics::cBody* b,
                           physics::tContactResponse& response);
void DeliverContactRemoved(cContactListener& listener, const physics::cBody* a, const physics::cBody* b);

// Character proxies report the planes they stand on and what they touch or push.
struct tSurfacePlane {
    float mPlane[4] = {0.0f, 0.0f, 0.0f, 0.0f};     // normal and distance
    float mVelocity[4] = {0.0f, 0.0f, 0.0f, 0.0f};  // how the plane moves
};

struct tCharacterInteraction {
    static constexpr int32_t MAX_OBJECTS = 8;
    COORD3 mPosition;
    COORD3 mNormal;
    cPhysicsObject* mObjects[MAX_OBJECTS] = {};  // distinct objects touching either proxy
    int32_t mNumObjects = 0;
};

struct tObjectInteractionInput {
    COORD3 mPosition;
    COORD3 mNormal;
    cPhysicsObject* mObject = nullptr;
};

struct tObjectInteractionOutput {
    float mWords[8] = {};  // the impulse to apply and where
};

class cProxyListener {
public:
    cProxyListener();
    cProxyListener(const cProxyListener&) = delete;
    cProxyListener& operator=(const cProxyListener&) = delete;
    virtual ~cProxyListener();
    // True when the plane was changed and is to be written back.
    virtual bool OnSurface(cPhysicsObject* /*object*/, tSurfacePlane* /*plane*/) { return true; }
    virtual void OnContactAdded(cPhysicsObject* /*object*/, const COORD3* /*position*/, const COORD3* /*normal*/) {}
    virtual void OnContactRemoved(cPhysicsObject* /*object*/, const COORD3* /*position*/, const COORD3* /*normal*/) {}
    virtual void OnCharacterInteraction(tCharacterInteraction* /*interaction*/) {}
    virtual void OnObjectInteraction(tObjectInteractionInput* /*input*/, tObjectInteractionOutput* /*output*/) {}

    // The kit side: what a character proxy calls, made and destroyed with the listener.
    physics::cCharacterProxyListener* GetAdapter() const { return mAdapter; }

private:
    physics::cCharacterProxyListener* mAdapter = nullptr;
};

// A proxy's manifold: one body (or none) per point, and the surface planes the proxy made, which may
// be more than the points.
struct tProxyManifold {
    static constexpr int32_t MAX_PLANES = 32;
    const physics::cBody* mBodies[MAX_PLANES] = {};
    int32_t mNumPoints = 0;
    tSurfacePlane mPlanes[MAX_PLANES];
    int32_t mNumPlanes = 0;
};
// Each point's plane goes to the listener and is written back when it says so; planes past the
// points keep still.
void DeliverProxyManifold(cProxyListener& listener, tProxyManifold& manifold);
// The other proxy's object first, when given, then up to eight distinct objects in all of the two
// proxies' manifolds.
void DeliverCharacterInteraction(cProxyListener& listener, const COORD3& position, const COORD3& normal,
                                 const tProxyManifold& first, const tProxyManifold& second,
                                 cPhysicsObject* otherProxy = nullptr);
