// Character proxies of the physics kit: a shape phantom moved by its velocity through the world, sliding
// along the surfaces it touches. The simplex solver that keeps a velocity off those surfaces is shared
// with the game's own support checks.
#pragma once

#include <cstdint>

#include "platform/physics/physics.h"

namespace physics {

// The kit's support states.
enum eSupportState : int32_t {
    SUPPORT_UNSUPPORTED = 0,
    SUPPORT_SLIDING = 1,
    SUPPORT_SUPPORTED = 2,
};

// One plane the solver must respect: the character may move towards it by at most its distance over
// the step, and never faster than the plane itself moves along its normal.
struct tSurfaceConstraint {
    tVector normal;  // away from the surface, towards the character
    float distance = 0.0f;
    tVector velocity;
    int32_t priority = 0;  // 2 behind a fixed body, 1 behind a keyframed one: the higher wins a conflict
};

constexpr int32_t MAX_SURFACE_CONSTRAINTS = 32;
struct tSimplexOutput {
    tVector velocity;
    bool touched[MAX_SURFACE_CONSTRAINTS] = {};  // the planes the result lies on
};
// The velocity nearest to the wanted one that no constraint forbids over dt (dt 0 lets none be
// approached). At most MAX_SURFACE_CONSTRAINTS planes are read.
void SolveSimplex(const tSurfaceConstraint* constraints, int32_t count, const tVector& velocity, float dt,
                  tSimplexOutput& out);

// What a support check fills: before a check, supported on a plane facing +z that does not move.
struct tSurfaceInfo {
    int32_t supportedState = SUPPORT_SUPPORTED;
    tVector normal{0.0f, 0.0f, 1.0f};
    tVector velocity;
    bool isDynamic = false;
};

// A point of a proxy's manifold.
struct tProxyContact {
    const cBody* body = nullptr;
    tVector position;
    tVector normal;  // from the body towards the proxy
    float distance = 0.0f;
    int32_t key = -1;
    float property = 0.0f;  // a mark a listener may leave on a point; 0 on every point the kit finds
};
constexpr int32_t MAX_PROXY_CONTACTS = 32;

// The points where a shape placed at a pose comes within maxDistance of the bodies the filter lets it
// meet, nearest first, as proxy contacts; returns how many (at most max).
int32_t FindNearContacts(const cShape* shape, const tTransform& pose, float maxDistance, tProxyContact* out,
                         int32_t max, cWorld::tRayFilter filter = nullptr, void* context = nullptr);
// The points of a body's contacts that the last collision pass found, as they lie now, within
// maxDistance, nearest first, as proxy contacts; returns how many (at most max).
int32_t FindBodyContacts(const cBody* body, float maxDistance, tProxyContact* out, int32_t max,
                         cWorld::tRayFilter filter = nullptr, void* context = nullptr);
// The plane of a contact: its normal and distance, the body's velocity at the point, and the priority
// of the body's motion.
tSurfaceConstraint ConstraintOf(const tProxyContact& contact);

// The proxy pushes a body: where, and how fast it was moving into it (negative towards the body).
struct tObjectInteraction {
    tVector position;
    tVector normal;
    float projectedVelocity = 0.0f;
    float time = 0.0f;
    cBody* body = nullptr;
};
// The impulse the kit then applies to the body at the point; a listener may change it.
struct tObjectImpulse {
    float impulse[4] = {0.0f, 0.0f, 0.0f, 0.0f};
    float point[4] = {0.0f, 0.0f, 0.0f, 0.0f};
};

class cCharacterProxy;
class cCharacterProxyListener {
public:
    virtual ~cCharacterProxyListener() = default;
    // The planes made from the manifold, one a contact in its order, before the solver reads them.
    virtual void ProcessConstraints(cCharacterProxy& /*proxy*/, const tProxyContact* /*contacts*/,
                                    int32_t /*contactCount*/, tSurfaceConstraint* /*constraints*/,
                                    int32_t /*constraintCount*/) {}
    virtual void ContactAdded(cCharacterProxy& /*proxy*/, const tProxyContact& /*contact*/) {}
    virtual void ContactRemoved(cCharacterProxy& /*proxy*/, const tProxyContact& /*contact*/) {}
    virtual void CharacterInteraction(cCharacterProxy& /*proxy*/, cCharacterProxy& /*other*/,
                                      const tProxyContact& /*contact*/) {}
    virtual void ObjectInteraction(cCharacterProxy& /*proxy*/, const tObjectInteraction& /*event*/,
                                   tObjectImpulse& /*impulse*/) {}
};

struct tCharacterProxyInfo {
    cPhantom* phantom = nullptr;  // a shape phantom; the proxy moves it and never owns it
    tVector position;
    tVector velocity;
    tVector up{0.0f, 1.0f, 0.0f};
    float dynamicFriction = 1.0f;
    float staticFriction = 0.0f;
    float keepDistance = 0.05f;         // the gap kept to every surface
    float keepContactTolerance = 0.1f;  // how far beyond the gap a surface still counts as in contact
    int32_t userPlanes = 4;
    float maxCharacterSpeedForSolver = 10.0f;
    float characterStrength = 3.40282e38f;  // the largest force the proxy pushes bodies with
    float characterMass = 0.0f;             // presses on what it stands on
    float maxSlope = 1.5707964f;            // steeper surfaces are slid down
    float penetrationRecoverySpeed = 1.0f;
    int32_t maxCastIterations = 10;
    bool refreshManifoldInCheckSupport = false;
    // Which bodies the proxy meets; all of them without a filter.
    cWorld::tRayFilter filter = nullptr;
    void* filterContext = nullptr;
};

// Every live proxy forgets its contacts with a body that is about to be destroyed: a manifold must
// never keep a body past its life.
void ForgetBodyInCharacterProxies(const cBody* body);

// A point where a character proxy touches a body, as the body sees it: the proxy, where it stands, and
// the point and normal of the proxy's manifold (the normal from the body towards the proxy).
struct tBodyProxyContact {
    const cCharacterProxy* proxy = nullptr;
    tVector proxyPosition;
    tVector position;
    tVector normal;
};
// The points that the manifolds of the proxies in the world hold with the body, proxy by proxy in the
// order the proxies were made; returns how many (at most max). A proxy is no body of the step, so the
// step's own contacts of the body never name one: these are the body's contacts with the characters.
int32_t FindProxyContactsWithBody(const cBody* body, tBodyProxyContact* out, int32_t max);

class cCharacterProxy {
public:
    static constexpr int32_t MAX_LISTENERS = 4;

