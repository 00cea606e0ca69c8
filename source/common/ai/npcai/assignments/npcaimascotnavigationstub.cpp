// Temporary: the mascot's arena navigation is being written in npcaimascotnavigation.cpp on another
// branch, which deletes this file and takes its place in the build. Until then the arena is empty.
#include "source/common/ai/npcai/assignments/npcaimascotlogic.h"
