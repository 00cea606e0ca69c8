// Compressed animations and their decompression buffers. Animations are read and checked once (Read),
// so the decoder walks their key streams without bounds checks of its own; what it checks per decode
// is only that the animation fits the skeleton and the poser it is decoded for.
#include "library/renderlib/common/animdecompressionbuffer.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <new>

#include "library/renderlib/common/debugrender.h"
#include "library/renderlib/common/model.h"
#include "library/renderlib/common/modelarchive.h"
#include "library/systemlib/common/debug.h"
#include "library/systemlib/common/memory.h"

// Turns packed animation bytes into joint poses. tAnimChannelInfo::Read and tAnimation::Read build
// checked views that point into the caller's bytes, so those bytes must outlive them. A
// decompression buffer is one pool block with two streams, each holding a value and a key frame
// number per track; Decode lets Seek move the pair forward until it brackets the time, then
// Evaluate blends the two into the joints. The streams take turns being the later one, which alone
// carries the read position, so keys are read strictly forward. The manager's pools must exist
// before Acquire and outlive the buffers taken from them.
uint8_t gAnimSkeletonMismatch = 0;
bool cAnimDecompressionBufferManager::sDrawStatistics = false;

namespace {

// These two scales divide a field by its largest positive value, so a 16-bit 32767 becomes 1.0,
// and the one extra negative value, -32768, comes out at about -1.00003.
constexpr float SCALE_16 = 0.000030518509f;       // 1 / 32767
constexpr float SCALE_15 = 0.000061038882f;       // 1 / 16383
// Both delta scales make the largest positive step 0.01: 127 / 12700 for the 8-bit fields and 63 /
// 6300 for the 7-bit one. A bigger change between two rotation keys needs an absolute key.
constexpr float SCALE_DELTA_8 = 0.000078740159f;  // 1 / 12700
constexpr float SCALE_DELTA_7 = 0.00015873017f;   // 1 / 6300
constexpr float SCALE_ANGLE = 0.000095876727f;    // pi / 32767
constexpr float SCALE_21 = 0.000286102557f;       // about 300 / 2^20
constexpr float CAMERA_CUT_ANGLE = 0.08726647f;   // 5 degrees
// Stored values past this are no pose; bounding them keeps every evaluation finite.
constexpr float MAX_STORED_VALUE = 1.0e9f;
// Past this squared length the first-order renormalisation of rotation keys runs away.
constexpr float MAX_ROTATION_LENGTH_SQUARED = 5.0f;

// The order in which track types must follow each other in an animation's table. GetAnimTrackOrder
// returns a type's index here and tAnimation::Read refuses a table whose indices go down, so
// moving an entry changes which stored animations are accepted.
constexpr uint8_t TRACK_ORDER[NUM_ANIM_TRACK_TYPES] = {
    ANIM_TRACK_RAW_TRANSLATION, ANIM_TRACK_PACKED_TRANSLATION,   ANIM_TRACK_ROTATION,         ANIM_TRACK_CAMERA,
    ANIM_TRACK_AXIS_ANGLE,      ANIM_TRACK_CONSTANT_TRANSLATION, ANIM_TRACK_CONSTANT_ROTATION};

// Put together byte by byte, so the data may sit at any address and reads as little-endian on
// every host.
uint16_t Read16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | p[1] << 8); }
uint32_t Read32(const uint8_t* p) {
    return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 | static_cast<uint32_t>(p[2]) << 16 |
           static_cast<uint32_t>(p[3]) << 24;
}
uint64_t Read64(const uint8_t* p) { return Read32(p) | static_cast<uint64_t>(Read32(p + 4)) << 32; }
float ReadFloat(const uint8_t* p) {
    const uint32_t word = Read32(p);
    float value;
    // Copying the bits avoids the aliasing and alignment rules that a pointer cast would break.
    std::memcpy(&value, &word, sizeof(value));
    return value;
}
void ReadFloats(const uint8_t* p, float* out, int32_t count) {
    for (int32_t i = 0; i < count; ++i) out[i] = ReadFloat(p + 4 * i);
}
// A signed field of `bits` bits starting at bit `first`.
int32_t SignedBits(uint64_t value, int32_t first, int32_t bits) {
    // The exclusive or with the sign bit and its subtraction extend the sign. For 8 bits, 0xFF
    // becomes 0x7F and 127 - 128 gives -1, while 0x05 becomes 0x85 and 133 - 128 gives 5 again.
    const uint64_t raw = (value >> first) & ((uint64_t{1} << bits) - 1);
    const uint64_t sign = uint64_t{1} << (bits - 1);
    return static_cast<int32_t>(static_cast<int64_t>(raw ^ sign) - static_cast<int64_t>(sign));
}
// The mask needs an alignment that is a power of two. AlignUp(13, 4) is 16, and AlignUp(16, 4)
// stays 16.
uint32_t AlignUp(uint32_t value, uint32_t alignment) { return (value + alignment - 1) & ~(alignment - 1); }

// Approximates 1 / sqrt(s) by 1 - (s - 1) / 2 for a squared length s, which is good only near 1: s
// = 1.02 gives the factor 0.99 and a new squared length of about 0.9997. At s = 3 the factor is 0
// and at s = 5 it is -1; past that the result grows, hence the limit in
// MAX_ROTATION_LENGTH_SQUARED.
void Renormalise(float* q) {
    const float factor = 1.0f - (q[0] * q[0] + q[1] * q[1] + q[2] * q[2] + q[3] * q[3] - 1.0f) * 0.5f;
    for (int32_t i = 0; i < 4; ++i) q[i] *= factor;
}

}  // namespace

// Bit 0 is the form flag that ReadLaterKey tests, so it is skipped here. Fields of 16, 15, 16 and
// 16 bits follow and fill the 64 exactly; q[1] gives up the bit the flag takes and so has its own
// scale. Quantised components rarely have unit length, which the last step corrects.
void ReadAnimAbsoluteQuaternion(const uint8_t* p, float* q) {
    const uint64_t v = Read64(p);
    q[0] = static_cast<float>(SignedBits(v, 1, 16)) * SCALE_16;
    q[1] = static_cast<float>(SignedBits(v, 17, 15)) * SCALE_15;
    q[2] = static_cast<float>(SignedBits(v, 32, 16)) * SCALE_16;
    q[3] = static_cast<float>(SignedBits(v, 48, 16)) * SCALE_16;
    Renormalise(q);
}

// Adds small steps to the track's last key, so previous must be exactly that key: a skipped or
// repeated one would shift every delta after it. Renormalising at each key keeps the length error
// from building up along a run of deltas.
void ReadAnimDeltaQuaternion(const uint8_t* p, const float* previous, float* q) {
    const uint32_t d = Read32(p);
    q[0] = previous[0] + static_cast<float>(SignedBits(d, 1, 8)) * SCALE_DELTA_8;
    q[1] = previous[1] + static_cast<float>(SignedBits(d, 9, 7)) * SCALE_DELTA_7;
    q[2] = previous[2] + static_cast<float>(SignedBits(d, 16, 8)) * SCALE_DELTA_8;
    q[3] = previous[3] + static_cast<float>(SignedBits(d, 24, 8)) * SCALE_DELTA_8;
    Renormalise(q);
}

