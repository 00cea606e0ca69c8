// The giant machine's parts: the shared screen, the presses, the bank and the machine-wide break.
#include "source/common/ai/environmentmanager/slotmachinehuge.h"

#include <cmath>
#include <cstdio>

#include "library/systemlib/common/debug.h"
#include "library/systemlib/common/hash.h"
#include "source/common/ai/environmentmanager/itemclassqueries.h"
#include "source/common/ai/environmentmanager/slotmachine.h"
#include "source/common/assets/assetfactoryobjects/item/gameobjectitems.h"

namespace {

// HidesMesh rule: in every mask below a set bit hides the mesh listed beside it, so the mesh left
// visible is the one whose bit is absent.
constexpr tSlotMeshEntry HUGE_MESH_TABLE[] = {
    {HashName("slot_screen_dynamicShape"), 0x1},
    {HashName("slot_screen_staticShape"), 0x2},
    {HashName("slot_screen_staticOffShape"), 0x800},
    {HashName("slot_screen_static_dmgShape"), 0x8},
};
constexpr int32_t HUGE_MESH_TABLE_COUNT = static_cast<int32_t>(sizeof(HUGE_MESH_TABLE) / sizeof(HUGE_MESH_TABLE[0]));

// Bits 0x1, 0x2 and 0x800 are set, which hides the dynamic, static and off meshes; only the
// damaged one, 0x8, is left showing. Each of the four masks leaves exactly one mesh of the table
// visible, so a new table entry needs its bit considered in all of them.
constexpr uint64_t MASK_DESTROYED = 0x803;
// 0x1 + 0x2 + 0x8: the off mesh stays.
constexpr uint64_t MASK_NOT_PLAYABLE = 0xB;
// 0x800 + 0x8 + 0x2: the dynamic mesh stays, the one for an open screen.
constexpr uint64_t MASK_SCREEN = 0x80A;
// 0x800 + 0x8 + 0x1: the static mesh stays.
constexpr uint64_t MASK_STATIC = 0x809;

// The name each function sends to the screen when its button is pressed; 0 and 1 (the screen and
// the attract part) send the empty name.
constexpr const char* BUTTON_NAMES[cSlotMachineBank::NUM_ENTRIES] = {
    "",      "",           "Draw",     "Hold1",       "Hold2", "Hold3", "Hold4", "Hold5", "Deal",   "Hit",
    "Stand", "DoubleDown", "Category", "SubCategory", "Bet",   "Spin",  "Start", "Bet",   "BetMax", "Spin",
};
// Indexes the table unchecked, so the function must already be known to lie in 0 to 19. The
// five-bit function field can hold up to 31.
constexpr uint32_t ButtonName(int32_t function) { return HashName(BUTTON_NAMES[function]); }

cSlotMachineBank gBank;

int32_t RoundToWhole(float value) { return static_cast<int32_t>(std::lround(value)); }

bool IsValidFunction(int32_t function) { return function >= 0 && function < cSlotMachineBank::NUM_ENTRIES; }

}  // namespace

// ---- cSlotMachineBank ----

cSlotMachineBank& GetSlotMachineBank() { return gBank; }

// Replaces whatever part held the slot without telling it. The displaced part keeps its
// mRegisteredIndex, which is why removals first check that the entry is still the part itself.
cSlotMachineHuge* cSlotMachineBank::SetEntry(int32_t index, cSlotMachineHuge* machine) {
    if (!IsValidFunction(index)) return nullptr;
    cSlotMachineHuge* previous = mEntries[index];
    mEntries[index] = machine;
    return previous;
}

// Losing a part also makes the bank inactive, so ReopenScreens does nothing until SetFlag(true).
// An index outside the bank leaves the flag alone.
cSlotMachineHuge* cSlotMachineBank::RemoveEntry(int32_t index) {
    if (!IsValidFunction(index)) return nullptr;
    cSlotMachineHuge* previous = mEntries[index];
    mEntries[index] = nullptr;
    mFlag = false;
    return previous;
}

cSlotMachineHuge* cSlotMachineBank::GetEntry(int32_t index) const {
    return IsValidFunction(index) ? mEntries[index] : nullptr;
}

