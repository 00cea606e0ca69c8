// Patched bulk instances: cut bodies drawn with hidden parts, clip planes attached to their bones, the
// capping stencil that marks where a plane opens the mesh, and the quads that close those holes.
#include <cmath>
#include <cstring>

#include "library/renderlib/common/bulkrenderer.h"
#include "library/renderlib/common/commandbuffer.h"
#include "library/renderlib/common/renderlibshaderconstantmanager.h"
#include "library/renderlib/common/renderobject.h"
#include "library/renderlib/common/shaderconstantset.h"
#include "library/renderlib/nextgen/nextgenmesh.h"
#include "library/systemlib/common/debug.h"
#include "library/systemlib/common/hash.h"
#include "library/systemlib/common/memory.h"

namespace {

// WriteClipState cuts the first stencil state word to these low 24 bits, because that word travels
// as a command's argument.
constexpr uint32_t ARGUMENT_MASK = 0xFFFFFFu;
// Bits 16 and 17 of the first draw state word hold the cull mode. Clearing them leaves the rest as
// it was: 0x00370001 becomes 0x00340001.
constexpr uint32_t CULL_BITS = 3u << 16;
constexpr int32_t USAGE_CUT_SURFACE_VB = 18;
constexpr int32_t TEXTURE_STATE_SURFACE = 0;
constexpr int32_t TEXTURE_STATE_SCENE = 1;
constexpr int32_t SCENE_STAGE = 2;

// Begin and AddSurface still handle the failed case themselves after calling this, by clamping the
// count and by testing for a full list again.
void BulkAssert(bool condition, const char* expression, int line) {
    if (!condition) dbAssertFailed(expression, "bulkrenderer", line);
}

// The override pairs left unset: the draws take their own states.
void ClearOverride(uint32_t* pair) {
    // DrawCutSurfaces asks only about this first word when it decides whether an override is set,
    // so both words must be cleared or set together.
    pair[0] = 0xFFFFFFu;
    pair[1] = 0xFFFFFFFFu;
}

void SetOverride(uint32_t* pair, uint32_t a, uint32_t b) {
    pair[0] = a;
    pair[1] = b;
}

}  // namespace

// Two triangles of x, y, z and two coordinates that run from 0 to 1: the fourth float is (y + 1) /
// 2 and the fifth (1 - x) / 2. Both triangles wind the same way, so one cull mode suits the whole
// quad.
const float cBulkRenderer::CUT_SURFACE_QUAD[CUT_SURFACE_VERTICES][CUT_SURFACE_VERTEX_FLOATS] = {
    {1.0f, -1.0f, 0.0f, 0.0f, 0.0f}, {1.0f, 1.0f, 0.0f, 1.0f, 0.0f},  {-1.0f, -1.0f, 0.0f, 0.0f, 1.0f},
    {-1.0f, -1.0f, 0.0f, 0.0f, 1.0f}, {1.0f, 1.0f, 0.0f, 1.0f, 0.0f}, {-1.0f, 1.0f, 0.0f, 1.0f, 1.0f},
};

// ---- The temp space ----

tBulkTempSpace& tBulkTempSpace::Get() {
    // One space serves every caller, so its list and marks are shared state. A draw must hold it
    // between Begin and End, and uses cannot nest.
    static tBulkTempSpace space;
    return space;
}

// Empties the surface list and clears the marks of the first instances only. mNextStencil is left
// alone on purpose of the numbering: values run on from draw to draw instead of starting over.
void tBulkTempSpace::Begin(int32_t instances) {
    BulkAssert(mBeingUsed == 0, "!mBeingUsed", __LINE__);
    mBeingUsed = 1;
    mNumSurface = 0;
    BulkAssert(instances <= TEMPSPACE_MAX_INSTANCES, "num_instances <= TEMPSPACE_MAX_INSTANCES", __LINE__);
    const int32_t count = instances < 0 ? 0 : (instances > TEMPSPACE_MAX_INSTANCES ? TEMPSPACE_MAX_INSTANCES : instances);
    for (int32_t i = 0; i < count; ++i) std::memset(mRecorded[i], 0, sizeof(mRecorded[i]));
}

// Only the in-use flag drops here. The list and the marks keep their contents until the next
// Begin.
void tBulkTempSpace::End() {
    BulkAssert(mBeingUsed != 0, "mBeingUsed", __LINE__);
    mBeingUsed = 0;
}

// Empties the whole list but clears the marks of one instance, which fits a space begun for a
// single instance. Stencil values live with the caller, so a surface registered again gets the
// number it had before.
void tBulkTempSpace::ClearSurfaces(int32_t instance) {
    mNumSurface = 0;
    if (instance >= 0 && instance < TEMPSPACE_MAX_INSTANCES) std::memset(mRecorded[instance], 0, sizeof(mRecorded[0]));
}

