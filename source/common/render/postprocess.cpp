// The post-processing chain: the shared and per-view targets, one full-screen pass, and the chain in
// its three modes.
#include "source/common/render/postprocess.h"

#include <algorithm>

#include "library/renderlib/common/commandbuffer.h"
#include "library/renderlib/common/drawstate.h"
#include "library/renderlib/common/gfx.h"
#include "library/renderlib/common/renderobject.h"
#include "library/renderlib/common/scalabilityprofile.h"
#include "library/renderlib/common/shaderconstantset.h"
#include "library/systemlib/common/debug.h"
#include "source/common/assets/assetmanager.h"
#include "source/common/camera/cameramanager.h"
#include "source/common/core/config.h"
#include "source/common/core/game.h"
#include "source/common/render/colourcubes.h"
#include "source/common/render/lightingsettings.h"
#include "library/movielib/common/frontendmoviemanager.h"
#include "source/common/render/postprocessshaders.h"
#include "source/common/render/protoshaderconstantmanager.h"
#include "source/common/render/renderview.h"

tPostProcessTunables gPostProcessTunables;
// Static, so the views share one blur scale. 0.1 is also the lowest value SetBlurScale lets
// through.
float cPostProcess::mBlurScale = 0.1f;

namespace {

// The shared post-processing table's entries the chain draws with.
enum : int32_t {
    // These values index gPostProcessShaders. RunPass turns an index outside that table into
    // program 0, and a pass with program 0 is recorded but not drawn.
    SHADER_BLUR = 38,
    SHADER_FINAL_COMPOSITE_DOF = 39,
    SHADER_DOF_DOWN = 40,
    SHADER_DOF_BLUR = 41,
    SHADER_DEPTH_DOWN = 42,
    SHADER_LUM_AVG_INIT = 43,
    SHADER_BRIGHT_PASS = 44,
    SHADER_REDUCE_X8 = 45,
    SHADER_FINAL_COMPOSITE_LIGHTING_TEST = 46,
    SHADER_DOF_VELOCITY_BLUR = 47,
    SHADER_FINAL_COMPOSITE_VELOCITY_DOF = 48,
    SHADER_DEPTH_TO_VELOCITY = 49,
    SHADER_COMBINED_DOF_DOWN = 50,
    SHADER_LUMINANCE_TO_EXPOSURE = 51,
};

// Sizes are the back buffer's shifted right; a fixed size has no shift.
struct tSharedTargetShape {
    const char* mName;
    int32_t mShift;  // -1: the fixed size
    // Width and height are read only when mShift is negative; the rows with a shift leave them 0.
    int32_t mWidth;
    int32_t mHeight;
    int32_t mFormat;
};
// A row's position is its target's index: gSharedTargets[i] is made from row i and the passes look
// it up by TEX_ constant. Moving a row without its constant would hand passes a target of the
// wrong size or format.
constexpr tSharedTargetShape SHARED_TARGETS[NUM_SHARED_POST_TARGETS] = {
    {"TexScreenFullARGB8", 0, 0, 0, POST_FORMAT_A8R8G8B8},
    {"TexScreenQuarterARGB8", 2, 0, 0, POST_FORMAT_A8R8G8B8},
    {"TexScreenQuarter_2_ARGB8", 2, 0, 0, POST_FORMAT_A8R8G8B8},
    {"TexScreenQuarter_2_ARGB8_2", 2, 0, 0, POST_FORMAT_A8R8G8B8},
    {"TexScreenEighthARGB8", 3, 0, 0, POST_FORMAT_A8R8G8B8},
    {"TexScreenEighthARGB8_2", 3, 0, 0, POST_FORMAT_A8R8G8B8},
    {"TexScreenSixteenthARGB8", 4, 0, 0, POST_FORMAT_A8R8G8B8},
    {"TexScreenSixteenthARGB8_2", 4, 0, 0, POST_FORMAT_A8R8G8B8},
    {"Tex256x256xR32f", -1, 256, 256, POST_FORMAT_R32F},
    {"Tex64x64xR32f", -1, 64, 64, POST_FORMAT_R32F},
    {"Tex8x8xR32f", -1, 8, 8, POST_FORMAT_R32F},
    {"TexScreenHalfARGB8_0", 1, 0, 0, POST_FORMAT_A8R8G8B8},
    {"TexScreenHalfARGB8_1", 1, 0, 0, POST_FORMAT_A8R8G8B8},
    {"TexScreenHalfARGB8_2", 1, 0, 0, POST_FORMAT_A8R8G8B8},
    {"TexScreenHalfARGB8_3", 1, 0, 0, POST_FORMAT_A8R8G8B8},
    {"TexColourCube", -1, 1024, 32, POST_FORMAT_A8R8G8B8},
    {"TexColourCube2", -1, 1024, 32, POST_FORMAT_A8R8G8B8},
    {"TexColourCube3", -1, 1024, 32, POST_FORMAT_A8R8G8B8},
    {"TexVelocityBuffer", 1, 0, 0, POST_FORMAT_A8R8G8B8},
};

// These references own their textures. CreateSharedTargets fills them, ReleaseSharedTargets
// empties them, and the passes in between only borrow the handles.
cTextureReference gSharedTargets[NUM_SHARED_POST_TARGETS];
// True while RecreateSharedTargets is registered, so a second InitSharedTargets does not register
// it twice.
bool gSharedTargetsCallback = false;
// What the chains drew, logged when the shared targets go: the frames with a pass drawn, and the last
// such chain's mode and drawn passes.
int32_t gDrawnChains = 0;
// Stays -1 until a chain has drawn at least one pass.
int32_t gLastMode = -1;
int32_t gLastDrawnPasses = 0;

// Cube 0's built-in stand-in, which also fills slots nothing was published to.
int32_t gIdentityCube = -1;

// Makes the cube at most once: a handle already held ends the call, so InitSharedTargets may run
// again without leaking a texture.
void CreateIdentityCube() {
    if (gIdentityCube >= 0 || !RenderObjectExists()) return;
    cSubmitRender& render = cSubmitRender::Instance();
    gIdentityCube = render.CreateTexture(COLOUR_CUBE_WIDTH, COLOUR_CUBE_HEIGHT, 1, POST_FORMAT_A8R8G8B8, 0, 0,
                                         "identity colour cube", 0);
    if (gIdentityCube < 0) {
        dbLog("[CUBES] The identity cube could not be made: grading reads no cube\n");
        return;
    }
    auto* texels = static_cast<uint32_t*>(render.LockTexture(gIdentityCube, 0, 0));
    if (texels == nullptr) return;
    for (int32_t y = 0; y < COLOUR_CUBE_HEIGHT; ++y)
        for (int32_t x = 0; x < COLOUR_CUBE_WIDTH; ++x) texels[y * COLOUR_CUBE_WIDTH + x] = IdentityCubeTexel(x, y);
    render.UnlockTexture(gIdentityCube);
}

// The neutral exposure input: the asset manager's shared texture 0.
int32_t NeutralExposureTexture() {
    // Without an asset manager the result is -1, which FromTexture turns into an empty reference.
    cAssetManager* assets = cAssetManager::Instance();
    return assets != nullptr ? assets->GetSharedModelId(cAssetManager::NEUTRAL_EXPOSURE_TEXTURE) : -1;
}

// The shared targets are fractions of the back buffer. Render target -1 names no target (its size is
// 0 x 0, which made every shared target one pixel): the size is the present parameters' own.
bool CreateBackBufferSharedTargets() {
    const graphics::tPresentParameters& parameters = cSubmitRender::Instance().GetPresentParameters();
    return cPostProcess::CreateSharedTargets(static_cast<int32_t>(parameters.mBackBufferWidth),
                                             static_cast<int32_t>(parameters.mBackBufferHeight));
}

void RecreateSharedTargets(void*) {
    if (!RenderObjectExists()) return;
    // The release has to come first. It also withdraws the screen-relative registrations, which
    // CreateSharedTargets does not do for the textures it replaces.
    cPostProcess::ReleaseSharedTargets();
    CreateBackBufferSharedTargets();
}

// After the managers have made their default-pool resources again, with the game's own reset work.
constexpr int32_t SHARED_TARGETS_RESET_PRIORITY = 2;
// A view's own targets, with the shared ones.
constexpr int32_t VIEW_TARGETS_RESET_PRIORITY = 2;

// No range check here, unlike GetSharedTarget: pass only the TEX_ constants.
const cTextureReference& Shared(int32_t target) { return gSharedTargets[target]; }

}  // namespace

