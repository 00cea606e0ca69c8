// The clothing manager's record of dispensed clothing: which dispenser gave each worn part, the
// part group emotes, and the clothing part table's flags.
#include "source/common/ai/clothingmanager/clothingmanager.h"

#include <cstdio>
#include <cstring>

#include "library/systemlib/common/debug.h"
#include "library/systemlib/common/hash.h"
#include "library/systemlib/common/memory.h"
#include "library/systemlib/common/memorynanny.h"
#include "source/common/assets/assetfactoryobjects/item/gameobjectitems.h"
#include "source/common/assets/gameactors/gameactor.h"
#include "source/common/online/onlinesession.h"
#include "source/common/storage/playerdatatracker.h"

namespace {

// The groups in the order their restored emote is chosen.
constexpr int32_t GROUP_OF_PART[cClothingManager::NUM_PARTS] = {
    cClothingManager::GROUP_HEADWEAR, cClothingManager::GROUP_HEAD, cClothingManager::GROUP_HEAD,
    cClothingManager::GROUP_BODY,     cClothingManager::GROUP_BODY, cClothingManager::GROUP_BODY,
    cClothingManager::GROUP_FEET};

// One listed part is enough to claim its whole group. A definition that lists only part 4 touches
// the body group, so RecordClothingSources handles parts 3, 4 and 5 together.
bool TouchesGroup(const cClothingDispenserItem& part, int32_t group) {
    for (int32_t p = 0; p < cClothingManager::NUM_PARTS; ++p)
        if (GROUP_OF_PART[p] == group && part.mParts[p]) return true;
    return false;
}

}  // namespace

cClothingManager::cClothingManager(cScene* scene) : cPlaceholderManager(scene) {}

// Teardown runs from the inside out. The slot heaps are cut from the control heaps, so they are
// released before the control heaps are unregistered and the blocks behind them deleted.
cClothingManager::~cClothingManager() {
    if (mStatisticsFile != nullptr) std::fclose(mStatisticsFile);
    ClearCompletionQueue();
    ReleaseModelSlots();
    for (int32_t block = 0; block < NUM_PLAYER_BLOCKS; ++block) {
        // A control heap that was never registered holds -1 and is skipped; deleting its null
        // block does nothing.
        if (mControlHeaps[block] > 0) {
            cMemoryNanny::SetHeapUnchecked(mControlHeaps[block], false);
            cMemSystem::UnregisterHeap(mControlHeaps[block]);
        }
        delete[] mPlayerBlocks[block];
        mPlayerBlocks[block] = nullptr;
        mControlHeaps[block] = -1;
    }
}

// ---- Model slots ----

uint32_t cClothingManager::GetSlotHeapSize(int32_t slot) {
    // Works depth first: a slot owning 100 KB with one childless child of 50 KB needs 102400 +
    // 51200 + 36 = 153636 bytes. CreateSlotHeaps allocates exactly this much, so both must walk
    // the same child chain.
    const tClothingModelSlotInfo& info = GetClothingModelSlotInfo(slot);
    uint32_t size = static_cast<uint32_t>(info.mOwnKB) * 1024;
    // The tree is four levels deep at most; the bound only guards the table.
    int32_t child = info.mChild;
    for (int32_t steps = 0; child != CLOTHING_PART_NONE && steps < NUM_CLOTHING_MODEL_SLOTS; ++steps) {
        size += GetSlotHeapSize(child) + MEM_BLOCK_OVERHEAD;
        child = GetClothingModelSlotInfo(child).mSibling;
    }
    return size;
}

// The pointer leads into the manager's own array, so it stays valid as long as the manager does,
// but BuildModelSlots resets the record behind it.
const tClothingModelSlot* cClothingManager::GetModelSlot(int32_t player, int32_t slot) const {
    if (player < 0 || player >= NUM_PLAYERS || slot < 0 || slot >= NUM_CLOTHING_MODEL_SLOTS) return nullptr;
    return &mModelSlots[player][slot];
}

