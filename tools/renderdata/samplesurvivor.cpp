// The sample survivor: a character model skinned on the sample player rig, with its texture set, for
// the character slots to load as a non-player character's model.
#include "tools/renderdata/renderdata.h"

namespace renderdata {

tModelFile SampleSurvivor() {
    tModelFile rigs[NUM_SAMPLE_CHARACTER_PARTS];
    if (!SampleCharacterRigs(0, rigs)) return tModelFile();
    return rigs[SAMPLE_PART_FULL_BODY];
}

bool WriteSampleSurvivor(const std::string& folder) {
    // The rig's meshes draw the texture of their material slot.
    const tQztFile skin = MakeTexture(QZT_A8R8G8B8, 8, 8, SolidPixels(8, 8, 0xFFB08060u), 0);
    const std::string stem = folder + "/" + SAMPLE_SURVIVOR_NAME;
    return WriteModelFile(stem + ".big", SampleSurvivor()) &&
           WriteTextureSet(stem + ".tex", {{"zone_wall", QztBytes(skin)}});
}

}  // namespace renderdata
