// shaderbuild: compiles the shader definition texts of a source folder (the shader list, the shader
// definitions it names, their vertex and pixel shader definitions and our GLSL 330 sources) into the
// records of the seven shader archives. Each program gets the prelude every program starts with: the
// register files as uniform arrays, its constants named at the registers the builder assigns, the
// attribute locations of its vertex elements, and the platform's conventions.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "tools/shaderbuild/shaderarchive.h"

namespace shaderbuild {

// The list of the shaders a build makes, one name a line; each is "<name>.shd" beside it.
constexpr const char* SHADER_LIST_NAME = "shaderlist.txt";

// Where named constants go in each register file. The vertex floats below 200 are the fixed matrices
// the draw side writes itself: projection x view at 0-3, the instance matrix at 4-7 and 64 world or
// skinning matrices of three rows from 8.
constexpr uint32_t FIRST_NAMED_VERTEX_FLOAT_REGISTER = 200;
constexpr uint32_t VERTEX_FLOAT_REGISTERS = graphics::MAX_VERTEX_SHADER_CONSTANTS;
constexpr uint32_t PIXEL_FLOAT_REGISTERS = graphics::MAX_PIXEL_SHADER_CONSTANTS;
constexpr uint32_t INTEGER_REGISTERS = graphics::MAX_INTEGER_CONSTANTS;
constexpr uint32_t BOOLEAN_REGISTERS = graphics::MAX_BOOLEAN_CONSTANTS;

// The particle feature flags of a particle draw, which index the particle shader pass table: the bits the
// particle emitters give their draws.
constexpr uint32_t PARTICLE_FEATURE_MOVING = 1;
constexpr uint32_t PARTICLE_FEATURE_ORIENTED_A = 2;
constexpr uint32_t PARTICLE_FEATURE_VARIANT = 4;
constexpr uint32_t PARTICLE_FEATURE_EMITTER_MOTION = 8;
constexpr uint32_t PARTICLE_FEATURE_ROTATION_3D = 16;
constexpr uint32_t PARTICLE_FEATURE_SHAPE_LINE = 32;
constexpr uint32_t PARTICLE_FEATURE_SHAPE_BOX = 64;
constexpr uint32_t PARTICLE_FEATURE_SHAPE_RING = 128;
constexpr uint32_t PARTICLE_FEATURE_ORIENTED_B = 256;
constexpr uint32_t PARTICLE_FEATURE_FLAG_LIMIT = 512;

// A pass whose vertex defines hold this one is a template of particle passes: its value is 0 or 1, the moving
// bit of the feature flags it serves (the moving passes read the motion stream, which only their definition
// file can declare). The builder makes one pass per distinct particle program of those flags, with the
// program's variant defines added (ParticleVariantDefines), and a particle shader table record for every
// flag combination that a particle draw can ask for.
constexpr const char* PARTICLE_VARIANTS_DEFINE = "PARTICLE_VARIANTS";

// The defines of the particle program that draws the feature flags, in a fixed order; false for flags that no
// draw asks for (more than one shape, or bits above the table).
bool ParticleVariantDefines(uint32_t flags, std::vector<std::string>* defines);

// A program as written into "vs" or "ps", with the constants it declares at their registers.
struct tBuiltProgram {
    uint32_t mStage = 0;  // graphics::SHADER_PROGRAM_STAGE_VERTEX or _PIXEL
    uint32_t mHash = 0;
    std::string mText;
    std::vector<tConstantDescriptor> mDescriptors;
};

// A shader definition's passes as built: the definition id, its name and each pass's program pair.
struct tBuiltShader {
    std::string mName;
    uint32_t mId = 0;
    std::vector<uint32_t> mVertexProgramHashes;
    std::vector<uint32_t> mPixelProgramHashes;
    std::vector<uint32_t> mVertexDefinitionHashes;
    std::vector<uint32_t> mPixelDefinitionHashes;
};

struct tShaderBuild {
    tShaderArchiveSet mArchives;
    std::vector<tBuiltProgram> mPrograms;  // each distinct program once
    std::vector<tBuiltShader> mShaders;
};

// Builds every shader of the folder's list; false, with the reason on stderr, on the first shader
// that does not compile into records.
bool BuildShaders(const std::string& sourceFolder, tShaderBuild* build);

// "shaderbuild <source folder> <game folder>": builds and writes the seven archives under the game
// folder. 0 on success, 1 on a failure, 2 on a usage error.
int Run(int argc, char** argv);

}  // namespace shaderbuild
