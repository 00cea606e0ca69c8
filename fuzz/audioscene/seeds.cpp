// Writes the scene graph fuzz target's seeds: the sample "scenegraph.txt" and a few small graphs whose
// scenes, proxies, scenarios and keyword actions reach the script's paths.
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "fuzz/fuzzsupport.h"

// Writes three scene graph texts into the seed folder: a byte copy of the sample graph and two
// built in here. Their scene names match those the fuzz script queues, and their Weather parameter
// is the one it sets to 0, 1, 2 and 3, so the 1.5 condition in the last graph is passed between
// the second and third frames. One flag gathers the result of every step.
int main(int argc, char** argv) {
    const std::filesystem::path folder = fuzzsupport::SeedFolder(argc, argv, "fuzz_audioscene_seeds");
    if (folder.empty()) return 2;
    bool ok = true;
    // Binary mode keeps the sample's line endings as they are, since the target reads raw bytes.
    std::ifstream sample(GM_SAMPLE_SCENEGRAPH, std::ios::binary);
    if (sample) {
        std::ostringstream body;
        body << sample.rdbuf();
        ok = fuzzsupport::WriteTextSeed(folder / "scenegraph.txt", body.str()) && ok;
    } else {
        std::fprintf(stderr, "fuzz_audioscene_seeds: cannot read %s\n", GM_SAMPLE_SCENEGRAPH);
        // A missing sample fails the run but does not end it: the built-in graphs below need no
        // input file and are still written.
        ok = false;
    }
    // The write stands left of "&& ok", so it runs even after an earlier failure. In this graph
    // MainMenu names two banks for the script to answer, Rain's activation value of 1 is met when
    // Weather is set to 1, and both proxies point back into the graph: Loop at the scene that
    // holds it, Default at its own path.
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
    // Keyword actions on the script's events in every routing, one that fires its own trigger at once,
    // crossings of the parameter the script sets, a percentage and a parent parameter no scene has.
    ok = fuzzsupport::WriteTextSeed(
             folder / "actions.txt",
             "cAudioSceneObject SceneGraph\n{\ncAudioParamStore GlobalParams\n{\nMaxParams = 2\n"
             "cAudioParamDef Weather { Max = 4 }\n}\n"
             "cAudioScene System { }\ncAudioScene GlobalFrontEnd { }\ncAudioScene Default { }\n"
             "cAudioScene MainMenu\n{\n"
             "cAudioActionKeyword Start\n{\nTriggerEvent = StartLevel\nEventToFire = Music\nSendTo = 3\n}\n"
             "cAudioActionKeyword Back\n{\nTriggerEvent = Music\nEventToFire = pulse\nSendTo = 0\n"
             "InheritBoundVars = true\ncAudioEventFieldInt Count\n{\nEventFieldInt = Count\nEventValue = 2\n}\n}\n"
             "cAudioActionKeyword Mix\n{\nTriggerEvent = pulse\nEventToFire = exit\nSendTo = 2\n"
             "TargetHandler = Mixer\n}\n"
             "cAudioActionKeyword Store\n{\nTriggerEvent = enter\nEventToFire = Load\nSendTo = 1\n"
             "TargetHandler = AudioStore\n}\n"
             "cAudioActionKeyword Loop\n{\nTriggerEvent = Music\nEventToFire = Music\nSendTo = 3\n}\n"
             "cAudioActionKeyword Rain\n{\nConditionVariable = Weather\nConditionOperator = 6\n"
             "ConditionValue = 1.5\nEventToFire = StartLevel\nSendTo = 0\n}\n"
             "cAudioActionKeyword Half\n{\nTriggerEvent = exit\nPlaybackPercentage = 50\nEventToFire = enter\n}\n"
             "cAudioActionKeyword Orphan\n{\nTriggerEvent = pulse\nConditionVariable = \"Parent:Volume\"\n"
             "EventToFire = pulse\nSendTo = 3\n}\n}\n}\n") &&
         ok;
    // Status 1 means at least one seed is missing, though others may have been written; status 2
    // above means no folder was given to write to.
    return ok ? 0 : 1;
}
