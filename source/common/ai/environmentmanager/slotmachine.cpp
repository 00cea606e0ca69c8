// Casino slot machines: plays, the shared spin screens, payouts, looks, sound banks and the seated zombie.
#include "source/common/ai/environmentmanager/slotmachine.h"

#include <cmath>
#include <cstdio>
#include <cstring>

#include "library/renderlib/common/model.h"
#include "library/renderlib/common/renderobject.h"
#include "library/systemlib/common/debug.h"
#include "library/systemlib/common/hash.h"
#include "source/common/ai/aimanager.h"
#include "source/common/ai/avmanager/avmanager.h"
#include "source/common/ai/broadcastmanager.h"
#include "source/common/ai/environmentmanager/environmentmanager.h"
#include "source/common/ai/environmentmanager/itemclassqueries.h"
#include "source/common/ai/environmentmanager/propcontrolword.h"
#include "source/common/ai/environmentmanager/propgameobjectops.h"
#include "source/common/ai/environmentmanager/propspawnrequest.h"
#include "source/common/ai/environmentmanager/savestream.h"
#include "source/common/ai/handlerservices.h"
#include "source/common/ai/zombieinfo.h"
#include "source/common/assets/assetfactoryobjects/item/gameobjectitems.h"
#include "source/common/core/broadcastevents.h"
#include "source/common/core/scene.h"
#include "source/common/storage/gamedata.h"
#include "source/common/storage/playerdatatracker.h"

namespace {

// Stands in whenever no other services object is set, so gServices is never null and callers use
// it without a check.
cSlotMachineServices gDefaultServices;
cSlotMachineServices* gServices = &gDefaultServices;

// Names are hashed because a model's meshes are matched by mNameHash; being constexpr, it lets
// MESH_TABLE be built at compile time.
constexpr uint32_t MeshHash(const char* name) { return HashName(name); }

// The machine's model meshes and the mask bits that hide them.
constexpr tSlotMeshEntry MESH_TABLE[] = {
    {MeshHash("slot_screen_dynamicShape"), 0x1},
    {MeshHash("slot_screen_staticShape"), 0x2},
    {MeshHash("slot_screen_staticWinShape"), 0x400},
    {MeshHash("slot_screen_staticOffShape"), 0x800},
    {MeshHash("slot_machineShape"), 0x4},
    {MeshHash("slot_buttonsShape"), 0x4},
    {MeshHash("slot_extraShape"), 0x4},
    {MeshHash("slot_logo_dmgShape"), 0x8},
    {MeshHash("slot_screen_static_dmgShape"), 0x100},
    {MeshHash("slot_logoShape"), 0x10},
    {MeshHash("LOD_slot_machineShape"), 0x20},
    {MeshHash("LOD_slot_logo_dmgShape"), 0x40},
    {MeshHash("LOD_slot_logoShape"), 0x80},
};
constexpr int32_t MESH_TABLE_COUNT = static_cast<int32_t>(sizeof(MESH_TABLE) / sizeof(MESH_TABLE[0]));

// A set bit hides a mesh. One distance mask is joined with one state mask: far and idle give 0x1C
// | 0xD49 = 0xD5D, which leaves bits 0x2, 0x20 and 0x80, so the static screen, the LOD machine and
// the LOD logo are drawn.
constexpr uint64_t MASK_FAR = 0x1C;
constexpr uint64_t MASK_NEAR = 0xE0;
// Leaves the damaged static screen (0x100) and the damaged logos (0x8, 0x40); the distance mask
// then picks which of the two logos is drawn.
constexpr uint64_t MASK_DISABLED = 0xC93;
// Leaves the off screen (0x800), together with the same logos as the disabled look.
constexpr uint64_t MASK_POWER_OFF = 0x593;
// Leaves the dynamic screen (0x1), but does not carry bit 0x800, so ShowSpinMeshes hides the off
// screen separately.
constexpr uint64_t MASK_SPINNING = 0x54A;
// Leaves the win screen (0x400) as the only screen mesh.
constexpr uint64_t MASK_WIN = 0x94B;
// Leaves the plain static screen (0x2) as the only screen mesh.
constexpr uint64_t MASK_IDLE = 0xD49;

// Dereferences the transform, so callers test mTransform for null first.
uint32_t& Flag3(cDynamicProp& owner) { return owner.GetDynamicTransform()->mFlag3; }

void SetMeshHidden(cTransModel& instance, int32_t mesh, bool hidden) {
    // mHiddenMeshes has 64 bits, and a shift by 64 or more is undefined. The check also drops the
    // -1 that FindSlotMesh returns for a missing mesh.
    if (mesh < 0 || mesh >= 64) return;
    // The draw leaves out the meshes the instance's entries mark hidden; the bit set only mirrors them.
    if (hidden)
        instance.HideMesh(mesh);
    else
        instance.ShowMesh(mesh);
    const uint64_t bit = uint64_t{1} << mesh;
    instance.mHiddenMeshes = hidden ? (instance.mHiddenMeshes | bit) : (instance.mHiddenMeshes & ~bit);
}

// Rounds to the nearest whole number, halves away from zero: 2.5 gives 3 and -2.5 gives -3. A
// plain cast would cut towards zero.
int32_t RoundToWhole(float value) { return static_cast<int32_t>(std::lround(value)); }

}  // namespace

