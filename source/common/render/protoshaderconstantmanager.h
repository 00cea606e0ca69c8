// The proto shader constant manager: the one owner of the frequently used shader constant sets, built
// from named constants (the scene's from the current lighting settings) and pushed on the render
// object's set stack, each Push matched by its Pop in the same frame, strictly nested. Main thread only.
#pragma once

#include <cstdint>

#include "library/systemlib/common/math.h"

class cSubmitRender;
class cScene;
class cRenderView;
class cCameraRecord;
class cModel;
struct tSceneMirror;

// The 85 constant names the manager registers, in their order.
// clang-format off
#define PROTO_SHADER_CONSTANT_NAMES(X)                                                                        \
    X(gSHMatrices) X(gSHDebugSphereCenter) X(gPointLight0Parameters) X(gPointLight1Parameters) X(gEnvVar)     \
    X(gInverseAttenuatedMatrix) X(gMaxWorldSpaceZ) X(gWorldSpaceBoundaryScale) X(gShadowMapPackedParams)      \
    X(gKeyLightParameters) X(gDiffuseColour) X(gSampleWeights) X(gSampleOffsets) X(g8x8SampleOffsets)         \
    X(gBlurSampleOffsets) X(gBlurSampleWeights) X(gToneMapOptions) X(gToneMapOptions2) X(gBloomOptions)       \
    X(gScreenParameters) X(gInverseProjectionMatrix) X(gTransparencyParameters) X(gAttenuatedLightDirection)  \
    X(gFogParameters) X(gCameraParameters) X(g_fWindMatrixOffset) X(g_amWindMatrices)                          \
    X(gMirrorTexCoordMatrix) X(gCameraUpVector) X(gCameraRightVector) X(g_SkyboxParameters) X(g_SkyboxColors) \
    X(gDOFParameters) X(gInverseViewProjection) X(gPreviousViewProjection) X(gCameraBlurParameters)           \
    X(gCameraBlurParameters2) X(gCurrProjectionViewMatrix) X(gCurrWorldMatrix) X(gPrevProjectionViewMatrix)   \
    X(gPrevWorldMatrix) X(gCharRimLightParameters) X(gZombieRimLightParameters) X(gBlendFactor)               \
    X(gUVOffset01) X(gUVOffset23) X(gUVOffset45) X(gPositionCenter) X(gRightUpUVWrap) X(gSurfaceNormal)        \
    X(gBumpLightParameters) X(gShaderDebugParameters) X(gFinalCompositeParameters) X(gDecalProjectionMatrix)  \
    X(gKawaseParameters) X(gFinalKawaseParameters1) X(gFinalKawaseParameters2) X(gLarvaeSIColour)             \
    X(gColorBlendFactor) X(gCameraViewAngleAmbientColour) X(gActorAmbientColour) X(gLuminanceToExposure)      \
    X(gCombinedVelocityBlurOffsets) X(gCombinedVelocityBlurWeights) X(gCombinedCameraBlurParameters)          \
    X(gCombinedDOFBlurParameters) X(gDOFCameraBlurParameters) X(gVelocityParameters) X(gVelocityParameters2)  \
    X(gQuantizedDepthParameters) X(gEffectParameters) X(gEyeSpecularParameters) X(gColourMatrix)              \
    X(gVignetteColour) X(gVignetteParameters) X(gBloomScaleOffset) X(gHairParameters) X(gEyeSpaceDepth)       \
    X(gParticleShadowPosition) X(gLightningColour) X(gLightningBoltParameters) X(gHalfPixelOffset)            \
    X(gMiscParameters) X(gPrecalculatedSH) X(gCascadedShadowLightMatrices)
// clang-format on

enum eProtoShaderConstant : int32_t {
#define PROTO_SHADER_CONSTANT_ENUM(name) NAME_##name,
    PROTO_SHADER_CONSTANT_NAMES(PROTO_SHADER_CONSTANT_ENUM)
#undef PROTO_SHADER_CONSTANT_ENUM
        NUM_PROTO_SHADER_CONSTANTS
};
static_assert(NUM_PROTO_SHADER_CONSTANTS == 85, "the manager registers 85 constant names");

