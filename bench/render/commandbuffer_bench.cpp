// Writing a half's 131072 command words of mixed opcodes through the command writer and walking them
// with the one length function, side by side with push_back of the same words into a vector and a
// plain loop over them. Each side reports ns per word; their ratio is the cost of the writer.
#include <benchmark/benchmark.h>

#include <vector>

#include "library/renderlib/common/commandbuffer.h"

namespace {

constexpr uint32_t WORDS = 131072;

// One round of mixed commands: 16 words.
void WriteRound(cCommandWriter& writer) {
    writer.Write(SET_VERTEX_BUFFER, PackSlotHandle(0, 12));
    writer.SetTexture(0, 7, 2);
    const uint32_t state = 0x1234;
    writer.Write(SET_DRAW_STATE, 0x55, &state, 1);
    writer.DrawIndexed(PRIM_TRIANGLE_LIST, 0, 0, 300, 0, 900);
    writer.Draw(PRIM_TRIANGLE_STRIP, 0, 4);
    writer.Write(CMD_NOP, 0);
    writer.Write(SET_SHADER_CONTEXT, 3);
}

std::vector<uint32_t> gBuffer(WORDS);

void WriterAndWalker(benchmark::State& state) {
    const int32_t region = RegisterCommandRegion(gBuffer.data(), WORDS);
    uint64_t words = 0;
    for (auto _ : state) {
        cCommandWriter writer(gBuffer.data(), WORDS);
        while (writer.GetPosition() + 16 <= WORDS) WriteRound(writer);
        uint32_t commands = 0;
        for (uint32_t i = 0; i < writer.GetPosition(); i += GetCommandLength(gBuffer[i])) ++commands;
        benchmark::DoNotOptimize(commands);
        words += writer.GetPosition();
    }
    UnregisterCommandRegion(region);
    state.counters["ns/word"] =
        benchmark::Counter(static_cast<double>(words), benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void VectorAndLoop(benchmark::State& state) {
    const std::vector<uint32_t> pattern(gBuffer.begin(), gBuffer.begin() + 16);
    uint64_t words = 0;
    for (auto _ : state) {
        std::vector<uint32_t> out;
        while (out.size() + 16 <= WORDS)
            for (uint32_t word : pattern) out.push_back(word);
        uint64_t sum = 0;
        for (uint32_t word : out) sum += word;
        benchmark::DoNotOptimize(sum);
        words += out.size();
    }
    state.counters["ns/word"] =
        benchmark::Counter(static_cast<double>(words), benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

BENCHMARK(WriterAndWalker);
BENCHMARK(VectorAndLoop);

}  // namespace

BENCHMARK_MAIN();
