// Render meshes: loading, the command list check and patch, copies, static drawing and the texture
// operations on strips.
#include "library/renderlib/nextgen/nextgenmesh.h"

#include <bit>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <new>

#include "library/renderlib/common/commandbuffer.h"
#include "library/renderlib/common/factorypools.h"
#include "library/renderlib/common/model.h"
#include "library/renderlib/common/modelarchive.h"
#include "library/renderlib/common/renderobject.h"
#include "library/renderlib/common/texturemanager.h"
#include "library/renderlib/common/texturesetmanager.h"
#include "library/renderlib/common/vertexdeclaration.h"
#include "library/systemlib/common/bigfile.h"
#include "library/systemlib/common/chartz.h"
#include "library/systemlib/common/debug.h"

namespace {

using tEntry = tModelEntry;

// ---- The opcodes a strip list may hold ----
// Commands whose extra words are references (addresses in the original) cannot come from a file: a
// number there would name whatever region it happened to hit.
bool CarriesReference(uint32_t opcode) {
    // ValidateMeshCommandList refuses a whole list when it meets one of these opcodes. The default
    // is false, so a new opcode whose extra words hold references has to be added here, or lists
    // from a file could use it.
    switch (opcode) {
        case CMD_CALL_FAR:
        case CMD_REF_FAR:
        case SET_VS_CONST:
        case SET_PS_CONST:
        case SET_PROJ_VIEW:
        case SET_TEXTURE_MTX:
        case FILL_DYNAMIC_VERTEX_BUFFER:
        case ADD_TO_DYNAMIC_VERTEX_BUFFER:
        case FILL_DYNAMIC_INDEX_BUFFER:
        case OVERRIDE_DRAW_BULK_INSTANCES: return true;
        default: return false;
    }
}

// Index buffer records are named by their maker: the mesh's "%s %d", the model's combined "%s/C%d".
void NameIndexBuffer(int32_t handle, bool combined, const char* name, int32_t number) {
    // Without a manager, or for a handle with no record, the naming is skipped. The buffer itself
    // is unaffected.
    cIndexBufferManager* buffers = cSubmitRender::Instance().GetIndexBufferManager();
    tIndexBufferRecord* record = buffers != nullptr && handle != -1 ? buffers->GetRecord(handle) : nullptr;
    if (record == nullptr) return;
    // The name is cut before the number, so that records of one name stay told apart by it.
    static_assert(sizeof(record->mName) == 32);
    // An int32_t prints in at most 11 characters, so the longest names are 18 + 2 + 11 and 19 + 1
    // + 11, both 31 characters, which with the terminator fill the 32 bytes exactly. Longer fixed
    // text needs a shorter name cut, or the number loses digits.
    if (combined)
        std::snprintf(record->mName, sizeof(record->mName), "%.18s/C%d", name, number);
    else
        std::snprintf(record->mName, sizeof(record->mName), "%.19s %d", name, number);
}

// Slot commands carry their handle in the upper 16 bits of the word. The value 0xFFFF is reserved
// there to mean no handle, so the largest handle that fits is 0xFFFE.
constexpr uint32_t NO_SLOT_HANDLE = 0xFFFFu;
// Every recorded jump costs one IsCommandStart walk from the front of the list, so this bounds the
// checking time as well as the size of the jumps array.
constexpr int32_t MAX_LIST_JUMPS = 64;  // CMD_REF and CMD_CALL a list may hold (each check walks the list)

// Whether a command starts at word index target of the list, walking from 0 up to limit.
bool IsCommandStart(const uint32_t* words, uint32_t limit, int64_t target) {
    // The target arrives as a signed 64-bit value, so a jump to before the first word is seen as
    // negative here and does not wrap to a large index.
    if (target < 0 || target >= limit) return false;
    // Stepping by command lengths tells a command from an operand. With commands of 2, 3 and 1
    // words the starts are 0, 2 and 5, so target 3 is refused. The words below limit must already
    // have passed the walk in ValidateMeshCommandList.
    for (uint32_t at = 0; at < limit; at += GetCommandLength(words[at]))
        if (at == target) return true;
    return false;
}

// A handle that does not fit in 16 bits becomes the no-handle mark and is not truncated: 70000
// gives 0xFFFF, where plain truncation would give 4464 and name some other resource.
uint32_t SlotHandle(int32_t handle) {
    return handle >= 0 && handle < static_cast<int32_t>(NO_SLOT_HANDLE) ? static_cast<uint32_t>(handle)
                                                                        : NO_SLOT_HANDLE;
}
// Same rule for commands that use their whole argument for the handle: -1 and anything from
// COMMAND_NO_HANDLE upwards become COMMAND_NO_HANDLE.
uint32_t WideHandle(int32_t handle) {
    return handle >= 0 && handle < static_cast<int32_t>(COMMAND_NO_HANDLE) ? static_cast<uint32_t>(handle)
                                                                           : COMMAND_NO_HANDLE;
}
// The number comes from the file, so it is checked against the table. Anything outside gives -1,
// which SlotHandle and WideHandle turn into their no-handle marks.
int32_t LookUp(const int32_t* table, int32_t count, uint32_t number) {
    return table != nullptr && number < static_cast<uint32_t>(count) ? table[number] : -1;
}
int32_t LookUp(const tBufferDescription* table, int32_t count, uint32_t number) {
    return table != nullptr && number < static_cast<uint32_t>(count) ? table[number].mHandle : -1;
}

// The slot of a material, null outside its slots.
tTextureSlot* GetSlot(const tHWMaterial* material, uint32_t slot) {
    if (material == nullptr || material->mTextureSlots == nullptr) return nullptr;
    // The unsigned compare also refuses negative slots that callers cast: -1 arrives as 4294967295
    // and lies outside every table.
    return slot < static_cast<uint32_t>(material->mNumTextureSlots) ? &material->mTextureSlots[slot] : nullptr;
}

// The texture state a slot's sampler key describes, one reference taken; -1 when the table is full.
int32_t AcquireSlotTextureState(const tTextureSlot& slot) {
    // The key is written into a state pushed on the render side, and the final call both acquires
    // the matching shared state and pops it. A return between the two calls would leave the push
    // unbalanced.
    cSubmitRender& render = cSubmitRender::Instance();
    tTextureState& state = render.PushTextureState();
    // Words 0 to 5 of the key are integer codes. Words 6 to 9 are the bit patterns of floats, so
    // they are bit-cast and not converted.
    for (int32_t i = 0; i < 6; ++i) state.mCodes[i] = static_cast<int32_t>(slot.mTextureState[i]);
    for (int32_t i = 0; i < 4; ++i) state.mFloats[i] = std::bit_cast<float>(slot.mTextureState[6 + i]);
    return render.AcquireTextureStateAndPop();
}

// The words of a strip's list through its draw info, or null when it has none.
uint32_t* ListWords(const tHWDrawInfo& drawInfo, const tCommandListShape& shape) {
    // A dropped list has a shape of zero words, so both tests are needed before resolving. The
    // reference is resolved together with the byte length of the whole list. The const is cast
    // away because the patching functions write through the result.
    if (drawInfo.mCommands == NO_COMMAND_REFERENCE || shape.mWords == 0) return nullptr;
    return static_cast<uint32_t*>(const_cast<void*>(ResolveCommandReference(drawInfo.mCommands, shape.mWords * 4u)));
}

template <typename T>
T* NewArray(int32_t count, eMemAnalysisPool pool) {
    // A count of zero or less gives null, so an empty table and a failed allocation look alike to
    // the caller. Integer elements are left uninitialised and must be filled before they are read.
    return count > 0 ? new (pool, ModelHeap(), ModelHeapMode(), 16) T[static_cast<size_t>(count)] : nullptr;
}
template <typename T>
void DeleteArray(T*& array) {
    // The pointer is taken by reference and cleared, which lets Release run any number of times on
    // the same mesh.
    delete[] array;
    array = nullptr;
}

}  // namespace

// ---- The model context ----

