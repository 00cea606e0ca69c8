/*
 * Turns particle hits into decals on world meshes, splats on the lens and stains projected onto
 * characters. Update applies a requested clear, starts the frame for the world list and the
 * projector, expires searchable decals and then casts the waiting hits, sending each result to a
 * splash, a projection or the world list. Both decal lists share a ring of slots whose oldest
 * entry gives way, and a hit close to a similar decal strengthens that one instead of adding
 * another. World decals are clipped from the target's collision mesh into vertex and index rings,
 * so a new decal may push out old ones there too. Footprints read the world list to learn what a
 * player stepped in and fade with the steps that follow.
 */
#include "source/common/render/decalmanager.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "library/physicslib/common/physicslib.h"
#include "library/physicslib/common/physicsobject.h"
#include "library/renderlib/common/particleeffectmanager.h"
#include "library/renderlib/common/model.h"
#include "library/renderlib/common/renderobject.h"
#include "library/renderlib/common/texturesetmanager.h"
#include "library/systemlib/common/chartz.h"
#include "library/systemlib/common/debug.h"
#include "library/systemlib/common/memory.h"
#include "library/systemlib/common/timer.h"
#include "platform/physics/physics.h"
#include "source/common/ai/aimanager.h"
#include "source/common/ai/minigamemanager/minigamemanager.h"
#include "source/common/ai/weaponmanager/shotray.h"
#include "source/common/assets/assetmanager.h"
#include "source/common/audio/audiomanager.h"
#include "source/common/camera/camerarecord.h"
#include "source/common/core/config.h"
#include "source/common/render/renderview.h"
#include "source/common/render/skinneddecallayers.h"
#include "source/common/render/zombierenderer.h"
#include "source/common/ai/avmanager/avmanager.h"
#include "source/common/ai/physics/shapefactory.h"
#include "source/common/ai/physics/worldphysics.h"
#include "source/common/assets/gameactors/gameactor.h"
#include "source/common/assets/gameactors/humanactor.h"
#include "source/common/ai/environmentmanager/prop.h"
#include "source/common/core/calltrace.h"
#include "source/common/core/scene.h"

