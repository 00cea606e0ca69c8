// The level's game objects and its queries.
#include "source/common/assets/levelobjects.h"

#include <cmath>
#include <cstdio>
#include <cstring>

#include "library/renderlib/common/commandbuffer.h"
#include "library/renderlib/common/debugrender.h"
#include "library/renderlib/common/drawstate.h"
#include "library/renderlib/common/gfx.h"
#include "library/renderlib/common/renderobject.h"
#include "library/systemlib/common/debug.h"
#include "library/systemlib/common/filesystem.h"
#include "library/systemlib/common/memory.h"
#include "source/common/assets/assetproperty.h"
#include "source/common/audio/audiomanager.h"

namespace {

// Starting value for the nearest-probe search. It is compared with squared distances, so a probe
// is taken only when it lies less than 1e10 units from the box centre.
constexpr float NO_PROBE_DISTANCE = 1e20f;
// Level ids for which PassesCullTest applies its distance test; in other levels only the hidden
// flag culls an instance.
constexpr int32_t EXTERIOR_CULL_LEVELS[] = {29, 39};
// Used in two ways: passed to the octree query as its filter and tested again on each entry in
// SelectLightsAndProbe, which can also be handed results gathered elsewhere. InsertLevelLight must
// store it, or the light would be skipped there.
constexpr uint8_t QUERY_FLAG_RENDER = 4;
constexpr int32_t KIND_LIGHT = 3;
constexpr int32_t KIND_PROBE = 4;

// Builds the word from single bytes, lowest first, so it needs no alignment and does not depend on
// the machine's byte order: bytes 01 02 00 00 give 513.
uint32_t ReadWord(const uint8_t* bytes) {
    return static_cast<uint32_t>(bytes[0]) | (static_cast<uint32_t>(bytes[1]) << 8) |
           (static_cast<uint32_t>(bytes[2]) << 16) | (static_cast<uint32_t>(bytes[3]) << 24);
}

// Boxes that merely share a face, edge or corner count as overlapping, because the comparisons
// include equality.
bool BoxesOverlap(const COORD3& aMin, const COORD3& aMax, const COORD3& bMin, const COORD3& bMax) {
    return aMin.x <= bMax.x && aMax.x >= bMin.x && aMin.y <= bMax.y && aMax.y >= bMin.y && aMin.z <= bMax.z &&
           aMax.z >= bMin.z;
}

}  // namespace

// ---- Level game objects ----

void cLevelGameObject::SetIdentity(const char* name) {
    mName.Set(name != nullptr ? name : "");
    // Hashes the text as stored and not the argument, so hash and name agree whatever Set made of
    // the argument; a null name gets the hash of the empty string.
    mNameHash = HashName(mName.GetText());
}

// An index outside the link slots is ignored without a message. The slot holds a plain pointer,
// and passing null clears it.
void SetLinkedObject(cLevelGameObject& levelObject, int32_t index, cLevelGameObject* object) {
    if (index < 0 || index >= cLevelGameObject::NUM_LINKED_OBJECTS) return;
    levelObject.mLinkedObjects[index] = object;
}

// Works in three steps on one property registration: register the object's properties, set the one
// with the given name, clear the registration. SetAssetPropertyByName is given no object, so it
// depends on the registration just before it. True means that the arguments were not null, not
// that the name matched a property.
bool SetWorldObjectProperty(cAssetFactoryObject* object, const char* name, const char* value) {
    if (object == nullptr || name == nullptr || value == nullptr) return false;
    RegisterObjectProperties(object);
    SetAssetPropertyByName(name, static_cast<int32_t>(std::strlen(name)), value,
                           static_cast<int32_t>(std::strlen(value)));
    ClearAssetProperties();
    // The new value may be an audio setting, so the object gets to bring its settings back into
    // range before a caller uses them.
    object->ClampAudioSettings();
    return true;
}

bool cLevelEnvironmentAcoustics::ApplyAcoustics(const char* name, const char* text) {
    if (mDefinition == nullptr) return false;
    cAudioManager& audio = cAudioManager::Instance();
    // The lock covers both the edit and the reapplying, so code that takes the same lock does not
    // see a half-changed definition. There is no return between Lock and Unlock; an early exit
    // added here must unlock first.
    cMutex& lock = audio.GetAcousticsLock();
    lock.Lock();
    const bool set = SetWorldObjectProperty(mDefinition, name, text);
    if (set) {
        // Finalise has to follow the property change and precede ApplyCurrentAcoustics, so that
        // what is applied comes from the finished definition. This object is made current first,
        // since the apply call works on whichever acoustics are current.
        mDefinition->Finalise();
        if (audio.GetCurrentAcoustics() != this) audio.SetCurrentAcoustics(this);
        audio.ApplyCurrentAcoustics();
    }
    lock.Unlock();
    return set;
}

