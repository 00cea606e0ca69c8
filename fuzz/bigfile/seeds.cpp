// Writes the seed corpus of the archive fuzz target with the game's own writer: small archives of
// every entry kind, and the older versions laid out by the test fixtures.
#include <cstdio>
#include <filesystem>
#include <string>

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
    std::printf("%d seeds in %s\n", written, folder.c_str());
    return written == 6 ? 0 : 1;
}
