// The choices behind a survivor's death turning into a zombification cutscene: which levels allow
// it, the safe zone it plays at and the cutscene drawn from the weighted table.
#pragma once

#include <cstdint>

#include "library/systemlib/common/math.h"

class cGameActor;

namespace zombification {

struct tEntry {
    const char* mCutscene;
    const char* mActor;
    bool mMale;
    bool mFemale;
    bool mSpecial;
    bool mTurns;
    int32_t mMinZombies;
    float mWeight;
    bool mHoldsObject;
};
constexpr int32_t NUM_ENTRIES = 10;
const tEntry& GetEntry(int32_t index);  // index 0..9

// The survivor a table entry is chosen for.
struct tSurvivorFacts {
    bool mFemale = false;
    bool mSpecial = false;
    bool mHoldsObject = false;
    int32_t mNearbyZombies = 0;  // counted within 10 m; at least one is assumed
};
// The entry for a draw in [0, 1); -1 when no entry is eligible.
int32_t ChooseEntry(const tSurvivorFacts& survivor, float draw);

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

}  // namespace zombification
