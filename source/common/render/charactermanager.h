// The character manager: ten registrations of actors whose character models it loads and draws.
#pragma once

#include <cstdint>

#include "library/systemlib/common/math.h"

class cGameActor;
class cScene;

class cCharacterManager {
public:
    static constexpr int32_t MAX_REGISTRATIONS = 10;

    static cCharacterManager& Instance();
    // Resets the actor's status, sets its start position, makes it dormant and takes a registration;
    // false when all ten are taken. When the character is ready, the scene's AI manager hears of it
    // (notification 115).
    bool RegisterActor(cGameActor* actor, cScene* scene, const COORD3& position, float heading, int32_t flag);
    void DeregisterActor(cGameActor* actor, int32_t flag);
    // True when the actor holds a registration; state receives the registration's state.
    bool FindRegistration(const cGameActor* actor, int32_t* state) const;
    int32_t GetCount() const;
    void Clear();

private:
    cGameActor* mActors[MAX_REGISTRATIONS] = {};
    int32_t mStates[MAX_REGISTRATIONS] = {};
};
