// The physics kit the game calls: one world of rigid bodies, phantoms and joints with batch membership,
// stepping, contact listeners with per-contact responses, a pair filter, rays, shape casts and
// penetration queries. Nothing of the solver underneath shows through.
#pragma once

#include <cstddef>
#include <cstdint>

namespace physics {

struct tVector {
    float x = 0.0f, y = 0.0f, z = 0.0f;
};

struct tQuaternion {
    float x = 0.0f, y = 0.0f, z = 0.0f, w = 1.0f;
};

struct tTransform {
    tVector position;
    tQuaternion rotation;
};

// Every convex shape starts with this collision margin.
constexpr float DEFAULT_MARGIN = 0.04f;
// A contact manifold between two bodies holds at most this many points.
constexpr int32_t MAX_MANIFOLD_POINTS = 4;

// Shapes are owned by their maker and not counted: a shape must outlive every body and compound using it.
class cShape;
cShape* CreateBoxShape(const tVector& halfExtents);
cShape* CreateSphereShape(float radius);
// A capsule along the y axis: height is the distance between the centres of its two end spheres.
cShape* CreateCapsuleShape(float radius, float height);
cShape* CreateCompoundShape();
void AddCompoundChild(cShape* compound, cShape* child, const tTransform& local);
// A triangle mesh; the shape keeps its own copy of the arrays (three floats a vertex, three indices a triangle).
cShape* CreateMeshShape(const float* vertices, int32_t vertexCount, const int32_t* indices, int32_t triangleCount);
// A convex hull around the points (three floats each); null without points or with one that is not finite.
cShape* CreateConvexHullShape(const tVector* points, int32_t count);
// The convex union of spheres; a capsule whose segment does not pass through its origin is two of them.
cShape* CreateMultiSphereShape(const tVector* centres, const float* radii, int32_t count);
// As AddCompoundChild, and the compound destroys the child with itself.
void AdoptCompoundChild(cShape* compound, cShape* child, const tTransform& local);
int32_t GetCompoundChildCount(const cShape* shape);
// The points of a hull, up to max; returns how many the hull has.
int32_t GetConvexHullPoints(const cShape* shape, tVector* points, int32_t max);
void DestroyShape(cShape* shape);
float GetShapeMargin(const cShape* shape);
// The convex radius; casts may widen it for one query and put it back.
void SetShapeMargin(cShape* shape, float margin);
bool IsConvexShape(const cShape* shape);

// The kit's shape codes; a compound (a list of children) is 10 and a mesh 14.
enum eShapeCode : int32_t {
    SHAPE_SPHERE = 0,
    SHAPE_BOX = 1,
    SHAPE_CAPSULE = 2,
    SHAPE_CONVEX = 3,
    SHAPE_COMPOUND = 10,
    SHAPE_MESH = 14,
};
int32_t GetShapeCode(const cShape* shape);
// A capsule's segment ends and radius in its own frame; false for any other shape.
bool GetCapsuleSegment(const cShape* shape, tVector& a, tVector& b, float& radius);
// The shape's box in its own frame, margin included.
void GetShapeLocalAabb(const cShape* shape, tVector& min, tVector& max);

enum class eMotion : uint8_t { FIXED, DYNAMIC, KEYFRAMED };
// How carefully a body's collisions are found: bodies of the critical and bullet qualities sweep their
// motion through each step, so that fast ones cannot pass through thin ones.
enum class eQuality : uint8_t { FIXED, KEYFRAMED, DEBRIS, MOVING, CRITICAL, BULLET, CHARACTER };

struct tBodyInfo {
    cShape* shape = nullptr;
    tTransform transform;
    eMotion motion = eMotion::FIXED;
    float mass = 0.0f;
    eQuality quality = eQuality::MOVING;
    void* user = nullptr;  // the game object owning the body
    int32_t part = 0;      // which of the owner's bodies this is (a bone for ragdolls)
};

class cBody;
cBody* CreateBody(const tBodyInfo& info);
// A body must be out of the world before it is destroyed.
void DestroyBody(cBody* body);
bool IsInWorld(const cBody* body);
void* GetUser(const cBody* body);
int32_t GetPart(const cBody* body);
void SetUser(cBody* body, void* user, int32_t part);

// The pose read back is the pose last set, bit for bit, until a step moves the body.
void SetTransform(cBody* body, const tTransform& transform);
tTransform GetTransform(const cBody* body);
// Making a dynamic body fixed or keyframed keeps its dynamic motion for RestoreMotion.
void SetMotion(cBody* body, eMotion motion);
eMotion GetMotion(const cBody* body);
// Back to the kept dynamic motion; a body that never had one becomes fixed.
void RestoreMotion(cBody* body);
void SetMass(cBody* body, float mass);
// The diagonal of the body's inertia in its own frame; a value set here stays through mass and motion changes.
tVector GetLocalInertia(const cBody* body);
void SetLocalInertia(cBody* body, const tVector& inertia);
bool IsActive(const cBody* body);
void SetQuality(cBody* body, eQuality quality);
eQuality GetQuality(const cBody* body);
float GetMass(const cBody* body);
void SetLinearVelocity(cBody* body, const tVector& velocity);
tVector GetLinearVelocity(const cBody* body);
void SetAngularVelocity(cBody* body, const tVector& velocity);
tVector GetAngularVelocity(const cBody* body);
void ApplyLinearImpulse(cBody* body, const tVector& impulse);
// An impulse at a point in world space: it turns the body as well as moving it.
void ApplyPointImpulse(cBody* body, const tVector& impulse, const tVector& point);
void ApplyAngularImpulse(cBody* body, const tVector& impulse);
// A torque held for the given time, given as the angular impulse it adds up to.
void ApplyTorque(cBody* body, const tVector& torque, float time);
// Wakes the body with its island; a fixed body stays as it is.
void Activate(cBody* body);
tVector GetCenterOfMass(const cBody* body);
const cShape* GetShape(const cBody* body);
// The body's surface friction (0.5 unless set) and the share of its speed and of its turning it loses
// each second (0 unless set, at most 1). Values that are not numbers or lie outside are refused.
void SetFriction(cBody* body, float friction);
float GetFriction(const cBody* body);
// The share of its speed along a contact's normal the body keeps when it bounces (0 unless set); values
// that are not numbers or are negative are refused.
void SetRestitution(cBody* body, float restitution);
float GetRestitution(const cBody* body);
void SetDamping(cBody* body, float linear, float angular);
// The share of the world's gravity the body falls with (1 unless set), applied by the step itself so
// that a body at rest on something stays at rest. Values that are not numbers are refused.
void SetGravityFactor(cBody* body, float factor);
float GetGravityFactor(const cBody* body);
float GetLinearDamping(const cBody* body);
float GetAngularDamping(const cBody* body);
// A conveyor: what touches the body is driven along the velocity (in the body's frame) by friction.
void SetSurfaceVelocity(cBody* body, const tVector& velocity);
tVector GetSurfaceVelocity(const cBody* body);
// The body keeps its pose, mass and motion; its pairs are found again.
void SetShape(cBody* body, cShape* shape);
// The shape's box in the body's current pose.
void GetAabb(const cBody* body, tVector& min, tVector& max);
// Moves a keyframed body to the target over the next step of length dt.
void ApplyHardKeyFrame(cBody* body, const tTransform& target, float dt);

// Maximum speeds are kept as 8-bit codes on a logarithmic scale (eight codes a doubling, code 0 is 0)
// and a step never leaves a body faster than they allow.
uint8_t EncodeVelocityCode(float value);
float DecodeVelocityCode(uint8_t code);
constexpr float DEFAULT_MAX_VELOCITY = 200.0f;
void SetMaxLinearVelocity(cBody* body, float value);
float GetMaxLinearVelocity(const cBody* body);
void SetMaxAngularVelocity(cBody* body, float value);
float GetMaxAngularVelocity(const cBody* body);

// An overlap volume: an axis-aligned box, or a shape in a pose. Its overlaps are worked out when asked,
// so they hold at once after a move.
class cPhantom;
cPhantom* CreateAabbPhantom(const tVector& min, const tVector& max, void* user, int32_t part);
cPhantom* CreateShapePhantom(cShape* shape, const tTransform& pose, void* user, int32_t part);
// A phantom must be out of the world before it is destroyed.
void DestroyPhantom(cPhantom* phantom);
bool IsInWorld(const cPhantom* phantom);
void* GetUser(const cPhantom* phantom);
void SetPhantomAabb(cPhantom* phantom, const tVector& min, const tVector& max);
// The box of an axis-aligned phantom.
void GetPhantomAabb(const cPhantom* phantom, tVector& min, tVector& max);
void SetPhantomTransform(cPhantom* phantom, const tTransform& pose);
tTransform GetPhantomTransform(const cPhantom* phantom);
const cShape* GetPhantomShape(const cPhantom* phantom);
// Only a shape phantom takes another shape; a box phantom stays a box.
void SetPhantomShape(cPhantom* phantom, cShape* shape);

// A contact point as the listener sees it; the decision is kept for the life of the point.
enum class eContactDecision : uint8_t { ACCEPT, REJECT };
struct tContactPoint {
    const cBody* bodies[2] = {nullptr, nullptr};
    int32_t keys[2] = {-1, -1};
    tVector position;
    tVector normal;  // from the second body towards the first
    float distance = 0.0f;
};
// How the solver treats one contact: each body's inverse mass (w) and inverse inertia (x, y, z) are
// scaled for this contact only, so (1, 1, 1, 0) makes a body immovable by it; the impulse fraction
// softens the contact as a whole.
struct tContactResponse {
    bool scaleMasses = false;
    float inverseMassScale[2][4] = {{1.0f, 1.0f, 1.0f, 1.0f}, {1.0f, 1.0f, 1.0f, 1.0f}};
    bool softContact = false;
    float impulseFraction = 1.0f;
    float maxAcceleration = 0.0f;
};
// A new point: the hook decides once, for the life of the point, and may shape its response.
using tContactAddedHook = eContactDecision (*)(const tContactPoint& point, tContactResponse& response, void* context);
// Once a step for every pair in contact, before the solver: the response then holds for all its points.
using tContactProcessHook = void (*)(const cBody* a, const cBody* b, tContactResponse& response, void* context);
// A point that was added is gone (the bodies parted, or one left the world).
using tContactRemovedHook = void (*)(const cBody* a, const cBody* b, void* context);
// Broadphase and query pairs; false keeps the pair from colliding.
using tPairFilter = bool (*)(const cBody* a, const cBody* b, void* context);

constexpr int32_t MAX_SHAPE_KEYS = 8;
struct tRayHit {
    const cBody* body = nullptr;
    float fraction = 1.0f;
    tVector position;
    tVector normal;
    int32_t key = -1;  // the child or triangle hit; a single level, whatever the nesting
    // The path to the leaf from the body's shape down (compound children, then a mesh triangle),
    // ended by -1; all -1 for a body of one convex shape.
    int32_t keys[MAX_SHAPE_KEYS] = {-1, -1, -1, -1, -1, -1, -1, -1};
};

// A ray's entry into the shape of a shape phantom of the world (a character proxy's).
struct tPhantomRayHit {
    const cPhantom* phantom = nullptr;
    float fraction = 1.0f;
    tVector position;
    tVector normal;
};

// A contact of a shape cast or of a shape placed in the world.
struct tShapeHit {
    const cBody* body = nullptr;
    tVector position;
    tVector normal;         // from the body hit towards the shape
    float fraction = 0.0f;  // along the cast; the penetration depth (negative) for contacts in place
    int32_t key = -1;       // the sub-shape of the body hit
};

// Reports of the kit: an id and a text. Each id can be switched off.
using tReportHandler = void (*)(uint32_t id, const char* text);
void SetReportHandler(tReportHandler handler);
void SetReportEnabled(uint32_t id, bool enabled);
void Report(uint32_t id, const char* text);
constexpr uint32_t REPORT_OUTSIDE_BROADPHASE = 0x2a1f0001u;

// The kit's debug display keeps the last texts it was given, for whoever draws or inspects them.
constexpr int32_t DISPLAY_TEXTS = 16;
struct tDisplayText {
    char text[256] = {};
    uint32_t colour = 0;
    int32_t id = 0;
    int32_t tag = 0;
};
void DisplayText(const char* text, uint32_t colour, int32_t id, int32_t tag);
int32_t GetDisplayTextCount();                      // every text ever shown
const tDisplayText* GetDisplayText(int32_t index);  // 0 is the newest; null past what is kept
void ClearDisplayTexts();

struct tMemoryStatistics {
    size_t bytesInUse = 0;
    size_t peakBytesInUse = 0;
};
// Where the kit's own allocations go; process wide, so set before the world is made.
using tAllocateHook = void* (*)(size_t size);
using tFreeHook = void (*)(void* address, size_t size);  // the size that was asked for
void SetAllocatorHooks(tAllocateHook allocate, tFreeHook release);
tMemoryStatistics GetMemoryStatistics();

struct tWorldInfo {
    tVector gravity{0.0f, -9.81f, 0.0f};
    int32_t solverIterations = 4;
    float tau = 0.6f;
    float damping = 1.0f;
    float halfExtent = 512.0f;  // the broadphase covers ±halfExtent on each axis
};

// The kit's contact hooks are process globals, so there is exactly one world: a second Create fails.
class cWorld {
public:
    static cWorld* Create(const tWorldInfo& info);
    static cWorld* Get();
    static void Destroy();

