// The bulk renderer: draw records built and sorted once from the models, and per frame one block of
// command words per set in the bulk command buffer, copied from the models' own lists with the states
// that repeat between consecutive records left out.
#include "library/renderlib/common/bulkrenderer.h"

#include <algorithm>
#include <cstring>

#include "library/renderlib/common/commandbuffer.h"
#include "library/renderlib/common/dynamictextureset.h"
#include "library/renderlib/common/modelarchive.h"
#include "library/renderlib/common/renderobject.h"
#include "library/renderlib/common/shaderconstantset.h"
#include "library/renderlib/nextgen/nextgenmesh.h"
#include "library/systemlib/common/debug.h"
#include "library/systemlib/common/memory.h"

namespace {

// Commands and handles share 24 bits: masking turns a handle of -1 into 0xFFFFFF, which is how
// "none" is written into a command word.
constexpr uint32_t ARGUMENT_MASK = 0xFFFFFFu;
// A command reference holds the region number in its top 8 bits and a word offset into that region
// in the low 24, so region 3, word 16 is 0x03000010.
constexpr uint32_t REGION_BITS = 0xFF000000u;
constexpr uint32_t OFFSET_BITS = 0xFFFFFFu;
// A strip list's walk follows at most this many jumps and calls, and calls nest at most this deep.
constexpr int32_t MAX_LIST_JUMPS = 16;
constexpr int32_t MAX_LIST_CALL_DEPTH = 4;
// The words of the instanced mode's per-record commands: shader context, the instance request, the jump.
constexpr uint32_t INSTANCED_RECORD_WORDS = 1 + 5 + 2;
// One instance of an instanced draw takes three words: the pose reference, the number 1 and the
// constant set stack node, -1 for none.
constexpr uint32_t INSTANCE_ENTRY_WORDS = 3;
// The closing stack node words and CMD_RET.
constexpr uint32_t CLOSING_WORDS = 3;

// Two buffers used in turn. Writes go to the current one, so the words of the other stay as they
// were left until a swap makes it current again.
struct tBulkCommandBuffers {
    uint32_t* mWords[2] = {};
    int32_t mRegions[2] = {-1, -1};
    uint32_t mPosition[2] = {};  // write positions in words
    int32_t mCurrent = 0;
    // The furthest position committed in either buffer. A swap keeps it; releasing the buffers
    // sets it back to zero.
    uint32_t mHighWaterMark = 0;
};
tBulkCommandBuffers gBulkBuffers;
bool gInsideBulk = false;
// START_BULK_RENDERING of the draw in progress, written with its first node: a set that adds no node
// leaves no marker for whatever node comes next.
bool gMarkerPending = false;
uint32_t gMarkerArgument = 0;

uint32_t Handle24(int32_t handle) { return static_cast<uint32_t>(handle) & ARGUMENT_MASK; }

// The reference of a word of the current bulk buffer.
uint32_t BulkReference(const uint32_t* word) {
    // The word must lie in the current buffer, since region and offset are both taken from it.
    // Word 100 of a buffer registered as region 5 gives 0x05000064. A reference taken before a
    // swap still names the buffer it was made from.
    const int32_t current = gBulkBuffers.mCurrent;
    return static_cast<uint32_t>(gBulkBuffers.mRegions[current]) << 24 |
           static_cast<uint32_t>(word - gBulkBuffers.mWords[current]);
}

// Turns the caller's matrices into command references: most lie in one region (the frame's constant
// memory), so the region last found is tried first. Values in no region are copied into frame memory,
// since the draw side reads only inside registered regions.
class cReferenceFinder {
public:
    // The reference of count registers at values (the first given ones the caller's, the rest zero);
    // NO_COMMAND_REFERENCE when there is no room left for a copy. A reference is used only when all count
    // registers lie in its region, since the draw side reads them whole or not at all; values that end
    // near a region's end are copied.
    uint32_t Find(const COORD4* values, int32_t given, int32_t count) {
        // Addresses are compared as integers, because the pointer may belong to no relation of the
        // cached region and plain pointer comparison across arrays has no defined order.
        const uintptr_t at = reinterpret_cast<uintptr_t>(values);
        const uintptr_t bytes = static_cast<uintptr_t>(std::max(count, 0)) * sizeof(COORD4);
        const uintptr_t end = mBase + static_cast<uintptr_t>(mWords) * 4u;
        // The size test subtracts from the end instead of adding to the address, so it cannot
        // wrap. With 64 bytes left in the region, four registers (64 bytes) pass and five go on to
        // the slower path below.
        if (mBase != 0 && at >= mBase && at < end && (at - mBase) % 4u == 0 && bytes <= end - at)
            return mRegion | static_cast<uint32_t>((at - mBase) / 4u);
        // The cached region did not hold the values, so the full search runs. Its result also
        // replaces the cache, even when the values turn out to run past the region's end and are
        // copied.
        const uint32_t reference = FindCommandReference(values);
        if (reference != NO_COMMAND_REFERENCE) {
            const uint32_t region = reference & REGION_BITS;
            // The region's bits alone are a reference to its word 0, so this gives the whole
            // region's length and, in the next step, its base address.
            mWords = GetCommandReferenceWordsLeft(region);
            mBase = reinterpret_cast<uintptr_t>(ResolveCommandReference(region, mWords * 4u));
            mRegion = region;
            // Resolving with the full byte count is the test that the registers all fit. If it
            // gives null, the reference is dropped and the copy is made.
            if (ResolveCommandReference(reference, static_cast<uint32_t>(bytes))) return reference;
        }
        COORD4* copy = cSubmitRender::Instance().AllocateCOORD4s(count);
        if (!copy) return NO_COMMAND_REFERENCE;
        // Just the caller's registers are read from values; the padding is zeroed after them. For
        // one pose matrix, given is 3 and count is 4: three rows are copied and the fourth becomes
        // zero. This padding exists only in a copy, as a direct reference takes whatever words
        // follow in place.
        std::memcpy(copy, values, static_cast<size_t>(std::min(given, count)) * sizeof(COORD4));
        for (int32_t i = given; i < count; ++i) copy[i] = COORD4{0.0f, 0.0f, 0.0f, 0.0f};
        return FindCommandReference(copy);
    }
    // Four registers of the identity, made once per draw in frame memory.
    uint32_t Identity() {
        // The first success is kept for the finder's lifetime. A failed allocation leaves the
        // member at NO_COMMAND_REFERENCE, so the next call tries again.
        if (mIdentity != NO_COMMAND_REFERENCE) return mIdentity;
        COORD4* rows = cSubmitRender::Instance().AllocateCOORD4s(4);
        if (!rows) return NO_COMMAND_REFERENCE;
        const MATRIX44 identity;
        std::memcpy(rows, identity.m, sizeof(identity.m));
        mIdentity = FindCommandReference(rows);
        return mIdentity;
    }

private:
    // Zero means no region is cached yet, and Find then goes straight to the search.
    uintptr_t mBase = 0;
    uint32_t mWords = 0;
    uint32_t mRegion = 0;
    uint32_t mIdentity = NO_COMMAND_REFERENCE;
};

// The three state hashes compare as signed numbers.
bool RecordBefore(const tDrawNodeInfo& a, const tDrawNodeInfo& b) {
    // Lower translucency values come first, ahead of any state grouping, so the hashes order
    // records only within one translucency value.
    if (a.mTranslucent != b.mTranslucent) return a.mTranslucent < b.mTranslucent;
    // Shader is compared before textures and textures before buffers. Neighbours therefore tend to
    // share state, which CopyFilteredCommands uses to leave out repeats. The cast matters for
    // large hashes: 0x80000000 is negative and sorts before 0x00000001.
    const int32_t pairs[3][2] = {{static_cast<int32_t>(a.mShaderHash), static_cast<int32_t>(b.mShaderHash)},
                                 {static_cast<int32_t>(a.mTextureHash), static_cast<int32_t>(b.mTextureHash)},
                                 {static_cast<int32_t>(a.mBufferHash), static_cast<int32_t>(b.mBufferHash)}};
    for (const auto& pair : pairs)
        if (pair[0] != pair[1]) return pair[0] < pair[1];
    // Equal records must compare as not before each other, as std::stable_sort requires; they then
    // keep the order in which the constructor built them.
    return false;
}

// Reads a strip's list as the draw side would: from an entry, through CMD_REF jumps and near calls, one
// command at a time, never outside the list's region.
class cListReader {
public:
    // An entry without a reference leaves mWords null, and Next then returns null at once, so
    // callers can walk a missing list without a test of their own. A reader goes through its list
    // once; a second pass needs a new reader.
    explicit cListReader(uint32_t entry) {
        if (entry == NO_COMMAND_REFERENCE) return;
        mRegion = entry & REGION_BITS;
        mTotal = GetCommandReferenceWordsLeft(mRegion);
        mWords = static_cast<const uint32_t*>(ResolveCommandReference(mRegion, mTotal * 4u));
        mBase = mAt = entry & OFFSET_BITS;
    }
    // The next command other than a jump, call or return from a call; null at the list's end (CMD_END,
    // the closing CMD_RET) or at anything that cannot be followed.
    const uint32_t* Next(uint32_t* length) {
        // Bounded: every pass round the loop that does not return follows a counted jump or call, or
        // returns from one.
        while (mWords) {
            // Both the command's first word and its whole length have to lie inside the region, so
            // callers may read the payload of a returned command without checking bounds again.
            if (mAt >= mTotal) return nullptr;
            const uint32_t* command = mWords + mAt;
            const uint32_t opcode = CommandOpcode(*command);
            *length = GetCommandLength(*command);
            if (mAt + *length > mTotal) return nullptr;
            if (opcode == CMD_END) return nullptr;
            if (opcode == CMD_RET) {
                // A return with no call open is the end of the list itself. With a call open, the
                // walk goes on at the word after that call.
                if (mDepth == 0) return nullptr;
                mAt = mReturns[--mDepth];
                continue;
            }
            if (opcode == CMD_REF || opcode == CMD_CALL) {
                // The count runs over the reader's whole life and is not reset by returns. The
                // seventeenth jump or call ends the walk, which is what stops a list that jumps
                // back to itself.
                if (++mJumps > MAX_LIST_JUMPS) return nullptr;
                // Targets count from the list's entry, not from the command being read. A jump's
                // argument is signed: from entry word 100, -20 leads to word 80. A call's is
                // unsigned. The sum is made in 64 bits so that a target before the region shows up
                // as negative.
                const int64_t target = opcode == CMD_REF ? static_cast<int64_t>(mBase) + CommandSignedArgument(*command)
                                                         : static_cast<int64_t>(mBase) + CommandArgument(*command);
                if (target < 0 || target >= static_cast<int64_t>(mTotal)) return nullptr;
                // A near call keeps the caller's base, as the draw side runs it: the callee's jumps and
                // calls count from the list's entry too.
                if (opcode == CMD_CALL) {
                    if (mDepth == MAX_LIST_CALL_DEPTH) return nullptr;
                    // The saved position is the word after the call. The depth test just above
                    // keeps this write inside mReturns.
                    mReturns[mDepth++] = mAt + *length;
                }
                mAt = static_cast<uint32_t>(target);
                continue;
            }
            // A mesh list carries no address; anything that leaves the region ends the walk.
            if (opcode == CMD_CALL_FAR || opcode == CMD_REF_FAR) return nullptr;
            // The position moves on before the command is handed out, so the caller may stop at
            // any command or simply call Next again.
            mAt += *length;
            return command;
        }
        return nullptr;
    }

private:
    const uint32_t* mWords = nullptr;
    uint32_t mRegion = 0;
    uint32_t mTotal = 0;
    // The entry's word offset, fixed for the whole walk because jump and call targets are counted
    // from it; mAt is the part that moves.
    uint32_t mBase = 0;
    uint32_t mAt = 0;
    int32_t mJumps = 0;
    int32_t mDepth = 0;
    uint32_t mReturns[MAX_LIST_CALL_DEPTH] = {};
};

// Vertex registers for a record's pose: three per matrix, rounded up to a multiple of four. One
// matrix needs 3 and gets 4, two need 6 and get 8, four need exactly 12. A negative count is taken
// as zero.
uint32_t RegistersOf(int32_t poseMatrixCount) {
    const uint32_t registers = static_cast<uint32_t>(std::max(poseMatrixCount, 0)) * 3u;
    return (registers + 3u) & ~3u;
}

}  // namespace