// Null restores the defaults. Only the pointer is kept and nothing here deletes it, so the object
// must live for as long as it is set.
void SetSlotMachineServices(cSlotMachineServices* services) {
    gServices = services != nullptr ? services : &gDefaultServices;
}
cSlotMachineServices& GetSlotMachineServices() { return *gServices; }

void cSlotMachineServices::WaitForAllDrawsFinished() { cDrawRender::WaitForAllDrawsFinished(); }

// A machine outside a scene reads time zero. Spin and effect end times are built from this same
// clock, so they can be compared with it directly.
float cSlotMachineServices::GetElapsedSeconds(const cDynamicProp& machine) {
    return machine.mScene != nullptr ? machine.mScene->GetElapsedSeconds() : 0.0f;
}

// Without game data or a tracker the player counts as having no money, so only a machine that
// costs nothing can be afforded.
int32_t cSlotMachineServices::GetPlayerMoney() {
    const cGameData* data = cGameData::Instance();
    const cPlayerDataTracker* tracker = data != nullptr ? data->GetTracker() : nullptr;
    return tracker != nullptr ? tracker->mMoney : 0;
}

// The amount is signed: Activate passes the negated cost to charge the player.
void cSlotMachineServices::AwardPlayerMoney(cDynamicProp& machine, cGameActor* actor, int32_t amount) {
    cAIManager* ai = machine.mScene != nullptr ? machine.mScene->GetAIManager() : nullptr;
    if (ai != nullptr) ai->GetHandlerServices().AwardPlayerMoney(actor, amount, 0);
}

void cSlotMachineServices::PlayMoneyReaction(cDynamicProp& machine, int32_t hundreds, bool casino) {
    cAIManager* ai = machine.mScene != nullptr ? machine.mScene->GetAIManager() : nullptr;
    cAVManager* av = ai != nullptr ? ai->GetAVManager() : nullptr;
    if (av != nullptr)
        av->PlayMoneyReaction(&machine, hundreds, true, casino ? cAVManager::PAYOUT_CASINO : cAVManager::PAYOUT_BILLS);
}

void cSlotMachineServices::SendMachineActivate(cGameActor* actor, cDynamicProp& machine) {
    cAIManager* ai = machine.mScene != nullptr ? machine.mScene->GetAIManager() : nullptr;
    cBroadcastManager* broadcasts = ai != nullptr ? ai->GetBroadcastManager() : nullptr;
    // No event goes out while the prop is being serialised.
    if (broadcasts == nullptr || IsPropSerialising(machine)) return;
    cMachineActivateBroadcastEvent event;
    event.mActor = actor;
    event.mProp = &machine;
    broadcasts->Broadcast(event, "slotmachine", __LINE__);
}

cDynamicProp* cSlotMachineServices::SpawnProp(cDynamicProp& machine, const char* itemName) {
    cEnvironmentManager* environment = machine.GetEnvironment();
    // The machine's transform gives the spawn position, so without one nothing is requested.
    if (environment == nullptr || machine.mTransform == nullptr || itemName == nullptr) return nullptr;
    tPropSpawnRequest request;
    request.Set(itemName, machine.mTransform->mPosition,
                tPropSpawnRequest::FLAG_HIGHLIGHT | tPropSpawnRequest::FLAG_NOT_LOCAL_COPY, 0);
    return environment->GetDynamicPropByInstanceId(environment->RequestSpawnProp(request, "vendingmachine", __LINE__));
}

void cSlotMachineServices::SendSwapPropState(cDynamicProp& prop, int32_t state) {
    cAIManager* ai = prop.mScene != nullptr ? prop.mScene->GetAIManager() : nullptr;
    cBroadcastManager* broadcasts = ai != nullptr ? ai->GetBroadcastManager() : nullptr;
    if (broadcasts == nullptr || IsPropSerialising(prop)) return;
    cSwapPropStateBroadcastEvent event;
    event.Set(state, &prop);
    broadcasts->Broadcast(event, "vendingmachine", __LINE__);
}

// ---- Shared helpers ----

void ApplySlotMeshMask(cDynamicProp& owner, uint64_t mask, const tSlotMeshEntry* table, int32_t count) {
    // Sets the state of every mesh in the model, not just the listed ones. Several meshes may
    // share a bit: 0x4 hides the machine, its buttons and the extra mesh together.
    cTransModel* instance = owner.mModelInstance;
    const cModel* model = instance != nullptr ? instance->GetModel() : nullptr;
    if (model == nullptr) {
        // The model is not there yet, so the refresh bit is left set and Update tries again later.
        if (owner.mTransform != nullptr) Flag3(owner) |= SLOT_FLAG3_MESH_REFRESH;
        return;
    }
    for (int32_t i = 0; i < model->GetNumMeshes(); ++i) {
        const tModelMesh* mesh = model->GetMesh(i);
        // A mesh with no entry in the table stays visible whatever the mask says.
        bool hidden = false;
        for (int32_t entry = 0; mesh != nullptr && entry < count; ++entry) {
            if (table[entry].mNameHash != mesh->mNameHash) continue;
            hidden = (mask & table[entry].mBit) != 0;
            break;
        }
        SetMeshHidden(*instance, i, hidden);
    }
}

