// The endpoint's cost beside the same units sent as raw datagrams over the same mock-socket pair in the
// same run: reliable groups of four event units from one endpoint to the other, with no loss and with
// 5 % of the datagrams lost, against the four units packed behind a bare header, sent, received and
// walked. The same groups also go through two reliable layers of three endpoints each, one of them
// carrying the traffic (the layers' routing and pumping beside the endpoints alone: target 1.2). The
// clock moves 16 ms a frame, so repetition waits on the endpoint's own time-outs and not on the bench's
// pace. Reported: µs per delivered unit, the ratios (targets 2 at 0 %, 3 at 5 %) and the datagrams sent
// per group; and the sent-rate prediction beside a plain sum over its 30 samples (target 2). Beside them,
// the least work the endpoints' rules leave for the same groups on a clean line, alone and with the
// layer's hand-up of each unit, so that what the rules cost and what their implementation adds are
// told apart.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "bench/timesreporter.h"
#include "platform/kernel/kernel.h"
#include "source/common/online/on_core/onlinelog.h"
#include "source/common/online/on_core/timermanager.h"
#include "source/common/online/on_resources/endpoint2.h"
#include "source/common/online/on_resources/endpointpacing.h"
#include "source/common/online/on_resources/mocksocket.h"
#include "source/common/online/on_resources/reliablelayer.h"
#include "source/common/online/on_resources/socketmanager.h"
#include "source/common/online/onlinesession.h"
#include "source/common/online/testing/onlinetesthook.h"