// ---- Texture references ----

void cTextureReference::SetName(const char* name) { SafeStrCopy(mName, name != nullptr ? name : "", NAME_LENGTH); }

// The name, size and format are stored even when creation fails, so only mTexture tells whether
// the target exists. A texture already held is not freed here; callers call Release first, or its
// handle is lost.
bool cTextureReference::Create(const char* name, int32_t width, int32_t height, int32_t format) {
    SetName(name);
    mWidth = width;
    mHeight = height;
    mFormat = format;
    mTexture = RenderObjectExists() ? cSubmitRender::Instance().CreateRenderTarget(width, height, format, 0, 0, 0) : -1;
    return mTexture >= 0;
}

// Points the reference at a texture that something else owns, taking the size and format from the
// renderer's record. Release would free that texture, so do not call it on a reference filled this
// way from a borrowed handle.
void cTextureReference::FromTexture(const char* name, int32_t texture) {
    SetName(name);
    const tTexture* record =
        texture >= 0 && RenderObjectExists() ? cSubmitRender::Instance().GetTexture(texture) : nullptr;
    // A negative handle, a missing renderer and an unknown texture all end here, leaving an empty
    // reference rather than a stale one.
    if (record == nullptr) {
        mWidth = mHeight = mFormat = 0;
        mTexture = -1;
        return;
    }
    mWidth = record->mHWTexture.mWidth;
    mHeight = record->mHWTexture.mHeight;
    mFormat = record->mHWTexture.mFormat;
    mTexture = texture;
}

// Can be called repeatedly, since the handle is -1 afterwards. The name and size stay as they
// were.
void cTextureReference::Release() {
    if (mTexture >= 0 && RenderObjectExists()) cSubmitRender::Instance().ReleaseRenderTargetTexture(&mTexture);
    mTexture = -1;
}

// ---- Shared targets ----

bool cPostProcess::CreateSharedTargets(int32_t width, int32_t height) {
    // Returns true only when every target was made. One failure is logged and the loop goes on, so
    // the remaining targets still exist and RunPass skips just the passes that would draw into the
    // missing one.
    if (!RenderObjectExists()) return false;
    cSubmitRender& render = cSubmitRender::Instance();
    bool all = true;
    for (int32_t i = 0; i < NUM_SHARED_POST_TARGETS; ++i) {
        // For a 1920 x 1080 back buffer, shift 2 gives 480 x 270 and shift 4 gives 120 x 67, the
        // fraction being dropped. A width of 8 with shift 4 would give 0 and is raised to 1.
        const tSharedTargetShape& shape = SHARED_TARGETS[i];
        // A back buffer smaller than 16 pixels still gives every target a pixel.
        const int32_t w = shape.mShift < 0 ? shape.mWidth : std::max(width >> shape.mShift, 1);
        const int32_t h = shape.mShift < 0 ? shape.mHeight : std::max(height >> shape.mShift, 1);
        cTextureReference& target = gSharedTargets[i];
        // Frees what an earlier call made, so calling again with another size does not leak
        // textures.
        target.Release();
        if (!target.Create(shape.mName, w, h, shape.mFormat)) {
            dbLog("Post-processing target \"%s\" (%d x %d) could not be made\n", shape.mName, w, h);
            all = false;
            continue;
        }
        // No width factor: after a device reset the width follows the back buffer's width as the height
        // follows its height (a factor would make the width a multiple of the height).
        if (shape.mShift >= 0) render.RegisterScreenRelativeTexture(target.mTexture, 1 << shape.mShift, 0.0f);
    }
    // The velocity target is bound apart from the numbered pass targets. Its viewport 0, set on
    // the next line, is the one the Velocity pass in Run draws with.
    render.SetRenderTargetInfo(VELOCITY_TARGET, 0, gSharedTargets[TEX_VELOCITY_BUFFER].mTexture);
    render.SetViewportRect(VELOCITY_TARGET, 0, {0.0f, 0.0f, 1.0f, 1.0f});
    return all;
}

