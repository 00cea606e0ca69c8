// The render back end's small utility routines.
#include "library/renderlib/common/renderutilities.h"

#include <cmath>
#include <cstring>

#include "library/renderlib/common/bonechainsolver.h"
#include "library/renderlib/common/debugrender.h"
#include "library/renderlib/common/renderobject.h"
#include "library/renderlib/common/texturemanager.h"
#include "library/systemlib/common/debug.h"
#include "platform/graphics/graphics.h"

namespace {

// Draws polygon edges as debug lines, toggles pairs in a caller's array, normalises quaternions,
// blends poses and copies per-instance data into a texture. The routines are independent of one
// another and keep no state here. They work on records the caller passes in, or reach the debug
// renderer, the chain targets and the submit renderer through global functions. The polygon and
// texture routines check counts and pointers before they touch memory.
constexpr float POLYGON_EDGE_COLOUR[4] = {1.0f, 1.0f, 0.5f, 1.0f};
constexpr float POLYGON_EDGE_DURATION = 0.01f;

}  // namespace

bool GetPolygonSetFlagBit1(const tConvexPolygonSet& set) {
    return (set.mFlags & tConvexPolygonSet::FLAG_DRAW_EDGES) != 0;
}

int32_t DrawPolygonEdges(const tConvexPolygonSet& set) {
    cDebugRender* debug = GetDebugRender();
    // The set's edge flag is not looked at here, so a caller that wants it honoured must ask
    // GetPolygonSetFlagBit1 first.
    if (debug == nullptr || set.mVertices == nullptr || set.mIndices == nullptr || set.mRunLengths == nullptr) return 0;
    auto vertex = [&](int32_t index) { return index >= 0 && index < set.mVertexCount; };
    int32_t lines = 0;
    // 64 bits wide, so that adding a large run length from the data cannot overflow before the
    // comparison with the index count.
    int64_t first = 0;
    for (int32_t polygon = 0; polygon < set.mPolygonCount; ++polygon) {
        const int64_t length = set.mRunLengths[polygon];
        // Stops instead of skipping, because the start of each later run is the sum of the lengths
        // before it.
        if (length < 0 || first + length > set.mIndexCount) break;
        for (int64_t k = 0; k < length; ++k) {
            const int32_t from = set.mIndices[first + k];
            // The modulo closes the outline: in a run of 4, k = 3 gives (3 + 1) % 4 = 0. An empty
            // run never gets here, so there is no division by zero.
            const int32_t to = set.mIndices[first + (k + 1) % length];
            if (!vertex(from) || !vertex(to)) continue;
            debug->DrawLineSimple(set.mVertices[from], set.mVertices[to], POLYGON_EDGE_COLOUR, POLYGON_EDGE_DURATION,
                                  0);
            ++lines;
        }
        first += length;
    }
    return lines;
}

bool TogglePair(int32_t* count, tTogglePair* pairs, int32_t capacity, int32_t a, int32_t b) {
    if (count == nullptr || pairs == nullptr) return false;
    if (capacity < 0) capacity = 0;
    int32_t& n = *count;
    if (n < 0) n = 0;
    if (n > capacity) n = capacity;
    for (int32_t i = 0; i < n; ++i) {
        if (pairs[i].mB != b || pairs[i].mA != a) continue;
        // Closing the gap this way costs no shifting but changes the order, so callers must not
        // keep indices into the list across a call.
        pairs[i] = pairs[n - 1];
        --n;
        return false;
    }
    // A full list would be written past its end.
    if (n >= capacity) {
        dbPrintf("TogglePair: the list of %d pairs is full; (%d, %d) is not added\n", capacity, a, b);
        return false;
    }
    pairs[n++] = tTogglePair{b, a};
    return true;
}

QUAT NormaliseQuaternion(const QUAT& quaternion) {
    // GetNormalized divides by the length unguarded: a zero quaternion would give not-a-numbers.
    if (quaternion.Dot(quaternion) == 0.0f) return QUAT{};
    return quaternion.GetNormalized();
}

void InitPoseRecord(tPoseRecord& record) { record = tPoseRecord{}; }

void BlendPoseRecord(tPoseRecord& result, const tPoseRecord& a, const tPoseRecord& b, float t) {
    tPoseRecord blended;
    const float s = 1.0f - t;
    blended.mPosition = COORD4(a.mPosition.XYZ() * s + b.mPosition.XYZ() * t, 1.0f);
    blended.mVector = COORD4(a.mVector.XYZ() * s + b.mVector.XYZ() * t, 0.0f);
    // The choice ignores t: with a weight of 0.2 in a, the identifying words come from a even at t
    // = 0.9.
    const tPoseRecord& source = a.mWeight > 0.0f ? a : b;
    blended.mId = source.mId;
    blended.mSubId = source.mSubId;
    blended.mFlag = source.mFlag;
    // Written last, so that the result may be one of the two records.
    result = blended;
}

void SetChainTargetRecord(tChainTargetRecord& record, int32_t id) {
    // mPointer and mValue keep what an earlier call put there; the longer overload replaces them
    // too.
    record.mId = id;
    ResetChainTargets();
}

void SetChainTargetRecord(tChainTargetRecord& record, int32_t id, const void* pointer, int32_t value) {
    record.mId = id;
    record.mPointer = pointer;
    record.mValue = value;
    ResetChainTargets();
}

void SetCachedPair(int32_t (&pair)[2]) {
    pair[0] = -1;
    pair[1] = -1;
}

bool CopyInstanceDataToTexture(const tActorInstanceData& data) {
    cSubmitRender& render = cSubmitRender::Instance();
    const tTexture* texture = render.GetTexture(data.mTexture);
    if (texture == nullptr || data.mCount < 0 || (data.mCount > 0 && data.mData == nullptr)) return false;
    // The device's own size of level 0 (it may have fitted the texture to its limits); both devices lay
    // a level out with tight rows, so the level holds exactly this many bytes.
    graphics::cDevice* device = render.GetDevice();
    graphics::tSurfaceDesc level0;
    // Stays 0 without a device, a device texture or a level description, which refuses any copy of
    // one or more instances below.
    const uint64_t capacity =
        device != nullptr && texture->mHWTexture.mDeviceTexture != 0 &&
                device->GetLevelDesc(texture->mHWTexture.mDeviceTexture, 0, level0) == graphics::D3D_OK
            ? graphics::GetLockLevelBytes(level0.mFormat, level0.mWidth, level0.mHeight)
            : 0;
    // Widened before the multiplication: 100,000,000 instances make 4,800,000,000 bytes, more than
    // 32 bits hold.
    const uint64_t bytes = static_cast<uint64_t>(data.mCount) * tActorInstanceData::INSTANCE_BYTES;
    // The count comes with the actor, not the texture: more than level 0 holds would write past it.
    if (bytes > capacity) {
        dbPrintf("CopyInstanceDataToTexture: %d instances (%llu bytes) do not fit level 0 of \"%s\" (%llu bytes)\n",
                 data.mCount, static_cast<unsigned long long>(bytes), texture->mName,
                 static_cast<unsigned long long>(capacity));
        return false;
    }
    void* texels = render.LockTexture(data.mTexture, 0, 0);
    if (texels == nullptr) return false;
    // With a count of 0 mData may be null, and memcpy must not be given a null pointer even for 0
    // bytes.
    if (bytes > 0) std::memcpy(texels, data.mData, bytes);
    render.UnlockTexture(data.mTexture);
    return true;
}
