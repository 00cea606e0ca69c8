// The physics object factory: makes the game's physics objects from collision descriptions, keeps the
// list of live ones and takes them back. The world physics manager owns exactly one.
#pragma once

#include <cstdint>

#include "library/physicslib/common/physicslib.h"
#include "library/physicslib/common/physicsobject.h"
#include "library/systemlib/common/math.h"
#include "library/systemlib/templates/factory.h"
#include "platform/physics/physics.h"

struct tCollisionShape;
struct tCollisionShapeDesc;
class cShapeFactory;

// The shape kinds of the shape factory a description may name.
enum : int32_t {
    COLLISION_SHAPE_DEFINITION = 0,  // a shape of a collision definition
    COLLISION_SHAPE_BOX = 1,         // the model's bounding box record
    COLLISION_SHAPE_MESH = 3,        // a model mesh with its collision flag
};

// A creation record: what one physics object is built from, and the body settings it gets.
struct tCollisionDescription {
    int32_t mShapeType = COLLISION_SHAPE_DEFINITION;
    const void* mSource = nullptr;  // a tCollisionShape for kind 0, else the model record named
    int32_t mMeshIndex = -1;
    COORD3 mPosition{0.0f, 0.0f, 0.0f};
    QUAT mRotation{};
    eMotionType mMotionType = MOTION_DYNAMIC;
    uint32_t mMask = 0x13CDBFB;  // WORLDCOLLISIONFILTER_DYNAMIC_PROP
    float mMass = 1.0f;
    bool mFixed = false;
    int32_t mQualityKind = 0;
    // What the shape factory builds from a model mesh: 0 a mesh, 3 a convex hull, 11 a sphere.
    int32_t mShapeKind = 3;
    // A sphere's radius, in all three.
    COORD3 mExtents{0.0f, 0.0f, 0.0f};
    // The item's surface values and flag byte.
    float mFriction = 0.5f;
    float mRestitution = 0.4f;
    uint8_t mFlagByte = 0;
    // A recently hit prop that is being thrown.
    bool mRecentlyHit = false;
    // Mass properties given with the description, in place of those the kit works out from the shape
    // and the mass: the centre of mass and the inertia tensor (rows).
    bool mHasMassProperties = false;
    COORD3 mCentreOfMass{0.0f, 0.0f, 0.0f};
    float mInertia[9] = {};
};

// A free rigid body that is no prop, standing on a cached shape of the shape factory: a human actor's
// eject body, the body that carries the actor through the air when it is thrown. The name is the
// owner's kind, as the shape's description gives it too.
struct tRigidBodyDescription {
    uint32_t mShapeName = 0;
    const char* mName = "";
    float mFriction = 0.5f;
    float mLinearDamping = 0.0f;
    float mAngularDamping = 0.0f;
    uint8_t mMotionType = MOTION_DYNAMIC;
    uint8_t mActivateOnAdd = 1;  // the body wakes as it enters the world (the physics library's add does)
    uint8_t mQuality = 4;        // the game's quality code: 4 moving
    uint32_t mType = 0;          // the two collision words
    uint32_t mMask = 0;
    float mMass = 90.0f;  // a grown character's, as the character proxy's
    COORD3 mPosition{0.0f, 0.0f, 0.0f};
    QUAT mRotation{};
};
constexpr const char* EJECT_BODY_SHAPE_NAME = "EJECT_PROXY";
constexpr uint32_t EJECT_BODY_TYPE = 0x80000;
constexpr uint32_t EJECT_BODY_MASK = 0x131E9D3;
// The eject body's: on "EJECT_PROXY", named "GameActor", friction 0.95, damping 0.01 moving and 0.01
// turning, dynamic, woken as it enters, of moving quality, type 0x80000 and mask 0x131E9D3.
tRigidBodyDescription EjectBodyDescription();