// Three 21-bit fields after the flag bit fill the 64 bits. They reach about -300 to 300 in steps
// of 0.000286, so a stored 3495 gives about 1.0; a translation outside that range needs the raw
// 12-byte form.
void ReadAnimPackedTranslation(const uint8_t* p, float* t) {
    const uint64_t v = Read64(p);
    t[0] = static_cast<float>(SignedBits(v, 1, 21)) * SCALE_21;
    t[1] = static_cast<float>(SignedBits(v, 22, 21)) * SCALE_21;
    t[2] = static_cast<float>(SignedBits(v, 43, 21)) * SCALE_21;
}

// Four 16-bit components without a flag bit. The division by the true length, in place of
// Renormalise, brings stored values far from unit length to a proper rotation as well.
void ReadAnimConstantRotation(const uint8_t* p, float* q) {
    float lengthSquared = 0.0f;
    for (int32_t i = 0; i < 4; ++i) {
        q[i] = static_cast<float>(static_cast<int16_t>(Read16(p + 2 * i))) * SCALE_16;
        lengthSquared += q[i] * q[i];
    }
    // Four zero components are no rotation: they stay the identity rather than divide by zero.
    if (lengthSquared <= 0.0f) {
        q[0] = q[1] = q[2] = 0.0f;
        q[3] = 1.0f;
        return;
    }
    const float length = std::sqrt(lengthSquared);
    for (int32_t i = 0; i < 4; ++i) q[i] /= length;
}

namespace {

// Sizes of the keys at frame 0, which can differ from later ones: a packed translation starts as
// three plain floats and an axis angle as four. All are multiples of 4, so first keys follow each
// other without padding. They must match what ReadFirstKey reads.
uint32_t FirstKeyBytes(uint8_t type) {
    switch (type) {
        case ANIM_TRACK_RAW_TRANSLATION:
        case ANIM_TRACK_PACKED_TRANSLATION:
        case ANIM_TRACK_CONSTANT_TRANSLATION: return 12;
        case ANIM_TRACK_ROTATION:
        case ANIM_TRACK_CONSTANT_ROTATION: return 8;
        case ANIM_TRACK_CAMERA: return 32;
        case ANIM_TRACK_AXIS_ANGLE: return 16;
        default: return 0;
    }
}

// Reads a track's first key into its value; the caller has the bytes.
void ReadFirstKey(uint8_t type, const uint8_t* p, float* value) {
    switch (type) {
        case ANIM_TRACK_RAW_TRANSLATION:
        case ANIM_TRACK_PACKED_TRANSLATION:
        case ANIM_TRACK_CONSTANT_TRANSLATION: ReadFloats(p, value, 3); break;
        // Read as absolute without testing the flag bit, since a first key has no earlier key for
        // a delta to build on.
        case ANIM_TRACK_ROTATION: ReadAnimAbsoluteQuaternion(p, value); break;
        case ANIM_TRACK_CAMERA: ReadFloats(p, value, 8); break;
        case ANIM_TRACK_AXIS_ANGLE: ReadFloats(p, value, 4); break;
        case ANIM_TRACK_CONSTANT_ROTATION: ReadAnimConstantRotation(p, value); break;
        default: break;
    }
}

// Reads the key after `previous` from offset p of the animation into next; returns the offset after it.
// Constant tracks read nothing and keep their value.
uint32_t ReadLaterKey(uint8_t type, const uint8_t* data, uint32_t p, const float* previous, float* next) {
    switch (type) {
        case ANIM_TRACK_RAW_TRANSLATION:
            // Alignment counts from the start of the animation's bytes, not from the memory
            // address, so the same data decodes alike wherever it is loaded.
            p = AlignUp(p, 4);
            ReadFloats(data + p, next, 3);
            return p + 12;
        case ANIM_TRACK_PACKED_TRANSLATION:
            p = AlignUp(p, 4);
            // A set lowest bit means 8 packed bytes, a clear one means three floats. In the float
            // form this is the lowest mantissa bit of the first float, so a raw key must have it
            // clear.
            if ((data[p] & 1u) != 0) {
                ReadAnimPackedTranslation(data + p, next);
                return p + 8;
            }
            ReadFloats(data + p, next, 3);
            return p + 12;
        case ANIM_TRACK_ROTATION:
            p = AlignUp(p, 4);
            // For rotations a set bit means the 4-byte delta and a clear bit the 8-byte absolute
            // key.
            if ((data[p] & 1u) != 0) {
                ReadAnimDeltaQuaternion(data + p, previous, next);
                return p + 4;
            }
            ReadAnimAbsoluteQuaternion(data + p, next);
            return p + 8;
        case ANIM_TRACK_CAMERA:
            p = AlignUp(p, 4);
            ReadFloats(data + p, next, 8);
            return p + 32;
        case ANIM_TRACK_AXIS_ANGLE:
            p = AlignUp(p, 2);
            // Later keys store the angle alone and the axis is carried along, so the first key's
            // axis serves the whole animation. A stored 32767 gives pi and 16384 about 1.5709.
            next[0] = previous[0];
            next[1] = previous[1];
            next[2] = previous[2];
            next[3] = static_cast<float>(static_cast<int16_t>(Read16(data + p))) * SCALE_ANGLE;
            return p + 2;
        case ANIM_TRACK_CONSTANT_TRANSLATION: std::memcpy(next, previous, 3 * sizeof(float)); return p;
        case ANIM_TRACK_CONSTANT_ROTATION: std::memcpy(next, previous, 4 * sizeof(float)); return p;
        default: return p;
    }
}

// The bytes a later key of the type takes at offset p (its alignment included), 0 when they are not
// all inside size.
uint32_t LaterKeyEnd(uint8_t type, const uint8_t* data, uint64_t size, uint32_t p) {
    // Follows the alignment and sizes of ReadLaterKey and returns the offset just after the key: a
    // delta rotation at p = 13 starts at 16 and ends at 20. The two functions must change
    // together, because decoding has no other bounds check on later keys.
    uint64_t start = p, bytes = 0;
    switch (type) {
        case ANIM_TRACK_RAW_TRANSLATION: start = AlignUp(p, 4), bytes = 12; break;
        case ANIM_TRACK_PACKED_TRANSLATION:
        case ANIM_TRACK_ROTATION:
            start = AlignUp(p, 4);
            // The flag byte has to be inside the data before it is read; 4 bytes is the shortest
            // form of either type.
            if (start + 4 > size) return 0;
            bytes = (data[start] & 1u) != 0 ? (type == ANIM_TRACK_ROTATION ? 4 : 8)
                                            : (type == ANIM_TRACK_ROTATION ? 8 : 12);
            break;
        case ANIM_TRACK_CAMERA: start = AlignUp(p, 4), bytes = 32; break;
        case ANIM_TRACK_AXIS_ANGLE: start = AlignUp(p, 2), bytes = 2; break;
        default: return p;
    }
    return start + bytes <= size ? static_cast<uint32_t>(start + bytes) : 0;
}

bool StoredValuesSound(const float* values, int32_t count) {
    for (int32_t i = 0; i < count; ++i)
        if (!std::isfinite(values[i]) || std::fabs(values[i]) > MAX_STORED_VALUE) return false;
    return true;
}
bool RotationSound(const float* q) {
    // The squares are summed only after each component is known to be bounded, so the sum stays
    // finite.
    return StoredValuesSound(q, 4) &&
           q[0] * q[0] + q[1] * q[1] + q[2] * q[2] + q[3] * q[3] <= MAX_ROTATION_LENGTH_SQUARED;
}
bool KeySound(uint8_t type, const float* value) {
    switch (type) {
        case ANIM_TRACK_ROTATION:
        case ANIM_TRACK_CONSTANT_ROTATION: return RotationSound(value);
        // A camera value is a quaternion in floats 0 to 3, a position in 4 to 6 and the extra
        // value in 7, so the first half must meet the rotation limit and the rest only the general
        // one.
        case ANIM_TRACK_CAMERA: return RotationSound(value) && StoredValuesSound(value + 4, 4);
        default: return StoredValuesSound(value, GetAnimTrackValueFloats(type));
    }
}

// Where a block for the description keeps its value sets and key frame arrays, from the block's start.
struct tBlockLayout {
    uint32_t mValues[2];
    uint32_t mKeyFrames[2];
};
// A block is its header, value sets 0 and 1, key frame arrays 0 and 1, then the guard word. The
// sets are aligned for floats and the arrays for 16-bit frames. The second array starts right
// after the first, which is what lets IsGuardIntact find the guard from their offsets.
// GetBufferSize works out the same layout and must stay in step.
tBlockLayout BlockLayout(const tAnimChannelInfo& description) {
    const uint32_t n = description.mValueSize;
    tBlockLayout layout;
    layout.mValues[0] = cAnimDecompressionBuffer::HEADER_BYTES;
    layout.mValues[1] = AlignUp(cAnimDecompressionBuffer::HEADER_BYTES + n, 4);
    layout.mKeyFrames[0] = AlignUp(layout.mValues[1] + n, 2);
    layout.mKeyFrames[1] = layout.mKeyFrames[0] + 2 * description.mNumTracks;
    return layout;
}

// Returns false so that a check can report and fail in one statement; the key walk in
// tAnimation::Read also assigns it to its sound flag.
bool Refuse(const char* what) {
    dbPrintf("Animation refused: %s\n", what);
    return false;
}

}  // namespace

