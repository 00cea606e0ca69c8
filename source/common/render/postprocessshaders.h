// The shader definition ids that post-processing and the other full-screen and special draws of the
// scene use, looked up by name once the shader archives are loaded.
#pragma once

#include <cstdint>

constexpr int32_t NUM_POST_PROCESS_SHADERS = 52;
// The movie players' program, "Movie".
constexpr int32_t POST_PROCESS_MOVIE = 6;

// The names in table order: entry i of the table is the id of POST_PROCESS_SHADER_NAMES[i].
extern const char* const POST_PROCESS_SHADER_NAMES[NUM_POST_PROCESS_SHADERS];

// The table graphics start-up fills; 0 for a shader that no definition has.
extern uint32_t gPostProcessShaders[NUM_POST_PROCESS_SHADERS];

// Fills every entry by name, in table order; a missing shader is logged and left 0, the rest still filled.
// Returns the number of shaders found.
int32_t LookUpPostProcessShaders(uint32_t (&table)[NUM_POST_PROCESS_SHADERS]);
