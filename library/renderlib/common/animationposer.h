// The animation poser: plays one compressed animation on a model's skeleton into its joints (rotation and
// translation in each joint's parent space), keeping the play time with looping or clamping, and decoding
// through a decompression buffer it holds. The camera poser is its one-joint form for camera animations;
// the value track player plays tracks of plain floats. Model instances, actors, props and cameras own
// posers; posers come from the render library's "cAnimationPoser" pool.
#pragma once

#include <cstdint>

#include "library/renderlib/common/animdecompressionbuffer.h"
#include "library/systemlib/common/math.h"

class cModel;
class cSmallBlockAllocator;
class cAnimDecompressionBuffer;
class cCameraAnimationPoser;

// A joint: the rotation, then the translation (seven floats), identity by default.
struct tPoseJoint : TRANSFORM {
    tPoseJoint() = default;
    tPoseJoint(const QUAT& rotation, const COORD3& translation) : TRANSFORM(translation, rotation) {}
};
static_assert(sizeof(tPoseJoint) == sizeof(TRANSFORM) && sizeof(TRANSFORM) == 28, "a joint is seven floats");

// A joint arena: a block of joints that game code installs around batch creations; posers take their
// joints from it in turn and never give them back (the owner drops the whole block).
template <typename T>
struct tRecordPool {
    T* mRecords = nullptr;
    int32_t mCapacity = 0;
    int32_t mUsed = 0;

    // count records from the pool, or null when they do not all fit (the caller then looks elsewhere).
    T* Take(int32_t count) {
        if (!mRecords || count <= 0 || count > mCapacity - mUsed) return nullptr;
        T* records = mRecords + mUsed;
        mUsed += count;
        return records;
    }
};

// The installed joint arena (null: none); set on the main thread only.
extern tRecordPool<tPoseJoint>* gCurrentJointPool;
// The installed joint allocator (null: none); the render library's start-up installs the texture set
// buffer allocator, so small posers take pooled blocks.
void SetPoserJointAllocator(cSmallBlockAllocator* allocator);
cSmallBlockAllocator* GetPoserJointAllocator();

// The time of something played: what posers and value track players share.
class cAnimationPlayer {
public:
    virtual ~cAnimationPlayer() = default;

    float mTime = 0.0f;          // seconds
    float mPreviousTime = 0.0f;  // before the last advance, or a time set for the previous pose
    uint8_t mLooping = 0;        // non-zero: the time wraps at the end
    uint8_t mUsePreviousTime = 0;

protected:
    const void* mPlayed = nullptr;  // what is played, by the derived class's type

    // The plain choice: another item becomes current with time 0; true always.
    bool SetPlayed(const void* played) {
        if (played != mPlayed) {
            mPlayed = played;
            mTime = 0.0f;
        }
        return true;
    }
};

class cAnimationPoser : public cAnimationPlayer {
public:
    explicit cAnimationPoser(const cModel* model = nullptr);
    ~cAnimationPoser() override;
    cAnimationPoser(const cAnimationPoser&) = delete;
    cAnimationPoser& operator=(const cAnimationPoser&) = delete;

    // ---- Animation and time ----
    // False for the current animation (time kept), for one of another skeleton key, and when the poser
    // has no channel description or no joints; null drops the buffer. Otherwise the animation becomes
    // current with time 0.
    virtual bool SetAnimation(const tAnimation* animation);
    virtual const tAnimation* GetAnimation() const { return static_cast<const tAnimation*>(mPlayed); }
    // Another animation without touching the time (and without the key check).
    virtual void SetAnimationKeepTime(const tAnimation* animation);
    virtual cCameraAnimationPoser* AsCameraPoser() { return nullptr; }

    void AcquireDecompressionBuffer(const tAnimChannelInfo* description);
    void ReleaseDecompressionBuffer();
    cAnimDecompressionBuffer* GetDecompressionBuffer() const { return mDecompressionBuffer; }
    // Times, animation and flags to zero; the held buffer's decoder restarts.
    virtual void Reset();
    // The time moves by the step: wrapped when looping, else held at the duration. A duration of 0 or
    // less keeps a looping time at 0.
    void AdvanceTime(float step);
    void SetNormalizedTime(float f);
    void SetNormalizedPreviousTime(float f);
    // The frame the time stands at, 0 .. frame count - 1.
    float GetFramePosition() const;
    float GetPreviousFramePosition() const;
    float GetSampleTime() const { return mUsePreviousTime ? mPreviousTime : mTime; }

    // ---- Sampling ----
    // Each writes the joints the animation has tracks for; the others keep their values.
    // False when nothing was decoded (no animation, joints, channel description or decoder to be had, or
    // data that does not fit): the joints then keep what they hold.
    bool SampleAnimation(float time, const tAnimation* animation);
    void Update() { SampleAnimation(mTime, GetAnimation()); }
    // The first `joints` joints only, at the time (the decoder goes there all the same); the others keep
    // what they hold.
    void SampleFirstJoints(float time, const tAnimation* animation, int32_t joints);
    void SampleAtStart() { SampleAnimation(0.0f, GetAnimation()); }
    void SampleAtEnd();
    void SampleForPreviousPose() { SampleAnimation(GetSampleTime(), GetAnimation()); }
    // The other poser's playback, and its decoder state, so the next sample goes on from where it stands.
    void CopyPlaybackState(const cAnimationPoser& other);

