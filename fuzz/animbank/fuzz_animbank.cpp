// Fuzz target of the animation bank loader: any bytes as a bank, loaded from data into a group without
// and a group with load buffers (the first byte picks the group, the flags and the budget), and as the
// data of an asynchronous completion. Whatever is indexed must read as an animation and lie inside the
// bank's image; the indexes stay sorted and lose exactly the slot's entries when it is unloaded.
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "fuzz/fuzzsupport.h"
#include "library/renderlib/common/animbankmanager.h"
#include "library/renderlib/common/animdecompressionbuffer.h"
#include "library/systemlib/common/memory.h"

namespace {

using fuzzsupport::Check;

constexpr int32_t BUFFER_GROUP = 5;

cAnimBankManager& Banks() {
    static cAnimBankManager* banks = [] {
        cAnimBankManager* made = new cAnimBankManager;
        tAnimBankBudgets budgets;
        budgets.mBoss = {0, 2, 0};
        budgets.mWeapon = {0, 2, 0};
        budgets.mBulkActor = {1 << 16, 2, 0};
        made->Init(budgets);
        return made;
    }();
    return *banks;
}

// Every index sorted, every entry a readable animation of a loaded slot.
void CheckIndexes(const cAnimBankManager& banks) {
    for (int32_t channel = 0; channel < NUM_ANIM_BANK_CHANNELS; ++channel) {
        const cAnimBankFileInfo& index = banks.GetAnimationIndex(channel);
        Check(index.GetUsed() <= index.GetCapacity());
        for (int32_t i = 0; i < index.GetUsed(); ++i) {
            const tAnimBankEntry& entry = index.GetEntry(i);
            if (i > 0) Check(index.GetEntry(i - 1).mNameHash <= entry.mNameHash);
            Check(index.Find(entry.mNameHash) != nullptr);
            tAnimation animation;
            Check(tAnimation::Read(entry.mData, entry.mSize, &animation));
            const cAnimBankSlot* slot = banks.GetSlot(entry.mGroup, entry.mSlot);
            Check(slot != nullptr && slot->GetChannel(channel).IsOpen());
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool started = [] {
        fuzzsupport::QuietStart();
        return true;
    }();
    (void)started;
    if (size < 1 || size > 0x400000) return 0;
    const uint8_t mode = data[0];
    const uint32_t length = static_cast<uint32_t>(size - 1);
    cAnimBankManager& banks = Banks();
    const int32_t group = (mode & 1) ? BUFFER_GROUP : 0;
    const uint32_t flags = (mode >> 1) & 1;
    int32_t slot = -1;
    const bool loaded = banks.Load("fuzz.big", group, flags, 1 + (mode >> 2), 0, &slot, data + 1, length, nullptr);
    CheckIndexes(banks);
    if (loaded) {
        Check(slot >= 0 && banks.GetSlot(group, slot) != nullptr);
        if (flags != 0) Check(!banks.GetSlot(group, slot)->GetChannel(3).IsOpen());
        // The names of an index come from the channel archives; finding each through the slot's own name
        // table (which may hold a name twice) gives the indexed bytes or others of the archive.
        for (int32_t channel = 0; channel < NUM_ANIM_BANK_CHANNELS; ++channel) {
            const cAnimBankFileInfo& index = banks.GetAnimationIndex(channel);
            for (int32_t i = 0; i < index.GetUsed() && i < 64; ++i) {
                const tAnimBankEntry& entry = index.GetEntry(i);
                uint32_t entrySize = 0;
                const uint8_t* found = banks.GetSlot(group, slot)->FindEntry(channel, entry.mName, &entrySize);
                if (found == entry.mData) Check(entrySize == entry.mSize);
            }
        }
        banks.UnloadBank(group, slot);
        for (int32_t channel = 0; channel < NUM_ANIM_BANK_CHANNELS; ++channel)
            Check(banks.GetAnimationIndex(channel).GetUsed() == 0);
    } else if (slot >= 0) {
        Check(banks.GetBudget(group, slot) == -1);
    }
    // The same bytes as an asynchronous completion, which takes the block over.
    tAnimBankLoadRequest request;
    request.mData = new (MAP_ANIMATION_DATA, 0, MEM_PERM) uint8_t[length > 0 ? length : 1];
    if (length > 0) std::memcpy(request.mData, data + 1, length);
    request.mSize = length;
    request.mScriptName = "fuzz";
    banks.Load(request);
    Check(request.mData == nullptr);
    CheckIndexes(banks);
    banks.UnloadAll(false);
    return 0;
}
