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
    float mRadius = 0.0f;  // cleared of zombies before the cutscene plays there
};
constexpr float ZONE_DISTANCE_SQ = 225.0f;
constexpr float PARTNER_ZONE_DISTANCE_SQ = 289.0f;
constexpr float ZONE_HEIGHT = 1.5f;
// The nearest zone to the point when it is close enough (and near the partner under the co-op rules);
// -1 otherwise. Farther zones are never considered.
int32_t ChooseSafeZone(const COORD3& point, const tSafeZone* zones, int32_t count, const tPlayers& players);

constexpr int32_t MAX_SAFE_ZONES = 75;  // one per trigger volume slot
constexpr float NEARBY_ZOMBIE_RADIUS = 10.0f;

// What the zombification test reads of the game, and the clearing of the safe zone it asks for. The
// game answers it; these answers are those of a game in which nobody zombifies.
class cZombificationServices {
public:
    virtual ~cZombificationServices() = default;
    // A fully connected online co-op session never zombifies.
    virtual bool IsCoopSessionConnected() const { return false; }  // neutral until online sessions
    // A connected network game whose user allows zombification together: the partner is read too.
    virtual bool UsesCoopRules() const { return false; }
    // The mission switch that turns zombification off.
    virtual bool IsSwitchedOff() const { return false; }
    virtual bool HasRoomForZombieBody() const { return false; }
    virtual bool HoldsObject(const cGameActor*) const { return false; }
    virtual int32_t GetLevelId() const { return 0; }
    virtual bool IsBossBattleActive() const { return false; }
    virtual const cGameActor* GetLocalPlayer() const { return nullptr; }
    virtual const cGameActor* GetPartner() const { return nullptr; }
    // The level's safe zones, at most max of them; how many.
    virtual int32_t GetSafeZones(tSafeZone* zones, int32_t max) const {
        (void)zones;
        (void)max;
        return 0;
    }
    // Updating zombies that are alive and of a kind that counts (neither 6 nor 9) within the radius.
    virtual int32_t CountZombiesNear(const COORD3&, float radius) const {
        (void)radius;
        return 0;
    }
    // The zombies within the radius destroyed, so that the zombification cutscene plays in a clear zone.
    virtual void ClearZombies(const COORD3&, float radius) { (void)radius; }
    // A random value from 0 to 1.
    virtual float RandomFraction() const { return 0.0f; }
};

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
