// The switchboard for defragmenting asset memory between frames: the flags that the game's render step
// and zone streaming consult before they draw or compact memory of their own.
#pragma once

#include <cstdint>

class cAssetDefragManager {
public:
    cAssetDefragManager() = default;
    virtual ~cAssetDefragManager();
    cAssetDefragManager(const cAssetDefragManager&) = delete;
    cAssetDefragManager& operator=(const cAssetDefragManager&) = delete;

    // Asserts when one is pending or running, or the last one was too recent; the request stands anyway.
    void RequestDefragmentation();

    bool IsDefragmentationRequested() const { return mDefragmentationRequested != 0; }
    bool IsPerformingDefragmentation() const { return mPerformingDefragmentation != 0; }
    // Either flag: memory must not be compacted by anyone else meanwhile.
    bool IsBusy() const { return mDefragmentationRequested != 0 || mPerformingDefragmentation != 0; }

private:
    uint8_t mDefragmentationRequested = 0;
    uint8_t mPerformingDefragmentation = 0;
    uint8_t mMinTimeElapsedSinceLastDefrag = 1;
};

// Made with the render object; the destructor clears the global.
cAssetDefragManager* CreateAssetDefragManager();
void DestroyAssetDefragManager();
// Null while there is none.
cAssetDefragManager* GetAssetDefragManager();
// True while either flag of the manager is set; false without one.
bool IsAssetDefragmentationBusy();