// The -1 for a value that is no track type is how tAnimation::Read recognises the end entry of a
// track table.
int32_t GetAnimTrackOrder(uint8_t type) {
    for (int32_t i = 0; i < NUM_ANIM_TRACK_TYPES; ++i)
        if (TRACK_ORDER[i] == type) return i;
    return -1;
}

// Also the distance from one track's value to the next inside a value set. Walks over the sets
// must add it for every track, skipped ones included, or the tracks after it would use a
// neighbour's floats.
int32_t GetAnimTrackValueFloats(uint8_t type) {
    switch (type) {
        case ANIM_TRACK_RAW_TRANSLATION:
        case ANIM_TRACK_PACKED_TRANSLATION:
        case ANIM_TRACK_CONSTANT_TRANSLATION: return 3;
        case ANIM_TRACK_ROTATION:
        case ANIM_TRACK_AXIS_ANGLE:
        case ANIM_TRACK_CONSTANT_ROTATION: return 4;
        case ANIM_TRACK_CAMERA: return 8;
        default: return 0;
    }
}

// ---- The channel description ----

bool tAnimChannelInfo::Read(const uint8_t* data, uint32_t size, tAnimChannelInfo* out) {
    if (data == nullptr || size < HEADER_BYTES) {
        dbPrintf("Animation channel description: %u bytes hold no header\n", size);
        return false;
    }
    const uint32_t runs = Read32(data + 12);
    // Multiplied in 64 bits: a run count of 0x80000000 would double to 0 in 32 bits and pass the
    // test.
    if (HEADER_BYTES + 2 * static_cast<uint64_t>(runs) > size) {
        dbPrintf("Animation channel description: %u runs do not fit its %u bytes\n", runs, size);
        return false;
    }
    const uint32_t valueSize = Read32(data + 8);
    if (valueSize > MAX_VALUE_SIZE) {
        dbPrintf("Animation channel description: a value size of %u bytes is no skeleton's\n", valueSize);
        return false;
    }
    // A run is a class byte and a joint count. Class 0 adds no track, class 4 adds two per joint
    // and any other class one: runs of (1, 10), (4, 3) and (0, 7) make 10 + 6 + 0 = 16 tracks.
    uint64_t tracks = 0;
    for (uint32_t run = 0; run < runs; ++run) {
        const uint8_t channelClass = data[HEADER_BYTES + 2 * run];
        const uint8_t joints = data[HEADER_BYTES + 2 * run + 1];
        tracks += channelClass == 0 ? 0u : (channelClass == 4 ? 2u * joints : joints);
    }
    // No animation has more tracks than its 16-bit count: more would only grow every buffer.
    if (tracks > 0xFFFF) {
        dbPrintf("Animation channel description: %llu tracks are more than any animation has\n",
                 static_cast<unsigned long long>(tracks));
        return false;
    }
    // Written only after every check has passed, so a refused description leaves *out as it was.
    // mRuns points into data, which has to stay alive as long as the description is used.
    out->mSkeletonKey = Read32(data + 4);
    out->mValueSize = valueSize;
    out->mNumTracks = static_cast<uint32_t>(tracks);
    out->mNumRuns = runs;
    out->mRuns = data + HEADER_BYTES;
    return true;
}

bool GetModelAnimChannelInfo(const cModel* model, tAnimChannelInfo* out) {
    const tModelArchiveData* data = model != nullptr ? model->GetArchiveData() : nullptr;
    // No model, no archive data and an archive without channel info all end the same way, with
    // false and *out untouched.
    if (data == nullptr || data->mAnimationChannelInfo.mData == nullptr) return false;
    return tAnimChannelInfo::Read(data->mAnimationChannelInfo.mData, data->mAnimationChannelInfo.mSize, out);
}

// ---- The animation ----

