/*
 * Poses a model's joints from compressed animation, and plays tracks of plain floats by the same
 * notion of time. A poser reads its model's channel description at the bind and needs joints
 * before SetAnimation will take an animation; after that, AdvanceTime moves the time and a sample
 * call decodes at it through the held decompression buffer. The camera poser points the same path
 * at one member joint and adds an extra output value. The value track player shares only the time
 * fields and blends its keys itself. The joint arena and joint allocator are globals consulted
 * when joints are allocated, and the create and release functions at the end work on the render
 * pools.
 */
#include "library/renderlib/common/animationposer.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>

#include "library/renderlib/common/factorypools.h"
#include "library/renderlib/common/model.h"
#include "library/systemlib/common/debug.h"
#include "library/systemlib/common/memory.h"

tRecordPool<tPoseJoint>* gCurrentJointPool = nullptr;

namespace {

// Read when joints are allocated and again when they are freed, so the allocator a block came from
// has to be still installed when FreeJoints runs.
cSmallBlockAllocator* gJointAllocator = nullptr;

constexpr uint32_t JOINT_BYTES = sizeof(tPoseJoint);

float Clamp01(float f) {
    if (!(f > 0.0f)) return 0.0f;  // also a value that is no number
    return f < 1.0f ? f : 1.0f;
}

}  // namespace

void SetPoserJointAllocator(cSmallBlockAllocator* allocator) { gJointAllocator = allocator; }
cSmallBlockAllocator* GetPoserJointAllocator() { return gJointAllocator; }

// ---- The poser ----

cAnimationPoser::cAnimationPoser(const cModel* model) {
    mModel = model;
    // mChannelInfo stays null when the model has no description; SetAnimation and the sample calls
    // test for that and do nothing.
    if (GetModelAnimChannelInfo(model, &mChannelInfoData)) mChannelInfo = &mChannelInfoData;
}

cAnimationPoser::~cAnimationPoser() {
    FreeJoints();
    ReleaseDecompressionBuffer();
}

void cAnimationPoser::FreeJoints() {
    if (mOwnsJoints && mJoints != nullptr) {
        // The heap block was made as an array of uint8_t, so it has to be deleted as one and not
        // as joints.
        if (mOwnsJoints == JOINTS_FROM_HEAP)
            delete[] reinterpret_cast<uint8_t*>(mJoints);
        else if (gJointAllocator == nullptr || !gJointAllocator->Free(mJoints))
            dbPrintf("Animation poser: its pooled joints outlived their allocator\n");  // never freed to the heap
    }
    // Cleared for borrowed joints too. AllocateJoints relies on the null pointer to see whether
    // the arena gave it anything, and a second call here finds nothing to free.
    mJoints = nullptr;
    mNumJoints = 0;
    mOwnsJoints = 0;
}

bool cAnimationPoser::SetAnimation(const tAnimation* animation) {
    if (animation == GetAnimation()) return false;
    if (animation != nullptr) {
        // Without a description or joints nothing could be decoded: refused rather than played blind.
        if (mChannelInfo == nullptr || mJoints == nullptr || mNumJoints == 0) return false;
        if (animation->mSkeletonKey != mChannelInfo->mSkeletonKey) return false;
        // No buffer to be had is no refusal: the animation still becomes current, and
        // SampleAnimation tries to acquire again. A buffer kept from an earlier animation of the
        // same skeleton has its decoder restarted for the new one.
        AcquireDecompressionBuffer(mChannelInfo);
        if (mDecompressionBuffer != nullptr) mDecompressionBuffer->ResetDecoder();
    } else {
        ReleaseDecompressionBuffer();
    }
    mPlayed = animation;
    mTime = 0.0f;
    return true;
}

// The kept time may lie past the end of the new animation. The frame position clamps it, and the
// next forward AdvanceTime wraps it or holds it at the new duration.
void cAnimationPoser::SetAnimationKeepTime(const tAnimation* animation) {
    if (animation == GetAnimation()) return;
    mPlayed = animation;
    AcquireDecompressionBuffer(mChannelInfo);
    if (mDecompressionBuffer != nullptr) mDecompressionBuffer->ResetDecoder();
}