// Parent first, then children, because each child's block is allocated from the heap registered
// just before it. A failure leaves the heaps made so far in place; BuildModelSlots cleans them up
// through ReleaseModelSlots.
bool cClothingManager::CreateSlotHeaps(int32_t player, int32_t slot, int32_t parentHeap) {
    tClothingModelSlot& record = mModelSlots[player][slot];
    const uint32_t size = GetSlotHeapSize(slot);
    // Word-aligned: the sizes count the block overhead of 36 bytes exactly, which a wider alignment
    // would exceed (the pool forms of new align to 16).
    record.mHeapBlock = static_cast<uint8_t*>(
        cMemSystem::Allocate(size, MEM_PERM, parentHeap, MAP_RENDER, "Clothing heap", __FILE__, __LINE__, 4));
    if (record.mHeapBlock == nullptr) return false;
    record.mHeapBlockSize = size;
    record.mHeapSize = size;
    record.mHeap = cMemSystem::RegisterHeap(record.mHeapBlock, size, "Clothing heap", parentHeap);
    // Heap 0 is the table's answer when it is full: no slot may take the primary heap as its own.
    if (record.mHeap <= 0) {
        record.mHeap = -1;
        return false;
    }
    // The manager owns its heaps: the parts in them outlive the levels they were put on in.
    cMemoryNanny::SetHeapUnchecked(record.mHeap, true);
    for (int32_t child = GetClothingModelSlotInfo(slot).mChild; child != CLOTHING_PART_NONE;
         child = GetClothingModelSlotInfo(child).mSibling)
        if (!CreateSlotHeaps(player, child, record.mHeap)) return false;
    return true;
}

void cClothingManager::ReleaseModelSlots() {
    // Every player slot's pieces go before any heap: a model two player slots share lies in the heap of
    // the one that made it, and the other's instance reads it until that instance goes.
    for (int32_t player = 0; player < mBuiltPlayerSlots; ++player)
        for (tClothingModelSlot& slot : mModelSlots[player]) ReleaseClothingModelSlotPieces(&slot);
    // Only the root slot of each player is passed here, since the other slots' heaps lie nested
    // inside the root's block.
    for (int32_t player = 0; player < mBuiltPlayerSlots; ++player)
        ReleaseClothingModelSlot(&mModelSlots[player][CLOTHING_GROUP_ALL], true);
    // With the count at zero a second call does nothing, so a rebuild or the destructor may call
    // this again after a failed build.
    mBuiltPlayerSlots = 0;
}

bool cClothingManager::BuildModelSlots() {
    // Must come before the records are reset below, which would otherwise lose the heaps and
    // blocks they still hold.
    ReleaseModelSlots();
    static constexpr const char* CONTROL_NAMES[NUM_PLAYER_BLOCKS] = {"Clothing heap control 0",
                                                                     "Clothing heap control 1"};
    for (int32_t block = 0; block < NUM_PLAYER_BLOCKS; ++block) {
        // Control blocks survive ReleaseModelSlots and are freed only in the destructor, so a
        // rebuild reuses them.
        if (mPlayerBlocks[block] != nullptr) continue;
        mPlayerBlocks[block] = new (MAP_RENDER, 0, MEM_PERM, 16) uint8_t[PLAYER_BLOCK_SIZE];
        if (mPlayerBlocks[block] == nullptr) return false;
        mControlHeaps[block] =
            cMemSystem::RegisterHeap(mPlayerBlocks[block], PLAYER_BLOCK_SIZE, CONTROL_NAMES[block], 0);
        // The block is given back as well, so that the next call tries again instead of taking the
        // non-null pointer for a finished control heap.
        if (mControlHeaps[block] <= 0) {
            delete[] mPlayerBlocks[block];
            mPlayerBlocks[block] = nullptr;
            mControlHeaps[block] = -1;
            return false;
        }
        cMemoryNanny::SetHeapUnchecked(mControlHeaps[block], true);
    }
    for (auto& slots : mModelSlots)
        for (int32_t slot = 0; slot < NUM_CLOTHING_MODEL_SLOTS; ++slot) {
            const tClothingModelSlotInfo& info = GetClothingModelSlotInfo(slot);
            // All four players' records are reset and linked, though at most two get heaps. The
            // links are addresses within the same player's row, so they hold even when the target
            // record is reset later in the loop.
            slots[slot] = tClothingModelSlot{};
            slots[slot].mFirstChild = info.mChild != CLOTHING_PART_NONE ? &slots[info.mChild] : nullptr;
            slots[slot].mNext = info.mSibling != CLOTHING_PART_NONE ? &slots[info.mSibling] : nullptr;
        }
    // One or two, never more than NUM_PLAYER_BLOCKS, which keeps the control heap index below in
    // range.
    const int32_t count = GetPlayerSlotCount();
    for (int32_t player = 0; player < count; ++player) {
        // Raised before the heaps are made, so that a failure halfway through this player is still
        // covered by ReleaseModelSlots.
        mBuiltPlayerSlots = player + 1;
        if (!CreateSlotHeaps(player, CLOTHING_GROUP_ALL, mControlHeaps[player])) {
            dbLog("cClothingManager: the clothing heaps of player slot %d do not fit\n", player);
            ReleaseModelSlots();
            return false;
        }
    }
    dbLog("cClothingManager: model slots built for %d player slots\n", count);
    return true;
}

