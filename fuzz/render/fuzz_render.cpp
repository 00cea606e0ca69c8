// Fuzz target of the render back end's small readers; the first byte picks the reader. 0: the rest as
// command words, walked with the one length function and run by the executor on the null device, a
// second copy registered beside it so that far calls and jumps have somewhere to go; 2: the same with
// buffers for the state and resource commands. Every run must end and leave the device's named events
// balanced. 1: an occluder mesh and a view of it (occludermesh.h) into the occlusion volume builder,
// whose volume must stay within its planes. 4: the rest as render debug variable text, read to its end
// and never past it; a reset then brings back the defaults. 5: the rest as vertex declaration element
// lists, each ended by the first end marker, shared into one table on the null device: a list is refused
// or gets a record whose size is its elements' and whose twin has no blend data; releasing everything
// frees every object. 6: the rest as draw-state pairs and stencil triples applied through the draw
// side's device-side cache: every render state set holds a value of its table, the cached words hold
// only known codes, and the decoded text stays in its buffer. 7: the rest as command words printed by the
// frame dump's printer, bounded, with every line within its length, the same text twice. 8: a node
// count byte, that many 12-byte draw nodes and the rest as the draw half's command words, run through
// the render object's DrawNodes and ExecuteNode on the null device: every run ends with the events
// balanced, the cull table as it was and no runtime pass state left published. 9: a word naming a block
// entry, then a mesh strip's command list: checked against the opcode table, and when it passes, patched
// with small handle tables and re-patched with a material's textures, never writing past its words and
// keeping every command where it was. 10: world volumes and a query of them (worldvolumes.h) through the
// convex volume searches, which report only volumes they searched and that contain the query.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "fuzz/fuzzsupport.h"
#include "fuzz/render/occludermesh.h"
#include "fuzz/render/worldvolumes.h"
#include "library/renderlib/common/commandbuffer.h"
#include "library/renderlib/common/drawdescription.h"
#include "library/renderlib/common/drawstate.h"
#include "library/renderlib/common/framedump.h"
#include "library/renderlib/common/model.h"
#include "library/renderlib/common/modelarchive.h"
#include "library/renderlib/common/occluder.h"
#include "library/renderlib/common/renderdebugvariables.h"
#include "library/renderlib/common/renderobject.h"
#include "library/renderlib/common/vertexdeclaration.h"
#include "library/renderlib/nextgen/nextgenmesh.h"
#include "library/renderlib/pc/devicestatecache.h"
#include "library/systemlib/common/filesystem.h"
#include "platform/graphics/graphics.h"

namespace {

using fuzzsupport::Check;

// Buffers of a few sizes on the null device for the state and resource commands to bind, fill and
// copy: vertex buffers 0-3, index buffers 0-1, the quad index buffer 1.
class cFuzzResources : public cCommandResources {
public:
    explicit cFuzzResources(graphics::cNullDevice& device) {
        const uint32_t sizes[NUM_VERTEX_BUFFERS] = {48 * 8, 64, 80 * 4, 4096};
        for (int32_t i = 0; i < NUM_VERTEX_BUFFERS; ++i)
            mVertexBuffers[i] = {device.CreateVertexBuffer(sizes[i], 0, 0, 0), 16u * (i + 1), sizes[i]};
        for (int32_t i = 0; i < NUM_INDEX_BUFFERS; ++i)
            mIndexBuffers[i] = {device.CreateIndexBuffer(256u << i, 0, 101, 0), 0, 256u << i};
    }
    bool GetVertexBuffer(int32_t handle, tBuffer* out) override {
        if (handle < 0 || handle >= NUM_VERTEX_BUFFERS) return false;
        *out = mVertexBuffers[handle];
        return true;
    }
    bool GetIndexBuffer(int32_t handle, tBuffer* out) override {
        if (handle < 0 || handle >= NUM_INDEX_BUFFERS) return false;
        *out = mIndexBuffers[handle];
        return true;
    }
    graphics::tObject GetTexture(int32_t handle) override { return handle == 0 ? mVertexBuffers[0].mObject : 0; }
    int32_t SelectRuntimePass(uint32_t, uint32_t runtimePass, const tCommandRuntimeState&) override {
        return static_cast<int32_t>(runtimePass & 7u);
    }
    int32_t GetDynamicTexture(int32_t node, uint32_t hash) override {
        return node >= 0 ? static_cast<int32_t>(hash & 1u) : -1;
    }
    bool GetDynamicVertexBuffer(uint32_t id, int32_t* handle) override {
        *handle = static_cast<int32_t>(id % 5u) - 1;
        return id < 64;
    }
    graphics::tObject GetQuadIndexBuffer() override { return mIndexBuffers[1].mObject; }

