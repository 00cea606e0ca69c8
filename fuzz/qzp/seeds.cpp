// Writes the seed corpus of the particle effect fuzz target: the sample particle file of our writer, a
// file with records the reader skips or refuses, and each sample effect as a lone effect record, read
// plainly and with the parameter blocks kept.
#include <string>

#include "fuzz/fuzzsupport.h"
#include "tools/renderdata/renderdata.h"

int main(int argc, char** argv) {
    const std::string folder = fuzzsupport::SeedFolder(argc, argv, "fuzz_qzp_seeds");
    if (folder.empty()) return 2;
    const renderdata::tParticleFile sample = renderdata::SampleParticleFile();
    renderdata::tParticleFile mixed = sample;
    mixed.mSceneRecords = {{"mesh", 0}, {"no_entry", 13}, {"short_record", 13}};
    mixed.mEntries = {{"short_record", renderdata::tBytes(40, 7)}};
    bool ok = true;
    int32_t n = 0;
    const renderdata::tParticleFile* files[] = {&sample, &mixed};
    for (const renderdata::tParticleFile* file : files) {
        renderdata::tBytes image;
        ok = renderdata::MakeParticleFileImage(*file, &image) && ok;
        ok = fuzzsupport::WriteSeed(folder + "/file" + std::to_string(n++), 0, image.data(), image.size()) && ok;
    }
    n = 0;
    for (const renderdata::tParticleEffectFile& effect : sample.mEffects) {
        const renderdata::tBytes record = renderdata::ParticleEffectRecord(effect);
        ok = fuzzsupport::WriteSeed(folder + "/record" + std::to_string(n), 1, record.data(), record.size()) && ok;
        // The same record with the parameter blocks kept, so that the editing calls run.
        ok = fuzzsupport::WriteSeed(folder + "/kept" + std::to_string(n++), 3, record.data(), record.size()) && ok;
    }
    return ok ? 0 : 1;
}
