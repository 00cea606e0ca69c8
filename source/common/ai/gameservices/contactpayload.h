// The collision report a contact carries through the AI manager's deferred contact queue: written
// field by field into the queue's fixed payload on the physics side, read back on the main thread.
#pragma once

#include "library/physicslib/common/contactlistener.h"
#include "source/common/ai/aimanager.h"

// The kit entities stay behind: they name bodies that may be gone by the time the queue drains.
tPhysicsContact WriteContactPayload(const tCollisionReport& report);
tCollisionReport ReadContactPayload(const tPhysicsContact& contact);