bool tAnimation::Read(const uint8_t* data, uint32_t size, tAnimation* out, bool keysChecked) {
    *out = tAnimation{};
    // The result was emptied first and is assigned again only on success, so a refused animation
    // leaves no half-filled fields behind.
    if (data == nullptr || size < HEADER_BYTES) return Refuse("its header is cut short");
    tAnimation a;
    a.mData = data;
    a.mSize = size;
    a.mSkeletonKey = Read32(data);
    a.mDuration = ReadFloat(data + 4);
    a.mFrameRate = ReadFloat(data + 8);
    a.mMaskOffset = Read16(data + 12);
    // Zero means that no offset is stored; the data position is then worked out below from the
    // track and frame counts.
    const uint32_t storedDataOffset = Read16(data + 14);
    a.mNumFrames = Read16(data + 16);
    a.mNumTracks = Read16(data + 18);
    if (a.mNumFrames < 1 || a.mNumFrames > MAX_FRAMES) return Refuse("its frame count is outside 1 .. 65534");
    if (a.mNumTracks < 1) return Refuse("it has no track");
    if (!std::isfinite(a.mFrameRate) || a.mFrameRate <= 0.0f) return Refuse("its frame rate is not positive");
    // Bounding the frames the duration spans keeps the interpolation weights finite.
    if (!std::isfinite(a.mDuration) || a.mDuration < 0.0f || static_cast<double>(a.mDuration) * a.mFrameRate > 65536.0)
        return Refuse("its duration is not a time of its frames");

    // Each entry is a joint byte and a type byte, and one entry beyond the track count closes the
    // table with a type that is no track type. Ten tracks thus take 22 bytes.
    const uint64_t tableEnd = HEADER_BYTES + 2 * (static_cast<uint64_t>(a.mNumTracks) + 1);
    if (tableEnd > size) return Refuse("its track table is cut short");
    int32_t lastOrder = 0;
    uint64_t valueFloats = 0;
    for (uint32_t t = 0; t < a.mNumTracks; ++t) {
        const int32_t order = GetAnimTrackOrder(data[HEADER_BYTES + 2 * t + 1]);
        if (order < 0) return Refuse("its track table ends before its track count");
        // Tracks of the same type may follow each other; only a step back in the order is refused.
        if (order < lastOrder) return Refuse("its tracks are not in type order");
        lastOrder = order;
        valueFloats += static_cast<uint64_t>(GetAnimTrackValueFloats(data[HEADER_BYTES + 2 * t + 1]));
        const int32_t joint = data[HEADER_BYTES + 2 * t];
        // Decode compares this once with the poser's joint count, so Evaluate can index joints
        // without a test per track.
        if (joint > a.mHighestJoint) a.mHighestJoint = joint;
    }
    if (GetAnimTrackOrder(data[tableEnd - 1]) >= 0) return Refuse("its track table has no end entry");
    a.mValueBytes = static_cast<uint32_t>(4 * valueFloats);

    // One bit per track, rounded up to whole bytes: 8 tracks take 1 byte and 9 take 2. Each frame
    // has one such row.
    a.mMaskBytes = (a.mNumTracks - 1) / 8 + 1;
    const uint64_t masksEnd = a.mMaskOffset + static_cast<uint64_t>(a.mMaskBytes) * a.mNumFrames;
    if (a.mMaskOffset < tableEnd || masksEnd > size) return Refuse("its key masks are not inside it");
    // When no offset is stored the data follows the masks, rounded up to 4.
    const uint64_t dataOffset =
        storedDataOffset != 0
            ? storedDataOffset
            : ((2 * uint64_t{a.mNumTracks} + uint64_t{a.mMaskBytes} * a.mNumFrames + 25) & ~uint64_t{3});
    // The 25 in the sum is 20 bytes of header, 2 for the end entry and 3 for the rounding. Ten
    // tracks over 5 frames give 20 + 10 + 25 = 55, cut to 52, which is where masks placed right
    // after the table end.
    if (dataOffset > size) return Refuse("its key data is not inside it");
    a.mDataOffset = static_cast<uint32_t>(dataOffset);
    // Seek depends on both keys. Because every track is keyed at frame 0, the first Advance reads
    // a next key for each of them and so fills the second stream; the key at the last frame stops
    // Advance's search for the next keyed frame.
    for (uint32_t t = 0; t < a.mNumTracks; ++t)
        if (!a.HasKey(t, 0) || !a.HasKey(t, a.mNumFrames - 1))
            return Refuse("a track has no key at its first or last frame");
    // Here the caller vouches for the key bytes: only the header, table and masks have been
    // checked in this call. Pass true just for bytes that have been through the walk below, as the
    // decoder reads them unguarded.
    if (keysChecked) {
        *out = a;
        return true;
    }

    // The dry walk: every key in the order a forward decode reads them, each inside the bytes and each
    // value sound. A track's latest value is all a later key needs.
    // The usual skeletons check on the stack; only a very large one takes memory.
    constexpr uint32_t STACK_VALUE_FLOATS = 1024;
    float stackValues[STACK_VALUE_FLOATS];
    float* values = valueFloats <= STACK_VALUE_FLOATS ? stackValues : new (MAP_TEMP, 0, MEM_TEMP) float[valueFloats];
    if (values == nullptr) return Refuse("no memory to check it");
    bool sound = true;
    // Held in 64 bits so that adding a key's size cannot wrap before it is compared with size.
    uint64_t p = a.mDataOffset;
    for (uint32_t t = 0, v = 0; t < a.mNumTracks && sound; ++t) {
        const uint8_t type = a.GetTrackType(t);
        if (p + FirstKeyBytes(type) > size) {
            sound = Refuse("its first frame's keys are cut short");
            break;
        }
        ReadFirstKey(type, data + p, values + v);
        if (!KeySound(type, values + v)) sound = Refuse("a key holds no sound value");
        p += FirstKeyBytes(type);
        v += static_cast<uint32_t>(GetAnimTrackValueFloats(type));
    }
    // A key bit at frame n means that the track's next key is stored at this point, the rule
    // Advance follows too; a different order here would check other bytes than those decoded. A
    // track keyed at 0, 3 and 5 of six frames has two later keys, read at n = 0 and n = 3.
    for (uint32_t n = 0; sound && n + 1 < a.mNumFrames; ++n) {
        for (uint32_t t = 0, v = 0; t < a.mNumTracks;
             v += static_cast<uint32_t>(GetAnimTrackValueFloats(a.GetTrackType(t))), ++t) {
            if (!a.HasKey(t, n)) continue;
            const uint8_t type = a.GetTrackType(t);
            const uint32_t end = LaterKeyEnd(type, data, size, static_cast<uint32_t>(p));
            if (end == 0) {
                sound = Refuse("its keys run past its end");
                break;
            }
            // Read beside the old value, which a delta key needs as its base, and taken over only
            // once it is found sound.
            float next[8];
            ReadLaterKey(type, data, static_cast<uint32_t>(p), values + v, next);
            if (!KeySound(type, next)) {
                sound = Refuse("a key holds no sound value");
                break;
            }
            std::memcpy(values + v, next, sizeof(float) * static_cast<size_t>(GetAnimTrackValueFloats(type)));
            p = end;
        }
    }
    if (values != stackValues) delete[] values;
    if (!sound) return false;
    *out = a;
    return true;
}

// ---- Fast sine and cosine ----

float AnimFastSin(float angle) {
    // Splits the angle into a whole number k of half turns and a rest e between -0.5 and 0.5. A
    // parabola through the sine's zeros and peaks, bent by the 0.225 term, gives the value: at 30
    // degrees e = 1/6, s is first 0.5556 and then 0.5. An odd k flips the sign; fmod gives -1 for
    // odd negative k, which also counts as non-zero.
    float e = angle / PI;
    const float k = std::floor(e + 0.5f);
    e -= k;
    float s = e * (4.0f - 4.0f * std::fabs(e));
    s = s + 0.225f * (s * std::fabs(s) - s);
    return std::fmod(k, 2.0f) != 0.0f ? -s : s;
}

float AnimFastCos(float angle) {
    // The cosine is the sine a quarter turn on. Taking off a full turn past PI does not change the
    // sine, it only keeps the argument small.
    float x = angle + PI * 0.5f;
    if (x > PI) x -= 2.0f * PI;
    return AnimFastSin(x);
}

