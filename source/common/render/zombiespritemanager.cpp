/*
 * Draws crowds of zombies as flat textured quads whose picture comes from one sheet of small
 * rendered cells. Init allocates the sheet, the cell list and one pose per cell; AddSetSprites,
 * which needs that list, then hands cells to combinations of set, appearance and variation. During
 * a frame AddSprite queues sprites, and Render for the main view draws the posed models into the
 * cells, writes six vertices per queued sprite, draws them as one triangle list and empties the
 * queue. ResolveCells keeps a table from combination to cell that WriteQuads reads, so it runs
 * again whenever the cells change.
 */
#include "source/common/render/zombiespritemanager.h"

#include <cmath>
#include <cstring>
#include <vector>

#include "library/renderlib/common/animationposebuffer.h"
#include "library/renderlib/common/bulkrenderer.h"
#include "library/renderlib/common/commandbuffer.h"
#include "library/renderlib/common/drawstate.h"
#include "library/renderlib/common/model.h"
#include "library/renderlib/common/modelarchive.h"
#include "library/renderlib/common/renderobject.h"
#include "library/renderlib/common/shaderconstantset.h"
#include "library/renderlib/common/texturesetmanager.h"
#include "library/systemlib/common/debug.h"
#include "library/systemlib/common/viewvolume.h"
#include "source/common/assets/assetmanagers/zombiemanager/zombieidleposes.h"
#include "source/common/assets/level.h"
#include "source/common/core/config.h"
#include "source/common/core/runreach.h"
#include "source/common/render/protolightmanager.h"
#include "source/common/render/protoshaderconstantmanager.h"
#include "source/common/render/renderview.h"
#include "source/common/render/shaderconstantvariationmap.h"

namespace {

// Colour with alpha: the quads blend and alpha-test by the cells' coverage.
constexpr int32_t SHEET_FORMAT = 0;
constexpr int32_t SHEET_DRAW_TAG = 2;
constexpr int32_t CELL_DRAW_FLAGS = 2;
constexpr int32_t CELL_PASS = 5;
// Three position floats and two coordinate floats, 20 bytes in all. DrawQuads compares this with
// the size of the shader's vertex declaration and draws nothing if they differ.
constexpr int32_t VERTEX_BYTES = static_cast<int32_t>(sizeof(tZombieSpriteVertex));
// Alpha is zero so that texels no model covers fail the quads' alpha test, which keeps only 255.
const COORD4 SHEET_CLEAR_COLOUR(0.0f, 0.0f, 0.0f, 0.0f);
// The quads blend by the sheet's alpha, write depth, and keep only the cells' fully covered texels.
constexpr uint32_t SPRITE_DRAW_STATE_A = MakeDrawStateA(BLEND_MODE_ADD, BLEND_FACTOR_SOURCE_ALPHA,
                                                        BLEND_FACTOR_INVERSE_SOURCE_ALPHA, true, 0xF, CULL_NONE, 0);
constexpr uint32_t SPRITE_DRAW_STATE_B = MakeDrawStateB(COMPARE_LESS_EQUAL, COMPARE_EQUAL, 255);

COORD3 Scaled(const COORD3& v, float s) { return COORD3(v.x * s, v.y * s, v.z * s); }
COORD3 Sum(const COORD3& a, const COORD3& b) { return COORD3(a.x + b.x, a.y + b.y, a.z + b.z); }

void Put(tZombieSpriteVertex& vertex, const COORD3& p, float u, float v) {
    vertex.mPosition[0] = p.x;
    vertex.mPosition[1] = p.y;
    vertex.mPosition[2] = p.z;
    vertex.mUV[0] = u;
    vertex.mUV[1] = v;
}

}  // namespace

// A capacity of zero or less gives no sprite array, and AddSprite then counts every sprite that
// reaches its room check as dropped. The cell table is filled here so that it holds defined
// entries before Init.
cZombieSpriteManager::cZombieSpriteManager(int32_t capacity, bool lowSprites)
    : mCapacity(capacity > 0 ? capacity : 0), mLowSprites(lowSprites) {
    mSprites = mCapacity > 0 ? new (MAP_RENDER, 0, MEM_PERM) tZombieSprite[static_cast<size_t>(mCapacity)] : nullptr;
    ResolveCells();
}

// Release leaves the sprite array alone, since its size is fixed by the constructor and not by
// Init, so it is freed here.
cZombieSpriteManager::~cZombieSpriteManager() {
    Release();
    delete[] mSprites;
    mSprites = nullptr;
}

