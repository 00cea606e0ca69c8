// Writes the seed corpus of the archive fuzz target with the game's own writer: small archives of
// every entry kind, and the older versions laid out by the test fixtures.
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "fuzz/fuzzsupport.h"
#include "library/systemlib/common/debug.h"
#include "library/systemlib/tests/bigfile_fixtures.h"

int main(int argc, char** argv) {
    const std::string folder = fuzzsupport::SeedFolder(argc, argv, "fuzz_bigfile_seeds");
    if (folder.empty()) return 2;
    using namespace bigfixtures;
    int written = 0;
    auto keep = [&](const std::string& name, const std::vector<uint8_t>& bytes) {
        if (!bytes.empty() && WriteFile(folder + "/" + name, bytes)) ++written;
    };
    keep("plain.big", WriteArchive(folder + "/plain.big", {{"a.txt", Bytes("hello"), 16}}));
    keep("mixed.big", WriteArchive(folder + "/mixed.big", {{"a", Bytes("aaa"), 4},
                                                           {"b", Bytes("bbbbb"), 8},
                                                           {"text.txt", TextLike(600), 16, 1},
                                                           {"bin.dat", Random(300, 3), 4, 1}}));
    keep("version0.big", RawArchive(0, {{"x.txt", TextLike(200), 4, 1}, {"y", Bytes("why")}}));
    keep("version1.big", RawArchive(1, {{"x.txt", TextLike(200), 4, 1}, {"y", Bytes("why")}}));
    keep("nohash.big", RawArchive(2, {{"Name.TXT", Bytes("named")}}));
    keep("buffer.bin", CompressedBuffer(TextLike(100)));
    // An archive whose stored entry claims about 2 GB in a file of 124 bytes: a header-only
    // read must refuse it before making its block.
    keep("oversized.big", std::vector<uint8_t>{
        0x04, 0x03, 0x02, 0x01, 0x48, 0x00, 0x00, 0x00, 0xaf, 0xf8, 0xff, 0xff, 0x01, 0x00, 0x00, 0x00,
        0x18, 0x00, 0x00, 0x00, 0x40, 0x00, 0x00, 0x00, 0x40, 0x00, 0x00, 0x00, 0x61, 0x00, 0x00, 0x80,
        0x48, 0x00, 0x00, 0x00, 0x04, 0x00, 0x00, 0x00, 0x00, 0x00, 0x78, 0x2e, 0x74, 0x78, 0x74, 0x00,
        0x79, 0x00, 0x00, 0x00, 0x00, 0xc8, 0x48, 0xc7, 0xab, 0xca, 0xcf, 0x4d, 0xca, 0x4c, 0x55, 0xb0,
        0x55, 0x30, 0x31, 0xb2, 0x56, 0x28, 0x00, 0x31, 0xb2, 0x56, 0x28, 0x4f, 0x4d, 0x2c, 0xc8, 0xcf,
        0xe3, 0x4f, 0x4d, 0x2c, 0xc8, 0xcf, 0xe3, 0xca, 0x4d, 0xcc, 0xc9, 0x51, 0x48, 0x4e, 0x2c, 0xce,
        0xcc, 0xcb, 0x87, 0x4a, 0x48, 0x39, 0xc5, 0xa5, 0x45, 0x65, 0x99, 0x65, 0xf9, 0x45, 0x0a, 0x05,
        0x45, 0xf9, 0x05, 0x0a, 0x60, 0x65, 0x10, 0x00, 0x00, 0x77, 0x68, 0x79,
    });
    std::printf("%d seeds in %s\n", written, folder.c_str());
    return written == 7 ? 0 : 1;
}