// Returns the index of the first mesh with this hash, or -1 when there is no model yet or no
// match. Indexes belong to this model's mesh order.
int32_t FindSlotMesh(const cDynamicProp& owner, uint32_t nameHash) {
    const cModel* model = owner.mModelInstance != nullptr ? owner.mModelInstance->GetModel() : nullptr;
    if (model == nullptr) return -1;
    for (int32_t i = 0; i < model->GetNumMeshes(); ++i) {
        const tModelMesh* mesh = model->GetMesh(i);
        if (mesh != nullptr && mesh->mNameHash == nameHash) return i;
    }
    return -1;
}

// The low bits of mReaction hold the money still owed, in hundreds. They are cleared after the
// drop, so a second call pays nothing.
void DropPendingSlotMoney(cDynamicProp& owner) {
    const int32_t hundreds = static_cast<int32_t>(owner.mReaction & SLOT_REACTION_MONEY_MASK);
    if (hundreds == 0) return;
    // The same bills every destroyed prop drops.
    GetDynamicPropServices().PlayMoneyReaction(owner, hundreds);
    owner.mReaction &= ~SLOT_REACTION_MONEY_MASK;
}

// The name is put into file names, so only ASCII letters, digits, underscore and hyphen pass. Dots
// and slashes are refused, which keeps the name from adding a folder or an extension: "lucky_7"
// passes, "a/b" fails at the slash.
bool IsSafeSlotFileName(const char* name) {
    if (name == nullptr || name[0] == '\0') return false;
    int32_t length = 0;
    for (const char* c = name; *c != '\0'; ++c, ++length) {
        const bool letter = (*c >= 'a' && *c <= 'z') || (*c >= 'A' && *c <= 'Z');
        const bool digit = *c >= '0' && *c <= '9';
        if (!letter && !digit && *c != '_' && *c != '-') return false;
        // Reached only by a character at index SLOT_NAME_MAX, so a name of exactly that length
        // still passes. The callers' buffers add 16 bytes for prefix, ending and terminator.
        if (length >= SLOT_NAME_MAX) return false;
    }
    return true;
}

// ---- cSlotMachine ----

cSlotMachine::cSlotMachine(cDynamicProp* owner) : cSlotMachineBase(owner, TYPE_ID) { Reset(); }

// Both calls go through mOwnerProp, so the owner must still exist here. CloseScreen also clears
// this machine out of the static screen slots, which would otherwise keep a dangling pointer.
cSlotMachine::~cSlotMachine() {
    ReleaseSoundBanks();
    CloseScreen();
}

// The item's type is tested before the static_cast, so an owner with another kind of item gives
// null. Callers must handle that.
const cSlotMachineItem* cSlotMachine::GetItemDefinition() const {
    const cBaseItem* item = mOwnerProp != nullptr ? mOwnerProp->mItemDef : nullptr;
    return item != nullptr && IsSlotMachineItem(item) ? static_cast<const cSlotMachineItem*>(item) : nullptr;
}

// FX_BANK_LOADED and mAmbientBankLoaded are left alone: the banks stay loaded over a reset, and
// ReleaseSoundBanks needs the marks to unload them.
void cSlotMachine::Reset() {
    mOwnerProp->ResetState();
    // With PAYOUTS_SET cleared, Update takes the payout count from the item again. It does so only
    // while the mesh refresh bit is set, which happens just below.
    SetFlag(SCREEN_ACTIVE | DISABLED | PAYOUTS_SET, false);
    if (mOwnerProp->mTransform != nullptr) {
        mOwnerProp->mTransform->mFlag |= SLOT_FLAG_MACHINE;
        Flag3(*mOwnerProp) |= SLOT_FLAG3_MESH_REFRESH;
    }
    mAttachedZombie.Clear();
    mZombieCollisionPending = false;
    // Only the money bits are replaced; the rest of mReaction is kept. The amount put here is what
    // DropPendingSlotMoney pays out when the machine expires.
    mOwnerProp->mReaction = (mOwnerProp->mReaction & ~SLOT_REACTION_MONEY_MASK) | INITIAL_PENDING_MONEY;
}

// Only an item that needs the power can be refused here. A missing item counts as playable, so
// TryActivate tests for that itself.
bool cSlotMachine::CanPlay() const {
    const cSlotMachineItem* item = GetItemDefinition();
    return item == nullptr || !item->mPoweredByZovuzir || GetSlotMachineServices().IsZovuzirPowerOn();
}

// The count is kept in five bits, 0 to 31, and higher bits are cut off: 33 would be stored as 1
// and -1 as 31. EndSpin therefore calls PayOut only when the count is not zero.
void cSlotMachine::SetPayoutsLeft(int32_t count) {
    mSlotFlags = (mSlotFlags & ~PAYOUTS_MASK) | ((static_cast<uint32_t>(count) & 0x1Fu) << PAYOUTS_SHIFT);
}

void cSlotMachine::SetScreenSlot(int32_t slot) {
    mSlotFlags = (mSlotFlags & ~SCREEN_SLOT_MASK) | ((static_cast<uint32_t>(slot) & 0x3u) << SCREEN_SLOT_SHIFT);
}

