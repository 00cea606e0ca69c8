#include "source/common/ai/npcai/bossstates/npcaibossstateinfo.h"

#include <cmath>
#include <cstddef>
#include <memory>
#include <unordered_map>
#include <utility>

#include "library/systemlib/common/debug.h"
#include "source/common/ai/aimanager.h"
#include "source/common/ai/broadcastmanager.h"
#include "source/common/ai/npcai/bossstates/bossdefinitions.h"
#include "source/common/assets/assetfactoryobjects/item/actoritems.h"
#include "source/common/assets/gameactors/actorstatusinfo/npcstatusinfo.h"
#include "source/common/assets/gameactors/gameactor.h"
#include "source/common/core/actormanager.h"
#include "source/common/core/broadcastevents.h"
#include "source/common/core/scene.h"

namespace {

// The source the state info's events are sent from.
constexpr const char* STATE_INFO_SOURCE = "npc/bossstates/npcaibossstateinfo";

float SceneClockOf(const cGameActor* actor) {
    const cScene* scene = actor != nullptr ? actor->GetGameScene() : nullptr;
    return scene != nullptr ? scene->GetElapsedSeconds() : 0.0f;
}

// A record's state is its column in the table, whether or not the loader has stamped it yet.
int32_t StateIdOf(const tBossStateDef* def) {
    if (def == nullptr) return -1;
    const tBossStateDef* first = &BossStateDefTable[0][0];
    const ptrdiff_t index = def - first;
    if (index >= 0 && index < static_cast<ptrdiff_t>(NUM_BOSS_KINDS) * NUM_BOSS_STATES)
        return static_cast<int32_t>(index % NUM_BOSS_STATES);
    return def->mState;
}

// Main thread only, as the status infos that own them.
std::unordered_map<const cNPCStatusInfo*, std::unique_ptr<cNPCAIBossStateInfo>>& StateInfos() {
    static std::unordered_map<const cNPCStatusInfo*, std::unique_ptr<cNPCAIBossStateInfo>> infos;
    return infos;
}

}  // namespace

cNPCAIBossStateInfo& BossStateInfoOf(const cNPCStatusInfo& status) {
    std::unique_ptr<cNPCAIBossStateInfo>& info = StateInfos()[&status];
    if (!info) info = std::make_unique<cNPCAIBossStateInfo>();
    return *info;
}

void ReleaseBossStateInfo(const cNPCStatusInfo& status) { StateInfos().erase(&status); }

void tDamageHistory::Add(float amount, float distance) {
    if (mNext < 0 || mNext >= NUM_SLOTS) mNext = 0;
    if (mOldest < 0 || mOldest >= NUM_SLOTS) mOldest = 0;
    mEntries[mNext] = {amount, mCurrentTime, distance};
    mNext = (mNext + 1) % NUM_SLOTS;
    if (mNext == mOldest) mOldest = (mOldest + 1) % NUM_SLOTS;
    mSum += amount;
}

int32_t tDamageHistory::CountInWindow(float window, float minDistance, float maxDistance) const {
    int32_t count = 0;
    if (mNext < 0 || mNext >= NUM_SLOTS || mOldest < 0 || mOldest >= NUM_SLOTS) return 0;
    for (int32_t i = mOldest; i != mNext; i = (i + 1) % NUM_SLOTS) {
        const tEntry& entry = mEntries[i];
        if (mCurrentTime - window <= entry.mTime && minDistance <= entry.mDistance && entry.mDistance < maxDistance)
            ++count;
    }
    return count;
}

void tBossFoodTracker::Clear() {
    for (int32_t& id : mIds) id = NO_PROP;
    mCount = 0;
    mLocked = false;
}

void tBossFoodTracker::Add(int32_t id, bool ready) {
    if (!ready || id == NO_PROP || mCount < 0 || mCount >= CAPACITY) return;
    for (int32_t i = 0; i < mCount; ++i)
        if (mIds[i] == id) return;
    mIds[mCount++] = id;
}

void tBossFoodTracker::Remove(int32_t id) {
    if (mCount < 0 || mCount > CAPACITY) mCount = 0;
    for (int32_t i = 0; i < mCount;) {
        if (mIds[i] != id) {
            ++i;
            continue;
        }
        // The list is unordered: the last entry fills the gap, and its old slot is freed.
        mIds[i] = mIds[mCount - 1];
        mIds[mCount - 1] = NO_PROP;
        --mCount;
    }
}

cNPCAIBossStateInfo::cNPCAIBossStateInfo() {
    // Never left: a new boss in the slot inherits nothing of its predecessor's exit times.
    for (float& time : mExitTimes) time = BOSS_NEVER_LEFT;
    mPreviousEnterTime = 0.0f;
    mClock = 0.0f;
    Reset();
}

void cNPCAIBossStateInfo::Reset(int32_t kind) {
    mKind = kind >= 0 && kind < NUM_BOSS_KINDS ? kind : BOSS_KIND_NONE;
    mCurrentState = nullptr;
    mPreviousState = nullptr;
    mCurrentEnterTime = 0.0f;
    mPreviousEnterTime = 0.0f;
    for (float& time : mExitTimes) time = BOSS_NEVER_LEFT;
    mStateChanged = true;
    mNextState = 0;
    mChosenVariant = 0;
    mDefaultState = 0;
    mTargeting = cBossTargeting();
    mTargeting.mOwner = this;
    mMover = cBossMover();
    mTuning = tBossTargetingTuning();
    for (tBossTargetCandidate& candidate : mCandidates) candidate.Reset();
    mTimedList.Init();
    mAccumulator = 0.0f;
    mHeldActor.Clear();
    mLogicRecords = cBossLogic(mKind);
    mLogicRecords.mThrow.Reset();
    mEventsApplied = 0;
}

