// Fuzz target of the compressed animation reader: any bytes as a tAnimation through its validation,
// then bound to a skeleton (a channel description of the animation's own key, sized from the first
// byte's choice: exactly, too small, or the sample character's) and decoded dry at a few times, forward
// and back. Then, through the same buffer and without a reset, a copy of the bytes at another address
// and the same animation under a description of another layout, and a copy of the buffer's state into
// a buffer of that other layout. Whatever Read accepts must decode inside the buffer: the guard word
// stays whole, every joint written is finite, and the joint past the target's last is never written.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "fuzz/fuzzsupport.h"
#include "library/renderlib/common/animdecompressionbuffer.h"

namespace {

using fuzzsupport::Check;

void PutWord(uint8_t* bytes, uint32_t value) {
    for (int32_t i = 0; i < 4; ++i) bytes[i] = static_cast<uint8_t>(value >> (8 * i));
}

constexpr int32_t JOINTS = 257;
const COORD3 SENTINEL{7.0f, 7.0f, 7.0f};

// The skeleton: one run of class 7 per up to 255 tracks, of the value size and key given.
bool Describe(uint32_t key, uint32_t valueSize, uint32_t tracks, uint8_t* bytes, tAnimChannelInfo* info) {
    uint32_t runs = 0;
    for (uint32_t left = tracks; left > 0 && runs < 258; ++runs) {
        const uint32_t joints = left > 255 ? 255 : left;
        bytes[16 + 2 * runs] = 7;
        bytes[17 + 2 * runs] = static_cast<uint8_t>(joints);
        left -= joints;
    }
    PutWord(bytes + 4, key);
    PutWord(bytes + 8, valueSize);
    PutWord(bytes + 12, runs);
    return tAnimChannelInfo::Read(bytes, 16 + 2 * runs, info);
}

// Decodes at a few times, forward and back, checking the buffer and the joints after each decode.
void DecodeAll(cAnimDecompressionBuffer* buffer, const tAnimChannelInfo& info, const tAnimation& animation,
               TRANSFORM* joints, const tAnimDecodeTarget& target) {
    const float times[] = {
        0.0f, animation.mDuration * 0.5f, animation.mDuration, 0.25f * animation.mDuration, animation.mDuration + 1.0f,
        -1.0f};
    for (float time : times) {
        const bool decoded = buffer->Decode(info, animation, target, time);
        Check(buffer->IsGuardIntact());
        Check(joints[target.mNumJoints].mTranslation == SENTINEL);
        if (!decoded) continue;
        for (int32_t j = 0; j <= animation.mHighestJoint; ++j) {
            const TRANSFORM& joint = joints[j];
            Check(std::isfinite(joint.mRotation.x) && std::isfinite(joint.mRotation.y) &&
                  std::isfinite(joint.mRotation.z) && std::isfinite(joint.mRotation.w) &&
                  std::isfinite(joint.mTranslation.x) && std::isfinite(joint.mTranslation.y) &&
                  std::isfinite(joint.mTranslation.z));
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool started = [] {
        fuzzsupport::QuietStart();
        return GetAnimDecompressionBufferManager().CreateSizePool(2, 1 << 19);
    }();
    if (!started) __builtin_trap();
    if (size < 1 || size > 0xFFFFFF) return 0;
    const uint8_t mode = data[0];
    const uint32_t length = static_cast<uint32_t>(size - 1);
    uint8_t* bytes = new uint8_t[length + 1];
    std::memcpy(bytes, data + 1, length);
    tAnimation animation;
    if (tAnimation::Read(bytes, length, &animation)) {
        Check(animation.mDataOffset <= animation.mSize && animation.mNumFrames >= 1 && animation.mNumTracks >= 1);
        // The value size exactly, or too small as the mode says; the key the animation's or another.
        const uint32_t valueSize = (mode & 1) ? animation.mValueBytes / 2 : animation.mValueBytes;
        const uint32_t key = (mode & 2) ? animation.mSkeletonKey + 1 : animation.mSkeletonKey;
        uint8_t description[16 + 2 * 258] = {};
        tAnimChannelInfo info;
        cAnimDecompressionBufferManager& manager = GetAnimDecompressionBufferManager();
        if (Describe(key, valueSize, animation.mNumTracks, description, &info)) {
            cAnimDecompressionBuffer* buffer = manager.Acquire(info);
            if (buffer != nullptr) {
                TRANSFORM joints[JOINTS + 1];
                float extra = 0.0f;
                const tAnimDecodeTarget target{joints, (mode & 4) ? animation.mHighestJoint : JOINTS,
                                               (mode & 8) ? &extra : nullptr};
                joints[target.mNumJoints].mTranslation = SENTINEL;
                DecodeAll(buffer, info, animation, joints, target);

                // The same animation at another address, through the streams the first left.
                uint8_t* copy = new uint8_t[length + 1];
                std::memcpy(copy, bytes, length);
                tAnimation moved;
                Check(tAnimation::Read(copy, length, &moved));
                DecodeAll(buffer, info, moved, joints, target);

                // A description of another layout (more values, or more tracks: of one block size at
                // times), through the buffer laid out for the first, and into a buffer of its own.
                uint8_t otherDescription[16 + 2 * 258] = {};
                tAnimChannelInfo other;
                const uint32_t moreTracks = (mode & 16) ? animation.mNumTracks + 1 + (mode >> 5) : animation.mNumTracks;
                if (Describe(key, valueSize + ((mode & 16) ? 0 : 4u * (1 + (mode >> 5))), moreTracks, otherDescription,
                             &other)) {
                    DecodeAll(buffer, other, moved, joints, target);
                    cAnimDecompressionBuffer* second = manager.Acquire(other);
                    if (second != nullptr) {
                        second->CopyFrom(*buffer);
                        Check(second->IsGuardIntact());
                        DecodeAll(second, other, moved, joints, target);
                        manager.Release(second);
                    }
                }
                delete[] copy;
                manager.Release(buffer);
            }
        }
    }
    delete[] bytes;
    return 0;
}