// The program-wide tunable values the sets are built with, at their defaults.
struct tProtoShaderConstantTunables {
    // The key light's first w, the y scale of its second direction and that direction's w.
    float mKeyLightAmbient = 0.4f;
    float mKeyLightSecondScaleY = 0.5f;
    float mKeyLightSecondW = 2.0f;
    // Where the second cascade split lies between the second and third cascade distances.
    float mShadowSplitBlend = 0.7f;
    bool mFogEnabled = true;
    bool mShaderDebugSwitches[3] = {};
    // The bump light: a direction and its strength (none until the lighting sets one).
    COORD4 mBumpLight{0.0f, 0.0f, 1.0f, 0.0f};
    // While set the final composite keeps the bloom scales last sent.
    bool mFreezeBloomScales = false;
    // While set the combined blur takes the values below instead of the lighting settings'.
    bool mDebugCombinedBlur = false;
    float mBlurWidth = 0.8f;
    float mBlurDeviation = 4.0f;
    float mNearFuzzy = -0.5f;
    float mNearSharp = 0.7f;
    float mFarSharp = 15.0f;
    float mFarFuzzy = 90.0f;
    float mBlendScale = 2.0f;
    float mCameraBlurCutoff = 0.001f;
    float mVelocityRangeScale = 10.0f;
    float mObjectBlurDepthOffset = 0.005f;
    float mObjectBlurVelocityScale = 1.5f;
    float mVelocityBlendScale = 12.5f;
    float mMagnitudeClamp = 1.0f;
    float mQuantizedDepthMin = 0.0f;
    float mQuantizedDepthMax = 50.0f;
};
extern tProtoShaderConstantTunables gProtoShaderConstantTunables;

class cProtoShaderConstantManager {
public:
    static constexpr int32_t NUM_CASCADES = 4;
    static constexpr int32_t NUM_RENDER_TARGETS = 85;
    static constexpr int32_t SCENE_RENDER_TARGET = 57;
    // The pushes the manager can keep track of at once: more than the stack holds, so that refused
    // pushes are remembered too.
    static constexpr int32_t MAX_PUSH_RECORDS = 64;
    static constexpr int32_t MAX_VIEW_PUSHES = 16;

    // The one manager, made during graphics start-up once the render object exists.
    static cProtoShaderConstantManager* Create();
    static void Destroy();
    static cProtoShaderConstantManager* Instance() { return mInstance; }

    // Registers the 85 names and builds the two permanent frame-global sets.
    explicit cProtoShaderConstantManager(cSubmitRender& render);
    virtual ~cProtoShaderConstantManager();
    cProtoShaderConstantManager(const cProtoShaderConstantManager&) = delete;
    cProtoShaderConstantManager& operator=(const cProtoShaderConstantManager&) = delete;

    // ---- The frame (every Push says whether the stack took its set; its Pop pops only then) ----
    // The permanent sets B then A under SCSID_FRAME_GLOBALS; the pop pops both and releases neither.
    bool PushFrameGlobals();
    void PopFrameGlobals();
    // SCSID_VSH1 to SCSID_VSH3 from the current lighting settings (empty sets while no level is loaded);
    // nothing without a scene. The pop pops and releases VSH3, VSH2, VSH1.
    void PushSceneConstants(const cScene* scene);
    void PopSceneConstants();

    // ---- Views ----
    // The view's render target and viewport, and a second time for the second target of render target
    // 57 when there is one. The pop undoes what its push did.
    bool PushViewConstants(const cRenderView& view);
    void PopViewConstants();
    // The camera constants (added to the viewport's own pairs when its target keeps them, else pushed
    // under SCSID_VSH3), the shadow map and exposure textures, the mirror and the hair sets.
    bool PushViewConstantsForTarget(const cCameraRecord* camera, int32_t renderTarget, int32_t viewport,
                                    int32_t viewKind, int32_t exposureTexture);
    void PopViewConstantsForTarget();
    // Whether a render target's viewports keep the camera constants in their own pairs (none do until
    // the views say so).
    void SetKeepsOwnCameraConstants(int32_t renderTarget, bool keeps);