bool cClothingManager::IsWearing(const cClothingDispenserItem& part, int32_t player) const {
    if (player < 0 || player >= NUM_PLAYERS) return false;
    bool any = false, allFromIt = true;
    for (const tClothingSource& source : mSources[player]) {
        // Parts without a giver count neither for nor against the dispenser.
        if (source.mGiver == nullptr) continue;
        const bool fromIt = source.mGiver == &part;
        any = any || fromIt;
        allFromIt = allFromIt && fromIt;
    }
    // If an outfit dispenser gave all seven parts and another then gave the headwear, the outfit
    // no longer counts as worn, so using it again puts it on instead of taking it off. The
    // headwear dispenser needs just its one part.
    return part.mChangeEntireOutfit ? any && allFromIt : any;
}

int32_t cClothingManager::RecordClothingSources(cClothingDispenserItem* part, int32_t player) {
    // Nothing is recorded for a null definition or a player out of range.
    if (part == nullptr || player < 0 || player >= NUM_PLAYERS) return DEFAULT_EMOTE;
    tClothingSource* sources = mSources[player];
    // The giver gets back the prompt it showed before its clothing went on.
    auto clear = [](tClothingSource& source) {
        if (source.mGiver != nullptr) source.mGiver->mPromptTextId = source.mPromptTextId;
        source = tClothingSource{};
    };
    if (part->mIsReturnToDefault) {
        for (int32_t p = 0; p < NUM_PARTS; ++p) clear(sources[p]);
        for (auto& group : mEmotes[player]) group[0] = DEFAULT_EMOTE;
        return DEFAULT_EMOTE;
    }
    // Decided once before the loop, because the loop rewrites the very sources this reads and the
    // answer could flip between groups.
    const bool wearing = IsWearing(*part, player);
    int32_t emote = DEFAULT_EMOTE;
    bool chosen = false;
    // Groups run in enum order: feet, head, headwear, body.
    for (int32_t group = 0; group < NUM_GROUPS; ++group) {
        if (!TouchesGroup(*part, group)) continue;
        int32_t* emotes = mEmotes[player][group];
        if (wearing) {
            for (int32_t p = 0; p < NUM_PARTS; ++p)
                if (GROUP_OF_PART[p] == group) clear(sources[p]);
            // Only one earlier emote is kept. From a pair of 0 and 0, putting on clothing with
            // emote 7 gives 7 and 0, and taking it off gives 0 and 0.
            emotes[0] = emotes[1];
        } else {
            for (int32_t p = 0; p < NUM_PARTS; ++p) {
                if (GROUP_OF_PART[p] != group) continue;
                // If this same dispenser already gave the part, clearing first brings its own
                // prompt back before that prompt is saved again below.
                clear(sources[p]);
                // Reads the name still on record, so this has to run before the new part's name is
                // stored in mPartNames.
                sources[p].mPreviousName.Set(mPartNames[player][p].GetText());
                sources[p].mGiver = part;
                sources[p].mPromptTextId = part->mPromptTextId;
            }
            emotes[1] = emotes[0];
            emotes[0] = part->mClothingEmote;
        }
        // The first touched group decides the answer: a full outfit reports the feet group's
        // emote.
        if (!chosen) emote = emotes[0];
        chosen = true;
    }
    // Set after the loop, since each source saves the prompt shown until now. When clothing comes
    // off, clear has already restored it.
    if (!wearing) part->mPromptTextId = WORN_PROMPT_TEXT_ID;
    return emote;
}