tHWMaterial* tMeshModelContext::GetMaterial(int32_t slot) const {
    // A strip without a material holds -1, which ends here as null. Callers have to expect null
    // even for strips that passed the check in ReadRecords.
    return slot >= 0 && slot < mNumMaterials && mMaterials ? mMaterials[slot] : nullptr;
}

int32_t tMeshModelContext::FindCombinedVertexBuffer(int32_t elementSize) const {
    // Combined buffers are told apart by element size alone, and the first match wins. A size
    // should therefore appear once in the table.
    for (int32_t i = 0; i < mNumCombinedVertexBuffers; ++i)
        if (mCombinedVertexBuffers[i].mElementSize == elementSize) return mCombinedVertexBuffers[i].mHandle;
    return -1;
}

int32_t tMeshModelContext::FindCombinedIndexBuffer(int32_t elementSize) const {
    for (int32_t i = 0; i < mNumCombinedIndexBuffers; ++i)
        if (mCombinedIndexBuffers[i].mElementSize == elementSize) return mCombinedIndexBuffers[i].mHandle;
    return -1;
}

// ---- Command lists ----

bool ValidateMeshCommandList(const uint32_t* words, uint32_t available, uint32_t blockEntry, tCommandListShape* shape,
                             const char** why) {
    // The reason goes through a reference, so a caller that passes null for why writes into a
    // local and needs no separate path.
    const char* unused = nullptr;
    const char*& reason = why != nullptr ? *why : unused;
    const auto fail = [&reason](const char* text) {
        reason = text;
        return false;
    };
    *shape = tCommandListShape{};
    if (words == nullptr || available == 0) return fail("the list is empty");
    // The block entry is a word index counted from the list's first word, not from the start of
    // the command entry.
    if (blockEntry >= available) return fail("the block entry lies outside the list");
    // One walk over the main entry and, in a multi-section list, the block entry: every command known,
    // whole and free of addresses; the jumps are checked once the list's end is known.
    uint32_t jumps[MAX_LIST_JUMPS];
    int32_t jumpCount = 0;
    bool inBlock = false;
    bool mainClosed = false;
    uint32_t at = 0;
    for (;;) {
        // Tested before the word is read. A list without a proper close is stopped here once the
        // walk reaches the end of the words the caller has.
        if (at >= available) return fail("the list runs past the end of its entry");
        const uint32_t word = words[at];
        const uint32_t opcode = CommandOpcode(word);
        // The opcode must be known before its length is used, because the length decides where the
        // next command is read.
        if (!IsCommandDefined(opcode)) return fail("an unknown opcode");
        if (CarriesReference(opcode)) return fail("a command that carries an address");
        const uint32_t length = GetCommandLength(word);
        // The sum is made in 64 bits so that it cannot wrap. From here on the operands of this
        // command are known to lie inside the entry, which the later walks by length rely on.
        if (static_cast<uint64_t>(at) + length > available) return fail("a command cut by the entry's end");
        // PatchMeshCommandList keeps the low half of this word as it is, so the stream number the
        // file gives is the one that is drawn with. This is the place where it is bounded.
        if (opcode == SET_OFFSET_VERTEX_BUFFER && CommandSlot(word) >= cNextGenMesh::MAX_VERTEX_STREAMS)
            return fail("(Index < (unsigned int)MAX_VERTEX_STREAMS)");
        // With commands of 2, 3 and 1 words and a block entry of 5, the CMD_RET at word 5 closes
        // the list: mMainEnd is 5 and mWords is 6.
        if (!mainClosed && at == blockEntry && opcode == CMD_RET) {
            // Single-section: this CMD_RET closes the main entry.
            shape->mMainEnd = at;
            shape->mWords = at + 1;
            break;
        }
        // Any other CMD_END or CMD_RET met first closes the main entry of a list that has a
        // separate block entry. With CMD_END at word 5 the block entry must be 6 or later, and the
        // walk goes on to check it.
        if (!mainClosed && (opcode == CMD_END || opcode == CMD_RET)) {
            if (blockEntry <= at) return fail("the block entry is not after the main entry");
            // The block entry runs on into the main entry counting from its own first word, so a jump
            // there would land on a different word than the main entry's own run.
            if (jumpCount > 0) return fail("a jump in the main entry of a list with a block entry");
            mainClosed = true;
            shape->mMainEnd = at;
            shape->mMultiSection = true;
        } else if (opcode == CMD_REF || opcode == CMD_CALL) {
            // Checked before the store, since the array holds exactly MAX_LIST_JUMPS entries.
            if (jumpCount == MAX_LIST_JUMPS) return fail("too many jumps in the list");
            jumps[jumpCount++] = at;
            // The first CMD_REF inside the block entry ends the list. A CMD_CALL there does not:
            // it is recorded, and the walk goes on behind it.
            if (opcode == CMD_REF && mainClosed && inBlock) {
                // The top bit is the sign of the jump distance. A forward jump would not return to
                // the main entry, so the sign is checked now and the exact target after the walk.
                if ((word & 0x80000000u) == 0) return fail("the block entry's jump does not lead back");
                shape->mBlockEnd = at;
                shape->mWords = at + 1;
                break;
            }
            // Words between the main entry's close and the block entry are still walked and
            // checked, but a CMD_REF there belongs to neither section, so it has no base to count
            // from.
            if (opcode == CMD_REF && mainClosed) return fail("a jump between the entries");
        }
        at += length;
        // The block entry counts as reached only when a command starts exactly on it. If the walk
        // steps from below it to above it, the entry points at an operand, and the next test
        // refuses the list.
        if (mainClosed && at == blockEntry) inBlock = true;
        if (mainClosed && !inBlock && at > blockEntry) return fail("the block entry is inside a command");
    }
    if (!shape->mMultiSection && shape->mMainEnd != blockEntry)
        return fail("the block entry is not the main entry's closing CMD_RET");
    // A jump counts from the first word of its section and must land on a command of the list.
    for (int32_t i = 0; i < jumpCount; ++i) {
        const uint32_t from = jumps[i];
        // A list with two sections has no jumps in its main entry, so a jump behind mMainEnd
        // counts from the block entry. In a single-section list the base is word 0.
        const uint32_t base = shape->mMultiSection && from > shape->mMainEnd ? blockEntry : 0;
        // For a block entry at 6 whose closing CMD_REF holds -6, the target is 6 - 6 = 0, the
        // first command of the main entry. The sum is 64 bits wide, so extreme distances do not
        // wrap.
        const int64_t target = static_cast<int64_t>(base) + CommandSignedArgument(words[from]);
        const bool closing = shape->mMultiSection && from == shape->mBlockEnd;
        // The block entry's closing jump leads back into the main entry.
        const uint32_t limit = closing ? shape->mMainEnd + 1 : shape->mWords;
        if (!IsCommandStart(words, limit, target)) return fail("a jump to a word that is not a command");
    }
    return true;
}