    // Null without a shape phantom.
    static cCharacterProxy* Create(const tCharacterProxyInfo& info);
    static void Destroy(cCharacterProxy* proxy);

    cPhantom* GetPhantom() const { return mInfo.phantom; }
    const tCharacterProxyInfo& GetInfo() const { return mInfo; }
    tVector GetPosition() const { return mPosition; }
    // Moves the phantom with it, keeping its rotation.
    void SetPosition(const tVector& position);
    tVector GetLinearVelocity() const { return mVelocity; }
    void SetLinearVelocity(const tVector& velocity) { mVelocity = velocity; }

    // Moves the proxy by its velocity over the step; the velocity becomes what the surfaces allowed.
    // Gravity only tells how hard the proxy presses on what it stands on.
    void Integrate(float dt, const tVector& gravity);
    // How the proxy is held against a move in the direction; the manifold's contacts are copied out
    // when asked for (count says how many there were).
    int32_t CheckSupport(const tVector& direction, tSurfaceInfo& out, tProxyContact* contacts = nullptr,
                         int32_t maxContacts = 0, int32_t* contactCount = nullptr);
    // The contacts found by the last integration or refresh.
    int32_t GetManifold(const tProxyContact*& contacts) const;
    void RefreshManifold();
    // Drops the manifold's contacts with the body, telling the listeners while the body still exists.
    void ForgetBody(const cBody* body);

