// Writes the wave fuzz target's seeds: PCM of 8 and 16 bits with a loop chunk, MS ADPCM blocks, an
// extensible PCM format, an XMA2 block and an ".msf" header.
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <string>

#include "fuzz/fuzzsupport.h"

namespace {

// Low byte first: 500 is 0x01F4 and becomes F4 01. The braces build the string from characters, so
// zero bytes are kept.
std::string U16(uint16_t v) { return std::string{static_cast<char>(v & 0xFF), static_cast<char>(v >> 8)}; }
std::string U32(uint32_t v) { return U16(static_cast<uint16_t>(v)) + U16(static_cast<uint16_t>(v >> 16)); }

// The size leaves out the 8 bytes of id and length. No pad byte is added, so a body needs an even
// length, as those below have.
std::string Chunk(const char* id, const std::string& body) { return std::string(id, 4) + U32(static_cast<uint32_t>(body.size())) + body; }

// The 4 counts the "WAVE" tag: an 18-byte format and 32 data bytes make chunks of 26 and 40, so
// the field holds 70 in a 78-byte file.
std::string Riff(const std::string& chunks) { return "RIFF" + U32(static_cast<uint32_t>(4 + chunks.size())) + "WAVE" + chunks; }

// The extra length is written even when it is 0, so a plain PCM format body takes 18 bytes.
std::string Fmt(uint16_t tag, uint16_t channels, uint32_t rate, uint16_t bits, uint16_t align, const std::string& extra) {
    return Chunk("fmt ", U16(tag) + U16(channels) + U32(rate) + U32(rate * align) + U16(align) + U16(bits) +
                             U16(static_cast<uint16_t>(extra.size())) + extra);
}

}  // namespace

int main(int argc, char** argv) {
    const std::string folder = fuzzsupport::SeedFolder(argc, argv, "fuzz_wave_seeds");
    if (folder.empty()) return 2;
    std::string pcm16;
    for (int i = 0; i < 64; ++i) pcm16 += U16(static_cast<uint16_t>(i * 1000));
    std::string loop = U32(0) + U32(0) + U32(22676) + U32(60) + U32(0) + U32(0) + U32(0) + U32(1) + U32(0) +
                       U32(0) + U32(8) + U32(40) + U32(0) + U32(0);
    // A mono block of 256 bytes has a 7-byte header holding two samples, then 249 bytes of two
    // samples each: 2 + 498 = 500.
    std::string adpcmExtra = U16(500) + U16(7);
    const int16_t pairs[7][2] = {{256, 0}, {512, -256}, {0, 0}, {192, 64}, {240, 0}, {460, -208}, {392, -232}};
    for (const auto& pair : pairs) adpcmExtra += U16(static_cast<uint16_t>(pair[0])) + U16(static_cast<uint16_t>(pair[1]));
    std::string block = std::string(1, '\0') + U16(16) + U16(100) + U16(50);
    block += std::string(249, '\x17');
    std::string extensible = U16(16) + U32(3) + U16(1) + std::string(14, '\0');
    std::string msf = "MSF5";
    // These words are big-endian, unlike U32: 48000 becomes 00 00 BB 80. The upper two bytes are
    // fixed at zero, so a word must stay below 65536.
    for (uint32_t word : {0u, 1u, 0u, 48000u, 0x10u, 0u, 100u}) msf += std::string{0, 0, static_cast<char>(word >> 8), static_cast<char>(word)};
    msf += std::string(64 - msf.size(), '\0');
    // The ADPCM data is a whole 256-byte block plus the first 40 bytes of it again, so decoding
    // also meets a short last block.
    const struct {
        const char* mName;
        std::string mBytes;
    } seeds[] = {
        {"pcm16.wav", Riff(Fmt(1, 2, 44100, 16, 4, "") + Chunk("smpl", loop) + Chunk("data", pcm16))},
        {"pcm8.wav", Riff(Fmt(1, 1, 8000, 8, 1, "") + Chunk("data", std::string(32, '\x80')))},
        {"adpcm.wav", Riff(Fmt(2, 1, 22050, 4, 256, adpcmExtra) + Chunk("data", block + block.substr(0, 40)))},
        {"extensible.wav", Riff(Fmt(0xFFFE, 2, 48000, 16, 4, extensible) + Chunk("data", pcm16))},
        {"xma2.wav", Riff(Fmt(358, 2, 48000, 16, 4, std::string(34, '\1')) + Chunk("data", std::string(64, '\2')))},
        {"header.msf", msf},
    };
    for (const auto& seed : seeds) {
        std::ofstream out(folder + "/" + seed.mName, std::ios::binary);
        out << seed.mBytes;
        // A failed open shows up here too, since writing to a failed stream leaves it failed.
        if (!out) {
            std::fprintf(stderr, "fuzz_wave_seeds: %s cannot be written\n", seed.mName);
            return 1;
        }
    }
    return 0;
}
