// Compressed animations: the key-frame stream format (tAnimation), the skeleton's channel description
// that decompression buffers are sized from, the incremental two-stream decoder that posers sample
// through, and the manager that hands the buffers out of fixed pools.
#pragma once

#include <cstdint>

#include "library/systemlib/common/math.h"

class cModel;

// Track types of the track table, in the one order the table lists them.
enum : uint8_t {
    ANIM_TRACK_RAW_TRANSLATION = 34,       // 3 floats every key
    ANIM_TRACK_PACKED_TRANSLATION = 2,     // raw floats or 21-bit fixed point after frame 0
    ANIM_TRACK_ROTATION = 1,               // absolute or delta quaternions
    ANIM_TRACK_CAMERA = 5,                 // rotation, translation and the camera poser's extra value
    ANIM_TRACK_AXIS_ANGLE = 17,            // an axis and a 16-bit angle after frame 0
    ANIM_TRACK_CONSTANT_TRANSLATION = 18,  // frame 0 only
    ANIM_TRACK_CONSTANT_ROTATION = 49,     // frame 0 only, four 16-bit components
};
constexpr int32_t NUM_ANIM_TRACK_TYPES = 7;
// The table position of a type (0 .. 6), -1 for a byte that is no track type.
int32_t GetAnimTrackOrder(uint8_t type);
// Floats a track of the type keeps in a value set (0 for no type).
int32_t GetAnimTrackValueFloats(uint8_t type);

// The key readers of the stream (our encoder mirrors its keys through them): an absolute quaternion (8
// bytes), a delta to the previous key (4 bytes), a 21-bit packed translation (8 bytes) and a constant
// rotation (four 16-bit components). Quaternions come out renormalised as the decoder holds them.
void ReadAnimAbsoluteQuaternion(const uint8_t* key, float* q);
void ReadAnimDeltaQuaternion(const uint8_t* key, const float* previous, float* q);
void ReadAnimPackedTranslation(const uint8_t* key, float* t);
void ReadAnimConstantRotation(const uint8_t* key, float* q);

// The skeleton's channel description (the model entry "_ANIMCHANNELINFO_"), read once into this view;
// the runs stay in the entry's bytes.
struct tAnimChannelInfo {
    static constexpr uint32_t HEADER_BYTES = 16;
    // Value sets past this are no skeleton's: a description asking for more is refused.
    static constexpr uint32_t MAX_VALUE_SIZE = 0x100000;

    uint32_t mSkeletonKey = 0;  // 0 is never matched against a reserved pool
    uint32_t mValueSize = 0;    // N: bytes of one value set of the decoder
    uint32_t mNumTracks = 0;    // S: tracks the runs give the skeleton
    uint32_t mNumRuns = 0;
    const uint8_t* mRuns = nullptr;  // two bytes a run: channel class, joint count

    // False (logged, out untouched) for bytes that do not hold a description.
    static bool Read(const uint8_t* data, uint32_t size, tAnimChannelInfo* out);
    uint8_t GetRunClass(uint32_t run) const { return run < mNumRuns ? mRuns[2 * run] : 0; }
    uint8_t GetRunJoints(uint32_t run) const { return run < mNumRuns ? mRuns[2 * run + 1] : 0; }
};

// The description a loaded model carries for its skeleton; false when it has none or it does not read.
bool GetModelAnimChannelInfo(const cModel* model, tAnimChannelInfo* out);

// One compressed animation: its bytes (an entry of a bank's channel archive, or a model's "_ANIM_" or
// "_REV_ANIM_") and the header fields, read and checked once by Read. Whatever Read accepts can be
// decoded without any read outside the bytes, so the decoder trusts it.
struct tAnimation {
    static constexpr uint32_t HEADER_BYTES = 20;
    static constexpr uint16_t MAX_FRAMES = 0xFFFE;

    const uint8_t* mData = nullptr;  // null: not a valid animation
    uint32_t mSize = 0;
    uint32_t mSkeletonKey = 0;
    float mDuration = 0.0f;
    float mFrameRate = 0.0f;
    uint32_t mNumFrames = 0;    // F
    uint32_t mNumTracks = 0;    // T
    uint32_t mMaskOffset = 0;   // the key mask table
    uint32_t mMaskBytes = 0;    // M: (T - 1) / 8 + 1
    uint32_t mDataOffset = 0;   // the key data, the stored offset or the computed one for 0
    uint32_t mValueBytes = 0;   // one value set's bytes for all the tracks
    int32_t mHighestJoint = 0;  // the largest joint index a track writes