    // A recursive lock; the depth tells how many times the holder took it.
    void Lock();
    void Unlock();
    int32_t GetLockDepth() const;
    // How many times the lock was taken since the world was made.
    uint32_t GetLockCount() const;

    // Adds bodies in one batch and finds the first contacts of the pairs they make at once, so
    // listeners hear them now; pairs already in the world are left to the next step, so an add costs
    // what its own pairs cost, however full the world.
    void AddBodies(cBody* const* bodies, int32_t count);
    // Constraints on a removed body stay in the world: remove them first.
    void RemoveBodies(cBody* const* bodies, int32_t count);
    int32_t GetNumBodies() const;

    void Step(float dt);
    void SetGravity(const tVector& gravity);
    tVector GetGravity() const;

    void SetPairFilter(tPairFilter filter, void* context);
    // Asks the filter again about every pair of the body, from the next step on.
    void UpdateFilter(cBody* body);
    void SetContactAddedHook(tContactAddedHook hook, void* context);
    void SetContactProcessHook(tContactProcessHook hook, void* context);
    void SetContactRemovedHook(tContactRemovedHook hook, void* context);

    void AddPhantoms(cPhantom* const* phantoms, int32_t count);
    void RemovePhantoms(cPhantom* const* phantoms, int32_t count);
    int32_t GetNumPhantoms() const;

