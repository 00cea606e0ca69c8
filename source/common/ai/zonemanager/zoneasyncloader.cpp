// The zone loader is made with the streaming world; before a level streams there is none.
#include "source/common/ai/zonemanager/zoneasyncloader.h"

cZoneAsyncLoader* cZoneAsyncLoader::Instance() { return nullptr; }

void cZoneAsyncLoader::Shutdown() {}

void cZoneAsyncLoader::StopThreads() {}