// ---- The bulk command buffers ----

bool CreateBulkCommandBuffers() {
    // Starting from a release makes a repeated call replace the old buffers instead of leaking
    // them; it also resets the current index and the high-water mark.
    ReleaseBulkCommandBuffers();
    for (int32_t i = 0; i < 2; ++i) {
        // This form of new can return null, so the pointer is tested before the words are filled
        // and registered.
        uint32_t* words = new (MAP_RENDER_BULKRENDERER, 0, MEM_PERM) uint32_t[BULK_COMMAND_BUFFER_WORDS];
        gBulkBuffers.mWords[i] = words;
        if (words) {
            // Filling with CMD_END makes a walk that runs into words not yet written stop there.
            for (uint32_t w = 0; w < BULK_COMMAND_BUFFER_WORDS; ++w) words[w] = MakeCommand(CMD_END, 0);
            gBulkBuffers.mRegions[i] = RegisterCommandRegion(words, BULK_COMMAND_BUFFER_WORDS);
        }
        // It is both buffers or none: if either allocation or registration fails, the first buffer
        // is given back too. BulkCommandBuffersExist relies on this.
        if (!words || gBulkBuffers.mRegions[i] < 0) {
            dbPrintf("The bulk command buffers cannot be made\n");
            ReleaseBulkCommandBuffers();
            return false;
        }
    }
    return true;
}

void ReleaseBulkCommandBuffers() {
    for (int32_t i = 0; i < 2; ++i) {
        // The region goes before its memory, so that no registered region names freed words. A
        // negative region was not registered, and deleting a null pointer does nothing, so
        // half-made or already released buffers pass through here too.
        if (gBulkBuffers.mRegions[i] >= 0) UnregisterCommandRegion(gBulkBuffers.mRegions[i]);
        delete[] gBulkBuffers.mWords[i];
    }
    gBulkBuffers = tBulkCommandBuffers{};
}

// Testing the first buffer is enough, because creation leaves either both buffers or neither.
bool BulkCommandBuffersExist() { return gBulkBuffers.mWords[0] != nullptr; }

// Makes the other buffer current and starts it from its first word. References into the buffer
// just left keep their words until the second swap from here, after which new blocks overwrite
// them.
void SwapBulkCommandBuffers() {
    gBulkBuffers.mCurrent ^= 1;
    gBulkBuffers.mPosition[0] = gBulkBuffers.mPosition[1] = 0;
}

// Hands out room at the current position without moving it. Until CommitBulkCommands is called,
// another reservation would return the same words, so each block is reserved, written and
// committed before the next is begun.
uint32_t* ReserveBulkCommands(uint32_t words) {
    const int32_t current = gBulkBuffers.mCurrent;
    uint32_t* start = gBulkBuffers.mWords[current];
    if (!start) return nullptr;
    const uint32_t used = gBulkBuffers.mPosition[current];
    // Comparing with the room left avoids the overflow that used + words could have. With 100
    // words left, a request for 100 fits and 101 is refused; a full buffer refuses even a request
    // for zero.
    if (used >= BULK_COMMAND_BUFFER_WORDS || words > BULK_COMMAND_BUFFER_WORDS - used) {
        dbPrintf("Out of command buffer budget: %u words wanted, %u in use\n", words, used);
        dbAssert(0 && "Out of command buffer budget.");
        return nullptr;
    }
    return start + used;
}

// Takes the address one past the last word written and makes it the new position. Reserving 500
// words and committing start + 120 leaves the other 380 for the next block, which is why callers
// can reserve for the worst case.
void CommitBulkCommands(const uint32_t* end) {
    const int32_t current = gBulkBuffers.mCurrent;
    const uint32_t* start = gBulkBuffers.mWords[current];
    // An end outside the current buffer leaves the position as it was, so the next reservation
    // starts where the rejected block did. An end from the other buffer is caught here too.
    if (!start || end < start || end > start + BULK_COMMAND_BUFFER_WORDS) {
        dbAssert(0 && "Memory has been stomped or wrong argument.");
        return;
    }
    const uint32_t position = static_cast<uint32_t>(end - start);
    gBulkBuffers.mPosition[current] = position;
    gBulkBuffers.mHighWaterMark = std::max(gBulkBuffers.mHighWaterMark, position);
}

int32_t GetCurrentBulkCommandBuffer() { return gBulkBuffers.mCurrent; }
// Null before the buffers are made and for an index other than 0 or 1.
const uint32_t* GetBulkCommandBuffer(int32_t index) {
    return index == 0 || index == 1 ? gBulkBuffers.mWords[index] : nullptr;
}
uint32_t GetBulkCommandWordsUsed() { return gBulkBuffers.mPosition[gBulkBuffers.mCurrent]; }
uint32_t GetBulkCommandHighWaterMark() { return gBulkBuffers.mHighWaterMark; }

// ---- Creation and destruction ----

cBulkRenderer& cBulkRenderer::Instance() {
    static cBulkRenderer renderer;
    return renderer;
}