void PatchMeshCommandList(uint32_t* words, const tCommandListShape& shape, const tMeshResourceHandles& handles,
                          const tMeshModelContext& model, const tHWMaterial* material, int32_t* acquiredStates,
                          int32_t* acquiredCount) {
    // The step reads the length from the word just patched, so each case must keep the opcode. The
    // words must still hold file numbers: a second pass over a patched list would look its handles
    // up as if they were numbers.
    for (uint32_t at = 0; at < shape.mWords; at += GetCommandLength(words[at])) {
        uint32_t& word = words[at];
        const uint32_t opcode = CommandOpcode(word);
        const uint32_t argument = CommandArgument(word);
        switch (opcode) {
            case SET_VERTEX_DECL:
                // A number outside the table, or a declaration that could not be made, is written
                // as COMMAND_NO_HANDLE, so no file number is left in the word to be taken for a
                // handle.
                word =
                    MakeCommand(opcode, WideHandle(LookUp(handles.mDeclarations, handles.mNumDeclarations, argument)));
                break;
            case SET_VERTEX_BUFFER: {
                // The upper half holds the buffer's number in the mesh and is replaced by its
                // handle, while the lower half with the opcode and stream stays. Number 2 with
                // mVertexBuffers[2].mHandle at 57 becomes 57 in the upper half.
                const int32_t handle = LookUp(handles.mVertexBuffers, handles.mNumVertexBuffers, word >> 16);
                word = (SlotHandle(handle) << 16) | (word & 0xFFFFu);
                break;
            }
            case SET_INDEX_BUFFER:
                word =
                    MakeCommand(opcode, WideHandle(LookUp(handles.mIndexBuffers, handles.mNumIndexBuffers, argument)));
                break;
            case SET_TEXTURE_STATE: {
                // The sampler number in the command is also the index of the material's texture
                // slot. Without that slot the command gets the no-handle mark.
                const tTextureSlot* slot = GetSlot(material, CommandSlot(word));
                int32_t state = -1;
                if (slot != nullptr && acquiredStates != nullptr) {
                    state = AcquireSlotTextureState(*slot);
                    // Each acquired state is one reference that Release gives back later. The
                    // array has no bound check here: PrepareCommandLists sizes it by counting the
                    // SET_TEXTURE_STATE commands of the accepted lists.
                    if (state != -1) acquiredStates[(*acquiredCount)++] = state;
                }
                word = (SlotHandle(state) << 16) | (word & 0xFFFFu);
                break;
            }
            case SET_OFFSET_VERTEX_BUFFER: {
                // The top bit chooses the table and the 15 bits below it are the key. An upper
                // half of 0x8020 asks for the model's combined buffer with 32-byte elements, while
                // 0x0002 means the mesh's own buffer number 2.
                const uint32_t number = (word >> 16) & 0x7FFFu;
                const int32_t handle = (word & 0x80000000u) != 0
                                           ? model.FindCombinedVertexBuffer(static_cast<int32_t>(number))
                                           : LookUp(handles.mVertexBuffers, handles.mNumVertexBuffers, number);
                word = (SlotHandle(handle) << 16) | (word & 0xFFFFu);
                break;
            }
            case SET_OFFSET_INDEX_BUFFER:
                // Here the flag is bit 15 of the argument, and the low 15 bits are the element
                // size: 0x8002 asks for the combined index buffer with 2-byte elements.
                if ((argument & 0x8000u) != 0)
                    word = MakeCommand(
                        opcode, WideHandle(model.FindCombinedIndexBuffer(static_cast<int32_t>(argument & 0x7FFFu))));
                break;
            default: break;
        }
    }
}

void RepatchCommandListTextures(uint32_t* words, const tCommandListShape& shape, const tHWMaterial* material) {
    // ListWords gives null for a strip without a list, and RepatchStrip passes that straight on,
    // so it is accepted here.
    if (words == nullptr) return;
    for (uint32_t at = 0; at < shape.mWords; at += GetCommandLength(words[at])) {
        uint32_t& word = words[at];
        if (CommandOpcode(word) != SET_TEXTURE) continue;
        const tTextureSlot* slot = GetSlot(material, CommandSlot(word));
        // Only the upper half changes and the slot is read from the lower half, so this can run
        // again on the same list after each texture change. A missing slot or material gives the
        // no-handle mark.
        word = (SlotHandle(slot != nullptr ? slot->mTexture : -1) << 16) | (word & 0xFFFFu);
    }
}

// ---- The mesh ----

cNextGenMesh::~cNextGenMesh() { Release(); }

// Also called first by ReadRecords and after a failed load, so it has to cope with a mesh that is
// empty or only partly built. Handles are given back before their arrays are freed, and the counts
// in mHeader are cleared last because the loops use them.
void cNextGenMesh::Release() {
    cSubmitRender& render = cSubmitRender::Instance();
    // The draw infos refer to the command words and resources released below, so they go first.
    FreeDrawInfoArray(mDrawInfos);
    mDrawInfos = nullptr;
    ReleaseBuffers(mVertexBuffers, mHeader.mNumVertexBuffers, false);
    ReleaseBuffers(mIndexBuffers, mHeader.mNumIndexBuffers, true);
    for (int32_t i = 0; i < mHeader.mNumDeclarations && mDeclarations; ++i)
        if (mDeclarations[i] != -1) render.ReleaseVertexDeclaration(&mDeclarations[i]);
    // One release for each reference taken while patching. A state that ReplaceTextureState wrote
    // into a list is not in this array and is not released here.
    for (int32_t i = 0; i < mNumTextureStates; ++i) render.ReleaseTextureState(&mTextureStates[i]);
    // The region must be unregistered while its words still exist. After the delete, references
    // into it would resolve to freed memory.
    if (mOwnRegion != -1) UnregisterCommandRegion(mOwnRegion);
    mOwnRegion = -1;
    DeleteArray(mVertexBuffers);
    DeleteArray(mIndexBuffers);
    DeleteArray(mDeclarations);
    DeleteArray(mStrips);
    DeleteArray(mShapes);
    DeleteArray(mInstanceSections);
    DeleteArray(mTextureStates);
    DeleteArray(mOwnCommandWords);
    mNumTextureStates = 0;
    mCommandWords = nullptr;
    mNumCommandWords = 0;
    mNumStrips = 0;
    mHeader = tMeshHeader{};
    mName[0] = '\0';
    mModel = nullptr;
    mAttached = nullptr;
    mCollision = tMeshCollision{};
}

