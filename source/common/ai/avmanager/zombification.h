// The choices behind a survivor's death turning into a zombification cutscene: which levels allow
// it and the safe zone it plays at.
#pragma once

#include <cstdint>

#include "library/systemlib/common/math.h"

class cGameActor;

namespace zombification {

// The cutscene table and its weighted draw are the survivor death scenes (survivorsounds.h).

// Only a few levels, and none while a boss battle runs.
bool IsZombificationLevel(int32_t levelId, bool bossBattleActive);

// The players the test reads: the killer, the local player and, in a co-op session that allows
// zombification together, the partner.
struct tPlayers {
    const cGameActor* mKiller = nullptr;
    const cGameActor* mLocal = nullptr;
    const cGameActor* mPartner = nullptr;
    bool mCoopRules = false;
};
// The level test; a missing local player or a partner who is not remote asserts and fails the test.
bool PlayersAllow(int32_t levelId, bool bossBattleActive, const tPlayers& players);

struct tSafeZone {
    COORD3 mLocation{0.0f, 0.0f, 0.0f};
    float mHeading = 0.0f;
};
constexpr float ZONE_DISTANCE_SQ = 225.0f;
constexpr float PARTNER_ZONE_DISTANCE_SQ = 289.0f;
constexpr float ZONE_HEIGHT = 1.5f;
// The nearest zone to the point when it is close enough (and near the partner under the co-op rules);
// -1 otherwise. Farther zones are never considered.
int32_t ChooseSafeZone(const COORD3& point, const tSafeZone* zones, int32_t count, const tPlayers& players);

// A row of the cutscene table: the cutscene, the actor the survivor stands in for, and whether the
// survivor turns. False outside rows 0 to 9.
struct tCutscene {
    const void* mRow = nullptr;
    const char* mScene = nullptr;
    const char* mActor = nullptr;
    bool mTurns = false;
};
bool GetCutscene(int32_t entry, tCutscene* out);

}  // namespace zombification