// Builds in two passes: the first counts models and strips so that the arrays can be allocated at
// their final size, the second fills one record per strip. The records are then sorted, and the
// arrays beside them are filled by sorted position. Models are kept by pointer, so they must
// outlive the renderer.
cBulkRenderer::cBulkRenderer(const tBulkModelDescription* models, int32_t modelCount, int32_t instanceCapacity,
                             int32_t cutSurfaceCount, uint32_t flags, int32_t bulkTag)
    : mFlags(flags),
      mBulkTag(bulkTag),
      mInstanceCapacity(instanceCapacity),
      mCutSurfaceCount(cutSurfaceCount),
      mModelCount(models != nullptr && modelCount > 0 ? modelCount : 0) {
    const int32_t heap = cMemSystem::GetResourceHeap(CURRENT_ALLOCATION_HEAP_STACK);
    if (mModelCount == 0) return;
    // The empty parentheses zero the table, so a description without a model keeps a null entry
    // and GetModelData reports it as missing.
    mModelTable = new (MAP_RENDER_BULKRENDERER, heap, MEM_PERM) tModelData*[mModelCount]();
    int32_t strips = 0;
    for (int32_t i = 0; i < mModelCount; ++i) {
        const cModel* model = models[i].mModel;
        if (!model) continue;
        // Model data is packed while the table keeps the caller's numbering: for descriptions A,
        // null, B the table holds record 0, null, record 1. A model listed twice gets two records.
        ++mNumModelData;
        for (int32_t m = 0; m < model->GetNumDrawMeshes(); ++m)
            if (const cNextGenMesh* mesh = model->GetDrawMesh(m)) strips += mesh->GetStripCount();
    }
    if (mNumModelData > 0) mModelData = new (MAP_RENDER_BULKRENDERER, heap, MEM_PERM) tModelData[mNumModelData];
    if (strips > 0) {
        mStrips = new (MAP_RENDER_BULKRENDERER, heap, MEM_PERM) tDrawNodeInfo[strips];
        // Two entries per strip: the main list's at 2n and the block entry's list at 2n + 1.
        // mMarkedSlots is laid out the same way.
        mStateWords = new (MAP_RENDER_BULKRENDERER, heap, MEM_PERM) uint32_t[2 * static_cast<size_t>(strips)]();
        mRecordModes = new (MAP_RENDER_BULKRENDERER, heap, MEM_PERM) uint8_t[strips]();
        mRecordDrawable = new (MAP_RENDER_BULKRENDERER, heap, MEM_PERM) uint8_t[strips]();
        mMarkedSlots = new (MAP_RENDER_BULKRENDERER, heap, MEM_PERM) tMarkedSlots[2 * static_cast<size_t>(strips)];
    }
    // One failed allocation gives up the whole renderer. Release leaves the counts at zero, and
    // Draw returns early when there are no strips.
    if (!mModelTable || (mNumModelData > 0 && !mModelData) ||
        (strips > 0 && (!mStrips || !mStateWords || !mRecordModes || !mRecordDrawable || !mMarkedSlots))) {
        dbPrintf("The bulk renderer of %d models cannot be made\n", mModelCount);
        Release();
        return;
    }
    mNumStrips = strips;
    for (int32_t n = 0; n < mNumStrips; ++n) {
        mStrips[n].mDrawState[0] = 0xFFFFFFu;
        mStrips[n].mDrawState[1] = 0xFFFFFFFFu;
    }
    // Without the instanced flag the records are initialised for zero instances, whatever capacity
    // the caller passed.
    const int32_t capacity = (flags & FLAG_INSTANCED) != 0 ? instanceCapacity : 0;
    // Two running indices: data counts the models that exist, walk counts strips across all of
    // them.
    int32_t data = 0;
    int32_t walk = 0;
    for (int32_t i = 0; i < mModelCount; ++i) {
        const tBulkModelDescription& description = models[i];
        const cModel* model = description.mModel;
        if (!model) continue;
        tModelData& record = mModelData[data++];
        mModelTable[i] = &record;
        record.mModel = model;
        record.mRemap = description.mRemap;
        record.mNumMeshes = model->GetNumDrawMeshes();
        if (record.mNumMeshes > 0)
            record.mPartMasks = new (MAP_RENDER_BULKRENDERER, heap, MEM_PERM) uint64_t[record.mNumMeshes]();
        for (int32_t m = 0; m < record.mNumMeshes; ++m) {
            const cNextGenMesh* mesh = model->GetDrawMesh(m);
            const int32_t meshStrips = mesh ? mesh->GetStripCount() : 0;
            record.mNumStrips += meshStrips;
            for (int32_t j = 0; j < meshStrips && walk < mNumStrips; ++j) {
                const tRenderStrip* strip = mesh->GetStrip(j);
                const tHWDrawInfo* info = mesh->GetDrawInfo(j);
                if (record.mRemap && strip) {
                    // The model's shared materials stay changed until this renderer is destroyed.
                    if (tHWMaterial* material = model->GetHWMaterial(strip->mWords[tRenderStrip::MATERIAL])) {
                        const int32_t index = GetMaterialConstantSetIndex(*material);
                        // The material is written only when the remap gives a different index.
                        // Release looks up the reverse through the same remap, so the remap has to
                        // live as long as this renderer.
                        const int32_t remapped = record.mRemap->RemapAtCreation(index, (flags & FLAG_REMAP) >> 1);
                        if (remapped != index) material->SetMaterialShaderIndex(remapped);
                    }
                }
                if (info) mStrips[walk].Init(i, m, *info, strip ? strip->mWords : nullptr, capacity);
                // Set outside Init so that a strip without draw info still names its model and
                // mesh; lookups such as GetModelData and HasDrawableNodes go by these two.
                mStrips[walk].mModelIndex = i;
                mStrips[walk].mMeshIndex = m;
                ++walk;
            }
            if (record.mPartMasks) {
                // The model's own mesh name is preferred and the draw mesh's name stands in when
                // there is none. If both are missing, the patterns are matched against null.
                const tModelMesh* named = model->GetMesh(m);
                const char* name = named && named->mName ? named->mName : (mesh ? mesh->GetName() : nullptr);
                record.mPartMasks[m] = GetNamePatternMask(description.mPartNames, description.mNumPartNames, name);
            }
        }
    }
    dbAssert(walk == mNumStrips && "strip_walk - mStrips == mNumStrips");
    // Sorting must come before the loop below: state words, drawable flags and marked slots are
    // found by a record's position, and moving records afterwards would pair them with another
    // record's values.
    std::stable_sort(mStrips, mStrips + mNumStrips, RecordBefore);
    int32_t undrawable = 0;
    for (int32_t n = 0; n < mNumStrips; ++n) {
        mStateWords[2 * n] = GetStateWords(mStrips[n], false);
        mStateWords[2 * n + 1] = GetStateWords(mStrips[n], true);
        // Worked out once, because IsDrawn asks for it for each record and instance of a draw.
        mRecordDrawable[n] = HasDrawableNodes(mStrips[n]) ? 1 : 0;
        undrawable += mRecordDrawable[n] ? 0 : 1;
        FindMarkedSlots(mStrips[n], false, mMarkedSlots[2 * n]);
        FindMarkedSlots(mStrips[n], true, mMarkedSlots[2 * n + 1]);
    }
    if (undrawable > 0)
        dbPrintf(
            "%d of the %d draw records of a bulk renderer name node matrices outside their model or the "
            "register file: they are not drawn\n",
            undrawable, mNumStrips);
    if (mCutSurfaceCount > 0)
        for (float& value : mCutGroupValues) value = CUT_GROUP_VALUE;
}

cBulkRenderer::~cBulkRenderer() { Release(); }