bool cNextGenMesh::ReadRecords(cBigFile& persistent, const char* name, cModel* model,
                               const tMeshModelContext& context) {
    // Whatever the mesh held goes first, including its name. For that reason the name passed in
    // must not point into this mesh's own mName.
    Release();
    SafeStrCopy(mName, name != nullptr ? name : "", NAME_LENGTH);
    mModel = model;
    // The context is kept, as later steps read the pool, the materials and the combined buffers
    // from it.
    mContext = context;
    const tEntry header = FindModelEntry(persistent, mName);
    if (!header.Holds(tMeshHeader::BYTES)) {
        dbPrintf("Mesh %s has no header\n", mName);
        return false;
    }
    // Decoded into a local first. Until every check has passed, mHeader keeps its zero counts, so
    // a Release after a refusal has no loops to run over arrays that were not made.
    tMeshHeader decoded;
    decoded.mFlags = header.Word(0);
    decoded.mNumVertexBuffers = header.Int(8);
    decoded.mNumDeclarations = header.Int(12);
    decoded.mNumIndexBuffers = header.Int(16);
    decoded.mNumStrips = header.Int(20);
    decoded.mNode = header.Int(24);
    // Two vectors of three floats, one after the other: for i = 2 the reads are at bytes 44 and
    // 56. The last byte needed must stay within tMeshHeader::BYTES, the size checked above.
    for (int32_t i = 0; i < 3; ++i) {
        decoded.mBoxMin[i] = header.Float(36 + 4 * i);
        decoded.mBoxMax[i] = header.Float(48 + 4 * i);
    }
    const tEntry vertexHeaders = FindModelEntryOf(persistent, mName, "VBHeader");
    const tEntry indexHeaders = FindModelEntryOf(persistent, mName, "IBHeader");
    const tEntry declarationHeaders = FindModelEntryOf(persistent, mName, "VDHeader");
    const tEntry stripRecords = FindModelEntryOf(persistent, mName, "RenderStrip");
    // The four record tables share one check. An empty table needs no entry in the archive, while
    // a table with records must hold all of them.
    const struct {
        int32_t mCount;
        const tEntry& mEntry;
        uint32_t mBytes;
    } tables[] = {{decoded.mNumVertexBuffers, vertexHeaders, modelarchive::BUFFER_HEADER_BYTES},
                  {decoded.mNumIndexBuffers, indexHeaders, modelarchive::BUFFER_HEADER_BYTES},
                  {decoded.mNumDeclarations, declarationHeaders, modelarchive::DECLARATION_HEADER_BYTES},
                  {decoded.mNumStrips, stripRecords, tRenderStrip::BYTES}};
    for (const auto& table : tables) {
        // The negative test comes first, because a negative count cast to uint64_t would give a
        // huge or wrapped product. For valid counts the product is made in 64 bits and cannot
        // overflow.
        if (table.mCount < 0 ||
            (table.mCount > 0 && !table.mEntry.Holds(static_cast<uint64_t>(table.mCount) * table.mBytes))) {
            dbPrintf("Mesh %s: a record table does not hold its %d records\n", mName, table.mCount);
            return false;
        }
    }
    // Every strip's material must be one the model has.
    for (int32_t i = 0; i < decoded.mNumStrips; ++i) {
        // The material is the strip record's first word. -1 is accepted and means that the strip
        // has no material.
        const int32_t material = stripRecords.Int(static_cast<uint64_t>(i) * tRenderStrip::BYTES);
        if (material != -1 && (material < 0 || material >= context.mNumMaterials)) {
            dbPrintf("Mesh %s: strip %d names material %d of %d\n", mName, i, material, context.mNumMaterials);
            return false;
        }
    }
    mHeader = decoded;
    mNumStrips = decoded.mNumStrips;
    mVertexBuffers = NewArray<tBufferDescription>(mHeader.mNumVertexBuffers, context.mPool);
    mIndexBuffers = NewArray<tBufferDescription>(mHeader.mNumIndexBuffers, context.mPool);
    mDeclarations = NewArray<int32_t>(mHeader.mNumDeclarations, context.mPool);
    mStrips = NewArray<tRenderStrip>(mNumStrips, context.mPool);
    mShapes = NewArray<tCommandListShape>(mNumStrips, context.mPool);
    // The new array is uninitialised, and Release gives back everything that is not -1. Without
    // this fill a declaration that is never created would be released under a random handle.
    for (int32_t i = 0; i < mHeader.mNumDeclarations; ++i) mDeclarations[i] = -1;
    for (int32_t i = 0; i < mNumStrips; ++i)
        for (int32_t w = 0; w < tRenderStrip::WORDS; ++w)
            mStrips[i].mWords[w] = stripRecords.Int(static_cast<uint64_t>(i) * tRenderStrip::BYTES + 4u * w);
    const auto decodeHeaders = [](const tEntry& entry, tBufferDescription* out, int32_t count) {
        for (int32_t i = 0; i < count; ++i)
            DecodeBufferHeader(entry, static_cast<uint64_t>(i) * modelarchive::BUFFER_HEADER_BYTES, out[i]);
    };
    decodeHeaders(vertexHeaders, mVertexBuffers, mHeader.mNumVertexBuffers);
    decodeHeaders(indexHeaders, mIndexBuffers, mHeader.mNumIndexBuffers);

    // Instanced meshes: one section index per strip.
    if (mHeader.mFlags & tMeshHeader::FLAG_INSTANCED) {
        // A missing or short entry is logged, but the mesh still loads. GetInstanceSection then
        // answers -1 for each strip.
        const tEntry sections = FindModelEntryOf(persistent, mName, "InstanceSectionData");
        if (mNumStrips > 0 && sections.Holds(static_cast<uint64_t>(mNumStrips) * 4u)) {
            mInstanceSections = NewArray<int32_t>(mNumStrips, context.mPool);
            for (int32_t i = 0; i < mNumStrips; ++i) mInstanceSections[i] = sections.Int(4u * i);
        } else if (mNumStrips > 0) {
            dbPrintf("Mesh %s is instanced without a section for each strip\n", mName);
        }
    }
    LinkCollision(persistent);
    return true;
}

void cNextGenMesh::LinkCollision(cBigFile& persistent) {
    // The blobs stay opaque here; the physics side reads them from these pointers.
    const auto blob = [&](const char* suffix) {
        // A blob points into the archive's own memory and is not copied, so the persistent archive
        // has to stay loaded as long as the collision data is used. A missing entry gives null and
        // size 0.
        const tEntry entry = FindModelEntryOf(persistent, mName, suffix);
        return tMeshCollision::tBlob{entry.mData, entry.mSize};
    };
    mCollision.mShapeMesh = blob("hkCollisionShapeMesh");
    // The shape mesh decides whether its companion entries are looked up at all. The welding
    // header and the convex hull guard their own parts in the same way, so the three groups are
    // independent of each other.
    if (mCollision.mShapeMesh.mData != nullptr) {
        mCollision.mVertices = blob("CollisionVertices");
        mCollision.mIndices = blob("CollisionIndices");
        mCollision.mMaterials = blob("CollisionMaterials");
        mCollision.mMoppCode = blob("hkpMoppCode");
        mCollision.mUDirections = blob("UDirections");
    }
    mCollision.mWeldingHeader = blob("WeldingHeader");
    if (mCollision.mWeldingHeader.mData != nullptr) mCollision.mWeldingInfo = blob("WeldingInfo");
    mCollision.mConvexHull = blob("ConvexHull");
    if (mCollision.mConvexHull.mData != nullptr) {
        mCollision.mHullVertices = blob("ConvexHullVertices");
        mCollision.mHullPlanes = blob("ConvexHullPlanes");
    }
}

void cNextGenMesh::CreateDeclarations(cBigFile& persistent) {
    cSubmitRender& render = cSubmitRender::Instance();
    for (int32_t i = 0; i < mHeader.mNumDeclarations; ++i) {
        const tEntry list = FindModelEntryOf(persistent, mName, "D3DVertexDesc", i);
        graphics::tVertexElement elements[MAX_NUM_VERTEX_ELEMENTS];
        int32_t count = 0;
        bool ended = false;
        // Each element takes 8 bytes, and the entry must hold the whole element before it is read.
        // The loop stops at the entry's end or the array's end, whichever comes first.
        for (; count < MAX_NUM_VERTEX_ELEMENTS && list.Holds(8ull * (count + 1)); ++count) {
            const uint8_t* element = list.mData + 8ull * count;
            // Stream and offset are 16-bit little-endian values and the other four fields are
            // single bytes, put together here so that the entry needs no alignment.
            elements[count] = graphics::tVertexElement{static_cast<uint16_t>(element[0] | element[1] << 8),
                                                       static_cast<uint16_t>(element[2] | element[3] << 8),
                                                       element[4],
                                                       element[5],
                                                       element[6],
                                                       element[7]};
            if (graphics::IsDeclarationEnd(elements[count])) {
                ended = true;
                break;
            }
        }
        // The element array is handed over without a count, so its end marker is what bounds it. A
        // list without one is skipped and its handle stays -1, which patching writes as no handle.
        if (!ended) {
            dbPrintf("Mesh %s: vertex declaration %d has no end marker in its entry\n", mName, i);
            continue;
        }
        mDeclarations[i] = render.CreateVertexDeclaration(elements);
    }
}

void cNextGenMesh::CreateBuffers(cBigFile& outer, uint32_t flags) {
    for (int32_t i = 0; i < mHeader.mNumVertexBuffers; ++i) {
        const tEntry data = FindModelEntryOf(outer, mName, "Vertices", i);
        // The system copy is made from the archive data and not from the buffer, so it does not
        // depend on whether a queued fill has already run.
        if (CreateBuffer(mVertexBuffers[i], data.mData, data.mSize, false, flags) && mHeader.KeepsVertices())
            KeepVertexCopy(mVertexBuffers[i], data.mData);
    }
    for (int32_t i = 0; i < mHeader.mNumIndexBuffers; ++i) {
        const tEntry data = FindModelEntryOf(outer, mName, "Indices", i);
        // A buffer that cannot be made keeps handle -1 and does not fail the load. Commands that
        // name it are patched to the no-handle mark.
        if (CreateBuffer(mIndexBuffers[i], data.mData, data.mSize, true, flags))
            NameIndexBuffer(mIndexBuffers[i].mHandle, false, mName, i);
    }
}

