// The turn warper's window event: the pivot bone from its name.
#include "source/common/animation/events/turnwarpersyncevent.h"

#include "library/renderlib/common/boneslots.h"
#include "library/systemlib/common/stringname.h"

namespace {

// Each instance shares this one text, so the registration and Finish of one event must both be
// over before the next event registers.
cStringName& Scratch() {
    static cStringName scratch;
    return scratch;
}

}  // namespace

void cTurnWarperSyncEvent::RegisterProperties() {
    cAnimEvent::RegisterProperties();
    Scratch().Set("");
    RegisterAnimProperty("PivotBoneName", ANIM_PROPERTY_STRING, &Scratch());
}

bool cTurnWarperSyncEvent::Finish() {
    if (Scratch().GetLength() > 0) mPivotBone = ParseBoneName(Scratch().GetText());
    // Emptied so that a later Finish cannot take this name.
    Scratch().Set("");
    return true;
}
