// The data units' costs beside plain copies of the same bytes in the same run: 1000 units of each kind
// packed through the packet buffer's named big-endian fields and rebuilt from their bytes, against
// copying the same packed bytes out and back; and the receive stream's enqueue and dequeue of 10,000
// entries against a std::deque of byte vectors. Reported: ns per unit or entry, and the ratios.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <deque>
#include <memory>
#include <vector>

#include "bench/timesreporter.h"
#include "source/common/online/on_resources/dataunit.h"
#include "source/common/online/on_resources/reliablelayerpacketqueue.h"

namespace {

// Each timed iteration of PackUnpack and PlainCopy handles this many units, so main divides an
// iteration's time by it to get the time per unit.
constexpr int32_t UNITS = 1000;
constexpr int32_t ENTRIES = 10000;
constexpr int32_t ENTRY_DATA = 40;
const tUnitAddress PEER{0x7F000003u, 40002};
// Indexed by kind in main, so the order here has to follow the DATA_UNIT_ enumeration.
const char* const KIND_NAMES[NUM_DATA_UNIT_KINDS] = {"Event", "NFS", "Player", "Prop", "Zombie", "Padding", "Voice"};

// One unit of the kind with a typical payload.
std::unique_ptr<cDataUnit> MakeUnit(int32_t kind) {
    // Static storage keeps the payload valid after the return, so a unit that held only the
    // pointer could still be packed later. The bytes after the first eight are zero, and 200 of
    // them cover the longest count passed below, the voice unit's 160.
    static const uint8_t bytes[200] = {1, 2, 3, 4, 5, 6, 7, 8};
    switch (kind) {
        case DATA_UNIT_EVENT: {
            auto unit = std::make_unique<cDataUnitEvent>();
            unit->SetHeaderAndAddrs(&PEER, 1, 0, kind);
            tBroadcastMessage message;
            // The type sits above TYPE_SHIFT and the payload length in the low bits. That 24 is
            // the same count passed to SetEvent, so the two change together.
            message.mFlags =
                (static_cast<uint32_t>(BROADCAST_TYPE_CREATE_ZOMBIE) << tBroadcastMessage::TYPE_SHIFT) | 24u;
            message.mPosition[0] = 4.5f;
            unit->SetEvent(message, bytes, 24);
            return unit;
        }
        case DATA_UNIT_NFS: {
            auto unit = std::make_unique<cDataUnitNFS>();
            unit->SetHeaderAndAddrs(&PEER, 1, 0, kind);
            unit->SetSegment((1u << 20) | (200u << 9) | 2u, 4000, bytes);
            return unit;
        }
        case DATA_UNIT_PLAYER: {
            auto unit = std::make_unique<cDataUnitPlayer>();
            // From here on the units get a null address and a zero where the event and NFS units
            // get PEER and a one. Their destination is then named only in the call to Pack.
            unit->SetHeaderAndAddrs(nullptr, 0, 0, kind);
            tPlayerUnitState state;
            state.mPackedInfo = tPlayerUnitState::UPPER_BODY | tPlayerUnitState::TARGET_FLAG_A;
            state.mPosition[0] = 12.5f;
            state.mLinearVelocity[2] = 3.0f;
            unit->SetPlayer(0, state);
            return unit;
        }
        case DATA_UNIT_PROP: {
            auto unit = std::make_unique<cDataUnitProp>();
            unit->SetHeaderAndAddrs(nullptr, 0, 0, kind);
            unit->SetProp(1, 1234, bytes, 26);
            return unit;
        }
        case DATA_UNIT_ZOMBIE: {
            auto unit = std::make_unique<cDataUnitZombie>();
            unit->SetHeaderAndAddrs(nullptr, 0, 0, kind);
            tZombieDeadReckonSnapshot record;
            record.mAnimation = 0x1B13E121;
            record.mPosition = COORD3(3.0f, 0.5f, -7.25f);
            record.mPacked = 1u | (2u << tZombieDeadReckonSnapshot::TARGET_KIND_SHIFT);
            unit->SetZombie(77, record);
            return unit;
        }
        case DATA_UNIT_PADDING: {
            auto unit = std::make_unique<cDataUnitPadding>();
            // No setter follows for this kind, so the 64 given here, where the other kinds pass 0,
            // is all that sets its amount of padding.
            unit->SetHeaderAndAddrs(nullptr, 0, 64, kind);
            return unit;
        }
        // Voice has no case of its own, so a kind added to the enumeration without a case would
        // also end here: it would be measured as a voice payload under the new kind's number.
        default: {
            auto unit = std::make_unique<cDataUnitVoice>();
            unit->SetHeaderAndAddrs(nullptr, 0, 0, kind);
            const uint64_t muster[3] = {1, 2, 3};
            unit->SetVoice(9, muster, bytes, 160);
            return unit;
        }
    }
}

// Packs one unit UNITS times into consecutive slots of a single buffer, then walks the slots,
// reads each header and rebuilds the unit from it. Making the unit and sizing the buffer stay
// outside the timed loop.
void BM_PackUnpack(benchmark::State& state) {
    const int32_t kind = static_cast<int32_t>(state.range(0));
    std::unique_ptr<cDataUnit> unit = MakeUnit(kind);
    const int32_t size = unit->GetTotalSize();
    std::vector<uint8_t> wire(static_cast<size_t>(size) * UNITS);
    // One storage serves all the rebuilt units. Each is built in these bytes, so Destroy has to
    // end one unit before the next Create reuses them.
    tReceivedUnitStorage storage;
    for (auto _ : state) {
        for (int32_t n = 0; n < UNITS; ++n) unit->Pack(PEER, wire.data() + n * size, size);
        for (int32_t n = 0; n < UNITS; ++n) {
            tDataUnitHeader header;
            header.Read(wire.data() + n * size, size);
            cDataUnit* read =
                cDataUnit::Create(header, wire.data() + n * size, size, storage.mBytes, sizeof(storage.mBytes));
            benchmark::DoNotOptimize(read);
            cDataUnit::Destroy(read);
        }
        // Makes the compiler treat the packed bytes as observed, so the writes to the buffer can't
        // be dropped.
        benchmark::ClobberMemory();
    }
}
// DenseRange includes both ends, hence the minus one. The runs are named PackUnpack/0,
// PackUnpack/1 and so on, and main looks them up by exactly these names.
BENCHMARK(BM_PackUnpack)->DenseRange(0, NUM_DATA_UNIT_KINDS - 1)->Name("PackUnpack");

// The baseline for BM_PackUnpack: the same unit, slot layout and two passes, but with memcpy in
// place of packing and rebuilding. The unit is packed once before the timing starts.
void BM_PlainCopy(benchmark::State& state) {
    const int32_t kind = static_cast<int32_t>(state.range(0));
    std::unique_ptr<cDataUnit> unit = MakeUnit(kind);
    const int32_t size = unit->GetTotalSize();
    std::vector<uint8_t> packed(static_cast<size_t>(size));
    unit->Pack(PEER, packed.data(), size);
    std::vector<uint8_t> wire(static_cast<size_t>(size) * UNITS), back(static_cast<size_t>(size));
    for (auto _ : state) {
        for (int32_t n = 0; n < UNITS; ++n)
            std::memcpy(wire.data() + n * size, packed.data(), static_cast<size_t>(size));
        for (int32_t n = 0; n < UNITS; ++n) {
            // Every slot is copied into the same small buffer. Handing its pointer to
            // DoNotOptimize after each copy keeps the compiler from discarding copies that the
            // next one overwrites.
            std::memcpy(back.data(), wire.data() + n * size, static_cast<size_t>(size));
            benchmark::DoNotOptimize(back.data());
        }
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_PlainCopy)->DenseRange(0, NUM_DATA_UNIT_KINDS - 1)->Name("PlainCopy");

// Fills the queue with all the entries and then drains it, so the time covers a deep queue and not
// one entry passing through at a time.
void BM_ReceiveStream(benchmark::State& state) {
    cReliableLayerPacketQueue queue;
    // All 10,000 entries are in the queue before the first is taken out, so the storage must hold
    // them together: 10,000 * (40 + 2) + 64 = 420,064 bytes, plus ENTRY_OVERHEAD for each entry.
    if (!queue.Init(ENTRIES * (ENTRY_DATA + cReliableLayerPacketQueue::ENTRY_OVERHEAD + 2) + 64, 0)) {
        state.SkipWithError("no storage");
        return;
    }
    const std::vector<uint8_t> data(ENTRY_DATA, 0x21);
    for (auto _ : state) {
        for (int32_t n = 0; n < ENTRIES; ++n) {
            tRecvUnitRecord* record = queue.Enqueue(data.data(), ENTRY_DATA);
            // Enqueue takes only the bytes and their length, so the kind is filled in through the
            // record it returns.
            record->mKind = DATA_UNIT_ZOMBIE;
        }
        for (int32_t n = 0; n < ENTRIES; ++n) benchmark::DoNotOptimize(queue.Dequeue());
        // This runs inside the timed loop, so its cost is part of the result, spread over the
        // 10,000 entries.
        queue.Reset();
    }
}
BENCHMARK(BM_ReceiveStream)->Name("ReceiveStream");

// The same fill and drain with a standard container. Each push copies the 40-byte vector, so this
// baseline pays for a heap allocation per entry and for freeing it at the pop.
void BM_PlainDeque(benchmark::State& state) {
    const std::vector<uint8_t> data(ENTRY_DATA, 0x21);
    std::deque<std::vector<uint8_t>> queue;
    for (auto _ : state) {
        for (int32_t n = 0; n < ENTRIES; ++n) queue.push_back(data);
        for (int32_t n = 0; n < ENTRIES; ++n) {
            benchmark::DoNotOptimize(queue.front().data());
            queue.pop_front();
        }
    }
}
BENCHMARK(BM_PlainDeque)->Name("PlainDeque");

}  // namespace

// The lambda gets the collected times after the runs and compares them in pairs. Both sides of a
// pair handle the same number of units or entries per iteration, so the ratio needs no scaling:
// 50,000 ns against 20,000 ns is 50 ns against 20 ns per unit, ratio 2.5.
int main(int argc, char** argv) {
    return RunBenchmarksThenSummary(argc, argv, [](const cTimesReporter& times) {
        for (int32_t kind = 0; kind < NUM_DATA_UNIT_KINDS; ++kind) {
            const double ours = times.GetTime("PackUnpack/" + std::to_string(kind));
            const double plain = times.GetTime("PlainCopy/" + std::to_string(kind));
            // A pair is printed only when both times are positive, which also keeps the ratio from
            // dividing by zero.
            if (ours > 0.0 && plain > 0.0)
                std::printf("%s unit packed and rebuilt: %.1f ns, plain copy %.1f ns, ratio %.2f (target 4)\n",
                            KIND_NAMES[kind], ours / UNITS, plain / UNITS, ours / plain);
        }
        // These names must match the ones given to Name() at registration.
        const double stream = times.GetTime("ReceiveStream");
        const double deque = times.GetTime("PlainDeque");
        if (stream > 0.0 && deque > 0.0)
            std::printf(
                "Receive stream entry in and out: %.1f ns, std::deque of byte vectors %.1f ns, ratio %.2f "
                "(target 1)\n",
                stream / ENTRIES, deque / ENTRIES, stream / deque);
    });
}
