// The decal manager's two costs, each beside a reference in the same run: AddDecal onto a 5,000-triangle
// floor against a plain loop that clips the same triangles by the same six planes into an array, and
// the frame update with 32 particle hits onto that floor against the same 32 phantom casts made
// directly; and the draw preparation of 1,024 world decals against std::sort and a plain copy; the sample character drawn
// through its skinned decal layers with a stain baked in that frame against its plain draw. Each reports its nanoseconds per call and its time as a multiple of its reference ("ratio").
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <memory>
#include <vector>

#include "bench/render/benchrender.h"
#include "library/physicslib/common/physicslib.h"
#include "library/physicslib/common/physicsobject.h"
#include "library/renderlib/common/factorypools.h"
#include "library/renderlib/common/model.h"
#include "library/renderlib/common/modelarchive.h"
#include "library/renderlib/common/renderobject.h"
#include "library/systemlib/common/bigfile.h"
#include "library/systemlib/common/chartz.h"
#include "platform/physics/physics.h"
#include "source/common/ai/physics/shapefactory.h"
#include "source/common/ai/physics/worldphysics.h"
#include "source/common/render/decalmanager.h"
#include "source/common/render/skinneddecallayers.h"
#include "tools/renderdata/renderdata.h"

namespace {

constexpr int32_t GRID = 50;  // 50 x 50 squares, two triangles each
constexpr float SPAN = 10.0f;
constexpr float DECAL_SIZE = 0.5f;
constexpr int32_t HITS = 32;

// A flat floor at height 0 centred on the origin, facing up.
struct tFloor {
    std::vector<float> mVertices;
    std::vector<uint32_t> mIndices;
    tCollisionShape mRecord;
    cPhysicsObject mObject;
    tFloor() {
        for (int32_t z = 0; z <= GRID; ++z)
            for (int32_t x = 0; x <= GRID; ++x) {
                mVertices.push_back(SPAN * (static_cast<float>(x) / GRID - 0.5f));
                mVertices.push_back(0.0f);
                mVertices.push_back(SPAN * (static_cast<float>(z) / GRID - 0.5f));
            }
        for (int32_t z = 0; z < GRID; ++z)
            for (int32_t x = 0; x < GRID; ++x) {
                const uint32_t a = static_cast<uint32_t>(z * (GRID + 1) + x), b = a + 1, c = a + GRID + 1, d = c + 1;
                mIndices.insert(mIndices.end(), {a, c, b, b, c, d});
            }
        mRecord.mKind = SHAPE_RECORD_MESH;
        mRecord.mHasMesh = true;
        mRecord.mMesh.mVertexCount = static_cast<int32_t>(mVertices.size() / 3);
        mRecord.mMesh.mTriangleCount = static_cast<int32_t>(mIndices.size() / 3);
        mRecord.mMesh.mVertices = mVertices.data();
        mRecord.mMesh.mIndices = mIndices.data();
        mRecord.mMesh.mIndexSize = 4;
        mObject.mShapeRecord = &mRecord;
    }
};

// The reference: the triangles facing the decal clipped by the box's six planes into an array.
struct tPlainClip {
    std::vector<COORD3> mOut;
    int32_t Clip(const tFloor& floor, const COORD3& centre, float half) {
        const COORD4 planes[6] = {{1, 0, 0, half - centre.x},  {-1, 0, 0, half + centre.x},
                                  {0, 1, 0, half - centre.y},  {0, -1, 0, half + centre.y},
                                  {0, 0, 1, half - centre.z},  {0, 0, -1, half + centre.z}};
        mOut.clear();
        std::vector<COORD3> polygon, next;
        const float* v = floor.mVertices.data();
        for (size_t t = 0; t + 2 < floor.mIndices.size(); t += 3) {
            polygon.clear();
            for (int32_t k = 0; k < 3; ++k) {
                const uint32_t n = floor.mIndices[t + k];
                polygon.emplace_back(v[3 * n], v[3 * n + 1], v[3 * n + 2]);
            }
            const COORD3 face = Cross(polygon[1] - polygon[0], polygon[2] - polygon[0]);
            if (!(face.y > 0.15f * face.Length())) continue;
            for (const COORD4& plane : planes) {
                next.clear();
                for (size_t i = 0; i < polygon.size(); ++i) {
                    const COORD3& a = polygon[i];
                    const COORD3& b = polygon[(i + 1) % polygon.size()];
                    const float da = plane.x * a.x + plane.y * a.y + plane.z * a.z + plane.w;
                    const float db = plane.x * b.x + plane.y * b.y + plane.z * b.z + plane.w;
                    if (da >= 0.0f) next.push_back(a);
                    if ((da >= 0.0f) != (db >= 0.0f)) next.push_back(a + (b - a) * (da / (da - db)));
                }
                polygon.swap(next);
                if (polygon.empty()) break;
            }
            for (size_t k = 1; k + 1 < polygon.size(); ++k) mOut.insert(mOut.end(), {polygon[0], polygon[k], polygon[k + 1]});
        }
        return static_cast<int32_t>(mOut.size());
    }
};

// The game's charts, which the decals count into, as the engine's start makes them.
bool MakeDecalWorld() {
    if (gChartzManager.mMaxCounters == 0) InitChartz(256, 60, 16);
    return MakeNullDeviceRender();
}

template <typename tFrame>
double TimedNs(int64_t count, tFrame&& frame) {
    const auto start = std::chrono::steady_clock::now();
    for (int64_t i = 0; i < count; ++i) frame(i);
    return std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - start).count();
}

