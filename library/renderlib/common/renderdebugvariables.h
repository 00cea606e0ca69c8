// The render debug variables: named switches and numbers that change how frames are drawn, each with
// its default, a reset to the defaults and a reader of "name = value" lines. Those the draw thread also
// reads or writes are relaxed atomics: each is one independent value, so no ordering is needed.
#pragma once

#include <atomic>
#include <cstdint>

struct COORD3;
struct COORD4;

// A variable both threads touch; reads and writes look like a plain variable's.
template <typename T>
class cRelaxedAtomic {
public:
    constexpr cRelaxedAtomic(T value) : mValue(value) {}
    cRelaxedAtomic(const cRelaxedAtomic&) = delete;
    operator T() const { return mValue.load(std::memory_order_relaxed); }
    cRelaxedAtomic& operator=(T value) {
        mValue.store(value, std::memory_order_relaxed);
        return *this;
    }
    // The value before, leaving the new one (the draw thread takes a one-shot request this way).
    T Exchange(T value) { return mValue.exchange(value, std::memory_order_relaxed); }

private:
    std::atomic<T> mValue;
};

#define GM_RENDER_DEBUG_TYPE_BOOL bool
#define GM_RENDER_DEBUG_TYPE_INT int32_t
#define GM_RENDER_DEBUG_TYPE_FLOAT float
#define GM_RENDER_DEBUG_TYPE_SHARED_BOOL cRelaxedAtomic<bool>
#define GM_RENDER_DEBUG_TYPE_SHARED_INT cRelaxedAtomic<int32_t>

// name, type, default
#define GM_RENDER_DEBUG_VARIABLES(X)                  \
    X(gDrawText, BOOL, true)                          \
    X(gDrawFE, BOOL, true)                            \
    X(gDrawAxes, BOOL, false)                         \
    X(gDrawMeshBoundingSpheres, BOOL, false)          \
    X(gDrawGodModeText, BOOL, false)                  \
    X(gDrawCameraPos, BOOL, false)                    \
    X(gForceLayer, INT, -1)                           \
    X(gForceBackfaceCulling, SHARED_BOOL, false)      \
    X(gForceZombieBackfaceCulling, SHARED_BOOL, true) \
    X(gDrawVertexBuffers, BOOL, true)                 \
    X(gDisableCulling, BOOL, false)                   \
    X(gDrawSortKeyLocations, BOOL, false)             \
    X(gDrawSortKeyValues, BOOL, false)                \
    X(gDrawTransparentSortKeyLocations, BOOL, false)  \
    X(gDrawParticles, BOOL, true)                     \
    X(gParticlesFadeOutStartSize, FLOAT, 0.4f)        \
    X(gDrawParticleInfo, BOOL, false)                 \
    X(gDrawParticleBlobs, BOOL, false)                \
    X(gDrawDebugParticles, BOOL, false)               \
    X(gDrawEffectInfo, BOOL, false)                   \
    X(gRenderEffectAnimInfo, BOOL, false)             \
    X(gSingleEffectToPlayHandle, INT, -1)             \
    X(gRenderBulkAsInstances, BOOL, false)            \
    X(gBulkInstanceCount, SHARED_INT, -1)             \
    X(gForceFullCascades, SHARED_BOOL, false)         \
    X(gForceOccludedFromShadows, BOOL, false)         \
    X(gUseZPrePass, BOOL, false)                      \
    X(gDumpRenderFrame, SHARED_BOOL, false)           \
    X(gDisableEndFrameFence, SHARED_BOOL, true)       \
    X(gFinalGamma, FLOAT, 1.0f)                       \
    X(gLockMovieFrameNumber, INT, -1)                 \
    X(gPauseBackendMovies, BOOL, false)

#define GM_RENDER_DEBUG_DECLARE(name, type, value) extern GM_RENDER_DEBUG_TYPE_##type name;
GM_RENDER_DEBUG_VARIABLES(GM_RENDER_DEBUG_DECLARE)
#undef GM_RENDER_DEBUG_DECLARE

void ResetRenderDebugVariables();
// Every line "name = value" in turn to the end of the text; a null text resets to the defaults. Names are
// exact; an unknown one changes nothing.
void ParseRenderDebugVariables(const char* text);
// The file's lines as ParseRenderDebugVariables reads them; a file that cannot be loaded resets.
void LoadRenderDebugVariables(const char* path);

// The value readers: each reads the next token (or tokens) at the cursor and advances it, never past
// the text's terminator. A bool is true when its token begins with a lower-case 't' or with '1'.
bool ReadRenderDebugBool(const char** cursor);
int32_t ReadRenderDebugInt(const char** cursor);
float ReadRenderDebugFloat(const char** cursor);
void ReadRenderDebugCOORD3(const char** cursor, COORD3* out);
void ReadRenderDebugCOORD4(const char** cursor, COORD4* out);
