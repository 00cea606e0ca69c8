// Fuzz target of the render back end's small readers; the first byte picks the reader. 0: the rest as
// command words, walked with the one length function and run by the executor on the null device, a
// second copy registered beside it so that far calls and jumps have somewhere to go. Every run must end
// and leave the device's named events balanced. 1: an occluder mesh and a view of it (occludermesh.h)
// into the occlusion volume builder, whose volume must stay within its planes.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "fuzz/fuzzsupport.h"
#include "fuzz/render/occludermesh.h"
#include "library/renderlib/common/commandbuffer.h"
#include "library/renderlib/common/occluder.h"
#include "platform/graphics/graphics.h"

namespace {

void Check(bool condition) {
    if (!condition) __builtin_trap();
}

void RunCommands(const uint8_t* data, size_t size) {
    const size_t count = size / 4;
    if (count == 0) return;
    std::vector<uint32_t> words(count);
    std::memcpy(words.data(), data, count * 4);
    std::vector<uint32_t> other(words);
    // Far references in the block name regions 0 and 1: the two copies, registered first.
    const int32_t first = RegisterCommandRegion(words.data(), static_cast<uint32_t>(count));
    const int32_t second = RegisterCommandRegion(other.data(), static_cast<uint32_t>(count));
    uint32_t walked = 0;
    for (uint32_t i = 0; i < count; i += GetCommandLength(words[i])) ++walked;
    Check(walked <= count);
    graphics::cNullDevice device;
    cCommandExecutor executor(device);
    executor.Execute(words.data(), 0);
    Check(device.GetEventDepth() == 0);
    UnregisterCommandRegion(second);
    UnregisterCommandRegion(first);
}

void BuildOccluder(const uint8_t* data, size_t size) {
    tOccluderMesh mesh;
    fuzzrender::tOccluderView view;
    fuzzrender::ReadOccluderInput(data, size, &mesh, &view);
    tOccluderEntry entry;
    entry.mMesh = &mesh;
    for (int32_t i = 0; i < OCCLUDER_MAX_VIEWS; ++i) entry.mViewWords[i] = 0x100u + static_cast<uint32_t>(i);
    tOccluderVolume volume;
    volume.mOwnerWord = 0xFEED;
    const bool accepted = BuildOccluderVolume(entry, volume, view.mEye, view.mDirection, view.mViewIndex);
    Check(volume.mPlaneCount >= 1 && volume.mPlaneCount <= OCCLUDER_MAX_PLANES);
    Check(volume.mOwnerWord == 0xFEED);
    const bool viewKnown = view.mViewIndex >= 0 && view.mViewIndex < OCCLUDER_MAX_VIEWS;
    Check(volume.mViewWord == (viewKnown ? 0x100u + static_cast<uint32_t>(view.mViewIndex) : 0u));
    if (!accepted) Check(volume.mPlaneCount == 1 && volume.mPlanes[0] == COORD4(0.0f, 0.0f, 0.0f, 1.0f));
    for (int32_t i = 0; i < volume.mPlaneCount; ++i) Check(volume.mSelectors[i][0] <= 1u);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool started = (fuzzsupport::QuietStart(), true);
    (void)started;
    if (size < 1) return 0;
    switch (data[0]) {
        case 0: RunCommands(data + 1, size - 1); break;
        case 1: BuildOccluder(data + 1, size - 1); break;
        default: break;
    }
    return 0;
}
