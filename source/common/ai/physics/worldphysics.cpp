// The world physics of a scene. No collision world is built yet; the frame calls are announced so the
// scene's order can be checked.
#include "source/common/ai/physics/worldphysics.h"

#include "source/common/core/calltrace.h"

void cWorldPhysics::Init() { TraceServiceCall("cWorldPhysics::Init"); }
void cWorldPhysics::Update(float) { TraceServiceCall("cWorldPhysics::Update"); }
void cWorldPhysics::PostStep() { TraceServiceCall("cWorldPhysics::PostStep"); }
void cWorldPhysics::Render(int32_t) { TraceServiceCall("cWorldPhysics::Render"); }

int32_t cWorldPhysics::CastRayMultiHit(const COORD3&, const COORD3&, tRayHit*, int32_t, const cPhysicsObject*) {
    TraceServiceCall("cWorldPhysics::CastRayMultiHit");
    return 0;
}

void PhysicsLibraryFrameStep() { TraceServiceCall("PhysicsLibraryFrameStep"); }

void ReleasePhysicsObject(cPhysicsObject*, int32_t) { TraceServiceCall("ReleasePhysicsObject"); }
