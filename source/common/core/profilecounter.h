// Adds a frame's milliseconds to a named counter of the "submit" group, once the charts exist.
#pragma once

void AddSubmitMilliseconds(const char* counterName, float milliseconds);