// ---- The decompression buffer ----

const float* cAnimDecompressionBuffer::GetValues(int32_t stream) const {
    // Offsets count from the start of the block, and the & 1 keeps any stream number on one of the
    // two streams.
    return reinterpret_cast<const float*>(Block() + mStreams[stream & 1].mValues);
}

const uint16_t* cAnimDecompressionBuffer::GetKeyFrames(int32_t stream) const {
    return reinterpret_cast<const uint16_t*>(Block() + mStreams[stream & 1].mKeyFrames);
}

bool cAnimDecompressionBuffer::IsGuardIntact() const {
    // The guard lies as far past stream 1's key frames as those lie past stream 0's.
    const uint32_t guard = 2 * mStreams[1].mKeyFrames - mStreams[0].mKeyFrames;
    uint32_t word;
    // The guard follows 16-bit arrays, so it may be aligned to 2 bytes only and is copied out
    // rather than read in place.
    std::memcpy(&word, Block() + guard, sizeof(word));
    return word == GUARD;
}

bool cAnimDecompressionBuffer::IsLaidOutFor(const tAnimChannelInfo& description) const {
    const tBlockLayout layout = BlockLayout(description);
    for (int32_t i = 0; i < 2; ++i)
        if (mStreams[i].mValues != layout.mValues[i] || mStreams[i].mKeyFrames != layout.mKeyFrames[i]) return false;
    return true;
}

bool cAnimDecompressionBuffer::HasLayoutOf(const cAnimDecompressionBuffer& other) const {
    // CopyFrom copies a whole block on the strength of this test: the equal size keeps the copy
    // inside this block, and equal offsets mean that the copied header describes the same places.
    if (other.mSkeletonKey != mSkeletonKey || other.mBlockSize != mBlockSize) return false;
    for (int32_t i = 0; i < 2; ++i)
        if (other.mStreams[i].mValues != mStreams[i].mValues || other.mStreams[i].mKeyFrames != mStreams[i].mKeyFrames)
            return false;
    return true;
}

uint64_t cAnimDecompressionBuffer::GetDecodedAddress() const {
    // The address is kept in three pieces, 32 bits here and 16 in each stream: 0x00007F1234567890
    // is held as 0x34567890, 0x7F12 and 0. SetDecodedAddress splits it the same way.
    return mAnimationLow | uint64_t{mStreams[0].mAnimationHigh} << 32 | uint64_t{mStreams[1].mAnimationHigh} << 48;
}

void cAnimDecompressionBuffer::SetDecodedAddress(uint64_t address) {
    mAnimationLow = static_cast<uint32_t>(address);
    mStreams[0].mAnimationHigh = static_cast<uint16_t>(address >> 32);
    mStreams[1].mAnimationHigh = static_cast<uint16_t>(address >> 48);
}

bool cAnimDecompressionBuffer::IsDecoding(const tAnimation& animation) const {
    if (GetDecodedAddress() != reinterpret_cast<uintptr_t>(animation.mData)) return false;
    // Bytes at the same address may since hold another animation: the streams go on only from frames,
    // a mask and a read position that are this animation's.
    if (mStreams[0].mFrame >= animation.mNumFrames || mStreams[1].mFrame >= animation.mNumFrames) return false;
    // The stream at the higher frame holds the live mask and read positions. Its mask offset must
    // be the row of its frame: with masks at 42 and 2 bytes a row, frame 6 has to stand at 54.
    const tStream& right = mStreams[mStreams[0].mFrame > mStreams[1].mFrame ? 0 : 1];
    return right.mMask == animation.mMaskOffset + right.mFrame * animation.mMaskBytes &&
           right.mRead >= animation.mDataOffset && right.mRead <= animation.mSize;
}

void cAnimDecompressionBuffer::Initialise(const tAnimChannelInfo& description) {
    const tBlockLayout layout = BlockLayout(description);
    mSkeletonKey = description.mSkeletonKey;
    // This is the size the description needs, not that of the pool's block, which may be larger.
    // Decode compares it with the same function's result.
    mBlockSize = cAnimDecompressionBufferManager::GetBufferSize(description);
    for (int32_t i = 0; i < 2; ++i) {
        mStreams[i].mValues = layout.mValues[i];
        mStreams[i].mKeyFrames = layout.mKeyFrames[i];
    }
    SetDecodedAddress(0);
    ResetDecoder();
    const uint32_t guard = GUARD;
    // The guard is placed by stream 1's offset, so it can be written only after the layout is
    // stored. Values and key frames are left unset, as the reset makes the next Seek fill them.
    std::memcpy(Block() + mStreams[1].mKeyFrames + 2 * description.mNumTracks, &guard, sizeof(guard));
}

// Only the positions are forgotten. NO_FRAME in either stream is enough to make Seek start again
// from frame 0.
void cAnimDecompressionBuffer::ResetDecoder() {
    for (tStream& stream : mStreams) {
        stream.mFrame = NO_FRAME;
        stream.mRead = 0;
        stream.mMask = 0;
    }
}

void cAnimDecompressionBuffer::CopyFrom(const cAnimDecompressionBuffer& other) {
    if (&other == this) return;
    // A buffer of size 0 is not in use, and one laid out differently cannot take the bytes.
    // Resetting instead costs the next decode a walk from frame 0 but still leads to the right
    // pose.
    if (mBlockSize == 0 || !HasLayoutOf(other)) {
        ResetDecoder();
        return;
    }
    // Every position in the header is an offset, so the copy needs no re-pointing.
    std::memcpy(Block(), other.Block(), mBlockSize);
}

// Fills one stream with every track's first key, its values packed in table order, and leaves the
// read position at the first later key. Key frame 0 is right for each track because
// tAnimation::Read insists on a key there.
void cAnimDecompressionBuffer::DecodeFirstFrame(const tAnimation& animation, int32_t stream) {
    tStream& s = mStreams[stream];
    float* values = Values(stream);
    uint16_t* keyFrames = KeyFrames(stream);
    uint32_t p = animation.mDataOffset;
    for (uint32_t t = 0; t < animation.mNumTracks; ++t) {
        const uint8_t type = animation.GetTrackType(t);
        ReadFirstKey(type, animation.mData + p, values);
        p += FirstKeyBytes(type);
        values += GetAnimTrackValueFloats(type);
        keyFrames[t] = 0;
    }
    s.mRead = p;
    s.mMask = animation.mMaskOffset;
    s.mFrame = 0;
}

