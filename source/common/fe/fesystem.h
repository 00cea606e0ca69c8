// The front-end system and its three heaps, carved from the primary heap at start-up.
#pragma once

#include <cstdint>

constexpr uint32_t FE_STRUCTURES_HEAP_SIZE = 0x29e000;
constexpr uint32_t FE_ASSETS_HEAP_SIZE = 0x7a0800;
constexpr uint32_t FE_MG_ASSETS_HEAP_SIZE = 204800;

class cFESystem {
public:
    static cFESystem* Instance();

    explicit cFESystem(bool swapButtons) : mSwapButtons(swapButtons) {}
    void Shutdown();
    bool GetSwapButtons() const { return mSwapButtons; }

private:
    bool mSwapButtons;
};

class cGameOptionsRecord {
public:
    static cGameOptionsRecord* Instance();
    static cGameOptionsRecord* Create();
};

// False when a heap could not be made; the heaps that were made stay.
bool CreateFrontEndHeaps(bool swapButtons);
void DestroyFrontEnd();
int32_t GetFrontEndHeap(int32_t index);  // 0 structures, 1 assets, 2 minigame assets; -1 when absent