// Sets up the sheet as one row of count cells. Without a render object it returns false, but the
// cell list and poses already exist by then, so AddSetSprites and WriteQuads still work while
// Render draws nothing.
bool cZombieSpriteManager::Init(int32_t renderTarget, int32_t cellWidth, int32_t cellHeight, int32_t count,
                                const cModel* skeleton) {
    if (count > MAX_NUM_VIEWPORTS) {
        dbAssert(false && "Increase cZombieSpriteManager::MAX_NUM_VIEWPORTS");
        count = MAX_NUM_VIEWPORTS;
    }
    if (mLowSprites) count = LOW_SPRITE_CELLS;
    if (count < 1) count = 1;
    mRenderTarget = renderTarget;
    mCellWidth = cellWidth > 0 ? cellWidth : CELL_WIDTH;
    mCellHeight = cellHeight > 0 ? cellHeight : CELL_HEIGHT;
    mNumCells = count;
    mUsedCells = 0;
    mCellList = new (MAP_RENDER, 0, MEM_PERM) tZombieSpriteCell*[static_cast<size_t>(count)];
    // A null entry means a sheet position that AddSetSprites has not handed out yet; the lookups
    // test for it.
    for (int32_t c = 0; c < count; ++c) mCellList[c] = nullptr;
    mSkeleton = skeleton;
    mPoses = new (MAP_RENDER, 0, MEM_PERM) cAnimationPoseBuffer*[static_cast<size_t>(count)];
    // Poses are indexed by sheet position, not by set, so a cell's mSpriteIndex also selects its
    // pose in RenderSheet. A null skeleton leaves the matrices unallocated.
    for (int32_t c = 0; c < count; ++c) {
        mPoses[c] = new (MAP_RENDER, 0, MEM_PERM) cAnimationPoseBuffer(skeleton);
        if (skeleton != nullptr) mPoses[c]->AllocateMatrices(skeleton->GetNumNodes());
        mPoses[c]->ResetToIdentity();
    }
    mRerender = mKeepRendering = true;
    ResolveCells();
    if (!RenderObjectExists()) {
        dbLog("Zombie sprites: no render object, so no sprite sheet\n");
        return false;
    }
    cSubmitRender& render = cSubmitRender::Instance();
    mSheetTexture = render.CreateRenderTarget(mCellWidth * count, mCellHeight, SHEET_FORMAT, 0, 0, 0);
    render.SetRenderTargetInfo(mRenderTarget, 0, mSheetTexture);
    render.SetRenderTargetClear(mRenderTarget, true, true, SHEET_CLEAR_COLOUR, 1.0f);
    for (int32_t c = 0; c < count; ++c) {
        // Viewport c takes the same slice of the width as cell c's texture rectangle in
        // AddSetSprites. With 8 cells, cell 2 covers 0.25 to 0.375. The two formulas must agree or
        // sprites show parts of their neighbours.
        const float rect[4] = {static_cast<float>(c) / static_cast<float>(count), 0.0f,
                               static_cast<float>(c + 1) / static_cast<float>(count), 1.0f};
        render.SetViewportRect(mRenderTarget, c, rect);
    }
    // Both buffers hold the full capacity, because RenderSheet switches between them. Room for
    // 1000 sprites takes 6000 vertices, or 120000 bytes, in each. With no capacity the handle is
    // -1, which DrawQuads takes as nothing to draw.
    for (int32_t& buffer : mVertexBuffers)
        buffer = mCapacity > 0
                     ? render.CreateVertexBufferForDeclaration(6 * mCapacity, VERTEX_BYTES, 0, VERTEX_BUFFER_NAME, 1)
                     : -1;
    mInitialised = true;
    dbLog("Zombie sprites: a sheet of %d cells of %d x %d on render target %d, room for %d sprites, texture %d\n",
          count, mCellWidth, mCellHeight, mRenderTarget, mCapacity, mSheetTexture);
    return true;
}

namespace {

// Patches the copy's own lists with the variation's textures. The materials are the source model's, which
// the level's bulk renderer draws with: their slots take the textures only while the lists are patched
// and then get their markers back.
void PatchVariationTextures(cModel& copy, int32_t textureSet, cBulkMaterialRemap* remap, int32_t variation) {
    cSubmitRender& render = cSubmitRender::Instance();
    cTextureSetManager* sets = render.GetTextureSetManager();
    cTextureSet* textures =
        textureSet >= 0 && sets != nullptr && sets->IsValid(textureSet) ? sets->GetTextureSet(textureSet) : nullptr;
    // Holds the slots' own values in the order they are visited. The restoring loop has no other
    // key than that order, so both loops must walk the same materials and slots under the same
    // conditions.
    std::vector<int32_t> kept;
    for (int32_t m = 0; m < copy.GetNumHWMaterials(); ++m) {
        tHWMaterial* material = copy.GetHWMaterial(m);
        for (int32_t s = 0; material != nullptr && material->mTextureSlots != nullptr && s < material->mNumTextureSlots;
             ++s) {
            tTextureSlot& slot = material->mTextureSlots[s];
            kept.push_back(slot.mTexture);
            int32_t texture = slot.mTexture;
            // A marker stands for a texture that depends on the variation, so the remap resolves
            // it. An ordinary slot is looked up by name hash in the texture set and keeps its own
            // texture if the set has none.
            if (cBulkMaterialRemap::IsTextureMarker(texture)) {
                texture = remap != nullptr ? remap->Resolve(texture, variation) : -1;
            } else if (textures != nullptr) {
                const int32_t found = textures->FindTextureByHash(slot.mNameHash);
                if (found != -1) texture = found;
            }
            // Neither a marker nor nothing may reach a list.
            if (texture <= 0 || cBulkMaterialRemap::IsTextureMarker(texture)) texture = render.GetMissingTexture();
            slot.mTexture = texture;
        }
    }
    // This has to run between the two loops: earlier the slots would still hold markers, later
    // they would hold them again.
    copy.RepatchTextures();
    size_t at = 0;
    for (int32_t m = 0; m < copy.GetNumHWMaterials(); ++m) {
        tHWMaterial* material = copy.GetHWMaterial(m);
        for (int32_t s = 0; material != nullptr && material->mTextureSlots != nullptr && s < material->mNumTextureSlots;
             ++s)
            material->mTextureSlots[s].mTexture = kept[at++];
    }
}

}  // namespace

