// The load timing log: each labelled step of a load reports the time since the step before it.
#pragma once

// Logs "%s took %.3f seconds.\n" with the label and the seconds since the previous call.
void LogLoadTime(const char* label);
// The same on a clock of the caller's (seconds), which becomes the new mark.
void LogLoadTimeAt(const char* label, double now);
