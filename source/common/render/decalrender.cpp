// Drawing the decals: the world decals' upload rotation through three vertex streams, their collection,
// sort, index list and batches in the main view; the lens splats as quads before the camera; the decal
// charts and the debug statistics.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "library/renderlib/common/commandbuffer.h"
#include "library/renderlib/common/debugrender.h"
#include "library/renderlib/common/drawstate.h"
#include "library/renderlib/common/gfx.h"
#include "library/renderlib/common/renderobject.h"
#include "library/renderlib/common/vertexbuffermanager.h"
#include "library/systemlib/common/chartz.h"
#include "library/systemlib/common/debug.h"
#include "source/common/camera/camerarecord.h"
#include "source/common/core/config.h"
#include "source/common/core/runreach.h"
#include "source/common/render/decalmanager.h"
#include "source/common/render/protoshaderconstantmanager.h"
#include "source/common/render/renderview.h"

// Keeps the world decals' vertex streams up to date and turns the live decals into sorted, batched
// draws each frame, then draws the screen decals on top as quads fixed to the camera. The
// manager's Render is the entry for the main view: the world list rotates its streams, builds
// keys, indices and batches, and submits them, after which the charts and the screen list follow.
// Rotation must come before the draw, because it picks the stream the draw reads. The counts left
// by the last list build feed the statistics text. The debug switches defined here alter or stop
// these steps.
tDecalDrawSwitches gDecalDrawSwitches;

namespace {

// Earlier drawn first: the lighter stains under the heavier, prints over the floor's stains.
constexpr int32_t DRAW_ORDER[NUM_DECAL_TYPES] = {
    2,  1,  47, 0,  12, 91, 92, 93, 9,  8,  7,  6,  5,  4,  13, 16, 15, 14, 19, 18, 17, 78,  22,  21,  20,  25, 24,
    23, 65, 66, 67, 68, 69, 70, 71, 72, 73, 74, 75, 76, 28, 27, 26, 31, 30, 29, 40, 41, 42,  43,  44,  33,  54, 36,
    35, 34, 55, 56, 39, 38, 37, 83, 84, 85, 86, 87, 88, 89, 90, 10, 11, 3,  32, 48, 46, 49,  52,  51,  50,  53, 59,
    57, 58, 60, 100, 61, 62, 63, 64, 77, 79, 80, 81, 82, 45, 94, 95, 96, 97, 98, 99, 101, 102, 103, 104};

// Inverse of DRAW_ORDER, worked out at compile time: the table goes from position to type, the
// ranks from type to position. The table begins 2, 1, 47, 0, so type 2 gets rank 0 and type 0 gets
// rank 3. Each type has to stand in the table exactly once; one left out would keep rank 0 and tie
// with type 2.
struct tRanks {
    int32_t mRank[NUM_DECAL_TYPES];
    constexpr tRanks() : mRank() {
        for (int32_t n = 0; n < NUM_DECAL_TYPES; ++n) mRank[DRAW_ORDER[n]] = n;
    }
};
constexpr tRanks RANKS;

constexpr const char* VERTEX_STREAM_NAMES[cWorldDecalList::NUM_STREAMS] = {
    "Decal vertex stream #0", "Decal vertex stream #1", "Decal vertex stream #2"};
constexpr const char* INDEX_STREAM_NAME = "decal_index_stream";
constexpr const char* QUAD_NAME = "Decal Manager Quad";
constexpr const char* DECAL_SHADER = "Decal";
constexpr const char* COLOURED_SHADER = "DecalColouredTexture";
constexpr const char* SCREEN_SHADER = "ScreenDecal";
// Five floats of four bytes each, the row size of QUAD_VERTICES. The two must change together.
constexpr int32_t QUAD_VERTEX_BYTES = 20;
// The corners zigzag, bottom pair then top pair, because the quad is drawn as a triangle strip:
// corners 0, 1, 2 make the first triangle and 1, 2, 3 the second.
constexpr float QUAD_VERTICES[4][5] = {{-1, -1, 0, 0, 0}, {1, -1, 0, 1, 0}, {-1, 1, 0, 0, 1}, {1, 1, 0, 1, 1}};

// Blended over the surface, tested against the depth but not written into it.
constexpr uint32_t WORLD_DRAW_STATE_A =
    MakeDrawStateA(BLEND_MODE_ADD, BLEND_FACTOR_SOURCE_ALPHA, BLEND_FACTOR_INVERSE_SOURCE_ALPHA, false, 0xF, CULL_NONE);
constexpr uint32_t WORLD_DRAW_STATE_B = MakeDrawStateB(COMPARE_LESS_EQUAL, COMPARE_ALWAYS, 0);
constexpr uint32_t SCREEN_DRAW_STATE_A = 0xF300u;
constexpr uint32_t SCREEN_DRAW_STATE_B = 119u;

// Both ends of the range count as footprints. These types take their colour from the decal's own
// record instead of from the type, which is why the batching below treats them apart.
bool IsFootprint(int32_t type) {
    return type >= cWorldDecalList::FOOTPRINT_FIRST && type <= cWorldDecalList::FOOTPRINT_LAST;
}

// Adds to a counter that is looked up by name on the "submit" tracker, so the spelling must match
// the one in UpdateCharts letter for letter, "Decal Indicies" included. Does nothing while the
// charts are off or when no counter comes back.
void CountChart(const char* name, float value) {
    if (!gConfig.EnableDecalChartz) return;
    if (cChartzCounter* counter = cChartzManager::GetCounter(name, cChartzManager::GetFrameTracker("submit")))
        counter->Add(value);
}

}  // namespace

