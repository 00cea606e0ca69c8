// The weapons that act on a zombie through repeated hits (the torch's touches, the air horn's and the
// power guitar's blasts), the pitchfork shotgun's impale with the hit event it leaves to be sent, and
// the update info's own step of each frame that runs them.
#include "source/common/ai/zombiehitcounters.h"

#include <cmath>
#include <cstring>

#include "library/systemlib/common/hash.h"
#include "library/systemlib/common/memory.h"
#include "source/common/ai/environmentmanager/dynamicprop.h"
#include "source/common/ai/environmentmanager/dynamicpropextension.h"
#include "source/common/ai/physics/zombieragdoll.h"
#include "source/common/ai/zombiedamage.h"
#include "source/common/ai/zombieinfo.h"
#include "source/common/assets/assetfactoryobjects/item/baseitem.h"
#include "source/common/assets/gameactors/actorstatusinfo/humanstatusinfo.h"
#include "source/common/assets/gameactors/gameactor.h"
#include "source/common/core/broadcastevents.h"
#include "source/common/core/scene.h"

// ---- The counter list ----

uint64_t tHitCounter::MakeKey(const char* reactionName, int32_t sourceIdentity) {
    return static_cast<uint32_t>(HashName(reactionName) + static_cast<uint32_t>(sourceIdentity));
}

void tHitCounterList::ClearEntry(tHitCounter& entry) {
    if (entry.mData != nullptr) ::operator delete(entry.mData);
    entry = tHitCounter();
}

void tHitCounterList::Clear() {
    for (tHitCounter& entry : mEntries) ClearEntry(entry);
}

tHitCounter* tHitCounterList::FindFree() {
    for (tHitCounter& entry : mEntries)
        if (entry.IsEmpty()) return &entry;
    return nullptr;
}

tHitCounter* tHitCounterList::Find(uint64_t key) {
    if (key == tHitCounter::EMPTY_KEY) return nullptr;
    for (tHitCounter& entry : mEntries)
        if (entry.mKey == key) return &entry;
    return nullptr;
}

int32_t tHitCounterList::GetCount() const {
    int32_t count = 0;
    for (const tHitCounter& entry : mEntries) count += entry.IsEmpty() ? 0 : 1;
    return count;
}

int32_t tHitCounterList::Fire(tHitCounter& entry) {
    // The entry is empty before the reaction runs: a reaction that ends the zombie (and resets the
    // record holding this list) finds nothing left to free twice.
    const tHitCounterCallback callback = entry.mCallback;
    void* data = entry.mData;
    entry.mData = nullptr;
    ClearEntry(entry);
    const int32_t result = callback != nullptr ? callback(data) : 0;
    if (data != nullptr) ::operator delete(data);
    return result;
}

tHitCounter* tHitCounterList::AddHit(const tHitCounter& templateEntry, int32_t dataLength, int32_t* result) {
    if (result != nullptr) *result = 0;
    if (tHitCounter* entry = Find(templateEntry.mKey)) {
        if (++entry->mCount < entry->mLimit) return entry;
        const int32_t fired = Fire(*entry);
        if (result != nullptr) *result = fired;
        return nullptr;
    }
    if (templateEntry.mKey == tHitCounter::EMPTY_KEY) return nullptr;
    tHitCounter* entry = FindFree();
    if (entry == nullptr) {
        // A full list gives up its first entry for the new reaction.
        entry = &mEntries[0];
        ClearEntry(*entry);
    }
    *entry = templateEntry;
    entry->mData = nullptr;
    if (templateEntry.mData != nullptr && dataLength > 0) {
        entry->mData = ::operator new(static_cast<size_t>(dataLength), MAP_TEMP, 0, MEM_TEMP);
        if (entry->mData != nullptr) MemCopy(entry->mData, templateEntry.mData, static_cast<size_t>(dataLength));
    }
    entry->mCount = 1;
    entry->mTimer = entry->mInterval;
    return entry;
}

void tHitCounterList::Update(float dt) {
    for (tHitCounter& entry : mEntries) {
        if (entry.IsEmpty()) continue;
        entry.mTimer -= dt;
        if (entry.mTimer > 0.0f) continue;
        const int32_t was = entry.mCount--;
        entry.mTimer = entry.mInterval;
        if (was <= 1) ClearEntry(entry);
    }
}

// ---- The weapons' counters ----

