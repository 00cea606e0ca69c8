// The post-processing chain: the main view's high-dynamic-range colour turned into the final picture
// by full-screen passes (an exposure that adapts from frame to frame, a bright pass with three bloom
// levels, depth of field or the combined velocity blur, and the composite into the back buffer). The
// passes are recorded on the main thread through the render object's submit side.
#pragma once

#include <cstdint>

#include "library/systemlib/common/math.h"

class cRenderView;
struct tColourCubeState;

// The colour cubes as the main view's chain grades with them: slot 0 the current context this hour, 1 the
// next hour, 2 and 3 the same for the target context; the two blends; dirty while the resolved cube no
// longer matches them. -1 textures read as the identity cube.
struct tColourCubeBlock {
    int32_t mTextures[4] = {-1, -1, -1, -1};
    float mHourBlend = 0.0f;
    float mContextBlend = 0.0f;
    uint8_t mBlendContexts = 0;
    uint8_t mDirty = 1;
    // The state that publishes here, whose loading slots hold the resolve back (none: nothing loads).
    const tColourCubeState* mState = nullptr;
};

// One render target or texture as the passes see it.
struct cTextureReference {
    static constexpr int32_t NAME_LENGTH = 32;
    char mName[NAME_LENGTH] = "invalid_texture";
    int32_t mWidth = 0;
    int32_t mHeight = 0;
    int32_t mFormat = 0;
    int32_t mTexture = -1;

    // A render target of that size and format; false (handle -1) when none could be made.
    bool Create(const char* name, int32_t width, int32_t height, int32_t format);
    // An existing texture: its size and format are read from it. A handle that names no texture gives
    // size 0 and handle -1, and the passes that use the reference are skipped.
    void FromTexture(const char* name, int32_t texture);
    void SetName(const char* name);
    // Releases the texture; the handle becomes -1.
    void Release();
    bool IsValid() const { return mTexture >= 0; }
};

// The texture format codes the chain creates its targets with.
constexpr int32_t POST_FORMAT_A8R8G8B8 = 0;
constexpr int32_t POST_FORMAT_A16B16G16R16F = 19;
constexpr int32_t POST_FORMAT_R32F = 20;
constexpr int32_t POST_FORMAT_D24S8 = 25;

// The targets every view's chain shares, made for the back buffer's size.
enum eSharedPostTarget : int32_t {
    TEX_SCREEN_FULL,
    TEX_SCREEN_QUARTER,
    TEX_SCREEN_QUARTER_2,
    TEX_SCREEN_QUARTER_2_2,
    TEX_SCREEN_EIGHTH,
    TEX_SCREEN_EIGHTH_2,
    TEX_SCREEN_SIXTEENTH,
    TEX_SCREEN_SIXTEENTH_2,
    TEX_LUMINANCE_256,
    TEX_LUMINANCE_64,
    TEX_LUMINANCE_8,
    TEX_SCREEN_HALF_0,
    TEX_SCREEN_HALF_1,
    TEX_SCREEN_HALF_2,
    TEX_SCREEN_HALF_3,
    TEX_COLOUR_CUBE,
    TEX_COLOUR_CUBE_2,
    TEX_COLOUR_CUBE_3,
    TEX_VELOCITY_BUFFER,
    NUM_SHARED_POST_TARGETS
};

// What one pass did, as the chain keeps it for the debug views and the tests.
struct tPostPassRecord {
    static constexpr int32_t MAX_INPUTS = 6;
    const char* mName = "";
    int32_t mShaderIndex = -1;  // in the post-processing shader table
    uint32_t mShader = 0;
    int32_t mRenderTarget = -1;
    int32_t mViewport = 0;
    int32_t mTargetTexture = -1;
    int32_t mInputCount = 0;
    int32_t mInputs[MAX_INPUTS] = {-1, -1, -1, -1, -1, -1};
    int32_t mStates[MAX_INPUTS] = {};
    bool mSecondQuad = false;
    bool mDrawn = false;
};

// The chain's tunables at their defaults.
struct tPostProcessTunables {
    // The depth-of-field constants are (b - a, b, c - b, d).
    float mDOFNear = 2.0f;
    float mDOFFocus = 4.4f;
    float mDOFFar = 50.0f;
    float mDOFAmount = 0.9f;
    bool mDepthOfField = false;
    // The two depth-of-field values the cameras hand on beside the four above.
    float mDOFBlurWidth = 5.0f;
    float mDOFBlurDeviation = 4.0f;
    // While a cinematic's depth-of-field event holds the values, the cameras leave them alone.
    bool mDOFCinematicControl = false;
    // A pass target whose output is shown on the back buffer instead (-1 none).
    int32_t mDebugRenderTarget = -1;
    // The debug strips of the colour cube: this hour's, the next hour's and the resolved one.
    bool mShowColourCubes = false;
};
extern tPostProcessTunables gPostProcessTunables;

