// The game's bounty hunter world, installed with the game's services.
#pragma once

void InstallBountyHunterWorld();