void cSlotMachineBank::Init() {
    for (cSlotMachineHuge*& entry : mEntries) entry = nullptr;
    mFlag = false;
}

void cSlotMachineBank::ReopenScreens() {
    if (!mFlag) return;
    // The screen handle is tested again for each part: once one part has opened the screen the
    // rest are skipped, and if its attempt fails the next part tries.
    for (cSlotMachineHuge* entry : mEntries)
        if (entry != nullptr && cSlotMachineHuge::GetHugeScreen() < 0) entry->OpenScreen();
}

// Goes through SetDestroyed and not Expire, so the break neither comes back here nor posts the
// destruction events once per part.
void cSlotMachineBank::DestroyAll() {
    for (cSlotMachineHuge* entry : mEntries)
        if (entry != nullptr) entry->SetDestroyed(true);
}

// The first part closes the shared screen; the later ones find none, but still unload the pack of
// their own name and refresh their meshes.
void cSlotMachineBank::ResetAll() {
    for (cSlotMachineHuge* entry : mEntries)
        if (entry != nullptr) entry->CloseScreen();
}

// Zero means "leave as it is" for both value and function, while the cost is always rewritten:
// without useCost the part becomes free. A new function changes what the button sends, not the
// bank slot the part sits in.
bool cSlotMachineBank::Configure(int32_t index, bool enabled, bool useCost, int32_t function, int32_t value) {
    cSlotMachineHuge* entry = GetEntry(index);
    if (entry == nullptr) return false;
    entry->SetEnabled(enabled);
    // The busy bit follows enabled, because TryActivate tests both.
    if (tPropTransform* transform = entry->GetOwner()->mTransform)
        transform->mFlag = enabled ? (transform->mFlag & ~SLOT_FLAG_BUSY) : (transform->mFlag | SLOT_FLAG_BUSY);
    const cSlotMachineHugeItem* item = entry->GetItemDefinition();
    if (value != 0) entry->SetDisplayName(value);
    entry->SetCostHundreds((useCost && item != nullptr ? item->mCost : 0) / 100);
    if (function != 0 && IsValidFunction(function)) entry->SetFunction(function);
    return true;
}

// ---- cSlotMachineHuge ----

cSlotMachineHuge::cSlotMachineHuge(cDynamicProp* owner) : cSlotMachineBase(owner, TYPE_ID) { Reset(); }

cSlotMachineHuge::~cSlotMachineHuge() {
    CloseScreen();
    // Whatever its function, the part leaves the bank, so that no entry names a freed part.
    if (mRegisteredIndex >= 0 && gBank.GetEntry(mRegisteredIndex) == this) gBank.RemoveEntry(mRegisteredIndex);
    mRegisteredIndex = -1;
}

const cSlotMachineHugeItem* cSlotMachineHuge::GetItemDefinition() const {
    const cBaseItem* item = mOwnerProp != nullptr ? mOwnerProp->mItemDef : nullptr;
    return item != nullptr && IsSlotMachineHugeItem(item) ? static_cast<const cSlotMachineHugeItem*>(item) : nullptr;
}

void cSlotMachineHuge::SetFunction(int32_t function) {
    // Keeps five bits only, so -1 would be stored as 31; callers check the range first.
    mHugeFlags = (mHugeFlags & ~FUNCTION_MASK) | ((static_cast<uint32_t>(function) & 0x1Fu) << FUNCTION_SHIFT);
}

void cSlotMachineHuge::SetCostHundreds(int32_t hundreds) {
    // Eight bits of whole hundreds: a cost of 250 arrives as 2 and is charged as 200. Values above
    // 255 wrap, 300 becoming 44.
    mHugeFlags = (mHugeFlags & ~COST_MASK) | ((static_cast<uint32_t>(hundreds) & 0xFFu) << COST_SHIFT);
}