// A type outside the table gets NUM_DECAL_TYPES, one past the last rank, and so orders after every
// known type.
int32_t GetDecalDrawOrder(int32_t type) {
    return type >= 0 && type < NUM_DECAL_TYPES ? RANKS.mRank[type] : NUM_DECAL_TYPES;
}

// ---- World decals ----

void cWorldDecalList::CreateStreams() {
    if (!RenderObjectExists()) return;
    cSubmitRender& render = cSubmitRender::Instance();
    for (int32_t n = 0; n < NUM_STREAMS; ++n) {
        // Only handles still negative are created, so a repeated call fills the gaps and leaves
        // existing buffers alone.
        if (mVertexStreams[n] < 0)
            mVertexStreams[n] =
                render.CreateVertexBufferForDeclaration(mRingSize, VERTEX_BYTES, 0, VERTEX_STREAM_NAMES[n], 1);
        if (mIndexStreams[n] < 0) mIndexStreams[n] = render.CreateIndexBuffer(mRingSize, 2, 0, INDEX_STREAM_NAME);
    }
}

void cWorldDecalList::ReleaseStreams() {
    if (!RenderObjectExists()) return;
    cSubmitRender& render = cSubmitRender::Instance();
    for (int32_t n = 0; n < NUM_STREAMS; ++n) {
        if (mVertexStreams[n] >= 0) render.ReleaseVertexBuffer(&mVertexStreams[n]);
        if (mIndexStreams[n] >= 0) render.ReleaseIndexBuffer(&mIndexStreams[n]);
    }
    // The declaration is not made by CreateStreams: Render acquires it at the first draw that
    // needs it, and it is given back here with the buffers.
    if (mDeclaration != -1) render.ReleaseVertexDeclaration(&mDeclaration);
}

// Sends one block of ring vertices to a stream, either copied from the stream given as source or
// uploaded from data. With a ring of 100, a block of 25 at vertex 90 becomes 10 vertices at 90 and
// 15 at 0. Each piece is also recorded in mStreamWrites, even when there is no render object.
void cWorldDecalList::WriteBlock(bool copy, int32_t stream, int32_t source, const COORD4* data, int32_t first,
                                 int32_t count) {
    // A block running past the ring's end goes in pieces: up to the end, then on from vertex 0.
    while (count > 0) {
        first %= mRingSize;
        const int32_t piece = std::min(count, mRingSize - first);
        mStreamWrites.push_back({copy, stream, source, first, piece});
        if (RenderObjectExists() && mVertexStreams[stream] >= 0) {
            cSubmitRender& render = cSubmitRender::Instance();
            const uint32_t offset = static_cast<uint32_t>(first) * VERTEX_BYTES;
            const uint32_t bytes = static_cast<uint32_t>(piece) * VERTEX_BYTES;
            if (copy)
                render.CopyDynamicVertexBuffer(mVertexStreams[stream], mVertexStreams[source], offset, bytes);
            else
                render.AddToDynamicVertexBuffer(mVertexStreams[stream], offset, data, bytes);
        }
        // A vertex takes two COORD4s, so the source moves on by twice the piece. Copies pass no
        // data and must not step a null pointer.
        if (data) data += 2 * piece;
        first += piece;
        count -= piece;
    }
}