// Undoes CreateSharedTargets and then clears the pass slots, leaving the references empty but
// named, ready to be created again.
void cPostProcess::ReleaseSharedTargets() {
    if (!RenderObjectExists()) return;
    cSubmitRender& render = cSubmitRender::Instance();
    for (int32_t i = 0; i < NUM_SHARED_POST_TARGETS; ++i) {
        cTextureReference& target = gSharedTargets[i];
        if (!target.IsValid()) continue;
        // Must precede Release, which sets the handle to -1 and so loses what is needed to
        // withdraw the registration. Only rows with a shift were registered.
        if (SHARED_TARGETS[i].mShift >= 0) render.UnregisterScreenRelativeTexture(target.mTexture);
        target.Release();
        target.SetName(SHARED_TARGETS[i].mName);
    }
    // The slots may still name textures freed above, so they are emptied before anything can draw
    // through them.
    for (int32_t pass = FIRST_PASS_TARGET; pass <= LAST_PASS_TARGET; ++pass)
        render.SetRenderTargetInfo(pass, 0, NO_RENDER_TARGET);
    render.SetRenderTargetInfo(VELOCITY_TARGET, 0, NO_RENDER_TARGET);
}

const cTextureReference& cPostProcess::GetSharedTarget(int32_t target) {
    // An index out of range gives target 0 instead of reading past the array.
    return gSharedTargets[target >= 0 && target < NUM_SHARED_POST_TARGETS ? target : 0];
}

// Can be called again: the callback is registered once and the identity cube is kept. The result
// speaks for the shared targets only; a missing identity cube is logged but does not make it
// false.
bool cPostProcess::InitSharedTargets() {
    if (!RenderObjectExists()) return false;
    cSubmitRender& render = cSubmitRender::Instance();
    if (!gSharedTargetsCallback) {
        render.RegisterDeviceCallback(RecreateSharedTargets, SHARED_TARGETS_RESET_PRIORITY, nullptr);
        gSharedTargetsCallback = true;
    }
    CreateIdentityCube();
    return CreateBackBufferSharedTargets();
}

void cPostProcess::ShutdownSharedTargets() {
    // Logged before the renderer check, so the totals appear even when the renderer has already
    // gone.
    dbLog("Post-processing: the chain drew in %d frames, the last in mode %d with %d passes\n", gDrawnChains, gLastMode,
          gLastDrawnPasses);
    if (!RenderObjectExists()) return;
    // Withdrawn before the targets are freed, so that a device reset cannot make them again after
    // shutdown. The function and the null context match those given at registration.
    if (gSharedTargetsCallback) cSubmitRender::Instance().UnregisterDeviceCallback(RecreateSharedTargets, nullptr);
    gSharedTargetsCallback = false;
    ReleaseSharedTargets();
    if (gIdentityCube >= 0) cSubmitRender::Instance().ReleaseTexture(&gIdentityCube, 0);
    gIdentityCube = -1;
}

int32_t cPostProcess::GetIdentityCube() { return gIdentityCube; }

// ---- The colour cube ----

int32_t cPostProcess::PrepareColourCube() {
    // Decides whether the blended cube must be redrawn this frame and returns its texture either
    // way. The result lives in a shared target, so frames in which nothing changed reuse the last
    // one at no cost.
    tColourCubeBlock& block = mColourCube;
    const cFrontendMovieManager* movies = cFrontendMovieManager::Instance();
    if (movies != nullptr && movies->IsPlaying()) {
        const int32_t cube = block.mState != nullptr ? block.mState->GetDefaultCube() : gIdentityCube;
        // While a movie plays, the four slots hold the same cube, so both inputs of an hour blend
        // are equal. The block becomes dirty only when a slot really changes: the first frame of a
        // movie may cause a redraw, the following ones do not.
        for (int32_t& texture : block.mTextures) {
            if (texture != cube) block.mDirty = 1;
            texture = cube;
        }
    }
    // A load in progress postpones the redraw without losing it. With mDirty 1 while loading,
    // resolve is false, mDirty stays 1 and the previous cube is returned; on the first frame after
    // loading, resolve is true and mDirty goes to 0.
    const bool resolve = block.mDirty != 0 && (block.mState == nullptr || !block.mState->IsLoading());
    const int32_t cube =
        ResolveColourCube(block.mTextures[0], block.mTextures[1], block.mTextures[2], block.mTextures[3],
                          block.mHourBlend, block.mContextBlend, resolve, block.mBlendContexts != 0);
    if (resolve) block.mDirty = 0;
    return cube;
}

