// Hardware instancing: instance sections, their per-instance vertex buffers and declarations, and the
// patch that makes a copied strip list draw a section's instances.
#include "library/renderlib/nextgen/hwinstancemanager.h"

#include <bit>
#include <cstring>
#include <new>

#include "library/renderlib/common/commandbuffer.h"
#include "library/renderlib/common/modelarchive.h"
#include "library/renderlib/common/renderobject.h"
#include "library/renderlib/common/vertexbuffermanager.h"
#include "library/renderlib/common/vertexdeclaration.h"
#include "library/systemlib/common/bigfile.h"
#include "library/systemlib/common/debug.h"

namespace {

// One row per flag, one byte per type: type 1 carries no per-instance data.
constexpr uint8_t INSTANCE_TYPE_FLAGS[NUM_INSTANCE_FLAGS][NUM_INSTANCE_TYPES] = {
    {1, 0, 1, 1}, {1, 0, 1, 1}, {1, 0, 1, 1}, {1, 0, 1, 1}};
// Bytes each flag adds to one instance's data, in the row order of the table above.
constexpr int32_t INSTANCE_FLAG_BYTES[NUM_INSTANCE_FLAGS] = {64, 4, 8, 4};
// Counts at or above this are refused: count x 80 bytes must stay far from 32-bit overflow.
constexpr int64_t MAX_INSTANCE_COUNT = int64_t{1} << 30;

bool ValidType(int32_t type) { return type >= 0 && type < NUM_INSTANCE_TYPES; }

}  // namespace

// Out-of-range types and flags answer false instead of indexing the table, so a caller that sums
// or tests flags treats an unknown type as one with no per-instance data.
bool GetInstanceTypeFlag(int32_t type, int32_t flag) {
    return ValidType(type) && flag >= 0 && flag < NUM_INSTANCE_FLAGS && INSTANCE_TYPE_FLAGS[flag][type] != 0;
}

// The stride of one instance, used both to bound the archive data and to size the vertex buffers.
// Types 0, 2 and 3 give 64 + 4 + 8 + 4 = 80; type 1 and invalid types give 0, which callers read
// as no buffer needed.
int32_t GetInstanceVertexSize(int32_t type) {
    int32_t size = 0;
    for (int32_t flag = 0; flag < NUM_INSTANCE_FLAGS; ++flag)
        if (GetInstanceTypeFlag(type, flag)) size += INSTANCE_FLAG_BYTES[flag];
    return size;
}

// The test keeps an empty record from touching the renderer when it dies. Declarations are tested
// apart from sections because PatchForInstancing can add them to a record that has no section
// array.
tModelInstancing::~tModelInstancing() {
    if (mSections != nullptr || mNumDeclarations > 0) cSubmitRender::Instance().GetHWInstanceManager().Release(*this);
}

// Sources are read while a model's sections load, so a change here does not reach copies already
// made. Release destroys those copies and leaves the sources alone. An index out of range is
// ignored.
void cHWInstanceManager::SetSourceModel(int32_t type, int32_t list, int32_t slot, cModel* model) {
    if (!ValidType(type) || list < 0 || list >= tInstanceSection::NUM_LISTS || slot < 0 ||
        slot >= SOURCE_MODELS_PER_LIST)
        return;
    mSourceModels[type][list][slot] = model;
}

// Null means either an empty slot or an index out of range.
cModel* cHWInstanceManager::GetSourceModel(int32_t type, int32_t list, int32_t slot) const {
    if (!ValidType(type) || list < 0 || list >= tInstanceSection::NUM_LISTS || slot < 0 ||
        slot >= SOURCE_MODELS_PER_LIST)
        return nullptr;
    return mSourceModels[type][list][slot];
}