// Picks the stream to draw and brings it up to date. New blocks go into the drawn stream and the
// next one, never into the one drawn last frame. Say a frame draws stream 0 and writes 0 and 1;
// the next draws 1 and writes 1 and 2; the third draws 2, which still lacks the first frame's
// blocks and copies them from 0. The copy comes before the new uploads, so that newer vertices win
// where ranges overlap.
int32_t cWorldDecalList::RotateStreams() {
    mStreamWrites.clear();
    const int32_t d = (mStreamDrawn + 1) % NUM_STREAMS;
    const int32_t e = (d + 1) % NUM_STREAMS;
    // Two frames ago the blocks went into the streams before and after this one: copy them in.
    std::vector<tDecalVertexUpload>& old = mWritten[(mWrittenList + 1) % NUM_STREAMS];
    for (const tDecalVertexUpload& block : old) WriteBlock(true, d, e, nullptr, block.mFirstVertex, block.mVertexCount);
    old.clear();
    std::vector<tDecalVertexUpload>& written = mWritten[mWrittenList];
    written.clear();
    // Both buffered frames' blocks, the older first: a decal laid after last frame's draw but before
    // this frame's update began is in the older list.
    for (int32_t n = 1; n <= NUM_BUFFERED_FRAMES; ++n) {
        // mFrame + n counts round the buffered lists and ends, at n = NUM_BUFFERED_FRAMES, on the
        // current frame's own list.
        std::vector<tDecalVertexUpload>& pending = mUploads[(mFrame + n) % NUM_BUFFERED_FRAMES];
        for (const tDecalVertexUpload& block : pending) {
            const COORD4* data = block.mData;
            // An older block's vertices live in the last frame's memory, which the next frame reuses
            // while this one draws: they move into this frame's memory first.
            if (n < NUM_BUFFERED_FRAMES && data && RenderObjectExists())
                if (COORD4* copy = cSubmitRender::Instance().AllocateCOORD4s(2 * block.mVertexCount)) {
                    std::memcpy(copy, data, sizeof(COORD4) * 2 * static_cast<size_t>(block.mVertexCount));
                    data = copy;
                }
            WriteBlock(false, d, -1, data, block.mFirstVertex, block.mVertexCount);
            WriteBlock(false, e, -1, data, block.mFirstVertex, block.mVertexCount);
            // Only the range is kept: when it is needed again, two rotations later, the vertices
            // are copied from another stream and not from this frame's memory.
            written.push_back({nullptr, block.mFirstVertex, block.mVertexCount});
        }
        // Each block goes up once: a second draw in the frame writes nothing new.
        pending.clear();
    }
    mWrittenList = (mWrittenList + 1) % NUM_STREAMS;
    mStreamDrawn = d;
    return d;
}