int32_t cPostProcess::ResolveColourCube(int32_t h0, int32_t h1, int32_t h2, int32_t h3, float hourBlend,
                                        float contextBlend, bool resolve, bool blendContexts) {
    const cTextureReference& first = Shared(TEX_COLOUR_CUBE);
    const cTextureReference& second = Shared(TEX_COLOUR_CUBE_2);
    const cTextureReference& final = Shared(TEX_COLOUR_CUBE_3);
    // Without a resolve, this returns the target with whatever the last resolve left in it.
    if (!resolve || !RenderObjectExists()) return final.mTexture;
    cProtoShaderConstantManager* constants = cProtoShaderConstantManager::Instance();
    cTextureReference cubes[4];
    const int32_t handles[4] = {h0, h1, h2, h3};
    // An empty slot, marked by a negative handle, reads the identity cube, so the blend always has
    // four references to work from. They are borrowed and not released here.
    for (int32_t i = 0; i < 4; ++i) cubes[i].FromTexture("colour cube", handles[i] >= 0 ? handles[i] : gIdentityCube);
    // The blends go through RunPass, so they take up records in mPasses and count among the drawn
    // passes that Run logs.
    auto blend = [&](const char* name, int32_t target, const cTextureReference& into, const cTextureReference& a,
                     const cTextureReference& b) {
        const cTextureReference* inputs[2] = {&a, &b};
        const int32_t states[2] = {STATE_POINT, STATE_POINT};
        RunPass(name, BLEND_SHADER, target, into, false, 0, inputs, states, 2);
    };
    // One push of the hour factor serves both hour blends. It is popped before the context factor
    // is pushed, so the third blend reads its own factor.
    const bool hourPushed = constants != nullptr && constants->PushBlendFactorValue(hourBlend);
    blend("HwResolveColourCube", COLOUR_CUBE_TARGETS[0], first, cubes[0], cubes[1]);
    // Slots 0 and 1 form the first hour blend, slots 2 and 3 the second. The third pass reads this
    // target whether or not it was redrawn here; when skipped, it keeps its earlier contents.
    if (blendContexts) blend("HwResolveColourCube 2", COLOUR_CUBE_TARGETS[1], second, cubes[2], cubes[3]);
    if (hourPushed) constants->ReleaseSet(constants->Pop(SCSID_BLEND_FACTOR));
    const bool contextPushed = constants != nullptr && constants->PushBlendFactorValue(contextBlend);
    blend("HwResolveColourCube 3", COLOUR_CUBE_TARGETS[2], final, first, second);
    if (contextPushed) constants->ReleaseSet(constants->Pop(SCSID_BLEND_FACTOR));
    // Shows the two cubes of the first hour blend and the final result as strips. Each is 0.025
    // high and they start 0.1 apart, so they do not overlap. Only a call that resolves gets this
    // far.
    if (gPostProcessTunables.mShowColourCubes) {
        static constexpr float WHITE[4] = {1.0f, 1.0f, 1.0f, 1.0f};
        const int32_t strips[3] = {cubes[0].mTexture, cubes[1].mTexture, final.mTexture};
        const float heights[3] = {0.6f, 0.7f, 0.8f};
        for (int32_t i = 0; i < 3; ++i) {
            const float position[2] = {0.1f, heights[i]};
            const float size[2] = {0.8f, 0.025f};
            cGFX::DrawTexture2D(strips[i], position, size, false, WHITE, OVERLAY_DRAW_STATE_A, OVERLAY_DRAW_STATE_B);
        }
    }
    return final.mTexture;
}

// ---- The view's targets ----

cPostProcess::cPostProcess() {
    mLuminance.SetName("invalid_texture");
    mExposure[0].SetName("invalid_texture");
    mExposure[1].SetName("invalid_texture");
}

// The registered device callback holds this object's address, so it has to be withdrawn before the
// object goes.
cPostProcess::~cPostProcess() { ReleaseViewTargets(); }

bool cPostProcess::CreateViewTargets() {
    const bool made = MakeViewTargets();
    // Registered even when a target could not be made, so the next device reset tries again. The
    // flag keeps it to one registration per object.
    if (!mDeviceCallback && RenderObjectExists()) {
        cSubmitRender::Instance().RegisterDeviceCallback(OnDeviceReset, VIEW_TARGETS_RESET_PRIORITY, this);
        mDeviceCallback = true;
    }
    return made;
}

void cPostProcess::ReleaseViewTargets() {
    // The callback goes first, so that a reset cannot rebuild targets that are about to be freed.
    if (mDeviceCallback && RenderObjectExists())
        cSubmitRender::Instance().UnregisterDeviceCallback(OnDeviceReset, this);
    mDeviceCallback = false;
    FreeViewTargets();
}

void cPostProcess::OnDeviceReset(void* context) {
    // The context is the object CreateViewTargets registered. The result is dropped, because
    // RunPass skips passes whose target is missing.
    if (RenderObjectExists()) static_cast<cPostProcess*>(context)->MakeViewTargets();
}

bool cPostProcess::MakeViewTargets() {
    // Frees the old set first, so the same function serves both first creation and device reset.
    FreeViewTargets();
    bool made = mLuminance.Create("luminance 1x1", 1, 1, POST_FORMAT_R32F);
    // The &= does not short-circuit: the remaining targets are attempted even after one has
    // failed.
    made &= mExposure[0].Create("exposure0 1x1", 1, 1, POST_FORMAT_R32F);
    made &= mExposure[1].Create("exposure1 1x1", 1, 1, POST_FORMAT_R32F);
    if (RenderObjectExists()) {
        cSubmitRender& render = cSubmitRender::Instance();
        // The fields are filled by hand because this texture comes from CreateDepthStencilTarget
        // rather than from Create. Its 1024 x 32 matches the colour cube rows in SHARED_TARGETS,
        // whose passes it is attached to; change both together.
        mDepthStencil.SetName("DepthStencil");
        mDepthStencil.mWidth = 1024;
        mDepthStencil.mHeight = 32;
        mDepthStencil.mFormat = POST_FORMAT_D24S8;
        mDepthStencil.mTexture = render.CreateDepthStencilTarget(1024, 32, POST_FORMAT_D24S8, 0, 0, 0, "DepthStencil");
        for (int32_t target : COLOUR_CUBE_TARGETS) render.SetRenderTargetTexture(target, mDepthStencil.mTexture);
    }
    // The remade targets hold no exposure yet: the next chain starts from the neutral one.
    mResetExposure = 1;
    mExposureWritten = false;
    return made && mDepthStencil.IsValid();
}