    // False (logged, out cleared) unless the bytes hold a whole animation: header, table, masks and
    // keys inside, types in order, every track keyed at frames 0 and F - 1, and a walk of every key
    // inside the bytes.
    // `keysChecked`: the same bytes were read soundly before (an animation bank checks each one as it
    // indexes it), so the walk over every key is not made again; the header and tables still are.
    static bool Read(const uint8_t* data, uint32_t size, tAnimation* out, bool keysChecked = false);
    bool IsValid() const { return mData != nullptr; }
    uint8_t GetTrackJoint(uint32_t track) const { return mData[HEADER_BYTES + 2 * track]; }
    uint8_t GetTrackType(uint32_t track) const { return mData[HEADER_BYTES + 2 * track + 1]; }
    const uint8_t* GetMask(uint32_t frame) const { return mData + mMaskOffset + frame * mMaskBytes; }
    bool HasKey(uint32_t track, uint32_t frame) const { return (GetMask(frame)[track / 8] >> (track % 8) & 1u) != 0; }
};

// Set whenever an animation is refused because it does not fit the skeleton it is played on; the
// animation state controller clears it before its update and checks it after.
extern uint8_t gAnimSkeletonMismatch;

// Where a decode writes: the poser's joints (rotation and translation in the parent's space), and the
// camera poser's extra value (null for a plain poser, which takes no camera tracks).
struct tAnimDecodeTarget {
    TRANSFORM* mJoints = nullptr;
    int32_t mNumJoints = 0;
    float* mExtraValue = nullptr;
    // Above 0, only the tracks of the joints below it are evaluated (the decoder's streams still move to
    // the time): a caller after the root's motion alone does not pay for the whole skeleton.
    int32_t mEvaluatedJoints = 0;
};

// The fast approximations the axis-angle tracks are evaluated with.
float AnimFastSin(float angle);
float AnimFastCos(float angle);

// The decoder state of one skeleton in one block of pool memory: this 52-byte header, then the two value
// sets and the two key frame arrays, then a guard word. The header keeps 32-bit offsets (from the block
// for the sets and arrays, from the animation for the read and mask positions; 0 is none) so the block's
// size is the same on every build. The streams belong to the animation whose whole address the header
// holds (its low word, and the high word in the streams' spare halves); a decode of an animation at
// another address, or one the stream positions do not fit, restarts.
class cAnimDecompressionBuffer {
public:
    static constexpr uint32_t HEADER_BYTES = 52;
    static constexpr uint32_t GUARD = 0xDEADBEEFu;
    static constexpr uint16_t NO_FRAME = 0xFFFF;

    // Both streams back to no frame: the next decode restarts at frame 0.
    void ResetDecoder();
    // The other block's state byte for byte, when both blocks are of one skeleton key, size and layout
    // of sets and arrays; a block of another layout cannot take it, and this one is reset instead.
    void CopyFrom(const cAnimDecompressionBuffer& other);
    // Samples the animation at the time into the target's joints: the time is clamped to 0 .. the
    // duration. An animation that does not fit the description or the target (another skeleton key,
    // more values or tracks than the skeleton's, a joint past the target's), or a description this
    // block was not laid out for, is refused: logged, the mismatch flag set, the joints untouched; false
    // then.
    bool Decode(const tAnimChannelInfo& description, const tAnimation& animation, const tAnimDecodeTarget& target,
                float time);

    uint32_t GetSkeletonKey() const { return mSkeletonKey; }
    uint32_t GetBlockSize() const { return mBlockSize; }
    // What tests and statistics read of a stream (0 or 1).
    uint16_t GetStreamFrame(int32_t stream) const { return mStreams[stream & 1].mFrame; }
    bool IsStreamStarted(int32_t stream) const { return mStreams[stream & 1].mRead != 0; }
    uint32_t GetStreamReadOffset(int32_t stream) const { return mStreams[stream & 1].mRead; }
    const float* GetValues(int32_t stream) const;
    const uint16_t* GetKeyFrames(int32_t stream) const;
    bool IsGuardIntact() const;

private:
    friend class cAnimDecompressionBufferManager;
    struct tStream {
        uint32_t mRead;           // into the animation's key data; 0 before the first decode
        uint32_t mMask;           // the mask of the stream's next frame; 0 before the first decode
        uint32_t mValues;         // the stream's value set
        uint32_t mKeyFrames;      // the stream's key frame array (`mBoneStreams`): one u16 per track
        uint16_t mFrame;          // decoded up to; NO_FRAME after a reset
        uint16_t mAnimationHigh;  // half of the high word of the decoded animation's address
    };

