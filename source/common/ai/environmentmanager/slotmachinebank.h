// The giant machine's bank of twenty entries, the part of each function, through which the casino
// screen logic switches the buttons and through which smashing one part breaks them all. Each scene's
// casino state owns one; the parts reach it through their scene.
#pragma once

#include <cstdint>

class cScene;
class cSlotMachineHuge;

class cSlotMachineBank {
public:
    static constexpr int32_t NUM_ENTRIES = 20;

    // Every slot empty and the active flag clear (the casino state's Init).
    void Init();
    // The previous entry; an index outside the bank stores nothing.
    cSlotMachineHuge* SetEntry(int32_t index, cSlotMachineHuge* machine);
    cSlotMachineHuge* RemoveEntry(int32_t index);
    cSlotMachineHuge* GetEntry(int32_t index) const;
    void DestroyAll();
    void ResetAll();
    // Back in the in-game screens while a machine was in use: the parts, in slot order, open the
    // machine's screen unless one is open already. Nothing while the active flag is clear.
    void ReopenScreens();
    // The casino screen logic's set-up of one part; false for an index outside the bank or an empty
    // entry.
    bool Configure(int32_t index, bool enabled, bool useCost, int32_t function, int32_t value);
    bool GetFlag() const { return mFlag; }
    void SetFlag(bool flag) { mFlag = flag; }

private:
    cSlotMachineHuge* mEntries[NUM_ENTRIES] = {};
    bool mFlag = false;
};

// The bank of the scene's casino state; none for a scene without one (no scene, or an AI manager
// being torn down).
cSlotMachineBank* GetSlotMachineBank(const cScene* scene);