// Gives a set its models, cells and hide masks. Both counts are clamped to the sizes of the arrays
// in tSet, and the call does nothing before Init has made the cell list.
void cZombieSpriteManager::AddSetSprites(int32_t set, int32_t variations, int32_t appearances, const cModel* model,
                                         int32_t textureSet, const uint64_t* meshParts, int32_t meshCount,
                                         cBulkMaterialRemap* remap) {
    if (set < 0 || set >= NUM_SETS || mCellList == nullptr) return;
    tSet& entry = mSets[set];
    entry.mUsed = true;
    entry.mVariations = variations < 0 ? 0 : (variations > MAX_VARIATIONS ? MAX_VARIATIONS : variations);
    entry.mAppearances = appearances < 0 ? 0 : (appearances > NUM_APPEARANCES ? NUM_APPEARANCES : appearances);
    for (int32_t j = 0; model != nullptr && j < entry.mVariations; ++j) {
        // A model from an earlier call for the same set is kept, so a repeated call neither leaks
        // it nor patches it again.
        if (entry.mModels[j] != nullptr) continue;
        // Each variation needs its own copy because the textures are patched into the command
        // lists; one shared copy could show a single variation only.
        entry.mModels[j] = model->CreateCommandCopyInstance(true);
        if (entry.mModels[j] != nullptr && RenderObjectExists())
            PatchVariationTextures(*entry.mModels[j], textureSet, remap, j);
    }
    for (int32_t k = 0; k < entry.mAppearances; ++k)
        for (int32_t j = 0; j < entry.mVariations && mUsedCells < mNumCells; ++j) {
            tZombieSpriteCell& cell = entry.mSlots[k].mCells[j];
            const int32_t c = mUsedCells++;
            const float n = static_cast<float>(mNumCells);
            cell.mRect[0] = static_cast<float>(c) / n;
            cell.mRect[1] = 0.0f;
            cell.mRect[2] = static_cast<float>(c + 1) / n;
            cell.mRect[3] = 1.0f;
            cell.mSpriteIndex = c;
            // The list points into mSets and owns nothing. The position in the list equals
            // mSpriteIndex, which ResolveCells checks before it trusts a cell.
            mCellList[c] = &cell;
        }
    // The bit per set in mLoggedHideSets limits this message to once for a set, however often the
    // set is added.
    if (meshCount > MAX_HIDDEN_MESHES && (mLoggedHideSets & (1u << set)) == 0) {
        dbLog("Zombie sprites: set %d has %d meshes; those beyond %d are never hidden\n", set, meshCount,
              MAX_HIDDEN_MESHES);
        mLoggedHideSets |= 1u << set;
    }
    for (int32_t k = 0; k < NUM_APPEARANCES; ++k) entry.mSlots[k].mHideMask = HideMaskOf(meshParts, meshCount, k);
    ResolveCells();
}

// Picks the first appearance whose bit is clear in the 64-bit part mask. If the first two
// appearance bits are set and the third is clear, the result is 2; if all are set, it is 0.
int32_t cZombieSpriteManager::AppearanceOf(uint32_t maskLow, uint32_t maskHigh) {
    const uint64_t mask = static_cast<uint64_t>(maskHigh) << 32 | maskLow;
    for (int32_t k = 0; k < NUM_APPEARANCES; ++k)
        if ((mask & (1ull << (FIRST_APPEARANCE_BIT + k))) == 0) return k;
    return 0;
}

// Widens the quads as the camera rises, from 0.35 at a height of 6 or less to 0.6 at 50 or more. A
// height of 28 gives 0.35 + 22 / 44 * 0.25 = 0.475. A height that is not finite counts as 6.
float cZombieSpriteManager::WidthFactor(float cameraHeight) {
    const float y = std::isfinite(cameraHeight)
                        ? (cameraHeight < 6.0f ? 6.0f : (cameraHeight > 50.0f ? 50.0f : cameraHeight))
                        : 6.0f;
    return 0.35f + (y - 6.0f) / 44.0f * 0.25f;
}

// Builds one bit per mesh, set when the mesh must be hidden for this appearance. A mesh may carry
// several part rows, and a single row that calls for hiding is enough. Null parts give an empty
// mask.
uint32_t cZombieSpriteManager::HideMaskOf(const uint64_t* meshParts, int32_t meshCount, int32_t appearance) {
    uint32_t hidden = 0;
    const int32_t count = meshCount < MAX_HIDDEN_MESHES ? meshCount : MAX_HIDDEN_MESHES;
    for (int32_t m = 0; meshParts != nullptr && m < count; ++m) {
        const uint64_t bits = meshParts[m];
        // A mesh with the blackened row is hidden whatever the appearance.
        bool hide = (bits & (1ull << BLACKENED_ROW)) != 0;
        for (int32_t g = 0; !hide && g < NUM_ZOMBIE_APPEARANCE_GROUPS; ++g) {
            const tZombieAppearanceGroup& group = ZOMBIE_APPEARANCE_GROUPS[g];
            for (int32_t j = 0; !hide && j < group.mRowCount; ++j) {
                if ((bits & (1ull << (group.mFirstRow + j))) == 0) continue;
                // Among garments the row matching the appearance stays visible, so appearance 2
                // keeps row 2. In the other groups row 0 stays, so a sprite shows one choice from
                // each group.
                hide = g == ZOMBIE_APPEARANCE_GARMENTS ? j != appearance : j > 0;
            }
        }
        if (hide) hidden |= 1u << m;
    }
    return hidden;
}