// Also runs when the constructor fails. Materials are restored through the models before the
// records and arrays go. Pointers and counts are cleared at the end, so a second call finds
// nothing to do.
void cBulkRenderer::Release() {
    for (int32_t d = mNumModelData - 1; mModelData && d >= 0; --d) {
        tModelData& record = mModelData[d];
        delete[] record.mPartMasks;
        record.mPartMasks = nullptr;
        // Without a remap the constructor did not touch the model's materials, so there is nothing
        // to put back.
        if (!record.mRemap || !record.mModel) continue;
        for (int32_t m = 0; m < record.mModel->GetNumDrawMeshes(); ++m) {
            const cNextGenMesh* mesh = record.mModel->GetDrawMesh(m);
            for (int32_t j = 0; mesh && j < mesh->GetStripCount(); ++j) {
                const tRenderStrip* strip = mesh->GetStrip(j);
                tHWMaterial* material =
                    strip ? record.mModel->GetHWMaterial(strip->mWords[tRenderStrip::MATERIAL]) : nullptr;
                if (!material) continue;
                // The index is read from the material as it is now, and the remap turns it back.
                // The same strips are visited as at creation, so a material shared by several
                // strips comes up several times.
                const int32_t index = GetMaterialConstantSetIndex(*material);
                const int32_t restored = record.mRemap->RestoreAtDestruction(index);
                if (restored != index) material->SetMaterialShaderIndex(restored);
            }
        }
    }
    for (int32_t n = 0; mStrips && n < mNumStrips; ++n) mStrips[n].Release();
    delete[] mModelData;
    delete[] mModelTable;
    delete[] mStrips;
    delete[] mStateWords;
    delete[] mRecordModes;
    delete[] mRecordDrawable;
    delete[] mMarkedSlots;
    mMarkedSlots = nullptr;
    mRecordModes = nullptr;
    mRecordDrawable = nullptr;
    mModelData = nullptr;
    mModelTable = nullptr;
    mStrips = nullptr;
    mStateWords = nullptr;
    // With the counts at zero, GetModelData returns null for any index and the loops over the
    // records do not run.
    mNumModelData = mNumStrips = mModelCount = 0;
    if (mCutSurfaceVertexBuffer != -1) {
        cSubmitRender::Instance().ReleaseVertexBuffer(&mCutSurfaceVertexBuffer);
        mCutSurfaceVertexBuffer = -1;
    }
}

bool cBulkRenderer::HasDrawableNodes(const tDrawNodeInfo& record) const {
    const tModelData* data = GetModelData(record.mModelIndex);
    if (!data || !data->mModel) return false;
    // Widened to 64 bits so that first + count cannot overflow, even for extreme values read from
    // model data.
    const int64_t first = record.mFirstNodeMatrix;
    const int64_t count = record.mNodeMatrixCount;
    // Three registers a matrix from register 8, rounded up to four. A model without nodes has its root,
    // as its loader counts.
    const int64_t registers = (3 * count + 3) & ~int64_t{3};
    // The node range must lie inside the model and the registers inside the vertex register file.
    // Five matrices need 15 registers, rounded to 16, and so fill registers 8 to 23. The count of
    // at least one node lets a model that reports none still draw its root.
    return first >= 0 && count > 0 && first + count <= std::max(data->mModel->GetNumNodes(), 1) &&
           8 + registers <= cCommandExecutor::VERTEX_REGISTERS;
}

// Null covers three cases: an index out of range, a description that had no model, and a renderer
// that was released or not fully built.
const cBulkRenderer::tModelData* cBulkRenderer::GetModelData(int32_t modelIndex) const {
    return mModelTable && modelIndex >= 0 && modelIndex < mModelCount ? mModelTable[modelIndex] : nullptr;
}

uint64_t cBulkRenderer::GetPartMaskUnion(int32_t modelIndex) const {
    const tModelData* data = GetModelData(modelIndex);
    uint64_t mask = 0;
    for (int32_t m = 0; data && data->mPartMasks && m < data->mNumMeshes; ++m) mask |= data->mPartMasks[m];
    return mask;
}

// Zero, the answer for an unknown model or mesh, shares no bit with any hide mask, so such a mesh
// is not hidden by name.
uint64_t cBulkRenderer::GetMeshPartMask(int32_t modelIndex, int32_t mesh) const {
    const tModelData* data = GetModelData(modelIndex);
    return data && data->mPartMasks && mesh >= 0 && mesh < data->mNumMeshes ? data->mPartMasks[mesh] : 0;
}

const tHWMaterial* cBulkRenderer::GetRecordMaterial(const tDrawNodeInfo& record) const {
    const tModelData* data = GetModelData(record.mModelIndex);
    return data && data->mModel ? data->mModel->GetHWMaterial(record.mMaterialIndex) : nullptr;
}

// Walks a record's list up to its first draw and notes the samplers whose material texture is a
// marker, to be resolved per variant when drawing. The constructor runs it once for each of a
// record's two lists.
void cBulkRenderer::FindMarkedSlots(const tDrawNodeInfo& record, bool second, tMarkedSlots& out) const {
    out = tMarkedSlots{};
    const tModelData* data = GetModelData(record.mModelIndex);
    const tHWMaterial* material = GetRecordMaterial(record);
    // The output was cleared first, so these returns leave a count of zero. A count above zero
    // therefore implies a remap, and WriteMarkedTextures uses data.mRemap without testing it.
    if (!data || !data->mRemap || !material || !material->mTextureSlots) return;
    cListReader reader(second ? record.mBlockEntry : record.mMainEntry);
    uint32_t length = 0;
    bool logged = false;
    while (const uint32_t* command = reader.Next(&length)) {
        // Bindings after the first draw are not looked at, matching CopyFilteredCommands, which
        // stops at the same command.
        if (CommandOpcode(*command) == CMD_DRAW_INDEXED) break;
        if (CommandOpcode(*command) != SET_TEXTURE) continue;
        const uint32_t sampler = CommandSlot(*command);
        if (sampler >= static_cast<uint32_t>(material->mNumTextureSlots)) continue;
        // The marker is read from the material's slot; the command supplies just the sampler
        // number.
        const int32_t marker = material->mTextureSlots[sampler].mTexture;
        if (!cBulkMaterialRemap::IsTextureMarker(marker)) continue;
        // A sampler bound twice in one list is noted once. Two bindings of sampler 2, for example,
        // give one entry and later one texture command.
        bool listed = false;
        for (int32_t k = 0; k < out.mCount; ++k) listed = listed || out.mSampler[k] == sampler;
        if (listed) continue;
        // With the table full, further marked samplers are passed over and keep what the list
        // itself binds. The message appears once per list.
        if (out.mCount == MAX_MARKED_SLOTS) {
            if (!logged) dbPrintf("A bulk draw record binds more than %d marked textures: the rest do not vary\n",
                                  MAX_MARKED_SLOTS);
            logged = true;
            continue;
        }
        out.mSampler[out.mCount] = static_cast<uint8_t>(sampler);
        out.mMarker[out.mCount] = marker;
        ++out.mCount;
    }
}

// Here n is the position after sorting, not the order in which strips were found in the models.
// Out of range gives zero.
int32_t cBulkRenderer::GetMarkedSlotCount(int32_t n, bool second) const {
    return mMarkedSlots && n >= 0 && n < mNumStrips ? mMarkedSlots[2 * n + (second ? 1 : 0)].mCount : 0;
}

// Resolves each noted marker for the variant and binds the result to its sampler. Callers place
// this after the list's own bindings and before the draw, so that the variant's textures are the
// ones in force.
void cBulkRenderer::WriteMarkedTextures(const tMarkedSlots& marked, const tModelData& data, int32_t variant,
                                        cCommandWriter& writer) const {
    for (int32_t k = 0; k < marked.mCount; ++k) {
        const int32_t texture = data.mRemap->Resolve(marked.mMarker[k], variant);
        // A marker is no texture: what the remap leaves unresolved binds none.
        const bool bindable = texture >= 0 && texture < 0xFFFF && !cBulkMaterialRemap::IsTextureMarker(texture);
        writer.Write(SET_TEXTURE, PackSlotHandle(marked.mSampler[k], bindable ? static_cast<uint32_t>(texture) : 0xFFFFu));
    }
}

// A plain search, since the records are ordered by state and not by model. Null means either that
// no record matches or that its main list has no marked textures; in both cases there is nothing
// to vary. The pointer belongs to the renderer and lasts until Release.
const cBulkRenderer::tMarkedSlots* cBulkRenderer::FindStripMarks(int32_t modelIndex, int32_t meshIndex,
                                                                 uint32_t commands) const {
    for (int32_t n = 0; mMarkedSlots && n < mNumStrips; ++n) {
        const tDrawNodeInfo& record = mStrips[n];
        if (record.mModelIndex == modelIndex && record.mMeshIndex == meshIndex && record.mMainEntry == commands)
            return mMarkedSlots[2 * n].mCount > 0 ? &mMarkedSlots[2 * n] : nullptr;
    }
    return nullptr;
}

