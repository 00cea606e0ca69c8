// The gameplay side of physics: the world physics manager of a scene, which steps the physics library
// once a frame, owns the floor and answers the world's queries with the game's hit records.
#pragma once

#include <cstdint>
#include <limits>

#include "library/physicslib/common/physicsobject.h"
#include "library/physicslib/common/physicsproxyobject.h"
#include "library/systemlib/common/math.h"
#include "source/common/ai/aiinterface.h"
#include "source/common/ai/physics/physicsobjectfactory.h"
#include "source/common/ai/physics/ragdollfactory.h"
#include "source/common/ai/physics/shapefactory.h"

struct tRayHit {
    COORD3 mPosition{0.0f, 0.0f, 0.0f};
    cPhysicsObject* mObject = nullptr;
};

class cGameActor;
class cPhysicsPhantomObject;
class cScene;
namespace physics {
class cPhantom;
class cShape;
}  // namespace physics

// The hit record of the ray queries; the queries preset a miss (fraction -1.0).
struct cRayCastHit {
    float mFraction = 0.0f;
    COORD3 mNormal{0.0f, 0.0f, 0.0f};
    cPhysicsObject* mObject = nullptr;
    int32_t mMaterial = 0;
    bool mHasMaterial = false;
};

// A contact of a shape sweep.
struct tShapeCastHit {
    COORD3 mPosition{0.0f, 0.0f, 0.0f};
    COORD3 mNormal{0.0f, 0.0f, 0.0f};
    cPhysicsObject* mObject = nullptr;
    float mDistance = 0.0f;
    int32_t mMaterial = 0;
    bool mHasMaterial = false;
};

// The sphere cast with an ignore list and excluded materials.
struct tSphereCastQuery {
    uint32_t mUnused = 0;
    cPhysicsObject* mFilter = nullptr;
    cPhysicsObject* const* mIgnored = nullptr;
    COORD3 mStart{0.0f, 0.0f, 0.0f};
    COORD3 mEnd{0.0f, 0.0f, 0.0f};
    float mRadius = 0.0f;
    int32_t mNumIgnored = 0;
    int32_t mNumExcluded = 0;
    const uint32_t* mExcluded = nullptr;
};
// The ray with excluded materials: the filter object, the ray's ends and the excluded materials.
using tMaterialRayQuery = tSphereCastQuery;

// One ray of a shape cast through a phantom's overlap set.
struct tShapeCastRay {
    COORD3 mFrom{0.0f, 0.0f, 0.0f};
    COORD3 mTo{0.0f, 0.0f, 0.0f};
    cPhysicsObject* mFilter = nullptr;
};

// What the world queries ask of props and actors. The answers given here are those of a world
// without props or actors; the game's subsystems answer for their own objects.
class cWorldPhysicsServices {
public:
    virtual ~cWorldPhysicsServices() = default;
    // The object belongs to a prop.
    virtual bool HasProp(cPhysicsObject* /*object*/) { return false; }
    virtual const char* GetPropName(cPhysicsObject* /*object*/) { return nullptr; }
    virtual bool IsPickupCandidate(cPhysicsObject* /*object*/) { return false; }
    virtual bool IsHeldByActor(cPhysicsObject* /*object*/) { return false; }
    // The prop tracker marks the prop (bit 21 of its second flag word).
    virtual bool IsMarked(cPhysicsObject* /*object*/) { return false; }
    virtual int32_t CountAttachedProps(cPhysicsObject* /*object*/) { return 0; }
    virtual bool IsDoorItem(cPhysicsObject* /*object*/) { return false; }
    // The state of the prop's door; -1 for a prop without one.
    virtual int32_t GetDoorState(cPhysicsObject* /*object*/) { return -1; }
    virtual float GetSquaredSpeed(cPhysicsObject* /*object*/) { return 0.0f; }
    // The height component of the prop's up axis.
    virtual float GetUpAxisHeight(cPhysicsObject* /*object*/) { return 1.0f; }
    // The vehicle object the vehicle prop's extension reports.
    virtual cPhysicsObject* GetVehicleObject(cPhysicsObject* /*object*/) { return nullptr; }
    virtual bool IsInAnimStateSet162(cGameActor* /*actor*/) { return false; }
    virtual bool IsCarryingStateAlt(cGameActor* /*actor*/) { return false; }
    virtual bool IsPlayerControlState0(cGameActor* /*actor*/) { return false; }
    virtual bool CanStepThroughProp(cGameActor* /*actor*/, cPhysicsObject* /*object*/) { return false; }
    virtual cPhysicsObject* GetProxyObject(cGameActor* /*actor*/) { return nullptr; }
};
// Process wide; null restores the neutral answers.
void SetWorldPhysicsServices(cWorldPhysicsServices* services);
cWorldPhysicsServices& GetWorldPhysicsServices();

