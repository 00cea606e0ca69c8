// The level's asset managers as the game scene owns and drives them, beside the level itself.
#pragma once

#include "source/common/assets/assetmanagers/minigamesassetmanager.h"
#include "source/common/assets/level.h"
#include "source/common/assets/levelnames.h"
