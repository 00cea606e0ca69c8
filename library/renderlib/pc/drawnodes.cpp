// The draw side's node execution: a viewport's sorted nodes, each node's reset of what the previous one
// left set, and the command executor over the render object's resources.
#include "library/renderlib/pc/drawnodes.h"

#include <cstring>

#include "library/renderlib/common/dynamictextureset.h"
#include "library/renderlib/common/framedump.h"
#include "library/renderlib/common/renderobject.h"
#include "library/renderlib/common/shaderconstantset.h"
#include "library/renderlib/common/texturemanager.h"
#include "library/renderlib/common/vertexbuffermanager.h"
#include "library/renderlib/common/vertexdeclaration.h"
#include "library/renderlib/nextgen/hwcompiledshaderdefinition.h"
#include "library/systemlib/common/chartz.h"
#include "library/systemlib/common/debug.h"
#include "platform/graphics/graphics.h"

using tBuffer = cCommandResources::tBuffer;

// ---- The render object's resources ----

namespace {
// A valid buffer whose device object exists and whose fill is not still queued.
template <typename tManager>
bool ReadBuffer(tManager* buffers, int32_t handle, tBuffer* out) {
    // The tests run in this order so that IsValid is not asked about a negative handle and
    // GetObject sees only a handle the manager has accepted. On every false return the caller's
    // out stays as it was.
    if (handle < 0 || !buffers || !buffers->IsValid(handle)) return false;
    const auto& record = buffers->GetObject(handle);
    if (record.mBuffer == 0 || record.mNotCompleted) return false;
    *out = tBuffer{record.mBuffer, static_cast<uint32_t>(record.GetElementBytes()),
                   static_cast<uint32_t>(buffers->GetSize(handle))};
    return true;
}
}  // namespace

// Vertex and index buffers go through the same ReadBuffer rules; the two calls differ just in the
// manager they hand over.
bool cDrawCommandResources::GetVertexBuffer(int32_t handle, tBuffer* out) {
    return ReadBuffer(mRender.GetVertexBufferManager(), handle, out);
}

bool cDrawCommandResources::GetIndexBuffer(int32_t handle, tBuffer* out) {
    return ReadBuffer(mRender.GetIndexBufferManager(), handle, out);
}

// A negative handle or an absent manager gives object 0, so callers can treat 0 as nothing to
// bind.
graphics::tObject cDrawCommandResources::GetTexture(int32_t handle) {
    const cTextureManager* textures = mRender.GetTextureManager();
    return handle >= 0 && textures ? textures->GetDeviceTexture(handle) : 0;
}

graphics::tObject cDrawCommandResources::GetVertexDeclaration(int32_t handle) {
    const cVertexDeclarationManager* declarations = mRender.GetVertexDeclarationManager();
    return handle >= 0 && declarations ? declarations->GetDeviceDeclaration(handle) : 0;
}

// The device argument goes unused here and in the other forwarding calls: the render object's own
// routine does the work, which keeps its caches in step with the device.
void cDrawCommandResources::SetSamplerTexture(graphics::cDevice&, uint32_t sampler, int32_t texture) {
    mRender.SetSamplerTexture(sampler, texture);
}

void cDrawCommandResources::SetVertexDeclaration(graphics::cDevice&, int32_t declaration) {
    mRender.SetDrawVertexDeclaration(declaration);
}

void cDrawCommandResources::ApplyTextureState(graphics::cDevice&, uint32_t sampler, int32_t state) {
    mRender.ApplyTextureState(sampler, state);
}

void cDrawCommandResources::ApplyDrawState(graphics::cDevice&, uint32_t a, uint32_t b) { mRender.ApplyDrawState(a, b); }

// Reads three consecutive words, so the pointer has to have at least that many behind it.
void cDrawCommandResources::ApplyStencilState(graphics::cDevice&, const uint32_t* words) {
    mRender.ApplyStencilState(words[0], words[1], words[2]);
}

bool cDrawCommandResources::BindShaderPass(graphics::cDevice&, uint32_t shader, int32_t pass, int32_t node,
                                           int32_t boundSet) {
    return mRender.BindShaderPass(shader, pass, node, boundSet);
}

bool cDrawCommandResources::IsShaderBound() { return mRender.IsShaderPassBound(); }