// Gives a plane its stencil value and, if asked, lists its surface for DrawCutSurfaces. The two
// are separate: a pass may need the value for its meshes without wanting the quad. A null array or
// a plane out of range gives 0, which also stands for "no value yet".
int32_t tBulkTempSpace::AddSurface(int32_t instance, int32_t plane, int32_t clipInfo, bool registerSurface,
                                   int32_t constantSet, int32_t* stencilValues, uint8_t flags) {
    if (stencilValues == nullptr || plane < 0 || plane >= NUM_PLANES) return 0;
    if (stencilValues[plane] == 0) {
        // Values go round in a ring. With a range of 1 to 3, the values after 2 are 3, 1, 2, so a
        // number can come back once the range is used up.
        mNextStencil = mNextStencil < mMaxStencil ? mNextStencil + 1 : mMinStencil;
        stencilValues[plane] = mNextStencil;
        // Plane 0 borrows the first value given to another plane when flags is 0. If plane 2 gets
        // 5 first, slots 0 and 2 both hold 5, and DrawPatchedInstance then has a value for meshes
        // that no plane cuts.
        if (flags == 0 && plane != 0 && stencilValues[0] == 0) stencilValues[0] = mNextStencil;
    }
    const bool full = mNumSurface >= TEMPSPACE_MAX_SURFACES;
    BulkAssert(!full, "mNumSurface < TEMPSPACE_MAX_SURFACES", __LINE__);
    // A surface past the list's end or of an instance outside the marks is not kept.
    if (registerSurface && !full && instance >= 0 && instance < TEMPSPACE_MAX_INSTANCES &&
        mRecorded[instance][plane] == 0) {
        // The four arrays run in parallel: one index describes one surface, so they must be filled
        // together before the count grows.
        mSurfaceClipInfo[mNumSurface] = clipInfo;
        mSurfacePlane[mNumSurface] = plane;
        mSurfaceStencil[mNumSurface] = stencilValues[plane];
        mSurfaceConstantSet[mNumSurface] = constantSet;
        ++mNumSurface;
        // The mark keeps a plane from being listed twice for one instance until Begin or
        // ClearSurfaces removes it.
        mRecorded[instance][plane] = 1;
    }
    return stencilValues[plane];
}

// ---- Set-up ----

void cBulkRenderer::SetCutSurfaces(cClipInfoManager* clipInfos, const uint64_t* groupMasks, int32_t groupCount,
                                   uint32_t neverCappedLow, uint32_t neverCappedHigh, uint32_t quadShader,
                                   int32_t quadTexture, int32_t heap, const float* groupValues) {
    // Only the pointer is kept, so the manager must stay alive as long as instances are drawn with
    // it.
    mClipInfos = clipInfos;
    // One float slot and one plane per group: six at most.
    mNumCutGroups = groupMasks != nullptr && groupCount > 0 ? (groupCount > MAX_CUT_GROUPS ? MAX_CUT_GROUPS : groupCount)
                                                            : 0;
    // Unused groups get an empty mask, which shares no bit with any mesh.
    for (int32_t g = 0; g < MAX_CUT_GROUPS; ++g) mCutGroups[g] = g < mNumCutGroups ? groupMasks[g] : 0;
    mNeverCappedMask = static_cast<uint64_t>(neverCappedHigh) << 32 | neverCappedLow;
    mCutSurfaceShader = quadShader;
    mCutSurfaceTexture = quadTexture;
    const bool exists = RenderObjectExists();
    // The earlier quad is released before its handle is overwritten, so calling this again does
    // not leak a buffer. Without a render object there is nothing to release it through, and the
    // handle is just dropped.
    if (mCutSurfaceVertexBuffer != -1 && exists) cSubmitRender::Instance().ReleaseVertexBuffer(&mCutSurfaceVertexBuffer);
    mCutSurfaceVertexBuffer = -1;
    // The quad depends on mCutSurfaceShader for its vertex layout, so the shader has to be stored
    // first. mCutSurfaceCount must already be above zero, or no quad is made.
    if (mCutSurfaceCount > 0 && exists) CreateCutSurfaceQuad(heap);
    // With no values given, the earlier group values stay in place.
    for (int32_t g = 0; g < mNumCutGroups && g < NUM_CUT_GROUP_VALUES && groupValues != nullptr; ++g)
        mCutGroupValues[g] = groupValues[g];
    mColourShader = exists ? cSubmitRender::Instance().FindShaderDefinition("Colour") : 0;
}

