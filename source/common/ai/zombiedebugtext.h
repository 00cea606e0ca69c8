// The zombie debug text block is cZombieInfo::WriteDebugText; this is what the test harness reads of it.
#pragma once

#include <cstdint>

// How many zombie debug text blocks have been written since the program started.
int32_t GetZombieDebugTextCount();
