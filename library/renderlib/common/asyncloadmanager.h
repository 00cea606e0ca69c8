// The asynchronous load manager of render resources: one step of the current load per call.
#pragma once

// True when idle.
bool UpdateAsyncLoadManager();