int32_t cSlotMachine::GetSlotScreen(int32_t slot) {
    return slot >= 0 && slot < NUM_SCREEN_SLOTS ? sScreenSlots[slot].mScreen : -1;
}
const cSlotMachine* cSlotMachine::GetSlotOwner(int32_t slot) {
    return slot >= 0 && slot < NUM_SCREEN_SLOTS ? sScreenSlots[slot].mOwner : nullptr;
}
// Forgets the slots without destroying their screens, so it must not be called while a screen is
// still open.
void cSlotMachine::ResetScreenSlots() {
    for (tSlotScreen& slot : sScreenSlots) slot = tSlotScreen();
    sNextScreenSlot = 0;
}

// The slot number stays in mSlotFlags after its screen is gone, and another machine may since have
// taken that slot. The owner must be compared before the screen is touched.
bool cSlotMachine::OwnsScreen() const {
    const tSlotScreen& slot = sScreenSlots[GetScreenSlot()];
    return slot.mScreen >= 0 && slot.mOwner == this;
}

uint64_t cSlotMachine::GetHiddenMeshMask() const {
    // Exactly 15 units away still counts as near.
    uint64_t mask =
        DistanceSquaredTo(GetSlotMachineServices().GetViewPosition()) > FAR_DISTANCE_SQ ? MASK_FAR : MASK_NEAR;
    const cSlotMachineItem* item = GetItemDefinition();
    // The order sets the priority: broken beats unpowered, which beats spinning, which beats the
    // win look. SHOW_WIN is set when the spin starts, yet the win screen appears only once
    // SCREEN_ACTIVE is cleared.
    if (HasFlag(DISABLED)) return mask | MASK_DISABLED;
    if (item != nullptr && item->mPoweredByZovuzir && !GetSlotMachineServices().IsZovuzirPowerOn())
        return mask | MASK_POWER_OFF;
    if (HasFlag(SCREEN_ACTIVE)) return mask | MASK_SPINNING;
    if (HasFlag(SHOW_WIN)) return mask | MASK_WIN;
    return mask | MASK_IDLE;
}

int32_t cSlotMachine::RefreshMeshes() {
    if (mOwnerProp == nullptr) return 0;
    ApplySlotMeshMask(*mOwnerProp, GetHiddenMeshMask(), MESH_TABLE, MESH_TABLE_COUNT);
    return 1;
}

// Each index is looked up only while it is negative, so a call made before the model exists does
// no harm and a later one fills it in.
void cSlotMachine::FindScreenMeshes() {
    if (mStaticMesh < 0) mStaticMesh = FindSlotMesh(*mOwnerProp, MeshHash("slot_screen_staticShape"));
    if (mWinMesh < 0) mWinMesh = FindSlotMesh(*mOwnerProp, MeshHash("slot_screen_staticWinShape"));
    if (mOffMesh < 0) mOffMesh = FindSlotMesh(*mOwnerProp, MeshHash("slot_screen_staticOffShape"));
    if (mDynamicMesh < 0) mDynamicMesh = FindSlotMesh(*mOwnerProp, MeshHash("slot_screen_dynamicShape"));
}

// Must follow RefreshMeshes, which sets every mesh from the mask and would undo this. It closes
// the gap in MASK_SPINNING by hiding the off screen too.
void cSlotMachine::ShowSpinMeshes() {
    cTransModel* instance = mOwnerProp->mModelInstance;
    if (instance == nullptr) return;
    FindScreenMeshes();
    SetMeshHidden(*instance, mStaticMesh, true);
    SetMeshHidden(*instance, mWinMesh, true);
    SetMeshHidden(*instance, mOffMesh, true);
    SetMeshHidden(*instance, mDynamicMesh, false);
}

void cSlotMachine::Update(float seconds) {
    cSlotMachineServices& services = GetSlotMachineServices();
    tPropTransform* transform = mOwnerProp->mTransform;
    // Late set-up: the screen meshes are found once the model is ready.
    if (transform != nullptr) {
        // Until the ready bits are set, the refresh bit is kept on so that the set-up below runs
        // as soon as they are.
        if ((transform->mFlag2 & tPropFlags::FLAG2_READY) != tPropFlags::FLAG2_READY) {
            Flag3(*mOwnerProp) |= SLOT_FLAG3_MESH_REFRESH;
        } else if ((Flag3(*mOwnerProp) & SLOT_FLAG3_MESH_REFRESH) != 0 && GetItemDefinition() != nullptr) {
            if (mOwnerProp->mModelInstance != nullptr || (transform->mFlag2 & 0x10) == 0) {
                FindScreenMeshes();
                // Cleared before RefreshMeshes, because that sets the bit again when there is no
                // model; clearing it afterwards would lose the retry.
                Flag3(*mOwnerProp) &= ~SLOT_FLAG3_MESH_REFRESH;
                RefreshMeshes();
            }
            // Taken from the item once. A count loaded by SerializeChildren arrives with
            // PAYOUTS_SET on, so a machine saved with no payouts left is not refilled.
            if (!HasFlag(PAYOUTS_SET)) {
                SetPayoutsLeft(GetItemDefinition()->mPayoutCount & 0x1F);
                SetFlag(PAYOUTS_SET, true);
            }
        }
    }
    // The seated zombie; one freed or reused since it sat down has left the machine.
    cZombieInfo* seated = mAttachedZombie.Get();
    if (seated == nullptr && mAttachedZombie.IsSet()) {
        mAttachedZombie.Clear();
        mZombieCollisionPending = false;
    }
    if (seated != nullptr && seated->IsActive()) {
        // A join that failed, or was put off because the zombie had no body, is tried again on
        // each update until it succeeds.
        if (mZombieCollisionPending && services.JoinCollisionGroup(*seated, *mOwnerProp))
            mZombieCollisionPending = false;
        // Links the zombie back to this prop; DetachZombie removes the link only if it still names
        // this prop.
        if (seated->mSlotMachine == nullptr) {
            seated->mSlotMachine = mOwnerProp;
            seated->SetDesiredState(ZOMBIESTATE_SLOTFONDLING, false);
        }
        if (HasFlag(DISABLED) || services.WantsToLeaveProp(*seated)) DetachZombie();
    }
    const float now = services.GetElapsedSeconds(*mOwnerProp);
    // A spin ends after its time; one that got no screen of its own ends without taking one down.
    if (HasFlag(SCREEN_ACTIVE) && now > mScreenCloseTime) EndSpin(now);
    // Zero means no money effect is running. PayOut sets the time and restarts the keyed timer
    // that is cleared here.
    if (mEffectStopTime > 0.0f && now > mEffectStopTime) {
        mEffectStopTime = 0.0f;
        mOwnerProp->ClearKeyedTimer(SLOT_MONEY_EFFECT);
    }
    UpdateSound(seconds);
}

