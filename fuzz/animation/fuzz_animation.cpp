// Fuzz target of the compressed animation reader: any bytes as a tAnimation through its validation,
// then bound to a skeleton (a channel description of the animation's own key, sized from the first
// byte's choice: exactly, too small, or the sample character's) and decoded dry at a few times, forward
// and back. Whatever Read accepts must decode inside the buffer: the guard word stays whole, and the
// joints past the animation's are never written.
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

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool started = [] {
        fuzzsupport::QuietStart();
        return GetAnimDecompressionBufferManager().CreateSizePool(2, 1 << 19);
    }();
    if (!started) __builtin_trap();
    if (size < 1 || size > 0xFFFFFF) return 0;
    const uint8_t mode = data[0];
    uint8_t* bytes = new uint8_t[size - 1 + 1];
    std::memcpy(bytes, data + 1, size - 1);
    tAnimation animation;
    if (tAnimation::Read(bytes, static_cast<uint32_t>(size - 1), &animation)) {
        Check(animation.mDataOffset <= animation.mSize && animation.mNumFrames >= 1 && animation.mNumTracks >= 1);
        // The skeleton: one run of class 7 per up to 255 tracks, value size as the mode says.
        uint8_t description[16 + 2 * 258] = {};
        uint32_t runs = 0;
        for (uint32_t left = animation.mNumTracks; left > 0 && runs < 258; ++runs) {
            const uint32_t joints = left > 255 ? 255 : left;
            description[16 + 2 * runs] = 7;
            description[17 + 2 * runs] = static_cast<uint8_t>(joints);
            left -= joints;
        }
        const uint32_t valueSize = (mode & 1) ? animation.mValueBytes / 2 : animation.mValueBytes;
        PutWord(description + 4, (mode & 2) ? animation.mSkeletonKey + 1 : animation.mSkeletonKey);
        PutWord(description + 8, valueSize);
        PutWord(description + 12, runs);
        tAnimChannelInfo info;
        cAnimDecompressionBufferManager& manager = GetAnimDecompressionBufferManager();
        if (tAnimChannelInfo::Read(description, 16 + 2 * runs, &info)) {
            cAnimDecompressionBuffer* buffer = manager.Acquire(info);
            if (buffer != nullptr) {
                constexpr int32_t JOINTS = 257;
                TRANSFORM joints[JOINTS + 1];
                joints[JOINTS].mTranslation = {7.0f, 7.0f, 7.0f};
                float extra = 0.0f;
                const tAnimDecodeTarget target{joints, (mode & 4) ? animation.mHighestJoint : JOINTS,
                                               (mode & 8) ? &extra : nullptr};
                const float times[] = {0.0f,
                                       animation.mDuration * 0.5f,
                                       animation.mDuration,
                                       0.25f * animation.mDuration,
                                       animation.mDuration + 1.0f,
                                       -1.0f};
                for (float time : times) {
                    const bool decoded = buffer->Decode(info, animation, target, time);
                    Check(buffer->IsGuardIntact());
                    if (decoded)
                        for (int32_t j = 0; j <= animation.mHighestJoint; ++j)
                            Check(std::isfinite(joints[j].mRotation.w) && std::isfinite(joints[j].mTranslation.x));
                }
                Check(joints[JOINTS].mTranslation == (COORD3{7.0f, 7.0f, 7.0f}));
                manager.Release(buffer);
            }
        }
    }
    delete[] bytes;
    return 0;
}
