// The online side's per-frame costs, each beside a plain loop doing the same work in the same run:
// raising one event over 75 listeners of mixed masks against 75 function pointers behind the same mask
// test, and the timer manager's update of 100 timers (one in five armed) against 100 plain records
// checked the same way. Reported: ns per call of each and the two ratios.
#include <benchmark/benchmark.h>

#include <cstdio>

#include "bench/timesreporter.h"
#include "source/common/online/on_core/timermanager.h"
#include "source/common/online/on_events/eventbroadcaster.h"
#include "source/common/online/on_events/netevent.h"

namespace {

// The broadcaster's own limit sizes both sides, so the raised event meets a full listener table
// and the plain loop tests exactly as many entries.
constexpr int32_t LISTENERS = cEventBroadcaster::MAX_LISTENERS;
constexpr int32_t TIMERS = 100;

// Every third listener hears timer alarms; the rest hear other families.
uint32_t MixedMask(int32_t index) {
    // Indices 0, 3, 6 up to 72 get the timer mask, so of 75 listeners 25 take the alarm and 50 are
    // turned away by the mask test, on both sides alike.
    static const uint32_t MASKS[] = {EVENT_FILTER_TIMER, EVENT_FILTER_EXTERNAL,
                                     EVENT_FILTER_SOCKET | EVENT_FILTER_SERVER};
    return MASKS[index % 3];
}

// Adding the event's value to a counter is the same small work PlainHandle does, so the two loops
// differ in how the handler is reached and not in what it does. SetMask writes the inherited mask
// directly.
class cCountingListener : public cEventListener {
public:
    cCountingListener() : cEventListener(0) {}
    void SetMask(uint32_t mask) { mEventMask = mask; }
    void HandleEvent(cNetEvent& event) override { mCount += event.mValue; }
    int64_t mCount = 0;
};

void BM_RaiseEvent(benchmark::State& state) {
    // Static, so the listeners outlive the local broadcaster that is handed their addresses. The
    // library may call this function several times while it settles the iteration count, and
    // mCount keeps growing across those calls.
    static cCountingListener listeners[LISTENERS];
    cEventBroadcaster broadcaster;
    for (int32_t i = 0; i < LISTENERS; ++i) {
        listeners[i].SetMask(MixedMask(i));
        broadcaster.AddListener(&listeners[i]);
    }
    // Built once and raised again in every iteration, so making the event is not part of the
    // measured time.
    cNetEvent event(EVENT_TYPE_TIMER_ALARM, true);
    event.mValue = 1;
    for (auto _ : state) benchmark::DoNotOptimize(broadcaster.RaiseEvent(event));
    benchmark::DoNotOptimize(listeners[0].mCount);
}
BENCHMARK(BM_RaiseEvent)->Name("RaiseEvent");

// What the broadcaster reaches through a virtual call is a function pointer with its context here,
// behind the same kind of mask.
struct tPlainListener {
    void (*mHandle)(void* context, int32_t value);
    void* mContext;
    uint32_t mMask;
};

void PlainHandle(void* context, int32_t value) { *static_cast<int64_t*>(context) += value; }

void BM_PlainListenerLoop(benchmark::State& state) {
    static int64_t counts[LISTENERS];
    static tPlainListener listeners[LISTENERS];
    for (int32_t i = 0; i < LISTENERS; ++i) listeners[i] = {PlainHandle, &counts[i], MixedMask(i)};
    // Taken once before the loop, so the plain side pays only for the test of each mask.
    const uint32_t mask = cNetEvent::GetTypeMask(EVENT_TYPE_TIMER_ALARM);
    int32_t value = 1;
    for (auto _ : state) {
        bool called = false;
        for (const tPlainListener& listener : listeners) {
            if ((listener.mMask & mask) == 0) continue;
            listener.mHandle(listener.mContext, value);
            called = true;
        }
        benchmark::DoNotOptimize(called);
        // Makes the compiler treat the counters as observed after each pass; otherwise it could
        // fold many passes into a single addition.
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_PlainListenerLoop)->Name("PlainListenerLoop");

void BM_TimerManagerUpdate(benchmark::State& state) {
    cEventBroadcaster broadcaster;
    // The manager is given the broadcaster's address, so the broadcaster is declared first and
    // destroyed last.
    cTimerManager timers(0, TIMERS, cTimerManager::ID_BASE, &broadcaster);
    for (int32_t i = 0; i < TIMERS; ++i) {
        // Timers 0, 5, 10 up to 95 are armed, 20 in all. A null result is passed over and leaves
        // that timer out.
        cNetTimer* timer = timers.CreateTimer(cTimerManager::KIND_TIMER, "bench");
        // Armed far in the future: checked every update, never ringing.
        if (timer != nullptr && i % 5 == 0) timer->StartAlarm(1.0e9f);
    }
    for (auto _ : state) timers.Update();
}
BENCHMARK(BM_TimerManagerUpdate)->Name("TimerManagerUpdate");

struct tPlainTimer {
    int32_t mState = 0;
    bool mArmed = false;
    uint32_t mStartTick = 0;
    float mDuration = 0.0f;
};

void BM_PlainTimerLoop(benchmark::State& state) {
    static tPlainTimer records[TIMERS];
    const uint32_t now = GetNetTickCount();
    for (int32_t i = 0; i < TIMERS; ++i) records[i] = {0, i % 5 == 0, now, 1.0e9f};
    for (auto _ : state) {
        int32_t rung = 0;
        for (tPlainTimer& record : records) {
            if (record.mState == cOnlineResource::STATE_SAFE_TO_DELETE) continue;
            // An unarmed record ends the test before the clock is read, so a pass reads the tick
            // count once for each of the 20 armed records and not 100 times.
            if (!record.mArmed || !(static_cast<float>(GetNetTickCount() - record.mStartTick) > record.mDuration))
                continue;
            record.mArmed = false;
            ++rung;
        }
        benchmark::DoNotOptimize(rung);
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_PlainTimerLoop)->Name("PlainTimerLoop");

}  // namespace

int main(int argc, char** argv) {
    // The names asked for here must match those given to Name() at registration. A line is printed
    // only when both of its times are above zero, which also keeps the ratio from dividing by
    // zero.
    return RunBenchmarksThenSummary(argc, argv, [](const cTimesReporter& times) {
        const double raise = times.GetTime("RaiseEvent");
        const double plainListeners = times.GetTime("PlainListenerLoop");
        if (raise > 0.0 && plainListeners > 0.0)
            std::printf("RaiseEvent over %d listeners: %.1f ns per call, plain loop %.1f ns, ratio %.2f (target 1.5)\n",
                        LISTENERS, raise, plainListeners, raise / plainListeners);
        const double update = times.GetTime("TimerManagerUpdate");
        const double plainTimers = times.GetTime("PlainTimerLoop");
        if (update > 0.0 && plainTimers > 0.0)
            std::printf(
                "cTimerManager::Update over %d timers: %.1f ns per call, plain loop %.1f ns, ratio %.2f "
                "(target 2)\n",
                TIMERS, update, plainTimers, update / plainTimers);
    });
}
