// The program entries of the shader archives on this platform: GLSL 330 text behind a small header
// (magic, stage, text length), which our shader builder writes and the OpenGL device compiles.
#pragma once

#include <cstdint>
#include <cstring>

namespace graphics {

constexpr uint32_t SHADER_PROGRAM_MAGIC = 0x4C534C47u;  // "GLSL"
constexpr uint32_t SHADER_PROGRAM_HEADER_SIZE = 12;
constexpr uint32_t SHADER_PROGRAM_STAGE_VERTEX = 1;
constexpr uint32_t SHADER_PROGRAM_STAGE_PIXEL = 2;

// The register files every program declares as uniform arrays, by the device's own counts.
constexpr const char* SHADER_VERTEX_FLOAT_REGISTERS = "gVertexFloatRegisters";
constexpr const char* SHADER_VERTEX_INTEGER_REGISTERS = "gVertexIntegerRegisters";
constexpr const char* SHADER_VERTEX_BOOLEAN_REGISTERS = "gVertexBooleanRegisters";
constexpr const char* SHADER_PIXEL_FLOAT_REGISTERS = "gPixelFloatRegisters";
constexpr const char* SHADER_PIXEL_INTEGER_REGISTERS = "gPixelIntegerRegisters";
constexpr const char* SHADER_PIXEL_BOOLEAN_REGISTERS = "gPixelBooleanRegisters";

struct tShaderProgramText {
    uint32_t mStage = 0;
    const char* mText = nullptr;  // not terminated: mLength characters
    uint32_t mLength = 0;
};

// The header read and checked against the entry's size; false for anything else (a short entry, another
// magic, an unknown stage, a length past the end).
inline bool ReadShaderProgramText(const void* code, uint32_t bytes, tShaderProgramText* program) {
    if (code == nullptr || bytes < SHADER_PROGRAM_HEADER_SIZE) return false;
    uint32_t words[3];
    std::memcpy(words, code, sizeof(words));  // the platform is little-endian, as the archives are
    if (words[0] != SHADER_PROGRAM_MAGIC) return false;
    if (words[1] != SHADER_PROGRAM_STAGE_VERTEX && words[1] != SHADER_PROGRAM_STAGE_PIXEL) return false;
    if (static_cast<uint64_t>(words[2]) > static_cast<uint64_t>(bytes) - SHADER_PROGRAM_HEADER_SIZE) return false;
    program->mStage = words[1];
    program->mText = static_cast<const char*>(code) + SHADER_PROGRAM_HEADER_SIZE;
    program->mLength = words[2];
    return true;
}

}  // namespace graphics