// Keeps the rule that a held buffer matches the description's skeleton key: a mismatch is released
// before another is acquired, and a null description leaves the poser without one. With a matching
// buffer held it changes nothing, so it can be called before each sample.
void cAnimationPoser::AcquireDecompressionBuffer(const tAnimChannelInfo* description) {
    if (mDecompressionBuffer != nullptr &&
        (description == nullptr || mDecompressionBuffer->GetSkeletonKey() != description->mSkeletonKey))
        ReleaseDecompressionBuffer();
    if (mDecompressionBuffer == nullptr && description != nullptr)
        mDecompressionBuffer = GetAnimDecompressionBufferManager().Acquire(*description);
}

void cAnimationPoser::ReleaseDecompressionBuffer() {
    if (mDecompressionBuffer == nullptr) return;
    GetAnimDecompressionBufferManager().Release(mDecompressionBuffer);
    mDecompressionBuffer = nullptr;
}

// The joints keep their values and the buffer stays held, so the next SetAnimation for this
// skeleton has nothing to acquire.
void cAnimationPoser::Reset() {
    mTime = 0.0f;
    mPreviousTime = 0.0f;
    mPlayed = nullptr;
    mLooping = 0;
    mUsePreviousTime = 0;
    if (mDecompressionBuffer != nullptr) mDecompressionBuffer->ResetDecoder();
}

// With a duration of 2.0, a time of 1.8 and a step of 0.5 give 2.3: looping wraps that to 0.3,
// otherwise it is held at 2.0. After the wrap mPreviousTime (1.8) is greater than mTime. A time
// exactly at the duration is not wrapped.
void cAnimationPoser::AdvanceTime(float step) {
    const tAnimation* animation = GetAnimation();
    if (animation == nullptr) return;
    mPreviousTime = mTime;
    mTime += step;
    const float duration = animation->mDuration;
    if (mTime > duration) {
        if (!mLooping)
            mTime = duration;
        else
            mTime = duration > 0.0f ? std::fmod(mTime, duration) : 0.0f;  // no remainder by nothing
    }
}

void cAnimationPoser::SetNormalizedTime(float f) {
    const tAnimation* animation = GetAnimation();
    mTime = animation != nullptr ? Clamp01(f) * animation->mDuration : 0.0f;
}

// Without an animation this leaves everything as it is, where SetNormalizedTime sets the time to
// 0. The flag makes GetSampleTime return mPreviousTime; a later AdvanceTime overwrites that time
// but leaves the flag set.
void cAnimationPoser::SetNormalizedPreviousTime(float f) {
    const tAnimation* animation = GetAnimation();
    if (animation == nullptr) return;
    mPreviousTime = Clamp01(f) * animation->mDuration;
    mUsePreviousTime = 1;
}

namespace {

// Frame 0 stands at time 0 and the last frame at the duration, hence frames - 1: 31 frames over
// 1.0 at time 0.5 give 15.0. The test for no frames keeps the unsigned subtraction from wrapping.
float FramePosition(const tAnimation* animation, float time) {
    if (animation == nullptr) return 0.0f;
    const float r = animation->mDuration > 0.0f ? Clamp01(time / animation->mDuration) : 0.0f;
    const uint32_t frames = animation->mNumFrames;
    return frames > 0 ? r * static_cast<float>(frames - 1) : 0.0f;
}

}  // namespace

float cAnimationPoser::GetFramePosition() const { return FramePosition(GetAnimation(), mTime); }

float cAnimationPoser::GetPreviousFramePosition() const { return FramePosition(GetAnimation(), GetSampleTime()); }

tAnimDecodeTarget cAnimationPoser::GetDecodeTarget() { return tAnimDecodeTarget{mJoints, mNumJoints, nullptr}; }

