// The readers of the shader definition fuzz target, picked by an input's first byte, and the
// definition texts its seed corpus starts from.
#pragma once

#include <cstdint>

// Fixes the input format shared by the fuzz target and its seed tool, together with the sample
// texts both text and binary seeds grow from. The target takes the first byte modulo
// SHADERDEF_INPUT_COUNT, which is 8, so byte 13 selects 5, the vertex binary reader. The count
// must stay last, and reordering or inserting values changes which reader a stored input reaches.
// SHADERDEF_INPUT_STREAM_BINARY has no case of its own in the target and is served by the default
// branch.
enum : uint8_t {
    SHADERDEF_INPUT_SHADER_TEXT,
    SHADERDEF_INPUT_VERTEX_TEXT,
    SHADERDEF_INPUT_PIXEL_TEXT,
    SHADERDEF_INPUT_STREAM_TEXT,
    SHADERDEF_INPUT_SHADER_BINARY,
    SHADERDEF_INPUT_VERTEX_BINARY,
    SHADERDEF_INPUT_PIXEL_BINARY,
    SHADERDEF_INPUT_STREAM_BINARY,
    SHADERDEF_INPUT_COUNT,
};

// Mixes the forms a definition can take: a platform list sharing one block, a pass inside a
// technique and one outside, braces on the same or the next line, defines with and without a
// value, and empty blocks.
inline constexpr const char* SHADERDEF_SEED_SHADER =
    "// skin shader\n"
    "ZQT_SHADER\n{\n"
    "  LegacyBinding = SkinShader\n  LegacyTag = skin\n"
    "  PC, PS3\n  {\n"
    "    Technique Lit\n    {\n"
    "      Pass\n      {\n"
    "        VS {\n          DefinitionFile = skin.vsd\n          Defines\n          {\n            SKINNED = 1\n"
    "          }\n          CompilerOptions = /O3\n        }\n"
    "        PS {\n          DefinitionFile = skin.psd\n          Defines\n          {\n            CASCADE_0\n"
    "          }\n          PassInstances {\n            InstanceDefines\n            {\n              A\n"
    "            }\n            InstanceDefines\n            {\n              B = 2\n            }\n          }\n"
    "        }\n        Name = Main\n        Skinning = FourBone\n        AlphaSource = Sampler2.ra\n"
    "        Context = Velocity\n      }\n    }\n"
    "    Pass\n    {\n      PS {\n      }\n    }\n"
    "    ZPass\n    {\n      VS\n      {\n        SourceFile = depth.vsh\n        Variables\n        {\n"
    "          float4x4 gWorld;\n        }\n      }\n      Skinning = CPU\n    }\n"
    "  }\n  Wii\n  {\n    Pass { }\n  }\n}\n";

// Its own defines satisfy both conditions: SKINNED is present, and LEVEL = 3 passes LEVEL > 2.
// Stream 0 must remain, since the binary stream seed is taken from it.
inline constexpr const char* SHADERDEF_SEED_VERTEX =
    "ZQT_VERTEX_SHADER\n{\n"
    "  SourceFile = skin.vsh\n  LegacyBinding = SkinVS\n  Instanced = true\n"
    "  Defines\n  {\n    SKINNED = 2\n    LEVEL = 3\n  }\n"
    "  Variables\n  {\n    // world\n    shared float4x4 gWorld;\n    float4 gBones[48];\n"
    "#if defined(SKINNED)\n    functional float3 gScale;\n#endif\n"
    "#if LEVEL > 2\n    int gLevel;\n#endif\n"
    "    tweakable float4 gTint\n    {\n      UIName = \"Tint\"\n      UIType = Colour\n"
    "      Default = float4(1, 0.5, 0.25, 1)\n    }\n  }\n"
    "  Streams\n  {\n    Stream0 { float3 pos : POSITION = Position float2 uv : TEXCOORD1 = Texcoord1.xy }\n"
    "    Stream1 { float4 w : BLENDWEIGHT = BlendWeight int4 i : BLENDINDICES = int4(BlendIndices) }\n  }\n}\n";

// NO_NORMAL is defined neither here nor in the empty inherited list the seed tool passes, so the
// condition around gNormal holds. Max is written as int(8) beside a plain Min, and Dynamic carries
// no value.
inline constexpr const char* SHADERDEF_SEED_PIXEL =
    "ZQT_PIXEL_SHADER\n{\n"
    "  SourceFile = skin.psh\n  LegacyBinding = SkinPS\n"
    "  Variables\n  {\n    tweakable bool gGlow\n    {\n      Default = true\n    }\n"
    "    tweakable int gSteps\n    {\n      Min = 1\n      Max = int(8)\n    }\n  }\n"
    "  Textures\n  {\n"
    "    sampler gDiffuse\n    {\n      Type = Colour\n      MinFilter = Linear\n      AddressU = Wrap\n"
    "      UVChannel = Colour1\n      Compressibility = LUVW\n    }\n"
    "    samplerCUBE gEnvironment\n    {\n      Type = Environment\n      Dynamic\n    }\n"
    "#if !defined(NO_NORMAL)\n    sampler gNormal\n    {\n      Type = Normal\n    }\n#endif\n  }\n}\n";

// Starts at the brace, without a Stream0 name, because the target hands the stream parser a cursor
// to the first character.
inline constexpr const char* SHADERDEF_SEED_STREAM =
    "{ float3 pos : POSITION = Position.xyz float4 c : COLOR5 = float4(Colour.rgb, TS_BinormalSign) }";
