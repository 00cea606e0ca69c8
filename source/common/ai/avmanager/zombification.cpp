// The level, player and safe-zone tests of zombification, and the AV manager's records of it.
#include "source/common/ai/avmanager/zombification.h"

#include <cmath>

#include "library/systemlib/common/debug.h"
#include "source/common/ai/avmanager/avmanager.h"
#include "source/common/assets/gameactors/gameactor.h"

namespace zombification {

namespace {

// PlayersAllow refuses every level id that is not listed here.
constexpr int32_t LEVELS[] = {14, 15, 16, 39};

bool IsStanding(const cGameActor& actor) {
    return !actor.IsBusyWithSpecialState() && actor.GetStatusInfo().GetHealth() > 0.0f;
}

// The limit is a squared distance, compared without a root. Height has its own limit on top, so a
// point close enough in a straight line still fails when it is more than ZONE_HEIGHT above or
// below.
bool IsNear(const COORD3& a, const COORD3& b, float distanceSq) {
    const COORD3 d = a - b;
    return d.LengthSquared() <= distanceSq && std::fabs(d.y) <= ZONE_HEIGHT;
}

}  // namespace

bool IsZombificationLevel(int32_t levelId, bool bossBattleActive) {
    if (bossBattleActive) return false;
    for (int32_t level : LEVELS)
        if (level == levelId) return true;
    return false;
}

bool PlayersAllow(int32_t levelId, bool bossBattleActive, const tPlayers& players) {
    // Only a killer played on this machine passes; a kill by a peer's actor ends here.
    if (players.mKiller == nullptr || players.mKiller->IsRemote()) return false;
    if (!IsZombificationLevel(levelId, bossBattleActive)) return false;
    // Under the co-op rules both players must be standing: the partner is tested here and the
    // local player below.
    if (players.mCoopRules) {
        const cGameActor* partner = players.mPartner;
        if (partner == nullptr || !partner->IsRemote() || !IsStanding(*partner)) return false;
    }
    // Without a local player there is nobody to read: the test fails after the assertion.
    dbAssert(players.mLocal != nullptr && "local_actor");
    if (players.mLocal == nullptr) return false;
    return IsStanding(*players.mLocal);
}

int32_t ChooseSafeZone(const COORD3& point, const tSafeZone* zones, int32_t count, const tPlayers& players) {
    int32_t nearest = -1;
    float nearestSq = 0.0f;
    for (int32_t i = 0; zones != nullptr && i < count; ++i) {
        const float distanceSq = (zones[i].mLocation - point).LengthSquared();
        // The strict comparison keeps the lower index when two zones are equally far.
        if (nearest == -1 || distanceSq < nearestSq) {
            nearest = i;
            nearestSq = distanceSq;
        }
    }
    // Only the nearest zone is tested, and the others are not tried if it fails. The test for -1
    // comes first because it keeps the index from reading before the array, as with no zones or a
    // null list.
    if (nearest == -1 || !IsNear(zones[nearest].mLocation, point, ZONE_DISTANCE_SQ)) return -1;
    if (players.mCoopRules) {
        const cGameActor* partner = players.mPartner;
        // The partner is read only when a peer plays it; anything else fails the choice after the assertion.
        dbAssert(partner != nullptr && partner->IsRemote() && "remote_actor && remote_actor->IsRemote()");
        if (partner == nullptr || !partner->IsRemote()) return -1;
        // The partner is measured against the zone already chosen for the point, with a distance
        // limit of its own.
        if (!IsNear(zones[nearest].mLocation, partner->GetPosition(), PARTNER_ZONE_DISTANCE_SQ)) return -1;
    }
    return nearest;
}

}  // namespace zombification

// ---- The AV manager's zombification records ----

int32_t cAVManager::TrackZombifiedSurvivor(const cAssetFactoryObject* survivor, int32_t zombieIndex, int32_t bodyType) {
    // Counted before any check, so each path can return the number of records in use. With one
    // taken, a success returns 2, while bad arguments or a full table return the count unchanged.
    int32_t used = 0;
    for (const tZombificationRecord& record : mPendingRecords) used += record.mSurvivor != nullptr ? 1 : 0;
    if (survivor == nullptr || zombieIndex < 0) {
        dbAssert(false);
        return used;
    }
    for (tZombificationRecord& record : mPendingRecords) {
        if (record.mSurvivor != nullptr) continue;
        // Clearing first keeps values of an earlier survivor, such as its health or position, out
        // of the reused record.
        record = tZombificationRecord{};
        record.mSurvivor = survivor;
        record.mZombieIndex = zombieIndex;
        record.mZombieBodyType = bodyType;
        return used + 1;
    }
    dbAssert(false);
    return used;
}

// The first free record is filled, so after EndZombificationCutscene has cleared them the first
// survivor lands in record 0, whose name StartZombificationCutscene gives to the cutscene. False
// means no survivor was given or no record was free.
bool cAVManager::AddZombificationCandidate(const cAssetFactoryObject* survivor, bool turns, const COORD3& position) {
    if (survivor == nullptr) return false;
    for (tZombificationRecord& record : mCandidateRecords) {
        if (record.mSurvivor != nullptr) continue;
        record = tZombificationRecord{};
        record.mSurvivor = survivor;
        record.mTurns = turns;
        record.mPosition = position;
        return true;
    }
    return false;
}

void cAVManager::ForgetZombifiedZombie(int32_t zombieIndex) {
    // An index of -1 marks a record without a zombie, so negative values are no zombie to look
    // for.
    if (zombieIndex < 0) return;
    // Only the index is cleared: the survivor stays, so the record remains taken and
    // TrackZombifiedSurvivor still counts it.
    for (tZombificationRecord& record : mPendingRecords)
        if (record.mSurvivor != nullptr && record.mZombieIndex == zombieIndex) record.mZombieIndex = -1;
}