int32_t cDrawCommandResources::SelectRuntimePass(uint32_t shader, uint32_t runtimePass,
                                                 const tCommandRuntimeState& state) {
    return mRender.SelectRuntimePass(shader, runtimePass, state);
}

int32_t cDrawCommandResources::GetNthMarkedPass(uint32_t shader, uint32_t n) {
    // A count above 0x7FFFFFFF would turn negative in the cast, so it answers pass 0 without
    // asking the render object.
    return n > 0x7FFFFFFFu ? 0 : mRender.GetNthMarkedPass(shader, static_cast<int32_t>(n));
}

// Node -1 passes even without a stack; any other node must be an index into the stack. With 5
// nodes, 4 is accepted and 5 is refused.
bool cDrawCommandResources::IsConstantStackNode(int32_t node) {
    const cShaderConstantSetStack* stack = mRender.GetDrawShaderConstantSetStack();
    return node == -1 || (node >= 0 && stack && node < stack->GetNodeCount());
}

// Same rule as for the constant stack, measured against the dynamic texture builder's node count:
// -1 passes, and without a builder nothing else does.
bool cDrawCommandResources::IsDynamicTextureNode(int32_t node) {
    const cDynamicTextureSetBuilder* builder = mRender.GetDrawDynamicTextureSetBuilder();
    return node == -1 || (node >= 0 && builder && node < builder->GetNodeCount());
}

int32_t cDrawCommandResources::GetDynamicTexture(int32_t node, uint32_t samplerNameHash) {
    return mRender.FindDynamicTexture(node, samplerNameHash);
}

int32_t cDrawCommandResources::GetMirrorTexture(uint32_t key) {
    const int32_t texture = mRender.FindDrawFramePair(static_cast<int32_t>(key));
    // No mirror of that key drew this frame: the missing texture stands in.
    return texture != -1 ? texture : mRender.GetMissingTexture();
}

bool cDrawCommandResources::GetDynamicVertexBuffer(uint32_t request, int32_t* handle) {
    // The frame being drawn was recorded under the parity before the last flip.
    const uint32_t* record = request > 0x7FFFFFFFu ? nullptr
                                                   : mRender.GetDrawThreadTempVertexBufferRequest(
                                                         mRender.GetFrameParity() ^ 1, static_cast<int32_t>(request));
    // An unknown request leaves the caller's handle alone and skips the wait below. For a known
    // one the handle is the last word of its record, read after the wait.
    if (!record) return false;
    // A velocity buffer is read only once its skinning job has run.
    mRender.WaitForVelocitySkinning();
    *handle = static_cast<int32_t>(record[cSubmitRender::TEMP_VERTEX_BUFFER_REQUEST_WORDS - 1]);
    return true;
}

graphics::tObject cDrawCommandResources::GetQuadIndexBuffer() { return mRender.GetQuadIndexBuffer(); }

// On success the declaration comes back with one more reference, which the caller gives back
// through ReleaseInstancedDeclaration. A result of -1 carries no reference and needs no release.
int32_t cDrawCommandResources::AcquireInstancedDeclaration(uint32_t shader, int32_t pass) {
    const cCompiledVertexShaderDefinition* vertex = pass >= 0 ? mRender.GetVertexShaderDefinition(shader, pass) : nullptr;
    cVertexDeclarationManager* declarations = mRender.GetVertexDeclarationManager();
    const int32_t declaration = vertex ? vertex->GetVertexDeclaration() : -1;
    // The reference is taken inside the condition, as its last test, so it is added only for a
    // non-negative declaration with a manager present. A count of zero or less is treated as
    // failure.
    if (declaration < 0 || !declarations || declarations->AddReference(declaration) <= 0) return -1;
    return declaration;
}

// The handle is a by-value copy, so whatever the manager writes through the pointer stays in this
// call and the caller's own variable keeps its old number.
void cDrawCommandResources::ReleaseInstancedDeclaration(int32_t declaration) {
    if (cVertexDeclarationManager* declarations = mRender.GetVertexDeclarationManager())
        declarations->ReleaseVertexDeclaration(&declaration);
}