// Fills indices with the decals to draw and returns how many indices were written, never more than
// the smaller of the ring size and room. It works in two passes: the first filters the slots and
// makes sort keys, the second walks the sorted keys, copies index ranges and opens batches. It
// touches no render object, so counts and batches come out the same without a device.
int32_t cWorldDecalList::BuildDrawList(float time, uint16_t* indices, int32_t room) {
    mCounts = tDecalDrawCounts();
    mBatches.clear();
    mDrawList.clear();
    mSortKeys.clear();
    int32_t total = 0;
    // The wireframe draws each triangle as its three edges: twice the indices, and nothing fades.
    const bool wireframe = gDecalDrawSwitches.mWireframe;
    const int32_t perIndex = wireframe ? 2 : 1;
    // A negative fade time puts the start of the fade one second past the expiry, which no decal
    // that passes the expiry test can reach.
    const float fadeTime = wireframe ? -1.0f : mFadeTime;
    // One key a drawn decal, sorted whole: light volume, the type's draw order, fading first, then the
    // slot, so that the order is the same every frame.
    for (int32_t slot = 0; slot < mSlotsUsed; ++slot) {
        const tDecal& decal = mSlots[slot];
        if (!decal.mActive) continue;
        const tDecalRenderInfo& info = mInfos[slot];
        // From here on the type indexes the counters and the rank table, so an active decal must
        // hold a valid type. Decals not yet started, or whose target is not drawn, still count as
        // active but get no key.
        if (time > decal.mExpiry) continue;
        ++mCounts.mActive;
        ++mCounts.mActiveByType[decal.mType];
        if (time < info.mStartTime) continue;
        if (!gDecalDrawSwitches.mSkipVisibilityTest && mTargetDrawn && !mTargetDrawn(info.mTarget)) continue;
        const uint64_t steady = time > decal.mExpiry - fadeTime ? 0u : 1u;
        // Adding one turns "no light volume", -1, into 0, so those decals sort first and the value
        // stays clear of the sign bits.
        const uint64_t volume = static_cast<uint32_t>(info.mLightVolume + 1) & 0xFFFFu;
        // The slot has the low 16 bits, which limits the list to 65536 slots. Light volume 2, rank
        // 3, fading, slot 5 gives 3 << 40 | 3 << 24 | 0 << 16 | 5. A steady decal of the same type
        // would have bit 16 set and follow it.
        mSortKeys.push_back(volume << 40 | static_cast<uint64_t>(RANKS.mRank[decal.mType]) << 24 | steady << 16 |
                            static_cast<uint64_t>(slot));
        total += info.mIndexCount * perIndex;
    }
    const int32_t cap = std::min(mRingSize, room);
    // The frame number lets the message through once per rendered frame, however often the list is
    // built in it.
    if (total > cap && mCapLoggedFrame != mRenderFrames) {
        dbLog("Too many indices! We are capping the number of decals being drawn!\n");
        mCapLoggedFrame = mRenderFrames;
        ++mCapLogs;
    }
    std::sort(mSortKeys.begin(), mSortKeys.end());
    const bool charts = gConfig.EnableDecalChartz;
    int32_t count = 0;
    tDecalBatch* batch = nullptr;
    for (size_t n = 0; n < mSortKeys.size(); ++n) {
        const int32_t slot = static_cast<int32_t>(mSortKeys[n] & 0xFFFFu);
        const bool fading = ((mSortKeys[n] >> 16) & 1u) == 0;
        const tDecal& decal = mSlots[slot];
        const tDecalRenderInfo& info = mInfos[slot];
        const int32_t cost = info.mIndexCount * perIndex;
        // Filling stops at the first decal that does not fit, even if a later one is smaller. As
        // the keys are sorted, what falls away is the end of the order: with 40 keys and a stop at
        // n = 37, three are skipped.
        if (count + cost > cap) {
            mCounts.mSkipped = static_cast<int32_t>(mSortKeys.size() - n);
            break;
        }
        mDrawList.push_back(static_cast<uint16_t>(slot));
        if (wireframe) {
            // Triangle (a, b, c) becomes the lines (a, b), (b, c), (c, a).
            uint16_t* out = indices + count;
            for (int32_t k = 0; k + 2 < info.mIndexCount; k += 3) {
                const uint16_t a = mIndexRing[static_cast<size_t>((info.mFirstIndex + k) % mRingSize)];
                const uint16_t b = mIndexRing[static_cast<size_t>((info.mFirstIndex + k + 1) % mRingSize)];
                const uint16_t c = mIndexRing[static_cast<size_t>((info.mFirstIndex + k + 2) % mRingSize)];
                const uint16_t lines[6] = {a, b, b, c, c, a};
                std::memcpy(out, lines, sizeof(lines));
                out += 6;
            }
        } else {
            // The decal's range of the ring, in at most two pieces where it wraps.
            const int32_t head = std::min(info.mIndexCount, mRingSize - info.mFirstIndex);
            std::memcpy(indices + count, mIndexRing.data() + info.mFirstIndex,
                        sizeof(uint16_t) * static_cast<size_t>(head));
            if (head < info.mIndexCount)
                std::memcpy(indices + count + head, mIndexRing.data(),
                            sizeof(uint16_t) * static_cast<size_t>(info.mIndexCount - head));
        }
        const bool footprint = IsFootprint(decal.mType);
        // Sorting has put equal volume and type side by side, so comparing with the last batch is
        // enough to find a new run. Footprints each open a batch, since each may have its own
        // colour and a batch is drawn with one.
        if (!batch || footprint || batch->mType != decal.mType || batch->mLightVolume != info.mLightVolume) {
            tDecalBatch next;
            next.mType = decal.mType;
            next.mLightVolume = info.mLightVolume;
            next.mFirstIndex = count;
            next.mAmbient = COORD3(info.mAmbient[0], info.mAmbient[1], info.mAmbient[2]);
            if (footprint) {
                next.mOwnColour = true;
                next.mColour = info.mColour;
                next.mShader = DECAL_SHADER;
            } else if (!HasOwnDecalColour(decal.mType)) {
                next.mShader = COLOURED_SHADER;
            } else {
                next.mColourSet = true;
                next.mColour = GetDecalColour(decal.mType);
                next.mShader = DECAL_SHADER;
            }
            mBatches.push_back(next);
            // The pointer is taken again after every push, because growing the vector may move the
            // batches.
            batch = &mBatches.back();
        }
        batch->mIndexCount += cost;
        ++batch->mDecals;
        count += cost;
        ++mCounts.mDrawn;
        ++mCounts.mDrawnByType[decal.mType];
        mCounts.mFading += fading ? 1 : 0;
        if (charts) {
            CountChart("Decal Count", 1.0f);
            CountChart("Decal Indicies", static_cast<float>(info.mIndexCount));
        }
    }
    mCounts.mIndices = count;
    if (wireframe && !mBatches.empty()) {
        // One draw of lines takes every decal.
        tDecalBatch all;
        all.mShader = COLOURED_SHADER;
        all.mIndexCount = count;
        all.mDecals = mCounts.mDrawn;
        all.mLines = true;
        mBatches.assign(1, all);
    } else if (gDecalDrawSwitches.mPlainBatches) {
        // The batches keep their index ranges and light; only the colour flags are cleared, so
        // DrawBatch pushes no colour for them.
        for (tDecalBatch& each : mBatches) {
            each.mShader = COLOURED_SHADER;
            each.mPlain = true;
            each.mColourSet = false;
            each.mOwnColour = false;
        }
    }
    return count;
}

