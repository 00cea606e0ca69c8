// Adds a frame's value (milliseconds, or a count) to a named counter of the "submit" group, once the
// charts exist.
#pragma once

void AddSubmitValue(const char* counterName, float value);
inline void AddSubmitMilliseconds(const char* counterName, float milliseconds) {
    AddSubmitValue(counterName, milliseconds);
}
