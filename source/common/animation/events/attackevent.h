// Attacks: the one event family whose query answers yes. The rest of the attack's behaviour comes with
// the combat events.
#pragma once

#include "source/common/animation/events/animevent.h"

class cAttackEvent : public cAnimEventOf<CATEGORY_ANIMEVENT> {
public:
    bool Query() const override { return true; }
};
