// The bouncable's search for its next zombie among 120 zombie bodies, through the AABB phantom's
// overlap list and rays against what it lists, side by side in each iteration with the search that
// casts a ray to every zombie of the pool against every body. Reports searches per second both ways
// and the speed-up.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdint>
#include <memory>
#include <vector>

#include "library/physicslib/common/physicsobject.h"
#include "source/common/ai/environmentmanager/bouncable.h"
#include "source/common/ai/environmentmanager/environmentmanager.h"
#include "source/common/ai/environmentmanager/gameobjectfactory.h"
#include "source/common/ai/environmentmanager/tests/testitems.h"
#include "source/common/ai/tests/lonezombie.h"
#include "source/common/ai/zombieinfo.h"
#include "source/common/assets/assetfactoryobjects/item/infoitems.h"
#include "source/common/assets/assetfactoryobjects/item/weapon/playerweaponitem.h"
#include "source/common/core/broadcastevents.h"

namespace {

// Each iteration runs 1,000 searches through the bouncable and then 1,000 through
// SearchEveryZombie, from the same start points and with the same zombies as the hit one. The
// bouncable reaches the world through the services installed by SetBouncableServices: setting the
// phantom box refills mOverlaps, and the overlap and ray queries read that list. The exhaustive
// search ignores the list and walks mBodies. The found counts of both ways are reported next to
// the speeds, so a change in the results shows up along with a change in time.
constexpr int32_t ZOMBIES = 120;
constexpr int32_t SEARCHES = 1000;
constexpr float FIELD = 40.0f;  // the zombies stand in a square this wide
constexpr float BODY_RADIUS = 0.5f;
constexpr float CHEST = 1.0f;

// Segment against a zombie's body, a sphere about its chest.
bool RayHitsBody(const COORD3& from, const COORD3& to, const cZombieInfo& zombie) {
    const COORD3 chest = zombie.GetPosition() + COORD3(0.0f, CHEST, 0.0f);
    const COORD3 line = to - from;
    const float lengthSq = line.LengthSquared();
    // Finds the point of the segment nearest the chest, as a fraction of its length. From (0,1,0)
    // to (0,1,10) with a chest at (0.3,1,4), the dot product 40 over 100 gives 0.4, the point
    // (0,1,4), and a squared distance of 0.09, under 0.25: a hit. A segment of no length keeps 0,
    // so its start point is tested.
    float t = lengthSq > 0.0f ? Dot(chest - from, line) / lengthSq : 0.0f;
    // Without the clamp, bodies behind the start or beyond the end would count as hit.
    t = t < 0.0f ? 0.0f : (t > 1.0f ? 1.0f : t);
    return (from + line * t - chest).LengthSquared() < BODY_RADIUS * BODY_RADIUS;
}

// The world of the pool: the phantom's list is made when its box is set, as the kit keeps it current,
// and rays meet only the bodies it lists.
class cPoolWorld : public cBouncableServices {
public:
    cPoolWorld() {
        // A fixed seed gives the same field of zombies on every run; the unsigned arithmetic wraps
        // by definition.
        uint32_t seed = 12345u;
        auto next = [&seed] {
            seed = seed * 1664525u + 1013904223u;
            // Dropping the low 8 bits leaves 24, which a float holds exactly, so the result is at
            // least 0 and stays below 1.
            return static_cast<float>(seed >> 8) / static_cast<float>(1u << 24);
        };
        for (int32_t i = 0; i < ZOMBIES; ++i) {
            mBodies.push_back(std::make_unique<testsupport::cLoneZombie>());
            cZombieInfo& zombie = *mBodies.back();
            zombie.StorePosition(COORD3(next() * FIELD, 0.0f, next() * FIELD));
        }
    }
    // There is a single overlap list, so every phantom gets number 0 and the other methods ignore
    // the number.
    int32_t AddPhantom() override { return 0; }
    void SetPhantomBox(int32_t, const COORD3& low, const COORD3& high) override {
        mOverlaps.clear();
        for (const auto& body : mBodies) {
            const COORD3& p = body->GetPosition();
            // Treats a body as an upright box from its feet to 1.5 above them, widened by the
            // radius on x and z. A zombie at x 10.4 is listed for a box starting at 10.8, since
            // 10.4 + 0.5 reaches 10.9.
            if (p.x + BODY_RADIUS >= low.x && p.x - BODY_RADIUS <= high.x && p.z + BODY_RADIUS >= low.z &&
                p.z - BODY_RADIUS <= high.z && p.y + CHEST + BODY_RADIUS >= low.y && p.y <= high.y)
                mOverlaps.push_back(body.get());
        }
    }
    // Fills in pool order, not by distance, and drops whatever exceeds max.
    int32_t GetPhantomOverlaps(int32_t, tBounceCollidable* out, int32_t max) override {
        int32_t n = 0;
        for (cZombieInfo* zombie : mOverlaps)
            if (n < max) out[n++].mZombie = zombie;
        return n;
    }
    // Reports bodies other than the target and the hit zombie, so neither can block the ray meant
    // for the target. The hits come in pool order, not sorted along the ray, and once max is
    // reached no further ray test is made.
    int32_t CastRay(int32_t, const COORD3& from, const COORD3& to, const cZombieInfo* target, const cZombieInfo* hit,
                    tBounceCollidable* hits, int32_t max) override {
        int32_t n = 0;
        for (cZombieInfo* zombie : mOverlaps)
            if (zombie != target && zombie != hit && n < max && RayHitsBody(from, to, *zombie))
                hits[n++].mZombie = zombie;
        return n;
    }
    // Returning the minimum takes chance out of the search, so repeated throws from one place draw
    // the same values.
    float RandomFloat(float minimum, float) override { return minimum; }
    float GetZombieAimHeight(const cZombieInfo&, const COORD3&) override { return CHEST; }
    void Broadcast(cDynamicProp&, cBroadcastEvent&) override { ++mThrows; }