// Copies one strip's list into the bulk buffer with the variant's textures put in before the first
// draw, and adds it as a node of its own. It returns false before adding anything when the copy
// does not fit.
bool cBulkRenderer::AddMarkedDrawNode(const tHWDrawInfo& info, const tMarkedSlots& marked, const tModelData& data,
                                      int32_t variant, int32_t boundConstantSet) {
    // An upper bound for the additions to the copied list: room for the marked textures and the
    // closing commands. The commit at the end gives back what was not written.
    uint64_t words = CLOSING_WORDS + 2u * static_cast<uint32_t>(marked.mCount);
    {
        cListReader reader(info.mCommands);
        uint32_t length = 0;
        while (reader.Next(&length)) words += length;
    }
    if (words > BULK_COMMAND_BUFFER_WORDS) return false;
    uint32_t* start = ReserveBulkCommands(static_cast<uint32_t>(words));
    if (!start) return false;
    cCommandWriter writer(start, static_cast<uint32_t>(words));
    // The first reader was used up by measuring, so a second one does the copying. It follows
    // jumps and calls itself and does not return them, so the copy is a flat list; their offsets
    // count from the original entry and would lead elsewhere from the bulk buffer.
    cListReader reader(info.mCommands);
    uint32_t length = 0;
    bool rebound = false;
    while (const uint32_t* command = reader.Next(&length)) {
        // At this point the list has bound its own textures, so the variant's override them. A
        // list with several draws gets them before the first one.
        if (!rebound && CommandOpcode(*command) == CMD_DRAW_INDEXED) {
            WriteMarkedTextures(marked, data, variant, writer);
            rebound = true;
        }
        writer.Write(CommandOpcode(*command), CommandArgument(*command), command + 1, length - 1);
    }
    writer.Return();
    // The node points at the copy but keeps the original's node flags.
    tHWDrawInfo block;
    block.mNodeFlags = info.mNodeFlags;
    block.mCommands = BulkReference(start);
    cSubmitRender::Instance().AddDrawNode(block, 0, boundConstantSet);
    // Commits the words really written, not the bound reserved above.
    CommitBulkCommands(start + writer.GetPosition());
    return true;
}

// Adds up the words through the first draw command, or to the list's end if there is none.
// Filtering leaves commands out or swaps one for another with the same payload, so this is the
// most a record's state can take in a block.
uint32_t cBulkRenderer::GetStateWords(const tDrawNodeInfo& record, bool second) const {
    cListReader reader(second ? record.mBlockEntry : record.mMainEntry);
    uint32_t words = 0;
    uint32_t length = 0;
    while (const uint32_t* command = reader.Next(&length)) {
        words += length;
        if (CommandOpcode(*command) == CMD_DRAW_INDEXED) break;
    }
    return words;
}

// ---- Drawing ----

struct cBulkRenderer::tInstanceSource {
    const COORD4* const* mPoses = nullptr;
    const MATRIX44* const* mMatrices = nullptr;
    const int32_t* mModels = nullptr;
    const int32_t* mVariants = nullptr;
    const uint64_t* mHideMasks = nullptr;
    const int32_t* mSets = nullptr;
    // One mask per instance, tested against mViewBit. Null means that each instance counts as
    // visible, and skinned instances are not tested at all.
    const uint32_t* mVisibility = nullptr;
    uint32_t mViewBit = 0;
    const int32_t* mCascades = nullptr;
    const tBulkSkinnedInstance* mSkinned = nullptr;
    int32_t mCount = 0;

    // mModels is read without a null test: DrawInstances turns away a null array before it fills
    // the source.
    int32_t ModelOf(int32_t i) const { return mSkinned ? mSkinned[i].mModelIndex : mModels[i]; }
    // Gives both kinds of input the same shape, so the drawing code does not care whether the
    // caller passed parallel arrays or an array of skinned instances.
    tInstanceView Get(int32_t i) const {
        tInstanceView view;
        if (mSkinned) {
            const tBulkSkinnedInstance& instance = mSkinned[i];
            // Filled by position, so this list must follow the order of the fields in
            // tInstanceView.
            view = {instance.mPoseMatrices, instance.mInstanceMatrix, instance.mModelIndex, instance.mMaterialVariant,
                    instance.mHideMask,     instance.mConstantSet,    instance.mCascadePass};
            return view;
        }
        // A missing array stands for a default: no pose, no matrix, variant 0, nothing hidden, and
        // -1 for constant set and cascade pass.
        view.mPose = mPoses ? mPoses[i] : nullptr;
        view.mMatrix = mMatrices ? mMatrices[i] : nullptr;
        view.mModelIndex = mModels ? mModels[i] : -1;
        view.mMaterialVariant = mVariants ? mVariants[i] : 0;
        view.mHideMask = mHideMasks ? mHideMasks[i] : 0;
        view.mConstantSet = mSets ? mSets[i] : -1;
        view.mCascadePass = mCascades ? mCascades[i] : -1;
        return view;
    }
};

// What one block carries from record to record.
struct cBulkRenderer::tBlockState {
    explicit tBlockState(uint32_t* words, uint32_t capacity) : mWriter(words, capacity) {}
    cCommandWriter mWriter;
    // Null at the start of a block, so the first record copies its buffers, textures and shaders
    // in full; nothing is assumed about what an earlier block left bound.
    const tDrawNodeInfo* mPrevious = nullptr;  // the record copied last
    uint32_t mDeclaration = 0xFFFFFFFFu;       // none copied yet
    uint32_t mDrawState[2] = {0xFFFFFFu, 0xFFFFFFFFu};
    // The six words of the record's draw command, held back from the copy and written once per
    // drawn instance after that instance's constants.
    uint32_t mDraw[6] = {};
    // True while a material's environment set lies on the constant set stack, so that it is popped
    // before the next one and at the end of the block.
    bool mMaterialPushed = false;
    bool mMainPass = true;
    int32_t mLastSet = -1;  // the instance set whose node is in force, -1 for the block's own
    // The record copied last bound a variation's texture: the next one binds its own whatever its hash.
    bool mTexturesRebound = false;
};

// The one test of whether an instance draws a record, used by both drawing modes so that their
// counts and their output agree. The view is filled once the first three tests pass, even if the
// hide mask then turns the instance away.
bool cBulkRenderer::IsDrawn(const tInstanceSource& source, int32_t instance, const tDrawNodeInfo& record,
                            tInstanceView* view) const {
    if (source.ModelOf(instance) != record.mModelIndex) return false;
    // The position comes from pointer subtraction, so record has to be an element of mStrips and
    // not a copy.
    if (!mRecordDrawable[&record - mStrips]) return false;
    if (!source.mSkinned && source.mVisibility && (source.mVisibility[instance] & source.mViewBit) == 0) return false;
    *view = source.Get(instance);
    const tModelData* data = GetModelData(record.mModelIndex);
    const uint64_t part =
        data && data->mPartMasks && record.mMeshIndex < data->mNumMeshes ? data->mPartMasks[record.mMeshIndex] : 0;
    // One shared bit is enough to hide the mesh: a part mask of binary 0101 with a hide mask of
    // 0100 gives 0100, so the instance does not draw it. A hide mask of 0010 gives zero and it
    // does.
    return (part & view->mHideMask) == 0;
}