bool cNextGenMesh::CreateBuffer(tBufferDescription& description, const void* data, uint32_t size, bool index,
                                uint32_t flags) const {
    if (!CheckBufferData(description, data, size, index ? "index" : "vertex")) return false;
    // The data is the buffer's only while it is made (and, queued, until the fill has run).
    description.mData = data;
    cSubmitRender& render = cSubmitRender::Instance();
    if (index)
        render.CreateIndexBufferFromData(description, flags & LOAD_ASYNCHRONOUS);
    else
        render.CreateVertexBufferFromData(description, flags & LOAD_ASYNCHRONOUS);
    // The handle is the lasting result. The pointer is cleared so that the description does not
    // keep pointing into the archive.
    description.mData = nullptr;
    return description.mHandle != -1;
}

bool cNextGenMesh::CheckBufferData(tBufferDescription& description, const void* data, uint32_t size,
                                   const char* kind) const {
    // Cleared before any test, so each refusal leaves -1 behind. A caller that still needs the old
    // handle must pass a copy, as RefillBuffer does.
    description.mHandle = -1;
    // An empty buffer is refused without a log line, since there is nothing to make.
    if (description.mElementSize == 0 || description.mCount == 0) return false;
    // Both factors are widened from 32 bits, so the product cannot overflow. 100 elements of 32
    // bytes need 3200 bytes, and the entry must hold at least that many.
    const uint64_t bytes = static_cast<uint64_t>(static_cast<uint32_t>(description.mCount)) *
                           static_cast<uint32_t>(description.mElementSize);
    if (description.mCount < 0 || description.mElementSize < 0 || bytes > MAX_BUFFER_BYTES || data == nullptr ||
        bytes > size) {
        dbPrintf("Mesh %s: %s buffer %s of %d x %d bytes has no data for them\n", mName, kind, description.mName,
                 description.mCount, description.mElementSize);
        return false;
    }
    return true;
}

void cNextGenMesh::KeepVertexCopy(const tBufferDescription& description, const void* data) {
    cVertexBufferManager* buffers = cSubmitRender::Instance().GetVertexBufferManager();
    tVertexBufferRecord* record = buffers != nullptr ? buffers->GetRecord(description.mHandle) : nullptr;
    if (record == nullptr) return;
    const size_t bytes = static_cast<size_t>(description.mCount) * static_cast<size_t>(description.mElementSize);
    // A refilled buffer keeps its record, which may still own the copy of the earlier contents.
    // That copy is freed before the new one takes its place.
    delete[] record->mSystemCopy;
    record->mSystemCopy = new (mContext.mPool, ModelHeap(), ModelHeapMode(), 16) uint8_t[bytes];
    if (record->mSystemCopy != nullptr) std::memcpy(record->mSystemCopy, data, bytes);
}

bool cNextGenMesh::PrepareCommandLists(cBigFile& persistent) {
    const tEntry commands = FindModelEntryOf(persistent, mName, "CommandBuffer");
    // The size is cut down to whole words, so up to three trailing bytes are ignored. A missing
    // entry gives zero words, and then every strip that names a list loses it below.
    const uint32_t words = commands ? commands.mSize / 4u : 0u;
    // Words read as words only where they are aligned: a misaligned entry is read from the mesh's own copy.
    const bool aligned = reinterpret_cast<uintptr_t>(commands.mData) % alignof(uint32_t) == 0;
    const uint32_t* source = reinterpret_cast<const uint32_t*>(commands.mData);
    if (words > 0 && !aligned) {
        mOwnCommandWords = NewArray<uint32_t>(static_cast<int32_t>(words), mContext.mPool);
        if (mOwnCommandWords == nullptr) return false;
        std::memcpy(mOwnCommandWords, commands.mData, static_cast<size_t>(words) * 4u);
        source = mOwnCommandWords;
    }
    // Check every strip's list before any word is changed; a list that fails loses its strip's draw.
    int32_t textureStates = 0;
    for (int32_t i = 0; i < mNumStrips; ++i) {
        tRenderStrip& strip = mStrips[i];
        const uint32_t offset = static_cast<uint32_t>(strip.mWords[tRenderStrip::COMMAND_OFFSET]);
        if (offset == tRenderStrip::NO_COMMANDS) continue;
        const char* why = "its offset lies outside the command words";
        // The stored offset counts bytes and the list is read in words, so it must be a multiple
        // of 4 and start before the last word. Offset 40 means word 10. A negative block entry is
        // refused here because it is cast to unsigned for the check.
        const bool inside = offset % 4u == 0 && offset / 4u < words && strip.mWords[tRenderStrip::BLOCK_ENTRY] >= 0;
        if (!inside || !ValidateMeshCommandList(source + offset / 4u, words - offset / 4u,
                                                static_cast<uint32_t>(strip.mWords[tRenderStrip::BLOCK_ENTRY]),
                                                &mShapes[i], inside ? &why : nullptr)) {
            dbPrintf("Mesh %s: strip %d's command list is dropped: %s\n", mName, i, why);
            // A failed check may leave the shape partly filled. Clearing it to zero words is what
            // makes ListWords, BuildDrawInfos and GetStripShape treat the strip as having no list.
            mShapes[i] = tCommandListShape{};
            strip.mWords[tRenderStrip::COMMAND_OFFSET] = static_cast<int32_t>(tRenderStrip::NO_COMMANDS);
            continue;
        }
        const uint32_t* list = source + offset / 4u;
        // Counts the states that patching may acquire, which gives the size of mTextureStates.
        // PatchMeshCommandList relies on this count and has no bound of its own.
        for (uint32_t at = 0; at < mShapes[i].mWords; at += GetCommandLength(list[at]))
            if (CommandOpcode(list[at]) == SET_TEXTURE_STATE) ++textureStates;
    }
    if (words == 0) return true;
    // The words stay in place when they lie, aligned, in a registered region (the model's copy of
    // "persistent.big"); else the mesh keeps its own registered copy.
    mCommandWords = reinterpret_cast<uint32_t*>(commands.mData);
    // Draw infos hold references and not pointers, so the words must lie in a registered region.
    // The first and the last word are both looked up, so an entry with only one end in a region is
    // not used in place.
    if (!aligned || FindCommandReference(mCommandWords) == NO_COMMAND_REFERENCE ||
        FindCommandReference(mCommandWords + words - 1) == NO_COMMAND_REFERENCE) {
        // A misaligned entry was already copied above for the check. That copy is used again and
        // no second one is made.
        if (mOwnCommandWords == nullptr) {
            mOwnCommandWords = NewArray<uint32_t>(static_cast<int32_t>(words), mContext.mPool);
            if (mOwnCommandWords == nullptr) return false;
            std::memcpy(mOwnCommandWords, commands.mData, static_cast<size_t>(words) * 4u);
        }
        mCommandWords = mOwnCommandWords;
        // Registered before BuildDrawInfos, because FindCommandReference finds the strips' lists
        // through the registered region.
        mOwnRegion = RegisterCommandRegion(mOwnCommandWords, words);
        if (mOwnRegion == -1) dbPrintf("Mesh %s: no command region is left; its strips draw nothing\n", mName);
    }
    mNumCommandWords = words;
    mTextureStates = NewArray<int32_t>(textureStates, mContext.mPool);
    return true;
}