eMarkerDraw ChooseMarkerDraw(const COORD3& viewPosition, const COORD3& markerPosition, bool inView) {
    const float distance = (markerPosition - viewPosition).Length();
    // A marker exactly at MARKER_DRAW_DISTANCE is still drawn, while one exactly at
    // MARKER_NAME_DISTANCE gets the sphere without its name.
    if (distance > MARKER_DRAW_DISTANCE || !inView) return eMarkerDraw::NOTHING;
    return distance < MARKER_NAME_DISTANCE ? eMarkerDraw::SPHERE_AND_NAME : eMarkerDraw::SPHERE;
}

void BuildMarkerSphere(tMarkerSphere& sphere, const char* name, float radius) {
    // A non-zero vertex count marks the sphere as built, so the buffer is made once and the name
    // and radius of that first call stay in force; later calls with another radius change nothing.
    if (sphere.mVertexCount != 0) return;
    sphere.mVertexCount = cSubmitRender::DEBUG_SPHERE_VERTICES;
    sphere.mBuffer = cSubmitRender::Instance().CreateDebugSphereBuffer(name, radius);
}

tMarkerSphere& cLevelGrapplingPoint::Sphere() {
    // A function-local static: it is constructed on the first call, and every caller gets a
    // reference to the same sphere, so one buffer serves all grappling points.
    static tMarkerSphere sphere;
    return sphere;
}

// ---- Lights and probes ----

int32_t SelectLightsAndProbe(const tOctreeEntry* results, int32_t count, const cLightProbeSource& source,
                             const COORD3& boxMin, const COORD3& boxMax, uint32_t lightMask, const uint32_t* excluded,
                             bool wantProbes, int32_t* lights, int32_t capacity, int32_t* probe) {
    constexpr int32_t MAX_KEPT = 8;
    // The gaps array has room for MAX_KEPT lights, so a larger request is cut to 8. With a
    // capacity of zero or less no light is kept, but the probe search still runs.
    if (capacity > MAX_KEPT) capacity = MAX_KEPT;
    float gaps[MAX_KEPT] = {};
    int32_t kept = 0;
    if (probe != nullptr) *probe = -1;
    const COORD3 centre = (boxMin + boxMax) * 0.5f;
    const COORD3 half = (boxMax - boxMin) * 0.5f;
    // The box is treated as a sphere whose radius is its largest half side: a box of 4 by 2 by 2
    // gives 2.
    const float halfExtent = MaxOf(half.x, MaxOf(half.y, half.z));
    float bestProbe = NO_PROBE_DISTANCE;
    for (int32_t i = 0; i < count; ++i) {
        const tOctreeEntry& entry = results[i];
        if ((entry.mFlags & QUERY_FLAG_RENDER) == 0) continue;
        if (entry.mKind == KIND_LIGHT && capacity > 0 && lights != nullptr) {
            const tLevelLight* light = source.GetLight(entry.mKey);
            // A light must carry all the bits of the mask, not just one of them; a mask of 0 lets
            // every light through.
            if (light == nullptr || (light->mFlags & lightMask) != lightMask) continue;
            if (!BoxesOverlap(light->mBoxMin, light->mBoxMax, boxMin, boxMax)) continue;
            // The gap is the space left between the light's sphere and the box's sphere, negative
            // when they overlap. With radius 3 and half extent 2, a light 4.5 from the centre has
            // gap -0.5 and stays; at 5 the gap is 0 and it goes. The more negative the gap, the
            // earlier the light is placed.
            const float gap = (light->mPosition - centre).Length() - light->mRadius - halfExtent;
            if (!(gap < 0.0f)) continue;
            if ((light->mFlags & tLevelLight::FLAG_EXCLUDABLE) != 0 && excluded != nullptr) {
                bool skip = false;
                // The exclusion list holds at most two light keys, and a zero ends it early. It is
                // consulted only for lights flagged as excludable.
                for (int32_t k = 0; k < 2 && excluded[k] != 0; ++k) skip = skip || excluded[k] == light->mKey;
                if (skip) continue;
            }
            if (light->mDisabled) continue;
            // Sorted by gap, the first of equals ahead; what falls off the end is dropped.
            int32_t at = kept;
            while (at > 0 && gap < gaps[at - 1]) --at;
            // The list is full and this light ranks behind everything in it.
            if (at >= capacity) continue;
            // Moves the weaker lights back one place, starting at the end so that nothing is
            // overwritten before it is copied. With capacity 2, gaps -5 and -1 and a new gap of
            // -3, the insert position is 1: nothing moves, -3 replaces -1, and the count stays 2.
            for (int32_t k = (kept < capacity ? kept : capacity - 1); k > at; --k) {
                gaps[k] = gaps[k - 1];
                lights[k] = lights[k - 1];
            }
            gaps[at] = gap;
            lights[at] = static_cast<int32_t>(entry.mKey);
            if (kept < capacity) ++kept;
        } else if (entry.mKind == KIND_PROBE && wantProbes && probe != nullptr) {
            const tLevelProbe* found = source.GetProbe(entry.mKey);
            if (found == nullptr) continue;
            const float distance = (found->mPosition - centre).LengthSquared();
            // Squared distances order the probes just as real ones would, without the square root.
            // The strict comparison keeps the first of two equally near probes.
            if (distance < bestProbe) {
                bestProbe = distance;
                *probe = static_cast<int32_t>(entry.mKey);
            }
        }
    }
    return kept;
}