// Builds the one quad that DrawCutSurfaces reuses for every surface. If the layout does not fit or
// the buffer cannot be made, the handle stays -1 and DrawCutSurfaces returns at once.
void cBulkRenderer::CreateCutSurfaceQuad(int32_t heap) {
    cSubmitRender& render = cSubmitRender::Instance();
    // The declaration is needed only for its vertex size and is given back straight away.
    int32_t declaration = render.AcquireVertexDeclaration(mCutSurfaceShader, 0);
    int32_t vertexSize = 0;
    if (declaration != -1) {
        vertexSize = render.GetVertexDeclarationSize(declaration);
        render.ReleaseVertexDeclaration(&declaration);
    }
    // The quad's layout is its shader's: a vertex narrower than the five floats it is written with
    // would write past each vertex, so the quad is not made.
    const int32_t bytes = CUT_SURFACE_VERTEX_FLOATS * static_cast<int32_t>(sizeof(float));
    // A missing declaration leaves the size at 0 and so ends here too.
    if (vertexSize < bytes) {
        dbPrintf("The cut surface quad's shader 0x%08x has no vertex layout of five floats: no cut surfaces\n",
                 mCutSurfaceShader);
        return;
    }
    cMemSystem::PushResourceHeap(CURRENT_ALLOCATION_HEAP_STACK, heap, 2);
    mCutSurfaceVertexBuffer =
        render.CreateVertexBufferForDeclaration(CUT_SURFACE_VERTICES, vertexSize, USAGE_CUT_SURFACE_VB, "Cut surface VB", 1);
    // The heap is popped before the result is tested, so a failed creation also leaves the heap
    // stack balanced.
    cMemSystem::PopResourceHeap(CURRENT_ALLOCATION_HEAP_STACK);
    if (mCutSurfaceVertexBuffer == -1) return;
    uint8_t* vertices = static_cast<uint8_t*>(render.LockVertexBuffer(mCutSurfaceVertexBuffer, 0, 0, 2));
    if (vertices == nullptr) return;
    // A layout may be wider than the 20 bytes written per vertex. With 32 bytes, the 12 left over
    // in each vertex would otherwise hold whatever the buffer held.
    std::memset(vertices, 0, static_cast<size_t>(vertexSize) * CUT_SURFACE_VERTICES);
    for (int32_t v = 0; v < CUT_SURFACE_VERTICES; ++v)
        std::memcpy(vertices + v * vertexSize, CUT_SURFACE_QUAD[v], static_cast<size_t>(bytes));
    render.UnlockVertexBuffer(mCutSurfaceVertexBuffer);
}

// The lowest group that shares a bit wins, and a mesh that matches none falls into group 0. With
// groups 0x3 and 0xC, mask 0x8 gives 1, 0x6 gives 0 and 0x10 gives 0. The result is therefore
// always a valid index into an array of MAX_CUT_GROUPS.
int32_t cBulkRenderer::GetCutGroup(uint32_t low, uint32_t high) const {
    const uint64_t mask = static_cast<uint64_t>(high) << 32 | low;
    for (int32_t g = 0; g < mNumCutGroups; ++g)
        if ((mCutGroups[g] & mask) != 0) return g;
    return 0;
}

// Null covers an absent manager and a negative index alike, and the drawing code takes it to mean
// an instance without cuts.
tClipInfoRecord* cBulkRenderer::GetInstanceClipInfo(int32_t clipInfo) const {
    return mClipInfos != nullptr && clipInfo >= 0 ? mClipInfos->FindRecord(clipInfo) : nullptr;
}

// ---- Clip state ----

COORD4 cBulkRenderer::TransformPlane(const COORD3& normal, const COORD3& centre) const {
    // The plane becomes (normal, -normal·point). Normal (0, 1, 0) through (0, 2, 0) gives (0, 1,
    // 0, -2), which is zero for points at height 2. mClipMatrix then carries it into the space the
    // clip plane is set in.
    return mClipMatrix.TransformCOORD4(COORD4(normal, -Dot(normal, centre)));
}

// The two halves of the state differ in one operation: the first replaces the stencil with the
// reference, the second writes zero, and both always pass the compare. The reference keeps eight
// bits, so 300 becomes 44. DrawCutSurfaces cuts its value in the same way, which keeps the two
// equal.
cDrawState cBulkRenderer::CappingStencil(int32_t value) {
    const uint32_t reference = static_cast<uint32_t>(value) & 0xFFu;
    return cDrawState(1, STENCIL_KEEP, STENCIL_KEEP, STENCIL_REPLACE, COMPARE_ALWAYS, reference, 255, 255, 1,
                      STENCIL_KEEP, STENCIL_KEEP, STENCIL_ZERO, COMPARE_ALWAYS, reference, 255, 255);
}