void cNPCAIBossStateInfo::EnterState(const tBossStateDef* state, float time) {
    if (const int32_t left = StateIdOf(mCurrentState); left >= 0 && left < NUM_BOSS_STATE_SLOTS)
        mExitTimes[left] = time;
    mPreviousEnterTime = mCurrentEnterTime;
    mPreviousState = mCurrentState;
    mCurrentState = state;
    mCurrentEnterTime = time;
    mStateChanged = true;
}

void cNPCAIBossStateInfo::SwapWithPreviousState(float time, bool changed) {
    if (mPreviousState == nullptr) return;
    if (const int32_t left = StateIdOf(mCurrentState); left >= 0 && left < NUM_BOSS_STATE_SLOTS)
        mExitTimes[left] = time;
    std::swap(mCurrentState, mPreviousState);
    std::swap(mCurrentEnterTime, mPreviousEnterTime);
    mStateChanged = changed;
}

void cNPCAIBossStateInfo::EnterStateOfKind(cGameActor* boss, int32_t state) {
    if (boss == nullptr || boss->GetNPCStatusInfo() == nullptr) return;
    const cNPCItem* definition = boss->GetCharacterDefinition();
    if (definition == nullptr) return;
    const tBossStateDef* def = GetBossStateDef(definition->mBossType, state);
    if (def == nullptr) return;
    EnterState(def, SceneClockOf(boss));
}

void cNPCAIBossStateInfo::StoreTarget(cGameActor* target, float time) {
    mTargeting.mTarget = tActorHandle::Of(target);
    mTargeting.mTimeChosen = time;
}

int32_t cNPCAIBossStateInfo::RevertState(cGameActor* boss, float time, bool bits) const {
    const tBossStateDef* answer = mPreviousState != nullptr ? mPreviousState : mCurrentState;
    if (answer == nullptr) return 0;
    cScene* scene = boss != nullptr ? boss->GetGameScene() : nullptr;
    cAIManager* ai = scene != nullptr ? scene->GetAIManager() : nullptr;
    if (cBroadcastManager* broadcasts = ai != nullptr ? ai->GetBroadcastManager() : nullptr) {
        cBossStateChangeBroadcastEvent change;
        change.Set(boss, BOSS_STATE_NONE);
        change.SetTime(boss, time, bits);
        broadcasts->Broadcast(change, STATE_INFO_SOURCE, __LINE__);
    }
    return StateIdOf(answer);
}

tBossTargetCandidate* cNPCAIBossStateInfo::GetCandidate(int32_t slot) {
    return slot >= 0 && slot < NUM_BOSS_CANDIDATES ? &mCandidates[slot] : nullptr;
}

int32_t cNPCAIBossStateInfo::GetCurrentStateId() const { return StateIdOf(mCurrentState); }
int32_t cNPCAIBossStateInfo::GetPreviousStateId() const { return StateIdOf(mPreviousState); }

eBossStateChangeResult ApplyBossStateChange(cGameActor* boss, cGameActor* target, int32_t newState, float time,
                                             bool bits, float sceneTime) {
    cNPCStatusInfo* status = boss != nullptr ? boss->GetNPCStatusInfo() : nullptr;
    const cNPCItem* definition = boss != nullptr ? boss->GetCharacterDefinition() : nullptr;
    const char* refusal = nullptr;
    if (status == nullptr || definition == nullptr || !boss->IsRerodipathNPC())
        refusal = "its boss is no boss NPC";
    else if (definition->mBossType < 0 || definition->mBossType >= NUM_BOSS_KINDS)
        refusal = "its boss has no boss kind";
    else if (newState < 0 || newState > BOSS_STATE_NONE)
        refusal = "its state is none of 0 to 52";
    else if (!std::isfinite(time))
        refusal = "its time is not finite";
    if (refusal == nullptr && target != nullptr) {
        cScene* scene = boss->GetGameScene();
        const cActorManager* actors = scene != nullptr ? scene->GetActorManager() : nullptr;
        const int32_t slot = actors != nullptr ? actors->GetActorIndex(target) : -1;
        if (slot < 0 || slot >= NUM_BOSS_CANDIDATES) refusal = "its target is no actor a boss may target";
    }
    if (refusal != nullptr) {
        dbLog("BossStateChange: %s; dropped\n", refusal);
        return eBossStateChangeResult::REFUSED;
    }
    cNPCAIBossStateInfo& info = BossStateInfoOf(*status);
    ++info.mEventsApplied;
    if (target != nullptr) {
        info.StoreTarget(target, sceneTime);
        return eBossStateChangeResult::STORED_TARGET;
    }
    if (newState == BOSS_STATE_NONE) {
        info.SwapWithPreviousState(time, bits);
        return eBossStateChangeResult::SWAPPED;
    }
    info.EnterStateOfKind(boss, newState);
    return eBossStateChangeResult::ENTERED;
}
