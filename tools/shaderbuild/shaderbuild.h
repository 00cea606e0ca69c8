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