namespace {

struct tCounterReaction {
    const char* mName;
    int32_t mLimit;
    float mInterval;
    tHitCounterCallback mCallback;
};

int32_t TorchTouchLimit(void* data) {
    const auto* block = static_cast<const tHitCounterData*>(data);
    if (block == nullptr || block->mZombie == nullptr) return 0;
    block->mZombie->OnTorchTouchLimit(block->mPropId, block->mActorIndex);
    return 1;
}
int32_t AirBlastLight(void* data) {
    const auto* block = static_cast<const tHitCounterData*>(data);
    return block != nullptr ? cZombieInfo::AirBlastLightReaction(block->mZombie, block->mPropId) : 0;
}
int32_t AirBlastHead(void* data) {
    const auto* block = static_cast<const tHitCounterData*>(data);
    return block != nullptr ? cZombieInfo::AirBlastExplodeHead(block->mZombie, block->mPropId) : 0;
}

// The tuning defaults of the counted reactions.
const tCounterReaction TORCH_FIRE = {"light_on_fire", 3, 0.5f, TorchTouchLimit};
const tCounterReaction AIRHORN_LIGHT = {"airhorn_light_reaction", 2, 0.1f, AirBlastLight};
const tCounterReaction AIRHORN_HEAD = {"airhorn_explode_head", 20, 0.1f, AirBlastHead};
const tCounterReaction GUITAR_LIGHT = {"powerguitar_light_reaction", 2, 0.1f, AirBlastLight};
const tCounterReaction GUITAR_HEAD = {"powerguitar_explode_head", 5, 0.1f, AirBlastHead};

tHitCounter* CountHit(cZombieInfo* zombie, const tCounterReaction& reaction, int32_t identity, int32_t propId,
                      int32_t actorIndex) {
    tZombieUpdateInfo* info = zombie != nullptr ? zombie->GetUpdateInfo() : nullptr;
    if (info == nullptr) return nullptr;
    tHitCounterData data;
    data.mZombie = zombie;
    data.mPropId = propId;
    data.mActorIndex = actorIndex;
    tHitCounter entry;
    entry.mKey = tHitCounter::MakeKey(reaction.mName, identity);
    entry.mCallback = reaction.mCallback;
    entry.mData = &data;
    entry.mLimit = reaction.mLimit;
    entry.mInterval = reaction.mInterval;
    return info->mHitCounters.AddHit(entry, static_cast<int32_t>(sizeof(data)));
}

}  // namespace

tHitCounter* cZombieInfo::AddTikiTorchTouch(cZombieInfo* zombie, int32_t propId, int32_t actorIndex) {
    // A torch with no prop behind it counts by the actor that holds it.
    return CountHit(zombie, TORCH_FIRE, propId != -1 ? propId : actorIndex, propId, actorIndex);
}

void cZombieInfo::AddAirHornBlast(cZombieInfo* zombie, int32_t propId) {
    CountHit(zombie, AIRHORN_LIGHT, propId, propId, -1);
    CountHit(zombie, AIRHORN_HEAD, propId, propId, -1);
}

void cZombieInfo::AddPowerGuitarBlast(cZombieInfo* zombie, int32_t propId) {
    CountHit(zombie, GUITAR_LIGHT, propId, propId, -1);
    CountHit(zombie, GUITAR_HEAD, propId, propId, -1);
}

// ---- The impale ----

namespace {

constexpr uint32_t PROP_NO_HELD_HITS = 0x200000;  // the prop's transform flag: its hits count for nothing
constexpr uint32_t IMPALE_HIT_EVENT_FLAGS = 7;    // sent at either lying pose or once the ragdoll runs
constexpr int32_t HIT_EVENT_TYPE_SHIFT = 30;

// The props' per-actor item records, from which a hit records the player's weapon-hit value, are not
// kept yet (props and environment): no prop has one.
bool FindActorItemRecord(const cGameActor&, const cDynamicProp&, int32_t* value, bool* impaleOnly) {
    *value = -1;
    *impaleOnly = false;
    return false;
}

bool IsLocalPlayerActor(const cGameActor& actor) {
    const cScene* scene = actor.GetGameScene();
    return scene != nullptr && static_cast<const cGameActor*>(scene->GetPlayer(scene->GetLocalUserPlayer())) == &actor;
}

}  // namespace

void cZombieInfo::SetImpaledBy(cGameActor* actor, float hitAngle) {
    if (mUpdateInfo == nullptr) return;
    mUpdateInfo->mImpaled = true;
    mUpdateInfo->mHoldingActor = actor;
    mUpdateInfo->mImpaleAngle = hitAngle;
    if (actor != nullptr) {
        cHumanStatusInfo& status = actor->GetStatusInfo();
        status.mImpaling = true;
        status.mGrappledZombie = this;
    }
}