// Sets the state directly, where WriteClipState records it as commands. An invalid record or plane
// changes nothing, so the state before it stays in force. With stencil false the base draw state
// is not touched either, and the caller must reset it if needed.
void cBulkRenderer::SetClipState(int32_t clipInfo, int32_t plane, bool stencil, int32_t stencilValue) {
    const tClipInfoRecord* record = GetInstanceClipInfo(clipInfo);
    if (record == nullptr || plane < 0 || plane >= tClipInfoRecord::NUM_ENTRIES) return;
    const tClipInfoEntry& entry = record->mEntries[plane];
    const COORD4 transformed = TransformPlane(entry.mPlaneNormal, entry.mPlanePoint);
    const float words[4] = {transformed.x, transformed.y, transformed.z, transformed.w};
    cSubmitRender& render = cSubmitRender::Instance();
    render.SetUserClipPlane(0, words);
    if (stencil) {
        const cDrawState capping = CappingStencil(stencilValue);
        render.SetBaseDrawState(capping.mWords[0], capping.mWords[1], capping.mWords[2]);
    }
}

// Returns flags for what was actually written, so 0 means either that nothing changed or that
// there was no such plane. Passing null for a previous value forces that part to be written.
uint32_t cBulkRenderer::WriteClipState(cCommandWriter& writer, int32_t clipInfo, int32_t plane, bool stencil,
                                       int32_t stencilValue, const float* previousPlane,
                                       const cDrawState* previousStencil) {
    const tClipInfoRecord* record = GetInstanceClipInfo(clipInfo);
    if (record == nullptr || plane < 0 || plane >= tClipInfoRecord::NUM_ENTRIES) return 0;
    const tClipInfoEntry& entry = record->mEntries[plane];
    const COORD4 transformed = TransformPlane(entry.mPlaneNormal, entry.mPlanePoint);
    const float values[4] = {transformed.x, transformed.y, transformed.z, transformed.w};
    uint32_t flags = 0;
    // The compare is by bits, not by value: 0.0 and -0.0 count as different and cause a harmless
    // second write.
    if (previousPlane == nullptr || std::memcmp(previousPlane, values, sizeof(values)) != 0) {
        uint32_t words[4];
        // The command carries raw words, so the floats' bits are copied rather than converted.
        std::memcpy(words, values, sizeof(words));
        writer.Write(SET_USER_CLIP_PLANE, 0, words, 4);
        writer.Write(SET_USER_CLIP_PLANES_ENABLED, 1);
        flags |= NODE_FLAG_CLIP_PLANES;
    }
    if (stencil) {
        const cDrawState capping = CappingStencil(stencilValue);
        if (previousStencil == nullptr || !(*previousStencil == capping)) {
            writer.Write(CMD_SET_STENCIL, capping.mWords[0] & ARGUMENT_MASK, &capping.mWords[1], 2);
            flags |= NODE_FLAG_STENCIL;
        }
    }
    return flags;
}

// ---- Drawing ----