// Needs an owner prop. Function and cost go back to 0 here and are filled in by LateSetup, which
// the mesh-refresh flag set below triggers once the model exists.
void cSlotMachineHuge::Reset() {
    mOwnerProp->ResetState();
    mScene = mOwnerProp->mScene;
    SetFlag(SCREEN_PRESENT, sHugeScreen >= 0);
    mHugeFlags = (mHugeFlags & ~(FUNCTION_MASK | COST_MASK | DESTROYED)) | ENABLED;
    if (tPropTransform* transform = mOwnerProp->mTransform) {
        transform->mFlag |= SLOT_FLAG_MACHINE;
        transform->mFlag2 |= SLOT_FLAG2_SCREEN;
        static_cast<tDynamicPropTransform*>(transform)->mFlag3 |= SLOT_FLAG3_MESH_REFRESH;
    }
    mOwnerProp->mReaction = (mOwnerProp->mReaction & ~SLOT_REACTION_MONEY_MASK) | INITIAL_PENDING_MONEY;
}

// A part without an item definition counts as playable when enabled; the power flag matters only
// to items that ask for it.
bool cSlotMachineHuge::CanPlay() const {
    if (!HasFlag(ENABLED)) return false;
    const cSlotMachineHugeItem* item = GetItemDefinition();
    return item == nullptr || !item->mPoweredByZovuzir || GetSlotMachineServices().IsZovuzirPowerOn();
}

// The order is the priority: a destroyed part looks broken even when disabled or while the screen
// is open.
uint64_t cSlotMachineHuge::GetHiddenMeshMask() const {
    if (HasFlag(DESTROYED)) return MASK_DESTROYED;
    if (!CanPlay()) return MASK_NOT_PLAYABLE;
    return HasFlag(SCREEN_PRESENT) ? MASK_SCREEN : MASK_STATIC;
}

int32_t cSlotMachineHuge::RefreshMeshes() {
    if (mOwnerProp == nullptr) return 0;
    ApplySlotMeshMask(*mOwnerProp, GetHiddenMeshMask(), HUGE_MESH_TABLE, HUGE_MESH_TABLE_COUNT);
    return 1;
}

void cSlotMachineHuge::SetScreenPresent(bool present) {
    SetFlag(SCREEN_PRESENT, present);
    RefreshMeshes();
}

void cSlotMachineHuge::SetEnabled(bool enabled) {
    SetFlag(ENABLED, enabled);
    RefreshMeshes();
}

void cSlotMachineHuge::SetDestroyed(bool destroyed) {
    SetFlag(DESTROYED, destroyed);
    RefreshMeshes();
    if (tPropTransform* transform = mOwnerProp->mTransform) {
        // A part that was busy before stays busy, even when called with false.
        const bool busy = (transform->mFlag & SLOT_FLAG_BUSY) != 0 ||
                          (mOwnerProp->mSpawnBits & SLOT_SPAWN_BIT_BLOCKED) != 0 || destroyed;
        transform->mFlag = busy ? (transform->mFlag | SLOT_FLAG_BUSY) : (transform->mFlag & ~SLOT_FLAG_BUSY);
    }
    // The other parts drop no money of their own.
    if (destroyed) mOwnerProp->mReaction &= ~SLOT_REACTION_MONEY_MASK;
}

