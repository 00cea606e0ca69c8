// Writes the audio text fuzz target's seeds: message texts written by the engine's own writer, typed
// message and request texts, object definitions and the sample mixer file of our audio data writer.
#include <cstdio>
#include <filesystem>
#include <string>

#include "fuzz/fuzzsupport.h"
#include "library/audiolib/common/audiomessage.h"
#include "library/audiolib/common/audioserialiser.h"
#include "library/audiolib/common/audiovariant.h"
#include "library/systemlib/common/hash.h"
#include "library/systemlib/common/thread.h"
#include "tools/audiodata/audiodata.h"

int main(int argc, char** argv) {
    const std::filesystem::path folder = fuzzsupport::SeedFolder(argc, argv, "fuzz_audiotext_seeds");
    if (folder.empty()) return 2;
    InitThreads();
    CreateMessagePools(0, 16, 64, 16);

    bool ok = true;
    {
        // The message gives its fields back to the pools, so it goes before they do.
        cAudioMessage message(HashName("ParamChg"));
        message.SetString("Target", "GlobalParams");
        message.SetString("Param", "Volume");
        message.SetFloat("Value", -6.0f);
        message.SetInt("Count", 3);
        message.SetHash("Asset", 99u);
        tAudioTextName names[] = {{0, "ParamChg"}, {0, "Target"}, {0, "Param"},
                                  {0, "Value"},    {0, "Count"},  {0, "Asset"}};
        char written[1024];
        cAudioMessageWriter writer(written, sizeof(written), names, 6);
        message.Describe(writer);
        ok = fuzzsupport::WriteTextSeed(folder / "described.txt",
                                        std::string(written, static_cast<size_t>(writer.GetLength())));
        AudioTextEscape(written, writer.GetLength());
        ok = fuzzsupport::WriteTextSeed(folder / "escaped.txt",
                                        std::string(written, static_cast<size_t>(writer.GetLength()))) &&
             ok;
        ok = fuzzsupport::WriteTextSeed(
                 folder / "typed.txt",
                 "cAudioMessage Play\n{\nVolume=\"@F:2.5\"\nIds[2]=@I:{4,5}\nAt=@3:\"1,2,3\"\nName=@S:\"a\"\n"
                 "cAudioThing Inner\n{\nA=@I:1\n}\n}\n") &&
             ok;
        ok = fuzzsupport::WriteTextSeed(
                 folder / "request.txt",
                 "cAudioRequest Door\n{\nmAssetHashes[2]={5,6}\nmAssetNames[1]={\"door\"}\nmVolume=\"0.5\"\n}\n") &&
             ok;
        ok = fuzzsupport::WriteTextSeed(folder / "reference.txt", "\"<Abcde>\",\"tail\"") && ok;
        ok = fuzzsupport::WriteTextSeed(folder / "url.txt", "SGCache:Radio01/Track") && ok;
        ok = fuzzsupport::WriteTextSeed(
                 folder / "jukebox.txt",
                 "cAudioJukebox Radio\n{\nTriggerPlay = \"a,b,c,d,e\"\nOutputVolume = -3\nMixerCategory = Music\n"
                 "LoopCurrentTrack = TRUE\nSKU = 1\n}\n") &&
             ok;
        ok = fuzzsupport::WriteTextSeed(folder / "audiomixer.txt", audiodata::MixerText()) && ok;
        // The body of a block as the sample scene graph writes it: children of several classes, one of
        // them unknown, "SKU" filters and a one-character value.
        ok = fuzzsupport::WriteTextSeed(
                 folder / "scenegraph.txt",
                 "cAudioParamStore GlobalParams\n{\ncAudioParamDef Speed { Variable = Speed Default = 0.5 }\n}\n"
                 "cAudioScene System\n{\nAssetBankName1 = fx_main\nAssetBankId1 = 0\n"
                 "cAudioActionKeyword Ready\n{\ncAudioCondition Calm { }\n}\n"
                 "cAudioScenario Console\n{\nSKU = 3\n}\ncAudioScenario Night { SKU = 4 }\n"
                 "cAudioSomethingElse Stray\n{\ncAudioProperty Lost { Value = 2 }\n}\n"
                 "cAudioProperty Level\n{\nValue = 3\n}\n}\n"
                 "cAudioObjectProxy Cached\n{\nTargetURL = \"SGCache:sgcache_sample.txt\"\n}\n"
                 "cStringSubList Names\n{\ncStringSubEntry Zombie { OutputString = \"Walker\" }\n}\n") &&
             ok;
    }
    DestroyMessagePools();
    return ok ? 0 : 1;
}
