// The guide arrow's draw: its marker through the dynamic renderer, under the final gamma value, placed
// flat at the arrow's position and scaled by the arrow's scale.
#include <bit>

#include "library/renderlib/common/dynamicrenderer.h"
#include "library/renderlib/common/renderdebugvariables.h"
#include "library/renderlib/common/renderlibshaderconstantmanager.h"
#include "library/renderlib/common/renderobject.h"

namespace {

// The marker faces up, its square turned by the up vector, lifted just off the position so that it is
// not lost in the ground it marks. The lift is the single-precision value the game uses, not the float
// nearest 0.0254.
constexpr COORD3 GUIDE_ARROW_DIRECTION{0.0f, 1.0f, 0.0f};
constexpr COORD3 GUIDE_ARROW_UP{1.0f, 0.0f, 0.0f};
constexpr float GUIDE_ARROW_OFFSET = std::bit_cast<float>(0x3CD0144Fu);
constexpr COORD4 GUIDE_ARROW_COLOUR{1.0f, 0.0f, 0.0f, 0.5f};

}  // namespace

void cGuideArrow::Draw() {
    if (!mVisible) return;
    cSubmitRender& render = cSubmitRender::Instance();
    cDynamicRenderer* renderer = render.GetDynamicRenderer();
    cRenderLibShaderConstantManager* constants = render.GetRenderLibShaderConstantManager();
    if (renderer == nullptr || constants == nullptr) return;
    // The draw takes the layer stack's top over for its own layer and sort key: a copy keeps the
    // caller's.
    const bool pushedLayer = render.PushLayer();
    MATRIX44 world;
    MatrixFromPlacement(mPosition, GUIDE_ARROW_DIRECTION, GUIDE_ARROW_UP, GUIDE_ARROW_OFFSET, mScale, world);
    constants->PushFinalGamma(gFinalGamma);
    renderer->DrawWithMatrixAndColour(mModel, mTexture, GUIDE_ARROW_COLOUR, world);
    render.PopAndReleaseFinalGamma();
    if (pushedLayer) render.PopLayer();
}