void cBulkRenderer::DrawPatches(const tBulkPatchedInstance& instance, const COORD3& worldPosition, int32_t instanceSet,
                                bool capping, float transparency, bool keepLayer) {
    // An opaque instance is drawn in one pass, a transparent one in three: depth with the capping
    // stencil, depth with the cut surfaces, then colour. Whatever is pushed or overridden on the
    // way is undone at the end, in reverse order.
    cSubmitRender& render = cSubmitRender::Instance();
    tDrawSubmitSettings& settings = render.GetDrawSubmitSettings();
    cShaderConstantSetStack* stack = render.GetShaderConstantSetStack();
    const bool layerPushed = render.PushLayer();
    const bool mainPass = render.GetPassStateByte(0) == 0;
    bool instancePushed = false;
    bool transparencyPushed = false;
    bool transparent = false;
    if (mainPass) {
        if ((mFlags & FLAG_INSTANCE_CONSTANT_SETS) != 0 && instanceSet != -1 && stack != nullptr) {
            instancePushed = PushedOnto(stack, [&] { stack->Push(instanceSet, SCSID_BULKRENDERER_INSTANCE2); });
            settings.mBulkInstanceSet = instancePushed;
        } else {
            settings.mBulkInstanceSet = false;
        }
        if (transparency != 1.0f) {
            if (cRenderLibShaderConstantManager* constants = render.GetRenderLibShaderConstantManager()) {
                // The depth before the push is compared with the one returned, so the set is
                // popped later only if it really went onto the stack.
                const int32_t before = stack != nullptr ? stack->GetDepth() : 0;
                transparencyPushed =
                    constants->PushTransparencyParameters(COORD4(transparency, transparency, transparency, transparency)) >
                    before;
            }
            transparent = true;
        }
    }
    tBulkTempSpace& space = tBulkTempSpace::Get();
    // The space is begun for one instance, which is why DrawPatchedInstance registers its surfaces
    // under number 0.
    space.Begin(1);
    const bool capped = mainPass && capping && GetInstanceClipInfo(instance.mClipInfo) != nullptr;
    tLayerStackEntry& top = render.GetLayerStackTop();
    if (transparent) {
        const uint32_t depthA = render.GetModelDrawStateA(TRANSPARENT_DEPTH_DRAW_STATE) & ~CULL_BITS;
        const uint32_t depthB = render.GetModelDrawStateB(TRANSPARENT_DEPTH_DRAW_STATE);
        SetOverride(settings.mDrawStateOverride, depthA, depthB);
        SetOverride(settings.mBlockDrawStateOverride, depthA, depthB);
        // Key 0 sets the first pass apart from the two later ones, whose key has bit 27 set.
        top.mSortKey = 0;
        if (!keepLayer) top.mLayer = 0;
        // This pass gives out the stencil values and lets the meshes write them, but neither lists
        // nor draws the cut surfaces.
        DrawPatchedInstance(instance, true, true, false, false);
        settings.mClearDepthOnce = true;
        // The last mesh leaves its clip plane and capping stencil in force, and both would carry
        // over into the second pass.
        render.DisableUserClipPlane(0);
        render.ResetBaseDrawState();
        if (!keepLayer) top.mLayer = render.GetConfiguredNumber(5);
        const float depth = render.GetViewDepth(worldPosition);
        // A smaller depth gives a larger key. Depth 0 gives 0xFFFFFF0, 0.5 gives 0xBFFFFF8 and 1
        // gives 0x8000000. The scale stays just under bit 27, so the added bit never collides with
        // the depth part.
        top.mSortKey = static_cast<uint32_t>(static_cast<int32_t>(134217712.0f - depth * 134217712.0f)) | 0x8000000u;
        // The quads now lay down depth only where the first pass left their stencil value.
        DrawPatchedInstance(instance, true, false, capped, true);
        // Pass 3 registers the same surfaces again.
        space.ClearSurfaces(0);
        // DrawCutSurfaces may have written its own cull mode into the override, so the pair is set
        // afresh and not reused.
        SetOverride(settings.mDrawStateOverride, render.GetModelDrawStateA(TRANSPARENT_COLOUR_DRAW_STATE),
                    render.GetModelDrawStateB(TRANSPARENT_COLOUR_DRAW_STATE));
        DrawPatchedInstance(instance, false, false, capped, false);
    } else {
        if (mGroupSortKey) top.mSortKey = GROUP_SORT_KEY;
        if (capped) {
            const uint32_t a = DEFAULT_DRAW_STATE_A & ~CULL_BITS;
            SetOverride(settings.mDrawStateOverride, a, DEFAULT_DRAW_STATE_B);
            // No render object keeps a secondary pass's second pair of its own yet: both are set.
            SetOverride(settings.mBlockDrawStateOverride, a, DEFAULT_DRAW_STATE_B);
        }
        // One flag drives all three steps: the meshes write the stencil, their surfaces are
        // listed, and the quads are drawn against that stencil in the same call.
        DrawPatchedInstance(instance, false, capped, capped, capped);
    }
    space.End();
    ClearOverride(settings.mDrawStateOverride);
    ClearOverride(settings.mBlockDrawStateOverride);
    if (layerPushed) render.PopLayer();
    // Transparency was pushed last and so comes off first. Its set is released because it was made
    // for this draw, while the instance set belongs to the caller and is only popped.
    if (transparencyPushed && stack != nullptr) stack->ReleaseSet(stack->Pop(SCSID_TRANSPARENCY));
    if (instancePushed && stack != nullptr) stack->Pop(SCSID_BULKRENDERER_INSTANCE2);
    settings.mBulkInstanceSet = false;
    render.DisableUserClipPlane(0);
}

