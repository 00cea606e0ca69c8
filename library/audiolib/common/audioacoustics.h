// The acoustic world as the engine keeps it, and its two preset sets. The world is an engine module on
// the audio thread: it holds the listener (its update flag raised by a listener message and cleared at
// the end of every pass), the level's bounds, the rooms and zones as boxes, the room lookup by point and
// the suspend switch. The reverb environment set and the acoustic material set file their messages into
// the preset tables the level's world objects fill. What sound behaviour does with rooms beyond that
// (adjacency, the pair table, reverb blending, keywords) is its own.
#pragma once

#include <cstdint>

#include "library/audiolib/common/audioplayparams.h"
#include "library/audiolib/common/audiothread.h"
#include "library/systemlib/common/math.h"

// One room, occluder or zone.
struct tSurroundEnvironment {
    static constexpr int32_t MAX_ADJACENT = 16;
    static constexpr uint32_t NONE = 0xFFFFFFFFu;

    virtual ~tSurroundEnvironment() = default;
    // Back to the defaults below: a zero box, no names, active.
    void Reset();

    cBox mBox;
    float mLevelMin = 0.0f;
    float mLevelMax = 1.0f;
    float mDirectionalBias = 0.0f;
    float mTransmitRatio = 1.0f;
    float mDeactiveTransmitRatio = 0.0f;
    float mLPFRatio = 0.0f;
    float mDeactiveLPFRatio = 1.0f;
    uint32_t mAcousticsHash = NONE;
    uint32_t mNameHash = NONE;
    uint32_t mMaterials = 0;
    int32_t mAdjacent[MAX_ADJACENT] = {};
    int32_t mAdjacentCount = 0;
    uint32_t mKeyword = NONE;
    bool mActive = true;
};

class cSurroundEnvironmentManager : public cAudioEngineModule {
public:
    static constexpr int32_t MAX_CURRENT = 4;
    // "VolumeType" bits of an added environment.
    static constexpr int32_t VOLUME_ROOM = 1;
    static constexpr int32_t VOLUME_OCCLUDER = 2;
    static constexpr int32_t VOLUME_ROOM_INACTIVE = 8;
    static constexpr int32_t VOLUME_ZONE = 32;

    // Rooms up to the capacity, occluders and zones a quarter of it each; suspended until told to run.
    explicit cSurroundEnvironmentManager(int32_t roomCapacity);
    ~cSurroundEnvironmentManager() override;
    cSurroundEnvironmentManager(const cSurroundEnvironmentManager&) = delete;
    cSurroundEnvironmentManager& operator=(const cSurroundEnvironmentManager&) = delete;

    // 784 bounds, 785 add, 787 clear, 790 state and 805 listener; the other acoustic kinds are sound
    // behaviour's and are taken without effect.
    void HandleMessage(cAudioMessage& message) override;

    // Up to max indices of rooms whose boxes hold the point, in list order; inactive rooms skipped when
    // asked. 0 while suspended or for a max below 1.
    int32_t FindRoomsAt(const COORD3& point, int32_t* indices, int32_t max, bool activeOnly) const;

    // A room's record by index; none outside the room array.
    const tSurroundEnvironment* GetRoomRecord(int32_t index) const {
        return index >= 0 && index < mRooms.mCount ? &mRooms.mRecords[index] : nullptr;
    }
    // The record of the first room the listener is in, or the default record outside every room.
    const tSurroundEnvironment& GetCurrentRecord() const;

    cAudioListener& GetListener() { return mListener; }
    const COORD3& GetLevelMin() const { return mLevelMin; }
    const COORD3& GetLevelMax() const { return mLevelMax; }
    int32_t GetState() const { return mState; }
    int32_t GetRoomCount() const { return mRooms.mCount; }
    int32_t GetCurrentZone() const { return mCurZone; }
    // The rooms the listener was found in on the last listener message, -1 in empty slots.
    int32_t GetCurrentRoom(int32_t slot) const { return slot >= 0 && slot < MAX_CURRENT ? mCurrent[slot] : -1; }

private:
    struct tList {
        tSurroundEnvironment* mRecords = nullptr;
        int32_t mCapacity = 0;
        int32_t mCount = 0;
        bool Holds(uint32_t nameHash) const;
    };
    void Add(const cAudioMessage& message);
    void Clear();
    void UpdateListener(const cAudioMessage& message);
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
    int32_t mCurrent[MAX_CURRENT] = {-1, -1, -1, -1};
    int32_t mState = 1;
    tSurroundEnvironment mDefaultRecord;
};

// What the positional calculation says of an emitter's path to the listener.
struct tAudioOcclusionState {
    bool mDiffracted = false;
    float mSpread = 1.0f;
    int32_t mZone = -1;
};
// The emitter's positional levels, Doppler and occlusion into the block. The calculation of levels over
// the acoustic world is not part of this least form: it answers ERROR_NOT_IMPLEMENTED and leaves the
// block as it is.
int32_t CalculatePositional(const cAudioEmitter& emitter, cAudioPlayParams& params, tAudioOcclusionState& state);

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