// Both halves timed in alternating runs of a few calls, so that a change in the machine's load falls on
// both alike rather than on whichever half ran later.
template <typename tFirst, typename tSecond>
void TimedPairNs(int64_t count, tFirst&& first, tSecond&& second, double* firstNs, double* secondNs) {
    constexpr int64_t RUN = 8;
    *firstNs = *secondNs = 0.0;
    for (int64_t done = 0; done < count; done += RUN) {
        const int64_t run = count - done < RUN ? count - done : RUN;
        *firstNs += TimedNs(run, [&](int64_t i) { first(done + i); });
        *secondNs += TimedNs(run, [&](int64_t i) { second(done + i); });
    }
}

void BM_AddDecalOntoFiveThousandTriangles(benchmark::State& state) {
    if (!MakeDecalWorld()) {
        state.SkipWithError("no null device");
        return;
    }
    cSubmitRender& render = cSubmitRender::Instance();
    tFloor floor;
    cWorldDecalList list(1024, 8192);
    const COORD3 up(0.0f, 1.0f, 0.0f), down(0.0f, -1.0f, 0.0f), forward(0.0f, 0.0f, 1.0f);
    const auto add = [&](int64_t i) {
        // A fresh frame now and then: the vertices go into the frame's memory, 128 adds a frame.
        if (i % 64 == 0) {
            render.EndFrame();
            render.BeginFrame(0.0f);
            list.BeginFrame();
        }
        const COORD3 at(0.01f * static_cast<float>(i % 100) - 0.5f, 0.0f, 0.3f);
        benchmark::DoNotOptimize(list.AddDecal(1.0f, GetDecalColour(EMITTERDECAL_COFFEE_LIGHT), at, up, down, forward,
                                               DECAL_SIZE, EMITTERDECAL_COFFEE_LIGHT, &floor.mObject));
    };
    render.BeginFrame(0.0f);
    int64_t calls = 0;
    for (auto _ : state) add(calls++);
    tPlainClip plain;
    const double addNs = TimedNs(calls, add);
    const double plainNs = TimedNs(calls, [&](int64_t i) {
        const COORD3 at(0.01f * static_cast<float>(i % 100) - 0.5f, 0.0f, 0.3f);
        benchmark::DoNotOptimize(plain.Clip(floor, at, DECAL_SIZE));
    });
    render.EndFrame();
    const double n = static_cast<double>(calls > 0 ? calls : 1);
    state.counters["ns_per_call"] = addNs / n;
    state.counters["plain_ns_per_call"] = plainNs / n;
    state.counters["ratio"] = plainNs > 0.0 ? addNs / plainNs : 0.0;
    state.counters["triangles"] = static_cast<double>(floor.mRecord.mMesh.mTriangleCount);
}
BENCHMARK(BM_AddDecalOntoFiveThousandTriangles)->Unit(benchmark::kMicrosecond);

