// Writes the seed corpus of the shader archive fuzz target: every entry of the seven archives the shader
// builder makes of the sample shaders, each behind the reader byte of its archive kind, and the bound
// sets and the particle shader table of a small set of our own.
#include <cstdio>
#include <string>
#include <vector>

#include "fuzz/fuzzsupport.h"
#include "tools/shaderbuild/shaderbuild.h"

namespace {

using shaderbuild::tArchiveEntry;

int gWritten = 0;

bool SaveAll(const std::string& folder, const char* prefix, uint8_t reader, const std::vector<tArchiveEntry>& entries) {
    for (const tArchiveEntry& entry : entries) {
        const std::string path = folder + "/" + prefix + "_" + std::to_string(gWritten++);
        if (!fuzzsupport::WriteSeed(path, reader, entry.mBytes.data(), entry.mBytes.size())) return false;
    }
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    const std::string folder = fuzzsupport::SeedFolder(argc, argv, "fuzz_shaderarchive_seeds");
    if (folder.empty()) return 1;
    shaderbuild::tShaderBuild build;
    if (!shaderbuild::BuildShaders(GM_SAMPLE_SHADERS_DIR, &build)) return 1;
    shaderbuild::tShaderArchiveSet& archives = build.mArchives;

    shaderbuild::tBoundConstantSet set;
    set.mName = "material";
    shaderbuild::tBoundConstantPair tint;
    tint.mValue.mWords = {1, 2, 3, 4};
    shaderbuild::tBoundConstantPair matrix;
    matrix.mRegisterCount = 3;
    matrix.mStage = shaderbuild::CONSTANT_STAGE_VERTEX;
    shaderbuild::tBoundConstantPair flag;
    flag.mRegisterType = shaderbuild::REGISTER_TYPE_BOOLEAN;
    flag.mValue.mWords = {1};
    set.mPairs = {tint, matrix, flag};
    const std::vector<tArchiveEntry> bound = {{"5000", shaderbuild::BoundConstantSetBytes(set)}};
    std::vector<shaderbuild::tParticleShaderPassRecord> records;
    if (!archives.mDefinitions.empty()) records.push_back({1, 2, 3});
    const std::vector<tArchiveEntry> table = {{"table", shaderbuild::ParticleShaderTableBytes(records)}};

    const bool written =
        SaveAll(folder, "sd", 0, archives.mDefinitions) && SaveAll(folder, "vd", 1, archives.mVertexDefinitions) &&
        SaveAll(folder, "pd", 2, archives.mPixelDefinitions) && SaveAll(folder, "vs", 3, archives.mVertexShaders) &&
        SaveAll(folder, "ps", 4, archives.mPixelShaders) && SaveAll(folder, "pt", 5, table) &&
        SaveAll(folder, "sc", 6, archives.mBoundConstantSets) && SaveAll(folder, "sc", 6, bound) &&
        SaveAll(folder, "ss", 7, archives.mStringList) && SaveAll(folder, "model", 8, bound);
    if (!written) {
        std::fprintf(stderr, "fuzz_shaderarchive_seeds: could not write the seeds\n");
        return 1;
    }
    return 0;
}