// Fills up to eight floats: position in 0 to 2, distances in 3 and 4, colour in 5 to 7. A constant
// the shader does not declare, or that has no current value, leaves its floats as the caller set
// them, so the caller should put defaults there first.
void cDrawCommandResources::GetInstanceLights(uint32_t shader, int32_t pass, int32_t node, float* values) {
    cShaderConstantNameRegistry* registry = mRender.GetShaderConstantNameRegistry();
    const cCompiledVertexShaderDefinition* vertex = pass >= 0 ? mRender.GetVertexShaderDefinition(shader, pass) : nullptr;
    if (!registry || !vertex) return;
    // The three light constants the pass's vertex shader declares, as the node's chain of sets gives them.
    struct tLightValue {
        // The name to look for, the first float it fills in the output and how many of the
        // constant's four components are taken.
        const char* mName;
        int32_t mFirst;
        int32_t mCount;
    };
    static constexpr tLightValue LIGHT_VALUES[3] = {
        {"gPointLight0Position", 0, 3}, {"gPointLight0Distances", 3, 2}, {"gPointLight0Colour", 5, 3}};
    // The registry answers for its active node, so that node is switched for the lookup and put
    // back at the end. A return added between the two would leave the uploader reading the wrong
    // node.
    const int32_t active = registry->GetActiveNode();
    registry->SetActiveNode(node);
    for (int32_t i = 0; i < vertex->GetDescriptorCount(); ++i) {
        const tShaderConstantDescriptor* descriptor = vertex->GetDescriptor(i);
        for (const tLightValue& light : LIGHT_VALUES) {
            if (std::strncmp(descriptor->mName, light.mName, sizeof(descriptor->mName)) != 0) continue;
            // The name hash leads to the constant's index, and the index to its value as seen from
            // the node made active above.
            const COORD4* value = registry->GetCurrentValue(registry->FindConstantIndex(descriptor->mNameHash));
            if (!value) continue;
            const float components[4] = {value->x, value->y, value->z, value->w};
            // Copies just the components in use: for the distances, x and y go to values[3] and
            // values[4] while z and w are dropped.
            std::memcpy(values + light.mFirst, components, sizeof(float) * light.mCount);
        }
    }
    // The uploader reads the registry at the draw's own node.
    registry->SetActiveNode(active);
}

// ---- Node execution ----

void cDrawRender::BeginDrawNodes() {
    // Has to run before the frame's first DrawNodes call: it rewinds the read position to node 0
    // and sets the previous flags to all ones, which makes the first node reset everything.
    GetDrawExecution().BeginFrame();
    // Nothing a command carried names anything of the new frame.
    if (cCommandExecutor* executor = GetCommandExecutor()) executor->ResetStateCache();
}

namespace {
// The layer record's camera, null for a layer the viewport does not have.
const tLayerInfo* FindLayer(const cViewportInfo& viewport, int32_t layer) {
    // A record lacking either matrix counts as no layer, so callers can dereference both pointers
    // after one null check.
    if (!viewport.mLayers || layer < 0 || layer >= viewport.mLayerCount) return nullptr;
    const tLayerInfo& info = viewport.mLayers[layer];
    return info.mProjection && info.mView ? &info : nullptr;
}
}  // namespace

// Runs the next mNodeCount nodes of the shared array, starting where the viewport before it
// stopped. If the first viewport has 3 nodes and the second 2, the second runs nodes 3 and 4, so
// viewports must come in the order the nodes were sorted in.
void cDrawRender::DrawNodes(const tRenderTargetInfo&, const cViewportInfo& viewport) {
    tDrawExecution& execution = GetDrawExecution();
    // Culling is flipped for the whole viewport and flipped back after the loop; the two calls
    // must stay paired or later viewports would draw with the wrong winding.
    if (viewport.mMirrored) FlipMirrorCulling();
    // The counter is asked for only when the chart manager has room for both counters and
    // trackers.
    if (gChartzManager.mMaxCounters > 0 && gChartzManager.mMaxFrameTrackers > 0) {
        cChartzFrameTracker* chart = cChartzManager::GetFrameTracker("draw");
        if (cChartzCounter* counter = cChartzManager::GetCounter("DrawNodes", chart))
            counter->Add(static_cast<float>(viewport.mNodeCount));
    }
    const tDrawNode* nodes = GetDrawSideNodes();
    const int32_t count = GetDrawSideNodeCount();
    // No layer that FindLayer accepts is -1, so the first node sets its camera even when the
    // previous viewport ended on the same layer number.
    int32_t previousLayer = -1;
    for (int32_t i = 0; i < viewport.mNodeCount && nodes && execution.mNextNode < count; ++i) {
        // The position moves on before the node runs, so a node that ExecuteNode gives up on is
        // still consumed and the following viewports stay aligned.
        const tDrawNode& node = nodes[execution.mNextNode++];
        const int32_t layer = static_cast<int32_t>(DrawNodeLayer(node));
        if (layer != previousLayer) {
            if (const tLayerInfo* info = FindLayer(viewport, layer)) SetProjView(*info->mProjection, *info->mView);
        }
        previousLayer = layer;
        if (IsDumpingFrame()) PrintDrawNode(node);
        ExecuteNode(node, viewport, layer);
    }
    if (viewport.mMirrored) FlipMirrorCulling();
}