// Samples whatever animation is passed, without making it current or moving mTime. The virtual
// GetDecodeTarget lets the camera poser receive its extra value through the same path.
bool cAnimationPoser::SampleAnimation(float time, const tAnimation* animation) {
    if (animation == nullptr || mChannelInfo == nullptr || mJoints == nullptr || mNumJoints == 0) return false;
    AcquireDecompressionBuffer(mChannelInfo);
    if (mDecompressionBuffer == nullptr) return false;  // none to be had: the joints keep their values
    return mDecompressionBuffer->Decode(*mChannelInfo, *animation, GetDecodeTarget(), time);
}

void cAnimationPoser::SampleFirstJoints(float time, const tAnimation* animation, int32_t joints) {
    if (animation == nullptr || mChannelInfo == nullptr || mJoints == nullptr || mNumJoints == 0) return;
    AcquireDecompressionBuffer(mChannelInfo);
    if (mDecompressionBuffer == nullptr) return;
    tAnimDecodeTarget target = GetDecodeTarget();
    // A count of 0 or less is raised to 1, so at least one joint is asked for.
    target.mEvaluatedJoints = joints > 0 ? joints : 1;
    mDecompressionBuffer->Decode(*mChannelInfo, *animation, target, time);
}

void cAnimationPoser::SampleAtEnd() {
    const tAnimation* animation = GetAnimation();
    if (animation != nullptr) SampleAnimation(animation->mDuration, animation);
}

void cAnimationPoser::CopyPlaybackState(const cAnimationPoser& other) {
    mTime = other.mTime;
    mPreviousTime = other.mPreviousTime;
    mPlayed = other.mPlayed;
    // The other's view of its model's own animation lives in the other: this poser plays its own copy.
    if (other.mPlayed == &other.mModelAnimation) {
        mModelAnimation = other.mModelAnimation;
        mPlayed = &mModelAnimation;
    }
    mLooping = other.mLooping;
    mUsePreviousTime = other.mUsePreviousTime;
    // The buffer is chosen by this poser's own description, not the other's. When the other holds
    // no buffer there is no decoder state to take over, so this one restarts instead of going on
    // from what it decoded before.
    AcquireDecompressionBuffer(mChannelInfo);
    if (mDecompressionBuffer == nullptr) return;
    if (other.mDecompressionBuffer != nullptr)
        mDecompressionBuffer->CopyFrom(*other.mDecompressionBuffer);
    else
        mDecompressionBuffer->ResetDecoder();
}

bool cAnimationPoser::PlayModelAnimation(const uint8_t* bytes, uint32_t size) {
    if (bytes != nullptr && GetModelAnimationBytes() == bytes) return true;
    // Read into a local and checked against the same conditions as SetAnimation before
    // mModelAnimation is touched, so refused bytes leave an animation that plays from that view
    // intact.
    tAnimation animation;
    if (!tAnimation::Read(bytes, size, &animation)) return false;
    if (mChannelInfo == nullptr || mJoints == nullptr || mNumJoints == 0 ||
        animation.mSkeletonKey != mChannelInfo->mSkeletonKey)
        return false;
    // The view is rewritten in place: the old one stops being current first so that the new is taken.
    if (GetAnimation() == &mModelAnimation) mPlayed = nullptr;
    mModelAnimation = animation;
    return SetAnimation(&mModelAnimation);
}

// ---- Joints ----