// Builds one lasting constant set for each type with a colour of its own, so that DrawBatch need
// only push a handle. Types without one hold -1, which DrawBatch reads as nothing to push.
void cWorldDecalList::BuildColourSets() {
    mColourSetsBuilt = true;
    cProtoShaderConstantManager* constants = cProtoShaderConstantManager::Instance();
    for (int32_t type = 0; type < NUM_DECAL_TYPES; ++type)
        mColourSets[type] = constants && HasOwnDecalColour(type)
                                ? constants->BuildPermanentDiffuseColourSet(GetDecalColour(type))
                                : -1;
}

// Draws one batch with its texture, colour and light constants. The streams, the declaration and
// the depth bias must already be set by Render. Each push is remembered, so that only what was
// really pushed is popped again.
void cWorldDecalList::DrawBatch(const tDecalBatch& batch, cSubmitRender& render) {
    cProtoShaderConstantManager* constants = cProtoShaderConstantManager::Instance();
    // The wireframe's lines show the missing texture, the plain batches the white one.
    const int32_t own = mWorldTextures && batch.mType >= 0 ? mWorldTextures[batch.mType] : -1;
    const int32_t texture = batch.mLines ? render.GetMissingTexture()
                            : batch.mPlain || own < 0 ? render.GetDefaultTexture()
                                                      : own;
    render.SetTexture(0, texture);
    render.SetTextureState(0, 0);
    render.SetTexture(2, render.GetSceneStage2Texture());
    render.SetTextureState(2, 1);
    bool colourPushed = false;
    if (constants && batch.mOwnColour) {
        colourPushed = constants->PushDiffuseColour2(batch.mColour);
    } else if (constants && batch.mColourSet && mColourSets[batch.mType] >= 0) {
        colourPushed = constants->PushPermanentSet(mColourSets[batch.mType], SCSID_DECAL_MANAGER);
    }
    const bool lightPushed =
        constants && constants->PushPrecalculatedSH(COORD4(batch.mAmbient.x, batch.mAmbient.y, batch.mAmbient.z,
                                                           static_cast<float>(batch.mLightVolume)));
    // This compares pointers, not text. It holds because BuildDrawList assigns the very same
    // constants; a shader name from elsewhere would fall through to mShaders[0].
    const uint32_t shader = batch.mShader == COLOURED_SHADER ? mShaders[1] : mShaders[0];
    // The vertex range given is the whole ring, as the decals of one batch may lie anywhere in it.
    render.DrawIndexedPrimitives(batch.mLines ? PRIM_LINE_LIST : PRIM_TRIANGLE_LIST, 0, 0, mRingSize,
                                 batch.mFirstIndex, batch.mIndexCount,
                                 WORLD_DRAW_STATE_A, WORLD_DRAW_STATE_B, static_cast<int32_t>(shader), 0, 0);
    // Popped in the reverse order of the pushes. The light set and a footprint's colour were made
    // for this draw and are released; the permanent colour sets are only popped, since mColourSets
    // still holds them for later batches.
    if (lightPushed) constants->ReleaseSet(constants->Pop(SCSID_PRECALC_SH));
    if (colourPushed && batch.mOwnColour) constants->ReleaseSet(constants->Pop(SCSID_DIFFUSE_COLOUR2));
    if (colourPushed && !batch.mOwnColour) constants->Pop(SCSID_DECAL_MANAGER);
}

