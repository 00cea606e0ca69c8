// Render targets, their viewports and layers: the two render target tables, the viewport pools, the
// submit side's pass state and stacks, mirror views and screen-relative textures, and what the draw
// thread does to set up, clear and finish a render target.
#pragma once

#include <cstdint>
#include <cstring>

#include "library/renderlib/common/drawdescription.h"
#include "library/renderlib/common/frustum.h"
#include "library/renderlib/common/shaderconstantset.h"
#include "library/renderlib/common/texturemanager.h"
#include "library/renderlib/common/texturesetmanager.h"
#include "library/systemlib/common/math.h"

namespace graphics {
class cDevice;
}
class cSubmitRender;

constexpr int32_t NUM_RENDER_TARGETS = 85;
constexpr int32_t MAX_LAYERS_PER_VIEWPORT = 16;
// The draw-node key has 7 bits for the viewport.
constexpr int32_t MAX_VIEWPORTS_PER_TARGET = 128;
constexpr int32_t NO_RENDER_TARGET = -2;
constexpr int32_t NUM_CONFIGURED_NUMBERS = 16;
// The configured number that names the scene render target (57 as graphics start-up sets it).
constexpr int32_t CONFIGURED_SCENE_RENDER_TARGET = 13;
constexpr int32_t NUM_SCREEN_RELATIVE_TEXTURES = 64;
constexpr int32_t MAX_MIRROR_VIEWS = 10;
constexpr int32_t MAX_FRAME_PAIRS = 10;
constexpr int32_t VIEWPORT_SHADER_CONSTANT_PAIRS = 4;
constexpr int32_t RENDER_STACK_DEPTH = 32;
constexpr int32_t TEXTURE_STATE_STACK_DEPTH = 16;
constexpr int32_t NUM_PASS_PARAMETERS = 6;

struct tTargetSize {
    float mWidth = 0.0f;
    float mHeight = 0.0f;
};

struct tLayerInfo {
    MATRIX44* mProjection = nullptr;
    MATRIX44* mView = nullptr;
    MATRIX44 mProjectionMatrix;
    MATRIX44 mViewMatrix;
    int32_t mSettings[2] = {96, 32};
    uint8_t mNoStencil = 0;
    // Matrix pointers at its own matrices, the fresh orthographic projection and the identity view.
    void Reset();
};

struct tDrawNode;

struct cViewportInfo {
    float mRect[4] = {0.0f, 0.0f, 1.0f, 1.0f};  // left, top, right, bottom as fractions
    float mOffset[4] = {};
    uint8_t mEnabled = 1;
    int32_t mLayerCount = 0;
    tLayerInfo* mLayers = nullptr;
    int32_t mWords[2] = {32, 96};
    uint8_t mClearColourFlag = 0;
    uint8_t mClearDepthFlag = 0;
    uint8_t mMirrored = 0;
    COORD4 mClearColour{0.0f, 0.0f, 0.0f, 0.0f};
    float mFurther[8] = {};
    // The camera the viewport was last drawn from, as its view wrote it: eye and direction with w = 1,
    // and the clamped field of view in degrees.
    COORD4 mCameraEye{0.0f, 0.0f, 0.0f, 1.0f};
    COORD4 mCameraDirection{0.0f, 0.0f, 1.0f, 1.0f};
    float mFieldOfView = 0.0f;
    char mName[32] = "unknown";
    const tDrawNode* mLastNode = nullptr;
    cShaderConstantSet* mSortNode = nullptr;
    int32_t mNodeCount = 0;
};

// The options of a render target record (bytes 36 + index): build the colour texture's mip chain after
// drawing; draw depth only (no draw writes colour while the target draws).
constexpr int32_t RENDER_TARGET_OPTION_MIP_CHAIN = 0;
constexpr int32_t RENDER_TARGET_OPTION_DEPTH_ONLY = 1;

// The render target record: 29 words, addressed by word and byte as the setters name them. The
// viewport array (word 12) is kept beside the words so that it can hold a pointer.
struct tRenderTargetInfo {
    static constexpr int32_t NUM_WORDS = 29;
    static constexpr int32_t NUM_BYTE_SETTINGS = 16;
    static constexpr int32_t VIEWPORT_ARRAY_WORD = 12;
    int32_t mWords[NUM_WORDS] = {};
    cViewportInfo* mViewports = nullptr;

    uint8_t* Bytes() { return reinterpret_cast<uint8_t*>(mWords); }
    const uint8_t* Bytes() const { return reinterpret_cast<const uint8_t*>(mWords); }
    int32_t Colour() const { return mWords[0]; }
    int32_t Depth() const { return mWords[1]; }
    uint8_t Byte(int32_t index) const { return Bytes()[12 + index]; }
    bool HasStencil() const { return Bytes()[28] != 0; }
    int32_t CubeFace() const { return mWords[8]; }
    uint8_t Option(int32_t index) const { return Bytes()[36 + index]; }
    int32_t Number() const { return mWords[10]; }
    int32_t ViewportCount() const { return mWords[11]; }
    bool ClearColourFlag() const { return Bytes()[52] != 0; }
    bool ClearDepthFlag() const { return Bytes()[53] != 0; }
    COORD4 ClearColour() const {
        float colour[4];
        std::memcpy(colour, &mWords[14], sizeof(colour));
        return COORD4{colour[0], colour[1], colour[2], colour[3]};
    }
    float ClearDepth() const {
        float depth = 0.0f;
        std::memcpy(&depth, &mWords[18], sizeof(depth));
        return depth;
    }
    const char* Name() const { return reinterpret_cast<const char*>(Bytes() + 76); }
    bool Active() const { return Bytes()[108] != 0; }
};