tBoxQueryResult QueryLightsAndProbes(const tOctreeEntry* results, int32_t count, const cLightProbeSource& source,
                                     const COORD3& boxMin, const COORD3& boxMax, uint32_t lightMask,
                                     const uint32_t* excluded, bool wantProbes) {
    tBoxQueryResult result;
    // With a capacity of 1 the selection reduces to the light with the smallest gap. mLight is
    // written only if a light was kept, so check mCount before relying on it.
    result.mCount = SelectLightsAndProbe(results, count, source, boxMin, boxMax, lightMask, excluded, wantProbes,
                                         &result.mLight, 1, &result.mProbe);
    return result;
}

// ---- Static props ----

bool SphereTouchesBox(const COORD3& centre, float radius, const COORD3& boxMin, const COORD3& boxMax) {
    // Sums the squared distance from the centre to the nearest point of the box; an axis on which
    // the centre lies within the box adds nothing. For a box from -1 to 1 and a centre at (5, 0,
    // 0) the sum is 16, so a radius of 4 just touches and counts.
    float distance = 0.0f;
    const float c[3] = {centre.x, centre.y, centre.z};
    const float low[3] = {boxMin.x, boxMin.y, boxMin.z};
    const float high[3] = {boxMax.x, boxMax.y, boxMax.z};
    for (int32_t axis = 0; axis < 3; ++axis) {
        if (c[axis] < low[axis]) distance += (c[axis] - low[axis]) * (c[axis] - low[axis]);
        if (c[axis] > high[axis]) distance += (c[axis] - high[axis]) * (c[axis] - high[axis]);
    }
    return distance <= radius * radius;
}

bool cBrokenPieces::Break(int32_t piece) {
    // The range check must come before the shift, since shifting by a negative amount or by the
    // width of the word is undefined.
    if (piece < 0 || piece >= MAX_PIECES) return false;
    const uint32_t bit = 1u << piece;
    // Only the first break of a piece reports true, which is what keeps BreakPiece from spawning
    // its debris twice.
    if ((mMask & bit) != 0) return false;
    mMask |= bit;
    return true;
}

bool cBrokenPieces::IsBroken(int32_t piece) const {
    return piece >= 0 && piece < MAX_PIECES && (mMask & (1u << piece)) != 0;
}