void cWorldDecalList::Render(float time) {
    ++mRenderFrames;
    // Runs even while decals are switched off: the pending blocks are still written and the lists
    // cleared, so the streams are current when drawing is switched on again.
    const int32_t stream = RotateStreams();
    if (!gDecalDrawSwitches.mDecals) return;
    const bool device = RenderObjectExists();
    uint16_t* indices = nullptr;
    if (device) {
        // Two indices a 16-bit pair of floats' worth: the list lives in the frame's memory.
        const int32_t rows = (mRingSize * 2 + 15) / 16;
        indices = reinterpret_cast<uint16_t*>(cSubmitRender::Instance().AllocateCOORD4s(rows));
    } else {
        static std::vector<uint16_t> scratch;
        scratch.resize(static_cast<size_t>(mRingSize));
        indices = scratch.data();
    }
    if (!indices) {
        mBatches.clear();
        if (mCapLoggedFrame != -2) dbLog("[DECAL] no frame memory for the decal index list: no decals drawn\n");
        // -2 is no frame number, so it marks that this message has been given. It is not repeated
        // until the cap message has overwritten the mark.
        mCapLoggedFrame = -2;
        return;
    }
    const int32_t count = BuildDrawList(time, indices, mRingSize);
    if (!device || count == 0 || mBatches.empty()) return;
    cSubmitRender& render = cSubmitRender::Instance();
    if (!mColourSetsBuilt) BuildColourSets();
    // A failed lookup leaves -1, so it is tried again next frame and nothing is drawn until then.
    // The one declaration comes from the first shader and serves both, which therefore must accept
    // the same vertex layout.
    if (mDeclaration == -1) {
        mShaders[0] = render.FindShaderDefinition(DECAL_SHADER);
        mShaders[1] = render.FindShaderDefinition(COLOURED_SHADER);
        mDeclaration = mShaders[0] != 0 ? render.AcquireVertexDeclaration(mShaders[0], 0) : -1;
    }
    if (mDeclaration == -1 || mVertexStreams[stream] < 0 || mIndexStreams[stream] < 0) return;
    // The index buffer has the same number as the vertex stream, so it rotates too and the one
    // filled here is not the one used by the last draw. Two bytes per index.
    render.FillDynamicIndexBuffer(mIndexStreams[stream], indices, static_cast<uint32_t>(count) * 2u);
    render.SetVertexDeclaration(mDeclaration);
    render.SetIndexBuffer(mIndexStreams[stream]);
    render.SetStreamSource(0, mVertexStreams[stream]);
    render.SetTextureState(1, 1);
    render.SetTextureState(2, 1);
    tDrawDescription& description = render.GetDrawDescription();
    // The draw description is shared by reference. The matrices are put aside for the batches and
    // restored below, so that later draws find their own again.
    const COORD4* previousMatrices = description.mWorldMatrices;
    const int32_t previousCount = description.mWorldMatrixCount;
    description.mWorldMatrices = nullptr;
    description.mWorldMatrixCount = 0;
    if (gDecalDrawSwitches.mDepthBias) {
        description.mDepthBias = DEPTH_BIAS;
        description.mSlopeScaledDepthBias = SLOPE_DEPTH_BIAS;
    }
    for (const tDecalBatch& batch : mBatches) DrawBatch(batch, render);
    gRunReach.mDecalsDrawn += mCounts.mDrawn;
    description.mDepthBias = 0.0f;
    description.mSlopeScaledDepthBias = 0.0f;
    description.mWorldMatrices = previousMatrices;
    description.mWorldMatrixCount = previousCount;
    // Logged only when the number of batches or indices differs from the last logged line, or a
    // steady scene would write it every frame.
    if (static_cast<int32_t>(mBatches.size()) != mLoggedBatches || count != mLoggedIndices) {
        char line[512];
        int32_t length = std::snprintf(line, sizeof(line), "[DECAL] main view: %d decals in %d batches, %d indices:",
                                       mCounts.mDrawn, static_cast<int32_t>(mBatches.size()), count);
        for (const tDecalBatch& batch : mBatches) {
            // An entry needs at most 42 characters: the longest shader name has 20, the type 3
            // digits and the index count 10. Stopping with under 49 bytes left thus keeps each
            // entry whole.
            if (length < 0 || length >= static_cast<int32_t>(sizeof(line)) - 48) break;
            length += std::snprintf(line + length, sizeof(line) - static_cast<size_t>(length), " %s type %d %d,",
                                    batch.mShader, batch.mType, batch.mIndexCount);
        }
        dbLog("%s\n", line);
        mLoggedBatches = static_cast<int32_t>(mBatches.size());
        mLoggedIndices = count;
    }
}

