// Writes the seed corpus of the render fuzz target with the command writer: flow control, draws,
// named events and constants, each block behind the reader byte 0.
#include <cstdio>
#include <string>
#include <vector>

#include "fuzz/fuzzsupport.h"
#include "library/renderlib/common/commandbuffer.h"

namespace {

bool Save(const std::string& folder, const char* name, const std::vector<uint32_t>& words, uint32_t used) {
    const std::string path = folder + "/" + name;
    FILE* file = std::fopen(path.c_str(), "wb");
    if (!file) return false;
    const uint8_t reader = 0;
    bool ok = std::fwrite(&reader, 1, 1, file) == 1 && std::fwrite(words.data(), 4, used, file) == used;
    ok = std::fclose(file) == 0 && ok;
    return ok;
}

}  // namespace

int main(int argc, char** argv) {
    const std::string folder = fuzzsupport::SeedFolder(argc, argv, "fuzz_render_seeds");
    if (folder.empty()) return 2;
    std::vector<uint32_t> words(256, 0);
    const int32_t region = RegisterCommandRegion(words.data(), static_cast<uint32_t>(words.size()));
    bool ok = region == 0;

    cCommandWriter flow(words.data(), 256);
    flow.SetNamedEvent("Frame");
    flow.Call(20);
    flow.CallFar(&words[24]);
    flow.End();
    while (flow.GetPosition() < 20) flow.Write(CMD_NOP, 0);
    flow.Draw(PRIM_TRIANGLE_LIST, 0, 3);
    flow.Return();
    flow.Jump(-4);
    ok = Save(folder, "flow", words, flow.GetPosition()) && ok;

    cCommandWriter draws(words.data(), 256);
    draws.Clear(7, 0xFF000000u);
    draws.SetTexture(0, 3, 1);
    draws.Draw(PRIM_QUAD_LIST, 0, 1200);
    draws.DrawIndexed(PRIM_TRIANGLE_STRIP, 0, 0, 100, 0, 120);
    const float constants[8] = {1, 2, 3, 4, 5, 6, 7, 8};
    draws.SetVertexConstantsImmediate(4, constants, 2);
    draws.End();
    ok = Save(folder, "draws", words, draws.GetPosition()) && ok;

    UnregisterCommandRegion(region);
    return ok ? 0 : 1;
}