bool cBreakableStaticProp::BreakPiece(int32_t piece, bool withDebris) {
    if (!mBroken.Break(piece)) return false;
    // The piece is already marked in the mask here. An index beyond the piece array still counts
    // as broken, but there is nothing to hide and no box to spawn debris from.
    if (piece >= mPieceCount || mPieces == nullptr) return true;
    tPropPiece& broken = mPieces[piece];
    broken.mRenderFlags |= tPropPiece::RENDER_HIDDEN;
    if (!withDebris) return true;
    // The bounds start inverted, low far above and high far below, so the first corner replaces
    // both.
    COORD3 low(3.3e33f, 3.3e33f, 3.3e33f);
    COORD3 high(-3.3e33f, -3.3e33f, -3.3e33f);
    // The three low bits of the corner number pick minimum or maximum for x, y and z: corner 5,
    // binary 101, is maximum x, minimum y, maximum z. All eight are needed because rotation can
    // make any of them the outermost one in the world.
    for (int32_t corner = 0; corner < 8; ++corner) {
        const COORD3 local((corner & 1) ? broken.mBoxMax.x : broken.mBoxMin.x,
                           (corner & 2) ? broken.mBoxMax.y : broken.mBoxMin.y,
                           (corner & 4) ? broken.mBoxMax.z : broken.mBoxMin.z);
        const COORD3 world = mWorld.mRotation.RotateVector(local) + mWorld.mTranslation;
        low = COORD3(MinF(low.x, world.x), MinF(low.y, world.y), MinF(low.z, world.z));
        high = COORD3(MaxOf(high.x, world.x), MaxOf(high.y, world.y), MaxOf(high.z, world.z));
    }
    // The longer horizontal edge of the piece's box, turned into the world, gives the heading.
    const COORD3 size = broken.mBoxMax - broken.mBoxMin;
    const COORD3 edge =
        mWorld.mRotation.RotateVector(size.x >= size.z ? COORD3(1.0f, 0.0f, 0.0f) : COORD3(0.0f, 0.0f, 1.0f));
    // The debris appears at the centre of the world-space box. The angle is measured from the z
    // axis towards x: in an unrotated prop a piece longer in x, or square, gives a quarter turn,
    // and one longer in z gives 0.
    SpawnDebris((low + high) * 0.5f, std::atan2(edge.x, edge.z));
    return true;
}

bool cBreakableStaticProp::BreakPieces() {
    bool result = false;
    for (int32_t i = 0; i < mPieceCount && mPieces != nullptr; ++i) {
        if ((mPieces[i].mFlags & tPropPiece::FLAG_BREAKABLE) == 0) continue;
        // Leaves 87 characters for the piece's name after the prefix and the terminator; a longer
        // name is cut and would then not match its mesh.
        char meshName[96];
        MakePieceCollisionMeshName(mPieces[i].mName, meshName, sizeof(meshName));
        const int32_t mesh = FindMeshByName(mCollisionMeshes, mCollisionMeshCount, meshName);
        // The collision goes together with the visible piece; a piece without a collision mesh of
        // its own is still broken.
        if (mesh >= 0) DetachCollisionMesh(mesh);
        result = BreakPiece(i, true);
    }
    return result;
}

namespace {

// The level's one result buffer; a query that finds more keeps what fits.
tOctreeEntry gLevelQueryResults[LEVEL_QUERY_RESULTS];
constexpr uint8_t QUERY_FLAG_GAMEPLAY = 1;
constexpr int32_t KIND_ZONE_PROP = 0;
constexpr int32_t KIND_INSTANCE_GROUP = 5;

// Packs the corners in the order the octree's boxes use: the three minima first, then the three
// maxima.
void BoxOf(const COORD3& low, const COORD3& high, float (&box)[6]) {
    box[0] = low.x;
    box[1] = low.y;
    box[2] = low.z;
    box[3] = high.x;
    box[4] = high.y;
    box[5] = high.z;
}

}  // namespace

bool BreakPropPiecesInSphere(const cOctree& octree, const COORD3& centre, float radius, cStaticPropSource& props) {
    float box[6];
    const COORD3 reach(radius, radius, radius);
    BoxOf(centre - reach, centre + reach, box);
    const int32_t count = octree.QueryBox(box, gLevelQueryResults, LEVEL_QUERY_RESULTS, QUERY_FLAG_GAMEPLAY);
    bool result = false;
    // The loop reads the shared result buffer while props break, so nothing reached from
    // BreakPieces may run a query that refills that buffer.
    for (int32_t i = 0; i < count; ++i) {
        const tOctreeEntry& entry = gLevelQueryResults[i];
        if (entry.mKind == KIND_INSTANCE_GROUP) {
            dbAssert(0 && "If this happens, we need to support this type too!");
            continue;
        }
        if (entry.mKind != KIND_ZONE_PROP) continue;
        cBreakableStaticProp* prop = props.GetProp(entry.mKey);
        // The octree was asked for the cube around the sphere, so props near the cube's corners
        // are sorted out here. The test uses the box of the whole prop: once it is touched,
        // BreakPieces goes through all its breakable pieces, including those outside the sphere.
        if (prop == nullptr || !SphereTouchesBox(centre, radius, prop->mBoxMin, prop->mBoxMax)) continue;
        result = prop->BreakPieces();
    }
    return result;
}

