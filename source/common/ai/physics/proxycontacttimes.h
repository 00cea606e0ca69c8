// The times a prop keeps for the actor proxy listener between contacts, on the scene clock.
#pragma once

struct tProxyContactTimes {
    float mLastContact = -1000.0f;
    float mContactRunStart = -1000.0f;
    float mLastPushDamage = -1000.0f;
};