// Runs from every Update but does its work only while the mesh-refresh flag is set. Without a
// model or an item the flag stays set, so the next Update tries again.
void cSlotMachineHuge::LateSetup() {
    tPropTransform* transform = mOwnerProp->mTransform;
    if (transform == nullptr) return;
    uint32_t& flag3 = static_cast<tDynamicPropTransform*>(transform)->mFlag3;
    if (mOwnerProp->mModelInstance == nullptr) {
        flag3 |= SLOT_FLAG3_MESH_REFRESH;
        return;
    }
    const cSlotMachineHugeItem* item = GetItemDefinition();
    if ((flag3 & SLOT_FLAG3_MESH_REFRESH) == 0 || item == nullptr) return;
    SetScreenPresent(sHugeScreen >= 0);
    // Cleared before the range check, so a refused item is logged once and not on every Update.
    flag3 &= ~SLOT_FLAG3_MESH_REFRESH;
    // A function outside the bank names no entry and no button: such a part takes no presses.
    if (!IsValidFunction(item->mFunction) || item->mCost < 0 || item->mCost > cSlotMachineHugeItem::MAX_COST) {
        dbLog("huge slot machine \"%s\": Function %d or Cost %d refused\n", item->GetName(), item->mFunction,
              item->mCost);
        SetFlag(ENABLED, false);
        RefreshMeshes();
        return;
    }
    SetFunction(item->mFunction);
    SetCostHundreds(item->mCost / 100);
    // A repeated set-up gives up the old slot first, as the item's function may name another one.
    if (mRegisteredIndex >= 0 && gBank.GetEntry(mRegisteredIndex) == this) gBank.RemoveEntry(mRegisteredIndex);
    gBank.SetEntry(item->mFunction, this);
    mRegisteredIndex = item->mFunction;
    if (item->mFunction == ATTRACT_FUNCTION) {
        SetFlag(ENABLED, true);
    } else if (item->mFunction != 0) {
        // Buttons start enabled only if nothing blocks the prop. Function 0 takes neither branch
        // and keeps the ENABLED bit it has.
        SetFlag(ENABLED,
                (transform->mFlag & SLOT_FLAG_BUSY) == 0 && (mOwnerProp->mSpawnBits & SLOT_SPAWN_BIT_BLOCKED) == 0);
    }
    RefreshMeshes();
}

void cSlotMachineHuge::Update(float seconds) {
    cSlotMachineServices& services = GetSlotMachineServices();
    LateSetup();
    // The screen is shared, so a part learns here that another one opened or closed it, and
    // redraws its meshes only on a change.
    if (HasFlag(SCREEN_PRESENT) != (sHugeScreen >= 0)) SetScreenPresent(sHugeScreen >= 0);
    mOwnerProp->UpdateFlyAudio(seconds);
    const cSlotMachineHugeItem* item = GetItemDefinition();
    if (item == nullptr || mScene == nullptr || !IsRegistered() || GetFunction() != ATTRACT_FUNCTION ||
        mOwnerProp->mTransform == nullptr)
        return;
    const float now = services.GetElapsedSeconds(*mOwnerProp);
    if (now <= mLastAttractTime + item->mAudioAttractTimeGap) return;
    // Stored before the distance test, so a listener out of range uses up the interval too: with a
    // gap of 10, a miss at 100 means no new test until after 110.
    mLastAttractTime = now;
    if (DistanceSquaredTo(services.GetListenerPosition()) > item->mAudioAttractRadius * item->mAudioAttractRadius)
        return;
    const char* audio = item->mAudioItemName != nullptr ? item->mAudioItemName->GetText() : nullptr;
    if (!IsSafeSlotFileName(audio)) return;
    // The longest name fits: 48 characters, "Attract" and the terminator take 56 of the 64 bytes.
    char asset[SLOT_NAME_MAX + 16];
    std::snprintf(asset, sizeof(asset), "%sAttract", audio);
    const char* bigFile = item->mAudioFilename != nullptr ? item->mAudioFilename->GetText() : nullptr;
    services.PostAudioEvent(asset, bigFile, mOwnerProp->mTransform->mPosition, nullptr, 0);
}

// Checks and charges only; the screen and the button press follow in Activate. A cost of 0 passes
// with no money.
void cSlotMachineHuge::TryActivate(cGameActor* actor) {
    cSlotMachineServices& services = GetSlotMachineServices();
    tPropTransform* transform = mOwnerProp->mTransform;
    if (transform == nullptr || services.GetPlayerHealth() <= 0.0f) return;
    if ((transform->mFlag & SLOT_FLAG_BUSY) != 0 || (mOwnerProp->mSpawnBits & SLOT_SPAWN_BIT_BLOCKED) != 0) return;
    if (!CanPlay() || HasFlag(DESTROYED) || !IsRegistered()) return;
    const int32_t cost = GetCostHundreds() * 100;
    if (services.GetPlayerMoney() < cost) return;
    // The pressing machine alone pays, before the event goes to every peer.
    services.AwardPlayerMoney(*mOwnerProp, actor, -cost);
    services.SendMachineActivate(actor, *mOwnerProp);
}