void cNextGenMesh::BuildDrawInfos() {
    // From the draw info pool when the render library's pools exist, else from the heap.
    void* array = AreRenderLibraryPoolsInitialised()
                      ? AllocateDrawInfoArray(mNumStrips, 0)
                      : (mNumStrips > 0 ? new (mContext.mPool, 0, MEM_PERM, 16)
                                              uint8_t[static_cast<size_t>(mNumStrips) * DRAW_INFO_BYTES]
                                        : nullptr);
    mDrawInfos = array != nullptr ? new (array) tHWDrawInfo[static_cast<size_t>(mNumStrips)] : nullptr;
    // Without draw infos the mesh stays loaded but has nothing to draw. DrawStatic and the copy
    // functions test for null themselves.
    if (mDrawInfos == nullptr) return;
    const tMeshResourceHandles table{mDeclarations, mHeader.mNumDeclarations, mVertexBuffers, mHeader.mNumVertexBuffers,
                                     mIndexBuffers, mHeader.mNumIndexBuffers};
    for (int32_t i = 0; i < mNumStrips; ++i) {
        const tRenderStrip& strip = mStrips[i];
        tHWDrawInfo& info = mDrawInfos[i];
        info.mNodeFlags = static_cast<uint32_t>(strip.mWords[tRenderStrip::FLAGS]);
        info.mBlockNodeFlags = static_cast<uint32_t>(strip.mWords[tRenderStrip::BLOCK_FLAGS]);
        info.mBlockEntry = static_cast<uint32_t>(strip.mWords[tRenderStrip::BLOCK_ENTRY]);
        // Set before the test below, so a strip without a usable list still has a valid draw info
        // that DrawStatic can recognise and skip.
        info.mCommands = NO_COMMAND_REFERENCE;
        if (mShapes[i].mWords == 0 || mCommandWords == nullptr) continue;
        uint32_t* list = mCommandWords + static_cast<uint32_t>(strip.mWords[tRenderStrip::COMMAND_OFFSET]) / 4u;
        // Patching writes the handles of declarations and buffers into the words, so those must
        // exist by now. SET_TEXTURE words are not handled here: they change when a texture
        // function repatches the strip.
        PatchMeshCommandList(list, mShapes[i], table, mContext,
                             mContext.GetMaterial(strip.mWords[tRenderStrip::MATERIAL]), mTextureStates,
                             &mNumTextureStates);
        info.mCommands = FindCommandReference(list);
    }
}

bool cNextGenMesh::Load(cBigFile& outer, cBigFile& persistent, const char* name, cModel* model,
                        const tMeshModelContext& context, uint32_t flags) {
    if (!ReadRecords(persistent, name, model, context)) {
        Release();
        return false;
    }
    // The order matters: declarations and buffers supply the handles, PrepareCommandLists checks
    // the lists and finds their memory, and BuildDrawInfos patches them. Buffers or declarations
    // that fail do not stop the load, while a failed step here does.
    CreateDeclarations(persistent);
    CreateBuffers(outer, flags);
    if (!PrepareCommandLists(persistent)) {
        Release();
        return false;
    }
    BuildDrawInfos();
    return true;
}

bool cNextGenMesh::LoadShared(cBigFile& outer, cBigFile& persistent, const char* name, cModel* model,
                              const tMeshModelContext& context, cNextGenMesh& loaded) {
    // The buffers of the loaded mesh are overwritten in place further down, so draws that still
    // read them have to finish first.
    cDrawRender::WaitForAllDrawsFinished();
    if (!ReadRecords(persistent, name, model, context)) {
        Release();
        return false;
    }
    // The new archive must describe the loaded buffers and declarations, size for size.
    const auto sameBuffers = [](const tBufferDescription* a, const tBufferDescription* b, int32_t count) {
        for (int32_t i = 0; i < count; ++i)
            if (a[i].mCount != b[i].mCount || a[i].mElementSize != b[i].mElementSize) return false;
        return true;
    };
    // Counts are compared before contents, so sameBuffers does not read past the end of the
    // shorter array.
    const bool same = mHeader.mNumVertexBuffers == loaded.mHeader.mNumVertexBuffers &&
                      mHeader.mNumIndexBuffers == loaded.mHeader.mNumIndexBuffers &&
                      mHeader.mNumDeclarations == loaded.mHeader.mNumDeclarations &&
                      sameBuffers(mVertexBuffers, loaded.mVertexBuffers, mHeader.mNumVertexBuffers) &&
                      sameBuffers(mIndexBuffers, loaded.mIndexBuffers, mHeader.mNumIndexBuffers);
    if (!same) {
        dbPrintf("Mesh %s: the reloaded buffers differ from the loaded ones; the reload is refused\n", mName);
        Release();
        return false;
    }
    // The handles move over to this mesh: the loaded one gives them up.
    for (int32_t i = 0; i < mHeader.mNumDeclarations; ++i) std::swap(mDeclarations[i], loaded.mDeclarations[i]);
    for (int32_t i = 0; i < mHeader.mNumVertexBuffers; ++i) {
        const tEntry data = FindModelEntryOf(outer, mName, "Vertices", i);
        if (RefillBuffer(mVertexBuffers[i], loaded.mVertexBuffers[i], data.mData, data.mSize, false) &&
            mHeader.KeepsVertices())
            KeepVertexCopy(mVertexBuffers[i], data.mData);
    }
    for (int32_t i = 0; i < mHeader.mNumIndexBuffers; ++i) {
        const tEntry data = FindModelEntryOf(outer, mName, "Indices", i);
        RefillBuffer(mIndexBuffers[i], loaded.mIndexBuffers[i], data.mData, data.mSize, true);
    }
    if (!PrepareCommandLists(persistent)) {
        Release();
        return false;
    }
    BuildDrawInfos();
    return true;
}

bool cNextGenMesh::RefillBuffer(tBufferDescription& description, tBufferDescription& loaded, const void* data,
                                uint32_t size, bool index) {
    // The handle moves even when the refill below fails. The buffer then keeps its old contents,
    // but it belongs to this mesh.
    std::swap(description.mHandle, loaded.mHandle);
    // CheckBufferData sets the handle of its argument to -1. The check runs on a copy so that the
    // handle just taken over is not lost.
    tBufferDescription check = description;
    if (description.mHandle == -1 || !CheckBufferData(check, data, size, index ? "index" : "vertex")) return false;
    const size_t bytes = static_cast<size_t>(check.mCount) * static_cast<size_t>(check.mElementSize);
    cSubmitRender& render = cSubmitRender::Instance();
    void* locked =
        index ? render.LockIndexBuffer(description.mHandle) : render.LockVertexBuffer(description.mHandle, 0, 0, 0);
    if (locked == nullptr) return false;
    std::memcpy(locked, data, bytes);
    if (index)
        render.UnlockIndexBuffer(description.mHandle);
    else
        render.UnlockVertexBuffer(description.mHandle);
    return true;
}

// ---- Combined buffers ----

void cNextGenMesh::LoadCombinedBuffers(cBigFile& outer, const char* modelName, tBufferDescription* headers,
                                       int32_t count, uint32_t flags, bool index) {
    // The temporary mesh only lends its CreateBuffer and a name for log lines. Its own header
    // counts stay zero, so its destructor leaves the new buffers alone, and the handles remain in
    // the caller's headers.
    cNextGenMesh reader;
    SafeStrCopy(reader.mName, "Combined", NAME_LENGTH);
    for (int32_t i = 0; i < count && headers != nullptr; ++i) {
        char name[64];
        // The entry is named by element size and not by position: a header with 2-byte indices
        // reads "Combined Indices 2". FindCombinedIndexBuffer and FindCombinedVertexBuffer look
        // buffers up by the same size.
        std::snprintf(name, sizeof(name), index ? "Combined Indices %d" : "Combined Vertices %d",
                      headers[i].mElementSize);
        const tEntry data = FindModelEntry(outer, name);
        if (reader.CreateBuffer(headers[i], data.mData, data.mSize, index, flags) && index)
            NameIndexBuffer(headers[i].mHandle, true, modelName != nullptr ? modelName : "", headers[i].mElementSize);
    }
}

void cNextGenMesh::ReleaseBuffers(tBufferDescription* headers, int32_t count, bool index) {
    cSubmitRender& render = cSubmitRender::Instance();
    for (int32_t i = 0; i < count && headers != nullptr; ++i) {
        // Buffers that were empty or failed to load hold -1 and own nothing to release.
        if (headers[i].mHandle == -1) continue;
        if (index)
            render.ReleaseIndexBuffer(&headers[i].mHandle);
        else
            render.ReleaseVertexBuffer(&headers[i].mHandle);
    }
}

void cNextGenMesh::LoadCombinedVertexBuffers(cBigFile& outer, tBufferDescription* headers, int32_t count,
                                             uint32_t flags) {
    LoadCombinedBuffers(outer, nullptr, headers, count, flags, false);
}

void cNextGenMesh::ReleaseCombinedVertexBuffers(tBufferDescription* headers, int32_t count) {
    ReleaseBuffers(headers, count, false);
}