class cWorldPhysics : public cAIInterface {
public:
    static constexpr int32_t MAX_RAY_HITS = 32;
    static constexpr uint32_t FLOOR_TYPE = 1;
    static constexpr uint32_t FLOOR_MASK = 0x288DB3E;

    // Installs the world collision filter and makes the floor at once when the physics library has a world.
    cWorldPhysics();
    ~cWorldPhysics() override;
    // Makes the floor once, when the physics library has a world; the first Init of the process also
    // computes the test box's mass properties.
    void Init() override;

    // The mass properties of a solid box: volume, mass and the diagonal of its inertia.
    struct tBoxMassProperties {
        float mVolume = 0.0f;
        float mMass = 0.0f;
        COORD3 mInertia{0.0f, 0.0f, 0.0f};
    };
    static tBoxMassProperties ComputeBoxMassProperties(const COORD3& halfExtents, float mass);
    // The construction record the test box is described by; nothing is built from it.
    struct tTestBoxRecord {
        physics::cShape* mShape = nullptr;
        float mValues[3] = {};
        uint8_t mSettings[3] = {};
    };
    static constexpr float TEST_BOX_HALF_EXTENT = 0.1f;
    static constexpr float TEST_BOX_RADIUS = 0.01f;
    static constexpr float TEST_BOX_MASS = 10.0f;
    // Once per process, from the first Init: a box shape is made through the physics kit, described,
    // its mass properties computed, and the shape released again; no body is made.
    static void ComputeTestBoxMassProperties();
    // How often the test box was computed in this process, and the last result.
    static int32_t GetTestBoxComputations();
    static tBoxMassProperties GetTestBoxMassProperties();
    // Steps the physics library by the frame time: the one step of the world each frame.
    void Update(float dt) override;
    void Render(int32_t viewKind) override;
    virtual void PostStep();
    // Every static-world object's collision filter is evaluated again in the world (after masks or
    // group bits changed in bulk).
    void SetAllObjectsActive();
    // Every hit along the segment, nearest first, up to maxHits, ignoring one object; returns the count.
    virtual int32_t CastRayMultiHit(const COORD3& from, const COORD3& to, tRayHit* hits, int32_t maxHits,
                                    const cPhysicsObject* ignore);

    static constexpr uint32_t LOCOMOTION_TYPE = 8;
    static constexpr uint32_t LOCOMOTION_MASK = 0x141;
    static constexpr uint32_t ENTER_EXIT_MASK = 0x10041;
    static constexpr uint32_t PERSISTENT_WEAPON_MASK = 0x50000;
    bool LocomotionRayCast(const COORD3& from, const COORD3& to, float& outFraction, COORD3& outNormal);
    bool EnterExitRayCast(const COORD3& from, const COORD3& to, float& outFraction, COORD3& outNormal);
    // Whether a box moved from one point to the other meets something a carried object or a moving
    // actor cannot pass.
    static bool IsCarryPathBlocked(const COORD3& halfExtents, const COORD3& from, const COORD3& to, cGameActor* actor,
                                   cPhysicsObject* vehicle, bool checkProps);
    // Whether the actor's proxy must treat the object as solid.
    static bool ShouldActorCollideWith(cScene* scene, cGameActor* actor, cPhysicsObject* object);

    cPhysicsObjectFactory* GetObjectFactory() { return &mObjectFactory; }
    cShapeFactory* GetShapeFactory() { return &mShapeFactory; }
    cRagdollFactory* GetRagdollFactory() { return &mRagdollFactory; }

    class cWorldCollisionFilter* mCollisionFilter = nullptr;
    class cWorldCollisionListener* mCollisionListener = nullptr;

private:
    // The shapes outlive the objects standing on them, and the ragdoll infos the ragdoll objects.
    cShapeFactory mShapeFactory;
    cRagdollFactory mRagdollFactory;
    cPhysicsObjectFactory mObjectFactory;
};

// The floor far below the world that catches whatever falls out of it; process wide.
cPhysicsObject* GetFloorObject();
bool HasFloor();

// The world queries. A filter object (a query filter object or any live physics object) meets only what
// the installed collision filter lets it meet; none meets everything.
bool WorldRayCast(cPhysicsObject* filter, const COORD3& from, const COORD3& to, cRayCastHit* hit);
int32_t WorldRayCastAll(cPhysicsObject* filter, const COORD3& from, const COORD3& to, cRayCastHit* hits,
                        int32_t maxHits);
