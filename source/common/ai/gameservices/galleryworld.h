// The game's gallery world, installed with the game's services.
#pragma once

void InstallGalleryWorld();
