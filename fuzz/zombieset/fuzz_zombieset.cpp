// Fuzz target of the zombie set reader: any bytes as a set file image (the first byte chooses the set)
// through the renderer's synchronous set reader, on the null device with the zombie heap. The set is
// either loaded, its render data inside the zombie heap, or refused without a record; nothing is
// written outside the heaps, and the renderer's release leaves the heap unregistered.
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "fuzz/renderfuzz.h"
#include "library/systemlib/common/memory.h"
#include "source/common/render/zombierenderer.h"

namespace {

using fuzzsupport::Check;

// A game heap standing for the primary heap and the level's load heap, made once for the run.
int32_t FuzzHeap() {
    static const int32_t heap = [] {
        constexpr size_t SIZE = 24u << 20;
        static uint8_t* block = new uint8_t[SIZE + 64];
        return cMemSystem::RegisterHeap(block, SIZE, "fuzz zombie set heap", 0);
    }();
    return heap;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1 || size > (4u << 20)) return 0;
    fuzzsupport::NullRenderObject();
    const int32_t set = data[0] % cZombieRenderer::NUM_SETS;
    const uint8_t none[cZombieRenderer::NUM_SETS] = {};
    tZombieSetChoice choice;
    choice.mPrimaryHeap = choice.mReadHeap = FuzzHeap();
    if (choice.mPrimaryHeap <= 0) return 0;
    cZombieRenderer renderer(choice, nullptr, none, false);
    const int32_t heap = renderer.GetZombieHeap();
    // The image is the caller's block, which the reader frees.
    void* image =
        size > 1 ? cMemSystem::Allocate(size - 1, MEM_TEMP, choice.mReadHeap, MAP_TEMP, "fuzz zombie set") : nullptr;
    if (image != nullptr) std::memcpy(image, data + 1, size - 1);
    renderer.OnZombieSetLoaded(nullptr, set, image, static_cast<uint32_t>(size - 1));
    const tZombieSetRecord* record = renderer.GetSetRecord(set);
    Check(!renderer.IsSetLoading(set));
    if (record != nullptr) {
        for (int32_t lod = 0; lod < cZombieRenderer::NUM_LODS; ++lod) {
            const tZombieLodModel& model = record->mLods[lod];
            Check(lod > 0 || model.mModel == nullptr);
            Check((model.mModel == nullptr) == (model.mModelHandle < 0));
            Check(model.mNumMeshes >= 0 && (model.mNumMeshes == 0 || model.mMeshes != nullptr));
        }
        Check(record->mHeads <= 5 && record->mUpperBody <= 6 && record->mTrousers <= 7 && record->mFeet <= 7);
        if (heap > 0) Check(cMemSystem::IsInHeap(heap, record));
    }
    if (heap > 0) Check(cMemSystem::CheckHeap(heap));
    Check(cMemSystem::CheckHeap(choice.mPrimaryHeap));
    return 0;
}
