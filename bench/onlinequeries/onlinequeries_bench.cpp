// The queries the game asks several hundred times a frame, on a connected co-op client, beside the
// read of one global flag in the same run: each should stay within 10 ns and within ten times the
// flag read. Reported: ns per call of each and its ratio to the flag read.
#include <benchmark/benchmark.h>

#include <cstdio>

#include "bench/timesreporter.h"
#include "source/common/online/online.h"
#include "source/common/online/onlinesession.h"

namespace {

class cBenchMesh : public cP2PConnMesh {
public:
    void BroadcastEventCallback(const tBroadcastMessage&, const uint8_t*, int32_t) override {}
};

cP2PClient gClient;
cBenchMesh gMesh;
volatile bool gFlag = true;

// A client of a connected co-op session of two, as the session leaves it.
void ConnectClient() {
    gClient.SetHost(false);
    gClient.SetLoginState(cP2PClient::LOGIN_STATE_CONNECTED);
    gClient.SetLocalMember(true, 1, cP2PClient::MEMBER_STATE_USABLE);
    gClient.SetMeshConnectedFlag(true);
    gClient.SetServerNode(true);
    gClient.SetPeerId(0, 1);
    gClient.SetPeerId(1, 2);
    gClient.SetMoreThanOnePlayerSeen(true);
    SetUserP2PClient(GetActiveUser(), &gClient);
    SetUserCoop(GetActiveUser(), true);
    cP2PConnMesh::SetInstance(&gMesh);
}

void BM_FlagRead(benchmark::State& state) {
    for (auto _ : state) benchmark::DoNotOptimize(gFlag);
}
BENCHMARK(BM_FlagRead)->Name("FlagRead");

void BM_IsHostOrOffline(benchmark::State& state) {
    ConnectClient();
    for (auto _ : state) benchmark::DoNotOptimize(IsHostOrOffline());
}
BENCHMARK(BM_IsHostOrOffline)->Name("IsHostOrOffline");

void BM_IsOnlineCoop(benchmark::State& state) {
    ConnectClient();
    for (auto _ : state) benchmark::DoNotOptimize(IsOnlineCoop());
}
BENCHMARK(BM_IsOnlineCoop)->Name("IsOnlineCoop");

void BM_IsSessionFullyConnected(benchmark::State& state) {
    ConnectClient();
    for (auto _ : state) benchmark::DoNotOptimize(IsSessionFullyConnected());
}
BENCHMARK(BM_IsSessionFullyConnected)->Name("IsSessionFullyConnected");

}  // namespace

int main(int argc, char** argv) {
    return RunBenchmarksThenSummary(argc, argv, [](const cTimesReporter& times) {
        const double flag = times.GetTime("FlagRead");
        for (const char* name : {"IsHostOrOffline", "IsOnlineCoop", "IsSessionFullyConnected"}) {
            const double query = times.GetTime(name);
            if (query > 0.0 && flag > 0.0)
                std::printf(
                    "%s on a connected client: %.2f ns per call, flag read %.2f ns, ratio %.2f (targets "
                    "10 ns and 10)\n",
                    name, query, flag, query / flag);
        }
    });
}