// Writes a record's state up to its first draw, leaving out what the previous record of the block
// already set. True means a draw was found and saved in block.mDraw for the caller to repeat; the
// draw itself is not written here.
bool cBulkRenderer::CopyFilteredCommands(const tDrawNodeInfo& record, bool second, tBlockState& block) {
    cCommandWriter& writer = block.mWriter;
    const tDrawNodeInfo* previous = block.mPrevious;
    bool shaderCopied = false;
    cListReader reader(second ? record.mBlockEntry : record.mMainEntry);
    uint32_t length = 0;
    while (const uint32_t* command = reader.Next(&length)) {
        const uint32_t word = *command;
        const uint32_t opcode = CommandOpcode(word);
        bool drop = false;
        switch (opcode) {
            case CMD_DRAW_INDEXED: {
                // Takes the command word and its five payload words, the same six that
                // DrawUnrolled writes back for each instance.
                std::memcpy(block.mDraw, command, sizeof(block.mDraw));
                cShaderConstantSetStack* stack = cSubmitRender::Instance().GetShaderConstantSetStack();
                const tHWMaterial* material = GetRecordMaterial(record);
                const int32_t environment = material ? material->GetEnvironmentSet() : -1;
                if (block.mMainPass && stack && environment != -1) {
                    // One material set at a time: the node id written keeps the state the draws need.
                    if (block.mMaterialPushed) stack->Pop(SCSID_BULKRENDERER_MATERIAL);
                    stack->Push(environment, SCSID_BULKRENDERER_MATERIAL);
                    block.mMaterialPushed = true;
                    // The node written next replaces whatever instance set was in force, so the
                    // next instance with a set must write its node again even if it is the same
                    // set as before.
                    block.mLastSet = -1;
                    writer.Write(SET_SHADER_CONSTANT_STACK_NODE, Handle24(stack->GetTopNode()));
                }
                block.mPrevious = &record;
                block.mTexturesRebound = false;
                return true;
            }
            case SET_VERTEX_DECL:
                // Compared with the last declaration written in this block and not through a hash,
                // so repeats are caught within one record as well as between records.
                drop = CommandArgument(word) == block.mDeclaration;
                block.mDeclaration = CommandArgument(word);
                break;
            case SET_VERTEX_BUFFER:
            case SET_INDEX_BUFFER:
            case SET_OFFSET_VERTEX_BUFFER:
            // Dropped as a group when the hashes match. The hash belongs to the whole record, so a
            // changed index buffer brings the vertex buffer commands back too.
            case SET_OFFSET_INDEX_BUFFER: drop = previous && previous->mBufferHash == record.mBufferHash; break;
            case SET_TEXTURE:
            case SET_TEXTURE_STATE:
            case SET_DYNAMIC_TEXTURE:
                drop = previous && previous->mTextureHash == record.mTextureHash && !block.mTexturesRebound;
                break;
            case SET_DRAW_STATE:
                // Both the argument and the payload word have to match; a difference in either
                // writes the command again.
                drop = CommandArgument(word) == block.mDrawState[0] && command[1] == block.mDrawState[1];
                block.mDrawState[0] = CommandArgument(word);
                block.mDrawState[1] = command[1];
                break;
            case SET_SHADER:
            case SET_SHADER_RUNTIME_Z_PASS_INDEX:
            case SET_SHADER_RUNTIME_PASS:
                // The hash comparison gives one answer for the whole record, so its shader, depth
                // pass and runtime pass commands are kept together or dropped together.
                drop = !shaderCopied && previous && previous->mShaderHash == record.mShaderHash;
                shaderCopied = shaderCopied || !drop;
                break;
            default: break;
        }
        if (drop) continue;
        // In a block the runtime pass goes out under the bulk opcode with the same argument and
        // payload, so its length is unchanged and GetStateWords still holds as a bound.
        if (opcode == SET_SHADER_RUNTIME_PASS)
            writer.Write(SET_BULK_RENDERER_SHADER_RUNTIME_PASS, CommandArgument(word), command + 1, length - 1);
        else
            writer.Write(opcode, CommandArgument(word), command + 1, length - 1);
    }
    // The list ended without a draw. Its state commands are in the block all the same, so the next
    // record must be compared with this one.
    block.mPrevious = &record;
    block.mTexturesRebound = false;
    return false;
}

void cBulkRenderer::DrawInstances(const COORD4* const* poseMatrices, const MATRIX44* const* instanceMatrices,
                                  const int32_t* modelIndices, const int32_t* materialVariants,
                                  const uint64_t* hideMasks, const int32_t* constantSets,
                                  const uint32_t* visibilityMasks, uint32_t viewBit, const int32_t* cascadePasses,
                                  int32_t count, int32_t unused, bool instanced) {
    (void)unused;
    // The model indices are the one array a draw needs. The others may be null and take the
    // defaults of tInstanceSource::Get.
    if (count <= 0 || !modelIndices) return;
    tInstanceSource source;
    source.mPoses = poseMatrices;
    source.mMatrices = instanceMatrices;
    source.mModels = modelIndices;
    source.mVariants = materialVariants;
    source.mHideMasks = hideMasks;
    source.mSets = constantSets;
    source.mVisibility = visibilityMasks;
    source.mViewBit = viewBit;
    source.mCascades = cascadePasses;
    source.mCount = count;
    Draw(source, instanced, false);
}

// Skinned instances go to the unrolled path with no visibility masks; the hide mask of each
// instance still applies. zeroKey gives the block's node a sort key of 0.
void cBulkRenderer::DrawSkinnedInstances(const tBulkSkinnedInstance* instances, int32_t count, bool zeroKey) {
    if (count <= 0 || !instances) return;
    tInstanceSource source;
    source.mSkinned = instances;
    source.mCount = count;
    Draw(source, false, zeroKey);
}

// Counts the instances of each model, draws the set in the chosen mode, then draws it once more
// for the duplicate view if there is one. The two globals bracket the whole draw, so one start
// marker serves both.
void cBulkRenderer::Draw(const tInstanceSource& source, bool instanced, bool zeroKey) {
    cSubmitRender& render = cSubmitRender::Instance();
    cRenderCommandBuffer* buffer = render.GetCommandBuffer();
    if (!buffer || !BulkCommandBuffersExist() || mNumStrips == 0) return;
    // Every instance names a model of the table; one that does not matches no record and is not drawn.
    for (int32_t d = 0; d < mNumModelData; ++d) mModelData[d].mDrawInstances = 0;
    bool missingLogged = false;
    for (int32_t i = 0; i < source.mCount; ++i) {
        const tModelData* data = GetModelData(source.ModelOf(i));
        if (data) {
            // Counted before visibility and hide masks are looked at, so this is an upper bound on
            // what a record will draw; DrawUnrolled sizes its block with it.
            ++const_cast<tModelData*>(data)->mDrawInstances;
        } else if (!missingLogged) {
            dbAssert(0 && "model_data");
            missingLogged = true;
        }
    }
    const uint32_t present = mBulkTag != -1 ? 1u : 0u;
    // Bit 0 says whether there is a tag and the tag's low 16 bits start at bit 8: tag 0x12 gives
    // 0x1201, and no tag (-1) gives 0xFFFF00.
    gMarkerArgument = present | (static_cast<uint32_t>(mBulkTag) & 0xFFFFu) << 8;
    gMarkerPending = true;
    gInsideBulk = true;
    // A nonzero first pass state byte selects the records' block entry lists instead of their main
    // lists, and the second entry of the paired arrays.
    const bool second = render.GetPassStateByte(0) != 0;
    if (instanced)
        DrawInstanced(source, second);
    else
        DrawUnrolled(source, second, zeroKey, nullptr);
    // The duplicate view applies when its source is the render target now being drawn to. It gets
    // a block of its own, unrolled and from the second lists. If the first draw added no node, the
    // start marker is still pending and goes out here.
    const tDuplicateViewRecord* duplicate = render.GetDuplicateViewRecord();
    if (duplicate && duplicate->mSourceRenderTarget == render.GetCurrentRenderTargetNumber()) {
        render.EmitVSConstants(0, nullptr, 0, nullptr);
        // The pop matches a successful push, whether or not the render pass could be set and
        // anything was drawn.
        if (render.PushRenderState()) {
            if (render.SetRenderPass(duplicate->mTargetRenderTarget, duplicate->mViewport, duplicate->mLayer,
                                     render.GetPassStateByte(0), render.GetPassStateByte(1), render.GetPassStateByte(2),
                                     nullptr, nullptr))
                DrawUnrolled(source, true, zeroKey, nullptr);
            render.PopRenderState();
        }
    }
    gInsideBulk = false;
    gMarkerPending = false;
}

// Adds a finished block as one draw node, with the start marker in front if it is the draw's
// first. The layer's sort key is changed just for the length of this call.
void cBulkRenderer::AddBlockNode(const uint32_t* commands, bool zeroKey) {
    cSubmitRender& render = cSubmitRender::Instance();
    tHWDrawInfo info;
    info.mNodeFlags = BULK_NODE_FLAGS;
    info.mCommands = BulkReference(commands);
    tLayerStackEntry& layer = render.GetLayerStackTop();
    const uint32_t key = layer.mSortKey;
    if (zeroKey) layer.mSortKey = 0;
    cRenderCommandBuffer* buffer = render.GetCommandBuffer();
    if (gMarkerPending && buffer) buffer->GetWriter().Write(START_BULK_RENDERING, gMarkerArgument);
    // Cleared by the first node, so later nodes of the same draw do not repeat the marker.
    gMarkerPending = false;
    render.EmitSceneTexture();
    render.AddDrawNode(info, 0, -1);
    layer.mSortKey = key;
}