// A mirror as a model's "MirrorData" record describes it: its centre, normal and size in the model's
// space, and the identifier that makes records of one mirror the same mirror.
struct tSceneMirror {
    COORD3 mCentre{0.0f, 0.0f, 0.0f};
    COORD3 mNormal{0.0f, 0.0f, 1.0f};
    float mWidth = 0.0f;
    float mHeight = 0.0f;
    uint32_t mIdentifier = 0;
};

// A mirror seen this frame: a copy of its record, its weight, its age in game renders and the 3 x 4
// matrix that placed it. The record is copied, never pointed at: its model (and the level that holds
// it) may go while the view is still current, and the mirror view's update reads it a frame later.
struct tMirrorView {
    tSceneMirror mMirror;
    bool mUsed = false;
    float mWeight = 0.0f;
    int32_t mAge = 0;
    float mMatrix[12] = {};
};

// The game's second view of the scene: while it is set and its source render target is current, model
// strips are drawn a second time into the target render target with its viewport and layer.
struct tDuplicateViewRecord {
    int32_t mTargetRenderTarget = -1;
    int32_t mSourceRenderTarget = -1;
    int32_t mViewport = 0;
    int32_t mLayer = 0;
};

class cRenderCamera;

struct tScreenRelativeTexture {
    int32_t mTexture = -1;
    int32_t mDivisor = 1;
    float mWidthFactor = 0.0f;
};

struct tLayerStackEntry {
    int32_t mLayer = 0;
    uint32_t mSortKey = 0;
};

// Everything of this file that lives as long as the render object.
struct tRenderTargetState {
    tRenderTargetInfo mTables[2][NUM_RENDER_TARGETS];
    int32_t mSubmitTable = 0;

    // The viewport pools, sized by graphics start-up; taken in order and never given back.
    tLayerInfo* mLayerPool = nullptr;
    int32_t mNumPerLayerDatas = 0;
    int32_t mMaxPerLayerDatas = 0;
    cShaderConstantSet* mSortNodePool = nullptr;
    int32_t mNumShaderConstantSets = 0;
    int32_t mMaxShaderConstantSets = 0;
    tShaderConstantSetPair* mPairPool = nullptr;
    int32_t mNumShaderConstantKeyValuePairs = 0;
    int32_t mMaxShaderConstantKeyValuePairs = 0;

    // The submit side's pass.
    int32_t mCurrentRenderTarget = 0;
    int32_t mCurrentViewport = 0;
    bool mPassRefused = false;
    tLayerStackEntry mLayerStack[RENDER_STACK_DEPTH];
    int32_t mLayerStackDepth = 0;
    int32_t mRenderTargetStack[RENDER_STACK_DEPTH] = {};
    int32_t mViewportStack[RENDER_STACK_DEPTH] = {};
    int32_t mRenderStackDepth = 0;
    tTextureState mTextureStateStack[TEXTURE_STATE_STACK_DEPTH];
    int32_t mTextureStateDepth = 0;
    uint8_t mStateByteStacks[3][RENDER_STACK_DEPTH] = {};
    uint8_t mStateBytes[3] = {};
    int32_t mPassParameters[NUM_PASS_PARAMETERS] = {-1, -1, 0, -1, 0, 0};
    cFrustum mFrustum;
    const cFrustum* mFrustumOverride = nullptr;
    // What model drawing culls with besides the frustum, and the duplicate view (all the game's).
    const cFrustum* mSecondFrustum = nullptr;
    const cRenderCamera* mCullingCamera = nullptr;
    const tDuplicateViewRecord* mDuplicateView = nullptr;
    cTextureStateManager* mTextureStates = nullptr;  // made by ResetRenderTargetState

    int32_t mConfiguredNumbers[NUM_CONFIGURED_NUMBERS];
    tScreenRelativeTexture mScreenRelative[NUM_SCREEN_RELATIVE_TEXTURES];
    tMirrorView mMirrorViews[MAX_MIRROR_VIEWS];
    int32_t mMirrorCount = 0;
    struct tFramePair {
        int32_t mKey = 0;
        int32_t mTexture = -1;
    };
    tFramePair mFramePairs[2][MAX_FRAME_PAIRS];
    int32_t mFramePairCounts[2] = {};

    // The draw side of the render target being drawn.
    int32_t mDrawWidth = 0;
    int32_t mDrawHeight = 0;
    uint32_t mBoundColour = 0;
    uint32_t mBoundDepth = 0;
};

// A colour as the device takes it: ARGB, alpha in the top byte, each channel clamped to 0 to 1 (not a
// number packs as 0), times 255 and truncated.
uint32_t PackColour(const COORD4& colour);

// The one state of the render object (its tables are freed by ResetRenderTargetState).
tRenderTargetState& RenderTargetState();
// Frees the viewport arrays and pools and puts every field back as at construction, with the four
// default texture states acquired.
void ResetRenderTargetState();
// BeginFrame: the submit parity's mirror textures and every viewport's draw nodes of the frame go.
void BeginRenderTargetFrame();
// The draw side: the draw table's record of a render target.
const tRenderTargetInfo& GetDrawRenderTargetInfo(int32_t renderTarget);
// Device initialisation: the mirror view limit of the capacity settings becomes the mirror count.
void InitMirrorViews(int32_t limit);

// The draw thread's set-up, viewport set-up and finish of one render target (keptColour and keptDepth
// are the back buffer and automatic depth surface kept at BeginScene).
void SetUpRenderTarget(cSubmitRender& render, const tRenderTargetInfo& info, uint32_t keptColour, uint32_t keptDepth);
void SetUpViewport(cSubmitRender& render, const cViewportInfo& viewport);
void FinishRenderTarget(cSubmitRender& render, const tRenderTargetInfo& info);