// Names are compared by hash without regard to case. A result of 0 can mean an unknown name or an
// entry whose flags are 0.
uint32_t cClothingManager::GetPartFlags(const char* partName) const {
    const uint32_t hash = HashNameNoCase(partName != nullptr ? partName : "");
    for (int32_t i = 0; i < mPartFlagCount; ++i)
        if (mPartFlags[i].mNameHash == hash) return mPartFlags[i].mFlags;
    return 0;
}

bool cClothingManager::SetPartFlags(const char* partName, uint32_t flags) {
    const uint32_t hash = HashNameNoCase(partName != nullptr ? partName : "");
    for (int32_t i = 0; i < mPartFlagCount; ++i)
        if (mPartFlags[i].mNameHash == hash) {
            mPartFlags[i].mFlags = flags;
            return true;
        }
    // Checked after the search, so a full table of 64 still accepts new flags for a name it
    // already has.
    if (mPartFlagCount >= NUM_PART_FLAGS) return false;
    mPartFlags[mPartFlagCount++] = {hash, flags};
    return true;
}

int32_t cClothingManager::RegisterPlayerActor(const cGameActor* actor) {
    if (actor == nullptr) return -1;
    // All slots are searched before a free one is taken. With slot 0 freed and the actor in slot
    // 1, going straight to the first gap would register it twice.
    for (const cGameActor* registered : mPlayerActors)
        if (registered == actor) return -1;
    for (int32_t slot = 0; slot < NUM_PLAYERS; ++slot) {
        if (mPlayerActors[slot] != nullptr) continue;
        mPlayerActors[slot] = actor;
        return slot;
    }
    return -1;
}

bool cClothingManager::ReleasePlayerSlot(const cGameActor* actor) {
    if (actor == nullptr) return false;
    for (const cGameActor*& registered : mPlayerActors) {
        if (registered != actor) continue;
        // The other actors keep their slot numbers; the gap goes to the next actor registered.
        registered = nullptr;
        return true;
    }
    return false;
}

bool cClothingManager::RegisterPlayer(cGameActor* actor) {
    const int32_t slot = RegisterPlayerActor(actor);
    // A null actor ends here too, so the loop below can use the pointer.
    if (slot < 0) return false;
    // A part loaded before the actor came (a level restart keeps the slots) is the actor's too.
    for (int32_t part = 0; part < NUM_PARTS; ++part) {
        const char* name = mPartNames[slot][part].GetText();
        const size_t prefix = std::strlen(GetPartPrefix(part));
        // A name no longer than its prefix has no suffix to report. The test also keeps the offset
        // below inside the string.
        if (std::strlen(name) <= prefix) continue;
        actor->GetStatusInfo().SetClothingPart(part, name + prefix, 0, GetFoleyType(name + prefix, part));
    }
    return true;
}

int32_t cClothingManager::GetPlayerSlotOfActor(const cGameActor* actor) const {
    // Offline every player wears the first slot's clothing.
    if (actor == nullptr || GetConnectedMesh() == nullptr) return 0;
    for (int32_t slot = 0; slot < NUM_PLAYERS; ++slot)
        if (mPlayerActors[slot] == actor) return slot;
    // The same answer as for the actor in slot 0, so a caller that must tell them apart should
    // compare with GetRegisteredPlayerActor.
    return 0;
}
