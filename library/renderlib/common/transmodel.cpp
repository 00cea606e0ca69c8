// Model drawing: an instance's meshes and strips become constant set pushes, node matrix uploads and one
// draw node per strip, keyed for sorting; nothing reaches the device here.
#include "library/renderlib/common/transmodel.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <iterator>

#include "library/renderlib/common/animatedgeometrymanager.h"
#include "library/renderlib/common/animationposebuffer.h"
#include "library/renderlib/common/commandbuffer.h"
#include "library/renderlib/common/debugrender.h"
#include "library/renderlib/common/drawstate.h"
#include "library/renderlib/common/frustum.h"
#include "library/renderlib/common/model.h"
#include "library/renderlib/common/modelarchive.h"
#include "library/renderlib/common/renderdebugvariables.h"
#include "library/renderlib/common/renderobject.h"
#include "library/renderlib/common/shaderconstantset.h"
#include "library/renderlib/common/vertexbuffermanager.h"
#include "library/renderlib/nextgen/nextgenmesh.h"
#include "library/systemlib/common/debug.h"

using namespace modeldraw;

// The shader velocity strips are drawn with. DrawVelocityStrip also takes the vertex declaration
// and the temporary vertex buffer request from it, so all three must agree on this one value.
uint32_t gVelocityShader = 0;
// The shaders whose strips get a velocity draw: DrawVelocityStrip looks up the shader found in the
// strip's own commands here and skips the strip when it is not listed.
uint32_t gVelocitySourceShaders[NUM_VELOCITY_SOURCE_SHADERS] = {};
// MatrixMode makes DrawNormalStrip push a matrix set for each mesh, while SkinningMode sends
// strips to DrawVelocityStrip instead and turns the translucent group path off.
tVelocityPassSwitches gVelocityPassSwitches;
// Both switches are tested in the strip loop of DrawMesh, so the strips of instanced meshes, which
// leave for DrawInstancedStrips before it, are not affected.
bool gHideTranslucentStrips = false;
bool gHideOpaqueStrips = false;

// ---- Sort keys ----

uint32_t GetFrontToBackSortKey(float depth) {
    // A depth that is not a number counts as the far end, since converting it to an integer would
    // be undefined.
    if (!std::isfinite(depth)) depth = 1.0f;
    if (depth < 0.0f) return 1;
    // The added 1 keeps the key above 0, and the cut at 1.0 bounds it: depth 0 gives 1, depth 0.5
    // gives half the scale plus 1, and depth 3 gives the same key as depth 1.
    return static_cast<uint32_t>(std::min(depth, 1.0f) * DEPTH_KEY_SCALE + 1.0f);
}

uint32_t GetTranslucentGroupSortKey(float groupDepth) {
    float key = (1.0f - groupDepth) * DEPTH_KEY_SCALE;
    // Cut to the range before the conversion, so that no depth gives an undefined key.
    if (!std::isfinite(key)) key = 1.0f;
    key = std::clamp(key, 1.0f, static_cast<float>(MAX_GROUP_KEY));
    // The integer minimum is needed besides the clamp because the limit may round up when it is
    // converted to float, and a key above it could run into the flag.
    return std::min(static_cast<uint32_t>(key), MAX_GROUP_KEY) | TRANSLUCENT_KEY;
}

// Computes the key from the render object's current view. A mode without a case of its own,
// SORT_LAST_OPAQUE among them, ends in the default and gets the last opaque key.
uint32_t GetStripSortKey(const COORD3& position, int32_t mode) {
    cSubmitRender& render = cSubmitRender::Instance();
    switch (mode) {
        case SORT_NONE:
        case SORT_ZERO: return 0;
        case SORT_FRONT_TO_BACK: return GetFrontToBackSortKey(render.GetViewDepth(position));
        case SORT_BACK_TO_FRONT: return render.GetDepthSortKey(position);
        case SORT_FRONT_TO_BACK_TRANSLUCENT:
            return GetFrontToBackSortKey(render.GetViewDepth(position)) | TRANSLUCENT_KEY;
        case SORT_LAST_TRANSLUCENT: return LAST_TRANSLUCENT_KEY;
        default: return LAST_OPAQUE_KEY;
    }
}

// ---- UV offsets of animated texture slots ----

bool GetTextureSlotUVOffsets(const tHWMaterial& material, float time, float (&pairs)[2 * NUM_UV_SLOTS]) {
    // Tells whether a slot has an animation mode, not whether an offset differs from zero: at time
    // 0 an animated material still returns true with zero pairs.
    bool any = false;
    for (int32_t slot = 0; slot < NUM_UV_SLOTS; ++slot) {
        float u = 0.0f;
        float v = 0.0f;
        // Slots the material lacks keep zero offsets, so the whole array is filled whatever the
        // number of slots and can be uploaded as it is.
        if (material.mTextureSlots && slot < material.mNumTextureSlots) {
            const uint32_t* words = material.mTextureSlots[slot].mTextureState;
            const float uRate = std::bit_cast<float>(words[SLOT_U_RATE]);
            const float vRate = std::bit_cast<float>(words[SLOT_V_RATE]);
            const float uStep = std::bit_cast<float>(words[SLOT_U_STEP]);
            const float vStep = std::bit_cast<float>(words[SLOT_V_STEP]);
            // Mode 1 scrolls smoothly and mode 2 jumps by whole steps. With rate 4, step 0.25 and
            // time 0.6, mode 1 gives 4 x 0.25 x 0.6 = 0.6, while mode 2 cuts 2.4 to 2 steps and
            // gives 0.5.
            if (words[SLOT_UV_MODE] == 1) {
                u = uRate * uStep * time;
                v = vRate * vStep * time;
                any = true;
            } else if (words[SLOT_UV_MODE] == 2) {
                u = uStep * std::trunc(uRate * time);
                v = vStep * std::trunc(vRate * time);
                any = true;
            }
        }
        pairs[2 * slot] = u;
        pairs[2 * slot + 1] = v;
    }
    return any;
}

// ---- The velocity path's sources ----

