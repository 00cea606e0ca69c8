// The handlers of zombie events: props colliding with, stuck into or taken from zombies, their dead
// poses and their destruction with the acknowledgements every machine counts. Every machine runs the
// same handler on the same event; an inactive zombie is out of play and every handler ignores it.
#include <cstdint>

#include "source/common/ai/broadcasthandlers.h"
#include "source/common/ai/environmentmanager/dynamicprop.h"
#include "source/common/ai/zombieinfo.h"
#include "source/common/core/broadcastevents.h"
#include "source/common/core/scene.h"

namespace broadcasthandlers {

namespace {

constexpr int32_t SESSION_MODE_ALL_PLAYERS = 0;
constexpr int32_t SESSION_MODE_TWO_PLAYERS = 1;
constexpr int32_t ACQUIRE_FULL_UPDATE = 1;
constexpr int32_t ACQUIRE_DESTROY_ALL = 3;
constexpr int32_t PLAYER_ANY = 4;

bool InPlay(const cZombieInfo* zombie) { return zombie && zombie->IsActive(); }

void ProjectileIsCollidingWithZombieHandler(cScene* owner, const tBroadcastMessage& envelope, cBroadcastEvent* event) {
    if (!IsFor(envelope, event, cProjectileIsCollidingWithZombieBroadcastEvent::TYPE)) return;
    auto* hit = static_cast<cProjectileIsCollidingWithZombieBroadcastEvent*>(event);
    cAIManager* ai = AI(owner);
    if (!ai || !hit->mProp || !InPlay(hit->mZombie)) return;
    ai->OnNotify155(hit->mProp, hit->mZombie, 0);
}

void DetachPropFromZombieHandler(cScene* owner, const tBroadcastMessage& envelope, cBroadcastEvent* event) {
    if (!IsFor(envelope, event, cDetachPropFromZombieBroadcastEvent::TYPE)) return;
    auto* detach = static_cast<cDetachPropFromZombieBroadcastEvent*>(event);
    cAIManager* ai = AI(owner);
    if (!ai || !detach->mProp || !InPlay(detach->mZombie)) return;
    ai->GetHandlerServices().ReleaseAttachments(detach->mProp);
    ai->OnPropLeftZombie(detach->mProp, detach->mZombie);
}

void SyncZombieDeadPoseHandler(cScene*, const tBroadcastMessage& envelope, cBroadcastEvent* event) {
    if (!IsFor(envelope, event, cSyncZombieDeadPoseBroadcastEvent::TYPE)) return;
    auto* sync = static_cast<cSyncZombieDeadPoseBroadcastEvent*>(event);
    if (!InPlay(sync->mZombie)) return;
    if (sync->mPose < 0 || sync->mPose >= cZombieInfo::NUM_DEAD_POSES) return;
    sync->mZombie->mDeadPose = sync->mPose;
}

// A zombie is gone everywhere once enough machines have acknowledged its destruction: every player
// of the session (mode 0), both of a pair (mode 1), or the first (no session).
void CountDestroyAcknowledgement(cHandlerServices& services, cZombieInfo* zombie, int32_t playerId) {
    if (playerId == PLAYER_ANY) {
        zombie->SetDestroyAcks(cZombieInfo::MAX_DESTROY_ACKS);
        return;
    }
    const int32_t acks = zombie->GetDestroyAcks() + 1;
    zombie->SetDestroyAcks(acks);
    const int32_t mode = services.GetSessionMode();
    const bool complete = mode == SESSION_MODE_ALL_PLAYERS   ? acks == services.GetSessionPlayerCount()
                          : mode == SESSION_MODE_TWO_PLAYERS ? acks == 2
                                                             : true;
    if (complete) zombie->SetDestroyAcks(cZombieInfo::MAX_DESTROY_ACKS);
}

void DestroyZombieHandler(cScene* owner, const tBroadcastMessage& envelope, cBroadcastEvent* event) {
    if (!IsFor(envelope, event, cDestroyZombieBroadcastEvent::TYPE) || !owner) return;
    auto* destroy = static_cast<cDestroyZombieBroadcastEvent*>(event);
    cHandlerServices* services = Services(owner);
    if (!services) return;
    cZombieInfo* zombie = destroy->mZombie;
    const bool fromLocalSide =
        destroy->mPlayerId == owner->GetLocalUserPlayer() || destroy->mPlayerId == PLAYER_ANY;
    switch (destroy->mAction) {
        case 2:
            if (zombie) services->DestroyZombieNow(zombie);
            break;
        case 3: {
            const int32_t count = services->GetZombieCount();
            for (int32_t index = 0; index < count && index < ZOMBIE_INDEX13_NONE; ++index) {
                if (cZombieInfo* each = ResolveZombieIndex13(owner, index))
                    services->AcquireZombieForUse(each, ACQUIRE_DESTROY_ALL);
            }
            break;
        }
        case 0:
        case 1:
            if (!zombie) break;
            if (!zombie->IsTakenForUpdate() && !fromLocalSide && (destroy->mAction == 1 || !zombie->mUpdating))
                services->AcquireZombieForUse(zombie, ACQUIRE_FULL_UPDATE);
            CountDestroyAcknowledgement(*services, zombie, destroy->mPlayerId);
            break;
        default:
            break;
    }
}

}  // namespace

uint32_t MirrorSlicedAnimation(uint32_t animation, int32_t hitType) {
    struct tPair {
        uint32_t mFrom;
        uint32_t mTo;
    };
    static constexpr tPair GENERAL[] = {
        {0x11ad3f72, 0x6e51d8be}, {0x6e51d8be, 0x11ad3f72}, {0x02e42c27, 0x7743818b}, {0x7743818b, 0x02e42c27},
        {0x1b44e908, 0xbf9d1312}, {0xbf9d1312, 0x1b44e908}, {0x0fc5d121, 0x1b44e908}, {0x9e3f4a79, 0x90e40895},
        {0x90e40895, 0x9e3f4a79}, {0x1922cdc0, 0x199a665e}, {0x199a665e, 0x1922cdc0}, {0xb1015c10, 0xc7c10fa1},
        {0xc7c10fa1, 0x57f2dd4d}, {0x57f2dd4d, 0xc7c10fa1}, {0x13f146b2, 0x9430d67e}, {0x9430d67e, 0x13f146b2},
    };
    static constexpr tPair SLICED_BY_BONE[] = {
        {0x02e42c27, 0x7743818b}, {0x7743818b, 0x02e42c27}, {0x6e51d8be, 0x11ad3f72},
        {0xbf9d1312, 0x11ad3f72}, {0x1b44e908, 0xbf9d1312},
    };
    auto lookUp = [animation](const auto& table) {
        for (const tPair& pair : table)
            if (pair.mFrom == animation) return pair.mTo;
        return animation;
    };
    return hitType == HIT_TYPE_SLICED_BY_BONE ? lookUp(SLICED_BY_BONE) : lookUp(GENERAL);
}

int32_t ExplosionProximity(float radius, float distanceSquared, float bigFactor, float smallFactor) {
    const float big = radius * bigFactor;
    const float small = radius * smallFactor;
    if (distanceSquared < big * big) return 0;
    if (distanceSquared < small * small) return 1;
    return 100;
}

void RegisterZombieHandlers(tHandlerTable table) {
    table[cProjectileIsCollidingWithZombieBroadcastEvent::TYPE] = ProjectileIsCollidingWithZombieHandler;
    table[cDestroyZombieBroadcastEvent::TYPE] = DestroyZombieHandler;
    table[cDetachPropFromZombieBroadcastEvent::TYPE] = DetachPropFromZombieHandler;
    table[cSyncZombieDeadPoseBroadcastEvent::TYPE] = SyncZombieDeadPoseHandler;
}

}  // namespace broadcasthandlers
