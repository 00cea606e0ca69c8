// The gameplay side of physics: the world physics manager of a scene, which steps the physics library
// once a frame, owns the floor and answers the world's ray queries with the game's hit records.
#pragma once

#include <cstdint>

#include "library/physicslib/common/physicsobject.h"
#include "library/systemlib/common/math.h"
#include "source/common/ai/aiinterface.h"

// An actor's capsule in the physics world.
class cCharacterProxy {
public:
    COORD3 mPosition{0.0f, 0.0f, 0.0f};
    QUAT mRotation{};
    cPhysicsObject* mBody = nullptr;  // the proxy's rigid body; probing needs one
};

struct tRayHit {
    COORD3 mPosition{0.0f, 0.0f, 0.0f};
    cPhysicsObject* mObject = nullptr;
};

// The hit record of the ray queries; the queries preset a miss (fraction -1.0).
struct cRayCastHit {
    float mFraction = 0.0f;
    COORD3 mNormal{0.0f, 0.0f, 0.0f};
    cPhysicsObject* mObject = nullptr;
    int32_t mMaterial = 0;
    bool mHasMaterial = false;
};

class cWorldPhysics : public cAIInterface {
public:
    static constexpr int32_t MAX_RAY_HITS = 32;
    static constexpr uint32_t FLOOR_TYPE = 1;
    static constexpr uint32_t FLOOR_MASK = 0x288DB3E;

    // Installs the world collision filter and makes the floor at once when the physics library has a world.
    cWorldPhysics();
    ~cWorldPhysics() override;
    // Makes the floor once, when the physics library has a world.
    void Init() override;
    // Steps the physics library by the frame time: the one step of the world each frame.
    void Update(float dt) override;
    void Render(int32_t viewKind) override;
    virtual void PostStep();
    // Every hit along the segment, nearest first, up to maxHits, ignoring one object; returns the count.
    virtual int32_t CastRayMultiHit(const COORD3& from, const COORD3& to, tRayHit* hits, int32_t maxHits,
                                    const cPhysicsObject* ignore);

    class cWorldCollisionFilter* mCollisionFilter = nullptr;
};

// The floor far below the world that catches whatever falls out of it; process wide.
cPhysicsObject* GetFloorObject();
bool HasFloor();

// The world queries. A filter object (a query filter object or any live physics object) meets only what
// the installed collision filter lets it meet; none meets everything.
bool WorldRayCast(cPhysicsObject* filter, const COORD3& from, const COORD3& to, cRayCastHit* hit);
int32_t WorldRayCastAll(cPhysicsObject* filter, const COORD3& from, const COORD3& to, cRayCastHit* hits,
                        int32_t maxHits);

// The physics library's own step, run first in every game-scene update; the world itself is stepped
// by the world physics manager's update.
void PhysicsLibraryFrameStep();
// Releases an object's collision group, shapes and pooled object.
void ReleasePhysicsObject(cPhysicsObject* object, int32_t flag);