// ---- Screen decals ----

float cScreenDecalList::GetAlphaAt(int32_t slot, float time) const {
    if (slot < 0 || slot >= GetCapacity() || !mSlots[slot].mActive) return 0.0f;
    const float expiry = mSlots[slot].mExpiry;
    const float alpha = mInfos[slot].mColour.w;
    if (time <= expiry - mFadeTime) return alpha;
    const float left = 1.0f - (time - (expiry - mFadeTime)) / mFadeTime;
    return alpha * std::clamp(left, 0.0f, 1.0f);
}

// Makes the one quad that all screen decals share; a quad already there is kept. Render places it
// anew for each decal through the world matrix.
void cScreenDecalList::CreateQuad() {
    if (mQuad >= 0 || !RenderObjectExists()) return;
    tBufferDescription description;
    description.mCount = 4;
    description.mElementSize = QUAD_VERTEX_BYTES;
    std::snprintf(description.mName, sizeof(description.mName), "%s", QUAD_NAME);
    description.mData = QUAD_VERTICES;
    cSubmitRender::Instance().CreateVertexBufferFromData(description, 0);
    mQuad = description.mHandle;
}

void cScreenDecalList::ReleaseQuad() {
    if (!RenderObjectExists()) return;
    cSubmitRender& render = cSubmitRender::Instance();
    if (mQuad >= 0) render.ReleaseVertexBuffer(&mQuad);
    if (mDeclaration != -1) render.ReleaseVertexDeclaration(&mDeclaration);
}

// Draws the live screen decals in slot order and returns their number. The count includes decals
// that cannot be submitted because the device, quad or declaration is absent; with the switch off
// it is 0.
int32_t cScreenDecalList::Render(float time, const MATRIX44& view, const int32_t* screenTextures) {
    if (!gDecalDrawSwitches.mScreenDecals) return 0;
    MATRIX44 inverse;
    GetInverseMatrix(view, inverse);
    const bool device = RenderObjectExists();
    cSubmitRender* render = device ? &cSubmitRender::Instance() : nullptr;
    if (render && mDeclaration == -1) {
        mShader = render->FindShaderDefinition(SCREEN_SHADER);
        mDeclaration = mShader != 0 ? render->AcquireVertexDeclaration(mShader, 0) : -1;
    }
    cProtoShaderConstantManager* constants = cProtoShaderConstantManager::Instance();
    int32_t drawn = 0;
    for (int32_t slot = 0; slot < GetCapacity(); ++slot) {
        const tDecal& decal = mSlots[slot];
        if (!decal.mActive || time < mInfos[slot].mStartTime || time > decal.mExpiry) continue;
        ++drawn;
        if (!render || mQuad < 0 || mDeclaration == -1) continue;
        const int32_t texture = screenTextures ? screenTextures[decal.mType] : -1;
        render->SetTexture(0, texture >= 0 ? texture : render->GetDefaultTexture());
        render->SetTextureState(0, 0);
        render->SetTexture(1, render->GetSceneStage2Texture());
        render->SetTextureState(1, 1);
        const bool pushed = constants && constants->PushScreenDecal(GetAlphaAt(slot, time));
        MATRIX44 world;
        // The placement is relative to the camera. Multiplying by the inverse view takes it into
        // the world, and the view transform at drawing cancels that again, so the quad stays put
        // on screen however the camera moves.
        MATRIX44::Multiply(inverse, mInfos[slot].mPlacement, world);
        tDrawDescription& description = render->GetDrawDescription();
        const COORD4* previousMatrices = description.mWorldMatrices;
        const int32_t previousCount = description.mWorldMatrixCount;
        if (COORD4* rows = render->AllocateCOORD4s(4)) {
            // The description holds only a pointer, so the matrix goes into frame memory instead
            // of pointing at the local one, which ends with this loop pass.
            std::memcpy(rows, world.m, sizeof(world.m));
            description.mWorldMatrices = rows;
            description.mWorldMatrixCount = 1;
        }
        render->SetVertexDeclaration(mDeclaration);
        render->SetStreamSource(0, mQuad);
        render->DrawPrimitives(PRIM_TRIANGLE_STRIP, 0, 4, SCREEN_DRAW_STATE_A, SCREEN_DRAW_STATE_B,
                               static_cast<int32_t>(mShader), 0, 0);
        description.mWorldMatrices = previousMatrices;
        description.mWorldMatrixCount = previousCount;
        if (pushed) constants->ReleaseSet(constants->Pop(SCSID_SCREEN_DECAL));
    }
    return drawn;
}