    // ---- Single sets ----
    bool PushCineLight(const COORD4& colour);
    void PopCineLight();
    bool PushHair(const COORD4& parameters);
    void PopHair();
    bool PushMirror();
    void PopMirror();
    bool PushDiffuseColour2(const COORD4& colour);
    void PopDiffuseColour2();
    bool PushLocalSHMatrices(const MATRIX44& red, const MATRIX44& green, const MATRIX44& blue);
    bool PushLocalSHMatrixBlock(const MATRIX44 (&block)[3]);
    void PopLocalSHMatrices();
    bool PushDebugSHConstants(const COORD4 (&centre)[4], const MATRIX44 (&matrices)[3]);
    bool PushFogParams(const COORD4& colour, float start, float end, float maximum);
    void PopFogParams();
    bool PushSpriteCrowd(const COORD3& forward, const COORD3& up);
    void PopSpriteCrowd();
    bool PushSkybox();
    bool PushSpriteZombies(const COORD3& position, const COORD3& direction);
    bool PushTransparency2(const COORD4& colour);
    void PopTransparency2();
    bool PushSample(int32_t renderTarget);
    void PopSample();
    bool Push8x8Sample(int32_t renderTarget);
    void Pop8x8Sample();
    bool PushBlur(float width, float deviation, int32_t renderTarget);
    void PopBlur();
    bool PushCombinedDOFVelocityBlur(int32_t renderTarget);
    void PopCombinedDOFVelocityBlur();
    bool PushDOFScreen(int32_t renderTarget, int32_t sizeSource);
    void PopDOFScreen();
    bool PushDOF(const COORD4& parameters);
    // SCSID_POST_FX1, then SCSID_POST_FX2; whether both were taken (the caller pops what was).
    bool PushPostFX(float brightThreshold, float brightOffset, float bloomScale, float middleGrey, float luminanceScale,
                    float white, float minimumLuminance, float transitionRate, float averageLuminance,
                    float maximumLuminance, const MATRIX44& viewProjection, const MATRIX44& previousViewProjection);
    bool PushInverseProjectionMatrix(const MATRIX44& matrix);
    void PopInverseProjectionMatrix();
    bool PushBlendFactor(const COORD4& factor);
    bool PushBlendFactorValue(float value);
    void PopBlendFactor();
    bool PushScreenDecal(float value);
    // The decals' sets: a permanent "gDiffuseColour" set (never released: -1 when none could be built),
    // a permanent set pushed under an id (popped with Pop, not released), and a batch's "gPrecalculatedSH".
    int32_t BuildPermanentDiffuseColourSet(const COORD4& colour);
    bool PushPermanentSet(int32_t handle, int32_t id);
    bool PushPrecalculatedSH(const COORD4& value);
    // "gDecalProjectionMatrix" (four rows) under SCSID_DECAL_PROJECTION_MATRIX.
    bool PushDecalProjectionMatrix(const MATRIX44& matrix);
    // "gPrevWorldMatrix" is the previous world matrix, or rowCount three-row blocks from rows.
    bool PushVelocityMatrices(const MATRIX44& currentProjectionView, const MATRIX44& currentWorld,
                              const MATRIX44& previousProjectionView, const MATRIX44& previousWorld, const COORD4* rows,
                              int32_t rowCount);
    void PopVelocityMatrices();
    // The pass type a model draws with for the velocity pass.
    static constexpr int32_t VELOCITY_DRAW_MODE = 1;
    // Draws the model once more for the velocity pass, its world matrix taken as the current one: the
    // velocity constants pushed around the draw and popped after it. False, drawing nothing, when the
    // constants are refused.
    bool DrawModelWithVelocity(cModel& model, const MATRIX44& currentProjectionView,
                               const MATRIX44& previousProjectionView, const MATRIX44& previousWorld);
    bool PushLuminanceToExposure();
    void PopLuminanceToExposure();
    bool PushColorBlendFactor(float r, float g, float b, float a);
    void PopColorBlendFactor();
    bool PushEffectParams(const COORD4& parameters);
    bool PushEyeSpaceDepth(float depth);
    void PopEffectParams();
    bool PushParticleShadow(const COORD4& position);
    bool PushBloomScaleOffset();
    void PopBloomScaleOffset();
    bool PushHalfPixel(int32_t renderTarget);
    bool PushActorAmbient(const COORD4& colour);