void BM_UpdateWithThirtyTwoHits(benchmark::State& state) {
    if (!MakeDecalWorld() || (!gLibPhysics && !CreateLibPhysics(0x1100000)) ||
        (!gLibPhysics->IsSetUp() && !gLibPhysics->Setup(false))) {
        state.SkipWithError("no null device or physics world");
        return;
    }
    cSubmitRender& render = cSubmitRender::Instance();
    {
        tFloor floor;
        cShapeFactory shapes;
        tCollisionMeshDesc mesh = floor.mRecord.mMesh;
        tCollisionShapeDesc description;
        description.mKind = SHAPE_DESC_MESH;
        description.mMesh = &mesh;
        tCollisionShape* record = shapes.CreateShape(1, description);
        cPhysicsObject body(1, 0xFFFFFFFFu, 0);
        body.mShapeRecord = record;
        if (!record || !gLibPhysics->CreateRigidBody(record->mShape, COORD3(0, 0, 0), QUAT(), MOTION_FIXED, 0.0f,
                                                     &body, true, false)) {
            state.SkipWithError("no floor body");
            return;
        }
        cDecalManager* manager = cDecalManager::Create(8192, 1024, 100, HITS);
        cParticleDecalHitList hits;
        for (int32_t n = 0; n < HITS; ++n) {
            tParticleDecalHit hit;
            hit.mDecalType = EMITTERDECAL_BULLET_HOLE_LIGHT;
            const float x = -4.0f + 0.25f * static_cast<float>(n);
            hit.mPrevious = COORD3(x, 1.0f, 0.5f);
            hit.mCurrent = COORD3(x, -0.5f, 0.5f);
            hit.mBoxMin = COORD3(x, -0.5f, 0.5f);
            hit.mBoxMax = COORD3(x, 1.0f, 0.5f);
            hit.mSize = 0.1f;
            hit.mEndTime = 1e9f;
            hits.Add(hit);
        }
        // The direct half casts through phantoms of its own, placed as the update places its own.
        std::vector<cPhysicsPhantomObject*> phantoms;
        for (int32_t n = 0; n < HITS; ++n) {
            auto* phantom = new cPhysicsPhantomObject(0, cWorldPhysics::FLOOR_MASK, 0);
            phantom->mPhantom = physics::CreateAabbPhantom({}, {}, phantom, 0);
            phantom->AddToWorld();
            phantoms.push_back(phantom);
        }
        const auto update = [&](int64_t i) {
            if (i % 64 == 0) {
                render.EndFrame();
                render.BeginFrame(0.0f);
            }
            manager->Update(1.0f, &hits);
        };
        render.BeginFrame(0.0f);
        int64_t calls = 0;
        for (auto _ : state) update(calls++);
        double updateNs = 0.0, directNs = 0.0;
        TimedPairNs(calls, update, [&](int64_t) {
            for (int32_t n = 0; n < HITS; ++n) {
                const tParticleDecalHit& hit = hits.Get(n);
                physics::SetPhantomAabb(phantoms[n]->mPhantom, {hit.mBoxMin.x, hit.mBoxMin.y, hit.mBoxMin.z},
                                        {hit.mBoxMax.x, hit.mBoxMax.y, hit.mBoxMax.z});
                const tShapeCastRay ray{hit.mPrevious, hit.mCurrent, nullptr};
                cRayCastHit result;
                WorldShapeCast(phantoms[n], &ray, &result, 1, true);
                benchmark::DoNotOptimize(result.mFraction);
            }
        }, &updateNs, &directNs);
        render.EndFrame();
        const double n = static_cast<double>(calls > 0 ? calls : 1);
        state.counters["ns_per_call"] = updateNs / n;
        state.counters["direct_ns_per_call"] = directNs / n;
        state.counters["ratio"] = directNs > 0.0 ? updateNs / directNs : 0.0;
        state.counters["decals"] = manager->GetWorldList().CountActive();
        for (cPhysicsPhantomObject* phantom : phantoms) {
            phantom->RemoveFromWorld();
            physics::DestroyPhantom(phantom->mPhantom);
            delete phantom;
        }
        delete manager;
        gLibPhysics->ReleaseEntity(&body, true);
    }
}
BENCHMARK(BM_UpdateWithThirtyTwoHits)->Unit(benchmark::kMicrosecond);

}  // namespace

