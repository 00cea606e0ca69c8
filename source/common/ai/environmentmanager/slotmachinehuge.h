// The casino's giant machine: one screen part and up to nineteen button parts, each a prop with its own
// game object, sharing one front-end screen and the bank of their scene's casino state.
#pragma once

#include <cstdint>

#include "source/common/ai/environmentmanager/dynamicprop.h"
#include "source/common/ai/environmentmanager/slotmachine.h"
#include "source/common/ai/environmentmanager/slotmachinebank.h"

class cSlotMachineHugeItem;

// cSlotMachineHuge: the game object of one part of the giant machine.
class cSlotMachineHuge : public cSlotMachineBase {
    GM_GAMEOBJECT_CLASS(cSlotMachineHuge, cSlotMachineBase, GAMEOBJECT_SLOT_MACHINE_HUGE)

public:
    static constexpr int32_t SCREEN_VIEWPORT = 21;
    static constexpr int32_t SCREEN_LAYER = 0;
    static constexpr int32_t ATTRACT_FUNCTION = 1;
    static constexpr uint32_t INITIAL_PENDING_MONEY = 5;
    // Bits of mHugeFlags.
    static constexpr uint32_t SCREEN_PRESENT = 0x1;
    static constexpr int32_t FUNCTION_SHIFT = 1;
    static constexpr uint32_t FUNCTION_MASK = 0x1Fu << FUNCTION_SHIFT;
    static constexpr int32_t COST_SHIFT = 6;
    static constexpr uint32_t COST_MASK = 0xFFu << COST_SHIFT;
    static constexpr uint32_t DESTROYED = 1u << 14;
    static constexpr uint32_t ENABLED = 1u << 15;

    explicit cSlotMachineHuge(cDynamicProp* owner);
    ~cSlotMachineHuge() override;
    void Init() {}

    void Reset() override;
    void Update(float seconds) override;
    const char* GetTypeName() const override { return "SlotMachineHuge"; }
    uint64_t GetHiddenMeshMask() const override;
    void Expire() override;

    const cSlotMachineHugeItem* GetItemDefinition() const;
    bool CanPlay() const;
    void TryActivate(cGameActor* actor);
    void Activate(cGameActor* actor);
    int32_t OpenScreen();
    int32_t CloseScreen();
    int32_t RefreshMeshes();
    void SetScreenPresent(bool present);
    void SetEnabled(bool enabled);
    void SetDestroyed(bool destroyed);

    bool HasFlag(uint32_t bit) const { return (mHugeFlags & bit) != 0; }
    int32_t GetFunction() const { return static_cast<int32_t>((mHugeFlags & FUNCTION_MASK) >> FUNCTION_SHIFT); }
    void SetFunction(int32_t function);
    int32_t GetCostHundreds() const { return static_cast<int32_t>((mHugeFlags & COST_MASK) >> COST_SHIFT); }
    void SetCostHundreds(int32_t hundreds);
    // The string id the casino screen logic gave this part's name; 0 for the item's own "DisplayName".
    int32_t GetDisplayName() const { return mDisplayName; }
    void SetDisplayName(int32_t id) { mDisplayName = id; }
    // Whether this part stands in the bank (a part with a function outside it never does).
    bool IsRegistered() const { return mRegisteredIndex >= 0; }

    static int32_t GetHugeScreen() { return sHugeScreen; }
    // Back to no screen (a test, or a level change once every part is gone).
    static void ResetHugeScreen() { sHugeScreen = -1; }

private:
    void SetFlag(uint32_t bit, bool on) { mHugeFlags = on ? (mHugeFlags | bit) : (mHugeFlags & ~bit); }
    void LateSetup();
    // Out of the scene's bank, if this part holds its entry.
    void LeaveBank();
    const char* GetMachineName() const { return GetItemDefinition() != nullptr ? GetSafeItemName() : nullptr; }
    int32_t GetScreenViewport() const override { return HasFlag(SCREEN_PRESENT) ? SCREEN_VIEWPORT : -1; }

    static inline int32_t sHugeScreen = -1;

    cScene* mScene = nullptr;
    uint32_t mHugeFlags = ENABLED;
    float mLastAttractTime = 0.0f;
    int32_t mRegisteredIndex = -1;
    int32_t mDisplayName = 0;  // the bank entry this part took, whatever its function
};