tVelocityStripSources ScanVelocityStripSources(uint32_t commands) {
    // Recovers what a strip binds by walking its recorded commands. When a command of one kind
    // occurs more than once the last one wins, and a source that is not found keeps the default of
    // the result type.
    tVelocityStripSources sources;
    // Bounded by the commands' region: a list is never read past what was registered.
    const uint32_t wordsLeft = GetCommandReferenceWordsLeft(commands);
    const uint32_t* words = static_cast<const uint32_t*>(ResolveCommandReference(commands, wordsLeft * 4u));
    for (uint32_t at = 0; words && at < wordsLeft;) {
        const uint32_t word = words[at];
        const uint32_t opcode = CommandOpcode(word);
        // The walk covers this list alone: a reference to another list ends it just as the end and
        // return commands do, so bindings made behind a reference are not seen.
        if (opcode == CMD_END || opcode == CMD_RET || opcode == CMD_REF) break;
        const uint32_t length = 1 + GetCommandExtraWords(opcode);
        // A command whose extra words would reach past the region ends the walk before they are
        // read.
        if (at + length > wordsLeft) break;
        switch (opcode) {
            case SET_VERTEX_BUFFER: sources.mVertexBuffer = CommandSlotHandleValue(word); break;
            case SET_INDEX_BUFFER: sources.mIndexBuffer = CommandHandle(CommandArgument(word)); break;
            case SET_SHADER:
            case SET_SHADER_RUNTIME_PASS:
            case SET_SHADER_RUNTIME_Z_PASS_INDEX: sources.mShader = words[at + 1]; break;
            default: break;
        }
        at += length;
    }
    return sources;
}

// ---- Drawing an instance ----

namespace {

// Added to the caller's pass mask in DrawMesh, so a mesh entry with bit 31 set is skipped whatever
// mask the caller gave.
constexpr uint32_t PASS_MASK_HIDDEN = 0x80000000u;
// A row is three columns of four sub-passes: plain, shadow and duplicate view. The entry is row x
// 12 + column x 4 + sub-pass, so row 2, shadow, sub-pass 1 is 24 + 4 + 1 = 29.
constexpr int32_t DRAW_STATE_ROWS = 12;  // entries per row of the model draw-state table
constexpr int32_t DUPLICATE_COLUMN = 2;
// Bits 16 and 17 together. They are cleared as a pair before the strip's own cull mode goes in, so
// nothing of the table's mode is left.
constexpr uint32_t CULL_BITS = 0x30000u;
constexpr uint32_t CULL_CLOCKWISE = 0x10000u;
constexpr uint32_t DUPLICATE_DRAW_STATE_A = 0xF80Eu;
constexpr uint32_t DUPLICATE_DRAW_STATE_B = 0x43u;
constexpr uint32_t VELOCITY_DRAW_STATE_A = 0xF80Eu;
constexpr uint32_t VELOCITY_DRAW_STATE_B = 0x73u;
constexpr uint32_t VELOCITY_REQUEST_THIRD = 3;
constexpr uint32_t VELOCITY_REQUEST_FOURTH = 0x41;
constexpr int32_t VELOCITY_PRIMITIVE = 4;  // a triangle list
constexpr float MARKER_HALF_SIZE = 0.4572f;
constexpr float MARKER_DURATION = 0.01f;
constexpr int32_t SORT_ASSERT_LINE = 892;
constexpr int32_t VELOCITY_ASSERT_LINE = 1063;
constexpr const char* SOURCE = "library/renderlib/common/transmodel";

// A render matrix is three rows of four floats, and the translation is the last float of each row.
COORD3 Translation(const COORD4* renderMatrix) {
    return renderMatrix ? COORD3{renderMatrix[0].w, renderMatrix[1].w, renderMatrix[2].w} : COORD3{0.0f, 0.0f, 0.0f};
}

// A float the game stores a texture handle in, as the handle (-1 for none or one that is not a number).
int32_t TextureFromFloat(float value) {
    // The upper bound is the largest float below 2 to the power 31, so the cast below stays inside
    // the range of int32_t.
    if (!std::isfinite(value) || value < -1.0f || value > 2147483520.0f) return -1;
    return static_cast<int32_t>(value);
}

// Puts back the pair that stands for no override. The submit settings are shared by all draws, so
// an override left in place would also reach the strips added afterwards.
void ClearDrawStateOverride(uint32_t (&pair)[2]) {
    pair[0] = 0xFFFFFFu;
    pair[1] = 0xFFFFFFFFu;
}

// What one Draw call decides once and every strip reads.
struct tModelDraw {
    cSubmitRender& mRender;
    cModel& mModel;
    const cAnimationPoseBuffer* mPose = nullptr;
    const cFrustum* mFrustum = nullptr;
    bool mForced = false;
    int32_t mDrawFlags = 0;
    int32_t mSortMode = 0;
    int32_t mPassType = 0;
    // A mesh whose entry flags share a bit with this mask is skipped.
    uint32_t mPassMask = 0;
    // Null, or two points that replace the strip's own position in the translucent depth modes.
    // GetModeKey and DrawMarkers read both elements.
    const COORD3* mKeyPoints = nullptr;
    bool mStencil = false;
    bool mShadow = false;
    bool mDepthPass = false;
    bool mFading = false;
    bool mGroup = false;
    bool mVelocityMode = false;
    // The row of the draw-state table: 2 for a fading model, 1 for a translucent group, 3 for the
    // rest. Fading wins when both apply.
    int32_t mRow = 3;
    float mGroupDepth = 0.0f;
    // Set when the model's box is only partly inside the frustum, so that each mesh has to be
    // tested by its own box.
    bool mTestMeshes = false;
    // Lasts for the whole Draw call and is not set again for the next sub-pass.
    bool mFirstPairStrip = true;
    int32_t mSubPass = 0;
    cViewSnapshot mSnapshot;
    // The pose's render matrices copied into the frame's constant memory on first use, so that the draw
    // thread reads this frame's pose whatever the pose buffer holds by then.
    COORD4* mFrameMatrices = nullptr;
    int32_t mFrameMatrixCount = 0;
    bool mFrameMatricesCopied = false;

    tModelDraw(cSubmitRender& render, cModel& model) : mRender(render), mModel(model), mSnapshot(render) {}

    const COORD4* RenderMatrices() const { return mPose ? mPose->GetSkinningMatrices() : nullptr; }
    // Zero whenever there is no matrix array, so a check against this count also covers the
    // missing pointer.
    int32_t RenderMatrixCount() const { return mPose && RenderMatrices() ? mPose->GetNumSkinningMatrices() : 0; }
    // The translation of a node matrix of the pose (the origin without one).
    COORD3 NodeTranslation(int32_t node) const {
        // Reads the pose's node matrices, whereas RenderTranslation below reads the skinning
        // matrices. The two are different arrays, and ordinary strips sort by the first, instanced
        // ones by the second.
        const MATRIX44* matrix = mPose ? mPose->GetMatrix(node) : nullptr;
        return matrix ? matrix->GetTranslation() : COORD3{0.0f, 0.0f, 0.0f};
    }
    COORD3 RenderTranslation(int32_t node) const {
        // A node outside the array yields the origin. The index is multiplied by 3 because each
        // matrix takes three COORD4 rows.
        return Translation(node >= 0 && node < RenderMatrixCount() ? RenderMatrices() + 3 * node : nullptr);
    }

