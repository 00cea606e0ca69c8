// An arena minigame as the zombie and player logics read it. The minigames' own rules (minigames and
// casino games) grow this class and answer its operations; until they are built a minigame reads as
// its fields were set, and a new one answers nothing: not running, no points, no corners, no zones.
#pragma once

#include <cstdint>

#include "library/systemlib/common/math.h"

class cMiniGameInterface {
public:
    static constexpr int32_t STATE_RUNNING = 3;
    static constexpr int32_t NUM_PLAYERS = 4;
    // The hamstro ball minigame's points and the hat trick's first two.
    static constexpr int32_t MAX_POINTS = 11;
    static constexpr int32_t NUM_CORNERS = 4;
    static constexpr int32_t NUM_TARGET_VALUES = 60;
    static constexpr int32_t NUM_PIKE_ZONES = 9;
    // The chasing player index that names no player.
    static constexpr int32_t NO_CHASING_PLAYER = 4;

    // A pike zone: its object's flag byte, its float value and its occupied byte.
    struct tPikeZone {
        uint8_t mObjectFlag = 0;
        float mValue = 0.0f;
        uint8_t mOccupied = 0;
    };

    virtual ~cMiniGameInterface() = default;

    virtual int32_t GetKind() const { return mKind; }
    virtual int32_t GetState() const { return mState; }
    virtual bool IsReady() const { return mReady != 0; }
    virtual bool IsBusy() const { return mBusy != 0; }
    virtual bool IsPikeInProgress() const { return mPikeInProgress != 0; }
    virtual bool IsTimerRunning() const { return mTime > 0.0f; }
    virtual int32_t GetChasingPlayerIndex() const { return mChasingPlayer; }
    // The lawnmower's hold value; the mower waits while it is above 0.
    virtual float GetHoldValue() const { return mHoldValue; }

    // The point of an index (hamstro ball, hat trick); false beyond the points it has.
    virtual bool GetPoint(int32_t index, COORD3* out) const {
        if (index < 0 || index >= mNumPoints || index >= MAX_POINTS || out == nullptr) return false;
        *out = mPoints[index];
        return true;
    }
    // The point of a player index (elkhorn); false outside 0..3 or without one.
    virtual bool GetPlayerPoint(int32_t player, COORD3* out) const {
        if (player < 0 || player >= NUM_PLAYERS || !mHasPlayerPoint[player] || out == nullptr) return false;
        *out = mPlayerPoints[player];
        return true;
    }
    // The tank minigame's corner objects; false without the corner.
    virtual bool GetCorner(int32_t corner, COORD3* out) const {
        if (corner < 0 || corner >= NUM_CORNERS || corner >= mNumCorners || out == nullptr) return false;
        *out = mCorners[corner];
        return true;
    }
    int32_t GetNumCorners() const { return mNumCorners; }
    // The first value of target entry i; -1 beyond the table.
    virtual int32_t GetTargetValue(int32_t i) const { return i >= 0 && i < NUM_TARGET_VALUES ? mTargetValues[i] : -1; }

    // ---- The pike minigame's zones ----
    virtual const tPikeZone* GetPikeZone(int32_t zone) const {
        return zone >= 0 && zone < NUM_PIKE_ZONES ? &mPikeZones[zone] : nullptr;
    }
    // Free: its object's flag clear, not occupied, and its value above 1.0.
    virtual bool IsPikeZoneFree(int32_t zone) const {
        const tPikeZone* z = GetPikeZone(zone);
        return z != nullptr && z->mObjectFlag == 0 && z->mOccupied == 0 && z->mValue > 1.0f;
    }
    // Which of the nine zones holds the player, -1 for none.
    virtual int32_t FindPlayerZone(int32_t player) const {
        return player >= 0 && player < NUM_PLAYERS ? mPlayerZones[player] : -1;
    }
    // The slot is not eliminated and its counter is above 1.
    virtual bool IsPlayerActive(int32_t slot) const {
        return slot >= 0 && slot < NUM_PIKE_ZONES && mEliminated[slot] == 0 && mSlotCounters[slot] > 1;
    }
    // The position of the slot's locator object; the origin for a slot outside the zones.
    virtual COORD3 GetPlayerLocatorPosition(int32_t slot) const {
        return slot >= 0 && slot < NUM_PIKE_ZONES ? mLocators[slot] : COORD3{0.0f, 0.0f, 0.0f};
    }
    // The start of a zone's press sequence for a player; the pike's rules run it once built.
    virtual void StartPikeZone(int32_t zone, int32_t player) {
        mLastPikeStartZone = zone;
        mLastPikeStartPlayer = player;
        ++mPikeStarts;
    }

    int32_t mKind = 0;
    int32_t mState = 0;
    uint8_t mReady = 0;
    uint8_t mBusy = 0;
    uint8_t mPikeInProgress = 0;
    float mTime = 0.0f;
    int32_t mChasingPlayer = NO_CHASING_PLAYER;
    float mHoldValue = 0.0f;
    int32_t mNumPoints = 0;
    COORD3 mPoints[MAX_POINTS] = {};
    bool mHasPlayerPoint[NUM_PLAYERS] = {};
    COORD3 mPlayerPoints[NUM_PLAYERS] = {};
    int32_t mNumCorners = 0;
    COORD3 mCorners[NUM_CORNERS] = {};
    int32_t mTargetValues[NUM_TARGET_VALUES] = {-1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1,
                                                -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1,
                                                -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1,
                                                -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1};
    tPikeZone mPikeZones[NUM_PIKE_ZONES] = {};
    int32_t mPlayerZones[NUM_PLAYERS] = {-1, -1, -1, -1};
    uint8_t mEliminated[NUM_PIKE_ZONES] = {};
    int32_t mSlotCounters[NUM_PIKE_ZONES] = {};
    COORD3 mLocators[NUM_PIKE_ZONES] = {};
    int32_t mLastPikeStartZone = -1;
    int32_t mLastPikeStartPlayer = -1;
    int32_t mPikeStarts = 0;
};