    static constexpr int32_t NUM_VERTEX_BUFFERS = 4;
    static constexpr int32_t NUM_INDEX_BUFFERS = 2;
    tBuffer mVertexBuffers[NUM_VERTEX_BUFFERS];
    tBuffer mIndexBuffers[NUM_INDEX_BUFFERS];
};

// The block twice, each copy a registered region (far references in the block name regions 0 and 1:
// the two copies, registered first), unregistered with it.
struct tTwoBlocks {
    tTwoBlocks(const uint8_t* data, size_t size) : mWords(size / 4) {
        if (mWords.empty()) return;
        std::memcpy(mWords.data(), data, mWords.size() * 4);
        mOther = mWords;
        mFirst = RegisterCommandRegion(mWords.data(), static_cast<uint32_t>(mWords.size()));
        mSecond = RegisterCommandRegion(mOther.data(), static_cast<uint32_t>(mOther.size()));
    }
    ~tTwoBlocks() {
        UnregisterCommandRegion(mSecond);
        UnregisterCommandRegion(mFirst);
    }
    std::vector<uint32_t> mWords;
    std::vector<uint32_t> mOther;
    int32_t mFirst = -1;
    int32_t mSecond = -1;
};

// 0: the block walked with the one length function and run on the null device with no resources; 2:
// run as two nodes with buffers to use, so that every state and resource command reaches its device
// calls. A second copy is registered beside the block so that far calls and jumps have somewhere to go.
// Every run must end with the events balanced and no buffer locked.
void RunCommands(const uint8_t* data, size_t size, bool withBuffers) {
    tTwoBlocks blocks(data, size);
    const size_t count = blocks.mWords.size();
    if (count == 0) return;
    const std::vector<uint32_t>& words = blocks.mWords;
    const std::vector<uint32_t>& other = blocks.mOther;
    uint32_t walked = 0;
    for (uint32_t i = 0; i < count; i += GetCommandLength(words[i])) ++walked;
    Check(walked <= count);
    graphics::cNullDevice device;
    cCommandResources none;
    cFuzzResources buffers(device);
    cCommandExecutor executor(device, withBuffers ? static_cast<cCommandResources&>(buffers) : none);
    executor.SetMaxCommands(1u << 14);
    executor.ExecuteNode(MakeCommandReference(words.data()));
    if (withBuffers) executor.ExecuteNode(MakeCommandReference(other.data()));
    Check(device.GetEventDepth() == 0);
    for (const cCommandResources::tBuffer& buffer : buffers.mVertexBuffers) {
        Check(device.LockBuffer(buffer.mObject, 0, 0, 0) != nullptr);
        device.UnlockBuffer(buffer.mObject);
    }
    for (const cCommandResources::tBuffer& buffer : buffers.mIndexBuffers) {
        Check(device.LockBuffer(buffer.mObject, 0, 0, 0) != nullptr);
        device.UnlockBuffer(buffer.mObject);
    }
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

// The text is copied to a block that ends at its terminator, so a read past it is seen.
void ReadDebugVariables(const uint8_t* data, size_t size) {
    std::vector<char> text(data, data + size);
    text.push_back('\0');
    ParseRenderDebugVariables(text.data());
    ParseRenderDebugVariables(nullptr);
    Check(gDrawVertexBuffers && gDisableEndFrameFence && gForceZombieBackfaceCulling && !gDumpRenderFrame);
    Check(gFinalGamma == 1.0f && gBulkInstanceCount == -1 && gForceLayer == -1);
}

void ShareDeclarations(const uint8_t* data, size_t size) {
    using graphics::tVertexElement;
    // Room for the longest list the table reads, so that a list without an end marker is read in bounds.
    const size_t count = size / sizeof(tVertexElement);
    std::vector<tVertexElement> elements(count + MAX_NUM_VERTEX_ELEMENTS);
    std::memcpy(elements.data(), data, count * sizeof(tVertexElement));
    graphics::cNullDevice device;
    std::vector<int32_t> handles;
    {
        cVertexDeclarationManager manager(&device);
        size_t start = 0;
        while (start < count) {
            const int32_t handle = manager.CreateVertexDeclaration(&elements[start]);
            const int32_t length = cVertexDeclarationManager::CountElements(&elements[start]);
            if (length < 0) Check(handle == -1);
            if (handle != -1) {
                Check(manager.IsValid(handle));
                Check(manager.GetVertexSize(handle) ==
                      cVertexDeclarationManager::ComputeVertexSize(&elements[start], length));
                const tVertexDeclRemap& remap = manager.GetRemap(handle);
                if (remap.mHandle != -1) {
                    const tVertexDeclarationRecord& twin = manager.GetObject(remap.mHandle);
                    for (int32_t i = 0; i + 1 < twin.mElementCount; ++i) {
                        Check(twin.mElements[i].mUsage != graphics::D3DDECLUSAGE_BLENDWEIGHT);
                        Check(twin.mElements[i].mUsage != graphics::D3DDECLUSAGE_BLENDINDICES);
                    }
                }
                handles.push_back(handle);
            }
            start += length < 0 ? MAX_NUM_VERTEX_ELEMENTS : static_cast<size_t>(length) + 1;
        }
        for (size_t i = 0; i < handles.size(); i += 2) manager.ReleaseVertexDeclaration(&handles[i]);
        for (size_t i = 0; i < handles.size(); i += 2) Check(handles[i] == -1);
    }
    Check(device.GetLiveObjectCount() == 0);
}

// The render states the draw-state and stencil words may set, each with the values its table gives.
bool IsTableValue(uint32_t state, uint32_t value) {
    using namespace graphics;
    switch (state) {
        case D3DRS_ALPHABLENDENABLE:
        case D3DRS_ZWRITEENABLE:
        case D3DRS_ALPHATESTENABLE:
        case D3DRS_STENCILENABLE:
        case D3DRS_TWOSIDEDSTENCILMODE: return value <= 1;
        case D3DRS_BLENDOP: return value >= 1 && value <= 5;
        case D3DRS_SRCBLEND:
        case D3DRS_DESTBLEND: return (value >= 1 && value <= 10) || value == 14 || value == 15;
        case D3DRS_ZFUNC:
        case D3DRS_ALPHAFUNC:
        case D3DRS_STENCILFUNC:
        case D3DRS_CCW_STENCILFUNC:
        case D3DRS_STENCILFAIL:
        case D3DRS_STENCILZFAIL:
        case D3DRS_STENCILPASS:
        case D3DRS_CCW_STENCILFAIL:
        case D3DRS_CCW_STENCILZFAIL:
        case D3DRS_CCW_STENCILPASS: return value >= 1 && value <= 8;
        case D3DRS_CULLMODE: return value >= 1 && value <= 3;
        case D3DRS_COLORWRITEENABLE: return value <= 0xF;
        case D3DRS_ALPHAREF:
        case D3DRS_STENCILREF:
        case D3DRS_STENCILMASK:
        case D3DRS_STENCILWRITEMASK: return value <= 0xFF;
        default: return false;
    }
}

void ApplyStates(const uint8_t* data, size_t size) {
    graphics::cNullDevice device;
    cDeviceStateCache cache;
    cache.RestoreDefaults(device, 0, false);
    device.TakeCalls();
    size_t at = 0;
    while (at + 13 <= size) {
        uint32_t words[3];
        std::memcpy(words, data + at + 1, sizeof(words));
        const uint8_t kind = data[at];
        at += 13;
        if (kind & 1u) {
            cache.ApplyStencilState(device, words[0], words[1], words[2]);
        } else {
            cache.ApplyDrawState(device, words[0] & 0xFFFFFFu, words[1], (kind & 2u) != 0);
            uint32_t a = cache.GetDrawStateA();
            uint32_t b = cache.GetDrawStateB();
            Check(!SanitiseDrawState(&a, &b));
        }
        if (kind & 4u) cache.FlipMirrorCulling(device);
        char text[1024];
        const int32_t length = FormatDrawState(text, sizeof(text), words[0], words[1], kind & 0x3Fu);
        Check(length >= 0 && length < static_cast<int32_t>(sizeof(text)) && text[length] == '\0');
        for (const graphics::tCall& call : device.TakeCalls()) {
            Check(call.mCall == graphics::eCall::SetRenderState);
            Check(IsTableValue(call.mArguments[0], call.mArguments[1]));
        }
    }
}

class cTextCapture : public cTextOutputFile {
public:
    bool Write(const void* data, uint32_t size) override {
        mText.append(static_cast<const char*>(data), size);
        return true;
    }
    std::string mText;
};

void PrintCommands(const uint8_t* data, size_t size) {
    tTwoBlocks blocks(data, size);
    if (blocks.mWords.empty()) return;
    const std::vector<uint32_t>& words = blocks.mWords;
    cTextCapture once;
    cTextCapture twice;
    PrintCommandBuffer(MakeCommandReference(words.data()), &once, 0, 1u << 12);
    PrintCommandBuffer(MakeCommandReference(words.data()), &twice, 0, 1u << 12);
    Check(once.mText == twice.mText);
    size_t start = 0;
    while (start < once.mText.size()) {
        size_t end = once.mText.find('\n', start);
        if (end == std::string::npos) end = once.mText.size();
        Check(end - start <= static_cast<size_t>(MAX_FRAME_DUMP_LINE));
        start = end + 1;
    }
}

// The render object lives for the whole run; each input is one frame's nodes and commands.
void DrawFrameNodes(const uint8_t* data, size_t size) {
    static const bool created = (cSubmitRender::Instance().Clear(), CreateRenderObject());
    cDrawRender* render = cDrawRender::DrawInstance();
    if (!created || !render || size < 1) return;
    auto* device = static_cast<graphics::cNullDevice*>(render->GetDevice());
    cRenderCommandBuffer* buffers = render->GetCommandBuffer();
    if (!device || !buffers) return;
    const size_t nodeCount = std::min<size_t>(data[0], (size - 1) / sizeof(tDrawNode));
    const uint8_t* nodes = data + 1;
    const uint8_t* commands = nodes + nodeCount * sizeof(tDrawNode);
    const size_t words = std::min<size_t>((size - 1 - nodeCount * sizeof(tDrawNode)) / 4, buffers->GetWords());
    render->BeginFrame(0.0f);
    uint32_t* submit = buffers->GetSubmitBuffer();
    std::memcpy(submit, commands, words * 4);
    for (size_t i = words; i < buffers->GetWords(); ++i) submit[i] = MakeCommand(CMD_END, 0);
    for (size_t i = 0; i < nodeCount; ++i) {
        tDrawNode node;
        std::memcpy(&node, nodes + i * sizeof(tDrawNode), sizeof(node));
        render->PushDrawNode(node);
    }
    render->EndFrame();
    cCommandExecutor* executor = render->GetCommandExecutor();
    if (!executor) return;
    executor->SetMaxCommands(1u << 12);
    tLayerInfo layers[2];
    for (tLayerInfo& layer : layers) layer.Reset();
    cViewportInfo viewport;
    viewport.mLayers = layers;
    viewport.mLayerCount = 2;
    viewport.mNodeCount = render->GetDrawSideNodeCount();
    viewport.mMirrored = nodeCount & 1u;
    const bool flipped = render->GetDeviceSideStateCache().IsCullingFlipped();
    render->ResetDrawSideState();
    render->BeginDrawNodes();
    render->DrawNodes(tRenderTargetInfo{}, viewport);
    // The nodes once more one by one, in layers the viewport may not have.
    const tDrawNode* sorted = render->GetDrawSideNodes();
    for (int32_t i = 0; sorted && i < render->GetDrawSideNodeCount(); ++i)
        render->ExecuteNode(sorted[i], viewport, static_cast<int32_t>(DrawNodeLayer(sorted[i])));
    render->ResetDrawSideState();
    Check(device->GetEventDepth() == 0);
    Check(render->GetDeviceSideStateCache().IsCullingFlipped() == flipped);
    device->TakeCalls();
}

// The command starts of a list up to its copied words; false when a command would cross them.
bool CommandStarts(const std::vector<uint32_t>& words, uint32_t count, std::vector<uint32_t>* starts) {
    starts->clear();
    uint32_t at = 0;
    while (at < count) {
        starts->push_back(at);
        at += GetCommandLength(words[at]);
    }
    return at == count;
}

void CheckMeshList(const uint8_t* data, size_t size) {
    if (size < 4) return;
    uint32_t blockEntry = 0;
    std::memcpy(&blockEntry, data, 4);
    std::vector<uint32_t> words((size - 4) / 4);
    if (!words.empty()) std::memcpy(words.data(), data + 4, words.size() * 4);
    const uint32_t available = static_cast<uint32_t>(words.size());
    tCommandListShape shape;
    const char* why = nullptr;
    if (!ValidateMeshCommandList(words.empty() ? nullptr : words.data(), available, blockEntry, &shape, &why)) {
        Check(why != nullptr);
        return;
    }
    // The shape lies inside the list: the closing words where they are said to be, whole commands only.
    Check(shape.mWords <= available && shape.mWords > blockEntry);
    std::vector<uint32_t> starts;
    Check(CommandStarts(words, shape.mWords, &starts));
    if (shape.mMultiSection) {
        Check(shape.mMainEnd < blockEntry && blockEntry <= shape.mBlockEnd && shape.mBlockEnd + 1 == shape.mWords);
        Check(CommandOpcode(words[shape.mBlockEnd]) == CMD_REF);
    } else {
        Check(shape.mMainEnd == blockEntry && shape.mWords == blockEntry + 1);
        Check(CommandOpcode(words[shape.mMainEnd]) == CMD_RET);
    }
    // Patches change arguments only: the commands stay where they were and the words past the list as
    // they were.
    const std::vector<uint32_t> before = words;
    const int32_t declarations[2] = {3, 70000};
    tBufferDescription vertexBuffers[3];
    for (int32_t i = 0; i < 3; ++i) vertexBuffers[i].mHandle = i == 2 ? -1 : 40 + i;
    tBufferDescription indexBuffers[1];
    indexBuffers[0].mHandle = 9;
    tBufferDescription combined[1];
    combined[0].mElementSize = 32;
    combined[0].mHandle = 77;
    tMeshModelContext model;
    model.mCombinedVertexBuffers = combined;
    model.mNumCombinedVertexBuffers = 1;
    model.mCombinedIndexBuffers = combined;
    model.mNumCombinedIndexBuffers = 1;
    const tMeshResourceHandles handles{declarations, 2, vertexBuffers, 3, indexBuffers, 1};
    PatchMeshCommandList(words.data(), shape, handles, model, nullptr, nullptr, nullptr);
    tTextureSlot slots[2];
    slots[0].mTexture = 5;
    slots[1].mTexture = 1 << 20;
    tHWMaterial material;
    material.mTextureSlots = slots;
    material.mNumTextureSlots = 2;
    RepatchCommandListTextures(words.data(), shape, &material);
    for (uint32_t at = shape.mWords; at < available; ++at) Check(words[at] == before[at]);
    std::vector<uint32_t> after;
    Check(CommandStarts(words, shape.mWords, &after) && after == starts);
    for (uint32_t at : starts) Check(CommandOpcode(words[at]) == CommandOpcode(before[at]));
}

// World volumes as the draw passes search them: a found volume is within the searched count, takes
// part in the mask and contains the query; nothing found leaves the cache at -1; the kind query's
// remembered key is a searched volume's key or -1.
void SearchVolumes(const uint8_t* data, size_t size) {
    static tConvexVolumeList list;
    list = tConvexVolumeList();
    fuzzrender::tVolumeQuery query;
    const int32_t read = fuzzrender::ReadWorldVolumeInput(data, size, &query, &list);
    int32_t cached = query.mCachedIndex;
    if (FindVolumeContainingCorners(list.mVolumes, read, &cached, query.mCorners, query.mMask)) {
        Check(cached >= 0 && cached < read);
        Check(VolumeMatchesMask(list.mVolumes[cached], query.mMask));
        Check(VolumeContainsCorners(list.mVolumes[cached], query.mCorners));
        Check(list.mVolumes[cached].mPlaneCount >= 1 && list.mVolumes[cached].mPlaneCount <= 16);
    } else {
        Check(cached == -1);
    }
    cached = query.mCachedIndex;
    if (FindVolumeContainingSphere(list.mVolumes, read, &cached, query.mCentre, query.mRadius, query.mMask))
        Check(cached >= 0 && cached < read &&
              VolumeContainsSphere(list.mVolumes[cached], query.mCentre, query.mRadius));
    else
        Check(cached == -1);
    // The list's count is the world's word: the query itself keeps to the 64 records.
    int32_t key = query.mRememberedKey;
    const bool found = QueryVolumeList(list, query.mCorners, &key, query.mMask, query.mLimit);
    if (!found) {
        Check(key == -1);
        return;
    }
    bool searched = false;
    for (int32_t i = 0; i < tConvexVolumeList::MAX_VOLUMES && i < query.mLimit && i < query.mListCount; ++i)
        searched = searched || static_cast<int32_t>(list.mVolumes[i].mKey) == key;
    Check(searched);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool started = (fuzzsupport::QuietStart(), true);
    (void)started;
    if (size < 1) return 0;
    switch (data[0]) {
        case 0: RunCommands(data + 1, size - 1, false); break;
        case 1: BuildOccluder(data + 1, size - 1); break;
        case 2: RunCommands(data + 1, size - 1, true); break;
        case 4: ReadDebugVariables(data + 1, size - 1); break;
        case 5: ShareDeclarations(data + 1, size - 1); break;
        case 6: ApplyStates(data + 1, size - 1); break;
        case 7: PrintCommands(data + 1, size - 1); break;
        case 8: DrawFrameNodes(data + 1, size - 1); break;
        case 9: CheckMeshList(data + 1, size - 1); break;
        case 10: SearchVolumes(data + 1, size - 1); break;
        default: break;
    }
    return 0;
}
