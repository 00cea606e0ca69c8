// Fuzz target of the decal projection: any bytes as a collision mesh (index width, counts, vertices,
// indices) and a decal request (centre, up, direction, forward, size, type, time) through AddDecal and
// AddFromParticleHit on a target made from it, into small rings so that they wrap. Every result is a
// slot of the list or -1, and the rings hold only indices inside them. Then the same bytes as two
// particle positions through the lens splat: its placement is a finite point.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "fuzz/renderfuzz.h"
#include "library/physicslib/common/physicsobject.h"
#include "source/common/ai/physics/shapefactory.h"
#include "source/common/render/decalmanager.h"

namespace {

using fuzzsupport::Check;

// Reads values off the input; past its end everything reads as zero.
class cReader {
public:
    cReader(const uint8_t* data, size_t size) : mData(data), mSize(size) {}
    void Bytes(void* out, size_t count) {
        auto* bytes = static_cast<uint8_t*>(out);
        for (size_t n = 0; n < count; ++n) bytes[n] = mOffset < mSize ? mData[mOffset++] : 0;
    }
    template <typename T>
    T Read() {
        T value{};
        Bytes(&value, sizeof(value));
        return value;
    }
    COORD3 Point() {
        const float x = Read<float>(), y = Read<float>(), z = Read<float>();
        return COORD3(x, y, z);
    }

private:
    const uint8_t* mData;
    size_t mSize;
    size_t mOffset = 0;
};

class cSplattingServices : public cDecalServices {
public:
    bool CanLensSplat() override { return true; }
};

constexpr int32_t CAPACITY = 8;
constexpr int32_t RING = 96;

void CheckList(const cWorldDecalList& list, int32_t slot) {
    Check(slot >= -1 && slot < list.GetCapacity());
    Check(list.GetIndexWrite() >= 0 && list.GetIndexWrite() < RING);
    Check(list.GetVertexWrite() >= 0 && list.GetVertexWrite() < RING);
    Check(list.GetLastVertexCount() >= 0 && list.GetLastVertexCount() <= RING);
    for (int32_t n = 0; n < RING; ++n) Check(list.GetRingIndex(n) < RING);
    for (int32_t s = 0; s < list.GetCapacity(); ++s) {
        const tDecalRenderInfo& info = list.GetRenderInfo(s);
        if (!list.GetDecal(s).mActive) continue;
        Check(info.mFirstIndex >= 0 && info.mFirstIndex < RING && info.mIndexCount >= 0 && info.mIndexCount <= RING);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > (1u << 16)) return 0;
    cSubmitRender& render = fuzzsupport::NullRenderObject();
    render.BeginFrame(0.0f);
    cReader in(data, size);

    static const int32_t WIDTHS[] = {0, 1, 2, 4, 3};
    const int32_t width = WIDTHS[in.Read<uint8_t>() % 5];
    const int32_t vertexCount = in.Read<uint8_t>();
    const int32_t triangleCount = in.Read<uint8_t>();
    std::vector<float> vertices(static_cast<size_t>(vertexCount) * 3);
    for (float& value : vertices) value = in.Read<float>();
    const int32_t indexBytes = width == 0 ? 4 : width;
    std::vector<uint8_t> indices(static_cast<size_t>(triangleCount) * 3 * static_cast<size_t>(indexBytes));
    in.Bytes(indices.data(), indices.size());

    tCollisionShape record;
    record.mKind = SHAPE_RECORD_MESH;
    record.mHasMesh = true;
    record.mMesh.mVertexCount = vertexCount;
    record.mMesh.mTriangleCount = triangleCount;
    record.mMesh.mVertices = vertices.empty() ? nullptr : vertices.data();
    record.mMesh.mIndices = indices.empty() ? nullptr : indices.data();
    record.mMesh.mIndexSize = width;
    cPhysicsObject target;
    target.mShapeRecord = &record;

    const COORD3 centre = in.Point(), up = in.Point(), direction = in.Point(), forward = in.Point();
    const float decalSize = in.Read<float>();
    const int32_t type = in.Read<int32_t>();
    const float time = in.Read<float>();

    cWorldDecalList list(CAPACITY, RING);
    for (int32_t round = 0; round < 3; ++round) {
        const int32_t slot =
            list.AddDecal(time, GetDecalColour(type), centre, up, direction, forward, decalSize, type, &target);
        CheckList(list, slot);
        tParticleDecalHit hit;
        hit.mDecalType = type;
        hit.mPrevious = centre + up;
        hit.mCurrent = centre;
        hit.mSize = decalSize;
        CheckList(list, list.AddFromParticleHit(hit, centre, up, time, &target));
    }
    list.RemoveOnObject(&target);
    Check(list.CountActive() == 0);

    // The lens splat over any two finite positions: no physics world here, so nothing is hit.
    const COORD3 from = in.Point(), to = in.Point();
    if (std::isfinite(from.x) && std::isfinite(from.y) && std::isfinite(from.z) && std::isfinite(to.x) &&
        std::isfinite(to.y) && std::isfinite(to.z)) {
        static cDecalManager* manager = cDecalManager::Create(RING, CAPACITY, CAPACITY, 0);
        static cSplattingServices splatting;
        manager->SetServices(&splatting);
        manager->ClearAll();
        tDecalView view;
        view.mNear = 0.1f;
        view.mValid = true;
        manager->SetView(view);
        cParticleDecalHitList hits;
        tParticleDecalHit hit;
        hit.mDecalType = EMITTERDECAL_BLOOD_LIGHT;
        hit.mPrevious = from;
        hit.mCurrent = to;
        hit.mSize = 0.5f;
        hits.Add(hit);
        manager->Update(1.0f, &hits);
        const cScreenDecalList& screen = manager->GetScreenList();
        for (int32_t s = 0; s < screen.GetCapacity(); ++s) {
            if (!screen.GetDecal(s).mActive) continue;
            const COORD3& at = screen.GetDecal(s).mPosition;
            Check(std::isfinite(at.x) && std::isfinite(at.y) && std::isfinite(at.z));
        }
    }
    render.EndFrame();
    return 0;
}
