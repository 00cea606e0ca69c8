// A zombie for tests outside the zombie manager's array: it keeps its own priority-calc and
// dead-reckon records, and starts in play as an updating zombie (BodyType 0 unless told) owned by player 0, which is
// what the tests of the managers that act on zombies expect.
#pragma once

#include <cstdint>

#include "source/common/ai/zombieinfo.h"

namespace testsupport {

class cLoneZombie : public cZombieInfo {
public:
    explicit cLoneZombie(cScene* scene = nullptr, int32_t index = 0, int32_t bodyType = 0) {
        Renew(scene, index, bodyType);
    }
    cLoneZombie(const cLoneZombie&) = delete;
    cLoneZombie& operator=(const cLoneZombie&) = delete;

    // Everything back to a new zombie's values, in play again.
    void Renew(cScene* scene = nullptr, int32_t index = 0, int32_t bodyType = 0) {
        cZombieInfo::operator=(cZombieInfo());
        mOwnPriorityCalc = tZombiePriorityCalcInfo();
        mOwnDeadReckon = tZombieDeadReckonInfo();
        Bind(scene, index, &mOwnPriorityCalc, &mOwnDeadReckon);
        Reset();
        TakeInUse(bodyType, 0);
        MarkUpdating(true);
    }
    // Out of play, as a zombie given back to the pool is.
    void TakeOutOfPlay() { MarkFree(); }

private:
    tZombiePriorityCalcInfo mOwnPriorityCalc;
    tZombieDeadReckonInfo mOwnDeadReckon;
};

}  // namespace testsupport