// Ends the spin in a fixed order: take down the screen, clear the flags, show the resting look,
// then pay. A spin that never got a screen skips only the first step.
void cSlotMachine::EndSpin(float now) {
    cSlotMachineServices& services = GetSlotMachineServices();
    if (OwnsScreen()) {
        // The screen is drawn into its texture on the draw thread: it goes only once that is done.
        services.WaitForAllDrawsFinished();
        tSlotScreen& slot = sScreenSlots[GetScreenSlot()];
        services.DestroyScreen(slot.mScreen, GetScreenSlot() + 1);
        slot = tSlotScreen();
    }
    // Must be cleared before RefreshMeshes, or the mask would still choose the spinning look
    // instead of win or idle.
    SetFlag(SCREEN_ACTIVE, false);
    if (tPropTransform* transform = mOwnerProp->mTransform) {
        transform->mFlag &= ~SLOT_FLAG_SPINNING;
        RefreshMeshes();
        transform->mFlag2 &= ~SLOT_FLAG2_SCREEN;
        transform->mFlag &= ~SLOT_FLAG_BUSY;
    }
    if (const char* name = GetMachineName()) services.UnloadPack(HashName(name));
    // The same test chose BeginSpin and SHOW_WIN in Activate, so the money matches what was shown.
    // The count drops only in PayOut, after the spin.
    if (GetPayoutsLeft() != 0) PayOut(now);
}

// Uses up one payout. With an amount of 250, two attributes and a bonus of 0.5: 250 * 3 = 750,
// plus 375 is 1125, and 11.25 rounds up to 12 hundreds.
void cSlotMachine::PayOut(float now) {
    cSlotMachineServices& services = GetSlotMachineServices();
    SetPayoutsLeft(GetPayoutsLeft() - 1);
    const cSlotMachineItem* item = GetItemDefinition();
    float amount = item != nullptr ? static_cast<float>(item->mPayoutAmount) : 0.0f;
    // Without a local controller slot the item's plain amount is paid: 250 gives 3 hundreds.
    if (services.GetLocalControllerSlot() != -1) {
        static constexpr float MULTIPLIERS[4] = {1.0f, 2.0f, 3.0f, 5.0f};
        int32_t count = services.CountGamblingAttributes();
        // Held to 0..3 to stay inside MULTIPLIERS; more than three attributes still pay five
        // times.
        count = count < 0 ? 0 : (count > 3 ? 3 : count);
        const float base = amount * MULTIPLIERS[count];
        amount = base + base * services.SumGamblingBonus();
    }
    const int32_t hundreds = static_cast<int32_t>(std::ceil(amount / 100.0f));  // whole hundreds, rounded up
    services.PlayMoneyReaction(*mOwnerProp, hundreds, true);
    // The owning player now is the one the claims name (the prop's creation owner is mostly nobody).
    const int32_t owner = mOwnerProp->mControl != nullptr
                              ? static_cast<int32_t>(*mOwnerProp->mControl & CONTROL_OWNER_BITS)
                              : mOwnerProp->mNetworkOwner;
    services.SetPropNetworkClaim(*mOwnerProp, owner, 0, false);
    mOwnerProp->RestartKeyedTimer(SLOT_MONEY_EFFECT);
    mEffectStopTime = now + EFFECT_SECONDS;
}

// Leaves out empty when the item has no usable audio name. Otherwise the name is lowercased:
// "Lucky7" gives "fx_lucky7.big", or "fx_lucky7_a.big" for the ambient bank.
void cSlotMachine::BankName(char* out, int32_t size, bool ambient) const {
    out[0] = '\0';
    const cSlotMachineItem* item = GetItemDefinition();
    const char* audio = item != nullptr && item->mAudioItemName != nullptr ? item->mAudioItemName->GetText() : nullptr;
    if (!IsSafeSlotFileName(audio)) return;
    std::snprintf(out, static_cast<size_t>(size), ambient ? "fx_%s_a.big" : "fx_%s.big", audio);
    for (char* c = out; *c != '\0'; ++c)
        if (*c >= 'A' && *c <= 'Z') *c = static_cast<char>(*c - 'A' + 'a');
}

