// One frame of co-op traffic (150 zombie states, 14 player states, 30 prop states and 10 events) stored
// in the P2P buffer, taken out in the send priority and packed into datagram buffers, beside writing the
// same payload bytes by hand into datagram buffers, in the same run. Reported: µs per frame and the ratio
// (target 3).
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

#include "bench/timesreporter.h"
#include "source/common/online/p2p/linkmanager.h"
#include "source/common/online/p2p/networkfilesystem.h"
#include "source/common/online/p2p/p2pbuffer.h"

namespace {

// Together 204 units a frame. Both benchmarks use these counts, so changing one changes both sides
// of the ratio.
constexpr int32_t ZOMBIES = 150, PLAYERS = 14, PROPS = 30, EVENTS = 10;
constexpr int32_t DATAGRAM = 1264, UNIT_LIMIT = 1090;
const tUnitAddress PEER{0x7F000003u, 0};
// Kinds are drained in this order, events first and zombies last. No NFS data is stored here, but
// its queue is still asked each frame.
const int32_t ORDER[] = {DATA_UNIT_EVENT, DATA_UNIT_NFS, DATA_UNIT_PLAYER, DATA_UNIT_PROP, DATA_UNIT_ZOMBIE};

// The buffer is given pointers to mLinks and mFiles, so a tFrame must stay where it was built.
// Those members are declared before mBuffer, so they are destroyed after it.
struct tFrame {
    tFrame() {
        cP2PBuffer::tInit init;
        init.mHeap = 0;
        init.mZombieCapacity = 300;
        init.mEventCapacity = 160;
        // Equal to PLAYERS, whose loop uses indices 0 to 13; raise the two together.
        init.mPlayerCapacity = 14;
        init.mPropCapacity = 300;
        init.mNFSCapacity = 200;
        init.mLinkManager = &mLinks;
        init.mNetworkFileSystem = &mFiles;
        init.mVoiceCapacity = 50;
        mBuffer = std::make_unique<cP2PBuffer>(init);
        mBuffer->Start();
        mTo.mAddrs[0] = PEER;
        mTo.mCount = 1;
        mEvent.mFlags = (static_cast<uint32_t>(BROADCAST_TYPE_DEBUG) << tBroadcastMessage::TYPE_SHIFT) | 24u;
        mZombie.mPosition = COORD3(3.0f, 0.5f, -7.25f);
        mState.mPackedInfo = tPlayerUnitState::UPPER_BODY;
        mProp.mPropId = 0x8001;
        // PlainWrite's prop size counts the same 40 bytes, so the two must change together. The
        // data comes from mBytes, which holds 64.
        mProp.mDataSize = 40;
    }
    cLinkManager mLinks;
    cNetworkFileSystem mFiles;
    std::unique_ptr<cP2PBuffer> mBuffer;
    tSendDestinations mTo;
    tBroadcastMessage mEvent;
    tZombieDeadReckonSnapshot mZombie;
    tPlayerUnitState mState;
    tPropSendRecord mProp;
    uint8_t mBytes[64] = {1, 2, 3, 4, 5, 6, 7, 8};
    // Room for 64 datagrams, 80896 bytes. The packing loops do not check the datagram index, so
    // larger counts may need more.
    std::vector<uint8_t> mDatagrams = std::vector<uint8_t>(64 * DATAGRAM);
};

void BM_StoreTakeAndPack(benchmark::State& state) {
    tFrame frame;
    cP2PBuffer& buffer = *frame.mBuffer;
    for (auto _ : state) {
        for (int32_t n = 0; n < EVENTS; ++n) buffer.StoreEvent(frame.mEvent, frame.mBytes, frame.mTo);
        for (int32_t n = 0; n < PLAYERS; ++n) buffer.StorePlayer(n, &frame.mState, frame.mTo);
        for (int32_t n = 0; n < PROPS; ++n) buffer.StoreProp(frame.mProp, frame.mBytes, frame.mTo);
        for (int32_t n = 0; n < ZOMBIES; ++n) buffer.StoreZombie(n, frame.mZombie, frame.mTo);
        int32_t datagram = 0, used = 0;
        // Events are remembered so they can be acknowledged after packing. With ten stored a frame
        // and a capacity of 160, events left unacknowledged would use up the room in 16 frames.
        cDataUnit* sent[EVENTS] = {};
        int32_t events = 0;
        for (int32_t kind : ORDER) {
            cDataUnit* unit = nullptr;
            int32_t size = 0;
            while (buffer.GetSendData(kind, UNIT_LIMIT, &unit, &size) && unit != nullptr) {
                // A unit is not split: if it would pass the end, a new datagram is started. With
                // 1240 bytes used, a 24-byte unit still fits exactly; with 1241 it moves on.
                if (used + size > DATAGRAM) {
                    ++datagram;
                    used = 0;
                }
                // The position advances by what Pack returns, while the fit test above uses the
                // size from GetSendData.
                used += unit->Pack(PEER, frame.mDatagrams.data() + datagram * DATAGRAM + used, DATAGRAM - used);
                if (kind == DATA_UNIT_EVENT && events < EVENTS) sent[events++] = unit;
            }
        }
        // The peer acknowledges the events: the ring is empty for the next frame.
        buffer.AcknowledgeUnits(PEER, sent, events);
        benchmark::DoNotOptimize(frame.mDatagrams.data());
    }
}
BENCHMARK(BM_StoreTakeAndPack)->Name("StoreTakeAndPack");

// The same payloads, each unit's bytes as long as the packed ones, copied into the datagram buffers.
void BM_PlainWrite(benchmark::State& state) {
    tFrame frame;
    // Same order as counts below: 46 bytes for an event, 10 plus the wire size for a player, 52
    // for a prop and 24 for a zombie. None may exceed the 128 bytes of payload, which the copy
    // reads from.
    const int32_t sizes[] = {6 + 8 + 8 + 24, 6 + 4 + frame.mState.GetWireSize(), 6 + 6 + 40, 6 + 18};
    const int32_t counts[] = {EVENTS, PLAYERS, PROPS, ZOMBIES};
    uint8_t payload[128] = {};
    for (auto _ : state) {
        int32_t datagram = 0, used = 0;
        for (int32_t k = 0; k < 4; ++k)
            for (int32_t n = 0; n < counts[k]; ++n) {
                // The same filling rule as the measured path, so zombies alone go 52 to a
                // datagram, 1248 bytes.
                if (used + sizes[k] > DATAGRAM) {
                    ++datagram;
                    used = 0;
                }
                payload[0] = static_cast<uint8_t>(n);
                std::memcpy(frame.mDatagrams.data() + datagram * DATAGRAM + used, payload,
                            static_cast<size_t>(sizes[k]));
                used += sizes[k];
            }
        benchmark::DoNotOptimize(frame.mDatagrams.data());
    }
}
BENCHMARK(BM_PlainWrite)->Name("PlainWrite");

}  // namespace

int main(int argc, char** argv) {
    return RunBenchmarksThenSummary(argc, argv, [](const cTimesReporter& times) {
        // The names must match those given to the benchmarks above. The summary is printed only
        // when both have a time, which also keeps the ratio from dividing by zero.
        const double ours = times.GetTime("StoreTakeAndPack");
        const double plain = times.GetTime("PlainWrite");
        if (ours > 0.0 && plain > 0.0)
            std::printf(
                "One frame of co-op traffic stored, taken and packed: %.2f us, written by hand %.2f us, ratio "
                "%.2f (target 3)\n",
                ours / 1000.0, plain / 1000.0, ours / plain);
    });
}
