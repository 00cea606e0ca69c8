// The NPC party's straggler test.
#include "source/common/ai/npcpartymanager/npcpartymanager.h"

#include <cfloat>

namespace {

float DistanceSquared(const COORD3& a, const COORD3& b) {
    const float x = a.x - b.x, y = a.y - b.y, z = a.z - b.z;
    return x * x + y * y + z * z;
}

// The squared distance to the nearest player; the largest float without players.
float NearestPlayer(const COORD3& position, const COORD3* players, int32_t numPlayers) {
    float nearest = FLT_MAX;
    for (int32_t i = 0; i < numPlayers; ++i) {
        const float distance = DistanceSquared(position, players[i]);
        if (distance < nearest) nearest = distance;
    }
    return nearest;
}

}  // namespace

uint32_t cNPCPartyManager::FindStragglers(const tPartyMemberState (&members)[NUM_SLOTS], const COORD3* players,
                                          int32_t numPlayers, bool gathering) {
    if (!players) numPlayers = 0;
    float nearest[NUM_SLOTS];
    for (int32_t i = 0; i < NUM_SLOTS; ++i) nearest[i] = NearestPlayer(members[i].mPosition, players, numPlayers);
    uint32_t bits = 0;
    for (int32_t i = 0; i < NUM_SLOTS; ++i) {
        const tPartyMemberState& member = members[i];
        if (!member.mPresent) {
            bits |= 1u << i;
            continue;
        }
        if (member.mBusy || member.mGathered) continue;
        const bool farFromPlayers = gathering ? member.mActivity == GATHER_ACTIVITY &&
                                                    nearest[i] > GATHER_STRAGGLE_DISTANCE * GATHER_STRAGGLE_DISTANCE
                                              : nearest[i] > STRAGGLE_DISTANCE * STRAGGLE_DISTANCE;
        const bool farFromTarget =
            DistanceSquared(member.mPosition, member.mTarget) > TARGET_STRAGGLE_DISTANCE * TARGET_STRAGGLE_DISTANCE;
        if (!farFromPlayers && !farFromTarget) continue;
        bool covered = false;
        for (int32_t j = 0; j < NUM_SLOTS && !covered; ++j) {
            if (j == i || !members[j].mPresent) continue;
            covered = DistanceSquared(member.mPosition, members[j].mPosition) <= COVER_DISTANCE * COVER_DISTANCE &&
                      nearest[j] < nearest[i];
        }
        if (!covered) bits |= 1u << i;
    }
    return bits;
}
