// A scene's proximity tracker: for each player, the nearest pick-up items, trigger locations and props
// that ask for a marker, written by the scene's prop pass each frame and read by the HUD's markers.
#pragma once

#include <cstdint>

#include "library/systemlib/common/math.h"

class cProximityTracker {
public:
    static constexpr int32_t NUM_PLAYERS = 4;
    // The HUD reads at most nine of each list: the tracker keeps the nine nearest.
    static constexpr int32_t LIST_LENGTH = 9;
    // Things farther from the player than this are not near.
    static constexpr float RANGE = 10.0f;
    enum eList : int32_t { ITEMS = 0, LOCATIONS = 1, MARKER_PROPS = 2, NUM_LISTS = 3 };

    // A new frame's lists for the player, around its position.
    void Begin(int32_t player, const COORD3& position);
    // An object near the position it gives; kept when in range and among the nearest of its list. The key
    // is the offerer's: what lets a reader tell that the object still lives when it reads the lists later.
    void Offer(int32_t player, int32_t list, void* object, const COORD3& position, uint64_t key = 0);
    void Clear();

    int32_t GetCount(int32_t player, int32_t list) const;
    // Nearest first; null past the count.
    void* GetEntry(int32_t player, int32_t list, int32_t index) const;
    // The entry's key as offered; 0 past the count.
    uint64_t GetKey(int32_t player, int32_t list, int32_t index) const;

private:
    struct tEntry {
        void* mObject = nullptr;
        float mDistanceSq = 0.0f;
        uint64_t mKey = 0;
    };
    struct tPlayerLists {
        COORD3 mPosition{0.0f, 0.0f, 0.0f};
        tEntry mEntries[NUM_LISTS][LIST_LENGTH];
        int32_t mCounts[NUM_LISTS] = {};
    };
    static bool Valid(int32_t player, int32_t list) {
        return player >= 0 && player < NUM_PLAYERS && list >= 0 && list < NUM_LISTS;
    }
    tPlayerLists mPlayers[NUM_PLAYERS];
};