tBoxQueryResult QueryLevelBox(const cOctree& octree, const cLightProbeSource& source, const COORD3& boxMin,
                              const COORD3& boxMax, uint32_t lightMask, const uint32_t* excluded, bool wantProbes) {
    float box[6];
    BoxOf(boxMin, boxMax, box);
    const int32_t count = octree.QueryBox(box, gLevelQueryResults, LEVEL_QUERY_RESULTS, QUERY_FLAG_RENDER);
    return QueryLightsAndProbes(gLevelQueryResults, count, source, boxMin, boxMax, lightMask, excluded, wantProbes);
}

int32_t SelectLevelLights(const cOctree& octree, const cLightProbeSource& source, const COORD3& boxMin,
                          const COORD3& boxMax, int32_t* lights, int32_t capacity, int32_t* probe) {
    float box[6];
    BoxOf(boxMin, boxMax, box);
    const int32_t count = octree.QueryBox(box, gLevelQueryResults, LEVEL_QUERY_RESULTS, QUERY_FLAG_RENDER);
    // Mask 0 and a null exclusion list switch both filters off, so lights are chosen by overlap
    // and gap alone. A null probe pointer skips the probe search.
    return SelectLightsAndProbe(gLevelQueryResults, count, source, boxMin, boxMax, 0, nullptr, true, lights, capacity,
                                probe);
}

void InsertLevelLight(cOctree& octree, tLevelLight& light) {
    float box[6];
    BoxOf(light.mBoxMin, light.mBoxMax, box);
    // The returned node is the light's only handle for removal. A light whose box changes has to
    // be removed and inserted again, and one already in the tree must not be inserted a second
    // time, because the first node would be overwritten.
    light.mNode = octree.AddObject(box, KIND_LIGHT, light.mKey, QUERY_FLAG_RENDER);
}

void RemoveLevelLight(cOctree& octree, tLevelLight& light) {
    // Makes removal harmless for a light that is not in the tree, including a second removal in a
    // row, since the node is reset below.
    if (light.mNode == OCTREE_NO_NODE) return;
    octree.RemoveObject(light.mNode, KIND_LIGHT, light.mKey);
    light.mNode = OCTREE_NO_NODE;
}

void TouchBox(const cOctree& octree, const COORD3& boxMin, const COORD3& boxMax, cZoneInstanceUpdater& zones) {
    float box[6];
    BoxOf(boxMin, boxMax, box);
    const int32_t count = octree.QueryBox(box, gLevelQueryResults, LEVEL_QUERY_RESULTS, QUERY_FLAG_GAMEPLAY);
    // UpdateInstance and UpdateGroup are called while the shared result buffer is being read, so
    // they must not start another level query.
    for (int32_t i = 0; i < count; ++i) {
        const tOctreeEntry& entry = gLevelQueryResults[i];
        if (entry.mKind == KIND_ZONE_PROP)
            zones.UpdateInstance(entry.mKey, boxMin, boxMax);
        else if (entry.mKind == KIND_INSTANCE_GROUP)
            zones.UpdateGroup(entry.mKey, boxMin, boxMax);
    }
}

int32_t BuildRenderPassEntries(const tOctreeEntry* results, int32_t count, int32_t pass, int32_t limit,
                               const cRenderPassSource& source, tOctreeEntry* out) {
    constexpr int32_t KIND_STATIC_MODEL = 2;
    struct tKept {
        tOctreeEntry mEntry;
        float mValue;
    };
    // Static storage keeps these two large arrays off the stack, but all calls share them, so two
    // calls must not run at the same time.
    static tKept kept[LEVEL_QUERY_RESULTS];
    static tKept merged[LEVEL_QUERY_RESULTS];
    int32_t keptCount = 0;
    for (int32_t i = 0; i < count && keptCount < LEVEL_QUERY_RESULTS; ++i) {
        const tOctreeEntry& entry = results[i];
        if (entry.mKind != KIND_STATIC_MODEL) continue;
        // Pass 1 takes models without a view test. Passes 2 to 5 want models that are inside the
        // view and also cast a shadow; the remaining passes ask only for the view test.
        if (pass != 1 && !source.IsInsideView(entry)) continue;
        if (pass >= 2 && pass <= 5 && !source.CastsShadow(entry)) continue;
        kept[keptCount++] = {entry, source.GetSortValue(entry, pass)};
    }
    // A bottom-up merge sort: stable, so equal values keep the order of the query.
    for (int32_t width = 1; width < keptCount; width *= 2) {
        // Merges neighbouring runs of the current width, clamping both ends to the count. With 5
        // entries and width 2, the last step starts at 4 with middle and high both 5, so the lone
        // entry is simply copied.
        for (int32_t low = 0; low < keptCount; low += 2 * width) {
            const int32_t middle = low + width < keptCount ? low + width : keptCount;
            const int32_t high = low + 2 * width < keptCount ? low + 2 * width : keptCount;
            int32_t a = low;
            int32_t b = middle;
            for (int32_t k = low; k < high; ++k)
                merged[k] = (a < middle && (b >= high || kept[a].mValue <= kept[b].mValue)) ? kept[a++] : kept[b++];
        }
        for (int32_t k = 0; k < keptCount; ++k) kept[k] = merged[k];
    }
    if (limit > RENDER_PASS_ENTRIES) limit = RENDER_PASS_ENTRIES;
    // The cut comes after the sort, so a limit keeps the entries with the lowest sort values. A
    // negative limit yields none. The output array needs room for the smaller of the limit and
    // RENDER_PASS_ENTRIES.
    const int32_t result = keptCount < limit ? keptCount : (limit > 0 ? limit : 0);
    for (int32_t i = 0; i < result; ++i) out[i] = kept[i].mEntry;
    return result;
}

