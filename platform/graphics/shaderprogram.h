// The program entries of the shader archives on this platform: GLSL 330 text behind a small header
// (magic, stage, program hash, text length), which our shader builder writes and the OpenGL device
// compiles. The hash names the program in the device's messages.
#pragma once

#include <cstdint>
#include <cstring>

namespace graphics {

constexpr uint32_t SHADER_PROGRAM_MAGIC = 0x4C534C47u;  // "GLSL"
constexpr uint32_t SHADER_PROGRAM_HEADER_SIZE = 16;
constexpr uint32_t SHADER_PROGRAM_STAGE_VERTEX = 1;
constexpr uint32_t SHADER_PROGRAM_STAGE_PIXEL = 2;

// Register types of a constant descriptor and of a bound set's pairs, as the archives store them.
enum : uint32_t {
    SHADER_REGISTER_FLOAT = 0,
    SHADER_REGISTER_INTEGER = 1,
    SHADER_REGISTER_BOOLEAN = 2,
};

// The register files every program declares as uniform arrays, by the device's own counts.
constexpr const char* SHADER_VERTEX_FLOAT_REGISTERS = "gVertexFloatRegisters";
constexpr const char* SHADER_VERTEX_INTEGER_REGISTERS = "gVertexIntegerRegisters";
constexpr const char* SHADER_VERTEX_BOOLEAN_REGISTERS = "gVertexBooleanRegisters";
constexpr const char* SHADER_PIXEL_FLOAT_REGISTERS = "gPixelFloatRegisters";
constexpr const char* SHADER_PIXEL_INTEGER_REGISTERS = "gPixelIntegerRegisters";
constexpr const char* SHADER_PIXEL_BOOLEAN_REGISTERS = "gPixelBooleanRegisters";

// Uniforms the device itself sets in every program: the render target (x 1 / width, y 1 / height, z the
// clip-space Y sign), the user clip planes (an array of MAX_CLIP_PLANES, in clip space) behind
// gl_ClipDistance, and the alpha test (x on, y the comparison function, z the reference 0..1).
constexpr const char* SHADER_TARGET_UNIFORM = "gDeviceTarget";
constexpr const char* SHADER_CLIP_PLANE_UNIFORM = "gDeviceClipPlanes";
constexpr const char* SHADER_ALPHA_TEST_UNIFORM = "gDeviceAlphaTest";
// Pixel samplers are "gSampler0" to "gSampler15", each bound to the texture unit of its number.
constexpr const char* SHADER_SAMPLER_UNIFORM_PREFIX = "gSampler";

struct tShaderProgramText {
    uint32_t mStage = 0;
    uint32_t mHash = 0;
    const char* mText = nullptr;  // not terminated: mLength characters
    uint32_t mLength = 0;
};

// The header read and checked against the entry's size; false for anything else (a short entry, another
// magic, an unknown stage, a length past the end).
inline bool ReadShaderProgramText(const void* code, uint32_t bytes, tShaderProgramText* program) {
    if (code == nullptr || bytes < SHADER_PROGRAM_HEADER_SIZE) return false;
    uint32_t words[4];
    std::memcpy(words, code, sizeof(words));  // the platform is little-endian, as the archives are
    if (words[0] != SHADER_PROGRAM_MAGIC) return false;
    if (words[1] != SHADER_PROGRAM_STAGE_VERTEX && words[1] != SHADER_PROGRAM_STAGE_PIXEL) return false;
    if (static_cast<uint64_t>(words[3]) > static_cast<uint64_t>(bytes) - SHADER_PROGRAM_HEADER_SIZE) return false;
    program->mStage = words[1];
    program->mHash = words[2];
    program->mText = static_cast<const char*>(code) + SHADER_PROGRAM_HEADER_SIZE;
    program->mLength = words[3];
    return true;
}

}  // namespace graphics
