// Writes the seed corpus of the state-graph fuzz target: the sample state graph and viewport layouts
// of our state-graph writer, the small texts the reader's tests read, broken ones among them, and
// animation snapshots of our snapshot writer naming the target's small graph.
#include <cstdio>
#include <string>

#include "fuzz/fuzzsupport.h"
#include "source/common/animation/animsnapshot.h"
#include "source/common/animation/stategraphclasses.h"
#include "tools/sgraphwrite/sgraphwrite.h"

int main(int argc, char** argv) {
    const std::string folder = fuzzsupport::SeedFolder(argc, argv, "fuzz_stategraph_seeds");
    if (folder.empty()) return 2;
    const std::pair<const char*, std::string> seeds[] = {
        {"sgraph.txt", sgraphwrite::SampleStateGraph()},
        {"viewport.txt", sgraphwrite::SampleViewports()},
        {"generated.txt", sgraphwrite::GeneratedStateGraph({1, 1})},
        {"reopened.txt",
         "#cGenericAnimState 2\n#cGenericTransitioner 3\n#cGenericBlender 1\n"
         "cGenericAnimState 171\n{\n\tcGenericTransitioner A { Dest = \"1\" }\n}\n"
         "cGenericAnimState 171\n{\n\tcGenericTransitioner B\n\t{\n\t}\n\tDest = \"7\"\n"
         "\tcGenericBlender C { Dest = -1 }\n}\ncGenericAnimState \"5\" {}\n"},
        {"treatment.txt",
         "cActionTreatment Fall\n{\n\tNumCameras = \"3\"\n\tCam2Duration = \"1.5\"\n\tAnimName = \"Freefall\"\n"
         "\tLooping = TRUE\n}\ncViewportShape MainView_4x3 { X = 0 Y = \"0\" Aspect = \"1.333\" }\n"},
        {"nested.txt", "#cAnimGroup 4\ncAnimGroup A { cAnimGroup B { cAnimGroup C { cAnimGroup D {} } } }\n"},
        {"broken.txt", "// a value that is a word\ncViewportShape A\n{\n\tDice = PERNPC\n}\n}\n#cNoSuchClass 4000\n"},
    };
    int written = 0;
    for (const auto& [name, text] : seeds)
        written += fuzzsupport::WriteSeed(folder + "/" + name, 0, text.data(), text.size()) ? 1 : 0;
    // The target's graph has two animation references, the first two of their class.
    tWireSnapshot blend;
    for (int32_t slot = 0; slot < 2; ++slot) {
        tAnimWorkspaceSnapshot& workspace = blend.mWorkspaces[slot];
        workspace.mTime = 0.25f + 0.5f * static_cast<float>(slot);
        workspace.mState = 10 + slot;
        workspace.mBlendWeight = slot == 0 ? 0.3f : 0.7f;
        workspace.mLayerCount = 1;
        workspace.mLayers[0] = {1.0f, static_cast<uint32_t>(CLASS_cAnimRef) << 16 | static_cast<uint32_t>(slot), 0.0f};
    }
    tWireSnapshot single = blend;
    single.mWorkspaces[1].mLayerCount = 0;
    int snapshots = 0;
    for (const auto& [name, snapshot] : {std::pair{"blend.snapshot", blend}, {"single.snapshot", single}}) {
        uint8_t record[tWireSnapshot::MAX_BYTES];
        const int32_t size = EncodeSnapshot(snapshot, record, sizeof(record));
        ++snapshots;
        written +=
            size > 0 && fuzzsupport::WriteSeed(folder + "/" + name, 1, record, static_cast<size_t>(size)) ? 1 : 0;
    }
    // Downloaded state graphs as a package holds them: records of references, entries and choosers
    // under the target's states, one under no state, and broken ones.
    const std::pair<const char*, std::string> packages[] = {
        {"package.dlc",
         "cInsertStategraphAnimation Wave\n{\n\tAnimStateName = \"BastienLocomotion\"\n"
         "\tcDLCAnimRef 3 { AnimRefName = \"Wave.anm\" Looping = \"true\"\n"
         "\t\tcAnimEvent 1 { Time = \"2\" } cCameraEvent 2 { } }\n"
         "\tcDLCChooserEntryInt WaveOutfit { Anim = \"3\" Value = \"7\" }\n"
         "\tcCategoryChooser Holder { ChooserType = \"CLOTHING\" cDLCChooserEntryFloat F { Anim = \"3\" } }\n}\n"
         "cInsertStategraphAnimation Nowhere { AnimStateName = \"NoSuchState\" cDLCAnimRef 4 { } }\n"},
        {"linked.dlc",
         "cInsertStategraphAnimation Linked { AnimStateName = \"BastienMelee\"\n"
         "  cChooserEntryInt A { Anim = \"3\" Value = \"1\" } cDLCChooserEntryInt B { Anim = \"3\" }\n"
         "  cDLCAnimRef 3 { AnimRefName = \"dlc\\wave.anm\" } }\n"},
        {"broken.dlc", "#cDLCAnimRef 4\ncInsertStategraphAnimation X { cAnimRef 1 { } }\n}\n"},
    };
    for (const auto& [name, text] : packages)
        written += fuzzsupport::WriteSeed(folder + "/" + name, 2, text.data(), text.size()) ? 1 : 0;
    std::printf("%d seeds in %s\n", written, folder.c_str());
    return written == static_cast<int>(sizeof(seeds) / sizeof(seeds[0]) + sizeof(packages) / sizeof(packages[0])) +
                          snapshots
               ? 0
               : 1;
}