int32_t cAnimationPoser::AllocateJoints(int32_t count, uint32_t memoryMode) {
    FreeJoints();
    // mNumJoints has 16 bits: a request for 70000 joints becomes 65535 instead of wrapping to
    // 4464.
    count = std::clamp(count, 0, 0xFFFF);
    if (count == 1) {
        mJoints = &mInlineJoint;
    } else if (count > 1) {
        // Arena joints leave mOwnsJoints at 0, so FreeJoints only forgets them. The arena's block
        // has to outlive their use by the poser. Take gives all the joints or none, and on none
        // the allocator and then the heap are tried.
        if (gCurrentJointPool != nullptr) mJoints = gCurrentJointPool->Take(count);
        if (mJoints == nullptr) {
            // Cannot overflow: 65535 joints of 28 bytes are 1834980 bytes.
            const uint32_t bytes = static_cast<uint32_t>(count) * JOINT_BYTES;
            void* block = gJointAllocator != nullptr ? gJointAllocator->Allocate(bytes) : nullptr;
            uint8_t from = JOINTS_FROM_ALLOCATOR;
            if (block == nullptr) {
                block = new (MAP_ANIMATION_CORE, ModelHeap(), memoryMode, 16) uint8_t[bytes];
                from = JOINTS_FROM_HEAP;
            }
            if (block != nullptr) {
                mJoints = new (block) tPoseJoint[count];
                // Set only for a block obtained here; FreeJoints chooses where to return it by
                // this value.
                mOwnsJoints = from;
            }
        }
    }
    mNumJoints = mJoints != nullptr ? static_cast<uint16_t>(count) : 0;
    ResetJointsToRest();
    return mNumJoints;
}

// The array has to stay alive until the poser is given other joints or is destroyed. FreeJoints
// has already set mOwnsJoints to 0, so it will not be freed here.
void cAnimationPoser::SetJointArray(tPoseJoint* joints, int32_t count) {
    FreeJoints();
    mJoints = joints;
    mNumJoints = joints != nullptr ? static_cast<uint16_t>(std::clamp(count, 0, 0xFFFF)) : 0;
    ResetJointsToRest();
}

// With 10 joints and a model of 6 nodes, joints 0 to 5 take the bind pose and 6 to 9 the identity.
// Without a model the joints are not touched, so a caller's array keeps its contents.
int32_t cAnimationPoser::ResetJointsToRest() {
    if (mModel == nullptr) return 0;
    const int32_t nodes = std::min<int32_t>(mModel->GetNumNodes(), mNumJoints);
    for (int32_t i = 0; i < mNumJoints && mJoints != nullptr; ++i) {
        mJoints[i] = tPoseJoint{};
        const tModelNode* node = i < nodes ? mModel->GetNode(i) : nullptr;
        if (node == nullptr) continue;
        mJoints[i].mRotation = node->mBindRotation;
        mJoints[i].mTranslation = node->mBindTranslation;
    }
    return mNumJoints;
}

void cAnimationPoser::Rebind(const cModel* model) {
    // The old model's own animation lives in its archive, and the held buffer is laid out for its
    // skeleton: neither may outlast the old model.
    if (GetAnimation() == &mModelAnimation) SetAnimation(nullptr);
    ReleaseDecompressionBuffer();
    mModel = model;
    // The joint count does not follow the new model; call AllocateJoints for that. The buffer
    // released above is acquired again at the next sample, by the new description.
    mChannelInfo = GetModelAnimChannelInfo(model, &mChannelInfoData) ? &mChannelInfoData : nullptr;
    ResetJointsToRest();
}

void cAnimationPoser::SetJointRotation(int32_t index, const QUAT& rotation) {
    if (mJoints == nullptr || index < 0 || index >= mNumJoints) return;
    mJoints[index].mRotation = rotation;
}

// ---- The camera poser ----

cCameraAnimationPoser::cCameraAnimationPoser(const cModel* model) : cAnimationPoser(model) { ResetCamera(); }

void cCameraAnimationPoser::ResetCamera() {
    // Has to come before mJoints is redirected, or an array from an earlier AllocateJoints would
    // be lost.
    FreeJoints();
    mCameraJoint = tPoseJoint{};
    mJoints = &mCameraJoint;
    mNumJoints = 1;
    mOwnsJoints = 0;
    // Named with its class on purpose: a plain Reset() would reach the override, which calls
    // ResetCamera again without end.
    cAnimationPoser::Reset();
    ResetJointsToRest();
    mExtraValue = 0.0f;
}

void cCameraAnimationPoser::Reset() { ResetCamera(); }

tAnimDecodeTarget cCameraAnimationPoser::GetDecodeTarget() {
    return tAnimDecodeTarget{mJoints, mNumJoints, &mExtraValue};
}