namespace {

constexpr int64_t GROUPS = 100000;
constexpr int32_t UNITS_PER_GROUP = 4;
constexpr int32_t UNIT_BYTES = 40;
const uint8_t ADDRESS_A[4] = {10, 0, 0, 1};
const uint8_t ADDRESS_B[4] = {10, 0, 0, 2};
constexpr uint16_t PORT_A = 1000;
constexpr uint16_t PORT_B = 2000;

int64_t gCounter = 0;
int64_t ReadCounter() { return gCounter; }
void StepClock(int64_t milliseconds) { gCounter += milliseconds * (kernel::GetPerformanceFrequency() / 1000); }

double gDatagramsPerGroup[2] = {};
// Units delivered by each bench (the endpoints, raw datagrams, the layers, the least work), by loss
// case: the time of a run is divided by them.
double gDelivered[4][2] = {};

struct tPair {
    explicit tPair(float loss) : manager(0, 4, 200, nullptr), timers(0, 16, cTimerManager::ID_BASE, nullptr) {
        const uint8_t* addresses[2] = {ADDRESS_A, ADDRESS_B};
        for (int32_t side = 0; side < 2; ++side) {
            sockets[side] = static_cast<cMockSocket*>(manager.CreateSocket(SOCKET_TYPE_MOCK, "bench", tNetSimRecord()));
            tMockConfiguration configuration;
            configuration.mRingCapacity = 1 << 18;
            configuration.mLossMode = loss > 0.0f ? 1 : 0;
            configuration.mTargetLossRate = loss;
            std::memcpy(configuration.mOwnAddress, addresses[side], 4);
            const uint16_t port = side == 0 ? PORT_A : PORT_B;
            configuration.mOwnPortNetworkOrder = static_cast<uint16_t>((port >> 8) | (port << 8));
            sockets[side]->Adopt(&configuration);
        }
        sockets[0]->SetPeer(sockets[1]);
        sockets[1]->SetPeer(sockets[0]);
    }
    cSocketManager manager;
    cTimerManager timers;
    cMockSocket* sockets[2] = {};
};

std::unique_ptr<cDataUnitEvent> EventUnit(const uint8_t to[4], uint8_t fill) {
    auto unit = std::make_unique<cDataUnitEvent>();
    const tUnitAddress address{(uint32_t{to[0]} << 24) | (uint32_t{to[1]} << 16) | (uint32_t{to[2]} << 8) | to[3], 0};
    unit->SetHeaderAndAddrs(&address, 1, 0, DATA_UNIT_EVENT);
    tBroadcastMessage message;
    const int32_t length = UNIT_BYTES - 14;
    message.mFlags = (static_cast<uint32_t>(BROADCAST_TYPE_DEBUG) << tBroadcastMessage::TYPE_SHIFT) |
                     static_cast<uint32_t>(length) | tBroadcastMessage::FLAG_NO_POSITION;
    std::vector<uint8_t> data(static_cast<size_t>(length), fill);
    unit->SetEvent(message, data.data(), length);
    return unit;
}

void Receive(cMockSocket* socket, cEndPoint2& endpoint) {
    uint8_t datagram[2048];
    for (;;) {
        int32_t length = 0;
        uint8_t from[4];
        uint16_t port = 0, signalling = 0;
        socket->RecvDataFrom(datagram, sizeof(datagram), &length, from, &port, &signalling);
        if (length <= 0) return;
        endpoint.HandleIncomingData(datagram, length, from, port, signalling);
    }
}

void BM_EndPointGroups(benchmark::State& state) {
    const float loss = static_cast<float>(state.range(0)) * 0.01f;
    kernel::SetPerformanceCounterSource(ReadCounter);
    cP2PClient client;
    client.SetLocalPeerId(0x77);
    SetActiveSessionClient(&client);
    tPair pair(loss);
    cEndPoint2 endpoints[2];
    for (cEndPoint2& endpoint : endpoints) {
        cEndPoint2::tAllocInfo alloc;
        alloc.mTimerManager = &pair.timers;
        endpoint.Allocate(alloc);
        endpoint.Init(cEndPoint2::tInitInfo());
    }
    endpoints[1].Listen(nullptr);
    endpoints[0].Connect(ADDRESS_B, PORT_B, 0);
    auto frame = [&] {
        StepClock(16);
        for (int32_t side = 0; side < 2; ++side) {
            Receive(pair.sockets[side], endpoints[side]);
            endpoints[side].UpdateMisc();
            endpoints[side].SendDataPacket(pair.sockets[side], 0.016f);
        }
    };
    for (int32_t n = 0; n < 20; ++n) frame();
    // A pool of units larger than the send queue and the retransmit list together.
    std::vector<std::unique_ptr<cDataUnitEvent>> units;
    for (int32_t n = 0; n < 512; ++n) units.push_back(EventUnit(ADDRESS_B, static_cast<uint8_t>(n)));
    int64_t delivered = 0, queued = 0;
    const uint32_t sentBefore = pair.sockets[0]->GetAttempts();
    for (auto _ : state) {
        // One group a frame while the queue has room; the frame runs either way.
        if (endpoints[0].GetFreeUnits(true) >= UNITS_PER_GROUP)
            for (int32_t n = 0; n < UNITS_PER_GROUP; ++n)
                if (endpoints[0].Send(units[static_cast<size_t>(queued++ % 512)].get()) <= 0) --queued;
        frame();
        while (endpoints[1].GetRecvStream().Dequeue() != nullptr) ++delivered;
    }
    // What is still on its way arrives after the timed loop.
    for (int32_t n = 0; n < 2000 && delivered < queued; ++n) {
        frame();
        while (endpoints[1].GetRecvStream().Dequeue() != nullptr) ++delivered;
    }
    state.counters["units"] = static_cast<double>(delivered);
    gDelivered[0][loss > 0.0f ? 1 : 0] = static_cast<double>(delivered);
    gDatagramsPerGroup[loss > 0.0f ? 1 : 0] = static_cast<double>(pair.sockets[0]->GetAttempts() - sentBefore) /
                                              (static_cast<double>(queued) / UNITS_PER_GROUP);
    if (delivered < queued || endpoints[0].GetState() != cEndPoint2::STATE_OPEN)
        state.SkipWithError("not every unit arrived");
    SetActiveSessionClient(nullptr);
    kernel::SetPerformanceCounterSource(nullptr);
}
BENCHMARK(BM_EndPointGroups)->Name("EndPointGroups")->Arg(0)->Arg(5)->Iterations(GROUPS);

// Two layers on mock sockets: B listens, A connects, and each has two more endpoints that take no part
// (attached in Close, for a peer that never answers), so that every datagram and every frame walks
// three endpoints.
void BM_LayerGroups(benchmark::State& state) {
    const float loss = static_cast<float>(state.range(0)) * 0.01f;
    kernel::SetPerformanceCounterSource(ReadCounter);
    cP2PClient client;
    client.SetLocalPeerId(0x77);
    SetActiveSessionClient(&client);
    cSocketManager manager(0, 4, 200, nullptr);
    cTimerManager timers(0, 64, cTimerManager::ID_BASE, nullptr);
    cEndPointPool pool;
    {
        cEndPoint2::tAllocInfo alloc;
        alloc.mTimerManager = &timers;
        pool.AllocateAll(alloc);
    }
    // The pool of four lends three to a layer: the second layer's come from a pool of its own.
    cEndPointPool other;
    {
        cEndPoint2::tAllocInfo alloc;
        alloc.mTimerManager = &timers;
        other.AllocateAll(alloc);
    }
    std::unique_ptr<cReliableLayer> layers[2];
    cEndPointPool* pools[2] = {&pool, &other};
    for (int32_t side = 0; side < 2; ++side) {
        cReliableLayer::tConstruction construction;
        construction.mSocketManager = &manager;
        construction.mPool = pools[side];
        std::snprintf(construction.mName, sizeof(construction.mName), "bench %d", side);
        layers[side] = std::make_unique<cReliableLayer>(construction);
        cReliableLayer::tInit init;
        init.mSocketKind = SOCKET_TYPE_MOCK;
        init.mRetransmitTime = 100.0f;
        init.mHeartBeatExpireTime = 4700.0f;
        init.mMaxConnectionTime = 10000.0f;
        init.mRecvBudget = 1 << 20;
        init.mPiggybackShare = 0.2f;
        layers[side]->Init(init);
    }
    layers[1]->Listen(nullptr, PORT_B);
    layers[0]->Connect(PORT_A, ADDRESS_B, PORT_B, 0);
    cMockSocket* sockets[2];
    const uint8_t* addresses[2] = {ADDRESS_A, ADDRESS_B};
    for (int32_t side = 0; side < 2; ++side) {
        sockets[side] = static_cast<cMockSocket*>(layers[side]->GetSocket());
        tMockConfiguration configuration;
        configuration.mRingCapacity = 1 << 18;
        configuration.mLossMode = loss > 0.0f ? 1 : 0;
        configuration.mTargetLossRate = loss;
        std::memcpy(configuration.mOwnAddress, addresses[side], 4);
        const uint16_t port = side == 0 ? PORT_A : PORT_B;
        configuration.mOwnPortNetworkOrder = static_cast<uint16_t>((port >> 8) | (port << 8));
        sockets[side]->Adopt(&configuration);
    }
    sockets[0]->SetPeer(sockets[1]);
    sockets[1]->SetPeer(sockets[0]);
    const uint8_t nowhere[4] = {10, 0, 0, 9};
    for (int32_t side = 0; side < 2; ++side)
        for (int32_t n = 0; n < 2; ++n) {
            cEndPoint2* idle = pools[side]->Acquire("idle");
            idle->Init(cEndPoint2::tInitInfo());
            // Not open: attached, and refused.
            layers[side]->Accept(nowhere, static_cast<uint16_t>(3000 + n), 0, 0, idle);
        }
    tReceivedUnitStorage storage;
    int64_t delivered = 0;
    // As the layer's owner takes them: as many units as its endpoints hold after the receive.
    auto take = [&] {
        const int32_t waiting = layers[1]->GetNumUnitsWaiting();
        for (int32_t n = 0; n < waiting; ++n) {
            cDataUnit* unit = nullptr;
            if (layers[1]->RecvData(storage, cEndPoint2::MAX_DATAGRAM, &unit) <= 0 || unit == nullptr) break;
            cDataUnit::Destroy(unit);
            ++delivered;
        }
    };
    auto frame = [&] {
        StepClock(16);
        for (auto& layer : layers) layer->UpdateMiscAndRecv();
        take();
        for (auto& layer : layers) layer->UpdateSend();
    };
    for (int32_t n = 0; n < 20; ++n) frame();
    std::vector<std::unique_ptr<cDataUnitEvent>> units;
    for (int32_t n = 0; n < 512; ++n) units.push_back(EventUnit(ADDRESS_B, static_cast<uint8_t>(n)));
    delivered = 0;
    int64_t queued = 0;
    for (auto _ : state) {
        if (layers[0]->GetFreeUnits(true) >= UNITS_PER_GROUP)
            for (int32_t n = 0; n < UNITS_PER_GROUP; ++n) {
                cDataUnitEvent* unit = units[static_cast<size_t>(queued++ % 512)].get();
                if (layers[0]->Send(unit, unit->GetTotalSize()) <= 0) --queued;
            }
        frame();
    }
    for (int32_t n = 0; n < 2000 && delivered < queued; ++n) frame();
    state.counters["units"] = static_cast<double>(delivered);
    gDelivered[2][loss > 0.0f ? 1 : 0] = static_cast<double>(delivered);
    const cEndPoint2* carrier = layers[0]->GetEndPoint(0);
    if (delivered < queued || carrier == nullptr || carrier->GetState() != cEndPoint2::STATE_OPEN)
        state.SkipWithError("not every unit arrived");
    for (auto& layer : layers) layer.reset();
    SetActiveSessionClient(nullptr);
    kernel::SetPerformanceCounterSource(nullptr);
}
BENCHMARK(BM_LayerGroups)->Name("LayerGroups")->Arg(0)->Arg(5)->Iterations(GROUPS);

// The gate's prediction of a sender with its 30 samples stored, asked of every datagram, beside a plain
// weighted sum over the 30 samples.
void BM_PredictRate(benchmark::State& state) {
    tSentRate rate;
    for (int32_t n = 0; n < 200; ++n) {
        rate.CountSent(100 + n % 7);
        rate.Update(0.016f);
    }
    int32_t bytes = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(rate.PredictRate(1264 + (bytes++ & 7)));
    }
}
BENCHMARK(BM_PredictRate)->Name("PredictRate")->Iterations(1000000);