    // The search without the phantom: a ray to every zombie of the pool, against every body, keeping
    // the first five in clear view whose heads lie in the box.
    int32_t SearchEveryZombie(const COORD3& from, const cZombieInfo* hit, cZombieInfo** out) const {
        const COORD3 low = from - cBouncable::PHANTOM_HALF_EXTENTS;
        const COORD3 high = from + cBouncable::PHANTOM_HALF_EXTENTS;
        int32_t count = 0;
        for (const auto& candidate : mBodies) {
            if (count >= cBouncable::MAX_TARGETS) break;
            if (candidate.get() == hit) continue;
            const COORD3 head = candidate->GetPosition() + COORD3(0.0f, cBouncable::PERSON_HEIGHT, 0.0f);
            bool clear = true;
            // One blocker is enough to rule a candidate out, so the scan ends at the first. The
            // candidate itself and the hit zombie do not block.
            for (const auto& body : mBodies)
                if (body != candidate && body.get() != hit && RayHitsBody(from, head, *body)) {
                    clear = false;
                    break;
                }
            // Tested after the rays on purpose of the comparison: every candidate examined costs
            // its rays even when its head lies outside the box. Moving this test ahead of them
            // would make the baseline cheaper and change the reported speed-up.
            const bool inBox = head.x >= low.x && head.x <= high.x && head.y >= low.y && head.y <= high.y &&
                               head.z >= low.z && head.z <= high.z;
            if (clear && inBox) out[count++] = candidate.get();
        }
        return count;
    }