// Writes one block for the whole set: per record the filtered state once, then constants and a
// draw for each instance. With records null it takes all records; otherwise those marked
// RECORD_UNROLLED.
void cBulkRenderer::DrawUnrolled(const tInstanceSource& source, bool second, bool zeroKey, const uint8_t* records) {
    cSubmitRender& render = cSubmitRender::Instance();
    // The worst case first: every record's state words, and for each instance of a record's model the
    // most words an instance adds. A set that does not fit is skipped whole.
    uint64_t worst = CLOSING_WORDS;
    // The conditions that skip a record here must match those of the drawing loop below, or the
    // block could outgrow its reservation.
    for (int32_t n = 0; n < mNumStrips; ++n) {
        const tModelData* data = GetModelData(mStrips[n].mModelIndex);
        if ((records && records[n] != RECORD_UNROLLED) || !data || data->mDrawInstances == 0 || !mRecordDrawable[n])
            continue;
        // A record with 40 state words, 3 instances and one marked slot adds 40 + 2 + 3 *
        // (MAX_INSTANCE_WORDS + 1). The 2 leave room for the material node that
        // CopyFilteredCommands may write. The sum is kept in 64 bits so that a large set cannot
        // wrap and seem to fit.
        worst += mStateWords[2 * n + (second ? 1 : 0)] + 2u +
                 static_cast<uint64_t>(data->mDrawInstances) *
                     (MAX_INSTANCE_WORDS + static_cast<uint32_t>(mMarkedSlots[2 * n + (second ? 1 : 0)].mCount));
    }
    if (worst > BULK_COMMAND_BUFFER_WORDS) {
        dbPrintf("A bulk set of %d instances may need %llu command words: it is not drawn\n", source.mCount,
                 static_cast<unsigned long long>(worst));
        dbAssert(0 && "Out of command buffer budget.");
        return;
    }
    uint32_t* start = ReserveBulkCommands(static_cast<uint32_t>(worst));
    if (!start) return;
    // Set before AddBlockNode, which saves the layer's key and puts it back: when a zero key is
    // also asked for, the node gets 0 and the layer keeps the group key.
    if (mGroupSortKey) render.GetLayerStackTop().mSortKey = GROUP_SORT_KEY;

    tBlockState block(start, static_cast<uint32_t>(worst));
    block.mMainPass = !second;
    cCommandWriter& writer = block.mWriter;
    cShaderConstantSetStack* stack = render.GetShaderConstantSetStack();
    // Poses and instance matrices usually lie in regions of their own: one finder each.
    cReferenceFinder poseReferences;
    cReferenceFinder matrixReferences;
    // Instance constant sets need both the renderer's flag and a stack to push them on; otherwise
    // an instance's set is ignored.
    const bool ownSets = (mFlags & FLAG_INSTANCE_CONSTANT_SETS) != 0 && stack;
    bool missingPoseLogged = false;
    // These two last for the block, not for one record. An instance without a cascade pass (-1)
    // writes nothing until some other pass has been set, while -1 in lastHasSet matches neither 0
    // nor 1, so the first skinned instance writes its light count.
    int32_t lastCascade = -1;
    int32_t lastHasSet = -1;
    for (int32_t n = 0; n < mNumStrips; ++n) {
        if (records && records[n] != RECORD_UNROLLED) continue;
        const tDrawNodeInfo& record = mStrips[n];
        const tModelData* data = GetModelData(record.mModelIndex);
        if (!data || data->mDrawInstances == 0 || !mRecordDrawable[n]) continue;
        const tHWMaterial* material = GetRecordMaterial(record);
        const uint32_t registers = RegistersOf(record.mNodeMatrixCount);
        const int32_t firstNode = std::max(record.mFirstNodeMatrix, 0);
        // The rows the caller really has, against the rounded register count: two matrices give 6
        // rows for 8 registers, and Find needs both numbers.
        const int32_t poseRows = 3 * std::max(record.mNodeMatrixCount, 0);
        bool first = true;
        bool hasDraw = false;
        int32_t lastBound = -2;  // no value: the record's first instance writes its bound set
        const tMarkedSlots& marked = mMarkedSlots[2 * n + (second ? 1 : 0)];
        bool variantBound = false;
        int32_t lastVariant = 0;
        for (int32_t i = 0; i < source.mCount; ++i) {
            tInstanceView view;
            if (!IsDrawn(source, i, record, &view)) continue;
            // The state is copied when the first drawn instance turns up. A record whose instances
            // are all hidden adds nothing and does not become the previous record for the filter.
            if (first) {
                hasDraw = CopyFilteredCommands(record, second, block);
                dbAssert((hasDraw || !source.mSkinned) && "draw_command_count != 0");
                first = false;
            }
            // Without a draw command there is nothing to repeat, so the record's other instances
            // are passed over.
            if (!hasDraw) break;
            // An instance without a pose is left out and the rest are still drawn; the assertion
            // is raised once per block.
            if (!view.mPose) {
                if (!missingPoseLogged) dbAssert(0 && "NULL != skinning_matrices");
                missingPoseLogged = true;
                continue;
            }
            // Each node takes three rows, so a record starting at node 5 reads from row 15 of the
            // instance's pose.
            const uint32_t pose =
                poseReferences.Find(view.mPose + 3 * firstNode, poseRows, static_cast<int32_t>(registers));
            const uint32_t matrix = view.mMatrix
                                        ? matrixReferences.Find(reinterpret_cast<const COORD4*>(view.mMatrix->m), 4, 4)
                                        : matrixReferences.Identity();
            // No reference means that no frame memory was left for a copy. The instance is skipped
            // before any of its words are written.
            if (pose == NO_COMMAND_REFERENCE || matrix == NO_COMMAND_REFERENCE) continue;
            // The pose goes to registers from 8 up and the instance matrix to registers 4 to 7.
            // The commands carry references, so the values must stay in place until the draw side
            // reads them.
            writer.Write(SET_VS_CONST, PackRegisters(8, registers), &pose, 1);
            writer.Write(SET_VS_CONST, PackRegisters(4, 4), &matrix, 1);
            bool pushed = false;
            // Constant sets, light counts, cascade passes and bound sets are written for the main
            // lists only.
            if (!second) {
                bool wroteSetWords = false;
                const bool hasSet = ownSets && view.mConstantSet != -1;
                // A run of instances with one set pushes it once. For sets 5, 5, -1 the first
                // writes the node of set 5, the second writes nothing, and the third goes back to
                // the block's own node.
                if (hasSet && view.mConstantSet != block.mLastSet) {
                    stack->Push(view.mConstantSet, SCSID_BULKRENDERER_PATCH);
                    writer.Write(SET_SHADER_CONSTANT_STACK_NODE, Handle24(stack->GetTopNode()));
                    block.mLastSet = view.mConstantSet;
                    pushed = true;
                    wroteSetWords = true;
                    if (!source.mSkinned) writer.Write(SET_NUM_POINT_LIGHTS, 1);
                } else if (!hasSet && block.mLastSet != -1) {
                    // The node in force is another instance's set: back to the block's own.
                    writer.Write(SET_SHADER_CONSTANT_STACK_NODE, Handle24(stack->GetTopNode()));
                    block.mLastSet = -1;
                    wroteSetWords = true;
                }
                // Skinned instances carry a light count of 1 with a set and 0 without, written
                // when that changes from the instance before.
                if (source.mSkinned && ownSets && (hasSet ? 1 : 0) != lastHasSet) {
                    lastHasSet = hasSet ? 1 : 0;
                    writer.Write(SET_NUM_POINT_LIGHTS, static_cast<uint32_t>(lastHasSet));
                    wroteSetWords = true;
                }
                if ((source.mSkinned || source.mCascades) && view.mCascadePass != lastCascade) {
                    lastCascade = view.mCascadePass;
                    writer.Write(SET_BULK_CSM_PASS_ID, Handle24(lastCascade));
                    wroteSetWords = true;
                }
                // The bound set comes from the material as remapped at creation, then varies by
                // the instance's material variant if the model has a remap.
                int32_t bound = material ? GetMaterialConstantSetIndex(*material) : -1;
                if (data->mRemap) bound = data->mRemap->LookUpVariant(bound, view.mMaterialVariant);
                // Written when it changes and after any of the words above, so that the bound set
                // is the last constant set command before the draw.
                if (bound != lastBound || wroteSetWords) {
                    writer.Write(SET_IMMEDIATE_BOUND_CONSTANT_SET_HANDLE, Handle24(bound));
                    lastBound = bound;
                }
            }
            // The marked slots follow the variant: bound on the record's first instance (its list binds the
            // base textures) and again whenever the variant changes.
            if (marked.mCount > 0 && data->mRemap && (!variantBound || view.mMaterialVariant != lastVariant)) {
                WriteMarkedTextures(marked, *data, view.mMaterialVariant, writer);
                variantBound = true;
                lastVariant = view.mMaterialVariant;
                // The variant's textures are now bound, so the next record may not drop its own
                // texture commands even if its hash is equal.
                block.mTexturesRebound = true;
            }
            writer.Write(CMD_DRAW_INDEXED, CommandArgument(block.mDraw[0]), block.mDraw + 1, 5);
            // Popped after its draw, skinned or not, so that the stack stays as deep whatever the count;
            // the node written stays in force for the instances after it that carry the same set.
            if (pushed) stack->Pop(SCSID_BULKRENDERER_PATCH);
        }
    }
    // CopyFilteredCommands keeps at most one material set on the stack, so one pop brings it back
    // to the depth it had before the block.
    if (block.mMaterialPushed && stack) stack->Pop(SCSID_BULKRENDERER_MATERIAL);
    const cDynamicTextureSetBuilder* textures = render.GetDynamicTextureSetBuilder();
    // Read after the pop, so the top is the caller's own node again. Writing both nodes at the end
    // keeps the block's last sets from staying in force for what is drawn after it.
    writer.Write(SET_SHADER_CONSTANT_STACK_NODE, Handle24(stack ? stack->GetTopNode() : -1));
    writer.Write(SET_DYNAMIC_TEXTURE_STACK_NODE, Handle24(textures ? textures->GetTopNode() : -1));
    writer.Return();
    AddBlockNode(start, zeroKey && source.mSkinned);
    CommitBulkCommands(start + writer.GetPosition());
}

