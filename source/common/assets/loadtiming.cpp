// Load steps measured one after another on the game's clock.
#include "source/common/assets/loadtiming.h"

#include "library/systemlib/common/debug.h"
#include "library/systemlib/common/timer.h"

namespace {

float gPreviousLoadTime = 0.0f;

}  // namespace

void LogLoadTime(const char* label) {
    const float now = GetSecondsSinceStart();
    dbLog("%s took %.3f seconds.\n", label != nullptr ? label : "", static_cast<double>(now - gPreviousLoadTime));
    gPreviousLoadTime = now;
}
