// The program entries of the shader archives on this platform: GLSL 330 text behind a small header
// (magic, stage, text length), which our shader builder writes and the OpenGL device compiles.
#pragma once

#include <cstdint>
#include <cstring>

#include "platform/graphics/graphics.h"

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

// Uniforms the device itself sets in every program: the render target (x 1 / width, y 1 / height, z the
// clip-space Y sign), the user clip plane behind gl_ClipDistance[0], and the alpha test (x on, y the
// comparison function, z the reference 0..1).
constexpr const char* SHADER_TARGET_UNIFORM = "gDeviceTarget";
constexpr const char* SHADER_CLIP_PLANE_UNIFORM = "gDeviceClipPlane";
constexpr const char* SHADER_ALPHA_TEST_UNIFORM = "gDeviceAlphaTest";
// Pixel samplers are "gSampler0" to "gSampler15", each bound to the texture unit of its number.
constexpr const char* SHADER_SAMPLER_UNIFORM_PREFIX = "gSampler";

// The attribute location of a vertex element, one table for the builder's programs and the device's
// declarations: position 0, blend weights 1, blend indices 2, normal 3, tangent 4, binormal 5, colours
// 6 and 7 (usage indices 4 and 5 alias 0 and 1), texture coordinates 0-7 at 8-15; -1 for the rest.
inline int32_t GetShaderAttributeLocation(uint8_t usage, uint8_t usageIndex) {
    switch (usage) {
        case D3DDECLUSAGE_POSITION: return usageIndex == 0 ? 0 : -1;
        case D3DDECLUSAGE_BLENDWEIGHT: return usageIndex == 0 ? 1 : -1;
        case D3DDECLUSAGE_BLENDINDICES: return usageIndex == 0 ? 2 : -1;
        case D3DDECLUSAGE_NORMAL: return usageIndex == 0 ? 3 : -1;
        case D3DDECLUSAGE_TANGENT: return usageIndex == 0 ? 4 : -1;
        case D3DDECLUSAGE_BINORMAL: return usageIndex == 0 ? 5 : -1;
        case D3DDECLUSAGE_COLOR: return usageIndex < 8 && (usageIndex % 4) < 2 ? 6 + (usageIndex % 4) : -1;
        case D3DDECLUSAGE_TEXCOORD: return usageIndex < 8 ? 8 + usageIndex : -1;
        default: return -1;
    }
}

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