    void CopyFrameMatrices() {
        if (mFrameMatricesCopied) return;
        // Set before the allocation is tried, so a failure is not retried for each strip. The
        // pointer then stays null and the count 0 for the rest of this Draw.
        mFrameMatricesCopied = true;
        const int32_t count = RenderMatrixCount();
        COORD4* copy = count > 0 ? mRender.AllocateCOORD4s(3 * count) : nullptr;
        if (copy) {
            std::copy(RenderMatrices(), RenderMatrices() + 3 * count, copy);
            mFrameMatrices = copy;
            mFrameMatrixCount = count;
        }
    }
    // A skinned strip (one drawn with a pose that reads more than the single matrix rigid models draw
    // with) whose matrices this frame lacks, for want of frame memory or of the matrices it names: it is
    // not drawn, since identity would fold it onto the model's origin.
    bool SkinnedStripLacksMatrices(const tRenderStrip& strip) {
        const int32_t first = strip.mWords[tRenderStrip::FIRST_NODE_MATRIX];
        const int32_t count = strip.mWords[tRenderStrip::NODE_MATRIX_COUNT];
        // Strips without a pose, without matrices, or with just matrix 0 are rigid and may be
        // drawn with identity, so they never count as lacking.
        if (!mPose || count <= 0 || (first == 0 && count == 1)) return false;
        CopyFrameMatrices();
        // The range is tested by subtraction so that a large first index cannot overflow. With 10
        // matrices held, a strip of 3 starting at 8 fails because 8 is above 10 - 3 = 7.
        return !mFrameMatrices || first < 0 || first > mFrameMatrixCount - count;
    }
    // The strip's node matrices from register 8, three registers each (identity when the pose has none).
    void EmitNodeMatrices(const tRenderStrip& strip) {
        CopyFrameMatrices();
        const int32_t first = strip.mWords[tRenderStrip::FIRST_NODE_MATRIX];
        const int32_t count = strip.mWords[tRenderStrip::NODE_MATRIX_COUNT];
        // The same range test as in SkinnedStripLacksMatrices. Rigid strips come here without
        // having passed it, so an unusable range must turn into the null pointer and zero count
        // here.
        const bool inside = mFrameMatrices && first >= 0 && count > 0 && first <= mFrameMatrixCount - count;
        mRender.EmitVSConstants(0, inside ? mFrameMatrices + 3 * first : nullptr, inside ? count : 0, nullptr);
    }