// The headers and section records come from the persistent file, the instance data from the outer
// one. Without a header entry the result is true and the record keeps what it had; once past that
// point the old sections are gone, even if the new ones are then refused.
bool cHWInstanceManager::Load(cBigFile& outer, cBigFile& persistent, tModelInstancing& instancing) {
    const tModelEntry headers = FindModelEntry(persistent, "_INSTANCEHEADERS_");
    if (!headers) return true;
    // A later load of the same model starts from nothing: the model's old sections go first.
    Release(instancing);
    const tModelEntry records = FindModelEntry(persistent, "_INSTANCESECTIONDATA_");
    const tModelEntry instanceData = FindModelEntry(outer, "_INSTANCEDATA_");
    const uint8_t* data = instanceData.mData;
    const uint32_t dataBytes = instanceData.mSize;
    // A header entry too short for its count becomes -1, which the test below refuses along with
    // stored negative counts.
    const int32_t count = headers.Holds(4) ? headers.Int(0) : -1;
    const auto refuse = [](const char* why, int32_t section) {
        dbPrintf("Instance sections refused: %s (section %d)\n", why, section);
        return false;
    };
    // The product is taken in 64 bits so that a huge count cannot wrap to a small size. A count of
    // 0 needs no record entry.
    if (count < 0 || (count > 0 && !records.Holds(static_cast<uint64_t>(count) * tInstanceSection::BYTES)))
        return refuse("the section table does not hold its count", -1);
    // Every section checked before any is built.
    for (int32_t i = 0; i < count; ++i) {
        const uint64_t record = static_cast<uint64_t>(i) * tInstanceSection::BYTES;
        const int32_t type = records.Int(record + 4);
        // Held in 64 bits so that the sum of the two counts below cannot overflow.
        const int64_t first = records.Int(record + 8);
        const int64_t second = records.Int(record + 12);
        const uint64_t offset = records.Word(record + 40);
        if (!ValidType(type)) return refuse("an instance type outside 0 to 3", i);
        if (first < 0 || second < 0 || first >= MAX_INSTANCE_COUNT || second >= MAX_INSTANCE_COUNT)
            return refuse("an instance count outside 0 to 2^30", i);
        // The two lists lie back to back from the offset. With type 0, counts 3 and 2 and offset
        // 160, they need 5 x 80 = 400 bytes, so the entry must hold at least 560. Type 1 needs 0
        // bytes and passes without any instance data.
        const uint64_t bytes =
            static_cast<uint64_t>(first + second) * static_cast<uint64_t>(GetInstanceVertexSize(type));
        if (bytes > 0 && (data == nullptr || offset + bytes > dataBytes))
            return refuse("instance data outside \"_INSTANCEDATA_\"", i);
    }
    if (count == 0) return true;
    instancing.mSections = new (MAP_RENDER, 0, MEM_PERM, 16) tInstanceSection[static_cast<size_t>(count)];
    if (instancing.mSections == nullptr) return false;
    // Set only once the array exists, because Release walks the array by this count.
    instancing.mNumSections = count;
    for (int32_t i = 0; i < count; ++i) {
        const uint64_t record = static_cast<uint64_t>(i) * tInstanceSection::BYTES;
        tInstanceSection& section = instancing.mSections[i];
        section.mVisible = records.mData[record];
        section.mType = records.Int(record + 4);
        section.mCounts[0] = records.Int(record + 8);
        section.mCounts[1] = records.Int(record + 12);
        section.mDataOffset = records.Word(record + 40);
        // An empty section keeps its place and its fields, so section indices still match the
        // archive, but it gets no buffers or models.
        if (section.mCounts[0] == 0 && section.mCounts[1] == 0) continue;
        // Buffers come before models: the patch writes the buffer handles into the copied
        // commands, and would write the no-buffer value if they were not made yet.
        BuildSectionVertexBuffer(section, data, dataBytes);
        MakeInstanceModels(section, instancing);
    }
    // Runs after the sections are built; slots whose source was missing or whose copy failed are
    // still null and are skipped.
    if (mMaker != nullptr)
        for (int32_t i = 0; i < count; ++i)
            for (cModel* model : instancing.mSections[i].mModels)
                if (model != nullptr) mMaker->ResolveTexturesByName(*model);
    return true;
}