// Draws the visible meshes of one instance, then its cut surfaces if asked. cappingStencil lets
// the meshes write their stencil values, surfaces lists and draws the quads, and surfaceStencil
// limits the quads to where those values remain. A model that is not there draws nothing.
void cBulkRenderer::DrawPatchedInstance(const tBulkPatchedInstance& instance, bool depthOnly, bool cappingStencil,
                                        bool surfaces, bool surfaceStencil) {
    const tModelData* data = GetModelData(instance.mModelIndex);
    if (data == nullptr || data->mModel == nullptr) return;
    cSubmitRender& render = cSubmitRender::Instance();
    const cModel& model = *data->mModel;
    tClipInfoRecord* record = GetInstanceClipInfo(instance.mClipInfo);
    // Planes in use: the count read within the six entries.
    const int32_t planes = record == nullptr ? 0
                           : record->mCount < 0 ? 0
                           : record->mCount > tClipInfoRecord::NUM_ENTRIES ? tClipInfoRecord::NUM_ENTRIES
                                                                          : record->mCount;
    // One shared bit is enough to hide a mesh. With hide mask 0x4, part mask 0x6 is hidden and 0x3
    // is drawn. A model without part masks shows all its meshes.
    const auto visible = [&](int32_t mesh) {
        const uint64_t mask = data->mPartMasks != nullptr ? data->mPartMasks[mesh] : 0;
        return (mask & instance.mHideMask) == 0;
    };
    const auto groupOf = [&](int32_t mesh) {
        const uint64_t mask = data->mPartMasks != nullptr ? data->mPartMasks[mesh] : 0;
        return GetCutGroup(static_cast<uint32_t>(mask), static_cast<uint32_t>(mask >> 32));
    };
    // Stencil values are given out before any mesh is drawn, because the mesh loop below reads
    // them from the record.
    if (mCutSurfacesEnabled && record != nullptr) {
        bool groupVisible[MAX_CUT_GROUPS] = {};
        for (int32_t m = 0; m < data->mNumMeshes; ++m)
            if (visible(m)) groupVisible[groupOf(m)] = true;
        const int32_t frame = static_cast<int32_t>(render.GetFrameNumber());
        // Values last for one frame. The first draw of a new frame clears them, and the later
        // passes of that frame find the same numbers again.
        if (record->mStencilFrame != frame) {
            for (int32_t& value : record->mStencilValues) value = 0;
            record->mStencilFrame = frame;
        }
        // Group and plane share one index: plane i cuts the meshes of group i. A plane is skipped
        // when its group is wholly hidden or when it is attached to no bone.
        for (int32_t i = 0; i < planes && i < MAX_CUT_GROUPS; ++i)
            if (groupVisible[i] && record->mEntries[i].mPlaneAttachedBone >= 0)
                tBulkTempSpace::Get().AddSurface(0, i, instance.mClipInfo, surfaces, -1, record->mStencilValues,
                                                 static_cast<uint8_t>(record->mMode & 0xFFu));
    }
    for (int32_t m = 0; m < data->mNumMeshes; ++m) {
        if (!visible(m)) continue;
        const cNextGenMesh* mesh = model.GetDrawMesh(m);
        if (mesh == nullptr) continue;
        if (mCutSurfacesEnabled && record != nullptr) {
            const uint64_t mask = data->mPartMasks != nullptr ? data->mPartMasks[m] : 0;
            const bool writes = cappingStencil && (mask & mNeverCappedMask) == 0;
            const int32_t group = groupOf(m);
            // No plane in use cuts this group, so the mesh is drawn whole. It still writes plane
            // 0's value when there is one.
            if (group >= planes || record->mEntries[group].mPlaneAttachedBone < 0) {
                render.DisableUserClipPlane(0);
                if (writes) {
                    if (record->mStencilValues[0] != 0) {
                        const cDrawState capping = CappingStencil(record->mStencilValues[0]);
                        render.SetBaseDrawState(capping.mWords[0], capping.mWords[1], capping.mWords[2]);
                    } else {
                        render.ResetBaseDrawState();
                    }
                }
            } else {
                // SetClipState leaves the base state alone when it writes no stencil, so the
                // previous mesh's capping state has to be removed here.
                if (!writes) render.ResetBaseDrawState();
                SetClipState(instance.mClipInfo, group, writes, record->mStencilValues[group]);
            }
        }
        for (int32_t j = 0; j < mesh->GetStripCount(); ++j) {
            const tHWDrawInfo* info = mesh->GetDrawInfo(j);
            const tRenderStrip* strip = mesh->GetStrip(j);
            if (info == nullptr || strip == nullptr) continue;
            const int32_t first = strip->mWords[tRenderStrip::FIRST_NODE_MATRIX];
            const int32_t count = strip->mWords[tRenderStrip::NODE_MATRIX_COUNT];
            // The strip's range must lie wholly inside the palette. With 10 matrices and a count
            // of 4, a first of 6 fits and 7 does not. Subtracting the count avoids a sum that
            // could overflow.
            const bool inside = instance.mBoneMatrices != nullptr && first >= 0 && count > 0 &&
                                first <= instance.mNumBoneMatrices - count;
            // Each bone matrix takes three elements of the array, so matrix 6 starts at element
            // 18. A range that does not fit is passed as no matrices at all.
            render.EmitVSConstants(0, inside ? instance.mBoneMatrices + 3 * first : nullptr, inside ? count : 0,
                                   nullptr);
            if (depthOnly) {
                // Depth needs neither material nor textures, so the rest of the loop is skipped.
                render.AddDrawNodeForBlock(*info, 0, -1);
                continue;
            }
            // -1 stands for no constant set and remains if the strip has no material.
            int32_t set = -1;
            if (const tHWMaterial* material = model.GetHWMaterial(strip->mWords[tRenderStrip::MATERIAL])) {
                set = GetMaterialConstantSetIndex(*material);
                if (data->mRemap != nullptr) set = data->mRemap->LookUpVariant(set, instance.mMaterialVariant);
            }
            render.EmitSceneTexture();
            // A single draw wears the same variation as the batch it left.
            const tMarkedSlots* marked =
                data->mRemap != nullptr ? FindStripMarks(instance.mModelIndex, m, info->mCommands) : nullptr;
            // True means the marked node has taken the place of the plain one. Otherwise the strip
            // falls through to the ordinary draw.
            if (marked != nullptr && AddMarkedDrawNode(*info, *marked, *data, instance.mMaterialVariant, set)) continue;
            render.AddDrawNode(*info, 0, set);
        }
    }
    if (mCutSurfacesEnabled && surfaces && record != nullptr) {
        // The last mesh's plane would otherwise clip the quads as well.
        render.DisableUserClipPlane(0);
        DrawCutSurfaces(depthOnly, surfaceStencil);
    }
}