void cSlotMachine::UpdateSound(float seconds) {
    cSlotMachineServices& services = GetSlotMachineServices();
    const int32_t instance = mOwnerProp->GetInstanceId();
    // Spreads the sound work over updates: a machine runs only when its instance id modulo
    // SOUND_PHASES equals the current phase. Negative ids get -1, as % would give them varying
    // negative results.
    const int32_t phase = instance < 0 ? -1 : instance % SOUND_PHASES;
    if (phase != services.GetPropSoundPhase()) return;
    mOwnerProp->UpdateFlyAudio(seconds);
    // A disabled or unpowered machine goes no further, so banks it has loaded stay until it works
    // again or ReleaseSoundBanks runs.
    if (HasFlag(DISABLED) || !CanPlay() || mOwnerProp->mTransform == nullptr) return;
    const float distance = DistanceSquaredTo(services.GetListenerPosition());
    const float load = services.GetLoadDistanceSq();
    const float ambient = services.GetAmbientDistanceSq();
    char bank[SLOT_NAME_MAX + 16];
    if (!mOwnerProp->IsHidden()) {
        // Distances are squared. The bank loads below the limit but unloads only beyond the limit
        // plus BANK_HYSTERESIS, so a listener moving about at the edge does not load and unload it
        // over and over.
        if (distance < load && !HasFlag(FX_BANK_LOADED)) {
            BankName(bank, sizeof(bank), false);
            // The flag takes the load's result, so a failed load is tried again on the machine's
            // next turn.
            if (bank[0] != '\0') SetFlag(FX_BANK_LOADED, services.LoadPropAudio(bank, 2));
        } else if (distance > load + BANK_HYSTERESIS && HasFlag(FX_BANK_LOADED)) {
            BankName(bank, sizeof(bank), false);
            services.UnloadPropAudio(bank);
            SetFlag(FX_BANK_LOADED, false);
        }
    }
    // Outside the hidden test: the ambient bank follows distance alone, even for a hidden machine.
    if (distance < ambient && !mAmbientBankLoaded) {
        BankName(bank, sizeof(bank), true);
        if (bank[0] != '\0') mAmbientBankLoaded = services.LoadPropAudio(bank, 0);
    } else if (distance > ambient + BANK_HYSTERESIS && mAmbientBankLoaded) {
        BankName(bank, sizeof(bank), true);
        services.UnloadPropAudio(bank);
        mAmbientBankLoaded = false;
    }
    services.UpdateSlotMachineAttract(*this);
}

// Only checks and broadcasts; the charge and the spin are in Activate. Holding exactly the cost is
// enough.
void cSlotMachine::TryActivate(cGameActor* actor) {
    cSlotMachineServices& services = GetSlotMachineServices();
    const cSlotMachineItem* item = GetItemDefinition();
    if (item == nullptr || mOwnerProp->mTransform == nullptr) return;
    const int32_t money = services.GetPlayerMoney();
    const bool busy = (mOwnerProp->mTransform->mFlag & SLOT_FLAG_BUSY) != 0;
    if (CanPlay() && services.GetPlayerHealth() > 0.0f && GetAttachedZombie() == nullptr && !busy &&
        (mOwnerProp->mSpawnBits & SLOT_SPAWN_BIT_BLOCKED) == 0 && money >= item->mCost && !HasFlag(SCREEN_ACTIVE) &&
        !HasFlag(DISABLED)) {
        services.SendMachineActivate(actor, *mOwnerProp);
        return;
    }
    // Only a lack of money gets the error sound and emote. A busy, occupied or broken machine
    // stays silent if the player could pay.
    if (money < item->mCost) {
        services.PlayFrontEndSound("FEError");
        services.PlayEmote("VardoEmoteNegative", services.GetAudioNameHash(actor), services.IsRemote(actor));
    }
}