// ---- Value tracks ----

bool tValueTrack::Read(const uint8_t* data, uint32_t size, tValueTrack* out) {
    *out = tValueTrack{};
    if (data == nullptr || size < HEADER_BYTES) {
        dbLog("Value track: the header is cut short\n");
        return false;
    }
    tValueTrack track;
    uint16_t keys = 0;
    // Copied out byte by byte because the data need not be aligned for a float or an integer.
    std::memcpy(&track.mDuration, data + 4, 4);
    std::memcpy(&keys, data + 16, 2);
    std::memcpy(&track.mValuesPerKey, data + 20, 4);
    track.mNumKeys = keys;
    // Computed in 64 bits: 16384 keys of 65536 values take 2^32 bytes, which would wrap to 0 in 32
    // bits and pass the size check below.
    const uint64_t bytes = static_cast<uint64_t>(keys) * track.mValuesPerKey * 4;
    if (!std::isfinite(track.mDuration) || bytes > size - HEADER_BYTES) {
        dbLog("Value track: %u keys of %u values do not fit its %u bytes\n", track.mNumKeys, track.mValuesPerKey, size);
        return false;
    }
    // Points at the header, not the first key, and is borrowed: the bytes have to outlive the
    // track. GetValue skips the header itself.
    track.mData = data;
    *out = track;
    return true;
}

// Keys lie one after another: with 3 values per key, value 1 of key 2 is float 7, at byte 24 + 28
// = 52. Anything out of range reads as 0.
float tValueTrack::GetValue(uint32_t key, uint32_t value) const {
    float v = 0.0f;
    if (mData != nullptr && key < mNumKeys && value < mValuesPerKey)
        std::memcpy(&v, mData + HEADER_BYTES + (static_cast<size_t>(key) * mValuesPerKey + value) * 4, 4);
    return v;
}

cValueTrackPlayer::cValueTrackPlayer() {
    mValues = new (MAP_ANIMATION_CORE, 0, MEM_PERM) float[NUM_VALUES];
    // If the allocation fails mNumValues stays 0, which turns the loops and index checks of the
    // other methods into no-ops.
    if (mValues != nullptr) {
        mNumValues = NUM_VALUES;
        ZeroValues();
    }
}

cValueTrackPlayer::~cValueTrackPlayer() {
    delete[] mValues;
    delete mMarker;
}

bool cValueTrackPlayer::SetAnimation(const tValueTrack* track) {
    SetPlayed(track);
    // Only the marker's presence counts: Sample and Update do nothing until it exists. Clear
    // leaves it in place.
    if (mMarker == nullptr) mMarker = new (MAP_ANIMATION_CORE, 0, MEM_PERM) uint32_t(0);
    return true;
}

void cValueTrackPlayer::Clear() {
    mTime = 0.0f;
    mPreviousTime = 0.0f;
    mPlayed = nullptr;
    mLooping = 0;
    mUsePreviousTime = 0;
    ZeroValues();
}

void cValueTrackPlayer::ZeroValues() {
    for (int32_t i = 0; i < mNumValues; ++i) mValues[i] = 0.0f;
}

void cValueTrackPlayer::SetValue(int32_t index, float value) {
    if (index >= 0 && index < mNumValues) mValues[index] = value;
}

float cValueTrackPlayer::GetValue(int32_t index) const {
    return index >= 0 && index < mNumValues ? mValues[index] : 0.0f;
}

void cValueTrackPlayer::CopyValues(const cValueTrackPlayer& other) {
    for (int32_t i = 0; i < mNumValues; ++i) mValues[i] = other.GetValue(i);
}

