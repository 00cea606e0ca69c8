// The guide arrow: its marker, a dynamic model made with it and released with it, drawn through the
// dynamic renderer under the final gamma value, placed flat at the arrow's position and scaled by the
// arrow's scale.
#include <bit>
#include <cmath>

#include "library/renderlib/common/commandbuffer.h"
#include "library/renderlib/common/dynamicrenderer.h"
#include "library/renderlib/common/renderdebugvariables.h"
#include "library/renderlib/common/renderlibshaderconstantmanager.h"
#include "library/renderlib/common/renderobject.h"
#include "library/renderlib/common/shaderconstantset.h"

namespace {

// The marker faces up, its square turned by the up vector, lifted just off the position so that it is
// not lost in the ground it marks. The lift is the single-precision value the game uses, not the float
// nearest 0.0254.
constexpr COORD3 GUIDE_ARROW_DIRECTION{0.0f, 1.0f, 0.0f};
constexpr COORD3 GUIDE_ARROW_UP{1.0f, 0.0f, 0.0f};
constexpr float GUIDE_ARROW_OFFSET = std::bit_cast<float>(0x3CD0144Fu);
constexpr COORD4 GUIDE_ARROW_COLOUR{1.0f, 0.0f, 0.0f, 0.5f};

}  // namespace

cGuideArrow::cGuideArrow() {
    if (!RenderObjectExists()) return;
    cSubmitRender& render = cSubmitRender::Instance();
    mTexture = render.LoadTexture(TEXTURE_PATH, MAP_RENDER, 0, 0);
    cDynamicRenderer* renderer = render.GetDynamicRenderer();
    if (renderer == nullptr) return;
    // Two triangles of a square centred on the origin; u runs along x and v along y.
    const float uvs[2 * MARKER_VERTICES] = {0.0f, 0.0f, 1.0f, 0.0f, 0.0f, 1.0f, 0.0f, 1.0f, 1.0f, 0.0f, 1.0f, 1.0f};
    COORD3 positions[MARKER_VERTICES];
    for (int32_t i = 0; i < MARKER_VERTICES; ++i)
        positions[i] = COORD3((uvs[2 * i] - 0.5f) * MARKER_SIZE, (uvs[2 * i + 1] - 0.5f) * MARKER_SIZE, 0.0f);
    mModel = renderer->AddDynamicModel(positions, MARKER_VERTICES, uvs, render.FindShaderDefinition(SHADER_NAME),
                                       SHADER_PASS, cDynamicRenderer::VERTEX_POSITION_UV, MARKER_LAYER,
                                       MARKER_SORT_DEPTH, PRIM_TRIANGLE_LIST, MARKER_DRAW_STATE_A, MARKER_DRAW_STATE_B);
}

cGuideArrow::~cGuideArrow() {
    if (!RenderObjectExists()) return;
    cSubmitRender& render = cSubmitRender::Instance();
    render.ReleaseDynamicModelNow(&mModel);
    render.ReleaseTexture(&mTexture, 1);
}

void cGuideArrow::GetPosition(float* xyz) const {
    xyz[0] = mPosition.x;
    xyz[1] = mPosition.y;
    xyz[2] = mPosition.z;
}

void cGuideArrow::SetPosition(float x, float y, float z) { mPosition = COORD3(x, y, z); }

void cGuideArrow::SetPosition(const COORD3& position) {
    mPosition = position;
    mPositionValid = true;
}

void cGuideArrow::Draw() {
    if (!mVisible) return;
    cSubmitRender& render = cSubmitRender::Instance();
    cDynamicRenderer* renderer = render.GetDynamicRenderer();
    cRenderLibShaderConstantManager* constants = render.GetRenderLibShaderConstantManager();
    if (renderer == nullptr || constants == nullptr) return;
    // The draw takes the layer stack's top over for its own layer and sort key: a copy keeps the
    // caller's, and when a full stack refuses the copy the caller's top is put back instead of popped.
    const bool pushedLayer = render.PushLayer();
    const tLayerStackEntry callers = render.GetLayerStackTop();
    MATRIX44 world;
    // The heading turns the up vector about the vertical; 0 keeps it exactly.
    const COORD3 up = mHeading == 0.0f ? GUIDE_ARROW_UP : COORD3(std::cos(mHeading), 0.0f, -std::sin(mHeading));
    MatrixFromPlacement(mPosition, GUIDE_ARROW_DIRECTION, up, GUIDE_ARROW_OFFSET, mScale, world);
    // Only a pushed gamma set is popped: a pop after a refused push would take off the caller's set.
    const bool pushedGamma =
        PushedOnto(render.GetShaderConstantSetStack(), [&] { constants->PushFinalGamma(gFinalGamma); });
    renderer->DrawWithMatrixAndColour(mModel, mTexture, GUIDE_ARROW_COLOUR, world);
    if (pushedGamma) render.PopAndReleaseFinalGamma();
    if (pushedLayer)
        render.PopLayer();
    else
        render.GetLayerStackTop() = callers;
}