void cSlotMachine::Activate(cGameActor* actor) {
    cSlotMachineServices& services = GetSlotMachineServices();
    const cSlotMachineItem* item = GetItemDefinition();
    // A repeated or stale event must not start a second spin, nor play a broken or occupied machine.
    if (item == nullptr || mOwnerProp->mTransform == nullptr || HasFlag(SCREEN_ACTIVE) || HasFlag(DISABLED) ||
        GetAttachedZombie() != nullptr)
        return;
    services.SetPropNetworkClaim(*mOwnerProp, services.GetPlayerIndex(actor), 2, true);
    // Set before RefreshMeshes, which reads it to choose the spinning mask.
    SetFlag(SCREEN_ACTIVE, true);
    mOwnerProp->mTransform->mFlag &= ~SLOT_FLAG_SPINNING;
    RefreshMeshes();
    mOwnerProp->mTransform->mFlag |= SLOT_FLAG_SPINNING;
    RefreshMeshes();
    ShowSpinMeshes();

    const char* name = GetMachineName();
    const int32_t next = sNextScreenSlot;
    // Only the next slot in the ring is tried. If its screen is still open, this spin runs without
    // one rather than taking another machine's.
    if (name != nullptr && sScreenSlots[next].mScreen < 0) {
        services.LoadPack(name, true);
        char layout[SLOT_NAME_MAX + 16];
        std::snprintf(layout, sizeof(layout), "em_slot_%s.txt", name);
        const int32_t screen = services.CreateScreen(layout, FIRST_SCREEN_VIEWPORT + GetScreenSlot());
        if (screen >= 0) {
            SetScreenSlot(next);
            mOwnerProp->mTransform->mFlag2 |= SLOT_FLAG2_SCREEN;
            sScreenSlots[next] = {screen, this};
            services.ShowScreen(screen, next + 1, FIRST_SCREEN_VIEWPORT + next);
            // Moves on only after a screen was made, so a failed creation leaves the same slot
            // next in line.
            sNextScreenSlot = (next + 1) % NUM_SCREEN_SLOTS;
        }
    }
    // False when no slot was free or creation failed, and then no values are sent.
    if (OwnsScreen()) {
        const int32_t screen = sScreenSlots[GetScreenSlot()].mScreen;
        const COORD3& at = mOwnerProp->mTransform->mPosition;
        services.SendScreenValue(screen, HashName("SlotTheme"), item->mSlotTheme);
        services.SendScreenValue(screen, HashName("SlotId"), GetScreenSlot());
        // The position goes over as whole thousandths, since the screen takes integers: 12.5 is
        // sent as 12500.
        services.SendScreenValue(screen, HashName("AudioPosX"), RoundToWhole(at.x * 1000.0f));
        services.SendScreenValue(screen, HashName("AudioPosY"), RoundToWhole(at.y * 1000.0f));
        services.SendScreenValue(screen, HashName("AudioPosZ"), RoundToWhole(at.z * 1000.0f));
        // The result is settled before the reels turn: the spin wins whenever payouts are left,
        // with no chance involved here.
        services.SendScreenValue(screen, HashName("BeginSpin"), GetPayoutsLeft() != 0 ? 1 : 0);
    }
    // With or without a screen the spin runs its time, so the machine never stays spinning.
    mScreenCloseTime = services.GetElapsedSeconds(*mOwnerProp) + SPIN_SECONDS;
    mOwnerProp->mTransform->mFlag |= SLOT_FLAG_BUSY;
    services.AwardPlayerMoney(*mOwnerProp, actor, -item->mCost);
    // Stays set after the spin, so the win look holds until the next Activate, even when PayOut
    // has just used the last payout.
    SetFlag(SHOW_WIN, GetPayoutsLeft() != 0);
}

// The flag must change before RefreshMeshes, which picks the look from it. A spin already running
// is left for Update to end.
void cSlotMachine::SetDisabled(bool disabled) {
    SetFlag(DISABLED, disabled);
    RefreshMeshes();
    GetSlotMachineServices().StopActorSounds(*mOwnerProp);
}

// The owed money drops before the DISABLED test, so a machine that is already broken still gives
// it up. A repeated call finds the bits cleared and drops nothing.
void cSlotMachine::Expire() {
    DropPendingSlotMoney(*mOwnerProp);
    if (HasFlag(DISABLED)) return;
    SetFlag(DISABLED, true);
    RefreshMeshes();
    GetSlotMachineServices().StopActorSounds(*mOwnerProp);
    mOwnerProp->mReaction &= ~SLOT_REACTION_MONEY_MASK;
}

bool cSlotMachine::SerializeChildren(cSerializeStream& stream, uint32_t& cursor, int32_t argument) {
    if (!cDynamicPropExtension::SerializeChildren(stream, cursor, argument)) return false;
    // Bit 0 is DISABLED, bit 1 PAYOUTS_SET and the next five bits the count: five payouts, set and
    // working, give 5 * 4 + 2 = 22. The largest value, 31 * 4 + 3 = 127, fits the byte.
    uint8_t packed =
        static_cast<uint8_t>(GetPayoutsLeft() * 4 + (HasFlag(PAYOUTS_SET) ? 2 : 0) + (HasFlag(DISABLED) ? 1 : 0));
    if (!SerializeU8(stream, cursor, packed)) return false;
    // Runs for saving and loading alike. packed starts from the current state, so unless the
    // stream replaces it these lines put back the same values.
    SetFlag(DISABLED, (packed & 0x1) != 0);
    SetFlag(PAYOUTS_SET, (packed & 0x2) != 0);
    SetPayoutsLeft((packed >> 2) & 0x1F);
    return true;
}

// Drops a running spin without paying it, since EndSpin and PayOut are not called.
void cSlotMachine::Release() {
    if (mOwnerProp->mTransform != nullptr) Flag3(*mOwnerProp) |= SLOT_FLAG3_MESH_REFRESH;
    if (HasFlag(SCREEN_ACTIVE)) {
        // Needs SCREEN_ACTIVE still set to take its main path. It leaves the flag on for a spin
        // without a screen, which is why it is cleared again below.
        CloseScreen();
        if (mOwnerProp->mTransform != nullptr) mOwnerProp->mTransform->mFlag &= ~SLOT_FLAG_BUSY;
    }
    SetFlag(SCREEN_ACTIVE | SHOW_WIN, false);
}

