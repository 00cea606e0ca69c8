// The debug menu's display switches.
#include "source/common/debugmenu/debugswitches.h"

tStatusInfoDebugSwitches gStatusInfoDebug;
bool gDebugGodMode = false;
