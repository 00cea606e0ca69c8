// The shared vertex declarations and their fixed-function twins.
#include "library/renderlib/common/vertexdeclaration.h"

#include <cstring>

#include "library/systemlib/common/debug.h"
#include "library/systemlib/common/hash.h"

using graphics::tVertexElement;

namespace {

// Usages run from position to sample (13).
constexpr uint8_t NUM_DECL_USAGES = 14;

// Compares raw bytes, so offset, stream, type and usage must all be equal. A count of 0 matches.
bool SameElements(const tVertexElement* a, const tVertexElement* b, int32_t count) {
    return std::memcmp(a, b, sizeof(tVertexElement) * static_cast<size_t>(count)) == 0;
}

}  // namespace

cVertexDeclarationManager::cVertexDeclarationManager(graphics::cDevice* device)
    : cRefManager(CAPACITY, MAP_RENDER, "vertex declaration records"), mDevice(device) {}

// Released here, while calls to the virtual OnLastRelease still reach this class.
cVertexDeclarationManager::~cVertexDeclarationManager() { ReleaseEverything(); }

// Returns the number of elements before the end marker, or -1 for a refused list. The marker must
// be among the first MAX_NUM_VERTEX_ELEMENTS entries, so an accepted list has at most one fewer
// real element. A list with only the marker is accepted as 0.
int32_t cVertexDeclarationManager::CountElements(const tVertexElement* elements) {
    if (elements == nullptr) return -1;
    for (int32_t i = 0; i < MAX_NUM_VERTEX_ELEMENTS; ++i) {
        const tVertexElement& element = elements[i];
        // Tested before the type, because the end marker itself carries the unused type and would
        // be refused below.
        if (graphics::IsDeclarationEnd(element)) return i;
        if (element.mType >= graphics::D3DDECLTYPE_UNUSED || element.mUsage >= NUM_DECL_USAGES) {
            dbLog("Vertex declaration refused: element %d has type %u and usage %u\n", i, element.mType,
                  element.mUsage);
            return -1;
        }
    }
    dbLog("Vertex declaration refused: no end marker within %d elements\n", MAX_NUM_VERTEX_ELEMENTS);
    return -1;
}

uint32_t cVertexDeclarationManager::HashElements(const tVertexElement* elements, int32_t count) {
    return ComputeCrcBits(elements, sizeof(tVertexElement) * static_cast<size_t>(count), 0, HASH_CRC_POLYNOMIAL);
}

// Adds up type sizes without looking at offsets, so gaps do not count: three floats at 0 and two
// floats at 16 give 20, not 24.
int32_t cVertexDeclarationManager::ComputeVertexSize(const tVertexElement* elements, int32_t count) {
    int32_t size = 0;
    for (int32_t i = 0; i < count; ++i)
        size += static_cast<int32_t>(graphics::GetDeclarationTypeSize(elements[i].mType));
    return size;
}

int32_t cVertexDeclarationManager::FindMatch(uint32_t hash, const tVertexElement* elements, int32_t count) const {
    // The hash alone could hand a colliding layout another's declaration: the elements decide.
    return FindFirst([&](const tVertexDeclarationRecord& record) {
        // mElementCount includes the end marker while count does not, hence the + 1.
        return record.mHash == hash && record.mElementCount == count + 1 &&
               SameElements(record.mElements, elements, count);
    });
}

int32_t cVertexDeclarationManager::CreateVertexDeclaration(const tVertexElement* elements) {
    const int32_t count = CountElements(elements);
    if (count < 0) return -1;
    const uint32_t hash = HashElements(elements, count);
    const int32_t shared = FindMatch(hash, elements, count);
    if (shared != -1) {
        // The extra user is counted on this record only. Its twin was made with the first creation
        // and keeps the single reference taken then.
        AddReference(shared);
        return shared;
    }
    const int32_t handle = AllocateHandle();
    if (handle == -1) {
        dbLog("Vertex declaration refused: all %d records are taken\n", GetCapacity());
        return -1;
    }
    tVertexDeclarationRecord& record = *GetRecord(handle);
    record.mHash = hash;
    record.mElementCount = count + 1;
    std::memcpy(record.mElements, elements, sizeof(tVertexElement) * static_cast<size_t>(count));
    record.mElements[count] = graphics::D3DDECL_END;
    record.mDeclaration = 0;
    record.mVertexSize = ComputeVertexSize(elements, count);
    // Cleared before the device is asked: if that fails, Release runs OnLastRelease, which reads
    // this entry and must not find a twin there.
    mRemaps[handle] = tVertexDeclRemap{};
    if (mDevice != nullptr) {
        record.mDeclaration = mDevice->CreateVertexDeclaration(record.mElements);
        if (record.mDeclaration == 0) {
            dbLog("Vertex declaration refused: the device made no declaration of %d elements\n", count);
            Release(handle);
            return -1;
        }
        // The size is the device's: it is what the device will read.
        tVertexElement read[MAX_NUM_VERTEX_ELEMENTS + 1];
        uint32_t readCount = MAX_NUM_VERTEX_ELEMENTS + 1;
        // The count read back includes the end marker, so one is taken off. If the read fails, the
        // size computed from the caller's elements stays.
        if (mDevice->GetDeclaration(record.mDeclaration, read, &readCount) == graphics::D3D_OK && readCount > 0)
            record.mVertexSize = ComputeVertexSize(read, static_cast<int32_t>(readCount) - 1);
    }
    Remap(handle);
    return handle;
}