// The section's type indexes the source table unchecked here, so it must already be valid, as Load
// ensures. Without a maker the section simply has no models.
void cHWInstanceManager::MakeInstanceModels(tInstanceSection& section, tModelInstancing& instancing) {
    if (mMaker == nullptr) return;
    for (int32_t list = 0; list < tInstanceSection::NUM_LISTS; ++list) {
        for (int32_t slot = 0; slot < SOURCE_MODELS_PER_LIST; ++slot) {
            cModel* source = mSourceModels[section.mType][list][slot];
            if (source == nullptr) continue;
            cModel* copy = mMaker->CreateCommandCopy(*source);
            if (copy == nullptr) continue;
            // Stored before patching, so Release finds the copy whatever the patch does. Lists
            // follow one another in the flat array, MODELS_PER_LIST slots apart.
            section.mModels[list * tInstanceSection::MODELS_PER_LIST + slot] = copy;
            int32_t strips = 0;
            tHWDrawInfo* drawInfos = mMaker->GetCopiedDrawInfos(*copy, &strips);
            for (int32_t i = 0; i < strips && drawInfos != nullptr; ++i) {
                const uint32_t reference = drawInfos[i].mCommands;
                // The patch is bounded by the words left from this reference, not by a length of
                // the strip itself; it normally stops at the end or return command.
                const uint32_t available = GetCommandReferenceWordsLeft(reference);
                auto* words =
                    static_cast<uint32_t*>(const_cast<void*>(ResolveCommandReference(reference, available * 4u)));
                if (words != nullptr) PatchForInstancing(words, available, section, list, &instancing);
            }
        }
    }
}

// Fills one buffer per non-empty list and stores its handle in the section. It can run again on a
// built section, since the old buffers are released first.
void cHWInstanceManager::BuildSectionVertexBuffer(tInstanceSection& section, const uint8_t* instanceData,
                                                  uint32_t instanceBytes) {
    cSubmitRender& render = cSubmitRender::Instance();
    for (int32_t& buffer : section.mVertexBuffers)
        if (buffer != -1) render.ReleaseVertexBuffer(&buffer);
    const int32_t size = GetInstanceVertexSize(section.mType);
    // Runs through both lists: from offset 160 with 3 instances of 80 bytes, list 0 takes bytes
    // 160 to 399 and list 1 starts at 400.
    uint64_t offset = section.mDataOffset;
    for (int32_t list = 0; list < tInstanceSection::NUM_LISTS; ++list) {
        const int32_t count = section.mCounts[list];
        if (count <= 0 || size <= 0) continue;
        const uint64_t bytes = static_cast<uint64_t>(count) * static_cast<uint64_t>(size);
        // Checked here again because this method takes its data and size from the caller. A
        // failure on list 1 leaves list 0's buffer in place.
        if (instanceData == nullptr || offset + bytes > instanceBytes) {
            dbPrintf("cHWInstanceManager::BuildSectionVertexBuffer: list %d lies outside the instance data\n", list);
            return;
        }
        const int32_t handle =
            render.CreateVertexBufferForDeclaration(count, size, 0, "cHWInstanceManager::BuildSectionVertexBuffer", 0);
        if (handle != -1) {
            if (void* locked = render.LockVertexBuffer(handle, 0, 0, 0)) {
                std::memcpy(locked, instanceData + offset, static_cast<size_t>(bytes));
                render.UnlockVertexBuffer(handle);
            }
        }
        section.mVertexBuffers[list] = handle;
        // Advances even when no buffer could be made, so that the next list still reads its own
        // instances.
        offset += bytes;
    }
}