    // A model's own animation from its archive bytes: read once here and played; false when the bytes do
    // not hold an animation or SetAnimation refuses it. The bytes that play already play on.
    bool PlayModelAnimation(const uint8_t* bytes, uint32_t size);
    const uint8_t* GetModelAnimationBytes() const {
        return GetAnimation() == &mModelAnimation ? mModelAnimation.mData : nullptr;
    }

    // ---- Joints ----
    // count joints (inline for one, else from the arena, the allocator or the heap) reset to rest; the
    // count, 0 when there is no array.
    int32_t AllocateJoints(int32_t count, uint32_t memoryMode);
    // A caller's array (not owned), reset to rest.
    void SetJointArray(tPoseJoint* joints, int32_t count);
    // Joint i = node i's rest pose below the smaller of the node and joint counts, identity after; 0
    // without a model.
    int32_t ResetJointsToRest();
    void Rebind(const cModel* model);
    // Ignored outside the joints.
    void SetJointRotation(int32_t index, const QUAT& rotation);

    const cModel* GetModel() const { return mModel; }
    const tAnimChannelInfo* GetChannelInfo() const { return mChannelInfo; }
    int32_t GetJointCount() const { return mNumJoints; }
    tPoseJoint* GetJoints() { return mJoints; }
    const tPoseJoint* GetJoints() const { return mJoints; }
    bool OwnsJoints() const { return mOwnsJoints != 0; }

protected:
    // The joints and the extra value a decode writes.
    virtual tAnimDecodeTarget GetDecodeTarget();
    void FreeJoints();

    const cModel* mModel = nullptr;
    tPoseJoint* mJoints = nullptr;
    tPoseJoint mInlineJoint;
    const tAnimChannelInfo* mChannelInfo = nullptr;  // into mChannelInfoData, null without one
    cAnimDecompressionBuffer* mDecompressionBuffer = nullptr;
    uint16_t mNumJoints = 0;
    // Where owned joints came from, so that they go back there: 0 not owned (inline, the arena, the
    // caller's), else the heap or the joint allocator.
    enum : uint8_t { JOINTS_FROM_HEAP = 1, JOINTS_FROM_ALLOCATOR = 2 };
    uint8_t mOwnsJoints = 0;

private:
    // The model's description read once at the bind, and the view of its own animation.
    tAnimChannelInfo mChannelInfoData;
    tAnimation mModelAnimation;
};

// The one-joint poser of camera animations, with the extra value camera tracks carry.
class cCameraAnimationPoser : public cAnimationPoser {
public:
    explicit cCameraAnimationPoser(const cModel* model = nullptr);
    cCameraAnimationPoser* AsCameraPoser() override { return this; }
    void Reset() override;

    float mExtraValue = 0.0f;

protected:
    tAnimDecodeTarget GetDecodeTarget() override;

private:
    void ResetCamera();
    tPoseJoint mCameraJoint;
};

// A value track: K keys of N floats over a duration, stored like an animation.
struct tValueTrack {
    static constexpr uint32_t HEADER_BYTES = 24;
    const uint8_t* mData = nullptr;  // null: not a valid track
    float mDuration = 0.0f;
    uint32_t mNumKeys = 0;       // K
    uint32_t mValuesPerKey = 0;  // N

    // False (logged, out cleared) unless the bytes hold the header and all the keys.
    static bool Read(const uint8_t* data, uint32_t size, tValueTrack* out);
    float GetValue(uint32_t key, uint32_t value) const;
};

// Plays value tracks into a set of floats (22 of them).
class cValueTrackPlayer : public cAnimationPlayer {
public:
    static constexpr int32_t NUM_VALUES = 22;
    cValueTrackPlayer();
    ~cValueTrackPlayer() override;
    cValueTrackPlayer(const cValueTrackPlayer&) = delete;
    cValueTrackPlayer& operator=(const cValueTrackPlayer&) = delete;

    // Another track becomes current with time 0; the marker is made on first use. True always.
    bool SetAnimation(const tValueTrack* track);
    const tValueTrack* GetAnimation() const { return static_cast<const tValueTrack*>(mPlayed); }
    void Clear();
    void ZeroValues();
    void SetValue(int32_t index, float value);
    float GetValue(int32_t index) const;
    int32_t GetNumValues() const { return mNumValues; }
    void CopyValues(const cValueTrackPlayer& other);
    // The track at the time into the values: keys f and f + 1 blended, the last key held; nothing for a
    // track without keys or duration, nor before the first SetAnimation.
    void Sample(float time, const tValueTrack* track);
    void Update();

private:
    float* mValues = nullptr;
    int32_t mNumValues = 0;
    uint32_t* mMarker = nullptr;
};

// Posers from the "cAnimationPoser" pool (the heap while the pools do not exist); Release runs the
// destructor, gives the storage back and clears the pointer.
cAnimationPoser* CreateAnimationPoser(const cModel* model);
void ReleaseAnimationPoser(cAnimationPoser*& poser);

// The nodes of a prop's named, code-driven bones, from the "ParametricBonesMap" pool.
struct tParametricBonesMap {
    static constexpr int32_t NUM_BONES = 20;
    int32_t mNodes[NUM_BONES];
};
// A map with every node -1, null when the pool is empty or does not exist.
tParametricBonesMap* CreateParametricBonesMap();
void ReleaseParametricBonesMap(tParametricBonesMap*& map);
