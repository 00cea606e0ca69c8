#include "source/common/ai/bulkactoraimanager/bulkactoraimanager.h"

#include "source/common/ai/zombieinfo.h"

namespace {
bool IsLooter(const cZombieInfo* zombie) { return zombie->mBodyType == cBulkActorAIManager::BODY_TYPE_LOOTER; }
bool IsMercenary(const cZombieInfo* zombie) {
    return zombie->mBodyType >= cBulkActorAIManager::FIRST_MERCENARY_BODY_TYPE &&
           zombie->mBodyType <= cBulkActorAIManager::LAST_MERCENARY_BODY_TYPE;
}
}  // namespace

bool cBulkActorAIManager::AddBulkActor(cZombieInfo* zombie) {
    if (!zombie || !(IsLooter(zombie) || IsMercenary(zombie)) || FindBulkActor(zombie)) return false;
    for (tBulkActor& actor : mActors) {
        if (actor.mZombie) continue;
        actor = tBulkActor{};
        actor.mZombie = zombie;
        (IsLooter(zombie) ? mLooters : mMercenaries) += 1;
        return true;
    }
    return false;
}

void cBulkActorAIManager::RemoveBulkActor(const cZombieInfo* zombie) {
    tBulkActor* actor = FindBulkActor(zombie);
    if (!actor) return;
    (IsLooter(zombie) ? mLooters : mMercenaries) -= 1;
    *actor = tBulkActor{};
}

cBulkActorAIManager::tBulkActor* cBulkActorAIManager::FindBulkActor(const cZombieInfo* zombie) {
    if (!zombie) return nullptr;
    for (tBulkActor& actor : mActors)
        if (actor.mZombie == zombie) return &actor;
    return nullptr;
}

bool cBulkActorAIManager::OnEnemyTargetChange(const cZombieInfo* zombie, const tTarget& target) {
    tBulkActor* actor = FindBulkActor(zombie);
    if (!actor) return false;
    actor->mTarget = target;
    return true;
}