// Moves the pair one frame on. The stream in front, from, becomes the earlier one and into, until
// now the earlier, becomes the later at frame n + 1. Keys lie in the data by frame and then by
// track, so calls must go through the frames one by one, with from being the stream that holds the
// read position.
void cAnimDecompressionBuffer::Advance(const tAnimation& animation, int32_t from, int32_t into) {
    tStream& x = mStreams[from];
    tStream& y = mStreams[into];
    float* xValues = Values(from);
    float* yValues = Values(into);
    uint16_t* xKeys = KeyFrames(from);
    uint16_t* yKeys = KeyFrames(into);
    const uint32_t n = x.mFrame;
    const uint8_t* mask = animation.mData + x.mMask;
    uint32_t p = x.mRead;
    for (uint32_t t = 0; t < animation.mNumTracks; ++t) {
        const uint8_t type = animation.GetTrackType(t);
        const int32_t floats = GetAnimTrackValueFloats(type);
        // A set bit means that the key in front for this track lies at frame n and is now reached:
        // it stays in from as the earlier key, and the next one is read over the old value in
        // into.
        if ((mask[t / 8] >> (t % 8) & 1u) != 0) {
            // Every track is keyed at the last frame, so the search ends there at the latest.
            uint32_t g = n + 1;
            while (!animation.HasKey(t, g)) ++g;
            yKeys[t] = static_cast<uint16_t>(g);
            p = ReadLaterKey(type, animation.mData, p, xValues, yValues);
        } else {
            // Without a key at frame n the track is still between the same two keys, but the
            // streams change roles, so its values and key frames swap sides. A track keyed at 0, 3
            // and 5 swaps on leaving frames 1 and 2 and reads its key for frame 5 on leaving frame
            // 3.
            for (int32_t i = 0; i < floats; ++i) {
                const float value = xValues[i];
                xValues[i] = yValues[i];
                yValues[i] = value;
            }
            const uint16_t key = xKeys[t];
            xKeys[t] = yKeys[t];
            yKeys[t] = key;
        }
        xValues += floats;
        yValues += floats;
    }
    y.mRead = p;
    y.mFrame = static_cast<uint16_t>(n + 1);
    y.mMask = x.mMask + animation.mMaskBytes;
    // Just one stream carries the live positions; IsDecoding and the next Advance take them from
    // the one now in front.
    x.mRead = 0;
    x.mMask = 0;
}

void cAnimDecompressionBuffer::Seek(const tAnimation& animation, float time) {
    const float rate = animation.mFrameRate;
    // The frame of the earlier stream. A time before it cannot be reached by reading forward, so
    // going back beyond the current pair costs a walk from frame 0.
    const uint16_t lowest = mStreams[0].mFrame < mStreams[1].mFrame ? mStreams[0].mFrame : mStreams[1].mFrame;
    int32_t right = 1;
    // A reset state restarts whatever the time is (a long animation's time may lie past the reset frame's),
    // and so do streams decoded from another animation.
    if (mStreams[0].mFrame == NO_FRAME || mStreams[1].mFrame == NO_FRAME || !IsDecoding(animation) ||
        time < static_cast<float>(lowest) / rate) {
        SetDecodedAddress(reinterpret_cast<uintptr_t>(animation.mData));
        DecodeFirstFrame(animation, 0);
        // A single frame has no next key to read, so both streams hold frame 0 and Evaluate finds
        // equal key times.
        if (animation.mNumFrames < 2)
            DecodeFirstFrame(animation, 1);
        else
            Advance(animation, 0, 1);
    } else {
        right = mStreams[0].mFrame > mStreams[1].mFrame ? 0 : 1;
    }
    // Stops at the first frame that is not before the time, or at the last frame. At 30 frames a
    // second, 0.12 s lies past frame 3 (0.1 s), so the later stream ends at frame 4 (0.133 s).
    while (time > static_cast<float>(mStreams[right].mFrame) / rate &&
           static_cast<uint32_t>(mStreams[right].mFrame) + 1 < animation.mNumFrames) {
        Advance(animation, right, 1 - right);
        right = 1 - right;
    }
}

void cAnimDecompressionBuffer::Evaluate(const tAnimation& animation, const tAnimDecodeTarget& target, float time) {
    const int32_t left = mStreams[0].mFrame <= mStreams[1].mFrame ? 0 : 1;
    const int32_t right = 1 - left;
    const float* lValues = Values(left);
    const float* rValues = Values(right);
    const uint16_t* lKeys = KeyFrames(left);
    const uint16_t* rKeys = KeyFrames(right);
    const float rate = animation.mFrameRate;
    const int32_t evaluated = target.mEvaluatedJoints;
    for (uint32_t t = 0; t < animation.mNumTracks; ++t) {
        const uint8_t type = animation.GetTrackType(t);
        // An evaluated count of 0 or less means all joints. A track left out keeps its joint as it
        // was, but both value pointers still have to step over it.
        if (evaluated > 0 && animation.GetTrackJoint(t) >= evaluated) {
            lValues += GetAnimTrackValueFloats(type);
            rValues += GetAnimTrackValueFloats(type);
            continue;
        }
        // Each track blends between its own two keys, which can lie many frames apart, not between
        // the streams' frames. At 30 frames a second, keys at frames 0 and 3 and a time of 0.05 s
        // give u = 0.5. Equal key times, as in a one-frame animation, take the right key instead
        // of dividing by zero.
        const float tl = static_cast<float>(lKeys[t]) / rate;
        const float tr = static_cast<float>(rKeys[t]) / rate;
        float u = tl == tr ? 1.0f : (time - tl) / (tr - tl);
        const float* l = lValues;
        const float* r = rValues;
        lValues += GetAnimTrackValueFloats(type);
        rValues += GetAnimTrackValueFloats(type);
        TRANSFORM& joint = target.mJoints[animation.GetTrackJoint(t)];
        switch (type) {
            case ANIM_TRACK_RAW_TRANSLATION:
            case ANIM_TRACK_PACKED_TRANSLATION:
                joint.mTranslation = {l[0] + u * (r[0] - l[0]), l[1] + u * (r[1] - l[1]), l[2] + u * (r[2] - l[2])};
                break;
            case ANIM_TRACK_ROTATION: {
                float q[4];
                // Blended component by component and then corrected in length. No sign is matched
                // here as it is for cameras, so neighbouring keys are expected to have the same
                // sign.
                for (int32_t i = 0; i < 4; ++i) q[i] = l[i] + u * (r[i] - l[i]);
                Renormalise(q);
                joint.mRotation = {q[0], q[1], q[2], q[3]};
                break;
            }
            case ANIM_TRACK_CAMERA: {
                // Without a place for the extra value the whole track is skipped, and the camera's
                // joint keeps its rotation and translation.
                if (target.mExtraValue == nullptr) break;
                // The clamp matters because a stored component can lie slightly outside -1 to 1,
                // where acos gives no number.
                const float angleL = 2.0f * std::acos(ClampF(l[3], -1.0f, 1.0f));
                const float angleR = 2.0f * std::acos(ClampF(r[3], -1.0f, 1.0f));
                const float dx = r[4] - l[4], dy = r[5] - l[5], dz = r[6] - l[6];
                const bool cut = std::fabs(angleL - angleR) > CAMERA_CUT_ANGLE || std::fabs(r[7] - l[7]) > 1.0f ||
                                 dx * dx + dy * dy + dz * dz > 4.0f;
                // Over a jump in angle, in extra value or of more than 2 units in position, u
                // snaps to the nearer key, 0.4 to 0 and 0.6 to 1, so no picture shows a camera
                // halfway between two shots.
                if (cut) u = std::floor(u + 0.5f);
                *target.mExtraValue = l[7] + u * (r[7] - l[7]);
                // A quaternion and its negative are the same rotation; flipping the right one when
                // the dot product is negative makes the blend take the shorter way round.
                const float sign = l[0] * r[0] + l[1] * r[1] + l[2] * r[2] + l[3] * r[3] < 0.0f ? -1.0f : 1.0f;
                float q[4];
                float lengthSquared = 0.0f;
                for (int32_t i = 0; i < 4; ++i) {
                    q[i] = l[i] + u * (sign * r[i] - l[i]);
                    lengthSquared += q[i] * q[i];
                }
                // Small length errors are left alone. Larger ones are divided out exactly, and a
                // blend of zero length becomes the identity rather than a division by zero.
                if (std::fabs(1.0f - lengthSquared) > 0.005f) {
                    if (lengthSquared > 0.0f) {
                        const float length = std::sqrt(lengthSquared);
                        for (float& c : q) c /= length;
                    } else {
                        q[0] = q[1] = q[2] = 0.0f;
                        q[3] = 1.0f;
                    }
                }
                joint.mRotation = {q[0], q[1], q[2], q[3]};
                joint.mTranslation = {l[4] + u * dx, l[5] + u * dy, l[6] + u * dz};
                break;
            }
            case ANIM_TRACK_AXIS_ANGLE: {
                // Only the angle is blended, as both keys share one axis. A quaternion holds the
                // axis times the sine of half the angle, and the cosine of that half.
                const float half = (l[3] + u * (r[3] - l[3])) * 0.5f;
                const float s = AnimFastSin(half);
                joint.mRotation = {l[0] * s, l[1] * s, l[2] * s, AnimFastCos(half)};
                break;
            }
            case ANIM_TRACK_CONSTANT_TRANSLATION: joint.mTranslation = {l[0], l[1], l[2]}; break;
            case ANIM_TRACK_CONSTANT_ROTATION: joint.mRotation = {l[0], l[1], l[2], l[3]}; break;
            default: break;
        }
    }
}

