// The game's answers to the services interfaces of the cannons, bouncables, rollables, boards,
// appliances, small world objects, bear sentry guns, microgame booths, the pawn shop display, the
// poker table, the queen bee and the projectile clothing: one process-wide set, in while any scene's
// services are, each answer reading the objects it is handed.
#pragma once

void InstallPropObjectServices();
void RemovePropObjectServices();