class cPostProcess {
public:
    enum : int32_t { MODE_NONE = 0, MODE_DEPTH_OF_FIELD = 1, MODE_COMBINED_BLUR = 2 };
    static constexpr int32_t FIRST_PASS_TARGET = 59;
    static constexpr int32_t LAST_PASS_TARGET = 83;
    static constexpr int32_t FINAL_TARGET = 84;
    static constexpr int32_t VELOCITY_TARGET = 58;
    static constexpr int32_t MAX_PASSES = 32;
    // Texture states of the inputs: point sampled, and linear (the second also for the colour cube strip),
    // all clamped.
    static constexpr int32_t STATE_POINT = 1;
    static constexpr int32_t STATE_LINEAR = 2;
    static constexpr int32_t STATE_CUBE_STRIP = 3;

    cPostProcess();
    virtual ~cPostProcess();
    cPostProcess(const cPostProcess&) = delete;
    cPostProcess& operator=(const cPostProcess&) = delete;
    static constexpr int32_t COLOUR_CUBE_TARGETS[3] = {81, 82, 83};
    static constexpr int32_t BLEND_SHADER = 14;
    // With resolve set: the hour blend of h0 and h1 into "TexColourCube" (and, blending contexts, of h2 and
    // h3 into "TexColourCube2"), then the context blend of the two into "TexColourCube3". Returns the
    // texture of "TexColourCube3" either way.
    virtual int32_t ResolveColourCube(int32_t h0, int32_t h1, int32_t h2, int32_t h3, float hourBlend,
                                      float contextBlend, bool resolve, bool blendContexts);
    // The final composite's cube: the default cube while a front-end movie plays, resolved when the block
    // is dirty and no slot loads.
    int32_t PrepareColourCube();
    // The built-in identity cube, made with the shared targets (-1 before).
    static int32_t GetIdentityCube();

    // ---- The shared targets ----
    // For a back buffer of width x height; every size at least 1 x 1. The velocity buffer becomes the
    // texture of render target 58. False when one could not be made (the others are kept).
    static bool CreateSharedTargets(int32_t width, int32_t height);
    static void ReleaseSharedTargets();
    static const cTextureReference& GetSharedTarget(int32_t target);
    // Graphics start-up: the shared targets for the back buffer, made again at its new size whenever
    // the device is reset. The shutdown releases them and the device callback.
    static bool InitSharedTargets();
    static void ShutdownSharedTargets();

    // ---- The view's own targets ----
    bool CreateViewTargets();
    void ReleaseViewTargets();

    // ---- The chain ----
    // The view's post step: the depth-of-field and colour-grading constants, the mode, and the chain
    // from the view's render target into the back buffer.
    void RunViewPostStep(cRenderView& view);
    void Run(bool lightingTest, int32_t mode, int32_t hdrTarget, int32_t finalTarget, float nearFocus, float farFocus);
    // One full-screen pass; returns the target.
    const cTextureReference& RunPass(const char* name, int32_t shaderIndex, int32_t renderTarget,
                                     const cTextureReference& target, bool secondQuad, int32_t viewport,
                                     const cTextureReference* const* inputs, const int32_t* states, int32_t inputCount);
    static void SetBlurScale(float x);
    static float GetBlurScale() { return mBlurScale; }
    // The mode the view's post step chooses from the switches.
    static int32_t ChooseMode();

    // The exposure the last chain computed; -1 before the first.
    int32_t GetExposureTexture() const { return mExposureWritten ? mExposure[0].mTexture : -1; }
    const cTextureReference& GetLuminance() const { return mLuminance; }
    const cTextureReference& GetExposure(int32_t n) const { return mExposure[n == 1 ? 1 : 0]; }
    bool GetResetExposure() const { return mResetExposure != 0; }

    // The passes of the last chain, in order.
    int32_t GetPassCount() const { return mPassCount; }
    const tPostPassRecord& GetPass(int32_t n) const { return mPasses[n >= 0 && n < mPassCount ? n : 0]; }

    tColourCubeBlock mColourCube;

private:
    // The device reset's remaking of the view's targets; the callback stays registered meanwhile.
    static void OnDeviceReset(void* context);
    bool MakeViewTargets();
    void FreeViewTargets();

    bool mDeviceCallback = false;
    cTextureReference mLuminance;
    cTextureReference mExposure[2];
    float mBlurWidth = 0.0f;
    float mBlurDeviation = 0.0f;
    uint8_t mResetExposure = 1;
    bool mExposureWritten = false;
    cTextureReference mDepthStencil;
    // The projection of the view the chain runs for, whose inverse the depth passes read.
    MATRIX44 mProjection;
    MATRIX44 mPreviousViewProjection;
    bool mHasPreviousViewProjection = false;
    tPostPassRecord mPasses[MAX_PASSES];
    int32_t mPassCount = 0;

    static float mBlurScale;
};