bool cAnimDecompressionBuffer::Decode(const tAnimChannelInfo& description, const tAnimation& animation,
                                      const tAnimDecodeTarget& target, float time) {
    // The refusals below come before Seek and Evaluate, so a failed decode changes neither the
    // joints nor the streams.
    if (!animation.IsValid() || target.mJoints == nullptr) return false;
    if (!(time >= 0.0f)) time = 0.0f;  // a negative time, or no number at all
    if (time > animation.mDuration) time = animation.mDuration;
    if (description.mSkeletonKey != animation.mSkeletonKey) {
        dbLog("*** the anim data does not match the skeleton that it is being played on! ***\n");
        // Set on either kind of mismatch and not cleared by a later decode that succeeds.
        gAnimSkeletonMismatch = 1;
        return false;
    }
    // The block must be laid out for this description (descriptions of one block size can place their sets
    // and arrays differently); an animation needing more values or tracks than it has, or writing joints
    // the poser does not have, would write past them.
    if (description.mSkeletonKey != mSkeletonKey ||
        cAnimDecompressionBufferManager::GetBufferSize(description) != mBlockSize || !IsLaidOutFor(description) ||
        animation.mValueBytes > description.mValueSize || animation.mNumTracks > description.mNumTracks ||
        animation.mHighestJoint >= target.mNumJoints) {
        dbLog("*** the anim data does not fit the skeleton or the poser that it is being played on! ***\n");
        gAnimSkeletonMismatch = 1;
        return false;
    }
    // Evaluate reads whatever the streams hold, so Seek has to bring them round this time first.
    Seek(animation, time);
    Evaluate(animation, target, time);
    // Checked after the pose is written: it reports an overrun of the key frame arrays and does
    // not prevent it.
    if (!IsGuardIntact())
        dbAssertFailed(
            "*(unsigned int*)( mStreams[ 1 ].mBoneStreams + ( mStreams[ 1 ].mBoneStreams - mStreams[ 0 "
            "].mBoneStreams ) ) == 0xdeadbeef && \"The decompression buffer was overrun: please have this "
            "animation and its skeleton's channel info checked\"",
            __FILE__, __LINE__);
    return true;
}

// ---- The buffer manager ----

cAnimDecompressionBufferManager::~cAnimDecompressionBufferManager() { FreePools(); }

// BlockLayout in one expression, with 52 bytes ahead of the first value set and 4 for the guard at
// the end. For 28 value bytes and 2 tracks, set 1 starts at 80, the key frames at 108 and 112 and
// the guard at 116, which makes 120 bytes.
uint32_t cAnimDecompressionBufferManager::GetBufferSize(const tAnimChannelInfo& description) {
    const uint32_t n = description.mValueSize;
    const uint32_t s = description.mNumTracks;
    return (((((n + 55) & ~3u) + n + 1) & ~1u) + 4 * s + 7) & ~3u;
}

bool cAnimDecompressionBufferManager::CreateReservedPool(const tAnimChannelInfo& description, int32_t count) {
    if (count <= 0) return false;
    // Key 0 marks an unused pool: a pool of that key would be taken again and never found.
    if (description.mSkeletonKey == 0) {
        dbPrintf("Decompression buffers: a skeleton of key 0 gets no reserved pool\n");
        return false;
    }
    for (tReservedPool& pool : mReservedPools) {
        if (pool.mSkeletonKey != 0) continue;
        const uint32_t blockSize = GetBufferSize(description);
        uint8_t* base = new (MAP_ANIMATION_CORE, 0, MEM_PERM, 16) uint8_t[static_cast<size_t>(blockSize) * count];
        if (base == nullptr) {
            dbPrintf("Decompression buffers: no memory for %d blocks of %u bytes\n", count, blockSize);
            return false;
        }
        // Blocks never handed out read as free (a zero size), so releasing one is caught.
        std::memset(base, 0, static_cast<size_t>(blockSize) * count);
        pool = tReservedPool{description.mSkeletonKey, base, 0, count, blockSize, nullptr};
        return true;
    }
    dbPrintf("Decompression buffers: all %d reserved pools are in use\n", NUM_RESERVED_POOLS);
    return false;
}

bool cAnimDecompressionBufferManager::CreateSizePool(int32_t count, uint32_t blockSize) {
    // A block holds at least the header; sizes stay whole words so that every block is aligned.
    if (count <= 0 || blockSize < cAnimDecompressionBuffer::HEADER_BYTES + 4) return false;
    blockSize = AlignUp(blockSize, 4);
    for (tSizePool& pool : mSizePools) {
        // Size pools have no key, so a null base marks a free slot.
        if (pool.mBase != nullptr) continue;
        uint8_t* base = new (MAP_ANIMATION_CORE, 0, MEM_PERM, 16) uint8_t[static_cast<size_t>(blockSize) * count];
        if (base == nullptr) {
            dbPrintf("Decompression buffers: no memory for %d blocks of %u bytes\n", count, blockSize);
            return false;
        }
        std::memset(base, 0, static_cast<size_t>(blockSize) * count);
        pool = tSizePool{base, nullptr, blockSize, 0, count};
        return true;
    }
    dbPrintf("Decompression buffers: all %d size pools are in use\n", NUM_SIZE_POOLS);
    return false;
}

