// The zone manager's list of recent streaming messages: what ran out or went wrong while the world
// streamed, kept for the on-screen display until the level unloads.
#pragma once

#include <cstdint>

class cZoneManager {
public:
    static constexpr int32_t MAX_LOAD_LOG_NAMES = 4;
    static constexpr int32_t LOAD_LOG_NAME_SIZE = 128;

    // Keeps the first four messages (each up to its 127th character) and drops the rest until the list
    // is emptied; nothing is kept while gFinal silences logging.
    static void PushLoadLogName(const char* text);
    static void ClearLoadLogNames();
    static int32_t GetLoadLogNameCount() { return sLoadLogNameCount; }
    static const char* GetLoadLogName(int32_t index);

    // The level's zone manager. Until zones stream it decides nothing: an update reports work for the
    // scripted number of calls, then applies the zone mask it is given.
    bool UpdateZones(int32_t forcedZone, uint32_t zoneMask, uint32_t* appliedMask);
    void ApplyZones() { ++mApplies; }
    void PrepareLoad() { ++mPrepares; }
    void ReleaseZones() { ++mReleases; }
    void Update(float) { ++mFrameUpdates; }
    void Render(int32_t) { ++mRenders; }
    void GetLevelBounds(float (&bounds)[6]) const;
    void SetPendingZoneName(const char* name, int32_t value);
    const char* GetPendingZoneName() const { return mPendingZoneName; }
    int32_t GetPendingZoneValue() const { return mPendingZoneValue; }

    int32_t mWorkUpdates = 0;
    float mLevelBounds[6] = {-256.0f, -64.0f, -256.0f, 256.0f, 64.0f, 256.0f};
    int32_t mZoneUpdates = 0;
    int32_t mApplies = 0;
    int32_t mPrepares = 0;
    int32_t mReleases = 0;
    int32_t mFrameUpdates = 0;
    int32_t mRenders = 0;

private:
    char mPendingZoneName[64] = {};
    int32_t mPendingZoneValue = -1;
    static inline char sLoadLogNames[MAX_LOAD_LOG_NAMES][LOAD_LOG_NAME_SIZE] = {};
    static inline int32_t sLoadLogNameCount = 0;
};
