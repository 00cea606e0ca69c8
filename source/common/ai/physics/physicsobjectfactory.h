// The physics object factory: makes the game's physics objects from collision descriptions, keeps the
// list of live ones and takes them back. The world physics manager owns exactly one.
#pragma once

#include <cstdint>

#include "library/physicslib/common/physicsobject.h"
#include "library/systemlib/common/math.h"

struct tCollisionShape;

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
};

// A collision definition of the level data: its shapes, in order.
struct tCollisionDefinition {
    const tCollisionShape* mShapes = nullptr;
    int32_t mShapeCount = 0;
};

class cPhysicsObjectFactory {
public:
    static constexpr int32_t MAX_OBJECTS = 3072;
    static constexpr uint32_t TYPE_DYNAMIC_PROP = 2;
    static constexpr uint32_t MASK_DYNAMIC_PROP = 0x13CDBFB;

    cPhysicsObjectFactory() = default;
    ~cPhysicsObjectFactory();
    cPhysicsObjectFactory(const cPhysicsObjectFactory&) = delete;
    cPhysicsObjectFactory& operator=(const cPhysicsObjectFactory&) = delete;

    // A dynamic prop's object named by its shape name: type 2 with the description's mask, or the
    // dynamic prop mask for a fixed description. Its kit body is made when the physics library has a
    // world and the description a shape. Null when every object is live.
    cPhysicsObject* CreateDynamicObject(uint32_t shapeName, const tCollisionDescription& description, bool deferred);
    // Takes the object back: out of the world (when it is there, as inWorld says), off the live list,
    // its shape record's count lowered, then freed. Null is ignored.
    void ReleaseObject(cPhysicsObject* object, bool inWorld);

    int32_t GetLiveCount() const { return mCount; }
    bool IsLive(const cPhysicsObject* object) const;

private:
    cPhysicsObject* mObjects[MAX_OBJECTS] = {};
    int32_t mCount = 0;
};