// Works out the corners of both quads relative to the sprite's position, from the camera's axes,
// so that they face the view. The corner order of left bottom, left top, right top, right bottom
// is what WriteQuadVertices expects. A width factor of 0.5 puts the upright sides a quarter of the
// height either side of the middle.
tZombieQuadFrame cZombieSpriteManager::QuadFrameOf(const COORD3& forward, const COORD3& up, float widthFactor) {
    const COORD3 right = Cross(forward, up);
    tZombieQuadFrame frame;
    // Upright: from the feet to H up, H s / 2 either side along right.
    const COORD3 half = Scaled(right, ZOMBIE_HEIGHT * widthFactor * 0.5f);
    const COORD3 top = Scaled(up, ZOMBIE_HEIGHT);
    COORD3* upright = frame.mCorners[1];
    upright[0] = Scaled(half, -1.0f);
    upright[1] = Sum(top, Scaled(half, -1.0f));
    upright[2] = Sum(top, half);
    upright[3] = half;
    // Lying along the right vector, feet first; the cell is turned a quarter, its height along the body.
    const COORD3 along = Scaled(right, LYING_HALF_LENGTH);
    // Corners 0 to 1 run along the body here, where the upright quad has them run up. The texture
    // coordinates stay the same for both, and that is what turns the cell by a quarter.
    const COORD3 across = Scaled(up, LYING_HALF_LENGTH * widthFactor * 0.5f);
    COORD3* lying = frame.mCorners[0];
    lying[0] = Sum(Scaled(along, -1.0f), Scaled(across, -1.0f));
    lying[1] = Sum(along, Scaled(across, -1.0f));
    lying[2] = Sum(along, across);
    lying[3] = Sum(Scaled(along, -1.0f), across);
    return frame;
}

namespace {

// Both triangles of a quad, a b c and a c d, with the cell's corners: a (left, bottom), b (left, top),
// c (right, top), d (right, bottom).
inline void WriteQuadVertices(const COORD3 (&corners)[4], const COORD3& p, const float (&rect)[4],
                              tZombieSpriteVertex* out) {
    // The rectangle is left, top, right, bottom with the top at 0, so the bottom corners take the
    // larger vertical coordinate.
    const float l = rect[0], t = rect[1], r = rect[2], b = rect[3];
    const COORD3 a = Sum(p, corners[0]), bb = Sum(p, corners[1]), c = Sum(p, corners[2]), d = Sum(p, corners[3]);
    Put(out[0], a, l, b);
    Put(out[1], bb, l, t);
    Put(out[2], c, r, t);
    // Written again rather than copied: the vertices may be mapped memory that is slow to read.
    Put(out[3], a, l, b);
    Put(out[4], c, r, t);
    Put(out[5], d, r, b);
}

}  // namespace

// Builds a single sprite's quad directly, without templates or a cell lookup; the caller supplies
// the cell's rectangle. The vertex order matches that of WriteQuads.
void cZombieSpriteManager::BuildQuad(const tZombieSprite& sprite, const COORD3& forward, const COORD3& up,
                                     float widthFactor, const float (&rect)[4], tZombieSpriteVertex (&out)[6]) {
    const tZombieQuadFrame frame = QuadFrameOf(forward, up, widthFactor);
    WriteQuadVertices(frame.mCorners[sprite.mUpright != 0 ? 1 : 0], sprite.mPosition, rect, out);
}

namespace {

// Four floats in one register; a quad's 30 floats are seven of them and a half.
typedef float tFloat4 __attribute__((vector_size(16)));
constexpr int32_t QUAD_FLOATS = 6 * static_cast<int32_t>(sizeof(tZombieSpriteVertex) / sizeof(float));
static_assert(QUAD_FLOATS == 30, "a quad is six vertices of position and coordinate");

// A cell's quad at the origin for this frame, upright or lying: the sprite's position is added to it.
struct tQuadTemplate {
    tFloat4 mV[8];
};

// A memory copy is used because the target need not be aligned to 16 bytes: quads lie 120 bytes
// apart, so every second one starts 8 bytes off the alignment of the one before.
inline void Store4(float* out, tFloat4 v) { std::memcpy(out, &v, sizeof(v)); }

// The quad of a template at p: the position repeats every five floats, so five shifts of it cover
// the 30 floats, and the last two floats (the final coordinate) take the template alone.
inline void WriteFromTemplate(const tQuadTemplate& t, const COORD3& p, float* __restrict out) {
    // Zeros stand where a register covers texture coordinates, which must stay as the template has
    // them. Floats 12 to 15, for example, are the third vertex's z, its two coordinates and the
    // fourth vertex's x, hence z, 0, 0, x in p3.
    const tFloat4 p0 = {p.x, p.y, p.z, 0.0f};
    const tFloat4 p1 = {0.0f, p.x, p.y, p.z};
    const tFloat4 p2 = {0.0f, 0.0f, p.x, p.y};
    const tFloat4 p3 = {p.z, 0.0f, 0.0f, p.x};
    const tFloat4 p4 = {p.y, p.z, 0.0f, 0.0f};
    Store4(out + 0, t.mV[0] + p0);
    Store4(out + 4, t.mV[1] + p1);
    Store4(out + 8, t.mV[2] + p2);
    Store4(out + 12, t.mV[3] + p3);
    Store4(out + 16, t.mV[4] + p4);
    Store4(out + 20, t.mV[5] + p0);
    Store4(out + 24, t.mV[6] + p1);
    // Storing a whole register here would write two floats past the quad, into the next quad or
    // beyond the end of the buffer for the last one.
    std::memcpy(out + 28, &t.mV[7], 2 * sizeof(float));
}

}  // namespace