void cNextGenMesh::LoadCombinedIndexBuffers(cBigFile& outer, const char* modelName, tBufferDescription* headers,
                                            int32_t count, uint32_t flags) {
    LoadCombinedBuffers(outer, modelName, headers, count, flags, true);
}

void cNextGenMesh::ReleaseCombinedIndexBuffers(tBufferDescription* headers, int32_t count) {
    ReleaseBuffers(headers, count, true);
}

// ---- Strips, copies and drawing ----

const tHWDrawInfo* cNextGenMesh::GetDrawInfo(int32_t strip) const {
    return strip >= 0 && strip < mNumStrips && mDrawInfos ? &mDrawInfos[strip] : nullptr;
}

int32_t cNextGenMesh::GetCommandWordCount() const {
    int32_t total = 0;
    // The sum is the room CopyCommandLists needs for its words. Strips without a list add zero, so
    // shapes of 6, 0 and 9 words give 15.
    for (int32_t i = 0; i < mNumStrips && mShapes; ++i) total += static_cast<int32_t>(mShapes[i].mWords);
    return total;
}

int32_t cNextGenMesh::CopyCommandLists(tHWDrawInfo* drawInfos, uint32_t* words) const {
    if (drawInfos == nullptr || mDrawInfos == nullptr) return 0;
    uint32_t copied = 0;
    for (int32_t i = 0; i < mNumStrips; ++i) {
        // The flags and block entry are copied as they are, and the reference is replaced below.
        // The caller's array must have room for all mNumStrips draw infos.
        drawInfos[i] = mDrawInfos[i];
        const uint32_t* list = ListWords(mDrawInfos[i], mShapes[i]);
        if (list == nullptr || words == nullptr) {
            drawInfos[i].mCommands = NO_COMMAND_REFERENCE;
            continue;
        }
        // Jumps count from the first word of their section, so a list can be moved as one piece
        // without changing them. The handles are copied without taking references, so the copy
        // depends on this mesh staying loaded.
        std::memcpy(words + copied, list, mShapes[i].mWords * 4u);
        // The destination must already be registered as a command region, or no reference to the
        // copied words can be found.
        drawInfos[i].mCommands = FindCommandReference(words + copied);
        copied += mShapes[i].mWords;
    }
    return static_cast<int32_t>(copied);
}

void cNextGenMesh::RestoreCommandLists(tHWDrawInfo* drawInfos) const {
    if (drawInfos == nullptr || mDrawInfos == nullptr) return;
    for (int32_t i = 0; i < mNumStrips; ++i) {
        const uint32_t* list = ListWords(mDrawInfos[i], mShapes[i]);
        uint32_t* copy = ListWords(drawInfos[i], mShapes[i]);
        // Puts back the mesh's present words, which undoes textures or states patched into the
        // copy. The pointer test covers a caller that passes the mesh's own draw infos, where
        // memcpy would get overlapping ranges.
        if (list != nullptr && copy != nullptr && copy != list) std::memcpy(copy, list, mShapes[i].mWords * 4u);
    }
}

void cNextGenMesh::DrawStatic() const {
    cSubmitRender& render = cSubmitRender::Instance();
    // When PushLayer fails there is no layer to pop, so the return must come before any other
    // layer call.
    if (mDrawInfos == nullptr || !render.PushLayer()) return;
    // Back to front by the depth of the world origin; a depth that is not finite counts as the farthest.
    float depth = render.GetViewDepth(COORD3{0.0f, 0.0f, 0.0f});
    // The clamp to 0..1 also keeps the float-to-integer conversion below in range, where a
    // negative or oversized value would be undefined behaviour.
    depth = std::isfinite(depth) ? (depth < 0.0f ? 0.0f : (depth > 1.0f ? 1.0f : depth)) : 1.0f;
    // Nearer strips get larger keys: depth 0 gives 0xFFFFFF0, depth 0.5 gives 0xBFFFFF8 and depth
    // 1 gives 0x8000000. The added bit is set at every depth and so does not affect the order.
    const uint32_t key = static_cast<uint32_t>(134217712.0f - depth * 134217712.0f) | 0x8000000u;
    for (int32_t i = 0; i < mNumStrips; ++i) {
        if (mDrawInfos[i].mCommands == NO_COMMAND_REFERENCE) continue;
        render.EmitVSConstants(0, nullptr, 0, nullptr);
        render.GetLayerStackTop().mSortKey = key & DRAW_NODE_SORT_KEY_MASK;
        render.AddDrawNode(mDrawInfos[i], 0, -1);
    }
    render.PopLayer();
}

// ---- Texture operations ----

void cNextGenMesh::RepatchStrip(tHWDrawInfo* drawInfos, int32_t strip, const tHWMaterial* material) {
    // The draw infos may be the mesh's own or a copy's. The shapes come from the mesh in both
    // cases, so a copy must hold the same strips in the same order.
    if (drawInfos != nullptr && strip >= 0 && strip < mNumStrips && mShapes != nullptr)
        RepatchCommandListTextures(ListWords(drawInfos[strip], mShapes[strip]), mShapes[strip], material);
}

bool cNextGenMesh::SetTextures(tHWDrawInfo* drawInfos, const tMeshModelContext& owner, int32_t texture,
                               bool (*matches)(const tTextureSlot&, const void*), const void* key) {
    bool matched = false;
    for (int32_t i = 0; i < mNumStrips; ++i) {
        tHWMaterial* material = owner.GetMaterial(mStrips[i].mWords[tRenderStrip::MATERIAL]);
        if (material == nullptr) continue;
        for (int32_t s = 0; s < material->mNumTextureSlots && material->mTextureSlots; ++s) {
            // The match looks at the slot's name or hash and not at its texture. When two strips
            // share a material, the second one still matches after the first has written the new
            // handle, so the result does not depend on strip order.
            if (!matches(material->mTextureSlots[s], key)) continue;
            material->mTextureSlots[s].mTexture = texture;
            matched = true;
        }
        // Runs even when no slot of this strip matched, so earlier changes to the material's slots
        // reach the list too.
        RepatchStrip(drawInfos, i, material);
    }
    return matched;
}

bool cNextGenMesh::SetTextureByHash(tHWDrawInfo* drawInfos, uint32_t nameHash, int32_t texture,
                                    const tMeshModelContext& owner) {
    return SetTextures(
        drawInfos, owner, texture,
        [](const tTextureSlot& slot, const void* key) { return slot.mNameHash == *static_cast<const uint32_t*>(key); },
        &nameHash);
}

bool cNextGenMesh::SetTextureByHashOfOwner(uint32_t nameHash, int32_t texture, const tMeshModelContext& owner) {
    // Patches the lists the mesh itself draws with, where SetTextureByHash works on the draw infos
    // it is given.
    return SetTextureByHash(mDrawInfos, nameHash, texture, owner);
}

bool cNextGenMesh::SetTextureByName(tHWDrawInfo* drawInfos, const char* name, int32_t texture,
                                    const tMeshModelContext& owner) {
    if (name == nullptr) return false;
    return SetTextures(
        drawInfos, owner, texture,
        [](const tTextureSlot& slot, const void* key) {
            return std::strncmp(slot.mName, static_cast<const char*>(key), tTextureSlot::NAME_LENGTH) == 0;
        },
        name);
}

void cNextGenMesh::SetStripTexture(tHWDrawInfo* drawInfos, int32_t strip, int32_t texture,
                                   const tMeshModelContext& owner, int32_t slot) {
    if (strip < 0 || strip >= mNumStrips) return;
    tHWMaterial* material = owner.GetMaterial(mStrips[strip].mWords[tRenderStrip::MATERIAL]);
    // A negative slot becomes a large unsigned number and is refused inside GetSlot, as is a strip
    // without a material.
    tTextureSlot* target = GetSlot(material, static_cast<uint32_t>(slot));
    if (target == nullptr) return;
    target->mTexture = texture;
    // Only this strip's words are rewritten. Another strip with the same material shares the
    // changed slot, but its list keeps the old handle until it is repatched.
    RepatchStrip(drawInfos, strip, material);
}

