// Bounded copies, text utilities and the long-name pool behind cStringName.
#include "library/systemlib/common/stringname.h"

#include "library/systemlib/common/debug.h"

char* SafeStrCopy(char* destination, const char* source, size_t size) {
    dbAssert(destination != nullptr && size >= 1);
    if (destination == nullptr || size == 0) return destination;
    size_t i = 0;
    if (source != nullptr) {
        for (; i + 1 < size && source[i] != '\0'; ++i) destination[i] = source[i];
    }
    for (; i < size; ++i) destination[i] = '\0';
    return destination;
}