// The ready-made filter objects the world queries pass: a type and a mask each, never in the world.
enum eQueryFilter : int32_t {
    QUERY_CAMERA,
    QUERY_CAMERA_TRANSPARENCY,
    QUERY_EXPLOSION,
    QUERY_USER_ATTACK,
    QUERY_BULLET,
    QUERY_BLOB_OR_PROJECTILE,
    QUERY_NPC_LINE_OF_SIGHT,
    QUERY_ZOMBIE_STATIC,
    QUERY_ZOMBIE_OBSTACLE,
    QUERY_LOCOMOTION,
    QUERY_ENTEREXITVEHICLE_LOCO,
    QUERY_ACTOR_CHECK_SUPPORT,
    QUERY_CAMERA_SIMPLE,
    QUERY_ZOMBIE_LOS,
    QUERY_ZOMBIE_SIMPLE,
    QUERY_DYNAMIC_OBSTACLES,
    QUERY_DECALING,
    QUERY_CAMERAPLUSZOMBIES,
    QUERY_VEHICLE_DETECTION,
    QUERY_VEHICLE_ENTER_EXIT,
    QUERY_VEHICLE_NPC_DETECTION,
    QUERY_ZOMBIE_SMASHING,
    QUERY_USER_ATTACK2,
    QUERY_BOSS_LOCOMOTION,
    QUERY_BOSS_LINE_OF_SIGHT,
    QUERY_BOUNCABLE,
    QUERY_OBJECT_PICKUP,
    QUERY_VEHICLE_PHANTOM,
    QUERY_ZOMBIE_ONLY,
    QUERY_ACTOR_SIMPLE,
    QUERY_FILTER_COUNT,
};

// The ready-made phantoms of the box queries: each an axis-aligned box in the world that a caller
// moves and then asks for what lies in it.
enum eQueryPhantom : int32_t {
    PHANTOM_VEHICLE_ENTER_EXIT,
    PHANTOM_OBJECT_PICKUP,
    PHANTOM_FINDZOMBIE_LOS,
    PHANTOM_USER_ATTACK,
    PHANTOM_ZOMBIE_LOS,
    PHANTOM_ZOMBIE,
    PHANTOM_PUSHABLE,
    QUERY_PHANTOM_COUNT,
};

// A collision definition of the level data: its shapes, in order.
struct tCollisionDefinition {
    const tCollisionShape* mShapes = nullptr;
    int32_t mShapeCount = 0;
};

class cPhysicsObjectFactory {
public:
    static constexpr int32_t MAX_OBJECTS = 3072;
    static constexpr int32_t MAX_JOINTS = 32;
    static constexpr int32_t QUERY_PHANTOM_SLOTS = 8;  // the last slot is never built
    static constexpr uint32_t TYPE_DYNAMIC_PROP = 2;
    static constexpr uint32_t MASK_DYNAMIC_PROP = 0x13CDBFB;
    static constexpr uint32_t TYPE_STATIC = 1;
    static constexpr uint32_t TYPE_RAGDOLL_BONE = 32;
    static constexpr uint32_t MASK_RAGDOLL_BONE = 0x3801B3;

    // The pools, the query filters and the query phantoms, each phantom added to the world when
    // the physics library has one.
    cPhysicsObjectFactory();
    ~cPhysicsObjectFactory();
    cPhysicsObjectFactory(const cPhysicsObjectFactory&) = delete;
    cPhysicsObjectFactory& operator=(const cPhysicsObjectFactory&) = delete;