namespace {

// The timer is read only while the decal charts are on: with them off the reads would be most of the
// update's own cost beside its casts.
tTicks StartDecalTimer() { return gConfig.EnableDecalChartz ? ReadTimer() : 0; }

// Where the update's time goes, on the decal charts when they are on.
void AddDecalTime(const char* name, tTicks start) {
    if (!gConfig.EnableDecalChartz) return;
    if (cChartzCounter* counter = cChartzManager::GetCounter(name, cChartzManager::GetFrameTracker("submit")))
        counter->Add(TimerDeltaSeconds(start, ReadTimer()) * 1000.0f);
}

// A type number is the index of its row, so the order of the rows in DECAL_TYPE_TABLE has to match
// the type numbers; the colour ranges below and the families count on it as well.
const tDecalTypeInfo TYPES[NUM_DECAL_TYPES] = {
#define DECAL_TYPE_ROW(name, family, group, lifetime, world, screen, effect) \
    {#name, family, group, lifetime, world, screen, effect},
    DECAL_TYPE_TABLE(DECAL_TYPE_ROW)
#undef DECAL_TYPE_ROW
};

// A run of consecutive types with one colour, both ends included. The runs do not overlap, so the
// order of the entries has no effect on the lookup.
struct tColourEntry {
    int32_t mFirst;
    int32_t mLast;
    COORD4 mColour;
};

// The types with a colour of their own; every other type shares white.
const tColourEntry COLOURS[] = {
    {4, 6, {0.65234375f, 0.53515625f, 0.21875f, 0.75f}},
    {13, 13, {0.65234375f, 0.53515625f, 0.21875f, 0.75f}},
    {64, 64, {0.65234375f, 0.53515625f, 0.21875f, 0.75f}},
    {7, 9, {0.16796875f, 0.1015625f, 0.05859375f, 1.0f}},
    {14, 16, {0.90625f, 0.9375f, 0.140625f, 1.0f}},
    {17, 19, {0.9450981f, 0.8078432f, 0.5176471f, 0.4f}},
    {20, 22, {0.8117648f, 0.7411765f, 0.5411765f, 0.7529413f}},
    {23, 25, {0.4375f, 0.890625f, 0.21484375f, 1.0f}},
    {26, 28, {0.91796875f, 0.91796875f, 0.7578125f, 1.0f}},
    {29, 31, {0.08984375f, 0.65625f, 0.92578125f, 1.0f}},
    {34, 36, {0.9609375f, 0.95703125f, 0.91015625f, 1.0f}},
    {37, 39, {0.25f, 0.16015625f, 0.11328125f, 0.7f}},
    {47, 47, {0.23046875f, 0.1484375f, 0.12890625f, 0.9f}},
    {50, 52, {0.7265625f, 0.25f, 0.52734375f, 0.2f}},
    {55, 56, {0.7607843f, 0.9411764f, 0.8901960f, 0.6f}},
    {65, 67, {0.0f, 0.0f, 1.0f, 1.0f}},
    {68, 70, {1.0f, 0.0f, 0.0f, 1.0f}},
    {71, 73, {0.2509804f, 0.0f, 0.5019608f, 1.0f}},
    {74, 76, {1.0f, 1.0f, 1.0f, 1.0f}},
    {77, 77, {0.0f, 0.0f, 1.0f, 1.0f}},
    {83, 84, {0.7294118f, 0.0941177f, 0.0941177f, 1.0f}},
    {85, 86, {0.2980392f, 0.2078432f, 0.0078431f, 1.0f}},
    {87, 88, {0.4000000f, 0.0313726f, 0.1686275f, 0.8000001f}},
    {89, 90, {1.0f, 1.0f, 1.0f, 0.5019608f}},
    {91, 93, {1.0f, 1.0f, 1.0f, 1.0f}},
};
const COORD4 WHITE{1.0f, 1.0f, 1.0f, 1.0f};
const COORD4 BLOOD_PRINT{0.36f, 0.004f, 0.004f, 1.0f};

const tColourEntry* FindColourEntry(int32_t type) {
    for (const tColourEntry& entry : COLOURS)
        if (type >= entry.mFirst && type <= entry.mLast) return &entry;
    return nullptr;
}

// Gives 0 for a width that cannot be read, which makes ClipMesh refuse the mesh. A width of 0
// bytes is read as 32-bit indices.
int32_t IndexWidthCode(int32_t bytes) {
    switch (bytes) {
        case 1: return 1;
        case 2: return 2;
        case 0:
        case 4: return 3;
        default: return 0;
    }
}

// Whatever is not code 1 or 2 is read as 32 bits, so code 0 must be turned away before. The
// position is 64 bits wide because three times a large triangle number would overflow 32.
uint32_t ReadIndex(const tCollisionMeshDesc& mesh, int32_t code, int64_t n) {
    if (code == 1) return static_cast<const uint8_t*>(mesh.mIndices)[n];
    if (code == 2) return static_cast<const uint16_t*>(mesh.mIndices)[n];
    return static_cast<const uint32_t*>(mesh.mIndices)[n];
}

COORD3 Unit(const COORD3& v) {
    COORD3 out;
    v.GetNormalized(out);
    return out;
}

bool Finite(const COORD3& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

// Positive is inside for the decal box, the opposite of the convex volumes, where a point inside
// gives a negative value.
float PlaneTest(const COORD4& plane, const COORD3& p) {
    return plane.x * p.x + plane.y * p.y + plane.z * p.z + plane.w;
}

// The groups whose lightest size never registers for the search, and the first type that does.
bool SearchRegisters(int32_t type, int32_t group, float normalY) {
    // Beyond the groups barred here, the listed groups register from a given type upwards and only
    // on ground that is flat enough: with a unit normal, y above 0.7 means a slope below about 45
    // degrees. In group 0, type 0 stays out and type 1 goes in. Groups not listed register on any
    // slope.
    if (group >= 25) return false;
    int32_t first = -1;
    switch (group) {
        case 0: first = 1; break;
        case 1: first = 5; break;
        case 2: first = 8; break;
        case 5: first = 18; break;
        case 7: first = 24; break;
        case 8: first = 27; break;
        case 9: first = 30; break;
        case 16: first = 64; break;
        default: return true;
    }
    return type >= first && normalY > 0.7f;
}

}  // namespace

const tDecalTypeInfo* GetDecalTypeInfo(int32_t type) {
    return type >= 0 && type < NUM_DECAL_TYPES ? &TYPES[type] : nullptr;
}

const COORD4& GetDecalColour(int32_t type) {
    const tColourEntry* entry = FindColourEntry(type);
    return entry ? entry->mColour : WHITE;
}

// This is not the same as being coloured: types 74 to 76 and 91 to 93 have entries that are white,
// so they answer true although GetDecalColour gives them the same white as a type without an
// entry.
bool HasOwnDecalColour(int32_t type) { return FindColourEntry(type) != nullptr; }

COORD4 GetFootprintColour(int32_t type) {
    if (type >= EMITTERDECAL_BLOOD_LIGHT && type <= EMITTERDECAL_BLOOD_HEAVY) return BLOOD_PRINT;
    return GetDecalColour(type);
}

// Only a mesh shape has triangles to clip, so a body of another shape takes no world decal. The
// result points into the body's shape record and is good no longer than that record.
const tCollisionMeshDesc* GetDecalTargetMesh(const cPhysicsObject* target) {
    if (!target || !target->mShapeRecord) return nullptr;
    const auto* record = static_cast<const tCollisionShape*>(target->mShapeRecord);
    if (record->mKind != SHAPE_RECORD_MESH || !record->mHasMesh) return nullptr;
    return &record->mMesh;
}

COORD3 RandomDecalAxis(const COORD3& direction) {
    // The start axis is picked so that it cannot be parallel to the direction: (1, 0, 0) starts
    // from y, (0, 0, 1) from x. The result need not be perpendicular to the direction, so the
    // callers take cross products to square it up.
    const COORD3 axis =
        std::fabs(direction.x) > std::fabs(direction.y) ? COORD3(0.0f, 1.0f, 0.0f) : COORD3(1.0f, 0.0f, 0.0f);
    const float angle = 6.2831853f * static_cast<float>(Rand(1)) / static_cast<float>(RandMax(1));
    return COORD3::RotateAroundAxis(axis, Unit(direction), angle);
}

// ---- Both lists ----

cDecalList::cDecalList(int32_t kind, int32_t capacity, float fadeTime)
    : mKind(kind), mSlots(static_cast<size_t>(capacity > 0 ? capacity : 1)), mFadeTime(fadeTime) {}

void cDecalList::Clear() {
    for (tDecal& decal : mSlots) decal = tDecal();
    mHead = mTail = 0;
    mSlotsUsed = 0;
    for (int32_t& count : mTypeCounts) count = 0;
}

int32_t cDecalList::CountActive() const {
    int32_t count = 0;
    for (const tDecal& decal : mSlots) count += decal.mActive ? 1 : 0;
    return count;
}

// Hands out slots in a circle, so the slot at the head holds the oldest decal once the ring is
// full. With four slots, taking slot 3 moves the head to 0; if the tail is there it moves on to 1.
// A decal still active in the slot is removed before the caller writes, which keeps the type
// counts right.
int32_t cDecalList::AllocateSlot() {
    const int32_t slot = mHead;
    // A high-water mark that lets the merge search stop early while the ring has not yet gone
    // round; Clear sets it back to 0.
    if (slot >= mSlotsUsed) mSlotsUsed = slot + 1;
    mHead = (mHead + 1) % GetCapacity();
    if (mHead == mTail) mTail = (mTail + 1) % GetCapacity();
    if (mSlots[slot].mActive) RemoveDecal(slot);
    return slot;
}

// A family is a run of types named by its first number, and a decal climbs one step at a time. In
// a family that starts at 4, type 4 becomes 5 and 5 becomes 6, while 6 is two steps up and stays.
// The next row must belong to the same family, so a short family ends without running into its
// neighbour.
void cDecalList::Promote(int32_t slot) {
    if (slot < 0 || slot >= GetCapacity()) return;
    tDecal& decal = mSlots[slot];
    const tDecalTypeInfo* info = GetDecalTypeInfo(decal.mType);
    if (!info) return;
    const int32_t step = decal.mType - info->mFamily;
    if (info->mFamily < 0 || (step != 0 && step != 1) || decal.mType >= NUM_DECAL_TYPES - 1) return;
    if (TYPES[decal.mType + 1].mFamily != info->mFamily) return;
    --mTypeCounts[decal.mType];
    // Only the number changes; position, size and expiry stay. RemoveDecal later finds the search
    // list through this new type, so the types of one family have to share a search group.
    ++decal.mType;
    ++mTypeCounts[decal.mType];
}

void cDecalList::RemoveDecal(int32_t slot) {
    if (slot < 0 || slot >= GetCapacity()) return;
    tDecal& decal = mSlots[slot];
    // The count must be lowered while the slot still knows its type, as the next line wipes it.
    if (decal.mType >= 0 && decal.mType < NUM_DECAL_TYPES && mTypeCounts[decal.mType] > 0) --mTypeCounts[decal.mType];
    decal = tDecal();
}

// Returns the new slot, or -1 both when the hit was refused and when it was merged into an older
// decal, so -1 does not mean that nothing changed.
int32_t cDecalList::AddFromParticleHit(const tParticleDecalHit& hit, const COORD3& point, const COORD3& normal,
                                       float time, cPhysicsObject* target) {
    const int32_t type = hit.mDecalType;
    const tDecalTypeInfo* info = GetDecalTypeInfo(type);
    if (!info) return -1;
    const COORD3 travel = hit.mCurrent - hit.mPrevious;
    // The travel gives the direction only when there is a body and the particle moved; otherwise
    // the surface normal stands in, so the direction is not zero merely because the particle stood
    // still.
    const COORD3 direction = target && travel.LengthSquared() > 0.0f ? Unit(travel) : normal;
    float size = hit.mSize;
    if (type >= EMITTERDECAL_COOKING_OIL_LIGHT && type <= EMITTERDECAL_MOTOR_OIL_HEAVY)
        size = size < 0.5f ? 0.5f : (size > 1.0f ? 1.0f : size);

    // A family of -1 opts out of merging, so such a hit goes straight to a new decal.
    if (info->mFamily != -1) {
        int32_t best = -1;
        bool bestGrows = false;
        float bestDistance = 0.0f;
        // Only the slots the ring has reached so far can hold a decal.
        // Every slot in use is looked at for every hit: the cheapest test that turns most of them away,
        // the distance (squared, without a root), comes first, and the size ratio needs no division.
        for (int32_t slot = 0; slot < mSlotsUsed; ++slot) {
            const tDecal& old = mSlots[slot];
            if (!old.mActive || old.mSize <= 0.0f) continue;
            const COORD3 offset = old.mPosition - point;
            const float distance = offset.LengthSquared();
            // A hit merges within three quarters of the old size and with a size within a fifth of
            // it. Against an old decal of size 1, a hit 0.7 away passes, as 0.49 is below 0.5625,
            // and its own size must lie between 0.8 and 1.2.
            const float reach = 0.75f * old.mSize;
            if (!(distance < reach * reach) || old.mExpiry <= time) continue;
            if (!(size > 0.8f * old.mSize && size < 1.2f * old.mSize)) continue;
            const tDecalTypeInfo* oldInfo = GetDecalTypeInfo(old.mType);
            if (!oldInfo || oldInfo->mFamily != info->mFamily) continue;
            // Two above the family's first type is the heaviest one, which cannot grow. A decal
            // that can still grow is preferred even if a heaviest one lies nearer; distance
            // decides between equals.
            const bool grows = old.mType != info->mFamily + 2;
            if (best < 0 || (grows && !bestGrows) || (grows == bestGrows && distance < bestDistance)) {
                best = slot;
                bestGrows = grows;
                bestDistance = distance;
            }
        }
        if (best >= 0) {
            // If the best match is already the heaviest, Promote leaves it alone and the hit is
            // absorbed, so a soaked spot does not use up more slots.
            Promote(best);
            return -1;
        }
    }
    // The random turn is drawn for a new decal only; a merge leaves the stream as it was.
    return AddDecal(time, GetDecalColour(type), point, normal, direction, RandomDecalAxis(direction), size, type,
                    target);
}

// ---- World decals ----

cWorldDecalList::cWorldDecalList(int32_t capacity, int32_t ringSize)
    : cDecalList(KIND_WORLD, capacity, 0.5f),
      mInfos(mSlots.size()),
      mRingSize(ringSize > 3 ? ringSize : 3),
      mIndexRing(static_cast<size_t>(mRingSize), 0) {
    // A decal has one back link and so one search entry, which means that a list as long as the
    // slot array cannot overflow.
    for (auto& list : mSearch) list.resize(mSlots.size());
    for (int32_t& set : mColourSets) set = -1;
    for (int32_t type = 0; type < NUM_DECAL_TYPES; ++type) mLifetimes[type] = TYPES[type].mLifetime;
    // ClipMesh refuses more vertices than the ring holds, so with this reserve the scratch arrays
    // do not grow later.
    mScratchPositions.reserve(static_cast<size_t>(mRingSize));
    mScratchNormals.reserve(static_cast<size_t>(mRingSize));
}

// Active decals are removed one by one first, because RemoveDecal stops their particle effects;
// wiping the records at once would lose the handles and leave the effects running.
void cWorldDecalList::Clear() {
    for (int32_t slot = 0; slot < GetCapacity(); ++slot)
        if (mSlots[slot].mActive) RemoveDecal(slot);
    cDecalList::Clear();
    for (tDecalRenderInfo& info : mInfos) info = tDecalRenderInfo();
    for (int32_t& count : mSearchCounts) count = 0;
    for (auto& uploads : mUploads) uploads.clear();
    mVertexWrite = mIndexWrite = 0;
}

// The upload lists rotate with the buffered frames, and only the list about to be filled is
// emptied; the others keep their entries until their turn. It has to run before the frame's first
// AddDecal, which writes to the current list and counts against the frame's limit.
void cWorldDecalList::BeginFrame() {
    mFrame = (mFrame + 1) % NUM_BUFFERED_FRAMES;
    mUploads[mFrame].clear();
    mAddedThisFrame = 0;
}

// The search entry and the effect are dealt with before the base class clears the slot, as the
// group is found through the decal's type.
void cWorldDecalList::RemoveDecal(int32_t slot) {
    if (slot < 0 || slot >= GetCapacity()) return;
    tDecalRenderInfo& info = mInfos[slot];
    const tDecalTypeInfo* type = GetDecalTypeInfo(mSlots[slot].mType);
    if (info.mSearchSlot >= 0 && type && type->mSearchGroup < NUM_SEARCH_LISTS) {
        const int32_t group = type->mSearchGroup;
        const int32_t last = --mSearchCounts[group];
        // The last entry fills the gap so that the list stays dense. Removing entry 2 of 5 moves
        // entry 4 into its place and sets that decal's back link to 2; without this its own
        // removal would later take out a wrong entry.
        if (info.mSearchSlot != last) {
            mSearch[group][info.mSearchSlot] = mSearch[group][last];
            mInfos[mSearch[group][info.mSearchSlot].mSlot].mSearchSlot = info.mSearchSlot;
        }
    }
    if (info.mEffect >= 0) cParticleEffectManager::Instance().StopEffect(info.mEffect);
    info = tDecalRenderInfo();
    cDecalList::RemoveDecal(slot);
}

// Cuts the polygon by one box plane after another, keeping the corners inside and adding a point
// where an edge crosses. A convex polygon gains at most one corner per plane, so a triangle can
// leave with nine.
void cWorldDecalList::ClipPolygon(std::vector<COORD3>& polygon) {
    std::vector<COORD3>& out = mClipScratch;
    for (const COORD4& plane : mPlanes) {
        if (polygon.empty()) return;
        out.clear();
        for (size_t i = 0; i < polygon.size(); ++i) {
            const COORD3& a = polygon[i];
            const COORD3& b = polygon[(i + 1) % polygon.size()];
            const float da = PlaneTest(plane, a);
            const float db = PlaneTest(plane, b);
            if (da >= 0.0f) out.push_back(a);
            // One end is inside and the other outside here, so the divisor cannot be 0. With da =
            // 1 and db = -3 the new point lies 1 / 4 of the way from a to b.
            if ((da >= 0.0f) != (db >= 0.0f)) out.push_back(a + (b - a) * (da / (da - db)));
        }
        polygon.swap(out);
    }
}

// Collects the mesh's triangles inside the six planes as a list of separate triangles in mesh
// space. True with a triangle count of 0 means that nothing lay in the box, which AddDecal has to
// test for itself; after false the scratch arrays may be partly filled and must not be used.
bool cWorldDecalList::ClipMesh(const tCollisionMeshDesc& mesh, const COORD3& reference) {
    mScratchPositions.clear();
    mScratchNormals.clear();
    mTriangleCount = 0;
    mSmallestFacing = 1.0f;
    const int32_t code = IndexWidthCode(mesh.mIndexSize);
    if (code == 0 || !mesh.mVertices || !mesh.mIndices || mesh.mVertexCount <= 0) return false;
    auto vertex = [&mesh](uint32_t n) {
        return COORD3(mesh.mVertices[3 * n], mesh.mVertices[3 * n + 1], mesh.mVertices[3 * n + 2]);
    };
    std::vector<COORD3> polygon;
    COORD3 previous;
    bool first = true;
    for (int64_t t = 0; t < mesh.mTriangleCount; ++t) {
        uint32_t n[3];
        for (int32_t k = 0; k < 3; ++k) {
            n[k] = ReadIndex(mesh, code, 3 * t + k);
            // Mesh data comes from zone and model files: an index past the vertices refuses the decal.
            if (n[k] >= static_cast<uint32_t>(mesh.mVertexCount)) return false;
        }
        const COORD3 p0 = vertex(n[0]), p1 = vertex(n[1]), p2 = vertex(n[2]);
        // Most of a mesh lies wholly outside one of the box's planes.
        bool outside = false;
        for (int32_t k = 0; k < 6 && !outside; ++k)
            outside = PlaneTest(mPlanes[k], p0) < 0.0f && PlaneTest(mPlanes[k], p1) < 0.0f &&
                      PlaneTest(mPlanes[k], p2) < 0.0f;
        if (outside) continue;
        const COORD3 face = Cross(p1 - p0, p2 - p0);
        const float length = face.Length();
        // Faces turned away from the projection, or more than about 81 degrees off it, are
        // dropped, as the image would smear along them. A triangle without area fails too, because
        // 0 is not above 0, and that protects the division by length below.
        if (!(Dot(face, reference) > 0.15f * length)) continue;
        polygon.assign({p0, p1, p2});
        ClipPolygon(polygon);
        if (polygon.size() < 3) continue;
        const COORD3 unit = face / length;
        // Compares a face with the one accepted just before it, not with all the others. A flat
        // patch keeps the value 1, and a sharp edge between successive faces brings it towards 0.
        if (!first) mSmallestFacing = MinF(mSmallestFacing, std::fabs(Dot(unit, previous)));
        first = false;
        previous = unit;
        const int32_t triangles = static_cast<int32_t>(polygon.size()) - 2;
        // The rings hold 3 vertices a triangle; a decal that would not fit them is refused.
        if (3 * (mTriangleCount + triangles) > mRingSize) return false;
        // A fan from the first corner, which is valid because the clipped polygon is convex: five
        // corners give 0-1-2, 0-2-3 and 0-3-4.
        for (int32_t k = 1; k + 1 < static_cast<int32_t>(polygon.size()); ++k) {
            for (const COORD3& p : {polygon[0], polygon[k], polygon[k + 1]}) {
                mScratchPositions.push_back(p);
                mScratchNormals.push_back(unit);
            }
        }
        mTriangleCount += triangles;
    }
    return true;
}

// Removes the oldest decals whose indices the next indexCount entries would overwrite. It starts
// at the tail and stops at the first active decal out of reach, which relies on slots and index
// ranges being handed out in the same order.
void cWorldDecalList::MakeRoom(int32_t indexCount) {
    const int32_t write = mIndexWrite;
    const int32_t end = write + indexCount - 1;
    for (int32_t n = 0, slot = mTail; n < GetCapacity(); ++n, slot = (slot + 1) % GetCapacity()) {
        if (!mSlots[slot].mActive) continue;
        int32_t firstIndex = mInfos[slot].mFirstIndex;
        int32_t lastIndex = firstIndex + mInfos[slot].mIndexCount - 1;
        // A range behind the write position is moved up one lap so that it can be compared with a
        // write that wraps. In a ring of 1000, writing 200 from 900 covers 900 to 1099; a decal at
        // 0 to 59 becomes 1000 to 1059 and is found to overlap.
        if (lastIndex < write) {
            firstIndex += mRingSize;
            lastIndex += mRingSize;
        }
        const bool overlaps = (firstIndex >= write && firstIndex <= end) || (lastIndex >= write && lastIndex <= end);
        if (!overlaps) break;
        RemoveDecal(slot);
    }
}

// Clips the decal out of the target's mesh, writes its vertices in world space and returns the
// slot, or -1 when it is refused. The refusals come before AllocateSlot, so a refused decal does
// not take a slot or count against the frame's limit.
int32_t cWorldDecalList::AddDecal(float time, const COORD4& colour, const COORD3& centre, const COORD3& up,
                                  const COORD3& direction, const COORD3& forward, float size, int32_t type,
                                  cPhysicsObject* target) {
    if (mAddedThisFrame >= MAX_ADDS_PER_FRAME || !GetDecalTypeInfo(type)) return -1;
    if (!Finite(centre) || !Finite(up) || !Finite(direction) || !Finite(forward) || !std::isfinite(size)) return -1;
    if (!target) {
        cPhysicsObject* hit = nullptr;
        COORD3 at;
        bool passed = false;
        // Without a given body, a sphere of twice the size is swept from just past the centre back
        // against the direction to find one. If nothing is met the target stays null,
        // GetDecalTargetMesh gives null for it and the call ends below.
        if (WorldSphereSweep(nullptr, centre + direction * 0.1f, centre - direction * 5.0f, 2.0f * size, nullptr, &hit,
                             &at, false, false, &passed))
            target = hit;
    }
    const tCollisionMeshDesc* mesh = GetDecalTargetMesh(target);
    if (!mesh || mesh->mTriangleCount <= 0) return -1;

    MATRIX44 transform;
    target->GetTransform(transform);
    MATRIX44 inverse;
    // The clipping is done in the mesh's own space, so the decal's few vectors are transformed
    // once instead of the mesh's many vertices.
    GetInverseMatrix(transform, inverse);

    COORD3 projection = direction;
    const COORD3 n = -direction;
    // A hit at a shallow angle would stretch the image far along the surface, so the projection is
    // tilted towards the normal. For a unit normal, q is the part of n lying in the surface, and
    // the result is 0.45 q + 0.55 up, reversed. If the direction is the normal itself, q is 0 and
    // the projection goes straight into the surface.
    if (Dot(n, up) < 0.55f) {
        const COORD3 q = Cross(up, Cross(n, up));
        projection = -(q + (up - q) * 0.55f);
    }
    const COORD3 c = inverse.TransformPoint(centre);
    const COORD3 localUp = Unit(inverse.TransformVector(up));
    const COORD3 d = Unit(inverse.TransformVector(projection));
    const COORD3 f = Unit(inverse.TransformVector(forward));
    const COORD3 a = Unit(Cross(d, f));
    const COORD3 b = Unit(Cross(a, d));
    // The world size is brought into mesh space by the length of one axis of the inverse, which
    // supposes an even scale. A body drawn at twice its size gives 0.5, so a decal of size 1 gets
    // an extent of 0.5.
    const float scale = COORD3(inverse.At(0, 0), inverse.At(1, 0), inverse.At(2, 0)).Length();
    const float extent = size * scale;
    // A zero size or scale would put 0.5 / D into the texture coordinates.
    if (!(extent > 0.0f) || !std::isfinite(extent)) return -1;

    // The six planes form a box around the centre: extent to either side along b and a, and 2.5
    // mesh units up and down the surface normal. A point passes the first plane when b·(p - c) is
    // at least -extent, and the second when it is at most extent.
    mPlanes[0] = COORD4(b.x, b.y, b.z, extent - Dot(b, c));
    mPlanes[1] = COORD4(-b.x, -b.y, -b.z, extent + Dot(b, c));
    mPlanes[2] = COORD4(a.x, a.y, a.z, extent - Dot(a, c));
    mPlanes[3] = COORD4(-a.x, -a.y, -a.z, extent + Dot(a, c));
    mPlanes[4] = COORD4(localUp.x, localUp.y, localUp.z, 2.5f - Dot(localUp, c));
    mPlanes[5] = COORD4(-localUp.x, -localUp.y, -localUp.z, Dot(localUp, c) + 2.5f);
    mProjection = d;
    // The reference points back against the projection, so the faces kept are those the decal
    // would strike from the front.
    if (!ClipMesh(*mesh, -d) || mTriangleCount == 0) return -1;

    const int32_t vertexCount = 3 * mTriangleCount;
    // Room is made before the slot is taken, because MakeRoom walks from the tail and AllocateSlot
    // may move it.
    MakeRoom(vertexCount);
    COORD4* vertices = cSubmitRender::Instance().AllocateCOORD4s(2 * vertexCount);
    if (!vertices) return -1;

    const int32_t slot = AllocateSlot();
    tDecal& decal = mSlots[slot];
    decal.mPosition = centre;
    decal.mSize = extent;
    decal.mType = type;
    decal.mActive = 1;
    // The lifetime comes from the list's own array, filled from the type table at construction,
    // and not from the table itself.
    decal.mExpiry = time + mLifetimes[type];
    tDecalRenderInfo& info = mInfos[slot];
    info = tDecalRenderInfo();
    info.mNew = 1;
    info.mStartTime = time;
    info.mColour = colour;
    // The body is remembered as a plain pointer, and RemoveOnObject finds its decals by it; call
    // that before the body goes away.
    info.mTarget = target;
    ++mTypeCounts[type];

    // Lifts the decal off the surface so that it does not fight with it for depth: 0.0025 on a
    // flat patch, down towards 0.002 where neighbouring faces meet at a right angle.
    const float pushOff = 0.002f + 0.0005f * mSmallestFacing;
    const float inverseExtent = 0.5f / extent;
    for (int32_t v = 0; v < vertexCount; ++v) {
        const COORD3& p = mScratchPositions[v];
        const COORD3 normal = Unit(transform.TransformVector(mScratchNormals[v]));
        const COORD3 world = transform.TransformPoint(p) + normal * pushOff;
        // The box maps onto the texture from 0 to 1: the centre gives 0.5, a point at +extent
        // gives 0.5 + 0.5 = 1 and one at -extent gives 0.
        const float u = inverseExtent * Dot(b, p - c) + 0.5f;
        const float w = inverseExtent * Dot(a, p - c) + 0.5f;
        // A vertex fills two vectors: the position with the normal's x, then the normal's y and z
        // with the texture coordinates. That is why twice vertexCount was allocated.
        vertices[2 * v] = COORD4(world.x, world.y, world.z, normal.x);
        vertices[2 * v + 1] = COORD4(normal.y, normal.z, u, w);
    }
    mLastVertices = vertices;
    mLastVertexCount = vertexCount;
    mUploads[mFrame].push_back({vertices, mVertexWrite, vertexCount});
    info.mFirstIndex = mIndexWrite;
    info.mIndexCount = vertexCount;
    for (int32_t v = 0; v < vertexCount; ++v) {
        // Indices wrap with the vertex ring and are stored in 16 bits, so a ring of more than
        // 65536 vertices would cut them short.
        mIndexRing[mIndexWrite] = static_cast<uint16_t>((v + mVertexWrite) % mRingSize);
        mIndexWrite = (mIndexWrite + 1) % mRingSize;
    }
    mVertexWrite = (mVertexWrite + vertexCount) % mRingSize;

    // The level reads no light volumes yet, so its box query finds none and every decal takes the
    // default lighting, white at the up direction.
    info.mLightVolume = -1;
    info.mAmbient[0] = info.mAmbient[1] = info.mAmbient[2] = 1.0f;

    ++mAddedThisFrame;
    static cChartzCounter* counter = nullptr;
    if (!counter) counter = cChartzManager::GetCounter("Decals per Frame", cChartzManager::GetFrameTracker("submit"));
    if (counter) counter->Add(1.0f);
    return slot;
}

// Puts a decal into the list that ExpireSearchable walks. AddDecal does not do this itself, so a
// decal added directly has no search entry and does not expire there. Call it once per new decal:
// a second call would add an entry that the single back link cannot track.
void cWorldDecalList::RegisterForSearch(int32_t slot, const COORD3& point, const COORD3& normal) {
    if (slot < 0 || slot >= GetCapacity()) return;
    const int32_t type = mSlots[slot].mType;
    if (type < 0) {
        dbLog("decal_index = %d\n", slot);
        dbLog("search_decal type = %d\n", type);
        dbAssert(type >= 0 && "a searchable decal has a type");
        return;
    }
    const int32_t group = TYPES[type].mSearchGroup;
    if (!SearchRegisters(type, group, normal.y)) return;
    const int32_t entry = mSearchCounts[group]++;
    mSearch[group][entry] = tDecalSearchEntry{point, mSlots[slot].mSize, slot};
    mInfos[slot].mSearchSlot = entry;
}

void cWorldDecalList::ExpireSearchable(float time) {
    for (int32_t group = 0; group < NUM_SEARCH_LISTS; ++group)
        for (int32_t n = mSearchCounts[group] - 1; n >= 0; --n) {
            // The walk runs backwards because RemoveDecal moves the last entry into the gap;
            // coming from the end, that entry has been looked at already and none is skipped.
            const int32_t slot = mSearch[group][n].mSlot;
            if (!(mSlots[slot].mExpiry > time)) RemoveDecal(slot);
        }
}

// Tests a circle on the ground plane and ignores height, so a decal on the floor above or below
// counts as well. Where several overlap, the one in the highest slot wins, which need not be the
// nearest or the newest.
int32_t cWorldDecalList::FindTypeAt(const COORD3& point) const {
    int32_t type = -1;
    for (const tDecal& decal : mSlots) {
        if (!decal.mActive) continue;
        const COORD3 offset = point - decal.mPosition;
        if (offset.x * offset.x + offset.z * offset.z <= decal.mSize * decal.mSize) type = decal.mType;
    }
    return type;
}

void cWorldDecalList::RemoveOnObject(const cPhysicsObject* target) {
    if (!target) return;
    for (int32_t slot = 0; slot < GetCapacity(); ++slot)
        if (mSlots[slot].mActive && mInfos[slot].mTarget == target) RemoveDecal(slot);
}

// ---- Screen decals ----

cScreenDecalList::cScreenDecalList(int32_t capacity) : cDecalList(KIND_SCREEN, capacity, 1.0f), mInfos(mSlots.size()) {
    for (float& lifetime : mLifetimes) lifetime = SCREEN_LIFETIME;
}

void cScreenDecalList::Clear() {
    cDecalList::Clear();
    for (tScreenDecalInfo& info : mInfos) info = tScreenDecalInfo();
}

// Clears the drawing record beside the slot; AllocateSlot relies on removal to leave nothing of
// the old decal behind.
void cScreenDecalList::RemoveDecal(int32_t slot) {
    if (slot < 0 || slot >= GetCapacity()) return;
    mInfos[slot] = tScreenDecalInfo();
    cDecalList::RemoveDecal(slot);
}

int32_t cScreenDecalList::AddDecal(float time, const COORD4& colour, const COORD3& centre, const COORD3& up,
                                   const COORD3& /*direction*/, const COORD3& forward, float size, int32_t type,
                                   cPhysicsObject* /*target*/) {
    if (!GetDecalTypeInfo(type) || !Finite(centre) || !std::isfinite(size)) return -1;
    const int32_t slot = AllocateSlot();
    tDecal& decal = mSlots[slot];
    decal.mPosition = centre;
    decal.mType = type;
    // The stored size is the full side of the quad, three times the size asked for, and matches
    // the side used for the placement below.
    decal.mSize = size * 3.0f;
    decal.mExpiry = time + SCREEN_LIFETIME;
    decal.mActive = 1;
    ++mTypeCounts[type];
    tScreenDecalInfo& info = mInfos[slot];
    info = tScreenDecalInfo();
    info.mNew = 1;
    info.mStartTime = time;
    info.mColour = colour;
    info.mNormal = up;
    // The quad faces along the normal, turned by the forward axis, 3 x size on a side.
    const COORD3 z = Unit(up);
    // Two cross products give axes at right angles to the normal even if the forward axis leans.
    // It must not be parallel to the normal, or there is no side axis to take.
    const COORD3 x = Unit(Cross(forward, z));
    const COORD3 y = Cross(z, x);
    const float side = 3.0f * size;
    info.mPlacement = MATRIX44::FromAxes(x * side, y * side, z, centre);
    return slot;
}

// ---- Skinned projections ----

void cSkinnedDecalProjector::BeginFrame() {
    // Queue entries and render targets last one frame and are given out anew, while a target's
    // model and last hit stay so that its stains carry on.
    mQueueCount = 0;
    mRenderTargetsThisFrame = 0;
    for (tTarget& target : mTargets) target.mRenderTarget = -1;
}

void cSkinnedDecalProjector::Reset() {
    for (tTarget& target : mTargets) {
        target.mModel = nullptr;
        target.mLastHit = 0.0f;
    }
    mQueueCount = 0;
    mRenderTargetsThisFrame = 0;
}

// Queues one stain for a character's skin and returns false if it cannot. The refusals come before
// the first change to a kept target, so a refused hit leaves its model, hit time and layers as
// they were.
bool cSkinnedDecalProjector::QueueProjection(const void* model, const COORD3& point, const COORD3& direction,
                                             float size, int32_t type, float time, int32_t texture) {
    const tDecalTypeInfo* info = GetDecalTypeInfo(type);
    if (!info || info->mWorldTexture[0] == '\0' || mQueueCount >= MAX_PROJECTIONS || !model) return false;
    // A zero size or direction has no look-at to invert.
    if (!(size > 0.0f) || !(direction.LengthSquared() > 0.0f) || !Finite(point)) return false;
    // The model's own target is looked for first, over the whole array, because taking a free one
    // earlier in it would split the model's stains between two targets. Only then is an empty
    // target used, or one without a hit for longer than STALE_SECONDS.
    int32_t found = -1;
    for (int32_t n = 0; n < NUM_TARGETS && found < 0; ++n)
        if (mTargets[n].mModel == model) found = n;
    bool fresh = false;
    for (int32_t n = 0; n < NUM_TARGETS && found < 0; ++n)
        if (!mTargets[n].mModel || time - mTargets[n].mLastHit > STALE_SECONDS) {
            found = n;
            fresh = true;
        }
    if (found < 0) return false;
    tTarget& target = mTargets[found];
    if (target.mRenderTarget < 0) {
        if (mRenderTargetsThisFrame >= MAX_RENDER_TARGETS_PER_FRAME) return false;
        target.mRenderTarget = mRenderTargetsThisFrame++;
    }
    // Holds the time of the hit before this one and must be set before mLastHit is overwritten.
    // After a hit at 3.0, two hits at 5.0 both leave 3.0 here: the first sets it, and the second
    // sees an equal time and keeps it.
    if (fresh || target.mLastHit != time) target.mBakeFrom = fresh ? time : target.mLastHit;
    target.mLastHit = time;
    target.mModel = model;
    // A new hit brings the layers back to full strength. Only a target that changes hands also
    // asks for a reset, so that the stains of its former model do not appear on the new one.
    for (tSkinnedDecalLayer& layer : target.mLayers) {
        layer.mFadeLevel = 1.0f;
        if (fresh) layer.mReset = 1;
    }
    const COORD3 forward = Unit(-direction);
    const COORD3 upAxis = RandomDecalAxis(forward);
    const COORD3 side = Unit(Cross(upAxis, forward));
    const COORD3 up = Cross(forward, side);
    // The axes are scaled by the size, so the inverse takes points within size of the hit to the
    // range -1 to 1.
    MATRIX44 lookAt = MATRIX44::FromAxes(side * size, up * size, forward * size, point);
    lookAt.Invert();
    MATRIX44 bias;
    // Turns -1 to 1 into texture coordinates with y flipped: x = -1 gives 0 and x = 1 gives 1,
    // while y = 1 gives 0 and y = -1 gives 1.
    bias.m[0] = 0.5f;
    bias.m[3] = 0.5f;
    bias.m[5] = -0.5f;
    bias.m[7] = 0.5f;
    tProjection& entry = mQueue[mQueueCount++];
    entry.mModel = model;
    entry.mTexture = texture;
    MATRIX44::Multiply(bias, lookAt, entry.mProjection);
    entry.mColour = GetDecalColour(type);
    target.mColour = entry.mColour;
    return true;
}

// ---- The manager ----

cDecalManager* cDecalManager::Create(int32_t vertices, int32_t worldDecals, int32_t screenDecals, int32_t phantoms) {
    return new (MAP_RENDER, 0, MEM_PERM) cDecalManager(vertices, worldDecals, screenDecals, phantoms);
}

cDecalManager::cDecalManager(int32_t vertices, int32_t worldDecals, int32_t screenDecals, int32_t phantoms)
    : mWorld(worldDecals, vertices), mScreen(screenDecals) {
    for (int32_t type = 0; type < NUM_DECAL_TYPES; ++type)
        mEffects[type] =
            TYPES[type].mEffect[0] ? cParticleEffectManager::Instance().FindEffect(TYPES[type].mEffect) : -1;
    // The arrays get -1 before the lookup because it returns early, without touching them, while
    // the texture set is not there.
    for (int32_t type = 0; type < NUM_DECAL_TYPES; ++type) mWorldTextures[type] = mScreenTextures[type] = -1;
    LookUpTextures();
    mWorld.CreateStreams();
    mWorld.SetTargetDrawnTest(IsDecalTargetDrawn);
    mScreen.CreateQuad();
    mLayers = new (MAP_RENDER, 0, MEM_PERM) cSkinnedDecalLayers;
    if (mLayers) mLayers->Create(mProjector, gConfig.SkinnedDecalingRTScaleU, gConfig.SkinnedDecalingRTScaleV);
    mZombieSlots = new (MAP_RENDER, 0, MEM_PERM) tZombieDecalProjector;
    mPhantoms.reserve(static_cast<size_t>(phantoms > 0 ? phantoms : 0));
    // The casts' box phantoms see what static geometry collides with; none without a physics world.
    for (int32_t n = 0; n < phantoms && gLibPhysics && gLibPhysics->IsSetUp(); ++n) {
        auto* phantom = new (MAP_PHYSICS, 0, MEM_PERM) cPhysicsPhantomObject(0, cWorldPhysics::FLOOR_MASK, 0);
        if (!phantom) break;
        phantom->mPhantom = physics::CreateAabbPhantom({}, {}, phantom, 0);
        // A failure ends the loop and leaves fewer phantoms. CastParticle copes with that by
        // casting without one when the index is past the end.
        if (!phantom->mPhantom) {
            delete phantom;
            break;
        }
        phantom->AddToWorld();
        mPhantoms.push_back(phantom);
    }
}

// The frame's layers are unbound first, while the manager is still whole, and the layers are
// released through the projector before they are deleted. A phantom leaves the world before its
// physics object is destroyed, so the world does not keep a dead one.
cDecalManager::~cDecalManager() {
    UnbindFrameLayers(this);
    mWorld.ReleaseStreams();
    mScreen.ReleaseQuad();
    if (mLayers) mLayers->Release(mProjector);
    delete mLayers;
    delete mZombieSlots;
    for (cPhysicsPhantomObject* phantom : mPhantoms) {
        phantom->RemoveFromWorld();
        physics::DestroyPhantom(phantom->mPhantom);
        delete phantom;
    }
}

// Can be called again until the shared set exists, and Update does so each frame. Once the set was
// found the search is over, even if single names were missing; those types keep -1.
bool cDecalManager::LookUpTextures() {
    if (mTexturesFound) return true;
    const cAssetManager* assets = cAssetManager::Instance();
    const int32_t handle = assets ? assets->GetSharedResourceId(DECAL_TEXTURE_RESOURCE) : -1;
    cTextureSetManager* sets = handle >= 0 && RenderObjectExists() ? cSubmitRender::Instance().GetTextureSetManager()
                                                                    : nullptr;
    cTextureSet* set = sets ? sets->GetTextureSet(handle) : nullptr;
    if (!set) return false;
    int32_t found = 0;
    for (int32_t type = 0; type < NUM_DECAL_TYPES; ++type) {
        const tDecalTypeInfo& info = TYPES[type];
        mWorldTextures[type] = info.mWorldTexture[0] ? set->FindTexture(info.mWorldTexture) : -1;
        mScreenTextures[type] = info.mScreenTexture[0] ? set->FindTexture(info.mScreenTexture) : -1;
        found += mWorldTextures[type] >= 0 ? 1 : 0;
    }
    mTexturesFound = true;
    dbLog("[DECAL] decal textures looked up in shared texture set %d: %d types have a world texture\n", handle,
          found);
    return true;
}

int32_t cDecalManager::AddDecal(float time, const COORD4& colour, const COORD3& centre, const COORD3& up,
                                const COORD3& direction, const COORD3& forward, float size, int32_t type,
                                cPhysicsObject* target) {
    const int32_t slot = mWorld.AddDecal(time, colour, centre, up, direction, forward, size, type, target);
    if (slot >= 0) ++mDecalsMade;
    return slot;
}

int32_t cDecalManager::AddParticleDecal(bool castFlag, int32_t castKind, const tParticleDecalHit& hit,
                                        const COORD3& point, const COORD3& normal, float time, cPhysicsObject* body) {
    // A hit with a material flag and kind 11 takes no decal. The other hits go on to merging or
    // adding, and just a new slot is counted and registered for the search.
    if (castFlag && castKind == 11) return -1;
    const int32_t slot = mWorld.AddFromParticleHit(hit, point, normal, time, body);
    if (slot >= 0) {
        ++mDecalsMade;
        mWorld.RegisterForSearch(slot, point, normal);
    }
    return slot;
}

void cDecalManager::ManagerCallback(bool flag) {
    if (!flag) return;
    cMutexLock lock(mMutex);
    mClearRequested = true;
}

// Only asks for the clear, under the lock, since the lists may be in use on the main thread; the
// next Update carries it out.
void cDecalManager::DeviceCallback() {
    cMutexLock lock(mMutex);
    mClearRequested = true;
    if (mLayers) mLayers->DeviceReset(mProjector);
}

void cDecalManager::Update(float time, cParticleDecalHitList* hits) {
    {
        // The draw side only asks for the clear: the lists are the main thread's.
        cMutexLock lock(mMutex);
        if (mClearRequested) {
            mWorld.Clear();
            mScreen.Clear();
            mClearRequested = false;
        }
    }
    LookUpTextures();
    const tTicks start = StartDecalTimer();
    // The order matters: the frame's upload list and add limit must be fresh before hits can add
    // decals, and the projector must have emptied its queue before hits fill it.
    mWorld.BeginFrame();
    mWorld.ExpireSearchable(time);
    mProjector.BeginFrame();
    // The layer draws' record is a frame's: kept longer it would grow with every stained draw.
    if (mLayers) mLayers->ClearLog();
    // The particle effects carry no decal type yet, so in the game nothing fills the hit list.
    if (hits && hits->GetCount() > 0) UpdateParticleHits(time, *hits);
    mTime = time;
    AddDecalTime("Decal:Update", start);
}

void cDecalManager::SetViewFrom(cRenderView* view) {
    mView = tDecalView();
    if (!view) return;
    cCameraRecord camera = view->GetCamera();
    mView.mView = camera.GetViewMatrix();
    mView.mNear = camera.mNear;
    MATRIX44 projection;
    view->GetProjection(projection);
    mView.mScaleX = projection.m[0];
    mView.mScaleY = projection.m[5];
    // LensSplat divides by both scales, so a view with a scale that is zero, negative or not
    // finite is marked as unusable.
    mView.mValid = std::isfinite(mView.mScaleX) && std::isfinite(mView.mScaleY) && mView.mScaleX > 0.0f &&
                   mView.mScaleY > 0.0f;
}

bool cDecalManager::IsMiniGameRunning() const {
    cAIManager* ai = mScene ? mScene->GetAIManager() : nullptr;
    cMiniGameManager* minigames = ai ? ai->GetMiniGameManager() : nullptr;
    if (!minigames || minigames->GetCurrentMiniGame() == cMiniGameManager::MINIGAME_NONE) return false;
    cMiniGameInterface* game = minigames->GetMiniGameByType(minigames->GetCurrentMiniGame());
    return game && game->IsPlaying();
}

// Casts one hit's path, first as a ray and then, if that misses, as a sphere of the particle's
// size. On success point, normal and rayHit are filled, with rayHit.mObject set; on failure point
// and normal stay as the caller left them. The cast number picks the phantom, so it must not be
// negative.
bool cDecalManager::CastParticle(const tParticleDecalHit& hit, int32_t cast, cRayCastHit& rayHit, COORD3& point,
                                 COORD3& normal) const {
    rayHit = cRayCastHit();
    cPhysicsPhantomObject* phantom = cast < GetPhantomCount() ? mPhantoms[cast] : nullptr;
    const tTicks start = StartDecalTimer();
    if (phantom) {
        // The record's swept box, grown to hold the path itself: a particle's box that misses its own
        // path would let the cast see nothing.
        const float r = hit.mSize > 0.0f && std::isfinite(hit.mSize) ? hit.mSize : 0.0f;
        physics::tVector low{std::min({hit.mBoxMin.x, hit.mPrevious.x, hit.mCurrent.x}) - r,
                             std::min({hit.mBoxMin.y, hit.mPrevious.y, hit.mCurrent.y}) - r,
                             std::min({hit.mBoxMin.z, hit.mPrevious.z, hit.mCurrent.z}) - r};
        physics::tVector high{std::max({hit.mBoxMax.x, hit.mPrevious.x, hit.mCurrent.x}) + r,
                              std::max({hit.mBoxMax.y, hit.mPrevious.y, hit.mCurrent.y}) + r,
                              std::max({hit.mBoxMax.z, hit.mPrevious.z, hit.mCurrent.z}) + r};
        physics::SetPhantomAabb(phantom->mPhantom, low, high);
    }
    const tShapeCastRay ray{hit.mPrevious, hit.mCurrent, nullptr};
    WorldShapeCast(phantom, &ray, &rayHit, 1, true);
    AddDecalTime("Decal:Update RayCastFast", start);
    const COORD3 travel = hit.mCurrent - hit.mPrevious;
    bool found = rayHit.mObject && rayHit.mFraction >= 0.0f;
    if (found) {
        point = hit.mPrevious + travel * rayHit.mFraction;
        normal = rayHit.mNormal.LengthSquared() > 0.0f ? Unit(rayHit.mNormal) : Unit(-travel);
    } else if (hit.mSize > 0.0f && travel.LengthSquared() > 0.0f) {
        const tTicks sweepStart = StartDecalTimer();
        cPhysicsObject* object = nullptr;
        COORD3 at;
        // What the ray missed and a sphere of the particle's size meets; static geometry the ray
        // would have found already.
        if (WorldSphereSweep(nullptr, hit.mPrevious, hit.mCurrent, hit.mSize, phantom, &object, &at, false, false,
                             nullptr) &&
            object && object->mType != 1) {
            found = true;
            rayHit.mObject = object;
            // The sweep gives a place but no surface normal, so the way back along the path stands
            // in for it and the fraction is set to 0.
            rayHit.mFraction = 0.0f;
            point = at;
            normal = Unit(-travel);
            rayHit.mNormal = normal;
        }
        AddDecalTime("Decal:Update RayCast", sweepStart);
    }
    AddDecalTime("Decal:Update Havok", start);
    return found;
}

void cDecalManager::SpawnSplash(const tParticleDecalHit& hit, const COORD3& point, const COORD3& normal) {
    const int32_t effect = mEffects[hit.mDecalType];
    if (effect < 0) return;
    const COORD3 travel = hit.mCurrent - hit.mPrevious;
    const COORD3 d = travel.LengthSquared() > 0.0f ? Unit(travel) : -normal;
    // Mirrors the path at the surface: falling along (0, -1, 0) onto a floor with normal (0, 1, 0)
    // gives a dot product of -1 and so a splash straight up. The start lies 0.01 off the surface.
    const COORD3 reflected = d - normal * (2.0f * Dot(d, normal));
    const COORD3 at = point + normal * 0.01f;
    cParticleEffectManager& effects = cParticleEffectManager::Instance();
    const int32_t handle = effects.StartEffect(effect, nullptr, at, reflected, 0, 0);
    if (handle < 0) return;
    effects.SetPositionAndDirection(handle, at, reflected);
    effects.SetBlobParam(handle, hit.mParameter);
    dbLog("[DECAL] splash of type %d at (%.2f, %.2f, %.2f)\n", hit.mDecalType, static_cast<double>(at.x),
          static_cast<double>(at.y), static_cast<double>(at.z));
}

// Finds where the particle crossed a plane two units past the near distance. The old position is
// seen through the previous view and the new one through the current view, so a camera moving
// through still drops is hit as well.
bool cDecalManager::LensSplat(const tParticleDecalHit& hit, float time) {
    if (!mView.mValid) return false;
    const COORD3 a = mPreviousView.TransformPoint(hit.mPrevious);
    const COORD3 b = mView.mView.TransformPoint(hit.mCurrent);
    const float k = mView.mNear + 2.0f;
    // A product of 0 or more means that both ends are on one side or one touches the plane. Past
    // this test the depths differ, so the division is sound: with k = 2, going from 4 to 1 gives t
    // = 2 / 3.
    if ((a.z - k) * (b.z - k) >= 0.0f) return false;
    const float t = (k - a.z) / (b.z - a.z);
    const float x = a.x + (b.x - a.x) * t;
    const float y = a.y + (b.y - a.y) * t;
    // Half the width of the view at that depth with a fifth added, so drops just outside the
    // picture still count.
    const float s = 1.2f * k / mView.mScaleX;
    const float m = 1.2f * k / mView.mScaleY;
    if (!(std::fabs(x) < s && std::fabs(y) < m)) return false;
    const float nx = x / s;
    const float ny = y / m;
    const float r = std::sqrt(nx * nx + ny * ny);
    // The splats are pushed out towards the lens's rim; one dead in the middle stays there.
    const float w = r > 0.0f ? (1.0f - 0.9f) / std::sqrt(r) + 0.9f / r : 0.0f;
    // The new distance from the middle is 0.1 * sqrt(r) + 0.9: a drop at r = 0.25 has w = 3.8 and
    // lands at 0.95, while one at r = 1 stays where it is.
    const COORD3 at(w * nx * s, w * ny * m, k);
    tParticleDecalHit splat = hit;
    splat.mSize = hit.mSize * LENS_SPLAT_SCALE;
    mScreen.AddFromParticleHit(splat, at, COORD3(0.0f, 0.0f, -1.0f), time, nullptr);
    return true;
}

void cDecalManager::UpdateParticleHits(float time, cParticleDecalHitList& hits) {
    if (!mViewSaved) {
        mPreviousView = mView.mView;
        mViewSaved = true;
    }
    cAIManager* ai = mScene ? mScene->GetAIManager() : nullptr;
    const bool suppressed = gConfig.disable_minigame_decals && IsMiniGameRunning();
    bool handled = false;
    int32_t cast = 0;
    // The index moves on only for a record that stays. After RemoveAt the same index is examined
    // again, as another record may have taken that place.
    for (int32_t n = 0; n < hits.GetCount();) {
        const tParticleDecalHit& hit = hits.Get(n);
        const tDecalTypeInfo* info = GetDecalTypeInfo(hit.mDecalType);
        if (!info || !Finite(hit.mPrevious) || !Finite(hit.mCurrent)) {
            ++n;
            continue;
        }
        // One phantom a record: the records past them wait for the next frame.
        if (cast >= MAX_CASTS_PER_FRAME) break;
        handled = true;
        cRayCastHit rayHit;
        COORD3 point;
        COORD3 normal;
        const bool found = !suppressed && CastParticle(hit, cast, rayHit, point, normal);
        ++cast;
        bool consume = false;
        bool mark = false;
        bool projected = false;
        if (found) {
            // Without an AI manager both flags stay false, so the hit can still leave a world
            // decal but is not projected, and it is consumed only by a lens splat.
            if (ai) ai->ClassifyRayHit(hit.mPrevious, hit.mCurrent, rayHit, hit.mDecalType, &consume, &mark);
            cPhysicsObject* body = rayHit.mObject;
            if (mark && (body->mMask & DECAL_COLLISION_FLAG)) {
                // Characters take the stain as a projection onto their skin, not as a world decal.
                const tShotTarget owner = ClassifyShotHit(body);
                if (owner.mKind == SHOT_HIT_ACTOR || owner.mKind == SHOT_HIT_ZOMBIE)
                    projected = mProjector.QueueProjection(owner.mObject, point, hit.mCurrent - hit.mPrevious,
                                                           hit.mSize, hit.mDecalType, time,
                                                           GetWorldTexture(hit.mDecalType));
            }
            // Group 26 makes a splash in place of a world decal, and it does so even if the hit
            // was also projected onto a character.
            if (info->mSearchGroup == 26) {
                SpawnSplash(hit, point, normal);
            } else if (!projected) {
                const int32_t slot =
                    AddParticleDecal(rayHit.mHasMaterial, rayHit.mMaterial, hit, point, normal, time, body);
                if (slot >= 0 && info->mSearchGroup == 3 && hit.mDecalType == EMITTERDECAL_MOLOTOV_COCKTAIL &&
                    mEffects[hit.mDecalType] >= 0) {
                    cParticleEffectManager& effects = cParticleEffectManager::Instance();
                    tDecalRenderInfo& render = mWorld.GetRenderInfo(slot);
                    if (render.mEffect >= 0) effects.StopEffect(render.mEffect);
                    // The effect belongs to the decal from here on: RemoveDecal stops it when the
                    // decal expires, is pushed out or is cleared.
                    render.mEffect = effects.StartEffect(mEffects[hit.mDecalType], nullptr, point, normal, 0, 0);
                    if (render.mEffect >= 0) effects.SetPositionAndDirection(render.mEffect, point, normal);
                }
            }
        }
        // LensSplat adds a decal as it tests, so it stands last and runs only when the cheaper
        // conditions hold. It does not depend on the cast, so a particle that met nothing can
        // still reach the lens.
        const bool splat = mServices->CanLensSplat() && info->mScreenTexture[0] != '\0' && LensSplat(hit, time);
        if (consume || splat) {
            // The sound comes before the removal because hit refers into the list. A lens splat
            // passes no position, and a stain on a character makes no sound here.
            if (!projected) cAudioManager::Instance().NotifyDecal(hit.mDecalType, splat ? nullptr : &point);
            hits.RemoveAt(n);
            continue;
        }
        ++n;
    }
    // Saved after the loop, as the hits above needed the view of the previous call.
    mPreviousView = mView.mView;
    if (handled) hits.Update(time);
}

void cDecalManager::ClearAll() {
    mWorld.Clear();
    mScreen.Clear();
}

// Forgets who is stained and who leaves prints, but leaves the decals in both lists; ClearAll is
// the call for those.
void cDecalManager::ResetTransientState() {
    mProjector.Reset();
    for (tFootprintState& state : mFootprints) {
        state.mStepsLeft = 0;
        state.mSteppedType = -1;
    }
}

// Looks up the model behind a body and asks whether it was drawn in the current frame, counting
// one drawn without a frustum test. A body that is neither a prop nor a human actor has no model
// here and gives false, as does a missing model.
bool IsDecalTargetDrawn(const cPhysicsObject* target) {
    const tShotTarget owner = ClassifyShotHit(target);
    const cModel* model = nullptr;
    if (owner.mKind == SHOT_HIT_PROP)
        model = static_cast<const cProp*>(owner.mObject)->mModelInstance;
    else if (owner.mKind == SHOT_HIT_ACTOR)
        if (const auto* human = dynamic_cast<const cHumanActor*>(static_cast<const cGameActor*>(owner.mObject)))
            model = human->GetModel();
    const uint32_t frame = RenderObjectExists() ? cSubmitRender::Instance().GetFrameNumber() : 0u;
    return model != nullptr &&
           (model->GetDrawnFlags(frame) & (cModel::DRAWN_IN_FRUSTUM | cModel::DRAWN_UNTESTED)) != 0;
}

int32_t GetFootwearDecalType(const cGameActor* actor) {
    // No shoe type maps to one of the five prints yet: every player leaves shoeprints.
    return actor && actor->IsPlayer() ? EMITTERDECAL_SHOEPRINT : -1;
}

// Called with a foot's position. On a decal it reloads the player's steps and leaves no print; off
// it, each call uses up one step and leaves a paler print.
void cDecalManager::PlaceFootprint(cGameActor* actor, const COORD3& foot, const COORD3& heading) {
    if (!actor || !Finite(foot)) return;
    const int32_t player = actor->GetPlayerIndex();
    if (player < 0 || player >= NUM_FOOTPRINT_PLAYERS) return;
    tFootprintState& state = mFootprints[player];
    const int32_t under = FindDecalTypeAt(foot);
    const tDecalTypeInfo* info = GetDecalTypeInfo(under);
    // A type of family -2 is treated like bare ground: it does not reload the steps, and prints go
    // on being left across it.
    if (info && info->mFamily != -2) {
        state.mSteppedType = under;
        state.mColour = GetFootprintColour(under);
        if (state.mStepsLeft != FOOTPRINT_STEPS) dbLog("[DECAL] player %d stepped into decal type %d\n", player, under);
        state.mStepsLeft = FOOTPRINT_STEPS;
        return;
    }
    if (state.mStepsLeft <= 0) return;
    const int32_t print = GetFootwearDecalType(actor);
    if (print >= 0) {
        COORD4 colour = GetFootprintColour(state.mSteppedType);
        // The first print has the full alpha and the last one 1 / FOOTPRINT_STEPS of it, since the
        // count is lowered only after the print.
        colour.w *= static_cast<float>(state.mStepsLeft) / static_cast<float>(FOOTPRINT_STEPS);
        cScene* scene = actor->GetGameScene();
        cAIManager* ai = scene ? scene->GetAIManager() : nullptr;
        if (cAVManager* av = ai ? ai->GetAVManager() : nullptr) {
            // The ray runs from one footprint size above the foot to the same distance below, so a
            // foot slightly off or inside the floor still finds it.
            const COORD3 up(0.0f, FOOTPRINT_SIZE, 0.0f);
            const int32_t slot =
                av->DecalAlongRay(foot + up, foot - up, heading, print, FOOTPRINT_SIZE, colour, 100.0f);
            dbLog("[DECAL] footprint of player %d: type %d, alpha %.4f, slot %d, foot %d\n", player, print,
                  static_cast<double>(colour.w), slot, av->GetFootprintFoot(player));
        }
    }
    // The step is spent even if no print could be placed, so the stain wears off at the same pace
    // everywhere.
    --state.mStepsLeft;
}