void cSlotMachine::CloseScreen() {
    cSlotMachineServices& services = GetSlotMachineServices();
    if (HasFlag(SCREEN_ACTIVE) && OwnsScreen()) {
        // The draw thread may still be using the screen's texture, so the wait must come before
        // DestroyScreen.
        services.WaitForAllDrawsFinished();
        tSlotScreen& slot = sScreenSlots[GetScreenSlot()];
        services.DestroyScreen(slot.mScreen, GetScreenSlot() + 1);
        // Emptying the slot keeps the loop below from destroying the same screen twice.
        slot = tSlotScreen();
        SetFlag(SCREEN_ACTIVE, false);
        if (mOwnerProp->mTransform != nullptr) mOwnerProp->mTransform->mFlag &= ~SLOT_FLAG_SPINNING;
        RefreshMeshes();
    }
    // A slot still naming this machine (it can no longer reach it) is freed all the same.
    for (tSlotScreen& slot : sScreenSlots)
        if (slot.mOwner == this) {
            services.WaitForAllDrawsFinished();
            services.DestroyScreen(slot.mScreen, static_cast<int32_t>(&slot - sScreenSlots) + 1);
            slot = tSlotScreen();
        }
    if (const char* name = GetMachineName()) services.UnloadPack(HashName(name));
}

// Unloads only what the two marks say is loaded. The names are built again from the item, so the
// item must still be the one used for loading.
void cSlotMachine::ReleaseSoundBanks() {
    cSlotMachineServices& services = GetSlotMachineServices();
    services.StopActorSounds(*mOwnerProp);
    char bank[SLOT_NAME_MAX + 16];
    if (HasFlag(FX_BANK_LOADED)) {
        BankName(bank, sizeof(bank), false);
        services.UnloadPropAudio(bank);
        SetFlag(FX_BANK_LOADED, false);
    }
    if (mAmbientBankLoaded) {
        BankName(bank, sizeof(bank), true);
        services.UnloadPropAudio(bank);
        mAmbientBankLoaded = false;
    }
}

// Refuses a null zombie or an occupied machine and changes nothing then. Without a body the
// collision group cannot be joined yet, so it is left pending for Update.
bool cSlotMachine::AttachZombie(cZombieInfo* zombie, bool hasBody) {
    if (zombie == nullptr || GetAttachedZombie() != nullptr) return false;
    mAttachedZombie = tZombieHandle::Of(zombie);
    mZombieCollisionPending = !hasBody || !GetSlotMachineServices().JoinCollisionGroup(*zombie, *mOwnerProp);
    zombie->SetDesiredState(ZOMBIESTATE_SLOTFONDLING, false);
    return true;
}

void cSlotMachine::DetachZombie() {
    // Read before the handle is cleared. A zombie already freed gives null, and then only this
    // machine's own state needs clearing.
    cZombieInfo* seated = mAttachedZombie.Get();
    mAttachedZombie.Clear();
    mZombieCollisionPending = false;
    if (seated == nullptr) return;
    GetSlotMachineServices().ReleaseCollisionGroup(*seated, *mOwnerProp);
    // The link is cleared only if it still names this prop, so one to another machine is kept.
    if (seated->IsActive() && seated->mSlotMachine == mOwnerProp) seated->mSlotMachine = nullptr;
}

// ---- cSlotMachineBase ----

void cSlotMachineBase::Render(void* passes, int32_t passMask, float seconds) {
    // Read once, so the push and the pop always pair up even if the viewport changes in between. A
    // negative viewport means no screen texture.
    const int32_t viewport = GetScreenViewport();
    if (viewport >= 0) GetSlotMachineServices().PushScreenTexture(viewport);
    mOwnerProp->Render(passes, passMask, seconds);
    if (viewport >= 0) GetSlotMachineServices().PopScreenTexture();
}

void cSlotMachineBase::PrepareRender(float seconds, void* passData) {
    const int32_t viewport = GetScreenViewport();
    if (viewport >= 0) GetSlotMachineServices().PushScreenTexture(viewport);
    mOwnerProp->PrepareRender(seconds, passData);
    if (viewport >= 0) GetSlotMachineServices().PopScreenTexture();
}

// Returns the item's own string, not a copy, or null if it cannot form a file name. Callers then
// skip the screen and the pack.
const char* cSlotMachineBase::GetSafeItemName() const {
    const cBaseItem* item = mOwnerProp->mItemDef;
    const char* name = item != nullptr ? item->GetName() : nullptr;
    if (IsSafeSlotFileName(name)) return name;
    if (name != nullptr) dbLog("%s: the item name \"%s\" names no front-end file\n", GetTypeName(), name);
    return nullptr;
}

float cSlotMachineBase::DistanceSquaredTo(const COORD3& point) const {
    // Without a transform the distance is zero, so the mesh mask treats the machine as near.
    if (mOwnerProp->mTransform == nullptr) return 0.0f;
    const COORD3& at = mOwnerProp->mTransform->mPosition;
    const float dx = at.x - point.x, dy = at.y - point.y, dz = at.z - point.z;
    // Left squared to save a root, so limits must be squared too: 15 units is 225.
    return dx * dx + dy * dy + dz * dz;
}