void MakePieceCollisionMeshName(const char* pieceName, char* out, int32_t capacity) {
    if (out == nullptr || capacity <= 0) return;
    std::snprintf(out, static_cast<size_t>(capacity), "meshCOL_%s", pieceName != nullptr ? pieceName : "");
}

int32_t FindMeshByName(const char* const* names, int32_t count, const char* name) {
    if (names == nullptr || name == nullptr) return -1;
    for (int32_t i = 0; i < count; ++i)
        if (names[i] != nullptr && std::strcmp(names[i], name) == 0) return i;
    return -1;
}

bool IsExteriorCullLevel(int32_t levelId) {
    for (int32_t level : EXTERIOR_CULL_LEVELS)
        if (level == levelId) return true;
    return false;
}

bool PassesCullTest(tCullInstance& instance, int32_t levelId, const COORD3& focus, uint32_t now) {
    if ((instance.mFlags & tCullInstance::FLAG_HIDDEN) != 0) return false;
    if (!IsExteriorCullLevel(levelId)) return true;
    // Measures to the near side of the instance's sphere: with draw distance 50 and radius 10, a
    // centre 58 away gives 48 and passes, while 61 gives 51 and is culled.
    if (instance.mDrawDistance >= (instance.mCentre - focus).Length() - instance.mRadius) return true;
    // Records when distance last culled the instance, unless its flag asks to keep the old tick.
    // Hidden instances returned earlier and leave the tick alone.
    if ((instance.mFlags & tCullInstance::FLAG_KEEP_CULL_TICK) == 0) instance.mLastCulledTick = now;
    return false;
}

// ---- Octree debug draw ----

namespace {

void DrawOctreeNode(const cOctNode& node, int32_t highlight, int32_t& visit, cDebugBoxDrawer& drawer) {
    // Deeper nodes are drawn slightly smaller, so a child's faces do not coincide with those of
    // its parent.
    const float shrink = static_cast<float>(node.GetDepth()) * OCTREE_DEBUG_SHRINK;
    const float box[6] = {node.mBounds[0] + shrink, node.mBounds[1] + shrink, node.mBounds[2] + shrink,
                          node.mBounds[3] - shrink, node.mBounds[4] - shrink, node.mBounds[5] - shrink};
    // Nodes are numbered parent first across the whole recursion, and each tenth one is
    // highlighted: highlight 2 marks nodes 2, 12 and 22. A negative grey tells the drawer to use
    // its default, which cDebugRenderBoxDrawer turns into full white.
    drawer.DrawBox(box, visit % 10 == highlight ? OCTREE_DEBUG_GREY : -1.0f);
    ++visit;
    for (const cOctNode* child : node.mChildren)
        if (child != nullptr) DrawOctreeNode(*child, highlight, visit, drawer);
}

}  // namespace

void cDebugRenderBoxDrawer::DrawBox(const float (&box)[6], float grey) {
    cDebugRender* debug = GetDebugRender();
    if (!debug) return;
    const float level = grey < 0.0f ? 1.0f : grey;
    const float colour[4] = {level, level, level, 1.0f};
    debug->SetLinesEnabled(true);
    debug->DrawBox(COORD3(box[0], box[1], box[2]), COORD3(box[3], box[4], box[5]), colour, 0.0f, 0);
}