// Any actor's press opens the screen here, but only the local player's is passed on to it. The
// handle is tested after OpenScreen because creating the screen can fail.
void cSlotMachineHuge::Activate(cGameActor* actor) {
    cSlotMachineServices& services = GetSlotMachineServices();
    OpenScreen();
    const cSlotMachineHugeItem* item = GetItemDefinition();
    if (sHugeScreen < 0 || item == nullptr || !IsRegistered() || !services.IsLocalPlayer(actor)) return;
    services.SendScreenValue(sHugeScreen, ButtonName(GetFunction()), item->mCost);
}

// Does nothing but refresh the meshes when a screen is already open. SCREEN_PRESENT is not touched
// here, so the dynamic mesh appears with the next Update.
int32_t cSlotMachineHuge::OpenScreen() {
    cSlotMachineServices& services = GetSlotMachineServices();
    const char* name = GetMachineName();
    const cSlotMachineHugeItem* item = GetItemDefinition();
    if (sHugeScreen < 0 && name != nullptr && item != nullptr && mOwnerProp->mTransform != nullptr) {
        services.LoadPack(name, false);
        char layout[SLOT_NAME_MAX + 16];
        // At most 8 + 48 + 4 characters and the terminator, 61 of 64 bytes.
        std::snprintf(layout, sizeof(layout), "em_huge_%s.txt", name);
        const int32_t screen = services.CreateScreen(layout, SCREEN_VIEWPORT);
        if (screen >= 0) {
            sHugeScreen = screen;
            const COORD3& at = mOwnerProp->mTransform->mPosition;
            services.SendScreenValue(screen, HashName("SlotTheme"), item->mSlotTheme);
            // Screen values are integers, so the position travels in thousandths: 12.3456 is sent
            // as 12346.
            services.SendScreenValue(screen, HashName("AudioPosX"), RoundToWhole(at.x * 1000.0f));
            services.SendScreenValue(screen, HashName("AudioPosY"), RoundToWhole(at.y * 1000.0f));
            services.SendScreenValue(screen, HashName("AudioPosZ"), RoundToWhole(at.z * 1000.0f));
            services.ShowScreen(screen, SCREEN_LAYER, SCREEN_VIEWPORT);
        }
    }
    return RefreshMeshes();
}

// Closes the one shared screen whichever part opened it; the pack is unloaded by this part's name
// even when no screen was open.
int32_t cSlotMachineHuge::CloseScreen() {
    cSlotMachineServices& services = GetSlotMachineServices();
    if (sHugeScreen >= 0) {
        // The screen is drawn into its texture on the draw thread: it goes only once that is done.
        services.WaitForAllDrawsFinished();
        services.DestroyScreen(sHugeScreen, SCREEN_LAYER);
        sHugeScreen = -1;
    }
    if (const char* name = GetMachineName()) services.UnloadPack(HashName(name));
    return RefreshMeshes();
}

void cSlotMachineHuge::Expire() {
    cSlotMachineServices& services = GetSlotMachineServices();
    // Must come before the money bits are cleared below. A part already broken through the bank
    // has none left, so it drops nothing and returns at the next line.
    DropPendingSlotMoney(*mOwnerProp);
    if (HasFlag(DESTROYED)) return;
    // Set before the bank is broken, so that when the other parts expire later they stop at the
    // test above and the two events are posted once for the machine.
    SetFlag(DESTROYED, true);
    RefreshMeshes();
    if (mOwnerProp->mTransform != nullptr) mOwnerProp->mTransform->mFlag |= SLOT_FLAG_BUSY;
    mOwnerProp->mReaction &= ~SLOT_REACTION_MONEY_MASK;
    gBank.DestroyAll();
    const cSlotMachineHugeItem* item = GetItemDefinition();
    const int32_t theme = item != nullptr ? item->mSlotTheme : -1;
    const COORD3 at = mOwnerProp->mTransform != nullptr ? mOwnerProp->mTransform->mPosition : COORD3(0.0f, 0.0f, 0.0f);
    services.PostAudioEvent("SlotEnter", nullptr, at, "SlotTheme", theme);
    services.PostAudioEvent("EconomyUniqueDestruction", nullptr, at, "SlotTheme", theme);
}
