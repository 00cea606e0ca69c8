// The cinematic's event driving: 300 events spread over a 60-second cinematic, driven through their
// windows at 30 frames a second, side by side in the same run with a plain loop that calls the same
// empty operations of the events active each frame. The summary gives ns per event-frame for both and
// their ratio. Then the tracks: 25 bound tracks put on the cinematic clock and posed each frame, side by
// side with the same posers advanced and posed directly; µs per frame for both and their ratio.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>
#include <vector>

#include "bench/timesreporter.h"
#include "library/renderlib/common/animdecompressionbuffer.h"
#include "library/renderlib/common/renderobject.h"
#include "source/common/cinematic/cinematictracks.h"
#include "tools/renderdata/renderdata.h"
#include "source/common/cinematic/cinematicevents.h"
#include "source/common/cinematic/cinematicmanager.h"

namespace {

constexpr int32_t EVENTS = 300;
constexpr float LENGTH = 60.0f;
constexpr float FRAME = 1.0f / 30.0f;
constexpr int32_t FRAMES = static_cast<int32_t>(LENGTH / FRAME);

// An event whose operations only count, so that neither loop can drop the calls.
class cCountingEvent : public cCineEvent {
public:
    void OnStart() override { ++mCalls; }
    void Update(float fraction) override { mCalls += fraction >= 0.0f ? 1 : 0; }
    void OnEnd() override { ++mCalls; }
    int64_t mCalls = 0;
};

struct tTimeline {
    tTimeline() {
        for (int32_t i = 0; i < EVENTS; ++i) {
            auto event = std::make_unique<cCountingEvent>();
            // Spread in time order over the cinematic, each two seconds long.
            event->mTime = LENGTH * static_cast<float>(i) / EVENTS;
            event->mDuration = 2.0f;
            pointers.push_back(event.get());
            events.push_back(std::move(event));
        }
    }
    std::vector<std::unique_ptr<cCountingEvent>> events;
    std::vector<cCineEvent*> pointers;
};

void EventDriving(benchmark::State& state) {
    tTimeline timeline;
    auto list = std::make_unique<tCineActiveEventList>();
    for (auto _ : state) {
        float previous = 0.0f;
        for (int32_t frame = 1; frame <= FRAMES; ++frame) {
            const float now = FRAME * static_cast<float>(frame);
            list->Collect(timeline.pointers.data(), EVENTS, previous, now);
            list->Drive(timeline.pointers.data());
            previous = now;
        }
        list->EndAll(timeline.pointers.data());
        benchmark::DoNotOptimize(timeline.events[0]->mCalls);
    }
}
BENCHMARK(EventDriving);

// The same calls without the window bookkeeping: each frame every event whose window holds the frame
// time is updated, with a start on its first frame and an end after its last.
void PlainLoop(benchmark::State& state) {
    tTimeline timeline;
    std::vector<uint8_t> active(EVENTS, 0);
    for (auto _ : state) {
        for (int32_t frame = 1; frame <= FRAMES; ++frame) {
            const float now = FRAME * static_cast<float>(frame);
            for (int32_t i = 0; i < EVENTS; ++i) {
                cCineEvent* event = timeline.pointers[i];
                const bool inside = now >= event->mTime && now - FRAME <= event->mTime + event->mDuration;
                if (inside && !active[i]) event->OnStart();
                if (inside) event->Update(0.5f);
                if (!inside && active[i]) event->OnEnd();
                active[i] = inside ? 1 : 0;
            }
        }
        benchmark::DoNotOptimize(timeline.events[0]->mCalls);
    }
}
BENCHMARK(PlainLoop);

// ---- Tracks ----

constexpr int32_t TRACKS = 25;
constexpr int32_t TRACK_FRAMES = 300;

// The sample character's skeleton and walk, as the actors' tracks play them.
struct tTrackSet {
    tTrackSet() {
        GetAnimDecompressionBufferManager().CreateSizePool(2 * TRACKS + 4, 4096);
        renderdata::MakeModelImage(renderdata::SampleCharacter(), &image);
        cSubmitRender& render = cSubmitRender::Instance();
        model = render.GetModel(render.CreateModel(image.data(), static_cast<uint32_t>(image.size()), "bench.big", 0, 0));
        renderdata::MakeAnimation(renderdata::SampleCharacterWalk(), &bytes);
        tAnimation::Read(bytes.data(), static_cast<uint32_t>(bytes.size()), &animation);
    }
    renderdata::tBytes image;
    renderdata::tBytes bytes;
    const cModel* model = nullptr;
    tAnimation animation;
};

tTrackSet& Tracks() {
    static tTrackSet set;
    return set;
}

void BoundTracks(benchmark::State& state) {
    tTrackSet& set = Tracks();
    std::vector<std::unique_ptr<cCineTrack>> tracks;
    for (int32_t i = 0; i < TRACKS; ++i) {
        tracks.push_back(std::make_unique<cCineTrack>());
        tracks.back()->Create(set.model, false, &set.animation, 0.0f, true);
    }
    for (auto _ : state) {
        for (int32_t frame = 1; frame <= TRACK_FRAMES; ++frame) {
            const float now = FRAME * static_cast<float>(frame);
            for (auto& track : tracks) {
                track->SetTime(now);
                track->Pose();
            }
        }
        benchmark::DoNotOptimize(tracks[0]->GetPoser()->GetJoints()[0]);
    }
}
BENCHMARK(BoundTracks);

void DirectPosers(benchmark::State& state) {
    tTrackSet& set = Tracks();
    std::vector<std::unique_ptr<cAnimationPoser>> posers;
    for (int32_t i = 0; i < TRACKS; ++i) {
        posers.push_back(std::make_unique<cAnimationPoser>(set.model));
        posers.back()->AllocateJoints(set.model != nullptr ? set.model->GetNumNodes() : 1, MEM_PERM);
        posers.back()->SetAnimation(&set.animation);
        posers.back()->mLooping = 1;
    }
    for (auto _ : state) {
        for (int32_t frame = 1; frame <= TRACK_FRAMES; ++frame) {
            for (auto& poser : posers) {
                poser->AdvanceTime(FRAME);
                poser->Update();
            }
        }
        benchmark::DoNotOptimize(posers[0]->GetJoints()[0]);
    }
}
BENCHMARK(DirectPosers);

}  // namespace

int main(int argc, char** argv) {
    return RunBenchmarksThenSummary(argc, argv, [](const cTimesReporter& times) {
        const double driving = times.GetTime("EventDriving");
        const double plain = times.GetTime("PlainLoop");
        const double eventFrames = static_cast<double>(EVENTS) * FRAMES;
        if (driving > 0.0 && plain > 0.0)
            std::printf("event driving: %.2f ns per event-frame, plain loop: %.2f ns per event-frame, ratio %.2f\n",
                        driving / eventFrames, plain / eventFrames, driving / plain);
        const double bound = times.GetTime("BoundTracks");
        const double direct = times.GetTime("DirectPosers");
        if (bound <= 0.0 || direct <= 0.0) return;
        std::printf("25 bound tracks: %.2f us per frame, the posers directly: %.2f us per frame, ratio %.2f\n",
                    bound / TRACK_FRAMES / 1000.0, direct / TRACK_FRAMES / 1000.0, bound / direct);
    });
}