// Leaves the record empty and reusable; a second call finds zero counts and a null array and does
// nothing.
void cHWInstanceManager::Release(tModelInstancing& instancing) {
    cSubmitRender& render = cSubmitRender::Instance();
    for (int32_t i = 0; i < instancing.mNumSections && instancing.mSections != nullptr; ++i) {
        tInstanceSection& section = instancing.mSections[i];
        for (int32_t& buffer : section.mVertexBuffers)
            if (buffer != -1) render.ReleaseVertexBuffer(&buffer);
        for (cModel*& model : section.mModels) {
            if (model != nullptr && mMaker != nullptr) mMaker->Destroy(model);
            model = nullptr;
        }
    }
    delete[] instancing.mSections;
    instancing.mSections = nullptr;
    instancing.mNumSections = 0;
    // Declarations are held by the whole record rather than by a section, one reference for each
    // patched command, so they are released once, outside the section loop.
    for (int32_t i = 0; i < instancing.mNumDeclarations; ++i)
        render.ReleaseVertexDeclaration(&instancing.mDeclarations[i]);
    instancing.mNumDeclarations = 0;
}

// Rewrites commands in place without changing their number or length, so the rest of the list
// stays where it was. The words must belong to a copy, since the edits bind them to one section
// and list.
void cHWInstanceManager::PatchForInstancing(uint32_t* words, uint32_t available, const tInstanceSection& section,
                                            int32_t list, tModelInstancing* instancing) {
    if (words == nullptr || list < 0 || list >= tInstanceSection::NUM_LISTS) return;
    for (uint32_t at = 0; at < available;) {
        uint32_t& word = words[at];
        const uint32_t opcode = CommandOpcode(word);
        // Taken before the switch, which may replace the command word; the step to the next
        // command must use the original length.
        const uint32_t length = GetCommandLength(word);
        // A command that would run past the available words ends the walk before any part of it is
        // changed.
        if (opcode == CMD_END || opcode == CMD_RET || static_cast<uint64_t>(at) + length > available) return;
        switch (opcode) {
            case SET_VERTEX_DECL: {
                const int32_t declaration =
                    CreateInstancingDeclaration(section.mType, CommandHandle(CommandArgument(word)));
                // The model's sections hold what they created; past their room the declaration stays.
                if (declaration == -1 || instancing == nullptr ||
                    instancing->mNumDeclarations == tModelInstancing::MAX_DECLARATIONS) {
                    int32_t unused = declaration;
                    if (unused != -1) cSubmitRender::Instance().ReleaseVertexDeclaration(&unused);
                    break;
                }
                // The record keeps the reference, so the handle written into the command stays
                // valid until Release.
                instancing->mDeclarations[instancing->mNumDeclarations++] = declaration;
                word = MakeCommand(SET_VERTEX_DECL, static_cast<uint32_t>(declaration));
                break;
            }
            case SET_VERTEX_BUFFER:
                // Slot 1 carries the per-instance data; the mesh's own buffers in other slots are
                // kept.
                if (CommandSlot(word) == 1) {
                    const int32_t handle = section.mVertexBuffers[list];
                    // The handle goes in the top 16 bits, the slot from bit 8 and the opcode
                    // below: handle 5 gives 0x00050100 plus the opcode. A missing handle, or one
                    // that does not fit, is written as 0xFFFF.
                    word = (static_cast<uint32_t>(handle >= 0 && handle < 0xFFFF ? handle : 0xFFFF) << 16) | (1u << 8) |
                           SET_VERTEX_BUFFER;
                }
                break;
            case SET_STREAM_FREQ:
                // In Direct3D 9 the frequency of stream 0 sets how many instances are drawn: 3
                // instances give 0x40000003. Load keeps counts below 2^30, so a count cannot reach
                // the flag's bit.
                if (CommandArgument(word) == 0)
                    words[at + 1] =
                        static_cast<uint32_t>(section.mCounts[list]) | graphics::D3DSTREAMSOURCE_INDEXEDDATA;
                break;
            case SET_SHADER:
                word = MakeCommand(SET_SHADER, 0);
                words[at + 1] = 0xFFFFFFFFu;
                break;
            default: break;
        }
        at += length;
    }
}