// ---- The manager ----

void cDecalManager::Render(cRenderView& view) {
    if (view.GetViewNumber() != cRenderView::MAIN_VIEW) return;
    mWorld.mWorldTextures = mWorldTextures;
    mWorld.Render(mTime);
    UpdateCharts();
    cCameraRecord camera = view.GetCamera();
    mScreen.Render(mTime, camera.GetViewMatrix(), mScreenTextures);
}

void cDecalManager::UpdateCharts() {
    if (!gConfig.EnableDecalChartz) return;
    cChartzFrameTracker* tracker = cChartzManager::GetFrameTracker("submit");
    const char* names[3] = {"Decal Indicies", "Decal Count", "Decals per Frame"};
    const float maxima[3] = {8192.0f, 1024.0f, 128.0f};
    for (int32_t n = 0; n < 3; ++n)
        if (cChartzCounter* counter = cChartzManager::GetCounter(names[n], tracker)) {
            // The scale is set on every call, before the chart is drawn with it. The three charts
            // are stacked 0.045 apart, at 0.6, 0.645 and 0.69.
            counter->SetScale(maxima[n]);
            DrawGFXChart(*counter, 0.05f, 0.6f + 0.045f * static_cast<float>(n), 0.3f, 0.04f);
        }
}

// Prints the counts of the most recent draw list, so it shows the last built frame and not the
// present slots. Types with a count of zero get no line, which keeps the list short.
void cDecalManager::DrawStatistics() {
    const tDecalDrawCounts& counts = mWorld.GetDrawCounts();
    const float white[4] = {1.0f, 1.0f, 1.0f, 1.0f};
    float y = 0.27f;
    char line[96];
    const auto print = [&](const char* text) {
        cDebugRender::DrawScreenText(0.04f, y, white, 1.0f, text);
        // The captured y moves down after each line: the first stands at 0.27, the second at
        // 0.285.
        y += 0.015f;
    };
    std::snprintf(line, sizeof(line), "%d active decals", counts.mActive);
    print(line);
    for (int32_t type = 0; type < NUM_DECAL_TYPES; ++type)
        if (counts.mActiveByType[type] > 0) {
            std::snprintf(line, sizeof(line), "   %d active decals of type %d", counts.mActiveByType[type], type);
            print(line);
        }
    std::snprintf(line, sizeof(line), "%d decals rendered", counts.mDrawn);
    print(line);
    for (int32_t type = 0; type < NUM_DECAL_TYPES; ++type)
        if (counts.mDrawnByType[type] > 0) {
            std::snprintf(line, sizeof(line), "   %d decals rendered of type %d", counts.mDrawnByType[type], type);
            print(line);
        }
    std::snprintf(line, sizeof(line), "%d indices rendered", counts.mIndices);
    print(line);
    std::snprintf(line, sizeof(line), "%d decals fading", counts.mFading);
    print(line);
}
