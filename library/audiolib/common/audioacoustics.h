// The acoustic world as the engine keeps it, and its two preset sets. The world is an engine module on
// the audio thread: it holds the listener (its update flag raised by a listener message and cleared at
// the end of every pass), the level's bounds, the rooms, occluders and zones as boxes, the emitter
// volumes, the room lookup by point and the suspend switch; it chooses the reverb of the listener's
// place (blending the presets of several rooms) and muffles emitters behind walls. The reverb
// environment set and the acoustic material set file their messages into the preset tables the
// level's world objects fill. What sound behaviour does with rooms beyond that (the grid, adjacency,
// the pair table and its routes, keywords, the reverb's transition) is its own.
#pragma once

#include <cstdint>

#include "library/audiolib/common/audioplayparams.h"
#include "library/audiolib/common/audiopresets.h"
#include "library/audiolib/common/audiothread.h"
#include "library/systemlib/common/math.h"

// One room, occluder or zone.
struct tSurroundEnvironment {
    static constexpr int32_t MAX_ADJACENT = 16;
    static constexpr uint32_t NONE = 0xFFFFFFFFu;

    // No names, the defaults below and a box that holds every point until it is set.
    tSurroundEnvironment() { Reset(); }
    // The names hashed (HashString, seed 33); a missing name gives no hash.
    tSurroundEnvironment(const char* environment, const char* acoustics);
    tSurroundEnvironment(const tSurroundEnvironment&) = default;
    tSurroundEnvironment& operator=(const tSurroundEnvironment&) = default;
    virtual ~tSurroundEnvironment() = default;
    // Back to the empty state: no names, the defaults below, the active pairs (1, 0) and (0, 1), the
    // box unbounded.
    void Reset();

    cBox mBox;
    // The reverb send limits and the directional bias of a sound in the room.
    float mLevelMin = 0.0f;
    float mLevelMax = 1.0f;
    float mDirectionalBias = 0.0f;
    // Two pairs: the first of each while the room is active, the second while it is not.
    float mTransmitRatio = 1.0f;
    float mDeactiveTransmitRatio = 0.0f;
    float mLPFRatio = 0.0f;
    float mDeactiveLPFRatio = 1.0f;
    uint32_t mAcousticsHash = NONE;
    uint32_t mNameHash = NONE;
    uint32_t mMaterials = 0;  // six 5-bit material indices, face f in bits 5f..5f+4
    int32_t mAdjacent[MAX_ADJACENT] = {};
    int32_t mAdjacentCount = 0;
    uint32_t mKeyword = NONE;
    bool mActive = true;
};

// A named box a sound emitter can be bound to. Two are the same when the names and every component of
// the boxes are equal.
struct tEmitterVolume {
    cBox mBox;
    uint32_t mNameHash = tSurroundEnvironment::NONE;
    bool operator==(const tEmitterVolume& other) const;
};

// One entry of the table of room pairs (i < j), three packed words: the cost (26 bits), the hop at
// either room (12 bits each, all set for none), the wave, the transmission and low-pass percentages
// (7 bits each) and the stale mark.
struct tEnvironmentPair {
    static constexpr uint32_t NO_COST = 0x3FFFFFFu;
    static constexpr uint32_t NO_HOP = 0xFFFu;
    // A fresh entry: no cost, no hops, wave, percentages and stale mark 0. Every bit of the words is
    // written, so an entry made in old memory never starts stale.
    tEnvironmentPair() : mWords{NO_COST, NO_HOP | (NO_HOP << 16), 0} {}

    uint32_t GetCost() const { return mWords[0] & NO_COST; }
    uint32_t GetHopAtFirst() const { return mWords[1] & NO_HOP; }
    uint32_t GetHopAtSecond() const { return (mWords[1] >> 16) & NO_HOP; }
    uint32_t GetWave() const { return mWords[2] & 0xFFu; }
    uint32_t GetTransmission() const { return (mWords[2] >> 8) & 0x7Fu; }
    uint32_t GetLowPass() const { return (mWords[2] >> 16) & 0x7Fu; }
    bool IsStale() const { return (mWords[2] & 0x800000u) != 0; }

    uint32_t mWords[3];
};

// Where two overlapping rooms meet: a point in both, the other room, the next point of the lower
// room's list.
struct tPortalPoint {
    COORD3 mPosition{0.0f, 0.0f, 0.0f};
    int32_t mOtherRoom = -1;
    tPortalPoint* mNext = nullptr;
};

// What the occlusion pass says of an emitter's path to the listener: when diffracted, the sound seems
// to come from mPosition, spread by mSpread, starting in room mZone.
struct tHWOcclusionState {
    COORD3 mPosition{0.0f, 0.0f, 0.0f};
    float mSpread = 1.0f;
    int32_t mZone = -1;
    bool mDiffracted = false;
};