// Works out the cell for every combination ahead of time, so WriteQuads needs one table read per
// sprite. It must run after any change to the cell list, the cell count or a cell's mSpriteIndex,
// or the table would name outdated cells.
void cZombieSpriteManager::ResolveCells() {
    static_assert(MAX_NUM_VIEWPORTS < NO_RESOLVED_CELL, "a sheet index fits the table");
    for (int32_t set = 0; set < NUM_SETS; ++set)
        for (int32_t k = 0; k < NUM_APPEARANCES; ++k)
            for (int32_t j = 0; j < MAX_VARIATIONS; ++j) {
                // WriteQuads repeats this index formula, so the two have to change together.
                uint8_t& entry = mResolvedCells[(set * NUM_APPEARANCES + k) * MAX_VARIATIONS + j];
                entry = NO_RESOLVED_CELL;
                if (mCellList == nullptr || mNumCells <= 0) continue;
                const tZombieSpriteCell* cell = &mSets[set].mSlots[k].mCells[j];
                if (cell->mSpriteIndex == INVALID_HANDLE) {
                    // A combination without its own cell borrows one, chosen by the same product
                    // as in CellOf. Set 1, appearance 2 and variation 3 give 4 * 3 * 2 = 24, which
                    // on a sheet of 10 cells is cell 4.
                    const int32_t key = (j + 1) * (k + 1) * (set + 1);
                    cell = mCellList[key % mNumCells];
                }
                // Only a cell the sheet's list holds at its own index: its quad template is built from it.
                if (cell != nullptr && cell->mSpriteIndex >= 0 && cell->mSpriteIndex < mNumCells &&
                    mCellList[cell->mSpriteIndex] == cell)
                    entry = static_cast<uint8_t>(cell->mSpriteIndex);
            }
}

// Writes six vertices per sprite and returns the number of quads written, which can be less than
// count. The output needs room for 6 * count vertices.
int32_t cZombieSpriteManager::WriteQuads(const tZombieSprite* sprites, int32_t count, const tZombieQuadFrame& frame,
                                         tZombieSpriteVertex* out) const {
    if (sprites == nullptr || out == nullptr || count <= 0) return 0;
    // Each cell's two quads at the origin, once a frame; a sprite then only adds its position.
    tQuadTemplate templates[MAX_NUM_VIEWPORTS][2];
    for (int32_t c = 0; c < mNumCells && mCellList != nullptr; ++c) {
        // The templates of an empty position stay unset. That does no harm because the table names
        // only cells that are in the list.
        if (mCellList[c] == nullptr) continue;
        for (int32_t upright = 0; upright < 2; ++upright) {
            tZombieSpriteVertex quad[6];
            WriteQuadVertices(frame.mCorners[upright], COORD3(0.0f, 0.0f, 0.0f), mCellList[c]->mRect, quad);
            tQuadTemplate& t = templates[c][upright];
            // The copy below fills 120 of the template's 128 bytes, so the last register is
            // cleared first to leave its unused half defined.
            t.mV[7] = tFloat4{0.0f, 0.0f, 0.0f, 0.0f};
            std::memcpy(&t, quad, sizeof(quad));
        }
    }
    float* __restrict floats = reinterpret_cast<float*>(out);
    int32_t quads = 0;
    for (int32_t n = 0; n < count; ++n) {
        const tZombieSprite& sprite = sprites[n];
        // As unsigned numbers, negative values become very large, so one comparison for each
        // covers both ends of the range.
        const uint32_t set = static_cast<uint32_t>(sprite.mSet), appearance = static_cast<uint32_t>(sprite.mAppearance),
                       variation = static_cast<uint32_t>(sprite.mVariation);
        const uint8_t resolved = set < NUM_SETS && appearance < NUM_APPEARANCES && variation < MAX_VARIATIONS
                                     ? mResolvedCells[(set * NUM_APPEARANCES + appearance) * MAX_VARIATIONS + variation]
                                     : NO_RESOLVED_CELL;
        if (resolved != NO_RESOLVED_CELL) {
            WriteFromTemplate(templates[resolved][sprite.mUpright != 0 ? 1 : 0], sprite.mPosition,
                              floats + QUAD_FLOATS * quads);
        } else {
            // Out of the table or without a cell: the checked lookup, which reports a missing stand-in.
            const tZombieSpriteCell* cell = CellOf(sprite);
            // A skipped sprite does not advance quads, so the next one takes its place and the
            // vertices stay free of gaps for the single draw.
            if (cell == nullptr) continue;
            WriteQuadVertices(frame.mCorners[sprite.mUpright != 0 ? 1 : 0], sprite.mPosition, cell->mRect,
                              out + 6 * quads);
        }
        ++quads;
    }
    return quads;
}