void cPostProcess::FreeViewTargets() {
    mLuminance.Release();
    mExposure[0].Release();
    mExposure[1].Release();
    if (mDepthStencil.IsValid() && RenderObjectExists()) {
        cSubmitRender& render = cSubmitRender::Instance();
        // Detached from the colour cube targets before the texture is released, so they do not
        // keep a dead handle.
        for (int32_t target : COLOUR_CUBE_TARGETS) render.SetRenderTargetTexture(target, NO_RENDER_TARGET);
    }
    mDepthStencil.Release();
    mExposureWritten = false;
}

// ---- Passes ----

void cPostProcess::SetBlurScale(float x) { mBlurScale = std::max(0.1f, 1.25f * x); }

// The combined blur wins when both effects are on. If the config forces it off, or the profile's
// option is missing or 0, the choice falls back to depth of field when that is enabled, else to no
// blur.
int32_t cPostProcess::ChooseMode() {
    int32_t mode = MODE_NONE;
    if (gPostProcessTunables.mDepthOfField) mode = MODE_DEPTH_OF_FIELD;
    const tScalabilityValue* combined = cScalabilityProfile::Instance().GetSelectedOption(COMBINED_BLUR);
    if (!gConfig.force_disable_combined_blur && combined != nullptr && combined->mInt != 0) mode = MODE_COMBINED_BLUR;
    return mode;
}

// Records a pass and, if it can, draws it as one full-screen quad. It returns the target reference
// even when nothing was drawn, which lets Run chain outputs into inputs without testing for
// failure. Both input arrays need at least inputCount entries.
const cTextureReference& cPostProcess::RunPass(const char* name, int32_t shaderIndex, int32_t renderTarget,
                                               const cTextureReference& target, bool secondQuad, int32_t viewport,
                                               const cTextureReference* const* inputs, const int32_t* states,
                                               int32_t inputCount) {
    tPostPassRecord scratch;
    // Past MAX_PASSES a pass still draws, but its record goes to a throwaway and is not counted.
    // With a full cube resolve the depth-of-field chain issues 23 passes: 12 up to the bloom, 3
    // for the cube, the composite, and 7 after it.
    tPostPassRecord& record = mPassCount < MAX_PASSES ? mPasses[mPassCount++] : scratch;
    // The slot still holds a pass from an earlier frame. Clearing it keeps an old mDrawn or input
    // from showing up in this one.
    record = tPostPassRecord{};
    record.mName = name;
    record.mShaderIndex = shaderIndex;
    record.mShader = shaderIndex >= 0 && shaderIndex < NUM_POST_PROCESS_SHADERS ? gPostProcessShaders[shaderIndex] : 0;
    record.mRenderTarget = renderTarget;
    record.mViewport = viewport;
    record.mTargetTexture = target.mTexture;
    record.mSecondQuad = secondQuad;
    record.mInputCount = std::clamp(inputCount, 0, tPostPassRecord::MAX_INPUTS);
    for (int32_t i = 0; i < record.mInputCount; ++i) {
        // A null input is bound as -1, so the stages keep their numbering when one is absent.
        record.mInputs[i] = inputs[i] != nullptr ? inputs[i]->mTexture : -1;
        record.mStates[i] = states[i];
    }
    // The debug view shows one pass target on the back buffer; what would draw there itself then does not.
    const int32_t debugTarget = gPostProcessTunables.mDebugRenderTarget;
    if (debugTarget >= 0) {
        if (renderTarget == FINAL_TARGET) return target;
        if (renderTarget == debugTarget) {
            // The local values change along with the record, because the draw below uses them.
            // With debug target 66, BrightPass lands on the back buffer, so TEX_SCREEN_QUARTER is
            // not written and the first BlurX reads its older contents.
            record.mRenderTarget = renderTarget = FINAL_TARGET;
            record.mViewport = viewport = FINAL_COMPOSITE_VIEWPORT;
        }
    }
    // A pass without a program or without its target has nothing to draw; the chain goes on.
    if (record.mShader == 0 || (renderTarget != FINAL_TARGET && !target.IsValid())) return target;
    cSubmitRender& render = cSubmitRender::Instance();
    cProtoShaderConstantManager* constants = cProtoShaderConstantManager::Instance();
    // If the state cannot be saved, nothing is bound, so the caller's state stays as it was. From
    // here on, the function must reach PopRenderState.
    if (!render.PushRenderState()) return target;
    for (int32_t i = 0; i < record.mInputCount; ++i) {
        render.SetTexture(i, record.mInputs[i]);
        render.SetTextureState(i, record.mStates[i]);
    }
    if (render.SetRenderPass(renderTarget, viewport, 0, 0, 0, 0, nullptr, nullptr)) {
        // The passes share one sort key, so the key gives none of them precedence over another.
        // That matters because later passes read what earlier ones wrote.
        render.GetLayerStackTop().mSortKey = 0;
        // The pass targets take this frame's texture in the table the frame is recorded into.
        if (renderTarget != FINAL_TARGET) render.SetRenderTargetInfo(renderTarget, 0, target.mTexture, true);
        // By now renderTarget includes the debug redirection, so the offset belongs to the target
        // really drawn to.
        const bool halfPixel = constants != nullptr && constants->PushHalfPixel(renderTarget);
        // The pass announces itself to GPU debuggers by its name.
        render.SetNamedEvent(name);
        // Four vertices make a strip of two triangles that cover the target. The transposed quad
        // is the one the blur passes ask for.
        cGFX::DrawStream0(secondQuad ? cGFX::mFullScreenTransposePoly : cGFX::mFullScreenPoly, PRIM_TRIANGLE_STRIP, 0,
                          4, record.mShader, 0, OVERLAY_DRAW_STATE_A, OVERLAY_DRAW_STATE_B);
        render.SetNamedEvent(nullptr);
        if (halfPixel) constants->ReleaseSet(constants->Pop(SCSID_HALF_PIXEL));
        // Set only after the draw call; Run counts these flags at its end.
        record.mDrawn = true;
    }
    render.PopRenderState();
    return target;
}