class cSurroundEnvironmentManager : public cAudioEngineModule {
public:
    static constexpr int32_t MAX_CURRENT = 4;
    static constexpr int32_t MAX_SURFACES = 4;
    static constexpr int32_t VOLUME_GROWTH = 16;
    // "VolumeType" bits of an added environment.
    static constexpr int32_t VOLUME_ROOM = 1;
    static constexpr int32_t VOLUME_OCCLUDER = 2;
    static constexpr int32_t VOLUME_EMITTER = 4;
    static constexpr int32_t VOLUME_ROOM_INACTIVE = 8;
    static constexpr int32_t VOLUME_ZONE = 32;

    // Rooms up to the capacity, occluders and zones a quarter of it each, emitter volumes half of it
    // (growing by 16); suspended until told to run.
    explicit cSurroundEnvironmentManager(int32_t roomCapacity);
    ~cSurroundEnvironmentManager() override;
    cSurroundEnvironmentManager(const cSurroundEnvironmentManager&) = delete;
    cSurroundEnvironmentManager& operator=(const cSurroundEnvironmentManager&) = delete;

    // 784 bounds, 785 add, 787 clear, 789 apply the acoustics again, 790 state, 791 remove and 805
    // listener; the other acoustic kinds are sound behaviour's and are taken without effect.
    void HandleMessage(cAudioMessage& message) override;
    // While running: hands the current reverb settings to the main reverb once after they change.
    void Update(int64_t startTicks) override;

    // Up to max indices of rooms whose boxes hold the point, in list order; inactive rooms skipped when
    // asked. 0 while suspended or for a max below 1.
    int32_t FindRoomsAt(const COORD3& point, int32_t* indices, int32_t max, bool activeOnly) const;

    // A room's record by index; none outside the room array.
    const tSurroundEnvironment* GetRoomRecord(int32_t index) const {
        return index >= 0 && index < mRooms.mCount ? &mRooms.mRecords[index] : nullptr;
    }
    const tSurroundEnvironment* GetZoneRecord(int32_t index) const {
        return index >= 0 && index < mZones.mCount ? &mZones.mRecords[index] : nullptr;
    }
    // The record of the first room the listener is in, or the default record outside every room.
    const tSurroundEnvironment& GetCurrentRecord() const;
    const tSurroundEnvironment& GetDefaultRecord() const { return mDefaultRecord; }
    const tSurroundEnvironment& GetBlendRecord() const { return mBlendRecord; }

    // ---- Emitter volumes ----
    // The first volume of that name, or none.
    const tEmitterVolume* FindEmitterVolume(uint32_t nameHash) const;
    // Removes the first volume equal to the one given: the last takes its place.
    void RemoveVolumeEntry(const tEmitterVolume& volume);
    int32_t GetEmitterVolumeCount() const { return mVolumeCount; }

    // ---- The reverb of the listener's place ----
    // Chooses the reverb settings: the acoustic zone the listener is in; else the default record
    // without a current room, the room's own with one, a blend of several; the preset its acoustics
    // name, else "DefaultAcoustics". The settings become the current ones, to be handed over.
    void ApplyEnvironmentAcoustics();
    // Blends the rooms' presets into the reverb set's "BlendAcoustics0", weighted by the point's
    // depth in each room, and out's reverb send values likewise; out names the blend target. Without
    // the target nothing but out's name changes.
    void BlendRooms(const COORD3& point, const int32_t* rooms, int32_t count, tSurroundEnvironment& out) const;
    const tI3DL2Reverb& GetReverbSettings() const { return mReverbSettings; }
    // The name hash of the preset the current settings came from.
    uint32_t GetReverbPresetHash() const { return mReverbPresetHash; }
    // 0 while the current settings wait to be handed to the main reverb.
    uint32_t GetReverbApplied() const { return mReverbApplied; }

    // ---- Paths to the listener ----
    // The walls on the segment a-b: up to max material indices and the thickness between the first
    // two; the number found. (Neutral until sound behaviour: a clear path.)
    virtual int32_t TraceSegment(const COORD3& a, const COORD3& b, int32_t* materials, int32_t max,
                                 float* thickness) const;
    // The occluder faces the segment meets: up to max material indices; the number found. (Neutral
    // until sound behaviour: none.)
    virtual int32_t CollectOccluderMaterials(const COORD3& a, const COORD3& b, int32_t* materials,
                                             int32_t max) const;
    // A way round the walls from the emitter to the listener within the distance: its rooms, length
    // and the point the sound seems to come from. (Neutral until sound behaviour: none found.)
    virtual bool BuildRoute(const COORD3& emitter, const COORD3& listener, int32_t* emitterRoom,
                            int32_t* listenerRoom, float* length, COORD3* point, float maxDistance);
    // The pair entry of two rooms in either order. (Neutral until sound behaviour: no table.)
    virtual const tEnvironmentPair* GetPair(int32_t a, int32_t b) const;
    // Muffles an emitter by what stands between it and the listener: the gain is multiplied by what
    // passes, the low-pass gains what the surfaces take; a way round the walls may replace the direct
    // path, moving the sound to where it comes round.
    void EvaluateOcclusion(const cAudioEmitter& emitter, tHWOcclusionState& state, float& gain, float& lowPass);

