// What every fuzz target starts with: a failed assertion is ignored instead of trapping, and the log
// lines of refused input stay off; the refusals themselves are what is tested.
#pragma once

#include "library/systemlib/common/debug.h"

namespace fuzzsupport {

inline void IgnoreAssertion(const char*, const char*, int) {}

inline void QuietStart() {
    gAssertHandler = IgnoreAssertion;
    gAssertNoBreak = 1;
    gFinal = 1;
}

}  // namespace fuzzsupport
