// The prop's own effect record: its empty state.
#include "source/common/ai/environmentmanager/propeffect.h"

void ResetPropEffect(tPropEffect& effect) { effect = tPropEffect{}; }

// A fresh record and a reset one are the same: nothing of an earlier effect may survive either.
void InitPropEffect(tPropEffect& effect) { ResetPropEffect(effect); }