void cValueTrackPlayer::Sample(float time, const tValueTrack* track) {
    if (mMarker == nullptr || track == nullptr || track->mData == nullptr) return;
    const uint32_t keys = track->mNumKeys;
    if (keys == 0 || !(track->mDuration > 0.0f)) return;  // nothing to blend, no time to place keys on
    // Keys stand duration / keys apart, so the last one comes before the end and is held from
    // there. With 4 keys over 2.0, time 0.75 gives b = 1.5: keys 1 and 2 blended half and half;
    // from 1.5 on, key 3 is held.
    float b = static_cast<float>(keys) * time / track->mDuration;
    // Written so that a NaN also becomes 0. Both clamps come before the cast below, since
    // converting a float outside the range of uint32_t is undefined.
    if (!(b > 0.0f)) b = 0.0f;
    if (b > static_cast<float>(keys)) b = static_cast<float>(keys);
    const uint32_t f = std::min(static_cast<uint32_t>(b), keys - 1);
    const uint32_t next = std::min(f + 1, keys - 1);
    const float u = f == next ? 0.0f : b - static_cast<float>(f);  // the last key held
    // Values beyond the player's own are ignored; when the track has fewer, the remaining ones
    // keep what they hold.
    const int32_t count = static_cast<int32_t>(std::min<uint32_t>(track->mValuesPerKey, mNumValues));
    for (int32_t i = 0; i < count; ++i) {
        const float l = track->GetValue(f, i);
        const float r = track->GetValue(next, i);
        mValues[i] = (1.0f - u) * l + u * r;
    }
}

// This class only ever sets mTime to 0, so whoever owns the player moves the time before calling
// this.
void cValueTrackPlayer::Update() {
    if (mMarker != nullptr && GetAnimation() != nullptr) Sample(mTime, GetAnimation());
}

// ---- Pools ----

static_assert(sizeof(void*) == 4 || sizeof(cAnimationPoser) <= ANIMATION_POSER_POOL_BYTES,
              "a poser fits an object of its pool");

cAnimationPoser* CreateAnimationPoser(const cModel* model) {
    FactoryPool& pool = GetRenderPool(eRenderPool::AnimationPoser);
    // Where pointers have 4 bytes the assertion above checks nothing, so the size is tested here
    // as well. Once the pool is usable, running out of objects gives null and not a heap poser.
    if (pool.GetMaxCount() > 0 && sizeof(cAnimationPoser) <= pool.GetObjectSize()) {
        void* storage = pool.Allocate();  // an empty pool reports and asserts
        return storage != nullptr ? new (storage) cAnimationPoser(model) : nullptr;
    }
    // Before the render library's start-up (tools, tests) posers come from the heap.
    return new (MAP_ANIMATION_CORE, 0, MEM_PERM) cAnimationPoser(model);
}

void ReleaseAnimationPoser(cAnimationPoser*& poser) {
    if (poser == nullptr) return;
    FactoryPool& pool = GetRenderPool(eRenderPool::AnimationPoser);
    // Decided by the address and not by whether the pools exist now, so a poser made on the heap
    // before start-up is still deleted correctly afterwards.
    if (pool.InStorage(poser)) {
        // The pool only takes back raw storage; the destructor has to run first to return the
        // joints and the decompression buffer.
        poser->~cAnimationPoser();
        void* storage = poser;
        pool.Free(storage);
    } else {
        delete poser;
    }
    poser = nullptr;
}

tParametricBonesMap* CreateParametricBonesMap() {
    FactoryPool& pool = GetRenderPool(eRenderPool::ParametricBonesMap);
    // Unlike posers, maps have no heap fallback, so callers have to handle null.
    if (pool.GetMaxCount() <= 0) return nullptr;
    void* storage = pool.Allocate();
    if (storage == nullptr) return nullptr;
    tParametricBonesMap* map = new (storage) tParametricBonesMap;
    // Node 0 is a real node, so a zeroed map would point every bone at it.
    for (int32_t& node : map->mNodes) node = -1;
    return map;
}

void ReleaseParametricBonesMap(tParametricBonesMap*& map) {
    if (map == nullptr) return;
    FactoryPool& pool = GetRenderPool(eRenderPool::ParametricBonesMap);
    void* storage = map;
    // No destructor call is needed, as the map is a plain array of integers.
    if (pool.InStorage(storage)) pool.Free(storage);
    map = nullptr;
}
