// The zombie side's answers to the props and handlers that tie zombies to actors, machines and places:
// holds, slot seats, the zombie volume's held pose and the lure's requests.
#include "source/common/ai/gameservices/handlerservices.h"
#include "source/common/ai/gameservices/slotmachineservices.h"
#include "source/common/ai/gameservices/triggervolumeservices.h"
#include "source/common/ai/gameservices/zombielureservices.h"
#include "source/common/ai/zombieinfo.h"
#include "source/common/ai/zombiestates.h"

namespace {

// Turns requests from props, handlers, the trigger volume and the lure into changes on the
// zombie's own records. States are requested as desired states, not forced as current ones. A held
// zombie is marked by its grappling flag, which HoldZombie sets and ReleaseZombie clears. Requests
// that need a part the zombie lacks are dropped without a report.
constexpr int32_t POSE_NODE = 885;

}  // namespace

// ---- Holds and slot seats ----

void cGameHandlerServices::LockZombieDesiredState(cZombieInfo* zombie, int32_t state) {
    // A number that is not a real zombie state is ignored, and the zombie keeps the desired state
    // it had.
    if (zombie != nullptr && IsRealZombieState(state)) zombie->SetDesiredState(state, false);
}

void cGameHandlerServices::SetZombieDesiredState(cZombieInfo* zombie, int32_t state) {
    if (zombie != nullptr && IsRealZombieState(state)) zombie->SetDesiredState(state, false);
}

cGameActor* cGameHandlerServices::GetZombieHoldingActor(const cZombieInfo* zombie) {
    const tZombieBodyPart* part = zombie != nullptr ? zombie->mBodyPart : nullptr;
    // Without a body part the answer is null, even if the update record names a holder.
    if (part == nullptr) return nullptr;
    // The update record's holder goes before the body part's grappling actor, which is used only
    // when the record is absent or names nobody.
    if (const tZombieUpdateInfo* info = zombie->GetUpdateInfo(); info != nullptr && info->mHoldingActor != nullptr)
        return info->mHoldingActor;
    return part->mGrapplingActor;
}

void cGameHandlerServices::ReleaseZombieFromActor(cZombieInfo* zombie, cGameActor* actor) {
    if (zombie != nullptr) zombie->ReleaseFromActor(actor);
}

void cGameHandlerServices::ReleaseZombieFromSlotMachine(cZombieInfo* zombie) {
    if (zombie == nullptr || zombie->mSlotMachine == nullptr) return;
    // The machine is freed while the zombie still points to it; clearing the pointer first would
    // lose which machine to free.
    FreeSlotMachine(zombie->mSlotMachine);
    zombie->mSlotMachine = nullptr;
}

bool cGameSlotMachineServices::WantsToLeaveProp(const cZombieInfo& zombie) {
    // Both states must differ from the fondling one. A zombie still on its way into that state has
    // it as its desired state, and so does not yet want to leave.
    return zombie.GetState() != ZOMBIESTATE_SLOTFONDLING && zombie.GetDesiredState() != ZOMBIESTATE_SLOTFONDLING;
}

// ---- The zombie volume's held zombie ----

void cGameTriggerVolumeServices::HoldZombie(cZombieInfo* zombie, const COORD3& position, float heading, int32_t pose) {
    if (zombie == nullptr) return;
    zombie->SetPosition(position, true);
    zombie->SetDesiredHeading(heading, true);
    // Position, heading and flag are set before the check below, so a zombie without a body part
    // or update record is still held in place; only its pose is left out.
    zombie->mFlags |= cZombieInfo::FLAG_GRAPPLING;
    tZombieUpdateInfo* info = zombie->GetUpdateInfo();
    if (zombie->mBodyPart == nullptr || info == nullptr) return;
    if (zombie->GetState() != ZOMBIESTATE_POSE) zombie->SetDesiredState(ZOMBIESTATE_POSE, false);
    const uint32_t key = static_cast<uint32_t>(pose);
    // Played only when the key changes, so repeated calls with the same pose hold the zombie
    // without restarting the animation.
    if (info->mCurrentAnimation != key) {
        zombie->PlayAnimation(POSE_NODE, key, 0.0f, true);
        info->mCurrentAnimation = key;
        info->mAnimationActive = true;
    }
}

void cGameTriggerVolumeServices::ReleaseZombie(cZombieInfo* zombie) {
    // Only the flag is taken back; the pose state and animation stay until something else changes
    // them.
    if (zombie != nullptr) zombie->mFlags &= ~cZombieInfo::FLAG_GRAPPLING;
}

// ---- The zombie lure's requests ----

int32_t cGameZombieLureServices::GetBodyType(const cZombieInfo& zombie) { return zombie.mBodyType; }

COORD3 cGameZombieLureServices::GetPosition(const cZombieInfo& zombie) { return zombie.GetPosition(); }

bool cGameZombieLureServices::HasAIRecord(const cZombieInfo& zombie) { return zombie.GetUpdateInfo() != nullptr; }

// Being active is not enough: a zombie that is not updating counts as inactive for the lure.
bool cGameZombieLureServices::IsActive(const cZombieInfo& zombie) { return zombie.IsActive() && zombie.GetUpdating(); }

void cGameZombieLureServices::SetDesiredState(cZombieInfo& zombie, int32_t state) {
    if (IsRealZombieState(state)) zombie.SetDesiredState(state, false);
}

void cGameZombieLureServices::SetGoal(cZombieInfo& zombie, const COORD3& goal) {
    tZombieUpdateInfo* info = zombie.GetUpdateInfo();
    // Without an update record the goal is lost; HasAIRecord lets the caller find that out
    // beforehand.
    if (info == nullptr) return;
    // The goal is handed over as the wander target, and the flag marks that target as set.
    info->mWanderTarget = goal;
    info->mHasWanderTarget = true;
}