    uint32_t GetModeKey(int32_t mode, const COORD3& position, uint32_t meshFlags, bool* write) const;
    void DrawMarkers(int32_t mode, uint32_t key, bool keyWritten, const COORD3& position) const;
    void DrawDuplicate(const tHWDrawInfo& info, const tRenderStrip& strip, int32_t flags, uint32_t wordA,
                       uint32_t wordB);
    void DrawPairStrip(const tHWDrawInfo& info, const tRenderStrip& strip, const tHWMaterial& material,
                       uint32_t meshFlags, int32_t flags);
    void DrawNormalStrip(const tHWDrawInfo& info, const tRenderStrip& strip, const tHWMaterial& material, int32_t mesh,
                         int32_t flags);
    void DrawVelocityStrip(const tHWDrawInfo& info, const tRenderStrip& strip);
    void DrawInstancedStrips(const cNextGenMesh& mesh, int32_t firstStrip);
    void DrawMesh(int32_t meshIndex, bool pushTransparency);
};

// Gives the sort key for a strip and says through write whether the layer's key should change at
// all. A written key of 0 and an unwritten key are different results: the second leaves the
// layer's key as it was.
uint32_t tModelDraw::GetModeKey(int32_t mode, const COORD3& position, uint32_t meshFlags, bool* write) const {
    *write = true;
    const bool fixedTranslucent = (meshFlags & modelarchive::MDFLAG_FIXED_TRANSLUCENT_KEY) != 0;
    switch (mode) {
        case SORT_NONE: *write = false; return 0;
        case SORT_ZERO: return 0;
        // Takes the depth from the snapshot made when this Draw began, and ignores the key points.
        case SORT_FRONT_TO_BACK: return GetFrontToBackSortKey(mSnapshot.GetDepth(position));
        case SORT_BACK_TO_FRONT:
        case SORT_FRONT_TO_BACK_TRANSLUCENT: {
            // The bare flag without a depth part, so meshes marked this way share one key and are
            // not ordered by distance.
            if (fixedTranslucent) return TRANSLUCENT_KEY;
            if (!mKeyPoints) return GetStripSortKey(position, mode);
            // The larger of the two keys stands for the strip. In the front-to-back translucent
            // mode that is the key of the farther point.
            return std::max(GetStripSortKey(mKeyPoints[0], mode), GetStripSortKey(mKeyPoints[1], mode));
        }
        case SORT_LAST_OPAQUE: return LAST_OPAQUE_KEY;
        case SORT_LAST_TRANSLUCENT: return LAST_TRANSLUCENT_KEY;
        default:
            // An unknown mode asserts and leaves the layer's key alone, unlike GetStripSortKey,
            // which falls back to the last opaque key.
            dbAssertFailed("0", SOURCE, SORT_ASSERT_LINE);
            *write = false;
            return 0;
    }
}

void tModelDraw::DrawMarkers(int32_t mode, uint32_t key, bool keyWritten, const COORD3& position) const {
    cDebugRender* debug = GetDebugRender();
    if (!debug) return;
    static const float WHITE[4] = {1.0f, 1.0f, 1.0f, 1.0f};
    static const float BLUE[4] = {0.0f, 0.0f, 1.0f, 1.0f};
    // The crosses take precedence over the printed values, and the transparent switch shows them
    // only for strips sorted back to front.
    if (gDrawSortKeyLocations || (gDrawTransparentSortKeyLocations && mode == SORT_BACK_TO_FRONT)) {
        if (mKeyPoints) {
            // White marks the first key point and blue the second.
            debug->DrawCross(mKeyPoints[0], MARKER_HALF_SIZE, WHITE, MARKER_DURATION, 0);
            debug->DrawCross(mKeyPoints[1], MARKER_HALF_SIZE, BLUE, MARKER_DURATION, 0);
        } else {
            debug->DrawCross(position, MARKER_HALF_SIZE, WHITE, MARKER_DURATION, 0);
        }
    } else if (gDrawSortKeyValues) {
        // Room enough for the ten digits of the largest 32-bit key and the terminator.
        char text[16];
        std::snprintf(text, sizeof(text), "%u", keyWritten ? key : 0u);
        debug->DrawText3D(text, position.x, position.y, position.z, 1.0f, 1.0f, 1.0f, 1.0f, nullptr);
    }
}

// The strip again into the duplicate view's render target, viewport and layer, with the pair given;
// afterwards the render target and layer are back and the viewport stays the record's.
void tModelDraw::DrawDuplicate(const tHWDrawInfo& info, const tRenderStrip& strip, int32_t flags, uint32_t wordA,
                               uint32_t wordB) {
    // Nothing is drawn twice unless a record exists, its source is the render target now being
    // drawn to, and the first word names a usable draw state.
    const tDuplicateViewRecord* record = mRender.GetDuplicateViewRecord();
    if (!record || record->mSourceRenderTarget != mRender.GetCurrentRenderTargetNumber() || DrawStateIsNone(wordA))
        return;
    EmitNodeMatrices(strip);
    if (!mRender.PushRenderTarget()) return;
    // Each pop belongs to a push that succeeded: the layer is popped only inside this branch, the
    // render target on both paths, so a refused layer does not unbalance the stacks.
    if (mRender.PushLayer()) {
        // The three pass state bytes are handed on as they are, so the second draw keeps the
        // stencil, shadow and depth settings of the first.
        if (mRender.SetRenderPass(record->mTargetRenderTarget, record->mViewport, record->mLayer,
                                  mRender.GetPassStateByte(0), mRender.GetPassStateByte(1), mRender.GetPassStateByte(2),
                                  nullptr, nullptr)) {
            tDrawSubmitSettings& settings = mRender.GetDrawSubmitSettings();
            settings.mBlockDrawStateOverride[0] = wordA;
            settings.mBlockDrawStateOverride[1] = wordB;
            mRender.AddDrawNodeForBlock(info, flags, 0);
            ClearDrawStateOverride(settings.mBlockDrawStateOverride);
        }
        mRender.PopLayer();
    }
    mRender.PopRenderTarget();
}

void tModelDraw::DrawPairStrip(const tHWDrawInfo& info, const tRenderStrip& strip, const tHWMaterial& material,
                               uint32_t meshFlags, int32_t flags) {
    (void)meshFlags;
    // Returning here leaves mFirstPairStrip untouched, so a skipped strip does not use up the
    // first place and the next one can still set the key the others attach to.
    if (SkinnedStripLacksMatrices(strip)) return;
    // A fading model's strips after the first take the key of the node before them, so that the two
    // sub-passes of one strip stay together.
    if (mFading && !mGroup && !(mFirstPairStrip && (mPassType == 0 || mPassType == 5)))
        flags = cSubmitRender::ATTACH_TO_LAST_NODE;
    mFirstPairStrip = false;
    EmitNodeMatrices(strip);
    // A fading model in the colour pass at sub-pass 1 reads entry 2 x 12 + 0 + 1 = 25, and in the
    // shadow pass 29.
    const int32_t entry = mRow * DRAW_STATE_ROWS + (mShadow ? 1 : 0) * 4 + mSubPass;
    uint32_t wordA = mRender.GetModelDrawStateA(entry);
    const uint32_t wordB = mRender.GetModelDrawStateB(entry);
    // An entry without a state skips only the main draw. The duplicate view has its own column and
    // is still tried below.
    if (!DrawStateIsNone(wordA)) {
        if (!mGroup) {
            // Outside a group the strip decides the culling, so both table bits go and bit 16
            // comes back for clockwise strips. A group keeps the table's cull mode.
            wordA &= ~CULL_BITS;
            if (info.mNodeFlags & STRIP_CULL_CLOCKWISE) wordA |= CULL_CLOCKWISE;
        }
        tDrawSubmitSettings& settings = mRender.GetDrawSubmitSettings();
        // Sub-pass 0 goes out as a block node without scene texture or material constants. Later
        // sub-passes are full draws with both, and each kind has its own override pair in the
        // settings.
        if (mSubPass == 0) {
            settings.mBlockDrawStateOverride[0] = wordA;
            settings.mBlockDrawStateOverride[1] = wordB;
            mRender.AddDrawNodeForBlock(info, flags, 0);
            ClearDrawStateOverride(settings.mBlockDrawStateOverride);
        } else {
            settings.mDrawStateOverride[0] = wordA;
            settings.mDrawStateOverride[1] = wordB;
            mRender.EmitSceneTexture();
            mRender.AddDrawNode(info, flags, GetMaterialConstantSetIndex(material));
            ClearDrawStateOverride(settings.mDrawStateOverride);
        }
    }
    // The same row and sub-pass in the third column: for row 2 and sub-pass 0 that is entry 24 + 8
    // = 32.
    const int32_t duplicate = mRow * DRAW_STATE_ROWS + DUPLICATE_COLUMN * 4 + mSubPass;
    DrawDuplicate(info, strip, flags, mRender.GetModelDrawStateA(duplicate), mRender.GetModelDrawStateB(duplicate));
}

void tModelDraw::DrawNormalStrip(const tHWDrawInfo& info, const tRenderStrip& strip, const tHWMaterial& material,
                                 int32_t mesh, int32_t flags) {
    if (SkinnedStripLacksMatrices(strip)) return;
    cShaderConstantSetStack* stack = mRender.GetShaderConstantSetStack();
    // Remembers whether the push was accepted, since popping after a refused push would take away
    // a set that belongs to someone else.
    bool pushedVelocity = false;
    // A mesh the actor code has no set for (-1) pushes nothing.
    if (stack && gVelocityPassSwitches.MatrixMode() && mesh < MAX_VELOCITY_MATRIX_SETS &&
        gVelocityPassSwitches.mMatrixSets[mesh] >= 0)
        pushedVelocity =
            PushedOnto(stack, [&] { stack->Push(gVelocityPassSwitches.mMatrixSets[mesh], SCSID_VELOCITY_MATRICES); });
    EmitNodeMatrices(strip);
    // In the stencil pass the strip is a block node without material constants, and the duplicate
    // view is left out.
    if (mStencil) {
        mRender.AddDrawNodeForBlock(info, flags, 0);
    } else {
        mRender.EmitSceneTexture();
        mRender.AddDrawNode(info, flags, GetMaterialConstantSetIndex(material));
        // The fixed pair with its cull mode from the strip: bit 17 clear, bit 16 for clockwise strips.
        uint32_t wordA = DUPLICATE_DRAW_STATE_A & ~(CULL_CLOCKWISE << 1);
        // A clockwise strip gets 0xF80E with bit 16 added, which is 0x1F80E. Other strips keep
        // 0xF80E.
        if (info.mNodeFlags & STRIP_CULL_CLOCKWISE) wordA |= CULL_CLOCKWISE;
        DrawDuplicate(info, strip, flags, wordA, DUPLICATE_DRAW_STATE_B);
    }
    // Popped after the duplicate draw as well, so both draws are added while the velocity matrices
    // are on the stack.
    if (pushedVelocity) stack->Pop(SCSID_VELOCITY_MATRICES);
}

// The velocity pass of a skinned strip: a draw-thread vertex buffer filled by a velocity skinning job from
// the mesh's kept vertices, drawn with the velocity shader.
void tModelDraw::DrawVelocityStrip(const tHWDrawInfo& info, const tRenderStrip& strip) {
    // The strip's buffers and shader are held only in its recorded commands, so they are read back
    // from there.
    const tVelocityStripSources sources = ScanVelocityStripSources(info.mCommands);
    cVertexBufferManager* buffers = mRender.GetVertexBufferManager();
    if (!buffers) return;
    const tVertexBufferRecord& vertexBuffer = buffers->GetObject(sources.mVertexBuffer);
    if (!vertexBuffer.mSystemCopy) {
        // Without the kept copy there is nothing to skin from: no job and no draw.
        dbAssertFailed("vertex_buffer.mData && \"Mesh is marked to keep source VB, but source VB is NULL!\"", SOURCE,
                       VELOCITY_ASSERT_LINE);
        return;
    }
    if (std::find(std::begin(gVelocitySourceShaders), std::end(gVelocitySourceShaders), sources.mShader) ==
        std::end(gVelocitySourceShaders))
        return;
    // From here on the declaration is held, and every way out of this method has to release it.
    int32_t declaration = mRender.AcquireVertexDeclaration(gVelocityShader, 0);
    // Multiplied in 64 bits, because 40 million vertices of 64 bytes make 2,560,000,000, more than
    // an int32_t holds. A negative declaration size counts as 0.
    const int64_t bytes =
        static_cast<int64_t>(vertexBuffer.mCount) * std::max(mRender.GetVertexDeclarationSize(declaration), 0);
    if (bytes > INT32_MAX || !mRender.ReserveFrameScratch(static_cast<int32_t>(bytes))) {
        mRender.ReleaseVertexDeclaration(&declaration);
        return;
    }
    // The result, when not negative, is used like a buffer handle: the job gets it as its target
    // and the draw binds it as stream 0. The lowest bit of the frame number alternates between two
    // request words.
    const int32_t request = mRender.RequestDrawThreadTempVertexBuffer(
        static_cast<uint32_t>(vertexBuffer.mCount), static_cast<int32_t>(gVelocityShader), 0,
        mRender.mVelocityRequestWords[mRender.GetFrameNumber() & 1], VELOCITY_REQUEST_THIRD, VELOCITY_REQUEST_FOURTH);
    if (request < 0) {
        mRender.ReleaseVertexDeclaration(&declaration);
        return;
    }
    // Only a queued job fills the request: without one the strip is not drawn, and the draw description
    // is left as it was. The job runs on a job thread while the next frame is posed, so it reads frame
    // memory copies of both frames' matrices: the strip's, from its first, as many as both arrays hold.
    CopyFrameMatrices();
    const COORD4* previous = mPose ? mPose->mPreviousSkinningMatrices : nullptr;
    const int32_t first = strip.mWords[tRenderStrip::FIRST_NODE_MATRIX];
    // The matrices both frames have in common. With 60 now and 50 in the previous frame, held is
    // 50, and a strip of 10 starting at 45 gets min(10, 50 - 45) = 5 matrices.
    const int32_t held = previous ? std::min(mFrameMatrixCount, mPose->mNumPreviousSkinningMatrices) : 0;
    const int32_t count =
        first >= 0 && first < held ? std::min(strip.mWords[tRenderStrip::NODE_MATRIX_COUNT], held - first) : 0;
    // A count of 0 leaves this null, which the test below takes as a reason to give the strip up.
    // That covers a missing pose, a first frame without previous matrices, and a bad first index.
    COORD4* previousCopy = count > 0 && mFrameMatrices ? mRender.AllocateCOORD4s(3 * count) : nullptr;
    if (previousCopy) std::copy(previous + 3 * first, previous + 3 * (first + count), previousCopy);
    if (!previousCopy ||
        !mRender.AddVelocitySkinningJob(sources.mVertexBuffer, static_cast<uint32_t>(first), request,
                                        vertexBuffer.mCount, mFrameMatrices + 3 * first, previousCopy, count)) {
        mRender.ReleaseVertexDeclaration(&declaration);
        return;
    }
    tDrawDescription& description = mRender.GetDrawDescription();
    mRender.SetStreamSource(0, request);
    mRender.SetVertexDeclaration(declaration);
    mRender.SetIndexBuffer(sources.mIndexBuffer);
    // The job has already applied the skinning matrices to the vertices, so the draw must not
    // transform them by a node matrix again.
    description.mWorldMatrices = nullptr;  // one identity matrix
    description.mWorldMatrixCount = 1;
    // Draws the index buffer from its start to its full count as one triangle list.
    mRender.DrawDynamicIndexedPrimitives(VELOCITY_PRIMITIVE, 0, 0, vertexBuffer.mCount, 0,
                                         mRender.GetIndexBufferCount(sources.mIndexBuffer), VELOCITY_DRAW_STATE_A,
                                         VELOCITY_DRAW_STATE_B, static_cast<int32_t>(gVelocityShader), 0, 0);
    mRender.ReleaseVertexDeclaration(&declaration);
}

// Draws the strips of an instanced mesh in a layer of their own, so the sort keys written here do
// not stay behind for the meshes that follow. If the layer cannot be pushed, nothing is drawn.
void tModelDraw::DrawInstancedStrips(const cNextGenMesh& mesh, int32_t firstStrip) {
    if (!mRender.PushLayer()) return;
    // The instancing data is read from the model this one refers to, or from this model itself
    // when it refers to none.
    const cModel* source = mModel.GetModel() ? mModel.GetModel() : &mModel;
    const tModelArchiveData* data = source->GetArchiveData();
    const tModelInstancing* instancing = data ? &data->mInstancing : nullptr;
    for (int32_t s = 0; s < mesh.GetStripCount(); ++s) {
        const tHWDrawInfo* info = mModel.GetStripDrawInfo(firstStrip + s);
        const tRenderStrip* strip = mesh.GetStrip(s);
        if (!info || !strip || info->mCommands == NO_COMMAND_REFERENCE) continue;
        if (mModel.HasPerMeshBoxes() && !gDisableCulling) {
            const int32_t section = mesh.GetInstanceSection(s);
            // Only a valid section marked invisible is skipped. A strip without a section, or with
            // a number out of range, is drawn.
            if (instancing && section >= 0 && section < instancing->mNumSections &&
                instancing->mSections[section].mVisible == 0)
                continue;
        }
        int32_t flags = mDrawFlags;
        int32_t mode = mSortMode;
        // The translucent flag is tested first and wins over the last-opaque one. Either replaces
        // the caller's sort mode and drops the caller's draw flags.
        if (info->mNodeFlags & STRIP_TRANSLUCENT) {
            mode = SORT_BACK_TO_FRONT;
            flags = 0;
        } else if (info->mNodeFlags & STRIP_LAST_OPAQUE) {
            mode = SORT_LAST_OPAQUE;
            flags = 0;
        }
        const COORD3 position = RenderTranslation(strip->mWords[tRenderStrip::FIRST_NODE_MATRIX]);
        bool keyWritten = false;
        uint32_t key = 0;
        if (!mStencil && !(mDrawFlags & cSubmitRender::ATTACH_TO_LAST_NODE)) {
            keyWritten = true;
            if (mode == SORT_BACK_TO_FRONT) {
                float depth = mRender.GetViewDepth(position);
                key = static_cast<uint32_t>(DEPTH_KEY_SCALE - depth * DEPTH_KEY_SCALE) | TRANSLUCENT_KEY;
            } else if (mode == SORT_LAST_OPAQUE) {
                key = LAST_OPAQUE_KEY;
            } else if (mode == SORT_LAST_TRANSLUCENT) {
                key = LAST_TRANSLUCENT_KEY;
            } else {
                // The remaining modes, front to back included, write no key here, so the strip
                // takes the one the layer already has.
                keyWritten = false;
            }
            if (keyWritten) mRender.GetLayerStackTop().mSortKey = key & DRAW_NODE_SORT_KEY_MASK;
        }
        DrawMarkers(mode, key, keyWritten, position);
        // Checked after the markers, so a strip that is not drawn still shows its sort position
        // when debugging.
        if (SkinnedStripLacksMatrices(*strip)) continue;
        EmitNodeMatrices(*strip);
        if (mStencil)
            mRender.AddDrawNodeForBlock(*info, flags, -1);
        else
            mRender.AddDrawNode(*info, flags, -1);
    }
    mRender.PopLayer();
}

// Draws one mesh for the current sub-pass: first the tests that can drop the whole mesh, then the
// state all its strips share, then the strips. The drops come before the pushes, so the early
// returns have nothing to undo.
void tModelDraw::DrawMesh(int32_t meshIndex, bool pushTransparency) {
    const cNextGenMesh* mesh = mModel.GetDrawMesh(meshIndex);
    if (!mesh) return;
    const tMeshInstanceEntry* entry = mModel.GetMeshEntry(meshIndex);
    const uint32_t meshFlags = mesh->GetHeader().mFlags;
    // A mesh without an instance entry has no flags and so is never hidden by the pass mask.
    const uint32_t entryFlags = entry ? entry->mFlags : 0u;
    const int32_t firstStrip = mModel.GetFirstStripOfMesh(meshIndex);
    if (entryFlags & (mPassMask | PASS_MASK_HIDDEN)) return;
    // Instanced meshes leave here, before the depth pass filter, the box test, the fade and the
    // group handling, none of which apply to them.
    if (meshFlags & modelarchive::MDFLAG_INSTANCED) {
        DrawInstancedStrips(*mesh, firstStrip);
        return;
    }
    // In a translucent group the meshes that are not part of it are drawn in sub-pass 0 only.
    // Otherwise they would be added again for each of the group's sub-passes.
    if (!mFading && mGroup && !(meshFlags & modelarchive::MDFLAG_TRANSLUCENT_GROUP) && mSubPass != 0) return;
    // The depth pass takes only meshes marked for it, while the other passes take all but those
    // marked to stay out.
    if (mDepthPass ? !(meshFlags & modelarchive::MDFLAG_DEPTH_PASS) : (meshFlags & modelarchive::MDFLAG_NO_COLOUR_PASS))
        return;
    if (mTestMeshes) {
        const tModelBox& box = mModel.GetMeshWorldBox(meshIndex, mPose);
        const COORD3 corners[2] = {box.mMin, box.mMax};
        const cRenderCamera* camera = mRender.GetCullingCamera();
        // A culling camera, when there is one, replaces the frustum chosen in Draw. A true result
        // from either means the mesh is outside.
        if (camera ? camera->TestBox(corners) : mFrustum->IsBoxCulled(corners)) return;
    }
    if (!mStencil && mModel.GetNumMirrors() > 0 && RenderTargetState().mMirrorCount > 0 && RenderMatrixCount() > 0) {
        // Twelve floats are one render matrix, so the mirrors are placed by the first matrix of
        // the pose.
        float matrix[12];
        std::memcpy(matrix, RenderMatrices(), sizeof(matrix));
        for (int32_t m = 0; m < mModel.GetNumMirrors(); ++m)
            if (const tModelMirror* mirror = mModel.GetMirror(m)) mRender.AddMirrorView(mirror, matrix);
    }
    cShaderConstantSetStack* stack = mRender.GetShaderConstantSetStack();
    const bool pushedTransparency = pushTransparency && PushedOnto(stack, [&] {
                                        mRender.PushTransparencyParameters(COORD4{1.0f, 1.0f, 1.0f, mModel.mFade});
                                    });
    const uint32_t uvMode = entry ? entry->mUVMode : tMeshInstanceEntry::UV_NONE;
    const bool meshUV =
        uvMode == tMeshInstanceEntry::UV_OFFSETS || uvMode == tMeshInstanceEntry::UV_OFFSETS_AND_TEXTURE;
    tDrawSubmitSettings& settings = mRender.GetDrawSubmitSettings();
    bool pushedMeshUV = false;
    if (meshUV) {
        // Only slot 0 gets the mesh's offsets. The rest of the array is zero by the
        // initialisation.
        float pairs[2 * NUM_UV_SLOTS] = {entry->mUOffset, entry->mVOffset};
        pushedMeshUV = PushedOnto(stack, [&] { mRender.SetUVOffsets(pairs); });
        if (uvMode == tMeshInstanceEntry::UV_OFFSETS_AND_TEXTURE) {
            settings.mTextureOverride = TextureFromFloat(entry->mOverrideTexture);
            settings.mTextureStateOverride = -1;
        }
    }
    for (int32_t s = 0; s < mesh->GetStripCount(); ++s) {
        const tHWDrawInfo* info = mModel.GetStripDrawInfo(firstStrip + s);
        const tRenderStrip* strip = mesh->GetStrip(s);
        if (!info || !strip || info->mCommands == NO_COMMAND_REFERENCE) continue;
        const uint32_t stripFlags = info->mNodeFlags;
        const bool translucent = (stripFlags & STRIP_TRANSLUCENT) != 0;
        if (translucent ? gHideTranslucentStrips : gHideOpaqueStrips) continue;
        // Sub-pass 2 is for translucent strips, except in a group, where opaque strips take part
        // too.
        if (!translucent && mSubPass == 2 && !mGroup) continue;
        // A strip without a material has nothing to draw with.
        const int32_t materialSlot = strip->mWords[tRenderStrip::MATERIAL];
        const tHWMaterial* material = materialSlot == -1 ? nullptr : mModel.GetHWMaterial(materialSlot);
        if (!material) continue;
        bool pushedMaterial = false;
        if (!mStencil && stack && material->GetEnvironmentSet() != -1)
            pushedMaterial =
                PushedOnto(stack, [&] { stack->Push(material->GetEnvironmentSet(), SCSID_TRANS_MODEL_MATERIAL); });

        int32_t flags = mDrawFlags;
        int32_t mode = mSortMode;
        uint32_t key = 0;
        bool keyWritten = false;
        const COORD3 position = NodeTranslation(strip->mWords[tRenderStrip::FIRST_NODE_MATRIX]);
        if (!mStencil && !(mDrawFlags & cSubmitRender::ATTACH_TO_LAST_NODE)) {
            // With SORT_NONE the strip's flags are not looked at, so even a translucent strip
            // leaves the layer's key unchanged unless the fade or group rule below applies.
            if (mode != SORT_NONE) {
                if (translucent) {
                    mode = SORT_BACK_TO_FRONT;
                    flags = 0;
                } else if (stripFlags & STRIP_LAST_OPAQUE) {
                    mode = SORT_LAST_OPAQUE;
                    flags = 0;
                }
            }
            // A fading model blends with what lies behind it, so its opaque strips must be ordered
            // back to front as well.
            if (mFading && !mGroup) mode = SORT_BACK_TO_FRONT;
            if (mGroup && (meshFlags & modelarchive::MDFLAG_TRANSLUCENT_GROUP)) {
                // Each strip of the group gets the same key, made from the nearest depth found in
                // Draw, so other translucent geometry cannot sort in between them by depth.
                key = GetTranslucentGroupSortKey(mGroupDepth);
                keyWritten = true;
            } else {
                key = GetModeKey(mode, position, meshFlags, &keyWritten);
            }
            // Must come before the strip is added, since the key is passed on through the layer
            // and not as an argument of the draw call.
            if (keyWritten) mRender.GetLayerStackTop().mSortKey = key & DRAW_NODE_SORT_KEY_MASK;
        }
        DrawMarkers(mode, key, keyWritten, position);

        bool pushedUV = false;
        float pairs[2 * NUM_UV_SLOTS];
        // A strip's own animation is pushed on top of the mesh's offsets and popped after the
        // strip, so the next strip sees the mesh's offsets again.
        if ((info->mNodeFlags & STRIP_UV_ANIMATION) &&
            GetTextureSlotUVOffsets(*material, mModel.mUVAnimationTime, pairs))
            pushedUV = PushedOnto(stack, [&] { mRender.SetUVOffsets(pairs); });
        // The vertex animations of this mesh move their stream by the frame this instance shows.
        const bool animated = mModel.HasAnimatedGeometry();
        // Adds stream offsets to the shared submit settings. The count is set back to 0 after the
        // strip, otherwise they would pile up and shift the next strip's vertices.
        if (animated) mModel.GetAnimatedGeometry()->AddVertexAnimationOffsets(mModel.GetRandomValue(), meshIndex);

        // Fading models and group meshes take the table's draw states and come first, even in
        // velocity mode. In velocity mode a remaining mesh is drawn only if it keeps its source
        // vertices.
        if (mFading || (mGroup && (meshFlags & modelarchive::MDFLAG_TRANSLUCENT_GROUP)))
            DrawPairStrip(*info, *strip, *material, meshFlags, flags);
        else if (!mVelocityMode)
            DrawNormalStrip(*info, *strip, *material, meshIndex, flags);
        else if (meshFlags & modelarchive::MDFLAG_KEEP_SOURCE_VB)
            DrawVelocityStrip(*info, *strip);

        // The pops run in the reverse order of the pushes, and each depends on its own push having
        // been accepted.
        if (pushedUV) mRender.PopUVOffsets();
        if (pushedMaterial) stack->Pop(SCSID_TRANS_MODEL_MATERIAL);
        if (animated) settings.mVertexOffsetCount = 0;
    }
    if (meshUV) {
        if (pushedMeshUV) mRender.PopUVOffsets();
        // The texture override is cleared even if the offsets were refused, because it was set
        // regardless of that push.
        if (uvMode == tMeshInstanceEntry::UV_OFFSETS_AND_TEXTURE) {
            settings.mTextureOverride = -1;
            settings.mTextureStateOverride = -1;
        }
    }
    // Only the set pushed here is queued for release, never the one a refused push would leave on top.
    if (pushedTransparency) mRender.PopAndReleaseTransparency();
}

}  // namespace