    cAudioListener& GetListener() { return mListener; }
    const COORD3& GetLevelMin() const { return mLevelMin; }
    const COORD3& GetLevelMax() const { return mLevelMax; }
    int32_t GetState() const { return mState; }
    int32_t GetRoomCount() const { return mRooms.mCount; }
    int32_t GetZoneCount() const { return mZones.mCount; }
    int32_t GetCurrentZone() const { return mCurZone; }
    int32_t GetCurrentCount() const { return mCurrentCount; }
    // The rooms the listener was found in on the last listener message, -1 in empty slots.
    int32_t GetCurrentRoom(int32_t slot) const { return slot >= 0 && slot < MAX_CURRENT ? mCurrent[slot] : -1; }

private:
    struct tList {
        tSurroundEnvironment* mRecords = nullptr;
        int32_t mCapacity = 0;
        int32_t mCount = 0;
        int32_t IndexOf(uint32_t nameHash) const;
        bool Holds(uint32_t nameHash) const { return IndexOf(nameHash) >= 0; }
        // The record of that name out: the last takes its place and the freed one is reset.
        bool Remove(uint32_t nameHash);
    };
    void Add(const cAudioMessage& message);
    void AddEmitterVolume(const tEmitterVolume& volume);
    void Remove(const cAudioMessage& message);
    void Clear();
    void UpdateListener(const cAudioMessage& message);
    // Finds the rooms and the zone at the listener; applies the acoustics when they changed (or
    // always when forced).
    void EvaluateListener(bool force);
    // The preset of the record's acoustics, else of the default record's; false when neither exists.
    bool FindPreset(const tSurroundEnvironment& record, tReverbPreset& preset) const;
    static void MakeList(tList& list, int32_t capacity);
    static void ReadEnvironment(const cAudioMessage& message, tSurroundEnvironment& record);

    cAudioListener mListener;
    COORD3 mLevelMin{0.0f, 0.0f, 0.0f};
    COORD3 mLevelMax{0.0f, 0.0f, 0.0f};
    tList mRooms;
    tList mOccluders;
    tList mZones;
    int32_t mPrevZone = -1;
    int32_t mCurZone = -1;
    int32_t mCurrentCount = 0;
    int32_t mCurrent[MAX_CURRENT] = {-1, -1, -1, -1};
    int32_t mLast[MAX_CURRENT] = {-1, -1, -1, -1};
    int32_t mState = 1;
    tSurroundEnvironment mDefaultRecord{"DefaultEnvironment", "DefaultAcoustics"};
    tSurroundEnvironment mBlendRecord;
    tEmitterVolume* mVolumes = nullptr;
    int32_t mVolumeCapacity = 0;
    int32_t mVolumeCount = 0;
    tI3DL2Reverb mReverbSettings;
    uint32_t mReverbPresetHash = tSurroundEnvironment::NONE;
    uint32_t mReverbApplied = 1;  // the main reverb starts with the default settings
};

// The emitter's positional levels, Doppler, filters and occlusion into the block, over the engine's
// acoustic world (a test's, when one is put in); ERROR_NOT_IMPLEMENTED, changing nothing, without one.
int32_t CalculatePositional(const cAudioEmitter& emitter, cAudioPlayParams& params, tHWOcclusionState& state);

// The reverb environment set: kinds 768 to 772 into the reverb presets by name hash (770 empties them,
// 771 makes one current, 772 renames one).
// The set's sizes (the configuration's 20 and 1) belong to sound behaviour's reverb blending; the
// preset table has its own bound.
class cAudioReverbSet : public cAudioMessageHandler {
public:
    void HandleMessage(cAudioMessage& message) override;
    uint32_t GetCurrent() const { return mCurrent; }

private:
    uint32_t mCurrent = 0;
};

// The acoustic material set: kinds 816 and 817 into the material presets by name, 818 empties them.
class cAudioMaterialSet : public cAudioMessageHandler {
public:
    void HandleMessage(cAudioMessage& message) override;
};