// Builds the twin by dropping blend weights and indices and packing the rest. Position (12 bytes),
// weights (4), indices (4) and normal (12) become position at 0 and normal at 12, with size 24 and
// HAS_NORMAL set.
void cVertexDeclarationManager::Remap(int32_t handle) {
    const tVertexDeclarationRecord& record = GetObject(handle);
    const int32_t count = record.mElementCount - 1;
    // Large enough with the end marker, since CountElements lets through at most
    // MAX_NUM_VERTEX_ELEMENTS - 1 real elements.
    tVertexElement twin[MAX_NUM_VERTEX_ELEMENTS];
    tVertexDeclRemap& remap = mRemaps[handle];
    remap = tVertexDeclRemap{};
    int32_t kept = 0;
    uint16_t offset = 0;
    for (int32_t i = 0; i < count; ++i) {
        tVertexElement element = record.mElements[i];
        if (element.mUsage == graphics::D3DDECLUSAGE_BLENDWEIGHT ||
            element.mUsage == graphics::D3DDECLUSAGE_BLENDINDICES)
            continue;
        if (element.mUsage == graphics::D3DDECLUSAGE_NORMAL) remap.mFlags |= tVertexDeclRemap::HAS_NORMAL;
        if (element.mUsage == graphics::D3DDECLUSAGE_COLOR) remap.mFlags |= tVertexDeclRemap::HAS_COLOUR;
        element.mOffset = offset;
        offset = static_cast<uint16_t>(offset + graphics::GetDeclarationTypeSize(element.mType));
        twin[kept++] = element;
    }
    twin[kept] = graphics::D3DDECL_END;
    // -1 marks a layout with nothing left once the blend data is gone.
    remap.mVertexSize = offset == 0 ? -1 : offset;
    // A packed layout without blend data is its own twin; it holds no reference on itself, so that it
    // still goes away with its last user.
    if (kept == count && SameElements(twin, record.mElements, count)) {
        remap.mHandle = handle;
        return;
    }
    // Calls back into Remap for the twin, but goes no deeper: the twin is already packed and free
    // of blend data, so it becomes its own twin. The reference gained here, on a new or a shared
    // record, belongs to this declaration until OnLastRelease. On failure the handle is -1.
    remap.mHandle = CreateVertexDeclaration(twin);
}

void cVertexDeclarationManager::OnLastRelease(int32_t handle) {
    tVertexDeclarationRecord& record = *GetRecord(handle);
    if (record.mDeclaration != 0 && mDevice != nullptr) mDevice->Release(record.mDeclaration);
    record.mDeclaration = 0;
    record.mElementCount = 0;
    record.mHash = 0;
    // Copied before the entry is reset, as the twin is released afterwards and that can run this
    // method again for the twin's record.
    int32_t twin = mRemaps[handle].mHandle;
    mRemaps[handle] = tVertexDeclRemap{};
    // A twin is a declaration of its own, referenced by the declaration it was made for.
    // At shutdown every record goes anyway, twins included.
    if (twin != handle && !mReleasingAll) ReleaseVertexDeclaration(&twin);
}

// Sets the caller's handle to -1 before releasing, so a second call with the same variable does
// nothing. Other copies of the handle are not changed.
void cVertexDeclarationManager::ReleaseVertexDeclaration(int32_t* handle) {
    if (handle == nullptr || *handle == -1) return;
    const int32_t released = *handle;
    *handle = -1;
    if (!IsValid(released)) {
        dbLog("Vertex declaration %d released while not in use\n", released);
        return;
    }
    Release(released);
}

void cVertexDeclarationManager::ReleaseEverything() {
    // While this is set OnLastRelease leaves twins alone; ReleaseAll frees each record itself, and
    // following a twin could release one that has already gone.
    mReleasingAll = true;
    ReleaseAll();
    mReleasingAll = false;
    for (tVertexDeclRemap& remap : mRemaps) remap = tVertexDeclRemap{};
}

int32_t cVertexDeclarationManager::GetVertexSize(int32_t handle) const {
    return IsValid(handle) ? GetObject(handle).mVertexSize : 0;
}

graphics::tObject cVertexDeclarationManager::GetDeviceDeclaration(int32_t handle) const {
    return IsValid(handle) ? GetObject(handle).mDeclaration : 0;
}

const tVertexDeclRemap& cVertexDeclarationManager::GetRemap(int32_t handle) const {
    static const tVertexDeclRemap none{};
    // The table range decides here, not whether the record is in use: a released handle gives its
    // reset entry. The reference points into the table, so its contents change when the handle is
    // released or reused.
    return IsInTable(handle) ? mRemaps[handle] : none;
}

graphics::tObject cVertexDeclarationManager::GetFixedFunctionDeclaration(int32_t handle) const {
    const int32_t twin = GetRemap(handle).mHandle;
    // Falls back to the declaration itself when no twin could be made. A handle that is not in use
    // gives 0.
    return IsValid(twin) ? GetDeviceDeclaration(twin) : GetDeviceDeclaration(handle);
}