// Runs one node in a fixed order: undo what the previous node left, remember this node's flags,
// then execute its commands from the draw buffer.
void cDrawRender::ExecuteNode(const tDrawNode& node, const cViewportInfo& viewport, int32_t layer) {
    tDrawExecution& execution = GetDrawExecution();
    cCommandExecutor* executor = GetCommandExecutor();
    const cRenderCommandBuffer* buffers = GetCommandBuffer();
    if (!executor || !buffers) return;
    // The mask holds the flags the previous node had and this one lacks: previous 0x6 and current
    // 0x2 give 0x4. A reset-all flag on either widens it to every bit, and a previous value of 0
    // leaves nothing to reset.
    const uint32_t previous = execution.mPreviousNodeFlags;
    uint32_t mask = 0;
    if (previous != 0)
        mask = ((previous | node.mFlags) & NODE_FLAG_RESET_ALL) ? tDrawExecution::ALL_FLAGS : previous & ~node.mFlags;
    executor->ResetNodeStates(mask);
    // Restoring the camera needs the layer's matrices, which the executor's reset is not given, so
    // it is done here after that reset.
    if (mask & NODE_FLAG_PROJ_VIEW) {
        if (const tLayerInfo* info = FindLayer(viewport, layer)) SetProjView(*info->mProjection, *info->mView);
    }
    // Stored before the command reference is checked, so the next node compares with this one even
    // if no command ran.
    execution.mPreviousNodeFlags = node.mFlags;
    const uint32_t start = MakeCommandReference(buffers->GetDrawBuffer());
    if (start == NO_COMMAND_REFERENCE) return;
    // The node's offset counts words from the start of the draw buffer and is added to the
    // reference, not to a pointer.
    const uint32_t reference = start + DrawNodeWordOffset(node);
    if (IsDumpingFrame()) DumpCommandBuffer(reference);
    // The runtime state is lent to the render object just for this execution and taken back right
    // after, so nothing outside a node reads a stale pass state.
    SetRuntimePassState(&executor->GetRuntimeState());
    executor->ExecuteNode(reference);
    SetRuntimePassState(nullptr);
    // A camera the node set itself: the next node puts its own layer's back.
    if (executor->HasSetProjView()) execution.mPreviousNodeFlags |= NODE_FLAG_PROJ_VIEW;
}

// Having no executor or no valid reference counts as success with nothing executed; false can come
// only from the executor itself.
bool cDrawRender::ExecuteCommands(const uint32_t* words, uint32_t wordIndex) {
    cCommandExecutor* executor = GetCommandExecutor();
    if (!executor) return true;
    const uint32_t start = MakeCommandReference(words);
    if (start == NO_COMMAND_REFERENCE) return true;
    if (IsDumpingFrame()) DumpCommandBuffer(start + wordIndex);
    return executor->ExecuteReference(start + wordIndex);
}

// Goes through the executor, not straight to the device, so that the executor knows which camera
// is set. Without an executor the call does nothing, as with the three draws below.
void cDrawRender::SetProjView(const MATRIX44& projection, const MATRIX44& view) {
    if (cCommandExecutor* executor = GetCommandExecutor()) executor->SetProjView(projection.m, view.m);
}

void cDrawRender::DrawIndexed(const uint32_t* record) {
    if (cCommandExecutor* executor = GetCommandExecutor()) executor->DrawIndexed(record);
}

void cDrawRender::DrawInstancedBulk(const uint32_t* record) {
    if (cCommandExecutor* executor = GetCommandExecutor()) executor->DrawInstancedBulk(record);
}

void cDrawRender::Draw(const uint32_t* record) {
    if (cCommandExecutor* executor = GetCommandExecutor()) executor->Draw(record);
}