// Gives null for indices out of range as well as for a variation that has no model.
const cModel* cZombieSpriteManager::GetCellModel(int32_t set, int32_t variation) const {
    return set >= 0 && set < NUM_SETS && variation >= 0 && variation < MAX_VARIATIONS ? mSets[set].mModels[variation]
                                                                                      : nullptr;
}

// Checks the ranges only. The returned cell may have no place on the sheet, so callers must still
// compare its mSpriteIndex with INVALID_HANDLE.
const tZombieSpriteCell* cZombieSpriteManager::GetCell(int32_t set, int32_t appearance, int32_t variation) const {
    if (set < 0 || set >= NUM_SETS || appearance < 0 || appearance >= NUM_APPEARANCES || variation < 0 ||
        variation >= MAX_VARIATIONS)
        return nullptr;
    return &mSets[set].mSlots[appearance].mCells[variation];
}

const tZombieSpriteCell* cZombieSpriteManager::CellOf(const tZombieSprite& sprite) const {
    const tZombieSpriteCell* own = GetCell(sprite.mSet, sprite.mAppearance, sprite.mVariation);
    if (own != nullptr && own->mSpriteIndex != INVALID_HANDLE) return own;
    if (mNumCells <= 0 || mCellList == nullptr) return nullptr;
    // Adding one to each number keeps a zero from wiping out the other two factors. The product is
    // 64 bits wide at each multiplication.
    const int64_t key = static_cast<int64_t>(sprite.mVariation + 1) * (sprite.mAppearance + 1) * (sprite.mSet + 1);
    // The remainder of a negative key is negative, so the count is added and the remainder taken
    // again. With 10 cells, -3 becomes 7.
    const int64_t index = ((key % mNumCells) + mNumCells) % mNumCells;
    const tZombieSpriteCell* stand = mCellList[index];
    if (stand == nullptr || stand->mSpriteIndex == INVALID_HANDLE) {
        dbAssert(false && "variation->mSpriteIndex != INVALID_HANDLE");
        return nullptr;
    }
    return stand;
}

// Queues one sprite for the next main view render. The appearance is settled here from the part
// mask, so the mask itself need not be stored.
void cZombieSpriteManager::AddSprite(const COORD3& position, int32_t set, int32_t variation, uint32_t maskLow,
                                     uint32_t maskHigh, bool upright) {
    if (gConfig.DisableZombieSprites != 0) return;
    const int32_t body_type = set;
    if (body_type >= ZOMBIE_BODYTYPE_SURVIVOR_MAX || body_type < 0) {
        dbAssert(body_type < ZOMBIE_BODYTYPE_SURVIVOR_MAX && "Invalid zombie type");
        return;
    }
    // Survivor sets pass the type check above without an assert but get no sprite.
    if (set >= FIRST_SURVIVOR_SET) return;
    // A full queue drops the newcomer and keeps the earlier sprites. mDropped keeps counting,
    // while mDroppedThisFrame is reported and cleared by Render.
    if (mNumSprites >= mCapacity) {
        ++mDropped;
        ++mDroppedThisFrame;
        return;
    }
    tZombieSprite& sprite = mSprites[mNumSprites++];
    sprite.mPosition = position;
    sprite.mSet = set;
    sprite.mVariation = variation;
    sprite.mAppearance = AppearanceOf(maskLow, maskHigh);
    sprite.mUpright = upright ? 1 : 0;
}

// Other views return before the queue is touched, so the sprites wait for the main view whatever
// order the views are rendered in.
void cZombieSpriteManager::Render(cRenderView& view) {
    if (gConfig.DisableZombieSprites != 0 || view.GetViewNumber() != MAIN_VIEW) return;
    if (mDroppedThisFrame > 0)
        dbLog("Zombie sprites: %d sprites beyond the room for %d were dropped\n", mDroppedThisFrame, mCapacity);
    mDroppedThisFrame = 0;
    if (!mInitialised || !RenderObjectExists()) {
        // The queue is emptied even when nothing can be drawn; otherwise it would fill up and drop
        // every later sprite.
        mNumSprites = 0;
        return;
    }
    cCameraRecord& camera = view.GetCamera();
    if (mNumSprites > 0) {
        // The sheet comes before the quads because they sample it, and because RenderSheet also
        // selects the vertex buffer that DrawQuads fills.
        RenderSheet(camera.mLook);
        mRerender = mKeepRendering;
        DrawQuads(view);
    }
    mNumSprites = 0;
}