    // A dynamic prop's object named by its shape name: type 2 with the description's mask, or the
    // dynamic prop mask for a fixed description. Its kit body is made when the physics library has a
    // world and the description a shape. Null when every object is live.
    cPhysicsObject* CreateDynamicObject(uint32_t shapeName, const tCollisionDescription& description, bool deferred);
    // A fixed type-1 body on the cached shape of the name, its mask from the mesh flags; null when the
    // shape factory cannot build the shape. A shape whose surface moves makes a conveyor.
    cPhysicsObject* CreateStaticObject(uint32_t shapeName, const tCollisionShapeDesc& description);
    // A rigid object of the description's type and mask on the cached shape of its name, which it names
    // (and so gives back when it goes). Its kit body is made out of the world: the owner adds it when it
    // needs it. Null when every object is live or no cached shape has the name.
    cPhysicsObject* CreateRigidObject(const tRigidBodyDescription& description);
    // A ball-and-socket joint from the joint pool; null when every joint is live.
    tJointObject* CreateJoint(const tJointCinfo& description);
    // The joint leaves the world and goes back to the pool; one not from this factory is ignored.
    void ReleaseJoint(tJointObject* joint);
    // Takes a ragdoll's physics object into the live list as a ragdoll bone (type 32, its mask). The
    // ragdoll object is made by the ragdoll factory, outside the pools.
    cPhysicsObject* AddRagdollObject(cPhysicsObject* ragdoll);
    // A ragdoll object over the info's instance, skeleton and mappers, listed as a ragdoll bone; null
    // for an info without them.
    class cRagdollPhysicsObject* CreateRagdollObject(const struct tRagdollInfo& info);
    // The mask of a static mesh from its flags: 1 sets the static mask, then 0x20, 2, 4 and 8 add theirs.
    static uint32_t StaticMask(uint32_t meshFlags);
    // The kit collision quality of a description's quality kind.
    static int32_t CollisionQuality(int32_t kind);
    // The kit's quality for the game's quality codes (4 moving, 3 simple debris, 6 bullet, 9
    // keyframed reporting).
    static physics::eQuality KitQuality(int32_t quality);
    // Objects named by a shape of this factory give their shape back by name when they go.
    void SetShapeFactory(cShapeFactory* shapes) { mShapeFactory = shapes; }
    cPhysicsObject* GetQueryFilter(eQueryFilter kind) { return &mQueryFilters[kind]; }
    cPhysicsPhantomObject* GetQueryPhantom(eQueryPhantom kind) { return mQueryPhantoms[kind]; }
    // Takes the object back by its kind, under the world lock: its group, its shapes by name, its kit
    // parts, its place in the live list, then the object itself. A zombie proxy stays as it is: its
    // zombie owns it. Null is ignored.
    void ReleaseObject(cPhysicsObject* object, int32_t mode);
    // Told of every object a factory takes back, of every kind, before it goes and outside the world
    // lock, so that nothing that keeps pointers to objects (the AI manager's contact queue) can reach a
    // released one. Process wide; false when every observer slot is taken.
    using tReleaseObserver = void (*)(cPhysicsObject* object, void* context);
    static bool AddReleaseObserver(tReleaseObserver observer, void* context);
    static void RemoveReleaseObserver(tReleaseObserver observer, void* context);
    // An object its maker frees itself (a vehicle's chassis) leaves what is kept of the factory's objects
    // the same way, before it goes and outside the world lock: the observers and the ignore pairs.
    static void ForgetObjectItsMakerFrees(cPhysicsObject* object);

    int32_t GetLiveCount() const { return mCount; }
    cPhysicsObject* GetLiveObject(int32_t index) const {
        return index >= 0 && index < mCount ? mObjects[index] : nullptr;
    }
    int32_t GetJointCount() const { return mJointCount; }
    bool IsLive(const cPhysicsObject* object) const;

private:
    cPhysicsObject* AddObject(uint32_t type, uint32_t mask);
    // The shape of a model's bounding box record or collision mesh, by name; null for other kinds.
    tCollisionShape* BuildModelShape(uint32_t shapeName, const tCollisionDescription& description);
    void Unlist(const cPhysicsObject* object);

    cPhysicsObject* mObjects[MAX_OBJECTS] = {};
    int32_t mCount = 0;
    tJointObject* mJoints[MAX_JOINTS] = {};
    int32_t mJointCount = 0;
    cPhysicsObject mQueryFilters[QUERY_FILTER_COUNT];
    cFactory<cPhysicsObject> mObjectPool{"cPhysicsObject"};
    cFactory<tJointObject> mJointPool{"tJointObject"};
    cPhysicsPhantomObject* mQueryPhantoms[QUERY_PHANTOM_SLOTS] = {};
    cShapeFactory* mShapeFactory = nullptr;
};

// The factory of the world physics manager that exists, for those that release objects without one
// at hand; null without one.
cPhysicsObjectFactory* GetPhysicsObjectFactory();
void SetPhysicsObjectFactory(cPhysicsObjectFactory* factory);
