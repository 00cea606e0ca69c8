// The gameplay side of physics as the game core uses it: the world physics of a scene with its frame
// steps and multi-hit ray casts, physics objects, and the character proxy an actor stands in.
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

// One of the AI interfaces the AI manager does not own: the scene drives it directly.
class cWorldPhysics : public cAIInterface {
public:
    static constexpr int32_t MAX_RAY_HITS = 32;

    void Init() override;
    void Update(float dt) override;
    void Render(int32_t viewKind) override;
    virtual void PostStep();
    // Every hit along the segment, up to maxHits, ignoring one object; returns the number of hits.
    // The world holds no collision yet, so nothing is hit.
    virtual int32_t CastRayMultiHit(const COORD3& from, const COORD3& to, tRayHit* hits, int32_t maxHits,
                                    const cPhysicsObject* ignore);
};

// The physics library's own step, run first in every game-scene update.
void PhysicsLibraryFrameStep();
// Releases an object's collision group, shapes and pooled object.
void ReleasePhysicsObject(cPhysicsObject* object, int32_t flag);