// Draws each assigned cell that has a model: set the visible meshes, pose the model, aim the
// cell's viewport, draw. All cells share one camera and differ in model, meshes and pose.
void cZombieSpriteManager::RenderSheet(const COORD3& forward) {
    cSubmitRender& render = cSubmitRender::Instance();
    // Switching between buffers 0 and 1 means that DrawQuads does not overwrite the vertices it
    // wrote for the previous sheet.
    mCurrentBuffer ^= 1;
    // The sprite camera looks at the zombie's middle against the main view's direction taken flat.
    const float flat = std::sqrt(forward.x * forward.x + forward.z * forward.z);
    const COORD3 direction = flat > 0.0f && std::isfinite(flat) ? COORD3(forward.x / flat, 0.0f, forward.z / flat)
                                                                : COORD3(0.0f, 0.0f, 1.0f);
    const COORD3 target(0.0f, CAMERA_TARGET_HEIGHT, 0.0f);
    cCameraView camera;
    camera.mPosition = Sum(target, Scaled(direction, -CAMERA_DISTANCE));
    camera.mUp = COORD3(0.0f, 1.0f, 0.0f);
    camera.LookAt(target);
    const MATRIX44 viewMatrix = camera.GetViewMatrix();
    const MATRIX44 projection = MATRIX44::MakePerspective(
        CAMERA_FIELD_OF_VIEW, static_cast<float>(mCellWidth) / static_cast<float>(mCellHeight), CAMERA_NEAR,
        CAMERA_FAR);
    // The cells go into the viewport table this frame records (the back end keeps two).
    for (int32_t c = 0; c < mNumCells; ++c) {
        const float rect[4] = {static_cast<float>(c) / static_cast<float>(mNumCells), 0.0f,
                               static_cast<float>(c + 1) / static_cast<float>(mNumCells), 1.0f};
        render.SetViewportRect(mRenderTarget, c, rect);
    }
    const bool state = render.PushRenderState();
    // The draw tag is saved by hand and put back after the loop, separately from the pushed render
    // state.
    const uint32_t tag = render.GetDrawSubmitSettings().mDrawTag;
    render.SetDrawTag(SHEET_DRAW_TAG);
    const cLevel* level = cLevel::Instance();
    cProtoLightManager* lights = level != nullptr ? level->GetLightManager() : nullptr;
    // The flag remembers whether the push took place, so that the pop at the end stays paired with
    // it.
    const bool lit = lights != nullptr && cProtoLightManager::PushLightManager(lights->GetLocalSHSet());
    const int32_t sources = mPoseSources != nullptr ? mPoseSources->mCount : 0;
    for (tSet& set : mSets) {
        if (!set.mUsed) continue;
        for (int32_t k = 0; k < set.mAppearances; ++k) {
            for (int32_t j = 0; j < set.mVariations; ++j) {
                const tZombieSpriteCell& cell = set.mSlots[k].mCells[j];
                if (cell.mSpriteIndex == INVALID_HANDLE || set.mModels[j] == nullptr) continue;
                // The variation's own instance, its lists bound to the variation's textures.
                cModel& model = *set.mModels[j];
                for (int32_t m = 0; m < model.GetNumDrawMeshes() && m < MAX_HIDDEN_MESHES; ++m) {
                    // Both cases are set explicitly because the appearances of a variation share
                    // one model: a mesh hidden for one cell would otherwise stay hidden in the
                    // next.
                    if ((set.mSlots[k].mHideMask & (1u << m)) != 0)
                        model.HideMesh(m);
                    else
                        model.ShowMesh(m);
                }
                cAnimationPoseBuffer* pose = mPoses[cell.mSpriteIndex];
                // No shared poses: the cell keeps its rest pose.
                const tPrePosedIdlePose* source =
                    sources > 0 ? &mPoseSources->mIdles[cell.mSpriteIndex % sources] : nullptr;
                if (source != nullptr && source->mMatrices != nullptr) pose->CopyFrom(*source->mMatrices);
                const cAnimationPoseBuffer* drawPose = pose;
                // Skinning matrices are built in the cell's own pose only if its bones match the
                // model's nodes one to one. Otherwise the model poses itself and its own buffer is
                // drawn.
                if (pose->GetNumBones() > 0 && pose->GetNumBones() == model.GetNumNodes()) {
                    pose->BuildSkinningMatrices(model.GetNodeMatrices(), model.GetModel());
                } else {
                    model.UpdatePose(MATRIX44(), true);
                    drawPose = model.GetPoseBuffer();
                }
                render.SetCameraRecord(mRenderTarget, cell.mSpriteIndex, 0, projection, viewMatrix);
                // If the pass cannot be set, this cell is skipped; drawing it anyway would go to
                // whatever pass was current.
                if (!render.SetRenderPass(mRenderTarget, cell.mSpriteIndex, 0, 0, 0, 0, nullptr, nullptr)) continue;
                model.Draw(drawPose, 0, true, CELL_DRAW_FLAGS, 0, false, 0, CELL_PASS, 0);
            }
        }
    }
    if (lit) cProtoLightManager::PopLightManager();
    render.SetDrawTag(tag);
    if (state) render.PopRenderState();
    ++mSheetRenders;
}

