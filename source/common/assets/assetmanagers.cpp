// The level asset managers hold no assets yet; their calls are announced for the frame-order checks.
#include "source/common/assets/assetmanagers.h"

#include "source/common/core/calltrace.h"

void cLevelAssetManager::Reset(uint32_t) { TraceServiceCall(mName); }

void cLevelAssetManager::Update(float) { TraceServiceCall(mName); }
