// Load steps measured one after another on the game's clock.
#include "source/common/assets/loadtiming.h"

#include "library/systemlib/common/debug.h"
#include "library/systemlib/common/timer.h"

namespace {

double gPreviousLoadTime = 0.0;

}  // namespace

void LogLoadTime(const char* label) { LogLoadTimeAt(label, GetSecondsSinceStart()); }

void LogLoadTimeAt(const char* label, double now) {
    dbLog("%s took %.3f seconds.\n", label != nullptr ? label : "", now - gPreviousLoadTime);
    gPreviousLoadTime = now;
}
