// The state-graph text writer: one object, without its children, in the form the reader takes.
#pragma once

#include <cstdint>

class cStateGraphObject;

// The object as text: its class name and name, then one line per registered property in registry
// order (hashed texts are not written), then the closing brace. Returns the length written, or -1
// (logged) when the object has no class or the text would not fit the capacity with its terminator.
int32_t FormatStateGraphObject(cStateGraphObject& object, char* text, int32_t capacity);
// Writes the object's text to the file (mode "wb"); false, logged, when it could not be formatted or
// written.
bool WriteStateGraphObject(cStateGraphObject& object, const char* path);