    // Lays the block out for the description in its size.
    void Initialise(const tAnimChannelInfo& description);
    uint8_t* Block() { return reinterpret_cast<uint8_t*>(this); }
    const uint8_t* Block() const { return reinterpret_cast<const uint8_t*>(this); }
    float* Values(int32_t stream) { return reinterpret_cast<float*>(Block() + mStreams[stream].mValues); }
    uint16_t* KeyFrames(int32_t stream) { return reinterpret_cast<uint16_t*>(Block() + mStreams[stream].mKeyFrames); }
    // Whether the set and array offsets are those Initialise lays out for the description.
    bool IsLaidOutFor(const tAnimChannelInfo& description) const;
    bool HasLayoutOf(const cAnimDecompressionBuffer& other) const;
    uint64_t GetDecodedAddress() const;
    void SetDecodedAddress(uint64_t address);
    // Whether the streams can go on decoding the animation: the one decoded last, and positions inside it.
    bool IsDecoding(const tAnimation& animation) const;
    void DecodeFirstFrame(const tAnimation& animation, int32_t stream);
    void Advance(const tAnimation& animation, int32_t from, int32_t into);
    void Seek(const tAnimation& animation, float time);
    void Evaluate(const tAnimation& animation, const tAnimDecodeTarget& target, float time);

    // The low word of the address of the animation the streams were decoded from (0: none).
    uint32_t mAnimationLow;
    uint32_t mSkeletonKey;
    uint32_t mBlockSize;  // 0 while the block is on a free list
    tStream mStreams[2];
};
static_assert(sizeof(cAnimDecompressionBuffer) == cAnimDecompressionBuffer::HEADER_BYTES);

// Hands decompression buffers out of pools reserved per skeleton key and of pools by block size.
class cAnimDecompressionBufferManager {
public:
    static constexpr int32_t NUM_RESERVED_POOLS = 10;
    static constexpr int32_t NUM_SIZE_POOLS = 10;

    struct tReservedPool {
        uint32_t mSkeletonKey = 0;  // 0: unused
        uint8_t* mBase = nullptr;
        int32_t mUsed = 0;
        int32_t mCapacity = 0;
        uint32_t mBlockSize = 0;
        uint8_t* mFreeList = nullptr;
    };
    struct tSizePool {
        uint8_t* mBase = nullptr;  // null: unused
        uint8_t* mFreeList = nullptr;
        uint32_t mBlockSize = 0;
        int32_t mUsed = 0;
        int32_t mCapacity = 0;
    };

    cAnimDecompressionBufferManager() = default;
    ~cAnimDecompressionBufferManager();
    cAnimDecompressionBufferManager(const cAnimDecompressionBufferManager&) = delete;
    cAnimDecompressionBufferManager& operator=(const cAnimDecompressionBufferManager&) = delete;

    // count blocks for the description's skeleton in the first unused reserved pool; false (nothing
    // made) when all ten are used, the key is 0 (the mark of an unused pool) or the memory is not there.
    bool CreateReservedPool(const tAnimChannelInfo& description, int32_t count);
    // count blocks of the size in the first unused size pool; false when all ten are used.
    bool CreateSizePool(int32_t count, uint32_t blockSize);
    // A buffer laid out for the description, from its skeleton's reserved pool while that has room and
    // blocks large enough, else from the first size pool with room for it; null when none has.
    cAnimDecompressionBuffer* Acquire(const tAnimChannelInfo& description);
    // Back to the pool whose blocks hold it; a block of none, or one released twice, is logged and kept.
    void Release(cAnimDecompressionBuffer* buffer);
    // The block the description needs: 52 header bytes, two value sets, two key frame arrays and the guard.
    static uint32_t GetBufferSize(const tAnimChannelInfo& description);

    const tReservedPool& GetReservedPool(int32_t index) const { return mReservedPools[index]; }
    const tSizePool& GetSizePool(int32_t index) const { return mSizePools[index]; }
    int32_t GetNumReservedPools() const;
    int32_t GetNumSizePools() const;

    // The pools' use on the debug overlay, while the switch is on.
    void DrawStatistics();
    static bool sDrawStatistics;  // off unless set from a debugger

    // Frees every pool (tests and shutdown); buffers still held become invalid.
    void Clear();

private:
    void FreePools();

    tReservedPool mReservedPools[NUM_RESERVED_POOLS];
    tSizePool mSizePools[NUM_SIZE_POOLS];
};

cAnimDecompressionBufferManager& GetAnimDecompressionBufferManager();
