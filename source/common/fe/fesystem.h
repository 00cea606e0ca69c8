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

    // The screen set the front end shows (5 on the way into the game, 7 in game, 8 for the KXR match,
    // 9 on the way into the game show), and the closing of the screens it has open. Until the screens
    // are built the request is kept and counted.
    static constexpr int32_t SCREEN_SET_FE_TO_GAME = 5;
    static constexpr int32_t SCREEN_SET_IN_GAME = 7;
    static constexpr int32_t SCREEN_SET_KXR_MATCH = 8;
    static constexpr int32_t SCREEN_SET_FE_TO_GAME_SHOW = 9;
    static constexpr int32_t NO_SCREEN_SET = -1;
    // Makes the set the front end's root; its change is handled on the front end's next update.
    static void SetScreenSet(int32_t screenSet);
    // The same, with the change handled at once.
    static void SwitchScreenSet(int32_t screenSet);
    static int32_t GetScreenSet() { return mScreenSet; }
    // The set whose change waits for the next update, NO_SCREEN_SET for none.
    static int32_t GetPendingScreenSet() { return mPendingScreenSet; }
    // The front end's frame: a set change left for it runs here.
    static void Update(float seconds);
    static void CloseCurrentScreens() { ++mScreenCloses; }
    static int32_t GetScreenCloseCount() { return mScreenCloses; }

private:
    // The set's start-up work: the sets that lead out of the front end hand over to their game flow.
    static void OnScreenSetChanged();

    bool mSwapButtons;
    static inline int32_t mScreenSet = SCREEN_SET_IN_GAME;
    static inline int32_t mPendingScreenSet = NO_SCREEN_SET;
    static inline int32_t mScreenCloses = 0;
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
