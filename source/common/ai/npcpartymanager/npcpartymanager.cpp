// The NPC party: its members and the straggler test.
#include "source/common/ai/npcpartymanager/npcpartymanager.h"

#include <cfloat>

#include "source/common/assets/assetfactoryobjects/item/actoritems.h"
#include "source/common/assets/gameactors/gameactor.h"

bool cNPCPartyManager::AddMember(cGameActor* actor) {
    if (!actor) return false;
    if (IndexOf(actor) >= 0) return true;
    const int32_t free = IndexOf(nullptr);
    if (free < 0) return false;
    mRecords[free] = tPartyMemberRecord{actor, false, NO_LEVEL};
    return true;
}

bool cNPCPartyManager::RemoveMemberByNameHash(uint32_t nameHash) {
    for (int32_t i = 0; i < NUM_MEMBERS; ++i) {
        const cNPCItem* character = mRecords[i].mActor ? mRecords[i].mActor->GetSpawnCharacter() : nullptr;
        if (!character || character->GetNameHash() != nameHash) continue;
        mRecords[i].mActor = nullptr;
        mRecords[i].mWaiting = false;
        return true;
    }
    return false;
}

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

uint32_t cNPCPartyManager::FindStragglers(const tPartyMemberState (&members)[NUM_MEMBERS], const COORD3* players,
                                          int32_t numPlayers, bool gathering) {
    if (!players) numPlayers = 0;
    float nearest[NUM_MEMBERS];
    for (int32_t i = 0; i < NUM_MEMBERS; ++i) nearest[i] = NearestPlayer(members[i].mPosition, players, numPlayers);
    uint32_t bits = 0;
    for (int32_t i = 0; i < NUM_MEMBERS; ++i) {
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
        for (int32_t j = 0; j < NUM_MEMBERS && !covered; ++j) {
            if (j == i || !members[j].mPresent) continue;
            covered = DistanceSquared(member.mPosition, members[j].mPosition) <= COVER_DISTANCE * COVER_DISTANCE &&
                      nearest[j] < nearest[i];
        }
        if (!covered) bits |= 1u << i;
    }
    return bits;
}
