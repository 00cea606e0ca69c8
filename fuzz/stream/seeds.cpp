// Writes the stream fuzz target's seeds: a flag byte, a format hint, then a stream's first packet:
// PCM with a loop, ADPCM with a loop, XWMA with its packet table, XMA2 with its seek table and loop,
// and a headerless packet that plays with the hint's format.
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <string>

#include "fuzz/fuzzsupport.h"

namespace {

std::string U16(uint32_t v) { return std::string{static_cast<char>(v & 0xFF), static_cast<char>((v >> 8) & 0xFF)}; }
std::string U32(uint32_t v) { return U16(v & 0xFFFF) + U16(v >> 16); }
std::string Chunk(const char* id, const std::string& body) { return std::string(id, 4) + U32(static_cast<uint32_t>(body.size())) + body; }
std::string Riff(const std::string& chunks, const char* form = "WAVE") {
    return "RIFF" + U32(static_cast<uint32_t>(4 + chunks.size())) + std::string(form, 4) + chunks;
}
std::string Fmt(uint32_t tag, uint32_t channels, uint32_t rate, uint32_t bits, uint32_t align, const std::string& extra) {
    return Chunk("fmt ", U16(tag) + U16(channels) + U32(rate) + U32(rate * align) + U16(align) + U16(bits) +
                             U16(static_cast<uint32_t>(extra.size())) + extra);
}
std::string Smpl(uint32_t start, uint32_t end) {
    std::string body;
    for (uint32_t word : {0u, 0u, 22675u, 60u, 0u, 0u, 0u, 1u, 0u, 0u, 0u, start, end, 0u, 0u}) body += U32(word);
    return Chunk("smpl", body);
}
// A "data" chunk that declares more than the packet holds.
std::string DataStart(uint32_t declared, const std::string& held) { return "data" + U32(declared) + held; }

}  // namespace

int main(int argc, char** argv) {
    const std::string folder = fuzzsupport::SeedFolder(argc, argv, "fuzz_stream_seeds");
    if (folder.empty()) return 2;
    std::string pcm;
    for (int i = 0; i < 256; ++i) pcm += U16(static_cast<uint32_t>(i * 257));
    std::string adpcmExtra = U16(500) + U16(7);
    const int16_t pairs[7][2] = {{256, 0}, {512, -256}, {0, 0}, {192, 64}, {240, 0}, {460, -208}, {392, -232}};
    for (const auto& pair : pairs) adpcmExtra += U16(static_cast<uint16_t>(pair[0])) + U16(static_cast<uint16_t>(pair[1]));
    const std::string xma2Extra = U16(1) + U32(3) + U32(12288) + U32(2048) + U32(0) + U32(12288) + U32(100) + U32(5000) +
                                  std::string{'\xFF', '\x04'} + U16(3);
    // A stereo 48 kHz 16-bit hint: kind 0, channels at bit 2, rate at bit 5, block align at bit 23.
    const uint32_t hint = (2u << 2) | (48000u << 5) | (4u << 23) | 0x80000000u;
    const struct {
        const char* mName;
        uint8_t mFlags;
        uint32_t mHint;
        std::string mPacket;
    } seeds[] = {
        {"pcm_loop", 0x41, 0, Riff(Fmt(1, 2, 48000, 16, 4, "") + Smpl(10, 100) + DataStart(48000, pcm))},
        {"adpcm_loop", 0x41, 0, Riff(Fmt(2, 1, 22050, 4, 256, adpcmExtra) + Smpl(100, 999) + DataStart(4096, std::string(512, '\x17')))},
        {"xwma", 0x40, 0,
         Riff(Fmt(353, 2, 44100, 16, 16, "") + Chunk("dpds", U32(4096) + U32(8192) + U32(12288) + U32(16384)) +
                  DataStart(64, std::string(64, '\x33')),
              "XWMA")},
        {"xma2_loop", 0x70, 0,
         Riff(Fmt(358, 2, 48000, 16, 4, xma2Extra) + Chunk("seek", U32(4096) + U32(8192) + U32(12288)) +
              DataStart(6144, std::string(6144, '\x05')))},
        {"headerless", 0x41, hint, pcm},
    };
    for (const auto& seed : seeds) {
        std::ofstream out(folder + "/" + seed.mName, std::ios::binary);
        out << static_cast<char>(seed.mFlags) << U32(seed.mHint) << seed.mPacket;
        if (!out) {
            std::fprintf(stderr, "fuzz_stream_seeds: %s cannot be written\n", seed.mName);
            return 1;
        }
    }
    return 0;
}