// Fills the current vertex buffer from the queue and draws it in one call. The sheet must have
// been rendered first.
void cZombieSpriteManager::DrawQuads(cRenderView& view) {
    cSubmitRender& render = cSubmitRender::Instance();
    const int32_t buffer = mVertexBuffers[mCurrentBuffer];
    const uint32_t shader = render.FindShaderDefinition(SHADER_NAME);
    int32_t declaration = shader != 0 ? render.AcquireVertexDeclaration(shader, 0) : -1;
    // Vertices of another size would be read at the wrong stride, so a mismatch is treated like a
    // missing shader. The message appears only as long as no quads have been drawn.
    if (buffer < 0 || declaration == -1 || render.GetVertexDeclarationSize(declaration) != VERTEX_BYTES) {
        if (mQuadDraws == 0)
            dbLog("Zombie sprites: no \"%s\" shader of position and coordinate: no sprites\n", SHADER_NAME);
        if (declaration != -1) render.ReleaseVertexDeclaration(&declaration);
        return;
    }
    cCameraRecord& camera = view.GetCamera();
    const COORD3 forward = camera.mLook;
    const COORD3 up = camera.mUp;
    const float factor = WidthFactor(camera.mPosition.y);
    int32_t quads = 0;
    // The back end's buffer lock keeps the draw thread off the vertices while they are written.
    render.LockRender();
    // If the lock gives no memory, quads stays 0 and the draw is skipped. The buffer is unlocked
    // before the draw uses it.
    if (auto* vertices = static_cast<tZombieSpriteVertex*>(render.LockVertexBuffer(buffer, 0, 0, 2))) {
        quads = WriteQuads(mSprites, mNumSprites, QuadFrameOf(forward, up, factor), vertices);
        render.UnlockVertexBuffer(buffer);
    }
    render.UnlockRender();
    mLastQuads = quads;
    if (quads > 0) {
        cProtoShaderConstantManager* constants = cProtoShaderConstantManager::Instance();
        if (constants != nullptr) constants->PushSpriteZombies(camera.mPosition, forward);
        tDrawDescription& description = render.GetDrawDescription();
        const COORD4* previousMatrices = description.mWorldMatrices;
        const int32_t previousCount = description.mWorldMatrixCount;
        // The vertices already contain the sprites' positions, so a single identity matrix of four
        // rows replaces the world matrices. If the rows cannot be allocated, the current matrices
        // stay in place.
        if (COORD4* rows = render.AllocateCOORD4s(4)) {
            const MATRIX44 identity;
            std::memcpy(rows, identity.m, sizeof(identity.m));
            description.mWorldMatrices = rows;
            description.mWorldMatrixCount = 1;
        }
        render.SetVertexDeclaration(declaration);
        render.SetStreamSource(0, buffer);
        render.SetTexture(0, mSheetTexture);
        render.DrawPrimitives(PRIM_TRIANGLE_LIST, 0, 6 * quads, SPRITE_DRAW_STATE_A, SPRITE_DRAW_STATE_B,
                              static_cast<int32_t>(shader), 0, 0);
        // The shared draw description gets its earlier matrices back, so later draws do not pick
        // up the identity.
        description.mWorldMatrices = previousMatrices;
        description.mWorldMatrixCount = previousCount;
        if (constants != nullptr) constants->ReleaseSet(constants->Pop(SCSID_SPRITE_ZOMBIES));
        // Logged for the first draw and after that only when the number of quads changes.
        if (mQuadDraws == 0 || quads != mLoggedQuads)
            dbLog("Zombie sprites: %d sprites drawn as one triangle list of %d vertices from a sheet of %d cells\n",
                  quads, 6 * quads, mNumCells);
        mLoggedQuads = quads;
        ++mQuadDraws;
        gRunReach.mSpritesDrawn += quads;
    }
    render.ReleaseVertexDeclaration(&declaration);
}

// Undoes Init and AddSetSprites and can run more than once, since each handle and pointer is reset
// after its release. Graphics resources are given back only while a render object exists, but
// their handles are cleared either way.
void cZombieSpriteManager::Release() {
    const bool render = RenderObjectExists();
    for (int32_t& buffer : mVertexBuffers)
        if (buffer >= 0 && render) cSubmitRender::Instance().ReleaseVertexBuffer(&buffer);
    mVertexBuffers[0] = mVertexBuffers[1] = -1;
    delete[] mCellList;
    mCellList = nullptr;
    for (tSet& set : mSets) {
        for (cModel*& model : set.mModels) {
            delete model;
            model = nullptr;
        }
        // The cells live inside mSets and outlast the sheet, so their indices are cleared; a stale
        // one would make CellOf return a cell that is no longer on it.
        for (tSlot& slot : set.mSlots)
            for (tZombieSpriteCell& cell : slot.mCells) cell.mSpriteIndex = INVALID_HANDLE;
        set.mUsed = false;
    }
    // This loop needs the old cell count, so the counts may be zeroed only after it.
    for (int32_t c = 0; mPoses != nullptr && c < mNumCells; ++c) delete mPoses[c];
    delete[] mPoses;
    mPoses = nullptr;
    if (mSheetTexture >= 0 && render) {
        // Init attached the texture to this target, so the target's entry is replaced before the
        // texture is released.
        cSubmitRender::Instance().SetRenderTargetInfo(mRenderTarget, 0, -2);
        cSubmitRender::Instance().ReleaseRenderTargetTexture(&mSheetTexture);
    }
    mSheetTexture = -1;
    mNumCells = mUsedCells = mNumSprites = 0;
    mInitialised = false;
    // With the list gone, this marks every table entry as having no cell.
    ResolveCells();
}