void cZombieInfo::OnHeldWeaponHit(cAIInterface* listener, cGameActor* actor, cDynamicProp* prop,
                                  const tHeldWeaponTarget& target, const uint64_t* hitFlags,
                                  const COORD3& hitDirection) {
    (void)listener;
    cZombieInfo* zombie = target.mKind == tHeldWeaponTarget::KIND_ZOMBIE ? target.mZombie : nullptr;
    if (prop == nullptr || prop->mItemDef == nullptr) return;
    if (prop->mTransform != nullptr && (prop->mTransform->mFlag & PROP_NO_HELD_HITS) != 0) return;
    // Of the guns only the pitchfork shotgun's blade strikes.
    cDynamicPropExtension* extension = prop->GetExtension();
    if (extension != nullptr && extension->AsGun() != nullptr && std::strcmp(prop->GetName(), "PitchForkShotgun") != 0)
        return;
    if (zombie != nullptr && zombie->IsFrozen()) return;
    const bool impale = hitFlags != nullptr && (*hitFlags & HIT_FLAG_IMPALE) != 0;
    if (impale && zombie != nullptr && zombie->GetUpdating()) {
        const float hitHeading = std::atan2(hitDirection.x, hitDirection.z);
        zombie->SetImpaledBy(actor, WrapAngle(hitHeading - zombie->mHeading));
    }
    if (actor != nullptr && IsLocalPlayerActor(*actor)) {
        int32_t value = -1;
        bool impaleOnly = false;
        if (FindActorItemRecord(*actor, *prop, &value, &impaleOnly) && value != -1 && (!impaleOnly || impale)) {
            actor->GetStatusInfo().mWeaponHit = true;
            actor->GetStatusInfo().mWeaponHitValue = value;
        }
    }
    if (impale && zombie != nullptr) {
        tZombieUpdateInfo::tHitEvent record;
        record.mConditionFlags = IMPALE_HIT_EVENT_FLAGS;
        record.mActor = actor;
        record.mValueA = 0.0f;
        record.mValueB = static_cast<int32_t>((*hitFlags >> HIT_EVENT_TYPE_SHIFT) & 0x3F);
        zombie->SetHitEvent(record);
        // The sprite zombies' props come off with an impale; which item kind marks them is the item
        // table's, not named yet.
    }
}

void cZombieInfo::SetHitEvent(const tZombieUpdateInfo::tHitEvent& record) {
    if (mUpdateInfo != nullptr) mUpdateInfo->mHitEvent = record;
}

void cZombieInfo::SendHitEvent(cScene* scene, float dt, cZombieInfo* zombie) {
    (void)scene, (void)dt;
    tZombieUpdateInfo* info = zombie != nullptr ? zombie->mUpdateInfo : nullptr;
    if (info == nullptr || info->mHitEvent.mActor == nullptr) return;
    const tZombieUpdateInfo::tHitEvent& record = info->mHitEvent;
    const cZombieRagdoll* ragdoll = info->mRagdoll;
    const bool ragdollActive = ragdoll != nullptr && ragdoll->mState == cZombieRagdoll::STATE_ACTIVE;
    const bool due = ((record.mConditionFlags & 0x1) != 0 && info->mAnimEventKind == 1) ||
                     ((record.mConditionFlags & 0x2) != 0 && info->mAnimEventKind == 2) ||
                     ((record.mConditionFlags & 0x4) != 0 && ragdollActive);
    if (!due) return;
    cZombieHealthChangeBroadcastEvent event(zombie, record.mValueA, record.mActor, nullptr, record.mValueB, -1);
    event.mRoutingMode = BROADCAST_LOCAL_ONLY;
    GetZombieHitServices().Broadcast(*zombie, event, __LINE__);
    info->mHitEvent = tZombieUpdateInfo::tHitEvent();
}

// ---- The update info's step ----

namespace {

bool IsLetGoState(int32_t state) { return state == 62 || state == 309 || state == 636; }

// A hold ends: unless the zombie is taking damage its local ownership kind clears.
void EndHold(cZombieInfo& zombie) {
    constexpr uint32_t OWNERSHIP_BITS = 0x18;  // bits 3 and 4
    if (zombie.GetState() != ZOMBIESTATE_TAKINGDAMAGE && zombie.GetDeadReckonInfo() != nullptr)
        zombie.GetDeadReckonInfo()->mFlags &= ~OWNERSHIP_BITS;
}

}  // namespace

void cZombieInfo::UpdateInfoStep(cScene* scene, float dt, cZombieInfo* zombie) {
    tZombieUpdateInfo* info = zombie != nullptr ? zombie->mUpdateInfo : nullptr;
    if (info == nullptr) return;
    // Holds whose actor went back to its idle or recovery states let the zombie go.
    if (cGameActor* holder = info->mHoldingActor) {
        const cHumanStatusInfo& status = holder->GetStatusInfo();
        if (status.mGrappledZombie == nullptr && IsLetGoState(status.GetCurrentAnimState())) {
            info->mImpaled = false;
            info->mHoldingActor = nullptr;
            EndHold(*zombie);
        }
    }
    if (cGameActor* grabber = info->mGrabbingActor) {
        const cHumanStatusInfo& status = grabber->GetStatusInfo();
        if (status.mGrappledZombie != zombie && IsLetGoState(status.GetCurrentAnimState())) {
            info->mGrabbingActor = nullptr;
            EndHold(*zombie);
        }
    }
    info->mHitCounters.Update(dt);
    SendHitEvent(scene, dt, zombie);
}
