// Writes the scene graph fuzz target's seeds: the sample "scenegraph.txt" and a few small graphs whose
// scenes, proxies and scenarios reach the script's paths.
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "fuzz/fuzzsupport.h"

int main(int argc, char** argv) {
    const std::filesystem::path folder = fuzzsupport::SeedFolder(argc, argv, "fuzz_audioscene_seeds");
    if (folder.empty()) return 2;
    bool ok = true;
    std::ifstream sample(GM_SAMPLE_SCENEGRAPH, std::ios::binary);
    if (sample) {
        std::ostringstream body;
        body << sample.rdbuf();
        ok = fuzzsupport::WriteTextSeed(folder / "scenegraph.txt", body.str()) && ok;
    } else {
        std::fprintf(stderr, "fuzz_audioscene_seeds: cannot read %s\n", GM_SAMPLE_SCENEGRAPH);
        ok = false;
    }
    ok = fuzzsupport::WriteTextSeed(
             folder / "small.txt",
             "cAudioSceneObject SceneGraph\n{\ncAudioParamStore GlobalParams\n{\nMaxParams = 2\n"
             "cAudioParamDef Weather { Max = 4 }\n}\n"
             "cAudioScene System { }\ncAudioScene GlobalFrontEnd { AssetBankName1 = a\nAssetBankId1 = 1 }\n"
             "cAudioScene MainMenu\n{\nAssetBankName1 = b\nAssetBankId1 = 2\nAssetBankName2 = c\nAssetBankId2 = 3\n"
             "cAudioScenario Rain\n{\nActivationVariable = Weather\nActivationValue = 1\n}\n"
             "cAudioObjectProxy Loop { TargetURL = SceneGraph:MainMenu }\n}\n"
             "cAudioObjectProxy Default { TargetURL = SceneGraph:Default }\n}\n") &&
         ok;
    return ok ? 0 : 1;
}
