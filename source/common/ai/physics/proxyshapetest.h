// The path test of an actor-sized proxy shape: whether an actor could be moved from one point to another
// without meeting anything, as the NPC logics ask before they put a survivor somewhere.
#pragma once

#include <cstdint>

#include "library/systemlib/common/math.h"
#include "source/common/ai/physics/actorproxies.h"

class cGameActor;
class cPhysicsObject;
class cScene;

class cProxyShapeTest {
public:
    // Both ends of a path are raised by this, so that the ground under them does not count.
    static constexpr float PATH_LIFT = 0.1f;
    // The exit search's passes: a sweep that lets the actor and the ignored object through, one that lets
    // only the object through, and a line along the ground that lets the object through.
    enum : int32_t { PASS_IGNORING_ACTOR = 0, PASS_SWEEP = 1, PASS_LINE = 2, NUM_PASSES = 3 };

    // The shape is made in the scene's shape factory and given back when the test goes.
    explicit cProxyShapeTest(cScene* scene);
    ~cProxyShapeTest();
    cProxyShapeTest(const cProxyShapeTest&) = delete;
    cProxyShapeTest& operator=(const cProxyShapeTest&) = delete;

    // False when no shape could be made: an untested path is never taken as free.
    bool IsReady() const;
    // The shape swept between the raised points meets nothing but the ignored object.
    bool IsPathFree(const COORD3& from, const COORD3& to, cGameActor* actor, const cPhysicsObject* ignored) const;
    // The exit search's test of one pass (0 to 2, any other pass refuses).
    bool IsPathFree(const COORD3& from, const COORD3& to, cGameActor* actor, cPhysicsObject* ignored,
                    int32_t pass) const;

private:
    tActorProxyShapeHolder mHolder;
    bool mMade = false;
};