void BM_PlainSum(benchmark::State& state) {
    float samples[tSentRate::NUM_SAMPLES];
    for (int32_t n = 0; n < tSentRate::NUM_SAMPLES; ++n) samples[n] = 50.0f + static_cast<float>(n % 7);
    int32_t bytes = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(samples);
        float sum = static_cast<float>(1264 + (bytes++ & 7)) * 8.0f / 1024.0f;
        for (int32_t n = 0; n < tSentRate::NUM_SAMPLES; ++n)
            sum += samples[n] * static_cast<float>(n + 1) / 465.0f;
        benchmark::DoNotOptimize(sum);
    }
}
BENCHMARK(BM_PlainSum)->Name("PlainSum")->Iterations(1000000);

void BM_RawDatagrams(benchmark::State& state) {
    const float loss = static_cast<float>(state.range(0)) * 0.01f;
    tPair pair(loss);
    std::vector<std::unique_ptr<cDataUnitEvent>> units;
    for (int32_t n = 0; n < UNITS_PER_GROUP; ++n) units.push_back(EventUnit(ADDRESS_B, static_cast<uint8_t>(n)));
    const tUnitAddress to{0x0A000002u, 0};
    uint8_t datagram[1264], received[2048];
    int64_t delivered = 0;
    for (auto _ : state) {
        tReliableLayerHeader header;
        int32_t used = header.GetSize();
        for (auto& unit : units) used += unit->Pack(to, datagram + used, 1264 - used);
        header.mOffsetToUnreliableData = static_cast<uint16_t>(used - header.GetSize());
        header.offset = static_cast<uint16_t>(used - 2);
        header.Write(datagram, sizeof(datagram));
        int32_t sent = 0, length = 0;
        pair.sockets[0]->SendDataTo(datagram, used, &sent, ADDRESS_B, PORT_B, 0);
        uint8_t from[4];
        uint16_t port = 0, signalling = 0;
        pair.sockets[1]->RecvDataFrom(received, sizeof(received), &length, from, &port, &signalling);
        if (length <= 0) continue;
        tReliableLayerHeader read;
        if (!read.Read(received, length)) continue;
        for (int32_t at = read.GetReliableStart(); at + 6 <= read.GetUnreliableStart();) {
            tDataUnitHeader unit;
            unit.Read(received + at, length - at);
            at += 6 + unit.mSize;
            benchmark::DoNotOptimize(unit.mSize);
            ++delivered;
        }
    }
    state.counters["units"] = static_cast<double>(delivered);
    gDelivered[1][loss > 0.0f ? 1 : 0] = static_cast<double>(delivered);
}
BENCHMARK(BM_RawDatagrams)->Name("RawDatagrams")->Arg(0)->Arg(5)->Iterations(GROUPS);