void DrawOctreeDebug(const cOctree& octree, int32_t& counter, cDebugBoxDrawer& drawer) {
    counter = (counter + 1) % OCTREE_DEBUG_CYCLE;
    const cOctNode* root = octree.GetRoot();
    if (root == nullptr) return;
    int32_t visit = 0;
    // Dividing by 5 holds each highlight for five calls before it moves on: counters 10 to 14 all
    // give 2. The caller must keep the counter between calls.
    DrawOctreeNode(*root, counter / 5, visit, drawer);
}

// ---- Shared models ----

int32_t CountSceneMeshes(const uint8_t* header, uint32_t headerSize, const uint8_t* description,
                         uint32_t descriptionSize) {
    if (header == nullptr || headerSize < SCENE_HEADER_MIN_SIZE) {
        dbLog("SceneHeader of %u bytes holds no item count\n", headerSize);
        return -1;
    }
    const uint32_t items = ReadWord(header + 12);
    // Computed in 64 bits because the item count comes from the file, and a 32-bit product could
    // wrap round to a small size that passes the check below.
    const uint64_t needed = static_cast<uint64_t>(items) * SCENE_ITEM_SIZE;
    // A scene with no items needs no description and counts as 0 meshes, which is a different
    // answer from the -1 for data that does not fit together.
    if (items > 0 && (description == nullptr || needed > descriptionSize)) {
        dbLog("SceneDescription of %u bytes cannot hold %u scene items\n",
              description != nullptr ? descriptionSize : 0u, items);
        return -1;
    }
    int32_t meshes = 0;
    for (uint32_t i = 0; i < items; ++i)
        if (ReadWord(description + static_cast<size_t>(i) * SCENE_ITEM_SIZE + SCENE_ITEM_NAME_SIZE) == SCENE_ITEM_MESH)
            ++meshes;
    return meshes;
}

namespace {

// The scene items' mesh count of an opened model archive, -1 when they do not add up.
int32_t CountArchiveMeshes(cBigFile& archive) {
    int32_t headerIndex = 0;
    int32_t descriptionIndex = 0;
    if (!archive.FindFile("SceneHeader", &headerIndex)) return -1;
    uint32_t headerSize = 0;
    uint32_t descriptionSize = 0;
    // Whether the archive hands out a copy or its own memory decides who frees it: copies are
    // released below once the meshes are counted, and the rest stays with the archive.
    const bool headerCopied = archive.IsFileDataCopied(headerIndex);
    void* header = archive.GetFileData(headerIndex, &headerSize);
    void* description = nullptr;
    bool descriptionCopied = false;
    if (archive.FindFile("SceneDescription", &descriptionIndex)) {
        descriptionCopied = archive.IsFileDataCopied(descriptionIndex);
        description = archive.GetFileData(descriptionIndex, &descriptionSize);
    }
    const int32_t meshes = CountSceneMeshes(static_cast<const uint8_t*>(header), header != nullptr ? headerSize : 0,
                                            static_cast<const uint8_t*>(description), descriptionSize);
    if (headerCopied) operator delete[](header);
    if (descriptionCopied) operator delete[](description);
    return meshes;
}

bool OpenModelArchive(const char* path, cBigFile* parent, int32_t heap, cBigFile& archive) {
    if (path == nullptr) return false;
    if (parent == nullptr) return archive.Load(path, MAP_RENDER, heap, MEM_TEMP);
    uint32_t size = 0;
    // Inside a parent archive the model is looked up by its bare file name, so the directories in
    // the path play no part.
    void* data = parent->LoadFileByName(cFileSystem::GetFilenameWithoutPath(path), &size, MAP_RENDER, heap, MEM_TEMP, 4,
                                        nullptr, false);
    return data != nullptr && archive.SetBuffer(path, data, size, true, false);
}

}  // namespace