namespace {

// The world list's draw preparation of 1,024 decals (collection, sort, index list, batches) against the
// same keys sorted with std::sort and the same index ranges copied in a plain loop.
void BM_BuildDrawListOfAThousandDecals(benchmark::State& state) {
    if (!MakeDecalWorld()) {
        state.SkipWithError("no null device");
        return;
    }
    cSubmitRender& render = cSubmitRender::Instance();
    tFloor floor;
    cWorldDecalList list(1024, 8192);
    const COORD3 up(0.0f, 1.0f, 0.0f), down(0.0f, -1.0f, 0.0f), forward(0.0f, 0.0f, 1.0f);
    const int32_t types[4] = {EMITTERDECAL_COFFEE_LIGHT, EMITTERDECAL_BULLET_HOLE_LIGHT, EMITTERDECAL_SHOEPRINT,
                              EMITTERDECAL_BLOOD_HEAVY};
    render.BeginFrame(0.0f);
    // Small decals, each within one triangle, two triangles a decal: 1,024 decals, 6,144 indices.
    for (int32_t n = 0, added = 0; added < 1024 && n < 4096; ++n) {
        if (n % 64 == 0) {
            render.EndFrame();
            render.BeginFrame(0.0f);
            list.BeginFrame();
        }
        // Each at the same place within its square of the floor, well inside one of its two triangles.
        const COORD3 at(-4.95f + 0.2f * static_cast<float>(n % 40), 0.0f, -4.93f + 0.2f * static_cast<float>(n / 40));
        if (list.AddDecal(1.0f, GetDecalColour(types[n % 4]), at, up, down, forward, 0.02f, types[n % 4],
                          &floor.mObject) >= 0)
            ++added;
    }
    std::vector<uint16_t> indices(8192);
    int64_t calls = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(list.BuildDrawList(2.0f, indices.data(), 8192));
        ++calls;
    }
    // The reference: the drawn slots' keys sorted, then their index ranges copied out of the ring.
    struct tKey {
        int32_t mVolume;
        int32_t mRank;
        int32_t mSlot;
    };
    std::vector<tKey> keys;
    for (uint16_t slot : list.GetDrawList())
        keys.push_back({list.GetRenderInfo(slot).mLightVolume, GetDecalDrawOrder(list.GetDecal(slot).mType), slot});
    std::vector<tKey> scratch;
    double buildNs = 0.0, plainNs = 0.0;
    TimedPairNs(
        calls, [&](int64_t) { benchmark::DoNotOptimize(list.BuildDrawList(2.0f, indices.data(), 8192)); },
        [&](int64_t i) {
            scratch = keys;
            // Reversed every other call, so the sort has work like the list's own, whose slots come unsorted.
            if (i % 2) std::reverse(scratch.begin(), scratch.end());
            std::sort(scratch.begin(), scratch.end(), [](const tKey& a, const tKey& b) {
                if (a.mVolume != b.mVolume) return a.mVolume < b.mVolume;
                if (a.mRank != b.mRank) return a.mRank < b.mRank;
                return a.mSlot < b.mSlot;
            });
            int32_t count = 0;
            for (const tKey& key : scratch) {
                const tDecalRenderInfo& info = list.GetRenderInfo(key.mSlot);
                for (int32_t k = 0; k < info.mIndexCount; ++k)
                    indices[count + k] = list.GetRingIndex((info.mFirstIndex + k) % 8192);
                count += info.mIndexCount;
            }
            benchmark::DoNotOptimize(count);
        },
        &buildNs, &plainNs);
    render.EndFrame();
    const double n = static_cast<double>(calls > 0 ? calls : 1);
    state.counters["ns_per_call"] = buildNs / n;
    state.counters["plain_ns_per_call"] = plainNs / n;
    state.counters["ratio"] = plainNs > 0.0 ? buildNs / plainNs : 0.0;
    state.counters["decals"] = static_cast<double>(list.GetDrawList().size());
    state.counters["batches"] = static_cast<double>(list.GetBatches().size());
}
BENCHMARK(BM_BuildDrawListOfAThousandDecals)->Unit(benchmark::kMicrosecond);

