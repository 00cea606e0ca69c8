// Names as the program keeps them: the bounded string copy every fixed text field uses, pattern
// replacement and character removal, and cStringName, which keeps short names inline and long
// ones in a fixed pool so that naming things costs no heap allocation.
#pragma once

#include <cstddef>
#include <cstdint>

// Copies at most size - 1 characters and always terminates; when the source ends early the rest of
// the destination's size bytes is cleared. A null source gives an empty destination. Returns the
// destination.
char* SafeStrCopy(char* destination, const char* source, size_t size);
