// The physics world's answers to what props and the world queries ask of each other: the world
// physics services and the collision filter's services. Process-wide: every answer reads the objects it
// is handed, whichever scene they belong to.
#pragma once

#include "library/systemlib/common/math.h"

void InstallPhysicsQueryServices();
void RemovePhysicsQueryServices();

// The zombie spawn probe the warehouses ask: whether a standing zombie's box with its bottom at the
// point overlaps what a zombie stands on or runs into.
bool SpawnProbeOverlaps(const COORD3& probe);
