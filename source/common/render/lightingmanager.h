// The scene's lighting manager: which lighting table lights the level (the light context volume the camera
// stands in), at which hour of the game clock, the cross-fade between tables, the cinematics' own
// lighting, and the colour cubes that go with each hour. It writes the current settings every frame.
#pragma once

#include <cstdint>

#include "library/systemlib/common/math.h"
#include "library/systemlib/common/stringname.h"
#include "source/common/render/colourcubes.h"
#include "source/common/render/lightingsettings.h"

class cPolygon;
class cScene;

struct tLightContextEntry {
    // The volume's shape (none: never a candidate).
    const cPolygon* mVolume = nullptr;
    uint8_t mIsDefault = 0;
    int32_t mTable = 0;
    cStringName mName;
};

// The cinematic lighting event's override of the key light and the shadows (subsystem of cameras and
// cinematics sets it).
struct tCinematicLightOverride {
    bool mOn = false;
    COORD4 mKeyLightColour;
    COORD3 mKeyLightDirection;
    COORD4 mKeyLightMinSpecularColour;
    COORD4 mCascadedShadowDistances;
    float mCSMMaxYHeight = 0.0f;
    COORD4 mShadowDepthBiases;
    COORD4 mCSMAttenuationParameters;
};
extern tCinematicLightOverride gCinematicLightOverride;
// The volume switch: while 0 gameplay lighting stands still (the cinematic manager clears and restores it).
extern uint8_t gLightContextVolumesOn;
// The debug display of the candidate volumes' table files.
extern bool gShowLightContextNames;

class cLightingManager {
public:
    static constexpr int32_t MAX_TABLE_FILES = 25;
    static constexpr int32_t MAX_CANDIDATES = 25;
    static constexpr float QUERY_INTERVAL = 0.1f;
    static constexpr float CONTAINMENT_TOLERANCE = 1e-20f;
    static constexpr int32_t MAX_SHADOW_CASCADES = 4;
    enum : int32_t { MODE_CINEMATIC = 0, MODE_GAMEPLAY = 1 };
    enum : int32_t { TRANSITION_NOT_STARTED = 0, TRANSITION_STEADY = 1, TRANSITION_FADING = 2 };

    explicit cLightingManager(cScene* scene);
    ~cLightingManager();
    cLightingManager(const cLightingManager&) = delete;
    cLightingManager& operator=(const cLightingManager&) = delete;

    // Entries and tables for the level just loaded, then the first update.
    void LoadLevel();
    void UnloadLevel();
    // Only a call whose mode is the manager's has an effect.
    void Update(int32_t mode, float hour, const COORD3& position);
    // The first table keyed by the hash of its path; table 0 (and false) when none is.
    bool SelectTable(uint32_t key);
    int32_t GetMaxShadowCascades() const;
    void ResetColourCubes() { mColourCubes.Reset(); }
    // The hour blend of a table (its override table while overrides are on).
    void GetHourBlend(int32_t table, int32_t hour, float fraction, cLightingSettings& out) const;
    void OnCubeLoaded(uint32_t id, const void* data, uint32_t size) { mColourCubes.OnCubeLoaded(id, data, size); }

    // The fade's length in frames, at least 1: 3 seconds at 30 frames a second.
    static inline float sFadeSeconds = 3.0f;
    static int32_t GetFadeFrames();

    int32_t GetTableCount() const { return mTableCount; }
    const cLightingTable& GetTable(int32_t n) const { return mTables[n]; }
    int32_t GetEntryCount() const { return mEntryCount; }
    const tLightContextEntry& GetEntry(int32_t n) const { return mEntries[n]; }
    int32_t GetCurrentTable() const { return mCurrentTable; }
    int32_t GetTargetTable() const { return mTargetTable; }
    int32_t GetTransitionState() const { return mTransitionState; }
    int32_t GetTransitionFrame() const { return mTransitionFrame; }
    float GetQueryTimer() const { return mQueryTimer; }
    float GetHour() const { return mHour; }
    int32_t GetSelectedTable() const { return mSelectedTable; }
    bool HasVolumes() const { return mHasVolumes != 0; }
    tColourCubeState& GetColourCubes() { return mColourCubes; }

    // The cinematic manager writes the mode when a cinematic takes the lighting over; a cinematic trigger
    // switches the override tables.
    int32_t mMode = MODE_GAMEPLAY;
    uint8_t mUseOverrides = 0;

private:
    void ClearLevel();
    // The entries and the table numbering of the level's volumes; the count of distinct files.
    int32_t MakeEntries(int32_t volumes, uint32_t* fileKeys, const char** files);
    void ColourCubeStep(float hour, int32_t entry, int32_t target, float weight);
    const cLightingTable* EntryTable(int32_t entry) const;

    tColourCubeState mColourCubes;
    cLightingTable* mTables = nullptr;
    int32_t mTableCount = 0;
    tLightContextEntry* mEntries = nullptr;
    int32_t mEntryCount = 0;
    float mHour = 0.0f;
    int32_t mSelectedTable = 0;
    cScene* mScene;
    int32_t mTransitionState = TRANSITION_NOT_STARTED;
    int32_t mCurrentTable = 0;
    int32_t mCurrentEntry = 0;
    int32_t mTargetTable = 0;
    int32_t mTargetEntry = -1;
    int32_t mTransitionFrame = 0;
    uint8_t mHasVolumes = 0;
    float mQueryTimer = 0.0f;
    int32_t mLoggedHour = -1;
};

// The cinematic light override on the current settings; nothing while it is off.
void ApplyLightingSettings();