void cNextGenMesh::SetTextureSlotHandle(int32_t slot, int32_t texture, const tMeshModelContext& owner) {
    // Changes the materials and no command words. The new texture shows up in a list the next time
    // its strip is repatched.
    for (int32_t i = 0; i < mNumStrips; ++i)
        if (tTextureSlot* target =
                GetSlot(owner.GetMaterial(mStrips[i].mWords[tRenderStrip::MATERIAL]), static_cast<uint32_t>(slot)))
            target->mTexture = texture;
}

void cNextGenMesh::ReplaceTextureState(tHWDrawInfo* drawInfos, int32_t texture, int32_t textureState) {
    if (drawInfos == nullptr || mShapes == nullptr) return;
    for (int32_t i = 0; i < mNumStrips; ++i) {
        uint32_t* words = ListWords(drawInfos[i], mShapes[i]);
        if (words == nullptr) continue;
        // One bit for each sampler, started afresh for every strip. The walk is in list order, so
        // a state command is changed only when a SET_TEXTURE with the texture came before it on
        // that sampler.
        uint32_t samplers = 0;  // the samplers a SET_TEXTURE bound the texture to
        for (uint32_t at = 0; at < mShapes[i].mWords; at += GetCommandLength(words[at])) {
            uint32_t& word = words[at];
            const uint32_t sampler = CommandSlot(word);
            // Shifting a 32-bit value by 32 or more is undefined, so higher slot numbers are
            // passed over.
            if (sampler >= 32) continue;
            if (CommandOpcode(word) == SET_TEXTURE && CommandSlotHandleValue(word) == texture)
                samplers |= 1u << sampler;
            else if (CommandOpcode(word) == SET_TEXTURE_STATE && (samplers & (1u << sampler)) != 0)
                word = (SlotHandle(textureState) << 16) | (word & 0xFFFFu);
        }
    }
}

void cNextGenMesh::ResolveTexturesByName(tHWDrawInfo* drawInfos, const tMeshModelContext& owner, uint32_t usage,
                                         uint32_t ownerKey) {
    cSubmitRender& render = cSubmitRender::Instance();
    cTextureManager* textures = render.GetTextureManager();
    for (int32_t i = 0; i < mNumStrips; ++i) {
        tHWMaterial* material = owner.GetMaterial(mStrips[i].mWords[tRenderStrip::MATERIAL]);
        if (material == nullptr) continue;
        for (int32_t s = 0; s < material->mNumTextureSlots && material->mTextureSlots; ++s) {
            tTextureSlot& slot = material->mTextureSlots[s];
            const int32_t found =
                textures != nullptr ? textures->FindTexture(slot.mName, usage, usage, false, ownerKey) : -1;
            // A texture that is found replaces the slot's handle. One that is not found leaves an
            // earlier handle in place, and only a slot still at 0 falls back to the missing
            // texture.
            if (found != -1)
                slot.mTexture = found;
            else if (slot.mTexture == 0)
                slot.mTexture = render.GetMissingTexture();
        }
        RepatchStrip(drawInfos, i, material);
    }
}

void cNextGenMesh::ApplyTextureSet(tHWDrawInfo* drawInfos, const tMeshModelContext& owner, int32_t textureSet) {
    cSubmitRender& render = cSubmitRender::Instance();
    cTextureSetManager* sets = render.GetTextureSetManager();
    cTextureSet* set = sets != nullptr ? sets->GetTextureSet(textureSet) : nullptr;
    // An unknown set number falls back to set 0. If that is missing as well, each lookup below
    // gives -1 and the slots keep what they have, apart from those still at 0.
    if (set == nullptr && sets != nullptr) set = sets->GetTextureSet(0);
    for (int32_t i = 0; i < mNumStrips; ++i) {
        tHWMaterial* material = owner.GetMaterial(mStrips[i].mWords[tRenderStrip::MATERIAL]);
        if (material == nullptr) continue;
        for (int32_t s = 0; s < material->mNumTextureSlots && material->mTextureSlots; ++s) {
            tTextureSlot& slot = material->mTextureSlots[s];
            // Sets are searched by the hash of the slot's name, where ResolveTexturesByName
            // searches the texture manager by the name itself.
            const int32_t found = set != nullptr ? set->FindTextureByHash(slot.mNameHash) : -1;
            if (found != -1)
                slot.mTexture = found;
            else if (slot.mTexture == 0)
                slot.mTexture = render.GetMissingTexture();
        }
        RepatchStrip(drawInfos, i, material);
    }
}

int32_t cNextGenMesh::FindStripsWithTexture(const char* name, const tRenderStrip** out, int32_t capacity) const {
    // Nothing sets a search owner: the mesh's own model's materials are searched.
    if (name == nullptr || out == nullptr) return 0;
    int32_t found = 0;
    // The search stops once out is full, so a result equal to capacity may mean that more strips
    // match.
    for (int32_t i = 0; i < mNumStrips && found < capacity; ++i) {
        const tHWMaterial* material = mContext.GetMaterial(mStrips[i].mWords[tRenderStrip::MATERIAL]);
        for (int32_t s = 0; material != nullptr && s < material->mNumTextureSlots && material->mTextureSlots; ++s) {
            // The compare is limited to NAME_LENGTH, so a slot name that fills its whole field
            // without a terminator is not read past its end.
            if (std::strncmp(material->mTextureSlots[s].mName, name, tTextureSlot::NAME_LENGTH) != 0) continue;
            // The pointers lead into mStrips and are valid until the next Release or load. The
            // break lists a strip once even when several of its slots match.
            out[found++] = &mStrips[i];
            break;
        }
    }
    return found;
}

void cNextGenMesh::RepatchStripTextures(tHWDrawInfo* drawInfos, int32_t strip, const tHWMaterial* material) {
    RepatchStrip(drawInfos, strip, material);
}

// ---- Queries ----

bool cNextGenMesh::UsesVertexBuffer(int32_t handle) const {
    for (int32_t i = 0; i < mHeader.mNumVertexBuffers && mVertexBuffers; ++i)
        if (handle != -1 && mVertexBuffers[i].mHandle == handle) return true;
    return false;
}

bool cNextGenMesh::UsesIndexBuffer(int32_t handle) const {
    for (int32_t i = 0; i < mHeader.mNumIndexBuffers && mIndexBuffers; ++i)
        if (handle != -1 && mIndexBuffers[i].mHandle == handle) return true;
    return false;
}

const tRenderStrip* cNextGenMesh::GetStrip(int32_t strip) const {
    return strip >= 0 && strip < mNumStrips && mStrips ? &mStrips[strip] : nullptr;
}

const tCommandListShape* cNextGenMesh::GetStripShape(int32_t strip) const {
    // A strip whose list was dropped has zero words and gives null here, although GetStrip still
    // returns its record.
    return strip >= 0 && strip < mNumStrips && mShapes && mShapes[strip].mWords > 0 ? &mShapes[strip] : nullptr;
}

const tBufferDescription* cNextGenMesh::GetVertexBuffer(int32_t n) const {
    return n >= 0 && n < mHeader.mNumVertexBuffers && mVertexBuffers ? &mVertexBuffers[n] : nullptr;
}

const tBufferDescription* cNextGenMesh::GetIndexBuffer(int32_t n) const {
    return n >= 0 && n < mHeader.mNumIndexBuffers && mIndexBuffers ? &mIndexBuffers[n] : nullptr;
}

int32_t cNextGenMesh::GetDeclaration(int32_t n) const {
    // -1 stands both for a number outside the table and for a declaration that could not be
    // created.
    return n >= 0 && n < mHeader.mNumDeclarations && mDeclarations ? mDeclarations[n] : -1;
}

int32_t cNextGenMesh::GetInstanceSection(int32_t strip) const {
    // -1 means that the strip has no section: the mesh is not instanced, or its section entry was
    // missing or too short.
    return strip >= 0 && strip < mNumStrips && mInstanceSections ? mInstanceSections[strip] : -1;
}