// Sorts the records into instanced, unrolled and not drawn, then writes the instanced ones in one
// reservation: for each its instance entries, then a short command list with a node of its own.
// The unrolled ones follow in a block made by DrawUnrolled.
void cBulkRenderer::DrawInstanced(const tInstanceSource& source, bool second) {
    cSubmitRender& render = cSubmitRender::Instance();
    cShaderConstantSetStack* stack = render.GetShaderConstantSetStack();
    // A record is drawn instanced when it has its instance buffer, one pose matrix per instance and no
    // more visible instances than the buffer holds; the others go into one unrolled block.
    uint64_t worst = 0;
    bool anyUnrolled = false;
    for (int32_t n = 0; n < mNumStrips; ++n) {
        const tDrawNodeInfo& record = mStrips[n];
        const tModelData* data = GetModelData(record.mModelIndex);
        mRecordModes[n] = RECORD_NOT_DRAWN;
        if (!data || data->mDrawInstances == 0) continue;
        // Counted with the full test, unlike the per-model count, because the exact number decides
        // whether the record fits its instance buffer.
        int32_t visible = 0;
        tInstanceView view;
        for (int32_t i = 0; i < source.mCount; ++i) visible += IsDrawn(source, i, record, &view) ? 1 : 0;
        if (visible == 0) continue;
        // Instances of one instanced draw share their textures: a record whose textures vary goes unrolled.
        if (record.mInstancedVertexBuffer == tDrawNodeInfo::NO_INSTANCED_VERTEX_BUFFER ||
            record.mNodeMatrixCount != 1 || visible > mInstanceCapacity ||
            mMarkedSlots[2 * n + (second ? 1 : 0)].mCount > 0) {
            mRecordModes[n] = RECORD_UNROLLED;
            anyUnrolled = true;
            continue;
        }
        mRecordModes[n] = RECORD_INSTANCED;
        // Ten visible instances take 8 words of commands and 30 of entries, 38 in all. Instances
        // skipped later for want of a pose only make it less.
        worst += INSTANCED_RECORD_WORDS + static_cast<uint64_t>(visible) * INSTANCE_ENTRY_WORDS;
    }
    // Null when nothing is instanced or the sum is too large. The instanced records are then not
    // drawn, while the unrolled ones still get their block.
    uint32_t* start =
        worst > 0 && worst <= BULK_COMMAND_BUFFER_WORDS ? ReserveBulkCommands(static_cast<uint32_t>(worst)) : nullptr;
    if (worst > BULK_COMMAND_BUFFER_WORDS) dbAssert(0 && "Out of command buffer budget.");
    if (start) {
        if (mGroupSortKey) render.GetLayerStackTop().mSortKey = GROUP_SORT_KEY;
        const tDrawSubmitSettings& settings = render.GetDrawSubmitSettings();
        // The instanced draw tag in place of the current one.
        const uint32_t context =
            MakeShaderContext(BULK_INSTANCED_DRAW_TAG, settings.mShaderContextBit4, settings.mShaderVariantFlags,
                              settings.mShaderContextFlag, settings.mShaderContextBit14);
        cReferenceFinder references;
        uint32_t* at = start;
        bool missingPoseLogged = false;
        for (int32_t n = 0; n < mNumStrips; ++n) {
            if (mRecordModes[n] != RECORD_INSTANCED) continue;
            tDrawNodeInfo& record = mStrips[n];
            record.mToggle ^= 1;
            // The entries lie in the bulk buffer, a registered region that alternates by frame as the
            // record's two arrays would: the draw side reads them through a reference.
            uint32_t* entries = at;
            uint32_t count = 0;
            for (int32_t i = 0; i < source.mCount; ++i) {
                tInstanceView view;
                if (!IsDrawn(source, i, record, &view)) continue;
                if (!view.mPose) {
                    if (!missingPoseLogged) dbAssert(0 && "NULL != skinning_matrices");
                    missingPoseLogged = true;
                    continue;
                }
                // One matrix is exactly three registers here, with no rounding to four as in the
                // unrolled path.
                const uint32_t pose = references.Find(view.mPose + 3 * std::max(record.mFirstNodeMatrix, 0), 3, 3);
                if (pose == NO_COMMAND_REFERENCE) continue;
                int32_t node = -1;
                if (view.mConstantSet != -1 && stack) {
                    // Just the node's id is wanted: it goes into the instance's entry, and the pop
                    // leaves the stack as it was for the next instance.
                    stack->Push(view.mConstantSet, SCSID_BULKRENDERER_INSTANCE);
                    node = stack->GetTopNode();
                    stack->Pop(SCSID_BULKRENDERER_INSTANCE);
                }
                entries[INSTANCE_ENTRY_WORDS * count] = pose;
                entries[INSTANCE_ENTRY_WORDS * count + 1] = 1;
                entries[INSTANCE_ENTRY_WORDS * count + 2] = static_cast<uint32_t>(node);
                ++count;
            }
            // No entry was kept, so nothing is added and the next record's entries start at the
            // same word.
            if (count == 0) continue;
            // The commands follow the entries directly: with four instances the entries fill words
            // 0 to 11 from at and the commands start at word 12.
            at += INSTANCE_ENTRY_WORDS * count;
            cCommandWriter writer(at, INSTANCED_RECORD_WORDS);
            writer.Write(SET_SHADER_CONTEXT, context);
            // The instance data goes on the stream after the highest one the record uses, followed
            // by its instance buffer, where the entries are and how many there are.
            const uint32_t request[4] = {static_cast<uint32_t>(record.mHighestStream) + 1u,
                                         static_cast<uint32_t>(record.mInstancedVertexBuffer), BulkReference(entries),
                                         count};
            writer.Write(OVERRIDE_DRAW_BULK_INSTANCES, 0, request, 4);
            // The record's own list is not copied but jumped to, and its state and draw run from
            // there. The jump is a far one with a full reference as payload, because the list lies
            // in another region than the bulk buffer.
            const uint32_t list = second ? record.mBlockEntry : record.mMainEntry;
            writer.Write(CMD_REF_FAR, 0, &list, 1);
            AddBlockNode(at, false);
            at += writer.GetPosition();
        }
        // A single commit covers all the records. Until this point the position has not moved, so
        // nothing in the loop may reserve bulk words.
        CommitBulkCommands(at);
    }
    // Comes after the commit, since DrawUnrolled makes a reservation of its own and would
    // otherwise overwrite the entries and commands just written.
    if (anyUnrolled) DrawUnrolled(source, second, false, mRecordModes);
}

// ---- The shared instance's instance sets ----

int32_t cBulkRenderer::CreateInstanceSet(int32_t model, int32_t capacity) {
    // Takes the lowest free slot, so the number of a released set is given out again. -1 means
    // that all the slots are in use.
    for (int32_t i = 0; i < MAX_SETS; ++i) {
        if (mSets[i].mLive) continue;
        mSets[i] = {model, capacity, true};
        return i;
    }
    return -1;
}

// Numbers out of range are ignored, and releasing a free slot again changes nothing.
void cBulkRenderer::ReleaseInstanceSet(int32_t set) {
    if (set >= 0 && set < MAX_SETS) mSets[set] = tSet{};
}

// This overload records the draw in a log and submits nothing. Draws of a set that is not live are
// left out of the log.
void cBulkRenderer::DrawInstances(int32_t set, int32_t count, uint32_t viewportMask, bool highDetail) {
    if (set < 0 || set >= MAX_SETS || !mSets[set].mLive) return;
    // A full log keeps the latest draws: tests read the draws of the frame they drove.
    if (mDrawCount == MAX_DRAWS) {
        // Moves each entry down by one, dropping the oldest and keeping the rest in order, so the
        // write below has a free last slot.
        for (int32_t i = 1; i < MAX_DRAWS; ++i) mDraws[i - 1] = mDraws[i];
        --mDrawCount;
    }
    mDraws[mDrawCount++] = {set, count, viewportMask, highDetail};
}

// Frees the sets and empties the log together, so set numbers held from before no longer name a
// live set until they are given out again.
void cBulkRenderer::Clear() {
    for (tSet& set : mSets) set = tSet{};
    mDrawCount = 0;
}
