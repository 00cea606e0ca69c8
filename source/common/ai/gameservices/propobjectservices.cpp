// The game objects' services, in and out in one order.
#include "source/common/ai/gameservices/propobjectservices.h"

#include "source/common/ai/gameservices/applianceservices.h"
#include "source/common/ai/gameservices/bouncableservices.h"
#include "source/common/ai/gameservices/cannonservices.h"
#include "source/common/ai/gameservices/microgamehandlerservices.h"
#include "source/common/ai/gameservices/microgameservices.h"
#include "source/common/ai/gameservices/pawnshopdisplayservices.h"
#include "source/common/ai/gameservices/pokertableseatservices.h"
#include "source/common/ai/gameservices/projectileclothingservices.h"
#include "source/common/ai/gameservices/queenbeeservices.h"
#include "source/common/ai/gameservices/rideableservices.h"
#include "source/common/ai/gameservices/rollableservices.h"
#include "source/common/ai/gameservices/sentrygunservices.h"
#include "source/common/ai/gameservices/worldobjectservices.h"

// Brings the services of the separate game object kinds in and out as one group, so that callers
// need a single pair of calls. Both functions must name the same kinds: one added here without its
// counterpart below would stay installed after the group is removed.
void InstallPropObjectServices() {
    InstallCannonServices();
    InstallBouncableServices();
    InstallRollableServices();
    InstallRideableServices();
    InstallApplianceServices();
    InstallWorldObjectServices();
    InstallSentryGunServices();
    InstallMicroGameServices();
    InstallMicroGameHandlerServices();
    InstallPawnShopDisplayServices();
    InstallPokerTableSeatServices();
    InstallQueenBeeServices();
    InstallProjectileClothingServices();
}

// Runs the installation list backwards, from the projectile clothing to the cannons, so that a set
// is gone before those installed ahead of it. A new kind appended at the end of the installation
// belongs at the top here.
void RemovePropObjectServices() {
    RemoveProjectileClothingServices();
    RemoveQueenBeeServices();
    RemovePokerTableSeatServices();
    RemovePawnShopDisplayServices();
    RemoveMicroGameHandlerServices();
    RemoveMicroGameServices();
    RemoveSentryGunServices();
    RemoveWorldObjectServices();
    RemoveApplianceServices();
    RemoveRideableServices();
    RemoveRollableServices();
    RemoveBouncableServices();
    RemoveCannonServices();
}