// Copies a declaration and appends the per-instance elements on a new stream. Returns the element
// count without the end marker, or -1, in which case out may be partly written. Out needs room for
// MAX_DECLARATION_ELEMENTS plus the end marker.
int32_t cHWInstanceManager::BuildInstancingElements(int32_t type, const graphics::tVertexElement* elements,
                                                    graphics::tVertexElement* out) {
    using namespace graphics;
    if (elements == nullptr || out == nullptr || !ValidType(type)) return -1;
    int32_t count = 0;
    int32_t highestStream = -1;
    int32_t highestTexcoord = -1;
    for (; count < MAX_DECLARATION_ELEMENTS && !IsDeclarationEnd(elements[count]); ++count) {
        out[count] = elements[count];
        if (elements[count].mStream > highestStream) highestStream = elements[count].mStream;
        if (elements[count].mUsage == D3DDECLUSAGE_TEXCOORD && elements[count].mUsageIndex > highestTexcoord)
            highestTexcoord = elements[count].mUsageIndex;
    }
    // A full list is accepted only if the end marker follows it directly.
    if (count == MAX_DECLARATION_ELEMENTS && !IsDeclarationEnd(elements[count])) return -1;
    const bool matrix = GetInstanceTypeFlag(type, INSTANCE_FLAG_MATRIX);
    const bool colour = GetInstanceTypeFlag(type, INSTANCE_FLAG_COLOUR);
    const bool texcoord = GetInstanceTypeFlag(type, INSTANCE_FLAG_TEXCOORD);
    const int32_t added = (matrix ? 4 : 0) + (colour ? 1 : 0) + (texcoord ? 1 : 0);
    // The first stream above those the mesh uses: 1 for a mesh on stream 0 alone.
    const uint16_t stream = static_cast<uint16_t>(highestStream + 1);
    // The additions must fit the list, the device's streams and the usage index byte.
    if (count + added > MAX_DECLARATION_ELEMENTS || stream >= cCommandExecutor::NUM_STREAMS ||
        highestTexcoord + added >= 0xFF)
        return -1;
    // New texture coordinates continue after the mesh's own, so usages do not collide. If the mesh
    // uses 0 and 1, the matrix rows take 2 to 5 and the extra coordinate 6.
    uint8_t usage = static_cast<uint8_t>(highestTexcoord + 1);
    uint16_t offset = 0;
    if (matrix) {
        for (int32_t row = 0; row < 4; ++row)
            out[count++] = {stream, static_cast<uint16_t>(16 * row), D3DDECLTYPE_FLOAT4,
                            0,      D3DDECLUSAGE_TEXCOORD,           usage++};
        offset = 64;
    }
    if (colour) {
        // With a matrix before it the colour sits at offset 64 and the coordinate pair at 68. They
        // end at 76, while the stride is 80: the last 4 bytes of an instance have no element here.
        out[count++] = {stream, offset, D3DDECLTYPE_D3DCOLOR, 0, D3DDECLUSAGE_COLOR, 4};
        offset = static_cast<uint16_t>(offset + 4);
    }
    if (texcoord) out[count++] = {stream, offset, D3DDECLTYPE_FLOAT2, 0, D3DDECLUSAGE_TEXCOORD, usage};
    out[count] = D3DDECL_END;
    return count;
}

// The caller owns the returned reference and must release it. -1 means the source declaration is
// not live or cannot take the additions, and PatchForInstancing then keeps the original command.
int32_t cHWInstanceManager::CreateInstancingDeclaration(int32_t type, int32_t declaration) {
    cSubmitRender& render = cSubmitRender::Instance();
    cVertexDeclarationManager* declarations = render.GetVertexDeclarationManager();
    const tVertexDeclarationRecord* record = declarations != nullptr ? declarations->GetRecord(declaration) : nullptr;
    // A table slot with no references left does not count as a declaration, even though its record
    // can still be reached.
    if (record == nullptr || record->GetRefCount() <= 0) return -1;
    graphics::tVertexElement elements[MAX_DECLARATION_ELEMENTS + 7];
    if (BuildInstancingElements(type, record->mElements, elements) < 0) {
        dbPrintf("cHWInstanceManager: declaration %d cannot take the per-instance elements of type %d\n", declaration,
                 type);
        return -1;
    }
    return render.CreateVertexDeclaration(elements);
}
