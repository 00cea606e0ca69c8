// The level's sky and sun.
#include "source/common/render/skyandsun.h"

#include <cmath>

#include "library/renderlib/common/animationposebuffer.h"
#include "library/renderlib/common/commandbuffer.h"
#include "library/renderlib/common/drawstate.h"
#include "library/renderlib/common/dynamicrenderer.h"
#include "library/renderlib/common/model.h"
#include "library/renderlib/common/renderobject.h"
#include "library/renderlib/common/shaderconstantset.h"
#include "source/common/render/lightingsettings.h"
#include "source/common/render/postprocessshaders.h"
#include "source/common/render/protoshaderconstantmanager.h"

namespace {
// An index into gPostProcessShaders, so it has to move with that table.
constexpr int32_t SUN_SHADER = 36;
// The sun's soft disc adds its light where nothing nearer was drawn; it writes no depth.
constexpr uint32_t SUN_DRAW_STATE_A =
    MakeDrawStateA(BLEND_MODE_ADD, BLEND_FACTOR_SOURCE_ALPHA, BLEND_FACTOR_ONE, false, 0xFu, 0u);
constexpr uint32_t SUN_DRAW_STATE_B = MakeDrawStateB(COMPARE_LESS_EQUAL, COMPARE_ALWAYS, 0u);
// The sky lies behind everything and must not hide what sorts after it.
constexpr uint32_t SKY_DRAW_STATE_A =
    MakeDrawStateA(BLEND_MODE_OFF, BLEND_FACTOR_ONE, BLEND_FACTOR_ZERO, false, 0xFu, 0u);
constexpr uint32_t SKY_DRAW_STATE_B = MakeDrawStateB(COMPARE_LESS_EQUAL, COMPARE_ALWAYS, 0u);

// All four components count, so a colour of zero red, green and blue with a w of 1 is not black,
// and the sun is still drawn for it.
bool IsExactlyBlack(const COORD4& colour) {
    return colour.x == 0.0f && colour.y == 0.0f && colour.z == 0.0f && colour.w == 0.0f;
}

// Scales to length 1, as (0, 0, 2) to (0, 0, 1). A length that is zero, infinite or NaN gives the
// fallback, which keeps bad axes out of the sun's matrix.
COORD3 UnitOr(const COORD3& v, const COORD3& fallback) {
    const float length = v.Length();
    return length > 0.0f && std::isfinite(length) ? v * (1.0f / length) : fallback;
}
}  // namespace

// Two triangles forming a square of side 0.4 around the origin. It is a triangle list, so the two
// corners on the shared edge are repeated.
const COORD3 cSkyAndSun::SUN_CORNERS[SUN_VERTICES] = {{-0.2f, -0.2f, 0.0f}, {0.2f, -0.2f, 0.0f}, {-0.2f, 0.2f, 0.0f},
                                                      {-0.2f, 0.2f, 0.0f},  {0.2f, -0.2f, 0.0f}, {0.2f, 0.2f, 0.0f}};
// One pair per entry of SUN_CORNERS, in the same order: corner (-0.2, -0.2) takes (0, 0) and
// corner (0.2, 0.2) takes (1, 1).
const float cSkyAndSun::SUN_UVS[2 * SUN_VERTICES] = {0.0f, 0.0f, 1.0f, 0.0f, 0.0f, 1.0f,
                                                     0.0f, 1.0f, 1.0f, 0.0f, 1.0f, 1.0f};

cSkyAndSun::~cSkyAndSun() { Release(); }

// Releases first, so a level can be loaded over another. The sky is an instance owned by this
// object. Without a render object it is still created, but the sun's texture and quad are not.
void cSkyAndSun::Load(const cModel* skyModel, int32_t textureSet) {
    Release();
    mSkyDrawState[0] = SKY_DRAW_STATE_A;
    mSkyDrawState[1] = SKY_DRAW_STATE_B;
    if (skyModel != nullptr) {
        mSky = skyModel->CreateInstance(true);
        if (mSky != nullptr && textureSet >= 0) mSky->SetTextureSet(textureSet);
    }
    if (!RenderObjectExists()) return;
    cSubmitRender& render = cSubmitRender::Instance();
    mSunTexture = render.LoadTexture(SUN_TEXTURE_PATH, MAP_RENDER_MISC_TEX, 0, 0);
    cDynamicRenderer* dynamic = render.GetDynamicRenderer();
    // Made only once the shader archives have its program.
    if (dynamic != nullptr && gPostProcessShaders[SUN_SHADER] != 0)
        mSunQuad = dynamic->AddDynamicModel(SUN_CORNERS, SUN_VERTICES, SUN_UVS, gPostProcessShaders[SUN_SHADER], 0,
                                            cDynamicRenderer::VERTEX_POSITION_UV, SUN_CAMERA_RECORD, SUN_LAYER_VALUE,
                                            PRIM_TRIANGLE_LIST, SUN_DRAW_STATE_A, SUN_DRAW_STATE_B);
}

// Can be called repeatedly, as Load and the destructor do, because the pointers and handles are
// set back to empty each time. The handles are dropped even when no render object is left to
// release them through.
void cSkyAndSun::Release() {
    delete mSky;
    delete mSecond;
    mSky = mSecond = nullptr;
    const bool render = RenderObjectExists();
    if (mSunQuad != -1 && render) {
        // Draws already submitted may still use the quad, so they have to finish before it is
        // released.
        cDrawRender::WaitForAllDrawsFinished();
        if (cDynamicRenderer* dynamic = cSubmitRender::Instance().GetDynamicRenderer())
            dynamic->ReleaseDynamicModel(mSunQuad);
    }
    mSunQuad = -1;
    if (mSunTexture != -1 && render) cSubmitRender::Instance().ReleaseTexture(&mSunTexture, 0);
    mSunTexture = -1;
}