// The least work the endpoints' rules leave for one group on a clean line, each step done once with
// the same pieces the endpoint uses and nothing else (no states, no logs, no probes): the sender queues
// the four units, passes the pacing gate, packs them behind its header with the group's number, keeps
// them for repetition and sends; the receiver takes the datagram, checks its window, keeps the group
// in its slot, moves the units into its receive stream for the layer above, which takes them; having
// received, it is quiet for more than half a round trip by the next frame and so acknowledges with a
// datagram of its own, which the sender reads to free the kept group. Each side's frame steps its two
// rate estimators and reads its heartbeat clocks. The endpoints' time beside this is the cost of
// their implementation; this beside the raw datagrams is what the rules themselves cost.
void BM_LeastWork(benchmark::State& state) {
    const bool layered = state.range(0) != 0;
    tReceivedUnitStorage storage;
    kernel::SetPerformanceCounterSource(ReadCounter);
    tPair pair(0.0f);
    std::vector<std::unique_ptr<cDataUnitEvent>> units;
    for (int32_t n = 0; n < UNITS_PER_GROUP; ++n) units.push_back(EventUnit(ADDRESS_B, static_cast<uint8_t>(n)));
    const tUnitAddress to{0x0A000002u, 0};
    cQueue<cDataUnit*> sendQueue;
    sendQueue.Init(101, MAP_NETWORK, 0, MEM_PERM);
    cReliableLayerPacketQueue recvStream;
    recvStream.Init(cReliableLayerPacketQueue::DEFAULT_SIZE, 0);
    tSentRate rates[2][2];
    auto slot = std::make_unique<tOutOfSeqSlot>();
    struct tKept {
        cDataUnit* mUnits[UNITS_PER_GROUP] = {};
        tReliableLayerHeader mHeader;
        float mTimeLeft = 0.0f;
        bool mUsed = false;
    } kept;
    uint8_t datagram[1264], received[2048];
    uint16_t nextSequence = 1, cumulative = 0;
    int64_t delivered = 0, refused = 0, clocks = 0;
    for (auto _ : state) {
        // The sender.
        for (auto& unit : units) sendQueue.Enqueue(unit.get());
        // The gate is asked; on this line it never closes, so the group always goes.
        benchmark::DoNotOptimize(rates[0][0].PredictRate(1264));
        {
            tReliableLayerHeader header;
            header.mFlags = tReliableLayerHeader::FLAG_ACK;
            header.mSequenceNum = nextSequence++;
            int32_t used = header.GetSize();
            for (int32_t n = 0; !sendQueue.Empty(); ++n) {
                cDataUnit* unit = sendQueue.Dequeue();
                unit->SetSequenceNum(to, header.mSequenceNum);
                used += unit->Pack(to, datagram + used, 1264 - used);
                kept.mUnits[n] = unit;
            }
            header.mOffsetToUnreliableData = static_cast<uint16_t>(used - header.GetSize());
            header.offset = static_cast<uint16_t>(used - 2);
            header.Write(datagram, sizeof(datagram));
            kept.mHeader = header;
            kept.mTimeLeft = 0.1f;
            kept.mUsed = true;
            int32_t sent = 0;
            pair.sockets[0]->SendDataTo(datagram, used, &sent, ADDRESS_B, PORT_B, 0);
            rates[0][0].CountSent(used);
        }
        // The receiver.
        {
            int32_t length = 0;
            uint8_t from[4];
            uint16_t port = 0, signalling = 0;
            pair.sockets[1]->RecvDataFrom(received, sizeof(received), &length, from, &port, &signalling);
            clocks += kernel::ReadPerformanceCounter();
            tReliableLayerHeader read;
            if (length > 0 && read.Read(received, length) &&
                static_cast<uint16_t>(read.mSequenceNum - cumulative - 1) < 15) {
                const int32_t start = read.GetReliableStart(), end = read.GetUnreliableStart();
                slot->mUsed = 1;
                slot->mSequence = read.mSequenceNum;
                slot->mLength = static_cast<uint32_t>(end - start);
                std::memcpy(slot->mData, received + start, slot->mLength);
                for (int32_t at = 0; at + 6 <= static_cast<int32_t>(slot->mLength);) {
                    tDataUnitHeader unit;
                    unit.Read(slot->mData + at, static_cast<int32_t>(slot->mLength) - at);
                    // Kept with its unit header, as the endpoint keeps it: the hand-up rebuilds from both.
                    recvStream.EnqueueUnit(slot->mData + at, 6 + unit.mSize, unit.mReliable,
                                           static_cast<uint8_t>(unit.mKind), static_cast<uint16_t>(unit.mSize),
                                           unit.mSequence, from, port);
                    at += 6 + unit.mSize;
                }
                slot->mUsed = 0;
                cumulative = read.mSequenceNum;
            }
            // The layer's hand-up: each unit rebuilt in the caller's storage from its record.
            while (const tRecvUnitRecord* record = recvStream.Dequeue()) {
                if (layered) {
                    tDataUnitHeader header;
                    header.mReliable = record->mReliable != 0;
                    header.mKind = record->mKind;
                    header.mSize = record->mSize;
                    header.mSequence = record->mSequence;
                    const int32_t total = header.mSize + cDataUnit::GetHeaderLen();
                    cDataUnit* made = cDataUnit::Create(header, cReliableLayerPacketQueue::GetData(record), total,
                                                        storage.mBytes, sizeof(storage.mBytes));
                    if (made == nullptr) {
                        ++refused;
                        continue;
                    }
                    cDataUnit::Destroy(made);
                }
                ++delivered;
            }
            tReliableLayerHeader ack = tReliableLayerHeader::MakeAck(1, cumulative);
            ack.mOffsetToUnreliableData = 0;
            ack.offset = static_cast<uint16_t>(ack.GetSize() - 2);
            uint8_t bytes[64];
            const int32_t size = ack.Write(bytes, sizeof(bytes));
            int32_t sent = 0;
            benchmark::DoNotOptimize(rates[1][0].PredictRate(1264));
            pair.sockets[1]->SendDataTo(bytes, size, &sent, ADDRESS_A, PORT_A, 0);
            rates[1][0].CountSent(size);
        }
        // The sender reads the acknowledgement and frees what it kept.
        {
            int32_t length = 0;
            uint8_t from[4];
            uint16_t port = 0, signalling = 0;
            pair.sockets[0]->RecvDataFrom(received, sizeof(received), &length, from, &port, &signalling);
            clocks += kernel::ReadPerformanceCounter();
            tReliableLayerHeader read;
            if (length > 0 && read.Read(received, length) && kept.mUsed &&
                kept.mHeader.mSequenceNum == read.mCumulativeAckNum)
                kept = tKept();
        }
        // Each side's frame: its two estimators and its two heartbeat clocks.
        for (auto& side : rates) {
            side[0].Update(0.016f);
            side[1].Update(0.016f);
            clocks += kernel::ReadPerformanceCounter() + kernel::ReadPerformanceCounter();
        }
    }
    benchmark::DoNotOptimize(clocks);
    state.counters["units"] = static_cast<double>(delivered);
    gDelivered[3][layered ? 1 : 0] = static_cast<double>(delivered);
    if (refused > 0) state.SkipWithError("a unit handed up did not rebuild");
    kernel::SetPerformanceCounterSource(nullptr);
}
BENCHMARK(BM_LeastWork)->Name("LeastWork")->Arg(0)->Arg(1)->Iterations(GROUPS);

}  // namespace