// Tests visibility, prepares the matrices, picks the sub-passes and draws each mesh in each of
// them. Returns 1 when forced, animated or found in the frustum. A culled model returns 0, but so
// does one drawn without a test, so 0 alone does not mean that nothing was drawn.
uint32_t cModel::Draw(const cAnimationPoseBuffer* pose, int32_t, bool force, int32_t drawFlags, int32_t sortMode,
                      bool alternateFrustum, int32_t, int32_t passType, uint32_t passMask, const COORD3* keyPoints) {
    cSubmitRender& render = cSubmitRender::Instance();
    tModelDraw draw(render, *this);
    draw.mPose = pose;
    draw.mForced = force;
    draw.mDrawFlags = drawFlags;
    draw.mSortMode = sortMode;
    draw.mPassType = passType;
    draw.mPassMask = passMask;
    draw.mKeyPoints = keyPoints;
    // The second frustum is used only when it is asked for and exists, otherwise the main one is.
    draw.mFrustum = alternateFrustum && render.GetSecondFrustum() ? render.GetSecondFrustum() : render.GetFrustum();

    const bool animated = HasAnimatedGeometry();
    if (animated) SetPerMeshBoxes(true);
    // An animated model counts as visible without a test, since its nodes can move meshes out of
    // the box the pose gave. That also leaves mTestMeshes false, so its meshes are not culled one
    // by one.
    uint32_t visible = force || animated ? 1u : 0u;
    uint32_t drawn = DRAWN_UNTESTED;
    if (!visible && HasPerMeshBoxes() && !gDisableCulling) {
        const tModelBox& box = GetWorldBox(pose, false);
        const COORD3 corners[2] = {box.mMin, box.mMax};
        const int32_t classified = draw.mFrustum->ClassifyBox(corners);
        // Leaves before MarkDrawn, so a culled model is not recorded as drawn in this frame.
        if (classified == cFrustum::OUTSIDE) return 0;
        visible = 1;
        drawn = DRAWN_IN_FRUSTUM;
        // When the whole box is inside, each mesh must be too, and the tests per mesh can be
        // saved.
        draw.mTestMeshes = classified != cFrustum::INSIDE;
    }
    MarkDrawn(render.GetFrameNumber(), drawn);
    // The node animations write this frame's copy of the render matrices, which the strips then upload,
    // so the pose buffer itself (which the draw thread may still read) keeps the posed matrices.
    if (animated) {
        // Has to come before the geometry update, which writes into the copy, and before any strip
        // uploads from it. Later calls find the copy made and do not overwrite the animated
        // matrices.
        draw.CopyFrameMatrices();
        cAnimatedGeometryManager& geometry = *GetAnimatedGeometry();
        geometry.Update(draw.mFrameMatrices, draw.mFrameMatrixCount, *this);
        // Only the meshes on a node in mid-animation move away from the boxes the pose gave them.
        for (int32_t m = 0; draw.mFrameMatrices && m < GetNumMeshEntries(); ++m) {
            const tModelMesh* mesh = GetMesh(m);
            if (mesh && mesh->mNode >= 0 && mesh->mNode < draw.mFrameMatrixCount &&
                geometry.IsNodeAnimated(mesh->mNode))
                SetRootMatrixForMesh(m, MATRIX44::FromSkinningMatrix(&draw.mFrameMatrices[3 * mesh->mNode].x));
        }
    }

    draw.mStencil = render.GetPassStateByte(0) != 0;
    draw.mShadow = render.GetPassStateByte(1) != 0;
    draw.mDepthPass = render.GetPassStateByte(2) != 0;
    draw.mVelocityMode = gVelocityPassSwitches.SkinningMode();
    // Fading also needs a usable first entry in the draw-state table. Without one, a model with a
    // fade below 1 goes the normal way.
    draw.mFading = mFade < 1.0f && !DrawStateIsNone(render.GetModelDrawStateA(0));
    draw.mGroup = IsTranslucentGroup() && !draw.mVelocityMode;
    draw.mRow = draw.mFading ? 2 : draw.mGroup ? 1 : 3;
    int32_t subPasses = 1;
    // Pass type 5 runs the sub-passes in one call: two for a fading model, four for a group, one
    // otherwise. In the stencil pass it runs one with the depth byte set and none without. Other
    // pass types run a single round.
    if (passType == 5) subPasses = draw.mStencil ? (draw.mDepthPass ? 1 : 0) : draw.mFading ? 2 : draw.mGroup ? 4 : 1;
    if (draw.mGroup) {
        // Starts at the far end, so a group without strips, or with all of them beyond depth 1,
        // counts as lying at 1.
        float nearest = 1.0f;
        for (int32_t m = 0; m < GetNumDrawMeshes(); ++m) {
            const cNextGenMesh* mesh = GetDrawMesh(m);
            for (int32_t s = 0; mesh && s < mesh->GetStripCount(); ++s)
                if (const tRenderStrip* strip = mesh->GetStrip(s))
                    nearest = std::min(
                        nearest,
                        render.GetViewDepth(draw.NodeTranslation(strip->mWords[tRenderStrip::FIRST_NODE_MATRIX])));
        }
        // The bias moves the group a little nearer, which gives it a slightly larger key than its
        // nearest strip's depth alone would.
        draw.mGroupDepth = nearest - GROUP_DEPTH_BIAS;
    }

    if (!render.PushLayer()) return visible;
    for (int32_t i = 0; i < subPasses; ++i) {
        // Pass types 2, 3 and 4 select sub-passes 1, 2 and 3 directly. The others use the loop
        // counter, which stays at 0 except for type 5.
        draw.mSubPass = passType == 2 ? 1 : passType == 3 ? 2 : passType == 4 ? 3 : i;
        // Only a group has a fourth sub-pass, so pass type 4 draws nothing for other models.
        if (draw.mSubPass == 3 && !draw.mGroup) continue;
        // Sub-pass 0 adds its nodes without the fade colour. The later ones push it, with the
        // model's fade in the fourth component.
        const bool pushTransparency = mFade != 1.0f && draw.mSubPass >= 1;
        for (int32_t m = 0; m < GetNumDrawMeshes(); ++m) draw.DrawMesh(m, pushTransparency);
    }
    render.PopLayer();
    return visible;
}

uint32_t cModel::DrawWithMatrix(const MATRIX44& world, bool force, int32_t unused, int32_t drawFlags, int32_t sortMode,
                                bool alternateFrustum, int32_t passType, const COORD3* keyPoints) {
    // The draw's force skips visibility tests; the pose is updated once a render frame all the same.
    UpdatePose(world, false);
    // The pose buffer is fetched after the update, so the draw sees the new pose. The pass mask is
    // 0, which leaves the hidden bit as the only entry flag that can drop a mesh.
    return Draw(GetPoseBuffer(), unused, force, drawFlags, sortMode, alternateFrustum, 0, passType, 0, keyPoints);
}