// ---- The chain ----

void cPostProcess::RunViewPostStep(cRenderView& view) {
    // Pushes the constants that hold for the whole chain, runs it, and pops them in reverse order.
    // Each pop depends on its own push having succeeded, so a missing constant manager leaves the
    // stacks untouched.
    cProtoShaderConstantManager* constants = cProtoShaderConstantManager::Instance();
    const tPostProcessTunables& tunables = gPostProcessTunables;
    // The near and far limits go in as distances from the focus. A near limit of 5, focus of 20
    // and far limit of 100 give 15, 20 and 80, followed by the amount.
    const bool dof =
        constants != nullptr && constants->PushDOF(COORD4(tunables.mDOFFocus - tunables.mDOFNear, tunables.mDOFFocus,
                                                          tunables.mDOFFar - tunables.mDOFFocus, tunables.mDOFAmount));
    const int32_t mode = ChooseMode();
    // Gives a blur scale of 1.25 * 0.75 = 0.9375. With depth of field on, ChooseMode cannot return
    // MODE_NONE, so the focus-based scale at the end of Run does not replace it.
    if (tunables.mDepthOfField) SetBlurScale(0.75f);
    const cLightingSettings& settings = gCurrentLightingSettings;
    // The velocity pass measures the camera's motion against the view-projection of the last frame.
    const MATRIX44 viewProjection = view.GetViewProjection();
    // Must be set before Run, which inverts it for the passes.
    mProjection = view.BuildProjection();
    // The first frame has no predecessor, so it is compared with itself and shows no camera
    // motion.
    if (!mHasPreviousViewProjection) mPreviousViewProjection = viewProjection;
    const bool postFX = constants != nullptr &&
                        constants->PushPostFX(settings.mBrightThreshold, settings.mBrightOffset, settings.mBloomScale,
                                              settings.mMiddleGray, settings.mLumScale, settings.mLwhite,
                                              settings.mMinLum, settings.mTransitionRate, settings.mAvgLum,
                                              settings.mMaxLum, viewProjection, mPreviousViewProjection);
    // Stored only after the push above has taken the old matrix; storing it earlier would make the
    // motion zero in every frame.
    mPreviousViewProjection = viewProjection;
    mHasPreviousViewProjection = true;
    Run(true, mode, view.GetRenderTarget(), FINAL_TARGET, view.GetCamera().mNear, view.GetCamera().mFar);
    if (postFX) {
        // One PushPostFX call leaves two constant sets, and the later one comes off first.
        constants->ReleaseSet(constants->Pop(SCSID_POST_FX2));
        constants->ReleaseSet(constants->Pop(SCSID_POST_FX1));
    }
    if (dof) constants->ReleaseSet(constants->Pop(SCSID_DOF));
}