bool LoadSharedModel(const char* path, cBigFile* parent, int32_t heap, tSharedModel& out) {
    out.mMeshCount = 0;
    out.mMissingProp = false;
    cBigFile archive;
    int32_t meshes = -1;
    if (OpenModelArchive(path, parent, heap, archive)) meshes = CountArchiveMeshes(archive);
    if (meshes < 0) {
        dbLog("Couldn't load model big file (%s), so using MissingProp object.\n", path != nullptr ? path : "");
        out.mMissingProp = true;
        // The first archive may have opened and failed only at the count, so it is released before
        // the same object loads another file.
        archive.Release();
        meshes = archive.Load(MISSING_PROP_MODEL, MAP_RENDER, heap, MEM_TEMP) ? CountArchiveMeshes(archive) : -1;
        if (meshes < 0) meshes = 0;
    }
    if (meshes > 0) {
        // The older archives spell the persistent part "persistant.big".
        int32_t index = 0;
        const char* persistent = archive.FindFile("persistent.big", &index) ? "persistent.big" : "persistant.big";
        uint32_t size = 0;
        // The archive is loaded as temporary memory and released at the end of this function, so
        // the part that has to outlast it is copied into permanent memory.
        void* copy = archive.CopyFileByName(persistent, &size, MAP_RENDER, heap, MEM_PERM, 256);
        if (copy == nullptr || !out.mPersistent.SetBuffer("persistant.big", copy, size, true, false)) {
            dbLog("Model big file (%s) holds no usable persistent part; it is not used\n",
                  out.mMissingProp ? MISSING_PROP_MODEL : path);
            meshes = 0;
        }
    }
    out.mMeshCount = meshes;
    archive.Release();
    return meshes > 0;
}

int32_t cSharedModelTable::GetModel(const char* path) {
    const uint32_t hash = HashName(path);
    int32_t free = -1;
    for (int32_t row = 0; row < MAX_ROWS; ++row) {
        // The reference count is checked along with the hash, so only a row in use can match. A
        // path is recognised by its hash alone.
        if (mReferences[row].load() > 0 && mHashes[row] == hash) {
            mReferences[row].fetch_add(1);
            return row;
        }
        // Remembers the first empty row but keeps scanning, as the model may already sit in a
        // later row; stopping here could load it twice.
        if (free < 0 && mReferences[row].load() == 0) free = row;
    }
    if (free < 0) return -1;
    // The row is claimed before the load and stays claimed if the load fails. Its record is then
    // null, and further requests for the same path return this row without trying the load again.
    mReferences[free].store(1);
    mHashes[free] = hash;
    LoadModelIntoRow(free, path);
    return free;
}

bool cSharedModelTable::Release(int32_t row) {
    if (!IsValidRow(row)) {
        dbLog("cSharedModelTable: row %d is outside the table\n", row);
        return false;
    }
    if (mReferences[row].load() <= 0) return false;
    // fetch_sub returns the value before the subtraction, so 1 means that the last reference has
    // just gone. The record itself is left in place; Unload deletes it, or the next load into this
    // row does.
    if (mReferences[row].fetch_sub(1) == 1) mHashes[row] = 0;
    return true;
}

cSharedModelTable::~cSharedModelTable() {
    for (tSharedModel*& record : mRecords) {
        delete record;
        record = nullptr;
    }
}

void cSharedModelTable::LoadModelIntoRow(int32_t row, const char* path) {
    if (!IsValidRow(row)) return;
    tSharedModel* record = new (MAP_RENDER, mHeap, MEM_PERM) tSharedModel;
    if (record == nullptr) return;
    // A record that failed to load is deleted here, so the row ends up with either a usable model
    // or null.
    if (!LoadSharedModel(path, nullptr, mHeap, *record)) {
        delete record;
        record = nullptr;
    }
    // A row given up through Release alone still owns its old model; it is deleted here before the
    // pointer is replaced.
    delete mRecords[row];
    mRecords[row] = record;
}

bool cSharedModelTable::Unload(int32_t row) {
    if (!Release(row)) return false;
    // The record goes only when the release above dropped the last reference; other holders of the
    // row keep using it.
    if (mReferences[row].load() == 0 && mRecords[row] != nullptr) {
        delete mRecords[row];
        mRecords[row] = nullptr;
    }
    return true;
}

int32_t cSharedModelTable::GetReferenceCount(int32_t row) const {
    return IsValidRow(row) ? mReferences[row].load() : 0;
}

int32_t cSharedModelTable::GetUsedRowCount() const {
    int32_t used = 0;
    for (const std::atomic<int32_t>& references : mReferences) used += references.load() > 0;
    return used;
}

int32_t ReleaseLevelTextureSetSlot(int32_t* slots, int32_t count, int32_t n) {
    // A slot of -1 is empty, so releasing the same slot again returns 0 and does not touch the
    // texture set a second time.
    if (slots == nullptr || n < 0 || n >= count || slots[n] == -1) return 0;
    const int32_t left = cSubmitRender::Instance().ReleaseTextureSet(slots[n], true);
    slots[n] = -1;
    return left;
}