MATRIX44 cSkyAndSun::BuildSunMatrix(const COORD3& camera, const COORD3& forward, const COORD3& sunDirection,
                                    float sunScale) {
    // The direction is the one the light travels in, so the sun stands the opposite way from the
    // camera.
    const COORD3 position = camera - sunDirection * SUN_DISTANCE;
    const COORD3 f = UnitOr(forward, COORD3(0.0f, 0.0f, 1.0f));
    // Looking along the world's up the side would be the zero vector.
    const COORD3 side = UnitOr(Cross(COORD3(0.0f, 1.0f, 0.0f), f), COORD3(1.0f, 0.0f, 0.0f));
    // A forward of (0, 0, 1) gives side (1, 0, 0) and up (0, 1, 0), so the quad is turned to the
    // view direction and stays level with the world's up.
    const COORD3 up = Cross(f, side);
    // The same angular size at any distance the sun direction's length puts it at.
    const float size = SUN_SIZE_FACTOR * sunScale * (position - camera).Length();
    return MATRIX44::FromAxes(side * size, up * size, f * size, position);
}

// For each pass, draws the sky around the camera and then the sun, leaving the render state as it
// was found. A null list, a count of zero or a missing render object draws nothing.
void cSkyAndSun::DrawSkyAndSun(const tSkyPass* passes, int32_t count) {
    if (passes == nullptr || count <= 0 || !RenderObjectExists()) return;
    cSubmitRender& render = cSubmitRender::Instance();
    cProtoShaderConstantManager* constants = cProtoShaderConstantManager::Instance();
    const cLightingSettings& settings = gCurrentLightingSettings;
    for (int32_t i = 0; i < count; ++i) {
        const tSkyPass& pass = passes[i];
        const bool state = render.PushRenderState();
        if (!render.SetRenderPass(pass.mRenderTarget, pass.mViewport, pass.mCamera, render.GetPassStateByte(0),
                                  render.GetPassStateByte(1), render.GetPassStateByte(2), nullptr, nullptr)) {
            // The state pushed above has to come off before the pass is skipped, or the stack
            // would grow with each failure.
            if (state) render.PopRenderState();
            continue;
        }
        if (mSky != nullptr && pass.mDrawsSky) {
            // The sort key is borrowed for the sky alone; the old value goes back before the sun
            // pushes its own layer.
            tLayerStackEntry& top = render.GetLayerStackTop();
            const uint32_t previous = top.mSortKey;
            top.mSortKey = SKY_LAYER_VALUE;
            const int32_t overrides[6] = {static_cast<int32_t>(mSkyDrawState[0]),
                                          static_cast<int32_t>(mSkyDrawState[1]),
                                          0xFFFFFF,
                                          -1,
                                          0xFFFFFF,
                                          -1};
            // These overrides carry the sky's draw states and stay in force until
            // ResetPassParameters, so the sun must come after that call.
            render.SetPassParameters(overrides);
            const bool skybox = constants != nullptr && constants->PushSkybox();
            cAnimationPoseBuffer* pose = pass.mPose != nullptr ? pass.mPose : mSky->GetPoseBuffer();
            // The joint is moved before the skinning matrix is built from it. A pose without
            // matrices skips the move.
            if (pose != nullptr && pose->GetMatrices() != nullptr) {
                // The sky's single joint rides on the camera, so the sky is never nearer on one side.
                pose->GetMatrices()[0] = MATRIX44::MakeTranslation(pass.mCameraPosition);
                pose->BuildRigidSkinningMatrix(mSky);
            }
            DrawSky(pass, pose);
            if (skybox) constants->ReleaseSet(constants->Pop(SCSID_SKYBOX));
            render.ResetPassParameters();
            render.GetLayerStackTop().mSortKey = previous;

            // The sun sits inside the sky's branch, so a pass without a sky has no sun either.
            // PushLayer is tested last, so a black key light leaves no layer to pop.
            if (!IsExactlyBlack(settings.mKeyLightColour) && render.PushLayer()) {
                const MATRIX44 matrix = BuildSunMatrix(pass.mCameraPosition, pass.mCameraForward,
                                                       settings.mSunLightDirection, settings.mSunScale);
                const COORD3& m = settings.mSunMultiplier;
                const COORD4& key = settings.mKeyLightColour;
                // A multiplier of (1, 0.5, 0.5) on a key light of (2, 2, 2) gives (2, 1, 1). Alpha
                // is fixed at 1, and the key light's own w is not used here.
                const COORD4 colour(m.x * key.x, m.y * key.y, m.z * key.z, 1.0f);
                const bool diffuse = constants != nullptr && constants->PushDiffuseColour2(colour);
                DrawSun(matrix, colour);
                if (diffuse) constants->ReleaseSet(constants->Pop(SCSID_DIFFUSE_COLOUR2));
                render.PopLayer();
            }
        }
        if (state) render.PopRenderState();
    }
}

// Without a pose, neither the pass's nor the sky's own, the sky is left out while the sun can
// still be drawn.
void cSkyAndSun::DrawSky(const tSkyPass&, cAnimationPoseBuffer* pose) {
    if (pose == nullptr) return;
    mSky->Draw(pose, 0, true, SKY_DRAW_FLAGS, 0, false, 0, 0, 0u);
}

void cSkyAndSun::DrawSun(const MATRIX44& matrix, const COORD4& colour) {
    // The quad is absent when its shader program was not there at load time, and the sun is then
    // left out.
    if (mSunQuad == -1) return;
    if (cDynamicRenderer* dynamic = cSubmitRender::Instance().GetDynamicRenderer())
        dynamic->Draw(mSunQuad, mSunTexture, 0, matrix, colour, SUN_LAYER_VALUE);
}