// Issues the passes in dependency order: luminance and exposure, bright pass and bloom, colour
// cube, composite, then the blur for the mode. Later steps read the shared targets the earlier
// ones filled, so moving a step means checking which textures it reads and overwrites.
void cPostProcess::Run(bool, int32_t mode, int32_t hdrTarget, int32_t finalTarget, float, float) {
    // Cleared before the early return, so a chain that does not run leaves no old passes counted.
    mPassCount = 0;
    // The quarter-size target stands in for the whole shared set. The return comes before any
    // push, so there is nothing to undo.
    if (!RenderObjectExists() || !Shared(TEX_SCREEN_QUARTER).IsValid()) return;
    cSubmitRender& render = cSubmitRender::Instance();
    cProtoShaderConstantManager* constants = cProtoShaderConstantManager::Instance();
    // Empties the bindings left by earlier work; RunPass binds a target's texture again just
    // before drawing into it.
    for (int32_t pass = FIRST_PASS_TARGET; pass <= LAST_PASS_TARGET; ++pass)
        render.SetRenderTargetInfo(pass, 0, NO_RENDER_TARGET, true);

    MATRIX44 inverseProjection;
    GetInverseMatrix(mProjection, inverseProjection);
    const bool inverse = constants != nullptr && constants->PushInverseProjectionMatrix(inverseProjection);

    cTextureReference hdr;
    // Colour and depth come from the same render target, so they describe the same view. Both
    // references are borrowed.
    hdr.FromTexture("hdr texture", render.GetRenderTargetValue(hdrTarget, 0));
    cTextureReference depth;
    depth.FromTexture("depth texture", render.GetRenderTargetDepth(hdrTarget));
    // Only the length of the inputs list is passed on, so the states list must be at least as
    // long. The lists live until RunPass returns, and it copies out the handles.
    auto pass = [&](const char* name, int32_t shader, int32_t target, const cTextureReference& into, bool second,
                    int32_t viewport, std::initializer_list<const cTextureReference*> inputs,
                    std::initializer_list<int32_t> states) -> const cTextureReference& {
        return RunPass(name, shader, target, into, second, viewport, inputs.begin(), states.begin(),
                       static_cast<int32_t>(inputs.size()));
    };
    // Pushes that the pass between them reads, popped again when the stack took them.
    auto push = [&](bool pushed, int32_t id) { return pushed ? id : -1; };
    // An id of -1 means nothing was pushed. A null constant manager gives that result too, so
    // constants is not touched in that case.
    auto pop = [&](int32_t id) {
        if (id >= 0) constants->ReleaseSet(constants->Pop(id));
    };

    // Exposure: the luminance reduced 256 -> 64 -> 8 -> 1, then adapted from the previous exposure.
    const cTextureReference* reduceInputs[4] = {&hdr, &Shared(TEX_LUMINANCE_256), &Shared(TEX_LUMINANCE_64),
                                                &Shared(TEX_LUMINANCE_8)};
    cTextureReference neutral;
    // For one frame after the targets are remade, the last reduction reads the neutral texture
    // instead of the 8 x 8 one. The three reductions before it still run, but their result does
    // not reach mLuminance until the next frame.
    if (mResetExposure) {
        neutral.FromTexture("neutral exposure", NeutralExposureTexture());
        reduceInputs[3] = &neutral;
        mResetExposure = 0;
    }
    struct tReduction {
        const char* mName;
        int32_t mShader;
        int32_t mTarget;
        const cTextureReference* mInto;
    };
    // The order is the data flow: row i writes the texture that reduceInputs[i + 1] names, and the
    // last row writes the view's own 1 x 1 luminance.
    const tReduction reductions[4] = {
        {"LumAvgInit", SHADER_LUM_AVG_INIT, 60, &Shared(TEX_LUMINANCE_256)},
        {"Reduce256To64", SHADER_REDUCE_X8, 61, &Shared(TEX_LUMINANCE_64)},
        {"Reduce64To8", SHADER_REDUCE_X8, 62, &Shared(TEX_LUMINANCE_8)},
        {"LumAvgFinal", SHADER_REDUCE_X8, 63, &mLuminance},
    };
    for (int32_t i = 0; i < 4; ++i) {
        // The sample offsets belong to the target being read, not the one being written: the
        // scene's for the first pass, then 60, 61 and 62.
        const int32_t sample =
            push(constants != nullptr && constants->Push8x8Sample(i == 0 ? hdrTarget : reductions[i - 1].mTarget),
                 SCSID_8x8_SAMPLE);
        pass(reductions[i].mName, reductions[i].mShader, reductions[i].mTarget, *reductions[i].mInto, false, 0,
             {reduceInputs[i]}, {STATE_LINEAR});
        pop(sample);
    }
    // The exposure written last frame is this frame's previous exposure.
    std::swap(mExposure[0], mExposure[1]);
    {
        // The swap lets the pass read the previous exposure from one texture while writing the
        // other. Starting with A and B in slots 0 and 1, the first frame reads A and writes B, the
        // next reads B and writes A.
        const int32_t exposure =
            push(constants != nullptr && constants->PushLuminanceToExposure(), SCSID_LUMINANCE_TO_EXPOSURE);
        pass("ExposureTexture", SHADER_LUMINANCE_TO_EXPOSURE, 64, mExposure[0], false, 0, {&mLuminance, &mExposure[1]},
             {STATE_POINT, STATE_POINT});
        pop(exposure);
        mExposureWritten = mExposure[0].IsValid();
    }

    // The bright pass and three bloom levels, each blurring the level before.
    {
        const int32_t sample = push(constants != nullptr && constants->PushSample(hdrTarget), SCSID_SAMPLE);
        pass("BrightPass", SHADER_BRIGHT_PASS, 66, Shared(TEX_SCREEN_QUARTER), false, 0, {&hdr, &mLuminance},
             {STATE_LINEAR, STATE_LINEAR});
        pop(sample);
    }
    struct tBloomLevel {
        float mWidth;
        int32_t mTargets[2];
        int32_t mInto[2];
    };
    // Sources run 66 to 67 to 68, then 69, 70, 71, 72. The size drops when a level's first step
    // draws the previous level's result into a smaller target. The widths therefore apply at
    // quarter, eighth and sixteenth size.
    const tBloomLevel levels[3] = {
        {2.0f, {67, 68}, {TEX_SCREEN_QUARTER_2, TEX_SCREEN_QUARTER_2_2}},
        {5.5f, {69, 70}, {TEX_SCREEN_EIGHTH, TEX_SCREEN_EIGHTH_2}},
        {50.0f, {71, 72}, {TEX_SCREEN_SIXTEENTH, TEX_SCREEN_SIXTEENTH_2}},
    };
    constexpr float BLOOM_DEVIATION = 8.0f;
    const cTextureReference* source = &Shared(TEX_SCREEN_QUARTER);
    int32_t sourceTarget = 66;
    for (const tBloomLevel& level : levels) {
        mBlurWidth = level.mWidth;
        mBlurDeviation = BLOOM_DEVIATION;
        for (int32_t step = 0; step < 2; ++step) {
            const int32_t blur =
                push(constants != nullptr && constants->PushBlur(mBlurWidth, mBlurDeviation, sourceTarget), SCSID_BLUR);
            // Both steps use the same program and the transposed quad, so the second blurs across
            // the direction of the first and turns the image back.
            source = &pass(step == 0 ? "BlurX" : "BlurY", SHADER_BLUR, level.mTargets[step], Shared(level.mInto[step]),
                           true, 0, {source}, {STATE_LINEAR});
            pop(blur);
            // Has to advance together with source, or the next PushBlur would be given a target
            // other than the one being sampled.
            sourceTarget = level.mTargets[step];
        }
    }

    // The composite: into the final target in mode 0, else into the full-screen target that depth of field
    // or the combined blur then reads.
    const bool direct = mode == MODE_NONE;
    // With no blur to follow, the composite goes straight to the final target. Otherwise it fills
    // TEX_SCREEN_FULL through target 73, which the later passes sample.
    const int32_t compositeTarget = direct ? finalTarget : 73;
    const int32_t compositeViewport = direct ? FINAL_COMPOSITE_VIEWPORT : 0;
    const cTextureReference& composite = Shared(TEX_SCREEN_FULL);
    // Must come before the composite, which samples TEX_COLOUR_CUBE_3. The returned handle is not
    // needed, because that shared reference names the same texture.
    PrepareColourCube();
    {
        // Input order is stage order: scene on 0, the three bloom levels on 1 to 3, cube on 4,
        // exposure on 5. The bloom inputs are the textures the second blur step of each level
        // wrote.
        const int32_t bloom = push(constants != nullptr && constants->PushBloomScaleOffset(), SCSID_BLOOM_SCALE_OFFSET);
        // The exposure rides on the sixth stage: the composite scales the scene by it.
        pass("FinalCompositeLightingTest", SHADER_FINAL_COMPOSITE_LIGHTING_TEST, compositeTarget, composite, false,
             compositeViewport,
             {&hdr, &Shared(TEX_SCREEN_QUARTER_2_2), &Shared(TEX_SCREEN_EIGHTH_2), &Shared(TEX_SCREEN_SIXTEENTH_2),
              &Shared(TEX_COLOUR_CUBE_3), &mExposure[0]},
             {STATE_POINT, STATE_LINEAR, STATE_LINEAR, STATE_LINEAR, STATE_CUBE_STRIP, STATE_POINT});
        pop(bloom);
    }

    if (mode == MODE_DEPTH_OF_FIELD) {
        // Three half-size textures serve two blurs. Colour goes half0 to half1 and back to half0;
        // depth goes half2 to half1 and back to half2. Since half1 is scratch for both, the colour
        // blur must finish before the depth blur starts.
        const cTextureReference& half0 = Shared(TEX_SCREEN_HALF_0);
        const cTextureReference& half1 = Shared(TEX_SCREEN_HALF_1);
        const cTextureReference& half2 = Shared(TEX_SCREEN_HALF_2);
        pass("DOFDown", SHADER_DOF_DOWN, 74, half0, false, 0, {&composite, &depth}, {STATE_LINEAR, STATE_LINEAR});
        // One push covers both steps because their sources, half0 and half1, have the same size.
        int32_t blur = push(constants != nullptr && constants->PushBlur(5.0f, 4.0f, 74), SCSID_BLUR);
        pass("DOFBlur", SHADER_DOF_BLUR, 75, half1, true, 0, {&half0}, {STATE_LINEAR});
        pass("DOFBlur", SHADER_DOF_BLUR, 76, half0, true, 0, {&half1}, {STATE_LINEAR});
        pop(blur);
        pass("DepthDown", SHADER_DEPTH_DOWN, 77, half2, false, 0, {&depth}, {STATE_POINT});
        blur = push(constants != nullptr && constants->PushBlur(5.0f, 4.0f, 77), SCSID_BLUR);
        pass("Blur", SHADER_BLUR, 78, half1, true, 0, {&half2}, {STATE_LINEAR});
        pass("Blur", SHADER_BLUR, 79, half2, true, 0, {&half1}, {STATE_LINEAR});
        pop(blur);
        const int32_t screen = push(constants != nullptr && constants->PushDOFScreen(73, 76), SCSID_DOF_SCREEN);
        // finalTarget has to be FINAL_TARGET, as RunViewPostStep passes it. For another index
        // RunPass would bind the composite texture as the target while this pass also reads it.
        // The same holds for the final pass of the combined blur.
        pass("FinalCompositePostProcessDOF", SHADER_FINAL_COMPOSITE_DOF, finalTarget, composite, false,
             FINAL_COMPOSITE_VIEWPORT, {&composite, &depth, &half0, &half2},
             {STATE_POINT, STATE_POINT, STATE_LINEAR, STATE_LINEAR});
        pop(screen);
    } else if (mode == MODE_COMBINED_BLUR) {
        const cTextureReference& half2 = Shared(TEX_SCREEN_HALF_2);
        const cTextureReference& half3 = Shared(TEX_SCREEN_HALF_3);
        cTextureReference& velocity = gSharedTargets[TEX_VELOCITY_BUFFER];
        // Stays pushed across the four passes of this branch and is popped after the last.
        const int32_t combined = push(constants != nullptr && constants->PushCombinedDOFVelocityBlur(hdrTarget),
                                      SCSID_COMBINED_DOF_VELOCITY_BLUR);
        pass("CombinedDOFDown", SHADER_COMBINED_DOF_DOWN, 74, half3, false, 0, {&composite, &depth},
             {STATE_LINEAR, STATE_LINEAR});
        velocity.SetName("Velocity Texture");
        // Has to run before DOFVelocityBlur, which reads this texture together with the reduced
        // scene in half3.
        pass("Velocity", SHADER_DEPTH_TO_VELOCITY, VELOCITY_TARGET, velocity, false, 0, {&depth}, {STATE_LINEAR});
        pass("DOFVelocityBlur", SHADER_DOF_VELOCITY_BLUR, 75, half2, false, 0, {&half3, &velocity},
             {STATE_LINEAR, STATE_LINEAR});
        pass("FinalCompositeVelocityDOF", SHADER_FINAL_COMPOSITE_VELOCITY_DOF, finalTarget, composite, false,
             FINAL_COMPOSITE_VIEWPORT, {&composite, &half2}, {STATE_POINT, STATE_LINEAR});
        pop(combined);
    } else {
        // The blur scale follows what the main camera focuses on.
        const cGame* game = cGame::Instance();
        const cRenderView* main = game != nullptr ? game->GetViewport(cRenderView::MAIN_VIEW) : nullptr;
        cCameraManager* manager = main != nullptr ? main->GetCameraManager() : nullptr;
        // SetBlurScale multiplies by 1.25 and keeps at least 0.1: a focus distance of 4 gives 5,
        // and 0.05 gives 0.0625, raised to 0.1. Without a game, main view or camera manager, the
        // default distance is used.
        SetBlurScale(manager != nullptr ? manager->GetFocusDistance() : cCameraManager::DEFAULT_FOCUS_DISTANCE);
    }
    // Pushed first in this function, so popped last.
    if (inverse) constants->ReleaseSet(constants->Pop(SCSID_INVERSE_PROJECTION_MATRIX));
    // Only the first mPassCount records belong to this chain; entries beyond them may be left from
    // a longer one.
    const int32_t drawn = static_cast<int32_t>(
        std::count_if(mPasses, mPasses + mPassCount, [](const tPostPassRecord& record) { return record.mDrawn; }));
    // A chain that drew nothing leaves the log values alone, so shutdown reports the last one that
    // did draw.
    if (drawn > 0) {
        ++gDrawnChains;
        gLastMode = mode;
        gLastDrawnPasses = drawn;
    }
}