    void AddListener(cCharacterProxyListener* listener);
    void RemoveListener(cCharacterProxyListener* listener);

private:
    friend int32_t FindProxyContactsWithBody(const cBody* body, tBodyProxyContact* out, int32_t max);
    explicit cCharacterProxy(const tCharacterProxyInfo& info);
    ~cCharacterProxy();
    tTransform Pose(const tVector& position) const;
    int32_t FindContacts(const tVector& position, tProxyContact* out) const;
    int32_t MakeConstraints(float dt, tSurfaceConstraint* out);
    void UpdateManifold();
    void Interact(const tSurfaceConstraint* constraints, const tSimplexOutput& solved, int32_t count,
                  const tVector& wanted, float dt, const tVector& gravity);
    void InteractWithProxies();

    tCharacterProxyInfo mInfo;
    tVector mPosition;
    tVector mVelocity;
    tProxyContact mManifold[MAX_PROXY_CONTACTS];
    int32_t mManifoldCount = 0;
    cCharacterProxyListener* mListeners[MAX_LISTENERS] = {};
};

// A character rigid body: a dynamic body that keeps upright and is driven by the velocity it is given,
// no harder than its greatest force allows.
struct tCharacterRigidBodyInfo {
    cShape* shape = nullptr;
    tVector position;
    tQuaternion rotation;
    tVector up{0.0f, 1.0f, 0.0f};
    float mass = 100.0f;
    float friction = 0.0f;
    float maxLinearVelocity = 20.0f;
    float allowedPenetrationDepth = -0.1f;
    float maxSlope = 1.5707964f;
    float maxForce = 1000.0f;
    float unweldingHeightOffsetFactor = 0.5f;
    float maxSpeedForSimplexSolver = 10.0f;
    float supportDistance = 0.1f;  // how far below a surface still counts for support
    void* user = nullptr;
};

class cCharacterRigidBody;
// Sees the contacts of a character rigid body whenever the kit gathers them, and may change or add to
// them (up to the room given).
class cCharacterRigidBodyListener {
public:
    virtual ~cCharacterRigidBodyListener() = default;
    virtual void ProcessContacts(cCharacterRigidBody& /*character*/, tProxyContact* /*contacts*/, int32_t& /*count*/,
                                 int32_t /*room*/) {}
};

class cCharacterRigidBody {
public:
    // Null without a shape; the body is made out of the world.
    static cCharacterRigidBody* Create(const tCharacterRigidBodyInfo& info);
    // The body must be out of the world.
    static void Destroy(cCharacterRigidBody* character);

    cBody* GetBody() const { return mBody; }
    const tCharacterRigidBodyInfo& GetInfo() const { return mInfo; }
    tVector GetUp() const { return mInfo.up; }
    float GetMaxSlopeCosine() const;
    void SetListener(cCharacterRigidBodyListener* listener) { mListener = listener; }
    // Towards the velocity over the step, as far as the greatest force gets it there.
    void SetLinearVelocity(const tVector& velocity, float dt);
    tVector GetLinearVelocity() const;
    // The kit's support check over the body's ground contacts, which it gathers anew from the points
    // the last collision pass found.
    int32_t CheckSupport(float dt, tSurfaceInfo& out);
    // The contacts the last support check gathered.
    int32_t GetGroundContacts(const tProxyContact*& contacts) const;
    // Gathers the body's contacts from the last collision pass, as they lie now, through the listener.
    int32_t GatherContacts();

private:
    explicit cCharacterRigidBody(const tCharacterRigidBodyInfo& info) : mInfo(info) {}
    tCharacterRigidBodyInfo mInfo;
    cBody* mBody = nullptr;
    cCharacterRigidBodyListener* mListener = nullptr;
    tProxyContact mContacts[MAX_PROXY_CONTACTS];
    int32_t mContactCount = 0;
};

// The kit's support state from a solver run: the velocity the solver left of a move in the direction,
// and the planes it touched. Shared by every support check.
int32_t SupportFromSolver(const tSurfaceConstraint* constraints, int32_t count, const tSimplexOutput& solved,
                          const tVector& direction, float maxSlope, tSurfaceInfo& out);

}  // namespace physics
