// The zombie snapshot's position setter and the wire body's refusals; the body itself is inline in
// zombiesnapshotwire.h.
#include <cmath>

#include "library/systemlib/common/debug.h"
#include "source/common/ai/zombieinfo.h"
#include "source/common/ai/zombiesnapshotwire.h"

// Holds the cold paths of the zombie snapshot: the refusals that the inline Read and Write fall
// into, and the checked position setter. Each refusal reports first and then gives the very value
// its caller returns, so a refused Read answers false and a refused Write answers zero bytes.
bool zombiesnapshotwire::RefuseRead(int32_t reason, int32_t size) {
    if (reason == READ_SHORT)
        dbLog("tZombieDeadReckonSnapshot::Read - a body of %d bytes is short, dropped\n", size);
    else if (reason == READ_SIZE)
        dbLog("tZombieDeadReckonSnapshot::Read - a body of %d bytes does not hold one snapshot, dropped\n", size);
    else
        dbLog("tZombieDeadReckonSnapshot::Read - position or heading is not a number, dropped\n");
    return false;
}

int32_t zombiesnapshotwire::RefuseWrite() {
    dbAssertFailed("snapshot position and heading are numbers", __FILE__, __LINE__);
    return 0;
}

void tZombieDeadReckonSnapshot::SetPosition(const COORD3& position) {
    // One NaN component refuses all three, so the previous position stays whole.
    if (std::isnan(position.x) || std::isnan(position.y) || std::isnan(position.z)) {
        dbAssertFailed("!IsNan(pos.x) && !IsNan(pos.y) && !IsNan(pos.z)", __FILE__, __LINE__);
        return;
    }
    mPosition = position;
}