    // A query meets only the bodies the filter accepts (all of them without one). With a region, only
    // the bodies overlapping that phantom are candidates, and none while it is out of the world.
    using tRayFilter = bool (*)(const cBody* candidate, void* context);
    bool CastRayClosest(const tVector& from, const tVector& to, tRayHit* hit, tRayFilter filter = nullptr,
                        void* context = nullptr, const cPhantom* region = nullptr) const;
    // Every hit along the segment, nearest first, at most maxHits; returns how many.
    int32_t CastRayAll(const tVector& from, const tVector& to, tRayHit* hits, int32_t maxHits,
                       tRayFilter filter = nullptr, void* context = nullptr, const cPhantom* region = nullptr) const;
    // The shape phantoms of the world the segment enters, nearest first, at most maxHits; returns how
    // many. Bodies are not met, and a phantom whose convex shape holds the start is passed out of unmet:
    // a ray from within an actor's own proxy does not meet it.
    int32_t CastRayPhantoms(const tVector& from, const tVector& to, tPhantomRayHit* hits, int32_t maxHits) const;
    // Casts a convex shape from a pose to a position (same rotation): every contact, nearest first. The
    // tolerance is how far the cast may sink into what it meets before it counts as a contact.
    int32_t CastShape(const cShape* shape, const tTransform& from, const tVector& to, tShapeHit* hits, int32_t maxHits,
                      tRayFilter filter = nullptr, void* context = nullptr, const cPhantom* region = nullptr,
                      float tolerance = 0.0f) const;
    // The bodies a shape placed at a pose penetrates, one contact each, deepest first.
    int32_t GetShapeContacts(const cShape* shape, const tTransform& pose, tShapeHit* hits, int32_t maxHits,
                             tRayFilter filter = nullptr, void* context = nullptr,
                             const cPhantom* region = nullptr) const;
    // Every point where a shape placed at a pose comes within maxDistance of a body (a negative
    // fraction is a penetration depth), nearest first; a body may give several points.
    int32_t GetShapeNearContacts(const cShape* shape, const tTransform& pose, float maxDistance, tShapeHit* hits,
                                 int32_t maxHits, tRayFilter filter = nullptr, void* context = nullptr) const;
    // The points of a body's contacts as the last collision pass found them (the step's, or the first
    // pass over the pairs a batch of added bodies made), each brought to where the two bodies stand now
    // as the kit's own refresh would: every point within maxDistance, nearest first, in the form of
    // GetShapeNearContacts. Only pairs the world lets collide have points, and refused points count
    // for nothing. A body that came back with a new shape since has had no pass: its shape is then
    // asked where it stands.
    int32_t GetBodyContacts(const cBody* body, float maxDistance, tShapeHit* hits, int32_t maxHits,
                            tRayFilter filter = nullptr, void* context = nullptr) const;
    // The bodies penetrating a body of the world, as the pair filter lets them meet it.
    int32_t GetPenetrations(const cBody* body, const cBody** bodies, int32_t maxBodies) const;
    // The bodies whose boxes meet a box, as far as the filter accepts them.
    int32_t QueryAabb(const tVector& min, const tVector& max, const cBody** bodies, int32_t maxBodies,
                      tRayFilter filter = nullptr, void* context = nullptr) const;
    // The bodies a phantom overlaps right now, as far as the filter accepts them.
    int32_t GetPhantomOverlaps(const cPhantom* phantom, const cBody** bodies, int32_t maxBodies,
                               tRayFilter filter = nullptr, void* context = nullptr) const;
    // The number of contact points the two bodies have right now.
    int32_t GetNumContacts(const cBody* a, const cBody* b) const;