// The sample character, stained anew each frame: its layers baked from the frame's projection and drawn
// over its surface, against the same instance's plain draw in the same frames.
void BM_LayerDrawOfAStainedCharacter(benchmark::State& state) {
    if (!MakeNullDeviceRender()) {
        state.SkipWithError("no render object");
        return;
    }
    InitRenderLibraryPools();
    std::vector<uint8_t> image;
    cBigFile archive;
    cModel model;
    if (!renderdata::MakeModelImage(renderdata::SampleCharacter(), &image) ||
        !archive.SetBuffer("character.big", image.data(), image.size(), false, false) ||
        !LoadModelResource(model, archive, MAP_RENDER, nullptr, 0, nullptr, modelarchive::LOAD_CALLER_KEEPS_MEMORY)) {
        state.SkipWithError("no sample character");
        return;
    }
    cSubmitRender& render = cSubmitRender::Instance();
    cDrawRender::DrawInstance()->BuildQueuedMaterials();
    // The pass both sides draw into.
    if (render.GetViewportInfo(0, 0) == nullptr) {
        if (!render.InitViewportPools(16, cSubmitRender::MAX_DRAW_NODES, 4, 16)) {
            state.SkipWithError("no viewport pools");
            return;
        }
        render.InitRenderTarget(0, 1, "bench");
        render.SetViewportInfo(0, 0, 4, "bench");
    }
    {
        std::unique_ptr<cModel> instance(model.CreateInstance(true));
        instance->UpdatePose(MATRIX44::MakeTranslation(COORD3(0.0f, 0.0f, 3.0f)), true);
        cSkinnedDecalProjector projector;
        cSkinnedDecalLayers layers;
        layers.Create(projector, 0.0f, 0.0f);
        cModelDecalLayers drawn(*instance, instance->GetPoseBuffer(), 0);
        double layerNs = 0.0, plainNs = 0.0;
        float time = 0.0f;
        for (auto _ : state) {
            render.BeginFrame(1.0f / 60.0f);
            render.SetRenderPass(0, 0, 2, 0, 0, 0, nullptr, nullptr);
            time += 1.0f / 60.0f;
            projector.BeginFrame();
            projector.QueueProjection(instance.get(), COORD3(0.0f, 1.5f, 3.0f), COORD3(0.0f, 0.0f, 1.0f), 0.2f,
                                      EMITTERDECAL_BLOOD_LIGHT, time, -1);
            int32_t slot = -1;
            for (int32_t n = 0; n < cSkinnedDecalProjector::NUM_TARGETS && slot < 0; ++n)
                if (projector.GetTarget(n).mModel == instance.get()) slot = n;
            const auto t0 = std::chrono::steady_clock::now();
            layers.DrawModelLayers(projector, slot, instance.get(), drawn, true, false, time, nullptr);
            layerNs += std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - t0).count();
            const auto t1 = std::chrono::steady_clock::now();
            instance->Draw(instance->GetPoseBuffer(), 0, false, 0, 0, false, 0, 0, 0);
            plainNs += std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - t1).count();
            layers.ClearLog();
            render.EndFrame();
        }
        layers.Release(projector);
        const double n = static_cast<double>(state.iterations());
        state.counters["ns_per_call"] = layerNs / n;
        state.counters["plain_ns_per_call"] = plainNs / n;
        state.counters["ratio"] = plainNs > 0.0 ? layerNs / plainNs : 0.0;
    }
    model = cModel{};
    ShutdownRenderLibraryPools();
}
BENCHMARK(BM_LayerDrawOfAStainedCharacter)->Unit(benchmark::kMicrosecond);

}  // namespace