// Turns a cut plane into the quad's centre, two scaled axes and normal, and pushes them as one
// set. It reports nothing back: the caller learns from the stack's depth whether a set was pushed.
void cBulkRenderer::PushCutSurfaceConstants(const tClipInfoEntry& entry) {
    cSubmitRender& render = cSubmitRender::Instance();
    cShaderConstantSetStack* stack = render.GetShaderConstantSetStack();
    cShaderConstantNameRegistry* names = render.GetShaderConstantNameRegistry();
    if (stack == nullptr || names == nullptr) return;
    const float s = entry.mCutWidth;
    const COORD3 m = entry.mPlaneNormal * -1.0f;
    const COORD3& v = entry.mEdgeDirection;
    const COORD3 side = Cross(m, v);
    const float length = side.Length();
    // An edge parallel to the normal gives a cross product of length zero, and dividing by it
    // would spread invalid numbers. A fixed axis stands in for that case and for a length that is
    // not finite.
    const COORD3 w = length > 0.0f && std::isfinite(length) ? side * (1.0f / length) : COORD3(0.0f, 0.0f, 1.0f);
    const COORD4 centre(entry.mPlanePoint, 0.0f);
    // Both axes are scaled by the cut width, and the first also carries eight times the width in
    // its fourth part: a width of 0.5 gives 4.
    const COORD4 rightUp[2] = {COORD4(v * s, 8.0f * s), COORD4(w * s, 0.0f)};
    const COORD4 normal(m, 0.0f);
    static const uint32_t CENTRE = HashTextCrc("gPositionCenter");
    static const uint32_t RIGHT_UP = HashTextCrc("gRightUpUVWrap");
    static const uint32_t NORMAL = HashTextCrc("gSurfaceNormal");
    stack->BeginSet(__FILE__, __LINE__);
    stack->SetConstantCopy(CENTRE, names->GetConstantIndex(CENTRE), 1, &centre);
    stack->SetConstantCopy(RIGHT_UP, names->GetConstantIndex(RIGHT_UP), 2, rightUp);
    stack->SetConstantCopy(NORMAL, names->GetConstantIndex(NORMAL), 1, &normal);
    const int32_t set = stack->EndSet();
    if (set == -1) return;
    // A set that did not reach the stack is released here. One that did is popped and released by
    // DrawCutSurfaces after the draw.
    if (!PushedOnto(stack, [&] { stack->Push(set, SCSID_MEAT_PASS); })) stack->ReleaseSet(set);
}