    // Joints. A missing second body ties the first to the world. A ball joint keeps one pivot of each
    // body together; a stiff spring keeps them at a fixed distance.
    // A cone-twist joint (a ragdoll's) also turns each body's frame by frames[] (the twist axis is the
    // frame's x axis) and keeps the twist within the cone.
    enum class eJoint : uint8_t { BALL, STIFF_SPRING, CONE_TWIST };
    struct tJointInfo {
        eJoint kind = eJoint::BALL;
        cBody* bodies[2] = {nullptr, nullptr};
        tVector pivots[2];  // in each body's frame
        float restLength = 0.0f;
        tQuaternion frames[2];
        float coneAngle = 0.0f;
        float twistAngle = 0.0f;
    };
    int32_t AddJoint(const tJointInfo& info);  // -1 without a first body
    int32_t AddBallJoint(cBody* a, cBody* b, const tVector& pivotA, const tVector& pivotB);
    bool IsJointInWorld(int32_t joint) const;
    void RemoveJoint(int32_t joint);
    int32_t GetNumJoints() const;
    // A cone-twist joint's motor drives the second body's frame to the target rotation relative to
    // the first's; other joints have none.
    static constexpr float JOINT_MOTOR_MAX_IMPULSE = 2.0f;
    // A joint from the world's fixed body to the body that holds the chosen rotation axes (0 forward,
    // 1 up, 2 side) of the second frame to the first within ±limit; the rest turns and moves freely.
    // A frame is given as the rows of its basis (its axes) and an origin.
    struct tJointFrame {
        tVector rows[3];
        tVector origin;
    };
    int32_t AddUprightJoint(cBody* body, const bool lockedAxes[3], float limit, const tJointFrame& a,
                            const tJointFrame& b);
    void SetJointFrames(int32_t joint, const tJointFrame& a, const tJointFrame& b);
    bool GetJointFrames(int32_t joint, tJointFrame& a, tJointFrame& b) const;
    // Something stepped with the world, once a step before the solver.
    class cAction {
    public:
        virtual ~cAction() = default;
        virtual void Step(cWorld& world, float dt) = 0;
    };
    void AddAction(cAction* action);
    void RemoveAction(cAction* action);
    int32_t GetNumActions() const;
    void SetJointMotor(int32_t joint, bool enabled, const tQuaternion& target);
    bool IsJointMotorEnabled(int32_t joint) const;

private:
    cWorld() = default;
};

}  // namespace physics