namespace {
// A free block's first bytes link the free list.
uint8_t* TakeBlock(uint8_t*& freeList, uint8_t* base, int32_t& used, uint32_t blockSize) {
    // Released blocks are used first. With the free list empty, exactly the first used blocks are
    // out, so the next fresh one is at index used. The caller must have checked that used is below
    // the capacity, or the block would lie past the pool.
    uint8_t* block = freeList;
    if (block != nullptr)
        std::memcpy(&freeList, block, sizeof(freeList));
    else
        block = base + static_cast<size_t>(used) * blockSize;
    ++used;
    return block;
}
void PushBlock(uint8_t*& freeList, uint8_t* block, int32_t& used) {
    // The link overwrites the start of the block, so nothing of the released buffer may be read
    // from there afterwards.
    std::memcpy(block, &freeList, sizeof(freeList));
    freeList = block;
    --used;
}
// True only for an address at the start of one of the pool's blocks; a pointer into the middle of
// a block is not accepted.
bool Holds(const uint8_t* base, int32_t capacity, uint32_t blockSize, const uint8_t* block) {
    if (base == nullptr || block < base || block >= base + static_cast<size_t>(capacity) * blockSize) return false;
    return static_cast<size_t>(block - base) % blockSize == 0;
}
}  // namespace

// Tries the skeleton's reserved pool and then the size pools, and returns null when none has a
// free block that is large enough, which callers must handle. The buffer starts out reset and goes
// back through Release.
cAnimDecompressionBuffer* cAnimDecompressionBufferManager::Acquire(const tAnimChannelInfo& description) {
    const uint32_t size = GetBufferSize(description);
    uint8_t* block = nullptr;
    if (description.mSkeletonKey != 0) {
        for (tReservedPool& pool : mReservedPools) {
            if (pool.mSkeletonKey != description.mSkeletonKey) continue;
            // Another skeleton may carry the same key with more values: its buffers go to the size pools.
            if (pool.mUsed < pool.mCapacity && pool.mBlockSize >= size)
                block = TakeBlock(pool.mFreeList, pool.mBase, pool.mUsed, pool.mBlockSize);
            // The search ends at the first pool with the key, so a second pool reserved for the
            // same key would not be drawn from.
            break;
        }
    }
    // Takes the first pool whose blocks are large enough, not the one that fits best. Pools
    // created from small to large blocks keep small skeletons from using up the large ones.
    for (int32_t i = 0; block == nullptr && i < NUM_SIZE_POOLS; ++i) {
        tSizePool& pool = mSizePools[i];
        if (pool.mBase != nullptr && pool.mBlockSize >= size && pool.mUsed != pool.mCapacity)
            block = TakeBlock(pool.mFreeList, pool.mBase, pool.mUsed, pool.mBlockSize);
    }
    if (block == nullptr) return nullptr;
    cAnimDecompressionBuffer* buffer = new (block) cAnimDecompressionBuffer;
    buffer->Initialise(description);
    return buffer;
}

void cAnimDecompressionBufferManager::Release(cAnimDecompressionBuffer* buffer) {
    if (buffer == nullptr) return;
    uint8_t* block = reinterpret_cast<uint8_t*>(buffer);
    // By address: Acquire falls back to the size pools, so a skeleton's key does not say where a block lives.
    const auto releaseInto = [buffer, block](auto& pools) {
        for (auto& pool : pools) {
            if (!Holds(pool.mBase, pool.mCapacity, pool.mBlockSize, block)) continue;
            // A zero size marks a block that is free or was never handed out. Pushing such a block
            // again would put it on the free list twice and later give it to two owners.
            if (buffer->mBlockSize == 0 || pool.mUsed <= 0) {
                dbPrintf("Decompression buffers: a buffer was released twice\n");
                return true;
            }
            // Cleared before the block goes on the free list, as the mark for the test above. It
            // holds only while mBlockSize lies outside the bytes that the free list link takes.
            buffer->mBlockSize = 0;
            PushBlock(pool.mFreeList, block, pool.mUsed);
            return true;
        }
        return false;
    };
    if (releaseInto(mReservedPools) || releaseInto(mSizePools)) return;
    // Every buffer comes from a pool: anything else is not ours to free.
    dbPrintf("Decompression buffers: a released buffer is in no pool\n");
}

int32_t cAnimDecompressionBufferManager::GetNumReservedPools() const {
    int32_t count = 0;
    // A non-zero key is what marks a reserved pool as taken, the same test CreateReservedPool uses
    // to find a slot.
    for (const tReservedPool& pool : mReservedPools) count += pool.mSkeletonKey != 0 ? 1 : 0;
    return count;
}

int32_t cAnimDecompressionBufferManager::GetNumSizePools() const {
    int32_t count = 0;
    for (const tSizePool& pool : mSizePools) count += pool.mBase != nullptr ? 1 : 0;
    return count;
}

void cAnimDecompressionBufferManager::DrawStatistics() {
    cDebugRender* debug = GetDebugRender();
    if (!sDrawStatistics || debug == nullptr) return;
    char line[64];
    float y = 0.01f;
    debug->DrawText(0.1f, y, 1.0f, 1.0f, 1.0f, 1.0f, "Skeleton decomp buffers: ", 0.0f, true, 1.0f);
    y = 0.035f;
    // Every slot gets a line, unused ones too, so a pool keeps its place on screen. The size
    // pools' heading follows from the running y and moves if the number of slots changes.
    for (int32_t i = 0; i < NUM_RESERVED_POOLS; ++i) {
        std::snprintf(line, sizeof(line), "%i :  %i / %i", i, mReservedPools[i].mUsed, mReservedPools[i].mCapacity);
        debug->DrawText(0.11f, y, 1.0f, 1.0f, 1.0f, 1.0f, line, 0.0f, true, 1.0f);
        y += 0.025f;
    }
    debug->DrawText(0.1f, y, 1.0f, 1.0f, 1.0f, 1.0f, "Size decomp buffers: ", 0.0f, true, 1.0f);
    y += 0.025f;
    for (int32_t i = 0; i < NUM_SIZE_POOLS; ++i) {
        std::snprintf(line, sizeof(line), "%i ( %i ) :  %i / %i", i, static_cast<int32_t>(mSizePools[i].mBlockSize),
                      mSizePools[i].mUsed, mSizePools[i].mCapacity);
        debug->DrawText(0.11f, y, 1.0f, 1.0f, 1.0f, 1.0f, line, 0.0f, true, 1.0f);
        y += 0.025f;
    }
}

void cAnimDecompressionBufferManager::FreePools() {
    // Frees the memory under any buffer still handed out, so buffers must be released or dropped
    // first. Resetting each slot leaves it free for a new pool and lets the destructor run after
    // Clear without freeing anything twice.
    for (tReservedPool& pool : mReservedPools) {
        delete[] pool.mBase;
        pool = tReservedPool{};
    }
    for (tSizePool& pool : mSizePools) {
        delete[] pool.mBase;
        pool = tSizePool{};
    }
}

void cAnimDecompressionBufferManager::Clear() { FreePools(); }

cAnimDecompressionBufferManager& GetAnimDecompressionBufferManager() {
    // Built on the first call and shared by all callers; its pools are freed when the program's
    // static objects are destroyed.
    static cAnimDecompressionBufferManager manager;
    return manager;
}