int main(int argc, char** argv) {
    cOnlineLog::Get().SetVerboseLevel(0);
    return RunBenchmarksThenSummary(argc, argv, [](const cTimesReporter& times) {
        const char* cases[2] = {"0", "5"};
        const double targets[2] = {2.0, 3.0};
        for (int32_t n = 0; n < 2; ++n) {
            // The time of one iteration, times the iterations, over the units that arrived.
            const double ours = times.GetTime(std::string("EndPointGroups/") + cases[n] + "/iterations:100000");
            const double raw = times.GetTime(std::string("RawDatagrams/") + cases[n] + "/iterations:100000");
            if (ours <= 0.0 || raw <= 0.0 || gDelivered[0][n] <= 0.0 || gDelivered[1][n] <= 0.0) continue;
            const double oursPerUnit = ours * GROUPS / gDelivered[0][n] / 1000.0;
            const double rawPerUnit = raw * GROUPS / gDelivered[1][n] / 1000.0;
            std::printf(
                "%s %% loss: %.3f us per delivered unit over the endpoints, %.3f us as raw datagrams, ratio "
                "%.2f (target %.0f), %.2f datagrams sent per group\n",
                cases[n], oursPerUnit, rawPerUnit, oursPerUnit / rawPerUnit, targets[n], gDatagramsPerGroup[n]);
            const double layered = times.GetTime(std::string("LayerGroups/") + cases[n] + "/iterations:100000");
            if (layered <= 0.0 || gDelivered[2][n] <= 0.0) continue;
            const double layeredPerUnit = layered * GROUPS / gDelivered[2][n] / 1000.0;
            std::printf("%s %% loss: %.3f us per delivered unit over two layers, ratio %.2f to the endpoints (target "
                        "1.2)\n",
                        cases[n], layeredPerUnit, layeredPerUnit / oursPerUnit);
        }
        const double least = times.GetTime("LeastWork/0/iterations:100000");
        const double leastLayered = times.GetTime("LeastWork/1/iterations:100000");
        const double raw = times.GetTime("RawDatagrams/0/iterations:100000");
        const double ours = times.GetTime("EndPointGroups/0/iterations:100000");
        const double layers = times.GetTime("LayerGroups/0/iterations:100000");
        if (least > 0.0 && leastLayered > 0.0 && raw > 0.0 && ours > 0.0 && layers > 0.0 && gDelivered[3][0] > 0.0 &&
            gDelivered[3][1] > 0.0 && gDelivered[1][0] > 0.0 && gDelivered[0][0] > 0.0 && gDelivered[2][0] > 0.0) {
            const double leastPerUnit = least * GROUPS / gDelivered[3][0] / 1000.0;
            const double leastLayeredPerUnit = leastLayered * GROUPS / gDelivered[3][1] / 1000.0;
            const double rawPerUnit = raw * GROUPS / gDelivered[1][0] / 1000.0;
            const double oursPerUnit = ours * GROUPS / gDelivered[0][0] / 1000.0;
            const double layersPerUnit = layers * GROUPS / gDelivered[2][0] / 1000.0;
            std::printf("0 %% loss: %.3f us per delivered unit for the least work of the rules, %.2f times the raw "
                        "datagrams; the endpoints %.2f times it\n",
                        leastPerUnit, leastPerUnit / rawPerUnit, oursPerUnit / leastPerUnit);
            std::printf("0 %% loss: %.3f us per delivered unit for that work with the layer's hand-up, %.2f times the "
                        "least work of the endpoints; the layers %.2f times it\n",
                        leastLayeredPerUnit, leastLayeredPerUnit / leastPerUnit, layersPerUnit / leastLayeredPerUnit);
        }
        const double predict = times.GetTime("PredictRate/iterations:1000000");
        const double plain = times.GetTime("PlainSum/iterations:1000000");
        if (predict > 0.0 && plain > 0.0)
            std::printf("PredictRate: %.2f ns, a plain sum over 30 samples %.2f ns, ratio %.2f (target 2)\n", predict,
                        plain, predict / plain);
    });
}