    std::vector<std::unique_ptr<testsupport::cLoneZombie>> mBodies;
    std::vector<cZombieInfo*> mOverlaps;
    int64_t mThrows = 0;
};

// A body that keeps the velocity it is given.
class cVelocityBody : public cPhysicsObject {
public:
    void SetLinearVelocity(const COORD3& velocity) override { mVelocity = velocity; }
    COORD3 GetLinearVelocity() const override { return mVelocity; }
    COORD3 mVelocity{0.0f, 0.0f, 0.0f};
};

void BM_BouncableCandidateSearchPhantomAgainstEveryZombie(benchmark::State& state) {
    cGameObjectFactory::CreateInstance();
    cPoolWorld world;
    SetBouncableServices(&world);
    auto info = testsupport::MakeItem<cBouncableInfoItem>("BounceInfo");
    auto item = testsupport::MakeItem<cPlayerWeaponItem>("Frisbee");
    item->AddChild(info.get());
    item->Finalise();
    {
        // The inner block ends the manager's life before the services pointer is cleared and the
        // factory instance is destroyed.
        cEnvironmentManager manager(nullptr);
        tDynamicPropParams params;
        params.mItem = item.get();
        params.mName = "Frisbee";
        cDynamicProp* prop = manager.CreateDynamicProp(params);
        // Stays null when the prop has no extension or the extension is no bouncable; the timed
        // loop then stops before using it.
        cBouncable* bouncable = prop->GetExtension() != nullptr ? prop->GetExtension()->AsBouncable() : nullptr;
        cVelocityBody body;
        prop->mPhysicsObject = &body;
        double phantomSeconds = 0.0;
        double everySeconds = 0.0;
        int64_t phantomFound = 0;
        int64_t everyFound = 0;
        using tClock = std::chrono::steady_clock;
        for (auto _ : state) {
            if (bouncable == nullptr) break;
            const tClock::time_point start = tClock::now();
            for (int32_t i = 0; i < SEARCHES; ++i) {
                // Cycles through the pool: 1,000 searches over 120 zombies hit the first 40 nine
                // times and the others eight times.
                cZombieInfo* hit = world.mBodies[i % ZOMBIES].get();
                // A fresh throw: the first hit makes the search.
                bouncable->Reset();
                // Set again for every throw, so that the search does not depend on what Reset
                // leaves in this pointer.
                prop->mPhysicsObject = &body;
                // Half a unit short of the zombie on z and 1 above its position, with the velocity
                // below pointing towards it. The exhaustive search repeats this offset, and the
                // two must stay equal for the counts to be comparable.
                prop->mTransform->mPosition = hit->GetPosition() + COORD3(0.0f, 1.0f, -0.5f);
                // The body keeps the last velocity it was given, so each throw has to start from a
                // fresh one.
                body.mVelocity = COORD3(0.0f, 0.0f, 10.0f);
                bouncable->BounceOffZombie(prop, hit, nullptr);
                phantomFound += bouncable->GetTargetCount();
            }
            const tClock::time_point middle = tClock::now();
            for (int32_t i = 0; i < SEARCHES; ++i) {
                cZombieInfo* hit = world.mBodies[i % ZOMBIES].get();
                cZombieInfo* targets[cBouncable::MAX_TARGETS] = {};
                everyFound += world.SearchEveryZombie(hit->GetPosition() + COORD3(0.0f, 1.0f, -0.5f), hit, targets);
                benchmark::DoNotOptimize(targets);
            }
            const tClock::time_point end = tClock::now();
            phantomSeconds += std::chrono::duration<double>(middle - start).count();
            everySeconds += std::chrono::duration<double>(end - middle).count();
        }
        const double searches = static_cast<double>(state.iterations()) * SEARCHES;
        // Average targets per search: 3,000 found in 1,000 searches reports 3.
        state.counters["phantom_candidates"] = searches > 0.0 ? static_cast<double>(phantomFound) / searches : 0.0;
        state.counters["every_zombie_candidates"] = searches > 0.0 ? static_cast<double>(everyFound) / searches : 0.0;
        state.counters["phantom_searches_per_s"] = phantomSeconds > 0.0 ? searches / phantomSeconds : 0.0;
        state.counters["every_zombie_searches_per_s"] = everySeconds > 0.0 ? searches / everySeconds : 0.0;
        // Time over time for equal numbers of searches: 2 s against 0.5 s is a speed-up of 4.
        state.counters["speed_up"] = phantomSeconds > 0.0 ? everySeconds / phantomSeconds : 0.0;
        // A total over the whole run, not divided by the searches.
        state.counters["throws"] = static_cast<double>(world.mThrows);
        // The body is a local declared after the manager and so dies before it; the prop must not
        // keep its address.
        prop->mPhysicsObject = nullptr;
    }
    SetBouncableServices(nullptr);
    cGameObjectFactory::DestroyInstance();
}
BENCHMARK(BM_BouncableCandidateSearchPhantomAgainstEveryZombie)->Unit(benchmark::kMillisecond);

}  // namespace