    // The pop of the sets whose caller pops them: the handle popped, -1 when its push was refused.
    int32_t Pop(int32_t id);
    // Queues the set for release at the end of the frame (-1 does nothing).
    void ReleaseSet(int32_t handle);

    // The mirror's texture-coordinate matrix: a world point x maps to (dot(r, x - p)/width + 0.5,
    // 0.5 - dot(u, x - p)/height, its signed distance from the mirror plane).
    static MATRIX44 BuildMirrorTexCoordMatrix(const COORD3& centre, const COORD3& normal, float width, float height);

    int32_t GetConstantIndex(int32_t name) const;
    uint32_t GetNameHash(int32_t name) const;
    int32_t GetFrameGlobalsA() const { return mFrameGlobalsA; }
    int32_t GetFrameGlobalsB() const { return mFrameGlobalsB; }
    int32_t GetPushRecordCount() const { return mPushRecordCount; }
    // The frames whose frame globals and scene sets the stack took (logged when the manager goes).
    int32_t GetFrameGlobalsPushes() const { return mFrameGlobalsPushes; }
    int32_t GetScenePushes() const { return mScenePushes; }
    int32_t GetLitScenePushes() const { return mLitScenePushes; }

    // Written each frame by the cascaded shadow views: one shadow texture matrix per cascade, identity
    // at first, and their inverses (only the last cascade's is sent).
    MATRIX44 mCascadedShadowLightMatrices[NUM_CASCADES];
    MATRIX44 mInverseShadowMatrices[NUM_CASCADES];

private:
    struct tPushRecord {
        int32_t mId = -1;
        bool mPushed = false;
    };
    struct tViewPush {
        int32_t mTargetPushes = 0;
    };

    // Starts a set; the names are added with AddConstant, then EndAndPush ends and pushes it.
    bool BeginSet(int32_t line);
    void AddConstant(int32_t name, int32_t count, const COORD4* values);
    // Pushes the set built, or a permanent set, and records whether the stack took it. A refused set is
    // released at once (a permanent one never).
    bool EndAndPush(int32_t id);
    bool PushHandle(int32_t handle, int32_t id, bool permanent);
    // Pops and queues the release of the set when its push was taken.
    void PopAndRelease(int32_t id);
    void AddKeyLight(const COORD4& colour);
    void AddBlurTaps(float width, float deviation, float targetWidth, float targetHeight);
    uint32_t GetExposureTextureHash();

    cSubmitRender& mRender;
    COORD4 mZero{0.0f, 0.0f, 0.0f, 0.0f};
    COORD4 mOne{1.0f, 1.0f, 1.0f, 1.0f};
    int32_t mFrameGlobalsA = -1;
    int32_t mFrameGlobalsB = -1;
    uint32_t mNameHashes[NUM_PROTO_SHADER_CONSTANTS] = {};
    int32_t mConstantIndex[NUM_PROTO_SHADER_CONSTANTS] = {};
    uint32_t mCascadedShadowMapTextureHash = 0;
    uint32_t mAttenuatedShadowMapTextureHash = 0;
    uint32_t mReflectionTextureHash = 0;
    uint32_t mCubeEnvMapSamplerHash = 0;
    uint32_t mExposureTextureHash = 0;
    bool mExposureTextureHashed = false;
    bool mBuilding = false;
    tPushRecord mPushRecords[MAX_PUSH_RECORDS];
    int32_t mPushRecordCount = 0;
    int32_t mUnrecordedPushes = 0;
    // Per target push, whether it tried SCSID_VSH3; per view push, how many target pushes it made.
    bool mTargetPushedCamera[MAX_VIEW_PUSHES] = {};
    int32_t mTargetPushCount = 0;
    tViewPush mViewPushes[MAX_VIEW_PUSHES];
    int32_t mViewPushCount = 0;
    bool mKeepsOwnCameraConstants[NUM_RENDER_TARGETS] = {};
    float mLastBloomScales[3] = {1.0f, 1.25f, 1.5f};
    int32_t mFrameGlobalsPushes = 0;
    int32_t mScenePushes = 0;
    int32_t mLitScenePushes = 0;

    static cProtoShaderConstantManager* mInstance;
};
