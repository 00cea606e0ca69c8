// The character proxy of an actor that mounts or leaves a prop (a ball, a cannon): the filter word, then
// the keyframed motion while mounted or the proxy's own motion back, then the filter re-evaluated.
#pragma once

#include <cstdint>

class cGameActor;

void SetMountedProxyCollision(cGameActor& actor, uint32_t filter, bool mounting);