// Draws the shared quad once for each surface listed in the temp space, with constants taken from
// that surface's plane. It has to run before the space is cleared or begun again.
void cBulkRenderer::DrawCutSurfaces(bool depthOnly, bool stencil) {
    tBulkTempSpace& space = tBulkTempSpace::Get();
    if (space.mNumSurface == 0 || mCutSurfaceVertexBuffer == -1) return;
    cSubmitRender& render = cSubmitRender::Instance();
    tDrawSubmitSettings& settings = render.GetDrawSubmitSettings();
    cShaderConstantSetStack* stack = render.GetShaderConstantSetStack();
    int32_t declaration = render.AcquireVertexDeclaration(mCutSurfaceShader, 0);
    render.SetVertexDeclaration(declaration);
    render.SetStreamSource(0, mCutSurfaceVertexBuffer);
    if (!depthOnly) {
        render.SetTexture(0, mCutSurfaceTexture);
        render.SetTextureState(0, TEXTURE_STATE_SURFACE);
        render.SetTexture(SCENE_STAGE, render.GetSceneStage2Texture());
        render.SetTextureState(SCENE_STAGE, TEXTURE_STATE_SCENE);
    }
    uint32_t a = CUT_SURFACE_DRAW_STATE_A;
    uint32_t b = CUT_SURFACE_DRAW_STATE_B;
    // Without an override the quad uses its own draw state. With one, both words come from the
    // override, and the new cull mode is written back into the settings, where it stays after this
    // returns.
    if (DrawStateIsNone(settings.mDrawStateOverride[0])) {
        a = WithDrawStateCullMode(a, CULL_CLOCKWISE);
    } else {
        settings.mDrawStateOverride[0] = WithDrawStateCullMode(settings.mDrawStateOverride[0], CULL_CLOCKWISE);
        a = settings.mDrawStateOverride[0];
        b = settings.mDrawStateOverride[1];
    }
    // The quads lie in the cut entries' space: the matrix that carries it into the world places them.
    tDrawDescription& description = render.GetDrawDescription();
    // The earlier matrices are remembered because the description is shared with other draws, and
    // they are put back after the loop.
    const COORD4* previousMatrices = description.mWorldMatrices;
    const int32_t previousCount = description.mWorldMatrixCount;
    COORD4* rows = render.AllocateCOORD4s(4);
    if (rows != nullptr) {
        std::memcpy(rows, mCutSurfaceMatrix.m, sizeof(mCutSurfaceMatrix.m));
        description.mWorldMatrices = rows;
        description.mWorldMatrixCount = 1;
    }
    int32_t lastSet = -1;
    for (int32_t n = 0; n < space.mNumSurface; ++n) {
        // DrawPatchedInstance lists its surfaces with set -1, so for those nothing is pushed here.
        const int32_t surfaceSet = space.mSurfaceConstantSet[n];
        bool surfacePushed = false;
        if ((mFlags & FLAG_INSTANCE_CONSTANT_SETS) != 0 && surfaceSet != lastSet && surfaceSet != -1 && stack != nullptr) {
            surfacePushed = PushedOnto(stack, [&] { stack->Push(surfaceSet, SCSID_BULKRENDERER_CUT_SURFACE); });
            lastSet = surfaceSet;
        }
        settings.mCutSurfaceSet = surfacePushed;
        const tClipInfoRecord* record = GetInstanceClipInfo(space.mSurfaceClipInfo[n]);
        const int32_t plane = space.mSurfacePlane[n];
        if (record == nullptr || plane < 0 || plane >= tClipInfoRecord::NUM_ENTRIES) {
            // Skipping a surface must still take its set off the stack.
            if (surfacePushed) stack->Pop(SCSID_BULKRENDERER_CUT_SURFACE);
            continue;
        }
        const tClipInfoEntry& entry = record->mEntries[plane];
        BulkAssert(0 <= entry.mPlaneAttachedBone, "0 <= clipinfo->mPlaneAttachedBone", __LINE__);
        const int32_t depth = stack != nullptr ? stack->GetDepth() : 0;
        PushCutSurfaceConstants(entry);
        const bool constantsPushed = stack != nullptr && stack->GetDepth() > depth;
        if (stencil) {
            // The quad passes only where the stencil equals its plane's value. Every operation
            // keeps the stencil, so one quad does not disturb the test of the next.
            const uint32_t reference = static_cast<uint32_t>(space.mSurfaceStencil[n]) & 0xFFu;
            const cDrawState test(1, STENCIL_KEEP, STENCIL_KEEP, STENCIL_KEEP, COMPARE_EQUAL, reference, 255, 255, 0,
                                  STENCIL_KEEP, STENCIL_KEEP, STENCIL_KEEP, COMPARE_EQUAL, reference, 255, 255);
            render.SetBaseDrawState(test.mWords[0], test.mWords[1], test.mWords[2]);
        }
        if (depthOnly) {
            render.DrawPrimitives(PRIM_TRIANGLE_LIST, 0, CUT_SURFACE_VERTICES, a, b,
                                  static_cast<int32_t>(mCutSurfaceShader), 0, 0);
        } else {
            render.DrawPrimitivesRuntimePass(PRIM_TRIANGLE_LIST, 0, CUT_SURFACE_VERTICES, a, b,
                                             static_cast<int32_t>(mCutSurfaceShader), -1, 0);
        }
        // The plane's constants lie above the surface set and must come off first. They were made
        // for this one draw and are released, while the surface set is only popped.
        if (constantsPushed) stack->ReleaseSet(stack->Pop(SCSID_MEAT_PASS));
        if (surfacePushed) stack->Pop(SCSID_BULKRENDERER_CUT_SURFACE);
    }
    settings.mCutSurfaceSet = false;
    description.mWorldMatrices = previousMatrices;
    description.mWorldMatrixCount = previousCount;
    render.ReleaseVertexDeclaration(&declaration);
    // The equality test would otherwise stay on for whatever is drawn next.
    if (stencil) render.ResetBaseDrawState();
}