// The closest character proxy (an actor's shape phantom) the ray enters, unfiltered: the whole-world
// casts meet bodies only. A proxy the ray starts within is not met. The hit has no material.
bool WorldRayCastCharacterProxies(const COORD3& from, const COORD3& to, cRayCastHit* hit);
// Rays through what a phantom overlaps: unfiltered, or offered to the pair decision first.
bool WorldLinearCast(cPhysicsPhantomObject* phantom, const COORD3& from, const COORD3& to, cRayCastHit* hit);
bool PhantomRayCastFiltered(cPhysicsObject* filter, cPhysicsPhantomObject* phantom, const COORD3& from,
                            const COORD3& to, cRayCastHit* hit);
// One closest hit a ray; misses have no object and fraction -1.0.
void WorldShapeCast(cPhysicsPhantomObject* phantom, const tShapeCastRay* rays, cRayCastHit* hits, int32_t count,
                    bool wantMaterial);
int32_t WorldSphereCastList(cPhysicsPhantomObject* phantom, cPhysicsObject* filterInfo, const COORD3& from,
                            const COORD3& to, cRayCastHit* hits, int32_t maxHits);
// The nearest hit whose material is not excluded; the normal is the kit's, not normalised.
bool WorldRayCastExcludingMaterials(const tMaterialRayQuery& query, cRayCastHit* hit);

// Sphere and shape sweeps. The tolerance of the casts is the float epsilon.
bool WorldSphereCast(cPhysicsObject* filter, const COORD3& from, const COORD3& to, float radius, tShapeCastHit* out);
bool WorldSphereOverlap(const tSphereCastQuery& query, cRayCastHit* hit, COORD3* outPosition);
// The sweep of line-of-sight, throw and camera checks: a sphere or the shared actor capsule; in
// pass-through mode open doors are passed (outPassed) on the way to what stops the sweep.
bool WorldSphereSweep(cPhysicsObject* filter, const COORD3& from, const COORD3& to, float radius,
                      cPhysicsPhantomObject* phantom, cPhysicsObject** outObject, COORD3* outPosition, bool useCapsule,
                      bool passThrough, bool* outPassed);
// The first hit of a sphere (a ray for radius 0) that is none of the ignored objects, through the filter
// and, with a region, only among what that phantom overlaps. Contacts lower than the floor height are
// passed over.
bool WorldSphereSweepIgnoring(cPhysicsObject* filter, const COORD3& from, const COORD3& to, float radius,
                              cPhysicsObject* const* ignored, int32_t numIgnored, const physics::cPhantom* region,
                              cPhysicsObject** outObject, COORD3* outPosition,
                              float floorHeight = -std::numeric_limits<float>::infinity());
// The object's own convex shape, with its convex radius set to the radius for the cast only.
int32_t WorldConvexShapeCast(cPhysicsObject* filter, cPhysicsObject* object, const COORD3& to, float radius,
                             tShapeCastHit* hits, int32_t maxHits);
// Moves a shape phantom and casts it on: the cast's contacts, then those at the start.
int32_t PhantomMoveAndCast(cPhysicsPhantomObject* phantom, const COORD3& position, const COORD3& to,
                           tShapeCastHit* hits, int32_t maxHits);
// Whether the shape placed at the position (unrotated) overlaps anything the filter meets.
bool WorldShapeOverlap(cPhysicsObject* filter, const physics::cShape* shape, const COORD3& position);
// The contacts of the shape placed at the position (unrotated) with what the filter meets, leaving out
// the ignored body (a body's own shape placed near it touches itself); at most maxHits.
int32_t WorldShapeContacts(cPhysicsObject* filter, const physics::cShape* shape, const COORD3& position,
                           const physics::cBody* ignored, tShapeCastHit* hits, int32_t maxHits);
bool IsShapeCastBlockedByStatic(const physics::cShape* shape, const COORD3& from, const COORD3& to);
bool IsShapeCastBlockedExceptObject(const physics::cShape* shape, const COORD3& from, const COORD3& to,
                                    const cPhysicsObject* ignore);
bool IsShapeCastBlockedExceptActor(const physics::cShape* shape, const COORD3& from, const COORD3& to,
                                   cPhysicsObject* object, cGameActor* actor);
// The capsule the sweeps share, made on first use; released with the world physics manager.
const physics::cShape* GetSweepCapsule();
void ReleaseSweepCapsule();

// The physics library's own step, run first in every game-scene update; the world itself is stepped
// by the world physics manager's update.
void PhysicsLibraryFrameStep();
// Releases an object's collision group, shapes and pooled object.
void ReleasePhysicsObject(cPhysicsObject* object, int32_t flag);
